// The application mode sequences: the full layout (with the additions of MOVIE_REC,
// MOVIE_PLAY and PANORAMA) and the short layout of MENU and RHG, parameterised per main
// state. Each brings its mode in (cache, audio output, the companion's mode switch, the
// display mute, the end of the application's event control), rests in its steady step and
// takes the mode out (event control start for the next application, USB stop, media stop).
#include "app/core/cmn.h"
#include "app/extif/extif_haif.h"
#include "app/mode/mode_local.h"
#include "app/mode/mode_req.h"
#include "app/mode/mode_seq.h"

namespace {

// Sub states of the full layout.
enum : uint16_t {
    kAppIn = 0,
    kAppWaitAvconMode = 1,
    kAppSteady = 2,
    kAppWaitUsbStop = 3,
    kAppWaitMediaStop = 4,
    kWaitCache = 5,  // stop or start, by mode; PANORAMA: start
    kAppWaitEvntCtrlStart = 6,
    kAppWaitEvntCtrlEnd = 7,
    kAppWaitMuteCtrl = 8,
    kWaitAudioCtrl = 9,
    kMovieWaitCaptEnd = 10,     // MOVIE_REC, MOVIE_PLAY
    kPanoramaWaitCacheStop = 10,
    kPanoramaWaitCaptEnd = 11,
};

// Sub states of the short layout.
enum : uint16_t {
    kShortIn = 0,
    kShortSteady = 1,
    kShortWaitUsbStop = 2,
    kShortWaitMediaStop = 3,
    kShortWaitEvntCtrlStart = 4,
    kShortWaitEvntCtrlEnd = 5,
    kShortWaitMuteCtrl = 6,
};

enum class Layout : uint8_t { None, Full, Movie, Panorama, Short };

struct AppModeParams {
    Layout layout;
    uint8_t mode_sw_kind;  // K
    uint8_t audio_kind;    // D
    bool cache_start;      // sub 5 starts the cache (else stops it)
};

// Indexed by main state.
constexpr AppModeParams kParams[MODE_MAIN_NUM] = {
    {Layout::None, 0, 0, false},       // NONE
    {Layout::None, 0, 0, false},       // OFF
    {Layout::Full, 6, 6, false},       // REC
    {Layout::Full, 2, 2, true},        // PLAY
    {Layout::None, 0, 0, false},       // USB
    {Layout::Short, 0, 0, false},      // MENU
    {Layout::None, 0, 0, false},       // PREOFF
    {Layout::None, 0, 0, false},       // SHUTOFF
    {Layout::Full, 6, 6, false},       // STG
    {Layout::Full, 6, 6, false},       // CWB_CAPT
    {Layout::Full, 2, 2, true},        // CWB_PLAY
    {Layout::Full, 19, 19, true},      // AUTOVIEW
    {Layout::Full, 6, 6, false},       // LV_EV_CTRL
    {Layout::Full, 2, 2, true},        // STG_PLAY
    {Layout::Short, 0, 0, false},      // RHG
    {Layout::Movie, 10, 10, false},    // MOVIE_REC
    {Layout::Movie, 9, 9, false},      // MOVIE_PLAY
    {Layout::Panorama, 18, 18, true},  // PANORAMA
    {Layout::None, 0, 0, false},       // FIRMUP
};

// Owned by the mode task: the ids of the current mode's requests.
uint32_t s_cache_id = 0;
uint32_t s_app_capt_end_id = 0;
uint16_t s_after_cache = kWaitAudioCtrl;  // PANORAMA's step after its cache start

uint16_t main_state() {
    uint16_t m = 0, s = 0;
    mode_ctrl_GetState(&m, &s);
    return m;
}
const AppModeParams& params() { return kParams[main_state() < MODE_MAIN_NUM ? main_state() : 0]; }
uint8_t own_app() { return static_cast<uint8_t>(main_state() - 1); }
void app_go(uint16_t sub) { mode_ctrl_SetState(main_state(), sub); }
bool is_movie_rec() { return main_state() == MODE_MAIN_MOVIE_REC; }

// A target that a steady step can leave for: 1..5 and 7..16 (PANORAMA: up to 15).
bool leaves_for(uint32_t target) {
    uint32_t last = main_state() == MODE_MAIN_PANORAMA ? 15 : 16;
    return target >= 1 && target <= last && target != MODE_APP_SHUTOFF && target != own_app();
}

// Every step but the steady one parks application changes and USB stop requests.
int32_t park(const ModeSeqEvent* e) { return mode_ctrl_Park(e); }

// The sub states the two layouts share, by layout: their handlers are the same but for where
// they lead.
struct LayoutSteps {
    uint16_t in, steady, usb_stop, media_stop, evnt_ctrl_start, evnt_ctrl_end, mute;
    uint16_t after_usb_stop;  // where a finished USB stop leads
};
constexpr LayoutSteps kFullSteps = {kAppIn, kAppSteady, kAppWaitUsbStop, kAppWaitMediaStop, kAppWaitEvntCtrlStart,
                                    kAppWaitEvntCtrlEnd, kAppWaitMuteCtrl, kAppSteady};
constexpr LayoutSteps kShortSteps = {kShortIn, kShortSteady, kShortWaitUsbStop, kShortWaitMediaStop,
                                     kShortWaitEvntCtrlStart, kShortWaitEvntCtrlEnd, kShortWaitMuteCtrl,
                                     kShortWaitMuteCtrl};
const LayoutSteps& steps() { return params().layout == Layout::Short ? kShortSteps : kFullSteps; }

// ---- full layout ------------------------------------------------------------------------------------

void app_in_entry() {
    switch (params().layout) {
        case Layout::Movie: app_go(kMovieWaitCaptEnd); return;
        case Layout::Panorama:
            // The way in: whichever way the capture end leads (a connection to stop first, or
            // not), the cache restart leads on into the mode, not to a leave of an earlier visit.
            s_after_cache = kWaitAudioCtrl;
            app_go(kPanoramaWaitCaptEnd);
            return;
        default: break;
    }
    if (mode_ctrl_ConnState == MODE_CONN_STOP_NEEDED) {
        mode_ctrl_ConnState = MODE_CONN_STOPPING;
        app_go(kAppWaitUsbStop);
        return;
    }
    app_go(kWaitCache);
}

void cache_entry() {
    if (params().cache_start) mode_ctrl_ReqCacheStart(&s_cache_id);
    else mode_ctrl_ReqCacheStop(&s_cache_id);
}

int32_t cache_handler(const ModeSeqEvent* e) {
    if (park(e) == 0) return 0;
    uint16_t expected = params().cache_start ? MODE_EVT_CACHE_START_COMP : MODE_EVT_CACHE_STOP_COMP;
    if (e->code != expected) return 1;
    mode_ctrl_LeaveCrit(MODE_SECT_APP_CHANGE);
    if (e->val1 != s_cache_id || e->val2 != 0) return 1;
    app_go(params().layout == Layout::Panorama ? s_after_cache : static_cast<uint16_t>(kWaitAudioCtrl));
    return 0;
}

void to_avcon() {
    if (is_movie_rec()) mode_ctrl_ReselectMic();
    app_go(kAppWaitAvconMode);
}

void audio_entry() {
    if (mode_ctrl_ReqAudioOut(params().audio_kind) != 0) to_avcon();
}

int32_t audio_handler(const ModeSeqEvent* e) {
    if (park(e) == 0) return 0;
    if (e->code != MODE_EVT_AUDIO_OUT_COMP) return 1;
    if (e->val1 == 0) display_ctrl_CommitAudio();
    to_avcon();
    return 0;
}

void app_avcon_entry() { mode_ctrl_ReqModeSw(params().mode_sw_kind, 0); }

int32_t app_avcon_handler(const ModeSeqEvent* e) {
    if (park(e) == 0) return 0;
    if (e->code != MODE_EVT_MODE_SW_COMP) return 1;
    if (e->val1 != params().mode_sw_kind) {
        mode_ctrl_ReqModeSw(params().mode_sw_kind, 0);
        return 0;
    }
    mode_ctrl_LeaveCrit(MODE_SECT_APP_CHANGE);
    app_go(kAppWaitMuteCtrl);
    return 0;
}

void app_mute_entry() { mode_ctrl_ReqMuteCtrl(); }

int32_t app_mute_handler(const ModeSeqEvent* e) {
    if (park(e) == 0) return 0;
    if (e->code != MODE_EVT_MUTE_CTRL_COMP) return 1;
    app_go(steps().evnt_ctrl_end);
    return 0;
}

void app_evnt_ctrl_end_entry() { mode_ctrl_ReqEvntCtrl(own_app(), 1); }

int32_t app_evnt_ctrl_end_handler(const ModeSeqEvent* e) {
    if (park(e) == 0) return 0;
    if (e->code != MODE_EVT_EVNT_CTRL_END_COMP) return 1;
    app_go(steps().steady);
    return 0;
}

void app_steady_entry() {
    if (is_movie_rec()) extif_thermal_Control(0);
    mode_ctrl_ReleaseParked(own_app(), 0);
    if (params().layout == Layout::Movie) mode_ctrl_HdmiPremium(2);
}

void steady_exit() {
    if (params().layout != Layout::Movie) return;
    if (is_movie_rec()) extif_thermal_Control(1);
    mode_ctrl_HdmiPremium(1);
}

// The USB stop request in a steady step: a service connection is only switched off, any
// other goes through the USB stop. Switched off here, the steady step is not entered again,
// so an application change parked beside the USB stop is replayed now.
void steady_usb_stop(uint16_t usb_stop_step) {
    if (mode_ctrl_ConnState == MODE_CONN_VARSEL) {
        mode_ctrl_VarselOff();
        mode_ctrl_ConnState = MODE_CONN_NONE;
        mode_ctrl_NotifyUsbStop(own_app(), 0);
        mode_ctrl_UsbServiceStart();
        mode_ctrl_ReplayParkedApp();
        return;
    }
    app_go(usb_stop_step);
}

int32_t steady_handler(const ModeSeqEvent* e) {
    if (e->code == MODE_EVT_USB_STOP_REQ) {
        steady_usb_stop(steps().usb_stop);
        return 0;
    }
    if (e->code != MODE_EVT_APP_CHANGE_REQ) return 1;
    if (e->val1 == own_app()) {
        mode_ctrl_NotifyAppChanged(own_app(), 0);
    } else if (leaves_for(e->val1)) {
        mode_ctrl_ReqTarget = static_cast<uint8_t>(e->val1);
        if (params().layout == Layout::Panorama) {
            s_after_cache = kAppWaitEvntCtrlStart;
            app_go(kPanoramaWaitCacheStop);
        } else {
            app_go(steps().evnt_ctrl_start);
        }
    }
    return 0;  // targets 0, 6, 17 and above: no effect
}

void app_evnt_ctrl_start_entry() { mode_ctrl_ReqEvntCtrl(mode_ctrl_ReqTarget, 0); }

int32_t app_evnt_ctrl_start_handler(const ModeSeqEvent* e) {
    if (park(e) == 0) return 0;
    if (e->code != MODE_EVT_EVNT_CTRL_START_COMP) return 1;
    uint8_t target = mode_ctrl_ReqTarget;
    if (e->val4 == 1) {
        if (target >= 1 && target <= 16 && target != MODE_APP_SHUTOFF && target != own_app()) {
            mode_ctrl_SetState(static_cast<uint16_t>(target + 1), 0);
        }
        return 0;
    }
    // The short layout neither answers a failed start nor forgets the requested target.
    if (params().layout != Layout::Short) {
        mode_ctrl_ReqTarget = 0;
        mode_ctrl_NotifyAppChanged(target, 2);
    }
    app_go(steps().steady);
    return 0;
}

void app_usb_stop_entry() { mode_ctrl_ReqUsbStop(); }

int32_t app_usb_stop_handler(const ModeSeqEvent* e) {
    if (park(e) == 0) return 0;
    if (e->code != MODE_EVT_USB_STOP_COMP) return 1;
    if (mode_ctrl_ConnState == MODE_CONN_STOPPING) {
        mode_ctrl_UsbServiceStop();
        app_go(steps().media_stop);
    } else {
        mode_ctrl_ConnState = MODE_CONN_NONE;
        mode_ctrl_NotifyUsbStop(own_app(), 0);
        app_go(steps().after_usb_stop);
    }
    return 0;
}

void app_media_stop_entry() { mode_ctrl_ReqMediaStartStop(1); }

int32_t app_media_stop_handler(const ModeSeqEvent* e) {
    if (park(e) == 0) return 0;
    if (e->code == MODE_EVT_MEDIA_STOP_COMP) {
        if (e->val1 != mode_ctrl_GetMediaRequestId()) return 1;
        mode_ctrl_ReqMprStartStop(1);
        return 0;
    }
    if (e->code != MODE_EVT_MPR_STOP_COMP) return 1;
    mode_ctrl_VarselOn();
    mode_ctrl_ConnState = MODE_CONN_VARSEL;
    switch (params().layout) {
        case Layout::Movie: app_go(kWaitCache); break;
        case Layout::Panorama: app_go(kPanoramaWaitCacheStop); break;
        default: app_go(steps().in); break;
    }
    return 0;
}

void app_capt_end_entry() {
    s_app_capt_end_id = mode_ctrl_NewRequestId();
    mode_ctrl_ReqCaptEnd(s_app_capt_end_id);
}

int32_t app_capt_end_handler(const ModeSeqEvent* e) {
    if (park(e) == 0) return 0;
    if (e->code != MODE_EVT_CAPT_END || e->val1 != s_app_capt_end_id) return 1;
    if (mode_ctrl_ConnState == MODE_CONN_STOP_NEEDED) {
        mode_ctrl_ConnState = MODE_CONN_STOPPING;
        app_go(kAppWaitUsbStop);
    } else if (params().layout == Layout::Panorama) {
        s_after_cache = kWaitAudioCtrl;
        app_go(kPanoramaWaitCacheStop);
    } else {
        app_go(kWaitCache);
    }
    return 0;
}

// PANORAMA's cache stop before its cache start.
void panorama_cache_stop_entry() { mode_ctrl_ReqCacheStop(&s_cache_id); }

int32_t panorama_cache_stop_handler(const ModeSeqEvent* e) {
    if (park(e) == 0) return 0;
    if (e->code != MODE_EVT_CACHE_STOP_COMP) return 1;
    mode_ctrl_LeaveCrit(MODE_SECT_APP_CHANGE);
    if (e->val1 != s_cache_id || e->val2 != 0) return 1;
    app_go(kWaitCache);
    return 0;
}

constexpr ModeStepRow kFullRows[] = {
    {app_in_entry, nullptr, nullptr},                                   // 0 IN
    {app_avcon_entry, app_avcon_handler, nullptr},                      // 1 WAIT_AVCON_MODE
    {app_steady_entry, steady_handler, steady_exit},                    // 2 steady
    {app_usb_stop_entry, app_usb_stop_handler, nullptr},                // 3 WAIT_USB_STOP
    {app_media_stop_entry, app_media_stop_handler, nullptr},            // 4 WAIT_MEDIA_STOP
    {cache_entry, cache_handler, nullptr},                              // 5 WAIT_CACHE_STOP / _START
    {app_evnt_ctrl_start_entry, app_evnt_ctrl_start_handler, nullptr},  // 6 WAIT_EVNT_CTRL_START_COMP
    {app_evnt_ctrl_end_entry, app_evnt_ctrl_end_handler, nullptr},      // 7 WAIT_EVNT_CTRL_END_COMP
    {app_mute_entry, app_mute_handler, nullptr},                        // 8 WAIT_MUTE_CTRL_COMP
    {audio_entry, audio_handler, nullptr},                              // 9 WAIT_AUDIO_CTRL_COMP
    {app_capt_end_entry, app_capt_end_handler, nullptr},                // 10 WAIT_CAPT_END (movie)
};

constexpr ModeStepRow kPanoramaRows[] = {
    {app_in_entry, nullptr, nullptr},
    {app_avcon_entry, app_avcon_handler, nullptr},
    {app_steady_entry, steady_handler, steady_exit},
    {app_usb_stop_entry, app_usb_stop_handler, nullptr},
    {app_media_stop_entry, app_media_stop_handler, nullptr},
    {cache_entry, cache_handler, nullptr},                                  // 5 WAIT_CACHE_START
    {app_evnt_ctrl_start_entry, app_evnt_ctrl_start_handler, nullptr},
    {app_evnt_ctrl_end_entry, app_evnt_ctrl_end_handler, nullptr},
    {app_mute_entry, app_mute_handler, nullptr},
    {audio_entry, audio_handler, nullptr},
    {panorama_cache_stop_entry, panorama_cache_stop_handler, nullptr},      // 10 WAIT_CACHE_STOP
    {app_capt_end_entry, app_capt_end_handler, nullptr},                    // 11 WAIT_CAPT_END
};

// ---- short layout -------------------------------------------------------------------------------------

void short_in_entry() {
    if (mode_ctrl_ConnState == MODE_CONN_STOP_NEEDED) {
        mode_ctrl_ConnState = MODE_CONN_STOPPING;
        app_go(kShortWaitUsbStop);
        return;
    }
    app_go(kShortWaitMuteCtrl);
}

constexpr ModeStepRow kShortRows[] = {
    {short_in_entry, nullptr, nullptr},                                 // 0 IN
    {app_steady_entry, steady_handler, steady_exit},                    // 1 steady
    {app_usb_stop_entry, app_usb_stop_handler, nullptr},                // 2 WAIT_USB_STOP
    {app_media_stop_entry, app_media_stop_handler, nullptr},            // 3 WAIT_MEDIA_STOP
    {app_evnt_ctrl_start_entry, app_evnt_ctrl_start_handler, nullptr},  // 4 WAIT_EVNT_CTRL_START_COMP
    {app_evnt_ctrl_end_entry, app_evnt_ctrl_end_handler, nullptr},      // 5 WAIT_EVNT_CTRL_END_COMP
    {app_mute_entry, app_mute_handler, nullptr},                        // 6 WAIT_MUTE_CTRL_COMP
};

}  // namespace

const ModeStepTable mode_ctrl_FullSteps = {kFullRows, 10};
const ModeStepTable mode_ctrl_MovieSteps = {kFullRows, 11};
const ModeStepTable mode_ctrl_PanoramaSteps = {kPanoramaRows, 12};
const ModeStepTable mode_ctrl_ShortSteps = {kShortRows, 7};
