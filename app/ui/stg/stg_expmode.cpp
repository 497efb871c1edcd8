// The exposure mode screen: the shooting modes (MODE_DIAL), with a sub-list of scene modes
// (SCENE_SELECT) and one of picture effects (PIC_EFCT_POS). Every move writes the mode at
// once, so the recording pipeline follows the cursor; a cancel writes the saved values back.
#include <cstdint>
#include <cstdio>

#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/stg/stg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_expmode.h"
#include "app/ui/stg/stg_local.h"

namespace {

constexpr uint8_t kGrinOff = 1;
constexpr uint32_t kKeySound = 4;

struct ModeRow {
    uint8_t value;
    uint32_t display;
    uint8_t set_action;     // 0 leave for recording, 3 open the scenes, 4 open the effects
    uint8_t cancel_action;  // 1 leave for the menu, 2 back to the main list
};
constexpr ModeRow kMain[] = {{64, 0, 0, 1}, {49, 8, 3, 1}, {130, 9, 4, 1}, {96, 7, 0, 1}, {80, 5, 0, 1},
                             {57, 6, 0, 1}, {4, 4, 0, 1},  {3, 3, 0, 1},   {2, 2, 0, 1},  {1, 1, 0, 1}};
constexpr ModeRow kScenes[] = {{49, 32, 0, 2}, {50, 33, 0, 2}, {51, 34, 0, 2}, {52, 35, 0, 2},
                               {53, 36, 0, 2}, {55, 38, 0, 2}, {54, 37, 0, 2}, {56, 39, 0, 2}};
constexpr ModeRow kEffects[] = {{130, 50, 0, 2}, {131, 51, 0, 2}, {129, 49, 0, 2}, {132, 52, 0, 2},
                                {134, 54, 0, 2}, {135, 55, 0, 2}, {136, 56, 0, 2}, {137, 57, 0, 2},
                                {133, 53, 0, 2}, {138, 58, 0, 2}, {128, 48, 0, 2}};
constexpr int32_t kSceneRow = 1, kEffectRow = 2;

struct EmList {
    const ModeRow* rows;
    int32_t count;
};
constexpr EmList kEmLists[3] = {{kMain, 10}, {kScenes, 8}, {kEffects, 11}};

struct ExpModeState {
    int32_t level;
    int32_t index[3];  // main, scene, effect
    uint8_t saved_mode, saved_scene, saved_effect, saved_grin;
};
ExpModeState s_em;

// The row of a value in a list, or -1.
int32_t em_row_of(const EmList& list, uint8_t value) {
    for (int32_t i = 0; i < list.count; ++i)
        if (list.rows[i].value == value) return i;
    return -1;
}

const ModeRow& em_current_row() {
    const EmList& list = kEmLists[s_em.level];
    return list.rows[s_em.index[s_em.level]];
}

// At the main list the scene and effect rows stand for the scene and effect under their
// sub-lists' cursors.
uint8_t em_current_value() {
    if (s_em.level == 0 && s_em.index[0] == kSceneRow) return kScenes[s_em.index[1]].value;
    if (s_em.level == 0 && s_em.index[0] == kEffectRow) return kEffects[s_em.index[2]].value;
    return em_current_row().value;
}

void em_apply() {
    uint8_t value = em_current_value();
    if (value == STG_NO_VALUE) return;
    if (s_em.level == 1) evth_Stg_SetValue(STG_PARAM_ID_SCENE_SELECT, value);
    if (s_em.level == 2) evth_Stg_SetValue(STG_PARAM_ID_PIC_EFCT_POS, value);
    evth_Stg_SetValue(STG_PARAM_ID_MODE_DIAL, value);
    evth_Stg_SetValue(STG_PARAM_ID_GRIN_TRIGGER, kGrinOff);
}

int32_t em_row_or_first(const EmList& list, uint8_t value) {
    int32_t row = em_row_of(list, value);
    return row < 0 ? 0 : row;
}

void em_derive_indices() {
    uint8_t mode = stg_setting(STG_PARAM_ID_MODE_DIAL);
    int32_t row = -1;
    if ((row = em_row_of(kEmLists[0], mode)) >= 0 && row != kSceneRow && row != kEffectRow) {
        s_em.index[0] = row;
    } else if ((row = em_row_of(kEmLists[1], mode)) >= 0) {
        s_em.index[1] = row;
        s_em.index[0] = kSceneRow;
    } else if ((row = em_row_of(kEmLists[2], mode)) >= 0) {
        s_em.index[2] = row;
        s_em.index[0] = kEffectRow;
    } else {
        // A mode the tables do not hold starts on the first row.
        s_em.index[0] = 0;
        s_em.index[1] = em_row_or_first(kEmLists[1], s_em.saved_scene);
        s_em.index[2] = em_row_or_first(kEmLists[2], s_em.saved_effect);
    }
    if ((row = em_row_of(kEmLists[1], stg_setting(STG_PARAM_ID_SCENE_SELECT))) >= 0) s_em.index[1] = row;
    if ((row = em_row_of(kEmLists[2], stg_setting(STG_PARAM_ID_PIC_EFCT_POS))) >= 0) s_em.index[2] = row;
}

int32_t em_redraw() { return view_stg_SendRequest(0) != 0 ? 1 : 0; }

int32_t em_init_entry(const EvthContext* ctx) {
    appstg_TraceIn("evth_exposuremode_InitStateEntry");
    s_em.saved_mode = stg_setting(STG_PARAM_ID_MODE_DIAL);
    s_em.saved_scene = stg_setting(STG_PARAM_ID_SCENE_SELECT);
    s_em.saved_effect = stg_setting(STG_PARAM_ID_PIC_EFCT_POS);
    uint8_t grin = kGrinOff;
    if (STG_GetValue(1, STG_PARAM_ID_GRIN_TRIGGER, &grin) != STG_OK) grin = stg_setting(STG_PARAM_ID_GRIN_TRIGGER, kGrinOff);
    s_em.saved_grin = grin;
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    s_em.level = 0;
    return evth_Post(ctx, QVT_STG_EXPOSUREMODE_UPDATE_START);
}

int32_t em_update_entry(const EvthContext* ctx) {
    appstg_TraceIn("evth_exposuremode_DispInfoUpdateStateEntry");
    em_derive_indices();
    appstg_SetAnimKind(0);
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}

int32_t em_layer1_entry(const EvthContext*) { return em_redraw(); }

int32_t em_move(int32_t step, int32_t anim, uint32_t key) {
    const EmList& list = kEmLists[s_em.level];
    int32_t& index = s_em.index[s_em.level];
    index = ((index + step) % list.count + list.count) % list.count;
    appstg_SetAnimKind(anim);
    em_apply();
    int32_t rc = em_redraw();
    APP_SetDlgKeyMask(kKeySound, key);
    return rc;
}
int32_t em_key_up(const EvthContext*) { return em_move(-1, 1, STG_KEY_UP); }
int32_t em_key_down(const EvthContext*) { return em_move(1, -1, STG_KEY_DOWN); }

int32_t em_key_set(const EvthContext* ctx) {
    appstg_TraceIn("evth_exposuremode_Layer1StateSet");
    APP_SetDlgKeyMask(kKeySound, STG_KEY_SET);
    uint8_t action = s_em.level == 0 ? em_current_row().set_action : 0;
    if (action == 3 || action == 4) {
        s_em.level = action == 3 ? 1 : 2;
        return evth_Post(ctx, QVT_STG_EXPOSUREMODE_UPDATE_START);
    }
    s_em.level = 0;
    return evth_stgcmn_ChgRecNormal(ctx);
}

int32_t em_key_menu(const EvthContext* ctx) {
    appstg_TraceIn("evth_exposuremode_Layer1StateCancel");
    APP_SetDlgKeyMask(kKeySound, STG_KEY_CANCEL);
    switch (s_em.level) {
        case 1:
            evth_Stg_SetValue(STG_PARAM_ID_SCENE_SELECT, s_em.saved_scene);
            evth_Stg_SetValue(STG_PARAM_ID_MODE_DIAL, s_em.saved_scene);
            break;
        case 2:
            evth_Stg_SetValue(STG_PARAM_ID_PIC_EFCT_POS, s_em.saved_effect);
            evth_Stg_SetValue(STG_PARAM_ID_MODE_DIAL, s_em.saved_effect);
            break;
        default:
            evth_Stg_SetValue(STG_PARAM_ID_MODE_DIAL, s_em.saved_mode);
            evth_Stg_SetValue(STG_PARAM_ID_GRIN_TRIGGER, s_em.saved_grin);
            break;
    }
    if (em_current_row().cancel_action == 1) return evth_stgcmn_ChgMenu(ctx);
    s_em.level = 0;
    return evth_Post(ctx, QVT_STG_EXPOSUREMODE_UPDATE_START);
}

constexpr EvthHandlerRow kEmInit[] = {{EVTH_EVENT_STATE_ENTRY, em_init_entry}};
constexpr EvthHandlerRow kEmUpdate[] = {{EVTH_EVENT_STATE_ENTRY, em_update_entry}};
constexpr EvthHandlerRow kEmLayer1[] = {
    {EVTH_EVENT_STATE_ENTRY, em_layer1_entry},   {STG_EV_KEY_UP_ON, em_key_up},
    {STG_EV_KEY_UP_REP, em_key_up},              {STG_EV_DIAL_FRONT_MINUS, em_key_up},
    {STG_EV_KEY_DOWN_ON, em_key_down},           {STG_EV_KEY_DOWN_REP, em_key_down},
    {STG_EV_DIAL_FRONT_PLUS, em_key_down},       {STG_EV_KEY_SET, em_key_set},
    {STG_EV_KEY_MENU, em_key_menu},              {STG_EV_KEY_PLAY, evth_stgcmn_ChgPlay},
    {4181, evth_stgcmn_ChgPlay},              {3707, evth_stgcmn_ChgPlay},
    {STG_EV_USB_IN, evth_stgcmn_USB_IN},      {STG_EV_USB_OUT, evth_stgcmn_USB_OUT},
    {STG_EV_SW_PWER_OFF, evth_stgcmn_ChgPreOff}, {3901, evth_stgcmn_ChgRecNormal},
    {3708, evth_stgcmn_ChgPlaySlideShow},     {3761, evth_stgcmn_ChgStgCecMenu},
    {3762, evth_stgcmn_ChgStgCecMenu},        {3855, evth_stgcmn_jobFuncNOP},
    {4230, evth_stgcmn_StartHelpGuide},
};

}  // namespace

const EvthHandlerTable kStgExpModeInitTable = evth_Table(kEmInit);
const EvthHandlerTable kStgExpModeUpdateTable = evth_Table(kEmUpdate);
const EvthHandlerTable kStgExpModeLayer1Table = evth_Table(kEmLayer1, &kStgRemoteKeyTable);

int32_t appStg_ExpModeLevel() { return s_em.level; }
int32_t appStg_ExpModeIndex(int32_t level) { return level >= 0 && level < 3 ? s_em.index[level] : 0; }
uint32_t appStg_ExpModeDisplayEntry() {
    if (s_em.level == 0) return em_current_row().display;
    const EmList& list = kEmLists[s_em.level];
    int32_t row = em_row_of(list, em_current_value());
    return list.rows[row < 0 ? 0 : row].display;
}

namespace {

// A mode's name, its description and its mark, by display index.
struct ModeText {
    uint32_t display;
    uint16_t name, description;
    const char* mark;
};
constexpr ModeText kModeTexts[] = {
    {0, 735, 1027, "iA"},    {1, 736, 1029, "P"},     {2, 737, 1030, "A"},    {3, 738, 1031, "S"},
    {4, 739, 1032, "M"},     {5, 741, 1033, "PAN"},   {6, 2083, 2108, "3D"},  {7, 1607, 1779, "AB"},
    {8, 740, 1028, "SCN"},   {9, 2192, 2204, "FX"},   {32, 742, 1034, "PT"},  {33, 745, 1037, "LS"},
    {34, 744, 1036, "MC"},   {35, 743, 1035, "SP"},   {36, 746, 1038, "SU"},  {37, 748, 1804, "NS"},
    {38, 747, 1041, "NP"},   {39, 749, 1040, "HT"},
};
constexpr uint16_t kStrModeTitle = 1646, kStrModeKeys = 2265, kFirstEffectName = 2169, kFirstEffectText = 2193;
constexpr uint32_t kFirstEffect = 48, kLastEffect = 58;

bool mode_text(uint32_t display, uint16_t* name, uint16_t* description, char* mark, size_t size) {
    if (display >= kFirstEffect && display <= kLastEffect) {
        *name = static_cast<uint16_t>(kFirstEffectName + (display - kFirstEffect));
        *description = static_cast<uint16_t>(kFirstEffectText + (display - kFirstEffect));
        std::snprintf(mark, size, "FX%u", static_cast<unsigned>(display - kFirstEffect + 1));
        return true;
    }
    for (const ModeText& t : kModeTexts) {
        if (t.display == display) {
            *name = t.name;
            *description = t.description;
            std::snprintf(mark, size, "%s", t.mark);
            return true;
        }
    }
    return false;
}

}  // namespace

// The modes of the current list around the cursor (the list wraps), each with its mark, and
// the description of the mode under the cursor below them.
int32_t view_exposuremode_Layer1() {
    appstg_TraceInfo("Level = %d, Value = %d\n\n", em_current_value());
    const EmList& list = kEmLists[s_em.level];
    int32_t cursor = s_em.index[s_em.level];
    int32_t rc = view_stg_PanelTitle(kStrModeTitle);
    view_stg_PanelScroll(list.count, cursor);
    for (int32_t slot = 0; slot < 5; ++slot) {
        int32_t row = ((cursor + slot - 2) % list.count + list.count) % list.count;
        uint16_t name = 0, description = 0;
        char mark[8] = "", text[64] = "";
        if (!mode_text(list.rows[row].display, &name, &description, mark, sizeof mark)) {
            rc |= view_stg_PanelRow(slot, 0, false, false);
            continue;
        }
        view_stg_StringAscii(name, text, sizeof text);
        rc |= view_stg_PanelRowMark(slot, text, mark, slot == 2);
    }
    uint16_t name = 0, description = 0;
    char mark[8] = "";
    rc |= mode_text(list.rows[cursor].display, &name, &description, mark, sizeof mark) ? view_stg_PanelInfo(description)
                                                                                       : view_stg_PanelInfo(0);
    rc |= view_stg_PanelKeys(kStrModeKeys);
    appstg_SetAnimKind(0);
    return rc != 0 ? 1 : 0;
}
