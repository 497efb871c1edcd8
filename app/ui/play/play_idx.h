// The index screen's page and cursor model, as the index states, its drawing and the folder
// jump use it (application task only).
#pragma once

#include <atomic>
#include <cstdint>

#include "app/core/app/app_evth.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "gui/qv_engine.h"

constexpr uint8_t IDX_DRAW_CURSOR = 1;  // the cursor (and OSD) only
constexpr uint8_t IDX_DRAW_PAGE = 3;    // the whole page: new thumbnails

// The movie index's events: the content-information state, and the media server's answers
// (a content's information, the page's object numbers {result, found, buffer}).
constexpr uint32_t QVT_CONTENT_INFO_START = 8320;
constexpr uint32_t QVT_MPR_GETCONTENTINFO_FIN = 16150;
constexpr uint32_t QVT_MPR_GETOBJECTNO_FIN = 16151;

struct IdxModel {
    int8_t cur_pos;     // cell on the page, 0 top left, row by row
    int8_t prev_pos;    // the cell before the last move
    uint8_t draw_kind;  // IDX_DRAW_*
    uint8_t tab_focus;  // 0 grid, 1 still entry of the view tab, 2 movie entry
};
struct IdxPage {
    uint32_t page;        // of the current object, from 1
    uint32_t page_count;
    uint32_t total;       // images in the folder
    uint32_t on_page;     // images on this page
    bool moving;          // an object assignment of a move runs
    FileCtrlGetObjectNoReq request;
    // Each cell's draw result, written by still play's client while the page draws and
    // copied into the cache when the drawing ends.
    std::atomic<uint16_t> draw_codes[25];
};
struct DrawRect {
    uint16_t x, y, w, h;
};

IdxModel* app_PlayModelIdx_GetModel();
IdxPage* app_PlayModelIdx_GetPage();
void app_PlayModelIdx_ClearImageInfo();
void app_PlayModelIdx_Init();
uint8_t app_PlayModelIdx_SetTabFocus(uint8_t value);
uint8_t app_PlayModelIdx_GetTabFocus();
int8_t app_PlayModelIdx_GetCurPos();
void app_PlayModelIdx_SetCurPos(int8_t cell);
void app_PlayModelIdx_SetDrawKind(uint8_t kind);
uint8_t app_PlayModelIdx_GetDrawKind();
// The start offset of the page's last object-number request (minus the cursor cell).
int32_t app_PlayModelIdx_GetStartOffset();
// The file server's current object made the model's current object (the previous and the new
// one logged): 0 stored, 1 the file server could not say it (logged, the object kept).
int32_t app_SetPlayModelIdx_CurrObjNo();
// Thumbnails per page of the index display type (6 for a type without a layout, logged).
uint32_t app_PlayModelIdx_PerPage();
// The images on the current page: total + (1 - page) x n, at most n.
uint32_t app_PlayModelIdx_OnPage();
// 0 read, 2 the medium cannot be shown (the dialog kind is set).
int32_t app_SetPlayModelIdx_ImageInfo();
int32_t app_PlayModelIdx_SetCursorFromCurrent();
// The movie model of the current date: 0 read (the page's object numbers asked), 2 the medium
// cannot be shown (the dialog kind is set), 3 no movie or movies that cannot be shown (the
// list state says which; the cursor then rests on the view tab).
int32_t app_SetPlayModelIdx_MovieInfo();
uint32_t app_PlayModelIdx_GetMovieListState();
void app_PlayModelIdx_SetMovieListState(uint32_t value);
// The movie under the movie index's cursor: its content id and its protection (0 protected);
// 1 when the cursor is on no movie (the tab, an empty cell, no movies).
int32_t app_PlayModelIdx_GetCurMovie(uint32_t* content, uint32_t* protect);
// Moves the media server's current movie by `offset`; a cursor move then draws, a page move
// reads the date's model again around the new current movie. 0, 1 a refused move.
int32_t app_PlayModelIdx_SetMovieCurrent(const EvthContext* ctx, int16_t offset);
int32_t app_PlayModelIdx_MoveLeft_Movie(int16_t* offset);
int32_t app_PlayModelIdx_MoveUp_Movie(int16_t* offset);
int32_t app_PlayModelIdx_MoveDown_Movie(int16_t* offset);
// The moves: 0 done with the object offset, 1 a failed folder read, 3 nothing to do.
int32_t app_PlayModelIdx_MoveRight_StillMovie(int16_t* offset);
int32_t app_PlayModelIdx_MoveLeft_Still(int16_t* offset);
int32_t app_PlayModelIdx_MoveUp_Still(int16_t* offset);
int32_t app_PlayModelIdx_MoveDown_Still(int16_t* offset);
// The movie page's object numbers as QVT_MPR_GETOBJECTNO_FIN answers them: on result 0 the
// page's count, the current movie at the cursor and each movie's image record; then the
// content-information step is asked for (QVT_CONTENT_INFO_START), whatever the result.
int32_t app_PlayModelIdx_TakeMovieNumbers(const EvthContext* ctx);
// The content-information step of a movie page: the information of each movie on it in turn
// (answered by QVT_MPR_GETCONTENTINFO_FIN), then QVT_VIEW_PROC_START.
int32_t evth_play_idx_contentInfoEntry(const EvthContext* ctx);
int32_t evth_play_idx_getContentInfo(const EvthContext* ctx);
// The page's thumbnails decoded into their cells over the plane (the view's private event 13
// after each one, 10 at their end, at once for an empty page): 0 asked, 1 refused. The cancel
// stops a decode under way: false when none runs. The draw results are kept in the image
// records at each thumbnail's redraw and when the drawing has ended (KeepDrawCodes).
int32_t view_SetYUV_DrawImages_Index();
bool view_CancelImages_Index();
void app_PlayModelIdx_KeepDrawCodes();
// The scroll bar's values of an object: its folder's image count and its ordinal - 1.
uint32_t view_SetOSD_ScrollBarValue(uint32_t object, uint32_t* param, uint32_t* value);

// The index layout on the panel: the header (card, playback mark, battery), the current
// layout's cursor on its cell, the scroll bar's thumb over the page, the information of the
// picture under the cursor (folder and file number, place, protection, print order, quality,
// size, shooting date) or, with the view tab focused, the folder and the operation guide, the
// keys' guide and the marks of the cells (0, 1 on a failed drawing); the reset form blanks the
// information texts; the hide form takes the layouts off the panel.
int32_t view_SetOSD_Index();
int32_t view_ResetInfo_Index();
// The view tab of a layout (its scene path): the entry of the index shown marked, the frame on
// the entry that has the focus (none in the grid), both veiled during a selection, both plain
// during the date view's jump (jump kind 6); 1 for another scene or a missing object.
int32_t view_SetOSD_ViewTab_Index(QvEngineObject* root, const char* scene);
void view_HideOSD_Index();

// The page's object numbers around the current object (answered as QVT_GET_OBJ_NO_FIN):
// 0 asked, 1 refused.
int32_t app_PlayModelIdx_ReqObjectNo();
// The index's view handler (view screens 6 and 7): black plane, shown, the page's thumbnails.
int32_t view_Play_Index(void* data);
