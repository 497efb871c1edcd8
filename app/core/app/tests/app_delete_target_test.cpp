// What the playback's delete acts on, as the status block asks the file server for it: the
// card's current image while a medium is mounted, the shot kept without a medium otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/app/tests/app_fixture.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/file_ctrl/tests/file_srv_boot.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "sim/cardslot/cardslot.h"

namespace {

using apptest::settle;

class AppDeleteTarget : public apptest::AppMachine {
protected:
    void SetUp() override {
        AppMachine::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Bkup_write(0x01031000, uint32_t(0)), 0);  // no SD line watched
        filetest::answer_media_detection();
        apptest::run_task(tsk_mprsrv);
        apptest::run_task(tsk_file_mgr);
        apptest::run_task(tsk_file_dfm);
        apptest::run_task(tsk_file);
        settle(200);
    }
    // The file server's tasks and its media detection end with the case's machine: none of
    // them runs on into the next case.
    void TearDown() override {
        APP_SetMountType(0);
        AppMachine::TearDown();
        testkit::end_machine();
    }
    // A FAT16 card with one image in 100VXDCF, mounted by the file server.
    void insert_card() {
        std::string image = fsystest::fat_image("card.img", 16, 64);
        std::string tree = testkit::root() + "/tree/DCIM/100VXDCF";
        std::filesystem::create_directories(tree);
        std::ofstream(tree + "/DSC00001.JPG") << "not a picture";
        std::string out;
        ASSERT_EQ(fsystest::run(fsystest::mtools(image) + "mcopy -s -Q " + testkit::root() + "/tree/* x:/", &out), 0)
            << out;
        int before = filetest::detections();
        ASSERT_EQ(sim::cardslot_insert(sim::CardKind::Vx, "card.img"), "");
        for (int i = 0; i < 200 && filetest::detections() <= before; ++i) settle(10);
        FileCtrlNotifyMediaReq req{{1, 0}};
        uint32_t id = 0;
        ASSERT_EQ(FILE_CTRL_NotifyMedia(&req, &id), 0);
        for (int i = 0; i < 3000 && !filetest::server_idle(); ++i) settle(10);
        ASSERT_TRUE(filetest::server_idle());
        for (int i = 0; i < 300; ++i) {
            FileCtrlDriveInfo drive{};
            if (FILE_CTRL_GetDriveInfo(0, &drive) == FILE_CTRL_OK && drive.mount == 1) break;
            settle(10);
        }
    }
};

TEST_F(AppDeleteTarget, TheMountTypeChoosesTheCardsImageOrTheShotKeptWithoutAMedium) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "mcopy");
    insert_card();
    uint32_t image = 0, kept = 0;
    ASSERT_EQ(FILE_CTRL_GetCurrentObjectID(1, &image), FILE_CTRL_OK) << "the card's image is the current one";
    ASSERT_EQ(FILE_CTRL_GetCurrentObjectID(8, &kept), FILE_CTRL_OK);
    ASSERT_EQ(image & FILE_CTRL_OBJ_FILE_MASK, 1u) << std::hex << image;
    ASSERT_NE(image, kept);
    struct Case {
        uint8_t mount_type;
        uint32_t target;
    } cases[] = {{0, kept}, {1, image}, {2, image}, {3, kept}};
    for (const Case& c : cases) {
        APP_SetMountType(c.mount_type);
        EXPECT_EQ(APP_GetDeleteTargetCount(), c.target) << "mount type " << int(c.mount_type);
    }
}

TEST_F(AppDeleteTarget, WithoutACurrentImageAMountedMediumHasNoTarget) {
    // No card went in: the file server has no current object, and says so.
    uint32_t image = 0;
    ASSERT_NE(FILE_CTRL_GetCurrentObjectID(1, &image), FILE_CTRL_OK);
    APP_SetMountType(1);
    EXPECT_EQ(APP_GetDeleteTargetCount(), 0u);
    APP_SetMountType(0);
    uint32_t kept = 0;
    ASSERT_EQ(FILE_CTRL_GetCurrentObjectID(8, &kept), FILE_CTRL_OK);
    EXPECT_EQ(APP_GetDeleteTargetCount(), kept);
    EXPECT_NE(kept, 0u);
}

}  // namespace
