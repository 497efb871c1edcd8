/*
 * Works out one byte figure, the room left for an MP4 movie, and reports it as remainCapacityAll.
 * The volume, additional size and threshold are stored untouched and combined only in CalcRemain,
 * so they can be set in any order and changed separately. Still sizes are ignored and file checks
 * always pass.
 */
#include "mpr/core/remcap/dsc_mp4_remcap.h"

#include <cstring>

#include "mpr/core/remcap/remcap_mon_lib.h"
#include "mpr/utils/mpr_util_lock.h"

namespace {
constexpr UInt64 kMp4Block = 32768;
}

DscMp4Remcap::DscMp4Remcap()
    : BaseDcfRemcap(DSC_MP4, kSafeAllSize, 0), mp_lock(new MprUtil_Lock(false)), m_libVolumeInfo(),
      m_additionalSize(0), m_params(), m_movieThreshold(0), m_remainBytes(0) {
    RemcapMonLib::Debug("[DSC] DscMp4Remcap() ");
}

DscMp4Remcap::~DscMp4Remcap() {
    delete mp_lock;
    RemcapMonLib::Debug("[DSC] ");
}

// Takes no lock itself, because SetRecordingMovieParameter calls it with mp_lock held. A null
// volume keeps the old counts but still replaces the additional size.
void DscMp4Remcap::InternalSetVolumeInfo(const VolumeInfo* volumeInfo, UInt32 additionalSize) {
    if (volumeInfo == nullptr) {
        RemcapMonLib::Debug("[DSC] p_dfsVolInfoBuff : NULL! :");
    } else {
        m_libVolumeInfo = *volumeInfo;
    }
    UInt64 extra = UInt64{additionalSize} + RemcapMonLib::GetDebugSubtract();
    m_additionalSize = extra > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<UInt32>(extra);
}

void DscMp4Remcap::InternalSetDfsRemainCalcParameters(const UInt32 params[11]) {
    if (params != nullptr) std::memcpy(m_params, params, sizeof(m_params));
}

void DscMp4Remcap::SetStillSize(const UInt32* sizes, UInt32 count) {
    (void)sizes;
    RemcapMonLib::DebugDec("[DSC] SetStillSize() : ", count);
}

void DscMp4Remcap::SetMovieThresHold(UInt64 bytes) {
    m_movieThreshold = bytes;
    RemcapMonLib::DebugDec("[DSC] SetMovieThresHold() : ", static_cast<UInt32>(bytes));
}

void DscMp4Remcap::SetRecordingMovieParameter(const UInt32 params[11], const VolumeInfo* volumeInfo,
                                              UInt32 additionalSize) {
    (void)params;  // not kept by this calculator
    RemcapMonLib::Debug("[DSC] SetRecordingMovieParameter");
    mp_lock->m_mutex.lock();
    InternalSetVolumeInfo(volumeInfo, additionalSize);
    mp_lock->m_mutex.unlock();
}

void DscMp4Remcap::GetDfsRemainCalcParameters(UInt32 out[11]) const {
    if (out != nullptr) std::memcpy(out, m_params, sizeof(m_params));
}

UInt64 DscMp4Remcap::CalcRemain() {
    mp_lock->m_mutex.lock();
    VolumeInfo v = m_libVolumeInfo;
    UInt64 additional = m_additionalSize;
    mp_lock->m_mutex.unlock();
    UInt64 a = (additional + kMp4Block - 1) / kMp4Block;
    // Dividing before rounding up avoids overflow for a threshold near the 64-bit limit.
    UInt64 t = m_movieThreshold / kMp4Block + (m_movieThreshold % kMp4Block != 0 ? 1 : 0);
    UInt64 margin = (a + t) * kMp4Block;
    UInt64 free = UInt64{v.bytesPerSector} * v.freeSpaceSize;
    UInt64 movie = UInt64{v.bytesPerSector} * v.freeSpaceSizeForMovie;
    // With 10 free units of 32768, 100000 additional bytes (4 blocks) and a threshold of 40000 (2
    // blocks), the margin is 196608 and 131072 bytes remain. A margin that reaches either free
    // figure gives 0.
    m_remainBytes = (margin < free && margin < movie) ? movie - margin : 0;
    return m_remainBytes;
}

void DscMp4Remcap::InternalGetRemCap(RemainCapacityInfo* out, UInt32 calcType) {
    (void)calcType;  // one figure whatever the type
    std::memset(out, 0, sizeof(*out));
    // These flags are set whatever the volume holds and say nothing about the medium.
    out->fullFull = out->mediaEmpty = out->mediaNoSpace = true;
    // SetStillSize stores nothing here, so this count keeps its initial 0 and the still pointers
    // stay null.
    out->stillSizeNum = out->stillRemainSecPerBlkNum = m_stillSizeNum;
    out->remainCapacityAll = CalcRemain();
    RemcapMonLib::DumpRemCap(out);
}

void DscMp4Remcap::InitChkSaveFile() { Trace(18); }

UInt32 DscMp4Remcap::ChkSaveFile(UInt32, UInt32, UInt32) {
    Trace(19);
    return 1;
}

void DscMp4Remcap::GetVolumeInfo(VolumeInfo* out) {
    RemcapMonLib::Debug("[DSC] GetVolumeInfo");
    // Returns the counts as handed in, without the additional size taken off.
    if (out != nullptr) *out = m_libVolumeInfo;
}

RemcapIfForWriter* DscMp4Remcap::GetRemcapIfForWriterInstance() {
    RemcapMonLib::Debug("[DSC] GetRemcapIfForWriterInstance");
    return mp_writerIf;
}

RemcapIfForSaveFile* DscMp4Remcap::GetRemcapIfForSaveFileInstance() {
    RemcapMonLib::Debug("[DSC] GetRemcapIfForSaveFileInstance");
    return mp_saveFileIf;
}
