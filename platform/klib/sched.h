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

// ---- kernel threads -------------------------------------------------------------------------

#define CLONE_FS 0x00000200
#define CLONE_FILES 0x00000400
#define CLONE_SIGHAND 0x00000800
// Runs fn(arg) on a new kernel thread; its pid, or a negative errno. The flags say what it
// shares with the caller (here always everything: one process).
int kernel_thread(int (*fn)(void*), void* arg, unsigned long flags);
struct completion;
// Ends the calling kernel thread and then completes `comp`: the thread has left its
// function (and the module's code) before a waiter on `comp` wakes, so a module that
// waits for it can be unloaded at once. Only from a thread made by kernel_thread.
[[noreturn]] void complete_and_exit(struct completion* comp, long code);
// Names the calling kernel thread (its comm).
void daemonize(const char* name, ...) __attribute__((format(printf, 1, 2)));
