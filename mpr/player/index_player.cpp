#include "mpr/player/index_player.h"

#include <cstdint>
#include <cstring>

#include "mpr/player/play_hs_index.h"
#include "mpr/player/base_cc.h"
#include "mpr/player/player_mcmd.h"

namespace index_player {

void Inf(const char* text) {
    PlayerMcmd::InfHead();
    PlayerMcmd::InfMsg(text);
}

void Err(const char* text) {
    PlayerMcmd::ErrHead();
    PlayerMcmd::ErrMsg(text);
}

void ErrHexLine(const char* text, UInt32 value) {
    Err(text);
    PlayerMcmd::ErrHex(8, value);
    PlayerMcmd::ErrMsg("]\r\n");
}

}  // namespace index_player

namespace ipl = index_player;

// The sequence's notifications come back through this player's callback queue while its
// thread is still delivering them, so the queue holds the most one event gives (a content
// each and the end) besides what the filters may have sent meanwhile.
IndexPlayer::IndexPlayer() : Player(20 + PlayMedia::kCallbackEntryNum) {
    PlayerMcmd::InfHead();
    PlayerMcmd::InfMsg("new IndexPlayer!! ( this = 0x");
    PlayerMcmd::InfHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(this)));
    PlayerMcmd::InfMsg(" )\r\n");
    m_indexPbStartParamList.listNum = 0;
    m_indexPbStartParamList.bCommonAreaInfo = 0;
    m_indexPbStartParamList.commonAreaInfo = {0, 0, 0};
    m_dbJpegThumbnailParamList.listNum = 0;
}

IndexPlayer::~IndexPlayer() {
    ipl::Inf("delete IndexPlayer()\r\n");
    StopThread();
    mp_sequence = nullptr;
    delete mp_playHSIndex;
    mp_playHSIndex = nullptr;
    ipl::Inf("IndexPlayer Deleted!!\r\n");
}

void IndexPlayer::SetMMgrInfo(UInt32 type, void* mmgr, UInt32 value) {
    ipl::Inf("SetMMgrInfo()\r\n");
    m_indexPlayerType = type;
    m_setUpValue = value;
    mp_mmgr = mmgr;
    if (type != kTypeMovieStreamThm) {
        ipl::Err("IndexPlayer::SetMMgrInfo(): indexPlayerType is illegal value.\r\n");
        return;
    }
    if (mp_playHSIndex != nullptr) return;  // one sequence a player
    mp_playHSIndex = new PlayHSIndex(this, &BaseCc::CallbackFromFilter, kFilterIdBase, kFilterIdMask);
    ipl::Inf("new PlayHSIndex\r\n");
    ipl::Inf("new mp_sequence: (0x");
    PlayerMcmd::InfHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(mp_playHSIndex)));
    PlayerMcmd::InfMsg(")\r\n");
    mp_playHSIndex->SetSequenceCallback(&IndexPlayer::CallbackFromSequencer, this);
    mp_sequence = mp_playHSIndex;
}

void IndexPlayer::SetMediaInstance(void* dfs, void* driveMonitor) {
    if (mp_playHSIndex != nullptr) mp_playHSIndex->SetMediaInstance(nullptr, dfs, driveMonitor);
}

void IndexPlayer::SetHdAvcIfo(void* database) {
    if (mp_playHSIndex != nullptr) mp_playHSIndex->SetHdAvcIfo(database);
}

UInt32 IndexPlayer::SetMemoryTable(const MemAreaInfo* table) {
    if (table == nullptr) return 0;
    std::memcpy(m_memoryTable, table, sizeof m_memoryTable);
    mb_memoryTableSet = true;
    return 1;
}

UInt32 IndexPlayer::CallbackFromSequencer(UInt32 type, void* data, UInt32 size, UInt32, void* owner) {
    return BaseCc::CallbackFromFilter(0, type, data, size, false, owner);
}

void IndexPlayer::ChangeState(UInt32 state) {
    ipl::Inf("ChangeState() : m_state[");
    PlayerMcmd::InfDec(state);
    PlayerMcmd::InfMsg("]\r\n");
    m_state = state;
}

void IndexPlayer::ChangeThmState(UInt32 state) {
    ipl::Inf("ChangeState() : m_movieStreamThmState[");
    PlayerMcmd::InfDec(state);
    PlayerMcmd::InfMsg("]\r\n");
    m_movieStreamThmState = state;
}

void IndexPlayer::EventProcess(UInt32 kind, UInt32 commandId, UInt32 filterId, UInt32 parameter, void* data,
                               UInt32 size) {
    if (kind == kFilterCallback && filterId != 0) {
        if (IsFilterIdBlock1(filterId)) {
            if (mp_playHSIndex != nullptr) mp_playHSIndex->TakeEvent(true, 0, filterId, parameter, data, size);
            return;
        }
        if (filterId >= 0x20000000) {
            ipl::Err("EventProcess(): filterId is Illegal Value\r\n");
            return;
        }
    }
    if (m_state == kStateIdle) {
        if (kind == kFilterCallback) {
            ipl::Err("EventProcess(): Callback occured in Illegal Timing\r\n");
        } else if (commandId != kCmdEnterPbStandby) {
            ipl::Err("EventProcess(): cmdId is Illegal Value\r\n");
        } else if (m_indexPlayerType != kTypeMovieStreamThm || mp_playHSIndex == nullptr) {
            ipl::Err("EventProcess(): m_indexPlayerType is Illegal Value\r\n");
        } else {
            if (mb_memoryTableSet) mp_playHSIndex->SetMemoryTable(m_memoryTable);
            Forward(commandId, data);
            ChangeThmState(kThmWaitEnter);
            ChangeState(kStateMovieStreamThm);
        }
        return;
    }
    EventProcessInMovieStreamThm(kind, commandId, parameter, data, size);
}

void IndexPlayer::Forward(UInt32 commandId, void* data) {
    if (mp_playHSIndex == nullptr) return;
    mp_playHSIndex->SetEventId(commandId);
    mp_playHSIndex->SetErrCode(0);
    mp_playHSIndex->SetEventData(data);
    mp_playHSIndex->ProcessEvent(data);
}

void IndexPlayer::Report(UInt32 type, void* data, UInt32 size) {
    UInt32 error = 0;
    if (data != nullptr && size >= 4) std::memcpy(&error, data, 4);
    ipl::Inf("MprIf << IndexPlayer Callback : type[");
    PlayerMcmd::InfDec(type);
    PlayerMcmd::InfMsg("] err[0x");
    PlayerMcmd::InfHex(8, error);
    PlayerMcmd::InfMsg("] size[");
    PlayerMcmd::InfDec(size);
    PlayerMcmd::InfMsg("]\r\n");
    if (type == kCbMovieThumbnailDecoded && data != nullptr) {
        const UInt8* bytes = static_cast<const UInt8*>(data);
        for (UInt32 i = 0; i < size; ++i) {
            PlayerMcmd::InfHex(2, bytes[i]);
            PlayerMcmd::InfMsg(i % 16 == 15 || i + 1 == size ? "\r\n" : " ");
        }
    }
    NotifyCallback(type, data, size);
}

void IndexPlayer::EventProcessInMovieStreamThm(UInt32 kind, UInt32 commandId, UInt32 parameter, void* data,
                                               UInt32 size) {
    const bool command = kind == kCommand;
    const bool callback = kind == kFilterCallback;
    if (!command && !callback) {
        ipl::Err("EventProcessInMovieStreamThm(): eventType is Illegal Value\r\n");
        return;
    }
    auto illegal = [&] {
        if (command) {
            ipl::ErrHexLine("EventProcessInMovieStreamThm(): cmdId is Illegal Value [0x", commandId);
        } else {
            ipl::ErrHexLine("EventProcessInMovieStreamThm(): callbackId is Illegal Value [0x", parameter);
        }
    };
    switch (m_movieStreamThmState) {
    case kThmWaitEnter:
        if (command) {
            ipl::Err("EventProcessInMovieStreamThm(): command is issued in Illegal Timing\r\n");
        } else if (parameter == kCbEnterPbStandby) {
            Report(parameter, data, size);
            ChangeThmState(kThmStandby);
        } else {
            illegal();
        }
        return;
    case kThmStandby:
        if (command && commandId == kCmdExitPbStandby) {
            Forward(commandId, data);
        } else if (command && commandId == kCmdIndexPbStart) {
            // The sequence keeps its own copy: a fill for the next start may come while it plays.
            const IndexPbStartParamList& list = m_indexPbStartParamList;
            if (mp_playHSIndex != nullptr) {
                UInt32 common[2] = {0, 0};
                std::memcpy(common, &list.commonAreaInfo, sizeof common);
                mp_playHSIndex->SetIndexPbStartParam(list.entry, list.listNum,
                                                     list.bCommonAreaInfo != 0 ? common : nullptr);
            }
            ChangeThmState(kThmPlaying);
            Forward(commandId, data);
        } else if (callback && parameter == kCbExitPbStandby) {
            Report(parameter, data, size);
            ChangeState(kStateIdle);
        } else {
            illegal();
        }
        return;
    case kThmPlaying:
        if (command && commandId == kCmdCancelIndexPbStart) {
            Forward(commandId, data);
        } else if (callback && parameter == kCbIndexPbStart) {
            ChangeThmState(kThmStandby);
            Report(parameter, data, size);
        } else if (callback && parameter == kCbMovieThumbnailDecoded) {
            Report(parameter, data, size);
        } else {
            illegal();
        }
        return;
    default:
        ipl::Err("EventProcessInMovieStreamThm(): m_movieStreamThmState is Illegal Value\r\n");
        return;
    }
}

void IndexPlayer::PrintStateInfo() {
    if (mp_playHSIndex == nullptr) {
        PlayerMcmd::ErrHead();
        PlayerMcmd::ErrMsg("PrintStateInfo(): no PlayHSIndex yet", true);
        return;
    }
    mp_playHSIndex->PrintStateInfo();
}

template <typename Make>
UInt32 IndexPlayer::FillStartList(const MPR::EntryId* entryIds, UInt32 listNum, const AreaInfo* commonArea, Make make) {
    IndexPbStartParamList& list = m_indexPbStartParamList;
    for (UInt32 i = 0; i < listNum; ++i) {
        IndexPbStartParam e{};
        e.entryId = entryIds[i];
        make(i, &e);
        list.entry[i] = e;
    }
    list.listNum = listNum;
    if (commonArea != nullptr) {
        std::memcpy(&list.commonAreaInfo, commonArea, sizeof list.commonAreaInfo);
        list.bCommonAreaInfo = 1;
    } else {
        list.bCommonAreaInfo = 0;
    }
    return 0;
}

UInt32 IndexPlayer::SetIndexPbStartParamListForTimeOffset(const MPR::EntryId* entryIds, const UInt64* timeOffsets,
                                                          const UInt32* regionIds, UInt32 listNum,
                                                          const AreaInfo* commonArea) {
    if (listNum > kListMax) return ER_INVALID_PARAM;
    if (listNum > 0 && (entryIds == nullptr || timeOffsets == nullptr || regionIds == nullptr)) return ER_INVALID_PARAM;
    return FillStartList(entryIds, listNum, commonArea, [&](UInt32 i, IndexPbStartParam* e) {
        e->bRegionId = 1;
        e->regionId = regionIds[i];
        e->btimeOffset = 1;
        e->timeOffset = timeOffsets[i];
    });
}

UInt32 IndexPlayer::SetIndexPbStartParamListForTimeOffsetOnMemory(const MPR::EntryId* entryIds,
                                                                  const UInt64* timeOffsets, const AreaInfo* areas,
                                                                  UInt32 listNum, const AreaInfo* commonArea) {
    if (listNum > kListMax) return ER_INVALID_PARAM;
    if (listNum > 0 && (entryIds == nullptr || timeOffsets == nullptr || areas == nullptr)) return ER_INVALID_PARAM;
    return FillStartList(entryIds, listNum, commonArea, [&](UInt32 i, IndexPbStartParam* e) {
        e->areaInfo = areas[i];
        e->btimeOffset = 1;
        e->timeOffset = timeOffsets[i];
    });
}

UInt32 IndexPlayer::SetIndexPbStartParamListForFace(const MPR::EntryId* entryIds, const UInt32* faceIds,
                                                    const UInt32* regionIds, UInt32 listNum, UInt32 faceExtRateX,
                                                    UInt32 faceExtRateY, const AreaInfo* commonArea) {
    if (listNum > kListMax) return ER_INVALID_PARAM;
    if (listNum > 0 && (entryIds == nullptr || faceIds == nullptr || regionIds == nullptr)) return ER_INVALID_PARAM;
    return FillStartList(entryIds, listNum, commonArea, [&](UInt32 i, IndexPbStartParam* e) {
        e->bRegionId = 1;
        e->regionId = regionIds[i];
        e->faceId = faceIds[i];
        e->faceExtRateX = faceExtRateX;
        e->faceExtRateY = faceExtRateY;
    });
}

UInt32 IndexPlayer::SetIndexPbStartParamListForDBJpegThumbnail(const MPR::EntryId* entryIds, const UInt32* regionIds,
                                                               UInt32 listNum, UInt8, const void* extraParam1,
                                                               const void* extraParam2) {
    if (listNum > kListMax) return ER_INVALID_PARAM;
    if (listNum > 0 && (entryIds == nullptr || regionIds == nullptr)) return ER_INVALID_PARAM;
    DBJpegThumbnailParamList& list = m_dbJpegThumbnailParamList;
    for (UInt32 i = 0; i < listNum; ++i) {
        list.entryId[i] = entryIds[i];
        list.regionId[i] = regionIds[i];
    }
    list.listNum = listNum;
    list.bExtraParam1 = extraParam1 != nullptr ? 1 : 0;
    if (extraParam1 != nullptr) std::memcpy(list.extraParam1, extraParam1, sizeof list.extraParam1);
    list.bExtraParam2 = extraParam2 != nullptr ? 1 : 0;
    if (extraParam2 != nullptr) std::memcpy(list.extraParam2, extraParam2, sizeof list.extraParam2);
    return 0;
}

namespace {

void ip_head(const char* name, UInt32 listNum) {
    PlayerMcmd::InfHead();
    PlayerMcmd::InfMsg(name);
    PlayerMcmd::InfMsg(" listNum = ");
    PlayerMcmd::InfDec(listNum, true);
}

void ip_entry(UInt32 i, const MPR::EntryId& e) {
    PlayerMcmd::InfHead();
    PlayerMcmd::InfMsg("  [");
    PlayerMcmd::InfDec(i);
    PlayerMcmd::InfMsg("] category = ");
    PlayerMcmd::InfDec(e.entryType);
    PlayerMcmd::InfMsg(", groupId = ");
    PlayerMcmd::InfDec(e.groupId);
    PlayerMcmd::InfMsg(", contentId = 0x");
    PlayerMcmd::InfHex(8, e.contentId);
}

void ip_area(const char* label, const IndexPlayer::AreaInfo* area) {
    PlayerMcmd::InfMsg(label);
    if (area == nullptr) {
        PlayerMcmd::InfMsg("none");
        return;
    }
    PlayerMcmd::InfMsg("0x");
    PlayerMcmd::InfHex(8, area->pPixelBufferArea);
    PlayerMcmd::InfMsg(" ");
    PlayerMcmd::InfDec(area->width);
    PlayerMcmd::InfMsg("x");
    PlayerMcmd::InfDec(area->height);
}

// The entries the fill will take: as many as the count says, when it will take them.
bool ip_listed(UInt32 listNum, const void* a, const void* b, const void* c) {
    return listNum <= IndexPlayer::kListMax && a != nullptr && b != nullptr && c != nullptr;
}

}  // namespace

UInt32 IndexPlayerIf::SetIndexPbStartParamListForTimeOffset(const MPR::EntryId* entryIds, const UInt64* timeOffsets,
                                                            const UInt32* regionIds, UInt32 listNum,
                                                            const IndexPlayer::AreaInfo* commonArea) {
    ip_head("SetIndexPbStartParamListForTimeOffset()", listNum);
    for (UInt32 i = 0; ip_listed(listNum, entryIds, timeOffsets, regionIds) && i < listNum; ++i) {
        ip_entry(i, entryIds[i]);
        PlayerMcmd::InfMsg(", timeOffset = ");
        PlayerMcmd::InfDec(static_cast<UInt32>(timeOffsets[i]));
        PlayerMcmd::InfMsg(", regionId = ");
        PlayerMcmd::InfDec(regionIds[i], true);
    }
    PlayerMcmd::InfHead();
    ip_area(" commonArea = ", commonArea);
    PlayerMcmd::InfMsg("", true);
    return mp_player->SetIndexPbStartParamListForTimeOffset(entryIds, timeOffsets, regionIds, listNum, commonArea);
}

UInt32 IndexPlayerIf::SetIndexPbStartParamListForTimeOffsetOnMemory(const MPR::EntryId* entryIds,
                                                                    const UInt64* timeOffsets,
                                                                    const IndexPlayer::AreaInfo* areas,
                                                                    UInt32 listNum,
                                                                    const IndexPlayer::AreaInfo* commonArea) {
    ip_head("SetIndexPbStartParamListForTimeOffsetOnMemory()", listNum);
    for (UInt32 i = 0; ip_listed(listNum, entryIds, timeOffsets, areas) && i < listNum; ++i) {
        ip_entry(i, entryIds[i]);
        PlayerMcmd::InfMsg(", timeOffset = ");
        PlayerMcmd::InfDec(static_cast<UInt32>(timeOffsets[i]));
        ip_area(", area = ", &areas[i]);
        PlayerMcmd::InfMsg("", true);
    }
    PlayerMcmd::InfHead();
    ip_area(" commonArea = ", commonArea);
    PlayerMcmd::InfMsg("", true);
    return mp_player->SetIndexPbStartParamListForTimeOffsetOnMemory(entryIds, timeOffsets, areas, listNum, commonArea);
}

UInt32 IndexPlayerIf::SetIndexPbStartParamListForDBJpegThumbnail(const MPR::EntryId* entryIds,
                                                                 const UInt32* regionIds, UInt32 listNum,
                                                                 UInt8 option, const void* extraParam1,
                                                                 const void* extraParam2) {
    ip_head("SetIndexPbStartParamListForDBJpegThumbnail()", listNum);
    for (UInt32 i = 0; ip_listed(listNum, entryIds, regionIds, regionIds) && i < listNum; ++i) {
        ip_entry(i, entryIds[i]);
        PlayerMcmd::InfMsg(", regionId = ");
        PlayerMcmd::InfDec(regionIds[i], true);
    }
    PlayerMcmd::InfHead();
    PlayerMcmd::InfMsg(" option = ");
    PlayerMcmd::InfDec(option);
    PlayerMcmd::InfMsg(extraParam1 != nullptr ? ", extraParam1 given" : ", no extraParam1");
    PlayerMcmd::InfMsg(extraParam2 != nullptr ? ", extraParam2 given" : ", no extraParam2", true);
    return mp_player->SetIndexPbStartParamListForDBJpegThumbnail(entryIds, regionIds, listNum, option, extraParam1,
                                                               extraParam2);
}

IndexPlayerIf::IndexPlayerIf() : mp_player(new IndexPlayer()) {
    PlayerMcmd::SetInstance(PlayerMcmd::kIndexPlayer, this);
}

IndexPlayerIf::~IndexPlayerIf() {
    delete mp_player;
    mp_player = nullptr;
    PlayerMcmd::ClearInstance(PlayerMcmd::kIndexPlayer);
}

UInt32 IndexPlayerIf::SetCallback(UInt32 user, MprCallbackFunc fn, void* owner) {
    return mp_player->BaseCc::SetCallback(user, fn, owner);
}

UInt32 IndexPlayerIf::Post(UInt32 command) {
    return mp_player->SetCommand(command, nullptr, 0) == 1 ? 0 : PlayerErr::kUnknownMMgr;
}

UInt32 IndexPlayerIf::EnterPbStandby() { return Post(IndexPlayer::kCmdEnterPbStandby); }
UInt32 IndexPlayerIf::ExitPbStandby() { return Post(IndexPlayer::kCmdExitPbStandby); }

UInt32 IndexPlayerIf::IndexPbStart() {
    if (mp_player->GetIndexSequence() != nullptr) mp_player->GetIndexSequence()->ClearCancelFlag();
    return Post(IndexPlayer::kCmdIndexPbStart);
}

UInt32 IndexPlayerIf::CancelIndexPbStart() {
    if (mp_player->GetIndexSequence() != nullptr) mp_player->GetIndexSequence()->SetCancelFlag(true);
    return Post(IndexPlayer::kCmdCancelIndexPbStart);
}

UInt32 IndexPlayerIf::ClearCancelFlag() {
    if (mp_player->GetIndexSequence() != nullptr) mp_player->GetIndexSequence()->ClearCancelFlag();
    return 0;
}

UInt32 IndexPlayerIf::PrintPlayerState() {
    if (mp_player->GetIndexSequence() != nullptr) mp_player->GetIndexSequence()->PrintStateInfo();
    return 0;
}
