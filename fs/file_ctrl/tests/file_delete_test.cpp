// Deleting images end to end on a card image: one object with all its files, a list, a
// folder and a whole drive, what the filter spares (read-only files, directories, names
// outside the numbering), the print-order file written again, checked with mtools and
// fsck.fat.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fs/dfm/dfm.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img.h"
#include "fs/file_ctrl/tests/file_srv_fixture.h"

using namespace filetest;

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }


// A print-order file as a camera of this system writes it.
std::string mrk(const std::vector<std::string>& images) {
    std::string t = "[HDR]\r\nGEN REV = 01.10\r\nGEN CRT = \"QIRU DSC/X1\"\r\nGEN DTM = \r\n";
    int pid = 1;
    for (const std::string& image : images) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "\r\n[JOB]\r\nPRT PID = %03d\r\nPRT TYP = STD\r\nPRT QTY = 001\r\nIMG FMT = EXIF2 -J\r\n"
                      "<IMG SRC = \"../DCIM/%s\">\r\n",
                      pid++, image.c_str());
        t += line;
    }
    return t;
}
std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

using DeleteDone = Done<FileCtrlDone>;

class FileDelete : public FileSrvRig {
protected:
    // Posts the request and waits for its completion; the result.
    template <typename Req, typename Post>
    uint32_t run_delete(Req req, Post post) {
        int before = DeleteDone::count.load();
        req.callback = DeleteDone::callback;
        uint32_t id = 0;
        EXPECT_EQ(post(&req, &id), 0);
        EXPECT_TRUE(wait_count(DeleteDone::count, before + 1));
        EXPECT_EQ(DeleteDone::record.id, id);
        EXPECT_TRUE(settled());
        return DeleteDone::record.result;
    }
    uint32_t delete_one(uint32_t object) {
        return run_delete(FileCtrlDeleteOneReq{object, nullptr}, FILE_CTRL_DeleteOneImage);
    }
    uint32_t delete_folder(uint16_t folder) {
        return run_delete(FileCtrlDeleteFolderReq{0, folder, nullptr}, FILE_CTRL_DeleteFolderImage);
    }
    uint32_t delete_all() { return run_delete(FileCtrlDeleteAllReq{0, nullptr}, FILE_CTRL_DeleteAllImage); }
    void expect_clean() {
        std::string out;
        EXPECT_EQ(fsck(&out), 0) << out;
    }
};

TEST_F(FileDelete, OneObjectLosesItsJpegAndRawFilesAndItsPrintOrderAndNothingElse) {
    FILE_REQUIRE_MTOOLS();
    boot("fd-one", CardKind::Vx,
         {{"DCIM/100VXDCF/DSC00001.JPG"}, {"DCIM/100VXDCF/DSC00001.QRW"}, {"DCIM/100VXDCF/DSC00002.JPG"},
          {"DCIM/100VXDCF/ABCDEFGH.JPG"},
          {"MISC/AUTPRINT.MRK", bytes_of(mrk({"100VXDCF/DSC00001.JPG", "100VXDCF/DSC00002.JPG"}))}});
    if (HasFatalFailure()) return;
    EXPECT_EQ(delete_one(vx_object(100, 1)), 0u);
    std::string files = listing();
    EXPECT_FALSE(has(files, "DSC00001.JPG")) << files;
    EXPECT_FALSE(has(files, "DSC00001.QRW")) << files;
    EXPECT_TRUE(has(files, "DSC00002.JPG")) << files;
    EXPECT_TRUE(has(files, "ABCDEFGH.JPG")) << files;
    std::vector<uint8_t> order = card_file("MISC/AUTPRINT.MRK");
    std::string text(order.begin(), order.end());
    EXPECT_FALSE(has(text, "DSC00001.JPG")) << text;
    EXPECT_TRUE(has(text, "DSC00002.JPG")) << text;
    uint32_t current = 0;
    EXPECT_EQ(FILE_CTRL_GetCurrentObjectID(1, &current), 0);
    EXPECT_EQ(current, vx_object(100, 2)) << "the play position moves to the object that is left";
    expect_clean();
    EXPECT_NE(delete_one(vx_object(100, 1)), 0u) << "an object that is gone";
}

TEST_F(FileDelete, AProtectedObjectAnswersThirteenAndKeepsItsFiles) {
    FILE_REQUIRE_MTOOLS();
    boot("fd-protected", CardKind::Vx,
         {read_only({"DCIM/100VXDCF/DSC00001.JPG"}), read_only({"DCIM/100VXDCF/DSC00001.QRW"}),
          {"DCIM/100VXDCF/DSC00002.JPG"}});
    if (HasFatalFailure()) return;
    EXPECT_EQ(delete_one(vx_object(100, 1)), 13u);
    std::string files = listing();
    EXPECT_TRUE(has(files, "DSC00001.JPG")) << files;
    EXPECT_TRUE(has(files, "DSC00001.QRW")) << files;
    EXPECT_TRUE(has(files, "DSC00002.JPG")) << files;
    EXPECT_EQ(delete_one(0x7FFFFFFF), 3u) << "an object number of no drive";
    expect_clean();
}

TEST_F(FileDelete, AFolderKeepsForeignNamesDirectoriesAndReadOnlyFiles) {
    FILE_REQUIRE_MTOOLS();
    boot("fd-folder", CardKind::Vx,
         {{"DCIM/100VXDCF/DSC00001.JPG"}, {"DCIM/100VXDCF/DSC00002.JPG"}, {"DCIM/100VXDCF/DSC00002.QRW"},
          read_only({"DCIM/100VXDCF/DSC00003.JPG"}), {"DCIM/100VXDCF/ABCDEFGH.JPG"},
          {"DCIM/101VXDCF/DSC00004.JPG"}},
         {"DCIM/100VXDCF/DIRX1234"});
    if (HasFatalFailure()) return;
    EXPECT_EQ(delete_folder(100), 0u);
    std::string files = listing();
    EXPECT_FALSE(has(files, "DSC00001.JPG")) << files;
    EXPECT_FALSE(has(files, "DSC00002")) << files;
    EXPECT_TRUE(has(files, "DSC00003.JPG")) << files;
    EXPECT_TRUE(has(files, "ABCDEFGH.JPG")) << files;
    EXPECT_TRUE(has(files, "100VXDCF/DIRX1234")) << files;
    EXPECT_TRUE(has(files, "101VXDCF/DSC00004.JPG")) << files;
    expect_clean();
}

TEST_F(FileDelete, AllOfADriveGoesOnPastAFolderThatKeepsAProtectedFile) {
    FILE_REQUIRE_MTOOLS();
    boot("fd-all", CardKind::Vx,
         {read_only({"DCIM/100VXDCF/DSC00001.JPG"}), {"DCIM/100VXDCF/DSC00002.JPG"},
          {"DCIM/101VXDCF/DSC00003.JPG"}, {"DCIM/101VXDCF/DSC00003.QRW"}, {"DCIM/102VXDCF/DSC00004.JPG"}});
    if (HasFatalFailure()) return;
    EXPECT_EQ(delete_all(), 0u);
    std::string files = listing();
    EXPECT_TRUE(has(files, "100VXDCF/DSC00001.JPG")) << files;
    EXPECT_FALSE(has(files, "DSC00002.JPG")) << files;
    EXPECT_FALSE(has(files, "101VXDCF")) << files;
    EXPECT_FALSE(has(files, "102VXDCF")) << files;
    uint32_t current = 0;
    EXPECT_EQ(FILE_CTRL_GetCurrentObjectID(1, &current), 0);
    EXPECT_EQ(current, vx_object(100, 1)) << "the protected image is what is left to play";
    expect_clean();

    // Nothing left to delete in the other folders: a second pass keeps the protected one.
    EXPECT_EQ(delete_all(), 0u);
    EXPECT_TRUE(has(listing(), "100VXDCF/DSC00001.JPG"));
}

TEST_F(FileDelete, AllOfADriveWithoutFoldersEndsAtOnceAndAListDeletesEachObject) {
    FILE_REQUIRE_MTOOLS();
    boot("fd-list", CardKind::Vx,
         {{"DCIM/100VXDCF/DSC00001.JPG"}, {"DCIM/100VXDCF/DSC00002.JPG"}, {"DCIM/100VXDCF/DSC00003.JPG"}});
    if (HasFatalFailure()) return;
    DfmListHeader list{};
    DfmListNode pool[8];
    uint32_t data[8];
    DfmListParam p{&list, pool, 8, sizeof(uint32_t), data};
    ASSERT_EQ(DFM_ListCreate(&p), DFM_ERR_OK);
    uint32_t empty = 0;
    EXPECT_EQ(run_delete(FileCtrlDeleteMultiReq{&list, nullptr}, FILE_CTRL_DeleteMultiImage), 3u)
        << "an empty list";
    for (uint16_t file : {uint16_t(3), uint16_t(1)}) ASSERT_EQ(DFM_ListAdd(&list, vx_object(100, file), &empty), DFM_ERR_OK);
    EXPECT_EQ(run_delete(FileCtrlDeleteMultiReq{&list, nullptr}, FILE_CTRL_DeleteMultiImage), 0u);
    std::string files = listing();
    EXPECT_FALSE(has(files, "DSC00001.JPG")) << files;
    EXPECT_TRUE(has(files, "DSC00002.JPG")) << files;
    EXPECT_FALSE(has(files, "DSC00003.JPG")) << files;

    EXPECT_EQ(delete_all(), 0u);
    EXPECT_FALSE(has(listing(), "100VXDCF")) << listing();
    EXPECT_EQ(delete_all(), 0u) << "a drive without folders";
    expect_clean();
}

// The card's AV index as a recorder: the stills the file server takes out of it.
std::mutex g_removed_lock;
std::vector<std::pair<uint16_t, uint16_t>> g_removed;
uint32_t record_removal(uint16_t folder, uint16_t file) {
    std::lock_guard<std::mutex> hold(g_removed_lock);
    g_removed.emplace_back(folder, file);
    return 0;
}
const FileCtrlAviIndex kRecorder = {nullptr, nullptr, nullptr, record_removal};
std::vector<std::pair<uint16_t, uint16_t>> take_removed() {
    std::lock_guard<std::mutex> hold(g_removed_lock);
    std::vector<std::pair<uint16_t, uint16_t>> out;
    out.swap(g_removed);
    return out;
}

// Whatever the kind of deletion, every still whose files went leaves the card's AV index,
// and a protected one stays in it.
TEST_F(FileDelete, EveryDeletedStillLeavesTheCardsIndexAndAProtectedOneStays) {
    FILE_REQUIRE_MTOOLS();
    boot("fd-index", CardKind::Vx,
         {{"DCIM/100VXDCF/DSC00001.JPG"}, {"DCIM/100VXDCF/DSC00002.JPG"}, {"DCIM/100VXDCF/DSC00002.QRW"},
          read_only({"DCIM/100VXDCF/DSC00003.JPG"}), {"DCIM/101VXDCF/DSC00004.JPG"},
          {"DCIM/102VXDCF/DSC00005.JPG"}, {"DCIM/102VXDCF/DSC00006.JPG"}});
    if (HasFatalFailure()) return;
    FILE_CTRL_SetAviIndex(&kRecorder);
    using Removed = std::vector<std::pair<uint16_t, uint16_t>>;
    EXPECT_EQ(delete_one(vx_object(102, 6)), 0u);
    EXPECT_EQ(take_removed(), (Removed{{102, 6}}));
    EXPECT_EQ(delete_folder(100), 0u);
    EXPECT_EQ(take_removed(), (Removed{{100, 1}, {100, 2}}));
    EXPECT_EQ(delete_all(), 0u);
    EXPECT_EQ(take_removed(), (Removed{{101, 4}, {102, 5}}));
    FILE_CTRL_SetAviIndex(nullptr);
    std::string files = listing();
    EXPECT_TRUE(has(files, "100VXDCF/DSC00003.JPG")) << files;
    EXPECT_FALSE(has(files, "DSC00004")) << files;
    EXPECT_FALSE(has(files, "DSC00005")) << files;
    expect_clean();
}

// A cancel that comes while an object's files are being removed cannot bring them back: the
// deletion answers the cancel, and the file list has let the removed object go with them.
TEST_F(FileDelete, ACancelledDeletionLeavesTheFileListAsTheCardIs) {
    FILE_REQUIRE_MTOOLS();
    boot("fd-cancel", CardKind::Vx,
         {{"DCIM/100VXDCF/DSC00001.JPG"}, {"DCIM/100VXDCF/DSC00001.QRW"}, {"DCIM/100VXDCF/DSC00002.JPG"},
          {"DCIM/101VXDCF/DSC00003.JPG"}, {"DCIM/102VXDCF/DSC00004.JPG"}});
    if (HasFatalFailure()) return;
    struct Case {
        const char* what;
        uint8_t kind;
        uint32_t object;  // the object that goes first
        uint32_t folders;  // folders left on the drive afterwards
    };
    // The drive-wide deletion is cancelled in its first folder: that folder stays, empty.
    const Case cases[] = {{"one image", 1, vx_object(100, 1), 3}, {"all images", 4, vx_object(100, 2), 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int before = DeleteDone::count.load();
        uint32_t id = 0;
        ASSERT_TRUE(hold_task());
        FileCtrlDeleteOneReq one{c.object, DeleteDone::callback};
        FileCtrlDeleteAllReq all{0, DeleteDone::callback};
        int32_t posted = c.kind == 1 ? FILE_CTRL_DeleteOneImage(&one, &id) : FILE_CTRL_DeleteAllImage(&all, &id);
        int32_t cancelled = FILE_CTRL_CancelOperate(id);
        release_task();
        ASSERT_EQ(posted, 0);
        ASSERT_EQ(cancelled, 0);
        ASSERT_TRUE(wait_count(DeleteDone::count, before + 1));
        ASSERT_TRUE(settled());
        EXPECT_EQ(DeleteDone::record.id, id);
        EXPECT_EQ(DeleteDone::record.result, uint32_t(FILE_CTRL_ERR_CANCEL));
        std::string files = listing();
        std::string name = "DSC0000" + std::to_string(file_img_ObjectFile(c.object));
        EXPECT_FALSE(has(files, name)) << files;
        uint8_t status = 9;
        EXPECT_EQ(FILE_CTRL_GetObjectStatus(c.object, &status), 0);
        EXPECT_EQ(status, 0) << "the file list knows the removed object no more";
        FileCtrlDriveInfo info{};
        ASSERT_EQ(FILE_CTRL_GetDriveInfo(0, &info), 0);
        EXPECT_EQ(info.totalFolderNum, c.folders) << files;
    }
    FileCtrlDriveInfo info{};
    ASSERT_EQ(FILE_CTRL_GetDriveInfo(0, &info), 0);
    EXPECT_EQ(info.totalFileNum, 2u) << "101-0003 and 102-0004 are left";
    EXPECT_TRUE(has(listing(), "101VXDCF/DSC00003.JPG"));
    expect_clean();
}

}  // namespace
