// The accessor's API over a content's child entries, extension data, consistency and GPS
// records, the per-date content counts and durations of the still-camera lists, and the
// editor's cancel switch: each method writes its call record, passes the gate, refuses its
// missing arguments, clears what it clears first, stamps an edit with the current date-time
// and hands the rest to its editor operation, whose failure comes back converted.
#include "avindex/acsr/avi_acsr_api_frame.h"

namespace {

enum : uint32_t {
    kContentApiDurationList = 248,
    kContentApiDateCountList = 249,
    kContentApiSetGpsInfo = 250,
    kContentApiSetGpsRepresentative = 251,
    kContentApiConsistency = 252,
    kContentApiGpsRepresentative = 253,
    kContentApiConsistencyRecords = 254,
    kContentApiSetTimeRecordList = 255,
    kContentApiFileState = 256,
    kContentApiTimeRecords = 257,
    kContentApiExtFlags = 258,
    kContentApiSetTimeRecord = 259,
    kContentApiSetChildInfo = 260,
    kContentApiChildInfo = 261,
    kContentApiClearOption = 262,
    kContentApiSetOption = 263,
};

constexpr uint32_t kContentChildRecordSize = 40;
constexpr uint32_t kContentTimeRecordSize = 12;
constexpr uint32_t kContentGpsRecordSize = 120;
// The 90 kHz clock the extension flags are asked in by the short form.
constexpr uint32_t kContentTicksPerSecond = 90000;
// The date list: the still-camera lists ask for nothing else.
constexpr uint32_t kContentDateList = 0;
constexpr uint32_t kContentStillCategory = 0;

}  // namespace

// ---- the editor's cancel switch: admitted in every state, nothing without an editor --------

uint32_t CS_AviAcsr::SetEditorOption263() {
    constexpr uint32_t api = kContentApiSetOption;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (m_pEditor == nullptr) return 0;
    return acsr_api::Result(this, avi_edit_SetCancelRequest(acsr_api::Editor(m_pEditor)), api, __LINE__);
}

uint32_t CS_AviAcsr::ClearEditorOption262() {
    constexpr uint32_t api = kContentApiClearOption;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (m_pEditor == nullptr) return 0;
    return acsr_api::Result(this, avi_edit_ClearCancelRequest(acsr_api::Editor(m_pEditor)), api, __LINE__);
}

// ---- a content's child entries and extension data ------------------------------------------

// The record is cleared first; in the repairer's mode the repairer reads it (of a movie).
uint32_t CS_AviAcsr::GetContentChildInfo(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition,
                                         uint32_t partNumber, uint8_t* v40ByteRecord) {
    constexpr uint32_t api = kContentApiChildInfo;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || v40ByteRecord == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    std::memset(v40ByteRecord, 0, kContentChildRecordSize);
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    switch (m_mainState.GetState()) {
    case CS_AviMainState::EDITOR_MODE:
        return acsr_api::Result(this,
                                avi_edit_GetContentAttr(acsr_api::Editor(m_pEditor), category, listKind, &at,
                                                        partNumber, reinterpret_cast<uint32_t*>(v40ByteRecord)),
                                api, __LINE__);
    case CS_AviMainState::REPAIRER_MODE:
        return acsr_api::Result(this,
                                avi_repair_GetContentAddInfo(static_cast<avi_AVIndexRepairer*>(m_pRepairer), category,
                                                             listKind, &at, partNumber, v40ByteRecord),
                                api, __LINE__);
    default: return 0;
    }
}

uint32_t CS_AviAcsr::UpdateContentChildInfo(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t partIndex,
                                            const void* record) {
    constexpr uint32_t api = kContentApiSetChildInfo;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || record == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    return acsr_api::Result(
        this, avi_edit_SetContentInfoBlock(acsr_api::Editor(m_pEditor), category, &at, partIndex, &now, record), api,
        __LINE__);
}

uint32_t CS_AviAcsr::SetContentExtData(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t value,
                                       const void* record) {
    constexpr uint32_t api = kContentApiSetTimeRecord;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || record == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    return acsr_api::Result(this,
                            avi_edit_SetContentTimeRecord(acsr_api::Editor(m_pEditor), category, &at, &now, value,
                                                          static_cast<const avi_TimeRecord*>(record)),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::GetContentExtFlags(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t value,
                                        uint32_t selector, uint8_t* first, uint8_t* second) {
    constexpr uint32_t api = kContentApiExtFlags;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || first == nullptr || second == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    return acsr_api::Result(
        this, avi_edit_CheckContentRef(acsr_api::Editor(m_pEditor), category, &at, value, selector, first, second), api,
        __LINE__);
}

uint32_t CS_AviAcsr::GetContentExtFlags90kHz(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t value,
                                             uint8_t* first, uint8_t* second) {
    constexpr uint32_t api = kContentApiExtFlags;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || first == nullptr || second == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    return acsr_api::Result(this,
                            avi_edit_CheckContentRef(acsr_api::Editor(m_pEditor), category, &at, value,
                                                     kContentTicksPerSecond, first, second),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::GetContentRecordList257(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition,
                                             uint32_t start, uint32_t count, void* records, uint32_t* copied,
                                             uint32_t* total) {
    constexpr uint32_t api = kContentApiTimeRecords;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || records == nullptr || copied == nullptr || total == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    std::memset(records, 0, static_cast<size_t>(count) * kContentTimeRecordSize);
    *copied = 0;
    *total = 0;
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    return acsr_api::Result(this,
                            avi_edit_GetTimeRecords(acsr_api::Editor(m_pEditor), category, listKind, &at, start, count,
                                                    copied, total, records),
                            api, __LINE__);
}

// The state is needed only when the file is to be checked.
uint32_t CS_AviAcsr::GetContentFileState(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition,
                                         uint8_t checkFlag, uint8_t* currentFlag, uint32_t* state, void* header) {
    constexpr uint32_t api = kContentApiFileState;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || header == nullptr || (checkFlag != 0 && state == nullptr))
        return acsr_api::Refuse(this, true, api, __LINE__);
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    return acsr_api::Result(this,
                            avi_edit_GetTimeRecordState(acsr_api::Editor(m_pEditor), category, listKind, &at, checkFlag,
                                                        currentFlag, state, header),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::GetContentFileStateShort(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition,
                                              uint8_t checkFlag, uint32_t* state, void* header) {
    constexpr uint32_t api = kContentApiFileState;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || header == nullptr || (checkFlag != 0 && state == nullptr))
        return acsr_api::Refuse(this, true, api, __LINE__);
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    uint8_t current = 0;
    return acsr_api::Result(this,
                            avi_edit_GetTimeRecordState(acsr_api::Editor(m_pEditor), category, listKind, &at, checkFlag,
                                                        &current, state, header),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::UpdateContentInfo255(uint32_t category, const CS_AviEntryPos* entryPosition,
                                          const void* listHeader, const void* records) {
    constexpr uint32_t api = kContentApiSetTimeRecordList;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || listHeader == nullptr || records == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    return acsr_api::Result(
        this, avi_edit_SetContentTimeRecordList(acsr_api::Editor(m_pEditor), category, &at, &now, listHeader, records),
        api, __LINE__);
}

// ---- GPS records and the consistency of a content ----------------------------------------------

uint32_t CS_AviAcsr::GetConsistencyRecords(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition,
                                           uint32_t start, uint32_t count, void* buffer, uint32_t* copied,
                                           uint32_t* total) {
    constexpr uint32_t api = kContentApiConsistencyRecords;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || buffer == nullptr || copied == nullptr || total == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    std::memset(buffer, 0, static_cast<size_t>(count) * kContentGpsRecordSize);
    *copied = 0;
    *total = 0;
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    return acsr_api::Result(this,
                            avi_edit_GetGpsRecords(acsr_api::Editor(m_pEditor), category, listKind, &at, start, count,
                                                   copied, total, buffer),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::GetContentGpsRepresentativeInfo(uint32_t entryId, uint32_t checkFlag, uint8_t* currentFlag,
                                                     uint32_t* state, uint32_t* header) {
    constexpr uint32_t api = kContentApiGpsRepresentative;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (header == nullptr || (checkFlag != 0 && state == nullptr)) return acsr_api::Refuse(this, true, api, __LINE__);
    return acsr_api::Result(
        this, avi_edit_GetGpsState(acsr_api::Editor(m_pEditor), entryId, checkFlag, currentFlag, state, header), api,
        __LINE__);
}

uint32_t CS_AviAcsr::GetContentConsistencyShort(uint32_t category, uint32_t listKind,
                                                const CS_AviEntryPos* entryPosition, uint8_t checkFlag, uint32_t* state,
                                                uint32_t* header) {
    constexpr uint32_t api = kContentApiConsistency;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || header == nullptr || (checkFlag != 0 && state == nullptr))
        return acsr_api::Refuse(this, true, api, __LINE__);
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    uint8_t current = 0;
    return acsr_api::Result(this,
                            avi_edit_GetGpsStateAt(acsr_api::Editor(m_pEditor), category, listKind, &at, checkFlag,
                                                   &current, state, header),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::GetContentConsistency(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition,
                                           uint8_t checkFlag, uint8_t* currentFlag, uint32_t* state, uint32_t* header) {
    constexpr uint32_t api = kContentApiConsistency;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || header == nullptr || (checkFlag != 0 && state == nullptr))
        return acsr_api::Refuse(this, true, api, __LINE__);
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    return acsr_api::Result(this,
                            avi_edit_GetGpsStateAt(acsr_api::Editor(m_pEditor), category, listKind, &at, checkFlag,
                                                   currentFlag, state, header),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::SetContentGpsRepresentativeInfo(uint32_t entryId, const void* gpsRecord, uint32_t value) {
    constexpr uint32_t api = kContentApiSetGpsRepresentative;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (gpsRecord == nullptr || value == 0) return acsr_api::Refuse(this, true, api, __LINE__);
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return acsr_api::Result(
        this, avi_edit_SetContentGpsRepresentativeInfo(acsr_api::Editor(m_pEditor), entryId, &now, gpsRecord, value),
        api, __LINE__);
}

// A still's record has its first word cleared before the editor sees it.
uint32_t CS_AviAcsr::UpdateContentInfo250(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t* gpsRecord,
                                          uint32_t value) {
    constexpr uint32_t api = kContentApiSetGpsInfo;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || gpsRecord == nullptr || value == 0)
        return acsr_api::Refuse(this, true, api, __LINE__);
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    if (category == kContentStillCategory) gpsRecord[0] = 0;
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    return acsr_api::Result(
        this, avi_edit_SetContentGpsInfo(acsr_api::Editor(m_pEditor), category, &at, &now, gpsRecord, value), api,
        __LINE__);
}

// ---- the still-camera lists' counts and durations, over the date list ------------------------------

uint32_t CS_AviAcsr::GetDateContentsCountList(uint32_t category, uint32_t start, uint32_t count, uint32_t* list,
                                              uint32_t* written) {
    constexpr uint32_t api = kContentApiDateCountList;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (count == 0 || list == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    return acsr_api::Result(this,
                            avi_edit_GetDateContentsCountList(acsr_api::Editor(m_pEditor), category, kContentDateList,
                                                              start, count, list, written),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::GetContentDurationList(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t count,
                                            uint32_t* list, uint32_t* written) {
    constexpr uint32_t api = kContentApiDurationList;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || count == 0 || list == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    return acsr_api::Result(this,
                            avi_edit_GetContentDurations(acsr_api::Editor(m_pEditor), category, kContentDateList, &at,
                                                         count, list, written),
                            api, __LINE__);
}
