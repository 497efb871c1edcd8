// Rewrites an MP4 file's samples as a camera file, and prints what the library read.
#pragma once

#include <cstdio>
#include <string>

#include "mp4lib/mp4lib.h"

// Reads `in` with the library's editing read and writes its video and sound samples into
// `out` with the camera's brands, time scale and language in `layout` (0 moov first, 1 moov
// last, 2 moov only: the samples then fill the reserve area). `reserve` bytes of reserve
// area are left unwritten after moov (layouts 0 and 1). 0, or the failing result with a
// line naming the step in *error.
UInt32 Mp4Remux(Mp4FileIf* in, Mp4FileIf* out, UInt32 layout, UInt32 reserve, std::string* error);

// Reads `in` for editing and prints the records it holds as a box tree; the read's result.
UInt32 Mp4Dump(Mp4FileIf* in, std::FILE* out);
