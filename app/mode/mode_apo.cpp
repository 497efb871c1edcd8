// The power control block: the auto-power-off factors and its four timers (auto power off,
// MFC, CA Stamina and demo). Every change of the factors re-evaluates the timers, so any
// reported activity restarts the countdown from the full duration.
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_local.h"
#include "app/stg/stg.h"
#include "app/sys/sys_io.h"

namespace {

constexpr uint32_t kApoBlock = 0x165F9F51;
constexpr uint32_t kMfcCaBlock = 0x025F9F41;
constexpr uint32_t kDemoBlock = 0x065F9F51;
constexpr uint32_t kDeepStandbyExclusion = 0x012020A0;

constexpr uint32_t kItemApoEnabled = 0x115000;
constexpr uint32_t kItemApoOverride = 0x1134300;
constexpr uint32_t kItemMfcOverride = 0x1134500;
constexpr uint32_t kGpioCaStamina = 0x80;

constexpr uint32_t kAppStatusRecScreen = 0x40;  // application status: recording screen state

// Op 10's marks to the error-report hook: level 3 (trace), entry 0 and exit 1.
constexpr int32_t kTraceLevel = 3;
constexpr int32_t kTraceEntry = 0;
constexpr int32_t kTraceExit = 1;
constexpr int32_t kCodeOp10 = 1547;

constexpr uint32_t kLongMs = 1860000;
constexpr uint32_t kLongApoMs = 1800000;
constexpr uint16_t kEvntApo = 0x7028;
constexpr uint16_t kEvntMfc = 0x7041;
constexpr uint16_t kEvntDemo = 0x705C;

enum Timer { kApo = 0, kMfc = 1, kCa = 2, kDemo = 3, kTimers = 4 };
constexpr uint16_t kOpExpiry = 19;

struct Power {
    uint32_t flags;
    uint8_t slot[kTimers];     // the running timer's number, 0 none
    uint8_t counter[kTimers];  // starts of each timer
    uint32_t duration[kTimers];
    uint8_t media_detect;
    uint8_t debug;
};
Power s_apo;

// The counters of each timer-manager number when its timer was armed: written by the mode
// task before the timer starts, read by the expiry callback in the timer task.
uint8_t s_armed[SYS_TIMER_NUM + 1][kTimers];

void say(const char* text) {
    if (s_apo.debug == 1) std::printf("%s", text);
}
void say_value(const char* head, uint32_t value) {
    if (s_apo.debug == 1) std::printf("%s%u ]\n", head, static_cast<unsigned>(value));
}

bool has(uint32_t bits) { return (s_apo.flags & bits) != 0; }
void set(uint32_t bits, bool on) { s_apo.flags = on ? s_apo.flags | bits : s_apo.flags & ~bits; }

// An item that cannot be read (the store stopped) counts as 0.
uint32_t item(uint32_t id) {
    int32_t v = CMN_BkupRead(id);
    return v > 0 ? static_cast<uint32_t>(v) : 0;
}

bool host_enabled() { return pRam_VarselAddr_L_0 != nullptr && pRam_VarselAddr_L_0[MODE_HOST_APO_ENABLE] == 1; }
bool item_enabled() { return item(kItemApoEnabled) == 1; }

uint32_t power_save_seconds() {
    int32_t id = has(0x4) && !has(0x80) ? STG_PARAM_ID_POWER_SAVE_OVF : STG_PARAM_ID_POWER_SAVE_LV;
    uint16_t seconds = 0;
    if (STG_GetPowerSaveSec(0, id, &seconds) != 0) return 0;
    return seconds;
}

uint32_t apo_duration(uint32_t value) {
    if (has(kApoBlock)) return 0;
    if (has(0x20)) return has(0x8) ? 0 : kLongMs;
    if (has(0x200000) || !has(0x800000)) return (value > 60 ? value : 60) * 1000;
    if (has(0x2000)) return kLongMs;
    if (has(0x1000000) || (!has(0x80) && has(0x4) && has(0x4000) && has(0x2))) return (value > 300 ? value : 300) * 1000;
    return value * 1000;
}

uint32_t mfc_duration(uint32_t apo, uint32_t value) {
    if (has(kMfcCaBlock) || !has(0x80)) return 0;
    if (apo > 0 && apo < kLongMs) return 0;
    if (value >= 1800) return 1740000;
    return value == 300 ? 300000 : 60000;
}

bool deep_standby() {
    return !has(kApoBlock) && !has(kDeepStandbyExclusion) && has(0x800000) && has(0x4) && has(0x4000);
}

int32_t expired(uint8_t number) {
    uint8_t payload[5] = {number, 0, 0, 0, 0};
    if (number <= SYS_TIMER_NUM) std::memcpy(payload + 1, s_armed[number], kTimers);
    return mode_ctrl_Post(MODE_MSG_CLASS_POWER, kOpExpiry, payload, sizeof payload);
}

void stop(Timer t) {
    if (s_apo.slot[t] == 0) return;
    mode_ctrl_StopTimer(s_apo.slot[t]);
    s_apo.slot[t] = 0;
}

void start(Timer t, uint32_t ms) {
    s_apo.counter[t]++;
    s_apo.duration[t] = ms;
    uint8_t number = mode_ctrl_StartOneShotTimer(ms, expired);
    if (number != 0 && number <= SYS_TIMER_NUM) std::memcpy(s_armed[number], s_apo.counter, kTimers);
    s_apo.slot[t] = number;
}

void evaluate() {
    uint32_t value = power_save_seconds();

    if (s_apo.slot[kApo] != 0) say("[APO] APO Timer STOP\n");
    stop(kApo);
    uint32_t apo = apo_duration(value);
    say_value("[APO] APO Timer Value[ ", apo);
    if (host_enabled() && item_enabled() && apo != 0) {
        uint32_t override_s = item(kItemApoOverride);
        start(kApo, override_s != 0 ? override_s * 1000 : apo == kLongMs ? kLongApoMs : apo);
        say("[APO] APO Timer START\n");
    }

    if (s_apo.slot[kMfc] != 0) say("[APO] MFC Timer STOP\n");
    stop(kMfc);
    uint32_t mfc = mfc_duration(apo, value);
    say_value("[APO] MFC Timer Value[ ", mfc);
    if (mfc != 0) {
        uint32_t override_s = item(kItemMfcOverride);
        start(kMfc, override_s != 0 ? override_s * 1000 : mfc);
        say("[APO] MFC Timer START\n");
    }

    bool ca_was_running = s_apo.slot[kCa] != 0;
    if (ca_was_running) say("[APO] CA Stamina STOP\n");
    stop(kCa);
    uint32_t ca = !has(kMfcCaBlock) && has(0x8000080) ? 5000 : 0;
    if (!ca_was_running) SYS_GPIO_Write(kGpioCaStamina, 0);
    if (item_enabled() && apo != 0 && ca != 0) {
        start(kCa, ca);
        say("[APO] CA Stamina Timer START\n");
    }

    if (s_apo.slot[kDemo] != 0) say("[APO] Demo Timer STOP\n");
    stop(kDemo);
    uint32_t demo = has(0x10000000) && !has(kDemoBlock) ? 60000 : 0;
    if (demo != 0) {
        start(kDemo, demo);
        say("[APO] Demo Timer START\n");
    }
    say("\n");
}

void apo_timeout() {
    if (host_enabled() && item_enabled() && !has(kApoBlock)) mode_ctrl_SendEvnt(kEvntApo);
}

void expiry(const uint8_t* p) {
    uint8_t id = p[0];
    const uint8_t* counters = p + 1;
    for (int t = 0; t < kTimers; ++t) {
        if (s_apo.slot[t] == 0 || s_apo.slot[t] != id || counters[t] != s_apo.counter[t]) continue;
        mode_ctrl_StopTimer(s_apo.slot[t]);
        s_apo.slot[t] = 0;
        switch (t) {
            case kApo: apo_timeout(); break;
            case kMfc:
                if (has(0x80)) mode_ctrl_SendEvnt(kEvntMfc);
                break;
            case kCa: SYS_GPIO_Write(kGpioCaStamina, 1); break;  // level 1 drives the line high
            default:
                if (!has(kDemoBlock) && s_apo.media_detect == 1) mode_ctrl_SendEvnt(kEvntDemo);
                break;
        }
        return;
    }
}

// The bit that ops 15 and 16 set: 0x4000 unless the setting reads 1.
void eye_bit(int32_t setting_id, uint8_t type) {
    if (type == 1) {
        set(0x4000, true);
        return;
    }
    uint8_t v = 16;
    if (STG_GetValue(0, setting_id, &v) != 0) v = 16;
    set(0x4000, v != 1);
}

constexpr uint32_t kBit18[9] = {0, 0x80000, 0x10000, 0x800000, 0x40000, 0x100000, 0x200000, 0x400000, 0x1000000};

}  // namespace

void power_ctrl_Init() {
    s_apo = Power{};
    uint8_t v = 0;
    if (STG_GetValue(0, STG_PARAM_ID_DRIVE_MODE_DETAIL, &v) == 0 && v == 192) set(0x2000, true);
    uint8_t eye = 0;
    if (STG_GetValue(0, STG_PARAM_ID_EYE_START_AF, &eye) != 0) {
        set(0x4000, true);
    } else {
        uint8_t vf = 0;
        bool vf16 = STG_GetValue(0, STG_PARAM_ID_AUTO_OFF_VF, &vf) == 0 && vf == 16;
        if (eye == 16 || vf16) set(0x4000, true);
    }
    if (item(MODE_ITEM_AGING) != 0) set(0x8000, true);
    if ((EVNT_STAT_GetAppStatus() & kAppStatusRecScreen) != 0) set(0x800000, true);
    if (STG_GetValue(0, STG_PARAM_ID_DEMO_MODE, &v) == 0 && v == 16) set(0x10000000, true);
    if (pRam_VarselAddr_L_0 != nullptr) pRam_VarselAddr_L_0[MODE_HOST_APO_ENABLE] = 1;
    evaluate();
    pmd_ctrl_Reset();
    s_apo.media_detect = 0;
}

int32_t power_ctrl_Dispatch(const ModeMsg* m) {
    if (m == nullptr) return 1;
    const uint8_t* p = m->payload;
    uint8_t type = p[0];
    switch (m->operation) {
        case 0: set(0x1, type == 1); break;
        case 1: break;
        case 2:
            set(0x2, type == 1);
            if (!deep_standby()) return 0;
            break;
        case 3: set(0x4, type == 0); break;
        case 4:
            if (type == 0) set(0x8, p[1] == 1);
            else if (type == 1) set(0x10, p[1] == 1);
            break;
        case 5: set(0x20, type == 1); break;
        case 6:
            if (type == 0) {
                set(0x40, false);
                s_apo.media_detect = 1;
            } else if (type == 1) {
                set(0x40, true);
            } else if (type == 2) {
                s_apo.media_detect = 0;
            } else {
                set(0x40, false);
            }
            break;
        case 7: return 0;
        case 8: set(0x100, type == 1); break;
        case 9:
            if (type == 1) {
                set(0x200, true);
                set(0x400 | 0x1000, false);
                mode_ctrl_EnterWarn(MODE_SECT_POWER);
                mode_ctrl_EnterCrit(MODE_SECT_POWER);
            } else {
                set(0x200, false);
                if (p[1] == 1) {
                    set(0x400, true);
                } else {
                    set(0x400, false);
                    mode_ctrl_LeaveWarn(MODE_SECT_POWER);
                    mode_ctrl_LeaveCrit(MODE_SECT_POWER);
                }
                set(0x1000, p[2] == 1);
            }
            break;
        case 10:
            // Bracketed by the hook's entry and exit marks, as the request functions are.
            mode_ctrl_ErrReport(kTraceLevel, kTraceEntry, kCodeOp10);
            if (type == 1) {
                set(0x400, true);
            } else {
                set(0x400, false);
                mode_ctrl_LeaveWarn(MODE_SECT_POWER);
                mode_ctrl_LeaveCrit(MODE_SECT_POWER);
            }
            evaluate();
            mode_ctrl_ErrReport(kTraceLevel, kTraceExit, kCodeOp10);
            return 0;
        case 11: set(0x800, type == 1); break;
        case 12: set(0x1000, type == 1); break;
        case 13: break;
        case 14: set(0x2000, type == 1); break;
        case 15: eye_bit(STG_PARAM_ID_EYE_START_AF, type); break;
        case 16: eye_bit(STG_PARAM_ID_AUTO_OFF_VF, type); break;
        case 17: set(0x8000, type == 1); break;
        case 18:
            if (type > 8) return 0;
            if (type != 0) set(kBit18[type], p[1] == 1);
            break;
        case 19:
            expiry(p);
            return 0;
        case 20: set(0x2000000, type == 1); break;
        case MODE_POWER_OP_SUSPEND: {
            for (int t = 0; t < kTimers; ++t) stop(static_cast<Timer>(t));
            ModeCtrlWakeCallback callback = nullptr;
            std::memcpy(&callback, p, sizeof callback);
            pmd_ctrl_Suspend(1, callback);
            return 0;
        }
        case 22: set(0x4000000, type == 1); break;
        case 23: set(0x10000000, type == 1); break;
        case MODE_POWER_OP_ACCY_PENDING: set(0x100000, true); break;
        default: return 1;
    }
    evaluate();
    return 0;
}

void power_ctrl_LvChange(uint8_t kind) {
    set(0x80, kind == 2);
    set(0x8000000, kind == 1);
    evaluate();
}

void power_ctrl_Reevaluate() { evaluate(); }

void power_ctrl_ResumeHook() {
    evaluate();
    s_apo.media_detect = 0;
}

void power_ctrl_FireApoTimeout() {
    stop(kApo);
    apo_timeout();
}

uint32_t power_ctrl_GetFlags() { return s_apo.flags; }
void power_ctrl_SetFlags(uint32_t bits) { s_apo.flags |= bits; }
void power_ctrl_ClearFlags(uint32_t bits) { s_apo.flags &= ~bits; }
void power_ctrl_SetDebug(uint8_t on) { s_apo.debug = on; }

PowerDebugInfo power_ctrl_GetDebugInfo() {
    PowerDebugInfo info{};
    info.flags = s_apo.flags;
    info.apo_ms = s_apo.slot[kApo] != 0 ? s_apo.duration[kApo] : 0;
    info.mfc_ms = s_apo.slot[kMfc] != 0 ? s_apo.duration[kMfc] : 0;
    info.ca_ms = s_apo.slot[kCa] != 0 ? s_apo.duration[kCa] : 0;
    info.demo_ms = s_apo.slot[kDemo] != 0 ? s_apo.duration[kDemo] : 0;
    std::memcpy(info.timer_id, s_apo.slot, kTimers);
    std::memcpy(info.timer_count, s_apo.counter, kTimers);
    info.media_detect = s_apo.media_detect;
    return info;
}
