// The white-balance screen: the mode list (WB_MODE) with the colour shift of a preset mode
// tuned in the same state, the colour temperature and filter in a second state, the stored
// custom balance and the start of a custom measurement. Every move writes the values at once
// (the picture shows them live); a cancel writes the backups back.
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"
#include "app/ui/stg/stg_wb.h"

namespace {

// Keeps a three-level tree of settings and one screen status, s_wb_sts, whose cursors pick a row
// on each level. Key handlers call the model functions to move a cursor and write the selected
// values, then moved() asks for the redraw and sets the key sound. Two values describe the
// position: s_wb_sts.mode separates choosing a mode from tuning its shift inside the first state,
// while s_state_level tells that state from the temperature and filter state. Entry takes a full
// backup and going down a level takes a partial one; a cancel must restore the one that belongs to
// its level.
constexpr uint8_t kModeTempFilter = 240;
constexpr uint8_t kModeReadTemp = 128, kModeReadFilter = 144;
constexpr uint32_t kItemCustomSetup = 9;
constexpr int32_t kDepthMode = 1, kDepthShift = 2;

// Seven rows from +3 at the top to -3 at the bottom. Negative shifts are held as the two's
// complement byte: 255 is -1, 254 is -2 and 253 is -3.
#define WB_SHIFTS(setting)                                                                                          \
    {                                                                                                               \
        {0, setting, 3, 0, nullptr}, {1, setting, 2, 0, nullptr}, {2, setting, 1, 0, nullptr},                      \
            {3, setting, 0, 0, nullptr}, {4, setting, 255, 0, nullptr}, {5, setting, 254, 0, nullptr},              \
            {6, setting, 253, 0, nullptr}, STG_ITEM_LIST_END                                                        \
    }
const StgItem kDaylight[] = WB_SHIFTS(STG_PARAM_ID_WB_DAYLIGHT);
const StgItem kShade[] = WB_SHIFTS(STG_PARAM_ID_WB_SHADE);
const StgItem kCloudy[] = WB_SHIFTS(STG_PARAM_ID_WB_CLOUDY);
const StgItem kTungsten[] = WB_SHIFTS(STG_PARAM_ID_WB_TUNGSTEN);
const StgItem kFlash[] = WB_SHIFTS(STG_PARAM_ID_WB_FLASH);
#undef WB_SHIFTS
// Fluorescent has its own, shorter range: four rows from +2 down to -1, so code must take the
// length from the list and not assume seven.
const StgItem kFluorescent[] = {{0, STG_PARAM_ID_WB_FLUORESCENT, 2, 0, nullptr},
                                {1, STG_PARAM_ID_WB_FLUORESCENT, 1, 0, nullptr},
                                {2, STG_PARAM_ID_WB_FLUORESCENT, 0, 0, nullptr},
                                {3, STG_PARAM_ID_WB_FLUORESCENT, 255, 0, nullptr},
                                STG_ITEM_LIST_END};

// 2500 K to 9900 K in hundreds, and the filter -9 to +9: built once.
struct LevelThree {
    StgItem temperature[76];
    StgItem filter[20];
    LevelThree() {
        // Values are in hundreds of kelvin and rise with the index: row 0 holds 25 for 2500 K, row
        // 74 holds 99 for 9900 K. The 76th element is the end mark.
        for (uint32_t i = 0; i < 75; ++i) temperature[i] = StgItem{i, STG_PARAM_ID_WB_COLOR_TEMP, 25 + i, 0, nullptr};
        temperature[75] = STG_ITEM_LIST_END;
        // Row 0 gives -9, stored as the byte 247; row 9 gives 0 and row 18 gives 9. Readers have
        // to cast the byte back to int8_t to get the sign.
        for (uint32_t i = 0; i < 19; ++i)
            filter[i] = StgItem{i, STG_PARAM_ID_WB_COLOR_FILTER, static_cast<uint8_t>(static_cast<int8_t>(i) - 9), 0,
                                nullptr};
        filter[19] = STG_ITEM_LIST_END;
    }
};
const LevelThree& level_three() {
    static const LevelThree lists;
    return lists;
}

// Row 7 of modes points into this object's own temp_filter array, and temp_filter points into the
// level_three() lists. A copy would still point at the first object's array, so the tree is built
// once as a static and handed out by pointer.
struct WbTree {
    StgItem temp_filter[3];
    StgItem modes[11];
    WbTree() {
        const LevelThree& l3 = level_three();
        // These two rows carry no value of their own; the values to write are in their child
        // lists.
        temp_filter[0] = StgItem{0, STG_PARAM_ID_WB_COLOR_TEMP, STG_NO_VALUE, 0, l3.temperature};
        temp_filter[1] = StgItem{1, STG_PARAM_ID_WB_COLOR_FILTER, STG_NO_VALUE, 0, l3.filter};
        temp_filter[2] = STG_ITEM_LIST_END;
        const StgItem* children[10] = {nullptr, kDaylight, kShade,    kCloudy, kTungsten,
                                       kFluorescent, kFlash, temp_filter, nullptr, nullptr};
        // Values and children match by index. Rows 8 and 9 share STG_WB_MODE_CUSTOM, so the value
        // cannot tell the stored balance from the start of a measurement; code that needs to know
        // compares the row id with kItemCustomSetup.
        const uint32_t values[10] = {16, 32, 48, 64, 80, 96, 112, kModeTempFilter, STG_WB_MODE_CUSTOM, STG_WB_MODE_CUSTOM};
        for (uint32_t i = 0; i < 10; ++i) modes[i] = StgItem{i, STG_PARAM_ID_WB_MODE, values[i], 0, children[i]};
        modes[10] = STG_ITEM_LIST_END;
    }
};
const StgItem* tree() {
    static const WbTree t;
    return t.modes;
}

constexpr uint8_t kWindows[3] = {5, 2, 75};

StgScreenSts s_wb_sts;
// Written back as the last step of a full cancel, so WB_MODE ends at the value it had on entry
// whatever the general restore did to it.
uint8_t s_saved_mode = 16;
int32_t s_state_level = 1;  // CurrentStateLevel: the help guide reads it

const StgItem* level1_row() {
    const StgItem* items = tree();
    // The limit is the ten real rows; index 10 is the end mark and must not be handed out.
    return s_wb_sts.cursor1 >= 0 && s_wb_sts.cursor1 < 10 ? &items[s_wb_sts.cursor1] : nullptr;
}
const StgItem* level2_row() {
    const StgItem* list = mdl_stgcmn_Level2List(tree(), &s_wb_sts);
    if (list == nullptr || s_wb_sts.cursor2 < 0 || s_wb_sts.cursor2 >= mdl_stgcmn_ItemCount(list)) return nullptr;
    return &list[s_wb_sts.cursor2];
}

// No row of the tree has the value 128 or 144. Storing 240 instead makes the setting match row 7,
// the one with the temperature and filter lists.
void temp_filter_rule() {
    uint8_t mode = stg_setting(STG_PARAM_ID_WB_MODE);
    if (mode == kModeReadTemp || mode == kModeReadFilter) stg_write(STG_PARAM_ID_WB_MODE, kModeTempFilter);
}

// After a handled move: the redraw and the key's feedback; 1 when the redraw was refused.
int32_t moved(bool changed, uint32_t key) {
    // A move stopped at the end of a list counts as handled: 0 is returned with no redraw and no
    // sound.
    if (!changed) return 0;
    if (view_stg_SendRequest(0) != 0) return 1;
    appstg_SetKeySound(key);
    return 0;
}

struct GuideRow {
    uint32_t setting;
    uint8_t value;
    uint16_t guide;
};
// The guides a shift row has whatever its value are looked up by setting alone (value 0xFF
// and the flag below).
constexpr GuideRow kGuides[] = {
    {STG_PARAM_ID_WB_MODE, 16, 1281},        {STG_PARAM_ID_WB_MODE, 240, 1300}, {STG_PARAM_ID_WB_MODE, 32, 1282},
    {STG_PARAM_ID_WB_MODE, 48, 1283},        {STG_PARAM_ID_WB_MODE, 64, 1284},  {STG_PARAM_ID_WB_MODE, 80, 1285},
    {STG_PARAM_ID_WB_MODE, 96, 1293},        {STG_PARAM_ID_WB_MODE, 112, 1286}, {STG_PARAM_ID_WB_FLUORESCENT, 255, 1292},
    {STG_PARAM_ID_WB_FLUORESCENT, 0, 1293},  {STG_PARAM_ID_WB_FLUORESCENT, 1, 1294},
    {STG_PARAM_ID_WB_FLUORESCENT, 2, 1295},
};

}  // namespace

const StgItem* appStg_WbMdl_GetstItemData() { return tree(); }
void appStg_WbMdl_GetstScreenSts(StgScreenSts* out) {
    if (out != nullptr) *out = s_wb_sts;
}
int32_t appStg_WbMdl_CurrentStateLevel() { return s_state_level; }

// The kind follows from the children below the cursor. Daylight has a shift list whose rows have
// no children, so it gives 2; row 7 leads to temperature or filter, which have lists of their own,
// and gives 3. A second cursor outside its list also gives 2.
int32_t appStg_WbMdl_ItemKind() {
    const StgItem* row1 = level1_row();
    if (row1 == nullptr || row1->child == nullptr) return 1;
    const StgItem* row2 = level2_row();
    return row2 != nullptr && row2->child != nullptr ? 3 : 2;
}

void appStg_WbMdl_InitialSts() {
    // Coming back from the custom measurement keeps the cursors, the backup and s_saved_mode, so a
    // cancel still returns to the values from before the first entry. Without this return the
    // backup would be taken again from the changed settings.
    if (appstg_GetFromCwbFlag() != 0) return;
    s_wb_sts = StgScreenSts{};
    s_wb_sts.levels = 3;
    s_wb_sts.mode = kDepthMode;
    mdl_stgcmn_InitScreenSts(tree(), kWindows, &s_wb_sts);
    mdl_stgcmn_BackupSetting(tree());
    s_saved_mode = stg_setting(STG_PARAM_ID_WB_MODE, 16);
    if (!appstg_IsQuickFunctionTrans()) appstg_SetAnimKind(0);
}

void appStg_WbMdl_SetCurrValue() {
    mdl_stgcmn_ApplyScreenSts(tree(), &s_wb_sts);
    temp_filter_rule();
}

// The argument is ignored; the depth decides. When tuning, row 0 (+3 for daylight) is a hard stop
// and gives false. When choosing a mode, the step is left to the common cursor function and true
// is returned each time.
bool appStg_WbMdl_CursorUpLevel1(bool) {
    if (s_wb_sts.mode == kDepthShift) {
        if (s_wb_sts.cursor2 == 0) return false;
        mdl_stgcmn_CursorPrevScreenStsLevel2(tree(), kWindows, &s_wb_sts);
        appStg_WbMdl_SetCurrValue();
        return true;
    }
    mdl_stgcmn_CursorPrevScreenStsLevel1(tree(), kWindows, &s_wb_sts);
    appstg_SetAnimKind(1);
    mdl_stgcmn_ApplyScreenSts(tree(), &s_wb_sts);
    return true;
}

bool appStg_WbMdl_CursorDownLevel1(bool) {
    if (s_wb_sts.mode == kDepthShift) {
        const StgItem* list = mdl_stgcmn_Level2List(tree(), &s_wb_sts);
        // The last row is found from the list length: with seven shifts, cursor2 at 6 gives 7 >= 7
        // and stops, while fluorescent already stops at 3.
        if (list == nullptr || s_wb_sts.cursor2 + 1 >= mdl_stgcmn_ItemCount(list)) return false;
        mdl_stgcmn_CursorNextScreenStsLevel2(tree(), kWindows, &s_wb_sts);
        appStg_WbMdl_SetCurrValue();
        return true;
    }
    mdl_stgcmn_CursorNextScreenStsLevel1(tree(), kWindows, &s_wb_sts);
    appstg_SetAnimKind(-1);
    mdl_stgcmn_ApplyScreenSts(tree(), &s_wb_sts);
    return true;
}

bool appStg_WbMdl_CursorUpLevel3() {
    if (s_wb_sts.cursor3 <= 0) return false;
    mdl_stgcmn_CursorPrevScreenStsLevel3(tree(), kWindows, &s_wb_sts);
    appStg_WbMdl_SetCurrValue();
    return true;
}
bool appStg_WbMdl_CursorDownLevel3() {
    const StgItem* list = mdl_stgcmn_Level3ListOf(tree(), &s_wb_sts);
    if (list == nullptr || s_wb_sts.cursor3 + 1 >= mdl_stgcmn_ItemCount(list)) return false;
    mdl_stgcmn_CursorNextScreenStsLevel3(tree(), kWindows, &s_wb_sts);
    appStg_WbMdl_SetCurrValue();
    return true;
}

// Switches between the temperature and filter columns without applying values. With stop_on_edge
// the first column, 0, refuses the move; without it the common function decides what happens
// there. CursorRight does the same with column 1, the last of the two.
bool appStg_WbMdl_CursorLeft(bool stop_on_edge) {
    if (stop_on_edge && s_wb_sts.cursor2 == 0) return false;
    mdl_stgcmn_CursorPrevScreenStsLevel2(tree(), kWindows, &s_wb_sts);
    return true;
}
bool appStg_WbMdl_CursorRight(bool stop_on_edge) {
    if (stop_on_edge && s_wb_sts.cursor2 == 1) return false;
    mdl_stgcmn_CursorNextScreenStsLevel2(tree(), kWindows, &s_wb_sts);
    return true;
}

int32_t appStg_WbMdl_GetLevel2Param(int32_t row1) {
    const StgItem* items = tree();
    if (row1 < 0 || row1 >= 10 || items[row1].child == nullptr) return 0;
    return mdl_stgcmn_GetCurrentItemIndex(items[row1].child);
}
// Gives 0 when a row is out of range or has no list, which is also a valid index; a caller cannot
// tell the two apart from the result.
int32_t appStg_WbMdl_GetLevel3Param(int32_t row1, int32_t row2) {
    const StgItem* items = tree();
    if (row1 < 0 || row1 >= 10 || items[row1].child == nullptr) return 0;
    const StgItem* list2 = items[row1].child;
    if (row2 < 0 || row2 >= mdl_stgcmn_ItemCount(list2) || list2[row2].child == nullptr) return 0;
    return mdl_stgcmn_GetCurrentItemIndex(list2[row2].child);
}
void appStg_WbMdl_CursorInitLev3() { s_wb_sts.cursor3 = appStg_WbMdl_GetLevel3Param(s_wb_sts.cursor1, s_wb_sts.cursor2); }
// cursor2 has to be reset first, because CursorInitLev3 uses it to choose the list: at 0 the third
// cursor is looked up in the temperature list, not the filter's.
void appStg_WbMdl_CursorInitLev2Next() {
    s_wb_sts.cursor2 = 0;
    s_wb_sts.top2 = 0;
    appStg_WbMdl_CursorInitLev3();
}

void appStg_WbMdl_BackupPartial() {
    const StgItem* row1 = level1_row();
    if (row1 != nullptr && row1->child != nullptr) mdl_stgcmn_BackupSettingPartial(row1->child);
}
// The settings are restored and a mode of 128 or 144 is replaced before the status is rebuilt,
// since the rebuild works from the tree. Levels and depth are carried across it, so the caller
// still finds the depth it was at. A row without a list returns early and restores nothing.
void appStg_WbMdl_RestorePartial() {
    const StgItem* row1 = level1_row();
    if (row1 == nullptr || row1->child == nullptr) return;
    mdl_stgcmn_RestoreSettingPartial();
    temp_filter_rule();
    StgScreenSts kept = s_wb_sts;
    mdl_stgcmn_InitScreenSts(tree(), kWindows, &s_wb_sts);
    s_wb_sts.levels = kept.levels;
    s_wb_sts.mode = kept.mode;
}

uint16_t appStg_WbMdl_GetHelpGuideDlgId(uint32_t setting, uint8_t value) {
    if (setting == STG_PARAM_ID_WB_COLOR_TEMP) return 1288;
    // Both custom rows arrive with the same value, so the row under the cursor picks the guide:
    // 1291 for the measurement, 1290 for the stored balance.
    if (setting == STG_PARAM_ID_WB_MODE && value == STG_WB_MODE_CUSTOM) {
        const StgItem* row1 = level1_row();
        return row1 != nullptr && row1->id == kItemCustomSetup ? 1291 : 1290;
    }
    // Exact pairs of setting and value go first; this is how the fluorescent shifts get a guide
    // each. The other presets fall through to one guide per setting, the same number as their
    // WB_MODE row.
    for (const GuideRow& row : kGuides)
        if (row.setting == setting && row.value == value) return row.guide;
    struct ShiftGuide {
        uint32_t setting;
        uint16_t guide;
    };
    static constexpr ShiftGuide kShiftGuides[] = {{STG_PARAM_ID_WB_DAYLIGHT, 1282}, {STG_PARAM_ID_WB_SHADE, 1283},
                                                  {STG_PARAM_ID_WB_CLOUDY, 1284},   {STG_PARAM_ID_WB_TUNGSTEN, 1285},
                                                  {STG_PARAM_ID_WB_FLASH, 1286}};
    for (const ShiftGuide& g : kShiftGuides)
        if (g.setting == setting) return g.guide;
    if (setting == STG_PARAM_ID_WB_COLOR_FILTER) {
        // The cast brings back the sign: 247 becomes -9 and gives 1299, 0 gives 1298 and 9 gives
        // 1297. Compared unsigned, negative shifts would get the guide for positive ones.
        int8_t shift = static_cast<int8_t>(value);
        return shift < 0 ? 1299 : shift == 0 ? 1298 : 1297;
    }
    return 0;
}

void appStg_WbMdl_HelpGuideDrawReq() {
    const StgItem* row = nullptr;
    switch (appStg_WbMdl_ItemKind()) {
        case 1: row = level1_row(); break;
        case 2: row = level2_row(); break;
        default: {
            const StgItem* list3 = mdl_stgcmn_Level3ListOf(tree(), &s_wb_sts);
            // The same mode row serves both states. In the first state the guide describes the
            // mode itself, 1300; in the second it describes the temperature or filter value under
            // the third cursor.
            row = s_state_level == 1 || list3 == nullptr || s_wb_sts.cursor3 >= mdl_stgcmn_ItemCount(list3)
                      ? level1_row()
                      : &list3[s_wb_sts.cursor3];
            break;
        }
    }
    if (row == nullptr) return;
    uint16_t guide = appStg_WbMdl_GetHelpGuideDlgId(row->setting, static_cast<uint8_t>(row->value & 0xff));
    if (guide != 0) dlg_DrawReq_FnGuide(guide);
}

// ---- handlers -----------------------------------------------------------------------------------------

namespace {

uint32_t event_of(const EvthContext* ctx) { return ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0; }

int32_t wb_init(const EvthContext* ctx) {
    appstg_TraceIn("evth_wb_InitStateEntry");
    appStg_WbMdl_InitialSts();
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}

// The level is recorded before anything can fail, so the help guide reads the entered state even
// when the timer stop or the redraw gives 1.
int32_t layer_entry(int32_t level) {
    s_state_level = level;
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    return view_stg_SendRequest(0) != 0 ? 1 : 0;
}
int32_t layer1_entry(const EvthContext*) { return layer_entry(1); }
int32_t layer2_entry(const EvthContext*) { return layer_entry(2); }

// At depth 2 the front dial runs opposite to the keys, so its minus turn goes toward -3.
int32_t layer1_up(const EvthContext* ctx) {
    // With a shift of 0 (cursor2 at 3), a minus turn moves down to row 4, value 255 or -1, with
    // the DOWN sound; the UP key from the same place goes to row 2, +1.
    if (s_wb_sts.mode == kDepthShift && appstg_GetFrontDialStep(event_of(ctx)))
        return moved(appStg_WbMdl_CursorDownLevel1(false), STG_KEY_DOWN);
    return moved(appStg_WbMdl_CursorUpLevel1(false), STG_KEY_UP);
}
int32_t layer1_down(const EvthContext* ctx) {
    if (s_wb_sts.mode == kDepthShift && appstg_GetFrontDialStep(event_of(ctx)))
        return moved(appStg_WbMdl_CursorUpLevel1(false), STG_KEY_UP);
    return moved(appStg_WbMdl_CursorDownLevel1(false), STG_KEY_DOWN);
}
int32_t layer1_jump(const EvthContext* ctx, int32_t direction) {
    // LEFT and RIGHT are inactive while a shift is tuned, and outside the quick function they do
    // nothing here.
    if (s_wb_sts.mode != kDepthMode || !appstg_IsQuickFunctionTrans()) return 0;
    return evth_stgcmn_JumpQuickFunction(ctx, direction);
}
int32_t layer1_left(const EvthContext* ctx) { return layer1_jump(ctx, -1); }
int32_t layer1_right(const EvthContext* ctx) { return layer1_jump(ctx, 1); }

int32_t push_enter(const EvthContext* ctx) {
    appstg_TraceIn("evth_wb_PushEnter");
    const StgItem* row1 = level1_row();
    // Tested before the depth, because this row does not just confirm a mode: it stores the custom
    // mode and goes on to the measurement. Row 8 has the same value but takes the ordinary path
    // below.
    if (row1 != nullptr && row1->id == kItemCustomSetup) {
        stg_write(STG_PARAM_ID_WB_MODE, STG_WB_MODE_CUSTOM);
        appstg_SetKeySound(STG_KEY_SET);
        return evth_stgcmn_ChgCWB(ctx);
    }
    if (s_wb_sts.mode == kDepthMode) {
        appStg_WbMdl_SetCurrValue();
        appstg_SetKeySound(STG_KEY_SET);
        return evth_stgcmn_ChgRecNormal(ctx);
    }
    // The shift was already written as the cursor moved, so SET merely returns to choosing the
    // mode and stays on the screen.
    if (appStg_WbMdl_ItemKind() == 2) s_wb_sts.mode = kDepthMode;
    return moved(true, STG_KEY_SET);
}

int32_t layer1_cancel(const EvthContext* ctx) {
    appstg_TraceIn("evth_wb_Layer1StateSK1");
    // Choosing a mode, cancel puts everything back and leaves for recording. Tuning a shift, it
    // undoes that shift alone, returns to the mode list and keeps the mode chosen there.
    if (s_wb_sts.mode == kDepthMode) {
        mdl_stgcmn_RestoreSetting();
        stg_write(STG_PARAM_ID_WB_MODE, s_saved_mode);
        appstg_SetKeySound(STG_KEY_CANCEL);
        return evth_stgcmn_ChgRecNormal(ctx);
    }
    appStg_WbMdl_RestorePartial();
    if (appStg_WbMdl_ItemKind() == 2) s_wb_sts.mode = kDepthMode;
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    return moved(true, STG_KEY_CANCEL);
}

int32_t layer1_del(const EvthContext* ctx) {
    appstg_TraceIn("evth_wb_Layer1StateSK2");
    if (s_wb_sts.mode != kDepthMode) return 0;
    // The partial backup must come before any move on the lower level, since RestorePartial takes
    // no argument and puts back what was saved here.
    appStg_WbMdl_BackupPartial();
    int32_t kind = appStg_WbMdl_ItemKind();
    // Temperature and filter open the second state and leave the depth at 1, so the mode list is
    // in its choosing depth on return. A shift list stays in this state and goes to depth 2,
    // starting on the stored shift. Rows without a list ignore the key.
    if (kind == 3) {
        appStg_WbMdl_CursorInitLev2Next();
        appstg_SetKeySound(STG_KEY_DEL);
        return evth_Post(ctx, QVT_STG_LAYER2_START);
    }
    if (kind == 2) {
        s_wb_sts.cursor2 = appStg_WbMdl_GetLevel2Param(s_wb_sts.cursor1);
        s_wb_sts.mode = kDepthShift;
        if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
        return moved(true, STG_KEY_DEL);
    }
    return 0;
}

int32_t show_help(const EvthContext* ctx) {
    if (APP_CheckDlgTimerType(ctx->event_data[0]) != 0) return 0;
    appStg_WbMdl_HelpGuideDrawReq();
    return 0;
}

// The lists rise with the index, so the handler that moves the cursor up is bound to the DOWN key
// and lowers the value: from row 25, 5000 K, it goes to row 24, 4900 K. The sound follows the key,
// not the cursor.
int32_t layer2_up(const EvthContext*) { return moved(appStg_WbMdl_CursorUpLevel3(), STG_KEY_DOWN); }
int32_t layer2_down(const EvthContext*) { return moved(appStg_WbMdl_CursorDownLevel3(), STG_KEY_UP); }
int32_t layer2_left(const EvthContext*) { return moved(appStg_WbMdl_CursorLeft(false), STG_KEY_LEFT); }
// A held key stops at the edge, while a single press is passed to the common function even there.
int32_t layer2_left_repeat(const EvthContext*) { return moved(appStg_WbMdl_CursorLeft(true), STG_KEY_LEFT); }
int32_t layer2_right(const EvthContext*) { return moved(appStg_WbMdl_CursorRight(false), STG_KEY_RIGHT); }
int32_t layer2_right_repeat(const EvthContext*) { return moved(appStg_WbMdl_CursorRight(true), STG_KEY_RIGHT); }
int32_t layer2_cancel(const EvthContext* ctx) {
    appStg_WbMdl_RestorePartial();
    appstg_SetKeySound(STG_KEY_CANCEL);
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}
// Nothing is written here: the moves have already stored their values, and leaving without
// RestorePartial is what keeps them.
int32_t layer2_set(const EvthContext* ctx) {
    appstg_SetKeySound(STG_KEY_SET);
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}

constexpr EvthHandlerRow kWbInit[] = {{EVTH_EVENT_STATE_ENTRY, wb_init}};
constexpr EvthHandlerRow kWbLayer1[] = {
    {EVTH_EVENT_STATE_ENTRY, layer1_entry}, {STG_EV_KEY_UP_ON, layer1_up},
    {STG_EV_KEY_UP_REP, layer1_up},         {STG_EV_DIAL_FRONT_MINUS, layer1_up},
    {STG_EV_KEY_DOWN_ON, layer1_down},      {STG_EV_KEY_DOWN_REP, layer1_down},
    {STG_EV_DIAL_FRONT_PLUS, layer1_down},  {STG_EV_KEY_LEFT_ON, layer1_left},
    {STG_EV_KEY_LEFT_REP, layer1_left},     {STG_EV_KEY_RIGHT_ON, layer1_right},
    {STG_EV_KEY_RIGHT_REP, layer1_right},   {STG_EV_KEY_SET, push_enter},
    {STG_EV_KEY_MENU, layer1_cancel},       {STG_EV_KEY_DEL, layer1_del},
    {STG_EV_HELPGUIDE_TIMEOUT, show_help},
};
// LEFT and RIGHT have separate repeat handlers because press and repeat differ at the edge. UP and
// DOWN can share one, as their cursor functions stop at both ends in either case.
constexpr EvthHandlerRow kWbLayer2[] = {
    {EVTH_EVENT_STATE_ENTRY, layer2_entry},     {STG_EV_KEY_DOWN_ON, layer2_up},
    {STG_EV_KEY_DOWN_REP, layer2_up},           {STG_EV_DIAL_FRONT_MINUS, layer2_up},
    {STG_EV_KEY_UP_ON, layer2_down},            {STG_EV_KEY_UP_REP, layer2_down},
    {STG_EV_DIAL_FRONT_PLUS, layer2_down},      {STG_EV_KEY_LEFT_ON, layer2_left},
    {STG_EV_KEY_LEFT_REP, layer2_left_repeat},  {STG_EV_KEY_RIGHT_ON, layer2_right},
    {STG_EV_KEY_RIGHT_REP, layer2_right_repeat}, {STG_EV_KEY_MENU, layer2_cancel},
    {STG_EV_KEY_SET, layer2_set},               {STG_EV_HELPGUIDE_TIMEOUT, show_help},
};

}  // namespace

const EvthHandlerTable kStgWbInitTable = evth_Table(kWbInit);
const EvthHandlerTable kStgWbLayer1Table = evth_Table(kWbLayer1, &kStgRecExitTable);
const EvthHandlerTable kStgWbLayer2Table = evth_Table(kWbLayer2, &kStgRecExitTable);
