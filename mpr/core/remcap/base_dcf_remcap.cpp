/*
 * Estimates how much still fits on a medium and checks files one by one against that room,
 * counting in whole units of bytesPerSector bytes. Setters store the volume counts, folder state
 * and still sizes; InternalGetRemCap then turns them into a record by way of CountStills and
 * CountInFolders. ChkSaveFile works apart from that record and keeps a running tally, which
 * InitChkSaveFile clears. The calculator owns two facades that pass calls on according to its
 * type, the writer facade under a mutex of its own. Volume information has to arrive first,
 * because with a unit size of 0 the calculations give 0 or an empty record.
 */
#include "mpr/core/remcap/base_dcf_remcap.h"

#include <algorithm>
#include <cstring>

#include "mpr/core/remcap/dsc_mp4_remcap.h"
#include "mpr/core/remcap/hdd_dcf_remcap.h"
#include "mpr/core/remcap/remcap_mon_lib.h"

namespace {

constexpr UInt32 kDirEntryBytes = 32;

// Rounds up to whole units, so 1 byte costs a unit and 0 bytes cost none; 100000 bytes in units of
// 32768 give 4. The unit must not be 0, which callers rule out by testing bytesPerSector first.
UInt64 remcap_units(UInt64 bytes, UInt32 unit) { return (bytes + unit - 1) / unit; }

// Stops at 0 instead of wrapping, since the counts are unsigned and a reserve may exceed the free
// space.
UInt32 remcap_floor_sub(UInt32 a, UInt64 b) { return b >= a ? 0 : static_cast<UInt32>(a - b); }

}  // namespace

BaseDcfRemcap::VolumeInfo BaseDcfRemcap::FromDfs(const dfs_Global::VolumeInfo& record) {
    VolumeInfo v;
    static_assert(sizeof(v) == 6 * sizeof(UInt32), "six counts");
    // Copies six words in one go from eccSectors onwards, so the record must keep these counts
    // adjacent and in the order of VolumeInfo. The assert covers only the size of the target.
    std::memcpy(&v, &record.eccSectors, sizeof(v));
    return v;
}

BaseDcfRemcap::VolumeInfo BaseDcfRemcap::FromWords(const UInt32 words[6]) {
    VolumeInfo v;
    std::memcpy(&v, words, sizeof(v));
    return v;
}

RemcapIfForSaveFile::RemcapIfForSaveFile(UInt32 type, BaseDcfRemcap* calculator)
    : mp_calculator(calculator), m_type(type) {
    RemcapMonLib::TraceApi(this, type, 224, true);
}

RemcapIfForSaveFile::~RemcapIfForSaveFile() { RemcapMonLib::TraceApi(this, m_type, 225, true); }

void RemcapIfForSaveFile::InitChkSaveFile() {
    RemcapMonLib::TraceApi(this, m_type, 226, true);
    if (m_type == BaseDcfRemcap::HDD_DCF) mp_calculator->InitChkSaveFile();
}

UInt32 RemcapIfForSaveFile::ChkSaveFile(UInt32 operation, UInt32 fsKind, UInt32 size) {
    RemcapMonLib::TraceApi(this, m_type, 227, true);
    // Type 5 (DSC_MP4) gets its 0 here without the calculator being asked; types 0 to 3 reach the
    // virtual ChkSaveFile.
    if (m_type > BaseDcfRemcap::HDD_DCF) return 0;
    return mp_calculator->ChkSaveFile(operation, fsKind, size);
}

RemcapIfForWriter::RemcapIfForWriter(UInt32 type, BaseDcfRemcap* calculator)
    : mp_calculator(calculator), m_type(type), m_recMode(-1), m_audioCh(-1), m_lastVolume(), mb_lastVolume(false) {
    RemcapMonLib::TraceApi(this, type, 240, true);
}

RemcapIfForWriter::~RemcapIfForWriter() { RemcapMonLib::TraceApi(this, m_type, 241, true); }

void RemcapIfForWriter::SetRecParam(Int32 recMode, Int32 audioCh) {
    m_mutex.lock();
    m_recMode = recMode;
    m_audioCh = audioCh;
    m_mutex.unlock();
}

// Keeps the volume as it was handed in, before any reduction, so that a later call can subtract a
// new additional size from the full counts. Returns null until a first volume has arrived. Callers
// hold m_mutex.
const BaseDcfRemcap::VolumeInfo* RemcapIfForWriter::Remember(const BaseDcfRemcap::VolumeInfo* volumeInfo) {
    if (volumeInfo != nullptr) {
        m_lastVolume = *volumeInfo;
        mb_lastVolume = true;
    }
    return mb_lastVolume ? &m_lastVolume : nullptr;
}

void RemcapIfForWriter::SetVolumeInfo(const BaseDcfRemcap::VolumeInfo* volumeInfo, UInt32 additionalSize) {
    RemcapMonLib::TraceApi(this, m_type, 242, false);
    if (m_type != BaseDcfRemcap::HDD_DCF && m_type != BaseDcfRemcap::DSC_MP4) return;
    m_mutex.lock();
    // The Internal form leaves out the calculator's own trace, as the facade has already traced
    // this call.
    mp_calculator->InternalSetVolumeInfo(Remember(volumeInfo), additionalSize);
    m_mutex.unlock();
}

void RemcapIfForWriter::SetDfsRemainCalcParameters(const UInt32 params[11]) {
    RemcapMonLib::TraceApi(this, m_type, 245, false);
    if (m_type != BaseDcfRemcap::HDD_DCF && m_type != BaseDcfRemcap::DSC_MP4) return;
    m_mutex.lock();
    mp_calculator->InternalSetDfsRemainCalcParameters(params);
    m_mutex.unlock();
}

// Works with the recording parameters that the last GetRemCap handed over; SetRecParam alone does
// not reach the calculator.
void RemcapIfForWriter::Recalcurate(UInt32 calcType) {
    RemcapMonLib::TraceApi(this, m_type, 243, false);
    if (m_type != BaseDcfRemcap::HDD_DCF) return;
    m_mutex.lock();
    mp_calculator->InternalRecalcurate(calcType);
    m_mutex.unlock();
}

void RemcapIfForWriter::GetRemCap(RemainCapacityInfo* out, UInt32 calcType) {
    RemcapMonLib::TraceApi(this, m_type, 244, false);
    if (out == nullptr) return;
    m_mutex.lock();
    if (m_type == BaseDcfRemcap::HDD_DCF) {
        // The type test is what makes this cast valid, so no other class may use HDD_DCF as its
        // type. The parameters go over under the same mutex as the calculation, so a concurrent
        // SetRecParam cannot fall between the two.
        static_cast<HddDcfRemcap*>(mp_calculator)->SetWriterRecParam(m_recMode, m_audioCh);
        mp_calculator->InternalGetRemCap(out, calcType);
    } else if (m_type == BaseDcfRemcap::DSC_MP4) {
        mp_calculator->InternalGetRemCap(out, calcType);
    }
    m_mutex.unlock();
}

void RemcapIfForWriter::SetRecordingMovieParameter(const UInt32 params[11], const BaseDcfRemcap::VolumeInfo* volumeInfo,
                                                   UInt32 additionalSize) {
    m_mutex.lock();
    if (m_type == BaseDcfRemcap::HDD_DCF) {
        static_cast<HddDcfRemcap*>(mp_calculator)->SetRecordingMovieParameter(params, Remember(volumeInfo), additionalSize);
    } else if (m_type == BaseDcfRemcap::DSC_MP4) {
        static_cast<DscMp4Remcap*>(mp_calculator)->SetRecordingMovieParameter(params, Remember(volumeInfo), additionalSize);
    }
    m_mutex.unlock();
}

void RemcapIfForWriter::SetThumbnailNumForDvdMenu() { RemcapMonLib::TraceApi(this, m_type, 246, false); }

void RemcapIfForWriter::SetAvcHdIfoInfo() { RemcapMonLib::TraceApi(this, m_type, 247, false); }

BaseDcfRemcap::BaseDcfRemcap(UInt32 type, UInt32 safeAllSize, UInt32 reserveSize)
    : m_type(type), mp_writerIf(nullptr), mp_saveFileIf(nullptr), mp_stillRemain(nullptr), mp_stillRemainSecPerBlk(nullptr),
      m_stillSizeNum(0), mb_tableMade(false), m_volumeInfo(), m_dcfDirState(), m_remStillCount(0), m_remStillSize(),
      m_saveCheckFiles(0), m_saveCheckUnits(0), mp_stillSizeList(nullptr), m_safeAllSize(safeAllSize),
      m_reserveSize(reserveSize), m_freeBytes(0), m_freeMovieBytes(0) {
    // The derived part does not exist yet at this point, so the facade constructors may store the
    // pointer but must not call the calculator.
    mp_writerIf = new RemcapIfForWriter(type, this);
    mp_saveFileIf = new RemcapIfForSaveFile(type, this);
    RemcapMonLib::Register(this);
    Trace(0);
}

BaseDcfRemcap::~BaseDcfRemcap() {
    RemcapMonLib::Unregister(this);
    delete mp_saveFileIf;
    delete mp_writerIf;
    delete[] mp_stillRemain;
    delete[] mp_stillRemainSecPerBlk;
    delete[] mp_stillSizeList;
    Trace(1);
}

void BaseDcfRemcap::Trace(UInt32 method) const { RemcapMonLib::TraceApi(this, m_type, method, true); }

RemcapIfForWriter* BaseDcfRemcap::GetRemcapIfForWriterInstance() {
    RemcapMonLib::Debug("[BASE] GetRemcapIfForWriterInstance");
    return mp_writerIf;
}

RemcapIfForSaveFile* BaseDcfRemcap::GetRemcapIfForSaveFileInstance() {
    RemcapMonLib::Debug("[BASE] GetRemcapIfForSaveFileInstance");
    return mp_saveFileIf;
}

void BaseDcfRemcap::SetVolumeInfo(const dfs_Global::VolumeInfo* record, UInt32 additionalSize) {
    if (record == nullptr) {
        // The cast selects the overload; a bare nullptr would fit both pointer types equally and
        // not compile.
        SetVolumeInfo(static_cast<const VolumeInfo*>(nullptr), additionalSize);
        return;
    }
    VolumeInfo v = FromDfs(*record);
    SetVolumeInfo(&v, additionalSize);
}

void BaseDcfRemcap::SetVolumeInfo(const VolumeInfo* volumeInfo, UInt32 additionalSize) {
    Trace(6);
    InternalSetVolumeInfo(volumeInfo, additionalSize);
}

// Takes the pending bytes and then the safety size off all three free counts. With units of 32768,
// 1000 free units, 100000 pending bytes and no debug subtraction, 4 units go first, leaving 996.
// The safety size of 0x400000 bytes then takes 128 more, leaving 868. A null volume changes
// nothing, not even the additional size.
void BaseDcfRemcap::InternalSetVolumeInfo(const VolumeInfo* volumeInfo, UInt32 additionalSize) {
    if (volumeInfo == nullptr) return;
    m_volumeInfo = *volumeInfo;
    VolumeInfo& v = m_volumeInfo;
    m_freeBytes = UInt64{v.bytesPerSector} * v.freeSpaceSize;
    m_freeMovieBytes = UInt64{v.bytesPerSector} * v.freeSpaceSizeForMovie;
    if (v.bytesPerSector == 0) return;
    UInt64 extra = UInt64{additionalSize} + RemcapMonLib::GetDebugSubtract();
    if (extra != 0) {
        UInt64 m = remcap_units(extra, v.bytesPerSector);
        v.freeSpaceSize = remcap_floor_sub(v.freeSpaceSize, m);
        v.freeSpaceSizeForMovie = remcap_floor_sub(v.freeSpaceSizeForMovie, m);
        v.freeSpaceSizeForStill = remcap_floor_sub(v.freeSpaceSizeForStill, m);
        // The byte figures are taken again here, after the pending bytes but before the safety
        // size, so the "real" capacities in the record still include the safety size.
        m_freeBytes = UInt64{v.bytesPerSector} * v.freeSpaceSize;
        m_freeMovieBytes = UInt64{v.bytesPerSector} * v.freeSpaceSizeForMovie;
    }
    UInt64 s = remcap_units(m_safeAllSize, v.bytesPerSector);
    if (s != 0) {
        v.freeSpaceSize = remcap_floor_sub(v.freeSpaceSize, s);
        v.freeSpaceSizeForMovie = remcap_floor_sub(v.freeSpaceSizeForMovie, s);
        v.freeSpaceSizeForStill = remcap_floor_sub(v.freeSpaceSizeForStill, s);
    }
}

void BaseDcfRemcap::SetDfsRemainCalcParameters(const UInt32 params[11]) {
    Trace(25);
    InternalSetDfsRemainCalcParameters(params);
}

void BaseDcfRemcap::InternalSetDfsRemainCalcParameters(const UInt32 params[11]) {
    (void)params;
    RemcapMonLib::Debug("[BASE] SetDfsRemainCalcParameters");
}

// The five folder setters only store their value. CountStills and ChkSaveFile read the state when
// called, so set all five before asking for a figure.
void BaseDcfRemcap::SetIsRootDir(bool v) {
    Trace(9);
    m_dcfDirState.isRootDir = v;
}
void BaseDcfRemcap::SetIsRecDir(bool v) {
    Trace(10);
    m_dcfDirState.isRecDir = v;
}
void BaseDcfRemcap::SetRootDirEntryCnt(UInt32 v) {
    Trace(20);
    m_dcfDirState.rootDirEntryCnt = v;
}
void BaseDcfRemcap::SetRecDirFileCnt(UInt32 v) {
    Trace(21);
    m_dcfDirState.recDirFileCnt = v;
}
void BaseDcfRemcap::SetRecDirEntryCnt(UInt32 v) {
    Trace(22);
    m_dcfDirState.recDirEntryCnt = v;
}

void BaseDcfRemcap::SetStillSize(const UInt32* sizes, UInt32 count) {
    Trace(11);
    // The cap protects m_remStillSize, which has room for kMaxStillSizes entries; a null list
    // counts as empty.
    UInt32 n = sizes == nullptr ? 0 : std::min(count, kMaxStillSizes);
    // The extra element keeps the arrays non-null and allocated even for an empty list.
    UInt32* list = new UInt32[n + 1]();
    UInt32* remain = new UInt32[n + 1]();
    UInt32* perBlock = new UInt32[n + 1]();
    if (n != 0) std::memcpy(list, sizes, n * sizeof(UInt32));
    delete[] mp_stillSizeList;
    delete[] mp_stillRemain;
    delete[] mp_stillRemainSecPerBlk;
    mp_stillSizeList = list;
    mp_stillRemain = remain;
    mp_stillRemainSecPerBlk = perBlock;
    m_stillSizeNum = n;
    // Makes the next InternalGetRemCap round the new sizes before it counts.
    mb_tableMade = false;
}

void BaseDcfRemcap::SetStillSizeForMovieRec(UInt32 size) { RemcapMonLib::DebugDec("[BASE] SetStillSizeForMovieRec : ", size); }

void BaseDcfRemcap::Recalcurate(UInt32 calcType) {
    Trace(13);
    (void)calcType;
    RemcapMonLib::Debug("[BASE] Recalcurate");
}

void BaseDcfRemcap::InternalRecalcurate(UInt32 calcType) {
    (void)calcType;
    RemcapMonLib::Debug("[BASE] InternalRecalcurate");
}

void BaseDcfRemcap::GetRemCap(RemainCapacityInfo* out, UInt32 calcType) {
    Trace(14);
    if (out != nullptr) InternalGetRemCap(out, calcType);
}

// Fills the folders in the order a camera would: the current one, then full new ones, then a last
// partial one. A still costs k units plus its share of directory growth, and each folder has 2
// entries beyond its files. Both k and unit must be nonzero, because they are divisors.
UInt64 BaseDcfRemcap::CountInFolders(UInt64 A, UInt64 k, UInt32 entryBytes, UInt32 unit, const DcfDirState& st) {
    auto d = [unit](UInt64 bytes) { return remcap_units(bytes, unit); };
    // The current folder.
    UInt64 used = 0;
    UInt64 inCurrent = 0;
    // recDirFileCnt serves as the number of files the current folder can still take, and
    // recDirEntryCnt as the entries it already has.
    if (st.isRecDir && st.recDirFileCnt != 0) {
        const UInt64 E = st.recDirEntryCnt;
        const UInt64 base0 = d((E + 2) * entryBytes);
        // Charges only the growth of the directory, since base0 covers the units it already
        // occupies.
        auto cost = [&](UInt64 j) { return j * k + d((E + j + 2) * entryBytes) - base0; };
        UInt64 e = A > base0 ? (A - base0) / k : 0;
        // Starts 250 below a plain division that ignores directory growth, so the loop tests a few
        // hundred candidates instead of thousands.
        UInt64 s = (st.recDirFileCnt >= 251 && e >= 251) ? std::min<UInt64>(e, st.recDirFileCnt) - 250 : 0;
        inCurrent = s;
        for (UInt64 j = s + 1; j <= st.recDirFileCnt && cost(j) <= A; ++j) {
            inCurrent = j;
            used = cost(j);
        }
    }
    // Full folders of 9999 stills each.
    const UInt64 R = st.rootDirEntryCnt;
    // Without a root directory and entries nothing is allocated yet, so the whole directory counts
    // as growth.
    const UInt64 base = (R == 0 && !st.isRootDir) ? 0 : d((R + 2) * entryBytes);
    UInt64 M = 0;
    while (used < A) {
        UInt64 total = used + kFolderFiles * k + d(10001ull * entryBytes) + d((R + 2 + M + 1) * entryBytes) - base;
        // A folder that would use up the last unit is left to the step below, which tests it still
        // by still.
        if (total >= A) break;
        used = total;
        ++M;
    }
    // The last folder.
    UInt64 inLast = 0;
    if (used < A) {
        const UInt64 base2 = (R + M == 0 && !st.isRootDir) ? 0 : d((R + M + 2) * entryBytes);
        const UInt64 rootAfter = d((R + M + 3) * entryBytes);
        UInt64 e2 = A - used > base2 ? (A - used - base2) / k : 0;
        // The head start is an estimate; the folder still holds no more than 9999 files.
        UInt64 s2 = e2 >= 251 ? std::min<UInt64>(e2 - 250, kFolderFiles) : 0;
        inLast = s2;
        for (UInt64 j = s2 + 1; j <= kFolderFiles; ++j) {
            UInt64 c = used + j * k + d((j + 2) * entryBytes) + rootAfter;
            // The first test keeps the unsigned subtraction from wrapping.
            if (c < base2 || c - base2 > A) break;
            inLast = j;
        }
    }
    // With units of 32768, k = 100, 32-byte entries, an existing empty root and A = 2000000, a
    // full folder costs 999900 + 10 units. Two fit, using 1999820; the remaining 180 units hold
    // one more still, which gives 19999.
    return inCurrent + kFolderFiles * M + inLast;
}

UInt32 BaseDcfRemcap::CountStills(UInt32 size) const {
    const UInt32 unit = m_volumeInfo.bytesPerSector;
    const UInt64 F = m_volumeInfo.freeSpaceSizeForStill;
    const DcfDirState& st = m_dcfDirState;
    if (unit == 0) return 0;
    const UInt64 k = remcap_units(size, unit);
    if (k == 0) return 0;
    // A missing root directory costs the units for three entries up front. The tests that follow
    // keep F - charge from wrapping.
    UInt64 charge = st.isRootDir ? 0 : remcap_units(3 * kDirEntryBytes, unit);
    if (!st.isRootDir && charge >= F) return 0;
    if (st.isRootDir && F == 0) return 0;
    UInt64 count = CountInFolders(F - charge, k, kDirEntryBytes, unit, st);
    return count > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<UInt32>(count);
}

void BaseDcfRemcap::InternalGetRemCap(RemainCapacityInfo* out, UInt32 calcType) {
    // Cleared first, so an unset volume yields a record of zeros and null pointers.
    std::memset(out, 0, sizeof(*out));
    const UInt32 unit = m_volumeInfo.bytesPerSector;
    if (unit == 0) return;
    if (!mb_tableMade && mp_stillSizeList != nullptr) {
        m_remStillCount = static_cast<UInt8>(m_stillSizeNum);
        for (UInt32 i = 0; i < m_stillSizeNum; ++i) {
            m_remStillSize[i] = static_cast<UInt32>(std::min<UInt64>(remcap_units(mp_stillSizeList[i], unit) * unit, 0xFFFFFFFFu));
        }
        mb_tableMade = true;
    }
    // The arrays stay owned by the calculator and the record only points at them, so each CALC_ALL
    // or CALC_MOVIE_REC also changes what earlier records show.
    if (calcType == CALC_ALL && mb_tableMade) {
        for (UInt32 i = 0; i < m_stillSizeNum; ++i) {
            UInt32 n = CountStills(m_remStillSize[i]);
            mp_stillRemain[i] = n == 0 ? 0 : n - 1;  // one shot held back
            mp_stillRemainSecPerBlk[i] = 0;
        }
        out->stillRemain = mp_stillRemain;
        out->stillSizeNum = m_stillSizeNum;
        out->stillRemainSecPerBlk = mp_stillRemainSecPerBlk;
        out->stillRemainSecPerBlkNum = 0;
    } else if (calcType == CALC_MOVIE_REC) {
        for (UInt32 i = 0; i < m_stillSizeNum; ++i) mp_stillRemain[i] = mp_stillRemainSecPerBlk[i] = 0;
        out->stillRemain = mp_stillRemain;
        out->stillRemainSecPerBlk = mp_stillRemainSecPerBlk;
    }
    UInt64 r = remcap_units(m_reserveSize, unit);
    const VolumeInfo& v = m_volumeInfo;
    out->remainCapacityAll = r < v.freeSpaceSize ? (v.freeSpaceSize - r) * UInt64{unit} : 0;
    out->remainCapacityHighBitrate = r < v.freeSpaceSizeForMovie ? (v.freeSpaceSizeForMovie - r) * UInt64{unit} : 0;
    out->realRemainCapacityAll = m_freeBytes;
    out->realRemainCapacityHighBitrate = m_freeMovieBytes;
    out->clusterSize = unit;
    RemcapMonLib::DumpRemCap(out);
}

void BaseDcfRemcap::InitChkSaveFile() {
    Trace(18);
    InternalInitChkSaveFile();
}

void BaseDcfRemcap::InternalInitChkSaveFile() { m_saveCheckFiles = m_saveCheckUnits = 0; }

// Operation 0 gives a file of this size back; other values ask whether one more file fits and, if
// so, book it. A refusal leaves the tally as it was.
UInt32 BaseDcfRemcap::ChkSaveFile(UInt32 operation, UInt32 fsKind, UInt32 size) {
    Trace(19);
    const UInt32 unit = m_volumeInfo.bytesPerSector;
    if (fsKind != 0 || unit == 0) return 0;
    auto d = [unit](UInt64 bytes) { return remcap_units(bytes, unit); };
    const UInt64 c = d(size);
    if (operation == 0) {
        if (m_saveCheckFiles != 0 && m_saveCheckUnits != 0) {
            --m_saveCheckFiles;
            m_saveCheckUnits = remcap_floor_sub(m_saveCheckUnits, c);
        } else {
            m_saveCheckFiles = m_saveCheckUnits = 0;
        }
        return 1;
    }
    const DcfDirState& st = m_dcfDirState;
    UInt64 root = st.isRootDir ? 0 : d(3 * kDirEntryBytes);
    const UInt64 F = st.isRecDir ? st.recDirFileCnt : 0;
    const UInt64 N = UInt64{m_saveCheckFiles} + 1;
    UInt64 dirCost;
    // Files up to F go into the current folder, the rest into new ones. With F = 10 and N = 10012,
    // x is 10002, G is 2, and the last folder holds 3 files.
    if (N <= F) {
        dirCost = d(N * kDirEntryBytes);
    } else {
        root += d(F * kDirEntryBytes);
        const UInt64 x = N - F;
        const UInt64 G = (x + kFolderFiles - 1) / kFolderFiles;
        root += (G - 1) * d(10001ull * kDirEntryBytes) + d(G * kDirEntryBytes);
        const UInt64 last = x - kFolderFiles * (G - 1);
        dirCost = d((last + 2) * kDirEntryBytes);
    }
    const UInt64 total = c + root + dirCost + m_saveCheckUnits;
    if (total > m_volumeInfo.freeSpaceSize || total > m_volumeInfo.freeSpaceSizeForStill) return 0;
    m_saveCheckFiles = static_cast<UInt32>(N);
    // Only file data enters the tally; directory costs are worked out afresh from N on each call.
    m_saveCheckUnits = static_cast<UInt32>(std::min<UInt64>(UInt64{m_saveCheckUnits} + c, 0xFFFFFFFFu));
    return 1;
}

bool BaseDcfRemcap::ChkSaveDpofFile(UInt32 currentSize, UInt32 newSize, bool folderExists) {
    Trace(23);
    const UInt32 unit = m_volumeInfo.bytesPerSector;
    if (unit == 0) return false;
    // The old file's units count as free because the new one replaces it; a missing folder costs 2
    // units more. At 32768 per unit, going from 40000 to 70000 bytes with 1 unit free gives 2 + 1
    // >= 3, which fits only if the folder exists.
    return remcap_units(currentSize, unit) + m_volumeInfo.freeSpaceSize >=
           remcap_units(newSize, unit) + (folderExists ? 0 : 2);
}

void BaseDcfRemcap::GetVolumeInfo(VolumeInfo* out) {
    // Hands out the counts after the reductions of InternalSetVolumeInfo, not the ones passed in.
    if (out != nullptr) *out = m_volumeInfo;
}

void BaseDcfRemcap::GetStillSizeTable(const UInt32** outSizes, UInt32* outCount) {
    if (outSizes != nullptr) *outSizes = mp_stillSizeList;
    if (outCount != nullptr) *outCount = m_stillSizeNum;
}
