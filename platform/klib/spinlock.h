// Interrupt masking, spinlocks, atomics and bit operations.
//
// The target is a single preemptible processor: a section with local interrupts disabled
// runs alone. Here that is one recursive lock for the whole kernel layer, taken by every
// spinlock and by the interrupt thread while it runs handlers, tasklets and timers. It
// nests; sleeping while holding it is a bug and is reported.
#pragma once

#include "platform/klib/kernel.h"

unsigned long klib_irq_save(void);
void klib_irq_restore(unsigned long flags);
bool klib_irqs_disabled(void);

#define local_irq_save(flags) do { (flags) = klib_irq_save(); } while (0)
#define local_irq_restore(flags) klib_irq_restore(flags)
#define irqs_disabled() klib_irqs_disabled()

typedef struct {
    int unused;  // one processor: every spinlock is the interrupt lock
} spinlock_t;

#define SPIN_LOCK_UNLOCKED {0}
#define DEFINE_SPINLOCK(name) spinlock_t name = SPIN_LOCK_UNLOCKED
#define spin_lock_init(lock) do { (lock)->unused = 0; } while (0)
#define spin_lock_irqsave(lock, flags) do { (void)(lock); (flags) = klib_irq_save(); } while (0)
#define spin_unlock_irqrestore(lock, flags) do { (void)(lock); klib_irq_restore(flags); } while (0)

// Forms without saved flags: the nesting depth is kept by the layer.
void klib_spin_lock(void);
void klib_spin_unlock(void);
#define spin_lock(lock) do { (void)(lock); klib_spin_lock(); } while (0)
#define spin_unlock(lock) do { (void)(lock); klib_spin_unlock(); } while (0)
#define spin_lock_irq(lock) spin_lock(lock)
#define spin_unlock_irq(lock) spin_unlock(lock)
#define spin_lock_bh(lock) spin_lock(lock)
#define spin_unlock_bh(lock) spin_unlock(lock)
#define local_irq_disable() klib_spin_lock()
#define local_irq_enable() klib_spin_unlock()

// ---- atomics --------------------------------------------------------------------------------

typedef struct {
    int counter;
} atomic_t;

#define ATOMIC_INIT(i) {(i)}
static inline int atomic_read(const atomic_t* v) { return __atomic_load_n(&v->counter, __ATOMIC_SEQ_CST); }
static inline void atomic_set(atomic_t* v, int i) { __atomic_store_n(&v->counter, i, __ATOMIC_SEQ_CST); }
static inline void atomic_inc(atomic_t* v) { __atomic_add_fetch(&v->counter, 1, __ATOMIC_SEQ_CST); }
static inline void atomic_dec(atomic_t* v) { __atomic_sub_fetch(&v->counter, 1, __ATOMIC_SEQ_CST); }
static inline int atomic_inc_return(atomic_t* v) { return __atomic_add_fetch(&v->counter, 1, __ATOMIC_SEQ_CST); }
static inline int atomic_dec_return(atomic_t* v) { return __atomic_sub_fetch(&v->counter, 1, __ATOMIC_SEQ_CST); }
static inline bool atomic_dec_and_test(atomic_t* v) { return atomic_dec_return(v) == 0; }

// ---- bit operations on unsigned long words ---------------------------------------------------

#define BITS_PER_LONG (int)(sizeof(unsigned long) * 8)
static inline void set_bit(int nr, volatile unsigned long* addr) {
    __atomic_fetch_or(addr + nr / BITS_PER_LONG, 1UL << (nr % BITS_PER_LONG), __ATOMIC_SEQ_CST);
}
static inline void clear_bit(int nr, volatile unsigned long* addr) {
    __atomic_fetch_and(addr + nr / BITS_PER_LONG, ~(1UL << (nr % BITS_PER_LONG)), __ATOMIC_SEQ_CST);
}
static inline int test_bit(int nr, const volatile unsigned long* addr) {
    return (int)((__atomic_load_n(addr + nr / BITS_PER_LONG, __ATOMIC_SEQ_CST) >> (nr % BITS_PER_LONG)) & 1UL);
}
static inline int test_and_set_bit(int nr, volatile unsigned long* addr) {
    unsigned long mask = 1UL << (nr % BITS_PER_LONG);
    return (__atomic_fetch_or(addr + nr / BITS_PER_LONG, mask, __ATOMIC_SEQ_CST) & mask) != 0;
}
static inline int test_and_clear_bit(int nr, volatile unsigned long* addr) {
    unsigned long mask = 1UL << (nr % BITS_PER_LONG);
    return (__atomic_fetch_and(addr + nr / BITS_PER_LONG, ~mask, __ATOMIC_SEQ_CST) & mask) != 0;
}
