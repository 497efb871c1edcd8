// The exception monitor's call stack: frame-pointer walks over the exception's and the
// task's user-mode registers, named from the symbol tables of the process's executable
// and shared libraries: their symbol tables read whole at the load up to a bound, a larger
// one an entry at a time from the ELF file (through a block of the file kept with each
// object).
#include <cstdio>
#include <unistd.h>

#include "drivers/corehub/em_priv.h"
#include "platform/bytes/byte_order.h"
#include "platform/klib/fs.h"
#include "platform/klib/slab.h"

static struct em_callstack_entry callstack[EM_CALLSTACK_SIZE];
static struct em_object em_objects[EM_OBJECTS];
static int em_object_count;

// A stored pc is the storing instruction's address plus 8 on this core.
static const u32 em_store_pc_offset = 8;

static const char em_unknown[] = "## Unknown";

// ---- ELF files ------------------------------------------------------------------------------------

#define EM_ELF_HEADER 52
#define EM_SECTION_HEADER 40
#define EM_SYMBOL 16

static int em_file_read(struct file* f, u64 offset, void* to, size_t n) {
    if (offset > 0x7FFFFFFFu) return -EINVAL;
    if (f->f_op->llseek(f, (loff_t)offset, SEEK_SET) != (loff_t)offset) return -EIO;
    ssize_t got = f->f_op->read(f, static_cast<char*>(to), n, &f->f_pos);
    return got == (ssize_t)n ? 0 : -EIO;
}

// Bytes of a file block kept for an object's entry reads.
#define EM_WINDOW 4096
// Bytes of a symbol table read whole at an object's load (16,384 entries).
#define EM_TABLE_KEPT (256u << 10)

// Bytes at `offset` of the object's file, through its block: a read outside the block
// reads the block that holds it (at most EM_WINDOW bytes, fewer at the file's end).
static int em_object_read(struct em_object* o, u64 offset, void* to, size_t n) {
    if (o->window == nullptr || n > EM_WINDOW) return em_file_read(o->file, offset, to, n);
    if (offset > 0x7FFFFFFFu) return -EINVAL;
    if (offset < o->window_start || offset + n > (u64)o->window_start + o->window_len) {
        u64 start = offset & ~(u64)(EM_WINDOW - 1);
        if (offset + n > start + EM_WINDOW) start = offset;
        o->window_len = 0;
        if (o->file->f_op->llseek(o->file, (loff_t)start, SEEK_SET) != (loff_t)start) return -EIO;
        ssize_t got = o->file->f_op->read(o->file, reinterpret_cast<char*>(o->window), EM_WINDOW, &o->file->f_pos);
        if (got < 0) return -EIO;
        o->window_start = (u32)start;
        o->window_len = (u32)got;
        if (offset + n > start + (u64)got) return -EIO;  // past the file's end
    }
    memcpy(to, o->window + (offset - o->window_start), n);
    return 0;
}


static int em_read_section(struct file* f, u32 shoff, u32 index, struct em_elf_section* s) {
    u8 raw[EM_SECTION_HEADER];
    if (em_file_read(f, (u64)shoff + (u64)index * EM_SECTION_HEADER, raw, sizeof raw) != 0) return -EIO;
    s->sh_name = ByteOrder_ReadLE32(raw);
    s->sh_type = ByteOrder_ReadLE32(raw + 4);
    s->sh_flags = ByteOrder_ReadLE32(raw + 8);
    s->sh_addr = ByteOrder_ReadLE32(raw + 12);
    s->sh_offset = ByteOrder_ReadLE32(raw + 16);
    s->sh_size = ByteOrder_ReadLE32(raw + 20);
    s->sh_link = ByteOrder_ReadLE32(raw + 24);
    s->sh_info = ByteOrder_ReadLE32(raw + 28);
    s->sh_addralign = ByteOrder_ReadLE32(raw + 32);
    s->sh_entsize = ByteOrder_ReadLE32(raw + 36);
    return 0;
}

// A symbol table's entries in memory, or null (none, too large, no memory, a failed read).
static u8* em_read_table(struct file* f, const struct em_elf_section* table) {
    if (table->sh_size == 0 || table->sh_size > EM_TABLE_KEPT) return nullptr;
    u8* entries = static_cast<u8*>(kmalloc(table->sh_size, GFP_ATOMIC));
    if (entries != nullptr && em_file_read(f, table->sh_offset, entries, table->sh_size) != 0) {
        kfree(entries);
        entries = nullptr;
    }
    return entries;
}

// Opens the object's file and copies its symbol sections' headers; 0, or the object takes
// no part in lookups.
static int em_load_object(struct em_object* o) {
    u8 h[EM_ELF_HEADER];
    struct em_elf_section names;
    char* table = nullptr;
    int rc = -ENOEXEC;

    struct file* f = filp_open(o->path, O_RDONLY, 0);
    if (IS_ERR(f)) goto fail;
    o->file = f;
    if (f->f_op == nullptr || f->f_op->read == nullptr || f->f_op->llseek == nullptr) goto fail;
    if (em_file_read(f, 0, h, sizeof h) != 0) goto fail;
    if (h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F' || h[4] != 1 || ByteOrder_ReadLE16(h + 18) != 40) goto fail;
    {
        u32 entry = ByteOrder_ReadLE32(h + 24);
        u32 flags = ByteOrder_ReadLE32(h + 36);
        u32 shoff = ByteOrder_ReadLE32(h + 32);
        u16 shentsize = ByteOrder_ReadLE16(h + 46);
        u16 shnum = ByteOrder_ReadLE16(h + 48);
        u16 shstrndx = ByteOrder_ReadLE16(h + 50);
        if ((entry & 3) != 0 && (entry & 1) == 0) goto fail;  // Thumb entries are odd
        if (flags & 0x08) goto fail;                          // 26-bit APCS
        if (shentsize != EM_SECTION_HEADER || shstrndx >= shnum) goto fail;
        if (em_read_section(f, shoff, shstrndx, &names) != 0 || names.sh_size == 0 || names.sh_size > 0x100000) goto fail;
        table = static_cast<char*>(kmalloc(names.sh_size + 1, GFP_ATOMIC));
        if (table == nullptr) goto fail;
        if (em_file_read(f, names.sh_offset, table, names.sh_size) != 0) goto fail;
        table[names.sh_size] = '\0';
        for (u32 i = 0; i < shnum; i++) {
            struct em_elf_section s;
            if (em_read_section(f, shoff, i, &s) != 0) goto fail;
            if (s.sh_name >= names.sh_size) continue;
            const char* name = table + s.sh_name;
            if (strcmp(name, ".dynsym") == 0) o->dynsym = s;
            if (strcmp(name, ".dynstr") == 0) o->dynstr = s;
            if (strcmp(name, ".symtab") == 0) o->symtab = s;
            if (strcmp(name, ".strtab") == 0) o->strtab = s;
        }
        o->stripped = !(o->symtab.sh_size != 0 && o->strtab.sh_size != 0);
        o->window = static_cast<u8*>(kmalloc(EM_WINDOW, GFP_ATOMIC));  // none: entry by entry
        o->symtab_entries = em_read_table(f, &o->symtab);
        o->dynsym_entries = em_read_table(f, &o->dynsym);
        o->window_len = 0;
        rc = 0;
    }
fail:
    kfree(table);
    if (rc != 0) {
        em_dump_write("\n\tWARNING: file not found: %s\n", o->path);
        if (o->file != nullptr && !IS_ERR(o->file)) filp_close(o->file, nullptr);
        o->file = nullptr;
    }
    return rc;
}

struct em_symbol {
    u32 name, value, size;
    u8 info;
};

// A table's entries as read at the load, or null.
static const u8* em_kept_entries(const struct em_object* o, const struct em_elf_section* table) {
    return table == &o->symtab ? o->symtab_entries : table == &o->dynsym ? o->dynsym_entries : nullptr;
}

static int em_read_symbol(struct em_object* o, const struct em_elf_section* table, u32 index, struct em_symbol* s,
                          const u8* kept) {
    u8 copy[EM_SYMBOL];
    const u8* raw = copy;
    if ((u64)index * EM_SYMBOL + EM_SYMBOL > table->sh_size) return -EINVAL;
    if (kept != nullptr) raw = kept + (size_t)index * EM_SYMBOL;
    else if (em_object_read(o, (u64)table->sh_offset + (u64)index * EM_SYMBOL, copy, sizeof copy) != 0) return -EIO;
    s->name = ByteOrder_ReadLE32(raw);
    s->value = ByteOrder_ReadLE32(raw + 4);
    s->size = ByteOrder_ReadLE32(raw + 8);
    s->info = raw[12];
    return 0;
}

static void em_read_name(struct em_object* o, const struct em_elf_section* strings, u32 offset, char* name) {
    name[0] = '\0';
    if (offset >= strings->sh_size) return;
    u32 n = strings->sh_size - offset;
    if (n > EM_NAME_SIZE - 1) n = EM_NAME_SIZE - 1;
    if (em_object_read(o, (u64)strings->sh_offset + offset, name, n) != 0) {
        // A string near the table's end: byte by byte up to the end.
        u32 i = 0;
        for (; i < n; i++) {
            if (em_object_read(o, (u64)strings->sh_offset + offset + i, name + i, 1) != 0) break;
            if (name[i] == '\0') break;
        }
        name[i] = '\0';
        return;
    }
    name[n] = '\0';
}

static u32 em_symbol_address(const struct em_object* o, const struct em_symbol* s) {
    return s->value + (o->is_library ? o->start : 0);
}

// The highest function symbol at or below `caller` in one table pair: 1 when found.
static int em_nearest_in(struct em_object* o, const struct em_elf_section* syms, const struct em_elf_section* strs,
                         u32 caller, struct em_callstack_entry* e) {
    struct em_symbol s, best;
    int found = 0;
    if (syms->sh_size == 0 || strs->sh_size == 0) return 0;
    const u8* kept = em_kept_entries(o, syms);
    for (u32 i = 0; em_read_symbol(o, syms, i, &s, kept) == 0; i++) {
        if ((s.info & 0xF) != 2) continue;
        u32 a = em_symbol_address(o, &s);
        if (a > caller) continue;
        if (!found || a >= em_symbol_address(o, &best)) {
            best = s;
            found = 1;
        }
    }
    if (!found) return 0;
    e->entry = em_symbol_address(o, &best);
    e->size = best.size;
    e->object = o;
    em_read_name(o, strs, best.name, e->name);
    return 1;
}

static int em_exact_in(struct em_object* o, const struct em_elf_section* syms, const struct em_elf_section* strs,
                       struct em_callstack_entry* e) {
    struct em_symbol s;
    char name[EM_NAME_SIZE];
    if (syms->sh_size == 0 || strs->sh_size == 0) return 0;
    const u8* kept = em_kept_entries(o, syms);
    for (u32 i = 0; em_read_symbol(o, syms, i, &s, kept) == 0; i++) {
        if ((s.info & 0xF) != 2 || em_symbol_address(o, &s) != e->entry) continue;
        em_read_name(o, strs, s.name, name);
        if (name[0] == '$') continue;
        memcpy(e->name, name, sizeof name);
        e->size = s.size;
        e->object = o;
        return 1;
    }
    return 0;
}

static bool em_holds(const struct em_object* o, u32 address) {
    return o->file != nullptr && address >= o->start && address < o->end;
}

static void em_nearest_symbol(struct em_callstack_entry* e) {
    for (int i = 0; i < em_object_count; i++) {
        struct em_object* o = &em_objects[i];
        if (!em_holds(o, e->caller)) continue;
        if (em_nearest_in(o, &o->symtab, &o->strtab, e->caller, e) ||
            em_nearest_in(o, &o->dynsym, &o->dynstr, e->caller, e)) {
            return;
        }
    }
    snprintf(e->name, sizeof e->name, "%s", em_unknown);
}

static void em_name_entry(struct em_callstack_entry* e) {
    if (e->entry != 0) {
        for (int i = 0; i < em_object_count; i++) {
            struct em_object* o = &em_objects[i];
            if (!em_holds(o, e->caller) || !em_holds(o, e->entry)) continue;
            if (em_exact_in(o, &o->symtab, &o->strtab, e) || em_exact_in(o, &o->dynsym, &o->dynstr, e)) return;
        }
    }
    em_nearest_symbol(e);
}

// ---- objects --------------------------------------------------------------------------------------

static const char* em_file_base(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

static void em_collect_objects(const struct klib_fault_task* task) {
    const char* exe = em_get_execname();
    int text = -1;
    if (exe == nullptr) return;
    struct em_object* o = &em_objects[em_object_count++];
    snprintf(o->path, sizeof o->path, "%s", exe);
    for (int i = 0; i < task->map_count; i++) {
        const struct klib_user_mapping* m = &task->maps[i];
        if (m->path == nullptr || (m->flags & VM_WRITE)) continue;
        if (strcmp(em_file_base(m->path), em_file_base(exe)) == 0) text = i;
    }
    if (text >= 0) {
        o->start = task->maps[text].start;
        o->end = task->maps[text].end;
    }
    for (int i = 0; i < task->map_count && em_object_count < 1 + EM_LIBRARIES; i++) {
        const struct klib_user_mapping* m = &task->maps[i];
        if (i == text || m->path == nullptr) continue;
        if ((m->flags & (VM_READ | VM_EXEC | VM_WRITE)) != (VM_READ | VM_EXEC)) continue;
        char path[64];
        snprintf(path, sizeof path, "%s", m->path);
        if (strcmp(path, "/lib/ld-linux.so.2") == 0 || strcmp(path, "/devel/lib/ld-linux.so.2") == 0 ||
            strcmp(path, "/lib/qiruld.so") == 0) {
            continue;
        }
        o = &em_objects[em_object_count++];
        snprintf(o->path, 64, "%s", path);
        o->start = m->start;
        o->end = m->end;
        o->is_library = 1;
    }
    for (int i = 0; i < em_object_count; i++) em_load_object(&em_objects[i]);
}

// ---- walks ----------------------------------------------------------------------------------------

// APCS frames: [fp] the stored pc of the entry sequence, [fp - 4] the saved lr, [fp - 12]
// the caller's fp. Fills from index i up to index 99; returns the index after the last.
static int em_fp_walk(int i, const struct pt_regs* regs) {
    u32 fp = regs->ARM_fp;
    for (bool first = true; i < EM_CALLSTACK_WALK_LIMIT; first = false) {
        struct em_callstack_entry* e = &callstack[i];
        u32 word = 0;
        if (first) {
            e->caller = regs->ARM_pc != 0 ? regs->ARM_pc : regs->ARM_lr;
            if (e->caller == 0 && (fp == 0 || em_read_word(fp - 4, &e->caller) != 0)) e->caller = 0;
        } else if (em_read_word(fp - 4, &e->caller) != 0) {
            break;
        }
        if (first && fp == 0) {
            e->entry = regs->ARM_pc;
        } else if (em_read_word(fp, &word) != 0) {
            break;
        } else {
            e->entry = word != 0 ? word - em_store_pc_offset - 4 : 0;
        }
        if (not_interrupt) em_name_entry(e);
        i++;
        if (fp == 0 || em_read_word(fp - 12, &fp) != 0 || fp == 0) break;
    }
    return i;
}


// ---- instruction evaluation -----------------------------------------------------------------------

// 1: forward (towards the return), 0: reverse (undoing a prologue).
static int em_direction = 1;

#define EM_FWD (em_direction != 0)

static u32 op_math_and(u32 rn, u32 op2, u32 rd) { return EM_FWD ? rn & op2 : rd; }
static u32 op_math_eor(u32 rn, u32 op2, u32 rd) { return EM_FWD ? rn ^ op2 : rd; }
static u32 op_math_sub(u32 rn, u32 op2, u32 rd) { (void)rd; return EM_FWD ? rn - op2 : rn + op2; }
static u32 op_math_rsb(u32 rn, u32 op2, u32 rd) { return EM_FWD ? op2 - rn : rd; }
static u32 op_math_add(u32 rn, u32 op2, u32 rd) { (void)rd; return EM_FWD ? rn + op2 : rn - op2; }
static u32 op_math_adc(u32 rn, u32 op2, u32 rd) { return op_math_add(rn, op2, rd); }
static u32 op_math_sbc(u32 rn, u32 op2, u32 rd) { return op_math_sub(rn, op2, rd); }
static u32 op_math_rsc(u32 rn, u32 op2, u32 rd) { return EM_FWD ? op2 - rn : op2 - rd; }
static u32 op_math_tst(u32 rn, u32 op2, u32 rd) { (void)rn; (void)op2; return rd; }
static u32 op_math_teq(u32 rn, u32 op2, u32 rd) { (void)rn; (void)op2; return rd; }
static u32 op_math_cmp(u32 rn, u32 op2, u32 rd) { (void)rn; (void)op2; return rd; }
static u32 op_math_cmn(u32 rn, u32 op2, u32 rd) { (void)rn; (void)op2; return rd; }
static u32 op_math_orr(u32 rn, u32 op2, u32 rd) { return EM_FWD ? rn | op2 : rd; }
static u32 op_math_mov(u32 rn, u32 op2, u32 rd) { (void)rn; return EM_FWD ? op2 : rd; }
static u32 op_math_bic(u32 rn, u32 op2, u32 rd) { return EM_FWD ? rn & ~op2 : rd; }
static u32 op_math_mvn(u32 rn, u32 op2, u32 rd) { (void)rn; return EM_FWD ? ~op2 : rd; }

static u32 (*const op_math[16])(u32, u32, u32) = {
    op_math_and, op_math_eor, op_math_sub, op_math_rsb, op_math_add, op_math_adc, op_math_sbc, op_math_rsc,
    op_math_tst, op_math_teq, op_math_cmp, op_math_cmn, op_math_orr, op_math_mov, op_math_bic, op_math_mvn,
};

static u32 em_ror(u32 v, u32 n) { n &= 31; return n == 0 ? v : (v >> n) | (v << (32 - n)); }

static u32 em_shift(u32 v, u32 type, u32 amount) {
    if (amount == 0) return v;
    switch (type) {
    case 0: return amount >= 32 ? 0 : v << amount;
    case 1: return amount >= 32 ? 0 : v >> amount;
    case 2: return amount >= 32 ? (u32)((s32)v >> 31) : (u32)((s32)v >> amount);
    default: return em_ror(v, amount);
    }
}

#define EM_COND(insn) ((insn) >> 28)
#define EM_RD(insn) (((insn) >> 12) & 0xF)
#define EM_RN(insn) (((insn) >> 16) & 0xF)

static int l1_op_000(u32 insn, struct pt_regs* r) {
    if ((insn & 0x0F900000u) == 0x01000000u) {  // the miscellaneous space: only BX
        if (((insn >> 21) & 3) == 1 && ((insn >> 4) & 0xF) == 1) {
            r->ARM_pc = r->uregs[insn & 0xF];
            return 1;
        }
        return 0;
    }
    if (EM_COND(insn) != 0xE || (insn & 0x90u) == 0x90u) return 0;  // multiplies and halfword transfers
    u32 rd = EM_RD(insn);
    if (!EM_FWD && rd == 14) return 0;
    u32 amount = (insn & 0x10u) ? (r->uregs[(insn >> 8) & 0xF] & 0xFF) : ((insn >> 7) & 0x1F);
    u32 operand = em_shift(r->uregs[insn & 0xF], (insn >> 5) & 3, amount);
    r->uregs[rd] = op_math[(insn >> 21) & 0xF](r->uregs[EM_RN(insn)], operand, r->uregs[rd]);
    return 0;
}

static int l1_op_001(u32 insn, struct pt_regs* r) {
    if ((insn & 0x0F900000u) == 0x03000000u || EM_COND(insn) != 0xE) return 0;
    u32 rd = EM_RD(insn);
    u32 rn = EM_RN(insn);
    if (!EM_FWD && (rd != rn || rd == 14)) return 0;
    u32 operand = em_ror(insn & 0xFF, 2 * ((insn >> 8) & 0xF));
    r->uregs[rd] = op_math[(insn >> 21) & 0xF](r->uregs[rn], operand, r->uregs[rd]);
    return 0;
}

static void em_load_reg(struct pt_regs* r, u32 reg, u32 address) {
    u32 value;
    if (em_read_word(address, &value) == 0) r->uregs[reg] = value;
}

static int l1_op_010(u32 insn, struct pt_regs* r) {
    bool pre = (insn >> 24) & 1, up = (insn >> 23) & 1, wb = (insn >> 21) & 1, load = (insn >> 20) & 1;
    u32 rd = EM_RD(insn), rn = EM_RN(insn), offset = insn & 0xFFF;
    if (pre != wb) return 0;  // user-mode post-indexed forms, pre-indexed without writeback
    u32 step = up ? offset : 0u - offset;
    if (!pre) {
        if (EM_FWD) {
            if (load) em_load_reg(r, rd, r->uregs[rn]);
            r->uregs[rn] += step;
        } else {
            r->uregs[rn] -= step;
            if (!load) em_load_reg(r, rd, r->uregs[rn]);
        }
    } else if (EM_FWD) {
        r->uregs[rn] += step;
        if (load) em_load_reg(r, rd, r->uregs[rn]);
    } else {
        if (!load) em_load_reg(r, rd, r->uregs[rn]);
        r->uregs[rn] -= step;
    }
    return 0;
}

static int l1_op_none(u32 insn, struct pt_regs* r) {
    (void)insn;
    (void)r;
    return 0;
}

static int l1_op_100(u32 insn, struct pt_regs* r) {
    if (EM_COND(insn) == 0xF) return 0;
    u32 p = (insn >> 24) & 1, up = (insn >> 23) & 1, wb = (insn >> 21) & 1, load = (insn >> 20) & 1;
    u32 list = insn & 0xFFFF;
    u32 n = (u32)__builtin_popcount(list);
    u32 sp = r->ARM_sp;  // the base is taken as sp, whatever Rn says
    u32 start;
    bool transfer;
    if (EM_FWD) {
        if (!up) {
            start = sp + ((1 - p) - n) * 4;
            if (wb) r->ARM_sp = start;
        } else {
            start = sp + p * 4;
            if (wb) r->ARM_sp = start + 4 * n;
        }
        transfer = load;
    } else {
        if (!up) {
            start = sp + (1 - p) * 4;
            if (wb) r->ARM_sp = start + 4 * n;
        } else {
            start = sp + (p - n) * 4;
            if (wb) r->ARM_sp = start;
        }
        transfer = !load;
    }
    if (!transfer) return 0;
    for (u32 reg = 0, at = start; reg < 16; reg++) {
        if ((list >> reg) & 1) {
            em_load_reg(r, reg, at);
            at += 4;
        }
    }
    return 0;
}

static int l1_op_101(u32 insn, struct pt_regs* r) {
    if (!EM_FWD || ((insn >> 24) & 1) || EM_COND(insn) != 0xE) return 0;
    u32 offset = insn & 0xFFFFFF;
    if (offset & 0x800000) offset |= 0xFF000000u;
    r->ARM_pc = r->ARM_pc + 8 + 4 * offset;
    return 1;
}

static int (*const ops_l1[8])(u32, struct pt_regs*) = {
    l1_op_000, l1_op_001, l1_op_010, l1_op_none, l1_op_100, l1_op_101, l1_op_none, l1_op_none,
};

int em_eval(u32 insn, struct pt_regs* regs) { return ops_l1[(insn >> 25) & 7](insn, regs); }

void em_set_direction(int forward) { em_direction = forward ? 1 : 0; }

// Recovers frames without frame pointers from index k: each function's prologue undone
// backwards from its caller, or its code run forwards to its return.
static int em_sp_walk(int k) {
    struct pt_regs regs = *em_regs;
    int first = k;
    for (; k < EM_CALLSTACK_WALK_LIMIT; k++) {
        struct em_callstack_entry* e = &callstack[k];
        struct pt_regs kept = regs;
        e->caller = regs.ARM_pc != 0 ? regs.ARM_pc : regs.ARM_lr;
        if (k > first && (e->caller == callstack[k - 1].caller || regs.ARM_pc == 0)) break;
        if (regs.ARM_sp == 0) break;
        em_nearest_symbol(e);
        u32 remembered = k == first ? 0 : regs.ARM_lr;
        u32 insn;
        // Backwards to the function's entry; without a symbol at most 4 KiB.
        u32 low = e->entry != 0 && e->entry <= e->caller ? e->entry : (e->caller > 4096 ? e->caller - 4096 : 0);
        em_direction = 0;
        for (u32 a = e->caller - 4; a >= low && a < e->caller; a -= 4) {
            if (em_read_word(a, &insn) != 0 || insn == 0xFFFFFFFFu) break;
            em_eval(insn, &regs);
            if (a < 4) break;
        }
        em_direction = 1;
        if (regs.ARM_lr != remembered) {
            regs.ARM_pc = regs.ARM_lr - 4;
            continue;
        }
        regs = kept;
        u64 limit = (u64)e->caller + (e->size != 0 ? e->size : 4096);
        bool moved = false;
        for (u64 a = e->caller; a < limit; a += 4) {
            if (em_read_word((u32)a, &insn) != 0 || insn == 0xFFFFFFFFu) break;
            regs.ARM_pc = (u32)a;
            em_eval(insn, &regs);
            if (regs.ARM_pc != (u32)a) {
                moved = true;
                break;
            }
        }
        if (!moved) regs.ARM_pc = regs.ARM_lr;
    }
    return k;
}

struct em_callstack_entry* em_get_callstack(void) {
    const struct klib_fault_task* task = klib_fault_current();
    bool user_space = task != nullptr && task->has_mm;

    memset(callstack, 0, sizeof callstack);
    memset(em_objects, 0, sizeof em_objects);
    for (struct em_object& o : em_objects) o.stripped = 1;
    em_object_count = 0;
    if (not_interrupt && user_space) em_collect_objects(task);

    int n = em_fp_walk(0, em_regs);
    if (!user_mode(em_regs) && user_space) {
        callstack[n].caller = EM_USER_FP_MARKER;
        struct pt_regs* saved = em_regs;
        struct pt_regs user = task->user_regs;
        em_regs = &user;
        n = em_fp_walk(n + 1, em_regs);
        em_regs = saved;
    }
    if (n > EM_CALLSTACK_SIZE - 2) n = EM_CALLSTACK_SIZE - 2;
    callstack[n].caller = EM_SP_MARKER;
    snprintf(callstack[n].name, sizeof callstack[n].name, "##################");
    em_dump_write("%s: %d\n", "em_get_callstack", n + 1);
    int end = not_interrupt ? em_sp_walk(n + 1) : n + 1;
    for (int i = 0; i < em_object_count; i++) {
        if (em_objects[i].file != nullptr) filp_close(em_objects[i].file, nullptr);
        em_objects[i].file = nullptr;
        kfree(em_objects[i].window);
        em_objects[i].window = nullptr;
        kfree(em_objects[i].symtab_entries);
        kfree(em_objects[i].dynsym_entries);
        em_objects[i].symtab_entries = em_objects[i].dynsym_entries = nullptr;
    }
    em_dump_write("%s: %d\n", "em_get_callstack", end);
    memset(&callstack[end], 0, sizeof callstack[end]);
    callstack[end].caller = EM_END_MARKER;
    return callstack;
}
