// The "HDAVCW" console command of the AVCHD stream writer on a started media core.
#include <gtest/gtest.h>

#include <cstdlib>

#include "mpr/filter/write/base/base_movie_writer_mon.h"
#include "mpr/filter/write/hdavc/hdavc_writer_filter.h"
#include "mpr/filter/write/hdavc/hdavc_writer_mcmd.h"
#include "mpr/utils/tests/console_fixture.h"

namespace hdavc_writer_console_test {

// Drives the console against a machine on which one AVCHD writer is made and deleted, and checks
// the text that comes back. A living writer is reachable through the static
// HdAvcWriterMcmd::mp_writerFilter, so the same INFO command answers differently before, during
// and after its life. The other cases call the static print functions directly. The print flags
// are static too and outlast a case, so the cases that switch errors off end with them on again.
class HdAvcWriterConsole : public mprtest::ConsoleTest {
    const char* MachineName() const override { return "hdavc-writer-console"; }
};

TEST_F(HdAvcWriterConsole, InfoBeforeAWriterWithOneAndAfterIt) {
    std::string none = Run("HDAVCW INFO");
    EXPECT_NE(none.find("HdAvcWriterFilter is not Create."), std::string::npos) << none;
    // aligned_alloc needs a size that is a multiple of the alignment: 65536 is 16 blocks of 4096.
    // The case owns this memory and frees it only after the writer is deleted.
    UInt8* ring = static_cast<UInt8*>(std::aligned_alloc(4096, 1u << 16));
    hdAvcIfo_If* database = nullptr;
    HdAvcWriterFilter::HdAvcWriterInitParam init{};
    init.base.streamBufferTopAddress = ring;
    init.base.streamBufferSize = 1u << 16;
    init.base.streamBufferAlignmentSize = 4096;
    init.base.blockSizeOfWriting = 4096;
    init.base.alignmentSizeOfWriting = 4096;
    init.epuNumInRuv = 128;
    // The writer gets the address of a pointer that stays null: neither setting the attribute nor
    // the dump needs a database here.
    init.database = &database;
    auto* writer = new HdAvcWriterFilter(&init, 15);
    EXPECT_EQ(HdAvcWriterMcmd::mp_writerFilter, writer);
    HdAvcWriterFilter::WriteAttribute attribute{};
    // The dump prints this in hexadecimal, so 21 is expected below as 00000015.
    attribute.recMode = 21;
    ASSERT_EQ(writer->SetWriteAttribute(&attribute), 0u);
    HdAvcWriterMcmd::m_monFlagMsg = false;
    std::string info = Run("HDAVCW INFO");
    const std::string equals(58, '=');
    // Each fragment is searched from the start of the output, so their order is not checked. The
    // writer's address varies, so its line is matched only up to 0x.
    for (const std::string& line :
         {equals, std::string("-- HdAvcWriterFilter Info ") + std::string(32, '-'), std::string("mp_writerFilter           : 0x"),
          std::string("-- BaseMovieWriterInitParam "), std::string(" streamBufferSize         : 0x00010000"),
          std::string("-- HdAvcWriterInitParam "), std::string(" epuNumInRuv              : 0x00000080"),
          std::string(" b_dbFlushFlag            : false"), std::string("-- Set Write Param "),
          std::string(" recMode                  : 00000015"), std::string("-- Rec Param "),
          std::string(" pgPid                    : 0x0000"), std::string(std::string(58, '-') + "\r\n" + equals)})
        EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
    EXPECT_FALSE(HdAvcWriterMcmd::m_monFlagMsg) << "the whole dump with the switch off, and it stays off";
    std::string show = Run("MOVW SHOW");
    EXPECT_NE(show.find("+ BaseMovieWriterFilter\r\n  + Status             : MODE_STOP"), std::string::npos)
        << "the family's console sees the AVCHD writer too\n" << show;
    delete writer;
    EXPECT_EQ(HdAvcWriterMcmd::mp_writerFilter, nullptr);
    EXPECT_NE(Run("MOVW SHOW").find(" MovieWriter Instance : NULL"), std::string::npos);
    EXPECT_NE(Run("HDAVCW INFO").find("HdAvcWriterFilter is not Create."), std::string::npos);
    std::free(ring);
}

// A title fills its line to 58 characters with a blank and dashes where it leaves room.
TEST_F(HdAvcWriterConsole, TitleLinesAndErrorLines) {
    const struct {
        size_t length;
        // The "-- " counts towards the 58: 3 + 10 + 1 + 44 dashes, or 3 + 53 + 2. At 54 only the
        // blank fits, at 55 the line is full, and a title of 60 is printed whole, 63 characters
        // long.
        std::string tail;
    } rows[] = {{10, " " + std::string(44, '-')}, {53, " -"}, {54, " "}, {55, ""}, {60, ""}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.length);
        const std::string title(r.length, 'T');
        HdAvcWriterMcmd::PrintTitle(title.c_str());
        // The title was printed outside a command, so an empty command is run to collect the
        // output.
        std::string out = Run("");
        EXPECT_NE(out.find("-- " + title + r.tail + "\r\n"), std::string::npos) << out;
    }
    HdAvcWriterMcmd::m_monFlagErr = true;
    HdAvcWriterMcmd::PrintError("writer", 0x5a000001, 512);
    EXPECT_NE(Run("").find("[HDAVCW] Error writer errcd : 0x5A000001 line : 512\r\n"), std::string::npos);
    HdAvcWriterMcmd::m_monFlagErr = false;
    HdAvcWriterMcmd::PrintError("writer", 0x5a000001, 512);
    EXPECT_EQ(Run("").find("Error writer"), std::string::npos) << "the switch is off";
    HdAvcWriterMcmd::m_monFlagErr = true;
}

TEST(HdAvcWriterLevels, EachPrintLevelSwitchesItsFlags) {
    // Levels add up: 1 gives errors, 2 adds messages, 4 adds function entry and exit. Level 3
    // equals 2, and 5 turns everything off instead of counting as 4.
    const struct {
        int level;
        bool err, msg, funcInOut;
    } rows[] = {{0, false, false, false}, {1, true, false, false}, {2, true, true, false},
                {3, true, true, false},   {4, true, true, true},   {5, false, false, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.level);
        HdAvcWriterMcmd::SetLevel(r.level);
        EXPECT_EQ(HdAvcWriterMcmd::m_monFlagErr, r.err);
        EXPECT_EQ(HdAvcWriterMcmd::m_monFlagMsg, r.msg);
        EXPECT_EQ(HdAvcWriterMcmd::m_monFlagFuncInOut, r.funcInOut);
    }
    HdAvcWriterMcmd::SetLevel(1);
}

}  // namespace hdavc_writer_console_test
