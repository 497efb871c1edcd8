// The display control block's own state and helpers, shared by its three files (framework
// and backlight, live view and mute, output devices) and the debug commands that post its
// events. Only the mode task's thread touches it, except the level_auto bytes the
// notification entry writes.
#pragma once

#include <cstdint>

#include "app/mode/mode_local.h"

// Display events: the class-8 operation numbers.
enum : uint16_t {
    DISP_EV_MUTE_REQ = 0,
    DISP_EV_MUTE_COMP = 1,
    DISP_EV_DEV_REQ = 2,
    DISP_EV_LV_CHG_REQ = 3,
    DISP_EV_LV_CHG_COMP = 4,
    DISP_EV_RT_HIST_START_COMP = 5,
    DISP_EV_RT_HIST_STOP_COMP = 6,
    DISP_EV_BACKLIGHT_CTRL = 7,
    DISP_EV_BRIGHTNESS_LEVEL = 8,
    DISP_EV_START = 9,
    DISP_EV_FORCED_OUT_REQ = 10,
    DISP_EV_OUT_SET_COMP = 11,
    DISP_EV_COLOR_BAR_REQ = 12,
    DISP_EV_DISP_YUV_COMP = 13,
    DISP_EV_BRIGHTNESS_CHANGE_LEVEL = 14,
    DISP_EV_BRIGHT_STEADY_TIMER = 15,
    DISP_EV_MFC_READY = 16,
    DISP_EV_MFC_CTRL_COMP = 17,
    DISP_EV_HDMI_OTP_START = 18,
    DISP_EV_HDMI_MUTE_COMP = 19,
    DISP_EV_HDMI_SIGNAL_SET_COMP = 20,
    DISP_EV_HDMI_IDCK_COMP = 21,
    DISP_EV_VIDEO_OUT_SET_COMP = 22,
    DISP_EV_PANEL_OUT_SET_COMP = 23,
    DISP_EV_DC_JACK = 24,
    DISP_EV_HISTOGRAM_ADDR = 25,
    DISP_EV_MFC_15FPS_REQ = 26,
    DISP_EV_YUV_MUTE_REQ = 27,
    DISP_EV_AUDIO_OUT_SET_COMP = 28,
    DISP_EV_HDMI_AUDIO_MUTE_COMP = 29,
    DISP_EV_NONE = 30,
};

// Main states.
enum : uint16_t {
    DISP_MAIN_NONE = 0,
    DISP_MAIN_NORMAL = 1,
    DISP_MAIN_LV_CHG = 2,
    DISP_MAIN_MUTE = 3,
    DISP_MAIN_DEV = 4,
    DISP_MAIN_FORCED_OUT = 5,
    DISP_MAIN_DRAW_COL_BAR = 6,
    DISP_MAIN_LV_CHG_MFC_15FPS = 7,
    DISP_MAIN_NUM = 8,
};

// A display event: number, the message's 32-bit word at 4 (value) and its byte at 8 (sub).
struct DispEvent {
    uint16_t number;
    uint16_t reserved;
    uint32_t value;
    uint8_t sub;
    uint8_t spare[107];
};
static_assert(sizeof(DispEvent) == 116, "the display event is a 116-byte record");

inline uint8_t disp_byte(const DispEvent& e, int n) { return static_cast<uint8_t>(e.value >> (8 * n)); }

struct DispStepRow {
    void (*entry)();
    int32_t (*handler)(const DispEvent* event);  // 0 consumed, non-zero declined
    void (*exit)();
};

constexpr uint8_t DISP_REQUESTER_DISP = 0;
constexpr uint8_t DISP_REQUESTER_YUV = 1;
constexpr uint8_t DISP_REQUESTER_SEQ = 2;

constexpr uint8_t DISP_RESULT_OK = 0;
constexpr uint8_t DISP_RESULT_FAILED = 2;
constexpr uint8_t DISP_RESULT_WRONG_MODE = 3;
constexpr uint8_t DISP_RESULT_BUSY = 4;
constexpr uint8_t DISP_RESULT_MFC_REFUSED = 5;

constexpr uint32_t DISP_RL_MFC_CHANGE = 0x8000;

struct DispState {
    uint16_t main_state;
    uint16_t sub_state;
    DispDevKind dev;
    DispLvKind lv;
    DispBacklight backlight[2];  // LCD, viewfinder
    DispMute mute;
    DispAudio audio;
    uint8_t mfc_mode;
    uint8_t steady_phase;
    uint8_t steady_tid;
    uint8_t steady_count;
    uint8_t lcd_reverse;
    uint8_t yuv_sp_mute_exec;
    uint8_t first_rec;
    uint8_t lvchg_flag;
    uint8_t lv_result;
    uint8_t mfc_refused;
    uint8_t mfc15_result;
    uint8_t forced_current;
    uint8_t forced_requested;
    uint8_t handled;     // devices handled in the current device request
    uint8_t dev_result;
    DispEvent cur_mute, cur_dev, cur_lv, cur_forced, cur_colbar, cur_mfc15;
    DispEvent park_dev, park_lv, park_mfc15;
    DispEvent mute_queue[4];
    ModeCtrlCallback lv_cb;
    ModeCtrlCallback mute_cb[3];
    ModeCtrlCallback dev_cb;
    ModeCtrlCallback mfc15_cb;
};
extern DispState g_disp;

void display_ctrl_SetState(uint16_t main_state, uint16_t sub_state);
inline bool disp_Empty(const DispEvent& e) { return e.number == DISP_EV_NONE; }
void disp_Clear(DispEvent* e);

// The step tables of the states of the other files.
extern const DispStepRow disp_LvChgRows[6];
extern const DispStepRow disp_MuteRows[4];
extern const DispStepRow disp_Mfc15Rows[3];
extern const DispStepRow disp_DevRows[16];
extern const DispStepRow disp_ForcedOutRows[7];
extern const DispStepRow disp_ColorBarRows[3];

// A request that arrives while another is carried out: refused, parked, queued or dropped
// by the busy table. 0 when it was such a request, 1 for any other event.
int32_t disp_BusyRequest(const DispEvent* event);
// The mute-queue slot of a mute control id (0x10, 0x20, 0x800, 0x1000 or 0); -1 for none.
int32_t disp_MuteSlot(uint32_t id);

// Completions of commands (other threads): a display event {value word, sub byte} posted to
// the task, 0 or 10; a 16-bit status 0 or 1 posted as (status != 0), any other status posts
// nothing and gives 1.
int32_t disp_Post(uint16_t operation, uint32_t value, uint8_t sub);
int32_t disp_PostStatus16(void* data, uint16_t operation, uint8_t sub);

// Answers to requesters; each clears the callback it calls.
void disp_AnswerLiveView(uint8_t result);
void disp_AnswerMute(uint8_t requester, uint8_t result);
void disp_AnswerDevice(uint8_t result);
void disp_AnswerMfc15(uint8_t result);

// Stores the live-view record (telling the power and thermal parts of a new now_lv_kind) and
// the device record (restricting the sounds to HDMI's).
void disp_StoreLvNow(uint8_t kind);
void disp_StoreDevNow(uint8_t kind);

// Commands; each returns non-zero when it could not be sent.
int32_t disp_SendLiveView(uint8_t kind);
int32_t disp_SendHistogramStart();
int32_t disp_SendHistogramStop();
int32_t disp_SendMute(uint8_t device, uint8_t mask, uint8_t value);
int32_t disp_SendBacklight(uint8_t on, uint8_t level, uint8_t automatic, uint8_t target);
// The backlight of the current device with `ctrl` and a level.
int32_t disp_SendCurrentBacklight(uint8_t ctrl, uint8_t level);
int32_t disp_SendMfcControl(uint8_t mfc_state);
bool disp_BrightnessAuto();      // the current device's brightness setting is automatic
uint8_t disp_ManualLevel();      // its level setting + 6 (6 when unreadable)
DispBacklight& disp_CurrentBacklight();
bool disp_Plane0Unmuted();
void disp_UpdateYuvSpMute();
