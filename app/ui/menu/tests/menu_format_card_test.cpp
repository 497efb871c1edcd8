// FORMAT from the menu on a card: the menu's format model asks the media server, which
// formats through the file server; the card image is checked with the independent tools.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "app/extif/extif_defs.h"
#include "app/sys/sys_tasks.h"
#include "app/ui/menu/tests/menu_models_fixture.h"
#include "fs/dfm/dfm.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/tests/file_srv_boot.h"
#include "fs/file_ctrl/tests/file_srv_fixture.h"
#include "fs/fmgr/fmgr.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/bkup/bkup.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/testkit.h"

namespace {

using apptest::settle;
using menutest::kEntry;

// The media server's format entry as the program start installs it.
std::atomic<MprsrvFormatDone> g_done{nullptr};
void format_answered(const void* completion) {
    MprsrvFormatDone done = g_done.exchange(nullptr);
    if (done != nullptr) done(static_cast<int32_t>(static_cast<const FileCtrlDone*>(completion)->result));
}
int32_t format_medium(uint8_t mount_type, MprsrvFormatDone done) {
    g_done.store(done);
    FileCtrlDriveReq request{mount_type == 2 ? 1u : 0u, format_answered};
    uint32_t id = 0;
    return FILE_CTRL_FormatMedia(&request, &id) == FILE_CTRL_OK ? 0 : 1;
}

// The card's FAT volume as an image of its own (fsck.fat reads whole images): the first
// partition of the card's MBR, or the card itself when it starts with a boot sector.
struct Volume {
    std::string path;
    uint64_t offset = 0;
};
Volume volume_of(const std::string& image) {
    std::ifstream in(image, std::ios::binary);
    std::vector<uint8_t> mbr(512);
    in.read(reinterpret_cast<char*>(mbr.data()), 512);
    auto u32 = [&](size_t at) {
        return uint32_t(mbr[at]) | uint32_t(mbr[at + 1]) << 8 | uint32_t(mbr[at + 2]) << 16 | uint32_t(mbr[at + 3]) << 24;
    };
    if ((mbr[11] | mbr[12] << 8) == 512) return {image, 0};
    uint64_t first = u32(446 + 8);
    uint64_t count = u32(446 + 12);
    std::vector<char> bytes(count * 512);
    in.seekg(std::streamoff(first * 512));
    in.read(bytes.data(), std::streamsize(bytes.size()));
    std::string view = image + ".vol";
    std::ofstream(view, std::ios::binary).write(bytes.data(), std::streamsize(in.gcount()));
    return {view, first * 512};
}

bool server_idle() { return file_ctrl_GetMainStatus() == FILE_MAIN_NML && file_ctrl_GetSubStatus() == FILE_SUB_IDLE; }

class MenuFormatCard : public menutest::MenuModels {
protected:
    void SetUp() override {
        MenuModels::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Bkup_write(0x01031000, uint32_t(0)), 0);
        extif_SetCallback(EXTIF_CMD_ID_DETECT_MEDIA, filetest::companion_detect_media);
        extif_SetCallback(EXTIF_CMD_ID_MOUNT_MEDIA, filetest::companion_mount_media);
        MPRSRV_SetFileNotifyEntry(FILE_CTRL_SendEventNotifyCb);
        MPRSRV_SetFormatEntry(format_medium);
        apptest::run_task(tsk_file_mgr);
        apptest::run_task(tsk_file_dfm);
        apptest::run_task(tsk_file);
        settle(200);
        FILE_CTRL_SetMp4FormatType(0);
    }
    void TearDown() override {
        MPRSRV_SetFormatEntry(nullptr);
        MenuModels::TearDown();
    }
    // A FAT16 card of 64 MiB with one folder and file in the Vexa Card slot, mounted.
    void insert_card(bool with_file = true) {
        image_ = fsystest::fat_image("card.img", 16, 64);
        std::string tree = testkit::root() + "/tree/DCIM/100VXDCF";
        std::filesystem::create_directories(tree);
        if (with_file) std::ofstream(tree + "/DSC00001.JPG") << "not a picture";
        std::string out;
        ASSERT_EQ(fsystest::run(fsystest::mtools(image_) + "mcopy -s -Q " + testkit::root() + "/tree/* x:/", &out), 0)
            << out;
        int before = filetest::detections();
        ASSERT_EQ(sim::cardslot_insert(sim::CardKind::Vx, "card.img"), "");
        for (int i = 0; i < 200 && filetest::detections() <= before; ++i) settle(10);
        FileCtrlNotifyMediaReq req{{1, 0}};
        uint32_t id = 0;
        ASSERT_EQ(FILE_CTRL_NotifyMedia(&req, &id), 0);
        for (int i = 0; i < 3000 && !server_idle(); ++i) settle(10);
        ASSERT_TRUE(server_idle());
        APP_SetMountType(1);
    }
    std::string listing(uint64_t offset = 0) {
        std::string out;
        fsystest::run(fsystest::mtools(image_, offset) + "mdir -/ -b x:/", &out);
        return out;
    }
    std::string image_;
};

TEST_F(MenuFormatCard, FormatFromTheMenuLeavesAnEmptySoundCard) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "mcopy", "mdir", "fsck.fat");
    insert_card();
    ASSERT_NE(listing().find("DSC00001.JPG"), std::string::npos);
    open_setup_item(MENU_ITEM_ID_FORMAT);
    ASSERT_EQ(dispatch({3133}), 0);
    run();
    ASSERT_EQ(shown_dialog(), 1802);
    clear();
    accept_dialog();
    // The format runs in the file server's tasks; the menu shows the result dialog after it.
    for (int i = 0; i < 3000 && !saw(kEntry + 596); ++i) {
        settle(10);
        run();
    }
    EXPECT_TRUE(saw(4650));
    EXPECT_TRUE(saw(kEntry + 512));
    ASSERT_TRUE(saw(kEntry + 596));
    EXPECT_EQ(shown_dialog(), 1803);
    EXPECT_EQ(tabMenu_FmtMdl_GetResult(), 0);
    for (int i = 0; i < 3000 && !server_idle(); ++i) settle(10);
    sim::cardslot_remove(sim::CardKind::Vx);
    Volume volume = volume_of(image_);
    std::string out;
    EXPECT_EQ(fsystest::fsck(volume.path, false, &out), 0) << out;
    std::string files;
    EXPECT_EQ(fsystest::run(fsystest::mtools(image_, volume.offset) + "mdir -a x:", &files), 0) << files;
    EXPECT_EQ(files.find("DSC00001"), std::string::npos) << files;
    EXPECT_EQ(files.find("DCIM"), std::string::npos) << files;
}

// Layer 2 of SELECT_FOLDER: the assignment is answered by the file server while the menu
// waits, well inside the time-out.
TEST_F(MenuFormatCard, ChoosingAFolderOnLayerTwoWaitsForTheFileServersAnswer) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "mcopy");
    insert_card();
    ASSERT_EQ(MENU_TMenu_Layer2_InitializeSpecialItem(MENU_ITEM_ID_SELECT_FOLDER), 1);
    ASSERT_GE(MENU_TMenu_Layer2_GetItemCount(), 1);
    int64_t before = sys::monotonic_ns();
    EXPECT_EQ(menu_Layer2_SelectFolder(MENU_TMenu_Layer2_GetItem(0)), 1);
    EXPECT_LT((sys::monotonic_ns() - before) / 1000000, MENU_FOLDER_ASSIGN_TIMEOUT_MS);
    run();
    EXPECT_TRUE(saw(4656));  // the completion also reaches the menu as its scene event
}

TEST_F(MenuFormatCard, ANewFolderIsMadeAndItsDialogNamesIt) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "mcopy", "mdir");
    insert_card();
    open_setup_item(MENU_ITEM_ID_NEW_FOLDER);
    ASSERT_EQ(dispatch({3133}), 0);
    for (int i = 0; i < 500 && !saw(kEntry + 592); ++i) {
        settle(10);
        run();
    }
    EXPECT_TRUE(saw(kEntry + 525));
    EXPECT_TRUE(saw(kEntry + 526));
    EXPECT_TRUE(saw(4655));
    EXPECT_TRUE(saw(kEntry + 527));
    ASSERT_TRUE(saw(kEntry + 592));
    EXPECT_EQ(shown_dialog(), 1028);
    EXPECT_STREQ(menu_NewFolderItem_GetCreatedFolder()->name, "101VXDCF");
    for (int i = 0; i < 300 && !server_idle(); ++i) settle(10);
    sim::cardslot_remove(sim::CardKind::Vx);
    std::string files;
    EXPECT_EQ(fsystest::run(fsystest::mtools(image_) + "mdir -/ -b x:/DCIM", &files), 0) << files;
    EXPECT_NE(files.find("101VXDCF"), std::string::npos) << files;
}

// Choosing the folder-name form that is already set changes nothing and ends the model.
TEST_F(MenuFormatCard, TheFolderFormAlreadySetEndsTheModelUnchanged) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "mcopy");
    insert_card();
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_FOLDER_NAME, 1), 0);
    open_setup_item(MENU_ITEM_ID_FOLDER_NAME);
    ASSERT_EQ(dispatch({3133}), 0);  // layer 2 of the folder-name form
    run();
    ASSERT_TRUE(saw(kEntry + 503));
    ASSERT_EQ(MENU_TMenu_Layer2_GetCursor(), 0);  // the standard form, as set
    clear();
    ASSERT_EQ(dispatch({3133}), 0);
    run();
    EXPECT_TRUE(saw(kEntry + 550));
    EXPECT_TRUE(saw(kEntry + 551));
    EXPECT_TRUE(saw(kEntry + 552));  // 9101 leads to the model's result state
    EXPECT_TRUE(saw(kEntry + 502));  // and back to the list
    uint8_t form = 0;
    ASSERT_EQ(STG_GetValue(0, STG_PARAM_ID_FOLDER_NAME, &form), 0);
    EXPECT_EQ(form, 1);
}

TEST_F(MenuFormatCard, TheDateFolderFormIsSetThroughTheFileServer) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "mcopy");
    insert_card();
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_FOLDER_NAME, 1), 0);
    open_setup_item(MENU_ITEM_ID_FOLDER_NAME);
    ASSERT_EQ(dispatch({3133}), 0);
    run();
    ASSERT_EQ(MENU_TMenu_Layer2_SetPosition(1), 1);  // DATE
    clear();
    ASSERT_EQ(dispatch({3133}), 0);
    for (int i = 0; i < 300 && !saw(kEntry + 552); ++i) {
        settle(10);
        run();
    }
    EXPECT_TRUE(saw(4658));
    EXPECT_TRUE(saw(4656));
    EXPECT_TRUE(saw(kEntry + 552));
    uint8_t form = 0;
    ASSERT_EQ(STG_GetValue(0, STG_PARAM_ID_FOLDER_NAME, &form), 0);
    EXPECT_EQ(form, 2);
}

}  // namespace

namespace {

// The CEC list opens on a card with contents; otherwise the menu hands over to playback with
// the reason its invalid-operation dialog shows (11 no medium, 12 no contents, 13 unusable).
class MenuCecList : public MenuFormatCard {
protected:
    static bool mounted() {
        FileCtrlDriveInfo drive{};
        return FILE_CTRL_GetDriveInfo(0, &drive) == FILE_CTRL_OK && drive.mount == 1;
    }
    // card: 0 none, 1 empty, 2 with a file. The invalid-operation type the menu left, 0 when the
    // list opened.
    int32_t open_cec_menu(int card, uint16_t mount_state) {
        if (card != 0) insert_card(card == 2);
        APP_SetMountType(card != 0 ? 1 : 0);
        APP_SetMountState(mount_state);
        APP_SetInvalidityType(0);
        for (int i = 0; i < 300 && card != 0 && !mounted(); ++i) settle(10);
        APP_SetTransInfoMenu(MENU_TRANS_CEC);
        clear();
        enter(501);
        run();
        EXPECT_TRUE(saw(kEntry + 504));
        EXPECT_EQ(MENU_TMenu_GetType(), 1);
        int32_t type = APP_AdjustInvalidityType();
        EXPECT_EQ(APP_GetTopNextAppType() == 1, type != 0) << "playback shows why";
        return type;
    }
};

TEST_F(MenuCecList, WithoutACardPlaybackSaysThereIsNoMedium) { EXPECT_EQ(open_cec_menu(0, 0), 11); }

TEST_F(MenuCecList, OnAnEmptyCardPlaybackSaysThereIsNothingToPlay) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "mcopy");
    EXPECT_EQ(open_cec_menu(1, 0), 12);
}

TEST_F(MenuCecList, OnACardWithAFileTheListOpens) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "mcopy");
    EXPECT_EQ(open_cec_menu(2, 0), 0);
}

TEST_F(MenuCecList, OnACardItCannotUsePlaybackSaysSo) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "mcopy");
    EXPECT_EQ(open_cec_menu(2, 0x10), 13);  // another file system
}

TEST_F(MenuCecList, OnAReadOnlyCardWithAFileTheListOpens) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "mcopy");
    EXPECT_EQ(open_cec_menu(2, 0x8), 0);
}

}  // namespace
