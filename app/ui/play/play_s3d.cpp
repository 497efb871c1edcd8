// The 3D view and the 3D slideshow: only the card's 3D pictures (two-picture files) are shown,
// on the external output, their two views side by side. A search walks the card's objects a
// block of 25 at a time from the current one, forward or back, reads each one's kinds and
// moves the play object to the first 3D picture it meets; the view then has still play draw
// it. The right and left keys search for the next and previous 3D picture (a card with one
// finds it again after a full round); the slideshow shows them one after another for the
// slideshow's interval and, with one pass only, ends when it is back at its first picture.
// Both start from the 3D dialog, which the single image's down key (with a 3D output) and the
// menu's 3D viewing open; a card without 3D pictures ends in the playback dialog's message.
// Keys and events that arrive while a search runs are remembered (the power switch first,
// then the repair, then USB, then the rest) and carried out when it is over.
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_ctrl.h"
#include "app/playsrv/play_still.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_local.h"
#include "app/ui/play/play_sel.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "platform/bytes/byte_order.h"

namespace {

// The scenario's events of the 3D screens.
constexpr uint32_t kS3dEvSearch = 8500;      // to the first search
constexpr uint32_t kS3dEvViewStart = 8502;   // the 3D view's start
constexpr uint32_t kS3dEvPanorama = 8503;    // a 3D panorama's scroll
constexpr uint32_t kS3dEvSlideStart = 8504;  // the slideshow's first draw
constexpr uint32_t kS3dEvSearchDone = 8505;
constexpr uint32_t kS3dEvDraw = 8506;
constexpr uint32_t kS3dEvIdle = 8507;
constexpr uint32_t kS3dEvSearchAgain = 8509;
constexpr uint32_t kS3dEvNextSlide = 8515;
constexpr uint32_t kS3dObjectNumbers = 4613;  // the file server's object list (QVT_GET_OBJ_NO_FIN)
constexpr uint32_t kS3dHdmiIn = 4181;
constexpr uint32_t kS3dHdmiOut = 4182;
constexpr uint32_t kS3dRepair = 4310;
constexpr uint32_t kS3dRecKey = 3901;
constexpr uint32_t kS3dMovieKey = 3903;

// The states.
constexpr uint32_t kS3dStart = 7340;
constexpr uint32_t kS3dSearchFirst = 7341;
constexpr uint32_t kS3dResultFirst = 7342;
constexpr uint32_t kS3dDialog = 7343;
constexpr uint32_t kS3dChange = 7347;
constexpr uint32_t kS3dViewSearch = 8404;
constexpr uint32_t kS3dViewResult = 8405;
constexpr uint32_t kS3dSlideDraw = 8602;

constexpr uint32_t kS3dView = 14;       // the view kinds of the draws
constexpr uint32_t kS3dSlideView = 16;
constexpr uint32_t kS3dBlock = 25;      // objects asked for at a time
constexpr uint16_t kS3dDlgSearching = 1037;
constexpr uint32_t kS3dFlag = 0x80;     // the object's kinds: a two-picture file
constexpr uint32_t kS3dAppStatusSlideshow = 0x80;
constexpr uint16_t kS3dAppEventSlideshowTimeout = 33;  // QVT_SLIDESHOW_TIMEOUT
constexpr uint32_t kS3dMuteBit = 0x80000000u;

// The search's result.
constexpr uint32_t kS3dFound = 0;
constexpr uint32_t kS3dNotFound = 1;     // the whole card was looked at
constexpr uint32_t kS3dInterrupted = 2;  // an event arrived that is carried out after it
constexpr uint32_t kS3dError = 3;

// The search directions: 0 forward from the next object, 1 forward from the current one, 2
// backward from the previous one, 3 backward from the current one. The last direction the
// screens moved in is 1 (forward) or 2 (backward).
struct S3dSearch {
    bool active;
    uint32_t direction;
    uint32_t kind;      // 1 the view, 2 the slideshow
    uint32_t objects;   // on the card
    uint32_t start;     // the current object when it started
    uint32_t next;      // the object the next block is asked from
    uint32_t examined;
    int32_t step;       // still to move to the found object
    bool first_block;
    uint32_t asked;     // objects asked for in the running block
    uint32_t ids[kS3dBlock];
};
struct S3dTrack {
    uint32_t last_direction;
    uint32_t view_start;    // the 3D view's first picture
    uint32_t slide_start;   // the slideshow's first picture, 0 none yet
    bool decoded;           // a 3D picture was drawn
    bool first_pass;        // the slideshow has not yet moved from its first picture
    bool result_in_first;   // the last result was the first search's
    uint32_t failures;      // pictures in a row that could not be drawn
};
struct S3dSlideshow {
    bool active;
    bool stop;       // the timer is not started again
    uint8_t repeat;  // 1: one pass only
    uint32_t interval;
    PlayTimer timer;
};
struct S3dScreen {
    uint32_t status;
    uint32_t error;       // the file server's failing result
    uint32_t post_event;  // the remembered event, 0 none
    S3dSearch search;
    S3dTrack track;
    S3dSlideshow slide;
    PlayPending pending;
    bool moving;          // an object assignment runs
    bool drawing;
    int32_t draw_result;
    PlayImageRect rect[1];
};
S3dScreen s_s3d;
uint32_t s_S3DKind = 1;  // 1, 2 the 3D view (the body's, the TV's); 3, 4 the slideshow

int32_t s3d_post(const EvthContext* ctx, uint32_t event) { return play_Post(ctx, event); }
uint32_t s3d_event(const EvthContext* ctx) {
    return ctx != nullptr && ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
}
uint32_t s3d_state() { return app_PlayMng_GetCurState(); }
bool s3d_slideshow_kind() { return s_S3DKind == 3 || s_S3DKind == 4; }

uint32_t s3d_current() {
    uint32_t object = 0;
    if (FILE_CTRL_GetCurrentObjectID(1, &object) != 0) return 0;
    return object;
}

}  // namespace

// ---- the search ------------------------------------------------------------------------------------

int32_t play_S3D_StartSearch(uint32_t direction, uint32_t kind) {
    S3dSearch& s = s_s3d.search;
    if (s.active || direction > 3) return 0;
    s = S3dSearch{};
    s_s3d.status = kS3dFound;
    s_s3d.error = 0;
    // The drive of the card in use.
    const uint8_t drive = APP_IsMountType2() ? 1 : 0;
    FileCtrlDriveInfo info{};
    FileCtrlDriveInfo state{};
    if (FILE_CTRL_GetDriveInfo(drive, &info) != 0 || FILE_CTRL_GetDriveInfoForResume(drive, &state) != 0) {
        s_s3d.status = kS3dError;
        s_s3d.error = 7;
    } else if (info.mount != 1 || info.totalFileNum == 0) {
        return 0;  // no card, or nothing on it
    }
    s.objects = info.totalFileNum;
    if (s_s3d.status == kS3dFound && FILE_CTRL_GetCurrentObjectID(1, &s.start) != 0) {
        s_s3d.status = kS3dError;
        s_s3d.error = 7;
    }
    s.direction = direction;
    s.kind = kind;
    s.next = s.start;
    s.first_block = true;
    s.active = true;
    return 1;
}

void play_S3D_EndSearch() {
    if (uint32_t object = s3d_current(); object != 0) play_SetCurObject(object);
    s_s3d.search.active = false;
}

namespace {
// The file server's list (its task): only posts; the numbers are in the search's buffer.
void s3d_list_done(const void* completion) {
    const auto* done = static_cast<const FileCtrlListDone*>(completion);
    if (done == nullptr) return;
    const uint32_t payload[3] = {0, done->count, done->result};
    if (APP_PostEvent(APP_SRC_FILE, 2, payload, sizeof payload) != 0) play_log_err(1, done->result);
}
}  // namespace

int32_t play_S3D_RequestBlock() {
    S3dSearch& s = s_s3d.search;
    if (!s.active || s_s3d.status != kS3dFound) return 0;
    if (s.examined >= s.objects) {
        s_s3d.status = kS3dNotFound;
        return 0;
    }
    // The file server's lists end at the card's ends: a block stays on one side of them and
    // the next one goes round (forward from the last object to the first, backward from the
    // first to the last).
    const uint32_t left = s.objects - s.examined;
    uint32_t n = left < kS3dBlock ? left : kS3dBlock;
    FileCtrlObjectInfo here{};
    if (FILE_CTRL_GetImageObjectInfo(s.next, &here) != 0) {
        s_s3d.status = kS3dError;
        s_s3d.error = 7;
        return 0;
    }
    const uint32_t p = here.position < 1 ? 1 : here.position > s.objects ? s.objects : here.position;
    int32_t offset = 0;
    const bool forward = s.direction <= 1;
    if (s.first_block && (s.direction == 1 || s.direction == 3)) {
        // From the current object itself.
        const uint32_t room = forward ? s.objects - p + 1 : p;
        if (n > room) n = room;
        offset = forward ? 0 : -static_cast<int32_t>(n) + 1;
    } else if (forward) {
        const uint32_t room = p >= s.objects ? s.objects : s.objects - p;
        if (n > room) n = room;
        offset = 1;
    } else {
        const uint32_t room = p <= 1 ? s.objects : p - 1;
        if (n > room) n = room;
        offset = -static_cast<int32_t>(n);
    }
    s.first_block = false;
    s.asked = n;
    std::memset(s.ids, 0, sizeof s.ids);
    FileCtrlGetObjectNoReq req{s.next, static_cast<uint16_t>(n), static_cast<int16_t>(offset), s.ids, s3d_list_done};
    uint32_t id = 0;
    if (FILE_CTRL_GetObjectNo(&req, &id) != 0) {
        s_s3d.status = kS3dError;
        s_s3d.error = 7;
        return 0;
    }
    return 1;
}

int32_t play_S3D_ScanBlock(uint32_t count, uint32_t result) {
    S3dSearch& s = s_s3d.search;
    if (result != 0) {
        s_s3d.status = kS3dError;
        s_s3d.error = result;
        return 0;
    }
    if (count > s.asked) count = s.asked;  // never more than the buffer holds
    const bool backward = s.direction >= 2;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t object = s.ids[backward ? count - 1 - i : i];
        s.next = object;
        FileCtrlObjectInfo info{};
        if (FILE_CTRL_GetImageObjectInfo(object, &info) != 0) {
            s_s3d.status = kS3dError;
            s_s3d.error = 7;
            return 0;
        }
        if ((info.kinds & kS3dFlag) != 0) {
            int32_t step = 0;
            switch (s.direction) {
                case 0: step = static_cast<int32_t>(s.examined + 1); break;
                case 1: step = static_cast<int32_t>(s.examined); break;
                case 2: step = -static_cast<int32_t>(s.examined + 1); break;
                default: step = -static_cast<int32_t>(s.examined); break;
            }
            // A full round comes back to the object it started from.
            if (static_cast<uint32_t>(step < 0 ? -step : step) >= s.objects) step = 0;
            s.step = step;
            ++s.examined;
            s_s3d.status = kS3dFound;
            return 1;
        }
        ++s.examined;
    }
    return 0;
}

int32_t play_S3D_MoveToFound() {
    S3dSearch& s = s_s3d.search;
    if (s.step == 0) return 0;
    const int32_t send = s.step > 32767 ? 32767 : s.step < -32767 ? -32767 : s.step;
    if (evth_AssignPlayObject(send) != 0) return 0;
    s.step -= send;
    s_s3d.moving = true;
    return 1;
}

// ---- the common part: the 3D kind, the down key, the 3D dialog ------------------------------------

void play_S3D_SetKind(uint32_t request) {
    s_S3DKind = request == 30 ? 2 : request == 31 ? 4 : request == 32 ? 3 : 1;
}
uint32_t play_S3D_GetKind() { return s_S3DKind; }

int32_t play_Get3DKind(uint32_t* kind) {
    if (kind == nullptr) return 1;
    *kind = 0;
    const FileCtrlObjectInfo* info = play_GetObjectInfo(play_GetCurObject());
    if (info == nullptr) return 1;
    // A two-picture file is of the general kind (its attributes keep no 3D block); any other
    // picture is of the kind its own multi-picture index gives.
    if ((info->kinds & kS3dFlag) != 0) {
        *kind = 4;
        return 0;
    }
    return play_Get3DKindFromExif(kind);
}

int32_t play_Get3DKindFromExif(uint32_t* kind) {
    if (kind == nullptr) return 1;
    *kind = 0;
    const PlayExifInfo* exif = play_GetImageExifInfo(play_GetCurObject());
    if (exif == nullptr || exif->mp_count != 2) return 0;
    constexpr uint32_t kFirst3DPair = 10;
    *kind = 4;
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t width = 0, height = 0;
        if (play_GetSizePair(kFirst3DPair + i, &width, &height) == 0 && width != 0 && width == exif->width &&
            height == exif->height) {
            *kind = 1 + i;
            break;
        }
    }
    return 0;
}

bool play_IsMediaSelectShown() {
    if (play_IsSelecting() || play_IsPrintSelecting()) return false;
    if (APP_GetMountType() == 0 || play_GetDriveInfo()->mount != 1) return false;
    return APP_IsMediaSelectItemEnabled();
}

bool play_Is3DViewAvailable() {
    uint32_t kind = 0;
    return play_IsMediaSelectShown() && play_Get3DKind(&kind) == 0 && kind != 0;
}

int32_t evth_play_cmn_go3D(const EvthContext* ctx) {
    const uint32_t event = s3d_event(ctx);
    if ((EVNT_STAT_GetAppActForRec() & 1) != 0) {
        play_SetDeleteDlg(3586);
        play_SetDlgOpenKey(event);
        return s3d_post(ctx, QVT_ERROR_DIALOG_START);
    }
    if (event != QVT_KEY_DOWN_ON && event != 3755) return 0;
    APP_SetBeep(19, 5);
    s_S3DKind = event == QVT_KEY_DOWN_ON ? 1 : 2;
    return evth_play_cmn_GoChgStateProc(ctx, 39);
}

namespace {

// ---- leaving ---------------------------------------------------------------------------------------

int32_t s3d_to_one(const EvthContext* ctx) {
    const uint32_t state = s3d_state();
    if (state == kS3dStart || state == kS3dResultFirst || state == kS3dDialog) {
        s_s3d.pending = PlayPending{0, 0};
        return evth_play_cmn_GoChgStateProc(ctx, 14);
    }
    s_s3d.pending = PlayPending{0, 14};
    return s3d_post(ctx, QVT_WAIT_FINISH);
}

// No 3D picture on the card: the playback dialog says so.
int32_t s3d_none(const EvthContext* ctx) {
    APP_SetInvalidityType(s_S3DKind == 2 || s_S3DKind == 4 ? 25 : 24);
    play_SetDlgKind(21);
    const uint32_t state = s3d_state();
    if (state == kS3dStart || state == kS3dResultFirst) {
        s_s3d.pending = PlayPending{0, 0};
        return evth_play_cmn_GoChgStateProc(ctx, 25);
    }
    s_s3d.pending = PlayPending{0, 25};
    return s3d_post(ctx, QVT_WAIT_FINISH);
}

// The search starts again for the next or previous 3D picture; false when it cannot.
bool s3d_search(uint32_t direction, uint32_t kind) {
    if (play_S3D_StartSearch(direction, kind) == 0) return false;
    s_s3d.track.last_direction = direction <= 1 ? 1 : 2;
    return true;
}

// ---- the 3D view's start, its search and its result ----------------------------------------------

int32_t evth_play_S3D_start_entry(const EvthContext* ctx) {
    play_log_in(150, "evth_play_S3D_start_entry");
    play_RecordState(ctx);
    app_PlayMng_SetMcrState(PLAY_MCR_3D);
    app_PlayMng_SetLev2State(kS3dStart);
    uint32_t id = 0;
    FileCtrlCacheAheadReq ahead{0, nullptr};
    if (FILE_CTRL_SetCacheAhead(&ahead, &id) != 0) play_log_err(1, 0);
    // The 3D dialog has started the search already; the return from a 3D panorama starts it.
    if (!s_s3d.search.active && !s3d_search(1, 1)) return s3d_to_one(ctx);
    s_s3d.track.last_direction = 1;
    s_s3d.track.failures = 0;
    uint32_t kind = 0;
    if (play_LoadCurrentImageInfo() != 0 || play_Get3DKind(&kind) != 0 || kind == 0) dlg_DrawRequest(kS3dDlgSearching, 0);
    return s3d_post(ctx, kS3dEvSearch);
}

int32_t evth_play_S3D_search_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    if (s3d_state() == kS3dSearchFirst) app_PlayMng_SetLev2State(kS3dSearchFirst);
    s_s3d.moving = false;
    if (s_s3d.status == kS3dInterrupted || s_s3d.status == kS3dError || play_S3D_RequestBlock() == 0) {
        return s3d_post(ctx, kS3dEvSearchDone);
    }
    return 0;
}

int32_t evth_play_S3D_search_block(const EvthContext* ctx) {
    if (s_s3d.status != kS3dFound) return s3d_post(ctx, kS3dEvSearchDone);
    const uint32_t count = ctx != nullptr && ctx->event_data != nullptr ? ByteOrder_ReadLE32(ctx->event_data + 4) : 0;
    if (play_S3D_ScanBlock(count, play_AnswerResult(ctx)) == 0) {
        if (s_s3d.status != kS3dFound) return s3d_post(ctx, kS3dEvSearchDone);
        CMN_DlyTsk(1);
        if (play_S3D_RequestBlock() == 0) return s3d_post(ctx, kS3dEvSearchDone);
        return 0;
    }
    if (play_S3D_MoveToFound() == 0) return s3d_post(ctx, kS3dEvSearchDone);
    return 0;
}

int32_t evth_play_S3D_search_moved(const EvthContext* ctx) {
    if (!s_s3d.moving) return 1;
    s_s3d.moving = false;
    const uint32_t result = play_AnswerResult(ctx);
    if (result != 0) {
        s_s3d.status = kS3dError;
        s_s3d.error = result;
        return s3d_post(ctx, kS3dEvSearchDone);
    }
    if (s_s3d.status == kS3dFound && play_S3D_MoveToFound() != 0) return 0;
    return s3d_post(ctx, kS3dEvSearchDone);
}

// The priority of a remembered event: the power switch, the repair, USB, then the rest.
uint32_t s3d_priority(uint32_t event) {
    switch (event) {
        case QVT_SW_PWER_OFF: return 0;
        case kS3dRepair: return 1;
        case QVT_USB_IN: return 2;
        default: return 3;
    }
}

int32_t evth_play_S3D_search_remember(const EvthContext* ctx) {
    const uint32_t event = s3d_event(ctx);
    if (event == QVT_KEY_DOWN_ON && s_s3d.search.kind != 1) return 0;
    if (event == QVT_KEY_SET && s_s3d.search.kind != 2) return 0;
    if (s_s3d.post_event == 0 || s3d_priority(event) <= s3d_priority(s_s3d.post_event)) s_s3d.post_event = event;
    s_s3d.status = kS3dInterrupted;
    return 0;
}

// A remembered event is carried out after the search as it would have been in the idle state.
int32_t s3d_carry_out(const EvthContext* ctx, uint32_t event) {
    switch (event) {
        case QVT_SW_PWER_OFF: return evth_play_power_off(ctx);
        case kS3dRepair: return evth_play_cmn_GoChgStateProc(ctx, 38);
        case QVT_USB_IN: return evth_play_cmn_GoChgStateProc(ctx, 21);
        case QVT_DRV_UNMOUNT: return evth_play_cmn_drv_unmount(ctx);
        case kS3dRecKey: return evth_play_cmn_GoChgStateProc(ctx, 1);
        case kS3dMovieKey: return evth_play_cmn_GoChgStateProc(ctx, 6);
        default: return evth_play_cmn_GoChgStateProc(ctx, 14);  // down, SET, the HDMI cable
    }
}

int32_t evth_play_S3D_result_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    dlg_EraseGuide();
    const uint32_t state = s3d_state();
    const bool first = state == kS3dResultFirst;
    play_S3D_EndSearch();
    const uint32_t current = play_GetCurObject();
    if (first) {
        app_PlayMng_SetLev2State(kS3dResultFirst);
        s_s3d.track.view_start = current;
    }
    const bool result_in_first = s_s3d.track.result_in_first;
    s_s3d.track.result_in_first = first;
    switch (s_s3d.status) {
        case kS3dFound:
            // Back at the first picture without having drawn one: none can be drawn. A run of
            // pictures that cannot be drawn ends the same way after a round of the card.
            if ((!first && !result_in_first && current == s_s3d.track.view_start && !s_s3d.track.decoded) ||
                s_s3d.track.failures > s_s3d.search.objects) {
                return s3d_none(ctx);
            }
            return s3d_post(ctx, kS3dEvDraw);
        case kS3dNotFound: return s3d_none(ctx);
        case kS3dInterrupted: {
            const uint32_t event = s_s3d.post_event;
            s_s3d.post_event = 0;
            s_s3d.status = kS3dFound;
            return s3d_carry_out(ctx, event);
        }
        default: {
            const uint32_t error = s_s3d.error;
            if (play_IsCardErrorAnswer(error) || error == 7) {
                play_SetDlgKind(7);
                s_s3d.pending = PlayPending{0, 25};
                if (first) return evth_play_cmn_GoChgStateProc(ctx, 25);
                return s3d_post(ctx, QVT_WAIT_FINISH);
            }
            play_log_err(103, error);
            return s3d_post(ctx, kS3dEvDraw);
        }
    }
}

// ---- the draws -------------------------------------------------------------------------------------

void s3d_draw_cb(const PlayClientEvent* e) {
    if (e == nullptr) return;
    if (e->event == PLAY_EVENT_COMP_DRAW && e->slot != nullptr) {
        const CacheHeader* block = e->slot->result == 0 ? e->slot->block : nullptr;
        play_SetImageExifInfo(e->slot->object, block != nullptr ? &block->parse_data : nullptr);
        s_s3d.draw_result = e->slot->result;
    } else if (e->event == PLAY_EVENT_COMP || e->event == PLAY_EVENT_CANCEL_END) {
        play_ViewResponse(10);
    }
}

int32_t s3d_ext_black_done(uint32_t*, uint32_t, uint32_t, uint32_t) {
    play_ViewResponse(9);
    return 0;
}

// The external plane black, then the picture's two views side by side in the single image's
// rectangle on it.
int32_t s3d_request_decode() {
    const uint32_t object = play_GetCurObject();
    uint16_t ext[4] = {};
    play_ScaleLayoutRect(view_DispLayoutRect(false), 2, ext);
    const uint16_t* panel = view_DispLayoutRect(false);
    s_s3d.rect[0] = PlayImageRect{{panel[0], panel[1], panel[2], panel[3]}, {ext[0], ext[1], ext[2], ext[3]}, object};
    PlayDrawImagesReq req{APP_VIEW, PLAY_DRAW_PRIMARY_FIRST, 0, 0, 1, s3d_draw_cb, PLAY_OUTPUT_EXTERNAL,
                          640, 480, 1920, 1080, s_s3d.rect, 1};
    s_s3d.draw_result = -1;
    play_SetImageExifInfo(0, nullptr);
    return PLAY_STILL_DrawS3DImage(&req);
}

int32_t view_Play_3D(void* data) {
    const uint8_t event = play_ViewEvent(data);
    const int32_t plane = play_ViewPlaneStep(event);
    if (plane >= 0) return plane;
    switch (event) {
        case 8: {
            static const DrawOsdYuvRect kExt{0, 0, 1920, 1080, 1920, 1080};
            DrawOsdPaintReq req{1, 0, 2, &kExt, &kExt, 0x808000, s3d_ext_black_done};
            if (DRAW_OSD_PaintYuv(&req) == 0) return 2;
            play_log_err(5, 8);
            [[fallthrough]];
        }
        case 9:
            if (s3d_request_decode() != 0) {
                s_s3d.draw_result = PLAY_ERR_NG;
                view_ResumeDraw(false);
                return 0;
            }
            return 2;
        case 10:
            view_ResumeDraw(false);
            return 0;
        default: play_log_err(19, event); return 1;
    }
}

int32_t evth_play_S3D_draw_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    if (s_s3d.post_event != 0) {
        const uint32_t event = s_s3d.post_event;
        s_s3d.post_event = 0;
        return s3d_carry_out(ctx, event);
    }
    if (play_LoadCurrentImageInfo() != 0) return s3d_to_one(ctx);
    const uint32_t view = s3d_state() == kS3dSlideDraw ? kS3dSlideView : kS3dView;
    view_SetExecutor(view, view_Play_3D);
    s_s3d.drawing = true;
    if (play_ViewRequest(view, 10) != 0) {
        s_s3d.drawing = false;
        play_log_err(5, view);
        return s3d_to_one(ctx);
    }
    return 0;
}

int32_t evth_play_S3D_draw_fin(const EvthContext* ctx) {
    s_s3d.drawing = false;
    const bool slideshow = s3d_state() == kS3dSlideDraw;
    if (s_s3d.draw_result == 0) {
        s_s3d.track.decoded = true;
        s_s3d.track.failures = 0;
        if (slideshow && s_s3d.track.slide_start == 0) s_s3d.track.slide_start = play_GetCurObject();
        return s3d_post(ctx, kS3dEvIdle);
    }
    // A picture that cannot be drawn: the search goes on in the direction it went.
    play_log_err(15, static_cast<uint32_t>(s_s3d.draw_result));
    ++s_s3d.track.failures;
    const uint32_t kind = slideshow ? 2 : 1;
    const uint32_t last = s_s3d.track.last_direction;
    if (last == 2 ? s3d_search(2, kind) : s3d_search(0, kind)) return s3d_post(ctx, kS3dEvSearchAgain);
    return s3d_to_one(ctx);
}

// ---- the 3D view's idle ---------------------------------------------------------------------------

int32_t evth_play_S3D_idle_entry(const EvthContext* ctx) {
    MPRSRV_SetPlayFlagInSharedRam(0);
    return play_IdleRedrawEntry(ctx);
}

int32_t s3d_step(const EvthContext* ctx, uint32_t direction, uint32_t kind, uint32_t sound) {
    if (!s3d_search(direction, kind)) {
        play_S3D_EndSearch();
        return evth_play_cmn_GoChgStateProc(ctx, 14);
    }
    APP_SetBeep(kind == 2 ? 26 : 19, sound);
    return s3d_post(ctx, kS3dEvSearchAgain);
}
int32_t evth_play_S3D_pushNextKey(const EvthContext* ctx) { return s3d_step(ctx, 0, 1, 7); }
int32_t evth_play_S3D_pushPrevKey(const EvthContext* ctx) { return s3d_step(ctx, 2, 1, 6); }
int32_t evth_play_S3D_pushDownKey(const EvthContext* ctx) {
    APP_SetBeep(19, 5);
    return evth_play_cmn_GoChgStateProc(ctx, 14);
}
// SET on a 3D panorama scrolls it.
int32_t evth_play_S3D_pushSetKey(const EvthContext* ctx) {
    if (play_GetDriveInfo()->totalFileNum == 0) return 0;
    APP_SetBeep(19, 3);
    const uint32_t fit = play_GetPanoramaFitClass();
    if (fit != 2 && fit != 3) return 0;
    play_Set3DScrollFlag(1);
    return s3d_post(ctx, kS3dEvPanorama);
}
int32_t evth_play_S3D_hdmi(const EvthContext* ctx) { return evth_play_cmn_GoChgStateProc(ctx, 14); }

// ---- the 3D dialog ---------------------------------------------------------------------------------

int32_t evth_play_3d_dialog_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    app_PlayMng_SetMcrState(PLAY_MCR_3D);
    app_PlayMng_SetLev2State(kS3dDialog);
    if (s_s3d.pending.type == 25) {
        s_s3d.pending = PlayPending{0, 0};
        return evth_play_cmn_GoChgStateProc(ctx, 25);
    }
    if (s_s3d.post_event != 0) {
        const uint32_t event = s_s3d.post_event;
        s_s3d.post_event = 0;
        return s3d_carry_out(ctx, event);
    }
    s_s3d.search = S3dSearch{};
    s_s3d.track = S3dTrack{};
    const uint16_t id = s_S3DKind == 2 ? 1312 : s_S3DKind == 3 ? 1311 : s_S3DKind == 4 ? 1313 : 1310;
    if (dlg_DrawRequest(id, 322) != 0) play_log_err(17, id);
    return 0;
}

void s3d_slideshow_setup() {
    play_TimerStop(&s_s3d.slide.timer);
    const uint8_t generation = s_s3d.slide.timer.generation;
    s_s3d.slide = S3dSlideshow{};
    s_s3d.slide.timer.generation = generation;  // an expiry still queued stays stale
    s_s3d.slide.active = true;
    uint8_t value = 0;
    s_s3d.slide.repeat = evth_Stg_GetValue(150, &value) == 0 ? value : 0;
    value = 0;
    if (evth_Stg_GetValue(149, &value) != 0) value = 0;
    s_s3d.slide.interval = value == 0 ? 3 : value;
    s_s3d.track.first_pass = true;
    s_s3d.track.slide_start = 0;
}

int32_t evth_play_3d_dialog_Exec(const EvthContext* ctx) {
    view_SuspendDraw();
    APP_SetScreenStateBit(kS3dMuteBit, 1);
    uint32_t event = kS3dEvSlideStart;
    if (!s3d_slideshow_kind()) {
        if (!s3d_search(1, 1)) {
            view_ResumeDraw(false);
            return s3d_to_one(ctx);
        }
        event = kS3dEvViewStart;
    } else {
        s3d_slideshow_setup();
    }
    if (MODE_CTRL_SetHdmi3dMode(1) != 0) play_log_err(10, 1);  // no 3D output: the plane is drawn all the same
    return s3d_post(ctx, event);
}

int32_t evth_play_3d_dialog_Cancel(const EvthContext* ctx) {
    dlg_EraseGuide();
    return evth_play_cmn_GoChgStateProc(ctx, 14);
}
int32_t evth_play_3d_dialog_PlayKey(const EvthContext* ctx) {
    APP_SetBeep(19, 0);
    dlg_EraseGuide();
    return evth_play_cmn_GoChgStateProc(ctx, 14);
}
int32_t evth_play_3d_dialog_leave(const EvthContext* ctx) {
    dlg_EraseGuide();
    return evth_play_cmn_leave(ctx);
}
int32_t evth_play_3d_dialog_power(const EvthContext* ctx) {
    dlg_EraseGuide();
    return evth_play_power_off(ctx);
}
int32_t evth_play_3d_dialog_usb(const EvthContext* ctx) {
    dlg_EraseGuide();
    return evth_play_usb_in(ctx);
}
int32_t evth_play_3d_dialog_unmount(const EvthContext* ctx) {
    dlg_EraseGuide();
    return evth_play_cmn_drv_unmount(ctx);
}

// ---- the change and the wait -----------------------------------------------------------------------

int32_t evth_play_S3D_chgStateProc_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    MPRSRV_SetPlayFlagInSharedRam(1);
    app_PlayMng_SetLev2State(kS3dChange);
    const uint32_t type = play_GetChgStateType();
    if (type == 19 || type == 17 || type == 14) {
        view_SuspendDraw();
        APP_SetScreenStateBit(kS3dMuteBit, 1);
    }
    if (MODE_CTRL_SetHdmi3dMode(0) != 0) play_log_err(10, 0);
    play_TimerStop(&s_s3d.slide.timer);
    if (s_s3d.slide.active) EVNT_STAT_SetAppStatus(kS3dAppStatusSlideshow, 0, "evth_play_S3D_chgStateProc_entry", __LINE__);
    s_s3d.slide.active = false;
    s_S3DKind = 1;
    s_s3d.search = S3dSearch{};
    s_s3d.track = S3dTrack{};
    s_s3d.post_event = 0;
    s_s3d.pending = PlayPending{0, 0};
    play_Set3DScrollFlag(0);
    return evth_play_cmn_chgStateProc_entry(ctx);
}

int32_t evth_play_S3D_wait_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    if (s_s3d.post_event != 0) {
        const uint32_t event = s_s3d.post_event;
        s_s3d.post_event = 0;
        s_s3d.pending = PlayPending{0, 0};
        return s3d_carry_out(ctx, event);
    }
    return play_WaitEntry(ctx, &s_s3d.pending, 14);
}
int32_t evth_play_S3D_wait_fin(const EvthContext* ctx) {
    s_s3d.drawing = false;
    s_s3d.moving = false;
    return play_WaitDone(ctx, &s_s3d.pending, 14);
}

// ---- the slideshow --------------------------------------------------------------------------------

int32_t s3d_timer_cb(uint8_t number) {
    return play_TimerExpired(&s_s3d.slide.timer, number, kS3dAppEventSlideshowTimeout);
}

// Back at the first picture: moving forward (not after a step back, once it has moved on),
// moving backward (after a step back, or before it has moved on).
bool s3d_at_start_forward() {
    return play_GetCurObject() == s_s3d.track.slide_start && s_s3d.track.last_direction != 2 && !s_s3d.track.first_pass;
}
bool s3d_at_start_backward() {
    return play_GetCurObject() == s_s3d.track.slide_start && (s_s3d.track.last_direction != 1 || s_s3d.track.first_pass);
}

int32_t evth_play_S3D_slideshow_IdleProcEntry(const EvthContext* ctx) {
    MPRSRV_SetPlayFlagInSharedRam(0);
    play_RecordState(ctx);
    EVNT_STAT_SetAppStatus(kS3dAppStatusSlideshow, 1, "evth_play_S3D_slideshow_IdleProcEntry", __LINE__);
    if (!s_s3d.slide.stop) play_TimerStart(&s_s3d.slide.timer, s_s3d.slide.interval * 1000, s3d_timer_cb);
    return 0;
}

int32_t evth_play_S3D_slideshow_timeout(const EvthContext* ctx) {
    if (!play_TimerIsCurrent(&s_s3d.slide.timer, ctx)) return 0;
    play_TimerStop(&s_s3d.slide.timer);
    if (s_s3d.slide.repeat == 1 && s3d_at_start_forward()) return evth_play_cmn_GoChgStateProc(ctx, 14);
    s_s3d.track.first_pass = false;
    return s3d_post(ctx, kS3dEvNextSlide);
}

int32_t s3d_slide_step(const EvthContext* ctx, bool forward, bool repeat_key) {
    const bool at_start = forward ? s3d_at_start_forward() : s3d_at_start_backward();
    if (s_s3d.slide.repeat == 1 && at_start) {
        if (repeat_key) return 0;
        APP_SetBeep(26, forward ? 7 : 6);
        play_TimerStop(&s_s3d.slide.timer);
        return evth_play_cmn_GoChgStateProc(ctx, 14);
    }
    play_TimerStop(&s_s3d.slide.timer);
    return s3d_step(ctx, forward ? 0 : 2, 2, forward ? 7 : 6);
}
int32_t evth_play_S3D_slideshow_next(const EvthContext* ctx) { return s3d_slide_step(ctx, true, false); }
int32_t evth_play_S3D_slideshow_next_rep(const EvthContext* ctx) { return s3d_slide_step(ctx, true, true); }
int32_t evth_play_S3D_slideshow_prev(const EvthContext* ctx) { return s3d_slide_step(ctx, false, false); }
int32_t evth_play_S3D_slideshow_prev_rep(const EvthContext* ctx) { return s3d_slide_step(ctx, false, true); }
int32_t evth_play_S3D_slideshow_set(const EvthContext* ctx) {
    APP_SetBeep(26, 3);
    play_TimerStop(&s_s3d.slide.timer);
    return evth_play_cmn_GoChgStateProc(ctx, 14);
}
int32_t evth_play_S3D_slideshow_play(const EvthContext* ctx) {
    play_TimerStop(&s_s3d.slide.timer);
    return evth_play_cmn_playKey(ctx);
}

// The next slide: the forward search (no fade between the pictures).
int32_t evth_play_S3D_slideshow_fade_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    if (!s3d_search(0, 2)) return s3d_to_one(ctx);
    s_s3d.track.first_pass = false;
    return s3d_post(ctx, kS3dEvSearchAgain);
}

// ---- busy steps ------------------------------------------------------------------------------------

int32_t s3d_busy_leave(const EvthContext* ctx) { return evth_play_cmn_leave_cancel(ctx, &s_s3d.pending); }
int32_t s3d_busy_power(const EvthContext* ctx) { return evth_play_power_off_cancel(ctx, &s_s3d.pending); }
int32_t s3d_busy_usb_in(const EvthContext* ctx) { return evth_play_usb_in_cancel(ctx, &s_s3d.pending); }
int32_t s3d_busy_usb_out(const EvthContext* ctx) { return evth_play_usb_out_cancel(ctx, &s_s3d.pending); }
int32_t s3d_busy_unmount(const EvthContext* ctx) { return evth_play_cmn_drv_unmount_cancel(ctx, &s_s3d.pending); }
int32_t s3d_busy_play(const EvthContext* ctx) {
    play_TimerStop(&s_s3d.slide.timer);
    play_HoldChange(&s_s3d.pending, 2, 14);
    return s3d_post(ctx, QVT_WAIT_FINISH);
}
int32_t s3d_wait_script(const EvthContext* ctx) { return evth_play_cancel_script(ctx, &s_s3d.pending); }

// ---- the tables -----------------------------------------------------------------------------------

const EvthHandlerRow kS3dStartRows[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_S3D_start_entry}};
const EvthHandlerRow kS3dSearchRows[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_S3D_search_entry},
    {kS3dObjectNumbers, evth_play_S3D_search_block},
    {QVT_FILESRV_COMP, evth_play_S3D_search_moved},
    {kS3dRepair, evth_play_S3D_search_remember},   {kS3dHdmiOut, evth_play_S3D_search_remember},
    {QVT_SW_PWER_OFF, evth_play_S3D_search_remember}, {QVT_KEY_DOWN_ON, evth_play_S3D_search_remember},
    {QVT_KEY_SET, evth_play_S3D_search_remember},  {QVT_DRV_UNMOUNT, evth_play_S3D_search_remember},
    {QVT_USB_IN, evth_play_S3D_search_remember},   {kS3dRecKey, evth_play_S3D_search_remember},
    {kS3dMovieKey, evth_play_S3D_search_remember},
};
const EvthHandlerRow kS3dResultRows[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_S3D_result_entry}};
const EvthHandlerRow kS3dBusyRows[] = {
    {QVT_KEY_PLAY, s3d_busy_play},       {QVT_KEY_SET, s3d_busy_play},       {QVT_KEY_RMCN_SLIDESHOW, s3d_busy_play},
    {3767, s3d_busy_play},               {3775, s3d_busy_play},              {kS3dHdmiIn, s3d_busy_play},
    {kS3dHdmiOut, s3d_busy_play},        {QVT_SW_PWER_OFF, s3d_busy_power},  {QVT_USB_IN, s3d_busy_usb_in},
    {QVT_USB_OUT, s3d_busy_usb_out},     {QVT_DRV_UNMOUNT, s3d_busy_unmount},
    PLAY_LEAVE_BUSY_EVENTS(s3d_busy_leave),
};
const EvthHandlerRow kS3dDrawRows[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_S3D_draw_entry}, {QVT_DRAW_FINISH, evth_play_S3D_draw_fin}};
const EvthHandlerRow kS3dWaitRows[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_S3D_wait_entry}, {QVT_DRAW_FINISH, evth_play_S3D_wait_fin},
    {QVT_FILESRV_COMP, evth_play_S3D_wait_fin},         {4616, evth_play_S3D_wait_fin},
    {QVT_SW_PWER_OFF, s3d_wait_script},                 {QVT_USB_IN, s3d_wait_script},
    {QVT_USB_OUT, s3d_wait_script},                     {kS3dRepair, s3d_wait_script},
    {QVT_KEY_MODE_MEDIA, s3d_wait_script},
};
const EvthHandlerRow kS3dIdleRows[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_S3D_idle_entry},
    {3401, evth_play_S3D_pushNextKey},             {QVT_KEY_RIGHT_ON, evth_play_S3D_pushNextKey},
    {QVT_KEY_RIGHT_REP, evth_play_S3D_pushNextKey}, {3631, evth_play_S3D_pushNextKey},
    {3402, evth_play_S3D_pushPrevKey},             {QVT_KEY_LEFT_ON, evth_play_S3D_pushPrevKey},
    {QVT_KEY_LEFT_REP, evth_play_S3D_pushPrevKey},  {3632, evth_play_S3D_pushPrevKey},
    {QVT_KEY_DOWN_ON, evth_play_S3D_pushDownKey},  {QVT_KEY_SET, evth_play_S3D_pushSetKey},
    {kS3dHdmiIn, evth_play_S3D_hdmi},              {kS3dHdmiOut, evth_play_S3D_hdmi},
    // Masked: up, MENU, DEL, the display key, the mount's start and the remote's print key.
    {QVT_KEY_UP_ON, nullptr}, {QVT_KEY_MENU, nullptr}, {QVT_KEY_DEL, nullptr}, {QVT_KEY_DISP, nullptr},
    {4023, nullptr},          {3724, nullptr},
};
const EvthHandlerRow kS3dDialogRows[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_3d_dialog_entry},
    {QVT_DLG_YES, evth_play_3d_dialog_Exec},        {QVT_DLG_NO, evth_play_3d_dialog_Cancel},
    {3764, evth_play_3d_dialog_Cancel},             {3765, evth_play_3d_dialog_Cancel},
    {kS3dHdmiOut, evth_play_3d_dialog_Cancel},      {QVT_KEY_PLAY, evth_play_3d_dialog_PlayKey},
    {QVT_SW_PWER_OFF, evth_play_3d_dialog_power},   {QVT_USB_IN, evth_play_3d_dialog_usb},
    {QVT_DRV_UNMOUNT, evth_play_3d_dialog_unmount}, {3051, evth_play_3d_dialog_leave},
    {3053, evth_play_3d_dialog_leave},              {kS3dRecKey, evth_play_3d_dialog_leave},
    PLAY_LEAVE_EVENTS(evth_play_3d_dialog_leave),
};
const EvthHandlerRow kS3dChgRows[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_S3D_chgStateProc_entry}};
const EvthHandlerRow kS3dSlideIdleRows[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_S3D_slideshow_IdleProcEntry},
    {QVT_SLIDESHOW_TIMEOUT, evth_play_S3D_slideshow_timeout},
    {3401, evth_play_S3D_slideshow_next},          {QVT_KEY_RIGHT_ON, evth_play_S3D_slideshow_next},
    {3631, evth_play_S3D_slideshow_next},          {3771, evth_play_S3D_slideshow_next},
    {QVT_KEY_RIGHT_REP, evth_play_S3D_slideshow_next_rep},
    {3402, evth_play_S3D_slideshow_prev},          {QVT_KEY_LEFT_ON, evth_play_S3D_slideshow_prev},
    {3632, evth_play_S3D_slideshow_prev},          {3772, evth_play_S3D_slideshow_prev},
    {QVT_KEY_LEFT_REP, evth_play_S3D_slideshow_prev_rep},
    {QVT_KEY_SET, evth_play_S3D_slideshow_set},    {QVT_KEY_PLAY, evth_play_S3D_slideshow_play},
    {QVT_KEY_RMCN_SLIDESHOW, evth_play_S3D_slideshow_play}, {3767, evth_play_S3D_slideshow_play},
    {kS3dHdmiIn, evth_play_S3D_slideshow_set},     {kS3dHdmiOut, evth_play_S3D_slideshow_set},
    {QVT_KEY_UP_ON, nullptr}, {QVT_KEY_DOWN_ON, nullptr}, {QVT_KEY_MENU, nullptr}, {QVT_KEY_DEL, nullptr},
    {QVT_KEY_DISP, nullptr},  {4023, nullptr},            {3724, nullptr},
};
const EvthHandlerRow kS3dFadeRows[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_S3D_slideshow_fade_entry}};

const EvthHandlerTable kS3dStart_t = evth_Table(kS3dStartRows);
const EvthHandlerTable kS3dSearch_t = evth_Table(kS3dSearchRows);
const EvthHandlerTable kS3dResult_t = evth_Table(kS3dResultRows);
const EvthHandlerTable kS3dBusy_t = evth_Table(kS3dBusyRows);
const EvthHandlerTable kS3dDraw_t = evth_Table(kS3dDrawRows, &kS3dBusy_t);
const EvthHandlerTable kS3dWait_t = evth_Table(kS3dWaitRows);
const EvthHandlerTable kS3dIdle_t = evth_Table(kS3dIdleRows, &play_CmnIdleTbl);
const EvthHandlerTable kS3dDialog_t = evth_Table(kS3dDialogRows, &play_RmcnKeyTbl);
const EvthHandlerTable kS3dChg_t = evth_Table(kS3dChgRows);
const EvthHandlerTable kS3dSlideIdle_t = evth_Table(kS3dSlideIdleRows, &play_CmnIdleTbl);
const EvthHandlerTable kS3dFade_t = evth_Table(kS3dFadeRows, &kS3dBusy_t);

}  // namespace

const EvthStateRow play_S3DStates[] = {
    {kS3dStart, &kS3dStart_t},         {kS3dSearchFirst, &kS3dSearch_t}, {kS3dResultFirst, &kS3dResult_t},
    {kS3dDialog, &kS3dDialog_t},       {kS3dChange, &kS3dChg_t},
    {8402, &kS3dDraw_t},               {8403, &kS3dWait_t},              {kS3dViewSearch, &kS3dSearch_t},
    {kS3dViewResult, &kS3dResult_t},   {8406, &kS3dIdle_t},
    {kS3dSlideDraw, &kS3dDraw_t},      {8603, &kS3dWait_t},              {8604, &kS3dSearch_t},
    {8605, &kS3dResult_t},             {8606, &kS3dFade_t},              {8607, &kS3dSlideIdle_t},
    {0, nullptr},
};
