// The companion's S2 permission and the self-timer countdown: the answer in seconds, the
// 125 ms tick that drives the lamp and the beeps, the end that lifts the self-timer release
// lock, and the cancel with the companion's confirmation.
#include <atomic>
#include <cstring>

#include "app/capture/rec_shoot.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif_ops.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_sound.h"
#include "app/sys/sys_timer.h"

uint8_t selfcountcancelflag = 0;
uint8_t SelfCancelBlockflag = 0;
uint8_t LED_flag = 0;

namespace {

constexpr uint32_t kTickMs = 125;
// The timer manager counts in 10 ms steps and expires an interval on the step that reaches
// or passes it, so a 125 ms period would tick every 130 ms (10.4 s for the 10 s countdown).
// The countdown runs the timer at its resolution and takes a tick whenever another 125 ms
// have passed since the start: tick n falls on the first step at or after n x 125 ms, and
// the last one on 10 s (2 s) exactly.
constexpr uint32_t kStepMs = 10;
constexpr uint32_t kLampCloseMs = 50;
constexpr uint32_t kTicks2s = 16;
constexpr uint32_t kTicks10s = 80;
constexpr uint32_t kLastTwoSeconds = 64;  // ticks of the 10 s countdown before its last 2 s
constexpr uint32_t kBeepSlow = 0x1000;
constexpr uint32_t kBeepFast = 0x2000;
constexpr uint8_t kDriveSelfTimer = 80;
constexpr uint8_t kDriveSelfCont = 96;
constexpr uint8_t kDriveRemote = 192;
constexpr uint32_t kTimerStatusCapturing = 1;
constexpr uint32_t kTimerStatusProcessing = 16;
constexpr uint32_t kCmdSelfTimerCapt = 98;

uint8_t s_gate = 1;          // 1 while a new S2 may start a countdown
uint8_t s_timer_id = 0;      // 0 when no countdown runs
uint8_t s_continuous = 0;    // a continuous capture holds reason 15
uint8_t s_remote_self = 0;   // the remote commander's 2 s self-timer runs this shot
// Written at the start on tsk_rec_cam, then only by the ticks on the timer task.
std::atomic<uint32_t> s_ticks{0};
std::atomic<uint32_t> s_steps{0};  // timer steps since the countdown started
std::atomic<uint8_t> s_audio_on{0};

uint8_t setting(int32_t slot, int32_t id, bool* ok) {
    uint8_t value = 187;
    *ok = STG_GetValue(slot, id, &value) == 0;
    return value;
}

void lamp(uint32_t on) { EXTIF_REC_LedSelftimerSet(on); }

void countdown_end() {
    lamp(0);
    RecCamCmd record;
    rec_ctrl_ClearCmd(&record);
    record.id = kCmdSelfTimerCapt;
    REC_CAM_PostCmd(&record);
}

// True on the timer step that completes the next 125 ms tick.
bool tick_due() {
    uint32_t elapsed = (s_steps.fetch_add(1) + 1) * kStepMs;
    return elapsed >= (s_ticks.load() + 1) * kTickMs;
}

int32_t tick_2s(uint8_t) {
    if (!tick_due()) return 0;
    uint32_t c = s_ticks.fetch_add(1);
    if (c >= kTicks2s) return 0;  // the end is posted; the stop follows
    if (s_audio_on) SOUND_CTRL_ReqBeep(kBeepFast);
    lamp(1);
    if (c + 1 == kTicks2s) countdown_end();
    return 0;
}

// Four ticks a half second: lamp and slow beep on the first, lamp off on the second; the
// last two seconds blink and beep fast on every tick.
int32_t tick_10s(uint8_t) {
    if (!tick_due()) return 0;
    uint32_t c = s_ticks.fetch_add(1);
    if (c >= kTicks10s) return 0;
    uint32_t r = c % 4;
    bool last = c >= kLastTwoSeconds;
    if (last || r == 0) {
        if (s_audio_on) SOUND_CTRL_ReqBeep(last ? kBeepFast : kBeepSlow);
        lamp(1);
    } else if (r == 1) {
        lamp(0);
    }
    if (c + 1 == kTicks10s) countdown_end();
    return 0;
}

void countdown_start(uint8_t seconds) {
    if (seconds != 10 && seconds != 2) return;
    bool ok = false;
    uint8_t audio = setting(0, STG_PARAM_ID_AUDIO_SIGNALS, &ok);
    s_audio_on = ok && audio >= 16 && audio <= 18 ? 1 : 0;
    s_ticks = 0;
    s_steps = 0;
    SysTimerSetting s{SYS_TIMER_MODE_PERIODIC, kStepMs};
    uint8_t number = 0;
    if (SYS_TIMER_Start(&s, seconds == 10 ? tick_10s : tick_2s, &number) == SYS_TIMER_OK) s_timer_id = number;
}

// 0 when the countdown timer was stopped.
int32_t countdown_stop() {
    if (s_timer_id == 0) return 1;
    uint8_t result = SYS_TIMER_Stop(s_timer_id);
    s_timer_id = 0;
    return result == SYS_TIMER_OK ? 0 : 1;
}

void self_timer_start() {
    SYS_RL_Set(SYS_RLH_SELF_TIMER, SYS_RL_MODE_SET);
    rec_cam_SetRlReason(14, 1);
    if (rec_cam_GetCapturePhase() == 0) {
        rec_cam_HoldIndicators();
        rec_cam_SetCapturePhase(1);
    }
    uint8_t running = 1;
    rec_ctrl_SendEvent(0x800D, &running, 1);
}

int32_t lamp_close_done(uint8_t) {
    lamp(0);
    return 0;
}

}  // namespace

// The converter of S2_PERMISSION carries only the first bytes of the request, so the
// capture-follows-at-once flag always reads 0 and the early start is never taken.
int32_t rec_ctrl_HandleEventInfoS2(const RecCamCmd*) {
    constexpr uint8_t kCaptureFollows = 0;
    uint8_t seconds = 0;
    bool countdown = false;
    bool early = false;
    uint8_t gate = s_gate;
    if (gate == 1) {
        bool ok = false;
        uint8_t drive = setting(0, STG_PARAM_ID_DRIVE_MODE, &ok);
        if (!ok) return 1;
        if (drive == kDriveSelfTimer) {
            uint8_t length = setting(1, STG_PARAM_ID_DRIVE_MODE_SELF_TIMER, &ok);
            if (!ok || (length != 81 && length != 82)) return 1;
            self_timer_start();
            seconds = length == 81 ? 10 : 2;
            countdown = true;
        } else if (drive == kDriveSelfCont) {
            self_timer_start();
            seconds = 10;
            countdown = true;
        } else if (drive == kDriveRemote) {
            uint8_t kind = rec_cam_GetTrigger();
            if (kind == 3 || kind == 4) {
                s_gate = 0;
                early = kCaptureFollows != 0;
            } else if (kind == 5 || kind == 6) {
                self_timer_start();
                seconds = 2;
                countdown = true;
            } else {
                early = kCaptureFollows != 0;
            }
        } else {
            early = kCaptureFollows != 0;
        }
    } else {
        early = kCaptureFollows != 0;
    }
    if (early) rec_cam_EarlyStart();
    uint8_t answer[8] = {0, seconds};
    int32_t sent = EXTIF_REC_S2PermissionCmp(answer);
    if (countdown) {
        countdown_start(seconds);
        s_gate = 0;
    } else if (gate == 0 && s_timer_id == 0) {
        // Not while a countdown runs: a third request would start a second one over it.
        s_gate = 1;
    }
    return sent == EXTIF_OK ? 0 : 1;
}

int32_t rec_ctrl_HandleEventSelfTimerCapt(const RecCamCmd*) {
    if (countdown_stop() == 0) {
        EVNT_STAT_SetAppStatus(kTimerStatusCapturing | kTimerStatusProcessing, 1, "rec_ctrl_HandleEventSelfTimerCapt", __LINE__);
        SYS_RL_Set(SYS_RLH_SELF_TIMER, SYS_RL_MODE_CLEAR);
        uint8_t kind = rec_cam_GetTrigger();
        if (kind != 5 && kind != 6) rec_cam_SetTrigger(8, 0);
    }
    SelfCancelBlockflag = 1;
    rec_cam_RlMaskB(1);
    return 0;
}

int32_t rec_timer_Cancel(const RecCamCmd* record) {
    RecCamCallback done = nullptr;
    std::memcpy(&done, record->param + 4, sizeof done);
    uint32_t state = rec_ctrl_GetState();
    if ((state != 2 && state != 18) || SelfCancelBlockflag != 0) return 0;
    selfcountcancelflag = 1;
    int32_t stopped = countdown_stop();
    lamp(0);
    rec_cam_ParamBits().selftimer_cancel = 1;
    if (stopped == 0) rec_cam_UpdateCamParam();
    rec_cam_ReleaseKind(7);
    if (done != nullptr) done(nullptr);
    return stopped == 0 ? 0 : 1;
}

int32_t rec_timer_CancelDone(const RecCamCmd* record) {
    uint8_t v = record->param[0];
    if (v > 1) return 3;
    if (v == 1) return 0;
    if (selfcountcancelflag == 1) {
        rec_cam_SetRlReason(14, 0);
        rec_cam_ParamBits().selftimer_cancel = 0;
        rec_cam_SetTrigger(0, 0);
        rec_cam_RefreshIndicator();
        rec_cam_UpdateCamParam();
        SYS_RL_Set(SYS_RLH_SELF_TIMER, SYS_RL_MODE_CLEAR);
        rec_cam_ReleaseIndicators();
        if (rec_cam_GetCapturePhase() == 1) rec_cam_SetCapturePhase(0);
        uint8_t stopped = 0;
        rec_ctrl_SendEvent(0x800D, &stopped, 1);
        selfcountcancelflag = 0;
    }
    s_gate = 1;
    return 0;
}

int32_t rec_timer_RemoteKey(const RecCamCmd* record) {
    if (record->param[0] == 0) return 0;
    RecCamModeWords w = rec_cam_GetModeWords();
    if (w.d != 0 || (w.e != 0 && w.e != 3)) return 0;
    rec_cam_KeyAction(record->id == 36 ? 8 : 9);
    if (record->id == 36) LED_flag = 1;
    if (rec_ctrl_GetState() == 3) {
        LED_flag = 2;
        rec_cam_SetTrigger(0, 0);
    }
    return 0;
}

void rec_cam_SelfTimerLampClose() {
    lamp(1);
    SysTimerSetting s{1, kLampCloseMs};
    uint8_t number = 0;
    SYS_TIMER_Start(&s, lamp_close_done, &number);
}

// The shot of a multi-frame, hand-held night or panorama mode holds reason 15 instead.
static bool multi_frame() {
    bool ok = false;
    uint8_t hdr = setting(0, STG_PARAM_ID_AUTO_HDR, &ok);
    uint8_t dial = setting(0, STG_PARAM_ID_MODE_DIAL, &ok);
    uint8_t iso = setting(0, STG_PARAM_ID_USER_ISO_NUMBER, &ok);
    return hdr == 16 || hdr == 17 || dial == 56 || dial == 96 || dial == 80 || dial == 57 || iso == 254;
}

void rec_cam_SelfTimerCaptureStarted() {
    bool ok = false;
    if (setting(0, STG_PARAM_ID_GRIN_TRIGGER, &ok) == 16 && rec_cam_GetTrigger() == 7) rec_cam_SetTrigger(0, 0);
    if (multi_frame()) {
        rec_cam_SetRlReason(15, 1);
        return;
    }
    if (setting(0, STG_PARAM_ID_DRIVE_MODE_CA, &ok) == 49) {
        rec_cam_SetRlReason(15, 1);
        s_continuous = 1;
        return;
    }
    uint8_t drive = setting(0, STG_PARAM_ID_DRIVE_MODE, &ok);
    if (drive == kDriveSelfTimer || drive == kDriveSelfCont) {
        rec_cam_ParamBits().selftimer_cancel = 0;
        rec_cam_SetTrigger(0, 0);
    } else if (drive == kDriveRemote) {
        uint8_t kind = rec_cam_GetTrigger();
        if (kind == 5 || kind == 6) {
            rec_cam_ParamBits().selftimer_cancel = 0;
            s_remote_self = 1;
        } else if (LED_flag == 1) {
            rec_cam_SelfTimerLampClose();
            SOUND_CTRL_ReqBeep(kBeepSlow);
            LED_flag = 0;
        }
        if (setting(0, STG_PARAM_ID_USER_SHUTTER_SPEED, &ok) != 0) rec_cam_SetTrigger(0, 0);
    }
    rec_cam_UpdateCamParam();
}

void rec_cam_SelfTimerCaptureEnded() {
    SelfCancelBlockflag = 0;
    bool ok = false;
    uint8_t drive = setting(0, STG_PARAM_ID_DRIVE_MODE, &ok);
    uint8_t stopped = 0;
    if (multi_frame() || s_continuous) {
        s_continuous = 0;
        rec_cam_SetRlReason(15, 0);
    } else if (drive == kDriveSelfTimer || drive == kDriveSelfCont) {
        if (drive == kDriveSelfCont) rec_cam_SelfTimerLampClose();
        rec_cam_ReleaseIndicators();
        rec_cam_SetRlReason(14, 0);
        rec_ctrl_SendEvent(0x800D, &stopped, 1);
        // The countdown's shot is taken: the next full press counts down again.
        if (s_timer_id == 0) s_gate = 1;
    } else if (drive == kDriveRemote && s_remote_self) {
        rec_cam_ReleaseIndicators();
        rec_cam_SetRlReason(14, 0);
        s_remote_self = 0;
        rec_ctrl_SendEvent(0x800D, &stopped, 1);
        if (s_timer_id == 0) s_gate = 1;
    }
    rec_cam_RefreshIndicator();
    rec_cam_UpdateCamParam();
    if (LED_flag == 2) {
        rec_cam_SelfTimerLampClose();
        SOUND_CTRL_ReqBeep(kBeepSlow);
        LED_flag = 0;
    }
}

void rec_cam_SelfTimerReset() {
    countdown_stop();
    s_continuous = 0;
    s_remote_self = 0;
    LED_flag = 0;
    s_gate = 1;
    rec_cam_SetStrobeLink(0);
    selfcountcancelflag = 0;
    SelfCancelBlockflag = 0;
}

void rec_cam_SelfTimerPowerOn() {
    s_timer_id = 0;
    s_gate = 1;
    s_continuous = 0;
    s_remote_self = 0;
    s_ticks.store(0);
    s_steps.store(0);
    s_audio_on.store(0);
    LED_flag = 0;
    selfcountcancelflag = 0;
    SelfCancelBlockflag = 0;
}

uint8_t rec_cam_SelfTimerRunning() { return s_timer_id != 0 ? 1 : 0; }

// The timer manager has dropped every timer (the wake-up): the countdown's number may already
// belong to another owner, so a cancel or the end must not stop it.
void rec_cam_SelfTimerDropped() { s_timer_id = 0; }

int32_t REC_CAM_ReqCancelSelfTimer(RecCamCallback done) {
    RecCamCmd record;
    rec_ctrl_ClearCmd(&record);
    record.id = RECCAM_CMD_CANCEL_SELFTIMER;
    std::memcpy(record.param + 4, &done, sizeof done);
    return REC_CAM_PostCmd(&record);
}
