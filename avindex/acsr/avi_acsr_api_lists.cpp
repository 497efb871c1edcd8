// The accessor's API over the index's folders, the date lists of the categories and the
// contents found by position, offset or as the last of a category: the date folders' times
// and items, the group and collection folders a content lies in, the collection folders of a
// group, the merges of contents and dates across categories and folders, and the medium's
// AV index folder name. Each method writes its call record, passes the gate (some check
// their arguments before it), refuses its missing arguments and hands the rest to its editor
// operation, whose failure comes back converted. A missing argument is refused without a
// console message.
#include "avindex/acsr/avi_acsr_api_frame.h"
#include "avindex/agent/avi_repairer.h"

namespace {

// A method passes its one number to the call record, to the gate and to the refusal or converted
// result, so a changed value also changes what the gate is asked. Numbers are not unique to a
// method: GetLastContent and GetLastContentTime share 238, and GetFolderName goes by 207 through
// GetFolderTagRecord.
enum : uint32_t {
    kListsApiDateListAcross = 197,
    kListsApiDateContentsAcross = 198,
    kListsApiCollectionFolderTime = 203,
    kListsApiCollectionFolderItem5 = 205,
    kListsApiFolderTagRecord = 207,
    kListsApiGroupCollections = 210,
    kListsApiContentCollectionCount = 211,
    kListsApiContentCollections = 212,
    kListsApiMergedFolderCount = 213,
    kListsApiMergedFolderContents = 214,
    kListsApiNewestFolderContent = 215,
    kListsApiAviFolderName = 218,
    kListsApiDateFolderItem5 = 220,
    kListsApiContentGroupCount = 222,
    kListsApiContentGroups = 223,
    kListsApiGroupMemberCount = 224,
    kListsApiContentCount = 225,
    kListsApiBeginMerged = 227,
    kListsApiNextMerged = 228,
    kListsApiEndMerged = 229,
    kListsApiEngineState232 = 232,
    kListsApiEditorState235 = 235,
    kListsApiDateFolderTimes = 236,
    kListsApiLastContent = 238,
    kListsApiContentAtOffset = 239,
    kListsApiPrevUnlisted = 241,
};

// Eight characters, so GetAviFolderName needs a name length of 9 to give it whole. A length of 8
// leaves room for seven and gives "AVF_INF".
constexpr char kListsAviFolderName[] = "AVF_INFO";
// The time zone of a date record the accessor hands back: none.
constexpr int16_t kListsNoTimeZone = static_cast<int16_t>(0x8000);

// The date of a date-time record in the editor's form; no record, no date.
struct ListsDay {
    // Only year, month and day are taken over; the time and the zone of the record play no part in
    // a look-up by day.
    explicit ListsDay(const CS_AviDateTime* dateTime) {
        if (dateTime == nullptr) return;
        day = avi_Date{dateTime->year, dateTime->month, dateTime->day};
        // The pointer aims into this same object. A copied ListsDay would still point at the day
        // of the one it was copied from, so keep it a local that outlives the editor call and hand
        // on only the pointer.
        given = &day;
    }
    // Zeroed even without a record, but nobody sees that zero date through the pointer, which then
    // stays null and tells the editor that no day was given.
    avi_Date day{};
    const avi_Date* given = nullptr;
};

// A text copied into a buffer of the length, at most the length less one characters, and
// terminated; a length below 2 gives the empty text.
void lists_copy_text(const char* text, uint32_t length, char* buffer) {
    // Declared outside the loop because the terminator goes where the copying stopped, whether the
    // text or the room ran out first.
    uint32_t i = 0;
    // With length 4 the text "ABCDE" stops at i = 3 and gives "ABC" and the terminator. With
    // length 0 or 1 nothing is copied, yet the terminator is still written, so the buffer must
    // hold at least one byte whatever the length says; GetAviFolderName refuses zero lengths
    // beforehand.
    for (; length >= 2 && i + 1 < length && text[i] != '\0'; ++i) buffer[i] = text[i];
    buffer[i] = '\0';
}

// The way back from the editor's form to the caller's, field by field; acsr_api::Position does the
// opposite for the positions coming in.
inline CS_AviEntryPos lists_position(const avi_ContentPosition& at) {
    return CS_AviEntryPos{at.dateNumber, at.contentNumber};
}

// Into the caller's record byte for byte: a record returned by value would leave its padding
// byte undefined, and these records end up stored whole (the private index's type records).
inline void lists_date_time(const avi_DateTime& dateTime, CS_AviDateTime* out) {
    // The assertion compares sizes only. The byte copy also relies on both records having the same
    // fields in the same order, so a field moved in one must be moved in the other.
    static_assert(sizeof(CS_AviDateTime) == sizeof(avi_DateTime));
    std::memcpy(out, &dateTime, sizeof *out);
}

}  // namespace

// ---- contents by position, offset or as the last of a category --------------------------

uint32_t CS_AviAcsr::FindPrevUnlistedContent(uint32_t category, const CS_AviEntryPos* position, uint32_t count,
                                             const uint32_t* idList, uint32_t* entryId,
                                             CS_AviDateTime* creationDateTime) {
    // The arguments are looked at before the gate here, so a call that has a missing argument and
    // also comes in the wrong state gets the refusal, not the gate's answer. Methods that begin
    // with acsr_api::Enter answer the other way round.
    constexpr uint32_t api = kListsApiPrevUnlisted;
    // The log is optional: without one the call goes on unrecorded.
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (position == nullptr || idList == nullptr || entryId == nullptr || creationDateTime == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    const avi_ContentPosition at = acsr_api::Position(position);
    // The editor writes the date into this local, and the caller's record is filled only after
    // success. The entry id has no such buffer: its pointer goes straight to the editor, so after
    // a failure its content is whatever the editor left there.
    avi_DateTime created{};
    r = avi_edit_FindPrevUnlistedContent(acsr_api::Editor(m_pEditor), category, &at, count, idList, entryId, &created);
    // Leaves before the date is copied, so a failed search does not touch the caller's creation
    // date.
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    lists_date_time(created, creationDateTime);
    return 0;
}

uint32_t CS_AviAcsr::GetContentAtOffset(uint32_t category, const CS_AviEntryPos* position, uint32_t offset,
                                        uint32_t* entryId, CS_AviEntryPos* position2, CS_AviDateTime* dateTime) {
    // Two positions are in play: the one given is where the offset starts from, and the one found
    // comes back in position2. The input is copied into the editor's form before the call, so both
    // pointers may name the same record.
    constexpr uint32_t api = kListsApiContentAtOffset;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (position == nullptr || entryId == nullptr || position2 == nullptr || dateTime == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    const avi_ContentPosition at = acsr_api::Position(position);
    // The found position and its date stay in locals until the editor succeeds; on failure neither
    // of the caller's two records is changed.
    avi_ContentPosition found{};
    avi_DateTime created{};
    r = avi_edit_GetContentAtOffset(acsr_api::Editor(m_pEditor), category, &at, offset, entryId, &found, &created);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    *position2 = lists_position(found);
    lists_date_time(created, dateTime);
    return 0;
}

// The editor's look-up in the editing mode, the repairer's in the repair mode, nothing in
// any other (the gate lets no such call through).
uint32_t CS_AviAcsr::GetLastContent(uint32_t category, uint8_t* foundFlag, CS_AviEntryPos* position,
                                    uint32_t* memberCount) {
    constexpr uint32_t api = kListsApiLastContent;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (foundFlag == nullptr || position == nullptr || memberCount == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    // The engines deliver an entry id and a creation date as well, but this method has no outputs
    // for them and drops both. GetLastContentTime is the one that hands them out.
    qmf_AviEntryId entry = 0;
    avi_ContentPosition at{};
    avi_DateTime created{};
    // The mode is read after the gate has accepted the call, and it decides which engine pointer
    // is used. Both engines fill the same locals, so the code after the switch need not know which
    // one answered.
    switch (m_mainState.GetState()) {
    case CS_AviMainState::EDITOR_MODE:
        r = avi_edit_GetLastContent(acsr_api::Editor(m_pEditor), category, foundFlag, &entry, &at, memberCount,
                                    &created);
        break;
    case CS_AviMainState::REPAIRER_MODE:
        r = avi_repair_GetLastContent(static_cast<avi_AVIndexRepairer*>(m_pRepairer), category, foundFlag, &entry,
                                      &at, memberCount, &created);
        break;
    // Returns before the position is written, so the caller's three outputs keep what they held
    // although the answer is 0.
    default: return 0;
    }
    *position = lists_position(at);
    // Success and failure both leave through here, after the position has been written. If an
    // engine fails without setting its position, the caller gets date number 0 and content number
    // 0 rather than the old values.
    return acsr_api::Result(this, r, api, __LINE__);
}

uint32_t CS_AviAcsr::GetLastContentTime(uint32_t category, uint32_t* entryId, CS_AviEntryPos* position,
                                        CS_AviDateTime* creationDateTime) {
    // Uses the same number as GetLastContent, so the two cannot be told apart by number in the
    // call record, and the gate is asked the same question for both.
    constexpr uint32_t api = kListsApiLastContent;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (entryId == nullptr || position == nullptr || creationDateTime == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    // The editor's call needs places for the found flag and the member count, but neither is
    // passed on. A caller who must know whether the category holds a content at all needs
    // GetLastContent.
    uint8_t found = 0;
    uint32_t members = 0;
    avi_ContentPosition at{};
    avi_DateTime created{};
    r = avi_edit_GetLastContent(acsr_api::Editor(m_pEditor), category, &found, entryId, &at, &members, &created);
    *position = lists_position(at);
    // Position and date are written before the result is looked at, unlike in
    // FindPrevUnlistedContent. After a failure they hold what the editor put in the locals, or
    // zeros, so the caller has to go by the returned value.
    lists_date_time(created, creationDateTime);
    return acsr_api::Result(this, r, api, __LINE__);
}

uint32_t CS_AviAcsr::GetContentCount(uint32_t category, uint32_t* count) {
    constexpr uint32_t api = kListsApiContentCount;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (count == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    const uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    // The count pointer goes to the editor as it is; no local stands between them, so this method
    // promises nothing about its content after a failure.
    return acsr_api::Result(this, avi_edit_GetContentCount(acsr_api::Editor(m_pEditor), category, count), api,
                            __LINE__);
}

// ---- probes of the engine's own gate ------------------------------------------------------

uint32_t CS_AviAcsr::CheckEditorState235() {
    constexpr uint32_t api = kListsApiEditorState235;
    // Enter does the call record and the gate in one step. It fits here because there is no
    // argument that would have to be checked between the two.
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // The answer is the whole result: the editor's verdict on its own state, converted like any
    // other result, with no output besides.
    return acsr_api::Result(this, avi_edit_CheckState249(acsr_api::Editor(m_pEditor)), api, __LINE__);
}

// The record is not passed on: each engine only asks its own gate (the editor of its
// function 245, the repairer of its function 101).
uint32_t CS_AviAcsr::CheckEngineState232(const void*) {
    constexpr uint32_t api = kListsApiEngineState232;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // Passing the accessor's gate does not settle the matter: the engine of the current mode is
    // then asked for its own opinion, and its refusal is what the caller gets.
    switch (m_mainState.GetState()) {
    case CS_AviMainState::EDITOR_MODE:
        return acsr_api::Result(this, avi_edit_CheckState245(acsr_api::Editor(m_pEditor)), api, __LINE__);
    case CS_AviMainState::REPAIRER_MODE:
        return acsr_api::Result(this, avi_repair_CheckEngineState(static_cast<avi_AVIndexRepairer*>(m_pRepairer)),
                                api, __LINE__);
    default: return 0;
    }
}

// ---- the cross-category merge -------------------------------------------------------------

uint32_t CS_AviAcsr::BeginMergedContents(uint32_t batchSize, uint32_t totalLimit, const void* categoryList,
                                         const void* startPositionList, uint32_t laneCount, void* array) {
    // First of three steps: this one sets up the merge, GetNextMergedContents is then called for
    // the batches, and EndMergedContents puts the editor back. The record array is given only
    // here, and the later calls bring no buffer of their own, so treat it as in use until the
    // merge is ended.
    constexpr uint32_t api = kListsApiBeginMerged;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    // The start positions are not among the required arguments: a null list passes this check and
    // reaches the editor as null. The lane count is not compared with anything here either, so the
    // lists must really hold that many entries.
    if (categoryList == nullptr || array == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    const uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    // The position list is reinterpreted in place, not converted entry by entry. With differing
    // sizes the editor would read the second entry from the wrong byte; equal field order is
    // needed too, and the assertion does not check that.
    static_assert(sizeof(CS_AviEntryPos) == sizeof(avi_ContentPosition));
    return acsr_api::Result(this,
                            avi_edit_BeginMergedContents(acsr_api::Editor(m_pEditor), batchSize, totalLimit,
                                                         static_cast<const uint32_t*>(categoryList),
                                                         static_cast<const avi_ContentPosition*>(startPositionList),
                                                         laneCount, static_cast<avi_MergeRecord*>(array)),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::GetNextMergedContents(uint32_t* count) {
    constexpr uint32_t api = kListsApiNextMerged;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (count == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    const uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    // Only the count travels with this call. Batch size, limit, categories and array were all
    // settled in BeginMergedContents, so a step makes sense only after a successful begin.
    return acsr_api::Result(this, avi_edit_GetNextMergedContents(acsr_api::Editor(m_pEditor), count), api, __LINE__);
}

// The editor back in its idle state.
uint32_t CS_AviAcsr::EndMergedContents() {
    constexpr uint32_t api = kListsApiEndMerged;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(this, avi_edit_ResetState(acsr_api::Editor(m_pEditor)), api, __LINE__);
}

// Refused only when every one of the date record, the lane list, the format list and the
// count output is missing, or when a list is asked for and not given.
uint32_t CS_AviAcsr::GetDateContentsAcrossCategories(const CS_AviDateTime* dateRecord, const void* laneList,
                                                     uint32_t laneCount, const void* acceptedFormatList,
                                                     uint32_t itsCount, uint32_t skipCount, uint32_t maximum,
                                                     uint8_t visibleOnlyFlag, uint32_t* count, void* idList) {
    constexpr uint32_t api = kListsApiDateContentsAcross;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    // The first four are joined by "and", so a single one of them is enough: with only the count
    // given the call goes on, and the other three reach the editor as null. The second half stands
    // on its own: a maximum of 10 without an id list is refused whatever else is given, while a
    // maximum of 0 needs no list.
    if ((dateRecord == nullptr && laneList == nullptr && acceptedFormatList == nullptr && count == nullptr) ||
        (maximum != 0 && idList == nullptr))
        return acsr_api::Refuse(this, false, api, __LINE__);
    const uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    // A named local, because the editor receives a pointer into it; it lives until the method
    // returns and so outlasts the call.
    const ListsDay day(dateRecord);
    return acsr_api::Result(
        this,
        avi_edit_GetDateContentsAcrossCategories(
            acsr_api::Editor(m_pEditor), day.given, static_cast<const avi_LaneRecord*>(laneList), laneCount,
            static_cast<const uint32_t*>(acceptedFormatList), itsCount, skipCount, maximum, visibleOnlyFlag, count,
            static_cast<qmf_AviEntryId*>(idList)),
        api, __LINE__);
}

// The editor delivers dates; each comes back as a date-time record of that day at midnight,
// of no time zone. The editor's records are widened in the caller's list from its end, so
// that none is overwritten before it is read.
uint32_t CS_AviAcsr::GetDateListAcrossCategories(const void* laneList, uint32_t laneCount,
                                                 const void* acceptedFormatList, uint32_t itsCount,
                                                 const CS_AviDateTime* fromDateRecord,
                                                 const CS_AviDateTime* toDateRecord, uint32_t maximum,
                                                 uint8_t visibleOnlyFlag, uint32_t* count,
                                                 CS_AviDateTime* dateRecordList) {
    // The caller's list serves twice: the editor first packs its shorter dates into the front of
    // it, then the loop below spreads them out into full records. No second buffer is needed, but
    // the order of reading and writing matters.
    constexpr uint32_t api = kListsApiDateListAcross;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if ((laneList == nullptr && acceptedFormatList == nullptr && fromDateRecord == nullptr &&
         toDateRecord == nullptr && count == nullptr) ||
        (maximum != 0 && dateRecordList == nullptr))
        return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    // Keeps the shared buffer sound: as a date is no larger than a record, room for the maximum of
    // records is also room for that many dates, and no widened entry starts before its own source.
    static_assert(sizeof(avi_Date) <= sizeof(CS_AviDateTime));
    const ListsDay from(fromDateRecord), to(toDateRecord);
    // Held locally because the caller's count is optional, while the widening needs the number in
    // any case.
    uint32_t delivered = 0;
    r = avi_edit_GetDateListAcrossCategories(acsr_api::Editor(m_pEditor), static_cast<const avi_LaneRecord*>(laneList),
                                             laneCount, static_cast<const uint32_t*>(acceptedFormatList), itsCount,
                                             from.given, to.given, maximum, visibleOnlyFlag, &delivered,
                                             reinterpret_cast<avi_Date*>(dateRecordList));
    // Stands before the test of the result, so a caller who asked for the count gets it on failure
    // too, then as 0 unless the editor had set it.
    if (count != nullptr) *count = delivered;
    // A failure leaves before the widening, so the list may then hold dates still in the editor's
    // packed form and must not be read as records.
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    // The list can be missing here only when the maximum is 0, as the check at the top refuses the
    // other case.
    if (dateRecordList != nullptr) {
        auto* bytes = reinterpret_cast<unsigned char*>(dateRecordList);
        // The smaller of the two numbers bounds the loop, so a delivered count above the maximum
        // cannot lead past the caller's list. Were a date 4 bytes and a record 10, three entries
        // would go: entry 2 from byte 8 to byte 20, entry 1 from 4 to 10, entry 0 in place.
        // Upwards, the first write would cover bytes 0 to 9 and destroy date 1 before it was read.
        // With none delivered the body does not run.
        for (uint32_t i = delivered < maximum ? delivered : maximum; i-- > 0;) {
            avi_Date day{};
            // The date is taken out into a local first, because for entry 0 source and target
            // begin at the same byte. Copying bytes also avoids reading the caller's records
            // through a pointer of another type.
            std::memcpy(&day, bytes + i * sizeof(avi_Date), sizeof day);
            // The zone comes first in the record, then the date, then three zeros for the time: 17
            // May 2024 becomes -32768, 2024, 5, 17, 0, 0, 0.
            const CS_AviDateTime record{kListsNoTimeZone, day.year, day.month, day.day, 0, 0, 0};
            std::memcpy(bytes + i * sizeof(CS_AviDateTime), &record, sizeof record);
        }
    }
    return 0;
}

// ---- date folders -------------------------------------------------------------------------

uint32_t CS_AviAcsr::GetDateFolderTimes(const CS_AviDateTime* dateRecord, CS_AviDateTime* dateTime) {
    constexpr uint32_t api = kListsApiDateFolderTimes;
    // Here the gate comes before the argument check, so a missing output in a wrong state is
    // answered with the gate's result and not with the refusal.
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (dateTime == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    // A missing date record is no error in this method: the editor then gets a null day.
    // GetDateFolderItem5 differs and refuses it.
    const ListsDay day(dateRecord);
    // One date-time is all the editor delivers, and it reaches the caller only after success.
    avi_DateTime earliest{};
    r = avi_edit_GetDateFolderTimes(acsr_api::Editor(m_pEditor), day.given, &earliest);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    lists_date_time(earliest, dateTime);
    return 0;
}

uint32_t CS_AviAcsr::GetDateFolderItem5(uint32_t category, const CS_AviDateTime* dateRecord, void* item5Record) {
    constexpr uint32_t api = kListsApiDateFolderItem5;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    // Since the date record is required, the day passed on below is never null. The item record is
    // untyped in the signature but filled as an avi_Item5Record, so the caller must provide room
    // for a whole one.
    if (dateRecord == nullptr || item5Record == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    const uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    const ListsDay day(dateRecord);
    return acsr_api::Result(this,
                            avi_edit_GetDateFolderItem5(acsr_api::Editor(m_pEditor), category, day.given,
                                                        static_cast<avi_Item5Record*>(item5Record)),
                            api, __LINE__);
}

// No engine: the accessor's own path prefix and separator. All five arguments are checked
// before the gate.
uint32_t CS_AviAcsr::GetAviFolderName(uint32_t bufferLength, uint32_t nameLength, char* rootPathBuffer,
                                      uint32_t* separatorCharacter, char* folderNameBuffer) {
    // The separator is stored into 32 bits by way of unsigned char; where plain char is signed, a
    // value such as 0x80 would otherwise arrive as 0xFFFFFF80 instead of 128.
    constexpr uint32_t api = kListsApiAviFolderName;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    // Zero lengths are refused along with the null pointers because the copying writes a
    // terminator even for length 0, which a buffer without room could not take.
    if (bufferLength == 0 || nameLength == 0 || rootPathBuffer == nullptr || separatorCharacter == nullptr ||
        folderNameBuffer == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    const uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    // One byte longer than the member and zeroed, so the text is terminated even when the prefix
    // fills its member to the last byte. Copying from the member directly could then run on into
    // whatever follows it.
    char prefix[sizeof m_prefix + 1] = {};
    std::memcpy(prefix, m_prefix, sizeof m_prefix);
    lists_copy_text(prefix, bufferLength, rootPathBuffer);
    *separatorCharacter = static_cast<unsigned char>(m_separator);
    // Each text is cut to its own length, and a cut is not reported: the method still answers 0,
    // so the caller must offer enough room to get the full names.
    lists_copy_text(kListsAviFolderName, nameLength, folderNameBuffer);
    return 0;
}

// ---- groups and collection folders --------------------------------------------------------

uint32_t CS_AviAcsr::GetGroupMemberCount(uint32_t groupKind, uint32_t* memberCount) {
    constexpr uint32_t api = kListsApiGroupMemberCount;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (memberCount == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    const uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    return acsr_api::Result(this, avi_edit_GetGroupMemberCount(acsr_api::Editor(m_pEditor), groupKind, memberCount),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::GetContentGroups(uint32_t contentEntryId, uint32_t startIndex, uint32_t count,
                                      uint8_t* arrayOfCount) {
    // The output is declared as bytes but handed on as group records. The count is one of records,
    // so a count of 3 needs three times the size of avi_GroupRecord, not 3 bytes. The array is
    // required even when the count is 0.
    constexpr uint32_t api = kListsApiContentGroups;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (arrayOfCount == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    const uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    return acsr_api::Result(this,
                            avi_edit_GetContentGroups(acsr_api::Editor(m_pEditor), contentEntryId, startIndex, count,
                                                      reinterpret_cast<avi_GroupRecord*>(arrayOfCount)),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::GetContentGroupCount(uint32_t entryId, uint32_t* v32BitValue) {
    // Gives the number a caller needs to size the array for GetContentGroups, or to step through
    // the groups with its start index.
    constexpr uint32_t api = kListsApiContentGroupCount;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (v32BitValue == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    const uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    return acsr_api::Result(this, avi_edit_GetEntryGroupCount(acsr_api::Editor(m_pEditor), entryId, v32BitValue), api,
                            __LINE__);
}

uint32_t CS_AviAcsr::GetNewestFolderContent(uint32_t folderCount, const void* groupCodeList,
                                            const void* collectionFolderList, const void* acceptedTypeList,
                                            uint32_t itsCount, uint32_t* entryId) {
    constexpr uint32_t api = kListsApiNewestFolderContent;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // The group codes and the collection folders are parallel lists that share the folder count:
    // entry i of one belongs with entry i of the other. Null lists are refused even when the
    // folder count is 0.
    if (groupCodeList == nullptr || collectionFolderList == nullptr || acceptedTypeList == nullptr ||
        entryId == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    return acsr_api::Result(this,
                            avi_edit_GetNewestFolderContent(acsr_api::Editor(m_pEditor), folderCount,
                                                            static_cast<const uint32_t*>(groupCodeList),
                                                            static_cast<const qmf_AviEntryId*>(collectionFolderList),
                                                            static_cast<const avi_LaneRecord*>(acceptedTypeList),
                                                            itsCount, entryId),
                            api, __LINE__);
}

// The count is needed only when a list is asked for.
uint32_t CS_AviAcsr::GetMergedFolderContents(uint32_t folderCount, const void* groupCodeList,
                                             const void* collectionFolderList, const void* acceptedTypeList,
                                             uint32_t itsCount, uint8_t withDateFlag, const void* acceptedFormatList,
                                             uint32_t itsCount2, uint32_t skipCount, uint32_t maximum,
                                             uint8_t visibleOnlyFlag, void* idList, uint32_t* count,
                                             uint8_t* stopFlag) {
    constexpr uint32_t api = kListsApiMergedFolderContents;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // Unlike in GetDateContentsAcrossCategories, the id list is required here even for a maximum
    // of 0; it is the count that may then be left out.
    if (groupCodeList == nullptr || collectionFolderList == nullptr || acceptedTypeList == nullptr ||
        acceptedFormatList == nullptr || idList == nullptr || stopFlag == nullptr ||
        (maximum != 0 && count == nullptr))
        return acsr_api::Refuse(this, false, api, __LINE__);
    // Two counts of the same type travel here: itsCount belongs to the accepted types, itsCount2
    // to the accepted formats. The compiler would not notice if they were swapped, so keep each
    // next to its list.
    return acsr_api::Result(
        this,
        avi_edit_GetMergedFolderContents(acsr_api::Editor(m_pEditor), folderCount,
                                         static_cast<const uint32_t*>(groupCodeList),
                                         static_cast<const qmf_AviEntryId*>(collectionFolderList),
                                         static_cast<const avi_LaneRecord*>(acceptedTypeList), itsCount, withDateFlag,
                                         static_cast<const uint32_t*>(acceptedFormatList), itsCount2, skipCount,
                                         maximum, visibleOnlyFlag, static_cast<qmf_AviEntryId*>(idList), count,
                                         stopFlag),
        api, __LINE__);
}

// The value is the caller's; the editor's count takes none.
uint32_t CS_AviAcsr::GetMergedFolderContentCount(uint32_t folderCount, const void* groupCodeList,
                                                 const void* collectionFolderList, const void* acceptedTypeList,
                                                 uint32_t itsCount, uint32_t, uint32_t* total) {
    // Takes the same folder and type lists as GetMergedFolderContents, but no formats and no
    // visible-only flag, so its total need not match what a call of that method with such filters
    // delivers.
    constexpr uint32_t api = kListsApiMergedFolderCount;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (groupCodeList == nullptr || collectionFolderList == nullptr || acceptedTypeList == nullptr ||
        total == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    return acsr_api::Result(
        this,
        avi_edit_GetMergedFolderContentCount(acsr_api::Editor(m_pEditor), folderCount,
                                             static_cast<const uint32_t*>(groupCodeList),
                                             static_cast<const qmf_AviEntryId*>(collectionFolderList),
                                             static_cast<const avi_LaneRecord*>(acceptedTypeList), itsCount, total),
        api, __LINE__);
}

uint32_t CS_AviAcsr::GetContentCollections(uint32_t contentEntryId, uint32_t startIndex, uint32_t count,
                                           uint8_t* arrayOfCount) {
    constexpr uint32_t api = kListsApiContentCollections;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (arrayOfCount == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    // As in GetContentGroups, the byte pointer really stands for records: the caller needs room
    // for count collection records, suitably aligned for them.
    auto* records = reinterpret_cast<avi_CollectionRecord*>(arrayOfCount);
    return acsr_api::Result(
        this, avi_edit_GetContentCollections(acsr_api::Editor(m_pEditor), contentEntryId, startIndex, count, records),
        api, __LINE__);
}

uint32_t CS_AviAcsr::GetContentCollectionCount(uint32_t contentEntryId, uint32_t* count) {
    // The counterpart of GetContentCollections, to be asked first when the array has to be sized.
    constexpr uint32_t api = kListsApiContentCollectionCount;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (count == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    return acsr_api::Result(this,
                            avi_edit_GetContentCollectionCount(acsr_api::Editor(m_pEditor), contentEntryId, count), api,
                            __LINE__);
}

// The folder list is needed only when the maximum asks for folders.
uint32_t CS_AviAcsr::GetGroupCollections(uint32_t groupCode, const void* acceptedFormatList, uint32_t itsCount,
                                         uint32_t skip, uint32_t maximum, uint8_t visibleOnlyFlag,
                                         uint32_t* deliveredCount, void* folderList, void* placeList) {
    constexpr uint32_t api = kListsApiGroupCollections;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // The delivered count is required even when no folders are asked for. The place list is left
    // out of the check, so a null one goes through to the editor as null.
    if (acceptedFormatList == nullptr || deliveredCount == nullptr || (maximum != 0 && folderList == nullptr))
        return acsr_api::Refuse(this, false, api, __LINE__);
    return acsr_api::Result(this,
                            avi_edit_GetGroupCollections(acsr_api::Editor(m_pEditor), groupCode,
                                                         static_cast<const uint32_t*>(acceptedFormatList), itsCount,
                                                         skip, maximum, visibleOnlyFlag, deliveredCount,
                                                         static_cast<qmf_AviEntryId*>(folderList),
                                                         static_cast<uint32_t*>(placeList)),
                            api, __LINE__);
}

// The body length comes back in 16 bits; the outputs but the body are optional.
uint32_t CS_AviAcsr::GetFolderTagRecord(uint32_t groupCode, uint32_t collectionFolderEntry, uint32_t bufferLength,
                                        uint32_t* codeClass, uint8_t* flag, uint16_t* bodyLength, void* bodyBuffer) {
    constexpr uint32_t api = kListsApiFolderTagRecord;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (bodyBuffer == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    // Locals take the editor's outputs because the caller may leave any of the three out. The
    // length also needs one for its width: the editor writes 32 bits, which would run over the
    // caller's 16-bit variable.
    uint32_t codeClassOut = 0, length = 0;
    uint8_t flagOut = 0;
    r = avi_edit_GetFolderTagRecord(acsr_api::Editor(m_pEditor), groupCode, collectionFolderEntry, bufferLength,
                                    &codeClassOut, &flagOut, &length, static_cast<uint8_t*>(bodyBuffer));
    // After a failure the class, the flag and the length of the caller stay unchanged. The body
    // does not share this protection, as the editor writes into the caller's buffer directly.
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    if (codeClass != nullptr) *codeClass = codeClassOut;
    if (flag != nullptr) *flag = flagOut;
    if (bodyLength != nullptr) *bodyLength = static_cast<uint16_t>(length);
    return 0;
}

uint32_t CS_AviAcsr::GetFolderName(uint32_t folderKind, uint32_t folderEntryIndex, uint32_t bufferSize,
                                   uint32_t* characterSetCode, uint8_t* flag, uint32_t* length, char* nameBuffer) {
    // This check runs before any call record is written, so a refusal here leaves no record of the
    // call. The name buffer is not tested because GetFolderTagRecord refuses a missing one itself.
    if (characterSetCode == nullptr || flag == nullptr || length == nullptr)
        return acsr_api::Refuse(this, false, kListsApiFolderTagRecord, __LINE__);
    // Bridges the widths: the inner method delivers 16 bits, the caller expects 32. Starting from
    // 0 makes the length come back as 0 when the inner call fails, while the character set and the
    // flag then keep their old values.
    uint16_t n = 0;
    // The call record, the gate and the conversion of the result all happen inside this call;
    // repeating them here would record the call twice. Nothing in this method terminates the name,
    // so its end is given by the length.
    const uint32_t r =
        GetFolderTagRecord(folderKind, folderEntryIndex, bufferSize, characterSetCode, flag, &n, nameBuffer);
    *length = n;
    return r;
}

uint32_t CS_AviAcsr::GetCollectionFolderItem5(uint32_t groupCode, uint32_t collectionFolderEntry, void* item5Record) {
    constexpr uint32_t api = kListsApiCollectionFolderItem5;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (item5Record == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    // The record is filled in place by the editor, without a local between, so it has to be a
    // whole avi_Item5Record and should be read only after success.
    return acsr_api::Result(this,
                            avi_edit_GetCollectionFolderItem5(acsr_api::Editor(m_pEditor), groupCode,
                                                              collectionFolderEntry,
                                                              static_cast<avi_Item5Record*>(item5Record)),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::GetCollectionFolderTime(uint32_t groupCode, uint32_t collectionFolderEntry,
                                             CS_AviDateTime* dateTime) {
    constexpr uint32_t api = kListsApiCollectionFolderTime;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (dateTime == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    // Filled by the editor and copied out only after success, so a failed look-up leaves the
    // caller's date-time as it was.
    avi_DateTime created{};
    r = avi_edit_GetCollectionFolderTime(acsr_api::Editor(m_pEditor), groupCode, collectionFolderEntry, &created);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    lists_date_time(created, dateTime);
    return 0;
}
