// IPCM message queues, payload pool and routing.
#include "drivers/corehub/ipcm.h"
#include "platform/klib/fs.h"
#include "platform/klib/io.h"
#include "platform/klib/sched.h"
#include "platform/klib/slab.h"

struct msgq ipcm_sendq[IPCM_SENDQ_COUNT];
struct msgq ipcm_recvq;

static void __iomem* ipcm_pool;      // IPCM_POOL_SIZE bytes at IPCM_POOL_PHYS
static void __iomem* ipcm_free_head;  // first free block, null when none

// Row: source endpoint, column: destination endpoint; mailbox index, -1: no route.
static const int ipcm_routing_table[4][4] = {
    {-1, 0, 0, 0},
    {1, -1, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
};

// ---- dispatch queues -------------------------------------------------------------------------

void msgq_init(struct msgq* queue) {
    INIT_LIST_HEAD(&queue->pending);
    INIT_LIST_HEAD(&queue->active);
    INIT_LIST_HEAD(&queue->handlers);
    tasklet_init(&queue->tasklet, __msgq_next, (unsigned long)queue);
    atomic_set(&queue->count, 0);
    init_waitqueue_head(&queue->wq);
    queue->dispatcher = NULL;
    queue->redispatch = 0;
}
EXPORT_SYMBOL(msgq_init);

static void msgq_schedule(struct msgq* queue) {
    if (in_interrupt())
        tasklet_schedule(&queue->tasklet);
    else
        __msgq_next((unsigned long)queue);
}

void msgq_add(struct msgq_entry* entry, struct msgq* queue) {
    unsigned long flags;
    struct list_head* pos;

    local_irq_save(flags);
    list_for_each(pos, &queue->pending) {
        if (list_entry(pos, struct msgq_entry, link)->priority > entry->priority) break;
    }
    list_add_tail(&entry->link, pos);
    local_irq_restore(flags);
    msgq_schedule(queue);
}
EXPORT_SYMBOL(msgq_add);

void msgq_add_tail(struct msgq_entry* entry, struct msgq* queue) {
    unsigned long flags;

    local_irq_save(flags);
    list_add_tail(&entry->link, &queue->pending);
    local_irq_restore(flags);
    msgq_schedule(queue);
}
EXPORT_SYMBOL(msgq_add_tail);

void msgq_register_handler(struct msgq_handler* handler, struct msgq* queue) {
    unsigned long flags;

    local_irq_save(flags);
    list_add_tail(&handler->link, &queue->handlers);
    local_irq_restore(flags);
}
EXPORT_SYMBOL(msgq_register_handler);

void msgq_unregister_handler(struct msgq_handler* handler) {
    unsigned long flags;

    local_irq_save(flags);
    list_del_init(&handler->link);
    local_irq_restore(flags);
}
EXPORT_SYMBOL(msgq_unregister_handler);

void msgq_release(struct msgq* queue) {
    unsigned long flags;
    struct msgq_entry* entry;

    local_irq_save(flags);
    if (list_empty(&queue->active)) {
        local_irq_restore(flags);
        WARN_ON(1);
        return;
    }
    local_irq_restore(flags);

    if (!atomic_dec_and_test(&queue->count)) return;

    local_irq_save(flags);
    entry = list_first_entry(&queue->active, struct msgq_entry, link);
    list_del_init(&entry->link);
    local_irq_restore(flags);

    if (entry->destructor) entry->destructor(entry);
    wake_up_interruptible(&queue->wq);
    msgq_schedule(queue);
}
EXPORT_SYMBOL(msgq_release);

int msgq_flush(struct msgq* queue) {
    return wait_event_interruptible(queue->wq, list_empty(&queue->pending));
}
EXPORT_SYMBOL(msgq_flush);

// One dispatch step: -EBUSY while an entry is in flight, -ENOENT when nothing waits.
static int msgq_dispatch(struct msgq* queue) {
    unsigned long flags;
    struct msgq_entry* entry;
    struct msgq_handler* handler;
    bool drained;

    local_irq_save(flags);
    if (!list_empty(&queue->active)) {
        local_irq_restore(flags);
        return -EBUSY;
    }
    if (list_empty(&queue->pending)) {
        local_irq_restore(flags);
        return -ENOENT;
    }
    entry = list_first_entry(&queue->pending, struct msgq_entry, link);
    list_move_tail(&entry->link, &queue->active);
    drained = list_empty(&queue->pending);
    // The dispatcher's own reference: a handler finishing at once cannot end the entry
    // while the others are still being called.
    atomic_inc(&queue->count);
    local_irq_restore(flags);

    // The pending list may empty here, after the finish that woke a flusher: wake it again
    // so that it does not sleep until some later entry finishes.
    if (drained) wake_up_interruptible(&queue->wq);

    list_for_each_entry(handler, &queue->handlers, link) {
        atomic_inc(&queue->count);
        if (handler->dispatch(handler, entry) != 1) msgq_release(queue);
    }
    msgq_release(queue);
    return 0;
}

void __msgq_next(unsigned long data) {
    struct msgq* queue = (struct msgq*)data;
    struct task_struct* self = in_interrupt() ? NULL : get_current();
    unsigned long flags;
    int owner;

    // A release inside a process-context dispatch asks for the next entry: the outer
    // dispatch loops instead of nesting, in the same order.
    local_irq_save(flags);
    if (self != NULL && queue->dispatcher == self) {
        queue->redispatch = 1;
        local_irq_restore(flags);
        return;
    }
    owner = self != NULL && queue->dispatcher == NULL;
    if (owner) queue->dispatcher = self;
    local_irq_restore(flags);

    for (;;) {
        int again;
        msgq_dispatch(queue);
        if (!owner) break;
        local_irq_save(flags);
        again = queue->redispatch;
        queue->redispatch = 0;
        if (!again) queue->dispatcher = NULL;
        local_irq_restore(flags);
        if (!again) break;
    }
}
EXPORT_SYMBOL(__msgq_next);

// ---- payload pool --------------------------------------------------------------------------------

static inline void __iomem* ipcm_block(unsigned int index) {
    return (u8 __iomem*)ipcm_pool + index * sizeof(struct ipcm_payload);
}

// The link word of a free block holds the next free block's physical address (0: end):
// the word is 32 bits wide on both processors.
static void __iomem* ipcm_block_of_phys(u32 phys) {
    if (phys < IPCM_POOL_PHYS || phys >= IPCM_POOL_PHYS + IPCM_POOL_SIZE ||
        (phys - IPCM_POOL_PHYS) % sizeof(struct ipcm_payload) != 0)
        return NULL;
    return (u8 __iomem*)ipcm_pool + (phys - IPCM_POOL_PHYS);
}

void ipcm_payload_init_mempool(void) {
    unsigned long flags;
    unsigned int i;

    local_irq_save(flags);
    for (i = 0; i < IPCM_POOL_BLOCKS; i++) {
        u32 next = i + 1 < IPCM_POOL_BLOCKS ? ipcm_payload_phys_addr(ipcm_block(i + 1)) : 0;
        writel(next, ipcm_block(i));
    }
    ipcm_free_head = ipcm_block(0);
    local_irq_restore(flags);
}
EXPORT_SYMBOL(ipcm_payload_init_mempool);

u32 ipcm_payload_phys_addr(void __iomem* block) {
    return IPCM_POOL_PHYS + (u32)((u8 __iomem*)block - (u8 __iomem*)ipcm_pool);
}
EXPORT_SYMBOL(ipcm_payload_phys_addr);

void ipcm_payload_cache_flush(void __iomem* block) { (void)block; }  // the pool is uncached
EXPORT_SYMBOL(ipcm_payload_cache_flush);

void ipcm_payload_read(void __iomem* block, struct ipcm_payload* out) {
    memcpy_fromio(out, block, sizeof *out);
}
EXPORT_SYMBOL(ipcm_payload_read);

static void __ipcm_msg_destruct(struct msgq_entry* entry) {
    ipcm_msg_destruct(container_of(entry, struct ipcm_msg, entry));
}

struct ipcm_msg* ipcm_msg_construct(int priority) {
    struct ipcm_msg* message = (struct ipcm_msg*)kzalloc(sizeof *message, GFP_ATOMIC);
    unsigned long flags;
    void __iomem* block;

    if (!message) return NULL;
    local_irq_save(flags);
    block = ipcm_free_head;
    if (block) {
        u32 next = readl(block);
        ipcm_free_head = next ? ipcm_block_of_phys(next) : NULL;
        if (next && !ipcm_free_head) printk(KERN_ERR "ipcm: payload pool link broken (0x%08x)\n", next);
    }
    local_irq_restore(flags);
    if (!block) {
        kfree(message);
        return NULL;
    }
    memset_io(block, 0, sizeof(struct ipcm_payload));
    message->payload = block;
    INIT_LIST_HEAD(&message->entry.link);
    message->entry.priority = priority;
    message->entry.destructor = __ipcm_msg_destruct;
    return message;
}
EXPORT_SYMBOL(ipcm_msg_construct);

void ipcm_msg_destruct(struct ipcm_msg* message) {
    unsigned long flags;

    local_irq_save(flags);
    writel(ipcm_free_head ? ipcm_payload_phys_addr(ipcm_free_head) : 0, message->payload);
    ipcm_free_head = message->payload;
    local_irq_restore(flags);
    kfree(message);
}
EXPORT_SYMBOL(ipcm_msg_destruct);

void ipcm_msgq_add(struct ipcm_msg* message, struct msgq* queue) { msgq_add(&message->entry, queue); }
EXPORT_SYMBOL(ipcm_msgq_add);

void ipcm_msgq_add_tail(struct ipcm_msg* message, struct msgq* queue) { msgq_add_tail(&message->entry, queue); }
EXPORT_SYMBOL(ipcm_msgq_add_tail);

static int ipcm_handler_proxy(struct msgq_handler* handler, struct msgq_entry* entry) {
    struct ipcm_handler* h = container_of(handler, struct ipcm_handler, handler);
    return h->func(container_of(entry, struct ipcm_msg, entry), h->arg);
}

void ipcm_msgq_register_handler(struct ipcm_handler* handler, struct msgq* queue) {
    handler->handler.dispatch = ipcm_handler_proxy;
    msgq_register_handler(&handler->handler, queue);
}
EXPORT_SYMBOL(ipcm_msgq_register_handler);

void ipcm_msgq_unregister_handler(struct ipcm_handler* handler, struct msgq* queue) {
    (void)queue;
    msgq_unregister_handler(&handler->handler);
}
EXPORT_SYMBOL(ipcm_msgq_unregister_handler);

int ipcm_routing_lookup(unsigned int source, unsigned int destination) {
    if (source > IPCM_EP_MAX || destination > IPCM_EP_MAX) return -EINVAL;
    return ipcm_routing_table[source][destination];
}
EXPORT_SYMBOL(ipcm_routing_lookup);

// ---- send and receive --------------------------------------------------------------------------------

static int ipcm_send_common(const struct ipcm_addr* address, const void* data, size_t length, int priority,
                            bool from_user) {
    struct ipcm_payload payload;
    struct ipcm_msg* message;
    int route;

    if (length > IPCM_DATA_MAX) return -EMSGSIZE;
    if (address->local > IPCM_EP_MAX || address->peer > IPCM_EP_MAX) return -EHOSTUNREACH;
    route = ipcm_routing_lookup(address->local, address->peer);
    if (route < 0) return -EHOSTUNREACH;

    message = ipcm_msg_construct(priority);
    if (!message) return -ENOMEM;
    message->src = 1u << address->local;
    message->dst = 1u << address->peer;

    memset(&payload, 0, sizeof payload);
    payload.priority = (u16)priority;
    payload.length = (u8)length;
    payload.id = address->id;
    if (from_user) {
        if (!access_ok(VERIFY_READ, data, length) || copy_from_user(payload.data, data, length)) {
            ipcm_msg_destruct(message);
            return -EFAULT;
        }
    } else if (length) {
        memcpy(payload.data, data, length);
    }
    memcpy_toio(message->payload, &payload, sizeof payload);
    ipcm_msgq_add(message, &ipcm_sendq[route]);
    return 0;
}

int ipcm_send(const struct ipcm_addr* address, const void* data, size_t length, int priority) {
    return ipcm_send_common(address, data, length, priority, false);
}
EXPORT_SYMBOL(ipcm_send);

int ipcm_send_from_user(const struct ipcm_addr* address, const void __user* data, size_t length, int priority) {
    return ipcm_send_common(address, data, length, priority, true);
}
EXPORT_SYMBOL(ipcm_send_from_user);

static int ipcm_receiver_proxy(struct ipcm_msg* message, void* arg) {
    struct ipcm_request_rec* request = (struct ipcm_request_rec*)arg;
    struct ipcm_payload payload;

    ipcm_payload_read(message->payload, &payload);
    if (payload.id != request->match.id) return 0;
    if (!(message->src & (1u << request->match.peer))) return 0;
    if (!(message->dst & (1u << request->match.local))) return 0;
    // The block is device memory: the callback gets a copy of its data.
    request->callback(request, payload.data, min_t(u32, payload.length, IPCM_DATA_MAX), request->arg);
    return 0;
}

struct ipcm_request_rec* ipcm_request(const struct ipcm_addr* match, ipcm_callback_t callback, void* arg) {
    struct ipcm_request_rec* request;

    if (match->local > IPCM_EP_MAX || match->peer > IPCM_EP_MAX) return NULL;
    request = (struct ipcm_request_rec*)kzalloc(sizeof *request, GFP_KERNEL);
    if (!request) return NULL;
    request->match = *match;
    request->callback = callback;
    request->arg = arg;
    request->handler.func = ipcm_receiver_proxy;
    request->handler.arg = request;
    ipcm_msgq_register_handler(&request->handler, &ipcm_recvq);
    return request;
}
EXPORT_SYMBOL(ipcm_request);

void ipcm_free(struct ipcm_request_rec* request) {
    if (!request) return;
    ipcm_msgq_unregister_handler(&request->handler, &ipcm_recvq);
    kfree(request);
}
EXPORT_SYMBOL(ipcm_free);

int ipcm_flush_all(void) {
    int i;

    for (i = 0; i < IPCM_SENDQ_COUNT; i++) {
        int rc = msgq_flush(&ipcm_sendq[i]);
        if (rc) return rc;
    }
    return 0;
}
EXPORT_SYMBOL(ipcm_flush_all);

// ---- module part ---------------------------------------------------------------------------------------

int ipcm_init(void) {
    int i;

    ipcm_pool = ioremap_nocache(IPCM_POOL_PHYS, IPCM_POOL_SIZE);
    if (!ipcm_pool) return -ENOMEM;
    ipcm_payload_init_mempool();
    for (i = 0; i < IPCM_SENDQ_COUNT; i++) msgq_init(&ipcm_sendq[i]);
    msgq_init(&ipcm_recvq);
    return 0;
}

void ipcm_exit(void) {
    int i;

    // No dispatch may run on the queues once the module is gone.
    for (i = 0; i < IPCM_SENDQ_COUNT; i++) tasklet_kill(&ipcm_sendq[i].tasklet);
    tasklet_kill(&ipcm_recvq.tasklet);
    iounmap(ipcm_pool);
    ipcm_pool = NULL;
    ipcm_free_head = NULL;
}
