/*
 * Moves the clip's maker-private block between memory and the file, and edits its seamless record,
 * its GPS record and its table of face entries. One Rw serves both directions: writing first fixes
 * the start addresses and the total length and then sends the fields, while reading walks the same
 * field order and checks versions as it goes. Start addresses count from the first byte of the CAO
 * block, and the padding between sections is derived from them. The face table is a packed
 * big-endian byte array whose entry size depends on flag bits, so the accessors locate entries
 * through Stride(). A table is either fixed in size at construction or allocated when one is read,
 * and that choice decides whether entries can be added.
 */
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"

#include <cstring>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace hdavc_clpi_maker_priv {
constexpr const char* kMakerPrivSource = "./DB/hdAvcIfo_ClpiMakerPriv";
constexpr UInt16 kFaceAddressVersion = 0x0100;  // CAO versions from here carry a face table
constexpr UInt16 kGpsAddressVersion = 0x0110;   // and from here a GPS block
// RwCaoInfo transfers 8+2+2+4+4+24 = 44 bytes and RwSeamless 56, so the first optional section
// begins at offset 100 from the CAO start.
constexpr UInt32 kFixedStart = 100;             // CAO and seamless blocks



// Stores the low `bytes` bytes of the value, highest first: 0x1234 with 2 bytes becomes 12 34.
// Higher bits are dropped silently, and `bytes` must not exceed 8 because of the shift.
void hdavc_put_be(UInt8* at, UInt64 value, UInt32 bytes) {
    for (UInt32 i = 0; i < bytes; ++i) at[i] = static_cast<UInt8>(value >> (8 * (bytes - 1 - i)));
}
UInt64 hdavc_get_be(const UInt8* at, UInt32 bytes) {
    UInt64 value = 0;
    for (UInt32 i = 0; i < bytes; ++i) value = value << 8 | at[i];
    return value;
}
}  // namespace hdavc_clpi_maker_priv

using namespace hdavc_clpi_maker_priv;

// The parameter block is 20 bytes: a capacity in native byte order, then 16 flag bytes. Capacity
// and flags must be settled before Reset(), which picks its path from m_tableOnDemand and copies
// m_flagArea into the face header.
hdAvcIfo_ClpiMakerPriv::hdAvcIfo_ClpiMakerPriv(hdAvcIfo_File* file, hdAvcIfo_Ver* ver, const UInt8* params)
    : hdAvcIfo_MakersPrivate(8) {
    mp_file = file;
    mp_ver = ver;
    UInt32 capacity = 0;
    if (params != nullptr) {
        std::memcpy(&capacity, params, 4);
        std::memcpy(m_flagArea, params + 4, 16);
    }
    std::memset(m_flagArea, 0, 15);
    // Six optional fields are known, one per low bit of the last flag byte; the other bits are
    // cleared so that the entry size matches what ReadOptional and WriteOptional handle.
    m_flagArea[15] &= 0x3f;
    m_tableOnDemand = capacity == 0;
    m_faceCapacity = capacity;
    // A fixed table gets its whole buffer here. A capacity of 100 with flag byte 0x0A takes 100 *
    // (5 + 12) = 1700 bytes.
    if (capacity != 0) {
        m_hasFaceHeader = true;
        m_faceTable.assign(static_cast<size_t>(capacity) * (kTimeInfoSize + CalcOptionalSize(m_flagArea[15])), 0);
    }
    Reset();
}

// Bytes taken by the optional part of one entry, summed over the set bits. For 0x0A, bits 1 and 3
// give 8 + 4 = 12. The sizes must stay equal to those in ReadOptional and WriteOptional.
UInt32 hdAvcIfo_ClpiMakerPriv::CalcOptionalSize(UInt8 e) {
    return 5 * (e & 1) + 8 * (e >> 1 & 1) + 2 * (e >> 2 & 1) + 4 * (e >> 3 & 1) + 4 * (e >> 4 & 1) + (e >> 5 & 1);
}

// Empties the table by setting the count to zero; the buffer of a fixed table stays allocated with
// its old bytes. The header size of 46 leaves out its own two-byte field.
void hdAvcIfo_ClpiMakerPriv::ResetFaceHeader() {
    m_fdHeaderSize = 46;
    m_fdVersion = mp_ver != nullptr ? mp_ver->GetFaceDataVersion() : 0;
    std::memcpy(m_fbStrFlags, m_flagArea, 16);
    m_timescale = 0;
    m_numOfFaces = 0;
    m_timeInfoSize = kTimeInfoSize;
    m_faceBlockSize = static_cast<UInt16>(CalcOptionalSize(m_flagArea[15]));
    std::memset(m_engineInfo, 0, sizeof m_engineInfo);
    std::memset(m_fdReserved, 0, sizeof m_fdReserved);
}

// Does nothing to a fixed table, whose buffer has to outlive a reset so that entries can still be
// added.
void hdAvcIfo_ClpiMakerPriv::DropOnDemandTable() {
    if (!m_tableOnDemand) return;
    m_hasFaceHeader = false;
    m_faceTable.clear();
    m_faceTable.shrink_to_fit();
    m_faceCapacity = 0;
}

// Returns the object to an empty block with current version values. Rw also uses it when the file
// holds no usable block, so nothing from an earlier clip remains visible.
UInt32 hdAvcIfo_ClpiMakerPriv::Reset() {
    std::memset(m_productName, 0, sizeof m_productName);
    if (mp_ver != nullptr) std::memcpy(m_version, mp_ver->GetMakersPrivateVersion(hdAvcIfo_Ver::kClipInfo), 4);
    InitHeader();
    std::memset(m_caoDataId, 0, sizeof m_caoDataId);
    if (mp_ver != nullptr) mp_ver->GetCaoDataId(m_caoDataId);
    m_caoDataVersion = mp_ver != nullptr ? mp_ver->GetCaoDataVersion() : 0;
    std::memset(m_caoReserved2, 0, sizeof m_caoReserved2);
    std::memset(m_caoReserved24, 0, sizeof m_caoReserved24);
    m_finfoStartAddr = m_gpsStartAddr = 0;
    m_seamless = {};
    m_seamlessLength = 54;
    std::memset(m_seamlessReserved, 0, sizeof m_seamlessReserved);
    m_seamlessFlagReserved = 0;
    m_gps = {};
    m_gpsInfoSize = 86;
    m_gpsDataVersion = 0;
    if (m_tableOnDemand) DropOnDemandTable();
    else ResetFaceHeader();
    m_seamlessPresent = m_gpsPresent = 0;
    // Has to come last, as the length depends on the face state and on both presence flags set
    // above.
    m_dataLength = CalcDataLength();
    return 0;
}

// Length after the length field itself; the base of 20 is the 4-byte version plus the 16-byte
// product name. Faces or GPS data bring the CAO and seamless blocks with them even when no
// seamless record is set, because those two blocks come first in the layout.
UInt32 hdAvcIfo_ClpiMakerPriv::CalcDataLength() const {
    UInt32 length = HasFaces() ? m_numOfFaces * Stride() + 20 + kCaoSize + kSeamlessSize + kFaceHeaderSize
                               : m_seamlessPresent != 0 ? 20 + kCaoSize + kSeamlessSize : 20;
    if (m_gpsPresent != 0) {
        length += kGpsSize;
        if (!HasFaces() && m_seamlessPresent == 0) length += kCaoSize + kSeamlessSize;
    }
    // The length is kept even. Three 17-byte faces give 20 + 100 + 48 + 51 = 219, which becomes
    // 220, and Rw fills the extra byte with padding.
    return length + (length & 1);
}

// An address of zero means that the section is absent. The GPS block follows the last face entry:
// with three 17-byte faces it starts at 100 + 48 + 51 = 199, and without faces at 100.
void hdAvcIfo_ClpiMakerPriv::PrepareAddresses() {
    m_finfoStartAddr = HasFaces() ? kFixedStart : 0;
    if (m_gpsPresent == 0) m_gpsStartAddr = 0;
    else m_gpsStartAddr = m_finfoStartAddr != 0 ? kFixedStart + kFaceHeaderSize + m_numOfFaces * Stride() : kFixedStart;
}

// Returns kNotPresent when a read finds no block that can be used, which callers must tell apart
// from a real failure. Unknown minor content is skipped through the stored addresses and lengths.
UInt32 hdAvcIfo_ClpiMakerPriv::Rw(UInt32 mode) {
    if (mp_file == nullptr || mp_ver == nullptr) return HDAVC_DB_LOGGED(kMakerPrivSource, kBadArgument);
    hdAvcIfo_File& f = *mp_file;
    UInt32 rc;
    if (mode == kWrite) {
        // Addresses and length must be final before the base class writes its part, because the
        // maker entry carries the length. The added 4 covers the length field, which m_dataLength
        // does not count.
        PrepareAddresses();
        m_dataLength = CalcDataLength();
        MakerEntry entry{};
        if ((rc = GetMakerEntry(0, &entry)) != 0) return HDAVC_DB_LOGGED(kMakerPrivSource, rc);
        entry.length = m_dataLength + 4;
        entry.modelCode = GetMakerModelCode();
        if ((rc = SetMakerEntry(0, &entry)) != 0) return HDAVC_DB_LOGGED(kMakerPrivSource, rc);
    }
    rc = hdAvcIfo_MakersPrivate::Rw(mode);
    if (rc == kNoMakersData) {
        Reset();
        return kNotPresent;
    }
    if (rc != 0) return HDAVC_DB_LOGGED(kMakerPrivSource, rc);
    // Data that IsOwnMaker() rejects is not parsed at all; the object goes back to its defaults.
    if (mode == kRead && !IsOwnMaker()) {
        Reset();
        return kNotPresent;
    }
    Transfer rw{f, mode};
    if (rw.d32(&m_dataLength).rc != 0) return HDAVC_DB_LOGGED(kMakerPrivSource, rw.rc);
    UInt32 afterLength = f.GetStreamPosition();
    const char* own = mp_ver->GetMakersPrivateVersion(hdAvcIfo_Ver::kClipInfo);
    if (mode == kWrite) std::memcpy(m_version, own, 4);
    if (rw.bytes(m_version, 4).rc != 0) return HDAVC_DB_LOGGED(kMakerPrivSource, rw.rc);
    if (mode == kRead && std::memcmp(m_version, own, 4) != 0) return kNotPresent;
    if (m_dataLength > 4 && rw.bytes(m_productName, 16).rc != 0) return HDAVC_DB_LOGGED(kMakerPrivSource, rw.rc);
    // Up to 20 bytes means version and product name alone, so there is no CAO block and no table
    // to keep.
    if (m_dataLength <= 20) {
        if (mode == kRead) DropOnDemandTable();
        return 0;
    }
    UInt32 caoStart = f.GetStreamPosition();
    if ((rc = RwCaoInfo(mode)) != 0) return HDAVC_DB_LOGGED(kMakerPrivSource, rc);
    if ((rc = RwSeamless(mode)) != 0) return HDAVC_DB_LOGGED(kMakerPrivSource, rc);
    // The stored address may lie beyond the current offset, and the gap is then skipped. An
    // address inside the blocks already passed is an error, since the stream moves only forward
    // here.
    if (m_finfoStartAddr != 0) {
        UInt32 at = f.GetStreamPosition() - caoStart;
        if (m_finfoStartAddr < at) return HDAVC_DB_LOGGED(kMakerPrivSource, kBehindPosition);
        if ((rc = f.RwPadding(mode, m_finfoStartAddr - at)) != 0) return HDAVC_DB_LOGGED(kMakerPrivSource, rc);
        rc = RwFaceTable(mode);
        // A face table of a foreign major version does not fail the clip. Its remaining bytes are
        // skipped by the padding that leads to the GPS block or to the end of the data.
        if (rc == kNotPresent && mode == kRead) {
            if (m_tableOnDemand) DropOnDemandTable();
            else m_numOfFaces = 0;
        } else if (rc != 0) {
            return HDAVC_DB_LOGGED(kMakerPrivSource, rc);
        }
    } else if (mode == kRead && m_tableOnDemand) {
        DropOnDemandTable();
    } else if (mode == kRead) {
        m_numOfFaces = 0;
    }
    UInt32 at = f.GetStreamPosition() - caoStart;
    if (m_gpsStartAddr > at && (rc = f.RwPadding(mode, m_gpsStartAddr - at)) != 0) return HDAVC_DB_LOGGED(kMakerPrivSource, rc);
    rc = RwGps(mode);
    // GPS data of another major version is likewise treated as absent when reading; other errors
    // are passed on.
    if (rc != 0 && !(rc == kNotPresent && mode == kRead)) return HDAVC_DB_LOGGED(kMakerPrivSource, rc);
    // Whatever is left up to the declared length is padded, so the stream ends exactly where the
    // maker entry says. In the 219-byte example this is the one evening byte.
    UInt32 consumed = f.GetStreamPosition() - afterLength;
    if (consumed > m_dataLength) return HDAVC_DB_LOGGED(kMakerPrivSource, kBehindPosition);
    return f.RwPadding(mode, m_dataLength - consumed);
}

// Transfers the identification and the two section addresses that steer the rest of Rw. The
// identifier and version are refreshed before a write, so values read from a file are not carried
// over.
UInt32 hdAvcIfo_ClpiMakerPriv::RwCaoInfo(UInt32 mode) {
    Transfer rw{*mp_file, mode};
    char ownId[8];
    mp_ver->GetCaoDataId(ownId);
    if (mode == kWrite) std::memcpy(m_caoDataId, ownId, 8);
    if (rw.bytes(m_caoDataId, 8).rc != 0) return rw.rc;
    if (mode == kRead && std::memcmp(m_caoDataId, ownId, 8) != 0) return kNotPresent;
    if (mode == kWrite) m_caoDataVersion = mp_ver->GetCaoDataVersion();
    if (rw.d16(&m_caoDataVersion).rc != 0) return rw.rc;
    // Only the high byte must agree: 0x0110 and 0x0100 are compatible, 0x0200 is not.
    if (mode == kRead && (m_caoDataVersion >> 8) != (mp_ver->GetCaoDataVersion() >> 8)) {
        HDAVC_DB_LOG(kMakerPrivSource, 1);
        return kNotPresent;
    }
    // A write sends zeros here; the bytes found by a read are kept for GetCaoInfo alone.
    UInt8 reserved24[24] = {};
    rw.bytes(m_caoReserved2, 2).d32(&m_finfoStartAddr).d32(&m_gpsStartAddr).bytes(reserved24, 24);
    if (rw.rc != 0) return rw.rc;
    if (mode == kRead) {
        std::memcpy(m_caoReserved24, reserved24, 24);
        // In versions before these limits the address bytes have no meaning as addresses. A block
        // of version 0x0100 keeps its face address but loses its GPS address.
        if (m_caoDataVersion < kFaceAddressVersion) m_finfoStartAddr = 0;
        if (m_caoDataVersion < kGpsAddressVersion) m_gpsStartAddr = 0;
    }
    return 0;
}

// The face and GPS members of the result are left untouched when those sections are absent, so the
// caller should initialise the structure first.
UInt32 hdAvcIfo_ClpiMakerPriv::GetCaoInfo(CaoInfo* info) const {
    if (info == nullptr) return kBadArgument;
    std::memcpy(info->caoDataId, m_caoDataId, 8);
    info->caoDataVersion = m_caoDataVersion;
    std::memcpy(info->caoReserved2, m_caoReserved2, 2);
    std::memcpy(info->caoReserved24, m_caoReserved24, 24);
    info->finfoStartAddr = m_finfoStartAddr;
    info->gpsStartAddr = m_gpsStartAddr;
    info->seamlessLength = m_seamlessLength;
    std::memcpy(info->seamlessReserved, m_seamlessReserved, sizeof info->seamlessReserved);
    info->seamlessFlagReserved = m_seamlessFlagReserved;
    info->numOfSpn = m_seamless.numOfSpn;
    info->topStcid = m_seamless.topStcid;
    info->topPst = m_seamless.topPst;
    info->endStcid = m_seamless.endStcid;
    info->endPet = m_seamless.endPet;
    if (m_hasFaceHeader) {
        info->fdHeaderSize = m_fdHeaderSize;
        info->fdVersion = m_fdVersion;
        std::memcpy(info->fbStrFlags, m_fbStrFlags, 16);
        info->timeInfoSize = m_timeInfoSize;
        info->faceBlockSize = m_faceBlockSize;
        std::memcpy(info->fdReserved, m_fdReserved, 2);
    }
    if (m_gpsPresent != 0) {
        info->gpsInfoSize = m_gpsInfoSize;
        info->gpsDataVersion = m_gpsDataVersion;
    }
    return 0;
}

// The length value of 54 excludes its own two bytes, which makes 56 in all. The reserved bytes are
// collected in one array in file order, so a block that was read can be written back with them
// intact.
UInt32 hdAvcIfo_ClpiMakerPriv::RwSeamless(UInt32 mode) {
    Transfer rw{*mp_file, mode};
    ClipSeamlessRecord& s = m_seamless;
    UInt8* r = m_seamlessReserved;
    // In memory the flags are bits 0 and 1, in the file bits 7 and 6; flags of 1 are stored as
    // 0x80 and flags of 2 as 0x40. The low six file bits keep their reserved content.
    UInt8 flagByte = static_cast<UInt8>((s.flags & 1) << 7 | (s.flags >> 1 & 1) << 6 | (m_seamlessFlagReserved & 0x3f));
    rw.d16(&m_seamlessLength).bytes(r, 2).d32(&s.numOfSpn).bytes(r + 2, 3).d8(&s.topStcid).d32(&s.topPst);
    rw.bytes(r + 5, 3).d8(&s.endStcid).d32(&s.endPet).d32(&s.vInputBufValue).d32(&s.aInputBufValue);
    rw.d32(&s.targetVbrBuffer).d32(&s.guarVbrBuffer).d32(&s.endScrExtension).d32(&s.vEndPts31_0);
    rw.d32(&s.endScrBase31_0).d8(&flagByte).bytes(r + 8, 3);
    if (rw.rc != 0) return rw.rc;
    if (mode == kRead) {
        s.flags = static_cast<UInt8>((flagByte >> 7 & 1) | (flagByte >> 6 & 1) << 1);
        m_seamlessFlagReserved = flagByte & 0x3f;
        // The block has no presence mark of its own, so a seamless record counts as present after
        // a read even if the block was written merely to precede faces or GPS data.
        m_seamlessPresent = 1;
    }
    return 0;
}

// Transfers the header and then all entries as one run of bytes. A read ends in
// NormalizeFaceTable, so the accessors may meet a different entry size than the file had.
UInt32 hdAvcIfo_ClpiMakerPriv::RwFaceTable(UInt32 mode) {
    hdAvcIfo_File& f = *mp_file;
    Transfer rw{f, mode};
    if (mode == kWrite) {
        m_fdHeaderSize = 46;
        m_fdVersion = mp_ver->GetFaceDataVersion();
    }
    if (rw.d16(&m_fdHeaderSize).rc != 0) return rw.rc;
    // Measuring starts after the size field because the stored size excludes it. A header longer
    // than 46 bytes has its unknown tail skipped; a shorter one is refused.
    UInt32 headerStart = f.GetStreamPosition();
    if (rw.d16(&m_fdVersion).rc != 0) return rw.rc;
    if (mode == kRead && (m_fdVersion >> 8) != (mp_ver->GetFaceDataVersion() >> 8)) return kNotPresent;
    rw.bytes(m_fbStrFlags, 16).d32(&m_timescale).d16(&m_numOfFaces).d16(&m_timeInfoSize).d16(&m_faceBlockSize);
    rw.bytes(m_engineInfo, 16).bytes(m_fdReserved, 2);
    if (rw.rc != 0) return rw.rc;
    if (mode == kRead) std::memcpy(m_flagArea, m_fbStrFlags, 16);
    UInt32 at = f.GetStreamPosition() - headerStart;
    if (m_fdHeaderSize < at) return kBehindPosition;
    if ((rw.rc = f.RwPadding(mode, m_fdHeaderSize - at)) != 0) return rw.rc;
    // The accessors take the stcid from byte 0 and the pts from bytes 1 to 4, so a smaller time
    // part would make them read into other data.
    if (mode == kRead && m_timeInfoSize < kTimeInfoSize) return kIllegalData;
    UInt32 bytes = m_numOfFaces * Stride();
    if (mode == kRead) {
        // The buffer is made exactly as large as the table read, so a later attempt to add entries
        // finds it full.
        if (m_tableOnDemand) {
            m_faceTable.assign(bytes, 0);
            m_faceCapacity = m_numOfFaces;
            m_hasFaceHeader = true;
        } else if (bytes > m_faceTable.size()) {
            // A fixed table takes no more than it was made for.
            m_numOfFaces = 0;
            return kOverCapacity;
        }
    }
    if (bytes > 0 && rw.bytes(m_faceTable.data(), bytes).rc != 0) return rw.rc;
    return mode == kRead ? NormalizeFaceTable() : 0;
}

// Rewrites entries whose flags name unknown optional fields or include tOffset; other tables stay
// as stored. The block size is recomputed from the known bits: flag byte 0x0B gives 5 + 8 + 4 =
// 17. If the file declared 20, each entry loses its last 3 bytes; if it declared fewer, the rest
// is zero.
UInt32 hdAvcIfo_ClpiMakerPriv::NormalizeFaceTable() {
    bool leading = false;
    for (int i = 0; i < 15; ++i) leading = leading || m_flagArea[i] != 0;
    if (!leading && (m_flagArea[15] & 1) == 0) return 0;
    std::memset(m_flagArea, 0, 15);
    m_flagArea[15] &= 0x3f;
    std::memcpy(m_fbStrFlags, m_flagArea, 16);
    // Must be taken before m_faceBlockSize changes, since Stride() follows that field and the old
    // spacing is needed to find the source entries.
    UInt32 oldStride = Stride();
    m_faceBlockSize = static_cast<UInt16>(CalcOptionalSize(m_flagArea[15]));
    UInt32 newStride = Stride();
    std::vector<UInt8> table(static_cast<size_t>(m_numOfFaces) * newStride, 0);
    UInt32 keep = newStride < oldStride ? newStride : oldStride;
    for (UInt32 i = 0; i < m_numOfFaces; ++i)
        std::memcpy(table.data() + i * newStride, m_faceTable.data() + i * oldStride, keep);
    m_faceTable.swap(table);
    if (m_tableOnDemand) m_faceCapacity = m_numOfFaces;
    return 0;
}

// The presence flag is raised only after every field has arrived, so a failed read never exposes a
// partial record. The size of 86 covers everything after the size field.
UInt32 hdAvcIfo_ClpiMakerPriv::RwGps(UInt32 mode) {
    if (mode == kRead) m_gpsPresent = 0;
    if (m_gpsStartAddr == 0) return 0;
    Transfer rw{*mp_file, mode};
    if (mode == kWrite) m_gpsDataVersion = mp_ver->GetGpsDataVersion();
    rw.d16(&m_gpsInfoSize).d16(&m_gpsDataVersion);
    if (rw.rc != 0) return rw.rc;
    if (mode == kRead && (m_gpsDataVersion >> 8) != (mp_ver->GetGpsDataVersion() >> 8)) {
        // Clearing the address makes the block look absent to later queries as well.
        m_gpsStartAddr = 0;
        m_gpsInfoSize = 0;
        return kNotPresent;
    }
    ClipGpsRecord& g = m_gps;
    rw.d8(&g.validFlag).bytes(g.versionId, 4).bytes(g.latitudeRef, 2).words(g.latitude, 6);
    rw.bytes(g.longitudeRef, 2).words(g.longitude, 6).d8(&g.altitudeRef).words(g.altitude, 2).words(g.timeStamp, 6);
    rw.bytes(g.status, 2).bytes(g.measureMode, 2).words(g.dop, 2).bytes(g.speedRef, 2).words(g.speed, 2);
    rw.bytes(g.trackRef, 2).words(g.track, 2).bytes(g.imgDirRef, 2).words(g.imgDir, 2).bytes(g.mapDatum, 8);
    if (rw.rc == 0 && mode == kRead) m_gpsPresent = 1;
    return rw.rc;
}

// Copies exactly 16 bytes, so the caller must supply that many; a shorter string has to be padded.
// GetProductName adds no terminator either.
UInt32 hdAvcIfo_ClpiMakerPriv::SetProductName(const char* name) {
    if (name == nullptr) return kBadArgument;
    std::memcpy(m_productName, name, 16);
    return 0;
}

UInt32 hdAvcIfo_ClpiMakerPriv::GetProductName(char* name) const {
    if (name == nullptr) return kBadArgument;
    std::memcpy(name, m_productName, 16);
    return 0;
}

// Passing present as 0 merely hides the stored record. Setting a new one also discards reserved
// bytes kept from an earlier read. The block length is worked out anew when Rw writes.
UInt32 hdAvcIfo_ClpiMakerPriv::SetSeamless(const ClipSeamlessRecord* record, UInt32 present) {
    m_seamlessPresent = present != 0 ? 1 : 0;
    if (present == 0) return 0;
    if (record == nullptr) {
        m_seamlessPresent = 0;
        return HDAVC_DB_LOGGED(kMakerPrivSource, kBadArgument);
    }
    m_seamlessLength = 54;
    std::memset(m_seamlessReserved, 0, sizeof m_seamlessReserved);
    m_seamlessFlagReserved = 0;
    m_seamless = *record;
    m_seamless.flags &= 3;
    return 0;
}

UInt32 hdAvcIfo_ClpiMakerPriv::GetSeamless(ClipSeamlessRecord* record) const {
    if (m_seamlessPresent != 0 && record != nullptr) *record = m_seamless;
    return m_seamlessPresent;
}

UInt32 hdAvcIfo_ClpiMakerPriv::SetGpsInfo(const ClipGpsRecord* record, UInt32 present) {
    m_gpsPresent = present != 0 ? 1 : 0;
    if (present == 0) return 0;
    if (record == nullptr) {
        m_gpsPresent = 0;
        return HDAVC_DB_LOGGED(kMakerPrivSource, kBadArgument);
    }
    m_gpsInfoSize = 86;
    m_gps = *record;
    return 0;
}

// A validFlag of 0 releases the whole record. With another value only the flag is copied, and the
// caller's remaining fields keep what they held.
UInt32 hdAvcIfo_ClpiMakerPriv::GetGpsInfo(ClipGpsRecord* record) const {
    if (m_gpsPresent == 0) return 0;
    if (record != nullptr) {
        record->validFlag = m_gps.validFlag;
        if (m_gps.validFlag == 0) *record = m_gps;
    }
    return m_gpsPresent;
}

UInt32 hdAvcIfo_ClpiMakerPriv::GetFaceTableInfo(FaceTableInfo* info) const {
    if (info == nullptr) return HDAVC_DB_LOGGED(kMakerPrivSource, kBadArgument);
    *info = {};
    if (!m_hasFaceHeader) return 0;
    // Only the six known bits are reported; the other 15 flag bytes stay zero.
    info->flags[15] = m_fbStrFlags[15] & 0x3f;
    info->timescale = m_timescale;
    info->numOfFaces = m_numOfFaces;
    std::memcpy(info->engineInfo, m_engineInfo, 16);
    return 0;
}

// A table read from a card may declare fewer optional bytes per entry than its EffectiveInfo
// fields take (such a table is kept as stored): a field that does not fit into the entry's
// optional part is left out, so that no entry reaches into the next one or past the table.
void hdAvcIfo_ClpiMakerPriv::WriteOptional(UInt8* at, const FaceEntryOptional& o) const {
    UInt8 e = m_fbStrFlags[15];
    UInt32 room = m_faceBlockSize;
    // Each accepted field uses up room. With flag byte 0x0A and a block size of 8, the area fits
    // and the score is left out.
    auto fits = [&room](bool set, UInt32 size) {
        if (!set || size > room) return false;
        room -= size;
        return true;
    };
    if (fits(e & 1, 5)) hdavc_put_be(at, o.tOffset, 5), at += 5;
    if (fits(e >> 1 & 1, 8)) {
        hdavc_put_be(at, o.x, 2);
        hdavc_put_be(at + 2, o.y, 2);
        hdavc_put_be(at + 4, o.width, 2);
        hdavc_put_be(at + 6, o.height, 2);
        at += 8;
    }
    if (fits(e >> 2 & 1, 2)) hdavc_put_be(at, o.thumbRef, 2), at += 2;
    if (fits(e >> 3 & 1, 4)) hdavc_put_be(at, o.score, 4), at += 4;
    if (fits(e >> 4 & 1, 4)) std::memcpy(at, o.expression, 4), at += 4;
    if (fits(e >> 5 & 1, 1)) *at = o.priority;
}

// Must mirror WriteOptional in field order, sizes and room test, or values would be taken from the
// wrong offsets. Fields that are not stored come back as zero.
void hdAvcIfo_ClpiMakerPriv::ReadOptional(const UInt8* at, FaceEntryOptional* o) const {
    *o = {};
    UInt8 e = m_fbStrFlags[15];
    UInt32 room = m_faceBlockSize;
    auto fits = [&room](bool set, UInt32 size) {
        if (!set || size > room) return false;
        room -= size;
        return true;
    };
    if (fits(e & 1, 5)) o->tOffset = hdavc_get_be(at, 5), at += 5;
    if (fits(e >> 1 & 1, 8)) {
        o->x = static_cast<UInt16>(hdavc_get_be(at, 2));
        o->y = static_cast<UInt16>(hdavc_get_be(at + 2, 2));
        o->width = static_cast<UInt16>(hdavc_get_be(at + 4, 2));
        o->height = static_cast<UInt16>(hdavc_get_be(at + 6, 2));
        at += 8;
    }
    if (fits(e >> 2 & 1, 2)) o->thumbRef = static_cast<UInt16>(hdavc_get_be(at, 2)), at += 2;
    if (fits(e >> 3 & 1, 4)) o->score = static_cast<UInt32>(hdavc_get_be(at, 4)), at += 4;
    if (fits(e >> 4 & 1, 4)) std::memcpy(o->expression, at, 4), at += 4;
    if (fits(e >> 5 & 1, 1)) o->priority = *at;
}

UInt32 hdAvcIfo_ClpiMakerPriv::GetFaceEntries(UInt32 first, UInt32 count, FaceEntryBasic* basic,
                                             FaceEntryOptional* optional) const {
    if (basic == nullptr) return HDAVC_DB_LOGGED(kMakerPrivSource, kBadArgument);
    // The range is checked as a whole, so a request reaching past the last entry returns nothing
    // rather than a shortened result.
    if (!m_hasFaceHeader || first + count > m_numOfFaces) return HDAVC_DB_LOGGED(kMakerPrivSource, kNoEntry);
    for (UInt32 i = 0; i < count; ++i) {
        const UInt8* at = m_faceTable.data() + (first + i) * Stride();
        basic[i].stcid = at[0];
        basic[i].pts = static_cast<UInt32>(hdavc_get_be(at + 1, 4));
        if (optional != nullptr) ReadOptional(at + m_timeInfoSize, &optional[i]);
    }
    return 0;
}

// Binary search for the first entry at or after the given stcid and pts, which relies on entries
// ordered by stcid and then pts. With pts 100, 200 and 300 in one stcid, searching for 150 gives
// index 1. If all entries are earlier, the index stays kNoFace and the return code is still 0.
UInt32 hdAvcIfo_ClpiMakerPriv::FindFaceEntry(UInt8 stcid, UInt32 pts, UInt16* index) const {
    if (index == nullptr) return HDAVC_DB_LOGGED(kMakerPrivSource, kBadArgument);
    *index = kNoFace;
    if (!HasFaces()) return 0;
    Int32 low = 0, high = m_numOfFaces - 1;
    while (low <= high) {
        Int32 mid = (low + high) / 2;
        const UInt8* at = m_faceTable.data() + mid * Stride();
        UInt32 midPts = static_cast<UInt32>(hdavc_get_be(at + 1, 4));
        if (at[0] > stcid || (at[0] == stcid && midPts >= pts)) {
            // A middle of 0 means that low is 0 too, so the first entry is the answer.
            if (mid == 0) break;
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    if (low < m_numOfFaces) *index = static_cast<UInt16>(low);
    return 0;
}

UInt32 hdAvcIfo_ClpiMakerPriv::TruncateFaceTable(UInt8 stcid, UInt32 pts) {
    UInt16 index = kNoFace;
    UInt32 rc = FindFaceEntry(stcid, pts, &index);
    // Drops the found entry and all after it by lowering the count; their bytes stay in the buffer
    // until they are overwritten or the table is shrunk.
    if (rc == 0 && index != kNoFace) m_numOfFaces = index;
    return rc;
}

// Room for `count` entries more: 0, or the code of a table that cannot take them.
UInt32 hdAvcIfo_ClpiMakerPriv::EntryRoom(UInt32 count) const {
    if (!m_hasFaceHeader) return kNoData;
    // Room is measured in bytes of the allocated buffer. A 1700-byte table with 98 entries of 17
    // bytes takes 2 more but refuses 3.
    if (static_cast<size_t>(m_numOfFaces + count) * Stride() > m_faceTable.size()) return kTableFull;
    return 0;
}

UInt32 hdAvcIfo_ClpiMakerPriv::AddFaceRecords(UInt32 count, UInt32 timescale, const UInt8* engineInfo,
                                             const FaceRecord* records) {
    if (engineInfo == nullptr || (records == nullptr && count > 0)) return HDAVC_DB_LOGGED(kMakerPrivSource, kBadArgument);
    // The recorder's entries are 17 bytes: the face area and score (EffectiveInfo 0x0A).
    if (Stride() != kTimeInfoSize + 12) return HDAVC_DB_LOGGED(kMakerPrivSource, kBadArgument);
    UInt32 rc = EntryRoom(count);
    if (rc != 0) return HDAVC_DB_LOGGED(kMakerPrivSource, rc);
    // Timescale and engine information belong to the whole table, so the latest call sets them for
    // earlier entries too. All checks come first, so a refused call changes nothing.
    m_timescale = timescale;
    std::memcpy(m_engineInfo, engineInfo, 16);
    for (UInt32 i = 0; i < count; ++i) {
        UInt8* at = m_faceTable.data() + m_numOfFaces * Stride();
        const FaceRecord& r = records[i];
        // These entries all belong to stcid 0. Nothing here sorts them, so records must arrive in
        // ascending pts for FindFaceEntry to work.
        at[0] = 0;
        hdavc_put_be(at + 1, r.pts, 4);
        hdavc_put_be(at + 5, r.x, 2);
        hdavc_put_be(at + 7, r.y, 2);
        hdavc_put_be(at + 9, r.width, 2);
        hdavc_put_be(at + 11, r.height, 2);
        hdavc_put_be(at + 13, r.score, 4);
        ++m_numOfFaces;
    }
    return 0;
}

UInt32 hdAvcIfo_ClpiMakerPriv::AddFaceEntries(UInt32 count, UInt32 timescale, const UInt8* engineInfo,
                                             const FaceEntryBasic* basic, const FaceEntryOptional* optional) {
    if (engineInfo == nullptr || ((basic == nullptr || optional == nullptr) && count > 0))
        return HDAVC_DB_LOGGED(kMakerPrivSource, kBadArgument);
    UInt32 rc = EntryRoom(count);
    if (rc != 0) return HDAVC_DB_LOGGED(kMakerPrivSource, rc);
    m_timescale = timescale;
    std::memcpy(m_engineInfo, engineInfo, 16);
    for (UInt32 i = 0; i < count; ++i) {
        UInt8* at = m_faceTable.data() + m_numOfFaces * Stride();
        // Clears bytes left by truncated entries, because WriteOptional skips fields that are not
        // enabled or do not fit.
        std::memset(at, 0, Stride());
        at[0] = basic[i].stcid;
        hdavc_put_be(at + 1, basic[i].pts, 4);
        WriteOptional(at + m_timeInfoSize, optional[i]);
        ++m_numOfFaces;
    }
    return 0;
}

// Meant for a finished table, since afterwards no spare room remains. If there are no faces, the
// header goes as well and later additions get kNoData.
UInt32 hdAvcIfo_ClpiMakerPriv::ShrinkFaceTable() {
    if (!m_hasFaceHeader) return 0;
    if (m_numOfFaces == 0) {
        m_hasFaceHeader = false;
        m_faceTable.clear();
        m_faceTable.shrink_to_fit();
        m_faceCapacity = 0;
        return 0;
    }
    m_faceTable.resize(static_cast<size_t>(m_numOfFaces) * Stride());
    m_faceTable.shrink_to_fit();
    m_faceCapacity = m_numOfFaces;
    return 0;
}
