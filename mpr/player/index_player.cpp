#include "mpr/player/index_player.h"

#include <cstring>

IndexPlayer::IndexPlayer() {
    // The count and the common area start cleared (the entries too, though no start reads
    // them before a fill has written them).
    m_indexPbStartParamList.listNum = 0;
    m_indexPbStartParamList.bCommonAreaInfo = 0;
    m_indexPbStartParamList.commonAreaInfo = {0, 0, 0};
    m_dbJpegThumbnailParamList.listNum = 0;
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
