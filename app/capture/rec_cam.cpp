/*
 * Packs events, notifications and commands into fixed-size messages for capture control's task,
 * and decides which events that task also hands to the application. An event enters through
 * REC_CTRL_SendEventNotifyCb; the task converts and dispatches it, then asks
 * rec_ctrl_JudgeAppForward and, on 1, calls rec_ctrl_ForwardToApp. The application entry and the
 * key judge are shared pointers that stay null until installed, and the code works without either.
 * Requests taking a RecCamCallback go through the mailbox, while the power steps bypass it and
 * call their completion directly.
 */
#include "app/capture/rec_cam.h"

#include "app/capture/rec_ctrl.h"
#include "app/capture/rec_shoot.h"
#include "app/capture/rec_cam_shared.h"

#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif.h"
#include "app/extif/extif_haif.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr uint32_t kMsgMax = 252;
// 244 less the 4 header bytes is 240: a length of 241 to 252 is accepted, but 240 bytes are
// carried.
constexpr uint32_t kPayloadMax = REC_CAM_MSG_SIZE - 4;

RecCtrlAppEntry s_app_entry = nullptr;
RecCamKeyJudge s_key_judge = nullptr;

int32_t accept_notification(void*, uint32_t, ExtifCmdDesc*) { return EXTIF_OK; }

// These codes skip the busy tests and the key judge. For example, 0x700F is not in the list but
// passes through the range 0x700C to 0x7012. The list is searched from end to end, so its order
// does not matter.
bool always_forwarded(uint16_t code) {
    static const uint16_t kCodes[] = {0x7000, 0x7004, 0x7005, 0x7006, 0x7009, 0x7017, 0x7019, 0x701B, 0x7028,
                                      0x702C, 0x702D, 0x702E, 0x7031, 0x7033, 0x7034, 0x703C, 0x703F, 0x7040,
                                      0x7041, 0x7042, 0x7044, 0x7047, 0x7048, 0x704A, 0x704F, 0x7055, 0x7056,
                                      0x8000, 0x8001, 0x8003, 0x800D, 0x800E, 0x801A, 0x801D, 0x8028, 0x8029};
    if (code <= 0x0004 || code == 0x1000 || code == 0x2000 || code == 0x3000 || code == 0x5000) return true;
    if ((code >= 0x700C && code <= 0x7012) || (code >= 0x7037 && code <= 0x7039) || (code >= 0x8023 && code <= 0x8026)) {
        return true;
    }
    for (uint16_t c : kCodes) {
        if (c == code) return true;
    }
    return false;
}

// The callback goes where every handler reads its completion: at p4 of the parameter area.
int32_t post_cmd(uint32_t id, RecCamCallback callback) {
    RecCamCmd record;
    // The whole record is copied into the message, so the bytes not set below must be cleared
    // first.
    rec_ctrl_ClearCmd(&record);
    record.id = id;
    std::memcpy(record.param + REC_CAM_DONE_AT, &callback, sizeof callback);
    return REC_CAM_PostCmd(&record);
}

}  // namespace

int32_t REC_CAM_SendMsg(uint16_t kind, const void* data, uint32_t length) {
    if (length > kMsgMax) return 3;
    // Zeroed so that bytes 2 and 3 and the unused tail go out as 0; null data sends an all-zero
    // payload.
    uint8_t buffer[256] = {};
    std::memcpy(buffer, &kind, sizeof kind);
    if (data != nullptr) std::memcpy(buffer + 4, data, length < kPayloadMax ? length : kPayloadMax);
    // The full size goes out whatever the length, because the receiving task drops a message of
    // any other size.
    return CMN_SndMbfTmo(REC_CAM_MBF, buffer, REC_CAM_MSG_SIZE, -1) == 0 ? 0 : 1;
}

int32_t REC_CTRL_SendEventNotifyCb(const uint8_t* event) {
    if (event == nullptr) return 1;
    return REC_CAM_SendMsg(RECCAM_MSG_EVENT, event, REC_CAM_EVENT_SIZE) == 0 ? 0 : 1;
}

void REC_CTRL_SetAppEntry(RecCtrlAppEntry entry) { s_app_entry = entry; }

// Keys the application also handles reach it unless a shooting key is held or a release runs
// (the busy tests); the recording screen's key judge may let some through all the same.
int32_t rec_ctrl_JudgeAppForward(const uint8_t* event) {
    if (event == nullptr) return 0;
    uint16_t code = ByteOrder_ReadLE16(event + 2);
    if (always_forwarded(code)) return 1;
    uint8_t d0 = event[4];
    // Without an installed judge this is false, so a busy test that relies on it alone blocks the
    // key.
    auto judged = [&]() { return s_key_judge != nullptr && s_key_judge(event) == 1; };
    auto cursor = [&]() -> int32_t {
        if (rec_ctrl_GetState() == 14 && rec_cam_BusyKeys(1)) return 0;
        // Here a missing judge lets the key through even while busy, the opposite of 0x6000 below.
        if (s_key_judge == nullptr) return 1;
        return !rec_cam_Busy(1) || judged() ? 1 : 0;
    };
    switch (code) {
        case 0x4000:
            if (d0 == 37 || d0 == 38) return rec_cam_Busy(1) ? 0 : 1;
            if (d0 == 41) return rec_cam_Busy(4) ? 0 : 1;
            if (d0 == 46) return cursor();
            if (d0 == 47) return rec_cam_Busy(3) ? 0 : 1;
            return 1;
        case 0x7035:
        // The busy test counts only for d0 7 and 8; with another d0 the event is forwarded.
        case 0x8004: return (d0 == 7 || d0 == 8) && rec_cam_Busy(1) ? 0 : 1;
        case 0x6000:
            if (d0 == 7) return rec_cam_Busy(2) ? 0 : 1;
            return !rec_cam_Busy(1) || judged() ? 1 : 0;
        case 0x9000: return cursor();
        default: return 0;
    }
}

void REC_CAM_InstallKeyJudge(RecCamKeyJudge judge) { s_key_judge = judge; }
// This uses busy test 2 and REC_CAM_IsIdle uses test 1, so neither can stand in for the negation
// of the other.
int32_t REC_CAM_IsBusy() { return rec_cam_Busy(2) ? 1 : 0; }
int32_t REC_CAM_IsIdle() { return rec_cam_Busy(1) ? 0 : 1; }

void rec_cam_ExtifInit() {
    // Must come before the loop: apart from indexes 0 and 1, registration leaves a kind that
    // already has a callback alone, so filling the slots first would shut out capture control's
    // own callbacks.
    rec_ctrl_RegisterExtifCallbacks();
    uint32_t ids[EXTIF_HAIF_BIT_NUM];
    uint32_t count = extif_haif_GetNotifyIds(ids, EXTIF_HAIF_BIT_NUM);
    for (uint32_t i = 0; i < count; ++i) {
        if (extif_GetCallback(ids[i]) == nullptr) extif_SetCallback(ids[i], accept_notification);
    }
}

int32_t REC_CAM_ReqCmd50(RecCamCallback callback) { return post_cmd(50, callback); }
// The handler of command 51 calls back from capture control's task with a null record, so the
// callback must not read it.
int32_t REC_CAM_ReqResetBracket(RecCamCallback callback) { return post_cmd(51, callback); }

// Runs in capture control's task, after the event's own dispatch. With no entry set the event is
// dropped, and the entry's result is ignored.
void rec_ctrl_ForwardToApp(const uint8_t* event) {
    if (s_app_entry != nullptr) s_app_entry(event);
}

namespace {
PlayAppEventCallback s_play_callbacks[2] = {};
}  // namespace

int32_t PLAY_SetAppEventCallback(PlayAppEventCallback callback) {
    if (callback == nullptr) return 2;
    s_play_callbacks[0] = callback;
    return 0;
}

int32_t PLAY_SetAppEventCallback2(PlayAppEventCallback callback) {
    if (callback == nullptr) return 2;
    s_play_callbacks[1] = callback;
    return 0;
}

// ---- the mode task's steps: answered at once ------------------------------------------------------

namespace {

constexpr int32_t kRecCamModule = 10;
constexpr int32_t kPlayModule = 25;

// The completion runs before the request returns, so the caller must be ready for it beforehand.
// Null is allowed, and the completion's own result does not reach the caller.
int32_t done(RecCamDoneCallback completion, int32_t module) {
    if (completion != nullptr) completion(module);
    return 0;
}

}  // namespace

int32_t REC_CAM_ReqCmd53() { return REC_CAM_ReqClearBootWait(); }
int32_t REC_CAM_ReqCmd118() { return REC_CAM_ReqEnableCamParam(); }
int32_t REC_CAM_ReqPreOff(RecCamDoneCallback completion) { return done(completion, kRecCamModule); }
int32_t REC_CAM_ReqPreOffCancel(RecCamDoneCallback completion) { return done(completion, kRecCamModule); }
int32_t REC_CAM_ReqOff(RecCamDoneCallback completion) { return done(completion, kRecCamModule); }
int32_t REC_CAM_Resume(RecCamDoneCallback completion) { return done(completion, kRecCamModule); }
int32_t PLAY_ReqPreOff(RecCamDoneCallback completion) { return done(completion, kPlayModule); }
int32_t PLAY_ReqPreOffCancel(RecCamDoneCallback completion) { return done(completion, kPlayModule); }
int32_t PLAY_ReqOff(RecCamDoneCallback completion) { return done(completion, kPlayModule); }
