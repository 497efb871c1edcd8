// The hot-plug and receiver-sense watch: tasks that read the levels and change bits every
// 100 ticks until the awaited finding, and switch the output off when the sink goes.
#include "drivers/avlink/hdmi_core.h"
#include "drivers/avlink/hdmi_core_regs.h"

#define HDMI_HPD_LEVEL 0x40   // 7242[6]
#define HDMI_RSEN_LEVEL 0x20  // 7242[5]
#define HDMI_HPD_CHANGE 0x80  // 7296[7]
#define HDMI_RSEN_CHANGE 0x40 // 7296[6]

static int hdmi_core_chk_hpd_state(struct hdmi_tx_connection* conn) {
    hdmi_core_task_of(conn)->detection = (conn->buffer[0] & HDMI_HPD_LEVEL) ? HDMI_DETECT_HPD : HDMI_DETECT_HPD_LOST;
    return HDMI_TX_DONE;
}

static int hdmi_core_chk_rsen_state(struct hdmi_tx_connection* conn) {
    struct hdmi_core_task* task = hdmi_core_task_of(conn);

    hdmi_core_chk_hpd_state(conn);
    if (task->detection == HDMI_DETECT_HPD) task->detection = (conn->buffer[0] & HDMI_RSEN_LEVEL) ? HDMI_DETECT_RSEN : HDMI_DETECT_RSEN_LOST;
    return HDMI_TX_DONE;
}

static int hdmi_core_chk_hpd_int(struct hdmi_tx_connection* conn) {
    struct hdmi_core_task* task = hdmi_core_task_of(conn);

    if (task->detection != HDMI_DETECT_HPD_LOST && (conn->buffer[0] & HDMI_HPD_CHANGE)) task->detection = HDMI_DETECT_HPD_LOST;
    return HDMI_TX_DONE;
}

static int hdmi_core_chk_rsen_int(struct hdmi_tx_connection* conn) {
    struct hdmi_core_task* task = hdmi_core_task_of(conn);

    hdmi_core_chk_hpd_int(conn);
    if (task->detection != HDMI_DETECT_HPD_LOST && task->detection != HDMI_DETECT_RSEN_LOST &&
        (conn->buffer[0] & HDMI_RSEN_CHANGE))
        task->detection = HDMI_DETECT_RSEN_LOST;
    return HDMI_TX_DONE;
}

static const struct hdmi_tx_cell hdmi_core_detect_timer_cells[] = {
    {HDMI_TX_TIMER, NULL, 100, NULL},
};
static const struct hdmi_tx_cell hdmi_core_detect_hpd_cells[] = {
    {HDMI_TX_READ_ASYNC, &addr_7242_6, HDMI_TX_NO_VALUE, hdmi_core_chk_hpd_state},
};
static const struct hdmi_tx_cell hdmi_core_detect_rsen_cells[] = {
    {HDMI_TX_READ_ASYNC, &addr_7242_5, HDMI_TX_NO_VALUE, hdmi_core_chk_rsen_state},
};
static const struct hdmi_tx_cell hdmi_core_observe_hpd_cells[] = {
    {HDMI_TX_READ_ASYNC, &addr_7296_7, HDMI_TX_NO_VALUE, hdmi_core_chk_hpd_int},
};
static const struct hdmi_tx_cell hdmi_core_observe_rsen_cells[] = {
    {HDMI_TX_READ_ASYNC, &addr_7296_6, HDMI_TX_NO_VALUE, hdmi_core_chk_rsen_int},
};
static const struct hdmi_tx_cell hdmi_core_clear_hpd_int_cells[] = {
    {HDMI_TX_WRITE_ASYNC, &addr_7296, 0x80, NULL},
};
static const struct hdmi_tx_cell hdmi_core_clear_rsen_int_cells[] = {
    {HDMI_TX_WRITE_ASYNC, &addr_7296, 0x40, NULL},
};

// The cells of each watch task, by id 12..15.
static const struct {
    const struct hdmi_tx_cell* first;
    int first_count;
    const struct hdmi_tx_cell* second;  // null: none
    int second_count;
} hdmi_core_watch_cells[] = {
    {HDMI_CELLS(hdmi_core_detect_hpd_cells), NULL, 0},
    {HDMI_CELLS(hdmi_core_detect_hpd_cells), HDMI_CELLS(hdmi_core_observe_hpd_cells)},
    {HDMI_CELLS(hdmi_core_detect_rsen_cells), HDMI_CELLS(hdmi_core_observe_hpd_cells)},
    {HDMI_CELLS(hdmi_core_detect_rsen_cells), HDMI_CELLS(hdmi_core_observe_rsen_cells)},
};

static int hdmi_core_add_watch_cells(struct hdmi_tx_connection* conn, int id) {
    const auto& w = hdmi_core_watch_cells[id - HDMI_TASK_DETECT_HPD];
    int rc = hdmi_tx_add_exec_cell_ptr(conn, w.first, w.first_count);

    if (rc == 0 && w.second) rc = hdmi_tx_add_exec_cell_ptr(conn, w.second, w.second_count);
    return rc;
}

static int hdmi_core_start_watch(struct hdmi_tx_connection* conn, int id) {
    int rc = hdmi_core_add_watch_cells(conn, id);
    return rc ? rc : hdmi_tx_run_executor(conn, hdmi_core_executor_do_next_cells);
}

int hdmi_core_task_detect_hpd(struct hdmi_tx_connection* conn, void* core) {
    (void)core;
    return hdmi_core_start_watch(conn, HDMI_TASK_DETECT_HPD);
}

int hdmi_core_task_observe_hpd(struct hdmi_tx_connection* conn, void* core) {
    (void)core;
    return hdmi_core_start_watch(conn, HDMI_TASK_OBSERVE_HPD);
}

int hdmi_core_task_detect_rsen(struct hdmi_tx_connection* conn, void* core) {
    (void)core;
    return hdmi_core_start_watch(conn, HDMI_TASK_DETECT_RSEN);
}

int hdmi_core_task_observe_rsen(struct hdmi_tx_connection* conn, void* core) {
    (void)core;
    return hdmi_core_start_watch(conn, HDMI_TASK_OBSERVE_RSEN);
}

// The sink has gone: the output is switched off and the transmitter left as unplugged.
static void hdmi_core_watch_unplugged(struct hdmi_tx_connection* conn) {
    int rc = hdmi_tx_add_exec_cell_ptr(conn, HDMI_CELLS(hdmi_core_tmds_off_cells));
    if (rc == 0) rc = hdmi_tx_add_exec_cell_ptr(conn, HDMI_CELLS(hdmi_core_un_plug_cells));
    hdmi_core_run_cells(conn, rc, hdmi_core_executor_on_completed);
}

static void hdmi_core_watch_again(struct hdmi_tx_connection* conn, int id) {
    int rc = hdmi_tx_add_exec_cell_ptr(conn, HDMI_CELLS(hdmi_core_detect_timer_cells));
    if (rc == 0) rc = hdmi_core_add_watch_cells(conn, id);
    hdmi_core_run_cells(conn, rc, hdmi_core_executor_do_next_cells);
}

void hdmi_core_watch_next(struct hdmi_tx_connection* conn) {
    struct hdmi_core_task* task = hdmi_core_task_of(conn);
    int state = task->detection;

    switch (task->id) {
        case HDMI_TASK_DETECT_HPD:
            if (state == HDMI_DETECT_HPD) {
                hdmi_core_run_cells(conn, hdmi_tx_add_exec_cell_ptr(conn, HDMI_CELLS(hdmi_core_clear_hpd_int_cells)),
                                    hdmi_core_executor_on_completed);
                return;
            }
            break;
        case HDMI_TASK_OBSERVE_HPD:
            if (state == HDMI_DETECT_HPD_LOST) {
                hdmi_core_watch_unplugged(conn);
                return;
            }
            break;
        case HDMI_TASK_DETECT_RSEN:
            if (state == HDMI_DETECT_RSEN) {
                hdmi_core_run_cells(conn, hdmi_tx_add_exec_cell_ptr(conn, HDMI_CELLS(hdmi_core_clear_rsen_int_cells)),
                                    hdmi_core_executor_on_completed);
                return;
            }
            if (state == HDMI_DETECT_HPD_LOST) {
                hdmi_core_watch_unplugged(conn);
                return;
            }
            break;
        case HDMI_TASK_OBSERVE_RSEN:
            if (state == HDMI_DETECT_RSEN_LOST) {
                hdmi_core_executor_on_completed(conn, 0);
                return;
            }
            if (state == HDMI_DETECT_HPD_LOST) {
                hdmi_core_watch_unplugged(conn);
                return;
            }
            break;
        default: hdmi_core_executor_on_completed(conn, -EIO); return;
    }
    hdmi_core_watch_again(conn, task->id);
}
