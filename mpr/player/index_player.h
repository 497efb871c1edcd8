// IndexPlayer: the index player. It decodes frames of movie contents at given positions
// (movie-stream thumbnails) through its index-playback sequence on a player thread of its
// own. A small machine of its own over the sequence's refuses commands and sequence
// callbacks that do not fit the phase (idle; entered and waiting for the enter's answer;
// standby; playing), each with its console message. One start plays the thumbnails of up
// to 32 contents, one callback per content, then one at the end.
#pragma once

#include "mpr/memlib/mem_info.h"
#include "mpr/mprif/mpr_core_types.h"
#include "mpr/player/base_cc.h"
#include "mpr/player/player.h"
#include "mpr/utils/mpr_types.h"

class PlayHSIndex;

class IndexPlayer : public Player {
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

    enum Command : UInt32 {
        kCmdEnterPbStandby = 256, kCmdExitPbStandby = 257, kCmdIndexPbStart = 258, kCmdCancelIndexPbStart = 259
    };
    // The sequence's callback types, which are also the player's events.
    enum SequenceCallback : UInt32 {
        kCbEnterPbStandby = 0, kCbExitPbStandby = 1, kCbIndexPbStart = 2, kCbMovieThumbnailDecoded = 3
    };
    enum State : UInt32 { kStateIdle = 0, kStateMovieStreamThm = 1 };
    enum ThmState : UInt32 { kThmWaitEnter = 0, kThmStandby = 1, kThmPlaying = 2 };
    static constexpr UInt32 kFilterIdBase = 0x10000000;  // the sequence's filters: block 1
    static constexpr UInt32 kFilterIdMask = 0xF0000000;
    static constexpr UInt32 kMemoryTableNum = 49;
    static constexpr UInt32 kTypeMovieStreamThm = 0;  // the only index player type

    // The player's thread runs from here on.
    IndexPlayer();
    ~IndexPlayer() override;
    IndexPlayer(const IndexPlayer&) = delete;
    IndexPlayer& operator=(const IndexPlayer&) = delete;

    // Stores the type, the manager and the set-up value; for type 0 makes the index-playback
    // sequence (once) with block 1's filter ids and the sequence's callback to this player.
    void SetMMgrInfo(UInt32 type, void* mmgr, UInt32 value);
    // The medium the contents play from (after SetMMgrInfo): its file system client and drive
    // monitor, and an AVCHD medium's database, whose reader asks it where each entry point lies.
    void SetMediaInstance(void* dfs, void* driveMonitor);
    void SetHdAvcIfo(void* database);
    PlayHSIndex* GetIndexSequence() const { return mp_playHSIndex; }
    // Copies the shared 49-area table (handed to the sequence at the enter); 1, 0 for null.
    UInt32 SetMemoryTable(const MemAreaInfo* table);

    // One event of the player thread: a filter callback of the sequence's block to the
    // sequence; callback id 0 is the sequence's own callback (its type as parameter); the
    // commands and those callbacks go through the movie-stream thumbnail machine. Refused
    // inputs only say so on the console.
    void EventProcess(UInt32 kind, UInt32 commandId, UInt32 filterId, UInt32 parameter, void* data,
                      UInt32 size) override;
    // The sequence's callback: queued to the player (id 0, the type as parameter).
    static UInt32 CallbackFromSequencer(UInt32 type, void* data, UInt32 size, UInt32 result, void* owner);
    // The sequence's state lines; a player without a sequence says so.
    void PrintStateInfo();
    UInt32 GetPlayerState() const { return m_state; }
    UInt32 GetThmState() const { return m_movieStreamThmState; }
    UInt32 GetIndexPlayerType() const { return m_indexPlayerType; }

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

    void EventProcessInMovieStreamThm(UInt32 kind, UInt32 commandId, UInt32 parameter, void* data, UInt32 size);
    // The sequence's event: the command id with sub-code 0 and the command's data.
    void Forward(UInt32 commandId, void* data);
    void Report(UInt32 type, void* data, UInt32 size);
    void ChangeState(UInt32 state);
    void ChangeThmState(UInt32 state);

    UInt32 m_state = kStateIdle;
    UInt32 m_indexPlayerType = kTypeMovieStreamThm;
    MemAreaInfo m_memoryTable[kMemoryTableNum] = {};
    bool mb_memoryTableSet = false;
    void* mp_mmgr = nullptr;
    UInt32 m_setUpValue = 0;
    UInt32 m_movieStreamThmState = kThmWaitEnter;
    IndexPbStartParamList m_indexPbStartParamList{};
    DBJpegThumbnailParamList m_dbJpegThumbnailParamList{};
    PlayHSIndex* mp_playHSIndex = nullptr;  // owned; also the base's sequence
};

// The index player's interface object: the feature core's door to the index player. The
// fills log their parameters on the players' information channel and fill the player's
// list; the commands are posted to the player's thread.
class IndexPlayerIf : public BaseCcIf {
public:
    static constexpr UInt32 kUserValue = 0x1050;
    IndexPlayerIf();
    ~IndexPlayerIf() override;
    IndexPlayerIf(const IndexPlayerIf&) = delete;
    IndexPlayerIf& operator=(const IndexPlayerIf&) = delete;

    UInt32 SetCallback(UInt32 user, MprCallbackFunc fn, void* owner) override;
    BaseCc* GetComponent() override { return mp_player; }
    IndexPlayer& Player() { return *mp_player; }
    void SetMMgrInfo(UInt32 type, void* mmgr, UInt32 value) { mp_player->SetMMgrInfo(type, mmgr, value); }
    void SetMediaInstance(void* dfs, void* driveMonitor) { mp_player->SetMediaInstance(dfs, driveMonitor); }
    void SetHdAvcIfo(void* database) { mp_player->SetHdAvcIfo(database); }
    UInt32 SetMemoryTable(const MemAreaInfo* table) { return mp_player->SetMemoryTable(table); }
    // The commands: 0 posted, 0x1C000003 when the player's queue refused it.
    UInt32 EnterPbStandby();
    UInt32 ExitPbStandby();
    UInt32 IndexPbStart();
    UInt32 CancelIndexPbStart();
    UInt32 ClearCancelFlag();
    UInt32 PrintPlayerState();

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
        return mp_player->SetIndexPbStartParamListForFace(entryIds, faceIds, regionIds, listNum, faceExtRateX,
                                                          faceExtRateY, commonArea);
    }
    UInt32 SetIndexPbStartParamListForFace(const MPR::EntryId* entryIds, const UInt32* faceIds, const UInt32* regionIds,
                                           UInt32 listNum, const IndexPlayer::AreaInfo* commonArea) {
        return SetIndexPbStartParamListForFace(entryIds, faceIds, regionIds, listNum, kFaceRate, kFaceRate, commonArea);
    }

private:
    UInt32 Post(UInt32 command);
    static constexpr UInt32 kFaceRate = 100;
    IndexPlayer* mp_player;
};
