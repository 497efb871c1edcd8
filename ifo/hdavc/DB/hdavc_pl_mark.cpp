/*
 * Keeps a playlist's marks in two fixed-capacity tables and moves them to and from the file. The
 * first holds marks as packed big-endian records in one byte buffer, so its records transfer as a
 * single block, with a side index of the entry marks; the second holds extension records as
 * structs and transfers them field by field. Neither table touches the other, so the caller has to
 * add, insert and delete at the same index in both. FindMark needs the marks in (play item, time)
 * order, which is the caller's to keep.
 */
#include "ifo/hdavc/DB/hdavc_pl_mark.h"

#include <cstring>
#include <new>

#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace {
constexpr const char* kMarkExtSource = "./DB/hdAvcIfo_PlayListMarkExt";
}  // namespace

// ---- the mark table ----

hdAvcIfo_PlayListMark::hdAvcIfo_PlayListMark(hdAvcIfo_File* file, UInt32 capacity)
    : mp_file(file), m_capacity(0) {
    // The capacity is set only after both buffers exist, so a failure in either resize ends with
    // empty buffers, capacity 0 and kNoMemory in m_initResult. AddMark then answers kMarksFull.
    try {
        m_marks.resize(static_cast<size_t>(capacity) * kRecordSize);
        m_entryIndex.resize(capacity);
        m_capacity = capacity;
    } catch (const std::bad_alloc&) {
        m_marks.clear();
        m_entryIndex.clear();
        m_initResult = kNoMemory;
    }
}

void hdAvcIfo_PlayListMark::InitEntry(PlayListMarkEntry* e) {
    if (e != nullptr) *e = PlayListMarkEntry{0, kEntryMark, 0, 0, 0xFFFF, 0};
}

void hdAvcIfo_PlayListMark::Reset() {
    // Length 2 is the empty block: the two count bytes, without the 4-byte length field. Old
    // records stay in the buffer but lie beyond the count, where GetMark does not reach.
    m_count = 0;
    m_entryCount = 0;
    m_length = 2;
}

// No range check is made here; the callers have already held n against the count or taken it from
// the entry index.
void hdAvcIfo_PlayListMark::Decode(UInt32 n, PlayListMarkEntry* e) const {
    const UInt8* r = &m_marks[static_cast<size_t>(n) * kRecordSize];
    e->reserved = r[0];
    e->mark_type = r[1];
    e->ref_to_PlayItem_id = hdAvcIfo_Util::GetBE16(r + 2);
    e->mark_time_stamp = hdAvcIfo_Util::GetBE32(r + 4);
    e->entry_ES_PID = hdAvcIfo_Util::GetBE16(r + 8);
    e->duration = hdAvcIfo_Util::GetBE32(r + 10);
}

void hdAvcIfo_PlayListMark::Encode(UInt32 n, const PlayListMarkEntry& e) {
    UInt8* r = &m_marks[static_cast<size_t>(n) * kRecordSize];
    // The reserved byte is written as 0 whatever e holds, so a value read from a file lasts only
    // until its mark is set again.
    r[0] = 0;
    r[1] = e.mark_type;
    hdAvcIfo_Util::SetBE16(e.ref_to_PlayItem_id, r + 2);
    hdAvcIfo_Util::SetBE32(e.mark_time_stamp, r + 4);
    hdAvcIfo_Util::SetBE16(e.entry_ES_PID, r + 8);
    hdAvcIfo_Util::SetBE32(e.duration, r + 10);
}

// Negative when (item, time) lies before mark n, positive when after, 0 on a match. The play item
// decides first: (1, 500) against a mark at (2, 100) gives -1 although its time is larger.
int hdAvcIfo_PlayListMark::Compare(UInt16 item, UInt32 time, UInt32 n) const {
    const UInt8* r = &m_marks[static_cast<size_t>(n) * kRecordSize];
    UInt16 markItem = hdAvcIfo_Util::GetBE16(r + 2);
    UInt32 markTime = hdAvcIfo_Util::GetBE32(r + 4);
    if (item != markItem) return item < markItem ? -1 : 1;
    if (time != markTime) return time < markTime ? -1 : 1;
    return 0;
}

// Scanning upwards leaves the index ascending, which the binary search in GetEntryMarkNumber
// depends on. Whatever changes a type, the count or the order of records has to call this again.
void hdAvcIfo_PlayListMark::RebuildEntryIndex() {
    m_entryCount = 0;
    for (UInt32 i = 0; i < m_count && i < m_capacity; ++i)
        if (m_marks[static_cast<size_t>(i) * kRecordSize + 1] == kEntryMark)
            m_entryIndex[m_entryCount++] = static_cast<UInt16>(i);
}

UInt32 hdAvcIfo_PlayListMark::GetMark(UInt32 n, PlayListMarkEntry* e) const {
    if (e == nullptr || n >= m_count) return kBadArgument;
    Decode(n, e);
    return 0;
}

UInt32 hdAvcIfo_PlayListMark::SetMark(UInt32 n, const PlayListMarkEntry* e) {
    // The bound is the capacity, not the count: a slot at or past the count may be written, but it
    // is not counted and GetMark refuses it.
    if (e == nullptr || n >= m_capacity) return kBadArgument;
    Encode(n, *e);
    RebuildEntryIndex();
    return 0;
}

UInt32 hdAvcIfo_PlayListMark::AddMark(const PlayListMarkEntry* e, UInt32* index) {
    // Fullness is tested first, so a full table answers kMarksFull even for a null entry.
    if (m_count >= m_capacity) return kMarksFull;
    if (e == nullptr) return kBadArgument;
    Encode(m_count, *e);
    if (index != nullptr) *index = m_count;
    ++m_count;
    m_length = GetLength(m_count);
    RebuildEntryIndex();
    return 0;
}

UInt32 hdAvcIfo_PlayListMark::InsertMark(UInt32 n, const PlayListMarkEntry* e) {
    if (m_count >= m_capacity) return kMarksFull;
    // n has to name an existing mark; placing one at the end is left to AddMark, and an empty
    // table refuses an insert.
    if (e == nullptr || n >= m_count) return kBadArgument;
    UInt8* at = &m_marks[static_cast<size_t>(n) * kRecordSize];
    // The ranges overlap, hence memmove. With 3 marks and n = 1, records 1 and 2 go to slots 2 and
    // 3; the capacity test above guarantees that slot 3 exists.
    std::memmove(at + kRecordSize, at, static_cast<size_t>(m_count - n) * kRecordSize);
    Encode(n, *e);
    ++m_count;
    m_length = GetLength(m_count);
    RebuildEntryIndex();
    return 0;
}

UInt32 hdAvcIfo_PlayListMark::DeleteMark(UInt32 n) {
    if (n >= m_count) return kBadArgument;
    UInt8* at = &m_marks[static_cast<size_t>(n) * kRecordSize];
    // For the last mark the size is 0 and nothing moves; lowering the count is what removes it.
    std::memmove(at, at + kRecordSize, static_cast<size_t>(m_count - n - 1) * kRecordSize);
    --m_count;
    m_length = GetLength(m_count);
    RebuildEntryIndex();
    return 0;
}

// Rewrites the position in place, for the first match only. The record keeps its slot and type, so
// the entry index stays right, but the new position must fit between its neighbours for FindMark
// to work afterwards.
UInt32 hdAvcIfo_PlayListMark::MoveMark(UInt16 item, UInt32 time, UInt16 newItem, UInt32 newTime) {
    for (UInt32 i = 0; i < m_count; ++i) {
        if (Compare(item, time, i) != 0) continue;
        UInt8* r = &m_marks[static_cast<size_t>(i) * kRecordSize];
        hdAvcIfo_Util::SetBE16(newItem, r + 2);
        hdAvcIfo_Util::SetBE32(newTime, r + 4);
        break;
    }
    return 0;
}

// Binary search that also answers for positions without a mark: between two marks it gives the
// earlier one, before all marks 0, after all the last. exact matters only on a match, where 0 asks
// for the mark before it. With marks at 10, 20 and 30 on one item, time 25 gives index 1; time 20
// gives 1, or 0 when exact is 0. Among equal marks the one the halving meets first counts as the
// match.
UInt32 hdAvcIfo_PlayListMark::FindMark(UInt32 exact, UInt16 item, UInt32 time, Int32* index) const {
    if (index == nullptr) return kBadArgument;
    if (m_count == 0) return kNoEntry;
    *index = -1;
    Int32 lo = 0;
    Int32 hi = m_count - 1;
    while (lo <= hi) {
        Int32 mid = (lo + hi) / 2;
        if (Compare(item, time, static_cast<UInt32>(mid)) == 0) {
            *index = (exact == 0 && mid > 0) ? mid - 1 : mid;
            return 0;
        }
        // Both ends are tested on each pass, so beyond these two tests the position lies within lo
        // to hi. For time 25 in the example, the second pass has lo = hi = 2, sees 25 < 30 and
        // answers lo - 1 = 1.
        if (Compare(item, time, static_cast<UInt32>(lo)) < 0) {
            *index = lo > 0 ? lo - 1 : 0;
            return 0;
        }
        if (Compare(item, time, static_cast<UInt32>(hi)) > 0) {
            *index = hi;
            return 0;
        }
        if (lo == hi) return kNoEntry;
        if (Compare(item, time, static_cast<UInt32>(mid)) > 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return kNoEntry;
}

// k counts entry marks only; the side index turns it into a slot of the whole table.
UInt32 hdAvcIfo_PlayListMark::GetEntryMark(UInt32 k, PlayListMarkEntry* e) const {
    if (e == nullptr || k >= m_entryCount) return kBadArgument;
    Decode(m_entryIndex[k], e);
    e->reserved = 0;
    return 0;
}

UInt32 hdAvcIfo_PlayListMark::GetEntryMarkIndex(UInt32 k, UInt32* index) const {
    if (index == nullptr || k >= m_entryCount) return kBadArgument;
    *index = m_entryIndex[k];
    return 0;
}

UInt32 hdAvcIfo_PlayListMark::GetEntryMarkNumber(UInt32 n, UInt32* k) const {
    if (k == nullptr || n >= m_count) return kBadArgument;
    // Without this test an empty index would end below as entry mark 0.
    if (m_entryCount == 0) return kNoEntry;
    // The last entry mark whose position is at or below n.
    UInt32 lo = 0;
    UInt32 hi = m_entryCount;
    // Ends with lo as the number of index values at or below n. For entry marks at 0, 3 and 5 and
    // n = 4, lo becomes 2, then hi drops to 2, so k is 1. A mark ahead of the first entry mark
    // gets 0.
    while (lo < hi) {
        UInt32 mid = (lo + hi) / 2;
        if (m_entryIndex[mid] <= n)
            lo = mid + 1;
        else
            hi = mid;
    }
    *k = lo > 0 ? lo - 1 : 0;
    return 0;
}

UInt32 hdAvcIfo_PlayListMark::RwMarks(UInt32 mode) {
    if (mp_file == nullptr) return kBadArgument;
    // Length and count pass through locals, so a header that fails or claims too many marks leaves
    // the members and records as they were.
    UInt32 length = m_length;
    UInt16 count = m_count;
    if (mode == kWrite) {
        if (m_count > m_capacity) return kWriteOverCapacity;
        // Computed again from the count, so a length taken over from a read file is not written
        // back.
        length = GetLength(m_count);
    }
    Transfer t{*mp_file, mode};
    t.d32(&length).d16(&count);
    if (t.rc != 0) return t.rc;
    // Has to come before the records are read, since the count sizes the copy into m_marks.
    if (mode == kRead && count > m_capacity) return kOverCapacity;
    if (count > 0) t.bytes(m_marks.data(), kRecordSize * count);
    if (mode == kWrite) {
        m_length = length;
        return t.rc;
    }
    // A table that could not be read whole holds nothing.
    m_count = t.rc == 0 ? count : 0;
    m_length = t.rc == 0 ? length : 2;
    // The records came in as raw bytes, so the index is made from them here; after a failure the
    // count of 0 empties it too.
    RebuildEntryIndex();
    return t.rc;
}

// ---- the mark extension table ----

constexpr UInt16 hdAvcIfo_PlayListMarkExt::kFamilyModelCodes[2];

hdAvcIfo_PlayListMarkExt::hdAvcIfo_PlayListMarkExt(hdAvcIfo_File* file, const hdAvcIfo_Ver* ver, UInt32 capacity)
    : mp_file(file), mp_ver(ver), m_capacity(0) {
    // The capacity stays 0 when the allocation fails; Reset, GetLength and GetCount test for that.
    if (m_entries.Allocate(capacity))
        m_capacity = capacity;
    else
        m_initResult = kNoMemory;
}

void hdAvcIfo_PlayListMarkExt::InitEntry(PlayListMarkExtEntry* e) const {
    if (e == nullptr) return;
    // Everything is cleared first, then the defaults other than 0 are set. Without mp_ver the
    // maker and model codes stay 0. The time zone is encoded from a record with unknown hours.
    std::memset(e, 0, sizeof *e);
    if (mp_ver != nullptr) {
        e->maker_ID = mp_ver->GetMakerCode(hdAvcIfo_Ver::kPlayList, 0);
        e->mark_model_code = mp_ver->GetMakerCode(hdAvcIfo_Ver::kPlayList, 1);
    }
    e->ref_to_mark_thumbnail_index = 0xFFFF;
    hdAvcIfo_DbTimeUtil::TimeZoneRecord unknown{0, 0, 0, hdAvcIfo_Util::kUnknownHours};
    hdAvcIfo_DbTimeUtil::EncodeTimeZone(&e->time_zone, &unknown);
    e->mark_character_set = kCharacterSet;
    e->MakersInformation.marker = 0xFFFF;
    std::memset(e->TimeCode, 0xFF, sizeof e->TimeCode);
}

void hdAvcIfo_PlayListMarkExt::Reset() {
    if (m_capacity == 0) return;
    m_length = 2;
    m_count = 0;
}

// The bounds gate for the field setters and getters: a slot at or past the count gives null even
// when it lies within the capacity.
PlayListMarkExtEntry* hdAvcIfo_PlayListMarkExt::At(UInt32 n) { return n < m_count ? &m_entries[n] : nullptr; }
const PlayListMarkExtEntry* hdAvcIfo_PlayListMarkExt::At(UInt32 n) const {
    return n < m_count ? &m_entries[n] : nullptr;
}

// n is not checked here, and At would not do: AddEntry fills the slot at the count before raising
// the count, where At still gives null.
UInt32 hdAvcIfo_PlayListMarkExt::Fill(UInt32 n, const PlayListMarkExtEntry* source) {
    if (source != nullptr)
        m_entries[n] = *source;
    else
        InitEntry(&m_entries[n]);
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::AddEntry(UInt32* index, const PlayListMarkExtEntry* source) {
    if (m_count >= m_capacity) return kMarksFull;
    Fill(m_count, source);
    if (index != nullptr) *index = m_count;
    ++m_count;
    // GetSize includes the 4-byte length field, which the stored length leaves out.
    m_length = GetSize(m_count) - 4;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::InsertEntry(UInt32 n, const PlayListMarkExtEntry* source) {
    if (m_count >= m_capacity) return kMarksFull;
    if (n >= m_count) return kBadArgument;
    // The shift comes before the copy, so source must not point to a record of this table after n;
    // by then that slot holds its neighbour's data.
    std::memmove(&m_entries[n + 1], &m_entries[n], sizeof(PlayListMarkExtEntry) * (m_count - n));
    Fill(n, source);
    ++m_count;
    m_length = GetSize(m_count) - 4;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::DeleteEntry(UInt32 n) {
    if (n >= m_count) return kBadArgument;
    std::memmove(&m_entries[n], &m_entries[n + 1], sizeof(PlayListMarkExtEntry) * (m_count - n - 1));
    --m_count;
    m_length = GetSize(m_count) - 4;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::SetEntry(UInt32 n, const PlayListMarkExtEntry* source) {
    // As in SetMark, a slot at or past the count may be filled; GetEntry reaches it once SetCount
    // covers it.
    if (source == nullptr || n >= m_capacity) return kBadArgument;
    m_entries[n] = *source;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::GetEntry(UInt32 n, PlayListMarkExtEntry* destination) const {
    if (destination == nullptr) return kBadArgument;
    const PlayListMarkExtEntry* e = At(n);
    if (e == nullptr) return kNoEntry;
    *destination = *e;
    return 0;
}

// A setter works on a record below the count, a getter answers 0xa0810001 for a null
// output and 0xa0510002 beyond the count.
#define HDAVC_MARK_EXT_SET(n)                      \
    PlayListMarkExtEntry* e = At(n);               \
    if (e == nullptr) return kBadArgument
// Both macros declare e and expand to several statements, so a method uses one of them once,
// outside any unbraced condition.
#define HDAVC_MARK_EXT_GET(n, out)                 \
    if ((out) == nullptr) return kBadArgument;     \
    const PlayListMarkExtEntry* e = At(n);         \
    if (e == nullptr) return kNoEntry

UInt32 hdAvcIfo_PlayListMarkExt::SetMaker(UInt32 n, UInt16 makerId, UInt16 modelCode) {
    HDAVC_MARK_EXT_SET(n);
    e->maker_ID = makerId;
    e->mark_model_code = modelCode;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::GetMaker(UInt32 n, UInt16* makerId, UInt16* modelCode) const {
    // The macro tests one output, so the second is tested ahead of it.
    if (modelCode == nullptr) return kBadArgument;
    HDAVC_MARK_EXT_GET(n, makerId);
    *makerId = e->maker_ID;
    *modelCode = e->mark_model_code;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::SetPulldown(UInt32 n, UInt8 value) {
    HDAVC_MARK_EXT_SET(n);
    // RwEntry stores this in two bits, so larger values become 3 instead of being masked: 4 gives
    // 3, not 0.
    e->pulldown = value <= 2 ? value : 3;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::GetPulldown(UInt32 n, UInt8* value) const {
    HDAVC_MARK_EXT_GET(n, value);
    *value = e->pulldown;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::SetWriteProtect(UInt32 n, UInt8 flag) {
    HDAVC_MARK_EXT_SET(n);
    // Only the lowest bit counts, so a flag of 2 clears the protection.
    e->mark_write_protect_flag = flag & 1;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::GetWriteProtectFlag(UInt32 n, bool* isProtected) const {
    HDAVC_MARK_EXT_GET(n, isProtected);
    *isProtected = e->mark_write_protect_flag == 1;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::SetThumbnailIndex(UInt32 n, UInt16 value) {
    HDAVC_MARK_EXT_SET(n);
    e->ref_to_mark_thumbnail_index = value;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::GetThumbnailIndex(UInt32 n, UInt16* value) const {
    HDAVC_MARK_EXT_GET(n, value);
    *value = e->ref_to_mark_thumbnail_index;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::SetTimeZone(UInt32 n, const hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone) {
    if (zone == nullptr) return kBadArgument;
    HDAVC_MARK_EXT_SET(n);
    hdAvcIfo_DbTimeUtil::EncodeTimeZone(&e->time_zone, zone);
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::SetRecordTime(UInt32 n, const hdAvcIfo_DbTimeUtil::DateTimeRecord* time) {
    if (time == nullptr) return kBadArgument;
    HDAVC_MARK_EXT_SET(n);
    hdAvcIfo_DbTimeUtil::EncodeDateTime(e->record_time_and_date, time);
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::SetTimeInfo(UInt32 n, const hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone,
                                             const hdAvcIfo_DbTimeUtil::DateTimeRecord* time) {
    // The zone goes in first and its error ends the call; when SetRecordTime fails, the new zone
    // is already stored.
    UInt32 rc = SetTimeZone(n, zone);
    return rc != 0 ? rc : SetRecordTime(n, time);
}

UInt32 hdAvcIfo_PlayListMarkExt::GetTimeZone(UInt32 n, hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone) const {
    HDAVC_MARK_EXT_GET(n, zone);
    hdAvcIfo_DbTimeUtil::DecodeTimeZone(&e->time_zone, zone);
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::GetRecordTime(UInt32 n, hdAvcIfo_DbTimeUtil::DateTimeRecord* time) const {
    HDAVC_MARK_EXT_GET(n, time);
    hdAvcIfo_DbTimeUtil::DecodeDateTime(e->record_time_and_date, time);
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::SetName(UInt32 n, UInt8 characterSet, const char* text) {
    HDAVC_MARK_EXT_SET(n);
    // A null text stores an empty name. At most kNameSize bytes are taken and no terminator is
    // added, so mark_name_length is what ends a full name.
    size_t length = text == nullptr ? 0 : ::strnlen(text, kNameSize);
    e->mark_character_set = characterSet;
    e->mark_name_length = static_cast<UInt8>(length);
    std::memset(e->mark_name, 0, kNameSize);
    if (length > 0) std::memcpy(e->mark_name, text, length);
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::GetName(UInt32 n, MarkName* name) const {
    HDAVC_MARK_EXT_GET(n, name);
    name->characterSet = e->mark_character_set;
    name->length = e->mark_name_length;
    // The whole field is copied; name->length tells how much of it is text.
    std::memcpy(name->name, e->mark_name, kNameSize);
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::SetMakersInformation(UInt32 n, const MarkMakersInformation* block) {
    if (block == nullptr) return kBadArgument;
    HDAVC_MARK_EXT_SET(n);
    e->MakersInformation = *block;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::GetMakersInformation(UInt32 n, MarkMakersInformation* block) const {
    // An index beyond the count answers kBadArgument here, where the macro's getters answer
    // kNoEntry.
    if (block == nullptr || At(n) == nullptr) return kBadArgument;
    *block = At(n)->MakersInformation;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::GetReserved(UInt32 n, UInt8* bytes4) const {
    HDAVC_MARK_EXT_GET(n, bytes4);
    // After RwEntry the low three bits of byte 3 are 0 here; GetPulldown and GetWriteProtectFlag
    // give what they held.
    std::memcpy(bytes4, e->reserved, 4);
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::GetTimeCode(UInt32 n, UInt8* bytes4) const {
    HDAVC_MARK_EXT_GET(n, bytes4);
    std::memcpy(bytes4, e->TimeCode, 4);
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::GetReserved2(UInt32 n, UInt8* bytes2) const {
    HDAVC_MARK_EXT_GET(n, bytes2);
    std::memcpy(bytes2, e->reserved2, 2);
    return 0;
}

#undef HDAVC_MARK_EXT_SET
#undef HDAVC_MARK_EXT_GET

UInt32 hdAvcIfo_PlayListMarkExt::GetLength(UInt32* length) const {
    if (length == nullptr || m_capacity == 0) return kBadArgument;
    *length = m_length;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::GetCount(UInt16* count) const {
    if (count == nullptr || m_capacity == 0) return kBadArgument;
    *count = m_count;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::SetLength(UInt32 length) {
    m_length = length;
    return 0;
}

UInt32 hdAvcIfo_PlayListMarkExt::SetCount(UInt16 count) {
    // The count never claims more records than the table holds.
    if (count > m_capacity) return kBadArgument;
    // The length does not follow the count here; RwEntries computes it anew when writing.
    m_count = count;
    return 0;
}

// Sorts each record into one of four groups and answers 0 own, 1 related model, 2 other model of
// the same maker, 3 other maker. worst picks the highest group present, otherwise the lowest one
// counts. One own record beside one of another maker gives 3 with worst and 0 without. An empty
// table gives 0 either way.
UInt32 hdAvcIfo_PlayListMarkExt::CheckMakers(bool worst) const {
    bool other = false, own = false, related = false, otherModel = false;
    UInt16 makerId = mp_ver != nullptr ? mp_ver->GetMakerCode(hdAvcIfo_Ver::kPlayList, 0) : 0;
    // The low four bits of a model code are ignored, so codes that differ only there belong to one
    // family.
    UInt16 ownModel = mp_ver != nullptr ? mp_ver->GetMakerCode(hdAvcIfo_Ver::kPlayList, 1) & 0xfff0 : 0;
    UInt16 relatedModel = mp_ver != nullptr ? mp_ver->GetAltModelCode() & 0xfff0 : 0;
    for (UInt32 i = 0; i < m_count && !(other && own && related && otherModel); ++i) {
        const PlayListMarkExtEntry& e = m_entries[i];
        UInt16 family = e.mark_model_code & 0xfff0;
        // Without mp_ver there is nothing to compare with, so each record counts as another
        // maker's.
        if (mp_ver == nullptr || e.maker_ID != makerId)
            other = true;
        else if (family == ownModel || family == kFamilyModelCodes[0] || family == kFamilyModelCodes[1])
            own = true;
        else if (family == relatedModel)
            related = true;
        else
            otherModel = true;
    }
    if (worst) return other ? 3 : otherModel ? 2 : related ? 1 : 0;
    if (m_count == 0 || own) return 0;
    return related ? 1 : otherModel ? 2 : 3;
}

// The order of the transfers is the record's layout in the file. The fields add up to 42 bytes
// plus kNameSize, and GetSize has to agree, since the block length comes from it.
UInt32 hdAvcIfo_PlayListMarkExt::RwEntry(UInt32 mode, PlayListMarkExtEntry* e) {
    Transfer t{*mp_file, mode};
    t.d16(&e->maker_ID).d16(&e->mark_model_code);
    if (mode == kWrite) {
        UInt8 bits[4];
        std::memcpy(bits, e->reserved, 4);
        // Bits 1 and 2 carry the pulldown, bit 0 the write protection: pulldown 2 with the flag
        // set gives 2 << 1 | 1 = 5, and reading 5 gives 2 and 1 back. The merge is done in a copy,
        // leaving e->reserved without these bits.
        bits[3] = static_cast<UInt8>((bits[3] & ~7u) | (e->pulldown & 3u) << 1 | (e->mark_write_protect_flag & 1u));
        t.bytes(bits, 4);
    } else {
        t.bytes(e->reserved, 4);
        e->pulldown = static_cast<UInt8>(e->reserved[3] >> 1 & 3u);
        e->mark_write_protect_flag = static_cast<UInt8>(e->reserved[3] & 1u);
    }
    // Keeps the two fields as the only holders of these bits in memory, whichever way the record
    // went.
    e->reserved[3] = static_cast<UInt8>(e->reserved[3] & ~7u);
    MarkMakersInformation& m = e->MakersInformation;
    t.d16(&e->ref_to_mark_thumbnail_index).d8(&e->time_zone).bytes(e->record_time_and_date, 7);
    t.d8(&e->mark_character_set).d8(&e->mark_name_length).bytes(e->mark_name, kNameSize);
    t.d16(&m.marker).bytes(m.reserved1, 2).d32(&m.lsn).d16(&m.Offset).d16(&m.SectorCount).bytes(m.reserved2, 4);
    t.bytes(e->TimeCode, 4).bytes(e->reserved2, 2);
    // A name length read beyond its field is cut to the field.
    if (mode == kRead && e->mark_name_length > kNameSize) e->mark_name_length = kNameSize;
    return t.rc;
}

UInt32 hdAvcIfo_PlayListMarkExt::RwEntries(UInt32 mode) {
    if (mp_file == nullptr) return HDAVC_DB_LOGGED(kMarkExtSource, kBadArgument);
    UInt32 length = m_length;
    UInt16 count = m_count;
    if (mode == kWrite) length = GetSize(m_count) - 4;
    Transfer t{*mp_file, mode};
    t.d32(&length).d16(&count);
    if (t.rc != 0) return HDAVC_DB_LOGGED(kMarkExtSource, t.rc);
    // Refused before any record is touched, so the old table stays; the loop below would otherwise
    // run past the allocated entries.
    if (mode == kRead && count > m_capacity) return HDAVC_DB_LOGGED(kMarkExtSource, kOverCapacity);
    UInt32 rc = 0;
    // Stops at the first failing record. A read then drops the records already taken in, as the
    // count becomes 0 below.
    for (UInt32 i = 0; i < count && rc == 0; ++i) rc = RwEntry(mode, &m_entries[i]);
    if (mode == kRead) {
        m_count = rc == 0 ? count : 0;
        m_length = rc == 0 ? length : 2;
    } else {
        m_length = length;
    }
    return HDAVC_DB_LOGGED(kMarkExtSource, rc);
}
