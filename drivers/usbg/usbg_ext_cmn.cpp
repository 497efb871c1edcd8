// The extension-command device's state: its node list, the flag words and the waits
// between the server and the kernel side.
#include <cstdarg>
#include <cstdio>

#include "drivers/usbg/usbg_ext.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

struct extcmd_state* extcmd_dev = nullptr;

// ---- memory accounting ---------------------------------------------------------------------

static long s_extcmd_mem_current = 0;
static long s_extcmd_mem_peak = 0;

void* extcmd_mem_alloc(size_t bytes) {
    auto* p = static_cast<size_t*>(kzalloc(bytes + sizeof(size_t), GFP_ATOMIC));
    if (p == nullptr) return nullptr;
    *p = bytes;
    unsigned long flags;
    local_irq_save(flags);
    s_extcmd_mem_current += long(bytes);
    if (s_extcmd_mem_current > s_extcmd_mem_peak) s_extcmd_mem_peak = s_extcmd_mem_current;
    local_irq_restore(flags);
    return p + 1;
}

void extcmd_mem_free(void* q) {
    if (q == nullptr) return;
    size_t* p = static_cast<size_t*>(q) - 1;
    unsigned long flags;
    local_irq_save(flags);
    s_extcmd_mem_current -= long(*p);
    local_irq_restore(flags);
    kfree(p);
}

long extcmd_mem_current(void) { return s_extcmd_mem_current; }

void extcmd_error_line(const char* file, int line, const char* format, ...) {
    const char* base = std::strrchr(file, '/');
    base = base != nullptr ? base + 1 : file;
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    printk("\033[31m%s(%d): [E]%s\033[m\n", base, line, text);
}

// ---- the node list ----------------------------------------------------------------------------

int list_init(void) {
    auto* head = static_cast<list_head*>(extcmd_mem_alloc(sizeof(list_head)));
    if (head == nullptr) return -ENOMEM;
    INIT_LIST_HEAD(head);
    extcmd_dev->nodes = head;
    return 0;
}

static void extcmd_node_free(struct extcmd_node* node) {
    extcmd_mem_free(node->wq);
    extcmd_mem_free(node);
}

void node_put(struct extcmd_node* node) {
    if (node == nullptr) return;
    bool last;
    unsigned long flags;
    local_irq_save(flags);
    last = --node->holders == 0;
    local_irq_restore(flags);
    if (last) extcmd_node_free(node);
}

void list_finalize(void) {
    if (extcmd_dev == nullptr || extcmd_dev->nodes == nullptr) return;
    mutex_lock(&extcmd_dev->list_lock);
    while (!list_empty(extcmd_dev->nodes)) {
        auto* node = list_entry(extcmd_dev->nodes->next, extcmd_node, link);
        list_del_init(&node->link);
        node->removed = 1;
        mutex_unlock(&extcmd_dev->list_lock);
        node_put(node);
        mutex_lock(&extcmd_dev->list_lock);
    }
    mutex_unlock(&extcmd_dev->list_lock);
    extcmd_mem_free(extcmd_dev->nodes);
    extcmd_dev->nodes = nullptr;
}

struct extcmd_node* node_create(u8 opcode, u16 subcode) {
    auto* wq = static_cast<wait_queue_head_t*>(extcmd_mem_alloc(sizeof(wait_queue_head_t)));
    if (wq == nullptr) return nullptr;
    auto* node = static_cast<extcmd_node*>(extcmd_mem_alloc(sizeof(extcmd_node)));
    if (node == nullptr) {
        extcmd_mem_free(wq);
        return nullptr;
    }
    // Both blocks come zeroed; the wait queue and mutex hold host objects that need their
    // constructors.
    new (wq) wait_queue_head_t();
    init_waitqueue_head(wq);
    new (&node->lock) struct mutex();
    mutex_init(&node->lock);
    INIT_LIST_HEAD(&node->link);
    node->opcode = opcode;
    node->subcode = subcode;
    node->wq = wq;
    node->holders = 1;  // the list's
    return node;
}

static struct extcmd_node* list_find_locked(u8 opcode, u16 subcode) {
    struct list_head* pos;
    list_for_each(pos, extcmd_dev->nodes) {
        auto* node = list_entry(pos, extcmd_node, link);
        if (node->opcode == opcode && node->subcode == subcode) return node;
    }
    return nullptr;
}

int list_append_node(struct extcmd_node* node) {
    mutex_lock(&extcmd_dev->list_lock);
    if (list_find_locked(node->opcode, node->subcode) != nullptr) {
        mutex_unlock(&extcmd_dev->list_lock);
        return -EALREADY;
    }
    list_add_tail(&node->link, extcmd_dev->nodes);
    mutex_unlock(&extcmd_dev->list_lock);
    return 0;
}

void list_delete_node(struct extcmd_node* node) {
    mutex_lock(&extcmd_dev->list_lock);
    list_del_init(&node->link);
    node->removed = 1;
    mutex_unlock(&extcmd_dev->list_lock);
    node_put(node);
}

struct extcmd_node* list_get_node(u8 opcode, u16 subcode) {
    if (extcmd_dev == nullptr || extcmd_dev->nodes == nullptr) return nullptr;
    mutex_lock(&extcmd_dev->list_lock);
    extcmd_node* node = list_find_locked(opcode, subcode);
    if (node != nullptr) {
        unsigned long flags;
        local_irq_save(flags);
        node->holders++;
        local_irq_restore(flags);
    }
    mutex_unlock(&extcmd_dev->list_lock);
    return node;
}

// ---- flag words -----------------------------------------------------------------------------------

int get_inquiry_state(u8 opcode, u16 subcode, u32 mask) {
    extcmd_node* node = list_get_node(opcode, subcode);
    if (node == nullptr) return 0;
    int state = (node->waiting & mask) != 0 ? 2 : 1;
    node_put(node);
    return state;
}

void cancel_disable(struct extcmd_node* node) {
    unsigned long flags;
    local_irq_save(flags);
    node->events &= ~EXT_EV_CANCEL_KERNEL;
    local_irq_restore(flags);
}

int test_and_set_bit_req_flag_user(struct extcmd_node* node, u32 test, u32 set) {
    unsigned long flags;
    local_irq_save(flags);
    bool was = (node->req & test) != 0;
    if (!was) node->req |= set;
    local_irq_restore(flags);
    return was ? 1 : 2;
}

int test_and_set_bit_req_flag_kernel(struct extcmd_node* node, u32 test, u32 set) {
    unsigned long flags;
    local_irq_save(flags);
    bool was = (node->req & test) != 0;
    node->req |= set;
    local_irq_restore(flags);
    return was ? 1 : 2;
}

void clear_bit_req_flag(struct extcmd_node* node, u32 bits) {
    unsigned long flags;
    local_irq_save(flags);
    node->req &= ~bits;
    local_irq_restore(flags);
}

void set_waiting_state(struct extcmd_node* node, u32 value) {
    unsigned long flags;
    local_irq_save(flags);
    node->waiting = value;
    local_irq_restore(flags);
}

// ---- waits ------------------------------------------------------------------------------------------

int synchronize_wait_event(int side, struct extcmd_node* node, u32 event, u32 timeout_ms) {
    long ticks = -1;
    if (timeout_ms != 0) ticks = long(timeout_ms / 1000) * HZ + long(timeout_ms % 1000) * HZ / 1000;
    int result = 1;
    unsigned long flags;
    local_irq_save(flags);
    node->sleepers++;
    local_irq_restore(flags);
    long rc = klib_wait_event_for(
        node->wq,
        [&]() -> bool {
            if ((node->events & EXT_EV_DISCONNECT) != 0) {
                node->events &= ~event;
                result = -EPIPE;
            } else if (side == EXT_SIDE_SERVER && (node->events & EXT_EV_CANCEL_SERVER) != 0) {
                node->events &= ~(event | EXT_EV_CANCEL_SERVER);
                result = -ECANCELED;
            } else if (side == EXT_SIDE_KERNEL && (node->events & EXT_EV_CANCEL_KERNEL) != 0) {
                node->events &= ~(event | EXT_EV_CANCEL_KERNEL);
                result = -ECANCELED;
            } else if ((node->events & event) != 0) {
                node->events &= ~event;
                result = 0;
            }
            return result != 1;
        },
        true, ticks);
    local_irq_save(flags);
    node->sleepers--;
    if (result == -EPIPE && node->sleepers == 0) node->events &= ~EXT_EV_DISCONNECT;
    local_irq_restore(flags);
    if (result != 1) return result;
    if (rc == 0) return -ETIME;
    EXTCMD_ERR("OtherErr [%d]", int(rc < 0 ? rc : -ERESTARTSYS));
    return -EPERM;
}

void synchronize_wake_up_event(struct extcmd_node* node, u32 event) {
    unsigned long flags;
    local_irq_save(flags);
    node->events |= event;
    wake_up_all(node->wq);
    local_irq_restore(flags);
}

void synchronize_wake_up_cancel_event(struct extcmd_node* node, int server_too) {
    unsigned long flags;
    local_irq_save(flags);
    node->events |= EXT_EV_CANCEL_KERNEL | (server_too ? EXT_EV_CANCEL_SERVER : 0u);
    wake_up_all(node->wq);
    local_irq_restore(flags);
}

void synchronize_wake_up_event_all_node(void) {
    if (extcmd_dev == nullptr || extcmd_dev->nodes == nullptr) return;
    mutex_lock(&extcmd_dev->list_lock);
    struct list_head* pos;
    list_for_each(pos, extcmd_dev->nodes) {
        auto* node = list_entry(pos, extcmd_node, link);
        unsigned long flags;
        local_irq_save(flags);
        if (node->sleepers > 0) {
            node->events |= EXT_EV_DISCONNECT;
            wake_up_all(node->wq);
        }
        local_irq_restore(flags);
    }
    mutex_unlock(&extcmd_dev->list_lock);
}
