// The library's log, configuration, text routines and file naming without a medium, and its
// backup packs in a sector file of the simulated flash.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/CMN/mdv_mcmd.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/framework/ifo_framework.h"
#include "mpr/filter/copy/dub_progress.h"
#include "platform/bkup/bkup.h"

namespace {

// The log is process-wide: every case starts it empty, its error channel on as the program
// starts it (a case before in the process may have switched it).
class HdavcLog : public ::testing::Test {
protected:
    void SetUp() override {
        hdAvcIfo_Log::m_logCnt = 0;
        hdAvcIfo_Log::m_logErrCnt = 0;
        hdAvcIfo_Mon::Err().SetEnable(true);
    }
    // Shows bytes 4 to 11 of a record: two decimal numbers, then a two-byte and a four-byte value
    // in hex. The four bytes before them are left out of the text, and a GetLog result of 0 means
    // there is no such record.
    static std::string Record(UInt32 n) {
        UInt8 record[hdAvcIfo_Log::kRecordSize] = {};
        if (hdAvcIfo_Log::GetLog(n, record) == 0) return "<none>";
        char text[40];
        std::snprintf(text, sizeof text, "%u %u %02x%02x%02x%02x%02x%02x", record[4], record[5], record[6], record[7],
                      record[8], record[9], record[10], record[11]);
        return text;
    }
};

}  // namespace

TEST_F(HdavcLog, TheRingKeepsTheLast64InOrder) {
    // Six more events than the ring holds: numbers 0 to 5 are overwritten, so record 0 is event 6
    // and record 63 is event 69, 0x45. m_logCnt runs on to 70 while GetLogCount stops at 64.
    for (UInt16 i = 0; i < 70; ++i) hdAvcIfo_Log::LogEvent(i, i, 0, 0);
    EXPECT_EQ(hdAvcIfo_Log::GetLogCount(), 64u);
    EXPECT_EQ(hdAvcIfo_Log::m_logCnt, 70u);
    EXPECT_EQ(Record(0), "128 6 000600000000") << "the 7th record written";
    EXPECT_EQ(Record(63), "128 69 004500000000");
    EXPECT_EQ(Record(64), "<none>");
}

TEST_F(HdavcLog, ErrorsBannerUnlessSoftAndNameTheirFile) {
    testing::internal::CaptureStdout();
    hdAvcIfo_Log::LogError("./CMN/hdAvcIfo_File", 77, 0);
    EXPECT_EQ(hdAvcIfo_Log::GetLogCount(), 0u) << "code 0 writes nothing";
    hdAvcIfo_Log::LogError("./hdAvcIfo_Lib", 0x123, 0xa0f30001);
    std::string soft = testing::internal::GetCapturedStdout();
    EXPECT_EQ(soft.find("HD-AVC IFO ERROR"), std::string::npos) << soft;
    EXPECT_EQ(hdAvcIfo_Log::GetErrorCount(), 0u);
    EXPECT_EQ(Record(0), "255 64 0123a0f30001");

    testing::internal::CaptureStdout();
    hdAvcIfo_Log::LogError("./nowhere", 12, 0xa0810001);
    std::string banner = testing::internal::GetCapturedStdout();
    EXPECT_NE(banner.find("## HD-AVC IFO ERROR ##\r\n######################\r\nFILE : ./nowhere\r\nLINE : 12\r\n"
                          "ERR  : A0810001\r\n"),
              std::string::npos)
        << banner;
    EXPECT_EQ(hdAvcIfo_Log::GetErrorCount(), 1u);
    EXPECT_EQ(Record(1), "255 255 000ca0810001") << "a file not in the table";
    EXPECT_EQ(hdAvcIfo_Log::FileIndex("./IF/hdAvcIfo_Dubbing"), 76u);
}

TEST_F(HdavcLog, AfterAnErrorOnlyFailingCommandsAreKept) {
    // Before any error both the start and the successful end of a command are recorded, which
    // gives the first two records.
    hdAvcIfo_Log::LogCommandStart(255, 7, 0, 0);
    hdAvcIfo_Log::LogCommandEnd(7, 0);
    EXPECT_EQ(hdAvcIfo_Log::GetLogCount(), 2u);
    testing::internal::CaptureStdout();
    hdAvcIfo_Log::LogError("./hdAvcIfo", 1, 0xa0100006);
    // The error was record 2. This start and the successful end after it leave no trace, and only
    // the failing end becomes record 3, so the count is 4. Command 96 shows as 60 because the
    // output is in hex.
    hdAvcIfo_Log::LogCommandStart(0, 1, 2, 3);
    hdAvcIfo_Log::LogCommandEnd(96, 0);
    hdAvcIfo_Log::LogCommandEnd(96, 0xa0100001);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(hdAvcIfo_Log::GetLogCount(), 4u);
    EXPECT_EQ(Record(3), "1 255 0060a0100001");
    EXPECT_NE(out.find("##   CMD ID :       60  ##\r\n##   ERROR  : A0100001  ##"), std::string::npos) << out;
    EXPECT_EQ(hdAvcIfo_Log::GetErrorCount(), 1u) << "command banners do not count";
}

TEST_F(HdavcLog, DfsResultsMapOntoLibraryCodes) {
    // The second argument of the conversion is the code for results the mapping does not know:
    // 0xef00001 comes back as that 0xa0520001. A result of 0 stays 0 whatever is passed, and three
    // different results share 0xa0400001.
    const struct {
        UInt32 dfs, library;
    } cases[] = {{0, 0},
                 {0xe200001, 0xa0200001},
                 {0xe400002, 0xa0400001},
                 {0xef0000e, 0xa0400001},
                 {0xef0000f, 0xa0400001},
                 {0xe800006, 0xa0800001},
                 {0xe800007, 0xa0100006},
                 {0xef00010, 0xa0400002},
                 {0xef00001, 0xa0520001}};
    for (const auto& c : cases) EXPECT_EQ(hdAvcIfo_Log::ConvertDfsError(c.dfs, 0xa0520001), c.library) << std::hex << c.dfs;
}

TEST(HdavcConfig, DeviceTypesChooseNamingAlignmentAndSuffix) {
    // Type 7 stands for a value outside the known ones: it behaves like the hard disk, device 1
    // with suffix _HDD. The other types listed report their own number as the device.
    const struct {
        UInt32 type;
        bool ecma, privatePrefix;
        UInt32 defaultPackets, device;
        const char* suffix;
        const char* stream;
    } cases[] = {
        {0, true, false, 32, 0, "_DVD", "\\BDMV\\STREAM"},
        {1, false, false, 512, 1, "_HDD", "\\AVCHD\\BDMV\\STREAM"},
        {2, false, false, 512, 2, "_VX", "\\AVCHD\\BDMV\\STREAM"},
        {3, false, false, 512, 3, "_INT", "\\AVCHD\\BDMV\\STREAM"},
        {4, true, false, 32, 4, "_BD", "\\BDMV\\STREAM"},
        {5, false, true, 512, 5, "_MMC", "\\PRIVATE\\AVCHD\\BDMV\\STREAM"},
        {7, false, false, 512, 1, "_HDD", "\\AVCHD\\BDMV\\STREAM"},
    };
    for (const auto& c : cases) {
        hdAvcIfo_File file(c.type);
        hdAvcIfo_Config config(&file, c.type);
        EXPECT_EQ(config.IsEcmaFileName(), c.ecma) << c.type;
        EXPECT_EQ(config.IsPrivatePrefix(), c.privatePrefix) << c.type;
        EXPECT_EQ(config.GetDefaultAlignmentPacket(), c.defaultPackets) << c.type;
        // A source packet is 192 bytes, so 32 packets are 6144 bytes and 512 are 98304.
        EXPECT_EQ(config.GetDefaultAlignmentByte(), c.defaultPackets * 192) << c.type;
        EXPECT_EQ(config.GetRecordingDevice(), c.device) << c.type;
        EXPECT_STREQ(config.GetDeviceSuffix(), c.suffix) << c.type;
        EXPECT_STREQ(file.GetPath(hdAvcIfo_File::kStream), c.stream) << c.type;
        EXPECT_EQ(config.GetWriteType(), 2u);
        EXPECT_EQ(config.GetVirtualPLVideoReso(), 2u);
        EXPECT_EQ(config.GetHighlightPLVideoReso(), 0u);
        // The check of recording file names is on exactly where the ECMA naming is off.
        EXPECT_EQ(config.GetRecFileNameCheck(), !c.ecma) << c.type;
    }
}

TEST(HdavcConfig, AlignmentResolutionAndFrameQueries) {
    // Neither a file object nor a medium is needed for these queries, hence the null pointer.
    hdAvcIfo_Config config(nullptr, 2);
    // Until SetAlignmentInfo is called the alignment is 0, and the device default is not put in
    // its place; code that divides by it has to set it first.
    EXPECT_EQ(config.GetAlignmentByte(), 0u);
    // Given size, aligned bytes, aligned packets. Three times the size is the smallest multiple
    // that also holds whole 192-byte packets here: 3 * 4096 = 12288, or 64 packets. For 512 that
    // would be 1536 bytes, 8 packets, but the answer does not go below 32 packets.
    const UInt32 cases[][3] = {{2048, 6144, 32}, {32768, 98304, 512}, {512, 6144, 32}, {4096, 12288, 64}};
    for (const auto& c : cases) {
        config.SetAlignmentInfo(c[0]);
        EXPECT_EQ(config.GetAlignmentByte(), c[1]) << c[0];
        EXPECT_EQ(config.GetAlignmentPacket(), c[2]) << c[0];
    }
    config.SetVirtualPLVideoReso(9);
    EXPECT_EQ(config.GetVirtualPLVideoReso(), 2u) << "an input out of the set leaves the code";
    // Input and stored code are different numberings: 3 is kept as 4, and for the highlight list
    // below 0 is kept as 1. A value read back must not be passed in again.
    config.SetVirtualPLVideoReso(3);
    EXPECT_EQ(config.GetVirtualPLVideoReso(), 4u);
    config.SetHighlightPLVideoReso(0);
    EXPECT_EQ(config.GetHighlightPLVideoReso(), 1u);
    const UInt8 systems[] = {0, 1, 2};
    // Frame lengths in 90 kHz ticks: 90000 / 3600 is 25 frames a second and 90000 / 3003 is 29.97.
    const UInt32 durations[] = {3003, 3600, 3003};
    for (int i = 0; i < 3; ++i) {
        config.SetTvSystem(systems[i]);
        EXPECT_EQ(config.GetRecFrameDuration(), durations[i]);
        // The interface and the database number the same rate differently, by one: 25 frames is 2
        // here and 3 in the line below. Mixing the two queries gives a wrong but valid-looking
        // rate.
        EXPECT_EQ(config.GetRecFrameRateIF(), i == 1 ? 2u : 3u);
        EXPECT_EQ(config.GetRecFrameRateDB(), i == 1 ? 3u : 4u);
    }
}

TEST(HdavcUtil, NumbersFromTextAndDigits) {
    // Conversion stops at the first character that is not a digit, so the leading 0 is the whole
    // number and the x ends it. The decimal routine does the same with 123abc, and a minus sign
    // ends it before any digit.
    EXPECT_EQ(hdAvcIfo_Util::HexStrToInt("0x1F"), 0u) << "no prefix";
    EXPECT_EQ(hdAvcIfo_Util::HexStrToInt("1F"), 31u);
    EXPECT_EQ(hdAvcIfo_Util::HexStrToInt("zz"), 0u);
    EXPECT_EQ(hdAvcIfo_Util::HexStrToInt("1ffffffff"), 0xffffffffu) << "wraps at 32 bits";
    EXPECT_EQ(hdAvcIfo_Util::HexStrToInt(""), 0u);
    EXPECT_EQ(hdAvcIfo_Util::DecStrToInt("123abc"), 123u);
    EXPECT_EQ(hdAvcIfo_Util::DecStrToInt("-5"), 0u);
    // Five digits and the terminator that the array already has. Only the lowest five digits fit:
    // 1234567 becomes 34567, and shorter numbers are filled with zeros on the left.
    char digits[6] = "xxxxx";
    hdAvcIfo_Util::NumToDigits(1234567, digits, 5);
    EXPECT_STREQ(digits, "34567");
    hdAvcIfo_Util::NumToDigits(42, digits, 5);
    EXPECT_STREQ(digits, "00042");
    // A null target is accepted and nothing is written.
    hdAvcIfo_Util::NumToDigits(42, nullptr, 5);
    EXPECT_EQ(hdAvcIfo_Util::StrICmp("getStatus", "GETSTATUS"), 0);
    EXPECT_NE(hdAvcIfo_Util::StrICmp("GET", "GETSTATUS"), 0);
    hdAvcIfo_Ver ver;
    // Sixteen characters are kept and the rest is cut. A null name further down leaves the stored
    // one in place instead of clearing it.
    ver.SetProductName("A-PRODUCT-NAME-LONGER-THAN-16");
    EXPECT_STREQ(ver.GetProductName(), "A-PRODUCT-NAME-L");
    ver.SetProductName(nullptr);
    EXPECT_STREQ(ver.GetProductName(), "A-PRODUCT-NAME-L");
    EXPECT_EQ(hdAvcIfo_Param::GetMaxClipNum(), 4000);
    EXPECT_EQ(hdAvcIfo_Param::GetFormatTime(0), 30u);
    EXPECT_EQ(hdAvcIfo_Param::GetFormatTime(2), 10u);
}

TEST(HdavcUtil, StringsWordAlignedMemoryAndTheDubbingProgress) {
    char text[16] = {};
    hdAvcIfo_Util::StrCpy(text, "CLIP");
    EXPECT_EQ(hdAvcIfo_Util::StrCat(text, "INF"), text);
    EXPECT_STREQ(text, "CLIPINF");
    EXPECT_EQ(hdAvcIfo_Util::StrLen(text), 7u);
    EXPECT_EQ(hdAvcIfo_Util::StrNCmp(text, "CLIPX", 4), 0);
    EXPECT_LT(hdAvcIfo_Util::StrCmp("CLIP", text), 0);
    // Copies exactly three characters and adds no terminator, so the tail of the old text stays:
    // CLIPINF turns into STRPINF.
    hdAvcIfo_Util::StrNCpy(text, "STREAM", 3);
    EXPECT_STREQ(text, "STRPINF");

    // Fill and copy of every start and length within two words keep the bytes around them.
    for (UInt32 at = 0; at < 4; ++at)
        for (UInt32 length = 0; length <= 8; ++length) {
            // Starts 0 to 3 with lengths 0 to 8 exercise the unaligned head, the whole words and
            // the tail of the word-wise loops. The furthest byte touched is 10, which leaves guard
            // bytes behind it; 0xee and 0x11 differ so that a stray copy of the surroundings is
            // noticed too.
            alignas(4) UInt8 area[16];
            std::memset(area, 0xee, sizeof area);
            hdAvcIfo_Util::MemSet(area + at, 0x5a, length);
            alignas(4) UInt8 copy[16];
            std::memset(copy, 0x11, sizeof copy);
            hdAvcIfo_Util::MemCpy(copy + at, area + at, length);
            for (UInt32 i = 0; i < sizeof area; ++i) {
                bool inside = i >= at && i < at + length;
                ASSERT_EQ(area[i], inside ? 0x5a : 0xee) << at << " " << length << " " << i;
                ASSERT_EQ(copy[i], inside ? 0x5a : 0x11) << at << " " << length << " " << i;
            }
        }

    // 1,000,000 bytes at 8,000,000 bit/s take 1,000 ms, and the other part 500 ms more.
    EXPECT_EQ(hdAvcIfo_Util::SetDubTotal(1000000, 8000000, 500), 1500u);
    EXPECT_EQ(hdAvcIfo_Util::GetDubTotalTime(), 1500u);
    // A rate of 0 answers with the largest value instead of dividing by it. The next line
    // therefore sets usable totals again before the progress is tested.
    EXPECT_EQ(hdAvcIfo_Util::SetDubTotal(1000000, 0, 500), 0xffffffffu) << "no rate";
    hdAvcIfo_Util::SetDubTotal(1000000, 8000000, 500);
    hdAvcIfo_Util::StartDubOtherProgress();
    EXPECT_EQ(DubProgress::GetOtherPercent(), 0u);
    // 125 ms of the 500 ms for the other part is 25 percent. Adding 1000 more gives 1125 of 500,
    // which the cap holds at 100.
    hdAvcIfo_Util::AddDubOtherProgress(125);
    EXPECT_EQ(DubProgress::GetOtherPercent(), 25u);
    hdAvcIfo_Util::AddDubOtherProgress(1000);
    EXPECT_EQ(DubProgress::GetOtherPercent(), 100u) << "at most 100";
    // Starting again clears only the time done so far; the totals from SetDubTotal remain, so a
    // second pass can be measured against them.
    hdAvcIfo_Util::StartDubOtherProgress();
    EXPECT_EQ(DubProgress::GetOtherPercent(), 0u);
    EXPECT_EQ(hdAvcIfo_Util::GetDubTotalTime(), 1500u) << "the totals stay";
    hdAvcIfo_Util::SetDubTotal(0, 0, 0);
    // With an other time of 0 there is nothing to divide by, and the percentage stays 0 however
    // much is added.
    hdAvcIfo_Util::AddDubOtherProgress(10);
    EXPECT_EQ(DubProgress::GetOtherPercent(), 0u) << "no other time: no progress";
}

TEST(HdavcNames, TheThreeNamingFormsAndTheirNumberedFiles) {
    hdAvcIfo_File file(2);
    // The first flag selects the ECMA names and the second the PRIVATE prefix. The flags replace
    // the form the device type chose, and paths, fixed names and accepted extensions change
    // together.
    file.SetFileNameFormat(false, false);
    EXPECT_STREQ(file.GetPath(hdAvcIfo_File::kRoot), "\\AVCHD");
    EXPECT_STREQ(file.GetPath(hdAvcIfo_File::kBkRoot), "\\AVCHD_BK");
    EXPECT_STREQ(file.GetPath(13), "\\AVCHD\\BDMV\\BACKUP\\PLAYLIST");
    EXPECT_STREQ(file.GetIndexFileName(), "INDEX.BDM");
    // A number is given only for five digits followed by the extension of the current form;
    // anything else is -1, which callers must test before using it as a slot.
    EXPECT_EQ(file.GetPlayListNumber("00042.MPL"), 42);
    EXPECT_EQ(file.GetPlayListNumber("0042A.MPL"), -1);
    EXPECT_EQ(file.GetPlayListNumber("00042.CPI"), -1);
    EXPECT_EQ(file.GetPlayListNumber("00042.mpls"), -1) << "the other form's extension";
    EXPECT_EQ(file.GetStreamFileNumber("00007.MTS"), 7);
    // The extension is added in place, so the array must have room for it behind the five digits.
    char name[16] = "00001";
    file.AppendStreamExt(name);
    EXPECT_STREQ(name, "00001.MTS");
    file.SetFileNameFormat(true, false);
    EXPECT_EQ(file.GetPlayListNumber("00042.mpls"), 42);
    EXPECT_STREQ(file.GetPath(hdAvcIfo_File::kRoot), "\\BDMV");
    EXPECT_STREQ(file.GetPath(10), "\\CERTIFICATE");
    EXPECT_STREQ(file.GetMovieObjectFileName(), "MovieObject.bdmv");
    file.SetFileNameFormat(false, true);
    EXPECT_STREQ(file.GetPath(hdAvcIfo_File::kBkStream), "\\PRIVATE\\AVCHD_BK\\BDMV\\STREAM");
    EXPECT_STREQ(file.GetPath(11), "\\PRIVATE\\AVCHD\\CERTIFICATE\\BACKUP");
    // Checked in the form with the longest prefix, so a path with its terminator fits into 40
    // bytes in the other two as well.
    for (UInt32 i = 0; i < hdAvcIfo_File::kPathCount; ++i) EXPECT_LT(std::strlen(file.GetPath(i)), 40u) << i;
    EXPECT_EQ(hdAvcIfo_File(4).GetBufferSize(), 0x10000u);
    EXPECT_EQ(hdAvcIfo_File(2).GetBufferSize(), 0x8000u);
    // The list is indexed by device type. Types 0 and 4 share media id 1, types 1 and 6 share 2,
    // and types 2 and 5 share 3, so the id alone does not tell the device.
    const UInt32 mediaIds[] = {1, 2, 3, 5, 1, 3, 2};
    for (UInt32 t = 0; t < 7; ++t) EXPECT_EQ(hdAvcIfo_File(t).GetBackupMediaId(), mediaIds[t]) << t;
    // No client was set on this object, so a medium call is refused by its result code.
    EXPECT_EQ(file.Chdir(nullptr), hdAvcIfo_File::kBadArgument);
    EXPECT_EQ(file.Open("X", 3, 0), hdAvcIfo_File::kBadArgument) << "no client";
}

TEST(HdavcNames, AnAttachedImageReadsBigEndianAndRefusesToRunPastItsEnds) {
    hdAvcIfo_File file(2);
    // Two bytes, four bytes and nine digits, 15 in all; the reads below use them up exactly, which
    // is why the next one runs past the end.
    const UInt8 image[] = {0xAB, 0xCD, 0x01, 0x02, 0x03, 0x04, '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(file.SkipImage(1), hdAvcIfo_File::kNotSupported) << "not in image mode";
    EXPECT_EQ(file.AttachImage(sizeof image, nullptr), hdAvcIfo_File::kBadArgument);
    ASSERT_EQ(file.AttachImage(sizeof image, image), 0u);
    EXPECT_EQ(file.SkipImage(-1), hdAvcIfo_File::kBadArgument) << "no move before the image";
    // Skipping the full length is refused although it would land just behind the last byte; one
    // less is the furthest move. After it the image is attached again, which puts the position
    // back to the start.
    EXPECT_EQ(file.SkipImage(sizeof image), hdAvcIfo_File::kBadArgument);
    EXPECT_EQ(file.SkipImage(sizeof image - 1), 0u);
    ASSERT_EQ(file.AttachImage(sizeof image, image), 0u);
    UInt16 half = 0;
    UInt32 word = 0;
    EXPECT_EQ(file.RwData16(1, &half), 0u);
    EXPECT_EQ(half, 0xABCD);
    EXPECT_EQ(file.RwData32(1, &word), 0u);
    EXPECT_EQ(word, 0x01020304u);
    // The sum covers what is read between the two calls, and padding read over counts too:
    // RwPadding passes the nine digits through it.
    file.StartCalcCrcValue(1);
    EXPECT_EQ(file.RwPadding(1, 9), 0u);
    UInt16 crc = 0;
    EXPECT_EQ(file.EndCalcCrcValue(&crc), 0u);
    EXPECT_EQ(crc, 0x31C3) << "CRC-16/XMODEM of 123456789";
    UInt8 byte = 0;
    EXPECT_EQ(file.RwData8(1, &byte), hdAvcIfo_File::kPastImage);
    // The first argument is the direction, 0 to write and 1 to read; any other value is a bad
    // argument.
    EXPECT_EQ(file.RwData8(2, &byte), hdAvcIfo_File::kBadArgument);
    // A write is only collected at first, so it succeeds here, and the lack of a pack to take it
    // is reported by the flush.
    EXPECT_EQ(file.RwData8(0, &byte), 0u) << "buffered";
    EXPECT_EQ(file.FlushBuffer(), hdAvcIfo_File::kPackWriteFailed) << "no pack begun";
}

// The CRC over any stretch (shorter than a step of eight bytes, whole steps and a rest), from
// any start value, is the one the polynomial gives bit by bit.
TEST(HdavcNames, TheCrcOfAnyStretchIsTheBitwiseOne) {
    // The slow reference: the byte enters at the top of the register and each bit shifts out with
    // polynomial 0x1021. The cast back to 16 bits drops what the shift pushes above bit 15.
    auto bitwise = [](UInt16 crc, const UInt8* data, UInt32 length) {
        for (UInt32 i = 0; i < length; ++i) {
            crc = static_cast<UInt16>(crc ^ (data[i] << 8));
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<UInt16>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
        }
        return crc;
    };
    // 67 is eight steps of eight bytes and three over, so lengths below a step, exact multiples
    // and remainders all occur.
    UInt8 data[67];
    for (UInt32 i = 0; i < sizeof data; ++i) data[i] = static_cast<UInt8>(i * 37 + 11);
    // A start other than 0 also proves that a sum can be carried on from an earlier stretch.
    // Offset 3 makes the data begin off a word boundary.
    for (UInt16 start : {UInt16(0), UInt16(0xFFFF), UInt16(0x1D0F)})
        for (UInt32 offset : {0u, 3u})
            for (UInt32 length = 0; length + offset <= sizeof data; ++length)
                EXPECT_EQ(hdAvcIfo_File::Crc16(start, data + offset, length), bitwise(start, data + offset, length))
                    << "start " << start << ", offset " << offset << ", length " << length;
}

// The packs go to the AVCHD user's sector file of the memory card on the simulated flash,
// made by the backup manager's base data.
class HdavcPacks : public ::testing::Test {
protected:
    // The order matters: the fresh machine supplies the flash, the backup service is initialised
    // and started on it, and only then can the manager lay out its data.
    void SetUp() override {
        testkit::fresh_machine("hdavc-packs");
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        m_backup.Start({{16, 3}}, {{4, 3}});
    }
    void TearDown() override { m_backup.Stop(); }
    // As a member it is constructed before SetUp runs and, being declared first, destroyed after
    // m_backup, so it spans the backup calls of a test.
    sys::AttachThread m_attach;
    backuptest::ManagerOnFlash m_backup;
};

TEST_F(HdavcPacks, PacksAreWrittenThroughTheSerialisationAndReadBackAsImages) {
    hdAvcIfo_File file(2);  // memory card: media id 3
    ASSERT_EQ(file.ChangeSector(), 0u) << "an empty sector to start from";
    EXPECT_EQ(file.WritePackBegin(7, 3), hdAvcIfo_File::kPackWriteFailed) << "odd sizes are refused";
    // The size is announced in advance and has to be met: 4 bytes for the word, 2 for the half and
    // 4 of raw text make 10.
    ASSERT_EQ(file.WritePackBegin(10, 3), 0u);
    EXPECT_TRUE(file.IsImageMode());
    UInt32 word = 0x01020304;
    UInt16 half = 0xA1B2;
    EXPECT_EQ(file.RwData32(0, &word), 0u);
    EXPECT_EQ(file.RwData16(0, &half), 0u);
    // The six serialised bytes are flushed before the raw text is added, and the read below finds
    // them in that order.
    EXPECT_EQ(file.FlushBuffer(), 0u);
    EXPECT_EQ(file.WriteBaseData(4, "abcd"), 0u);
    // This refusal does not spoil the pack, which still ends well below; writing past the
    // announced size, tried next, does.
    EXPECT_EQ(file.WriteBaseData(1, nullptr), hdAvcIfo_File::kBadArgument);
    EXPECT_EQ(file.WritePackEnd(), 0u);
    EXPECT_FALSE(file.IsImageMode());
    ASSERT_EQ(file.WritePackBegin(2, 4), 0u);
    EXPECT_EQ(file.WriteBaseData(3, "xyz"), hdAvcIfo_File::kPackWriteFailed) << "beyond the announced size";
    EXPECT_EQ(file.WritePackEnd(), hdAvcIfo_File::kPackWriteFailed) << "the buffer went with the failure";

    UInt8 id = 0;
    UInt32 length = 0;
    const UInt8* payload = nullptr;
    // Only the first pack is in the sector. The one that failed with id 4 left nothing, as the
    // search for a next pack shows further down.
    ASSERT_EQ(file.ReadPackBegin(&id, &length, &payload), 0u);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(length, 10u);
    UInt32 readWord = 0;
    char text[5] = {};
    // A pack being read is an attached image: past the word, then the half at byte 4 and the text
    // at byte 6. That consumes the 10 bytes, so the next read is refused.
    EXPECT_EQ(file.SkipImage(4), 0u);
    EXPECT_EQ(file.RwData16(1, &half), 0u);
    EXPECT_EQ(half, 0xA1B2);
    EXPECT_EQ(file.Access(1, text, 4), 0u);
    EXPECT_STREQ(text, "abcd");
    EXPECT_EQ(file.RwData32(1, &readWord), hdAvcIfo_File::kPastImage);
    EXPECT_EQ(file.ReadPackNext(&id, &length, &payload), hdAvcIfo_File::kNoMorePack);
    EXPECT_EQ(file.ReadPackEnd(), 0u);
    UInt32 remain = 0;
    EXPECT_EQ(file.GetBackupRemainSize(&remain), 0u);
    // Space goes by whole 512-byte sectors: the 10-byte pack costs as much as the information
    // pack, leaving 903168 - 1024 = 902144 bytes.
    EXPECT_EQ(remain, 0xDC800u - 2 * 512) << "the information pack's sector and the pack's";
    UInt16 packSize = 0;
    EXPECT_EQ(file.GetBackupPackSize(&packSize), 0u);
    EXPECT_EQ(packSize, 8);
    EXPECT_EQ(file.IsSectorStatus(), 1);
    EXPECT_EQ(file.ChangeSector(), 0u);
    EXPECT_EQ(file.ReadPackBegin(&id, &length, &payload), hdAvcIfo_File::kNoMorePack);
    // The read holds the backup manager's buffer even when it finds no pack: its end gives it
    // back, or every later reader of the process waits for it.
    EXPECT_EQ(file.ReadPackEnd(), 0u);
}

namespace {

// The packs of the memory card's sector, oldest first: {data id, payload}.
std::vector<std::pair<UInt8, std::vector<UInt8>>> hdavc_packs(hdAvcIfo_File& file) {
    // Payloads are copied out because the pointer is set anew with each pack. Any result other
    // than 0 ends the loop, so a read error looks like the end of the packs, and the end call is
    // made even when none was found.
    std::vector<std::pair<UInt8, std::vector<UInt8>>> packs;
    UInt8 id = 0;
    UInt32 length = 0;
    const UInt8* payload = nullptr;
    for (UInt32 rc = file.ReadPackBegin(&id, &length, &payload); rc == 0; rc = file.ReadPackNext(&id, &length, &payload))
        packs.emplace_back(id, std::vector<UInt8>(payload, payload + length));
    file.ReadPackEnd();
    return packs;
}

}  // namespace

TEST_F(HdavcPacks, BaseFileAndStepRecordsAreThePacksOfTheSector) {
    hdAvcIfo_File file(2);
    ASSERT_EQ(file.ChangeSector(), 0u);
    Backup backup(&file);
    // While the base file is open, what is serialised through the file object goes into its pack.
    // The payload is 8 bytes of header, the 1001 of the image and one zero to make it even: 1010.
    ASSERT_EQ(backup.BeginPlayListFile(5, 1001, 4), 0u);
    std::vector<UInt8> image(1001, 0x5a);
    EXPECT_EQ(file.Access(0, image.data(), 1001), 0u);
    EXPECT_EQ(backup.EndPlayListFile(1001), 0u);
    EXPECT_EQ(backup.CreatePlayList(1, "00042"), 0u);
    // Two entry points of eight bytes. The record is 20 bytes of fixed part and 2 * 8 of entries,
    // 36 together, and the count rises by one for the call, not by two for its entries.
    const UInt8 entries[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(backup.AddEpInfo(0, 7, 2, 0x11, 0x22, entries), 0u);
    EXPECT_EQ(backup.GetEpCount(), 1);
    EXPECT_EQ(backup.CloseStreamFile(1, 0), 0u);
    auto packs = hdavc_packs(file);
    ASSERT_EQ(packs.size(), 4u);
    EXPECT_EQ(packs[0].first, Backup::ID_BASE_PLAYLIST_FILE);
    ASSERT_EQ(packs[0].second.size(), 1010u);
    const UInt8 header[8] = {5, 0, 0, 0, 4, 0, 0, 0};
    EXPECT_EQ(std::memcmp(packs[0].second.data(), header, 8), 0);
    EXPECT_EQ(packs[0].second[8], 0x5a);
    EXPECT_EQ(packs[0].second[1009], 0) << "the odd image's zero byte";
    EXPECT_EQ(packs[1].first, Backup::ID_CREATE_PLAYLIST);
    // The number takes four bytes, lowest first, then come the five characters of the name and a
    // zero that makes the length even.
    EXPECT_EQ(packs[1].second, (std::vector<UInt8>{1, 0, 0, 0, '0', '0', '0', '4', '2', 0}));
    EXPECT_EQ(std::string(backup.GetPlayListFileName(1), 5), "00042");
    EXPECT_EQ(packs[2].first, Backup::ID_ADD_EP_INFO);
    EXPECT_EQ(packs[2].second.size(), 20u + 8 * 2);
    EXPECT_EQ(packs[3].second, (std::vector<UInt8>{1, 0}));
    // A new sector begins a new journal: the packs are gone and the count of entry point records
    // goes back to 0 with them.
    EXPECT_EQ(backup.ChangeSector(), 0u);
    EXPECT_EQ(backup.GetEpCount(), 0);
    EXPECT_TRUE(hdavc_packs(file).empty());

    // After a failure the steps stop, the base files are still tried.
    backup.SetError(true);
    EXPECT_EQ(backup.IsBackupFailed(), 1);
    hdAvcIfo_Mon::Bup().SetEnable(true);
    testing::internal::CaptureStdout();
    // A step that is not written still answers 0, so callers carry on with their work; only the
    // monitor text tells that it was left out.
    EXPECT_EQ(backup.CreateStreamFile("00001"), 0u);
    EXPECT_EQ(backup.BeginIndexFile(2, 2), 0u);
    EXPECT_EQ(file.RwPadding(0, 2), 0u);
    EXPECT_EQ(backup.EndIndexFile(2), 0u);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Backup::ID_CREATE_STREAM_FILE...DISABLED"), std::string::npos) << out;
    EXPECT_NE(out.find("Backup::ID_BASE_INDEX_FILE(6)"), std::string::npos) << out;
    EXPECT_EQ(std::string(backup.GetPlayListFileName(1), 5), std::string(5, '\0')) << "forgotten after a failure";
    // One pack shows both halves of the rule: the stream file step left nothing, and the index
    // file was stored.
    packs = hdavc_packs(file);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0].first, Backup::ID_BASE_INDEX_FILE);

    // Disabled: nothing reaches the service.
    backup.SetError(false);
    backup.SetEnable(false);
    UInt32 remain = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(backup.GetRemain(&remain), 0u);
    // With the backup disabled the remaining size is the largest value, so a caller that compares
    // it with what it needs does not stop for lack of room.
    EXPECT_EQ(remain, 0xffffffffu);
    EXPECT_EQ(backup.IsSectorStatus(), 1);
    EXPECT_EQ(backup.ChangeSector(), 0u);
    EXPECT_EQ(backup.ChangeRecFile(2), 0u);
    out = testing::internal::GetCapturedStdout();
    // The channel outlives this test's objects, so it is switched off again before later cases
    // print.
    hdAvcIfo_Mon::Bup().SetEnable(false);
    EXPECT_NE(out.find("Backup::ChangeSector()...DISABLED"), std::string::npos) << out;
    EXPECT_NE(out.find("Backup::ID_CHANGE_REC_FILE...DISABLED"), std::string::npos) << out;
    // The pack of the index file written earlier is still there, which proves that the disabled
    // ChangeSector left the sector alone.
    EXPECT_EQ(hdavc_packs(file).size(), 1u) << "the sector was not changed";
    EXPECT_STREQ(Backup::DataIdName(241), "ID_HDAVC_STATUS");
    EXPECT_EQ(Backup::DataIdName(5), nullptr);
}

// Binding a playlist slot the journal last wrote under the same name replays the journal
// first; the deletion's binding stops on a replay that fails, the query's binding goes on.
TEST_F(HdavcPacks, AFailedJournalReplayStopsTheDeletionsBindingOfAPlaylist) {
    hdAvcIfo_File file(2);
    ASSERT_EQ(file.ChangeSector(), 0u);
    Backup backup(&file);
    ASSERT_EQ(backup.CreatePlayList(1, "00042"), 0u);
    ASSERT_EQ(std::string(backup.GetPlayListFileName(1), 5), "00042");
    // Stands in for the journal's replay: it counts how often it is asked for and answers with a
    // code that can be recognised in the results below.
    struct Replay {
        UInt32 calls = 0;
        UInt32 answer = 0xa0520008;
    } replay;
    // The lambda captures nothing, so it can be passed as a plain function, and its state travels
    // in the second argument. That object must stay alive while bindings can trigger the callback.
    backup.SetFlashReloadCallback(
        [](void* self) {
            auto* r = static_cast<Replay*>(self);
            ++r->calls;
            return r->answer;
        },
        &replay);
    hdAvcIfo_Config config(&file, 2);
    hdAvcIfo_Ver ver(2);
    hdAvcIfo_DB db(&file, &config, &ver);
    hdAvcIfo_DBTools tools(&db, nullptr, &backup);
    // Slot 1 and the name equal what the journal recorded above, so the replay is asked for first,
    // and its failure code is returned unchanged.
    EXPECT_EQ(tools.FindClipByName(1, "00042"), 0xa0520008u);
    EXPECT_EQ(replay.calls, 1u);
    EXPECT_FALSE(db.IsPlayListExist(1)) << "nothing bound after the failed replay";
    // The replay fails here too, as the second call shows, but its code is not passed on.
    EXPECT_NE(tools.LoadPlayList(1, "00042"), 0xa0520008u) << "the query's binding reports only the load";
    EXPECT_EQ(replay.calls, 2u);
    replay.calls = 0;
    // The slot is released so that the next binding begins from an empty one, and the counter
    // starts again at 0.
    db.ReleasePlayList(1);
    tools.FindClipByName(1, "00043");
    EXPECT_EQ(replay.calls, 0u) << "another name than the journal's: no replay";
    EXPECT_EQ(tools.FindClipByName(1, nullptr), 0xa0810001u);
}

// Every step record as long as its layout, in the order written, and the state they carry
// (the packs in the sector file on the simulated flash, as above).
class HdavcJournal : public HdavcPacks {};

TEST_F(HdavcJournal, EveryStepRecordHasTheLengthOfItsLayout) {
    hdAvcIfo_File file(2);
    ASSERT_EQ(file.ChangeSector(), 0u);
    Backup backup(&file);
    bool exists = false, isDirectory = false;
    backup.GetRootObject(&exists, &isDirectory);
    EXPECT_TRUE(exists && isDirectory) << "a fresh journal takes the root as a directory";
    Backup::FinalizeStatus finalize{};
    EXPECT_EQ(backup.GetFinalizeStatus(&finalize), Backup::kFinalizeNotValid);
    // One buffer serves the many pointer arguments; it is larger than the records need, and only
    // its first byte is not zero.
    const UInt8 bytes[128] = {7};
    const UInt32 words[4] = {1, 2, 3, 4};
    Backup::SeamlessInfo seamless{1, 2, 3, 4, 5, 6, 7, 8, 9, 0xf};
    Backup::CopyRecord copy{{1, 2}, {3}, {4, 5}, {'0', '0', '0', '0', '9'}, 1, 6};
    const std::string longName(300, 'N');
    // The call is held as a function object so that steps with different arguments fit in one
    // table. The lambdas refer to the locals above, which must outlive the table.
    struct Row {
        std::function<UInt32()> write;
        UInt8 id;
        size_t size;
    };
    // The order is part of the test. Packs are compared by position, and later checks pick 16, 26
    // and 27 by number, so a row inserted before them shifts those. ChapterEnd must also come
    // before WriteSeamlessInfo, which writes what the former kept.
    const Row rows[] = {
        {[&] { return backup.CreateClipInfo(1, "00001"); }, Backup::ID_CREATE_CLIPINFO, 10},
        {[&] { return backup.CreateRecClipInfo(1, "00001", 3, bytes, bytes, bytes, bytes); },
         Backup::ID_CREATE_REC_CLIPINFO, 66},
        {[&] { return backup.CreateMenuClipInfo(bytes, bytes, bytes); }, Backup::ID_CREATE_MENU_CLIPINFO, 38},
        {[&] { return backup.InitIndex(); }, Backup::ID_INIT_INDEX, 0},
        {[&] { return backup.WritePlayListStart(); }, Backup::ID_WRITE_PLAYLIST_START, 0},
        {[&] { return backup.WritePlayListEnd(9); }, Backup::ID_WRITE_PLAYLIST_END, 4},
        {[&] { return backup.DeleteMenuFilesStart(); }, Backup::ID_DELETE_MENU_FILES_START, 0},
        {[&] { return backup.DeleteMenuFilesEnd(); }, Backup::ID_DELETE_MENU_FILES_END, 0},
        {[&] { return backup.ChapterStart(1, 2, bytes, 3, 4); }, Backup::ID_CHAPTER_START, 42},
        {[&] { return backup.ChapterEnd(1, 2, seamless, 3, 1); }, Backup::ID_CHAPTER_END, 50},
        {[&] { return backup.AddFaceInfo(1, 3, 45000, bytes, bytes); }, Backup::ID_ADD_FACE_INFO, 28 + 16 * 3},
        {[&] { return backup.AddGpsInfo(1, bytes); }, Backup::ID_ADD_GPS_INFO, 90},
        {[&] { return backup.CopyChapter(1, 2, copy, "00003"); }, Backup::ID_COPY_CHAPTER, 48},
        {[&] { return backup.DivideChapter(1, 2, 3, words, bytes); }, Backup::ID_DIVIDE_CHAPTER, 32},
        {[&] { return backup.DeleteRealChapter(1, 2, 3, words); }, Backup::ID_DELETE_REAL_CHAPTER, 20},
        {[&] { return backup.DeleteVirtualChapter(1, 2); }, Backup::ID_DELETE_VIRTUAL_CHAPTER, 8},
        {[&] { return backup.SetMediaName(1, longName.c_str()); }, Backup::ID_SET_MEDIA_NAME, 256},
        {[&] { return backup.DeleteTrashClip(); }, Backup::ID_DELETE_TRASH_CLIP, 0},
        {[&] { return backup.UpdateClipInfoEntry(1, "a", "b", bytes, 2, "c", "d", bytes); },
         Backup::ID_UPDATE_CLIP_INFO_ENTRY, 76},
        {[&] { return backup.NgClipTable(6, bytes); }, Backup::ID_NG_CLIP_TABLE, 10},
        {[&] { return backup.ProtectChapter(1, 2, 1); }, Backup::ID_PROTECT_CHAPTER, 10},
        {[&] { return backup.ExecBuildAvchdStart(1, bytes, bytes); }, Backup::ID_EXEC_BUILD_AVCHD_START, 20},
        {[&] { return backup.EndBuildAvchd(); }, Backup::ID_END_BUILD_AVCHD, 0},
        {[&] { return backup.GetDubbingBreakPoint(1, 2); }, Backup::ID_GET_DUBBING_BREAK_POINT, 8},
        {[&] { return backup.WriteFinalizeStatus(Backup::FinalizeStatus{3, 1, 1, {}, 2, 1, 2, 3, 4, 5, 6}); },
         Backup::ID_FINALIZE_STATUS, 36},
        {[&] { return backup.AddMenuPageInfo(1, 4, 2, words); }, Backup::ID_ADD_MENU_PAGE_INFO, 12 + 4 * 4},
        {[&] { return backup.WriteSeamlessInfo(); }, Backup::ID_SEAMLESS_INFO, 42},
        {[&] { return backup.WriteHdAvcStatus(); }, Backup::ID_HDAVC_STATUS, 22},
    };
    // The steps are all run before the sector is read, so the packs show the order of writing as
    // well.
    for (const Row& row : rows) EXPECT_EQ(row.write(), 0u) << int(row.id);
    EXPECT_FALSE(backup.GetError());
    auto packs = hdavc_packs(file);
    // Equal counts mean that a step writes one pack, including those whose payload is empty.
    ASSERT_EQ(packs.size(), std::size(rows));
    for (size_t i = 0; i < packs.size(); ++i) {
        EXPECT_EQ(packs[i].first, rows[i].id) << i;
        EXPECT_EQ(packs[i].second.size(), rows[i].size) << Backup::DataIdName(rows[i].id);
    }
    // The media name cut to 255 bytes; the seamless record from the chapter's end.
    EXPECT_EQ(packs[16].second[0], 1);
    // The record is 256 bytes, one in front and 255 for the name, so 45 of the 300 characters are
    // cut.
    EXPECT_EQ(std::string(packs[16].second.begin() + 1, packs[16].second.end()), std::string(255, 'N'));
    Backup::SeamlessInfo kept{};
    EXPECT_TRUE(backup.GetSeamlessInfo(&kept));
    // The valid bits 0xf were handed over only in ChapterEnd, so the query answers from what that
    // step left behind.
    EXPECT_EQ(kept.validBits, 0xfu);
    EXPECT_EQ(packs[26].second[40], 1) << "the seamless enable after the information";
    ASSERT_EQ(backup.GetFinalizeStatus(&finalize), 0u);
    EXPECT_EQ(finalize.totalFile, 6u);
    // The status record: four flags, the invalid clip, five flags, a zero, cluster, device.
    const std::vector<UInt8> status = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(packs[27].second, status);
    backup.SetStreamDirExist(true);
    backup.SetInvalidClip(2);
    backup.SetClusterSize(32768);
    backup.SetRecordingDevice(5);
    // Setting the values writes nothing by itself; this call appends a second status record and
    // the first stays. Cluster size 32768 is 0x8000, so its bytes are 00 80 00 00 and the 0x80
    // stands at byte 15.
    EXPECT_EQ(backup.WriteHdAvcStatus(), 0u);
    packs = hdavc_packs(file);
    EXPECT_EQ(packs.back().second,
              (std::vector<UInt8>{0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0x80, 0, 0, 5, 0, 0, 0}));
    testing::internal::CaptureStdout();
    // The dump is printed through the error channel, so it has to be on while the output is
    // captured.
    hdAvcIfo_Mon::Err().SetEnable(true);
    backup.Dump();
    hdAvcIfo_Mon::Err().SetEnable(false);
    std::string dump = testing::internal::GetCapturedStdout();
    EXPECT_NE(dump.find("  Stream Dir         : EXIST\r\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  RecordingDevice    : MMC\r\n"), std::string::npos) << dump;
}

TEST(HdavcNames, DirectoryPathsAreComparedLevelByLevel) {
    const char* tail = nullptr;
    Int32 depthA = 0, depthB = 0, differ = 0;
    ASSERT_EQ(hdAvcIfo_File::CompareDirPath("\\AVCHD\\BDMV\\STREAM", "\\AVCHD\\BDMV\\CLIPINF", &tail, &depthA,
                                            &depthB, &differ),
              0u);
    EXPECT_EQ(depthA, 3);
    EXPECT_EQ(depthB, 3);
    // Levels are counted from 0: AVCHD is 0 and BDMV 1, so the paths part at 2. The tail is the
    // rest of the second path from there, with its leading backslash.
    EXPECT_EQ(differ, 2);
    EXPECT_STREQ(tail, "\\CLIPINF");
    ASSERT_EQ(hdAvcIfo_File::CompareDirPath("\\AVCHD", "\\AVCHD\\BDMV", &tail, &depthA, &depthB, &differ), 0u);
    // No level differs here, so -1 is given in place of an index, and the tail is the part the
    // second path has beyond the first.
    EXPECT_EQ(differ, -1) << "one path inside the other";
    EXPECT_EQ(depthB, 2);
    EXPECT_STREQ(tail, "\\BDMV");
    EXPECT_EQ(hdAvcIfo_File::CompareDirPath("AVCHD", "\\AVCHD", &tail, &depthA, &depthB, &differ),
              hdAvcIfo_File::kBadArgument);
    EXPECT_EQ(hdAvcIfo_File::CompareDirPath(nullptr, "\\AVCHD", &tail, &depthA, &depthB, &differ),
              hdAvcIfo_File::kBadArgument);
}

namespace {
// The words are taken by value because the console wants writable strings. The pointers in argv
// lead into that copy and hold only until this function returns.
std::string mdv_run(std::vector<std::string> words, int* result) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    testing::internal::CaptureStdout();
    *result = MdvMcmd::Mdv(static_cast<long>(argv.size()), argv.data());
    return testing::internal::GetCapturedStdout();
}
}  // namespace

// The movie-metadata console on objects a test registers (no MDV module exists yet).
TEST(HdavcMdv, TheConsoleRunsOnTheCurrentObjectAndItsListMovesTheMark) {
    MdvMcmd::Init();
    // Begins at a value the console does not answer here, so the 0 for an empty list must come
    // from the call. Commands that find an object give 1 below.
    int rc = -1;
    for (const char* sub : {"LS", "VIEW", "nothing"})
        EXPECT_NE(mdv_run({"MDV", sub}, &rc).find("no exist instance."), std::string::npos) << sub;
    EXPECT_EQ(rc, 0);
    // The two integers serve only as distinct addresses to register; the commands run below work
    // without a real object behind them.
    int first = 0, second = 0;
    InsList::AddInstance(MdvMcmd::kListKind, &first, 0x60003, "recmdv");
    InsList::AddInstance(MdvMcmd::kListKind, &second, 0x60002, "playmdv");
    std::string out = mdv_run({"MDV", "ls", "?"}, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find("Print List  : mdv ls\r\nChange List : mdv ls [ListNo]\r\n"), std::string::npos) << out;
    out = mdv_run({"MDV", "LS"}, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find("recmdv"), std::string::npos) << out;
    EXPECT_NE(out.find("playmdv"), std::string::npos) << out;
    // The object registered last is the current one until a list command with a number moves the
    // mark.
    EXPECT_EQ(InsList::GetCurrentInstance(MdvMcmd::kListKind), &second);
    mdv_run({"MDV", "LS", "1"}, &rc);
    EXPECT_EQ(InsList::GetCurrentInstance(MdvMcmd::kListKind), &first) << "entry 1 made current";
    mdv_run({"MDV", "VIEW"}, &rc);
    EXPECT_EQ(rc, 1);
    mdv_run({"MDV", "DEBUG", "ALLON"}, &rc);
    EXPECT_EQ(rc, 1);
    // The list holds addresses of locals, so both must be taken out before the test returns. With
    // the list empty the console answers as it did at the start.
    InsList::DeleteInstance(MdvMcmd::kListKind, &first);
    InsList::DeleteInstance(MdvMcmd::kListKind, &second);
    EXPECT_NE(mdv_run({"MDV", "LS"}, &rc).find("no exist instance."), std::string::npos);
}
