// The mark-info dump: records built by hand (trailer, sizes, signed values, time, time
// code and user bits, entry lists, start points) and a journal listed with its details.
#include <string>
#include <vector>

#include "flashbackup/flashinfo/tests/flashinfo_machine.h"

namespace dump_test {

// Builds mark records byte by byte, runs them through CS_FlashAcsr::PrintMarkInfo with stdout
// captured, and compares the printed text and the return code. Record frames a payload with its
// times and trailer, Dump prints the result, and Be32 supplies the big-endian numbers that the
// records store. The expected texts are literal, so a changed blank or line order in the printer
// fails here. Only the last test needs a flash machine: it writes marks through an accessor and
// lists the journal they leave.
std::vector<uint8_t> Be32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}
// payload, the three times (the first one given, the others zero), the trailer; `claimed`
// replaces the true size in the trailer when not 0.
std::vector<uint8_t> Record(uint32_t kind, std::vector<uint8_t> payload, std::vector<uint8_t> time = {},
                            uint32_t claimed = 0) {
    // One time takes nine bytes: two of zone, two of year, then month, day, hour, minute and
    // second. A missing or short `time` is padded with zeros.
    time.resize(9);
    payload.insert(payload.end(), time.begin(), time.end());
    payload.resize(payload.size() + 18);
    // The size counts the trailer's own 8 bytes, so an empty payload gives 9 + 18 + 8 = 35. The
    // kind goes in before the size, which puts them 8 and 4 bytes from the record's end.
    uint32_t size = static_cast<uint32_t>(payload.size()) + 8;
    for (uint8_t b : Be32(kind)) payload.push_back(b);
    for (uint8_t b : Be32(claimed != 0 ? claimed : size)) payload.push_back(b);
    return payload;
}
// A `size` of 0 hands in the vector's true length; another value lets a test contradict the
// trailer.
std::string Dump(const std::vector<uint8_t>& r, uint32_t* rc, uint32_t size = 0) {
    // gtest allows one stdout capture at a time, so each capture is closed here before the next
    // Dump opens its own.
    testing::internal::CaptureStdout();
    *rc = CS_FlashAcsr::PrintMarkInfo(size != 0 ? size : static_cast<uint32_t>(r.size()), r.data());
    return testing::internal::GetCapturedStdout();
}
const char kZeroTimes[] =
    "   orgPropFileModTime:   [   0] 0000.00.00 00:00:00\n"
    "   bckPropFileModTime:   [   0] 0000.00.00 00:00:00\n"
    "   thumbPictFileModTime: [   0] 0000.00.00 00:00:00\n";

TEST(MarkDump, APlainRecordPrintsItsTimesAndABadSizePrintsNothing) {
    uint32_t rc = 9;
    // time zone 540, 2010-03-04 05:06:07
    std::vector<uint8_t> init = Record(MARK_INIT_UNMOUNT, {}, {0x02, 0x1c, 0x07, 0xda, 3, 4, 5, 6, 7});
    // Zone bytes 0x02 0x1c make 540 and year bytes 0x07 0xda make 2010.
    EXPECT_EQ(Dump(init, &rc),
              "   orgPropFileModTime:   [ 540] 2010.03.04 05:06:07\n"
              "   bckPropFileModTime:   [   0] 0000.00.00 00:00:00\n"
              "   thumbPictFileModTime: [   0] 0000.00.00 00:00:00\n");
    EXPECT_EQ(rc, 0u);
    EXPECT_EQ(Dump(init, &rc, 34), "");
    EXPECT_EQ(rc, INT_ERCD_INVALID_PARAM) << "the trailer's size is not the one handed in";
    // The trailer is right this time (36 bytes), but this kind has no payload, so the extra byte
    // makes the data broken rather than the parameter invalid.
    std::vector<uint8_t> longer = Record(MARK_INIT_UNMOUNT, {0});
    EXPECT_EQ(Dump(longer, &rc), "");
    EXPECT_EQ(rc, INT_ERCD_DATA_BROKEN);
    // An unknown kind is no error: it prints nothing and still returns 0, as MARK_NULL does below.
    EXPECT_EQ(Dump(Record(0x9999, {}), &rc), "");
    EXPECT_EQ(rc, 0u);
    EXPECT_EQ(Dump(Record(MARK_NULL, {}), &rc), "");
    EXPECT_EQ(rc, 0u);
    // Four bytes cannot hold the 8-byte trailer.
    std::vector<uint8_t> tiny = {0, 0, 0, 4};
    EXPECT_EQ(CS_FlashAcsr::PrintMarkInfo(4, tiny.data()), INT_ERCD_INVALID_PARAM);
}

TEST(MarkDump, EntryIdsAreSignedAndListsAreCappedAtAHundred) {
    uint32_t rc = 9;
    EXPECT_EQ(Dump(Record(MARK_AVCHD_CONTENT_DELETE_START, {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 5}), &rc),
              std::string("   entryId:        {-1, 5}\n") + kZeroTimes);
    EXPECT_EQ(Dump(Record(MARK_DCF_CONTENT_DELETE_START, Be32(0)), &rc),
              std::string("   count:          0\n   ...\n") + kZeroTimes);
    // The record takes 4 + 101 * 8 + 35 = 847 bytes. The dump stops after 100 entries, prints 100
    // as the count and marks the cut with the dots; an empty list prints the dots too.
    std::vector<uint8_t> list = Be32(101);
    for (uint32_t i = 0; i < 101; ++i) {
        for (uint8_t b : Be32(i)) list.push_back(b);
        for (uint8_t b : Be32(0)) list.push_back(b);
    }
    std::vector<uint8_t> full = Record(MARK_M2PS_CONTENT_DELETE_START, list);
    ASSERT_EQ(full.size(), 847u);
    std::string out = Dump(full, &rc);
    EXPECT_EQ(rc, 0u);
    EXPECT_NE(out.find("   count:          100\n"), std::string::npos);
    EXPECT_NE(out.find("   [99] entryId:    {99, 0}\n   ...\n"), std::string::npos);
    EXPECT_EQ(out.find("[100]"), std::string::npos);
    // The stored count stays 101 while 100 entries remain. Record computes a fitting trailer, so
    // only the check of the count against the size can refuse it.
    list.resize(list.size() - 8);
    EXPECT_EQ(Dump(Record(MARK_M2PS_CONTENT_DELETE_START, list), &rc), "");
    EXPECT_EQ(rc, INT_ERCD_DATA_BROKEN) << "a size that does not match the stored count";
}

TEST(MarkDump, TimeCodesUserBitsAndAPathCutTo256) {
    std::string path(299, 'a');
    // The stored length of 300 includes the closing zero. The dump shows 256, that is 255 letters
    // and a terminator, but must still step over all 300 bytes to reach the fields behind the
    // path; the checks on the time code and procType would fail otherwise.
    std::vector<uint8_t> p = Be32(300);
    p.insert(p.end(), path.begin(), path.end());
    p.push_back(0);
    p.resize(p.size() + 9 + 9 + 4 + 8 + 1);
    // A valid flag and four bytes of time code, a valid flag and four bytes of user bits, the same
    // ten bytes again as zeros, then the frame count's flag and value: 25 bytes. The user bits
    // print one digit per half byte, high half first, so 0x12 gives 0x01,0x02.
    std::vector<uint8_t> tcub = {1, 0x80, 0, 0, 0, 1, 0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 9};
    p.insert(p.end(), tcub.begin(), tcub.end());
    for (uint8_t b : Be32(PROC_MOVIE2)) p.push_back(b);
    uint32_t rc = 9;
    std::string out = Dump(Record(MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED, p), &rc);
    ASSERT_EQ(rc, 0u);
    EXPECT_NE(out.find("   pathLength:     256\n   accessPath:     " + std::string(255, 'a') + "\n"),
              std::string::npos);
    EXPECT_NE(out.find("     firstFrameTC      :1,0,0,0,0,0,0,0,0,0,0,0,0,0\n"), std::string::npos);
    EXPECT_NE(out.find("     firstFrameUB      :0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08\n"), std::string::npos);
    EXPECT_NE(out.find("     frameCountValid   :1\n     frameCount        :9\n"), std::string::npos);
    EXPECT_NE(out.find("   procType:       PROC_MOVIE2[0x1]\n"), std::string::npos);
}

TEST(MarkDump, AStartPointPrintsOnFourLines) {
    std::vector<uint8_t> p = Be32(0xffff);
    p.resize(4 + 2 * 198);
    p[4 + 43] = 0xab;  // the first byte of No.0's AVCHD start point
    uint32_t rc = 9;
    std::string out = Dump(Record(MARK_BACKUP_START, p), &rc);
    ASSERT_EQ(rc, 0u);
    // The start point is 64 bytes, 16 to a line; z16 is 16 zero bytes as digits, and the first
    // line swaps two of its digits for ab.
    const std::string z16(32, '0'), cont = "\n                         0x";
    EXPECT_NE(out.find("     DubbingStartPoint:  0xab" + z16.substr(2) + cont + z16 + cont + z16 + cont + z16 + "\n"),
              std::string::npos);
    EXPECT_NE(out.find("   DifferenceDubbingInfo No.1:\n"), std::string::npos);
}

class MarkDumpList : public fitest::FlashInfoMachine {};

TEST_F(MarkDumpList, TheListPrintsEachRecordAfterItsHeader) {
    ASSERT_EQ(Open(0), 0u);
    FillGRec();
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    ASSERT_EQ(m_acsr->MarkDubbingStart(0, 0), 0u);
    ASSERT_EQ(m_acsr->MarkDubbingContentRegisterStart(0, 0), 0u);
    ASSERT_EQ(m_acsr->MarkDubbingBackupStart(false, CONTENT_TYPE_SD), 0u);
    ASSERT_EQ(m_acsr->MarkDubbingBackupEnd(), 0u);
    // Six records: the init unmount, the normal idle, the three dubbing starts and the idle that
    // the backup's end writes.
    uint32_t n = 0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(m_acsr->PrintMarkInfoList(10, 1, &n), 0u);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(n, 6u);
    EXPECT_NE(out.find("   avcHdState:            "), std::string::npos) << "the normal idle";
    EXPECT_NE(out.find("   avcHdState:           A"), std::string::npos) << "the dubbing idle, one blank fewer";
    EXPECT_NE(out.find("   LastFlag = "), std::string::npos);
    EXPECT_NE(out.find("     dcfContentCount:        3\n"), std::string::npos);
    size_t header = out.find("Type = MARK_DUBBING_BACKUP_START");
    ASSERT_NE(header, std::string::npos);
    EXPECT_LT(header, out.find("   LastFlag = "));
}

}  // namespace dump_test
