// What the MP4 library's fuzz target does with an input, shared with the test that replays
// the inputs the target once stopped on: the header scan, the editing read (styles 0 to 3)
// and the playback read of a file in memory, a rewrite of what was read, and sample lookups
// (with the on-demand tables and fragment loads they need).
#pragma once

#include <cstddef>
#include <cstdint>

void Mp4ReadEverything(const uint8_t* data, size_t size);
