// The index and one-frame display screens: a short list whose choice becomes the target, and
// so the playback transition that tells playback how to show its images (the 6- or 12-image
// index; data display on, off or the histogram). Neither writes a setting. Application task.
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"

// The file's own names: a unity batch compiles it with the other screens beside it.
namespace stgindex {
namespace {

constexpr uint32_t kKeySound = 9;
constexpr uint32_t kIndexTypeItem = 0x2120100;  // the playback module's index display type
constexpr uint16_t kStrIndexTitle = 872, kStrOneFrameTitle = 435, kStrKeys = 2265, kStrSix = 873, kStrTwelve = 874;

struct Screen {
    uint32_t init, layer;
    int32_t items;
    const int32_t* targets;     // by item
    const uint16_t* guides;     // by item
    int32_t cec_target;         // the CEC menu keys' target
};
constexpr int32_t kIndexTargets[] = {15, 16};
constexpr uint16_t kIndexGuides[] = {5217, 5218};
constexpr int32_t kOneTargets[] = {10, 11, 12};
constexpr uint16_t kOneGuides[] = {4865, 4866, 4867};
constexpr Screen kIndex = {3541, 3542, 2, kIndexTargets, kIndexGuides, 37};
constexpr Screen kOneFrame = {3531, 3532, 3, kOneTargets, kOneGuides, 36};

int32_t s_item[2] = {0, 0};  // index, one-frame

bool is_index(const Screen& s) { return s.init == kIndex.init; }
const Screen& screen_now() {
    uint32_t state = static_cast<uint32_t>(evth_GetNowState(APP_TYPE_STG));
    return state == kOneFrame.init || state == kOneFrame.layer ? kOneFrame : kIndex;
}
int32_t& item_of(const Screen& s) { return s_item[is_index(s) ? 0 : 1]; }
bool from_play() { return appstg_GetFromPlayFlag() != 0; }
int32_t redraw() { return view_stg_SendRequest(0) != 0 ? 1 : 0; }
int32_t leave(const EvthContext* ctx, int32_t target) {
    evth_stgcmn_SetTargetID(target);
    return evth_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
}

// The index starts on "6 Images" for the index types 0 and 3; the one-frame screen follows
// PLAYDISP (16 on, 1 off, 17 histogram; anything else counts as on).
int32_t initial_item(const Screen& s) {
    if (is_index(s)) {
        int32_t type = CMN_BkupRead(kIndexTypeItem);
        return type == 0 || type == 3 ? 0 : 1;
    }
    switch (stg_setting(STG_PARAM_ID_PLAYDISP, 16)) {
        case 1: return 1;
        case 17: return 2;
        default: return 0;
    }
}

int32_t init_entry(const EvthContext* ctx) {
    const Screen& s = screen_now();
    appstg_TraceIn(is_index(s) ? "evth_index_InitStateEntry" : "evth_oneframe_InitStateEntry");
    item_of(s) = initial_item(s);
    if (redraw() != 0) return 1;
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}
int32_t layer_entry(const EvthContext*) { return redraw(); }

template <int32_t Step>
int32_t move(const EvthContext*) {
    const Screen& s = screen_now();
    int32_t next = item_of(s) + Step;
    if (next < 0 || next >= s.items) return 0;
    item_of(s) = next;
    redraw();
    APP_SetDlgKeyMask(kKeySound, Step < 0 ? STG_KEY_UP : STG_KEY_DOWN);
    return 0;
}

int32_t set(const EvthContext* ctx) {
    const Screen& s = screen_now();
    leave(ctx, s.targets[item_of(s)]);
    if (APP_GetOutputSignalType() != 0) APP_SetScreenStateBit(STG_SCREEN_BIT_HDMI, 1);
    APP_SetDlgKeyMask(kKeySound, STG_KEY_SET);
    return 0;
}
int32_t menu(const EvthContext* ctx) {
    if (from_play()) return 0;
    APP_SetDlgKeyMask(kKeySound, STG_KEY_CANCEL);
    return evth_stgcmn_ChgMenu(ctx);
}
int32_t cec_menu(const EvthContext* ctx) { return leave(ctx, screen_now().cec_target); }
int32_t cec_exit(const EvthContext* ctx) {
    const Screen& s = screen_now();
    if (!is_index(s) || from_play()) return leave(ctx, s.cec_target);
    return evth_stgcmn_ChgMenu(ctx);
}
int32_t hdmi_redraw(const EvthContext* ctx) {
    if (!is_index(screen_now()) || from_play()) return evth_stgcmn_ChgPlay(ctx);
    APP_PostRedrawIfReady(ctx->engine);
    return redraw();
}
int32_t guide(const EvthContext* ctx) {
    if (APP_CheckDlgTimerType(ctx->event_data[0]) != 0) return 0;
    const Screen& s = screen_now();
    return dlg_DrawReq_FnGuide(s.guides[item_of(s)]);
}
int32_t unmount(const EvthContext* ctx) {
    return is_index(screen_now()) ? evth_stgcmn_ChgMenu(ctx) : evth_stgcmn_ChgPlay(ctx);
}

constexpr EvthHandlerRow kInit[] = {{EVTH_EVENT_STATE_ENTRY, init_entry}};
// Both layer states; QVT_KEY_FUNC's first row swallows it.
constexpr EvthHandlerRow kLayer[] = {
    {3111, evth_stgcmn_jobFuncNOP}, {3621, evth_stgcmn_jobFuncNOP}, {3061, evth_stgcmn_jobFuncNOP},
    {3611, evth_stgcmn_jobFuncNOP}, {3116, evth_stgcmn_jobFuncNOP},
    {EVTH_EVENT_STATE_ENTRY, layer_entry},
    {STG_EV_KEY_SET, set}, {3715, set}, {3752, set},
    {STG_EV_KEY_UP_ON, move<-1>}, {STG_EV_KEY_UP_REP, move<-1>}, {STG_EV_DIAL_FRONT_MINUS, move<-1>},
    {3753, move<-1>}, {3754, move<-1>},
    {STG_EV_KEY_DOWN_ON, move<1>}, {STG_EV_KEY_DOWN_REP, move<1>}, {STG_EV_DIAL_FRONT_PLUS, move<1>},
    {3755, move<1>}, {3756, move<1>},
    {STG_EV_KEY_MENU, menu},
    {4022, unmount},
    {3764, cec_exit}, {3765, cec_exit}, {3761, cec_menu}, {3762, cec_menu},
    {STG_EV_HDMI_REQ_REDRAW, hdmi_redraw},
    {STG_EV_HELPGUIDE_TIMEOUT, guide},
    {3751, evth_stgcmn_ChgCecStandby}, {3763, evth_stgcmn_CecPlayIndex}, {3766, evth_stgcmn_CecPlaySlideShow},
};

}  // namespace
}  // namespace stgindex

const EvthHandlerTable kStgIndexInitTable = evth_Table(stgindex::kInit);
const EvthHandlerTable kStgIndexLayerTable = evth_Table(stgindex::kLayer, &kStgRecExitTable);

int32_t appStg_IndexItem(bool one_frame) { return stgindex::s_item[one_frame ? 1 : 0]; }

// The panel: the title, the items (the one-frame screen's texts are its own: the ids the
// string tables would give them hold the menu's focus-area values) and the key line.
int32_t view_index_Layer1() {
    const stgindex::Screen& s = stgindex::screen_now();
    int32_t item = stgindex::item_of(s);
    int32_t rc = 0;
    if (stgindex::is_index(s)) {
        rc |= view_stg_PanelTitle(stgindex::kStrIndexTitle);
        rc |= view_stg_PanelRow(0, stgindex::kStrSix, item == 0, false);
        rc |= view_stg_PanelRow(1, stgindex::kStrTwelve, item == 1, false);
        rc |= view_stg_PanelRow(2, 0, false, false);
    } else {
        rc |= view_stg_PanelTitle(stgindex::kStrOneFrameTitle);
        rc |= view_stg_PanelRowText(0, "Data Display On", item == 0);
        rc |= view_stg_PanelRowText(1, "Data Display Off", item == 1);
        rc |= view_stg_PanelRowText(2, "Histogram", item == 2);
    }
    for (int32_t slot = 3; slot < 5; ++slot) rc |= view_stg_PanelRow(slot, 0, false, false);
    rc |= view_stg_PanelValue(0, nullptr, nullptr, false);
    rc |= view_stg_PanelKeys(stgindex::kStrKeys);
    return rc != 0 ? 1 : 0;
}
