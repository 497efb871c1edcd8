// Still-image writes end to end: a write record in configuration area 3 becomes a padded
// DCF file on the card image, in folders made on demand, read back by the outside tools.
#include <gtest/gtest.h>

#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/tests/file_srv_fixture.h"
#include "sim/dmac/dmac.h"

using namespace filetest;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The bytes after the last FFD9 of a file.
bool tail_is_ff(const std::vector<uint8_t>& file, size_t data) {
    // A file no longer than `data` passes at once, so the length of the padding needs a size check
    // of its own beside this one.
    for (size_t i = data; i < file.size(); ++i)
        if (file[i] != 0xFF) return false;
    return true;
}

class FileWrite : public FileSrvRig {};

TEST_F(FileWrite, AnEmptySdCardGetsTheFileAndItsFoldersAndTheSecondNumber) {
    FILE_REQUIRE_MTOOLS();
    boot("fw-empty", CardKind::Sd);
    if (HasFatalFailure()) return;
    WriteRecord rec = make_jpeg_record(5000, 7);
    WriteOutcome first = write_new(rec.header);
    // Drive 1 is 0x08000000, folder 100 shifted by 14 is 0x190000 and the file number is 1, which
    // together make 0x08190001.
    EXPECT_EQ(first.object, 0x08190001u);
    EXPECT_EQ(first.done.result, 0u);
    EXPECT_EQ(first.done.object, 0x08190001u) << "the completion echoes drive 1, folder 100, file 1";

    WriteRecord rec2 = make_jpeg_record(9000, 8);
    WriteOutcome second = write_new(rec2.header);
    EXPECT_EQ(second.done.result, 0u);
    EXPECT_EQ(second.done.object, 0x08190002u);

    std::string files = listing();
    EXPECT_TRUE(contains(files, "X:/DCIM/100VXDCF/DSC00001.JPG")) << files;
    EXPECT_TRUE(contains(files, "X:/DCIM/100VXDCF/DSC00002.JPG")) << files;
    EXPECT_TRUE(contains(files, "X:/MP_ROOT/100MNV01")) << files;
    EXPECT_TRUE(contains(files, "X:/MISC")) << files;
    EXPECT_FALSE(contains(files, "ROVAROZ.CFG")) << files;
    std::string out;
    EXPECT_EQ(fsck(&out), 0) << out;

    std::vector<uint8_t> one = card_file("DCIM/100VXDCF/DSC00001.JPG");
    // 5000 bytes and the 9000 of the second picture both fit in one unit of 32 KiB, so both files
    // come out at 0x8000.
    ASSERT_EQ(one.size(), 0x8000u);
    EXPECT_TRUE(std::equal(rec.jpeg.begin(), rec.jpeg.end(), one.begin()));
    EXPECT_TRUE(tail_is_ff(one, rec.jpeg.size()));
    std::vector<uint8_t> two = card_file("DCIM/100VXDCF/DSC00002.JPG");
    ASSERT_EQ(two.size(), 0x8000u);
    EXPECT_TRUE(std::equal(rec2.jpeg.begin(), rec2.jpeg.end(), two.begin()));
}

TEST_F(FileWrite, EveryFileIsPaddedToThirtyTwoKibibytesAndNeverToAMebibyte) {
    FILE_REQUIRE_MTOOLS();
    boot("fw-pad", CardKind::Sd);
    if (HasFatalFailure()) return;
    struct Case {
        uint32_t encoded;
        uint32_t file;
    };
    // 0x7FF0 gains 16 bytes. 0xFC000 would round up to 0x100000, a whole mebibyte, and so gets
    // 0x8000 more; 0x100000 is already there and gets the same. 0x8000 is a full unit and needs no
    // padding.
    const Case cases[] = {{0x7FF0, 0x8000}, {0xFC000, 0x108000}, {0x100000, 0x108000}, {0x8000, 0x8000}};
    uint32_t n = 0;
    for (const Case& c : cases) {
        WriteRecord rec = make_jpeg_record(c.encoded, c.encoded);
        WriteOutcome w = write_new(rec.header);
        ASSERT_EQ(w.done.result, 0u) << std::hex << c.encoded;
        char name[64];
        // The card starts empty and each write takes the next number, so the count of writes names
        // the file: the first is DSC00001.JPG.
        std::snprintf(name, sizeof name, "DCIM/100VXDCF/DSC%05u.JPG", ++n);
        std::vector<uint8_t> file = card_file(name);
        EXPECT_EQ(file.size(), c.file) << std::hex << c.encoded << " " << name << "\n" << listing();
        EXPECT_EQ(file.size() % 0x8000, 0u);
        EXPECT_NE(file.size() % 0x100000, 0u);
        // The size check above does not stop the test, and comparing a shorter file would read
        // past its end.
        if (file.size() < c.encoded) continue;
        EXPECT_TRUE(std::equal(rec.jpeg.begin(), rec.jpeg.end(), file.begin())) << std::hex << c.encoded;
        EXPECT_TRUE(tail_is_ff(file, c.encoded)) << std::hex << c.encoded;
    }
    std::string out;
    EXPECT_EQ(fsck(&out), 0) << out;
}

// A controller that fails the padding fill costs the processor the work, not the picture:
// the file is written whole with its 0xFF padding, both after the data in its own buffer
// and in the extra 32 KiB of a file that would end on a mebibyte.
TEST_F(FileWrite, AFailingPaddingFillStillWritesThePaddedFile) {
    FILE_REQUIRE_MTOOLS();
    boot("fw-dmafail", CardKind::Sd);
    if (HasFatalFailure()) return;
    constexpr unsigned kFillChannel = 7;  // the fill's channel while no other fill runs
    struct Case {
        uint32_t encoded;
        uint32_t file;
    };
    // The cases differ in where the padding lies: 16 bytes behind the data, the extra 32 KiB
    // alone, and both together, where 0xFC000 gets 0x4000 up to the mebibyte and 0x8000 after it.
    const Case cases[] = {{0x7FF0, 0x8000}, {0x100000, 0x108000}, {0xFC000, 0x108000}};
    uint32_t n = 0;
    for (const Case& c : cases) {
        WriteRecord rec = make_jpeg_record(c.encoded, c.encoded + 1);
        // Set again for each case and ahead of the post, so that the fill of this very write meets
        // the failure.
        sim::dmac::fail_channel(kFillChannel);
        WriteOutcome w = write_new(rec.header);
        ASSERT_EQ(w.done.result, 0u) << std::hex << c.encoded;
        char name[64];
        std::snprintf(name, sizeof name, "DCIM/100VXDCF/DSC%05u.JPG", ++n);
        std::vector<uint8_t> file = card_file(name);
        // Fatal here, unlike in the test above, so the comparisons below stay within the file.
        ASSERT_EQ(file.size(), c.file) << std::hex << c.encoded << "\n" << listing();
        EXPECT_TRUE(std::equal(rec.jpeg.begin(), rec.jpeg.end(), file.begin())) << std::hex << c.encoded;
        EXPECT_TRUE(tail_is_ff(file, c.encoded)) << std::hex << c.encoded;
    }
    std::string out;
    EXPECT_EQ(fsck(&out), 0) << out;
}

TEST_F(FileWrite, AfterFile9999TheNextFolderIsMade) {
    FILE_REQUIRE_MTOOLS();
    // The one seeded file holds the last number of folder 100, which leaves no number there for
    // the next picture.
    boot("fw-9999", CardKind::Sd, {{"DCIM/100VXDCF/DSC09999.JPG", 0x8000}}, {"MP_ROOT/100MNV01"});
    if (HasFatalFailure()) return;
    WriteRecord rec = make_jpeg_record(3000);
    WriteOutcome w = write_new(rec.header);
    EXPECT_EQ(w.done.result, 0u);
    // 101 shifted by 14 is 0x194000, so the number expected is 0x08194001: the folder goes up by
    // one and the file number starts again at 1.
    EXPECT_EQ(w.done.object, 0x08000000u | (101u << 14) | 1u);
    std::string files = listing();
    EXPECT_TRUE(contains(files, "X:/DCIM/101VXDCF/DSC00001.JPG")) << files;
    std::string out;
    EXPECT_EQ(fsck(&out), 0) << out;
}

TEST_F(FileWrite, AFullFolder999TakesNoWriteAndLeavesNothingRemaining) {
    FILE_REQUIRE_MTOOLS();
    boot("fw-999", CardKind::Sd, {{"DCIM/999VXDCF/DSC09999.JPG", 0x8000}}, {"MP_ROOT/100MNV01"});
    if (HasFatalFailure()) return;
    // A start value other than 0, so the 0 expected below must have been stored by the call.
    uint32_t remain = 77;
    EXPECT_EQ(FILE_CTRL_GetRemain(1, &remain), 0);
    EXPECT_EQ(remain, 0u);
    FileCtrlDateTime date{};
    uint32_t object = 0;
    EXPECT_NE(FILE_CTRL_GetNewObjectID(1, &date, &object), 0);
    std::string before = listing();
    WriteRecord rec = make_jpeg_record(3000);
    // No new number is to be had, so the request is built by hand with the number of the seeded
    // file, 0x08F9E70F; write_new() would return before posting.
    FileCtrlWriteImageReq req{0x08000000u | (999u << 14) | 9999u, rec.header, Done<FileCtrlObjectDone>::callback};
    int count = Done<FileCtrlObjectDone>::count.load();
    uint32_t id = 0;
    // The post itself has to be accepted. The listing is compared only after the completion, when
    // the server has dealt with the request.
    ASSERT_EQ(FILE_CTRL_WriteImage(&req, &id), 0);
    ASSERT_TRUE(wait_count(Done<FileCtrlObjectDone>::count, count + 1));
    EXPECT_EQ(listing(), before) << "nothing is written";
}

TEST_F(FileWrite, AHeaderThatPointsOutsideItsAreaIsRefusedAndWritesNothing) {
    FILE_REQUIRE_MTOOLS();
    boot("fw-bad", CardKind::Sd);
    if (HasFatalFailure()) return;
    struct Case {
        const char* what;
        void (*spoil)(SpoolHeader*);
    };
    // Each entry spoils one field of a record that is otherwise good, so a refusal can be traced
    // to that field. In the first, the area is 0x110000 bytes long and the total becomes 0x110001.
    const Case cases[] = {
        {"total beyond the area", [](SpoolHeader* h) { h->jpegTotal = h->jpegArea[0].size + 1; }},
        {"area beyond area 3", [](SpoolHeader* h) { h->jpegArea[0].size = 0x7FFFFFFF; }},
        {"logical twin elsewhere", [](SpoolHeader* h) { h->jpegArea[0].logical += 0x1000; }},
        {"offset beyond the area", [](SpoolHeader* h) { h->jpegOffset = h->jpegArea[0].size + 4; }},
        {"physical outside area 3", [](SpoolHeader* h) { h->jpegArea[0].physical = 0x80001000; }},
    };
    for (const Case& c : cases) {
        WriteRecord r = make_jpeg_record(5000);
        c.spoil(r.header);
        WriteOutcome w = write_new(r.header);
        // The refusal has to come through the completion: a post that failed would leave 0xDEAD
        // here instead.
        EXPECT_EQ(w.done.result, FILE_CTRL_ERR_PARAM) << c.what;
        // Hands the number back after each refusal, so that the good write at the end can still
        // become DSC00001.JPG.
        if (w.object != 0) FILE_CTRL_CancelLastObjectID(1, w.object);
    }
    std::string files = listing();
    // Looks for the extension alone, so folders made on the way do not count as a written picture.
    EXPECT_FALSE(contains(files, ".JPG")) << files;
    WriteRecord rec = make_jpeg_record(5000);
    WriteOutcome good = write_new(rec.header);
    EXPECT_EQ(good.done.result, 0u);
    EXPECT_TRUE(contains(listing(), "X:/DCIM/100VXDCF/DSC00001.JPG")) << listing();
}

// A picture larger than 32 blocks of 1 MiB can describe is cut at the block list's
// limit: the file holds the first 32 MiB of the data, unpadded as it ends on a block.
TEST_F(FileWrite, DataBeyondThirtyTwoBlocksIsCutAtTheThirtySecond) {
    FILE_REQUIRE_MTOOLS();
    boot("fw-cut", CardKind::Sd);
    if (HasFatalFailure()) return;
    // 4096 bytes more than 32 blocks hold. The record's room grows with it, to 0x2100000 + 0x10000
    // bytes, so the header itself stays valid.
    constexpr uint32_t kSize = 32 * 0x100000 + 0x1000;
    WriteRecord rec = make_jpeg_record(kSize, 5);
    WriteOutcome w = write_new(rec.header);
    EXPECT_EQ(w.done.result, 0u);
    std::vector<uint8_t> file = card_file("DCIM/100VXDCF/DSC00001.JPG");
    ASSERT_EQ(file.size(), 32u * 0x100000) << listing();
    // Runs over the file's length, not the picture's: the last 4096 bytes, with the end marker,
    // are not in the file.
    EXPECT_TRUE(std::equal(file.begin(), file.end(), rec.jpeg.begin()));
    std::string out;
    EXPECT_EQ(fsck(&out), 0) << out;
}

// An object whose files are written (state 2) takes no second file of a kind it has:
// the write answers 0 and the card keeps the first file; a kind it lacks is written
// beside it.
TEST_F(FileWrite, AnObjectAlreadyWrittenTakesOnlyAKindItLacks) {
    FILE_REQUIRE_MTOOLS();
    boot("fw-again", CardKind::Sd);
    if (HasFatalFailure()) return;
    WriteRecord rec = make_jpeg_record(5000, 3);
    WriteOutcome first = write_new(rec.header);
    ASSERT_EQ(first.done.result, 0u);
    std::vector<uint8_t> before = card_file("DCIM/100VXDCF/DSC00001.JPG");

    // write_new() would take a fresh number, so this posts under the first object's number, in the
    // header as well as in the request. It returns a value, which rules out the fatal checks of
    // gtest; after a timeout the test goes on with the last record.
    auto write_again = [&](const SpoolHeader* header) {
        const_cast<SpoolHeader*>(header)->object = first.object;
        int count = Done<FileCtrlObjectDone>::count.load();
        FileCtrlWriteImageReq req{first.object, header, Done<FileCtrlObjectDone>::callback};
        uint32_t id = 0;
        EXPECT_EQ(FILE_CTRL_WriteImage(&req, &id), 0);
        EXPECT_TRUE(wait_count(Done<FileCtrlObjectDone>::count, count + 1));
        return Done<FileCtrlObjectDone>::record;
    };
    WriteRecord other = make_jpeg_record(9000, 4);
    FileCtrlObjectDone again = write_again(other.header);
    EXPECT_EQ(again.result, 0u);
    // Both pictures pad to 0x8000 bytes, so the size would not show an overwrite; the whole
    // content is compared.
    EXPECT_EQ(card_file("DCIM/100VXDCF/DSC00001.JPG"), before) << "the JPEG is kept";

    // The same data as a RAW file only: the object has no RAW yet.
    WriteRecord raw = make_jpeg_record(7000, 6);
    SpoolHeader* h = raw.header;
    // The area and the total are copied to the RAW fields before the JPEG ones are cleared, as
    // both are taken from there.
    h->rawArea[0] = h->jpegArea[0];
    h->rawOffset = 0;
    h->rawFirstSize = h->jpegTotal;
    h->jpegArea[0] = SpoolArea{};
    h->jpegTotal = 0;
    FileCtrlObjectDone with_raw = write_again(h);
    EXPECT_EQ(with_raw.result, 0u);
    std::vector<uint8_t> qrw = card_file("DCIM/100VXDCF/DSC00001.QRW");
    ASSERT_EQ(qrw.size(), 0x8000u) << listing();
    EXPECT_TRUE(std::equal(raw.jpeg.begin(), raw.jpeg.end(), qrw.begin()));
    EXPECT_EQ(card_file("DCIM/100VXDCF/DSC00001.JPG"), before);
    std::string out;
    EXPECT_EQ(fsck(&out), 0) << out;
}

}  // namespace
