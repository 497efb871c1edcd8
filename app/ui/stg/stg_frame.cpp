// The settings module's frame: how the module is entered (colour, live-view / finder
// judgement, top branch, branch by settings kind), how it is left (target, live-view stop
// judgement, module change), the module's flags and the high-priority event rule. A handler
// never sets the next state: it posts the request event the settings scenario answers.
#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/menu/menu_common.h"
#include "app/ui/rec/rec.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"

namespace {

// Id of the semaphore that guards applying a value. appStg_StgBranchEntry frees it before a screen
// starts, and appStg_ChgStateEntry takes it once before the module change.
constexpr int32_t kValueApplySem = 29;
constexpr uint16_t kAppMsgLvOvfState = 0x8015;
constexpr uint32_t kAppStatusRecScreen = 64;

// The module keeps one instance of this, s_frame, zeroed at program start. It carries state from
// one handler to the next, since each handler ends by posting an event and the following state
// reads what it needs from here. A target of 0 means that no way out has been chosen.
struct StgFrame {
    int32_t target;
    uint32_t pending_event;
    uint8_t from_play, direct_rec, date_boot, from_cwb, quick_mode, cwb_from_quick;
    int32_t anim_kind;
    StgAreaHandover handover;
    uint8_t handover_valid;
    uint8_t switch_request, switch_option;  // the pending live-view / finder switch
};
StgFrame s_frame;


// Lists the settings kinds for which appStg_JudgeOvfLvChgEntry treats the live mode like the
// finder mode. Kind 12 with the live mode set therefore enters without live view, while kind 8
// enters with it.
bool needs_no_live_view(int32_t kind) {
    switch (kind) {
        case 12: case 13: case 14: case 19: case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27:
        case 28: case 34: case 39: case STG_KIND_ONE_FRAME: return true;
        default: return false;
    }
}

// The display goes off first; its completion (QVT_DISP_CTL_OFF_OVFLV_FIN) sends the switch.
void frame_start_switch(uint8_t request, uint8_t option) {
    // The pair is stored before the display bit is set, because appStg_MuteOffSetFin reads it when
    // the display-off completion arrives. The factor and the display bit set below stay on until
    // appstg_StoreLvOvfResult has recorded the outcome.
    s_frame.switch_request = request;
    s_frame.switch_option = option;
    APP_SetRlFactor(STG_RL_LV_CHANGE, 1);
    APP_SetDisplayBit(2, 1);
}

// Settings kind -> the scene event that starts its screen.
struct BranchRow {
    int32_t kind;
    uint32_t event;
};
// Several kinds share one start event, such as 19 and 29 for delete, so a screen that behaves
// differently for them has to look at the kind or at the from-play flag. Kinds 32, 33 and 38 have
// no row because appStg_StgBranchEntry rewrites them before the lookup.
constexpr BranchRow kBranchTable[] = {
    {1, QVT_STG_FLASH_START},      {2, QVT_STG_AF_START},          {3, QVT_STG_WB_START},
    {4, QVT_STG_METERING_START},   {5, QVT_STG_AFAREA_START},      {6, QVT_STG_TLR_START},
    {7, QVT_STG_DRIVE_START},      {8, QVT_STG_ISO_START},         {9, QVT_STG_EXPOSURE_START},
    {10, QVT_STG_MOODSTYLE_START}, {11, QVT_STG_FLASHCOMPENS_START}, {12, QVT_STG_LCDBRIGHTNESS_START},
    {13, QVT_STG_DATETIME_START},  {14, QVT_STG_AREA_START},       {15, QVT_STG_FACE_START},
    {16, QVT_STG_GRIN_START},      {19, QVT_STG_DELETE_START},     {29, QVT_STG_DELETE_START},
    {20, QVT_STG_PROTECT_START},   {21, QVT_STG_PLAYJUMP_START},   {23, QVT_STG_PLAYJUMP_START},
    {25, QVT_STG_PLAYJUMP_START},  {26, QVT_STG_PLAYJUMP_START},   {27, QVT_STG_PLAYJUMP_START},
    {22, QVT_STG_DPOF_START},      {24, QVT_STG_INDEX_START},      {36, QVT_STG_INDEX_START},
    {28, QVT_STG_SLIDESHOW_START}, {30, QVT_STG_SLIDESHOW_START},  {34, QVT_STG_VIEWCHANGE_START},
    {35, QVT_STG_VIEWCHANGE_START}, {37, QVT_STG_EXPOSUREMODE_START}, {39, QVT_STG_AREA_START},
    {40, QVT_STG_WB_START},        {STG_KIND_ONE_FRAME, QVT_STG_ONEFRAME_START},
};
// Adding or removing a row means changing this number too. It checks the row count alone: with a
// duplicate kind the first row would win.
static_assert(sizeof kBranchTable / sizeof kBranchTable[0] == 35, "the branch table has a row per kind");

// Targets that open another settings screen: target -> settings kind.
struct KindTarget {
    int32_t target;
    int32_t kind;
};
// These changes stay inside the settings module. Target 21 stores kind 8, which the branch table
// turns into QVT_STG_ISO_START; target 26 stores kind 0, which appStg_TopBranchEntry sends to
// QVT_STG_FN_START without using the branch table.
constexpr KindTarget kKindTargets[] = {{21, 8},  {22, 7},  {23, 6},  {25, 9},  {26, 0},  {39, 1}, {40, 2},
                                       {41, 5},  {42, 15}, {43, 16}, {44, 4},  {45, 11}, {46, 3}, {47, 10}};
// Targets that go to playback: target -> playback transition.
constexpr KindTarget kPlayTargets[] = {{9, 2},   {10, 12}, {11, 13}, {12, 14}, {13, 15}, {14, 16}, {15, 18},
                                       {16, 19}, {17, 17}, {18, 27}, {27, 3},  {28, 4},  {29, 5},  {33, 20},
                                       {48, 21}, {49, 6},  {50, 7},  {57, 31}, {58, 32}};
// Targets that go to recording. The second number is not a fixed offset from the first: target 2
// gives transition 7, target 6 gives 5 and target 7 gives 4.
constexpr KindTarget kRecTargets[] = {{1, 0}, {2, 7}, {3, 1}, {4, 2}, {5, 3}, {6, 5}, {7, 4}, {8, 6}};
// Being listed here also keeps the menu hand-over alive, because change_by_target looks in this
// table before it decides to end it.
constexpr KindTarget kMenuTargets[] = {{34, 3}, {35, 13}, {36, 14}, {37, 15}, {38, 12}};
// Playback targets like those in kPlayTargets, but each also traces its own text when the jump is
// made.
struct JumpTarget {
    int32_t target;
    int32_t play;
    const char* text;
};
constexpr JumpTarget kJumpTargets[] = {{51, 8, "folder view jump completed.\n"},
                                       {52, 9, "date view jump completed.\n"},
                                       {53, 33, "single play jump completed.\n"},
                                       {54, 10, "view select jump completed.\n"}};

// Works for any row type with a target member and returns the first match. The pointer refers into
// a table of static lifetime, so the caller may keep it; a null result means that the target
// belongs to another group.
template <typename Row, size_t N>
const Row* find_target(const Row (&rows)[N], int32_t target) {
    for (const Row& r : rows)
        if (r.target == target) return &r;
    return nullptr;
}

// Masks one bit out of the jack state, so other connected jacks do not affect the answer.
bool hdmi_out() { return (APP_GetJackState() & APP_JACK_HDMI) != 0; }

void to_power_off() {
    APP_SetTopNextAppType(5);
    APP_TransToPowerOff();
}

// The module change a target names; 1 for a target without one. Leaving for anything but the
// menu, another settings screen or the custom white-balance screen (which come back into
// the menu) ends a hand-over from the menu.
int32_t change_by_target(const EvthContext* ctx, int32_t target) {
    // Decided before the lookups below because each of them returns as soon as it matches. Targets
    // 19 and 24 are tested by number since they are handled in the switch and have no table row.
    if (find_target(kMenuTargets, target) == nullptr && find_target(kKindTargets, target) == nullptr &&
        target != 19 && target != 24) {
        menu_EndHandOver();
    }
    // The tables and the switch share no target and together cover 1 to 58, so the order of the
    // lookups does not matter. A new target must go into exactly one of them and also into one of
    // the ranges in appStg_JudgeLvStopEntry, otherwise it ends up in recording.
    if (const KindTarget* r = find_target(kRecTargets, target)) {
        APP_TransToRec(r->kind);
        return 0;
    }
    if (const KindTarget* r = find_target(kPlayTargets, target)) {
        APP_TransToPlay(r->kind);
        return 0;
    }
    if (const KindTarget* r = find_target(kMenuTargets, target)) {
        APP_TransToMenu(r->kind);
        return 0;
    }
    if (const JumpTarget* r = find_target(kJumpTargets, target)) {
        appstg_TraceInfo(r->text);
        APP_TransToPlay(r->play);
        return 0;
    }
    if (const KindTarget* r = find_target(kKindTargets, target)) {
        // The kind is stored before the request is posted, because appStg_TopBranchEntry and
        // appStg_StgBranchEntry read it back. From this state the request goes straight to the top
        // branch, so the live-view judgement of a first entry is not repeated.
        APP_SetTransInfoStgMenu(r->kind);
        appstg_Post(ctx, QVT_STG_TOPBRANCH_START);
        return 0;
    }
    switch (target) {
        case 19: return appStg_SetMenuTransInfo();
        case 20: APP_TransToUsbWrap(); return 0;
        case 24: APP_TransToType6(); return 0;  // the custom white-balance screen
        case 30: case 31: case 32: to_power_off(); return 0;
        case 55:
            appstg_TraceInfo("rec localframe jump completed.\n");
            APP_TransToRec(8);
            return 0;
        // Hands the pending repair information on unchanged. appStg_ChgStateEntry also arrives
        // here when a date boot finds that information set.
        case 56: APP_TransToRepair(APP_GetTransInfoRepair()); return 0;
        default:
            // An unknown target leaves for recording rather than keeping the module here.
            appstg_TraceInfo("appStg_ChgStateEntry: unknown target", static_cast<uint32_t>(target));
            // The change to recording is made even though 1 is returned, so the result reports an
            // unexpected target and not a module that stayed where it was.
            APP_TransToRec(0);
            return 1;
    }
}

// Leaving by a target: the dialog goes, the target is stored and the live-view stop
// judgement follows.
int32_t leave_to(const EvthContext* ctx, int32_t target, const char* name) {
    appstg_TraceIn(name);
    // A failed hide does not stop the leave. The result is kept so that the Dlg variants can
    // return it, while the plain variants drop it.
    int32_t hidden = evth_stgcmn_HideDialog();
    // Stored before the post, since appStg_JudgeLvStopEntry and later appStg_ChgStateEntry work
    // from this field and get no target with the event.
    s_frame.target = target;
    appstg_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
    return hidden;
}

}  // namespace

// ---- target, flags -------------------------------------------------------------------------------------

void evth_stgcmn_SetTargetID(int32_t target) { s_frame.target = target; }
int32_t evth_stgcmn_GetTargetID() { return s_frame.target; }
// Shares its field with evth_stgcmn_CheckHighPriorityEvent, so an event stored here takes part in
// the next priority comparison.
void evth_stgcmn_SetTargetQvtEvent(uint32_t event) { s_frame.pending_event = event; }
uint32_t evth_stgcmn_GetTargetQvtEvent() { return s_frame.pending_event; }

// appStg_StgBranchEntry recomputes this on every branch, so a value set from outside lasts until
// the next screen is started.
void appstg_SetFromPlayFlag(uint8_t on) { s_frame.from_play = on; }
uint8_t appstg_GetFromPlayFlag() { return s_frame.from_play; }
// While this is set, evth_stgcmn_ChgMenu leaves for recording instead of the menu.
// appStg_StgBranchEntry sets it for kinds 32, 33 and 38 and clears it for the others.
void appstg_SetDirectRecFlag(uint8_t on) { s_frame.direct_rec = on; }
uint8_t appstg_GetDirectRecFlag() { return s_frame.direct_rec; }
void appstg_SetDateBootFlag(uint8_t on) { s_frame.date_boot = on; }
uint8_t appstg_GetDateBootFlag() { return s_frame.date_boot; }
void appstg_SetFromCwbFlag(uint8_t on) { s_frame.from_cwb = on; }
uint8_t appstg_GetFromCwbFlag() { return s_frame.from_cwb; }
// A request to the next branch, not a lasting mode: appStg_StgBranchEntry clears it once it has
// put the quick-function kind back. To ask whether a quick function is running now, use
// appstg_IsQuickFunctionTrans.
void appstg_SetQuickFuncFlag(uint8_t on) { s_frame.quick_mode = on; }
uint8_t appstg_GetQuickFuncFlag() { return s_frame.quick_mode; }
// Remembers across the visit to the custom white-balance screen that it was opened from a quick
// function. The next ordinary branch consumes it; a date-boot branch leaves it as it is.
void appstg_SetCwbFromQuickFlag(uint8_t on) { s_frame.cwb_from_quick = on; }
uint8_t appstg_GetCwbFromQuickFlag() { return s_frame.cwb_from_quick; }
void appstg_SetAnimKind(int32_t kind) { s_frame.anim_kind = kind; }
int32_t appstg_GetAnimKind() { return s_frame.anim_kind; }

// The structure is copied, so the caller's object may go away afterwards. A null pointer keeps an
// earlier hand-over, and a second call replaces the first.
void appstg_SetAreaHandover(const StgAreaHandover* handover) {
    if (handover == nullptr) return;
    s_frame.handover = *handover;
    s_frame.handover_valid = 1;
}
// Returns 1 and fills the caller's structure only when a hand-over has been stored; otherwise it
// returns 0 and leaves that structure untouched. Reading does not consume it, so repeated calls
// get the same data.
int32_t appstg_GetAreaHandover(StgAreaHandover* handover) {
    if (s_frame.handover_valid == 0 || handover == nullptr) return 0;
    *handover = s_frame.handover;
    return 1;
}

// Everything but the finder status counts as live view, so STG_LV_OVF_DIRECT gives true as well as
// STG_LV_OVF_LIVE.
bool appstg_IsLiveView() { return stg_setting(STG_PARAM_ID_LV_OVF_STATUS, STG_LV_OVF_FINDER) != STG_LV_OVF_FINDER; }
// True for a step in either direction; the caller has to compare the event again to learn which
// way the dial turned.
bool appstg_GetFrontDialStep(uint32_t event) {
    return event == STG_EV_DIAL_FRONT_PLUS || event == STG_EV_DIAL_FRONT_MINUS;
}
// Relies on appStg_StgBranchEntry writing the quick-function kind back after a jump. Without that
// the transition info would hold the kind of the single screen, such as 8, and this would turn
// false.
bool appstg_IsQuickFunctionTrans() { return APP_GetTransInfoStgMenu() == STG_KIND_QUICK_FUNCTION; }

// Returns 1 for success and 0 for failure, the opposite of the event handlers around it. A
// successful call must be paired with evth_stgcmn_ReleaseValueApplyFlag.
int32_t evth_stgcmn_WaitForValueApplyFlag() { return CMN_WaiSem(kValueApplySem) == 0 ? 1 : 0; }
// The flag is a lock semaphore of one: a release while it is free changes nothing.
int32_t evth_stgcmn_ReleaseValueApplyFlag() {
    // The poll takes the semaphore if it is free and fails without waiting if it is held, so its
    // result is ignored. Either way the count is then 0 and the signal brings it to 1: free goes
    // 1, 0, 1 and held goes 0, 0, 1. A plain signal on a free semaphore would go past its limit of
    // one.
    CMN_PolSem(kValueApplySem);
    return CMN_SigSem(kValueApplySem) == 0 ? 1 : 0;
}

// Lowest first: the media key, USB in, power off.
int32_t evth_stgcmn_CheckHighPriorityEvent(uint32_t event) {
    struct Priority {
        uint32_t event;
        int32_t target;
    };
    // The row index is the rank, so a new event has to be inserted at its place in the order, and
    // the row count in row_of must follow.
    static constexpr Priority kPriorities[] = {{STG_EV_KEY_MODE_MEDIA, 1}, {STG_EV_USB_IN, 20}, {STG_EV_SW_PWER_OFF, 31}};
    auto row_of = [](uint32_t e) {
        for (int32_t i = 0; i < 3; ++i)
            if (kPriorities[i].event == e) return i;
        return -1;
    };
    // With no priority event waiting, the new event is just stored and 0 is returned, even if it
    // is a priority event itself. A target comes back from the next call on: USB in gives 0, then
    // power off has rank 2 against 1 and gives target 31.
    int32_t pending = row_of(s_frame.pending_event);
    if (pending < 0) {
        s_frame.pending_event = event;
        return 0;
    }
    int32_t incoming = row_of(event);
    // An ordinary event has rank -1 and so loses to the waiting one, whose target is returned
    // again. As the waiting rank is at least 0 here, the index is valid. A media key after power
    // off compares 0 with 2 and still yields 31.
    int32_t winner = incoming > pending ? incoming : pending;
    s_frame.pending_event = kPriorities[winner].event;
    return kPriorities[winner].target;
}

// Writes the same key mask slot 6 that evth_stgcmn_ChgPlay, evth_stgcmn_ChgStgCecMenu and the
// quick-function jump use, so the last of these calls decides.
void appstg_SetKeySound(uint32_t key) { APP_SetDlgKeyMask(6, key); }

// ---- common handlers ------------------------------------------------------------------------------------

int32_t evth_stgcmn_HideDialog() {
    // If the guide cannot be erased, the erase request for the dialog is not sent and 1 tells the
    // caller that it may still be up.
    if (dlg_EraseGuide() != 0) return 1;
    dlg_EraseRequest(4);
    return 0;
}

// The plain variant returns 0 whatever happened to the dialog. The handlers from here on differ
// mainly in their target number; the tables above tell where each one leads.
int32_t evth_stgcmn_ChgRecNormal(const EvthContext* ctx) {
    leave_to(ctx, 1, "evth_stgcmn_ChgRecNormal");
    return 0;
}
// Takes the same way out as the plain variant but returns 1 if the guide could not be erased. The
// target is stored and the request posted in that case too.
int32_t evth_stgcmn_ChgRecNormalDlg(const EvthContext* ctx) { return leave_to(ctx, 1, "evth_stgcmn_ChgRecNormalDlg"); }
// Does not use leave_to because the dialog's erase request has to go out even when erasing the
// guide fails, where evth_stgcmn_HideDialog would stop.
int32_t evth_stgcmn_ChgMovieRecNormal(const EvthContext* ctx) {
    appstg_TraceIn("evth_stgcmn_ChgMovieRecNormal");
    dlg_EraseGuide();
    dlg_EraseRequest(4);
    s_frame.target = 2;
    appstg_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
    return 0;
}
// Target 55 counts as recording side, so a running live view is kept, and change_by_target turns
// it into recording transition 8.
int32_t evth_stgcmn_ChgRecLocalFrameSelect(const EvthContext* ctx) {
    leave_to(ctx, 55, "evth_stgcmn_ChgRecLocalFrameSelect");
    return 0;
}
int32_t evth_stgcmn_ChgRecLvMain(const EvthContext* ctx) {
    leave_to(ctx, 3, "evth_stgcmn_ChgRecLvMain");
    return 0;
}
int32_t evth_stgcmn_ChgRecLvMainDlg(const EvthContext* ctx) { return leave_to(ctx, 3, "evth_stgcmn_ChgRecLvMainDlg"); }
int32_t evth_stgcmn_ChgRecTelecon(const EvthContext* ctx) {
    leave_to(ctx, 4, "evth_stgcmn_ChgRecTelecon");
    return 0;
}
int32_t evth_stgcmn_ChgRecTeleconDlg(const EvthContext* ctx) { return leave_to(ctx, 4, "evth_stgcmn_ChgRecTeleconDlg"); }
// Uses the normal recording target 1; what sets it apart is the invalidity type 3 left for the
// application after the leave has been requested.
int32_t evth_stgcmn_ChgRecPopup(const EvthContext* ctx) {
    leave_to(ctx, 1, "evth_stgcmn_ChgRecPopup");
    APP_SetInvalidityType(3);
    return 0;
}
int32_t evth_stgcmn_ChgRecPopupDlg(const EvthContext* ctx) {
    int32_t hidden = leave_to(ctx, 1, "evth_stgcmn_ChgRecPopupDlg");
    APP_SetInvalidityType(3);
    return hidden;
}
int32_t evth_stgcmn_ChgRecExpmode(const EvthContext* ctx) {
    leave_to(ctx, 5, "evth_stgcmn_ChgRecExpmode");
    return 0;
}
int32_t evth_stgcmn_ChgRecAEL(const EvthContext* ctx) {
    leave_to(ctx, 8, "evth_stgcmn_ChgRecAEL");
    return 0;
}
int32_t evth_stgcmn_ChgLens(const EvthContext* ctx) {
    leave_to(ctx, 6, "evth_stgcmn_ChgLens");
    return 0;
}
// Leaves for playback transition 2 and prepares two pieces of state for it: the HDMI screen bit
// when a cable is in, and the key mask.
int32_t evth_stgcmn_ChgPlay(const EvthContext* ctx) {
    leave_to(ctx, 9, "evth_stgcmn_ChgPlay");
    if (hdmi_out()) APP_SetScreenStateBit(STG_SCREEN_BIT_HDMI, 1);
    // The mask is reset unless an HDMI redraw request started the change; that one is not a key
    // press and leaves the mask as it was. The count is tested first so that params[0] is not read
    // when there are no parameters.
    if (ctx->param_count < 1 || static_cast<uint32_t>(ctx->params[0]) != STG_EV_HDMI_REQ_REDRAW) APP_SetDlgKeyMask(6, 0);
    return 0;
}
// With HDMI connected, appStg_ChgStateEntry suspends drawing for this target before playback is
// entered.
int32_t evth_stgcmn_ChgPlaySlideShow(const EvthContext* ctx) {
    leave_to(ctx, 18, "evth_stgcmn_ChgPlaySlideShow");
    return 0;
}
int32_t evth_stgcmn_CecPlayIndex(const EvthContext* ctx) {
    leave_to(ctx, 14, "evth_stgcmn_CecPlayIndex");
    return 0;
}
int32_t evth_stgcmn_CecPlaySlideShow(const EvthContext* ctx) {
    leave_to(ctx, 18, "evth_stgcmn_CecPlaySlideShow");
    return 0;
}
// Leaves through the menu key and puts the settings back first. A screen opened directly from
// recording has no menu behind it, so it returns to target 1 instead of 19.
int32_t evth_stgcmn_ChgMenu(const EvthContext* ctx) {
    appstg_TraceIn("evth_stgcmn_ChgMenu");
    evth_stgcmn_HideDialog();
    mdl_stgcmn_RestoreSetting();
    s_frame.target = s_frame.direct_rec != 0 ? 1 : 19;
    appstg_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
    return 0;
}
int32_t evth_stgcmn_USB_IN(const EvthContext* ctx) {
    leave_to(ctx, 20, "evth_stgcmn_USB_IN");
    return 0;
}
// If the USB-out request fails, the handler returns 1 before choosing a target, so the module does
// not leave; the dialog has been hidden by then.
int32_t evth_stgcmn_USB_OUT(const EvthContext* ctx) {
    appstg_TraceIn("evth_stgcmn_USB_OUT");
    evth_stgcmn_HideDialog();
    if (APP_RequestUsbOutMode() != 0) return 1;
    s_frame.target = 1;
    appstg_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
    return 0;
}
// Like the drive, self-timer, exposure compensation and function handlers, this moves to another
// settings screen: the live view is kept and the module is not left.
int32_t evth_stgcmn_ChgISO(const EvthContext* ctx) {
    leave_to(ctx, 21, "evth_stgcmn_ChgISO");
    return 0;
}
int32_t evth_stgcmn_ChgDrive(const EvthContext* ctx) {
    leave_to(ctx, 22, "evth_stgcmn_ChgDrive");
    return 0;
}
int32_t evth_stgcmn_ChgTLR(const EvthContext* ctx) {
    leave_to(ctx, 23, "evth_stgcmn_ChgTLR");
    return 0;
}
int32_t evth_stgcmn_ChgCWB(const EvthContext* ctx) {
    // Has to be noted now, because on the way back the transition info will name the white-balance
    // return and no longer the quick function. appStg_StgBranchEntry uses the flag to restore it.
    if (appstg_IsQuickFunctionTrans()) s_frame.cwb_from_quick = 1;
    leave_to(ctx, 24, "evth_stgcmn_ChgCWB");
    return 0;
}
int32_t evth_stgcmn_ChgExpCmp(const EvthContext* ctx) {
    leave_to(ctx, 25, "evth_stgcmn_ChgExpCmp");
    return 0;
}
int32_t evth_stgcmn_ChgRecFn(const EvthContext* ctx) {
    leave_to(ctx, 26, "evth_stgcmn_ChgRecFn");
    return 0;
}
int32_t evth_stgcmn_ChgAPO(const EvthContext* ctx) {
    leave_to(ctx, 30, "evth_stgcmn_ChgAPO");
    return 0;
}
// Target 31 has the highest standing: once it is stored, appStg_SetCancelFactor will not replace
// it with USB in.
int32_t evth_stgcmn_ChgPreOff(const EvthContext* ctx) {
    leave_to(ctx, 31, "evth_stgcmn_ChgPreOff");
    return 0;
}
int32_t evth_stgcmn_ChgCecStandby(const EvthContext* ctx) {
    leave_to(ctx, 32, "evth_stgcmn_ChgCecStandby");
    return 0;
}
// Target 34 opens menu transition 3 and leaves a menu hand-over in place.
int32_t evth_stgcmn_ChgStgCecMenu(const EvthContext* ctx) {
    leave_to(ctx, 34, "evth_stgcmn_ChgStgCecMenu");
    APP_SetDlgKeyMask(6, 18);
    return 0;
}
int32_t evth_stgcmn_ChgStgReapir(const EvthContext* ctx) {
    leave_to(ctx, 56, "evth_stgcmn_ChgStgReapir");
    return 0;
}
// Stops at the first failure, so the guide stays on the screen when the timer cannot be armed. No
// request is posted and the state stays the same.
int32_t evth_stgcmn_StartHelpGuide(const EvthContext*) {
    if (APP_ArmDlgTimer() != 0) {
        appstg_TraceInfo("Helpguide timer error");
        return 1;
    }
    if (dlg_EraseGuide() != 0) {
        appstg_TraceInfo("dlg_Hide() error");
        return 1;
    }
    return 0;
}
int32_t evth_stgcmn_jobFuncNOP(const EvthContext*) { return 0; }
// Sets the same display bit as frame_start_switch but stores no live-view request with it.
int32_t evth_stgcmn_SetDispOffOnPowerOff(const EvthContext*) {
    APP_SetDisplayBit(2, 1);
    return 0;
}

// Moves the quick-function cursor and leaves for the screen it now points at. If the code is
// target 21, the path is kind 8, top branch, settings branch and the ISO screen, with quick_mode
// making the settings branch restore the quick-function kind on the way.
int32_t evth_stgcmn_JumpQuickFunction(const EvthContext* ctx, int32_t direction) {
    int32_t before = appstg_GetQuickFunctionCursor();
    // Nothing is closed if the move was refused or if it ended on the entry it started from;
    // otherwise the same screen would be torn down and opened again.
    if (appstg_MoveQuickFunctionCursor(direction) == 0 || appstg_GetQuickFunctionCursor() == before) return 0;
    evth_stgcmn_HideDialog();
    // Read after the cursor has moved, as the code depends on its position.
    s_frame.target = appstg_QuickFunctionCode();
    s_frame.quick_mode = 1;
    appstg_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
    // The animation kind and key mask follow the direction: 4 and 6 going back, 6 and 7 otherwise,
    // so a direction of 0 would count as forward.
    if (direction < 0) {
        s_frame.anim_kind = 4;
        APP_SetDlgKeyMask(6, 6);
    } else {
        s_frame.anim_kind = 6;
        APP_SetDlgKeyMask(6, 7);
    }
    return 0;
}

// ---- entering ------------------------------------------------------------------------------------------

int32_t app_playmenu(const EvthContext* ctx) {
    // From the colour state the request posted below leads to the live-view judgement. The same
    // event posted from other states leads straight to the top branch, as the order of kRoutes
    // decides.
    appstg_TraceIn("app_playmenu");
    // The settings scene is laid out in one colour scheme, whatever the UI colour setting.
    appstg_Post(ctx, QVT_STG_TOPBRANCH_START);
    return 0;
}

// Compares the present live-view status with the mode setting and the kind. If they agree, the
// state is left at once through QVT_CHG_LV_OVF; if not, a switch is started. With status and mode
// both live, kind 1 goes straight on while kind 12 first switches to the finder.
int32_t appStg_JudgeOvfLvChgEntry(const EvthContext* ctx) {
    appstg_TraceIn("appStg_JudgeOvfLvChgEntry");
    // Cleared so that a 20 or 31 found later by appStg_TopBranchEntry can be relied on to come
    // from an event received during this entry and not from an earlier leave.
    s_frame.target = 0;
    EVNT_STAT_SetAppStatus(kAppStatusRecScreen, 0, "appStg_JudgeOvfLvChgEntry", __LINE__);
    uint8_t status = stg_setting(STG_PARAM_ID_LV_OVF_STATUS, STG_LV_OVF_FINDER);
    uint8_t mode = stg_setting(STG_PARAM_ID_LV_OVF_MODE, STG_LV_MODE_FINDER);
    bool no_live = needs_no_live_view(APP_GetTransInfoStgMenu());
    if (status == STG_LV_OVF_FINDER || status == STG_LV_OVF_DIRECT) {
        if (mode == STG_LV_MODE_FINDER || (mode == STG_LV_MODE_LIVE && no_live)) {
            appstg_Post(ctx, QVT_CHG_LV_OVF);
        } else if (mode == STG_LV_MODE_LIVE) {
            // No event is posted on this path. The state waits for the display-off, switch and
            // display-on completions, and appStg_MuteReleaseFin posts the request that ends it.
            frame_start_switch(1, 0);
        }
        return 0;
    }
    if (status == STG_LV_OVF_LIVE) {
        if (mode == STG_LV_MODE_FINDER || (mode == STG_LV_MODE_LIVE && no_live)) {
            frame_start_switch(0, 0);
        } else if (mode == STG_LV_MODE_LIVE) {
            appstg_Post(ctx, QVT_CHG_LV_OVF);
        }
    }
    return 0;
}

// Sends the request that frame_start_switch stored. appStg_OvfLvChgFin calls it again when the
// switch was busy, so the stored pair must stay unchanged until a result is accepted.
int32_t appStg_MuteOffSetFin(const EvthContext*) {
    return APP_ReqLiveViewChange(s_frame.switch_request, s_frame.switch_option) != 0 ? 1 : 0;
}

// Maps a switch result to the stored status and to a one-byte message for the application, in
// which live view and direct are both 1 and the finder is 0.
int32_t appstg_StoreLvOvfResult(uint8_t result) {
    uint8_t status = 0, value = 1;
    switch (result) {
        case 0: status = STG_LV_OVF_FINDER; value = 0; break;
        case 1: status = STG_LV_OVF_LIVE; break;
        case 2: status = STG_LV_OVF_DIRECT; break;
        default: appstg_TraceInfo("appStg_OvfLvChgFin: result", result); return 1;
    }
    // The factor and the display bit are released last. If the message or the setting fails, or
    // the result is unknown, the function returns earlier and the display stays off.
    if (APP_SendMsgToApp(kAppMsgLvOvfState, &value, 1) != 0) return 1;
    if (evth_Stg_SetValue(STG_PARAM_ID_LV_OVF_STATUS, status) != 0) return 1;
    APP_SetRlFactor(STG_RL_LV_CHANGE, 0);
    APP_SetDisplayBit(2, 0);
    return 0;
}

// Reads byte 2 as a busy mark and byte 0 as the result, so the event data must hold at least three
// bytes. When busy, byte 0 is ignored and the same request is sent again.
int32_t appStg_OvfLvChgFin(const EvthContext* ctx) {
    uint8_t busy = ctx->event_data[2];
    if (busy != 0) return appStg_MuteOffSetFin(ctx);
    return appstg_StoreLvOvfResult(ctx->event_data[0]);
}

// Searches the exit table and then its parents, so a row in a child table hides one for the same
// event further up. Event 4310 is in both tables and is found in the first. Null means that the
// event is not an exit.
EvthHandler evth_stgcmn_ExitHandlerOf(uint32_t event) {
    for (const EvthHandlerTable* t = &kStgRecExitTable; t != nullptr; t = t->parent) {
        for (uint32_t i = 0; i < t->count; ++i)
            if (t->rows[i].event == event) return t->rows[i].handler;
    }
    return nullptr;
}

// Reached once the display is on again after the switch. The same post serves both directions:
// kRoutes leads it to the top branch when entering and to the module change when leaving.
int32_t appStg_MuteReleaseFin(const EvthContext* ctx) {
    appstg_Post(ctx, QVT_CHG_LV_OVF);
    return 0;
}

// Notes power off or USB in while a live-view switch is running, without posting anything; the
// following state acts on the target. Power off replaces USB in but not the reverse, so either
// order of the two ends at 31.
int32_t appStg_SetCancelFactor(const EvthContext* ctx) {
    if (s_frame.target == 31 || ctx->param_count < 1) return 0;
    uint32_t event = static_cast<uint32_t>(ctx->params[0]);
    if (event == STG_EV_SW_PWER_OFF) s_frame.target = 31;
    else if (event == STG_EV_USB_IN) s_frame.target = 20;
    return 0;
}

int32_t appStg_TopBranchEntry(const EvthContext* ctx) {
    appstg_TraceIn("appStg_TopBranchEntry");
    // If the view does not accept the request, no event is posted and the branch does not go on.
    if (view_stg_SendRequest(12) != 0) return 1;
    // A target of 31 or 20 here was stored during the live-view judgement, so the module leaves
    // again before any screen is opened.
    if (s_frame.target == 31 || s_frame.target == 20) {
        appstg_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
    } else if (APP_GetTransInfoStgMenu() == 0) {
        appstg_Post(ctx, QVT_STG_FN_START);
    } else {
        appstg_Post(ctx, QVT_STG_STG_START);
    }
    return 0;
}

int32_t appStg_StgBranchEntry(const EvthContext* ctx) {
    appstg_TraceIn("appStg_StgBranchEntry");
    int32_t kind = APP_GetTransInfoStgMenu();
    s_frame.from_cwb = kind == STG_KIND_FROM_CWB ? 1 : 0;
    // Coming back from the custom white-balance screen continues an earlier visit, so its backup
    // is kept. For the other kinds the backup is cleared before the new screen begins.
    if (s_frame.from_cwb == 0) mdl_stgcmn_ClearBackup();
    if (kind == APP_START_STG_DATE_BOOT) {
        s_frame.date_boot = 1;
    } else {
        s_frame.date_boot = 0;
        // Only the local kind is replaced by that of the screen under the cursor. The transition
        // info still names the quick function, which is what appstg_IsQuickFunctionTrans looks at.
        if (kind == STG_KIND_QUICK_FUNCTION) kind = appstg_GetCurrentQuickFunctionTransInfo();
        // This has to come before the flag is cleared below: the return from white balance is
        // turned into a quick-function start, and the flag is then used up.
        if (kind == STG_KIND_FROM_CWB && s_frame.cwb_from_quick != 0) s_frame.quick_mode = 1;
        s_frame.cwb_from_quick = 0;
        if (s_frame.quick_mode != 0) {
            s_frame.quick_mode = 0;
            // Changes the stored info while the local kind still picks the screen. After a jump to
            // ISO the info reads quick function although kind is 8 and the ISO screen starts.
            APP_SetTransInfoStgMenu(STG_KIND_QUICK_FUNCTION);
        }
    }
    s_frame.direct_rec = 0;
    if (kind == 32 || kind == 33 || kind == 38) {
        // Kinds 32, 33 and 38 open the same screens as 7, 1 and 37 and differ in where the menu
        // key leads. The stored transition info keeps the first number.
        kind = kind == 32 ? 7 : kind == 33 ? 1 : 37;
        s_frame.direct_rec = 1;
    }
    // Worked out after the rewriting above, so kinds opened directly from recording end up with 0
    // here.
    s_frame.from_play = kind == 23 || kind == 29 || kind == 30 || kind == 35 || kind == 36 ? 1 : 0;
    // The screen must find the value-apply semaphore free, even if an earlier holder has not
    // released it.
    evth_stgcmn_ReleaseValueApplyFlag();
    for (const BranchRow& row : kBranchTable) {
        if (row.kind == kind) {
            appstg_Post(ctx, row.event);
            appstg_TraceInfo("OK", static_cast<uint32_t>(kind));
            return 0;
        }
    }
    // A kind without a screen would leave the module waiting here for ever: it goes back to
    // recording instead.
    appstg_TraceInfo("ERROR", static_cast<uint32_t>(kind));
    s_frame.target = 1;
    appstg_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
    return 1;
}

// These kinds have no screen of their own here: the entry picks a playback target and asks to
// leave at once. Kind 21 becomes target 50 and then playback transition 7; kind 26 becomes target
// 51 and then transition 8.
int32_t stg_Branch_HandleInit(const EvthContext* ctx) {
    switch (APP_GetTransInfoStgMenu()) {
        case 21: s_frame.target = 50; break;
        case 23: s_frame.target = 53; break;
        case 25: s_frame.target = 52; break;
        case 26: s_frame.target = 51; break;
        case 27: s_frame.target = 49; break;
        default: break;
    }
    appstg_Post(ctx, QVT_STG_JUDGE_LV_OVF_CHG_START);
    return 0;
}

// ---- leaving -------------------------------------------------------------------------------------------

int32_t appStg_JudgeLvStopEntry(const EvthContext* ctx) {
    appstg_TraceIn("appStg_JudgeLvStopEntry");
    int32_t t = s_frame.target;
    // These targets leave the live view as it is. Together with the ranges below they cover 1 to
    // 58 without overlap, so a new target number must be added to one side or it is sent to
    // recording.
    bool recording_side = (t >= 1 && t <= 8) || (t >= 21 && t <= 26) || (t >= 39 && t <= 47) || t == 55;
    // CEC standby (32) powers the camera off like 30 and 31, so it leaves the live view too.
    bool leaves_live_view = (t >= 9 && t <= 20) || (t >= 27 && t <= 38) || (t >= 48 && t <= 54) || (t >= 56 && t <= 58);
    if (recording_side) {
        appstg_Post(ctx, QVT_CHG_LV_OVF);
        return 0;
    }
    if (!leaves_live_view) {
        // No target or an unknown one: the screen would wait here for ever; it goes back to
        // recording instead.
        appstg_TraceInfo("appStg_JudgeLvStopEntry: target", static_cast<uint32_t>(t));
        s_frame.target = 1;
        appstg_Post(ctx, QVT_CHG_LV_OVF);
        return 1;
    }
    // Only the destinations that leave the live view get this far. In the finder status there is
    // nothing to stop, so the module change follows at once.
    uint8_t status = stg_setting(STG_PARAM_ID_LV_OVF_STATUS, STG_LV_OVF_FINDER);
    if (status == STG_LV_OVF_FINDER) {
        appstg_Post(ctx, QVT_CHG_LV_OVF);
        return 0;
    }
    if (status == STG_LV_OVF_LIVE || status == STG_LV_OVF_DIRECT) {
        // The request is 0, finder, in both cases; the option is 0 when leaving live view and 3
        // when leaving direct. The target stays stored until the completions have led to the
        // module change.
        frame_start_switch(0, status == STG_LV_OVF_LIVE ? 0 : 3);
        return 0;
    }
    return 1;
}

int32_t appStg_ChgStateEntry(const EvthContext* ctx) {
    appstg_TraceIn("appStg_ChgStateEntry");
    // Done first, so that a failure returns before the timer, the semaphore or the screen has been
    // touched.
    if (dlg_EraseGuide() != 0) return 1;
    mdl_stgcmn_StopDlgTimer();
    // Waits for a value still being applied and then frees the semaphore again, so the module is
    // not left in the middle of an apply and the next user finds it free.
    evth_stgcmn_WaitForValueApplyFlag();
    evth_stgcmn_ReleaseValueApplyFlag();
    int32_t target = s_frame.target;
    // A failed clear is traced and the change goes on, as staying would keep the camera in a
    // screen that has already been closed.
    if (view_stg_OsdClear() != 0) appstg_TraceInfo("appStg_ChgStateEntry: osd clear");
    // A date boot with repair information pending goes to repair whatever target was chosen. The
    // local copy is changed, so s_frame.target keeps the chosen value.
    if (APP_GetTransInfoStgMenu() == APP_START_STG_DATE_BOOT && APP_GetTransInfoRepair() != 0) {
        target = 56;
    } else if ((target == 18 || target == 48 || target == 57) && hdmi_out()) {
        view_SuspendDraw();
        APP_SetScreenStateBit(STG_SCREEN_BIT_HDMI, 1);
    }
    return change_by_target(ctx, target);
}

int32_t appStg_SetMenuTransInfo() {
    // Both 37 and 38 are tested because appStg_StgBranchEntry turns 38 into 37 in its local
    // variable alone, and the transition info can still read 38.
    int32_t kind = APP_GetTransInfoStgMenu();
    APP_TransToMenu(kind == 37 || kind == 38 ? 16 : 4);
    return 0;
}

// ---- the listener and the state table ----------------------------------------------------------------

namespace {

constexpr EvthHandlerRow k3103[] = {{EVTH_EVENT_STATE_ENTRY, app_playmenu}};
// The switch runs through these rows in order: 4176 sends the request, 4016 brings its result, and
// 4177 reports the display back on. The last two rows catch power off and USB in meanwhile.
constexpr EvthHandlerRow k3101[] = {
    {EVTH_EVENT_STATE_ENTRY, appStg_JudgeOvfLvChgEntry}, {4176, appStg_MuteOffSetFin},
    {4177, appStg_MuteReleaseFin}, {4016, appStg_OvfLvChgFin},
    {STG_EV_SW_PWER_OFF, appStg_SetCancelFactor}, {STG_EV_USB_IN, appStg_SetCancelFactor},
};
constexpr EvthHandlerRow k3102[] = {{EVTH_EVENT_STATE_ENTRY, appStg_TopBranchEntry}};
constexpr EvthHandlerRow k3200[] = {{EVTH_EVENT_STATE_ENTRY, appStg_StgBranchEntry}};
constexpr EvthHandlerRow k3561[] = {{EVTH_EVENT_STATE_ENTRY, stg_Branch_HandleInit}};
// Differs from the entry judgement in its entry handler alone, so a switch started when leaving
// runs through the same steps and can be overtaken by the same events.
constexpr EvthHandlerRow k3011[] = {
    {EVTH_EVENT_STATE_ENTRY, appStg_JudgeLvStopEntry}, {4176, appStg_MuteOffSetFin},
    {4177, appStg_MuteReleaseFin}, {4016, appStg_OvfLvChgFin},
    {STG_EV_SW_PWER_OFF, appStg_SetCancelFactor}, {STG_EV_USB_IN, appStg_SetCancelFactor},
};
constexpr EvthHandlerRow k3020[] = {{EVTH_EVENT_STATE_ENTRY, appStg_ChgStateEntry}};
constexpr EvthHandlerTable kT3103 = evth_Table(k3103), kT3101 = evth_Table(k3101), kT3102 = evth_Table(k3102),
                           kT3200 = evth_Table(k3200), kT3561 = evth_Table(k3561), kT3011 = evth_Table(k3011),
                           kT3020 = evth_Table(k3020);

// Many states share a handler table: the delete states 3501 to 3507 and the protect states 3511 to
// 3517 use the same ones, and kRoutes keeps them apart by state number. The row with state 0 ends
// the table, so new states must go before it.
const EvthStateRow kStgStateTable[] = {
    {STG_STATE_COLOUR, &kT3103},        {STG_STATE_JUDGE_OVF_LV_CHG, &kT3101}, {STG_STATE_TOPBRANCH, &kT3102},
    {STG_STATE_STGBRANCH, &kT3200},     {STG_STATE_PLAYJUMP, &kT3561},         {STG_STATE_JUDGE_LV_STOP, &kT3011},
    {STG_STATE_CHG, &kT3020},           {3330, &kStgWbInitTable},              {3331, &kStgWbLayer1Table},
    {3591, &kStgWbLayer2Table},         {3601, &kStgExpModeInitTable},         {3602, &kStgExpModeLayer1Table},
    {3603, &kStgExpModeUpdateTable},    {3333, &kStgSingleInitTable},          {3334, &kStgSingleLayerTable},
    {3342, &kStgSingleInitTable},       {3343, &kStgSingleFlashLayerTable},         {3345, &kStgSingleInitTable},
    {3346, &kStgSingleMeterLayerTable}, {3374, &kStgGrinInitTable},            {3375, &kStgGrinLayerTable},
    {3377, &kStgBrightInitTable},       {3378, &kStgBrightAutoTable},          {3379, &kStgBrightManualTable},
    {3380, &kStgBrightAdjustTable},     {3381, &kStgBrightSelectTable},        {3383, &kStgDateInitTable},
    {3384, &kStgDateSetTable},          {3386, &kStgDateCheckTable},           {3701, &kStgAreaInitTable},
    {3702, &kStgAreaLayerTable},        {3703, &kStgAreaCheckTable},           {3571, &kStgViewInitTable},
    {3385, &kStgDateSetReqTable},       {3704, &kStgAreaSetReqTable},
    {3572, &kStgViewLayerTable},        {3573, &kStgViewErrTable},             {3400, &kStgFnInitTable},
    {3401, &kStgFnLayer1Table},         {3402, &kStgFnLayer2Table},
    {3501, &kStgDelInitTable},          {3502, &kStgDelLayer1Table},           {3504, &kStgDelCheckTable},
    {3505, &kStgDelErrTable},           {3506, &kStgDelProgTable},             {3507, &kStgDelCancelTable},
    {3511, &kStgDelInitTable},          {3512, &kStgDelLayer1Table},           {3514, &kStgDelCheckTable},
    {3515, &kStgDelErrTable},           {3516, &kStgDelProgTable},             {3517, &kStgDelCancelTable},
    {3541, &kStgIndexInitTable},        {3542, &kStgIndexLayerTable},          {3531, &kStgIndexInitTable},
    {3532, &kStgIndexLayerTable},       {3339, &kStgSingleInitTable},          {3340, &kStgSingleAfModeLayerTable},
    {3336, &kStgSingleInitTable},       {3337, &kStgSingleLayerTable},         {3371, &kStgSingleInitTable},
    {3372, &kStgSingleFaceLayerTable},  {3348, &kStgSingleInitTable},          {3349, &kStgSingleExpCompLayerTable},
    {3351, &kStgSingleInitTable},       {3352, &kStgSingleLayerTable},         {3357, &kStgDriveInitTable},
    {3358, &kStgDriveLayerTable},       {3360, &kStgDriveInitTable},           {3361, &kStgDriveLayerTable},
    {3521, &kStgDpofInitTable},         {3522, &kStgDpofLayer1Table},          {3523, &kStgDpofLayer2Table},
    {3526, &kStgDelCheckTable},         {3527, &kStgDelErrTable},              {3528, &kStgDelProgTable},
    {3529, &kStgDelCancelTable},        {3551, &kStgSlideInitTable},           {3552, &kStgSlideLayer1Table},
    {3553, &kStgSlideLayer2Table},      {3556, &kStgSlideBusyTable},
    {3363, &kStgMoodInitTable},         {3364, &kStgMoodListTable},            {3365, &kStgMoodAdjustTable},
    {0, nullptr},
};

// The remote commander's keys reach the screens as the camera's own keys.
template <uint32_t Event>
int32_t repost(const EvthContext* ctx) {
    // The event is a template argument because a table row holds a plain function pointer and has
    // no room for extra data.
    appstg_Post(ctx, Event);
    return 0;
}
// The first two rows leave the screen directly; the others post the matching camera key, which
// then takes the ordinary way through the screen's own table.
constexpr EvthHandlerRow kRemoteKeys[] = {
    {3903, evth_stgcmn_ChgMovieRecNormal},     {4310, evth_stgcmn_ChgStgReapir},
    {3713, repost<STG_EV_KEY_MENU>},           {3714, repost<STG_EV_KEY_DEL>},
    {3715, repost<STG_EV_KEY_SET>},            {3716, repost<STG_EV_KEY_UP_ON>},
    {3717, repost<STG_EV_KEY_UP_REP>},         {3718, repost<STG_EV_KEY_DOWN_ON>},
    {3719, repost<STG_EV_KEY_DOWN_REP>},       {3720, repost<STG_EV_KEY_RIGHT_ON>},
    {3721, repost<STG_EV_KEY_RIGHT_REP>},      {3722, repost<STG_EV_KEY_LEFT_ON>},
    {3723, repost<STG_EV_KEY_LEFT_REP>},
};

// The keys, switches and events that leave a recording setting screen.
constexpr EvthHandlerRow kRecExits[] = {
    {3451, evth_stgcmn_ChgRecExpmode}, {3452, evth_stgcmn_ChgRecExpmode}, {3453, evth_stgcmn_ChgRecExpmode},
    {3454, evth_stgcmn_ChgRecExpmode}, {3455, evth_stgcmn_ChgRecExpmode}, {3456, evth_stgcmn_ChgRecExpmode},
    {3457, evth_stgcmn_ChgRecExpmode}, {3458, evth_stgcmn_ChgRecExpmode}, {3459, evth_stgcmn_ChgRecExpmode},
    {3460, evth_stgcmn_ChgRecExpmode}, {3461, evth_stgcmn_ChgRecExpmode}, {3462, evth_stgcmn_ChgRecExpmode},
    {STG_EV_KEY_PLAY, evth_stgcmn_ChgPlay},     {4181, evth_stgcmn_ChgPlay},
    {3707, evth_stgcmn_ChgPlay},                {3116, evth_stgcmn_ChgRecFn},
    {3065, evth_stgcmn_ChgISO},                 {3111, evth_stgcmn_ChgExpCmp},
    {3064, evth_stgcmn_ChgDrive},               {3066, evth_stgcmn_ChgTLR},
    {STG_EV_USB_IN, evth_stgcmn_USB_IN},        {STG_EV_USB_OUT, evth_stgcmn_USB_OUT},
    {3371, evth_stgcmn_ChgLens},                {3381, evth_stgcmn_ChgLens},
    {3382, evth_stgcmn_ChgLens},                {3051, evth_stgcmn_ChgRecNormal},
    {3251, evth_stgcmn_ChgRecNormal},           {3252, evth_stgcmn_ChgRecNormal},
    {3901, evth_stgcmn_ChgRecNormal},           {3067, evth_stgcmn_ChgRecTelecon},
    {3146, evth_stgcmn_ChgRecPopup},            {3361, evth_stgcmn_ChgRecLvMain},
    {STG_EV_SW_PWER_OFF, evth_stgcmn_ChgPreOff}, {4041, evth_stgcmn_ChgAPO},
    {3061, evth_stgcmn_ChgRecAEL},              {3611, evth_stgcmn_ChgRecAEL},
    {4230, evth_stgcmn_StartHelpGuide},         {3708, evth_stgcmn_ChgPlaySlideShow},
    {3761, evth_stgcmn_ChgStgCecMenu},          {3762, evth_stgcmn_ChgStgCecMenu},
    {3751, evth_stgcmn_ChgCecStandby},          {4310, evth_stgcmn_ChgStgReapir},
};

}  // namespace

// Given no parent, so a search that starts in the exit table ends here.
const EvthHandlerTable kStgRemoteKeyTable = evth_Table(kRemoteKeys);
// Has the remote keys as parent, so a screen that chains to this table accepts them too.
const EvthHandlerTable kStgRecExitTable = evth_Table(kRecExits, &kStgRemoteKeyTable);

// A dialog of a screen goes before the screen leaves through an exit key.
int32_t evth_stgcmn_DlgExit(const EvthContext* ctx) {
    // Needs the triggering event in params[0], because one handler serves all the exit rows and
    // has to look up which exit was meant.
    if (ctx->param_count < 1) return 1;
    EvthHandler handler = evth_stgcmn_ExitHandlerOf(static_cast<uint32_t>(ctx->params[0]));
    if (handler == nullptr) return 1;
    // The result is ignored: the exit goes on in any case, and the handler called next reports for
    // itself.
    dlg_EraseGuide();
    return handler(ctx);
}

namespace {

// The exit keys, each closing the dialog first.
template <size_t N>
struct DlgExitRows {
    // Wraps the array because a function cannot return a bare one.
    EvthHandlerRow rows[N];
};
// Copies each exit event and puts evth_stgcmn_DlgExit in place of its handler. As it is built from
// kRecExits at compile time, a new exit row gets its dialog version without further work.
template <size_t N>
constexpr DlgExitRows<N> dialog_exits(const EvthHandlerRow (&exits)[N]) {
    DlgExitRows<N> out{};
    for (size_t i = 0; i < N; ++i) out.rows[i] = EvthHandlerRow{exits[i].event, evth_stgcmn_DlgExit};
    return out;
}
constexpr DlgExitRows kDlgExits = dialog_exits(kRecExits);

}  // namespace

// Has no parent, so the remote commander's keys are not taken over from the exit table while this
// one is in use.
const EvthHandlerTable kStgDlgExitTable = evth_Table(kDlgExits.rows);

namespace {

// Kinds whose screens are opened from playback take the playback key row.
int32_t key_row_of(int32_t kind) {
    // The result selects the key table for APP_SetListenerKeyTable. It follows the stored
    // transition info, so kind 29 takes row 1 while kind 19's neighbour 21 takes row 0.
    switch (kind) {
        case 19: case 20: case 22: case 23: case 24: case 28: case 29: case 30: case 34: case 35: case 36:
        case STG_KIND_ONE_FRAME: return 1;
        default: return 0;
    }
}

// The requests whose answer depends on the state that posted them (the layer starts of every
// screen, the live-view change after the entry or before the exit): the scenario hands them
// to the listener, which enters the state that follows the current one.
struct Route {
    uint32_t state;
    uint32_t event;
    uint32_t next;
};
// State 0 can serve as the wildcard because the state table uses it as its end mark and not as a
// real state.
constexpr uint32_t kAnyState = 0;
constexpr uint32_t kDateSetStart = QVT_STG_DATE_SETUP_START, kDateCheckStart = QVT_STG_DATE_SETUP_CHECK_DLG_START;
// The first matching row wins, so the colour row has to stand before the wildcard row for the same
// event; the other way round, the first entry would skip the live-view judgement.
constexpr Route kRoutes[] = {
    {STG_STATE_COLOUR, QVT_STG_TOPBRANCH_START, STG_STATE_JUDGE_OVF_LV_CHG},
    {kAnyState, QVT_STG_TOPBRANCH_START, STG_STATE_TOPBRANCH},
    {STG_STATE_JUDGE_OVF_LV_CHG, QVT_CHG_LV_OVF, STG_STATE_TOPBRANCH},
    {STG_STATE_JUDGE_LV_STOP, QVT_CHG_LV_OVF, STG_STATE_CHG},
    {3330, QVT_STG_LAYER1_START, 3331},
    {3400, QVT_STG_LAYER1_START, 3401},
    {3402, QVT_STG_LAYER1_START, 3401},
    {3401, QVT_STG_LAYER2_START, 3402},
    {3591, QVT_STG_LAYER1_START, 3331},
    {3331, QVT_STG_LAYER2_START, 3591},
    {3603, QVT_STG_LAYER1_START, 3602},
    {3333, QVT_STG_LAYER1_START, 3334},
    {3342, QVT_STG_LAYER1_START, 3343},
    {3345, QVT_STG_LAYER1_START, 3346},
    {3339, QVT_STG_LAYER1_START, 3340},
    {3336, QVT_STG_LAYER1_START, 3337},
    {3371, QVT_STG_LAYER1_START, 3372},
    {3348, QVT_STG_LAYER1_START, 3349},
    {3351, QVT_STG_LAYER1_START, 3352},
    {3357, QVT_STG_LAYER1_START, 3358},
    {3360, QVT_STG_LAYER1_START, 3361},
    {3363, QVT_STG_LAYER1_START, 3364},
    {3364, QVT_STG_LAYER2_START, 3365},
    {3365, QVT_STG_LAYER1_START, 3364},
    {3374, QVT_STG_LAYER1_START, 3375},
    // The date and time screen's set state and dialog; the area screen's layer, its dialog, and
    // at the first start the date screen after it.
    {3383, kDateSetStart, 3384},
    {3386, kDateSetStart, 3384},
    {3384, kDateCheckStart, 3386},
    {3701, QVT_STG_LAYER1_START, 3702},
    {3703, QVT_STG_LAYER1_START, 3702},
    {3702, kDateCheckStart, 3703},
    {3702, kDateSetStart, 3383},
    // The set-request dialogs: the date's goes on to its set state, the area's to the date screen.
    {3385, kDateSetStart, 3384},
    {3704, kDateSetStart, 3383},
    // The view change screen's list and its error dialog.
    {3571, QVT_STG_LAYER1_START, 3572},
    {3573, QVT_STG_LAYER1_START, 3572},
    {3572, QVT_STG_DLG_ERR_START, 3573},
    // The delete and the protect-release screens: the items, the confirmation, its error, the
    // progress and the cancel while it runs.
    {3501, QVT_STG_LAYER1_START, 3502},
    {3505, QVT_STG_LAYER1_START, 3502},
    {3502, QVT_STG_DLG_CHECK_START, 3504},
    {3504, QVT_STG_DLG_ERR_START, 3505},
    {3504, QVT_STG_PROGEXE_START, 3506},
    {3506, QVT_STG_DLG_ERR_START, 3505},
    {3506, QVT_STG_PROGCANCEL_START, 3507},
    {3511, QVT_STG_LAYER1_START, 3512},
    {3515, QVT_STG_LAYER1_START, 3512},
    {3512, QVT_STG_DLG_CHECK_START, 3514},
    {3514, QVT_STG_DLG_ERR_START, 3515},
    {3514, QVT_STG_PROGEXE_START, 3516},
    {3516, QVT_STG_DLG_ERR_START, 3515},
    {3516, QVT_STG_PROGCANCEL_START, 3517},
    // The print-order screen: its items, its values, and the release of all orders.
    {3521, QVT_STG_LAYER1_START, 3522},
    {3523, QVT_STG_LAYER1_START, 3522},
    {3527, QVT_STG_LAYER1_START, 3522},
    {3522, QVT_STG_LAYER2_START, 3523},
    {3522, QVT_STG_DLG_CHECK_START, 3526},
    {3526, QVT_STG_DLG_ERR_START, 3527},
    {3526, QVT_STG_PROGEXE_START, 3528},
    {3528, QVT_STG_DLG_ERR_START, 3527},
    {3528, QVT_STG_PROGCANCEL_START, 3529},
    // The slideshow settings and their recording-busy dialog.
    {3551, QVT_STG_LAYER1_START, 3552},
    {3553, QVT_STG_LAYER1_START, 3552},
    {3556, QVT_STG_LAYER1_START, 3552},
    {3552, QVT_STG_LAYER2_START, 3553},
    {3552, QVT_STG_DLG_ERR_START, 3556},
    // The index and the one-frame display screens.
    {3541, QVT_STG_LAYER1_START, 3542},
    {3531, QVT_STG_LAYER1_START, 3532},
};

// Returns the state to enter, or 0 when the event is not a routed request in this state.
// QVT_STG_LAYER2_START gives 3402 in state 3401 but 3591 in state 3331.
uint32_t route_of(uint32_t now, uint32_t event) {
    for (const Route& r : kRoutes)
        if ((r.state == now || r.state == kAnyState) && r.event == event) return r.next;
    return 0;
}

// A state entry record {QVT_ENTRY, state} as the scene engine hands it to a listener.
struct EntryRecord {
    // Room for the event header and three entries in one zeroed block, aligned for QvEvent. Slot 0
    // stays zero and the two parameters sit in slots 1 and 2, which is why the listener passes a
    // count of 2.
    alignas(QvEvent) uint8_t bytes[sizeof(QvEvent) + 3 * sizeof(QvEventEntry)];
    explicit EntryRecord(uint32_t state) : bytes{} {
        QvEvent* e = event();
        e->count = e->entries = 3;
        e->entry[1] = QvEventEntry{QV_PARAM_U32, EVTH_EVENT_STATE_ENTRY};
        e->entry[2] = QvEventEntry{QV_PARAM_U32, state};
    }
    // The pointer refers into this object, so the record has to outlive the dispatch that uses it.
    QvEvent* event() { return reinterpret_cast<QvEvent*>(bytes); }
};

}  // namespace

// Handles an event in one of three ways: a tick goes to the animation, a routed request is turned
// into the entry of the next state, and the rest goes through the key table to the current state's
// handlers.
int32_t evth_StgListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    view_SetExecutor(STG_VIEW_KIND, view_Stg);
    int32_t params[EVTH_PARAM_MAX] = {};
    // Keeps the loop inside the params array: a negative count becomes 0 and a large one is cut to
    // EVTH_PARAM_MAX. Parameters that are absent or cannot be read stay 0, so params[0] can be
    // tested below without checking the count.
    int32_t n = count < EVTH_PARAM_MAX ? (count < 0 ? 0 : count) : EVTH_PARAM_MAX;
    for (int32_t i = 0; i < n; ++i)
        if (QvEvent_getParam(event, i, &params[i]) != QV_OK) params[i] = 0;
    // The frame tick steps the panel's animation; no state handles it.
    if (params[0] == static_cast<int32_t>(EVTH_EVENT_TICK)) {
        view_stg_AnimationTick();
        return 0;
    }
    // Routed requests are answered before the key table is set, so they do not pass through key
    // handling. The dispatcher gets the made-up entry record in place of the event received.
    if (uint32_t next = route_of(static_cast<uint32_t>(evth_GetNowState(APP_TYPE_STG)), static_cast<uint32_t>(params[0]))) {
        EntryRecord entry(next);
        return evth_StateDispatch(user, engine, 2, entry.event(), user2, kStgStateTable, APP_TYPE_STG, 1);
    }
    // If the key table cannot be set, the event is dropped with 1 and no state sees it. This call
    // takes the cut parameters, while the dispatcher gets the event with its full count.
    if (APP_SetListenerKeyTable(key_row_of(APP_GetTransInfoStgMenu()), n, params, engine) != 0) return 1;
    return evth_StateDispatch(user, engine, count, event, user2, kStgStateTable, APP_TYPE_STG, 1);
}
