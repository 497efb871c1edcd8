// The "HDAVCM" console command of the AVCHD multiplexer on a started media core, and the
// print levels of its filter group.
#include <gtest/gtest.h>

#include "mpr/filter/mux/hdavc/hdavc_multiplex_filter.h"
#include "mpr/filter/mux/hdavc/hdavc_mux_mcmd.h"
#include "mpr/utils/tests/console_fixture.h"

namespace hdavc_mux_console_test {

// Runs HDAVCM command lines through the fixture and searches the returned text, then reads the
// static members of HdAvcMultiplexMcmd directly. The command reaches its multiplexer through the
// static mp_muxFilter, so the first test goes in a fixed order: no filter, a live one, a deleted
// one. The print flags are static as well and outlive a test, which is why the second test ends by
// choosing a level again.
class HdAvcMuxConsole : public mprtest::ConsoleTest {
    const char* MachineName() const override { return "hdavc-mux-console"; }
};

TEST_F(HdAvcMuxConsole, InfoTestAndTestLoopWithAndWithoutAMultiplexer) {
    std::string none = Run("HDAVCM Info");
    EXPECT_NE(none.find("HdAvcMultiplexFilter is not alive"), std::string::npos) << none;
    // Test is a toggle: the first run answers ON and the second OFF, so the pair leaves the debug
    // mode off.
    EXPECT_NE(Run("HDAVCM Test").find("DebugMode : ON"), std::string::npos);
    EXPECT_NE(Run("HDAVCM Test").find("DebugMode : OFF"), std::string::npos);
    EXPECT_NE(Run("HDAVCM TestLoop 5").find("current loop num : 5"), std::string::npos);
    EXPECT_EQ(HdAvcMultiplexMcmd::m_loopNum, 5u);

    MultiplexInitParam init{};
    init.videoInfoListNum = init.audioInfoListNum = init.videoEsListNum = init.audioEsListNum = 60;
    init.tsListNum = 2;
    auto* mux = new HdAvcMultiplexFilter(13, &init);
    EXPECT_EQ(HdAvcMultiplexMcmd::mp_muxFilter, mux);
    // Saved before the command because the check below compares with whatever value the flag had,
    // not with a fixed one.
    const bool info = HdAvcMultiplexMcmd::m_monFlagInfo;
    std::string alive = Run("HDAVCM Info");
    for (const char* line : {"== HdAvcMultiplexFilter Infomation =======================", " status                 : ST_STOP",
                             "Multiplex Init Param", " videoInfoListNum       : 60", "Multiplex MUX Param",
                             " tvSystem               : NTSC", "Multiplex REC Info", "T-STD",
                             " Rate                   : 18000000"})
        EXPECT_NE(alive.find(line), std::string::npos) << line << "\n" << alive;
    EXPECT_EQ(HdAvcMultiplexMcmd::m_monFlagInfo, info) << "Info gives the flag back";
    // Deleting the filter has to clear the static pointer, or a later command would follow it to a
    // freed object.
    delete mux;
    EXPECT_EQ(HdAvcMultiplexMcmd::mp_muxFilter, nullptr);
}

TEST(HdAvcMuxLevels, EachPrintLevelSwitchesItsFlags) {
    const struct {
        int level;
        bool err, info, buffer, funcInOut;
    } rows[] = {{0, false, false, false, false}, {1, true, false, false, false}, {2, true, true, false, false},
                {3, true, true, true, false},    {4, true, true, true, true},     {5, false, false, false, false}};
    // Levels 1 to 4 add up, each keeping the flags of the level below; 5 lies past them and
    // switches everything off, as 0 does.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.level);
        HdAvcMultiplexMcmd::SetLevel(r.level);
        EXPECT_EQ(HdAvcMultiplexMcmd::m_monFlagErr, r.err);
        EXPECT_EQ(HdAvcMultiplexMcmd::m_monFlagInfo, r.info);
        EXPECT_EQ(HdAvcMultiplexMcmd::m_monFlagBuffer, r.buffer);
        EXPECT_EQ(HdAvcMultiplexMcmd::m_monFlagFuncInOut, r.funcInOut);
        // These flags have no column of their own because they follow the buffer flag: on at 3 and
        // 4, off at the other levels.
        for (bool flag : {HdAvcMultiplexMcmd::m_monFlagEncInfo, HdAvcMultiplexMcmd::m_monFlagPkt,
                          HdAvcMultiplexMcmd::m_monFlagTime, HdAvcMultiplexMcmd::m_monFlagSetSize,
                          HdAvcMultiplexMcmd::m_monFlagPts})
            EXPECT_EQ(flag, r.buffer);
    }
    HdAvcMultiplexMcmd::SetLevel(1);
}

}  // namespace hdavc_mux_console_test
