// The AVCHD side of the AV index: the records the medium's AVCHD database and the index hand
// each other for a recording's start, the play-list comparison and the repair's registrations.
#pragma once

#include <cstdint>

// The profile an AVCHD recording starts in, as the database hands it to the index: the TV
// system (0 60 Hz, 1 50 Hz), the codec (1 AVC), the frame size and scan, the recording
// quality (16 HQ, 17 SP, 18 LP, 21 FS, 22 FH, 23 FX), the audio code and channels, the
// aspect code (0 4:3, 1 16:9) and the xvYCC flag.
struct DscAvcHdRecInfo {
    uint32_t tvSystem;
    uint32_t codecType;
    uint16_t width;
    uint16_t height;
    uint8_t progressive;
    uint32_t quality;
    uint32_t audio;
    uint32_t audioChannels;
    uint32_t aspect;
    uint8_t xvYcc;
};

// A playlist record that the database fills for a comparison or a repair.
struct AviAvcHdMplsInfo {
    uint32_t playlistNumber;
    uint32_t chapterCount;
    uint32_t durationMs;
};

// A content's video as the database describes it to the index: AVC (3), the aspect (0 4:3,
// 1 16:9, 2 other), the scan (interlaced or progressive, twice), the frame rate (the integer
// part in the high 16 bits, ten-thousandths in the low ones, twice) and the picture size
// (width in the high 16 bits).
struct AviAvcHdVideoAttr {
    uint8_t present;
    uint32_t codec;
    uint8_t aspectValid;
    uint8_t aspect;
    uint8_t fixed[3];  // 0, 1, 0
    uint8_t scanValid;
    uint8_t progressive;
    uint8_t reserved[8];
    uint8_t frameRateValid;
    uint32_t frameRate;
    uint8_t frameRateValid2;
    uint32_t frameRate2;
    uint8_t sizeValid;
    uint32_t pictureSize;
    uint8_t scanValid2;
    uint8_t progressive2;
};
// A content's audio: its format (0 to 3) when valid, the channel layout, the sampling
// frequency in Hz; all 0 without audio.
struct AviAvcHdAudioAttr {
    uint8_t formatValid;
    uint32_t format;
    uint32_t channelLayout;
    uint32_t samplingFrequency;
    uint32_t reserved[3];
    uint8_t present;
};

// The database's view of one content, as the repair hands it to the index.
struct AviAvcHdContentDetail {
    uint8_t available;      // the recording date below is valid
    uint8_t date[2][10];    // the recording date, stored twice
    uint64_t duration[2];   // chapter and playlist durations (90 kHz)
    uint8_t video[64];  // an AviAvcHdVideoAttr
    uint8_t audio[32];  // an AviAvcHdAudioAttr
};
static_assert(sizeof(AviAvcHdVideoAttr) <= 64 && sizeof(AviAvcHdAudioAttr) <= 32, "the attribute areas hold them");
