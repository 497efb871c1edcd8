// The main controller: the thread that speaks Bulk-Only Transport with the host. Every
// input is a message; each state has a table of {event, handler} rows.
#include <algorithm>
#include <new>

#include "drivers/usbg/storage.h"
#include "platform/klib/completion.h"
#include "platform/klib/sched.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

namespace {

constexpr u32 kCbwSignature = 0x43425355;
constexpr u32 kCswSignature = 0x53425355;
constexpr u32 kCbwLength = 31;
constexpr u32 kCswLength = 13;
constexpr u8 kStay = 255;
constexpr unsigned long kCbwWaitJiffies = 100;

enum MainEvent {
    EV_PROBE = 1, EV_REMOVE, EV_START, EV_STOP, EV_MEDIA_REQ, EV_THREAD_STOPPED, EV_DRIVE_STARTED, EV_DRIVE_STOPPED,
    EV_MEDIA_DONE, EV_CBW, EV_CSW_SENT, EV_STEP, EV_DATA_IN_LAST, EV_DATA_IN_MORE, EV_DATA_OUT_FIRST, EV_DATA_OUT_MORE,
    EV_RESET, EV_RECOVERED, EV_IN_CLEARED, EV_OUT_CLEARED, EV_CBW_TIMER,
};

struct MainMsg {
    u32 event;
    s32 a;   // result or request status; logical unit for a media request
    u32 b;   // flag, actual length or residue; media status
    u32 c;   // command status
    u8* ptr; // buffer or data pointer
};
static_assert(sizeof(MainMsg) <= STORAGE_MBF_SLOT - 4, "a main-controller message fits its slot");

struct MainCb {
    u32 highest;
    u8 cbw[32];
    u8 csw[32];
    struct usb_ep* eps[2];  // 0 bulk-in, 1 bulk-out
    struct storage_cmd_record rec;
    u32 host_remaining;
    u8 stop_requested;
    u8 timer_armed;
    struct timer_list timer;
    u8 unit_not_ready;
    u8 cbw_queued;      // a CBW receive is queued or its completion not yet handled
    u32 cbw_reset_count; // storage_reset_count when that receive was queued
    // Steps asked of the drive controller whose callback has not come yet, and how many of
    // them belong to commands a Bulk-Only reset ended; both with interrupts disabled.
    u32 steps_out;
    u32 stale_steps;
};
MainCb* s_main = nullptr;

storage_thread* s_main_thread = nullptr;

void main_post(const MainMsg& msg) {
    if (s_main_thread == nullptr || snd_mbf(s_main_thread->mbf, &msg, sizeof msg) != 0) STORAGE_FAIL(STF_MAINCNT);
}

// ---- posting callbacks (any context) ------------------------------------------------------------

void stopThreadCb(int) { main_post(MainMsg{EV_THREAD_STOPPED, 0, 0, 0, nullptr}); }
void startCb(int result, u32 flag) { main_post(MainMsg{EV_DRIVE_STARTED, result, flag, 0, nullptr}); }
void stopCb(int) {
    if (s_main != nullptr && s_main->timer_armed) {
        del_timer(&s_main->timer);
        s_main->timer_armed = 0;
    }
    main_post(MainMsg{EV_DRIVE_STOPPED, 0, 0, 0, nullptr});
}
void setMediaStatusCb(int result, u32 flag) { main_post(MainMsg{EV_MEDIA_DONE, result, flag, 0, nullptr}); }
// A step of a command that a reset ended is dropped here: the host's next command may
// already wait for its own step, and must not take this one's data and status.
void sndCmdPacketCb(int result, u32 residue, u8 status, u8* data) {
    bool stale = false;
    unsigned long flags;
    local_irq_save(flags);
    if (s_main != nullptr) {
        if (s_main->steps_out > 0) --s_main->steps_out;
        stale = s_main->stale_steps > 0;
        if (stale) --s_main->stale_steps;
    }
    local_irq_restore(flags);
    if (stale) {
        STORAGE_STEP(STF_MAINCNT);
        return;
    }
    main_post(MainMsg{EV_STEP, result, residue, status, data});
}

void post_completion(u32 event, struct usb_ep* ep, struct usb_request* req, bool bulk_out) {
    (void)ep;
    int status = req->status;
    if (status != 0) {
        error_ep_request_put_message(status);
        if (!(bulk_out && status == -EOVERFLOW)) return;
        status = 0;
    }
    main_post(MainMsg{event, status, req->actual, 0, static_cast<u8*>(req->buf)});
}

void rcvCbwCb(struct usb_ep* ep, struct usb_request* req) { post_completion(EV_CBW, ep, req, true); }
void sndCswCb(struct usb_ep* ep, struct usb_request* req) { post_completion(EV_CSW_SENT, ep, req, false); }
void sndDataInCb(struct usb_ep* ep, struct usb_request* req) { post_completion(EV_DATA_IN_LAST, ep, req, false); }
void sndDataInContinueCb(struct usb_ep* ep, struct usb_request* req) {
    post_completion(EV_DATA_IN_MORE, ep, req, false);
}
void rcvDataOutCb(struct usb_ep* ep, struct usb_request* req) { post_completion(EV_DATA_OUT_FIRST, ep, req, true); }
void rcvDataOutContinueCb(struct usb_ep* ep, struct usb_request* req) {
    post_completion(EV_DATA_OUT_MORE, ep, req, true);
}

void receiveTimerEvent(unsigned long) {
    if (s_main != nullptr) s_main->timer_armed = 0;
    main_post(MainMsg{EV_CBW_TIMER, 0, 0, 0, nullptr});
}

// ---- shared actions ---------------------------------------------------------------------------------

struct usb_request* ep_req(struct usb_ep* ep) {
    auto* ctx = ep != nullptr ? static_cast<storage_ep_ctx*>(ep->driver_data) : nullptr;
    return ctx != nullptr ? ctx->req : nullptr;
}

u8 stop_drive() {
    s_main->stop_requested = 0;
    storage_drvcnt_stopDrvCnt(stopCb);
    return 7;
}

// Queues a transfer on slot `slot`; 0 queued, 1 not queued (traced), 2 no endpoint.
int queue_on(u32 slot, void* buf, u32 length, void (*complete)(struct usb_ep*, struct usb_request*)) {
    unsigned long flags;
    local_irq_save(flags);
    struct usb_ep* ep = s_main->eps[slot];
    struct usb_request* req = ep_req(ep);
    int rc;
    if (ep == nullptr || req == nullptr) {
        rc = 2;
    } else if (s_main->stop_requested) {
        rc = 1;
    } else {
        req->buf = buf;
        req->length = length;
        req->dma = buf != nullptr ? virt_to_phys(buf) : 0;
        req->no_interrupt = 0;
        req->zero = 0;
        req->short_not_ok = 0;
        req->complete = complete;
        if (buf != nullptr) dma_cache_maint(buf, length, slot == 0 ? DMA_TO_DEVICE : DMA_FROM_DEVICE);
        rc = usb_ep_queue(ep, req, GFP_ATOMIC) == 0 ? 0 : 1;
    }
    local_irq_restore(flags);
    if (rc == 1) STORAGE_FAIL(STF_MAINCNT);
    return rc;
}

void dequeue_both() {
    unsigned long flags;
    local_irq_save(flags);
    for (struct usb_ep* ep : s_main->eps) {
        if (ep != nullptr && ep_req(ep) != nullptr) (void)usb_ep_dequeue(ep, ep_req(ep));
    }
    local_irq_restore(flags);
}

// Asks the drive controller for the command's first step or its next one. The step is
// counted before it is posted: its callback may come before the post returns.
void ask_step(bool first) {
    unsigned long flags;
    local_irq_save(flags);
    ++s_main->steps_out;
    local_irq_restore(flags);
    int rc = first ? storage_drvcnt_sndCmdPacket(sndCmdPacketCb, &s_main->rec) : storage_drvcnt_sndCmdContinue(sndCmdPacketCb);
    if (rc == 0) return;
    local_irq_save(flags);
    --s_main->steps_out;  // lost: no callback will come for it
    local_irq_restore(flags);
}

// At a Bulk-Only reset every step still with the drive controller is of an ended command.
// One of them may wait for a user-space server without a time limit: it is released, as
// at a stop, so that the host's next command is not held behind it.
void mark_steps_stale() {
    unsigned long flags;
    local_irq_save(flags);
    s_main->stale_steps = s_main->steps_out;
    bool pending = s_main->stale_steps != 0;
    local_irq_restore(flags);
    if (pending) storage_drvcnt_extcmdCancel();
}

u8 queue_cbw() {
    unsigned long flags;
    local_irq_save(flags);
    std::memset(s_main->cbw, 0, sizeof s_main->cbw);
    int rc = queue_on(1, s_main->cbw, kCbwLength, rcvCbwCb);
    s_main->cbw_queued = rc == 0;
    s_main->cbw_reset_count = storage_reset_count;
    local_irq_restore(flags);
    if (rc == 2) return stop_drive();
    return rc == 0 ? 13 : kStay;
}

u8 receive_cbw() {
    if (s_main->timer_armed) return kStay;
    if (s_main->unit_not_ready) {
        s_main->timer_armed = 1;
        mod_timer(&s_main->timer, jiffies + kCbwWaitJiffies);
        return 13;
    }
    return queue_cbw();
}

void csw_set(u32 residue, u8 status) {
    std::memcpy(s_main->csw + 8, &residue, 4);
    s_main->csw[12] = status;
}
u32 csw_residue() {
    u32 r;
    std::memcpy(&r, s_main->csw + 8, 4);
    return r;
}
u8 csw_status() { return s_main->csw[12]; }

u8 send_csw() {
    std::memcpy(s_main->csw, &kCswSignature, 4);
    int rc = queue_on(0, s_main->csw, kCswLength, sndCswCb);
    if (rc == 2) return stop_drive();
    return rc == 0 ? 14 : kStay;
}

u8 stall_in() {
    unsigned long flags;
    local_irq_save(flags);
    struct usb_ep* ep = s_main->eps[0];
    int rc = -ENODEV;
    if (ep != nullptr) {
        if (ep_req(ep) != nullptr) (void)usb_ep_dequeue(ep, ep_req(ep));
        rc = usb_ep_set_halt(ep);
    }
    local_irq_restore(flags);
    if (rc != 0) {
        STORAGE_FAIL(STF_MAINCNT);
        return stop_drive();
    }
    return 18;
}

void cancel_extcmd() { storage_drvcnt_extcmdCancel(); }

u8 receive_data_out(u8* buf, u32 length, void (*complete)(struct usb_ep*, struct usb_request*)) {
    int rc = queue_on(1, buf, length, complete);
    if (rc == 2) return stop_drive();
    return rc == 0 ? 20 : kStay;
}

// ---- handlers -------------------------------------------------------------------------------------------

using Handler = u8 (*)(const MainMsg&);

u8 h_probe(const MainMsg&) { return 2; }
u8 h_set_exit(const MainMsg&) {
    s_main_thread->exit_flag = 1;
    return 0;
}
u8 h_stop_thread(const MainMsg&) {
    storage_drvcnt_reqStopThread(stopThreadCb);
    return 1;
}
u8 h_start_drive(const MainMsg&) {
    storage_drvcnt_startDrvCnt(startCb);
    return 3;
}
u8 h_notify3(const MainMsg& m) {
    storage_comp_setMediaStatus(m.a);
    return kStay;
}
u8 h_started_receive(const MainMsg& m) {
    s_main->unit_not_ready = u8(m.b);
    storage_storageIn();
    return receive_cbw();
}
u8 h_cancel_to4(const MainMsg&) {
    cancel_extcmd();
    return 4;
}
u8 h_cancel_to6(const MainMsg&) {
    cancel_extcmd();
    return 6;
}
u8 h_to(u8 state) { return state; }
u8 h_to10(const MainMsg&) { return h_to(10); }
u8 h_to5(const MainMsg&) { return h_to(5); }
u8 h_to11(const MainMsg&) { return h_to(11); }
u8 h_to8(const MainMsg&) { return h_to(8); }
u8 h_to12(const MainMsg&) { return h_to(12); }
u8 h_to9(const MainMsg&) { return h_to(9); }
u8 h_in_stop(const MainMsg&) {
    storage_storageIn();
    return stop_drive();
}
u8 h_in_stop_to9(const MainMsg& m) {
    (void)h_in_stop(m);
    return 9;
}
u8 h_in_stop_to12(const MainMsg& m) {
    (void)h_in_stop(m);
    return 12;
}
u8 h_out_to2(const MainMsg&) {
    storage_storageOut();
    return 2;
}
u8 h_out_start(const MainMsg&) {
    storage_storageOut();
    storage_drvcnt_startDrvCnt(startCb);
    return 3;
}
u8 h_out_end_thread(const MainMsg&) {
    storage_storageOut();
    storage_drvcnt_reqStopThread(stopThreadCb);
    return 1;
}
u8 h_stop_stay(const MainMsg&) {
    (void)stop_drive();
    return kStay;
}
u8 h_clear_cancel_to7(const MainMsg&) {
    s_main->stop_requested = 0;
    cancel_extcmd();
    return 7;
}
u8 h_cancel_stop(const MainMsg&) {
    cancel_extcmd();
    return stop_drive();
}
u8 h_forward_media(const MainMsg& m) {
    storage_drvcnt_reqSetMediaStatus(setMediaStatusCb, u32(m.a), m.b);
    return kStay;
}
u8 h_media_done(const MainMsg& m) {
    storage_comp_setMediaStatus(m.a);
    s_main->unit_not_ready = u8(m.b);
    if (s_main->timer_armed) {
        del_timer(&s_main->timer);
        s_main->timer_armed = 0;
        return queue_cbw();
    }
    return kStay;
}
// A command that completed just before the reset may already have queued the next CBW
// receive, and the host's first command after the reset may already sit in it: that
// receive is kept, since requeueing would wipe the CBW its completion is about to hand on.
u8 h_reset_receive(const MainMsg&) {
    mark_steps_stale();
    unsigned long flags;
    local_irq_save(flags);
    bool keep = s_main->cbw_queued && s_main->cbw_reset_count == storage_reset_count;
    if (keep) {
        struct usb_ep* in = s_main->eps[0];
        if (in != nullptr && ep_req(in) != nullptr) (void)usb_ep_dequeue(in, ep_req(in));
    } else {
        dequeue_both();
    }
    local_irq_restore(flags);
    return keep ? u8(13) : receive_cbw();
}
u8 h_receive(const MainMsg&) { return receive_cbw(); }
u8 h_forced_receive(const MainMsg&) { return queue_cbw(); }

u8 h_cbw(const MainMsg& m) {
    s_main->cbw_queued = 0;
    const u8* c = s_main->cbw;
    u32 signature;
    u32 tag;
    u32 length;
    std::memcpy(&signature, c, 4);
    std::memcpy(&tag, c + 4, 4);
    std::memcpy(&length, c + 8, 4);
    u8 lun = c[13] & 0x0F;
    u8 cdb_length = c[14] & 0x1F;
    bool valid = m.b == kCbwLength && signature == kCbwSignature && (c[13] & 0xF0) == 0 && lun <= s_main->highest &&
                 cdb_length >= 1 && cdb_length <= 16 && (c[14] & 0xE0) == 0;
    if (!valid) {
        STORAGE_FAIL(STF_MAINCNT);
        unsigned long flags;
        local_irq_save(flags);
        int rc = s_main->eps[0] != nullptr && s_main->eps[1] != nullptr ? 0 : -ENODEV;
        if (rc == 0) {
            dequeue_both();
            rc = usb_ep_set_halt(s_main->eps[0]) | usb_ep_set_halt(s_main->eps[1]);
            storage_set_waitResetRecovery();
        }
        local_irq_restore(flags);
        if (rc != 0) return stop_drive();
        return 22;
    }
    std::memcpy(s_main->csw + 4, &tag, 4);
    csw_set(length, ST_MORE);
    storage_cmd_record& rec = s_main->rec;
    rec.host_length = length;
    rec.cbw = c;
    rec.cdb = c + 15;
    rec.cdb_length = cdb_length;
    rec.lun = lun;
    rec.dir = length == 0 ? DIR_NONE : c[12] != 0 ? DIR_IN : DIR_OUT;
    s_main->host_remaining = length;
    if (rec.dir == DIR_OUT) {
        u8* buf = storage_drvcnt_getReceiveBufP(lun);
        return receive_data_out(buf, std::min(length, STORAGE_CHUNK), rcvDataOutCb);
    }
    ask_step(true);
    return rec.dir == DIR_NONE ? 15 : 16;
}

u8 h_csw_from_step(const MainMsg& m) {
    csw_set(m.b, m.c <= ST_PHASE ? u8(m.c) : u8(ST_PHASE));
    return send_csw();
}

u8 h_data_in_step(const MainMsg& m) {
    u32 before = csw_residue();
    int rc = -1;
    switch (m.c) {
    case ST_FAILED:
        s_main->csw[12] = ST_FAILED;
        break;
    case ST_PASSED: {
        s_main->csw[12] = ST_PASSED;
        u32 n = before > m.b ? before - m.b : 0;
        if (n > 0) rc = queue_on(0, m.ptr, n, sndDataInCb);
        break;
    }
    case ST_MORE:
        rc = queue_on(0, m.ptr, std::min(before, STORAGE_CHUNK), sndDataInContinueCb);
        break;
    default:
        s_main->csw[12] = ST_PHASE;
        break;
    }
    csw_set(m.b, s_main->csw[12]);
    if (rc == 0) return 17;
    if (rc == 2) return stop_drive();
    return stall_in();
}

u8 h_data_in_last(const MainMsg&) { return csw_residue() != 0 ? stall_in() : send_csw(); }
u8 h_data_in_more(const MainMsg&) {
    ask_step(false);
    return 16;
}
u8 h_send_csw(const MainMsg&) { return send_csw(); }
u8 h_dequeue_to19(const MainMsg&) {
    mark_steps_stale();
    dequeue_both();
    return 19;
}

u8 drain_or_csw() {
    if (s_main->host_remaining > 0)
        return receive_data_out(storage_drvcnt_getReceiveBufP(s_main->rec.lun),
                                std::min(s_main->host_remaining, STORAGE_CHUNK), rcvDataOutContinueCb);
    return send_csw();
}

u8 h_data_out_first(const MainMsg& m) {
    s_main->host_remaining -= std::min(m.b, s_main->host_remaining);
    if (m.b == std::min(csw_residue(), STORAGE_CHUNK)) {
        ask_step(true);
        return 21;
    }
    s_main->csw[12] = ST_PHASE;
    return send_csw();
}

u8 h_data_out_step(const MainMsg& m) {
    csw_set(m.b, csw_status());
    if (m.c == ST_MORE) return receive_data_out(m.ptr, std::min(m.b, STORAGE_CHUNK), rcvDataOutContinueCb);
    if (csw_status() == ST_MORE) s_main->csw[12] = m.c <= ST_FAILED ? u8(m.c) : u8(ST_PHASE);
    return drain_or_csw();
}

u8 h_data_out_more(const MainMsg& m) {
    s_main->host_remaining -= std::min(m.b, s_main->host_remaining);
    bool full = m.b == std::min(csw_residue(), STORAGE_CHUNK);
    if (csw_status() == ST_MORE) {
        if (full) {
            ask_step(false);
            return 21;
        }
        s_main->csw[12] = ST_PHASE;
        return send_csw();
    }
    if (full) {
        main_post(MainMsg{EV_STEP, 0, csw_residue(), csw_status(), storage_drvcnt_getReceiveBufP(s_main->rec.lun)});
        return 21;
    }
    return send_csw();
}

struct Row {
    u32 event;
    Handler handler;
};

#define MEDIA_ROWS {EV_MEDIA_REQ, h_forward_media}, {EV_MEDIA_DONE, h_media_done}

const Row kState0[] = {{EV_PROBE, h_probe}, {0, nullptr}};
const Row kState1[] = {{EV_THREAD_STOPPED, h_set_exit}, {0, nullptr}};
const Row kState2[] = {{EV_REMOVE, h_stop_thread}, {EV_START, h_start_drive}, {EV_MEDIA_DONE, h_notify3}, {0, nullptr}};
const Row kState3[] = {{EV_DRIVE_STARTED, h_started_receive}, {EV_STOP, h_cancel_to4}, {EV_MEDIA_DONE, h_notify3}, {0, nullptr}};
const Row kState4[] = {{EV_REMOVE, h_to10}, {EV_START, h_to5}, {EV_DRIVE_STARTED, h_in_stop}, {EV_MEDIA_DONE, h_notify3}, {0, nullptr}};
const Row kState5[] = {{EV_DRIVE_STARTED, h_in_stop_to9}, {EV_STOP, h_cancel_to4}, {EV_MEDIA_DONE, h_notify3}, {0, nullptr}};
const Row kState6[] = {{EV_REMOVE, h_to11}, {EV_START, h_to8}, {EV_DRIVE_STOPPED, h_out_to2}, {EV_STEP, h_stop_stay},
                       {EV_MEDIA_DONE, h_notify3}, {0, nullptr}};
const Row kState7[] = {{EV_REMOVE, h_to12}, {EV_START, h_to9}, {EV_DRIVE_STOPPED, h_out_to2}, {EV_STEP, h_stop_stay},
                       {EV_MEDIA_DONE, h_notify3}, {0, nullptr}};
const Row kState8[] = {{EV_STOP, h_cancel_to6}, {EV_DRIVE_STOPPED, h_out_start}, {EV_STEP, h_stop_stay},
                       {EV_MEDIA_DONE, h_notify3}, {0, nullptr}};
const Row kState9[] = {{EV_STOP, h_clear_cancel_to7}, {EV_DRIVE_STOPPED, h_out_start}, {EV_STEP, h_stop_stay},
                       {EV_MEDIA_DONE, h_notify3}, {0, nullptr}};
const Row kState10[] = {{EV_DRIVE_STARTED, h_in_stop_to12}, {EV_MEDIA_DONE, h_notify3}, {0, nullptr}};
const Row kState11[] = {{EV_DRIVE_STOPPED, h_out_end_thread}, {EV_STEP, h_stop_stay}, {EV_MEDIA_DONE, h_notify3}, {0, nullptr}};
const Row kState13[] = {{EV_STOP, h_cancel_stop}, {EV_CBW, h_cbw}, MEDIA_ROWS, {EV_RESET, h_reset_receive},
                        {EV_CBW_TIMER, h_forced_receive}, {0, nullptr}};
const Row kState14[] = {{EV_STOP, h_cancel_stop}, {EV_CSW_SENT, h_receive}, MEDIA_ROWS, {EV_RESET, h_reset_receive}, {0, nullptr}};
const Row kState15[] = {{EV_STOP, h_cancel_to6}, {EV_STEP, h_csw_from_step}, MEDIA_ROWS, {EV_RESET, h_reset_receive}, {0, nullptr}};
const Row kState16[] = {{EV_STOP, h_cancel_to6}, {EV_STEP, h_data_in_step}, MEDIA_ROWS, {EV_RESET, h_reset_receive}, {0, nullptr}};
const Row kState17[] = {{EV_STOP, h_cancel_stop}, {EV_DATA_IN_LAST, h_data_in_last}, {EV_DATA_IN_MORE, h_data_in_more},
                        MEDIA_ROWS, {EV_RESET, h_reset_receive}, {0, nullptr}};
const Row kState18[] = {{EV_STOP, h_cancel_stop}, {EV_IN_CLEARED, h_send_csw}, MEDIA_ROWS, {EV_RESET, h_dequeue_to19}, {0, nullptr}};
const Row kState19[] = {{EV_STOP, h_cancel_stop}, {EV_IN_CLEARED, h_receive}, MEDIA_ROWS, {0, nullptr}};
const Row kState20[] = {{EV_STOP, h_cancel_stop}, {EV_DATA_OUT_FIRST, h_data_out_first}, {EV_DATA_OUT_MORE, h_data_out_more},
                        MEDIA_ROWS, {EV_RESET, h_reset_receive}, {0, nullptr}};
const Row kState21[] = {{EV_STOP, h_cancel_to6}, {EV_STEP, h_data_out_step}, MEDIA_ROWS, {EV_RESET, h_reset_receive}, {0, nullptr}};
const Row kState22[] = {{EV_STOP, h_cancel_stop}, MEDIA_ROWS, {EV_RECOVERED, h_receive}, {0, nullptr}};

const Row* const kStates[] = {kState0,  kState1,  kState2,  kState3,  kState4,  kState5,  kState6,  kState7,
                              kState8,  kState9,  kState10, kState11, kState11, kState13, kState14, kState15,
                              kState16, kState17, kState18, kState19, kState20, kState21, kState22};

int maincnt_threadFunc(void*) {
    daemonize("maincnt_threadFunc");
    storage_thread* t = s_main_thread;
    u8 state = 0;
    u8 raw[STORAGE_MBF_SLOT];
    for (;;) {
        int length = rcv_mbf(t->mbf, raw);
        if (length < 0) break;
        if (length == 0) continue;
        MainMsg msg{};
        std::memcpy(&msg, raw, std::min<size_t>(size_t(length), sizeof msg));
        for (const Row* row = kStates[state]; row->handler != nullptr; ++row) {
            if (row->event != msg.event) continue;
            u8 next = row->handler(msg);
            if (next != kStay) state = next;
            break;
        }
        if (t->exit_flag) {
            storage_exec_remove();
            break;
        }
    }
    complete_and_exit(t->exited, 0);
}

}  // namespace

int storage_maincnt_setInitInfo(u32 highest) {
    auto* m = static_cast<MainCb*>(kzalloc(sizeof(MainCb), GFP_KERNEL));
    if (m == nullptr) return 1;
    m->highest = highest;
    setup_timer(&m->timer, receiveTimerEvent, 0);
    s_main = m;
    return 0;
}

void storage_maincnt_clearInitInfo(void) {
    if (s_main == nullptr) return;
    del_timer_sync(&s_main->timer);
    kfree(s_main);
    s_main = nullptr;
}

u32 storage_maincnt_highest(void) { return s_main != nullptr ? s_main->highest : 0; }

int storage_maincnt_allocThread(void) { return storage_thread_create(maincnt_threadFunc, &s_main_thread) != nullptr ? 0 : 1; }

void storage_maincnt_freeThread(void) { storage_thread_free(&s_main_thread); }

void storage_maincnt_abortThread(void) {
    if (s_main_thread == nullptr) return;
    s_main_thread->exit_flag = 1;
    main_post(MainMsg{0, 0, 0, 0, nullptr});  // no state has a row for it: the thread just ends
    storage_thread_free(&s_main_thread);
    storage_ctrl_rec->removed = 0;
}

void storage_maincnt_setEp(struct usb_ep* ep, u32 slot) {
    if (s_main != nullptr && slot < 2) s_main->eps[slot] = ep;
}

struct usb_ep* storage_maincnt_getEp(u32 slot) { return s_main != nullptr && slot < 2 ? s_main->eps[slot] : nullptr; }

void storage_maincnt_clearEp(void) {
    if (s_main == nullptr) return;
    s_main->eps[0] = s_main->eps[1] = nullptr;
}

void storage_probeMassStorage(void) { main_post(MainMsg{EV_PROBE, 0, 0, 0, nullptr}); }
void storage_reqRemoveMassStorage(void) { main_post(MainMsg{EV_REMOVE, 0, 0, 0, nullptr}); }
void storage_maincnt_reqStart(void) { main_post(MainMsg{EV_START, 0, 0, 0, nullptr}); }
void storage_maincnt_reqStop(void) {
    if (s_main != nullptr) s_main->stop_requested = 1;
    main_post(MainMsg{EV_STOP, 0, 0, 0, nullptr});
}
void storage_maincnt_reqSetMediaStatus(u32 lun, u32 status) {
    main_post(MainMsg{EV_MEDIA_REQ, s32(lun), status, 0, nullptr});
}
void storage_maincnt_compMassStorageReset(void) { main_post(MainMsg{EV_RESET, 0, 0, 0, nullptr}); }
void storage_maincnt_compResetRecovery(void) { main_post(MainMsg{EV_RECOVERED, 0, 0, 0, nullptr}); }
void storage_maincnt_epClearHalt(u32 slot) {
    main_post(MainMsg{slot == 0 ? u32(EV_IN_CLEARED) : u32(EV_OUT_CLEARED), 0, 0, 0, nullptr});
}
