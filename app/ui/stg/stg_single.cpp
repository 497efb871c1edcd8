// The single-list recording setting screens of the list kind (ISO, flash mode, metering mode):
// one list of values whose cursor writes the value at once so that the live view follows it,
// a backup that a cancel writes back, and the quick-function jump on LEFT and RIGHT.
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"

namespace {

constexpr uint16_t kInvalidValueGuide = 3351;
constexpr uint16_t kKeysString = 2265;

const StgItem kIsoItems[] = {{0, STG_PARAM_ID_USER_ISO_NUMBER, 0, 0, nullptr},
                             {1, STG_PARAM_ID_USER_ISO_NUMBER, 56, 0, nullptr},
                             {2, STG_PARAM_ID_USER_ISO_NUMBER, 64, 0, nullptr},
                             {3, STG_PARAM_ID_USER_ISO_NUMBER, 72, 0, nullptr},
                             {4, STG_PARAM_ID_USER_ISO_NUMBER, 80, 0, nullptr},
                             {5, STG_PARAM_ID_USER_ISO_NUMBER, 88, 0, nullptr},
                             {6, STG_PARAM_ID_USER_ISO_NUMBER, 96, 0, nullptr},
                             {7, STG_PARAM_ID_USER_ISO_NUMBER, 104, 0, nullptr},
                             STG_ITEM_LIST_END};
const StgItem kFlashItems[] = {{0, STG_PARAM_ID_FLASH_SETTING, 1, 0, nullptr},
                               {1, STG_PARAM_ID_FLASH_SETTING, 16, 0, nullptr},
                               {2, STG_PARAM_ID_FLASH_SETTING, 17, 0, nullptr},
                               {3, STG_PARAM_ID_FLASH_SETTING, 18, 0, nullptr},
                               {4, STG_PARAM_ID_FLASH_SETTING, 19, 0, nullptr},
                               STG_ITEM_LIST_END};
const StgItem kMeterItems[] = {{0, STG_PARAM_ID_METERING_MODE, 1, 0, nullptr},
                               {1, STG_PARAM_ID_METERING_MODE, 2, 0, nullptr},
                               {2, STG_PARAM_ID_METERING_MODE, 3, 0, nullptr},
                               STG_ITEM_LIST_END};

struct Member {
    uint32_t init_state, layer_state;
    const StgItem* items;
    uint8_t window;
    bool entry_check;    // the screen is refused while its setting is disabled
    bool check_enabled;  // a disabled value is shown but neither written nor confirmed
    uint16_t title;      // string of the panel's title
    uint16_t first_name; // string of the first row's name
    uint16_t first_guide;
};
// ISO's help guides are 513-520 in list order, the flash mode's 769-773, metering's 1537-1539.
const Member kMembers[] = {
    {3333, 3334, kIsoItems, 5, true, true, 830, 952, 513},
    {3342, 3343, kFlashItems, 5, false, true, 765, 960, 769},
    {3345, 3346, kMeterItems, 3, false, false, 827, 965, 1537},
};
constexpr int32_t kMembersCount = 3;

StgScreenSts s_single_sts[kMembersCount];
int32_t s_current = 0;  // the member the state belongs to

int32_t member_of_state(uint32_t state) {
    for (int32_t i = 0; i < kMembersCount; ++i)
        if (kMembers[i].init_state == state || kMembers[i].layer_state == state) return i;
    return -1;
}

const StgItem& cursor_item(int32_t m) { return kMembers[m].items[s_single_sts[m].cursor1]; }

bool cursor_enabled(int32_t m) {
    const StgItem& item = cursor_item(m);
    return !kMembers[m].check_enabled ||
           STG_IsValueEnabled(static_cast<int32_t>(item.setting), static_cast<uint8_t>(item.value)) == 1;
}

int32_t member_now() {
    int32_t m = member_of_state(static_cast<uint32_t>(evth_GetNowState(APP_TYPE_STG)));
    return m < 0 ? s_current : m;
}

int32_t sl_init(const EvthContext* ctx) {
    int32_t m = member_of_state(static_cast<uint32_t>(evth_GetNowState(APP_TYPE_STG)));
    if (m < 0) return 1;
    s_current = m;
    const Member& member = kMembers[m];
    appstg_TraceIn("evth_single_InitStateEntry");
    if (member.entry_check && STG_IsEnabled(static_cast<int32_t>(member.items[0].setting)) == 0) {
        APP_SetInvalidityType(2);
        return evth_stgcmn_ChgRecNormal(ctx);
    }
    s_single_sts[m] = StgScreenSts{};
    s_single_sts[m].levels = 1;
    uint8_t windows[3] = {member.window, 0, 0};
    mdl_stgcmn_InitScreenSts(member.items, windows, &s_single_sts[m]);
    mdl_stgcmn_BackupSetting(member.items);
    if (!appstg_IsQuickFunctionTrans()) appstg_SetAnimKind(0);
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}

int32_t sl_layer_entry(const EvthContext*) {
    s_current = member_now();
    return view_stg_SendRequest(0) != 0 ? 1 : 0;
}

int32_t sl_move(bool forwards, uint32_t key) {
    int32_t m = member_now();
    const Member& member = kMembers[m];
    uint8_t windows[3] = {member.window, 0, 0};
    if (forwards) {
        mdl_stgcmn_CursorNextScreenStsLevel1(member.items, windows, &s_single_sts[m]);
    } else {
        mdl_stgcmn_CursorPrevScreenStsLevel1(member.items, windows, &s_single_sts[m]);
    }
    appstg_SetAnimKind(forwards ? -1 : 1);
    if (cursor_enabled(m)) mdl_stgcmn_ApplyScreenSts(member.items, &s_single_sts[m]);
    if (view_stg_SendRequest(0) != 0) return 1;
    appstg_SetKeySound(key);
    return 0;
}
int32_t sl_up(const EvthContext*) { return sl_move(false, STG_KEY_UP); }
int32_t sl_down(const EvthContext*) { return sl_move(true, STG_KEY_DOWN); }
int32_t sl_left(const EvthContext* ctx) {
    return appstg_IsQuickFunctionTrans() ? evth_stgcmn_JumpQuickFunction(ctx, -1) : 0;
}
int32_t sl_right(const EvthContext* ctx) {
    return appstg_IsQuickFunctionTrans() ? evth_stgcmn_JumpQuickFunction(ctx, 1) : 0;
}

int32_t sl_set(const EvthContext* ctx) {
    int32_t m = member_now();
    appstg_SetKeySound(STG_KEY_SET);
    if (!cursor_enabled(m)) return dlg_DrawReq_InvGuide(kInvalidValueGuide) == 0 ? 0 : 1;
    mdl_stgcmn_ApplyScreenSts(kMembers[m].items, &s_single_sts[m]);
    return evth_stgcmn_ChgRecNormal(ctx);
}

int32_t sl_cancel(const EvthContext* ctx) {
    appstg_SetKeySound(STG_KEY_CANCEL);
    mdl_stgcmn_RestoreSetting();
    return evth_stgcmn_ChgRecNormal(ctx);
}

int32_t sl_help(const EvthContext* ctx) {
    if (APP_CheckDlgTimerType(ctx->event_data[0]) != 0) return 0;
    int32_t m = member_now();
    dlg_DrawReq_FnGuide(static_cast<uint16_t>(kMembers[m].first_guide + s_single_sts[m].cursor1));
    return 0;
}

constexpr EvthHandlerRow kSlInit[] = {{EVTH_EVENT_STATE_ENTRY, sl_init}};
constexpr EvthHandlerRow kSlLayer[] = {
    {EVTH_EVENT_STATE_ENTRY, sl_layer_entry}, {STG_EV_KEY_UP_ON, sl_up},
    {STG_EV_KEY_UP_REP, sl_up},               {STG_EV_DIAL_FRONT_MINUS, sl_up},
    {STG_EV_KEY_DOWN_ON, sl_down},            {STG_EV_KEY_DOWN_REP, sl_down},
    {STG_EV_DIAL_FRONT_PLUS, sl_down},        {STG_EV_KEY_LEFT_ON, sl_left},
    {STG_EV_KEY_LEFT_REP, sl_left},           {STG_EV_KEY_RIGHT_ON, sl_right},
    {STG_EV_KEY_RIGHT_REP, sl_right},         {STG_EV_KEY_SET, sl_set},
    {STG_EV_KEY_MENU, sl_cancel},             {STG_EV_HELPGUIDE_TIMEOUT, sl_help},
    {3065, evth_stgcmn_ChgRecNormal},         {3855, evth_stgcmn_jobFuncNOP},
};

}  // namespace

const EvthHandlerTable kStgSingleInitTable = evth_Table(kSlInit);
const EvthHandlerTable kStgSingleLayerTable = evth_Table(kSlLayer, &kStgRecExitTable);

int32_t appStg_SingleCursor(uint32_t state) {
    int32_t m = member_of_state(state);
    return m < 0 ? -1 : s_single_sts[m].cursor1;
}

// The panel's title, the rows around the cursor (a disabled value in grey) and the keys.
int32_t view_single_Layer1() {
    int32_t m = member_now();
    const Member& member = kMembers[m];
    int32_t count = mdl_stgcmn_ItemCount(member.items);
    int32_t rc = view_stg_PanelTitle(member.title);
    int32_t shown = count < 5 ? count : 5;
    for (int32_t slot = 0; slot < 5; ++slot) {
        if (slot >= shown) {
            rc |= view_stg_PanelRow(slot, 0, false, false);
            continue;
        }
        int32_t row = ((s_single_sts[m].cursor1 + slot - shown / 2) % count + count) % count;
        const StgItem& item = member.items[row];
        bool enabled = !member.check_enabled ||
                       STG_IsValueEnabled(static_cast<int32_t>(item.setting), static_cast<uint8_t>(item.value)) == 1;
        rc |= view_stg_PanelRow(slot, static_cast<uint16_t>(member.first_name + row), row == s_single_sts[m].cursor1, !enabled);
    }
    rc |= view_stg_PanelValue(0, nullptr, nullptr, false);
    rc |= view_stg_PanelKeys(kKeysString);
    appstg_SetAnimKind(0);
    return rc != 0 ? 1 : 0;
}
