#include "platform/klib/record_queue.h"

#include <poll.h>

#include <cerrno>
#include <cstring>

#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

namespace {

// A queued record: the node, then the queue's record size of bytes.
struct record_node {
    struct list_head link;
    int length;
};

u8* record_bytes(struct record_node* node) { return (u8*)(node + 1); }

}  // namespace

void record_queue_init(struct record_queue* q, size_t record_size, unsigned int error_bits) {
    INIT_LIST_HEAD(&q->head);
    init_waitqueue_head(&q->wait);
    q->record_size = record_size;
    q->error_bits = error_bits;
    q->error = 0;
}

void record_queue_put(struct record_queue* q, const void* record, int length) {
    struct record_node* node = (struct record_node*)kzalloc(sizeof *node + q->record_size, GFP_ATOMIC);
    unsigned long flags;

    local_irq_save(flags);
    if (node) {
        node->length = length < (int)q->record_size ? length : (int)q->record_size;
        memcpy(record_bytes(node), record, (size_t)node->length);
        list_add_tail(&node->link, &q->head);
    } else {
        q->error = q->error_bits;
    }
    local_irq_restore(flags);
    wake_up_interruptible(&q->wait);
}

ssize_t record_queue_read(struct record_queue* q, char __user* buffer, size_t count) {
    struct record_node* node;
    unsigned long flags;
    int length;

    if (count < q->record_size) return -EMSGSIZE;
    local_irq_save(flags);
    if (list_empty(&q->head)) {
        local_irq_restore(flags);
        return -EAGAIN;
    }
    // Taken off before the copy, so that another reader of the file cannot take it too; a
    // failed copy puts it back in front, where it was.
    node = list_first_entry(&q->head, struct record_node, link);
    list_del(&node->link);
    local_irq_restore(flags);
    length = node->length;
    if (copy_to_user(buffer, record_bytes(node), (unsigned long)length)) {
        local_irq_save(flags);
        list_add(&node->link, &q->head);
        local_irq_restore(flags);
        return -EINVAL;
    }
    kfree(node);
    return length;
}

unsigned int record_queue_poll(struct record_queue* q, struct file* filp, poll_table* table) {
    unsigned long flags;
    unsigned int mask;

    poll_wait(filp, &q->wait, table);
    local_irq_save(flags);
    mask = q->error;
    q->error = 0;
    if (!list_empty(&q->head)) mask |= POLLIN | POLLRDNORM;
    local_irq_restore(flags);
    return mask;
}

void record_queue_purge(struct record_queue* q) {
    struct record_node *node, *next;

    list_for_each_entry_safe(node, next, &q->head, link) {
        list_del(&node->link);
        kfree(node);
    }
}
