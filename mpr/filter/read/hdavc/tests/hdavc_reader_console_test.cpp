// The "HDAVCR" console command of the AVCHD stream reader on a started media core.
#include <gtest/gtest.h>

#include "mpr/filter/read/hdavc/hdavc_reader_filter.h"
#include "mpr/filter/read/hdavc/hdavc_reader_mcmd.h"
#include "mpr/utils/tests/console_fixture.h"

namespace hd_avc_reader_console_test {

class HdAvcReaderConsole : public mprtest::ConsoleTest {
    const char* MachineName() const override { return "hdavc-reader-console"; }
};

// The order matters: the first half needs mp_reader to be null, so the reader is built only after
// the three commands have answered without one.
TEST_F(HdAvcReaderConsole, InfoAndListUsageWithoutAReaderAndWithOne) {
    std::string none = Run("HDAVCR INFO");
    EXPECT_NE(none.find("BaseMovieReaderFilter Info"), std::string::npos) << none;
    EXPECT_EQ(none.find("HdAvcReaderFilter Info"), std::string::npos) << none;
    EXPECT_NE(Run("HDAVCR STRMADR").find("MovieReaderFilter instance does't exist."), std::string::npos);
    EXPECT_NE(Run("HDAVCR DMXINFO").find("MovieReaderFilter instance does't exist."), std::string::npos);

    // Cache thresholds, then 0x500 areas, 128 records and the record thresholds 128 and 50. The
    // two capacities come back in hexadecimal below, 128 as 00000080. Both the play side
    // information and the database are null, which is enough for a reader that is only dumped.
    HdAvcReaderInitParam p{{nullptr, nullptr, 0}, nullptr, 0x80000, 0x40000, 0x500, 128, 128, 50, nullptr};
    auto* reader = new HdAvcReaderFilter(&p, 38);
    // The constructor publishes the reader to the console handlers; the destructor must withdraw
    // it again, as the last check of this test expects.
    EXPECT_EQ(HdAvcReaderMcmd::mp_reader, reader);
    // Taken before the dump, because INFO switches this channel on for its own output.
    const bool msg = HdAvcReaderMcmd::m_msg.GetEnable();
    const std::string dump = Run("HDAVCR INFO");
    for (const char* line : {"-- HdAvcReaderFilter Info ---", "mode                              : MODE_STOP",
                             "m_dmxInfoListSize                 : 0x00000080",
                             "m_readAttributeStatus(0=NONE, 1=SET, 2=CHG, 3=SET_TIME) = 0",
                             "m_endEp                           : 0xFFFFFFFF", "TopFullFrameMode                  : false"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
    EXPECT_EQ(HdAvcReaderMcmd::m_msg.GetEnable(), msg) << "the dump leaves the channel as it was";
    const std::string areas = Run("HDAVCR STRMADR");
    EXPECT_NE(areas.find(" SteamAddressList Usage [Num] : 00000000 / 00000500 (0%)"), std::string::npos) << areas;
    const std::string records = Run("HDAVCR DMXINFO");
    EXPECT_NE(records.find(" DmxInfoList Usage [Num] : 00000000 / 00000080 (0%)"), std::string::npos) << records;
    delete reader;
    EXPECT_EQ(HdAvcReaderMcmd::mp_reader, nullptr);
}

// A handler answers 1 when it ran.
TEST_F(HdAvcReaderConsole, HandlersAnswerThatTheyRan) {
    // The handlers take char**, so the words are writable arrays and not string literals. The
    // subcommand name is the only word, as ExecCmdHdAvcRead would pass it on. No reader is built
    // here, so the answer 1 also covers the path without one.
    char info[] = "INFO", areas[] = "STRMADR", records[] = "DMXINFO";
    char* infoWords[] = {info};
    char* areaWords[] = {areas};
    char* recordWords[] = {records};
    EXPECT_EQ(HdAvcReaderMcmd::Info(1, infoWords), 1);
    EXPECT_EQ(HdAvcReaderMcmd::StreamAddress(1, areaWords), 1);
    EXPECT_EQ(HdAvcReaderMcmd::DmxInfo(1, recordWords), 1);
}

// The debug level of the backup store sets the channels; TIME follows BUFFER.
TEST_F(HdAvcReaderConsole, TheLevelSetsTheChannels) {
    struct Row {
        int level;
        bool err, msg, buffer, func;
    };
    // Levels 0 and 5 lie just outside the valid range of 1 to 4 and must both switch everything
    // off.
    for (const Row r : {Row{0, false, false, false, false}, Row{1, true, false, false, false},
                        Row{2, true, true, false, false}, Row{3, true, true, true, false}, Row{4, true, true, true, true},
                        Row{5, false, false, false, false}}) {
        SCOPED_TRACE(r.level);
        HdAvcReaderMcmd::SetLevel(r.level);
        EXPECT_EQ(HdAvcReaderMcmd::m_err.GetEnable(), r.err);
        EXPECT_EQ(HdAvcReaderMcmd::m_msg.GetEnable(), r.msg);
        EXPECT_EQ(HdAvcReaderMcmd::m_buffer.GetEnable(), r.buffer);
        // TIME has no column of its own: it is compared with the BUFFER column.
        EXPECT_EQ(HdAvcReaderMcmd::m_time.GetEnable(), r.buffer);
        EXPECT_EQ(HdAvcReaderMcmd::m_funcInOut.GetEnable(), r.func);
    }
    // The channels are static and outlive the test, so they are left off instead of at the last
    // row's state.
    HdAvcReaderMcmd::SetLevel(0);
}

}  // namespace hd_avc_reader_console_test
