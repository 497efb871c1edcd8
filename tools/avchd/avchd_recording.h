// One recording into a card's database set as the movie recorder leaves it: the next free
// clip name, the stream written into STREAM, its clip information with the entry-point
// map, a play item with its video and audio streams and an entry mark in the latest title
// playlist (a new title when there is none, or when asked), and the index summaries of the
// clip and of the title. For the tool's "record" verb and for the cases that need recorded
// chapters.
#pragma once

#include <functional>
#include <vector>

#include "mpr/utils/mpr_types.h"

class hdAvcIfo_Clpi;
class hdAvcIfo_DB;
class hdAvcIfo_File;

namespace avchd {

struct EntryPoint {
    UInt64 pts;  // 90 kHz
    UInt32 spn;
    UInt32 iEnd;
};

// A recorded clip's content: a video and an audio stream, one STC sequence from the first
// to the last entry point, the entry points and the stream's packet count.
UInt32 FillClip(hdAvcIfo_Clpi& clip, const std::vector<EntryPoint>& points, UInt32 packets);

// Writes the stream under `name` into the current directory (STREAM) and gives its length.
using StreamWriter = std::function<UInt32(hdAvcIfo_File& file, const char* name, UInt64* length)>;

// The recording into the loaded (or empty) set of `db` on a medium of `deviceType`; the set
// is not flushed. `clipName` gets the clip's 5 digits; `what` what failed.
UInt32 RecordClip(hdAvcIfo_DB& db, UInt32 deviceType, const std::vector<EntryPoint>& points,
                  const StreamWriter& write, bool newTitle, char clipName[6], const char** what);

}  // namespace avchd
