#include "mpr/player/index_player.h"

#include <cstring>

#include "mpr/player/play_hs_index.h"
#include "mpr/player/base_cc.h"
#include "mpr/player/player_mcmd.h"

IndexPlayer::IndexPlayer() {
    // The count and the common area start cleared (the entries too, though no start reads
    // them before a fill has written them).
    m_indexPbStartParamList.listNum = 0;
    m_indexPbStartParamList.bCommonAreaInfo = 0;
    m_indexPbStartParamList.commonAreaInfo = {0, 0, 0};
    m_dbJpegThumbnailParamList.listNum = 0;
}

IndexPlayer::~IndexPlayer() = default;

void IndexPlayer::SetMMgrInfo(MMgr*) {
    if (mp_playHSIndex != nullptr) return;
    // The callback queue is the player thread's, which comes with the index playback: until
    // then the sequence's filters have no owner to queue to (the callback drops them).
    mp_playHSIndex = std::make_unique<PlayHSIndex>(nullptr, &BaseCc::CallbackFromFilter, kFilterIdBase, kFilterIdMask);
}

void IndexPlayer::EventProcess(UInt32 kind, UInt32 commandId, UInt32 filterId, UInt32 parameter, void* data,
                               UInt32 size) {
    if (kind == kFilterCallback) {
        if (IsFilterIdBlock1(filterId)) {
            if (mp_playHSIndex != nullptr) mp_playHSIndex->TakeEvent(true, 0, filterId, parameter, data, size);
            return;
        }
        if (IsFilterIdBlock0(filterId)) {
            ++m_ownEventCount;
            return;
        }
        PlayerMcmd::ErrHead();
        PlayerMcmd::ErrMsg("EventProcess(): filterId is Illegal Value", true);
        return;
    }
    ++m_ownEventCount;
    if (commandId == kCmdIndexPbStart && mp_playHSIndex != nullptr) {
        // The sequence keeps its own copy: a fill for the next start may come while it plays.
        const IndexPbStartParamList& list = m_indexPbStartParamList;
        IndexPbStartParam copy[kListMax];
        for (UInt32 i = 0; i < list.listNum && i < kListMax; ++i) copy[i] = list.entry[i];
        mp_playHSIndex->SetStartList(copy, list.listNum, list.bCommonAreaInfo, list.commonAreaInfo);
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
    return m_player.SetIndexPbStartParamListForTimeOffset(entryIds, timeOffsets, regionIds, listNum, commonArea);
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
    return m_player.SetIndexPbStartParamListForTimeOffsetOnMemory(entryIds, timeOffsets, areas, listNum, commonArea);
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
    return m_player.SetIndexPbStartParamListForDBJpegThumbnail(entryIds, regionIds, listNum, option, extraParam1,
                                                               extraParam2);
}
