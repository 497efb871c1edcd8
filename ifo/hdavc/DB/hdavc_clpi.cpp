/*
 * Builds, reads and writes a whole clip information file and answers questions about its
 * sequences, entry points and streams. Rw transfers the header and the main blocks in file order
 * for both directions; Write prepares the extension data before it, and Read checks the extension
 * data after it. The header's start addresses connect the blocks, and address 4 being 0 means
 * there is no extension data. The query methods join the sequence table with the entry point table
 * through source packet numbers. A construction error is kept in m_constructError, which must be 0
 * before the blocks can be used.
 */
#include "ifo/hdavc/DB/hdavc_clpi.h"

#include <cstring>
#include <new>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace hdavc_clpi {
constexpr const char* kClpiSource = "./DB/hdAvcIfo_Clpi";
constexpr char kClpiTypeIndicator[4] = {'H', 'D', 'M', 'V'};
constexpr UInt32 kClpiSourcePacketBytes = 192;

bool hdavc_iend_unknown(UInt32 rc) { return rc == hdAvcIfo_CPI::kIEndZero || rc == hdAvcIfo_CPI::kIEndBeyond; }
}  // namespace hdavc_clpi

using namespace hdavc_clpi;

ClpiParam hdAvcIfo_Clpi::DefaultParam() {
    ClpiParam param{};
    param.makerPrivate[19] = 0x0a;  // face area and score
    return param;
}

ClpiParam hdAvcIfo_Clpi::RecordingParam(UInt32 deviceKind) {
    // Starting from the defaults keeps the maker byte set there; only the capacities are changed.
    ClpiParam param = DefaultParam();
    param.stcCapacity = hdAvcIfo_SequenceInfo::kMaxStc;
    param.streamMax[0] = 1;
    param.streamMax[1] = 2;
    param.epCoarseCapacity = hdAvcIfo_Param::GetMaxEpCoarseNum(deviceKind);
    param.epFineCapacity = hdAvcIfo_Param::GetMaxEpFineNum(deviceKind);
    return param;
}

hdAvcIfo_Clpi::hdAvcIfo_Clpi(hdAvcIfo_File* file, const char* name, hdAvcIfo_Ver* ver, UInt32 deviceKind,
                             const ClpiParam* param)
    : m_constructError(0), m_typeIndicator{}, m_version{}, m_startAddress{}, m_headerReserved{}, mp_file(nullptr),
      mp_ver(ver), m_name{}, m_deviceKind(deviceKind) {
    ClpiParam fallback = DefaultParam();
    const ClpiParam& p = param != nullptr ? *param : fallback;
    // ProgramInfo and its extension both get room for the total over the four stream kinds.
    // RecordingParam's 1 and 2 give 3 when the other two are 0.
    UInt32 streams = p.streamMax[0] + p.streamMax[1] + p.streamMax[2] + p.streamMax[3];
    UInt32 cpiResult = 0;
    mp_clipInfo.reset(new (std::nothrow) hdAvcIfo_ClipInfo(file));
    mp_sequenceInfo.reset(new (std::nothrow) hdAvcIfo_SequenceInfo(file, p.stcCapacity));
    mp_programInfo.reset(new (std::nothrow) hdAvcIfo_ProgramInfo(file, streams));
    mp_cpi.reset(new (std::nothrow) hdAvcIfo_CPI(file, p.epCoarseCapacity, p.epFineCapacity, &cpiResult));
    mp_clipMark.reset(new (std::nothrow) hdAvcIfo_ClipMark(file));
    mp_extData.reset(new (std::nothrow) hdAvcIfo_ClipExtData(file, ver, streams, p.makerPrivate));
    mp_status.reset(new (std::nothrow) hdAvcIfo_Status(hdAvcIfo_Status::kInitial));
    // Constructors cannot return a code, so the first problem found is stored. The allocation test
    // must come first because the later tests call into the blocks.
    if (!mp_clipInfo || !mp_sequenceInfo || !mp_programInfo || !mp_cpi || !mp_clipMark || !mp_extData || !mp_status)
        m_constructError = kNoMemory;
    else if (cpiResult != 0) m_constructError = cpiResult;
    else if (!mp_sequenceInfo->IsBuilt()) m_constructError = kBadArgument;
    else if (ver == nullptr) m_constructError = kBadArgument;
    if (m_constructError != 0) {
        HDAVC_DB_LOG(kClpiSource, m_constructError);
        return;
    }
    // Initialize reads the version through mp_ver, which is why a null version was rejected above.
    Initialize(name);
    // A null file is refused here without making the object unusable: the clip can be filled in
    // memory, but Rw returns kBadArgument until SetFile gets a file.
    SetFile(file);
}

void hdAvcIfo_Clpi::Initialize(const char* name) {
    if (m_constructError != 0) return;
    std::memcpy(m_typeIndicator, kClpiTypeIndicator, 4);
    std::memcpy(m_version, mp_ver->GetVersion(hdAvcIfo_Ver::kClipInfo), 4);
    std::memset(m_startAddress, 0, sizeof m_startAddress);
    std::memset(m_headerReserved, 0, sizeof m_headerReserved);
    mp_clipInfo->Initialize(1);
    mp_sequenceInfo->Initialize();
    mp_programInfo->Initialize();
    mp_cpi->InitDefault();
    mp_clipMark->Initialize();
    mp_extData->Reset();
    mp_status->SetStatus(hdAvcIfo_Status::kInitial);
    if (name != nullptr) SetName(name);
}

UInt32 hdAvcIfo_Clpi::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr) return kBadArgument;
    if (m_constructError != 0) return m_constructError;
    mp_file = file;
    mp_clipInfo->SetFile(file);
    mp_sequenceInfo->SetFile(file);
    mp_programInfo->SetFile(file);
    mp_cpi->SetFile(file);
    mp_clipMark->SetFile(file);
    mp_extData->SetFile(file);
    return 0;
}

// Exactly five bytes are copied whatever the string's length, so name must have at least five
// readable bytes. A longer name such as "00012.xyz" is kept as "00012".
UInt32 hdAvcIfo_Clpi::SetName(const char* name) {
    if (name == nullptr) return kBadArgument;
    std::memcpy(m_name, name, 5);
    m_name[5] = 0;
    return 0;
}

// Element i is where the block after the i-th one begins, since ClipInfo follows the header
// directly and needs no address. If ClipInfo takes 100 bytes and SequenceInfo 30, element 0 is
// kHeaderSize + 100 and element 1 is kHeaderSize + 130. Elements not reached stay 0, which makes
// Rw fail on that block because 0 lies behind the stream position.
void hdAvcIfo_Clpi::ComputeStartAddresses() {
    UInt32 at = kHeaderSize, size = 0;
    std::memset(m_startAddress, 0, sizeof m_startAddress);
    // A block whose size cannot be told stops the addresses there.
    if (mp_clipInfo->GetSize(&size) != 0) return;
    m_startAddress[0] = at += size;
    if (mp_sequenceInfo->GetSize(&size) != 0) return;
    m_startAddress[1] = at += size;
    if (mp_programInfo->GetSize(&size) != 0) return;
    m_startAddress[2] = at += size;
    if (mp_cpi->GetSize(&size) != 0) return;
    m_startAddress[3] = at += size;
    // The address is 0 when the extension data is off; Rw, Write and Read all take that as "none".
    m_startAddress[4] = mp_extData->IsEnabled() ? at + mp_clipMark->GetSize() : 0;
}

// Gives the size the clip would take if written now. If a block cannot tell its size, the sum up
// to that block is returned rather than an error.
UInt32 hdAvcIfo_Clpi::GetFileLength() {
    if (m_constructError != 0) return 0;
    UInt32 sum = kHeaderSize, size = 0;
    if (mp_clipInfo->GetSize(&size) != 0) return sum;
    sum += size;
    if (mp_sequenceInfo->GetSize(&size) != 0) return sum;
    sum += size;
    if (mp_programInfo->GetSize(&size) != 0) return sum;
    sum += size;
    if (mp_cpi->GetSize(&size) != 0) return sum;
    sum += size + mp_clipMark->GetSize();
    if (!mp_extData->IsEnabled()) return sum;
    // An updated clip counts the maker data even if the flags are not complete yet, because Write
    // runs Prepare, which can still complete them.
    return sum + mp_extData->GetSize(mp_status->IsUpdated() ? 1 : 0) + 24;
}

UInt32 hdAvcIfo_Clpi::Rw(UInt32 mode) {
    if (m_constructError != 0 || mp_file == nullptr) return kBadArgument;
    hdAvcIfo_File& f = *mp_file;
    // The addresses are computed before the header goes out, so no block may change size between
    // here and the end of the write.
    if (mode == kWrite) ComputeStartAddresses();
    UInt32 rc = f.Access(mode, m_typeIndicator, 4);
    if (rc != 0) return HDAVC_DB_LOGGED(kClpiSource, rc);
    if (std::memcmp(m_typeIndicator, kClpiTypeIndicator, 4) != 0) return kWrongType;
    const char* own = mp_ver->GetVersion(hdAvcIfo_Ver::kClipInfo);
    // A write stamps this object's own version, even if the clip was read with the alternative
    // one.
    if (mode == kWrite) std::memcpy(m_version, own, 4);
    if ((rc = f.Access(mode, m_version, 4)) != 0) return HDAVC_DB_LOGGED(kClpiSource, rc);
    // Device kind 4 accepts the alternative clip version as well; other kinds accept only their
    // own.
    if (mode == kRead && std::memcmp(m_version, own, 4) != 0 &&
        (m_deviceKind != 4 || std::memcmp(m_version, mp_ver->GetAltClipVersion(), 4) != 0))
        return HDAVC_DB_LOGGED(kClpiSource, kBadVersion);
    for (UInt32& address : m_startAddress)
        if ((rc = f.RwData32(mode, &address)) != 0) return HDAVC_DB_LOGGED(kClpiSource, rc);
    if ((rc = f.Access(mode, m_headerReserved, 12)) != 0) return HDAVC_DB_LOGGED(kClpiSource, rc);
    if ((rc = mp_clipInfo->Rw(mode)) != 0) return HDAVC_DB_LOGGED(kClpiSource, rc);
    // The blocks lie at their start addresses; a reader skips any padding before them.
    auto block = [&](UInt32 address, auto&& transfer) {
        // Addresses are compared with the stream position itself, so the clip has to begin at
        // position 0. An address behind the position means overlapping blocks or one left at 0.
        if (address < f.GetStreamPosition()) return HDAVC_DB_LOGGED(kClpiSource, kBadArgument);
        UInt32 r = f.RwPadTo(mode, address);
        if (r == 0) r = transfer();
        return HDAVC_DB_LOGGED(kClpiSource, r);
    };
    if ((rc = block(m_startAddress[0], [&] { return mp_sequenceInfo->Rw(mode); })) != 0) return rc;
    if ((rc = block(m_startAddress[1], [&] { return mp_programInfo->Rw(mode); })) != 0) return rc;
    if ((rc = block(m_startAddress[2], [&] { return mp_cpi->Rw(mode); })) != 0) return rc;
    if ((rc = block(m_startAddress[3], [&] { return mp_clipMark->Rw(mode); })) != 0) return rc;
    // Only the padding is done here, with an empty transfer. It leaves the stream at the extension
    // data, where WriteExt or ReadExt carries on.
    if (m_startAddress[4] != 0) return block(m_startAddress[4], [] { return 0u; });
    return 0;
}

UInt32 hdAvcIfo_Clpi::Write() {
    if (m_constructError != 0) return m_constructError;
    UInt32 rc;
    // This has to come before Rw, because Prepare may switch the extension data off and so change
    // start address 4.
    if (mp_status->IsUpdated() && mp_extData->IsEnabled()) {
        UInt8 size = 0;
        UInt32 lookup = mp_extData->GetProgramInfoExt()->GetHozirontalSize(&size);
        // A missing entry is normal and counts as size 0, which makes Prepare switch the extension
        // data off. Any other lookup error does the same first and is then returned below.
        if (lookup == kNoEntry) lookup = 0, size = 0;
        if (lookup != 0) size = 0;
        if ((rc = mp_extData->Prepare(size)) != 0) return HDAVC_DB_LOGGED(kClpiSource, rc);
        if (lookup != 0) return HDAVC_DB_LOGGED(kClpiSource, lookup);
    }
    // Rw also rejects a null file, so the calls below can use mp_file.
    if ((rc = Rw(kWrite)) != 0) return rc;
    if (m_startAddress[4] != 0 && (rc = mp_extData->WriteExt()) != 0) return HDAVC_DB_LOGGED(kClpiSource, rc);
    return HDAVC_DB_LOGGED(kClpiSource, mp_file->FlushBuffer());
}

UInt32 hdAvcIfo_Clpi::Read() {
    UInt32 rc = Rw(kRead);
    if (rc != 0) return rc;
    if (m_startAddress[4] == 0) {
        mp_extData->Disable();
        return 0;
    }
    if (mp_extData->ReadExt() != 0) {
        // A clip whose extension data cannot be read is kept without it.
        mp_extData->Reset();
        // Reset has just switched the extension data on again, so Disable must follow it.
        mp_extData->Disable();
        return 0;
    }
    ClipSeamlessRecord seamless{};
    // From here the stored seamless record is compared with the clip it describes. A return of 0
    // means no valid record, so there is nothing to compare.
    if (mp_extData->GetMakerPriv()->GetSeamless(&seamless) == 0) return 0;
    UInt32 count = GetStcCount();
    StcRecord first{}, last{};
    if (count == 0) return mp_extData->GetMakerPriv()->SetSeamless(nullptr, 0);
    if ((rc = GetStcInfo(0, &first)) != 0 || (rc = GetStcInfo(count - 1, &last)) != 0) return HDAVC_DB_LOGGED(kClpiSource, rc);
    // The record repeats the packet count and the first and last sequence's times. If one of them
    // differs, for example 900 packets in the record and 850 in the clip, the record belongs to
    // another state of the clip and is cleared; the read still goes on.
    bool consistent = seamless.numOfSpn == GetNumberOfSourcePackets() && seamless.topStcid == 0 &&
                      seamless.topPst == first.presentationStartTime && seamless.endStcid == count - 1 &&
                      seamless.endPet == last.presentationEndTime;
    return consistent ? 0 : mp_extData->GetMakerPriv()->SetSeamless(nullptr, 0);
}

void hdAvcIfo_Clpi::Compact() {
    if (m_constructError != 0) return;
    mp_sequenceInfo->Compact();
    mp_programInfo->Compact();
    mp_cpi->ShrinkTables();
    mp_extData->Compact();
}

UInt32 hdAvcIfo_Clpi::GetHeaderReserved(UInt8* bytes) const {
    if (bytes == nullptr) return kBadArgument;
    std::memcpy(bytes, m_headerReserved, 12);
    return 0;
}

UInt32 hdAvcIfo_Clpi::SetHeaderReserved(const UInt8* bytes) {
    if (bytes == nullptr) return kBadArgument;
    std::memcpy(m_headerReserved, bytes, 12);
    return 0;
}

// Packs the reserved bytes of all blocks into one array of 191 bytes: 0 to 11 header, 12 to 147
// ClipInfo, 148 SequenceInfo, 150 ProgramInfo, 153 CPI, 158 extension data, 161 and 165 the CLEX
// header, 189 and 190 the ProgramInfo extension. SetReservedArea uses the same offsets, so the two
// must change together. A null array is refused by the first call, before an offset is applied.
UInt32 hdAvcIfo_Clpi::GetReservedArea(UInt8* a) const {
    if (m_constructError != 0) return HDAVC_DB_LOGGED(kClpiSource, kNoData);
    UInt32 rc;
    if ((rc = GetHeaderReserved(a)) != 0) return rc;
    if ((rc = mp_clipInfo->GetReserved(a + 12, a + 14, a + 18, a + 146, a + 147)) != 0 ||
        (rc = mp_sequenceInfo->GetReserved(a + 148)) != 0 || (rc = mp_programInfo->GetReserved(a + 150)) != 0 ||
        (rc = mp_programInfo->GetStreamsReserved(a + 152)) != 0 || (rc = mp_cpi->GetCpiReserved(a + 153)) != 0 ||
        (rc = mp_cpi->GetEpMapReserved(a + 155)) != 0 || (rc = mp_cpi->GetStreamReserved(a + 156)) != 0)
        return rc;
    hdAvcIfo_ClipExtData& ext = *mp_extData;
    ext.hdAvcIfo_ExtData::GetReserved(a + 158);
    ext.GetReserved4(a + 161);
    ext.GetReserved24(a + 165);
    hdAvcIfo_ProgramInfoExt* pie = ext.GetProgramInfoExt();
    a[189] = pie->GetReserved();
    // Without a program this byte is left untouched, so a caller that passes the array on should
    // fill it beforehand.
    if (pie->HasProgram() != 0) a[190] = pie->GetStreamsReserved();
    return 0;
}

// Takes the layout that GetReservedArea produces. It stops at the first block that fails, and
// blocks already set keep their new bytes.
UInt32 hdAvcIfo_Clpi::SetReservedArea(const UInt8* a) {
    if (m_constructError != 0) return HDAVC_DB_LOGGED(kClpiSource, kNoData);
    UInt32 rc;
    if ((rc = SetHeaderReserved(a)) != 0) return rc;
    if ((rc = mp_clipInfo->SetReserved(a + 12, a + 14, a + 18, a + 146, a + 147)) != 0 ||
        (rc = mp_sequenceInfo->SetReserved(a + 148)) != 0 || (rc = mp_programInfo->SetReserved(a + 150)) != 0 ||
        (rc = mp_programInfo->SetStreamsReserved(a + 152)) != 0 || (rc = mp_cpi->SetCpiReserved(a + 153)) != 0 ||
        (rc = mp_cpi->SetEpMapReserved(a + 155)) != 0 || (rc = mp_cpi->SetStreamReserved(a + 156)) != 0)
        return rc;
    hdAvcIfo_ClipExtData& ext = *mp_extData;
    ext.hdAvcIfo_ExtData::SetReserved(a + 158);
    ext.SetReserved4(a + 161);
    ext.SetReserved24(a + 165);
    hdAvcIfo_ProgramInfoExt* pie = ext.GetProgramInfoExt();
    pie->SetReserved(a[189]);
    pie->SetStreamsReserved(a[190]);
    return 0;
}

// ---- sequences ----

UInt32 hdAvcIfo_Clpi::GetStcCount() const {
    UInt32 count = 0;
    // Errors and a missing ATC sequence both count as zero STC sequences, so callers need only one
    // test. The STC methods here work on ATC sequence 0.
    if (m_constructError != 0 || mp_sequenceInfo->HasAtc() == 0) return 0;
    return mp_sequenceInfo->GetStcCount(0, &count) == 0 ? count : 0;
}

UInt32 hdAvcIfo_Clpi::GetStcInfo(UInt32 index, StcRecord* out) const {
    if (index >= GetStcCount() || out == nullptr) return HDAVC_DB_LOGGED(kClpiSource, kBadArgument);
    return mp_sequenceInfo->GetStc(0, index, out);
}

UInt32 hdAvcIfo_Clpi::GetLastStc(UInt32* index, UInt32* endTime) const {
    UInt32 count = GetStcCount();
    if (count == 0) return HDAVC_DB_LOGGED(kClpiSource, kNoEntry);
    StcRecord last{};
    UInt32 rc = GetStcInfo(count - 1, &last);
    if (rc != 0) return rc;
    if (index != nullptr) *index = count - 1;
    if (endTime != nullptr) *endTime = last.presentationEndTime;
    return 0;
}

// STC sequence i and the last source packet of its range.
UInt32 hdAvcIfo_Clpi::StcRange(UInt32 stc, StcRecord* record, UInt32* lastSpn) const {
    // A sequence ends one packet before the next one starts, and the last one ends with the clip.
    // With starts 0 and 500 and 900 packets, the ranges are 0 to 499 and 500 to 899.
    UInt32 count = GetStcCount();
    if (stc >= count) return HDAVC_DB_LOGGED(kClpiSource, kBadArgument);
    UInt32 rc = GetStcInfo(stc, record);
    if (rc != 0) return rc;
    StcRecord next{};
    if (stc + 1 < count) {
        if ((rc = GetStcInfo(stc + 1, &next)) != 0) return rc;
        *lastSpn = next.spnStcStart - 1;
    } else {
        *lastSpn = GetNumberOfSourcePackets() - 1;
    }
    return 0;
}

// Splits one STC sequence in two and may leave a gap between them. Dividing 1000 to 9000 with
// endFirst 4000 and startSecond 5000 gives 1000 to 4000 and 5000 to 9000.
UInt32 hdAvcIfo_Clpi::DivideStc(UInt32 index, UInt32 endFirst, UInt32 startSecond) {
    if (endFirst >= startSecond) return HDAVC_DB_LOGGED(kClpiSource, kBadArgument);
    UInt32 count = GetStcCount();
    if (index >= count || count >= kMaxStcAfterDivide) return HDAVC_DB_LOGGED(kClpiSource, kBadArgument);
    StcRecord stc{};
    UInt32 rc = GetStcInfo(index, &stc);
    if (rc != 0) return rc;
    // Both cut times must lie strictly inside the sequence, so neither part can be empty.
    if (endFirst <= stc.presentationStartTime || startSecond >= stc.presentationEndTime)
        return HDAVC_DB_LOGGED(kClpiSource, kBadArgument);
    UInt32 n = 0;
    EntryPointInfo entry{};
    // The second part has to begin at an entry point, so its start packet comes from the entry
    // found for startSecond.
    if ((rc = SearchEntryByStcTime(index, startSecond, &n)) != 0 || (rc = GetEntryPointInfo(n, &entry)) != 0) return rc;
    StcRecord second = {stc.pcrPid, entry.spn, startSecond, stc.presentationEndTime};
    // Inserting comes before shortening: if the insertion is refused, the first part's end time
    // has not been touched.
    if ((rc = mp_sequenceInfo->InsertStc(index + 1, second)) != 0) return rc;
    return mp_sequenceInfo->SetStcEndTime(0, index, endFirst);
}

// ---- entry points ----

UInt32 hdAvcIfo_Clpi::GetEntryPointInfo(UInt32 n, EntryPointInfo* out) {
    if (out == nullptr) return kBadArgument;
    EpEntryInfo info{};
    UInt32 rc = mp_cpi->GetEntryInfo(n, &info);
    if (rc != 0 && !hdavc_iend_unknown(rc)) return rc;
    if (rc != 0) {
        UInt32 coarse = 0, fine = 0;
        GetEpCount(&coarse, &fine);
        if (n + 1 < fine) {
            EpEntryInfo next{};
            UInt32 r = mp_cpi->GetEntryInfo(n + 1, &next);
            if (r != 0 && !hdavc_iend_unknown(r)) return HDAVC_DB_LOGGED(kClpiSource, r);
            info.iEndBytes = (next.spn - info.spn) * kClpiSourcePacketBytes;
        } else {
            info.iEndBytes = (GetNumberOfSourcePackets() - info.spn) * kClpiSourcePacketBytes;
        }
    }
    *out = {info.time, info.spn, info.iEndBytes, 0, 0, 0};
    UInt32 count = GetStcCount();
    // Each sequence that starts at or before the entry overwrites the one before it, so the last
    // such sequence remains. This relies on ascending start packets. Without a match the three
    // sequence fields stay 0.
    for (UInt32 i = 0; i < count; ++i) {
        StcRecord stc{};
        if ((rc = GetStcInfo(i, &stc)) != 0) return rc;
        if (stc.spnStcStart > info.spn) break;
        out->stcIndex = i;
        out->stcStart = stc.presentationStartTime;
        out->stcEnd = stc.presentationEndTime;
    }
    return 0;
}

// Gives the entry in packed form, with sizes in source packets rather than the bytes used by
// GetEntryPointInfo. Only the low 20 bits of packet numbers take part.
UInt32 hdAvcIfo_Clpi::GetEntryRecord(UInt32 n, EpEntryRecord* out) {
    if (out == nullptr) return kBadArgument;
    UInt32 words[3] = {};
    UInt32 rc = mp_cpi->GetEntryRecord(n, words);
    bool unknown = hdavc_iend_unknown(rc);
    if (rc != 0 && !unknown) return HDAVC_DB_LOGGED(kClpiSource, rc);
    UInt32 coarse = 0, fine = 0;
    GetEpCount(&coarse, &fine);
    UInt32 endSpn;
    if (n + 1 < fine) {
        UInt32 next[3] = {};
        rc = mp_cpi->GetEntryRecord(n + 1, next);
        if (rc != 0 && !hdavc_iend_unknown(rc)) return HDAVC_DB_LOGGED(kClpiSource, rc);
        endSpn = next[1] & 0xfffff;
    } else {
        endSpn = GetNumberOfSourcePackets() & 0xfffff;
    }
    // The mask makes the difference right when the 20-bit packet number wraps: a start of 0xffff0
    // and an end of 0x00010 give 0x20, or 32 packets.
    UInt32 size = (endSpn - (words[1] & 0xfffff)) & 0xfffff;
    UInt32 iEnd = unknown ? size & 0x7ffff : words[2] & 0x7ffff;
    *out = EpEntryRecord::Make(words[0] & 0xffffff, size, iEnd, (words[1] >> 20 & 1) != 0);
    return 0;
}

UInt32 hdAvcIfo_Clpi::AddEntryPoints(const EpEntryRecord* records, UInt32 count) {
    UInt32 next = 0;
    // New entries are placed from the current packet count onward, and the count moves on only if
    // they were accepted, which keeps the two in step.
    UInt32 rc = mp_cpi->AddEntryPoints(records, count, GetNumberOfSourcePackets(), &next);
    if (rc == 0) SetNumberOfSourcePackets(next);
    return rc;
}

UInt32 hdAvcIfo_Clpi::SearchEntryByStcTime(UInt32 stc, UInt32 time, UInt32* index) {
    StcRecord record{};
    UInt32 lastSpn = 0;
    UInt32 rc = StcRange(stc, &record, &lastSpn);
    if (rc != 0) return rc;
    // Times outside the sequence are moved to its nearer end instead of failing, and the packet
    // range keeps the search from finding an entry of another sequence.
    if (time < record.presentationStartTime) time = record.presentationStartTime;
    if (time > record.presentationEndTime) time = record.presentationEndTime;
    return mp_cpi->SearchEntryByTime(record.spnStcStart, lastSpn, time, index);
}

UInt32 hdAvcIfo_Clpi::SearchEntryBySpn(UInt32 spn, UInt32* index) {
    UInt32 packets = GetNumberOfSourcePackets();
    // A packet past the end is treated as the last one. With no packets at all the value is left
    // alone, since packets - 1 would wrap.
    if (packets > 0 && spn > packets - 1) spn = packets - 1;
    return mp_cpi->SearchEntryBySpn(spn, index);
}

// Tells whether the time lies strictly between the entry found for the sequence's start and the
// one found for its end; a time at either entry gives 0.
UInt32 hdAvcIfo_Clpi::IsTimeInsideStc(UInt32 stc, UInt32 time, UInt8* inside) {
    if (inside == nullptr) return kBadArgument;
    StcRecord record{};
    UInt32 lastSpn = 0;
    UInt32 rc = StcRange(stc, &record, &lastSpn);
    if (rc != 0) return rc;
    if (time < record.presentationStartTime) time = record.presentationStartTime;
    if (time > record.presentationEndTime) time = record.presentationEndTime;
    UInt32 startEntry = 0, endEntry = 0;
    mp_cpi->SearchEntryByTime(record.spnStcStart, lastSpn, record.presentationStartTime, &startEntry);
    mp_cpi->SearchEntryByTime(record.spnStcStart, lastSpn, record.presentationEndTime, &endEntry);
    EpEntryInfo a{}, b{};
    if ((rc = mp_cpi->GetEntryInfo(startEntry, &a)) != 0 && !hdavc_iend_unknown(rc)) return rc;
    if ((rc = mp_cpi->GetEntryInfo(endEntry, &b)) != 0 && !hdavc_iend_unknown(rc)) return rc;
    // Clearing the low 8 bits rounds down to a multiple of 256. If the start entry is at 0x1200,
    // time 0x12ff becomes 0x1200 and is not inside, while 0x1300 is, provided the end entry lies
    // later.
    UInt32 t = time & ~0xffu;
    *inside = a.time < t && t < b.time ? 1 : 0;
    return 0;
}

UInt32 hdAvcIfo_Clpi::TruncateAtEntry(UInt32 n, UInt32 endTime) {
    UInt32 spn = 0;
    // The entry table is cut first because it supplies the packet number at which the sequences
    // must end.
    UInt32 rc = mp_cpi->TruncateEntries(n, &spn);
    if (rc == 0) rc = mp_sequenceInfo->TruncateAt(spn, endTime);
    if (rc != 0) return rc;
    // The count is taken after the cut, so the index passed on is that of the last remaining
    // sequence, or 0 if none is left.
    UInt32 count = GetStcCount();
    hdAvcIfo_ClpiMakerPriv* maker = mp_extData->GetMakerPriv();
    // The seamless record is cleared only after the face table was cut successfully, as it
    // describes the clip's former end.
    if (maker->TruncateFaceTable(static_cast<UInt8>(count > 0 ? count - 1 : 0), endTime) == 0)
        maker->SetSeamless(nullptr, 0);
    return 0;
}

// ---- streams and seamless information ----

UInt32 hdAvcIfo_Clpi::GetVideoSummary(UInt8 out[5]) const {
    if (out == nullptr) return kBadArgument;
    ProgramStream video{};
    UInt32 rc = mp_programInfo->GetStream(1, 0, &video);
    if (rc != 0) return rc;
    UInt8 size = 0;
    rc = mp_extData->GetProgramInfoExt()->GetHozirontalSize(&size);
    // A clip with no entry in the ProgramInfo extension is still described; its size is then given
    // as 0.
    if (rc != 0 && rc != kNoEntry) return rc;
    out[0] = video.codingType;
    out[1] = video.videoFormat;
    out[2] = rc == 0 ? size : 0;
    out[3] = video.frameRate;
    out[4] = video.aspectRatio;
    return 0;
}

UInt32 hdAvcIfo_Clpi::GetVideoSummaryEx(UInt8 out[6]) const {
    if (out == nullptr) return kBadArgument;
    UInt32 rc = GetVideoSummary(out);
    if (rc != 0) return rc;
    ProgramStream video{};
    // The result needs no test, since GetVideoSummary has just fetched the same stream.
    mp_programInfo->GetStream(1, 0, &video);
    out[5] = video.ccFlag;
    return 0;
}

// Adds the clip's present packet count and its first and last sequence times to the caller's
// values. Read compares these later, so call this once sequences and packets are final. A null
// input or valid 0 clears the record.
UInt32 hdAvcIfo_Clpi::SetSeamlessInfo(const SeamlessInfo* input, UInt32 valid) {
    hdAvcIfo_ClpiMakerPriv* maker = mp_extData->GetMakerPriv();
    if (valid == 0 || input == nullptr) return maker->SetSeamless(nullptr, 0);
    UInt32 count = GetStcCount();
    StcRecord first{}, last{};
    UInt32 rc;
    if (count == 0) return HDAVC_DB_LOGGED(kClpiSource, kNoEntry);
    if ((rc = GetStcInfo(0, &first)) != 0 || (rc = GetStcInfo(count - 1, &last)) != 0) return HDAVC_DB_LOGGED(kClpiSource, rc);
    ClipSeamlessRecord r{};
    r.vInputBufValue = input->vInputBufValue;
    r.aInputBufValue = input->aInputBufValue;
    r.targetVbrBuffer = input->targetVbrBuffer;
    r.guarVbrBuffer = input->guarVbrBuffer;
    r.endScrExtension = input->endScrExtension;
    r.vEndPts31_0 = input->vEndPts31_0;
    r.endScrBase31_0 = input->endScrBase31_0;
    r.numOfSpn = GetNumberOfSourcePackets();
    r.topStcid = 0;
    r.topPst = first.presentationStartTime;
    r.endStcid = static_cast<UInt8>(count - 1);
    r.endPet = last.presentationEndTime;
    // Only bits 0 and 3 of the flags are kept, and bit 3 moves to bit 1: 9 is stored as 3.
    r.flags = static_cast<UInt8>((input->flags & 1) | (input->flags >> 3 & 1) << 1);
    return maker->SetSeamless(&r, 1);
}

// Returns whether a valid record exists. When there is none, out is left unchanged; a null out can
// be used just to ask.
UInt32 hdAvcIfo_Clpi::GetSeamlessInfo(SeamlessInfo* out) const {
    ClipSeamlessRecord r{};
    UInt32 valid = mp_extData->GetMakerPriv()->GetSeamless(&r);
    if (valid != 0 && out != nullptr) {
        out->vInputBufValue = r.vInputBufValue;
        out->aInputBufValue = r.aInputBufValue;
        out->targetVbrBuffer = r.targetVbrBuffer;
        out->guarVbrBuffer = r.guarVbrBuffer;
        out->vEndPts31_0 = r.vEndPts31_0;
        out->endScrBase31_0 = r.endScrBase31_0;
        out->endScrExtension = r.endScrExtension;
        // Undoes the packing of SetSeamlessInfo by moving bit 1 back to bit 3, so a stored 3
        // becomes 9 again.
        out->flags = static_cast<UInt8>((r.flags & 1) | (r.flags >> 1 & 1) << 3);
    }
    return valid;
}
