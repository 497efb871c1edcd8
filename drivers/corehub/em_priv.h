// The exception monitor's shared state, its call-stack table and its report sections.
#pragma once

#include "drivers/corehub/em.h"

struct file;

// The call stack: the walks fill entries 0..99; the part markers and the end marker take
// the entries after the last one filled.
#define EM_CALLSTACK_WALK_LIMIT 100
#define EM_CALLSTACK_SIZE 103
#define EM_END_MARKER 0xFFFFFFFFu
#define EM_SP_MARKER 0xFFFFFFFEu
#define EM_USER_FP_MARKER 0xFFFFFFFDu
#define EM_NAME_SIZE 128
#define EM_OBJECTS 102
#define EM_LIBRARIES 100

struct em_elf_section {  // a 40-byte ELF section header
    u32 sh_name, sh_type, sh_flags, sh_addr, sh_offset, sh_size, sh_link, sh_info, sh_addralign, sh_entsize;
};

struct em_object {
    char path[256];  // a library's is cut to 63 characters
    struct file* file;
    struct em_elf_section dynsym, dynstr, strtab, symtab;
    u32 start;  // the mapping's range
    u32 end;
    int stripped;
    int is_library;
    // The block of the file last read (symbol entries and names are read through it, so a
    // lookup over a table reads the file a block at a time); null without one.
    u8* window;
    u32 window_start;
    u32 window_len;
    // The symbol tables' entries read whole at the load (a lookup scans a table once per
    // frame); null for a table larger than EM_TABLE_KEPT or when no memory was had, whose
    // entries are read through the block.
    u8* symtab_entries;
    u8* dynsym_entries;
};

struct em_callstack_entry {
    u32 entry;
    u32 caller;  // the faulting pc for entry 0; markers EM_*_MARKER
    u32 size;
    struct em_object* object;
    char name[EM_NAME_SIZE];
};

extern struct pt_regs* em_regs;
extern int not_interrupt;
extern int em_listing_mode;
extern struct em_callstack_entry* em_callstack;

struct em_callstack_entry* em_get_callstack(void);
const char* em_get_execname(void);
// The exception came from a privileged mode and the task has user space: the user views.
int em_user_view_wanted(void);

int em_read_word(u32 address, u32* value);
// Evaluates one ARM instruction on the register copy: 1 when it was a branch or BX that
// set the pc. The direction: 1 forward, 0 reverse (undoing the instruction's effect).
int em_eval(u32 insn, struct pt_regs* regs);
void em_set_direction(int forward);

void em_dump_exception(int argc, char** argv);
void em_dump_regs(int argc, char** argv);
void em_dump_regs_detail(int argc, char** argv);
void em_dump_stack(int argc, char** argv);
void em_dump_callstack(int argc, char** argv);
void em_dump_system_maps(int argc, char** argv);
void em_dump_modules(int argc, char** argv);
void em_dump_current_task(int argc, char** argv);
void em_dump_byte(int argc, char** argv);
void em_dump_word(int argc, char** argv);
void em_dump_long(int argc, char** argv);
void em_write_byte(int argc, char** argv);
void em_write_word(int argc, char** argv);
void em_write_long(int argc, char** argv);
void em_show_syndrome(int argc, char** argv);
void em_dump_user(void (*dump)(int, char**), const char* what);
// Back to the state after load (the dump commands' last address and size).
void em_dump_reset(void);
