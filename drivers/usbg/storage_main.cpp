// The mass-storage control node "/dev/usb/massstorage": register, units, media status,
// media access and removal; and the module's load and unload rows.
#include <algorithm>
#include <new>

#include "drivers/usbg/storage.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

struct storage_ctrl* storage_ctrl_rec = nullptr;

namespace {

// The word at this physical address names the reserved transfer memory.
constexpr u32 kTransferMemoryWordPhys = 0x100001D8;
constexpr u32 kTransferBufferSize = 0x11000;
constexpr u32 kTransferUnitStride = 0x22000;
constexpr u32 kPrivateBlock = 32;
constexpr u32 kInquiryMax = 0x10000;

const char kStorageDriverName[] = "USB Gadget Mass Storage";

bool s_registered = false;

bool s_main_initialised() { return storage_drvcnt != nullptr; }

// True when the transfer memory up to `end` bytes from `base` is not wholly RAM.
bool hw_range_missing(u32 base, u32 end) { return phys_to_virt(base + end - 1) == nullptr; }

u8* transfer_buffer(u32 base, u32 offset) {
    return static_cast<u8*>(phys_to_virt(base + offset));  // null outside the RAM
}

struct InitCopies {
    storage_unit_record records[STORAGE_MAX_UNITS];
    char paths[STORAGE_MAX_UNITS][STORAGE_PATH_MAX + 1];
    u8* inquiry[STORAGE_MAX_UNITS];
};

void free_copies(InitCopies* c) {
    if (c == nullptr) return;
    for (u8* p : c->inquiry) kfree(p);
    kfree(c);
}

long storage_init_units(void __user* arg) {
    if (s_main_initialised()) return -ENOBUFS;
    u32* word = static_cast<u32*>(phys_to_virt(kTransferMemoryWordPhys));
    if (word == nullptr) return -ENOBUFS;
    u32 base = *word;
    if ((base & 0xFFF) != 0) STORAGE_STEP(STF_CTRL);
    storage_init_header header{};
    if (copy_from_user(&header, arg, sizeof header) != 0) return -ENOBUFS;
    if (header.units == 0 || header.units > STORAGE_MAX_UNITS) return -ENOBUFS;
    u32 highest = header.units - 1;
    storage_trace_settings trace{};
    if (header.trace == nullptr || copy_from_user(&trace, header.trace, sizeof trace) != 0) {
        trace.settings = STORAGE_TRACE_DEFAULT_SETTINGS;
        trace.mask = STORAGE_TRACE_DEFAULT_MASK;
    }
    usbg_trace_set(trace.settings, trace.mask);
    u32 ext_count = header.ext_count & 0xFF;
    if (ext_count > 1) return -ENOBUFS;
    auto* c = static_cast<InitCopies*>(kzalloc(sizeof(InitCopies), GFP_KERNEL));
    if (c == nullptr) return -ENOBUFS;
    const storage_unit_record* pointers[STORAGE_MAX_UNITS] = {};
    long rc = 0;
    if (copy_from_user(pointers, header.records, sizeof(pointers[0]) * header.units) != 0) rc = -ENOBUFS;
    for (u32 i = 0; rc == 0 && i < header.units; ++i) {
        storage_unit_record& r = c->records[i];
        if (copy_from_user(&r, pointers[i], sizeof r) != 0) {
            rc = -ENOBUFS;
            break;
        }
        // The path: at most 16 characters and its end within them.
        std::memset(c->paths[i], 0, sizeof c->paths[i]);
        size_t n = 0;
        for (; n <= STORAGE_PATH_MAX; ++n) {
            if (copy_from_user(&c->paths[i][n], r.path + n, 1) != 0) break;
            if (c->paths[i][n] == '\0') break;
        }
        if (n > STORAGE_PATH_MAX || c->paths[i][n] != '\0' || n == 0) {
            rc = -ENOBUFS;
            break;
        }
        r.path = c->paths[i];
        if (r.kind > STORAGE_KIND_SD || r.inquiry_length > kInquiryMax) {
            rc = -ENOBUFS;
            break;
        }
        if (r.inquiry_length > 0) {
            c->inquiry[i] = static_cast<u8*>(kmalloc(r.inquiry_length, GFP_KERNEL));
            if (c->inquiry[i] == nullptr || copy_from_user(c->inquiry[i], r.inquiry, r.inquiry_length) != 0) {
                rc = -ENOBUFS;
                break;
            }
        }
        r.inquiry = c->inquiry[i];
    }
    storage_buffer_area area{};
    storage_unit_buffers units[STORAGE_MAX_UNITS] = {};
    if (rc == 0) {
        area.send_buf = transfer_buffer(base, 0);
        area.recv_buf = transfer_buffer(base, kTransferBufferSize);
        area.ext_count = ext_count;
        if (ext_count == 1) {
            const u8* opcode_ptr = nullptr;
            if (copy_from_user(&opcode_ptr, header.ext_opcodes, sizeof opcode_ptr) != 0 ||
                copy_from_user(&area.ext_opcode, opcode_ptr, 1) != 0)
                rc = -ENOBUFS;
        }
        if (area.send_buf == nullptr || area.recv_buf == nullptr) rc = -ENOBUFS;
        for (u32 i = 0; rc == 0 && i < header.units; ++i) {
            units[i].read_buf1 = transfer_buffer(base, kTransferUnitStride * (i + 1));
            units[i].read_buf2 = transfer_buffer(base, kTransferUnitStride * (i + 1) + kTransferBufferSize);
            units[i].record = &c->records[i];
            if (units[i].read_buf1 == nullptr || units[i].read_buf2 == nullptr ||
                hw_range_missing(base, kTransferUnitStride * (i + 2)))
                rc = -ENOBUFS;
        }
    }
    if (rc == 0 && storage_maincnt_setInitInfo(highest) != 0) rc = -ENOBUFS;
    if (rc == 0 && storage_drvcnt_setInitInfo(highest, &area, units) != 0) {
        storage_maincnt_clearInitInfo();
        rc = -ENOBUFS;
    }
    if (rc == 0) storage_ctrl_rec->highest_lun = highest;
    if (rc != 0) STORAGE_FAIL(STF_CTRL);
    free_copies(c);
    return rc;
}

long storage_register(struct file* file, void __user* arg) {
    auto* fn = static_cast<usbg_function*>(file->private_data);
    if (s_registered) return -ENOBUFS;
    storage_ctrl_rec->fn = fn;
    if (usbg_cmn_copy_probe_info(fn, arg) != 0) return -ENOBUFS;
    usb_gadgetcore_driver* d = &fn->driver;
    std::memset(d, 0, sizeof *d);
    d->name = kStorageDriverName;
    d->id[0] = u8(fn->probe.ids[0]);
    d->id[1] = u8(fn->probe.ids[0] >> 8);
    d->context = fn;
    d->start = storage_start;
    d->stop = storage_stop;
    d->set_halt = storage_ep_set_halt;
    d->clear_halt = storage_ep_clear_halt;
    d->klass = storage_class;
    int rc = usb_gadgetcore_register_driver(d);
    if (rc != 0) {
        usbg_cmn_clear_probe_info(fn);
        return rc;
    }
    if (storage_maincnt_allocThread() != 0) {
        usb_gadgetcore_unregister_driver(d);
        usbg_cmn_clear_probe_info(fn);
        return -ENOBUFS;
    }
    if (storage_drvcnt_allocThread() != 0) {
        storage_maincnt_abortThread();
        usb_gadgetcore_unregister_driver(d);
        usbg_cmn_clear_probe_info(fn);
        return -ENOBUFS;
    }
    storage_ctrl_rec->removed = 0;
    s_registered = true;
    storage_probeMassStorage();
    return 0;
}

long storage_remove(struct file* file) {
    auto* fn = static_cast<usbg_function*>(file->private_data);
    if (!s_registered) return -ENOBUFS;
    // A configured function is stopped first: the remove request is taken only between
    // configurations.
    if (storage_maincnt_getEp(0) != nullptr || storage_maincnt_getEp(1) != nullptr)
        usb_gadgetcore_unregister_driver(&fn->driver);
    storage_reqRemoveMassStorage();
    wait_event(storage_ctrl_rec->wq, storage_ctrl_rec->removed != 0);
    storage_ctrl_rec->removed = 0;
    usb_gadgetcore_unregister_driver(&fn->driver);
    usbg_cmn_clear_probe_info(fn);
    storage_maincnt_freeThread();
    storage_drvcnt_freeThread();
    storage_drvcnt_clearInitInfo();
    storage_maincnt_clearInitInfo();
    s_registered = false;
    return 0;
}

long storage_media_status(void __user* arg) {
    struct storage_media_status rec{};
    if (copy_from_user(&rec, arg, sizeof rec) != 0) return -ENOBUFS;
    // A unit above the highest would index past the unit table.
    if (!s_main_initialised() || rec.lun > storage_ctrl_rec->highest_lun) return -ENOBUFS;
    storage_maincnt_reqSetMediaStatus(rec.lun, rec.status);
    return 0;
}

long storage_media_access(void __user* arg) {
    u8 bits = 0;
    storage_drvcnt_checkMediaAccess(&bits);
    return copy_to_user(arg, &bits, 1) != 0 ? -ENOBUFS : 0;
}

int storage_open(struct inode* inode, struct file* file) {
    if (storage_ctrl_rec != nullptr) return -EBUSY;  // one opener at a time
    usbg_trace_init(STORAGE_TRACE_DEFAULT_SETTINGS, STORAGE_TRACE_DEFAULT_MASK);
    STORAGE_ENTRY(STF_CTRL);
    int rc = 0;
    if (usbg_cmn_new(inode, file) != 0) {
        rc = -ENODEV;
    } else {
        auto* fn = static_cast<usbg_function*>(file->private_data);
        fn->priv = kzalloc(kPrivateBlock, GFP_KERNEL);
        auto* ctrl = fn->priv != nullptr ? static_cast<storage_ctrl*>(kzalloc(sizeof(storage_ctrl), GFP_KERNEL)) : nullptr;
        if (ctrl == nullptr) {
            kfree(fn->priv);
            usbg_cmn_delete(fn);
            file->private_data = nullptr;
            rc = -ENOBUFS;
        } else {
            new (&ctrl->wq) wait_queue_head_t();
            init_waitqueue_head(&ctrl->wq);
            storage_ctrl_rec = ctrl;
        }
    }
    if (rc != 0) {
        STORAGE_FAIL(STF_CTRL);
        usbg_trace_destroy();
    }
    return rc;
}

int storage_release(struct inode* inode, struct file* file) {
    (void)inode;
    auto* fn = static_cast<usbg_function*>(file->private_data);
    // A function left registered is removed: its threads use the object freed here.
    if (s_registered) (void)storage_remove(file);
    storage_drvcnt_clearInitInfo();
    storage_maincnt_clearInitInfo();
    if (fn != nullptr) {
        kfree(fn->priv);
        usbg_cmn_delete(fn);
    }
    file->private_data = nullptr;
    storage_ctrl* ctrl = storage_ctrl_rec;
    storage_ctrl_rec = nullptr;
    if (ctrl != nullptr) {
        ctrl->wq.~wait_queue_head_t();
        kfree(ctrl);
    }
    usbg_trace_destroy();
    return 0;
}

int storage_ioctl(struct inode* inode, struct file* file, unsigned int cmd, unsigned long arg) {
    (void)inode;
    STORAGE_ENTRY(STF_CTRL);
    auto* user = reinterpret_cast<void __user*>(arg);
    long rc;
    switch (cmd) {
    case STORAGE_IOC_REGISTER: rc = storage_register(file, user); break;
    case STORAGE_IOC_REMOVE: rc = storage_remove(file); break;
    case STORAGE_IOC_INIT: rc = storage_init_units(user); break;
    case STORAGE_IOC_MEDIA_STATUS: rc = storage_media_status(user); break;
    case STORAGE_IOC_MEDIA_ACCESS: rc = storage_media_access(user); break;
    default: return -ENOTTY;
    }
    if (rc != 0) STORAGE_FAIL(STF_CTRL);
    return static_cast<int>(rc);
}

const file_operations kStorageFops = {nullptr, nullptr, nullptr, nullptr, nullptr, storage_ioctl,
                                      nullptr, storage_open, storage_release};

qirumisc_dev qiru_storage_dev = {QIRUMISC_CHAR, STORAGE_MINOR, STORAGE_NODE, &kStorageFops, nullptr};

}  // namespace

void storage_notify(u32 number, u32 length, const void* data) {
    if (storage_ctrl_rec != nullptr && storage_ctrl_rec->fn != nullptr)
        usbg_cmn_notify(storage_ctrl_rec->fn, number, length, data);
}

void storage_exec_remove(void) {
    storage_notify(STORAGE_NOTIFY_REMOVED, 0, nullptr);
    unsigned long flags;
    local_irq_save(flags);
    storage_ctrl_rec->removed = 1;
    wake_up(&storage_ctrl_rec->wq);
    local_irq_restore(flags);
}

void storage_storageIn(void) {
    storage_drvcnt_extcmdOpen();
    storage_notify(STORAGE_NOTIFY_STORAGE_IN, 0, nullptr);
}

void storage_storageOut(void) {
    storage_drvcnt_extcmdClose();
    storage_notify(STORAGE_NOTIFY_STORAGE_OUT, 0, nullptr);
}

void storage_comp_setMediaStatus(int result) {
    u8 byte = result == 0 ? 0 : u8(-ENOBUFS & 0xFF);
    storage_notify(STORAGE_NOTIFY_MEDIA_STATUS, 1, &byte);
}

int init_usbdisk_gadget(void) {
    int rc = usbg_cmn_reg(&qiru_storage_dev);
    if (rc < 0) return rc;
    if (bdio_init() != 0) {
        usbg_cmn_dereg(&qiru_storage_dev);
        return -ENOMEM;
    }
    return 0;
}

void exit_usbdisk_gadget(void) {
    bdio_fin();
    usbg_cmn_dereg(&qiru_storage_dev);
}
