// One recording into a card's database set as the movie recorder leaves it, for the cases
// that need recorded chapters: the next free clip name, the stream written into STREAM,
// then the recording object's registration of the clip (its clip information, a play item
// with an entry mark in the latest title playlist or a new one, the index summaries).
#pragma once

#include <functional>
#include <vector>

#include "ifo/hdavc/IF/hdavc_rec.h"
#include "mpr/utils/mpr_types.h"

class hdAvcIfo_File;

namespace avchd {

using EntryPoint = hdAvcIfo_Rec::EntryPoint;

// A recorded clip's content, its STC sequence from the first to the last entry point.
UInt32 FillClip(hdAvcIfo_Clpi& clip, const std::vector<EntryPoint>& points, UInt32 packets);

// Writes the stream under `name` into the current directory (STREAM) and gives its length.
using StreamWriter = std::function<UInt32(hdAvcIfo_File& file, const char* name, UInt64* length)>;

// A writer of `packets` source packets of filler (0xff bytes, the sync byte 0x47 after each
// packet's 4-byte header), for recordings whose pictures nothing reads.
StreamWriter FillerStream(UInt32 packets);

// The recording into the loaded (or empty) set of `db` on a medium of `deviceType`; the set
// is not flushed. `clipName` gets the clip's 5 digits; `what` what failed.
UInt32 RecordClip(hdAvcIfo_DB& db, UInt32 deviceType, const std::vector<EntryPoint>& points,
                  const StreamWriter& write, bool newTitle, char clipName[6], const char** what);

}  // namespace avchd
