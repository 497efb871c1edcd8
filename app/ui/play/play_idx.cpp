// The index screen: its page and cursor model (which page, which cell, the moves of the
// arrow keys across pages and folders), its states (read the model and the page's object
// numbers, draw, wait for keys) and its drawing (the page's thumbnails through still play
// into the cells of the layout, over the black YUV plane).
#include "app/ui/play/play_idx.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/evnt/evnt_mgr.h"
#include "app/playsrv/play_still.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_local.h"
#include "app/ui/play/play_movie.h"
#include "app/ui/play/play_movie_inhibit.h"
#include "app/ui/play/play_sel.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "platform/bytes/byte_order.h"

namespace {

// Layout types of the page geometry (the playback information's list kind).
constexpr uint32_t kLayout6 = 4;
constexpr uint32_t kLayout12 = 5;

IdxModel s_model;
IdxPage s_page;
uint32_t s_idxDrawReq = 0;      // 1 first drawing, 2 after a move, 3 redraw without reading
int32_t s_idxMoveDelta = 0;
bool s_thumbs_running = false;  // the view handler's "thumbnails in progress"
// The thumbnails' decode runs in still play (from its request to its end or cancel's end), and
// a cancel came before it started: the drawing then ends where the thumbnails would begin.
std::atomic<bool> s_thumbs_decoding{false};
bool s_cancel_asked = false;
// How the drawing's cancel goes on: 0 back to file processing at once (the cursor only moved),
// 1 the drawing cancelled first.
uint32_t s_idxPendCancel = 0;

// The movie index: what the last model read found (0 movies on the date, 1 no movie, 2 movies
// that cannot be shown), the next movie whose information is read, and the page's date and
// the current movie's place within it.
uint32_t s_idxMovieListState = 0;
uint32_t s_idxInfoCount = 0;
uint32_t s_movieDate = 0;  // yyyymmdd
uint32_t s_movieSeq = 0;   // of the current movie within its date, from 0
MprsrvObjectNoReq s_movieRequest{};
// Each cell's content id and place in its date (from the content information).
struct IdxMovieCell {
    uint32_t content;
    uint32_t seq_in_date;
    uint32_t width, height;  // 0 when the information could not be read
    uint32_t protect;        // 0 protected (1 when the information could not be read)
};
IdxMovieCell s_movieCells[PLAY_SLOTS];

// The thumbnail frames ("Nail1" ...) of the layouts on the 640 x 480 panel: three columns of
// two rows, four of three, right of the view tab.
PlayImageRect s_images[PLAY_SLOTS];
std::atomic<uint32_t> s_image_count{0};  // the entries of s_images the running request draws
// Each cell's shooting data, read by still play's client from its picture's header (ready
// once written), for the information of the picture under the cursor.
PlayExifInfo s_cellExif[PLAY_SLOTS];
std::atomic<bool> s_cellExifReady[PLAY_SLOTS];

uint32_t per_page_of(uint32_t disp_type) {
    switch (disp_type) {
        case 0: return 4;
        case 1: return 9;
        case 2: return 25;
        case 3: return 6;
        case 4: return 12;
        default:
            play_log_err(19, disp_type);
            play_log_err(19, disp_type);
            return 6;
    }
}

uint32_t columns_of(uint32_t per_page) {
    switch (per_page) {
        case 4: return 2;
        case 9: return 3;
        case 25: return 5;
        case 12: return 4;
        default: return 3;
    }
}

uint32_t kind_of_play() {
    uint32_t mcr = app_PlayMng_GetMcrState();
    return mcr == PLAY_MCR_IDX ? 1 : mcr == PLAY_MCR_MOVIE_IDX ? 2 : 0;
}

int32_t post_idx(const EvthContext* ctx, uint32_t event) { return ctx == nullptr ? 1 : evth_Post(ctx, event); }

void log_move(const char* text, int32_t from, int32_t to, uint32_t step) {
    play_log_inf("currPOS = ", static_cast<uint32_t>(from));
    play_log_inf("nextPOS = ", static_cast<uint32_t>(to));
    play_log_inf(text, step);
}

// The first folder from the current one, stepping by `dir`, that holds images, with its
// image count; after one round of folders (or with one folder) the current folder. 1 on a
// failed read.
// The movie index searches its dates the same way: the first date that holds movies.
int32_t date_with_movies(int32_t dir, int16_t* offset, uint32_t* count) {
    uint32_t dates = 0;
    *offset = 0;
    *count = s_page.total;
    if (MPRSRV_GetDateCount(&dates) != 0) {
        play_log_err(256, 0);
        return 1;
    }
    for (uint32_t k = 1; k < dates; ++k) {
        int16_t rel = static_cast<int16_t>(dir * static_cast<int32_t>(k));
        uint32_t movies = 0, seq = 0;
        if (MPRSRV_GetDateInfo(rel, &movies, &seq) != 0) {
            play_log_err(257, static_cast<uint32_t>(rel));
            return 1;
        }
        if (movies > 0) {
            *offset = rel;
            *count = movies;
            return 0;
        }
    }
    return 0;
}

int32_t folder_with_images(int32_t dir, int16_t* offset, uint32_t* count) {
    if (kind_of_play() == 2) return date_with_movies(dir, offset, count);
    uint32_t folders = play_GetDriveInfo()->totalFolderNum;
    *offset = 0;
    *count = s_page.total;
    if (folders <= 1) return 0;
    for (uint32_t k = 1; k < folders; ++k) {
        FileCtrlFolderInfo info{};
        int16_t rel = static_cast<int16_t>(dir * static_cast<int32_t>(k));
        if (FILE_CTRL_GetImageFolderInfo(1, rel, &info) != 0) {
            play_log_err(257, static_cast<uint32_t>(rel));
            return 1;
        }
        if (info.objCount > 0) {
            *offset = rel;
            *count = info.objCount;
            return 0;
        }
    }
    return 0;
}

}  // namespace

// ---- the model -------------------------------------------------------------------------------------

IdxModel* app_PlayModelIdx_GetModel() { return &s_model; }
IdxPage* app_PlayModelIdx_GetPage() { return &s_page; }
void app_PlayModelIdx_ClearImageInfo() { play_ClearInfoCache(); }
void app_PlayModelIdx_Init() {
    play_ClearInfoCache();
    s_model = IdxModel{};
    s_page.on_page = 0;
    s_model.draw_kind = IDX_DRAW_PAGE;
}
uint8_t app_PlayModelIdx_SetTabFocus(uint8_t value) {
    s_model.tab_focus = value <= 2 ? value : 0;
    return s_model.tab_focus;
}
uint8_t app_PlayModelIdx_GetTabFocus() { return s_model.tab_focus; }
int8_t app_PlayModelIdx_GetCurPos() { return s_model.cur_pos; }
void app_PlayModelIdx_SetCurPos(int8_t cell) {
    s_model.prev_pos = s_model.cur_pos;
    s_model.cur_pos = cell;
}
void app_PlayModelIdx_SetDrawKind(uint8_t kind) { s_model.draw_kind = kind; }
uint8_t app_PlayModelIdx_GetDrawKind() { return s_model.draw_kind; }
int32_t app_PlayModelIdx_GetStartOffset() { return play_GetInfo()->start_offset; }
int32_t app_SetPlayModelIdx_CurrObjNo() {
    play_log_inf("lastObjNo =", play_GetCurObject());
    uint32_t object = 0;
    if (FILE_CTRL_GetCurrentObjectID(1, &object) != 0) {
        play_log_err(259, 0);
        return 1;
    }
    play_SetCurObject(object);
    play_log_inf("currObjNo =", object);
    return 0;
}
uint32_t app_PlayModelIdx_PerPage() { return per_page_of(play_GetIndexPlayDispType()); }

// The drive of the model: its information and resume state read and kept for the page. 0, or
// 2 with the dialog kind set (unreadable 7, no medium 1, a medium the status marks unusable:
// `unusable_kind`); `info` the drive's information on 0.
static int32_t read_model_drive(uint8_t unusable_kind, FileCtrlDriveInfo* info) {
    uint8_t drive = APP_IsMountType2() ? 1 : 0;
    FileCtrlDriveInfo state{};
    if (FILE_CTRL_GetDriveInfo(drive, info) != 0 || FILE_CTRL_GetDriveInfoForResume(drive, &state) != 0) {
        play_log_err(256, drive);
        play_SetDlgKind(7);
        return 2;
    }
    play_SetDriveInfo(info);
    play_SetDriveState(&state);
    if (APP_GetMountType() == 0 || info->mount != 1) {
        play_SetDlgKind(1);
        return 2;
    }
    if ((state.status & 0x80) != 0) {
        play_SetDlgKind(unusable_kind);
        return 2;
    }
    return 0;
}

int32_t app_SetPlayModelIdx_ImageInfo() {
    uint32_t n = app_PlayModelIdx_PerPage();
    FileCtrlDriveInfo info{};
    if (read_model_drive(4, &info) != 0) return 2;
    play_SetInfoKind(n == 12 ? kLayout12 : kLayout6);
    if (info.totalFileNum == 0) return 0;
    FileCtrlFolderInfo folder{};
    uint32_t object = 0;
    FileCtrlObjectInfo object_info{};
    if (FILE_CTRL_GetImageFolderInfo(1, 0, &folder) != 0) {
        play_log_err(257, 0);
        play_SetDlgKind(7);
        return 2;
    }
    if (FILE_CTRL_GetCurrentObjectID(1, &object) != 0) {
        play_log_err(259, 0);
        play_SetDlgKind(7);
        return 2;
    }
    if (FILE_CTRL_GetImageObjectInfo(object, &object_info) != 0) {
        play_log_err(258, object);
        play_SetDlgKind(7);
        return 2;
    }
    play_SetFolderInfo(&folder);
    play_SetCurObject(object);
    uint32_t ordinal = object_info.index;
    uint32_t count = object_info.folderObjCount;
    s_page.page = (ordinal + n - 1) / n;
    s_page.page_count = (count + n - 1) / n;
    s_page.total = count;
    return 0;
}

int32_t app_SetPlayModelIdx_MovieInfo() {
    s_idxMovieListState = 0;
    uint32_t n = app_PlayModelIdx_PerPage();
    FileCtrlDriveInfo info{};
    if (read_model_drive(3, &info) != 0) return 2;
    // The play lists take the codecs that may be played; none: the movies cannot be shown.
    uint32_t codecs = 0, contents = 0;
    int32_t inhibit = app_MoviePlay_SelectCodecTypes(APP_MOVIE_OP_PLAY, 0, &codecs);
    if (inhibit == 0 && codecs == 0) s_idxMovieListState = 2;
    else if (inhibit != 0 || MPRSRV_GetContentsCount(&contents) != 0 || contents == 0) s_idxMovieListState = 1;
    if (s_idxMovieListState != 0) {
        play_SetInfoKind(kLayout6);
        s_page.total = 0;
        s_page.on_page = 0;
        play_GetInfo()->count = 0;
        return 3;
    }
    uint32_t on_date = 0, date_seq = 0, dates = 0, date = 0, content = 0, seq = 0;
    if (MPRSRV_GetDateInfo(0, &on_date, &date_seq) != 0 || MPRSRV_GetDateCount(&dates) != 0 ||
        MPRSRV_GetCurrentDate(&date) != 0 || MPRSRV_GetCurrentContent(&content) != 0 ||
        MPRSRV_GetSeqNoFromContentId(date, content, &seq) != 0 || on_date == 0) {
        play_log_err(256, on_date);
        play_SetDlgKind(7);
        return 2;
    }
    play_SetInfoKind(n == 12 ? kLayout12 : kLayout6);
    s_movieDate = date;
    s_movieSeq = seq;
    s_page.page = (n + seq) / n;
    s_page.page_count = (on_date + n - 1) / n;
    s_page.total = on_date;
    uint32_t rest = on_date - n * (s_page.page - 1);
    s_page.on_page = rest < n ? rest : n;
    PlayInfo* page = play_GetInfo();
    page->start_offset = -static_cast<int32_t>(seq % n);
    s_movieRequest = MprsrvObjectNoReq{content, s_page.on_page, page->start_offset, page->ids};
    // Answered at once as QVT_MPR_GETOBJECTNO_FIN, whatever its result.
    if (MPRSRV_GetObjectNo(&s_movieRequest) != 0) play_log_err(259, content);
    return 0;
}

uint32_t app_PlayModelIdx_GetMovieListState() { return s_idxMovieListState; }

int32_t app_PlayModelIdx_GetCurMovie(uint32_t* content, uint32_t* protect) {
    int32_t cell = s_model.cur_pos;
    if (content == nullptr || protect == nullptr || s_idxMovieListState != 0 || s_model.tab_focus != 0 || cell < 0 ||
        static_cast<uint32_t>(cell) >= s_page.on_page || static_cast<uint32_t>(cell) >= PLAY_SLOTS) {
        return 1;
    }
    *content = s_movieCells[cell].content;
    *protect = s_movieCells[cell].protect;
    return 0;
}
void app_PlayModelIdx_SetMovieListState(uint32_t value) { s_idxMovieListState = value; }

int32_t app_PlayModelIdx_SetCursorFromCurrent() {
    uint32_t n = app_PlayModelIdx_PerPage();
    s_model.prev_pos = s_model.cur_pos;
    FileCtrlObjectInfo info{};
    uint32_t k = 0;
    if (kind_of_play() == 2) k = s_idxMovieListState != 0 ? 0 : s_movieSeq + 1;
    else if (FILE_CTRL_GetImageObjectInfo(play_GetCurObject(), &info) != 0) play_log_err(11, play_GetCurObject());
    else k = info.index;
    if (k == 0) {
        s_model.tab_focus = static_cast<uint8_t>(kind_of_play() == 2 ? 2 : 1);
        return 0;
    }
    s_model.cur_pos = static_cast<int8_t>(k % n != 0 ? k % n - 1 : n - 1);
    return 0;
}

uint32_t app_PlayModelIdx_OnPage() {
    int32_t n = static_cast<int32_t>(app_PlayModelIdx_PerPage());
    int32_t q = static_cast<int32_t>(s_page.total) + (1 - static_cast<int32_t>(s_page.page)) * n;
    if (q > n) {
        play_log_inf("count is over disp num = ", static_cast<uint32_t>(q));
        q = n;
    }
    return q < 0 ? 0 : static_cast<uint32_t>(q);
}

int32_t app_PlayModelIdx_MoveRight_StillMovie(int16_t* offset) {
    uint32_t kind = kind_of_play();
    if (kind == 0) {
        play_log_err(19, app_PlayMng_GetMcrState());
        return 3;
    }
    int32_t n = static_cast<int32_t>(app_PlayModelIdx_PerPage());
    int32_t c = static_cast<int32_t>(columns_of(static_cast<uint32_t>(n)));
    int32_t q = static_cast<int32_t>(s_page.on_page);
    int32_t p = s_model.cur_pos;
    bool selecting = play_IsSelecting();
    int32_t next = p;
    if (s_model.tab_focus != 0) {
        s_model.tab_focus = 0;
        s_model.draw_kind = IDX_DRAW_CURSOR;
        *offset = static_cast<int16_t>(p == s_model.prev_pos || p == 0 ? 0 : 1);
        log_move("right key logic of idx = ", p, next, 1);
    } else if (p == q - 1) {
        next = 0;
        if (!selecting) s_model.tab_focus = static_cast<uint8_t>(kind);
        s_model.draw_kind = IDX_DRAW_PAGE;
        *offset = 1;
        log_move("right key logic of idx = ", p, next, 2);
    } else if ((p + 1) % c != 0 || selecting) {
        next = p + 1;
        s_model.draw_kind = IDX_DRAW_CURSOR;
        *offset = 1;
        log_move("right key logic of idx = ", p, next, 3);
    } else {
        next = p + 1;
        s_model.tab_focus = static_cast<uint8_t>(kind);
        s_model.draw_kind = IDX_DRAW_CURSOR;
        *offset = 0;
        log_move("right key logic of idx = ", p, next, 4);
    }
    s_model.prev_pos = static_cast<int8_t>(p);
    s_model.cur_pos = static_cast<int8_t>(next);
    return 0;
}

int32_t app_PlayModelIdx_MoveLeft_Still(int16_t* offset) {
    uint32_t kind = kind_of_play();
    if (kind == 0) {
        play_log_err(19, app_PlayMng_GetMcrState());
        return 3;
    }
    int32_t n = static_cast<int32_t>(app_PlayModelIdx_PerPage());
    int32_t c = static_cast<int32_t>(columns_of(static_cast<uint32_t>(n)));
    int32_t p = s_model.cur_pos;
    int32_t prev = s_model.prev_pos;
    bool selecting = play_IsSelecting();
    bool tab = s_model.tab_focus != 0;
    bool first_col = p % c == 0;
    int32_t next = p;
    if (!tab && !first_col) {
        next = p - 1;
        s_model.draw_kind = IDX_DRAW_CURSOR;
        *offset = -1;
    } else if (!tab && first_col && !selecting) {
        s_model.tab_focus = static_cast<uint8_t>(kind);
        s_model.draw_kind = IDX_DRAW_CURSOR;
        *offset = 0;
    } else if (p >= c) {
        // On the tab (or selecting in the first column) below the first row.
        next = p - 1;
        if (tab) *offset = static_cast<int16_t>(p == prev + 1 ? 0 : -1);
        else *offset = -1;
        s_model.tab_focus = 0;
        s_model.draw_kind = IDX_DRAW_CURSOR;
    } else if (s_page.page > 1) {
        next = n - 1;
        s_model.tab_focus = 0;
        s_model.draw_kind = IDX_DRAW_PAGE;
        *offset = -1;
    } else {
        // Page 1: the last image of the previous folder that holds images (this folder's own
        // last image when no other does).
        int16_t folder = 0;
        uint32_t m = 0;
        if (folder_with_images(-1, &folder, &m) != 0) return 1;
        uint32_t r = m % static_cast<uint32_t>(n) == 0 ? static_cast<uint32_t>(n) : m % static_cast<uint32_t>(n);
        next = static_cast<int32_t>(r) - 1;
        s_model.tab_focus = 0;
        s_model.draw_kind = IDX_DRAW_PAGE;
        *offset = -1;
        log_move("left key logic of idx = ", p, next, folder == 0 ? 11 : 12);
    }
    log_move("left key logic of idx = ", p, next, 1);
    s_model.prev_pos = static_cast<int8_t>(p);
    s_model.cur_pos = static_cast<int8_t>(next);
    return 0;
}

int32_t app_PlayModelIdx_MoveUp_Still(int16_t* offset) {
    if (kind_of_play() == 0) return 3;
    if (s_model.tab_focus == 1) {
        play_log_inf("up key logic of idx = ", 0);
        return 3;
    }
    if (s_model.tab_focus == 2) {
        s_model.tab_focus = 1;
        s_model.draw_kind = IDX_DRAW_CURSOR;
        return 0;
    }
    int32_t n = static_cast<int32_t>(app_PlayModelIdx_PerPage());
    int32_t c = static_cast<int32_t>(columns_of(static_cast<uint32_t>(n)));
    int32_t p = s_model.cur_pos;
    int32_t next = p;
    if (p >= c) {
        next = p - c;
        s_model.draw_kind = IDX_DRAW_CURSOR;
        *offset = static_cast<int16_t>(-c);
    } else if (s_page.page > 1) {
        next = n - c + p;
        s_model.draw_kind = IDX_DRAW_PAGE;
        *offset = static_cast<int16_t>(-c);
    } else {
        int16_t folder = 0;
        uint32_t m = 0;
        if (folder_with_images(-1, &folder, &m) != 0) return 1;
        int32_t r = static_cast<int32_t>(m % static_cast<uint32_t>(n) == 0 ? static_cast<uint32_t>(n) : m % static_cast<uint32_t>(n));
        // The same column in the last row of the last page that reaches it, else its last image.
        if (p < r) next = ((r - 1 - p) / c) * c + p;
        else next = r - 1;
        s_model.draw_kind = IDX_DRAW_PAGE;
        *offset = static_cast<int16_t>(next - r - p);
    }
    log_move("up key logic of idx = ", p, next, 1);
    s_model.prev_pos = static_cast<int8_t>(p);
    s_model.cur_pos = static_cast<int8_t>(next);
    return 0;
}

int32_t app_PlayModelIdx_MoveDown_Still(int16_t* offset) {
    if (kind_of_play() == 0) return 3;
    if (s_model.tab_focus == 1) {
        s_model.tab_focus = 2;
        s_model.draw_kind = IDX_DRAW_CURSOR;
        return 0;
    }
    if (s_model.tab_focus == 2) {
        play_log_inf("down key logic of idx = ", 0);
        return 3;
    }
    int32_t n = static_cast<int32_t>(app_PlayModelIdx_PerPage());
    int32_t c = static_cast<int32_t>(columns_of(static_cast<uint32_t>(n)));
    int32_t p = s_model.cur_pos;
    int32_t q = static_cast<int32_t>(s_page.on_page);
    int32_t next = p;
    if (q - p - 1 >= c) {
        next = p + c;
        s_model.draw_kind = IDX_DRAW_CURSOR;
        *offset = static_cast<int16_t>(c);
    } else {
        int32_t h = 0;
        if (s_page.page < s_page.page_count) {
            int32_t rest = static_cast<int32_t>(s_page.total) - static_cast<int32_t>(s_page.page) * n;
            h = rest < n ? rest : n;
        } else {
            int16_t folder = 0;
            uint32_t m = 0;
            if (folder_with_images(+1, &folder, &m) != 0) return 1;
            h = static_cast<int32_t>(m) < n ? static_cast<int32_t>(m) : n;
        }
        next = h < p % c + 1 ? h - 1 : p % c;
        s_model.draw_kind = IDX_DRAW_PAGE;
        *offset = static_cast<int16_t>(q + next - p);
    }
    log_move("down key logic of idx = ", p, next, 1);
    s_model.prev_pos = static_cast<int8_t>(p);
    s_model.cur_pos = static_cast<int8_t>(next);
    return 0;
}

// The movie moves are the still moves over the dates of the media server (the kind of the
// index picks the tab entry and the wrap's dates).
int32_t app_PlayModelIdx_MoveLeft_Movie(int16_t* offset) { return app_PlayModelIdx_MoveLeft_Still(offset); }
int32_t app_PlayModelIdx_MoveUp_Movie(int16_t* offset) { return app_PlayModelIdx_MoveUp_Still(offset); }
int32_t app_PlayModelIdx_MoveDown_Movie(int16_t* offset) { return app_PlayModelIdx_MoveDown_Still(offset); }

uint32_t view_SetOSD_ScrollBarValue(uint32_t object, uint32_t* param, uint32_t* value) {
    if (kind_of_play() == 2) {
        uint32_t movies = 0, seq = 0;
        if (MPRSRV_GetDateInfo(0, &movies, &seq) != 0) return 1;
        *param = movies;
        *value = s_movieSeq;
        return 0;
    }
    const FileCtrlObjectInfo* info = play_GetObjectInfo(object);
    if (info == nullptr) {
        play_log_err(19, object);
        return 1;
    }
    *param = play_GetFolderInfo()->objCount > 0 ? info->folderObjCount : 0;
    *value = info->index > 0 ? info->index - 1u : 0;
    return 0;
}

// ---- the drawing -----------------------------------------------------------------------------------

namespace {

// The cells' thumbnail rectangles of the six- and twelve-image layouts: the layout's thumbnail
// frames where it has them, else the cells' own grid.
DrawRect nail_rect(uint32_t per_page, uint32_t cell) {
    // Four columns 136 apart: the cursor's frame round the last one ends 4 px left of the
    // scroll bar.
    const bool twelve = per_page == 12;
    const uint16_t grid[4] = {
        static_cast<uint16_t>(twelve ? 84 + (cell % 4) * 136 : 84 + (cell % 3) * 184),
        static_cast<uint16_t>(twelve ? 86 + (cell / 4) * 116 : 104 + (cell / 3) * 164),
        static_cast<uint16_t>(twelve ? 120 : 160), static_cast<uint16_t>(twelve ? 90 : 120)};
    const uint32_t frames = twelve ? PLAY_OSD_INDEX12_RECTS : PLAY_OSD_INDEX6_RECTS;
    uint16_t r[4];
    if (cell < frames) play_OsdRectOr((twelve ? play_GetOsdIndex12Rects() : play_GetOsdIndex6Rects())[cell], grid, r);
    else std::memcpy(r, grid, sizeof r);
    return DrawRect{r[0], r[1], r[2], r[3]};
}

// The cell of the running request that shows `object` (-1 none).
int32_t request_cell(uint32_t object) {
    const uint32_t count = s_image_count.load();
    for (uint32_t i = 0; i < count && i < PLAY_SLOTS; ++i) {
        if (s_images[i].object == object) return static_cast<int32_t>(i);
    }
    return -1;
}

// The shooting data of a cell's picture from the header of its data block, once.
void keep_cell_exif(const PlayImageSlot* slot) {
    int32_t cell = slot != nullptr ? request_cell(slot->object) : -1;
    if (cell < 0 || s_cellExifReady[cell].load()) return;
    play_ReadImageExifInfo(slot->object, slot->block != nullptr ? &slot->block->parse_data : nullptr, &s_cellExif[cell]);
    s_cellExifReady[cell].store(true);
}

// Still play's client (its task): each image's data block (its shooting data), each drawn
// thumbnail's result followed by a redraw of the marks (private event 13), then the request's
// end.
void index_draw_cb(const PlayClientEvent* e) {
    if (e == nullptr) return;
    switch (e->event) {
        case PLAY_EVENT_COMP:
        case PLAY_EVENT_CANCEL_END:
            s_thumbs_decoding.store(false);
            play_ViewResponse(10);
            return;
        case PLAY_EVENT_GET_CACHE: keep_cell_exif(e->slot); return;
        case PLAY_EVENT_COMP_DRAW:
            if (e->slot != nullptr) {
                // Kept in the running request's list; the application task copies it to the
                // cache at the redraw that follows (the cache belongs to that task).
                int32_t cell = request_cell(e->slot->object);
                if (cell >= 0) s_page.draw_codes[cell] = static_cast<uint16_t>(e->slot->result);
                if (e->slot->result != 0) play_log_err(15, static_cast<uint32_t>(e->slot->result));
            }
            play_ViewResponse(13);
            return;
        default: play_log_err(19, e->event); return;
    }
}

}  // namespace

int32_t view_SetYUV_DrawImages_Index() {
    PlayInfo* info = play_GetInfo();
    uint32_t n = app_PlayModelIdx_PerPage();
    if (info->kind != kLayout6 && info->kind != kLayout12) play_log_err(19, info->kind);
    uint32_t per_page = info->kind == kLayout12 ? 12 : 6;
    uint32_t count = s_page.on_page < n ? s_page.on_page : n;
    if (count > per_page) count = per_page;
    if (count == 0) {
        s_image_count.store(0);
        play_ViewResponse(10);
        return 0;
    }
    uint16_t width = 640, height = 480;
    uint32_t kind = play_GetOutputSize(&width, &height);
    for (uint32_t i = 0; i < count; ++i) {
        DrawRect r = nail_rect(per_page, i);
        DrawRect e = r;
        if (kind == 2 || kind == 4) {
            e = DrawRect{static_cast<uint16_t>(r.x * 3), static_cast<uint16_t>(r.y * 9 / 4), static_cast<uint16_t>(r.w * 3),
                         static_cast<uint16_t>(r.h * 9 / 4)};
        }
        s_images[i] = PlayImageRect{{r.x, r.y, r.w, r.h}, {e.x, e.y, e.w, e.h}, info->ids[i]};
        s_page.draw_codes[i] = 0;
        s_cellExifReady[i].store(false);
    }
    s_image_count.store(count);
    uint8_t display = 0;
    uint32_t rotate = kind != 0 ? 1 : evth_Stg_GetValue(147, &display) == 0 && display == 2 ? 0 : 1;
    PlayDrawImagesReq req{0, PLAY_DRAW_THUMB_FIRST, 0, 1, rotate, index_draw_cb, kind == 0 ? 0u : PLAY_OUTPUT_EXTERNAL,
                          640, 480, width, height, s_images, count};
    s_thumbs_decoding.store(true);
    if (PLAY_STILL_ReqDecode(&req) != 0) {
        s_thumbs_decoding.store(false);
        play_log_err(5, count);
        return 1;
    }
    return 0;
}

bool view_CancelImages_Index() {
    if (!s_thumbs_decoding.load()) return false;
    PLAY_STILL_ReqCancel(0);
    return true;
}

void app_PlayModelIdx_KeepDrawCodes() {
    PlayInfo* info = play_GetInfo();
    for (uint32_t i = 0; i < info->count && i < PLAY_SLOTS; ++i) {
        if (play_GetSlot(info->ids[i]) != nullptr) play_SetSlotDrawCode(info->ids[i], s_page.draw_codes[i]);
    }
}

namespace {

// ---- the layout on stage ------------------------------------------------------------------

// The objects of one index layout the drawing addresses: its scene, the scroll bar's thumb
// and its texts (registered once).
struct IdxLayoutOsd {
    const char* scene;
    uint32_t per_page;
    uint32_t thumb, count_text, number_text;
    uint32_t marks[12];
    uint32_t text, size;
    // The header, the current picture's information, the tab's folder and the guides.
    uint32_t card, view_still, view_movie, header, battery;
    uint32_t protect, dpof, quality, date;
    uint32_t file, guide, soft_key;
};
IdxLayoutOsd layout_osd(const char* scene, uint32_t per_page) {
    IdxLayoutOsd l{};
    l.scene = scene;
    l.per_page = per_page;
    return l;
}
IdxLayoutOsd s_layouts[] = {layout_osd("_qvroot.playmode.play_layouts.layout6", 6),
                            layout_osd("_qvroot.playmode.play_layouts.layout12", 12)};
const char* const kTabEntries[4] = {"StillActive", "StillNonAct", "MovieActive", "MoviNonAct"};

uint32_t register_in(const char* scene, const char* child) { return play_RegisterStagePath(scene, child); }

QvEngineObject* osd_root() { return QvEngineContext_GetRoot(APP_GetCurrentContext()); }

void show_in(QvEngineObject* root, const char* path, bool shown) {
    if (play_ShowStageObject(root, path, shown) != 0) play_log_err(5, 0);
}

// The view tab: of each entry the object of the index shown (the still index's still entry is
// the active one, its movie entry the other kind's), lit while it has the focus, veiled during
// a selection; with the playback jump kind 6 both stand plain.
int32_t view_SetOSD_ViewTab_Index(QvEngineObject* root, const IdxLayoutOsd& layout) {
    const bool movie_index = kind_of_play() == 2;
    const bool selecting = play_IsSelecting();
    struct Entry {
        uint32_t shown, hidden;  // in kTabEntries
        uint8_t focus;
    };
    const Entry entries[2] = {{movie_index ? 1u : 0u, movie_index ? 0u : 1u, 1},
                              {movie_index ? 2u : 3u, movie_index ? 3u : 2u, 2}};
    int32_t result = 0;
    for (const Entry& e : entries) {
        char path[128];
        std::snprintf(path, sizeof path, "%s.ViewTab.%s", layout.scene, kTabEntries[e.hidden]);
        show_in(root, path, false);
        std::snprintf(path, sizeof path, "%s.ViewTab.%s", layout.scene, kTabEntries[e.shown]);
        show_in(root, path, true);
        const char* state = play_GetJumpKind() == 6           ? "normal"
                            : selecting                           ? "disable"
                            : s_model.tab_focus == e.focus        ? "focus"
                                                                  : "normal";
        for (const char* each : {"normal", "focus", "disable"}) {
            char part[160];
            std::snprintf(part, sizeof part, "%s.%s", path, each);
            result |= play_ShowStageObject(root, part, std::strcmp(each, state) == 0);
        }
        // Shown after its plate, the icon stands over it.
        char icon[160];
        std::snprintf(icon, sizeof icon, "%s.Icon", path);
        result |= play_ShowStageObject(root, icon, true);
    }
    return result;
}

}  // namespace

int32_t view_SetOSD_ViewTab_Index(QvEngineObject* root, const char* scene) {
    for (const IdxLayoutOsd& l : s_layouts) {
        if (scene != nullptr && std::strcmp(l.scene, scene) == 0) return view_SetOSD_ViewTab_Index(root, l);
    }
    play_log_err(19, 0);
    return 1;
}

uint32_t play_RegisterStagePath(const char* scene, const char* child) {
    char path[96];
    std::snprintf(path, sizeof path, "%s.%s", scene, child);
    return DRAW_OSD_RegisterPath(path);
}

int32_t play_ShowStageObject(QvEngineObject* root, const char* path, bool shown) {
    QvEngineObject* object = root != nullptr ? QvEngineMovie_findObject(root, path) : nullptr;
    if (object == nullptr) return 1;
    if (shown) QvEngineObjectEntity_show(object);
    else QvEngineObjectEntity_hide(object);
    return 0;
}

int32_t play_PutStageText(QvEngineObject* root, uint32_t id, const char* text) {
    DrawOsdTextReq req{};
    req.root = root;
    req.object_id = id;
    req.text = text;
    req.colour = 1;  // white
    req.horizontal = 1;
    return DRAW_OSD_SetTextBytes(&req);
}

namespace {

constexpr uint32_t kWhiteText = 1;
constexpr uint16_t kStrOperationGuide = 654, kStrSelectFolder = 129, kStrDelete = 55;

// A UTF-16 text of ASCII pieces and UI strings (null pieces are left out), at most `size` - 1
// code units.
void append_ascii(uint16_t* out, size_t size, size_t* at, const char* text) {
    for (; text != nullptr && *text != 0 && *at + 1 < size; ++text) out[(*at)++] = static_cast<uint8_t>(*text);
    out[*at] = 0;
}
void append_text(uint16_t* out, size_t size, size_t* at, const uint16_t* text) {
    for (; text != nullptr && *text != 0 && *at + 1 < size; ++text) out[(*at)++] = *text;
    out[*at] = 0;
}

int32_t put_wide(QvEngineObject* root, uint32_t id, const uint16_t* text) {
    DrawOsdTextReq req{};
    req.root = root;
    req.object_id = id;
    req.text = text;
    req.colour = kWhiteText;
    req.horizontal = 1;
    return DRAW_OSD_SetText(&req);
}

// The image information and the tab's texts start blank at each drawing: what the focus and
// the picture do not ask for stays empty.
int32_t blank_info(QvEngineObject* root, const IdxLayoutOsd& l) {
    int32_t result = 0;
    for (uint32_t id : {l.number_text, l.count_text, l.size, l.card, l.view_still, l.view_movie, l.header, l.battery,
                        l.protect, l.dpof, l.quality, l.date, l.file, l.guide, l.soft_key}) {
        result |= play_PutStageText(root, id, " ");
    }
    return result;
}

// The header's card ("VX", "SD") and playback mark (the kind's view icon), shown with the
// card's information.
int32_t put_media(QvEngineObject* root, const IdxLayoutOsd& l, bool movies) {
    const char* media = view_MediaText();
    if (media[0] == 0) return 0;
    return play_PutStageText(root, l.card, media) | play_PutStageText(root, movies ? l.view_movie : l.view_still, "PLAY");
}

// The keys' guide above the cells: on the grid the delete key's ("DEL Delete"; "DEL Enter"
// while pictures are chosen, none without a card), on the view tab the menu key's ("MENU
// Mode"; "MENU Cancel" while selecting, none while choosing pictures to print).
constexpr uint16_t kStrGuideMode = 684, kStrGuideDelete = 710, kStrGuideCancel = 712, kStrGuideEnter = 975;
int32_t put_soft_key(QvEngineObject* root, const IdxLayoutOsd& l, bool tab) {
    const bool selecting = play_IsSelecting(), printing = play_IsPrintSelecting();
    uint16_t id = PLAY_KEYGUIDE_NONE;
    if (tab) id = printing ? PLAY_KEYGUIDE_NONE : selecting ? kStrGuideCancel : kStrGuideMode;
    else if (selecting || printing) id = kStrGuideEnter;
    else if (!play_IsNoMedium()) id = kStrGuideDelete;
    if (id == PLAY_KEYGUIDE_NONE) return 0;
    const uint16_t* name = DRAW_OSD_GetString(id, 1);
    if (name == nullptr) {
        play_log_err(19, id);
        return 1;
    }
    uint16_t text[48] = {};
    size_t at = 0;
    append_ascii(text, 48, &at, tab ? "MENU " : "DEL ");
    append_text(text, 48, &at, name);
    return put_wide(root, l.soft_key, text);
}

// The operation guide of the view tab: UI string 654 with "Select folder" and "Delete" after
// its key glyphs, in the display language.
int32_t put_operation_guide(QvEngineObject* root, const IdxLayoutOsd& l) {
    DrawOsdArgs args{{DRAW_OSD_GetString(kStrSelectFolder, 1), DRAW_OSD_GetString(kStrDelete, 1), nullptr}};
    uint16_t text[100];
    if (args.arg[0] == nullptr || args.arg[1] == nullptr ||
        DRAW_OSD_FormatString(kStrOperationGuide, &args, sizeof text, text) != 0) {
        play_log_err(19, kStrOperationGuide);
        return 1;
    }
    return put_wide(root, l.guide, text);
}

// The view tab's information: the folder (stills: its date in the header and its number at the
// foot) or the date (movies), the operation guide; without pictures why there are none.
int32_t tab_info(QvEngineObject* root, const IdxLayoutOsd& l, bool movies, bool* message) {
    int32_t result = put_operation_guide(root, l);
    uint8_t form = 1;
    if (evth_Stg_GetValue(163, &form) != 0) form = 1;
    char header[24];
    if (movies) {
        if (s_idxMovieListState == 0 && s_page.total != 0) {
            view_DjumpDateText(s_movieDate, form, header, sizeof header);
            return result | play_PutStageText(root, l.header, header);
        }
        *message = true;
        return result | (s_idxMovieListState == 2 ? view_SetOsd_InhWarning(root, l.text, 1)
                                                  : play_PutStageText(root, l.text, "No movies."));
    }
    const FileCtrlFolderInfo* folder = play_GetFolderInfo();
    char number[16];
    std::snprintf(number, sizeof number, "Folder %03u", static_cast<unsigned>(folder->folderNo % 1000u));
    result |= play_PutStageText(root, l.file, number);
    if (s_page.on_page == 0) {
        *message = true;
        return result | play_PutStageText(root, l.text, "No images.");
    }
    const uint32_t day = folder->date.year * 10000u + folder->date.month * 100u + folder->date.day;
    view_DjumpDateText(day, form, header, sizeof header);
    return result | play_PutStageText(root, l.header, folder->date.year != 0 ? header : " ");
}

// The shooting data of the picture in `cell` as its header gave it (null when not read).
const PlayExifInfo* cell_exif(int32_t cell) {
    if (cell < 0 || cell >= static_cast<int32_t>(PLAY_SLOTS) || !s_cellExifReady[cell].load()) return nullptr;
    return s_cellExif[cell].valid == 2 ? &s_cellExif[cell] : nullptr;
}

// The current picture's information: the folder and file number and its place, its
// protection, its print order, the quality by its files, its size and shooting date.
int32_t still_info(QvEngineObject* root, const IdxLayoutOsd& l) {
    const uint32_t object = play_GetCurObject();
    const FileCtrlObjectInfo* info = play_GetObjectInfo(object);
    if (info == nullptr) return 0;
    char number[16], place[24];
    view_OneFrameNumberTexts(object, number, sizeof number, place, sizeof place);
    int32_t result = play_PutStageText(root, l.number_text, number) | play_PutStageText(root, l.count_text, place);
    uint32_t current = 0, marked = 0;
    bool protect = (info->attr & 1u) != 0;
    result |= play_PutStageText(root, l.protect, protect ? "Protected" : " ");
    // The copies of the card's print order (those the selection sets while it runs).
    uint32_t copies = evth_play_select_GetCardDpofCount(object);
    if (evth_play_select_GetMode() == PLAY_SEL_DPOF && evth_play_select_GetDpofState(&current, &marked, object) == 0) {
        copies = marked;
    }
    char dpof[16] = " ";
    if (copies != 0) std::snprintf(dpof, sizeof dpof, "Print x%u", static_cast<unsigned>(copies % 100u));
    result |= play_PutStageText(root, l.dpof, dpof);
    const char* quality = view_QualityText(info->kinds);
    result |= play_PutStageText(root, l.quality, quality[0] != 0 ? quality : " ");
    const PlayExifInfo* exif = s_model.cur_pos >= 0 && info != nullptr ? cell_exif(s_model.cur_pos) : nullptr;
    if (exif != nullptr && exif->object != object) exif = nullptr;
    char text[32];
    view_ExifItemText(exif, PLAY_EXIF_SIZE, text, sizeof text);
    result |= play_PutStageText(root, l.size, text[0] != 0 ? text : " ");
    view_ExifItemText(exif, PLAY_EXIF_DATE, text, sizeof text);
    result |= play_PutStageText(root, l.date, text[0] != 0 ? text : " ");
    return result;
}

// The movie page's texts: the date of the page and the movie's place in it, or why there is
// nothing to show; the scroll bar over the date's movies.
int32_t movie_texts(QvEngineObject* root, IdxLayoutOsd* layout, bool tab) {
    uint32_t n = layout->per_page;
    int32_t result = 0;
    // The selection's mark of each movie on the page.
    uint32_t mode = evth_play_select_GetMode();
    for (uint32_t c = 0; c < n; ++c) {
        uint32_t marked = 0;
        if (c < s_page.on_page && c < PLAY_SLOTS && (mode == PLAY_SEL_DELETE || mode == PLAY_SEL_PROTECT)) {
            evth_play_select_IsMovieMarked(&marked, s_movieCells[c].content);
        }
        result |= play_PutStageText(root, layout->marks[c], marked == 0 ? " " : mode == PLAY_SEL_DELETE ? "Erase" : "Protect");
    }
    if (s_idxMovieListState != 0 || s_page.total == 0) {
        DrawOsdScrollReq bar{root, 1, 0, 0, layout->thumb};
        return result | DRAW_OSD_DrawScrollBar(&bar);
    }
    uint8_t form = 1;
    if (evth_Stg_GetValue(163, &form) != 0) form = 1;
    char date[12];
    view_DjumpDateText(s_movieDate, form, date, sizeof date);
    uint32_t total = s_page.total;
    uint32_t ordinal = (s_page.page - 1) * n + static_cast<uint32_t>(s_model.cur_pos < 0 ? 0 : s_model.cur_pos);
    if (ordinal >= total) ordinal = total - 1;
    uint32_t first = (ordinal / n) * n;
    uint32_t last = first + n - 1 < total ? first + n - 1 : total - 1;
    DrawOsdScrollReq bar{root, total, first, last, layout->thumb};
    result |= DRAW_OSD_DrawScrollBar(&bar);
    if (tab) return result;
    char count[16];
    std::snprintf(count, sizeof count, "%u/%u", static_cast<unsigned>(ordinal + 1), static_cast<unsigned>(total));
    result |= play_PutStageText(root, layout->number_text, date);
    result |= play_PutStageText(root, layout->count_text, count);
    // The current movie's picture size and protection, when its information was read.
    char size[24] = " ";
    int32_t cell = s_model.cur_pos;
    if (cell >= 0 && static_cast<uint32_t>(cell) < s_page.on_page && s_movieCells[cell].width != 0) {
        std::snprintf(size, sizeof size, "%ux%u", static_cast<unsigned>(s_movieCells[cell].width % 100000u),
                      static_cast<unsigned>(s_movieCells[cell].height % 100000u));
        if (s_movieCells[cell].protect == 0) result |= play_PutStageText(root, layout->protect, "Protected");
    }
    result |= play_PutStageText(root, layout->size, size);
    return result;
}

// The mark of each cell whose thumbnail could not be drawn (its draw code in the cache);
// the other cells' marks hidden.
int32_t view_SetOSD_undisplayableIcon_idx(QvEngineObject* root, const IdxLayoutOsd& layout) {
    const PlayInfo* page = play_GetInfo();
    int32_t result = 0;
    for (uint32_t c = 0; c < layout.per_page; ++c) {
        bool failed = c < s_page.on_page && c < PLAY_SLOTS && play_GetSlotDrawCode(page->ids[c]) != 0;
        char path[96];
        std::snprintf(path, sizeof path, "%s.NoPict%u", layout.scene, static_cast<unsigned>(c + 1));
        result |= play_ShowStageObject(root, path, failed);
    }
    return result;
}

}  // namespace

void view_HideOSD_Index() {
    QvEngineObject* root = osd_root();
    for (const IdxLayoutOsd& l : s_layouts) show_in(root, l.scene, false);
}

int32_t view_SetOSD_Index() {
    QvEngineObject* root = osd_root();
    uint32_t n = app_PlayModelIdx_PerPage();
    IdxLayoutOsd* layout = nullptr;
    for (IdxLayoutOsd& l : s_layouts) {
        if (l.per_page == n) layout = &l;
        else show_in(root, l.scene, false);
    }
    if (root == nullptr || layout == nullptr) {
        play_log_err(19, n);
        return 1;
    }
    if (layout->thumb == 0) {
        layout->thumb = register_in(layout->scene, "ScrollBar.BarIn");
        layout->count_text = register_in(layout->scene, "TotalFolder");
        layout->number_text = register_in(layout->scene, "FileNum");
        layout->text = register_in(layout->scene, "Text");
        layout->size = register_in(layout->scene, "Size");
        for (uint32_t c = 0; c < layout->per_page; ++c) {
            char name[16];
            std::snprintf(name, sizeof name, "Mark%u", static_cast<unsigned>(c + 1));
            layout->marks[c] = register_in(layout->scene, name);
        }
        layout->card = register_in(layout->scene, "Card");
        layout->view_still = register_in(layout->scene, "ViewIcon.Still");
        layout->view_movie = register_in(layout->scene, "ViewIcon.Movie");
        layout->header = register_in(layout->scene, "DateFolder");
        layout->battery = register_in(layout->scene, "Battery1.normal");
        layout->protect = register_in(layout->scene, "Protect");
        layout->dpof = register_in(layout->scene, "Dpof");
        layout->quality = register_in(layout->scene, "Qual");
        layout->date = register_in(layout->scene, "Date");
        layout->file = register_in(layout->scene, "File");
        layout->guide = register_in(layout->scene, "Opere_Guide.OpretionGuide1");
        layout->soft_key = register_in(layout->scene, "SoftKey");
    }
    show_in(root, layout->scene, true);
    const bool movies = kind_of_play() == 2;
    const bool tab = s_model.tab_focus != 0;
    int32_t result = blank_info(root, *layout);
    // The header and the foot's guide in both; the view tab's folder and guide, or the
    // information of the picture (the movie) under the cursor.
    result |= put_media(root, *layout, movies);
    result |= view_PutBatteryText(root, layout->battery);
    result |= put_soft_key(root, *layout, tab);
    bool message = false;
    if (tab) result |= tab_info(root, *layout, movies, &message);
    else if (!movies) result |= still_info(root, *layout);
    if (movies && !tab && (s_idxMovieListState != 0 || s_page.total == 0)) {
        // No movies to put the cursor on: the reason stands over the empty page.
        result |= tab_info(root, *layout, movies, &message);
    }
    show_in(root, (std::string(layout->scene) + ".Text").c_str(), message);
    // The cursor: round the current cell, none while the view tab has the focus.
    char path[96];
    std::snprintf(path, sizeof path, "%s.Cursor", layout->scene);
    bool on_grid = !tab && s_model.cur_pos >= 0 && static_cast<uint32_t>(s_model.cur_pos) < n;
    if (on_grid) {
        DrawRect cell = nail_rect(n, static_cast<uint32_t>(s_model.cur_pos));
        QvEngineObject* cursor = QvEngineMovie_findObject(root, path);
        if (cursor != nullptr) {
            QvEngineObjectEntity_prepareAncestors(cursor);
            QvEngineObjectEntity_setPosition(cursor, (cell.x - 4) * 65536, (cell.y - 4) * 65536);
        }
    }
    show_in(root, path, on_grid);
    result |= view_SetOSD_ViewTab_Index(root, *layout);
    // The temperature warning's thermometer.
    result |= play_ShowStageObject(root, (std::string(layout->scene) + ".Heat").c_str(), view_IsThermalIconShown());
    result |= view_SetOSD_undisplayableIcon_idx(root, *layout);
    if (movies) {
        result |= movie_texts(root, layout, tab);
        if (result != 0) play_log_err(5, n);
        return result;
    }
    // The scroll bar: the whole folder, the thumb over the page's pictures.
    uint32_t total = 0, ordinal = 0;
    const FileCtrlObjectInfo* info = play_GetObjectInfo(play_GetCurObject());
    if (view_SetOSD_ScrollBarValue(play_GetCurObject(), &total, &ordinal) == 0 && total > 0 && info != nullptr) {
        uint32_t first = (ordinal / n) * n;
        uint32_t last = first + n - 1 < total ? first + n - 1 : total - 1;
        DrawOsdScrollReq bar{root, total, first, last, layout->thumb};
        result |= DRAW_OSD_DrawScrollBar(&bar);
    }
    // The selection's mark of each picture on the page.
    const PlayInfo* page = play_GetInfo();
    for (uint32_t c = 0; c < n; ++c) {
        char mark[24] = " ";
        if (c < s_page.on_page) view_SelectMarkText(page->ids[c], mark, sizeof mark);
        result |= play_PutStageText(root, layout->marks[c], mark);
    }
    if (result != 0) play_log_err(5, n);
    return result;
}

// The information of the picture cleared (the view's private event 12): the texts of the
// current layout stand blank.
int32_t view_ResetInfo_Index() {
    QvEngineObject* root = osd_root();
    for (const IdxLayoutOsd& l : s_layouts) {
        if (l.per_page == app_PlayModelIdx_PerPage() && l.thumb != 0) return blank_info(root, l);
    }
    return 0;
}

namespace {

}  // namespace

// The view handler of view screen 6.
int32_t view_Play_Index(void* data) {
    uint8_t event = play_ViewEvent(data);
    uint8_t flag = play_ViewFlag(data);
    if (flag == 1) {
        if (event != 0 && event != 12) {
            play_log_err(19, event);
            return 1;
        }
        if ((event == 0 ? view_SetOSD_Index() : view_ResetInfo_Index()) != 0) play_log_err(5, event);
        view_ResumeDraw(false);
        return s_thumbs_running ? 2 : 0;
    }
    if (flag != 3) {
        play_log_err(19, flag);
        return 1;
    }
    switch (event) {
        case 0:
            s_thumbs_running = true;
            s_cancel_asked = false;
            if (play_PaintYuv(0) != 0) play_log_err(5, 0);
            return 2;
        case 3:
            if (play_DispYuv(0) != 0) play_log_err(5, 3);
            return 2;
        case 8: play_ViewResponse(11); return 2;
        case 11:
            if (view_SetOSD_Index() != 0) play_log_err(5, event);
            view_ResumeDraw(false);
            if (s_cancel_asked) {
                play_ViewResponse(10);
                return 2;
            }
            if (view_SetYUV_DrawImages_Index() != 0) {
                // Refused: the request ends here with its failure, no thumbnail follows.
                s_thumbs_running = false;
                return 1;
            }
            return 2;
        case 13:
            // A thumbnail was drawn: its result into the cache, the marks drawn again.
            app_PlayModelIdx_KeepDrawCodes();
            if (view_SetOSD_Index() != 0) play_log_err(5, event);
            view_ResumeDraw(false);
            return 2;
        case 10: s_thumbs_running = false; return 0;
        case 1:
            // The cancel: the thumbnails' decode stops; before it has begun, it never begins.
            if (s_thumbs_decoding.load()) PLAY_STILL_ReqCancel(0);
            else s_cancel_asked = true;
            return 2;
        case 4:
            if (play_PaintYuv(2) != 0) play_log_err(5, 4);
            return 2;
        case 5:
            if (play_DispYuv(1) != 0) play_log_err(5, 5);
            return 2;
        case 6: return 0;
        default: play_log_err(19, event); return 1;
    }
}

namespace {

// ---- the states ------------------------------------------------------------------------------------

PlayPending& pending() { return *play_FamPending(); }

bool media_error_idx(uint32_t result) {
    return result == 0x1000000a || result == 0x10000006 || result == 0x20000006 || result == 0x2000000a;
}

int32_t to_dialog_idx(const EvthContext* ctx) {
    view_HideOSD_Index();
    pending() = PlayPending{0, 25};
    return post_idx(ctx, QVT_WAIT_FINISH);
}

void object_no_done(const void* completion) {
    const auto* done = static_cast<const FileCtrlListDone*>(completion);
    if (done == nullptr) return;
    const uint32_t payload[3] = {0, done->count, done->result};
    if (APP_PostEvent(APP_SRC_FILE, 2, payload, sizeof payload) != 0) play_log_err(1, done->result);
}

}  // namespace

int32_t app_PlayModelIdx_ReqObjectNo() {
    uint32_t n = app_PlayModelIdx_PerPage();
    uint32_t q = app_PlayModelIdx_OnPage();
    s_page.on_page = q;
    PlayInfo* info = play_GetInfo();
    info->start_offset = s_model.tab_focus != 0 ? 0 : -s_model.cur_pos;
    s_page.request = FileCtrlGetObjectNoReq{play_GetCurObject(), static_cast<uint16_t>(q < n ? q : n),
                                            static_cast<int16_t>(info->start_offset), info->ids, object_no_done};
    uint32_t id = 0;
    if (FILE_CTRL_GetObjectNo(&s_page.request, &id) != 0) {
        play_log_err(259, q);
        return 1;
    }
    return 0;
}

namespace {

int32_t read_page(const EvthContext* ctx) {
    int32_t r = app_SetPlayModelIdx_ImageInfo();
    if (r == 2) {
        play_log_inf("INDEX_FILEPROC CHG_TO_PLAY_ERR_DLG", 0);
        return to_dialog_idx(ctx);
    }
    if (play_GetDriveInfo()->totalFileNum == 0) {
        play_SetDlgKind(2);
        return to_dialog_idx(ctx);
    }
    app_PlayModelIdx_SetCursorFromCurrent();
    if (app_PlayModelIdx_ReqObjectNo() != 0) return 1;
    return 0;
}

// The movie model of the date read again, and the cursor on the current movie: 0 (the object
// numbers asked, or no movie: the drawing at once), 2 the playback dialog.
int32_t read_movie_page(const EvthContext* ctx, const char* log) {
    int32_t r = app_SetPlayModelIdx_MovieInfo();
    if (r == 2) {
        play_log_inf(log, 0);
        return to_dialog_idx(ctx);
    }
    if (r != 0 && r != 3) play_log_err(19, static_cast<uint32_t>(r));
    app_PlayModelIdx_SetCursorFromCurrent();
    if (s_idxMovieListState != 0) return post_idx(ctx, QVT_VIEW_PROC_START);
    return 0;
}

}  // namespace

int32_t app_PlayModelIdx_SetMovieCurrent(const EvthContext* ctx, int16_t offset) {
    if (offset != 0 && MPRSRV_SetCurrentContent(offset) != 0) {
        play_log_err(1, static_cast<uint32_t>(static_cast<int32_t>(offset)));
        if (s_model.draw_kind == IDX_DRAW_CURSOR) {
            post_idx(ctx, QVT_VIEW_PROC_START);
            return 1;
        }
    }
    if (s_model.draw_kind == IDX_DRAW_CURSOR) {
        PlayInfo* page = play_GetInfo();
        if (s_model.cur_pos >= 0 && static_cast<uint32_t>(s_model.cur_pos) < page->count) {
            play_SetCurObject(page->ids[s_model.cur_pos]);
        }
        return post_idx(ctx, QVT_VIEW_PROC_START);
    }
    play_ClearInfoCache();
    int8_t cell = s_model.cur_pos;
    int8_t prev = s_model.prev_pos;
    uint8_t tab = s_model.tab_focus;
    int32_t r = read_movie_page(ctx, "INDEX_SETOBJNO CHG_TO_PLAY_ERR_DLG");
    // The move put the cursor where the new page shows the new current movie.
    if (s_idxMovieListState == 0) {
        s_model.cur_pos = cell;
        s_model.prev_pos = prev;
        s_model.tab_focus = tab;
    }
    return r;
}

namespace {

// QVT_MPR_GETOBJECTNO_FIN in FILE_PROC: the media server's object numbers of the page.
int32_t file_proc_movie_numbers_idx(const EvthContext* ctx) {
    if (kind_of_play() != 2) return 1;
    return app_PlayModelIdx_TakeMovieNumbers(ctx);
}

}  // namespace

int32_t app_PlayModelIdx_TakeMovieNumbers(const EvthContext* ctx) {
    uint32_t result = ctx != nullptr && ctx->event_data != nullptr ? ByteOrder_ReadLE32(ctx->event_data) : 1;
    uint32_t found = ctx != nullptr && ctx->event_data != nullptr ? ByteOrder_ReadLE32(ctx->event_data + 4) : 0;
    uint32_t contents = 0;
    PlayInfo* page = play_GetInfo();
    if (MPRSRV_GetContentsCount(&contents) != 0 || contents == 0) {
        page->count = 0;
        s_page.on_page = 0;
    } else if (result == 0) {
        page->count = found <= PLAY_SLOTS ? found : PLAY_SLOTS;
        s_page.on_page = page->count;
        int32_t cell = -page->start_offset;
        if (cell >= 0 && static_cast<uint32_t>(cell) < page->count) play_SetCurObject(page->ids[cell]);
        for (uint32_t i = 0; i < page->count; ++i) play_AllocSlot(page->ids[i]);
    } else {
        play_log_err(15, result);
    }
    return post_idx(ctx, QVT_CONTENT_INFO_START);
}

namespace {

// The content-information state: each movie of the page in turn, then the drawing.
int32_t ask_content_info(const EvthContext* ctx) {
    uint32_t content = 0;
    int32_t offset = static_cast<int32_t>(s_idxInfoCount) + play_GetInfo()->start_offset;
    if (MPRSRV_GetContentId(offset, &content) != 0 || MPRSRV_GetContentInfo(&content) != 0) {
        play_log_err(1, s_idxInfoCount);
        return post_idx(ctx, QVT_VIEW_PROC_START);
    }
    return 0;
}

int32_t content_info_entry_idx(const EvthContext* ctx) {
    play_RecordState(ctx);
    s_idxInfoCount = 0;
    for (IdxMovieCell& c : s_movieCells) c = IdxMovieCell{0, 0, 0, 0, 1};
    if (s_page.on_page == 0) return post_idx(ctx, QVT_VIEW_PROC_START);
    return ask_content_info(ctx);
}

int32_t content_info_fin_idx(const EvthContext* ctx) {
    uint32_t n = s_idxInfoCount;
    PlayInfo* page = play_GetInfo();
    if (n < PLAY_SLOTS && n < page->count) {
        play_AllocSlot(page->ids[n]);
        IdxMovieCell cell{};
        cell.protect = 1;
        // The answer's record: {result, data valid, codec, width, height, protection, ...}.
        const uint8_t* record = ctx != nullptr ? ctx->event_data : nullptr;
        if (record != nullptr && ByteOrder_ReadLE32(record) == 0 && ByteOrder_ReadLE32(record + 4) != 0) {
            cell.width = ByteOrder_ReadLE32(record + 12);
            cell.height = ByteOrder_ReadLE32(record + 16);
            cell.protect = ByteOrder_ReadLE32(record + 20);
        }
        if (MPRSRV_GetContentId(static_cast<int32_t>(n) + page->start_offset, &cell.content) == 0) {
            MprsrvContentSeqInfo seq{};
            if (MPRSRV_GetContentInfoSync(cell.content, &seq) == 0) cell.seq_in_date = seq.seqNoInDate;
        }
        s_movieCells[n] = cell;
    }
    s_idxInfoCount = n + 1;
    if (s_idxInfoCount < s_page.on_page) return ask_content_info(ctx);
    return post_idx(ctx, QVT_VIEW_PROC_START);
}

}  // namespace

int32_t evth_play_idx_contentInfoEntry(const EvthContext* ctx) { return content_info_entry_idx(ctx); }
int32_t evth_play_idx_getContentInfo(const EvthContext* ctx) { return content_info_fin_idx(ctx); }

namespace {

int32_t file_proc_entry_idx(const EvthContext* ctx) {
    if (ctx != nullptr && ctx->param_count > 1 && static_cast<uint32_t>(ctx->params[0]) == EVTH_EVENT_STATE_ENTRY) {
        app_PlayMng_SetCurState(static_cast<uint32_t>(ctx->params[1]));
    }
    // A print-order selection just begun reads the card's order into its marks first; the
    // step runs again when it is read.
    if (evth_play_select_GetMode() == PLAY_SEL_DPOF && evth_play_select_GetDpofLoad() != 0 &&
        selList_DpofListInit() == 0) {
        return 0;
    }
    uint32_t req = s_idxDrawReq;
    s_idxDrawReq = 0;
    switch (req) {
        case 1:
        case 0:
            // The first drawing, and the return from a dialog or a delete: the whole model.
            play_ClearInfoCache();
            s_model.draw_kind = IDX_DRAW_PAGE;
            if (kind_of_play() == 2) return read_movie_page(ctx, "INDEX_FILEPROC CHG_TO_PLAY_ERR_DLG");
            return read_page(ctx);
        case 2: {
            if (kind_of_play() == 2) {
                // Without movies only the cursor on the tab moves; the delta stays.
                if (s_idxMovieListState != 0) return post_idx(ctx, QVT_VIEW_PROC_START);
                int32_t delta = s_idxMoveDelta;
                s_idxMoveDelta = 0;
                return app_PlayModelIdx_SetMovieCurrent(ctx, static_cast<int16_t>(delta));
            }
            int32_t delta = s_idxMoveDelta;
            s_idxMoveDelta = 0;
            if (delta == 0) return post_idx(ctx, QVT_VIEW_PROC_START);
            s_page.moving = true;
            return evth_AssignPlayObject(delta);
        }
        case 3: return post_idx(ctx, QVT_VIEW_PROC_START);
        default: play_log_err(19, req); return 1;
    }
}

// QVT_GET_OBJ_NO_FIN in FILE_PROC.
int32_t file_proc_object_numbers_idx(const EvthContext* ctx) {
    uint32_t count = ctx != nullptr && ctx->event_data != nullptr ? ByteOrder_ReadLE32(ctx->event_data + 4) : 0;
    uint32_t result = play_AnswerResult(ctx);
    if (media_error_idx(result)) {
        play_SetDlgKind(7);
        return to_dialog_idx(ctx);
    }
    if (result == 2 || result == 4) {
        play_log_err(15, result);
        return 0;
    }
    PlayInfo* info = play_GetInfo();
    info->count = count <= PLAY_SLOTS ? count : PLAY_SLOTS;
    s_page.on_page = info->count;
    if (play_GetJumpKind() == 5) {
        app_PlayModelIdx_SetTabFocus(1);
        return evth_play_cmn_GoChgStateProc(ctx, 18);
    }
    return post_idx(ctx, QVT_VIEW_PROC_START);
}

// QVT_CURRRENT_CHANGE_FIN in FILE_PROC: the file server's current object moved.
int32_t file_proc_moved_idx(const EvthContext* ctx) {
    if (!s_page.moving) return 1;
    s_page.moving = false;
    uint32_t result = play_AnswerResult(ctx);
    if (media_error_idx(result)) {
        play_SetDlgKind(7);
        return to_dialog_idx(ctx);
    }
    if (result == 2 || result == 4) {
        play_log_err(15, result);
        return 0;
    }
    app_SetPlayModelIdx_CurrObjNo();
    if (s_model.draw_kind == IDX_DRAW_CURSOR) return post_idx(ctx, QVT_VIEW_PROC_START);
    int8_t cell = s_model.cur_pos;
    int8_t prev = s_model.prev_pos;
    uint8_t tab = s_model.tab_focus;
    play_ClearInfoCache();
    int32_t r = app_SetPlayModelIdx_ImageInfo();
    if (r == 2) {
        play_log_inf("INDEX_SETOBJNO CHG_TO_PLAY_ERR_DLG", 0);
        return to_dialog_idx(ctx);
    }
    // The move put the cursor where the new page shows the new current object.
    s_model.cur_pos = cell;
    s_model.prev_pos = prev;
    s_model.tab_focus = tab;
    return app_PlayModelIdx_ReqObjectNo();
}

int32_t draw_entry_idx(const EvthContext* ctx) {
    if (ctx != nullptr && ctx->param_count > 1) app_PlayMng_SetCurState(static_cast<uint32_t>(ctx->params[1]));
    PlayInfo* info = play_GetInfo();
    if (s_model.draw_kind != IDX_DRAW_CURSOR && kind_of_play() != 2) {
        for (uint32_t i = 0; i < info->count; ++i) {
            FileCtrlObjectInfo object_info{};
            if (FILE_CTRL_GetImageObjectInfo(info->ids[i], &object_info) != 0) {
                play_log_err(11, info->ids[i]);
                return 1;
            }
            play_AllocSlot(info->ids[i]);
            play_SetObjectInfo(&object_info, info->ids[i]);
        }
    }
    // The current object keeps its information for the scroll bar and the marks.
    if (kind_of_play() != 2 && play_GetSlot(play_GetCurObject()) == nullptr && play_AllocSlot(play_GetCurObject()) >= 0) {
        FileCtrlObjectInfo object_info{};
        if (FILE_CTRL_GetImageObjectInfo(play_GetCurObject(), &object_info) == 0) {
            play_SetObjectInfo(&object_info, play_GetCurObject());
        }
    }
    if (play_GetJumpKind() == 5 || play_GetJumpKind() == 6) app_PlayModelIdx_SetTabFocus(1);
    view_SetExecutor(PLAY_VIEW_INDEX, view_Play_Index);
    uint8_t flag = s_model.draw_kind == IDX_DRAW_CURSOR ? 1 : 3;
    if (play_ViewRequest(PLAY_VIEW_INDEX, flag) != 0) {
        play_log_err(5, flag);
        return 1;
    }
    return 0;
}

int32_t draw_done_idx(const EvthContext* ctx) {
    app_PlayModelIdx_KeepDrawCodes();
    view_SetOSD_Index();
    if (pending().type != 0) return post_idx(ctx, QVT_WAIT_FINISH);
    return post_idx(ctx, QVT_IDLE_START);
}

int32_t idle_entry_idx(const EvthContext* ctx) {
    if (ctx != nullptr && ctx->param_count > 1) app_PlayMng_SetCurState(static_cast<uint32_t>(ctx->params[1]));
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
    uint32_t jump = play_GetJumpKind();
    if (jump == 4) return evth_play_delete_OperateOneDelete(ctx);
    if (jump == 6) return evth_play_cmn_GoChgStateProc(ctx, 31);
    if (jump != 5) play_SetJumpKind(0);
    return 0;
}

using Move = int32_t (*)(int16_t*);
int32_t move_idx(const EvthContext* ctx, Move m, bool needs_images, uint32_t beep) {
    if (needs_images && s_page.on_page == 0) return 0;
    APP_SetBeep(20, beep);
    int16_t delta = 0;
    int32_t r = m(&delta);
    if (r != 0) return r == 3 ? 0 : r;
    s_idxMoveDelta = delta;
    s_idxDrawReq = 2;
    return post_idx(ctx, QVT_FILE_PROC_START);
}
int32_t move_right(const EvthContext* ctx) { return move_idx(ctx, app_PlayModelIdx_MoveRight_StillMovie, true, 7); }
int32_t move_left(const EvthContext* ctx) { return move_idx(ctx, app_PlayModelIdx_MoveLeft_Still, true, 6); }
int32_t move_up(const EvthContext* ctx) { return move_idx(ctx, app_PlayModelIdx_MoveUp_Still, false, 4); }
int32_t move_down(const EvthContext* ctx) { return move_idx(ctx, app_PlayModelIdx_MoveDown_Still, false, 5); }

int32_t push_set_idx(const EvthContext* ctx) {
    uint8_t tab = s_model.tab_focus;
    bool movies = kind_of_play() == 2;
    if (tab == 1) {
        if (!movies) {
            play_log_inf("already still index", 0);
            return 3;
        }
        if (evth_Stg_SetValue(207, 1) != 0) play_log_err(12, 207);
        app_PlayModelIdx_SetTabFocus(1);
        APP_SetBeep(20, 3);
        return evth_play_cmn_GoChgStateProc(ctx, 15);
    }
    if (tab == 2) {
        if (movies) {
            play_log_inf("already movie index", 0);
            return 3;
        }
        if ((EVNT_STAT_GetAppActForRec() & 1u) != 0) {
            // No movies open while the camera still writes its pictures; SET closes the dialog.
            play_SetDeleteDlg(3586);
            play_SetDlgOpenKey(QVT_KEY_SET);
            return post_idx(ctx, QVT_ERROR_DIALOG_START);
        }
        if (evth_Stg_SetValue(207, 2) != 0) play_log_err(12, 207);
        app_PlayModelIdx_SetTabFocus(2);
        APP_SetBeep(20, 3);
        return evth_play_cmn_GoChgStateProc(ctx, 35);
    }
    APP_SetBeep(20, 3);
    if (movies) {
        if (play_IsPrintSelecting()) {
            play_log_inf("no print of movies", 0);
            return 3;
        }
        if (!play_IsSelecting()) return evth_play_cmn_GoChgStateProc(ctx, 34);
        // SET marks or unmarks the movie under the cursor; print orders take no movies.
        if (evth_play_select_GetMode() == PLAY_SEL_DPOF) {
            play_log_inf("no print order of movies", 0);
            return 3;
        }
        s_idxDrawReq = 3;
        return evth_play_select_ToggleMovie(ctx);
    }
    if (play_IsSelecting() || play_IsPrintSelecting()) {
        // SET marks or unmarks the picture under the cursor.
        s_idxDrawReq = 3;
        return evth_play_select_ToggleStill(ctx);
    }
    return evth_play_cmn_GoChgStateProc(ctx, 14);
}

int32_t push_index(const EvthContext* ctx) {
    if (s_model.tab_focus != 0) return 0;
    uint8_t mode = 1;
    if (evth_Stg_GetValue(207, &mode) != 0) play_log_err(12, 207);
    return evth_play_cmn_GoChgStateProc(ctx, mode == 2 ? 34 : 14);
}

int32_t push_del_idx(const EvthContext* ctx) {
    s_idxDrawReq = 1;
    if (s_model.tab_focus != 0) return 0;
    // While selecting, and while choosing pictures to print, the delete key confirms the marked
    // pictures: it never deletes one then.
    if (play_IsSelecting() || play_IsPrintSelecting()) {
        APP_SetBeep(24, 2);
        return kind_of_play() == 2 ? evth_play_select_ConfirmMovie(ctx) : evth_play_select_ConfirmStill(ctx);
    }
    APP_SetBeep(20, 2);
    // Outside a selection the picture or the movie under the cursor.
    return evth_play_delete_OperateOneDelete(ctx);
}

// The zoom key magnifies the picture under the cursor, and the zoom comes back to this index.
// Nothing in the movie index or the jump view, on the view tab, or while marking pictures
// (choosing pictures to print still zooms).
bool zoom_refused_idx() {
    uint32_t kind = app_PlayMng_GetMcrState();
    if (kind == PLAY_MCR_MOVIE_IDX || kind == PLAY_MCR_JUMP) return true;
    return play_IsSelecting() || s_model.tab_focus != 0;
}

int32_t push_zoom_idx(const EvthContext* ctx) {
    if ((EVNT_STAT_GetAppActForRec() & 1u) != 0) {
        // The card is still being written (the capture storage's recording bit): no zoom
        // until it is done.
        play_SetDeleteDlg(3586);
        play_SetDlgOpenKey(0);
        return post_idx(ctx, QVT_ERROR_DIALOG_START);
    }
    if (zoom_refused_idx()) return 0;
    APP_SetBeep(20, 11);
    play_SetPlayState(PLAY_MCR_IDX);
    return evth_play_cmn_GoChgStateProc(ctx, 16);
}

// The display key changes the display style, the histogram key opens the picture under the
// cursor with its histogram; neither acts on the view tab, the histogram not over movies.
int32_t push_disp_idx(const EvthContext* ctx) {
    if (s_model.tab_focus != 0) return 0;
    return evth_play_cmn_dispKey(ctx);
}
int32_t push_hist_idx(const EvthContext* ctx) {
    uint32_t kind = app_PlayMng_GetMcrState();
    if (s_model.tab_focus != 0 || kind == PLAY_MCR_MOVIE_IDX || kind == PLAY_MCR_JUMP) return 0;
    APP_SetBeep(20, 11);
    return evth_play_cmn_histgramKey(ctx);
}

// The Fn key rotates the picture under the cursor, unless the card or the content forbids it
// (its dialog then); the rotation comes back to this index. Nothing on the view tab or while
// pictures are chosen.
int32_t push_fn_idx(const EvthContext* ctx) {
    if (s_model.tab_focus != 0 || play_IsSelecting() || play_IsPrintSelecting()) return 0;
    if (evth_play_delete_OperateRoll(ctx) != 0) return 0;
    APP_SetBeep(27, 13);
    play_SetPlayState(PLAY_MCR_IDX);
    return evth_play_cmn_GoChgStateProc(ctx, 17);
}

int32_t push_menu_idx(const EvthContext* ctx) {
    if (play_IsSelecting()) {
        s_idxDrawReq = 3;
        return evth_play_cmn_playKey(ctx);
    }
    if (play_IsPrintSelecting()) return 0;
    return evth_play_cmn_menuKey(ctx);
}

// ---- the keys while the page is drawn ------------------------------------------------------------

// A change asked while the page is drawn waits for the drawing's end (or its cancel).
int32_t wait_for_idx(const EvthContext* ctx, uint32_t type) {
    play_HoldChange(&pending(), 2, type);
    return post_idx(ctx, QVT_WAIT_FINISH);
}

// A move while drawing: the model moves at once; a move that stays on the page goes back to
// file processing without stopping the drawing, one that changes the page cancels it first.
int32_t move_cancel(const EvthContext* ctx, Move m, bool needs_images, uint32_t beep) {
    if (needs_images && s_page.on_page == 0) return 0;
    APP_SetBeep(20, beep);
    int16_t delta = 0;
    if (m(&delta) == 0) s_idxMoveDelta = delta;
    s_idxPendCancel = s_model.draw_kind != IDX_DRAW_CURSOR ? 1 : 0;
    return post_idx(ctx, QVT_VIEW_PROC_CANCEL);
}
int32_t move_right_cancel(const EvthContext* ctx) { return move_cancel(ctx, app_PlayModelIdx_MoveRight_StillMovie, true, 7); }
int32_t move_left_cancel(const EvthContext* ctx) { return move_cancel(ctx, app_PlayModelIdx_MoveLeft_Still, true, 6); }
int32_t move_up_cancel(const EvthContext* ctx) { return move_cancel(ctx, app_PlayModelIdx_MoveUp_Still, false, 4); }
int32_t move_down_cancel(const EvthContext* ctx) { return move_cancel(ctx, app_PlayModelIdx_MoveDown_Still, false, 5); }

// SET while drawing: the same choices as in the idle state, a change waiting for the drawing.
int32_t push_set_cancel_idx(const EvthContext* ctx) {
    uint8_t tab = s_model.tab_focus;
    bool movies = kind_of_play() == 2;
    int32_t r = 0;
    if (tab == 1 || tab == 2) {
        if ((tab == 1) != movies) {
            play_log_inf(tab == 1 ? "already still index" : "already movie index", 0);
            return 3;
        }
        if (tab == 2 && (EVNT_STAT_GetAppActForRec() & 1u) != 0) {
            play_SetDeleteDlg(3586);
            play_SetDlgOpenKey(QVT_KEY_SET);
            r = post_idx(ctx, QVT_ERROR_DIALOG_START);
        } else {
            if (evth_Stg_SetValue(207, tab) != 0) play_log_err(12, 207);
            app_PlayModelIdx_SetTabFocus(tab);
            r = wait_for_idx(ctx, tab == 1 ? 15 : 35);
        }
    } else if (play_IsSelecting()) {
        if (movies && evth_play_select_GetMode() == PLAY_SEL_DPOF) {
            play_log_inf("no print order of movies", 0);
            return 3;
        }
        s_idxDrawReq = 3;
        r = movies ? evth_play_select_ToggleMovie(ctx) : evth_play_select_ToggleStill(ctx);
    } else if (!play_IsPrintSelecting()) {
        r = wait_for_idx(ctx, movies ? 34 : 14);
    }
    APP_SetBeep(20, 3);
    return r;
}

int32_t push_index_cancel_idx(const EvthContext* ctx) {
    if (s_model.tab_focus != 0) return 0;
    uint8_t mode = 1;
    if (evth_Stg_GetValue(207, &mode) != 0) play_log_err(12, 207);
    return wait_for_idx(ctx, mode == 2 ? 34 : 14);
}

// The zoom key while the page is drawn: the zoom waits for the drawing.
int32_t push_zoom_cancel_idx(const EvthContext* ctx) {
    if (zoom_refused_idx()) return 0;
    APP_SetBeep(20, 11);
    play_SetPlayState(PLAY_MCR_IDX);
    return wait_for_idx(ctx, 16);
}

int32_t push_disp_cancel_idx(const EvthContext* ctx) {
    if (s_model.tab_focus != 0) return 0;
    return evth_play_cmn_dispKey_cancel(ctx, &pending());
}

int32_t push_menu_cancel_idx(const EvthContext* ctx) { return evth_play_cmn_menuKey_cancel(ctx, &pending()); }

// VIEW_CANCEL: back to file processing at once, or once the cancelled drawing has ended.
int32_t view_cancel_entry_idx(const EvthContext* ctx) {
    play_RecordState(ctx);
    if (s_idxPendCancel != 0 && s_thumbs_running) {
        if (play_ViewCancelRequest(PLAY_VIEW_INDEX) == 0) return 0;
        play_log_err(5, s_idxPendCancel);
    }
    s_idxPendCancel = 0;
    s_idxDrawReq = 2;
    return post_idx(ctx, QVT_FILE_PROC_START);
}
int32_t view_cancel_fin_idx(const EvthContext* ctx) {
    s_idxPendCancel = 0;
    s_idxDrawReq = 2;
    return post_idx(ctx, QVT_FILE_PROC_START);
}

// WAIT_FINISH: the pending change at once, or after the running drawing is cancelled (or the
// outstanding answer came).
int32_t wait_entry_idx(const EvthContext* ctx) {
    play_RecordState(ctx);
    PlayPending p = pending();
    if (p.type == 0) return post_idx(ctx, QVT_IDLE_START);
    if (p.wait == 2 && s_thumbs_running) {
        if (play_ViewCancelRequest(PLAY_VIEW_INDEX) == 0) return 0;
        play_log_err(5, p.type);
    }
    return play_WaitDone(ctx, &pending(), 0);
}
int32_t wait_fin_idx(const EvthContext* ctx) {
    if (pending().type == 0) return 0;
    return play_WaitDone(ctx, &pending(), 0);
}
int32_t wait_script_idx(const EvthContext* ctx) { return evth_play_cancel_script(ctx, &pending()); }

int32_t chg_entry_idx(const EvthContext* ctx) {
    dlg_EraseGuide();
    view_HideOSD_Index();
    uint32_t type = play_GetChgStateType();
    if (type == 14 || type == 17 || type == 19 || type == 34) {
        play_log_inf("MUTE", type);
        view_SuspendDraw();
        APP_SetScreenStateBit(0x80000000u, 1);
    }
    return evth_play_cmn_chgStateProc_entry(ctx);
}

int32_t rsv_entry(const EvthContext* ctx) {
    if (ctx != nullptr && ctx->param_count > 1) app_PlayMng_SetCurState(static_cast<uint32_t>(ctx->params[1]));
    return 0;
}
int32_t rsv_done(const EvthContext* ctx) { return post_idx(ctx, QVT_IDLE_START); }

// The supply, heat and wireless-card events draw the page's cursor and information again, an
// HDMI request the whole page; while a page is drawn, the drawing is cancelled first (for HDMI
// always, for the others only where thumbnails are being drawn).
int32_t chg_bat_idx(const EvthContext* ctx) {
    s_idxDrawReq = 3;
    s_model.draw_kind = IDX_DRAW_CURSOR;
    return evth_play_cmn_PostFileProc(ctx);
}
int32_t chg_bat_cancel_idx(const EvthContext* ctx) {
    s_model.draw_kind = IDX_DRAW_CURSOR;
    s_idxPendCancel = 0;
    return post_idx(ctx, QVT_VIEW_PROC_CANCEL);
}
int32_t hdmi_redraw_idx(const EvthContext* ctx) {
    dlg_EraseGuide();
    s_idxDrawReq = 3;
    s_model.draw_kind = IDX_DRAW_PAGE;
    return evth_play_cmn_PostFileProc(ctx);
}
int32_t hdmi_redraw_cancel_idx(const EvthContext* ctx) {
    dlg_EraseGuide();
    s_idxPendCancel = 2;
    s_idxDrawReq = 3;
    s_model.draw_kind = IDX_DRAW_PAGE;
    return evth_play_cmn_PostViewCancel(ctx);
}
// The TV's remote keys while the page is drawn: its menu and play keys act at once (the
// drawing then ends without being waited for when only the cursor was drawn), its content menu
// too; nothing while choosing pictures to print.
int32_t cec_menu_cancel_idx(const EvthContext* ctx) {
    if (play_IsPrintSelecting()) return 0;
    if (s_model.draw_kind == IDX_DRAW_CURSOR) s_idxPendCancel = 0;
    return evth_play_cec_key_menu(ctx);
}
int32_t cec_play_cancel_idx(const EvthContext* ctx) {
    if (play_IsPrintSelecting()) return 0;
    if (s_model.draw_kind == IDX_DRAW_CURSOR) s_idxPendCancel = 0;
    return evth_play_cec_key_play(ctx);
}
int32_t cec_index_cancel_idx(const EvthContext* ctx) {
    if (play_IsPrintSelecting()) return 0;
    return evth_play_cec_key_index(ctx);
}
// A dialog's time out outside the dialogs takes the guide away.
int32_t dlg_timeout_idx(const EvthContext*) { return dlg_EraseGuide(); }
// The index's own keys in its dialogs: the certification's end draws the page again; MENU
// ends the dialog while pictures are chosen or the view tab has the focus, else it closes the
// dialog and opens the menu; PLAY ends a selection with the dialog and draws the page again,
// else it only closes the dialog.
int32_t cert_exit_idx(const EvthContext* ctx) {
    s_idxDrawReq = 3;
    s_model.draw_kind = IDX_DRAW_CURSOR;
    return evth_play_dialog_Exit_certDlg(ctx);
}
int32_t dialog_menu_idx(const EvthContext* ctx) {
    if (play_IsSelecting() || play_IsPrintSelecting() || s_model.tab_focus != 0) return evth_play_dialog_Exit(ctx);
    return evth_play_dialog_GoNextSnr(ctx);
}
// An HDMI request while a dialog is up closes it and draws the whole page again.
int32_t dialog_hdmi_redraw_idx(const EvthContext* ctx) {
    s_idxDrawReq = 3;
    s_model.draw_kind = IDX_DRAW_PAGE;
    return evth_play_dialog_Exit_certDlg(ctx);
}
int32_t dialog_play_idx(const EvthContext* ctx) {
    if (!play_IsSelecting()) return evth_play_dialog_Exit(ctx);
    evth_play_select_Reset();
    dlg_EraseGuide();
    s_idxDrawReq = 1;
    s_model.draw_kind = IDX_DRAW_PAGE;
    return evth_play_dialog_Exit_certDlg(ctx);
}
#define PLAY_IDX_SUPPLY_EVENTS(H)                                                                       \
    {QVT_BATTERY_PREEND, H}, {QVT_BATTERY_CHANGE, H}, {3805, H}, {3806, H}, {4192, H}, {4193, H}, {4024, H}

const EvthHandlerRow kTopRows_idx[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_idx_cmn_entry}};
const EvthHandlerRow kIdleRows_idx[] = {
    {EVTH_EVENT_STATE_ENTRY, idle_entry_idx}, {QVT_KEY_RIGHT_ON, move_right}, {QVT_KEY_RIGHT_REP, move_right},
    {QVT_KEY_LEFT_ON, move_left},         {QVT_KEY_LEFT_REP, move_left},  {QVT_KEY_UP_ON, move_up},
    {QVT_KEY_UP_REP, move_up},            {QVT_KEY_DOWN_ON, move_down},   {QVT_KEY_DOWN_REP, move_down},
    {3401, move_right},                   {3402, move_left},              {QVT_KEY_SET, push_set_idx},
    {QVT_KEY_EV_ON, push_index},          {QVT_KEY_DEL, push_del_idx},        {QVT_KEY_MENU, push_menu_idx},
    {QVT_KEY_AEL_ON, push_zoom_idx},      {3611, push_zoom_idx},              {3709, push_zoom_idx},
    {QVT_KEY_DISP, push_disp_idx},        {3703, push_disp_idx},              {3704, push_hist_idx},
    {QVT_KEY_FUNC, push_fn_idx},          {3706, push_fn_idx},
    PLAY_IDX_SUPPLY_EVENTS(chg_bat_idx),  {4181, hdmi_redraw_idx},        {4182, hdmi_redraw_idx},
    {3761, evth_play_cec_key_menu},       {3762, evth_play_cec_key_menu}, {3766, evth_play_cec_key_play},
    {3776, evth_play_cec_key_play},       {3763, evth_play_cec_key_index}, {QVT_DLG_TIMEOUT, dlg_timeout_idx},
};
const EvthHandlerRow kFileRows_idx[] = {{EVTH_EVENT_STATE_ENTRY, file_proc_entry_idx},
                                    {4613, file_proc_object_numbers_idx},
                                    {QVT_FILESRV_COMP, file_proc_moved_idx},
                                    {QVT_GET_DPOFLIST_FIN, file_proc_entry_idx},
                                    {QVT_MPR_GETOBJECTNO_FIN, file_proc_movie_numbers_idx},
                                    {QVT_DLG_TIMEOUT, dlg_timeout_idx}};
const EvthHandlerRow kInfoRows_idx[] = {{EVTH_EVENT_STATE_ENTRY, content_info_entry_idx},
                                        {QVT_MPR_GETCONTENTINFO_FIN, content_info_fin_idx}};
const EvthHandlerRow kViewRows_idx[] = {
    {EVTH_EVENT_STATE_ENTRY, draw_entry_idx}, {QVT_DRAW_FINISH, draw_done_idx},
    {QVT_KEY_RIGHT_ON, move_right_cancel},    {QVT_KEY_RIGHT_REP, move_right_cancel},
    {QVT_KEY_LEFT_ON, move_left_cancel},      {QVT_KEY_LEFT_REP, move_left_cancel},
    {QVT_KEY_UP_ON, move_up_cancel},          {QVT_KEY_UP_REP, move_up_cancel},
    {QVT_KEY_DOWN_ON, move_down_cancel},      {QVT_KEY_DOWN_REP, move_down_cancel},
    {3401, move_right_cancel},                {3402, move_left_cancel},
    {QVT_KEY_SET, push_set_cancel_idx},       {QVT_KEY_EV_ON, push_index_cancel_idx},
    {QVT_KEY_MENU, push_menu_cancel_idx},
    {QVT_KEY_AEL_ON, push_zoom_cancel_idx},   {3611, push_zoom_cancel_idx},
    {3709, push_zoom_cancel_idx},             {3703, push_disp_cancel_idx},
    PLAY_IDX_SUPPLY_EVENTS(chg_bat_cancel_idx), {4181, hdmi_redraw_cancel_idx}, {4182, hdmi_redraw_cancel_idx},
    {3761, cec_menu_cancel_idx},              {3762, cec_menu_cancel_idx},
    {3766, cec_play_cancel_idx},              {3776, cec_play_cancel_idx},
    {3763, cec_index_cancel_idx},             {QVT_DLG_TIMEOUT, dlg_timeout_idx},
};
const EvthHandlerRow kViewCancelRows_idx[] = {
    {EVTH_EVENT_STATE_ENTRY, view_cancel_entry_idx}, {QVT_DRAW_FINISH, view_cancel_fin_idx},
    {4613, view_cancel_fin_idx},                     {QVT_FILESRV_COMP, view_cancel_fin_idx},
    {QVT_DLG_TIMEOUT, dlg_timeout_idx},
};
const EvthHandlerRow kWaitRows_idx[] = {
    {EVTH_EVENT_STATE_ENTRY, wait_entry_idx}, {QVT_DRAW_FINISH, wait_fin_idx},
    {4613, wait_fin_idx},                     {QVT_FILESRV_COMP, wait_fin_idx},
    {QVT_MPR_GETOBJECTNO_FIN, wait_fin_idx},  {QVT_MPR_GETCONTENTINFO_FIN, wait_fin_idx},
    {QVT_SW_PWER_OFF, wait_script_idx},       {QVT_USB_IN, wait_script_idx},
    {QVT_USB_OUT, wait_script_idx},           {4310, wait_script_idx},
    {QVT_DLG_TIMEOUT, dlg_timeout_idx},
};
const EvthHandlerRow kErrorRows_idx[] = {{4181, dialog_hdmi_redraw_idx}, {4182, dialog_hdmi_redraw_idx}};
const EvthHandlerRow kCertRows_idx[] = {{QVT_DLG_YES, cert_exit_idx},   {QVT_DLG_NO, cert_exit_idx},
                                        {QVT_KEY_MENU, dialog_menu_idx}, {QVT_KEY_PLAY, dialog_play_idx},
                                        {4181, dialog_hdmi_redraw_idx},  {4182, dialog_hdmi_redraw_idx}};
const EvthHandlerRow kSelectRows_idx[] = {{QVT_KEY_MENU, dialog_menu_idx}, {QVT_KEY_PLAY, dialog_play_idx},
                                          {4181, dialog_hdmi_redraw_idx}, {4182, dialog_hdmi_redraw_idx}};
const EvthHandlerRow kChgRows_idx[] = {{EVTH_EVENT_STATE_ENTRY, chg_entry_idx}};
const EvthHandlerRow kRsvRows[] = {{EVTH_EVENT_STATE_ENTRY, rsv_entry}, {QVT_DRAW_FINISH, rsv_done},
                                   {4181, hdmi_redraw_cancel_idx}, {4182, hdmi_redraw_cancel_idx},
                                   {QVT_DLG_TIMEOUT, dlg_timeout_idx}};
#undef PLAY_IDX_SUPPLY_EVENTS

const EvthHandlerTable kTop_idx = evth_Table(kTopRows_idx);
const EvthHandlerTable kIdle_idx = evth_Table(kIdleRows_idx, &play_CmnIdleTbl);
const EvthHandlerTable kFile_idx = evth_Table(kFileRows_idx, &play_FamBusy);
const EvthHandlerTable kView_idx = evth_Table(kViewRows_idx, &play_FamBusy);
const EvthHandlerTable kViewCancel_idx = evth_Table(kViewCancelRows_idx, &play_FamBusy);
const EvthHandlerTable kWait_idx = evth_Table(kWaitRows_idx);
const EvthHandlerTable kChg_idx = evth_Table(kChgRows_idx);
const EvthHandlerTable kError_idx = evth_Table(kErrorRows_idx, &play_FamErrorDlg);
const EvthHandlerTable kCert_idx = evth_Table(kCertRows_idx, &play_FamCertDlg);
const EvthHandlerTable kSelect_idx = evth_Table(kSelectRows_idx, &play_FamSelectDlg);
const EvthHandlerTable kInfo_idx = evth_Table(kInfoRows_idx, &play_FamBusy);
const EvthHandlerTable kRsv = evth_Table(kRsvRows, &play_RmcnKeyTbl);

}  // namespace

int32_t evth_play_idx_cmn_entry(const EvthContext* ctx) {
    play_log_in(50, "evth_play_idx_cmn_entry");
    uint32_t state = ctx != nullptr && ctx->param_count > 1 ? static_cast<uint32_t>(ctx->params[1]) : 0;
    app_PlayMng_SetLev2State(state);
    switch (state) {
        case 7211: case 7291: play_SetdispTypeIndexPlay(3); break;
        case 7212: case 7292: play_SetdispTypeIndexPlay(4); break;
        default:
            // The index of 25 (and any other layout) has no drawing of its own: six images.
            play_log_err(19, state);
            play_SetdispTypeIndexPlay(3);
            break;
    }
    FileCtrlCacheAheadReq ahead{0, evth_play_cmn_fileSrv_cb};
    uint32_t id = 0;
    if (FILE_CTRL_SetCacheAhead(&ahead, &id) != 0) play_log_err(1, 0);
    app_PlayModelIdx_Init();
    s_model.draw_kind = IDX_DRAW_PAGE;
    s_idxDrawReq = 1;
    return 0;
}

#define PLAY_IDX_FAMILY(B, PROGRESS)                                                                    \
    {B, &kIdle_idx}, {B + 1, &kFile_idx}, {B + 2, &kView_idx}, {B + 3, &kViewCancel_idx}, {B + 4, &kChg_idx},   \
        {B + 5, &kWait_idx},                                                                           \
        {B + 6, &PROGRESS}, {B + 7, &play_FamProgressCancel}, {B + 8, &kError_idx},              \
        {B + 9, &kCert_idx}, {B + 10, &kSelect_idx}, {B + 11, &play_FamYuvFill}, {B + 12, &kRsv}
// The movie families add the content-information state; their progress runs through the media
// server.
const EvthStateRow play_IdxStates[] = {
    {7211, &kTop_idx}, {7212, &kTop_idx}, {7213, &kTop_idx}, {7291, &kTop_idx}, {7292, &kTop_idx},
    PLAY_IDX_FAMILY(7461, play_FamProgress), PLAY_IDX_FAMILY(7481, play_FamProgress),
    PLAY_IDX_FAMILY(7501, play_FamProgress), PLAY_IDX_FAMILY(8041, play_FamMovieProgress), {8054, &kInfo_idx},
    PLAY_IDX_FAMILY(8061, play_FamMovieProgress), {8074, &kInfo_idx},
    {0, nullptr},
};
#undef PLAY_IDX_FAMILY
