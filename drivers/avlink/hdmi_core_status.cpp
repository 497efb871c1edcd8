// The HDMI core's state chart and its task management. Events change the final state
// through a table; the chart walks from its current state along the vector of steps of the
// (current, final) pair; steps start register tasks and wait for their completions, which
// come back through the shared work queue.
#include "drivers/avlink/hdmi_core_status.h"

#include "drivers/avlink/hdmi_core_regs.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

// Decides when the core's register tasks run. A request or a finished detection moves the final
// state, and a walk then takes the current state there, first stopping whatever tasks are running.
// Tasks fall into a detect and a request category with at most one task in each; a completion is
// copied and handed to the work queue, which frees the category and resumes the walk. Requests
// wait in one slot per kind, lowest slot first, and taking one out means answering or freeing it.
// Short sections with local interrupts off guard the slots, the task lists and the completion
// records.
const char* const hdmi_core_state_names[HDMI_STATES] = {"POWER_OFF",    "WAIT_HPD_DETECT", "EDID_ANALYZE",
                                                        "WAIT_RSEN_DETECT", "SETTING_WAIT", "OUTPUTTING"};
const char* const hdmi_core_task_names[HDMI_TASK_IDS] = {
    "STATUS_NONE", "POWER_OFF",   "POWER_ON",      "ANALYZE_EDID", "TMDS_LINK_OFF", "TMDS_LINK_ON",
    "SET_RESO",    "SET_AUDIO",   "SET_XVYCC",     "SET_SRCDEV",   "SET_CONTENT",   "SET_DIMENSION",
    "DETECT_HPD",  "OBSERVE_HPD", "DETECT_RSEN",   "OBSERVE_RSEN",
};
const char* const hdmi_core_slot_names[HDMI_SLOTS] = {"POWER", "TMDS_OFF", "RESO",      "AUDIO",  "XVYCC",
                                                      "SRCDEV", "CONTENT", "DIMENSION", "TMDS_ON"};

#define NO_CHANGE (-1)
// The row is the final state so far and the column the event. The first column leads every state
// to 0. In row 4, column 3 gives 5 and column 7 gives 3, while column 8 changes nothing.
static const s8 hdmi_core_status_change_table[HDMI_STATES][HDMI_EVENTS] = {
    {0, 1, NO_CHANGE, NO_CHANGE, NO_CHANGE, NO_CHANGE, NO_CHANGE, NO_CHANGE, NO_CHANGE},
    {0, NO_CHANGE, NO_CHANGE, NO_CHANGE, NO_CHANGE, NO_CHANGE, 2, NO_CHANGE, NO_CHANGE},
    {0, NO_CHANGE, NO_CHANGE, NO_CHANGE, 3, 1, NO_CHANGE, NO_CHANGE, NO_CHANGE},
    {0, NO_CHANGE, NO_CHANGE, NO_CHANGE, NO_CHANGE, 1, NO_CHANGE, NO_CHANGE, 4},
    {0, NO_CHANGE, NO_CHANGE, 5, NO_CHANGE, 1, NO_CHANGE, 3, NO_CHANGE},
    {0, NO_CHANGE, 4, NO_CHANGE, NO_CHANGE, 1, NO_CHANGE, 3, NO_CHANGE},
};

// The row is the current state and the column the task id. It is asked about requests in slots;
// the steps of a walk start their tasks without it. Task 1 is allowed in every state. Row 5 allows
// 4 and 7 to 11 but not 6, so a resolution posted while outputting is not programmed at once.
static const u8 hdmi_core_start_is_valid_table[HDMI_STATES][HDMI_TASK_IDS] = {
    {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0},
    {0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0},
};

// A non-null vector means a walk is under way. The current state changes only when a walk ends,
// while the final state can move at any event.
static struct hdmi_core_chart hdmi_core_chart;
// One record per category is enough, because a category takes no new task until the work function
// has copied its record and cleared task_id.
static struct hdmi_core_completion hdmi_core_completions[HDMI_CATEGORIES];
static struct list_head hdmi_core_free_tasks = LIST_HEAD_INIT(hdmi_core_free_tasks);
static struct list_head hdmi_core_busy_tasks = LIST_HEAD_INIT(hdmi_core_busy_tasks);
// One for each category, as each runs a single task at a time.
#define HDMI_CORE_TASK_RECORDS 2

static int hdmi_core_run_state_chart(int resume);
static void hdmi_core_advance(void);

bool hdmi_core_task_may_start(int state, int id) {
    return state >= 0 && state < HDMI_STATES && id >= 0 && id < HDMI_TASK_IDS && hdmi_core_start_is_valid_table[state][id];
}

// The power slot serves two tasks: value 1 means power on (2), and anything else, an empty slot
// included, means power off (1). Other slots have one task each, so slot 2 gives 6 and slot 8
// gives 5.
static int hdmi_core_slot_task(int slot) {
    static const u8 ids[HDMI_SLOTS] = {0, 4, 6, 7, 8, 9, 10, 11, 5};
    struct hdmi_core_request* request = hdmi_core_chart.slots[slot];

    if (slot == HDMI_SLOT_POWER) return request && request->value == 1 ? 2 : 1;
    return ids[slot];
}

// ---- task records -------------------------------------------------------------------------------------

int hdmi_core_task_initialize(void) {
    // Builds the free list. If a record cannot be made, those already listed are released through
    // the finalizer and -ENOMEM is returned, but the two register writes at the end still happen.
    int rc = 0;

    INIT_LIST_HEAD(&hdmi_core_free_tasks);
    INIT_LIST_HEAD(&hdmi_core_busy_tasks);
    for (int i = 0; i < HDMI_CORE_TASK_RECORDS; i++) {
        struct hdmi_core_task* task = (struct hdmi_core_task*)kzalloc(sizeof *task, GFP_KERNEL);
        if (!task || hdmi_tx_init_connection(&task->conn) != 0) {
            // Covers both failures, since kfree ignores the null that a failed kzalloc returns.
            kfree(task);
            hdmi_core_task_finalize();
            rc = -ENOMEM;
            break;
        }
        task->conn.owner = task;
        list_add_tail(&task->link, &hdmi_core_free_tasks);
    }
    // The transmitter stays in power save until a power on.
    hdmi_core_set_register_sync(&addr_72D6_0, 1);
    hdmi_core_set_register_sync(&addr_72A1_6, 1);
    return rc;
}

void hdmi_core_task_finalize(void) {
    struct hdmi_core_task *task, *next;
    unsigned long flags;

    // A task still running when the last client goes is stopped without a report.
    for (;;) {
        local_irq_save(flags);
        task = list_empty(&hdmi_core_busy_tasks) ? NULL : list_first_entry(&hdmi_core_busy_tasks, struct hdmi_core_task, link);
        // Set before the executor is stopped, so a completion brought out by the stop returns
        // early and the owner hears nothing.
        if (task) task->stopping = 1;
        local_irq_restore(flags);
        if (!task) break;
        hdmi_tx_stop_executor(&task->conn);
        local_irq_save(flags);
        list_move_tail(&task->link, &hdmi_core_free_tasks);
        local_irq_restore(flags);
    }
    // The safe form is needed because the loop frees the node it stands on.
    list_for_each_entry_safe(task, next, &hdmi_core_free_tasks, link) {
        list_del(&task->link);
        hdmi_tx_release_connection(&task->conn);
        kfree(task);
    }
}

int hdmi_core_start_task(int id, struct hdmi_core_data* core, int category,
                         void (*callback)(int id, int result, int detection, int category)) {
    // Takes a free record, fills it and gives its connection to the task's cell builder. After 0
    // the callback reports the end; after an error the record is back in the free list and the
    // return code is the report.
    struct hdmi_core_task* task;
    unsigned long flags;
    int rc;

    if (id < 0 || id >= HDMI_TASK_IDS || !callback || !add_exec_list[id]) return -EINVAL;
    local_irq_save(flags);
    if (list_empty(&hdmi_core_free_tasks)) {
        local_irq_restore(flags);
        return -EBUSY;
    }
    task = list_first_entry(&hdmi_core_free_tasks, struct hdmi_core_task, link);
    // The record is moved and filled before the builder runs, because a job may complete inside
    // that call, and the completion looks for its record in the busy list.
    list_move_tail(&task->link, &hdmi_core_busy_tasks);
    task->stopping = 0;
    // Stays in place if the task ends without a finding; the detect handler then treats it as a
    // lost hot plug.
    task->detection = HDMI_DETECT_NONE;
    task->id = id;
    task->category = category;
    task->callback = callback;
    task->core = core;
    local_irq_restore(flags);

    rc = add_exec_list[id](&task->conn, core);
    if (rc) {
        local_irq_save(flags);
        list_move_tail(&task->link, &hdmi_core_free_tasks);
        local_irq_restore(flags);
    }
    return rc;
}

static bool hdmi_core_task_busy(struct hdmi_core_task* task) {
    // The caller has local interrupts off while the list is searched.
    struct hdmi_core_task* pos;

    list_for_each_entry(pos, &hdmi_core_busy_tasks, link) {
        if (pos == task) return true;
    }
    return false;
}

// The record's job ended: back to the free list, and the owner told. A record made outside
// the lists (a task run on its own) only reports.
void hdmi_core_executor_on_completed(struct hdmi_tx_connection* conn, int result) {
    struct hdmi_core_task* task = hdmi_core_task_of(conn);
    unsigned long flags;

    local_irq_save(flags);
    // A stop is in progress and whoever set the flag finishes the record, so going on here would
    // report it twice.
    if (task->stopping) {
        local_irq_restore(flags);
        return;
    }
    // A zeroed record that was never listed has a null link.next and skips the list work.
    if (task->link.next) {
        if (!hdmi_core_task_busy(task)) {  // stopped and reported already
            local_irq_restore(flags);
            return;
        }
        // Back in the free list before the callback, so the owner can start its next task from
        // there.
        list_move_tail(&task->link, &hdmi_core_free_tasks);
    }
    local_irq_restore(flags);
    if (task->callback) task->callback(task->id, result, task->detection, task->category);
}

void hdmi_core_stop_task(int id) {
    struct hdmi_core_task *pos, *task = NULL;
    // Stops the busy task with this id and reports it once, with -EIO. The stopping flag swallows
    // a completion that the stop itself brings out, and it is cleared again so that the explicit
    // completion at the end goes through. A task no longer in the busy list has already ended by
    // itself, and nothing is done.
    unsigned long flags;

    local_irq_save(flags);
    list_for_each_entry(pos, &hdmi_core_busy_tasks, link) {
        if (pos->id == id) {
            task = pos;
            break;
        }
    }
    if (task) task->stopping = 1;
    local_irq_restore(flags);
    if (!task) return;
    hdmi_tx_stop_executor(&task->conn);
    local_irq_save(flags);
    task->stopping = 0;
    local_irq_restore(flags);
    hdmi_core_executor_on_completed(&task->conn, -EIO);
}

// May run inside the very call that started the job, so it only copies the outcome and leaves the
// chart to the work queue. Otherwise a step could re-enter the chart that is running it.
static void hdmi_core_task_mng_callback(int id, int result, int detection, int category) {
    struct hdmi_core_completion* c = &hdmi_core_completions[category == HDMI_CAT_DETECT ? 0 : 1];
    unsigned long flags;

    local_irq_save(flags);
    c->id = id;
    c->result = result;
    c->detection = detection;
    c->category = category;
    local_irq_restore(flags);
    schedule_work(&c->work);
}

// Claims the category before starting, because the completion can come at once. The claim lasts
// until the work function clears it, not just until the job ends; a failed start gives it back
// here.
static int hdmi_core_start_category_task(int category, int id) {
    unsigned long flags;
    int rc;

    local_irq_save(flags);
    if (hdmi_core_chart.task_id[category]) {
        local_irq_restore(flags);
        return -EBUSY;
    }
    hdmi_core_chart.task_id[category] = id;
    // Without this, a mark left by an earlier stop would make the new task's completion count as
    // stopped.
    hdmi_core_chart.stop[category] = 0;
    local_irq_restore(flags);
    rc = hdmi_core_start_task(id, hdmi_core_chart.core, category, hdmi_core_task_mng_callback);
    if (rc) {
        local_irq_save(flags);
        hdmi_core_chart.task_id[category] = 0;
        local_irq_restore(flags);
    }
    return rc;
}

static void hdmi_core_stop_category_task(int category) {
    int id = hdmi_core_chart.task_id[category];

    if (id && !hdmi_core_chart.stop[category]) {
        // Set before the stop, since the completion it brings is judged by this flag. A second
        // call for the same task does nothing, and the category stays taken until the work
        // function has run.
        hdmi_core_chart.stop[category] = 1;
        hdmi_core_stop_task(id);
    }
}

static bool hdmi_core_any_task(void) {
    return hdmi_core_chart.task_id[HDMI_CAT_DETECT] || hdmi_core_chart.task_id[HDMI_CAT_REQUEST];
}

// ---- request slots ------------------------------------------------------------------------------------

static struct hdmi_core_request* hdmi_core_take_slot(int slot) {
    // Hands the request to the caller, who must then answer or free it; an empty slot gives null.
    // The active mark is dropped if it stood on this slot.
    unsigned long flags;
    struct hdmi_core_request* request;

    local_irq_save(flags);
    request = hdmi_core_chart.slots[slot];
    hdmi_core_chart.slots[slot] = NULL;
    if (hdmi_core_chart.active == slot) hdmi_core_chart.active = HDMI_SLOT_NONE;
    local_irq_restore(flags);
    return request;
}

// Called once the slot's task has started. A request still active in another slot is answered with
// -EIO, so at most one is being worked on.
static void hdmi_core_set_active_request(int slot) {
    int active = hdmi_core_chart.active;

    if (active != HDMI_SLOT_NONE && active != slot) {
        struct hdmi_core_request* request = hdmi_core_take_slot(active);
        if (request) hdmi_core_request_on_completed(request, -EIO);
    }
    hdmi_core_chart.active = slot;
}

static void hdmi_core_request_complete(int slot, int result) {
    // Empties the slot and clears the active mark, whichever slot held it. The client gets the
    // result only if a slot was active; otherwise the request is freed without an answer.
    unsigned long flags;
    struct hdmi_core_request* request;
    bool active;

    local_irq_save(flags);
    request = hdmi_core_chart.slots[slot];
    hdmi_core_chart.slots[slot] = NULL;
    active = hdmi_core_chart.active != HDMI_SLOT_NONE;
    if (active) hdmi_core_chart.active = HDMI_SLOT_NONE;
    local_irq_restore(flags);
    if (!request) return;
    if (active) {
        hdmi_core_request_on_completed(request, result);
    } else {
        kfree(request);
    }
}

static void hdmi_core_entry_request(int slot, struct hdmi_core_request* request) {
    // A slot holds one request and the latest wins: the one it replaces ends with -EIO, answered
    // after interrupts are restored.
    unsigned long flags;
    struct hdmi_core_request* old;

    local_irq_save(flags);
    old = hdmi_core_chart.slots[slot];
    hdmi_core_chart.slots[slot] = request;
    local_irq_restore(flags);
    if (old) hdmi_core_request_on_completed(old, -EIO);
}

static void hdmi_core_defer_request(int slot) {
    if (hdmi_core_chart.active != HDMI_SLOT_NONE && hdmi_core_chart.active > slot) {
        // Cleared before the stop, which tells the completion to leave the request in its slot. If
        // audio (slot 3) is running when power off (slot 0) arrives, the audio task stops and its
        // request stays; once the chart settles in state 0, where task 7 may not start, it ends
        // with -EIO.
        hdmi_core_chart.active = HDMI_SLOT_NONE;
        hdmi_core_stop_category_task(HDMI_CAT_REQUEST);
    }
}

static int hdmi_core_setting_task_request(void) {
    int slot, id, rc;

    // The slot number is the priority: power, TMDS off, the settings, and TMDS on last.
    for (slot = 0; slot < HDMI_SLOTS && !hdmi_core_chart.slots[slot]; slot++) {
    }
    if (slot == HDMI_SLOTS) return -EINVAL;
    id = hdmi_core_slot_task(slot);
    // A walk is under way; the request stays in its slot until the chart settles.
    if (hdmi_core_chart.transing) return 0;
    if (hdmi_core_task_may_start(hdmi_core_chart.current, id)) {
        // Not an error: the end of the running task looks for the next request.
        if (hdmi_core_chart.task_id[HDMI_CAT_REQUEST]) return 0;
        rc = hdmi_core_start_category_task(HDMI_CAT_REQUEST, id);
        if (rc == 0) hdmi_core_chart.active = slot;
        return rc;
    }
    // Not in this state: the stored setting waits for the task that programs it later.
    struct hdmi_core_request* request = hdmi_core_take_slot(slot);
    if (request) hdmi_core_request_on_completed(request, 0);
    return 0;
}

// After a task's end: the next pending request's task starts. One whose task cannot start
// (a 3D mode the task has no table for, say) ends now with that error, told as kind 0 too,
// and the request after it gets its turn; left in its slot it would never be answered.
static void hdmi_core_setting_task_next(void) {
    for (;;) {
        // Found here as well, because the call below starts the same lowest slot but returns only
        // a code, and a failure needs to know which request to end.
        int slot;
        for (slot = 0; slot < HDMI_SLOTS && !hdmi_core_chart.slots[slot]; slot++) {
        }
        if (slot == HDMI_SLOTS) return;
        int rc = hdmi_core_setting_task_request();
        if (rc == 0) return;
        hdmi_core_on_changed(HDMI_KIND_ERROR, rc, rc, NULL);
        struct hdmi_core_request* request = hdmi_core_take_slot(slot);
        if (!request) return;
        // As a posted request's failure: settings are answered, power and TMDS freed.
        if (slot >= HDMI_SLOT_RESO && slot <= HDMI_SLOT_DIMENSION) {
            hdmi_core_request_on_completed(request, rc);
        } else {
            kfree(request);
        }
    }
}

// ---- steps ----------------------------------------------------------------------------------------------

static int hdmi_core_start_request_step(int id, int slot) {
    // The slot becomes active only after its task has started. On a failed start the mark stays as
    // it was, and the negative code ends the walk.
    int rc = hdmi_core_start_category_task(HDMI_CAT_REQUEST, id);
    if (rc == 0) hdmi_core_set_active_request(slot);
    return rc;
}

// The numbers are positions in hdmi_core_task_names: 1 POWER_OFF, 2 POWER_ON, 4 TMDS_LINK_OFF, 5
// TMDS_LINK_ON.
static int hdmi_core_status_task_power_off(int) { return hdmi_core_start_request_step(1, HDMI_SLOT_POWER); }
static int hdmi_core_status_task_power_on(int) { return hdmi_core_start_request_step(2, HDMI_SLOT_POWER); }
static int hdmi_core_status_task_tmds_off(int) { return hdmi_core_start_request_step(4, HDMI_SLOT_TMDS_OFF); }
static int hdmi_core_status_task_tmds_on(int) { return hdmi_core_start_request_step(5, HDMI_SLOT_TMDS_ON); }
// No request slot belongs to the EDID read, so none is marked active; its end comes back as an
// event.
static int hdmi_core_status_task_analyze_edid(int) {
    return hdmi_core_start_category_task(HDMI_CAT_REQUEST, HDMI_TASK_ANALYZE_EDID);
}
static int hdmi_core_status_task_detect_hpd(int) { return hdmi_core_start_category_task(HDMI_CAT_DETECT, HDMI_TASK_DETECT_HPD); }
static int hdmi_core_status_task_observe_hpd(int) { return hdmi_core_start_category_task(HDMI_CAT_DETECT, HDMI_TASK_OBSERVE_HPD); }
static int hdmi_core_status_task_detect_rsen(int) { return hdmi_core_start_category_task(HDMI_CAT_DETECT, HDMI_TASK_DETECT_RSEN); }
static int hdmi_core_status_task_observe_rsen(int) {
    return hdmi_core_start_category_task(HDMI_CAT_DETECT, HDMI_TASK_OBSERVE_RSEN);
}

// Answers in the code that all steps use: 0 goes on to the next step, 1 leaves the chart until a
// completion, 2 gives up the rest of the walk, and a negative value is an error. On resume 0 it
// waits, on 1 (the task ended) it answers the request, and on 2 (the task was stopped) it gives
// up.
static int hdmi_core_wait_step(int resume, int slot) {
    if (resume == 0) return 1;
    if (resume != 1) return 2;
    hdmi_core_request_complete(slot, 0);
    hdmi_core_setting_task_next();
    return 0;
}
static int hdmi_core_status_task_power_off_wait(int resume) { return hdmi_core_wait_step(resume, HDMI_SLOT_POWER); }
static int hdmi_core_status_task_power_on_wait(int resume) { return hdmi_core_wait_step(resume, HDMI_SLOT_POWER); }
static int hdmi_core_status_task_tmds_off_wait(int resume) { return hdmi_core_wait_step(resume, HDMI_SLOT_TMDS_OFF); }
static int hdmi_core_status_task_tmds_on_wait(int resume) { return hdmi_core_wait_step(resume, HDMI_SLOT_TMDS_ON); }

// Takes the length from the array itself, so a step can be added to a vector without a separate
// count to correct.
#define HDMI_VECTOR(name, ...)                                      \
    static const hdmi_core_step name##_steps[] = {__VA_ARGS__};     \
    static const struct hdmi_core_vector name = {name##_steps, (int)ARRAY_SIZE(name##_steps)}

HDMI_VECTOR(hdmi_core_vector_data_to_power_off, hdmi_core_status_task_power_off, hdmi_core_status_task_power_off_wait);
HDMI_VECTOR(hdmi_core_vector_data_to_hpd_detect_wait, hdmi_core_status_task_power_on, hdmi_core_status_task_power_on_wait,
            hdmi_core_status_task_detect_hpd);
// Has no wait step: the state is entered while the EDID read is still running beside the hot plug
// watch, one task in each category.
HDMI_VECTOR(hdmi_core_vector_data_to_edid_analyze, hdmi_core_status_task_observe_hpd, hdmi_core_status_task_analyze_edid);
HDMI_VECTOR(hdmi_core_vector_data_dest_hpd_detect_wait, hdmi_core_status_task_detect_hpd);
HDMI_VECTOR(hdmi_core_vector_data_to_rsen_detect_wait, hdmi_core_status_task_detect_rsen);
HDMI_VECTOR(hdmi_core_vector_data_to_output_setting_wait, hdmi_core_status_task_observe_rsen);
HDMI_VECTOR(hdmi_core_vector_data_to_outputting, hdmi_core_status_task_tmds_on, hdmi_core_status_task_tmds_on_wait,
            hdmi_core_status_task_observe_rsen);
HDMI_VECTOR(hdmi_core_vector_data_output_to_hpd_detect_wait, hdmi_core_status_task_tmds_off,
            hdmi_core_status_task_tmds_off_wait, hdmi_core_status_task_detect_hpd);
HDMI_VECTOR(hdmi_core_vector_data_output_to_rsen_detect_wait, hdmi_core_status_task_tmds_off,
            hdmi_core_status_task_tmds_off_wait, hdmi_core_status_task_detect_rsen);
HDMI_VECTOR(hdmi_core_vector_data_output_to_output_setting_wait, hdmi_core_status_task_tmds_off,
            hdmi_core_status_task_tmds_off_wait, hdmi_core_status_task_observe_rsen);
#undef HDMI_VECTOR

#define OFF &hdmi_core_vector_data_to_power_off
// The row is the current state and the column the target; null means the change is refused. Row 0
// has a walk to itself, so a power off posted while off still runs its task and gets its answer.
// From state 5, walks other than power off begin by switching TMDS off.
static const struct hdmi_core_vector* const hdmi_core_state_chart_vector_table[HDMI_STATES][HDMI_STATES] = {
    {OFF, &hdmi_core_vector_data_to_hpd_detect_wait, NULL, NULL, NULL, NULL},
    {OFF, NULL, &hdmi_core_vector_data_to_edid_analyze, NULL, NULL, NULL},
    {OFF, &hdmi_core_vector_data_dest_hpd_detect_wait, NULL, &hdmi_core_vector_data_to_rsen_detect_wait, NULL, NULL},
    {OFF, &hdmi_core_vector_data_dest_hpd_detect_wait, NULL, NULL, &hdmi_core_vector_data_to_output_setting_wait, NULL},
    {OFF, &hdmi_core_vector_data_dest_hpd_detect_wait, NULL, &hdmi_core_vector_data_to_rsen_detect_wait, NULL,
     &hdmi_core_vector_data_to_outputting},
    {OFF, &hdmi_core_vector_data_output_to_hpd_detect_wait, NULL, &hdmi_core_vector_data_output_to_rsen_detect_wait,
     &hdmi_core_vector_data_output_to_output_setting_wait, NULL},
};
#undef OFF

// ---- entry and exit actions --------------------------------------------------------------------------

static void hdmi_core_notify_low(void) {
    // Entering any state before the output setting wait passes through these three, so receiver,
    // link and resolution are told as 0 there.
    hdmi_core_on_changed(HDMI_KIND_RSEN, 0, 0, NULL);
    hdmi_core_on_changed(HDMI_KIND_TMDS, 0, 0, NULL);
    hdmi_core_on_changed(HDMI_KIND_RESO, 0, 0, NULL);
}

static void hdmi_core_entry_power_off(void) {
    hdmi_core_change_edge(HDMI_KIND_ERROR, 0);
    hdmi_core_change_edge(HDMI_KIND_MONITOR, -1);
    hdmi_core_notify_low();
}

// The sink's address is unknown again until its EDID has been read.
static void hdmi_core_entry_before_edid(void) {
    hdmi_core_change_edge(HDMI_KIND_MONITOR, -1);
    hdmi_core_notify_low();
}

static void hdmi_core_entry_output_setting_wait(void) { hdmi_core_on_changed(HDMI_KIND_RSEN, 0, 1, NULL); }

// The EDID read ends: its physical address is told once the chart goes on to wait for the
// receiver.
static void hdmi_core_exit_edid_analyze(void) {
    struct hdmi_monitor_status status;
    hdmi_core_edid_get_status(&status);
    // The target is already in final_state when an exit action runs. Leaving for power off or
    // after a lost hot plug tells no address.
    if (hdmi_core_chart.final_state == HDMI_ST_RSEN_DETECT_WAIT)
        hdmi_core_on_changed(HDMI_KIND_MONITOR, 0, status.physical_address, NULL);
}

// By state; none: nothing to do.
static void (*const hdmi_core_status_entry_func_table[HDMI_STATES])(void) = {
    hdmi_core_entry_power_off, hdmi_core_entry_before_edid, hdmi_core_entry_before_edid,
    hdmi_core_notify_low,      hdmi_core_entry_output_setting_wait, NULL,
};
static void (*const hdmi_core_status_exit_func_table[HDMI_STATES])(void) = {
    NULL, NULL, hdmi_core_exit_edid_analyze, NULL, NULL, NULL,
};

// Entry and exit actions are called with local interrupts off, so a function put in these tables
// must not sleep.
static void hdmi_core_status_entry(int state) {
    if (state >= 0 && state < HDMI_STATES && hdmi_core_status_entry_func_table[state]) hdmi_core_status_entry_func_table[state]();
}

static void hdmi_core_status_exit(int state) {
    if (state >= 0 && state < HDMI_STATES && hdmi_core_status_exit_func_table[state]) hdmi_core_status_exit_func_table[state]();
}

// ---- the chart ----------------------------------------------------------------------------------------

void hdmi_core_change_final_status(int event) {
    unsigned long flags;

    if (event < 0 || event >= HDMI_EVENTS) return;
    local_irq_save(flags);
    // Looked up from the final state, not the current one, so events add up during a walk: from 4,
    // TMDS on and then TMDS off give 5 and then 4 again.
    int next = hdmi_core_status_change_table[hdmi_core_chart.final_state][event];
    if (next != NO_CHANGE) {
        hdmi_core_chart.final_state = next;
        hdmi_core_chart.final_changed = 1;
    }
    local_irq_restore(flags);
}

static void hdmi_core_begin_transition(void) {
    unsigned long flags;
    bool refused = false;

    local_irq_save(flags);
    if (!hdmi_core_chart.vector && hdmi_core_chart.final_changed) {
        const struct hdmi_core_vector* v = hdmi_core_state_chart_vector_table[hdmi_core_chart.current][hdmi_core_chart.final_state];
        // Uses up the event. Later ones set the flag again, while the walk keeps its own target in
        // transing_to.
        hdmi_core_chart.final_changed = 0;
        if (v) {
            hdmi_core_chart.vector = v;
            hdmi_core_chart.transing = 1;
            hdmi_core_chart.step = 0;
            hdmi_core_chart.transing_to = hdmi_core_chart.final_state;
            hdmi_core_status_exit(hdmi_core_chart.current);
        } else {
            // With no walk to the target, the final state falls back to the current one, and the
            // refusal is told after interrupts are restored.
            hdmi_core_chart.final_state = hdmi_core_chart.current;
            refused = true;
        }
    }
    local_irq_restore(flags);
    if (refused) hdmi_core_on_changed(HDMI_KIND_ERROR, -EIO, -EIO, NULL);
}

static void hdmi_core_cancel_pending(bool only_refused) {
    // The active request is spared in either mode. With only_refused, requests whose task may
    // start in the current state are kept too; without it the waiting ones all end with -EIO.
    for (int slot = 0; slot < HDMI_SLOTS; slot++) {
        if (slot == hdmi_core_chart.active || !hdmi_core_chart.slots[slot]) continue;
        if (only_refused && hdmi_core_task_may_start(hdmi_core_chart.current, hdmi_core_slot_task(slot))) continue;
        struct hdmi_core_request* request = hdmi_core_take_slot(slot);
        if (request) hdmi_core_request_on_completed(request, -EIO);
    }
}

// Settled: a power or TMDS request still in its slot and not the active one belongs to a
// walk that was left for a later request (TMDS off while the link was being switched on).
// Its task must not run now; it ends with -EIO for its client, and the last value stays
// what the output is.
static void hdmi_core_cancel_overtaken(void) {
    static const u8 walk_slots[] = {HDMI_SLOT_POWER, HDMI_SLOT_TMDS_OFF, HDMI_SLOT_TMDS_ON};
    for (int slot : walk_slots) {
        if (slot == hdmi_core_chart.active || !hdmi_core_chart.slots[slot]) continue;
        hdmi_core_request_overtaken(hdmi_core_take_slot(slot), -EIO);
    }
}

static int hdmi_core_run_state_chart(int resume) {
    // Drives the walk until a step has to wait, a stopped task still holds its category, or the
    // chart settles. The resume code says how the last request task ended: 1 by itself, 2 stopped,
    // 0 for none. The return value is the last step error, or 0.
    int result = 0;

    // The hold flag turns away a nested call while the tasks are being stopped below.
    while (hdmi_core_chart.vector && !hdmi_core_chart.hold) {
        const struct hdmi_core_vector* v = hdmi_core_chart.vector;
        // Reached after the last step and also when the steps are given up, so an abandoned walk
        // still ends in its target state. If TMDS off interrupts the walk from 4 to 5, the chart
        // becomes 5 first and then walks from 5 to 4, which switches the link off.
        if (hdmi_core_chart.step >= v->length) {
            unsigned long flags;
            local_irq_save(flags);
            hdmi_core_chart.current = hdmi_core_chart.transing_to;
            hdmi_core_chart.vector = NULL;
            hdmi_core_chart.transing = 0;
            hdmi_core_chart.step = 0;
            hdmi_core_status_entry(hdmi_core_chart.current);
            local_irq_restore(flags);
            // Settled only if no event came in during the walk; otherwise the next walk starts
            // straight away.
            if (hdmi_core_chart.current == hdmi_core_chart.final_state && !hdmi_core_chart.final_changed) {
                hdmi_core_cancel_pending(true);
                hdmi_core_cancel_overtaken();
                // A setting posted while the chart walked waited for this: nothing else
                // would start it once the walk's last task has ended.
                hdmi_core_setting_task_next();
                return result;
            }
            hdmi_core_begin_transition();
            continue;
        }
        // A walk begins with both categories free. Stopped tasks give theirs back in the work
        // function, so while one is held the walk returns here and tries step 0 again later.
        if (hdmi_core_chart.step == 0 && hdmi_core_any_task()) {
            hdmi_core_chart.hold = 1;
            hdmi_core_stop_category_task(HDMI_CAT_DETECT);
            hdmi_core_stop_category_task(HDMI_CAT_REQUEST);
            hdmi_core_chart.hold = 0;
            if (hdmi_core_any_task()) return result;  // their completions resume the chart
        }
        int rc = v->steps[hdmi_core_chart.step](resume);
        // The code counts for one step only. A later wait step in the same walk must see 0 and
        // wait for its own task.
        resume = 0;
        if (rc == 0) {
            hdmi_core_chart.step++;
        } else if (rc == 1) {
            return result;
        } else if (rc < 0) {
            hdmi_core_on_changed(HDMI_KIND_ERROR, rc, rc, NULL);
            // An error ends the walk, and the waiting requests with it, apart from the active one.
            hdmi_core_cancel_pending(false);
            hdmi_core_chart.step = v->length;
            result = rc;
        } else {
            hdmi_core_chart.step = v->length;
        }
    }
    return result;
}

static void hdmi_core_report(int rc) {
    if (rc) hdmi_core_on_changed(HDMI_KIND_ERROR, rc, rc, NULL);
}

static void hdmi_core_advance(void) {
    // Leaves a running walk alone; its end picks up the new target by itself.
    if (!hdmi_core_chart.vector) hdmi_core_begin_transition();
    hdmi_core_report(hdmi_core_run_state_chart(0));
}

static void hdmi_core_request_task_callback(int id, int result, bool stopped) {
    // Power and TMDS tasks map to -1 because the wait steps of the walk answer their requests.
    static const s8 slots[HDMI_TASK_IDS] = {-1, -1, -1, -1, -1, -1, HDMI_SLOT_RESO, HDMI_SLOT_AUDIO, HDMI_SLOT_XVYCC,
                                            HDMI_SLOT_SRCDEV, HDMI_SLOT_CONTENT, HDMI_SLOT_DIMENSION, -1, -1, -1, -1};
    if (id == HDMI_TASK_ANALYZE_EDID) {
        // Stopped by a walk that began while it ran (power off, hot plug lost), the EDID was
        // not analysed: no event, and the walk resumes from the completion's own run with
        // the stopped code. Run here with code 1, the walk's next wait step would be told its
        // task ended and, run once more with the stopped code, give up the walk with its
        // request never answered.
        if (stopped) return;
        // The event goes first, so the walk started by the last call here already has the receiver
        // wait as its target.
        hdmi_core_change_final_status(HDMI_EV_EDID_DONE);
        hdmi_core_report(hdmi_core_run_state_chart(1));
        hdmi_core_advance();
    } else if (id >= 0 && id < HDMI_TASK_IDS && slots[id] >= 0) {
        // Stopped for a power or TMDS off that came after it, the request is no longer the
        // active one and has not been answered: it stays in its slot, to run again or to
        // be cancelled when the chart settles.
        if (!stopped || hdmi_core_chart.active == slots[id]) hdmi_core_request_complete(slots[id], result);
        hdmi_core_setting_task_next();
    }
}

static void hdmi_core_detect_task_callback(int id, int result, int state) {
    int event;

    (void)id;
    switch (state) {
        case HDMI_DETECT_RSEN: event = HDMI_EV_RSEN; break;
        case HDMI_DETECT_HPD: event = HDMI_EV_HPD; break;
        case HDMI_DETECT_RSEN_LOST:
            hdmi_core_on_changed(HDMI_KIND_ERROR, result ? result : 2, 2, NULL);
            event = HDMI_EV_RSEN_LOST;
            break;
        // Takes a task that ended with no finding as well as a lost hot plug.
        default:
            // With result 0 the error is told as 1, and as 2 for lost receiver sense, so a loss is
            // never reported as success.
            hdmi_core_on_changed(HDMI_KIND_ERROR, result ? result : 1, 1, NULL);
            event = HDMI_EV_HPD_LOST;
            break;
    }
    hdmi_core_change_final_status(event);
    hdmi_core_advance();
}

static void hdmi_core_task_mng_work_entry(struct work_struct* work) {
    struct hdmi_core_completion* c = container_of(work, struct hdmi_core_completion, work);
    unsigned long flags;
    int category, id, result, detection, stopped, resume;

    local_irq_save(flags);
    // The outcome is copied in the same section that frees the category: once task_id is 0 a new
    // task may start, and its end would overwrite this record.
    category = c->category == HDMI_CAT_DETECT ? HDMI_CAT_DETECT : HDMI_CAT_REQUEST;
    id = c->id;
    result = c->result;
    detection = c->detection;
    hdmi_core_chart.task_id[category] = 0;
    stopped = hdmi_core_chart.stop[category];
    local_irq_restore(flags);

    // A stopped task ends with -EIO because the chart asked for it, so that is not told as an
    // error.
    if (result && !stopped) hdmi_core_on_changed(HDMI_KIND_ERROR, result, result, NULL);
    if (category == HDMI_CAT_REQUEST) {
        hdmi_core_request_task_callback(id, result, stopped != 0);
        resume = stopped ? 2 : 1;
    } else {
        if (!stopped) hdmi_core_detect_task_callback(id, result, detection);
        // The end of a detection must not pass for the end of a request task, so a wait step keeps
        // waiting. A walk held at step 0 until the detection had stopped still moves on.
        resume = 0;
    }
    hdmi_core_report(hdmi_core_run_state_chart(resume));
}

int hdmi_core_status_initialize(struct hdmi_core_data* core) {
    // A failure to make the task records is returned at the end, after the chart and the
    // completions have been set up all the same.
    int rc = hdmi_core_task_initialize();

    memset(&hdmi_core_chart, 0, sizeof hdmi_core_chart);
    hdmi_core_chart.current = hdmi_core_chart.final_state = HDMI_ST_POWER_OFF;
    // Slot 0 is the power slot, so the zero left by memset would mark it as active.
    hdmi_core_chart.active = HDMI_SLOT_NONE;
    hdmi_core_chart.core = core;
    for (auto& c : hdmi_core_completions) {
        memset(&c, 0, sizeof c);
        INIT_WORK(&c.work, hdmi_core_task_mng_work_entry);
    }
    return rc;
}

// The order matters: tasks are stopped silently first, then work already queued is cancelled, and
// only then are the requests freed. Their clients get no answer.
void hdmi_core_status_finalize(void) {
    hdmi_core_task_finalize();
    // Completions reported before the stop would run a chart that is gone.
    for (auto& c : hdmi_core_completions) cancel_work_sync(&c.work);
    hdmi_core_chart.vector = NULL;
    hdmi_core_chart.task_id[HDMI_CAT_DETECT] = hdmi_core_chart.task_id[HDMI_CAT_REQUEST] = 0;
    for (int slot = 0; slot < HDMI_SLOTS; slot++) {
        kfree(hdmi_core_chart.slots[slot]);
        hdmi_core_chart.slots[slot] = NULL;
    }
}

void hdmi_core_get_state_chart_data(struct hdmi_core_chart* buffer) {
    unsigned long flags;

    // Gives a consistent snapshot, but a shallow one: the slots in the copy point at requests the
    // caller does not own and that may be freed at any time afterwards.
    local_irq_save(flags);
    *buffer = hdmi_core_chart;
    local_irq_restore(flags);
}

// ---- request handlers ---------------------------------------------------------------------------------

int hdmi_core_run_request(int code, struct hdmi_core_request* request) {
    // Settings have -1 because they move no state; only power and TMDS do.
    static const s8 events[HDMI_REQUEST_CODES] = {HDMI_EV_POWER_OFF, HDMI_EV_POWER_ON, HDMI_EV_TMDS_OFF, HDMI_EV_TMDS_ON,
                                                  -1, -1, -1, -1, -1, -1};
    static const u8 slots[HDMI_REQUEST_CODES] = {HDMI_SLOT_POWER,  HDMI_SLOT_POWER,   HDMI_SLOT_TMDS_OFF, HDMI_SLOT_TMDS_ON,
                                                 HDMI_SLOT_RESO,   HDMI_SLOT_AUDIO,   HDMI_SLOT_XVYCC,    HDMI_SLOT_SRCDEV,
                                                 HDMI_SLOT_CONTENT, HDMI_SLOT_DIMENSION};
    int slot, rc;

    if (!request || code < 0 || code >= HDMI_REQUEST_CODES) {
        // The request belongs to this function from the call on, even when the code is refused.
        kfree(request);
        return -EINVAL;
    }
    slot = slots[code];
    if (events[code] >= 0) hdmi_core_change_final_status(events[code]);
    hdmi_core_entry_request(slot, request);
    // Power and TMDS off push aside a lower-priority task that is running. Settings and TMDS on
    // wait for their turn.
    if (code <= HDMI_REQ_TMDS_OFF) hdmi_core_defer_request(slot);
    if (!hdmi_core_chart.vector) hdmi_core_begin_transition();
    rc = hdmi_core_run_state_chart(0);
    if (rc == 0) {
        // Starts the lowest occupied slot, which need not hold this request. If the slots are all
        // empty the result is -EINVAL, and with this request gone from its slot that only means it
        // has been dealt with.
        rc = hdmi_core_setting_task_request();
        if (rc == -EINVAL && hdmi_core_chart.slots[slot] != request) rc = 0;  // nothing left to start
    }
    if (rc == 0) return 0;
    // The request is still in its slot unless the chart completed it meanwhile.
    struct hdmi_core_request* taken = NULL;
    unsigned long flags;
    local_irq_save(flags);
    // Compares the pointer without reading through it, as a request completed in the meantime may
    // have been freed.
    if (hdmi_core_chart.slots[slot] == request) {
        hdmi_core_chart.slots[slot] = NULL;
        if (hdmi_core_chart.active == slot) hdmi_core_chart.active = HDMI_SLOT_NONE;
        taken = request;
    }
    local_irq_restore(flags);
    if (taken) {
        // A setting's client hears of the failure through the completion. A power or TMDS request
        // is just freed, and the returned code is the answer.
        if (code >= HDMI_REQ_RESO) {
            hdmi_core_request_on_completed(taken, rc);
        } else {
            kfree(taken);
        }
    }
    return rc;
}
