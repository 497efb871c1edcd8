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

// Writes `in`'s video and sound samples into `out` as a fragmented camera file: ftyp, an
// empty moov with mvex, one moof and mdat per group of pictures (per second without video),
// and the random access index (mfra). Inputs with edit lists are refused.
UInt32 Mp4RemuxFragmented(Mp4FileIf* in, Mp4FileIf* out, std::string* error);

// Reads `in` for editing and prints the records it holds as a box tree; the read's result.
UInt32 Mp4Dump(Mp4FileIf* in, std::FILE* out);

// Prints every sample of every track as "track number size offset dts pts sync" (numbers
// from 1, times in the media time scale), from the library's sample queries on a playback
// read.
UInt32 Mp4PrintSamples(Mp4FileIf* in, std::FILE* out);
// Prints "sample N sync S offset O" for the sample of track `track` (from 1) holding `time`.
UInt32 Mp4PrintSampleAt(Mp4FileIf* in, UInt32 track, UInt32 time, std::FILE* out);
// Copies `in` to `out` with track `track` kept to samples first … first + count - 1; the
// media stays in place, the old movie box becomes a free box and the new one follows.
UInt32 Mp4Trim(Mp4FileIf* in, Mp4FileIf* out, UInt32 track, UInt32 first, UInt32 count, std::string* error);
