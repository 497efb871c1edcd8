/*
 * Reads and writes the "PLEX" block of a playlist's extension data: a 40-byte header, then the
 * metadata, the mark extension table and the maker data, the last two found through offsets in the
 * header. WriteExt enters the block's size in the entry table, writes that table and lets RwBody
 * write the block; ReadExt looks up the entry, skips to its data and uses the same RwBody, so one
 * function fixes the field order for both directions. The flag bits decide whether maker data is
 * counted and written, so they have to stay unchanged from GetSize through RwBody.
 */
#include "ifo/hdavc/DB/hdavc_plex.h"

#include <cstring>
#include <new>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace hdavc_plex {
constexpr const char* kPlexSource = "./DB/hdAvcIfo_PlayListExtData";
constexpr const char* kMetaSource = "./DB/hdAvcIfo_PlayListMeta";
constexpr UInt8 kUnknownZone = 15 << 1;  // hours 15, no flags
}  // namespace hdavc_plex

using namespace hdavc_plex;

// ---- metadata ----

hdAvcIfo_PlayListMeta::hdAvcIfo_PlayListMeta(hdAvcIfo_File* file, const hdAvcIfo_Ver* ver)
    : mp_file(file), mp_ver(ver) {
    // The field defaults lack the maker codes, the unknown time zone and the character set; Reset
    // fills them in and needs mp_ver, which the initializer list has already set.
    Reset();
}

void hdAvcIfo_PlayListMeta::Reset() {
    // Drops a length taken from an earlier file, so that GetSize is again 4 + 280 = 284 bytes.
    m_length = kCreatedLength;
    m_makerId = mp_ver != nullptr ? mp_ver->GetMakerCode(hdAvcIfo_Ver::kPlayList, 0) : 0;
    m_modelCode = mp_ver != nullptr ? mp_ver->GetMakerCode(hdAvcIfo_Ver::kPlayList, 1) : 0;
    m_profile = 0;
    std::memset(m_reserved10, 0, sizeof m_reserved10);
    m_thumbnail = 0xffff;
    m_timeZone = kUnknownZone;
    std::memset(m_recordTime, 0, sizeof m_recordTime);
    m_reserved22 = 0;
    m_name = {};
    m_name.characterSet = kCharacterSet;
    m_additionalLength = 0;
}

void hdAvcIfo_PlayListMeta::SetMaker(UInt16 makerId, UInt16 modelCode) {
    m_makerId = makerId;
    m_modelCode = modelCode;
}

void hdAvcIfo_PlayListMeta::GetMaker(UInt16* makerId, UInt16* modelCode) const {
    if (makerId != nullptr) *makerId = m_makerId;
    if (modelCode != nullptr) *modelCode = m_modelCode;
}

void hdAvcIfo_PlayListMeta::SetTimeZone(const hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone) {
    hdAvcIfo_DbTimeUtil::EncodeTimeZone(&m_timeZone, zone);
}
void hdAvcIfo_PlayListMeta::SetRecordTime(const hdAvcIfo_DbTimeUtil::DateTimeRecord* time) {
    hdAvcIfo_DbTimeUtil::EncodeDateTime(m_recordTime, time);
}
void hdAvcIfo_PlayListMeta::GetTimeZone(hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone) const {
    hdAvcIfo_DbTimeUtil::DecodeTimeZone(&m_timeZone, zone);
}
void hdAvcIfo_PlayListMeta::GetRecordTime(hdAvcIfo_DbTimeUtil::DateTimeRecord* time) const {
    hdAvcIfo_DbTimeUtil::DecodeDateTime(m_recordTime, time);
}

UInt32 hdAvcIfo_PlayListMeta::SetName(UInt8 characterSet, const char* text) {
    if (text == nullptr) return kBadArgument;
    // Clears all 255 bytes first, since RwMeta writes the whole array and the tail of a longer old
    // name would otherwise reach the file.
    m_name = {};
    m_name.characterSet = characterSet;
    // The count stops at 255, the largest value the length byte holds: a 300-byte text is cut to
    // 255 bytes and stored without a terminator.
    m_name.length = static_cast<UInt8>(::strnlen(text, sizeof m_name.name));
    std::memcpy(m_name.name, text, m_name.length);
    return 0;
}

UInt32 hdAvcIfo_PlayListMeta::GetName(PlayListName* name) const {
    if (name == nullptr) return kBadArgument;
    *name = m_name;
    return 0;
}

// The low four bits of a model code are ignored, so 0x1234 and 0x1238 both belong to family
// 0x1230. The alternative model is tested first and wins if it shares a family with the own one;
// the two kFamilyModelCodes count as own. Without a version source the answer is 3.
UInt32 hdAvcIfo_PlayListMeta::CheckMaker() const {
    if (mp_ver == nullptr || m_makerId != mp_ver->GetMakerCode(hdAvcIfo_Ver::kPlayList, 0)) return 3;
    UInt16 family = m_modelCode & 0xfff0;
    if (family == (mp_ver->GetAltModelCode() & 0xfff0)) return 1;
    if (family != (mp_ver->GetMakerCode(hdAvcIfo_Ver::kPlayList, 1) & 0xfff0) &&
        family != hdAvcIfo_PlayListMarkExt::kFamilyModelCodes[0] &&
        family != hdAvcIfo_PlayListMarkExt::kFamilyModelCodes[1])
        return 2;
    return 0;
}

// The order of the chained calls is the file layout for both directions. A read keeps the file's
// length even when it is not 280, and GetSize follows it from then on.
UInt32 hdAvcIfo_PlayListMeta::RwMeta(UInt32 mode) {
    if (mp_file == nullptr) return HDAVC_DB_LOGGED(kMetaSource, kBadArgument);
    Transfer t{*mp_file, mode};
    t.d32(&m_length).d16(&m_makerId).d16(&m_modelCode).d16(&m_profile).bytes(m_reserved10, 2).d16(&m_thumbnail);
    t.d8(&m_timeZone).bytes(m_recordTime, 7).d8(&m_reserved22);
    t.d8(&m_name.characterSet).d8(&m_name.length).bytes(m_name.name, sizeof m_name.name);
    // A write puts 0 here; a read takes the file's count and skips that many bytes, so additional
    // data is not carried over when the playlist is written again.
    UInt32 additional = 0;
    t.d32(&additional);
    if (t.rc != 0) return HDAVC_DB_LOGGED(kMetaSource, t.rc);
    m_additionalLength = 0;
    if (mode == kRead && additional != 0) return HDAVC_DB_LOGGED(kMetaSource, mp_file->RwPadding(kRead, additional));
    return 0;
}

// ---- PLEX ----

hdAvcIfo_PlayListExtData::hdAvcIfo_PlayListExtData(hdAvcIfo_File* file, hdAvcIfo_Ver* ver, UInt32 markCapacity)
    : hdAvcIfo_ExtData(hdAvcIfo_Ver::kPlayList), mp_meta(new (std::nothrow) hdAvcIfo_PlayListMeta(file, ver)),
      mp_markExt(new (std::nothrow) hdAvcIfo_PlayListMarkExt(file, ver, markCapacity)),
      mp_makerPriv(new (std::nothrow) hdAvcIfo_MplsMakerPriv(file, ver)) {
    // The parts exist together or not at all: if one allocation fails or the mark table cannot be
    // built, all three are released, and HasBlocks is the one test the other methods need.
    if (!HasBlocks() || mp_markExt->GetInitResult() != 0) {
        mp_meta.reset();
        mp_markExt.reset();
        mp_makerPriv.reset();
        m_initResult = kNoMemory;
        return;
    }
    SetFile(file);
    SetVer(ver);
}

// Null is refused before anything changes. Otherwise the base and the parts all get the same file,
// because RwBody relies on one shared stream position. Without parts the base still takes the
// file, and the constructor's error is returned.
UInt32 hdAvcIfo_PlayListExtData::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr) return kBadArgument;
    hdAvcIfo_ExtData::SetFile(file);
    if (!HasBlocks()) return m_initResult;
    mp_meta->SetFile(file);
    mp_markExt->SetFile(file);
    return mp_makerPriv->SetFile(file);
}

UInt32 hdAvcIfo_PlayListExtData::Reset() {
    m_flags = kComplete;
    m_readIndex = m_writeIndex = -1;
    // A read overwrites these bytes with what the file holds, even when it ends in kWrongType, so
    // the next write needs them restored.
    std::memcpy(m_typeIndicator, "PLEX", 4);
    std::memset(m_reserved4, 0, sizeof m_reserved4);
    std::memset(m_reserved24, 0, sizeof m_reserved24);
    m_markMetaStart = m_makersPrivateStart = 0;
    InitHeader();
    if (!HasBlocks()) return HDAVC_DB_LOGGED(kPlexSource, kBadArgument);
    mp_meta->Reset();
    mp_markExt->Reset();
    return mp_makerPriv->Reset();
}

UInt32 hdAvcIfo_PlayListExtData::EnsureComplete() {
    // Flags other than 7, such as 3 after a read that found no maker data, would leave the maker
    // data out of a write. Entry 0 gets the version's codes first, and the flags change only once
    // that has succeeded.
    if (m_flags == kComplete) return 0;
    if (!HasBlocks() || mp_ver == nullptr) return HDAVC_DB_LOGGED(kPlexSource, kBadArgument);
    MakerEntry entry{mp_ver->GetMakerCode(hdAvcIfo_Ver::kPlayList, 0), mp_ver->GetMakerCode(hdAvcIfo_Ver::kPlayList, 1),
                     0, 0};
    UInt32 rc = mp_makerPriv->SetMakerEntry(0, &entry);
    if (rc != 0) return HDAVC_DB_LOGGED(kPlexSource, rc);
    m_flags = kComplete;
    return 0;
}

// The codes are held twice, in the metadata and in entry 0 of the maker data, and are set together
// to agree. The metadata keeps the new codes even if the entry is refused.
UInt32 hdAvcIfo_PlayListExtData::SetMaker(UInt16 makerId, UInt16 modelCode) {
    if (!HasBlocks()) return HDAVC_DB_LOGGED(kPlexSource, kBadArgument);
    mp_meta->SetMaker(makerId, modelCode);
    MakerEntry entry{makerId, modelCode, 0, 0};
    return HDAVC_DB_LOGGED(kPlexSource, mp_makerPriv->SetMakerEntry(0, &entry));
}

UInt32 hdAvcIfo_PlayListExtData::SetRecordTime(const hdAvcIfo_DbTimeUtil::TimeZoneRecord* zone,
                                               const hdAvcIfo_DbTimeUtil::DateTimeRecord* time) {
    if (!HasBlocks()) return HDAVC_DB_LOGGED(kPlexSource, kBadArgument);
    mp_meta->SetTimeZone(zone);
    mp_meta->SetRecordTime(time);
    return 0;
}

UInt32 hdAvcIfo_PlayListExtData::SetProductName(const char* text) {
    if (!HasBlocks()) return HDAVC_DB_LOGGED(kPlexSource, kBadArgument);
    return HDAVC_DB_LOGGED(kPlexSource, mp_makerPriv->SetProductName(text));
}

UInt32 hdAvcIfo_PlayListExtData::AddMarkExt(UInt32* index, const PlayListMarkExtEntry* source) {
    if (!HasBlocks()) return HDAVC_DB_LOGGED(kPlexSource, kBadArgument);
    return HDAVC_DB_LOGGED(kPlexSource, mp_markExt->AddEntry(index, source));
}

void hdAvcIfo_PlayListExtData::GetReserved(UInt8* bytes4) const {
    if (bytes4 != nullptr) std::memcpy(bytes4, m_reserved4, 4);
}
void hdAvcIfo_PlayListExtData::GetReserved2(UInt8* bytes24) const {
    if (bytes24 != nullptr) std::memcpy(bytes24, m_reserved24, 24);
}

// Has to agree with what RwBody writes, since WriteExt records this size in the entry table. The
// mark table counts whatever the flags are, the maker data only when they are exactly 7.
UInt32 hdAvcIfo_PlayListExtData::GetSize() const {
    if (!HasBlocks()) return kHeaderSize;
    UInt32 size = kHeaderSize + mp_meta->GetSize() + mp_markExt->GetSize();
    return m_flags == kComplete ? size + mp_makerPriv->GetSize() : size;
}

// The size for a given number of marks, with the maker data counted whatever the flags say, unlike
// in GetSize.
UInt32 hdAvcIfo_PlayListExtData::GetSizeFor(UInt32 marks) const {
    if (!HasBlocks()) return kHeaderSize;
    return kHeaderSize + mp_meta->GetSize() + hdAvcIfo_PlayListMarkExt::GetSize(marks) + mp_makerPriv->GetSize();
}

UInt32 hdAvcIfo_PlayListExtData::RwBody(UInt32 mode) {
    if (mp_file == nullptr || !HasBlocks()) return HDAVC_DB_LOGGED(kPlexSource, kBadArgument);
    hdAvcIfo_File& f = *mp_file;
    // Both start offsets count from this position, not from the start of the file.
    UInt32 base = f.GetStreamPosition();
    // The offsets are set before the header that carries them goes out. With a metadata length of
    // 280 the mark table starts at 40 + 284 = 324; a maker offset of 0 stands for no maker data.
    if (mode == kWrite) {
        m_markMetaStart = kHeaderSize + mp_meta->GetSize();
        m_makersPrivateStart = m_flags == kComplete ? m_markMetaStart + mp_markExt->GetSize() : 0;
    }
    UInt32 rc = f.Access(mode, m_typeIndicator, 4);
    if (rc != 0) return HDAVC_DB_LOGGED(kPlexSource, rc);
    if (std::memcmp(m_typeIndicator, "PLEX", 4) != 0) return kWrongType;
    Transfer t{f, mode};
    t.bytes(m_reserved4, 4).d32(&m_markMetaStart).d32(&m_makersPrivateStart).bytes(m_reserved24, 24);
    if (t.rc != 0) return HDAVC_DB_LOGGED(kPlexSource, t.rc);
    if ((rc = mp_meta->RwMeta(mode)) != 0) return HDAVC_DB_LOGGED(kPlexSource, rc);
    // Bits are only added, and a new or reset object starts at 7, so the flags show what a read
    // found only if SetFlags(0) came before it.
    if (mode == kRead) m_flags |= 1;
    // Moves forward to an offset in the block. One already passed is refused, as the unsigned
    // difference would wrap to a huge count. Writing with a metadata length of 300 kept from a
    // read, RwMeta ends at offset 324, the mark table starts at 344, and 20 bytes are padded.
    auto skipTo = [&](UInt32 offset) {
        UInt32 at = f.GetStreamPosition() - base;
        if (offset < at) return HDAVC_DB_LOGGED(kPlexSource, kBehindPosition);
        return HDAVC_DB_LOGGED(kPlexSource, f.RwPadding(mode, offset - at));
    };
    if (m_markMetaStart != 0) {
        if ((rc = skipTo(m_markMetaStart)) != 0) return rc;
        if ((rc = mp_markExt->RwEntries(mode)) != 0) return HDAVC_DB_LOGGED(kPlexSource, rc);
        if (mode == kRead) m_flags |= 2;
    }
    if (m_makersPrivateStart == 0) return 0;
    if ((rc = skipTo(m_makersPrivateStart)) != 0) return rc;
    rc = mp_makerPriv->Rw(mode);
    // Absent maker data is no error: the read succeeds, and bit 4 is not added.
    if (rc == hdAvcIfo_MplsMakerPriv::kNotPresent) return 0;
    if (rc != 0) return HDAVC_DB_LOGGED(kPlexSource, rc);
    if (mode == kRead) m_flags |= 4;
    return 0;
}

UInt32 hdAvcIfo_PlayListExtData::WriteExt() {
    // The entry must hold the size before Write puts the table in the file; the block then follows
    // at the position Write leaves.
    UInt32 rc = SetOwnEntry(GetSize(), &m_writeIndex);
    if (rc != 0) return HDAVC_DB_LOGGED(kPlexSource, rc);
    if ((rc = Write()) != 0) return HDAVC_DB_LOGGED(kPlexSource, rc);
    return HDAVC_DB_LOGGED(kPlexSource, RwBody(kWrite));
}

UInt32 hdAvcIfo_PlayListExtData::ReadExt() {
    UInt32 rc = Read();
    if (rc != 0) return rc;
    UInt16 id1, major, minor;
    UInt32 start = 0, length = 0;
    // The loop ends with a match or with the error GetEntry returns, which goes to the caller. The
    // minor version is not compared.
    for (UInt32 i = 0;; ++i) {
        if ((rc = GetEntry(i, &id1, &major, &minor, &start, &length)) != 0) return rc;
        if (id1 == GetId1() && major == GetId2Major()) {
            m_readIndex = static_cast<Int32>(i);
            break;
        }
    }
    // Read is expected to leave the file at the start of the data blocks, so only the difference
    // is skipped: a block start of 24 and an entry start of 100 skip 76 bytes. An entry before the
    // data blocks is refused, as the subtraction would wrap.
    UInt32 blockStart = GetDataBlockStart();
    if (start < blockStart) return HDAVC_DB_LOGGED(kPlexSource, kBadEntry);
    if ((rc = mp_file->RwPadding(kRead, start - blockStart)) != 0) return HDAVC_DB_LOGGED(kPlexSource, rc);
    return RwBody(kRead);
}
