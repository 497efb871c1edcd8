// The playback screens as the application core drives them: the playback manager's
// initialisation, display types, play state, medium information and slideshow state, and the
// playback listener, which runs the state dispatcher on the playback state table (the
// screens' states, play.cpp and one file a screen).
#pragma once

#include <cstdint>

#include "gui/qv_engine.h"

// Play state 7101, display types from backup items 0x210d800, 0x2120100, 0x2120200, 0x2120900.
void evth_play_init();
// Out-of-range values (0 and above 0x7F) fall back to 16, 3, 1 and 16.
void play_SetdispTypeOnePlay(uint32_t type);
void play_SetdispTypeIndexPlay(uint32_t type);
void play_SetdispTypeZoomPlay(uint32_t type);
void play_SetdispTypeSlideShow(uint32_t type);
uint32_t play_GetOnePlayDispType();
uint32_t play_GetIndexPlayDispType();
uint32_t app_PlayMng_GetZoomDispType();
uint32_t app_PlayMng_GetSlideShowDispType();
void play_SetPlayState(uint32_t value);
uint32_t play_GetPlayState();
uint32_t app_PlayMng_GetDispState();
// The screen playback goes back to when it starts again (7102 the index, 7111 the movie index).
uint32_t app_PlayMng_GetNextState();
// Ends any selection of the selection screens (evth_play_select_Reset).
void play_ResetSelection();

// The playback selection mode: 0 none, 1 delete, 2 protect, 3 print order, 4 print (direct
// printing). Selecting means modes 1 to 3, print selecting mode 4.
constexpr uint32_t PLAY_SEL_NONE = 0;
constexpr uint32_t PLAY_SEL_DELETE = 1;
constexpr uint32_t PLAY_SEL_PROTECT = 2;
constexpr uint32_t PLAY_SEL_DPOF = 3;
constexpr uint32_t PLAY_SEL_PRINT = 4;
// Stores 0 to 4: 0; a larger mode is refused with 2.
int32_t evth_play_select_SetMode(uint32_t mode);
uint32_t evth_play_select_GetMode();
int32_t evth_play_select_IsMarkMode();   // 1 in modes 1 to 3
int32_t evth_play_select_IsPrintMode();  // 1 in mode 4
// Mode 4 first erases the print guide dialogs; then mode 0.
void evth_play_select_Reset();

// The medium as the last load of the playback information found it: the mount byte (byte 6)
// and the media state word (byte 8) of the file server's drive state for resume. No medium
// at all reads mount 0 with state 1 (the state's no-card bit alone).
struct PlayMediaInfo {
    uint8_t reserved[6];
    uint8_t mount;
    uint8_t reserved2;
    uint32_t status;
};
const PlayMediaInfo* play_GetMediaInfo();
// 2 while a playback slideshow runs, 1 otherwise.
uint32_t play_GetSlideshowState();
int32_t play_ResetDisplay();

int32_t evth_PlayListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);
