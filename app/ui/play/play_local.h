// What the playback screens share among their files: the manager's fields, the information
// cache, the change forms of the common handlers, the handler tables of each screen family
// and the state ids. Everything here runs in tsk_app unless a comment says otherwise.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "app/core/app/app_evth.h"
#include "app/core/app_log.h"
#include "app/sys/sys_timer.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/file_ctrl/file_img.h"
#include "fs/file_ctrl/stl_parse.h"
#include "gui/qv_engine.h"
#include "platform/bytes/byte_order.h"

// ---- macro states, scene events ----------------------------------------------------------------

constexpr uint32_t PLAY_MCR_TOP = 7100;
constexpr uint32_t PLAY_MCR_ONE = 7101;
constexpr uint32_t PLAY_MCR_IDX = 7102;
constexpr uint32_t PLAY_MCR_ZOOM = 7103;
constexpr uint32_t PLAY_MCR_ROLL = 7104;
constexpr uint32_t PLAY_MCR_SSS = 7105;
constexpr uint32_t PLAY_MCR_AREV = 7106;
constexpr uint32_t PLAY_MCR_FJMP = 7107;
constexpr uint32_t PLAY_MCR_PRT = 7108;
constexpr uint32_t PLAY_MCR_DLG = 7109;
constexpr uint32_t PLAY_MCR_MOVIE_ONE = 7110;
constexpr uint32_t PLAY_MCR_MOVIE_IDX = 7111;
constexpr uint32_t PLAY_MCR_PANORAMA = 7114;
constexpr uint32_t PLAY_MCR_JUMP = 7115;
constexpr uint32_t PLAY_MCR_3D = 7117;

constexpr uint32_t QVT_PLAY_TOP_START = 8100;
constexpr uint32_t QVT_ONE_PLAY_START = 8101;
constexpr uint32_t QVT_INDEX_START = 8102;
constexpr uint32_t QVT_ZOOM_START = 8103;
constexpr uint32_t QVT_ROLL_START = 8104;
constexpr uint32_t QVT_AUTOREVIEW_START = 8105;
constexpr uint32_t QVT_FOLDER_JUMP_START = 8106;
constexpr uint32_t QVT_SLIDE_SHOW_START = 8107;
constexpr uint32_t QVT_PRINTING_START = 8108;
constexpr uint32_t QVT_PLAY_DIALOG_START = 8109;
constexpr uint32_t QVT_DISP_INFO_ON_START = 8201;
constexpr uint32_t QVT_DISP_INFO_OFF_START = 8202;
constexpr uint32_t QVT_DISP_HISTGRAM_START = 8203;
constexpr uint32_t QVT_DISP_INDEX4_START = 8211;
constexpr uint32_t QVT_DISP_INDEX9_START = 8212;
constexpr uint32_t QVT_DISP_INDEX25_START = 8213;
constexpr uint32_t QVT_IDLE_START = 8301;
constexpr uint32_t QVT_FILE_PROC_START = 8302;
constexpr uint32_t QVT_VIEW_PROC_START = 8303;
constexpr uint32_t QVT_VIEW_PROC_CANCEL = 8304;
constexpr uint32_t QVT_PROGRESS_START = 8305;
constexpr uint32_t QVT_PROGRESS_CANCEL = 8306;
constexpr uint32_t QVT_WAIT_FINISH = 8307;
constexpr uint32_t QVT_CHG_STATE_PROC_START = 8308;
constexpr uint32_t QVT_ERROR_DIALOG_START = 8309;
constexpr uint32_t QVT_CERT_DIALOG_START = 8310;
constexpr uint32_t QVT_SELECT_DIALOG_START = 8311;
constexpr uint32_t QVT_DIALOG_FINISH = 8312;      // a playback dialog was closed
constexpr uint32_t QVT_IMAGE_CTRL_FINISH = 8313;  // a file server's image request ended
constexpr uint32_t QVT_REDRAW_START = 8316;
constexpr uint32_t QVT_RSV_IN_VIEW_START = 8318;

// Events the playback screens handle.
constexpr uint32_t QVT_KEY_MENU = 3101;
constexpr uint32_t QVT_KEY_DISP = 3102;
constexpr uint32_t QVT_KEY_DEL = 3103;
constexpr uint32_t QVT_KEY_PLAY = 3104;
constexpr uint32_t QVT_KEY_EV_ON = 3111;
constexpr uint32_t QVT_KEY_EV_REP = 3113;
constexpr uint32_t QVT_KEY_FUNC = 3116;
constexpr uint32_t QVT_KEY_AEL_ON = 3061;
constexpr uint32_t QVT_KEY_AEL_REP = 3063;
constexpr uint32_t QVT_KEY_UP_ON = 3121;
constexpr uint32_t QVT_KEY_UP_REP = 3123;
constexpr uint32_t QVT_KEY_DOWN_ON = 3124;
constexpr uint32_t QVT_KEY_DOWN_REP = 3126;
constexpr uint32_t QVT_KEY_LEFT_ON = 3127;
constexpr uint32_t QVT_KEY_LEFT_REP = 3129;
constexpr uint32_t QVT_KEY_RIGHT_ON = 3130;
constexpr uint32_t QVT_KEY_RIGHT_REP = 3132;
constexpr uint32_t QVT_KEY_SET = 3133;
constexpr uint32_t QVT_KEY_RMCN_SLIDESHOW = 3708;
constexpr uint32_t QVT_KEY_RMCN_ZOOMIN_ON = 3709;
constexpr uint32_t QVT_KEY_RMCN_ZOOMIN_REP = 3710;
constexpr uint32_t QVT_SW_PWER_OFF = 3302;
constexpr uint32_t QVT_USB_IN = 3801;
constexpr uint32_t QVT_USB_OUT = 3802;
constexpr uint32_t QVT_APP_CHG_FIN = 4011;  // the mode controller changed the application, {type, result}
constexpr uint32_t QVT_DRV_UNMOUNT = 4022;
constexpr uint32_t QVT_DLG_YES = 4141;
constexpr uint32_t QVT_DLG_NO = 4142;
constexpr uint32_t QVT_DLG_TIMEOUT = 4143;
constexpr uint32_t QVT_DLG_PROG_UPDATE_FIN = 4144;  // a progress bar shown full
constexpr uint32_t QVT_PRINT_ERROR = 4135;  // the print control's error
constexpr uint32_t QVT_KEY_S1 = 3051;
constexpr uint32_t QVT_KEY_S2 = 3053;
constexpr uint32_t QVT_BATTERY_PREEND = 4164;
constexpr uint32_t QVT_BATTERY_CHANGE = 4165;
constexpr uint32_t QVT_AUTOREVIEW_TIMEOUT = 4614;  // the review's timer, {generation}
constexpr uint32_t QVT_SLIDESHOW_TIMEOUT = 4617;   // the slideshow's interval, {generation}
constexpr uint32_t QVT_SLIDESHOW_NEXT = 8317;      // fade out to the next image
constexpr uint32_t QVT_DRAW_FINISH = 4601;   // a view request of a playback screen ended
constexpr uint32_t QVT_FILESRV_COMP = 4611;  // a file-server request of a playback screen ended
constexpr uint32_t QVT_GET_DPOFLIST_FIN = 4616;  // the card's print order read into the selection

// ---- log ------------------------------------------------------------------------------------------

constexpr uint16_t kPlayLog = APP_LOG_MODULE_PLAY;
constexpr uint16_t kPlayLoc = 144;
// The file server's event 3 (QVT_IMAGE_CTRL_FINISH): an image request of a playback screen ended.
constexpr uint16_t kPlayFileEventImageCtrl = 3;
inline void play_log_in(int32_t number, const char* name) { APP_LogIn(kPlayLog, kPlayLoc, number, nullptr, name); }
inline void play_log_err(uint32_t kind, uint32_t value) { APP_LogErr(kPlayLog, kPlayLoc, kind, value); }
inline void play_log_inf(const char* text, uint32_t value) { APP_LogInf(kPlayLog, kPlayLoc, 0, value, text); }

// ---- the manager ----------------------------------------------------------------------------------

uint32_t app_PlayMng_GetMcrState();
int32_t app_PlayMng_SetMcrState(uint32_t state);
uint32_t app_PlayMng_GetLev2State();
int32_t app_PlayMng_SetLev2State(uint32_t state);
uint32_t app_PlayMng_GetCurState();
int32_t app_PlayMng_SetCurState(uint32_t state);
int32_t app_PlayMng_SetNextState(uint32_t state);
uint8_t app_PlayMng_GetArevEntry();
// The state the movie screen goes back to after its dialog (a selection's refused movie).
int32_t app_PlayMng_SetMovieRetState(uint32_t state);
uint32_t app_PlayMng_GetMovieRetState();
// The playback sub-mode: what the screen a change opens does on its arrival (0 nothing, 2 the
// single image's delete, 4 the movie's delete at its ready state, 7 and 8 the media selection
// of the down key 3124 or 3755); values above 8 are refused with 1.
int32_t app_PlayMng_SetSubMode(uint32_t mode);
uint32_t app_PlayMng_GetSubMode();
void play_ResetNextState_lev1();
void play_SetNextDispType(uint32_t kind);

// The playback dialog scene's object of a menu colour scheme (black 1, blue 3 and 5, pink 4,
// else white).
const char* play_DialogScheme(uint8_t colour);
int32_t evth_play_cmn_GoChgStateProc(const EvthContext* ctx, uint32_t type);
int32_t evth_play_cmn_chgStateProc_entry(const EvthContext* ctx);
void play_SetChgStateType(uint32_t type);
uint32_t play_GetChgStateType();
int32_t play_SetChgStateTypeAndPost(const EvthContext* ctx, uint32_t type, uint32_t event);
uint32_t play_RaiseChgStateType(uint32_t type);
// 0 stored; a kind above 8 is refused with 1 and the kind kept.
int32_t play_SetJumpKind(uint32_t kind);
uint32_t play_GetJumpKind();
void play_SetDlgKind(uint32_t kind);
uint32_t play_GetDlgKind();
// Moves the file server's current object by `offset` objects; the answer comes back as
// QVT_FILESRV_COMP with its object and result. 0 asked, 1 refused.
int32_t evth_AssignPlayObject(int32_t offset);
// The file server's completion of that move: the moved object's answer posted to the screen.
void evth_AssignPlayObject_cb(const void* completion);
// The read-ahead cache requests' completion (the file server's task): it does nothing.
void evth_play_cmn_fileSrv_cb(const void* completion);
// The same for the play folder (relative folders).
int32_t evth_AssignPlayFolder(int32_t offset);

// The file server's completions reach the screens as its application event 1 (scene event
// QVT_FILESRV_COMP) with the payload {object, 0, result}; this posts one (any task).
void play_PostFileAnswer(uint32_t object, uint32_t result);
// The payload of the QVT_FILESRV_COMP being handled: its object and result words.
uint32_t play_AnswerObject(const EvthContext* ctx);
uint32_t play_AnswerResult(const EvthContext* ctx);

// The view requests of the playback screens: the executor of view kind `kind` is called with
// a 28-byte response record whose byte 0 is the private event and byte 16 the drawing flag;
// the request's end posts QVT_DRAW_FINISH. 0 asked, 1 refused.
int32_t play_ViewRequest(uint32_t kind, uint8_t flag);
// The same with the private event the executor starts at.
int32_t play_ViewRequestAt(uint32_t kind, uint8_t event, uint8_t flag);
// Cancels the running view request of `kind` (its executor gets private event 1); its end posts
// QVT_DRAW_FINISH as the request's would. 0 asked, 1 refused.
int32_t play_ViewCancelRequest(uint32_t kind);
// Sends the next private event of the running view request (any task).
void play_ViewResponse(uint8_t event);
uint8_t play_ViewEvent(const void* data);
uint8_t play_ViewFlag(const void* data);
constexpr uint32_t PLAY_VIEW_ONE = 3;
constexpr uint32_t PLAY_VIEW_INDEX = 6;
constexpr uint32_t PLAY_VIEW_DLG = 17;

// ---- the information cache ------------------------------------------------------------------------

constexpr uint32_t PLAY_SLOTS = 25;
struct PlayObjectSlot {
    uint32_t object;  // 0 free
    uint16_t draw_code;
    uint32_t draw_value;
    FileCtrlObjectInfo info;
    uint8_t info_valid;
};
struct PlayInfo {
    uint32_t kind;          // layout type of the index
    uint32_t current;
    uint32_t previous;
    uint32_t count;         // listed objects
    int32_t start_offset;   // minus the cursor cell
    uint32_t ids[PLAY_SLOTS];
};
void play_ClearInfoCache();
int32_t play_FindSlot(uint32_t object);
int32_t play_AllocSlot(uint32_t object);
PlayObjectSlot* play_GetSlot(uint32_t object);
void play_SetObjectInfo(const FileCtrlObjectInfo* info, uint32_t object);
const FileCtrlObjectInfo* play_GetObjectInfo(uint32_t object);
void play_SetSlotDrawCode(uint32_t object, uint16_t code);
uint16_t play_GetSlotDrawCode(uint32_t object);
void play_SetDriveInfo(const FileCtrlDriveInfo* info);
const FileCtrlDriveInfo* play_GetDriveInfo();
// Keeps the mount byte and the media state word of the drive state (play_GetMediaInfo).
void play_SetDriveState(const FileCtrlDriveInfo* state);
void play_SetFolderInfo(const FileCtrlFolderInfo* info);
const FileCtrlFolderInfo* play_GetFolderInfo();
PlayInfo* play_GetInfo();
void play_SetInfoKind(uint32_t kind);
void play_SetCurObject(uint32_t object);
uint32_t play_GetCurObject();
// 0 loaded (also for an empty medium, count 0), 2 with the dialog kind set.
int32_t play_LoadCurrentImageInfo();
// The still sizes this body records, 13 pairs {width, height}: L, M, S of 3:2 (0-2) and of
// 16:9 (3-5), the panorama sizes (6-9) and the 3D sizes (10-12), from the backup store; with
// `fixed` not 0 the six still sizes are the body's fixed ones instead.
constexpr uint32_t PLAY_SIZE_PAIRS = 13;
void play_LoadSizeTbl(uint32_t fixed);
// 0 and the pair; 1 for a pair beyond the table or a null output.
int32_t play_GetSizePair(uint32_t pair, uint32_t* width, uint32_t* height);
// The size class of a 3:2 picture: 16, 17, 18 for L, M, S (0); else 0 (1).
int32_t play_GetSize32Kind(uint32_t width, uint32_t height, uint32_t* out);
// The same of a 16:9 picture; a size outside the table gives 1 (1).
int32_t play_GetSize169Kind(uint32_t width, uint32_t height, uint32_t* out);
// 640 x 480 on the panel, 1920 x 1080 for output kinds 2 and 4; the kind.
uint32_t play_GetOutputSize(uint16_t* width, uint16_t* height);
// The whole picture of the output: 640 x 480 on the panel (kind 0), 720 x 576 and 720 x 480 on
// the two video outputs (kinds 1 and 3), 1920 x 1080 on HDMI (2 and 4); another kind leaves
// the size alone. The kind.
uint32_t play_GetOutputSizeFull(uint16_t* width, uint16_t* height);

// The screen rectangles of the playback layouts' objects, as the layouts place them, read once
// at the first playback top entry (play_InitOsdGeometry) and kept: {x, y, width, height} of
// the 640 x 480 screen; a rectangle the layouts do not give is all zero, and its screen draws
// from its own constant then.
struct PlayOsdRect {
    int16_t x, y, w, h;
};
constexpr uint32_t PLAY_OSD_HIST_RECTS = 5;     // the histogram page's picture, its Y, R, G, B graphs
constexpr uint32_t PLAY_OSD_INDEX4_RECTS = 4;
constexpr uint32_t PLAY_OSD_INDEX9_RECTS = 9;
constexpr uint32_t PLAY_OSD_JUMP_RECTS = 25;    // the folder jump's cells: cleared, filled by nothing
constexpr uint32_t PLAY_OSD_INDEX6_RECTS = 6;
constexpr uint32_t PLAY_OSD_INDEX12_RECTS = 12;
constexpr uint32_t PLAY_OSD_MAGNI_RECTS = 2;    // the magnifier's area: its top, its lower left corner
// Clears the kept rectangles and reads them from the scenes under `root`: the shooting data's
// shutter speed and the magnifier's area in display modes 2 and 1, the histogram page, the
// rotation's picture (only with a root), the index layouts' thumbnail cells. An object the
// scenes lack leaves its rectangle zero.
void play_InitOsdGeometry(QvEngineObject* root);
// The kept blocks (display mode 1 or 2 where a block has two; another mode gives mode 1's).
const PlayOsdRect* play_GetOsdShutterRect(uint32_t mode);
const PlayOsdRect* play_GetOsdHistRects();
const PlayOsdRect* play_GetOsdIndex4Rects();
const PlayOsdRect* play_GetOsdIndex9Rects();
const PlayOsdRect* play_GetOsdJumpRects();
const PlayOsdRect* play_GetOsdIndex6Rects();
const PlayOsdRect* play_GetOsdIndex12Rects();
const PlayOsdRect* play_GetOsdMagniRects(uint32_t mode);
const PlayOsdRect* play_GetOsdRotateRect();
// `rect` as four 16-bit values when it has a size, else `fallback`.
void play_OsdRectOr(const PlayOsdRect& rect, const uint16_t fallback[4], uint16_t out[4]);

// A layout rectangle of the 640 x 480 screen on output kind `kind`: the 1080-line outputs
// (2, 4) take x and width by 3, y and height by 9 / 4; the others copy it.
void play_ScaleLayoutRect(const uint16_t in[4], uint32_t kind, uint16_t out[4]);

// The YUV plane: fill with black (types 0, 2) or the second black (1, 3), the second over the
// output's whole picture (play_GetOutputSizeFull); show (kind 0) or
// hide (kind 1). Their completions answer the running view request with the private events
// 3 (fill types 0, 1), 5 (fill types 2, 3), 8 (show) and 6 (hide). 0 asked, 1 refused.
int32_t play_PaintYuv(uint32_t type);
int32_t play_DispYuv(uint32_t kind);
// The first steps of a view that draws on the cleared plane: event 0 clears it, 3 (cleared)
// shows it; 2 (wait for the next event) for those, -1 for any other event.
int32_t play_ViewPlaneStep(uint8_t event);

// The key event that opened the current error dialog (3101, 3103, 3133).
void play_SetDlgOpenKey(uint32_t key);
uint32_t play_GetDlgOpenKey();

// ---- common handlers (the direct forms take the context; the cancel forms a pending record) -----

struct PlayPending {
    uint32_t wait;  // 0 change on entering WAIT_FINISH; else on the work-finished event
    uint32_t type;
};
// Writes a busy screen's pending change {wait, type}, unless the record already holds a change
// that ranks above it in the change-state priorities (a power-off above all).
void play_HoldChange(PlayPending* pending, uint32_t wait, uint32_t type);
int32_t evth_play_cmn_gorec(const EvthContext* ctx);
int32_t evth_play_cmn_gorec_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_cmn_playKey(const EvthContext* ctx);
int32_t evth_play_cmn_playKey_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_cmn_menuKey(const EvthContext* ctx);
int32_t evth_play_cmn_menuKey_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_cmn_indexKey(const EvthContext* ctx);
int32_t evth_play_cmn_dispKey(const EvthContext* ctx);
// The slideshow key: the slideshow (19, movies 36), or back to the single image from a
// running one (14); without a medium the error dialog; nothing while choosing prints.
int32_t evth_play_cmn_slideshowKey(const EvthContext* ctx);
int32_t evth_play_power_off(const EvthContext* ctx);
int32_t evth_play_power_off_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_usb_in(const EvthContext* ctx);
int32_t evth_play_usb_out(const EvthContext* ctx);
int32_t evth_play_cmn_drv_unmount(const EvthContext* ctx);
// A mount's start (4023): playback dialog kind 5 (the medium is being accessed), change 25; the
// cancel form of a busy step waits for the step with the change pending.
int32_t evth_play_cmn_drv_mount(const EvthContext* ctx);
int32_t evth_play_cmn_drv_mount_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_cmn_drv_unmount_cancel(const EvthContext* ctx, PlayPending* pending);
// The leave-screen family: the controls that go back to shooting (or to repair) and the
// change each asks for: the shutter, the live-view/finder and focus switches, flash down and
// the grip shutter 1, movie recording 6, repair 38, the live-view switch 2, the tele-converter
// key 3, the flash pop-up 1 (shooting then says why), the mode dial 4, the lens 5, the medium
// key 1. The direct forms do nothing while choosing pictures to print (2), the repair
// excepted; the cancel forms wait for the screen's running step with the change pending.
int32_t evth_play_cmn_gorec_movie(const EvthContext* ctx);
int32_t evth_play_cmn_gorec_mainLv(const EvthContext* ctx);
int32_t evth_play_cmn_gorec_telecon(const EvthContext* ctx);
int32_t evth_play_cmn_gorec_popup(const EvthContext* ctx);
int32_t evth_play_cmn_gorec_expmode(const EvthContext* ctx);
int32_t evth_play_cmn_gorec_lens(const EvthContext* ctx);
int32_t evth_play_cmn_gorepair(const EvthContext* ctx);
// The menu (change 12) and the movie index (change 35), at once.
int32_t evth_play_cmn_gomenu(const EvthContext* ctx);
int32_t evth_play_cmn_goplay_movie_index(const EvthContext* ctx);
int32_t evth_play_cmn_gorec_media(const EvthContext* ctx);
int32_t evth_play_cmn_mediaKey_print(const EvthContext* ctx);  // nothing but while choosing prints
int32_t evth_play_cmn_gorec_movie_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_cmn_gorec_mainLv_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_cmn_gorec_telecon_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_cmn_gorec_popup_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_cmn_gorec_expmode_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_cmn_gorec_lens_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_cmn_gorepair_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_cmn_gorec_media_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_usb_in_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_usb_out_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_cmn_zoomKey_cancel(const EvthContext* ctx);  // only logs: a busy step ignores the zoom keys
// The family's member by the event: the direct form of an idle state, the cancel form of a
// busy step (also the shutter, USB and medium-key events, and the zoom keys it ignores).
int32_t evth_play_cmn_leave(const EvthContext* ctx);
int32_t evth_play_cmn_leave_cancel(const EvthContext* ctx, PlayPending* pending);
constexpr uint32_t QVT_KEY_MODE_P = 3451;
constexpr uint32_t QVT_KEY_MODE_MACRO = 3462;
constexpr uint32_t QVT_KEY_MODE_MEDIA = 3392;
constexpr uint32_t QVT_KEY_DRIVE = 3064;
constexpr uint32_t QVT_KEY_ISO = 3065;
constexpr uint32_t QVT_KEY_T_LIFT = 3066;
// The drive-mode, ISO and Tone Lifter keys open their setting screens (changes 7, 8, 9;
// nothing, 0, while choosing pictures to print); in a busy step after it.
int32_t evth_play_cmn_DriveKey(const EvthContext* ctx);
int32_t evth_play_cmn_ISOKey(const EvthContext* ctx);
int32_t evth_play_cmn_ToneLiftKey(const EvthContext* ctx);
int32_t evth_play_cmn_DriveKey_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_cmn_ISOKey_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_cmn_ToneLiftKey_cancel(const EvthContext* ctx, PlayPending* pending);
// The Fn key opens the rotation (change 17): nothing while pictures are chosen, nor when the
// card or the content refuses the turn (its dialog then); in a busy step the change waits.
int32_t evth_play_cmn_fnKey(const EvthContext* ctx);
int32_t evth_play_cmn_fnKey_cancel(const EvthContext* ctx, PlayPending* pending);
// 1 without a medium (mount type 0 or 3).
bool play_IsNoMedium();
// The TV remote's play, menu (change 10) and content-menu keys (the index, or back to the
// single image or the movie screens by the current screen); without a medium the play and
// content-menu keys open the error dialog.
int32_t evth_play_cec_key_play(const EvthContext* ctx);
int32_t evth_play_cec_key_menu(const EvthContext* ctx);
int32_t evth_play_cec_key_index(const EvthContext* ctx);
// A printer error (its code in the event's first byte): codes 1, 4, 7 open the playback
// dialog of kinds 11, 9, 13 (change 25); other codes change nothing. The cancel form leaves
// the change waiting for the step's end ({1, 25}).
int32_t evth_play_cmn_print_error(const EvthContext* ctx);
int32_t evth_play_cmn_print_error_cancel(const EvthContext* ctx, PlayPending* pending);
uint32_t play_CmnPrintErrorKind(uint8_t code);
// The histogram key: the single image with its histogram (change 14), not while selecting nor
// in the single image itself.
int32_t evth_play_cmn_histgramKey(const EvthContext* ctx);
// The auto power-off's time (and the TV's standby request): power off, shooting next.
int32_t evth_play_cmn_apoTimeout(const EvthContext* ctx);
// Back to playback: the movie screens (34) in movie play, else the single image (14).
int32_t evth_play_cmn_goplay(const EvthContext* ctx);
int32_t evth_play_cmn_goplay_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_cmn_dispKey_cancel(const EvthContext* ctx, PlayPending* pending);
int32_t evth_play_cmn_goOnePlay(const EvthContext* ctx);
int32_t evth_play_cmn_zoomKey(const EvthContext* ctx);  // only logs
int32_t evth_play_cmn_ignore(const EvthContext* ctx);
int32_t evth_play_cmn_PostViewCancel(const EvthContext* ctx);
// Erases the guide dialogs, then asks for the redraw; the erase's result.
int32_t evth_play_cmn_RedrawAfterSelect(const EvthContext* ctx);
// Raises the pending change by the event that interrupts a stopping screen: power off and the
// auto power-off 23, the medium key 1, USB 21 and 22, a printer error 25, the repair 38 (not
// over a power-off).
int32_t evth_play_bw_script(const EvthContext* ctx);
// The rows of the family's events beyond the shutter (H the handler of every row), and those of
// a busy step.
#define PLAY_LEAVE_EVENTS(H)                                                                                  \
    {3251, H}, {3252, H}, {3201, H}, {3202, H}, {3351, H}, {3601, H}, {3903, H}, {4310, H}, {3361, H},        \
        {3067, H}, {3146, H}, {3451, H}, {3452, H}, {3453, H}, {3454, H}, {3455, H}, {3456, H}, {3457, H},    \
        {3458, H}, {3459, H}, {3460, H}, {3461, H}, {3462, H}, {3371, H}, {3381, H}, {3382, H}
#define PLAY_LEAVE_BUSY_EVENTS(H)                                                                           \
    {3051, H}, {3053, H}, {3901, H}, PLAY_LEAVE_EVENTS(H), {3801, H}, {3802, H}, {QVT_KEY_MODE_MEDIA, H}, \
        {QVT_KEY_AEL_ON, H}, {3611, H}, {3064, H}, {3065, H}, {3066, H}
// The DC, heat, wireless-card and HDMI events that redraw the picture as a battery change does.
#define PLAY_REDRAW_EVENTS(H) {3805, H}, {3806, H}, {4192, H}, {4193, H}, {4024, H}, {4181, H}, {4182, H}
// The no-card refusal of a key (the error dialog's scene event), the no-card dialog drawn and
// closed (QVT_DIALOG_FINISH; the review's dialogs raise the change to the single image).
int32_t evth_play_cmn_NoCard_pushInvKey(const EvthContext* ctx);
int32_t evth_play_cmn_NoCard_ErrorDlg_Entry();
int32_t evth_play_cmn_NoCard_ErrorDlg_Exit(const EvthContext* ctx);
int32_t evth_play_cmn_RmcnKey(const EvthContext* ctx);
int32_t evth_play_cancel_script(const EvthContext* ctx, PlayPending* pending);
// The wait state of a screen: takes the pending change (`fallback` for none) and asks for it.
// The entry form leaves a change that waits for a completion (wait kind not 0) in place.
int32_t play_WaitEntry(const EvthContext* ctx, PlayPending* pending, uint32_t fallback);
int32_t play_WaitDone(const EvthContext* ctx, PlayPending* pending, uint32_t fallback);
int32_t evth_play_cmn_PostFileProc(const EvthContext* ctx);
int32_t evth_play_cmn_PostRedraw(const EvthContext* ctx);
// The table of the remote keys, chained by the idle, drawing and dialog states.
extern const EvthHandlerTable play_RmcnKeyTbl;
// The handlers every idle state binds: play, menu, power, USB and the card's removal.
extern const EvthHandlerTable play_CmnIdleTbl;

// Whether a file-server answer is a card error that ends in the play dialog (kind 7).
inline bool play_IsCardErrorAnswer(uint32_t result) {
    return result == 0x10000006u || result == 0x1000000Au || result == 0x20000006u || result == 0x2000000Au ||
           result == 14;
}

// ---- what every screen's handlers share ------------------------------------------------------

// Records the state of the event being handled as the current sub-state.
inline void play_RecordState(const EvthContext* ctx) {
    if (ctx != nullptr && ctx->param_count > 1) app_PlayMng_SetCurState(static_cast<uint32_t>(ctx->params[1]));
}
// Posts a scene event from a handler; without a dispatch record: logged, 1.
inline int32_t play_Post(const EvthContext* ctx, uint32_t event) {
    if (ctx == nullptr) {
        play_log_err(2, event);
        return 1;
    }
    return evth_Post(ctx, event);
}
// Word `i` of the event's data (little-endian); without data: 0.
inline uint32_t play_EventWord(const EvthContext* ctx, int i) {
    return ctx != nullptr && ctx->event_data != nullptr ? ByteOrder_ReadLE32(ctx->event_data + 4 * i) : 0;
}

// The timers of the review and the slideshow: started once (milliseconds), their expiry
// posted to the application task as application event `event` with the timer's generation,
// so that an expiry queued before a restart is told apart.
struct PlayTimer {
    uint8_t number;      // 1..32, 0 none
    uint8_t generation;
    bool armed;
};
// 0 started; else the timer manager's refusal (logged).
uint8_t play_TimerStart(PlayTimer* timer, uint32_t milliseconds, SysTimerCallback callback);
void play_TimerStop(PlayTimer* timer);  // also disarms
// The expiry callbacks: posts the application event when `number` is the timer's.
int32_t play_TimerExpired(const PlayTimer* timer, uint8_t number, uint16_t event);
// Whether the expiry being handled is the armed timer's latest (its data byte).
bool play_TimerIsCurrent(const PlayTimer* timer, const EvthContext* ctx);

// The idle entry of a screen: records the state and asks for a scene redraw when ready.
int32_t play_IdleRedrawEntry(const EvthContext* ctx);

// ---- the single image as the other screens use it --------------------------------------------

// The step (+1, -1) the single image's next file step takes before it draws.
void play_SetOneFrameMove(int32_t move);
// Draws the current object over the whole panel (the single image's view); its end posts
// QVT_DRAW_FINISH. 0 asked, 1 refused.
int32_t play_OneFrameDrawStart();
// The last drawing's result: 0 shown, else the still play's result (-1 while it runs).
int32_t play_OneFrameDrawResult();
// The histogram page's YUV mode: the companion's setting of kind 2 on (1) or off (0), whose
// answer is the single image's view event 15 (on) or 17 (off). 0 sent, 1 refused.
int32_t view_SetYUV_Hist(uint32_t on);
// Switches the histogram page's YUV mode off before the page is left, through the single
// image's view (its end posts QVT_DRAW_FINISH): true when it was on and the request runs.
bool play_OneFrameHistYuvOff();
bool play_OneFrameHistYuvIsOn();
// The overlays of the picture just drawn by the single image's view: its display type's
// information (and histogram) in the single image and the review, none in the slideshow.
void play_OneFrameShowOverlays();
// The selection's marks of the single image (scene root of the playback scenario): the
// centre icon of the picture by the selection mode (the delete mark, the protection, the
// print order's copies; none in a print selection), the marked count in the guide (delete and
// print order) and the big arrows; each hides its objects without a selection. 0 drawn, 1 a
// null root, a failed drawing or (GuideNum) a mode without a count.
int32_t view_SetOsd_CenterIcon(QvEngineObject* root, uint32_t object);
int32_t view_SetOsd_CenterIconDelete(QvEngineObject* root, uint32_t object);
int32_t view_SetOsd_CenterIconProtect(QvEngineObject* root, uint32_t object);
int32_t view_SetOsd_CenterIconDpof(QvEngineObject* root, uint32_t object);
int32_t view_SetOsd_CenterIconPictBridge(QvEngineObject* root, uint32_t object);
int32_t view_SetOsd_GuideNum(QvEngineObject* root, uint32_t mode);
int32_t view_SetOsd_SelectGuide(QvEngineObject* root);
int32_t view_SetOsd_BigArrow(QvEngineObject* root);

// ---- the single image's layouts and the histogram page --------------------------------------------

// The picture's rectangle of the information pages and of the histogram page on the current
// output: 0, or 1 for an output kind of 5 or more (the rectangle untouched).
int32_t view_GetDispLayout(uint16_t out[4]);
// The same rectangles on the 640 x 480 screen (the panel's).
const uint16_t* view_DispLayoutRect(bool histogram);
int32_t view_GetDispLayout_Hist(uint16_t out[4]);
// The playback layouts on stage: a child's registered path, showing or hiding an object by its
// path (1 when it is not there), a white text into a registered object.
uint32_t play_RegisterStagePath(const char* scene, const char* child);
int32_t play_ShowStageObject(QvEngineObject* root, const char* path, bool shown);
int32_t play_PutStageText(QvEngineObject* root, uint32_t id, const char* text);

// The folder jump's texts over the folder's page ("Folder", the folder's name, its image
// count): 0 drawn, 1 a drawing failed; and their hiding when the screen is left.
int32_t view_SetOSD_Fjump();
void view_HideOSD_Fjump();

// The single image's information over the panel: the folder and file number, the protection
// mark and the picture's place in its folder, on the information and histogram pages (also
// for a picture that could not be shown); none on the page without information or for a
// medium without pictures. 0 drawn, 1 a drawing failed (logged).
int32_t view_SetOSD_OneFrame(uint32_t disp_type);
// The same for a picture whose draw answered `play_result` (non-zero: it could not be drawn).
int32_t view_SetOSD_OneFrameResult(uint32_t disp_type, int32_t play_result);
void view_HideOSD_OneFrame();
// Hides the print selection's guide, arrows and mark over the single image (below `root`,
// the stage's by default) before the print screen is entered: 0, 1 when one could not be
// hidden.
int32_t view_ResetPictBridgePrintBefore_Off(QvEngineObject* root = nullptr);
// The folder and file number ("100-0001") and the picture's place among the folder's pictures
// ("2/14") of `object`; " " for what is not known.
void view_OneFrameNumberTexts(uint32_t object, char* number, size_t number_size, char* place, size_t place_size);
// The body battery's level into a text object of the layouts: "Battery 80%" (red when low), "No
// battery".
int32_t view_PutBatteryText(QvEngineObject* root, uint32_t id);
// A key guide of the layouts: its clip's path ("<layout>.KeyGuide", with the key caps Cap1..
// Capn), and the registered cap text and text objects of its `count` keys.
struct PlayKeyGuideOsd {
    const char* path;
    uint32_t count;
    const uint32_t* caps;
    const uint32_t* texts;
};
// Registers the cap texts and texts of a layout's key guide (KeyGuide.CapnText, KeyGuide.Textn).
void view_RegisterKeyGuide(const char* layout, uint32_t count, uint32_t caps[], uint32_t texts[]);
// Each key with a UI string (`ids`, PLAY_KEYGUIDE_NONE for none) gets its cap `caps[i]` and the
// text; the guide is hidden when none has one or `shown` is false. 0 drawn, non-zero a failure.
int32_t view_PutKeyGuide(QvEngineObject* root, const PlayKeyGuideOsd& guide, const char* const caps[],
                         const uint16_t ids[], bool shown);
// The rotation's and the zoom's information over their picture (view_HideOSD_OneFrame hides
// them with the single image's).
int32_t view_SetOSD_Roll(int32_t play_result);
void view_HideOSD_Roll();
int32_t view_SetOSD_Zoom(uint32_t disp_type, uint32_t edges, bool edges_known);
void view_HideOSD_Zoom();
// The single image's item lists: 'A' a picture drawn from the card, 'B' a picture of the card
// that could not be drawn, 'C' a card without pictures, 'D' a picture drawn with no card
// information, 'E' one not drawn with none. `media_info`: the card's information is held.
char view_OneFrameItemList(bool media_info, bool content, int32_t play_result);
// The items a list shows (PLAY_ITEM_* bits), on the histogram page or the information page.
enum PlayItem : uint32_t {
    PLAY_ITEM_NUMBER = 1u << 0,    // folder and file number
    PLAY_ITEM_PROTECT = 1u << 1,
    PLAY_ITEM_TOTAL = 1u << 2,     // "2/14"
    PLAY_ITEM_BATTERY = 1u << 3,
    PLAY_ITEM_SELECT = 1u << 4,    // the selection's mark
    PLAY_ITEM_SHOOTING = 1u << 5,  // the shooting data
    PLAY_ITEM_DATE = 1u << 6,
    PLAY_ITEM_SIZE = 1u << 7,      // the picture's size
    PLAY_ITEM_NOCARD = 1u << 8,    // "No card"
    PLAY_ITEM_GRAPH = 1u << 9,     // the histogram's graphs
    PLAY_ITEM_KEYGUIDE = 1u << 10, // the three keys' guide at the foot
    PLAY_ITEM_GRID = 1u << 11,     // the grid lines (in the review, with LV_GRID on)
    PLAY_ITEM_QUALITY = 1u << 12,  // "JPEG", "RAW", "RAW+JPEG"
    PLAY_ITEM_MEDIA = 1u << 13,    // the card the picture is on
    PLAY_ITEM_VIEW = 1u << 14,     // the playback mark
    PLAY_ITEM_STATE = 1u << 15,    // the camera's temperature warning
    PLAY_ITEM_HDR = 1u << 16,      // "HDR" over a picture Tone Lifter took in a scene's HDR mode
};
uint32_t view_OneFrameItems(char list, bool histogram);
// The items of the page without information (display type 1): the selection's mark, the grid,
// the key guide and "No card"; no number, place, battery or shooting data.
uint32_t view_OneFrameItemsOff(char list);
// The key guide's three texts as UI string ids (PLAY_KEYGUIDE_NONE for a key without one) by
// the screen: in the single image and the review "Mode", "Delete" (not without a mounted card)
// and "Magnify"; while selecting "Cancel", "Enter" and the SET key's mark or unmark ("Copies"
// in a print order); an empty card only "Mode".
constexpr uint16_t PLAY_KEYGUIDE_NONE = 0xFFFF;
void view_GetKeyGuideTexts(uint16_t out[3]);
// The picture's quality by its files: "RAW+JPEG" (a raw file beside the JPEG), "RAW", "JPEG";
// empty for a 3D picture or without files.
const char* view_QualityText(uint16_t kinds);
// The selection's mark of `object` as a text ("Erase", "Protect", "Print x2", "Print"; a
// space when it carries none).
void view_SelectMarkText(uint32_t object, char* out, size_t size);
// The card's mark of the medium shown ("VX" the Vexa Card, "SD" the SD card; empty without a
// mounted card), and the temperature warning ("High temp" while the camera warns of its
// temperature outside a selection; empty otherwise).
const char* view_MediaText();
const char* view_StateMarkText();
// The temperature warning's mark is shown: the camera warns, no selection runs, and the
// panorama view only while it scrolls.
bool view_IsThermalIconShown();
// The grid over the single image: only in the review, with the grid setting on, and not over a
// panorama or a 3D picture.
bool view_IsGridShown();
// The movie screens' warning that the media index gives no movie to count (UI string 1753):
// its text (a blank for a language without it), and drawn into a text object of the screen
// (`horizontal` its alignment); 1 when the drawing failed.
constexpr uint16_t PLAY_STR_INH_WARNING = 1753;
void view_InhWarningText(char* out, size_t size);
int32_t view_SetOsd_InhWarning(QvEngineObject* root, uint32_t object, uint32_t horizontal);
int32_t view_SetOsd_AvindexWarning(QvEngineObject* root, uint32_t object, uint32_t horizontal);
// The message over a picture that could not be drawn, "This file cannot be played.", drawn
// into a text object of the screen: 0, 1 without a root or when the drawing failed.
int32_t view_SetOsd_Undiplay(QvEngineObject* root, uint32_t object);

// A picture's histogram: valid non-zero when held, then 128 bins each of luminance, red,
// green and blue.
struct PlayHistogram {
    uint32_t valid;
    uint16_t bins[4][128];
};
// The histogram of `object` (null: none held); only the current object's is kept.
void play_SetHistogram(uint32_t object, const PlayHistogram* histogram);
const PlayHistogram* play_GetHistogram(uint32_t object);  // null when not held
// The histogram the companion left in the histogram area for the picture just drawn on the
// histogram page, taken as `object`'s when it is that object's (else none is held).
void play_TakeHistogram(uint32_t object);

// The shooting data of a picture as its Exif header gives it (held for the current object
// only): valid 2 when held.
struct PlayExifInfo {
    uint32_t valid;
    uint32_t object;
    STL_Rational exposure_time;
    STL_Rational f_number;
    STL_SRational exposure_bias;
    STL_Rational focal_length;
    uint16_t iso;
    uint16_t exposure_program;
    uint16_t metering;
    uint16_t flash;
    uint16_t white_balance;
    uint16_t width, height;  // the primary picture's pixels, 0 when not given
    char date[20];  // "YYYY:MM:DD HH:MM:SS", empty when absent
    uint32_t mp_count;  // the views of a 3D file's multi-picture index, 0 without one
    // From the camera's maker note (all ones where it does not carry them): the picture
    // style (tag 0x0102), Tone Lifter's mode (0xB025) and its level word (0xB027).
    uint32_t picture_style;
    uint32_t tlr_mode;
    uint32_t tlr_level;
};
// Stores the Exif information of `object` from its header's parse record (null: none).
void play_SetImageExifInfo(uint32_t object, const STL_ParseData* parse);
// The same record read into `out` (the index keeps one for each cell of its page).
void play_ReadImageExifInfo(uint32_t object, const STL_ParseData* parse, PlayExifInfo* out);
const PlayExifInfo* play_GetImageExifInfo(uint32_t object);  // null when not held
// The texts of the shooting data (empty when the item is absent): shutter speed "1/125",
// aperture "F5.6", "ISO 200", exposure compensation "+2.0" (tenths -99..99), flash
// compensation (when the flash fired), metering, focal length "50mm" (1..9999), white
// balance, exposure program, and the shooting date in the form of DATETIME_FORMAT (1
// "2026-12-15 10:30", 2 "DEC-15-2026 10:30", 3 "15-12-2026 10:30").
enum PlayExifItem : uint32_t {
    PLAY_EXIF_SHUTTER,
    PLAY_EXIF_APERTURE,
    PLAY_EXIF_ISO,
    PLAY_EXIF_EXPCOMP,
    PLAY_EXIF_FLASHCOMP,
    PLAY_EXIF_METERING,
    PLAY_EXIF_FOCAL,
    PLAY_EXIF_WB,
    PLAY_EXIF_AEMODE,
    PLAY_EXIF_DATE,
    PLAY_EXIF_SIZE,  // "4912x3264"
    PLAY_EXIF_PICSTYLE,  // the picture style: "Standard", "Vivid", ..., "B&W", "Other" for another code
    PLAY_EXIF_TLR,       // Tone Lifter: "TL Lv3", "TL Auto+25", "TL Off", ...
};
void view_ExifItemText(const PlayExifInfo* info, uint32_t item, char* out, size_t size);
// The frame round the histogram page's shooting data: shown with the picture's shooting data
// (`info` not null), hidden without. 0, 1 without a root or when the scene lacks the frame.
int32_t view_SetOSD_Hist_RecInfoFrame(const PlayExifInfo* info, QvEngineObject* root);
// "HDR" on the information page over a picture whose Tone Lifter level word says a scene's
// HDR mode (0x20000-0x3FFFF), a blank otherwise and without the picture's shooting data
// (`info` null). 0, 1 without a root or when the drawing failed.
int32_t view_SetOsd_HdrWarn(const PlayExifInfo* info, QvEngineObject* root, uint32_t object);
// The compensation value of a rational in tenths of a step: 0 and false when it is not drawn
// (denominator 0, both -1, or outside -99..99).
bool view_CompTenths(STL_SRational value, int32_t* tenths);

// The graph objects of the histogram page.
constexpr uint32_t PLAY_HIST_GRAPH_B = 768;
constexpr uint32_t PLAY_HIST_GRAPH_G = 769;
constexpr uint32_t PLAY_HIST_GRAPH_R = 770;
constexpr uint32_t PLAY_HIST_GRAPH_Y = 771;
// One graph's part of the common scale: the scale so far raised to the graph's highest bin;
// 1024 once a bin reaches 1024 or the histogram is not held; the luminance graph leaves it.
uint32_t view_ChkOSD_Hist_Graph(uint32_t object, uint32_t graph, uint32_t scale);
// The common scale of the four graphs, starting at 0.
uint32_t view_HistGraphScale(uint32_t object);
// Draws one graph (empty when the histogram is not held) on `scale`: 0, 1 refused.
int32_t view_SetOSD_Hist_Graph(uint32_t object, uint32_t graph, QvEngineObject* root, uint32_t scale);
// All four, luminance, red, green, blue, on their common scale.
int32_t view_SetOSD_Hist_Graphs(uint32_t object, QvEngineObject* root);

// The playback dialog kind a printer error `code` (1, 4, 7) gives while the kind is `current`:
// 11, 9 or 13, one more when the current kind is 10, 12 or 14; from another dialog 10 (codes
// 1 and 4) or 14 (code 7). 0 for another code.
uint32_t evth_play_dlg_PrintErrorKind(uint8_t code, uint32_t current, bool from_dialog);
// The dialog of the current kind erased (its layer's erase type). 0 erased.
int32_t evth_play_dlg_dialogHide();
// 1 when a leaving control may cancel the blanking before the dialog: the kinds no card, no
// image, the unusable medium's cancel form, the accessed medium, zoom not possible and the
// invalid operation, outside choosing pictures to print; else 0.
int32_t evth_play_dlg_judgeCancel();

// ---- selection --------------------------------------------------------------------------------

// 1 while selecting (modes 1-3), 1 while print selecting (mode 4).
bool play_IsSelecting();
bool play_IsPrintSelecting();

// ---- the screen families' state rows (their files) --------------------------------------------

// Each family file adds its rows through this list: {state, table}.
extern const EvthStateRow play_OneStates[];
extern const EvthStateRow play_IdxStates[];
extern const EvthStateRow play_DlgStates[];
extern const EvthStateRow play_FjmpStates[];
extern const EvthStateRow play_OtherStates[];
extern const EvthStateRow play_PrintStates[];
// The printer-error dialog of an error kind of the print screen, 0 for a kind without one.
uint16_t play_PrintErrorDialog(uint32_t kind);
// The print screen muted the picture plane for an HDMI change (until its change step).
bool play_PrintIsMuted();
extern const EvthStateRow play_ArevStates[];
extern const EvthStateRow play_SssStates[];
extern const EvthStateRow play_ZoomStates[];
// The review's zoom: its steps' tables (the zoom's), the review's busy table and pending
// change, and its start from the review's change step (posts the zoom's display event).
extern const EvthHandlerTable play_ArevZoomIdle;
extern const EvthHandlerTable play_ArevZoomFile;
extern const EvthHandlerTable play_ArevZoomDraw;
extern const EvthHandlerTable play_ArevBusy;
PlayPending* play_ArevPending();
int32_t play_ArevZoomStart(const EvthContext* ctx);
extern const EvthStateRow play_RollStates[];
extern const EvthStateRow play_MovieStates[];
extern const EvthStateRow play_DjumpStates[];

// ---- the movie date jump ----------------------------------------------------------------------------

// A date yyyymmdd as the date jump shows it by DATETIME_FORMAT: 1 "2026-12-15", 2 "DEC-15-2026",
// 3 "15-12-2026" (another form is logged and shows as 1); a month outside 1-12 reads "###"; the
// text is cut to `size`.
void view_DjumpDateText(uint32_t yyyymmdd, uint8_t form, char* out, size_t size);
// The page's date (0 none) and its thumbnail count.
uint32_t play_DjumpDate();
uint32_t play_DjumpPageCount();
void view_HideOSD_Djump();

// The top entries of this module's families.
int32_t evth_play_idx_cmn_entry(const EvthContext* ctx);

// ---- deletion (one image, a folder) -----------------------------------------------------------

// Asks the file server to delete one object or the objects of a folder; the answer comes
// back as QVT_FILESRV_COMP. 0 asked, else the refusal.
int32_t play_DeleteOneImage(uint32_t object);
int32_t play_DeleteFolderImage(uint8_t drive, uint16_t folder);
// The request id of the running delete (0 none); written by tsk_app and the file server's
// completion.
extern std::atomic<uint32_t> play_DeleteReqId;

// ---- the panorama scroll's rules -----------------------------------------------------------------

// End kinds: what the screen does once the scroll has ended.
constexpr uint32_t PLAY_PANO_END_REPAIR = 8;
constexpr uint32_t PLAY_PANO_END_USB = 10;
constexpr uint32_t PLAY_PANO_END_POWER_OFF = 12;
constexpr uint32_t PLAY_PANO_END_3D = 14;
struct PlayPanoSize {
    uint16_t width = 0;
    uint16_t height = 0;
};
struct PlayPanoPos {
    uint16_t x = 0;
    uint16_t y = 0;
};
// Sets the end kind by its precedence (power off, then USB, then repair stand; 0 clears).
void play_pano_SetEndKind(uint32_t kind);
uint32_t play_pano_GetEndKind();
// The scroll picture's size from the decode sizes a, b (direction 0..3, size class 0..4, decode
// kind); a class outside 1..4 keeps `exif`. 1 when the image cannot be scrolled (the scroll-end
// dialog), 0 with *out set.
int32_t play_pano_ScrollSize(uint32_t direction, uint32_t size_class, uint32_t a, uint32_t b, uint32_t decode_kind,
                             PlayPanoSize exif, PlayPanoSize* out);
// The run's two start positions by direction; answers the scroll length (the one offset not 0).
uint32_t play_pano_StartPositions(uint32_t direction, const PlayPanoSize& size, PlayPanoPos pos[2]);
// The position in percent of the scroll length, 0..100 (0 for a length of 0).
uint32_t view_PanoPercent(uint32_t position, uint32_t length);
// The position mark's coordinate on its track (the track's and the mark's lengths, the origin).
int32_t view_PanoMarkPlace(uint32_t percent, int32_t track, int32_t mark, int32_t origin);
// The change code an end kind asks for (0 for the 3D view, which has its own scene event).
uint32_t play_pano_ChangeCode(uint32_t end_kind);

// The playback manager's panorama values. The 3D-scroll flag: 1 while a scroll runs on a 3D
// picture.
void play_Set3DScrollFlag(uint32_t flag);
uint32_t play_Get3DScrollFlag();
// The panorama kind 1-4 of a picture size: the size pair of that kind among this body's four
// (backup items, read at each call); 0 for another size.
uint32_t play_PanoSizeKind(uint32_t width, uint32_t height);
// 1 when the Exif size is one of the four panorama sizes, 0 not, 2 without Exif information.
int32_t play_IsPanoramaSizeByBackup(const PlayExifInfo* exif);
// The current image's panorama size class (its kind, 0 not a panorama) and fit class (4:
// none, the only class here).
uint32_t play_GetPanoramaSizeClass();
uint32_t play_GetPanoramaFitClass();
// The direction a panorama scrolls in: 0 along its width (left to right), 3 along its height
// (top to bottom).
uint32_t play_GetScrollDirection(uint32_t object);
// The decode kind (0 JPEG) and the two sizes of the scroll: the long side a, the short side b.
struct PlayDecodeInfo {
    uint32_t kind;
    uint32_t a, b;
};
int32_t play_GetDecodeInfo(uint32_t object, PlayDecodeInfo* out);  // 1 without Exif sizes
// The current image's scroll record: item 1 the scroll length, 2 x, 3 y (16-bit each; another
// object's record reads 0).
void play_SetScrollPos(uint32_t item, uint32_t value);
uint32_t play_GetScrollPos(uint32_t item);
extern const EvthStateRow play_PanoStates[];

// ---- the 3D view and the 3D slideshow ----------------------------------------------------------

// The search for the next 3D picture (a two-picture file): directions 0 forward from the next
// object, 1 forward from the current one, 2 backward from the previous one, 3 backward from
// the current one; kind 1 the view, 2 the slideshow. Start: 1 started, 0 refused (one runs,
// no card or nothing on it). A block asks the file server for up to 25 object numbers (0
// when none is left or the search is over); the scan walks the numbers of the answer and
// finds the first 3D one (1), keeping the step to it (0 after a full round); the move sends
// the step (1 sent, 0 nothing left or refused).
int32_t play_S3D_StartSearch(uint32_t direction, uint32_t kind);
void play_S3D_EndSearch();
int32_t play_S3D_RequestBlock();
int32_t play_S3D_ScanBlock(uint32_t count, uint32_t result);
int32_t play_S3D_MoveToFound();
// The 3D kind of the screens by the request: 30 the TV's view (2), 31 the TV's slideshow (4),
// 32 the slideshow (3), anything else the view (1).
void play_S3D_SetKind(uint32_t request);
uint32_t play_S3D_GetKind();
// The current object's 3D kind: 4 for a two-picture file, else its kind by the Exif values
// of the picture being read (play_Get3DKindFromExif); 1 without the object's information.
int32_t play_Get3DKind(uint32_t* kind);
// The 3D kind by the Exif values of the picture being read (the current object's held
// record): 0 unless its multi-picture index has two views, then 1, 2 or 3 when its size is
// the 3D size pair 10, 11 or 12 of the still sizes, else 4. Always 0; 1 for a null output.
int32_t play_Get3DKindFromExif(uint32_t* kind);
// Whether the single image's down key opens the 3D dialog: no selection, a card, and a 3D
// output (or the backup item that stands for one).
bool play_IsMediaSelectShown();
bool play_Is3DViewAvailable();
// The down key (3124) and the remote's (3755) on the single image: the 3D dialog, or the
// dialog that says a recording is active.
int32_t evth_play_cmn_go3D(const EvthContext* ctx);
extern const EvthStateRow play_S3DStates[];
