// The CEC frame history (the last 16 frames sent or received) and /proc/driver/cec: the
// chart, the queues, the status block, the history and the controller's registers.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "drivers/avlink/cec_internal.h"
#include "platform/klib/fs.h"
#include "platform/klib/proc_fs.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

#define CEC_LOG_RECORDS 16
#define CEC_LOG_RECEIVED 4
#define CEC_PROC_BUFFER 10240

struct cec_log_record {
    struct list_head link;
    u8 kind;  // 4 received, else the send result
    u8 length;
    u8 bytes[16];
};

static struct cec_log_record cec_log_pool[CEC_LOG_RECORDS];
static struct list_head cec_log_free, cec_log_list;
static struct cec_log_record* cec_log_staged;

void cec_core_proc_log_init(void) {
    INIT_LIST_HEAD(&cec_log_free);
    INIT_LIST_HEAD(&cec_log_list);
    cec_log_staged = NULL;
    for (auto& r : cec_log_pool) list_add_tail(&r.link, &cec_log_free);
}

// Interrupts off.
static struct cec_log_record* cec_log_take(void) {
    struct list_head* from = !list_empty(&cec_log_free) ? &cec_log_free : &cec_log_list;
    if (list_empty(from)) return NULL;
    struct cec_log_record* r = list_first_entry(from, struct cec_log_record, link);
    list_del_init(&r->link);
    return r;
}

static void cec_log_fill(struct cec_log_record* r, const u8* frame, int length) {
    r->length = (u8)(length < 16 ? length : 16);
    memcpy(r->bytes, frame, r->length);
}

void cec_core_tx_log_set(const u8* frame, int length) {
    unsigned long flags;
    local_irq_save(flags);
    if (!cec_log_staged) cec_log_staged = cec_log_take();
    if (cec_log_staged) cec_log_fill(cec_log_staged, frame, length);
    local_irq_restore(flags);
}

void cec_core_tx_log_result(int result) {
    unsigned long flags;
    local_irq_save(flags);
    if (cec_log_staged) {
        cec_log_staged->kind = (u8)result;
        list_add_tail(&cec_log_staged->link, &cec_log_list);
        cec_log_staged = NULL;
    }
    local_irq_restore(flags);
}

void cec_core_rx_log_set(const u8* frame, int length) {
    unsigned long flags;
    local_irq_save(flags);
    struct cec_log_record* r = cec_log_take();
    if (r) {
        cec_log_fill(r, frame, length);
        r->kind = CEC_LOG_RECEIVED;
        list_add_tail(&r->link, &cec_log_list);
    }
    local_irq_restore(flags);
}

// ---- /proc/driver/cec -----------------------------------------------------------------------------------

#define CEC_SEL_ALL 0
#define CEC_SEL_REG 1
#define CEC_SEL_DATA 2
#define CEC_SEL_HISTORY 3
static int cec_proc_selection = CEC_SEL_ALL;
static char* cec_proc_text;
static int cec_proc_length;

struct cec_text {
    char* buffer;
    int size;
    int length;
};

__attribute__((format(printf, 2, 3))) static void cec_add(struct cec_text* t, const char* format, ...) {
    int room = t->size - t->length;
    if (room <= 1) return;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(t->buffer + t->length, (size_t)room, format, args);
    va_end(args);
    if (n > 0) t->length += n < room ? n : room - 1;
}

static const char* cec_proc_yes_no(int v) { return v ? "Yes" : "No"; }

static void cec_proc_data(struct cec_text* t) {
    struct cec_chart_data c;
    struct CecTxEntry* e;
    unsigned long flags;
    static const char* const slots[2] = {"POWER", "LGC_ADDR"};

    cec_core_get_chart(&c);
    cec_add(t, "\n********** State Chart Information ***********\n");
    cec_add(t, " current status  [%s]\n", cec_core_state_names[c.current]);
    cec_add(t, " final   status  [%s]\n", cec_core_state_names[c.final_state]);
    if (c.transing) {
        cec_add(t, "\n transing to [%s]\n", cec_core_state_names[c.destination]);
        cec_add(t, " trans sequence number [%d]\n", c.step);
    }
    cec_add(t, "\n********** Request Entry Information ***********\n");
    for (int i = 0; i < 2; i++)
        if (c.requests[i]) cec_add(t, " request entry [%s]\n", slots[i]);
    cec_add(t, "\n********** Execute Task Information ***********\n");
    for (int i = 0; i < 2; i++) {
        int task = c.task[i] >= 0 && c.task[i] < CEC_TASKS ? c.task[i] : 0;
        cec_add(t, " task category [%s task [%s]", i == CEC_SLOT_DETECT ? "DETECT] " : "REQUEST]", cec_core_task_names[task]);
        if (task) cec_add(t, " state[%s]", c.cancel[i] ? "CANCEL" : "EXECUTE");
        cec_add(t, "\n");
    }
    cec_add(t, "\n********** Send Message Queue Entry ***********\n");
    local_irq_save(flags);
    list_for_each_entry(e, &CecStatus.response_queue, link)
        cec_add(t, "message type : [RESP][%s][%d]\n", e->type == 1 ? "SINGLE" : "OTHER", e->index);
    list_for_each_entry(e, &CecStatus.send_queue, link)
        cec_add(t, "message type : [SEND][%s][%d]\n", e->type == 1 ? "SINGLE" : "OTHER", e->index);
    local_irq_restore(flags);
    const struct CecStatus* s = cec_core_get_status();
    cec_add(t, "\n");
    cec_add(t, "********** Event Data Information ***********\n");
    cec_add(t, " polling cycle          = %ld ms\n", (long)s->polling_cycle * 10);
    cec_add(t, " interval repeat        = %ld ms\n", (long)s->key_interval * 10);
    cec_add(t, " hpd                    = %s\n", s->hpd ? "HI" : "LO");
    cec_add(t, " detect                 = %s\n", cec_proc_yes_no(s->detect));
    cec_add(t, " detect save            = %s\n", cec_proc_yes_no(s->detect_save));
    cec_add(t, " active source          = %s\n", cec_proc_yes_no(s->active_source));
    cec_add(t, " Physical Address       = 0x%04X\n", s->phys_addr);
    cec_add(t, " Logical Address        = 0x%X\n", s->lgc_addr);
    cec_add(t, " <Feature Abort>[Abort] = %s\n", s->abort_flag ? "Received" : "not received");
    cec_add(t, "\n");
}

static void cec_proc_history(struct cec_text* t) {
    struct cec_log_record copy[CEC_LOG_RECORDS];
    struct cec_log_record* r;
    unsigned long flags;
    int n = 0;

    local_irq_save(flags);
    list_for_each_entry(r, &cec_log_list, link) {
        if (n < CEC_LOG_RECORDS) copy[n++] = *r;
    }
    local_irq_restore(flags);
    cec_add(t, "      | 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n");
    cec_add(t, "------+--------------------------------------------------\n");
    for (int i = 0; i < n; i++) {
        cec_add(t, " %c %02X |", copy[i].kind == CEC_LOG_RECEIVED ? 'R' : 'S', copy[i].kind);
        for (int k = 0; k < copy[i].length; k++) cec_add(t, " %02X", copy[i].bytes[k]);
        cec_add(t, "\n");
    }
}

static void cec_proc_registers(struct cec_text* t) {
    u8 page[256];
    u8 enable = 0, status = 0;

    memset(page, 0, sizeof page);
    for (int offset = 0; offset < 256; offset += 16)
        if (cec_core_register_read(0x7800u | (u32)offset, page + offset, 16) != 0) break;
    cec_add(t, "\nDevice Address [0x%02X]\n", 0x78);
    cec_add(t, "   | 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n");
    cec_add(t, "---+--------------------------------------------------");
    for (int i = 0; i < 256; i++) {
        if (i % 16 == 0) cec_add(t, "\n %02X|", i);
        cec_add(t, " %02X", page[i]);
    }
    cec_add(t, "\n");
    cec_core_register_read(0x7295, &enable, 1);
    cec_core_register_read(0x7297, &status, 1);
    cec_add(t, "CEC REG INT_EN : [0x%02X]\n", enable);
    cec_add(t, "CEC REG INT    : [0x%02X]\n", status);
}

static int cec_read_proc(char* page, char** start, off_t offset, int count, int* eof, void* data) {
    (void)data;
    if (offset == 0 && cec_proc_text) {  // a reader that stopped early
        kfree(cec_proc_text);
        cec_proc_text = NULL;
        *eof = 1;
        return 0;
    }
    if (offset == 0) {
        cec_proc_text = (char*)kzalloc(CEC_PROC_BUFFER, GFP_KERNEL);
        if (!cec_proc_text) return -ENOMEM;
        struct cec_text t = {cec_proc_text, CEC_PROC_BUFFER, 0};
        if (cec_proc_selection == CEC_SEL_DATA || cec_proc_selection == CEC_SEL_ALL) cec_proc_data(&t);
        if (cec_proc_selection == CEC_SEL_HISTORY || cec_proc_selection == CEC_SEL_ALL) cec_proc_history(&t);
        if (cec_proc_selection == CEC_SEL_REG || cec_proc_selection == CEC_SEL_ALL) cec_proc_registers(&t);
        cec_proc_length = t.length;
    }
    if (!cec_proc_text) {
        *eof = 1;
        return 0;
    }
    int served = offset >= cec_proc_length ? 0 : (cec_proc_length - (int)offset < count ? cec_proc_length - (int)offset : count);
    if (served > 0) {
        memcpy(page, cec_proc_text + offset, (size_t)served);
        *start = page;  // the slice from offset, at the page's start
    }
    if (offset + served >= cec_proc_length) {
        *eof = 1;
        kfree(cec_proc_text);
        cec_proc_text = NULL;
    }
    return served;
}

// The written text without its last character against the start of each name; a few
// bytes are copied in, enough for the longest.
static int cec_write_proc(struct file* file, const char __user* buffer, unsigned long count, void* data) {
    static const char* const names[] = {"all", "reg", "data", "history"};
    char text[17];

    (void)file;
    (void)data;
    if (count == 0) return 0;
    memset(text, 0, sizeof text);
    unsigned long n = count < sizeof text - 1 ? count : sizeof text - 1;
    if (copy_from_user(text, buffer, n)) return -EFAULT;
    unsigned long compared = count - 1 < n ? count - 1 : n;
    for (int i = 0; i < 4; i++) {
        if (strncmp(text, names[i], compared) == 0) {
            cec_proc_selection = i;
            break;
        }
    }
    return (int)count;
}

int cec_core_proc_create(void) {
    cec_proc_selection = CEC_SEL_ALL;
    struct proc_dir_entry* entry = create_proc_entry("driver/cec", 0644, NULL);
    if (!entry) return -EACCES;
    entry->read_proc = cec_read_proc;
    entry->write_proc = cec_write_proc;
    return 0;
}

void cec_core_proc_remove(void) {
    kfree(cec_proc_text);
    cec_proc_text = NULL;
    remove_proc_entry("driver/cec", NULL);
}
