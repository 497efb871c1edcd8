// The "MP4R" and "MP4D" consoles on a started media core.
#include <gtest/gtest.h>

#include "mpr/filter/demux/mp4/mp4_dmx_mcmd.h"
#include "mpr/filter/read/mp4/mp4_reader_mcmd.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/tests/console_fixture.h"

namespace mp4_reader_console_test {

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
    Mp4DmxMcmd::PutDbgDec(15, " psXferSize ", 61);
    *Mp4DmxMcmd::m_Mp4DxFilter[0].flag = false;
    std::string dbg = m_link.read_until(":61\r\n", kTimeout);
    EXPECT_EQ(dbg.find(":60"), std::string::npos) << dbg;
    EXPECT_NE(dbg.find("[MP4D][DEBUG](15) psXferSize  :61"), std::string::npos) << dbg;
}

}  // namespace mp4_reader_console_test
