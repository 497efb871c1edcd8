// The exception monitor's report sections and its inspection commands.
#include <cstdlib>

#include "drivers/corehub/em_priv.h"

#define EM_DUMP_START 0x10010000u
#define EM_DUMP_SIZE 0x100u

static u32 em_dump_address = EM_DUMP_START;
static u32 em_dump_size = EM_DUMP_SIZE;

void em_dump_reset(void) {
    em_dump_address = EM_DUMP_START;
    em_dump_size = EM_DUMP_SIZE;
}

int em_read_word(u32 address, u32* value) { return klib_probe_read(address, value, 4); }

static const char em_rule[] = "==============================================================================";

// ---- registers ------------------------------------------------------------------------------------

static const char* em_mode_name(u32 cpsr) {
    if ((cpsr & 0x10u) == 0) return "???";
    switch (cpsr & MODE_MASK) {
    case 0x10: return "USR";
    case 0x11: return "FIQ";
    case 0x12: return "IRQ";
    case 0x13: return "SVC";
    case 0x17: return "ABT";
    case 0x1B: return "UND";
    case 0x1F: return "SYS";
    default: return "???";
    }
}

static void em_do_dump_regs(int argc, char** argv) {
    (void)argc;
    (void)argv;
    const u32* r = em_regs->uregs;
    u32 cpsr = em_regs->ARM_cpsr;
    em_dump_write("\n[register dump]\n");
    em_dump_write("r0: 0x%08x  r1: 0x%08x  r2: 0x%08x  r3: 0x%08x\n", r[0], r[1], r[2], r[3]);
    em_dump_write("r4: 0x%08x  r5: 0x%08x  r6: 0x%08x  r7: 0x%08x\n", r[4], r[5], r[6], r[7]);
    em_dump_write("r8: 0x%08x  r9: 0x%08x r10: 0x%08x  fp: 0x%08x\n", r[8], r[9], r[10], r[11]);
    em_dump_write("ip: 0x%08x  sp: 0x%08x  lr: 0x%08x  pc: 0x%08x\n", r[12], r[13], r[14], r[15]);
    em_dump_write("cpsr: 0x%08x: Flags: %c%c%c%c, IRQ: o%s, FIQ: o%s, Thumb: o%s, Mode: %s\n", cpsr,
                  (cpsr & 0x80000000u) ? 'N' : 'n', (cpsr & 0x40000000u) ? 'Z' : 'z', (cpsr & 0x20000000u) ? 'C' : 'c',
                  (cpsr & 0x10000000u) ? 'V' : 'v', (cpsr & PSR_I_BIT) ? "ff" : "n", (cpsr & PSR_F_BIT) ? "ff" : "n",
                  (cpsr & PSR_T_BIT) ? "n" : "ff", em_mode_name(cpsr));
}

void em_dump_user(void (*dump)(int, char**), const char* what) {
    const struct klib_fault_task* task = klib_fault_current();
    struct pt_regs* saved = em_regs;
    struct pt_regs user = task->user_regs;
    em_regs = &user;
    em_dump_write("\n--------------- user %s dump ----------------", what);
    dump(0, nullptr);
    em_dump_write("---------------------------------------------------\n");
    em_regs = saved;
}

void em_dump_regs(int argc, char** argv) {
    em_do_dump_regs(argc, argv);
    if (em_user_view_wanted()) em_dump_user(em_do_dump_regs, "register");
}

// ---- stack ----------------------------------------------------------------------------------------

static void em_do_dump_stack(int argc, char** argv) {
    (void)argc;
    (void)argv;
    u32 fp = em_regs->ARM_fp & ~3u;
    u32 address = em_regs->ARM_sp & ~3u;
    u32 frame_sp = 0;  // the current frame's saved sp; 0: no frame
    u32 word;
    bool bad = false;

    em_dump_write("\n[stack dump]\n");
    if (fp != 0 && em_read_word(fp - 8, &frame_sp) != 0) frame_sp = 0;
    for (u32 n = 0; n < 4096 / 4; n++, address += 4) {
        if (frame_sp != 0 && frame_sp < address) break;
        char mark = ' ';
        bool last = false;
        if (frame_sp != 0 && address == frame_sp) {
            // The caller's frame: its fp, then its saved sp.
            mark = '|';
            u32 next = 0;
            if (em_read_word(fp - 12, &next) != 0) next = 0;
            fp = next & ~3u;
            frame_sp = 0;
            if (fp != 0 && em_read_word(fp - 8, &frame_sp) != 0) frame_sp = 0;
            last = frame_sp == 0;
        }
        if (n % 4 == 0) {
            em_dump_write("\n0x%08x:", address);
            if (n == 0) mark = '|';
        }
        em_dump_write("%c", mark);
        if (em_read_word(address, &word) != 0) {
            em_dump_write("\n (bad stack address)\n");
            bad = true;
            break;
        }
        em_dump_write("0x%08x", word);
        if (last) {
            address += 4;
            break;
        }
    }
    em_dump_write("\n");
    em_dump_write("\n #################em_dump_till_end_of_page###########\n");
    if (!bad) {
        u64 end = ((u64)address & ~0xFFFull) + 0x1000u;
        for (u64 a = address; a < end; a += 4) {
            if (a == address || a % 16 == 0) em_dump_write("\n0x%08x: ", (u32)a);
            if (em_read_word((u32)a, &word) != 0) {
                em_dump_write("\n (bad stack address)\n");
                break;
            }
            em_dump_write("0x%08x ", word);
        }
    }
    em_dump_write("\n");
}

void em_dump_stack(int argc, char** argv) {
    em_do_dump_stack(argc, argv);
    if (em_user_view_wanted()) em_dump_user(em_do_dump_stack, "stack");
}

// ---- call stack -----------------------------------------------------------------------------------

void em_dump_callstack(int argc, char** argv) {
    (void)argc;
    (void)argv;
    const struct em_callstack_entry* cs = em_callstack;
    em_dump_write("\n[call stack]\n");
    if (cs == nullptr || cs[0].caller == 0) {
        em_dump_write("Could not get callstack info\n");
    } else if (em_listing_mode == 1) {
        em_dump_write("    function entry : 0x%08x [ factor : 0x%08x ]\n", cs[0].entry, cs[0].caller);
        for (int i = 1; i < EM_CALLSTACK_SIZE && cs[i].caller != 0; i++) {
            em_dump_write(" <- function entry : 0x%08x [ caller : 0x%08x ]\n", cs[i].entry, cs[i].caller);
            if (cs[i].caller == EM_END_MARKER) break;
        }
    } else if (em_listing_mode == 2 || em_listing_mode == 3) {
        em_dump_write("########### FP callstack #################\n");
        for (int i = 0; i < EM_CALLSTACK_SIZE && cs[i].caller != EM_END_MARKER; i++) {
            const struct em_callstack_entry* e = &cs[i];
            if (e->caller == EM_SP_MARKER) {
                em_dump_write("########### SP callstack #################\n");
                continue;
            }
            if (e->caller == EM_USER_FP_MARKER) {
                em_dump_write("\n########### FP user callstack ############\n");
                continue;
            }
            u32 base = e->object != nullptr && e->object->is_library ? e->object->start : 0;
            em_dump_write("%s function entry : 0x%08x [ %s : 0x%08x ] -- %s @ %s : 0x%lx\n", i == 0 ? "   " : " <-",
                          e->entry, i == 0 ? "factor" : "caller", e->caller, e->name,
                          e->object != nullptr ? e->object->path : "NULL", (unsigned long)(e->caller - base));
        }
    } else {
        printk("invalid mode for exception monitor\n");
    }
    em_dump_write("\n");
}

// ---- modules, maps, task, syndrome --------------------------------------------------------------

static bool em_in_module_area(u32 address) { return address >= 0xBF000000u && address < 0xC0000000u; }

static void em_dump_module(const struct klib_module_record* m) {
    em_dump_write("0x%8x %8lu   %s [%8x]\n", m->core, (unsigned long)m->init_size + m->core_size, m->name, m->record);
}

void em_dump_modules(int argc, char** argv) {
    (void)argc;
    (void)argv;
    const struct klib_module_record* records;
    int count = klib_module_records(&records);
    int self = -1;
    em_dump_write("\n[modules]\n");
    em_dump_write("%10s %8s   %s\n", "Address", "Size", "Module");
    for (int i = 0; i < count; i++) {
        if (strcmp(records[i].name, KLIB_STR(KBUILD_MODNAME)) == 0) self = i;
    }
    if (self < 0) return;
    for (int i = self; i >= 0 && em_in_module_area(records[i].record); i--) em_dump_module(&records[i]);
    for (int i = self + 1; i < count; i++) em_dump_module(&records[i]);
}

void em_dump_system_maps(int argc, char** argv) {
    (void)argc;
    (void)argv;
    const struct klib_fault_task* task = klib_fault_current();
    em_dump_write("\n[system maps]\n");
    if (task == nullptr || !task->has_mm || task->map_count == 0) {
        em_dump_write("current->mm->mmap is NULL");
        return;
    }
    em_dump_write("start    end      flg offset     name\n");
    for (int i = 0; i < task->map_count; i++) {
        const struct klib_user_mapping* m = &task->maps[i];
        em_dump_write("%08x-%08x ", m->start, m->end);
        em_dump_write("%c", (m->flags & VM_READ) ? 'r' : '-');
        em_dump_write("%c", (m->flags & VM_WRITE) ? 'w' : '-');
        em_dump_write("%c ", (m->flags & VM_EXEC) ? 'x' : '-');
        em_dump_write("0x%08x ", m->pgoff * 4096u);
        if (m->path != nullptr) {
            const char* slash = strrchr(m->path, '/');
            em_dump_write("%s\n", slash != nullptr ? slash + 1 : m->path);
        } else {
            em_dump_write("\n");
        }
    }
}

void em_dump_current_task(int argc, char** argv) {
    (void)argc;
    (void)argv;
    const struct klib_fault_task* task = klib_fault_current();
    const char* name = em_get_execname();
    em_dump_write("\n[current task]\n");
    em_dump_write("program: %s (pid: %d, stackpage: 0x%08x)\n", name != nullptr ? name : "(null)",
                  task != nullptr ? task->pid : 0, task != nullptr ? task->task_address : 0);
    em_dump_write("address: %08x, trap_no: %08x, error_code: %08x\n", task != nullptr ? task->address : 0,
                  task != nullptr ? task->trap_no : 0, task != nullptr ? task->error_code : 0);
}

static const char* const em_fault_names[32] = {
    "vector exception", "alignment exception", "terminal exception", "alignment exception",
    "external abort on linefetch", "section translation fault", "external abort on linefetch",
    "page translation fault", "external abort on non-linefetch", "section domain fault",
    "external abort on non-linefetch", "page domain fault", "external abort on translation",
    "section permission fault", "external abort on translation", "page permission fault", "unknown 16",
    "unknown 17", "unknown 18", "unknown 19", "lock abort", "unknown 21", "imprecise external abort",
    "unknown 23", "dcache parity error", "unknown 25", "unknown 26", "unknown 27", "unknown 28", "unknown 29",
    "unknown 30", "unknown 31",
};

void em_show_syndrome(int argc, char** argv) {
    (void)argc;
    (void)argv;
    const struct klib_fault_task* task = klib_fault_current();
    u32 trap = task != nullptr ? task->trap_no : 0;
    u32 code = task != nullptr ? task->error_code : 0;
    u32 address = task != nullptr ? task->address : 0;
    em_dump_write("\n\n[Exception Syndrome]\n");
    if (trap == 6) {
        em_dump_write("Illeagle Instruction at 0x%08lx\n", (unsigned long)em_regs->ARM_pc);
    } else {
        em_dump_write("%s (0x%03x) at 0x%08lx\n", em_fault_names[((code >> 10) & 1) * 16 + (code & 0xF)], code,
                      (unsigned long)address);
    }
}

void em_dump_exception(int argc, char** argv) {
    em_dump_write("%s", em_rule);
    em_dump_regs(argc, argv);
    em_dump_stack(argc, argv);
    em_dump_callstack(argc, argv);
    em_dump_modules(argc, argv);
    em_dump_system_maps(argc, argv);
    em_dump_current_task(argc, argv);
    em_show_syndrome(argc, argv);
    em_dump_write("%s\n", em_rule);
}

// ---- coprocessor ----------------------------------------------------------------------------------

static const char* em_cache_size(u32 code) {
    static const char* const sizes[] = {"  4", "  8", " 16", " 32", " 64", "128"};
    return code >= 3 && code <= 8 ? sizes[code - 3] : "???";
}

static const char* em_tcm_size(u32 code) {
    static const char* const sizes[] = {"  0", "???", "???", "  4", "  8", " 16", " 32", " 64", "128", "256", "512", "1024"};
    return code <= 11 ? sizes[code] : "???";
}

static const char* em_fault_status(u32 status) {
    switch (status & 0xF) {
    case 1: case 3: return "Alignment";
    case 5: case 7: return "Translation";
    case 8: case 10: return "External abort";
    case 9: case 11: return "Domain";
    case 12: case 14: return "External abort on translation";
    case 13: case 15: return "Permission";
    default: return "???";
    }
}

static const char* em_lock(u32 value, int way) { return (value >> way) & 1 ? "locked" : "opened"; }

void em_dump_regs_detail(int argc, char** argv) {
    em_dump_regs(argc, argv);
    em_dump_write("\n[cp15 register dump]\n\n");
    u32 id = klib_cp15_read(CP15_ID);
    em_dump_write("* ID code: %08x:  tm: %c, spec: %1x, arch: %1x, part: %3x, layout: %1x\n", id, (char)(id >> 24),
                  (id >> 20) & 0xF, (id >> 16) & 0xF, (id >> 4) & 0xFFF, id & 0xF);
    u32 ct = klib_cp15_read(CP15_CACHE_TYPE);
    u32 d = (ct >> 12) & 0xFFF, i = ct & 0xFFF;
    em_dump_write("* Cache Type: %08x:  %s, %s,\n\tDCache: %sKB, %s-way, line: %s word\n\tICache: %sKB, %s-way, line: %s word\n",
                  ct, ((ct >> 25) & 0xF) == 0xE ? "write-back" : "write-???", (ct >> 24) & 1 ? "harvard" : "unified",
                  em_cache_size((d >> 6) & 0xF), (d & 7) == 2 ? "4" : "?", (d & 3) == 2 ? "8" : "?",
                  em_cache_size((i >> 6) & 0xF), (i & 7) == 2 ? "4" : "?", (i & 3) == 2 ? "8" : "?");
    u32 tcm = klib_cp15_read(CP15_TCM_STATUS);
    em_dump_write("* TCM Status: %08x: DTCM %spresent, ITCM %spresent\n", tcm, (tcm >> 16) & 1 ? "" : "not ",
                  tcm & 1 ? "" : "not ");
    u32 c = klib_cp15_read(CP15_CONTROL);
    em_dump_write("* Control: %08x: L4: %s, Cache: %s replace\n\texception vector at %s endian: %s\n"
                  "\tICache %sabled, DCache %sabled, Align %sabled, MMU %sabled\n\tROM protection: %s, system protection: %s\n",
                  c, (c >> 15) & 1 ? "1" : "0", (c >> 14) & 1 ? "round robin" : "random",
                  (c >> 13) & 1 ? "ffff00{00-1c}" : "000000{00-1c}", (c >> 7) & 1 ? "big" : "little",
                  (c >> 12) & 1 ? "en" : "dis", (c >> 2) & 1 ? "en" : "dis", (c >> 1) & 1 ? "en" : "dis",
                  c & 1 ? "en" : "dis", (c >> 9) & 1 ? "1" : "0", (c >> 8) & 1 ? "1" : "0");
    em_dump_write("* Translation Table Base: %08x\n", klib_cp15_read(CP15_TTB));
    em_dump_write("* Domain Access Control: %08x\n", klib_cp15_read(CP15_DAC));
    u32 dfsr = klib_cp15_read(CP15_DFSR);
    em_dump_write("* Fault Status: data: %08x, inst: %08x\n\tat domain: %x, status: %s\n", dfsr,
                  klib_cp15_read(CP15_IFSR), (dfsr >> 4) & 0xF, em_fault_status(dfsr));
    em_dump_write("* Fault Address: %08x\n", klib_cp15_read(CP15_FAR));
    u32 dl = klib_cp15_read(CP15_DCACHE_LOCK), il = klib_cp15_read(CP15_ICACHE_LOCK);
    em_dump_write("* Cache Lockdown: DCache: %08x, ICache: %08x\n\tDCache: way 3: %s, 2: %s, 1: %s, 0: %s\n"
                  "\tICache: way 3: %s, 2: %s, 1: %s, 0: %s\n",
                  dl, il, em_lock(dl, 3), em_lock(dl, 2), em_lock(dl, 1), em_lock(dl, 0), em_lock(il, 3),
                  em_lock(il, 2), em_lock(il, 1), em_lock(il, 0));
    u32 dr = klib_cp15_read(CP15_DTCM_REGION), ir = klib_cp15_read(CP15_ITCM_REGION);
    em_dump_write("* TCM Region: data: %08x, inst: %08x\n\tDTCM: Base addr: %08x, size: %sKB, %sabled\n"
                  "\tITCM: Base addr: %08x, size: %sKB, %sabled\n",
                  dr, ir, dr >> 12, em_tcm_size((dr >> 2) & 0xF), dr & 1 ? "en" : "dis", ir >> 12,
                  em_tcm_size((ir >> 2) & 0xF), ir & 1 ? "en" : "dis");
    u32 tlb = klib_cp15_read(CP15_TLB_LOCK);
    em_dump_write("* TLB Lockdown: %08x: victim: %x, preserve: %s\n", tlb, (tlb >> 26) & 7, tlb & 1 ? "locked" : "opened");
    u32 fcse = klib_cp15_read(CP15_FCSE_PID);
    em_dump_write("* FCSE PID: %08x: pid: %x\n", fcse, fcse >> 25);
    em_dump_write("* Context ID: %08x\n", klib_cp15_read(CP15_CONTEXT_ID));
    em_dump_write("\n");
}

// ---- memory ----------------------------------------------------------------------------------------

static u32 em_hex(const char* text) {
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    return (u32)strtoul(text, nullptr, 16);
}

static char em_printable(u8 c) { return c >= 0x20 && c <= 0x7E ? (char)c : '.'; }

// One unit as hex digits; its bytes, most significant first, to the character column.
static void em_put_unit(u32 value, u32 unit, char* text, int* chars) {
    if (unit == 1) em_dump_write(" %02x", value);
    if (unit == 2) em_dump_write(" %04x", value);
    if (unit == 4) em_dump_write(" %08x", value);
    for (int k = (int)unit - 1; k >= 0; k--) text[(*chars)++] = em_printable((u8)(value >> (8 * k)));
}

// Dumps in units of `unit` bytes; the state moves on only after a complete dump.
static void em_dump_memory(int argc, char** argv, u32 unit) {
    u32 address = em_dump_address;
    u32 size = em_dump_size;
    if (argc > 3) return;
    if (argc >= 2) address = em_hex(argv[1]);
    if (argc == 3) size = em_hex(argv[2]);
    u64 end = (u64)address + size;
    for (u64 line = address; line < end; line += 16) {
        char text[17];
        int chars = 0;
        em_dump_write("%08x :", (u32)line);
        for (u32 at = 0; at < 16; at += unit) {
            u64 a = line + at;
            if (a >= end) {
                em_dump_write("   ");
                text[chars++] = ' ';
                continue;
            }
            u32 value = 0;
            if (klib_probe_read((u32)a, &value, unit) != 0) {
                em_dump_write(" (Bad data address)\n");
                return;
            }
            em_put_unit(value, unit, text, &chars);
        }
        text[chars] = '\0';
        em_dump_write(" : %s\n", text);
    }
    em_dump_address = (u32)end;
    em_dump_size = size;
}

void em_dump_byte(int argc, char** argv) { em_dump_memory(argc, argv, 1); }
void em_dump_word(int argc, char** argv) { em_dump_memory(argc, argv, 2); }
void em_dump_long(int argc, char** argv) { em_dump_memory(argc, argv, 4); }

static void em_write_memory(int argc, char** argv, u32 unit) {
    if (argc != 3) return;
    u32 address = em_hex(argv[1]);
    u32 value = em_hex(argv[2]);
    if (klib_probe_write(address, &value, unit) != 0) {
        em_dump_write(" (Bad data address)\n");
        return;
    }
    u8 bytes[16];
    if (klib_probe_read(address, bytes, sizeof bytes) != 0) return;
    char text[17];
    int chars = 0;
    em_dump_write("%08x: ", address);
    for (u32 at = 0; at < 16; at += unit) {
        u32 v = 0;
        memcpy(&v, bytes + at, unit);
        em_put_unit(v, unit, text, &chars);
    }
    text[chars] = '\0';
    em_dump_write(" : %s\n", text);
}

void em_write_byte(int argc, char** argv) { em_write_memory(argc, argv, 1); }
void em_write_word(int argc, char** argv) { em_write_memory(argc, argv, 2); }
void em_write_long(int argc, char** argv) { em_write_memory(argc, argv, 4); }
