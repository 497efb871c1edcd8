// The "HDAVCW" console command of the AVCHD stream writer on a started media core.
#include <gtest/gtest.h>

#include <cstdlib>

#include "mpr/filter/write/base/base_movie_writer_mon.h"
#include "mpr/filter/write/hdAvc/hdavc_writer_filter.h"
#include "mpr/filter/write/hdAvc/hdavc_writer_mcmd.h"
#include "mpr/utils/tests/console_fixture.h"

namespace hdavc_writer_console_test {

class HdAvcWriterConsole : public mprtest::ConsoleTest {
    const char* MachineName() const override { return "hdavc-writer-console"; }
};

TEST_F(HdAvcWriterConsole, InfoBeforeAWriterWithOneAndAfterIt) {
    std::string none = Run("HDAVCW INFO");
    EXPECT_NE(none.find("HdAvcWriterFilter is not Create."), std::string::npos) << none;
    UInt8* ring = static_cast<UInt8*>(std::aligned_alloc(4096, 1u << 16));
    hdAvcIfo_If* database = nullptr;
    HdAvcWriterFilter::HdAvcWriterInitParam init{};
    init.base.streamBufferTopAddress = ring;
    init.base.streamBufferSize = 1u << 16;
    init.base.streamBufferAlignmentSize = 4096;
    init.base.blockSizeOfWriting = 4096;
    init.base.alignmentSizeOfWriting = 4096;
    init.epuNumInRuv = 128;
    init.database = &database;
    auto* writer = new HdAvcWriterFilter(&init, 15);
    EXPECT_EQ(HdAvcWriterMcmd::mp_writerFilter, writer);
    HdAvcWriterFilter::WriteAttribute attribute{};
    attribute.recMode = 21;
    ASSERT_EQ(writer->SetWriteAttribute(&attribute), 0u);
    const bool msg = HdAvcWriterMcmd::m_monFlagMsg;
    std::string info = Run("HDAVCW INFO");
    for (const char* line : {"BaseMovieWriterInitParam", "HdAvcWriterInitParam", "  epuNumInRuv           : 128",
                             "Set Write Param", "  recMode               : 21"})
        EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
    EXPECT_EQ(HdAvcWriterMcmd::m_monFlagMsg, msg) << "the dump leaves the switch as it was";
    std::string show = Run("MOVW SHOW");
    EXPECT_NE(show.find("+ BaseMovieWriterFilter\r\n  + Status             : MODE_STOP"), std::string::npos)
        << "the family's console sees the AVCHD writer too\n" << show;
    delete writer;
    EXPECT_EQ(HdAvcWriterMcmd::mp_writerFilter, nullptr);
    EXPECT_NE(Run("MOVW SHOW").find(" MovieWriter Instance : NULL"), std::string::npos);
    EXPECT_NE(Run("HDAVCW INFO").find("HdAvcWriterFilter is not Create."), std::string::npos);
    std::free(ring);
}

}  // namespace hdavc_writer_console_test
