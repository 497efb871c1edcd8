/*
 * Checks how print jobs live in a drive's tables, with directory entries fed in by hand instead of
 * a card. The fixture registers one folder and its three objects, then sets up an empty client
 * list over its own arrays. Jobs reach the drive list in two ways: parsed text is attached to a
 * scanned folder, or a client list is edited and handed over with DFM_DpofUpdate. Edits to the
 * client list after that stay apart from the drive until the next update.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/stg/stg.h"
#include "fs/dfm/dfm_dpof.h"
#include "fs/dfm/dfm_table.h"
#include "platform/bkup/bkup.h"
#include "sim/testkit/testkit.h"

namespace {

// The entry is zeroed and one byte is held back, so a name that is too long is cut but still
// terminated.
DfmDirEntry file(const char* name) {
    DfmDirEntry e{};
    std::strncpy(e.name, name, sizeof(e.name) - 1);
    return e;
}

// A drive with folder 100VXDCF holding DSC00001.JPG, _DSC0002.JPG and DSC00003.JPG.
class PrintOrders : public ::testing::Test {
protected:
    // The order follows a real scan: the DCIM level comes first, so that folder 100 is known when
    // its entries arrive. Each level is closed by its End call before the next step.
    void SetUp() override {
        testkit::fresh_machine("dfm-dpof");
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        dfm_InitTables();
        DfmDirEntry dir = file("100VXDCF");
        dir.attr = DFM_ENTRY_ATTR_DIR;
        dfm_ScanDcimEntry(0, &dir);
        dfm_ScanDcimEnd(0);
        dfm_FolderScanBegin(0, 100);
        for (const char* n : {"DSC00001.JPG", "_DSC0002.JPG", "DSC00003.JPG"}) {
            DfmDirEntry e = file(n);
            dfm_FolderScanEntry(0, 100, &e);
        }
        dfm_FolderScanEnd(0, 100);
        DfmListParam param;
        // The list works in the fixture's own arrays, so it holds at most 32 jobs and must not
        // outlive the fixture.
        dfm_KeyListSetup(&client_, pool_, 32, sizeof(DfmDpofClientJob), records_, &param);
        dfm_KeyListInit(&param);
    }
    // Runs one operation on folder 100 of the client list and returns its result code. The drive's
    // list is not touched.
    uint32_t operate(uint8_t operation, uint16_t object, uint8_t quantity) {
        DfmDpofClientJob job{};
        job.quantity = quantity;
        DfmDpofListOp op{operation, 100, object, 0, &client_, &job};
        return DFM_DpofListOperation(&op);
    }
    DfmListHeader client_{};
    DfmListNode pool_[32];
    DfmDpofClientJob records_[32];
};

// Without a folder callback the parser accepts both jobs; the wrong prefix, "DSC0" against the
// card's "_DSC", only comes out when they are attached. The total counts prints, not jobs: one job
// of quantity 2 gives 2.
TEST_F(PrintOrders, ParsedJobsAttachWhenTheObjectAndItsPrefixMatch) {
    std::string text =
        "[HDR]\r\nGEN REV = 01.10\r\nGEN CRT = \"QIRU DSC/X\"\r\n"
        "\r\n[JOB]\r\nPRT PID = 001\r\nPRT TYP = STD\r\nPRT QTY = 002\r\nIMG FMT = EXIF2 -J\r\n"
        "<IMG SRC = \"../DCIM/100VXDCF/DSC00001.JPG\">\r\n"
        "\r\n[JOB]\r\nPRT PID = 002\r\nPRT TYP = STD\r\nIMG FMT = EXIF2 -J\r\n"
        "<IMG SRC = \"../DCIM/100VXDCF/DSC00002.JPG\">\r\n";  // the card has _DSC0002
    std::vector<DfmDpofInfoWork> parsed(DFM_DPOF_JOB_MAX);
    DfmDpofReadResult r = dfm_DpofParse(text.data(), nullptr, nullptr, parsed.data(), DFM_DPOF_JOB_MAX);
    ASSERT_EQ(r.accepted, 2);
    dfm_DpofAttachFolder(0, 100, parsed.data(), r.accepted);
    EXPECT_EQ(dfm_dpofHeader[0].used, 1);
    EXPECT_NE(dfm_mediaInfo[0].dpofStatus & DFM_DPOF_MISMATCH, 0);
    EXPECT_EQ(dfm_mediaInfo[0].dpoftotalNum, 2);
    DfmObjectId one{100, 1, 0}, two{100, 2, 0};
    uint8_t count = 0;
    ASSERT_EQ(DFM_DpofGetDpofCount(&one, &count), DFM_ERR_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(DFM_DpofGetDpofCount(&two, &count), DFM_ERR_NOT_OBJNO);
}

TEST_F(PrintOrders, ClientListsAreEditedComparedAndTakenBackIntoTheFile) {
    ASSERT_EQ(operate(DFM_DPOF_OP_ADD, 3, 12), DFM_ERR_OK);
    ASSERT_EQ(operate(DFM_DPOF_OP_ADD, 2, 1), DFM_ERR_OK);
    EXPECT_EQ(operate(DFM_DPOF_OP_ADD, 7, 1), DFM_ERR_NOT_KEYWORD);  // no such object
    DfmDpofClientJob* got = nullptr;
    // A get takes no job in: the pointer starts null and the operation sets it to the record
    // found.
    DfmDpofListOp get{DFM_DPOF_OP_GET, 100, 3, 0, &client_, nullptr};
    ASSERT_EQ(DFM_DpofListOperation(&get), DFM_ERR_OK);
    got = get.job;
    EXPECT_EQ(got->quantity, 9);  // 12 is stored as 9
    EXPECT_EQ(std::string(got->prefix, 4), "DSC0");
    uint16_t total = 0;
    DFM_DpofGetDpofTotalCount(&client_, &total);
    // 9 for object 3, after the cut from 12, plus 1 for object 2.
    EXPECT_EQ(total, 10);

    ASSERT_EQ(DFM_DpofUpdate(0, &client_), DFM_ERR_OK);
    EXPECT_NE(dfm_mediaInfo[0].dpofStatus & DFM_DPOF_DIRTY, 0);
    uint32_t equal = 0;
    ASSERT_EQ(DFM_DpofListCmp(0, &client_, &equal), DFM_ERR_OK);
    EXPECT_EQ(equal, 1u);
    // The drive list took its jobs at the update above, so this changes the client's side alone
    // and the two lists differ.
    ASSERT_EQ(operate(DFM_DPOF_OP_MODIFY, 2, 4), DFM_ERR_OK);  // one quantity differs
    ASSERT_EQ(DFM_DpofListCmp(0, &client_, &equal), DFM_ERR_OK);
    EXPECT_EQ(equal, 0u);
    EXPECT_EQ(operate(DFM_DPOF_OP_MODIFY, 1, 4), DFM_ERR_NOT_KEYWORD);
    EXPECT_EQ(operate(9, 1, 1), DFM_ERR_ARGUMENT);

    // The drive list as the file's text, and back.
    std::vector<char> buffer(DFM_WORK_BUF_SIZE);
    SysRtcDateTime now{2026, 1, 2, 3, 4, 5, 0};
    uint32_t n = dfm_DpofComposeDrive(0, DFM_DPOF_DATE_NONE, "CAM", &now, buffer.data());
    std::string text(buffer.data(), n);
    EXPECT_NE(text.find("../DCIM/100VXDCF/_DSC0002.JPG"), std::string::npos);
    EXPECT_NE(text.find("PRT QTY = 009"), std::string::npos);
    std::vector<DfmDpofInfoWork> parsed(DFM_DPOF_JOB_MAX);
    DfmDpofReadResult r = dfm_DpofParse(text.data(), nullptr, nullptr, parsed.data(), DFM_DPOF_JOB_MAX);
    ASSERT_EQ(r.accepted, 2);
    // Object 3 was added first, yet object 2 leads: the jobs are written in key order.
    EXPECT_EQ(parsed[0].keyword, dfm_MakeObjectId(100, 2));
    EXPECT_EQ(parsed[1].quantity, 9);

    // Get-list: the drive's jobs copied into another client list.
    DfmListHeader copy{};
    DfmListNode pool[8];
    DfmDpofClientJob records[8];
    ASSERT_EQ(dfm_DpofCopyToClient(0, &copy, pool, records, 8, &total), DFM_ERR_OK);
    // Still 9 + 1, because the later change to 4 never reached the drive.
    EXPECT_EQ(total, 10);
    EXPECT_EQ(copy.used, 2);
    ASSERT_EQ(operate(DFM_DPOF_OP_DELETE, 3, 0), DFM_ERR_OK);
    EXPECT_EQ(operate(DFM_DPOF_OP_DELETE, 3, 0), DFM_ERR_NOT_KEYWORD);
    uint16_t folder = 0, object = 0;
    // The folder is the upper 16 bits and the object the lower: 0x0065 is 101 and 0x0007 is 7.
    DFM_SplitKeyWord(0x00650007, &folder, &object);
    EXPECT_EQ(folder, 101);
    EXPECT_EQ(object, 7);
    DfmKeyWordParam kw{101, 7};
    EXPECT_EQ(DFM_DpofCreateKeyWord(&kw), 0x00650007u);
}

}  // namespace
