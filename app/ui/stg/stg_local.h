// What the settings module's files share: the trace, setting reads and the posts of the
// frame. Application task only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/core/app/app_evth.h"
#include "app/core/app_log.h"

constexpr uint16_t STG_LOG_MODULE = APP_LOG_MODULE_PLAY;
constexpr uint16_t STG_LOG_UNIT = 144;

// An information record of the application event log with the module's text.
inline void appstg_TraceInfo(const char* text, uint32_t value = 0) {
    APP_LogInf(STG_LOG_MODULE, STG_LOG_UNIT, 0, value, text);
}
inline void appstg_TraceIn(const char* function) { APP_LogIn(STG_LOG_MODULE, STG_LOG_UNIT, 0, nullptr, function); }
// Posts a scene event from a handler.
inline void appstg_Post(const EvthContext* ctx, uint32_t event) { evth_Post(ctx, event); }

// A setting's effective value, or the fallback when it cannot be read.
uint8_t stg_setting(uint32_t id, uint8_t fallback = 0);
// Writes a setting as the user's choice (slots 0 and 1); 0, or 1 when the store refused it.
int32_t stg_write(uint32_t id, uint8_t value);

// Key kinds of the settings screens' key feedback.
constexpr uint32_t STG_KEY_CANCEL = 1, STG_KEY_DEL = 2, STG_KEY_SET = 3, STG_KEY_UP = 4, STG_KEY_DOWN = 5,
                   STG_KEY_LEFT = 6, STG_KEY_RIGHT = 7;

// Key events the screens take.
constexpr uint32_t STG_EV_KEY_MENU = 3101, STG_EV_KEY_DEL = 3103, STG_EV_KEY_PLAY = 3104, STG_EV_KEY_UP_ON = 3121,
                   STG_EV_KEY_UP_REP = 3123, STG_EV_KEY_DOWN_ON = 3124, STG_EV_KEY_DOWN_REP = 3126,
                   STG_EV_KEY_LEFT_ON = 3127, STG_EV_KEY_LEFT_REP = 3129, STG_EV_KEY_RIGHT_ON = 3130,
                   STG_EV_KEY_RIGHT_REP = 3132, STG_EV_KEY_SET = 3133, STG_EV_DIAL_FRONT_PLUS = 3401,
                   STG_EV_DIAL_FRONT_MINUS = 3402, STG_EV_HELPGUIDE_TIMEOUT = 4231;
constexpr uint32_t STG_EV_SW_PWER_OFF = 3302, STG_EV_USB_IN = 3801, STG_EV_USB_OUT = 3802,
                   STG_EV_KEY_MODE_MEDIA = 3392, STG_EV_HDMI_REQ_REDRAW = 4182;

// The state tables of the screens (each screen's file), gathered by the frame's table.
extern const EvthHandlerTable kStgWbInitTable, kStgWbLayer1Table, kStgWbLayer2Table;
extern const EvthHandlerTable kStgSingleInitTable, kStgSingleLayerTable;
// The layer tables of the members whose keys differ: flash mode, metering, AF mode, face
// detection and exposure compensation.
extern const EvthHandlerTable kStgSingleFlashLayerTable, kStgSingleMeterLayerTable, kStgSingleAfModeLayerTable, kStgSingleFaceLayerTable,
    kStgSingleExpCompLayerTable;
extern const EvthHandlerTable kStgGrinInitTable, kStgGrinLayerTable;
extern const EvthHandlerTable kStgBrightInitTable, kStgBrightAutoTable, kStgBrightManualTable, kStgBrightSelectTable,
    kStgBrightAdjustTable;
int32_t view_bright_Draw();
int32_t appStg_BrightLevelIndex();
int32_t appStg_BrightLevelRow();
int32_t appStg_BrightModeCursor();
int32_t view_grin_Layer1();
// The Grin Trigger screen's cursor of a level (1 off/on, 2 the sensitivity).
int32_t appStg_GrinCursor(int32_t level);
int32_t view_single_Layer1();
// The cursor of the single-list screen a state belongs to; -1 for another state.
int32_t appStg_SingleCursor(uint32_t state);
// The settings panel the list screens draw on: its title bar (the screen's icon, and the
// quick-function guide in that mode), a row of the five (string 0: empty; the focused row on
// the cursor bar with its value's icon shown large, a disabled one in grey; a value with a
// mark gets it in the row's icon slot), the value strip (a format with up to two values; 0
// hides it; its arrows while focused) and the key bar ("KEY Action" pairs as key caps).
int32_t view_stg_PanelTitle(uint16_t string);
int32_t view_stg_PanelRow(int32_t slot, uint16_t string, bool focused, bool grey);
// A row of a choice, the chosen one (the stored value) checked.
int32_t view_stg_PanelRowChosen(int32_t slot, uint16_t string, bool focused, bool chosen);
int32_t view_stg_PanelValue(uint16_t format, const char* a, const char* b, bool focused);
// A string of the string tables as ASCII ('?' for the others), cut to `size`.
void view_stg_StringAscii(uint16_t string, char* out, size_t size);
// A row of the panel with a text of its own (ASCII); its icon slot shows the mark of `value`
// (the name of a value) when given, else of the text itself.
int32_t view_stg_PanelRowText(int32_t slot, const char* text, bool focused, bool grey = false,
                              const char* value = nullptr);
// The value strip as an arch: the marks of `count` values (by their names) side by side, the
// current one between brackets; 1 (nothing drawn) when a value has no mark.
int32_t view_stg_PanelArch(const char* const* names, int32_t count, int32_t current);
// A level scale in the value strip: `count` cells left to right, the marker on cell `marker`, the arrows
// hollow at the ends, and after it the string `format` with the level's number as its first value.
int32_t view_stg_PanelLevelScale(int32_t count, int32_t marker, uint16_t format, const char* number, bool focused);
// A row with a mark of its own (ASCII; "" for none).
// Whether a row's text fits its box on one line, in the smaller of the row's fonts.
bool view_stg_RowTextFits(const char* text, bool beside_mark);
int32_t view_stg_PanelRowMark(int32_t slot, const char* text, const char* mark, bool focused);
// A description of up to two lines where the value strip is (string 0: none); the strip is
// emptied.
int32_t view_stg_PanelInfo(uint16_t string);
// The value line with a text of its own (ASCII).
int32_t view_stg_PanelValueText(const char* text, bool focused);
// The recording-function menu: its states, its drawing, the cell under the cursor (position
// + 6 x side) and the application status that follows Grin Trigger's value.
extern const EvthHandlerTable kStgFnInitTable, kStgFnLayer1Table, kStgFnLayer2Table;
int32_t view_recfunc_Draw();
// The recording-function menu's name of one value of a setting (its number when it has none).
void view_recfunc_ValueName(uint32_t setting, uint8_t value, char* out, size_t size);
int32_t appStg_FnCell();
void mdl_recfunc_SetGrinAppStatus(uint8_t value);
extern const EvthHandlerTable kStgDateInitTable, kStgDateSetTable, kStgDateCheckTable, kStgDateSetReqTable;
extern const EvthHandlerTable kStgAreaInitTable, kStgAreaLayerTable, kStgAreaCheckTable, kStgAreaSetReqTable;
// The set-request dialog's events that the date and the area screens take alike, and its dialog.
extern const EvthHandlerTable kStgSetReqDlgTable;
constexpr uint16_t STG_DLG_SET_REQUEST = 1792;
// Release-lock factor held while the live view and the finder change over.
constexpr uint32_t STG_RL_LV_CHANGE = 0x2000;
// The live-view / finder status setting's values and the live-view modes.
constexpr uint8_t STG_LV_OVF_FINDER = 16, STG_LV_OVF_DIRECT = 33, STG_LV_OVF_LIVE = 34;
constexpr uint8_t STG_LV_MODE_FINDER = 16, STG_LV_MODE_LIVE = 32;
// The white balance mode of the custom white balance.
constexpr uint8_t STG_WB_MODE_CUSTOM = 160;
// The screen state's bit of the HDMI output.
constexpr uint32_t STG_SCREEN_BIT_HDMI = 0x80000000u;
// The application status bit of the Grin Trigger.
constexpr uint32_t STG_APP_STATUS_GRIN = 0x800;
int32_t view_area_Layer1();
extern const EvthHandlerTable kStgViewInitTable, kStgViewLayerTable, kStgViewErrTable;
int32_t view_viewchange_Layer1();
// The view change screen's row from PLAYMODE (still for a value other than 1 or 2), and the
// row under the cursor (0 still, 1 movie).
void appStg_ViewChangeMdl_CursorPosInit();
int32_t appStg_ViewChangeMdl_Value();
int32_t view_date_Draw();
int32_t view_stg_PanelKeys(uint16_t string);
// The value strip's arch turns by one mark when the drawing ends (after a dial step).
void view_stg_PanelTurnValue(bool forwards);
// One tick of the application's frame timer: the next step of a running animation of the
// panel; 1 when one ran (the tick is the panel's), else 0.
int32_t view_stg_AnimationTick();
// The list's length and the cursor's row: the arrows and the scroll bar show when it is longer
// than the panel's five rows (one drawing at a time; none is shown unless this is called).
void view_stg_PanelScroll(int32_t total, int32_t position);
extern const EvthHandlerTable kStgExpModeInitTable, kStgExpModeUpdateTable, kStgExpModeLayer1Table;
int32_t view_exposuremode_Layer1();
// The settings scenario while a view request draws (null otherwise).
QvEngineObject* view_stg_Root();
// Another module's view drawing on the settings panel: the scenario pushed and the panel
// shown (null when there is no scenario), and popped again.
QvEngineObject* view_stg_PushPanel();
void view_stg_PopPanel();
// The delete and protect-release screens: their states, the folder or date view (PLAYMODE
// other than 1 is the date view; a failed read counts as the folder view), the file server's
// completions (its task: they only post), the item under the cursor, the running request and
// the drawing.
extern const EvthHandlerTable kStgDelInitTable, kStgDelLayer1Table, kStgDelCheckTable, kStgDelErrTable,
    kStgDelProgTable, kStgDelCancelTable;
bool appStg_DelMdl_IsDateView();
void appStg_DelMdl_AllDelExec_cb(const void* completion);
void appStg_ProtectMdl_AllReleaseExec_cb(const void* completion);
void appStg_DpofMdl_AllReleaseExec_cb(const void* completion);
uint16_t appStg_DpofErrDialog();
int32_t appStg_DelItem(bool protect);
uint32_t appStg_DelRequestId(bool protect);
uint16_t appStg_DelErrDialog(bool protect);
uint8_t appStg_DelProgress(bool protect);
int32_t view_del_Layer1();
// The index and one-frame display screens (both states of each), the item under the cursor
// (one_frame false: 0 six, 1 twelve images; true: 0 on, 1 off, 2 histogram) and the drawing.
extern const EvthHandlerTable kStgIndexInitTable, kStgIndexLayerTable;
int32_t appStg_IndexItem(bool one_frame);
int32_t view_index_Layer1();
// The drive mode and Tone Lifter screens (one init and one layer table for both; the mode word
// of their status is the depth, 1 or 2), and the Mood style screen.
extern const EvthHandlerTable kStgDriveInitTable, kStgDriveLayerTable;
void appStg_DriveScreenSts(bool tlr, StgScreenSts* out);
const StgItem* appStg_DriveTree(bool tlr);
int32_t view_drive_Layer1();
extern const EvthHandlerTable kStgMoodInitTable, kStgMoodListTable, kStgMoodAdjustTable;
void appStg_MoodScreenSts(StgScreenSts* out);
int32_t view_mood_Draw();
// The print-order screen: its item and value states (its confirmation, error, progress and
// cancel states are the delete screen's tables), the layer-1 item, the open list's index and
// the drawing.
extern const EvthHandlerTable kStgDpofInitTable, kStgDpofLayer1Table, kStgDpofLayer2Table;
int32_t evth_dpof_Layer1StateSK2(const EvthContext* ctx);
int32_t appStg_DpofItem();
int32_t appStg_DpofListIndex();
int32_t view_dpof_Draw();
// The slideshow settings screen: its states (3556 the recording-busy dialog), the movie and
// still types that can be shown, the current layer-1 item and the drawing.
extern const EvthHandlerTable kStgSlideInitTable, kStgSlideLayer1Table, kStgSlideLayer2Table, kStgSlideBusyTable;
bool appStg_SlideShowMdl_IsMovieTypeEnableBySettingValue(uint8_t value);
bool appStg_SlideShowMdl_IsMovieTypeEnable(int32_t index);
bool appStg_SlideShowMdl_IsStillTypeEnable(int32_t index);
void appStg_SlideShowMdl_CursorPosInit();
void appStg_SlideShowMdl_CursorPosUpdate();
void appStg_SlideShowMdl_StillTypeValueUpdate();
int32_t appStg_SlideShowMdl_SaveStgValLv2();
int32_t appStg_SlideItem();
int32_t view_slideshow_Draw();
int32_t view_wb_Layer1();
int32_t view_wb_Layer2();
