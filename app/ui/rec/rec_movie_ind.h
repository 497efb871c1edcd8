// The movie recording screen's indicators: the file format and the movie size, the sound
// recording switched off, the recording time left on the medium and the temperature warning.
// Each reads its setting or state when it is drawn; the texts stand on lines of the
// recording information scene that the movie screen leaves free.
#pragma once

#include <cstdint>

#include "gui/qv_engine.h"

// The string of the file format (setting 200: AVCHD, or MP4), 0 for a value without one.
uint16_t view_rec_MovieTypeString();
// The string of the movie size (setting 201, read with the file format whose sizes it
// numbers), 0 for a value without one.
uint16_t view_rec_MovieSizeString();
// Whether the movie size records a 16:9 picture (every size but VGA; false for a value
// without a size).
bool view_rec_MovieWide();
// Whether the sound is not recorded (setting 202 other than 16).
bool view_rec_MovieSoundOff();
// The whole minutes of recording time left on the medium (at most 999), or -1 when the media
// server cannot tell.
int32_t view_rec_MovieRemainMinutes();
// Whether the temperature warning shows (the thermal-error state 5).
bool view_rec_ThermalMark();

// The indicators on the scene `root` (the recording information scene, on its movie frame);
// `layout` is the recording screens' layout index. 0, or 1 when a text could not be set.
int32_t view_rec_SetMovieType(QvEngineObject* root, uint32_t layout);
int32_t view_rec_SetMovieSize(QvEngineObject* root, uint32_t layout);
int32_t view_rec_SetMovieSound(QvEngineObject* root, uint32_t layout);
int32_t view_rec_SetMovieRemain(QvEngineObject* root, uint32_t layout);
int32_t view_rec_SetThermal(QvEngineObject* root, uint32_t layout);
// All five, as the movie screen draws them.
int32_t view_rec_SetMovieIndicators(QvEngineObject* root, uint32_t layout);
