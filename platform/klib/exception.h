// The processor-exception hook, the polled console and the view of the faulting task
// that a post-mortem monitor reads.
//
// On the target the kernel's abort and undefined-instruction handlers call the function in
// `exception_check` with the saved registers. Here a test or tool plays the fault
// (klib::raise_exception): it describes the faulting task (its mappings, its user-mode
// registers, fault address, trap and error code, its argument and environment strings)
// and the memory at the machine's 32-bit addresses that the monitor may read and write.
#pragma once

#include "platform/klib/kernel.h"

// Saved registers of an exception, as the kernel stores them: r0-r12, sp, lr, pc, cpsr.
struct pt_regs {
    u32 uregs[17];
};
#define ARM_fp uregs[11]
#define ARM_ip uregs[12]
#define ARM_sp uregs[13]
#define ARM_lr uregs[14]
#define ARM_pc uregs[15]
#define ARM_cpsr uregs[16]
#define MODE_MASK 0x1Fu
#define PSR_T_BIT 0x20u
#define PSR_F_BIT 0x40u
#define PSR_I_BIT 0x80u
#define user_mode(regs) (((regs)->ARM_cpsr & 0xFu) == 0)

// The hook: empty, or the monitor to call with (listing mode, registers).
typedef void (*exception_hook_t)(int mode, struct pt_regs* regs);
extern exception_hook_t exception_check;

// The polled console: a line of at most size - 1 characters, terminated, without its end;
// its length, or -1 when no input is left. Output is written as given.
int console_read(char* buffer, int size);
void console_write(const char* text, int length);

// ---- the faulting task ------------------------------------------------------------------------

#define VM_READ 0x1u
#define VM_WRITE 0x2u
#define VM_EXEC 0x4u

struct klib_user_mapping {
    u32 start;  // [start, end)
    u32 end;
    u32 pgoff;  // file offset in pages
    u32 flags;  // VM_READ, VM_WRITE, VM_EXEC
    const char* path;  // the mapped file (a path below the camera root), or null
};

struct klib_fault_task {
    int pid;
    u32 task_address;       // of the task record
    int has_mm;             // a user address space
    int dumpable;
    int oom_victim;         // chosen by the out-of-memory killer
    const struct klib_user_mapping* maps;
    int map_count;
    const char* args;       // argument strings, each terminated, args_size bytes in all
    u32 args_size;
    const char* env;        // environment strings, the same way
    u32 env_size;
    struct pt_regs user_regs;  // saved at the top of its kernel stack
    u32 address;            // thread's fault address, trap number, error code
    u32 trap_no;
    u32 error_code;
};

// The task the current exception was taken in; null outside one.
const struct klib_fault_task* klib_fault_current(void);

// The system control coprocessor registers, by number of the ARMv6 dump.
enum klib_cp15_reg {
    CP15_ID, CP15_CACHE_TYPE, CP15_TCM_STATUS, CP15_CONTROL, CP15_TTB, CP15_DAC, CP15_DFSR, CP15_IFSR, CP15_FAR,
    CP15_DCACHE_LOCK, CP15_ICACHE_LOCK, CP15_DTCM_REGION, CP15_ITCM_REGION, CP15_TLB_LOCK, CP15_FCSE_PID,
    CP15_CONTEXT_ID, CP15_COUNT
};
u32 klib_cp15_read(enum klib_cp15_reg reg);

// The kernel's module list as the monitor walks it, oldest first.
struct klib_module_record {
    const char* name;
    u32 core;       // core address (in 0xBF000000-0xC0000000 for loaded modules)
    u32 init_size;
    u32 core_size;
    u32 record;     // address of the module record
};
int klib_module_records(const struct klib_module_record** records);

// Guarded access to the machine's memory at its 32-bit addresses: 0, or -EFAULT where
// nothing is mapped (nothing is copied then).
int klib_probe_read(u32 address, void* to, size_t n);
int klib_probe_write(u32 address, const void* from, size_t n);
