// The CEC core of avlink_drv: the camera as a playback device on the HDMI link. Clients
// (one per open of /dev/cec) post requests that a state chart runs on the shared work
// queue; the transmitter's CEC controller is driven by register programs on two executor
// connections; results and events come back as 12-byte notifications.
#pragma once

#include "drivers/avlink/hdmi_tx.h"
#include "platform/klib/list.h"
#include "platform/klib/timer.h"
#include "platform/klib/wait.h"
#include "platform/klib/workqueue.h"

// Notification codes.
#define CEC_NOTE_ERROR 0
#define CEC_NOTE_POWER 2
#define CEC_NOTE_STATUS 3
#define CEC_NOTE_SENT 4
#define CEC_NOTE_TV 6
#define CEC_NOTE_ACTIVE 7
#define CEC_NOTE_KEY_PRESSED 8
#define CEC_NOTE_KEY_RELEASED 9
#define CEC_NOTE_KEY_REPEAT 10
#define CEC_NOTE_KEY_TIMEOUT 11
#define CEC_NOTE_DECK 12
#define CEC_NOTE_PLAY 13
#define CEC_NOTE_LGC_ADDR 14
#define CEC_NOTE_STANDBY 15
#define CEC_NOTE_FAULT 16

// States.
#define CEC_ST_POWER_OFF 0
#define CEC_ST_WAIT_HPD_STATUS 1
#define CEC_ST_WAIT_UPDATE_PHY_ADDR 2
#define CEC_ST_ALLOCATE_LGC_ADDR 3
#define CEC_ST_LINE_CONTROL_RECV 4
#define CEC_ST_LINE_CONTROL_FULL 5
#define CEC_STATES 6

// Controller tasks.
#define CEC_TASK_NONE 0
#define CEC_TASK_POWER_OFF 1
#define CEC_TASK_POWER_ON 2
#define CEC_TASK_ALLOC_LGC_ADDR 3
#define CEC_TASK_SEND_MESSAGE 4
#define CEC_TASK_CHANGE_LGC_ADDR 5
#define CEC_TASK_WAIT_UPDATE 6
#define CEC_TASK_LINE_CONTROL_RECV 7
#define CEC_TASK_LINE_CONTROL_FULL 8
#define CEC_TASKS 9

#define CEC_SLOT_DETECT 0
#define CEC_SLOT_REQUEST 1
#define CEC_REQ_POWER 0
#define CEC_REQ_LGC_ADDR 1
#define CEC_NO_ADDRESS 15

struct CecClient;
typedef void (*cec_core_callback)(const void* record, int length, void* user);

struct cec_frame_record {
    u8 length;  // 1..16
    u8 frame[16];
};
struct cec_register_record {
    u32 operation;  // 0 write, 1 read
    u16 address;
    u8 value;
    u8 unused;
};
struct cec_device_status {
    u32 polling_ms;
    u16 phys_addr;
    u8 lgc_addr;
    u8 osd_name[15];
    u8 unused[2];
    u32 key_interval_ms;
};
static_assert(sizeof(struct cec_frame_record) == 17, "frame record layout");
static_assert(sizeof(struct cec_register_record) == 8, "register record layout");
static_assert(sizeof(struct cec_device_status) == 28, "device status layout");

#define CEC_IOC_CONNECT 0xC0044301u
#define CEC_IOC_POWER 0xC0044302u
#define CEC_IOC_STATUS 0xC0044303u
#define CEC_IOC_REQUEST 0xC0044304u
#define CEC_IOC_SEND 0xC0114304u
#define CEC_IOC_REGISTER 0xC0084305u
#define CEC_IOC_CYCLE_TIME 0xC0044306u
#define CEC_IOC_KEY_INTERVAL 0xC004430Au
#define CEC_IOC_GET_ABORT 0xC004430Bu
#define CEC_IOC_LGC_ADDR 0xC001430Eu
#define CEC_MINOR 28

struct CecClient* cec_core_open(cec_core_callback callback, void* user);
int cec_core_release(struct CecClient* client);
int cec_core_set_connect(struct CecClient* client, u32 mask);
int cec_core_set_power(struct CecClient* client, u32 power);
int cec_core_set_status(struct CecClient* client, u32 status);
int cec_core_set_request(struct CecClient* client, u32 request);
int cec_core_set_send(struct CecClient* client, const struct cec_frame_record* frame);
int cec_core_set_lgc_addr(struct CecClient* client, u32 address);
int cec_core_set_cycle_time(struct CecClient* client, u32 ms);
int cec_core_set_key_interval(struct CecClient* client, u32 ms);
int cec_core_set_register(struct CecClient* client, struct cec_register_record* record);
int cec_core_set_device_status(struct CecClient* client, const struct cec_device_status* record);
int cec_core_get_abort_flag(void);
void cec_core_set_abort_flag(int value);
int cec_core_get_logical_address(void);
bool cec_core_is_registed(struct CecClient* client);
bool cec_core_is_connected(struct CecClient* client, u32 code);

// The chart's words, for the dump.
struct cec_chart_data {
    u8 transing;
    u8 pausing;
    int current;
    int final_state;
    u8 pending;
    int destination;
    int step;
    int active;
    int requests[2];  // occupied slots: 1
    int task[2];      // DETECT, REQUEST
    int cancel[2];
};
void cec_core_get_chart(struct cec_chart_data* out);
extern const char* const cec_core_state_names[CEC_STATES];
extern const char* const cec_core_task_names[CEC_TASKS];

int cec_core_init_module(void);
void cec_core_exit_module(void);
int cec_dev_init(void);
void cec_dev_exit(void);
