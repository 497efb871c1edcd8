// The extension-command device's file operations: the server's bind, data and cancel
// calls and the mass-storage function's kernel calls.
#include <new>

#include "drivers/usbg/usbg_ext.h"
#include "platform/klib/miscdevice.h"
#include "platform/klib/slab.h"

namespace {

constexpr u8 kExtcmdIocType = 0xEB;
constexpr unsigned kExtcmdLastNumber = 8;

void ext_set_sense(struct extcmd_sense* sense, u8 key, u16 code) {
    if (sense == nullptr) return;
    sense->key = key;
    sense->reserved = 0;
    sense->code = code;
}

u16 ext_subcode(const u8* cdb) { return static_cast<u16>(cdb[1] | (cdb[2] << 8)); }

int extcmd_open(struct inode* inode, struct file* file) {
    (void)inode;
    if (file == nullptr) return -EINVAL;
    auto* rec = static_cast<extcmd_file*>(extcmd_mem_alloc(sizeof(extcmd_file)));
    if (rec == nullptr) return -ENOMEM;
    file->private_data = rec;
    return 0;
}

int extcmd_release(struct inode* inode, struct file* file) {
    (void)inode;
    extcmd_mem_free(file->private_data);
    file->private_data = nullptr;
    return 0;
}

// ---- server calls ---------------------------------------------------------------------------------

long ext_register(extcmd_file* rec, void __user* arg) {
    extcmd_bind bind{};
    if (copy_from_user(&bind, arg, sizeof bind) != 0) return -EINVAL;
    if (rec == nullptr) return -EINVAL;
    extcmd_node* node = node_create(bind.opcode, bind.subcode);
    if (node == nullptr) return -ENOMEM;
    rec->bound = 1;
    rec->opcode = bind.opcode;
    rec->subcode = bind.subcode;
    int rc = list_append_node(node);
    if (rc != 0) node_put(node);  // the key is served by the node already registered
    return rc;
}

long ext_remove(extcmd_file* rec) {
    if (rec == nullptr || !rec->bound) return -EBADRQC;
    extcmd_node* node = list_get_node(rec->opcode, rec->subcode);
    if (node == nullptr) return -EBADRQC;
    synchronize_wake_up_cancel_event(node, 1);
    mutex_lock(&extcmd_dev->kernel_lock);  // a kernel transfer in progress ends first
    list_delete_node(node);
    mutex_unlock(&extcmd_dev->kernel_lock);
    node_put(node);  // freed once the last server call that holds it has left
    return 0;
}

// Take (host-write data to the server) and supply (host-read data from the server).
long ext_server_data(extcmd_file* rec, void __user* arg, bool take) {
    extcmd_server_xfer x{};
    if (copy_from_user(&x, arg, sizeof x) != 0) return -EINVAL;
    if (x.size == 0 || rec == nullptr || !rec->bound) return -EINVAL;
    extcmd_node* node = list_get_node(rec->opcode, rec->subcode);
    if (node == nullptr) return -EINVAL;
    u32 posted = take ? EXT_REQ_HOST_WRITE : EXT_REQ_HOST_READ;
    u32 waiting_bit = take ? EXT_REQ_SERVER_TAKE : EXT_REQ_SERVER_SUPPLY;
    u32 event = take ? EXT_EV_HOST_WRITE_POSTED : EXT_EV_HOST_READ_POSTED;
    u32* offset = take ? &rec->write_offset : &rec->read_offset;
    u32* total = take ? &node->write_total : &node->read_total;
    auto fail = [&](long rc) {
        *offset = 0;
        *total = 0;
        node_put(node);
        return rc;
    };
    if (test_and_set_bit_req_flag_user(node, posted, waiting_bit) == 2) {
        set_waiting_state(node, take ? EXTCMD_WAIT_TAKE : EXTCMD_WAIT_SUPPLY);
        int rc = synchronize_wait_event(EXT_SIDE_SERVER, node, event, x.timeout_ms);
        set_waiting_state(node, 0);
        clear_bit_req_flag(node, waiting_bit);
        if (rc != 0) {
            EXTCMD_ERR("err[%d]", rc);
            return fail(rc);
        }
    }
    mutex_lock(&node->lock);
    extcmd_xfer* desc = take ? node->write_desc : node->read_desc;
    if (desc == nullptr || *offset > desc->chunk) {
        mutex_unlock(&node->lock);
        return fail(-EINVAL);
    }
    u32 left = desc->chunk - *offset;
    u32 n = x.size < left ? x.size : left;
    bool finished = x.size >= left;
    unsigned long bad = take ? copy_to_user(x.buffer, desc->buffer + *offset, n)
                             : copy_from_user(desc->buffer + *offset, x.buffer, n);
    if (bad != 0) {
        if (!take) std::memset(desc->buffer + *offset, 0, n);
        mutex_unlock(&node->lock);
        return fail(-EINVAL);
    }
    *offset += n;
    *total += n;
    x.size = n;
    x.remaining = desc->total > *total ? desc->total - *total : 0;
    if (finished) {
        desc->moved = *offset;
        *offset = 0;
        if (*total >= desc->total) *total = 0;
    }
    if (copy_to_user(arg, &x, sizeof x) != 0) {
        mutex_unlock(&node->lock);
        return fail(-EINVAL);
    }
    mutex_unlock(&node->lock);
    if (finished) {
        // The chunk is used up: a next call of the server waits for the next one, even
        // before the kernel side has run again and withdrawn its request.
        clear_bit_req_flag(node, posted);
        synchronize_wake_up_event(node, take ? EXT_EV_WRITE_DONE : EXT_EV_READ_DONE);
    }
    node_put(node);
    return 0;
}

long ext_cancel(extcmd_file* rec, void __user* arg) {
    u32 also_server = 0;
    if (copy_from_user(&also_server, arg, sizeof also_server) != 0) return -EINVAL;
    if (rec == nullptr || !rec->bound) return -EINVAL;
    extcmd_node* node = list_get_node(rec->opcode, rec->subcode);
    if (node == nullptr) return -EINVAL;  // removed: nothing to reset or wake
    rec->read_offset = rec->write_offset = 0;
    mutex_lock(&node->lock);
    node->read_total = node->write_total = 0;
    mutex_unlock(&node->lock);
    synchronize_wake_up_cancel_event(node, also_server != 0);
    node_put(node);
    return 0;
}

// ---- kernel calls ------------------------------------------------------------------------------------

long ext_check(extcmd_file* rec, extcmd_check* chk) {
    if (chk == nullptr) return -EINVAL;
    if (rec == nullptr || rec->bound) {
        ext_set_sense(chk->sense, 9, 0x8182);
        return 0;
    }
    switch (get_inquiry_state(chk->cdb[0], ext_subcode(chk->cdb), chk->mask)) {
    case 2: {
        extcmd_node* node = list_get_node(chk->cdb[0], ext_subcode(chk->cdb));
        if (node != nullptr) {
            cancel_disable(node);  // a stale cancel must not end the coming transfer
            node_put(node);
        }
        ext_set_sense(chk->sense, 0, 0);
        break;
    }
    case 1:
        ext_set_sense(chk->sense, 9, 0x8181);
        break;
    default:
        ext_set_sense(chk->sense, 5, 0x2000);
        break;
    }
    return 0;
}

long ext_kernel_xfer(extcmd_file* rec, extcmd_xfer* x, bool host_read) {
    if (x == nullptr) return -EINVAL;
    mutex_lock(&extcmd_dev->kernel_lock);
    extcmd_node* node = nullptr;
    if (rec == nullptr) {
        ext_set_sense(x->sense, 9, 0x8182);
    } else if (x->total == 0 || x->chunk == 0) {
        ext_set_sense(x->sense, 5, 0x2000);
    } else if (rec->bound || (node = list_get_node(x->cdb[0], ext_subcode(x->cdb))) == nullptr) {
        ext_set_sense(x->sense, 9, 0x8182);
    }
    if (node == nullptr) {
        mutex_unlock(&extcmd_dev->kernel_lock);
        return 0;
    }
    x->moved = 0;
    mutex_lock(&node->lock);
    if (host_read)
        node->read_desc = x;
    else
        node->write_desc = x;
    mutex_unlock(&node->lock);
    u32 posted = host_read ? EXT_REQ_HOST_READ : EXT_REQ_HOST_WRITE;
    u32 server = host_read ? EXT_REQ_SERVER_SUPPLY : EXT_REQ_SERVER_TAKE;
    if (test_and_set_bit_req_flag_kernel(node, server, posted) == 1)
        synchronize_wake_up_event(node, host_read ? EXT_EV_HOST_READ_POSTED : EXT_EV_HOST_WRITE_POSTED);
    int rc = synchronize_wait_event(EXT_SIDE_KERNEL, node, host_read ? EXT_EV_READ_DONE : EXT_EV_WRITE_DONE,
                                    x->timeout_ms);
    clear_bit_req_flag(node, posted);
    if (rc == 0) {
        ext_set_sense(x->sense, 0, 0);
    } else if (rc == -ETIME) {
        ext_set_sense(x->sense, 9, 0x8183);
    } else {
        EXTCMD_ERR("err=[%d]", rc);
        ext_set_sense(x->sense, 9, rc == -EPIPE || rc == -ECANCELED ? 0x8183 : 0x8182);
    }
    mutex_lock(&node->lock);
    if (host_read)
        node->read_desc = nullptr;
    else
        node->write_desc = nullptr;
    mutex_unlock(&node->lock);
    node_put(node);
    mutex_unlock(&extcmd_dev->kernel_lock);
    return 0;
}

int extcmd_ioctl(struct inode* inode, struct file* file, unsigned int cmd, unsigned long arg) {
    (void)inode;
    if (KLIB_IOC_TYPE(cmd) != kExtcmdIocType) return -ENOTTY;
    unsigned number = KLIB_IOC_NR(cmd);
    if (number > kExtcmdLastNumber) {
        EXTCMD_ERR("invalid ioctl seq. number");
        return -ENOTTY;
    }
    auto* rec = file != nullptr ? static_cast<extcmd_file*>(file->private_data) : nullptr;
    auto* user = reinterpret_cast<void __user*>(arg);
    // Server calls: the record's range must be reachable in the directions the number says.
    static const size_t kServerRecord[5] = {sizeof(extcmd_bind), 2, sizeof(extcmd_server_xfer),
                                            sizeof(extcmd_server_xfer), sizeof(u32)};
    if (number <= 4) {
        unsigned dir = KLIB_IOC_DIR(cmd);
        if (((dir & KLIB_IOC_READ) != 0 && !access_ok(VERIFY_WRITE, user, kServerRecord[number])) ||
            ((dir & KLIB_IOC_WRITE) != 0 && !access_ok(VERIFY_READ, user, kServerRecord[number])))
            return -EFAULT;
    }
    switch (cmd) {
    case EXTCMD_IOC_REGISTER: return static_cast<int>(ext_register(rec, user));
    case EXTCMD_IOC_REMOVE: return static_cast<int>(ext_remove(rec));
    case EXTCMD_IOC_TAKE: return static_cast<int>(ext_server_data(rec, user, true));
    case EXTCMD_IOC_SUPPLY: return static_cast<int>(ext_server_data(rec, user, false));
    case EXTCMD_IOC_CANCEL: return static_cast<int>(ext_cancel(rec, user));
    case EXTCMD_IOC_CHECK: return static_cast<int>(ext_check(rec, reinterpret_cast<extcmd_check*>(arg)));
    case EXTCMD_IOC_HOST_READ: return static_cast<int>(ext_kernel_xfer(rec, reinterpret_cast<extcmd_xfer*>(arg), true));
    case EXTCMD_IOC_HOST_WRITE: return static_cast<int>(ext_kernel_xfer(rec, reinterpret_cast<extcmd_xfer*>(arg), false));
    case EXTCMD_IOC_DISCONNECT:
        if (rec == nullptr || rec->bound) return -EINVAL;
        synchronize_wake_up_event_all_node();
        return 0;
    default:
        EXTCMD_ERR("invalid ioctl seq. number");
        return -ENOTTY;
    }
}

const file_operations kExtcmdFops = {nullptr, nullptr, nullptr, nullptr, nullptr, extcmd_ioctl,
                                     nullptr, extcmd_open, extcmd_release};

qirumisc_dev s_extcmd_misc = {QIRUMISC_CHAR, EXTCMD_MINOR, "usb_extcmd", &kExtcmdFops, nullptr};

}  // namespace

int init_usb_extcmd(void) {
    int rc = qirumisc_register(&s_extcmd_misc);
    if (rc < 0) return rc;
    if (extcmd_dev != nullptr) return 0;
    extcmd_dev = static_cast<extcmd_state*>(extcmd_mem_alloc(sizeof(extcmd_state)));
    if (extcmd_dev == nullptr) {
        EXTCMD_ERR("%s", "");
        qirumisc_deregister(&s_extcmd_misc);
        return -ENOMEM;
    }
    new (&extcmd_dev->kernel_lock) struct mutex();
    new (&extcmd_dev->list_lock) struct mutex();
    mutex_init(&extcmd_dev->kernel_lock);
    mutex_init(&extcmd_dev->list_lock);
    rc = list_init();
    if (rc != 0) {
        qirumisc_deregister(&s_extcmd_misc);
        extcmd_mem_free(extcmd_dev);
        extcmd_dev = nullptr;
        return rc;
    }
    return 0;
}

void exit_usb_extcmd(void) {
    list_finalize();
    extcmd_mem_free(extcmd_dev);
    extcmd_dev = nullptr;
    if (extcmd_mem_current() != 0) EXTCMD_ERR("Memory Leak [%ld] bytes...", extcmd_mem_current());
    qirumisc_deregister(&s_extcmd_misc);
}
