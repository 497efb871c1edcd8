// The single-list recording setting screens (ISO, flash mode, metering, AF mode, AF area, face
// detection, exposure and flash compensation): one list of values whose cursor writes the value
// at once so that the live view follows it, a backup that a cancel writes back where the screen
// keeps one, and the quick-function jump on LEFT and RIGHT.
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

// How a member's cursor keys move: a list that wraps (keys 4 and 5, the animation kind), the
// same without key sound and animation, or a scale that stops at its ends (left/right for the
// exposure compensation, up toward the last value for the flash compensation).
enum class Moves { kList, kPlainList, kScaleLeftRight, kScaleUpNext };
enum class Confirm { kCheckEnabled, kApply, kMAfArea, kKeep };
enum class Cancel { kRestore, kMenu };

struct Member {
    uint32_t init_state, layer_state;
    const StgItem* items;
    uint8_t window;
    uint32_t invalidity;  // the entry check's invalidity type (0: no entry check)
    bool check_enabled;   // a disabled value is shown but neither written nor confirmed
    bool backup;
    Moves moves;
    Confirm confirm;
    Cancel cancel;
    bool quick_jump;      // LEFT and RIGHT jump in the quick-function bar
    uint16_t title;
    uint16_t first_name;  // string of the first row's name (0: the rows' texts below)
    const char* const* texts;
    const uint16_t* guides;  // by row
};

const StgItem kAfModeItems[] = {{0, STG_PARAM_ID_AF_MODE, 17, 0, nullptr},
                                {1, STG_PARAM_ID_AF_MODE, 19, 0, nullptr},
                                {2, STG_PARAM_ID_AF_MODE, 18, 0, nullptr},
                                STG_ITEM_LIST_END};
const StgItem kPhaseAreaItems[] = {{0, STG_PARAM_ID_PHASE_AF_AREA, 1, 0, nullptr},
                                   {1, STG_PARAM_ID_PHASE_AF_AREA, 2, 0, nullptr},
                                   {2, STG_PARAM_ID_PHASE_AF_AREA, 3, 0, nullptr},
                                   STG_ITEM_LIST_END};
const StgItem kAfAreaItems[] = {{0, STG_PARAM_ID_AF_AREA, 1, 0, nullptr},
                                {1, STG_PARAM_ID_AF_AREA, 2, 0, nullptr},
                                {2, STG_PARAM_ID_AF_AREA, 4, 0, nullptr},
                                STG_ITEM_LIST_END};
const StgItem kFaceItems[] = {{0, STG_PARAM_ID_FACE_MODE, 1, 0, nullptr},
                              {1, STG_PARAM_ID_FACE_MODE, 16, 0, nullptr},
                              STG_ITEM_LIST_END};
// -2.0 EV to +2.0 EV in thirds.
#define STG_EV_ITEMS(setting)                                                                              \
    {0, setting, 80, 0, nullptr}, {1, setting, 88, 0, nullptr}, {2, setting, 96, 0, nullptr},             \
        {3, setting, 104, 0, nullptr}, {4, setting, 112, 0, nullptr}, {5, setting, 120, 0, nullptr},      \
        {6, setting, 128, 0, nullptr}, {7, setting, 136, 0, nullptr}, {8, setting, 144, 0, nullptr},      \
        {9, setting, 152, 0, nullptr}, {10, setting, 160, 0, nullptr}, {11, setting, 168, 0, nullptr},    \
        {12, setting, 176, 0, nullptr}, STG_ITEM_LIST_END
const StgItem kExpCompItems[] = {STG_EV_ITEMS(STG_PARAM_ID_EXPOSURE_COMP)};
const StgItem kFlashCompItems[] = {STG_EV_ITEMS(STG_PARAM_ID_FLASH_COMPENS)};
#undef STG_EV_ITEMS

const char* const kAfModeTexts[] = {"Single-shot AF", "Automatic AF", "Continuous AF"};
const char* const kPhaseAreaTexts[] = {"Wide", "Spot", "Local"};
const char* const kAfAreaTexts[] = {"Multi", "Center", "Flexible Spot"};
const char* const kFaceTexts[] = {"Off", "On"};
const char* const kEvTexts[] = {"-2.0EV", "-1.7EV", "-1.3EV", "-1.0EV", "-0.7EV", "-0.3EV", "0.0EV",
                                "+0.3EV", "+0.7EV", "+1.0EV", "+1.3EV", "+1.7EV", "+2.0EV"};

constexpr uint16_t kIsoGuides[] = {513, 514, 515, 516, 517, 518, 519, 520};
constexpr uint16_t kFlashGuides[] = {769, 770, 771, 772, 773};
constexpr uint16_t kMeterGuides[] = {1537, 1538, 1539};
constexpr uint16_t kAfModeGuides[] = {1793, 1794, 1795};
constexpr uint16_t kPhaseAreaGuides[] = {1028, 1029, 1030};
constexpr uint16_t kAfAreaGuides[] = {1025, 1026, 1027};
constexpr uint16_t kFaceGuides[] = {2561, 2562};

enum MemberIndex { kMIso, kMFlash, kMMeter, kMAfMode, kMAfArea, kMFace, kMExpComp, kMFlashComp, kMCount };
// The AF area's list follows AF_METHOD at every entry (its row here is the phase list's).
Member s_members[kMCount] = {
    {3333, 3334, kIsoItems, 5, 2, true, true, Moves::kList, Confirm::kCheckEnabled, Cancel::kRestore, true, 830, 952,
     nullptr, kIsoGuides},
    {3342, 3343, kFlashItems, 5, 0, true, true, Moves::kList, Confirm::kCheckEnabled, Cancel::kRestore, true, 765, 960,
     nullptr, kFlashGuides},
    {3345, 3346, kMeterItems, 3, 0, false, true, Moves::kList, Confirm::kApply, Cancel::kRestore, true, 827, 965,
     nullptr, kMeterGuides},
    {3339, 3340, kAfModeItems, 3, 0, false, false, Moves::kPlainList, Confirm::kApply, Cancel::kMenu, false, 281, 0,
     kAfModeTexts, kAfModeGuides},
    {3336, 3337, kPhaseAreaItems, 3, 0, false, true, Moves::kList, Confirm::kMAfArea, Cancel::kRestore, true, 778, 0,
     kPhaseAreaTexts, kPhaseAreaGuides},
    {3371, 3372, kFaceItems, 2, 0, false, false, Moves::kPlainList, Confirm::kApply, Cancel::kMenu, false, 651, 0,
     kFaceTexts, kFaceGuides},
    {3348, 3349, kExpCompItems, 13, 1, false, false, Moves::kScaleLeftRight, Confirm::kKeep, Cancel::kMenu, false, 538,
     0, kEvTexts, nullptr},
    {3351, 3352, kFlashCompItems, 13, 0, false, true, Moves::kScaleUpNext, Confirm::kKeep, Cancel::kRestore, true, 870,
     0, kEvTexts, nullptr},
};

StgScreenSts s_single_sts[kMCount];
int32_t s_current = 0;  // the member the state belongs to
// The AF area's saved focus position: FOCUS_FRAME with the phase list, FLEXIBLE_SPOT with the other.
uint8_t s_saved_focus = 0;
constexpr uint8_t kFocusFrameLocal = 1, kFlexibleSpotCentre = 94;
constexpr uint8_t kExpLvFinder = 16, kExpLvDirect = 33, kExpLvLive = 34;

int32_t member_of_state(uint32_t state) {
    for (int32_t i = 0; i < kMCount; ++i)
        if (s_members[i].init_state == state || s_members[i].layer_state == state) return i;
    return -1;
}

bool phase_list() { return s_members[kMAfArea].items == kPhaseAreaItems; }
uint32_t focus_setting() { return phase_list() ? STG_PARAM_ID_FOCUS_FRAME : STG_PARAM_ID_FLEXIBLE_SPOT; }

const StgItem& cursor_item(int32_t m) { return s_members[m].items[s_single_sts[m].cursor1]; }

bool row_enabled(const Member& member, const StgItem& item) {
    return !member.check_enabled ||
           STG_IsValueEnabled(static_cast<int32_t>(item.setting), static_cast<uint8_t>(item.value)) == 1;
}
bool cursor_enabled(int32_t m) { return row_enabled(s_members[m], cursor_item(m)); }

int32_t member_now() {
    int32_t m = member_of_state(static_cast<uint32_t>(evth_GetNowState(APP_TYPE_STG)));
    return m < 0 ? s_current : m;
}

// The exposure compensation's entry: refused while disabled (invalidity 1 unless the mode dial
// stands at 4); a finder that must first switch leaves through target 7 without initialising.
int32_t exp_comp_entry(const EvthContext* ctx, bool* go_on) {
    *go_on = false;
    if (STG_IsEnabled(STG_PARAM_ID_EXPOSURE_COMP) == 0) {
        uint8_t dial = 0;
        if (STG_GetValue(0, STG_PARAM_ID_MODE_DIAL, &dial) == STG_OK && dial != 4) APP_SetInvalidityType(1);
        return evth_stgcmn_ChgRecNormal(ctx);
    }
    uint8_t status = 0;
    int32_t r = STG_GetValue(0, STG_PARAM_ID_LV_OVF_STATUS, &status);
    if (r != STG_OK) return r;
    if (status == kExpLvFinder) {
        *go_on = true;
        return 0;
    }
    if (status == kExpLvDirect || status == kExpLvLive) {
        evth_stgcmn_SetTargetID(7);
        int32_t posted = evth_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
        APP_ReqResetBracket();
        return posted;
    }
    APP_ReqResetBracket();
    return 1;
}

int32_t sl_init(const EvthContext* ctx) {
    int32_t m = member_of_state(static_cast<uint32_t>(evth_GetNowState(APP_TYPE_STG)));
    if (m < 0) return 1;
    s_current = m;
    Member& member = s_members[m];
    appstg_TraceIn("evth_single_InitStateEntry");
    if (m == kMExpComp) {
        bool go_on = false;
        int32_t r = exp_comp_entry(ctx, &go_on);
        if (!go_on) return r;
    } else if (member.invalidity != 0 && STG_IsEnabled(static_cast<int32_t>(member.items[0].setting)) == 0) {
        APP_SetInvalidityType(member.invalidity);
        return evth_stgcmn_ChgRecNormal(ctx);
    }
    if (m == kMAfArea) {
        bool phase = stg_setting(STG_PARAM_ID_AF_METHOD, 1) != 2;
        member.items = phase ? kPhaseAreaItems : kAfAreaItems;
        member.texts = phase ? kPhaseAreaTexts : kAfAreaTexts;
        member.guides = phase ? kPhaseAreaGuides : kAfAreaGuides;
    }
    s_single_sts[m] = StgScreenSts{};
    s_single_sts[m].levels = 1;
    uint8_t windows[3] = {member.window, 0, 0};
    mdl_stgcmn_InitScreenSts(member.items, windows, &s_single_sts[m]);
    if (member.backup) mdl_stgcmn_BackupSetting(member.items);
    if (m == kMAfArea) {
        s_saved_focus = stg_setting(focus_setting());
        mdl_stgcmn_ApplyScreenSts(member.items, &s_single_sts[m]);
    }
    if (!appstg_IsQuickFunctionTrans() || m == kMFlash) appstg_SetAnimKind(0);
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    int32_t posted = evth_Post(ctx, QVT_STG_LAYER1_START);
    // The exposure compensation resets the bracket once it is open.
    if (m == kMExpComp) APP_ReqResetBracket();
    return posted;
}

int32_t sl_layer_entry(const EvthContext*) {
    s_current = member_now();
    return view_stg_SendRequest(0) != 0 ? 1 : 0;
}

// One step of the cursor: a list wraps, a scale stops at its ends (no move, no redraw).
int32_t sl_step(int32_t m, bool forwards, uint32_t key) {
    const Member& member = s_members[m];
    uint8_t windows[3] = {member.window, 0, 0};
    bool scale = member.moves == Moves::kScaleLeftRight || member.moves == Moves::kScaleUpNext;
    int32_t count = mdl_stgcmn_ItemCount(member.items);
    if (scale && (forwards ? s_single_sts[m].cursor1 >= count - 1 : s_single_sts[m].cursor1 <= 0)) return 0;
    if (forwards) {
        mdl_stgcmn_CursorNextScreenStsLevel1(member.items, windows, &s_single_sts[m]);
    } else {
        mdl_stgcmn_CursorPrevScreenStsLevel1(member.items, windows, &s_single_sts[m]);
    }
    if (member.moves == Moves::kList) appstg_SetAnimKind(forwards ? -1 : 1);
    if (cursor_enabled(m)) mdl_stgcmn_ApplyScreenSts(member.items, &s_single_sts[m]);
    if (view_stg_SendRequest(0) != 0) return 1;
    if (member.moves != Moves::kPlainList && member.moves != Moves::kScaleLeftRight) appstg_SetKeySound(key);
    return 0;
}

// UP / DOWN: previous / next on the lists; toward the last value on the flash compensation's
// scale for UP; nothing on the exposure compensation's, whose keys are LEFT and RIGHT.
int32_t sl_up(const EvthContext*) {
    int32_t m = member_now();
    switch (s_members[m].moves) {
        case Moves::kScaleLeftRight: return 0;
        case Moves::kScaleUpNext: return sl_step(m, true, STG_KEY_UP);
        default: return sl_step(m, false, STG_KEY_UP);
    }
}
int32_t sl_down(const EvthContext*) {
    int32_t m = member_now();
    switch (s_members[m].moves) {
        case Moves::kScaleLeftRight: return 0;
        case Moves::kScaleUpNext: return sl_step(m, false, STG_KEY_DOWN);
        default: return sl_step(m, true, STG_KEY_DOWN);
    }
}
// The front dial: minus is previous except on the flash compensation's scale.
int32_t sl_dial_minus(const EvthContext* ctx) {
    int32_t m = member_now();
    if (s_members[m].moves == Moves::kScaleLeftRight) return sl_step(m, false, STG_KEY_LEFT);
    if (s_members[m].moves == Moves::kScaleUpNext) return sl_step(m, false, STG_KEY_DOWN);
    return sl_up(ctx);
}
int32_t sl_dial_plus(const EvthContext* ctx) {
    int32_t m = member_now();
    if (s_members[m].moves == Moves::kScaleLeftRight) return sl_step(m, true, STG_KEY_RIGHT);
    if (s_members[m].moves == Moves::kScaleUpNext) return sl_step(m, true, STG_KEY_UP);
    return sl_down(ctx);
}
int32_t sl_left(const EvthContext* ctx) {
    int32_t m = member_now();
    if (s_members[m].moves == Moves::kScaleLeftRight) return sl_step(m, false, STG_KEY_LEFT);
    return s_members[m].quick_jump && appstg_IsQuickFunctionTrans() ? evth_stgcmn_JumpQuickFunction(ctx, -1) : 0;
}
int32_t sl_right(const EvthContext* ctx) {
    int32_t m = member_now();
    if (s_members[m].moves == Moves::kScaleLeftRight) return sl_step(m, true, STG_KEY_RIGHT);
    return s_members[m].quick_jump && appstg_IsQuickFunctionTrans() ? evth_stgcmn_JumpQuickFunction(ctx, 1) : 0;
}

int32_t sl_set(const EvthContext* ctx) {
    int32_t m = member_now();
    const Member& member = s_members[m];
    switch (member.confirm) {
        case Confirm::kKeep: return evth_stgcmn_ChgRecNormal(ctx);
        case Confirm::kMAfArea:
            mdl_stgcmn_ApplyScreenSts(member.items, &s_single_sts[m]);
            appstg_SetKeySound(STG_KEY_SET);
            if (s_single_sts[m].cursor1 == 2) {
                // Local / flexible spot: the frame-select screen places the frame.
                evth_Stg_SetValue(focus_setting(), phase_list() ? kFocusFrameLocal : kFlexibleSpotCentre);
                return evth_stgcmn_ChgRecLocalFrameSelect(ctx);
            }
            return evth_stgcmn_ChgRecNormal(ctx);
        case Confirm::kCheckEnabled:
            appstg_SetKeySound(STG_KEY_SET);
            if (!cursor_enabled(m)) return dlg_DrawReq_InvGuide(kInvalidValueGuide) == 0 ? 0 : 1;
            mdl_stgcmn_ApplyScreenSts(member.items, &s_single_sts[m]);
            return evth_stgcmn_ChgRecNormal(ctx);
        case Confirm::kApply:
            if (member.moves == Moves::kList) appstg_SetKeySound(STG_KEY_SET);
            mdl_stgcmn_ApplyScreenSts(member.items, &s_single_sts[m]);
            return evth_stgcmn_ChgRecNormal(ctx);
    }
    return 1;
}

int32_t sl_cancel(const EvthContext* ctx) {
    int32_t m = member_now();
    if (s_members[m].cancel == Cancel::kMenu) return evth_stgcmn_ChgMenu(ctx);
    mdl_stgcmn_RestoreSetting();
    if (m == kMAfArea) evth_Stg_SetValue(focus_setting(), s_saved_focus);
    appstg_SetKeySound(STG_KEY_CANCEL);
    return evth_stgcmn_ChgRecNormal(ctx);
}

// The compensations' guides depend on the finder mode; the others follow the row.
int32_t sl_help(const EvthContext* ctx) {
    if (APP_CheckDlgTimerType(ctx->event_data[0]) != 0) return 0;
    int32_t m = member_now();
    bool finder = stg_setting(STG_PARAM_ID_LV_OVF_MODE, 16) == 1;
    if (m == kMExpComp) return dlg_DrawReq_FnGuide(finder ? 3072 : 3073);
    if (m == kMFlashComp) return dlg_DrawReq_FnGuide(finder ? 3328 : 3329);
    uint16_t guide = s_members[m].guides[s_single_sts[m].cursor1];
    if (m == kMFlash && !cursor_enabled(m)) return dlg_DrawReq_FnGuideEx(guide);
    return dlg_DrawReq_FnGuide(guide);
}

constexpr EvthHandlerRow kSlInit[] = {{EVTH_EVENT_STATE_ENTRY, sl_init}};
constexpr EvthHandlerRow kSlLayer[] = {
    {EVTH_EVENT_STATE_ENTRY, sl_layer_entry}, {STG_EV_KEY_UP_ON, sl_up},
    {STG_EV_KEY_UP_REP, sl_up},               {STG_EV_DIAL_FRONT_MINUS, sl_dial_minus},
    {STG_EV_KEY_DOWN_ON, sl_down},            {STG_EV_KEY_DOWN_REP, sl_down},
    {STG_EV_DIAL_FRONT_PLUS, sl_dial_plus},   {STG_EV_KEY_LEFT_ON, sl_left},
    {STG_EV_KEY_LEFT_REP, sl_left},           {STG_EV_KEY_RIGHT_ON, sl_right},
    {STG_EV_KEY_RIGHT_REP, sl_right},         {STG_EV_KEY_SET, sl_set},
    {STG_EV_KEY_MENU, sl_cancel},             {STG_EV_HELPGUIDE_TIMEOUT, sl_help},
};
// The exposure compensation's own key leaves it; the other members' EV key leaves for it.
int32_t sl_ev_key(const EvthContext* ctx) {
    return member_now() == kMExpComp ? evth_stgcmn_ChgRecNormal(ctx) : evth_stgcmn_ChgExpCmp(ctx);
}
// Likewise the ISO key: back to recording from the ISO screen, to the ISO screen from the others.
int32_t sl_iso_key(const EvthContext* ctx) {
    return member_now() == kMIso ? evth_stgcmn_ChgRecNormal(ctx) : evth_stgcmn_ChgISO(ctx);
}
constexpr EvthHandlerRow kSlEv[] = {{3111, sl_ev_key}, {3065, sl_iso_key}};
const EvthHandlerTable kSlEvTable = evth_Table(kSlEv, &kStgRecExitTable);

}  // namespace

const EvthHandlerTable kStgSingleInitTable = evth_Table(kSlInit);
const EvthHandlerTable kStgSingleLayerTable = evth_Table(kSlLayer, &kSlEvTable);

namespace {

// What some members take or leave out (a row without a handler ends the search and leaves the
// key to the application's common handling): the AE-lock keys (metering, face detection, exposure
// compensation), the shared remote table (AF mode, face detection, exposure compensation), and
// the remote's slide-show key (exposure compensation).
constexpr EvthHandlerRow kSlNoRemote[] = {
    {3903, nullptr}, {3713, nullptr}, {3714, nullptr}, {3715, nullptr}, {3716, nullptr}, {3717, nullptr},
    {3718, nullptr}, {3719, nullptr}, {3720, nullptr}, {3721, nullptr}, {3722, nullptr}, {3723, nullptr},
};
constexpr EvthHandlerRow kSlNoAel[] = {{3061, nullptr}, {3611, nullptr}};
// The flash mode takes the external flash's event 3855 and does nothing with it.
constexpr EvthHandlerRow kSlFlash[] = {{3855, evth_stgcmn_jobFuncNOP}};
constexpr EvthHandlerRow kSlNoAelNoSlideShow[] = {{3061, nullptr}, {3611, nullptr}, {3708, nullptr}};
const EvthHandlerTable kSlNoRemoteTable = evth_Table(kSlNoRemote, &kStgSingleLayerTable);

}  // namespace

const EvthHandlerTable kStgSingleFlashLayerTable = evth_Table(kSlFlash, &kStgSingleLayerTable);
const EvthHandlerTable kStgSingleMeterLayerTable = evth_Table(kSlNoAel, &kStgSingleLayerTable);
const EvthHandlerTable kStgSingleAfModeLayerTable = evth_Table(kSlNoRemote, &kStgSingleLayerTable);
const EvthHandlerTable kStgSingleFaceLayerTable = evth_Table(kSlNoAel, &kSlNoRemoteTable);
const EvthHandlerTable kStgSingleExpCompLayerTable = evth_Table(kSlNoAelNoSlideShow, &kSlNoRemoteTable);

int32_t appStg_SingleCursor(uint32_t state) {
    int32_t m = member_of_state(state);
    return m < 0 ? -1 : s_single_sts[m].cursor1;
}

// The panel's title, the rows around the cursor (a disabled value in grey; the scales do not
// wrap) and the keys.
int32_t view_single_Layer1() {
    int32_t m = member_now();
    const Member& member = s_members[m];
    int32_t count = mdl_stgcmn_ItemCount(member.items);
    bool scale = member.moves == Moves::kScaleLeftRight || member.moves == Moves::kScaleUpNext;
    int32_t rc = view_stg_PanelTitle(member.title);
    int32_t shown = count < 5 ? count : 5;
    int32_t cursor = s_single_sts[m].cursor1;
    view_stg_PanelScroll(count, cursor);
    for (int32_t slot = 0; slot < 5; ++slot) {
        int32_t row = scale ? cursor + slot - 2 : ((cursor + slot - shown / 2) % count + count) % count;
        if (slot >= shown || row < 0 || row >= count) {
            rc |= view_stg_PanelRow(slot, 0, false, false);
            continue;
        }
        bool grey = !row_enabled(member, member.items[row]);
        if (member.texts != nullptr) {
            rc |= view_stg_PanelRowText(slot, member.texts[row], row == cursor, grey);
        } else {
            rc |= view_stg_PanelRow(slot, static_cast<uint16_t>(member.first_name + row), row == cursor, grey);
        }
    }
    rc |= view_stg_PanelValue(0, nullptr, nullptr, false);
    rc |= view_stg_PanelKeys(kKeysString);
    appstg_SetAnimKind(0);
    return rc != 0 ? 1 : 0;
}
