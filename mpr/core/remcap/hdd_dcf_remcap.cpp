/*
 * Calculates recording seconds and still counts for a FAT volume, and checks single files against
 * the same space. HddDcfRemcap takes in the settings and keeps the last result in m_cache;
 * HddDcfRemcapLib holds the inputs and does the arithmetic. A request runs from InternalGetRemCap
 * through InternalRecalcurate to CalcRemain, which copies its inputs under mp_lock and calculates
 * on the copies after releasing it. Volume counts, DFS parameters and the application format must
 * be set beforehand: without them the figures come out as 0. ChkSaveFile reads the same inputs but
 * keeps a tally of its own.
 */
#include "mpr/core/remcap/hdd_dcf_remcap.h"

#include <algorithm>
#include <cstring>

#include "mpr/core/remcap/remcap_mon_lib.h"
#include "mpr/utils/mpr_util_lock.h"

namespace {

constexpr UInt64 kHddBlock = 32768;
constexpr UInt64 kHddMiB = 1u << 20;
constexpr UInt32 kHddFatType = 5;  // the FAT calculation block
// Movie margins of the build.
constexpr UInt64 kCapPerSdramSizeSd = 3750000;
constexpr UInt64 kCapPerSdramSizeHd = 6750000;
constexpr UInt64 kCapPerRecStopSd = 0, kCapPerRecStopHd = 0;
constexpr UInt64 kCapPerRelayRecMarginSd = 0, kCapPerRelayRecMarginHd = 0;
constexpr UInt64 kFixedMarginSdMiB = 4, kFixedMarginHdMiB = 5;

// Bits per second by mode index, as GetRecMode numbers them: 0 to 7 for audio setting 1, 8 to 15
// for audio setting 0. A 0 marks a mode without a rate, for which CalcRemain reports no time.
constexpr UInt32 kHdRates[HddDcfRemcapLib::kModeNum] = {22700000, 17400000, 0, 16400000, 12500000, 9500000,
                                                        7500000,  5500000,  22600000, 17200000, 0, 0,
                                                        0,        9300000,  7300000,  5400000};
constexpr UInt32 kSdRates[HddDcfRemcapLib::kModeNum] = {0, 0, 0, 0, 0, 9000000, 6000000, 3000000,
                                                        0, 0, 0, 0, 0, 8810000, 5810000, 2810000};

// Rounds up like its counterpart in the base, but a unit of 0 gives 0 instead of a division by
// zero.
UInt64 hdd_units(UInt64 bytes, UInt64 unit) { return unit == 0 ? 0 : (bytes + unit - 1) / unit; }
UInt64 hdd_round_up(UInt64 bytes, UInt64 unit) { return hdd_units(bytes, unit) * unit; }
UInt32 hdd_sub(UInt32 a, UInt64 b) { return b >= a ? 0 : static_cast<UInt32>(a - b); }
UInt32 hdd_clamp(UInt64 v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<UInt32>(v); }

// The still and movie areas keep this much back: 5 units, or 10 MiB in units.
UInt64 hdd_reserve(UInt32 unit) { return UInt64{5} * unit > 10 * kHddMiB ? 5 : hdd_units(10 * kHddMiB, unit); }

}  // namespace

// The format starts as 0xFF, which matches neither rate table, so rates and margins are 0 until
// SetAppFormat is called.
HddDcfRemcapLib::HddDcfRemcapLib()
    : mp_lock(new MprUtil_Lock(false)), mb_stillTablesMade(false), m_modeIndex(-1), m_playablePiece(0),
      m_remainSectorsMovie(0), m_remainSectorsStill(0), m_modes(), m_still1(), m_still2(), m_currentTotal(0),
      m_currentRemain(0), mb_fullFull(true), mb_mediaEmpty(true), m_volumeInfo(), m_additionalSize(0), m_params(),
      m_discType(0), m_appFormat(0xFF), m_recMode(255), m_dir(), m_stillSizes(), m_stillSizeNum(0),
      m_stillSizeForMovieRec(0), m_stillCountInMovieRec(0), m_thumbnailNum(0), m_extWriteUnits(0), m_calcVolume(), m_calcDir(), m_calcEntryBytes(0),
      mb_calcFat(false) {
    std::memcpy(m_capPerSecSd, kSdRates, sizeof(m_capPerSecSd));
    std::memcpy(m_capPerSecHd, kHdRates, sizeof(m_capPerSecHd));
}

HddDcfRemcapLib::~HddDcfRemcapLib() { delete mp_lock; }

// Returns bytes per second, not bits, as a multiple of the unit or of 32768, whichever is smaller.
// HD mode 0 at 22700000 bits with units of 32768 gives 86.6 steps, rounded up to 87, so 2850816
// bytes. Rounding up keeps the recording time from being overstated.
UInt32 HddDcfRemcapLib::GetCapBitPerSec(UInt32 mode, UInt32 unit) const {
    if (mode >= kModeNum || unit == 0) return 0;
    UInt64 rate = m_appFormat == APP_HD_AVC ? m_capPerSecHd[mode] : m_appFormat == APP_M2PS ? m_capPerSecSd[mode] : 0;
    // These modes round down instead: HD mode 3 gives 62.6 steps and becomes 62, or 2031616 bytes.
    // GetCapPerSec repeats the condition, so change both together.
    bool roundDown = (m_appFormat == APP_M2PS && (mode == 5 || mode == 13)) || (m_appFormat == APP_HD_AVC && mode == 3);
    UInt64 step = unit <= kHddBlock ? unit : kHddBlock;
    UInt64 q = rate / (8 * step);
    bool rest = rate % (8 * step) != 0;
    return hdd_clamp(step * q + (rest && !roundDown ? step : 0));
}

// Same rate as GetCapBitPerSec, but returned as a number of whole units. HD mode 7 with units of
// 32768 gives 21.
UInt32 HddDcfRemcapLib::GetCapPerSec(UInt32 mode, UInt32 unit) const {
    if (mode >= kModeNum || unit == 0) return 0;
    UInt64 rate = m_appFormat == APP_HD_AVC ? m_capPerSecHd[mode] : m_appFormat == APP_M2PS ? m_capPerSecSd[mode] : 0;
    bool roundDown = (m_appFormat == APP_M2PS && (mode == 5 || mode == 13)) || (m_appFormat == APP_HD_AVC && mode == 3);
    UInt64 q = rate / (8 * UInt64{unit});
    return hdd_clamp(q + (rate % (8 * UInt64{unit}) != 0 && !roundDown ? 1 : 0));
}

// Bytes of the movie area that are not turned into recording time: a fixed part rounded down plus
// a variable part rounded up. For HD with units of 32768 that is 6291456 + 6750208 = 13041664
// bytes; for SD it is 5242880 + 3768320 = 9011200.
UInt64 HddDcfRemcapLib::GetMargin(UInt32 unit) const {
    bool hd = m_appFormat == APP_HD_AVC;
    if (!hd && m_appFormat != APP_M2PS) return 0;
    UInt64 variableBytes = hd ? kCapPerRecStopHd + kCapPerSdramSizeHd + kCapPerRelayRecMarginHd
                              : kCapPerRecStopSd + kCapPerSdramSizeSd + kCapPerRelayRecMarginSd;
    if (unit > 32767) {
        UInt64 fixed = ((hd ? kFixedMarginHdMiB : kFixedMarginSdMiB) * kHddMiB + 32 * UInt64{unit}) / kHddBlock * kHddBlock;
        return fixed + hdd_round_up(variableBytes, kHddBlock);
    }
    UInt64 fixed = (hd ? 6 : 5) * kHddMiB / unit * unit;
    return fixed + hdd_round_up(variableBytes, unit);
}

// Counts stills in the still area from the copies CalcRemain has made, so it is valid only during
// or after that call. Entry size comes from the DFS parameters instead of a fixed 32.
UInt32 HddDcfRemcapLib::StillAreaCount(UInt32 size) const {
    const UInt32 U = m_calcVolume.bytesPerSector;
    if (!mb_calcFat || U == 0) return 0;
    const UInt32 g = m_calcEntryBytes;
    const UInt64 k = hdd_units(size, U);
    if (k == 0) return 0;
    const UInt64 F = m_calcVolume.freeSpaceSizeForStill;
    UInt64 reserve = hdd_reserve(U) + (m_calcDir.isRootDir ? 0 : hdd_units(3ull * g, U));
    // Keeps F - reserve from wrapping. With units of 32768 the reserve alone is 320 units, so a
    // nearly full volume answers 0.
    if (reserve >= F) return 0;
    return hdd_clamp(BaseDcfRemcap::CountInFolders(F - reserve, k, g, U, m_calcDir));
}

// Counts stills stored in the movie area, where space is handed out in blocks of sectorsPerBlock
// units. It follows the same three steps as CountInFolders, but rounds each file and directory up
// to whole blocks.
UInt32 HddDcfRemcapLib::MovieAreaCount(UInt32 size) const {
    const UInt32 U = m_calcVolume.bytesPerSector;
    const UInt64 a = m_calcVolume.sectorsPerBlock;
    if (!mb_calcFat || U == 0 || a == 0) return 0;
    const UInt64 g = m_calcEntryBytes;
    auto d = [U](UInt64 bytes) { return hdd_units(bytes, U); };
    auto B = [a](UInt64 units) { return hdd_units(units, a) * a; };
    // Size of one still in units, as a multiple of the block. With 4 units of 32768 per block,
    // 100000 bytes take one block, so k is 4.
    const UInt64 k = a * hdd_units(size, a * U);
    if (k == 0) return 0;
    const UInt64 P = m_calcVolume.freeSpaceSizeForMovie;
    const BaseDcfRemcap::DcfDirState& st = m_calcDir;
    UInt64 reserve = hdd_reserve(U) + (st.isRootDir ? 0 : B(d(3 * g)));
    if (reserve >= P) return 0;
    const UInt64 A = P - reserve;
    const UInt64 files = BaseDcfRemcap::kFolderFiles;

    UInt64 used = 0, inCurrent = 0;
    if (st.isRecDir && st.recDirFileCnt != 0) {
        const UInt64 E = st.recDirEntryCnt;
        // Charges the current folder's whole directory, where CountInFolders charges only its
        // growth.
        auto cost = [&](UInt64 j) { return j * k + B(d((E + j + 2) * g)); };
        UInt64 e = A / k;
        // Same head start as in CountInFolders: begin 250 below the estimate to keep the loop
        // short.
        UInt64 s = (st.recDirFileCnt >= 251 && e >= 251) ? std::min<UInt64>(e, st.recDirFileCnt) - 250 : 0;
        inCurrent = s;
        for (UInt64 j = s + 1; j <= st.recDirFileCnt && cost(j) <= A; ++j) {
            inCurrent = j;
            used = cost(j);
        }
    }
    const UInt64 R = st.rootDirEntryCnt;
    // Whether the root directory needs one more unit for the entry of folder number m.
    auto grows = [&](UInt64 m) { return d((R + 3 + m) * g) > d((R + 2 + m) * g) ? 1 : 0; };
    UInt64 M = 0;
    while (used < A) {
        // With 4-unit blocks, k = 4 and 32-byte entries, a directory of 10001 entries needs 10
        // units, so 12 after rounding. A full folder then costs 39996 + 12 = 40008 units, if the
        // root does not grow.
        UInt64 cost = files * k + a * hdd_units(d(10001 * g) + grows(M), a);
        // Stopping at an exact fit too leaves that folder to the loop below, and used stays below
        // A.
        if (used + cost >= A) break;
        used += cost;
        ++M;
    }
    UInt64 inLast = 0;
    if (used < A) {
        const UInt64 base2 = d((R + M + 2) * g);
        UInt64 e2 = A - used > base2 ? (A - used - base2) / k : 0;
        UInt64 s2 = e2 >= 251 ? std::min(e2 - 250, files) : 0;  // a folder holds no more
        inLast = s2;
        UInt64 e = grows(M);
        for (UInt64 j = s2 + 1; j <= files; ++j) {
            if (used + j * k + a * hdd_units(d((j + 2) * g) + e, a) > A) break;
            inLast = j;
            e = 0;
        }
    }
    return hdd_clamp(inCurrent + files * M + inLast);
}

// Turns the stored inputs into the result fields that InternalRecalcurate reads. CALC_ALL fills
// every mode and still size, CALC_MOVIE_REC only the mode being recorded, and other types clear
// the figures.
void HddDcfRemcapLib::CalcRemain(UInt32 calcType) {
    mp_lock->m_mutex.lock();
    // The setters for these inputs may run on another thread. Copying them together gives the
    // whole calculation one consistent volume and additional size.
    m_calcVolume = m_volumeInfo;
    UInt32 additional = m_additionalSize;
    m_calcDir = m_dir;
    m_calcEntryBytes = m_params[1];
    mb_calcFat = m_params[0] == kHddFatType;
    UInt32 stillForMovie = m_stillSizeForMovieRec;
    mp_lock->m_mutex.unlock();

    BaseDcfRemcap::VolumeInfo& v = m_calcVolume;
    const UInt32 U = v.bytesPerSector;
    // Leaves earlier results in place, so callers that need fresh figures must check the volume
    // first, as InternalGetRemCap does.
    if (U == 0 || v.sectorsPerBlock == 0) return;
    UInt64 a = hdd_units(additional, U);
    v.freeSpaceSize = hdd_sub(v.freeSpaceSize, a);
    v.freeSpaceSizeForStill = hdd_sub(v.freeSpaceSizeForStill, a);
    // The movie area loses whole blocks: 100000 additional bytes are 4 units of 32768, and with 8
    // units per block 8 are taken off.
    UInt64 ab = hdd_units(a, v.sectorsPerBlock) * v.sectorsPerBlock;
    UInt64 movieBytes = UInt64{U} * v.freeSpaceSizeForMovie;
    movieBytes = movieBytes > UInt64{U} * ab ? movieBytes - UInt64{U} * ab : 0;
    v.freeSpaceSizeForMovie = hdd_sub(v.freeSpaceSizeForMovie, ab);

    if (!mb_stillTablesMade) {
        for (UInt32 i = 0; i < m_stillSizeNum; ++i) {
            // Still sizes are rounded to 32768 bytes whatever the unit is, so this table need not
            // be rebuilt when the volume changes.
            m_still1[i].size = m_still2[i].size = hdd_clamp(hdd_round_up(m_stillSizes[i], kHddBlock));
        }
        mb_stillTablesMade = true;
    }
    const UInt64 reserve = hdd_reserve(U) + (m_calcDir.isRootDir ? 0 : hdd_units(3ull * m_calcEntryBytes, U));
    m_remainSectorsStill = mb_calcFat && reserve < v.freeSpaceSizeForStill ? hdd_clamp(v.freeSpaceSizeForStill - reserve) : 0;
    if (calcType == BaseDcfRemcap::CALC_MOVIE_REC) {
        // Single sizes are not counted while recording; InternalRecalcurate does not read these
        // entries for this type.
        for (UInt32 i = 0; i < m_stillSizeNum; ++i) m_still1[i].count = m_still2[i].count = 0xFFFFFFFF;
        mb_mediaEmpty = false;
    } else {
        mb_mediaEmpty = v.freeSpaceSize == 0;
    }
    const UInt64 T = UInt64{v.partitionSize} * U;
    const UInt64 margin = GetMargin(U);
    // Converts space into seconds for one mode. In HD mode 7 with units of 32768, r is 688128; 1
    // GiB of movie space less the margin of 13041664 gives 1541 seconds. Space that does not
    // exceed the margin gives 0.
    auto seconds = [&](UInt32 mode, UInt32* total, UInt32* remain) {
        UInt32 r = GetCapBitPerSec(mode, U);
        if (r == 0) {
            *total = *remain = 0;
            m_remainSectorsMovie = 0;
            mb_fullFull = true;
            return;
        }
        *total = T > margin ? hdd_clamp((T - margin) / r) : 0;
        if (movieBytes > margin) {
            m_remainSectorsMovie = hdd_clamp((movieBytes - margin) / U);
            *remain = hdd_clamp((movieBytes - margin) / r);
        } else {
            m_remainSectorsMovie = 0;
            *remain = 0;
        }
        mb_fullFull = false;
    };
    if (calcType == BaseDcfRemcap::CALC_ALL) {
        // Each pass overwrites m_remainSectorsMovie and mb_fullFull, so mode 15 decides them. It
        // has a rate in both tables, which means mb_fullFull stays true here only when no known
        // format is set.
        for (UInt32 m = 0; m < kModeNum; ++m) seconds(m, &m_modes[m].total, &m_modes[m].remain);
        for (UInt32 i = 0; i < m_stillSizeNum; ++i) {
            m_still1[i].count = StillAreaCount(m_still1[i].size);
            m_still2[i].count = MovieAreaCount(m_still2[i].size);
        }
        m_stillCountInMovieRec = 0;
    } else if (calcType == BaseDcfRemcap::CALC_MOVIE_REC) {
        // An index of -1 means no valid recording mode, so the time is 0 while the still count
        // below is made all the same.
        if (m_modeIndex >= 0 && m_modeIndex < static_cast<Int32>(kModeNum)) {
            seconds(static_cast<UInt32>(m_modeIndex), &m_currentTotal, &m_currentRemain);
        } else {
            m_currentTotal = m_currentRemain = 0;
        }
        m_stillCountInMovieRec = MovieAreaCount(hdd_clamp(hdd_round_up(stillForMovie, kHddBlock)));
    } else {
        std::memset(m_modes, 0, sizeof(m_modes));
        for (UInt32 i = 0; i < m_stillSizeNum; ++i) m_still1[i].count = m_still2[i].count = 0;
        m_currentTotal = m_currentRemain = 0;
        m_remainSectorsMovie = 0;
        m_stillCountInMovieRec = 0;
        mb_fullFull = true;
    }
}

HddDcfRemcap::HddDcfRemcap()
    : BaseDcfRemcap(HDD_DCF, kSafeAllSize, 0), mp_lib(new HddDcfRemcapLib()), m_recModeParam(-1), m_audioCh(-1),
      m_cache() {
    RemcapMonLib::Debug("[HDD] HddDcfRemcap() ");
}

HddDcfRemcap::~HddDcfRemcap() { delete mp_lib; }

// Maps a mode and audio setting to a rate index: mode 7 gives 7 with audio setting 1 and 15 with
// 0. 255 stands for no valid mode.
UInt32 HddDcfRemcap::GetRecMode(Int32 recMode, Int32 audioCh) {
    if (recMode < 0 || recMode > 7) return 255;
    if (audioCh == 1) return static_cast<UInt32>(recMode);
    if (audioCh == 0) return static_cast<UInt32>(recMode) + 8;
    return 255;
}

void HddDcfRemcap::InternalSetVolumeInfo(const VolumeInfo* volumeInfo, UInt32 additionalSize) {
    UInt64 extra = UInt64{additionalSize} + RemcapMonLib::GetDebugSubtract();
    mp_lib->mp_lock->m_mutex.lock();
    if (volumeInfo != nullptr) mp_lib->m_volumeInfo = *volumeInfo;
    // The library keeps the full counts and the additional size apart, so a null volume can still
    // change the additional size. The base subtracts at once and ignores a null volume.
    mp_lib->m_additionalSize = hdd_clamp(extra);
    mp_lib->mp_lock->m_mutex.unlock();
    if (volumeInfo == nullptr) RemcapMonLib::Debug("[HDD] p_dfsVolInfoBuff : NULL! :");
    // The base's copy serves the one-file and print-order checks.
    BaseDcfRemcap::InternalSetVolumeInfo(volumeInfo, additionalSize);
}

void HddDcfRemcap::InternalSetDfsRemainCalcParameters(const UInt32 params[11]) {
    if (params == nullptr) return;
    mp_lib->mp_lock->m_mutex.lock();
    std::memcpy(mp_lib->m_params, params, sizeof(mp_lib->m_params));
    mp_lib->mp_lock->m_mutex.unlock();
}

void HddDcfRemcap::SetIsRootDir(bool v) {
    BaseDcfRemcap::SetIsRootDir(v);
    mp_lib->m_dir.isRootDir = v;
}
void HddDcfRemcap::SetIsRecDir(bool v) {
    BaseDcfRemcap::SetIsRecDir(v);
    mp_lib->m_dir.isRecDir = v;
}
void HddDcfRemcap::SetRootDirEntryCnt(UInt32 v) {
    BaseDcfRemcap::SetRootDirEntryCnt(v);
    mp_lib->m_dir.rootDirEntryCnt = v;
}
void HddDcfRemcap::SetRecDirFileCnt(UInt32 v) {
    BaseDcfRemcap::SetRecDirFileCnt(v);
    mp_lib->m_dir.recDirFileCnt = v;
}
void HddDcfRemcap::SetRecDirEntryCnt(UInt32 v) {
    BaseDcfRemcap::SetRecDirEntryCnt(v);
    mp_lib->m_dir.recDirEntryCnt = v;
}

// Frees the result arrays that earlier records point at, and m_cache holds such pointers too,
// hence the repair at the end.
void HddDcfRemcap::SetStillSize(const UInt32* sizes, UInt32 count) {
    BaseDcfRemcap::SetStillSize(sizes, count);  // the result arrays
    mp_lib->m_stillSizeNum = m_stillSizeNum;
    // A nonzero count implies that sizes is not null, because the base sets the count to 0 for a
    // null list.
    if (m_stillSizeNum != 0) std::memcpy(mp_lib->m_stillSizes, sizes, m_stillSizeNum * sizeof(UInt32));
    mp_lib->mb_stillTablesMade = false;
    // A record answered from the cache without recalculation must not point at the arrays
    // just freed nor count more entries than the new ones hold.
    if (m_cache.stillRemain != nullptr) m_cache.stillRemain = mp_stillRemain;
    if (m_cache.stillRemainSecPerBlk != nullptr) m_cache.stillRemainSecPerBlk = mp_stillRemainSecPerBlk;
    m_cache.stillSizeNum = std::min(m_cache.stillSizeNum, m_stillSizeNum);
    m_cache.stillRemainSecPerBlkNum = std::min(m_cache.stillRemainSecPerBlkNum, m_stillSizeNum);
}

void HddDcfRemcap::SetStillSizeForMovieRec(UInt32 size) {
    mp_lib->mp_lock->m_mutex.lock();
    mp_lib->m_stillSizeForMovieRec = size;
    mp_lib->mp_lock->m_mutex.unlock();
}

void HddDcfRemcap::Recalcurate(UInt32 calcType) {
    Trace(13);
    InternalRecalcurate(calcType);
}

// Runs the library and rebuilds m_cache from its results. A type other than CALC_ALL and
// CALC_MOVIE_REC leaves the cache as the last calculation made it.
void HddDcfRemcap::InternalRecalcurate(UInt32 calcType) {
    HddDcfRemcapLib& lib = *mp_lib;
    RemainCapacityInfo& c = m_cache;
    if (calcType == CALC_MOVIE_REC) {
        UInt32 index = GetRecMode(m_recModeParam, m_audioCh);
        lib.m_modeIndex = index == 255 ? -1 : static_cast<Int32>(index);
        lib.CalcRemain(CALC_MOVIE_REC);
        // The recording calculation does not produce this total, so the value from the last
        // CALC_ALL is carried over the memset.
        UInt64 total = c.totalRemainCapacity;
        std::memset(&c, 0, sizeof(c));
        c.totalRemainCapacity = total;
        // Only the slot of the current mode is filled and the others stay 0. Index 15, for
        // example, lands in slot 7 of the 2ch arrays; 255 fills none.
        if (index < 8) {
            c.movieRecRemain[index] = lib.m_currentRemain;
            c.movieRecTotal[index] = lib.m_currentTotal;
        } else if (index < 16) {
            c.movieRecRemain2ch[index - 8] = lib.m_currentRemain;
            c.movieRecTotal2ch[index - 8] = lib.m_currentTotal;
        }
        c.stillRecRemainInMRec = lib.m_stillCountInMovieRec == 0 ? 0 : lib.m_stillCountInMovieRec - 1;
        c.remainSectorsMovieWithPhoto = lib.m_remainSectorsMovie;
        c.fullFull = lib.mb_fullFull;
        c.mediaEmpty = lib.mb_mediaEmpty;
        c.stillRemain = mp_stillRemain;
        c.stillRemainSecPerBlk = mp_stillRemainSecPerBlk;
    } else if (calcType == CALC_ALL) {
        lib.CalcRemain(CALC_ALL);
        std::memset(&c, 0, sizeof(c));
        for (UInt32 m = 0; m < 8; ++m) {
            c.movieRecRemain[m] = lib.m_modes[m].remain;
            c.movieRecTotal[m] = lib.m_modes[m].total;
            c.movieRecRemain2ch[m] = lib.m_modes[m + 8].remain;
            c.movieRecTotal2ch[m] = lib.m_modes[m + 8].total;
        }
        for (UInt32 i = 0; i < m_stillSizeNum; ++i) {
            // One still is held back from each nonzero count, so a count of 1 is reported as 0.
            mp_stillRemain[i] = lib.m_still1[i].count == 0 ? 0 : lib.m_still1[i].count - 1;
            mp_stillRemainSecPerBlk[i] = lib.m_still2[i].count == 0 ? 0 : lib.m_still2[i].count - 1;
        }
        c.stillRemain = mp_stillRemain;
        c.stillSizeNum = m_stillSizeNum;
        c.stillRemainSecPerBlk = mp_stillRemainSecPerBlk;
        c.stillRemainSecPerBlkNum = m_stillSizeNum;
        c.remainSectorsMovieWithPhoto = lib.m_remainSectorsMovie;
        c.remainSectorsStill = lib.m_remainSectorsStill;
        c.fullFull = lib.mb_fullFull;
        c.mediaEmpty = lib.mb_mediaEmpty;
        const UInt32 U = lib.m_volumeInfo.bytesPerSector;
        UInt64 perSecond = UInt64{lib.GetCapPerSec(7, U)} * U;
        // Capacity is expressed through mode 7, as whole seconds times its rate. With 688128 bytes
        // per second and 1541 seconds that is 1060405248 bytes, which is less than the free movie
        // bytes.
        c.remainCapacityAll = perSecond * lib.m_modes[7].remain;
        c.totalRemainCapacity = perSecond * lib.m_modes[7].total;
    }
}

void HddDcfRemcap::InternalGetRemCap(RemainCapacityInfo* out, UInt32 calcType) {
    std::memset(out, 0, sizeof(*out));
    out->stillSizeNum = m_stillSizeNum;
    out->fullFull = out->mediaEmpty = out->mediaNoSpace = true;
    // Records handed out before share these arrays, so their still counts drop to 0 here until a
    // CALC_ALL fills them again.
    for (UInt32 i = 0; i < m_stillSizeNum; ++i) mp_stillRemain[i] = mp_stillRemainSecPerBlk[i] = 0;
    out->stillRemain = mp_stillRemain;
    out->stillRemainSecPerBlk = mp_stillRemainSecPerBlk;
    mp_lib->mp_lock->m_mutex.lock();
    VolumeInfo v = mp_lib->m_volumeInfo;
    mp_lib->mp_lock->m_mutex.unlock();
    // Returns with the flags still true and the capacities 0, before CalcRemain could leave older
    // results standing.
    if (v.bytesPerSector == 0 || v.sectorsPerBlock == 0) return;
    InternalRecalcurate(calcType);
    *out = m_cache;
    // The cached capacity is based on the movie count alone, so a volume with no free units at all
    // is handled separately.
    if (v.freeSpaceSize == 0) out->remainCapacityAll = 0;
    out->remainCapacityHighBitrate = 0;
    out->realRemainCapacityAll = out->realRemainCapacityHighBitrate = 0;
    out->clusterSize = v.bytesPerSector;
    RemcapMonLib::DumpRemCap(out);
}

void HddDcfRemcap::InternalInitChkSaveFile() {
    BaseDcfRemcap::InternalInitChkSaveFile();
    mp_lib->m_extWriteUnits = 0;
}

// Starts a new series of checks and reserves room for files to be written besides those checked.
void HddDcfRemcap::InitChkSaveFile(const UInt32* p_extWriteSizeList, UInt32 count) {
    Trace(18);
    InternalInitChkSaveFile();
    if (p_extWriteSizeList == nullptr) {
        RemcapMonLib::Debug("[HDD] InitChkSaveFile() : p_extWriteSizeList Is NULL !!!!");
        return;
    }
    mp_lib->mp_lock->m_mutex.lock();
    const UInt32 U = mp_lib->m_volumeInfo.bytesPerSector;
    mp_lib->mp_lock->m_mutex.unlock();
    UInt64 total = 0;
    // Each size is rounded up by itself, since files do not share a unit: 1000 and 40000 bytes
    // take 1 + 2 units of 32768. ChkSaveFile adds the sum to every check until the next reset.
    for (UInt32 i = 0; i < count; ++i) total += hdd_units(p_extWriteSizeList[i], U);
    mp_lib->m_extWriteUnits = total;
}

// Works like the base version but starts from the library's full counts, takes off the additional
// size and keeps the reserve back. Giving a file back with operation 0 works on any file system;
// booking one needs the FAT parameter block.
UInt32 HddDcfRemcap::ChkSaveFile(UInt32 operation, UInt32 fsKind, UInt32 size) {
    Trace(19);
    HddDcfRemcapLib& lib = *mp_lib;
    lib.mp_lock->m_mutex.lock();
    VolumeInfo v = lib.m_volumeInfo;
    const UInt32 additional = lib.m_additionalSize;
    const bool fat = lib.m_params[0] == kHddFatType;
    const UInt64 g = lib.m_params[1];
    const DcfDirState st = lib.m_dir;
    lib.mp_lock->m_mutex.unlock();
    const UInt32 U = v.bytesPerSector;
    if (fsKind != 0 || U == 0) return 0;
    auto d = [U](UInt64 bytes) { return hdd_units(bytes, U); };
    const UInt64 c = d(size);
    if (operation == 0) {
        if (m_saveCheckFiles != 0 && m_saveCheckUnits != 0) {
            --m_saveCheckFiles;
            m_saveCheckUnits = hdd_sub(m_saveCheckUnits, c);
        } else {
            m_saveCheckFiles = m_saveCheckUnits = 0;
        }
        return 1;
    }
    if (!fat) return 0;  // the still counts know no other file system
    const UInt64 a = d(additional);
    const UInt64 freeAll = hdd_sub(v.freeSpaceSize, a);
    const UInt64 freeStill = hdd_sub(v.freeSpaceSizeForStill, a);
    // On an empty FAT volume without a root directory, with units of 32768 and 32-byte entries,
    // this gives 320 + 1. A first file of 100000 bytes adds 4 units, 1 for the folder's root entry
    // and 1 for its directory, 327 in all.
    UInt64 root = hdd_reserve(U) + (st.isRootDir ? 0 : d(3 * g));
    const UInt64 F = st.isRecDir ? st.recDirFileCnt : 0;
    const UInt64 N = UInt64{m_saveCheckFiles} + 1;
    UInt64 dirCost;
    if (N <= F) {
        dirCost = d(N * g);
    } else {
        root += d(F * g);
        const UInt64 x = N - F;
        const UInt64 G = (x + kFolderFiles - 1) / kFolderFiles;
        // Charges the directories of the full new folders and the root entries of all G folders;
        // the last folder's own directory goes into dirCost.
        root += (G - 1) * d(10001 * g) + d(G * g);
        dirCost = d((x - kFolderFiles * (G - 1) + 2) * g);
    }
    const UInt64 total = c + root + dirCost + m_saveCheckUnits + lib.m_extWriteUnits;
    // Both limits must hold, and a refusal returns before the tally is touched.
    if (total > freeAll || total > freeStill) return 0;
    m_saveCheckFiles = static_cast<UInt32>(N);
    m_saveCheckUnits = hdd_clamp(UInt64{m_saveCheckUnits} + c);
    return 1;
}

bool HddDcfRemcap::IsMediaNoSpace() const {
    Trace(17);
    // Nothing of this calculator decides that the medium has no space.
    return false;
}

void HddDcfRemcap::GetRemCapForSvob() {
    Trace(15);
    m_cache.stillNumForPhotoMovie = 0;  // no photo-movie stills on FAT media
}

void HddDcfRemcap::SetThumbnailNumForDvdMenu(UInt32 n) {
    Trace(26);
    mp_lib->m_thumbnailNum = n;
}

void HddDcfRemcap::SetDataSectionStartLsn(UInt32 lsn) {
    Trace(8);
    mp_lib->mp_lock->m_mutex.lock();
    // This is the same word CalcRemain and ChkSaveFile test for the FAT type. The later of this
    // call and the DFS parameter call wins, and stills are counted only while the word is 5.
    mp_lib->m_params[0] = lsn;
    mp_lib->mp_lock->m_mutex.unlock();
}

void HddDcfRemcap::SetPlusVRSpaceSize(const UInt32 sizes[3]) {
    Trace(7);
    if (sizes == nullptr) return;
    mp_lib->mp_lock->m_mutex.lock();
    // Overwrites words 1 to 3 of the DFS parameters; CalcRemain uses word 1 as the directory entry
    // size.
    std::memcpy(&mp_lib->m_params[1], sizes, 3 * sizeof(UInt32));
    mp_lib->mp_lock->m_mutex.unlock();
}

void HddDcfRemcap::SetRecordingStillParameter(const dfs_Global::VolumeInfo* record, bool isRootDir, bool isRecDir,
                                              UInt32 rootDirEntryCnt, UInt32 recDirFileCnt, UInt32 recDirEntryCnt) {
    // The 0 also clears any additional size set earlier, even when the record is null and the old
    // counts stay.
    SetVolumeInfo(record, 0);
    // The folder state goes in as one under the lock, so a count never sees half of it.
    mp_lib->mp_lock->m_mutex.lock();
    mp_lib->m_dir = DcfDirState{isRootDir, isRecDir, rootDirEntryCnt, recDirFileCnt, recDirEntryCnt};
    mp_lib->mp_lock->m_mutex.unlock();
    // Keeps the base's folder state equal to the library's, as the single setters do.
    m_dcfDirState = mp_lib->m_dir;
}

void HddDcfRemcap::GetVolumeInfo(VolumeInfo* out) {
    if (out == nullptr) return;
    mp_lib->mp_lock->m_mutex.lock();
    *out = mp_lib->m_volumeInfo;
    mp_lib->mp_lock->m_mutex.unlock();
}

void HddDcfRemcap::GetStillSizeTable(const UInt32** outSizes, UInt32* outCount) {
    BaseDcfRemcap::GetStillSizeTable(outSizes, outCount);
}

void HddDcfRemcap::SetPlayablePiece(UInt32 n) {
    Trace(3);
    mp_lib->m_playablePiece = n;
}

void HddDcfRemcap::SetAppFormat(UInt8 format) {
    // Selects the rate table and the margins; takes effect with the next calculation.
    Trace(4);
    mp_lib->m_appFormat = format;
}

UInt8 HddDcfRemcap::GetAppFormat() const { return mp_lib->m_appFormat; }

void HddDcfRemcap::SetRecMode(UInt8 mode) {
    // This is not the mode the seconds are calculated for; that one arrives through
    // SetWriterRecParam.
    Trace(5);
    mp_lib->m_recMode = mode;
}

UInt8 HddDcfRemcap::GetRecMode() const { return mp_lib->m_recMode; }

void HddDcfRemcap::SetDiscType(UInt32 type) {
    Trace(24);
    mp_lib->m_discType = type;
}

void HddDcfRemcap::GetDfsRemainCalcParameters(UInt32 out[11]) const {
    if (out == nullptr) return;
    mp_lib->mp_lock->m_mutex.lock();
    std::memcpy(out, mp_lib->m_params, sizeof(mp_lib->m_params));
    mp_lib->mp_lock->m_mutex.unlock();
}

// Stores the pair for the next CALC_MOVIE_REC; nothing is recalculated here.
void HddDcfRemcap::SetWriterRecParam(Int32 recMode, Int32 audioCh) {
    m_recModeParam = recMode;
    m_audioCh = audioCh;
}

// The two calls take mp_lock one after the other, so it must not be held on entry. Null parameters
// keep the previous block.
void HddDcfRemcap::SetRecordingMovieParameter(const UInt32 params[11], const VolumeInfo* volumeInfo,
                                              UInt32 additionalSize) {
    InternalSetVolumeInfo(volumeInfo, additionalSize);
    InternalSetDfsRemainCalcParameters(params);
}

// Gives the free movie bytes less the margin, from the full volume counts without taking off the
// additional size. The result is 0 for a null-unit volume, an unknown format or too little space.
void HddDcfRemcap::GetRemCapForDubbing(UInt64* out) {
    Trace(14);
    if (out == nullptr) return;
    *out = 0;
    const HddDcfRemcapLib& lib = *mp_lib;
    bool hd = lib.m_appFormat == HddDcfRemcapLib::APP_HD_AVC;
    if (!hd && lib.m_appFormat != HddDcfRemcapLib::APP_M2PS) return;
    const UInt64 U = lib.m_volumeInfo.bytesPerSector;
    if (U == 0) return;
    UInt64 recStop = hd ? kCapPerRecStopHd : kCapPerRecStopSd;
    UInt64 sdram = hd ? kCapPerSdramSizeHd : kCapPerSdramSizeSd;
    UInt64 relay = hd ? kCapPerRelayRecMarginHd : kCapPerRelayRecMarginSd;
    UInt64 margin;
    if (U > 32767) {
        // Adds up all parts before rounding once, where GetMargin rounds two parts separately. For
        // HD with units of 32768, 13041456 becomes 13041664, the same as there.
        margin = hdd_round_up((hd ? kFixedMarginHdMiB : kFixedMarginSdMiB) * kHddMiB + 32 * U / kHddBlock * kHddBlock +
                                  recStop + sdram + relay,
                              kHddBlock);
    } else {
        margin = hdd_round_up(relay + (hd ? 6 : 5) * kHddMiB, U) + hdd_round_up(sdram + recStop, U);
    }
    // U is 64 bits wide, so the product does not overflow on large volumes.
    UInt64 movie = lib.m_volumeInfo.freeSpaceSizeForMovie * U;
    if (movie > margin) *out = movie - margin;
}

// Reports the state of the last calculation: true before the first one, false after
// CALC_MOVIE_REC, and otherwise true when no free units were left.
bool HddDcfRemcap::IsMediaEmpty() const { return mp_lib->mb_mediaEmpty; }

RemcapIfForWriter* HddDcfRemcap::GetRemcapIfForWriterInstance() {
    RemcapMonLib::Debug("[HDD] GetRemcapIfForWriterInstance");
    return mp_writerIf;
}

RemcapIfForSaveFile* HddDcfRemcap::GetRemcapIfForSaveFileInstance() {
    RemcapMonLib::Debug("[HDD] GetRemcapIfForSaveFileInstance");
    return mp_saveFileIf;
}
