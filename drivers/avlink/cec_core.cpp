// The CEC core: clients and notifications, the state chart that follows the HDMI link,
// and the controller tasks whose register programs run on the transmitter's executor
// (the line connection: power and the receive loop; the send connection: sending, polling
// for a logical address and changing it).
#include "drivers/avlink/cec.h"

#include <cstring>

#include "drivers/avlink/cec_internal.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

const char* const cec_core_state_names[CEC_STATES] = {"POWER_OFF",         "WAIT_HPD_STATUS",   "WAIT_UPDATE_PHY_ADDR",
                                                      "ALLOCATE_LGC_ADDR", "LINE_CONTROL_RECV", "LINE_CONTROL_FULL"};
const char* const cec_core_task_names[CEC_TASKS] = {"STATUS_NONE",     "POWER_OFF",   "POWER_ON",
                                                    "ALLOC_LGC_ADDR",  "SEND_MESSAGE", "CHANGE_LGC_ADDR",
                                                    "WAIT_UPDATE",     "LINE_CONTROL_RECV", "LINE_CONTROL_FULL"};

struct CecStatus CecStatus;
static wait_queue_head_t cec_core_released;

// ---- notifications -------------------------------------------------------------------------------------

static bool cec_core_listed(struct CecClient* client) {
    struct CecClient* pos;
    if (!client) return false;
    list_for_each_entry(pos, &CecStatus.clients, link) {
        if (pos == client) return true;
    }
    return false;
}

bool cec_core_is_registed(struct CecClient* client) {
    unsigned long flags;
    local_irq_save(flags);
    bool listed = cec_core_listed(client);
    local_irq_restore(flags);
    return listed;
}

bool cec_core_is_connected(struct CecClient* client, u32 code) { return code <= 31 && client && (client->mask >> code) & 1; }

// Whether a notification of `code` goes to the subscribers too; keeps the stored value.
static bool cec_core_broadcast_rule(int code, int second) {
    struct CecStatus* s = &CecStatus;
    bool changed;

    switch (code) {
        case CEC_NOTE_ERROR: changed = s->last_error != second; s->last_error = second; return changed;
        case CEC_NOTE_POWER: changed = s->power != second; s->power = second; return changed;
        case CEC_NOTE_TV:
            changed = s->detect != second && (!s->detect_save || second == 0);
            if (changed) s->detect = second;
            return changed;
        case CEC_NOTE_ACTIVE:
            changed = s->active_source != second;
            s->active_source = second;
            if (changed && second) s->menu_status = 0;
            return changed;
        case CEC_NOTE_KEY_PRESSED:
        case CEC_NOTE_KEY_RELEASED:
        case CEC_NOTE_KEY_TIMEOUT:
            changed = s->key_state != code;
            s->key_state = code;
            s->key_code = second;
            return changed;
        case CEC_NOTE_LGC_ADDR: changed = s->notified_lgc != second; s->notified_lgc = second; return changed;
        default: return true;
    }
}

void cec_core_on_completed(struct CecClient* client, int code, int first, int second) {
    int record[3] = {code, first, second};
    struct CecClient* pos;
    unsigned long flags;

    local_irq_save(flags);
    if (client && cec_core_listed(client)) client->callback(record, (int)sizeof record, client->user);
    if (cec_core_broadcast_rule(code, second)) {
        list_for_each_entry(pos, &CecStatus.clients, link) {
            if (pos != client && cec_core_is_connected(pos, (u32)code)) pos->callback(record, (int)sizeof record, pos->user);
        }
    }
    local_irq_restore(flags);
}

void cec_core_notify_client(struct CecClient* client, int code, int first, int second) {
    int record[3] = {code, first, second};
    unsigned long flags;

    local_irq_save(flags);
    if (client && cec_core_listed(client)) client->callback(record, (int)sizeof record, client->user);
    local_irq_restore(flags);
}

void cec_core_on_received(int code, int first, int second) { cec_core_on_completed(NULL, code, first, second); }
void cec_core_error_notice(int err) { cec_core_on_received(CEC_NOTE_ERROR, err, err); }
static void cec_core_fault(int number) { cec_core_on_received(CEC_NOTE_FAULT, 0, number); }

// ---- controller: executor objects and programs ------------------------------------------------------------

#define CEC_PROG_END 100
#define CEC_RX_TICKS 2

// A program: its step decides what to do next; >= 0 waits that many ticks before the next
// step, CEC_PROG_END ends it, a negative errno fails it.
struct cec_task;
struct cec_exec {
    struct hdmi_tx_connection conn;
    int (*step)(struct cec_exec* e);
    struct cec_task* task;  // owner while a program runs
    // Tells the owner that the program ended (0, or its failure).
    void (*ended)(struct cec_task* task, struct cec_exec* e, int result);
    int wait;
    // send program state
    struct CecTxEntry* entry;
    u8 frame[16];
    int length;
    int checks;
    int errors;
    // allocation state
    const u8* candidates;
    int candidate;
};

struct cec_task {
    int number;
    int slot;
    void (*callback)(int task, int result, int address, int slot);
    int address;
    int programs;  // still running
    int result;
    u8 used;
    u8 cancelled;
};

static struct cec_exec* cec_line;
static struct cec_exec* cec_send;
static struct cec_task cec_tasks[2];
static int cec_rx_stop;  // the receive loop's stop mark

static const u8 cec_line_checker[16] = {54, 56, 59, 62, 65, 67, 70, 73, 76, 78, 81, 84, 87, 89, 92, 95};

// Signal free time: the line must have been idle this many bit periods (2.4 ms each)
// before a frame starts: a new initiator 5, the initiator of the frame before 7 for its
// next frame, 3 for the retry of a frame that broke off.
#define CEC_BIT_PERIOD_US 2400
#define CEC_FREE_NEW_INITIATOR 5
#define CEC_FREE_NEXT_FRAME 7
#define CEC_FREE_RETRY 3

// The line's last frame as the controller reported its end (received, or our own sent):
// the tick it was seen in and whether it was ours. Only the executor's worker touches it.
static struct {
    unsigned long seen;
    u8 known;
    u8 own;
} cec_line_end;

static void cec_line_ended(bool own) {
    cec_line_end.seen = jiffies;
    cec_line_end.known = 1;
    cec_line_end.own = own ? 1 : 0;
}

// Ticks still to wait before a frame may start (0: now). The end was seen at some time
// within its tick, so one tick more than the free time is counted from that tick.
static int cec_free_time_ticks(bool retry) {
    if (!cec_line_end.known) return 0;
    const int periods = retry ? CEC_FREE_RETRY : cec_line_end.own ? CEC_FREE_NEXT_FRAME : CEC_FREE_NEW_INITIATOR;
    const unsigned long tick_us = 1000000 / HZ;
    const unsigned long need = ((unsigned long)periods * CEC_BIT_PERIOD_US + tick_us - 1) / tick_us + 1;
    const unsigned long elapsed = jiffies - cec_line_end.seen;
    return elapsed >= need ? 0 : (int)(need - elapsed);
}

static int cec_prog_step(struct hdmi_tx_connection* conn);
static int cec_prog_wait(struct hdmi_tx_connection* conn);
static const struct hdmi_tx_cell cec_prog_cells[] = {
    {HDMI_TX_FUNCTION, NULL, HDMI_TX_NO_VALUE, cec_prog_step},
    {HDMI_TX_REPLACE, NULL, HDMI_TX_NO_VALUE, cec_prog_wait},
};

static int cec_prog_step(struct hdmi_tx_connection* conn) {
    struct cec_exec* e = (struct cec_exec*)conn->owner;
    int rc = e->step(e);

    if (rc < 0) return rc;
    if (rc == CEC_PROG_END) return CEC_PROG_END;
    e->wait = rc;
    rc = hdmi_tx_add_exec_cell_ptr(conn, cec_prog_cells, (int)ARRAY_SIZE(cec_prog_cells));
    return rc ? rc : HDMI_TX_DONE;
}

static int cec_prog_wait(struct hdmi_tx_connection* conn) {
    struct cec_exec* e = (struct cec_exec*)conn->owner;
    struct hdmi_tx_cell timer;

    hdmi_tx_set_replace_data(&timer, HDMI_TX_TIMER, NULL, e->wait, NULL);
    hdmi_tx_set_replace_cell(conn, &timer);
    return HDMI_TX_DONE;
}

static void cec_task_program_ended(struct cec_task* task, struct cec_exec* e, int result);

static void cec_prog_completed(struct hdmi_tx_connection* conn, int result) {
    struct cec_exec* e = (struct cec_exec*)conn->owner;
    struct cec_task* task;
    unsigned long flags;

    local_irq_save(flags);
    task = e->task;
    e->task = NULL;
    local_irq_restore(flags);
    if (!task) {
        cec_core_fault(917);  // the slot was given back already
        return;
    }
    e->ended(task, e, result == CEC_PROG_END ? 0 : result);
    // A message queued while the send connection was on its way out is served anew.
    if (e == cec_send && cec_core_tx_waiting()) cec_core_request_state_chart(CEC_KIND_SEND, NULL, 0, 0);
}

static int cec_prog_start(struct cec_exec* e, struct cec_task* task, int (*step)(struct cec_exec*),
                          void (*ended)(struct cec_task*, struct cec_exec*, int) = cec_task_program_ended) {
    unsigned long flags;
    int rc;

    local_irq_save(flags);
    if (e->task) {
        local_irq_restore(flags);
        cec_core_fault(847);
        return -EBUSY;
    }
    e->task = task;
    task->programs++;
    local_irq_restore(flags);
    e->step = step;
    e->ended = ended;
    rc = hdmi_tx_add_exec_cell_ptr(&e->conn, cec_prog_cells, (int)ARRAY_SIZE(cec_prog_cells));
    if (rc == 0) rc = hdmi_tx_run_executor(&e->conn, cec_prog_completed);
    if (rc) {
        local_irq_save(flags);
        e->task = NULL;
        task->programs--;
        local_irq_restore(flags);
    }
    return rc;
}

// Stops a program without its completion; the task counts it as ended with -EIO.
static void cec_prog_stop(struct cec_exec* e) {
    struct cec_task* task;
    unsigned long flags;

    hdmi_tx_stop_executor(&e->conn);
    local_irq_save(flags);
    task = e->task;
    e->task = NULL;
    local_irq_restore(flags);
    if (task) e->ended(task, e, -EIO);
}

int cec_core_register_read(u32 address, u8* buffer, int count) { return hdmi_tx_trans_register_read(0, address, buffer, count); }
int cec_core_register_write(u32 address, const u8* buffer, int count) {
    return hdmi_tx_trans_register_write(0, address, buffer, count);
}
static int cec_wr(u32 address, u8 value) { return cec_core_register_write(address, &value, 1); }
static u8 cec_rd(u32 address) {
    u8 value = 0;
    cec_core_register_read(address, &value, 1);
    return value;
}
// A field of a register, the rest as the shadow holds it.
static int cec_field(u32 address, u8 high, u8 low, u8 value) {
    u8* shadow = hdmi_tx_shadow_byte((u16)address);
    u8 mask = (u8)((0xFFu << low) & (0xFFu >> (7 - high)));
    if (!shadow) return -EINVAL;
    *shadow = (u8)((*shadow & ~mask) | ((value << low) & mask));
    return cec_core_register_write(address, shadow, 1);
}

static int cec_write_address(u8 address) {
    int rc = cec_field(0x7827, 6, 4, address != CEC_NO_ADDRESS ? 1 : 0);
    if (rc == 0) rc = cec_field(0x7828, 3, 0, address);
    return rc;
}

static const u8 cec_timing[30][2] = {
    {0x2D, 0x0D}, {0x2E, 0x2F}, {0x2F, 0x0C}, {0x30, 0x4E}, {0x31, 0x0E}, {0x32, 0x10}, {0x33, 0x0A}, {0x34, 0xD7},
    {0x35, 0x09}, {0x36, 0xF6}, {0x37, 0x0B}, {0x38, 0xB8}, {0x39, 0x07}, {0x3A, 0x08}, {0x3B, 0x05}, {0x3C, 0xB6},
    {0x3D, 0x08}, {0x3E, 0x59}, {0x3F, 0x01}, {0x40, 0xC2}, {0x41, 0x04}, {0x42, 0x65}, {0x43, 0x05}, {0x44, 0x46},
    {0x45, 0x03}, {0x46, 0x13}, {0x47, 0x0A}, {0x48, 0x8C}, {0x4A, 0x00}, {0x4B, 0xBB},
};

static int cec_step_power_on(struct cec_exec* e) {
    int rc = 0;
    (void)e;
    *hdmi_tx_shadow_byte(0x782A) = (u8)((*hdmi_tx_shadow_byte(0x782A) & 0x03) | (0x0C << 2));
    rc |= cec_field(0x782A, 1, 0, 0);
    rc |= cec_field(0x782C, 0, 0, 1);
    rc |= cec_field(0x782C, 0, 0, 0);
    rc |= cec_field(0x782A, 1, 0, 1);
    rc |= cec_field(0x782B, 5, 0, 0);
    rc |= cec_field(0x7849, 0, 0, 0);
    rc |= cec_field(0x7811, 0, 0, 0);
    rc |= cec_wr(0x7812, 0x13);
    rc |= cec_wr(0x7813, 0x57);
    rc |= cec_field(0x7826, 0, 0, 0);
    *hdmi_tx_shadow_byte(0x7827) |= 0x04;
    rc |= cec_write_address(CecStatus.lgc_addr);
    rc |= cec_wr(0x7829, 0x0F);
    rc |= cec_wr(0x7295, 0x3C);
    for (const auto& t : cec_timing) rc |= cec_wr(0x7800u | t[0], t[1]);
    rc |= cec_wr(0x7297, 0x04);
    rc |= cec_field(0x7826, 0, 0, 1);
    return rc ? -EIO : CEC_PROG_END;
}

static int cec_step_power_off(struct cec_exec* e) {
    (void)e;
    int rc = cec_wr(0x7295, 0x00);
    if (rc == 0) rc = cec_field(0x782A, 1, 0, 0);
    return rc ? rc : CEC_PROG_END;
}

// The receive loop's stop check: a stop asked for ends it once no send runs beside it.
static bool cec_core_chk_rx_stop_request(void) {
    unsigned long flags;
    local_irq_save(flags);
    bool end = cec_rx_stop && !cec_send->task;
    if (end) cec_rx_stop = 0;
    local_irq_restore(flags);
    return end;
}

static void cec_rx_ask_stop(void) {
    unsigned long flags;
    local_irq_save(flags);
    cec_rx_stop = 1;
    local_irq_restore(flags);
}

// The receive loop: a received frame is analysed and the buffer released, and the status
// read again at once; with none the loop waits 2 ticks.
static int cec_step_rx(struct cec_exec* e) {
    u8 status = 0;
    bool received = false;
    (void)e;
    if (cec_core_register_read(0x7297, &status, 1) == 0 && (status & 0x04)) {
        received = true;
        cec_line_ended(false);
        u8 length = (u8)(cec_rd(0x7825) & 0x1F);
        u8 frame[16];
        if (length > 16) length = 16;
        if (length > 0 && cec_core_register_read(0x7815, frame, length) == 0) cec_core_analyze_rx_message(frame, length);
        cec_wr(0x7297, 0x04);
        cec_field(0x7826, 0, 0, 1);
    }
    if (cec_core_chk_rx_stop_request()) return CEC_PROG_END;
    return received ? 0 : CEC_RX_TICKS;
}

// The send program: one message after the other until none waits.
static int cec_step_send_next(struct cec_exec* e);
static int cec_step_send_check(struct cec_exec* e);

static int cec_send_frame(struct cec_exec* e) {
    int rc = cec_wr(0x7297, 0x38);
    for (int i = 0; i < e->length && rc == 0; i++) rc = cec_wr(0x7800u + (u32)i, e->frame[i]);
    if (rc == 0) rc = cec_field(0x7810, 4, 0, (u8)e->length);
    if (rc == 0) rc = cec_field(0x7811, 0, 0, 1);
    e->checks = cec_line_checker[e->length - 1];
    return rc;
}

// The loaded frame once the line has been free long enough (a retry after its shorter
// time).
static int cec_step_send_start(struct cec_exec* e) {
    int wait = cec_free_time_ticks(e->errors > 0);
    if (wait > 0) return wait;
    int rc = cec_send_frame(e);
    if (rc) return rc;
    e->step = cec_step_send_check;
    return CEC_RX_TICKS;
}

static int cec_step_send_next(struct cec_exec* e) {
    e->entry = cec_core_get_tx_message_data(e->frame, &e->length);
    if (!e->entry) return CEC_PROG_END;
    e->errors = 0;
    e->step = cec_step_send_start;
    return cec_step_send_start(e);
}

static int cec_step_send_check(struct cec_exec* e) {
    u8 status = cec_rd(0x7297);
    if (--e->checks <= 0 && !(status & 0x38)) {
        cec_core_set_tx_send_result(e->entry, 1);
        e->entry = NULL;
        return -EIO;
    }
    if (!(status & 0x38)) return CEC_RX_TICKS;
    cec_line_ended(true);
    if ((status & 0x10) && !(status & 0x20) && e->errors++ == 0) {
        e->step = cec_step_send_start;
        return cec_step_send_start(e);
    }
    cec_core_set_tx_send_result(e->entry, (status & 0x20) ? 0 : 1);
    e->entry = NULL;
    cec_wr(0x7297, 0x38);
    e->step = cec_step_send_next;
    return 0;
}

// Logical-address allocation: poll each candidate with itself as initiator and destination.
static int cec_step_alloc_check(struct cec_exec* e);

static int cec_step_alloc_poll(struct cec_exec* e) {
    u8 candidate = e->candidates[e->candidate];
    if (candidate == CEC_NO_ADDRESS) {
        e->task->address = CEC_NO_ADDRESS;
        return CEC_PROG_END;
    }
    int wait = cec_free_time_ticks(e->errors > 0);
    if (wait > 0) return wait;
    e->frame[0] = (u8)(candidate * 17);
    e->length = 1;
    int rc = cec_send_frame(e);
    if (rc) return rc;
    e->step = cec_step_alloc_check;
    return CEC_RX_TICKS;
}

static int cec_step_alloc_start(struct cec_exec* e) {
    int rc = cec_write_address(CEC_NO_ADDRESS);
    if (rc) return rc;
    e->candidate = 0;
    e->errors = 0;
    e->step = cec_step_alloc_poll;
    return cec_step_alloc_poll(e);
}

static int cec_step_alloc_check(struct cec_exec* e) {
    u8 status = cec_rd(0x7297);
    u8 candidate = e->candidates[e->candidate];
    if (!(status & 0x38)) {
        if (--e->checks <= 0) return -EIO;
        return CEC_RX_TICKS;
    }
    cec_line_ended(true);
    cec_wr(0x7297, 0x38);
    if (status & 0x08) {  // nobody answered: it is free
        int rc = cec_write_address(candidate);
        if (rc) return rc;
        e->task->address = candidate;
        return CEC_PROG_END;
    }
    if (status & 0x20) {  // taken
        e->candidate++;
        e->errors = 0;
    } else if (e->errors++ > 0) {
        // A poll that breaks off is tried once more, as a send is; a line on which it
        // breaks again cannot tell whether the address is free, so it is not taken.
        e->candidate++;
        e->errors = 0;
    }
    e->step = cec_step_alloc_poll;
    return 0;
}

static int cec_step_change(struct cec_exec* e) {
    int rc = cec_write_address((u8)e->task->address);
    return rc ? rc : CEC_PROG_END;
}

// ---- controller tasks -------------------------------------------------------------------------------------

static const u8 cec_candidates_4[] = {4, 8, 11, 15};
static const u8 cec_candidates_8[] = {8, 11, 4, 15};
static const u8 cec_candidates_11[] = {11, 4, 8, 15};

static void cec_task_complete(struct cec_task* task) {
    void (*callback)(int, int, int, int) = task->callback;
    int number = task->number, result = task->result, address = task->address, slot = task->slot;
    unsigned long flags;

    local_irq_save(flags);
    task->used = 0;
    local_irq_restore(flags);
    if (callback) callback(number, result, address, slot);
}

static void cec_task_program_ended(struct cec_task* task, struct cec_exec* e, int result) {
    unsigned long flags;
    bool done;

    local_irq_save(flags);
    if (result && !task->result) task->result = result;
    task->programs--;
    done = task->programs <= 0;
    local_irq_restore(flags);
    if (!done) {
        // A failure stops the other connection's program too.
        if (result) {
            cec_core_fault(e == cec_line ? 951 : 977);
            cec_prog_stop(e == cec_line ? cec_send : cec_line);
        }
        return;
    }
    cec_task_complete(task);
}

// The address programs' end (allocation and change on the send connection, the receive
// loop beside an allocation): the task ends when both have, so an ended search asks a
// still running receive loop to stop.
static void cec_core_lgc_addr_alloc_completed(struct cec_task* task, struct cec_exec* e, int result) {
    if (e == cec_send && result == 0 && cec_line->task == task) cec_rx_ask_stop();
    cec_task_program_ended(task, e, result);
}

// ---- the task table: start and stop functions -------------------------------------------------------------

static int cec_core_task_power_off(struct cec_task* task) { return cec_prog_start(cec_line, task, cec_step_power_off); }
static int cec_core_task_power_on(struct cec_task* task) { return cec_prog_start(cec_line, task, cec_step_power_on); }

// Both power programs stop with the line connection; the task then ends with -EIO.
static void cec_core_stop_power_off(struct cec_task*) { cec_prog_stop(cec_line); }
static void cec_core_stop_power_on(struct cec_task*) { cec_prog_stop(cec_line); }

static int cec_core_task_alloc_lgc_addr(struct cec_task* task) {
    int data = task->address;
    cec_send->candidates = data == 8 ? cec_candidates_8 : data == 11 ? cec_candidates_11 : cec_candidates_4;
    cec_rx_stop = 0;
    int rc = cec_prog_start(cec_line, task, cec_step_rx, cec_core_lgc_addr_alloc_completed);
    if (rc) return rc;
    rc = cec_prog_start(cec_send, task, cec_step_alloc_start, cec_core_lgc_addr_alloc_completed);
    if (rc) cec_rx_ask_stop();  // the task ends with the receive loop, and with this failure
    return rc;
}

static int cec_core_task_send_message(struct cec_task* task) { return cec_prog_start(cec_send, task, cec_step_send_next); }

static int cec_core_task_change_lgc_addr(struct cec_task* task) {
    return cec_prog_start(cec_send, task, cec_step_change, cec_core_lgc_addr_alloc_completed);
}

// The receive loop, after a send of what waits (only with the send connection free).
static int cec_core_task_control_for_hdmi(struct cec_task* task) {
    cec_rx_stop = 0;
    if (cec_core_tx_waiting() && !cec_send->task) cec_prog_start(cec_send, task, cec_step_send_next);
    return cec_prog_start(cec_line, task, cec_step_rx);
}

static int cec_core_task_wait_update(struct cec_task* task) { return cec_core_task_control_for_hdmi(task); }

static int cec_core_task_control_for_hdmi_limited(struct cec_task* task) {
    cec_rx_stop = 0;
    return cec_prog_start(cec_line, task, cec_step_rx);
}

static void cec_core_stop_control_for_hdmi(struct cec_task*) { cec_rx_ask_stop(); }

// By task number; number 0 is no task. Tasks without a stop function end on their own.
static const struct {
    int (*start)(struct cec_task* task);
    void (*stop)(struct cec_task* task);
} cec_core_task_table[CEC_TASKS] = {
    {NULL, NULL},
    {cec_core_task_power_off, cec_core_stop_power_off},
    {cec_core_task_power_on, cec_core_stop_power_on},
    {cec_core_task_alloc_lgc_addr, NULL},
    {cec_core_task_send_message, NULL},
    {cec_core_task_change_lgc_addr, NULL},
    {cec_core_task_wait_update, cec_core_stop_control_for_hdmi},
    {cec_core_task_control_for_hdmi_limited, cec_core_stop_control_for_hdmi},
    {cec_core_task_control_for_hdmi, cec_core_stop_control_for_hdmi},
};

static struct cec_task* cec_task_by_number(int number) {
    for (auto& t : cec_tasks)
        if (t.used && t.number == number) return &t;
    return NULL;
}

int cec_core_start_task(int number, int data, int slot, void (*callback)(int, int, int, int)) {
    struct cec_task* task = NULL;
    unsigned long flags;
    int rc = 0;

    if (number <= 0 || number >= CEC_TASKS || !callback) return -EINVAL;
    if (!cec_line || !cec_send) {  // no controller objects: no client holds the core
        cec_core_fault(875);
        return -EBUSY;
    }
    local_irq_save(flags);
    for (auto& t : cec_tasks)
        if (!t.used) {
            task = &t;
            break;
        }
    if (task) {
        memset(task, 0, sizeof *task);
        task->used = 1;
        task->programs = 1;  // held while the programs start
    }
    local_irq_restore(flags);
    if (!task) return -EBUSY;
    task->number = number;
    task->slot = slot;
    task->callback = callback;
    task->address = data;
    rc = cec_core_task_table[number].start(task);
    local_irq_save(flags);
    task->programs--;
    bool none = task->programs <= 0;
    local_irq_restore(flags);
    if (rc && none) {
        local_irq_save(flags);
        task->used = 0;
        local_irq_restore(flags);
        return rc;
    }
    // A program of it still runs: the task ends with the failure once that has ended.
    if (rc) {
        local_irq_save(flags);
        if (!task->result) task->result = rc;
        local_irq_restore(flags);
    }
    if (none) cec_task_complete(task);  // every program ended already
    return 0;
}

void cec_core_stop_task(int number) {
    struct cec_task* task = cec_task_by_number(number);

    if (!task) return;
    task->cancelled = 1;
    if (cec_core_task_table[number].stop) cec_core_task_table[number].stop(task);
}

bool cec_core_send_busy(void) { return cec_send && cec_send->task; }

int cec_core_task_initialize(void) {
    cec_line = (struct cec_exec*)kzalloc(sizeof *cec_line, GFP_KERNEL);
    cec_send = (struct cec_exec*)kzalloc(sizeof *cec_send, GFP_KERNEL);
    if (!cec_line || !cec_send) {
        // Nothing set up yet: a connection is released only once it has been initialised.
        kfree(cec_line);
        kfree(cec_send);
        cec_line = cec_send = NULL;
        return -ENOMEM;
    }
    int line = hdmi_tx_init_connection(&cec_line->conn), send = hdmi_tx_init_connection(&cec_send->conn);
    if (line || send) {
        cec_core_task_finalize();
        return -ENOMEM;
    }
    cec_line->conn.owner = cec_line;
    cec_send->conn.owner = cec_send;
    memset(cec_tasks, 0, sizeof cec_tasks);
    memset(&cec_line_end, 0, sizeof cec_line_end);
    return 0;
}

void cec_core_task_finalize(void) {
    for (struct cec_exec** e : {&cec_line, &cec_send}) {
        if (!*e) continue;
        (*e)->task = NULL;
        hdmi_tx_release_connection(&(*e)->conn);
        kfree(*e);
        *e = NULL;
    }
    memset(cec_tasks, 0, sizeof cec_tasks);
}

// ---- clients ----------------------------------------------------------------------------------------------

struct CecClient* cec_core_open(cec_core_callback callback, void* user) {
    struct CecClient* client;
    unsigned long flags;

    if (!callback) return NULL;
    client = (struct CecClient*)kzalloc(sizeof *client, GFP_KERNEL);
    if (!client) return NULL;
    flush_scheduled_work();  // a last release still queued ends first
    if (list_empty(&CecStatus.clients) && cec_core_status_initialize() != 0) {
        kfree(client);
        return NULL;
    }
    client->callback = callback;
    client->user = user;
    local_irq_save(flags);
    list_add_tail(&client->link, &CecStatus.clients);
    local_irq_restore(flags);
    return client;
}

static void cec_core_release_work(struct work_struct* work) {
    struct CecClient* client = container_of(work, struct CecClient, release);
    unsigned long flags;
    bool last;

    local_irq_save(flags);
    list_del_init(&client->link);
    last = list_empty(&CecStatus.clients);
    local_irq_restore(flags);
    if (last) cec_core_status_finalize();
    local_irq_save(flags);
    client->gone = 1;
    local_irq_restore(flags);
    wake_up(&cec_core_released);
}

int cec_core_release(struct CecClient* client) {
    if (!cec_core_is_registed(client)) return -EINVAL;
    INIT_WORK(&client->release, cec_core_release_work);
    schedule_work(&client->release);
    wait_event(cec_core_released, client->gone != 0);
    kfree(client);
    return 0;
}

int cec_core_set_connect(struct CecClient* client, u32 mask) {
    unsigned long flags;
    if (!cec_core_is_registed(client)) return -EINVAL;
    local_irq_save(flags);
    client->mask = mask;
    local_irq_restore(flags);
    return 0;
}

int cec_core_set_register(struct CecClient* client, struct cec_register_record* record) {
    if (!cec_core_is_registed(client) || !record) return -EINVAL;
    switch (record->operation) {
        case 0: return cec_core_register_write(record->address, &record->value, 1);
        case 1: return cec_core_register_read(record->address, &record->value, 1);
        default: return -EINVAL;
    }
}

int cec_core_set_device_status(struct CecClient* client, const struct cec_device_status* record) {
    unsigned long flags;
    if (!cec_core_is_registed(client) || !record) return -EINVAL;
    local_irq_save(flags);
    CecStatus.polling_cycle = (record->polling_ms + 9) / 10;
    CecStatus.phys_addr = record->phys_addr;
    CecStatus.lgc_addr = record->lgc_addr & 0x0F;
    memcpy(CecStatus.osd_name, record->osd_name, sizeof CecStatus.osd_name);
    CecStatus.osd_name[14] = 0;
    CecStatus.key_interval = (record->key_interval_ms + 9) / 10;
    local_irq_restore(flags);
    return 0;
}

const struct CecStatus* cec_core_get_status(void) { return &CecStatus; }
int cec_core_get_abort_flag(void) { return CecStatus.abort_flag; }
void cec_core_set_abort_flag(int value) { CecStatus.abort_flag = value; }
int cec_core_get_logical_address(void) { return CecStatus.lgc_addr; }

int cec_core_init_module(void) {
    memset(&CecStatus, 0, sizeof CecStatus);
    init_waitqueue_head(&cec_core_released);
    cec_core_initialize();
    cec_core_proc_log_init();
    return cec_core_proc_create();
}

void cec_core_exit_module(void) { cec_core_proc_remove(); }
