// The FAT calculator: rates per mode, seconds and margins, still counts in both areas.
#include <gtest/gtest.h>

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

}  // namespace hdd_remcap_test
