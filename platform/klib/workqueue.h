// The kernel's shared work queue: work items run one at a time, in order, on its thread
// "events/0", in process context (they may sleep).
#pragma once

#include "platform/klib/list.h"

struct work_struct;
typedef void (*work_func_t)(struct work_struct* work);

struct work_struct {
    struct list_head entry;
    work_func_t func;
    unsigned long pending;  // bit 0: queued
};

#define INIT_WORK(work, function)                  \
    do {                                           \
        INIT_LIST_HEAD(&(work)->entry);            \
        (work)->func = (function);                 \
        (work)->pending = 0;                       \
    } while (0)

// Queues the item; 0 when it is queued already (it runs once), else 1. Any context.
int schedule_work(struct work_struct* work);
// Waits until every item queued before the call has run. Process context.
void flush_scheduled_work(void);
// Takes a queued item off the queue and waits while it runs; 1 when it was queued.
int cancel_work_sync(struct work_struct* work);
