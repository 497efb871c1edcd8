// Inside the event manager: the state its source files share and the operations they call
// in each other. Everything here runs in tsk_evnt_mgr unless a comment says otherwise.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "app/evnt/evnt_mgr.h"
#include "platform/bytes/byte_order.h"

// ---- tables (evnt_tables.cpp) -------------------------------------------------------------------

extern const uint8_t evnt_mgr_SCAN_PRIORITY_NORMAL_KEY[11];
extern const uint8_t evnt_mgr_SCAN_PRIORITY_CAPT_KEY[18];
extern const uint8_t evnt_mgr_SCAN_PRIORITY_SW_KEY[6];
extern const uint8_t evnt_mgr_SCAN_PRIORITY_CURSOR_KEY[4];
extern const uint8_t evnt_mgr_KEY_EXTIF2EVNTMGR[11];
extern const uint8_t evnt_mgr_CAPT_EXTIF2EVNTMGR[18];
extern const uint8_t evnt_mgr_SW_EXTIF2EVNTMGR[6];
extern const uint8_t evnt_mgr_MODE_DIAL_EXTIF2EVNTMGR[16];
extern const uint8_t evnt_mgr_JACK_TYPE_EXTIF2EVNTMGR[3];
extern const uint8_t evnt_mgr_MEDIA_TYPE_EXTIF2EVNTMGR[2];
extern const uint8_t evnt_mgr_CMD_DIAL_TYPE_EXTIF2EVNTMGR[4];

namespace evnt {

// ---- key groups ---------------------------------------------------------------------------------

constexpr int32_t kNormalNum = 11;
constexpr int32_t kCursorNum = 4;
constexpr int32_t kCaptNum = 18;
constexpr int32_t kSwNum = 6;
constexpr uint8_t kMediaSwKey = 0x13;
constexpr int32_t kMediaSwPos = 3;
constexpr uint8_t kMainSwKey = 0x30;
constexpr uint8_t kCaptKeyBase = 0x20;

// A key group: two snapshots and the index of the current one ("previous" is the other).
template <int32_t N>
struct KeyGroup {
    uint8_t snap[2][N];
    uint8_t index;
    uint8_t* current() { return snap[index & 1]; }
    uint8_t* previous() { return snap[(index & 1) ^ 1]; }
};

struct KeyState {
    KeyGroup<kNormalNum> normal;
    KeyGroup<kCursorNum> cursor;
    KeyGroup<kCaptNum> capt;
    KeyGroup<kSwNum> sw;
    uint8_t sw_normal_copy[kNormalNum];  // the normal keys as the switch-key record keeps them
    KeyGroup<1> main_sw;
    uint8_t remocon[4];  // {key code, state, 0, 0}
    uint8_t cec[4];
    uint8_t media_sw;    // KeyMediaSW, 0xFF after reset
    uint8_t front_dial;
    uint8_t vg_front_dial;
    uint8_t varsel_s1;
    uint8_t varsel_s2;
    uint8_t diagonal;    // g_KeyEvntStatus: the diagonal held in key-make mode
    uint8_t detect[2];   // gunSaveKeyLogDetect
    uint8_t release_due; // 1 from a key seen pressed until the all-keys check reports all released
};
extern KeyState g_keys;

// The key-repeat record: the event to repeat and its timer (0 none). `first` while the
// timer still runs with the first delay.
struct RepeatTimer {
    EvntMsg event;
    uint8_t timer;
    bool first;
};
extern RepeatTimer g_repeat;

// Key-make mode (backup items 0x1136100-0x1136300).
struct KeyMake {
    uint8_t mode;
    uint32_t time_ms;
    uint32_t comm;
    std::atomic<uint32_t> comm_count;  // counted by the task, read by the timer callback
    std::atomic<uint8_t> timer;
};
extern KeyMake g_key_make;

// ---- latches and held events ------------------------------------------------------------------

struct Latches {
    uint8_t main_sw;
    uint8_t media_sw;
    uint8_t usb_jack;
    uint8_t hdmi_jack;
};
extern Latches g_latch;
extern uint8_t g_first_flag;  // g_FirstFlag: 3 once events opened and the first host communication came

constexpr uint8_t kFirstFlagOpened = 1;
constexpr uint8_t kFirstFlagHostComm = 2;
constexpr uint8_t kFirstFlagDone = 3;

// Shifts a held change into a latch (state 0 or 1).
void latch_hold(uint8_t* latch, uint8_t state);
// A delivered change: the latch becomes state x 8.
inline void latch_deliver(uint8_t* latch, uint8_t state) { *latch = static_cast<uint8_t>((state != 0 ? 1 : 0) * 8); }

// The stores. Save results: 0 kept, 1 full, 2 refused for good (early events after start-up).
int32_t save_monkey(const EvntMsg* msg);
void send_monkey();
int32_t save_lmtrel(const EvntMsg* msg);
bool lmtrel_empty();
void send_lmtrel();
void save_event_stat(const EvntMsg* msg, uint16_t tag);
void send_save_event(uint16_t code);
// The fall-backs: limited-release ring, early events, routing; early events, routing.
void save_lmtrel_or_route(EvntMsg* msg);
void save_monkey_or_route(EvntMsg* msg);
void evnt_mgr_ReleaseLatches();
void reset_stores();
void reset_app_status();  // application status 0x0002 and no recording activity, without events
void set_limited_release(uint8_t flag);
// Status-change events 0x7000 and 0x7019-0x7025.
void status_change_event(EvntMsg* msg);

// ---- key handling (evnt_key.cpp) -----------------------------------------------------------------

void reset_keys(bool start_up);
void read_key_make_settings();
void start_key_make_timer();
void stop_key_make_timer();
void stop_repeat();
void key_repeat_expired(uint8_t timer);
void key_make_tick();
void check_all_keys(uint16_t trigger);
void snapshot_keys();
void resync_keys();
void save_key_log();
void rescan_normal_keys();
void rescan_sw_keys();
void copy_sw_to_previous();

int32_t handle_status_code(EvntMsg* msg);
int32_t handle_main_sw(EvntMsg* msg);
int32_t handle_sw_key(EvntMsg* msg);
int32_t handle_jack(EvntMsg* msg);
int32_t handle_capt_key(EvntMsg* msg);
int32_t handle_dial(EvntMsg* msg);
int32_t handle_normal_key(EvntMsg* msg);
int32_t handle_status_event(EvntMsg* msg);
int32_t handle_picture_event(EvntMsg* msg);
int32_t handle_cursor_key(EvntMsg* msg);

// ---- the manager (evnt_mgr.cpp) --------------------------------------------------------------------

// Routes an event built here: {source 0x0201, code, params}.
int32_t route(EvntMsg* msg);
int32_t route_code(uint16_t code, const uint8_t* params = nullptr, uint32_t length = 0);
// Posts {0x0201, code, params} to mailbox 5 (relayed when the caller is the event manager).
int32_t post(uint16_t code, const uint8_t* params = nullptr, uint32_t length = 0);
// The Varsel RAM byte of window 0 (the start value when the window is not mapped).
uint8_t varsel_byte(uint32_t offset, uint8_t fallback);
bool active();
// Posts as the EXTIF entry callback of the code would (its payload length; 0 posted, 10 not),
// so that the event behaves like a report of the companion processor. Codes without a
// callback are posted with `length` bytes.
int32_t post_as_extif(uint16_t code, const void* data, uint32_t length);
void host_comm_after_first();  // the first 0x702B's extra steps
void handle_host_comm(EvntMsg* msg);
void handle_ctrl_change(EvntMsg* msg);

// Trace lines: built only while g_output is set, into a line that goes nowhere else.
void dbg_text(const char* text);
void dbg_value(const char* name, uint32_t value);
void dbg_hex(uint32_t value);


inline EvntMsg make_msg(uint16_t code, const uint8_t* params = nullptr, uint32_t length = 0) {
    EvntMsg m{};
    m.source = EVNT_MGR_MODULE_ID;
    m.code = code;
    if (params != nullptr) std::memcpy(m.param, params, length < sizeof m.param ? length : sizeof m.param);
    return m;
}

}  // namespace evnt
