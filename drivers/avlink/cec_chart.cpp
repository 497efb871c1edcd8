// The CEC core's state chart: requests and controller-task completions run on the shared
// work queue; events move the final state; the chart walks the vector of tasks from its
// current state to it.
#include <cstring>

#include "drivers/avlink/cec_internal.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

struct CecRequest {
    struct CecClient* client;
    int code;
    int argument;
};

typedef int (*cec_step)(int status);
struct cec_vector {
    const cec_step* steps;
    int length;
};

static struct {
    u8 transing;
    u8 pausing;
    int current;
    int final_state;
    u8 pending;
    const struct cec_vector* vector;
    int destination;
    int step;
    int active;  // request slot, -1 none
    struct CecRequest* slots[2];
    int task[2];
    int cancel[2];
    int lgc_request;  // the address the pending LGC_ADDR request asks for
} cec_chart;

struct cec_completion {
    int task;
    int result;
    int address;
    int slot;
    struct work_struct work;
};
static struct cec_completion cec_completions[2];

struct cec_post {
    struct work_struct work;
    int kind;
    struct CecRequest* request;
};

#define X (-1)
static const s8 cec_transition[CEC_STATES][9] = {
    {0, 1, X, X, X, X, X, X, X},
    {0, X, 2, 5, 4, 3, 4, X, X},
    {0, X, X, 5, 4, 3, 4, X, X},
    {0, X, X, 5, 4, 3, 4, 5, 4},
    {0, X, 2, X, X, 3, X, 5, X},
    {0, X, 2, X, X, 3, 4, X, 4},
};
#undef X

static void cec_run_chart(int status);
static void cec_advance(void);
static void cec_complete_slot(int slot, int result);

// ---- steps ------------------------------------------------------------------------------------------------

static void cec_core_task_mng_callback(int task, int result, int address, int slot);

static int cec_start(int number, int data, int slot) {
    unsigned long flags;
    int rc;

    local_irq_save(flags);
    if (cec_chart.task[slot]) {
        local_irq_restore(flags);
        return -EBUSY;
    }
    cec_chart.task[slot] = number;
    cec_chart.cancel[slot] = 0;
    local_irq_restore(flags);
    rc = cec_core_start_task(number, data, slot, cec_core_task_mng_callback);
    if (rc) {
        local_irq_save(flags);
        cec_chart.task[slot] = 0;
        local_irq_restore(flags);
    }
    return rc;
}

static int cec_start_active(int number, int data, int slot) {
    int rc = cec_start(number, data, CEC_SLOT_REQUEST);
    if (rc == 0) cec_chart.active = slot;
    return rc < 0 ? rc : 1;
}

static int cec_wait_power(int status) {
    if (status == 0) return 1;
    if (status != 1) return 2;
    cec_complete_slot(CEC_REQ_POWER, 0);
    return 0;
}

static int cec_core_status_task_power_off(int) { return cec_start_active(CEC_TASK_POWER_OFF, 0, CEC_REQ_POWER) < 0 ? -EIO : 0; }
static int cec_core_status_task_power_on(int) { return cec_start_active(CEC_TASK_POWER_ON, 0, CEC_REQ_POWER) < 0 ? -EIO : 0; }
static int cec_core_status_task_power_off_wait(int status) { return cec_wait_power(status); }
static int cec_core_status_task_power_on_wait(int status) { return cec_wait_power(status); }
static int cec_core_status_task_set_lgc_addr(int) {
    int rc = cec_start(CEC_TASK_CHANGE_LGC_ADDR, CecStatus.lgc_addr, CEC_SLOT_REQUEST);
    return rc < 0 ? rc : 0;
}
static int cec_core_status_task_set_lgc_invalid(int) {
    int rc = cec_start(CEC_TASK_CHANGE_LGC_ADDR, CEC_NO_ADDRESS, CEC_SLOT_REQUEST);
    return rc < 0 ? rc : 0;
}
static int cec_core_status_task_set_lgc_addr_wait(int status) { return status == 0 ? 1 : status == 1 ? 0 : 2; }

static void cec_core_status_change(int event);

static int cec_core_status_task_check_hpd_state(int) {
    if (CecStatus.detect_save || CecStatus.hpd)
        cec_core_status_change(2);
    else
        cec_core_status_change(CecStatus.phys_addr == 0xFFFF || CecStatus.lgc_addr == CEC_NO_ADDRESS ? 4 : 3);
    return 2;
}
static int cec_core_status_task_wait_update(int) {
    int rc = cec_start(CEC_TASK_WAIT_UPDATE, 0, CEC_SLOT_DETECT);
    return rc < 0 ? rc : 0;
}
static int cec_core_status_task_check_phy_addr_state(int) {
    if (!CecStatus.detect_save) cec_core_status_change(CecStatus.phys_addr == 0xFFFF ? 6 : 5);
    return 0;
}
static int cec_core_status_task_check_phy_addr_valid(int) {
    if (cec_chart.task[CEC_SLOT_DETECT]) {
        if (!cec_chart.cancel[CEC_SLOT_DETECT]) {
            cec_chart.cancel[CEC_SLOT_DETECT] = 1;
            cec_core_stop_task(cec_chart.task[CEC_SLOT_DETECT]);
        }
        return 1;
    }
    return 0;
}
static int cec_core_status_task_alloc_lgc_addr(int status) {
    int rc;
    if (status == 1) return 0;  // the address task has reported
    if (status == 2) return 2;
    if (cec_chart.slots[CEC_REQ_LGC_ADDR]) {
        rc = cec_start(CEC_TASK_CHANGE_LGC_ADDR, cec_chart.lgc_request, CEC_SLOT_REQUEST);
    } else {
        rc = cec_start(CEC_TASK_ALLOC_LGC_ADDR, CecStatus.lgc_addr, CEC_SLOT_REQUEST);
    }
    if (rc < 0) return rc;
    if (cec_chart.slots[CEC_REQ_LGC_ADDR]) cec_chart.active = CEC_REQ_LGC_ADDR;
    return 1;
}
static int cec_core_status_task_line_control_recv(int) {
    int rc = cec_start(CEC_TASK_LINE_CONTROL_RECV, 0, CEC_SLOT_DETECT);
    return rc < 0 ? rc : 0;
}
static int cec_core_status_task_line_control_full(int) {
    int rc = cec_start(CEC_TASK_LINE_CONTROL_FULL, 0, CEC_SLOT_DETECT);
    return rc < 0 ? rc : 0;
}

#define CEC_VECTOR(name, ...)                                \
    static const cec_step name##_steps[] = {__VA_ARGS__};    \
    static const struct cec_vector name = {name##_steps, (int)ARRAY_SIZE(name##_steps)}

CEC_VECTOR(v_power_off, cec_core_status_task_power_off, cec_core_status_task_power_off_wait);
CEC_VECTOR(v_power_on, cec_core_status_task_power_on, cec_core_status_task_power_on_wait, cec_core_status_task_set_lgc_addr, cec_core_status_task_set_lgc_addr_wait, cec_core_status_task_check_hpd_state);
CEC_VECTOR(v_wait_update, cec_core_status_task_wait_update, cec_core_status_task_check_phy_addr_state);
CEC_VECTOR(v_alloc, cec_core_status_task_alloc_lgc_addr);
CEC_VECTOR(v_realloc, cec_core_status_task_wait_update, cec_core_status_task_check_phy_addr_valid, cec_core_status_task_alloc_lgc_addr);
CEC_VECTOR(v_recv, cec_core_status_task_set_lgc_invalid, cec_core_status_task_set_lgc_addr_wait, cec_core_status_task_line_control_recv);
CEC_VECTOR(v_rerecv, cec_core_status_task_wait_update, cec_core_status_task_check_phy_addr_valid, cec_core_status_task_set_lgc_invalid, cec_core_status_task_set_lgc_addr_wait, cec_core_status_task_line_control_recv);
CEC_VECTOR(v_full, cec_core_status_task_line_control_full);
CEC_VECTOR(v_refull, cec_core_status_task_wait_update, cec_core_status_task_check_phy_addr_valid, cec_core_status_task_line_control_full);
#undef CEC_VECTOR

#define OFF &v_power_off
static const struct cec_vector* const cec_vectors[CEC_STATES][CEC_STATES] = {
    {OFF, &v_power_on, NULL, NULL, NULL, NULL},
    {OFF, NULL, &v_wait_update, &v_realloc, &v_recv, &v_full},
    {OFF, NULL, &v_wait_update, &v_alloc, &v_recv, &v_full},
    {OFF, NULL, &v_wait_update, &v_realloc, &v_recv, &v_full},
    {OFF, NULL, &v_wait_update, &v_realloc, &v_rerecv, &v_refull},
    {OFF, NULL, &v_wait_update, &v_realloc, &v_rerecv, &v_refull},
};
#undef OFF

// ---- entry and exit actions ---------------------------------------------------------------------------------

static void cec_quiet_line(void) {
    cec_core_release_all();
    cec_core_stop_key_timers();
    cec_core_on_received(CEC_NOTE_KEY_RELEASED, 0, CecStatus.key_code);
    cec_core_on_received(CEC_NOTE_TV, 0, 0);
    cec_core_on_received(CEC_NOTE_ACTIVE, 0, 0);
}

static void cec_entry(int state) {
    switch (state) {
        case CEC_ST_POWER_OFF:
            CecStatus.last_error = 0;
            cec_quiet_line();
            CecStatus.menu_status = 1;
            break;
        case CEC_ST_LINE_CONTROL_RECV:
            cec_core_on_received(CEC_NOTE_LGC_ADDR, 0, CEC_NO_ADDRESS);
            cec_quiet_line();
            break;
        case CEC_ST_LINE_CONTROL_FULL: cec_core_set_polling_cycle(); break;
        default: break;
    }
}

static void cec_exit(int state) {
    if (state == CEC_ST_POWER_OFF) CecStatus.menu_status = 0;
    if (state == CEC_ST_LINE_CONTROL_FULL) del_timer(&CecStatus.polling_timer);
}

// ---- requests ------------------------------------------------------------------------------------------------

static bool cec_slot_valid(int slot, int state) { return slot == CEC_REQ_POWER || state != CEC_ST_POWER_OFF; }

static void cec_core_request_on_completed(struct CecRequest* request, int result) {
    if (!request) return;
    // An address request's argument is the address asked for, not one taken: only its
    // client hears the completion; the address taken is told by the address task's end.
    if (request->code == CEC_NOTE_LGC_ADDR)
        cec_core_notify_client(request->client, request->code, result, request->argument);
    else
        cec_core_on_completed(request->client, request->code, result, request->argument);
    kfree(request);
}

static struct CecRequest* cec_take_slot(int slot) {
    unsigned long flags;
    local_irq_save(flags);
    struct CecRequest* request = cec_chart.slots[slot];
    cec_chart.slots[slot] = NULL;
    if (cec_chart.active == slot) cec_chart.active = -1;
    local_irq_restore(flags);
    return request;
}

static void cec_complete_slot(int slot, int result) { cec_core_request_on_completed(cec_take_slot(slot), result); }

static void cec_entry_request(int slot, struct CecRequest* request) {
    if (cec_chart.slots[slot]) {
        bool running = cec_chart.active == slot && cec_chart.task[CEC_SLOT_REQUEST] && !cec_chart.cancel[CEC_SLOT_REQUEST];
        // No new transition follows (a second power on while the first powers up): the
        // running task is what the new request asks for too, so it goes on and its end
        // completes the new request. Stopped, it would leave the controller half set up
        // with nothing to set it up again.
        if (running && !cec_chart.pending && cec_slot_valid(slot, cec_chart.final_state)) {
            unsigned long flags;
            local_irq_save(flags);
            struct CecRequest* replaced = cec_chart.slots[slot];
            cec_chart.slots[slot] = request;
            local_irq_restore(flags);
            cec_core_request_on_completed(replaced, -EIO);
            return;
        }
        if (running) {
            cec_chart.cancel[CEC_SLOT_REQUEST] = 1;
            cec_core_stop_task(cec_chart.task[CEC_SLOT_REQUEST]);
        }
        cec_complete_slot(slot, -EIO);
    }
    if (!cec_slot_valid(slot, cec_chart.final_state)) {
        cec_core_request_on_completed(request, -EIO);
        return;
    }
    cec_chart.slots[slot] = request;
}

static void cec_settle(void) {
    for (int slot = 0; slot < 2; slot++) {
        if (!cec_chart.slots[slot] || cec_chart.active == slot) continue;
        cec_complete_slot(slot, cec_slot_valid(slot, cec_chart.current) ? 0 : -EIO);
    }
}

// ---- the chart ----------------------------------------------------------------------------------------------

static void cec_core_status_change(int event) {
    unsigned long flags;
    local_irq_save(flags);
    int next = cec_transition[cec_chart.final_state][event];
    if (next >= 0) {
        cec_chart.final_state = next;
        cec_chart.pending = 1;
    }
    local_irq_restore(flags);
}

static void cec_begin(void) {
    if (cec_chart.vector || !cec_chart.pending) return;
    const struct cec_vector* v = cec_vectors[cec_chart.current][cec_chart.final_state];
    cec_chart.pending = 0;
    if (!v) {
        cec_core_error_notice(-EIO);
        cec_chart.final_state = cec_chart.current;
        return;
    }
    cec_chart.vector = v;
    cec_chart.transing = 1;
    cec_chart.destination = cec_chart.final_state;
    cec_chart.step = 0;
    cec_exit(cec_chart.current);
}

static void cec_run_chart(int status) {
    for (;;) {
        if (!cec_chart.vector) {
            cec_begin();
            if (!cec_chart.vector) return;
        }
        const struct cec_vector* v = cec_chart.vector;
        if (cec_chart.step >= v->length) {
            cec_chart.current = cec_chart.destination;
            cec_chart.vector = NULL;
            cec_chart.transing = 0;
            cec_chart.step = 0;
            cec_entry(cec_chart.current);
            if (cec_chart.pending) continue;
            if (cec_chart.current == cec_chart.final_state) cec_settle();
            return;
        }
        if (cec_chart.step == 0 && (cec_chart.task[0] || cec_chart.task[1])) {
            cec_chart.pausing = 1;
            for (int slot = 0; slot < 2; slot++) {
                if (cec_chart.task[slot] && !cec_chart.cancel[slot]) {
                    cec_chart.cancel[slot] = 1;
                    cec_core_stop_task(cec_chart.task[slot]);
                }
            }
            return;  // the completions resume the chart
        }
        cec_chart.pausing = 0;
        int rc = v->steps[cec_chart.step](status);
        status = 0;
        if (rc == 0) {
            cec_chart.step++;
        } else if (rc == 1) {
            return;
        } else if (rc < 0) {
            cec_core_error_notice(rc);
            for (int slot = 0; slot < 2; slot++)
                if (slot != cec_chart.active && cec_chart.slots[slot]) cec_complete_slot(slot, -EIO);
            cec_chart.step = v->length;
        } else {
            cec_chart.step = v->length;
        }
    }
}

static void cec_advance(void) { cec_run_chart(0); }

// ---- task completions -----------------------------------------------------------------------------------------

static void cec_core_task_mng_work_entry(struct work_struct* work) {
    struct cec_completion* c = container_of(work, struct cec_completion, work);
    unsigned long flags;

    local_irq_save(flags);
    int slot = c->slot == CEC_SLOT_DETECT ? CEC_SLOT_DETECT : CEC_SLOT_REQUEST;
    int task = c->task, result = c->result, address = c->address;
    int cancelled = cec_chart.cancel[slot];
    cec_chart.task[slot] = 0;
    cec_chart.cancel[slot] = 0;
    local_irq_restore(flags);

    if (result && !cancelled) cec_core_error_notice(result);
    int status = slot == CEC_SLOT_DETECT ? 0 : cancelled ? 2 : 1;
    if (task == CEC_TASK_CHANGE_LGC_ADDR || task == CEC_TASK_ALLOC_LGC_ADDR) {
        if (result || address == CEC_NO_ADDRESS) {
            cec_core_status_change(8);
        } else {
            cec_core_status_change(7);
        }
        if (!result) {
            CecStatus.lgc_addr = (u8)address;
            if (address != CEC_NO_ADDRESS) cec_core_set_tx_request(1, CEC_CMD_REPORT_PHYSICAL_ADDR, NULL);
            cec_core_on_received(CEC_NOTE_LGC_ADDR, 0, address);
        }
        if (cec_chart.active == CEC_REQ_LGC_ADDR) cec_complete_slot(CEC_REQ_LGC_ADDR, result);
    }
    cec_run_chart(status);
    // A message queued while the send connection was busy is served now.
    if (task == CEC_TASK_SEND_MESSAGE && cec_core_tx_waiting()) cec_core_request_state_chart(CEC_KIND_SEND, NULL, 0, 0);
}

static void cec_core_task_mng_callback(int task, int result, int address, int slot) {
    struct cec_completion* c = &cec_completions[slot == CEC_SLOT_DETECT ? 0 : 1];
    unsigned long flags;

    local_irq_save(flags);
    c->task = task;
    c->result = result;
    c->address = address;
    c->slot = slot;
    local_irq_restore(flags);
    schedule_work(&c->work);
}

// ---- request handlers ---------------------------------------------------------------------------------------

// Each handler takes the request (none for the kinds without a slot) and keeps it or
// completes it.
static void cec_core_request_power(int event, struct CecRequest* request) {
    cec_core_status_change(event);
    cec_entry_request(CEC_REQ_POWER, request);
}

static void cec_core_request_power_off(struct CecRequest* request) { cec_core_request_power(0, request); }
static void cec_core_request_power_on(struct CecRequest* request) { cec_core_request_power(1, request); }

static void cec_core_request_detect_hpd_hi(struct CecRequest* request) {
    kfree(request);
    cec_core_status_change(CecStatus.phys_addr == 0xFFFF ? 6 : 5);
}

static void cec_core_request_detect_hpd_lo(struct CecRequest* request) {
    kfree(request);
    cec_core_status_change(CecStatus.phys_addr == 0xFFFF || CecStatus.lgc_addr == CEC_NO_ADDRESS ? 4 : 3);
}

static void cec_core_request_wait_update(struct CecRequest* request) {
    kfree(request);
    cec_core_status_change(2);
}

// Sends only in a settled state that sends; otherwise the queue is served later (at the
// entry of LINE_CONTROL_FULL, or when the running send ends).
static void cec_core_request_send_message(struct CecRequest* request) {
    kfree(request);
    if (!cec_chart.vector && !cec_chart.pending && !cec_chart.task[CEC_SLOT_REQUEST] && !cec_core_send_busy() &&
        (cec_chart.current == CEC_ST_WAIT_UPDATE_PHY_ADDR || cec_chart.current == CEC_ST_LINE_CONTROL_FULL))
        cec_start(CEC_TASK_SEND_MESSAGE, 0, CEC_SLOT_REQUEST);
}

static void cec_core_request_change_lgc_addr(struct CecRequest* request) {
    if (cec_chart.final_state == CEC_ST_POWER_OFF) {
        cec_core_request_on_completed(request, 0);
        return;
    }
    cec_chart.lgc_request = request ? request->argument & 0x0F : CEC_NO_ADDRESS;
    cec_core_status_change(5);
    cec_entry_request(CEC_REQ_LGC_ADDR, request);
}

// By request kind.
static void (*const cec_core_request_handlers[])(struct CecRequest* request) = {
    cec_core_request_power_off,     cec_core_request_power_on,     cec_core_request_detect_hpd_hi,
    cec_core_request_detect_hpd_lo, cec_core_request_wait_update,  cec_core_request_send_message,
    cec_core_request_change_lgc_addr,
};
static_assert(ARRAY_SIZE(cec_core_request_handlers) == CEC_KIND_LGC_ADDR + 1, "a handler for every request kind");

static void cec_post_work(struct work_struct* work) {
    struct cec_post* post = container_of(work, struct cec_post, work);
    struct CecRequest* request = post->request;
    int kind = post->kind;

    kfree(post);
    if (kind >= 0 && kind < (int)ARRAY_SIZE(cec_core_request_handlers))
        cec_core_request_handlers[kind](request);
    else
        kfree(request);
    cec_advance();
}

struct cec_post* cec_core_post_alloc(int kind, struct CecClient* client, int code, int argument) {
    struct cec_post* post = (struct cec_post*)kzalloc(sizeof *post, GFP_ATOMIC);
    struct CecRequest* request = NULL;

    if (!post) return NULL;
    if (client) {
        request = (struct CecRequest*)kzalloc(sizeof *request, GFP_ATOMIC);
        if (!request) {
            kfree(post);
            return NULL;
        }
        request->client = client;
        request->code = code;
        request->argument = argument;
    }
    post->kind = kind;
    post->request = request;
    INIT_WORK(&post->work, cec_post_work);
    return post;
}

void cec_core_post_free(struct cec_post* post) {
    if (!post) return;
    kfree(post->request);
    kfree(post);
}

void cec_core_post_queue(struct cec_post* post) { schedule_work(&post->work); }

int cec_core_request_state_chart(int kind, struct CecClient* client, int code, int argument) {
    struct cec_post* post = cec_core_post_alloc(kind, client, code, argument);
    if (!post) return -ENOMEM;
    cec_core_post_queue(post);
    return 0;
}

int cec_core_final_state(void) { return cec_chart.final_state; }

void cec_core_get_chart(struct cec_chart_data* out) {
    unsigned long flags;
    local_irq_save(flags);
    out->transing = cec_chart.transing;
    out->pausing = cec_chart.pausing;
    out->current = cec_chart.current;
    out->final_state = cec_chart.final_state;
    out->pending = cec_chart.pending;
    out->destination = cec_chart.destination;
    out->step = cec_chart.step;
    out->active = cec_chart.active;
    for (int i = 0; i < 2; i++) {
        out->requests[i] = cec_chart.slots[i] != NULL;
        out->task[i] = cec_chart.task[i];
        out->cancel[i] = cec_chart.cancel[i];
    }
    local_irq_restore(flags);
}

// ---- the exported calls ----------------------------------------------------------------------------------------

int cec_core_set_power(struct CecClient* client, u32 power) {
    if (!cec_core_is_registed(client) || power > 1) return -EINVAL;
    return cec_core_request_state_chart(power ? CEC_KIND_POWER_ON : CEC_KIND_POWER_OFF, client, CEC_NOTE_POWER, (int)power);
}

int cec_core_set_status(struct CecClient* client, u32 status) {
    u8 hpd = (u8)(status & 0xFF), update = (u8)((status >> 8) & 0xFF);
    u16 address = (u16)(status >> 16);
    int rc;

    if (!cec_core_is_registed(client) || hpd > 2) return -EINVAL;
    CecStatus.detect_save = hpd == 2 || update == 1;
    if (CecStatus.detect_save) {
        rc = cec_core_request_state_chart(CEC_KIND_WAIT_UPDATE, NULL, 0, 0);
    } else if (hpd == 0) {
        CecStatus.hpd = 0;
        rc = cec_core_request_state_chart(CEC_KIND_HPD_LO, NULL, 0, 0);
    } else {
        if (address != CecStatus.phys_addr) {
            cec_core_stop_key_timers();
            cec_core_on_received(CEC_NOTE_KEY_RELEASED, 0, CecStatus.key_code);
            cec_core_on_received(CEC_NOTE_TV, 0, 0);
            cec_core_on_received(CEC_NOTE_ACTIVE, 0, 0);
            CecStatus.phys_addr = address;
        }
        CecStatus.hpd = 1;
        rc = cec_core_request_state_chart(CEC_KIND_HPD_HI, NULL, 0, 0);
    }
    cec_core_on_completed(client, CEC_NOTE_STATUS, rc, hpd);
    return 0;
}

int cec_core_set_request(struct CecClient* client, u32 request) {
    if (!cec_core_is_registed(client) || request > 1) return -EINVAL;
    int rc = cec_core_set_tx_request(0, request == 0 ? CEC_SEQ_ONE_TOUCH_PLAY : CEC_SEQ_INACTIVE_SOURCE, client);
    if (rc) return rc;
    rc = cec_core_request_state_chart(CEC_KIND_SEND, NULL, 0, 0);
    if (rc) cec_core_error_notice(rc);
    return rc;
}

int cec_core_set_send(struct CecClient* client, const struct cec_frame_record* frame) {
    if (!cec_core_is_registed(client) || !frame || frame->length == 0 || frame->length > 16) return -EINVAL;
    // The work item comes first: a frame is queued only when its send can be asked for,
    // so a refused frame never goes out later.
    struct cec_post* post = cec_core_post_alloc(CEC_KIND_SEND, NULL, 0, 0);
    if (!post) return -ENOMEM;
    int rc = cec_core_set_tx_raw(client, frame);
    if (rc) {
        cec_core_post_free(post);
        return rc;
    }
    cec_core_post_queue(post);
    return 0;
}

int cec_core_set_lgc_addr(struct CecClient* client, u32 address) {
    if (!cec_core_is_registed(client)) return -EINVAL;
    return cec_core_request_state_chart(CEC_KIND_LGC_ADDR, client, CEC_NOTE_LGC_ADDR, (int)(address & 0xFF));
}

int cec_core_set_cycle_time(struct CecClient* client, u32 ms) {
    if (!cec_core_is_registed(client)) return -EINVAL;
    del_timer(&CecStatus.polling_timer);
    CecStatus.polling_cycle = (ms + 9) / 10;
    if (cec_chart.current == CEC_ST_LINE_CONTROL_FULL) cec_core_set_polling_cycle();
    return 0;
}

int cec_core_set_key_interval(struct CecClient* client, u32 ms) {
    if (!cec_core_is_registed(client)) return -EINVAL;
    del_timer(&CecStatus.repeat_timer);
    CecStatus.key_interval = (ms + 9) / 10;
    if (CecStatus.key_state == CEC_NOTE_KEY_PRESSED && CecStatus.key_interval)
        mod_timer(&CecStatus.repeat_timer, jiffies + CecStatus.key_interval);
    return 0;
}

void cec_core_initialize(void) {
    INIT_LIST_HEAD(&CecStatus.clients);
    CecStatus.phys_addr = 0xFFFF;
    CecStatus.lgc_addr = CEC_NO_ADDRESS;
    CecStatus.notified_lgc = CEC_NO_ADDRESS;
    CecStatus.key_state = CEC_NOTE_KEY_RELEASED;
    CecStatus.menu_status = 1;
    cec_core_msg_init();
    memset(&cec_chart, 0, sizeof cec_chart);
    cec_chart.active = -1;
}

int cec_core_status_initialize(void) {
    memset(&cec_chart, 0, sizeof cec_chart);
    cec_chart.active = -1;
    for (auto& c : cec_completions) {
        memset(&c, 0, sizeof c);
        INIT_WORK(&c.work, cec_core_task_mng_work_entry);
    }
    return cec_core_task_initialize();
}

void cec_core_status_finalize(void) {
    cec_core_task_finalize();
    for (auto& c : cec_completions) cancel_work_sync(&c.work);
    cec_core_release_all();
    for (int slot = 0; slot < 2; slot++) {
        kfree(cec_chart.slots[slot]);
        cec_chart.slots[slot] = NULL;
    }
    cec_chart.vector = NULL;
    cec_chart.current = cec_chart.final_state = CEC_ST_POWER_OFF;
    cec_chart.task[0] = cec_chart.task[1] = 0;
}
