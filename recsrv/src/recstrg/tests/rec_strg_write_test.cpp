// Capture storage on a card: a capture started and written through the file server, the
// file read back by the camera's parser and by outside readers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "app/mode/mode_ctrl.h"
#include "recsrv/src/recstrg/tests/rec_strg_rig.h"

using namespace strgtest;

namespace {

std::atomic<uint32_t> s_started_task{0};

// The mode controller hears that the task runs through the notice the program start installs.
TEST_F(CaptureStorage, TheTaskReportsItsStartThroughTheInstalledNotice) {
    s_started_task = 0;
    REC_STRG_SetTaskStartNotice([](uint32_t id) {
        s_started_task = id;
        return int32_t{0};
    });
    boot_storage("strg-notice");
    REC_STRG_SetTaskStartNotice(nullptr);
    if (HasFatalFailure()) return;
    EXPECT_EQ(s_started_task.load(), MODE_TASK_START_REC_STRG);
}

TEST_F(CaptureStorage, AShotIsWrittenAsTheFirstDcfFileThatOutsideReadersAndTheParserAccept) {
    FILE_REQUIRE_MTOOLS();
    boot_storage("strg-first");
    if (HasFatalFailure()) return;
    ASSERT_EQ(shot(1), 0);
    ASSERT_TRUE(wait_listed("X:/DCIM/100VXDCF/DSC00001.JPG")) << listing();
    std::vector<uint8_t> stored = card_file("DCIM/100VXDCF/DSC00001.JPG");
    ASSERT_GE(stored.size(), file_.size());
    EXPECT_TRUE(std::equal(file_.begin(), file_.end(), stored.begin()));

    STL_HeaderBlock block{0, 0, stored.data(), uint32_t(stored.size())};
    STL_ParseData pd{};
    STL_ResetParseData(&pd);
    EXPECT_EQ(STL_IFDParser(&block, &pd, EXIF_PARSE_NORMAL), STL_PARSE_OK);
    EXPECT_EQ(pd.thm_img.width, 160);

    ASSERT_EQ(shot(2), 0);
    ASSERT_TRUE(wait_listed("X:/DCIM/100VXDCF/DSC00002.JPG")) << listing();
    std::string out;
    EXPECT_EQ(fsck(&out), 0) << out;

    if (!have_tool("exiftool") || !have_tool("djpeg")) GTEST_SKIP() << "exiftool or djpeg is missing (scripts/setup.sh)";
    std::string path = testkit::root() + "/DSC00001.JPG";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(stored.data()), std::streamsize(stored.size()));
    std::string check = "exiftool -validate -warning -a '" + path + "' | grep -q 'Validate *: OK'";
    EXPECT_EQ(std::system(check.c_str()), 0);
    EXPECT_EQ(std::system(("djpeg '" + path + "' > /dev/null 2>&1").c_str()), 0);
}

TEST_F(CaptureStorage, AJpegBeyondItsPromisedSizeIsAnsweredButNeverWritten) {
    FILE_REQUIRE_MTOOLS();
    boot_storage("strg-limit");
    if (HasFatalFailure()) return;
    ASSERT_EQ(shot(3, 0x7FFFFFFF), 0);
    sys::sleep_ns(1000 * 1000000ll);
    EXPECT_EQ(listing().find("DSC00001.JPG"), std::string::npos) << listing();
    ASSERT_EQ(shot(4), 0);
    EXPECT_TRUE(wait_listed("X:/DCIM/100VXDCF/DSC00001.JPG")) << "the number of the refused image is taken again";
}

TEST_F(CaptureStorage, AFailedWriteLocksTheShutterUntilTheCardIsUnmountedAndLaterShotsAreNotWritten) {
    FILE_REQUIRE_MTOOLS();
    boot_storage("strg-fail");
    if (HasFatalFailure()) return;
    ASSERT_EQ(shot(5), 0);
    ASSERT_TRUE(wait_listed("X:/DCIM/100VXDCF/DSC00001.JPG")) << listing();
    EXPECT_EQ(SYS_RL_GetSharedStatus() & SYS_RLH_NO_WRITE, 0u);

    sim::cardslot_fail(CardKind::Vx, true, 0, 0xFFFFFFFFu, false, false);
    ASSERT_EQ(shot(6), 0);
    for (int i = 0; i < 100 && rec_strg_noWriteFlag == 0; ++i) sys::sleep_ns(50 * 1000000ll);
    sys::sleep_ns(200 * 1000000ll);
    EXPECT_EQ(rec_strg_noWriteFlag, 1u);
    EXPECT_EQ(rec_strg_errorWriteFlag, 1u);
    EXPECT_NE(SYS_RL_GetSharedStatus() & SYS_RLH_NO_WRITE, 0u) << "the shutter is locked";
    EXPECT_FALSE(REC_STRG_IsWriting());

    sim::cardslot_fail(CardKind::Vx, true, 0, 0, false, false);
    ASSERT_EQ(REC_STRG_UnmountNotify(), 0);
    sys::sleep_ns(3000 * 1000000ll);
    EXPECT_EQ(rec_strg_noWriteFlag, 0u) << "no reservation left and the hold time over";
    EXPECT_EQ(SYS_RL_GetSharedStatus() & SYS_RLH_NO_WRITE, 0u);
}

// Every part of a still the companion may hand over reaches the card whole: a JPEG from a
// start offset inside its area, a JPEG across its two areas, a RAW in two areas and its
// second part, an MPO beside its JPEG.
TEST_F(CaptureStorage, AStillIsWrittenWholeFromWhereverItsAreasHoldIt) {
    FILE_REQUIRE_MTOOLS();
    boot_storage("strg-parts");
    if (HasFatalFailure()) return;
    auto pattern = [](uint32_t size, uint32_t seed) {
        std::vector<uint8_t> b(size);
        for (uint32_t i = 0; i < size; ++i) b[i] = uint8_t((i * 131 + seed * 7) >> 3);
        return b;
    };
    auto prefix_equal = [](const std::vector<uint8_t>& stored, const std::vector<uint8_t>& data) {
        return stored.size() >= data.size() && std::equal(data.begin(), data.end(), stored.begin());
    };
    int number = 0;
    auto name = [&](const char* ext) {
        char text[64];
        std::snprintf(text, sizeof text, "DCIM/100VXDCF/DSC%05d.%s", number, ext);
        return std::string(text);
    };

    {   // a JPEG 0x123 bytes into its area
        SCOPED_TRACE("offset");
        SpoolHeader* h = fresh_header();
        ASSERT_EQ(start(h, REC_STRG_CAPT_NORMAL), 0);
        std::vector<uint8_t> jpeg = encode(h, 11);
        std::vector<uint8_t> room(0x123, 0xAA);
        room.insert(room.end(), jpeg.begin(), jpeg.end());
        h->jpegArea[0] = place(kDataAt, room, 0x100000);
        h->jpegOffset = 0x123;
        h->jpegTotal = uint32_t(jpeg.size());
        ASSERT_EQ(write(h), 0);
        ++number;
        ASSERT_TRUE(wait_listed("X:/" + name("JPG"))) << listing();
        EXPECT_TRUE(prefix_equal(card_file(name("JPG")), jpeg));
    }
    {   // a JPEG whose first area holds 5,000 bytes after its offset, the rest in the second
        SCOPED_TRACE("two areas");
        SpoolHeader* h = fresh_header();
        ASSERT_EQ(start(h, REC_STRG_CAPT_NORMAL), 0);
        std::vector<uint8_t> jpeg = encode(h, 12);
        ASSERT_GT(jpeg.size(), 5000u);
        std::vector<uint8_t> first(16, 0x55);
        first.insert(first.end(), jpeg.begin(), jpeg.begin() + 5000);
        std::vector<uint8_t> second(jpeg.begin() + 5000, jpeg.end());
        h->jpegArea[0] = place(kDataAt, first, uint32_t(first.size()));
        h->jpegArea[1] = place(0x300000, second, 0x100000);
        h->jpegOffset = 16;
        h->jpegTotal = uint32_t(jpeg.size());
        ASSERT_EQ(write(h), 0);
        ++number;
        ASSERT_TRUE(wait_listed("X:/" + name("JPG"))) << listing();
        EXPECT_TRUE(prefix_equal(card_file(name("JPG")), jpeg));
    }
    {   // a RAW: 40,000 bytes over its two areas from an offset, then 30,000 of its second part
        SCOPED_TRACE("raw");
        SpoolHeader* h = fresh_header();
        ASSERT_EQ(start(h, REC_STRG_CAPT_NORMAL), 0);
        std::vector<uint8_t> raw = pattern(70000, 3);
        std::vector<uint8_t> first(8, 0);
        first.insert(first.end(), raw.begin(), raw.begin() + 25000);
        std::vector<uint8_t> second(raw.begin() + 25000, raw.begin() + 40000);
        std::vector<uint8_t> tail(raw.begin() + 40000, raw.end());
        h->rawArea[0] = place(kDataAt, first, uint32_t(first.size()));
        h->rawArea[1] = place(0x300000, second, 0x100000);
        h->rawOffset = 8;
        h->rawFirstSize = 40000;
        h->rawSecond = place(0x500000, tail, uint32_t(tail.size()));
        ASSERT_EQ(write(h), 0);
        ++number;
        ASSERT_TRUE(wait_listed("X:/" + name("QRW"))) << listing();
        EXPECT_TRUE(prefix_equal(card_file(name("QRW")), raw));
    }
    {   // an MPO and the JPEG of the same shot: two files of one number
        SCOPED_TRACE("mpo");
        SpoolHeader* h = fresh_header();
        ASSERT_EQ(start(h, REC_STRG_CAPT_NORMAL), 0);
        std::vector<uint8_t> jpeg = encode(h, 13);
        std::vector<uint8_t> mpo = encode(h, 14);
        h->jpegArea[0] = place(kDataAt, jpeg, 0x100000);
        h->jpegTotal = uint32_t(jpeg.size());
        h->mpoArea[0] = place(0x300000, mpo, 0x100000);
        h->mpoTotal = uint32_t(mpo.size());
        ASSERT_EQ(write(h), 0);
        ++number;
        ASSERT_TRUE(wait_listed("X:/" + name("JPG"))) << listing();
        EXPECT_TRUE(prefix_equal(card_file(name("MPO")), mpo)) << listing();
        EXPECT_TRUE(prefix_equal(card_file(name("JPG")), jpeg));
    }
    std::string out;
    EXPECT_EQ(fsck(&out), 0) << out;
    EXPECT_EQ(rec_strg_noWriteFlag, 0u);
}

// A JPEG longer than the areas its header names, or than slot 0's primary limit, is
// answered without a write and without the card-error state: the next shot is written
// under the same number.
TEST_F(CaptureStorage, AnOversizedJpegIsRefusedWithoutLockingTheNextShot) {
    FILE_REQUIRE_MTOOLS();
    boot_storage("strg-oversize");
    if (HasFatalFailure()) return;
    ASSERT_EQ(shot(20, 0x200001), 0) << "one byte past the area";
    sys::sleep_ns(1000 * 1000000ll);
    EXPECT_EQ(listing().find("DSC0000"), std::string::npos) << listing();
    EXPECT_EQ(rec_strg_noWriteFlag, 0u);
    EXPECT_EQ(SYS_RL_GetSharedStatus() & SYS_RLH_NO_WRITE, 0u);

    SpoolHeader* h = fresh_header();
    ASSERT_EQ(start(h, REC_STRG_CAPT_NORMAL), 0);
    const uint32_t limit = h->primaryLimit[0];
    EXPECT_EQ(limit, 65626u + (6000000u - 65626u) * 12 / 10) << "the whole file's limit: the JPEG with its margin";
    EXPECT_EQ(h->thumbSize[0], 10831u);
    std::vector<uint8_t> big(limit + 1, 0x11);
    h->jpegArea[0] = place(kDataAt, big, uint32_t(big.size()));
    h->jpegTotal = limit + 1;  // within its area, one byte past the limit
    ASSERT_EQ(write(h), 0);
    sys::sleep_ns(1000 * 1000000ll);
    EXPECT_EQ(listing().find("DSC0000"), std::string::npos) << listing();
    EXPECT_EQ(rec_strg_noWriteFlag, 0u);
    ASSERT_EQ(shot(21), 0);
    EXPECT_TRUE(wait_listed("X:/DCIM/100VXDCF/DSC00001.JPG")) << listing();
    EXPECT_EQ(rec_strg_noWriteFlag, 0u);
    EXPECT_EQ(SYS_RL_GetSharedStatus() & SYS_RLH_NO_WRITE, 0u);
}

}  // namespace
