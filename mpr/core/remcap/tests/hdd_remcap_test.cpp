// The FAT calculator: rates per mode, seconds and margins, still counts in both areas.
#include <gtest/gtest.h>

#include <cstring>

#include "mpr/core/remcap/hdd_dcf_remcap.h"
#include "mpr/core/remcap/remcap_mon_lib.h"

namespace hdd_remcap_test {

constexpr UInt32 kFatParams[11] = {5, 32};  // FAT, 32-byte directory entries

struct Hdd {
    Hdd(UInt8 format) {
        r.SetAppFormat(format);
        r.SetDfsRemainCalcParameters(kFatParams);
    }
    ~Hdd() {
        for (auto& s : RemcapMonLib::m_remcap) s = RemcapMonLib::Slot{0, nullptr};
        RemcapMonLib::m_remcapNum = 0;
        RemcapMonLib::m_currentRemcapIndex = -1;
    }
    void Volume(UInt32 unit, UInt32 units, UInt32 freeUnits) {
        BaseDcfRemcap::VolumeInfo v{16, unit, units, freeUnits, freeUnits, freeUnits};
        r.SetVolumeInfo(&v, 0);
    }
    HddDcfRemcap r;
};

TEST(HddRemcap, RatesRoundToWholeUnits) {
    Hdd hd(20);
    EXPECT_EQ(hd.r.Lib().GetCapBitPerSec(0, 32768), 87u * 32768) << "22,700,000 / 262,144 = 86 and a rest";
    EXPECT_EQ(hd.r.Lib().GetCapPerSec(3, 4096), 500u) << "XP rounds down";
    EXPECT_EQ(hd.r.Lib().GetCapBitPerSec(3, 4096), 500u * 4096);
    EXPECT_EQ(hd.r.Lib().GetCapBitPerSec(0, 65536), 87u * 32768) << "units above 32 KiB count in 32 KiB";
    EXPECT_EQ(hd.r.Lib().GetCapBitPerSec(16, 32768), 0u);
    Hdd sd(30);
    EXPECT_EQ(sd.r.Lib().GetCapBitPerSec(0, 32768), 0u);
    EXPECT_EQ(sd.r.Lib().GetMargin(65536), (4u << 20) + 2097152 + 3768320);
    EXPECT_EQ(hd.r.Lib().GetMargin(65536), (5u << 20) + 2097152 + 6750208);
    EXPECT_EQ(HddDcfRemcap::GetRecMode(3, 1), 3u);
    EXPECT_EQ(HddDcfRemcap::GetRecMode(3, 0), 11u);
    EXPECT_EQ(HddDcfRemcap::GetRecMode(3, 2), 255u);
}

TEST(HddRemcap, SecondsPerModeAndFullFull) {
    Hdd sd(30);
    sd.Volume(32768, 100000, 50000);
    RemainCapacityInfo info{};
    sd.r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
    EXPECT_EQ(info.movieRecRemain[0], 0u);
    EXPECT_EQ(info.movieRecTotal[0], 0u);
    EXPECT_FALSE(info.fullFull) << "set by the last mode, LP_2CH, which has an M2PS rate";
    UInt64 margin = sd.r.Lib().GetMargin(32768);
    UInt32 r = sd.r.Lib().GetCapBitPerSec(5, 32768);
    EXPECT_EQ(info.movieRecRemain[5], (50000ull * 32768 - margin) / r);
    EXPECT_EQ(info.movieRecTotal[5], (100000ull * 32768 - margin) / r);
    EXPECT_EQ(info.clusterSize, 32768u);

    Hdd still(14);  // only stills: no mode has a rate
    still.Volume(32768, 100000, 50000);
    still.r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
    EXPECT_TRUE(info.fullFull);
    EXPECT_EQ(info.movieRecTotal[7], 0u);

    Hdd hd(20);
    hd.Volume(32768, 100000, 100);  // the free movie bytes do not pass the margin
    hd.r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
    EXPECT_EQ(info.movieRecRemain[0], 0u);
    EXPECT_GT(info.movieRecTotal[0], 0u);

    hd.r.SetWriterRecParam(0, 2);  // audio 2 maps to no mode
    hd.Volume(32768, 100000, 50000);
    hd.r.GetRemCap(&info, BaseDcfRemcap::CALC_MOVIE_REC);
    for (UInt32 m = 0; m < 8; ++m) EXPECT_EQ(info.movieRecRemain[m] | info.movieRecRemain2ch[m], 0u) << m;
    hd.r.SetWriterRecParam(0, 1);
    hd.r.GetRemCap(&info, BaseDcfRemcap::CALC_MOVIE_REC);
    EXPECT_GT(info.movieRecRemain[0], 0u);
    EXPECT_EQ(info.movieRecRemain[1], 0u);

    BaseDcfRemcap::VolumeInfo none{0, 32768, 100000, 50000, 50000, 50000};
    hd.r.SetVolumeInfo(&none, 0);
    hd.r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
    EXPECT_TRUE(info.mediaNoSpace) << "no sectors per block: the cleared record";
    EXPECT_EQ(info.clusterSize, 0u);
}

TEST(HddRemcap, StillsCountInBothAreas) {
    Hdd hd(20);
    UInt32 sizes[] = {1, 3u << 20};
    hd.r.SetStillSize(sizes, 2);
    hd.Volume(32768, 100000, 10000);
    RemainCapacityInfo info{};
    hd.r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
    ASSERT_EQ(info.stillSizeNum, 2u);
    // 10 MiB reserve (320 units) and the root's 1 unit; a 1-byte still is 32 KiB.
    // 9,679 units: 9,668 stills of one unit and their folder's 11; one held back.
    EXPECT_EQ(info.stillRemain[0], 9667u);
    EXPECT_EQ(info.stillRemain[1], 99u) << "100 of 96 units";
    EXPECT_GT(info.stillRemainSecPerBlk[1], 0u);
    EXPECT_LE(info.stillRemainSecPerBlk[1], info.stillRemain[1] + 1);
    EXPECT_EQ(info.remainSectorsStill, 10000u - 320 - 1);

    UInt32 other[11] = {1, 32};
    hd.r.SetDfsRemainCalcParameters(other);
    hd.r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
    EXPECT_EQ(info.stillRemain[0], 0u) << "not a FAT block: no stills";
}

TEST(HddRemcap, DubbingKeepsTheMarginBack) {
    Hdd hd(20);
    hd.Volume(65536, 100000, 1000);
    UInt64 out = 1;
    hd.r.GetRemCapForDubbing(&out);
    UInt64 margin = (5ull << 20) + 2097152 + 6750208;
    EXPECT_EQ(out, 1000ull * 65536 - margin);
    Hdd other(14);
    other.Volume(65536, 100000, 1000);
    other.r.GetRemCapForDubbing(&out);
    EXPECT_EQ(out, 0u);
}

// What the user sees as remaining time, on small and large cards: the seconds of one mode
// while recording and for an empty medium, and the movie units left, in 64-bit arithmetic.
TEST(HddRemcap, RemainingSecondsOnLargeCards) {
    struct Case {
        UInt8 format;
        Int32 mode, audio;  // the writer's parameters
        UInt32 unit, perBlock, units, freeMovie, additional;
        UInt32 total, remain, movieUnits;
    };
    const Case cases[] = {
        {20, 0, 1, 32768, 16, 1000000, 900000, 0, 11489, 10340, 899602},
        {20, 0, 1, 131072, 4, 3900000, 3800000, 0, 179304, 174706, 3799876},  // a 512 GB card
        {20, 7, 1, 131072, 4, 3900000, 3800000, 5000000, 742833, 723778, 3799836},
        {30, 5, 1, 512, 64, 60000000, 50000000, 1, 27301, 22750, 49982371},  // HQ rounds down
        {20, 3, 1, 4096, 8, 31000000, 30000000, 100000, 61993, 59993, 29996784},
        {20, 0, 0, 32768, 16, 4000000000u, 4000000000u, 0, 45977006, 45977006, 3999999602u},
    };
    for (const Case& c : cases) {
        Hdd h(c.format);
        BaseDcfRemcap::VolumeInfo v{c.perBlock, c.unit, c.units, c.freeMovie, c.freeMovie, c.freeMovie};
        h.r.SetVolumeInfo(&v, c.additional);
        h.r.SetWriterRecParam(c.mode, c.audio);
        RemainCapacityInfo info{};
        h.r.GetRemCap(&info, BaseDcfRemcap::CALC_MOVIE_REC);
        const UInt32 slot = static_cast<UInt32>(c.mode);
        const UInt32* remain = c.audio == 1 ? info.movieRecRemain : info.movieRecRemain2ch;
        const UInt32* total = c.audio == 1 ? info.movieRecTotal : info.movieRecTotal2ch;
        EXPECT_EQ(remain[slot], c.remain) << c.unit << " " << c.units;
        EXPECT_EQ(total[slot], c.total) << c.unit << " " << c.units;
        EXPECT_EQ(info.remainSectorsMovieWithPhoto, c.movieUnits) << c.unit << " " << c.units;
        h.r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
        EXPECT_EQ(c.audio == 1 ? info.movieRecRemain[slot] : info.movieRecRemain2ch[slot], c.remain);
    }
}

// A record answered from the cache after the still sizes changed points at the arrays of
// the new sizes, never at the freed ones.
TEST(HddRemcap, CachedRecordFollowsNewStillSizes) {
    Hdd hd(20);
    UInt32 sizes[] = {1u << 20, 2u << 20, 3u << 20};
    hd.r.SetStillSize(sizes, 3);
    hd.Volume(32768, 100000, 10000);
    RemainCapacityInfo info{};
    hd.r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
    ASSERT_EQ(info.stillSizeNum, 3u);
    hd.r.SetStillSize(sizes, 1);
    hd.r.GetRemCap(&info, BaseDcfRemcap::CALC_NONE);
    ASSERT_LE(info.stillSizeNum, 1u);
    ASSERT_LE(info.stillRemainSecPerBlkNum, 1u);
    UInt32 sum = 0;
    for (UInt32 i = 0; i < info.stillSizeNum; ++i) sum += info.stillRemain[i];
    for (UInt32 i = 0; i < info.stillRemainSecPerBlkNum; ++i) sum += info.stillRemainSecPerBlk[i];
    EXPECT_EQ(sum, 0u) << "nothing recalculated for the new list";
    hd.r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
    ASSERT_EQ(info.stillSizeNum, 1u);
    EXPECT_GT(info.stillRemain[0], 0u);
}

// The one-file check of a still agrees with the still counts: it keeps the 10 MiB reserve
// back (not only the 4 MiB of the other calculators) and counts the announced extra writes.
TEST(HddRemcap, OneStillFitsOnlyWhereTheCountsSeeRoom) {
    Hdd hd(20);
    UInt32 sizes[] = {1};
    hd.r.SetStillSize(sizes, 1);
    hd.Volume(32768, 100000, 200);  // above 4 MiB, below the 10 MiB reserve
    RemainCapacityInfo info{};
    hd.r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
    EXPECT_EQ(info.stillRemain[0], 0u);
    RemcapIfForSaveFile* save = hd.r.GetRemcapIfForSaveFileInstance();
    save->InitChkSaveFile();
    EXPECT_EQ(save->ChkSaveFile(1, 0, 1), 0u) << "no room for a still the counts do not show";

    // 400 units: reserve 320 and the root's 1, the new folder's entry in the root 1, the
    // still 1 and its folder's directory 1.
    hd.Volume(32768, 100000, 400);
    const UInt32 extra76[] = {76 * 32768 - 100};
    hd.r.InitChkSaveFile(extra76, 1);
    EXPECT_EQ(hd.r.ChkSaveFile(1, 0, 32768), 1u) << "324 + 76 units fit in 400";
    const UInt32 extra77[] = {76 * 32768, 1};
    hd.r.InitChkSaveFile(extra77, 2);
    EXPECT_EQ(hd.r.ChkSaveFile(1, 0, 32768), 0u) << "the extra writes take the last unit";
    hd.r.InitChkSaveFile(nullptr, 0);
    EXPECT_EQ(hd.r.ChkSaveFile(1, 0, 32768), 1u);
    EXPECT_EQ(hd.r.ChkSaveFile(1, 1, 32768), 0u) << "only file-system kind 0";

    BaseDcfRemcap::VolumeInfo v{16, 32768, 100000, 400, 400, 400};
    hd.r.SetVolumeInfo(&v, 32768);  // the writer's pending block
    hd.r.InitChkSaveFile(extra76, 1);
    EXPECT_EQ(hd.r.ChkSaveFile(1, 0, 32768), 0u) << "the additional size counts too";
}

TEST(HddRemcap, StillParameterSetsVolumeAndFoldersAtOnce) {
    Hdd a(20), b(20);
    UInt32 sizes[] = {3u << 20};
    a.r.SetStillSize(sizes, 1);
    b.r.SetStillSize(sizes, 1);
    dfs_Global::VolumeInfo record{};
    BaseDcfRemcap::VolumeInfo counts{16, 32768, 100000, 20000, 20000, 20000};
    std::memcpy(&record.eccSectors, &counts, sizeof(counts));
    a.r.SetRecordingStillParameter(&record, true, true, 3, 5, 9994);
    b.Volume(32768, 100000, 20000);
    b.r.SetIsRootDir(true);
    b.r.SetIsRecDir(true);
    b.r.SetRootDirEntryCnt(3);
    b.r.SetRecDirFileCnt(5);
    b.r.SetRecDirEntryCnt(9994);
    BaseDcfRemcap::VolumeInfo got{};
    a.r.GetVolumeInfo(&got);
    EXPECT_EQ(got.freeSpaceSizeForStill, 20000u);
    RemainCapacityInfo ia{}, ib{};
    a.r.GetRemCap(&ia, BaseDcfRemcap::CALC_ALL);
    b.r.GetRemCap(&ib, BaseDcfRemcap::CALC_ALL);
    EXPECT_EQ(ia.stillRemain[0], ib.stillRemain[0]);
    EXPECT_GT(ia.stillRemain[0], 0u);

    UInt32 words[11] = {};
    const UInt32 plus[3] = {7, 8, 9};
    a.r.SetPlusVRSpaceSize(plus);
    a.r.SetDataSectionStartLsn(4);
    a.r.GetDfsRemainCalcParameters(words);
    EXPECT_EQ(words[0], 4u);
    EXPECT_EQ(words[1], 7u);
    EXPECT_EQ(words[3], 9u);
    EXPECT_FALSE(a.r.IsMediaNoSpace());
}

// In the movie area too a folder takes no more than 9999 stills, whatever the estimate with
// large directory entries says.
TEST(HddRemcap, MovieAreaFolderHoldsAtMostAFullFolder) {
    Hdd hd(20);
    const UInt32 bigEntries[11] = {5, 4096};
    hd.r.SetDfsRemainCalcParameters(bigEntries);
    hd.r.SetIsRootDir(true);
    UInt32 sizes[] = {1};
    hd.r.SetStillSize(sizes, 1);
    // The 320-unit reserve and 11,250 units: one unit short of a full folder of one-unit
    // stills with its 1,251-unit directory.
    BaseDcfRemcap::VolumeInfo v{1, 32768, 100000, 20000, 320 + 11250, 20000};
    hd.r.SetVolumeInfo(&v, 0);
    RemainCapacityInfo info{};
    hd.r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
    ASSERT_EQ(info.stillRemainSecPerBlkNum, 1u);
    EXPECT_EQ(info.stillRemainSecPerBlk[0], 9998u) << "9999, one held back";
}

}  // namespace hdd_remcap_test
