// The card drivers under the camera's file system: images made by mkfs.fat, inserted and
// mounted through the drivers' character nodes, filled by the FAT engine through "/dev/vx"
// and "/dev/mmca", unmounted, and then checked by fsck.fat and listed by cardimg.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cmake/test_main.h"
#include "drivers/corehub2/corehub2.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "fs/mediamount/mediamount.h"
#include "platform/klib/host.h"
#include "platform/klib/module.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/vxcard/vxcard.h"

KLIB_DECLARE_MODULE(cardslot_drv);
KLIB_DECLARE_MODULE(sdhost_drv);

namespace {

using sim::CardKind;

// Whether the card driver took the error-log area the file system's log start handed it:
// the area's header counter is 1 once the driver accepted it (0xFFFF: refused).
void expect_driver_log_area_taken(CardKind kind) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    const int32_t area = kind == CardKind::Vx ? MML_AREA_VXDRVLOG : MML_AREA_MMCDRVLOG;
    ASSERT_EQ(MediaMountLog_GetAreaInfo(area, nullptr, &data, &size), 0);
    const uint8_t* header = data - 16;
    EXPECT_EQ(header[14] << 8 | header[15], 1) << "the driver refused its error-log area";
}

struct Volume {
    const char* name;
    CardKind kind;
    int fat;
    uint64_t mib;
    const char* block_node;
};

// The drivers a case loads go with it, however it ends, so that the next case loads them
// afresh (a loaded module refuses a second load).
class DriversOfTheCase : public ::testing::Test {
protected:
    void TearDown() override {
        klib::rmmod("sdhost_drv");
        klib::rmmod("cardslot_drv");
        klib::rmmod("corehub2_drv");
    }
};

class CardsUnderTheFileSystem : public DriversOfTheCase, public ::testing::WithParamInterface<Volume> {};
using OlderCardUnderTheFileSystem = DriversOfTheCase;

TEST_P(CardsUnderTheFileSystem, FilledThroughTheDriverPassFsckAndList) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
    const Volume& v = GetParam();
    fsystest::machine(std::string("cards-fs-") + v.name);
    sys::AttachThread attach;
    klib::set_console_loglevel(0);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0"), 0);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(cardslot_drv)), 0);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(sdhost_drv)), 0);
    std::string image = fsystest::fat_image("card.img", v.fat, v.mib);
    // The file system starts before a card is mounted, as at the camera's start: a mounted
    // card's driver refuses a new error-log area.
    fsystest::init_fsys();
    expect_driver_log_area_taken(v.kind);
    fsystest::insert(v.kind, "card.img");
    ASSERT_TRUE(posix::has_node(v.block_node));
    char letter = fsystest::mount(v.block_node);
    ASSERT_NE(letter, 0);
    std::string root = std::string(1, letter) + ":\\";
    ASSERT_EQ(Fsys_Mkdir((root + "DCIM").c_str()), 0);
    ASSERT_EQ(Fsys_Mkdir((root + "DCIM\\100TEST").c_str()), 0);
    std::vector<std::vector<uint8_t>> files;
    for (int i = 0; i < 4; ++i) {
        files.push_back(fsystest::pattern(size_t(70000 + 40000 * i), uint32_t(i + 1)));
        std::string path = root + "DCIM\\100TEST\\IMG" + std::to_string(i) + ".BIN";
        ASSERT_EQ(fsystest::write_file(path, files.back()), 0) << path;
    }
    EXPECT_EQ(fsystest::read_file(root + "DCIM\\100TEST\\IMG2.BIN"), files[2]);
    ASSERT_EQ(Fsys_Unmount(letter, 0), 0);
    int fd = posix::open(v.kind == CardKind::Vx ? "/dev/vx-char" : "/dev/mmca-char", O_RDWR);
    ASSERT_GE(fd, 0);
    int32_t status = 1;
    EXPECT_EQ(posix::ioctl(fd, v.kind == CardKind::Vx ? 0x80047603ul : 2ul, &status), 0);
    EXPECT_EQ(status, 0);
    posix::close(fd);

    std::string out;
    EXPECT_EQ(fsystest::fsck(image, false, &out), 0) << out;
    std::string cardimg = camera_test_built(CARDIMG_PATH);
    ASSERT_EQ(fsystest::run(cardimg + " ls " + image + " '\\DCIM\\100TEST'", &out), 0) << out;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(out.find("IMG" + std::to_string(i) + ".BIN"), std::string::npos) << out;
    }
    if (v.kind == CardKind::Vx) {
        EXPECT_GT(sim::vxcard::counters().sectors_written, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Images, CardsUnderTheFileSystem,
                         ::testing::Values(Volume{"vx16", CardKind::Vx, 16, 64, "/dev/vx"},
                                           Volume{"sd16", CardKind::Sd, 16, 64, "/dev/mmca"},
                                           Volume{"sd32", CardKind::Sd, 32, 64, "/dev/mmca"}),
                         [](const ::testing::TestParamInfo<Volume>& info) { return std::string(info.param.name); });

// An older card: raw flash the driver translates. Formatted by the driver, filled by the
// FAT engine through "/dev/vx", then read back through a driver loaded afresh into an
// image of its volume that fsck.fat and cardimg read.
TEST_F(OlderCardUnderTheFileSystem, FilledAndReloadedReadsBackIntoAVolumeThatPassesFsck) {
    FSYS_REQUIRE_TOOLS("fsck.fat");
    fsystest::machine("cards-fs-older");
    sys::AttachThread attach;
    klib::set_console_loglevel(0);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0"), 0);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(cardslot_drv)), 0);
    std::string raw = fsystest::media("older.img");
    ASSERT_EQ(sim::vxcard::write_older_image(raw, 8, 1024, {300, 700}), "");
    fsystest::init_fsys();
    expect_driver_log_area_taken(CardKind::Vx);
    std::ofstream(raw + ".profile") << "kind vx\nolder 1\nerase 16\n";
    ASSERT_EQ(sim::cardslot_insert(CardKind::Vx, "older.img"), "");
    auto char_call = [](unsigned long cmd, void* rec) {
        int fd = posix::open("/dev/vx-char", O_RDWR);
        int r = posix::ioctl(fd, cmd, rec);
        posix::close(fd);
        return r;
    };
    uint8_t rec[72] = {};
    ASSERT_EQ(char_call(0x80047602ul, rec), 0);
    int32_t status;
    std::memcpy(&status, rec, 4);
    ASSERT_EQ(status, -6);  // fresh flash
    int fd = posix::open("/dev/vx", O_RDWR);
    int32_t format[2] = {1, 0};
    ASSERT_EQ(posix::ioctl(fd, 0xC0047605ul, format), 0);
    ASSERT_EQ(format[0], 0);
    posix::close(fd);
    ASSERT_EQ(char_call(0x80047603ul, &status), 0);
    ASSERT_EQ(char_call(0x80047602ul, rec), 0);
    std::memcpy(&status, rec, 4);
    ASSERT_EQ(status, 0);

    char letter = fsystest::mount("/dev/vx");
    ASSERT_NE(letter, 0);
    std::string root = std::string(1, letter) + ":\\";
    ASSERT_EQ(Fsys_Mkdir((root + "DCIM").c_str()), 0);
    ASSERT_EQ(Fsys_Mkdir((root + "DCIM\\100TEST").c_str()), 0);
    std::vector<std::vector<uint8_t>> files;
    for (int i = 0; i < 4; ++i) {
        files.push_back(fsystest::pattern(size_t(50000 + 30000 * i), uint32_t(i + 7)));
        ASSERT_EQ(fsystest::write_file(root + "DCIM\\100TEST\\IMG" + std::to_string(i) + ".BIN", files.back()), 0);
    }
    ASSERT_EQ(Fsys_Unmount(letter, 0), 0);
    ASSERT_EQ(char_call(0x80047603ul, &status), 0);
    EXPECT_EQ(status, 0);

    // Read back through the driver loaded again, from a card taken out and put back.
    klib::rmmod("cardslot_drv");
    sim::cardslot_remove(CardKind::Vx);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(cardslot_drv)), 0);
    ASSERT_EQ(sim::cardslot_insert(CardKind::Vx, "older.img"), "");
    ASSERT_EQ(char_call(0x80047602ul, rec), 0);
    std::memcpy(&status, rec, 4);
    ASSERT_EQ(status, 0);
    const uint32_t start = 25, sectors = 15783;  // the format's partition on 1024 8 KiB blocks
    std::vector<uint8_t> volume(size_t(sectors) * 512);
    fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_EQ(posix::lseek(fd, off_t(start) * 512, SEEK_SET), off_t(start) * 512);
    ASSERT_EQ(posix::read(fd, volume.data(), volume.size()), ssize_t(volume.size()));
    posix::close(fd);
    ASSERT_EQ(char_call(0x80047603ul, &status), 0);
    std::string image = fsystest::media("older-volume.img");
    {
        std::ofstream out(image, std::ios::binary);
        out.write(reinterpret_cast<const char*>(volume.data()), std::streamsize(volume.size()));
    }
    std::string out;
    EXPECT_EQ(fsystest::fsck(image, false, &out), 0) << out;
    std::string cardimg = camera_test_built(CARDIMG_PATH);
    ASSERT_EQ(fsystest::run(cardimg + " ls " + image + " '\\DCIM\\100TEST'", &out), 0) << out;
    for (int i = 0; i < 4; ++i) EXPECT_NE(out.find("IMG" + std::to_string(i) + ".BIN"), std::string::npos) << out;
    ASSERT_EQ(fsystest::run(cardimg + " get " + image + " '\\DCIM\\100TEST\\IMG3.BIN' " + image + ".got", &out), 0)
        << out;
    EXPECT_EQ(fsystest::host_file(image + ".got"), files[3]);
}

}  // namespace
