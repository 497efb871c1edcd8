// Key scanning, key repeat and input normalisation: between the event manager's dispatcher
// and its router. The companion processor reports keys as whole snapshots; each change
// becomes one key event in a fixed scan order. Everything runs in tsk_evnt_mgr except the
// two timer callbacks, which only post an internal command.
#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "app/core/cmn.h"
#include "app/evnt/evnt_local.h"
#include "app/extif/extif_ops.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_rtc.h"
#include "app/sys/sys_timer.h"

namespace evnt {

KeyState g_keys;
RepeatTimer g_repeat;
KeyMake g_key_make;

namespace {

constexpr uint32_t kKeyMakeTimeItem = 0x1136100;
constexpr uint32_t kKeyMakeCommItem = 0x1136200;
constexpr uint32_t kKeyMakeModeItem = 0x1136300;
constexpr uint32_t kKeyMakeTimeDefault = 5;
constexpr uint32_t kKeyMakeCommDefault = 1;
constexpr uint8_t kRepeatDelayStart = 70;
constexpr uint8_t kRepeatPeriodStart = 12;
constexpr uint8_t kCursorSet = 16;
constexpr uint16_t kClassCursor = EVNT_CLASS_CURSOR;

// Positions of the capture-key snapshot that are status bytes, not keys.
bool capt_status_pos(int32_t pos) { return pos == 7 || pos == 11 || pos == 12 || pos == 17; }

bool cursor_valid(uint8_t mask) {
    switch (mask) {
        case 1: case 2: case 4: case 5: case 6: case 8: case 9: case 10: return true;
        default: return false;
    }
}
bool cursor_single(uint8_t mask) { return mask == 1 || mask == 2 || mask == 4 || mask == 8; }
bool cursor_diagonal(uint8_t mask) { return mask == 5 || mask == 6 || mask == 9 || mask == 10; }

uint8_t cursor_mask(const uint8_t* snap) {
    uint8_t mask = 0;
    for (int32_t n = 0; n < kCursorNum; ++n) mask = static_cast<uint8_t>(mask | ((snap[n] & 1) << n));
    return mask;
}

// The reference buffer of a controller change (evnt_mgr_SnapshotKeys).
struct Reference {
    uint8_t cursor[kCursorNum];
    uint8_t capt[kCaptNum];
    uint8_t sw[kSwNum];
};
Reference s_reference;

// Stores a snapshot by the status control of its class: 0 deliver and 2 drop take a new
// snapshot, 1 hold overwrites the current one so the change is seen later. True on 0.
template <int32_t N>
bool store(KeyGroup<N>& group, const uint8_t* data, uint16_t event_class) {
    uint8_t control = evnt_stat_GetCtrlValue(event_class);
    if (control != 1) group.index ^= 1;
    std::memcpy(group.current(), data, N);
    return control == 0;
}

// Sum of the pressed keys of a snapshot of a group (capture status bytes left out, 0xFF as
// not pressed).
uint32_t pressed(const uint8_t* snap, int32_t count, bool capture) {
    uint32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (capture && capt_status_pos(i)) continue;
        if (snap[i] == 0xFF) continue;
        sum += snap[i];
    }
    return sum;
}

uint32_t pressed_keys_now() {
    return pressed(g_keys.normal.current(), kNormalNum, false) + pressed(g_keys.cursor.current(), kCursorNum, false) +
           pressed(g_keys.capt.current(), kCaptNum, true);
}

// ---- key repeat ----------------------------------------------------------------------------------

bool repeatable(const EvntMsg* e) {
    uint8_t key = e->param[0];
    switch (e->code) {
        case EVNT_CODE_CURSOR_KEY: return cursor_valid(key);
        case EVNT_CODE_NORMAL_KEY: return key == 4 || key == 9;
        case EVNT_CODE_CAPT_KEY: return key == 0x22 || key == 0x23;
        case EVNT_CODE_REMOCON: return (key >= 20 && key <= 23) || key == 9 || key == 16;
        case EVNT_CODE_CEC_REMOCON: return key >= 3 && key <= 6;
        default: return false;
    }
}

// Runs in the timer task: only hands the expiry to the event manager, without waiting.
int32_t repeat_expired_cb(uint8_t number) {
    EvntMsg msg = make_msg(EVNT_CMD_KEY_REPEAT, &number, 1);
    EVNT_MGR_SendMsgNoWait(&msg);
    return 0;
}

uint8_t start_repeat_timer(uint8_t tens) {
    SysTimerSetting setting{SYS_TIMER_MODE_PERIODIC, static_cast<uint32_t>(tens) * 10};
    uint8_t number = 0;
    if (SYS_TIMER_Start(&setting, repeat_expired_cb, &number) != SYS_TIMER_OK) {
        dbg_text("evnt_mgr_SetTimer");
        return 0;
    }
    return number;
}

bool repeating(uint16_t code) { return g_repeat.timer != 0 && g_repeat.event.code == code; }

void key_repeat_control(const EvntMsg* e) {
    if (!repeatable(e)) return;
    if (e->param[1] == 1) {
        if (g_repeat.timer != 0 && SYS_TIMER_Stop(g_repeat.timer) != SYS_TIMER_OK) dbg_text("evnt_mgr_KeyRepeatControl");
        g_repeat.timer = 0;
        if (!active()) return;
        g_repeat.event = *e;
        g_repeat.event.param[2] = 1;
        g_repeat.first = true;
        g_repeat.timer =
            start_repeat_timer(varsel_byte(EVNT_VARSEL_REPEAT_DELAY, kRepeatDelayStart));
    } else if (e->param[1] == 0 && g_repeat.timer != 0 && g_repeat.event.code == e->code &&
               g_repeat.event.param[0] == e->param[0]) {
        stop_repeat();
    }
}

// Routes an event built here, then its key repeat. The key scans repeat only a key its
// receiver took (result 0): a refusal ends their scan, so a refused key never repeats.
enum class KeyRefusal { kRepeats, kStops };
int32_t route_key(uint16_t code, uint8_t key, uint8_t state, KeyRefusal refusal = KeyRefusal::kRepeats) {
    uint8_t p[2] = {key, state};
    EvntMsg e = make_msg(code, p, 2);
    int32_t result = route(&e);
    if (result != 0 && refusal == KeyRefusal::kStops) return result;
    EvntMsg plain = make_msg(code, p, 2);
    key_repeat_control(&plain);
    return result;
}

// ---- scans ---------------------------------------------------------------------------------------

void scan_normal(const uint8_t* prev, const uint8_t* cur) {
    for (uint8_t pos : evnt_mgr_SCAN_PRIORITY_NORMAL_KEY) {
        if (prev[pos] == cur[pos]) continue;
        if (route_key(EVNT_CODE_NORMAL_KEY, evnt_mgr_KEY_EXTIF2EVNTMGR[pos], cur[pos], KeyRefusal::kStops) != 0) return;
    }
}

void scan_capt(const uint8_t* prev, const uint8_t* cur) {
    for (uint8_t pos : evnt_mgr_SCAN_PRIORITY_CAPT_KEY) {
        if (prev[pos] == cur[pos]) continue;
        if (route_key(EVNT_CODE_CAPT_KEY, evnt_mgr_CAPT_EXTIF2EVNTMGR[pos], cur[pos], KeyRefusal::kStops) != 0) return;
    }
}

// Positions 0-4 of the switch keys once each; the media switch goes its own way.
void scan_sw(const uint8_t* prev, const uint8_t* cur) {
    for (int32_t pos = 0; pos < kSwNum - 1; ++pos) {
        if (pos == kMediaSwPos || prev[pos] == cur[pos]) continue;
        uint8_t p[2] = {evnt_mgr_SW_EXTIF2EVNTMGR[pos], cur[pos]};
        if (route_code(EVNT_CODE_SW_KEY, p, 2) != 0) return;
    }
}

// The cursor rules of the normal mode, masks of the previous and current snapshot.
void cursor_rules(uint8_t mp, uint8_t mc) {
    if (cursor_valid(mc)) {
        route_key(EVNT_CODE_CURSOR_KEY, mc, 1);
        check_all_keys(EVNT_CODE_CURSOR_KEY);
    }
    bool release_due = cursor_valid(mp) && mc == 0;
    if (release_due) stop_repeat();
    bool shares = repeating(EVNT_CODE_CURSOR_KEY) && (mc & g_repeat.event.param[0]) != 0;
    if (mc == 0 || mc == kCursorSet || !shares) stop_repeat();
    if (release_due) {
        route_key(EVNT_CODE_CURSOR_KEY, mp, 0);
        check_all_keys(EVNT_CODE_CURSOR_KEY);
    }
}

// ---- key-make mode --------------------------------------------------------------------------------

// Runs in the timer task: only posts the tick once enough host communications have passed.
int32_t key_make_cb(uint8_t number) {
    if (number != g_key_make.timer.load()) return 0;
    if (g_key_make.comm_count.load() >= g_key_make.comm) {
        g_key_make.comm_count.store(0);
        EvntMsg msg = make_msg(EVNT_CMD_KEY_MAKE);
        EVNT_MGR_SendMsgNoWait(&msg);
    }
    return 0;
}

void key_make_evaluate(uint8_t mp, uint8_t mc) {
    if (mc == mp) return;
    if ((cursor_single(mc) && mp == 0) || cursor_diagonal(mc)) {
        if (cursor_diagonal(mc)) g_keys.diagonal = mc;
        route_key(EVNT_CODE_CURSOR_KEY, mc, 1);
        check_all_keys(EVNT_CODE_CURSOR_KEY);
    }
    if (g_keys.diagonal != 0) {
        if ((mc & g_keys.diagonal) == 0) {
            uint8_t diagonal = g_keys.diagonal;
            g_keys.diagonal = 0;
            route_key(EVNT_CODE_CURSOR_KEY, diagonal, 0);
            check_all_keys(EVNT_CODE_CURSOR_KEY);
        }
    } else if (mc == 0) {
        stop_repeat();
        if (cursor_single(mp)) {
            route_key(EVNT_CODE_CURSOR_KEY, mp, 0);
            check_all_keys(EVNT_CODE_CURSOR_KEY);
        }
    } else if (!(repeating(EVNT_CODE_CURSOR_KEY) && (mc & g_repeat.event.param[0]) != 0)) {
        stop_repeat();
    }
    std::memcpy(g_keys.cursor.previous(), g_keys.cursor.current(), kCursorNum);
}

// ---- remote controls ------------------------------------------------------------------------------

uint8_t remote_key(uint8_t code) {
    static const uint8_t kMap[][2] = {{17, 24}, {20, 3},  {27, 4},  {32, 5},  {45, 1},  {50, 6},  {55, 2},
                                      {56, 17}, {57, 19}, {58, 20}, {59, 21}, {60, 7},  {61, 18}, {62, 22},
                                      {63, 23}, {71, 8},  {72, 25}, {74, 9},  {75, 16}};
    for (const auto& row : kMap) {
        if (row[0] == code) return row[1];
    }
    return 0;
}

// The CEC key of bit n of the four bitmaps.
uint8_t cec_key(int32_t bit) {
    if (bit >= 0 && bit <= 17) return static_cast<uint8_t>(18 - bit);
    switch (bit) {
        case 107: return 23;
        case 109: return 22;
        case 111: return 21;
        case 112: return 20;
        case 113: return 19;
        default: return 0;
    }
}

// A remote control holds one key at a time: the press of another releases the held one, and
// a repeat of the released key ends with it (the new key may not repeat at all).
void release_replaced(uint16_t code, uint8_t key) {
    uint8_t release[2] = {key, 0};
    route_code(code, release, 2);
    EvntMsg plain = make_msg(code, release, 2);
    key_repeat_control(&plain);
}

int32_t handle_remocon(EvntMsg* msg) {
    uint8_t raw = msg->param[0];
    uint8_t* rec = g_keys.remocon;
    if ((raw & 0x7F) == 0) {
        uint8_t release[2] = {rec[0], 0};
        route_code(EVNT_CODE_REMOCON, release, 2);
        if (repeating(EVNT_CODE_REMOCON)) stop_repeat();
        std::memset(rec, 0, 4);
    } else {
        uint8_t key = remote_key(raw & 0x7F);
        if (rec[1] == 1 && rec[0] != key) release_replaced(EVNT_CODE_REMOCON, rec[0]);
        rec[0] = key;
        rec[1] = 1;
        uint8_t press[2] = {key, 1};
        EvntMsg e = make_msg(EVNT_CODE_REMOCON, press, 2);
        route(&e);
        if ((raw & 0x80) != 0) {
            EvntMsg plain = make_msg(EVNT_CODE_REMOCON, press, 2);
            key_repeat_control(&plain);
        }
    }
    check_all_keys(EVNT_CODE_REMOCON);
    return 0;
}

int32_t handle_cec(EvntMsg* msg) {
    uint8_t* rec = g_keys.cec;
    uint32_t words[4];
    for (int32_t w = 0; w < 4; ++w) words[w] = ByteOrder_ReadLE32(msg->param + 4 * w);
    if ((words[0] | words[1] | words[2] | words[3]) == 0) {
        uint8_t release[2] = {rec[0], 0};
        route_code(EVNT_CODE_CEC_REMOCON, release, 2);
        if (repeating(EVNT_CODE_CEC_REMOCON)) stop_repeat();
        std::memset(rec, 0, 4);
    } else {
        for (int32_t w = 0; w < 4; ++w) {
            if (words[w] == 0) continue;
            int32_t bit = w * 32 + __builtin_ctz(words[w]);
            if (rec[1] == 1) release_replaced(EVNT_CODE_CEC_REMOCON, rec[0]);
            rec[0] = cec_key(bit);
            rec[1] = 1;
        }
        uint8_t press[2] = {rec[0], 1};
        EvntMsg e = make_msg(EVNT_CODE_CEC_REMOCON, press, 2);
        save_monkey_or_route(&e);
        EvntMsg plain = make_msg(EVNT_CODE_CEC_REMOCON, press, 2);
        key_repeat_control(&plain);
    }
    check_all_keys(EVNT_CODE_CEC_REMOCON);
    return 0;
}

// ---- status codes ---------------------------------------------------------------------------------

// Thermal data 0-14 to its level; 0xFF for values that end the handling.
uint8_t thermal_level(uint32_t value) {
    static const uint8_t kLevel[15] = {0, 1, 2, 3, 4, 5, 6, 7, 3, 4, 6, 4, 6, 4, 6};
    return value < 15 ? kLevel[value] : 0xFF;
}

// A class-0 event once its parameters are final: parked, saved or routed.
int32_t status_code_tail(EvntMsg* msg) {
    uint8_t control = evnt_stat_GetCtrlValue(EVNT_CLASS_STATUS);
    if (control == 1) {
        save_event_stat(msg, evnt_stat_GetHoldTag(EVNT_CLASS_STATUS));
        return 0;
    }
    if (msg->code >= EVNT_CODE_CA_ERROR && msg->code <= EVNT_CODE_FAKE_BATTERY) {
        save_lmtrel_or_route(msg);
        return 0;
    }
    return control == 0 ? route(msg) : 0;
}

int32_t status_code(EvntMsg* msg) {
    if (msg->code == EVNT_CODE_THERMAL) {
        uint8_t level = thermal_level(ByteOrder_ReadLE32(msg->param));
        if (level == 0xFF) return 0;
        ByteOrder_WriteLE32(msg->param, level);
        if (level <= 3) post(EVNT_CODE_STATUS_REPORT_A, &level, 1);
    } else if (msg->code >= EVNT_CODE_CA_ERROR && msg->code <= EVNT_CODE_FAKE_BATTERY) {
        uint8_t report[5] = {static_cast<uint8_t>(msg->code)};
        std::memcpy(report + 1, msg->param, 4);
        post(EVNT_CODE_STATUS_REPORT_B, report, sizeof report);
    }
    return status_code_tail(msg);
}

// Battery information: first the battery-state events it implies, then its reduced form.
int32_t battery_info(EvntMsg* msg) {
    uint8_t r[14];
    std::memcpy(r, msg->param, sizeof r);
    if (r[5] == 1 || r[11] == 1) {
        uint8_t p[2] = {static_cast<uint8_t>((r[5] == 1 ? 1 : 0) | (r[11] == 1 ? 2 : 0)),
                        static_cast<uint8_t>(r[0] != 1 ? 1 : 0)};
        EvntMsg fake = make_msg(EVNT_CODE_FAKE_BATTERY, p, 2);
        status_code(&fake);
    } else if (r[1] == 3) {
        EvntMsg state = make_msg(EVNT_CODE_BATTERY_STATE);
        status_code(&state);
    }
    // {2 with the grip, else 3; per pack its level and its kind: 0 none, 4 not genuine, 1 one}
    auto kind = [&](int32_t base) -> uint8_t { return r[base] == 0 ? 0 : r[base + 3] == 1 ? 4 : 1; };
    uint8_t reduced[5] = {static_cast<uint8_t>(r[0] == 1 ? 2 : 3), r[7], kind(2), r[13], kind(8)};
    std::memset(msg->param, 0, sizeof msg->param);
    std::memcpy(msg->param, reduced, sizeof reduced);
    return route(msg);
}

// ---- jacks and media ------------------------------------------------------------------------------

bool app_change_pending() { return EVNT_MGR_GetAppChangeStatus() != 0; }

void set_detect(int32_t byte, uint8_t bit, bool on) {
    if (on) g_keys.detect[byte] = static_cast<uint8_t>(g_keys.detect[byte] | bit);
    else g_keys.detect[byte] = static_cast<uint8_t>(g_keys.detect[byte] & ~bit);
}

// Keeps the parameter at +4 when it is one of the allowed values, else 0.
void keep_if(EvntMsg* msg, std::initializer_list<uint8_t> allowed) {
    if (std::find(allowed.begin(), allowed.end(), msg->param[0]) == allowed.end()) msg->param[0] = 0;
}

void clear_from(EvntMsg* msg, size_t first) {
    std::memset(msg->param + first, 0, sizeof msg->param - first);
}

// Virtual half and full presses: key held / all released as for real keys.
void virtual_press(EvntMsg* msg) {
    uint8_t* stored = msg->code == 0x8017 || msg->code == 0x801E ? &g_keys.varsel_s1 : &g_keys.varsel_s2;
    uint32_t keys = pressed(g_keys.normal.current(), kNormalNum, false) + pressed(g_keys.capt.current(), kCaptNum, true);
    uint32_t now = msg->param[0] + keys;
    uint32_t before = *stored + keys;
    if (now != 0 && before == 0) route_code(EVNT_CODE_KEY_HELD);
    if (now == 0 && before != 0) route_code(EVNT_CODE_KEYS_RELEASED);
    *stored = msg->param[0];
}

}  // namespace

// ---- shared ---------------------------------------------------------------------------------------

void stop_repeat() {
    if (g_repeat.timer != 0) SYS_TIMER_Stop(g_repeat.timer);
    g_repeat.timer = 0;
}

void key_repeat_expired(uint8_t timer) {
    if (timer == 0 || timer != g_repeat.timer) return;  // a timer that is no longer the repeat's
    EvntMsg e = g_repeat.event;
    route(&e);
    if (!g_repeat.first || g_repeat.timer != timer) return;
    SYS_TIMER_Stop(timer);
    g_repeat.timer = 0;
    g_repeat.first = false;
    if (active()) g_repeat.timer = start_repeat_timer(varsel_byte(EVNT_VARSEL_REPEAT_PERIOD, kRepeatPeriodStart));
}

void read_key_make_settings() {
    int32_t mode = CMN_BkupRead(kKeyMakeModeItem);
    g_key_make.mode = mode == 1 ? 1 : 0;
    CMN_BkupWrite(kKeyMakeModeItem, g_key_make.mode);
    int32_t time = CMN_BkupRead(kKeyMakeTimeItem);
    g_key_make.time_ms = (time > 0 ? static_cast<uint32_t>(time) : kKeyMakeTimeDefault) * 10;
    int32_t comm = CMN_BkupRead(kKeyMakeCommItem);
    g_key_make.comm = comm > 0 ? static_cast<uint32_t>(comm) : kKeyMakeCommDefault;
}

void start_key_make_timer() {
    if (g_key_make.mode != 1 || !active() || g_key_make.timer.load() != 0) return;
    SysTimerSetting setting{SYS_TIMER_MODE_PERIODIC, g_key_make.time_ms};
    uint8_t number = 0;
    if (SYS_TIMER_Start(&setting, key_make_cb, &number) == SYS_TIMER_OK) g_key_make.timer.store(number);
    else dbg_text("evnt_mgr_SetTimer");
}

void stop_key_make_timer() {
    uint8_t timer = g_key_make.timer.exchange(0);
    if (timer != 0) SYS_TIMER_Stop(timer);
}

void key_make_tick() {
    // The items may have been changed by a service host; a new time restarts the timer.
    uint32_t time_ms = g_key_make.time_ms;
    read_key_make_settings();
    if (g_key_make.time_ms != time_ms || g_key_make.mode != 1) {
        stop_key_make_timer();
        start_key_make_timer();
    }
    key_make_evaluate(cursor_mask(g_keys.cursor.previous()), cursor_mask(g_keys.cursor.current()));
}

void reset_keys(bool start_up) {
    stop_repeat();
    g_repeat = RepeatTimer{};
    g_keys = KeyState{};
    g_keys.media_sw = 0xFF;
    std::memset(g_keys.sw.current(), 0xFF, kSwNum - 1);
    g_keys.main_sw.current()[0] = 1;
    g_keys.capt.current()[7] = 1;
    uint8_t main_latch = g_latch.main_sw;
    g_latch = Latches{};
    // A resume keeps the changes the latch holds, but the camera is on again: the state last
    // delivered is on. Left at the off that took the camera down, a wake's on and the next
    // off, both held while an application change was pending, ended where the last delivered
    // state stood and collapsed to nothing: that off was never delivered and the camera
    // never suspended.
    g_latch.main_sw = start_up ? 8 : static_cast<uint8_t>(main_latch | 8);
    reset_stores();
    if (start_up && pRam_VarselAddr_L_0 != nullptr) {
        pRam_VarselAddr_L_0[EVNT_VARSEL_KEY_ENABLE] = 1;
        pRam_VarselAddr_L_0[EVNT_VARSEL_REPEAT_DELAY] = kRepeatDelayStart;
        pRam_VarselAddr_L_0[EVNT_VARSEL_REPEAT_PERIOD] = kRepeatPeriodStart;
    }
    read_key_make_settings();
    if (!start_up) start_key_make_timer();
}

void check_all_keys(uint16_t trigger) {
    uint32_t now = g_keys.remocon[1] + g_keys.cec[1] + pressed_keys_now();
    uint32_t before = 0;
    switch (trigger) {
        case EVNT_CODE_NORMAL_KEY: before = pressed(g_keys.normal.previous(), kNormalNum, false); break;
        case EVNT_CODE_CURSOR_KEY: before = pressed(g_keys.cursor.previous(), kCursorNum, false); break;
        case EVNT_CODE_CAPT_KEY: before = pressed(g_keys.capt.previous(), kCaptNum, true); break;
        case EVNT_CODE_REMOCON: before = 1u - g_keys.remocon[1]; break;
        case EVNT_CODE_CEC_REMOCON: before = 1u - g_keys.cec[1]; break;
        default:
            // The host communication's check: only whether every key seen pressed since the
            // last report is released by now. The previous snapshots keep the last press
            // after its release, so they would report all released at every communication
            // (and restart the auto power off every second after one key).
            before = now != 0 ? 1 : g_keys.release_due;
            break;
    }
    g_keys.release_due = now != 0 ? 1 : 0;
    if (now == 0 && before != 0) route_code(EVNT_CODE_KEYS_RELEASED);
    if (now != 0 && before == 0) route_code(EVNT_CODE_KEY_HELD);
    const uint8_t* cur = g_keys.capt.current();
    const uint8_t* prev = g_keys.capt.previous();
    if (cur[7] != prev[7] || cur[11] != prev[11] || cur[12] != prev[12] || cur[17] != prev[17]) {
        route_code(EVNT_CODE_KEY_CHANGED);
    }
}

void snapshot_keys() {
    std::memcpy(g_keys.sw_normal_copy, g_keys.normal.current(), kNormalNum);
    std::memcpy(s_reference.cursor, g_keys.cursor.current(), kCursorNum);
    std::memcpy(s_reference.capt, g_keys.capt.current(), kCaptNum);
    std::memcpy(s_reference.sw, g_keys.sw.current(), kSwNum);
}

void resync_keys() {
    scan_normal(g_keys.sw_normal_copy, g_keys.normal.current());
    uint8_t mp = cursor_mask(s_reference.cursor);
    uint8_t mc = cursor_mask(g_keys.cursor.current());
    if (g_key_make.mode == 1) key_make_evaluate(mp, mc);
    else if (mp != mc) cursor_rules(mp, mc);
    scan_capt(s_reference.capt, g_keys.capt.current());
    scan_sw(s_reference.sw, g_keys.sw.current());
}

void rescan_normal_keys() { scan_normal(g_keys.normal.previous(), g_keys.normal.current()); }
void rescan_sw_keys() { scan_sw(g_keys.sw.previous(), g_keys.sw.current()); }

void copy_sw_to_previous() {
    std::memcpy(g_keys.main_sw.previous(), g_keys.main_sw.current(), 1);
    std::memcpy(g_keys.sw.previous(), g_keys.sw.current(), kSwNum);
}

// ---- key log ------------------------------------------------------------------------------------

namespace {

// gstSavetKeyLog: time stamp, release-lock status, the packed key state and its repeat
// count (how many host communications saw the same state).
struct KeyLog {
    uint32_t time;
    uint32_t rl_status;
    uint8_t state[14];
    uint16_t count;
};
static_assert(sizeof(KeyLog) == 24, "the key log record is 24 bytes");
KeyLog s_key_log;

uint16_t bits_of(const uint8_t* snap, int32_t count) {
    uint16_t bits = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (snap[i] != 0 && snap[i] != 0xFF) bits = static_cast<uint16_t>(bits | (1u << i));
    }
    return bits;
}

void stamp(KeyLog* log) {
    uint32_t now = 0;
    sys_tc_get(&now);
    log->time = now;
    log->rl_status = SYS_RL_GetStatus();
}

}  // namespace

void save_key_log() {
    uint8_t packed[14] = {};
    const uint8_t* sw = g_keys.sw.current();
    packed[0] = static_cast<uint8_t>((evnt_mgr_GetCtrlSubStatus() & 0x0F) | ((sw[2] & 0x0F) << 4));
    packed[1] = static_cast<uint8_t>(g_keys.remocon[0] + 128 * g_keys.remocon[1]);
    packed[2] = static_cast<uint8_t>(g_keys.cec[0] + 128 * g_keys.cec[1]);
    packed[3] = g_keys.front_dial;
    packed[4] = g_keys.vg_front_dial;
    packed[5] = cursor_mask(g_keys.cursor.current());
    ByteOrder_WriteLE16(packed + 6, bits_of(g_keys.capt.current(), 15));
    packed[8] = static_cast<uint8_t>((sw[0] == 1 ? 1 : 0) | (sw[1] == 1 ? 2 : 0) | (sw[3] == 1 ? 4 : 0) |
                                     (sw[4] == 1 ? 8 : 0) | (g_keys.main_sw.current()[0] == 1 ? 16 : 0));
    ByteOrder_WriteLE16(packed + 9, bits_of(g_keys.normal.current(), kNormalNum));
    packed[11] = g_keys.detect[0];
    packed[12] = g_keys.detect[1];
    if (std::memcmp(packed, s_key_log.state, sizeof packed) == 0) {
        s_key_log.count++;
        if (s_key_log.count == 0xFFFF) {
            stamp(&s_key_log);
            extif_dbgRing_Put(&s_key_log, sizeof s_key_log, true);
            s_key_log.count = 0;
        } else {
            extif_dbgRing_Put(&s_key_log, sizeof s_key_log, false);
        }
        return;
    }
    stamp(&s_key_log);
    extif_dbgRing_Put(&s_key_log, sizeof s_key_log, true);
    std::memcpy(s_key_log.state, packed, sizeof packed);
    s_key_log.count = 1;
}

// ---- class handlers -----------------------------------------------------------------------------

int32_t handle_status_code(EvntMsg* msg) { return status_code(msg); }

int32_t handle_main_sw(EvntMsg* msg) {
    uint8_t state = msg->param[0] != 0 ? 1 : 0;
    uint8_t control = evnt_stat_GetCtrlValue(EVNT_CLASS_MAIN_SW);
    uint8_t data[1] = {state};
    store(g_keys.main_sw, data, EVNT_CLASS_MAIN_SW);
    std::memset(msg->param, 0, sizeof msg->param);
    msg->param[0] = kMainSwKey;
    msg->param[1] = state;
    if (app_change_pending() || control == 1) {
        latch_hold(&g_latch.main_sw, state);
        msg->code = EVNT_CODE_MAIN_SW_PENDING;
        return route(msg);
    }
    int32_t result = route(msg);
    latch_deliver(&g_latch.main_sw, state);
    return result;
}

int32_t handle_sw_key(EvntMsg* msg) {
    uint8_t data[kSwNum];
    std::memcpy(data, msg->param, kSwNum);
    if (store(g_keys.sw, data, EVNT_CLASS_SW_KEY)) scan_sw(g_keys.sw.previous(), g_keys.sw.current());
    uint8_t media = data[kMediaSwPos];
    if (media != g_keys.media_sw) {
        dbg_text("evnt_mgr_CreateSWKey MediaChange");
        g_keys.media_sw = media;
        uint8_t state = media == 1 ? 1 : 0;
        if (app_change_pending() || evnt_stat_GetCtrlValue(EVNT_CLASS_SW_KEY) == 1) {
            latch_hold(&g_latch.media_sw, state);
        } else {
            uint8_t p[2] = {kMediaSwKey, state};
            route_code(EVNT_CODE_SW_KEY, p, 2);
            latch_deliver(&g_latch.media_sw, state);
        }
    }
    route_code(EVNT_CODE_KEY_CHANGED);
    return 0;
}

int32_t handle_jack(EvntMsg* msg) {
    if (msg->code != EVNT_CODE_JACK) return route(msg);
    uint8_t index = msg->param[0];
    uint8_t state = msg->param[1];
    if (index >= sizeof evnt_mgr_JACK_TYPE_EXTIF2EVNTMGR) return 0;
    if (index == 0) {
        set_detect(0, 0x01, state != 0);
        route_code(EVNT_CODE_USB_JACK_RAW, &state, 1);
    } else if (index == 1) {
        set_detect(0, 0x02, state != 0);
    }
    if (!app_change_pending() || index != 0) {
        uint8_t p[2] = {evnt_mgr_JACK_TYPE_EXTIF2EVNTMGR[index], static_cast<uint8_t>(state != 0 ? 1 : 0)};
        std::memset(msg->param, 0, sizeof msg->param);
        std::memcpy(msg->param, p, 2);
        route(msg);
        if (index == 0) latch_deliver(&g_latch.usb_jack, state);
    } else {
        latch_hold(&g_latch.usb_jack, state != 0 ? 1 : 0);
    }
    route_code(EVNT_CODE_KEY_CHANGED);
    return 0;
}

int32_t handle_capt_key(EvntMsg* msg) {
    if (store(g_keys.capt, msg->param, EVNT_CLASS_CAPT_KEY)) scan_capt(g_keys.capt.previous(), g_keys.capt.current());
    return 0;
}

int32_t handle_dial(EvntMsg* msg) {
    uint8_t type = msg->param[0];
    uint8_t value = msg->param[1];
    if (evnt_stat_GetCtrlValue(EVNT_CLASS_DIAL) != 0) return 0;
    if (type >= sizeof evnt_mgr_CMD_DIAL_TYPE_EXTIF2EVNTMGR) return 0;
    std::memset(msg->param, 0, sizeof msg->param);
    msg->param[0] = evnt_mgr_CMD_DIAL_TYPE_EXTIF2EVNTMGR[type];
    msg->param[1] = value;
    int32_t result = route(msg);
    post(EVNT_CODE_KEY_CHANGED);
    if (type == 0) g_keys.front_dial = value;
    else if (type == 1) g_keys.vg_front_dial = value;
    return result;
}

int32_t handle_normal_key(EvntMsg* msg) {
    if (pressed(msg->param, kNormalNum, false) != 0) g_keys.release_due = 1;
    if (store(g_keys.normal, msg->param, EVNT_CLASS_NORMAL_KEY)) {
        scan_normal(g_keys.normal.previous(), g_keys.normal.current());
    }
    return 0;
}

int32_t handle_cursor_key(EvntMsg* msg) {
    if (!store(g_keys.cursor, msg->param, kClassCursor)) return 0;
    if (g_key_make.mode == 1) return 0;  // the key-make tick evaluates the snapshots
    uint8_t mp = cursor_mask(g_keys.cursor.previous());
    uint8_t mc = cursor_mask(g_keys.cursor.current());
    cursor_rules(mp, mc);
    std::memcpy(g_keys.cursor.previous(), g_keys.cursor.current(), kCursorNum);
    return 0;
}

int32_t handle_status_event(EvntMsg* msg) {
    uint16_t code = msg->code;
    if (code == EVNT_CODE_APP_STATUS || (code >= 0x7019 && code <= 0x7025)) {
        status_change_event(msg);
        return 0;
    }
    switch (code) {
        case EVNT_CODE_MEDIA: {
            uint8_t type = msg->param[0];
            if (type >= sizeof evnt_mgr_MEDIA_TYPE_EXTIF2EVNTMGR) return 0;
            uint8_t state = msg->param[1] != 0 ? 1 : 0;
            std::memset(msg->param, 0, sizeof msg->param);
            msg->param[0] = evnt_mgr_MEDIA_TYPE_EXTIF2EVNTMGR[type];
            msg->param[1] = state;
            set_detect(0, type == 0 ? 0x08 : 0x10, state != 0);
            route_code(EVNT_CODE_KEY_CHANGED);
            return route(msg);
        }
        case EVNT_CODE_MEDIA_COVER:
            msg->param[0] = msg->param[0] < 2 ? static_cast<uint8_t>(1 - msg->param[0]) : 0;
            return route(msg);
        case EVNT_CODE_INIT_MEDIA: {
            uint8_t a = msg->param[1] != 0 ? 1 : 0;
            uint8_t b = msg->param[3] != 0 ? 1 : 0;
            std::memset(msg->param, 0, sizeof msg->param);
            msg->param[0] = a;
            msg->param[1] = b;
            set_detect(0, 0x08, a != 0);
            set_detect(0, 0x10, b != 0);
            return route(msg);
        }
        case EVNT_CODE_CONNECT_IND:
        case EVNT_CODE_POWER_MGMT_2: save_monkey_or_route(msg); return 0;
        case EVNT_CODE_MODE_JACK: {
            uint8_t value = msg->param[0];
            if (value == 10 || value == 11) {
                uint8_t jack[2] = {0, static_cast<uint8_t>(value == 10 ? 1 : 0)};
                post(EVNT_CODE_JACK, jack, 2);
            }
            return route(msg);
        }
        case 0x700B: clear_from(msg, 4); return route(msg);
        case 0x7011:
            keep_if(msg, {0, 1, 2, 3});
            g_keys.detect[0] = static_cast<uint8_t>((g_keys.detect[0] & 0x3F) | (msg->param[0] << 6));
            return route(msg);
        case 0x7013: keep_if(msg, {0, 1, 2}); return route(msg);
        case 0x7014: keep_if(msg, {1, 2, 3, 4, 5, 7}); return route(msg);
        case EVNT_CODE_POWER_MGMT:
        case EVNT_CODE_CEC_STANDBY: save_lmtrel_or_route(msg); return 0;
        case EVNT_CODE_HOST_COMM: handle_host_comm(msg); return 0;
        case EVNT_CODE_BATTERY: return battery_info(msg);
        case EVNT_CODE_HDMI: {
            uint8_t state = msg->param[0] != 0 ? 1 : 0;
            set_detect(0, 0x04, state != 0);
            if (app_change_pending()) {
                latch_hold(&g_latch.hdmi_jack, state);
            } else {
                std::memset(msg->param, 0, sizeof msg->param);
                msg->param[0] = state;
                route(msg);
                latch_deliver(&g_latch.hdmi_jack, state);
            }
            route_code(EVNT_CODE_KEY_CHANGED);
            return 0;
        }
        case EVNT_CODE_CEC_REMOCON: return handle_cec(msg);
        case 0x7036:
        case 0x7037: {
            uint8_t on = ByteOrder_ReadLE32(msg->param) == 1 ? 1 : 0;
            std::memset(msg->param, 0, 4);
            msg->param[0] = on;
            return route(msg);
        }
        case EVNT_CODE_CTRL_CHANGE: handle_ctrl_change(msg); return 0;
        case EVNT_CODE_CTRL_ANSWER:
            if (msg->param[2] == 0) msg->param[2] = 1;
            return route(msg);
        default: return route(msg);
    }
}

int32_t handle_picture_event(EvntMsg* msg) {
    switch (msg->code) {
        case EVNT_CODE_REMOCON: return handle_remocon(msg);
        case EVNT_CODE_EYE:
            keep_if(msg, {1});
            set_detect(0, 0x20, msg->param[0] != 0);
            break;
        case 0x8005:
        case 0x8009:
        case 0x800D: keep_if(msg, {1}); break;
        case 0x8006:
        case 0x800F: keep_if(msg, {0, 1, 2}); break;
        case 0x8007: {
            uint8_t low = msg->param[0] == 1 || msg->param[0] == 2 ? msg->param[0] : 0;
            uint16_t value = static_cast<uint16_t>(low + (msg->param[1] == 1 ? 256 : 0));
            ByteOrder_WriteLE16(msg->param, value);
            break;
        }
        case 0x800A: {
            const uint8_t* p = msg->param;
            uint8_t lens[4] = {static_cast<uint8_t>(p[0] > 1 ? 0 : 1 - p[0]), static_cast<uint8_t>(p[1] != 1 ? 1 : 0),
                               static_cast<uint8_t>(p[2] != 1 ? 1 : 0), static_cast<uint8_t>(p[4] != 0 ? 1 : 0)};
            std::memcpy(msg->param, lens, sizeof lens);
            msg->param[4] = 0;
            break;
        }
        case 0x800C: {
            uint16_t first = ByteOrder_ReadLE16(msg->param);
            uint16_t second = ByteOrder_ReadLE16(msg->param + 2);
            uint16_t flags = static_cast<uint16_t>(((first >> 8) != 0 ? 0x100 : 0) | ((first & 0xFF) != 0 ? 1 : 0));
            ByteOrder_WriteLE16(msg->param, second);
            ByteOrder_WriteLE16(msg->param + 2, flags);
            break;
        }
        case 0x800E:
            keep_if(msg, {0, 1, 2, 3});
            g_keys.detect[1] = static_cast<uint8_t>((g_keys.detect[1] & ~0x03) | msg->param[0]);
            post(EVNT_CODE_KEY_CHANGED);
            break;
        case 0x801A: post(EVNT_CODE_KEY_CHANGED); break;
        case 0x8027: clear_from(msg, 4); break;
        case 0x8026: {
            uint16_t value = ByteOrder_ReadLE16(msg->param);
            clear_from(msg, 0);
            ByteOrder_WriteLE16(msg->param, value <= 2 ? value : 0);
            break;
        }
        case 0x8028:
        case 0x8029:
            keep_if(msg, {1, 2, 3, 4, 5, 6, 7, 15});
            clear_from(msg, 1);
            break;
        case 0x8017:
        case 0x8018:
        case 0x801E:
        case 0x801F: virtual_press(msg); break;
        default: break;
    }
    return route(msg);
}

}  // namespace evnt

// ---- the service host's key commands ---------------------------------------------------------------

int32_t evnt_mgr_VarselKeyCommand(uint8_t first, uint8_t group, uint16_t command, uint32_t, uint8_t value,
                                  uint8_t*) {
    using namespace evnt;
    constexpr uint8_t kGroup = 0x26;
    if (first != 0 || group != kGroup) return 0;
    if (command == 0x8060) {
        std::printf("EvntSrv: Varsel RAM Command: Key Scan 0x%X", value);
        std::printf("\n");
        return 0;
    }
    if (command == 0x8062) {
        post(0x8018, &value, 1);
        return 0;
    }
    if (command == 0x807F) {
        if (value > 8) return 0;
        uint8_t word[4] = {};
        ByteOrder_WriteLE32(word, value);
        post(EVNT_CODE_THERMAL, word, 4);
        return 0;
    }
    if (value >= 2) return 0;
    struct Row {
        uint16_t command;
        uint16_t code;
        uint8_t position;
    };
    static const Row kRows[] = {
        {0x8061, EVNT_CODE_CAPT_KEY, 1},    {0x8063, EVNT_CODE_CAPT_KEY, 8},    {0x8067, EVNT_CODE_CAPT_KEY, 15},
        {0x806A, EVNT_CODE_CAPT_KEY, 14},   {0x8072, EVNT_CODE_CAPT_KEY, 9},    {0x806F, EVNT_CODE_NORMAL_KEY, 0},
        {0x8068, EVNT_CODE_NORMAL_KEY, 1},  {0x8069, EVNT_CODE_NORMAL_KEY, 3},  {0x8070, EVNT_CODE_NORMAL_KEY, 10},
        {0x806B, EVNT_CODE_CURSOR_KEY, 0},  {0x806D, EVNT_CODE_CURSOR_KEY, 1},  {0x806C, EVNT_CODE_CURSOR_KEY, 2},
        {0x806E, EVNT_CODE_CURSOR_KEY, 3},
    };
    if (command == 0x8071) {
        post(EVNT_CODE_MFRING, &value, 1);
        return 0;
    }
    for (const Row& row : kRows) {
        if (row.command != command) continue;
        // A copy of the group's current snapshot with one byte changed, posted like a report
        // of the companion processor. The snapshot is the event manager's; this runs in the
        // Varsel task and only reads it.
        uint8_t copy[kCaptNum] = {};
        uint32_t size = 0;
        if (row.code == EVNT_CODE_CAPT_KEY) {
            size = kCaptNum;
            std::memcpy(copy, g_keys.capt.current(), size);
        } else if (row.code == EVNT_CODE_NORMAL_KEY) {
            size = kNormalNum;
            std::memcpy(copy, g_keys.normal.current(), size);
        } else {
            size = kCursorNum;
            std::memcpy(copy, g_keys.cursor.current(), size);
        }
        copy[row.position] = value;
        post(row.code, copy, size);
        return 0;
    }
    return 0;
}
