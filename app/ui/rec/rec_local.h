// What the recording screen's files share: the recording model's variables, the request
// events and states of the listener, and the view's drawing entries. Everything here runs in
// tsk_app, except the key judge's inputs, which capture control's task reads (rec.cpp keeps
// them atomic).
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/core/app/app_evth.h"
#include "app/ui/draw_osd.h"

// ---- request events the scenario answers with a state entry -----------------------------------

constexpr uint32_t QVT_REC_STANDBY = 7101;
constexpr uint32_t QVT_REC_START = 7102;  // the top module's start of the recording screen
constexpr uint32_t QVT_REC_RECINFO_START = 7103;
constexpr uint32_t QVT_REC_RECLV_START = 7104;
constexpr uint32_t QVT_REC_RECLV_DIRECT_START = 7105;
constexpr uint32_t QVT_REC_CHG_MODE = 7106;
constexpr uint32_t QVT_REC_CHG_MODE_RESTART = 7107;
constexpr uint32_t QVT_REC_NORMAL_START = 7201;
constexpr uint32_t QVT_REC_EXPANSION_START = 7202;
constexpr uint32_t QVT_REC_INFO_START = 7301;
constexpr uint32_t QVT_REC_GRAPHIC_START = 7302;
constexpr uint32_t QVT_REC_NOINFO_START = 7303;
constexpr uint32_t QVT_REC_IDLE = 7401;
constexpr uint32_t QVT_REC_UPDATE = 7402;
constexpr uint32_t QVT_REC_SELFTIMER = 7403;
constexpr uint32_t QVT_REC_MUTE = 7404;
constexpr uint32_t QVT_REC_CAPTURE = 7405;
constexpr uint32_t QVT_REC_NR = 7406;
constexpr uint32_t QVT_REC_START_HDR = 7407;
constexpr uint32_t QVT_REC_HDR = 7408;
constexpr uint32_t QVT_REC_AUTOREVIEW = 7409;
constexpr uint32_t QVT_REC_WAIT_CANCEL_MUTE = 7410;
constexpr uint32_t QVT_REC_OTHERSTATE = 7411;
constexpr uint32_t QVT_REC_DLG = 7412;
constexpr uint32_t QVT_REC_RECEND = 7421;
constexpr uint32_t QVT_REC_START_NR = 7422;
constexpr uint32_t QVT_REC_HDR_WARNING = 7423;
constexpr uint32_t QVT_REC_CHG_MODE_OVFLV_START = 7424;
constexpr uint32_t QVT_REC_WAIT_PROC_END = 7427;
constexpr uint32_t QVT_REC_WAIT_PROC_NR_END = 7429;
constexpr uint32_t QVT_REC_THINKING_S = 7417;  // the busy animation; the scene answers it with 491
// The direct live view's capture: the direct form left for the shot (425), then the release (448).
constexpr uint32_t QVT_REC_DIRECT_CANCEL = 7413;
constexpr uint32_t QVT_REC_CAPTURE_START = 7428;
// The direct live view's AF check: the direct form left for it (433), the check (434), its end
// and the way back (435), and the waits of an interrupted check (449 from 433 and 434, 450
// from 435).
constexpr uint32_t QVT_REC_RAF = 7414;
constexpr uint32_t QVT_REC_RAF_DIRECT_CANCEL = 7415;
constexpr uint32_t QVT_REC_RAF_DIRECT_START = 7416;
constexpr uint32_t QVT_REC_WAIT_PROC_RAF_END = 7430;

// ---- events the handlers take ----------------------------------------------------------------------

constexpr uint32_t QVT_KEY_S1_ON = 3051;
constexpr uint32_t QVT_KEY_S2_ON = 3053;
constexpr uint32_t QVT_KEY_MENU = 3101;
constexpr uint32_t QVT_KEY_DEL = 3103;
constexpr uint32_t QVT_KEY_PLAY = 3104;
constexpr uint32_t QVT_KEY_SET = 3133;
constexpr uint32_t QVT_SW_LV_OVF_CHANGE_LV = 3251;
constexpr uint32_t QVT_SW_LV_OVF_CHANGE_OVF = 3252;
constexpr uint32_t QVT_SW_PWER_OFF = 3302;
constexpr uint32_t QVT_KEY_MODE_MEDIA = 3392;
constexpr uint32_t QVT_KEY_RMCN_PLAY = 3707;
constexpr uint32_t QVT_USB_IN = 3801;
constexpr uint32_t QVT_USB_OUT = 3802;
constexpr uint32_t QVT_ENTRY = 4001;
constexpr uint32_t QVT_EXIT = 4002;
constexpr uint32_t QVT_COMPLETE_MOUNT = 4021;
constexpr uint32_t QVT_COMPLETE_UNMOUNT = 4022;
constexpr uint32_t QVT_MOUNT_START = 4023;
constexpr uint32_t QVT_DRIVE_CTRL_FIN = 4018;
constexpr uint32_t QVT_CAPT_START = 4051;
constexpr uint32_t QVT_CAPT_END = 4052;
constexpr uint32_t QVT_NR_END = 4053;
constexpr uint32_t QVT_AUTO_HDR_INFO = 4054;
constexpr uint32_t QVT_SELFTIMER_STATUS_COUNTDOWN = 4101;
constexpr uint32_t QVT_SELFTIMER_STATUS_COUNTDOWN_NONE = 4102;
constexpr uint32_t QVT_RELEASE_LOCK_ON = 4211;
constexpr uint32_t QVT_RELEASE_LOCK_OFF = 4212;
constexpr uint32_t QVT_LV_OVF_CHG_FIN = 4016;
constexpr uint32_t QVT_DISP_CTL_OVFLV_FIN = 4175;
constexpr uint32_t QVT_DISP_CTL_OFF_OVFLV_FIN = 4176;
constexpr uint32_t QVT_DISP_CTL_ON_OVFLV_FIN = 4177;

// ---- the recording model ----------------------------------------------------------------------------

constexpr uint8_t REC_EXIT_NONE = 31;
// Recording transition infos the screens store for the family choice (APP_SetTransInfoRec):
// the LV button, the teleconverter key.
constexpr int32_t REC_TRANS_LV_BUTTON = 1;
constexpr int32_t REC_TRANS_TELECON = 2;
constexpr uint16_t REC_DIALOG_NONE = 4096;

// Wait reasons: what a waiting state carries out when the running processing ends.
constexpr uint8_t REC_WAIT_IDLE = 1;
constexpr uint8_t REC_WAIT_USB = 2;
constexpr uint8_t REC_WAIT_POWER_OFF = 3;
constexpr uint8_t REC_WAIT_RESTART = 4;
constexpr uint8_t REC_WAIT_POWER_OFF_HDMI = 5;
constexpr uint8_t REC_WAIT_REPAIR = 6;

// Bits of the optical-finder pending-event byte.
constexpr uint8_t REC_PENDING_MEDIA = 0x01;
constexpr uint8_t REC_PENDING_LV = 0x02;
constexpr uint8_t REC_PENDING_POWER_OFF = 0x04;
constexpr uint8_t REC_PENDING_USB = 0x08;
constexpr uint8_t REC_PENDING_REVIEW = 0x80;

struct RecModel {
    uint8_t exit_reason;
    uint8_t wait_reason;
    uint8_t restart_kind;
    uint8_t selftimer_action;
    uint8_t selftimer_flag;
    uint8_t nr_flag;
    uint8_t hdr_flag;
    uint8_t pending;
    uint16_t dialog_id;
    uint8_t remembered_dial;
    uint8_t before_ovf_lv_sw;  // 1 finder, 2 live view, 0 after the application start
    uint8_t start_factors_cleared;
    uint32_t start_request;  // the family start stored by state 301
    uint8_t disp_target;     // the pending display-control request {target, sub-kind}
    uint8_t disp_sub;
    uint8_t disp_pending;
    uint8_t lv_refused;     // the switch's change was refused: the display's return starts the stored family
    uint8_t direct_change;  // s_eRec_direct_change_f_flg
    // The live-view family's part.
    uint8_t disp_mode;        // 0 normal, 1 exposure update, 2 AF point adjustment
    uint8_t lv_zoom;          // 1 while the expanded (teleconverter) display is on
    uint8_t lv_zoom_return;   // set on the return from the expanded display
    uint8_t exp_exit;         // set by the exposure update's exit
    uint8_t saved_exp_comp;   // setting 2 when the exposure update started
    uint8_t lv_request;       // the idle's pending request: 0 none, 2 mode change, 3 movie, 4 flexible spot
    uint8_t flexspot_flag;    // the DEL key asked for the flexible-spot adjustment
    uint8_t dial_guide;       // 0 off, 1 or 2 while the control-dial guide is shown
    uint8_t help_index;       // the help guide's page set (0-25) the live view leaves for
    // The direct form's part.
    uint16_t deferred_event;  // a capture or self-timer event held while magnified; 7000 none
    uint8_t zoom_end;         // send the window again when the magnified display ends
    uint8_t direct_hold;      // 1: the direct capture takes the dialog hold only at its mute (self-timer)
    uint8_t af_phase;         // the direct form's AF check (0 none .. 8), rec_direct.cpp
    uint8_t af_check;         // 1 from the AF press that starts the check to its end (the view's layout 13)
    uint8_t drive_change;     // 1 while the card-drive change (491) runs
    uint32_t arc_progress[2][2];  // the sweep's progress {done, total}, main and sub, last drawn
    uint8_t disp_kind;        // the screen kind whose display type was stored last
    // The mode-dial guide: 1 to be drawn, 2 drawn (0 after the guides are erased); whether the
    // view shows it, the mode dial it was drawn for, the exposure scales' redraw bits.
    uint8_t guide_flag;
    uint8_t guide_shown;
    uint8_t guide_dial;
    uint8_t mode_guide_bits;
    // The last recognised scene the view drew (setting 197), 0 before the first.
    uint8_t last_scene;
    // 1 from a card's mount start to its completion (the shots left show the mount mark).
    uint8_t mounting;
    // 1 while the invalid-operation guide an idle drew is shown.
    uint8_t inv_guide;
};
// The movie recording's mode-dial setting: entering writes the movie mode (112) over the
// still mode, which is kept (app_Rec_GetRecMode answers it meanwhile); leaving writes the
// still mode back unless the dial was turned in between.
void app_Rec_EnterMovieMode();
void app_Rec_LeaveMovieMode();
RecModel& rec_model();

// The display-type store: the information level of each screen kind (0 the finder, 1 the live
// view, 2 its expanded display, 3 the direct live view, 4 and 5 the exposure adjustment; 1
// and 3 share setting 204, the others keep a backup item). A write also makes its kind the
// current display kind, which the view draws by: a view drawn while a family is being left or
// chosen shows the screen that was set up last, whatever state the listener is in.
constexpr uint8_t REC_KIND_FINDER = 0, REC_KIND_LV = 1, REC_KIND_LV_EXPANDED = 2, REC_KIND_DIRECT = 3,
                  REC_KIND_EXPOSURE = 4;
// The blink and hold timers: types 1-5 on the OSD layer's elapse slots (0, 2, 3, 4, 5; periods
// 2, 1, 4, 3 and 3 seconds of the hardware counter), the dial guide's on slot 1 (10 s).
// Starting a type sets its flag and (re)starts its slot; stopping clears the flag only; a slot
// reports its expiry once. Types outside 1-5 are ignored.
void app_Rec_BlinkStart(uint8_t type, uint8_t on);
bool app_Rec_BlinkIsOn(uint8_t type);
// Whether the type's period has run out since its start (once: the slot is then cleared).
bool app_Rec_BlinkExpired(uint8_t type);
// Whether the type's hold still runs: its flag set and its period not over. The view's
// blinking objects show in the first half of each second of it.
bool app_Rec_BlinkHolds(uint8_t type);
bool app_Rec_BlinkPhaseOn();
void app_Rec_BlinkStopAll();  // types 2 and 3 off
// The control-dial guide's timer (10 s): set on (restarted) or off; the start sets it on in
// the finder and both live views only. Expired: its period has passed since it was set on,
// answered once (the timer is then off).
void app_Rec_DialGuideBlink(uint8_t on);
bool app_Rec_DialGuideBlinkIsOn();
void app_Rec_DialGuideBlinkStart();
bool app_Rec_DialGuideBlinkExpired();
// The mode-guide request bits, while the finder or live view shows its graphic display.
void app_Rec_ArmModeGuide(uint8_t bits);
// The guide flag after a mode-dial turn: 1 while setting 168 (GUIDANCE) is 16, else 0.
void app_Rec_SetGuideFromSetting();
// The exposure scales have redrawn for the mode-guide request bits: they are cleared.
void app_Rec_ModeGuideDone(uint8_t bits);
// Application message 28747 with the mode-dial guide's state (3 shown, 0 gone).
int32_t app_Rec_SendModeGuideState(uint8_t value);
// In the exposure adjustment (display mode 1) the key of the argument list goes by the
// listener key table of row 0 (APP_SetListenerKeyTable): 0, or 1 when that failed; 2 in any
// other display mode.
int32_t app_Rec_SelectKeyTable(int32_t count, const int32_t* params, QvEngineContext* engine);
// The screen's state at a leaving (APP_RecStateReset, skipped for the auto review): display
// mode 0, restart kind 0, capture control's dials enabled.
void app_Rec_Reset();
void APP_RecStateReset();
// The help guide as at a power-on: the first list, its first page, no place kept in the
// list of every page.
void app_Rec_HelpGuideInit();
// Mode control's card-drive change to the drive the media switch does not name; 1 refused.
int32_t app_Rec_ReqDriveChange();
constexpr uint16_t REC_APP_MSG_MODE_GUIDE = 28747;

// MF peaking to the companion: on while the focus is manual (setting 19 at 32, or 48 direct
// manual), setting 279 does not turn it off and the panel is the output (and, while the expanded
// display is on, backup item 0x1131000 keeps it); its levels from the backup items of the level,
// its colour from setting 280. Off sends the disabled record.
void app_Rec_ApplyPeaking();
void app_Rec_PeakingOff();
// The record the last of them handed to the display layer.
DrawOsdPeaking app_Rec_LastPeaking();

// 1 for the mode dial's P, A, S and M positions (1-4).
inline uint8_t app_Rec_IsPASM(uint8_t mode_dial) { return mode_dial >= 1 && mode_dial <= 4 ? 1 : 0; }
uint8_t app_Rec_GetDispType(uint8_t kind);
void app_Rec_SetDispType(uint8_t kind, uint8_t value);
void app_Rec_GetCurDispType(uint8_t* kind, uint8_t* value);

// The state dispatcher's table of the recording module.
extern const EvthStateRow kRecStateTable[];

// The live-view family's states (rec_lv.cpp), in table order, and their handler tables.
constexpr uint32_t kRecLvStates[] = {302, 351, 353, 352, 354, 355, 361, 362, 363, 364, 365, 371, 372, 373,
                                     374, 375, 386, 376, 377, 378, 387, 379, 383, 384, 382, 380, 392, 393, 394};
constexpr uint32_t kRecLvStateCount = sizeof kRecLvStates / sizeof kRecLvStates[0];
extern const EvthHandlerTable kRecLvTables[kRecLvStateCount];
// The direct form's states (rec_direct.cpp), in table order.
constexpr uint32_t kRecDirectStates[] = {401, 403, 402, 404, 411, 412, 413, 421, 422, 423, 424, 425, 448, 426, 440,
                                         427, 428, 429, 441, 430, 431, 433, 434, 435, 449, 450, 445, 437, 438, 436,
                                         395, 396};
constexpr uint32_t kRecDirectStateCount = sizeof kRecDirectStates / sizeof kRecDirectStates[0];
extern const EvthHandlerTable kRecDirectTables[kRecDirectStateCount];
constexpr uint32_t QVT_REC_ZOOM = 7426;
constexpr uint32_t QVT_ZOOM_RATE_FINISH = 4213;
constexpr uint32_t QVT_ZOOM_WINDOW_FINISH = 4214;
constexpr uint32_t QVT_ZOOM_TIMER_TIMEOUT = 7438;
// The screen-state word's bit 31 (`APP_SetScreenStateBit` takes the bits, not a bit number):
// the shot's or the movie's end asks for the display again.
constexpr uint32_t kScreenBit31 = 0x80000000u;
// The key sound of the exposure update's steps (up 4, down 5).
constexpr uint32_t kKeySoundExposure = 14;
constexpr uint32_t kInvDlgTimeout = 4220;     // QVT_INV_DLG_TIMEOUT
constexpr uint32_t kHelpGuideStart = 4230;    // QVT_HELPGUIDE_START
constexpr uint32_t kHelpGuideTimeout = 4231;  // QVT_HELPGUIDE_TIMER_TIMEOUT
constexpr uint16_t REC_DEFERRED_NONE = 7000;
// The direct form's magnified display: its start (395) and its end (396), which replays a
// capture or self-timer event held meanwhile. The scene answers them; they have no row in
// the event-name table.
constexpr uint32_t QVT_REC_DIRECT_ZOOM_START = 7439;
constexpr uint32_t QVT_REC_DIRECT_ZOOM_END = 7440;

// More request events of the live-view family.
constexpr uint32_t QVT_REC_HIST_START = 7304;
constexpr uint32_t QVT_REC_EXP_UPDATE = 7419;
constexpr uint32_t QVT_REC_CHG_APP_MODE = 7420;
constexpr uint32_t QVT_REC_MOVIE_START = 7431;
constexpr uint32_t QVT_REC_EVENT_7433 = 7433;
constexpr uint32_t QVT_REC_FLEXSPOT_START = 7434;
// The sweep panorama's capture (394) and its stitching in the HDR state.
constexpr uint32_t QVT_REC_ARCSTITCH_START = 7435;
constexpr uint32_t QVT_REC_ARCSTITCH_STITCH = 7436;
// The live view's magnified manual-focus view (MF assist): DEL, or the focus ring (3807) in
// manual focus, asks for it; the scene starts the magnified display from it.
constexpr uint32_t QVT_REC_MF_ASSIST_START = 7437;
constexpr uint32_t QVT_EVENT_3807 = 3807;
// Capture control's capture-status word (the focus area it reports in bits 0x700 while the AF
// holds a subject), read under capture control's lock.
uint16_t app_Rec_GetCaptureStatus();
constexpr uint32_t QVT_CHG_DISP_STYLE = 4615;
constexpr uint32_t QVT_APP_CHG_FIN = 4011;

// The card-drive change: due when the media switch (1 or 2) and setting 169 hold the same
// number (the switch's position 1 takes drive 1, which setting 169 calls 2); a switch that
// has not reported is never due. The second posts QVT_REC_THINKING_S when one is due.
int32_t app_Rec_IsDriveChangeDue();
int32_t app_Rec_ThinkingIfDriveChangeDue(const EvthContext* ctx);

// Shared steps of the families' handlers (rec_states.cpp).
// The guides erased: the invalid-operation guide an idle drew (its timer stopped) and the
// function guides; the mode-dial guide's flag cleared.
void evth_rec_cmn_EraseGuide();
// The guides, the control dial's guide and the blinks off (the DISP key, a recording key, the
// live view's leaving and redrawing steps).
void rec_cmn_ClearGuides();
// The invalid-operation guide of the stored type, drawn by an idle entry with its timer.
void rec_cmn_ShowInvGuide();
void rec_cmn_Log(const char* text, uint32_t value = 0);
uint8_t rec_cmn_Setting(uint32_t id, uint8_t fallback = 0);
void rec_cmn_OsdClear(const char* failure);
// Exit reason n: the reason stored and QVT_MCR_REC_OTHER asked for.
int32_t rec_cmn_Leave(const EvthContext* ctx, uint8_t reason, const char* failure = "osdclear_error");
// Leaving for USB (9), power off (11), repair (24) or the time-out (12) from any family.
int32_t rec_cmn_LeaveFor(const EvthContext* ctx, uint8_t reason);
// A disabled setting's key: the invalid-operation guide at the next idle entry.
int32_t rec_cmn_Refuse(const EvthContext* ctx, int32_t invalid_type);
void rec_cmn_SelfTimerNote(uint8_t action);
// The countdown's end without a shot: the exit reason of the remembered action (0 when nothing
// interrupted it), the transition info and guide it asks for; the action and the flag cleared.
void rec_cmn_SelfTimerEnd();
// Whether the remembered action makes the shot that starts now wait (USB, power off, repair,
// the LV switch).
bool rec_cmn_SelfTimerWaits();
// The HDMI play request during a countdown: a redraw while capture control is busy, else the
// countdown ends for the playback (action 5).
int32_t rec_cmn_SelfTimerHdmiPlay(const EvthContext* ctx);
// The dialog state's stored dialog (the idle's media check), drawn with the family's value;
// forgotten (erased, REC_DIALOG_NONE) when it closes.
int32_t rec_cmn_DialogDraw(uint16_t value);
void rec_cmn_DialogForget();
int32_t rec_cmn_SelfTimerStart(const EvthContext* ctx);
int32_t rec_cmn_SelfTimerCaptStart(const EvthContext* ctx);
int32_t rec_cmn_MuteEntry(const EvthContext* ctx);
int32_t rec_cmn_PendMedia(const EvthContext* ctx);
int32_t rec_cmn_PendSwitch(const EvthContext* ctx);
int32_t rec_cmn_PendUsb(const EvthContext* ctx);
// The finder screen's power-off during noise reduction, for a state that binds it (none of
// the recording listener's does): NR cancelled and the camera off, or, with stop cause 12,
// the wait for NR's end (QVT_REC_WAIT_PROC_NR_END).
int32_t evth_recinfo_nr_cancel(const EvthContext* ctx);
int32_t rec_cmn_PendPowerOff(const EvthContext* ctx);
int32_t rec_cmn_PendPowerOffNr(const EvthContext* ctx);
int32_t rec_cmn_WaitUsb(const EvthContext* ctx);
int32_t rec_cmn_WaitPowerOff(const EvthContext* ctx);
int32_t rec_cmn_StartNr(const EvthContext* ctx);
int32_t rec_cmn_StartHdr(const EvthContext* ctx);
int32_t rec_cmn_NrEnd(const EvthContext* ctx);
int32_t rec_cmn_HdrEnd(const EvthContext* ctx);
int32_t rec_cmn_HdrWarningSet(const EvthContext* ctx);
// USB removed: the connection status and the jack flag cleared, USB output mode left; a
// pending exit for USB (9) becomes a restart (0).
void rec_cmn_TakeUsbPending(bool view_flag);
int32_t rec_cmn_UsbOut(const EvthContext* ctx);
// The HDMI output layer's redraw request (4182, the output changed and the screen stays):
// the screen is drawn again, so that its texts take the weight of the output that now shows
// them, and the layer is told the redraw is done.
int32_t rec_cmn_HdmiRedraw(const EvthContext* ctx);
// The HDMI output's request to hand over to playback (4181) while capture control is busy (a
// shooting key held, a release running): the screen stays, the busy count goes down, and the
// layer is answered as for a redraw, so that the output's change ends (its application-change
// bit holds the main switch and the jacks in the event manager's latch until it does).
int32_t rec_cmn_HdmiPlayWhileBusy(const EvthContext* ctx);
// The invalid-operation guide's timeout (4220): the guides are erased when the payload's
// sequence is the running timer's; an older timeout is ignored.
int32_t rec_cmn_InvDlgTimeout(const EvthContext* ctx);
// The exposure updates' help guide: its start arms the dialog timer; the timer's timeout draws
// function guide 3073 when the payload names the armed timer.
int32_t rec_cmn_HelpGuideStart(const EvthContext* ctx);
int32_t rec_cmn_HelpGuideTimeout(const EvthContext* ctx);

// The view: the information screen's texts and the medium warning ("set the view").
int32_t view_rec_cmn_SetView();
// The view entry: view type 12 updates the scenario objects for the next draw, any other type
// draws the layout view_rec_GetLayout chooses (1 above layout 24).
int32_t view_rec_Dispatch(uint32_t view_type);
// The layout the view draws, from the display kind and type the view was set up for: 0-8 the
// optical finder's (0 and 1 information at P, A, S and M, 2 and 3 at the other positions, 4-7
// graphic, the second of each pair for information-display states 1 and 2; 8 without
// information), 9 information, 11 graphic and 13 no information in the live views, 14 the
// teleconverter's display, 21 the direct view's exposure adjustment.
uint8_t view_rec_GetLayout();
// Hides the finder's and the live view's scene objects (the information scene, or else the
// two graphic scenes; the mode-dial guide; the live view's scene) and marks the panel as
// changed; 1 when an update failed.
int32_t view_rec_UpdateScenarioObjects();
// A view request of view 0 or 1 (the display-type states'): the scenario objects updated; 1
// for another view.
int32_t view_rec_cmn_ViewRequest(uint32_t view_id);
// Whether the view would draw anything other than what the panel shows since its last draw
// (a draw that failed, a clear or the movie screen in between count as a change). Draws
// nothing.
bool rec_view_Changed();
// The idle states' tick: the redraw they post (`update`, the draw state's request) only when
// the view changed; else the tick goes on (busy on) and nothing is drawn or entered.
int32_t rec_view_TickUpdate(const EvthContext* ctx, int32_t (*update)(const EvthContext*));
// The warning line the view shows for the current medium: a string id, 0 when the medium is
// usable.
uint16_t rec_view_MediumWarning();
// rec_view_MediumWarning's text of a card without room for another still ("Card is full").
constexpr uint16_t rec_view_kWarningCardFull = 1412;
// The Grin Trigger's gauge for a best face score and the sensitivity of setting 23 ("[###|..]").
void rec_view_GrinGaugeText(int32_t score, uint8_t sensitivity, char* out, size_t size);
// The sweep panorama's size name at the mode dial (80, 57), 0 elsewhere.
uint16_t rec_view_PanoramaSize(uint8_t mode_dial);
// The movie recording screen's view: the recording mark while `recording` (the recording
// states), the recorded time `seconds`, the movie's elements and, during the exposure
// adjustment, its line and the soft-key guide.
int32_t rec_view_MovieView(uint32_t seconds, uint8_t recording);
// The white-balance line's value for a value of setting 29 ("Daylight +2", "Auto", "5500K").
void rec_view_WbText(uint8_t value, char* out, size_t size);
// The AF area line's string: the area's name, the menu's own value text (516 multi point,
// 517 centre, 518 flexible spot; 519 wide, 520 spot with the phase-detection method; 1419 a
// value with no name), or 1744, the local area, with its AF point in `point` (else 0).
uint16_t rec_view_AfAreaString(uint8_t* point);
// The indicators of the information lines, each as the string the view draws with the value
// put in (`value`, ASCII, empty when the string has none) and whether it is shown at all.
struct RecIndicator {
    uint16_t string;  // 0: the line is empty
    char value[48];
    uint32_t colour;  // 1 white, 6 yellow, 12 red
    uint8_t blink;    // 1: shown in the first half of each second only
};
// The medium before the shots left: VX or SD by setting 169, VX? for a card without a usable
// volume, No card (red) without one.
RecIndicator rec_view_Media();
// The shots left: the count (9999 at most), the full-card, HDR-full, drive-change and mount
// marks; empty without a medium.
RecIndicator rec_view_Remain();
// The stabiliser line: off (setting 111 = 1, or no exposure reported), on with the lens's shake
// scale (1-5 bars; 7 the limit, blinking), or the shake warning (red, blinking).
RecIndicator rec_view_Stabiliser();
// The expanded (teleconverter) display's magnification, "x2.5" from setting 188; empty while
// the display is not expanded.
RecIndicator rec_view_LvZoom();
// The flash line: the flash mode; empty while Grin Trigger is on or the mode has no flash
// (mode dial 56, 96).
RecIndicator rec_view_Flash();
// The flash's state beside the shots left: the flash metering beyond its range (too far, too
// near), else the charge (charged, charging); empty with the flash off or hidden.
RecIndicator rec_view_FlashState();
// The graphic display's scales: the shutter speed's and the aperture's place among nine on the
// range of the exposure step's table, with the range's ends; yellow while the control dial's
// guide names it (dial guide 1 the shutter, 2 the aperture); empty with no value reported.
RecIndicator rec_view_ShutterScale();
RecIndicator rec_view_ApertureScale();
// The flash compensation (setting 26): empty while the flash is off or unavailable.
RecIndicator rec_view_FlashComp();
// The graphic display's flash metering: a mark on the exposure scale for each flash indicator
// byte (72 and 184 the ends; 255 none metered, blinking at 0), the end marks "<" and ">"
// blinking beyond (then yellow); empty with the flash off or hidden or no byte set.
RecIndicator rec_view_FlashMarks();
// The manual mode's metered difference (the first normal indicator byte: 0 none metered, the
// scale from 73 to 183 with 128 the metered exposure, beyond it under or over, blinking).
RecIndicator rec_view_MeteredDifference();
// The same on the graphic display's exposure scale: up to three marks (the first three normal
// indicator bytes), the end marks "<" and ">" blinking for values beyond it (then red).
RecIndicator rec_view_MeteredScale();
// Whether the view draws a live-view element (the ids of the live view's tables: 1 mode, 4
// quality, 12 drive, 13 flash, 15 AF area, 18 ISO, 19 metering, 20 flash compensation, 21
// white balance, 22 Tone Lifter, 27 exposure mark, 33 focus frames, 55 aspect frame, ...) on
// the screen set up last: its table by the adjustment and the mode dial, the display type's
// mask bit and the element's own rule; on the finder, by the finder's layout group. A mode
// dial position other than 0 is taken for the live view's table instead of the dial's own.
bool rec_view_ElementDrawn(uint8_t element, uint8_t mode_dial = 0);
// The frames over the live picture, in panel pixels, each as the view would place it now
// (`shown` 0 when it would not be drawn): the area the picture records, the flexible spot,
// the magnified display's window (over the picture at level 1, in the map at 2 and 3), the
// spot metering's area.
struct RecFrame {
    uint8_t shown;
    uint16_t x, y, width, height;
};
RecFrame rec_view_AspectFrame();
RecFrame rec_view_FlexSpotFrame();
RecFrame rec_view_ZoomWindow();
RecFrame rec_view_SpotMeteringFrame();
// The frame of the area the AF looks in (none for the flexible spot, manual focus, a magnified
// picture or a table without it).
RecFrame rec_view_FocusAreaFrame();
// The mode's name line at a mode dial position (`name` the mode's own name): the recognised
// scene of the intelligent auto (setting 197) in yellow for the hold after each change, and in
// the live view after it too (its recognised-scene element), blinking in the change's first
// second; else the name.
RecIndicator rec_view_ModeName(uint8_t mode_dial, uint16_t name);
// The live view's soft-key guide as the screen stands: the string of what MENU, DEL and SET
// each do and of what the control dial sets, 0 where the guide is hidden (all hidden while
// the self-timer counts down). A mode dial position other than 0 is taken instead of the
// dial's own.
struct RecKeyGuide {
    uint16_t menu, del, centre, dial;
};
RecKeyGuide rec_view_KeyGuide(uint8_t mode_dial = 0);
// Clears the recording screen's texts and updates its scenario objects (leaving the screen).
int32_t view_rec_cmn_OsdClear();

// The start-up release-lock factors of the recording screen and the application busy factor,
// cleared at the screen's first start.
constexpr uint32_t REC_RL_START_FACTORS = 0x1 | 0x1000 | 0x2000;
