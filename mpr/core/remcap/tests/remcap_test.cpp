// The remaining-capacity calculators: volume deductions, still counts, the one-file check
// and the MP4 movie bytes, made as a media manager makes them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "mpr/core/remcap/dsc_mp4_remcap.h"
#include "mpr/core/remcap/hdd_dcf_remcap.h"
#include "mpr/core/remcap/remcap_mon_lib.h"

namespace remcap_test {

// With units of 32 KiB the safe-all deduction of 4 MiB comes to 128 units, the number the volumes
// below add on top when a test wants an exact count left.
constexpr UInt32 kUnit = 32768;
constexpr UInt32 kSafeUnits = 0x400000 / kUnit;  // the safe-all deduction

// The registry and the console's settings as the media core's start leaves them.
struct CleanRegistry {
    // Declared first in each test, so it is destroyed last: the calculators have left the registry
    // before the final Clear runs, and the next test starts without slots or a debug size from
    // this one.
    CleanRegistry() { Clear(); }
    ~CleanRegistry() { Clear(); }
    static void Clear() {
        for (auto& s : RemcapMonLib::m_remcap) s = RemcapMonLib::Slot{0, nullptr};
        RemcapMonLib::m_remcapNum = 0;
        // -1 means no current calculator; 0 would name the first slot.
        RemcapMonLib::m_currentRemcapIndex = -1;
        RemcapMonLib::m_debugRemainCapacityToSubtract = 0;
    }
};

// The three free counts get the same value, so a test does not depend on which of them a
// calculator reads.
BaseDcfRemcap::VolumeInfo volume(UInt32 unit, UInt32 freeUnits) {
    return BaseDcfRemcap::VolumeInfo{16, unit, 100000, freeUnits, freeUnits, freeUnits};
}

TEST(Remcap, VolumeDeductionsStopAtZeroAndKeepTheRealBytes) {
    CleanRegistry clean;
    BaseDcfRemcap r(BaseDcfRemcap::DCF, BaseDcfRemcap::kSafeAllSize, 0);
    BaseDcfRemcap::VolumeInfo v = volume(kUnit, 100);
    // The 1 pending byte is rounded up to a whole unit, which leaves 99. The 128 units of the
    // safe-all deduction exceed that, and an unsigned subtraction without a stop would wrap to a
    // huge free size.
    r.SetVolumeInfo(&v, 1);
    BaseDcfRemcap::VolumeInfo got{};
    r.GetVolumeInfo(&got);
    EXPECT_EQ(got.freeSpaceSize, 0u) << "100 - 1 - 128 stops at 0";
    RemainCapacityInfo info{};
    r.GetRemCap(&info, BaseDcfRemcap::CALC_NONE);
    EXPECT_EQ(info.remainCapacityAll, 0u);
    EXPECT_EQ(info.realRemainCapacityAll, 99ull * kUnit) << "before the safe-all deduction";
    EXPECT_EQ(info.clusterSize, kUnit);

    // 1 MiB is 256 units of 4 KiB and the 4 MiB safe-all size 1024, so 5000 shrinks to 3720.
    RemcapMonLib::m_debugRemainCapacityToSubtract = 1 << 20;
    v = volume(4096, 5000);
    r.SetVolumeInfo(&v, 0);
    r.GetVolumeInfo(&got);
    EXPECT_EQ(got.freeSpaceSizeForMovie, 5000u - 256 - 1024) << "debug size and safe-all in 4 KiB units";

    v = volume(0, 5000);
    r.SetVolumeInfo(&v, 0);
    // info still holds the cluster size of the first GetRemCap, so the 0 below shows that the
    // record was written again.
    r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
    EXPECT_EQ(info.clusterSize, 0u) << "a zero unit computes nothing";
}

TEST(Remcap, StillCountsAndTheShotHeldBack) {
    CleanRegistry clean;
    BaseDcfRemcap r(BaseDcfRemcap::DCF, BaseDcfRemcap::kSafeAllSize, 0);
    UInt32 sizes[25];
    // 25 sizes are offered on purpose; the table keeps 20 and drops the rest.
    for (UInt32 i = 0; i < 25; ++i) sizes[i] = (i + 1) * 100000;
    r.SetStillSize(sizes, 25);
    const UInt32* table = nullptr;
    UInt32 n = 0;
    r.GetStillSizeTable(&table, &n);
    EXPECT_EQ(n, 20u);

    // 10,000 free units of 32 KiB, no DCF root: the root takes 1 unit, a 3 MiB still 96.
    BaseDcfRemcap::VolumeInfo v = volume(kUnit, 10000 + kSafeUnits);
    r.SetVolumeInfo(&v, 0);
    // 105 stills would need 105 x 96 + 2 = 10,082 units, more than the 9,999 left after the root.
    EXPECT_EQ(r.CountStills(3u << 20), 104u);  // 104 x 96 + 1 + 1 <= 9,999
    UInt32 three[] = {3u << 20, 0, 1};
    r.SetStillSize(three, 3);
    RemainCapacityInfo info{};
    // CountStills gives the full count, GetRemCap one less: 104 becomes 103. A size of 0 must give
    // 0 and not divide by it.
    r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
    ASSERT_EQ(info.stillSizeNum, 3u);
    EXPECT_EQ(info.stillRemain[0], 103u) << "one shot held back";
    EXPECT_EQ(info.stillRemain[1], 0u) << "a size of 0";
    EXPECT_EQ(info.remainCapacityAll, 10000ull * kUnit);

    // The root takes 1 of the 99 units; the remaining 98 are used up exactly by 96 + 1 + 1.
    v = volume(kUnit, 99 + kSafeUnits);  // root, folder directory and one 3 MiB still
    r.SetVolumeInfo(&v, 0);
    EXPECT_EQ(r.CountStills(3u << 20), 1u);
    r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
    EXPECT_EQ(info.stillRemain[0], 0u) << "a count of 1 reports 0";

    // A current folder with room for two more files.
    v = volume(kUnit, 10000 + kSafeUnits);
    r.SetVolumeInfo(&v, 0);
    r.SetIsRootDir(true);
    r.SetIsRecDir(true);
    r.SetRecDirFileCnt(2);
    r.SetRecDirEntryCnt(9997);
    r.SetRootDirEntryCnt(1);
    // A result above 2 is possible only if the count goes on after the current folder is full.
    EXPECT_GT(r.CountStills(3u << 20), 2u) << "the rest goes into a new folder";
}

// A folder holds no more than 9999 files, also when the estimate of a small still in small
// units would start the last folder above that.
TEST(Remcap, LastFolderHoldsAtMostAFullFolder) {
    CleanRegistry clean;
    BaseDcfRemcap r(BaseDcfRemcap::DCF, BaseDcfRemcap::kSafeAllSize, 0);
    r.SetIsRootDir(true);
    // 10,625 units of 512 bytes: 1 unit short of a full folder beside the root's growth,
    // exactly 9999 one-unit stills with their 626-unit directory.
    BaseDcfRemcap::VolumeInfo v = volume(512, 10625 + 0x400000 / 512);
    r.SetVolumeInfo(&v, 0);
    // 9999 stills of one unit and 626 units of directory fill the 10,625 units completely, so one
    // unit of error in the estimate would change the result.
    EXPECT_EQ(r.CountStills(1), 9999u);
    v = volume(512, 10626 + 0x400000 / 512);
    r.SetVolumeInfo(&v, 0);
    // The one extra unit cannot hold another still, because a further folder would first need room
    // for its own directory.
    EXPECT_EQ(r.CountStills(1), 9999u) << "the next folder takes its directory first";
}

TEST(Remcap, OneFileCheckKeepsItsTotals) {
    CleanRegistry clean;
    BaseDcfRemcap r(BaseDcfRemcap::DCF, BaseDcfRemcap::kSafeAllSize, 0);
    // After the safe-all deduction exactly 3 units are left to reserve, which lets the calls below
    // reach the limit in three steps.
    BaseDcfRemcap::VolumeInfo v = volume(kUnit, 3 + kSafeUnits);
    r.SetVolumeInfo(&v, 0);
    r.SetIsRootDir(true);
    r.SetIsRecDir(true);
    r.SetRecDirFileCnt(10);
    EXPECT_EQ(r.ChkSaveFile(1, 1, 100), 0u) << "only file-system kind 0";
    // The running total has to stay at 0 here. If it went down to -1, the third reservation below
    // would still fit and return 1.
    EXPECT_EQ(r.ChkSaveFile(0, 0, 100), 1u) << "a release with nothing reserved";
    EXPECT_EQ(r.ChkSaveFile(1, 0, kUnit), 1u);   // 1 unit + 1 directory unit
    EXPECT_EQ(r.ChkSaveFile(1, 0, kUnit), 1u);   // 2 + 1
    // A refused reservation must not stay in the total. If it did, the release below would bring
    // the total to 2 instead of 1, and the next reservation would need 3 + 1 units and fail.
    EXPECT_EQ(r.ChkSaveFile(1, 0, kUnit), 0u) << "4 units do not fit in 3";
    EXPECT_EQ(r.ChkSaveFile(0, 0, kUnit), 1u);
    EXPECT_EQ(r.ChkSaveFile(1, 0, kUnit), 1u) << "the release made room";
    // The facade shares the calculator's totals: 2 units are reserved already, so one more needs 3
    // + 1 and is refused.
    EXPECT_EQ(r.GetRemcapIfForSaveFileInstance()->ChkSaveFile(1, 0, kUnit), 0u) << "through the facade";
    EXPECT_TRUE(r.ChkSaveDpofFile(kUnit, 2 * kUnit, true));
    EXPECT_FALSE(r.ChkSaveDpofFile(0, 10 * kUnit, false));
}

TEST(Remcap, Mp4MovieBytesHoldBackWholeBlocks) {
    CleanRegistry clean;
    DscMp4Remcap r;
    BaseDcfRemcap::VolumeInfo v = volume(kUnit, 1000);
    RemainCapacityInfo info{};
    // This kind takes no safe-all deduction: with nothing pending, all 1000 units are reported.
    r.SetRecordingMovieParameter(nullptr, &v, 0);
    r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
    EXPECT_EQ(info.remainCapacityAll, 1000ull * kUnit);
    EXPECT_TRUE(info.fullFull);
    r.SetRecordingMovieParameter(nullptr, &v, 1);
    r.GetRemCap(&info, BaseDcfRemcap::CALC_MOVIE_REC);
    EXPECT_EQ(info.remainCapacityAll, 999ull * kUnit) << "1 byte holds back a block";
    r.SetRecordingMovieParameter(nullptr, &v, 0);
    // 5,000,000 / 32,768 is a little over 152, so 153 whole blocks or 5,013,504 bytes are held
    // back.
    r.SetMovieThresHold(5000000);
    r.GetRemCap(&info, BaseDcfRemcap::CALC_NONE);
    EXPECT_EQ(info.remainCapacityAll, 1000ull * kUnit - 5013504);  // 153 blocks
    // 100 units are 3,276,800 bytes, less than the 5,013,504 held back, so the capacity must stop
    // at 0 and not wrap.
    v.freeSpaceSize = 100;  // the margin lies between the two figures
    r.SetVolumeInfo(&v, 0);
    r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
    EXPECT_EQ(info.remainCapacityAll, 0u);
    // With a unit size of 0 the capacity is 0 as well, and nothing may be divided by it.
    v.bytesPerSector = 0;
    r.SetVolumeInfo(&v, 0);
    r.GetRemCap(&info, BaseDcfRemcap::CALC_ALL);
    EXPECT_EQ(info.remainCapacityAll, 0u);
    // Even 1 GiB is accepted on a volume with no capacity: for this kind the one-file check does
    // not look at the free space.
    EXPECT_EQ(r.ChkSaveFile(1, 0, 1u << 30), 1u);
}

TEST(Remcap, TheWriterFacadeForwardsByKindAndCountsPendingBytesOnce) {
    CleanRegistry clean;
    DscMp4Remcap mp4;
    RemcapIfForWriter* w = mp4.GetRemcapIfForWriterInstance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w, mp4.GetRemcapIfForWriterInstance()) << "one facade per calculator";
    EXPECT_EQ(w->GetType(), static_cast<UInt32>(BaseDcfRemcap::DSC_MP4));
    BaseDcfRemcap::VolumeInfo v = volume(kUnit, 1000);
    RemainCapacityInfo info{};
    // The writer's order of calls: first the volume, then the pending bytes, then the figure.
    w->SetRecordingMovieParameter(nullptr, &v, 0);
    w->GetRemCap(&info, BaseDcfRemcap::CALC_MOVIE_REC);
    EXPECT_EQ(info.remainCapacityAll, 1000ull * kUnit);
    for (int i = 0; i < 2; ++i) {  // the pending bytes go against the volume handed in, each time anew
        // 2 units and 1 byte round up to 3 blocks, so 1000 becomes 997. If the deduction were
        // taken from the previous result, the second pass would give 994.
        w->SetVolumeInfo(nullptr, 2 * kUnit + 1);
        w->GetRemCap(&info, BaseDcfRemcap::CALC_MOVIE_REC);
        EXPECT_EQ(info.remainCapacityAll, 997ull * kUnit) << "call " << i;
    }
    w->Recalcurate(BaseDcfRemcap::CALC_ALL);  // nothing on this kind
    w->GetRemCap(&info, BaseDcfRemcap::CALC_MOVIE_REC);
    EXPECT_EQ(info.remainCapacityAll, 997ull * kUnit);
    v = volume(kUnit, 500);  // a fresh volume after a write replaces the old one
    w->SetRecordingMovieParameter(nullptr, &v, 0);
    // A pending size of 0 also removes the earlier deduction; otherwise 497 units would be
    // reported.
    w->SetVolumeInfo(nullptr, 0);
    w->GetRemCap(&info, BaseDcfRemcap::CALC_MOVIE_REC);
    EXPECT_EQ(info.remainCapacityAll, 500ull * kUnit);

    // The FAT calculator gets the writer's mode and audio with each GetRemCap.
    HddDcfRemcap fat;
    fat.SetAppFormat(HddDcfRemcapLib::APP_HD_AVC);
    RemcapIfForWriter* h = fat.GetRemcapIfForWriterInstance();
    const UInt32 params[11] = {5, 32};
    BaseDcfRemcap::VolumeInfo big{16, kUnit, 100000, 50000, 50000, 50000};
    h->SetRecordingMovieParameter(params, &big, 0);
    h->GetRemCap(&info, BaseDcfRemcap::CALC_MOVIE_REC);
    // The OR of both figures is 0 only if each of them is 0.
    for (int m = 0; m < 8; ++m) EXPECT_EQ(info.movieRecRemain[m] | info.movieRecRemain2ch[m], 0u) << "no mode yet";
    // From here on mode 3 is set; the result appears with the next GetRemCap, not with this call.
    h->SetRecParam(3, 1);
    h->GetRemCap(&info, BaseDcfRemcap::CALC_MOVIE_REC);
    // Margin and rate come from the calculator's own library, so the test checks how they are
    // combined, not their values. The quotient is a time in seconds, and the rate must not be 0
    // because the test divides by it too.
    UInt64 margin = fat.Lib().GetMargin(kUnit);
    UInt32 rate = fat.Lib().GetCapBitPerSec(3, kUnit);
    ASSERT_NE(rate, 0u);
    EXPECT_EQ(info.movieRecRemain[3], (50000ull * kUnit - margin) / rate) << "XP, first audio variant";
    // For mode 3 the 2-channel figure alone has to be 0; for the other modes the sum covers both
    // figures.
    for (int m = 0; m < 8; ++m)
        EXPECT_EQ(info.movieRecRemain2ch[m] + (m == 3 ? 0 : info.movieRecRemain[m]), 0u) << "only that mode, mode " << m;

    // A kind without movie figures leaves the record alone.
    BaseDcfRemcap dcf(BaseDcfRemcap::DCF, BaseDcfRemcap::kSafeAllSize, 0);
    RemcapIfForWriter* d = dcf.GetRemcapIfForWriterInstance();
    d->SetRecordingMovieParameter(params, &big, 0);
    d->SetVolumeInfo(&big, 0);
    RemainCapacityInfo untouched;
    // The pattern makes a write visible: a record that was cleared or filled would no longer hold
    // 0xA5 bytes.
    std::memset(&untouched, 0xA5, sizeof untouched);
    d->GetRemCap(&untouched, BaseDcfRemcap::CALC_ALL);
    EXPECT_EQ(untouched.clusterSize, 0xA5A5A5A5u);
    BaseDcfRemcap::VolumeInfo held{};
    dcf.GetVolumeInfo(&held);
    EXPECT_EQ(held.bytesPerSector, 0u) << "the facade forwards nothing to this kind";
}

TEST(Remcap, RegistryOfThreeAndTheCurrentSlot) {
    CleanRegistry clean;
    auto a = std::make_unique<DscMp4Remcap>();
    auto b = std::make_unique<DscMp4Remcap>();
    auto c = std::make_unique<BaseDcfRemcap>(BaseDcfRemcap::DCF, 0, 0);
    // The newest registered calculator becomes the current one, here slot 2.
    EXPECT_EQ(RemcapMonLib::m_currentRemcapIndex, 2);
    auto d = std::make_unique<DscMp4Remcap>();
    EXPECT_EQ(RemcapMonLib::m_remcapNum, 3u) << "a fourth is not registered";
    for (const auto& s : RemcapMonLib::m_remcap) EXPECT_NE(s.remcap, d.get());
    // Destroying the unregistered fourth must leave the count at 3; the registry may remove only
    // an object it really holds.
    d.reset();
    EXPECT_EQ(RemcapMonLib::m_remcapNum, 3u);
    c.reset();
    EXPECT_EQ(RemcapMonLib::m_currentRemcapIndex, 0) << "the lowest occupied slot";
    // Slot 1 is chosen by hand so that removing slot 0 can show that the choice moves only when
    // the current calculator itself goes.
    RemcapMonLib::m_currentRemcapIndex = 1;
    a.reset();
    EXPECT_EQ(RemcapMonLib::m_currentRemcapIndex, 1);
    b.reset();
    EXPECT_EQ(RemcapMonLib::m_currentRemcapIndex, -1);
    EXPECT_EQ(RemcapMonLib::m_remcapNum, 0u);
}

}  // namespace remcap_test
