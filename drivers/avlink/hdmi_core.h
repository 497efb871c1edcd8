// The HDMI core's register tasks: a task record runs its cells on its own executor
// connection and reports its end through the record's callback.
#pragma once

#include "drivers/avlink/hdmi_tx.h"

// Task ids.
#define HDMI_TASK_ANALYZE_EDID 3
#define HDMI_TASK_DETECT_HPD 12
#define HDMI_TASK_OBSERVE_HPD 13
#define HDMI_TASK_DETECT_RSEN 14
#define HDMI_TASK_OBSERVE_RSEN 15

// Detection states the read callbacks leave in the task record.
#define HDMI_DETECT_NONE 0
#define HDMI_DETECT_DDC_DONE 1
// ... and the hot-plug and receiver-sense watch's findings.
#define HDMI_DETECT_HPD_LOST 1    // hot plug absent, or a hot-plug change seen
#define HDMI_DETECT_RSEN_LOST 2   // hot plug present, receiver sense absent or changed
#define HDMI_DETECT_RSEN 3        // receiver sense present
#define HDMI_DETECT_HPD 4         // hot plug present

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

static inline struct hdmi_core_task* hdmi_core_task_of(struct hdmi_tx_connection* conn) {
    return (struct hdmi_core_task*)conn->owner;
}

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

// Task bodies 12..15: the watch polls every 100 ticks until its level or change is seen.
int hdmi_core_task_detect_hpd(struct hdmi_tx_connection* conn, void* core);
int hdmi_core_task_observe_hpd(struct hdmi_tx_connection* conn, void* core);
int hdmi_core_task_detect_rsen(struct hdmi_tx_connection* conn, void* core);
int hdmi_core_task_observe_rsen(struct hdmi_tx_connection* conn, void* core);
void hdmi_core_watch_next(struct hdmi_tx_connection* conn);

#define HDMI_CELLS(table) table, (int)ARRAY_SIZE(table)
// Runs what was queued (queued: 0, or the queueing's error) with the completion; a failure
// ends the task with it.
void hdmi_core_run_cells(struct hdmi_tx_connection* conn, int queued, void (*completion)(struct hdmi_tx_connection*, int));

// Completions of a task's job: the task ends with the result, or decides its next cells.
void hdmi_core_executor_on_completed(struct hdmi_tx_connection* conn, int result);
void hdmi_core_executor_do_next_cells(struct hdmi_tx_connection* conn, int result);

// ---- the core's shared record ---------------------------------------------------------------------

#define HDMI_NOTIFY_KINDS 11
#define HDMI_DEVICE_STATUS 18  // byte 0 the source device code, 1..17 the product name

struct hdmi_reso_data {
    s32 format;  // 0 480i/576i, 1 480p/576p, 2 1080i, 3 720p, 4 1080p
    s32 aspect;
    s32 system;
    s32 colour_space;  // 1 YCbCr, 2 RGB
    s32 sink_kind;     // 1 HDMI, 2 DVI
};
struct Shdmi_xvycc_data {
    s32 on;
    s32 colorimetry;
    u8 gamut[28];
};
struct Shdmi_audio_data {
    u32 mute;
    u32 ac3;
    u32 frequency;  // 0 48 kHz, 1 32 kHz
};
static_assert(sizeof(struct hdmi_reso_data) == 20, "resolution record layout");
static_assert(sizeof(struct Shdmi_xvycc_data) == 36, "xvYCC record layout");
static_assert(sizeof(struct Shdmi_audio_data) == 12, "audio record layout");

struct hdmi_core_data {
    struct list_head clients;
    void* proc_holder;
    int last[HDMI_NOTIFY_KINDS];
    int power;
    int tmds;
    struct hdmi_reso_data reso;
    struct Shdmi_xvycc_data xvycc;
    struct Shdmi_audio_data audio;
    u8 device_status[HDMI_DEVICE_STATUS];
    int content;
    int dimension;  // 253: 2D
    int ctmode;
};
extern struct hdmi_core_data Ghdmi_data;

// What 0x7200 read at the last power on: 0x80 the upper compatible generation.
extern u8 hdmi_core_device_id;
#define HDMI_DEVICE_UPPER 0x80

// Tables more than one task queues.
#define HDMI_TMDS_OFF_CELLS 19
#define HDMI_UN_PLUG_CELLS 8
extern const struct hdmi_tx_cell hdmi_core_tmds_off_cells[HDMI_TMDS_OFF_CELLS];
extern const struct hdmi_tx_cell hdmi_core_un_plug_cells[HDMI_UN_PLUG_CELLS];

// Task bodies 1, 2, 4 and 5: power off and on, TMDS off and on.
int hdmi_core_task_power_off(struct hdmi_tx_connection* conn, void* core);
int hdmi_core_task_power_on(struct hdmi_tx_connection* conn, void* core);
int hdmi_core_task_tmds_off(struct hdmi_tx_connection* conn, void* core);
int hdmi_core_task_tmds_on(struct hdmi_tx_connection* conn, void* core);
// Task body 6: the stored resolution setting programmed; 1080p on the base generation
// ends with -EINVAL.
int hdmi_core_task_reso(struct hdmi_tx_connection* conn, void* core);
// Resolution id 1..14 of a setting, or -EINVAL for a field out of range.
int hdmi_core_resolution_id(const struct hdmi_reso_data* reso);
// Queues the audio clock shadows of resolution id at the frequency (0 48 kHz, 1 32 kHz).
int hdmi_core_queue_audio_clock(struct hdmi_tx_connection* conn, int id, u32 frequency);

// Task bodies 7..11: audio, xvYCC, source device, content type and 3D mode from the stored
// settings (content above 4 and 3D modes other than 253 and 8 refused with -EINVAL).
int hdmi_core_task_audio(struct hdmi_tx_connection* conn, void* core);
int hdmi_core_task_xvycc(struct hdmi_tx_connection* conn, void* core);
int hdmi_core_task_srcdev(struct hdmi_tx_connection* conn, void* core);
int hdmi_core_task_content(struct hdmi_tx_connection* conn, void* core);
int hdmi_core_task_dimension(struct hdmi_tx_connection* conn, void* core);
// What the audio task queues, each step on its own: the mode (AC-3 or linear PCM), the
// resolution's audio clock with the frequency writes, and the end of the audio mute.
int hdmi_core_add_cells_audio_mode(struct hdmi_tx_connection* conn, const struct hdmi_core_data* data);
int hdmi_core_add_cells_audio_freq(struct hdmi_tx_connection* conn, const struct hdmi_core_data* data);
int hdmi_core_add_cells_audio_mute_off(struct hdmi_tx_connection* conn);

// Synchronous register access through host slot 0, outside any task; set_register_sync sets
// a field's shadow and writes its whole byte.
int hdmi_core_register_read(u32 address, u8* buffer, int count);
int hdmi_core_register_write(u32 address, const u8* buffer, int count);
int hdmi_core_set_register_sync(const struct hdmi_reg_desc* desc, int value);
// Task bodies by task id (0 none), each called with (executor connection, core record).
#define HDMI_TASK_IDS 16
typedef int (*hdmi_core_task_body)(struct hdmi_tx_connection* conn, void* core);
extern const hdmi_core_task_body add_exec_list[HDMI_TASK_IDS];

#define HDMI_KIND_TMDS 4
#define HDMI_KIND_RESO 5
// The values of the content-type and 3D-mode settings that have a meaning.
enum Ehdmi_ioctl_content_param {
    HDMI_CONTENT_NONE,
    HDMI_CONTENT_GRAPHICS,
    HDMI_CONTENT_PHOTO,
    HDMI_CONTENT_CINEMA,
    HDMI_CONTENT_GAME,
};
enum Ehdmi_ioctl_3d_param {
    HDMI_3D_SIDE_BY_SIDE = 8,  // side-by-side (half)
    HDMI_3D_OFF = 253,         // 2D
};
