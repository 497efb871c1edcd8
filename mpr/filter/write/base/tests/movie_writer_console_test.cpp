// The "MOVW" console command on a started media core, and the channel switches it starts with.
#include <gtest/gtest.h>

#include <cstdlib>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/filter/write/base/base_movie_writer_mon.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "mpr/utils/tests/console_fixture.h"

class MovwConsole : public mprtest::ConsoleTest {
    const char* MachineName() const override { return "movw-console"; }
};

// Goes through the console without a writer, then with one registered by hand, and ends by
// checking that deleting the writer clears the registration.
TEST_F(MovwConsole, ShowsNoWriterAndPostsCommandsToTheRegisteredOne) {
    UInt8 bits = 0;
    bool readable = BackupLib::GetEepData(BaseMovieWriterMon::kLogItem, 1, &bits) == 0;
    for (UInt32 ch = 0; ch < 4; ++ch) {
        // Bit n of the stored item switches channel n, so 5 would enable channels 0 and 2. If the
        // item cannot be read, only channel 0 is expected to be on.
        bool expected = readable ? ((bits >> ch) & 1) != 0 : ch == 0;
        EXPECT_EQ(BaseMovieWriterMon::GetEnable(ch), expected) << "channel " << ch << (readable ? " (item read)" : "");
    }
    std::string show = Run("MOVW SHOW");
    EXPECT_NE(show.find("MOVW SHOW : \r\n MovieWriter Instance : NULL"), std::string::npos) << show;
    EXPECT_NE(Run("MOVW DEBUG CONTROL fstop").find(" MovieWriter Instance : NULL"), std::string::npos);

    // The ring starts on the 4096 boundary that the init parameters below promise, and its 65536
    // bytes are a multiple of that alignment, as aligned_alloc asks.
    UInt8* ring = static_cast<UInt8*>(std::aligned_alloc(4096, 1u << 16));
    BaseMovieWriterFilter::BaseMovieWriterInitParam init{};
    init.streamBufferTopAddress = ring;
    init.streamBufferSize = 1u << 16;
    init.streamBufferAlignmentSize = 4096;
    init.blockSizeOfWriting = 4096;
    init.alignmentSizeOfWriting = 4096;
    PlainMovieWriterFilter* writer = new PlainMovieWriterFilter(&init, PlainMovieWriterFilter::Config{4096, 0, 1});
    MovieWriterEvents events;
    writer->SetCallback(0, &MovieWriterEvents::Receive, &events);
    // The console finds its writer through this static pointer; until it is set, the commands
    // above report NULL.
    BaseMovieWriterMcmd::mp_movieWriter = writer;
    std::string status = Run("MOVW SHOW");
    EXPECT_NE(status.find("+ BaseMovieWriterFilter\r\n  + Status             : MODE_STOP"), std::string::npos) << status;
    EXPECT_NE(status.find("+ WriteRecordingUnit"), std::string::npos) << status;
    // The registration worker comes with the first ready, and its dump with it.
    writer->Control(BaseMovieWriterFilter::CMD_READY);
    // The dump of the worker can be checked only after READY is answered, because the command runs
    // on the writer's thread.
    ASSERT_TRUE(events.WaitFor(BaseMovieWriterFilter::CMD_READY, 1, 5000));
    status = Run("MOVW SHOW");
    for (const char* line : {"+ RegisterAviThumbnail", "  + ContentInfo\r\n    + PL-No:0 MarkId:0",
                             "      + Version        :\r\n", "    + RecCaoInfo       :00000000"})
        EXPECT_NE(status.find(line), std::string::npos) << line << "\n" << status;
    Run("MOVW DEBUG CONTROL fstop");
    ASSERT_TRUE(events.WaitFor(BaseMovieWriterFilter::CMD_FORCE_STOP, 1, 5000)) << "lower case matches";
    EXPECT_EQ(events.Get(BaseMovieWriterFilter::CMD_FORCE_STOP, 0).word0, 0u);
    // A word outside the list brings back the usage line, while a missing word, tried next, brings
    // the argument error.
    std::string other = Run("MOVW DEBUG CONTROL pause");
    EXPECT_NE(other.find(" MOVW DEBUG CONTROL [READY / CANCEL / RUN / STOP / FSTOP / REMAIN]"), std::string::npos) << other;
    EXPECT_NE(Run("MOVW DEBUG CONTROL").find(": Few argument(s)."), std::string::npos);
    // Deleted before the ring is freed, since the writer was given the ring's address and does not
    // own it.
    delete writer;
    EXPECT_EQ(BaseMovieWriterMcmd::mp_movieWriter, nullptr) << "the writer takes itself off the console";
    std::free(ring);
}
