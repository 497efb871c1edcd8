// The measure task: the CIPA battery-life cycle (one shot every 30 seconds, flash on every other
// shot, power-off after ten shots), the UL test sequences and the autofocus timing. It drives
// the camera only through virtual shutter presses posted to the event manager and through
// setting changes; every state change happens in tsk_measure.
#include <atomic>
#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/evnt/measure/measure.h"
#include "app/evnt/measure/measure_local.h"
#include "app/extif/extif_ops.h"
#include "app/stg/stg.h"
#include "app/sys/sys_error.h"
#include "app/sys/sys_rtc.h"
#include "app/sys/sys_timer.h"

namespace {

// Backup items of the measurements.
constexpr uint32_t kCipaPhaseItem = 0x2137100;    // 1 start a new cycle, 2 cycle running
constexpr uint32_t kCipaCounterItem = 0x2137200;  // shots of the current cycle
constexpr uint32_t kAfTimeItem = 0x2137300;       // units of 100,000 timer counts
constexpr uint32_t kUlEnableItem = 0x2137400;
constexpr uint32_t kUlBurstCountItem = 0x2137500;
constexpr uint32_t kUlBurstPeriodItem = 0x2137600;  // seconds

constexpr int32_t kOperatingCipa = 1;
constexpr uint32_t kAfTimeUnit = 100000;
constexpr int32_t kCycleMs = 30000;
constexpr int32_t kShotsPerCycle = 10;
constexpr uint32_t kStandbyFirstMs = 300000;
constexpr int32_t kStandbyBudgetMs = 29100;
constexpr int32_t kAfSamples = 10;
constexpr int32_t kDialRetries = 100;

constexpr uint16_t kEvntMgrSrc = 0x0201;
constexpr uint16_t kEventHalfPress = 0x801E;
constexpr uint16_t kEventFullPress = 0x801F;
constexpr uint16_t kEventHostCommEnd = 0x702B;
constexpr uint16_t kEventMainSwitch = 0x1000;
constexpr uint32_t kCamCmdCipa = 79;
constexpr uint32_t kCamCmdPowerOff = 51;

// Task commands.
enum : uint16_t {
    kCmdCipaStep = 1,
    kCmdCipaAfReport = 4,
    kCmdCipaCaptureEnd = 6,
    kCmdCipaStandby = 8,
    kCmdUlChoose = 10,
    kCmdUl1Setup = 11,
    kCmdUl1Burst = 12,
    kCmdUl1CaptureStart = 13,
    kCmdUl1Ready = 14,
    kCmdUl2Setup = 16,
    kCmdUl2HalfPress = 17,
    kCmdUl2AfReport = 18,
    kCmdUl3Setup = 20,
    kCmdUl3CaptureKey = 21,
    kCmdUl3Step23 = 23,
    kCmdUl3Step24 = 24,
    kCmdUl3CaptureStart = 25,
    kCmdUl4Setup = 28,
    kCmdUl4Step = 29,
    kCmdUl4CaptureStart = 30,  // produced and ignored
    kCmdUl4Ready = 31,
    kCmdCaLog = 33,
    kCmdAfTiming = 0x7F,  // the Varsel request, carried into the task
};

// Task states.
enum : int32_t {
    kStateCycleStart = 1,
    kStateHalfOut = 3,
    kStateFullOut = 5,
    kStateShotDone = 6,
    kStateStandby = 8,
    kStateUl3Setup = 20,
    kStateUl3Key = 22,
    kStateUl3Step = 23,
    kStateUl3Press = 25,
    kStateUl3Wait = 27,
};

MeasurePeers s_peers{};

// Read by the notification entry and the timer callback in other threads.
std::atomic<int32_t> s_state{0};
std::atomic<int32_t> s_ul_mode{0};
std::atomic<uint8_t> s_timer{0};

// Owned by tsk_measure.
uint8_t s_last_capture_status = 0;
int32_t s_first_shot = 0;
bool s_measuring = false;
uint32_t s_af_sum = 0;
int32_t s_af_count = 0;
uint32_t s_start_time = 0;
uint32_t s_focus_time = 0;
uint32_t s_shot_time = 0;
uint32_t s_af_time = 0;       // A: the stored autofocus time, in timer counts
uint32_t s_af_measured = 0;   // A': the last measured one
bool s_ul_ready = false;
int32_t s_counter = 0;
int32_t s_dial_retries = 0;

int32_t cipa_phase() {
    int32_t phase = CMN_BkupRead(kCipaPhaseItem);
    return phase == 1 || phase == 2 ? phase : 0;
}

bool ul_enabled() { return CMN_GetOperatingMode() != kOperatingCipa && CMN_BkupRead(kUlEnableItem) > 0; }

int32_t post_command(uint16_t command, const uint8_t* params) {
    MeasureMsg msg{};
    msg.source = MEASURE_SRC;
    msg.command = command;
    if (params != nullptr) std::memcpy(msg.params, params, sizeof msg.params);
    return CMN_SndMbf(MEASURE_MBF, &msg, sizeof msg) == 0 ? 0 : 1;
}

// An event to the event manager, sent once more when the first send fails; 1 when both failed.
int32_t send_event(uint16_t source, uint16_t code, uint8_t p4, uint8_t p5 = 0) {
    uint8_t msg[EVNT_MGR_MSG_SIZE] = {};
    std::memcpy(msg, &source, sizeof source);
    std::memcpy(msg + 2, &code, sizeof code);
    msg[4] = p4;
    msg[5] = p5;
    if (CMN_SndMbf(EVNT_MGR_MBF, msg, sizeof msg) == 0) return 0;
    return CMN_SndMbf(EVNT_MGR_MBF, msg, sizeof msg) == 0 ? 0 : 1;
}

// A virtual press; a host-communication end follows so the event manager acts at once.
int32_t press(uint16_t code, bool on) {
    if (send_event(MEASURE_SRC, code, on ? 1 : 0) != 0) return 1;
    send_event(kEvntMgrSrc, kEventHostCommEnd, 0);
    return 0;
}
int32_t half_press(bool on) {
    s_last_capture_status = 0;
    return press(kEventHalfPress, on);
}
int32_t full_press(bool on) { return press(kEventFullPress, on); }

int32_t cam_cmd(uint32_t command, uint8_t b0, uint8_t b1 = 0) {
    uint8_t data[4] = {b0, b1, 0, 0};
    return s_peers.send_cam_cmd != nullptr ? s_peers.send_cam_cmd(command, data) : 1;
}

// The timer runs out once and the timer manager releases it: its number is no longer ours, so
// the next start must not stop it (it may belong to another owner by then).
int32_t timer_expired(uint8_t number) {
    uint8_t held = number;
    s_timer.compare_exchange_strong(held, 0);
    if (CMN_GetOperatingMode() == kOperatingCipa) {
        post_command(kCmdCipaStep, nullptr);
        return 0;
    }
    switch (s_ul_mode.load()) {
        case 1: post_command(kCmdUl1Burst, nullptr); break;
        case 2: post_command(kCmdUl2HalfPress, nullptr); break;
        case 3:
            if (s_state == kStateUl3Key) post_command(kCmdUl3Step23, nullptr);
            else if (s_state == 24) post_command(kCmdUl3Step24, nullptr);
            else if (s_state == kStateUl3Wait) post_command(kCmdUl3CaptureKey, nullptr);
            break;
        case 4: post_command(kCmdUl4Step, nullptr); break;
        default: break;
    }
    return 0;
}

// The one measure timer: a one-shot of `ms` milliseconds (at least one tick).
void start_timer(int32_t ms) {
    if (uint8_t old = s_timer.exchange(0); old != 0) SYS_TIMER_Stop(old);
    SysTimerSetting setting{1, static_cast<uint32_t>(ms < static_cast<int32_t>(SYS_TIMER_TICK_MS) ? SYS_TIMER_TICK_MS : ms)};
    uint8_t number = 0;
    if (SYS_TIMER_Start(&setting, timer_expired, &number) == SYS_TIMER_OK) s_timer = number;
}

void flash_for_shot(int32_t counter) { STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_FLASH_MODE, counter % 2 != 0 ? 16 : 1); }

// ---- CIPA -------------------------------------------------------------------------------------------

void cipa_step() {
    int32_t phase = cipa_phase();
    if (phase == 2 && s_state != kStateHalfOut) {
        s_state = kStateHalfOut;
        s_start_time = measure_Now();
        s_focus_time = s_start_time;
        half_press(true);
        s_first_shot = 1;
    } else if (phase == 1) {
        s_state = kStateCycleStart;
        s_counter = 0;
        CMN_BkupWrite(kCipaCounterItem, 0);
        s_start_time = measure_Now();
        CMN_BkupWrite(kCipaPhaseItem, 2);
        s_af_time = static_cast<uint32_t>(CMN_BkupRead(kAfTimeItem) & 0xFF) * kAfTimeUnit;
        STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_POWER_SAVE_LV, 105);
        flash_for_shot(s_counter);
        int32_t wait = kCycleMs - static_cast<int32_t>(s_af_time / 1000);
        if (measure_Setting(STG_PARAM_ID_LV_OVF_MODE) != 16 ||
            wait < measure_Setting(STG_PARAM_ID_POWER_SAVE_OVF) * 1000) {
            start_timer(wait);
        }
        cam_cmd(kCamCmdCipa, 1);
        s_first_shot = 1;
    }
}

void cipa_standby() {
    s_state = kStateStandby;
    if (cipa_phase() == 1) {
        EXTIF_SYS_SetCipaMode(kStandbyFirstMs);
        return;
    }
    uint32_t elapsed = measure_Now() - s_start_time;
    if (CMN_BkupRead(kCipaCounterItem) == 0) {
        elapsed += s_af_time;
        s_af_measured = s_af_time;
    }
    int32_t standby = kStandbyBudgetMs - static_cast<int32_t>(elapsed / 1000);
    EXTIF_SYS_SetCipaMode(standby > 0 ? static_cast<uint32_t>(standby) : 0);
}

void cipa_af_report() {
    uint8_t record[16] = {};
    if (s_peers.capture_info == nullptr || s_peers.capture_info(record) != 0) return;
    uint8_t status = record[0];
    if (status == s_last_capture_status || status == 0 || status >= 3) return;
    s_last_capture_status = status;
    if (s_first_shot == 1) {
        half_press(false);
        cam_cmd(kCamCmdCipa, 0);
        half_press(true);
        s_first_shot = 2;
        return;
    }
    s_state = kStateFullOut;
    s_af_measured = measure_Now() - s_focus_time;
    if (!s_measuring) {
        CMN_BkupWrite(kAfTimeItem, s_af_measured / kAfTimeUnit);
        s_shot_time = measure_Now();
        full_press(true);
        return;
    }
    half_press(false);
    CMN_DlyTsk(300);
    s_af_sum += s_af_measured;
    if (++s_af_count < kAfSamples) {
        s_state = kStateHalfOut;
        s_focus_time = measure_Now();
        half_press(true);
        return;
    }
    CMN_BkupWrite(kAfTimeItem, s_af_sum / kAfSamples / kAfTimeUnit);
    s_measuring = false;
}

void cipa_capture_end() {
    s_state = kStateShotDone;
    full_press(false);
    half_press(false);
    s_counter = (CMN_BkupRead(kCipaCounterItem) & 0xFF) + 1;
    CMN_BkupWrite(kCipaCounterItem, static_cast<uint32_t>(s_counter));
    s_first_shot = 0;
    flash_for_shot(s_counter);
    if (s_counter < kShotsPerCycle) {
        CMN_BkupWrite(kCipaPhaseItem, 2);
        auto elapsed = static_cast<int32_t>((measure_Now() - s_shot_time + s_af_measured) / 1000);
        if (elapsed > kCycleMs) {
            post_command(kCmdCipaStep, nullptr);
        } else if (measure_Setting(STG_PARAM_ID_LV_OVF_MODE) == 16) {
            int32_t remaining = kCycleMs - elapsed - measure_Setting(STG_PARAM_ID_AUTO_REVIEW) * 1000;
            if (remaining < measure_Setting(STG_PARAM_ID_POWER_SAVE_OVF) * 1000) start_timer(remaining);
        } else {
            start_timer(kCycleMs - elapsed);
        }
        cam_cmd(kCamCmdCipa, 1);
        s_first_shot = 1;
        return;
    }
    uint8_t user = 0;
    if (STG_GetValue(1, STG_PARAM_ID_POWER_SAVE_LV, &user) == STG_OK) {
        STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_POWER_SAVE_LV, user);
    }
    CMN_BkupWrite(kCipaPhaseItem, 1);
    cam_cmd(kCamCmdPowerOff, 9, 0x60);
    // The main switch off: the camera powers off, and the next boot continues the cycle.
    send_event(MEASURE_SRC, kEventMainSwitch, 0);
    send_event(kEvntMgrSrc, kEventHostCommEnd, 0);
}

void af_timing_start() {
    s_measuring = true;
    s_af_sum = 0;
    s_af_count = 0;
    s_state = kStateHalfOut;
    s_focus_time = measure_Now();
    half_press(true);
}

// ---- UL -----------------------------------------------------------------------------------------------

struct UlSetup {
    uint16_t command;
    uint8_t dial, shutter, aperture, flash, iso;
    int16_t drive, fast_cont;  // -1: left as it is
    uint8_t detail, power_save_ovf, power_save_lv, auto_review;
    uint16_t next;
};
constexpr UlSetup kUlSetups[] = {
    {kCmdUl1Setup, 4, 112, 48, 17, 56, 48, 48, 48, 130, 130, 2, kCmdUl1Burst},
    {kCmdUl2Setup, 4, 112, 48, 1, 56, -1, -1, 33, 130, 130, 128, kCmdUl2HalfPress},
    {kCmdUl3Setup, 4, 112, 48, 1, 56, -1, -1, 113, 130, 130, 60, kCmdUl3CaptureKey},
    {kCmdUl4Setup, 4, 112, 48, 17, 56, 48, 48, 48, 130, 130, 128, kCmdUl4Step},
};

void ul_setup(const UlSetup& s) {
    auto user = [](int32_t id, uint8_t v) { STG_SetValue(STG_MODE_USER, id, v); };
    user(STG_PARAM_ID_MODE_DIAL, s.dial);
    user(STG_PARAM_ID_USER_SHUTTER_SPEED, s.shutter);
    user(STG_PARAM_ID_USER_APERTURE, s.aperture);
    user(STG_PARAM_ID_FLASH_MODE, s.flash);
    user(STG_PARAM_ID_USER_ISO_NUMBER, s.iso);
    if (s.drive >= 0) user(STG_PARAM_ID_DRIVE_MODE, static_cast<uint8_t>(s.drive));
    if (s.fast_cont >= 0) user(STG_PARAM_ID_DRIVE_MODE_FAST_CONT, static_cast<uint8_t>(s.fast_cont));
    user(STG_PARAM_ID_DRIVE_MODE_DETAIL, s.detail);
    user(STG_PARAM_ID_POWER_SAVE_OVF, s.power_save_ovf);
    user(STG_PARAM_ID_POWER_SAVE_LV, s.power_save_lv);
    user(STG_PARAM_ID_AUTO_REVIEW, s.auto_review);
    if (s.command == kCmdUl3Setup) {
        s_state = kStateUl3Setup;
        CMN_DlyTsk(500);
    }
    post_command(s.next, nullptr);
}

void ul_choose() {
    CMN_DlyTsk(500);
    switch (measure_Setting(STG_PARAM_ID_MODE_DIAL)) {
        case 53:
            s_ul_mode = 2;
            post_command(kCmdUl2Setup, nullptr);
            break;
        case 54:
        case 64:
            s_ul_mode = 1;
            post_command(kCmdUl1Setup, nullptr);
            break;
        case 3:
            s_ul_mode = 4;
            post_command(kCmdUl4Setup, nullptr);
            break;
        case 52:
            s_ul_mode = 3;
            post_command(kCmdUl3Setup, nullptr);
            break;
        case 1:
            if (++s_dial_retries < kDialRetries) post_command(kCmdUlChoose, nullptr);
            break;
        default: break;
    }
}

void ul1_burst() {
    s_counter = 0;
    if (!s_ul_ready) return;
    start_timer((CMN_BkupRead(kUlBurstPeriodItem) & 0xFF) * 1000);
    if (half_press(true) == 0) full_press(true);
}

void ul1_capture_start() {
    if (++s_counter >= (CMN_BkupRead(kUlBurstCountItem) & 0xFF)) {
        full_press(false);
        half_press(false);
    }
}

void ul3_capture_key() {
    uint8_t event[MEASURE_EVENT_SIZE] = {};
    const uint16_t head[2] = {kEvntMgrSrc, 0x4000};
    std::memcpy(event, head, sizeof head);
    event[4] = 0x29;
    event[5] = 1;
    if (s_peers.app_notify != nullptr) s_peers.app_notify(event);
    s_state = kStateUl3Key;
    start_timer(60000);
}

void ul3_capture_start() {
    if (++s_counter < 2) return;
    full_press(false);
    half_press(false);
    s_state = kStateUl3Wait;
    s_counter = 0;
    start_timer(60000);
}

void handle(const MeasureMsg& msg) {
    switch (msg.command) {
        case kCmdCipaStep: cipa_step(); break;
        case kCmdCipaAfReport: cipa_af_report(); break;
        case kCmdCipaCaptureEnd: cipa_capture_end(); break;
        case kCmdCipaStandby: cipa_standby(); break;
        case kCmdAfTiming: af_timing_start(); break;
        case kCmdUlChoose: ul_choose(); break;
        case kCmdUl1Setup:
        case kCmdUl2Setup:
        case kCmdUl3Setup:
        case kCmdUl4Setup:
            for (const UlSetup& s : kUlSetups) {
                if (s.command == msg.command) ul_setup(s);
            }
            break;
        case kCmdUl1Burst: ul1_burst(); break;
        case kCmdUl1CaptureStart: ul1_capture_start(); break;
        case kCmdUl1Ready:
            s_ul_ready = true;
            ul1_burst();
            break;
        case kCmdUl2HalfPress:
            start_timer(kCycleMs);
            half_press(true);
            break;
        case kCmdUl2AfReport:
            if (msg.params[0] == 2) half_press(false);
            break;
        case kCmdUl3CaptureKey: ul3_capture_key(); break;
        case kCmdUl3Step23:
            s_state = kStateUl3Step;
            post_command(kCmdUl3Step24, nullptr);
            break;
        case kCmdUl3Step24:
            s_state = kStateUl3Press;
            if (half_press(true) == 0) full_press(true);
            break;
        case kCmdUl3CaptureStart: ul3_capture_start(); break;
        case kCmdUl4Ready:
            s_ul_ready = true;
            if (half_press(true) == 0) full_press(true);
            break;
        case kCmdUl4Step:
            if (half_press(true) == 0) full_press(true);
            break;
        case kCmdCaLog: SYS_ERR_DumpCaLog(); break;
        default: break;  // 0 (a message of the wrong size), 30 and unknown commands
    }
}

}  // namespace

void MEASURE_SetPeers(const MeasurePeers& peers) { s_peers = peers; }

int32_t MEASURE_SendEventNotifyCb(const uint8_t* event) {
    if (event == nullptr) return 2;
    uint16_t code = 0;
    std::memcpy(&code, event + 2, sizeof code);
    uint16_t command = 0;
    int32_t state = s_state;
    if (CMN_GetOperatingMode() == kOperatingCipa) {
        if (code == 0x7028 && (state == 1 || state == 6 || state == 7)) command = kCmdCipaStandby;
        else if (code == 0x8001 && state == kStateFullOut) command = kCmdCipaCaptureEnd;
        else if (code == 0x8008 && state == kStateHalfOut) command = kCmdCipaAfReport;
    } else if (ul_enabled()) {
        switch (s_ul_mode.load()) {
            case 1: command = code == 0x8000 ? kCmdUl1CaptureStart : code == 0x7004 ? kCmdUl1Ready : 0; break;
            case 2: command = code == 0x8008 ? kCmdUl2AfReport : 0; break;
            case 3: command = code == 0x8000 ? kCmdUl3CaptureStart : 0; break;
            case 4: command = code == 0x8000 ? kCmdUl4CaptureStart : code == 0x7004 ? kCmdUl4Ready : 0; break;
            default: break;
        }
    } else if (code == 0x7058) {
        command = kCmdCaLog;
    }
    if (command == 0) return 0;
    return post_command(command, event + 4) == 0 ? 0 : 2;
}

int32_t MEASURE_ReqCipaStep() { return post_command(kCmdCipaStep, nullptr); }

void MEASURE_ForgetTimer() { s_timer.store(0); }

int32_t MEASURE_VarselCommandCB(uint8_t, uint8_t, uint16_t, uint32_t, uint8_t data, uint8_t*) {
    if (data != kCmdAfTiming) return 0;
    return post_command(kCmdAfTiming, nullptr);
}

void tsk_measure() {
    CMN_SchedClockMark("tsk_measure");
    MEASURE_ClearMonitor();
    // The task starts at each power-on with nothing measured: no cycle, no wait timer (a
    // number left from before would name another owner's timer now), no capture seen.
    s_state = 0;
    s_timer = 0;
    s_last_capture_status = 0;
    s_first_shot = 0;
    s_measuring = false;
    s_af_sum = 0;
    s_af_count = 0;
    s_start_time = 0;
    s_focus_time = 0;
    s_shot_time = 0;
    s_af_time = 0;
    s_af_measured = 0;
    s_ul_mode = 0;
    s_ul_ready = false;
    s_counter = 0;
    s_dial_retries = 0;
    if (ul_enabled()) post_command(kCmdUlChoose, nullptr);
    for (;;) {
        MeasureMsg msg{};
        int32_t n = CMN_RcvMbf(MEASURE_MBF, &msg);
        if (n != MEASURE_MSG_SIZE) msg.command = 0;
        handle(msg);
    }
}
