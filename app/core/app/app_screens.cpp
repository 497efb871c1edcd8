// The system screens: the top module that performs every application change, the lens-update
// screen, the USB connection screen and the HDMI output layer. Each is a state evth_Table of the
// state dispatcher.
#include <cstdio>
#include <cstring>

#include "app/capture/rec_cam.h"
#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_ctrl.h"
#include "app/sys/sys_rtc.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/menu/menu_listener.h"
#include "app/ui/play/play.h"
#include "app/ui/rec/rec.h"

namespace {

constexpr uint16_t kScreensLog = APP_LOG_MODULE_OTHE;
constexpr uint16_t kLocScreens = 700;

void screens_line(const char* text) { APP_LogInf(kScreensLog, kLocScreens, 0, 0, text); }

// ---- application change requests ---------------------------------------------------------------

struct AppNumberRow {
    // The key looked up against APP_GetTopNextAppType(). It is a different numbering from the
    // application number beside it: next type 1 stands for application 2.
    int32_t next_type;
    int32_t application;
    // Used in the error line alone; a row with a null name makes a failed request silent in the
    // log.
    const char* name;
};
// Next types 9 and 11 both lead to application 15, so the application number alone cannot tell
// which one was asked; evth_AppChangeResult goes back to the next type for that. A next type with
// no row here, 7 for instance, is never requested through this table.
constexpr AppNumberRow kAppNumbers[] = {
    {0, 1, "Rec"}, {1, 2, "Play"}, {2, 10, "AutoReview"}, {3, 3, "USB"}, {4, 4, "Menu"},
    {5, 7, "StgMenu"}, {6, 8, "CWB"}, {9, 15, "MOVIE_PLAY"}, {10, 13, nullptr}, {11, 15, "MOVIE_PLAY"},
};

// Hands the mode side's result back unchanged; the log line is only a side effect. The real result
// of the change comes later as event 4011, so 0 here means that the request was accepted, not that
// the application runs.
int32_t request_app(int32_t application, const char* name, int32_t stop_cause = 0) {
    int32_t result = evth_Mode_ReqChangeApp(application, stop_cause);
    if (result != 0 && name != nullptr) {
        char text[64];
        std::snprintf(text, sizeof text, "evth_Mode_ReqChangeApp %s err", name);
        screens_line(text);
    }
    return result;
}

// Translates the stored next type into an application request, e.g. 5 finds application 7 and asks
// for "StgMenu". Without a matching row nothing is requested and 1 is returned.
int32_t request_next_type() {
    int32_t next = APP_GetTopNextAppType();
    for (const AppNumberRow& row : kAppNumbers) {
        if (row.next_type == next) return request_app(row.application, row.name);
    }
    return 1;
}

int32_t request_rec() { return request_app(1, "Rec"); }
// The choice made here has to agree with the next type the callers store: play type 9 goes with
// next type 9 and application 15, any other with next type 1 and application 2.
int32_t request_play() { return APP_JudgePlayType() == 9 ? request_app(15, "MOVIE_PLAY") : request_app(2, "Play"); }

// ---- change result -------------------------------------------------------------------------------

}  // namespace

// Shared handler of event 4011 for the states that request an application. Byte 0 of the event is
// the application that answered and byte 1 its result, 0 for success. It compares the answer with
// the last request, then posts the event that moves the top module on.
int32_t evth_AppChangeResult(const EvthContext* ctx) {
    uint8_t answered = ctx->event_data[0];
    uint8_t result = ctx->event_data[1];
    int32_t requested = APP_GetLastRequestedApp();
    // Done before the answer is examined, so the USB mark and the jack flag are released on
    // failure as well as on success.
    if (requested == 3) {
        EVNT_MGR_SetAppChangeStatus(2, 0);
        APP_SetJackFlag(0);
    }
    // Only an answer for the application requested last may finish the change; a late one for a
    // replaced request drops to the checks at the end.
    if (answered == requested) {
        if (result != 0) {
            screens_line("AppChange Err");
            // A failed USB change with the cable already out would fail again if repeated, so it
            // posts 6102, the same event that next type 0 gives on success. Every other failure
            // posts 4012, which the requesting states answer by asking again.
            bool usb_gone = requested == 3 && (APP_GetJackState() & APP_JACK_USB) == 0;
            return evth_Post(ctx, usb_gone ? 6102 : 4012);
        }
        screens_line("AppChange Success");
        // Only application 1 reports 255; the event manager is told the value with message 0x8016
        // whichever application has started.
        uint8_t capture = answered == 1 ? 255 : 0;
        EvntMsg msg{};
        msg.source = EVNT_MGR_MODULE_ID;
        msg.code = 0x8016;
        msg.param[0] = capture;
        EVNT_MGR_SendMsg(&msg);
        if (answered != 1) dlg_EraseRequest(11);
        // Pairs of next type and event to post. The key is the next type and not the answered
        // application: application 15 gives 6115 for next type 9 but 6117 for next type 11. A new
        // next type needs a row here as well as in kAppNumbers, or a successful change posts
        // nothing.
        static const int32_t kSuccess[][2] = {{0, 6102}, {1, 6105}, {2, 6106}, {3, 6111},  {4, 6108},
                                              {5, 6110}, {6, 6112}, {9, 6115}, {10, 6116}, {11, 6117}};
        // Read at the time of the answer, so a handler that replaces a running request must also
        // update the next type, or the answer starts the screen of the earlier request.
        int32_t next = APP_GetTopNextAppType();
        // Returns ahead of the releases at the end of this branch, so the limited release and
        // status bits 1 and 32 stay as they are on this path.
        if (next == 7) {
            // The power-off's finish callback is not needed any more.
            return evth_Post(ctx, 5501);
        }
        for (const auto& row : kSuccess) {
            if (row[0] == next) evth_Post(ctx, static_cast<uint32_t>(row[1]));
        }
        // Undoes the limited release that preoff_entry switches on, and ends the
        // application-change marks 32 and 1 now that the change is complete.
        EVNT_MGR_SetLimitedRelease(0);
        EVNT_MGR_SetAppChangeStatus(32, 0);
        EVNT_MGR_SetAppChangeStatus(1, 0);
        return 0;
    }
    // Reached when application 5 answers although another application was requested last; the
    // power-off is started again instead of the answer being dropped.
    if (answered == 5) {
        APP_TransToPowerOff();
        return 0;
    }
    // Any other answer that does not match the request is logged with its application number and
    // leaves the current state waiting.
    APP_LogErr(kScreensLog, kLocScreens, 10, answered);
    return 1;
}

namespace {

// ---- top module ------------------------------------------------------------------------------------

int32_t top_boot_finished(const EvthContext*) {
    // Recording is initialised before the boot application is chosen, whichever application that
    // turns out to be.
    app_Rec_InitAtBoot();
    int32_t app = evth_GetBootApp();
    // Setting 186 is written for every boot application except 15; the state change that follows
    // uses the same application number.
    if (app != 15) evth_Stg_SetValue(186, 16);
    return evth_BootChgState(app);
}
int32_t top_play33(const EvthContext*) {
    APP_TransToPlay(33);
    return 0;
}

// The listener is a template argument because a handler row holds a plain function pointer with no
// room for data; each listener gets its own instantiation with the handler signature.
template <EvthListener Listener>
int32_t select_listener(const EvthContext*) {
    evth_SetListener(Listener);
    return 0;
}

// Recording needs more than select_listener: the listener is installed first and 7102 posted after
// it, so that the recording listener is already in place for the event.
int32_t top_rec_entry(const EvthContext* ctx) {
    evth_SetListener(evth_RecListener);
    return evth_Post(ctx, 7102);
}
int32_t top_rec_4002(const EvthContext* ctx) { return evth_Post(ctx, 7101); }

int32_t change_request(const EvthContext*) {
    int32_t next = APP_GetTopNextAppType();
    // Gives the same request as the table row for 10, application 13 without a log name, so the
    // two have to be changed together.
    if (next == 10) return evth_Mode_ReqChangeApp(13, 0);
    return request_next_type();
}
int32_t change_usb_in(const EvthContext*) { return request_app(3, "USB"); }
// The USB-out mode is requested and dialog 6 withdrawn before recording is asked for; usb_3802
// makes the same mode request when the cable is pulled on the connection screen.
int32_t change_usb_out(const EvthContext*) {
    APP_RequestUsbOutMode();
    dlg_EraseRequest(6);
    return request_rec();
}
// The HDMI output's hand-over to playback while another application's change is asked. The
// playback asked now replaces that change, so its success must lead to the playback screen:
// with the next type left as it was (the settings' 10, say) the answer started the screen the
// first change was for on the mode's playback, no screen took the hand-over, the output's change
// never ended and its application-change bit held the jacks (the USB cable's too) and the main
// switch for good.
int32_t change_play(const EvthContext* ctx) {
    int32_t next = APP_GetTopNextAppType();
    // These two next types are not replaced by playback. The HDMI output still waits for its
    // redraw, so 4183 is posted on its behalf; APP_PostRedrawIfReady does nothing if no redraw is
    // pending.
    if (next == 3 || next == 11) {
        APP_PostRedrawIfReady(ctx->engine);
        return 0;
    }
    // Stored before the request so that the success answer finds it: play type 9 ends in event
    // 6115, any other in 6105.
    APP_SetTopNextAppType(APP_JudgePlayType() == 9 ? 9 : 1);
    return request_play();
}
// Acts only while next type 2 is under way. Turning it into 0 makes the success answer post 6102,
// the recording event, instead of 6106.
int32_t change_mount_done(const EvthContext*) {
    if (APP_GetTopNextAppType() != 2) return 0;
    APP_SetTopNextAppType(0);
    return request_rec();
}
int32_t change_rec(const EvthContext*) { return request_rec(); }
int32_t change_power_off(const EvthContext*) {
    APP_TransToPowerOff();
    return 0;
}
// Several unrelated events share this handler; they cut a change of next type 2 short in favour of
// recording and have no effect on any other change.
int32_t change_rec_if_review(const EvthContext*) { return APP_GetTopNextAppType() == 2 ? request_rec() : 0; }
int32_t change_cancel_selftimer(const EvthContext*) {
    APP_SelfTimerCancel();
    return 0;
}
// Ignored unless the clock mode is 0, and refused with 1 when next type 3 is already set, so that
// change is not displaced. Otherwise next type 11 is stored first, which makes the success answer
// post 6117.
int32_t change_movie_done(const EvthContext*) {
    if (SYS_RTC_GetMode() != 0) return 0;
    if (APP_GetTopNextAppType() == 3) return 1;
    APP_SetTopNextAppType(11);
    return request_app(15, "MOVIE_PLAY");
}

// Runs on entry, again after a failed answer (4012) and again on 3302, so everything in it has to
// bear repetition, including the saving of the playback settings.
int32_t preoff_entry(const EvthContext*) {
    APP_SavePlaySettings();
    // Stop cause 1 puts up a dialog and asks for the picture to be muted, with the answer going to
    // APP_ModeCtrlCallback; every other cause only sets screen-state bit 32.
    if (APP_GetStopCause() == 1) {
        dlg_DrawRequest(3587, 579);
        ModeMuteReq req{0x1000, APP_ModeCtrlCallback};
        MODE_CTRL_ReqYuvMute(&req);
    } else {
        APP_SetScreenStateBit(32, 1);
    }
    // The one request in these screens that passes a stop cause; the others use the default 0.
    request_app(5, "PreOff", APP_GetStopCause());
    // Switched on once the request is out and taken back by evth_AppChangeResult when the change
    // succeeds.
    EVNT_MGR_SetLimitedRelease(1);
    EVNT_MGR_SetAppChangeStatus(1, 0);
    EVNT_MGR_SetAppChangeStatus(32, 0);
    return 0;
}

// The application state is synchronised before application 6 is requested. The boot reset and
// event 20000 follow without waiting for the answer, and a failed answer (4012) runs the whole
// sequence again.
int32_t poweroff_entry(const EvthContext* ctx) {
    evth_Stg_SetGrinTriggerOff();
    APP_SyncAppState();
    request_app(6, "Off");
    evth_BootReset();
    return evth_Post(ctx, 20000);
}

int32_t request_rec_entry(const EvthContext*) { return request_rec(); }
// The first request stores the transition information 33; request_play_again, used after a
// failure, leaves that in place but judges the play type afresh, since next type and application
// must match at each request.
int32_t request_play_entry(const EvthContext*) {
    APP_SetTransInfoPlay(33);
    APP_SetTopNextAppType(APP_JudgePlayType() == 9 ? 9 : 1);
    return request_play();
}
int32_t request_play_again(const EvthContext*) {
    APP_SetTopNextAppType(APP_JudgePlayType() == 9 ? 9 : 1);
    return request_play();
}
// Stores the transition information once on entry; a retry goes through request_menu, which only
// repeats the request.
int32_t request_menu_entry(const EvthContext*) {
    APP_SetTransInfoMenu(4);
    return request_app(4, "Menu");
}
int32_t request_menu(const EvthContext*) { return request_app(4, "Menu"); }
// Same split as for the menu: the entry stores the transition information, and request_stg repeats
// the bare request after 4012.
int32_t request_stg_entry(const EvthContext*) {
    APP_SetTransInfoStgMenu(0);
    return request_app(7, "StgMenu");
}
int32_t request_stg(const EvthContext*) { return request_app(7, "StgMenu"); }

// In the tables below 4001 is the event that runs a state's entry work. The states from 111 to 184
// that serve a running application mostly just install its listener there.
const EvthHandlerRow kTop101[] = {{4001, evth_Nothing}, {4501, top_boot_finished}, {4181, top_play33}};
const EvthHandlerRow kTop111[] = {{4001, select_listener<evth_MenuListener>}};
const EvthHandlerRow kTop121[] = {{4001, select_listener<evth_PlayListener>}};
const EvthHandlerRow kTop131[] = {{4001, top_rec_entry}, {4002, top_rec_4002}};
const EvthHandlerRow kTop141[] = {{4001, select_listener<evth_StgListener>}};
const EvthHandlerRow kTop151[] = {{4001, select_listener<evth_CwbListener>}};
const EvthHandlerRow kTop171[] = {{4001, select_listener<evth_UsbListener>}};
const EvthHandlerRow kTop181[] = {{4001, select_listener<evth_UudListener>}};
const EvthHandlerRow kTop183[] = {{4001, select_listener<evth_RhgListener>}};
const EvthHandlerRow kTop184[] = {{4001, select_listener<evth_RepairListener>}};
// Both entry and failure lead to poweroff_entry, so application 6 is asked for until the answer
// succeeds.
const EvthHandlerRow kTop182[] = {{4001, poweroff_entry}, {4011, evth_AppChangeResult}, {4012, poweroff_entry}};
// Event 3302 starts the pre-off work over, while 4162, 4163 and 4191 are taken with no effect for
// as long as the change runs.
const EvthHandlerRow kTop210[] = {{4001, preoff_entry}, {4011, evth_AppChangeResult}, {4012, preoff_entry},
                                  {3302, preoff_entry}, {4162, evth_Nothing}, {4163, evth_Nothing}, {4191, evth_Nothing}};
// The general change state. Entry, 5503 and the failure event 4012 all go to change_request, which
// reads the next type anew. With next type 4, application 4 is requested; a failed answer posts
// 4012 and application 4 is requested again, unless an event in between has stored another next
// type.
const EvthHandlerRow kTop212[] = {
    {4001, change_request},   {5503, change_request},       {4011, evth_AppChangeResult},
    {3801, change_usb_in},    {3802, change_usb_out},       {4181, change_play},
    {4021, change_mount_done}, {3392, change_rec},          {4012, change_request},
    {3302, change_power_off}, {3051, change_rec_if_review}, {3053, change_rec_if_review},
    {3701, change_rec_if_review}, {3702, change_rec_if_review}, {4022, change_rec_if_review},
    {4101, change_cancel_selftimer}, {4310, change_movie_done},
};
const EvthHandlerRow kTop221[] = {{4001, request_rec_entry}, {4011, evth_AppChangeResult}, {4012, request_rec_entry}};
// Entry and retry differ here and in the two tables below, so that the transition information is
// written once only.
const EvthHandlerRow kTop222[] = {{4001, request_play_entry}, {4011, evth_AppChangeResult}, {4012, request_play_again}};
const EvthHandlerRow kTop223[] = {{4001, request_menu_entry}, {4011, evth_AppChangeResult}, {4012, request_menu}};
const EvthHandlerRow kTop224[] = {{4001, request_stg_entry}, {4011, evth_AppChangeResult}, {4012, request_stg}};

const EvthHandlerTable kT101 = evth_Table(kTop101), kT111 = evth_Table(kTop111), kT121 = evth_Table(kTop121),
                       kT131 = evth_Table(kTop131), kT141 = evth_Table(kTop141), kT151 = evth_Table(kTop151),
                       kT171 = evth_Table(kTop171), kT181 = evth_Table(kTop181), kT182 = evth_Table(kTop182),
                       kT183 = evth_Table(kTop183), kT184 = evth_Table(kTop184), kT210 = evth_Table(kTop210),
                       kT212 = evth_Table(kTop212), kT221 = evth_Table(kTop221), kT222 = evth_Table(kTop222),
                       kT223 = evth_Table(kTop223), kT224 = evth_Table(kTop224);

// The dispatcher gets no row count, so the {0, nullptr} row marks the end and new states go in
// front of it. evth_TopStates hands out this same array.
const EvthStateRow kTopStates[] = {
    {101, &kT101}, {111, &kT111}, {121, &kT121}, {131, &kT131}, {141, &kT141}, {151, &kT151},
    {171, &kT171}, {181, &kT181}, {182, &kT182}, {183, &kT183}, {184, &kT184}, {210, &kT210},
    {212, &kT212}, {221, &kT221}, {222, &kT222}, {223, &kT223}, {224, &kT224}, {0, nullptr},
};

// ---- lens update -------------------------------------------------------------------------------------

struct LensProgress {
    // Progress is value out of denominator, e.g. 50 of 200 draws the bar at a quarter of its
    // width.
    uint16_t value;
    uint16_t denominator;
};
// Written by the progress handlers and read by uud_DrawView. The draw request carries no data, so
// this is the way the numbers reach the picture.
LensProgress s_lens{0, 100};

int32_t uud_draw() {
    ViewRequest request{0, VIEW_KIND_UUD, nullptr, nullptr};
    return view_SendRequest(&request);
}
int32_t uud_usb(const EvthContext*) {
    view_SetFlags(VIEW_FLAG_USB_PULLED, 0);
    return 0;
}
// Starts the lens check by asking for application 17. A request that is refused at once posts
// 4515; an accepted one is decided later in uud_answer.
int32_t uud_check_entry(const EvthContext* ctx) {
    view_SetFlags(VIEW_FLAG_MODE_CHANGE, 0);
    // A jack report still marked as pending is settled first, so that application-change bit 2
    // does not stay set through the update.
    if (APP_GetJackFlag() == 1) {
        view_SetFlags(VIEW_FLAG_USB_PULLED, 0);
        EVNT_MGR_SetAppChangeStatus(2, 0);
        APP_SetJackFlag(0);
    }
    if (evth_Mode_ReqChangeApp(17, 0) != 0) return evth_Post(ctx, 4515);
    return 0;
}
// Posts the entry event again, so the check restarts from uud_check_entry with a new request for
// application 17.
int32_t uud_battery(const EvthContext* ctx) { return evth_Post(ctx, 4001); }
int32_t uud_answer(const EvthContext* ctx) {
    uint8_t third = ctx->event_data[1];
    // Result 4 repeats the request and stays in this state; 0 goes on with 4513 and anything else
    // ends in 4515.
    if (third == 4) return evth_Mode_ReqChangeApp(17, 0) != 0 ? evth_Post(ctx, 4515) : 0;
    return evth_Post(ctx, third == 0 ? 4513 : 4515);
}
int32_t uud_progress_entry(const EvthContext*) {
    // Without this reset a second update would first show the bar where the previous one ended.
    s_lens = {0, 100};
    return uud_draw();
}
int32_t uud_progress(const EvthContext* ctx) {
    uint16_t value = 0;
    uint16_t denominator = 0;
    // The event data is a plain byte buffer, so the two 16-bit numbers are copied out instead of
    // being read through a cast pointer that might be misaligned. They are taken in the machine's
    // own byte order.
    std::memcpy(&value, ctx->event_data, 2);
    std::memcpy(&denominator, ctx->event_data + 2, 2);
    s_lens = {value, denominator};
    return uud_draw();
}
int32_t uud_result(const EvthContext* ctx) { return evth_Post(ctx, ctx->event_data[0] == 0 ? 4514 : 4515); }
int32_t uud_draw_entry(const EvthContext*) { return uud_draw(); }

// The events the lens update swallows while it runs.
const EvthHandlerRow kUudShared[] = {
    {3802, evth_Nothing},  {4402, evth_Nothing},  {4162, evth_Nothing},  {4163, evth_Nothing},  {4191, evth_Nothing},  {4194, evth_Nothing},
    {4181, evth_Nothing},  {4182, evth_Nothing},  {3201, evth_Nothing},  {3202, evth_Nothing},  {3451, evth_Nothing},  {3452, evth_Nothing},
    {3453, evth_Nothing},  {3454, evth_Nothing},  {3455, evth_Nothing},  {3456, evth_Nothing},  {3457, evth_Nothing},  {3458, evth_Nothing},
    {3459, evth_Nothing},  {3460, evth_Nothing},  {3461, evth_Nothing},  {3462, evth_Nothing},  {3392, evth_Nothing},  {3053, evth_Nothing},
    {3051, evth_Nothing},  {3061, evth_Nothing},  {3611, evth_Nothing},  {3147, evth_Nothing},  {3067, evth_Nothing},  {3351, evth_Nothing},
    {3352, evth_Nothing},  {3146, evth_Nothing},  {3361, evth_Nothing},  {3148, evth_Nothing},  {3381, evth_Nothing},  {3382, evth_Nothing},
    {3391, evth_Nothing},  {3601, evth_Nothing},  {3860, evth_Nothing},  {3701, evth_Nothing},  {3702, evth_Nothing},  {3149, evth_Nothing},
    {3725, evth_Nothing},  {3903, evth_Nothing},  {16580, evth_Nothing}, {16581, evth_Nothing}, {16582, evth_Nothing}, {16583, evth_Nothing},
    {16584, evth_Nothing}, {3851, evth_Nothing},  {3852, evth_Nothing},  {3853, evth_Nothing},  {3854, evth_Nothing},  {3855, evth_Nothing},
    {3104, evth_Nothing},  {3101, evth_Nothing},  {3111, evth_Nothing},  {3116, evth_Nothing},  {3064, evth_Nothing},  {3065, evth_Nothing},
    {3066, evth_Nothing},  {3707, evth_Nothing},  {3708, evth_Nothing},  {3713, evth_Nothing},  {4403, evth_Nothing},  {15000, evth_Nothing},
};
// Passed as the second table to all three lens-update tables, so an event to be swallowed is added
// once and holds for every state.
const EvthHandlerTable kUudSharedTable = evth_Table(kUudShared);
const EvthHandlerRow kUud1301[] = {{4001, uud_check_entry}, {4165, uud_battery}, {4011, uud_answer},
                                   {3801, uud_usb},         {3802, uud_usb}};
const EvthHandlerRow kUud1303[] = {{4001, uud_progress_entry}, {4525, uud_progress}, {4526, uud_result},
                                   {3801, uud_usb},            {3802, uud_usb}};
const EvthHandlerRow kUud1304[] = {{4001, uud_draw_entry}, {3801, uud_usb}, {3802, uud_usb}};
const EvthHandlerTable kU1301 = evth_Table(kUud1301, &kUudSharedTable), kU1303 = evth_Table(kUud1303, &kUudSharedTable),
                       kU1304 = evth_Table(kUud1304, &kUudSharedTable);
// States 1304 and 1305 handle events alike and share one table; they differ only in the text
// uud_DrawView chooses by state number.
const EvthStateRow kUudStates[] = {{1301, &kU1301}, {1303, &kU1303}, {1304, &kU1304}, {1305, &kU1304}, {0, nullptr}};

struct OsdText {
    uint16_t object;
    uint16_t string;
    const char* fallback;
    // Affects the alignment only: 4 is passed on as the horizontal value 4, and any other number
    // becomes 2.
    uint16_t background;
};

// A text of the UI string evth_Table, or the screen's own words when the evth_Table has none.
int32_t draw_text(QvEngineObject* root, const OsdText& t) {
    // Static so that the widened text outlives the call. All calls share it, so the next fallback
    // text overwrites the one before.
    static uint16_t own[512];
    const uint16_t* text = DRAW_OSD_GetString(t.string, 1);
    // The fallback is widened only if the string lookup returns null; should the widening fail
    // too, the request goes out with a null text.
    if (text == nullptr && DRAW_OSD_WidenText(t.fallback, own) == 0) text = own;
    DrawOsdTextReq req{};
    req.root = root;
    req.object_id = t.object;
    req.text = text;
    req.colour = 2;
    req.horizontal = t.background == 4 ? 4 : 2;
    return DRAW_OSD_SetText(&req);
}

// The connection and lens-update messages live in the lens-update scenario.
QvEngineObject* uud_root(QvEngineContext* engine) {
    // Gives null both for an engine that is not initialised and for a scenario that is not found,
    // so callers pass on a root that may be null.
    QvScenario* s = QvEngine_isInitialised(engine) ? QvEngine_findScenario(engine, "uud") : nullptr;
    return s != nullptr ? QvScenario_root(s) : nullptr;
}

// ---- USB connection screen -------------------------------------------------------------------------

uint8_t s_usb_leave = 0;      // 1 recording, 2 playback, 3 power-off
// Set to 1 when the connection screen is entered and to 0 by event 4112. Until it is 0, usb_4113
// holds back event 10004.
uint8_t s_usb_connected = 0;

// Draws one of three pictures: 0 for state 704, 1 for 706 and 2 for the reset question of 707.
int32_t usb_draw(int32_t variant) {
    QvEngineObject* root = uud_root(APP_GetCurrentContext());
    DrawOsdObjectReq first{root, 24611};
    DrawOsdObjectReq second{root, 24613};
    // Both objects have to be updated before anything is drawn; if either fails, the function
    // leaves with 1 and drawing is not resumed.
    if (DRAW_OSD_UpdateObject(&first) != 0 || DRAW_OSD_UpdateObject(&second) != 0) return 1;
    if (variant == 0) {
        DrawOsdItemReq object{root, 24611, 0, 0, 2};
        DRAW_OSD_DrawObject(&object);
    } else if (variant == 1) {
        DRAW_OSD_SetObjectText(root, 24613, 3842);
        draw_text(root, {24615, 1895, "Follow computer instructions.", 16});
    } else {
        DRAW_OSD_SetObjectText(root, 24613, 3843);
        draw_text(root, {24615, 1896, "Resets camera.", 16});
        draw_text(root, {24616, 1598, "OK", 4});
    }
    view_ResumeDraw(false);
    return 0;
}

int32_t usb_connect_entry(const EvthContext*) {
    // A dialog that cannot be shown is only logged; the connection goes on without it.
    if (dlg_DrawRequest(2048, 78) != 0) screens_line("dlg_DrawReq err");
    evth_Stg_SetGrinTriggerOff();
    APP_SyncAppState();
    APP_SetInvalidityType(0);
    s_usb_connected = 1;
    return 0;
}
int32_t usb_leave(const EvthContext* ctx, uint8_t kind) {
    // The kind is stored before 10005 is posted, because usb_leave_entry reads it to decide where
    // to go and the event itself does not carry it.
    s_usb_leave = kind;
    return evth_Post(ctx, 10005);
}
int32_t usb_4118(const EvthContext* ctx) { return usb_leave(ctx, 1); }
int32_t usb_4114(const EvthContext* ctx) { return usb_leave(ctx, 2); }
int32_t usb_3302(const EvthContext* ctx) { return usb_leave(ctx, 3); }
int32_t usb_3802(const EvthContext* ctx) {
    // Pulling the cable leaves for recording like 4118, but the USB-out mode has to be requested
    // as well.
    APP_RequestUsbOutMode();
    return usb_leave(ctx, 1);
}
int32_t usb_media_chg(const EvthContext*) {
    // Ends the application-change mark 8 and keeps the screen where it is.
    EVNT_MGR_SetAppChangeStatus(8, 0);
    return 0;
}
int32_t usb_4111(const EvthContext* ctx) { return evth_Post(ctx, 10001); }
int32_t usb_4112(const EvthContext*) {
    s_usb_connected = 0;
    return 0;
}
int32_t usb_4113(const EvthContext* ctx) { return s_usb_connected != 0 ? 0 : evth_Post(ctx, 10004); }
int32_t usb_4119(const EvthContext* ctx) { return evth_Post(ctx, 10002); }
int32_t usb_702_entry(const EvthContext*) {
    // usb_leave_entry and usb_706_entry clear this display bit again.
    APP_SetDisplayBit(8, 1);
    return 0;
}
int32_t usb_4523(const EvthContext* ctx) { return evth_Post(ctx, 10006); }
int32_t usb_timeout_entry(const EvthContext*) { return dlg_DrawRequest(2049, 190); }
int32_t usb_timeout_ptp_start(const EvthContext* ctx) {
    // Two events in a fixed order: 10003 asks for the change of state, and the event number kept
    // in params[0] follows so that it is handled after that change.
    evth_Post(ctx, 10003);
    return evth_Post(ctx, static_cast<uint32_t>(ctx->params[0]));
}
int32_t usb_disc_pict_entry(const EvthContext*) {
    EVNT_STAT_SetAppStatus(0x1000, 1, "evth_usb_disc_pict_entry", 0);
    dlg_SetFactor(0x8000 | 0x2000 | 0x800, 1);
    dlg_EraseRequest(6);
    return usb_draw(0);
}
int32_t usb_leave_entry(const EvthContext*) {
    // Going back to recording or playback restores the display bits; a power-off skips this, as no
    // further screen follows it.
    if (s_usb_leave != 3) {
        APP_SetScreenStateBit(0x80000000u, 1);
        APP_SetDisplayBit(8, 0);
    }
    dlg_EraseRequest(6);
    switch (s_usb_leave) {
        case 2:
            if (APP_TransToPlay(23) != 0) screens_line("evth_app_chg_play err");
            break;
        case 3:
            // The next type must be stored before the power-off starts, since evth_AppChangeResult
            // picks its event by it.
            APP_SetTopNextAppType(3);
            if (APP_TransToPowerOff() != 0) screens_line("evth_app_chg_preoff err");
            break;
        default:  // 1, and a kind that was never set
            if (APP_TransToRec(0) != 0) screens_line("evth_app_chg_rec err");
            break;
    }
    return 0;
}
int32_t usb_706_entry(const EvthContext*) {
    // Makes the same display changes as usb_leave_entry, but this state stays on and draws the
    // instructions itself.
    APP_SetScreenStateBit(0x80000000u, 1);
    APP_SetDisplayBit(8, 0);
    dlg_SetFactor(0x8000 | 0x2000 | 0x800, 1);
    dlg_EraseRequest(6);
    return usb_draw(1);
}
int32_t usb_4524(const EvthContext* ctx) { return evth_Post(ctx, 10007); }
int32_t usb_707_entry(const EvthContext*) { return usb_draw(2); }
int32_t usb_reset_ok(const EvthContext*) {
    // Stop cause and next type are both read by the steps that follow, so they are set before the
    // transition. Cause 11 is not 1, so preoff_entry takes the branch without the dialog and the
    // mute.
    APP_SetStopCause(11);
    APP_SetTopNextAppType(0);
    APP_TransToPowerOff();
    return 0;
}

// A printer whose print service is ready (4114) before the screen has shown its picture
// (4113 posts the change to 704) still hands over to playback.
const EvthHandlerRow kUsb701[] = {{4001, usb_connect_entry}, {4118, usb_4118}, {4111, usb_4111}, {4112, usb_4112},
                                  {4113, usb_4113},          {4114, usb_4114}, {4119, usb_4119}, {3302, usb_3302},
                                  {3802, usb_3802},          {3392, usb_media_chg}};
const EvthHandlerRow kUsb702[] = {{4001, usb_702_entry}, {4118, usb_4118}, {3302, usb_3302},
                                  {3802, usb_3802},      {3392, usb_media_chg}, {4523, usb_4523}};
const EvthHandlerRow kUsb703[] = {{4001, usb_timeout_entry}, {4118, usb_4118}, {4111, usb_4111},
                                  {4114, usb_4114},          {4112, usb_timeout_ptp_start}, {3302, usb_3302},
                                  {3802, usb_3802},          {3392, usb_media_chg}};
const EvthHandlerRow kUsb704[] = {{4001, usb_disc_pict_entry}, {4114, usb_4114}, {4119, usb_4119},
                                  {3302, usb_3302},            {3802, usb_3802}, {3392, usb_media_chg}};
const EvthHandlerRow kUsb705[] = {{4001, usb_leave_entry}};
const EvthHandlerRow kUsb706[] = {{4001, usb_706_entry}, {4524, usb_4524}, {3302, usb_3302}, {3802, usb_3802}};
const EvthHandlerRow kUsb707[] = {{4001, usb_707_entry}, {3133, usb_reset_ok}};
const EvthHandlerTable kS701 = evth_Table(kUsb701), kS702 = evth_Table(kUsb702), kS703 = evth_Table(kUsb703),
                       kS704 = evth_Table(kUsb704), kS705 = evth_Table(kUsb705), kS706 = evth_Table(kUsb706),
                       kS707 = evth_Table(kUsb707);
const EvthStateRow kUsbStates[] = {{701, &kS701}, {702, &kS702}, {703, &kS703}, {704, &kS704},
                                   {705, &kS705}, {706, &kS706}, {707, &kS707}, {0, nullptr}};

// ---- HDMI output layer ---------------------------------------------------------------------------------

uint8_t s_hdmi_state = APP_HDMI_NORMAL;

// The display device's answer, in the mode task. A busy answer (result 4) is asked again
// at once by the output's change; a millisecond here first, as the application change's and
// the live view's answers wait, lets the display control's own work (a companion answer it
// waits for) come before the next request instead of the two tasks passing it back and forth.
int32_t device_answer_cb(uint8_t* record) {
    // A missing record is reported with 2, the same value as a failed post.
    if (record == nullptr) return 2;
    if (record[3] == 4) CMN_DlyTsk(1);
    // Byte 0 of the record is the event number and the next three are its data. The handler
    // therefore sees record[1], the signal, as event_data[0] and record[3], the result, as
    // event_data[2].
    uint8_t payload[3] = {record[1], record[2], record[3]};
    return app_PostEventNoWait(APP_SRC_MODE, record[0], payload, sizeof payload) == 0 ? 0 : 2;
}

int32_t request_device() {
    // The jack is read at every request, so a repeat after the cable was pulled asks for kind 2
    // instead of 4.
    uint8_t kind = (APP_GetJackState() & APP_JACK_HDMI) != 0 ? 4 : 2;
    ModeDispDeviceReq req{kind, device_answer_cb, 0};
    return MODE_CTRL_ReqDispDevice(&req);
}

int32_t hdmi_13006(const EvthContext* ctx) { return evth_Post(ctx, 13006); }
int32_t hdmi_mute_on_entry(const EvthContext*) {
    // The mute flag set here stays on for the whole output change; hdmi_end_entry or
    // evth_HdmiReset takes it off.
    MODE_CTRL_SetHdmiMuteFlag(1);
    s_hdmi_state = APP_HDMI_ACTIVE;
    APP_SetDisplayBit(1, 1);
    return 0;
}
int32_t hdmi_13003(const EvthContext* ctx) { return evth_Post(ctx, 13003); }
int32_t hdmi_chg_dev_entry(const EvthContext* ctx) {
    // During slideshow state 2 the device is not switched. 13008 is posted instead, and state 1208
    // posts 13003 when event 8319 arrives.
    if (play_GetSlideshowState() == 2) return evth_Post(ctx, 13008);
    return request_device();
}
int32_t hdmi_device_answer(const EvthContext* ctx) {
    // A busy device is asked again and nothing is stored until a final answer comes.
    if (ctx->event_data[2] == 4) return request_device();
    uint8_t signal = ctx->event_data[0];
    // Signals 3 to 7 become output types 0 to 4: signal 3 gives type 0, which hdmi_redraw_entry
    // answers with 4182, and signal 5 gives type 2, which leads to 4181. Any other signal keeps
    // the type stored before.
    if (signal >= 3 && signal <= 7) APP_SetOutputSignalType(static_cast<uint8_t>(signal - 3));
    APP_SetAppFlag(APP_FLAG_DEVICE, 0);
    evth_Post(ctx, 13004);
    APP_DisplayCheck();
    return 0;
}
// The screen that runs is asked to redraw for the panel (4182) or, with an HDMI output
// active (the output signal type the device answer stored), to hand over to playback (4181),
// which the TV shows; the recording screens leave for it.
int32_t hdmi_redraw_entry(const EvthContext* ctx) {
    // Set before the event goes out, because the screen that handles it calls
    // APP_PostRedrawIfReady, which posts 4183 only in this state.
    s_hdmi_state = APP_HDMI_REDRAW;
    return evth_Post(ctx, APP_GetOutputSignalType() == 0 ? 4182 : 4181);
}
int32_t hdmi_redraw_done(const EvthContext* ctx) {
    // Left at once so that a second redraw report does not post another 4183.
    s_hdmi_state = APP_HDMI_ACTIVE;
    return evth_Post(ctx, 13005);
}
int32_t hdmi_off_entry(const EvthContext*) {
    APP_SetDisplayBit(1, 0);
    return 0;
}
int32_t hdmi_13007(const EvthContext* ctx) { return evth_Post(ctx, 13007); }
int32_t hdmi_13002(const EvthContext* ctx) { return evth_Post(ctx, 13002); }
int32_t hdmi_end_entry(const EvthContext* ctx) {
    // With the state back to normal evth_HdmiLayer stops feeding events to this layer. The rest
    // releases what the output change held: application-change bit 4 and the mute flag.
    s_hdmi_state = APP_HDMI_NORMAL;
    evth_Post(ctx, 13001);
    EVNT_MGR_SetAppChangeStatus(4, 0);
    MODE_CTRL_SetHdmiMuteFlag(0);
    return 0;
}

// Event 13000 is handled alike in states 1202 to 1205: 13006 is posted to break off the step in
// hand.
const EvthHandlerRow kHdmi1202[] = {{4001, hdmi_mute_on_entry}, {4172, hdmi_13003}, {13000, hdmi_13006}};
const EvthHandlerRow kHdmi1203[] = {{4001, hdmi_chg_dev_entry}, {4015, hdmi_device_answer}, {13000, hdmi_13006}};
const EvthHandlerRow kHdmi1204[] = {{4001, hdmi_redraw_entry}, {4183, hdmi_redraw_done}, {13000, hdmi_13006}};
const EvthHandlerRow kHdmi1205[] = {{4001, hdmi_off_entry}, {4172, hdmi_13007}, {13000, hdmi_13006}};
// Waits for the answer the interrupted step still had open before going on with 13002: 4172
// belongs to states 1202 and 1205, 4015 to 1203 and 4183 to 1204.
const EvthHandlerRow kHdmi1206[] = {{4001, evth_Nothing}, {4172, hdmi_13002}, {4015, hdmi_13002}, {4183, hdmi_13002}};
const EvthHandlerRow kHdmi1207[] = {{4001, hdmi_end_entry}};
const EvthHandlerRow kHdmi1208[] = {{4001, evth_Nothing}, {8319, hdmi_13003}};
const EvthHandlerTable kH1202 = evth_Table(kHdmi1202), kH1203 = evth_Table(kHdmi1203), kH1204 = evth_Table(kHdmi1204),
                       kH1205 = evth_Table(kHdmi1205), kH1206 = evth_Table(kHdmi1206), kH1207 = evth_Table(kHdmi1207),
                       kH1208 = evth_Table(kHdmi1208);
const EvthStateRow kHdmiStates[] = {{1202, &kH1202}, {1203, &kH1203}, {1204, &kH1204}, {1205, &kH1205},
                                    {1206, &kH1206}, {1207, &kH1207}, {1208, &kH1208}, {0, nullptr}};

}  // namespace

// ---- listeners -----------------------------------------------------------------------------------------

int32_t evth_TopListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    return evth_StateDispatch(user, engine, count, event, user2, kTopStates, APP_TYPE_TOP, 1);
}

const EvthStateRow* evth_TopStates() { return kTopStates; }

int32_t evth_UudListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    return evth_StateDispatch(user, engine, count, event, user2, kUudStates, APP_TYPE_UUD, 0);
}

int32_t evth_UsbListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    return evth_StateDispatch(user, engine, count, event, user2, kUsbStates, APP_TYPE_USB, 1);
}

int32_t evth_HdmiListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    return evth_StateDispatch(user, engine, count, event, user2, kHdmiStates, APP_TYPE_HDMI, 0);
}

int32_t evth_HdmiLayer(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    // Outside the active and redraw states the HDMI listener is not called at all and the result
    // is 2.
    if (s_hdmi_state != APP_HDMI_ACTIVE && s_hdmi_state != APP_HDMI_REDRAW) return 2;
    int32_t result = evth_HdmiListener(user, engine, count, event, user2);
    // The state is checked again because a handler such as hdmi_end_entry may have ended the layer
    // during the call. 1 is returned only if the listener gave 0 and the layer still runs.
    if (result != 0 || (s_hdmi_state != APP_HDMI_ACTIVE && s_hdmi_state != APP_HDMI_REDRAW)) return 2;
    return 1;
}

void APP_SetHdmiOutState(uint8_t state) { s_hdmi_state = state; }
uint8_t APP_GetHdmiOutState() { return s_hdmi_state; }
int32_t APP_IsHdmiRedrawPending() { return s_hdmi_state == APP_HDMI_REDRAW ? 1 : 0; }
// Screens may call this after any redraw; unless the HDMI output is waiting for one, nothing is
// posted.
void APP_PostRedrawIfReady(QvEngineContext* engine) {
    if (s_hdmi_state == APP_HDMI_REDRAW) evth_PostQvtEvent(engine, 4183);
}
void APP_StartHdmiOut() {
    // Any earlier output change is forgotten first; the state becomes active later, in
    // hdmi_mute_on_entry.
    s_hdmi_state = APP_HDMI_NORMAL;
    evth_PostQvtEvent(APP_GetCurrentContext(), 13001);
}
// The HDMI screens take the jack's events while their layer runs; otherwise the jack starts it.
int32_t APP_IsHdmiScreenAllowed() {
    return s_hdmi_state == APP_HDMI_ACTIVE || s_hdmi_state == APP_HDMI_REDRAW ? 1 : 0;
}
// The power-off's reset. An output change the layer had in hand ends with the application: its
// requests died with the power-off, and its scene goes back to idle with the power-off's end
// (20000). What the layer's end (1207) would have done is done here: the application change
// the cable's report marked (bit 4) is cleared, or the event manager would hold the jacks'
// reports for good, from the next start's HDMI report on (the USB cable's too), and the HDMI
// mute flag goes off. A report held meanwhile is handed on, for the next start's boot.
void evth_HdmiReset() {
    s_hdmi_state = APP_HDMI_NORMAL;
    EVNT_MGR_SetAppChangeStatus(4, 0);
    MODE_CTRL_SetHdmiMuteFlag(0);
}

// Chooses the picture by the current lens-update state. The scenario pushed at the top has to be
// popped at the end, so the branches do not return early.
int32_t uud_DrawView(void*) {
    int32_t state = evth_GetNowState(APP_TYPE_UUD);
    QvEngineObject* root = view_PushScenario(25);
    if (state == 1303) {
        // Without a path or a movie object the bar is left out, but the text below is still drawn.
        if (const char* path = DRAW_OSD_GetPath(24613)) {
            if (QvEngineObject* movie = QvEngineObjectEntity_asMovie(root != nullptr ? QvEngineMovie_findObject(root, path) : nullptr)) {
                QvEngineObjectEntity_gotoFrame(movie, 101);
                // The denominator comes straight from the progress event, so a zero is replaced by
                // 100 to keep the division defined.
                int32_t denominator = s_lens.denominator != 0 ? s_lens.denominator : 100;
                // Only the horizontal scale follows the progress, with 50 of 100 giving half the
                // width; the vertical scale stays at 0x10000.
                QvEngineObjectEntity_setScale(movie, divx(s_lens.value, denominator), 0x10000);
            }
        }
        DRAW_OSD_SetObjectText(root, 24613, 3842);
        draw_text(root, {24624, 1684, "Updating the lens...\nDo not turn off.", 0});
    } else if (state == 1304) {
        DRAW_OSD_SetObjectText(root, 24615, 3842);
        draw_text(root, {24615, 1685, "", 0});
    } else if (state == 1305) {
        draw_text(root, {24615, 1686, "", 0});
    }
    view_PopScenario();
    view_ResumeDraw(false);
    return 2;
}
