// Print orders on a card: the jobs a client sets are written to "/MISC/AUTPRINT.MRK" (the
// folder made when missing), read as text by the usual tools, read back by the next
// start, taken out with their objects, and released; files that do not match the card.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fs/dfm/dfm.h"
#include "fs/dfm/dfm_dpof.h"
#include "fs/dfm/dfm_table.h"
#include "fs/dfm/tests/dfm_card_fixture.h"
#include "fs/fmgr/fmgr.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/testkit.h"

using namespace dfmtest;

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace dfm_dpof_card_test {

namespace {

constexpr char kFile[] = "MISC/AUTPRINT.MRK";

// A print-order file as another camera of this system wrote it.
std::string mrk(const std::vector<std::pair<std::string, int>>& jobs, const char* creator = "QIRU DSC/X1") {
    std::string t = "[HDR]\r\nGEN REV = 01.10\r\nGEN CRT = \"" + std::string(creator) + "\"\r\nGEN DTM = \r\n";
    int pid = 1;
    for (const auto& j : jobs) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "\r\n[JOB]\r\nPRT PID = %03d\r\nPRT TYP = STD\r\nPRT QTY = %03d\r\nIMG FMT = EXIF2 -J\r\n"
                      "<IMG SRC = \"../DCIM/%s\">\r\n",
                      pid++, j.second, j.first.c_str());
        t += line;
    }
    return t;
}

class DfmDpofCard : public DfmCard {
protected:
    // A client's list over its own pools.
    DfmListHeader client_{};
    DfmListNode pool_[32];
    DfmDpofClientJob records_[32];

    DfmDpofListResult get_list() {
        int before = Done<DfmDpofListResult>::count.load();
        DfmDpofListParam p{};
        p.pool = pool_;
        p.records = records_;
        p.capacity = 32;
        p.drive = 0;
        p.callback = Done<DfmDpofListResult>::callback;
        uint32_t id = 0;
        EXPECT_EQ(DFM_DpofGetList(&p, &id), DFM_ERR_OK);
        EXPECT_TRUE(wait_count(Done<DfmDpofListResult>::count, before + 1));
        client_ = Done<DfmDpofListResult>::record.header;
        return Done<DfmDpofListResult>::record;
    }
    uint32_t add(uint16_t object, uint8_t quantity, DfmDate date = {}) {
        DfmDpofClientJob job{};
        job.quantity = quantity;
        job.year = date.year;
        job.month = date.month;
        job.day = date.day;
        DfmDpofListOp op{DFM_DPOF_OP_ADD, 100, object, 0, &client_, &job};
        return DFM_DpofListOperation(&op);
    }
    uint32_t write(uint8_t date_form) {
        int before = Done<DfmDpofDoneResult>::count.load();
        DfmDpofWriteParam p{0, date_form, Done<DfmDpofDoneResult>::callback};
        uint32_t id = 0;
        EXPECT_EQ(DFM_DpofWrite(&p, &id), DFM_ERR_OK);
        EXPECT_TRUE(wait_count(Done<DfmDpofDoneResult>::count, before + 1));
        EXPECT_EQ(Done<DfmDpofDoneResult>::record.operationId, id);
        return Done<DfmDpofDoneResult>::record.result;
    }
    uint32_t release() {
        int before = Done<DfmDpofDoneResult>::count.load();
        DfmDpofReleaseParam p{0, Done<DfmDpofDoneResult>::callback};
        uint32_t id = 0;
        EXPECT_EQ(DFM_DpofRelease(&p, &id), DFM_ERR_OK);
        EXPECT_TRUE(wait_count(Done<DfmDpofDoneResult>::count, before + 1));
        return Done<DfmDpofDoneResult>::record.result;
    }
    uint8_t quantity(uint16_t folder, uint16_t object) {
        DfmObjectId id{folder, object, 0};
        uint8_t q = 0;
        return DFM_DpofGetDpofCount(&id, &q) == DFM_ERR_OK ? q : 0;
    }
    uint32_t dcf_size() {
        FmgrDcfInfo info{};
        Fmgr_GetDcfInfo(FMGR_DRIVE_VX, &info);
        return info.dpof_size;
    }
};

const std::vector<CardFile> kStills = {{"DCIM/100VXDCF/DSC00001.JPG"},
                                       {"DCIM/100VXDCF/DSC00002.JPG"},
                                       {"DCIM/100VXDCF/_DSC0003.JPG"}};

TEST_F(DfmDpofCard, JobsGoToTheCardAsTextAndComeBackAtTheNextStart) {
    DFM_REQUIRE_MTOOLS();
    FSYS_REQUIRE_TOOLS("file");
    boot("dfm-dpof-roundtrip", kStills);
    ASSERT_EQ(start_dfm().result, DFM_ERR_OK);
    uint8_t misc = 9;
    DFM_GetMiscFolderStatus(0, &misc);
    EXPECT_EQ(misc, 0);
    DfmDpofListResult list = get_list();
    ASSERT_EQ(list.result, DFM_ERR_OK);
    EXPECT_EQ(list.total, 0);
    ASSERT_EQ(add(1, 2, {2009, 5, 21}), DFM_ERR_OK);
    ASSERT_EQ(add(3, 12), DFM_ERR_OK);  // stored as 9, with the object's own prefix
    EXPECT_EQ(add(4, 1), DFM_ERR_NOT_KEYWORD);
    ASSERT_EQ(DFM_DpofUpdate(0, &client_), DFM_ERR_OK);
    ASSERT_EQ(write(DFM_DPOF_DATE_DAY_FIRST), DFM_ERR_OK);
    EXPECT_EQ(dfm_mediaInfo[0].dpofStatus, DFM_DPOF_EXIST);
    DFM_GetMiscFolderStatus(0, &misc);
    EXPECT_EQ(misc, 2);  // the folder was made for the file
    std::string text = card_text(kFile);
    ASSERT_FALSE(text.empty()) << listing();
    EXPECT_EQ(text.rfind("[HDR]\r\nGEN REV = 01.10\r\nGEN CRT = \"QIRU DSC/", 0), 0u) << text;
    for (const char* line :
         {"\r\n\r\n[JOB]\r\nPRT PID = 001\r\nPRT TYP = STD\r\nPRT QTY = 002\r\nIMG FMT = EXIF2 -J\r\n"
          "<IMG SRC = \"../DCIM/100VXDCF/DSC00001.JPG\">\r\nCFG DSC = \"21.05.2009\" -ATR DTM\r\n",
          "PRT PID = 002\r\nPRT TYP = STD\r\nPRT QTY = 009\r\nIMG FMT = EXIF2 -J\r\n"
          "<IMG SRC = \"../DCIM/100VXDCF/_DSC0003.JPG\">\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(dcf_size(), text.size());
    // A tester's reader takes it as plain text with CR LF lines.
    std::string host = testkit::root() + "/AUTPRINT.MRK", out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(image_) + "mcopy -n x:/" + kFile + " " + host, &out), 0) << out;
    ASSERT_EQ(fsystest::run("file -b --mime-encoding " + host, &out), 0);
    EXPECT_EQ(out, "us-ascii\n");
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            EXPECT_EQ(text[i - 1], '\r') << i;
        }
    }
    // The next start reads the jobs back.
    ASSERT_EQ(start_dfm().result, DFM_ERR_OK);
    EXPECT_EQ(quantity(100, 1), 2);
    EXPECT_EQ(quantity(100, 3), 9);
    EXPECT_EQ(quantity(100, 2), 0);
    EXPECT_EQ(dfm_mediaInfo[0].dpoftotalNum, 11);
    list = get_list();
    EXPECT_EQ(list.total, 11);
    uint32_t equal = 0;
    ASSERT_EQ(DFM_DpofListCmp(0, &client_, &equal), DFM_ERR_OK);
    EXPECT_EQ(equal, 1u);
    // Deleting an object takes its job out; the next write leaves one job in the file.
    DfmObjectId one{100, 1, 0};
    ASSERT_EQ(DFM_ObjDeleteObject(&one), DFM_ERR_OK);
    EXPECT_EQ(quantity(100, 1), 0);
    EXPECT_NE(dfm_mediaInfo[0].dpofStatus & DFM_DPOF_DIRTY, 0);
    ASSERT_EQ(write(DFM_DPOF_DATE_NONE), DFM_ERR_OK);
    text = card_text(kFile);
    EXPECT_EQ(text.find("DSC00001.JPG"), std::string::npos);
    EXPECT_NE(text.find("PRT PID = 001\r\nPRT TYP = STD\r\nPRT QTY = 009"), std::string::npos) << text;
    // Released: the file is gone.
    ASSERT_EQ(release(), DFM_ERR_OK);
    EXPECT_EQ(dfm_mediaInfo[0].dpofStatus, 0);
    EXPECT_EQ(card_text(kFile), "");
    EXPECT_EQ(listing().find("AUTPRINT.MRK"), std::string::npos);
    EXPECT_EQ(dcf_size(), 0u);
    std::string check;
    EXPECT_EQ(fsystest::fsck(image_, false, &check), 0) << check;
}

TEST_F(DfmDpofCard, FilesThatDoNotMatchTheCardOrComeFromAnotherMaker) {
    DFM_REQUIRE_MTOOLS();
    boot("dfm-dpof-mismatch",
         kStills + std::vector<CardFile>{{"DCIM/100VXDCF/DSC00004.JPG"}});
    std::string path = fsystest::media("mrk.txt");
    struct Case {
        std::string text;
        uint8_t status;  // dpofStatus after the start
        std::vector<std::pair<uint16_t, uint8_t>> quantities;
    };
    const Case cases[] = {
        // "_DSC0003" is on the card, the file names "DSC00003": that job is refused.
        {mrk({{"100VXDCF/DSC00001.JPG", 3}, {"100VXDCF/DSC00003.JPG", 1}}), DFM_DPOF_EXIST | DFM_DPOF_MISMATCH,
         {{1, 3}, {3, 0}}},
        // Another folder suffix: refused while the file is read.
        {mrk({{"100ABCDE/DSC00001.JPG", 3}, {"100VXDCF/DSC00004.JPG", 5}}), DFM_DPOF_EXIST | DFM_DPOF_MISMATCH,
         {{1, 0}, {4, 5}}},
        // Another maker's file is not read at all.
        {mrk({{"100VXDCF/DSC00001.JPG", 3}}, "OTHER CAM"), DFM_DPOF_EXIST | DFM_DPOF_FOREIGN, {{1, 0}}},
        // A job of an object that is not there is dropped.
        {mrk({{"100VXDCF/DSC00009.JPG", 3}, {"100VXDCF/DSC00002.JPG", 1}}), DFM_DPOF_EXIST | DFM_DPOF_MISMATCH,
         {{2, 1}}},
        // No usable job at all: a folder the card does not have.
        {mrk({{"150VXDCF/DSC00001.JPG", 3}}), DFM_DPOF_EXIST | DFM_DPOF_NO_JOB, {{1, 0}}},
    };
    std::string out;
    ASSERT_EQ(on_card("mmd x:/MISC", &out), 0) << out;
    for (const Case& k : cases) {
        std::ofstream(path, std::ios::binary) << k.text;
        ASSERT_EQ(on_card("mcopy -o " + path + " x:/" + kFile, &out), 0) << out;
        ASSERT_EQ(start_dfm().result, DFM_ERR_OK);
        EXPECT_EQ(dfm_mediaInfo[0].dpofStatus, k.status) << k.text;
        for (const auto& q : k.quantities) EXPECT_EQ(quantity(100, q.first), q.second) << k.text;
    }
}

TEST_F(DfmDpofCard, ARestartAfterPicturesWentAwayMarksTheListForWriting) {
    DFM_REQUIRE_MTOOLS();
    boot("dfm-dpof-mode1", kStills);
    std::string path = fsystest::media("mrk.txt"), out;
    std::ofstream(path, std::ios::binary) << mrk({{"100VXDCF/DSC00001.JPG", 1}, {"100VXDCF/DSC00002.JPG", 2}});
    ASSERT_EQ(on_card("mmd x:/MISC", &out), 0) << out;
    ASSERT_EQ(on_card("mcopy " + path + " x:/" + kFile, &out), 0) << out;
    ASSERT_EQ(start_dfm(0, 1).result, DFM_ERR_OK);  // 0 jobs before, 2 after
    EXPECT_NE(dfm_mediaInfo[0].dpofStatus & DFM_DPOF_DIRTY, 0);
    ASSERT_EQ(start_dfm(0, 1).result, DFM_ERR_OK);  // 2 and 2
    EXPECT_EQ(dfm_mediaInfo[0].dpofStatus & DFM_DPOF_DIRTY, 0);
    FmgrPathParam gone{"A:/DCIM/100VXDCF/DSC00002.JPG", nullptr};
    ASSERT_EQ(Fmgr_Remove(&gone, nullptr), FMGR_OK);
    ASSERT_EQ(start_dfm(0, 1).result, DFM_ERR_OK);  // 2 and 1
    EXPECT_NE(dfm_mediaInfo[0].dpofStatus & DFM_DPOF_DIRTY, 0);
    EXPECT_EQ(quantity(100, 1), 1);
    // Written back, the file holds the one job left.
    ASSERT_EQ(write(DFM_DPOF_DATE_NONE), DFM_ERR_OK);
    std::string text = card_text(kFile);
    EXPECT_NE(text.find("DSC00001.JPG"), std::string::npos);
    EXPECT_EQ(text.find("DSC00002.JPG"), std::string::npos);
}

TEST_F(DfmDpofCard, AnEmptyListRemovesTheFileAndAReadOnlyFileIsLeftAlone) {
    DFM_REQUIRE_MTOOLS();
    boot("dfm-dpof-empty", kStills);
    std::string path = fsystest::media("mrk.txt"), out;
    std::ofstream(path, std::ios::binary) << mrk({{"100VXDCF/DSC00001.JPG", 1}});
    ASSERT_EQ(on_card("mmd x:/MISC", &out), 0) << out;
    ASSERT_EQ(on_card("mcopy " + path + " x:/" + kFile, &out), 0) << out;
    ASSERT_EQ(start_dfm().result, DFM_ERR_OK);
    get_list();
    DfmDpofListOp del{DFM_DPOF_OP_DELETE, 100, 1, 0, &client_, nullptr};
    ASSERT_EQ(DFM_DpofListOperation(&del), DFM_ERR_OK);
    ASSERT_EQ(DFM_DpofUpdate(0, &client_), DFM_ERR_OK);
    ASSERT_EQ(write(DFM_DPOF_DATE_NONE), DFM_ERR_OK);
    EXPECT_EQ(dfm_mediaInfo[0].dpofStatus, 0);
    EXPECT_EQ(card_text(kFile), "");
    // A read-only file is neither written nor removed.
    ASSERT_EQ(on_card("mcopy " + path + " x:/" + kFile, &out), 0) << out;
    ASSERT_EQ(on_card(std::string("mattrib +r x:/") + kFile, &out), 0) << out;
    ASSERT_EQ(start_dfm().result, DFM_ERR_OK);
    uint8_t protect = 0;
    DFM_DpofFileProtectInfo(0, &protect);
    EXPECT_EQ(protect, 1);
    get_list();
    ASSERT_EQ(add(2, 4), DFM_ERR_OK);
    ASSERT_EQ(DFM_DpofUpdate(0, &client_), DFM_ERR_OK);
    ASSERT_EQ(write(DFM_DPOF_DATE_NONE), DFM_ERR_OK);
    EXPECT_EQ(dfm_mediaInfo[0].dpofStatus & DFM_DPOF_DIRTY, 0);
    EXPECT_EQ(card_text(kFile), mrk({{"100VXDCF/DSC00001.JPG", 1}}));
}

TEST_F(DfmDpofCard, AFolderThatCannotBeMadeIsReportedAndTheJobsStayToBeWritten) {
    DFM_REQUIRE_MTOOLS();
    boot("dfm-dpof-wp", kStills);
    ASSERT_EQ(start_dfm().result, DFM_ERR_OK);
    get_list();
    ASSERT_EQ(add(1, 1), DFM_ERR_OK);
    ASSERT_EQ(DFM_DpofUpdate(0, &client_), DFM_ERR_OK);
    // Every write of the card fails: "/MISC" cannot be made.
    sim::cardslot_fail(sim::CardKind::Vx, true, 0, 0xffffffffu, false, false);
    uint32_t r = write(DFM_DPOF_DATE_NONE);
    EXPECT_NE(r, DFM_ERR_OK);
    EXPECT_TRUE(r == DFM_ERR_MEDIA || r == DFM_ERR_FMGR) << std::hex << r;
    EXPECT_NE(dfm_mediaInfo[0].dpofStatus & DFM_DPOF_DIRTY, 0);
    EXPECT_EQ(dfm_mediaInfo[0].miscStatus, 0);
    sim::cardslot_clear_faults(sim::CardKind::Vx);
    ASSERT_EQ(write(DFM_DPOF_DATE_NONE), DFM_ERR_OK);
    EXPECT_NE(card_text(kFile).find("DSC00001.JPG"), std::string::npos);
    // An emptied list whose file cannot be removed: reported, and still to be written.
    DfmDpofListOp del{DFM_DPOF_OP_DELETE, 100, 1, 0, &client_, nullptr};
    ASSERT_EQ(DFM_DpofListOperation(&del), DFM_ERR_OK);
    ASSERT_EQ(DFM_DpofUpdate(0, &client_), DFM_ERR_OK);
    sim::cardslot_fail(sim::CardKind::Vx, true, 0, 0xffffffffu, false, false);
    EXPECT_NE(write(DFM_DPOF_DATE_NONE), DFM_ERR_OK);
    EXPECT_NE(dfm_mediaInfo[0].dpofStatus & DFM_DPOF_DIRTY, 0);
    EXPECT_NE(card_text(kFile).find("DSC00001.JPG"), std::string::npos);  // what the error says
}

TEST_F(DfmDpofCard, ThePendingReadComesWithTheFirstListOrObjectRequest) {
    DFM_REQUIRE_MTOOLS();
    boot("dfm-dpof-lazy", kStills);
    std::string path = fsystest::media("mrk.txt"), out;
    std::ofstream(path, std::ios::binary) << mrk({{"100VXDCF/DSC00001.JPG", 2}, {"100VXDCF/DSC00003.JPG", 3}});
    ASSERT_EQ(on_card("mmd x:/MISC", &out), 0) << out;
    ASSERT_EQ(on_card("mcopy " + path + " x:/" + kFile, &out), 0) << out;
    ASSERT_EQ(start_dfm().result, DFM_ERR_OK);
    EXPECT_EQ(quantity(100, 1), 2);
    EXPECT_NE(dfm_mediaInfo[0].dpofStatus & DFM_DPOF_MISMATCH, 0);  // DSC00003 is _DSC0003 here
    // As after a fast start: the list is empty and the file still to be read.
    for (uint8_t mismatch : {uint8_t(0), DFM_DPOF_MISMATCH}) {
        dfm_DpofInitDrive(0);
        dfm_mediaInfo[0].dpofStatus = DFM_DPOF_EXIST | DFM_DPOF_LAZY | mismatch;
        DfmDpofListResult list = get_list();
        ASSERT_EQ(list.result, DFM_ERR_OK);
        EXPECT_EQ(dfm_mediaInfo[0].dpofStatus & DFM_DPOF_LAZY, 0);
        EXPECT_EQ(quantity(100, 1), 2);
        // With the file known not to match, each job is checked against the card's files.
        EXPECT_EQ(list.total, mismatch != 0 ? 2 : 5) << int(mismatch);
        EXPECT_EQ(quantity(100, 3), mismatch != 0 ? 0 : 3) << int(mismatch);
    }
}

}  // namespace

}  // namespace dfm_dpof_card_test
