// The "MP4L" console's medium commands on a started media core with a FAT card: the read
// timing, a movie resource parsed from the card through the local cache, and the movie
// resource written to the card and removed again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mp4lib/testfile/mp4_test_util.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/tests/dfs_console_fixture.h"

namespace mp4lib_console_card_test {

class Mp4libConsoleCard : public dfstest::ConsoleCardTest {
protected:
    const char* MachineName() const override { return "mp4l-console-card"; }
    // A small camera movie written to the card through a client of the test's own.
    void PutMovie(const char* path) {
        Mp4TestFile bytes;
        qmf_Handle* handle = nullptr;
        ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
        ASSERT_EQ(mp4_ApCm_SetFileDes(handle, &bytes), 0u);
        mp4test::CameraTracks tracks;
        ASSERT_EQ(mp4test::build_camera_movie(handle, &tracks), 0u);
        UInt64 media = mp4test::add_camera_samples(tracks, 30, 0);
        UInt64 moov = 0, at = 0;
        ASSERT_EQ(mp4_ApRc_GetAtomPosition(handle, 1, media, &moov, &at), 0u);
        ASSERT_EQ(mp4_ApRc_ShiftChunkOffset(handle, nullptr, static_cast<Int32>(at), 0), 0u);
        ASSERT_EQ(mp4_ApRc_WriteMovieRes(handle, 0, moov, at, media, nullptr, nullptr), 0u);
        mp4_ApCm_DeleteMovie(handle);
        dfs_If client("/dev/vx", dfs::kVX, 100);
        ASSERT_EQ(client.Mount(dfs_If::kAnyBackEnd, nullptr), 0u);
        UInt32 h = 0;
        ASSERT_EQ(client.Open(path, 0x46, &h), 0u);
        std::vector<UInt8> content = bytes.Bytes(0, bytes.Size());
        UInt32 done = 0;
        ASSERT_EQ(client.Write(h, content.data(), static_cast<UInt32>(content.size()), &done), 0u);
        ASSERT_EQ(client.Close(h, 0), 0u);
        client.Flush(0);
    }
};

TEST_F(Mp4libConsoleCard, ReadTimingParseTimingAndWriteTiming) {
    EXPECT_NE(Run("MP4L RTEST 4096 4 \\M.MP4").find(" Not Mounted!! \n"), std::string::npos);
    PutMovie("\\M.MP4");
    std::string started = Run("MP4L START /dev/vx");
    EXPECT_NE(started.find(" mount dfsIf \n"), std::string::npos) << started;

    std::string read = Run("MP4L RTEST 4096 4 \\M.MP4");
    EXPECT_EQ(read.find("Error"), std::string::npos) << read;
    size_t rounds = 0;
    for (size_t at = read.find("**** fwriteTime = [\t"); at != std::string::npos; at = read.find("**** fwriteTime", at + 1))
        ++rounds;
    EXPECT_EQ(rounds, 10u) << read;
    EXPECT_NE(Run("MP4L RTEST 4096 4 \\NONE.MP4").find("\r\nFileOpenError = 0x"), std::string::npos);

    std::string parsed = Run("MP4L PLMPG4 \\M.MP4 64");
    EXPECT_NE(parsed.find("ReadMovieResTime :CacheSize = 0x00010000"), std::string::npos) << parsed;
    EXPECT_EQ(parsed.find("ReadStatus"), std::string::npos) << parsed;
    EXPECT_EQ(parsed.find("Delete Error"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("*********** Complete **********"), std::string::npos) << parsed;
    EXPECT_NE(Run("MP4L PLMPG4 \\NONE.MP4").find("OPEN FILE FAILD ec = 0x"), std::string::npos);

    std::string written = Run("MP4L RCMPG4 \\R.MP4 32 2");
    EXPECT_NE(written.find("mp4_ApRc_SetMpeg4ESDesByParam...QMF_ERCD_SUCCESS"), std::string::npos) << written;
    EXPECT_NE(written.find("WriteMovieResTime :CacheSize = 0x00A00000"), std::string::npos) << written;
    EXPECT_EQ(written.find("mp4_ApRc_WriteMovieRes...QMF_ERCD_FILE"), std::string::npos) << written;
    EXPECT_EQ(written.find("FileRmoveError"), std::string::npos) << written;
    EXPECT_NE(written.find("mp4_ApCm_DeleteMovie...QMF_ERCD_SUCCESS"), std::string::npos) << written;
    EXPECT_NE(written.find("*********** Complete **********"), std::string::npos) << written;
    EXPECT_NE(Run("MP4L RTEST 4096 4 \\R.MP4").find("\r\nFileOpenError = 0x"), std::string::npos)
        << "removed after each round";
    Run("MP4L END");
}

}  // namespace mp4lib_console_card_test
