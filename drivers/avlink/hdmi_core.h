// The HDMI core's register tasks: a task record runs its cells on its own executor
// connection and reports its end through the record's callback.
#pragma once

#include "drivers/avlink/hdmi_tx.h"

// Task ids.
#define HDMI_TASK_ANALYZE_EDID 3

// Detection states the read callbacks leave in the task record.
#define HDMI_DETECT_NONE 0
#define HDMI_DETECT_DDC_DONE 1

struct hdmi_core_task {
    struct list_head link;
    struct hdmi_tx_connection conn;  // its owner pointer refers back to this record
    int id;
    int detection;
    void* core;
    int category;
    void (*callback)(int id, int result, int detection, int category);
    u8 stopping;
};

// The EDID task's read control: stage 1 waits for the transmitter's DDC-done flag, 3
// reads the block buffer, 4 finished.
struct hdmi_core_edid_control {
    u32 stage;
    u8 rereads;
    u8 ready_waits;
    struct hdmi_reg_desc scratch;  // the block buffer's read address
};
extern struct hdmi_core_edid_control hdmi_core_edid_ctrl;

// Task body 3: reads the sink's EDID (at most three attempts) into the information record.
int hdmi_core_task_edid_init(struct hdmi_tx_connection* conn, void* core);

// Completions of a task's job: the task ends with the result, or decides its next cells.
void hdmi_core_executor_on_completed(struct hdmi_tx_connection* conn, int result);
void hdmi_core_executor_do_next_cells(struct hdmi_tx_connection* conn, int result);
