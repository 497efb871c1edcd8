// The movie date jump: the page of one recording date of the media server's date list, with
// the date as text, the count of its movies and the page's movie thumbnails (the movie
// index's page model: its object numbers, each movie's content information, the thumbnails
// decoded into the index's cells); up and down jump to the previous or next date that holds
// movies (at most one pass of the list), and SET, PLAY or MENU open the movie index on the
// chosen date. An empty page ignores those keys.
#include <cstdio>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_idx.h"
#include "app/ui/play/play_local.h"
#include "mprsrv/src/cmn/mprsrv_api.h"

namespace {

constexpr uint32_t kViewDjump = 8;
constexpr uint32_t kDjumpSettingDateForm = 163;
constexpr uint32_t kDjumpThumbsPerPage = 6;

struct DjumpState {
    uint32_t request;  // 0 none, 1 next date, 2 previous, 3 read again, 4 redraw
    int16_t offset;
    uint32_t date;     // yyyymmdd of the page, 0 none
    uint32_t count;    // movies of the date
    uint32_t on_page;  // thumbnails of the page
    uint8_t draw_flag;  // 1 the page's texts only, 3 the plane and the thumbnails too
    uint8_t wait;       // the draw cancel: 0 read at once, 1 after the drawing, 2 cancel the drawing
    // A key asked for the draw cancel and its state has not yet gone on to the file step: a
    // drawing that ends before that state is entered leaves the read to it (wait 0).
    bool cancel_asked;
    bool cancel;        // the drawing was cancelled before its thumbnails began
};
DjumpState s_dj{};

// The page of the current date: its date and its movies (none when the list has no date).
void read_page_djump() {
    uint32_t count = 0, seq = 0, date = 0;
    if (MPRSRV_GetCurrentDate(&date) != 0 || MPRSRV_GetDateInfo(0, &count, &seq) != 0) {
        date = 0;
        count = 0;
    }
    s_dj.date = date;
    s_dj.count = count;
    s_dj.on_page = count < kDjumpThumbsPerPage ? count : kDjumpThumbsPerPage;
}

// One step of `dir` dates, on over dates without movies, for at most one pass of the list; a
// failed request stops the move where it is.
void move_date_djump(int32_t dir) {
    uint32_t dates = 0;
    if (MPRSRV_GetDateCount(&dates) != 0) dates = 0;
    for (uint32_t step = 0; step < dates; ++step) {
        s_dj.offset = static_cast<int16_t>(s_dj.offset + dir);
        uint32_t count = 0, seq = 0;
        if (MPRSRV_SetCurrentDate(dir) != 0 || MPRSRV_GetDateInfo(0, &count, &seq) != 0) break;
        if (count != 0) break;
    }
    s_dj.offset = 0;
}

int32_t post_djump(const EvthContext* ctx, uint32_t event) { return play_Post(ctx, event); }

// The screen opens on the date of the current movie with its page read and drawn whole (the
// plane holds nothing of it yet).
int32_t top_entry_djump(const EvthContext* ctx) {
    play_log_in(210, "evth_play_djump_top_entry");
    uint32_t state = ctx != nullptr && ctx->param_count > 1 ? static_cast<uint32_t>(ctx->params[1]) : 0;
    app_PlayMng_SetLev2State(state);
    app_PlayMng_SetMcrState(PLAY_MCR_JUMP);
    s_dj.offset = 0;
    s_dj.request = 3;
    s_dj.draw_flag = 3;
    s_dj.wait = 0;
    s_dj.cancel_asked = false;
    read_page_djump();
    return 0;
}

// The movie index's page of the current date: its object numbers are asked (answered by
// QVT_MPR_GETOBJECTNO_FIN); a date without movies is drawn at once, a medium that cannot be
// shown ends in the playback dialog.
int32_t set_up_page_djump(const EvthContext* ctx) {
    play_ClearInfoCache();
    int32_t r = app_SetPlayModelIdx_MovieInfo();
    if (r == 2) {
        play_log_inf("DJUMP CHG_TO_PLAY_ERR_DLG", 0);
        *play_FamPending() = PlayPending{0, 25};
        return post_djump(ctx, QVT_WAIT_FINISH);
    }
    if (r != 0) return post_djump(ctx, QVT_VIEW_PROC_START);
    return 0;
}

int32_t file_entry_djump(const EvthContext* ctx) {
    play_log_in(211, "evth_play_djump_fileProc_entry");
    play_RecordState(ctx);
    s_dj.cancel_asked = false;
    s_dj.wait = 0;
    uint32_t request = s_dj.request;
    s_dj.request = 0;
    if (request == 1 || request == 2) move_date_djump(request == 1 ? 1 : -1);
    read_page_djump();
    if (request >= 1 && request <= 3) {
        s_dj.offset = 0;
        return set_up_page_djump(ctx);
    }
    return post_djump(ctx, QVT_VIEW_PROC_START);
}

// The page's object numbers: each movie's content information follows.
int32_t page_objects_djump(const EvthContext* ctx) { return app_PlayModelIdx_TakeMovieNumbers(ctx); }

// ---- the page on the panel ------------------------------------------------------------------------

constexpr const char* kDjumpLayout = "_qvroot.playmode.play_layouts.layoutdjump";
struct DjumpOsd {
    uint32_t title, date, count;
};
DjumpOsd s_osd{};

int32_t draw_osd_djump() {
    QvEngineObject* root = view_PushScenario(kViewDjump);
    if (s_osd.title == 0) {
        s_osd.title = play_RegisterStagePath(kDjumpLayout, "Title");
        s_osd.date = play_RegisterStagePath(kDjumpLayout, "Date");
        s_osd.count = play_RegisterStagePath(kDjumpLayout, "Count");
    }
    uint8_t form = 1;
    if (evth_Stg_GetValue(kDjumpSettingDateForm, &form) != 0) form = 1;
    char date[12];
    view_DjumpDateText(s_dj.date, form, date, sizeof date);
    char count[24];
    if (s_dj.count == 0) std::snprintf(count, sizeof count, "No movies.");
    else std::snprintf(count, sizeof count, "%u %s", static_cast<unsigned>(s_dj.count), s_dj.count == 1 ? "movie" : "movies");
    int32_t result = play_PutStageText(root, s_osd.title, "Date");
    result |= play_PutStageText(root, s_osd.date, s_dj.date != 0 ? date : " ");
    result |= play_PutStageText(root, s_osd.count, count);
    result |= play_ShowStageObject(root, kDjumpLayout, true);
    view_PopScenario();
    return result != 0 ? 1 : 0;
}

void draw_texts_djump() {
    if (draw_osd_djump() != 0) play_log_err(5, kViewDjump);
    view_ResumeDraw(false);
}

// The cells of the page's index type (the other type's hidden) and, in each cell whose movie
// was decoded without a picture, the mark of a movie that cannot be shown; `decoded` false
// clears the marks before the thumbnails are drawn.
int32_t view_SetOSD_undisplayableIcon_djump(bool decoded) {
    QvEngineObject* root = view_PushScenario(kViewDjump);
    const uint32_t n = app_PlayModelIdx_PerPage() == 12 ? 12 : 6;
    int32_t result = 0;
    for (uint32_t type : {6u, 12u}) {
        char path[96];
        std::snprintf(path, sizeof path, "%s.Type%u", kDjumpLayout, static_cast<unsigned>(type));
        result |= play_ShowStageObject(root, path, type == n);
    }
    const PlayInfo* page = play_GetInfo();
    const uint32_t on_page = app_PlayModelIdx_GetPage()->on_page;
    for (uint32_t c = 0; c < n; ++c) {
        bool failed = decoded && c < on_page && c < PLAY_SLOTS && play_GetSlotDrawCode(page->ids[c]) != 0;
        char path[96];
        std::snprintf(path, sizeof path, "%s.Type%u.Cell%u.Undisp", kDjumpLayout, static_cast<unsigned>(n),
                      static_cast<unsigned>(c + 1));
        result |= play_ShowStageObject(root, path, failed);
    }
    view_PopScenario();
    return result;
}

// The date jump's view. Draw flag 1: the page's texts. Draw flag 3: the plane cleared and
// shown, the texts, then the page's thumbnails into the movie index's cells; private event 1
// cancels the thumbnails' decode.
int32_t view_Play_Djump(void* data) {
    uint8_t event = play_ViewEvent(data);
    uint8_t flag = play_ViewFlag(data);
    if (flag == 1) {
        if (event != 0) return 2;
        draw_texts_djump();
        return 0;
    }
    if (flag != 3) {
        play_log_err(19, flag);
        return 1;
    }
    switch (event) {
        case 0:
            s_dj.cancel = false;
            if (play_PaintYuv(0) != 0) play_log_err(5, event);
            return 2;
        case 1:
            if (!view_CancelImages_Index()) s_dj.cancel = true;
            return 2;
        case 3:
        case 5:
            if (play_DispYuv(event == 3 ? 0 : 1) != 0) play_log_err(5, event);
            return 2;
        case 4:
            if (play_PaintYuv(2) != 0) play_log_err(5, event);
            return 2;
        case 8:
            draw_texts_djump();
            if (view_SetOSD_undisplayableIcon_djump(false) != 0) play_log_err(5, event);
            // A refused decode leaves the page without thumbnails.
            if (s_dj.cancel || view_SetYUV_DrawImages_Index() != 0) play_ViewResponse(10);
            return 2;
        case 13: draw_texts_djump(); return 2;
        case 6:
        case 10: return 0;
        default: play_log_err(19, event); return 2;
    }
}

int32_t draw_entry_djump(const EvthContext* ctx) {
    play_RecordState(ctx);
    view_SetExecutor(kViewDjump, view_Play_Djump);
    if (play_ViewRequest(kViewDjump, s_dj.draw_flag == 3 ? 3 : 1) != 0) return 1;
    return 0;
}

int32_t draw_done_djump(const EvthContext* ctx) {
    app_PlayModelIdx_KeepDrawCodes();
    if (s_dj.draw_flag == 3 && view_SetOSD_undisplayableIcon_djump(true) != 0) play_log_err(5, kViewDjump);
    if (s_dj.cancel_asked) {
        // The draw cancel, already asked for, goes on to the key's page.
        s_dj.wait = 0;
        return 0;
    }
    if (play_FamPending()->type != 0) return post_djump(ctx, QVT_WAIT_FINISH);
    return post_djump(ctx, QVT_IDLE_START);
}

// The draw cancel: the next read at once, after the running drawing, or once the drawing is
// cancelled; a change recorded meanwhile is carried out first.
int32_t cancel_entry_djump(const EvthContext* ctx) {
    play_RecordState(ctx);
    uint8_t wait = s_dj.wait;
    s_dj.wait = 0;
    if (wait == 0) {
        // A drawing that ended before this state: as at its end here.
        bool drawn = s_dj.cancel_asked;
        s_dj.cancel_asked = false;
        if (drawn && play_FamPending()->type != 0) return post_djump(ctx, QVT_WAIT_FINISH);
        return post_djump(ctx, QVT_FILE_PROC_START);
    }
    if (wait == 2 && play_ViewCancelRequest(kViewDjump) != 0) {
        play_log_err(5, kViewDjump);
        return 1;
    }
    return 0;
}
int32_t cancel_done_djump(const EvthContext* ctx) {
    s_dj.cancel_asked = false;
    app_PlayModelIdx_KeepDrawCodes();
    if (play_FamPending()->type != 0) return post_djump(ctx, QVT_WAIT_FINISH);
    return post_djump(ctx, QVT_FILE_PROC_START);
}

// ---- the keys -----------------------------------------------------------------------------------------

int32_t key_up_djump(const EvthContext* ctx) {
    APP_SetBeep(27, 4);
    s_dj.request = 2;
    s_dj.draw_flag = 3;
    return post_djump(ctx, QVT_FILE_PROC_START);
}
int32_t key_down_djump(const EvthContext* ctx) {
    APP_SetBeep(27, 5);
    s_dj.request = 1;
    s_dj.draw_flag = 3;
    return post_djump(ctx, QVT_FILE_PROC_START);
}
// While the page is drawn a move waits for the drawing's end.
int32_t key_up_cancel_djump(const EvthContext* ctx) {
    APP_SetBeep(27, 4);
    s_dj.request = 2;
    s_dj.draw_flag = 3;
    s_dj.wait = 1;
    s_dj.cancel_asked = true;
    return post_djump(ctx, QVT_VIEW_PROC_CANCEL);
}
int32_t key_down_cancel_djump(const EvthContext* ctx) {
    APP_SetBeep(27, 5);
    s_dj.request = 1;
    s_dj.draw_flag = 3;
    s_dj.wait = 1;
    s_dj.cancel_asked = true;
    return post_djump(ctx, QVT_VIEW_PROC_CANCEL);
}
int32_t open_index_djump(const EvthContext* ctx, uint32_t screen, uint32_t kind) {
    APP_SetBeep(screen, kind);
    if (s_dj.on_page == 0) return 0;
    return evth_play_cmn_GoChgStateProc(ctx, 35);
}
int32_t push_set_djump(const EvthContext* ctx) { return open_index_djump(ctx, 25, 3); }
int32_t push_play_djump(const EvthContext* ctx) { return open_index_djump(ctx, 27, 0); }
int32_t disp_update_djump(const EvthContext* ctx) {
    s_dj.request = 4;
    s_dj.draw_flag = 1;
    return post_djump(ctx, QVT_FILE_PROC_START);
}
// An HDMI change draws the page whole on the output it now has.
int32_t hdmi_redraw_djump(const EvthContext* ctx) {
    s_dj.request = 4;
    s_dj.draw_flag = 3;
    return post_djump(ctx, QVT_FILE_PROC_START);
}
int32_t hdmi_cancel_djump(const EvthContext* ctx) {
    s_dj.request = 4;
    s_dj.draw_flag = 3;
    s_dj.wait = 1;
    s_dj.cancel_asked = true;
    return post_djump(ctx, QVT_VIEW_PROC_CANCEL);
}

int32_t chg_entry_djump(const EvthContext* ctx) {
    view_HideOSD_Djump();
    uint32_t type = play_GetChgStateType();
    if (type == 34 || type == 36) {
        play_log_inf("MUTE", type);
        view_SuspendDraw();
        APP_SetScreenStateBit(0x80000000u, 1);
    }
    int32_t r = evth_play_cmn_chgStateProc_entry(ctx);
    if (r != 0) play_log_err(15, static_cast<uint32_t>(r));
    return r;
}

const EvthHandlerRow kTopRows_djump[] = {{EVTH_EVENT_STATE_ENTRY, top_entry_djump}};
const EvthHandlerRow kIdleRows_djump[] = {
    {EVTH_EVENT_STATE_ENTRY, play_IdleRedrawEntry},
    {QVT_KEY_UP_ON, key_up_djump},
    {QVT_KEY_UP_REP, key_up_djump},
    {QVT_KEY_DOWN_ON, key_down_djump},
    {QVT_KEY_DOWN_REP, key_down_djump},
    {QVT_KEY_SET, push_set_djump},
    {QVT_KEY_PLAY, push_play_djump},
    {QVT_KEY_MENU, push_play_djump},
    {QVT_BATTERY_PREEND, disp_update_djump},
    {QVT_BATTERY_CHANGE, disp_update_djump},
    {3805, disp_update_djump},
    {3806, disp_update_djump},
    {4192, disp_update_djump},
    {4193, disp_update_djump},
    {4024, disp_update_djump},
    {4181, hdmi_redraw_djump},
    {4182, hdmi_redraw_djump},
    {QVT_KEY_LEFT_ON, evth_Nothing},
    {QVT_KEY_RIGHT_ON, evth_Nothing},
    {QVT_KEY_DEL, evth_Nothing},
    // The remote's slideshow key and the TV remote's play, menu and content-menu keys.
    {QVT_KEY_RMCN_SLIDESHOW, evth_play_cmn_slideshowKey},
    {3766, evth_play_cec_key_play},
    {3776, evth_play_cec_key_play},
    {3761, evth_play_cec_key_menu},
    {3762, evth_play_cec_key_menu},
    {3763, evth_play_cmn_goplay},
};
const EvthHandlerRow kFileRows_djump[] = {{EVTH_EVENT_STATE_ENTRY, file_entry_djump},
                                          {QVT_MPR_GETOBJECTNO_FIN, page_objects_djump}};
const EvthHandlerRow kInfoRows_djump[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_idx_contentInfoEntry},
                                          {QVT_MPR_GETCONTENTINFO_FIN, evth_play_idx_getContentInfo}};
const EvthHandlerRow kViewRows_djump[] = {
    {EVTH_EVENT_STATE_ENTRY, draw_entry_djump},
    {QVT_DRAW_FINISH, draw_done_djump},
    {QVT_KEY_UP_ON, key_up_cancel_djump},
    {QVT_KEY_UP_REP, key_up_cancel_djump},
    {QVT_KEY_DOWN_ON, key_down_cancel_djump},
    {QVT_KEY_DOWN_REP, key_down_cancel_djump},
    {4181, hdmi_cancel_djump},
    {4182, hdmi_cancel_djump},
};
const EvthHandlerRow kCancelRows_djump[] = {{EVTH_EVENT_STATE_ENTRY, cancel_entry_djump},
                                            {QVT_DRAW_FINISH, cancel_done_djump},
                                            {QVT_MPR_GETOBJECTNO_FIN, cancel_done_djump}};
const EvthHandlerRow kChgRows_djump[] = {{EVTH_EVENT_STATE_ENTRY, chg_entry_djump}};

const EvthHandlerTable kTop_djump = evth_Table(kTopRows_djump);
const EvthHandlerTable kIdle_djump = evth_Table(kIdleRows_djump, &play_CmnIdleTbl);
const EvthHandlerTable kFile_djump = evth_Table(kFileRows_djump, &play_FamBusy);
const EvthHandlerTable kInfo_djump = evth_Table(kInfoRows_djump, &play_FamBusy);
const EvthHandlerTable kView_djump = evth_Table(kViewRows_djump, &play_FamBusy);
const EvthHandlerTable kCancel_djump = evth_Table(kCancelRows_djump, &play_FamBusy);
const EvthHandlerTable kChg_djump = evth_Table(kChgRows_djump);

}  // namespace

void view_DjumpDateText(uint32_t yyyymmdd, uint8_t form, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    static const char* const kMonths[13] = {"###", "JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    unsigned year = yyyymmdd % 100000000u / 10000u, month = yyyymmdd % 10000u / 100u, day = yyyymmdd % 100u;
    const char* name = month >= 1 && month <= 12 ? kMonths[month] : kMonths[0];
    switch (form) {
        case 2: std::snprintf(out, size, "%s-%02u-%04u", name, day, year); break;
        case 3: std::snprintf(out, size, "%02u-%02u-%04u", day, month, year); break;
        default:
            if (form != 1) play_log_err(19, form);
            std::snprintf(out, size, "%04u-%02u-%02u", year, month, day);
            break;
    }
}

uint32_t play_DjumpPageCount() { return s_dj.on_page; }
uint32_t play_DjumpDate() { return s_dj.date; }

void view_HideOSD_Djump() {
    if (play_ShowStageObject(view_PushScenario(kViewDjump), kDjumpLayout, false) != 0) play_log_err(5, kViewDjump);
    view_PopScenario();
}

const EvthStateRow play_DjumpStates[] = {
    {7330, &kTop_djump},  {8301, &kIdle_djump}, {8302, &kFile_djump}, {8313, &kInfo_djump}, {8303, &kView_djump},
    {8304, &kCancel_djump}, {8305, &kChg_djump}, {8306, &play_FamWaitFinish},
    {0, nullptr},
};
