// The accessor's API over the editor's AVCHD clip queries: a clip's mark number, the clip
// after or before a position, a clip's attribute record and the mark a new clip would get;
// and a content's thumbnail by its position.
// Each query of one list kind (0 the date list, 1 the play list) carries that kind's API code.
#include "avindex/acsr/avi_acsr_api_frame.h"

namespace {

enum : uint32_t {
    kAttrApiMarkNumber = 19,
    kAttrApiAvchdAttribute = 24,
    kAttrApiThumbnail = 26,
    kAttrApiMarkNumberPlay = 30,
    kAttrApiNextMprPlay = 31,
    kAttrApiPrevMprPlay = 32,
    kAttrApiAvchdAttributePlay = 45,
    kAttrApiThumbnailPlay = 47,
    kAttrApiNextMpr = 50,
    kAttrApiPrevMpr = 51,
    kAttrApiNewMarkNumber = 98,
};
// The parameter records of the new-mark query: its two arguments and its answer.
enum : uint32_t {
    kAttrItemMplsNumber = 26,
    kAttrItemItemIndex = 27,
    kAttrItemMarkNumber = 37,
};

uint32_t attr_api(uint32_t listKind, uint32_t dateList, uint32_t playList) { return listKind == 0 ? dateList : playList; }

void attr_param(CS_AviLog* log, uint32_t item, uint32_t value) {
    if (log != nullptr) log->LogParam(acsr_api::kModule, item, value);
}

}  // namespace

uint32_t CS_AviAcsr::GetAVCHDMarkNumber(uint32_t listKind, const CS_AviEntryPos* position, uint32_t* markNumber,
                                        uint32_t* duration) {
    const uint32_t api = attr_api(listKind, kAttrApiMarkNumber, kAttrApiMarkNumberPlay);
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (position == nullptr || markNumber == nullptr || duration == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    const avi_ContentPosition at = acsr_api::Position(position);
    return acsr_api::Result(this, avi_edit_GetMarkNo(acsr_api::Editor(m_pEditor), listKind, &at, markNumber, duration),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::GetAVCHDContentAttribute(uint32_t listKind, const CS_AviEntryPos* position, uint32_t* markNumber,
                                              void* attributeRecord) {
    const uint32_t api = attr_api(listKind, kAttrApiAvchdAttribute, kAttrApiAvchdAttributePlay);
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (position == nullptr || markNumber == nullptr || attributeRecord == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    auto* record = static_cast<avi_AvchdAttribute*>(attributeRecord);
    std::memset(record, 0, sizeof *record);
    const avi_ContentPosition at = acsr_api::Position(position);
    r = avi_edit_GetAVCHDContentAttribute(acsr_api::Editor(m_pEditor), listKind, &at, markNumber, record);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    if (listKind == 0 && record->summary.profileValid == 0) CS_AviMon::PrintMsg("AspectRatio Not Found", 0, 0);
    return 0;
}

uint32_t CS_AviAcsr::GetNextMprEntryId(uint32_t listKind, const CS_AviEntryPos* position, uint8_t* existsByte,
                                       uint32_t* markNumber, CS_AviEntryPos* newPosition, uint32_t* duration) {
    const uint32_t api = attr_api(listKind, kAttrApiNextMpr, kAttrApiNextMprPlay);
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (position == nullptr || existsByte == nullptr || markNumber == nullptr || newPosition == nullptr ||
        duration == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    *existsByte = 0;
    *markNumber = 0;
    *newPosition = CS_AviEntryPos{0, 0};
    *duration = 0;
    const avi_ContentPosition at = acsr_api::Position(position);
    avi_ContentPosition next{};
    r = avi_edit_GetNextMprEntryId(acsr_api::Editor(m_pEditor), listKind, &at, existsByte, markNumber, &next, duration);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    *newPosition = CS_AviEntryPos{next.dateNumber, next.contentNumber};
    return 0;
}

uint32_t CS_AviAcsr::GetPrevMprEntryId(uint32_t listKind, const CS_AviEntryPos* position, uint8_t* existsByte,
                                       uint32_t* markNumber, CS_AviEntryPos* newPosition, uint32_t* duration) {
    const uint32_t api = attr_api(listKind, kAttrApiPrevMpr, kAttrApiPrevMprPlay);
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (position == nullptr || existsByte == nullptr || markNumber == nullptr || newPosition == nullptr ||
        duration == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    *existsByte = 0;
    *markNumber = 0;
    *newPosition = CS_AviEntryPos{0, 0};
    *duration = 0;
    const avi_ContentPosition at = acsr_api::Position(position);
    avi_ContentPosition previous{};
    r = avi_edit_GetPrevMprEntryId(acsr_api::Editor(m_pEditor), listKind, &at, existsByte, markNumber, &previous,
                                   duration);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    *newPosition = CS_AviEntryPos{previous.dateNumber, previous.contentNumber};
    return 0;
}

uint32_t CS_AviAcsr::GetProfileEntry(uint32_t mplsNumber, uint32_t itemIndex, uint32_t* markNumber) {
    constexpr uint32_t api = kAttrApiNewMarkNumber;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (markNumber == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    attr_param(m_pLog, kAttrItemMplsNumber, mplsNumber);
    attr_param(m_pLog, kAttrItemItemIndex, itemIndex);
    *markNumber = 0;
    r = avi_edit_GetNewMarkNo(acsr_api::Editor(m_pEditor), mplsNumber, itemIndex, markNumber);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    attr_param(m_pLog, kAttrItemMarkNumber, *markNumber);
    return 0;
}

uint32_t CS_AviAcsr::GetBasicThumbnailData(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position,
                                           uint32_t bufferSize, uint8_t* existsFlag, uint32_t* dataSize,
                                           uint8_t* completeFlag, void* buffer, uint32_t* width, uint32_t* height) {
    const uint32_t api = attr_api(listKind, kAttrApiThumbnail, kAttrApiThumbnailPlay);
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (position == nullptr || existsFlag == nullptr || dataSize == nullptr || completeFlag == nullptr ||
        width == nullptr || height == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    *existsFlag = 0;
    *dataSize = 0;
    *completeFlag = 0;
    *width = 0;
    *height = 0;
    const avi_ContentPosition at = acsr_api::Position(position);
    uint32_t exists = 0, complete = 0, read = 0;
    r = avi_edit_GetThumbnailData(acsr_api::Editor(m_pEditor), category, listKind, &at, bufferSize, &exists, dataSize,
                                  &complete, &read, buffer, width, height);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    *existsFlag = exists != 0 ? 1 : 0;
    *completeFlag = complete != 0 ? 1 : 0;
    return 0;
}

// ---- the still-camera API's AVCHD playback information ---------------------------------------

uint32_t CS_AviAcsr::GetAVCHDContentAttributeByMprEntryId(const CS_AviEntryPos* position, uint32_t* playlistNumber,
                                                          CS_AviAvcHdContentAttribute* attribute) {
    if (attribute != nullptr) *attribute = CS_AviAvcHdContentAttribute{};
    if (attribute == nullptr) return GetAVCHDContentAttribute(0, position, playlistNumber, nullptr);
    avi_AvchdAttribute clip{};
    const uint32_t r = GetAVCHDContentAttribute(0, position, playlistNumber, &clip);
    if (r != 0) return r;
    const avi_ContentSummary& s = clip.summary;
    static_assert(sizeof attribute->created == sizeof s.creationDate, "a date-time record");
    std::memcpy(&attribute->created, &s.creationDate, sizeof attribute->created);
    std::memcpy(&attribute->second, &s.modificationDate, sizeof attribute->second);
    attribute->durationMs = s.durationMs;
    attribute->videoValid = s.profileValid != 0 ? 1 : 0;
    attribute->width = s.width;
    attribute->height = s.height;
    attribute->aspect = s.aspect;
    attribute->frameDurationValid = s.frameDurationValid != 0 ? 1 : 0;
    attribute->frameDuration = s.frameDuration;
    return 0;
}

uint32_t CS_AviAcsr::GetAvcHdPbInfo(const CS_AviEntryPos* position, uint32_t* playlistNumber, uint32_t* durationMs) {
    return GetAVCHDMarkNumber(0, position, playlistNumber, durationMs);
}
