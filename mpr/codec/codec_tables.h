// The tables and rings the host and the codec share in memory, for the movie decoder and
// encoder interfaces and their producers: area descriptors, the presentation-information
// (PI) entries the PI maker writes, the access-unit info entries the demultiplexer writes,
// and the status records each side keeps its indexes in. Little-endian throughout.
//
// Ring conventions: an entry table of N entries has a write index W and a read index R,
// each the index of the last entry written or consumed; used = (W - R) mod N, free =
// N - 1 - used. A byte ring [top, top + size) has a write and a consumed position, each the
// address of the last byte written or consumed; it holds at most size - 1 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mpr/utils/mpr_types.h"

// One shared area: where the host sees it, how big it is (bytes, or entries for an entry
// table) and the host-minus-physical offset. The physical address of a host position is
// the position minus the offset, in 32 bits.
struct CodecAreaInfo {
    uintptr_t topAddress;
    UInt32 size;
    Int64 virtualPhysicalOffset;

    UInt32 Physical(uintptr_t position) const {
        return static_cast<UInt32>(position - static_cast<uintptr_t>(virtualPhysicalOffset));
    }
    UInt32 PhysicalTop() const { return Physical(topAddress); }
};

// PI types (byte 0 of every PI entry).
enum PiType : UInt8 {
    kPiVideoMpeg2 = 1,
    kPiVideoMpeg4 = 2,   // MPEG-4 Visual (MP4 files)
    kPiVideoAvcMp4 = 3,  // AVC with 4-byte NAL lengths (MP4 files)
    kPiVideoAvc = 4,
    kPiAudioAc3 = 5,
    kPiAudioLpcm = 7,
    kPiAudioOther = 16,
    kPiTerminate = 17,
    kPiError = 18,  // also a video unit of another coding
    kPiSkip = 19,
};

#pragma pack(push, 1)

struct VideoPiEntry {  // 44 bytes
    UInt8 type;
    UInt8 unitFlag;    // bit 0: the entry describes a unit
    UInt8 timeBit32;   // bit 0 start, 1 end, 2 last-frame end, 3 display start, 4 display end
    UInt8 notWritten3;
    UInt32 startPtm;
    UInt32 endPtm;
    UInt32 lastFrameEndPtm;
    UInt32 dispStartPtm;
    UInt32 dispEndPtm;
    UInt8 flags24;  // bit 0 buffer discontinuity, bit 1 high definition
    UInt8 line21;
    UInt8 aspect;
    UInt8 byte27;
    UInt32 timeScale;
    UInt32 frameDuration;  // in time-scale units
    UInt8 iPictureOnly;
    UInt8 zero37, zero38;
    UInt8 notWritten39[5];
};
static_assert(sizeof(VideoPiEntry) == 44 && offsetof(VideoPiEntry, timeScale) == 28, "video PI entry");

struct AudioPiEntry {  // 28 bytes
    UInt8 type;
    UInt8 unitFlag;
    UInt8 timeBit32;  // bit 0 start, bit 1 end
    UInt8 notWritten3;
    UInt32 startPtm;
    UInt32 endPtm;
    UInt32 zero[3];
    UInt8 notWritten24[4];
};
static_assert(sizeof(AudioPiEntry) == 28, "audio PI entry");

struct EffectPiEntry {  // 64 bytes
    UInt16 type;
    UInt16 notWritten2;
    UInt32 timeBit32;
    UInt32 time;
    UInt32 period;
    UInt8 parameters[48];
};
static_assert(sizeof(EffectPiEntry) == 64, "effect PI entry");

// The decoder's slot beside video PI entry i (the codec does not read it).
struct VideoCtrlEntry {  // 16 bytes
    UInt32 piEntry;  // physical address of video PI entry i (MovieDecoderIf::GetVideoPiEntry)
    UInt32 vSize;    // lines
    UInt32 hSize;    // pixels
    UInt8 flags;     // bit 0: not progressive
    UInt8 pad[3];
};
static_assert(sizeof(VideoCtrlEntry) == 16, "video control entry");

// An access unit as the demultiplexer describes it (decoder) or the codec does (encoder).
enum InfoType : UInt8 { kInfoStream = 0, kInfoAvcHeader = 1, kInfoMpeg4Dsi = 2, kInfoPiMarker = 3, kInfoError = 4 };
// The words after the length are for the codec's own bookkeeping and the monitor's dump:
// word 0 bit 0 an entry point, bits 15-8 the access units, bits 17-16 the time-stamp kind (2
// PTS, 3 PTS and DTS); words 1 and 2 the PTS and DTS, bits 31-0 (audio: word 2 the LPCM
// private data). Nothing here fills them yet; the codec reads only the type and the length.
struct CodecInfoEntry {  // 24 bytes
    UInt8 type;
    UInt8 pad[3];
    UInt32 length;  // elementary-stream bytes of the unit
    UInt32 word[4];
};
static_assert(sizeof(CodecInfoEntry) == 24, "info entry");

// Written by the host, read by the codec: the host's write indexes.
struct MovieDecoderHostStatus {
    UInt32 videoPiWrite;
    UInt32 audioPiWrite;
    UInt32 videoInfoWrite;
    UInt32 audioInfoWrite;
};
static_assert(sizeof(MovieDecoderHostStatus) == 16, "decoder host status");

// Written by the codec: its frame counter and read indexes, and the additional information
// of the picture shown.
struct MovieDecoderStatus {
    UInt32 videoFrameCounter;
    UInt32 videoPiRead;
    UInt32 audioPiRead;
    UInt32 videoInfoRead;
    UInt32 audioInfoRead;
    UInt8 additionalInfo[520];
};
static_assert(sizeof(MovieDecoderStatus) == 540 && offsetof(MovieDecoderStatus, additionalInfo) == 20,
              "decoder status");

// ---- the encoder's side: the codec writes, the host reads ----------------------------------

// An access unit the codec wrote into the video ring. Types (0 IDR, 1 I, 2 P, 3 B picture,
// 4 AVC SPS/PPS, 6 MPEG-4 DSI) 0-4 and 6 carry elementary-stream bytes; the padding bytes
// follow the unit in the ring. byte1: 0 frame, 1 field. The words: PTS and DTS (90 kHz,
// bits 31-0), input buffer, VBR information G and T, SI and PI (bytes 0 and 1), SPS and PPS
// numbers, SPS and PPS lengths (16 bits each, low half first).
struct EncVideoInfoEntry {  // 40 bytes
    UInt8 type;
    UInt8 byte1;
    UInt8 padding;
    UInt8 byte3;
    UInt32 length;
    UInt32 word[8];
};
static_assert(sizeof(EncVideoInfoEntry) == 40, "encoder video info entry");
constexpr UInt8 kEncAudioData = 5;
struct EncAudioInfoEntry {  // 12 bytes; type 5 carries elementary-stream bytes
    UInt8 type;
    UInt8 pad[3];
    UInt32 word1;
    UInt32 length;
};
static_assert(sizeof(EncAudioInfoEntry) == 12, "encoder audio info entry");

// Written by the host: its read indexes (the MDV areas follow from offset 8).
struct MovieEncoderHostStatus {
    UInt32 videoInfoRead;
    UInt32 audioInfoRead;
};

// Written by the codec: its frame counter, write indexes and the camera information.
constexpr UInt32 kCameraInfoSize = 640;
struct MovieEncoderStatus {
    UInt32 videoFrameCounter;
    UInt32 videoInfoWrite;
    UInt32 audioInfoWrite;
    UInt8 cameraInfo[kCameraInfoSize];
};
static_assert(offsetof(MovieEncoderStatus, cameraInfo) == 12, "encoder status");

// At the top of the face status area (the codec writes it).
struct FaceStatusAreaInfo {  // 20 bytes
    UInt8 faceVersion[16];
    UInt16 totalFaceNum;
    UInt16 totalFaceNumMax;
};
static_assert(sizeof(FaceStatusAreaInfo) == 20, "face status");

#pragma pack(pop)
