// The flash mark journal's records as the AV index accessor and the flash-info accessor both
// lay them out in memory: the time, the files' modification times, the time codes and user
// bits, the recording's counts, the difference-dubbing information and the idle block.
#pragma once

#include <cstdint>

struct T_LTM {
    int16_t timeZone;
    int16_t year;
    uint8_t month, day, hour, minute, second;
    uint8_t pad;
};
static_assert(sizeof(T_LTM) == 10, "T_LTM is 10 bytes");

struct AviFileModTimeInfo {
    T_LTM orgPropFileModTime;
    T_LTM bckPropFileModTime;
    T_LTM thumbPictFileModTime;
};

// The AV index accessor's file information: the modification times, then three words
// the flash-info accessor does not keep (it hands them back as 0).
struct AviFileInfo {
    AviFileModTimeInfo modTimeInfo;
    uint32_t unkept[3];
};

struct AviFileBaseInfoModTimeInfo {
    uint32_t orgPropFileModTime;
    uint32_t bckPropFileModTime;
};

// Fourteen bit fields from the least significant bit: widths 1, 1, 2, 4 (byte 0), 1, 3, 4
// (bytes 1 and 2), 1, 1, 2, 4 (byte 3).
typedef uint32_t TimeCode;
// Eight 4-bit groups, group 1 in bits 0-3.
typedef uint32_t UserBits;

struct TCUBInfo {
    uint8_t firstFrameTCValid;
    TimeCode firstFrameTC;
    uint8_t firstFrameUBValid;
    UserBits firstFrameUB;
    uint8_t lastFrameTCValid;
    TimeCode lastFrameTC;
    uint8_t lastFrameUBValid;
    UserBits lastFrameUB;
    uint8_t frameCountValid;
    uint32_t frameCount;
};
static_assert(sizeof(TCUBInfo) == 40, "TCUBInfo is 40 bytes in memory");

struct LastTCUBInfo {
    uint8_t lastFrameTCValid;
    TimeCode lastFrameTC;
    uint8_t lastFrameUBValid;
    UserBits lastFrameUB;
};
static_assert(sizeof(LastTCUBInfo) == 16, "LastTCUBInfo is 16 bytes in memory");

struct GRecInfo {
    int32_t avcHdContentCount, m2psContentCount, dcfContentCount, mp4Mpeg4ContentCount, mp4AvcContentCount,
        lmodeContentCount;
    int32_t avcHdDateCount, m2psDateCount, dcfDateCount, mp4Mpeg4DateCount, mp4AvcDateCount, lmodeDateCount;
    int32_t avcHdPlContentCount, m2psPlContentCount;
    uint32_t aviSizeInfo;
    uint8_t aviReadOnly;
};
static_assert(sizeof(GRecInfo) == 64, "GRecInfo is 64 bytes in memory");

struct DifferenceInfo {
    uint8_t executesDifferenceDubbing;
    uint32_t entryIndex;
    uint64_t RecOrder;
    T_LTM ContentCreateTime;
    uint32_t duration;
    uint8_t isDubbingDivided;
    uint8_t DubbingStartPoint[64];
};

struct DifferenceDubbingInfo {
    uint8_t AviFileId[16];
    DifferenceInfo avcHdDifferenceInfo;
    DifferenceInfo m2psDifferenceInfo;
};
static_assert(sizeof(DifferenceDubbingInfo) == 224, "DifferenceDubbingInfo is 224 bytes in memory");

struct EntryId {
    uint32_t w0, w1;
};

// The medium information an idle record carries (besides the difference-dubbing info).
struct MediaStates {
    uint32_t avcHdState, avcHdTvSystem, m2psTvSystem;
    uint32_t avcHdLoadState, m2psLoadState, stillLoadState, mp4Mpeg4LoadState, mp4AvcLoadState, lmodeLoadState;
};

struct IdleBlock {
    GRecInfo gRecInfo;
    MediaStates states;
    DifferenceDubbingInfo diff[2];
    LastTCUBInfo avcHdLast, m2psLast;
    uint8_t relayFileId[16];
    AviFileBaseInfoModTimeInfo baseInfoModTime;
};
