// The card drivers under the camera's file system: images made by mkfs.fat, inserted and
// mounted through the drivers' character nodes, filled by the FAT engine through "/dev/vx"
// and "/dev/mmca", unmounted, and then checked by fsck.fat and listed by cardimg.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cmake/test_main.h"
#include "drivers/corehub2/corehub2.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/klib/host.h"
#include "platform/klib/module.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/vxcard/vxcard.h"

KLIB_DECLARE_MODULE(cardslot_drv);
KLIB_DECLARE_MODULE(sdhost_drv);

namespace {

using sim::CardKind;

struct Volume {
    const char* name;
    CardKind kind;
    int fat;
    uint64_t mib;
    const char* block_node;
};

class CardsUnderTheFileSystem : public ::testing::TestWithParam<Volume> {};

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
    fsystest::insert(v.kind, "card.img");
    ASSERT_TRUE(posix::has_node(v.block_node));
    fsystest::init_fsys();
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

}  // namespace
