// Print orders through the file server: the drive's list handed out, a client's jobs
// written back as "/MISC/AUTPRINT.MRK" with the capture dates read from the pictures when
// dates are imprinted, and a read-only print-order file refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/stg/stg.h"
#include "fs/dfm/dfm.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/tests/file_srv_fixture.h"
#include "fs/file_ctrl/tests/stl_fixture.h"

using namespace filetest;
using stlfix::Bytes;

namespace {

// A picture whose Exif names its capture date (empty: none).
Bytes dated_picture(const std::string& date) {
    // The capture date sits in a second directory, which the tag 0x8769 in the first one links to.
    // The 1 matches the place of exif in the list given to build_tiff, counted from zero, so the
    // two must stay in step.
    stlfix::Ifd ifd0, exif;
    ifd0.tags = {stlfix::ascii_tag(0x010f, "Maker"), stlfix::link_tag(0x8769, 1)};
    // Without a date the second directory still gets one tag, so the picture has an Exif block
    // that merely lacks the date. That is a different case from a picture with no Exif at all.
    if (!date.empty()) exif.tags = {stlfix::ascii_tag(0x9003, date)};
    else exif.tags = {stlfix::short_tag(0xa001, {1})};
    Bytes file = stlfix::cat({stlfix::soi(), stlfix::exif_app1(stlfix::build_tiff(false, {ifd0, exif})),
                              stlfix::baseline_tail(64, 48), Bytes(64, 0x11), Bytes{0xFF, 0xD9}});
    return file;
}

using OrderDone = Done<FileCtrlDone>;
using ListDone = Done<FileCtrlDpofListDone>;

// Tests call boot first, then get_list to fill list_, then add and update on that list.
// Completions arrive through static counters and records, so requests go one at a time, each
// waited for before the next.
class FileDpof : public FileSrvRig {
protected:
    // Requests carry this raw address and are answered later by callback, so the fixture owns the
    // list and keeps it in place for the whole test.
    std::unique_ptr<FileCtrlDpofList> list_ = std::make_unique<FileCtrlDpofList>();

    uint32_t get_list() {
        // The count is read before the request is posted. A callback that comes back before the
        // wait begins is then still seen: with 3 completions so far, the wait is for 4.
        int before = ListDone::count.load();
        FileCtrlGetDpofReq req{list_.get(), ListDone::callback, 0};
        uint32_t id = 0;
        EXPECT_EQ(FILE_CTRL_GetDpofList(&req, &id), 0);
        EXPECT_TRUE(wait_count(ListDone::count, before + 1));
        EXPECT_EQ(ListDone::record.list, list_.get());
        return ListDone::record.result;
    }
    // A date left at zero makes the job undated, which is what lets an update fill it in from the
    // picture.
    uint32_t add(uint16_t file, uint8_t quantity, uint16_t year = 0, uint8_t month = 0, uint8_t day = 0) {
        DfmDpofClientJob job{};
        job.quantity = quantity;
        job.year = year;
        job.month = month;
        job.day = day;
        return uint32_t(FILE_CTRL_OperateDpofList(DFM_DPOF_OP_ADD, &list_->header, vx_object(100, file), &job));
    }
    // Reads the job back out of list_, so it shows what an update changed in memory. The result
    // starts zeroed, so a field left unwritten reads as 0.
    DfmDpofClientJob job(uint16_t file) {
        DfmDpofClientJob out{};
        FILE_CTRL_OperateDpofList(DFM_DPOF_OP_GET, &list_->header, vx_object(100, file), &out);
        return out;
    }
    // Posts any request that ends in a FileCtrlDone. The callback is set here on the copy, which
    // is why callers pass null. The post itself must return 0; what comes back is the later result
    // from the callback, matched to the request by its id.
    template <typename Req, typename Post>
    uint32_t run(Req req, Post post) {
        int before = OrderDone::count.load();
        req.callback = OrderDone::callback;
        uint32_t id = 0;
        EXPECT_EQ(post(&req, &id), 0);
        EXPECT_TRUE(wait_count(OrderDone::count, before + 1));
        EXPECT_EQ(OrderDone::record.id, id);
        return OrderDone::record.result;
    }
    uint32_t update() { return run(FileCtrlUpdateDpofReq{list_.get(), 0, nullptr}, FILE_CTRL_UpdateDpofFile); }
    std::string order_file() {
        std::vector<uint8_t> b = card_file("MISC/AUTPRINT.MRK");
        return std::string(b.begin(), b.end());
    }
};

TEST(FileDpofDate, TheDateFieldsReadAtMostTheirDigits) {
    struct Case {
        const char* text;
        uint32_t n;
        uint16_t value;
    };
    // Reading stops at the first character that is not a digit or at the length given, so "7a"
    // gives 7 and ":0" gives 0. Six nines with a length of 6 count as five digits, 99999, which
    // kept in 16 bits is 34463.
    for (Case c : {Case{"2008:07:15", 4, 2008}, Case{"07:15", 2, 7}, Case{"15", 2, 15}, Case{"7a", 2, 7},
                   Case{":0", 2, 0}, Case{"", 4, 0}, Case{"999999", 6, uint16_t(99999)}}) {
        EXPECT_EQ(file_img_ParseDecimal(c.text, c.n), c.value) << c.text;
    }
}

TEST_F(FileDpof, WithDateImprintEveryUndatedJobTakesItsPicturesCaptureDate) {
    FILE_REQUIRE_MTOOLS();
    boot("fdp-dated", CardKind::Vx,
         {{"DCIM/100VXDCF/DSC00001.JPG", dated_picture("2008:07:15 10:20:30")},
          {"DCIM/100VXDCF/DSC00002.JPG", dated_picture("2009:01:02 03:04:05")},
          {"DCIM/100VXDCF/DSC00003.JPG", dated_picture("")}});
    // A fatal failure inside boot returns from boot alone, so the test has to stop itself here.
    if (HasFatalFailure()) return;
    ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_DPOF_DATE_IMPRINT, 16), 0);
    ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_DATETIME_FORMAT, 3), 0);
    ASSERT_NE(file_setting_GetDateImprint(), 0);

    ASSERT_EQ(get_list(), 0u);
    EXPECT_EQ(list_->count, 0u);
    EXPECT_EQ(update(), 0u) << "an empty list is written without reading a picture";

    ASSERT_EQ(add(1, 2), 0u);
    // The picture's own date is 2009:01:02, so a job wrongly dated from it would show 2009 and day
    // 2.
    ASSERT_EQ(add(2, 1, 2001, 2, 3), 0u);
    ASSERT_EQ(add(3, 1), 0u);
    EXPECT_EQ(update(), 0u);
    // The update writes the dates it read into the list as well as into the file, so the jobs are
    // fetched again.
    DfmDpofClientJob one = job(1);
    EXPECT_EQ(one.year, 2008);
    EXPECT_EQ(one.month, 7);
    EXPECT_EQ(one.day, 15);
    DfmDpofClientJob two = job(2);
    EXPECT_EQ(two.year, 2001) << "a dated job keeps its date";
    EXPECT_EQ(two.day, 3);
    EXPECT_EQ(job(3).day, 0) << "a picture without a capture date stays undated";
    std::string text = order_file();
    EXPECT_NE(text.find("DSC00001.JPG"), std::string::npos) << text;
    EXPECT_NE(text.find("2008"), std::string::npos) << text;
    EXPECT_NE(text.find("DSC00003.JPG"), std::string::npos) << text;

    // Starts at -1, so the 1 expected below must have been written by the call.
    int32_t same = -1;
    EXPECT_EQ(FILE_CTRL_CompareDPOFList(0, &list_->header, &same), 0);
    EXPECT_EQ(same, 1);
    std::string out;
    EXPECT_EQ(fsck(&out), 0) << out;
}

// The imprinted date is written in the camera's date format.
TEST_F(FileDpof, TheImprintedDateFollowsTheDateFormatSetting) {
    FILE_REQUIRE_MTOOLS();
    boot("fdp-form", CardKind::Vx, {{"DCIM/100VXDCF/DSC00001.JPG", dated_picture("2008:07:15 10:20:30")}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_DPOF_DATE_IMPRINT, 16), 0);
    ASSERT_EQ(get_list(), 0u);
    ASSERT_EQ(add(1, 1), 0u);
    struct Case {
        uint8_t format;  // year-month-day, month-day-year, day-month-year
        const char* date;
    };
    // The first update dates the job in list_, and the later passes start from that dated job.
    // What changes between them is the format alone: 1 puts the year first, 2 writes the month as
    // JUL, 3 puts the day first.
    for (Case c : {Case{1, "\"2008.07.15\" -ATR DTM"}, Case{2, "\"JUL.15.2008\" -ATR DTM"},
                   Case{3, "\"15.07.2008\" -ATR DTM"}}) {
        ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_DATETIME_FORMAT, c.format), 0);
        EXPECT_EQ(update(), 0u) << int(c.format);
        std::string text = order_file();
        EXPECT_NE(text.find(std::string("CFG DSC = ") + c.date), std::string::npos) << int(c.format) << "\n" << text;
    }
}

TEST_F(FileDpof, AReadOnlyPrintOrderFileRefusesUpdateAndReleaseWithThirteen) {
    FILE_REQUIRE_MTOOLS();
    // A header with no jobs in it. The text is kept so that the file can be compared with it after
    // both refusals.
    std::string mrk = "[HDR]\r\nGEN REV = 01.10\r\nGEN CRT = \"QIRU DSC/X1\"\r\nGEN DTM = \r\n";
    boot("fdp-ro", CardKind::Vx,
         {{"DCIM/100VXDCF/DSC00001.JPG", dated_picture("2008:07:15 10:20:30")},
          read_only({"MISC/AUTPRINT.MRK", std::vector<uint8_t>(mrk.begin(), mrk.end())})});
    if (HasFatalFailure()) return;
    ASSERT_EQ(get_list(), 0u);
    ASSERT_EQ(add(1, 1), 0u);
    uint8_t protect = 0;
    EXPECT_EQ(FILE_CTRL_GetDpofProtect(0, &protect), 0);
    EXPECT_EQ(protect, 1);
    EXPECT_EQ(update(), 13u);
    // Both refusals arrive as the callback's result; run has already checked that posting returned
    // 0.
    EXPECT_EQ(run(FileCtrlReleaseDpofReq{0, nullptr}, FILE_CTRL_ReleaseDpofFile), 13u);
    EXPECT_EQ(order_file(), mrk) << "the file is left as it was";
    // A missing list is refused by the call itself with 3, so there is no completion to wait for.
    FileCtrlUpdateDpofReq no_list{nullptr, 0, OrderDone::callback};
    uint32_t id = 0;
    EXPECT_EQ(FILE_CTRL_UpdateDpofFile(&no_list, &id), 3);
}

}  // namespace
