// The exception monitor's call stack: frame-pointer walks over the exception's and the
// task's user-mode registers, named from the symbol tables of the process's executable
// and shared libraries, read one entry at a time from their ELF files.
#include <cstdio>
#include <unistd.h>

#include "drivers/corehub/em_priv.h"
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

static u32 em_le32(const u8* p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }
static u16 em_le16(const u8* p) { return (u16)(p[0] | p[1] << 8); }

static int em_read_section(struct file* f, u32 shoff, u32 index, struct em_elf_section* s) {
    u8 raw[EM_SECTION_HEADER];
    if (em_file_read(f, (u64)shoff + (u64)index * EM_SECTION_HEADER, raw, sizeof raw) != 0) return -EIO;
    u32* fields = &s->sh_name;
    for (int i = 0; i < 10; i++) fields[i] = em_le32(raw + 4 * i);
    return 0;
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
    if (h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F' || h[4] != 1 || em_le16(h + 18) != 40) goto fail;
    {
        u32 entry = em_le32(h + 24);
        u32 flags = em_le32(h + 36);
        u32 shoff = em_le32(h + 32);
        u16 shentsize = em_le16(h + 46);
        u16 shnum = em_le16(h + 48);
        u16 shstrndx = em_le16(h + 50);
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

static int em_read_symbol(struct em_object* o, const struct em_elf_section* table, u32 index, struct em_symbol* s) {
    u8 raw[EM_SYMBOL];
    if ((u64)index * EM_SYMBOL + EM_SYMBOL > table->sh_size) return -EINVAL;
    if (em_file_read(o->file, (u64)table->sh_offset + (u64)index * EM_SYMBOL, raw, sizeof raw) != 0) return -EIO;
    s->name = em_le32(raw);
    s->value = em_le32(raw + 4);
    s->size = em_le32(raw + 8);
    s->info = raw[12];
    return 0;
}

static void em_read_name(struct em_object* o, const struct em_elf_section* strings, u32 offset, char* name) {
    name[0] = '\0';
    if (offset >= strings->sh_size) return;
    u32 n = strings->sh_size - offset;
    if (n > EM_NAME_SIZE - 1) n = EM_NAME_SIZE - 1;
    if (em_file_read(o->file, (u64)strings->sh_offset + offset, name, n) != 0) {
        // A string near the table's end: byte by byte up to the end.
        u32 i = 0;
        for (; i < n; i++) {
            if (em_file_read(o->file, (u64)strings->sh_offset + offset + i, name + i, 1) != 0) break;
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
    for (u32 i = 0; em_read_symbol(o, syms, i, &s) == 0; i++) {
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
    for (u32 i = 0; em_read_symbol(o, syms, i, &s) == 0; i++) {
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
    // The stack-scan part is left empty: the end marker follows its marker.
    int end = n + 1;
    for (int i = 0; i < em_object_count; i++) {
        if (em_objects[i].file != nullptr) filp_close(em_objects[i].file, nullptr);
        em_objects[i].file = nullptr;
    }
    em_dump_write("%s: %d\n", "em_get_callstack", end);
    callstack[end].caller = EM_END_MARKER;
    return callstack;
}
