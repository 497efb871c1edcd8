// Completions: a waiter sleeps until another context says the work is done.
#pragma once

#include "platform/klib/wait.h"

struct completion {
    unsigned int done;
    wait_queue_head_t wait;
};

void init_completion(struct completion* x);
// Uninterruptible.
void wait_for_completion(struct completion* x);
// Any context.
void complete(struct completion* x);
