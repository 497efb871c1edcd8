// What the CEC core's parts share: the status block, clients, queue entries, and the calls
// between the controller tasks, the chart, the message layer and the frame history.
#pragma once

#include "drivers/avlink/cec.h"

struct CecClient {
    struct list_head link;
    cec_core_callback callback;
    void* user;
    u32 mask;
    struct work_struct release;
    int gone;
};

struct CecTxEntry {
    struct list_head link;
    int type;  // 0 client sequence, 1 single command, 2 core sequence, 3 raw frame
    int index;
    struct CecClient* client;
    int code;
    u8 header;
    int step;
    int answer;  // 0 none, 1 awaiting, 2 received, 3 failed
    u8 abort_opcode;
    u8 abort_reason;
    struct cec_frame_record raw;
};

struct CecStatus {
    struct list_head clients;
    struct list_head send_queue;
    struct list_head response_queue;
    struct timer_list polling_timer;
    struct timer_list key_timer;
    struct timer_list repeat_timer;
    struct timer_list response_timer;
    unsigned long polling_cycle;  // ticks
    u16 phys_addr;
    u8 lgc_addr;
    u8 osd_name[15];
    unsigned long key_interval;  // ticks
    int last_error;
    int detect;
    int active_source;
    int key_state;
    int key_code;
    int key_expired;  // the key timer ran out once
    int abort_flag;
    int res_retry;
    int power;
    int hpd;
    int detect_save;
    int menu_status;
    int notified_lgc;
    int poll_missed;
};
extern struct CecStatus CecStatus;
const struct CecStatus* cec_core_get_status(void);

// Notifications.
void cec_core_on_completed(struct CecClient* client, int code, int first, int second);
void cec_core_on_received(int code, int first, int second);
// To the client alone, whatever its mask, and no stored value changed.
void cec_core_notify_client(struct CecClient* client, int code, int first, int second);
void cec_core_error_notice(int err);

// Controller tasks.
int cec_core_task_initialize(void);
void cec_core_task_finalize(void);
int cec_core_start_task(int number, int data, int slot, void (*callback)(int, int, int, int));
void cec_core_stop_task(int number);
bool cec_core_send_busy(void);
int cec_core_register_read(u32 address, u8* buffer, int count);
int cec_core_register_write(u32 address, const u8* buffer, int count);

// The chart.
void cec_core_initialize(void);
int cec_core_status_initialize(void);
void cec_core_status_finalize(void);
int cec_core_request_state_chart(int kind, struct CecClient* client, int code, int argument);
// The same in two steps: the work item made (null: no memory), then queued or freed.
struct cec_post;
struct cec_post* cec_core_post_alloc(int kind, struct CecClient* client, int code, int argument);
void cec_core_post_queue(struct cec_post* post);
void cec_core_post_free(struct cec_post* post);
int cec_core_final_state(void);
#define CEC_KIND_POWER_OFF 0
#define CEC_KIND_POWER_ON 1
#define CEC_KIND_HPD_HI 2
#define CEC_KIND_HPD_LO 3
#define CEC_KIND_WAIT_UPDATE 4
#define CEC_KIND_SEND 5
#define CEC_KIND_LGC_ADDR 6

// The message layer.
int cec_core_set_tx_request(int type, int index, struct CecClient* client);
int cec_core_set_tx_raw(struct CecClient* client, const struct cec_frame_record* frame);
int cec_core_set_tx_response(int type, int index, u8 destination, u8 initiator, u8 first, u8 second);
struct CecTxEntry* cec_core_get_tx_message_data(u8* frame, int* length);
// Builds the entry's frame into `frame` (room: at least 16 bytes); its length or -EINVAL.
int cec_core_create_tx_message(struct CecTxEntry* entry, u8* frame, int room);
void cec_core_set_tx_send_result(struct CecTxEntry* entry, int result);
void cec_core_analyze_rx_message(const u8* frame, int length);
void cec_core_release_all(void);
bool cec_core_tx_waiting(void);
void cec_core_set_polling_cycle(void);
void cec_core_stop_key_timers(void);
void cec_core_msg_init(void);
#define CEC_CMD_ACTIVE_SOURCE 1
#define CEC_CMD_REPORT_PHYSICAL_ADDR 9
#define CEC_SEQ_ONE_TOUCH_PLAY 0
#define CEC_SEQ_INACTIVE_SOURCE 1

// The frame history and /proc/driver/cec.
void cec_core_proc_log_init(void);
void cec_core_tx_log_set(const u8* frame, int length);
void cec_core_tx_log_result(int result);
void cec_core_rx_log_set(const u8* frame, int length);
int cec_core_proc_create(void);
void cec_core_proc_remove(void);
