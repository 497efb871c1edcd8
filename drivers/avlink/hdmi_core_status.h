// The HDMI core's state chart, its two task records and its clients' requests: events move
// the chart's final state, the chart walks towards it step by step, and steps start the
// register tasks whose completions resume it on the kernel's shared work queue.
#pragma once

#include "drivers/avlink/hdmi_core.h"
#include "drivers/avlink/hdmi_edid.h"
#include "platform/klib/wait.h"
#include "platform/klib/workqueue.h"

// States.
#define HDMI_ST_POWER_OFF 0
#define HDMI_ST_HPD_DETECT_WAIT 1
#define HDMI_ST_EDID_ANALYZE 2
#define HDMI_ST_RSEN_DETECT_WAIT 3
#define HDMI_ST_OUTPUT_SETTING_WAIT 4
#define HDMI_ST_OUTPUTTING 5
#define HDMI_STATES 6

// Events.
#define HDMI_EV_POWER_OFF 0
#define HDMI_EV_POWER_ON 1
#define HDMI_EV_TMDS_OFF 2
#define HDMI_EV_TMDS_ON 3
#define HDMI_EV_EDID_DONE 4
#define HDMI_EV_HPD_LOST 5
#define HDMI_EV_HPD 6
#define HDMI_EV_RSEN_LOST 7
#define HDMI_EV_RSEN 8
#define HDMI_EVENTS 9

// Request slots, in priority order.
#define HDMI_SLOT_POWER 0
#define HDMI_SLOT_TMDS_OFF 1
#define HDMI_SLOT_RESO 2
#define HDMI_SLOT_AUDIO 3
#define HDMI_SLOT_XVYCC 4
#define HDMI_SLOT_SRCDEV 5
#define HDMI_SLOT_CONTENT 6
#define HDMI_SLOT_DIMENSION 7
#define HDMI_SLOT_TMDS_ON 8
#define HDMI_SLOTS 9
#define HDMI_SLOT_NONE (-1)

// Task categories.
#define HDMI_CAT_DETECT 0
#define HDMI_CAT_REQUEST 1
#define HDMI_CATEGORIES 2

// Notification kinds.
#define HDMI_KIND_ERROR 0
#define HDMI_KIND_MONITOR 1
#define HDMI_KIND_RSEN 2
#define HDMI_KIND_POWER 3
#define HDMI_KIND_XVYCC 6
#define HDMI_KIND_SRCDEV 7
#define HDMI_KIND_AUDIO 8
#define HDMI_KIND_CONTENT 9
#define HDMI_KIND_DIMENSION 10

// Request codes (the handler the chart runs).
#define HDMI_REQ_POWER_OFF 0
#define HDMI_REQ_POWER_ON 1
#define HDMI_REQ_TMDS_OFF 2
#define HDMI_REQ_TMDS_ON 3
#define HDMI_REQ_RESO 4
#define HDMI_REQ_AUDIO 5
#define HDMI_REQ_XVYCC 6
#define HDMI_REQ_SRCDEV 7
#define HDMI_REQ_CONTENT 8
#define HDMI_REQ_DIMENSION 9
#define HDMI_REQUEST_CODES 10

struct hdmi_core_client;
struct hdmi_core_request {
    struct hdmi_core_client* client;
    int kind;
    int value;
};

typedef int (*hdmi_core_step)(int resume);
struct hdmi_core_vector {
    const hdmi_core_step* steps;
    int length;
};

struct hdmi_core_chart {
    u8 transing;
    u8 final_changed;
    u8 hold;
    int current;
    int final_state;
    const struct hdmi_core_vector* vector;
    int transing_to;
    int step;
    int active;  // the slot whose task runs, or HDMI_SLOT_NONE
    struct hdmi_core_request* slots[HDMI_SLOTS];
    int task_id[HDMI_CATEGORIES];
    int stop[HDMI_CATEGORIES];
    struct hdmi_core_data* core;
};

struct hdmi_core_completion {
    int id;
    int result;
    int detection;
    int category;
    struct work_struct work;
};

extern const char* const hdmi_core_state_names[HDMI_STATES];
extern const char* const hdmi_core_task_names[HDMI_TASK_IDS];
extern const char* const hdmi_core_slot_names[HDMI_SLOTS];

int hdmi_core_status_initialize(struct hdmi_core_data* core);
void hdmi_core_status_finalize(void);
int hdmi_core_task_initialize(void);
void hdmi_core_task_finalize(void);
void hdmi_core_change_final_status(int event);
int hdmi_core_start_task(int id, struct hdmi_core_data* core, int category,
                         void (*callback)(int id, int result, int detection, int category));
void hdmi_core_stop_task(int id);
// The chart's request handlers by request code; run on the shared work queue.
int hdmi_core_run_request(int code, struct hdmi_core_request* request);
void hdmi_core_get_state_chart_data(struct hdmi_core_chart* buffer);
// The task ids running in each category (0 none), for the dump.
bool hdmi_core_task_may_start(int state, int id);

// ---- the core's clients (requests and notifications) -----------------------------------------------

typedef void (*hdmi_core_notify)(const void* record, int length, void* context);
struct Shdmi_read_data {
    s32 kind;
    s32 result;
    s32 value;
};
static_assert(sizeof(struct Shdmi_read_data) == 12, "notification record layout");
// The unit of a write to /dev/hdmi: the device-status record.
struct Shdmi_write_data {
    u8 source_device;  // the SPD InfoFrame's source device information code
    u8 product[HDMI_DEVICE_STATUS - 1];  // NUL-padded; the last byte is forced to NUL
};
static_assert(sizeof(struct Shdmi_write_data) == HDMI_DEVICE_STATUS, "device status layout");

struct hdmi_register_access {
    u32 direction;  // 0 write, 1 read
    u32 address;
    u32 count;      // 1..16
    u8 data[16];
};

struct hdmi_core_client* hdmi_core_open(hdmi_core_notify notify, void* context);
int hdmi_core_release(struct hdmi_core_client* handle);
int hdmi_core_set_connect(struct hdmi_core_client* handle, const u32* mask);
int hdmi_core_get_monitor_status(struct hdmi_core_client* handle, struct hdmi_monitor_status* record);
int hdmi_core_set_power(struct hdmi_core_client* handle, int value);
int hdmi_core_set_tmds(struct hdmi_core_client* handle, int value);
int hdmi_core_set_reso(struct hdmi_core_client* handle, const struct hdmi_reso_data* record);
int hdmi_core_set_xvycc(struct hdmi_core_client* handle, const struct Shdmi_xvycc_data* record);
int hdmi_core_set_srcdev(struct hdmi_core_client* handle, int value);
int hdmi_core_set_audio(struct hdmi_core_client* handle, const struct Shdmi_audio_data* record);
int hdmi_core_set_content(struct hdmi_core_client* handle, int value);
int hdmi_core_set_dimension(struct hdmi_core_client* handle, int value);
int hdmi_core_set_device_status(struct hdmi_core_client* handle, const u8* bytes);
int hdmi_core_set_register(struct hdmi_core_client* handle, struct hdmi_register_access* record);
int hdmi_core_set_ctmode(struct hdmi_core_client* handle, int value);

void hdmi_core_on_changed(int kind, int result, int value, struct hdmi_core_client* requester);
void hdmi_core_change_edge(int kind, int value);
void hdmi_core_request_on_completed(struct hdmi_core_request* request, int result);
// Ends a request that was overtaken before it was carried out: its client alone hears
// {kind, result, value}; the kind's last value stays what the output last reported.
void hdmi_core_request_overtaken(struct hdmi_core_request* request, int result);

int hdmi_core_init_module(void);
void hdmi_core_exit_module(void);
int hdmi_dev_init(void);
void hdmi_dev_exit(void);

#define HDMI_MINOR 14
#define HDMI_IOC(n) (0xC0044800u + (n))
