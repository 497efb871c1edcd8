// The drive mode and Tone Lifter screens: a list of modes where some carry a list of variants
// (self-timer delay, bracket step, optimiser level, exposure difference). One layer state with
// two depths: depth 1 moves over the modes, depth 2 (opened with DEL) over the variants of the
// mode under the cursor. Every move is written at once; MENU at depth 2 writes the variant back,
// at depth 1 everything. Application task only.
#include <cstdio>

#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "app/sys/sys_info.h"
#include "app/ui/dlg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"

// The file's own names: a unity batch compiles it with the other screens beside it.
namespace stgdrive {
namespace {

constexpr uint16_t kInvalidValueGuide = 3351;
constexpr uint16_t kStrDriveTitle = 750, kStrTlrTitle = 824, kStrKeysAdjust = 2264, kStrKeys = 2265;
constexpr uint32_t kTreeItem = 0x1139100;  // 1: the trees of the remote-commander models
constexpr uint8_t kSysCodeNoRemote = 7;

#define ROW(id, setting, value, child) {id, setting, value, 0, child}
const StgItem kSelf[] = {ROW(0, STG_PARAM_ID_DRIVE_MODE_SELF_TIMER, 81, nullptr),
                         ROW(1, STG_PARAM_ID_DRIVE_MODE_SELF_TIMER, 82, nullptr), STG_ITEM_LIST_END};
const StgItem kSelfCont[] = {ROW(0, STG_PARAM_ID_DRIVE_MODE_SELF_CONT, 98, nullptr),
                             ROW(1, STG_PARAM_ID_DRIVE_MODE_SELF_CONT, 97, nullptr), STG_ITEM_LIST_END};
const StgItem kBrkAB[] = {ROW(0, STG_PARAM_ID_DRIVE_MODE_BRK_CONT, 117, nullptr),
                          ROW(1, STG_PARAM_ID_DRIVE_MODE_BRK_CONT, 113, nullptr), STG_ITEM_LIST_END};
const StgItem kBrkC[] = {ROW(0, STG_PARAM_ID_DRIVE_MODE_BRK_CONT, 113, nullptr),
                         ROW(1, STG_PARAM_ID_DRIVE_MODE_BRK_CONT, 117, nullptr), STG_ITEM_LIST_END};
const StgItem kCont[] = {ROW(0, STG_PARAM_ID_DRIVE_MODE_CONT, 33, nullptr),
                         ROW(1, STG_PARAM_ID_DRIVE_MODE_CONT, 34, nullptr), STG_ITEM_LIST_END};
const StgItem kWbBrk[] = {ROW(0, STG_PARAM_ID_DRIVE_MODE_WB_BRK, 145, nullptr),
                          ROW(1, STG_PARAM_ID_DRIVE_MODE_WB_BRK, 146, nullptr), STG_ITEM_LIST_END};
const StgItem kTreeA[] = {
    ROW(0, STG_PARAM_ID_DRIVE_MODE, 16, nullptr),  ROW(1, STG_PARAM_ID_DRIVE_MODE, 32, nullptr),
    ROW(2, STG_PARAM_ID_DRIVE_MODE, 48, nullptr),  ROW(3, STG_PARAM_ID_DRIVE_MODE, 80, kSelf),
    ROW(4, STG_PARAM_ID_DRIVE_MODE, 96, kSelfCont), ROW(5, STG_PARAM_ID_DRIVE_MODE, 112, kBrkAB),
    ROW(6, STG_PARAM_ID_DRIVE_MODE, 192, nullptr), STG_ITEM_LIST_END};
const StgItem kTreeB[] = {
    ROW(0, STG_PARAM_ID_DRIVE_MODE, 16, nullptr),  ROW(1, STG_PARAM_ID_DRIVE_MODE, 32, nullptr),
    ROW(2, STG_PARAM_ID_DRIVE_MODE, 48, nullptr),  ROW(3, STG_PARAM_ID_DRIVE_MODE, 80, kSelf),
    ROW(4, STG_PARAM_ID_DRIVE_MODE, 96, kSelfCont), ROW(5, STG_PARAM_ID_DRIVE_MODE, 112, kBrkAB), STG_ITEM_LIST_END};
const StgItem kTreeC[] = {
    ROW(0, STG_PARAM_ID_DRIVE_MODE, 16, nullptr), ROW(1, STG_PARAM_ID_DRIVE_MODE, 32, kCont),
    ROW(2, STG_PARAM_ID_DRIVE_MODE, 80, kSelf),   ROW(3, STG_PARAM_ID_DRIVE_MODE, 112, kBrkC),
    ROW(4, STG_PARAM_ID_DRIVE_MODE, 144, kWbBrk), ROW(5, STG_PARAM_ID_DRIVE_MODE, 192, nullptr), STG_ITEM_LIST_END};
const StgItem kTlrLevels[] = {ROW(0, STG_PARAM_ID_D_RANGE_TLR, 5, nullptr), ROW(1, STG_PARAM_ID_D_RANGE_TLR, 4, nullptr),
                              ROW(2, STG_PARAM_ID_D_RANGE_TLR, 3, nullptr), ROW(3, STG_PARAM_ID_D_RANGE_TLR, 2, nullptr),
                              ROW(4, STG_PARAM_ID_D_RANGE_TLR, 1, nullptr), ROW(5, STG_PARAM_ID_D_RANGE_TLR, 16, nullptr),
                              STG_ITEM_LIST_END};
const StgItem kHdrLevels[] = {ROW(0, STG_PARAM_ID_T_LIFT_HDR, 41, nullptr), ROW(1, STG_PARAM_ID_T_LIFT_HDR, 40, nullptr),
                              ROW(2, STG_PARAM_ID_T_LIFT_HDR, 39, nullptr), ROW(3, STG_PARAM_ID_T_LIFT_HDR, 37, nullptr),
                              ROW(4, STG_PARAM_ID_T_LIFT_HDR, 35, nullptr), ROW(5, STG_PARAM_ID_T_LIFT_HDR, 33, nullptr),
                              ROW(6, STG_PARAM_ID_T_LIFT_HDR, 32, nullptr), STG_ITEM_LIST_END};
const StgItem kTlrTree[] = {ROW(0, STG_PARAM_ID_T_LIFT, 1, nullptr), ROW(1, STG_PARAM_ID_T_LIFT, 16, kTlrLevels),
                            ROW(2, STG_PARAM_ID_T_LIFT, 32, kHdrLevels), STG_ITEM_LIST_END};
#undef ROW

// Names and help guides by {setting, value}: a row with variants is named and guided by its
// variant setting's current value.
struct Named {
    uint32_t setting;
    uint8_t value;
    const char* name;
    uint16_t guide;
};
constexpr Named kNames[] = {
    {STG_PARAM_ID_DRIVE_MODE, 16, "Single-shot Adv.", 257},
    {STG_PARAM_ID_DRIVE_MODE, 32, "Continuous Adv.", 260},
    {STG_PARAM_ID_DRIVE_MODE, 48, "Speed Priority Cont.", 258},
    {STG_PARAM_ID_DRIVE_MODE, 80, "Self-timer", 261},
    {STG_PARAM_ID_DRIVE_MODE, 96, "Self-timer(Cont.)", 268},
    {STG_PARAM_ID_DRIVE_MODE, 112, "Bracket: Cont.", 263},
    {STG_PARAM_ID_DRIVE_MODE, 144, "WB bracket", 265},
    {STG_PARAM_ID_DRIVE_MODE, 192, "Remote Cdr.", 267},
    {STG_PARAM_ID_DRIVE_MODE_CONT, 33, "Continuous Adv.", 260},
    {STG_PARAM_ID_DRIVE_MODE_CONT, 34, "Continuous Adv.", 259},
    {STG_PARAM_ID_DRIVE_MODE_SELF_TIMER, 81, "Self-timer: 10 Sec", 261},
    {STG_PARAM_ID_DRIVE_MODE_SELF_TIMER, 82, "Self-timer: 2 Sec", 262},
    {STG_PARAM_ID_DRIVE_MODE_SELF_CONT, 97, "Self-timer(Cont.): 10 Sec. 3 Img.", 268},
    {STG_PARAM_ID_DRIVE_MODE_SELF_CONT, 98, "Self-timer(Cont.): 10 Sec. 5 Img.", 269},
    {STG_PARAM_ID_DRIVE_MODE_BRK_CONT, 113, "Bracket: Cont.: 0.3 EV", 263},
    {STG_PARAM_ID_DRIVE_MODE_BRK_CONT, 117, "Bracket: Cont.: 0.7 EV", 264},
    {STG_PARAM_ID_DRIVE_MODE_WB_BRK, 145, "", 265},
    {STG_PARAM_ID_DRIVE_MODE_WB_BRK, 146, "", 266},
    {STG_PARAM_ID_T_LIFT, 1, "Off", 2305},
    {STG_PARAM_ID_T_LIFT, 16, "TLR", 2306},
    {STG_PARAM_ID_T_LIFT, 32, "Auto HDR", 2308},
    {STG_PARAM_ID_D_RANGE_TLR, 16, "Tone Lifter: Auto", 2306},
    {STG_PARAM_ID_D_RANGE_TLR, 1, "Tone Lifter: Lv1", 2310},
    {STG_PARAM_ID_D_RANGE_TLR, 2, "Tone Lifter: Lv2", 2311},
    {STG_PARAM_ID_D_RANGE_TLR, 3, "Tone Lifter: Lv3", 2312},
    {STG_PARAM_ID_D_RANGE_TLR, 4, "Tone Lifter: Lv4", 2313},
    {STG_PARAM_ID_D_RANGE_TLR, 5, "Tone Lifter: Lv5", 2314},
    {STG_PARAM_ID_T_LIFT_HDR, 32, "Auto HDR: Exposure Diff. Auto", 2308},
    {STG_PARAM_ID_T_LIFT_HDR, 33, "Auto HDR: Exposure Diff. 1.0 EV", 2315},
    {STG_PARAM_ID_T_LIFT_HDR, 35, "Auto HDR: Exposure Diff. 2.0 EV", 2316},
    {STG_PARAM_ID_T_LIFT_HDR, 37, "Auto HDR: Exposure Diff. 3.0 EV", 2317},
    {STG_PARAM_ID_T_LIFT_HDR, 39, "Auto HDR: Exposure Diff. 4.0 EV", 2318},
    {STG_PARAM_ID_T_LIFT_HDR, 40, "Auto HDR: Exposure Diff. 5.0 EV", 2319},
    {STG_PARAM_ID_T_LIFT_HDR, 41, "Auto HDR: Exposure Diff. 6.0 EV", 2320},
};
const Named* named(uint32_t setting, uint8_t value) {
    for (const Named& n : kNames)
        if (n.setting == setting && n.value == value) return &n;
    return nullptr;
}

struct Screen {
    bool tlr;
    uint32_t init, layer;
    uint32_t setting;     // the mode's setting
    uint32_t invalidity;  // when the setting is disabled
    uint8_t window;
    uint32_t own_key;     // the key that opened it leaves it
};
constexpr Screen kDrive = {false, 3357, 3358, STG_PARAM_ID_DRIVE_MODE, 5, 5, 3064};
constexpr Screen kTlr = {true, 3360, 3361, STG_PARAM_ID_T_LIFT, 4, 3, 3066};

struct Status {
    const StgItem* tree;
    StgScreenSts sts;  // the mode word is the depth
    uint8_t saved;     // the mode at the entry
};
Status s_status[2] = {{kTreeA, {}, 0}, {kTlrTree, {}, 0}};

const Screen& screen_now() {
    uint32_t state = static_cast<uint32_t>(evth_GetNowState(APP_TYPE_STG));
    return state == kTlr.init || state == kTlr.layer ? kTlr : kDrive;
}
Status& status_of(const Screen& s) { return s_status[s.tlr ? 1 : 0]; }
const uint8_t* windows_of(const Screen& s) {
    static constexpr uint8_t kDriveWindows[3] = {5, 1, 0}, kTlrWindows[3] = {3, 1, 0};
    return s.tlr ? kTlrWindows : kDriveWindows;
}
const StgItem& row_of(const Status& st) { return st.tree[st.sts.cursor1]; }
bool row_enabled(const Status& st) {
    const StgItem& row = row_of(st);
    return STG_IsValueEnabled(static_cast<int32_t>(row.setting), static_cast<uint8_t>(row.value)) == 1;
}
int32_t redraw() { return view_stg_SendRequest(0) != 0 ? 1 : 0; }

// The tree of this camera: C unless the backup item reads 1; then B for system code 7, else A.
const StgItem* drive_tree() {
    if (CMN_BkupRead(kTreeItem) != 1) return kTreeC;
    return SYS_GetSysCode() == kSysCodeNoRemote ? kTreeB : kTreeA;
}

void apply(const Status& st) {
    if (row_enabled(st)) mdl_stgcmn_ApplyScreenSts(st.tree, &st.sts);
}

int32_t init_entry(const EvthContext* ctx) {
    const Screen& s = screen_now();
    Status& st = status_of(s);
    appstg_TraceIn(s.tlr ? "evth_tlr_InitStateEntry" : "evth_drive_InitStateEntry");
    if (STG_IsEnabled(static_cast<int32_t>(s.setting)) == 0) {
        APP_SetInvalidityType(s.invalidity);
        return evth_stgcmn_ChgRecNormal(ctx);
    }
    st.sts = StgScreenSts{};
    st.sts.levels = 2;
    st.sts.mode = 1;
    if (!s.tlr) st.tree = drive_tree();
    mdl_stgcmn_InitScreenSts(st.tree, windows_of(s), &st.sts);
    st.sts.mode = 1;
    mdl_stgcmn_BackupSetting(st.tree);
    st.saved = stg_setting(s.setting);
    if (!s.tlr || !appstg_IsQuickFunctionTrans()) appstg_SetAnimKind(0);
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    int32_t posted = evth_Post(ctx, QVT_STG_LAYER1_START);
    // The drive mode (not Tone Lifter) resets the bracket.
    if (!s.tlr) APP_ReqResetBracket();
    return posted;
}
int32_t layer_entry(const EvthContext*) { return redraw(); }

// Depth changes: 1 when the depth changed.
int32_t change_level(const Screen& s, Status& st, int32_t level) {
    const char* name = s.tlr ? "appStg_TlrMdl_ChangeLevel" : "appStg_DriveMdl_ChangeLevel";
    if (row_of(st).child == nullptr) {
        appstg_TraceInfo(s.tlr ? "appStg_TlrMdl_ChangeLevel: no L2\n" : "appStg_DriveMdl_ChangeLevel: no L2\n");
        return 0;
    }
    if (st.sts.mode == 1 && level == 2) {
        st.sts.mode = 2;
        appstg_TraceInfo(s.tlr ? "appStg_TlrMdl_ChangeLevel: goto L2\n" : "appStg_DriveMdl_ChangeLevel: goto L2\n");
        return 1;
    }
    if (st.sts.mode == 2 && level == 1) {
        st.sts.mode = 1;
        appstg_TraceInfo(s.tlr ? "appStg_TlrMdl_ChangeLevel: goto L1\n" : "appStg_DriveMdl_ChangeLevel: goto L1\n");
        return 1;
    }
    appstg_TraceInfo(name, static_cast<uint32_t>(level));
    return 0;
}

// One step up (previous) or down (next); a refused step (an end of the variants) is 0 without
// a redraw.
int32_t step(const Screen& s, Status& st, bool down) {
    const uint8_t* windows = windows_of(s);
    if (st.sts.mode == 2) {
        const StgItem* variants = mdl_stgcmn_Level2List(st.tree, &st.sts);
        if (variants == nullptr) return 0;
        if (!down && st.sts.cursor2 == 0) return 0;
        if (down && variants[st.sts.cursor2 + 1].id == STG_ITEM_END) {
            if (s.tlr) appstg_TraceInfo("DOWN END(L2 edge)\n", static_cast<uint32_t>(st.sts.cursor2));
            return 0;
        }
        if (down) {
            mdl_stgcmn_CursorNextScreenStsLevel2(st.tree, windows, &st.sts);
        } else {
            mdl_stgcmn_CursorPrevScreenStsLevel2(st.tree, windows, &st.sts);
        }
    } else {
        if (down) {
            mdl_stgcmn_CursorNextScreenStsLevel1(st.tree, windows, &st.sts);
        } else {
            mdl_stgcmn_CursorPrevScreenStsLevel1(st.tree, windows, &st.sts);
        }
        appstg_SetAnimKind(down ? -1 : 1);
    }
    apply(st);
    return redraw();
}

// At depth 2 the front dial turns the variants the other way round from UP and DOWN.
int32_t cursor(const EvthContext* ctx, bool down_key) {
    const Screen& s = screen_now();
    Status& st = status_of(s);
    uint32_t event = ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
    bool down = down_key;
    if (st.sts.mode != 1 && appstg_GetFrontDialStep(event)) down = !down_key;
    appstg_SetKeySound(down ? STG_KEY_DOWN : STG_KEY_UP);
    return step(s, st, down);
}
int32_t up(const EvthContext* ctx) { return cursor(ctx, false); }
int32_t down(const EvthContext* ctx) { return cursor(ctx, true); }

int32_t open_variants(const EvthContext*) {
    const Screen& s = screen_now();
    Status& st = status_of(s);
    if (!row_enabled(st) || st.sts.mode != 1 || change_level(s, st, 2) != 1) return 0;
    mdl_stgcmn_BackupSettingPartial(row_of(st).child);
    if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
    redraw();
    appstg_SetKeySound(STG_KEY_DEL);
    return 0;
}

int32_t confirm(const EvthContext* ctx) {
    const Screen& s = screen_now();
    Status& st = status_of(s);
    appstg_SetKeySound(STG_KEY_SET);
    if (!row_enabled(st)) return dlg_DrawReq_InvGuide(kInvalidValueGuide) == 0 ? 0 : 1;
    if (st.sts.mode == 1) {
        mdl_stgcmn_ApplyScreenSts(st.tree, &st.sts);
        return evth_stgcmn_ChgRecNormal(ctx);
    }
    change_level(s, st, 1);  // the variant stays written
    return redraw();
}

int32_t cancel(const EvthContext* ctx) {
    const Screen& s = screen_now();
    Status& st = status_of(s);
    if (st.sts.mode == 2 && change_level(s, st, 1) == 1) {
        appstg_TraceInfo("evth_drive_Layer1StateSK1 = Lv2\n");
        mdl_stgcmn_RestoreSettingPartial();
        mdl_stgcmn_InitScreenSts(st.tree, windows_of(s), &st.sts);
        st.sts.mode = 1;
        if (mdl_stgcmn_StopDlgTimer() != 0) return 1;
        redraw();
        appstg_SetKeySound(STG_KEY_CANCEL);
        return 0;
    }
    appstg_TraceInfo("evth_drive_Layer1StateSK1 = Lv1\n");
    mdl_stgcmn_RestoreSetting();
    STG_SetValue(STG_MODE_USER, static_cast<int32_t>(s.setting), st.saved);
    appstg_SetKeySound(STG_KEY_CANCEL);
    return evth_stgcmn_ChgRecNormal(ctx);
}

// The name or guide key of the cursor row: its variant's current value where it has variants.
const Named* cursor_named(const Status& st) {
    const StgItem& row = row_of(st);
    if (row.child != nullptr) {
        const StgItem& variant = row.child[st.sts.cursor2];
        return named(variant.setting, static_cast<uint8_t>(variant.value));
    }
    return named(row.setting, static_cast<uint8_t>(row.value));
}

int32_t help(const EvthContext* ctx) {
    if (APP_CheckDlgTimerType(ctx->event_data[0]) != 0) return 0;
    const Status& st = status_of(screen_now());
    const Named* n = cursor_named(st);
    if (n == nullptr) return 0;
    return row_enabled(st) ? dlg_DrawReq_FnGuide(n->guide) : dlg_DrawReq_FnGuideEx(n->guide);
}

// Tone Lifter's LEFT and RIGHT jump in the quick-function bar at depth 1.
template <int32_t Direction>
int32_t side(const EvthContext* ctx) {
    const Screen& s = screen_now();
    if (!s.tlr || status_of(s).sts.mode != 1 || !appstg_IsQuickFunctionTrans()) return 0;
    return evth_stgcmn_JumpQuickFunction(ctx, Direction);
}

// The key that opened a screen closes it; the other screen's key leaves for that screen.
int32_t drive_key(const EvthContext* ctx) {
    return screen_now().tlr ? evth_stgcmn_ChgDrive(ctx) : evth_stgcmn_ChgRecNormal(ctx);
}
int32_t tlr_key(const EvthContext* ctx) {
    return screen_now().tlr ? evth_stgcmn_ChgRecNormal(ctx) : evth_stgcmn_ChgTLR(ctx);
}

constexpr EvthHandlerRow kInit[] = {{EVTH_EVENT_STATE_ENTRY, init_entry}};
constexpr EvthHandlerRow kLayer[] = {
    {EVTH_EVENT_STATE_ENTRY, layer_entry},
    {STG_EV_KEY_UP_ON, up},   {STG_EV_KEY_UP_REP, up},     {STG_EV_DIAL_FRONT_MINUS, up},
    {STG_EV_KEY_DOWN_ON, down}, {STG_EV_KEY_DOWN_REP, down}, {STG_EV_DIAL_FRONT_PLUS, down},
    {STG_EV_KEY_SET, confirm}, {STG_EV_KEY_MENU, cancel},  {STG_EV_KEY_DEL, open_variants},
    {STG_EV_HELPGUIDE_TIMEOUT, help},
    {3855, evth_stgcmn_jobFuncNOP},
    {3064, drive_key}, {3066, tlr_key},
    {STG_EV_KEY_LEFT_ON, side<-1>}, {STG_EV_KEY_LEFT_REP, side<-1>},
    {STG_EV_KEY_RIGHT_ON, side<1>}, {STG_EV_KEY_RIGHT_REP, side<1>},
};

}  // namespace
}  // namespace stgdrive

const EvthHandlerTable kStgDriveInitTable = evth_Table(stgdrive::kInit);
const EvthHandlerTable kStgDriveLayerTable = evth_Table(stgdrive::kLayer, &kStgRecExitTable);

void appStg_DriveScreenSts(bool tlr, StgScreenSts* out) {
    if (out != nullptr) *out = stgdrive::s_status[tlr ? 1 : 0].sts;
}
const StgItem* appStg_DriveTree(bool tlr) { return stgdrive::s_status[tlr ? 1 : 0].tree; }

// The panel: the modes around the cursor (a disabled one in grey), the name of the cursor's
// mode or variant with its arrows at depth 2, and the keys (DEL where the mode has variants).
int32_t view_drive_Layer1() {
    const stgdrive::Screen& s = stgdrive::screen_now();
    const stgdrive::Status& st = stgdrive::status_of(s);
    int32_t count = mdl_stgcmn_ItemCount(st.tree);
    int32_t shown = count < 5 ? count : 5;
    int32_t rc = view_stg_PanelTitle(s.tlr ? stgdrive::kStrTlrTitle : stgdrive::kStrDriveTitle);
    view_stg_PanelScroll(count, st.sts.cursor1);
    for (int32_t slot = 0; slot < 5; ++slot) {
        if (slot >= shown) {
            rc |= view_stg_PanelRow(slot, 0, false, false);
            continue;
        }
        int32_t row = ((st.sts.cursor1 + slot - shown / 2) % count + count) % count;
        const StgItem& item = st.tree[row];
        const stgdrive::Named* n = stgdrive::named(item.setting, static_cast<uint8_t>(item.value));
        bool enabled = STG_IsValueEnabled(static_cast<int32_t>(item.setting), static_cast<uint8_t>(item.value)) == 1;
        rc |= view_stg_PanelRowText(slot, n != nullptr ? n->name : "-", row == st.sts.cursor1, !enabled);
    }
    const stgdrive::Named* n = stgdrive::cursor_named(st);
    const StgItem& row = stgdrive::row_of(st);
    char line[64] = "";
    if (n != nullptr && row.child != nullptr && st.sts.mode == 2) {
        std::snprintf(line, sizeof line, "%s", n->name);
    } else if (n != nullptr) {
        std::snprintf(line, sizeof line, "%s", n->name);
    }
    rc |= view_stg_PanelValueText(line, st.sts.mode == 2);
    // DEL opens the variants of an enabled mode at depth 1 only.
    bool del = row.child != nullptr && stgdrive::row_enabled(st) && st.sts.mode == 1;
    rc |= view_stg_PanelKeys(del ? stgdrive::kStrKeysAdjust : stgdrive::kStrKeys);
    appstg_SetAnimKind(0);
    return rc != 0 ? 1 : 0;
}
