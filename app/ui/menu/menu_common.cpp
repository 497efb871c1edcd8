// The menu's common model: the events that leave the menu, the menu dialog id, the last
// transition, the menu's start (state 501) and colour state (557), the menu dialog states
// 590-596, and the state rows of every model state.
#include "app/ui/menu/menu_common.h"

#include <array>

#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/menu_internal.h"
#include "app/ui/menu/menu_listener.h"

namespace {

// Bits and setting numbers handed on to the status, screen and settings calls below;
// kScreenHdmiPlay is the top bit of a 32-bit word, hence the unsigned literal.
constexpr uint32_t kAppStatusMenu = 64;
constexpr uint32_t kScreenHdmiPlay = 0x80000000u;
constexpr int32_t kSettingCecState = 188;

struct Common {
    int32_t exeDialog;   // the dialog the next menu dialog state shows
    int32_t lastTrans;   // 0 entered from recording, 1 from playback
    int32_t model;       // the running model's ready state; 0 none
    bool handedOver;     // a settings screen opened from the menu may come back into it
};
// Static storage, so it starts zeroed: no dialog, entry from recording, no running model, no
// hand-over. It outlives a single visit to the menu, and the start state 501 decides which fields
// are reset.
Common s_common;

// The first parameter of a dispatched event is its number. A null context or an empty parameter
// list gives 0, which matches no follow-up in ModelStep and stands for "nothing held" in the
// format model's remembered event.
int32_t id_of(const EvthContext* ctx) {
    return ctx != nullptr && ctx->params != nullptr && ctx->param_count > 0 ? ctx->params[0] : 0;
}

bool hdmi_active() { return APP_GetHdmiOutState() == APP_HDMI_ACTIVE; }

// Transition information values that open the CEC list instead of the ordinary tabs. The start
// state uses this both for the menu type and for the event it posts last.
bool is_cec(int32_t info) {
    return info == 3 || info == 12 || info == 13 || info == 14 || info == 15 || info == 18;
}

// Follow-up states of each model for 9100 (confirmed), 9101 (done) and 9206 (a held event
// ended it); 0 where the model has none.
struct ModelRow {
    // Key of the row, compared with s_common.model and not with the current state, so a dialog
    // state shown in between does not lose the model.
    int32_t ready;
    int32_t confirmed;
    int32_t done;
    int32_t other;
};
// A 0 is not a state to enter: ModelStep takes it as "no follow-up" and returns to the list. Model
// 540, for example, goes to 541 when confirmed, but 9101 then ends it. A ready state with no row
// here gets the same return to the list for all three events.
constexpr ModelRow kModels[] = {
    {510, 511, 512, 513}, {515, 516, 517, 0}, {525, 526, 527, 0}, {540, 541, 0, 0},
    {545, 546, 547, 0},   {550, 551, 552, 0}, {560, 561, 0, 0},
};

// Enters a state directly, without posting an event for it. The result is 1 for a number out of
// range or with no row in the state table, 0 for a state whose own rows have no entry handler, and
// otherwise whatever the entry handler returns. Parent tables are not searched for an entry
// handler.
int32_t enter_state(const EvthContext* ctx, int32_t state) {
    if (evth_StateRangeCheck(state, APP_TYPE_MENU) != 0) return 1;
    // The state is made current before its entry handler runs, because that handler may itself
    // enter another state: 557 goes on to 501 this way, and 501 must be the one that remains.
    SetNowState(state, APP_TYPE_MENU);
    // Same layout as a dispatched event: number first, then the state. The array lives on this
    // stack frame, so an entry handler must not keep the pointer after it returns.
    const int32_t params[2] = {static_cast<int32_t>(EVTH_EVENT_STATE_ENTRY), state};
    // The debug monitor's history shows the entry as if the scenario had made it.
    APP_DbgEventHistoryAdd(2, params);
    // The scan is linear and ends at the row with state 0, so the table needs that terminator but
    // no sorting.
    for (const EvthStateRow* row = appTabMenu_MdlStateTbl; row->state != 0; ++row) {
        if (row->state != static_cast<uint32_t>(state)) continue;
        const EvthHandlerTable* t = row->table;
        for (uint32_t i = 0; i < t->count; ++i) {
            if (t->rows[i].event != EVTH_EVENT_STATE_ENTRY || t->rows[i].handler == nullptr) continue;
            // The new context carries over the caller's engine, user and event data and replaces
            // just the parameters. With a null caller those pointers are null, so entry handlers
            // have to allow for that.
            EvthContext entry{ctx != nullptr ? ctx->engine : nullptr, ctx != nullptr ? ctx->user : nullptr, params, 2,
                              ctx != nullptr ? ctx->event_data : nullptr};
            return t->rows[i].handler(&entry);
        }
        return 0;
    }
    return 1;
}

// Turns the dialog layer's result into the handlers' convention, 0 for done and 1 for any failure.
// The id must have been set through SetExeDlgId before the state is entered.
int32_t draw_exe_dialog() {
    return dlg_DrawRequest(static_cast<uint16_t>(s_common.exeDialog), 0) == 0 ? 0 : 1;
}

}  // namespace

// ---- common model --------------------------------------------------------------------------------

int32_t menu_HideDialog() {
    // Two separate erase requests, 1 and 4; dialog 2819 needs a further one, which
    // non_timeout_switch adds. The handlers that leave the menu call this before they ask for the
    // transition.
    dlg_EraseRequest(1);
    dlg_EraseRequest(4);
    return 0;
}

// Posts to whatever context is current at the time of the call. Returns 1 when there is none or
// the post is refused, so a handler can hand the result straight back.
int32_t appTabMenu_CmnMdl_Post(uint32_t event) {
    QvEngineContext* context = APP_GetCurrentContext();
    if (context == nullptr) return 1;
    return evth_PostQvtEvent(context, event) == QV_OK ? 0 : 1;
}

// The id is stored before the event is posted because the dialog state's entry handler reads it
// from s_common to know what to draw. In the other order the state could come up with the previous
// dialog.
int32_t appTabMenu_CmnMdl_StartDlg(int32_t dialog_id, uint32_t scene_event) {
    appTabMenu_CmnMdl_SetExeDlgId(dialog_id);
    return appTabMenu_CmnMdl_Post(scene_event);
}

// The id is kept twice, here and in the menu object. Going through this setter keeps the two
// equal; writing s_common.exeDialog directly would not.
void appTabMenu_CmnMdl_SetExeDlgId(int32_t dialog_id) {
    s_common.exeDialog = dialog_id;
    MENU_TMenu_SetLastDialogId(dialog_id);
}
int32_t appTabMenu_CmnMdl_GetExeDlgId() { return s_common.exeDialog; }
void appTabMenu_CmnMdl_SetLastTransInfo(int32_t info) { s_common.lastTrans = info; }
int32_t appTabMenu_CmnMdl_GetLastTransInfo() { return s_common.lastTrans; }
// Expects the ready state of a row in kModels, or 0 for none. The value stays the same while the
// model moves through its confirmed and done states.
void appTabMenu_CmnMdl_SetModel(int32_t ready_state) { s_common.model = ready_state; }
int32_t appTabMenu_CmnMdl_GetModel() { return s_common.model; }
// Only bit 0 of the activity word counts; the other bits are masked off and the answer is reduced
// to 0 or 1.
int32_t appTabMenu_CmnMdl_IsRecActive() { return (EVNT_STAT_GetAppActForRec() & 0x1) != 0 ? 1 : 0; }

// Widens the text byte by byte, one output unit for each input byte. Returns 1 without touching
// the buffer for a null pointer or a size of 0. With 4 units, "ABCDE" becomes A, B, C, 0.
int32_t appTabMenu_CmnMdl_StringConvJisToUni(const char* text, uint16_t* out, uint32_t units) {
    if (text == nullptr || out == nullptr || units == 0) return 1;
    uint32_t i = 0;
    // The test i + 1 < units keeps the last unit free for the terminator. The cast to uint8_t
    // stops sign extension where char is signed: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (; text[i] != '\0' && i + 1 < units; ++i) out[i] = static_cast<uint8_t>(text[i]);
    // Clears the whole remainder, not just one unit, so nothing of an earlier, longer text is left
    // in the buffer. This loop also writes the terminator.
    for (uint32_t j = i; j < units; ++j) out[j] = 0;
    return 0;
}


// ---- the common events ---------------------------------------------------------------------------

int32_t appTabMenu_CmnMdl_PowerOff(const EvthContext*) {
    menu_HideDialog();
    // The next application type is recorded before the transition is requested, so it is already
    // in place when the transition starts.
    APP_SetTopNextAppType(4);
    APP_TransToPowerOff();
    return 0;
}
// Standby and the time-out below have handlers of their own in the event table but take the same
// path as the power key, so a change to PowerOff affects all three.
int32_t appTabMenu_CmnMdl_SystemStandby(const EvthContext* ctx) { return appTabMenu_CmnMdl_PowerOff(ctx); }
int32_t appTabMenu_CmnMdl_ApoTimeOut(const EvthContext* ctx) { return appTabMenu_CmnMdl_PowerOff(ctx); }

// Common way out to recording: dialogs away, transition, then the colour setting. The kind is
// passed on unchanged and is all that differs between most of the callers. The result is 0 in
// every case, as the transition's outcome is not reported.
static int32_t to_rec(int32_t kind) {
    menu_HideDialog();
    APP_TransToRec(kind);
    menu_ApplyColourSetting();
    return 0;
}
// Sets the permission that the start state checks when the menu is entered with MENU_TRANS_RETURN.
// Without it, the start treats that return as a fresh entry from recording, and the list the user
// left is not restored.
void menu_HandOverToSettings(int32_t kind) {
    s_common.handedOver = true;
    APP_TransToStgMenu(kind);
}

// Withdraws the permission when the settings screen will not come back, so that a later, unrelated
// return is not mistaken for this one.
void menu_EndHandOver() { s_common.handedOver = false; }

// Leaves through menu_HandOverToSettings and not by a bare transition, so all the keys that use
// this path can come back into the list they left.
static int32_t to_stg(int32_t kind) {
    menu_HideDialog();
    menu_HandOverToSettings(kind);
    menu_ApplyColourSetting();
    return 0;
}

int32_t appTabMenu_CmnMdl_TransRecInfo(const EvthContext*) { return to_rec(0); }
int32_t appTabMenu_CmnMdl_TransRecInfo_Telecon(const EvthContext*) { return to_rec(2); }
int32_t appTabMenu_CmnMdl_TransRecInfo_Direct(const EvthContext*) { return to_rec(1); }
int32_t appTabMenu_CmnMdl_TransRecInfo_Popup(const EvthContext*) {
    // The invalidity type is set before the transition is requested; apart from that, this is the
    // plain way to recording with kind 0.
    APP_SetInvalidityType(3);
    return to_rec(0);
}
int32_t appTabMenu_CmnMdl_TransRecInfo_Expmode(const EvthContext*) { return to_rec(3); }
int32_t appTabMenu_CmnMdl_TransRecInfo_Kind5(const EvthContext*) { return to_rec(5); }
int32_t appTabMenu_CmnMdl_TransMovieRecInfo(const EvthContext*) { return to_rec(7); }
int32_t appTabMenu_CmnMdl_TransRepairInfo(const EvthContext*) {
    menu_HideDialog();
    // The kind is not fixed here, as it is on the recording paths, but read from the stored repair
    // information at the moment of leaving.
    APP_TransToRepair(APP_GetTransInfoRepair());
    menu_ApplyColourSetting();
    return 0;
}
int32_t appTabMenu_CmnMdl_PushDriveKey(const EvthContext*) { return to_stg(7); }
int32_t appTabMenu_CmnMdl_PushIsoKey(const EvthContext*) { return to_stg(8); }
int32_t appTabMenu_CmnMdl_PushTlrKey(const EvthContext*) { return to_stg(6); }
int32_t appTabMenu_CmnMdl_PushExpCmpKey(const EvthContext*) { return to_stg(9); }
int32_t appTabMenu_CmnMdl_PushFnKey(const EvthContext*) { return to_stg(0); }

int32_t appTabMenu_CmnMdl_PushPlayKey(const EvthContext*) {
    menu_HideDialog();
    // The screen bit is set ahead of the transition, and only while the HDMI output is active.
    // BackToPlay sets the same bit without this check.
    if (hdmi_active()) APP_SetScreenStateBit(kScreenHdmiPlay, 1);
    // Kind 22 is used when the menu was opened with MENU_TRANS_PLAY_MENU, kind 2 for every other
    // way in.
    APP_TransToPlay(APP_GetTransInfoMenu() == MENU_TRANS_PLAY_MENU ? 22 : 2);
    menu_ApplyColourSetting();
    return 0;
}

int32_t appTabMenu_CmnMdl_PushMenuKey(const EvthContext*) {
    menu_HideDialog();
    // The menu key closes the menu towards the side it was opened from, which has to be worked out
    // when the transition information names neither recording nor playback.
    int32_t info = APP_GetTransInfoMenu();
    // Values 0 and 1 are used as they are, 18 counts as playback, and anything higher falls back
    // to the last plain entry. So 18 gives 1 whatever came before, while 3 with lastTrans 0 gives
    // 0, recording.
    if (info > 1) info = info == 18 ? 1 : s_common.lastTrans;
    // If the value is still neither recording nor playback, no transition is requested and just
    // the colours are applied.
    if (info == MENU_TRANS_REC) {
        APP_TransToRec(0);
    } else if (info == MENU_TRANS_PLAY) {
        if (hdmi_active()) APP_SetScreenStateBit(kScreenHdmiPlay, 1);
        APP_TransToPlay(2);
    }
    menu_ApplyColourSetting();
    return 0;
}

int32_t appTabMenu_CmnMdl_UsbIn(const EvthContext*) {
    menu_HideDialog();
    APP_TransToUsbWrap();
    menu_ApplyColourSetting();
    return 0;
}

int32_t appTabMenu_CmnMdl_UsbOut(const EvthContext*) {
    // The change status and the jack flag are reset before the mode is requested. No application
    // transition is asked for here, and the request's own result decides what the handler returns.
    EVNT_MGR_SetAppChangeStatus(2, 0);
    APP_SetJackFlag(0);
    menu_HideDialog();
    return APP_RequestUsbOutMode() == 0 ? 0 : 1;
}

int32_t appTabMenu_CmnMdl_BackToPlay(const EvthContext*) {
    menu_HideDialog();
    // Drawing is suspended before the screen bit and the transition, so the suspension already
    // holds while the screen changes over.
    view_SuspendDraw();
    APP_SetScreenStateBit(kScreenHdmiPlay, 1);
    APP_TransToPlay(27);
    menu_ApplyColourSetting();
    return 0;
}

int32_t appTabMenu_CmnMdl_CecMenu(const EvthContext*) {
    menu_HideDialog();
    // The menu is not left here. The information is written before the post because the event
    // leads through 557 to 501, and 501 reads it again to choose what to open.
    APP_SetTransInfoMenu(MENU_TRANS_CEC);
    return appTabMenu_CmnMdl_Post(MENU_EVENT_COLOUR);
}

// The output's redraw for a screen whose layer has no refresh of its own (the value list):
// drawn, it answers the output's layer as the pages' refresh does, or the layer waits for the
// answer for good and the output's change never ends (the event manager then holds the jacks'
// reports, a USB cable's among them).
int32_t appTabMenu_CmnMdl_HdmiReqRedraw(const EvthContext* ctx) {
    menu_HideDialog();
    // A menu opened as the playback menu is not redrawn in place: it goes to playback and returns
    // before the redraw answer is posted.
    if (APP_GetTransInfoMenu() != MENU_TRANS_PLAY_MENU) {
        APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : APP_GetCurrentContext());
        return appTabMenu_CmnMdl_DrawRequest();
    }
    APP_TransToPlay(2);
    return 0;
}

int32_t appTabMenu_CmnMdl_ModelStep(const EvthContext* ctx) {
    // One handler serves three events, so the event number has to come from the parameters. With
    // model 525, the confirmed event enters 526 and the done event enters 527; event 9206 finds 0
    // and leads back to the list.
    uint32_t event = static_cast<uint32_t>(id_of(ctx));
    for (const ModelRow& m : kModels) {
        if (m.ready != s_common.model) continue;
        int32_t next = event == MENU_EVENT_CONFIRMED ? m.confirmed
                       : event == MENU_EVENT_MODEL_DONE ? m.done
                       : event == MENU_EVENT_TRANS_OTHER ? m.other
                                                         : 0;
        // The model is left set, so the next event finds the same row again. It is cleared below,
        // once the sequence has nowhere to go.
        if (next != 0) return enter_state(ctx, next);
        break;
    }
    // No model, or none that goes on with this event: back to the list.
    s_common.model = 0;
    return appTabMenu_CmnMdl_Post(MENU_EVENT_LAYER1);
}

// Runs the action belonging to an event number passed separately, so ctx may describe a different
// event. A number with no case is not an error: it brings the list back.
int32_t appTabMenu_CmnMdl_ActOnEvent(const EvthContext* ctx, uint32_t event) {
    switch (event) {
        case 3061: case 3147: case 3391: case 3611: case 3851: case 3852: case 3853: case 3854: case 3855:
        case 3901: case 4013: return appTabMenu_CmnMdl_TransRecInfo(ctx);
        case 3064: return appTabMenu_CmnMdl_PushDriveKey(ctx);
        case 3065: return appTabMenu_CmnMdl_PushIsoKey(ctx);
        case 3066: return appTabMenu_CmnMdl_PushTlrKey(ctx);
        case 3067: return appTabMenu_CmnMdl_TransRecInfo_Telecon(ctx);
        case 3104: case 3707: case 4181: return appTabMenu_CmnMdl_PushPlayKey(ctx);
        case 3111: case 3621: return appTabMenu_CmnMdl_PushExpCmpKey(ctx);
        case 3116: return appTabMenu_CmnMdl_PushFnKey(ctx);
        case 3146: return appTabMenu_CmnMdl_TransRecInfo_Popup(ctx);
        case 3302: case 3751: case 4041: return appTabMenu_CmnMdl_PowerOff(ctx);
        case 3361: return appTabMenu_CmnMdl_TransRecInfo_Direct(ctx);
        case 3371: case 3381: case 3382: return appTabMenu_CmnMdl_TransRecInfo_Kind5(ctx);
        case 3708: case 3766: return appTabMenu_CmnMdl_BackToPlay(ctx);
        case 3761: case 3762: return appTabMenu_CmnMdl_CecMenu(ctx);
        case 3801: return appTabMenu_CmnMdl_UsbIn(ctx);
        case 3903: case 4310: return appTabMenu_CmnMdl_TransMovieRecInfo(ctx);
        default:
            // The exposure mode range is inclusive at both ends, 3451 to 3462, the same twelve
            // events that the common rows list one by one in two tables.
            if (event >= 3451 && event <= 3462) return appTabMenu_CmnMdl_TransRecInfo_Expmode(ctx);
            return appTabMenu_CmnMdl_Post(MENU_EVENT_LAYER1);
    }
}

// ---- menu start and colour -----------------------------------------------------------------------

int32_t tabMenu_InitMdl_InitStateEntry(const EvthContext*) {
    // Work is done in three steps: settle which kind of entry this is, set up the menu object
    // unless it is a return, then post the event that opens the matching list.
    int32_t info = APP_GetTransInfoMenu();
    MENU_TRACE("evth_GetTransInfo_Menu() = %d\n", static_cast<uint32_t>(info));
    // A return with no list to come back to (the settings screen was opened from recording,
    // e.g. the function menu by FUNC) opens the menu afresh, as entered from recording.
    if (info == MENU_TRANS_RETURN && !s_common.handedOver) {
        info = MENU_TRANS_REC;
        APP_SetTransInfoMenu(info);
    }
    // The permission is good for one start. It is cleared on every path, so an entry of another
    // kind also uses it up and a later return cannot profit from it.
    s_common.handedOver = false;
    // Evaluated after the correction above, so a return that was turned into an entry from
    // recording is judged by its new value.
    bool cec = is_cec(info);
    // A return skips this whole block on purpose: the menu object, its positions, the model and
    // lastTrans must stay as they were for the list to reappear unchanged.
    if (info != MENU_TRANS_RETURN) {
        EVNT_STAT_SetAppStatus(kAppStatusMenu, 0, "tabMenu_InitMdl_InitMenu", __LINE__);
        // Entries such as the mode dial or CEC leave the older value standing; PushMenuKey needs
        // it to know which side to go back to.
        if (info == MENU_TRANS_REC || info == MENU_TRANS_PLAY) s_common.lastTrans = info;
        s_common.model = 0;
        // The menu object is initialised before its type is chosen and before a position is looked
        // up, since both of those work on the object set up here.
        MENU_TMenu_Initialize();
        menu_FolderModels_Clear();
        // A result of 0 means failure for this call, the opposite of the handlers' convention. It
        // is logged and the start goes on.
        if (MENU_TMenu_ChangeType(cec ? 1 : 0) == 0) APP_LogErr(kMenuLog, static_cast<uint16_t>(__LINE__), 0, 0);
        int32_t position = 0;
        if (info == MENU_TRANS_PLAY) {
            position = 4;  // LAYER0_PLAY
        } else if (info == MENU_TRANS_MODE_DIAL) {
            position = 0;  // LAYER0_MODE
        } else {
            uint8_t stored = 0;
            // The stored cursor counts from 1: a stored 5 gives position 4. A stored 0 gives -1,
            // which the next line turns into 0, as it does a value past the last position. If the
            // read fails, position keeps its 0.
            if (STG_GetValue(0, STG_PARAM_ID_MENU_LAYER1_CURSOR, &stored) == 0) position = stored - 1;
            if (position < 0 || position >= MENU_LAYER0_POSITIONS) position = 0;
        }
        // A position can be in range and still have no item in the current menu type; the first
        // position is used then.
        if (MENU_TMenu_Layer0_GetItem(position) == 0) position = 0;
        // Both the current and the previous position.
        if (MENU_TMenu_Layer0_SetPosition(position) == 0 || MENU_TMenu_Layer0_SetPosition(position) == 0) {
            // The start gives up here without posting anything, so no list opens, and the 1 tells
            // the caller so.
            APP_LogErr(kMenuLog, static_cast<uint16_t>(__LINE__), 1, static_cast<uint32_t>(position));
            return 1;
        }
    }
    int32_t result;
    if (cec) {
        // The setting is written before the list event is posted, so it already has its new value
        // when the CEC list opens.
        STG_SetValue(STG_MODE_USER, kSettingCecState, 16);
        result = appTabMenu_CmnMdl_Post(MENU_EVENT_CEC_LIST);
    } else {
        // A return goes straight to the list, layer 1; every other entry that is not CEC begins at
        // layer 0 with the position chosen above.
        result = appTabMenu_CmnMdl_Post(info == MENU_TRANS_RETURN ? MENU_EVENT_LAYER1 : MENU_EVENT_LAYER0);
    }
    // Done after the list event has been posted, and it does not change the result, which remains
    // that of the post.
    if ((APP_GetBootFlags() & 0x4000) != 0) APP_RefreshMountDialog();
    return result;
}

// 557, entered by 9210 (the CEC keys change the menu into the CEC menu, whose colours follow
// the UI colour again): the scheme is linked and the menu starts afresh from 501, which opens
// the list the transition information asks for. Posting 9210 again, as the scene's map would
// have it, would only lead back into 557.
int32_t tabMenu_ColorStateEntry(const EvthContext* ctx) {
    // Starting from 0 gives the link call a defined colour even if the read leaves the variable
    // untouched.
    uint8_t colour = 0;
    STG_GetValue(0, STG_PARAM_ID_UICOLOR, &colour);
    menu_LinkColour(colour);
    return enter_state(ctx, 501);
}

// ---- menu dialogs --------------------------------------------------------------------------------

int32_t tabMenu_DlgMdl_TimeOutDlgStateEntry(const EvthContext*) { return draw_exe_dialog(); }

int32_t tabMenu_DlgMdl_TimeOutDlgTimeOut(const EvthContext*) {
    menu_HideDialog();
    // Dialog 1803 hands over to the model instead of the list: for model 510, the posted event
    // makes ModelStep enter 513. States 590 and 596 share this handler.
    return appTabMenu_CmnMdl_Post(s_common.exeDialog == 1803 ? MENU_EVENT_TRANS_OTHER : MENU_EVENT_LAYER1);
}

int32_t tabMenu_DlgMdl_NonTimeOutDlgStateEntry(const EvthContext*) { return draw_exe_dialog(); }

static int32_t non_timeout_switch(const EvthContext* ctx) {
    // Dialog 2819 needs erase request 8 as well, since menu_HideDialog, called on the way to
    // recording, covers just 1 and 4.
    if (s_common.exeDialog == 2819) dlg_EraseRequest(8);
    return appTabMenu_CmnMdl_TransRecInfo(ctx);
}

int32_t tabMenu_DlgMdl_OneBtnDlgStateEntry(const EvthContext*) {
    // Two dialogs cannot be drawn from their id alone. 1028 needs the folder that the new-folder
    // model created, and 1804 has a draw request of its own.
    if (s_common.exeDialog == 1028) {
        const DlgFolder* folder = menu_NewFolderItem_GetCreatedFolder();
        return dlg_DrawReq_Folder(1028, folder) == 0 ? 0 : 1;
    }
    if (s_common.exeDialog == 1804) return dlg_DrawReq_VersionMenu(1804) == 0 ? 0 : 1;
    return draw_exe_dialog();
}

// Written in the shape of a handler so that the tables can name it directly. It does not touch
// s_common.model; the callers that end a model clear it first.
static int32_t back_to_list(const EvthContext*) {
    menu_HideDialog();
    return appTabMenu_CmnMdl_Post(MENU_EVENT_LAYER1);
}

int32_t tabMenu_DlgMdl_OneBtnDlgExec(const EvthContext* ctx) {
    // Acknowledging the dialog ends the model, so a late confirmed or done event cannot carry it
    // on. State 555 uses this handler too.
    s_common.model = 0;
    return back_to_list(ctx);
}

// Entry and both directions make the same draw request. No button choice is kept here, so these
// handlers have none to update.
int32_t tabMenu_DlgMdl_TwoBtnDlgStateEntry(const EvthContext*) { return draw_exe_dialog(); }
int32_t tabMenu_DlgMdl_TwoBtnDlgKeyUp(const EvthContext*) { return draw_exe_dialog(); }
int32_t tabMenu_DlgMdl_TwoBtnDlgKeyDown(const EvthContext*) { return draw_exe_dialog(); }

int32_t tabMenu_DlgMdl_TwoBtnDlgExec(const EvthContext* ctx) {
    switch (s_common.exeDialog) {
        // These questions belong to a model: the confirmed event reaches ModelStep, which enters
        // the running state. For model 510 that is 511.
        case 1800: case 1802: case 256: case 1794: case 1797: return appTabMenu_CmnMdl_Post(MENU_EVENT_CONFIRMED);
        // This question is asked twice. The first yes changes the id to 1808 and enters the
        // two-button state again, so the second yes lands in the next case and is the one that
        // confirms.
        case 1807: return appTabMenu_CmnMdl_StartDlg(1808, MENU_EVENT_DLG_TWO_BUTTON);
        case 1808:
            menu_HideDialog();
            return appTabMenu_CmnMdl_Post(MENU_EVENT_CONFIRMED);
        default: return back_to_list(ctx);
    }
}

int32_t tabMenu_DlgMdl_TwoBtnDlgCancel(const EvthContext* ctx) {
    // Clearing the model is what makes this a cancel: with 0 stored, ModelStep matches no row and
    // nothing can be started by a later event.
    s_common.model = 0;
    return back_to_list(ctx);
}

int32_t tabMenu_DlgMdl_ProgExeDlgStateEntry(const EvthContext*) {
    // The bar is requested at 0; later 4143 events move it through the update handler.
    return dlg_DrawReq_ProgBar(static_cast<uint16_t>(s_common.exeDialog), 0) == 0 ? 0 : 1;
}

int32_t tabMenu_DlgMdl_ProgExeDlgUpdate(const EvthContext* ctx) {
    // Progress belongs to the format dialog 1537. For any other dialog the event is accepted
    // without effect.
    if (s_common.exeDialog == 1537) return appTabMenu_FmtMdl_ProgressUpdate(ctx);
    return 0;
}

int32_t tabMenu_DlgMdl_ProgExeDlgCancel(const EvthContext* ctx) {
    int32_t event = id_of(ctx);
    MENU_TRACE("tabMenu_DlgMdl_ProgExeDlgCancel() = %d\n", static_cast<uint32_t>(event));
    // The event is not carried out but remembered by number in the format model, and AfterProgDlg
    // looks at it once the work is over. With other dialogs it is traced and dropped.
    if (s_common.exeDialog == 1537 || s_common.exeDialog == 1803)
        appTabMenu_FmtMdl_SetCancelEpsEvtId(static_cast<uint32_t>(event));
    return 0;
}

int32_t tabMenu_DlgMdl_ProgCancelWaitDlgStateEntry(const EvthContext*) {
    // Draws nothing, so whatever dialog was requested before this state is left as it is while the
    // wait lasts.
    MENU_TRACE("tabMenu_DlgMdl_ProgCancelWaitDlgStateEntry");
    return 0;
}

int32_t tabMenu_DlgMdl_AfterProgDlgStateEntry(const EvthContext*) {
    // An event held during the work takes precedence over the result dialog: the dialog is skipped
    // and ModelStep gets 9206, which for model 510 enters 513.
    if (appTabMenu_FmtMdl_GetCancelEpsEvtId() != 0) return appTabMenu_CmnMdl_Post(MENU_EVENT_TRANS_OTHER);
    return draw_exe_dialog();
}

static int32_t dialog_redraw(const EvthContext* ctx) {
    // The redraw is answered first, whether or not a dialog is up. With no current request, or one
    // whose id is DLG_ID_NONE, there is nothing to send again and that counts as success.
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : APP_GetCurrentContext());
    return dlg_GetCurrentRequest() != nullptr && dlg_GetCurrentRequest()->dlg_id != DLG_ID_NONE
               ? (dlg_SendReq(dlg_GetCurrentRequest(), 1) == 0 ? 0 : 1)
               : 0;
}

// ---- the state table -----------------------------------------------------------------------------

namespace {

// The table keeps a pointer to the rows and no copy, so the array must outlive it; the constexpr
// arrays at namespace scope do. Leaving the parent out links the table to the common events, which
// is how each state inherits the ways out of the menu.
template <size_t N>
constexpr EvthHandlerTable common_table_of(const std::array<EvthHandlerRow, N>& rows,
                                    const EvthHandlerTable* parent = &appTabMenu_CmnMdl_EventTbl) {
    return EvthHandlerTable{rows.data(), static_cast<uint32_t>(N), parent};
}

constexpr EvthHandlerRow entry(EvthHandler handler) { return {EVTH_EVENT_STATE_ENTRY, handler}; }

// The array size is written by hand and must equal the number of rows. Too many rows will not
// compile, but too few leave trailing entries with event 0 and a null handler.
constexpr std::array<EvthHandlerRow, 48> kCommonRows = {{
    {3302, appTabMenu_CmnMdl_PowerOff}, {3751, appTabMenu_CmnMdl_SystemStandby},
    {4041, appTabMenu_CmnMdl_ApoTimeOut},
    {3061, appTabMenu_CmnMdl_TransRecInfo}, {3611, appTabMenu_CmnMdl_TransRecInfo},
    {3901, appTabMenu_CmnMdl_TransRecInfo}, {3391, appTabMenu_CmnMdl_TransRecInfo},
    {3147, appTabMenu_CmnMdl_TransRecInfo}, {3851, appTabMenu_CmnMdl_TransRecInfo},
    {3852, appTabMenu_CmnMdl_TransRecInfo}, {3853, appTabMenu_CmnMdl_TransRecInfo},
    {3854, appTabMenu_CmnMdl_TransRecInfo}, {3855, appTabMenu_CmnMdl_TransRecInfo},
    {4013, appTabMenu_CmnMdl_TransRecInfo},
    {3067, appTabMenu_CmnMdl_TransRecInfo_Telecon}, {3361, appTabMenu_CmnMdl_TransRecInfo_Direct},
    {3146, appTabMenu_CmnMdl_TransRecInfo_Popup},
    {3371, appTabMenu_CmnMdl_TransRecInfo_Kind5}, {3381, appTabMenu_CmnMdl_TransRecInfo_Kind5},
    {3382, appTabMenu_CmnMdl_TransRecInfo_Kind5},
    {3903, appTabMenu_CmnMdl_TransMovieRecInfo}, {4310, appTabMenu_CmnMdl_TransRepairInfo},
    {3064, appTabMenu_CmnMdl_PushDriveKey}, {3065, appTabMenu_CmnMdl_PushIsoKey},
    {3066, appTabMenu_CmnMdl_PushTlrKey}, {3111, appTabMenu_CmnMdl_PushExpCmpKey},
    {3621, appTabMenu_CmnMdl_PushExpCmpKey}, {3116, appTabMenu_CmnMdl_PushFnKey},
    {3104, appTabMenu_CmnMdl_PushPlayKey}, {3707, appTabMenu_CmnMdl_PushPlayKey},
    {4181, appTabMenu_CmnMdl_PushPlayKey},
    {3801, appTabMenu_CmnMdl_UsbIn}, {3802, appTabMenu_CmnMdl_UsbOut},
    {3708, appTabMenu_CmnMdl_BackToPlay}, {3766, appTabMenu_CmnMdl_BackToPlay},
    {3761, appTabMenu_CmnMdl_CecMenu}, {3762, appTabMenu_CmnMdl_CecMenu},
    {4182, appTabMenu_CmnMdl_HdmiReqRedraw},
    {MENU_EVENT_CONFIRMED, appTabMenu_CmnMdl_ModelStep}, {MENU_EVENT_MODEL_DONE, appTabMenu_CmnMdl_ModelStep},
    {MENU_EVENT_TRANS_OTHER, appTabMenu_CmnMdl_ModelStep},
    {3451, appTabMenu_CmnMdl_TransRecInfo_Expmode}, {3452, appTabMenu_CmnMdl_TransRecInfo_Expmode},
    {3453, appTabMenu_CmnMdl_TransRecInfo_Expmode}, {3454, appTabMenu_CmnMdl_TransRecInfo_Expmode},
    {3455, appTabMenu_CmnMdl_TransRecInfo_Expmode}, {3456, appTabMenu_CmnMdl_TransRecInfo_Expmode},
    {3457, appTabMenu_CmnMdl_TransRecInfo_Expmode},
}};
constexpr std::array<EvthHandlerRow, 5> kCommonRows2 = {{
    {3458, appTabMenu_CmnMdl_TransRecInfo_Expmode}, {3459, appTabMenu_CmnMdl_TransRecInfo_Expmode},
    {3460, appTabMenu_CmnMdl_TransRecInfo_Expmode}, {3461, appTabMenu_CmnMdl_TransRecInfo_Expmode},
    {3462, appTabMenu_CmnMdl_TransRecInfo_Expmode},
}};
// The null parent has to be given explicitly. The default would point back to the common table,
// whose parent is this one, and the chain would never end.
constexpr EvthHandlerTable kCommon2 = common_table_of(kCommonRows2, nullptr);

}  // namespace

// Stands outside the unnamed namespace because other units link to it by name. Its parent holds
// the last five exposure mode events.
const EvthHandlerTable appTabMenu_CmnMdl_EventTbl = {kCommonRows.data(), kCommonRows.size(), &kCommon2};

namespace {

// The keys that leave a menu dialog for the list (SK1, remote MENU, mount, unmount), and set.
#define MENU_DLG_BACK_KEYS                                                                   \
    {3101, back_to_list}, {3713, back_to_list}, {4021, back_to_list}, {4022, back_to_list}, \
        {4182, dialog_redraw}
// Kept apart from the keys above because state 593 takes those but not these: a two-button
// question must not be closed by the set key as if it were a plain notice.
#define MENU_DLG_SET_KEYS {3133, back_to_list}, {3715, back_to_list}

constexpr std::array<EvthHandlerRow, 1> kInitRows = {{entry(tabMenu_InitMdl_InitStateEntry)}};
constexpr std::array<EvthHandlerRow, 1> kColourRows = {{entry(tabMenu_ColorStateEntry)}};
constexpr std::array<EvthHandlerRow, 9> kDlg590Rows = {{
    entry(tabMenu_DlgMdl_TimeOutDlgStateEntry), {4143, tabMenu_DlgMdl_TimeOutDlgTimeOut}, MENU_DLG_BACK_KEYS,
    MENU_DLG_SET_KEYS,
}};
// Event 3392 goes to recording here rather than to the list, with the additional erase that dialog
// 2819 needs.
constexpr std::array<EvthHandlerRow, 9> kDlg591Rows = {{
    entry(tabMenu_DlgMdl_NonTimeOutDlgStateEntry), {3392, non_timeout_switch}, MENU_DLG_BACK_KEYS,
    MENU_DLG_SET_KEYS,
}};
constexpr std::array<EvthHandlerRow, 9> kDlg592Rows = {{
    entry(tabMenu_DlgMdl_OneBtnDlgStateEntry), {4141, tabMenu_DlgMdl_OneBtnDlgExec}, MENU_DLG_BACK_KEYS,
    MENU_DLG_SET_KEYS,
}};
constexpr std::array<EvthHandlerRow, 12> kDlg593Rows = {{
    entry(tabMenu_DlgMdl_TwoBtnDlgStateEntry),
    {3121, tabMenu_DlgMdl_TwoBtnDlgKeyUp}, {3401, tabMenu_DlgMdl_TwoBtnDlgKeyUp},
    {3124, tabMenu_DlgMdl_TwoBtnDlgKeyDown}, {3402, tabMenu_DlgMdl_TwoBtnDlgKeyDown},
    {4141, tabMenu_DlgMdl_TwoBtnDlgExec}, {4142, tabMenu_DlgMdl_TwoBtnDlgCancel}, MENU_DLG_BACK_KEYS,
}};
#undef MENU_DLG_SET_KEYS
#undef MENU_DLG_BACK_KEYS

// Every key, mode-dial, power, USB, recording and playback event while a progress runs: held.
#define HOLD(e) {e, tabMenu_DlgMdl_ProgExeDlgCancel}
// The first five rows keep the progress going: drawing, updates, the end of the work and the
// output's redraw. An event missing from the rest would find its common handler through the
// parents and leave the menu in the middle of the work.
constexpr std::array<EvthHandlerRow, 69> kDlg594Rows = {{
    entry(tabMenu_DlgMdl_ProgExeDlgStateEntry), {4143, tabMenu_DlgMdl_ProgExeDlgUpdate},
    {4650, appTabMenu_FmtMdl_FinishFormat}, {4144, appTabMenu_FmtMdl_ProgressUpdateFin},
    {4182, dialog_redraw},
    HOLD(3101), HOLD(3104), HOLD(3121), HOLD(3123), HOLD(3124), HOLD(3126), HOLD(3127), HOLD(3129),
    HOLD(3130), HOLD(3132), HOLD(3133), HOLD(3401), HOLD(3402), HOLD(3713), HOLD(3715), HOLD(3716),
    HOLD(3717), HOLD(3718), HOLD(3719), HOLD(3720), HOLD(3721), HOLD(3722), HOLD(3723), HOLD(3302),
    HOLD(3751), HOLD(4041), HOLD(3801), HOLD(3802), HOLD(3061), HOLD(3611), HOLD(3901), HOLD(3391),
    HOLD(3147), HOLD(3851), HOLD(3852), HOLD(3853), HOLD(3854), HOLD(3855), HOLD(3067), HOLD(3361),
    HOLD(3146), HOLD(3371), HOLD(3381), HOLD(3382), HOLD(3903), HOLD(4310), HOLD(3064), HOLD(3065),
    HOLD(3066), HOLD(3111), HOLD(3621), HOLD(3116), HOLD(3707), HOLD(4181), HOLD(3708), HOLD(3766),
    HOLD(3761), HOLD(3762), HOLD(3392), HOLD(4163), HOLD(4013), HOLD(3451), HOLD(3452), HOLD(3453),
}};
// Continues the held events: 3451 to 3453 are in the table above and these nine complete the range
// to 3462.
constexpr std::array<EvthHandlerRow, 9> kDlg594ModeDialRows = {{
    HOLD(3454), HOLD(3455), HOLD(3456), HOLD(3457), HOLD(3458), HOLD(3459), HOLD(3460), HOLD(3461), HOLD(3462),
}};
#undef HOLD
// The link between the 594 rows and the common events: 594 names it as parent, and its own parent
// is the common table by default.
constexpr EvthHandlerTable kDlg594ModeDial = common_table_of(kDlg594ModeDialRows);
// Progress and completion are still passed to the format model while the cancel is waited for, so
// the end of the work is noticed in this state as well.
constexpr std::array<EvthHandlerRow, 4> kDlg595Rows = {{
    entry(tabMenu_DlgMdl_ProgCancelWaitDlgStateEntry), {4143, tabMenu_DlgMdl_ProgExeDlgUpdate},
    {4650, appTabMenu_FmtMdl_FinishFormat}, {4144, appTabMenu_FmtMdl_ProgressUpdateFin},
}};
// Shares the time-out handler with 590, so when the result dialog runs out, 1803 leads on to the
// model and other ids to the list.
constexpr std::array<EvthHandlerRow, 8> kDlg596Rows = {{
    entry(tabMenu_DlgMdl_AfterProgDlgStateEntry), {4143, tabMenu_DlgMdl_TimeOutDlgTimeOut},
    {3101, back_to_list}, {3713, back_to_list}, {4021, back_to_list}, {4022, back_to_list},
    {3133, back_to_list}, {4182, dialog_redraw},
}};

// Sub-models.
constexpr std::array<EvthHandlerRow, 1> kFmtReadyRows = {{entry(tabMenu_FmtMdl_ReadyStateEntry)}};
// Power and USB, 3302 and 3801, are remembered here; the common rows would act on them at once,
// while the format is still running.
constexpr std::array<EvthHandlerRow, 6> kFmtRunningRows = {{
    entry(tabMenu_FmtMdl_RunningStateEntry), {4143, appTabMenu_FmtMdl_ProgressUpdate},
    {4650, appTabMenu_FmtMdl_FinishFormat}, {4144, appTabMenu_FmtMdl_ProgressUpdateFin},
    {3302, tabMenu_FmtMdl_Remember}, {3801, tabMenu_FmtMdl_Remember},
}};
constexpr std::array<EvthHandlerRow, 1> kFmtResultRows = {{entry(tabMenu_FmtMdl_ResultStateEntry)}};
constexpr std::array<EvthHandlerRow, 1> kFmtOtherRows = {{entry(tabMenu_FmtMdl_TransOtherStateEntry)}};

constexpr std::array<EvthHandlerRow, 1> kNewFolderReadyRows = {{entry(menu_NewFolderItem_ReadyStateEntry)}};
// The entry handler begins the work and event 4655 reports its end, so the state lasts until that
// event arrives. The other running states follow the same pattern with their own events.
constexpr std::array<EvthHandlerRow, 2> kNewFolderRunningRows = {{
    entry(menu_NewFolderItem_RunningStateEntry), {4655, menu_NewFolderItem_FinishMakeImageFolder},
}};
constexpr std::array<EvthHandlerRow, 1> kNewFolderResultRows = {{entry(menu_NewFolderItem_ResultStateEntry)}};

// 3402 counts as up and 3401 as down, as in the language list below but the reverse of the
// two-button rows. Check the direction for each table before copying rows.
constexpr std::array<EvthHandlerRow, 19> kSelectFolderRows = {{
    entry(menu_SelectFolderItem_RunningStateEntry),
    {3121, menu_SelectFolderItem_KeyUp}, {3123, menu_SelectFolderItem_KeyUp}, {3402, menu_SelectFolderItem_KeyUp},
    {3632, menu_SelectFolderItem_KeyUp}, {3716, menu_SelectFolderItem_KeyUp}, {3717, menu_SelectFolderItem_KeyUp},
    {3124, menu_SelectFolderItem_KeyDown}, {3126, menu_SelectFolderItem_KeyDown},
    {3401, menu_SelectFolderItem_KeyDown}, {3631, menu_SelectFolderItem_KeyDown},
    {3718, menu_SelectFolderItem_KeyDown}, {3719, menu_SelectFolderItem_KeyDown},
    {3133, menu_SelectFolderItem_RunningStateKeySet}, {3715, menu_SelectFolderItem_RunningStateKeySet},
    {4656, menu_SelectFolderItem_RunningStateRecFolderAssignFinish},
    {3127, back_to_list}, {3713, back_to_list}, {3720, back_to_list},
}};

constexpr std::array<EvthHandlerRow, 1> kFolderNameReadyRows = {{entry(menu_FolderNameItem_ReadyStateEntry)}};
constexpr std::array<EvthHandlerRow, 3> kFolderNameRunningRows = {{
    entry(menu_FolderNameItem_RunningStateEntry), {4658, menu_FolderNameItem_FinishFolderForm},
    {4656, menu_FolderNameItem_RecFolderAssignFinish},
}};
constexpr std::array<EvthHandlerRow, 1> kFolderNameResultRows = {{entry(menu_FolderNameItem_ResultStateEntry)}};

constexpr std::array<EvthHandlerRow, 15> kLanguageRows = {{
    entry(tabMenu_LangMdl_RunningStateEntry),
    {3121, tabMenu_LangMdl_KeyUp}, {3123, tabMenu_LangMdl_KeyUp}, {3402, tabMenu_LangMdl_KeyUp},
    {3716, tabMenu_LangMdl_KeyUp}, {3124, tabMenu_LangMdl_KeyDown}, {3126, tabMenu_LangMdl_KeyDown},
    {3401, tabMenu_LangMdl_KeyDown}, {3718, tabMenu_LangMdl_KeyDown},
    {3133, tabMenu_LangMdl_RunningStateKeySet}, {3715, tabMenu_LangMdl_RunningStateKeySet},
    {3127, back_to_list}, {3101, back_to_list}, {3713, back_to_list}, {3720, back_to_list},
}};

constexpr std::array<EvthHandlerRow, 1> kCleanReadyRows = {{entry(tabMenu_ClnMdl_ReadyStateEntry)}};
// The rows for 3302, 3801, 3802 and 3392 give the cleaning model its own answer to power, USB and
// the mode dial in place of the common transitions.
constexpr std::array<EvthHandlerRow, 8> kCleanRunningRows = {{
    entry(tabMenu_ClnMdl_RunningStateEntry), {4171, tabMenu_ClnMdl_StartCleaning}, {4163, tabMenu_ClnMdl_RunningBClockErr},
    {4191, tabMenu_ClnMdl_RunningThermalErr}, {3302, tabMenu_ClnMdl_PowerOff}, {3801, tabMenu_ClnMdl_UsbChange},
    {3802, tabMenu_ClnMdl_UsbChange}, {3392, tabMenu_ClnMdl_ModeDial},
}};
constexpr std::array<EvthHandlerRow, 2> kOneButtonRows = {{
    entry(tabMenu_OneBtnDlgStateEntry), {4141, tabMenu_DlgMdl_OneBtnDlgExec},
}};

constexpr std::array<EvthHandlerRow, 1> kPixReadyRows = {{entry(tabMenu_PixMapMdl_ReadyStateEntry)}};
// Events that arrive while the pixel mapping runs wait for its end (the model keeps the
// highest one).
#define HOLD(e) {e, tabMenu_PixMapMdl_HoldEvent}
constexpr std::array<EvthHandlerRow, 18> kPixRunningRows = {{
    entry(tabMenu_PixMapMdl_RunningStateEntry), {4660, tabMenu_PixMapMdl_FinishPixcelMapping},
    HOLD(3302), HOLD(3252), HOLD(3201), HOLD(3202), HOLD(3351), HOLD(3352), HOLD(3851), HOLD(3852),
    HOLD(3853), HOLD(3854), HOLD(3855), HOLD(3381), HOLD(3382), HOLD(3801), HOLD(4181), HOLD(3392),
}};
#undef HOLD
constexpr std::array<EvthHandlerRow, 1> kPixResultRows = {{entry(tabMenu_PixMapMdl_ResultStateEntry)}};

constexpr std::array<EvthHandlerRow, 1> kResetReadyRows = {{entry(tabMenu_RstMdl_ReadyStateEntry)}};
// The reset has three completion events, 4651, 4658 and 4656, each with its own handler. Power
// keeps the common action even now, while USB is held by the model.
constexpr std::array<EvthHandlerRow, 6> kResetRunningRows = {{
    entry(tabMenu_RstMdl_RunningStateEntry), {4651, tabMenu_RstMdl_FinishReset},
    {4658, tabMenu_RstMdl_FinishFolderForm}, {4656, tabMenu_RstMdl_RecFolderAssignFinish},
    {3302, appTabMenu_CmnMdl_PowerOff}, {3801, tabMenu_RstMdl_HoldUsb},
}};
constexpr std::array<EvthHandlerRow, 1> kResetResultRows = {{entry(tabMenu_RstMdl_ResultStateEntry)}};

constexpr std::array<EvthHandlerRow, 1> kCecReadyRows = {{entry(tabMenu_CecMdl_ReadyStateEntry)}};
// USB insertion is handled like the regular end, 4661, so the model finishes before anything else
// is done about the cable.
constexpr std::array<EvthHandlerRow, 4> kCecRunningRows = {{
    entry(tabMenu_CecMdl_RunningStateEntry), {4661, tabMenu_CecMdl_Finish}, {3801, tabMenu_CecMdl_Finish},
    {3302, appTabMenu_CmnMdl_PowerOff},
}};
constexpr std::array<EvthHandlerRow, 1> kSpinPlayRows = {{entry(tabMenu_SpinMdl_PlayStateEntry)}};
// Key 3127 goes back to the list, whereas 3101 closes the menu altogether through the menu key's
// handler.
constexpr std::array<EvthHandlerRow, 8> kSpinValueRows = {{
    entry(tabMenu_SpinMdl_ValueStateEntry), {3121, tabMenu_SpinMdl_ValueUp}, {3123, tabMenu_SpinMdl_ValueUp},
    {3124, tabMenu_SpinMdl_ValueDown}, {3126, tabMenu_SpinMdl_ValueDown}, {3133, tabMenu_SpinMdl_ValueSet},
    {3127, back_to_list}, {3101, appTabMenu_CmnMdl_PushMenuKey},
}};
constexpr std::array<EvthHandlerRow, 7> kSpinPrintRows = {{
    entry(tabMenu_SpinMdl_PrintStateEntry), {3121, tabMenu_SpinMdl_PrintUp}, {3123, tabMenu_SpinMdl_PrintUp},
    {3124, tabMenu_SpinMdl_PrintDown}, {3126, tabMenu_SpinMdl_PrintDown}, {3133, tabMenu_SpinMdl_PrintSet},
    {3127, back_to_list},
}};
constexpr std::array<EvthHandlerRow, 1> kSpinPlayMenuRows = {{entry(tabMenu_SpinMdl_PlayMenuStateEntry)}};
constexpr std::array<EvthHandlerRow, 1> kSpinEmptyRows = {{entry(tabMenu_SpinMdl_EmptyStateEntry)}};

// Builds a table from the array of the same name: T(Init) defines kInit from kInitRows, with the
// common events as parent. Each name therefore needs its Rows array declared above.
#define T(rows) constexpr EvthHandlerTable k##rows = common_table_of(k##rows##Rows)
T(Init); T(Colour); T(Dlg590); T(Dlg591); T(Dlg592); T(Dlg593); T(Dlg595); T(Dlg596);
T(FmtReady); T(FmtRunning); T(FmtResult); T(FmtOther); T(NewFolderReady); T(NewFolderRunning);
T(NewFolderResult); T(SelectFolder); T(FolderNameReady); T(FolderNameRunning); T(FolderNameResult);
T(Language); T(CleanReady); T(CleanRunning); T(OneButton); T(PixReady); T(PixRunning); T(PixResult);
T(ResetReady); T(ResetRunning); T(ResetResult); T(CecReady); T(CecRunning); T(SpinPlay); T(SpinValue);
T(SpinPrint); T(SpinPlayMenu); T(SpinEmpty);
#undef T
// Written out because T cannot name a parent. Going through kDlg594ModeDial is what keeps the
// remaining mode-dial events held during the progress.
constexpr EvthHandlerTable kDlg594 = common_table_of(kDlg594Rows, &kDlg594ModeDial);

}  // namespace

// A state missing here cannot be entered through enter_state, which returns 1 for it. New rows go
// before the closing zero row, because the search stops there. States 696 and 697 share one table
// and so behave alike on entry.
const EvthStateRow appTabMenu_MdlStateTbl[] = {
    {501, &kInit},           {557, &kColour},
    {510, &kFmtReady},       {511, &kFmtRunning},       {512, &kFmtResult},       {513, &kFmtOther},
    {515, &kResetReady},     {516, &kResetRunning},     {517, &kResetResult},
    {525, &kNewFolderReady}, {526, &kNewFolderRunning}, {527, &kNewFolderResult},
    {531, &kSelectFolder},   {536, &kLanguage},
    {540, &kCleanReady},     {541, &kCleanRunning},
    {545, &kPixReady},       {546, &kPixRunning},       {547, &kPixResult},
    {550, &kFolderNameReady}, {551, &kFolderNameRunning}, {552, &kFolderNameResult},
    {555, &kOneButton},
    {590, &kDlg590},         {591, &kDlg591},           {592, &kDlg592},          {593, &kDlg593},
    {594, &kDlg594},         {595, &kDlg595},           {596, &kDlg596},
    {560, &kCecReady},       {561, &kCecRunning},
    {680, &kSpinPlay},       {685, &kSpinValue},        {690, &kSpinPrint},
    {695, &kSpinPlayMenu},   {696, &kSpinEmpty},        {697, &kSpinEmpty},
    {0, nullptr},
};
