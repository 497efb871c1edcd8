// Tasks, execution context and signals.
#pragma once

#include "platform/klib/kernel.h"

// One per host thread that enters the kernel layer, made on first use.
struct mm_struct;
struct task_struct {
    int pid;
    char comm[16];
    struct mm_struct* mm;  // the machine's one user address space
};

struct task_struct* get_current(void);

// A signal sent to the task (klib::send_signal) ends its interruptible sleeps with
// -ERESTARTSYS; it is taken as delivered when the task returns from the system call.
bool signal_pending(struct task_struct* task);

bool klib_in_irq(void);
bool klib_in_softirq(void);
#define in_irq() klib_in_irq()
#define in_softirq() klib_in_softirq()
#define in_interrupt() (klib_in_irq() || klib_in_softirq())

// Reports a call that may sleep from atomic context.
void klib_might_sleep(const char* file, int line);
#define might_sleep() klib_might_sleep(__FILE__, __LINE__)

void schedule(void);
signed long schedule_timeout(signed long timeout);  // uninterruptible, in jiffies
void msleep(unsigned int ms);

// Kernel threads: `fn`(arg) runs on a thread of its own (a tracked platform thread, so
// virtual time sees its waits). Returns the new task's pid, or a negative errno. `flags`
// (the clone flags) are accepted as given: the machine has one address space.
int kernel_thread(int (*fn)(void*), void* arg, unsigned long flags);
// Names the calling kernel thread (its task's comm).
void daemonize(const char* name);
