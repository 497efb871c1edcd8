// The card glue of both slots under Fsys on the simulated slots: the Vexa Card's sleep and
// wake, bad blocks, write protection, its own format with progress and the remount after
// it, the medium check after a removal, and the SD/MMC type codes, format flags and
// remount.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "fs/fsys/cardglue.h"
#include "fs/fsys/cardglue_common.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/posix/posix.h"
#include "sim/cardslot/cardslot.h"
#include "sim/devices/devices.h"

using namespace fsystest;
using sim::CardKind;

namespace {

constexpr int64_t kMs = 1000000;

class Glue : public ::testing::Test {
protected:
    void vx(const char* name, const sim::CardProfile* profile = nullptr, uint64_t mib = 32) {
        machine(name);
        image_ = fat_image("vx.img", 16, mib);
        insert(CardKind::Vx, "vx.img", profile);
        init_fsys();
    }
    std::string image_;
    sys::AttachThread attach_;
};

std::vector<std::pair<int, int>> s_progress;
void progress(int32_t kind, int32_t percent, void*) { s_progress.push_back({kind, percent}); }

TEST(GlueUnits, FormatPercentStopsAt99AndScalesLargeTotals) {
    EXPECT_EQ(cardglue_FormatPercent(20000, 12345), 61);
    EXPECT_EQ(cardglue_FormatPercent(5000, 2500), 50);
    EXPECT_EQ(cardglue_FormatPercent(100, 100), 99);
    EXPECT_EQ(cardglue_FormatPercent(0, 5), 0);
}

TEST_F(Glue, AnIdleVxCardSleepsAfterTenTicksAndWakesBeforeTheNextTransfer) {
    vx("glue-sleep");
    ASSERT_NE(g_fsys.direct_flag, 0u) << "the card sleeps only with direct transfer";
    char letter = mount("/dev/vx");
    std::vector<uint8_t> data = pattern(20000, 3);
    ASSERT_EQ(write_file(std::string(1, letter) + ":\\A.BIN", data), 0);
    uint64_t sleeps = sim::cardslot_counters(CardKind::Vx).sleeps;
    sys::sleep_ns(500 * kMs);
    EXPECT_EQ(sim::cardslot_counters(CardKind::Vx).sleeps, sleeps) << "not before ten 90 ms ticks";
    sys::sleep_ns(600 * kMs);
    EXPECT_EQ(sim::cardslot_counters(CardKind::Vx).sleeps, sleeps + 1);
    uint64_t wakes = sim::cardslot_counters(CardKind::Vx).wakes;
    ASSERT_EQ(write_file(std::string(1, letter) + ":\\B.BIN", data), 0);
    EXPECT_EQ(sim::cardslot_counters(CardKind::Vx).wakes, wakes + 1);
    EXPECT_EQ(read_file(std::string(1, letter) + ":\\A.BIN"), data);
    ASSERT_EQ(Fsys_Unmount(letter, 0), 0);
}

TEST_F(Glue, AShortWriteWithExhaustedBadBlocksSetsBboAndChangesAreRefused) {
    vx("glue-bbo");
    char letter = mount("/dev/vx");
    std::string path = std::string(1, letter) + ":\\BIG.BIN";
    FsysFileHandle h = 0;
    ASSERT_EQ(Fsys_Open(path.c_str(), &h, 0x06), 0);
    sim::cardslot_badblocks_after(CardKind::Vx, 0);
    sim::cardslot_fail(CardKind::Vx, true, 0, 0xFFFFFFFF, true, true);
    std::vector<uint8_t> data = pattern(256 * 1024, 4);
    EXPECT_LT(Fsys_WriteAndFlush(h, data.data(), int32_t(data.size())), 0);
    Fsys_Close(h);
    FsysDriveInfo info{};
    Fsys_GetDriveInfo(letter, &info);
    EXPECT_TRUE(info.status & FSYS_STAT_BBO);
    EXPECT_EQ(Fsys_Open((std::string(1, letter) + ":\\NEW.BIN").c_str(), &h, 0x06), FSYS_ERR_WRITE_PROTECT);
    Fsys_Unmount(letter, 1);
}

TEST_F(Glue, ACardWithoutTheWritableFlagIsWpAndRoAndNeverBbo) {
    sim::CardProfile p;
    p.flags = 0x0010;
    vx("glue-readonly", &p);
    sim::cardslot_badblocks_after(CardKind::Vx, 0);
    FsysDriveInfo info{};
    ASSERT_EQ(Fsys_GetDeviceInfo("/dev/vx", &info), 0);
    EXPECT_TRUE(info.status & FSYS_STAT_WP);
    EXPECT_TRUE(info.status & FSYS_STAT_RO);
    EXPECT_FALSE(info.status & FSYS_STAT_BBO);
    EXPECT_EQ(info.type, 0x8000);
}

TEST_F(Glue, TheVxFormatRunsInTheDriverReportsItsProgressAndPowerCyclesAndRemounts) {
    FSYS_REQUIRE_TOOLS("fsck.fat", "mkfs.fat");
    vx("glue-vxformat", nullptr, 64);
    sim::cardslot_format_timing(CardKind::Vx, 350, 20000, 12345);
    uint64_t mounts = sim::cardslot_counters(CardKind::Vx).driver_mounts;
    size_t history = sim::gpio_mode_history().size();
    s_progress.clear();
    ASSERT_EQ(Fsys_Format("/dev/vx", nullptr, 1, nullptr, progress, nullptr), 0);
    bool saw61 = false;
    for (auto& pr : s_progress) saw61 = saw61 || (pr.first == 1 && pr.second == 61);
    EXPECT_TRUE(saw61);
    EXPECT_EQ(sim::cardslot_counters(CardKind::Vx).last_format_mode, 1) << "the mode travels at offset 4";
    EXPECT_EQ(sim::cardslot_counters(CardKind::Vx).driver_mounts, mounts + 1);
    std::vector<sim::GpioModeWrite> all = sim::gpio_mode_history();
    ASSERT_EQ(all.size(), history + 2);
    EXPECT_EQ(all[history].mode, 16);
    EXPECT_EQ(all[history + 1].mode, 8);
    EXPECT_GE(all[history + 1].ns - all[history].ns, 1000 * kMs);
    char letter = mount("/dev/vx");
    ASSERT_EQ(write_file(std::string(1, letter) + ":\\AFTER.TXT", pattern(3000, 8)), 0);
    ASSERT_EQ(Fsys_Unmount(letter, 0), 0);
}

TEST_F(Glue, AfterARemovalEveryHookFailsUntilTheDeviceIsOpenedAgain) {
    vx("glue-removed");
    char letter = mount("/dev/vx");
    std::string path = std::string(1, letter) + ":\\KEEP.TXT";
    ASSERT_EQ(write_file(path, pattern(700, 1)), 0);
    fsysDep_SetMediaExistVX("/dev/vx", 0);
    FsysDriveInfo info{};
    EXPECT_EQ(Fsys_GetDriveInfo(letter, &info), 0);
    EXPECT_TRUE(info.status & FSYS_STAT_NOM);
    FsysFileHandle h = 0;
    EXPECT_NE(Fsys_Open((std::string(1, letter) + ":\\NEW.TXT").c_str(), &h, 0x06), 0);
    fsysDep_SetMediaExistVX("/dev/vx", 1);
    EXPECT_NE(Fsys_Open((std::string(1, letter) + ":\\NEW.TXT").c_str(), &h, 0x06), 0)
        << "the snapshot of the open stays cleared";
    EXPECT_EQ(Fsys_Unmount(letter, 1), 0);
    letter = mount("/dev/vx");
    EXPECT_EQ(read_file(path), pattern(700, 1));
    ASSERT_EQ(Fsys_Unmount(letter, 0), 0);
}

uint16_t sd_type(uint64_t bytes) {
    blank_image("sd.img", bytes / 512);
    insert(CardKind::Sd, "sd.img");
    FsysDriveInfo info{};
    EXPECT_EQ(Fsys_GetDeviceInfo("/dev/mmca", &info), 0);
    int fd = posix::open("/dev/mmca-char", O_RDWR);
    int32_t result = 0;
    posix::ioctl(fd, sim::kSdUnmount, &result);
    posix::close(fd);
    sim::cardslot_remove(CardKind::Sd);
    return info.type;
}

TEST_F(Glue, TheSdTypeFollowsTheCapacity) {
    machine("glue-sdtypes");
    init_fsys();
    EXPECT_EQ(sd_type(2ull << 30), 0x8400);
    EXPECT_EQ(sd_type((2ull << 30) + 512), 0x8401);
    EXPECT_EQ(sd_type(32ull << 30), 0x8401);
    EXPECT_EQ(sd_type((32ull << 30) + 512), 0x8402);
}

TEST_F(Glue, TheSdFormatFlagsFollowTheSizeAndAFormatPowerCyclesAndRemounts) {
    FSYS_REQUIRE_TOOLS("fsck.fat");
    machine("glue-sdformat");
    init_fsys();
    blank_image("big.img", 30000000);
    insert(CardKind::Sd, "big.img");
    FsysPartRequest req{};
    ASSERT_EQ(fsysDepMmcp_GetPartitionRequest("/dev/mmca", &req), 0);
    EXPECT_EQ(req.entry[0].flags, 0x3735u);
    EXPECT_EQ(fsysDepMmcp_GetPartitionRequest("/dev/mmcb", &req), -1);
    uint8_t info[64];
    EXPECT_EQ(fsysDepMmcp_GetInfo("/dev/mmca", info, 63), FSYS_ERR_PARAM);

    uint64_t mounts = sim::cardslot_counters(CardKind::Sd).driver_mounts;
    size_t history = sim::gpio_mode_history().size();
    ASSERT_EQ(Fsys_Format("/dev/mmca", nullptr, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(sim::cardslot_counters(CardKind::Sd).driver_mounts, mounts + 1);
    std::vector<sim::GpioModeWrite> all = sim::gpio_mode_history();
    ASSERT_GE(all.size(), history + 2);
    EXPECT_EQ(all[history].port, 3);
    EXPECT_EQ(all[history].pin, 2);
    EXPECT_EQ(all[history].mode, 16);
    EXPECT_EQ(all[history + 1].mode, 8);
    char letter = mount("/dev/mmca");
    FsysStat st{};
    EXPECT_EQ(Fsys_Stat((std::string(1, letter) + ":\\PRIVATE\\QIRU\\QIRUCARD.IND").c_str(), &st), 0);
    ASSERT_EQ(Fsys_Unmount(letter, 0), 0);
}

TEST_F(Glue, AFullSdFormatErasesWholeBlocksInTheDriver) {
    machine("glue-sderase");
    init_fsys();
    sim::CardProfile p;
    p.kind = CardKind::Sd;
    p.erase_sectors = 8192;
    std::string image = blank_image("sd.img", 262144);
    insert(CardKind::Sd, "sd.img", &p);
    s_progress.clear();
    ASSERT_EQ(Fsys_Format("/dev/mmca", nullptr, 1, nullptr, progress, nullptr), 0);
    // The erased blocks stay holes: the image holds little more than its file system.
    struct stat sb {};
    ASSERT_EQ(::stat(image.c_str(), &sb), 0);
    EXPECT_LT(uint64_t(sb.st_blocks) * 512, 16ull << 20);
    EXPECT_EQ(s_progress.back(), std::make_pair(1, 100));
}

}  // namespace
