/*
 * Keeps two blocks in memory and moves each between its members and the file through a single
 * ReadWrite, whose one sequence of field transfers serves both directions and so fixes the stored
 * layout. SetFile has to come first, since ReadWrite returns kBadArgument without a file. Setters
 * and the add and remove methods change memory only; their effect is stored by the next ReadWrite
 * in write mode. Lengths and packed bits are worked out from the members just before writing, and
 * title numbers are reassigned whenever the title list changes and again before each write.
 */
#include "ifo/hdavc/DB/hdavc_index_blocks.h"

#include <cstring>

#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace hdavc_index_blocks {
constexpr const char* kUiSource = "./DB/hdAvcIfo_UIAppInfo";
constexpr const char* kTableSource = "./DB/hdAvcIfo_TableOfPLs";
constexpr UInt32 kNamesFull = 0xa051000a;
// Returned for a name that is already present. The position is filled in as well, so a caller can
// tell this case from a real failure.
constexpr UInt32 kListed = 0xa051000c;
constexpr UInt8 kUiUnknownZone = 15 << 1;

bool AcceptedCharacterSet(UInt8 set) { return (set >= 1 && set <= 7) || set == 129 || (set >= 144 && set <= 153); }
}  // namespace hdavc_index_blocks

using namespace hdavc_index_blocks;

// ---- UI application information ----

UInt32 hdAvcIfo_UIAppInfo::Initialize() {
    // Resets the content but leaves mp_file and mp_ver alone, so a block can be emptied and
    // refilled without being attached again. Without a version object both maker codes become 0.
    m_trailing.clear();
    m_length = kCreatedLength;
    m_makerId = mp_ver != nullptr ? mp_ver->GetMakerCode(hdAvcIfo_Ver::kIndex, 0) : 0;
    m_modelCode = mp_ver != nullptr ? mp_ver->GetMakerCode(hdAvcIfo_Ver::kIndex, 1) : 0;
    std::memset(m_product, 0, sizeof m_product);
    m_byte40 = m_byte41 = 0;
    m_flag1 = m_flag2 = m_writeProtect = 0;
    m_flag3 = 1;
    m_reference = 0xffff;
    m_timeZone = kUiUnknownZone;
    std::memset(m_dateTime, 0, sizeof m_dateTime);
    m_byte52 = 0;
    m_characterSet = kCharacterSet;
    m_nameLength = 0;
    std::memset(m_name, 0, sizeof m_name);
    return 0;
}

UInt32 hdAvcIfo_UIAppInfo::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr) return kBadArgument;
    mp_file = file;
    return 0;
}

UInt32 hdAvcIfo_UIAppInfo::SetVer(hdAvcIfo_Ver* ver) {
    // Only the pointer changes. Maker codes already stored stay as they are until Initialize,
    // SetMakerCodes or a read replaces them.
    if (ver == nullptr) return kBadArgument;
    mp_ver = ver;
    return 0;
}

UInt32 hdAvcIfo_UIAppInfo::ReadWrite(UInt32 mode) {
    if (mp_file == nullptr) return HDAVC_DB_LOGGED(kUiSource, kBadArgument);
    Transfer t{*mp_file, mode};
    UInt32 trailing = static_cast<UInt32>(m_trailing.size());
    if (mode == kWrite) {
        // The length excludes its own four bytes. The fixed 310 are 40 up to and including the
        // reference, 11 from the time zone to the name length, 255 for the name and 4 for the
        // trailing count; 10 trailing bytes would give 320.
        m_length = kCreatedLength + trailing;
        // The four flags share the low half of this byte, bits 3 to 0, while the high half goes
        // back as it was read. With flag 1 and flag 3 set and a high half of 0, the byte is 0x0a.
        m_byte41 = static_cast<UInt8>((m_byte41 & 0xf0) | (m_flag1 & 1) << 3 | (m_flag2 & 1) << 2 | (m_flag3 & 1) << 1 |
                                      (m_writeProtect & 1));
    }
    t.d32(&m_length).d16(&m_makerId).d16(&m_modelCode).bytes(m_product, 32).d8(&m_byte40).d8(&m_byte41);
    if (t.rc != 0) return HDAVC_DB_LOGGED(kUiSource, t.rc);
    if (mode == kRead) {
        m_flag1 = m_byte41 >> 3 & 1;
        m_flag2 = m_byte41 >> 2 & 1;
        m_flag3 = m_byte41 >> 1 & 1;
        m_writeProtect = m_byte41 & 1;
    }
    // Clears the flag bits in both modes, so the separate flag members stay the single source and
    // GetReserved shows just the upper four bits.
    m_byte41 &= 0xf0;
    t.d16(&m_reference).d8(&m_timeZone).bytes(m_dateTime, 7).d8(&m_byte52).d8(&m_characterSet).d8(&m_nameLength);
    t.bytes(m_name, sizeof m_name).d32(&trailing);
    if (t.rc != 0) return HDAVC_DB_LOGGED(kUiSource, t.rc);
    if (trailing == 0) {
        if (mode == kRead) m_trailing.clear();
        return 0;
    }
    // By this point the fixed fields have already been replaced, so after an error here the block
    // mixes new fields with the old trailing data and should not be used.
    if (mode == kRead) {
        // The trailing data cannot be longer than what is left of a 32-bit file.
        if (trailing > 0x1000000) return HDAVC_DB_LOGGED(kUiSource, kOverCapacity);
        // The buffer needs its full size before the transfer below, which reads straight into it.
        m_trailing.assign(trailing, 0);
    }
    return HDAVC_DB_LOGGED(kUiSource, t.bytes(m_trailing.data(), trailing).rc);
}

void hdAvcIfo_UIAppInfo::GetMakerCodes(UInt16* makerId, UInt16* modelCode) const {
    if (makerId != nullptr) *makerId = m_makerId;
    if (modelCode != nullptr) *modelCode = m_modelCode;
}

void hdAvcIfo_UIAppInfo::SetMakerCodes(UInt16 makerId, UInt16 modelCode) {
    m_makerId = makerId;
    m_modelCode = modelCode;
}

UInt32 hdAvcIfo_UIAppInfo::GetFlags(UInt8* flag1, UInt8* flag2, UInt8* flag3) const {
    if (flag1 == nullptr || flag2 == nullptr) return kBadArgument;
    *flag1 = m_flag1 == 1;
    *flag2 = m_flag2 == 1;
    if (flag3 != nullptr) *flag3 = m_flag3 == 1;
    return 0;
}

UInt32 hdAvcIfo_UIAppInfo::SetFlags(UInt8 flag1, UInt8 flag2, UInt8 flag3) {
    // Pass only 0 or 1: the values are stored as given, GetFlags tests for exactly 1, and writing
    // keeps just bit 0.
    m_flag1 = flag1;
    m_flag2 = flag2;
    m_flag3 = flag3;
    return 0;
}

UInt32 hdAvcIfo_UIAppInfo::SetTvSystemFlags(UInt32 tvSystem, UInt8 flag3) {
    return SetFlags(tvSystem == 0 ? 1 : 0, tvSystem == 0 ? 0 : 1, flag3);
}

UInt32 hdAvcIfo_UIAppInfo::GetWriteProtectFlag(UInt8* flag) const {
    if (flag == nullptr) return kBadArgument;
    *flag = m_writeProtect & 1;
    return 0;
}

UInt32 hdAvcIfo_UIAppInfo::SetWriteProtectFlag(UInt8 flag) {
    m_writeProtect = flag & 1;
    return 0;
}

UInt32 hdAvcIfo_UIAppInfo::GetReference(UInt16* value) const {
    if (value == nullptr) return kBadArgument;
    *value = m_reference;
    return 0;
}

UInt32 hdAvcIfo_UIAppInfo::SetRecordTime(const hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone,
                                         const hdAvcIfo_DbTimeUtil::DateTimeRecord* time) {
    // Zone and time are held in their encoded form, the same bytes that ReadWrite transfers; the
    // getters decode them on each call.
    hdAvcIfo_DbTimeUtil::EncodeTimeZone(&m_timeZone, zone);
    hdAvcIfo_DbTimeUtil::EncodeDateTime(m_dateTime, time);
    return 0;
}

UInt32 hdAvcIfo_UIAppInfo::GetRecordDateTime(hdAvcIfo_DbTimeUtil::DateTimeRecord* time) const {
    if (time == nullptr) return kBadArgument;
    hdAvcIfo_DbTimeUtil::DecodeDateTime(m_dateTime, time);
    return 0;
}

UInt32 hdAvcIfo_UIAppInfo::GetTimeZone(hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone) const {
    if (zone == nullptr) return kBadArgument;
    hdAvcIfo_DbTimeUtil::DecodeTimeZone(&m_timeZone, zone);
    return 0;
}

UInt32 hdAvcIfo_UIAppInfo::SetHdavcName(UInt8 characterSet, const char* name) {
    if (name == nullptr || !AcceptedCharacterSet(characterSet)) return kBadArgument;
    m_characterSet = characterSet;
    // Capped at 255, so the length fits its byte and a name that fills the field needs no
    // terminator. Longer names are cut without an error.
    m_nameLength = static_cast<UInt8>(::strnlen(name, sizeof m_name));
    // Clearing first keeps the tail of a longer earlier name from being stored behind the new one.
    std::memset(m_name, 0, sizeof m_name);
    std::memcpy(m_name, name, m_nameLength);
    return 0;
}

UInt32 hdAvcIfo_UIAppInfo::GetHdavcName(UInt8* out257) const {
    if (out257 == nullptr) return kBadArgument;
    out257[0] = m_characterSet;
    out257[1] = m_nameLength;
    std::memcpy(out257 + 2, m_name, sizeof m_name);
    return 0;
}

UInt32 hdAvcIfo_UIAppInfo::CheckMaker() const {
    if (mp_ver == nullptr || m_makerId != mp_ver->GetMakerCode(hdAvcIfo_Ver::kIndex, 0)) return 3;
    // The low four bits of a model code are ignored, so 0x0437 counts as 0x0430 and matches the
    // family list. The alternative model is tested first and therefore gives 1 even if its family
    // is also listed as own.
    UInt16 family = m_modelCode & 0xfff0;
    if (family == (mp_ver->GetAltModelCode() & 0xfff0)) return 1;
    if (family == kFamilyModelCodes[0] || family == kFamilyModelCodes[1] ||
        family == (mp_ver->GetMakerCode(hdAvcIfo_Ver::kIndex, 1) & 0xfff0))
        return 0;
    return 2;
}

// ---- table of playlists ----

UInt32 hdAvcIfo_TableOfPLs::Initialize() {
    m_first.clear();
    m_top.clear();
    m_titles.clear();
    return 0;
}

UInt32 hdAvcIfo_TableOfPLs::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr) return kBadArgument;
    mp_file = file;
    return 0;
}

UInt32 hdAvcIfo_TableOfPLs::RwList(UInt32 mode, std::vector<NameEntry>& list) {
    Transfer t{*mp_file, mode};
    // Two bytes of count plus six per name, so three names give 20. A read overwrites this value
    // and then relies on the count alone.
    UInt32 length = 2 + 6 * static_cast<UInt32>(list.size());
    UInt16 count = static_cast<UInt16>(list.size());
    if (t.d32(&length).d16(&count).rc != 0) return HDAVC_DB_LOGGED(kTableSource, t.rc);
    // Tested before the list is resized, so an excessive count from the file never sets its size.
    if (count > kCapacity) return HDAVC_DB_LOGGED(kTableSource, kOverCapacity);
    if (mode == kRead) list.assign(count, {});
    for (NameEntry& e : list) {
        if (t.bytes(e.data(), 6).rc != 0) return HDAVC_DB_LOGGED(kTableSource, t.rc);
        // A rejected name ends the read with the list already at its full count and the entries
        // after it still zero.
        if (mode == kRead && !IsFolderLocalName(e.data(), 5)) return HDAVC_DB_LOGGED(kTableSource, kIllegalData);
    }
    return 0;
}

UInt32 hdAvcIfo_TableOfPLs::ReadWrite(UInt32 mode) {
    if (mp_file == nullptr) return HDAVC_DB_LOGGED(kTableSource, kBadArgument);
    // Has to precede the transfers so that the stored numbers match the present order. It also
    // replaces a number given through SetTitleOrdinal to a type 1 or type 2 title.
    if (mode == kWrite) Renumber();
    Transfer t{*mp_file, mode};
    // GetSize counts the length field itself, hence the 4 taken off. One first-playback name and
    // two titles make 18 + 6 + 20 = 44, stored as 40.
    UInt32 length = GetSize() - 4;
    if (t.d32(&length).rc != 0) return HDAVC_DB_LOGGED(kTableSource, t.rc);
    UInt32 rc;
    if ((rc = RwList(mode, m_first)) != 0 || (rc = RwList(mode, m_top)) != 0) return rc;
    UInt16 count = static_cast<UInt16>(m_titles.size());
    if (t.d16(&count).rc != 0) return HDAVC_DB_LOGGED(kTableSource, t.rc);
    // On reading, the limit covers all three lists together: 1 + 1 + 1999 names are refused
    // although each list alone would fit.
    if (count > kCapacity || (mode == kRead && count + m_first.size() + m_top.size() > kCapacity))
        return HDAVC_DB_LOGGED(kTableSource, kOverCapacity);
    if (mode == kRead) m_titles.assign(count, {});
    for (TitleEntry& e : m_titles) {
        // Type and flags share one byte, the type in the low two bits. Flags 0x80 with type 2 are
        // stored as 0x82 and split again on reading.
        UInt8 flags = static_cast<UInt8>(mode == kWrite ? (e.flags & 0xfc) | (e.type & 3) : 0);
        t.bytes(e.name, 5).d8(&flags);
        if (mode == kRead) e.type = flags & 3;
        e.flags = flags & 0xfc;
        t.bytes(e.bytes, 2).d16(&e.number);
        if (t.rc != 0) return HDAVC_DB_LOGGED(kTableSource, t.rc);
        if (mode == kRead && !IsFolderLocalName(e.name, 5)) return HDAVC_DB_LOGGED(kTableSource, kIllegalData);
    }
    return 0;
}

UInt32 hdAvcIfo_TableOfPLs::AddName(std::vector<NameEntry>& list, UInt32* position, const char* name) {
    // The capacity test comes first, so a full list answers kNamesFull even for a name it already
    // holds.
    if (list.size() >= kCapacity) return kNamesFull;
    if (name == nullptr || position == nullptr) return kBadArgument;
    UInt16 at = FindName(list, name);
    if (at != kNone) {
        *position = at;
        return kListed;
    }
    NameEntry e{};
    // Exactly five characters are copied and no terminator is needed; the sixth byte stays 0.
    std::memcpy(e.data(), name, 5);
    list.push_back(e);
    *position = static_cast<UInt32>(list.size() - 1);
    Renumber();
    return 0;
}

UInt32 hdAvcIfo_TableOfPLs::AddTitle(UInt32* position, const TitleRecord* record) {
    if (m_first.size() + m_top.size() + m_titles.size() >= kCapacity) return kNamesFull;
    if (position == nullptr || record == nullptr) return kBadArgument;
    UInt16 at = FindTitle(record->name);
    if (at != kNone) {
        *position = at;
        return kListed;
    }
    // A playlist already listed as first playback or top menu is not added as a title. There is no
    // title index to report, so the position is set to 0 and must not be used as one.
    if (FindName(m_first, record->name) != kNone || FindName(m_top, record->name) != kNone) {
        *position = 0;
        return kListed;
    }
    TitleEntry e{};
    std::memcpy(e.name, record->name, 5);
    e.type = record->type;
    e.number = record->number;
    m_titles.push_back(e);
    *position = static_cast<UInt32>(m_titles.size() - 1);
    // Replaces the number taken from the record if the title is of type 1 or 2.
    Renumber();
    return 0;
}

UInt32 hdAvcIfo_TableOfPLs::RemoveName(std::vector<NameEntry>& list, UInt32 n) {
    if (n >= list.size()) {
        Renumber();
        return kBadArgument;
    }
    list.erase(list.begin() + n);
    Renumber();
    return 0;
}

UInt32 hdAvcIfo_TableOfPLs::RemoveTitle(UInt32 n) {
    if (n >= m_titles.size()) {
        Renumber();
        return kBadArgument;
    }
    // Later titles move down by one, so indexes a caller obtained earlier may now point to another
    // title.
    m_titles.erase(m_titles.begin() + n);
    Renumber();
    return 0;
}

UInt16 hdAvcIfo_TableOfPLs::FindName(const std::vector<NameEntry>& list, const char* name) {
    if (name == nullptr) return kNone;
    // Compares five bytes without looking for a terminator, so the caller must supply at least
    // five readable characters.
    for (UInt32 i = 0; i < list.size(); ++i)
        if (std::memcmp(list[i].data(), name, 5) == 0) return static_cast<UInt16>(i);
    return kNone;
}

UInt16 hdAvcIfo_TableOfPLs::FindTitle(const char* name) const {
    if (name == nullptr) return kNone;
    for (UInt32 i = 0; i < m_titles.size(); ++i)
        if (std::memcmp(m_titles[i].name, name, 5) == 0) return static_cast<UInt16>(i);
    return kNone;
}

UInt32 hdAvcIfo_TableOfPLs::GetName(const std::vector<NameEntry>& list, UInt32 n, char* name5) {
    if (name5 == nullptr || n >= list.size()) return kBadArgument;
    std::memcpy(name5, list[n].data(), 5);
    return 0;
}

UInt32 hdAvcIfo_TableOfPLs::GetTitleEntry(UInt32 n, char* name5, UInt8* type) const {
    if (name5 == nullptr || type == nullptr || n >= m_titles.size()) return kBadArgument;
    std::memcpy(name5, m_titles[n].name, 5);
    *type = m_titles[n].type;
    return 0;
}

UInt32 hdAvcIfo_TableOfPLs::GetTitleRecord(UInt32 n, TitleRecord* record) const {
    if (record == nullptr || n >= m_titles.size()) return kBadArgument;
    std::memcpy(record->name, m_titles[n].name, 5);
    record->type = m_titles[n].type;
    // The two bytes are handed out as 0 and not as stored.
    record->bytes[0] = record->bytes[1] = 0;
    record->number = m_titles[n].number;
    return 0;
}

UInt32 hdAvcIfo_TableOfPLs::CountType(UInt8 type) const {
    UInt32 count = 0;
    for (const TitleEntry& e : m_titles) count += e.type == type;
    return count;
}

UInt16 hdAvcIfo_TableOfPLs::IndexOfType(UInt8 type, UInt32 n) const {
    // The counter drops only on a title of the wanted type, because the type test comes first. For
    // types 1, 2, 2 and n = 1 of type 2, index 1 lowers n to 0 and index 2 is returned.
    for (UInt32 i = 0; i < m_titles.size(); ++i)
        if (m_titles[i].type == type && n-- == 0) return static_cast<UInt16>(i);
    return kNone;
}

UInt32 hdAvcIfo_TableOfPLs::GetLatestType1Title(UInt16* index, char* name5) const {
    if (index == nullptr || name5 == nullptr) return kBadArgument;
    *index = kNone;
    // Walks back from the end, so latest means last in table order. If there is no type 1 title,
    // the index is kNone and the name buffer is left untouched.
    for (UInt32 i = static_cast<UInt32>(m_titles.size()); i-- > 0;) {
        if (m_titles[i].type != 1) continue;
        *index = static_cast<UInt16>(i);
        std::memcpy(name5, m_titles[i].name, 5);
        return 0;
    }
    return kNoEntry;
}

void hdAvcIfo_TableOfPLs::Renumber() {
    // One counter runs through both passes, so type 2 titles continue where type 1 ends: types 2,
    // 1, 2, 1 receive 2, 0, 3, 1. Titles of another type keep their number.
    UInt16 next = 0;
    for (TitleEntry& e : m_titles)
        if (e.type == 1) e.number = next++;
    for (TitleEntry& e : m_titles)
        if (e.type == 2) e.number = next++;
}
