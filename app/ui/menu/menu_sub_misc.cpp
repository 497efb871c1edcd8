// The menu's smaller models: the value spin, language (state 536), cleaning (540-541),
// pixel mapping (545-547), reset to defaults (515-517), the CEC confirmation with the AF
// fine-adjustment reset (560-561) and the one-button dialog of the version and free-space
// items (555). Cleaning, pixel mapping and the AF reset are capture control's requests.
#include <atomic>

#include "app/capture/rec_af.h"
#include "app/capture/rec_shoot.h"
#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app_log.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/menu_internal.h"
#include "app/ui/menu/menu_common.h"
#include "app/ui/menu/menu_listener.h"
#include "fs/file_ctrl/file_ctrl.h"

namespace {

// Holds the state handlers of several small menu models, which share a pattern: a ready state sets
// the model number and asks for confirmation, a running state starts the work, and a finish or
// result state reports it. Pixel mapping, the settings reset and the AF reset are answered by
// callbacks that post application events, so the handlers return without waiting. Events that
// arrive during pixel mapping or a reset are held and acted on at the end. The language and
// print-paper choices use one three-row spin, `s_spin`, which is rebuilt after each step.
constexpr uint32_t kAppStatusCleaning = 4;
constexpr uint32_t kScreenCleaning = 16;
constexpr uint16_t kSourceStg = 1537;
constexpr uint16_t kEventResetDone = 9;
constexpr int32_t kSettingFileNumberSeries = 146;
// Capture control's answers to the menu, as application events of its source.
constexpr uint16_t kEventPixelMappingDone = 27;  // 4660 in the menu
// Posted by `af_adjust_reset_done` when capture control has answered the AF reset that the CEC
// confirmation started.
constexpr uint16_t kEventAfAdjustResetDone = 28;  // 4661
constexpr uint16_t kDialogPixelMapping = 1795;

// The spin: up to three layer-2 rows (previous, current, next).
struct Spin {
    int32_t rows[3];
    // Number of rows filled, and so also the index of the next free row.
    int32_t count;
};
Spin s_spin;

struct Language {
    int32_t position;  // index in the language setting's value list
    int32_t count;
};
Language s_language;

// `status` is the reset's answer, where anything but 0 stops the steps that follow. `usbHeld`
// remembers a USB event until the result state.
struct Reset {
    std::atomic<int32_t> status{0};
    bool usbHeld = false;
};
Reset s_reset;

// The event that arrived while the pixel mapping ran, acted on when it has finished; a
// later one replaces it only when it ranks higher.
uint32_t pixmap_held = 0;

// Highest first: power off, then the keys that leave for recording, then USB, playback and
// last the mode dial's 3392.
constexpr uint32_t kPixmapHeldRank[] = {3302, 3252, 3201, 3202, 3351, 3352, 3851, 3852, 3853,
                                        3854, 3855, 3381, 3382, 3801, 4181, 3392};

// Turns the table order into a number where higher wins: 3302 gets 16, 3801 gets 3 and 3392 gets
// 1. An event not in the table gets 0, the same as no event.
int32_t pixmap_rank(uint32_t event) {
    constexpr int32_t count = static_cast<int32_t>(sizeof kPixmapHeldRank / sizeof kPixmapHeldRank[0]);
    for (int32_t i = 0; i < count; ++i)
        if (kPixmapHeldRank[i] == event) return count - i;
    return 0;
}

// Capture control's callbacks, on its task.
int32_t cleaning_answered(uint8_t*) {
    MENU_TRACE("tabMenu_ClnMdl: cleaning request answered");
    return 0;
}
// Does no work on capture control's task beyond posting; the menu finishes the mapping when it
// handles the event.
int32_t pixel_mapping_done(uint8_t*) { return APP_PostEvent(APP_SRC_REC, kEventPixelMappingDone, nullptr, 0); }
int32_t af_adjust_reset_done(int32_t) { return APP_PostEvent(APP_SRC_REC, kEventAfAdjustResetDone, nullptr, 0); }

// Answers 1 when the value was read, the reverse of the settings call it wraps. The entry's
// enabled mark is not looked at.
int32_t language_value(int32_t index, uint8_t* value) {
    int32_t enabled = 0;
    return STG_GetValueListItem(STG_PARAM_ID_LANGUAGE, index, value, &enabled) == 0 ? 1 : 0;
}

// Fills the spin without gaps, so the current language is not always in the middle: at position 0
// of 3 the rows are entries 0 and 1, and the current one is row 0. An entry without a menu item is
// left out in the same way.
void language_update() {
    appTabMenu_SpinMdl_InitItemStgData();
    for (int32_t p = s_language.position - 1; p <= s_language.position + 1; ++p) {
        uint8_t value = 0;
        if (p < 0 || p >= s_language.count || language_value(p, &value) == 0) continue;
        const MenuItem* item = MENU_TMenuItem_GetSubItemBySettingValue(MENU_ITEM_ID_LANGUAGE, value);
        if (item != nullptr) appTabMenu_SpinMdl_SetItemStgData(s_spin.count, item->id);
    }
}

int32_t language_step(int32_t step) {
    int32_t p = s_language.position + step;
    // The upper limit is applied before the lower one, so that an empty list, whose upper limit is
    // -1, still ends at position 0.
    if (p > s_language.count - 1) p = s_language.count - 1;
    if (p < 0) p = 0;
    s_language.position = p;
    language_update();
    return appTabMenu_CmnMdl_DrawRequest();
}

// Stores the status before posting, because `tabMenu_RstMdl_FinishReset` reads it when the event
// arrives.
int32_t reset_done(int32_t status) {
    s_reset.status.store(status);
    return APP_PostEvent(kSourceStg, kEventResetDone, nullptr, 0);
}

}  // namespace

// ---- spin ----------------------------------------------------------------------------------------

int32_t appTabMenu_SpinMdl_Init() {
    int32_t c = MENU_TMenu_Layer1_GetCursor();
    int32_t start = c > 0 ? c - 1 : 0;
    MENU_TMenu_Layer1_SetWindow(start, start + 2);
    appTabMenu_SpinMdl_InitItemStgData();
    // An empty layer 2 has no position to set and is not an error.
    if (MENU_TMenu_Layer2_GetItemCount() > 0 &&
        MENU_TMenu_Layer2_SetPosition(MENU_TMenu_Layer2_GetCursor()) == 0)
        return 1;
    return 0;
}

// Appends only: a row that is not the next free one is ignored yet still answers 0, while a row
// outside 0 to 2 answers 1. That bound also keeps the write within the three entries.
int32_t appTabMenu_SpinMdl_SetItemStgData(int32_t row, int32_t item) {
    if (row < 0 || row > 2) return 1;
    if (row == s_spin.count) s_spin.rows[s_spin.count++] = item;
    return 0;
}

// Answers 0 for a row that is not filled.
int32_t appTabMenu_SpinMdl_GetItemStgData(int32_t row) {
    return row >= 0 && row < s_spin.count ? s_spin.rows[row] : 0;
}

void appTabMenu_SpinMdl_InitItemStgData() { s_spin = Spin{}; }

// ---- language ------------------------------------------------------------------------------------

int32_t tabMenu_LangMdl_RunningStateEntry(const EvthContext*) {
    appTabMenu_CmnMdl_SetModel(0);
    appTabMenu_SpinMdl_Init();
    // Starts at position 0, which remains the choice if the current setting cannot be read or is
    // not in the list.
    s_language = Language{};
    s_language.count = STG_GetValueListCount(STG_PARAM_ID_LANGUAGE);
    uint8_t current = 0;
    if (STG_GetValue(0, STG_PARAM_ID_LANGUAGE, &current) == 0) {
        for (int32_t i = 0; i < s_language.count; ++i) {
            uint8_t value = 0;
            if (language_value(i, &value) != 0 && value == current) {
                s_language.position = i;
                break;
            }
        }
    }
    language_update();
    return appTabMenu_CmnMdl_DrawRequest();
}

int32_t tabMenu_LangMdl_KeyUp(const EvthContext*) { return language_step(-1); }
int32_t tabMenu_LangMdl_KeyDown(const EvthContext*) { return language_step(1); }

int32_t tabMenu_LangMdl_RunningStateKeySet(const EvthContext*) {
    uint8_t value = 0;
    if (language_value(s_language.position, &value) == 0) return 1;
    int32_t r = STG_SetValue(STG_MODE_USER, STG_PARAM_ID_LANGUAGE, value);
    // Both 0 and 1 from the settings are accepted as success here.
    if (r != 0 && r != 1) return 1;
    // Switches the text drawing to the new language before the list is asked for, so the list is
    // drawn with it.
    DRAW_OSD_SetTextMode(value);
    return appTabMenu_CmnMdl_Post(MENU_EVENT_LAYER1);
}

// ---- cleaning ------------------------------------------------------------------------------------

int32_t tabMenu_ClnMdl_ReadyStateEntry(const EvthContext*) {
    appTabMenu_CmnMdl_SetModel(540);
    // Status bit 0x4 skips the battery check.
    if ((APP_GetStat92() & 0x4) != 0) return appTabMenu_CmnMdl_StartDlg(1797, MENU_EVENT_DLG_TWO_BUTTON);
    // Charge check over the two battery slots. Types 0 and 1 are not counted; the levels of the
    // others are added and must exceed 50 in total, so 30 and 25 together pass while a single
    // battery at 50 does not. Too little charge gives dialog 1798, no counted battery gives 1799.
    int32_t present = 0;
    int32_t total = 0;
    for (int32_t slot = 0; slot < 2; ++slot) {
        const AppBatteryInfo* battery = APP_GetBatteryInfo(slot);
        if (battery == nullptr || battery->type <= 1) continue;
        ++present;
        total += battery->level;
    }
    if (present > 0 && total > 50) return appTabMenu_CmnMdl_StartDlg(1797, MENU_EVENT_DLG_TWO_BUTTON);
    return appTabMenu_CmnMdl_StartDlg(present > 0 ? 1798 : 1799, MENU_EVENT_DLG_TIMEOUT);
}

// Only prepares the screen and raises the cleaning status; the request itself waits for
// `tabMenu_ClnMdl_StartCleaning`.
int32_t tabMenu_ClnMdl_RunningStateEntry(const EvthContext*) {
    dlg_EraseGuide();
    EVNT_STAT_SetAppStatus(kAppStatusCleaning, 1, "tabMenu_ClnMdl_RunningStateEntry", __LINE__);
    APP_SetScreenStateBit(kScreenCleaning, 1);
    return 0;
}

// 4171: the screen has gone quiet for the cleaning; capture control starts it.
int32_t tabMenu_ClnMdl_StartCleaning(const EvthContext*) {
    return REC_CAM_ReqCleaning(cleaning_answered) == 0 ? 0 : 1;
}

// Common end for a cleaning that hit an error: the status is lowered, the error dialog drawn, and
// the stop cause recorded before capture control gets its second kind of cleaning request. If the
// dialog cannot be drawn, the cause is not set and the request is not sent.
static int32_t cleaning_error(uint16_t dialog, uint8_t cause) {
    EVNT_STAT_SetAppStatus(kAppStatusCleaning, 0, "tabMenu_ClnMdl_RunningStateEntry", __LINE__);
    if (dlg_DrawRequest(dialog, 0) != 0) return 1;
    APP_SetScreenFlagEx(1, 1);
    APP_SetStopCause(cause);
    return REC_CAM_ReqCleaningB(cleaning_answered) == 0 ? 0 : 1;
}
int32_t tabMenu_ClnMdl_RunningBClockErr(const EvthContext*) { return cleaning_error(2, 9); }
int32_t tabMenu_ClnMdl_RunningThermalErr(const EvthContext*) { return cleaning_error(2816, 10); }

int32_t tabMenu_ClnMdl_PowerOff(const EvthContext* ctx) {
    // With stop cause 12 the power-off change is dropped and the cleaning status stays up. Other
    // causes, including the 9 and 10 set by the error handlers, lower the status and continue to
    // the common power-off.
    if (APP_GetStopCause() == 12) {
        EVNT_MGR_SetAppChangeStatus(32, 0);
        return 0;
    }
    EVNT_STAT_SetAppStatus(kAppStatusCleaning, 0, "tabMenu_ClnMdl_PowerOff", __LINE__);
    return appTabMenu_CmnMdl_PowerOff(ctx);
}

// A cable put in or taken out while the sensor is cleaned: the change is dropped, the
// cleaning goes on. The mode dial likewise.
int32_t tabMenu_ClnMdl_UsbChange(const EvthContext*) {
    EVNT_MGR_SetAppChangeStatus(2, 0);
    APP_SetJackFlag(0);
    return 0;
}
int32_t tabMenu_ClnMdl_ModeDial(const EvthContext*) {
    EVNT_MGR_SetAppChangeStatus(8, 0);
    return 0;
}

// The dialog to show is taken from the menu's last dialog id, so this one state can serve
// different items.
int32_t tabMenu_OneBtnDlgStateEntry(const EvthContext*) {
    return appTabMenu_CmnMdl_StartDlg(MENU_TMenu_GetLastDialogId(), MENU_EVENT_DLG_ONE_BUTTON);
}

// ---- pixel mapping -------------------------------------------------------------------------------

int32_t tabMenu_PixMapMdl_ReadyStateEntry(const EvthContext*) {
    appTabMenu_CmnMdl_SetModel(545);
    if (appTabMenu_CmnMdl_IsRecActive() != 0) return appTabMenu_CmnMdl_StartDlg(3586, MENU_EVENT_DLG_TIMEOUT);
    // Forgets an event held by an earlier run, which would otherwise be acted on when this mapping
    // finishes.
    pixmap_held = 0;
    return appTabMenu_CmnMdl_StartDlg(1794, MENU_EVENT_DLG_TWO_BUTTON);
}

// Raises the server-operation status for the whole run; `tabMenu_PixMapMdl_FinishPixcelMapping`
// lowers it when the answer arrives. The progress dialog is drawn only after the request was
// accepted.
int32_t tabMenu_PixMapMdl_RunningStateEntry(const EvthContext*) {
    EVNT_STAT_SetAppStatus(kMenuAppStatusServerOp, 1, "tabMenu_PixMapMdl_RunningStateEntry", __LINE__);
    if (REC_CAM_ReqPixelMapping(pixel_mapping_done) != 0) {
        // Nothing will answer: back to the list rather than wait on a dialog for ever.
        MENU_TRACE("tabMenu_PixMapMdl_RunningStateEntry: pixel mapping refused");
        // A refusal brings no finish event, so the status has to be lowered here.
        EVNT_STAT_SetAppStatus(kMenuAppStatusServerOp, 0, "tabMenu_PixMapMdl_RunningStateEntry", __LINE__);
        appTabMenu_CmnMdl_SetModel(0);
        appTabMenu_CmnMdl_Post(MENU_EVENT_LAYER1);
        return 1;
    }
    return dlg_DrawRequest(kDialogPixelMapping, 0) == 0 ? 0 : 1;
}

int32_t tabMenu_PixMapMdl_HoldEvent(const EvthContext* ctx) {
    uint32_t event = ctx != nullptr && ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
    // The comparison is strict, so among equals the first stays. If 3801 is held (3) and 3302
    // arrives (16), it is replaced; a later 3392 (1) is then ignored. An event without parameters
    // is taken as 0 and is not held.
    if (pixmap_rank(event) > pixmap_rank(pixmap_held)) pixmap_held = event;
    return 0;
}

int32_t tabMenu_PixMapMdl_FinishPixcelMapping(const EvthContext* ctx) {
    EVNT_STAT_SetAppStatus(kMenuAppStatusServerOp, 0, "tabMenu_PixMapMdl_FinishPixcelMapping", __LINE__);
    // Taken and cleared before acting, so the event cannot be acted on twice.
    uint32_t held = pixmap_held;
    pixmap_held = 0;
    switch (held) {
        // These held events lead to recording through one common call, which does not need to know
        // which of them it was.
        case 3392: case 3351: case 3352: case 3201: case 3202: case 3252:
        case 3851: case 3852: case 3853: case 3854: case 3855: return appTabMenu_CmnMdl_TransRecInfo(ctx);
        // The held id is passed on explicitly, because `ctx` belongs to the event that ended the
        // mapping.
        case 3801: case 4181: case 3381: case 3382: case 3302: return appTabMenu_CmnMdl_ActOnEvent(ctx, held);
        // Nothing was held: the model goes on to its result.
        default: return appTabMenu_CmnMdl_Post(MENU_EVENT_MODEL_DONE);
    }
}

int32_t tabMenu_PixMapMdl_ResultStateEntry(const EvthContext*) {
    appTabMenu_CmnMdl_SetModel(0);
    return appTabMenu_CmnMdl_StartDlg(1796, MENU_EVENT_DLG_ONE_BUTTON);
}

// ---- reset to defaults ---------------------------------------------------------------------------

int32_t tabMenu_RstMdl_ReadyStateEntry(const EvthContext*) {
    appTabMenu_CmnMdl_SetModel(515);
    return appTabMenu_CmnMdl_StartDlg(1800, MENU_EVENT_DLG_TWO_BUTTON);
}

int32_t tabMenu_RstMdl_RunningStateEntry(const EvthContext*) {
    // Both fields are cleared before the reset starts, because the callback may store its status
    // at any time after that.
    s_reset.usbHeld = false;
    s_reset.status.store(0);
    return STG_ResetAsync(STG_RESET_DEFAULT, reset_done) == 0 ? 0 : 1;
}

// First of three steps that follow the settings reset. It restores the playback settings and
// requests folder form 1; the server's completion then leads to the folder-form step, and that one
// to the recording-folder step. The listener's remembered cursors are dropped only when the form
// request was accepted.
int32_t tabMenu_RstMdl_FinishReset(const EvthContext*) {
    if (s_reset.status.load() != 0) return 1;
    APP_ResetPlaySettings();
    if (menu_FolderNameItem_RequestFolderForm(1) != 0) return 1;
    appTabMenu_ResetListener();
    return 0;
}

// Reuses the folder-name model's handler, which shows the error dialog or posts the event for the
// next step.
int32_t tabMenu_RstMdl_FinishFolderForm(const EvthContext* ctx) { return menu_FolderNameItem_FinishFolderForm(ctx); }

// Last step: the file number and its series setting are reset once the folder form has been dealt
// with, and only then is the model reported as done.
int32_t tabMenu_RstMdl_RecFolderAssignFinish(const EvthContext*) {
    FILE_CTRL_ResetFileNo();
    if (STG_SetDefaultValue(kSettingFileNumberSeries) == -1) return 1;
    return appTabMenu_CmnMdl_Post(MENU_EVENT_MODEL_DONE);
}

// Only notes the USB event, so the chain of reset steps is not broken off halfway.
int32_t tabMenu_RstMdl_HoldUsb(const EvthContext*) {
    s_reset.usbHeld = true;
    return 0;
}

int32_t tabMenu_RstMdl_ResultStateEntry(const EvthContext* ctx) {
    appTabMenu_CmnMdl_SetModel(0);
    // The result dialog is requested even when a USB event is held; the USB handling then follows,
    // and its answer replaces the dialog's.
    int32_t answer = appTabMenu_CmnMdl_StartDlg(1801, MENU_EVENT_DLG_TIMEOUT);
    if (s_reset.usbHeld) {
        s_reset.usbHeld = false;
        return appTabMenu_CmnMdl_UsbIn(ctx);
    }
    return answer;
}

// ---- the CEC confirmation (560-561) ----------------------------------------------------------------

int32_t tabMenu_CecMdl_ReadyStateEntry(const EvthContext*) {
    appTabMenu_CmnMdl_SetModel(560);
    return appTabMenu_CmnMdl_StartDlg(1807, MENU_EVENT_DLG_TWO_BUTTON);
}

// Starts the AF reset, whose callback posts the event that ends this model. If the request is
// refused, no such event will come, so the return to the list is posted here.
int32_t tabMenu_CecMdl_RunningStateEntry(const EvthContext*) {
    appTabMenu_CmnMdl_SetModel(0);
    if (REC_CAM_ReqAfAdjustReset(af_adjust_reset_done) == 0) return 0;
    MENU_TRACE("tabMenu_CecMdl_RunningStateEntry: AF fine-adjustment reset refused");
    appTabMenu_CmnMdl_Post(MENU_EVENT_LAYER1);
    return 1;
}

int32_t tabMenu_CecMdl_Finish(const EvthContext*) {
    // Done before the list is requested, so that it is drawn in the colour of the setting and not
    // in one that was only previewed.
    menu_ApplyColourSetting();
    return appTabMenu_CmnMdl_Post(MENU_EVENT_LAYER1);
}

// ---- value spins (680-697) -------------------------------------------------------------------------

namespace {

constexpr int32_t kSettingPrintPaper = 152;
int32_t s_print_position = 0;

int32_t print_value(int32_t index, uint8_t* value) {
    int32_t enabled = 0;
    return STG_GetValueListItem(kSettingPrintPaper, index, value, &enabled) == 0 ? 1 : 0;
}

// Works like `language_update`, but the rows hold the setting values themselves instead of menu
// item ids. The list's length is read anew each time, not kept.
void print_update() {
    appTabMenu_SpinMdl_InitItemStgData();
    int32_t count = STG_GetValueListCount(kSettingPrintPaper);
    for (int32_t p = s_print_position - 1; p <= s_print_position + 1; ++p) {
        uint8_t value = 0;
        if (p >= 0 && p < count && print_value(p, &value) != 0) appTabMenu_SpinMdl_SetItemStgData(s_spin.count, value);
    }
}

// Stops at both ends and, with an empty list, at 0. The move changes only `s_print_position`; the
// setting is not written.
int32_t print_step(int32_t step) {
    int32_t count = STG_GetValueListCount(kSettingPrintPaper);
    int32_t p = s_print_position + step;
    if (p > count - 1) p = count - 1;
    if (p < 0) p = 0;
    s_print_position = p;
    print_update();
    return appTabMenu_CmnMdl_DrawRequest();
}

}  // namespace

int32_t tabMenu_SpinMdl_PlayStateEntry(const EvthContext*) {
    APP_TransToPlay(24);
    return 0;
}

// Answers 1 whatever the spin's initialisation gives, as do the three value handlers after it.
int32_t tabMenu_SpinMdl_ValueStateEntry(const EvthContext*) {
    appTabMenu_SpinMdl_Init();
    return 1;
}
// The value spin has no position of its own here: it moves the layer-2 position, up by -1 and down
// by 1.
int32_t tabMenu_SpinMdl_ValueUp(const EvthContext*) {
    menu_Layer2_UpdatePosition(-1);
    return 1;
}
int32_t tabMenu_SpinMdl_ValueDown(const EvthContext*) {
    menu_Layer2_UpdatePosition(1);
    return 1;
}
int32_t tabMenu_SpinMdl_ValueSet(const EvthContext*) { return 1; }

int32_t tabMenu_SpinMdl_PrintStateEntry(const EvthContext*) {
    appTabMenu_SpinMdl_Init();
    // Position 0 is the fallback when the current setting cannot be read or is missing from the
    // list.
    s_print_position = 0;
    uint8_t current = 0;
    if (STG_GetValue(0, kSettingPrintPaper, &current) == 0) {
        int32_t count = STG_GetValueListCount(kSettingPrintPaper);
        for (int32_t i = 0; i < count; ++i) {
            uint8_t value = 0;
            if (print_value(i, &value) != 0 && value == current) {
                s_print_position = i;
                break;
            }
        }
    }
    print_update();
    return appTabMenu_CmnMdl_DrawRequest();
}
int32_t tabMenu_SpinMdl_PrintUp(const EvthContext*) { return print_step(-1); }
int32_t tabMenu_SpinMdl_PrintDown(const EvthContext*) { return print_step(1); }
// The choice is only read here; the print screen that opened the spin takes it.
int32_t tabMenu_SpinMdl_PrintSet(const EvthContext*) { return 1; }

int32_t tabMenu_SpinMdl_PlayMenuStateEntry(const EvthContext*) {
    // The playback screens' menu request is not served yet: answered as refused.
    MENU_TRACE("tabMenu_SpinMdl_PlayMenuStateEntry: playback request refused");
    appTabMenu_CmnMdl_Post(MENU_EVENT_LAYER1);
    return 1;
}

int32_t tabMenu_SpinMdl_EmptyStateEntry(const EvthContext*) { return 0; }
