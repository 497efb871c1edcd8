// Interrupt lines and tasklets.
//
// A device model raises a line (klib::raise_irq); the kernel's interrupt thread then runs
// the line's handlers in hard-interrupt context with local interrupts disabled, and
// afterwards the scheduled tasklets and expired timers in soft-interrupt context.
#pragma once

#include "platform/klib/kernel.h"
#include "platform/klib/spinlock.h"

typedef int irqreturn_t;
#define IRQ_NONE 0
#define IRQ_HANDLED 1
#define IRQ_RETVAL(x) ((x) != 0)

typedef irqreturn_t (*irq_handler_t)(int irq, void* dev_id);

#define IRQF_DISABLED 0x20
#define IRQF_SHARED 0x80
#define NO_IRQ ((unsigned int)-1)

int request_irq(unsigned int irq, irq_handler_t handler, unsigned long flags, const char* name, void* dev_id);
void free_irq(unsigned int irq, void* dev_id);
// A disabled line's assertions wait until it is enabled again. Nesting counts, as in the
// kernel: each disable needs its enable.
void disable_irq(unsigned int irq);
void enable_irq(unsigned int irq);

struct tasklet_struct {
    struct tasklet_struct* next;
    unsigned long state;  // bit 0: scheduled
    void (*func)(unsigned long);
    unsigned long data;
};

#define DECLARE_TASKLET(name, function, argument) \
    struct tasklet_struct name = {nullptr, 0, function, argument}
void tasklet_init(struct tasklet_struct* t, void (*func)(unsigned long), unsigned long data);
// Runs the tasklet once on the interrupt thread; a tasklet already scheduled stays once.
void tasklet_schedule(struct tasklet_struct* t);
#define tasklet_hi_schedule(t) tasklet_schedule(t)
// Unschedules it and waits until it is not running.
void tasklet_kill(struct tasklet_struct* t);
