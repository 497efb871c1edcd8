// Protecting and unprotecting images end to end: the read-only bit of every file of the
// listed objects or of all image files of a drive, directories left alone, the progress of
// a drive-wide change, and what a deletion then spares.
#include <gtest/gtest.h>

#include <string>

#include "fs/dfm/dfm.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/tests/file_srv_fixture.h"

using namespace filetest;

namespace {

// An empty attribute text has no R either, so false alone does not prove that the file exists.
bool read_only_flag(const std::string& attrs) { return attrs.find('R') != std::string::npos; }

using AttrDone = Done<FileCtrlDone>;

// Each case compares two views of protection: the read-only bits on the card and the flag in the
// file list. Both must agree once a request has ended.
class FileProtect : public FileSrvRig {
protected:
    // Takes the request by value so that the shared callback can be filled in here, which is why
    // callers pass nullptr for it. The post itself must be accepted; what is returned is the
    // result that arrives later with the answer.
    template <typename Req, typename Post>
    uint32_t run_attr(Req req, Post post, uint32_t* id_out = nullptr) {
        // Read before posting: the answer may come before the post returns, and a count taken
        // afterwards would wait for one answer too many.
        int before = AttrDone::count.load();
        req.callback = AttrDone::callback;
        uint32_t id = 0;
        EXPECT_EQ(post(&req, &id), 0);
        if (id_out != nullptr) *id_out = id;
        EXPECT_TRUE(wait_count(AttrDone::count, before + 1));
        EXPECT_EQ(AttrDone::record.id, id);
        EXPECT_TRUE(settled());
        return AttrDone::record.result;
    }
    uint8_t protect_flag(uint32_t object) {
        // The file number is the low 14 bits and the folder the 12 bits above them; higher bits
        // are masked off. 0x04190001 gives folder 100, file 1.
        DfmObjectId o{uint16_t((object >> 14) & 0xFFF), uint16_t(object & 0x3FFF), 0};
        // 9 is neither flag value, so a lookup that writes nothing fails a comparison with 0 as
        // well as with 1.
        uint8_t p = 9;
        DFM_ObjGetObjectProtect(&o, &p);
        return p;
    }
};

TEST_F(FileProtect, UnprotectingAListClearsEveryFileOfItsObjectsAndNoDirectory) {
    FILE_REQUIRE_MTOOLS();
    boot("fp-list", CardKind::Vx,
         {read_only({"DCIM/100VXDCF/DSC00001.JPG"}), read_only({"DCIM/100VXDCF/DSC00001.QRW"}),
          read_only({"DCIM/100VXDCF/DSC00002.JPG"}), read_only({"DCIM/100VXDCF/DSC00003.JPG"})});
    // A fatal assertion in a helper returns from that helper only, so the case has to stop itself.
    if (HasFatalFailure()) return;
    std::string out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(image_) + "mattrib +r x:/DCIM/100VXDCF", &out), 0) << out;

    DfmListHeader list{};
    DfmListNode pool[4];
    uint8_t data[4];
    // Room for four entries with one data byte each; that byte is the protection wanted for the
    // entry's object.
    DfmListParam p{&list, pool, 4, 1, data};
    ASSERT_EQ(DFM_ListCreate(&p), DFM_ERR_OK);
    EXPECT_EQ(run_attr(FileCtrlSetAttrMultiReq{&list, nullptr}, FILE_CTRL_SetAttrMultiImage), 3u) << "an empty list";
    uint8_t off = 0;
    ASSERT_EQ(DFM_ListAdd(&list, vx_object(100, 2), &off), DFM_ERR_OK);
    ASSERT_EQ(DFM_ListAdd(&list, vx_object(100, 1), &off), DFM_ERR_OK);
    // No request has set this yet: the flag comes from the card's own bits, and the 0 expected
    // below is therefore a real change.
    EXPECT_EQ(protect_flag(vx_object(100, 1)), 1);
    EXPECT_EQ(run_attr(FileCtrlSetAttrMultiReq{&list, nullptr}, FILE_CTRL_SetAttrMultiImage), 0u);
    EXPECT_FALSE(read_only_flag(attributes("DCIM/100VXDCF/DSC00001.JPG")));
    EXPECT_FALSE(read_only_flag(attributes("DCIM/100VXDCF/DSC00001.QRW")));
    EXPECT_FALSE(read_only_flag(attributes("DCIM/100VXDCF/DSC00002.JPG")));
    EXPECT_TRUE(read_only_flag(attributes("DCIM/100VXDCF/DSC00003.JPG"))) << "not listed";
    EXPECT_EQ(protect_flag(vx_object(100, 1)), 0);
    EXPECT_EQ(protect_flag(vx_object(100, 3)), 1);

    // A byte other than 0 or 1 is refused by the change itself.
    uint8_t bad = 7;
    ASSERT_EQ(DFM_ListMod(&list, vx_object(100, 1), &bad), DFM_ERR_OK);
    EXPECT_EQ(run_attr(FileCtrlSetAttrMultiReq{&list, nullptr}, FILE_CTRL_SetAttrMultiImage), 3u);
    std::string fsck_out;
    EXPECT_EQ(fsck(&fsck_out), 0) << fsck_out;
}

// Six files make four objects: DSC00003's JPG and QRW share one, and ABCDEFGH.JPG has no number
// and counts for none.
TEST_F(FileProtect, ProtectingADriveCountsItsObjectsOverThreeFoldersAndDeletionSparesThem) {
    FILE_REQUIRE_MTOOLS();
    boot("fp-all", CardKind::Vx,
         {{"DCIM/100VXDCF/DSC00001.JPG"}, {"DCIM/100VXDCF/DSC00002.JPG"}, {"DCIM/101VXDCF/DSC00003.JPG"},
          {"DCIM/101VXDCF/DSC00003.QRW"}, {"DCIM/102VXDCF/DSC00004.JPG"}, {"DCIM/102VXDCF/ABCDEFGH.JPG"}});
    if (HasFatalFailure()) return;
    uint32_t id = 0;
    FileCtrlSetAttrAllReq no_drive{2, 1, 0, AttrDone::callback};
    // Drive 2 is refused by the call itself, so there is no answer to wait for and run_attr, which
    // expects an accepted post, does not fit.
    EXPECT_EQ(FILE_CTRL_SetAttrAllImage(&no_drive, &id), 3);
    EXPECT_EQ(run_attr(FileCtrlSetAttrAllReq{0, 1, 0, nullptr}, FILE_CTRL_SetAttrAllImage, &id), 0u);
    uint32_t done = 0, total = 0;
    file_ctrl_GetProgressCounts(&done, &total);
    EXPECT_EQ(total, 4u) << "the drive's objects";
    EXPECT_GE(done, 4u);
    for (const char* f : {"DCIM/100VXDCF/DSC00001.JPG", "DCIM/100VXDCF/DSC00002.JPG", "DCIM/101VXDCF/DSC00003.JPG",
                          "DCIM/101VXDCF/DSC00003.QRW", "DCIM/102VXDCF/DSC00004.JPG"}) {
        EXPECT_TRUE(read_only_flag(attributes(f))) << f;
    }
    EXPECT_FALSE(read_only_flag(attributes("DCIM/102VXDCF/ABCDEFGH.JPG"))) << "outside the numbering";
    EXPECT_FALSE(read_only_flag(attributes("DCIM/101VXDCF"))) << "a directory";
    EXPECT_EQ(protect_flag(vx_object(102, 4)), 1);

    int before = AttrDone::count.load();
    FileCtrlDeleteOneReq del{vx_object(101, 3), AttrDone::callback};
    ASSERT_EQ(FILE_CTRL_DeleteOneImage(&del, &id), 0);
    ASSERT_TRUE(wait_count(AttrDone::count, before + 1));
    // The deletion is accepted when posted; the refusal of the protected object comes as the
    // answer's result.
    EXPECT_EQ(AttrDone::record.result, 13u);

    // The second field is the wanted protection: 1 set it above, 0 clears it here.
    EXPECT_EQ(run_attr(FileCtrlSetAttrAllReq{0, 0, 0, nullptr}, FILE_CTRL_SetAttrAllImage), 0u);
    EXPECT_FALSE(read_only_flag(attributes("DCIM/101VXDCF/DSC00003.QRW")));
    EXPECT_EQ(protect_flag(vx_object(101, 3)), 0);
    std::string fsck_out;
    EXPECT_EQ(fsck(&fsck_out), 0) << fsck_out;
}

// A cancel that comes while a folder's files are being made read-only stops the change
// after that folder, and the file list's protection follows what the card got: the
// protected image is then refused by a deletion instead of losing its entry.
TEST_F(FileProtect, ACancelledProtectionLeavesTheFileListAsTheCardIs) {
    FILE_REQUIRE_MTOOLS();
    boot("fp-cancel", CardKind::Vx,
         {{"DCIM/100VXDCF/DSC00001.JPG"}, {"DCIM/100VXDCF/DSC00002.JPG"}, {"DCIM/101VXDCF/DSC00003.JPG"}});
    if (HasFatalFailure()) return;
    // run_attr cannot serve here, because the cancel has to be posted between the request and the
    // wait for its answer.
    int before = AttrDone::count.load();
    uint32_t id = 0;
    // With the task held, the change and its cancel are both posted before it goes on, so the
    // cancel cannot arrive after the whole drive is done.
    ASSERT_TRUE(hold_task());
    FileCtrlSetAttrAllReq all{0, 1, 0, AttrDone::callback};
    int32_t posted = FILE_CTRL_SetAttrAllImage(&all, &id);
    int32_t cancelled = FILE_CTRL_CancelOperate(id);
    // Released before the posts are checked, since a failing assertion would leave the case with
    // the task still held.
    release_task();
    ASSERT_EQ(posted, 0);
    ASSERT_EQ(cancelled, 0);
    ASSERT_TRUE(wait_count(AttrDone::count, before + 1));
    ASSERT_TRUE(settled());
    EXPECT_EQ(AttrDone::record.id, id);
    // The answer reports the cancel even though folder 100 was changed; nothing is rolled back, as
    // the checks below show.
    EXPECT_EQ(AttrDone::record.result, uint32_t(FILE_CTRL_ERR_CANCEL));
    EXPECT_TRUE(read_only_flag(attributes("DCIM/100VXDCF/DSC00001.JPG")));
    EXPECT_EQ(protect_flag(vx_object(100, 1)), 1);
    EXPECT_EQ(protect_flag(vx_object(100, 2)), 1);
    EXPECT_FALSE(read_only_flag(attributes("DCIM/101VXDCF/DSC00003.JPG"))) << "the next folder is not begun";
    EXPECT_EQ(protect_flag(vx_object(101, 3)), 0);

    before = AttrDone::count.load();
    FileCtrlDeleteOneReq del{vx_object(100, 1), AttrDone::callback};
    ASSERT_EQ(FILE_CTRL_DeleteOneImage(&del, &id), 0);
    ASSERT_TRUE(wait_count(AttrDone::count, before + 1));
    ASSERT_TRUE(settled());
    EXPECT_EQ(AttrDone::record.result, 13u);
    // The attribute text is empty for a missing file, so this shows that the picture is still on
    // the card.
    EXPECT_FALSE(attributes("DCIM/100VXDCF/DSC00001.JPG").empty());
    uint8_t status = 0;
    EXPECT_EQ(FILE_CTRL_GetObjectStatus(vx_object(100, 1), &status), 0);
    EXPECT_EQ(status, 2) << "still in the file list";
    std::string fsck_out;
    EXPECT_EQ(fsck(&fsck_out), 0) << fsck_out;
}

}  // namespace
