// What a user meets around camera_main: a refused scenario that leaves the root as it was,
// runs that are told apart in the binary logs, the console link that goes with the camera,
// the auto power off that ends a run without a scenario, and the host tools' usage and
// errors (blogdump, testcmd, adjcmd).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/msg.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "main/tests/camera_run.h"
#include "platform/posix/blog.h"
#include "platform/posix/sysv_queue.h"

namespace {

class HostTools : public CameraRun {
protected:
    // Runs a command line with standard error joined to standard output; its exit status.
    int tool(const std::string& command, std::string* out) {
        std::string file = (root_ / "tool-output.txt").string();
        int status = std::system((command + " >" + file + " 2>&1").c_str());
        *out = read_file(file);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The adjustment tool's request 9 (not supported: "reply 9: 0x80000013", status 1) to the
    // camera that runs on the host's clock, asked again until its queues are there (they come
    // with the file system's start); the last status.
    int adjcmd_until_queues(const std::string& adjcmd, std::string* out) {
        int status = -1;
        for (int i = 0; i < 500; ++i) {
            status = tool(adjcmd + " 9 --timeout 20", out);
            if (out->find("no adjustment queues") == std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: a camera on real time
        }
        return status;
    }
    std::string blogdump() { return camera_test_built(BLOGDUMP_PATH); }
    std::string testcmd() { return camera_test_built(TESTCMD_PATH); }
    std::filesystem::path log(const char* module) { return root_ / "root/dev" / (std::string("blog_") + module); }
    static size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

// A scenario refused at its check changes nothing: on a fresh root nothing is made and the
// camera prints no boot text; on a used one the last run's marks and logs stay.
TEST_F(HostTools, ARefusedScenarioLeavesTheRootAsItWas) {
    EXPECT_EQ(run("press no-such-key\n"), 2);
    EXPECT_NE(err().find("press: unknown key no-such-key (the keys of body variant 1: play menu del"), std::string::npos)
        << err();
    EXPECT_FALSE(std::filesystem::exists(root_ / "root")) << "nothing is made for a refused scenario";
    EXPECT_EQ(read_file(root_ / "stdout.txt"), "") << "no boot text";

    ASSERT_EQ(run("wait mark \"drawsrv\" 10\nend\n"), 0) << err();
    std::string marks_before = marks();
    auto blog_before = std::filesystem::file_size(log("event"));
    ASSERT_NE(marks_before.find("drawsrv"), std::string::npos);
    EXPECT_EQ(run("wait 1\ndial mode 99\n"), 2);
    EXPECT_NE(err().find("line 2: dial: the mode dial of body variant 1 has no position 99"), std::string::npos) << err();
    EXPECT_EQ(marks(), marks_before);
    EXPECT_EQ(std::filesystem::file_size(log("event")), blog_before);
}

// The scenario page's table of keys (docs/scenarios.md) is the simulator's: its row of the
// default body lists the keys an unknown key's error names.
TEST_F(HostTools, TheScenarioPageListsTheKeysOfTheDefaultBody) {
    std::string page = read_file(camera_test_built(CAMERA_SCENARIOS_DOC_PATH));
    const std::string head = "| 1 (default) | ";
    size_t row = page.find(head);
    ASSERT_NE(row, std::string::npos) << "no key table in docs/scenarios.md";
    size_t from = row + head.size();
    std::string keys = page.substr(from, page.find(" |", from) - from);
    EXPECT_EQ(run("press no-such-key\n"), 2);
    EXPECT_NE(err().find("(the keys of body variant 1: " + keys + ")"), std::string::npos) << keys << "\n" << err();
}

// Each run marks its start in every log it writes, before its first record: the reader
// gives the records alone, blogdump shows the runs apart. On virtual time the mark names the
// machine's clock at the start and no process, the same in both runs.
TEST_F(HostTools, EachRunMarksItsStartInTheBinaryLogs) {
    ASSERT_EQ(run("wait mark \"drawsrv\" 10\nend\n"), 0) << err();
    size_t first_run = blog("event").size();
    ASSERT_GT(first_run, 0u);
    ASSERT_EQ(run("wait mark \"drawsrv\" 10\nend\n"), 0) << err();

    posix::BlogFileRead whole = posix::blog_read_whole(log("event").string());
    ASSERT_TRUE(whole.opened);
    EXPECT_EQ(whole.read, whole.size);
    std::vector<size_t> marks_at;
    for (size_t i = 0; i < whole.records.size(); ++i)
        if (whole.records[i].run_mark) marks_at.push_back(i);
    ASSERT_EQ(marks_at.size(), 2u);
    EXPECT_EQ(marks_at[0], 0u) << "the mark comes before the run's first record";
    EXPECT_EQ(marks_at[1], first_run + 1);
    std::string text(whole.records[0].bytes.begin(), whole.records[0].bytes.end());
    EXPECT_EQ(text, "run on virtual time, started 2025-01-01 00:00:00 UTC");
    EXPECT_EQ(whole.records[marks_at[1]].bytes, whole.records[0].bytes);
    EXPECT_EQ(blog("event").size(), whole.records.size() - 2) << "readers see the records alone";

    std::string out;
    EXPECT_EQ(tool(blogdump() + " " + log("event").string(), &out), 0) << out;
    EXPECT_EQ(count(out, "---- run on virtual time, started 2025-01-01 00:00:00 UTC ----\n"), 2u) << out;
    EXPECT_EQ(out.rfind("---- run on virtual time", 0), 0u) << out;
}

// The scene engine's log is text: blogdump prints its lines, joined from their pieces.
TEST_F(HostTools, BlogdumpPrintsTheSceneEngineLogAsText) {
    ASSERT_EQ(run("wait mark \"drawsrv\" 10\nwait 2\nend\n"), 0) << err();
    ASSERT_TRUE(std::filesystem::exists(log("tavrin")));
    std::string text;
    EXPECT_EQ(tool(blogdump() + " " + log("tavrin").string(), &text), 0) << text;
    EXPECT_NE(text.find(" \""), std::string::npos) << text;
    EXPECT_EQ(text.find(": 00 "), std::string::npos) << "no record in hex\n" << text;
    std::string hex;
    EXPECT_EQ(tool(blogdump() + " --hex " + log("tavrin").string(), &hex), 0) << hex;
    EXPECT_NE(hex.find(" 28: 00 "), std::string::npos) << hex;
}

TEST_F(HostTools, BlogdumpGivesItsUsageAndRefusesWhatIsNoLog) {
    std::filesystem::create_directories(root_ / "files");
    std::ofstream(root_ / "files/notes.txt") << "# these are notes, not records of a binary log\n";
    std::ofstream(root_ / "files/empty");
    {
        // One record {5 us, 2 bytes "ab"}, then 3 bytes of a record cut short.
        std::ofstream cut(root_ / "files/cut", std::ios::binary);
        const char whole[] = {5, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 9, 0, 0};
        cut.write(whole, sizeof whole);
    }
    struct Case {
        std::string args;
        int status;
        const char* said;
    } cases[] = {
        {"--help", 0, "usage: blogdump [--hex] FILE..."},
        {"", 2, "usage: blogdump"},
        {"--bogus x", 2, "blogdump: unknown option --bogus"},
        {(root_ / "files/missing").string(), 1, "missing: No such file or directory"},
        {(root_ / "files").string(), 1, "files: Is a directory"},
        {(root_ / "files/notes.txt").string(), 1, "notes.txt: not a binary log"},
        {(root_ / "files/empty").string(), 0, ""},
        {(root_ / "files/cut").string(), 1, "5 2: 61 62\n"},
        {(root_ / "files/cut").string(), 1, "cut: the last 3 of 17 bytes hold no whole record"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(tool(blogdump() + " " + c.args, &out), c.status) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.said), std::string::npos) << c.args << "\n" << out;
    }
}

TEST_F(HostTools, TestcmdGivesItsUsageAndRefusesAnUnknownModule) {
    std::string env = "CAMERA_ROOT=" + (root_ / "root").string() + " ";
    struct Case {
        std::string args;
        int status;
        const char* said;
    } cases[] = {
        {"--help", 0, "usage: testcmd NAME [ARGS]"},
        {"", 2, "usage: testcmd"},
        {"cmnsrv thread extra", 2, "usage: testcmd"},
        {"nosuchmodule thread", 2, "unknown module \"nosuchmodule\" (the camera's modules: drawsrv playsrv"},
        {"cmnsrv thread", 1, "no test FIFO; no camera runs on this CAMERA_ROOT"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(tool(env + testcmd() + " " + c.args, &out), c.status) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.said), std::string::npos) << c.args << "\n" << out;
    }
    EXPECT_FALSE(std::filesystem::exists(root_ / "root")) << "the help and the errors touch no root";
}

// The scenario verb refuses the module at the check, before the camera starts.
TEST_F(HostTools, AScenarioTestcmdOfAnUnknownModuleIsRefusedAtTheCheck) {
    EXPECT_EQ(run("wait 1\ntestcmd cmnsvr thread\n"), 2);
    EXPECT_NE(err().find("line 2: testcmd: unknown module \"cmnsvr\""), std::string::npos) << err();
}

// Bytes that make no whole record (a stray "printf abc" into the test FIFO, a record's
// start cut short) are dropped when their writer closes: the records written after them run,
// each one, for the rest of the run.
TEST_F(HostTools, StrayBytesInTheTestFifoAreDroppedAndTheNextRecordsRun) {
    const std::filesystem::path fifo = root_ / "root/tmp/test_fifo";
    pid_t pid = spawn("", "real");
    for (int i = 0; i < 500 && !std::filesystem::is_fifo(fifo); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: a camera on real time
    ASSERT_TRUE(std::filesystem::is_fifo(fifo));
    const std::string env = "CAMERA_ROOT=" + (root_ / "root").string() + " ";
    std::string out;
    EXPECT_EQ(tool("{ printf abc > " + fifo.string() + "; }", &out), 0) << out;
    EXPECT_EQ(tool(env + testcmd() + " cmnsrv thread", &out), 0) << out;
    EXPECT_EQ(tool("{ printf TESTcmnsrv > " + fifo.string() + "; }", &out), 0) << out;
    EXPECT_EQ(tool(env + testcmd() + " cmnsrv thread", &out), 0) << out;
    EXPECT_EQ(tool(env + testcmd() + " cmnsrv thread", &out), 0) << out;
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for(pid, 20), 0) << err();
    EXPECT_EQ(count(read_file(root_ / "stdout.txt"), "[tsk_sys_rl        ] threadId = 0x"), 3u)
        << read_file(root_ / "stdout.txt");
}

// The console's link goes with the camera, however the run ends.
TEST_F(HostTools, TheConsoleLinkGoesWithTheCamera) {
    ASSERT_EQ(run("wait mark \"drawsrv\" 10\nend\n"), 0) << err();
    EXPECT_FALSE(std::filesystem::is_symlink(root_ / "root/dev/monitor"));

    pid_t pid = spawn("", "real");
    for (int i = 0; i < 500 && !std::filesystem::is_symlink(root_ / "root/dev/monitor"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: a camera on real time
    }
    ASSERT_TRUE(std::filesystem::is_symlink(root_ / "root/dev/monitor"));
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for(pid, 20), 0) << err();
    EXPECT_FALSE(std::filesystem::is_symlink(root_ / "root/dev/monitor"));
}

// The file system's adjustment thread runs with the camera: the tool's request is answered
// on this camera's queues, which go with it.
TEST_F(HostTools, AdjcmdIsAnsweredByTheRunningCameraAndFindsNoneAfterIt) {
    const std::string adjcmd = "CAMERA_ROOT=" + (root_ / "root").string() + " " + camera_test_built(ADJCMD_PATH);
    std::string out;
    EXPECT_EQ(tool(adjcmd + " --help", &out), 0);
    EXPECT_EQ(out.rfind("usage: adjcmd COMMAND", 0), 0u) << out;
    pid_t pid = spawn("", "real");
    for (int i = 0; i < 500 && !std::filesystem::is_symlink(root_ / "root/dev/monitor"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: a camera on real time
    }
    // The queues come with the file system's start, after the console's link.
    EXPECT_EQ(adjcmd_until_queues(adjcmd, &out), 1) << out;
    EXPECT_EQ(out, "reply 9: 0x80000013\n");
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for(pid, 20), 0) << err();
    EXPECT_EQ(tool(adjcmd + " 9", &out), 1) << out;
    EXPECT_NE(out.find("no camera runs on this CAMERA_ROOT"), std::string::npos) << out;
}

// A camera that was killed leaves its adjustment queues behind: the tool sees that the process
// its root's lock names has ended and says so at once, instead of waiting out its time-out.
TEST_F(HostTools, AdjcmdSaysAtOnceThatAKilledCameraIsGone) {
    const std::string root = (root_ / "root").string();
    const std::string adjcmd = "CAMERA_ROOT=" + root + " " + camera_test_built(ADJCMD_PATH);
    pid_t pid = spawn("", "real");
    std::string out;
    ASSERT_EQ(adjcmd_until_queues(adjcmd, &out), 1) << out;
    ASSERT_EQ(out, "reply 9: 0x80000013\n");
    kill(pid, SIGKILL);
    EXPECT_EQ(wait_for(pid, 20), 128 + SIGKILL);
    // The file system's request and reply queues (their keys as the tool derives them).
    const int queues[] = {msgget(posix::instance_key_of(root.c_str(), 0x11010001), 0),
                          msgget(posix::instance_key_of(root.c_str(), 0x11010002), 0)};
    EXPECT_GE(queues[0], 0) << "a killed camera's queues stay";
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(tool(adjcmd + " 9", &out), 1) << out;
    EXPECT_NE(out.find("no camera runs on this CAMERA_ROOT (its queues are left from one that was killed)"),
              std::string::npos)
        << out;
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10)) << "not the 60 s of the time-out";
    for (int q : queues)
        if (q >= 0) msgctl(q, IPC_RMID, nullptr);
}

// The adjustment tool's media check of the SD card in a running camera's slot (type 6): the
// camera has mounted it, the check writes its test pattern over sectors 16-47 and puts them
// back, the reply is {1, 0} in 6 bytes, and the card's image is byte-identical after.
TEST_F(HostTools, AdjcmdChecksTheSdCardInTheRunningCameraAndLeavesItAsItWas) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat is not installed (scripts/setup.sh)";
    std::filesystem::create_directories(root_ / "root/media");
    std::filesystem::create_directories(root_ / "root/nv");
    std::string image = (root_ / "root/media/sd.img").string();
    std::ofstream(image).close();
    std::filesystem::resize_file(image, 64ull << 20);
    std::ofstream(image + ".profile") << "kind sd\n";
    ASSERT_EQ(sh("mkfs.fat -F 16 " + image + " >/dev/null 2>&1"), 0);
    // Detection watches both slots.
    std::ofstream(root_ / "root/nv/bkup.txt") << "01031000 03\n";
    const std::string adjcmd = "CAMERA_ROOT=" + (root_ / "root").string() + " " + camera_test_built(ADJCMD_PATH);
    pid_t pid = spawn("insert card sd sd.img\nwait mark \"tsk_file_mgr\" 30\nwait 3\ntestcmd filesrv info,drv2\n", "real");
    std::string out;
    for (int i = 0; i < 1500 && read_file(root_ / "stdout.txt").find("supportJet") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: a camera on real time
    ASSERT_NE(read_file(root_ / "stdout.txt").find("supportJet"), std::string::npos) << err();
    auto bytes = [&] {
        std::ifstream in(image, std::ios::binary);
        std::vector<char> all(std::filesystem::file_size(image));
        in.read(all.data(), std::streamsize(all.size()));
        return all;
    };
    std::vector<char> before = bytes();
    EXPECT_EQ(tool(adjcmd + " 1 6 --timeout 30", &out), 0) << out;
    EXPECT_EQ(out, "reply 1: 0x00000000\n");
    EXPECT_TRUE(bytes() == before) << "the checked sectors are written back";
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for(pid, 20), 0) << err();
    EXPECT_EQ(sh("fsck.fat -n " + image + " >/dev/null 2>&1"), 0);
}

// Without a scenario the camera powers itself off after a minute without use and the run
// ends with status 0; auto power off disabled in the backup store keeps it on half a minute
// past that minute.
TEST_F(HostTools, WithoutAScenarioTheAutoPowerOffEndsTheRun) {
    EXPECT_EQ(wait_for(spawn(""), 60), 0) << err();
    EXPECT_NE(marks().find("evnt PO Req."), std::string::npos) << marks();
    EXPECT_NE(err().find("suspended with no scenario line to come"), std::string::npos) << err();

    std::filesystem::remove_all(root_ / "root");
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n";
    EXPECT_EQ(run("wait mark \"drawsrv\" 10\nwait 90\nend\n"), 0) << err();
    EXPECT_EQ(marks().find("evnt PO Req."), std::string::npos) << marks();
}

}  // namespace
