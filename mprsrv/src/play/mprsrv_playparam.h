// The play category's parameters: what the last play, speed, edit or content-information
// request carried for the playback commands, and the content information those commands
// gather for the application.
#pragma once

#include <cstdint>

#include "mpr/mprif/mpr_if_types.h"
#include "mprsrv/src/cmn/mprsrv_tc.h"

// An MP4 content's path as the file server names it ("A:/MP_ROOT/101ANV01/MAH00001.MP4").
constexpr uint32_t MPRSRV_PLAY_ACCESS_PATH_SIZE = 36;

struct MprsrvPlayContentInfo {
    uint32_t bContDataValid;
    uint32_t codec;  // media-core codec type: 0 AVC MP4, 1 MPEG-4 MP4, 2 AVCHD
    uint32_t mainSizeX;
    uint32_t mainSizeY;
    uint32_t protectInfo;
    ContentTime creationTime;
    uint32_t quality;
    uint32_t duration;
    uint32_t seqNoInMedia;
    uint32_t seqNoInDate;
    uint32_t folderNo;
    uint32_t objNo;
};

struct MprsrvPlaySeqParam {
    uint32_t contentId[1];
    uint32_t pbSpeed;
    uint32_t startOffset;
    uint32_t bIsEndStart;
    uint32_t bContinuousFlag;
    MPR::EntryId entryId[1];
    char accessPath[1][MPRSRV_PLAY_ACCESS_PATH_SIZE];
    uint32_t bIsPlayOutValid;
    uint32_t playOutContentId;
    MPR::EntryId playOutEntryId[1];
    uint32_t editUnit;
    uint32_t workDate;
    uint32_t protectKind;
    MprsrvPlayContentInfo info;
};
extern MprsrvPlaySeqParam g_mprsrvPlaySeqParam;

// The play category's parameter taker (every accepted play request): 0.
int32_t mprsrv_PlaySetParam(const MprsrvMessage* message);
// The content-information record of callbacks 6, 10 and 16 (15 words): errCd, then the
// gathered information with the codec as a server codec type; the words from the codec to
// the duration are 0 while the information is not valid.
constexpr uint32_t MPRSRV_PLAY_CONTENT_RECORD_WORDS = 15;
void mprsrv_PlayContentRecord(uint32_t errCd, uint32_t* record);
