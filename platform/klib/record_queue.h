// A queue of short notification records for one open file of a character device, in the
// manner of the kernel's kfifo of records: the notifier puts a record from any context (it may
// run with interrupts off), a read takes one whole record and never blocks, poll waits for one.
// Records are copied in, cut to the queue's record size; a record that cannot be stored is
// dropped and leaves the queue's error bits for the next poll.
#pragma once

#include "platform/klib/fs.h"
#include "platform/klib/list.h"
#include "platform/klib/wait.h"

struct record_queue {
    struct list_head head;
    wait_queue_head_t wait;
    size_t record_size;      // bytes of the largest record
    unsigned int error_bits; // poll bits of a dropped record
    unsigned int error;      // pending until the next poll
};

void record_queue_init(struct record_queue* q, size_t record_size, unsigned int error_bits);
// Stores up to record_size bytes of the record and wakes the waiting poll.
void record_queue_put(struct record_queue* q, const void* record, int length);
// The oldest record into the reader's buffer of `count` bytes: its length; -EMSGSIZE for a
// buffer smaller than a record, -EAGAIN when none waits, -EINVAL when the copy failed (the
// record then stays first in the queue).
ssize_t record_queue_read(struct record_queue* q, char __user* buffer, size_t count);
// POLLIN | POLLRDNORM while a record waits, with the error bits of a dropped record (cleared).
unsigned int record_queue_poll(struct record_queue* q, struct file* filp, poll_table* table);
// Frees every record still queued.
void record_queue_purge(struct record_queue* q);
