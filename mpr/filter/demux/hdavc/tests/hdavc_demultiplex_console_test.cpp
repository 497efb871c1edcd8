// The "HDAVCD" console command of the AVCHD demultiplexer on a started media core.
#include <gtest/gtest.h>

#include <vector>

#include "mpr/filter/demux/hdavc/hdavc_demultiplex_filter.h"
#include "mpr/filter/demux/hdavc/hdavc_demultiplex_mcmd.h"
#include "mpr/filter/demux/hdavc/hdavc_index_demultiplex_filter.h"
#include "mpr/utils/tests/console_fixture.h"

namespace hd_avc_demultiplex_console_test {

// Each test drives the console through the Run of the base fixture and searches the text it
// returns, so a check names only the fragment it needs and not the whole answer.
class HdAvcDemultiplexConsole : public mprtest::ConsoleTest {
    const char* MachineName() const override { return "hdavc-dmx-console"; }
};

// The steps depend on their order: the first answers need a time when no demultiplexer lives, and
// the unit chosen by one command is still in force for the next.
TEST_F(HdAvcDemultiplexConsole, UnitSwitchAndInfoBeforeADemultiplexerWithOneAndAfterIt) {
    std::string none = Run("HDAVCD INFO");
    EXPECT_NE(none.find("HDAVCD INFO\r\n"), std::string::npos) << "the command echoes its words\n" << none;
    EXPECT_NE(none.find("HdAvcDemultiplexFilter is not Create."), std::string::npos) << none;
    EXPECT_NE(Run("HDAVCD err").find("HdAvcDemultiplexFilter is not Create."), std::string::npos);
    EXPECT_NE(Run("HDAVCD unit").find(": Few argument(s)."), std::string::npos);
    std::string unit = Run("HDAVCD unit pes");
    EXPECT_NE(unit.find("current process unit : PES"), std::string::npos) << unit;
    EXPECT_EQ(HdAvcDemultiplexMcmd::m_processUnit, 1u);
    // A word that is no unit gets the usage text and the current unit, which must still be the PES
    // set just before.
    unit = Run("HDAVCD unit frame");
    EXPECT_NE(unit.find("hdavc unit epu/pes"), std::string::npos) << unit;
    EXPECT_NE(unit.find("current process unit : PES"), std::string::npos) << unit;
    // Upper case is accepted here as lower case was above, and the static unit goes back to 0 for
    // the tests that follow.
    EXPECT_NE(Run("HDAVCD unit EPU").find("current process unit : EPU"), std::string::npos);
    EXPECT_EQ(HdAvcDemultiplexMcmd::m_processUnit, 0u);

    std::vector<UInt8> link(0x1000);
    // The filter is given a pointer into link, so the vector is declared first and the filter
    // deleted before it goes out of scope.
    HdAvcDemultiplexFilter::DmxInitParam init{link.data(), 0x1000, 0, 0, 0, 0, 300, 300, 64, 2, 2, 0};
    auto* dmx = new HdAvcDemultiplexFilter(42, &init);
    // Construction has to register the filter in the static pointer and deletion has to clear it;
    // the INFO answers before, during and after its life follow from that.
    EXPECT_EQ(HdAvcDemultiplexMcmd::mp_dmx, dmx);
    // Read before the dump, so the later comparison holds whatever level was set earlier.
    const bool info = HdAvcDemultiplexMcmd::m_monFlagInfo;
    std::string dump = Run("HDAVCD INFO");
    for (const char* line : {"== BaseDemultiplexFilter ===", "status                   : ST_STOP",
                             "== HdAvcDemultiplexFilter ===", "m_linkedListMaxNum       : 254",
                             "m_videoInfoBufMaxSize    : 298", "--- [DMX Info] ---", "InfoType           : NORMAL"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
    EXPECT_EQ(HdAvcDemultiplexMcmd::m_monFlagInfo, info) << "the dump leaves the switch as it was";
    // With a filter alive only the refusal must be absent; what err prints is left open.
    EXPECT_EQ(Run("HDAVCD err").find("not Create"), std::string::npos);
    delete dmx;
    EXPECT_EQ(HdAvcDemultiplexMcmd::mp_dmx, nullptr);
    EXPECT_NE(Run("HDAVCD INFO").find("HdAvcDemultiplexFilter is not Create."), std::string::npos);
}

// A handler answers 1 when it ran, 0 when it refused its words.
TEST_F(HdAvcDemultiplexConsole, HandlersAnswerWhetherTheyRan) {
    // The handlers take words as char*, so these are writable arrays and not string literals.
    char info[] = "INFO", unit[] = "unit", pes[] = "pes", frame[] = "frame", err[] = "err";
    char* infoWords[] = {info};
    char* unitWords[] = {unit, pes};
    char* badWords[] = {unit, frame};
    char* errWords[] = {err};
    // This test creates no demultiplexer, yet Info and Err must answer 1: reporting that there is
    // none counts as having run.
    EXPECT_EQ(HdAvcDemultiplexMcmd::Info(1, infoWords), 1);
    // The count decides, not the array: unitWords holds two words, but with a count of 1 the
    // second must not be used.
    EXPECT_EQ(HdAvcDemultiplexMcmd::Unit(1, unitWords), 0) << "no unit named";
    EXPECT_EQ(HdAvcDemultiplexMcmd::Unit(2, badWords), 0) << "no such unit";
    EXPECT_EQ(HdAvcDemultiplexMcmd::Unit(2, unitWords), 1);
    EXPECT_EQ(HdAvcDemultiplexMcmd::Err(1, errWords), 1);
    // The accepted call left the unit at PES; the member is static and would carry over into other
    // tests.
    HdAvcDemultiplexMcmd::m_processUnit = 0;
}

// The debug level of the backup store sets the print switches: Error from 1, Info from 2,
// the audio and header switches from 3, Func at 4; any other level none.
TEST_F(HdAvcDemultiplexConsole, TheLevelSetsTheSwitches) {
    struct Row {
        int level;
        bool err, info, headers, func;
    };
    // The order of the rows adds a check: level 5 comes right after level 4, which turned every
    // switch on, so an unknown level must clear them and not merely leave them alone.
    for (const Row r : {Row{0, false, false, false, false}, Row{1, true, false, false, false},
                        Row{2, true, true, false, false}, Row{3, true, true, true, false}, Row{4, true, true, true, true},
                        Row{5, false, false, false, false}, Row{-1, false, false, false, false}}) {
        SCOPED_TRACE(r.level);
        HdAvcDemultiplexMcmd::SetLevel(r.level);
        EXPECT_EQ(HdAvcDemultiplexMcmd::m_monFlagErr, r.err);
        EXPECT_EQ(HdAvcDemultiplexMcmd::m_monFlagInfo, r.info);
        EXPECT_EQ(HdAvcDemultiplexMcmd::m_monFlagAudio, r.headers);
        EXPECT_EQ(HdAvcDemultiplexMcmd::m_monFlagPacketHeader, r.headers);
        EXPECT_EQ(HdAvcDemultiplexMcmd::m_monFlagPesHeader, r.headers);
        EXPECT_EQ(HdAvcDemultiplexMcmd::m_monFlagFuncInOut, r.func);
    }
    // The switches are static, so printing is turned off again for later tests.
    HdAvcDemultiplexMcmd::SetLevel(0);
}

// The index demultiplexer prints through the same console: its parameters when the Info
// switch is on (read with the next command's answer).
TEST_F(HdAvcDemultiplexConsole, TheIndexDemultiplexerPrintsItsParametersThroughTheConsole) {
    HdAvcDemultiplexMcmd::SetLevel(2);
    std::vector<UInt8> link(0x1000);
    const HdAvcIndexDemultiplexFilter::DmxInitParam init{link.data(), 0x1000, 0, 0, 0, 24, 1, 2};
    // The filter lives only for this statement, so the text looked for below must be printed while
    // it is built or destroyed.
    delete new HdAvcIndexDemultiplexFilter(43, &init);
    // Switching off before the next command shows that the text was already waiting and is not
    // produced by that command.
    HdAvcDemultiplexMcmd::SetLevel(0);
    const std::string printed = Run("HDAVCD unit pes");
    for (const char* line : {"-- DmxInitParam ---", "videoInfoListNum      : 24", "tsListNum             : 1",
                             "videoEsListNum        : 2"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
}

}  // namespace hd_avc_demultiplex_console_test
