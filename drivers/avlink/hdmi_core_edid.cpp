// The EDID task: fetch a segment through the transmitter, read its blocks 16 bytes at a
// time, parse each; a bad block or a sink that never answers is read again twice, then
// the defaults stand.
#include "drivers/avlink/hdmi_core.h"
#include "drivers/avlink/hdmi_core_regs.h"
#include "drivers/avlink/hdmi_edid.h"

// Counts 0 to 5 all pass the test, so a segment gets six waits, 120 ticks in all, after its first
// check of the flag.
#define HDMI_EDID_READY_WAITS 5  // waits of 20 ticks while the count is at most this
// Failures find the count at 0, 1 and 2: the first two start a re-read, the third falls back to
// the defaults.
#define HDMI_EDID_REREADS 1      // re-reads while the count is at most this
#define HDMI_EDID_BURST 16

// Tells hdmi_core_edid_next what the cells that just completed were for. Zero, left by the memset,
// matches no stage and ends the task with -EINVAL.
enum {
    HDMI_EDID_STAGE_DDC_WAIT = 1,
    HDMI_EDID_STAGE_READ = 3,
    HDMI_EDID_STAGE_DONE = 4,
};

// One instance, shared by the steps and the cell callbacks, so only one EDID task can run at a
// time. hdmi_core_task_edid_init clears it.
struct hdmi_core_edid_control hdmi_core_edid_ctrl;

// Works on the shadow, so it must hang on a cell that reads 7296. The answer is left in the task's
// detection for hdmi_core_edid_next.
static int hdmi_core_chk_edid_int(struct hdmi_tx_connection* conn) {
    hdmi_core_task_of(conn)->detection = (hdmi_tx_get_shadow_value(&addr_7296_2) & 0x04) ? HDMI_DETECT_DDC_DONE : HDMI_DETECT_NONE;
    return HDMI_TX_DONE;
}

static int hdmi_core_edid_segment(struct hdmi_tx_connection* conn) {
    (void)conn;
    // A segment holds two 128-byte blocks: blocks 2 and 3 give segment 1. Only the shadow changes
    // here; the table's next cell sends it.
    hdmi_tx_set_shadow_value(&addr_72C4, (int)(hdmi_core_edid_next_block() >> 1));
    return HDMI_TX_DONE;
}

static int hdmi_core_edid_set_buffer(struct hdmi_tx_connection* conn) {
    u8 bytes[HDMI_EDID_BURST];
    int rc = hdmi_tx_get_read_buffer(conn, bytes, sizeof bytes);

    if (rc < 0) return rc;
    hdmi_core_task_of(conn)->detection = hdmi_core_copyFIFO(bytes, rc);
    return HDMI_TX_DONE;
}

static int hdmi_core_edid_read_buffer(struct hdmi_tx_connection* conn) {
    struct hdmi_tx_cell cell;
    u32 fill = hdmi_core_edid_fill();

    // Odd blocks sit in the upper half of the segment: block 3 with 48 bytes already in reads from
    // 0x7E00 | 0x80 | 0x30 = 0x7EB0.
    hdmi_core_edid_ctrl.scratch.address = (u16)(0x7E00 | ((hdmi_core_edid_next_block() & 1) ? 0x80 : 0) | (fill & 0x7F));
    hdmi_core_edid_ctrl.scratch.mask = 0xFF;
    hdmi_core_edid_ctrl.scratch.shift = 0;
    // The descriptor lives in the control structure, not on the stack, so the pointer given to the
    // cell stays valid after this function returns. It has no shadow; hdmi_core_edid_set_buffer
    // fetches the bytes.
    hdmi_core_edid_ctrl.scratch.shadow = NULL;
    hdmi_tx_set_replace_data(&cell, HDMI_TX_READ_ASYNC_BURST, &hdmi_core_edid_ctrl.scratch, HDMI_TX_NO_VALUE,
                             hdmi_core_edid_set_buffer);
    hdmi_tx_set_replace_cell(conn, &cell);
    hdmi_tx_set_read_size(conn, HDMI_EDID_BURST);
    return HDMI_TX_DONE;
}

static const struct hdmi_tx_cell hdmi_core_hot_plug_cells[] = {
    {HDMI_TX_WRITE_ASYNC, &addr_7296, 0x7F, NULL},
    {HDMI_TX_WRITE_ASYNC, &addr_7241_6, 0, NULL},
    {HDMI_TX_WRITE_ASYNC, &addr_7294, 0xC4, NULL},
};

static const struct hdmi_tx_cell hdmi_core_edid_init_cells[] = {
    {HDMI_TX_WRITE_ASYNC, &addr_72C4, 0, NULL},
    {HDMI_TX_READ_ASYNC, &addr_7296_2, HDMI_TX_NO_VALUE, hdmi_core_chk_edid_int},
};

// The function cell must precede the as-is write, which sends the shadow it fills. 7296 is written
// before the new segment is requested, since the last cell polls that same flag.
static const struct hdmi_tx_cell hdmi_core_edid_next_segment_cells[] = {
    {HDMI_TX_WRITE_ASYNC, &addr_7296, 0x04, NULL},
    {HDMI_TX_FUNCTION, NULL, HDMI_TX_NO_VALUE, hdmi_core_edid_segment},
    {HDMI_TX_WRITE_ASYNC, &addr_72C4, HDMI_TX_SHADOW_AS_IS, NULL},
    {HDMI_TX_READ_ASYNC, &addr_7296_2, HDMI_TX_NO_VALUE, hdmi_core_chk_edid_int},
};

static const struct hdmi_tx_cell hdmi_core_edid_read_cells[] = {
    {HDMI_TX_REPLACE, NULL, HDMI_TX_NO_VALUE, hdmi_core_edid_read_buffer},
};

// Moves 7241_6 to 1 and back to 0, then repeats the segment and two settings from their shadows,
// so the same segment is asked for again.
static const struct hdmi_tx_cell hdmi_core_edid_reread_cells[] = {
    {HDMI_TX_WRITE_ASYNC, &addr_7296, 0x04, NULL},
    {HDMI_TX_WRITE_ASYNC, &addr_7241_6, 1, NULL},
    {HDMI_TX_WRITE_ASYNC, &addr_7241_6, 0, NULL},
    {HDMI_TX_WRITE_ASYNC, &addr_72C4, HDMI_TX_SHADOW_AS_IS, NULL},
    {HDMI_TX_WRITE_ASYNC, &addr_7294, HDMI_TX_SHADOW_AS_IS, NULL},
    {HDMI_TX_WRITE_ASYNC, &addr_72C9, HDMI_TX_SHADOW_AS_IS, NULL},
    {HDMI_TX_READ_ASYNC, &addr_7296_2, HDMI_TX_NO_VALUE, hdmi_core_chk_edid_int},
};

static const struct hdmi_tx_cell hdmi_core_edid_ready_wait_cells[] = {
    {HDMI_TX_TIMER, NULL, 20, NULL},
    {HDMI_TX_READ_ASYNC, &addr_7296_2, HDMI_TX_NO_VALUE, hdmi_core_chk_edid_int},
};

static const struct hdmi_tx_cell hdmi_core_edid_finalize_cells[] = {
    {HDMI_TX_WRITE_ASYNC, &addr_7294, 0xC0, NULL},
    {HDMI_TX_WRITE_ASYNC, &addr_7296, 0x04, NULL},
};

static void hdmi_core_edid_run(struct hdmi_tx_connection* conn, const struct hdmi_tx_cell* cells, int count,
                               void (*completion)(struct hdmi_tx_connection*, int)) {
    hdmi_core_run_cells(conn, hdmi_tx_add_exec_cell_ptr(conn, cells, count), completion);
}

static void hdmi_core_add_cells_edid_read(struct hdmi_tx_connection* conn) {
    hdmi_core_edid_ctrl.ready_waits = 0;
    // The 72C4 shadow names the segment now selected. Going from block 1 to 2 compares 0 with 1
    // and switches; once the flag is up the same test passes and the read starts.
    if (hdmi_tx_get_shadow_value(&addr_72C4) == (hdmi_core_edid_next_block() >> 1)) {
        hdmi_core_edid_ctrl.stage = HDMI_EDID_STAGE_READ;
        hdmi_core_edid_run(conn, HDMI_CELLS(hdmi_core_edid_read_cells), hdmi_core_executor_do_next_cells);
    } else {
        hdmi_core_edid_ctrl.stage = HDMI_EDID_STAGE_DDC_WAIT;
        hdmi_core_edid_run(conn, HDMI_CELLS(hdmi_core_edid_next_segment_cells), hdmi_core_executor_do_next_cells);
    }
}

static void hdmi_core_add_cells_edid_ready_int(struct hdmi_tx_connection* conn) {
    hdmi_core_edid_ctrl.ready_waits++;
    hdmi_core_edid_ctrl.stage = HDMI_EDID_STAGE_DDC_WAIT;
    hdmi_core_edid_run(conn, HDMI_CELLS(hdmi_core_edid_ready_wait_cells), hdmi_core_executor_do_next_cells);
}

static void hdmi_core_add_cells_edid_reread(struct hdmi_tx_connection* conn) {
    // Not reset between blocks: the whole task shares this budget, while the wait count starts
    // afresh.
    hdmi_core_edid_ctrl.rereads++;
    hdmi_core_edid_ctrl.ready_waits = 0;
    hdmi_core_edid_ctrl.stage = HDMI_EDID_STAGE_DDC_WAIT;
    hdmi_core_edid_run(conn, HDMI_CELLS(hdmi_core_edid_reread_cells), hdmi_core_executor_do_next_cells);
}

static void hdmi_core_add_cells_edid_finalize(struct hdmi_tx_connection* conn) {
    hdmi_core_edid_ctrl.stage = HDMI_EDID_STAGE_DONE;
    hdmi_core_edid_run(conn, HDMI_CELLS(hdmi_core_edid_finalize_cells), hdmi_core_executor_on_completed);
}

// A read that cannot succeed: again while re-reads are left, else the defaults stand.
static void hdmi_core_edid_give_up_or_retry(struct hdmi_tx_connection* conn) {
    if (hdmi_core_edid_ctrl.rereads > HDMI_EDID_REREADS) {
        // Puts the defaults back, as at the start of the task, which then ends through the usual
        // finalize cells.
        hdmi_core_edid_data_init();
        hdmi_core_add_cells_edid_finalize(conn);
    } else {
        hdmi_core_add_cells_edid_reread(conn);
    }
}

static void hdmi_core_edid_next(struct hdmi_tx_connection* conn) {
    struct hdmi_core_task* task = hdmi_core_task_of(conn);
    int rc;

    switch (hdmi_core_edid_ctrl.stage) {
        case HDMI_EDID_STAGE_DDC_WAIT:
            if (task->detection == HDMI_DETECT_DDC_DONE) {
                // Cleared before new cells run, as detection is a flag result in one stage and a
                // byte count in the other.
                task->detection = HDMI_DETECT_NONE;
                hdmi_core_add_cells_edid_read(conn);
            } else if (hdmi_core_edid_ctrl.ready_waits <= HDMI_EDID_READY_WAITS) {
                hdmi_core_add_cells_edid_ready_int(conn);
            } else {
                hdmi_core_edid_give_up_or_retry(conn);
            }
            return;
        case HDMI_EDID_STAGE_READ:
            // A block takes eight bursts; until then the read is queued again for the next 16
            // bytes.
            if (task->detection != HDMI_EDID_BLOCK) {
                hdmi_core_add_cells_edid_read(conn);
                return;
            }
            rc = hdmi_core_edid_parser();
            task->detection = HDMI_DETECT_NONE;
            // 0 means nothing more to fetch, -EAGAIN that another block is wanted; other results
            // reject the block.
            if (rc == 0) {
                hdmi_core_add_cells_edid_finalize(conn);
            } else if (rc == -EAGAIN) {
                hdmi_core_add_cells_edid_read(conn);
            } else {
                hdmi_core_edid_give_up_or_retry(conn);
            }
            return;
        default: hdmi_core_executor_on_completed(conn, -EINVAL); return;
    }
}

int hdmi_core_task_edid_init(struct hdmi_tx_connection* conn, void* core) {
    int rc;

    (void)core;
    hdmi_core_edid_data_init();
    memset(&hdmi_core_edid_ctrl, 0, sizeof hdmi_core_edid_ctrl);
    rc = hdmi_tx_add_exec_cell_ptr(conn, HDMI_CELLS(hdmi_core_hot_plug_cells));
    if (rc == 0) rc = hdmi_tx_add_exec_cell_ptr(conn, HDMI_CELLS(hdmi_core_edid_init_cells));
    if (rc == 0) rc = hdmi_tx_run_executor(conn, hdmi_core_executor_do_next_cells);
    if (rc) return rc;
    hdmi_core_edid_ctrl.stage = HDMI_EDID_STAGE_DDC_WAIT;
    return 0;
}

void hdmi_core_run_cells(struct hdmi_tx_connection* conn, int queued, void (*completion)(struct hdmi_tx_connection*, int)) {
    int rc = queued;
    if (rc == 0) rc = hdmi_tx_run_executor(conn, completion);
    // A completion has no caller to hand an error to, so a failed queue or start ends the task
    // here.
    if (rc) hdmi_core_executor_on_completed(conn, rc);
}

void hdmi_core_executor_do_next_cells(struct hdmi_tx_connection* conn, int result) {
    struct hdmi_core_task* task = hdmi_core_task_of(conn);

    if (result) {
        hdmi_core_executor_on_completed(conn, result);
        return;
    }
    // Relies on the four detect and observe ids being consecutive. Other tasks have no next step,
    // hence -EIO.
    if (task->id == HDMI_TASK_ANALYZE_EDID) {
        hdmi_core_edid_next(conn);
    } else if (task->id >= HDMI_TASK_DETECT_HPD && task->id <= HDMI_TASK_OBSERVE_RSEN) {
        hdmi_core_watch_next(conn);
    } else {
        hdmi_core_executor_on_completed(conn, -EIO);
    }
}
