// The "CACHE", "BASER" and "BASEM" console commands on a started media core: the cache's
// output stays off until its ERR switch is on, DEBUG commands need the debug client and
// file, and the reader and multiplexer consoles report that none exists; the thumbnail
// reader's still-information dump.
#include <gtest/gtest.h>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/filter/read/base/plain_movie_reader_filter.h"
#include "mpr/filter/read/cache/stream_cache_mcmd.h"
#include "mpr/filter/thumbnail/read/base_thumbnail_reader_filter.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "mpr/utils/tests/console_fixture.h"

namespace stream_cache_console_test {

// Sends console command lines through the fixture's Run and searches the text it returns for the
// expected messages. The ERR and MSG switches set by FLT decide whether a message appears at all,
// so the tests first look for silence with a switch off and then for the text with it on. Run also
// returns what was printed since the previous command, which is how output from direct calls is
// picked up by the next command. The texts are matched letter for letter, so a change of wording
// in a console needs the same change here.
class CacheConsole : public mprtest::ConsoleTest {
    const char* MachineName() const override { return "cache-console"; }
};

TEST_F(CacheConsole, DebugCommandsNeedTheClientAndTheFile) {
    UInt8 bits = 0;
    // An unreadable item counts as all switches off.
    if (BackupLib::GetEepData(StreamCacheMcmd::kSwitchItem, 1, &bits) != 0) bits = 0;
    // Bit 0 set means that the ERR channel starts switched on, and then there is no silence to
    // test.
    if ((bits & 1) == 0) {
        std::string quiet = Run("CACHE DEBUG READ 0 100");
        EXPECT_EQ(quiet.find("Not Exec"), std::string::npos) << "the ERR channel is off: " << quiet;
    }
    // From here on refusals are printed, and the checks below depend on it.
    Run("FLT CACHE ERR ON");
    std::string out = Run("CACHE DEBUG READ 0 100");
    EXPECT_NE(out.find("[CACHE]CACHE DEBUG READ"), std::string::npos) << out;
    EXPECT_NE(out.find("Not Exec [CACHE DEBUG ON]"), std::string::npos) << out;
    out = Run("CACHE DEBUG READOPEN A.MTS");
    EXPECT_NE(out.find("Not Exec [CACHE DEBUG ON]"), std::string::npos) << out;
    out = Run("CACHE DEBUG ISSETAREA");
    EXPECT_NE(out.find("NOT SET AREA!"), std::string::npos) << out;
    out = Run("CACHE INFO BUFFER");
    EXPECT_NE(out.find("STREAMCACHE NOT SET AREA"), std::string::npos) << out;
    out = Run("CACHE DEBUG FREE 1000 10");
    EXPECT_NE(out.find("STREAMCACHE NOT SET AREA"), std::string::npos) << out;
    // SWA wants an address and a size. With one argument it answers with its format line.
    out = Run("CACHE DEBUG SWA 10");
    EXPECT_NE(out.find("Format : SWA [ADDR] [SIZE]"), std::string::npos) << out;
    // The list refuses with C1000010, the code StreamCache::Read also returns once its area has
    // been taken away.
    out = Run("CACHE DEBUG GETNEXTPRELOAD");
    EXPECT_NE(out.find("GET_NEXT_PRELOAD_INFO ERROR : C1000010"), std::string::npos) << out;
    out = Run("CACHE DEBUG TEST");
    EXPECT_NE(out.find("Test : TEST [PARAM]"), std::string::npos) << out;
    // With a parameter the command gets past its usage text and as far as the area check.
    out = Run("CACHE DEBUG TEST 2");
    EXPECT_NE(out.find("STREAMCACHE NOT SET AREA"), std::string::npos) << out;
    out = Run("CACHE DEBUG ?");
    EXPECT_NE(out.find("READOPEN"), std::string::npos) << out;
}

TEST_F(CacheConsole, ReaderAndMultiplexerConsolesWithoutFilters) {
    std::string out = Run("BASER INFO");
    EXPECT_NE(out.find("MovieReaderFilter instance does't exist."), std::string::npos) << out;
    out = Run("BASEM INFO");
    EXPECT_NE(out.find("BaseMultilexFilter is not alive"), std::string::npos) << out;
    out = Run("STLW SETCMD 0");
    EXPECT_NE(out.find("[MCMD] SetCmd Not Create Instance!!!!"), std::string::npos) << out;
    // The parameter is checked before the instance: 9 is refused as a bad value although no
    // instance exists either, while 0 gets as far as the missing instance.
    out = Run("STLW SETCMD 9");
    EXPECT_NE(out.find("[MCMD] SetCmd ParamErr : SetCmd <cmd = 0:Ready / 1:Stop>"), std::string::npos) << out;
    out = Run("THMR ??");
    EXPECT_NE(out.find("ThumReader Infomation"), std::string::npos) << out;
    out = Run("THMW ??");
    EXPECT_NE(out.find("ThumWriter Infomation"), std::string::npos) << out;
}

// The thumbnail reader's still information as it goes to the decoder: one line a field on
// the message channel, only while its switch is on.
TEST_F(CacheConsole, TheStillInformationDumpIsOnTheThumbnailReadersMessageChannel) {
    // The values differ enough to show a mixed-up field: 160 x 120 is the display size and 1920 x
    // 1080 the main picture size. The final 1 is the aspect ratio, printed as 16:9.
    BaseThumbnailReaderFilter::StillInfoEntry e{0x1201, 0x10001000, 0x30000000, 1000, 160, 120, 1920, 1080, 0, 1};
    BaseThumbnailReaderFilter::DumpStillInfo(e);
    const std::string off = Run("FLT THMR MSG ON");
    EXPECT_EQ(off.find("Output Still Info"), std::string::npos) << "nothing while the switch is off";
    BaseThumbnailReaderFilter::DumpStillInfo(e);
    // The dump made just before this command comes back in its output, although the command itself
    // switches the channel off.
    const std::string out = Run("FLT THMR MSG OFF");
    ASSERT_NE(out.find("Output Still Info========================="), std::string::npos) << out;
    // Each line is searched for on its own, so their order is not checked.
    for (const char* line : {" streamId              : 0x1201", " topAddress            : 0x10001000",
                             " virtualPhysicalOffset : 0x0000000030000000", " size                  : 1000",
                             " dispSize              : 160 x 120", " mainPictureSize       : 1920 x 1080",
                             " rotateDegree          : 0", " aspectRatio           : 16:9"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// The thumbnail reader's failures go to its error channel: the "THMR" switch silences them.
class QuietThumbReader : public BaseThumbnailReaderFilter {
public:
    explicit QuietThumbReader(const InitParam* init) : BaseThumbnailReaderFilter(init, 62) {}
    // Terminate is called here, while the ReadThumbnail override can still be reached.
    ~QuietThumbReader() override { Terminate(); }

protected:
    // Reads nothing. It is there because the class needs an override to be created.
    UInt32 ReadThumbnail(uintptr_t, UInt32, ReadResult*) override { return 0; }
};

TEST_F(CacheConsole, TheThumbnailReadersFailuresFollowItsErrorSwitch) {
    BaseThumbnailReaderFilter::InitParam init{2, 0x12};
    QuietThumbReader reader(&init);
    // The result code is the same with the switch on or off. What changes is whether the failure
    // is also printed.
    BaseList list(2);
    Run("FLT THMR ERR OFF");
    EXPECT_EQ(BaseThumbnailReaderFilter::GetStillInfoList(&list, &reader), 0x7c800003u);
    const std::string quiet = Run("FLT THMR ERR ON");
    EXPECT_EQ(quiet.find("Err StillInfo None"), std::string::npos) << "nothing while the switch is off\n" << quiet;
    EXPECT_EQ(BaseThumbnailReaderFilter::GetStillInfoList(&list, &reader), 0x7c800003u);
    // THMR DISP is run for the text waiting from the call above, not for its own output.
    const std::string out = Run("THMR DISP");
    EXPECT_NE(out.find("[THMR][ERR]Err StillInfo None [7C800003]"), std::string::npos) << out;
}

// A command without a name of the reader's table is traced with its id.
TEST_F(CacheConsole, TheReaderTracesACommandWithoutANameByItsId) {
    BaseMovieReaderFilter::BaseMovieReaderInitParam init{};
    PlainMovieReaderFilter* reader = new PlainMovieReaderFilter(&init, PlainMovieReaderFilter::Config{"\\A.MTS", 512, 0});
    MovieWriterEvents events;
    reader->SetCallback(0, &MovieWriterEvents::Receive, &events);
    Run("FLT BASER MSG ON");
    // Control accepts the unknown id and returns 0. The refusal arrives later, in word0 of the
    // callback.
    ASSERT_EQ(reader->Control(0x1777), 0u);
    // The answer has to be in before the channel is switched off, or the command might be handled
    // with nothing traced.
    ASSERT_TRUE(events.WaitFor(0x1777, 1, 5000));
    EXPECT_EQ(events.Get(0x1777, 0).word0, 0x51000001u);
    const std::string out = Run("FLT BASER MSG OFF");
    EXPECT_NE(out.find("Receive CMD_UNKNOWN(00001777)"), std::string::npos) << out;
    EXPECT_NE(out.find("Callback CMD_UNKNOWN(00001777) : 0x51000001"), std::string::npos) << out;
    // Deleted while events still exists, since the reader's callback points to it.
    delete reader;
}

}  // namespace stream_cache_console_test
