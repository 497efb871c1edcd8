// The register executor: jobs of cells on the work thread, resumed by transfer ends and
// timers, which only queue work.
#include "drivers/avlink/hdmi_tx.h"

#include "drivers/avlink/hdmi_power_on.h"

#include "platform/klib/completion.h"
#include "platform/klib/sched.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"
#include "platform/klib/wait.h"

// Runs register sequences for the HDMI transmitter. Callers queue arrays of cells on a connection
// and start the run; one work thread then executes them in order until a cell must wait for an I2C
// transfer or a timer, whose end queues the connection's work item again. Each cell yields a code
// that moves the job on, repeats the cell, parks the job or ends it through the completion.
// Register bytes are mirrored in a shadow shared by all connections, so single fields can change
// without a read first. A connection must be initialised before it is given cells, and cells are
// added before the run.
u8 hdmi_ad_shadow[HDMI_SHADOW_PAGES][256];

static struct {
    struct hdmi_host_operations slot[2];
    struct hdmi_gpio_operations gpio;
    struct hdmi_gpio_pin pin;
    u8 pin_bound;
    // One bit per user of the supply. The pin is meant to be high while a bit is set, and the mask
    // is kept even when no pin is bound.
    u32 power_mask;
    unsigned long lock_flags;
    u16 status;
    struct list_head pending;
    wait_queue_head_t wait;
    // Taken off the pending list and set here in one locked section, so a remover finds an item
    // pending, running, or neither, and cannot miss it in between.
    struct hdmi_tx_work* current;
    int stop;
    int remover_waiting;
    struct task_struct* task;
    struct completion exited;
} g_hdmi_tx_data;

// ---- shadow -------------------------------------------------------------------------------------------

u8* hdmi_tx_shadow_byte(u16 address) {
    // Just these five pages have a shadow, and the index macro is used for them alone. An address
    // on another page gives NULL, which callers must expect.
    switch (address >> 8) {
        case HDMI_PAGE_PACKET:
        case HDMI_PAGE_MAIN:
        case HDMI_PAGE_CEC:
        case HDMI_PAGE_DEINT:
        case HDMI_PAGE_DDC: return &hdmi_ad_shadow[HDMI_SHADOW_INDEX(address)][address & 0xFF];
        default: return NULL;
    }
}

static void hdmi_tx_reset_shadow(void) {
    memset(hdmi_ad_shadow, 0, sizeof hdmi_ad_shadow);
    // The result is dereferenced unchecked, so the power-on table may list only addresses on the
    // pages that hdmi_tx_shadow_byte knows.
    for (const auto& d : hdmi_power_on_values) *hdmi_tx_shadow_byte(d.address) = d.value;
}

// Replaces one field and keeps the rest of the byte; the register itself is not written. With mask
// 0x30 and shift 4, value 2 turns 0xFF into 0xEF. Bits beyond the mask are cut off: value 5 gives
// 0x50, of which 0x10 remains. The interrupt lock keeps two updates of one byte from losing a
// field.
void hdmi_tx_set_shadow_value(const struct hdmi_reg_desc* desc, int value) {
    unsigned long flags;

    if (!desc || !desc->shadow) return;
    local_irq_save(flags);
    *desc->shadow = (u8)((*desc->shadow & ~desc->mask) | ((value << desc->shift) & desc->mask));
    local_irq_restore(flags);
}

// Returns the whole register byte, not the field shifted down, because a write cell sends the full
// byte with its neighbouring fields. A missing descriptor or shadow reads as 0.
u8 hdmi_tx_get_shadow_value(const struct hdmi_reg_desc* desc) { return desc && desc->shadow ? *desc->shadow : 0; }

u16 hdmi_tx_get_shadow_addr(const struct hdmi_reg_desc* desc) { return desc ? desc->address : 0; }

void hdmi_tx_init_shadow_access(void) {}

// ---- the work thread ---------------------------------------------------------------------------------

void hdmi_tx_schedule_work(struct hdmi_tx_work* item, void (*function)(void*), void* argument) {
    unsigned long flags;

    if (!item || !function) return;
    local_irq_save(flags);
    item->function = function;
    item->argument = argument;
    // An item that is already pending keeps its place and is not linked twice; the new function
    // and argument replace the earlier ones, so the last request wins.
    if (list_empty(&item->link)) list_add_tail(&item->link, &g_hdmi_tx_data.pending);
    local_irq_restore(flags);
    wake_up_interruptible(&g_hdmi_tx_data.wait);
}

// Takes the item off the list and, on other threads, first waits until its function has returned.
// The given function then runs with interrupts still off, so nothing can queue the item between
// the unlinking and the clean-up; it must therefore not sleep.
void hdmi_tx_remove_work(struct hdmi_tx_work* item, void (*function)(void*), void* argument) {
    unsigned long flags;

    // The thread itself (a completion that stops another job) cannot wait for itself.
    bool may_wait = get_current() != g_hdmi_tx_data.task;

    for (;;) {
        local_irq_save(flags);
        // An item re-queued while it ran (a transfer's end) is taken up again as soon as the
        // thread is free: whether it runs now is looked at under the lock that unlinks it.
        if (!may_wait || g_hdmi_tx_data.current != item) break;
        g_hdmi_tx_data.remover_waiting = 1;
        local_irq_restore(flags);
        // Waits with the lock dropped, then goes round the loop to look again under the lock,
        // since the item may have been started anew by then.
        wait_event(g_hdmi_tx_data.wait, g_hdmi_tx_data.current != item);
    }
    if (!list_empty(&item->link)) list_del_init(&item->link);
    if (function) function(argument);
    local_irq_restore(flags);
}

// A stop counts as work, otherwise an idle thread would never wake to leave.
static bool hdmi_tx_thread_has_work(void) { return g_hdmi_tx_data.stop || !list_empty(&g_hdmi_tx_data.pending); }

static int hdmi_tx_worker(void* data) {
    unsigned long flags;

    (void)data;
    daemonize("hdmi_workqueue");
    g_hdmi_tx_data.task = get_current();
    for (;;) {
        struct hdmi_tx_work* item;

        wait_event(g_hdmi_tx_data.wait, hdmi_tx_thread_has_work());
        // Tested before an item is taken, so items still pending at a stop are not run.
        if (g_hdmi_tx_data.stop) break;
        local_irq_save(flags);
        // A stop may have taken the item off the list since the wake-up.
        if (list_empty(&g_hdmi_tx_data.pending)) {
            local_irq_restore(flags);
            continue;
        }
        item = list_first_entry(&g_hdmi_tx_data.pending, struct hdmi_tx_work, link);
        // Reinitialising the link marks the item as unqueued, which lets its own function, or a
        // transfer end during it, queue it again.
        list_del_init(&item->link);
        g_hdmi_tx_data.current = item;
        local_irq_restore(flags);
        item->function(item->argument);
        local_irq_save(flags);
        // After the function returns the item is used no more, only the pointer to it is cleared.
        // The wake-up below lets a waiting remover go on.
        g_hdmi_tx_data.current = NULL;
        if (g_hdmi_tx_data.remover_waiting) g_hdmi_tx_data.remover_waiting = 0;
        local_irq_restore(flags);
        wake_up(&g_hdmi_tx_data.wait);
    }
    // Clearing the flag tells hdmi_tx_release_worker that the loop has been left.
    g_hdmi_tx_data.stop = 0;
    g_hdmi_tx_data.task = NULL;
    wake_up(&g_hdmi_tx_data.wait);
    // Completes and exits inside the kernel, so once the waiter goes on this thread no longer
    // executes code of the module.
    complete_and_exit(&g_hdmi_tx_data.exited, 0);
}

static int hdmi_tx_init_worker(void) {
    int pid;

    INIT_LIST_HEAD(&g_hdmi_tx_data.pending);
    init_waitqueue_head(&g_hdmi_tx_data.wait);
    init_completion(&g_hdmi_tx_data.exited);
    g_hdmi_tx_data.stop = 0;
    g_hdmi_tx_data.current = NULL;
    pid = kernel_thread(hdmi_tx_worker, NULL, CLONE_FS | CLONE_FILES | CLONE_SIGHAND);
    return pid < 0 ? pid : 0;
}

// Two waits are needed: the first sees the loop left, the second sees the thread gone for good,
// after which the module's code may be unloaded.
static void hdmi_tx_release_worker(void) {
    g_hdmi_tx_data.stop = 1;
    wake_up(&g_hdmi_tx_data.wait);
    wait_event(g_hdmi_tx_data.wait, !g_hdmi_tx_data.stop);
    wait_for_completion(&g_hdmi_tx_data.exited);
}

// ---- jobs -----------------------------------------------------------------------------------------------

struct hdmi_tx_array {
    struct list_head link;
    // Borrowed from the caller: only this list record is freed here, so the cells must stay valid
    // until the job has ended or been stopped.
    const struct hdmi_tx_cell* cells;
    int count;
};

static void hdmi_tx_drop_arrays(struct hdmi_tx_connection* conn) {
    unsigned long flags;

    local_irq_save(flags);
    while (!list_empty(&conn->arrays)) {
        struct hdmi_tx_array* a = list_first_entry(&conn->arrays, struct hdmi_tx_array, link);
        list_del(&a->link);
        kfree(a);
    }
    conn->index = 0;
    local_irq_restore(flags);
}

static void hdmi_tx_workqueue(void* argument);
static void hdmi_tx_after_notify(void* argument);
static void hdmi_tx_after_retry_delay(void* argument);

// The running mark is cleared first so that the completion can start the next job on the same
// connection without getting -EBUSY. Callers must not touch the job's state afterwards, as it may
// already belong to that next job.
static void hdmi_tx_job_end(struct hdmi_tx_connection* conn) {
    conn->running = 0;
    if (conn->completion) conn->completion(conn, conn->result);
}

static void hdmi_tx_notify_retry_delay(unsigned long data) {
    struct hdmi_tx_connection* conn = (struct hdmi_tx_connection*)data;
    hdmi_tx_schedule_work(&conn->work, hdmi_tx_after_retry_delay, conn);
}

static void hdmi_tx_notify_timer(unsigned long data) {
    struct hdmi_tx_connection* conn = (struct hdmi_tx_connection*)data;
    // A timer has no status of its own; 0 makes hdmi_tx_after_notify call the cell's callback
    // instead of ending the job with an old error.
    conn->result = 0;
    hdmi_tx_schedule_work(&conn->work, hdmi_tx_after_notify, conn);
}

static void hdmi_tx_arm_timer(struct hdmi_tx_connection* conn, void (*function)(unsigned long), unsigned long ticks) {
    unsigned long flags;

    local_irq_save(flags);
    // The connection has one timer for both cell delays and retry delays. It is taken off before
    // its function changes, so a pending expiry cannot run with the wrong handler.
    del_timer(&conn->timer);
    conn->timer.function = function;
    conn->timer.data = (unsigned long)conn;
    mod_timer(&conn->timer, jiffies + ticks);
    local_irq_restore(flags);
}

// Steps the job by a cell's code: true when it goes on with the next cell (or the same
// one), false when it waits or has ended.
static bool hdmi_tx_step(struct hdmi_tx_connection* conn, int code) {
    if (code == HDMI_TX_NEXT || code == HDMI_TX_DONE) {
        conn->index++;
        // Retries are counted per cell: any progress gives the next cell its full allowance.
        conn->retries = 0;
        conn->result = 0;
        return true;
    }
    // The index stays put: the transfer or timer end still needs this cell's callback and will
    // step the job from there.
    if (code == HDMI_TX_WAIT) return false;
    if (code == HDMI_TX_RETRY) {
        // The cell may be repeated up to the limit; the request after that ends the job with -EIO.
        // A limit of 3, for example, would let three repeats through and fail the fourth request.
        if (++conn->retries > HDMI_TX_RETRY_LIMIT) {
            conn->result = -EIO;
            hdmi_tx_drop_arrays(conn);
            hdmi_tx_job_end(conn);
            return false;
        }
        hdmi_tx_arm_timer(conn, hdmi_tx_notify_retry_delay, HDMI_TX_RETRY_TICKS);
        return false;
    }
    conn->result = code < 0 ? code : 0;
    // The arrays go before the job ends, because the completion may queue cells for a new job, and
    // dropping later would discard those.
    hdmi_tx_drop_arrays(conn);
    hdmi_tx_job_end(conn);
    return false;
}

static void hdmi_tx_notify_transfer(void* arg, int status) {
    struct hdmi_tx_connection* conn = (struct hdmi_tx_connection*)arg;
    conn->result = status;
    hdmi_tx_schedule_work(&conn->work, hdmi_tx_after_notify, conn);
}

static void hdmi_tx_notify_read_transfer(void* arg, int status) {
    struct hdmi_tx_connection* conn = (struct hdmi_tx_connection*)arg;
    // Only a successful read updates the shadow, and it stores the full byte. It happens before
    // the work is queued, so the cell's callback already sees the new value.
    if (status == 0 && conn->cell && conn->cell->desc && conn->cell->desc->shadow) *conn->cell->desc->shadow = conn->buffer[0];
    hdmi_tx_notify_transfer(arg, status);
}

static int hdmi_tx_then(struct hdmi_tx_connection* conn, const struct hdmi_tx_cell* cell) {
    return cell->callback ? cell->callback(conn) : HDMI_TX_DONE;
}

// Starts or performs one cell and returns a code for hdmi_tx_step. Synchronous kinds call the
// cell's callback at once and return its code; asynchronous kinds return HDMI_TX_WAIT, and
// hdmi_tx_after_notify calls the callback when the transfer ends. A negative return ends the job.
static int hdmi_tx_exec_cell(struct hdmi_tx_connection* conn, const struct hdmi_tx_cell* cell, int depth) {
    const struct hdmi_host_operations* ops = &g_hdmi_tx_data.slot[conn->slot];
    u16 address = cell->desc ? cell->desc->address : 0;
    int rc;

    switch (cell->kind) {
        case HDMI_TX_WRITE_ASYNC:
        case HDMI_TX_WRITE_SYNC:
            // HDMI_TX_SHADOW_AS_IS sends the byte as earlier shadow changes left it; any other
            // value is merged into the field first.
            if (cell->value != HDMI_TX_SHADOW_AS_IS) hdmi_tx_set_shadow_value(cell->desc, cell->value);
            conn->buffer[0] = hdmi_tx_get_shadow_value(cell->desc);
            conn->length = 1;
            if (cell->kind == HDMI_TX_WRITE_ASYNC) {
                rc = ops->write_async(conn->host, address, 1, conn->buffer, hdmi_tx_notify_transfer, conn);
                return rc < 0 ? rc : HDMI_TX_WAIT;
            }
            rc = ops->write_sync(conn->host, address, 1, conn->buffer);
            return rc < 0 ? rc : hdmi_tx_then(conn, cell);
        case HDMI_TX_WRITE_ASYNC_BURST:
            // Burst kinds take data and length from the connection, so the callback of an earlier
            // cell has to set them. A single-byte cell in between resets the length to 1.
            rc = ops->write_async(conn->host, address, conn->length, conn->buffer, hdmi_tx_notify_transfer, conn);
            return rc < 0 ? rc : HDMI_TX_WAIT;
        case HDMI_TX_WRITE_SYNC_BURST:
            rc = ops->write_sync(conn->host, address, conn->length, conn->buffer);
            return rc < 0 ? rc : hdmi_tx_then(conn, cell);
        case HDMI_TX_READ_ASYNC:
            conn->length = 1;
            rc = ops->read_async(conn->host, address, 1, conn->buffer, hdmi_tx_notify_read_transfer, conn);
            return rc < 0 ? rc : HDMI_TX_WAIT;
        case HDMI_TX_READ_ASYNC_BURST:
            rc = ops->read_async(conn->host, address, conn->length, conn->buffer, hdmi_tx_notify_transfer, conn);
            return rc < 0 ? rc : HDMI_TX_WAIT;
        case HDMI_TX_READ_SYNC:
            conn->length = 1;
            rc = ops->read_sync(conn->host, address, 1, conn->buffer);
            if (rc < 0) return rc;
            if (cell->desc && cell->desc->shadow) *cell->desc->shadow = conn->buffer[0];
            return hdmi_tx_then(conn, cell);
        case HDMI_TX_READ_SYNC_BURST:
            rc = ops->read_sync(conn->host, address, conn->length, conn->buffer);
            return rc < 0 ? rc : hdmi_tx_then(conn, cell);
        case HDMI_TX_TIMER:
            if (cell->value <= 0) return hdmi_tx_then(conn, cell);
            // Frees the work thread for other connections during the delay, unlike HDMI_TX_SLEEP,
            // which blocks it.
            hdmi_tx_arm_timer(conn, hdmi_tx_notify_timer, (unsigned long)cell->value);
            return HDMI_TX_WAIT;
        case HDMI_TX_SLEEP:
            // The value counts units of 10 ms: 5 sleeps for at least 50 ms. Every other job waits
            // meanwhile, as they share this thread.
            if (cell->value > 0) msleep((unsigned int)cell->value * 10);
            return hdmi_tx_then(conn, cell);
        case HDMI_TX_FUNCTION: return hdmi_tx_then(conn, cell);
        case HDMI_TX_REPLACE:
            if (cell->callback) {
                // The callback fills in conn->replace; of its result only an error matters here.
                rc = cell->callback(conn);
                if (rc < 0) return rc;
            }
            // A replacement that replaces itself again would never end.
            if (depth > 0 || conn->replace.kind == HDMI_TX_REPLACE) return -EINVAL;
            // The replacement becomes the current cell, so an asynchronous end uses its callback
            // and its shadow rather than those of the replaced cell.
            conn->cell = &conn->replace;
            return hdmi_tx_exec_cell(conn, &conn->replace, depth + 1);
        case HDMI_TX_SET_SHADOW:
            hdmi_tx_set_shadow_value(cell->desc, cell->value);
            return hdmi_tx_then(conn, cell);
        default: return -EINVAL;
    }
}

// Runs cells from the current one until the job waits or ends.
static void hdmi_tx_continue(struct hdmi_tx_connection* conn) {
    for (;;) {
        const struct hdmi_tx_cell* cell = NULL;
        unsigned long flags;

        local_irq_save(flags);
        while (!list_empty(&conn->arrays)) {
            struct hdmi_tx_array* a = list_first_entry(&conn->arrays, struct hdmi_tx_array, link);
            if (conn->index < a->count) {
                cell = &a->cells[conn->index];
                break;
            }
            // An exhausted array is freed and the index restarts in the next. With arrays of 3 and
            // 2 cells, index 3 drops the first and goes on at cell 0 of the second. Empty arrays
            // are passed over the same way.
            list_del(&a->link);
            kfree(a);
            conn->index = 0;
        }
        local_irq_restore(flags);
        if (!cell) {
            // No cells are left, or none were queued: the job ends with the result of the last
            // step, or 0 from the start of the run.
            hdmi_tx_job_end(conn);
            return;
        }
        conn->cell = cell;
        if (!hdmi_tx_step(conn, hdmi_tx_exec_cell(conn, cell, 0))) return;
    }
}

static void hdmi_tx_workqueue(void* argument) {
    struct hdmi_tx_connection* conn = (struct hdmi_tx_connection*)argument;
    // A stop may have ended the job between hdmi_tx_run_executor marking it and queueing this
    // item; then nothing is to be done.
    if (conn->running) hdmi_tx_continue(conn);
}

static void hdmi_tx_after_notify(void* argument) {
    struct hdmi_tx_connection* conn = (struct hdmi_tx_connection*)argument;
    int code;

    if (!conn->running) return;
    code = conn->result;
    // The callback runs only after a success, on the work thread, and its code decides the step. A
    // failed transfer skips it and ends the job with the error.
    if (code == 0 && conn->cell && conn->cell->callback) code = conn->cell->callback(conn);
    if (hdmi_tx_step(conn, code)) hdmi_tx_continue(conn);
}

static void hdmi_tx_after_retry_delay(void* argument) {
    struct hdmi_tx_connection* conn = (struct hdmi_tx_connection*)argument;

    if (!conn->running) return;
    if (conn->result < 0) {
        if (hdmi_tx_step(conn, conn->result)) hdmi_tx_continue(conn);
        return;
    }
    // The index was not advanced, so the same cell is executed again from its start, transfer
    // included.
    hdmi_tx_continue(conn);
}

// ---- connections ------------------------------------------------------------------------------------

int hdmi_tx_init_connection(struct hdmi_tx_connection* conn) {
    memset(conn, 0, sizeof *conn);
    conn->slot = 0;
    INIT_LIST_HEAD(&conn->arrays);
    INIT_LIST_HEAD(&conn->work.link);
    init_timer(&conn->timer);
    conn->host = g_hdmi_tx_data.slot[0].open();
    return conn->host ? 0 : -ENOMEM;
}

// Closed first: a run begun meanwhile (a completion that starts the next job) opens no
// host connection; the one held is let go once, whatever stopped or ran before.
void hdmi_tx_release_connection(struct hdmi_tx_connection* conn) {
    struct hdmi_host_connection* host;
    unsigned long flags;

    local_irq_save(flags);
    conn->closed = 1;
    local_irq_restore(flags);
    hdmi_tx_stop_executor(conn);
    hdmi_tx_drop_arrays(conn);
    // Also waits for a timer handler already running on another processor, which still uses the
    // connection.
    del_timer_sync(&conn->timer);
    local_irq_save(flags);
    host = conn->host;
    conn->host = NULL;
    local_irq_restore(flags);
    if (host) g_hdmi_tx_data.slot[conn->slot].release(host);
}

// Only queues; hdmi_tx_run_executor starts the job. Arrays run in the order added, and ones added
// by a callback during the run are still picked up. The atomic allocation allows calls with
// interrupts off.
int hdmi_tx_add_exec_cell_ptr(struct hdmi_tx_connection* conn, const struct hdmi_tx_cell* cells, int count) {
    struct hdmi_tx_array* a = (struct hdmi_tx_array*)kmalloc(sizeof *a, GFP_ATOMIC);
    unsigned long flags;

    if (!a) {
        // A sequence with a part missing must not run, so the arrays queued before it are dropped
        // too.
        hdmi_tx_drop_arrays(conn);
        return -ENOMEM;
    }
    a->cells = cells;
    a->count = cells ? count : 0;
    local_irq_save(flags);
    list_add_tail(&a->link, &conn->arrays);
    local_irq_restore(flags);
    return 0;
}

// The host connection is opened, and the job marked running, under the interrupt lock:
// a stop or a release on another thread sees either both or neither, and two runs that
// meet cannot both open one.
int hdmi_tx_run_executor(struct hdmi_tx_connection* conn, void (*completion)(struct hdmi_tx_connection*, int)) {
    unsigned long flags;

    if (!completion) return -EINVAL;
    local_irq_save(flags);
    if (conn->closed) {
        local_irq_restore(flags);
        return -ENODEV;
    }
    if (conn->running) {
        local_irq_restore(flags);
        // The queued arrays stay on the list, so cells added before this call are run by the job
        // already under way.
        return -EBUSY;
    }
    if (!conn->host) {
        conn->host = g_hdmi_tx_data.slot[conn->slot].open();
        if (!conn->host) {
            local_irq_restore(flags);
            // The caller does not run this job: its cells would otherwise open the next.
            hdmi_tx_drop_arrays(conn);
            return -ENOMEM;
        }
    }
    conn->running = 1;
    conn->index = 0;
    conn->result = 0;
    conn->retries = 0;
    conn->completion = completion;
    local_irq_restore(flags);
    hdmi_tx_schedule_work(&conn->work, hdmi_tx_workqueue, conn);
    return 0;
}

// Under the interrupt lock, once the thread no longer runs the connection's work and its
// pending item is off the list. A transfer still in flight ends on the old host
// connection, which drops its end: nothing is queued for the connection after this.
static void hdmi_tx_stopped(void* argument) {
    struct hdmi_tx_connection* conn = (struct hdmi_tx_connection*)argument;
    struct hdmi_host_connection* old;

    if (!conn->running) return;  // an ended job: its stale item is off the list already
    del_timer(&conn->timer);
    hdmi_tx_drop_arrays(conn);
    // A stopped job ends silently: its completion is not called, so whoever stops it must do any
    // follow-up.
    conn->running = 0;
    old = conn->host;
    conn->host = NULL;  // the next run opens a fresh one
    if (old) g_hdmi_tx_data.slot[conn->slot].release(old);
}

// Whether the job runs is looked at only once the thread is done with it: a job that
// ended while the stop waited may have been run again by its own completion.
void hdmi_tx_stop_executor(struct hdmi_tx_connection* conn) { hdmi_tx_remove_work(&conn->work, hdmi_tx_stopped, conn); }

// Returns the number of bytes copied. The copy is all or nothing: with 4 bytes held, a size of 3
// gives -EINVAL and leaves the destination untouched.
int hdmi_tx_get_read_buffer(struct hdmi_tx_connection* conn, u8* destination, int size) {
    if (conn->length == 0) return -EIO;
    if (size < conn->length) return -EINVAL;
    memcpy(destination, conn->buffer, (size_t)conn->length);
    return conn->length;
}

int hdmi_tx_set_write_buffer(struct hdmi_tx_connection* conn, const u8* source, int length) {
    if (length < 1 || length > HDMI_HOST_WRITE_MAX) return -EINVAL;
    memcpy(conn->buffer, source, (size_t)length);
    conn->length = length;
    return 0;
}

// Sets the same length field that hdmi_tx_set_write_buffer uses, so it must be called after any
// single-byte cell and before the burst read.
int hdmi_tx_set_read_size(struct hdmi_tx_connection* conn, int size) {
    if (size < 1 || size > HDMI_HOST_WRITE_MAX) return -EINVAL;
    conn->length = size;
    return 0;
}

// Copies the cell, so the caller's may be a local variable; the copy has to outlive the callback
// because an asynchronous end still reads it.
void hdmi_tx_set_replace_cell(struct hdmi_tx_connection* conn, const struct hdmi_tx_cell* cell) { conn->replace = *cell; }

void hdmi_tx_set_replace_data(struct hdmi_tx_cell* cell, u32 kind, const struct hdmi_reg_desc* desc, s32 value,
                              hdmi_tx_callback callback) {
    cell->kind = kind;
    cell->desc = desc;
    cell->value = value;
    cell->callback = callback;
}

// Transfers directly, outside any job, over a host connection opened for this one call; the caller
// blocks until the end. The shadow is not updated, so a later write cell for the same register
// still sends the byte held there.
static int hdmi_tx_trans_register(int slot, u32 address, u8* data, int count, bool write) {
    const struct hdmi_host_operations* ops;
    struct hdmi_host_connection* host;
    int rc;

    if (count < 1 || count > HDMI_HOST_WRITE_MAX || slot < 0 || slot > 1 || !data) return -EINVAL;
    ops = &g_hdmi_tx_data.slot[slot];
    host = ops->open();
    if (!host) return -ENOMEM;
    rc = write ? ops->write_sync(host, address, count, data) : ops->read_sync(host, address, count, data);
    ops->release(host);
    return rc;
}

int hdmi_tx_trans_register_write(int slot, u32 address, const u8* data, int count) {
    return hdmi_tx_trans_register(slot, address, const_cast<u8*>(data), count, true);
}

int hdmi_tx_trans_register_read(int slot, u32 address, u8* data, int count) {
    return hdmi_tx_trans_register(slot, address, data, count, false);
}

int hdmi_tx_set_transfer_mode(struct hdmi_tx_connection* conn, int slot) {
    unsigned long flags;
    int rc = 0;

    if (slot < 0 || slot > 1) return -EINVAL;
    local_irq_save(flags);
    if (conn->closed) {
        rc = -ENODEV;
    } else if (conn->running) {
        rc = -EBUSY;
    } else {
        // Released through the old slot's operations, before the slot number changes. If the open
        // below fails, the host stays NULL and the next run tries again on the new slot.
        if (conn->host) g_hdmi_tx_data.slot[conn->slot].release(conn->host);
        conn->slot = slot;
        conn->host = g_hdmi_tx_data.slot[slot].open();
        if (!conn->host) rc = -ENOMEM;
    }
    local_irq_restore(flags);
    return rc;
}

// ---- power pin, status word, lock ----------------------------------------------------------------------

int hdmi_tx_set_hw_power(u32 bits, int on) {
    u8 level = 0;

    if (on) {
        g_hdmi_tx_data.power_mask |= bits;
    } else {
        g_hdmi_tx_data.power_mask &= ~bits;
    }
    if (!g_hdmi_tx_data.pin_bound) return 0;
    if (g_hdmi_tx_data.gpio.read(&g_hdmi_tx_data.pin, &level)) return -EIO;
    if ((level != 0) != (g_hdmi_tx_data.power_mask != 0)) return g_hdmi_tx_data.gpio.write(&g_hdmi_tx_data.pin, on);
    return 0;
}

// Answers from the mask, not from the pin's level: 1 if at least one of the given bits is on.
int hdmi_tx_get_hw_power(u32 bits, int* out) {
    if (!out) return -EINVAL;
    *out = (g_hdmi_tx_data.power_mask & bits) != 0;
    return 0;
}

// The field is described by an unshifted mask and its shift. With mask 0x00F0 and shift 4, value 5
// turns 0x1234 into 0x1254, and reading that field back gives 5.
int hdmi_tx_set_status_flags(struct hdmi_tx_status_field field, u16 value) {
    unsigned long flags;

    if (field.mask == 0 || field.shift > 15) return -EINVAL;
    local_irq_save(flags);
    g_hdmi_tx_data.status = (u16)((g_hdmi_tx_data.status & ~field.mask) | ((value << field.shift) & field.mask));
    local_irq_restore(flags);
    return 0;
}

int hdmi_tx_get_status_flags(struct hdmi_tx_status_field field) {
    if (field.mask == 0 || field.shift > 15) return -EINVAL;
    return (g_hdmi_tx_data.status & field.mask) >> field.shift;
}

// The interrupt state is saved in one global field, so lock and unlock must pair without nesting:
// an inner lock would overwrite the outer state, and interrupts would stay off after the last
// unlock.
void hdmi_tx_executor_lock(void) { local_irq_save(g_hdmi_tx_data.lock_flags); }

void hdmi_tx_executor_unlock(void) { local_irq_restore(g_hdmi_tx_data.lock_flags); }

// ---- module ---------------------------------------------------------------------------------------------

int hdmi_tx_init_module(void) {
    int rc;

    // The shadow and the operation tables are filled before the thread starts, as jobs depend on
    // both.
    hdmi_tx_reset_shadow();
    hdmi_host_get_tx_operations(&g_hdmi_tx_data.slot[0]);
    hdmi_host_get_apb_operations(&g_hdmi_tx_data.slot[1]);
    hdmi_host_get_gpio_operations(&g_hdmi_tx_data.gpio);
    g_hdmi_tx_data.power_mask = 0;
    g_hdmi_tx_data.status = 0;
    rc = hdmi_tx_init_worker();
    if (rc < 0) return rc;
    // The board binds no power pin: the open reports -ENODEV, and the pin stays unbound.
    g_hdmi_tx_data.pin_bound = g_hdmi_tx_data.gpio.open(&g_hdmi_tx_data.pin, NULL) == 0;
    return 0;
}

void hdmi_tx_exit_module(void) {
    if (g_hdmi_tx_data.pin_bound) g_hdmi_tx_data.gpio.release(&g_hdmi_tx_data.pin);
    g_hdmi_tx_data.pin_bound = 0;
    hdmi_tx_release_worker();
}
