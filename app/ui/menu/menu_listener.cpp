// The menu's layer handlers and its state table: keys move the model's cursors and the
// handlers post the scene events that take the menu scenario to its next state.
#include <array>
#include <cstdio>
#include <string_view>

#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/menu_internal.h"
#include "app/evnt/evnt_mgr.h"
#include "app/ui/draw_osd.h"
#include "app/ui/menu/menu_common.h"
#include "app/ui/menu/menu_listener.h"
#include "app/ui/rec/rec.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "platform/sys/sys.h"

namespace {

constexpr int64_t kDialLockNs = 100 * 1000000LL;
constexpr uint16_t kGuideInvalid = 3351;
constexpr uint16_t kDialogRecording = 3586;
constexpr int32_t kItemUiColor = 62;
constexpr int32_t kItemColorSpace = 92;
constexpr int32_t kItemQuickFunction1 = 205;
constexpr int32_t kItemQuickFunction2 = 214;
constexpr int32_t kItemQuickFunction3 = 215;
constexpr int32_t kItemPlayMagni = 376;
constexpr int32_t kItemPlayS3d = 393;
constexpr int32_t kItemCecPlayS3d = 394;

const int32_t kCursorSettings[MENU_LAYER0_POSITIONS] = {MENU_NO_SETTING,
                                                        STG_PARAM_ID_MENU_LAYER2_1_CURSOR,
                                                        STG_PARAM_ID_MENU_LAYER2_2_CURSOR,
                                                        STG_PARAM_ID_MENU_LAYER2_3_CURSOR,
                                                        STG_PARAM_ID_MENU_LAYER2_4_CURSOR,
                                                        STG_PARAM_ID_MENU_LAYER2_5_CURSOR,
                                                        MENU_NO_SETTING,
                                                        MENU_NO_SETTING,
                                                        MENU_NO_SETTING};
const int32_t kCountSettings[MENU_LAYER0_POSITIONS] = {MENU_NO_SETTING,
                                                       STG_PARAM_ID_MENU_LAYER2_1_NUM,
                                                       STG_PARAM_ID_MENU_LAYER2_2_NUM,
                                                       STG_PARAM_ID_MENU_LAYER2_3_NUM,
                                                       STG_PARAM_ID_MENU_LAYER2_4_NUM,
                                                       STG_PARAM_ID_MENU_LAYER2_5_NUM,
                                                       MENU_NO_SETTING,
                                                       MENU_NO_SETTING,
                                                       MENU_NO_SETTING};

// Per tab: the remembered layer-1 cursor while the menu is open.
struct Remembered {
    int32_t available;
    int32_t position;
    int32_t start;
    int32_t end;
    int32_t count;
};

struct ListenerState {
    Remembered tabs[MENU_LAYER0_POSITIONS];
    int64_t dialLockedUntil;  // monotonic ns; 0 unlocked
    // Power-off (3302) and USB (3801) events no state could take: posted again on the next
    // state entry.
    bool pendingPowerOff;
    bool pendingUsb;
    uint8_t colour;  // the UI colour the scene is linked for; 0 none yet
};

ListenerState s_listener;

int32_t post(uint32_t event) {
    QvEngineContext* context = APP_GetCurrentContext();
    if (context == nullptr) return 1;
    return evth_PostQvtEvent(context, event) == QV_OK ? 0 : 1;
}

int32_t draw() { return appTabMenu_CmnMdl_DrawRequest(); }

// Key feedback: sound class 1 on the top page, 3 on the lists; kinds 1 back, 3 set, 4-7 up,
// down, left, right.
constexpr uint32_t kSoundTop = 1;
constexpr uint32_t kSoundList = 3;
constexpr uint32_t kFeedbackBack = 1;
constexpr uint32_t kFeedbackSet = 3;

int32_t feedback(uint32_t sound_class, uint32_t kind, int32_t answer) {
    APP_SetDlgKeyMask(sound_class, kind);
    return answer;
}

int32_t layer0_step(int32_t column, int32_t row) {
    MENU_TMenu_Layer0_Move(column, row);
    uint32_t kind = row < 0 ? 4 : row > 0 ? 5 : column < 0 ? 6 : 7;
    return feedback(kSoundTop, kind, draw());
}

int32_t layer1_step(int32_t step) {
    menu_Layer1_UpdatePosition(step, 0);
    return feedback(kSoundList, step < 0 ? 4 : 5, draw());
}

// The dial's direction on layer 1 and 2: 3401 is down unless the wheel is reversed.
int32_t dial_step(uint32_t event) {
    int32_t step = event == 3401 ? 1 : -1;
    return menu_setting_value(STG_PARAM_ID_WHEEL_REVERSE) == 16 ? -step : step;
}

uint32_t event_of(const EvthContext* ctx) {
    return ctx != nullptr && ctx->params != nullptr && ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
}

int32_t nothing(const EvthContext*) { return 0; }

// Erases the guide layers before the screen changes: erase type 1, then type 4.
void hide_guides() {
    dlg_EraseGuide();
    dlg_EraseRequest(4);
}

void stop_help_timer() { APP_StopDlgTimer(); }

// The refresh of a page whose screen was drawn over (HDMI redraw): the CEC menu goes back to
// playback, the normal menu redraws once the output is ready.
int32_t refresh_page(const EvthContext* ctx) {
    hide_guides();
    if (MENU_TMenu_GetType() == 1) {
        APP_SetScreenStateBit(0x80000000u, 1);
        APP_TransToPlay(2);
        return 0;
    }
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : APP_GetCurrentContext());
    return draw();
}

// The media server's count of movies on the medium (AVCHD, AVC MP4, MPEG-4 MP4): 0 when it
// cannot say.
uint32_t movie_contents() {
    uint32_t total = 0;
    for (uint32_t codec : {1u, 2u, 4u}) {
        uint32_t count = 0;
        if (MPRSRV_GetContentsCountByCodecType(codec, &count) == 0) total += count;
    }
    return total;
}

// The CEC list plays the medium's contents: it opens only on a usable medium with contents;
// otherwise playback shows the invalid-operation dialog of the reason (11 no medium, 12 no
// contents, 13 a medium in error or unreadable).
int32_t cec_list_or_playback() {
    constexpr uint32_t kUnreadable = 32;
    constexpr uint32_t kUnusable = 0xFDF1;
    FileCtrlDriveInfo drive{};
    uint32_t status = FILE_CTRL_GetDriveInfo(kMenuDrive, &drive) == FILE_CTRL_OK ? drive.status : kUnreadable;
    uint8_t mount = APP_GetMountType();
    int32_t type;
    if (((APP_GetMountState() | status) & kUnusable) != 0) {
        type = 13;
    } else if (mount != 0 && mount != 3) {
        if (drive.totalFileNum != 0 || movie_contents() != 0) return draw();
        type = 12;
    } else {
        type = 11;
    }
    MENU_TRACE("cec invalidity type = %d", static_cast<uint32_t>(type));
    APP_SetInvalidityType(type);
    APP_TransToPlay(2);
    return 0;
}

}  // namespace

// ---- drawing ---------------------------------------------------------------------------------------

int32_t appTabMenu_CmnMdl_DrawRequest() {
    ViewRequest request{0, MENU_VIEW_KIND, nullptr, nullptr};
    if (view_SendRequest(&request) != 0) {
        MENU_TRACE("appTabMenu_CmnMdl_DrawRequest: refused");
        return 1;
    }
    return 0;
}

void appTabMenu_ResetListener() {
    uint8_t colour = s_listener.colour;
    s_listener = ListenerState{};
    s_listener.colour = colour;  // the scene keeps its link
}

// ---- colour scheme -----------------------------------------------------------------------------------

int32_t menu_LinkColour(uint8_t colour) {
    const char* scheme = colour == 1 ? "black" : colour == 3 || colour == 5 ? "blue" : colour == 4 ? "pink" : "white";
    QvEngineObject* root = view_PushScenario(MENU_VIEW_KIND);
    if (root != nullptr) {
        char path[48];
        std::snprintf(path, sizeof path, "_qvroot.new_menu_%s", scheme);
        // A scene without colour variants keeps its one look.
        if (QvEngineObject* target = QvEngineMovie_findObject(root, path)) QvEngineObjectEntity_bindObject(root, "new_menu", target);
    }
    view_PopScenario();
    s_listener.colour = colour;
    APP_SetMenuColor(colour);
    MENU_TRACE("menu colour = %d", colour);
    return 0;
}

int32_t menu_ApplyColourSetting() {
    int32_t colour = menu_setting_value(STG_PARAM_ID_UICOLOR);
    if (colour < 0 || static_cast<uint8_t>(colour) == s_listener.colour) return 0;
    return menu_LinkColour(static_cast<uint8_t>(colour));
}

uint8_t menu_GetColour() { return s_listener.colour; }

// ---- layer 0 ---------------------------------------------------------------------------------------

int32_t menu_Layer0_HandleEntry(const EvthContext*) {
    stop_help_timer();
    int32_t stored = MENU_TMenu_Layer0_GetPosition();
    int32_t column = stored % 3;
    int32_t row = stored / 3;
    MENU_TMenu_Layer0_SetPosition(row * 3 + column);
    s_listener.dialLockedUntil = 0;
    return draw();
}
int32_t menu_Layer0_HandleKeyUp(const EvthContext*) { return layer0_step(0, -1); }
int32_t menu_Layer0_HandleKeyDown(const EvthContext*) { return layer0_step(0, 1); }
int32_t menu_Layer0_HandleKeyLeft(const EvthContext*) { return layer0_step(-1, 0); }
int32_t menu_Layer0_HandleKeyRight(const EvthContext*) { return layer0_step(1, 0); }

static int32_t dial(int32_t column) {
    int64_t now = sys::monotonic_ns();
    if (s_listener.dialLockedUntil != 0 && now < s_listener.dialLockedUntil) return 0;
    s_listener.dialLockedUntil = now + kDialLockNs;
    return layer0_step(column, 0);
}
int32_t menu_Layer0_HandleDialLeft(const EvthContext*) { return dial(-1); }
int32_t menu_Layer0_HandleDialRight(const EvthContext*) { return dial(1); }

static int32_t layer0_set() {
    int32_t position = MENU_TMenu_Layer0_GetPosition();
    STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MENU_LAYER1_CURSOR, static_cast<uint8_t>(position + 1));
    int32_t item = MENU_TMenu_Layer0_GetItem(position);
    if (item == MENU_ITEM_ID_LAYER0_MODE) {
        menu_HandOverToSettings(37);
        return 0;
    }
    if (item == 0) return 1;
    MENU_TMenu_SetLastExecuteMenuItemId(item);
    if (MENU_TMenu_SelectLayer0(position) == 0) return 1;
    return post(MENU_EVENT_LAYER1);
}
int32_t menu_Layer0_HandleKeySet(const EvthContext*) { return feedback(kSoundTop, kFeedbackSet, layer0_set()); }

// The top page shows nothing of the medium or the stabiliser: these only leave their trace.
int32_t menu_Layer0_HandleMountMedia(const EvthContext*) {
    MENU_TRACE_SCOPE();
    return 0;
}
int32_t menu_Layer0_HandleUnMountMedia(const EvthContext*) {
    MENU_TRACE_SCOPE();
    return 0;
}
int32_t menu_Layer0_HandleAsHwCrush(const EvthContext*) {
    MENU_TRACE_SCOPE();
    return 0;
}
int32_t menu_Layer0_HandleAsHwOK(const EvthContext*) {
    MENU_TRACE_SCOPE();
    return 0;
}

// ---- layer 1 ---------------------------------------------------------------------------------------

int32_t menu_Layer1_HandleEntry(const EvthContext*) {
    int32_t tab = MENU_TMenu_Layer0_GetPosition();
    if (tab < 0 || tab > 5) {
        MENU_TRACE("illigal condition");
        return 1;
    }
    int32_t count = MENU_TMenu_Layer1_GetItemCount();
    Remembered& r = s_listener.tabs[tab];
    int32_t remember = menu_setting_value(STG_PARAM_ID_MENU_START) == 1;
    bool restored = false;
    stop_help_timer();
    menu_ApplyColourSetting();
    // Back from a value list the aspect or the movie type may have changed under the list.
    MENU_TMenu_Layer1_ApplyReplaceRules();
    MENU_TRACE("is_avaliable = %d, position = %d, draw_start = %d, draw_end = %d\n", static_cast<uint32_t>(r.available));
    if (remember && r.available != 0) {
        MENU_TRACE("backup_data->is_avaliable && global_remember_menu\n");
        if (r.count == count && MENU_TMenu_Layer1_SetPosition(r.position) == 1) {
            MENU_TMenu_Layer1_SetWindow(r.start, r.end);
            restored = true;
        } else {
            r.available = 0;
        }
    } else {
        MENU_TRACE("!!! backup_data->is_avaliable && global_remember_menu\n");
        r.available = 0;
    }
    if (!restored && MENU_TMenu_Layer1_GetCursor() == 0) {
        int32_t position = menu_setting_value(kCursorSettings[tab]) - 1;
        int32_t stored = menu_setting_value(kCountSettings[tab]) - 1;
        if (remember && stored == count && position >= 0 && position < count) {
            MENU_TRACE("backup avaliable\n");
            MENU_TMenu_Layer1_SetPosition(position);
            int32_t start = position - 2 < 0 ? 0 : position - 2;
            int32_t end = start + MENU_WINDOW_ROWS - 1;
            while (end >= count && start > 0) {
                --start;
                --end;
            }
            if (end >= count) end = count - 1;
            MENU_TMenu_Layer1_SetWindow(start, end);
        } else {
            MENU_TMenu_Layer1_SetPosition(0);
            MENU_TMenu_Layer1_SetWindow(0, (count < MENU_WINDOW_ROWS ? count : MENU_WINDOW_ROWS) - 1);
        }
    }
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(MENU_TMenu_Layer1_GetSelectedItem());
    if (item != nullptr && item->kind == MENU_KIND_HEADER) menu_Layer1_UpdatePosition(1, 0);
    if (MENU_TMenu_GetType() == 1) return cec_list_or_playback();
    return draw();
}

int32_t menu_Layer1_HandleKeyUp(const EvthContext*) { return layer1_step(-1); }
int32_t menu_Layer1_HandleKeyDown(const EvthContext*) { return layer1_step(1); }
int32_t menu_Layer1_HandleDial(const EvthContext* ctx) { return layer1_step(dial_step(event_of(ctx))); }

static int32_t layer1_set() {
    int32_t tab = MENU_TMenu_Layer0_GetPosition();
    int32_t position = MENU_TMenu_Layer1_GetCursor();
    int32_t count = MENU_TMenu_Layer1_GetItemCount();
    if (menu_setting_value(STG_PARAM_ID_MENU_START) == 1 && tab >= 1 && tab <= 5) {
        Remembered& r = s_listener.tabs[tab];
        r.available = 1;
        r.position = position;
        MENU_TMenu_Layer1_GetWindow(&r.start, &r.end);
        r.count = count;
        STG_SetValue(STG_MODE_USER, kCursorSettings[tab], static_cast<uint8_t>(position + 1));
        STG_SetValue(STG_MODE_USER, kCountSettings[tab], static_cast<uint8_t>(count + 1));
    }
    int32_t id = MENU_TMenu_Layer1_GetSelectedItem();
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    if (item == nullptr) return 1;
    if (MENU_TMenu_Layer1_GetItemFlag(position) != 0) return dlg_DrawReq_InvGuide(kGuideInvalid) == 0 ? 0 : 1;
    bool needs_idle = id == MENU_ITEM_ID_SELECT_FOLDER || id == kItemPlayMagni || id == kItemPlayS3d || id == kItemCecPlayS3d;
    if (needs_idle && (EVNT_STAT_GetAppActForRec() & 0x1u) != 0) return dlg_DrawRequest(kDialogRecording, 0) == 0 ? 0 : 1;
    MENU_TMenu_SetLastExecuteMenuItemId(id);
    switch (item->kind) {
        case MENU_KIND_SETTING:
            if (item->child == 0) return 1;
            if (MENU_TMenu_SelectLayer1(position) == 0) return 1;
            return post(MENU_EVENT_LAYER2);
        case 1:
        case MENU_KIND_EXTENDED:
        case MENU_KIND_EXECUTE: return post(MENU_EVENT_ITEM_BRANCH);
        case MENU_KIND_HEADER: return 0;
        default: return 1;
    }
}
int32_t menu_Layer1_HandleKeySet(const EvthContext*) { return feedback(kSoundList, kFeedbackSet, layer1_set()); }

int32_t menu_Layer1_HandleSK1(const EvthContext*) {
    return feedback(kSoundList, kFeedbackBack, post(MENU_EVENT_LAYER0));
}
int32_t menu_Layer1_HandleMountMedia(const EvthContext*) { return draw(); }
int32_t menu_Layer1_HandleUnMountMedia(const EvthContext*) { return draw(); }
int32_t menu_Layer1_HandleAsHwOK(const EvthContext*) { return draw(); }
// The stabiliser's fault changes only the tab that holds SUPER_CALMFRAME (the model's
// specific item).
int32_t menu_Layer1_HandleAsHwCrush(const EvthContext*) {
    const MenuComponentPage* page =
        appTabMenu_CmnMdl_GetComponentPage(MENU_TMenu_Layer1_GetPageOfSpesificItem(MENU_ITEM_ID_SUPER_CALMFRAME));
    return page != nullptr && page->tab == MENU_TMenu_Layer0_GetTabItem(1) ? draw() : 0;
}
int32_t menu_Layer1_HdmiReqRedraw(const EvthContext* ctx) { return refresh_page(ctx); }
int32_t menu_Layer0_RefreshPage(const EvthContext* ctx) { return refresh_page(ctx); }

// ---- layer 2 ---------------------------------------------------------------------------------------

// The value list's window: with more than 6 values the cursor row lines up with the parent's
// row on layer 1 as far as the list allows.
int32_t menu_Layer2_InitCursor() {
    int32_t count = MENU_TMenu_Layer2_GetItemCount();
    int32_t position = MENU_TMenu_Layer2_GetCursor();
    int32_t parent = MENU_TMenu_Layer1_GetCursor();
    int32_t l1_start = 0, l1_end = -1;
    MENU_TMenu_Layer1_GetWindow(&l1_start, &l1_end);
    MENU_TRACE("item_count = %d", static_cast<uint32_t>(count));
    MENU_TRACE("position = %d, parent_position = %d", static_cast<uint32_t>(position));
    MENU_TRACE("upper_space = %d, lower_space = %d", static_cast<uint32_t>(parent - l1_start));
    MENU_TRACE("parent_draw_start = %d, parent_draw_end = %d", static_cast<uint32_t>(l1_start));
    if (l1_start < 0) {
        MENU_TRACE("menu_Layer2_InitCursor unexpected error 1");
        return 1;
    }
    if (MENU_TMenu_Layer2_GetScrollMode() == 0) return 0;
    int32_t start = l1_start + position - parent;
    if (start > count - MENU_WINDOW_ROWS) start = count - MENU_WINDOW_ROWS;
    if (start < 0) start = 0;
    MENU_TMenu_Layer2_SetWindow(start, start + MENU_WINDOW_ROWS - 1);
    return 0;
}

int32_t menu_Layer2_HandleEntry(const EvthContext*) {
    stop_help_timer();
    if (menu_Layer2_InitCursor() != 0) return 1;
    return draw();
}
// A colour value under the cursor is previewed: the list below is drawn again with it.
static int32_t layer2_move(int32_t step) {
    menu_Layer2_UpdatePosition(step);
    if (MENU_TMenu_Layer2_GetParent() == kItemUiColor) {
        const MenuItem* value = MENU_TMenuItem_GetMenuItem(MENU_TMenu_Layer2_GetItem(MENU_TMenu_Layer2_GetCursor()));
        if (value != nullptr) menu_LinkColour(static_cast<uint8_t>(value->value));
        menu_View_SetLayer2Redraw();
    }
    return feedback(kSoundList, step < 0 ? 4 : 5, draw());
}
int32_t menu_Layer2_HandleKeyUp(const EvthContext*) { return layer2_move(-1); }
int32_t menu_Layer2_HandleKeyDown(const EvthContext*) { return layer2_move(1); }
int32_t menu_Layer2_HandleDial(const EvthContext* ctx) { return layer2_move(dial_step(event_of(ctx))); }
int32_t menu_Layer2_HandleSK1(const EvthContext*) {
    return feedback(kSoundList, kFeedbackBack, post(MENU_EVENT_LAYER1));
}
int32_t menu_Layer2_GotoLayer1(const EvthContext*) { return post(MENU_EVENT_LAYER1); }
// A medium that comes or goes, or the stabiliser's fault, may change the values: back to the
// list, which shows them anew.
int32_t menu_Layer2_HandleMountMedia(const EvthContext* ctx) { return menu_Layer2_GotoLayer1(ctx); }
int32_t menu_Layer2_HandleUnMountMedia(const EvthContext* ctx) { return menu_Layer2_GotoLayer1(ctx); }
int32_t menu_Layer2_HandleAsHwCrush(const EvthContext* ctx) { return menu_Layer2_GotoLayer1(ctx); }

static int32_t layer2_set() {
    int32_t parent = MENU_TMenu_Layer2_GetParent();
    int32_t position = MENU_TMenu_Layer2_GetCursor();
    const MenuItem* value = MENU_TMenuItem_GetMenuItem(MENU_TMenu_Layer2_GetItem(position));
    if (value == nullptr || MENU_TMenuItem_GetMenuItem(parent) == nullptr) return 1;
    if (MENU_TMenu_Layer2_GetItemFlag(position) != 0) return dlg_DrawReq_InvGuide(kGuideInvalid) == 0 ? 0 : 1;
    if (parent == MENU_ITEM_ID_FOLDER_NAME) {
        MENU_TMenu_SetLastExecuteMenuItemId(parent);
        return post(MENU_EVENT_ITEM_BRANCH);
    }
    if (parent == MENU_ITEM_ID_SELECT_FOLDER) return menu_Layer2_SelectFolder(value->id) == 1 ? 0 : 1;
    uint8_t chosen = static_cast<uint8_t>(value->value);
    if (parent == MENU_ITEM_ID_FILE_NUMBER || parent == kItemColorSpace) {
        if (MENU_TMenuItem_SetSettingValue(parent, chosen) == 0) return 1;
        if (parent == MENU_ITEM_ID_FILE_NUMBER && chosen == 2) FILE_CTRL_ResetFileNo();
        if (parent == kItemColorSpace) FILE_CTRL_SetRgbMode(chosen == 1 ? 1 : 0);
        return post(MENU_EVENT_LAYER1);
    }
    if (MENU_TMenuItem_SetSettingValue(parent, chosen) == 0) return 1;
    if (parent == MENU_ITEM_ID_LANGUAGE) DRAW_OSD_SetTextMode(chosen);
    if (parent == kItemQuickFunction1 || parent == kItemQuickFunction2 || parent == kItemQuickFunction3 ||
        std::string_view(value->name) == "MENU_ITEM_ID_SKCENTER_CUSTOMFUNCTION_QUICKFN")
        appStg_ClearQuickFuncState();
    if (std::string_view(value->name) == "MENU_ITEM_ID_REMEMBERLASTMENU_OFF") {
        for (int32_t tab = 1; tab <= 5; ++tab) STG_SetValue(STG_MODE_USER, kCountSettings[tab], 255);
        for (Remembered& r : s_listener.tabs) r = Remembered{};
    }
    return post(MENU_EVENT_LAYER1);
}
int32_t menu_Layer2_HandleKeySet(const EvthContext*) { return feedback(kSoundList, kFeedbackSet, layer2_set()); }

// ---- branch states ---------------------------------------------------------------------------------

int32_t tabMenu_ItemBranchStateEntry(const EvthContext*) {
    int32_t id = MENU_TMenu_GetLastExecuteMenuItemId();
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    if (item == nullptr) return 1;
    if (item->kind == MENU_KIND_EXTENDED) return post(MENU_EVENT_SETTING_BRANCH);
    static constexpr struct {
        int32_t item;
        uint32_t event;
        int32_t dialog;
    } kBranches[] = {
        {MENU_ITEM_ID_FOLDER_NAME, 9018, 0}, {MENU_ITEM_ID_LANGUAGE, 9015, 0}, {MENU_ITEM_ID_NEW_FOLDER, 9013, 0},
        {364, 9019, 1804},                   {365, 9016, 0},                   {MENU_ITEM_ID_RESET_DEFAULT, 9011, 0},
        {MENU_ITEM_ID_FORMAT, 9010, 0},      {MENU_ITEM_ID_MEDIA_FREESPACE, 9211, 282}, {369, 9221, 0},
        {MENU_ITEM_ID_SELECT_FOLDER, 9014, 0},
    };
    for (const auto& b : kBranches) {
        if (b.item != id) continue;
        if (b.dialog != 0) MENU_TMenu_SetLastDialogId(b.dialog);
        return post(b.event);
    }
    MENU_TRACE("BRANCH NOT FOUND: MENU_ITEM_ID = %d, BRANCH STATE = %s", static_cast<uint32_t>(id));
    return 1;
}

// ---- help guide ------------------------------------------------------------------------------------

namespace {

// The item under the cursor of the current page and whether it is grayed: 0 when none.
int32_t item_under_cursor(int32_t* grayed) {
    *grayed = 0;
    switch (evth_GetNowState(APP_TYPE_MENU)) {
        case 556: return MENU_TMenu_Layer0_GetItem(MENU_TMenu_Layer0_GetPosition());
        case 502:
        case 504: *grayed = MENU_TMenu_Layer1_GetItemFlag(MENU_TMenu_Layer1_GetCursor()); return MENU_TMenu_Layer1_GetSelectedItem();
        case 503: {
            int32_t position = MENU_TMenu_Layer2_GetCursor();
            *grayed = MENU_TMenu_Layer2_GetItemFlag(position);
            return MENU_TMenu_Layer2_GetItem(position);
        }
        default: return 0;
    }
}

}  // namespace

// The cursor moved: the help timer starts again and the guide shown goes.
int32_t menu_HelpGuide_CursorMoved(const EvthContext*) {
    if (APP_ArmDlgTimer() != 0) return 1;
    dlg_EraseGuide();
    return 0;
}

// The help timer ran out: the guide of the item under the cursor, unless another timer was
// armed since.
int32_t menu_HelpGuide_TimeOut(const EvthContext* ctx) {
    uint8_t sequence = ctx != nullptr && ctx->event_data != nullptr ? ctx->event_data[0] : 0;
    if (APP_CheckDlgTimerType(sequence) == 1) return 0;
    int32_t grayed = 0;
    int32_t help = MENU_TMenuItem_GetHelpId(item_under_cursor(&grayed));
    if (help <= 0) return 0;
    uint16_t id = static_cast<uint16_t>(help);
    return (grayed != 0 ? dlg_DrawReq_FnGuideEx(id) : dlg_DrawReq_FnGuide(id)) == 0 ? 0 : 1;
}

// ---- setting branch ----------------------------------------------------------------------------------

int32_t tabMenu_StgBranchStateEntry(const EvthContext*) {
    int32_t id = MENU_TMenu_GetLastExecuteMenuItemId();
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
    if (item == nullptr) return 1;
    static constexpr struct {
        const char* name;
        int32_t kind;
    } kScreens[] = {
        {"EX_PLAY_MAGNI", 27},      {"EX_PLAY_PRINT", 22},        {"EX_VOLUME", 17},          {"EX_PLAY_ROTATE", 21},
        {"EX_AREA", 39},            {"EX_PLAY_MODE", 34},         {"EX_PLAY_SLIDESHOW", 28},  {"EX_DATETIME", 13},
        {"EX_PLAY_DATE", 25},       {"EX_CEC_PLAY_DATE", 25},     {"EX_PLAY_FOLDER", 26},     {"EX_CEC_PLAY_FOLDER", 26},
        {"EX_CEC_PLAY_SINGLE", 23}, {"EX_CEC_PLAY_MODE", 35},     {"EX_CEC_PLAY_SLIDESHOW", 30},
        {"EX_CEC_PLAY_INDEX", 36},  {"EX_CEC_PLAY_DELETE", 29},   {"EX_ISO", 8},              {"EX_WB", 3},
        {"EX_MONITORBRIGHTNESS", 12}, {"EX_PLAY_DELETE", 19},     {"EX_PLAY_INDEX", 24},      {"EX_PLAY_PROTECT", 20},
        {"EX_DRIVE", 7},            {"EX_EXPOSURE_LEVEL", 9},     {"EX_EXPOSURE_MODE", 4},    {"EX_FLASH", 1},
        {"EX_FLASH_LEVEL", 11},     {"EX_AFAREA", 5},             {"PHASE_AFAREA", 5},        {"EX_CREATIVESTYLE", 10},
        {"EX_DR", 6},
    };
    std::string_view name = item->name;
    if (name.starts_with("MENU_ITEM_ID_")) name.remove_prefix(13);
    for (const auto& s : kScreens) {
        if (name != s.name) continue;
        MENU_TRACE("MENU_ITEM_ID = %d, BRANCH STATE = %s", static_cast<uint32_t>(id));
        menu_HandOverToSettings(s.kind);
        return 0;
    }
    MENU_TRACE("MENU_ITEM_ID = %d, BRANCH STATE = %s", static_cast<uint32_t>(id));
    if (name == "EX_PLAY_S3D") APP_TransToPlay(29);
    else if (name == "EX_CEC_PLAY_S3D") APP_TransToPlay(30);
    else if (name == "REPAIR") APP_TransToRepair(5);
    else if (name == "EX_DIGITALZOOM") APP_TransToRec(2);
    else if (name == "EX_HELPGUIDE") APP_TransToPlayApp(25);
    else {
        MENU_TRACE("BRANCH NOT FOUND: MENU_ITEM_ID = %d, BRANCH STATE = %s", static_cast<uint32_t>(id));
        return 1;
    }
    return 0;
}

// ---- the listener ------------------------------------------------------------------------------------

int32_t evth_MenuListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    int32_t params[EVTH_PARAM_MAX] = {};
    int32_t n = count < EVTH_PARAM_MAX ? count : EVTH_PARAM_MAX;
    for (int32_t i = 0; i < n; ++i) {
        if (QvEvent_getParam(event, i, &params[i]) != QV_OK) params[i] = 0;
    }
    APP_SetListenerKeyTable(2, n, params, engine);
    uint32_t id = static_cast<uint32_t>(params[0]);
    if (id == EVTH_EVENT_STATE_ENTRY) {
        if (params[1] == 501) {
            s_listener.pendingPowerOff = false;
            s_listener.pendingUsb = false;
        }
        if (s_listener.pendingUsb) {
            s_listener.pendingUsb = false;
            evth_PostQvtEvent(engine, 3801);
        }
        if (s_listener.pendingPowerOff) {
            s_listener.pendingPowerOff = false;
            evth_PostQvtEvent(engine, 3302);
        }
    }
    // The layer states are this table's, the start, dialog and model states the common model's.
    int32_t state = id == EVTH_EVENT_STATE_ENTRY ? params[1] : evth_GetNowState(APP_TYPE_MENU);
    const EvthStateRow* table = appTabMenu_StateTbl;
    for (const EvthStateRow* row = appTabMenu_MdlStateTbl; row->state != 0; ++row)
        if (row->state == static_cast<uint32_t>(state)) table = appTabMenu_MdlStateTbl;
    int32_t result = evth_StateDispatch(user, engine, count, event, user2, table, APP_TYPE_MENU, 1);
    if (result == 0) return 0;
    if (id == 3801) s_listener.pendingUsb = true;
    if (id == 3302) s_listener.pendingPowerOff = true;
    return static_cast<int32_t>(id);
}

// ---- the state table -------------------------------------------------------------------------------

namespace {

template <size_t N>
constexpr EvthHandlerTable table_of(const std::array<EvthHandlerRow, N>& rows, const EvthHandlerTable* parent) {
    return EvthHandlerTable{rows.data(), static_cast<uint32_t>(N), parent};
}

// The events every page shares: the common model's.
constexpr std::array<EvthHandlerRow, 2> kSharedRows = {{
    {3713, appTabMenu_CmnMdl_PushMenuKey}, {4235, nothing},
}};
constexpr EvthHandlerTable kShared = {kSharedRows.data(), static_cast<uint32_t>(kSharedRows.size()),
                                      &appTabMenu_CmnMdl_EventTbl};

constexpr std::array<EvthHandlerRow, 31> kLayer0Rows = {{
    {EVTH_EVENT_STATE_ENTRY, menu_Layer0_HandleEntry},
    {3121, menu_Layer0_HandleKeyUp}, {3123, menu_Layer0_HandleKeyUp},
    {3124, menu_Layer0_HandleKeyDown}, {3126, menu_Layer0_HandleKeyDown},
    {3127, menu_Layer0_HandleKeyLeft}, {3129, menu_Layer0_HandleKeyLeft},
    {3130, menu_Layer0_HandleKeyRight}, {3132, menu_Layer0_HandleKeyRight},
    {3402, menu_Layer0_HandleDialLeft}, {3401, menu_Layer0_HandleDialRight},
    {3133, menu_Layer0_HandleKeySet}, {3715, menu_Layer0_HandleKeySet},
    {3716, menu_Layer0_HandleKeyUp}, {3717, menu_Layer0_HandleKeyUp},
    {3718, menu_Layer0_HandleKeyDown}, {3719, menu_Layer0_HandleKeyDown},
    {3720, menu_Layer0_HandleKeyLeft}, {3721, menu_Layer0_HandleKeyLeft},
    {3722, menu_Layer0_HandleKeyRight}, {3723, menu_Layer0_HandleKeyRight},
    {4021, menu_Layer0_HandleMountMedia}, {4023, menu_Layer0_HandleMountMedia},
    {4022, menu_Layer0_HandleUnMountMedia}, {4202, menu_Layer0_HandleAsHwCrush}, {4201, menu_Layer0_HandleAsHwOK},
    {4182, menu_Layer0_RefreshPage},
    {4231, menu_HelpGuide_TimeOut}, {4230, menu_HelpGuide_CursorMoved}, {4235, nothing},
    {3101, appTabMenu_CmnMdl_PushMenuKey},
}};
constexpr std::array<EvthHandlerRow, 25> kLayer1Rows = {{
    {EVTH_EVENT_STATE_ENTRY, menu_Layer1_HandleEntry},
    {3121, menu_Layer1_HandleKeyUp}, {3123, menu_Layer1_HandleKeyUp},
    {3124, menu_Layer1_HandleKeyDown}, {3126, menu_Layer1_HandleKeyDown},
    {3402, menu_Layer1_HandleDial}, {3401, menu_Layer1_HandleDial},
    {3133, menu_Layer1_HandleKeySet}, {3715, menu_Layer1_HandleKeySet},
    {3101, menu_Layer1_HandleSK1},
    {3716, menu_Layer1_HandleKeyUp}, {3717, menu_Layer1_HandleKeyUp},
    {3718, menu_Layer1_HandleKeyDown}, {3719, menu_Layer1_HandleKeyDown},
    {4021, menu_Layer1_HandleMountMedia}, {4023, menu_Layer1_HandleMountMedia},
    {4022, menu_Layer1_HandleUnMountMedia},
    {4202, menu_Layer1_HandleAsHwCrush}, {4201, menu_Layer1_HandleAsHwOK},
    {4235, menu_Layer1_HandleMountMedia}, {4182, menu_Layer1_HdmiReqRedraw},
    {4143, [](const EvthContext*) { return dlg_EraseGuide() == 0 ? 0 : 1; }},
    {4231, menu_HelpGuide_TimeOut}, {4230, menu_HelpGuide_CursorMoved},
    {3713, appTabMenu_CmnMdl_PushMenuKey},
}};
// The CEC list: layer 1 without SK1, with the remote's keys.
constexpr std::array<EvthHandlerRow, 20> kCecRows = {{
    {EVTH_EVENT_STATE_ENTRY, menu_Layer1_HandleEntry},
    {3121, menu_Layer1_HandleKeyUp}, {3123, menu_Layer1_HandleKeyUp},
    {3124, menu_Layer1_HandleKeyDown}, {3126, menu_Layer1_HandleKeyDown},
    {3402, menu_Layer1_HandleDial}, {3401, menu_Layer1_HandleDial},
    {3133, menu_Layer1_HandleKeySet}, {3752, menu_Layer1_HandleKeySet},
    {3753, menu_Layer1_HandleKeyUp}, {3754, menu_Layer1_HandleKeyUp},
    {3755, menu_Layer1_HandleKeyDown}, {3756, menu_Layer1_HandleKeyDown},
    {4021, menu_Layer1_HandleMountMedia}, {4023, menu_Layer1_HandleMountMedia},
    {4202, menu_Layer1_HandleAsHwCrush}, {4201, menu_Layer1_HandleAsHwOK},
    {4235, menu_Layer1_HandleMountMedia}, {4231, menu_HelpGuide_TimeOut}, {4230, menu_HelpGuide_CursorMoved},
}};
constexpr std::array<EvthHandlerRow, 23> kLayer2Rows = {{
    {EVTH_EVENT_STATE_ENTRY, menu_Layer2_HandleEntry},
    {3121, menu_Layer2_HandleKeyUp}, {3123, menu_Layer2_HandleKeyUp},
    {3124, menu_Layer2_HandleKeyDown}, {3126, menu_Layer2_HandleKeyDown},
    {3402, menu_Layer2_HandleDial}, {3401, menu_Layer2_HandleDial},
    {3133, menu_Layer2_HandleKeySet}, {3715, menu_Layer2_HandleKeySet},
    {3101, menu_Layer2_HandleSK1}, {3713, menu_Layer2_HandleSK1},
    {3716, menu_Layer2_HandleKeyUp}, {3717, menu_Layer2_HandleKeyUp},
    {3718, menu_Layer2_HandleKeyDown}, {3719, menu_Layer2_HandleKeyDown},
    {4021, menu_Layer2_HandleMountMedia}, {4023, menu_Layer2_HandleMountMedia}, {4022, menu_Layer2_HandleUnMountMedia},
    {4202, menu_Layer2_HandleAsHwCrush}, {4656, menu_Layer2_GotoLayer1}, {4235, menu_Layer2_GotoLayer1},
    {4231, menu_HelpGuide_TimeOut}, {4230, menu_HelpGuide_CursorMoved},
}};
constexpr std::array<EvthHandlerRow, 1> kItemBranchRows = {{{EVTH_EVENT_STATE_ENTRY, tabMenu_ItemBranchStateEntry}}};
constexpr std::array<EvthHandlerRow, 1> kStgBranchRows = {{{EVTH_EVENT_STATE_ENTRY, tabMenu_StgBranchStateEntry}}};

constexpr EvthHandlerTable kLayer0 = table_of(kLayer0Rows, &kShared);
constexpr EvthHandlerTable kLayer1 = table_of(kLayer1Rows, &kShared);
constexpr EvthHandlerTable kCec = table_of(kCecRows, &kShared);
constexpr EvthHandlerTable kLayer2 = table_of(kLayer2Rows, &kShared);
constexpr EvthHandlerTable kItemBranch = table_of(kItemBranchRows, &kShared);
constexpr EvthHandlerTable kStgBranch = table_of(kStgBranchRows, &kShared);

}  // namespace

const EvthStateRow appTabMenu_StateTbl[] = {
    {556, &kLayer0},      {502, &kLayer1},   {504, &kCec},
    {503, &kLayer2},      {505, &kItemBranch},  {506, &kStgBranch}, {0, nullptr},
};
