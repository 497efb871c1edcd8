// Kernel-interface layer: base types, printk, errors and helpers the drivers use.
//
// The drivers of the camera's kernel modules are written against these interfaces as
// they would be against the Linux 2.6 kernel of the target. Here the "kernel" is this
// user-space layer inside the one process that holds the simulated machine: interrupt
// handlers, tasklets and timers run on one kernel thread, "local interrupts disabled" is
// one recursive lock, and every sleep is a wait of the platform, so virtual time holds.
#pragma once

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <sys/types.h>  // loff_t, dev_t, ssize_t

// ---- annotations -----------------------------------------------------------------------

// Address-space marks of pointers (caller memory, device memory), for the reader.
#define __user
#define __iomem
#define likely(x) __builtin_expect(!!(x), 1)
#define unlikely(x) __builtin_expect(!!(x), 0)

// ---- types ---------------------------------------------------------------------------------

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t s8;
typedef int16_t s16;
typedef int32_t s32;
typedef int64_t s64;
typedef unsigned int gfp_t;
typedef uint64_t resource_size_t;

// ---- errors -------------------------------------------------------------------------------

// Kernel-internal codes that user space never sees as such.
#define ERESTARTSYS 512
#define ENOIOCTLCMD 515

#define MAX_ERRNO 4095
#define IS_ERR_VALUE(x) ((unsigned long)(x) >= (unsigned long)-MAX_ERRNO)
static inline void* ERR_PTR(long error) { return (void*)error; }
static inline long PTR_ERR(const void* ptr) { return (long)ptr; }
static inline bool IS_ERR(const void* ptr) { return IS_ERR_VALUE((unsigned long)ptr); }

// ---- helpers ------------------------------------------------------------------------------

#define ARRAY_SIZE(a) (sizeof(a) / sizeof((a)[0]))
#define container_of(ptr, type, member) \
    ((type*)((char*)(ptr) - offsetof(type, member)))
#define min_t(type, a, b) ((type)(a) < (type)(b) ? (type)(a) : (type)(b))
#define max_t(type, a, b) ((type)(a) > (type)(b) ? (type)(a) : (type)(b))
#define KLIB_STR2(x) #x
#define KLIB_STR(x) KLIB_STR2(x)
#define KLIB_PASTE2(a, b) a##b
#define KLIB_PASTE(a, b) KLIB_PASTE2(a, b)

// ---- time -----------------------------------------------------------------------------------

#ifndef HZ
#define HZ 100
#endif

// Ticks since the machine started, on the platform clock (real or virtual).
unsigned long klib_jiffies(void);
#define jiffies (klib_jiffies())
#define time_after(a, b) ((long)((b) - (a)) < 0)
#define time_before(a, b) time_after(b, a)
#define time_after_eq(a, b) ((long)((a) - (b)) >= 0)
static inline unsigned long msecs_to_jiffies(unsigned int ms) { return (ms * HZ + 999) / 1000; }
static inline unsigned int jiffies_to_msecs(unsigned long j) { return (unsigned int)(j * 1000 / HZ); }

// ---- printk -------------------------------------------------------------------------------------

// Level prefixes, written inside the literal as the drivers do ("<3>...").
#define KERN_EMERG "<0>"
#define KERN_ALERT "<1>"
#define KERN_CRIT "<2>"
#define KERN_ERR "<3>"
#define KERN_WARNING "<4>"
#define KERN_NOTICE "<5>"
#define KERN_INFO "<6>"
#define KERN_DEBUG "<7>"

// Appends to the kernel ring and, at or above the console level, to standard error.
int printk(const char* format, ...) __attribute__((format(printf, 1, 2)));
void dump_stack(void);
// Stops the machine: the message goes to the kernel ring and standard error, and the
// process ends with status 4, as a reset of the camera ends it.
[[noreturn]] void panic(const char* format, ...) __attribute__((format(printf, 1, 2)));
#define KLIB_PANIC_EXIT_STATUS 4
void klib_warn_at(const char* file, int line, const char* function);

#define WARN_ON(condition)                                        \
    ({                                                            \
        bool klib_warn_c = !!(condition);                         \
        if (unlikely(klib_warn_c)) {                              \
            klib_warn_at(__FILE__, __LINE__, __func__);           \
        }                                                         \
        klib_warn_c;                                              \
    })
#define BUG_ON(condition) WARN_ON(condition)

// ---- module bookkeeping that has no effect here -------------------------------------------------

// Every symbol of a loaded module is visible to the others (one process, one symbol table).
#define EXPORT_SYMBOL(sym) static_assert(sizeof(&sym) != 0, "exported")
#define EXPORT_SYMBOL_GPL(sym) EXPORT_SYMBOL(sym)
