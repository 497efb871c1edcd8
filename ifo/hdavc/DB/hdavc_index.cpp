#include "ifo/hdavc/DB/hdavc_index.h"

#include <cstring>
#include <new>

#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace hdavc_index {
constexpr const char* kIdexSource = "./DB/hdAvcIfo_IndexExtData";
constexpr const char* kIndexSource = "./DB/hdAvcIfo_Index";
constexpr char kIndexType[4] = {'I', 'N', 'D', 'X'};
constexpr UInt32 kNumbersFull = 0xa051000a;
constexpr UInt32 kMaxNames = 2000;

struct NumberRange {
    UInt32 first, count;
};
NumberRange RangeOf(UInt32 kind) {
    switch (kind) {
    case 1: return {0, 1000};
    case 2: return {1000, 200};
    case 3: return {1200, 800};
    default: return {0, 2000};
    }
}
}  // namespace hdavc_index

using namespace hdavc_index;

// ---- IDEX ----

hdAvcIfo_IndexExtData::hdAvcIfo_IndexExtData(hdAvcIfo_Ver* ver)
    : hdAvcIfo_ExtData(hdAvcIfo_Ver::kIndex), mp_ui(new (std::nothrow) hdAvcIfo_UIAppInfo(ver)),
      mp_table(new (std::nothrow) hdAvcIfo_TableOfPLs()),
      mp_makerPriv(new (std::nothrow) hdAvcIfo_IndexMakerPriv(ver)) {
    hdAvcIfo_ExtData::SetVer(ver);
    Initialize();
}

UInt32 hdAvcIfo_IndexExtData::Initialize() {
    m_state = kComplete;
    m_readIndex = m_writeIndex = -1;
    if (!mp_ui || !mp_table || !mp_makerPriv) return kBadArgument;
    std::memcpy(m_typeIndicator, "IDEX", 4);
    std::memset(m_version, 0, sizeof m_version);
    std::memset(m_reserved24, 0, sizeof m_reserved24);
    m_tableStart = m_makersPrivateStart = 0;
    std::memset(m_map, 0, sizeof m_map);
    mp_ui->Initialize();
    mp_table->Initialize();
    mp_makerPriv->Reset();
    return InitHeader();
}

UInt32 hdAvcIfo_IndexExtData::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr || !mp_ui) return kBadArgument;
    hdAvcIfo_ExtData::SetFile(file);
    mp_ui->SetFile(file);
    mp_table->SetFile(file);
    return mp_makerPriv->SetFile(file);
}

UInt32 hdAvcIfo_IndexExtData::SetVer(hdAvcIfo_Ver* ver) {
    if (ver == nullptr || !mp_ui) return kBadArgument;
    hdAvcIfo_ExtData::SetVer(ver);
    mp_ui->SetVer(ver);
    return mp_makerPriv->SetVer(ver);
}

UInt32 hdAvcIfo_IndexExtData::GetDataLength() const {
    UInt32 length = kHeaderSize + mp_ui->GetSize() + mp_table->GetSize();
    return m_state == kComplete ? length + mp_makerPriv->GetSize() : length;
}

UInt32 hdAvcIfo_IndexExtData::GetFullLength() const {
    return kHeaderSize + mp_ui->GetSize() + mp_table->GetSize() + mp_makerPriv->GetSize();
}

UInt32 hdAvcIfo_IndexExtData::ReadWrite(UInt32 mode) {
    if (mp_file == nullptr) return HDAVC_DB_LOGGED(kIdexSource, kBadArgument);
    hdAvcIfo_File& f = *mp_file;
    UInt32 base = f.GetStreamPosition();
    if (mode == kWrite) {
        m_tableStart = kHeaderSize + mp_ui->GetSize();
        m_makersPrivateStart = m_state == kComplete ? m_tableStart + mp_table->GetSize() : 0;
    }
    Transfer t{f, mode};
    t.bytes(m_typeIndicator, 4).bytes(m_version, 4).d32(&m_tableStart).d32(&m_makersPrivateStart);
    t.bytes(m_reserved24, 24);
    if (t.rc != 0) return HDAVC_DB_LOGGED(kIdexSource, t.rc);
    UInt32 rc = mp_ui->ReadWrite(mode);
    if (rc != 0) return HDAVC_DB_LOGGED(kIdexSource, rc);
    if (mode == kRead) m_state = 1;
    if (m_tableStart == 0) {
        if (mode == kRead) m_state = 0;
        return HDAVC_DB_LOGGED(kIdexSource, kBadEntry);
    }
    auto skipTo = [&](UInt32 offset) {
        UInt32 at = f.GetStreamPosition() - base;
        if (offset < at) return HDAVC_DB_LOGGED(kIdexSource, kBehindPosition);
        return HDAVC_DB_LOGGED(kIdexSource, f.RwPadding(mode, offset - at));
    };
    if ((rc = skipTo(m_tableStart)) != 0) return rc;
    if ((rc = mp_table->ReadWrite(mode)) != 0) return HDAVC_DB_LOGGED(kIdexSource, rc);
    if (mode == kRead) m_state |= 2;
    if (m_makersPrivateStart == 0) return 0;
    if ((rc = skipTo(m_makersPrivateStart)) != 0) return rc;
    rc = mp_makerPriv->Rw(mode);
    if (rc == hdAvcIfo_IndexMakerPriv::kNotPresent) return 0;
    if (rc != 0) return HDAVC_DB_LOGGED(kIdexSource, rc);
    if (mode == kRead) m_state |= 4;
    return 0;
}

UInt32 hdAvcIfo_IndexExtData::Read() {
    UInt32 rc = hdAvcIfo_ExtData::Read();
    if (rc != 0) return HDAVC_DB_LOGGED(kIdexSource, rc);
    UInt16 id1, major, minor;
    UInt32 start = 0, length = 0;
    for (UInt32 i = 0;; ++i) {
        if ((rc = GetEntry(i, &id1, &major, &minor, &start, &length)) != 0) return HDAVC_DB_LOGGED(kIdexSource, rc);
        if (id1 == GetId1()) {
            m_readIndex = static_cast<Int32>(i);
            break;
        }
    }
    if (start < GetDataBlockStart()) return HDAVC_DB_LOGGED(kIdexSource, kBadEntry);
    if ((rc = mp_file->RwPadding(kRead, start - GetDataBlockStart())) != 0) return HDAVC_DB_LOGGED(kIdexSource, rc);
    // The block is read into emptied parts: the maker data adds to its lists.
    mp_makerPriv->Reset();
    if ((rc = ReadWrite(kRead)) != 0) return rc;
    return RebuildNumberMap();
}

UInt32 hdAvcIfo_IndexExtData::Prepare() {
    UInt32 rc = SetOwnEntry(GetDataLength(), &m_writeIndex);
    if (rc != 0) return HDAVC_DB_LOGGED(kIdexSource, rc);
    if ((rc = Write()) != 0) return HDAVC_DB_LOGGED(kIdexSource, rc);
    return ReadWrite(kWrite);
}

UInt32 hdAvcIfo_IndexExtData::Complete() {
    if (m_state == kComplete) return 0;
    if (mp_ver == nullptr) return HDAVC_DB_LOGGED(kIdexSource, kBadArgument);
    MakerEntry entry{mp_ver->GetMakerCode(hdAvcIfo_Ver::kIndex, 0), mp_ver->GetMakerCode(hdAvcIfo_Ver::kIndex, 1), 0, 0};
    m_state = kComplete;
    return HDAVC_DB_LOGGED(kIdexSource, mp_makerPriv->SetMakerEntry(0, &entry));
}

// ---- playlist numbers ----

UInt32 hdAvcIfo_IndexExtData::NameCount() const {
    return mp_table->FirstCount() + mp_table->TopCount() + mp_table->TitleCount() +
           mp_makerPriv->GetInvalidPlaylistCount();
}

void hdAvcIfo_IndexExtData::SetNumberUsed(UInt32 number, bool used) {
    if (number >= kMapNumbers) return;
    UInt32 bit = 1u << (number % 32);
    m_map[number / 32] = used ? m_map[number / 32] | bit : m_map[number / 32] & ~bit;
}

UInt32 hdAvcIfo_IndexExtData::RebuildNumberMap() {
    UInt32 s = NameCount();
    if (s >= kMaxNames) {
        std::memset(m_map, 0xff, sizeof m_map);
        return 0;
    }
    char name[5];
    for (UInt32 i = 0; i < mp_table->FirstCount(); ++i) {
        if (UInt32 rc = mp_table->GetFirstPlaybackName(i, name); rc != 0) return HDAVC_DB_LOGGED(kIdexSource, rc);
        SetNumberUsed(hdAvcIfo_Util::DigitsToNum(name), true);
    }
    for (UInt32 i = 0; i < mp_table->TopCount(); ++i) {
        if (UInt32 rc = mp_table->GetTopMenuName(i, name); rc != 0) return HDAVC_DB_LOGGED(kIdexSource, rc);
        SetNumberUsed(hdAvcIfo_Util::DigitsToNum(name), true);
    }
    for (UInt32 i = 0; i < mp_table->TitleCount(); ++i) {
        UInt8 type = 0;
        if (UInt32 rc = mp_table->GetTitleEntry(i, name, &type); rc != 0) return HDAVC_DB_LOGGED(kIdexSource, rc);
        SetNumberUsed(hdAvcIfo_Util::DigitsToNum(name), true);
    }
    for (UInt32 i = 0; i < mp_makerPriv->GetInvalidPlaylistCount(); ++i)
        SetNumberUsed(mp_makerPriv->GetInvalidPlaylistNumber(i), true);
    return 0;
}

UInt32 hdAvcIfo_IndexExtData::GetRemainNumberCount(UInt32 kind) const {
    NumberRange r = RangeOf(kind);
    UInt32 used = 0;
    for (UInt32 n = r.first; n < r.first + r.count; ++n) used += m_map[n / 32] >> (n % 32) & 1;
    return r.count - used;
}

UInt32 hdAvcIfo_IndexExtData::GetFreeNumber(char* name5, UInt32 kind) const {
    if (name5 == nullptr) return kBadArgument;
    if (NameCount() >= kMaxNames) return kNumbersFull;
    NumberRange r = RangeOf(kind);
    for (UInt32 n = r.first; n < r.first + r.count; ++n) {
        if (m_map[n / 32] == 0xffffffffu) {
            n = (n / 32 + 1) * 32 - 1;
            continue;
        }
        if ((m_map[n / 32] >> (n % 32) & 1) == 0) {
            hdAvcIfo_Util::NumToDigits(n, name5, 5);
            return 0;
        }
    }
    return kNumbersFull;
}

// ---- lists ----

UInt32 hdAvcIfo_IndexExtData::AddFirstPlaybackPlayList(UInt32* position, const char* name) {
    UInt32 rc = mp_table->AddFirstPlayback(position, name);
    if (rc == 0) SetNumberUsed(hdAvcIfo_Util::DigitsToNum(name), true);
    return rc;
}

UInt32 hdAvcIfo_IndexExtData::AddTopMenuPlayList(UInt32* position, const char* name) {
    UInt32 rc = mp_table->AddTopMenu(position, name);
    if (rc == 0) SetNumberUsed(hdAvcIfo_Util::DigitsToNum(name), true);
    return rc;
}

UInt32 hdAvcIfo_IndexExtData::AddTitlePlayList(UInt32* position, const TitleRecord* record) {
    UInt32 rc = mp_table->AddTitle(position, record);
    if (rc != 0) return rc;
    mp_makerPriv->AddPlaylistSummary();
    m_state = kComplete;
    SetNumberUsed(hdAvcIfo_Util::DigitsToNum(record->name), true);
    return 0;
}

UInt32 hdAvcIfo_IndexExtData::RemoveFirstPlaybackPlayList(UInt32 n) {
    char name[5];
    UInt32 rc = mp_table->GetFirstPlaybackName(n, name);
    if (rc != 0) return rc;
    SetNumberUsed(hdAvcIfo_Util::DigitsToNum(name), false);
    return mp_table->RemoveFirstPlayback(n);
}

UInt32 hdAvcIfo_IndexExtData::RemoveTopMenuPlayList(UInt32 n) {
    char name[5];
    UInt32 rc = mp_table->GetTopMenuName(n, name);
    if (rc != 0) return rc;
    SetNumberUsed(hdAvcIfo_Util::DigitsToNum(name), false);
    return mp_table->RemoveTopMenu(n);
}

UInt32 hdAvcIfo_IndexExtData::RemoveTitlePlayList(UInt32 n) {
    char name[5];
    UInt8 type = 0;
    UInt32 rc = mp_table->GetTitleEntry(n, name, &type);
    if (rc != 0) return rc;
    SetNumberUsed(hdAvcIfo_Util::DigitsToNum(name), false);
    if ((rc = mp_table->RemoveTitle(n)) != 0) return rc;
    m_state = kComplete;
    return mp_makerPriv->RemovePlaylistSummary(n);
}

UInt32 hdAvcIfo_IndexExtData::AddClipEntry(UInt32* position, const IndexClipRecord* record) {
    m_state = kComplete;
    return mp_makerPriv->AddClipEntry(position, record);
}

UInt32 hdAvcIfo_IndexExtData::SetClipKind(UInt32 kind, const char* name) {
    m_state = kComplete;
    return mp_makerPriv->SetInvalidClip(kind, name);
}

UInt32 hdAvcIfo_IndexExtData::SetMakerCodes(UInt16 makerId, UInt16 modelCode) {
    mp_ui->SetMakerCodes(makerId, modelCode);
    MakerEntry entry{makerId, modelCode, 0, 0};
    m_state = kComplete;
    return mp_makerPriv->SetMakerEntry(0, &entry);
}

UInt32 hdAvcIfo_IndexExtData::SetRecordTime(const hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone,
                                            const hdAvcIfo_DbTimeUtil::DateTimeRecord* time) {
    m_state = kComplete;
    return mp_ui->SetRecordTime(zone, time);
}

UInt32 hdAvcIfo_IndexExtData::SetProductName(const char* name16) {
    if (name16 == nullptr) return kBadArgument;
    char text[17] = {};
    std::memcpy(text, name16, ::strnlen(name16, 16));
    m_state = kComplete;
    return mp_makerPriv->SetProductName(text);
}

UInt32 hdAvcIfo_IndexExtData::ClearMakerPrivate() {
    mp_makerPriv->Reset();
    m_state &= ~4u;
    return 0;
}

// ---- index ----

hdAvcIfo_Index::hdAvcIfo_Index(hdAvcIfo_File* file, hdAvcIfo_Ver* ver, UInt32 deviceKind)
    : mp_extData(new (std::nothrow) hdAvcIfo_IndexExtData(ver)), mp_file(nullptr), mp_ver(ver),
      mp_status(new (std::nothrow) hdAvcIfo_Status(hdAvcIfo_Status::kNotUpdated)), m_deviceKind(deviceKind) {
    Initialize();
    SetFile(file);
}

void hdAvcIfo_Index::MakeEntry(UInt8* entry, UInt8 playbackType, UInt16 id) {
    std::memset(entry, 0, 12);
    entry[0] = 1 << 6;
    entry[4] = static_cast<UInt8>(playbackType << 6);
    entry[6] = static_cast<UInt8>(id >> 8);
    entry[7] = static_cast<UInt8>(id);
}

void hdAvcIfo_Index::Decode(const UInt8* entry, IndexEntry* out) {
    out->playbackType = entry[4] >> 6;
    out->id = static_cast<UInt16>(entry[6] << 8 | entry[7]);
}

void hdAvcIfo_Index::Initialize() {
    if (!mp_extData || !mp_status || mp_ver == nullptr) return;
    std::memcpy(m_typeIndicator, kIndexType, 4);
    std::memcpy(m_version, mp_ver->GetVersion(hdAvcIfo_Ver::kIndex), 4);
    m_extStart = 0;
    std::memset(m_headerReserved, 0, sizeof m_headerReserved);
    m_appInfoLength = 34;
    std::memset(m_appInfo, 0, sizeof m_appInfo);
    m_appInfo[0] = 0x80;
    MakeEntry(m_firstPlayback, 1, kNoObject);
    MakeEntry(m_topMenu, 1, kNoObject);
    m_titleCount = 0;
    m_indexesLength = 26;
    mp_extData->Initialize();
    mp_status->SetStatus(hdAvcIfo_Status::kInitial);
}

UInt32 hdAvcIfo_Index::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr || !mp_extData) return kBadArgument;
    mp_file = file;
    return mp_extData->SetFile(file);
}

UInt32 hdAvcIfo_Index::ReadWrite(UInt32 mode) {
    if (mp_file == nullptr || !mp_extData || mp_ver == nullptr) return kBadArgument;
    hdAvcIfo_File& f = *mp_file;
    UInt32 indexesStart = kIndexesStart;
    if (mode == kWrite) {
        m_indexesLength = 26 + 12u * m_titleCount;
        m_extStart = mp_extData->GetState() != 0 ? 82 + m_indexesLength : 0;
        std::memcpy(m_typeIndicator, kIndexType, 4);
    }
    f.StartCalcCrcValue(mode);
    UInt32 rc = f.Access(mode, m_typeIndicator, 4);
    if (rc != 0) return HDAVC_DB_LOGGED(kIndexSource, rc);
    if (std::memcmp(m_typeIndicator, kIndexType, 4) != 0) return kWrongType;
    const char* own = mp_ver->GetVersion(hdAvcIfo_Ver::kIndex);
    if (mode == kWrite) std::memcpy(m_version, own, 4);
    if ((rc = f.Access(mode, m_version, 4)) != 0) return HDAVC_DB_LOGGED(kIndexSource, rc);
    if (mode == kRead && std::memcmp(m_version, own, 4) != 0 &&
        (m_deviceKind != 4 || std::memcmp(m_version, mp_ver->GetAltClipVersion(), 4) != 0))
        return HDAVC_DB_LOGGED(kIndexSource, kBadVersion);
    Transfer t{f, mode};
    t.d32(&indexesStart).d32(&m_extStart).bytes(m_headerReserved, 24).d32(&m_appInfoLength).bytes(m_appInfo, 34);
    if (t.rc != 0) return HDAVC_DB_LOGGED(kIndexSource, t.rc);
    if (indexesStart < f.GetStreamPosition()) return HDAVC_DB_LOGGED(kIndexSource, kBadArgument);
    if ((rc = f.RwPadTo(mode, indexesStart)) != 0) return HDAVC_DB_LOGGED(kIndexSource, rc);
    t.d32(&m_indexesLength).bytes(m_firstPlayback, 12).bytes(m_topMenu, 12).d16(&m_titleCount);
    if (t.rc != 0) return HDAVC_DB_LOGGED(kIndexSource, t.rc);
    if (m_titleCount > kMaxTitles) {
        m_titleCount = 0;
        return HDAVC_DB_LOGGED(kIndexSource, kOverCapacity);
    }
    for (UInt32 i = 0; i < m_titleCount; ++i)
        if (t.bytes(m_titles[i], 12).rc != 0) return HDAVC_DB_LOGGED(kIndexSource, t.rc);
    if (m_extStart == 0) return kEmptyArea;
    if (m_extStart < f.GetStreamPosition()) return HDAVC_DB_LOGGED(kIndexSource, kBadArgument);
    return HDAVC_DB_LOGGED(kIndexSource, f.RwPadTo(mode, m_extStart));
}

UInt32 hdAvcIfo_Index::Read() {
    UInt32 rc = ReadWrite(kRead);
    if (rc == kEmptyArea) {
        mp_extData->SetState(0);
        return 0;
    }
    if (rc != 0) return rc;
    if (mp_extData->Read() != 0) {
        // An index whose extension data cannot be read is kept without it.
        mp_extData->Initialize();
        mp_extData->SetState(0);
    }
    return 0;
}

UInt32 hdAvcIfo_Index::Write() {
    if (!mp_extData || !mp_status) return kBadArgument;
    UInt32 rc;
    if (mp_status->IsUpdated() && (rc = mp_extData->Complete()) != 0) return HDAVC_DB_LOGGED(kIndexSource, rc);
    rc = ReadWrite(kWrite);
    if (rc != 0 && rc != kEmptyArea) return rc;
    if (rc == 0 && (rc = mp_extData->Prepare()) != 0) return HDAVC_DB_LOGGED(kIndexSource, rc);
    return HDAVC_DB_LOGGED(kIndexSource, mp_file->FlushBuffer());
}

UInt32 hdAvcIfo_Index::GetFileLength() {
    UInt32 l = 82 + 26 + 12u * m_titleCount;
    if (mp_status->IsUpdated() && mp_extData->GetState() != hdAvcIfo_IndexExtData::kComplete)
        return l + 24 + mp_extData->GetFullLength();
    if (mp_extData->GetState() == 0) return l;
    return l + 4 + mp_extData->CalcLength();
}

UInt32 hdAvcIfo_Index::SetFirstPlayback(const IndexEntry& entry) {
    if (entry.playbackType > 1 || (entry.id > 1000 && entry.id != kNoObject)) return kBadArgument;
    MakeEntry(m_firstPlayback, entry.playbackType, entry.id);
    return 0;
}

UInt32 hdAvcIfo_Index::SetTopMenu(const IndexEntry& entry) {
    if (entry.id > 1000 && entry.id != kNoObject) return kBadArgument;
    MakeEntry(m_topMenu, 1, entry.id);
    return 0;
}

UInt32 hdAvcIfo_Index::SetTitle(UInt32 n, const IndexEntry& entry) {
    if (n >= m_titleCount || entry.id > 1000) return kBadArgument;
    MakeEntry(m_titles[n], 0, entry.id);
    return 0;
}

UInt32 hdAvcIfo_Index::GetFirstPlayback(IndexEntry* entry) const {
    if (entry == nullptr) return kBadArgument;
    Decode(m_firstPlayback, entry);
    return 0;
}

UInt32 hdAvcIfo_Index::GetTopMenu(IndexEntry* entry) const {
    if (entry == nullptr) return kBadArgument;
    Decode(m_topMenu, entry);
    return 0;
}

UInt32 hdAvcIfo_Index::GetTitle(UInt32 n, IndexEntry* entry) const {
    if (entry == nullptr || n >= m_titleCount) return kBadArgument;
    Decode(m_titles[n], entry);
    return 0;
}

void hdAvcIfo_Index::RebuildTitles() {
    UInt32 c = mp_extData->GetTable()->TitleCount();
    if (c > 0) {
        SetFirstPlayback({1, 0});
        SetTopMenu({1, static_cast<UInt16>(c + 1)});
    } else {
        SetFirstPlayback({1, kNoObject});
        SetTopMenu({1, kNoObject});
    }
    if (c < 1000) m_titleCount = static_cast<UInt16>(c);
    for (UInt32 i = 0; i < c && i < m_titleCount; ++i) SetTitle(i, {0, static_cast<UInt16>(i + 1)});
}

UInt32 hdAvcIfo_Index::UpdateClipEntry(Int32 position, const IndexClipRecord* record) {
    if (position < 0) {
        UInt32 at = 0;
        return mp_extData->AddClipEntry(&at, record);
    }
    return mp_extData->GetMakerPriv()->SetClipEntry(static_cast<UInt32>(position), record);
}

// ---- title look-ups ----

UInt32 hdAvcIfo_IndexExtData::GroupOf(UInt32 index) const {
    UInt32 item = 0, mark = 0, size = 0, highlight = 0;
    UInt64 duration = 0;
    if (mp_makerPriv->GetEntryInfo(index, &item, &mark, &duration, &size, &highlight) != 0) return 0;
    return highlight;  // the group: 2 a highlight playlist, else 1
}

UInt16 hdAvcIfo_IndexExtData::IndexOfType2InGroup(UInt32 n, UInt32 group) const {
    for (UInt32 k = 0; k < mp_table->CountType2(); ++k) {
        UInt16 index = mp_table->IndexOfType2(k);
        if (group != 0 && GroupOf(index) != group) continue;
        if (n-- == 0) return index;
    }
    return 0xffff;
}

UInt32 hdAvcIfo_IndexExtData::GetType1TitleEntry(UInt32 n, IndexVideoAttr* attr) const {
    UInt16 index = mp_table->IndexOfType1(n);
    if (attr == nullptr) return kBadArgument;
    if (index == 0xffff) return kNoEntry;
    return mp_makerPriv->GetVideoAttr(index, attr);
}

UInt32 hdAvcIfo_IndexExtData::GetType1TitleInfo(UInt32 n, UInt32* item, UInt32* mark, UInt64* duration) const {
    if (item == nullptr || mark == nullptr || duration == nullptr) return kBadArgument;
    UInt16 index = mp_table->IndexOfType1(n);
    if (index == 0xffff) return kNoEntry;
    UInt32 size = 0, highlight = 0;
    return mp_makerPriv->GetEntryInfo(index, item, mark, duration, &size, &highlight);
}

UInt32 hdAvcIfo_IndexExtData::GetType2TitleInfo(UInt32 n, UInt32* item, UInt32* mark, UInt64* duration,
                                                UInt32* group) const {
    if (item == nullptr || mark == nullptr || duration == nullptr || group == nullptr) return kBadArgument;
    UInt16 index = mp_table->IndexOfType2(n);
    if (index == 0xffff) return kNoEntry;
    UInt32 size = 0, highlight = 0;
    UInt32 rc = mp_makerPriv->GetEntryInfo(index, item, mark, duration, &size, &highlight);
    if (rc == 0) *group = highlight;
    return rc;
}

UInt32 hdAvcIfo_IndexExtData::CountType2Titles(UInt32 group) const {
    if (group == 0) return mp_table->CountType2();
    UInt32 count = 0;
    for (UInt32 k = 0; k < mp_table->CountType2(); ++k) {
        UInt32 g = GroupOf(mp_table->IndexOfType2(k));
        if (g == 0) return 0;
        count += g == group;
    }
    return count;
}

UInt32 hdAvcIfo_IndexExtData::GetType2TitleEntry(UInt32 n, UInt32 group, IndexVideoAttr* attr) const {
    if (attr == nullptr) return kBadArgument;
    UInt16 index = IndexOfType2InGroup(n, group);
    if (index == 0xffff) return kNoEntry;
    return mp_makerPriv->GetVideoAttr(index, attr);
}

UInt32 hdAvcIfo_IndexExtData::GetType2TitleName(UInt32 n, UInt32 group, char* name5, UInt16* index) const {
    if (name5 == nullptr || index == nullptr) return kBadArgument;
    UInt16 at = IndexOfType2InGroup(n, group);
    if (at == 0xffff) return kNoEntry;
    char name[6] = {};
    UInt8 type = 0;
    UInt32 rc = mp_table->GetTitleEntry(at, name, &type);
    if (rc != 0) return rc;
    std::memcpy(name5, name, 5);
    *index = at;
    return 0;
}

UInt32 hdAvcIfo_IndexExtData::FindType2TitleByKey(UInt32 n, const IndexVideoAttr* key, UInt32 group, Int32* index,
                                                  Int32* ordinal) const {
    if (key == nullptr || index == nullptr || ordinal == nullptr) return kBadArgument;
    *index = -1;
    *ordinal = -1;
    for (UInt32 k = 0; k < mp_table->CountType2(); ++k) {
        UInt16 at = mp_table->IndexOfType2(k);
        if (group != 0 && GroupOf(at) != group) continue;
        IndexVideoAttr attr{};
        if (mp_makerPriv->GetVideoAttr(at, &attr) != 0) continue;
        if (attr.codingType != key->codingType || attr.videoFormat != key->videoFormat ||
            attr.sizeCode != key->sizeCode || attr.frameRate != key->frameRate || attr.aspectRatio != key->aspectRatio)
            continue;
        if (n-- == 0) {
            *index = at;
            *ordinal = static_cast<Int32>(k);
            return 0;
        }
    }
    return kNoEntry;
}

UInt32 hdAvcIfo_IndexExtData::SumTitleEntryCounts() const {
    UInt32 sum = 0;
    for (UInt32 k = 0; k < mp_table->CountType1(); ++k) {
        UInt32 item = 0, mark = 0;
        UInt64 duration = 0;
        if (GetType1TitleInfo(k, &item, &mark, &duration) != 0) break;
        sum += mark;
    }
    return sum;
}

UInt32 hdAvcIfo_IndexExtData::SumType2EntryCounts() const {
    UInt32 sum = 0;
    for (UInt32 k = 0; k < mp_table->CountType2(); ++k) {
        UInt32 item = 0, mark = 0, group = 0;
        UInt64 duration = 0;
        if (GetType2TitleInfo(k, &item, &mark, &duration, &group) != 0) break;
        sum += mark;
    }
    return sum;
}

UInt32 hdAvcIfo_IndexExtData::FindByEntryNumber(UInt8 type, UInt32 group, UInt32 e, UInt16* index, UInt32* before,
                                                UInt32* rest) const {
    if (index == nullptr || before == nullptr || rest == nullptr) return kBadArgument;
    UInt32 sum = 0, titles = 0;
    for (UInt32 i = 0; i < mp_table->TitleCount(); ++i) {
        char name[6] = {};
        UInt8 t = 0;
        if (mp_table->GetTitleEntry(i, name, &t) != 0) return kBadArgument;
        if (t != type) continue;
        UInt32 item = 0, mark = 0, size = 0, highlight = 0;
        UInt64 duration = 0;
        if (mp_makerPriv->GetEntryInfo(i, &item, &mark, &duration, &size, &highlight) != 0) return kBadArgument;
        if (type == 2 && group != 0 && highlight != group) continue;
        if (e < sum + mark) {
            *index = static_cast<UInt16>(i);
            *before = titles;
            *rest = e - sum;
            return 0;
        }
        sum += mark;
        ++titles;
    }
    return kBadArgument;
}

UInt32 hdAvcIfo_IndexExtData::FindTitleByEntryNumber(UInt32 e, UInt16* index, UInt32* before, UInt32* rest) const {
    return FindByEntryNumber(1, 0, e, index, before, rest);
}

UInt32 hdAvcIfo_IndexExtData::FindType2TitleByEntryNumber(UInt32 e, UInt32 group, UInt16* index, UInt32* before,
                                                          UInt32* rest) const {
    return FindByEntryNumber(2, group, e, index, before, rest);
}
