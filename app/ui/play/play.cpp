/*
 * Runs the top level of playback: it decides which screen an entry opens, keeps the state and
 * display types the playback screens share, and carries out the changes to another screen or out
 * of playback. Events reach evth_PlayListener, which dispatches them through one state table
 * merged from the rows here and those of the playback families. A top state picks a macro state
 * and posts the event that starts it. A change is asked for by storing its type and posting an
 * event; evth_play_cmn_chgStateProc_entry then clears the type and performs it. evth_play_init
 * gives the shared values their start from the backup store.
 */
#include "app/ui/play/play.h"

#include <cstddef>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/cmn.h"
#include "app/mode/mode_ctrl.h"
#include "app/ui/dlg.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_local.h"
#include "app/ui/play/play_movie.h"
#include "app/ui/play/play_sel.h"

namespace {

// The playback manager (stAppPlayMng) and the module values beside it.
struct PlayManager {
    // The macro state now chosen, including detours such as a dialog or a jump. It is written
    // before the starting event is posted, so that event's handler finds it up to date.
    uint32_t mcr_state;
    uint32_t lev2_state;
    uint32_t cur_state;
    // The screen to come back to. The screens' own entries set it and a dialog leaves it alone, so
    // after a detour resume_kind can still tell an index from a single image.
    uint32_t next_state;
    uint32_t movie_ret_state;
    // 0 and 3 are the index of 4, 1 and 4 the index of 9, and 2 the index of 25. The movie index
    // tells just type 4 from the rest.
    uint8_t idx_disp_type;
    uint8_t zoom_disp_type;
    uint8_t slideshow_disp_type;
    uint8_t arev_entry;
    uint8_t s3d_slideshow;
    uint8_t sub_mode;
    uint32_t one_disp_type;  // setting 215's value as this module keeps it
    uint32_t play_state;
    uint32_t slideshow_state;
};
PlayManager s_play;
uint32_t s_playChgStateType = 0;
// Left by the top tables for the index they start. Every pass through
// evth_play_cmn_chgStateProc_entry puts it back to 0, so a jump asked for once does not reappear
// on a later screen.
uint32_t s_playJumpKind = 0;
uint32_t s_playDlgKind = 0;
// Not part of PlayManager and not cleared by evth_play_init, so the layouts are measured once in
// the life of the process.
bool s_geometry_done = false;
uint32_t s_selMode = PLAY_SEL_NONE;  // written by the application task (and the debug monitor)
constexpr uint32_t kEraseGuides = 6;  // dlg_EraseRequest: the print guide dialogs
constexpr int32_t kPlayDialogView = 8;  // the playback dialog's scene


constexpr uint32_t kSettingPlayMode = 207;
constexpr uint32_t kSettingOneDisp = 215;
constexpr uint8_t kPlayModeStill = 1;
constexpr uint8_t kPlayModeMovie = 2;

struct PrioRow {
    uint32_t type;
    uint32_t priority;
};
// A larger value ranks higher and the row of type 0 ends the table. For example a waiting 23
// (0x40000000) outranks a return to shooting such as 1 (0x08000000). Types without a row rank 0,
// below all that are listed.
const PrioRow play_ChgStatePrioTbl[] = {
    {23, 0x40000000}, {21, 0x10000000}, {22, 0x10000000}, {38, 0x10000000}, {1, 0x08000000}, {2, 0x08000000},
    {3, 0x08000000},  {4, 0x08000000},  {5, 0x08000000},  {24, 0x04000000}, {25, 0x04000000}, {6, 0x01000000},
    {0, 0},
};
uint32_t priority_of(uint32_t type) {
    for (const PrioRow& row : play_ChgStatePrioTbl) {
        if (row.type == type && row.type != 0) return row.priority;
    }
    return 0;
}

// A failed read counts as still mode, so the caller still gets a usable answer. A value that is
// read but is neither still nor movie is passed on as it is, and the callers must deal with it.
uint8_t play_mode() {
    uint8_t mode = kPlayModeStill;
    if (evth_Stg_GetValue(kSettingPlayMode, &mode) != 0) {
        play_log_err(12, kSettingPlayMode);
        return kPlayModeStill;
    }
    return mode;
}

// Posts to the context of the running handler, or, when the caller has none, through the
// application's current engine context, so functions called outside a dispatch can still start a
// state.
int32_t post_top(const EvthContext* ctx, uint32_t event) {
    if (ctx == nullptr) {
        play_log_err(2, event);
        return evth_PostQvtEvent(APP_GetCurrentContext(), event);
    }
    return evth_Post(ctx, event);
}

// A negative read selects the fallback, so the sign bit is not available for stored data. The
// caller still has to check the range of what comes back; the display type setters do that for
// evth_play_init.
int32_t backup_or(uint32_t item, int32_t fallback) {
    int32_t value = CMN_BkupRead(item);
    return value < 0 ? fallback : value;
}

// Leaving playback: the read-ahead cache is switched off.
void leave() {
    FileCtrlCacheAheadReq req{0, evth_play_cmn_fileSrv_cb};
    uint32_t id = 0;
    // A refusal is just logged: leaving playback must not depend on the file server taking the
    // request.
    if (FILE_CTRL_SetCacheAhead(&req, &id) != 0) play_log_err(1, 0);
}

void reset_selection_logged() {
    if (evth_play_select_SetMode(PLAY_SEL_NONE) != 0) play_log_err(1, 0);
    play_ResetSelection();
}

// The medium checks after the screen choice: the playback dialog replaces it.
struct Choice {
    uint32_t mcr;
    uint32_t event;
};
// Leaves the choice untouched when the medium is in order. Otherwise the playback dialog takes its
// place and s_playDlgKind tells which one. Later checks win: invalidity 13 sets kind 4, but with
// mount type 0 on the index the kind ends as 1. next_state is not changed here, so the wanted
// screen can be resumed afterwards.
void medium_checks(uint32_t entry, bool still, Choice* choice) {
    int32_t invalid = APP_AdjustInvalidityType();
    // 11 to 13 are acknowledged by writing 0, so the next entry does not react to them again. Just
    // 13 leads to a dialog; other non-zero values are logged and stay set.
    if (invalid == 11 || invalid == 12) {
        APP_SetInvalidityType(0);
    } else if (invalid == 13) {
        APP_SetInvalidityType(0);
        *choice = {PLAY_MCR_DLG, QVT_PLAY_DIALOG_START};
        s_playDlgKind = 4;
    } else if (invalid != 0) {
        play_log_err(19, static_cast<uint32_t>(invalid));
    }
    // Auto review goes on without the mount checks, so the checks below cannot replace its screen
    // with a dialog.
    if (entry == 1) return;
    uint8_t mount = APP_GetMountType();
    uint32_t next = s_play.next_state;
    // This looks at the screen shown before, not at the one just chosen: a still single image,
    // zoom or panorama may go on without a card, while an index or a movie gets the dialog.
    bool skip_no_card = still && (next == PLAY_MCR_ONE || next == PLAY_MCR_ZOOM || next == PLAY_MCR_PANORAMA);
    if (mount == 0 && !skip_no_card) {
        *choice = {PLAY_MCR_DLG, QVT_PLAY_DIALOG_START};
        s_playDlgKind = 1;
    } else if (mount == 3) {
        *choice = {PLAY_MCR_DLG, QVT_PLAY_DIALOG_START};
        s_playDlgKind = 5;
    } else if (APP_GetMountState() == 16) {
        *choice = {PLAY_MCR_DLG, QVT_PLAY_DIALOG_START};
        s_playDlgKind = 4;
    }
}

uint32_t resume_kind(uint32_t index, uint32_t one) {
    // Both indexes count, so the kind of screen survives a switch between stills and movies: with
    // next_state at PLAY_MCR_MOVIE_IDX, an entry in still mode resumes at the still index.
    return s_play.next_state == PLAY_MCR_IDX || s_play.next_state == PLAY_MCR_MOVIE_IDX ? index : one;
}

// What entry types mean alike in the still and the movie tables. 3 to 5: the selection for
// delete, print order or protect (the movies are marked in the same selection as the stills);
// one whose list cannot be made ends at once (1).
int32_t play_top_select_start(uint32_t entry) {
    if (evth_play_select_Start(entry) == 0) return 0;
    evth_play_select_Reset();
    return 1;
}
// 12 to 14: the single image's display type.
void play_top_one_disp(uint32_t entry) { play_SetdispTypeOnePlay(entry == 12 ? 16 : entry == 13 ? 1 : 17); }
// 15 to 19: the index's display type; entry type 17 is the only way to the index of 25.
void play_top_index_disp(uint32_t entry) {
    // Type 2 is written directly because play_SetdispTypeIndexPlay refuses it and would store 3
    // instead. The other entries map by subtraction: 15 gives 0, 16 gives 1, 18 gives 3 and 19
    // gives 4.
    if (entry == 17) s_play.idx_disp_type = 2;
    else play_SetdispTypeIndexPlay(entry - 15);
}

// The still table of the playback top: the macro state and the event of the entry type.
int32_t play_SelectStillTopState(uint32_t entry, Choice* c) {
    // The screen to return to for the entries that name none: the index if one was last in use,
    // otherwise the single image.
    Choice resume = resume_kind(1, 0) ? Choice{PLAY_MCR_IDX, QVT_INDEX_START} : Choice{PLAY_MCR_ONE, QVT_ONE_PLAY_START};
    switch (entry) {
        case 1: *c = {PLAY_MCR_AREV, QVT_AUTOREVIEW_START}; s_play.arev_entry = 1; return 0;
        case 2: case 10: case 25: case 28: *c = resume; return 0;
        case 3: case 4: case 5: *c = resume; return play_top_select_start(entry);
        case 6: *c = {PLAY_MCR_ZOOM, QVT_ZOOM_START}; return 0;
        case 7: *c = {PLAY_MCR_ROLL, QVT_ROLL_START}; return 0;
        case 8: case 9: *c = {PLAY_MCR_IDX, QVT_INDEX_START}; s_playJumpKind = 5; return 0;
        case 26: *c = {PLAY_MCR_IDX, QVT_INDEX_START}; return 0;
        case 12: case 13: case 14: *c = {PLAY_MCR_ONE, QVT_ONE_PLAY_START}; play_top_one_disp(entry); return 0;
        case 15: case 16: case 17: case 18: case 19:
            *c = {PLAY_MCR_IDX, QVT_INDEX_START};
            play_top_index_disp(entry);
            return 0;
        case 20: *c = resume; s_playJumpKind = 4; return 0;
        case 21: case 27: *c = {PLAY_MCR_SSS, QVT_SLIDE_SHOW_START}; return 0;
        case 23:
            *c = {PLAY_MCR_ONE, QVT_ONE_PLAY_START};
            // The entry type is rewritten to 22, which evth_play_top_entry lets keep its selection
            // and which the default case sends to the single image. Coming through the top again
            // therefore continues the selection instead of starting it a second time.
            APP_SetTransInfoPlay(22);
            // Unlike entries 3 to 5, a failed start is not reported: the selection is dropped and
            // the image opens normally, with the medium checks still applied.
            if (evth_play_select_Start(entry) != 0) evth_play_select_Reset();
            return 0;
        case 24: *c = {PLAY_MCR_PRT, QVT_PRINTING_START}; return 0;
        case 29: case 30: case 31: case 32:
            *c = {PLAY_MCR_3D, 8116};
            play_S3D_SetKind(entry);
            return 0;
        default: *c = {PLAY_MCR_ONE, QVT_ONE_PLAY_START}; return 0;
    }
}

uint32_t movie_slide_kind() {
    uint8_t codec = 0;
    // An unreadable setting is treated as codec 0 and so gives 7113. The number returned is also
    // the macro state of the slideshow, and both callers use it as such.
    if (evth_Stg_GetValue(221, &codec) != 0) codec = 0;
    return codec == 1 || codec == 3 ? 7112 : 7113;
}

// Movies have no zoom, roll, printing or 3D screen of their own here, so entries such as 6, 7, 24
// and 29 fall through to the default and open the single movie.
int32_t play_SelectMovieTopState(uint32_t entry, Choice* c) {
    Choice resume =
        resume_kind(1, 0) ? Choice{PLAY_MCR_MOVIE_IDX, 8111} : Choice{PLAY_MCR_MOVIE_ONE, 8110};
    switch (entry) {
        case 1: *c = {PLAY_MCR_AREV, QVT_AUTOREVIEW_START}; s_play.arev_entry = 1; return 0;
        case 2: case 10: case 25: case 28: *c = resume; return 0;
        case 3: case 4: case 5: *c = resume; return play_top_select_start(entry);
        case 8: *c = {PLAY_MCR_MOVIE_IDX, 8111}; s_playJumpKind = 5; return 0;
        // Kind 6 makes evth_play_idx_top_entry open the date jump instead of drawing the index; in
        // the still table entry 9 is the same as entry 8.
        case 9: *c = {PLAY_MCR_MOVIE_IDX, 8111}; s_playJumpKind = 6; return 0;
        case 26: *c = {PLAY_MCR_MOVIE_IDX, 8111}; return 0;
        case 12: case 13: case 14: *c = {PLAY_MCR_MOVIE_ONE, 8110}; play_top_one_disp(entry); return 0;
        case 15: case 16: case 17: case 18: case 19:
            *c = {PLAY_MCR_MOVIE_IDX, 8111};
            play_top_index_disp(entry);
            return 0;
        case 20: *c = resume; s_playJumpKind = 4; return 0;
        case 21: case 27:
            // The movie slideshow: its MP4 variant for SLIDE_SHOW_CODECTYPE 1 or 3.
            *c = movie_slide_kind() == 7112 ? Choice{7112, 8112} : Choice{7113, 8113};
            return 0;
        default: *c = {PLAY_MCR_MOVIE_ONE, 8110}; return 0;
    }
}

// Works in a fixed order: display and mount dialog, read-ahead cache, old selection, the table for
// the play mode, then the medium checks, which may overrule the table. The macro state is stored
// and its event posted last, when nothing can change the choice any more.
int32_t evth_play_top_entry(const EvthContext* ctx) {
    play_log_in(1, "evth_play_top_entry");
    if (!s_geometry_done) {
        // The layouts' rectangles, once: the screens draw where the scenes place their objects.
        s_geometry_done = true;
        play_InitOsdGeometry(QvEngineContext_GetRoot(APP_GetCurrentContext()));
    }
    uint32_t entry = static_cast<uint32_t>(APP_GetTransInfoPlay());
    // Auto review, entry 1, skips the state synchronisation, the display set-up and the mount
    // dialog.
    if (entry != 1) {
        APP_SyncAppState();
        // The display is set up for playback again unless it is being redrawn already (or
        // the index comes back); the mode task is not waited for.
        if (APP_IsHdmiRedrawPending() == 0 && entry != 2 && MODE_CTRL_ReqHdmiOtp() != 0) play_log_err(1, entry);
        // A mount dialog being shown (or one of the first card kind's) goes to the playback dialog.
        uint8_t mount_dialog = APP_GetMountFlags();
        if (mount_dialog == 1 || (mount_dialog == 2 && APP_GetMountType() == 1)) {
            // The early return leaves next_state, the cache and the selection as they were; the
            // dialog starts with kind 7 and no entry table is consulted.
            s_play.mcr_state = PLAY_MCR_DLG;
            s_playDlgKind = 7;
            post_top(ctx, QVT_PLAY_DIALOG_START);
            return 0;
        }
    }
    FileCtrlCacheAheadReq ahead{1, evth_play_cmn_fileSrv_cb};
    uint32_t id = 0;
    if (FILE_CTRL_SetCacheAheadType(&ahead, &id) != 0) play_log_err(1, 0);
    APP_SetAppFlag(64, 0);
    // A selection left from before would carry its marks mode into an unrelated screen, so it is
    // dropped unless the entry starts one itself or continues one that is running.
    switch (entry) {
        case 3: case 4: case 5: case 22: case 23: case 24: case 25: case 28: break;
        default: evth_play_select_Reset(); break;
    }
    uint8_t mode = play_mode();
    Choice choice{0, 0};
    int32_t result = 0;
    if (mode == kPlayModeStill) {
        result = play_SelectStillTopState(entry, &choice);
    } else if (mode == kPlayModeMovie) {
        result = play_SelectMovieTopState(entry, &choice);
    } else {
        // With an unknown mode no event is posted and the macro state stays as it was.
        play_log_err(19, mode);
        return 0;
    }
    // A result of 1 means that the selection could not be started. The table has already filled in
    // the screen to resume, so that screen is still posted, but without the medium checks, and the
    // 1 goes back to the dispatcher.
    if (result == 0) medium_checks(entry, mode == kPlayModeStill, &choice);
    s_play.mcr_state = choice.mcr;
    post_top(ctx, choice.event);
    return result;
}

int32_t evth_play_one_top_entry(const EvthContext* ctx) {
    play_log_in(2, "evth_play_one_top_entry");
    // Recorded here rather than in the top, so the single image becomes the screen to resume
    // however this state was reached.
    s_play.next_state = PLAY_MCR_ONE;
    uint32_t type = play_GetOnePlayDispType();
    return post_top(ctx, type == 1 ? QVT_DISP_INFO_OFF_START : type == 17 ? QVT_DISP_HISTGRAM_START : QVT_DISP_INFO_ON_START);
}

int32_t evth_play_idx_top_entry(const EvthContext* ctx) {
    play_log_in(3, "evth_play_idx_top_entry");
    uint8_t mode = play_mode();
    if (mode == kPlayModeStill) {
        s_play.mcr_state = s_play.next_state = PLAY_MCR_IDX;
        // The type picks the level-2 state and its event together. For example entry 18 stored
        // type 3, which leads to 7211 and the index of 4.
        switch (s_play.idx_disp_type) {
            case 0: case 3: s_play.lev2_state = 7211; return post_top(ctx, QVT_DISP_INDEX4_START);
            case 1: case 4: s_play.lev2_state = 7212; return post_top(ctx, QVT_DISP_INDEX9_START);
            case 2: s_play.lev2_state = 7213; return post_top(ctx, QVT_DISP_INDEX25_START);
            default: post_top(ctx, QVT_DISP_INDEX4_START); return 1;
        }
    }
    if (mode == kPlayModeMovie) {
        // The menu's date view (jump kind 6), which the index hands on to, opens the date jump
        // at once, without a page of the index drawn first.
        if (play_GetJumpKind() == 6) {
            // Cleared before the jump opens; otherwise the index would open the jump again each
            // time the user came back to it. next_state is left alone, so the jump itself does not
            // become the screen to resume.
            play_SetJumpKind(0);
            s_play.mcr_state = PLAY_MCR_JUMP;
            return post_top(ctx, 8115);
        }
        s_play.mcr_state = s_play.next_state = PLAY_MCR_MOVIE_IDX;
        if (s_play.idx_disp_type == 4) {
            s_play.lev2_state = 7292;
            return post_top(ctx, 8215);
        }
        s_play.lev2_state = 7291;
        return post_top(ctx, 8214);
    }
    return 0;
}

int32_t evth_play_movie_top_entry(const EvthContext*) {
    s_play.next_state = s_play.mcr_state = PLAY_MCR_MOVIE_ONE;
    return 0;
}

int32_t evth_play_movie_lev2_entry(const EvthContext* ctx) {
    s_play.next_state = PLAY_MCR_MOVIE_ONE;
    // States 7300 and 7310 share this handler and the second event parameter tells them apart:
    // 7310 gives 7113. Anything else, including a missing context or too few parameters, gives
    // 7112.
    s_play.mcr_state = ctx != nullptr && ctx->param_count > 1 && ctx->params[1] == 7310 ? 7113 : 7112;
    return 0;
}

// The playback dialogs take the menu's colour scheme: the scene's variant of the scheme becomes
// the "play_dialog" the dialogs are drawn in (a scene without variants keeps its one look).
}  // namespace

// The read-ahead cache requests' completion: nothing waits for it.
void evth_play_cmn_fileSrv_cb(const void*) {}

// Schemes 3 and 5 share the blue variant, and every number not listed, 0 included, falls back to
// white, so the result is never null.
const char* play_DialogScheme(uint8_t colour) {
    switch (colour) {
        case 1: return "_qvroot.play_dialog_black";
        case 3: case 5: return "_qvroot.play_dialog_blue";
        case 4: return "_qvroot.play_dialog_pink";
        default: return "_qvroot.play_dialog_white";
    }
}

namespace {

// A passing state: it rebinds the scene's "play_dialog" and goes straight on to the playback top.
// If the scene or its variant cannot be found, the binding stays as it was and playback goes on.
int32_t play_dialog(const EvthContext* ctx) {
    play_log_in(7, "play_dialog");
    const char* scheme = play_DialogScheme(APP_GetNewMenuFlag());
    QvEngineObject* root = view_PushScenario(kPlayDialogView);
    if (QvEngineObject* target = root != nullptr ? QvEngineMovie_findObject(root, scheme) : nullptr) {
        if (QvEngineObjectEntity_bindObject(root, "play_dialog", target) != 0) play_log_err(1, APP_GetNewMenuFlag());
    }
    // Balances the push above and is reached even when no root was found, so the scenario stack
    // keeps its depth.
    view_PopScenario();
    return post_top(ctx, QVT_PLAY_TOP_START);
}

const EvthHandlerRow kTopRows[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_top_entry}};
const EvthHandlerRow kDialogColourRows[] = {{EVTH_EVENT_STATE_ENTRY, play_dialog}};
const EvthHandlerRow kOneTopRows[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_one_top_entry}};
const EvthHandlerRow kIdxTopRows[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_idx_top_entry}};
const EvthHandlerRow kMovieTopRows[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_movie_top_entry}};
const EvthHandlerRow kMovieLev2Rows[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_movie_lev2_entry}};
const EvthHandlerTable kTop = evth_Table(kTopRows);
const EvthHandlerTable kDialogColour = evth_Table(kDialogColourRows);
const EvthHandlerTable kOneTop = evth_Table(kOneTopRows);
const EvthHandlerTable kIdxTop = evth_Table(kIdxTopRows);
const EvthHandlerTable kMovieTop = evth_Table(kMovieTopRows);
const EvthHandlerTable kMovieLev2 = evth_Table(kMovieLev2Rows);

// States 7210 and 7290 share one handler, which goes by the play mode and not by the state number.
// The row with state 0 ends the list, as in each family's table.
const EvthStateRow kManagerStates[] = {
    {7100, &kTop},      {7116, &kDialogColour}, {7200, &kOneTop},     {7210, &kIdxTop},
    {7290, &kIdxTop},   {7280, &kMovieTop},     {7300, &kMovieLev2}, {7310, &kMovieLev2},
    {0, nullptr},
};

// The listener's state table: the manager's states and each family's rows, in one table
// built once (the dispatcher takes the first row of the state).
constexpr size_t kStateRowsMax = 400;
// The extra element keeps room for the end row when all kStateRowsMax rows are used.
EvthStateRow s_states[kStateRowsMax + 1];
void build_states() {
    // A non-zero first state marks the table as built, so repeated calls cost one comparison.
    if (s_states[0].state != 0) return;
    size_t n = 0;
    // The order matters where a state occurs twice: the first row is the one taken, so the
    // manager's own rows come before those of the families.
    for (const EvthStateRow* part : {kManagerStates, play_OneStates, play_IdxStates, play_DlgStates, play_FjmpStates,
                                     play_ArevStates, play_SssStates, play_ZoomStates, play_RollStates, play_MovieStates, play_DjumpStates, play_PrintStates, play_PanoStates, play_S3DStates, play_OtherStates}) {
        // Copying stops at 400 rows, so the end row written below lands at index 400 at the
        // latest, the last element of the array.
        for (const EvthStateRow* row = part; row->state != 0 && n < kStateRowsMax; ++row) s_states[n++] = *row;
    }
    s_states[n] = EvthStateRow{0, nullptr};
}

}  // namespace

// ---- the manager ----------------------------------------------------------------------------------

void evth_play_init() {
    play_log_in(4, "evth_play_init");
    // Everything is zeroed first, then the values whose start is not zero are filled in; moving
    // this down would wipe the display types read from the backup.
    s_play = PlayManager{};
    s_play.next_state = s_play.mcr_state = PLAY_MCR_ONE;
    s_play.play_state = PLAY_MCR_ONE;
    // The setters check what the backup holds, so a damaged value becomes a default: a stored 5 is
    // logged and replaced by 16. This one also writes setting 215.
    play_SetdispTypeOnePlay(static_cast<uint32_t>(backup_or(0x210d800, 16)));
    // The index of 25 is not restored: a stored 2 is refused by the setter and becomes 3, the
    // index of 4.
    play_SetdispTypeIndexPlay(static_cast<uint32_t>(backup_or(0x2120100, 3)));
    play_SetdispTypeZoomPlay(static_cast<uint32_t>(backup_or(0x2120200, 1)));
    play_SetdispTypeSlideShow(static_cast<uint32_t>(backup_or(0x2120900, 16)));
    s_selMode = PLAY_SEL_NONE;
    s_play.arev_entry = 0;
    s_play.s3d_slideshow = 0;
    s_play.slideshow_state = 1;
    s_playChgStateType = 0;
    s_playJumpKind = 0;
    play_ClearInfoCache();
    play_FamReset();
    app_MoviePlay_Reset();
    play_LoadSizeTbl(static_cast<uint32_t>(backup_or(0x1130300, 0)) & 0xFF);
    build_states();
}

// Accepts 1, 16 and 17 and turns anything else into 16. The value is kept both in s_play and in
// the setting; the setting is what play_GetOnePlayDispType prefers, and the copy serves when it
// cannot be read.
void play_SetdispTypeOnePlay(uint32_t type) {
    uint32_t value = type == 1 || type == 17 ? type : 16;
    if (value != type) play_log_err(19, type);
    s_play.one_disp_type = value;
    evth_Stg_SetValue(kSettingOneDisp, static_cast<uint8_t>(value));
}
// Type 2 is deliberately outside the accepted set; play_top_index_disp writes it without this
// function.
void play_SetdispTypeIndexPlay(uint32_t type) {
    bool ok = type == 0 || type == 1 || type == 3 || type == 4;
    if (!ok) play_log_err(19, type);
    s_play.idx_disp_type = static_cast<uint8_t>(ok ? type : 3);
}
void play_SetdispTypeZoomPlay(uint32_t type) {
    if (type > 1) play_log_err(19, type);
    s_play.zoom_disp_type = static_cast<uint8_t>(type <= 1 ? type : 1);
}
void play_SetdispTypeSlideShow(uint32_t type) {
    if (type != 1 && type != 16) play_log_err(19, type);
    s_play.slideshow_disp_type = static_cast<uint8_t>(type == 1 ? 1 : 16);
}
// Checks both sources, so callers can count on getting 1, 16 or 17, whatever the setting holds.
uint32_t play_GetOnePlayDispType() {
    uint8_t value = 0;
    if (evth_Stg_GetValue(kSettingOneDisp, &value) == 0 && (value == 1 || value == 16 || value == 17)) return value;
    return s_play.one_disp_type == 1 || s_play.one_disp_type == 17 ? s_play.one_disp_type : 16;
}
uint32_t play_GetIndexPlayDispType() { return s_play.idx_disp_type; }
uint32_t app_PlayMng_GetZoomDispType() { return s_play.zoom_disp_type; }
uint32_t app_PlayMng_GetSlideShowDispType() { return s_play.slideshow_disp_type; }
void play_SetPlayState(uint32_t value) { s_play.play_state = value; }
uint32_t play_GetPlayState() { return s_play.play_state; }
uint32_t app_PlayMng_GetDispState() { return s_play.idx_disp_type; }
void play_ResetSelection() { evth_play_select_Reset(); }

// Steps to the next display type of one screen and stores it, without redrawing or posting
// anything; the caller has to start the matching state.
void play_SetNextDispType(uint32_t kind) {
    switch (kind) {
        case PLAY_MCR_ONE: {
            uint32_t t = play_GetOnePlayDispType();
            // The round is 16, 17, 1 and back to 16.
            play_SetdispTypeOnePlay(t == 1 ? 16 : t == 16 ? 17 : 1);
            return;
        }
        case PLAY_MCR_IDX: {
            uint8_t t = s_play.idx_disp_type;
            // Types 0 and 1 alternate, and so do 3 and 4, so each pair stays within itself. The
            // index of 25 steps to 0.
            s_play.idx_disp_type = t == 0 ? 1 : t == 1 || t == 2 ? 0 : t == 3 ? 4 : 3;
            return;
        }
        case PLAY_MCR_ZOOM: s_play.zoom_disp_type = s_play.zoom_disp_type == 0 ? 1 : 0; return;
        default: play_log_err(19, kind); return;
    }
}

uint32_t app_PlayMng_GetMcrState() { return s_play.mcr_state; }
int32_t app_PlayMng_SetMcrState(uint32_t state) { s_play.mcr_state = state; return 0; }
uint32_t app_PlayMng_GetLev2State() { return s_play.lev2_state; }
int32_t app_PlayMng_SetLev2State(uint32_t state) { s_play.lev2_state = state; return 0; }
uint32_t app_PlayMng_GetCurState() { return s_play.cur_state; }
int32_t app_PlayMng_SetCurState(uint32_t state) { s_play.cur_state = state; return 0; }
uint32_t app_PlayMng_GetNextState() { return s_play.next_state; }
int32_t app_PlayMng_SetNextState(uint32_t state) { s_play.next_state = state; return 0; }
uint8_t app_PlayMng_GetArevEntry() { return s_play.arev_entry; }
int32_t app_PlayMng_SetMovieRetState(uint32_t state) { s_play.movie_ret_state = state; return 0; }
uint32_t app_PlayMng_GetMovieRetState() { return s_play.movie_ret_state; }
int32_t app_PlayMng_SetSubMode(uint32_t mode) {
    // A mode above 8 is refused and the former one stays in force.
    if (mode > 8) {
        play_log_err(19, mode);
        return 1;
    }
    s_play.sub_mode = static_cast<uint8_t>(mode);
    return 0;
}
uint32_t app_PlayMng_GetSubMode() { return s_play.sub_mode; }
void play_ResetNextState_lev1() { s_play.next_state = PLAY_MCR_ONE; }

void play_SetChgStateType(uint32_t type) { s_playChgStateType = type; }
uint32_t play_GetChgStateType() { return s_playChgStateType; }
int32_t play_SetChgStateTypeAndPost(const EvthContext* ctx, uint32_t type, uint32_t event) {
    // Stored before the post, because the handler of the event reads the type from here.
    s_playChgStateType = type;
    return post_top(ctx, event);
}
// Replaces the waiting change just when the new one ranks strictly higher, and returns the type
// now in force. With 24 waiting, 1 takes over (0x08000000 over 0x04000000); a following 5 ranks
// the same as 1 and is not taken.
uint32_t play_RaiseChgStateType(uint32_t type) {
    if (s_playChgStateType != 0 && priority_of(s_playChgStateType) >= priority_of(type)) return s_playChgStateType;
    s_playChgStateType = type;
    return type;
}
// Keeps a change until the wait it names is over. Unlike play_RaiseChgStateType, equal rank goes
// to the newcomer: with 1 waiting, a 2 replaces it.
void play_HoldChange(PlayPending* pending, uint32_t wait, uint32_t type) {
    if (pending == nullptr) return;
    // A change already waiting that ranks above the new one stands: a power-off asked for while
    // the picture was drawn, then the finder switch moved before the drawing ended, would
    // otherwise become the return to shooting, and the camera would never go off.
    if (pending->type != 0 && priority_of(pending->type) > priority_of(type)) return;
    *pending = PlayPending{wait, type};
}
int32_t play_SetJumpKind(uint32_t kind) {
    if (kind > 8) {
        play_log_err(19, kind);
        return 1;
    }
    s_playJumpKind = kind;
    return 0;
}
uint32_t play_GetJumpKind() { return s_playJumpKind; }
void play_SetDlgKind(uint32_t kind) { s_playDlgKind = kind; }
uint32_t play_GetDlgKind() { return s_playDlgKind; }

// Returns 0 whether or not the event could be posted; the change itself happens later, in
// evth_play_cmn_chgStateProc_entry.
int32_t evth_play_cmn_GoChgStateProc(const EvthContext* ctx, uint32_t type) {
    play_log_in(5, "evth_play_cmn_GoChgStateProc");
    s_playChgStateType = type;
    post_top(ctx, QVT_CHG_STATE_PROC_START);
    return 0;
}

// Performs the stored change. Types 1 to 13, 21 to 23, 34 to 38 leave through an application
// transition, and the others post an event that starts another playback state. A non-zero result
// is logged and returned.
int32_t evth_play_cmn_chgStateProc_entry(const EvthContext* ctx) {
    play_log_in(6, "evth_play_cmn_chgStateProc_entry");
    uint32_t type = s_playChgStateType;
    play_log_inf("chg type", type);
    if (ctx != nullptr && ctx->param_count > 1) s_play.cur_state = static_cast<uint32_t>(ctx->params[1]);
    // Any change except 26 ends the 3D slideshow, whose application flag has to be taken back
    // together with the module's own mark.
    if (s_play.s3d_slideshow == 1 && type != 26) {
        APP_SetAppFlag(128, 0);
        s_play.s3d_slideshow = 0;
    }
    s_playJumpKind = 0;
    // Cleared before the change is carried out, with the type kept in a local, so a stale type can
    // neither run twice nor outrank a later request in play_RaiseChgStateType.
    s_playChgStateType = 0;
    int32_t result = 0;
    // Drawing is suspended and the screen state bit set before the transition is asked for.
    auto to_rec = [&](int32_t info) {
        leave();
        view_SuspendDraw();
        APP_SetScreenStateBit(0x80000000u, 1);
        result = APP_TransToRec(info);
    };
    // Going to the settings screens ends any selection, which the returns to shooting through
    // to_rec do not do themselves.
    auto to_stg = [&](int32_t info) {
        leave();
        reset_selection_logged();
        result = APP_TransToStgMenu(info);
    };
    // Sets just the macro state; next_state is updated by the started screen, so a screen that
    // does not do so is not resumed.
    auto go = [&](uint32_t mcr, uint32_t event) {
        s_play.mcr_state = mcr;
        result = post_top(ctx, event);
    };
    switch (type) {
        case 1: to_rec(0); break;
        case 2: to_rec(1); break;
        case 3: to_rec(2); break;
        case 4: to_rec(3); break;
        case 5: to_rec(5); break;
        case 6:
            leave();
            view_SuspendDraw();
            APP_SetScreenStateBit(0x80000000u, 1);
            result = APP_TransToRecLv7();
            break;
        case 7: to_stg(7); break;
        case 8: to_stg(8); break;
        case 9: to_stg(6); break;
        case 10: leave(); result = APP_TransToMenu(18); break;
        case 11: leave(); result = APP_TransToMenu(13); break;
        case 12: leave(); result = APP_TransToMenu(1); break;
        case 13: leave(); result = APP_TransToMenu(11); break;
        case 14:
            // From another screen this opens the single image. If the single image is already the
            // macro state, it falls through and restarts by way of the top with entry 25, which
            // keeps the selection and resumes from next_state.
            if (s_play.mcr_state != PLAY_MCR_ONE) {
                go(PLAY_MCR_ONE, QVT_ONE_PLAY_START);
                break;
            }
            [[fallthrough]];
        case 24:
            APP_SetTransInfoPlay(25);
            go(PLAY_MCR_TOP, QVT_PLAY_TOP_START);
            break;
        case 15: go(PLAY_MCR_IDX, QVT_INDEX_START); break;
        case 16: go(PLAY_MCR_ZOOM, QVT_ZOOM_START); break;
        case 17: go(PLAY_MCR_ROLL, QVT_ROLL_START); break;
        case 18: go(PLAY_MCR_FJMP, QVT_FOLDER_JUMP_START); break;
        case 19: go(PLAY_MCR_SSS, QVT_SLIDE_SHOW_START); break;
        case 20: go(PLAY_MCR_PRT, QVT_PRINTING_START); break;
        case 21: leave(); result = APP_TransToUsbWrap(); break;
        case 22:
            leave();
            // A refused USB output request is logged and the return to shooting still takes place.
            if (APP_RequestUsbOutMode() != 0) play_log_err(1, type);
            reset_selection_logged();
            result = APP_TransToRec(0);
            break;
        case 23:
            leave();
            // Must precede the power-off request; movie playback is noted as type 9 and still
            // playback as type 1.
            APP_SetTopNextAppType(play_mode() == kPlayModeMovie ? 9 : 1);
            result = APP_TransToPowerOff();
            break;
        case 25: result = post_top(ctx, QVT_PLAY_DIALOG_START); break;
        case 26: result = post_top(ctx, 4615); break;
        case 28: result = post_top(ctx, QVT_DISP_INFO_ON_START); break;
        case 29: result = post_top(ctx, QVT_DISP_HISTGRAM_START); break;
        case 31: go(PLAY_MCR_JUMP, 8115); break;
        case 32: go(PLAY_MCR_PANORAMA, 8114); break;
        case 34:
            s_play.mcr_state = s_play.next_state = PLAY_MCR_MOVIE_ONE;
            leave();
            result = APP_TransToPlayMenu(0);
            break;
        case 35:
            s_play.mcr_state = s_play.next_state = PLAY_MCR_MOVIE_IDX;
            leave();
            result = APP_TransToPlay(26);
            break;
        case 36:
            s_play.mcr_state = s_play.next_state = movie_slide_kind();
            leave();
            result = APP_TransToPlayMenu(27);
            break;
        case 37:
            // next_state has to be set before leaving: entry 28 names no screen, so the top reads
            // next_state through resume_kind and comes back to the movie index.
            s_play.mcr_state = s_play.next_state = PLAY_MCR_MOVIE_IDX;
            leave();
            result = APP_TransToPlay(28);
            break;
        case 38: leave(); result = APP_TransToRepair(APP_GetTransInfoRepair()); break;
        case 39: case 40: go(PLAY_MCR_3D, 8116); break;
        // An unknown type is logged and returns 0 with nothing posted; the jump kind and the
        // stored type have been cleared by then.
        default: play_log_err(19, type); break;
    }
    if (result != 0) play_log_err(15, static_cast<uint32_t>(result));
    return result;
}

// ---- the selection mode ---------------------------------------------------------------------------

int32_t evth_play_select_SetMode(uint32_t mode) {
    // A refused mode returns 2 and leaves the current one. Just the mode changes here; the
    // selection's dialogs are dealt with in evth_play_select_Reset.
    if (mode > PLAY_SEL_PRINT) return 2;
    s_selMode = mode;
    return 0;
}
uint32_t evth_play_select_GetMode() { return s_selMode; }
// Relies on the marking modes being consecutive from PLAY_SEL_DELETE to PLAY_SEL_DPOF; a mode
// added between them counts as marking. Printing is tested separately.
int32_t evth_play_select_IsMarkMode() { return s_selMode >= PLAY_SEL_DELETE && s_selMode <= PLAY_SEL_DPOF ? 1 : 0; }
int32_t evth_play_select_IsPrintMode() { return s_selMode == PLAY_SEL_PRINT ? 1 : 0; }
void evth_play_select_Reset() {
    // Has to be tested before the mode is cleared, since the print guides are erased just when the
    // print selection was active.
    if (s_selMode == PLAY_SEL_PRINT) dlg_EraseRequest(kEraseGuides);
    s_selMode = PLAY_SEL_NONE;
    // A dialog or progress of the selection left pending goes with it.
    play_SelectionForget();
}
bool play_IsSelecting() { return evth_play_select_IsMarkMode() == 1; }
bool play_IsPrintSelecting() { return evth_play_select_IsPrintMode() == 1; }

uint32_t play_GetSlideshowState() { return s_play.slideshow_state; }
int32_t play_ResetDisplay() { return 0; }

// ---- the listener ---------------------------------------------------------------------------------

int32_t evth_PlayListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    // Makes the table ready even if an event arrives before evth_play_init has run; once it is
    // built this returns at once.
    build_states();
    return evth_StateDispatch(user, engine, count, event, user2, s_states, APP_TYPE_PLAY, 1);
}
