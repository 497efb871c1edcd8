// The accessor's difference-dubbing methods and the content operations it logs: the dubbing
// records are read and written whole through the flash information, the kind's half handed
// to the editor as its resume record; the content operations (a movie's attributes, stream
// attributes and references, a still's path, the files' growth) hand their work to the
// editor. Each writes its events with its arguments and results into the binary log (a
// pointer as its low word, a missing position as the null pointer and all ones), and the
// records it passes through with the record dumps.
#include <cstddef>
#include <initializer_list>

#include "avindex/acsr/avi_acsr_api_frame.h"
#include "avindex/lib/avi_bytes.h"
#include "platform/sys/sys.h"

namespace {

enum : uint32_t {
    kDubbingApiContent = 193,
    kDubbingApiCheck = 192,
    kDubbingApiUpdate = 190,
    kDubbingApiSet = 189,
    kLoggedApiSubEntryTable = 184,
    kLoggedApiProfileInfo = 183,
    kLoggedApiProfileRecords = 182,
    kLoggedApiProfileRecordsShort = 181,
    kLoggedApiCapacity180 = 180,
    kLoggedApiCapacity179 = 179,
    kLoggedApiCapacity178 = 178,
    kLoggedApiAccessInfo = 177,
    kLoggedApiReferences = 176,
    kDubbingApiList = 175,
    kLoggedApiAccessInfo174 = 174,
    kLoggedApiContentFiles173 = 173,
    kLoggedApiFilePath = 172,
    kLoggedApiAccessInfo171 = 171,
    kLoggedApiContentFiles170 = 170,
};

constexpr uint32_t kEventLevel = 3;
constexpr uint32_t kRecordLevel = 3;
constexpr size_t kDubbingDataSize = 64;
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kPlayLists = 1;
constexpr uint32_t kDateFolders = 0;

uint32_t dub_ptr(const void* p) { return sys::address_word(p); }

// Values of an event, a position as two.
class DubEvent {
public:
    DubEvent& operator<<(uint32_t v) {
        if (m_count < 15) m_values[m_count++] = v;
        return *this;
    }
    DubEvent& operator<<(const CS_AviEntryPos* position) {
        if (position == nullptr) return *this << 0u << kNone;
        return *this << position->listNo << position->contentNo;
    }
    DubEvent& Pointers(std::initializer_list<const void*> pointers) {
        for (const void* p : pointers) *this << dub_ptr(p);
        return *this;
    }
    void Write(CS_AviLog* log, uint32_t code) const {
        if (log != nullptr) log->LogEvent(code, kEventLevel, m_count, m_values);
    }

private:
    uint32_t m_values[15] = {};
    uint32_t m_count = 0;
};

uint32_t dub_high(uint64_t v) { return static_cast<uint32_t>(v >> 32); }

CS_AviDateTime dub_time(const avi_DateTime& t) {
    static_assert(sizeof(CS_AviDateTime) == sizeof(avi_DateTime));
    CS_AviDateTime c{};
    std::memcpy(&c, &t, sizeof c);
    return c;
}

// The kind's half as the editor's resume record: the index's key as its name, the data-present
// flag as whether it is remembered, the content's entry, order and creation date-time (copied
// into `dateTime`, which the record points at), its duration and the half's valid flag.
avi_ResumeRecord dub_record(const DifferenceDubbingInfo& record, const DifferenceInfo& half, avi_DateTime* dateTime) {
    static_assert(sizeof(T_LTM) == sizeof(avi_DateTime));
    std::memcpy(dateTime, &half.ContentCreateTime, sizeof *dateTime);
    return avi_ResumeRecord{reinterpret_cast<const char*>(record.AviFileId),
                            half.isDubbingDivided,
                            half.entryIndex,
                            static_cast<uint32_t>(half.RecOrder >> 32),
                            static_cast<uint32_t>(half.RecOrder),
                            dateTime,
                            half.duration,
                            half.executesDifferenceDubbing};
}

// The editor's key of a content as the kind's valid half, the caller's data present or cleared.
void dub_store(const avi_ResumeKey& key, uint8_t dataFlag, const uint8_t* data, DifferenceInfo* half) {
    half->executesDifferenceDubbing = 1;
    half->entryIndex = key.entry;
    half->RecOrder = uint64_t{key.keyHigh} << 32 | key.keyLow;
    std::memcpy(&half->ContentCreateTime, &key.creation, sizeof half->ContentCreateTime);
    half->duration = key.duration;
    half->isDubbingDivided = dataFlag;
    if (dataFlag != 0 && data != nullptr) std::memcpy(half->DubbingStartPoint, data, sizeof half->DubbingStartPoint);
    else std::memset(half->DubbingStartPoint, 0, sizeof half->DubbingStartPoint);
}

bool dub_kind(uint32_t kind) { return kind == 1 || kind == 2; }

}  // namespace

// ---- the difference-dubbing records ----------------------------------------------------------

uint32_t CS_AviAcsr::ReadDubbingRecord(uint32_t apiCode, uint32_t slot, void* record) {
    if (m_pFlashIf == nullptr) return ReturnError(INT_ERCD_INTERNAL, apiCode, __LINE__);
    const uint32_t r = m_pFlashIf->GetDifferenceDubbingInfo(slot, record);
    return r != 0 ? ReturnError(r, apiCode, __LINE__) : 0;
}

// The editor's failure is recorded and the data handed out all the same: the half's when the
// content is the dubbed one, else none.
uint32_t CS_AviAcsr::GetDifferenceDubbingContent(uint32_t slot, uint32_t kind, const CS_AviEntryPos* entryPosition,
                                                 uint32_t part, uint8_t* foundFlag, uint8_t* data64) {
    constexpr uint32_t api = kDubbingApiContent;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (foundFlag == nullptr || entryPosition == nullptr || data64 == nullptr || !dub_kind(kind))
        return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    DifferenceDubbingInfo record{};
    if ((r = ReadDubbingRecord(api, slot, &record)) != 0) return r;
    const DifferenceInfo* half = acsr_api::DubbingHalf(&record, kind);
    avi_DateTime dateTime{};
    const avi_ResumeRecord resume = dub_record(record, *half, &dateTime);
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    *foundFlag = 0;
    const uint32_t result = acsr_api::Result(
        this, avi_edit_IsSameResumeContent(acsr_api::Editor(m_pEditor), kind, &at, part, &resume, foundFlag), api,
        __LINE__);
    if (*foundFlag != 0) std::memcpy(data64, half->DubbingStartPoint, kDubbingDataSize);
    else std::memset(data64, 0, kDubbingDataSize);
    (DubEvent() << kind << entryPosition << part << uint32_t{*foundFlag}).Write(m_pLog, 4142);
    return result;
}

uint32_t CS_AviAcsr::CheckDifferenceDubbingInfo(uint32_t slot, uint32_t kind, uint8_t* firstFlag,
                                                uint8_t* secondFlag) {
    constexpr uint32_t api = kDubbingApiCheck;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (firstFlag == nullptr || secondFlag == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    if (!dub_kind(kind)) return ReturnError(INT_ERCD_INVALID_PARAM, api, __LINE__);
    DifferenceDubbingInfo record{};
    if ((r = ReadDubbingRecord(api, slot, &record)) != 0) return r;
    avi_DateTime dateTime{};
    const avi_ResumeRecord resume = dub_record(record, *acsr_api::DubbingHalf(&record, kind), &dateTime);
    *secondFlag = 0;
    r = avi_edit_HasResumeContents(acsr_api::Editor(m_pEditor), kind, &resume, firstFlag);
    (DubEvent() << kind << uint32_t{*firstFlag} << uint32_t{*secondFlag}).Write(m_pLog, 4141);
    return acsr_api::Result(this, r, api, __LINE__);
}

// The key of a content for the kind, from the editor, as the kind's valid half; a record of
// another index loses both halves first.
uint32_t CS_AviAcsr::WriteDubbingKey(uint32_t apiCode, uint32_t slot, uint32_t kind, const avi_ResumeKey& key,
                                     uint8_t dataFlag, const uint8_t* data) {
    DifferenceDubbingInfo record{};
    uint32_t r = ReadDubbingRecord(apiCode, slot, &record);
    if (r != 0) return r;
    static_assert(sizeof record.AviFileId == sizeof key.name);
    if (std::memcmp(record.AviFileId, key.name, sizeof record.AviFileId) != 0) {
        record.avcHdDifferenceInfo.executesDifferenceDubbing = 0;
        record.m2psDifferenceInfo.executesDifferenceDubbing = 0;
    }
    DifferenceInfo* half = acsr_api::DubbingHalf(&record, kind);
    if (half == nullptr) return ReturnError(INT_ERCD_INTERNAL, apiCode, __LINE__);
    std::memcpy(record.AviFileId, key.name, sizeof record.AviFileId);
    dub_store(key, dataFlag, data, half);
    if ((r = m_pFlashIf->UpdateDifferenceDubbingInfo(slot, &record)) != 0) return ReturnError(r, apiCode, __LINE__);
    return 0;
}

// The kind's newest content.
uint32_t CS_AviAcsr::UpdateDifferenceDubbingInfo(uint32_t slot, uint32_t kind) {
    constexpr uint32_t api = kDubbingApiUpdate;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    avi_ResumeKey key{};
    if ((r = avi_edit_GetLastResumeKey(acsr_api::Editor(m_pEditor), kind, &key)) != 0)
        return acsr_api::Result(this, r, api, __LINE__);
    return WriteDubbingKey(api, slot, kind, key, 0, nullptr);
}

// The content that many scenes after the position (part from 1 for a divided M2PS content).
uint32_t CS_AviAcsr::SetDifferenceDubbingInfo(uint32_t slot, uint32_t kind, const CS_AviEntryPos* entryPosition,
                                              uint32_t part, uint32_t steps, uint8_t dataFlag,
                                              const uint8_t* data64) {
    constexpr uint32_t api = kDubbingApiSet;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    (DubEvent() << kind << entryPosition << part << steps << dub_ptr(data64)).Write(m_pLog, 4138);
    if (data64 == nullptr || entryPosition == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    avi_ResumeKey key{};
    if ((r = avi_edit_GetResumeKeyAt(acsr_api::Editor(m_pEditor), kind, &at, part, steps, &key)) != 0)
        return acsr_api::Result(this, r, api, __LINE__);
    return WriteDubbingKey(api, slot, kind, key, dataFlag, data64);
}

// Refused arguments are logged with all ones in place of the record's values.
uint32_t CS_AviAcsr::GetDifferenceDubbingList(uint32_t slot, uint32_t kind, uint8_t* nameMatch, uint32_t* remaining,
                                              CS_AviEntryPos* entryPosition, uint32_t* part, uint8_t* foundFlag,
                                              uint8_t* data64) {
    constexpr uint32_t api = kDubbingApiList;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (nameMatch == nullptr || remaining == nullptr || entryPosition == nullptr || part == nullptr ||
        foundFlag == nullptr || data64 == nullptr || !dub_kind(kind)) {
        (DubEvent() << kNone << kNone << kNone << kNone << kind).Write(m_pLog, 4115);
        (DubEvent() << kNone << kNone << kNone << kNone << kNone).Write(m_pLog, 4116);
        (DubEvent() << kNone << kNone)
            .Pointers({nameMatch, remaining, entryPosition, part, foundFlag})
            .Write(m_pLog, 4117);
        return acsr_api::Refuse(this, false, api, __LINE__);
    }
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    DifferenceDubbingInfo record{};
    if ((r = ReadDubbingRecord(api, slot, &record)) != 0) return r;
    const DifferenceInfo* half = acsr_api::DubbingHalf(&record, kind);
    avi_DateTime dateTime{};
    const avi_ResumeRecord resume = dub_record(record, *half, &dateTime);
    DubEvent key;
    for (int i = 0; i < 4; ++i) key << avi_be32(record.AviFileId + 4 * i);
    (key << kind).Write(m_pLog, 4115);
    (DubEvent() << uint32_t{resume.valid} << resume.entry << resume.keyHigh << resume.keyLow).Write(m_pLog, 4116);
    (DubEvent() << resume.duration << uint32_t{resume.stoppedInside})
        .Pointers({nameMatch, remaining, entryPosition, part, foundFlag})
        .Write(m_pLog, 4117);
    const CS_AviDateTime created = dub_time(dateTime);
    DumpDateTime(kRecordLevel, &created);
    avi_ResumePosition position{};
    r = avi_edit_GetResumePosition(acsr_api::Editor(m_pEditor), kind, &resume, &position);
    *nameMatch = position.nameMatch;
    *remaining = position.remaining;
    *part = position.part;
    *foundFlag = position.exact;
    if (r == 0) *entryPosition = CS_AviEntryPos{position.dateNumber, position.contentNumber};
    if (*foundFlag != 0) std::memcpy(data64, half->DubbingStartPoint, kDubbingDataSize);
    else std::memset(data64, 0, kDubbingDataSize);
    (DubEvent() << uint32_t{*nameMatch} << *remaining << entryPosition << *part << uint32_t{*foundFlag})
        .Write(m_pLog, 4118);
    return acsr_api::Result(this, r, api, __LINE__);
}

// ---- the content operations the accessor logs ------------------------------------------------

// The clip is registered at the current date-time in the zone of its creation date-time.
uint32_t CS_AviAcsr::WriteSubEntryTable184(uint32_t mplsNumber, uint32_t itemIndex, uint32_t duration,
                                           const void* clip, const void* profile, const void* marks, uint32_t value,
                                           uint32_t* contentEntry, CS_AviEntryPos* entryPosition,
                                           uint8_t* newDateFolder) {
    constexpr uint32_t api = kLoggedApiSubEntryTable;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    DubEvent before;
    before << mplsNumber << itemIndex << duration;
    before.Pointers({clip, profile, marks}) << value;
    before.Pointers({entryPosition}).Write(m_pLog, 4134);
    if (clip == nullptr || profile == nullptr || marks == nullptr || value == 0 || contentEntry == nullptr ||
        entryPosition == nullptr || newDateFolder == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    const avi_ClipDescription* description = static_cast<const avi_ClipDescription*>(clip);
    const CS_AviDateTime created = dub_time(description->creation), modified = dub_time(description->modification);
    DumpDateTime(kRecordLevel, &created);
    DumpDateTime(kRecordLevel, &modified);
    DumpAttributeRecord(kRecordLevel, profile);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    *contentEntry = 0;
    *newDateFolder = 0;
    *entryPosition = CS_AviEntryPos{0, 0};
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    now.td = description->creation.td;
    avi_ContentPosition at{};
    r = avi_edit_RegisterImportAVCHDContent(acsr_api::Editor(m_pEditor), mplsNumber, itemIndex, duration, &now,
                                            description, static_cast<const avi_Profile*>(profile),
                                            static_cast<const avi_MarkTable*>(marks), contentEntry, &at,
                                            newDateFolder);
    if (r == 0) *entryPosition = CS_AviEntryPos{at.dateNumber, at.contentNumber};
    (DubEvent() << entryPosition).Write(m_pLog, 4135);
    return acsr_api::Result(this, r, api, __LINE__);
}

uint32_t CS_AviAcsr::GetContentProfileInfo(const CS_AviEntryPos* entryPosition, uint32_t listKind, void* head,
                                           void* profile, void* streams) {
    constexpr uint32_t api = kLoggedApiProfileInfo;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (entryPosition == nullptr || head == nullptr || profile == nullptr || streams == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    r = avi_edit_GetContentProfileInfo(acsr_api::Editor(m_pEditor), listKind, &at, static_cast<avi_ContentHead*>(head),
                                       static_cast<avi_ProfileRecord*>(profile),
                                       static_cast<avi_StreamSummary*>(streams));
    const CS_AviDateTime* times = static_cast<const CS_AviDateTime*>(head);
    DumpDateTime(kRecordLevel, &times[0]);
    DumpDateTime(kRecordLevel, &times[1]);
    DumpAttributeRecord(kRecordLevel, profile);
    return acsr_api::Result(this, r, api, __LINE__);
}

// The marks themselves are not read here.
uint32_t CS_AviAcsr::ContentProfileRecords(uint32_t apiCode, uint32_t listKind, uint32_t kind,
                                           const CS_AviEntryPos* entryPosition, uint32_t partIndex, void* attribute,
                                           void* profile, void* thumbnail, void* markHeader, uint32_t count) {
    const uint32_t before = apiCode == kLoggedApiProfileRecords ? 4132 : 4130;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, apiCode);
    DubEvent call;
    call << kind << entryPosition << partIndex;
    (call.Pointers({attribute, profile, thumbnail, markHeader}) << count).Write(m_pLog, before);
    if (entryPosition == nullptr || attribute == nullptr || profile == nullptr || thumbnail == nullptr ||
        markHeader == nullptr || count == 0)
        return acsr_api::Refuse(this, false, apiCode, __LINE__);
    uint32_t r = m_mainState.CheckState(apiCode);
    if (r != 0) return r;
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    avi_ContentAttribute* record = static_cast<avi_ContentAttribute*>(attribute);
    r = avi_edit_GetContentAttribute(acsr_api::Editor(m_pEditor), listKind, kind, &at, partIndex, nullptr, record,
                                     static_cast<avi_ProfileRecord*>(profile),
                                     static_cast<avi_ThumbnailInfo*>(thumbnail),
                                     static_cast<avi_MarkHeaderInfo*>(markHeader));
    (DubEvent().Pointers({attribute, profile, thumbnail, markHeader}) << count).Write(m_pLog, before + 1);
    const CS_AviDateTime created = dub_time(record->creationDate), modified = dub_time(record->modificationDate);
    DumpDateTime(kRecordLevel, &created);
    DumpDateTime(kRecordLevel, &modified);
    DumpAttributeRecord(kRecordLevel, profile);
    return acsr_api::Result(this, r, apiCode, __LINE__);
}

uint32_t CS_AviAcsr::GetContentProfileRecords182(uint32_t kind, const CS_AviEntryPos* entryPosition, uint32_t partIndex,
                                                 void* attribute, void* profile, void* thumbnail, void* markHeader,
                                                 uint32_t count) {
    return ContentProfileRecords(kLoggedApiProfileRecords, kPlayLists, kind, entryPosition, partIndex, attribute,
                                 profile, thumbnail, markHeader, count);
}

uint32_t CS_AviAcsr::GetContentProfileRecords181(uint32_t kind, const CS_AviEntryPos* entryPosition, uint32_t partIndex,
                                                 void* attribute, void* profile, void* thumbnail, void* markHeader,
                                                 uint32_t count) {
    return ContentProfileRecords(kLoggedApiProfileRecordsShort, kDateFolders, kind, entryPosition, partIndex,
                                 attribute, profile, thumbnail, markHeader, count);
}

// The editor's growth estimate under its three numbers (102, 87 and 86 for the codes 180, 179
// and 178); 179 and 178 log their values and outputs around the call, 180 nothing of its own.
uint32_t CS_AviAcsr::IndexFileCapacity(uint32_t apiCode, uint32_t contents, uint32_t propContents,
                                       uint32_t* origGrowth, uint32_t* bkupGrowth, uint32_t* thumbGrowth) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, apiCode);
    const bool logged = apiCode != kLoggedApiCapacity180;
    if (logged) {
        DubEvent values;
        values << contents;
        if (apiCode == kLoggedApiCapacity179) values << propContents;
        values.Pointers({origGrowth, bkupGrowth, thumbGrowth}).Write(m_pLog, 4126);
    }
    if (origGrowth == nullptr || bkupGrowth == nullptr || thumbGrowth == nullptr)
        return acsr_api::Refuse(this, false, apiCode, __LINE__);
    uint32_t r = m_mainState.CheckState(apiCode);
    if (r != 0) return r;
    avi_AVIndexEditor* editor = acsr_api::Editor(m_pEditor);
    switch (apiCode) {
    case kLoggedApiCapacity180: r = avi_edit_GetFileGrowth(editor, contents, origGrowth, bkupGrowth, thumbGrowth); break;
    case kLoggedApiCapacity179:
        r = avi_edit_GetFileGrowthFor(editor, contents, propContents, origGrowth, bkupGrowth, thumbGrowth);
        break;
    default: r = avi_edit_GetFileGrowthAlt(editor, contents, origGrowth, bkupGrowth, thumbGrowth); break;
    }
    if (logged) (DubEvent() << *origGrowth << *bkupGrowth << *thumbGrowth).Write(m_pLog, 4127);
    return acsr_api::Result(this, r, apiCode, __LINE__);
}

uint32_t CS_AviAcsr::GetIndexFileCapacity180(uint32_t contents, uint32_t* origGrowth, uint32_t* bkupGrowth,
                                             uint32_t* thumbGrowth) {
    return IndexFileCapacity(kLoggedApiCapacity180, contents, 0, origGrowth, bkupGrowth, thumbGrowth);
}

uint32_t CS_AviAcsr::GetIndexFileCapacity179(uint32_t thumbContents, uint32_t propContents, uint32_t* origGrowth,
                                             uint32_t* bkupGrowth, uint32_t* thumbGrowth) {
    return IndexFileCapacity(kLoggedApiCapacity179, thumbContents, propContents, origGrowth, bkupGrowth, thumbGrowth);
}

uint32_t CS_AviAcsr::GetIndexFileCapacity178(uint32_t contents, uint32_t* origGrowth, uint32_t* bkupGrowth,
                                             uint32_t* thumbGrowth) {
    return IndexFileCapacity(kLoggedApiCapacity178, contents, 0, origGrowth, bkupGrowth, thumbGrowth);
}

uint32_t CS_AviAcsr::GetContentAccessInfo177(const CS_AviEntryPos* entryPosition, uint32_t partIndex,
                                             uint32_t pathLength, char* path, uint64_t* size, void* summary,
                                             void* stream, uint32_t* entry, uint32_t* seamless2, uint8_t* nextExists,
                                             CS_AviEntryPos* next, uint32_t* nextEntry, uint32_t* nextScene) {
    constexpr uint32_t api = kLoggedApiAccessInfo;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    (DubEvent() << entryPosition << partIndex << pathLength << dub_ptr(path)).Write(m_pLog, 4121);
    DubEvent().Pointers({size, summary, stream, entry, seamless2}).Write(m_pLog, 4122);
    DubEvent().Pointers({nextExists, next, nextEntry, nextScene}).Write(m_pLog, 4123);
    if (entryPosition == nullptr || path == nullptr || size == nullptr || summary == nullptr || stream == nullptr ||
        entry == nullptr || seamless2 == nullptr || nextExists == nullptr || next == nullptr ||
        nextEntry == nullptr || nextScene == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    avi_ContentPosition after{};
    r = avi_edit_GetStreamAttributesAndNext(acsr_api::Editor(m_pEditor), &at, partIndex, pathLength, path, size,
                                            static_cast<avi_ProfileSummary*>(summary),
                                            static_cast<avi_StreamAttr*>(stream), entry, seamless2, nextExists,
                                            &after, nextEntry, nextScene);
    if (r == 0) *next = CS_AviEntryPos{after.dateNumber, after.contentNumber};
    (DubEvent() << dub_high(*size) << static_cast<uint32_t>(*size) << *entry << seamless2[0] << seamless2[1])
        .Write(m_pLog, 4124);
    (DubEvent() << uint32_t{*nextExists} << next << *nextEntry << *nextScene).Write(m_pLog, 4125);
    DumpRangeWords(kRecordLevel, summary);
    DumpRangeRecord(kRecordLevel, stream);
    return acsr_api::Result(this, r, api, __LINE__);
}

uint32_t CS_AviAcsr::GetContentReferences176(const CS_AviEntryPos* entryPosition, uint32_t* markNumber,
                                             uint8_t* nextExists, CS_AviEntryPos* next, uint32_t* nextMarkNumber) {
    constexpr uint32_t api = kLoggedApiReferences;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    (DubEvent() << entryPosition).Pointers({markNumber, nextExists, next, nextMarkNumber}).Write(m_pLog, 4119);
    if (entryPosition == nullptr || markNumber == nullptr || nextExists == nullptr || next == nullptr ||
        nextMarkNumber == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    avi_ContentPosition after{};
    r = avi_edit_GetNextAvchdContent(acsr_api::Editor(m_pEditor), &at, markNumber, nextExists, &after, nextMarkNumber);
    if (r == 0) *next = CS_AviEntryPos{after.dateNumber, after.contentNumber};
    (DubEvent() << *markNumber << uint32_t{*nextExists} << next << *nextMarkNumber).Write(m_pLog, 4120);
    return acsr_api::Result(this, r, api, __LINE__);
}

uint32_t CS_AviAcsr::ContentAccessInfo(uint32_t apiCode, uint32_t listKind, const CS_AviEntryPos* entryPosition,
                                       uint32_t partIndex, uint32_t pathLength, char* path, uint64_t* size,
                                       void* summary, void* stream, uint32_t* entry, uint32_t* seamless2) {
    const uint32_t before = apiCode == kLoggedApiAccessInfo174 ? 4112 : 4105;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, apiCode);
    (DubEvent() << entryPosition << partIndex << pathLength << dub_ptr(path)).Write(m_pLog, before);
    DubEvent().Pointers({size, summary, stream, entry, seamless2}).Write(m_pLog, before + 1);
    if (entryPosition == nullptr || path == nullptr || size == nullptr || summary == nullptr || stream == nullptr ||
        entry == nullptr || seamless2 == nullptr)
        return acsr_api::Refuse(this, false, apiCode, __LINE__);
    uint32_t r = m_mainState.CheckState(apiCode);
    if (r != 0) return r;
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    r = avi_edit_GetStreamAttributes(acsr_api::Editor(m_pEditor), listKind, &at, partIndex, pathLength, path, size,
                                     static_cast<avi_ProfileSummary*>(summary), static_cast<avi_StreamAttr*>(stream),
                                     entry, seamless2);
    (DubEvent() << dub_high(*size) << static_cast<uint32_t>(*size) << *entry << seamless2[0] << seamless2[1])
        .Write(m_pLog, before + 2);
    DumpRangeWords(kRecordLevel, summary);
    DumpRangeRecord(kRecordLevel, stream);
    return acsr_api::Result(this, r, apiCode, __LINE__);
}

uint32_t CS_AviAcsr::GetContentAccessInfo174(const CS_AviEntryPos* entryPosition, uint32_t partIndex,
                                             uint32_t pathLength, char* path, uint64_t* size, void* summary,
                                             void* stream, uint32_t* entry, uint32_t* seamless2) {
    return ContentAccessInfo(kLoggedApiAccessInfo174, kPlayLists, entryPosition, partIndex, pathLength, path, size,
                             summary, stream, entry, seamless2);
}

uint32_t CS_AviAcsr::GetContentAccessInfo171(const CS_AviEntryPos* entryPosition, uint32_t partIndex,
                                             uint32_t pathLength, char* path, uint64_t* size, void* summary,
                                             void* stream, uint32_t* entry, uint32_t* seamless2) {
    return ContentAccessInfo(kLoggedApiAccessInfo171, kDateFolders, entryPosition, partIndex, pathLength, path, size,
                             summary, stream, entry, seamless2);
}

uint32_t CS_AviAcsr::ContentFiles(uint32_t apiCode, uint32_t listKind, const CS_AviEntryPos* entryPosition,
                                  uint32_t* partCount, uint32_t* state) {
    const uint32_t before = apiCode == kLoggedApiContentFiles173 ? 4110 : 4103;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, apiCode);
    (DubEvent() << entryPosition).Pointers({partCount, state}).Write(m_pLog, before);
    if (entryPosition == nullptr || partCount == nullptr || state == nullptr)
        return acsr_api::Refuse(this, false, apiCode, __LINE__);
    uint32_t r = m_mainState.CheckState(apiCode);
    if (r != 0) return r;
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    r = avi_edit_GetM2psPartCount(acsr_api::Editor(m_pEditor), listKind, &at, partCount, state);
    (DubEvent() << *partCount << *state).Write(m_pLog, before + 1);
    return acsr_api::Result(this, r, apiCode, __LINE__);
}

uint32_t CS_AviAcsr::CheckContentFiles173(const CS_AviEntryPos* entryPosition, uint32_t* partCount, uint32_t* state) {
    return ContentFiles(kLoggedApiContentFiles173, kPlayLists, entryPosition, partCount, state);
}

uint32_t CS_AviAcsr::CheckContentFiles170(const CS_AviEntryPos* entryPosition, uint32_t* partCount, uint32_t* state) {
    return ContentFiles(kLoggedApiContentFiles170, kDateFolders, entryPosition, partCount, state);
}

// The read-only flag comes through a byte of its own, copied out on success.
uint32_t CS_AviAcsr::GetContentFilePath(const CS_AviEntryPos* entryPosition, uint32_t pathLength, char* path,
                                        uint32_t* state, uint32_t* readOnly) {
    constexpr uint32_t api = kLoggedApiFilePath;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    (DubEvent() << entryPosition << pathLength).Pointers({path, state, readOnly}).Write(m_pLog, 4108);
    if (entryPosition == nullptr || path == nullptr || state == nullptr || readOnly == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    uint8_t flag = 0;
    r = avi_edit_GetDcfContentPath(acsr_api::Editor(m_pEditor), &at, pathLength, path, state, &flag);
    if (r == 0) *readOnly = flag;
    (DubEvent() << *state << *readOnly).Write(m_pLog, 4109);
    return acsr_api::Result(this, r, api, __LINE__);
}
