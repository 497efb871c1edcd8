// The CEC core's message layer: the commands the camera knows, the send and response
// queues, sequences such as One Touch Play, answers to received frames, the remote key
// model and the polling, key and response timers.
#include <cstring>

#include "drivers/avlink/cec_internal.h"
#include "platform/bytes/byte_order.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

#define CEC_DIRECT 0
#define CEC_BROADCAST 1
#define CEC_EITHER 2

enum { CMD_POLL, CMD_ACTIVE, CMD_TEXT_VIEW_ON, CMD_INACTIVE, CMD_REQUEST_ACTIVE, CMD_ROUTING_CHANGE, CMD_STREAM_PATH,
       CMD_STANDBY, CMD_GIVE_PHYS, CMD_REPORT_PHYS, CMD_DECK, CMD_PLAY, CMD_GIVE_OSD, CMD_SET_OSD, CMD_MENU_REQUEST,
       CMD_MENU_STATUS, CMD_KEY_PRESSED, CMD_KEY_RELEASED, CMD_GIVE_POWER, CMD_REPORT_POWER, CMD_FEATURE_ABORT,
       CMD_ROUTING_INFO, CMD_MENU_LANGUAGE, CMD_VENDOR_ID, CMD_COUNT };
static_assert(CMD_ACTIVE == CEC_CMD_ACTIVE_SOURCE && CMD_REPORT_PHYS == CEC_CMD_REPORT_PHYSICAL_ADDR, "command indices");

// Feature Abort reasons.
#define CEC_ABORT_UNRECOGNIZED 0
#define CEC_ABORT_WRONG_MODE 1
#define CEC_ABORT_REFUSED 4

struct cec_command {
    int opcode;  // -1: none (a poll)
    u8 length;   // the shortest frame of it, header and opcode included
    u8 addressing;
    // A received frame of it, once its length and addressing passed; none: not taken.
    void (*analyze)(const u8* frame, int length);
    // Sending it: the pre function may refuse (non-zero), the post function sees the send
    // result (0 acknowledged, 1 not, 2 ended without a send), the response function sees
    // the frames received while an answer to it is awaited.
    int (*pre)(struct CecTxEntry* entry);
    int (*post)(struct CecTxEntry* entry, int result);
    void (*resp)(struct CecTxEntry* entry, const u8* frame, int length);
};

static void cec_core_analyze_ActiveSource(const u8* frame, int length);
static void cec_core_analyze_RequestActiveSource(const u8* frame, int length);
static void cec_core_analyze_RoutingChange(const u8* frame, int length);
static void cec_core_analyze_SetStreamPath(const u8* frame, int length);
static void cec_core_analyze_Standby(const u8* frame, int length);
static void cec_core_analyze_GivePhysicalAddress(const u8* frame, int length);
static void cec_core_analyze_DeckControl(const u8* frame, int length);
static void cec_core_analyze_Play(const u8* frame, int length);
static void cec_core_analyze_GiveOSDName(const u8* frame, int length);
static void cec_core_analyze_MenuRequest(const u8* frame, int length);
static void cec_core_analyze_UserControlPressed(const u8* frame, int length);
static void cec_core_analyze_UserControlReleased(const u8* frame, int length);
static void cec_core_analyze_GiveDevicePowerStatus(const u8* frame, int length);
static void cec_core_analyze_FeatureAbort(const u8* frame, int length);
static void cec_core_analyze_accepted(const u8* frame, int length);
static int cec_core_pre_InactiveSource(struct CecTxEntry* entry);
static int cec_core_post_PollingMessage(struct CecTxEntry* entry, int result);
static int cec_core_post_ActiveSource(struct CecTxEntry* entry, int result);
static int cec_core_post_InactiveSource(struct CecTxEntry* entry, int result);
static int cec_core_post_GiveDevicePowerStatus(struct CecTxEntry* entry, int result);
static void cec_core_resp_GiveDevicePowerStatus(struct CecTxEntry* entry, const u8* frame, int length);

#define CEC_ROW(opcode, length, addressing, analyze) {opcode, length, addressing, analyze, NULL, NULL, NULL}
static const struct cec_command cec_commands[CMD_COUNT] = {
    {-1, 1, CEC_DIRECT, NULL, NULL, cec_core_post_PollingMessage, NULL},
    {0x82, 4, CEC_BROADCAST, cec_core_analyze_ActiveSource, NULL, cec_core_post_ActiveSource, NULL},
    CEC_ROW(0x0D, 2, CEC_DIRECT, NULL),
    {0x9D, 4, CEC_DIRECT, NULL, cec_core_pre_InactiveSource, cec_core_post_InactiveSource, NULL},
    CEC_ROW(0x85, 2, CEC_BROADCAST, cec_core_analyze_RequestActiveSource),
    CEC_ROW(0x80, 6, CEC_BROADCAST, cec_core_analyze_RoutingChange),
    CEC_ROW(0x86, 4, CEC_BROADCAST, cec_core_analyze_SetStreamPath),
    CEC_ROW(0x36, 2, CEC_EITHER, cec_core_analyze_Standby),
    CEC_ROW(0x83, 2, CEC_DIRECT, cec_core_analyze_GivePhysicalAddress),
    CEC_ROW(0x84, 5, CEC_BROADCAST, cec_core_analyze_accepted),
    CEC_ROW(0x42, 3, CEC_DIRECT, cec_core_analyze_DeckControl),
    CEC_ROW(0x41, 3, CEC_DIRECT, cec_core_analyze_Play),
    CEC_ROW(0x46, 2, CEC_DIRECT, cec_core_analyze_GiveOSDName),
    CEC_ROW(0x47, 3, CEC_DIRECT, NULL),
    CEC_ROW(0x8D, 3, CEC_DIRECT, cec_core_analyze_MenuRequest),
    CEC_ROW(0x8E, 3, CEC_DIRECT, NULL),
    CEC_ROW(0x44, 3, CEC_DIRECT, cec_core_analyze_UserControlPressed),
    CEC_ROW(0x45, 2, CEC_DIRECT, cec_core_analyze_UserControlReleased),
    {0x8F, 2, CEC_DIRECT, cec_core_analyze_GiveDevicePowerStatus, NULL, cec_core_post_GiveDevicePowerStatus,
     cec_core_resp_GiveDevicePowerStatus},
    CEC_ROW(0x90, 3, CEC_DIRECT, cec_core_analyze_accepted),
    CEC_ROW(0x00, 4, CEC_DIRECT, cec_core_analyze_FeatureAbort),
    CEC_ROW(0x81, 4, CEC_BROADCAST, cec_core_analyze_accepted),
    CEC_ROW(0x32, 5, CEC_BROADCAST, cec_core_analyze_accepted),
    CEC_ROW(0x87, 5, CEC_BROADCAST, cec_core_analyze_accepted),
};
#undef CEC_ROW

struct cec_sequence {
    u8 commands[5];
    u8 count;
    int (*pre)(struct CecTxEntry* entry);
    int (*post)(struct CecTxEntry* entry, int result);
};

static int cec_core_pre_InactiveStatus(struct CecTxEntry* entry);
static int cec_core_post_OneTouchPlay(struct CecTxEntry* entry, int result);
static int cec_core_post_sequence(struct CecTxEntry* entry, int result);
#define CEC_SEQ_ACTIVE_STATUS 2
#define CEC_SEQ_WAKE_UP_TV 3
static const struct cec_sequence cec_sequences[4] = {
    {{CMD_TEXT_VIEW_ON, CMD_ACTIVE, CMD_MENU_STATUS, CMD_GIVE_POWER}, 4, NULL, cec_core_post_OneTouchPlay},
    {{CMD_MENU_STATUS, CMD_INACTIVE}, 2, cec_core_pre_InactiveStatus, cec_core_post_sequence},
    {{CMD_ACTIVE, CMD_MENU_STATUS}, 2, NULL, cec_core_post_sequence},
    {{CMD_KEY_PRESSED, CMD_GIVE_POWER, CMD_TEXT_VIEW_ON, CMD_ACTIVE, CMD_MENU_STATUS}, 5, NULL, cec_core_post_OneTouchPlay},
};

static const u8 cec_valid_keys[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x09, 0x0A, 0x0B, 0x0D,
                                    0x2C, 0x44, 0x45, 0x46, 0x48, 0x49, 0x4B, 0x4C};
#define CEC_KEY_TICKS 55   // 550 ms
#define CEC_RES_TICKS 100  // 1 s
#define CEC_TV 0
#define CEC_POWER_ON 0
#define CEC_UI_POWER 0x40
#define CEC_PLAYBACK_DEVICE 4

static bool is_sequence(const struct CecTxEntry* e) { return e->type == 0 || e->type == 2; }

// The command an entry sends now: a sequence's current step, or the single command; -1 for
// a raw frame.
static int current_command(const struct CecTxEntry* e) {
    if (is_sequence(e)) {
        const struct cec_sequence* s = &cec_sequences[e->index];
        return e->step < s->count ? s->commands[e->step] : s->commands[s->count - 1];
    }
    return e->type == 1 ? e->index : -1;
}

static bool cec_state_queues(void) {
    int f = cec_core_final_state();
    return f == CEC_ST_WAIT_UPDATE_PHY_ADDR || f == CEC_ST_ALLOCATE_LGC_ADDR || f == CEC_ST_LINE_CONTROL_FULL;
}

static struct CecTxEntry* cec_new_entry(int type, int index, struct CecClient* client) {
    struct CecTxEntry* e = (struct CecTxEntry*)kzalloc(sizeof *e, GFP_ATOMIC);
    if (!e) return NULL;
    e->type = type;
    e->index = index;
    e->client = client;
    e->code = CEC_NOTE_SENT;
    e->header = 0xF0;  // the own address to the TV
    return e;
}

static void cec_append(struct CecTxEntry* e, struct list_head* queue) {
    unsigned long flags;
    local_irq_save(flags);
    list_add_tail(&e->link, queue);
    local_irq_restore(flags);
}

int cec_core_set_tx_request(int type, int index, struct CecClient* client) {
    if (!cec_state_queues()) return -EIO;
    struct CecTxEntry* e = cec_new_entry(type, index, client);
    if (!e) return -ENOMEM;
    cec_append(e, &CecStatus.send_queue);
    return 0;
}

int cec_core_set_tx_raw(struct CecClient* client, const struct cec_frame_record* frame) {
    if (!cec_state_queues()) return -EIO;
    struct CecTxEntry* e = cec_new_entry(3, 0, client);
    if (!e) return -ENOMEM;
    e->raw = *frame;
    e->header = frame->frame[0];
    cec_append(e, &CecStatus.send_queue);
    return 0;
}

int cec_core_set_tx_response(int type, int index, u8 destination, u8 initiator, u8 first, u8 second) {
    if (!cec_state_queues()) return 0;
    struct CecTxEntry* e = cec_new_entry(type, index, NULL);
    if (!e) {
        cec_core_error_notice(-ENOMEM);
        return -ENOMEM;
    }
    e->header = (u8)(initiator << 4 | (destination & 0x0F));
    e->abort_opcode = first;
    e->abort_reason = second;
    cec_append(e, &CecStatus.response_queue);
    int rc = cec_core_request_state_chart(CEC_KIND_SEND, NULL, 0, 0);
    if (rc) cec_core_error_notice(rc);
    return rc;
}

bool cec_core_tx_waiting(void) {
    struct CecTxEntry* e;
    unsigned long flags;
    bool waiting = false;

    local_irq_save(flags);
    if (!list_empty(&CecStatus.response_queue)) waiting = true;
    if (!waiting && !list_empty(&CecStatus.send_queue)) {
        e = list_first_entry(&CecStatus.send_queue, struct CecTxEntry, link);
        waiting = e->answer != 1;
    }
    local_irq_restore(flags);
    return waiting;
}

// Takes the entry off its queue and tells its originator.
static void cec_finish(struct CecTxEntry* e, int result) {
    unsigned long flags;
    local_irq_save(flags);
    list_del_init(&e->link);
    local_irq_restore(flags);
    cec_core_on_completed(e->client, e->code, result, e->index);
    kfree(e);
}

static void cec_put_phys_addr(u8* frame, int* n) {
    frame[(*n)++] = (u8)(CecStatus.phys_addr >> 8);
    frame[(*n)++] = (u8)CecStatus.phys_addr;
}

int cec_core_create_tx_message(struct CecTxEntry* e, u8* frame, int room) {
    int n = 0;

    if (!e || !frame || room < 16) return -EINVAL;
    if (e->type == 3) {
        if (e->raw.length < 1 || e->raw.length > 16) return -EINVAL;
        memcpy(frame, e->raw.frame, e->raw.length);
        // Initiator 15 in a queued header stands for the own address, here as elsewhere.
        if ((frame[0] >> 4) == 0x0F) frame[0] = (u8)(CecStatus.lgc_addr << 4 | (frame[0] & 0x0F));
        return e->raw.length;
    }
    int command = current_command(e);
    const struct cec_command* c = &cec_commands[command];
    u8 destination = c->addressing == CEC_BROADCAST ? 0x0F : (u8)(e->header & 0x0F);
    frame[n++] = (u8)(CecStatus.lgc_addr << 4 | destination);
    if (c->opcode >= 0) frame[n++] = (u8)c->opcode;
    switch (command) {
        case CMD_ACTIVE:
        case CMD_INACTIVE: cec_put_phys_addr(frame, &n); break;
        case CMD_REPORT_PHYS:
            cec_put_phys_addr(frame, &n);
            frame[n++] = CEC_PLAYBACK_DEVICE;
            break;
        case CMD_SET_OSD:
            for (int i = 0; i < 14 && CecStatus.osd_name[i]; i++) frame[n++] = CecStatus.osd_name[i];
            break;
        case CMD_MENU_STATUS: frame[n++] = (u8)CecStatus.menu_status; break;
        case CMD_KEY_PRESSED: frame[n++] = CEC_UI_POWER; break;
        case CMD_REPORT_POWER: frame[n++] = CEC_POWER_ON; break;
        case CMD_FEATURE_ABORT:
            frame[n++] = e->abort_opcode;
            frame[n++] = e->abort_reason;
            break;
        default: break;
    }
    return n;
}

// A sequence's own pre function, else the current command's.
static int cec_pre(struct CecTxEntry* e) {
    if (is_sequence(e) && cec_sequences[e->index].pre) return cec_sequences[e->index].pre(e);
    int command = current_command(e);
    if (command < 0 || !cec_commands[command].pre) return 0;
    return cec_commands[command].pre(e);
}

struct CecTxEntry* cec_core_get_tx_message_data(u8* frame, int* length) {
    for (;;) {
        struct CecTxEntry* e = NULL;
        unsigned long flags;

        local_irq_save(flags);
        if (!list_empty(&CecStatus.response_queue))
            e = list_first_entry(&CecStatus.response_queue, struct CecTxEntry, link);
        else if (!list_empty(&CecStatus.send_queue))
            e = list_first_entry(&CecStatus.send_queue, struct CecTxEntry, link);
        local_irq_restore(flags);
        if (!e) return NULL;
        u8 initiator = e->header >> 4;
        if (CecStatus.lgc_addr == CEC_NO_ADDRESS || (initiator != 0x0F && initiator != CecStatus.lgc_addr)) {
            cec_finish(e, -EIO);
            continue;
        }
        if (e->answer == 1) return NULL;
        if (e->answer == 2 || e->answer == 3) {
            cec_core_set_tx_send_result(e, 2);
            continue;
        }
        int rc = cec_pre(e);
        if (rc) {
            cec_finish(e, rc);
            continue;
        }
        *length = cec_core_create_tx_message(e, frame, 16);
        if (*length <= 0) {
            cec_finish(e, -EINVAL);
            continue;
        }
        cec_core_tx_log_set(frame, *length);
        return e;
    }
}

void cec_core_set_tx_send_result(struct CecTxEntry* e, int result) {
    int rc;

    if (!e) return;
    // A result 2 follows no send of its own: the frame sent last was recorded with its result.
    if (result != 2) cec_core_tx_log_result(result);
    if (is_sequence(e)) {
        rc = cec_sequences[e->index].post(e, result);
    } else {
        int command = current_command(e);
        const struct cec_command* c = command >= 0 ? &cec_commands[command] : NULL;
        rc = c && c->post ? c->post(e, result) : (result == 0 ? 0 : -EIO);
    }
    if (rc > 0) return;  // more steps follow
    cec_finish(e, rc == 0 ? 0 : -EIO);
}

// ---- the response timer -----------------------------------------------------------------------------------

static struct CecTxEntry* cec_send_head(void) {
    return list_empty(&CecStatus.send_queue) ? NULL : list_first_entry(&CecStatus.send_queue, struct CecTxEntry, link);
}

static void cec_core_set_res_timer(int retries) {
    unsigned long flags;
    local_irq_save(flags);
    CecStatus.res_retry = retries;
    mod_timer(&CecStatus.response_timer, jiffies + CEC_RES_TICKS);
    local_irq_restore(flags);
}

static void cec_core_stop_res_timer(void) {
    unsigned long flags;
    local_irq_save(flags);
    del_timer(&CecStatus.response_timer);
    CecStatus.res_retry = 0;
    struct CecTxEntry* head = cec_send_head();
    if (head && head->answer == 1) head->answer = 3;
    local_irq_restore(flags);
    cec_core_request_state_chart(CEC_KIND_SEND, NULL, 0, 0);
}

// Runs in timer context: asks the TV again, or gives the answer up after the last retry.
static void cec_core_res_timer_expired(unsigned long) {
    struct CecTxEntry* head = cec_send_head();
    if (!head || head->answer != 1) return;
    if (CecStatus.res_retry-- <= 1) {
        CecStatus.res_retry = 0;
        head->answer = 3;
        cec_core_request_state_chart(CEC_KIND_SEND, NULL, 0, 0);
        return;
    }
    cec_core_set_tx_response(1, CMD_GIVE_POWER, CEC_TV, 0x0F, 0, 0);
    mod_timer(&CecStatus.response_timer, jiffies + CEC_RES_TICKS);
}

// ---- pre and post functions ----------------------------------------------------------------------------------

static int cec_core_pre_InactiveSource(struct CecTxEntry*) { return CecStatus.active_source ? 0 : -EAGAIN; }

static int cec_command_pre(struct CecTxEntry* e) {
    int command = current_command(e);
    return command >= 0 && cec_commands[command].pre ? cec_commands[command].pre(e) : 0;
}

static int cec_core_pre_InactiveStatus(struct CecTxEntry* e) {
    if (!CecStatus.active_source) return -EAGAIN;
    CecStatus.menu_status = 1;  // deactivated
    return cec_command_pre(e);
}

static int cec_core_post_ActiveSource(struct CecTxEntry*, int result) {
    if (result == 0) cec_core_on_received(CEC_NOTE_ACTIVE, 0, 1);
    return 0;
}

static int cec_core_post_InactiveSource(struct CecTxEntry*, int result) {
    if (result == 0) cec_core_on_received(CEC_NOTE_ACTIVE, 0, 0);
    return 0;
}

static int cec_core_post_GiveDevicePowerStatus(struct CecTxEntry*, int result) {
    if (result == 1) cec_core_stop_res_timer();
    return 0;
}

static int cec_core_post_PollingMessage(struct CecTxEntry*, int result) {
    if (CecStatus.polling_cycle) mod_timer(&CecStatus.polling_timer, jiffies + CecStatus.polling_cycle);
    if (result == 0) {
        CecStatus.poll_missed = 0;
        cec_core_on_received(CEC_NOTE_TV, 0, 1);
    } else if (result == 1) {
        // One missed poll may be a disturbed line: absence takes two in a row.
        if (CecStatus.poll_missed) cec_core_on_received(CEC_NOTE_TV, 0, 0);
        CecStatus.poll_missed = 1;
    }
    return 0;
}

static int cec_command_post(struct CecTxEntry* e, int result) {
    const struct cec_command* c = &cec_commands[current_command(e)];
    return c->post ? c->post(e, result) : 0;
}

static int cec_core_post_sequence(struct CecTxEntry* e, int result) {
    int rc = cec_command_post(e, result);
    if (rc) return rc;
    if (result != 0) return -EIO;
    e->step++;
    return cec_sequences[e->index].count - e->step;
}

static int cec_core_post_OneTouchPlay(struct CecTxEntry* e, int result) {
    int count = cec_sequences[e->index].count;
    int rc = cec_command_post(e, result);
    if (rc) return rc;
    if (current_command(e) != CMD_GIVE_POWER) {
        if (result != 0) return -EIO;
        e->step++;
        return count - e->step;
    }
    switch (result) {
        case 0:  // asked: the answer is awaited, the step stays
            e->answer = 1;
            cec_core_set_res_timer(e->type == 2 ? 20 : 5);
            return count - e->step;
        case 2:  // the answer state ended
            if (e->answer == 3) return -EIO;
            e->answer = 0;
            e->step++;
            return count - e->step;
        default: return -EIO;
    }
}

// ---- answers ---------------------------------------------------------------------------------------------

static void cec_core_resp_GiveDevicePowerStatus(struct CecTxEntry* head, const u8* frame, int length) {
    unsigned long flags;
    bool wake = false;

    local_irq_save(flags);
    if (frame[1] == 0x90 && length >= 3) {
        switch (frame[2]) {
            case 0: head->answer = 2; break;  // on
            case 1:                           // standby
            case 3:                           // on to standby
                wake = head->type != 2;
                head->answer = 3;
                break;
            default: break;  // standby to on: it is coming
        }
    } else if (frame[1] == 0x00 && length >= 3 && frame[2] == 0x8F) {
        head->answer = 3;
    }
    int answer = head->answer;
    local_irq_restore(flags);
    if (wake) {
        int rc = cec_core_set_tx_request(2, CEC_SEQ_WAKE_UP_TV, NULL);
        if (rc == -ENOMEM) cec_core_error_notice(rc);
    }
    if (answer != 1) {
        local_irq_save(flags);
        del_timer(&CecStatus.response_timer);
        CecStatus.res_retry = 0;
        local_irq_restore(flags);
        cec_core_request_state_chart(CEC_KIND_SEND, NULL, 0, 0);
    }
}

// An accepted frame, shown to the send queue's head when that awaits an answer. The head
// is freed only on the executor's thread, which runs this too.
static void cec_core_receive_response(const u8* frame, int length) {
    unsigned long flags;

    local_irq_save(flags);
    struct CecTxEntry* head = cec_send_head();
    int command = head && head->answer == 1 ? current_command(head) : -1;
    void (*resp)(struct CecTxEntry*, const u8*, int) = command >= 0 ? cec_commands[command].resp : NULL;
    if (head && head->answer == 1 && !resp) head->answer = 0;
    local_irq_restore(flags);
    if (resp) resp(head, frame, length);
}

// ---- received frames: replies ---------------------------------------------------------------------------------

static bool cec_core_is_device_on_active_path(u16 other) {
    u16 own = CecStatus.phys_addr;
    if (other == own) return true;
    for (int nibbles = 1; nibbles <= 3; nibbles++) {
        u16 mask = (u16)(0xFFFF << (4 * nibbles));
        if (other == (own & mask)) return true;
    }
    return false;
}

static u8 cec_initiator(const u8* frame) { return frame[0] >> 4; }
static bool cec_from_unregistered(const u8* frame) { return cec_initiator(frame) == 0x0F; }
static u16 cec_address_at(const u8* frame, int at) { return (u16)ByteOrder_ReadBE16(frame + at); }

static void cec_reply(int command, u8 to, u8 first = 0, u8 second = 0) {
    cec_core_set_tx_response(1, command, to, 0x0F, first, second);
}
static void cec_abort(u8 to, u8 opcode, u8 reason) { cec_reply(CMD_FEATURE_ABORT, to, opcode, reason); }

static void cec_core_analyze_accepted(const u8*, int) {}

static void cec_core_analyze_ActiveSource(const u8*, int) { cec_core_on_received(CEC_NOTE_ACTIVE, 0, 0); }

static void cec_core_analyze_RequestActiveSource(const u8* frame, int) {
    if (CecStatus.active_source) cec_core_set_tx_response(2, CEC_SEQ_ACTIVE_STATUS, cec_initiator(frame), 0x0F, 0, 0);
}

static void cec_core_analyze_RoutingChange(const u8* frame, int) {
    u16 old_address = cec_address_at(frame, 2), new_address = cec_address_at(frame, 4);
    if (CecStatus.active_source && cec_core_is_device_on_active_path(old_address) &&
        !cec_core_is_device_on_active_path(new_address))
        cec_core_on_received(CEC_NOTE_ACTIVE, 0, 0);
}

static void cec_core_analyze_SetStreamPath(const u8* frame, int) {
    if (cec_address_at(frame, 2) == CecStatus.phys_addr)
        cec_core_set_tx_response(2, CEC_SEQ_ACTIVE_STATUS, cec_initiator(frame), 0x0F, 0, 0);
    else if (CecStatus.active_source)
        cec_core_on_received(CEC_NOTE_ACTIVE, 0, 0);
}

static void cec_core_analyze_Standby(const u8*, int) { cec_core_on_received(CEC_NOTE_STANDBY, 0, 0); }

static void cec_core_analyze_GivePhysicalAddress(const u8*, int) { cec_reply(CMD_REPORT_PHYS, 0x0F); }

// Deck Control and Play: only the active source with the sink plugged takes them.
static void cec_deck_request(const u8* frame, bool valid, int note) {
    if (cec_from_unregistered(frame)) return;
    if (!(CecStatus.hpd && CecStatus.active_source))
        cec_abort(cec_initiator(frame), frame[1], CEC_ABORT_WRONG_MODE);
    else if (valid)
        cec_core_on_received(note, 0, frame[2]);
    else
        cec_abort(cec_initiator(frame), frame[1], CEC_ABORT_REFUSED);
}

static void cec_core_analyze_DeckControl(const u8* frame, int) {
    cec_deck_request(frame, frame[2] >= 1 && frame[2] <= 3, CEC_NOTE_DECK);
}

static void cec_core_analyze_Play(const u8* frame, int) { cec_deck_request(frame, frame[2] == 0x24 || frame[2] == 0x25, CEC_NOTE_PLAY); }

static void cec_core_analyze_GiveOSDName(const u8* frame, int) {
    if (cec_from_unregistered(frame)) return;
    if (CecStatus.osd_name[0])
        cec_reply(CMD_SET_OSD, cec_initiator(frame));
    else
        cec_abort(cec_initiator(frame), 0x46, CEC_ABORT_UNRECOGNIZED);
}

static void cec_core_analyze_MenuRequest(const u8* frame, int) {
    if (!cec_from_unregistered(frame)) cec_reply(CMD_MENU_STATUS, cec_initiator(frame));
}

static void cec_core_analyze_GiveDevicePowerStatus(const u8* frame, int) {
    if (!cec_from_unregistered(frame)) cec_reply(CMD_REPORT_POWER, cec_initiator(frame));
}

static void cec_core_analyze_FeatureAbort(const u8* frame, int) {
    if (frame[2] == 0xFF) CecStatus.abort_flag = 1;  // the TV refused the Abort message
}

// ---- received frames: the remote keys -----------------------------------------------------------------------------

static bool cec_valid_key(u8 key) {
    for (u8 k : cec_valid_keys)
        if (k == key) return true;
    return false;
}

static void cec_core_analyze_UserControlPressed(const u8* frame, int) {
    struct CecStatus* s = &CecStatus;
    u8 key = frame[2];

    if (cec_from_unregistered(frame) || !cec_valid_key(key)) return;
    if (s->key_state == CEC_NOTE_KEY_PRESSED) {
        if (key == s->key_code) {
            mod_timer(&s->key_timer, jiffies + CEC_KEY_TICKS);
            return;
        }
        del_timer(&s->repeat_timer);
        cec_core_on_received(CEC_NOTE_KEY_RELEASED, 0, s->key_code);
    } else if (s->key_state == CEC_NOTE_KEY_TIMEOUT && key != s->key_code) {
        cec_core_on_received(CEC_NOTE_KEY_RELEASED, 0, s->key_code);
    }
    cec_core_on_received(CEC_NOTE_KEY_PRESSED, 0, key);
    mod_timer(&s->key_timer, jiffies + CEC_KEY_TICKS);
    if (s->key_interval) mod_timer(&s->repeat_timer, jiffies + s->key_interval);
}

static void cec_core_analyze_UserControlReleased(const u8* frame, int) {
    if (cec_from_unregistered(frame)) return;
    del_timer(&CecStatus.key_timer);
    del_timer(&CecStatus.repeat_timer);
    cec_core_on_received(CEC_NOTE_KEY_RELEASED, 0, CecStatus.key_code);
}

// Timer context: a held key times out once, then counts as released.
static void cec_key_timer_expired(unsigned long) {
    struct CecStatus* s = &CecStatus;
    if (s->key_state == CEC_NOTE_KEY_PRESSED) {
        del_timer(&s->repeat_timer);
        mod_timer(&s->key_timer, jiffies + CEC_KEY_TICKS);
        cec_core_on_received(CEC_NOTE_KEY_TIMEOUT, 0, s->key_code);
    } else {
        del_timer(&s->repeat_timer);
        cec_core_on_received(CEC_NOTE_KEY_RELEASED, 0, s->key_code);
    }
}

static void cec_repeat_timer_expired(unsigned long) {
    struct CecStatus* s = &CecStatus;
    if (s->key_state != CEC_NOTE_KEY_PRESSED || !s->key_interval) return;
    cec_core_on_received(CEC_NOTE_KEY_REPEAT, 0, s->key_code);
    mod_timer(&s->repeat_timer, jiffies + s->key_interval);
}

void cec_core_stop_key_timers(void) {
    del_timer(&CecStatus.key_timer);
    del_timer(&CecStatus.repeat_timer);
}

// ---- TV polling ----------------------------------------------------------------------------------------------

static void cec_polling_timer_expired(unsigned long) { cec_core_set_polling_cycle(); }

void cec_core_set_polling_cycle(void) {
    del_timer(&CecStatus.polling_timer);
    if (CecStatus.polling_cycle == 0 || CecStatus.detect_save) return;
    int rc = cec_core_set_tx_request(1, CMD_POLL, NULL);
    if (rc == 0) rc = cec_core_request_state_chart(CEC_KIND_SEND, NULL, 0, 0);
    if (rc) cec_core_error_notice(rc);
}

// ---- received frames -------------------------------------------------------------------------------------------

void cec_core_analyze_rx_message(const u8* frame, int length) {
    if (!frame || length < 2) return;  // a poll
    cec_core_rx_log_set(frame, length);
    u8 destination = frame[0] & 0x0F;
    bool broadcast = destination == 0x0F;
    if (!broadcast && destination != CecStatus.lgc_addr) return;

    const struct cec_command* c = NULL;
    for (const struct cec_command& row : cec_commands) {
        if (row.analyze && row.opcode == frame[1]) {
            c = &row;
            break;
        }
    }
    if (!c) {
        if (!broadcast && !cec_from_unregistered(frame)) cec_abort(cec_initiator(frame), frame[1], CEC_ABORT_UNRECOGNIZED);
        return;
    }
    if (length < c->length) return;
    if (broadcast ? c->addressing == CEC_DIRECT : c->addressing == CEC_BROADCAST) return;
    c->analyze(frame, length);
    cec_core_receive_response(frame, length);
}

void cec_core_release_all(void) {
    struct CecTxEntry *e, *next;
    struct list_head sends;
    unsigned long flags;

    del_timer(&CecStatus.key_timer);
    del_timer(&CecStatus.polling_timer);
    del_timer(&CecStatus.response_timer);
    del_timer(&CecStatus.repeat_timer);
    INIT_LIST_HEAD(&sends);
    local_irq_save(flags);
    list_for_each_entry_safe(e, next, &CecStatus.send_queue, link) list_move_tail(&e->link, &sends);
    list_for_each_entry_safe(e, next, &CecStatus.response_queue, link) {
        list_del(&e->link);
        kfree(e);
    }
    local_irq_restore(flags);
    list_for_each_entry_safe(e, next, &sends, link) cec_finish(e, -EIO);
}

void cec_core_msg_init(void) {
    INIT_LIST_HEAD(&CecStatus.send_queue);
    INIT_LIST_HEAD(&CecStatus.response_queue);
    setup_timer(&CecStatus.polling_timer, cec_polling_timer_expired, 0);
    setup_timer(&CecStatus.key_timer, cec_key_timer_expired, 0);
    setup_timer(&CecStatus.repeat_timer, cec_repeat_timer_expired, 0);
    setup_timer(&CecStatus.response_timer, cec_core_res_timer_expired, 0);
}
