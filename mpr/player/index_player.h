// IndexPlayer: the index player's start parameters and filter-id blocks, as far as its
// callers use them now: the interface object fills the two start-parameter lists (one
// index-playback start plays the thumbnails of up to 32 contents), the player sorts each
// callback's filter id into its block and hands block 1 to its index-playback sequence,
// and the start command gives the sequence a copy of the start list. The player's thread
// and callback queue come with the index playback; until then its events are handed to
// EventProcess by the caller.
#pragma once

#include <memory>

#include "mpr/mprif/mpr_core_types.h"
#include "mpr/utils/mpr_types.h"

class MMgr;
class PlayHSIndex;

class IndexPlayer {
public:
    static constexpr UInt32 kListMax = 32;
    static constexpr UInt32 ER_INVALID_PARAM = 0x1C000001;  // the control components' code

    // The memory area that receives a thumbnail.
    struct AreaInfo {
        UInt32 pPixelBufferArea;  // 32-bit address
        UInt16 width;
        UInt16 height;
    };
    static_assert(sizeof(AreaInfo) == 8, "an area record is copied as 8 bytes");

    struct IndexPbStartParam {
        MPR::EntryId entryId;
        UInt8 bRegionId;
        UInt32 regionId;
        AreaInfo areaInfo;
        UInt8 btimeOffset;
        UInt64 timeOffset;
        UInt32 faceId;
        UInt32 faceExtRateX;
        UInt32 faceExtRateY;
    };
    struct IndexPbStartParamList {
        IndexPbStartParam entry[kListMax];
        UInt32 listNum;
        UInt8 bCommonAreaInfo;
        AreaInfo commonAreaInfo;
    };
    struct DBJpegThumbnailParamList {
        MPR::EntryId entryId[kListMax];
        UInt32 regionId[kListMax];
        UInt32 listNum;
        UInt8 bExtraParam1;
        UInt32 extraParam1[2];
        UInt8 bExtraParam2;
        UInt32 extraParam2[2];
    };

    static constexpr UInt32 kCmdIndexPbStart = 258;
    static constexpr UInt32 kFilterIdBase = 0x10000000;  // the sequence's filters: block 1
    static constexpr UInt32 kFilterIdMask = 0xF0000000;
    enum EventKind : UInt32 { kCommand = 0, kFilterCallback = 1 };

    IndexPlayer();
    ~IndexPlayer();
    IndexPlayer(const IndexPlayer&) = delete;
    IndexPlayer& operator=(const IndexPlayer&) = delete;

    // Makes the index-playback sequence (once) for the manager's medium, with block 1's
    // filter ids and the control components' filter callback.
    void SetMMgrInfo(MMgr* mmgr);
    PlayHSIndex* GetSequence() const { return mp_playHSIndex.get(); }

    // One event of the player: a filter callback by its filter id's block (1 to the
    // sequence, 0 to the player itself, any other dropped with "EventProcess(): filterId
    // is Illegal Value"), or a command (the index-playback start hands the sequence its
    // list).
    void EventProcess(UInt32 kind, UInt32 commandId, UInt32 filterId, UInt32 parameter, void* data, UInt32 size);
    // The sequence's state lines; a player without a sequence says so.
    void PrintStateInfo();
    // Events the player kept for its own state handling (block 0 and commands).
    UInt32 GetOwnEventCount() const { return m_ownEventCount; }

    // Each returns 0, or ER_INVALID_PARAM with both lists unchanged when listNum is above
    // 32 or an array the count needs is null. Entries from listNum up keep what they held;
    // a null common area clears its flag and keeps the old area.
    UInt32 SetIndexPbStartParamListForTimeOffset(const MPR::EntryId* entryIds, const UInt64* timeOffsets,
                                                 const UInt32* regionIds, UInt32 listNum, const AreaInfo* commonArea);
    UInt32 SetIndexPbStartParamListForTimeOffsetOnMemory(const MPR::EntryId* entryIds, const UInt64* timeOffsets,
                                                         const AreaInfo* areas, UInt32 listNum,
                                                         const AreaInfo* commonArea);
    UInt32 SetIndexPbStartParamListForFace(const MPR::EntryId* entryIds, const UInt32* faceIds, const UInt32* regionIds,
                                           UInt32 listNum, UInt32 faceExtRateX, UInt32 faceExtRateY,
                                           const AreaInfo* commonArea);
    // The option byte is not used; the extra parameters are 8 bytes each, or null.
    UInt32 SetIndexPbStartParamListForDBJpegThumbnail(const MPR::EntryId* entryIds, const UInt32* regionIds,
                                                      UInt32 listNum, UInt8 option, const void* extraParam1,
                                                      const void* extraParam2);

    // The block of a filter id is its top four bits: the player's own callbacks are block
    // 0, its index-playback sequence's filters block 1.
    static bool IsFilterIdBlock0(UInt32 filterId) { return filterId >> 28 == 0; }
    static bool IsFilterIdBlock1(UInt32 filterId) { return filterId >> 28 == 1; }
    static bool IsFilterIdBlock2(UInt32 filterId) { return filterId >> 28 == 2; }
    static bool IsFilterIdBlock3(UInt32 filterId) { return filterId >> 28 == 3; }

    const IndexPbStartParamList& GetIndexPbStartParamList() const { return m_indexPbStartParamList; }
    const DBJpegThumbnailParamList& GetDBJpegThumbnailParamList() const { return m_dbJpegThumbnailParamList; }

private:
    // The shared steps of the three start-parameter fills: entry i from `make`.
    template <typename Make>
    UInt32 FillStartList(const MPR::EntryId* entryIds, UInt32 listNum, const AreaInfo* commonArea, Make make);

    IndexPbStartParamList m_indexPbStartParamList{};
    DBJpegThumbnailParamList m_dbJpegThumbnailParamList{};
    std::unique_ptr<PlayHSIndex> mp_playHSIndex;
    UInt32 m_ownEventCount = 0;
};

// The index player's interface object, as far as the fills go: each logs its parameters
// on the players' information channel and calls the fill of the same name; the face fill
// in its two forms (the short one with both rates 100).
class IndexPlayerIf {
public:
    IndexPlayer& Player() { return m_player; }
    UInt32 SetIndexPbStartParamListForTimeOffset(const MPR::EntryId* entryIds, const UInt64* timeOffsets,
                                                 const UInt32* regionIds, UInt32 listNum,
                                                 const IndexPlayer::AreaInfo* commonArea);
    UInt32 SetIndexPbStartParamListForTimeOffsetOnMemory(const MPR::EntryId* entryIds, const UInt64* timeOffsets,
                                                         const IndexPlayer::AreaInfo* areas, UInt32 listNum,
                                                         const IndexPlayer::AreaInfo* commonArea);
    UInt32 SetIndexPbStartParamListForDBJpegThumbnail(const MPR::EntryId* entryIds, const UInt32* regionIds,
                                                      UInt32 listNum, UInt8 option, const void* extraParam1,
                                                      const void* extraParam2);
    UInt32 SetIndexPbStartParamListForFace(const MPR::EntryId* entryIds, const UInt32* faceIds, const UInt32* regionIds,
                                           UInt32 listNum, UInt32 faceExtRateX, UInt32 faceExtRateY,
                                           const IndexPlayer::AreaInfo* commonArea) {
        return m_player.SetIndexPbStartParamListForFace(entryIds, faceIds, regionIds, listNum, faceExtRateX,
                                                        faceExtRateY, commonArea);
    }
    UInt32 SetIndexPbStartParamListForFace(const MPR::EntryId* entryIds, const UInt32* faceIds, const UInt32* regionIds,
                                           UInt32 listNum, const IndexPlayer::AreaInfo* commonArea) {
        return SetIndexPbStartParamListForFace(entryIds, faceIds, regionIds, listNum, kFaceRate, kFaceRate, commonArea);
    }

private:
    static constexpr UInt32 kFaceRate = 100;
    IndexPlayer m_player;
};
