// The resume record of a movie's play (48 bytes): the resume store keeps it
// (movie_play_rsm_mgr.h) and the MP4 reader starts at the position it names.
#pragma once

#include "mpr/utils/mpr_types.h"

// 48 bytes: byte 0 the content's format type, bytes 4-47 the reader's position data.
struct RsmInfo {
    UInt8 bytes[48];
};
static_assert(sizeof(RsmInfo) == 48, "resume record");
