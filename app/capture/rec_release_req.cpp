// Release requests (remote release, magnified-view release, held releases, Grin Trigger) as
// trigger bits of status B, and manual-focus check: its mode, the mirror moves that zoom the
// view in and out, the release through the application and the zoom window requests.
#include <cstring>

#include "app/capture/rec_shoot.h"
#include "app/capture/rec_cam_shared.h"
#include "app/core/cmn.h"
#include "app/extif/extif_ops.h"
#include "app/stg/stg.h"

namespace {

// Guards the two zoom callbacks and s_reannounce; s_req is used without it.
constexpr int32_t kMfcSem = 30;
constexpr uint8_t kBusyAnswer = 255;

// The answer a manual-focus-check callback gets: {u32 result, byte mode}.
struct MfcAnswer {
    uint32_t result;
    uint8_t mode;
};

// State of the release in progress and of the manual-focus check. In phase 0 the check is off, in
// 1 it is on with the view out, in 2 it is on with the view in. Phase and zoom name the target as
// soon as a move is requested; busy tells whether the mirror has got there.
struct ReqData {
    uint8_t release_state;  // 0..5
    uint8_t pending;        // a release asked while another release-lock factor was set
    uint8_t phase;          // 0..2
    uint8_t zoom;           // 0 out, 1 in
    uint8_t busy;           // 0 idle, 1 waiting for the mirror, 2 the mirror step failed
    uint8_t key_word;
    uint8_t indicator;
    RecCamCallback callback;
};
ReqData s_req{};

// The zoom requests' callbacks and the re-announce flag (semaphore 30): the UI layer's
// request runs on its task, the completion on tsk_rec_cam.
ExtifCallback s_move_callback = nullptr;
ExtifCallback s_rate_callback = nullptr;
uint8_t s_reannounce = 0;

int32_t post_completion(uint32_t index, const void* data) {
    if (data == nullptr) return 10;
    uint8_t payload[REC_CAM_CMD_SIZE] = {};
    // A fixed RECCAM_PARAM_SIZE bytes are copied whatever length the callback was given, so data
    // must be readable that far. The index follows directly behind them.
    std::memcpy(payload, data, RECCAM_PARAM_SIZE);
    std::memcpy(payload + RECCAM_PARAM_SIZE, &index, sizeof index);
    return REC_CAM_SendMsg(RECCAM_MSG_EXTIF, payload, sizeof payload) == 0 ? 0 : 10;
}

bool mfc_on() { return rec_cam_GetModeWords().mfc != 0; }

void end_state() { rec_cam_SetReleaseState(0); }

bool continuous() {
    // The kind of drive is in the upper four bits: a detail of 0x31 gives 3 and counts as
    // continuous, while 0x7x does so only with flash mode 1. A shutter-speed setting of 0 counts
    // whatever the drive.
    uint8_t detail = rec_cam_GetSetting(STG_PARAM_ID_DRIVE_MODE_DETAIL) >> 4;
    return detail == 2 || detail == 3 || (detail == 7 && rec_cam_GetSetting(STG_PARAM_ID_FLASH_MODE) == 1) ||
           rec_cam_GetSetting(STG_PARAM_ID_USER_SHUTTER_SPEED) == 0;
}

// 1 when there was no callback to answer.
int32_t answer_to(RecCamCallback callback, uint32_t result, uint8_t mode) {
    if (callback == nullptr) return 1;
    MfcAnswer a{result, mode};
    // The callback gets the result in bytes 0 to 3 and the mode in byte 4, with the rest 0. The
    // buffer is on the stack, so the receiver must copy what it wants to keep.
    uint8_t record[8] = {};
    std::memcpy(record, &a.result, 4);
    record[4] = a.mode;
    callback(record);
    return 0;
}

// To the callback of the request being served.
int32_t answer(uint32_t result, uint8_t mode) { return answer_to(s_req.callback, result, mode); }

void mfc_event(uint8_t step) { rec_ctrl_SendEvent(0x8023, &step, 1); }

void mfc_indicator(uint8_t on) {
    s_req.indicator = on;
    rec_cam_SetMfIndicator(on);
}

// 2 busy waiting, 1 busy failed, 0 nothing to do or the move requested.
int32_t zoom(uint8_t in) {
    // Tested before busy: asking for the position already reached or already under way is no error
    // and starts nothing.
    if (s_req.zoom == in) return 0;
    if (s_req.busy != 0) return s_req.busy == 1 ? 2 : 1;
    // The move is requested through status B, so the update must follow the bit. The bit stays set
    // until rec_req_MirrorComp sees the move done.
    rec_cam_ParamBits().mfc_zoom = in ? 1 : 2;
    rec_cam_UpdateCamParam();
    s_req.busy = 1;
    s_req.zoom = in;
    return 0;
}

RecCamCallback callback_of(const RecCamCmd* record) {
    RecCamCallback callback = nullptr;
    std::memcpy(&callback, record->param + 4, sizeof callback);
    return callback;
}

}  // namespace

int32_t rec_cam_SetReleaseState(uint8_t state) {
    if (state > 5) return 3;
    // The old state decides what has to be undone on the way to 0: state 2 had raised reason 5,
    // states 3 and 4 reason 6. Reason 11 is not touched here; the callers that want its mask
    // lifted clear it themselves before ending the state.
    uint8_t old = s_req.release_state;
    s_req.release_state = state;
    switch (state) {
        case 0:
            if (old == 2) {
                mfc_indicator(0);
                rec_cam_SetRlReason(5, 0);
            } else if (old == 3 || old == 4) {
                if (mfc_on()) mfc_indicator(0);
                rec_cam_SetRlReason(6, 0);
            }
            rec_cam_SetTrigger(0, 1);
            break;
        case 1: rec_cam_SetTrigger(1, 0); break;
        case 2:
            mfc_indicator(1);
            rec_cam_SetRlReason(5, 1);
            rec_cam_SetRlReason(11, 1);
            rec_cam_SetTrigger(2, 0);
            break;
        case 3:
        case 4:
            rec_cam_SetRlReason(6, 1);
            mfc_indicator(1);
            if (mfc_on()) {
                rec_cam_SetRlReason(11, 1);
                // With the check on, states 3 and 4 use trigger kinds 4 and 6, otherwise 3 and 5.
                // The flag of 1 adds bit 0x10 to byte 6.
                rec_cam_SetTrigger(state == 3 ? 4 : 6, 1);
            } else {
                rec_cam_SetTrigger(state == 3 ? 3 : 5, 1);
            }
            break;
        case 5: rec_cam_SetTrigger(7, 0); break;
    }
    return 0;
}

uint8_t rec_cam_GetReleaseState() { return s_req.release_state; }

int32_t rec_cam_ReleaseKind(uint32_t kind) {
    if (kind > 9) return 3;
    uint32_t phase = rec_cam_GetCapturePhase();
    uint8_t st = s_req.release_state;
    // A new release needs no capture under way, no release state and reason 8 clear.
    bool idle = phase == 0 && st == 0 && rec_cam_GetRlReason(8) == 0;
    switch (kind) {
        case 0:
        case 1:
            // With a shutter-speed setting of 0, the same request that started the exposure ends
            // it when it comes again in phase 2.
            if (phase == 2 && rec_cam_GetSetting(STG_PARAM_ID_USER_SHUTTER_SPEED) == 0 && (st == 3 || st == 4)) {
                end_state();
            } else if (idle && rec_cam_NoOtherRlFactor()) {
                if (!mfc_on()) {
                    rec_cam_SetKeyFlag(RECCAM_KEY_S2_MFC, 1);
                    rec_cam_SetReleaseState(kind == 0 ? 3 : 4);
                } else {
                    // With the check on, nothing is released yet: event 0x8023 goes out with step
                    // 1 or 2, and the release itself is started by kind 2 or 3, which
                    // rec_req_MfcRelease passes on.
                    rec_cam_MfcRelease(kind == 0 ? 2 : 3);
                }
            }
            break;
        case 2:
        case 3:
            if (idle && mfc_on()) {
                rec_cam_SetKeyFlag(RECCAM_KEY_S2_MFC, 1);
                rec_cam_SetReleaseState(kind == 2 ? 3 : 4);
            }
            break;
        case 4:
            // The counterpart of the test in kinds 0 and 1: here only a shutter-speed setting
            // other than 0 ends the state.
            if (phase == 2 && rec_cam_GetSetting(STG_PARAM_ID_USER_SHUTTER_SPEED) != 0 && (st == 3 || st == 4)) end_state();
            break;
        case 7:
            // During the check kind 7 is ignored; otherwise it ends a held release just as 5, 6
            // and 9 do.
            if (mfc_on()) break;
            [[fallthrough]];
        case 5:
        case 6:
        case 9:
            if (st == 3 || st == 4) {
                rec_cam_SetKeyFlag(RECCAM_KEY_S2_MFC, 0);
                end_state();
            }
            break;
        case 8:
            if (st == 4) {
                rec_cam_SetKeyFlag(RECCAM_KEY_S2_MFC, 0);
                // The mask goes before the state ends, as rec_cam_SetReleaseState(0) would leave
                // it set.
                if (mfc_on()) rec_cam_SetRlReason(11, 0);
                end_state();
            }
            break;
    }
    return 0;
}

int32_t rec_cam_ReleaseStep(uint32_t step) {
    if (step > 5) return 3;
    uint32_t phase = rec_cam_GetCapturePhase();
    uint8_t st = s_req.release_state;
    switch (step) {
        case 0:
            s_req.pending = 0;
            // In phase 2 a continuous drive ends here; a single one keeps state 2 until a later
            // step.
            if (phase == 2 && st == 2 && continuous()) end_state();
            break;
        case 1:
            if (phase == 0 && st == 0) rec_cam_SetReleaseState(2);
            break;
        case 2:
            if (st == 2) {
                if (mfc_on()) rec_cam_SetRlReason(11, 0);
                end_state();
            }
            break;
        case 3:
            // A continuous release goes on as long as reason 8 is set; anything else in state 2
            // ends.
            if (st == 2 && !(continuous() && rec_cam_GetRlReason(8))) end_state();
            break;
        default:
            if (st == 2) end_state();
            break;
    }
    return 0;
}

int32_t rec_cam_MfcRelease(uint32_t type) {
    switch (type) {
        case 0:
            s_req.pending = 0;
            // Type 0 is remembered when another factor blocks it, and rec_cam_BootHalf(0) looks at
            // that flag. Types 2 and 3 are simply dropped in the same situation, and type 1 does
            // not ask.
            if (!rec_cam_NoOtherRlFactor()) {
                s_req.pending = 1;
                return 0;
            }
            mfc_event(0);
            return 0;
        case 1: mfc_event(0); return 0;
        case 2:
        case 3:
            if (rec_cam_NoOtherRlFactor()) mfc_event(static_cast<uint8_t>(type - 1));
            return 0;
        default: return 3;
    }
}

uint8_t rec_cam_MfcReleasePending() { return s_req.pending; }

void rec_cam_SetMfc(uint8_t on) {
    if (!on) {
        // Only the recorded position is reset; no mirror move is requested here.
        s_req.zoom = 0;
        rec_cam_SetMfcMode(0);
        return;
    }
    bool flash_unused = rec_cam_FlashKeyState() == 0 && rec_cam_ExtFlashState() != 1;
    // Mode 2 needs the AE lock and no flash in use; in all other cases the check runs in mode 1.
    rec_cam_SetMfcMode(flash_unused && rec_cam_GetAeLock() ? 2 : 1);
}

uint8_t rec_cam_GetMfcKeyWord() { return s_req.key_word; }
void rec_cam_SetMfcKeyWord(uint8_t value) { s_req.key_word = value; }
uint8_t rec_cam_GetMfcZoom() { return s_req.zoom; }

void rec_release_req_Init() {
    s_req = ReqData{};
    CMN_WaiSem(kMfcSem);
    s_move_callback = s_rate_callback = nullptr;
    s_reannounce = 0;
    CMN_SigSem(kMfcSem);
}

int32_t rec_ctrl_rcvMfcZoomWindowMove(void* data, uint32_t, ExtifCmdDesc*) { return post_completion(103, data); }
int32_t rec_ctrl_rcvMfcZoomRateChange(void* data, uint32_t, ExtifCmdDesc*) { return post_completion(102, data); }

int32_t REC_CAM_ReqMfcZoomWindowMove(ExtifBodyReq* record) {
    if (record == nullptr) return 3;
    CMN_WaiSem(kMfcSem);
    // The caller's callback is set aside and replaced in the record by the one that hands the
    // completion on. It is stored before the request goes out, so that a quick completion finds
    // it. There is one place for it: a second request before the completion takes over the first
    // one's.
    s_move_callback = record->head.callback;
    CMN_SigSem(kMfcSem);
    record->head.callback = rec_ctrl_rcvMfcZoomWindowMove;
    return EXTIF_DRAW_MfcZoomWindowMove(record);
}

int32_t REC_CAM_ReqMfcZoomRateChange(ExtifBodyReq* record, uint8_t reannounce) {
    if (record == nullptr) return 3;
    CMN_WaiSem(kMfcSem);
    s_rate_callback = record->head.callback;
    s_reannounce = reannounce;
    CMN_SigSem(kMfcSem);
    record->head.callback = rec_ctrl_rcvMfcZoomRateChange;
    return EXTIF_DRAW_MfcZoomRateChange(record);
}

namespace {

int32_t post_mfc(uint32_t id, const RecCamMfcReq* record) {
    if (record == nullptr) return 1;
    RecCamCmd cmd;
    rec_ctrl_ClearCmd(&cmd);
    cmd.id = id;
    cmd.param[0] = record->value;
    std::memcpy(cmd.param + 4, &record->done, sizeof record->done);
    return REC_CAM_PostCmd(&cmd);
}

}  // namespace

int32_t REC_CAM_ReqCtrlMfc(const RecCamMfcReq* record) { return post_mfc(46, record); }
int32_t REC_CAM_ReqMfcRelease(const RecCamMfcReq* record) { return post_mfc(47, record); }
int32_t REC_CAM_ReqMfcAf(const RecCamMfcReq* record) { return post_mfc(48, record); }

// ---- handlers ---------------------------------------------------------------------------------

int32_t rec_req_CtrlMfc(const RecCamCmd* record) {
    uint8_t m = record->param[0];
    RecCamCallback callback = callback_of(record);
    // While the mirror moves, the request waiting for it keeps its callback.
    if (s_req.busy == 1) return answer_to(callback, 1, kBusyAnswer);
    if (s_req.busy == 2) {
        // The failed step is reported once; the next request finds the check idle.
        s_req.busy = 0;
        rec_cam_SetMfc(0);
        s_req.phase = 0;
        return answer_to(callback, 1, 0);
    }
    // Starts a move and leaves the answer to rec_req_MirrorDone. Busy has been ruled out above, so
    // the result of zoom can only be 0 and is not looked at.
    auto keep = [&](uint8_t in, uint8_t phase) {
        s_req.callback = callback;
        zoom(in);
        s_req.phase = phase;
        return 0;
    };
    switch (m) {
        case 1:
            if (s_req.phase != 0) return answer_to(callback, 1, 0);
            rec_cam_SetMfc(1);
            // From phase 0 the trace is: mode on, zoom in requested, busy 1, phase 2. Completion
            // 124 with word 0 is posted as 73, which sets busy to 0 and answers with the mode.
            return keep(1, 2);
        case 2:
            if (s_req.phase == 0) return answer_to(callback, 1, 0);
            // The view is already out, so there is no mirror to wait for: the check ends and is
            // answered at once.
            if (s_req.phase == 1) {
                rec_cam_SetMfc(0);
                s_req.phase = 0;
                return answer_to(callback, 0, rec_cam_GetModeWords().mfc);
            }
            // The mode stays on while the mirror moves; rec_req_MirrorDone finds phase 0 and
            // switches it off then.
            return keep(0, 0);
        case 3:
            if (s_req.phase != 2) return answer_to(callback, 1, 0);
            return keep(0, 1);
        case 4:
            if (s_req.phase == 1) return keep(1, 2);
            if (s_req.phase == 0) return answer_to(callback, 1, 0);
            return 3;
        default: return 3;
    }
}

int32_t rec_req_MfcRelease(const RecCamCmd* record) {
    uint8_t s = record->param[0];
    RecCamCallback callback = callback_of(record);
    switch (s) {
        // Step 0 releases nothing and only gets its answer.
        case 0: break;
        case 1: rec_cam_ReleaseStep(1); break;
        case 2:
        case 3: rec_cam_ReleaseKind(s); break;
        default: return 3;
    }
    if (callback != nullptr) {
        uint8_t result[8] = {0, 0, 0, 0, s};
        callback(result);
    }
    return 0;
}

int32_t rec_req_MfcAf(const RecCamCmd* record) {
    uint8_t s = record->param[0];
    // Other values change nothing but are answered all the same, with the value echoed in byte 4.
    if (s == 1) {
        s_req.key_word = 1;
        rec_cam_RefreshIndicator();
    }
    if (RecCamCallback callback = callback_of(record)) {
        uint8_t result[8] = {0, 0, 0, 0, s};
        callback(result);
    }
    return 0;
}

// The zoom completions (127 rate change, 128 window move): the 6 returned bytes to the
// request's callback.
int32_t rec_req_ZoomDone(const RecCamCmd* record) {
    CMN_WaiSem(kMfcSem);
    // Copied under the semaphore and called after it is given back, so the callback may make a new
    // zoom request, which takes the same semaphore.
    ExtifCallback callback = record->id == 127 ? s_rate_callback : s_move_callback;
    uint8_t reannounce = record->id == 127 ? s_reannounce : 0;
    CMN_SigSem(kMfcSem);
    uint8_t bytes[8] = {};
    std::memcpy(bytes, record->param, 6);
    int32_t result = 1;
    if (callback != nullptr) {
        callback(bytes, 6, nullptr);
        result = 0;
    }
    // After the callback, and only for a rate change that asked for it.
    if (reannounce) rec_cam_ReannounceFocus();
    return result;
}

// The companion's mirror completions (124 up, 125 down): posted on as 73 / 74. The word is
// the move's result: 0 done (what the key-scan map's completion bits carry), else the move
// failed; a done move has served the zoom request, whose bits are cleared. 73 / 74 carry the
// failure flag.
int32_t rec_req_MirrorComp(const RecCamCmd* record) {
    uint32_t v = 0;
    std::memcpy(&v, record->param, sizeof v);
    if (v == 0) rec_cam_ParamBits().mfc_zoom = 0;
    // Tells the companion that the served zoom request is over, since status B is now composed
    // without its bits.
    rec_cam_UpdateCamParam();
    RecCamCmd done;
    rec_ctrl_ClearCmd(&done);
    done.id = record->id == 124 ? 73 : 74;
    done.param[0] = v != 0 ? 1 : 0;
    return REC_CAM_PostCmd(&done);
}

int32_t rec_req_MirrorDone(const RecCamCmd* record) {
    bool ok = record->param[0] == 0;
    // Only a move that was being waited for changes busy.
    if (s_req.busy == 1) s_req.busy = ok ? 0 : 2;
    if (s_req.busy == 1) return 1;
    if (s_req.busy == 2) {
        s_req.busy = 0;
        // A failed move ends the check altogether, whichever way it was going: mode off, phase 0,
        // and the requester gets result 1 with mode 0. With busy back at 0 the next request is
        // accepted.
        rec_cam_SetMfc(0);
        s_req.phase = 0;
        return answer(1, 0);
    }
    if (record->id == 73) {
        // A move up belongs to phase 2; in any other phase nobody is waiting for it.
        if (s_req.phase < 2) return 1;
        int32_t r = answer(0, rec_cam_GetModeWords().mfc);
        // Dropped once answered, so that another 73 cannot answer the same request again.
        s_req.callback = nullptr;
        return r;
    }
    if (s_req.phase == 0) {
        // Switched off before the mode is read, so the answer carries the mode after the change.
        rec_cam_SetMfc(0);
        return answer(0, rec_cam_GetModeWords().mfc);
    }
    // The view is out but the check goes on, so the answer carries the mode still in force.
    if (s_req.phase == 1) return answer(0, rec_cam_GetModeWords().mfc);
    return 1;
}
