/*
 * Keeps a clip's CLEX block in memory and moves it to and from the file, with RwBody serving both
 * directions. m_flags ties the methods together: bit 1 stands for the ClipInfo extension, 2 for
 * the ProgramInfo extension and 4 for the maker data, while 0 means the clip goes without the
 * block. Prepare or SetStreamCodingInfo settles the flags before a write; WriteExt then sets the
 * table entry, writes the table and writes the body. ReadExt looks up the entry first, and RwBody
 * rebuilds the flags from what it reads.
 */
#include "ifo/hdavc/DB/hdavc_clip_ext_data.h"

#include <cstring>
#include <new>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace hdavc_clip_ext_data {
constexpr const char* kClipExtSource = "./DB/hdAvcIfo_ClipExtData";
// Prepare gives these values to the single video entry it adds when the ProgramInfo extension
// holds no stream.
constexpr UInt16 kDefaultVideoPid = 0x1011;
constexpr UInt8 kDefaultProfile = 77;
constexpr UInt8 kDefaultLevel = 40;

}  // namespace hdavc_clip_ext_data

using namespace hdavc_clip_ext_data;

// Allocation does not throw, so a part may be null afterwards. The constructor stays silent about
// it and Reset reports it as kBadArgument.
hdAvcIfo_ClipExtData::hdAvcIfo_ClipExtData(hdAvcIfo_File* file, hdAvcIfo_Ver* ver, UInt32 streamCapacity,
                                           const UInt8* makerParams)
    : hdAvcIfo_ExtData(8), mp_clipInfoExt(new (std::nothrow) hdAvcIfo_ClipInfoExt(file, ver)),
      mp_programInfoExt(new (std::nothrow) hdAvcIfo_ProgramInfoExt(file, streamCapacity)),
      mp_makerPriv(new (std::nothrow) hdAvcIfo_ClpiMakerPriv(file, ver, makerParams)) {
    SetFile(file);
    SetVer(ver);
}

UInt32 hdAvcIfo_ClipExtData::Reset() {
    // Reset leaves the block switched on, so a caller that wants none must call Disable
    // afterwards.
    m_flags = kComplete;
    m_readIndex = m_writeIndex = -1;
    if (!mp_clipInfoExt || !mp_programInfoExt || !mp_makerPriv) return HDAVC_DB_LOGGED(kClipExtSource, kBadArgument);
    std::memcpy(m_typeIndicator, "CLEX", 4);
    std::memset(m_reserved4, 0, sizeof m_reserved4);
    std::memset(m_reserved24, 0, sizeof m_reserved24);
    m_programInfoExtStart = m_makersPrivateStart = 0;
    mp_clipInfoExt->Initialize();
    mp_programInfoExt->Initialize();
    mp_makerPriv->Reset();
    return InitHeader();
}

UInt32 hdAvcIfo_ClipExtData::GetSize(UInt32 flag) {
    if (!mp_clipInfoExt || !mp_programInfoExt || !mp_makerPriv) return kHeaderSize;
    UInt32 size = kHeaderSize + mp_clipInfoExt->GetSize() + mp_programInfoExt->GetSize(flag);
    // A nonzero flag counts the maker data even while the flags are incomplete. With flags 3,
    // GetSize(0) leaves it out and GetSize(1) includes it.
    if (m_flags == kComplete || flag != 0) size += mp_makerPriv->GetSize();
    return size;
}

UInt32 hdAvcIfo_ClipExtData::Prepare(UInt8 horizontalSize) {
    m_flags |= 1;
    // Streams already present are kept as they are; horizontalSize then only decides whether the
    // block stays on.
    if (mp_programInfoExt->GetStreamCount() == 0) {
        ProgramStreamExt video{};
        video.pid = kDefaultVideoPid;
        video.codingType = 0x1b;
        video.horizontalSize = horizontalSize;
        video.profileIdc = kDefaultProfile;
        video.levelIdc = kDefaultLevel;
        UInt32 index = 0;
        UInt32 rc = mp_programInfoExt->AddVideoEntry(&index, video);
        if (rc != 0) return HDAVC_DB_LOGGED(kClipExtSource, rc);
    }
    m_flags = kComplete;
    // Size 0 takes the whole block out of the clip, even if an entry was added just above.
    if (horizontalSize == 0) m_flags = 0;
    return 0;
}

UInt32 hdAvcIfo_ClipExtData::SetStreamCodingInfo(const ProgramStreamExt& video) {
    if (video.horizontalSize == 0) {
        m_flags = 0;
        return 0;
    }
    UInt32 index = 0;
    UInt32 rc = mp_programInfoExt->AddEntry(hdAvcIfo_ProgramInfo::KindOf(video.codingType), &index, video);
    if (rc != 0) return HDAVC_DB_LOGGED(kClipExtSource, rc);
    m_flags = kComplete;
    return 0;
}

UInt32 hdAvcIfo_ClipExtData::RwBody(UInt32 mode) {
    if (mp_file == nullptr) return HDAVC_DB_LOGGED(kClipExtSource, kBadArgument);
    hdAvcIfo_File& f = *mp_file;
    if (mode == kWrite) {
        // Offsets count from the first byte of the block. With a ClipInfo extension of 100 bytes
        // and a ProgramInfo extension of 60, they become 40 + 100 = 140 and 140 + 60 = 200.
        if ((m_flags & 2) != 0) m_programInfoExtStart = kHeaderSize + mp_clipInfoExt->GetSize();
        // Maker data is written only when all three flags are set; offset 0 tells a reader that
        // there is none.
        m_makersPrivateStart =
            m_flags == kComplete ? kHeaderSize + mp_clipInfoExt->GetSize() + mp_programInfoExt->GetSize(0) : 0;
        std::memcpy(m_typeIndicator, "CLEX", 4);
    }
    UInt32 base = f.GetStreamPosition();
    UInt32 rc = f.Access(mode, m_typeIndicator, 4);
    if (rc != 0) return HDAVC_DB_LOGGED(kClipExtSource, rc);
    if (std::memcmp(m_typeIndicator, "CLEX", 4) != 0) return HDAVC_DB_LOGGED(kClipExtSource, kWrongType);
    if ((rc = f.Access(mode, m_reserved4, 4)) != 0 || (rc = f.RwData32(mode, &m_programInfoExtStart)) != 0 ||
        (rc = f.RwData32(mode, &m_makersPrivateStart)) != 0 || (rc = f.Access(mode, m_reserved24, 24)) != 0)
        return HDAVC_DB_LOGGED(kClipExtSource, rc);
    if ((rc = mp_clipInfoExt->Rw(mode)) != 0) return HDAVC_DB_LOGGED(kClipExtSource, rc);
    // From here the flags record only what has been read, whatever they held before.
    if (mode == kRead) m_flags = 1;
    auto skipTo = [&](UInt32 offset) {
        // Padding can only move forward. Without the test below, offset 100 at position 140 would
        // wrap to a huge unsigned length.
        UInt32 at = f.GetStreamPosition() - base;
        if (offset < at) return HDAVC_DB_LOGGED(kClipExtSource, kBehindPosition);
        return f.RwPadding(mode, offset - at);
    };
    if (m_programInfoExtStart != 0) {
        if ((rc = skipTo(m_programInfoExtStart)) != 0) return rc;
        if ((rc = mp_programInfoExt->Rw(mode)) != 0) return HDAVC_DB_LOGGED(kClipExtSource, rc);
        if (mode == kRead) m_flags |= 2;
    }
    if (m_makersPrivateStart == 0) return 0;
    if ((rc = skipTo(m_makersPrivateStart)) != 0) return rc;
    rc = mp_makerPriv->Rw(mode);
    // Absent maker data is no failure: the parts already read stay usable and bit 4 stays clear.
    if (rc == hdAvcIfo_ClpiMakerPriv::kNotPresent) return 0;
    if (rc != 0) return HDAVC_DB_LOGGED(kClipExtSource, rc);
    if (mode == kRead) m_flags |= 4;
    return 0;
}

UInt32 hdAvcIfo_ClipExtData::WriteExt() {
    // The entry needs the final block size, so the flags and all parts must be settled before this
    // call.
    UInt32 rc = SetOwnEntry(GetSize(0), &m_writeIndex);
    if (rc != 0) return HDAVC_DB_LOGGED(kClipExtSource, rc);
    if ((rc = Write()) != 0) return HDAVC_DB_LOGGED(kClipExtSource, rc);
    return HDAVC_DB_LOGGED(kClipExtSource, RwBody(kWrite));
}

UInt32 hdAvcIfo_ClipExtData::ReadExt() {
    UInt32 rc = Read();
    if (rc != 0) return rc;
    UInt16 id1, major, minor;
    UInt32 start = 0, length = 0;
    // The loop has no bound of its own; it ends at a match or when GetEntry returns an error,
    // which is passed on. The minor number is not compared.
    for (UInt32 i = 0;; ++i) {
        if ((rc = GetEntry(i, &id1, &major, &minor, &start, &length)) != 0) return rc;
        if (id1 == GetId1() && major == GetId2Major()) {
            m_readIndex = static_cast<Int32>(i);
            break;
        }
    }
    UInt32 blockStart = GetLength() != 0 ? GetDataBlockStart() : 0;
    // An entry in front of the data block would make the subtraction below wrap. With the block at
    // 24 and the entry at 40, 16 bytes are skipped.
    if (GetLength() != 0 && start < blockStart) return HDAVC_DB_LOGGED(kClipExtSource, kBadEntry);
    if ((rc = mp_file->RwPadding(kRead, start - blockStart)) != 0) return rc;
    return RwBody(kRead);
}

void hdAvcIfo_ClipExtData::GetReserved4(UInt8* bytes) const {
    if (bytes != nullptr) std::memcpy(bytes, m_reserved4, 4);
}
void hdAvcIfo_ClipExtData::SetReserved4(const UInt8* bytes) {
    if (bytes != nullptr) std::memcpy(m_reserved4, bytes, 4);
}
void hdAvcIfo_ClipExtData::GetReserved24(UInt8* bytes) const {
    if (bytes != nullptr) std::memcpy(bytes, m_reserved24, 24);
}
void hdAvcIfo_ClipExtData::SetReserved24(const UInt8* bytes) {
    if (bytes != nullptr) std::memcpy(m_reserved24, bytes, 24);
}

UInt32 hdAvcIfo_ClipExtData::AddFaceRecords(UInt32 count, UInt32 timescale, const UInt8* engineInfo,
                                           const FaceRecord* records) {
    return HDAVC_DB_LOGGED(kClipExtSource, mp_makerPriv->AddFaceRecords(count, timescale, engineInfo, records));
}

UInt32 hdAvcIfo_ClipExtData::SetProductName(const char* name) { return HDAVC_DB_LOGGED(kClipExtSource, mp_makerPriv->SetProductName(name)); }

// The codes are held twice, in the ClipInfo extension and in maker entry 0, and are set together
// here so that they agree.
void hdAvcIfo_ClipExtData::SetMakerCodes(UInt16 makerId, UInt16 modelCode) {
    mp_clipInfoExt->SetMaker(makerId, modelCode);
    MakerEntry entry{makerId, modelCode, 0, 0};
    mp_makerPriv->SetMakerEntry(0, &entry);
}

UInt32 hdAvcIfo_ClipExtData::Compact() {
    // The face table is shrunk only if the first step succeeds.
    UInt32 rc = mp_programInfoExt->Compact();
    if (rc == 0) rc = mp_makerPriv->ShrinkFaceTable();
    return rc;
}
