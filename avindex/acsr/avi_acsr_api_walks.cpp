// The accessor's thin methods over the editor's queries of entries and the two walks it
// keeps (the members of the open groups, the AVCHD clips from a start position), a content's
// group memberships and a date folder's attribute, the split of typed-list items by date and
// the file records and the marks of a content. Each writes its call record, passes the gate, refuses its
// missing arguments (before the gate where its frame says so), stamps an edit with the
// current date-time and hands the rest to its editor operation, whose failure comes back
// converted. A walk's first call hands the caller the walk, which its next steps pass back.
#include "avindex/acsr/avi_acsr_api_frame.h"
#include "avindex/agent/avi_repairer.h"

namespace {

enum : uint32_t {
    kWalksApiMarkTable = 92,
    kWalksApiDateFileRecords = 95,
    kWalksApiPlayListFileRecords = 96,
    kWalksApiAddCollectionItems = 209,
    kWalksApiSetDateFolderItem5 = 219,
    kWalksApiSetContentAttributes = 221,
    kWalksApiFirstAvchdContent = 230,
    kWalksApiNextAvchdContent = 231,
    kWalksApiFirstGroupMember = 233,
    kWalksApiNextGroupMember = 234,
    kWalksApiAccessPath = 240,
    kWalksApiContentIdList = 242,
};
constexpr uint32_t kWalksDateList = 0, kWalksPlayList = 1;
constexpr uint32_t kWalksFileRecordBytes = 32;
static_assert(sizeof(avi_MarkRecord) == kWalksFileRecordBytes, "a file record is the editor's 32-byte record");
// The groups a content joins in one call, each by its descriptor.
constexpr uint32_t kWalksMaxJoins = 16;

// The call record and, for the frames that check their arguments first, nothing else yet.
void walks_record(CS_AviLog* log, uint32_t api) {
    if (log != nullptr) log->LogFuncCall(acsr_api::kModule, api);
}

}  // namespace

uint32_t CS_AviAcsr::GetContentIdList(const void* entryIdList, uint32_t count, void* record) {
    constexpr uint32_t api = kWalksApiContentIdList;
    walks_record(m_pLog, api);
    if (entryIdList == nullptr || record == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    const uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    return acsr_api::Result(this,
                            avi_edit_GetEntryValuePairs(acsr_api::Editor(m_pEditor),
                                                        static_cast<const qmf_AviEntryId*>(entryIdList), count,
                                                        static_cast<avi_EntryValuePair*>(record)),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::GetIndexItem240(uint32_t entryId, CS_AviEntryPos* entryPosition) {
    constexpr uint32_t api = kWalksApiAccessPath;
    walks_record(m_pLog, api);
    if (entryId == 0 || entryPosition == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    avi_ContentPosition at{};
    r = avi_edit_GetIndexItem240(acsr_api::Editor(m_pEditor), entryId, &at);
    *entryPosition = CS_AviEntryPos{at.dateNumber, at.contentNumber};
    return acsr_api::Result(this, r, api, __LINE__);
}

uint32_t CS_AviAcsr::GetGroupSetInfo(void** iterator, uint8_t* v8BitFlag, void* record) {
    constexpr uint32_t api = kWalksApiFirstGroupMember;
    walks_record(m_pLog, api);
    if (iterator == nullptr || v8BitFlag == nullptr || record == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    uint8_t found = 0;
    r = avi_edit_FirstGroupMember(acsr_api::Editor(m_pEditor), iterator, &found, record);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    *v8BitFlag = found;
    return 0;
}

uint32_t CS_AviAcsr::GetIndexItem234(void* iterator, uint8_t* v8BitFlag, void* record) {
    constexpr uint32_t api = kWalksApiNextGroupMember;
    walks_record(m_pLog, api);
    if (v8BitFlag == nullptr || record == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    uint8_t found = 0;
    r = avi_edit_NextGroupMember(acsr_api::Editor(m_pEditor), iterator, &found, record);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    *v8BitFlag = found;
    return 0;
}

namespace {

// A step of the repairer's walk in the editor's record: the clip's date folder, entry,
// creation date-time and numbers (nothing found: the record cleared).
void walks_repair_record(uint8_t found, const avi_DateWalkContent& step, void* record) {
    avi_AvchdClipRecord out{};
    if (found != 0) out = avi_AvchdClipRecord{step.dateFolder, step.content, step.creation, step.folderNumber,
                                              step.contentNumber};
    *static_cast<avi_AvchdClipRecord*>(record) = out;
}

}  // namespace

// In the repairer's mode the walk is the repairer's own, kept in the repairer.
uint32_t CS_AviAcsr::CountType12Entries(const CS_AviEntryPos* start, void** iterator, uint8_t* v8BitFlag,
                                        void* record) {
    constexpr uint32_t api = kWalksApiFirstAvchdContent;
    walks_record(m_pLog, api);
    if (start == nullptr || iterator == nullptr || v8BitFlag == nullptr || record == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    uint8_t found = 0;
    switch (m_mainState.GetState()) {
    case CS_AviMainState::EDITOR_MODE: {
        const avi_ContentPosition at = acsr_api::Position(start);
        r = avi_edit_FirstAVCHDContent(acsr_api::Editor(m_pEditor), &at, iterator, &found,
                                       static_cast<avi_AvchdClipRecord*>(record));
        break;
    }
    case CS_AviMainState::REPAIRER_MODE: {
        auto* repairer = static_cast<avi_AVIndexRepairer*>(m_pRepairer);
        const avi_ContentPosition at = acsr_api::Position(start);
        avi_DateWalkContent step{};
        *iterator = nullptr;
        r = avi_repair_BeginDateContentWalk(repairer, &at, repairer != nullptr ? &repairer->dateWalk : nullptr,
                                            &found, &step);
        if (r == 0) {
            *iterator = &repairer->dateWalk;
            walks_repair_record(found, step, record);
        }
        break;
    }
    default: break;
    }
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    *v8BitFlag = found;
    return 0;
}

uint32_t CS_AviAcsr::GetIndexItem231(void* iterator, uint8_t* v8BitFlag, void* record) {
    constexpr uint32_t api = kWalksApiNextAvchdContent;
    walks_record(m_pLog, api);
    if (v8BitFlag == nullptr || record == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    uint8_t found = 0;
    switch (m_mainState.GetState()) {
    case CS_AviMainState::EDITOR_MODE:
        r = avi_edit_NextAVCHDContent(acsr_api::Editor(m_pEditor), iterator, &found,
                                      static_cast<avi_AvchdClipRecord*>(record));
        break;
    case CS_AviMainState::REPAIRER_MODE: {
        // Only the walk this repairer handed out.
        auto* repairer = static_cast<avi_AVIndexRepairer*>(m_pRepairer);
        if (repairer == nullptr || iterator != &repairer->dateWalk) return ReturnError(INT_ERCD_INVALID_PARAM, api, __LINE__);
        avi_DateWalkContent step{};
        r = avi_repair_GetNextDateContent(repairer, &repairer->dateWalk, &found, &step);
        if (r == 0) walks_repair_record(found, step, record);
        break;
    }
    default: break;
    }
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    *v8BitFlag = found;
    return 0;
}

// The old records are the groups to leave (as many as the first count), the new records the
// groups to join, each a group descriptor.
uint32_t CS_AviAcsr::SetContentAttributes(uint32_t entryId, uint32_t leaveCount, const void* oldRecords,
                                          uint32_t joinCount, const void* newRecords) {
    constexpr uint32_t api = kWalksApiSetContentAttributes;
    walks_record(m_pLog, api);
    if (oldRecords == nullptr || newRecords == nullptr || joinCount > kWalksMaxJoins)
        return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    const auto* joins = static_cast<const avi_GroupDesc*>(newRecords);
    const avi_GroupDesc* joining[kWalksMaxJoins] = {};
    for (uint32_t i = 0; i < joinCount; ++i) joining[i] = &joins[i];
    return acsr_api::Result(this,
                            avi_edit_SetContentsAttributeList(acsr_api::Editor(m_pEditor), entryId, leaveCount,
                                                              static_cast<const avi_GroupDesc*>(oldRecords), joinCount,
                                                              joining, &now),
                            api, __LINE__);
}

// The editor reads the current date-time itself.
uint32_t CS_AviAcsr::SetDateFolderItem5(uint32_t category, const void* dateRecord, uint32_t value) {
    constexpr uint32_t api = kWalksApiSetDateFolderItem5;
    walks_record(m_pLog, api);
    if (dateRecord == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    const uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    return acsr_api::Result(this,
                            avi_edit_SetDateFolderAttribute(acsr_api::Editor(m_pEditor), category,
                                                            static_cast<const avi_DateTime*>(dateRecord), value),
                            api, __LINE__);
}

// The typed-list items of n lists split into rows by date: the lists (avi_ListItemRef each),
// the rows' cumulative member counts, the row count, the rows' date-times and the table of
// the rows' items that comes back, the edit stamped now.
uint32_t CS_AviAcsr::AddCollectionItems(uint32_t listCount, const void* lists, const void* cumulativeCounts,
                                        uint32_t rowCount, const void* rowDateTimes, void* itemTable) {
    constexpr uint32_t api = kWalksApiAddCollectionItems;
    walks_record(m_pLog, api);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    if (rowDateTimes == nullptr || itemTable == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return acsr_api::Result(
        this,
        avi_edit_SplitListItems(acsr_api::Editor(m_pEditor), listCount, static_cast<const avi_ListItemRef*>(lists),
                                rowCount, static_cast<const uint32_t*>(cumulativeCounts),
                                static_cast<const avi_DateTime*>(rowDateTimes), &now,
                                static_cast<qmf_AviEntryId*>(itemTable)),
        api, __LINE__);
}

// The file-record worker of both lists: its failures carry the date list's code.
uint32_t CS_AviAcsr::ReadContentFileRecords(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition,
                                            uint32_t key, uint32_t startIndex, uint32_t count, void* records,
                                            uint32_t* delivered, uint32_t* total) {
    constexpr uint32_t api = kWalksApiDateFileRecords;
    if (entryPosition == nullptr || records == nullptr || delivered == nullptr || total == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    *delivered = 0;
    *total = 0;
    std::memset(records, 0, static_cast<size_t>(count) * kWalksFileRecordBytes);
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    return acsr_api::Result(this,
                            avi_edit_GetContentFileRecords(acsr_api::Editor(m_pEditor), category, listKind, &at, key,
                                                           startIndex, count,
                                                           static_cast<avi_MarkRecord*>(records), delivered,
                                                           total),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::GetPlayListContentFileRecords(uint32_t category, const CS_AviEntryPos* entryPosition,
                                                   uint32_t key, uint32_t startIndex, uint32_t count, void* records,
                                                   uint32_t* delivered, uint32_t* total) {
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kWalksApiPlayListFileRecords);
    if (r != 0) return r;
    return ReadContentFileRecords(category, kWalksPlayList, entryPosition, key, startIndex, count, records, delivered,
                                  total);
}

uint32_t CS_AviAcsr::GetDateContentFileRecords(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t key,
                                               uint32_t startIndex, uint32_t count, void* records, uint32_t* delivered,
                                               uint32_t* total) {
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kWalksApiDateFileRecords);
    if (r != 0) return r;
    return ReadContentFileRecords(category, kWalksDateList, entryPosition, key, startIndex, count, records, delivered,
                                  total);
}

// A content's mark records written at the current time: the part index, the mark header's
// 16-bit value and its 16 bytes (the record in the place of a dubbing record), the record
// count, the base time as its high and low words and the records themselves.
uint32_t CS_AviAcsr::WriteSubEntryTable92(uint32_t category, const CS_AviEntryPos* entryPosition, uint32_t partIndex,
                                          uint32_t value16, const void* headerBytes, uint32_t count, uint32_t,
                                          uint32_t baseTimeHigh, uint32_t baseTimeLow, void* records) {
    constexpr uint32_t api = kWalksApiMarkTable;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (records == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    avi_MarkData marks{};
    marks.value16 = static_cast<uint16_t>(value16);
    if (headerBytes != nullptr) std::memcpy(marks.data, headerBytes, sizeof marks.data);
    marks.count = count;
    marks.baseTime = uint64_t{baseTimeHigh} << 32 | baseTimeLow;
    marks.records = static_cast<const avi_MarkRecord*>(records);
    avi_ContentPosition at{};
    if (entryPosition != nullptr) at = acsr_api::Position(entryPosition);
    return acsr_api::Result(this,
                            avi_edit_SetContentMarks(acsr_api::Editor(m_pEditor), category, &at, partIndex, &now,
                                                     &marks),
                            api, __LINE__);
}
