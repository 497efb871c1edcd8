// The media repair screen (states 1401-1459): the choice of the repair, its checks, the
// progress and the exit towards the next screen. Requests go to the media play/record server
// as commands of class 0x78 with one 4-byte value.
#include <cstdio>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/evnt/evnt_mgr.h"
#include "app/sys/sys_info.h"
#include "app/ui/dlg.h"
#include "mprsrv/src/cmn/mprsrv.h"

namespace {

constexpr uint32_t kRepairRequest = 0x7804000;
constexpr uint32_t kAppStatusLongOp = 0x0020;
constexpr uint8_t kKeepExit = 12;

struct Repair {
    uint8_t exit_kind;
    uint8_t busy;
    uint8_t cancelled;
    uint8_t cancel_byte;
    uint8_t kind;  // the medium kind of the repair: 4 or 5
    uint16_t progress_dialog;
    uint32_t media_state;
    uint32_t list_index;  // 1-3, the media-state value of the last state read
    uint8_t phase;
    uint8_t unmounted;  // a card's unmount completed under the screen, no mount since
};
Repair s_repair;

// The medium the screen's questions and checks concern is still in. The media server's
// record alone does not tell: a query of the recording's end that completes just after the
// pull's unmount writes the gone card's record again, and the screen then checked a card that
// was not there and asked for its repair ("The image database will be rebuilt." and the
// repair's question over "No card"), keeping the cable for good. The unmount the screen saw
// settles it, until a card's mount.
bool medium_here() { return APP_IsMediumInfoKnown() && s_repair.unmounted == 0; }
// Noted and passed on: the state's own handling of the event, where it has one, is unchanged.
int32_t note_unmount(const EvthContext*) {
    s_repair.unmounted = 1;
    return 1;
}
int32_t note_mount(const EvthContext*) {
    s_repair.unmounted = 0;
    return 1;
}

int32_t dialog(uint16_t id, uint32_t value) { return dlg_DrawRequest(id, value); }

int32_t request(uint32_t n, uint32_t value) {
    return MPRSRV_SendRequest(kRepairRequest + n, &value, sizeof value);
}

void cancel() {
    if (s_repair.busy != 0) return;
    s_repair.busy = 1;
    request(1, 26);
}

bool power_ok() {
    for (int32_t i = 0; i < 2; ++i) {
        if (APP_GetBatteryInfo(i)->type == 5) return true;  // external power
    }
    if ((APP_GetJackState() & APP_JACK_THIRD) != 0) return true;
    uint8_t code = SYS_GetSysCode();
    return code == 1 || code == 5 || code == 8;
}

// The dialog of a list index 1-3 (the first for another index).
uint16_t by_index(uint16_t first, uint16_t second, uint16_t third) {
    return s_repair.list_index == 2 ? second : s_repair.list_index == 3 ? third : first;
}

int32_t clear_usb(const EvthContext*) {
    EVNT_MGR_SetAppChangeStatus(2, 0);
    APP_SetJackFlag(0);
    view_SetFlags(VIEW_FLAG_USB_PULLED, 0);
    return 0;
}

int32_t erase_post(const EvthContext* ctx, uint32_t event) {
    dlg_EraseGuide();
    return evth_Post(ctx, event);
}

int32_t exit_rule(const EvthContext* ctx) {
    uint32_t event = static_cast<uint32_t>(ctx->params[0]);
    if (event == 16700 && ctx->event_data[0] == 1) return 0;
    static const uint32_t kExit[][2] = {{3302, 6},  {3104, 2}, {3051, 0},  {3801, 5},  {4181, 2},
                                        {16700, 12}, {4022, 12}, {3901, 0}, {3903, 1}, {3708, 3},
                                        {3707, 2},  {3761, 7}, {3762, 7}};
    uint32_t kind = kKeepExit;
    for (const auto& row : kExit) {
        if (row[0] == event) kind = row[1];
    }
    if (kind != kKeepExit) s_repair.exit_kind = static_cast<uint8_t>(kind);
    return evth_Post(ctx, 8308);
}

// ---- entry and exit ------------------------------------------------------------------------------

int32_t select_entry(const EvthContext* ctx) {
    if (APP_GetJackFlag() == 1) {
        view_SetFlags(VIEW_FLAG_USB_PULLED, 0);
        EVNT_MGR_SetAppChangeStatus(2, 0);
        APP_SetJackFlag(0);
    }
    int32_t info = APP_GetTransInfoRepair();
    s_repair.exit_kind = info == 5 ? 8 : 0;
    s_repair.unmounted = 0;
    // The main switch turned off in the instant the screen was asked for: the screen that took
    // the medium's notice left for this one with the off behind it, and a question asked now
    // would wait for a key nobody presses, the camera never going off. Nothing has started yet:
    // the screen leaves at once towards the power-off, and the card's next mount asks again.
    if (APP_GetStopCause() == 1 && APP_GetSwitchState(APP_SW_MAIN) == 2) {
        s_repair.exit_kind = 6;
        return evth_Post(ctx, 8308);
    }
    // A medium's salvage, restore or MP4 repair asked for by a notice from before the card was
    // pulled (the recording's end told it, the screen came after the pull) concerns a card that
    // is gone: the screen leaves, and the card's next mount asks again.
    if (info >= 2 && info <= 4 && !APP_IsMediumInfoKnown()) return evth_Post(ctx, 8308);
    if (info >= 1 && info <= 5) {
        EVNT_STAT_SetAppStatus(kAppStatusLongOp, 1, "evth_repair_select_entry", 0);
        return evth_Post(ctx, 17100u + static_cast<uint32_t>(info - 1));
    }
    return evth_Post(ctx, 17105);
}

int32_t other_state_entry(const EvthContext* ctx) {
    uint8_t& kind = s_repair.exit_kind;
    if (kind != 10) {
        if (kind != 6 && kind != 9 && kind != 11) {
            uint8_t stop = APP_GetStopCause();
            if (APP_GetAppFlag() == 2 || stop == 6 || stop == 7) kind = 6;
            else if ((APP_GetJackState() & APP_JACK_USB) != 0) kind = 5;
        }
        dlg_EraseGuide();
        EVNT_STAT_SetAppStatus(kAppStatusLongOp, 0, "evth_repair_otherstate_entry", 0);
        APP_SetScreenStateBit(0x80000000u, 1);
    }
    uint8_t exit = kind;
    kind = 0;
    switch (exit) {
        case 1: APP_TransToRec(7); break;
        case 2: APP_TransToPlay(0); break;
        case 3: APP_TransToPlay(21); break;
        case 4: APP_TransToMenu(0); break;
        case 5: APP_TransToUsb(); break;
        case 6:
            APP_SetStopCause(1);
            APP_TransToPowerOff();
            break;
        case 7: APP_TransToMenu(3); break;
        case 8: APP_TransToMenu(4); break;
        case 9:
            APP_SetStopCause(14);
            APP_TransToPowerOff();
            break;
        case 10: return evth_Post(ctx, 17102);
        default: APP_TransToRec(0); break;
    }
    return 0;
}

// ---- checks and choice --------------------------------------------------------------------------

// The main switch turned off while the media server runs a recovery, a restore or a movie's
// recovery: the step it runs is not abandoned (its writes would stay half done), and at its end
// the camera goes off instead of asking the next question or starting the next step.
int32_t off_at_end(const EvthContext*) {
    s_repair.exit_kind = 6;
    return 0;
}
bool off_asked() { return s_repair.exit_kind == 6; }

int32_t s1410_entry(const EvthContext*) {
    dialog(3084, 66);
    return request(10, 20);
}
// The recovery's end: a restore or salvage it found is asked for next (the exit 10), unless
// the medium has gone (a card pulled while recording): the server goes back to neutral and the
// screen leaves, and the card's mount asks when it is put back. So too when the restore is
// another card's: a recovery that failed at the off (the card refused its writes) is told at
// the wake, and the card in the slot may be another one, put in while the camera slept, whose
// mount found the journals not its own; asked of it, the go-ahead could only fail ("Repair
// failed." waits for that other card), and the card the restore belongs to asks at its mount.
// The server is taken back to neutral first either way: from the recovery it goes nowhere
// else, so a restore or salvage asked of it there would never start.
int32_t s1410_result(const EvthContext* ctx) {
    if (ctx->event_data[0] != 0 && medium_here() && !off_asked() && !APP_IsRestoreAnotherCards())
        s_repair.exit_kind = 10;
    return evth_Post(ctx, 17151);
}
int32_t post_17151(const EvthContext* ctx) { return evth_Post(ctx, 17151); }
int32_t s1411_16583(const EvthContext* ctx) {
    s_repair.exit_kind = 9;
    return evth_Post(ctx, 17151);
}
int32_t req_1_27(const EvthContext*) { return request(1, 27); }
// Back in neutral after the recovery: the medium's check, or the leave when there is none.
// A restore or salvage the recovery found is asked for now (the exit 10). A card whose mount
// found another card's journals had nothing of its own loaded and is not checked either: it
// leaves (the camera waits for the other card, which its mount restores).
int32_t s1412_16207(const EvthContext* ctx) {
    if (off_asked() || APP_IsRestoreAnotherCards()) return evth_Post(ctx, 8308);
    if (s_repair.exit_kind == 10) return evth_Post(ctx, 17150);
    return evth_Post(ctx, medium_here() ? 17105 : 8308);
}
int32_t req_1_28(const EvthContext*) { return request(1, 28); }
int32_t post_17105(const EvthContext* ctx) { return evth_Post(ctx, off_asked() ? 8308 : 17105); }
int32_t s1420_entry(const EvthContext* ctx) {
    if (!power_ok()) {
        dialog(3077, 71);
        return evth_Post(ctx, 17202);
    }
    uint32_t a = 0;
    if (MPRSRV_MEDIA_DB_GetCapabilityA(&a) == 0 && a == 1) {
        dialog(3085, 82);
        return request(11, 21);
    }
    return evth_Post(ctx, 17105);
}
int32_t post_17201(const EvthContext* ctx) { return evth_Post(ctx, 17201); }

// The card's error for this mount (mount state 1, "Card error. Reinsert the card."): a write
// it refused turned it read-only, and its mount's notice (4021) drew the error's dialog. The
// recovery's own check writes to the card, so that notice can come before the questions: the
// error's dialog then stands over the question and takes the keys, no answer reaches it and
// the cable it keeps waits for ever. The recovery the questions offer could write nothing: the
// question leaves as when the card's error comes under it (`card_read_only`), and the card's
// next mount asks again. So too when the card refused a write before the question came (the
// card error's notice, 4403 with 0, at a movie's last writes, whose recording's end then asks
// about it): that notice keeps the card's error for the mount (mount flag 0x01), and its
// dialog already stands where the question would come.
constexpr uint16_t kMountStateCardError = 1;
constexpr uint8_t kMountFlagCardErrorKept = 0x01;
bool card_in_error() {
    if (APP_GetMountType() == 0) return false;
    return APP_GetMountState() == kMountStateCardError || (APP_GetMountFlags() & kMountFlagCardErrorKept) != 0;
}
// The card mounted write-protected (mount state 8, its switch slid on) or read-only (0x200):
// the recovery could write nothing either. A card pulled as a movie started and put back so
// has its recording's end ask while the mount runs, and the mount's dialog ("Card may be
// damaged." over the recording screen) came before the question: it stands over it and takes
// SET (it leaves with the card), so the question never showed and waited for ever behind it.
// The question leaves as for the card's error, the mount's dialog stays on the shooting screen,
// and the card's next mount, its switch slid off, asks again and recovers the movie.
constexpr uint16_t kMountStatesLocked = 0x0208;
bool card_locked() { return APP_GetMountType() != 0 && (APP_GetMountState() & kMountStatesLocked) != 0; }
bool card_takes_no_writes() { return card_in_error() || card_locked(); }

int32_t s1430_entry(const EvthContext* ctx) {
    s_repair.cancel_byte = 0;
    if (card_takes_no_writes()) return erase_post(ctx, 8308);
    return dialog(3074, 76);
}
// The card's mount notice under a question: its error or its lock leaves, another mount changes
// nothing.
int32_t question_mount(const EvthContext* ctx) { return card_takes_no_writes() ? erase_post(ctx, 8308) : 0; }
int32_t post_17250(const EvthContext* ctx) { return evth_Post(ctx, 17250); }
int32_t post_17251(const EvthContext* ctx) { return evth_Post(ctx, 17251); }
int32_t post_17252(const EvthContext* ctx) { return evth_Post(ctx, 17252); }
int32_t post_17253(const EvthContext* ctx) { return evth_Post(ctx, 17253); }
int32_t post_17254(const EvthContext* ctx) { return evth_Post(ctx, 17254); }
int32_t post_17256(const EvthContext* ctx) { return evth_Post(ctx, 17256); }
int32_t s1431_entry(const EvthContext*) { return dialog(3075, 119); }
int32_t s1432_entry(const EvthContext*) { return dialog(3076, 290); }

// The person's go-ahead to recover the interrupted movie. The card may have been pulled while
// the questions were up: its database then cannot be read, and "Repair failed." would wait
// for a notice of a card that is not there (the cable, too, would only be kept). The screen
// leaves instead, towards USB when the cable is in, and the card's next mount asks again.
int32_t s1433_entry(const EvthContext* ctx) {
    if (!medium_here()) return evth_Post(ctx, 17254);
    if (!power_ok()) {
        dialog(3077, 165);
        return evth_Post(ctx, 17255);
    }
    uint32_t b = 0;
    if (MPRSRV_MEDIA_DB_GetCapabilityB(&b) != 0) {
        dialog(3078, 193);
        return evth_Post(ctx, 17255);
    }
    if (b == 1) {
        dialog(3086, 177);
        return request(8, 22);
    }
    if (b == 2) {
        dialog(3078, 181);
        return evth_Post(ctx, 17255);
    }
    return evth_Post(ctx, 17254);
}
int32_t s1433_16202(const EvthContext* ctx) {
    s_repair.cancel_byte = ctx->event_data[0];
    return request(1, 29);
}
int32_t s1433_16209(const EvthContext* ctx) {
    return evth_Post(ctx, s_repair.cancel_byte != 0 && !off_asked() ? 17257 : 17254);
}
int32_t s1435_16582(const EvthContext* ctx) {
    dlg_EraseGuide();
    if (!power_ok()) return dialog(3077, 443);
    uint32_t b = 0;
    if (MPRSRV_MEDIA_DB_GetCapabilityB(&b) != 0) return dialog(3078, 469);
    if (b == 1) return evth_Post(ctx, 17251);
    if (b == 2) return dialog(3078, 458);
    return evth_Post(ctx, 17254);
}
// The cable under "Repair failed.": that notice waits for the card's next mount, which a card
// swapped while the camera was off (the interrupted movie was on the card taken out) never
// gives, and no key answers it. Kept, the cable would wait for ever; the screen leaves towards
// USB instead, and the card's next mount asks again.
int32_t failed_usb_in(const EvthContext* ctx) {
    clear_usb(ctx);
    return evth_Post(ctx, 17254);
}
int32_t req_9_23(const EvthContext*) { return request(9, 23); }
int32_t req_1_30(const EvthContext*) { return request(1, 30); }
int32_t s1437_entry(const EvthContext*) { return dialog(2821, 492); }

// ---- the repair itself ----------------------------------------------------------------------------

int32_t do_cancel(const EvthContext*) {
    cancel();
    return 0;
}
int32_t cancel_unless_one(const EvthContext* ctx) {
    cancel();
    if (ctx->event_data[0] != 1) s_repair.cancelled = 1;
    return 0;
}
int32_t erase_8308(const EvthContext* ctx) { return erase_post(ctx, 8308); }

void read_media_state() {
    uint32_t state = 0;
    uint32_t kind = 0;
    MPRSRV_MEDIA_DB_GetMediaState(&state, &kind);
    s_repair.list_index = kind;
    s_repair.media_state = state + (s_repair.kind == 5 ? 0x20 : 0);
}

int32_t s1445_entry(const EvthContext*) {
    s_repair.busy = 0;
    s_repair.cancelled = 0;
    dialog(s_repair.kind == 5 ? 3094 : 3087, 116);
    if (s_repair.busy == 0) {
        read_media_state();
        MPRSRV_MEDIA_DB_SetRepairMedia(s_repair.media_state);
        request(6, 24);
    }
    return 0;
}
int32_t s1445_16204(const EvthContext* ctx) {
    s_repair.phase = ctx->event_data[0];
    // Phase 11: the check found MP4 movies that differ from the index, so the repair covers
    // them too (the image database's repair always asks; the card's movie database when the
    // mount found them changed). A check that ended well (0 or 11) keeps the AV-index and AVCHD
    // steps of the state it was asked with: the answer is one code, and without them the run
    // would repair nothing and still say the database was rebuilt.
    const uint8_t phase = s_repair.phase;
    const uint32_t steps = phase == 0 || phase == 11 ? s_repair.media_state & MPRSRV_MEDIA_STATE_AVI_STEPS : 0;
    s_repair.media_state = (ctx->event_data[1] + (phase == 11 ? MPRSRV_MEDIA_STATE_MP4_REPAIR : 0)) | steps;
    if (s_repair.busy != 0) return 0;
    return erase_post(ctx, s_repair.media_state != 0 ? 17503 : 17506);
}
int32_t s1445_16206(const EvthContext* ctx) {
    return erase_post(ctx, s_repair.cancelled == 0 && s_repair.kind == 5 ? 17505 : 8308);
}
int32_t s1447_entry(const EvthContext*) {
    if (s_repair.kind == 5) return dialog(3095, 288);
    cancel();
    return 0;
}
// The movie database's repair question concerns the card the mount (or a recording's end)
// found in need, and a card taken out as a movie recorded has its recording's end ask for the
// repair while the pull's unmount waits. With no medium when the question would come, or once
// an unmount under it leaves none, the server is taken back to neutral (the cancel a No sends,
// without the No's mark that the mount does not ask again) and its end leaves: the question
// would otherwise stand over "No card" and keep the cable, and the card's next mount asks
// again. A card put back before the question comes keeps it, and the repair goes to that card.
int32_t repair_medium_gone(const EvthContext*) {
    if (medium_here()) return 0;
    s_repair.cancelled = 1;
    cancel();
    return 0;
}
// An unmount under the question: noted, then as a medium gone.
int32_t repair_unmount(const EvthContext* ctx) {
    s_repair.unmounted = 1;
    return repair_medium_gone(ctx);
}
int32_t s1440_entry(const EvthContext* ctx) {
    if (!medium_here()) return repair_medium_gone(ctx);  // nothing drawn
    if (s_repair.kind == 5) return dialog(3091, 341);
    uint32_t seconds = 0;
    MPRSRV_MEDIA_DB_GetRepairTime(&seconds);
    DlgTimeSec time{};
    uint32_t days = seconds / 86400;
    time.years = static_cast<uint16_t>(days / 365);
    days %= 365;
    time.months = static_cast<uint16_t>(days / 30);
    time.days = static_cast<uint16_t>(days % 30);
    time.hours = static_cast<uint16_t>(seconds / 3600 % 24);
    time.minutes = static_cast<uint16_t>(seconds / 60 % 60);
    time.seconds = static_cast<uint16_t>(seconds % 60);
    return dlg_DrawReq_timeSec(by_index(3088, 3089, 3090), &time);
}
// No to the question: the mount's MP4 repair is not asked again for this medium (the menu's
// repair is asked each time it is chosen).
int32_t s1440_4142(const EvthContext* ctx) {
    if (s_repair.kind == 4) APP_SetMp4RepairDeclined(true);
    return do_cancel(ctx);
}
int32_t s1440_4141(const EvthContext* ctx) {
    dlg_EraseGuide();
    if (!power_ok()) return evth_Post(ctx, 17504);
    return s_repair.busy != 0 ? 0 : evth_Post(ctx, 17500);
}
int32_t s1446_entry(const EvthContext*) { return dialog(3103, 407); }
int32_t erase_17503(const EvthContext* ctx) { return erase_post(ctx, 17503); }

int32_t draw_progress(uint32_t percent) { return dlg_DrawReq_ProgBar(s_repair.progress_dialog, percent); }
int32_t s1441_entry(const EvthContext*) {
    MPRSRV_MEDIA_DB_SetRepairMedia(s_repair.media_state);
    request(7, 25);
    s_repair.progress_dialog = s_repair.kind == 5 ? 1541 : by_index(1541, 1542, 1543);
    return draw_progress(0);
}
int32_t s1441_4143(const EvthContext*) {
    uint32_t percent = 0;
    if (MPRSRV_MEDIA_DB_GetRepairProgress(&percent) == 0 && percent < 100) return draw_progress(percent);
    return 0;
}
int32_t s1441_16205(const EvthContext* ctx) {
    s_repair.phase = ctx->event_data[0];
    cancel();
    return 0;
}
// The repair's end: the bar full and the rebuild's dialog only after a repair that ended well
// (its code 0). A failed one (1: the card took none of its writes, say) goes, its bar erased,
// to the end screen that tells the failure, as one the server gave up (7) goes there:
// "Database rebuilt." would tell the person the movies are in the index when they are not.
int32_t s1441_16206(const EvthContext* ctx) {
    if (s_repair.cancelled != 0) return erase_post(ctx, 8308);
    if (s_repair.phase == 7) return evth_Post(ctx, 17501);
    if (s_repair.phase == 1) return erase_post(ctx, 17501);
    return draw_progress(100);
}
int32_t erase_17502(const EvthContext* ctx) { return erase_post(ctx, 17502); }
// The repair's end dialogs ("Database rebuilt.", its failure) wait for a key. The main switch
// turned off once the repair had ended (after its end, before the bar's last draw or the
// failure's post) was taken by the running repair's row: the camera was to go off at the end,
// and the dialog that came next then waited for a key nobody would press, the camera never
// going off. An off asked before the dialog leaves at once, towards the power-off.
// So too with the card already in error when the end comes (a still shot under the repair's
// progress whose write the card refused): the error's dialog stands where the end's would come
// and takes SET, and the end leaves at once (`card_read_only` when the error comes after it).
// True when the end left (its result in `result`).
bool end_leaves_at_once(const EvthContext* ctx, int32_t* result) {
    if (!off_asked() && !card_in_error()) return false;
    *result = erase_post(ctx, 8308);
    return true;
}
int32_t s1442_entry(const EvthContext* ctx) {
    if (int32_t left = 0; end_leaves_at_once(ctx, &left)) return left;
    dlg_EraseGuide();
    return dialog(s_repair.kind == 5 ? 3097 : by_index(3097, 3099, 3100), 740);
}
int32_t s1443_entry(const EvthContext* ctx) {
    if (int32_t left = 0; end_leaves_at_once(ctx, &left)) return left;
    if (s_repair.phase == 0) return dialog(3098, 759);
    if (s_repair.phase == 1) return dialog(s_repair.kind == 5 ? 3092 : by_index(3092, 3101, 3102), 797);
    return 0;
}
int32_t s1455_entry(const EvthContext* ctx) {
    if (int32_t left = 0; end_leaves_at_once(ctx, &left)) return left;
    return dialog(3096, 1093);
}
int32_t s1444_entry(const EvthContext* ctx) {
    MPRSRV_ChangeReleaseLock(APP_RL_FACTOR_MOVIE, 0);
    s_repair.kind = 4;
    return evth_Post(ctx, 17105);
}
int32_t s1450_entry(const EvthContext*) {
    s_repair.kind = 5;
    return dialog(3093, 1048);
}
int32_t erase_17507(const EvthContext* ctx) { return erase_post(ctx, 17507); }

// The 3302 of a running repair: cancelled, and the camera goes off afterwards. The row
// serves only 3302; anything else that reaches it is a fault of the tables, said once and
// treated as a cancel.
int32_t running_off(const EvthContext* ctx) {
    if (ctx->params[0] != 3302) {
        std::printf("[REPAIR_DEBUG]ERROR!\n");
        cancel();
        return 0;
    }
    s_repair.cancelled = 1;
    s_repair.exit_kind = 6;
    cancel();
    return 0;
}
// The card the questions are about was taken out and its unmount has completed: the questions
// leave, and the card's next mount asks again. The recovery's end can reach the screen before
// the pull's unmount within one instant (the recording stops at the pull, its recovery finds
// the movie while the medium is still known), and an answer given with the card out would
// otherwise go to the next card put in.
// An unmount that a mount follows at once (the medium kept) leaves the questions up.
int32_t medium_gone(const EvthContext* ctx) {
    s_repair.unmounted = 1;
    return medium_here() ? 0 : erase_post(ctx, 8308);
}
// The card refused a write and takes no more for this mount (the card error's notice, 4403
// with 0, a still's write refused while a question about the interrupted movie is up): the
// recovery the question offers could write nothing, and the card error's dialog over it takes
// the keys until the card goes, so no answer would reach it and the cable it keeps would wait
// for ever. The error is shown as on any screen, the question leaves (towards USB when the
// cable is in), and the card's next mount asks again. So too the repair's end dialogs, which
// wait for SET ("Database rebuilt.", its failures): a still shot under one whose write the card
// refused drew the error's dialog over it, and the repair's screen stayed up until the card
// went.
int32_t card_read_only(const EvthContext* ctx) {
    int32_t shown = evth_CommonEvent(ctx);
    if (ctx->event_data[0] != 0) return shown;
    return erase_post(ctx, 8308);
}
// The same under the question of the movie database's repair, after the media server's check:
// the server is taken back to neutral first (the cancel a No sends, without the No's mark that
// the mount does not ask again), and its end leaves.
int32_t card_read_only_cancel(const EvthContext* ctx) {
    int32_t shown = evth_CommonEvent(ctx);
    if (ctx->event_data[0] == 0) cancel();
    return shown;
}
int32_t check_off(const EvthContext* ctx) {
    s_repair.exit_kind = 6;
    return evth_Post(ctx, 17254);
}

// ---- tables -----------------------------------------------------------------------------------------

const EvthHandlerRow kR12[] = {{3302, off_at_end}, {3801, clear_usb}, {3802, clear_usb}, {4310, evth_Nothing},
                               {4022, note_unmount}, {4021, note_mount}};
const EvthHandlerRow kR3[] = {{3302, check_off}, {3801, clear_usb}, {3802, clear_usb}, {4310, evth_Nothing},
                              {4022, medium_gone}};
const EvthHandlerRow kR4[] = {{3302, running_off}, {3801, clear_usb}, {3802, clear_usb}, {4310, evth_Nothing},
                              {4022, note_unmount}, {4021, note_mount}};
const EvthHandlerRow kR5[] = {{3302, exit_rule}, {3051, exit_rule}, {3801, exit_rule}, {4181, exit_rule},
                              {3104, exit_rule}, {3901, exit_rule}, {3903, exit_rule}, {16700, exit_rule},
                              {4022, exit_rule}, {4310, exit_rule}, {3708, exit_rule}, {3707, exit_rule},
                              {3761, exit_rule}, {3762, exit_rule}};
const EvthHandlerTable kTR12 = evth_Table(kR12), kTR3 = evth_Table(kR3), kTR4 = evth_Table(kR4), kTR5 = evth_Table(kR5);

const EvthHandlerRow k1401[] = {{4001, select_entry}};
const EvthHandlerRow k1402[] = {{4001, other_state_entry}};
const EvthHandlerRow kEntryOnly[] = {{4001, evth_Nothing}};
const EvthHandlerRow k1434[] = {{4001, post_17105}};
const EvthHandlerRow k1444[] = {{4001, s1444_entry}};
const EvthHandlerRow k1410[] = {{4001, s1410_entry}, {16200, s1410_result}};
const EvthHandlerRow k1411[] = {{4001, evth_Nothing}, {16582, post_17151}, {16583, s1411_16583}};
const EvthHandlerRow k1412[] = {{4001, req_1_27}, {16207, s1412_16207}};
const EvthHandlerRow k1420[] = {{4001, s1420_entry}, {16201, post_17201}};
const EvthHandlerRow k1421[] = {{4001, req_1_28}, {16208, post_17105}};
const EvthHandlerRow k1430[] = {{4001, s1430_entry}, {4141, post_17251}, {4142, post_17252}, {4403, card_read_only},
                                {4021, question_mount}};
const EvthHandlerRow k1431[] = {{4001, s1431_entry}, {4141, post_17253}, {4142, post_17252}, {4403, card_read_only},
                                {4021, question_mount}};
const EvthHandlerRow k1432[] = {{4001, s1432_entry}, {4141, post_17256}, {4142, post_17250}, {4403, card_read_only},
                                {4021, question_mount}};
const EvthHandlerRow k1433[] = {{4001, s1433_entry}, {16202, s1433_16202}, {16209, s1433_16209}, {3302, off_at_end},
                                {3801, clear_usb},   {3802, clear_usb},     {4310, evth_Nothing}};
const EvthHandlerRow k1435[] = {{4001, evth_Nothing}, {16582, s1435_16582}, {3801, failed_usb_in}};
const EvthHandlerRow k1436[] = {{4001, req_9_23}, {16203, req_1_30}, {16210, post_17254}, {3302, off_at_end},
                                {3801, clear_usb}, {3802, clear_usb}, {4310, evth_Nothing}};
const EvthHandlerRow k1437[] = {{4001, s1437_entry}, {4143, post_17254}};
const EvthHandlerRow k1440[] = {{4001, s1440_entry}, {4141, s1440_4141}, {4142, s1440_4142},
                                {16206, erase_8308}, {16700, cancel_unless_one}, {4403, card_read_only_cancel},
                                {4022, repair_unmount}};
const EvthHandlerRow k1441[] = {{4001, s1441_entry}, {4142, do_cancel}, {4143, s1441_4143}, {16205, s1441_16205},
                                {16206, s1441_16206}, {4144, erase_17502}, {16700, cancel_unless_one}};
const EvthHandlerRow k1442[] = {{4001, s1442_entry}, {4141, erase_8308}, {4142, do_cancel},
                                {3302, exit_rule},   {4022, exit_rule}, {4403, card_read_only}};
const EvthHandlerRow k1443[] = {{4001, s1443_entry}, {4141, erase_8308}, {3302, exit_rule}, {4022, exit_rule},
                                {4403, card_read_only}};
const EvthHandlerRow k1455[] = {{4001, s1455_entry}, {4141, erase_8308}, {4142, do_cancel},
                                {3302, exit_rule},   {4022, exit_rule}, {4403, card_read_only}};
const EvthHandlerRow k1445[] = {{4001, s1445_entry}, {4142, do_cancel}, {16204, s1445_16204},
                                {16206, s1445_16206}, {16700, cancel_unless_one}};
const EvthHandlerRow k1446[] = {{4001, s1446_entry}, {4143, erase_17503}, {4141, erase_8308},
                                {16206, erase_8308}, {16700, cancel_unless_one}};
const EvthHandlerRow k1447[] = {{4001, s1447_entry}, {4141, do_cancel}, {16206, erase_8308},
                                {4142, do_cancel},   {16700, cancel_unless_one}};
// A No to the first question leaves once the server has gone back to neutral (16206).
const EvthHandlerRow k1450[] = {{4001, s1450_entry}, {4141, erase_17507}, {4142, do_cancel}, {16206, erase_8308}};

const EvthHandlerTable kT1401 = evth_Table(k1401), kT1402 = evth_Table(k1402), kTEntry = evth_Table(kEntryOnly),
                       kT1434 = evth_Table(k1434), kT1444 = evth_Table(k1444), kT1410 = evth_Table(k1410, &kTR12),
                       kT1411 = evth_Table(k1411, &kTR12), kT1412 = evth_Table(k1412, &kTR12), kT1420 = evth_Table(k1420, &kTR12),
                       kT1421 = evth_Table(k1421, &kTR12), kT1430 = evth_Table(k1430, &kTR3), kT1431 = evth_Table(k1431, &kTR3),
                       kT1432 = evth_Table(k1432, &kTR3), kT1433 = evth_Table(k1433), kT1435 = evth_Table(k1435, &kTR3),
                       kT1436 = evth_Table(k1436), kT1437 = evth_Table(k1437, &kTR3), kT1440 = evth_Table(k1440, &kTR4),
                       kT1441 = evth_Table(k1441, &kTR4), kT1442 = evth_Table(k1442, &kTR4), kT1443 = evth_Table(k1443, &kTR4),
                       kT1445 = evth_Table(k1445, &kTR4), kT1446 = evth_Table(k1446, &kTR4), kT1447 = evth_Table(k1447, &kTR4),
                       kT1450 = evth_Table(k1450, &kTR5), kT1455 = evth_Table(k1455, &kTR4);

const EvthStateRow kRepairStates[] = {
    {1401, &kT1401}, {1402, &kT1402}, {1410, &kT1410}, {1411, &kT1411}, {1412, &kT1412}, {1420, &kT1420},
    {1421, &kT1421}, {1422, &kTEntry}, {1430, &kT1430}, {1431, &kT1431}, {1432, &kT1432}, {1433, &kT1433},
    {1434, &kT1434}, {1435, &kT1435}, {1436, &kT1436}, {1437, &kT1437}, {1440, &kT1440}, {1441, &kT1441},
    {1442, &kT1442}, {1443, &kT1443}, {1444, &kT1444}, {1445, &kT1445}, {1446, &kT1446}, {1447, &kT1447},
    {1450, &kT1450}, {1451, &kT1445}, {1452, &kT1440}, {1453, &kT1441}, {1454, &kT1443}, {1455, &kT1455},
    {1456, &kT1446}, {1457, &kT1442}, {1458, &kT1444}, {1459, &kT1447}, {0, nullptr},
};

}  // namespace

int32_t evth_RepairListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    return evth_StateDispatch(user, engine, count, event, user2, kRepairStates, APP_TYPE_REPAIR, 1);
}

const EvthStateRow* evth_RepairStates() { return kRepairStates; }
