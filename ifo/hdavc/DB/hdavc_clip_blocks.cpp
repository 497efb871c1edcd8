/*
 * Holds the blocks of a clip information file in memory, edits them and moves them between memory
 * and the file. In each block one Rw routine serves both directions: the same chain of field
 * transfers reads or writes, so field order there is the file layout. Before writing, Rw sets the
 * block's length; when reading, flags and counts that have just arrived decide what follows. The
 * sequence and program blocks keep their entries in tables that are either of fixed capacity or,
 * when built with capacity 0, sized by the count read from the file.
 */
#include "ifo/hdavc/DB/hdavc_clip_blocks.h"

#include <cstring>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace hdavc_clip_blocks {
constexpr const char* kClipInfoSource = "./DB/hdAvcIfo_ClipInfo";
constexpr const char* kClipInfoExtSource = "./DB/hdAvcIfo_ClipInfoExt";
constexpr const char* kSequenceSource = "./DB/hdAvcIfo_SequenceInfo";
constexpr const char* kProgramSource = "./DB/hdAvcIfo_ProgramInfo";
constexpr const char* kProgramExtSource = "./DB/hdAvcIfo_ProgramInfoExt";

}  // namespace hdavc_clip_blocks

using namespace hdavc_clip_blocks;

// ---- ClipInfo ----

hdAvcIfo_ClipInfo::hdAvcIfo_ClipInfo(hdAvcIfo_File* file) : mp_file(nullptr) {
    // A null file is refused and leaves mp_file null; the object can still be edited, but Rw
    // returns kBadArgument until SetFile succeeds.
    SetFile(file);
    Initialize(1);
}

UInt32 hdAvcIfo_ClipInfo::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr) return kBadArgument;
    mp_file = file;
    return 0;
}

// Sets the state of a new clip and keeps the file. The following-clip fields get usable defaults
// too, although the cleared CC5 bit keeps them out of the file until SetCC5.
UInt32 hdAvcIfo_ClipInfo::Initialize(UInt8 applicationType) {
    m_length = 0;
    std::memset(m_reserved2, 0, sizeof m_reserved2);
    m_clipStreamType = 1;
    m_applicationType = applicationType;
    std::memset(m_reservedCC5, 0, sizeof m_reservedCC5);
    m_tsRecordingRate = kNewClipRate;
    m_numberOfSourcePackets = 0;
    std::memset(m_reserved128, 0, sizeof m_reserved128);
    // Counts the 30 bytes of m_tsTypeInfo that follow it in the file, not the length field itself.
    m_tsTypeInfoLength = 30;
    std::memset(m_tsTypeInfo, 0, sizeof m_tsTypeInfo);
    m_tsTypeInfo[0] = 0x80;
    std::memcpy(m_tsTypeInfo + 1, "HDMV", 4);
    m_cc5Reserved = 0;
    m_followingClipStreamType = 1;
    m_atcDelta = 0;
    // Six bytes include the terminator; the file holds just the five characters.
    std::memcpy(m_followingClipName, "00000", 6);
    std::memcpy(m_clipCodecIdentifier, "M2TS", 4);
    m_cc5EntryReserved = 0;
    return 0;
}

UInt32 hdAvcIfo_ClipInfo::CalcLength() {
    // The length leaves out its own four bytes, which GetSize adds. The fixed fields take
    // 2+1+1+4+4+4+128+2+30 = 176; CC5 adds two bytes and 14 per following clip (4+5+4+1), so one
    // entry gives 192 and a size of 196.
    return m_length = IsCC5() != 0 ? 178 + 14u * m_followingClipStreamType : 176;
}

UInt32 hdAvcIfo_ClipInfo::GetSize(UInt32* size) {
    if (size == nullptr) return kBadArgument;
    *size = CalcLength() + 4;
    return 0;
}

UInt32 hdAvcIfo_ClipInfo::Rw(UInt32 mode) {
    if (mp_file == nullptr) return kBadArgument;
    if (mode == kWrite) CalcLength();
    Transfer rw{*mp_file, mode};
    rw.d32(&m_length).bytes(m_reserved2, 2).d8(&m_clipStreamType).d8(&m_applicationType).bytes(m_reservedCC5, 4);
    rw.d32(&m_tsRecordingRate).d32(&m_numberOfSourcePackets).bytes(m_reserved128, 128);
    rw.d16(&m_tsTypeInfoLength).bytes(m_tsTypeInfo, 30);
    // IsCC5 must be asked after the first transfers: on reading, the flag has only now arrived
    // with m_reservedCC5.
    if (rw.rc != 0 || IsCC5() == 0) return rw.rc;
    rw.d8(&m_cc5Reserved).d8(&m_followingClipStreamType);
    if (rw.rc != 0) return rw.rc;
    // The members hold a single following clip, so a count of 2 or more is refused before its
    // entries are touched. A count of 0 is accepted and ends the block here.
    if (m_followingClipStreamType > 1) {
        HDAVC_DB_LOG(kClipInfoSource, kOverCapacity);
        return kOverCapacity;
    }
    if (m_followingClipStreamType == 1)
        rw.d32(&m_atcDelta).bytes(m_followingClipName, 5).bytes(m_clipCodecIdentifier, 4).d8(&m_cc5EntryReserved);
    return rw.rc;
}

// Marks the clip as joined to a following one and fills that entry. The rate is checked before
// anything changes; a null name is reported with kBadArgument, but the flag, codec identifier and
// requested delta are set all the same and the old name stays.
UInt32 hdAvcIfo_ClipInfo::SetCC5(const char* followingName, bool computeDelta) {
    UInt32 rc = 0;
    if (computeDelta && m_tsRecordingRate == 0) {
        // The delta divides by the recording rate: a clip without one cannot be joined.
        HDAVC_DB_LOG(kClipInfoSource, kBadArgument);
        return kBadArgument;
    }
    m_reservedCC5[3] |= 1;
    m_followingClipStreamType = 1;
    if (followingName == nullptr) {
        HDAVC_DB_LOG(kClipInfoSource, kBadArgument);
        rc = kBadArgument;
    } else {
        std::memcpy(m_followingClipName, followingName, 5);
    }
    std::memcpy(m_clipCodecIdentifier, "M2TS", 4);
    // The division comes first and drops its remainder, so the delta is a whole multiple of
    // kTransportPacket. Multiplying first would give other stored values.
    if (computeDelta) m_atcDelta = kAtcClock / m_tsRecordingRate * kTransportPacket;
    return rc;
}

// Copies the state as it stands: the length is the one last read or calculated, and edits since
// then do not show in it. The name and codec identifier are copied without a terminator.
UInt32 hdAvcIfo_ClipInfo::GetRecord(ClipInfoRecord* out) const {
    if (out == nullptr) return kBadArgument;
    out->length = m_length;
    out->clipStreamType = m_clipStreamType;
    out->applicationType = m_applicationType;
    out->isCC5 = IsCC5();
    out->tsRecordingRate = m_tsRecordingRate;
    out->numberOfSourcePackets = m_numberOfSourcePackets;
    out->tsTypeInfoLength = m_tsTypeInfoLength;
    std::memcpy(out->tsTypeInfo, m_tsTypeInfo, sizeof m_tsTypeInfo);
    out->cc5Reserved = m_cc5Reserved;
    out->followingClipStreamType = m_followingClipStreamType;
    out->atcDelta = m_atcDelta;
    std::memcpy(out->followingClipName, m_followingClipName, 5);
    std::memcpy(out->clipCodecIdentifier, m_clipCodecIdentifier, 4);
    out->cc5EntryReserved = m_cc5EntryReserved;
    return 0;
}

UInt32 hdAvcIfo_ClipInfo::GetReserved(UInt8* r2, UInt8* r4, UInt8* r128, UInt8* cc5, UInt8* cc5Entry) const {
    if (r2 == nullptr || r4 == nullptr || r128 == nullptr || cc5 == nullptr || cc5Entry == nullptr) return kBadArgument;
    std::memcpy(r2, m_reserved2, 2);
    std::memcpy(r4, m_reservedCC5, 4);
    // The lowest bit of the fourth byte is the CC5 flag, not a reserved bit; GetRecord reports it
    // as isCC5.
    r4[3] &= 0xfe;
    std::memcpy(r128, m_reserved128, 128);
    *cc5 = m_cc5Reserved;
    *cc5Entry = m_cc5EntryReserved;
    return 0;
}

UInt32 hdAvcIfo_ClipInfo::SetReserved(const UInt8* r2, const UInt8* r4, const UInt8* r128, const UInt8* cc5,
                                      const UInt8* cc5Entry) {
    if (r2 == nullptr || r4 == nullptr || r128 == nullptr || cc5 == nullptr || cc5Entry == nullptr) return kBadArgument;
    std::memcpy(m_reserved2, r2, 2);
    // The caller's bytes must not switch CC5 on or off, so the stored flag is put back after the
    // copy: with the flag set, a given 0xf4 becomes 0xf5.
    UInt8 flag = m_reservedCC5[3] & 1;
    std::memcpy(m_reservedCC5, r4, 4);
    m_reservedCC5[3] = static_cast<UInt8>((m_reservedCC5[3] & 0xfe) | flag);
    std::memcpy(m_reserved128, r128, 128);
    m_cc5Reserved = *cc5;
    m_cc5EntryReserved = *cc5Entry;
    return 0;
}

// ---- ClipInfoExt ----

constexpr UInt16 hdAvcIfo_ClipInfoExt::kFamilyModelCodes[2];

UInt32 hdAvcIfo_ClipInfoExt::Initialize() {
    if (mp_ver == nullptr) {
        HDAVC_DB_LOG(kClipInfoExtSource, kBadArgument);
        return kBadArgument;
    }
    // Two 16-bit codes follow the length. Rw sets the same 4 again before writing, so a different
    // length read earlier is not written back.
    m_length = 4;
    m_makerId = mp_ver->GetMakerCode(hdAvcIfo_Ver::kClipInfo, 0);
    m_modelCode = mp_ver->GetMakerCode(hdAvcIfo_Ver::kClipInfo, 1);
    return 0;
}

UInt32 hdAvcIfo_ClipInfoExt::Rw(UInt32 mode) {
    if (mp_file == nullptr) {
        HDAVC_DB_LOG(kClipInfoExtSource, kBadArgument);
        return kBadArgument;
    }
    if (mode == kWrite) m_length = 4;
    Transfer rw{*mp_file, mode};
    return rw.d32(&m_length).d16(&m_makerId).d16(&m_modelCode).rc;
}

UInt32 hdAvcIfo_ClipInfoExt::GetMaker(UInt16* makerId, UInt16* modelCode) const {
    if (makerId == nullptr || modelCode == nullptr) {
        HDAVC_DB_LOG(kClipInfoExtSource, kBadArgument);
        return kBadArgument;
    }
    *makerId = m_makerId;
    *modelCode = m_modelCode;
    return 0;
}

UInt32 hdAvcIfo_ClipInfoExt::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr) {
        HDAVC_DB_LOG(kClipInfoExtSource, kBadArgument);
        return kBadArgument;
    }
    mp_file = file;
    return 0;
}

// Classifies who wrote the clip: 3 for another maker or no version record, 1 for the alternative
// model family, 0 for the record's own family or one of the two listed ones, 2 for another model
// of the same maker.
UInt32 hdAvcIfo_ClipInfoExt::CheckMaker() const {
    if (mp_ver == nullptr || m_makerId != mp_ver->GetMakerCode(hdAvcIfo_Ver::kClipInfo, 0)) return 3;
    UInt16 family = m_modelCode & 0xfff0;
    // Families ignore the last hex digit: with the alternative code 0x0410, models 0x0410 to
    // 0x041f all give 1. This test comes first, so it wins when the own family is the same.
    if (family == (mp_ver->GetAltModelCode() & 0xfff0)) return 1;
    if (family == (kFamilyModelCodes[0] & 0xfff0) || family == (kFamilyModelCodes[1] & 0xfff0) ||
        family == (mp_ver->GetMakerCode(hdAvcIfo_Ver::kClipInfo, 1) & 0xfff0))
        return 0;
    return 2;
}

// ---- SequenceInfo ----

hdAvcIfo_SequenceInfo::hdAvcIfo_SequenceInfo(hdAvcIfo_File* file, UInt32 capacity)
    : mp_file(file), m_built(capacity <= kMaxStc), m_capacity(0), m_growable(capacity == 0) {
    // A capacity above kMaxStc leaves the object without a table. The constructor cannot return an
    // error, so the methods test m_built and refuse.
    if (!m_built) {
        HDAVC_DB_LOG(kSequenceSource, kBadArgument);
        HDAVC_DB_LOG(kSequenceSource, kBadArgument);
        return;
    }
    m_table.resize(capacity);
    m_capacity = capacity;
}

UInt32 hdAvcIfo_SequenceInfo::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr) return kBadArgument;
    mp_file = file;
    return 0;
}

UInt32 hdAvcIfo_SequenceInfo::Initialize() {
    if (!m_built) {
        HDAVC_DB_LOG(kSequenceSource, kNoData);
        return kNoData;
    }
    // A new sequence has one ATC sequence without STC records. A fixed table keeps its size and
    // old entries; the count of 0 is what hides them.
    m_length = 0;
    m_reserved = 0;
    m_numberOfAtc = 1;
    m_spnAtcStart = 0;
    m_count = 0;
    m_offsetStcId = 0;
    if (m_growable) {
        m_table.clear();
        m_table.shrink_to_fit();
        m_capacity = 0;
    }
    return 0;
}

// Two bytes for the reserved byte and the ATC count, six for the ATC header and 14 per STC record
// (2+4+4+4). Two records give 36, and GetSize reports 40.
UInt32 hdAvcIfo_SequenceInfo::CalcLength() { return m_length = 2 + (HasAtc() != 0 ? 6 + 14 * m_count : 0); }

UInt32 hdAvcIfo_SequenceInfo::GetSize(UInt32* size) {
    if (size == nullptr || !m_built) return kBadArgument;
    *size = CalcLength() + 4;
    return 0;
}

UInt32 hdAvcIfo_SequenceInfo::Rw(UInt32 mode) {
    if (mp_file == nullptr || !m_built) return kBadArgument;
    if (mode == kWrite) CalcLength();
    Transfer rw{*mp_file, mode};
    rw.d32(&m_length).d8(&m_reserved).d8(&m_numberOfAtc);
    if (rw.rc != 0 || HasAtc() == 0) return rw.rc;
    // The file stores the count in one byte while m_count is wider. The local also keeps a count
    // just read away from m_count until it is known to fit.
    UInt8 count = static_cast<UInt8>(m_count);
    rw.d32(&m_spnAtcStart).d8(&count);
    if (rw.rc != 0) return rw.rc;
    // A growable table takes its size from the file, at most 255 entries, so the capacity test
    // below can then fail only for fixed tables.
    if (mode == kRead && m_growable) {
        m_table.assign(count, StcRecord{});
        m_capacity = count;
    }
    if (count > m_capacity) {
        HDAVC_DB_LOG(kSequenceSource, kOverCapacity);
        return kOverCapacity;
    }
    m_count = count;
    rw.d8(&m_offsetStcId);
    // Stops at the first failed transfer; on reading, the records after it keep what the table
    // held before.
    for (UInt32 i = 0; i < m_count && rw.rc == 0; ++i) {
        StcRecord& s = m_table[i];
        rw.d16(&s.pcrPid).d32(&s.spnStcStart).d32(&s.presentationStartTime).d32(&s.presentationEndTime);
    }
    return rw.rc;
}

UInt32 hdAvcIfo_SequenceInfo::GetStcCount(UInt32 atc, UInt32* count) const {
    if (!m_built || count == nullptr || atc >= HasAtc()) {
        HDAVC_DB_LOG(kSequenceSource, kBadArgument);
        return kBadArgument;
    }
    *count = m_count;
    return 0;
}

UInt32 hdAvcIfo_SequenceInfo::GetStc(UInt32 atc, UInt32 index, StcRecord* out) const {
    if (!m_built || out == nullptr || atc >= HasAtc() || index >= m_count) {
        HDAVC_DB_LOG(kSequenceSource, kBadArgument);
        return kBadArgument;
    }
    *out = m_table[index];
    return 0;
}

// Appends within the present capacity and never enlarges the table; InsertStc does that.
UInt32 hdAvcIfo_SequenceInfo::AddSTCInfo(UInt32* index, const StcRecord& record) {
    if (!m_built || HasAtc() == 0 || m_count + 1 > m_capacity) {
        HDAVC_DB_LOG(kSequenceSource, kNoSequence);
        return kNoSequence;
    }
    // An empty or reversed time range is dropped with a log line but still returns 0. The index is
    // not written then, so a caller can tell the cases apart only by presetting it.
    if (record.presentationStartTime >= record.presentationEndTime) {
        hdAvcIfo_Mon::DbgStrLn("SequenceInfo::AddSTCInfo: Not Added.(p.s.t >= p.e.t)");
        return 0;
    }
    m_table[m_count++] = record;
    if (index != nullptr) *index = m_count - 1;
    return 0;
}

// Puts a record at any position up to the count, which appends. Unlike AddSTCInfo it enlarges a
// full table, fixed ones included, by one entry up to kMaxStc, and it does not check the times.
UInt32 hdAvcIfo_SequenceInfo::InsertStc(UInt32 position, const StcRecord& record) {
    if (!m_built || HasAtc() == 0 || position > m_count || m_count >= kMaxStc) {
        HDAVC_DB_LOG(kSequenceSource, kNoSequence);
        return kNoSequence;
    }
    if (m_count + 1 > m_capacity) {
        if (m_count != m_capacity) {
            HDAVC_DB_LOG(kSequenceSource, kNoSequence);
            return kNoSequence;
        }
        m_table.resize(m_capacity + 1);
        ++m_capacity;
    }
    // Moves from the end downwards so that no record is overwritten before it is copied: with
    // three records and position 1, 2 goes to 3, then 1 to 2.
    for (UInt32 i = m_count; i > position; --i) m_table[i] = m_table[i - 1];
    m_table[position] = record;
    ++m_count;
    return 0;
}

UInt32 hdAvcIfo_SequenceInfo::SetStcTime(UInt32 atc, UInt32 index, UInt32 time, bool end) {
    if (!m_built || atc >= HasAtc()) {
        HDAVC_DB_LOG(kSequenceSource, kBadArgument);
        return kBadArgument;
    }
    if (index >= m_capacity) {
        HDAVC_DB_LOG(kSequenceSource, kNoSequence);
        return kNoSequence;
    }
    // An empty sequence first gets a record covering 0 to 0xffffffff, a range AddSTCInfo accepts,
    // so that the time has a record to go into. The capacity test above comes first, so a table
    // with no room fails before this.
    if (m_count == 0) {
        UInt32 added = 0;
        UInt32 rc = AddSTCInfo(&added, {kDefaultPcrPid, 0, 0, 0xffffffff});
        if (rc != 0) return rc;
    }
    if (end) m_table[index].presentationEndTime = time;
    else m_table[index].presentationStartTime = time;
    return 0;
}

UInt32 hdAvcIfo_SequenceInfo::SetStcStartTime(UInt32 atc, UInt32 index, UInt32 time) {
    return SetStcTime(atc, index, time, false);
}
UInt32 hdAvcIfo_SequenceInfo::SetStcEndTime(UInt32 atc, UInt32 index, UInt32 time) {
    return SetStcTime(atc, index, time, true);
}

// Shortens the sequence to a clip that ends at source packet spn and time endTime. Records
// starting at or after spn go, and the last one left is closed at endTime.
UInt32 hdAvcIfo_SequenceInfo::TruncateAt(UInt32 spn, UInt32 endTime) {
    if (!m_built || HasAtc() == 0) {
        HDAVC_DB_LOG(kSequenceSource, kNoSequence);
        return kNoSequence;
    }
    // Searching from the end relies on ascending start packets. With starts 0, 100 and 200 and spn
    // 150, k becomes 2 and the record starting at 100 is the one to close.
    UInt32 k = m_count;
    while (k > 0 && m_table[k - 1].spnStcStart >= spn) --k;
    if (k == 0) {
        m_count = 0;
    } else if (m_table[k - 1].presentationStartTime >= endTime) {
        // Closing this record would leave it no positive duration, which AddSTCInfo would not
        // accept either, so it is dropped as well. The record before it keeps its end time.
        m_count = k - 1;
    } else {
        m_count = k;
        m_table[k - 1].presentationEndTime = endTime;
    }
    return 0;
}

// Gives back unused room. Afterwards the table is exactly full, so AddSTCInfo refuses while
// InsertStc can still enlarge it.
UInt32 hdAvcIfo_SequenceInfo::Compact() {
    if (!m_built) return kNoData;
    m_table.resize(m_count);
    m_table.shrink_to_fit();
    m_capacity = m_count;
    return 0;
}

UInt32 hdAvcIfo_SequenceInfo::GetReserved(UInt8* bytes) const {
    if (bytes == nullptr || !m_built) return kBadArgument;
    bytes[0] = m_reserved;
    // Bit 0 of this byte is state, not a reserved bit, and is hidden here. SetReserved keeps the
    // stored bit in the same way, so copying reserved bytes between clips cannot add or remove the
    // sequence.
    bytes[1] = m_numberOfAtc & 0xfe;
    return 0;
}

UInt32 hdAvcIfo_SequenceInfo::SetReserved(const UInt8* bytes) {
    if (bytes == nullptr || !m_built) return kBadArgument;
    m_reserved = bytes[0];
    m_numberOfAtc = static_cast<UInt8>((bytes[1] & 0xfe) | (m_numberOfAtc & 1));
    return 0;
}

// ---- ProgramInfo ----

hdAvcIfo_ProgramInfo::hdAvcIfo_ProgramInfo(hdAvcIfo_File* file, UInt32 capacity)
    : mp_file(file), m_table(capacity), m_capacity(capacity), m_growable(capacity == 0) {}

// Groups coding types into the kinds used as lookup keys: 1 carries video attributes, 2 audio
// attributes, 3 and 4 a language only. 0 means unknown; callers treat it as a bad entry, since the
// entry's layout cannot be told.
UInt32 hdAvcIfo_ProgramInfo::KindOf(UInt8 codingType) {
    switch (codingType) {
    case 0x1b: return 1;
    case 0x80:
    case 0x81: return 2;
    case 0x90: return 3;
    case 0x91: return 4;
    default: return 0;
    }
}

UInt32 hdAvcIfo_ProgramInfo::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr) return kBadArgument;
    mp_file = file;
    return 0;
}

UInt32 hdAvcIfo_ProgramInfo::Initialize() {
    m_length = 0;
    m_reserved = 0;
    // A new block has one program and no streams; a growable table is emptied and has no room
    // until Rw reads a count.
    m_numberOfPrograms = 1;
    m_spnProgramStart = 0;
    m_pmtPid = kDefaultPmtPid;
    m_count = 0;
    m_streamsReserved = 0;
    if (m_growable) {
        m_table.clear();
        m_table.shrink_to_fit();
        m_capacity = 0;
    }
    return 0;
}

// Two bytes, eight for the program header and 24 per stream: two streams give 58, and GetSize
// reports 62. It also sets each entry's coding-info length, so what Rw writes does not depend on a
// length read earlier. An unknown coding type ends it with m_length unchanged.
UInt32 hdAvcIfo_ProgramInfo::CalcLength(UInt32* length) {
    UInt32 sum = 2;
    if (HasProgram() != 0) {
        sum += 8;
        for (UInt32 i = 0; i < m_count; ++i) {
            if (KindOf(m_table[i].codingType) == 0) {
                HDAVC_DB_LOG(kProgramSource, kBadEntry);
                return kBadEntry;
            }
            m_table[i].length = kCodingInfoLength;
            sum += 24;
        }
    }
    m_length = sum;
    if (length != nullptr) *length = sum;
    return 0;
}

UInt32 hdAvcIfo_ProgramInfo::GetSize(UInt32* size) {
    UInt32 length = 0;
    UInt32 rc = CalcLength(&length);
    // The size may be null, which leaves a plain check that the streams can be written.
    if (rc == 0 && size != nullptr) *size = length + 4;
    return rc;
}

UInt32 hdAvcIfo_ProgramInfo::Rw(UInt32 mode) {
    if (mp_file == nullptr) return kBadArgument;
    UInt32 rc;
    // Checks the entries before the first byte goes out, so an unknown coding type fails without
    // writing part of the block.
    if (mode == kWrite && (rc = CalcLength(nullptr)) != 0) return rc;
    Transfer rw{*mp_file, mode};
    rw.d32(&m_length).d8(&m_reserved).d8(&m_numberOfPrograms);
    if (rw.rc != 0) return rw.rc;
    // A fixed table starts with a capacity above 0, but Compact on an empty one brings it to 0.
    // Such a table is refused before the program header is transferred.
    if (!m_growable && m_capacity < HasProgram() && m_capacity == 0) {
        HDAVC_DB_LOG(kProgramSource, kOverCapacity);
        return kOverCapacity;
    }
    if (HasProgram() == 0) return 0;
    UInt8 count = m_count;
    rw.d32(&m_spnProgramStart).d16(&m_pmtPid).d8(&count);
    if (rw.rc != 0) return rw.rc;
    if (mode == kRead && m_growable) {
        m_table.assign(count, Entry{});
        m_capacity = count;
    }
    // m_count takes the value only after this test, so a count too large for the table leaves the
    // old one in place.
    if (count > m_capacity) {
        HDAVC_DB_LOG(kProgramSource, kOverCapacity);
        return kOverCapacity;
    }
    m_count = count;
    rw.d8(&m_streamsReserved);
    for (UInt32 i = 0; i < m_count && rw.rc == 0; ++i) {
        Entry& e = m_table[i];
        rw.d16(&e.pid).d8(&e.length).d8(&e.codingType);
        if (rw.rc != 0) break;
        // The coding type is tested as soon as it is known and before the attribute bytes, whose
        // meaning depends on it.
        if (KindOf(e.codingType) == 0) {
            HDAVC_DB_LOG(kProgramSource, kBadEntry);
            return kBadEntry;
        }
        rw.bytes(e.info, sizeof e.info);
    }
    return rw.rc;
}

// Counts the streams per kind, kind 1 in counts[0] up to kind 4 in counts[3]. The array is cleared
// first, so without a program it holds zeros; after an unknown coding type it holds the counts up
// to that entry.
UInt32 hdAvcIfo_ProgramInfo::GetStreamCountsByKind(UInt32 counts[4]) const {
    for (int i = 0; i < 4; ++i) counts[i] = 0;
    if (HasProgram() == 0) {
        HDAVC_DB_LOG(kProgramSource, kBadEntry);
        return kBadEntry;
    }
    for (UInt32 i = 0; i < m_count; ++i) {
        UInt32 kind = KindOf(m_table[i].codingType);
        if (kind == 0) {
            HDAVC_DB_LOG(kProgramSource, kBadEntry);
            return kBadEntry;
        }
        ++counts[kind - 1];
    }
    return 0;
}

// The index counts streams of the given kind, not table positions: with video, audio, audio in the
// table, kind 2 and index 1 give the third entry.
UInt32 hdAvcIfo_ProgramInfo::GetStream(UInt32 kind, UInt32 index, ProgramStream* out) const {
    if (out == nullptr || kind < 1 || kind > 4) return kBadArgument;
    if (HasProgram() == 0) {
        HDAVC_DB_LOG(kProgramSource, kBadEntry);
        return kBadEntry;
    }
    UInt32 seen = 0;
    for (UInt32 i = 0; i < m_count; ++i) {
        const Entry& e = m_table[i];
        // seen advances only for entries of the right kind, because the second test is skipped
        // when the first one holds.
        if (KindOf(e.codingType) != kind || seen++ != index) continue;
        // Zeroed whole, its padding too: a caller stores the structure's bytes as they are
        // (the journal's stream records), and an assigned temporary leaves the padding as
        // the stack had it.
        std::memset(out, 0, sizeof *out);
        out->codingType = e.codingType;
        out->pid = e.pid;
        // Unpacks the attribute bytes that AddStream packs. For video, 0x64 gives format 6 and
        // frame rate 4, and 0x32 gives aspect ratio 3 with the caption flag set.
        if (kind == 1) {
            out->videoFormat = e.info[0] >> 4;
            out->frameRate = e.info[0] & 0xf;
            out->aspectRatio = e.info[1] >> 4;
            out->ccFlag = e.info[1] >> 1 & 1;
        } else if (kind == 2) {
            out->audioPresentationType = e.info[0] >> 4;
            out->samplingFreq = e.info[0] & 0xf;
            std::memcpy(out->language, e.info + 1, 3);
        } else {
            std::memcpy(out->language, e.info, 3);
        }
        return 0;
    }
    return kNoEntry;
}

// Accepts kind 0 as well, meaning a plain table position, and turns it into the kind and index
// GetStream expects.
UInt32 hdAvcIfo_ProgramInfo::GetStreamAt(UInt32 kind, UInt32 index, ProgramStream* out) const {
    if (out == nullptr) return kBadArgument;
    if (HasProgram() == 0) {
        HDAVC_DB_LOG(kProgramSource, kBadEntry);
        return kBadEntry;
    }
    if (kind > 4) {
        HDAVC_DB_LOG(kProgramSource, kBadArgument);
        return kBadArgument;
    }
    if (kind == 0) {
        if (index >= m_count) {
            HDAVC_DB_LOG(kProgramSource, kBadArgument);
            return kBadArgument;
        }
        UInt32 within = 0;
        // Finds the kind at the position and refuses if that entry or an earlier one has an
        // unknown coding type. The next loop counts earlier entries of that kind: in video, audio,
        // audio, position 2 becomes kind 2, index 1.
        for (UInt32 i = 0; i <= index; ++i) {
            UInt32 k = KindOf(m_table[i].codingType);
            if (k == 0) {
                HDAVC_DB_LOG(kProgramSource, kBadEntry);
                return kBadEntry;
            }
            if (i == index) kind = k;
        }
        for (UInt32 i = 0; i < index; ++i)
            if (KindOf(m_table[i].codingType) == kind) ++within;
        index = within;
    }
    return GetStream(kind, index, out);
}

// Appends a stream within the present capacity. A growable table starts with none, so it gives
// kTableFull until a read has sized it, and so does a table just compacted.
UInt32 hdAvcIfo_ProgramInfo::AddStream(UInt32 kind, UInt32* index, const ProgramStream& s) {
    if (HasProgram() == 0) {
        HDAVC_DB_LOG(kProgramSource, kBadEntry);
        return kBadEntry;
    }
    if (m_count >= m_capacity) {
        HDAVC_DB_LOG(kProgramSource, kTableFull);
        return kTableFull;
    }
    if (KindOf(s.codingType) != kind) {
        HDAVC_DB_LOG(kProgramSource, kBadArgument);
        return kBadArgument;
    }
    Entry e{};
    e.pid = s.pid;
    e.length = kCodingInfoLength;
    e.codingType = s.codingType;
    // Fields are packed into half bytes, as GetStream unpacks them; attribute bytes a kind does
    // not use stay 0 from the initializer.
    if (kind == 1) {
        e.info[0] = static_cast<UInt8>(s.videoFormat << 4 | (s.frameRate & 0xf));
        e.info[1] = static_cast<UInt8>(s.aspectRatio << 4 | (s.ccFlag & 1) << 1);
    } else if (kind == 2) {
        e.info[0] = static_cast<UInt8>(s.audioPresentationType << 4 | (s.samplingFreq & 0xf));
        std::memcpy(e.info + 1, s.language, 3);
    } else {
        std::memcpy(e.info, s.language, 3);
    }
    m_table[m_count++] = e;
    // The index handed back is the position within the kind, the form GetStream takes. The new
    // entry is already counted, hence the minus 1: a second audio stream gets 1.
    UInt32 counts[4];
    GetStreamCountsByKind(counts);
    if (index != nullptr) *index = counts[kind - 1] - 1;
    return 0;
}

UInt32 hdAvcIfo_ProgramInfo::GetProgramSummary(UInt32* pmtPid, UInt32* count) const {
    if (HasProgram() == 0) {
        HDAVC_DB_LOG(kProgramSource, kBadEntry);
        return kBadEntry;
    }
    if (pmtPid != nullptr) *pmtPid = m_pmtPid;
    if (count != nullptr) *count = m_count;
    return 0;
}

// Trims the table to its streams; AddStream then returns kTableFull.
UInt32 hdAvcIfo_ProgramInfo::Compact() {
    m_table.resize(m_count);
    m_table.shrink_to_fit();
    m_capacity = m_count;
    return 0;
}

UInt32 hdAvcIfo_ProgramInfo::GetReserved(UInt8* bytes) const {
    if (bytes == nullptr) return kBadArgument;
    bytes[0] = m_reserved;
    bytes[1] = m_numberOfPrograms & 0xfe;
    return 0;
}

UInt32 hdAvcIfo_ProgramInfo::SetReserved(const UInt8* bytes) {
    if (bytes == nullptr) return kBadArgument;
    m_reserved = bytes[0];
    // Bit 0 belongs to the program count and keeps its stored value; the caller supplies the other
    // seven bits.
    m_numberOfPrograms = static_cast<UInt8>((bytes[1] & 0xfe) | (m_numberOfPrograms & 1));
    return 0;
}

UInt32 hdAvcIfo_ProgramInfo::GetStreamsReserved(UInt8* byte) const {
    if (byte == nullptr) return kBadArgument;
    if (HasProgram() == 0) {
        HDAVC_DB_LOG(kProgramSource, kBadEntry);
        return kBadEntry;
    }
    *byte = m_streamsReserved;
    return 0;
}

UInt32 hdAvcIfo_ProgramInfo::SetStreamsReserved(const UInt8* byte) {
    if (byte == nullptr) return kBadArgument;
    if (HasProgram() == 0) {
        HDAVC_DB_LOG(kProgramSource, kBadEntry);
        return kBadEntry;
    }
    m_streamsReserved = *byte;
    return 0;
}

// ---- ProgramInfoExt ----

hdAvcIfo_ProgramInfoExt::hdAvcIfo_ProgramInfoExt(hdAvcIfo_File* file, UInt32 capacity)
    : mp_file(file), m_table(capacity), m_capacity(capacity), m_growable(capacity == 0) {}

UInt32 hdAvcIfo_ProgramInfoExt::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr) {
        HDAVC_DB_LOG(kProgramExtSource, kBadArgument);
        return kBadArgument;
    }
    mp_file = file;
    return 0;
}

UInt32 hdAvcIfo_ProgramInfoExt::Initialize() {
    m_reserved = 0;
    m_streamsReserved = 0;
    m_numberOfPrograms = 1;
    m_count = 0;
    if (m_growable) {
        m_table.clear();
        m_table.shrink_to_fit();
        m_capacity = 0;
    }
    // Comes last because the length depends on the program and stream counts set above; with one
    // program and no streams it is 4.
    m_length = CalcLength(0);
    return 0;
}

// Returns the length and leaves storing it to the caller. An entry takes three bytes for PID and
// length, then 11 for coding type 0x1b or 1 otherwise: one video and one audio stream give 4+14+4
// = 22. With flag 1 an empty table counts as one video entry, 4+14 = 18.
UInt32 hdAvcIfo_ProgramInfoExt::CalcLength(UInt32 flag) {
    if (m_numberOfPrograms == 0) return 2;
    if (m_count == 0) return flag == 1 ? 18 : 4;
    UInt32 sum = 4;
    for (UInt32 i = 0; i < m_count; ++i) sum += 3 + (m_table[i].codingType == 0x1b ? 11 : 1);
    return sum;
}

UInt32 hdAvcIfo_ProgramInfoExt::Rw(UInt32 mode) {
    if (mp_file == nullptr) {
        HDAVC_DB_LOG(kProgramExtSource, kBadArgument);
        return kBadArgument;
    }
    if (mode == kWrite) m_length = CalcLength(0);
    Transfer rw{*mp_file, mode};
    rw.d32(&m_length).d8(&m_reserved).d8(&m_numberOfPrograms);
    if (rw.rc != 0 || m_numberOfPrograms == 0) return rw.rc;
    UInt8 count = m_count;
    rw.d8(&count);
    if (rw.rc != 0) return rw.rc;
    // Entries are zeroed before they are read, so the attribute fields of a short entry, which the
    // file does not hold, read as 0.
    if (mode == kRead && m_growable) {
        m_table.assign(count, ProgramStreamExt{});
        m_capacity = count;
    }
    if (count > m_capacity) {
        HDAVC_DB_LOG(kProgramExtSource, kOverCapacity);
        return kOverCapacity;
    }
    m_count = count;
    rw.d8(&m_streamsReserved);
    for (UInt32 i = 0; i < m_count && rw.rc == 0; ++i) {
        ProgramStreamExt& e = m_table[i];
        // The length is worked out for writing. On reading, the local is overwritten and dropped,
        // and the coding type alone decides whether the ten further bytes follow.
        UInt8 length = e.codingType == 0x1b ? 11 : 1;
        rw.d16(&e.pid).d8(&length).d8(&e.codingType);
        if (rw.rc == 0 && e.codingType == 0x1b)
            rw.d8(&e.horizontalSize).d8(&e.profileIdc).d8(&e.flags).d8(&e.levelIdc).bytes(e.reserved, 6);
    }
    return rw.rc;
}

// The index is a table position here, whereas ProgramInfo's GetStream counts within a kind;
// GetStreamAt offers both.
UInt32 hdAvcIfo_ProgramInfoExt::GetStream(UInt32 index, ProgramStreamExt* out) const {
    if (out == nullptr) return kBadArgument;
    if (m_numberOfPrograms == 0) {
        HDAVC_DB_LOG(kProgramExtSource, kBadEntry);
        return kBadEntry;
    }
    if (index >= m_count) return kNoEntry;
    *out = m_table[index];
    return 0;
}

UInt32 hdAvcIfo_ProgramInfoExt::GetStreamAt(UInt32 kind, UInt32 index, ProgramStreamExt* out) const {
    if (out == nullptr) return kBadArgument;
    if (m_numberOfPrograms == 0) {
        HDAVC_DB_LOG(kProgramExtSource, kBadEntry);
        return kBadEntry;
    }
    if (kind > 4) {
        HDAVC_DB_LOG(kProgramExtSource, kBadArgument);
        return kBadArgument;
    }
    if (kind == 0) {
        // A position past the end is a bad argument, while a missing stream of a given kind ends
        // in kNoEntry below.
        if (index >= m_count) {
            HDAVC_DB_LOG(kProgramExtSource, kBadArgument);
            return kBadArgument;
        }
        *out = m_table[index];
        return 0;
    }
    UInt32 seen = 0;
    for (UInt32 i = 0; i < m_count; ++i) {
        if (hdAvcIfo_ProgramInfo::KindOf(m_table[i].codingType) != kind || seen++ != index) continue;
        *out = m_table[i];
        return 0;
    }
    return kNoEntry;
}

UInt32 hdAvcIfo_ProgramInfoExt::GetEntryLength(UInt32 index, UInt8* length) const {
    if (length == nullptr) return kBadArgument;
    if (m_numberOfPrograms == 0) {
        HDAVC_DB_LOG(kProgramExtSource, kBadEntry);
        return kBadEntry;
    }
    if (index >= m_count) {
        HDAVC_DB_LOG(kProgramExtSource, kBadArgument);
        return kBadArgument;
    }
    *length = m_table[index].codingType == 0x1b ? 11 : 1;
    return 0;
}

// Appends under the same capacity and kind checks as ProgramInfo's AddStream, but hands back the
// table position rather than the position within the kind.
UInt32 hdAvcIfo_ProgramInfoExt::AddEntry(UInt32 kind, UInt32* index, const ProgramStreamExt& entry) {
    if (m_numberOfPrograms == 0) {
        HDAVC_DB_LOG(kProgramExtSource, kBadEntry);
        return kBadEntry;
    }
    if (m_count >= m_capacity) {
        HDAVC_DB_LOG(kProgramExtSource, kTableFull);
        return kTableFull;
    }
    if (hdAvcIfo_ProgramInfo::KindOf(entry.codingType) != kind) {
        HDAVC_DB_LOG(kProgramExtSource, kBadArgument);
        return kBadArgument;
    }
    ProgramStreamExt e = entry;
    // Rw stores these fields for video only; clearing them for other kinds makes the entry in
    // memory equal to what a later read would give.
    if (kind != 1) {
        e.horizontalSize = e.profileIdc = e.flags = e.levelIdc = 0;
        std::memset(e.reserved, 0, sizeof e.reserved);
    }
    m_table[m_count++] = e;
    if (index != nullptr) *index = m_count - 1u;
    return 0;
}

// Answers from the first video entry. The size pointer may be null, which leaves a test for
// whether there is a video entry.
UInt32 hdAvcIfo_ProgramInfoExt::GetHozirontalSize(UInt8* size) const {
    if (m_numberOfPrograms == 0) {
        HDAVC_DB_LOG(kProgramExtSource, kBadEntry);
        return kBadEntry;
    }
    for (UInt32 i = 0; i < m_count; ++i)
        if (m_table[i].codingType == 0x1b) {
            if (size != nullptr) *size = m_table[i].horizontalSize;
            return 0;
        }
    return kNoEntry;
}

// Afterwards the table has no free entry, so AddEntry returns kTableFull.
UInt32 hdAvcIfo_ProgramInfoExt::Compact() {
    m_table.resize(m_count);
    m_table.shrink_to_fit();
    m_capacity = m_count;
    return 0;
}

// ---- ClipMark ----

UInt32 hdAvcIfo_ClipMark::Rw(UInt32 mode) {
    if (mp_file == nullptr) return kBadArgument;
    // Clip marks are not kept: writing gives a block of length 0, just the four-byte length field.
    // Reading takes in the length alone and leaves any bytes behind it to the caller.
    if (mode == kWrite) m_length = 0;
    return mp_file->RwData32(mode, &m_length);
}
