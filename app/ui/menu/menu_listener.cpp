// The menu's layer handlers and its state table: keys move the model's cursors and the
// handlers post the scene events that take the menu scenario to its next state.
#include <array>
#include <string_view>

#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/menu_listener.h"
#include "platform/sys/sys.h"

namespace {

constexpr uint16_t kLog = APP_LOG_MODULE_MENU;
constexpr int64_t kDialLockNs = 100 * 1000000LL;
constexpr uint16_t kGuideInvalid = 3351;
constexpr uint16_t kDialogRecording = 3586;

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
};

ListenerState s_listener;

void info(const char* text, uint32_t value = 0) { APP_LogInf(kLog, 0, 0, value, text); }

int32_t post(uint32_t event) {
    QvEngineContext* context = APP_GetCurrentContext();
    if (context == nullptr) return 1;
    return evth_PostQvtEvent(context, event) == QV_OK ? 0 : 1;
}

int32_t read(int32_t setting) {
    uint8_t v = 0;
    return STG_GetValue(0, setting, &v) == 0 ? v : -1;
}

int32_t draw() { return appTabMenu_CmnMdl_DrawRequest(); }

int32_t layer0_step(int32_t column, int32_t row) {
    MENU_TMenu_Layer0_Move(column, row);
    return draw();
}

int32_t layer1_step(int32_t step) {
    menu_Layer1_UpdatePosition(step, 0);
    return draw();
}

int32_t layer2_step(int32_t step) {
    menu_Layer2_UpdatePosition(step);
    return draw();
}

// The dial's direction on layer 1 and 2: 3401 is down unless the wheel is reversed.
int32_t dial_step(uint32_t event) {
    int32_t step = event == 3401 ? 1 : -1;
    return read(STG_PARAM_ID_WHEEL_REVERSE) == 16 ? -step : step;
}

uint32_t event_of(const EvthContext* ctx) {
    return ctx != nullptr && ctx->params != nullptr && ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
}

int32_t nothing(const EvthContext*) { return 0; }

}  // namespace

// ---- drawing ---------------------------------------------------------------------------------------

int32_t appTabMenu_CmnMdl_DrawRequest() {
    ViewRequest request{0, MENU_VIEW_KIND, nullptr, nullptr};
    if (view_SendRequest(&request) != 0) {
        info("appTabMenu_CmnMdl_DrawRequest: refused");
        return 1;
    }
    return 0;
}

void appTabMenu_ResetListener() { s_listener = ListenerState{}; }

// ---- layer 0 ---------------------------------------------------------------------------------------

int32_t menu_Layer0_HandleEntry(const EvthContext*) {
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

int32_t menu_Layer0_HandleKeySet(const EvthContext*) {
    int32_t position = MENU_TMenu_Layer0_GetPosition();
    STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MENU_LAYER1_CURSOR, static_cast<uint8_t>(position + 1));
    int32_t item = MENU_TMenu_Layer0_GetItem(position);
    if (item == MENU_ITEM_ID_LAYER0_MODE) {
        APP_TransToStgMenu(37);
        return 0;
    }
    if (item == 0) return 1;
    MENU_TMenu_SetLastExecuteMenuItemId(item);
    if (MENU_TMenu_SelectLayer0(position) == 0) return 1;
    return post(MENU_EVENT_LAYER1);
}

// ---- layer 1 ---------------------------------------------------------------------------------------

int32_t menu_Layer1_HandleEntry(const EvthContext*) {
    int32_t tab = MENU_TMenu_Layer0_GetPosition();
    if (tab < 0 || tab > 5) {
        info("illigal condition");
        return 1;
    }
    int32_t count = MENU_TMenu_Layer1_GetItemCount();
    Remembered& r = s_listener.tabs[tab];
    int32_t remember = read(STG_PARAM_ID_MENU_START) == 1;
    bool restored = false;
    if (remember && r.available != 0 && r.count == count) {
        MENU_TMenu_Layer1_SetPosition(r.position);
        restored = true;
    } else {
        r.available = 0;
    }
    if (!restored && MENU_TMenu_Layer1_GetPosition() == 0) {
        int32_t position = read(kCursorSettings[tab]) - 1;
        int32_t stored = read(kCountSettings[tab]) - 1;
        if (remember && stored == count && position >= 0 && position < count) {
            info("backup avaliable\n");
            MENU_TMenu_Layer1_SetPosition(position);
        } else {
            MENU_TMenu_Layer1_SetPosition(0);
        }
    }
    const MenuItem* item = MENU_TMenuItem_GetMenuItem(MENU_TMenu_Layer1_GetSelectedItem());
    if (item != nullptr && item->kind == MENU_KIND_HEADER) menu_Layer1_UpdatePosition(1, 0);
    return draw();
}

int32_t menu_Layer1_HandleKeyUp(const EvthContext*) { return layer1_step(-1); }
int32_t menu_Layer1_HandleKeyDown(const EvthContext*) { return layer1_step(1); }
int32_t menu_Layer1_HandleDial(const EvthContext* ctx) { return layer1_step(dial_step(event_of(ctx))); }

int32_t menu_Layer1_HandleKeySet(const EvthContext*) {
    int32_t tab = MENU_TMenu_Layer0_GetPosition();
    int32_t position = MENU_TMenu_Layer1_GetPosition();
    int32_t count = MENU_TMenu_Layer1_GetItemCount();
    if (read(STG_PARAM_ID_MENU_START) == 1 && tab >= 1 && tab <= 5) {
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

int32_t menu_Layer1_HandleSK1(const EvthContext*) { return post(MENU_EVENT_LAYER0); }
int32_t menu_Layer1_HandleMountMedia(const EvthContext*) { return draw(); }
int32_t menu_Layer1_HandleUnMountMedia(const EvthContext*) { return draw(); }

// ---- layer 2 ---------------------------------------------------------------------------------------

int32_t menu_Layer2_HandleEntry(const EvthContext*) { return draw(); }
int32_t menu_Layer2_HandleKeyUp(const EvthContext*) { return layer2_step(-1); }
int32_t menu_Layer2_HandleKeyDown(const EvthContext*) { return layer2_step(1); }
int32_t menu_Layer2_HandleDial(const EvthContext* ctx) { return layer2_step(dial_step(event_of(ctx))); }
int32_t menu_Layer2_HandleSK1(const EvthContext*) { return post(MENU_EVENT_LAYER1); }
int32_t menu_Layer2_GotoLayer1(const EvthContext*) { return post(MENU_EVENT_LAYER1); }

int32_t menu_Layer2_HandleKeySet(const EvthContext*) {
    int32_t parent = MENU_TMenu_Layer2_GetParent();
    int32_t position = MENU_TMenu_Layer2_GetPosition();
    const MenuItem* value = MENU_TMenuItem_GetMenuItem(MENU_TMenu_Layer2_GetItem(position));
    if (value == nullptr || MENU_TMenuItem_GetMenuItem(parent) == nullptr) return 1;
    if (MENU_TMenu_Layer2_GetItemFlag(position) != 0) return dlg_DrawReq_InvGuide(kGuideInvalid) == 0 ? 0 : 1;
    if (parent == MENU_ITEM_ID_FOLDER_NAME) {
        MENU_TMenu_SetLastExecuteMenuItemId(parent);
        return post(MENU_EVENT_ITEM_BRANCH);
    }
    if (parent == MENU_ITEM_ID_SELECT_FOLDER) return 1;  // the folder model assigns it
    if (MENU_TMenuItem_SetSettingValue(parent, static_cast<uint8_t>(value->value)) == 0) return 1;
    if (std::string_view(value->name) == "MENU_ITEM_ID_REMEMBERLASTMENU_OFF") {
        for (int32_t tab = 1; tab <= 5; ++tab) STG_SetValue(STG_MODE_USER, kCountSettings[tab], 255);
        for (Remembered& r : s_listener.tabs) r = Remembered{};
    }
    return post(MENU_EVENT_LAYER1);
}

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
    info("BRANCH NOT FOUND: MENU_ITEM_ID = %d, BRANCH STATE = %s", static_cast<uint32_t>(id));
    return 1;
}

// ---- the state table -------------------------------------------------------------------------------

namespace {

template <size_t N>
constexpr EvthHandlerTable table_of(const std::array<EvthHandlerRow, N>& rows) {
    return EvthHandlerTable{rows.data(), static_cast<uint32_t>(N), nullptr};
}

constexpr std::array<EvthHandlerRow, 24> kLayer0Rows = {{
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
    {4021, nothing}, {4023, nothing}, {4022, nothing},
}};
constexpr std::array<EvthHandlerRow, 17> kLayer1Rows = {{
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
}};
constexpr std::array<EvthHandlerRow, 18> kLayer2Rows = {{
    {EVTH_EVENT_STATE_ENTRY, menu_Layer2_HandleEntry},
    {3121, menu_Layer2_HandleKeyUp}, {3123, menu_Layer2_HandleKeyUp},
    {3124, menu_Layer2_HandleKeyDown}, {3126, menu_Layer2_HandleKeyDown},
    {3402, menu_Layer2_HandleDial}, {3401, menu_Layer2_HandleDial},
    {3133, menu_Layer2_HandleKeySet}, {3715, menu_Layer2_HandleKeySet},
    {3101, menu_Layer2_HandleSK1}, {3713, menu_Layer2_HandleSK1},
    {3716, menu_Layer2_HandleKeyUp}, {3717, menu_Layer2_HandleKeyUp},
    {3718, menu_Layer2_HandleKeyDown}, {3719, menu_Layer2_HandleKeyDown},
    {4021, menu_Layer2_GotoLayer1}, {4022, menu_Layer2_GotoLayer1}, {4656, menu_Layer2_GotoLayer1},
}};
constexpr std::array<EvthHandlerRow, 1> kItemBranchRows = {{{EVTH_EVENT_STATE_ENTRY, tabMenu_ItemBranchStateEntry}}};

constexpr EvthHandlerTable kLayer0 = table_of(kLayer0Rows);
constexpr EvthHandlerTable kLayer1 = table_of(kLayer1Rows);
constexpr EvthHandlerTable kLayer2 = table_of(kLayer2Rows);
constexpr EvthHandlerTable kItemBranch = table_of(kItemBranchRows);

}  // namespace

const EvthStateRow appTabMenu_StateTbl[] = {
    {556, &kLayer0}, {502, &kLayer1}, {503, &kLayer2}, {505, &kItemBranch}, {0, nullptr},
};
