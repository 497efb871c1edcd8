// The Mood style screen: the picture style, and the contrast, saturation and sharpness each
// style keeps of its own. A style list state and an adjustment state (DEL opens it); every
// change is written at once, MENU writes the backup back. Application task only.
#include <cstdio>

#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"

// The file's own names: a unity batch compiles it with the other screens beside it.
namespace stgmood {
namespace {

constexpr uint16_t kStrTitle = 834, kStrKeysAdjust = 2264, kStrKeys = 2265;
constexpr int32_t kStyles = 6, kParams = 3, kSteps = 7;
constexpr int32_t kBlackWhite = 5, kSaturation = 1;
constexpr uint8_t kWindows[3] = {5, 3, 7};
constexpr uint8_t kStyleValues[kStyles] = {16, 32, 64, 80, 160, 96};
constexpr const char* kStyleNames[kStyles] = {"Standard", "Vivid", "Portrait", "Landscape", "Sunset", "Black & White"};
constexpr const char* kParamNames[kParams] = {"Contrast", "Saturation", "Sharpness"};
constexpr uint16_t kStyleGuides[kStyles] = {2049, 2050, 2051, 2052, 2053, 2054};
constexpr uint16_t kParamGuides[kParams] = {2055, 2056, 2057};
constexpr uint32_t kParamSettings[kParams] = {STG_PARAM_ID_HUEFORM_CONTRAST, STG_PARAM_ID_HUEFORM_SATURATION,
                                              STG_PARAM_ID_HUEFORM_SHARPNESS};

// The tree: level 1 the styles, level 2 the three parameters of each (rows without a value),
// level 3 the style's own setting of the parameter from +3 to -3 (black and white: its
// saturation is seven zeros).
struct Tree {
    StgItem styles[kStyles + 1];
    StgItem params[kStyles][kParams + 1];
    StgItem steps[kStyles][kParams][kSteps + 1];
    Tree() : styles{}, params{}, steps{} {
        for (int32_t n = 0; n < kStyles; ++n) {
            for (int32_t p = 0; p < kParams; ++p) {
                uint32_t setting = static_cast<uint32_t>(STG_PARAM_ID_HUEFORM_1_CONTRAST + 6 * n + p);
                for (int32_t k = 0; k < kSteps; ++k) {
                    int8_t v = n == kBlackWhite && p == kSaturation ? 0 : static_cast<int8_t>(3 - k);
                    steps[n][p][k] = StgItem{static_cast<uint32_t>(k), setting, static_cast<uint8_t>(v), 0, nullptr};
                }
                steps[n][p][kSteps] = StgItem STG_ITEM_LIST_END;
                params[n][p] = StgItem{static_cast<uint32_t>(p), kParamSettings[p], STG_NO_VALUE, 0, steps[n][p]};
            }
            params[n][kParams] = StgItem STG_ITEM_LIST_END;
            styles[n] = StgItem{static_cast<uint32_t>(n), STG_PARAM_ID_HUEFORM, kStyleValues[n], 0, params[n]};
        }
        styles[kStyles] = StgItem STG_ITEM_LIST_END;
    }
};
const Tree& tree() {
    static const Tree t;
    return t;
}

struct MoodStatus {
    StgScreenSts sts;
    int32_t layer;  // 1 the style list, 2 the adjustment
    uint8_t saved;  // the style at the entry
};
MoodStatus s_mood{};

const StgItem* items() { return tree().styles; }
int32_t redraw() { return view_stg_SendRequest(0) != 0 ? 1 : 0; }
bool saturation_fixed() { return s_mood.sts.cursor1 == kBlackWhite && s_mood.sts.cursor2 == kSaturation; }

int32_t init_entry(const EvthContext* ctx) {
    appstg_TraceIn("evth_mood_InitStateEntry");
    s_mood.sts = StgScreenSts{};
    s_mood.sts.levels = 3;
    mdl_stgcmn_InitScreenSts(items(), kWindows, &s_mood.sts);
    mdl_stgcmn_BackupSetting(items());
    uint8_t style = 0;
    s_mood.saved = STG_GetValue(0, STG_PARAM_ID_HUEFORM, &style) == STG_OK ? style : kStyleValues[0];
    if (!appstg_IsQuickFunctionTrans()) appstg_SetAnimKind(0);
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}

int32_t list_entry(const EvthContext*) {
    s_mood.layer = 1;
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    return redraw();
}
template <bool Next>
int32_t style_move(const EvthContext*) {
    if (Next) {
        mdl_stgcmn_CursorNextScreenStsLevel1(items(), kWindows, &s_mood.sts);
    } else {
        mdl_stgcmn_CursorPrevScreenStsLevel1(items(), kWindows, &s_mood.sts);
    }
    appstg_SetAnimKind(Next ? -1 : 1);
    mdl_stgcmn_ApplyScreenSts(items(), &s_mood.sts);
    redraw();
    appstg_SetKeySound(Next ? STG_KEY_DOWN : STG_KEY_UP);
    return 0;
}
template <int32_t Direction>
int32_t style_side(const EvthContext* ctx) {
    return appstg_IsQuickFunctionTrans() ? evth_stgcmn_JumpQuickFunction(ctx, Direction) : 0;
}
int32_t style_set(const EvthContext* ctx) {
    mdl_stgcmn_ApplyScreenSts(items(), &s_mood.sts);
    appstg_SetKeySound(STG_KEY_SET);
    return evth_stgcmn_ChgRecNormal(ctx);
}
int32_t style_cancel(const EvthContext* ctx) {
    mdl_stgcmn_RestoreSetting();
    STG_SetValue(STG_MODE_USER, STG_PARAM_ID_HUEFORM, s_mood.saved);
    appstg_SetKeySound(STG_KEY_CANCEL);
    return evth_stgcmn_ChgRecNormal(ctx);
}
// DEL: the adjustment opens on the contrast at its current value.
int32_t open_adjust(const EvthContext* ctx) {
    const StgItem* params = mdl_stgcmn_Level2List(items(), &s_mood.sts);
    if (params == nullptr) return 0;
    s_mood.sts.cursor2 = 0;
    s_mood.sts.top2 = 0;
    s_mood.sts.cursor3 = mdl_stgcmn_GetCurrentItemIndex(params[0].child);
    mdl_stgcmn_BackupSettingPartial(params);
    appstg_SetKeySound(STG_KEY_DEL);
    return evth_Post(ctx, QVT_STG_LAYER2_START);
}

int32_t adjust_entry(const EvthContext*) {
    s_mood.layer = 2;
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    return redraw();
}
// UP toward +3, DOWN toward -3; refused at the ends, on black and white's saturation and while
// the style is disabled.
template <bool TowardMinus>
int32_t value_move(const EvthContext*) {
    if (saturation_fixed() || STG_IsEnabled(STG_PARAM_ID_HUEFORM) == 0) return 0;
    if (TowardMinus ? s_mood.sts.cursor3 >= kSteps - 1 : s_mood.sts.cursor3 <= 0) return 0;
    if (TowardMinus) {
        mdl_stgcmn_CursorNextScreenStsLevel3(items(), kWindows, &s_mood.sts);
    } else {
        mdl_stgcmn_CursorPrevScreenStsLevel3(items(), kWindows, &s_mood.sts);
    }
    mdl_stgcmn_ApplyScreenSts(items(), &s_mood.sts);
    redraw();
    appstg_SetKeySound(TowardMinus ? STG_KEY_DOWN : STG_KEY_UP);
    return 0;
}
// LEFT and RIGHT move over the parameters: a press wraps, a held key stops at the ends.
template <bool Right, bool Stop>
int32_t param_move(const EvthContext*) {
    appstg_TraceIn(Right ? "appStg_MoodMdl_CursorRight" : "appStg_MoodMdl_CursorLeft");
    if (Stop && (Right ? s_mood.sts.cursor2 >= kParams - 1 : s_mood.sts.cursor2 <= 0)) return 0;
    if (Right) {
        mdl_stgcmn_CursorNextScreenStsLevel2(items(), kWindows, &s_mood.sts);
    } else {
        mdl_stgcmn_CursorPrevScreenStsLevel2(items(), kWindows, &s_mood.sts);
    }
    redraw();
    appstg_SetKeySound(Right ? STG_KEY_RIGHT : STG_KEY_LEFT);
    return 0;
}
int32_t adjust_cancel(const EvthContext* ctx) {
    mdl_stgcmn_RestoreSettingPartial();
    mdl_stgcmn_InitScreenSts(items(), kWindows, &s_mood.sts);
    appstg_SetKeySound(STG_KEY_CANCEL);
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}
int32_t adjust_set(const EvthContext* ctx) {
    appstg_SetKeySound(STG_KEY_SET);
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}

int32_t help(const EvthContext* ctx) {
    if (APP_CheckDlgTimerType(ctx->event_data[0]) != 0) return 0;
    if (s_mood.layer == 2) {
        uint16_t id = kParamGuides[s_mood.sts.cursor2];
        return saturation_fixed() ? dlg_DrawReq_FnGuideEx(id) : dlg_DrawReq_FnGuide(id);
    }
    return dlg_DrawReq_FnGuide(kStyleGuides[s_mood.sts.cursor1]);
}

constexpr EvthHandlerRow kInit[] = {{EVTH_EVENT_STATE_ENTRY, init_entry}};
constexpr EvthHandlerRow kList[] = {
    {EVTH_EVENT_STATE_ENTRY, list_entry},
    {STG_EV_KEY_UP_ON, style_move<false>},   {STG_EV_KEY_UP_REP, style_move<false>},
    {STG_EV_DIAL_FRONT_MINUS, style_move<false>},
    {STG_EV_KEY_DOWN_ON, style_move<true>},  {STG_EV_KEY_DOWN_REP, style_move<true>},
    {STG_EV_DIAL_FRONT_PLUS, style_move<true>},
    {STG_EV_KEY_LEFT_ON, style_side<-1>},    {STG_EV_KEY_LEFT_REP, style_side<-1>},
    {STG_EV_KEY_RIGHT_ON, style_side<1>},    {STG_EV_KEY_RIGHT_REP, style_side<1>},
    {STG_EV_KEY_SET, style_set},             {STG_EV_KEY_MENU, style_cancel},
    {STG_EV_KEY_DEL, open_adjust},           {STG_EV_HELPGUIDE_TIMEOUT, help},
};
constexpr EvthHandlerRow kAdjust[] = {
    {EVTH_EVENT_STATE_ENTRY, adjust_entry},
    {STG_EV_KEY_UP_ON, value_move<false>},   {STG_EV_KEY_UP_REP, value_move<false>},
    {STG_EV_DIAL_FRONT_PLUS, value_move<false>},
    {STG_EV_KEY_DOWN_ON, value_move<true>},  {STG_EV_KEY_DOWN_REP, value_move<true>},
    {STG_EV_DIAL_FRONT_MINUS, value_move<true>},
    {STG_EV_KEY_LEFT_ON, param_move<false, false>},  {STG_EV_KEY_LEFT_REP, param_move<false, true>},
    {STG_EV_KEY_RIGHT_ON, param_move<true, false>},  {STG_EV_KEY_RIGHT_REP, param_move<true, true>},
    {STG_EV_KEY_MENU, adjust_cancel},        {STG_EV_KEY_SET, adjust_set},
    {STG_EV_HELPGUIDE_TIMEOUT, help},
};

}  // namespace
}  // namespace stgmood

const EvthHandlerTable kStgMoodInitTable = evth_Table(stgmood::kInit);
const EvthHandlerTable kStgMoodListTable = evth_Table(stgmood::kList, &kStgRecExitTable);
const EvthHandlerTable kStgMoodAdjustTable = evth_Table(stgmood::kAdjust, &kStgRecExitTable);

void appStg_MoodScreenSts(StgScreenSts* out) {
    if (out != nullptr) *out = stgmood::s_mood.sts;
}

// The panel: the styles around the cursor, the three adjustments of the style under it (the
// one being adjusted marked, black and white's saturation blank) and the keys.
int32_t view_mood_Draw() {
    const StgScreenSts& sts = stgmood::s_mood.sts;
    int32_t rc = view_stg_PanelTitle(stgmood::kStrTitle);
    for (int32_t slot = 0; slot < 5; ++slot) {
        int32_t row = ((sts.cursor1 + slot - 2) % stgmood::kStyles + stgmood::kStyles) % stgmood::kStyles;
        rc |= view_stg_PanelRowText(slot, stgmood::kStyleNames[row], row == sts.cursor1);
    }
    // The list shows the style's three values; the adjustment the one under its cursor.
    static constexpr const char* kShort[stgmood::kParams] = {"Cont.", "Sat.", "Sharp."};
    auto value_text = [&](int32_t p, char* out, size_t size) {
        uint32_t setting = static_cast<uint32_t>(STG_PARAM_ID_HUEFORM_1_CONTRAST + 6 * sts.cursor1 + p);
        int8_t v = static_cast<int8_t>(stg_setting(setting));
        if (sts.cursor1 == stgmood::kBlackWhite && p == stgmood::kSaturation) {
            std::snprintf(out, size, "-");
        } else if (v == 0) {
            std::snprintf(out, size, "0");
        } else {
            std::snprintf(out, size, "%+d", v);
        }
    };
    char line[64] = "", a[8], b[8], c[8];
    if (stgmood::s_mood.layer == 2) {
        value_text(sts.cursor2, a, sizeof a);
        std::snprintf(line, sizeof line, "%s %s", stgmood::kParamNames[sts.cursor2], a);
    } else {
        value_text(0, a, sizeof a);
        value_text(1, b, sizeof b);
        value_text(2, c, sizeof c);
        std::snprintf(line, sizeof line, "%s %s  %s %s  %s %s", kShort[0], a, kShort[1], b, kShort[2], c);
    }
    rc |= view_stg_PanelValueText(line, stgmood::s_mood.layer == 2);
    rc |= view_stg_PanelKeys(stgmood::s_mood.layer == 2 ? stgmood::kStrKeys : stgmood::kStrKeysAdjust);
    appstg_SetAnimKind(0);
    return rc != 0 ? 1 : 0;
}
