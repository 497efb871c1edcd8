// The movie play screen: one movie of the card's movie list, opened paused on its first
// picture; SET plays and pauses, the dials and arrows run the trick speeds or step to the
// neighbouring movie, DOWN adjusts the volume, and the leaving keys and events hand over to
// the rest of the system once the media server has stopped and left playback. The screen
// drives the media server through its requests and hears its answers as events 16050-16701.
#include "app/ui/play/play_movie.h"

#include <cstdio>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_ctrl.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_local.h"
#include "app/ui/play/play_sel.h"
#include "mpr/mprif/mpr_core_types.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/pbinfo/mprsrv_pbinfo.h"

namespace {

// end_timer_cb passes this number to play_TimerExpired, and the end state's table hands
// QVT_MOVIE_END_TIMER to end_again, which prepares the movie again.
constexpr uint16_t kAppEventEndTimer = 41;  // the application's event: QVT_MOVIE_END_TIMER
constexpr uint32_t kCodecItem = 0x1120600;  // the supported codec set (bit value 4: MPEG-4 only)
// Both ends belong to the range, so there are eight settings, 16 to 23. The stored setting and the
// text on the screen use these raw numbers; volume_open pulls a stored value outside the range to
// the nearer end.
constexpr uint8_t kVolumeMin = 16, kVolumeMax = 23;
constexpr uint32_t kSettingVolume = 214;
constexpr uint32_t kSettingWideImage = 216;
constexpr uint32_t kSettingDateForm = 163;
// Both handlers that receive such a record copy this many event words into a local array before
// items_from_record runs. That function reads up to word 13, so the count must not fall below 14.
constexpr uint32_t kRecordWords = 15;  // the content-information record

// The working state of the movie screen. Single play and the movie slideshow share the one
// instance s_mv, so a handler used by both (volume, leaving, drawing) finds its data in the same
// place. The two flags below it stand apart because app_MoviePlay_InitModel must leave them alone.
struct MovieModel {
    // The way out that is waiting to be taken, 0 for none. It is written through
    // app_MoviePlay_SetExitType so that a less urgent event cannot displace a more urgent one.
    uint32_t exit_type;
    // 0 while the movie is playable, 1 when its playback was refused or broke off, 2 when its
    // information could not be read. With 2 the ready state leaves out time, date and size; with 1
    // it keeps them.
    uint32_t error_flag;
    // 1 once an HDMI change has been noted. leave_fin then goes through the change state first,
    // and chg_state_entry clears the flag.
    uint32_t hdmi_flag;
    // 0 means that apo_value has not been reported since the model was set up, so the next
    // app_MoviePlay_SetApoStatus reports even a value equal to the stored one.
    uint32_t apo_applied;
    uint32_t apo_value;
    PlayTimer end_timer;
    // +1 or -1, kept from the key press until neighbour_entry moves the server's current content,
    // which happens after playback has stopped. The slideshow keeps a step of its own in s_msld.
    int32_t step;
    // The backup is the value the adjuster was opened with. Each step is stored in the settings at
    // once, so MENU needs it to undo them.
    uint8_t volume, volume_backup;
    uint32_t volume_return;  // the state the volume adjuster goes back to
    bool plane_ready;        // the black plane is on the panel
};
MovieModel s_mv{};
// 1 from the entry until the leave state begins. HDMI changes are acted on or recorded only while
// it is set. enter_entry sets it after app_MoviePlay_InitModel, which does not touch it.
uint32_t s_active = 0;
// The picture mute last asked for, which lets app_MoviePlay_SetYuvMute drop a request that would
// change nothing.
uint32_t s_yuv_mute = 0;
// What is known of the movie shown. items_from_record fills it from the content information,
// update_items keeps it current from the server's notices, and the display texts are made from it.
PlayMovieItems s_items{};

// The state the delete key was pressed in, and whether playback was stopped for the delete.
struct MovieDelete {
    uint32_t from;
    bool stopped;
};
MovieDelete s_del{};

struct ExitPriority {
    uint32_t type, priority;
};
// A larger number wins. Types that are not listed, such as 34 to 37, 10 and 12, count as 0: a
// listed type displaces them, and they do not displace one another. The row with type 0 ends the
// search.
const ExitPriority kExitPriorities[] = {
    {23, 0x7FFFFFFF}, {21, 0x7FFFFFFE}, {22, 0x7FFFFFFE}, {38, 0x7FFFFFFE}, {1, 0x7FFFFFFD},
    {2, 0x7FFFFFFD},  {3, 0x7FFFFFFD},  {4, 0x7FFFFFFD},  {5, 0x7FFFFFFD},  {24, 0x7FFFFFFC},
    {25, 0x7FFFFFFC}, {6, 0x7FFFFFFB},  {0, 0},
};

void log_model(uint32_t code, uint32_t value) { APP_LogInf(kPlayLog, kPlayLoc, 18, value, code == 0x11000021 ? "exit type" : "movie"); }

uint32_t cur_state() { return app_PlayMng_GetCurState(); }
// The movie play state whose role a movie slideshow state has (the state itself otherwise).
uint32_t cur_role() { return app_MoviePlay_RoleOf(cur_state()); }
// app_MoviePlay_RoleOf gives back an ordinary state unchanged and maps a slideshow state to a
// different one, so a difference alone tells the two apart.
bool in_slideshow() { return app_MoviePlay_RoleOf(cur_state()) != cur_state(); }
bool in_avchd_slideshow() { return cur_state() >= PLAY_MSLA_ENTER && cur_state() <= PLAY_MSLA_ERROR && in_slideshow(); }
// Records the destination without going there. The wait state's handlers read it back when the
// server answers and choose the event to post from it, so a handler sets it along with its
// request, before that answer is handled.
void set_next(uint32_t state) { app_PlayMng_SetNextState(state); }
uint32_t next_state() { return app_PlayMng_GetNextState(); }

// Raised before a stop, a speed change or a leaving, and lowered again when the ready state, a
// running or paused state or the slideshow's play state has been entered. The end state raises it
// too, since it goes on to a stop.
void shared_flag(uint8_t on) { MPRSRV_SetPlayFlagInSharedRam(on); }

// Nothing waits for the mute to take effect: app_MoviePlay_SetYuvMute stores the new state right
// after its request.
int32_t mute_done(uint8_t*) { return 0; }

// A zero or negative value counts as no. For example 7 has the 4 bit and gives true, 3 does not.
// The answer closes the slow speeds in speed_change and turns the default codec mask from 3 into
// 4.
bool mpeg4_only() {
    int32_t v = CMN_BkupRead(kCodecItem);
    return v > 0 && (v & 4) != 0;
}

int32_t post_movie(const EvthContext* ctx, uint32_t event) { return play_Post(ctx, event); }

// Only asks. The answer comes later as QVT_MPR_PB_STOP_FIN and goes to the handler of the state
// then current: wait_stopped, start_stopped or delete_stopped. Work that needs playback to be over
// belongs there and not after this call.
void request_stop() {
    shared_flag(1);
    if (MPRSRV_PLAY_PbStop() != 0) play_log_err(1, 8);
}

// A drawing that could not be requested is logged and does not fail the handler. In the states
// without a display the request does nothing, so handlers may call this without checking the
// state.
void redraw() {
    if (app_MoviePlay_RequestDraw() != 0) play_log_err(5, cur_state());
}

void beep(uint32_t screen, uint32_t kind) { APP_SetBeep(screen, kind); }

// ---- the movie information items -----------------------------------------------------------------

void items_from_record(const uint32_t* record) {
    // Word 0 is the result, 0 for success. The other words are 1 valid, 2 codec, 3 width, 4
    // height, 5 protection, 6 to 8 the creation time, 9 quality, 10 duration, 11 and 12 the places
    // in the medium and in the date, 13 the folder.
    if (record[0] == 0) {
        s_items.valid = record[1];
        // The server counts places from 0 and the screen from 1: index 4 is shown as movie 5. A
        // stored 0 is thereby free to mean that the place is unknown.
        s_items.seq_in_media = record[11] + 1;
        s_items.seq_in_date = record[12] + 1;
        // A record with codec 1, the one shown as AVCHD, leaves the folder item as it was.
        if (record[2] != 1) s_items.folder = record[13];
        s_items.protect = record[5];
        std::memcpy(s_items.creation, &record[6], sizeof s_items.creation);
        s_items.width = record[3];
        s_items.height = record[4];
        s_items.codec = record[2];
        s_items.duration = record[10];
        s_items.quality = record[9];
        s_items.total = record[10];
        // The position is not part of the record and stays from earlier notices, so it is cut to
        // the new length; otherwise it could lie beyond the end of this movie.
        if (s_items.position > s_items.total) s_items.position = s_items.total;
        return;
    }
    // Without a usable record, valid 0 keeps time, date and size off the screen. Protection 1
    // means not protected (0 is the protected value delete_open tests), so the movie can still be
    // offered for deletion. The place is asked for separately, and 0 leaves it undisplayed.
    s_items.valid = 0;
    s_items.protect = 1;
    MprsrvContentSeqInfo seq{};
    s_items.seq_in_media = MPRSRV_GetContentInfoSync(s_items.content_id, &seq) == 0 ? seq.seqNoInMedia + 1 : 0;
}

// The server's notices that only update the items; true when the event was one of them.
bool update_items(const EvthContext* ctx, uint32_t event) {
    switch (event) {
        case QVT_MPR_PB_TIME: {
            uint32_t position = play_EventWord(ctx, 0), total = play_EventWord(ctx, 1);
            // Total and position come in one notice and are stored together, the position limited
            // to the total: 5200 of 5000 is kept as 5000.
            s_items.total = total;
            s_items.position = position > total ? total : position;
            return true;
        }
        case QVT_MPR_CHG_ENTRYID:
            s_items.protect = play_EventWord(ctx, 1);
            // The AVCHD slideshow's place follows the entry the server moved to.
            if (in_avchd_slideshow()) s_items.seq_in_media = play_EventWord(ctx, 0) + 1;
            return true;
        case 16553: case 16556: case 16557: return true;
        case QVT_MPR_ARI_DATA_SET:
            if (!in_slideshow()) {
                s_items.quality = play_EventWord(ctx, 3);
            } else if ((play_EventWord(ctx, 0) >> 16) != 0) {
                // The slideshow shows the recording date the notice carries (10 bytes), one with a year.
                uint8_t bytes[sizeof s_items.creation] = {};
                for (int i = 0; i < 3; ++i) {
                    uint32_t w = play_EventWord(ctx, i);
                    std::memcpy(bytes + 4 * i, &w, 4);
                }
                // Three words bring 12 bytes, but the notice's date fills 10. What follows them is
                // cleared, so that stray bytes do not end up in the stored creation time.
                std::memset(bytes + 10, 0, sizeof bytes - 10);
                std::memcpy(s_items.creation, bytes, sizeof s_items.creation);
            }
            return true;
        default: return false;
    }
}

// The event number is params[0]; play_EventWord reads the words that come with it. The items are
// updated first and drawn from afterwards. In the wait state they are only updated, and the
// drawing of the state entered next shows them.
int32_t evth_play_movie_items(const EvthContext* ctx) {
    if (ctx == nullptr) return 1;
    uint32_t event = ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
    update_items(ctx, event);
    if (cur_role() != PLAY_MOVIE_WAIT) redraw();
    return 0;
}

// ---- shared steps ----------------------------------------------------------------------------------

// The exit check of the entry handlers: a held exit type stops playback and leaves through
// the wait state (3); 0 when none is held.
int32_t exit_check(const EvthContext* ctx) {
    uint32_t held = app_MoviePlay_GetExitType();
    if (held == 0) return 0;
    set_next(PLAY_MOVIE_LEAVE);
    // Offering the held type again cannot change it, because a type of equal priority does not
    // replace; the call only logs it once more.
    app_MoviePlay_SetExitType(held);
    request_stop();
    post_movie(ctx, QVT_MOVIE_WAIT);
    return 3;
}

// A speed change to `next` with `code`, through the wait state.
int32_t speed_change(const EvthContext* ctx, uint32_t next, uint32_t code) {
    // The refusal comes before the next state is set and before the request, so the movie stays
    // paused or at its present slow speed.
    if ((code == MPRSRV_PBSPEED_SLOW_P || code == MPRSRV_PBSPEED_SLOW_M) && mpeg4_only()) return 3;
    set_next(next);
    shared_flag(1);
    uint32_t speed = code;
    if (MPRSRV_PLAY_ChangePbSpeed(&speed) != 0) play_log_err(1, code);
    return post_movie(ctx, QVT_MOVIE_WAIT);
}

// The screen of the keys' sounds: 28 in the ready and no-movie states, 29 while paused or in
// the error state, 30 in the volume adjuster returning to one of those.
uint32_t sound_screen(uint32_t state) {
    switch (state) {
        case PLAY_MOVIE_READY: case PLAY_MOVIE_NO_CONTENTS: case PLAY_MOVIE_INHIBIT: return 28;
        case PLAY_MOVIE_PAUSE: case PLAY_MOVIE_ERROR: return 29;
        case PLAY_MOVIE_VOLUME:
            // Opened over a running movie the adjuster gives 0, as the running states do, so its
            // keys make no sound there.
            return s_mv.volume_return == PLAY_MOVIE_PAUSE || s_mv.volume_return == PLAY_MOVIE_ERROR ? 30 : 0;
        default: return 0;
    }
}
void key_sound(uint32_t kind) {
    // A result of 0 means silence: in a slideshow, and in the states where the movie runs and a
    // beep would mix with its sound.
    uint32_t screen = in_slideshow() ? 0 : sound_screen(cur_state());
    if (screen != 0) beep(screen, kind);
}

// Leaving with `type`: acted on at once in the key-handling states, recorded in the others.
int32_t leave_with(const EvthContext* ctx, uint32_t type) {
    // Recorded before the state is looked at, so the type is kept even where nothing more is done
    // now. For example power off during play: type 23 is held, playback is stopped, wait_stopped
    // posts QVT_MOVIE_LEAVE, leave_entry asks the server to leave, and leave_fin hands 23 to the
    // rest of the system.
    app_MoviePlay_SetExitType(type);
    switch (cur_role()) {
        case PLAY_MOVIE_ENTER: case PLAY_MOVIE_PREPARE: case PLAY_MOVIE_START: case PLAY_MOVIE_WAIT:
        case PLAY_MOVIE_NEIGHBOUR: case PLAY_MOVIE_LEAVE: case PLAY_MOVIE_CHG_STATE:
            // A request is out or a change of state is under way here. The held type is picked up
            // by the next entry that checks for one, or by leave_fin when the screen is already
            // leaving.
            return 0;
        case PLAY_MOVIE_NO_CONTENTS: case PLAY_MOVIE_INHIBIT:
            // Nothing plays: the server leaves playback at once.
            set_next(PLAY_MOVIE_LEAVE);
            shared_flag(1);
            return post_movie(ctx, QVT_MOVIE_LEAVE);
        default:
            // Set together with the stop: when playback has stopped, wait_stopped finds this state
            // and posts the leaving event.
            set_next(PLAY_MOVIE_LEAVE);
            request_stop();
            return post_movie(ctx, QVT_MOVIE_WAIT);
    }
}

// ---- entering, preparing, starting ---------------------------------------------------------------

int32_t enter_entry(const EvthContext* ctx) {
    play_log_in(200, "evth_play_movie_enter_entry");
    play_RecordState(ctx);
    app_PlayMng_SetMcrState(PLAY_MCR_MOVIE_ONE);
    // Makes app_MoviePlay_ClearPlane below do its work; with the flag still set from an earlier
    // visit it would return at once and the plane would not be cleared.
    s_mv.plane_ready = false;
    s_items = PlayMovieItems{};
    uint32_t mask = 0;
    int32_t r = app_MoviePlay_SelectCodecTypes(1, 0, &mask);
    // Clears an exit type left from the last visit. It has to happen before prepare_entry, which
    // would otherwise take the old type for a new one and leave at once.
    app_MoviePlay_InitModel();
    // Both conditions are needed: mask 0 with r 0 means that no codec type is playable, while a
    // failed query also leaves the mask at 0 and must not be reported as an empty card.
    if (r == 0 && mask == 0) return post_movie(ctx, QVT_MOVIE_NO_CONTENTS);
    app_MoviePlay_SetActive(1);
    if (app_MoviePlay_ClearPlane() != 0) play_log_err(5, PLAY_MOVIE_ENTER);
    // On success the state just waits; the answer QVT_MPR_PLAY_ENTER_FIN reaches enter_fin, which
    // goes on to the preparation.
    if (MPRSRV_PLAY_Enter() != 0) {
        play_log_err(1, 4);
        return post_movie(ctx, QVT_MOVIE_INHIBIT);
    }
    return 0;
}

int32_t enter_fin(const EvthContext* ctx) { return post_movie(ctx, QVT_MOVIE_PREPARE); }

int32_t prepare_entry(const EvthContext* ctx) {
    play_log_in(201, "evth_play_movie_prepare_entry");
    play_RecordState(ctx);
    app_MoviePlay_SetApoStatus();
    // Nothing plays at this point, being either not begun or already stopped, so the leaving event
    // is posted directly instead of going through exit_check with its stop and wait state.
    if (uint32_t held = app_MoviePlay_GetExitType(); held != 0) {
        set_next(PLAY_MOVIE_LEAVE);
        app_MoviePlay_SetExitType(held);
        shared_flag(1);
        return post_movie(ctx, QVT_MOVIE_LEAVE);
    }
    FileCtrlDriveInfo drive{};
    uint8_t number = APP_GetMountType() == 2 ? 1 : 0;
    // The first test that applies decides. A drive with status bit 0x80 set and no mount gives 4
    // and not 1, and a drive that could not be queried gives 7 whatever else is wrong. 0 means
    // that the preparation may go on.
    uint32_t kind = 0;
    if (FILE_CTRL_GetDriveInfo(number, &drive) != 0) kind = 7;
    else if ((drive.status & 0x80u) != 0) kind = 4;
    else if (drive.mount != 1) kind = 1;
    if (kind != 0) {
        play_SetDlgKind(kind);
        app_MoviePlay_SetExitType(25);
        set_next(PLAY_MOVIE_LEAVE);
        return post_movie(ctx, QVT_MOVIE_LEAVE);
    }
    uint32_t count = 0;
    // The count is asked for again at each preparation, so a movie deleted in the meantime is
    // reflected, and an empty list ends in the inhibit state instead of in a play request.
    if (MPRSRV_GetContentsCount(&count) != 0 || count == 0) return post_movie(ctx, QVT_MOVIE_INHIBIT);
    s_items.count = count;
    uint32_t id = 0;
    if (MPRSRV_GetCurrentContent(&id) != 0) play_log_err(1, 6);
    s_items.content_id = id;
    // The record arrives as QVT_MPR_CONTENT_INFO2_FIN and goes to prepare_info. If it cannot even
    // be asked for, the screen still reaches the ready state, with the picture muted and error
    // flag 2, from where the dials and arrows lead to the neighbouring movies.
    if (MPRSRV_PLAY_GetContentInfo2(&id) != 0) {
        play_log_err(1, 10);
        app_MoviePlay_SetErrorFlag(2);
        app_MoviePlay_SetYuvMute(1);
        return post_movie(ctx, QVT_MOVIE_READY);
    }
    return 0;
}

int32_t prepare_info(const EvthContext* ctx) {
    if (ctx == nullptr) return 1;
    play_RecordState(ctx);
    uint32_t record[kRecordWords] = {};
    // play_EventWord gives one word at a time, so the whole record is gathered first; the steps
    // below and items_from_record then work on the copy.
    for (int i = 0; i < static_cast<int>(kRecordWords); ++i) record[i] = play_EventWord(ctx, i);
    APP_LogInf(kPlayLog, kPlayLoc, 18, record[0], "16056");
    items_from_record(record);
    redraw();
    // The items are already updated and drawn, in their reduced form. No play request is sent for
    // a movie without information; the ready state shows the message instead.
    if (record[0] != 0) {
        app_MoviePlay_SetErrorFlag(2);
        app_MoviePlay_SetYuvMute(1);
        post_movie(ctx, QVT_MOVIE_READY);
        return 1;
    }
    // A setting that cannot be read counts as 0, which lets a wide movie have the wide layout;
    // only the value 1 turns it off.
    uint8_t wide_off = 0;
    if (evth_Stg_GetValue(kSettingWideImage, &wide_off) != 0) wide_off = 0;
    uint8_t flag = app_MoviePlay_IsWide(record[3], record[4]) && wide_off != 1 ? 1 : 0;
    DRAW_OSD_YuvLayoutSet(flag);
    // Asking for the pause speed is what makes the movie open standing on its first picture. The
    // server's answer reaches start_fin, which goes on to the ready state.
    MprsrvPlayMovieParam param{s_items.content_id, MPRSRV_PBSPEED_PAUSE, 0, 0, 0, 0, 0};
    APP_LogInf(kPlayLog, kPlayLoc, 18, s_items.content_id, "0x1100006A");
    if (MPRSRV_PLAY_PlayMovie(&param) != 0) play_log_err(1, 6);
    return post_movie(ctx, QVT_MOVIE_START);
}

// A refused play request is followed by a stop, and the way to the ready state then leads through
// start_stopped once the server has answered. The error flag stays at 1, so ready shows the
// message, keeps the picture muted and refuses SET.
int32_t start_fin(const EvthContext* ctx) {
    if (ctx == nullptr) return 1;
    uint32_t result = play_EventWord(ctx, 0);
    if (result == 0) {
        app_MoviePlay_SetErrorFlag(0);
        return post_movie(ctx, QVT_MOVIE_READY);
    }
    app_MoviePlay_SetErrorFlag(1);
    app_MoviePlay_SetYuvMute(1);
    request_stop();
    return 1;
}

int32_t start_stopped(const EvthContext* ctx) { return post_movie(ctx, QVT_MOVIE_READY); }

// ---- ready, playing, the trick speeds -------------------------------------------------------------

int32_t delete_key(const EvthContext* ctx);

int32_t ready_entry(const EvthContext* ctx) {
    play_log_in(202, "evth_play_movie_ready_entry");
    play_RecordState(ctx);
    app_MoviePlay_SetApoStatus();
    if (exit_check(ctx) != 0) return 3;
    // The mute is lifted only for a movie that opened. The failure paths set it together with the
    // error flag, and it stays until a later movie succeeds.
    if (app_MoviePlay_GetErrorFlag() == 0) app_MoviePlay_SetYuvMute(0);
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
    redraw();
    shared_flag(0);
    // Opened to delete the movie: its delete starts at once.
    if (app_PlayMng_GetSubMode() == 4) {
        // Cleared first, because the ready state is entered again after the delete or its refusal,
        // and the delete would otherwise start by itself a second time.
        app_PlayMng_SetSubMode(0);
        return delete_key(ctx);
    }
    return 0;
}

// The entry for normal play, pause and all the trick speeds. The picture was unmuted in the ready
// state, so the mute is left alone here.
int32_t running_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    app_MoviePlay_SetApoStatus();
    if (exit_check(ctx) != 0) return 3;
    redraw();
    shared_flag(0);
    return 0;
}

// SET while choosing movies to delete or protect: the movie shown is marked, or its mark taken
// away; a refusal shows its dialog over the movie.
int32_t mark_movie(const EvthContext* ctx) {
    beep(23, 3);
    uint32_t result = evth_play_select_ToggleContent(s_items.content_id, s_items.protect);
    // These two results have a dialog of their own to show. Any other result that is not 0 is
    // passed back without one.
    if (result == 1286 || result == 1290) {
        // Lets the delete's dialog states bring the screen back: with stopped false, delete_close
        // returns to the state the key was pressed in.
        s_del = MovieDelete{cur_state(), false};
        play_SetDeleteDlg(static_cast<uint16_t>(result));
        // Noted for delete_error_key: a dialog opened with SET is not closed by the delete key.
        play_SetDlgOpenKey(QVT_KEY_SET);
        return post_movie(ctx, QVT_ERROR_DIALOG_START);
    }
    if (result != 0) return static_cast<int32_t>(result);
    redraw();
    return 0;
}

int32_t ready_set(const EvthContext* ctx) {
    const uint32_t mode = evth_play_select_GetMode();
    if (mode == PLAY_SEL_DELETE || mode == PLAY_SEL_PROTECT) return mark_movie(ctx);
    // With an error flag set there is no movie standing ready behind the message, so SET must not
    // send a speed change.
    if (app_MoviePlay_GetErrorFlag() != 0) return 3;
    beep(28, 3);
    DRAW_OSD_YuvLayoutSet(1);
    return speed_change(ctx, PLAY_MOVIE_PLAY, MPRSRV_PBSPEED_NORMAL);
}

// The speed keys of each state: {state, event, next state, code}.
struct SpeedKey {
    uint32_t state, event, next, code;
};
// Searched by state and event together; a pair without a row does nothing, as with turning the
// dial further in the direction already running. SET at a slow speed goes back to pause and not to
// normal play. While paused the arrows are missing here because the pause table gives them to
// neighbour_key.
const SpeedKey kSpeedKeys[] = {
    {PLAY_MOVIE_PLAY, QVT_KEY_SET, PLAY_MOVIE_PAUSE, MPRSRV_PBSPEED_PAUSE},
    {PLAY_MOVIE_PLAY, 3401, PLAY_MOVIE_CUE, MPRSRV_PBSPEED_CUE},
    {PLAY_MOVIE_PLAY, 3402, PLAY_MOVIE_REV, MPRSRV_PBSPEED_REV},
    {PLAY_MOVIE_PLAY, QVT_KEY_RIGHT_ON, PLAY_MOVIE_CUE, MPRSRV_PBSPEED_CUE},
    {PLAY_MOVIE_PLAY, QVT_KEY_LEFT_ON, PLAY_MOVIE_REV, MPRSRV_PBSPEED_REV},
    {PLAY_MOVIE_PAUSE, QVT_KEY_SET, PLAY_MOVIE_PLAY, MPRSRV_PBSPEED_NORMAL},
    {PLAY_MOVIE_PAUSE, 3401, PLAY_MOVIE_SLOW_FWD, MPRSRV_PBSPEED_SLOW_P},
    {PLAY_MOVIE_PAUSE, 3402, PLAY_MOVIE_SLOW_REV, MPRSRV_PBSPEED_SLOW_M},
    {PLAY_MOVIE_REV, QVT_KEY_SET, PLAY_MOVIE_PLAY, MPRSRV_PBSPEED_NORMAL},
    {PLAY_MOVIE_REV, 3401, PLAY_MOVIE_CUE, MPRSRV_PBSPEED_CUE},
    {PLAY_MOVIE_REV, QVT_KEY_RIGHT_ON, PLAY_MOVIE_CUE, MPRSRV_PBSPEED_CUE},
    {PLAY_MOVIE_CUE, QVT_KEY_SET, PLAY_MOVIE_PLAY, MPRSRV_PBSPEED_NORMAL},
    {PLAY_MOVIE_CUE, 3402, PLAY_MOVIE_REV, MPRSRV_PBSPEED_REV},
    {PLAY_MOVIE_CUE, QVT_KEY_LEFT_ON, PLAY_MOVIE_REV, MPRSRV_PBSPEED_REV},
    {PLAY_MOVIE_SLOW_REV, QVT_KEY_SET, PLAY_MOVIE_PAUSE, MPRSRV_PBSPEED_PAUSE},
    {PLAY_MOVIE_SLOW_REV, 3401, PLAY_MOVIE_SLOW_FWD, MPRSRV_PBSPEED_SLOW_P},
    {PLAY_MOVIE_SLOW_FWD, QVT_KEY_SET, PLAY_MOVIE_PAUSE, MPRSRV_PBSPEED_PAUSE},
    {PLAY_MOVIE_SLOW_FWD, 3402, PLAY_MOVIE_SLOW_REV, MPRSRV_PBSPEED_SLOW_M},
};

int32_t speed_key(const EvthContext* ctx) {
    if (ctx == nullptr) return 1;
    uint32_t event = ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
    uint32_t state = cur_state();
    for (const SpeedKey& k : kSpeedKeys) {
        if (k.state == state && k.event == event) {
            // Only a key pressed while paused is heard; in the other states of the table the movie
            // is running.
            if (state == PLAY_MOVIE_PAUSE) beep(29, event == QVT_KEY_SET ? 3 : 7);
            // Example: paused, dial event 3401. The row gives PLAY_MOVIE_SLOW_FWD and the forward
            // slow speed; speed_change records the state, sends the speed and posts
            // QVT_MOVIE_WAIT. When the server reports the change, wait_speed posts
            // QVT_MOVIE_SLOW_FWD.
            return speed_change(ctx, k.next, k.code);
        }
    }
    return 3;
}

// Right and left (and the dial in the ready and error states): the neighbouring movie.
int32_t neighbour_key(const EvthContext* ctx) {
    if (ctx == nullptr) return 1;
    uint32_t event = ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
    bool forward = event == QVT_KEY_RIGHT_ON || event == QVT_KEY_RIGHT_REP || event == 3401;
    key_sound(forward ? 7 : 6);
    // An event that is not one of the three forward ones counts as backward, so a table must send
    // only stepping keys here. The value is used after the stop: wait_stopped leads to
    // neighbour_entry, which moves by it and prepares that movie.
    s_mv.step = forward ? 1 : -1;
    set_next(PLAY_MOVIE_NEIGHBOUR);
    request_stop();
    return post_movie(ctx, QVT_MOVIE_WAIT);
}

// The play key while a movie runs: stop, then prepare it again (paused on its first picture).
int32_t stop_key(const EvthContext* ctx) {
    key_sound(0);
    set_next(PLAY_MOVIE_PREPARE);
    request_stop();
    return post_movie(ctx, QVT_MOVIE_WAIT);
}

// The server's end of playback while the movie runs.
int32_t pb_end(const EvthContext* ctx) {
    if (ctx == nullptr) return 1;
    // Reasons 0, 8 and 9 are ordinary ends. 9 puts the position at the beginning of the movie, as
    // after running backwards; the other two put it at the total.
    uint32_t reason = play_EventWord(ctx, 0);
    uint32_t total = s_items.total;
    if (reason == 0 || reason == 8 || reason == 9) {
        s_items.position = reason == 9 ? 0 : total;
        set_next(PLAY_MOVIE_END);
        // The current state is changed by hand before the event is posted, so the drawing
        // requested next already shows the end state with its final position.
        app_PlayMng_SetCurState(PLAY_MOVIE_END);
        redraw();
        return post_movie(ctx, QVT_MOVIE_END);
    }
    APP_LogInf(kPlayLog, kPlayLoc, 18, reason, "16554");
    // Another reason means that playback broke off. The stop is still requested, and wait_stopped
    // posts QVT_MOVIE_ERROR after the answer because the next state is the error state.
    app_MoviePlay_SetErrorFlag(1);
    set_next(PLAY_MOVIE_ERROR);
    request_stop();
    post_movie(ctx, QVT_MOVIE_WAIT);
    return 1;
}

// ---- the end state, the neighbour, the volume -----------------------------------------------------

int32_t end_timer_cb(uint8_t number) { return play_TimerExpired(&s_mv.end_timer, number, kAppEventEndTimer); }

int32_t end_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    app_MoviePlay_SetApoStatus();
    // Stopped before the exit check, so that a timer from an earlier entry is not left running
    // when the screen leaves at once.
    play_TimerStop(&s_mv.end_timer);
    if (exit_check(ctx) != 0) return 3;
    redraw();
    // The end picture stands until this timer expires or SET is pressed; both lead to end_again.
    play_TimerStart(&s_mv.end_timer, 50, end_timer_cb);
    shared_flag(1);
    return 0;
}

int32_t end_again(const EvthContext* ctx) {
    // The check applies to the timer event alone; SET comes here too and is accepted as it is. An
    // expiry can already be queued when its timer is stopped, and must not restart the movie
    // later.
    if (ctx != nullptr && ctx->params[0] == static_cast<int32_t>(QVT_MOVIE_END_TIMER) &&
        !play_TimerIsCurrent(&s_mv.end_timer, ctx)) {
        return 0;  // a stale expiry
    }
    // When SET was first, the timer is still running. Stopping it keeps its expiry from asking for
    // a second stop and preparation.
    play_TimerStop(&s_mv.end_timer);
    set_next(PLAY_MOVIE_PREPARE);
    request_stop();
    return post_movie(ctx, QVT_MOVIE_WAIT);
}

// Moves the server's own current content. prepare_entry then asks the server which movie is
// current, so no content number has to be handed from one state to the next.
int32_t neighbour_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    app_MoviePlay_SetApoStatus();
    if (MPRSRV_SetCurrentContent(s_mv.step) != 0) play_log_err(1, static_cast<uint32_t>(s_mv.step));
    return post_movie(ctx, QVT_MOVIE_PREPARE);
}

int32_t volume_open(const EvthContext* ctx) {
    if (APP_GetOutputSignalType() != 0) return 3;  // the speaker is the panel's
    key_sound(5);
    uint8_t v = kVolumeMin;
    // An unreadable setting becomes 16. The limits after it bring a stored 30 to 23 and a stored 0
    // to 16, so volume_step starts inside its range.
    if (evth_Stg_GetValue(kSettingVolume, &v) != 0) v = kVolumeMin;
    if (v < kVolumeMin) v = kVolumeMin;
    if (v > kVolumeMax) v = kVolumeMax;
    s_mv.volume = s_mv.volume_backup = v;
    // The role is stored and not the state, so a slideshow's adjuster also goes back by one of the
    // ordinary movie states, which is what the wait handlers and the display texts compare with.
    s_mv.volume_return = cur_role();
    set_next(PLAY_MOVIE_VOLUME);
    // No server request is involved, so nothing would wake the wait state. The second event does
    // that: it reaches the wait state's speed handler, which finds PLAY_MOVIE_VOLUME as the next
    // state and posts QVT_MOVIE_VOLUME. The two must be posted in this order.
    post_movie(ctx, QVT_MOVIE_WAIT);
    return post_movie(ctx, QVT_MOVIE_VOLUME_CHG);
}

int32_t volume_entry(const EvthContext* ctx) {
    // app_MoviePlay_SetApoStatus does not know the slideshow's states and would report 0 for them;
    // the slideshow reports its status through slide_status for its whole run.
    if (!in_slideshow()) app_MoviePlay_SetApoStatus();
    if (exit_check(ctx) != 0) return 3;
    // The next state points back to the state the adjuster was opened from for as long as the
    // adjuster is up.
    set_next(s_mv.volume_return);
    play_RecordState(ctx);
    redraw();
    return 0;
}

int32_t volume_step(const EvthContext* ctx) {
    if (ctx == nullptr) return 1;
    uint32_t event = static_cast<uint32_t>(ctx->params[0]);
    bool up = event == QVT_KEY_UP_ON || event == QVT_KEY_UP_REP || event == 3401;
    key_sound(up ? 4 : 5);
    if (up && s_mv.volume < kVolumeMax) ++s_mv.volume;
    if (!up && s_mv.volume > kVolumeMin) --s_mv.volume;
    // Stored at each step and not only at SET, which is why volume_set has nothing to save and
    // volume_cancel has to write the old value back.
    if (evth_Stg_SetValue(kSettingVolume, s_mv.volume) != 0) play_log_err(1, s_mv.volume);
    redraw();
    return 0;
}

int32_t volume_back(const EvthContext* ctx) {
    set_next(s_mv.volume_return);
    post_movie(ctx, QVT_MOVIE_WAIT);
    return post_movie(ctx, QVT_MOVIE_VOLUME_CHG);
}

int32_t volume_set(const EvthContext* ctx) {
    key_sound(3);
    return volume_back(ctx);
}

int32_t volume_cancel(const EvthContext* ctx) {
    key_sound(1);
    // The old value is stored and drawn before the way back begins, so the state returned to finds
    // the restored volume.
    s_mv.volume = s_mv.volume_backup;
    if (evth_Stg_SetValue(kSettingVolume, s_mv.volume) != 0) play_log_err(1, s_mv.volume);
    redraw();
    return volume_back(ctx);
}

// ---- the wait state -------------------------------------------------------------------------------

uint32_t scene_event_of(uint32_t next, bool forced) {
    // Turns the recorded next state into the event that enters it. When the wait is forced to an
    // end, the running speeds and the volume adjuster all become pause, while ready, end and error
    // stay what they are.
    switch (next) {
        case PLAY_MOVIE_READY: return QVT_MOVIE_READY;
        case PLAY_MOVIE_PLAY: return forced ? QVT_MOVIE_PAUSE : QVT_MOVIE_PLAY;
        case PLAY_MOVIE_PAUSE: return QVT_MOVIE_PAUSE;
        case PLAY_MOVIE_REV: return forced ? QVT_MOVIE_PAUSE : QVT_MOVIE_REV;
        case PLAY_MOVIE_CUE: return forced ? QVT_MOVIE_PAUSE : QVT_MOVIE_CUE;
        case PLAY_MOVIE_SLOW_REV: return forced ? QVT_MOVIE_PAUSE : QVT_MOVIE_SLOW_REV;
        case PLAY_MOVIE_SLOW_FWD: return forced ? QVT_MOVIE_PAUSE : QVT_MOVIE_SLOW_FWD;
        case PLAY_MOVIE_END: return QVT_MOVIE_END;
        case PLAY_MOVIE_VOLUME: return forced ? QVT_MOVIE_PAUSE : QVT_MOVIE_VOLUME;
        case PLAY_MOVIE_ERROR: return QVT_MOVIE_ERROR;
        // 0 for the states reached through a stop, such as leave, prepare and neighbour.
        // wait_speed then posts nothing, and a late speed answer cannot enter them before
        // wait_stopped sees playback stopped.
        default: return 0;
    }
}

int32_t delete_open(const EvthContext* ctx);

int32_t wait_speed(const EvthContext* ctx) {
    if (ctx == nullptr) return 1;
    uint32_t event = static_cast<uint32_t>(ctx->params[0]);
    if (event == QVT_MPR_CHG_SPEED_FIN && play_EventWord(ctx, 0) != 0) {
        // A refused speed change: the movie stays where it was.
        APP_LogInf(kPlayLog, kPlayLoc, 18, play_EventWord(ctx, 0), "16054");
    }
    // The delete key asked for the pause under this next state. The movie now stands still, so the
    // next state is put back to the one the key was pressed in and the dialog is chosen.
    if (next_state() == PLAY_MOVIE_DEL_ASK) {
        set_next(s_del.from);
        return delete_open(ctx);
    }
    uint32_t to = scene_event_of(next_state(), event == QVT_MOVIE_FORCE);
    return to != 0 ? post_movie(ctx, to) : 0;
}

// Covers the destinations that need playback to be over. Any other next state belongs to a speed
// change, and a stop answer does not move it on.
int32_t wait_stopped(const EvthContext* ctx) {
    switch (next_state()) {
        case PLAY_MOVIE_LEAVE: return post_movie(ctx, QVT_MOVIE_LEAVE);
        case PLAY_MOVIE_PREPARE: return post_movie(ctx, QVT_MOVIE_PREPARE);
        case PLAY_MOVIE_NEIGHBOUR: return post_movie(ctx, QVT_MOVIE_NEIGHBOUR);
        case PLAY_MOVIE_ERROR: return post_movie(ctx, QVT_MOVIE_ERROR);
        default: return 0;
    }
}

// The end of playback while the wait state waits for a speed change: as in the running states,
// without the stop.
int32_t wait_pb_end(const EvthContext* ctx) {
    if (ctx == nullptr) return 1;
    uint32_t reason = play_EventWord(ctx, 0);
    if (reason == 0 || reason == 8 || reason == 9) {
        s_items.position = reason == 9 ? 0 : s_items.total;
        // Replaces the destination of the speed change that was being waited for: the movie is
        // over, so its speed no longer matters.
        set_next(PLAY_MOVIE_END);
        return post_movie(ctx, QVT_MOVIE_END);
    }
    APP_LogInf(kPlayLog, kPlayLoc, 18, reason, "16554");
    app_MoviePlay_SetErrorFlag(1);
    set_next(PLAY_MOVIE_ERROR);
    post_movie(ctx, QVT_MOVIE_ERROR);
    return 1;
}

// ---- leaving ---------------------------------------------------------------------------------------

int32_t leave_entry(const EvthContext* ctx) {
    play_log_in(203, "evth_play_movie_leave_entry");
    play_RecordState(ctx);
    app_MoviePlay_SetApoStatus();
    // The screen may leave while the end state's timer is still running; its expiry must not
    // arrive in whatever comes next.
    play_TimerStop(&s_mv.end_timer);
    // From here on an HDMI change is neither acted on nor recorded, since the screen is already on
    // its way out.
    app_MoviePlay_SetActive(0);
    if (MPRSRV_PLAY_Exit() != 0) {
        // No exit will be answered: go on as if it had been.
        play_log_err(1, 5);
        return post_movie(ctx, QVT_MPR_PLAY_EXIT_FIN);
    }
    return 0;
}

int32_t leave_fin(const EvthContext* ctx) {
    // An HDMI change does not go through evth_play_cmn_GoChgStateProc here but straight to the
    // change state, which passes the exit type on itself. The flag decides this even if a more
    // urgent type, say 23, has replaced 34 in the meantime.
    if (app_MoviePlay_GetHdmiFlag() == 1) return post_movie(ctx, QVT_MOVIE_CHG_STATE);
    uint32_t type = app_MoviePlay_GetExitType();
    // The types that have a destination. Anything else, including 0 for no recorded exit, becomes
    // 24.
    bool known = (type >= 1 && type <= 13) || (type >= 21 && type <= 23) || type == 25 || (type >= 34 && type <= 38);
    if (!known) type = 24;  // nowhere to go: the playback top again
    // The next visit has to paint and show its plane afresh; what is on the panel by then is not
    // this screen's.
    s_mv.plane_ready = false;
    return evth_play_cmn_GoChgStateProc(ctx, type);
}

int32_t chg_state_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    app_MoviePlay_SetApoStatus();
    dlg_EraseGuide();
    view_SuspendDraw();
    APP_SetScreenStateBit(0x80000000u, 1);
    app_MoviePlay_SetYuvMute(0);
    view_HideOSD_Movie();
    // Only the HDMI path arrives here without the type having been handed over by leave_fin. The
    // flag is cleared at the same time, so the change is carried out once.
    if (app_MoviePlay_GetHdmiFlag() == 1) {
        app_MoviePlay_ClearHdmiFlag();
        play_SetChgStateType(app_MoviePlay_GetExitType());
    }
    int32_t r = evth_play_cmn_chgStateProc_entry(ctx);
    if (r != 0) play_log_err(15, static_cast<uint32_t>(r));
    return r;
}

// The states without a movie: the no-movie, error and inhibit states.
int32_t still_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    if (!in_slideshow()) app_MoviePlay_SetApoStatus();
    uint32_t state = cur_role();
    // The inhibit state is left out because an exit held there is not taken on entry: its redraw
    // events 4181 and 4182 leave by the held type. There is also no playback that exit_check would
    // have to stop.
    if (state != PLAY_MOVIE_INHIBIT && exit_check(ctx) != 0) return 3;
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
    // No picture belongs to these states, so whatever the decoder last showed is muted behind the
    // message.
    app_MoviePlay_SetYuvMute(1);
    redraw();
    return 0;
}

// ---- the leaving events ----------------------------------------------------------------------------

bool recording_refused() {
    // The shooting keys the common table raised from the capture keys 3851-3855 are not ours.
    return evth_GetOneShotFlag() != 0;
}

int32_t power_off(const EvthContext* ctx) { return leave_with(ctx, 23); }
int32_t usb_in_movie(const EvthContext* ctx) {
    // Two events share this handler. The server's notice carries a status, and 0 is not a reason
    // to leave; QVT_USB_IN counts as it is.
    if (ctx != nullptr && ctx->params[0] == static_cast<int32_t>(QVT_MPR_USB_STAT) && play_EventWord(ctx, 0) == 0) return 3;
    return leave_with(ctx, 21);
}
int32_t medium_out(const EvthContext* ctx) {
    // Status 1 in the server's notice is ignored. Any other status, and an unmount, leave with
    // dialog kind 1 set for the screen that follows.
    if (ctx != nullptr && ctx->params[0] == static_cast<int32_t>(QVT_MPR_CHG_MEDIA_STAT) && play_EventWord(ctx, 0) == 1) return 3;
    play_SetDlgKind(1);
    return leave_with(ctx, 25);
}
// Sets the flag besides the exit type: the type says where to go, the flag makes leave_fin take
// the way through the change state.
int32_t hdmi_change(const EvthContext* ctx) {
    if (app_MoviePlay_IsActive() == 0) return 3;
    app_MoviePlay_SetHdmiFlag(1);
    return leave_with(ctx, 34);
}
int32_t go_repair(const EvthContext* ctx) { return leave_with(ctx, 38); }
int32_t go_rec(const EvthContext* ctx) {
    if (recording_refused()) return 3;
    return leave_with(ctx, 1);
}
int32_t go_rec_movie(const EvthContext* ctx) { return leave_with(ctx, 6); }
int32_t go_index(const EvthContext* ctx) {
    key_sound(5);
    // 37 while movies are being marked for deletion or protection, so that the selection's index
    // is returned to, otherwise 35.
    return leave_with(ctx, evth_play_select_IsMarkMode() == 1 ? 37 : 35);
}
int32_t go_slideshow(const EvthContext* ctx) {
    uint32_t count = 0;
    // An empty list, or one that cannot be counted, keeps the screen where it is.
    if (MPRSRV_GetContentsCount(&count) != 0 || count == 0) return 3;
    dlg_EraseGuide();
    return leave_with(ctx, 36);
}
int32_t go_menu(const EvthContext* ctx) {
    key_sound(1);
    return leave_with(ctx, 12);
}
int32_t go_cec_menu(const EvthContext* ctx) {
    dlg_EraseGuide();
    return leave_with(ctx, 10);
}
int32_t play_key(const EvthContext* ctx) {
    if (recording_refused()) return 3;
    key_sound(0);
    return leave_with(ctx, 1);
}
// The auto power off: in the ready, paused, no-movie and error states, and in the volume
// adjuster only when it returns to the paused state. The slow speeds share the paused state's
// keys, but a movie runs there: the camera stays on as while it plays.
int32_t apo(const EvthContext* ctx) {
    if (cur_role() == PLAY_MOVIE_SLOW_REV || cur_role() == PLAY_MOVIE_SLOW_FWD) return 0;
    if (cur_role() == PLAY_MOVIE_VOLUME && s_mv.volume_return != PLAY_MOVIE_PAUSE) return 3;
    return leave_with(ctx, 23);
}
int32_t disp_key(const EvthContext*) {
    key_sound(4);
    // Switches between 1 and 16, and any other value goes to 1. The display texts take 1 as the
    // compact list and everything else as the full one.
    play_SetdispTypeOnePlay(play_GetOnePlayDispType() == 1 ? 16 : 1);
    redraw();
    return 0;
}
int32_t battery_redraw(const EvthContext*) {
    redraw();
    return 0;
}

// While a request is out only the exit types are recorded (the next entry acts on them).
int32_t record_apo(const EvthContext*) {
    if (cur_role() == PLAY_MOVIE_VOLUME && s_mv.volume_return != PLAY_MOVIE_PAUSE) return 3;
    app_MoviePlay_SetExitType(23);
    return 0;
}
// Uses the same conditions and exit types as power_off, usb_in_movie, medium_out, hdmi_change and
// the others, but starts nothing. The two sets have to be changed together, or an event would mean
// something else while a request is out. A result other than 0 says that nothing was recorded,
// which delete_dialog_leave relies on.
int32_t record_exit(const EvthContext* ctx) {
    if (ctx == nullptr) return 1;
    switch (static_cast<uint32_t>(ctx->params[0])) {
        case QVT_SW_PWER_OFF: app_MoviePlay_SetExitType(23); return 0;
        case QVT_USB_IN: app_MoviePlay_SetExitType(21); return 0;
        case QVT_MPR_USB_STAT:
            if (play_EventWord(ctx, 0) == 0) return 3;
            app_MoviePlay_SetExitType(21);
            return 0;
        case QVT_MPR_CHG_MEDIA_STAT:
            if (play_EventWord(ctx, 0) == 1) return 3;
            // A status other than 1 is treated as an unmount: same dialog kind, same exit type.
            [[fallthrough]];
        case QVT_DRV_UNMOUNT:
            play_SetDlgKind(1);
            app_MoviePlay_SetExitType(25);
            return 0;
        case 3803: case 3804:
            if (app_MoviePlay_IsActive() == 0) return 3;
            app_MoviePlay_SetHdmiFlag(1);
            app_MoviePlay_SetExitType(34);
            return 0;
        case 4310: app_MoviePlay_SetExitType(38); return 0;
        case 3901:
            if (recording_refused()) return 3;
            app_MoviePlay_SetExitType(1);
            return 0;
        case 3903: app_MoviePlay_SetExitType(6); return 0;
        default: return 3;
    }
}

// ---- deleting the movie shown ---------------------------------------------------------------------

constexpr uint16_t kMovieDlgNone = 4096, kMovieDlgDeleteOne = 1280, kMovieDlgDeleteFromJump = 1301, kMovieDlgProtected = 1286;
constexpr uint16_t kMovieDlgRecording = 3586, kMovieDlgCardError = 2819, kMovieDlgProgress = 1536;

// Where the screen goes after the delete's dialogs: the movie prepared again once playback was
// stopped (the deleted one's neighbour, or no movies), else paused where it was.
uint32_t delete_back_event() {
    if (s_del.stopped) return QVT_MOVIE_PREPARE;
    switch (s_del.from) {
        case PLAY_MOVIE_READY: return QVT_MOVIE_READY;
        case PLAY_MOVIE_ERROR: return QVT_MOVIE_ERROR;
        // The key may have been pressed at any running speed, but the dialog opened only after the
        // movie was paused, so pause is the state to go back to.
        default: return QVT_MOVIE_PAUSE;
    }
}

// The delete's dialog for the movie shown: the card's inhibit, a camera recording, a protected
// movie (its protection item 0), else the question.
int32_t delete_open(const EvthContext* ctx) {
    play_log_in(204, "evth_play_movie_delete_open");
    // The card's own inhibit comes first, since it applies whatever the movie is like. It opens
    // through the certificate event, which shares its key handling with the error dialogs.
    uint16_t inhibit = evth_play_delete_GetInhibitDlg();
    if (inhibit != kMovieDlgNone) {
        play_SetDeleteDlg(inhibit);
        // With no opening key recorded, the delete key does not close this dialog; SET and MENU
        // do.
        play_SetDlgOpenKey(0);
        return post_movie(ctx, QVT_CERT_DIALOG_START);
    }
    // Bit 0 stands for a recording in progress and outranks the protection: a protected movie
    // during a recording gives the recording dialog.
    if ((EVNT_STAT_GetAppActForRec() & 1u) != 0 || s_items.protect == 0) {
        play_SetDeleteDlg((EVNT_STAT_GetAppActForRec() & 1u) != 0 ? kMovieDlgRecording : kMovieDlgProtected);
        play_SetDlgOpenKey(QVT_KEY_DEL);
        return post_movie(ctx, QVT_ERROR_DIALOG_START);
    }
    play_SetDeleteDlg(play_GetJumpKind() == 4 ? kMovieDlgDeleteFromJump : kMovieDlgDeleteOne);
    return post_movie(ctx, QVT_SELECT_DIALOG_START);
}

// The delete key: the movie pauses first (through the wait state), then the dialog opens; in the
// error state nothing plays and it opens at once.
int32_t delete_key(const EvthContext* ctx) {
    key_sound(2);
    s_del = MovieDelete{cur_state(), false};
    if (app_MoviePlay_GetErrorFlag() != 0) {
        set_next(cur_state());
        return delete_open(ctx);
    }
    // A movie that is already paused takes this way too. PLAY_MOVIE_DEL_ASK is only a mark for
    // wait_speed, which replaces it by the state in s_del before it opens the dialog.
    return speed_change(ctx, PLAY_MOVIE_DEL_ASK, MPRSRV_PBSPEED_PAUSE);
}

int32_t delete_dialog_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    redraw();
    if (evth_play_delete_dispDialog() != 0) play_log_err(17, play_GetDeleteDlg());
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
    return 0;
}

int32_t delete_close(const EvthContext* ctx) {
    dlg_EraseRequest(1);
    dlg_EraseRequest(8);
    play_SetDeleteDlg(kMovieDlgNone);
    play_SetDlgOpenKey(0);
    return post_movie(ctx, delete_back_event());
}

// An error dialog closes with the key that opened it, SET or MENU.
int32_t delete_error_key(const EvthContext* ctx) {
    if (ctx != nullptr && static_cast<uint32_t>(ctx->params[0]) == QVT_KEY_DEL && play_GetDlgOpenKey() != QVT_KEY_DEL) return 0;
    return delete_close(ctx);
}

// A leaving event in a dialog: recorded, the dialog closed; the state entered next leaves. The
// HDMI cable's change switches the output at once (the HDMI change process) and leaves the
// dialog up; the change's exit is held for the next entry.
constexpr uint32_t QVT_HDMI_INOUT_PROC_START = 13000;
int32_t delete_dialog_leave(const EvthContext* ctx) {
    if (ctx == nullptr) return 1;
    uint32_t event = static_cast<uint32_t>(ctx->params[0]);
    if (event == 3803 || event == 3804) {
        APP_SetHdmiOutState(2);
        app_MoviePlay_SetExitType(34);
        return post_movie(ctx, QVT_HDMI_INOUT_PROC_START);
    }
    // Closing the dialog is enough to leave. For example power off in the question over a paused
    // movie: 23 is recorded, delete_close posts QVT_MOVIE_PAUSE, and running_entry finds the held
    // type and stops playback. An event that was not recorded leaves the dialog up.
    if (record_exit(ctx) != 0) return 3;
    return delete_close(ctx);
}
int32_t delete_dialog_redraw(const EvthContext* ctx) {
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
    return 0;
}

// The question's yes: playback stops, the delete runs once the server has stopped.
int32_t delete_yes(const EvthContext* ctx) {
    dlg_EraseRequest(1);
    // From now on the way back is a new preparation, even when the delete fails and its error
    // dialog is closed, because there is no longer a playback to return to.
    s_del.stopped = true;
    // The delete itself does not start here. The progress state has its own row for the stop
    // answer, and delete_stopped starts the delete from there.
    set_next(PLAY_MOVIE_DEL_PROGRESS);
    request_stop();
    return post_movie(ctx, QVT_PROGRESS_START);
}

int32_t delete_progress_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    uint32_t percent = 0;
    // A progress that cannot be read, or one of 100 or more, starts the bar at 0, so it is not
    // drawn full before the delete has done its work.
    if (MPRSRV_PB_INFO_GetProgress(&percent) != 0 || percent >= 100) percent = 0;
    return dlg_DrawReq_ProgBar(kMovieDlgProgress, percent);
}

// Takes the progress bar away before the error dialog opens. Since playback was stopped for the
// delete, closing that dialog prepares the movie that is current then.
int32_t delete_failed(const EvthContext* ctx, uint32_t result) {
    play_log_err(15, result);
    dlg_EraseRequest(1);
    play_SetDeleteDlg(kMovieDlgCardError);
    play_SetDlgOpenKey(0);
    return post_movie(ctx, QVT_ERROR_DIALOG_START);
}

// Playback stopped: the current movie alone in the server's content list, deleted by its date.
int32_t delete_stopped(const EvthContext* ctx) {
    // Only starts the delete; its result comes as QVT_MPR_DELETE_FIN to delete_done_movie. A
    // delete that cannot be started is reported in the same way, with result 1.
    if (evth_play_delete_MovieOne() != 0) return delete_failed(ctx, 1);
    return 0;
}

// The delete's end: the bar full, then the next movie prepared; a failure gives the card's error.
int32_t delete_done_movie(const EvthContext* ctx) {
    uint32_t result = play_EventWord(ctx, 0);
    dlg_DrawReq_ProgBar(kMovieDlgProgress, 100);
    if (result != 0) return delete_failed(ctx, result);
    dlg_EraseRequest(1);
    play_SetDeleteDlg(kMovieDlgNone);
    return post_movie(ctx, QVT_MOVIE_PREPARE);
}

// ---- the handler tables ----------------------------------------------------------------------------

#define MOVIE_ITEM_ROWS(H) {QVT_MPR_PB_TIME, H}, {QVT_MPR_CHG_ENTRYID, H}, {16553, H}, {QVT_MPR_ARI_DATA_SET, H}, \
    {16556, H}, {16557, H}

// The rows shared by the states that wait for the server or a timer. A leaving event is recorded
// and not acted on, the items go on being updated, and the keys listed are swallowed so that none
// of them starts a second request on top of the one that is out. A state's own table names this
// one as its fallback.
const EvthHandlerRow kTransitRows[] = {
    {QVT_SW_PWER_OFF, record_exit}, {QVT_USB_IN, record_exit}, {QVT_MPR_USB_STAT, record_exit},
    {QVT_MPR_CHG_MEDIA_STAT, record_exit}, {QVT_DRV_UNMOUNT, record_exit}, {3803, record_exit},
    {3804, record_exit}, {4310, record_exit}, {3901, record_exit}, {3903, record_exit}, {4041, record_apo},
    MOVIE_ITEM_ROWS(evth_play_movie_items),
    // The keys wait for the answer.
    {QVT_KEY_SET, evth_Nothing}, {QVT_KEY_PLAY, evth_Nothing}, {QVT_KEY_MENU, evth_Nothing},
    {QVT_KEY_DEL, evth_Nothing}, {QVT_KEY_UP_ON, evth_Nothing}, {QVT_KEY_DOWN_ON, evth_Nothing},
    {QVT_KEY_LEFT_ON, evth_Nothing}, {QVT_KEY_RIGHT_ON, evth_Nothing}, {3401, evth_Nothing},
    {3402, evth_Nothing}, {QVT_KEY_DISP, evth_Nothing}, {QVT_KEY_EV_ON, evth_Nothing},
};
const EvthHandlerTable kTransit = evth_Table(kTransitRows);

// The events every key-handling state shares: the leaving events, the display, the remote
// keys, the battery redraws, the server's notices.
const EvthHandlerRow kMovieEventRows[] = {
    {QVT_SW_PWER_OFF, power_off}, {QVT_USB_IN, usb_in_movie}, {QVT_MPR_USB_STAT, usb_in_movie},
    {QVT_MPR_CHG_MEDIA_STAT, medium_out}, {QVT_DRV_UNMOUNT, medium_out}, {3803, hdmi_change},
    {3804, hdmi_change}, {4310, go_repair}, {3901, go_rec}, {3903, go_rec_movie},
    {QVT_KEY_DISP, disp_key}, {3703, disp_key}, {QVT_KEY_RMCN_SLIDESHOW, go_slideshow}, {3766, go_slideshow},
    {3705, go_index}, {3763, go_index}, {3761, go_cec_menu}, {3762, go_cec_menu},
    {3805, battery_redraw}, {3806, battery_redraw}, {4024, battery_redraw}, {QVT_BATTERY_PREEND, battery_redraw},
    {QVT_BATTERY_CHANGE, battery_redraw}, {4192, battery_redraw}, {4193, battery_redraw},
    MOVIE_ITEM_ROWS(evth_play_movie_items),
    // The index key of the single image is the movie index here.
    {QVT_KEY_EV_ON, go_index},
};
const EvthHandlerTable kMovieEvents = evth_Table(kMovieEventRows, &play_RmcnKeyTbl);

const EvthHandlerRow kEnterRows[] = {{EVTH_EVENT_STATE_ENTRY, enter_entry}, {QVT_MPR_PLAY_ENTER_FIN, enter_fin}};
const EvthHandlerTable kEnter = evth_Table(kEnterRows, &kTransit);
const EvthHandlerRow kPrepareRows[] = {{EVTH_EVENT_STATE_ENTRY, prepare_entry}, {QVT_MPR_CONTENT_INFO2_FIN, prepare_info}};
const EvthHandlerTable kPrepare = evth_Table(kPrepareRows, &kTransit);
// There is no entry row because prepare_info has already sent the play request. The stop row
// serves the refused movie, which start_fin stops before going on.
const EvthHandlerRow kStartRows[] = {{QVT_MPR_PLAY_MOVIE_FIN, start_fin}, {QVT_MPR_PB_STOP_FIN, start_stopped}};
const EvthHandlerTable kStart = evth_Table(kStartRows, &kTransit);
// There is no entry row here either: whoever posts QVT_MOVIE_WAIT has already sent the request or
// posted the event that ends the wait. Which answer moves the screen on depends on the recorded
// next state.
const EvthHandlerRow kWaitRows_movie[] = {
    {QVT_MPR_CHG_SPEED_FIN, wait_speed}, {QVT_MOVIE_VOLUME_CHG, wait_speed}, {QVT_MOVIE_FORCE, wait_speed},
    {QVT_MPR_PB_STOP_FIN, wait_stopped}, {QVT_MPR_PB_END, wait_pb_end},
};
const EvthHandlerTable kWait_movie = evth_Table(kWaitRows_movie, &kTransit);
const EvthHandlerRow kNeighbourRows[] = {{EVTH_EVENT_STATE_ENTRY, neighbour_entry}};
const EvthHandlerTable kNeighbour = evth_Table(kNeighbourRows, &kTransit);
const EvthHandlerRow kLeaveRows[] = {{EVTH_EVENT_STATE_ENTRY, leave_entry}, {QVT_MPR_PLAY_EXIT_FIN, leave_fin}};
const EvthHandlerTable kLeave = evth_Table(kLeaveRows, &kTransit);
const EvthHandlerRow kChgStateRows[] = {{EVTH_EVENT_STATE_ENTRY, chg_state_entry}};
// Built without a fallback table: the way out is already decided here, so leaving events are no
// longer recorded and keys have no handler.
const EvthHandlerTable kChgState = evth_Table(kChgStateRows);

const EvthHandlerRow kReadyRows[] = {
    {EVTH_EVENT_STATE_ENTRY, ready_entry}, {QVT_KEY_SET, ready_set}, {QVT_KEY_PLAY, play_key},
    {QVT_KEY_MENU, go_menu}, {QVT_KEY_DOWN_ON, go_index}, {3401, neighbour_key}, {3402, neighbour_key},
    {QVT_KEY_RIGHT_ON, neighbour_key}, {QVT_KEY_RIGHT_REP, neighbour_key}, {QVT_KEY_LEFT_ON, neighbour_key},
    {QVT_KEY_LEFT_REP, neighbour_key}, {QVT_KEY_UP_ON, disp_key}, {4041, apo}, {QVT_KEY_DEL, delete_key},
};
const EvthHandlerTable kReady = evth_Table(kReadyRows, &kMovieEvents);

// The running states: SET, the dials and the arrows change the speed, PLAY stops, DOWN the volume.
const EvthHandlerRow kPlayRows[] = {
    {EVTH_EVENT_STATE_ENTRY, running_entry}, {QVT_KEY_SET, speed_key}, {3401, speed_key}, {3402, speed_key},
    {QVT_KEY_RIGHT_ON, speed_key}, {QVT_KEY_LEFT_ON, speed_key}, {QVT_KEY_RIGHT_REP, evth_Nothing},
    {QVT_KEY_LEFT_REP, evth_Nothing}, {QVT_KEY_PLAY, stop_key}, {QVT_KEY_MENU, go_menu},
    {QVT_KEY_DOWN_ON, volume_open}, {QVT_MPR_PB_END, pb_end}, {QVT_KEY_UP_ON, disp_key}, {4041, evth_Nothing},
    {QVT_KEY_DEL, delete_key},
};
const EvthHandlerTable kPlay = evth_Table(kPlayRows, &kMovieEvents);
// Also the table of the two slow speeds, so the arrows go to the neighbouring movie there while
// the dials change the slow direction. This sharing is why apo has to tell the slow speeds from a
// real pause.
const EvthHandlerRow kPauseRows[] = {
    {EVTH_EVENT_STATE_ENTRY, running_entry}, {QVT_KEY_SET, speed_key}, {3401, speed_key}, {3402, speed_key},
    {QVT_KEY_RIGHT_ON, neighbour_key}, {QVT_KEY_LEFT_ON, neighbour_key}, {QVT_KEY_RIGHT_REP, neighbour_key},
    {QVT_KEY_LEFT_REP, neighbour_key}, {QVT_KEY_PLAY, stop_key}, {QVT_KEY_MENU, go_menu},
    {QVT_KEY_DOWN_ON, volume_open}, {QVT_MPR_PB_END, pb_end}, {QVT_KEY_UP_ON, disp_key}, {4041, apo},
    {QVT_KEY_DEL, delete_key},
};
const EvthHandlerTable kPause = evth_Table(kPauseRows, &kMovieEvents);

// Falls back on the transit rows, so a leaving event is only recorded here. It takes effect when
// the timer or SET leads through the stop to prepare_entry, which finds the held type.
const EvthHandlerRow kEndRows[] = {
    {EVTH_EVENT_STATE_ENTRY, end_entry}, {QVT_MOVIE_END_TIMER, end_again}, {QVT_KEY_SET, end_again},
    {QVT_KEY_PLAY, evth_Nothing}, {QVT_KEY_MENU, evth_Nothing}, {QVT_KEY_DOWN_ON, evth_Nothing},
};
const EvthHandlerTable kEnd = evth_Table(kEndRows, &kTransit);

// Up, down and both dials step the volume and the arrows are swallowed, so the movie's speed
// cannot change under the adjuster. The movie may still be running, hence the row for the end of
// playback.
const EvthHandlerRow kVolumeRows[] = {
    {EVTH_EVENT_STATE_ENTRY, volume_entry}, {QVT_KEY_UP_ON, volume_step}, {QVT_KEY_UP_REP, volume_step},
    {QVT_KEY_DOWN_ON, volume_step}, {QVT_KEY_DOWN_REP, volume_step}, {3401, volume_step}, {3402, volume_step},
    {QVT_KEY_SET, volume_set}, {QVT_KEY_MENU, volume_cancel}, {QVT_KEY_PLAY, stop_key},
    {QVT_MPR_PB_END, pb_end}, {4041, apo}, {QVT_KEY_LEFT_ON, evth_Nothing}, {QVT_KEY_RIGHT_ON, evth_Nothing},
};
const EvthHandlerTable kVolume = evth_Table(kVolumeRows, &kMovieEvents);

const EvthHandlerRow kNoContentsRows[] = {
    {EVTH_EVENT_STATE_ENTRY, still_entry}, {QVT_KEY_PLAY, play_key}, {QVT_KEY_MENU, go_menu},
    {QVT_KEY_DOWN_ON, go_index}, {4041, apo}, {QVT_KEY_SET, evth_Nothing},
    {QVT_KEY_RMCN_SLIDESHOW, evth_Nothing}, {QVT_KEY_UP_ON, disp_key},
};
const EvthHandlerTable kNoContents = evth_Table(kNoContentsRows, &kMovieEvents);

// PLAY tries the same movie again by preparing it anew, and the dials and arrows step past it. SET
// is swallowed because there is nothing to resume.
const EvthHandlerRow kErrorRows_movie[] = {
    {EVTH_EVENT_STATE_ENTRY, still_entry}, {QVT_KEY_PLAY, stop_key}, {QVT_KEY_MENU, go_menu},
    {QVT_KEY_DOWN_ON, volume_open}, {3401, neighbour_key}, {3402, neighbour_key},
    {QVT_KEY_RIGHT_ON, neighbour_key}, {QVT_KEY_RIGHT_REP, neighbour_key}, {QVT_KEY_LEFT_ON, neighbour_key},
    {QVT_KEY_LEFT_REP, neighbour_key}, {4041, apo}, {QVT_KEY_SET, evth_Nothing},
    {3703, evth_Nothing}, {QVT_KEY_RMCN_SLIDESHOW, evth_Nothing}, {3705, evth_Nothing}, {QVT_KEY_UP_ON, disp_key},
    {QVT_KEY_DEL, delete_key},
};
const EvthHandlerTable kError_movie = evth_Table(kErrorRows_movie, &kMovieEvents);

// Deleting: the dialogs record a leaving event and close; the progress only records it.
#define MOVIE_DELETE_LEAVE_ROWS(H)                                                                        \
    {QVT_SW_PWER_OFF, H}, {QVT_USB_IN, H}, {QVT_MPR_USB_STAT, H}, {QVT_MPR_CHG_MEDIA_STAT, H},                \
        {QVT_DRV_UNMOUNT, H}, {3803, H}, {3804, H}, {4310, H}, {3901, H}, {3903, H}
// Falls back on the remote key table and not on the movie events, so a key such as the display or
// index key does not act on the movie under the dialog.
const EvthHandlerRow kDeleteAskRows[] = {
    {EVTH_EVENT_STATE_ENTRY, delete_dialog_entry}, {QVT_DLG_YES, delete_yes}, {QVT_DLG_NO, delete_close},
    {QVT_KEY_DEL, delete_close}, {QVT_KEY_MENU, delete_close}, MOVIE_DELETE_LEAVE_ROWS(delete_dialog_leave),
    MOVIE_ITEM_ROWS(evth_play_movie_items), {4181, delete_dialog_redraw}, {4182, delete_dialog_redraw},
};
const EvthHandlerTable kDeleteAsk = evth_Table(kDeleteAskRows, &play_RmcnKeyTbl);
const EvthHandlerRow kDeleteErrorRows[] = {
    {EVTH_EVENT_STATE_ENTRY, delete_dialog_entry}, {QVT_KEY_DEL, delete_error_key}, {QVT_KEY_SET, delete_error_key},
    {QVT_KEY_MENU, delete_error_key}, MOVIE_DELETE_LEAVE_ROWS(delete_dialog_leave),
    MOVIE_ITEM_ROWS(evth_play_movie_items), {4181, delete_dialog_redraw}, {4182, delete_dialog_redraw},
};
const EvthHandlerTable kDeleteError = evth_Table(kDeleteErrorRows, &play_RmcnKeyTbl);
// With the transit rows as fallback, a leaving event during the delete is recorded and does not
// interrupt it; prepare_entry acts on it afterwards.
const EvthHandlerRow kDeleteProgressRows[] = {
    {EVTH_EVENT_STATE_ENTRY, delete_progress_entry}, {QVT_MPR_PB_STOP_FIN, delete_stopped},
    {QVT_MPR_DELETE_FIN, delete_done_movie},
};
const EvthHandlerTable kDeleteProgress = evth_Table(kDeleteProgressRows, &kTransit);
#undef MOVIE_DELETE_LEAVE_ROWS

// No countable movies: the common playback handlers. The media server's notices of a medium
// going (16700) and of the USB link (16701) leave as their events do: the server keeps a card's
// removal waiting until playback ends, so a warning that stayed would keep the card for ever.
const EvthHandlerRow kInhibitRows[] = {
    {EVTH_EVENT_STATE_ENTRY, still_entry}, {QVT_KEY_PLAY, play_key}, {QVT_KEY_MENU, go_menu},
    {QVT_KEY_DOWN_ON, go_index}, {QVT_KEY_EV_ON, go_index}, {QVT_SW_PWER_OFF, power_off},
    {QVT_USB_IN, usb_in_movie}, {QVT_MPR_USB_STAT, usb_in_movie}, {QVT_DRV_UNMOUNT, medium_out},
    {QVT_MPR_CHG_MEDIA_STAT, medium_out}, {4310, go_repair}, {3901, go_rec}, {3903, go_rec_movie},
    {3761, go_cec_menu}, {3762, go_cec_menu}, {3763, go_index}, {4041, evth_Nothing}, {3703, evth_Nothing},
    {QVT_KEY_RMCN_SLIDESHOW, evth_Nothing}, {3705, evth_Nothing}, {3766, evth_Nothing},
    {4181, evth_Nothing}, {4182, evth_Nothing},
};
const EvthHandlerTable kInhibit = evth_Table(kInhibitRows);

// The HDMI output changing while no movie plays: the output is switched at once (the HDMI
// change process); its redraw leaves the screen by the exit held for it. The keys leave at once,
// the rest as in the inhibit state.
int32_t hdmi_out_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    APP_SetHdmiOutState(2);
    return post_movie(ctx, QVT_HDMI_INOUT_PROC_START);
}
int32_t hdmi_out_redraw(const EvthContext* ctx) {
    // Normally the type held by the event that brought the change. With none held, 24 is used, the
    // same fallback as in leave_fin.
    uint32_t type = app_MoviePlay_GetExitType();
    return evth_play_cmn_GoChgStateProc(ctx, type != 0 ? type : 24);
}
// A row here takes precedence over the inhibit table's row for the same event. The row without a
// handler therefore switches off the index key that the inhibit table would offer.
const EvthHandlerRow kHdmiOutRows[] = {
    {EVTH_EVENT_STATE_ENTRY, hdmi_out_entry}, {QVT_KEY_PLAY, evth_play_cmn_gorec},
    {QVT_KEY_MENU, evth_play_cmn_gomenu},     {QVT_KEY_DOWN_ON, evth_play_cmn_goplay_movie_index},
    {QVT_KEY_EV_ON, nullptr},                 {4181, hdmi_out_redraw}, {4182, hdmi_out_redraw},
};
const EvthHandlerTable kHdmiOut = evth_Table(kHdmiOutRows, &kInhibit);
// The movie play's inhibit warning: its redraw leaves by the exit held as well.
const EvthHandlerRow kMovieInhibitRows[] = {{4181, hdmi_out_redraw}, {4182, hdmi_out_redraw}};
const EvthHandlerTable kMovieInhibit = evth_Table(kMovieInhibitRows, &kInhibit);
// The slideshows' own: only the play key leaves (to shooting).
const EvthHandlerRow kMsldHdmiOutRows[] = {
    {EVTH_EVENT_STATE_ENTRY, hdmi_out_entry}, {QVT_KEY_PLAY, evth_play_cmn_gorec}, {QVT_KEY_MENU, nullptr},
    {QVT_KEY_DOWN_ON, nullptr},              {QVT_KEY_EV_ON, nullptr},            {4181, hdmi_out_redraw},
    {4182, hdmi_out_redraw},
};
const EvthHandlerTable kMsldHdmiOut = evth_Table(kMsldHdmiOutRows, &kInhibit);

}  // namespace

// ---- the model ---------------------------------------------------------------------------------

void app_MoviePlay_Reset() {
    // Puts the two flags outside the model back without sending a mute request. The rest of the
    // state is set up by the entry handlers.
    s_active = 0;
    s_yuv_mute = 0;
}

// The error flag, the volume and the step are not touched. Clearing apo_applied forces the next
// status report, since another screen may have changed the status in between.
void app_MoviePlay_InitModel() {
    s_mv.apo_applied = 0;
    s_mv.apo_value = 0;
    s_mv.exit_type = 0;
    s_mv.hdmi_flag = 0;
    log_model(0x11000020, 0);
}

// A type without a row gets 0, the lowest priority. Such a type is still accepted when nothing is
// held.
uint32_t app_MoviePlay_ExitPriority(uint32_t type) {
    for (const ExitPriority& row : kExitPriorities) {
        if (row.type == 0) break;
        if (row.type == type) return row.priority;
    }
    return 0;
}

// The held type is replaced only by a strictly higher priority. With 34 held (priority 0), 25
// takes its place, and 1 then replaces 25 because 0x7FFFFFFD is above 0x7FFFFFFC; a later 25
// changes nothing. Of two equal types, such as 21 and 22, the first one stays.
void app_MoviePlay_SetExitType(uint32_t type) {
    if (s_mv.exit_type == 0 || app_MoviePlay_ExitPriority(s_mv.exit_type) < app_MoviePlay_ExitPriority(type)) {
        s_mv.exit_type = type;
    }
    log_model(0x11000021, s_mv.exit_type);
}
uint32_t app_MoviePlay_GetExitType() { return s_mv.exit_type; }
void app_MoviePlay_SetActive(uint32_t flag) { s_active = flag; }
uint32_t app_MoviePlay_IsActive() { return s_active; }
void app_MoviePlay_SetErrorFlag(uint32_t value) { s_mv.error_flag = value; }
uint32_t app_MoviePlay_GetErrorFlag() { return s_mv.error_flag; }
void app_MoviePlay_SetHdmiFlag(uint32_t value) { s_mv.hdmi_flag = value; }
uint32_t app_MoviePlay_GetHdmiFlag() { return s_mv.hdmi_flag; }
void app_MoviePlay_ClearHdmiFlag() { s_mv.hdmi_flag = 0; }

// Entry handlers may call this each time they run: a request goes out only when the wanted state
// differs from the last one asked for. Any value but 0 counts as on.
void app_MoviePlay_SetYuvMute(uint32_t on) {
    uint32_t want = on != 0 ? 1 : 0;
    if (want == s_yuv_mute) return;
    ModeMuteReq req{want != 0 ? 0x1000u : 0u, mute_done};
    if (MODE_CTRL_ReqYuvMute(&req) != 0) play_log_err(1, want);
    s_yuv_mute = want;
}
uint32_t app_MoviePlay_GetYuvMute() { return s_yuv_mute; }

// Reports 1 while a movie runs at some speed or stands at its end, and 0 otherwise. It looks at
// the state and not the role, so slideshow states fall to 0. A report is sent the first time after
// the model was set up and then only when the value changes, so each entry can call it.
void app_MoviePlay_SetApoStatus() {
    uint32_t value = 0;
    switch (cur_state()) {
        case PLAY_MOVIE_PLAY: case PLAY_MOVIE_REV: case PLAY_MOVIE_CUE: case PLAY_MOVIE_SLOW_REV:
        case PLAY_MOVIE_SLOW_FWD: case PLAY_MOVIE_END:
            value = 1;
            break;
        default: value = 0; break;
    }
    if (s_mv.apo_applied != 0 && s_mv.apo_value == value) return;
    EVNT_STAT_SetAppStatus(0x20, static_cast<uint8_t>(value), "app_MoviePlay_SetApoStatus", __LINE__);
    s_mv.apo_applied = 1;
    s_mv.apo_value = value;
}

// Narrows a codec mask to the types the media database allows for this kind of work and sets it in
// the server. Two results must be told apart: return 0 with *out 0 means that nothing is allowed,
// return 1 means a failure. Example: mask 0 on a set that is not MPEG-4 only becomes 3; if type 2
// is inhibited, 1 remains and is set.
int32_t app_MoviePlay_SelectCodecTypes(uint32_t kind, uint32_t mask, uint32_t* out) {
    if (out == nullptr) return 1;
    *out = 0;
    auto query = [kind](uint32_t bit, uint32_t* inhibit) -> uint32_t {
        switch (kind) {
            case 1: return static_cast<uint32_t>(MPRSRV_MEDIA_DB_GetMoviePlayInhInfo(bit, inhibit));
            case 3: return MPRSRV_MEDIA_DB_GetMovieDeleteInhInfo(bit, inhibit);
            default: return MPRSRV_MEDIA_DB_GetMovieAttrChgInhInfo(bit, inhibit);
        }
    };
    // Other kinds are refused before the first query; without this check the lambda's default
    // branch would treat them as kind 4.
    if (kind != 1 && kind != 3 && kind != 4) return 1;
    // A mask outside 1 to 4 asks for the default: types 1 and 2 together, or type 4 alone on an
    // MPEG-4 set.
    if (mask < 1 || mask > 4) mask = mpeg4_only() ? 4 : 3;
    uint32_t remaining = mask;
    for (uint32_t bit : {1u, 2u, 4u}) {
        if ((mask & bit) == 0) continue;
        uint32_t inhibit = 0;
        if (query(bit, &inhibit) != 0) return 1;
        if (inhibit != 0) remaining &= ~bit;
    }
    // Returns before the server's codec type is touched, so an empty choice leaves the earlier one
    // in force.
    if (remaining == 0) return 0;
    *out = remaining;
    return MPRSRV_SetCodecType(remaining) == 0 ? 0 : 1;
}

// Tests for 16:9 in whole numbers: 1920 by 1080 gives 17280 / 16 = 1080 and passes, 640 by 480
// gives 360 and does not. 1440 by 1080 would give 810, but such a picture is stored with pixels
// wider than high and is shown at 16:9, so it is named separately.
bool app_MoviePlay_IsWide(uint32_t width, uint32_t height) {
    return height == ((9 * width) >> 4) || (width == 1440 && height == 1080);
}

// Points at the live items and not at a copy, so what is read through it changes as the server's
// notices come in.
const PlayMovieItems* app_MoviePlay_GetItems() { return &s_items; }
uint8_t app_MoviePlay_GetVolume() { return s_mv.volume; }

// ---- the display -------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kViewMovie = 18;
constexpr const char* kMovieLayout = "_qvroot.playmode.play_layouts.layoutmovie";

// The numbers play_RegisterStagePath gave for the text objects of the layout. They are obtained at
// the first drawing and kept; status 0 marks that this has not happened yet.
struct MovieLayoutOsd {
    uint32_t status, time, place, date, size, codec, guide, volume, message;
};
MovieLayoutOsd s_movie_osd{};

// The playback scenario's root: drawn from the view layer's responses, outside the engine's
// own round, so the scenario is pushed for the drawing (popped after it).
QvEngineObject* push_movie_root() { return view_PushScenario(kViewMovie); }

// Expects a role, not a raw state: a slideshow state would fall to the default and count as having
// a display. In the states listed nothing new is drawn, so the last display stays up while a
// request is out.
bool has_display(uint32_t state) {
    switch (state) {
        case PLAY_MOVIE_ENTER: case PLAY_MOVIE_LEAVE: case PLAY_MOVIE_PREPARE: case PLAY_MOVIE_START:
        case PLAY_MOVIE_WAIT: case PLAY_MOVIE_NEIGHBOUR:
            return false;
        default: return true;
    }
}

// Hours wrap at 100, which keeps the text at 8 characters at most, inside the 12 bytes used for
// it. Example: 3725000 ms are 3725 s and give 1:02:05; parts of a second are dropped.
void hms(uint32_t ms, char* out, size_t size) {
    uint32_t s = ms / 1000;
    std::snprintf(out, size, "%u:%02u:%02u", static_cast<unsigned>(s / 3600 % 100), static_cast<unsigned>(s / 60 % 60),
                  static_cast<unsigned>(s % 60));
}

int32_t draw_movie_osd() {
    QvEngineObject* root = push_movie_root();
    if (s_movie_osd.status == 0) {
        s_movie_osd.status = play_RegisterStagePath(kMovieLayout, "Status");
        s_movie_osd.time = play_RegisterStagePath(kMovieLayout, "Time");
        s_movie_osd.place = play_RegisterStagePath(kMovieLayout, "Place");
        s_movie_osd.date = play_RegisterStagePath(kMovieLayout, "Date");
        s_movie_osd.size = play_RegisterStagePath(kMovieLayout, "Size");
        s_movie_osd.codec = play_RegisterStagePath(kMovieLayout, "Codec");
        s_movie_osd.guide = play_RegisterStagePath(kMovieLayout, "Guide");
        s_movie_osd.volume = play_RegisterStagePath(kMovieLayout, "Volume");
        s_movie_osd.message = play_RegisterStagePath(kMovieLayout, "Message");
    }
    PlayMovieOsd osd{};
    // The ordinary texts are made first and the slideshow then overwrites what it shows
    // differently, so the order of these two calls matters.
    view_MovieOsdTexts(cur_role(), &osd);
    if (in_slideshow()) view_MovieSlideOsdTexts(cur_role(), &osd);
    // An empty text is sent as a single blank, which wipes what the object showed before.
    auto text = [](const char* t) { return t[0] != 0 ? t : " "; };
    // The results are gathered with OR instead of returning at the first failure: one object that
    // cannot be set does not keep the others from being drawn, and the scenario is still popped at
    // the end.
    int32_t result = play_PutStageText(root, s_movie_osd.status, text(osd.status));
    result |= play_PutStageText(root, s_movie_osd.time, text(osd.time));
    result |= play_PutStageText(root, s_movie_osd.place, text(osd.place));
    result |= play_PutStageText(root, s_movie_osd.date, text(osd.date));
    result |= play_PutStageText(root, s_movie_osd.size, text(osd.size));
    // The codec stands beside the size, where the movie's information gives one.
    result |= osd.size[0] != 0 ? view_SetOsd_CodecType(root, s_movie_osd.codec, s_items.codec)
                               : play_PutStageText(root, s_movie_osd.codec, " ");
    // The keys' guide with the full list.
    result |= osd.full ? view_SetOsd_MovieGuide(root, s_movie_osd.guide, cur_state())
                       : play_PutStageText(root, s_movie_osd.guide, " ");
    result |= play_PutStageText(root, s_movie_osd.volume, text(osd.volume));
    // The message stands in the middle of the panel.
    DrawOsdTextReq message{};
    message.root = root;
    message.object_id = s_movie_osd.message;
    message.text = text(osd.message);
    message.colour = 1;
    message.horizontal = 2;
    result |= DRAW_OSD_SetTextBytes(&message);
    // The progress bar: the cursor's place along the bar by the percent played.
    char bar_path[96];
    std::snprintf(bar_path, sizeof bar_path, "%s.Bar", kMovieLayout);
    // Tied to the time text, so the bar also disappears where the time was left out: for an
    // unreadable movie, in the states without a movie and in the slideshow.
    bool bar_shown = osd.full && osd.time[0] != 0;
    play_ShowStageObject(root, bar_path, bar_shown);
    std::snprintf(bar_path, sizeof bar_path, "%s.Bar.Cursor", kMovieLayout);
    if (QvEngineObject* cursor = root != nullptr ? QvEngineMovie_findObject(root, bar_path) : nullptr) {
        constexpr int32_t kBarWidth = 560, kCursorWidth = 12;
        // The cursor travels the bar's width less its own, 548, so that it ends flush with the
        // bar: 50 percent gives 274 and 100 percent gives 548. The position call takes the value
        // scaled by 65536.
        int32_t x = static_cast<int32_t>(osd.percent) * (kBarWidth - kCursorWidth) / 100;
        QvEngineObjectEntity_setPosition(cursor, x * 65536, -4 * 65536);
    }
    result |= play_ShowStageObject(root, kMovieLayout, true);
    // Matches the push at the top of the function. There is no return in between, and a new one
    // would have to pop as well.
    view_PopScenario();
    return result != 0 ? 1 : 0;
}

// The movie's view: the first drawing clears the plane and shows it, then draws the display;
// the later ones draw the display alone.
int32_t view_Play_Movie(void* data) {
    uint8_t event = play_ViewEvent(data);
    // With the plane already up, any event is handled as the last step, so a later request goes
    // straight to drawing the display.
    if (s_mv.plane_ready) event = 8;
    switch (event) {
        case 0:
            // If the plane cannot be painted, the step that would have shown it is skipped: the
            // plane is taken as ready and the display is drawn at once, so the screen does not
            // remain without one.
            if (play_PaintYuv(0) != 0) {
                play_log_err(5, 0);
                s_mv.plane_ready = true;
                if (draw_movie_osd() != 0) play_log_err(5, cur_state());
                view_ResumeDraw(false);
                return 0;
            }
            return 2;
        case 3:
            if (play_DispYuv(0) != 0) play_log_err(5, 3);
            return 2;
        case 8:
            s_mv.plane_ready = true;
            // The entry's clearing of the plane: the display comes with the first state that has one.
            if (has_display(cur_role()) && draw_movie_osd() != 0) play_log_err(5, cur_state());
            view_ResumeDraw(false);
            return 0;
        default: play_log_err(19, event); return 2;
    }
}

}  // namespace

int32_t app_MoviePlay_RequestDraw() {
    // The change state is excluded by hand because has_display would accept it: chg_state_entry
    // suspends the drawing and hides the layout, and a new request would work against that.
    if (!has_display(cur_role()) || cur_role() == PLAY_MOVIE_CHG_STATE) return 0;
    view_SetExecutor(kViewMovie, view_Play_Movie);
    return play_ViewRequest(kViewMovie, 1) != 0 ? 1 : 0;
}

// The decoder's first picture (a paused movie's only one) lands on the cleared plane and stays.
int32_t app_MoviePlay_ClearPlane() {
    if (s_mv.plane_ready) return 0;
    view_SetExecutor(kViewMovie, view_Play_Movie);
    return play_ViewRequest(kViewMovie, 1) != 0 ? 1 : 0;
}

const char* view_MovieCodecText(uint32_t codec) {
    switch (codec) {
        case 1: return "AVCHD";
        case 2: return "MP4";
        case 4: return "MPEG-4";
        default: return "";
    }
}

int32_t view_SetOsd_CodecType(QvEngineObject* root, uint32_t object, uint32_t codec) {
    if (root == nullptr) {
        play_log_err(2, object);
        return 1;
    }
    const char* codec_text = view_MovieCodecText(codec);
    // A codec without a name is logged and blanked, and the result 1 makes the whole drawing
    // report an error, while the other texts still appear.
    if (codec_text[0] == 0) {
        play_log_err(19, codec);
        play_PutStageText(root, object, " ");
        return 1;
    }
    return play_PutStageText(root, object, codec_text) != 0 ? 1 : 0;
}

uint16_t view_GetMovieGuideString(uint32_t state, uint32_t output_kind) {
    // Takes the raw state, so both slideshow variants are listed beside the movie states. Each
    // group has one text for an external output and another for the camera's own panel. A state
    // that is not listed has no guide, and the caller then shows a blank.
    const bool hdmi = output_kind != 0;
    switch (state) {
        case PLAY_MSLD_PLAY: case PLAY_MSLD_PLAY + 1: case PLAY_MSLD_VOLUME: case PLAY_MSLD_ERROR:
        case PLAY_MSLA_PLAY: case PLAY_MSLA_PLAY + 1: case PLAY_MSLA_VOLUME: case PLAY_MSLA_ERROR:
            return hdmi ? 1931 : 1932;
        case PLAY_MOVIE_PLAY: return hdmi ? 1917 : 1915;
        case PLAY_MOVIE_PAUSE: case PLAY_MOVIE_SLOW_REV: case PLAY_MOVIE_SLOW_FWD: case PLAY_MOVIE_ERROR:
            return hdmi ? 1912 : 1914;
        case PLAY_MOVIE_REV: return hdmi ? 1925 : 1923;
        case PLAY_MOVIE_CUE: return hdmi ? 1921 : 1919;
        default: return PLAY_MOVIE_GUIDE_NONE;
    }
}

int32_t view_SetOsd_MovieGuide(QvEngineObject* root, uint32_t object, uint32_t state) {
    if (root == nullptr) {
        play_log_err(2, object);
        return 1;
    }
    uint16_t id = view_GetMovieGuideString(state, APP_GetOutputSignalType());
    const uint16_t* text = id != PLAY_MOVIE_GUIDE_NONE ? DRAW_OSD_GetString(id, 1) : nullptr;
    // The English table's texts are ASCII; any other code stands as a blank.
    char guide[64] = " ";
    // Room for the closing zero is kept, so at most 63 characters are taken and a longer text is
    // cut. If there is no text, or an empty one, the loop does not run and the single blank set
    // above remains.
    for (size_t n = 0; text != nullptr && text[n] != 0 && n + 1 < sizeof guide; ++n) {
        guide[n] = text[n] < 0x80 ? static_cast<char>(text[n]) : ' ';
        guide[n + 1] = 0;
    }
    return play_PutStageText(root, object, guide) != 0 ? 1 : 0;
}

void view_HideOSD_Movie() {
    if (play_ShowStageObject(push_movie_root(), kMovieLayout, false) != 0) play_log_err(5, kViewMovie);
    view_PopScenario();
}

void view_MovieDateText(const uint32_t creation[3], uint8_t form, char* out, uint32_t size) {
    if (out == nullptr || size == 0) return;
    // Emptied first, so a date that turns out to be all zero leaves an empty text and not the
    // caller's old contents.
    out[0] = 0;
    MPR::ContentTime t{};
    std::memcpy(&t, creation, sizeof t);
    if (t.year == 0 && t.month == 0 && t.day == 0) return;
    static const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // The range check protects the array: a damaged month such as 0 or 13 shows as ### instead of
    // reading outside the table.
    const char* month = t.month >= 1 && t.month <= 12 ? kMonths[t.month - 1] : "###";
    unsigned y = t.year, m = t.month, d = t.day;
    // For 9 March 2014, form 2 gives MAR-09-2014, form 3 gives 09-03-2014, and any other value
    // gives 2014-03-09.
    switch (form) {
        case 2: std::snprintf(out, size, "%s-%02u-%04u", month, d, y); break;
        case 3: std::snprintf(out, size, "%02u-%02u-%04u", d, m, y); break;
        default: std::snprintf(out, size, "%04u-%02u-%02u", y, m, d); break;
    }
}

void view_MovieOsdTexts(uint32_t state, PlayMovieOsd* out) {
    if (out == nullptr) return;
    *out = PlayMovieOsd{};
    // Under the volume adjuster the status text is that of the movie behind it. The message and
    // the choice of lists below go by the state itself.
    uint32_t shown = state == PLAY_MOVIE_VOLUME ? s_mv.volume_return : state;
    out->full = play_GetOnePlayDispType() != 1;
    const char* status = "";
    switch (shown) {
        case PLAY_MOVIE_PLAY: status = "Playing"; break;
        case PLAY_MOVIE_REV: status = "Rewind"; break;
        case PLAY_MOVIE_CUE: status = "Fast forward"; break;
        case PLAY_MOVIE_SLOW_REV: status = "Slow rewind"; break;
        case PLAY_MOVIE_SLOW_FWD: status = "Slow forward"; break;
        case PLAY_MOVIE_READY: case PLAY_MOVIE_PAUSE: case PLAY_MOVIE_END: status = "Paused"; break;
        // The delete's dialogs stand over the movie it paused first (not over a failed one).
        case PLAY_MOVIE_DEL_ASK: case PLAY_MOVIE_DEL_ERROR: case PLAY_MOVIE_DEL_CERT: case PLAY_MOVIE_DEL_PROGRESS:
            if (app_MoviePlay_GetErrorFlag() == 0) status = "Paused";
            break;
        default: break;
    }
    const char* message = "";
    // Means that nothing reliable is known of the movie, so the texts stop after the place. A
    // refused movie is kept apart because its information was read and can be shown.
    bool decode_error = (state == PLAY_MOVIE_READY && app_MoviePlay_GetErrorFlag() == 2) || state == PLAY_MOVIE_ERROR;
    // A movie that cannot be played says so, as a still does: its information could not be
    // read, its playback broke off, or its play request was refused (a file the index lists
    // whose streams the player cannot open; its place, date and times stay, being known).
    bool refused = state == PLAY_MOVIE_READY && app_MoviePlay_GetErrorFlag() == 1;
    if (decode_error || refused) message = "This file cannot be played.";
    else if (state == PLAY_MOVIE_NO_CONTENTS) message = "No movies.";
    std::snprintf(out->message, sizeof out->message, "%s", message);
    // No movie to count: the media index's warning.
    if (state == PLAY_MOVIE_INHIBIT) view_InhWarningText(out->message, sizeof out->message);
    // The compact list of a running movie (at any speed) holds the battery alone.
    bool running = state == PLAY_MOVIE_PLAY || state == PLAY_MOVIE_REV || state == PLAY_MOVIE_CUE ||
                   state == PLAY_MOVIE_SLOW_REV || state == PLAY_MOVIE_SLOW_FWD;
    // The adjuster shows the volume in either list. Elsewhere it belongs to the compact list, and
    // only while the movie stands still and is not in error.
    if (state == PLAY_MOVIE_VOLUME || (!out->full && state != PLAY_MOVIE_NO_CONTENTS && state != PLAY_MOVIE_INHIBIT &&
                                       state != PLAY_MOVIE_ERROR && !decode_error && !running)) {
        std::snprintf(out->volume, sizeof out->volume, "Volume %u", static_cast<unsigned>(s_mv.volume != 0 ? s_mv.volume : 0));
        // The volume is 0 until the adjuster has been opened for the first time, since volume_open
        // gives at least 16. An unknown volume is left out and not shown as 0.
        if (state != PLAY_MOVIE_VOLUME && s_mv.volume == 0) out->volume[0] = 0;
    }
    uint32_t total = s_items.total;
    uint32_t position = s_items.position > total ? total : s_items.position;
    // The product needs 64 bits: in 32 bits it would overflow from a position of 42949673 ms, just
    // under 12 hours. A total of 0 gives 0 and avoids the division.
    out->percent = total != 0 ? static_cast<uint32_t>(uint64_t{position} * 100 / total) : 0;
    // What the compact list and the states without a movie show, volume and message, is complete
    // by now; the fields below keep the empty texts set at the start.
    if (!out->full || state == PLAY_MOVIE_NO_CONTENTS || state == PLAY_MOVIE_INHIBIT) return;
    std::snprintf(out->status, sizeof out->status, "%s", status);
    if (s_items.count != 0 && s_items.seq_in_media != 0) {
        std::snprintf(out->place, sizeof out->place, "%u/%u", static_cast<unsigned>(s_items.seq_in_media),
                      static_cast<unsigned>(s_items.count));
    }
    if (decode_error) return;
    char now[12], all[12];  // "99:59:59" at most
    hms(position, now, sizeof now);
    hms(total, all, sizeof all);
    // After a failed record the times and the date would belong to no movie, so they are shown
    // only while the items are valid.
    if (s_items.valid != 0) {
        std::snprintf(out->time, sizeof out->time, "%s / %s", now, all);
        uint8_t form = 1;
        if (evth_Stg_GetValue(kSettingDateForm, &form) != 0) form = 1;
        view_MovieDateText(s_items.creation, form, out->date, sizeof out->date);
        if (s_items.width != 0 && s_items.height != 0) {
            std::snprintf(out->size, sizeof out->size, "%ux%u", static_cast<unsigned>(s_items.width),
                          static_cast<unsigned>(s_items.height));
        }
    }
}

// ---- the movie slideshow ---------------------------------------------------------------------------

uint32_t app_MoviePlay_RoleOf(uint32_t state) {
    // The AVCHD variant's states stand 20 above the MP4 variant's of the same role.
    uint32_t mp4 = state >= PLAY_MSLA_ENTER && state <= PLAY_MSLA_ERROR ? state - (PLAY_MSLA_ENTER - PLAY_MSLD_ENTER) : state;
    // Both variants are brought to the MP4 numbers, so one list serves them. Example:
    // PLAY_MSLA_PLAY less 20 is PLAY_MSLD_PLAY, whose role is PLAY_MOVIE_PLAY.
    switch (mp4) {
        case PLAY_MSLD_ENTER: return PLAY_MOVIE_ENTER;
        case PLAY_MSLD_LEAVE: return PLAY_MOVIE_LEAVE;
        case PLAY_MSLD_PREPARE: return PLAY_MOVIE_PREPARE;
        case PLAY_MSLD_START: return PLAY_MOVIE_START;
        case PLAY_MSLD_PLAY: return PLAY_MOVIE_PLAY;
        case PLAY_MSLD_VOLUME: return PLAY_MOVIE_VOLUME;
        case PLAY_MSLD_WAIT: return PLAY_MOVIE_WAIT;
        case PLAY_MSLD_NEIGHBOUR: return PLAY_MOVIE_NEIGHBOUR;
        case PLAY_MSLD_CHG_STATE: return PLAY_MOVIE_CHG_STATE;
        case PLAY_MSLD_NO_CONTENTS: return PLAY_MOVIE_NO_CONTENTS;
        case PLAY_MSLD_HDMI: return PLAY_MOVIE_HDMI;
        case PLAY_MSLD_INHIBIT: return PLAY_MOVIE_INHIBIT;
        case PLAY_MSLD_ERROR: return PLAY_MOVIE_ERROR;
        // Gives back the state as it came, not the shifted number: in_slideshow compares the two
        // and would take a changed number for a role.
        default: return state;
    }
}

namespace {

// The slideshow icon's text in a state of `role` (the volume adjuster's by the state it returns to).
uint32_t slide_icon_of_role(uint32_t role) {
    if (role == PLAY_MOVIE_VOLUME) role = s_mv.volume_return;
    switch (role) {
        case PLAY_MOVIE_PREPARE: case PLAY_MOVIE_START: case PLAY_MOVIE_PLAY: case PLAY_MOVIE_WAIT:
        case PLAY_MOVIE_NEIGHBOUR:
            return 1249;
        default: return 1264;
    }
}

}  // namespace

uint32_t view_MovieSlideIconText(uint32_t state) {
    uint32_t role = app_MoviePlay_RoleOf(state);
    return role != state ? slide_icon_of_role(role) : 1264;
}

uint32_t view_MovieStatusIconText(uint32_t state) {
    uint32_t role = app_MoviePlay_RoleOf(state);
    bool slideshow = role != state;
    // The volume adjuster has no icon of its own and keeps the one of the movie behind it.
    // volume_return is already a role, so it is not mapped again.
    if (role == PLAY_MOVIE_VOLUME) role = s_mv.volume_return;
    if (slideshow) {
        // The slideshow's movie is paused only while it enters and leaves.
        switch (role) {
            case PLAY_MOVIE_ENTER: case PLAY_MOVIE_LEAVE: return 1225;
            case PLAY_MOVIE_PREPARE: case PLAY_MOVIE_START: case PLAY_MOVIE_PLAY: case PLAY_MOVIE_NEIGHBOUR: return 1205;
            default: return 1204;
        }
    }
    switch (role) {
        case PLAY_MOVIE_ENTER: case PLAY_MOVIE_LEAVE: case PLAY_MOVIE_PREPARE: case PLAY_MOVIE_READY:
        case PLAY_MOVIE_START: case PLAY_MOVIE_PAUSE: case PLAY_MOVIE_END: case PLAY_MOVIE_NEIGHBOUR:
            return 1225;
        case PLAY_MOVIE_PLAY: return 1205;
        case PLAY_MOVIE_REV: return 1234;
        case PLAY_MOVIE_CUE: return 1170;
        case PLAY_MOVIE_SLOW_REV: return 1252;
        case PLAY_MOVIE_SLOW_FWD: return 1251;
        default: return 1204;
    }
}

void view_MovieSlideOsdTexts(uint32_t role, PlayMovieOsd* out) {
    if (out == nullptr) return;
    // The slideshow's own display type, its icon, no time or progress bar.
    out->full = app_PlayMng_GetSlideShowDispType() != 1;
    // Two more objects follow from these empty texts: draw_movie_osd hides the progress bar when
    // there is no time and blanks the codec when there is no size.
    out->time[0] = 0;
    out->size[0] = 0;
    out->percent = 0;
    if (!out->full || role == PLAY_MOVIE_NO_CONTENTS || role == PLAY_MOVIE_INHIBIT) {
        out->status[0] = 0;
        out->place[0] = 0;
        out->date[0] = 0;
        // The ordinary compact list may have put a volume here for a movie standing still; in a
        // slideshow it is shown only in the adjuster.
        if (role != PLAY_MOVIE_VOLUME) out->volume[0] = 0;
        return;
    }
    std::snprintf(out->status, sizeof out->status, "%s", slide_icon_of_role(role) == 1249 ? "Slideshow" : "");
    if (role != PLAY_MOVIE_VOLUME) out->volume[0] = 0;
    // The date is missing when the single movie's display type is compact while the slideshow's is
    // full: view_MovieOsdTexts went by the former and returned early. It is made up for here.
    if (s_items.valid != 0 && out->date[0] == 0) {
        uint8_t form = 1;
        if (evth_Stg_GetValue(kSettingDateForm, &form) != 0) form = 1;
        view_MovieDateText(s_items.creation, form, out->date, sizeof out->date);
    }
}

namespace {

constexpr uint16_t kAppEventErrorTimer = 42;  // the application's event: QVT_MSLD_ERROR_TIMER
constexpr uint32_t kSettingSlideCodec = 221;
constexpr uint32_t kSettingSlideRepeat = 150;

constexpr uint32_t kCodecAvchd = 1;
constexpr uint8_t kRepeatOn = 16;  // SLIDE_SHOW_REPEAT: round the list for ever

// The state of a slideshow pass, shared by the MP4 and AVCHD variants. start and last mark the two
// ends of one pass for the repeat setting; either is 0 if the server could not name it. The AVCHD
// fields are set anew at each AVCHD entry.
struct MovieSlide {
    int32_t step;
    uint32_t start, last;  // the content the slideshow started on, the one before it
    PlayTimer error_timer;
    // The AVCHD variant: its AVCHD movies (0: the ordinary list), whether its first movie is
    // still to be prepared, and that movie's place in the medium.
    uint32_t avchd_count;
    bool first_play;
    uint32_t first_position;
};
MovieSlide s_msld{};

// The AVCHD slideshow on its movies in recording order (the ordinary list without them).
bool rec_order() { return in_avchd_slideshow() && s_msld.avchd_count != 0; }

// Sets the same status as app_MoviePlay_SetApoStatus, but once for the whole slideshow, from the
// server's entry to the leaving, so it does not drop between two movies.
void slide_status(uint8_t on) { EVNT_STAT_SetAppStatus(0x20, on, "app_MovieSlide", __LINE__); }

// Exactly 1 means a single pass. Any other value, or a setting that cannot be read, lets the
// slideshow go on round the list.
uint8_t slide_repeat_once() {
    uint8_t v = 0;
    if (evth_Stg_GetValue(kSettingSlideRepeat, &v) != 0) v = 0;
    return v == 1 ? 1 : 0;
}

int32_t msld_enter_server(const EvthContext* ctx, bool recording_order);
int32_t msla_info_failed(const EvthContext* ctx);

int32_t msld_enter_entry(const EvthContext* ctx) {
    play_log_in(220, "evth_play_movieslide_enter_entry");
    play_RecordState(ctx);
    app_PlayMng_SetMcrState(PLAY_MCR_MOVIE_SLIDE);
    s_mv.plane_ready = false;
    s_items = PlayMovieItems{};
    uint8_t codec = 0;
    if (evth_Stg_GetValue(kSettingSlideCodec, &codec) != 0) codec = 0;
    uint32_t mask = 0;
    // Setting 3 limits the slideshow to codec type 2; any other value passes 0 and so gets the
    // default mask of app_MoviePlay_SelectCodecTypes.
    int32_t r = app_MoviePlay_SelectCodecTypes(1, codec == 3 ? 2 : 0, &mask);
    if (r == 0 && mask == 0) return post_movie(ctx, QVT_MOVIE_NO_CONTENTS);
    return msld_enter_server(ctx, false);
}

int32_t msla_enter_entry(const EvthContext* ctx) {
    play_log_in(223, "evth_play_movieslide_avchd_enter_entry");
    play_RecordState(ctx);
    app_PlayMng_SetMcrState(PLAY_MCR_MOVIE_SLIDE_AVCHD);
    s_mv.plane_ready = false;
    s_items = PlayMovieItems{};
    s_msld.avchd_count = 0;
    s_msld.first_play = false;
    s_msld.first_position = 0;
    uint32_t inhibit = 0;
    if (MPRSRV_MEDIA_DB_GetMoviePlayInhInfo(kCodecAvchd, &inhibit) != 0 || inhibit != 0) {
        return post_movie(ctx, QVT_MOVIE_NO_CONTENTS);
    }
    uint32_t count = 0;
    // A count that cannot be read is treated as none. The slideshow then uses the ordinary list,
    // and rec_order stays false, so nothing is released at the leaving.
    if (MPRSRV_GetContentsCountByCodecType(kCodecAvchd, &count) != 0) count = 0;
    s_msld.avchd_count = count;
    if (count != 0) {
        // The recording order has to be in force before msld_enter_server asks for the last and
        // current contents, as those depend on the order of the list.
        if (MPRSRV_SetCodecTypeRecOrder(kCodecAvchd) != 0) {
            play_log_err(1, 11);
            if (MPRSRV_RelCodecTypeRecOrder() != 0) play_log_err(1, 12);
            s_msld.avchd_count = 0;  // nothing to release at the leaving any more
            return post_movie(ctx, QVT_MOVIE_NO_CONTENTS);
        }
        return msld_enter_server(ctx, true);
    }
    // No AVCHD movies counted: the ordinary list of the AVCHD codec type, its pass from the
    // current movie to the one before it there (so that repeat once ends after one pass too).
    uint32_t mask = 0;
    if (app_MoviePlay_SelectCodecTypes(1, kCodecAvchd, &mask) != 0 || mask == 0) return post_movie(ctx, QVT_MOVIE_NO_CONTENTS);
    return msld_enter_server(ctx, false);
}

// The start and last contents of the pass (in recording order or in the ordinary list), then
// into the server's playback.
int32_t msld_enter_server(const EvthContext* ctx, bool recording_order) {
    // The content one before the current one ends the pass. With the list A B C D and C current,
    // last is B and the pass runs C, D, A, B.
    int32_t r = recording_order ? MPRSRV_GetContentIdRecOrder(-1, &s_msld.last) : MPRSRV_GetContentId(-1, &s_msld.last);
    if (r != 0) s_msld.last = 0;
    if (MPRSRV_GetCurrentContent(&s_msld.start) != 0) s_msld.start = 0;
    // The slideshow does not call app_MoviePlay_InitModel, so the exit type and the HDMI flag of
    // an earlier visit are cleared here, before the preparation looks for a held exit.
    s_mv.exit_type = 0;
    s_mv.hdmi_flag = 0;
    app_MoviePlay_SetActive(1);
    if (app_MoviePlay_ClearPlane() != 0) play_log_err(5, PLAY_MOVIE_ENTER);
    if (MPRSRV_PLAY_Enter() != 0) {
        play_log_err(1, 4);
        return post_movie(ctx, QVT_MOVIE_INHIBIT);
    }
    return 0;
}

int32_t msld_enter_fin(const EvthContext* ctx) {
    slide_status(1);
    // Tells msla_prepare_info that the next record belongs to the pass's first movie and gives its
    // starting place.
    if (in_avchd_slideshow()) s_msld.first_play = true;
    return post_movie(ctx, QVT_MOVIE_PREPARE);
}

// Runs for both variants and makes the same checks as prepare_entry. The MP4 variant then asks for
// playback at once and gets the movie's information with the answer, in msld_start_fin; the AVCHD
// variant asks for the information first and plays from msla_prepare_info.
int32_t msld_prepare_entry(const EvthContext* ctx) {
    play_log_in(221, "evth_play_movieslide_prepare_entry");
    play_RecordState(ctx);
    if (uint32_t held = app_MoviePlay_GetExitType(); held != 0) {
        set_next(PLAY_MOVIE_LEAVE);
        shared_flag(1);
        return post_movie(ctx, QVT_MOVIE_LEAVE);
    }
    FileCtrlDriveInfo drive{};
    uint8_t number = APP_GetMountType() == 2 ? 1 : 0;
    uint32_t kind = 0;
    if (FILE_CTRL_GetDriveInfo(number, &drive) != 0) kind = 7;
    else if ((drive.status & 0x80u) != 0) kind = 4;
    else if (drive.mount != 1) kind = 1;
    if (kind != 0) {
        play_SetDlgKind(kind);
        app_MoviePlay_SetExitType(25);
        set_next(PLAY_MOVIE_LEAVE);
        return post_movie(ctx, QVT_MOVIE_LEAVE);
    }
    uint32_t count = 0;
    if (MPRSRV_GetContentsCount(&count) != 0 || count == 0) return post_movie(ctx, QVT_MOVIE_INHIBIT);
    s_items.count = count;
    uint32_t id = 0;
    if (MPRSRV_GetCurrentContent(&id) != 0) play_log_err(1, 6);
    s_items.content_id = id;
    if (in_avchd_slideshow()) {
        // Its place in the medium first: the play request marks a movie after the wrap.
        if (MPRSRV_PLAY_GetContentInfo2(&id) != 0) return msla_info_failed(ctx);
        return 0;
    }
    // The movie plays at once.
    MprsrvPlayMovieParam param{id, MPRSRV_PBSPEED_NORMAL, 0, 0, 0, 0, 0};
    APP_LogInf(kPlayLog, kPlayLoc, 18, id, "0x1100006A");
    if (MPRSRV_PLAY_PlayMovie(&param) != 0) play_log_err(1, 6);
    return post_movie(ctx, QVT_MOVIE_START);
}

// The AVCHD movie's information unreadable: the slideshow leaves with the medium's dialog.
int32_t msla_info_failed(const EvthContext* ctx) {
    play_SetDlgKind(7);
    app_MoviePlay_SetExitType(25);
    set_next(PLAY_MOVIE_LEAVE);
    post_movie(ctx, QVT_MOVIE_LEAVE);
    return 1;
}

// The AVCHD movie's information: the first movie gives the pass's first place; a later one
// whose place lies before it comes after the wrap round the list, which the play request
// marks (with the pass's last movie) unless the slideshow rounds the list for ever.
int32_t msla_prepare_info(const EvthContext* ctx) {
    if (ctx == nullptr) return 1;
    play_RecordState(ctx);
    // Word 11 is the movie's place counted from 0, the same word items_from_record uses for the
    // place in the medium.
    uint32_t result = play_EventWord(ctx, 0), seq = play_EventWord(ctx, 11);
    APP_LogInf(kPlayLog, kPlayLoc, 18, result, "16056");
    if (result != 0) return msla_info_failed(ctx);
    uint32_t id = 0;
    if (MPRSRV_GetCurrentContent(&id) != 0) play_log_err(1, 6);
    s_items.content_id = id;
    MprsrvPlayMovieParam param{id, MPRSRV_PBSPEED_NORMAL, 0, 0, 1, 0, 0};
    if (s_msld.first_play) {
        s_msld.first_play = false;
        s_msld.first_position = seq;
    } else {
        uint8_t repeat = 0;
        if (evth_Stg_GetValue(kSettingSlideRepeat, &repeat) != 0) repeat = 0;
        // Example with five movies, started at place 3: place 4 is not below 3, so it is played
        // unmarked; after it comes place 0, which is below 3, and from there on the request names
        // the pass's last movie. With the setting at 16 no request is marked.
        param.bIsPlayOutValid = repeat != kRepeatOn && seq < s_msld.first_position ? 1 : 0;
        param.playOutContentId = param.bIsPlayOutValid != 0 ? s_msld.last : 0;
    }
    APP_LogInf(kPlayLog, kPlayLoc, 18, id, "0x1100006A");
    if (MPRSRV_PLAY_PlayMovie(&param) != 0) play_log_err(1, 6);
    return post_movie(ctx, QVT_MOVIE_START);
}

int32_t msld_to_error(const EvthContext* ctx) {
    set_next(PLAY_MOVIE_ERROR);
    request_stop();
    return post_movie(ctx, QVT_MOVIE_WAIT);
}

int32_t msld_start_fin(const EvthContext* ctx) {
    if (ctx == nullptr) return 1;
    play_RecordState(ctx);
    // The answer to the slideshow's play request carries the same record as the content
    // information, so one function reads both.
    uint32_t record[kRecordWords] = {};
    for (int i = 0; i < static_cast<int>(kRecordWords); ++i) record[i] = play_EventWord(ctx, i);
    items_from_record(record);
    if (record[0] != 0) {
        s_items.valid = 0;
        msld_to_error(ctx);
        return 1;
    }
    return post_movie(ctx, QVT_MOVIE_PLAY);
}

// Lifts the mute that an earlier movie's error state may have set. The status is not reported
// here, because slide_status holds it for the whole run.
int32_t msld_play_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    if (exit_check(ctx) != 0) return 3;
    app_MoviePlay_SetYuvMute(0);
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
    redraw();
    shared_flag(0);
    return 0;
}

// To the next (+1) or previous (-1) movie through the stop and the switch state.
int32_t msld_step(const EvthContext* ctx, int32_t dir) {
    // A step made by key in the error state would otherwise be followed by the timer's own step,
    // and a movie would be passed over.
    play_TimerStop(&s_msld.error_timer);
    s_msld.step = dir;
    set_next(PLAY_MOVIE_NEIGHBOUR);
    request_stop();
    return post_movie(ctx, QVT_MOVIE_WAIT);
}

int32_t msld_key_step(const EvthContext* ctx) {
    if (ctx == nullptr) return 1;
    uint32_t event = static_cast<uint32_t>(ctx->params[0]);
    // Events that are not listed here step backward, among them 3402 and 3772, so the tables send
    // only stepping events to this handler.
    bool forward = event == QVT_KEY_RIGHT_ON || event == QVT_KEY_RIGHT_REP || event == 3401 || event == 3771;
    return msld_step(ctx, forward ? 1 : -1);
}

int32_t msld_pb_end(const EvthContext* ctx) {
    // Goes by the same reasons as pb_end, but there is no end state: 0 and 8 lead on to the next
    // movie, and 9, the end at the beginning, to the previous one. Anything else shows the error
    // state, which moves on by itself.
    if (ctx == nullptr) return 1;
    uint32_t reason = play_EventWord(ctx, 0);
    if (reason == 0 || reason == 8) return msld_step(ctx, 1);
    if (reason == 9) return msld_step(ctx, -1);
    APP_LogInf(kPlayLog, kPlayLoc, 18, reason, "16554");
    app_MoviePlay_SetErrorFlag(1);
    msld_to_error(ctx);
    return 1;
}

// The end of the slideshow: back to the single movie play.
int32_t msld_leave(const EvthContext* ctx) {
    play_TimerStop(&s_msld.error_timer);
    return leave_with(ctx, 34);
}

int32_t msld_neighbour_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    uint32_t current = 0;
    // Read before the move, because both tests below ask whether the movie just shown was an end
    // of the pass.
    if (MPRSRV_GetCurrentContent(&current) != 0) current = 0;
    bool once = slide_repeat_once() == 1;
    auto move = [](int32_t dir) {
        int32_t r = rec_order() ? MPRSRV_SetCurrentContentRecOrder(dir) : MPRSRV_SetCurrentContent(dir);
        if (r != 0) play_log_err(1, static_cast<uint32_t>(dir));
    };
    if (s_msld.step < 0) {
        // Going backward, the pass ends at the movie it started on, and the current content is not
        // moved, so that movie stays the current one.
        if (once && current == s_msld.start) {
            app_MoviePlay_SetExitType(34);
            set_next(PLAY_MOVIE_LEAVE);
            return post_movie(ctx, QVT_MOVIE_LEAVE);
        }
        move(-1);
        return post_movie(ctx, QVT_MOVIE_PREPARE);
    }
    // Going forward, the move comes before the test. With the pass C, D, A, B and repeat once, the
    // end of B moves the server on to C and then leaves, so the movie the slideshow began with is
    // current again.
    move(1);
    if (once && current == s_msld.last) {
        // One pass of the list is over.
        app_MoviePlay_SetExitType(34);
        set_next(PLAY_MOVIE_LEAVE);
        return post_movie(ctx, QVT_MOVIE_LEAVE);
    }
    return post_movie(ctx, QVT_MOVIE_PREPARE);
}

int32_t msld_error_cb(uint8_t number) { return play_TimerExpired(&s_msld.error_timer, number, kAppEventErrorTimer); }

int32_t msld_error_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    // A timer from an earlier error must not cut short the time this one is shown. It is also
    // stopped when a held exit makes the entry return at once.
    play_TimerStop(&s_msld.error_timer);
    if (exit_check(ctx) != 0) return 3;
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
    app_MoviePlay_SetYuvMute(1);
    redraw();
    play_TimerStart(&s_msld.error_timer, 2000, msld_error_cb);
    return 0;
}

int32_t msld_error_timeout(const EvthContext* ctx) {
    // An expiry already queued when its timer was stopped is dropped; it would step on from a
    // movie that has nothing to do with it.
    if (!play_TimerIsCurrent(&s_msld.error_timer, ctx)) return 0;
    return msld_step(ctx, 1);
}

int32_t msld_wait_speed(const EvthContext* ctx) {
    // There is no pause in the slideshow, so only play, the volume adjuster and the error state
    // are reached from here. The states behind a stop give 0 and are left to wait_stopped.
    switch (next_state()) {
        case PLAY_MOVIE_PLAY: return post_movie(ctx, QVT_MOVIE_PLAY);
        case PLAY_MOVIE_VOLUME: return post_movie(ctx, QVT_MOVIE_VOLUME);
        case PLAY_MOVIE_ERROR: return post_movie(ctx, QVT_MOVIE_ERROR);
        default: return 0;
    }
}

int32_t msld_leave_entry(const EvthContext* ctx) {
    play_log_in(222, "evth_play_movieslide_leave_entry");
    play_RecordState(ctx);
    play_TimerStop(&s_msld.error_timer);
    app_MoviePlay_SetActive(0);
    // rec_order is true only for an AVCHD slideshow that really set the recording order, so the
    // release matches the setting made at the entry. It comes before the server is asked to leave
    // playback.
    if (rec_order() && MPRSRV_RelCodecTypeRecOrder() != 0) play_log_err(1, 12);
    int32_t r = MPRSRV_PLAY_Exit();
    // Taken back whether or not the exit request was accepted, because the slideshow ends in
    // either case.
    slide_status(0);
    if (r != 0) {
        play_log_err(1, 5);
        return post_movie(ctx, QVT_MPR_PLAY_EXIT_FIN);
    }
    return 0;
}

int32_t msld_disp_key(const EvthContext*) {
    // The slideshow has a display type of its own, switched between 1 and 16 like that of the
    // single movie but without changing it.
    play_SetdispTypeSlideShow(app_PlayMng_GetSlideShowDispType() == 1 ? 16 : 1);
    redraw();
    return 0;
}

// The counterpart of the movie events for the slideshow. The slideshow key ends it, the display
// keys switch its own display type, and 4041 is swallowed, so the automatic power off does not
// interrupt a running slideshow.
const EvthHandlerRow kMsldEventRows[] = {
    {QVT_SW_PWER_OFF, power_off}, {QVT_USB_IN, usb_in_movie}, {QVT_MPR_USB_STAT, usb_in_movie},
    {QVT_MPR_CHG_MEDIA_STAT, medium_out}, {QVT_DRV_UNMOUNT, medium_out}, {3803, hdmi_change},
    {3804, hdmi_change}, {4310, go_repair}, {3901, go_rec}, {3903, go_rec_movie},
    {QVT_KEY_DISP, msld_disp_key}, {QVT_KEY_UP_ON, msld_disp_key}, {3703, msld_disp_key},
    {QVT_KEY_RMCN_SLIDESHOW, msld_leave}, {3705, go_index}, {3763, go_index}, {3761, go_cec_menu},
    {3762, go_cec_menu}, {3805, battery_redraw}, {3806, battery_redraw}, {4024, battery_redraw},
    {QVT_BATTERY_PREEND, battery_redraw}, {QVT_BATTERY_CHANGE, battery_redraw}, {4192, battery_redraw},
    {4193, battery_redraw}, MOVIE_ITEM_ROWS(evth_play_movie_items), {4041, evth_Nothing},
    {QVT_KEY_EV_ON, go_index},
};
#undef MOVIE_ITEM_ROWS
const EvthHandlerTable kMsldEvents = evth_Table(kMsldEventRows, &play_RmcnKeyTbl);

// Puts this row before the transit rows, which would record the automatic power off as an exit and
// end the slideshow at the next entry that checks for one.
const EvthHandlerRow kMsldTransitRows[] = {{4041, evth_Nothing}};
const EvthHandlerTable kMsldTransit = evth_Table(kMsldTransitRows, &kTransit);

const EvthHandlerRow kMsldEnterRows[] = {{EVTH_EVENT_STATE_ENTRY, msld_enter_entry}, {QVT_MPR_PLAY_ENTER_FIN, msld_enter_fin}};
const EvthHandlerTable kMsldEnter = evth_Table(kMsldEnterRows, &kMsldTransit);
const EvthHandlerRow kMsldPrepareRows[] = {{EVTH_EVENT_STATE_ENTRY, msld_prepare_entry}};
const EvthHandlerTable kMsldPrepare = evth_Table(kMsldPrepareRows, &kMsldTransit);
// The AVCHD variant's own entry and preparation (its movie's information before the play request).
const EvthHandlerRow kMslaEnterRows[] = {{EVTH_EVENT_STATE_ENTRY, msla_enter_entry}, {QVT_MPR_PLAY_ENTER_FIN, msld_enter_fin}};
const EvthHandlerTable kMslaEnter = evth_Table(kMslaEnterRows, &kMsldTransit);
const EvthHandlerRow kMslaPrepareRows[] = {
    {EVTH_EVENT_STATE_ENTRY, msld_prepare_entry}, {QVT_MPR_CONTENT_INFO2_FIN, msla_prepare_info}};
const EvthHandlerTable kMslaPrepare = evth_Table(kMslaPrepareRows, &kMsldTransit);
const EvthHandlerRow kMsldStartRows[] = {{QVT_MPR_PLAY_MOVIE_FIN, msld_start_fin}};
const EvthHandlerTable kMsldStart = evth_Table(kMsldStartRows, &kMsldTransit);
// Shares wait_stopped with the single movie, since that goes by the recorded next state. The end
// of playback has its own handler, because here it means the next movie; the forced end of a wait
// is swallowed.
const EvthHandlerRow kMsldWaitRows[] = {
    {QVT_MPR_CHG_SPEED_FIN, msld_wait_speed}, {QVT_MOVIE_VOLUME_CHG, msld_wait_speed}, {QVT_MOVIE_FORCE, evth_Nothing},
    {QVT_MPR_PB_STOP_FIN, wait_stopped}, {QVT_MPR_PB_END, msld_pb_end},
};
const EvthHandlerTable kMsldWait = evth_Table(kMsldWaitRows, &kMsldTransit);
const EvthHandlerRow kMsldNeighbourRows[] = {{EVTH_EVENT_STATE_ENTRY, msld_neighbour_entry}};
const EvthHandlerTable kMsldNeighbour = evth_Table(kMsldNeighbourRows, &kMsldTransit);
const EvthHandlerRow kMsldLeaveRows[] = {{EVTH_EVENT_STATE_ENTRY, msld_leave_entry}, {QVT_MPR_PLAY_EXIT_FIN, leave_fin}};
const EvthHandlerTable kMsldLeave = evth_Table(kMsldLeaveRows, &kMsldTransit);

// SET and PLAY end the slideshow and do not pause it. The dials and arrows step between movies,
// including their repeats, where a single movie would change its speed.
const EvthHandlerRow kMsldPlayRows[] = {
    {EVTH_EVENT_STATE_ENTRY, msld_play_entry}, {QVT_KEY_SET, msld_leave}, {QVT_KEY_PLAY, msld_leave},
    {3767, msld_leave}, {QVT_KEY_DOWN_ON, volume_open}, {3401, msld_key_step}, {3402, msld_key_step},
    {QVT_KEY_RIGHT_ON, msld_key_step}, {QVT_KEY_RIGHT_REP, msld_key_step}, {QVT_KEY_LEFT_ON, msld_key_step},
    {QVT_KEY_LEFT_REP, msld_key_step}, {3771, msld_key_step}, {3772, msld_key_step}, {QVT_MPR_PB_END, msld_pb_end},
    {QVT_KEY_MENU, evth_Nothing}, {QVT_KEY_DEL, evth_Nothing},
};
const EvthHandlerTable kMsldPlay = evth_Table(kMsldPlayRows, &kMsldEvents);
const EvthHandlerRow kMsldErrorRows[] = {
    {EVTH_EVENT_STATE_ENTRY, msld_error_entry}, {QVT_MSLD_ERROR_TIMER, msld_error_timeout}, {QVT_KEY_SET, msld_leave},
    {QVT_KEY_PLAY, msld_leave}, {3767, msld_leave}, {QVT_KEY_DOWN_ON, volume_open}, {3401, msld_key_step},
    {3402, msld_key_step}, {QVT_KEY_RIGHT_ON, msld_key_step}, {QVT_KEY_RIGHT_REP, msld_key_step},
    {QVT_KEY_LEFT_ON, msld_key_step}, {QVT_KEY_LEFT_REP, msld_key_step}, {3771, msld_key_step},
    {3772, msld_key_step}, {QVT_KEY_MENU, evth_Nothing}, {QVT_KEY_DEL, evth_Nothing},
};
const EvthHandlerTable kMsldError = evth_Table(kMsldErrorRows, &kMsldEvents);
// The adjuster can be opened over the error state, whose timer keeps running. The timer's row here
// lets the slideshow move on to the next movie all the same.
const EvthHandlerRow kMsldVolumeRows[] = {
    {EVTH_EVENT_STATE_ENTRY, volume_entry}, {QVT_KEY_UP_ON, volume_step}, {QVT_KEY_UP_REP, volume_step},
    {QVT_KEY_DOWN_ON, volume_step}, {QVT_KEY_DOWN_REP, volume_step}, {3401, volume_step}, {3402, volume_step},
    {QVT_KEY_SET, volume_set}, {QVT_KEY_MENU, volume_cancel}, {QVT_KEY_PLAY, msld_leave},
    {QVT_MPR_PB_END, msld_pb_end}, {QVT_MSLD_ERROR_TIMER, msld_error_timeout}, {QVT_KEY_LEFT_ON, evth_Nothing},
    {QVT_KEY_RIGHT_ON, evth_Nothing},
};
const EvthHandlerTable kMsldVolume = evth_Table(kMsldVolumeRows, &kMsldEvents);
const EvthHandlerRow kMsldNoContentsRows[] = {
    {EVTH_EVENT_STATE_ENTRY, still_entry}, {QVT_KEY_PLAY, msld_leave}, {QVT_KEY_SET, evth_Nothing},
    {QVT_KEY_MENU, evth_Nothing}, {QVT_KEY_DOWN_ON, evth_Nothing},
};
const EvthHandlerTable kMsldNoContents = evth_Table(kMsldNoContentsRows, &kMsldEvents);

}  // namespace

// Returns a copy of the values at the time of the call; later changes in the slideshow do not
// reach it.
PlayMovieSlideAvchd app_MovieSlide_GetAvchd() {
    return PlayMovieSlideAvchd{s_msld.avchd_count, s_msld.first_position, s_msld.first_play, s_msld.start, s_msld.last};
}

// Connects each state with its handler table; the row with 0 ends the list. Several states share a
// table (play, rewind and fast forward use kPlay, pause and the slow speeds kPause), so shared
// handlers look at the current state or role to tell them apart. A new state needs a row here and,
// if it belongs to a slideshow, a role in app_MoviePlay_RoleOf.
const EvthStateRow play_MovieStates[] = {
    {PLAY_MOVIE_ENTER, &kEnter},         {PLAY_MOVIE_LEAVE, &kLeave},       {PLAY_MOVIE_PREPARE, &kPrepare},
    {PLAY_MOVIE_READY, &kReady},         {PLAY_MOVIE_START, &kStart},       {PLAY_MOVIE_PLAY, &kPlay},
    {PLAY_MOVIE_PAUSE, &kPause},         {PLAY_MOVIE_REV, &kPlay},          {PLAY_MOVIE_CUE, &kPlay},
    {PLAY_MOVIE_SLOW_REV, &kPause},      {PLAY_MOVIE_SLOW_FWD, &kPause},    {PLAY_MOVIE_END, &kEnd},
    {PLAY_MOVIE_VOLUME, &kVolume},       {PLAY_MOVIE_WAIT, &kWait_movie},   {PLAY_MOVIE_NEIGHBOUR, &kNeighbour},
    {PLAY_MOVIE_NO_CONTENTS, &kNoContents}, {PLAY_MOVIE_CHG_STATE, &kChgState}, {PLAY_MOVIE_ERROR, &kError_movie},
    {PLAY_MOVIE_INHIBIT, &kMovieInhibit},     {PLAY_MOVIE_HDMI, &kHdmiOut},
    {PLAY_MOVIE_DEL_PROGRESS, &kDeleteProgress}, {PLAY_MOVIE_DEL_ERROR, &kDeleteError},
    {PLAY_MOVIE_DEL_CERT, &kDeleteError}, {PLAY_MOVIE_DEL_ASK, &kDeleteAsk},
    // The movie slideshow.
    {PLAY_MSLD_ENTER, &kMsldEnter},      {PLAY_MSLD_LEAVE, &kMsldLeave},    {PLAY_MSLD_PREPARE, &kMsldPrepare},
    {PLAY_MSLD_START, &kMsldStart},      {PLAY_MSLD_PLAY, &kMsldPlay},      {PLAY_MSLD_VOLUME, &kMsldVolume},
    {PLAY_MSLD_WAIT, &kMsldWait},        {PLAY_MSLD_NEIGHBOUR, &kMsldNeighbour}, {PLAY_MSLD_CHG_STATE, &kChgState},
    {PLAY_MSLD_NO_CONTENTS, &kMsldNoContents}, {PLAY_MSLD_HDMI, &kMsldHdmiOut}, {PLAY_MSLD_INHIBIT, &kInhibit}, {PLAY_MSLD_ERROR, &kMsldError},
    // Its AVCHD variant: the same tables but for the entry and the preparation.
    {PLAY_MSLA_ENTER, &kMslaEnter},      {PLAY_MSLA_LEAVE, &kMsldLeave},    {PLAY_MSLA_PREPARE, &kMslaPrepare},
    {PLAY_MSLA_START, &kMsldStart},      {PLAY_MSLA_PLAY, &kMsldPlay},      {PLAY_MSLA_VOLUME, &kMsldVolume},
    {PLAY_MSLA_WAIT, &kMsldWait},        {PLAY_MSLA_NEIGHBOUR, &kMsldNeighbour}, {PLAY_MSLA_CHG_STATE, &kChgState},
    {PLAY_MSLA_NO_CONTENTS, &kMsldNoContents}, {PLAY_MSLA_HDMI, &kMsldHdmiOut}, {PLAY_MSLA_INHIBIT, &kInhibit}, {PLAY_MSLA_ERROR, &kMsldError},
    {0, nullptr},
};
