#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/cmn.h"
#include "app/core/drawsrv/drawsrv.h"
#include "app/core/drawsrv/drawsrv_menus.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/testcmd/testcmd.h"
#include "sim/testkit/testkit.h"

namespace {

int32_t g_argc = -1;
std::string g_args;
int32_t capture(int32_t argc, const char* const* argv) {
    g_argc = argc;
    g_args.clear();
    for (int32_t i = 0; i < argc; ++i) {
        if (i > 0) g_args += '|';
        g_args += argv[i];
    }
    return 0;
}

std::array<uint8_t, DRAWSRV_RECORD_SIZE> record(const std::string& name, const std::string& args) {
    std::array<uint8_t, DRAWSRV_RECORD_SIZE> r;
    EXPECT_TRUE(sim::testcmd_record(name, args, &r));
    return r;
}

class TestFifo : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("drawsrv");
        DRAWSRV_ClearCommands();
        g_argc = -1;
        ASSERT_EQ(DRAWSRV_RegistCommand("probe", capture, nullptr), DRAWSRV_REGIST_OK);
    }
};

TEST_F(TestFifo, RegistrationResults) {
    EXPECT_EQ(DRAWSRV_RegistCommand("probe", capture, nullptr), DRAWSRV_REGIST_EXISTS);
    EXPECT_EQ(DRAWSRV_RegistCommand(nullptr, capture, nullptr), DRAWSRV_REGIST_NULL_NAME);
    EXPECT_EQ(DRAWSRV_RegistCommand(std::string(32, 'n').c_str(), capture, nullptr), DRAWSRV_REGIST_LONG_NAME);
    for (int i = 1; i < DRAWSRV_CMD_SLOTS; ++i) {
        // Formatted, not "c" + std::to_string(i): GCC 12 at -O3 warns falsely (restrict)
        // about the string insert that the sum becomes.
        char name[8];
        std::snprintf(name, sizeof name, "c%d", i);
        ASSERT_EQ(DRAWSRV_RegistCommand(name, capture, nullptr), DRAWSRV_REGIST_OK);
    }
    EXPECT_EQ(DRAWSRV_RegistCommand("onemore", capture, nullptr), DRAWSRV_REGIST_FULL);
}

TEST_F(TestFifo, RecordsAreCheckedBeforeAnythingRuns) {
    bool ran = true;
    auto good = record("probe", "a,b,c");
    EXPECT_EQ(DRAWSRV_RunRecord(good.data(), good.size(), &ran), DRAWSRV_OK);
    EXPECT_TRUE(ran);
    EXPECT_EQ(g_args, "a|b|c");

    auto tset = good;
    std::memcpy(tset.data(), "TSET", 4);
    EXPECT_EQ(DRAWSRV_RunRecord(tset.data(), tset.size(), &ran), DRAWSRV_ERR_READ);
    EXPECT_FALSE(ran);

    auto long_name = good;
    std::memset(long_name.data() + DRAWSRV_NAME_OFFSET, 'x', DRAWSRV_NAME_SIZE);  // no terminator
    EXPECT_EQ(DRAWSRV_RunRecord(long_name.data(), long_name.size(), &ran), DRAWSRV_ERR_READ);
    auto long_args = good;
    std::memset(long_args.data() + DRAWSRV_ARGS_OFFSET, 'y', DRAWSRV_ARGS_SIZE);
    EXPECT_EQ(DRAWSRV_RunRecord(long_args.data(), long_args.size(), &ran), DRAWSRV_ERR_READ);
    EXPECT_FALSE(ran);
    EXPECT_EQ(DRAWSRV_RunRecord(good.data(), good.size() - 1, &ran), DRAWSRV_ERR_READ);

    auto unknown = record("nobody", "x");
    EXPECT_EQ(DRAWSRV_RunRecord(unknown.data(), unknown.size(), &ran), DRAWSRV_OK);
    EXPECT_FALSE(ran);
}

TEST_F(TestFifo, AtMostSixteenArgumentsPass) {
    auto r = record("probe", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
    ASSERT_EQ(DRAWSRV_RunRecord(r.data(), r.size(), nullptr), DRAWSRV_OK);
    EXPECT_EQ(g_argc, 16);
    EXPECT_EQ(g_args.substr(g_args.rfind('|') + 1), "15");  // the rest is dropped
    auto none = record("probe", "");
    ASSERT_EQ(DRAWSRV_RunRecord(none.data(), none.size(), nullptr), DRAWSRV_OK);
    EXPECT_EQ(g_argc, 0);
}

// The event manager's routing dump is linked in its place for this program (see the
// CMakeLists): it notes the flag it was asked for.
std::vector<int32_t> g_route_dumps;
extern "C" void __wrap__Z23EVNT_MGR_DumpRouteTablei(int32_t flag) { g_route_dumps.push_back(flag); }

TEST_F(TestFifo, DebugInfoDumpsTheRoutingTablesWithItsFlag) {
    g_route_dumps.clear();
    ASSERT_EQ(DRAWSRV_RegistCommand("cmnsrv", DRAWSRV_CmnSrvMenu, nullptr), DRAWSRV_REGIST_OK);
    for (const char* args : {"dbginfo,1", "dbginfo,0", "dbginfo"}) {
        auto r = record("cmnsrv", args);
        ASSERT_EQ(DRAWSRV_RunRecord(r.data(), r.size(), nullptr), DRAWSRV_OK) << args;
    }
    EXPECT_EQ(g_route_dumps, (std::vector<int32_t>{1, 0})) << "without a flag only the usage";
}

TEST_F(TestFifo, CommonMenuDumpsTheThreadTable) {
    const char* argv[] = {"thread"};
    ::testing::internal::CaptureStdout();
    DRAWSRV_CmnSrvMenu(1, argv);
    std::string out = ::testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (size_t at = out.find("threadId = 0x"); at != std::string::npos; at = out.find("threadId = 0x", at + 1)) ++lines;
    EXPECT_EQ(lines, 44u);
    EXPECT_EQ(out.rfind(" [UNKNOWN TASK   ] threadId = 0x", 0), 0u);

    const char* bogus[] = {"bogus"};
    ::testing::internal::CaptureStdout();
    DRAWSRV_CmnSrvMenu(1, bogus);
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Unknown Command\n", 0), 0u);
    EXPECT_NE(out.find("thread\t:\tGet TaskName"), std::string::npos);
}

// On virtual time: a record written to the FIFO holds the machine's time until the task
// has read it, and the task runs it before it waits again, so a short wait after the
// write sees the command done.
// The test FIFO's task on a fresh machine; the FIFO's host path.
std::string start_fifo_task(const std::string& name) {
    testkit::fresh_machine(name);
    DRAWSRV_InstallCameraTestCommands();  // as the program start does
    sys::ThreadHandle h;
    EXPECT_EQ(sys::thread_create(&h, {}, [](void*) -> void* {
        drawsrv();
        return nullptr;
    }, nullptr), 0);
    return sys::host_path("/tmp/test_fifo");
}

TEST(TestFifoTask, ACommandWrittenToTheFifoRuns) {
    sys::AttachThread attach;
    ::testing::internal::CaptureStdout();
    std::string fifo = start_fifo_task("drawsrv-task");
    ASSERT_EQ(sim::testcmd_send(fifo, "drawsrv", "list,1"), "");
    sys::sleep_ns(1000000);
    EXPECT_EQ(gDrawsrvPidLid, 1);
    ASSERT_EQ(sim::testcmd_send(fifo, "drawsrv", "list,0"), "");
    sys::sleep_ns(1000000);
    EXPECT_EQ(gDrawsrvPidLid, 0);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("show path & label lists\nnot show path & label lists\n"), std::string::npos) << out;
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // only its owner may feed debug commands
}

// The task closes its end after each record and runs the command before it opens again, so
// a record sent right after the last one may find the end it opened closing under it.
TEST(TestFifoTask, CommandsSentBackToBackAllRun) {
    sys::AttachThread attach;
    ::testing::internal::CaptureStdout();
    std::string fifo = start_fifo_task("drawsrv-burst");
    constexpr int kCommands = 200;
    for (int i = 0; i < kCommands; ++i) {
        ASSERT_EQ(sim::testcmd_send(fifo, "drawsrv", i % 2 == 0 ? "list,1" : "list,0"), "") << i;
    }
    sys::sleep_ns(1000000);
    std::string out = ::testing::internal::GetCapturedStdout();
    size_t shown = 0;
    for (size_t at = out.find("show path & label lists\n"); at != std::string::npos;
         at = out.find("show path & label lists\n", at + 1)) {
        ++shown;
    }
    EXPECT_EQ(shown, size_t{kCommands});  // "not show ..." holds the same words
    EXPECT_EQ(gDrawsrvPidLid, 0);
}

// A writer that stops inside a record and a next writer whose record comes before the
// reader sees the first one close (both ends open at once, as two writers a moment apart
// may be): the whole record runs, the cut one is dropped. (Bytes that both writers put in
// before the reader took any are one stream to it, as a record written in pieces is.)
TEST(TestFifoTask, AWholeRecordAfterACutOneOfAWriterStillOpenRuns) {
    sys::AttachThread attach;
    sim::PipeSignalHeld pipe_signal_held;
    ::testing::internal::CaptureStdout();
    std::string fifo = start_fifo_task("drawsrv-cut");
    const std::string first_send = sim::testcmd_send(fifo, "drawsrv", "list,0");  // the task reads its FIFO
    const struct {
        size_t cut;  // bytes of the first writer's record
        int list;    // the whole record's argument
    } cuts[] = {{37, 1}, {4, 0}, {103, 1}, {60, 0}, {8, 1}};
    std::vector<std::string> wrong;
    for (const auto& c : cuts) {
        const auto cut = record("drawsrv", c.list == 1 ? "list,0" : "list,1");
        // The task opens its end afresh for each record: an open made while it still closes its
        // last one meets no reader at the write (EPIPE, its signal held off) and is made again.
        int first = -1;
        bool written = false;
        for (int i = 0; i < 1000 && !written; ++i) {
            first = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (first >= 0) {
                // Through the FIFO's count of bytes in flight, as the test commands' own writes
                // go: the machine's time holds until the task has read them.
                written = posix::write_fifo(first, cut.data(), c.cut) == ssize_t(c.cut);
                if (written || errno != EPIPE) break;
                ::close(first);
                first = -1;
            }
            sys::sleep_ns(1000000);
        }
        if (!written) wrong.push_back("cut write");
        // The task has read the cut record's bytes before the next writer writes. The task
        // reads its end in real time, so this waits in real time too (up to 5 s), outside the
        // machine's: a count of the machine's sleeps may run out on a loaded host before the
        // task's thread has run at all, and the two writers' bytes then come as one stream.
        {
            sys::OutsideWait outside;
            for (int i = 0, left = 1; first >= 0 && left != 0 && i < 5000; ++i) {
                if (::ioctl(first, FIONREAD, &left) != 0) break;
                if (left != 0) ::poll(nullptr, 0, 1);
            }
        }
        const std::string sent = sim::testcmd_send(fifo, "drawsrv", c.list == 1 ? "list,1" : "list,0");
        if (first >= 0) ::close(first);
        sys::sleep_ns(1000000);
        if (!sent.empty() || gDrawsrvPidLid != c.list)
            wrong.push_back("cut at " + std::to_string(c.cut) + ": " + (sent.empty() ? "not run" : sent));
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(first_send, "");
    EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
}

TEST(TestFifoTask, TheDfmRowRunsTheDcfFileManagersMenu) {
    sys::AttachThread attach;
    ::testing::internal::CaptureStdout();
    std::string fifo = start_fifo_task("drawsrv-dfm");
    ASSERT_EQ(sim::testcmd_send(fifo, "dfm", "ff,1,0x64,5"), "");
    sys::sleep_ns(1000000);
    ASSERT_EQ(sim::testcmd_send(fifo, "dfm", "27"), "");
    sys::sleep_ns(1000000);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(">>> new params\ndebug_dfm_drive   : 0x01 ( 1 )\ndebug_dfm_dir_no  : 0x0064 ( 100 )\n"
                       "debug_dfm_obj_no  : 0x0005 ( 5 )\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("InputMedia:1\nInputdirNo:100\n0\n"), std::string::npos) << out;  // no such folder: no name
}

TEST(TestFifoTask, TheServersRowRunsTheMenuTheStartInstalledAndSaysSoWithoutOne) {
    sys::AttachThread attach;
    ::testing::internal::CaptureStdout();
    std::string fifo = start_fifo_task("drawsrv-mprsrv");
    DRAWSRV_SetMprsrvMenu(nullptr);
    ASSERT_EQ(sim::testcmd_send(fifo, "mprsrv", "play,1"), "");
    sys::sleep_ns(1000000);
    g_argc = -1;
    DRAWSRV_SetMprsrvMenu(capture);
    ASSERT_EQ(sim::testcmd_send(fifo, "mprsrv", "play,1"), "");
    sys::sleep_ns(1000000);
    DRAWSRV_SetMprsrvMenu(nullptr);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("mprsrv: no menu installed\n"), std::string::npos) << out;
    EXPECT_EQ(g_argc, 2);
    EXPECT_EQ(g_args, "play|1") << "the installed menu gets the record's arguments";
}

}  // namespace
