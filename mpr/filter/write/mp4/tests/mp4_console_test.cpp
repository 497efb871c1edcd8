// The "MP4L", "MP4M" and "MP4W" console commands on a started media core.
#include <gtest/gtest.h>

#include <cstdlib>

#include "mpr/filter/mp4lib_if/mp4lib_if.h"
#include "mpr/filter/write/mp4/mp4_movie_writer_filter.h"
#include "mpr/filter/write/mp4/mp4_writer_mcmd.h"
#include "mpr/utils/tests/console_fixture.h"

namespace mp4_console_test {

class Mp4Console : public mprtest::ConsoleTest {
    const char* MachineName() const override { return "mp4-console"; }
};

// Follows the writer's console target through its life: none yet, registered by the constructor,
// cleared by the destructor. Then come the library's commands, which need no writer.
TEST_F(Mp4Console, WriterFileInfoAndLibraryCommands) {
    EXPECT_NE(Run("MP4W GETWFILEIFO").find(" Mp4MovieWriter Not Created!! \n"), std::string::npos);
    // aligned_alloc wants a size that is a multiple of the alignment: 65536 is 16 blocks of 4096.
    // The writer is given this memory, so it is freed only after the writer is deleted.
    UInt8* ring = static_cast<UInt8*>(std::aligned_alloc(4096, 1u << 16));
    Mp4MovieWriterFilter::InitParam init{};
    init.baseMovieWriterInitParam.streamBufferTopAddress = ring;
    init.baseMovieWriterInitParam.streamBufferSize = 1u << 16;
    init.baseMovieWriterInitParam.streamBufferAlignmentSize = 4096;
    init.baseMovieWriterInitParam.blockSizeOfWriting = 4096;
    init.baseMovieWriterInitParam.alignmentSizeOfWriting = 4096;
    init.streamAddressListMaxCount = 2;
    init.videoWriteInfoMaxCount = 16;
    init.audioWriteInfoMaxCount = 16;
    init.outBandParamMaxCount = 4;
    init.writeUnitInfoMaxCount = 2;
    auto* writer = new Mp4MovieWriterFilter(&init, 19);
    EXPECT_EQ(Mp4WriterMcmd::mp_writer, writer);
    // No READY or RUN was sent, so the writer exists but is stopped and the command reports its
    // error code.
    std::string stopped = Run("MP4W GETWFILEIFO");
    EXPECT_NE(stopped.find("GetWriteFileInfoError!! 59001020"), std::string::npos) << stopped;
    EXPECT_NE(Run("MP4W GETWFILEIFO X").find(" Invalid Arg!! \n"), std::string::npos);
    EXPECT_NE(Run("MP4W TEST").find("MCMD MESSAGE!"), std::string::npos);
    delete writer;
    EXPECT_EQ(Mp4WriterMcmd::mp_writer, nullptr) << "the writer takes itself off the console";
    std::free(ring);

    EXPECT_NE(Run("MP4L WTEST 16 \\A.BIN").find(" Not Mounted!! \n"), std::string::npos);
    EXPECT_NE(Run("MP4L TEST 16 2").find(" Invalid Arg!! \n"), std::string::npos);
    // The log channel is off until its filter flag is set.
    Mp4LibPutLog(20, "log line off");
    Run("FLT MP4L Log ON");
    Mp4LibPutLog(21, "log line on");
    // Reads everything up to the second line, so the first one would be in this text had it been
    // printed while the channel was off.
    std::string log = m_link.read_until("log line on\r\n", kTimeout);
    Run("FLT MP4L Log OFF");
    EXPECT_EQ(log.find("log line off"), std::string::npos) << log;
    EXPECT_NE(log.find("[LOG](21)log line on"), std::string::npos) << log;
    // The two codes print differently: 0x2005 gives only the general text, 0x2002 its name.
    Mp4LibPutErrName(0x2005);
    EXPECT_NE(m_link.read_until("error...\r\n", kTimeout).find("error...\r\n"), std::string::npos);
    Mp4LibPutErrName(0x2002);
    EXPECT_NE(m_link.read_until("QMF_ERCD_NOTFOUND\r\n", kTimeout).find("QMF_ERCD_NOTFOUND"), std::string::npos);
}

}  // namespace mp4_console_test
