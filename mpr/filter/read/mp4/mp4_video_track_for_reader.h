// The rules by which the MP4 video track reader accepts a track: its edit list (none, one
// leading empty edit, one whole-track edit at a camera media time, or an empty edit followed
// by the rest of the track) and its picture rate (15, 25 or 30 frames a second; 50 and 60
// only as field pictures). A first sample that lasts 0 gives no rate: the track is refused
// before anything divides by it.
#pragma once

#include "mpr/utils/mpr_types.h"

struct Mp4EditEntry {
    UInt32 segmentDuration;  // movie time scale
    Int32 mediaTime;         // media time scale; -1 for an empty edit
    UInt32 rate;             // 16.16
};

class Mp4VideoTrackForReader {
public:
    static constexpr UInt32 kNotSupported = 0x54003002;
    static constexpr UInt32 kUnitRate = 0x10000;

    // 0 with the leading empty time (movie time scale) and the media time that decoding
    // times start from; kNotSupported for another edit list. trackDuration in movie time scale.
    static UInt32 CheckEditList(const Mp4EditEntry* entries, UInt32 count, UInt32 trackDuration,
                                UInt32* p_initialEmpty, UInt32* p_editMediaTime);
    // 0 with 15, 25, 30, 50 or 60; kNotSupported otherwise (p_frameRate -1).
    // frameFieldType 1: each sample is a field.
    static UInt32 ResolveFrameRate(UInt32 mediaTimeScale, UInt32 firstSampleDuration, UInt32 frameFieldType,
                                   Int32* p_frameRate);
};
