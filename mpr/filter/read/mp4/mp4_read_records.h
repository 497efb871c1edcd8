// The records that cross the MP4 filters' plugs on the playback side (read information of
// each access unit with its decoder information, out-of-band parameter lists, the list of
// sample descriptions already announced), and the typed plug pairs of the MP4 filters,
// three of which the recording side uses too. Times are 90 kHz ticks: a 33-bit time is a
// top bit and a 32-bit low word; the MP4 side always sets the top bits to 0.
#pragma once

#include "mpr/filter/base_list.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/utils/mpr_types.h"

struct DecodeVideoInfo {
    UInt8 infoType;
    UInt8 flags;  // bit 0 pts32, bit 1 dts32, bits 2-3 ptsDtsFlags (2 PTS, 3 PTS and DTS)
    UInt8 auNum;
    UInt8 entry;  // bit 0 isEntryPoint
    UInt32 auDataLength;
    UInt32 pts31_0;
    UInt32 dts31_0;
    UInt32 reserved[2];
};
static_assert(sizeof(DecodeVideoInfo) == 24, "decoder video information");

struct DecodeAudioInfo {
    UInt8 infoType;
    UInt8 flags;  // bit 0 pts32, bits 2-3 ptsDtsFlags
    UInt8 auNum;
    UInt8 reserved;
    UInt32 auDataLength;
    UInt32 pts31_0;
    UInt8 number_of_frame_headers;
    UInt8 first_access_unit_pointer7_0;
    UInt8 first_access_unit_pointer15_8;
    UInt8 emphasisMuteFrame;
    UInt8 wordLengthFreqChannel;
    UInt8 dynamic_range_control;
    UInt8 pad[6];
};
static_assert(sizeof(DecodeAudioInfo) == 24, "decoder audio information");

namespace mp4rec {
// Information types of the read records.
enum ReadInfoType : UInt8 { kAccessUnit = 0, kAvcParamSets = 1, kMpeg4Dsi = 2, kPiEnd = 3, kReadError = 4 };
// readInfoKind.
enum ReadInfoKind : UInt32 { kInformation = 0, kInterleaveEnd = 1 };
}  // namespace mp4rec

struct Mp4VideoReadInfo {
    UInt32 readInfoKind;
    UInt8 zero;
    UInt8 isVideoFirst;
    UInt8 pad[2];
    UInt32 outBandIndex;
    DecodeVideoInfo info;
};
static_assert(sizeof(Mp4VideoReadInfo) == 36, "video read information");

struct Mp4AudioReadInfo {
    UInt32 readInfoKind;
    UInt32 zero;
    DecodeAudioInfo info;
};
static_assert(sizeof(Mp4AudioReadInfo) == 32, "audio read information");

// The reader filter's table of sample descriptions already announced.
struct Mp4SampleDesHndlList {
    void** handles;
    UInt32 count;
    UInt32 capacity;
};

MPR_TYPED_PLUG_PAIR(Mp4VideoReadInfo)
MPR_TYPED_PLUG_PAIR(Mp4AudioReadInfo)
MPR_TYPED_PLUG_PAIR(Mp4OutBandParamInfo)
MPR_TYPED_PLUG_PAIR(Mp4MovieStream)
MPR_TYPED_PLUG_PAIR(Mp4OutBandParamList)
MPR_TYPED_PLUG_PAIR(Mp4OutBandParamData)
