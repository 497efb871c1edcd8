// The "MP4R" and "MP4D" consoles on a started media core.
#include <gtest/gtest.h>

#include "mpr/filter/demux/mp4/mp4_dmx_mcmd.h"
#include "mpr/filter/read/mp4/mp4_read_records.h"
#include "mpr/filter/read/mp4/mp4_reader_mcmd.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/tests/console_fixture.h"

namespace mp4_reader_console_test {

// Checks the text that the two MP4 consoles send over a console link: replies to typed lines,
// error lines, debug lines and list dumps. Run sends a line and returns its reply, while text made
// by a direct call is fetched with m_link.read_until, which is given the last characters expected.
// The debug output hangs on a static flag in each console's filter table; the tests that set it
// clear it again, because the flag outlives the test.
class Mp4PlayConsole : public mprtest::ConsoleTest {
    const char* MachineName() const override { return "mp4-play-console"; }
};

TEST_F(Mp4PlayConsole, EmptyCommandTablesRunNothing) {
    for (const char* line : {"MP4R TEST", "MP4R START", "MP4D TEST", "MP4D X"}) {
        EXPECT_NE(Run(line).find("???"), std::string::npos) << line;
    }
    std::string list = Run("MP4D ?");
    EXPECT_EQ(list.find("???"), std::string::npos) << list;
    EXPECT_NE(Run("? MP4R").find("MP4 ReaderFilter TASK MONITER COMMAND"), std::string::npos);
    EXPECT_NE(Run("? MP4D").find("MP4 DemultiplexFilter TASK MONITER COMMAND"), std::string::npos);
}

TEST_F(Mp4PlayConsole, ErrorLinesAndTheirEventRecords) {
    // The event log's write index serves as the probe: a code of 0 has to leave it where it was,
    // and the first real code has to move it.
    const UInt32 before = log_template::m_pLogMngInfo->index;
    Mp4DmxMcmd::PutErr(0x100, 0, "mp4DmxFilter", 10);
    Mp4RdPutErr(0x100, 0, "mp4ReaderFilter", 11);
    EXPECT_EQ(log_template::m_pLogMngInfo->index, before) << "a code of 0 leaves no record";

    Mp4DmxMcmd::PutErr(0x100, 0x5d000013, "mp4DmxFilter", 12);
    EXPECT_NE(log_template::m_pLogMngInfo->index, before);
    std::string dmx = m_link.read_until("5D000013\r\n", kTimeout);
    EXPECT_NE(dmx.find("[MP4D][ERROR] at mp4DmxFilter(12) ErrCd: 0x5D000013"), std::string::npos) << dmx;

    Mp4RdPutErr(0x400, 0x54003002, "mp4AvcVideoTrackForReader", 13);
    std::string rd = m_link.read_until("54003002\r\n", kTimeout);
    EXPECT_NE(rd.find("[ERROR] at mp4AvcVideoTrackForReader(13) ErrCd: 0x54003002"), std::string::npos) << rd;

    // The debug channel is off until its filter flag is set.
    Mp4DmxMcmd::PutDbgDec(14, " psXferSize ", 60);
    *Mp4DmxMcmd::m_Mp4DxFilter[0].flag = true;
    // The same call with another value. A line for 60 would have come before this one, so reading
    // up to :61 is enough to show that the earlier call printed nothing.
    Mp4DmxMcmd::PutDbgDec(15, " psXferSize ", 61);
    *Mp4DmxMcmd::m_Mp4DxFilter[0].flag = false;
    std::string dbg = m_link.read_until(":61\r\n", kTimeout);
    EXPECT_EQ(dbg.find(":60"), std::string::npos) << dbg;
    EXPECT_NE(dbg.find("[MP4D][DEBUG](15) psXferSize  :61"), std::string::npos) << dbg;
}

// The list dumps, on the debug channel only: records in ring order from a start slot,
// wrapping, and the out-of-band bytes.
TEST_F(Mp4PlayConsole, ListDumpsPrintTheRecordsInRingOrder) {
    Mp4VideoReadInfo video[3] = {};
    for (UInt32 i = 0; i < 3; ++i) {
        video[i].info.infoType = static_cast<UInt8>(i);
        video[i].info.auNum = 1;
        video[i].info.auDataLength = 0x100 + i;
        video[i].info.pts31_0 = 0x10000 + i;
        video[i].info.dts31_0 = 0x20000 + i;
    }
    // Appears in the third expected row as 1 in both the pts32 and the dts32 column; the other two
    // records keep 0 there.
    video[1].info.flags = 3;  // both top bits
    video[1].readInfoKind = mp4rec::kInterleaveEnd;
    Mp4AudioReadInfo audio[2] = {};
    audio[0].info.auDataLength = 0x171;
    audio[0].info.pts31_0 = 0x10400;
    const UInt8 sets[3] = {0x67, 0x4D, 0x28};
    // Called with the channel off and a count of 2, so that its heading could be told from the one
    // with count 3 below.
    Mp4ReaderMcmd::PutVideoReadInfoList(video, 3, 2, 2);
    *Mp4ReaderMcmd::m_Mp4RdFilter[0].flag = true;
    // Three records of a ring of three, from slot 2 on, are slots 2, 0 and 1, hence the lengths
    // 0x102, 0x100 and 0x101 in that order.
    Mp4ReaderMcmd::PutVideoReadInfoList(video, 3, 2, 3);
    Mp4ReaderMcmd::PutAudioReadInfoList(audio, 2, 0, 1);
    Mp4ReaderMcmd::PutOutBandData(sets, 3);
    *Mp4ReaderMcmd::m_Mp4RdFilter[0].flag = false;
    const std::string out = m_link.read_until("67 4D 28 \r\n", kTimeout);
    EXPECT_EQ(out.find("VideoReadInfoList Count:2"), std::string::npos) << "nothing while the channel is off";
    const size_t v = out.find("***** VideoReadInfoList Count:3\r\n infoAddr | Type Unit aulength pts32 pts31_0  dts32 "
                              "dts31_0  interleav \r\n----");
    ASSERT_NE(v, std::string::npos) << out;
    const size_t first = out.find("| 02   01 00000102 0    00010002 0    00020002 0", v);
    const size_t second = out.find("| 00   01 00000100 0    00010000 0    00020000 0", v);
    const size_t third = out.find("| 01   01 00000101 1    00010001 1    00020001 1", v);
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(second, std::string::npos) << out;
    ASSERT_NE(third, std::string::npos) << out;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(out.find("***** AudioReadInfoList Count:1\r\n infoAddr | Type aulength pts32 pts31_0  interleav "),
              std::string::npos) << out;
    EXPECT_NE(out.find("| 00  00000171 0    00010400 0"), std::string::npos) << out;
    EXPECT_NE(out.find(" OutBandParamDataSize:3\r\n OutBandParamData =>67 4D 28 "), std::string::npos) << out;
}

}  // namespace mp4_reader_console_test
