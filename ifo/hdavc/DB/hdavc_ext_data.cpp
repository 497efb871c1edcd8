#include "ifo/hdavc/DB/hdavc_ext_data.h"

#include <cstring>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace hdavc_ext_data {
constexpr const char* kExtSource = "./DB/hdAvcIfo_ExtData";
constexpr const char* kMakersSource = "./DB/hdAvcIfo_MakersPrivate";
constexpr UInt32 kAreaHeader = 12;  // length, block start, 3 reserved bytes, count
constexpr UInt32 kEntrySize = 12;
}  // namespace hdavc_ext_data

using namespace hdavc_ext_data;

// ---- ExtensionData ----

hdAvcIfo_ExtData::hdAvcIfo_ExtData(UInt32 fileKind)
    : m_fileKind(fileKind), mp_file(nullptr), mp_ver(nullptr), m_length(0), m_dataBlockStart(0), m_reserved{},
      m_numberOfEntries(0), m_entries{} {}

UInt16 hdAvcIfo_ExtData::GetId1() const { return mp_ver != nullptr ? mp_ver->GetExtDataIdCode(m_fileKind, 0) : 0; }
UInt16 hdAvcIfo_ExtData::GetId2Major() const { return mp_ver != nullptr ? mp_ver->GetExtDataIdCode(m_fileKind, 1) : 0; }
UInt16 hdAvcIfo_ExtData::GetId2Minor() const { return mp_ver != nullptr ? mp_ver->GetExtDataIdCode(m_fileKind, 2) : 0; }

UInt32 hdAvcIfo_ExtData::CalcLength() {
    if (m_numberOfEntries == 0) {
        m_dataBlockStart = 0;
        return m_length = 0;
    }
    if (m_length != 0) m_dataBlockStart = kAreaHeader + kEntrySize * m_numberOfEntries;
    const ExtDataEntry& last = m_entries[m_numberOfEntries - 1];
    return m_length = last.startAddress + last.length - 4;
}

UInt32 hdAvcIfo_ExtData::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr) return kBadArgument;
    mp_file = file;
    return 0;
}

UInt32 hdAvcIfo_ExtData::SetVer(hdAvcIfo_Ver* ver) {
    if (ver == nullptr) return kBadArgument;
    mp_ver = ver;
    return 0;
}

UInt32 hdAvcIfo_ExtData::InitHeader() {
    std::memset(m_reserved, 0, sizeof m_reserved);
    m_numberOfEntries = 0;
    m_length = CalcLength();
    m_dataBlockStart = m_length != 0 ? kAreaHeader : 0;
    return 0;
}

Int32 hdAvcIfo_ExtData::FindOwn(bool majorToo) const {
    for (UInt32 i = 0; i < m_numberOfEntries; ++i)
        if (m_entries[i].id1 == GetId1() && (!majorToo || (m_entries[i].id2 >> 8) == GetId2Major()))
            return static_cast<Int32>(i);
    return -1;
}

UInt32 hdAvcIfo_ExtData::AddEntry(UInt32* index, UInt16 id1, UInt16 major, UInt16 minor, UInt32 length) {
    if (index == nullptr) return kBadArgument;
    if (m_numberOfEntries >= kCapacity) return kBadEntry;
    ExtDataEntry& e = m_entries[m_numberOfEntries];
    e.id1 = id1;
    e.id2 = static_cast<UInt16>(major << 8 | (minor & 0xff));
    // The entry's block lies behind the header and the entries written before it.
    e.startAddress = m_numberOfEntries == 0 ? kOwnBlockStart
                                            : m_entries[m_numberOfEntries - 1].startAddress +
                                                  m_entries[m_numberOfEntries - 1].length;
    e.length = length;
    *index = m_numberOfEntries++;
    m_length = 1;  // non-zero: the area is no longer empty
    CalcLength();
    return 0;
}

UInt32 hdAvcIfo_ExtData::SetEntryLength(UInt32 index, UInt32 length) {
    if (index >= m_numberOfEntries) return kBadEntry;
    m_entries[index].length = length;
    CalcLength();
    return 0;
}

UInt32 hdAvcIfo_ExtData::SetOwnEntry(UInt32 length, Int32* index) {
    Int32 own = m_length != 0 ? FindOwn(true) : -1;  // an empty area holds no entry to read
    if (own >= 0) {
        *index = own;
        return SetEntryLength(static_cast<UInt32>(own), length);
    }
    UInt32 added = 0;
    UInt32 rc = AddEntry(&added, GetId1(), GetId2Major(), GetId2Minor(), length);
    *index = static_cast<Int32>(added);
    return rc;
}

UInt32 hdAvcIfo_ExtData::GetEntry(UInt32 index, UInt16* id1, UInt16* major, UInt16* minor, UInt32* start,
                                  UInt32* length) const {
    if (id1 == nullptr || major == nullptr || minor == nullptr || start == nullptr || length == nullptr)
        return kBadArgument;
    if (m_length == 0) return kEmptyArea;
    if (index >= m_numberOfEntries) return kNoEntry;
    const ExtDataEntry& e = m_entries[index];
    *id1 = e.id1;
    *major = static_cast<UInt16>(e.id2 >> 8);
    *minor = static_cast<UInt16>(e.id2 & 0xff);
    *start = e.startAddress;
    *length = e.length;
    return 0;
}

UInt32 hdAvcIfo_ExtData::GetEntryId(UInt32 index, UInt16* id1, UInt16* major, UInt16* minor) const {
    UInt32 start = 0, length = 0;
    return GetEntry(index, id1, major, minor, &start, &length);
}

UInt32 hdAvcIfo_ExtData::SetOwnVersion(UInt16 minor) {
    if (m_length != 0) {
        Int32 own = FindOwn(false);
        if (own >= 0) m_entries[own].id2 = static_cast<UInt16>(GetId2Major() << 8 | (minor & 0xff));
        return 0;
    }
    UInt32 index = 0;
    UInt32 rc = AddEntry(&index, GetId1(), GetId2Major(), minor, 0);
    if (rc != 0) HDAVC_DB_LOG(kExtSource, rc);
    return rc;
}

UInt32 hdAvcIfo_ExtData::HasOwnEntry() const {
    Int32 own = FindOwn(false);
    if (own < 0 || (m_entries[own].id2 >> 8) != GetId2Major()) return 0;
    return ((m_entries[own].id2 & 0xf0) == (GetId2Minor() & 0xf0)) ? 1 : 0;
}

void hdAvcIfo_ExtData::GetReserved(UInt8* bytes) const {
    if (bytes != nullptr && m_length != 0) std::memcpy(bytes, m_reserved, sizeof m_reserved);
}

void hdAvcIfo_ExtData::SetReserved(const UInt8* bytes) {
    if (bytes != nullptr && m_length != 0) std::memcpy(m_reserved, bytes, sizeof m_reserved);
}

UInt32 hdAvcIfo_ExtData::Rw(UInt32 mode) {
    if (mp_file == nullptr) {
        HDAVC_DB_LOG(kExtSource, kBadArgument);
        return kBadArgument;
    }
    hdAvcIfo_File& f = *mp_file;
    UInt32 start = f.GetStreamPosition();
    if (mode == kWrite) CalcLength();
    UInt32 rc = f.RwData32(mode, &m_length);
    if (rc != 0) {
        HDAVC_DB_LOG(kExtSource, rc);
        return rc;
    }
    if (m_length == 0) {
        if (mode == kRead) m_numberOfEntries = 0;
        return 0;
    }
    UInt8 count = m_numberOfEntries;
    if ((rc = f.RwData32(mode, &m_dataBlockStart)) != 0 || (f.Access(mode, m_reserved, 3), false) ||
        (rc = f.RwData8(mode, &count)) != 0) {
        HDAVC_DB_LOG(kExtSource, rc);
        return rc;
    }
    if (mode == kWrite) {
        for (UInt32 i = 0; i < m_numberOfEntries; ++i) {
            ExtDataEntry& e = m_entries[i];
            if ((rc = f.RwData16(mode, &e.id1)) != 0 || (rc = f.RwData16(mode, &e.id2)) != 0 ||
                (rc = f.RwData32(mode, &e.startAddress)) != 0 || (rc = f.RwData32(mode, &e.length)) != 0) {
                HDAVC_DB_LOG(kExtSource, rc);
                return rc;
            }
        }
    } else {
        m_numberOfEntries = 0;
        bool found = false;
        for (UInt32 i = 0; i < count && !found; ++i) {
            ExtDataEntry e{};
            if ((rc = f.RwData16(mode, &e.id1)) != 0 || (rc = f.RwData16(mode, &e.id2)) != 0 ||
                (rc = f.RwData32(mode, &e.startAddress)) != 0 || (rc = f.RwData32(mode, &e.length)) != 0) {
                HDAVC_DB_LOG(kExtSource, rc);
                return rc;
            }
            if (e.id1 == GetId1() && (e.id2 >> 8) == GetId2Major()) {
                m_entries[0] = e;
                m_numberOfEntries = 1;
                found = true;
            }
        }
        if (count > 0 && !found) {
            HDAVC_DB_LOG(kExtSource, kNoEntry);
            return kNoEntry;
        }
    }
    UInt32 consumed = f.GetStreamPosition() - start;
    if (consumed > m_dataBlockStart) return kBehindPosition;
    return f.RwPadding(mode, m_dataBlockStart - consumed);
}

UInt32 hdAvcIfo_ExtData::Write() {
    m_dataBlockStart = m_length != 0 ? kOwnBlockStart : 0;
    if (m_numberOfEntries == 0) return kBadEntry;
    Int32 own = FindOwn(true);
    if (own < 0) return kBadEntry;
    ExtDataEntry e = m_entries[own];
    e.id1 = GetId1();
    e.startAddress = m_dataBlockStart;
    m_entries[0] = e;
    m_numberOfEntries = 1;
    CalcLength();
    return Rw(kWrite);
}

UInt32 hdAvcIfo_MobjExtData::Read() {
    UInt32 rc = hdAvcIfo_ExtData::Read();
    if (rc != 0) return rc;
    for (UInt32 i = 0;; ++i) {
        UInt16 id1, major, minor;
        rc = GetEntryId(i, &id1, &major, &minor);
        if (rc != 0) return rc;
        if (id1 == GetId1() && major == GetId2Major()) {
            m_ownIndex = static_cast<Int32>(i);
            return 0;
        }
    }
}

UInt32 hdAvcIfo_MobjExtData::Write() {
    UInt32 rc;
    if (m_ownIndex < 0) {
        UInt32 index = 0;
        rc = AddEntry(&index, GetId1(), GetId2Major(), GetId2Minor(), 0);
        if (rc == 0) m_ownIndex = static_cast<Int32>(index);
    } else {
        rc = SetEntryLength(static_cast<UInt32>(m_ownIndex), 0);
    }
    if (rc != 0) return rc;
    return hdAvcIfo_ExtData::Write();
}

// ---- MakersPrivateData ----

constexpr UInt16 hdAvcIfo_MakersPrivate::kFamilyModelCodes[2];

hdAvcIfo_MakersPrivate::hdAvcIfo_MakersPrivate(UInt32 fileKind)
    : m_fileKind(fileKind), mp_file(nullptr), mp_ver(nullptr), m_length(0), m_dataBlockStart(0), m_reserved{},
      m_numberOfEntries(0), m_entry{} {}

UInt16 hdAvcIfo_MakersPrivate::GetMakerID() const { return mp_ver != nullptr ? mp_ver->GetMakerCode(m_fileKind, 0) : 0; }
UInt16 hdAvcIfo_MakersPrivate::GetMakerModelCode() const {
    return mp_ver != nullptr ? mp_ver->GetMakerCode(m_fileKind, 1) : 0;
}

UInt32 hdAvcIfo_MakersPrivate::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr) return kBadArgument;
    mp_file = file;
    return 0;
}

UInt32 hdAvcIfo_MakersPrivate::SetVer(hdAvcIfo_Ver* ver) {
    if (ver == nullptr) return kBadArgument;
    mp_ver = ver;
    return 0;
}

void hdAvcIfo_MakersPrivate::InitHeader() {
    m_length = 0;
    m_dataBlockStart = 0;
    std::memset(m_reserved, 0, sizeof m_reserved);
    m_numberOfEntries = 1;
    m_entry = {GetMakerID(), GetMakerModelCode(), 0, 0};
}

UInt32 hdAvcIfo_MakersPrivate::GetMakerEntry(UInt32 index, MakerEntry* entry) const {
    if (entry == nullptr) return kBadArgument;
    if (index != 0 || m_numberOfEntries == 0) return kEmptyArea;
    *entry = m_entry;
    return 0;
}

UInt32 hdAvcIfo_MakersPrivate::SetMakerEntry(UInt32 index, const MakerEntry* entry) {
    if (entry == nullptr) return kBadArgument;
    if (index != 0 || m_numberOfEntries == 0) return kNoEntry;
    m_entry.makerId = entry->makerId;
    m_entry.modelCode = entry->modelCode;
    m_entry.length = entry->length;
    UpdateLength();
    return 0;
}

UInt32 hdAvcIfo_MakersPrivate::SetMakerEntryLength(UInt32 index, UInt32 length) {
    if (index != 0 || m_numberOfEntries == 0) return kNoEntry;
    m_entry.length = length;
    UpdateLength();
    return 0;
}

UInt32 hdAvcIfo_MakersPrivate::AddMakerEntry(UInt32* index, const MakerEntry* entry) {
    if (entry == nullptr || index == nullptr) return kBadArgument;
    if (m_numberOfEntries != 0) return kSecondMaker;
    m_entry = {entry->makerId, entry->modelCode, 0, entry->length};
    m_numberOfEntries = 1;
    UpdateLength();
    *index = 0;
    return 0;
}

UInt32 hdAvcIfo_MakersPrivate::DeleteMakerEntry(UInt32 index) {
    if (index >= m_numberOfEntries) return kBadArgument;
    m_numberOfEntries = 0;
    UpdateLength();
    return 0;
}

void hdAvcIfo_MakersPrivate::UpdateLength() {
    if (m_numberOfEntries == 0) {
        m_dataBlockStart = 0;
        m_length = 0;
        return;
    }
    m_dataBlockStart = kAreaHeader + kEntrySize * m_numberOfEntries;
    m_entry.startAddress = m_dataBlockStart;
    m_length = 20 + m_entry.length;
}

void hdAvcIfo_MakersPrivate::GetReserved(UInt8* bytes) const {
    if (bytes != nullptr && m_length != 0) std::memcpy(bytes, m_reserved, sizeof m_reserved);
}

bool hdAvcIfo_MakersPrivate::IsOwnMaker() const {
    if (m_numberOfEntries == 0 || m_entry.makerId != GetMakerID()) return false;
    UInt16 family = m_entry.modelCode & 0xfff0;
    if (family == (GetMakerModelCode() & 0xfff0)) return true;
    for (UInt16 code : kFamilyModelCodes)
        if (family == (code & 0xfff0)) return true;
    return false;
}

UInt32 hdAvcIfo_MakersPrivate::Rw(UInt32 mode) {
    if (mp_file == nullptr) {
        HDAVC_DB_LOG(kMakersSource, kBadArgument);
        return kBadArgument;
    }
    hdAvcIfo_File& f = *mp_file;
    UInt32 start = f.GetStreamPosition();
    UInt32 rc = f.RwData32(mode, &m_length);
    if (rc != 0) {
        HDAVC_DB_LOG(kMakersSource, rc);
        return rc;
    }
    if (m_length == 0) return kNoMakersData;
    // The one entry held is written as the area's only entry; a stored count above one
    // keeps the first entry, and the area is written back with that one.
    UInt8 count = m_numberOfEntries;
    if ((rc = f.RwData32(mode, &m_dataBlockStart)) != 0 || (rc = f.Access(mode, m_reserved, 3)) != 0 ||
        (rc = f.RwData8(mode, &count)) != 0) {
        HDAVC_DB_LOG(kMakersSource, rc);
        return rc;
    }
    for (UInt32 i = 0; i < count; ++i) {
        if (i == 0) {
            if ((rc = f.RwData16(mode, &m_entry.makerId)) != 0 || (rc = f.RwData16(mode, &m_entry.modelCode)) != 0 ||
                (rc = f.RwData32(mode, &m_entry.startAddress)) != 0 || (rc = f.RwData32(mode, &m_entry.length)) != 0)
                break;
        } else if ((rc = f.RwPadding(mode, kEntrySize)) != 0) {
            break;
        }
    }
    if (rc != 0) {
        HDAVC_DB_LOG(kMakersSource, rc);
        return rc;
    }
    if (mode == kRead) m_numberOfEntries = count > 0 ? 1 : 0;
    UInt32 consumed = f.GetStreamPosition() - start;
    if (consumed <= m_dataBlockStart) return f.RwPadding(mode, m_dataBlockStart - consumed);
    return 0;
}
