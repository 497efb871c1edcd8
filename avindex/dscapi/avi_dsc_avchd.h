// The AVCHD side of the AV index: what the index keeps of the movies that the medium's AVCHD
// database holds as chapters. This system's index keeps no AVCHD records of its own; a test
// or a tool sets the consistency word, the contents (entry id -> chapter, attributes,
// durations) and the counts its batches walk, and every call is noted in the order made.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One AVCHD content as the index registers it.
struct AviAvcHdContent {
    uint32_t category = 1;  // the index's own movie category
    uint32_t groupId = 1;
    uint32_t contentId = 1;
    uint32_t chapter = 1;  // the database chapter of the original title
    uint64_t duration = 0; // 90 kHz
    uint16_t width = 1920, height = 1080;
    uint32_t attribute = 0;
};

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

struct AviAvcHdIndex {
    bool armed = false;           // a test or a tool set the index up
    uint32_t state = 0;           // the consistency word: 0 consistent, 1 inconsistent
    bool consistent = true;       // EndMplsFileInfoCheck's answer
    std::vector<AviAvcHdContent> contents;
    // The totals the batches walk.
    uint32_t mplsCheckTotal = 0;        // the index's playlist information
    uint32_t contentInfoTotal = 0;      // the index's content information
    uint32_t consistencyTimeMs = 0;     // the repair's estimate
    uint32_t inconsistentAviCount = 0;  // the index's contents without a chapter
    std::vector<uint32_t> inconsistentChapters;  // chapters the index lacks, in order
    uint32_t removeCount = 0;
    uint32_t registerCount = 0;
    bool canContinue = true;
    uint32_t repairContents = 0, repairPlaylistContents = 0, removeTimeMs = 0;
    // An answer more than asked: added to every batch's done count.
    uint32_t extraDone = 0;
    // A failure to answer: the operation's name -> its code (once).
    std::map<std::string, uint32_t> failures;
    // Every call, in order ("RunAviContentInfoLoad 10").
    std::vector<std::string> calls;
    // The playlist records the database filled, and the contents registered.
    std::vector<AviAvcHdMplsInfo> mplsRecords;
    std::vector<AviAvcHdContentDetail> registered;
    uint32_t registeredThumbnails = 0;
    bool cancelled = false;
    uint32_t inhibit[10] = {};          // GetInhInfo's words
    // The salvage: the kind of operation a power loss interrupted (0 none, 1 recording,
    // 2 delete, 3 divide, 4 dubbing), whether its contents need registering, the count.
    uint32_t salvageType = 0;
    bool salvageNeedThumbnail = false, salvageNeedRescue = false;
    // The same for a recovery after the database's journal named an unfinished operation.
    uint32_t recoveryType = 0;
    bool recoveryNeedThumbnail = false, recoveryNeedRescue = false;
    bool needPreLastRegister = false, needLastRegister = false;
    uint32_t salvageContentCount = 0;
    // The delete mark DeleteStartAvcHdContent sets and a cancel or the delete clears; whether
    // its content was the last of its playlist and the playlist are the record's.
    bool deleteMarked = false;
    uint32_t deleteMarkEntry[3] = {};
    bool deleteMarkLast = false;
    uint32_t deleteMarkPlaylist = 0;
    uint64_t lastDeleteDuration = 0;
    uint32_t playlistContents = 0;      // contents of the index's playlist category

    // Internal positions of the batches.
    uint32_t batchLeft = 0;
    uint32_t nextChapter = 0;
    std::vector<AviAvcHdMplsInfo> recordArray;
};
