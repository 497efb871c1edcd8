// The print-order screen: the set-up (select images for printing, or release all print
// orders) and the date imprint, edited in the application's setting cache and written to the
// store only on execute. Select leaves for the playback selection; release all asks and runs
// the file server's release with the delete screen's confirmation, progress and cancel states.
// Application task only.
#include <cstdio>

#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"

// The file's own names: a unity batch compiles it with the other screens beside it.
namespace stgdpof {
namespace {

constexpr uint32_t kKeySound = 9, kListSound = 10;
constexpr uint8_t kNoValue = 187;
constexpr uint8_t kSetupSelect = 1, kSetupRelease = 2;
constexpr uint16_t kDlgDateUnavailable = 3351;
constexpr uint16_t kStrTitle = 892, kStrKeys = 2265;
constexpr int32_t kSetup = 0, kDate = 1, kExec = 2, kCancel = 3;

// Value bytes by list index + 1; 187 marks the ends.
constexpr uint8_t kSetupValues[] = {kNoValue, kSetupSelect, kSetupRelease, kNoValue};
constexpr uint8_t kDateValues[] = {kNoValue, 16, 1, kNoValue};
constexpr const char* kItemNames[] = {"Setup", "Date Imprint", "OK", "Cancel"};
constexpr const char* kSetupNames[] = {"Select", "Release All"};
constexpr const char* kDateNames[] = {"On", "Off"};
constexpr uint16_t kItemGuides[] = {3840, 3841, 0, 0};
constexpr uint16_t kSetupGuides[] = {3842, 3843};
constexpr uint16_t kDateGuides[] = {3844, 3845};

struct DpofData {
    int32_t item;         // the layer-1 item
    int32_t list;         // the open list: 0 set-up, 1 date
    int32_t setup_index, date_index;
    int32_t date_availability;  // 1 while the set-up selects, 2 with release all
    int32_t guide_context;      // 1 layer 1, 2 layer 2
};
DpofData s_dpof{};

bool from_play() { return appstg_GetFromPlayFlag() != 0; }
int32_t first_item() { return from_play() ? kExec : kSetup; }
int32_t last_item() { return from_play() ? kCancel : kDate; }
int32_t redraw() { return view_stg_SendRequest(0) != 0 ? 1 : 0; }

int32_t index_of(const uint8_t* values, uint8_t value) {
    for (int32_t i = 0; i < 2; ++i)
        if (values[i + 1] == value) return i;
    return 0;
}

// The indexes from the cache; a cached 187 stops the refresh (the indexes stay).
void refresh() {
    uint8_t setup = APP_StgCacheGet(STG_PARAM_ID_DPOF_SETUP);
    if (setup == kNoValue) return;
    s_dpof.setup_index = index_of(kSetupValues, setup);
    uint8_t date = APP_StgCacheGet(STG_PARAM_ID_DPOF_DATE_IMPRINT);
    if (date == kNoValue) return;
    s_dpof.date_availability = setup == kSetupSelect ? 1 : 2;
    s_dpof.date_index = index_of(kDateValues, date);
}

int32_t init_entry(const EvthContext* ctx) {
    appstg_TraceIn("evth_dpof_InitStateEntry");
    APP_StgCacheLoad(STG_PARAM_ID_DPOF_SETUP);
    APP_StgCacheLoad(STG_PARAM_ID_DPOF_DATE_IMPRINT);
    s_dpof = DpofData{};
    s_dpof.date_availability = 1;
    // The screen always opens on select; the date imprint keeps its stored value.
    APP_StgCacheSet(STG_PARAM_ID_DPOF_SETUP, kSetupSelect);
    s_dpof.item = first_item();
    refresh();
    if (redraw() != 0) return 1;
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}

int32_t layer1_entry(const EvthContext*) {
    refresh();
    s_dpof.guide_context = 1;
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    return redraw();
}

template <int32_t Step>
int32_t item_move(const EvthContext*) {
    int32_t next = s_dpof.item + Step;
    if (next < kSetup || next > last_item()) return 0;
    s_dpof.item = next;
    redraw();
    APP_SetDlgKeyMask(kKeySound, Step < 0 ? STG_KEY_UP : STG_KEY_DOWN);
    return 0;
}

}  // namespace
}  // namespace stgdpof

// Execute (the DEL key and the EXEC item): both cached settings to the store, then select
// leaves for the playback selection of the images to print, release all asks first.
int32_t evth_dpof_Layer1StateSK2(const EvthContext* ctx) {
    appstg_TraceIn("evth_dpof_Layer1StateSK2");
    APP_StgCacheStore(STG_PARAM_ID_DPOF_SETUP);
    APP_StgCacheStore(STG_PARAM_ID_DPOF_DATE_IMPRINT);
    uint8_t setup = 0;
    if (evth_Stg_GetValue(STG_PARAM_ID_DPOF_SETUP, &setup) != 0) setup = 0;
    if (setup == stgdpof::kSetupSelect) {
        evth_stgcmn_SetTargetID(28);
        evth_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
    } else if (setup == stgdpof::kSetupRelease) {
        evth_Post(ctx, QVT_STG_DLG_CHECK_START);
    } else {
        appstg_TraceInfo("ERROR", setup);
        return 1;
    }
    if (APP_GetOutputSignalType() != 0) APP_SetScreenStateBit(STG_SCREEN_BIT_HDMI, 1);
    APP_SetDlgKeyMask(stgdpof::kKeySound, STG_KEY_DEL);
    return 0;
}

namespace stgdpof {
namespace {

int32_t item_set(const EvthContext* ctx) {
    int32_t r = 0;
    switch (s_dpof.item) {
        case kSetup:
            s_dpof.list = 0;
            r = evth_Post(ctx, QVT_STG_LAYER2_START);
            break;
        case kDate:
            // With release all chosen there is no date to imprint.
            if (s_dpof.date_availability == 2) {
                r = dlg_DrawReq_InvGuide(kDlgDateUnavailable);
                break;
            }
            s_dpof.list = 1;
            r = evth_Post(ctx, QVT_STG_LAYER2_START);
            break;
        case kExec: return evth_dpof_Layer1StateSK2(ctx);
        default:
            evth_stgcmn_SetTargetID(19);
            r = evth_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
            break;
    }
    APP_SetDlgKeyMask(kKeySound, STG_KEY_SET);
    return r;
}

int32_t layer1_menu(const EvthContext* ctx) {
    APP_SetDlgKeyMask(kKeySound, STG_KEY_CANCEL);
    return evth_stgcmn_ChgMenu(ctx);
}

int32_t guide(const EvthContext* ctx) {
    if (APP_CheckDlgTimerType(ctx->event_data[0]) != 0) return 0;
    uint16_t id = kItemGuides[s_dpof.item];
    if (s_dpof.guide_context == 2)
        id = s_dpof.list == 0 ? kSetupGuides[s_dpof.setup_index] : kDateGuides[s_dpof.date_index];
    return id != 0 ? dlg_DrawReq_FnGuide(id) : 0;
}

int32_t layer2_entry(const EvthContext*) {
    s_dpof.guide_context = 2;
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    return redraw();
}
template <int32_t Step>
int32_t value_move(const EvthContext*) {
    int32_t& index = s_dpof.list == 0 ? s_dpof.setup_index : s_dpof.date_index;
    int32_t next = index + Step;
    if (next < 0 || next > 1) return 0;
    index = next;
    redraw();
    APP_SetDlgKeyMask(kListSound, Step < 0 ? STG_KEY_UP : STG_KEY_DOWN);
    return 0;
}
// SET writes the value into the cache (not the store); MENU goes back without it.
int32_t value_set(const EvthContext* ctx) {
    const uint8_t* values = s_dpof.list == 0 ? kSetupValues : kDateValues;
    int32_t index = s_dpof.list == 0 ? s_dpof.setup_index : s_dpof.date_index;
    uint8_t value = values[index + 1];
    if (value != kNoValue)
        APP_StgCacheSet(s_dpof.list == 0 ? STG_PARAM_ID_DPOF_SETUP : STG_PARAM_ID_DPOF_DATE_IMPRINT, value);
    APP_SetDlgKeyMask(kListSound, STG_KEY_SET);
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}
int32_t value_back(const EvthContext* ctx) {
    APP_SetDlgKeyMask(kListSound, STG_KEY_CANCEL);
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}

constexpr EvthHandlerRow kInit[] = {{EVTH_EVENT_STATE_ENTRY, init_entry}};
constexpr EvthHandlerRow kLayer1[] = {
    {3111, evth_stgcmn_jobFuncNOP}, {3621, evth_stgcmn_jobFuncNOP}, {3061, evth_stgcmn_jobFuncNOP},
    {3611, evth_stgcmn_jobFuncNOP}, {3116, evth_stgcmn_jobFuncNOP},
    {EVTH_EVENT_STATE_ENTRY, layer1_entry},
    {STG_EV_KEY_SET, item_set}, {3715, item_set}, {3752, item_set},
    {STG_EV_KEY_UP_ON, item_move<-1>}, {STG_EV_KEY_UP_REP, item_move<-1>}, {STG_EV_DIAL_FRONT_MINUS, item_move<-1>},
    {3753, item_move<-1>}, {3754, item_move<-1>},
    {STG_EV_KEY_DOWN_ON, item_move<1>}, {STG_EV_KEY_DOWN_REP, item_move<1>}, {STG_EV_DIAL_FRONT_PLUS, item_move<1>},
    {3755, item_move<1>}, {3756, item_move<1>},
    {STG_EV_KEY_MENU, layer1_menu},
    {STG_EV_KEY_DEL, evth_dpof_Layer1StateSK2},
    {4022, evth_stgcmn_ChgMenu}, {3764, evth_stgcmn_ChgMenu}, {3765, evth_stgcmn_ChgMenu},
    {STG_EV_HELPGUIDE_TIMEOUT, guide},
    {3763, evth_stgcmn_CecPlayIndex}, {3766, evth_stgcmn_CecPlaySlideShow},
};
constexpr EvthHandlerRow kLayer2[] = {
    {3111, evth_stgcmn_jobFuncNOP}, {3621, evth_stgcmn_jobFuncNOP}, {3061, evth_stgcmn_jobFuncNOP},
    {3611, evth_stgcmn_jobFuncNOP}, {3116, evth_stgcmn_jobFuncNOP},
    {EVTH_EVENT_STATE_ENTRY, layer2_entry},
    {STG_EV_KEY_SET, value_set}, {3715, value_set}, {3752, value_set},
    {STG_EV_KEY_UP_ON, value_move<-1>}, {STG_EV_KEY_UP_REP, value_move<-1>},
    {STG_EV_DIAL_FRONT_MINUS, value_move<-1>}, {3753, value_move<-1>}, {3754, value_move<-1>},
    {STG_EV_KEY_DOWN_ON, value_move<1>}, {STG_EV_KEY_DOWN_REP, value_move<1>},
    {STG_EV_DIAL_FRONT_PLUS, value_move<1>}, {3755, value_move<1>}, {3756, value_move<1>},
    {STG_EV_KEY_MENU, value_back}, {3713, value_back}, {3764, value_back}, {3765, value_back},
    {4022, evth_stgcmn_ChgMenu},
    {STG_EV_HELPGUIDE_TIMEOUT, guide},
    {3751, evth_stgcmn_ChgCecStandby}, {3763, evth_stgcmn_CecPlayIndex}, {3766, evth_stgcmn_CecPlaySlideShow},
};

}  // namespace
}  // namespace stgdpof

const EvthHandlerTable kStgDpofInitTable = evth_Table(stgdpof::kInit);
const EvthHandlerTable kStgDpofLayer1Table = evth_Table(stgdpof::kLayer1, &kStgRecExitTable);
const EvthHandlerTable kStgDpofLayer2Table = evth_Table(stgdpof::kLayer2, &kStgRecExitTable);

int32_t appStg_DpofItem() { return stgdpof::s_dpof.item; }
int32_t appStg_DpofListIndex() {
    return stgdpof::s_dpof.list == 0 ? stgdpof::s_dpof.setup_index : stgdpof::s_dpof.date_index;
}

// The panel: the four items with the set-up's and the date imprint's values (the date greyed
// while release all is chosen, the execute and cancel rows only from playback), and in layer 2
// the open list's choice on the value line.
int32_t view_dpof_Draw() {
    const stgdpof::DpofData& d = stgdpof::s_dpof;
    bool layer2 = static_cast<uint32_t>(evth_GetNowState(APP_TYPE_STG)) == 3523;
    int32_t rc = view_stg_PanelTitle(stgdpof::kStrTitle);
    char row[48];
    uint8_t setup = APP_StgCacheGet(STG_PARAM_ID_DPOF_SETUP);
    uint8_t date = APP_StgCacheGet(STG_PARAM_ID_DPOF_DATE_IMPRINT);
    const char* setup_text = stgdpof::kSetupNames[stgdpof::index_of(stgdpof::kSetupValues, setup)];
    const char* date_text = stgdpof::kDateNames[stgdpof::index_of(stgdpof::kDateValues, date)];
    std::snprintf(row, sizeof row, "%s: %s", stgdpof::kItemNames[0], setup_text);
    rc |= view_stg_PanelRowText(0, row, d.item == stgdpof::kSetup);
    std::snprintf(row, sizeof row, "%s: %s", stgdpof::kItemNames[1], date_text);
    rc |= view_stg_PanelRowText(1, row, d.item == stgdpof::kDate, d.date_availability == 2);
    bool play = stgdpof::from_play();
    rc |= play ? view_stg_PanelRowText(2, stgdpof::kItemNames[2], d.item == stgdpof::kExec) : view_stg_PanelRow(2, 0, false, false);
    rc |= play ? view_stg_PanelRowText(3, stgdpof::kItemNames[3], d.item == stgdpof::kCancel) : view_stg_PanelRow(3, 0, false, false);
    rc |= view_stg_PanelRow(4, 0, false, false);
    if (layer2) {
        const char* const* names = d.list == 0 ? stgdpof::kSetupNames : stgdpof::kDateNames;
        int32_t index = d.list == 0 ? d.setup_index : d.date_index;
        std::snprintf(row, sizeof row, "%s %s %s", index == 0 ? " " : "<", names[index], index == 1 ? " " : ">");
        rc |= view_stg_PanelValueText(row, true);
    } else {
        rc |= view_stg_PanelValue(0, nullptr, nullptr, false);
    }
    rc |= view_stg_PanelKeys(stgdpof::kStrKeys);
    return rc != 0 ? 1 : 0;
}
