// The exception monitor: entry from the kernel's exception hook, callbacks, the report
// and the "Exception> " console.
#include <cstdarg>
#include <cstdio>

#include "drivers/corehub/em_priv.h"
#include "platform/klib/dma.h"
#include "platform/klib/fs.h"
#include "platform/klib/list.h"
#include "platform/klib/module.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

static int oom_exit = 0;
static int segv_exit = 0;
module_param(oom_exit, int, 0644);
module_param(segv_exit, int, 0644);

struct pt_regs* em_regs;
int not_interrupt = 1;
int em_listing_mode = 2;
struct em_callstack_entry* em_callstack;

// The log file's path; the camera keeps no log file.
static const char em_log_path[] = "";
static struct file* em_log_file;

#define EM_LINE_SIZE 128
#define EM_WORDS 8

struct em_callback {
    struct list_head list;
    em_callback_t callback;
    void* data;
};

static LIST_HEAD(em_usermode_callbacks);
static LIST_HEAD(em_atomic_callbacks);
static struct rw_semaphore em_callback_sem;

// ---- output ---------------------------------------------------------------------------------------

void em_dump_write(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    if (n > (int)sizeof buffer - 1) n = (int)sizeof buffer - 1;
    console_write(buffer, n);
    if (em_log_file != nullptr && em_log_file->f_op->write != nullptr) {
        em_log_file->f_op->write(em_log_file, buffer, (size_t)n, &em_log_file->f_pos);
    }
}

// ---- callbacks -----------------------------------------------------------------------------------

static struct em_callback* em_new_callback(em_callback_t callback, void* data) {
    auto* cb = static_cast<struct em_callback*>(kmalloc(sizeof(struct em_callback), GFP_KERNEL));
    if (cb == nullptr) return nullptr;
    cb->callback = callback;
    cb->data = data;
    return cb;
}

void* em_register_usermode_callback(em_callback_t callback, void* data) {
    struct em_callback* cb = em_new_callback(callback, data);
    if (cb == nullptr) return nullptr;
    down_write(&em_callback_sem);
    list_add(&cb->list, &em_usermode_callbacks);
    up_write(&em_callback_sem);
    return cb;
}

void em_unregister_usermode_callback(void* handle) {
    if (handle == nullptr) return;
    auto* cb = static_cast<struct em_callback*>(handle);
    down_write(&em_callback_sem);
    list_del(&cb->list);
    up_write(&em_callback_sem);
    kfree(cb);
}

void* em_register_atomic_callback(em_callback_t callback, void* data) {
    struct em_callback* cb = em_new_callback(callback, data);
    unsigned long flags;
    if (cb == nullptr) return nullptr;
    local_irq_save(flags);
    list_add(&cb->list, &em_atomic_callbacks);
    local_irq_restore(flags);
    return cb;
}

void em_unregister_atomic_callback(void* handle) {
    unsigned long flags;
    if (handle == nullptr) return;
    auto* cb = static_cast<struct em_callback*>(handle);
    local_irq_save(flags);
    list_del(&cb->list);
    local_irq_restore(flags);
    kfree(cb);
}

// ---- the task -------------------------------------------------------------------------------------

int em_user_view_wanted(void) {
    const struct klib_fault_task* task = klib_fault_current();
    return em_regs != nullptr && !user_mode(em_regs) && task != nullptr && task->has_mm;
}

static const char* em_base_name(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

const char* em_get_execname(void) {
    static char name[256];
    const struct klib_fault_task* task = klib_fault_current();
    if (task == nullptr || !task->has_mm) return nullptr;
    if (task->args == nullptr || task->args_size == 0 || task->args[0] == '\0') {
        for (int i = 0; i < task->map_count; i++) {
            const struct klib_user_mapping* m = &task->maps[i];
            if (m->start == 0x8000 && m->path != nullptr) {
                snprintf(name, sizeof name, "%s", m->path);
                return name;
            }
        }
        return nullptr;
    }
    size_t arg_len = strnlen(task->args, task->args_size);
    snprintf(name, sizeof name, "%.*s", (int)arg_len, task->args);
    // The shell's "_=" names the program by the path it started.
    for (u32 at = 0; task->env != nullptr && at < task->env_size;) {
        const char* s = task->env + at;
        size_t len = strnlen(s, task->env_size - at);
        if (len >= 2 && s[0] == '_' && s[1] == '=') {
            char under[256];
            snprintf(under, sizeof under, "%.*s", (int)(len - 2), s + 2);
            if (strcmp(em_base_name(under), em_base_name(name)) == 0) snprintf(name, sizeof name, "%s", under);
            break;
        }
        at += (u32)len + 1;
    }
    return name;
}

// ---- the log file ---------------------------------------------------------------------------------

static void em_open_log(int flags) {
    if (em_log_path[0] == '\0' || in_interrupt()) return;
    struct file* f = filp_open(em_log_path, flags, 0444);
    if (IS_ERR(f)) return;
    if (f->f_op == nullptr || f->f_op->write == nullptr) {
        filp_close(f, nullptr);
        return;
    }
    em_log_file = f;
}

static void em_close_log(void) {
    if (em_log_file == nullptr) return;
    filp_close(em_log_file, nullptr);
    em_log_file = nullptr;
}

// ---- the console ----------------------------------------------------------------------------------

static void em_user_shell(int argc, char** argv) {
    (void)argc;
    (void)argv;
    em_dump_write("shell is disabled!\n");
    em_dump_write("please set EM_DEBUG to yes during compilation:\n");
    em_dump_write("   eg. EM_DEBUG=y make\n");
}

static void em_help(int argc, char** argv) {
    (void)argc;
    (void)argv;
    em_dump_write("\n[Exception monitor commands]\n");
    em_dump_write(" show                       : show exception message\n");
    em_dump_write(" reg                        : show registers\n");
    em_dump_write(" stack                      : stack dump\n");
    em_dump_write(" call                       : call stack dump\n");
    em_dump_write(" map                        : show memory map\n");
    em_dump_write(" modules                    : show modules\n");
    em_dump_write(" task                       : show current task info\n");
    em_dump_write(" d[b] [<addr>] [<size>]     : dump byte-access\n");
    em_dump_write(" dw [<addr>] [<size>]       : dump word-access\n");
    em_dump_write(" dl [<addr>] [<size>]       : dump long-access\n");
    em_dump_write(" w[b] <addr> <value>        : write byte-access\n");
    em_dump_write(" ww <addr> <value>          : write word-access\n");
    em_dump_write(" wl <addr> <value>          : write long-access\n");
    em_dump_write(" shell                       : enter shell(/bin/sh)\n");
    em_dump_write(" help                       : show this message\n");
    em_dump_write(" exit                       : exit exception monitor\n\n");
}

struct em_command {
    char name[33];
    void (*handler)(int argc, char** argv);
};

static const struct em_command em_commands[] = {
    {"show", em_dump_exception},    {"reg", em_dump_regs},          {"regd", em_dump_regs_detail},
    {"stack", em_dump_stack},       {"call", em_dump_callstack},    {"map", em_dump_system_maps},
    {"modules", em_dump_modules},   {"task", em_dump_current_task}, {"d", em_dump_byte},
    {"db", em_dump_byte},           {"dw", em_dump_word},           {"dl", em_dump_long},
    {"w", em_write_byte},           {"wb", em_write_byte},          {"ww", em_write_word},
    {"wl", em_write_long},          {"shell", em_user_shell},       {"help", em_help},
};

static void em_console(void) {
    char line[EM_LINE_SIZE];
    char* argv[EM_WORDS];

    for (;;) {
        em_dump_write("Exception> ");
        // At most 127 characters and the terminator.
        int n = console_read(line, EM_LINE_SIZE);
        if (n < 0) break;  // the console has gone
        line[EM_LINE_SIZE - 1] = '\0';
        if (strcmp(line, "exit") == 0) {
            em_dump_write("\nGood Bye.\n");
            break;
        }
        if (line[0] == '\0') continue;
        int argc = 0;
        argv[argc++] = line;
        for (char* p = line; *p != '\0'; p++) {
            if (*p != ' ') continue;
            *p = '\0';
            // Words past the eighth are dropped.
            if (argc < EM_WORDS && p[1] != '\0' && p[1] != ' ') argv[argc++] = p + 1;
        }
        const struct em_command* found = nullptr;
        for (const struct em_command& c : em_commands) {
            if (strncmp(argv[0], c.name, EM_LINE_SIZE) == 0) {
                found = &c;
                break;
            }
        }
        if (found != nullptr) {
            found->handler(argc, argv);
        } else {
            em_dump_write("%s: Command not found.\n", argv[0]);
        }
    }
}

// ---- entry ----------------------------------------------------------------------------------------

void em_exception_monitor(int mode, struct pt_regs* regs) {
    unsigned long flags;
    const struct klib_fault_task* task = klib_fault_current();

    local_irq_save(flags);
    if (exception_check == nullptr) {  // the monitor is running already
        local_irq_restore(flags);
        return;
    }
    exception_check = nullptr;
    local_irq_restore(flags);
    // Every address the monitor reads goes through the guarded probes, whatever the
    // thread's address limit, so the limit is not switched here.

    not_interrupt = irqs_disabled() ? 0 : 1;
    em_listing_mode = mode >= 1 && mode <= 3 ? mode : 3;
    int from_user = user_mode(regs);
    int oom_victim = task != nullptr && task->oom_victim;

    if (task != nullptr && task->has_mm && !task->dumpable) {
        em_dump_write("exception monitor: log not dumpable, return.\n");
        goto out;
    }

    em_dump_write("calling callbacks\n");
    if (from_user) {
        struct em_callback* cb;
        down_read(&em_callback_sem);
        list_for_each_entry(cb, &em_usermode_callbacks, list) cb->callback(regs, cb->data);
        up_read(&em_callback_sem);
    }
    {
        struct em_callback* cb;
        local_irq_save(flags);
        list_for_each_entry(cb, &em_atomic_callbacks, list) cb->callback(regs, cb->data);
        local_irq_restore(flags);
    }

    if (oom_exit != 0 && oom_victim) {
        em_dump_write("OMM Killer disabled -  Quit!\n");
        goto out;
    }

    em_regs = regs;
    em_callstack = em_get_callstack();

    if (not_interrupt) em_open_log(O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW);
    em_dump_exception(0, nullptr);
    em_close_log();

    em_dump_write("\n\nEntering exception monitor.\n");
    em_dump_write("Type `help' to show commands.\n");
    em_dump_write("Type `exit' to exit.\n\n");

    if (segv_exit != 0 && from_user && !oom_victim) {
        em_dump_write("SEGV disabled -  Quit!\n");
    } else {
        em_console();
    }

out:
    local_irq_save(flags);
    exception_check = em_exception_monitor;
    local_irq_restore(flags);
}

int init_module_exception(void) {
    unsigned long flags;
    init_rwsem(&em_callback_sem);
    em_dump_reset();
    not_interrupt = 1;
    em_listing_mode = 2;
    local_irq_save(flags);
    exception_check = em_exception_monitor;
    local_irq_restore(flags);
    return 0;
}

void cleanup_module_exception(void) {
    unsigned long flags;
    local_irq_save(flags);
    if (exception_check == em_exception_monitor) exception_check = nullptr;
    local_irq_restore(flags);
}
