// The recording-function menu: up to twelve shooting settings in two columns of six cells.
// The cursor moves over the enabled cells and is kept across openings; the front dial steps
// the selected setting's value in place (layer 2) and SET opens the setting's own screen.
#include <cstddef>
#include <cstdio>

#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"

namespace {

constexpr uint32_t kEmpty = STG_NO_SETTING;
constexpr uint32_t kItemWideLayout = 0x1139200, kItemCell = 0x2120300;
constexpr int32_t kCells = 6;
// The key bar: MENU opens the menu, SET the setting's own screen, FUNC goes back.
constexpr uint16_t kStrFnKeys = 2270;

// The columns of the layouts (the live-view ones add face detection and Grin Trigger).
constexpr uint32_t kLeftShort[kCells] = {STG_PARAM_ID_DRIVE_MODE, STG_PARAM_ID_FLASH_SETTING, STG_PARAM_ID_AF_MODE,
                                         kEmpty, kEmpty, kEmpty};
constexpr uint32_t kLeftFull[kCells] = {STG_PARAM_ID_DRIVE_MODE, STG_PARAM_ID_FLASH_SETTING, STG_PARAM_ID_AF_MODE,
                                        STG_PARAM_ID_AF_AREA, kEmpty, kEmpty};
constexpr uint32_t kLeftLvShort[kCells] = {STG_PARAM_ID_DRIVE_MODE, STG_PARAM_ID_FLASH_SETTING, STG_PARAM_ID_AF_MODE,
                                           kEmpty, STG_PARAM_ID_FACE_MODE, STG_PARAM_ID_GRIN_TRIGGER};
constexpr uint32_t kLeftLvFull[kCells] = {STG_PARAM_ID_DRIVE_MODE, STG_PARAM_ID_FLASH_SETTING, STG_PARAM_ID_AF_MODE,
                                          STG_PARAM_ID_AF_AREA, STG_PARAM_ID_FACE_MODE, STG_PARAM_ID_GRIN_TRIGGER};
constexpr uint32_t kRight[kCells] = {STG_PARAM_ID_USER_ISO_NUMBER, STG_PARAM_ID_METERING_MODE,
                                     STG_PARAM_ID_FLASH_COMPENS, STG_PARAM_ID_WB_MODE, STG_PARAM_ID_T_LIFT,
                                     STG_PARAM_ID_HUEFORM};

// A setting of the menu: its title, its guide, and the target of its own screen.
struct CellInfo {
    uint32_t setting;
    uint16_t title;
    uint16_t guide;
    int32_t target;
};
constexpr CellInfo kCellInfo[] = {
    {STG_PARAM_ID_DRIVE_MODE, 750, 256, 22},         {STG_PARAM_ID_FLASH_SETTING, 765, 768, 39},
    {STG_PARAM_ID_AF_MODE, 281, 1792, 40},           {STG_PARAM_ID_AF_AREA, 778, 1024, 41},
    {STG_PARAM_ID_FACE_MODE, 651, 2560, 42},         {STG_PARAM_ID_GRIN_TRIGGER, 652, 2816, 43},
    {STG_PARAM_ID_USER_ISO_NUMBER, 830, 512, 21},    {STG_PARAM_ID_METERING_MODE, 827, 1536, 44},
    {STG_PARAM_ID_FLASH_COMPENS, 870, 3328, 45},     {STG_PARAM_ID_WB_MODE, 812, 1280, 46},
    {STG_PARAM_ID_T_LIFT, 824, 2304, 23},            {STG_PARAM_ID_HUEFORM, 834, 2048, 47},
};

const CellInfo* info_of(uint32_t setting) {
    for (const CellInfo& info : kCellInfo)
        if (info.setting == setting) return &info;
    return nullptr;
}

struct FnMenu {
    const uint32_t* left;
    const uint32_t* right;  // null: one column
    bool live_view_layout;
    int32_t side, position;
    int32_t direction;  // of the last value step: 0 forwards, 1 backwards
    bool wrapped;
    bool stepped;  // a value step not drawn yet: the arch turns
};
FnMenu s_fn;

const uint32_t* column(int32_t side) { return side == 0 ? s_fn.left : s_fn.right; }
uint32_t setting_at(int32_t side, int32_t position) {
    const uint32_t* c = column(side);
    return c != nullptr && position >= 0 && position < kCells ? c[position] : kEmpty;
}
bool cell_enabled(int32_t side, int32_t position) {
    uint32_t setting = setting_at(side, position);
    return setting != kEmpty && STG_IsEnabled(static_cast<int32_t>(setting)) == 1;
}
void save_cell() { CMN_BkupWrite(kItemCell, static_cast<uint32_t>(s_fn.position + kCells * s_fn.side)); }

int32_t choose_layout() {
    uint8_t dial = 0;
    if (STG_GetValue(0, STG_PARAM_ID_MODE_DIAL, &dial) != STG_OK) return 1;
    bool full = dial >= 1 && dial <= 4;
    s_fn.live_view_layout = CMN_BkupRead(kItemWideLayout) == 1 && appstg_IsLiveView();
    if (s_fn.live_view_layout) {
        s_fn.left = full ? kLeftLvFull : kLeftLvShort;
    } else {
        s_fn.left = full ? kLeftFull : kLeftShort;
    }
    s_fn.right = full ? kRight : nullptr;
    return 0;
}

// The first enabled cell from the saved one: with two columns the saved column from the saved
// position down, then the other from the top; with one column round the column once.
void initial_cursor() {
    int32_t saved = CMN_BkupRead(kItemCell) & 0xff;
    if (s_fn.right != nullptr) {
        int32_t first = saved < kCells ? 0 : 1;
        int32_t from = saved < kCells ? saved : saved - kCells;
        if (from >= kCells) from = 0;
        for (int32_t pass = 0; pass < 2; ++pass) {
            int32_t side = pass == 0 ? first : 1 - first;
            for (int32_t p = pass == 0 ? from : 0; p < kCells; ++p) {
                if (cell_enabled(side, p)) {
                    s_fn.side = side;
                    s_fn.position = p;
                    save_cell();
                    return;
                }
            }
        }
        return;
    }
    int32_t from = saved < kCells ? saved : 0;
    for (int32_t i = 0; i < kCells; ++i) {
        int32_t p = (from + i) % kCells;
        if (cell_enabled(0, p)) {
            s_fn.position = p;
            save_cell();
            return;
        }
    }
}

// The next enabled position of the column in a direction, round the column; -1 none.
int32_t search(int32_t side, int32_t from, int32_t step, bool wrap) {
    for (int32_t i = 1; i <= kCells; ++i) {
        int32_t p = from + step * i;
        if (!wrap && (p < 0 || p >= kCells)) return -1;
        p = (p % kCells + kCells) % kCells;
        if (cell_enabled(side, p)) return p;
    }
    return -1;
}

int32_t move_vertical(int32_t step) {
    int32_t p = search(s_fn.side, s_fn.position, step, true);
    if (p < 0) return 1;
    s_fn.position = p;
    save_cell();
    return 0;
}

// To the other column at the same height or the nearest below, else the nearest above. A
// column without an enabled cell keeps the cursor where it is.
int32_t move_side(int32_t side) {
    if (side == s_fn.side || column(side) == nullptr) return 1;
    int32_t p = cell_enabled(side, s_fn.position) ? s_fn.position : search(side, s_fn.position, 1, false);
    if (p < 0) p = search(side, s_fn.position, -1, false);
    if (p < 0) return 1;
    s_fn.side = side;
    s_fn.position = p;
    save_cell();
    return 0;
}

// The values the dial steps through, in order. The drive modes without fast continuous
// shooting unless the product has it.
struct ValueList {
    uint32_t setting;
    const uint8_t* values;
    int32_t count;
};
constexpr uint32_t kItemFastDrive = 0x1139100;
constexpr uint8_t kDrive7[] = {16, 32, 48, 80, 112, 144, 192}, kDrive6[] = {16, 32, 80, 112, 144, 192};
constexpr uint8_t kFnFlash[] = {1, 16, 17, 18, 19}, kAfMode[] = {17, 19, 18}, kAfArea[] = {1, 2, 4}, kOffOn[] = {1, 16};
constexpr uint8_t kIso[] = {0, 56, 64, 72, 80, 88, 96, 104}, kMetering[] = {1, 2, 3};
constexpr uint8_t kCompens[] = {80, 88, 96, 104, 112, 120, 128, 136, 144, 152, 160, 168, 176};
constexpr uint8_t kWb[] = {16, 32, 48, 64, 80, 96, 112, 240, 160}, kToneLift[] = {1, 16, 32};
constexpr uint8_t kMood[] = {16, 32, 64, 80, 160, 96};
template <size_t N>
constexpr ValueList list(uint32_t setting, const uint8_t (&values)[N]) {
    return ValueList{setting, values, static_cast<int32_t>(N)};
}
constexpr ValueList kValueLists[] = {
    list(STG_PARAM_ID_FLASH_SETTING, kFnFlash),    list(STG_PARAM_ID_AF_MODE, kAfMode),
    list(STG_PARAM_ID_AF_AREA, kAfArea),         list(STG_PARAM_ID_FACE_MODE, kOffOn),
    list(STG_PARAM_ID_GRIN_TRIGGER, kOffOn),     list(STG_PARAM_ID_USER_ISO_NUMBER, kIso),
    list(STG_PARAM_ID_METERING_MODE, kMetering), list(STG_PARAM_ID_FLASH_COMPENS, kCompens),
    list(STG_PARAM_ID_WB_MODE, kWb),             list(STG_PARAM_ID_T_LIFT, kToneLift),
    list(STG_PARAM_ID_HUEFORM, kMood),
};
ValueList values_of(uint32_t setting) {
    if (setting == STG_PARAM_ID_DRIVE_MODE)
        return CMN_BkupRead(kItemFastDrive) == 1 ? list(setting, kDrive7) : list(setting, kDrive6);
    for (const ValueList& l : kValueLists)
        if (l.setting == setting) return l;
    return ValueList{setting, nullptr, 0};
}
// The index of the setting's current value in its list (-1 none).
int32_t current_index(const ValueList& l) {
    uint8_t now = stg_setting(l.setting, 0xff);
    for (int32_t i = 0; i < l.count; ++i)
        if (l.values[i] == now) return i;
    return -1;
}

// One step of the selected setting's value to the next enabled one; the flash compensation
// stops at its ends, the others wrap. At most one round of the list is searched.
int32_t step_value(bool forwards) {
    uint32_t setting = setting_at(s_fn.side, s_fn.position);
    const ValueList l = values_of(setting);
    const int32_t count = l.count;
    int32_t index = current_index(l);
    if (index < 0) return 1;
    bool stops = setting == STG_PARAM_ID_FLASH_COMPENS;
    int32_t next = index;
    for (int32_t tries = 0; tries < count; ++tries) {
        int32_t candidate = next + (forwards ? 1 : -1);
        if (candidate < 0 || candidate >= count) {
            if (stops) return 0;
            candidate = forwards ? 0 : count - 1;
        }
        next = candidate;
        if (STG_IsValueEnabled(static_cast<int32_t>(setting), l.values[next]) == 1) break;
        if (tries + 1 == count) return 1;
    }
    if (next == index) return 0;
    uint8_t value = l.values[next];
    if (stg_write(setting, value) != 0) return 1;
    if (setting == STG_PARAM_ID_GRIN_TRIGGER) mdl_recfunc_SetGrinAppStatus(value);
    if (next == (forwards ? 0 : count - 1)) s_fn.wrapped = true;
    s_fn.direction = forwards ? 0 : 1;
    s_fn.stepped = true;
    return 0;
}

int32_t redraw() { return view_stg_SendRequest(0) != 0 ? 1 : 0; }

int32_t fn_init(const EvthContext* ctx) {
    appstg_TraceIn("evth_recfunc_InitStateEntry");
    s_fn = FnMenu{};
    if (choose_layout() != 0) return 1;
    initial_cursor();
    // The menu writes its steps for good: a backup of the screen before it must not come back.
    mdl_stgcmn_ClearBackup();
    APP_ReqResetBracket();
    return evth_Post(ctx, QVT_STG_LAYER1_START);
}

int32_t fn_layer1_entry(const EvthContext*) {
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    return redraw();
}
int32_t fn_up(const EvthContext*) { return move_vertical(-1) | redraw(); }
int32_t fn_down(const EvthContext*) { return move_vertical(1) | redraw(); }
int32_t fn_left(const EvthContext*) { return move_side(0) | redraw(); }
int32_t fn_right(const EvthContext*) { return move_side(1) | redraw(); }
int32_t fn_dial(const EvthContext* ctx, int32_t direction) {
    s_fn.direction = direction;
    return evth_Post(ctx, QVT_STG_LAYER2_START);
}
int32_t fn_dial_plus(const EvthContext* ctx) { return fn_dial(ctx, 0); }
int32_t fn_dial_minus(const EvthContext* ctx) { return fn_dial(ctx, 1); }

int32_t fn_set(const EvthContext* ctx) {
    appstg_SetKeySound(STG_KEY_SET);
    save_cell();
    const CellInfo* info = info_of(setting_at(s_fn.side, s_fn.position));
    evth_stgcmn_SetTargetID(info != nullptr ? info->target : 0);
    return evth_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
}

int32_t fn_cell_guide(const EvthContext* ctx) {
    if (APP_CheckDlgTimerType(ctx->event_data[0]) != 0) return 0;
    const CellInfo* info = info_of(setting_at(s_fn.side, s_fn.position));
    if (info != nullptr) dlg_DrawReq_FnGuide(info->guide);
    return 0;
}

int32_t fn_layer2_entry(const EvthContext*) {
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    s_fn.wrapped = false;
    int32_t rc = step_value(s_fn.direction == 0);
    return rc | redraw();
}
int32_t fn_step_plus(const EvthContext*) { return step_value(true) | redraw(); }
int32_t fn_step_minus(const EvthContext*) { return step_value(false) | redraw(); }
// In layer 2 the cursor keys go back to layer 1 and move there.
int32_t fn_l2_vertical(const EvthContext* ctx, int32_t step) {
    if (evth_Post(ctx, QVT_STG_LAYER1_START) != 0) return 1;
    return move_vertical(step);
}
int32_t fn_l2_up(const EvthContext* ctx) { return fn_l2_vertical(ctx, -1); }
int32_t fn_l2_down(const EvthContext* ctx) { return fn_l2_vertical(ctx, 1); }
int32_t fn_l2_side(const EvthContext* ctx, int32_t side) {
    if (side == s_fn.side || column(side) == nullptr) return 0;
    if (evth_Post(ctx, QVT_STG_LAYER1_START) != 0) return 1;
    return move_side(side);
}
int32_t fn_l2_left(const EvthContext* ctx) { return fn_l2_side(ctx, 0); }
int32_t fn_l2_right(const EvthContext* ctx) { return fn_l2_side(ctx, 1); }
// The guides of the values, as the settings' own screens show them. A value with a setting
// of its own (the self-timer's delay, the fluorescent light's shift, the Tone Lifter's level)
// is guided by that setting's current value; 0 as the guide: only by it.
struct ValueGuide {
    uint32_t setting;
    uint8_t value;
    uint32_t sub;  // STG_NO_SETTING: none
    uint16_t guide;
};
constexpr ValueGuide kValueGuides[] = {
    {STG_PARAM_ID_DRIVE_MODE, 16, kEmpty, 257},
    {STG_PARAM_ID_DRIVE_MODE, 32, STG_PARAM_ID_DRIVE_MODE_CONT, 260},
    {STG_PARAM_ID_DRIVE_MODE, 48, kEmpty, 258},
    {STG_PARAM_ID_DRIVE_MODE, 80, STG_PARAM_ID_DRIVE_MODE_SELF_TIMER, 0},
    {STG_PARAM_ID_DRIVE_MODE, 96, STG_PARAM_ID_DRIVE_MODE_SELF_CONT, 0},
    {STG_PARAM_ID_DRIVE_MODE, 112, STG_PARAM_ID_DRIVE_MODE_BRK_CONT, 0},
    {STG_PARAM_ID_DRIVE_MODE, 144, STG_PARAM_ID_DRIVE_MODE_WB_BRK, 0},
    {STG_PARAM_ID_DRIVE_MODE, 192, kEmpty, 267},
    {STG_PARAM_ID_DRIVE_MODE_CONT, 33, kEmpty, 260},
    {STG_PARAM_ID_DRIVE_MODE_CONT, 34, kEmpty, 259},
    {STG_PARAM_ID_DRIVE_MODE_SELF_TIMER, 81, kEmpty, 261},
    {STG_PARAM_ID_DRIVE_MODE_SELF_TIMER, 82, kEmpty, 262},
    {STG_PARAM_ID_DRIVE_MODE_SELF_CONT, 97, kEmpty, 268},
    {STG_PARAM_ID_DRIVE_MODE_SELF_CONT, 98, kEmpty, 269},
    {STG_PARAM_ID_DRIVE_MODE_BRK_CONT, 113, kEmpty, 263},
    {STG_PARAM_ID_DRIVE_MODE_BRK_CONT, 117, kEmpty, 264},
    {STG_PARAM_ID_DRIVE_MODE_WB_BRK, 145, kEmpty, 265},
    {STG_PARAM_ID_DRIVE_MODE_WB_BRK, 146, kEmpty, 266},
    {STG_PARAM_ID_FLASH_SETTING, 1, kEmpty, 769},
    {STG_PARAM_ID_FLASH_SETTING, 16, kEmpty, 770},
    {STG_PARAM_ID_FLASH_SETTING, 17, kEmpty, 771},
    {STG_PARAM_ID_FLASH_SETTING, 18, kEmpty, 772},
    {STG_PARAM_ID_FLASH_SETTING, 19, kEmpty, 773},
    {STG_PARAM_ID_AF_MODE, 17, kEmpty, 1793},
    {STG_PARAM_ID_AF_MODE, 19, kEmpty, 1794},
    {STG_PARAM_ID_AF_MODE, 18, kEmpty, 1795},
    {STG_PARAM_ID_AF_AREA, 1, kEmpty, 1025},
    {STG_PARAM_ID_AF_AREA, 2, kEmpty, 1026},
    {STG_PARAM_ID_AF_AREA, 4, kEmpty, 1027},
    {STG_PARAM_ID_FACE_MODE, 1, kEmpty, 2561},
    {STG_PARAM_ID_FACE_MODE, 16, kEmpty, 2562},
    {STG_PARAM_ID_GRIN_TRIGGER, 1, kEmpty, 2817},
    {STG_PARAM_ID_GRIN_TRIGGER, 16, kEmpty, 2818},
    {STG_PARAM_ID_USER_ISO_NUMBER, 0, kEmpty, 513},
    {STG_PARAM_ID_USER_ISO_NUMBER, 56, kEmpty, 514},
    {STG_PARAM_ID_USER_ISO_NUMBER, 64, kEmpty, 515},
    {STG_PARAM_ID_USER_ISO_NUMBER, 72, kEmpty, 516},
    {STG_PARAM_ID_USER_ISO_NUMBER, 80, kEmpty, 517},
    {STG_PARAM_ID_USER_ISO_NUMBER, 88, kEmpty, 518},
    {STG_PARAM_ID_USER_ISO_NUMBER, 96, kEmpty, 519},
    {STG_PARAM_ID_USER_ISO_NUMBER, 104, kEmpty, 520},
    {STG_PARAM_ID_METERING_MODE, 1, kEmpty, 1537},
    {STG_PARAM_ID_METERING_MODE, 2, kEmpty, 1538},
    {STG_PARAM_ID_METERING_MODE, 3, kEmpty, 1539},
    {STG_PARAM_ID_WB_MODE, 16, kEmpty, 1281},
    {STG_PARAM_ID_WB_MODE, 32, kEmpty, 1282},
    {STG_PARAM_ID_WB_MODE, 48, kEmpty, 1283},
    {STG_PARAM_ID_WB_MODE, 64, kEmpty, 1284},
    {STG_PARAM_ID_WB_MODE, 80, kEmpty, 1285},
    {STG_PARAM_ID_WB_MODE, 96, STG_PARAM_ID_WB_FLUORESCENT, 1293},
    {STG_PARAM_ID_WB_MODE, 112, kEmpty, 1286},
    {STG_PARAM_ID_WB_MODE, 240, kEmpty, 1300},
    {STG_PARAM_ID_WB_MODE, 160, kEmpty, 1290},
    {STG_PARAM_ID_WB_FLUORESCENT, 0xff, kEmpty, 1292},
    {STG_PARAM_ID_WB_FLUORESCENT, 0, kEmpty, 1293},
    {STG_PARAM_ID_WB_FLUORESCENT, 1, kEmpty, 1294},
    {STG_PARAM_ID_WB_FLUORESCENT, 2, kEmpty, 1295},
    {STG_PARAM_ID_T_LIFT, 1, kEmpty, 2305},
    {STG_PARAM_ID_T_LIFT, 16, STG_PARAM_ID_D_RANGE_TLR, 2306},
    {STG_PARAM_ID_T_LIFT, 32, STG_PARAM_ID_T_LIFT_HDR, 2308},
    {STG_PARAM_ID_D_RANGE_TLR, 16, kEmpty, 2306},
    {STG_PARAM_ID_D_RANGE_TLR, 1, kEmpty, 2310},
    {STG_PARAM_ID_D_RANGE_TLR, 2, kEmpty, 2311},
    {STG_PARAM_ID_D_RANGE_TLR, 3, kEmpty, 2312},
    {STG_PARAM_ID_D_RANGE_TLR, 4, kEmpty, 2313},
    {STG_PARAM_ID_D_RANGE_TLR, 5, kEmpty, 2314},
    {STG_PARAM_ID_T_LIFT_HDR, 32, kEmpty, 2308},
    {STG_PARAM_ID_T_LIFT_HDR, 33, kEmpty, 2315},
    {STG_PARAM_ID_T_LIFT_HDR, 34, kEmpty, 2309},
    {STG_PARAM_ID_T_LIFT_HDR, 35, kEmpty, 2316},
    {STG_PARAM_ID_T_LIFT_HDR, 36, kEmpty, 2309},
    {STG_PARAM_ID_T_LIFT_HDR, 37, kEmpty, 2317},
    {STG_PARAM_ID_T_LIFT_HDR, 39, kEmpty, 2318},
    {STG_PARAM_ID_T_LIFT_HDR, 40, kEmpty, 2319},
    {STG_PARAM_ID_T_LIFT_HDR, 41, kEmpty, 2320},
    {STG_PARAM_ID_HUEFORM, 16, kEmpty, 2049},
    {STG_PARAM_ID_HUEFORM, 32, kEmpty, 2050},
    {STG_PARAM_ID_HUEFORM, 64, kEmpty, 2051},
    {STG_PARAM_ID_HUEFORM, 80, kEmpty, 2052},
    {STG_PARAM_ID_HUEFORM, 160, kEmpty, 2053},
    {STG_PARAM_ID_HUEFORM, 96, kEmpty, 2054},
};
uint16_t guide_of(uint32_t setting, uint8_t value, int32_t depth = 0) {
    // The flash compensation's guide tells the finder from the live view.
    if (setting == STG_PARAM_ID_FLASH_COMPENS) return stg_setting(STG_PARAM_ID_LV_OVF_MODE, 16) == 1 ? 3328 : 3329;
    for (const ValueGuide& g : kValueGuides) {
        if (g.setting != setting || g.value != value) continue;
        // Continuous shooting has its speeds only where there is no fast continuous mode.
        bool sub = g.sub != kEmpty && depth == 0 &&
                   !(setting == STG_PARAM_ID_DRIVE_MODE && value == 32 && CMN_BkupRead(kItemFastDrive) == 1);
        if (sub) {
            uint16_t by_sub = guide_of(g.sub, stg_setting(g.sub, 0xfe), depth + 1);
            if (by_sub != 0) return by_sub;
        }
        return g.guide;
    }
    return 0;
}
// The guide of the selected setting's current value; the cell's own where the value has none.
int32_t fn_value_guide(const EvthContext* ctx) {
    if (APP_CheckDlgTimerType(ctx->event_data[0]) != 0) return 0;
    uint32_t setting = setting_at(s_fn.side, s_fn.position);
    uint16_t guide = guide_of(setting, stg_setting(setting, 0xfe));
    if (guide == 0) {
        const CellInfo* info = info_of(setting);
        guide = info != nullptr ? info->guide : 0;
    }
    return guide != 0 ? dlg_DrawReq_FnGuide(guide) : 0;
}

constexpr EvthHandlerRow kFnInit[] = {{EVTH_EVENT_STATE_ENTRY, fn_init}};
constexpr EvthHandlerRow kFnLayer1[] = {
    {EVTH_EVENT_STATE_ENTRY, fn_layer1_entry}, {STG_EV_KEY_UP_ON, fn_up},
    {STG_EV_KEY_UP_REP, fn_up},                {STG_EV_KEY_DOWN_ON, fn_down},
    {STG_EV_KEY_DOWN_REP, fn_down},            {STG_EV_KEY_LEFT_ON, fn_left},
    {STG_EV_KEY_RIGHT_ON, fn_right},           {STG_EV_DIAL_FRONT_PLUS, fn_dial_plus},
    {STG_EV_DIAL_FRONT_MINUS, fn_dial_minus},        {STG_EV_KEY_SET, fn_set},
    {STG_EV_HELPGUIDE_TIMEOUT, fn_cell_guide}, {3116, evth_stgcmn_ChgRecNormal},
    {STG_EV_KEY_MENU, evth_stgcmn_ChgMenu},
};
constexpr EvthHandlerRow kFnLayer2[] = {
    {EVTH_EVENT_STATE_ENTRY, fn_layer2_entry}, {STG_EV_DIAL_FRONT_PLUS, fn_step_plus},
    {STG_EV_DIAL_FRONT_MINUS, fn_step_minus},        {STG_EV_KEY_UP_ON, fn_l2_up},
    {STG_EV_KEY_UP_REP, fn_l2_up},             {STG_EV_KEY_DOWN_ON, fn_l2_down},
    {STG_EV_KEY_DOWN_REP, fn_l2_down},         {STG_EV_KEY_LEFT_ON, fn_l2_left},
    {STG_EV_KEY_RIGHT_ON, fn_l2_right},        {STG_EV_HELPGUIDE_TIMEOUT, fn_value_guide},
    {3855, evth_stgcmn_jobFuncNOP},
};

}  // namespace

const EvthHandlerTable kStgFnInitTable = evth_Table(kFnInit);
const EvthHandlerTable kStgFnLayer1Table = evth_Table(kFnLayer1, &kStgRecExitTable);
const EvthHandlerTable kStgFnLayer2Table = evth_Table(kFnLayer2, &kStgFnLayer1Table);

void mdl_recfunc_SetGrinAppStatus(uint8_t value) {
    EVNT_STAT_SetAppStatus(STG_APP_STATUS_GRIN, value == 16 ? 1 : 0, "mdl_recfunc_SetGrinAppStatus", __LINE__);
}

int32_t appStg_FnCell() { return s_fn.position + kCells * s_fn.side; }

namespace {

// The names of the values (a value without one shows its number).
struct ValueName {
    uint32_t setting;
    uint8_t value;
    uint16_t string;
};
constexpr ValueName kValueNames[] = {
    {STG_PARAM_ID_DRIVE_MODE, 16, 1460},      {STG_PARAM_ID_DRIVE_MODE, 32, 1461},
    {STG_PARAM_ID_DRIVE_MODE, 48, 1462},      {STG_PARAM_ID_DRIVE_MODE, 80, 1463},
    {STG_PARAM_ID_DRIVE_MODE, 96, 1464},      {STG_PARAM_ID_DRIVE_MODE, 112, 1465},
    {STG_PARAM_ID_DRIVE_MODE, 144, 1467},     {STG_PARAM_ID_DRIVE_MODE, 192, 1466},     {STG_PARAM_ID_FLASH_SETTING, 1, 960},
    {STG_PARAM_ID_FLASH_SETTING, 16, 961},    {STG_PARAM_ID_FLASH_SETTING, 17, 962},
    {STG_PARAM_ID_FLASH_SETTING, 18, 963},    {STG_PARAM_ID_FLASH_SETTING, 19, 964},
    {STG_PARAM_ID_AF_MODE, 17, 1455},         {STG_PARAM_ID_AF_MODE, 18, 1456},
    {STG_PARAM_ID_FACE_MODE, 1, 968},         {STG_PARAM_ID_FACE_MODE, 16, 969},
    {STG_PARAM_ID_GRIN_TRIGGER, 1, 968},      {STG_PARAM_ID_GRIN_TRIGGER, 16, 969},
    {STG_PARAM_ID_METERING_MODE, 1, 965},     {STG_PARAM_ID_METERING_MODE, 2, 966},
    {STG_PARAM_ID_METERING_MODE, 3, 967},     {STG_PARAM_ID_T_LIFT, 1, 968},
    {STG_PARAM_ID_WB_MODE, 16, 2250},         {STG_PARAM_ID_WB_MODE, 32, 2251},
    {STG_PARAM_ID_WB_MODE, 48, 2252},         {STG_PARAM_ID_WB_MODE, 64, 2253},
    {STG_PARAM_ID_WB_MODE, 80, 2254},         {STG_PARAM_ID_WB_MODE, 96, 2255},
    {STG_PARAM_ID_WB_MODE, 112, 2256},        {STG_PARAM_ID_WB_MODE, 240, 2257},
    {STG_PARAM_ID_WB_MODE, 160, 2258},
    {STG_PARAM_ID_AF_MODE, 19, 2205},         {STG_PARAM_ID_AF_AREA, 1, 965},
    {STG_PARAM_ID_AF_AREA, 2, 966},           {STG_PARAM_ID_AF_AREA, 4, 2271},
    {STG_PARAM_ID_T_LIFT, 16, 2206},          {STG_PARAM_ID_T_LIFT, 32, 2207},
    {STG_PARAM_ID_HUEFORM, 16, 2208},         {STG_PARAM_ID_HUEFORM, 32, 2209},
    {STG_PARAM_ID_HUEFORM, 64, 2210},         {STG_PARAM_ID_HUEFORM, 80, 2211},
    {STG_PARAM_ID_HUEFORM, 160, 2212},        {STG_PARAM_ID_HUEFORM, 96, 2213},
};
// The name of one value of a setting (its number for a value without one).
void value_name(uint32_t setting, uint8_t value, char* out, size_t size) {
    out[0] = 0;
    for (const ValueName& n : kValueNames) {
        if (n.setting == setting && n.value == value) {
            view_stg_StringAscii(n.string, out, size);
            return;
        }
    }
    if (setting == STG_PARAM_ID_USER_ISO_NUMBER) {
        const ValueList l = values_of(setting);
        for (int32_t i = 0; i < l.count; ++i) {
            if (l.values[i] == value) {
                view_stg_StringAscii(static_cast<uint16_t>(952 + i), out, size);
                return;
            }
        }
    }
    if (setting == STG_PARAM_ID_FLASH_COMPENS) {
        // 128 is 0 EV, one step of 8 a third of a stop; written as the compensation's list writes it.
        int32_t thirds = (static_cast<int32_t>(value) - 128) / 8;
        int32_t size_of = thirds < 0 ? -thirds : thirds;
        static constexpr int32_t kTenths[3] = {0, 3, 7};
        std::snprintf(out, size, "%s%d.%dEV", thirds < 0 ? "-" : thirds > 0 ? "+" : "", size_of / 3,
                      kTenths[size_of % 3]);
        return;
    }
    std::snprintf(out, size, "%u", static_cast<unsigned>(value));
}
void value_text(uint32_t setting, char* out, size_t size) { value_name(setting, stg_setting(setting), out, size); }

// The value arch of layer 2: the marks of the setting's values with the current one marked.
int32_t draw_arch(uint32_t setting) {
    const ValueList l = values_of(setting);
    if (l.count <= 0 || setting == STG_PARAM_ID_FLASH_COMPENS) return 1;
    char names[12][40] = {};
    const char* list[12] = {};
    int32_t count = l.count < 12 ? l.count : 12;
    for (int32_t i = 0; i < count; ++i) {
        value_name(setting, l.values[i], names[i], sizeof names[i]);
        list[i] = names[i];
    }
    return view_stg_PanelArch(list, count, current_index(l));
}

}  // namespace

void view_recfunc_ValueName(uint32_t setting, uint8_t value, char* out, size_t size) {
    if (out != nullptr && size > 0) value_name(setting, value, out, size);
}

// The current column's cells by their titles (a disabled one in grey, an empty one not drawn),
// the selected setting's title and its value, which the dial steps in layer 2.
int32_t view_recfunc_Draw() {
    uint32_t now = static_cast<uint32_t>(evth_GetNowState(APP_TYPE_STG));
    uint32_t selected = setting_at(s_fn.side, s_fn.position);
    const CellInfo* info = info_of(selected);
    int32_t rc = view_stg_PanelTitle(info != nullptr ? info->title : 0);
    int32_t top = s_fn.position >= 5 ? 1 : 0;
    view_stg_PanelScroll(6, s_fn.position);
    for (int32_t slot = 0; slot < 5; ++slot) {
        int32_t p = top + slot;
        const CellInfo* cell = info_of(setting_at(s_fn.side, p));
        char line[48] = "", cell_value[40] = "";
        if (cell != nullptr) {
            view_stg_StringAscii(cell->title, line, sizeof line);
            value_text(setting_at(s_fn.side, p), cell_value, sizeof cell_value);
        }
        // Each cell shows the mark of its setting's value.
        rc |= view_stg_PanelRowText(slot, line, p == s_fn.position, cell != nullptr && !cell_enabled(s_fn.side, p),
                                    cell_value);
    }
    char name[40] = "", value[48] = "";
    value_text(selected, name, sizeof name);
    std::snprintf(value, sizeof value, "%s", name);
    // Layer 2 shows the arch of the values where the setting has marks for them.
    if (now != 3402 || info == nullptr || draw_arch(selected) != 0) {
        rc |= view_stg_PanelValueText(info != nullptr ? value : "", now == 3402);
    } else if (s_fn.stepped) {
        view_stg_PanelTurnValue(s_fn.direction == 0);
    }
    s_fn.stepped = false;
    rc |= view_stg_PanelKeys(kStrFnKeys);
    return rc != 0 ? 1 : 0;
}
