// The "MON>" console of a running camera_main, reached from the host the way a user
// reaches it: through the terminal linked at $CAMERA_ROOT/dev/monitor.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "main/tests/camera_run.h"

namespace {

using MonitorConsole = CameraRun;

// Reads from the terminal until the text holds `needle`, `seconds` of real time pass or the
// camera's side of the terminal is gone (it ended: nothing more can come).
std::string read_until(int fd, const std::string& needle, int seconds) {
    std::string text;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(camera_test_seconds(seconds));
    while (text.find(needle) == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char buffer[512];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) text.append(buffer, static_cast<size_t>(n));
            if (n <= 0 && (p.revents & (POLLHUP | POLLERR)) != 0) break;
        }
    }
    return text;
}

// The console's terminal of a running camera, opened once its link is there. `say` writes a
// line and reads until the answer; what came after the answer is kept for the next one, as
// callbacks print when they come. `ask` reads on through the prompt that ends the answer, so
// that neither the answer's rest nor its prompt is taken for the next command's.
class Terminal {
public:
    explicit Terminal(const std::filesystem::path& link) {
        for (int i = 0; i < 500 && !std::filesystem::exists(link); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: another process
        }
        fd_ = open(link.c_str(), O_RDWR | O_NOCTTY);
        if (fd_ < 0) return;
        // The start-up text, up to and with the first prompt, is nobody's answer.
        pending_ = read_until(fd_, "MON>", 20);
        size_t prompt = pending_.find("MON>");
        size_t greeted = prompt == std::string::npos ? pending_.size() : prompt + 4;
        greeting_ = pending_.substr(0, greeted);
        pending_.erase(0, greeted);
    }
    ~Terminal() {
        if (fd_ >= 0) close(fd_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    bool is_open() const { return fd_ >= 0; }
    // What the console printed at its start, up to and with its first prompt.
    const std::string& greeting() const { return greeting_; }
    // What was heard up to and with `answer` (all that was heard when it did not come).
    std::string say(const std::string& line, const std::string& answer) {
        if (!line.empty()) {
            std::string text = line + "\r";
            EXPECT_EQ(write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        }
        if (pending_.find(answer) == std::string::npos) pending_ += read_until(fd_, answer, 60);
        size_t at = pending_.find(answer);
        EXPECT_NE(at, std::string::npos) << line << ": " << pending_;
        std::string heard = at == std::string::npos ? pending_ : pending_.substr(0, at + answer.size());
        pending_.erase(0, at == std::string::npos ? pending_.size() : at + answer.size());
        return heard;
    }
    // The whole answer of a command that prints `last` before its prompt: up to `last`, then
    // on through the prompt.
    std::string ask(const std::string& line, const std::string& last = "MON>") {
        std::string heard = say(line, last);
        if (last != "MON>") heard += say("", "MON>");
        return heard;
    }

private:
    int fd_ = -1;
    std::string pending_;
    std::string greeting_;
};

// The camera's auto power off ends an idle camera on virtual time after a minute of its time,
// which passes while a case types at the host's speed (on a busy host the camera suspended and
// stopped in the middle of a case's commands): the cases that type switch it off first.
void no_auto_power_off(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "root/nv");
    std::ofstream(root / "root/nv/bkup.txt") << "00115000 00\n";
}

TEST_F(MonitorConsole, AnswersCommandsThroughItsTerminal) {
    no_auto_power_off(root_);
    pid_t pid = spawn("", "virtual");
    std::filesystem::path link = root_ / "root/dev/monitor";
    // real time: the camera is another process; this one can only look again later.
    for (int i = 0; i < 500 && !std::filesystem::exists(link); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: see above
    }
    ASSERT_TRUE(std::filesystem::exists(link)) << err();

    struct stat st {};
    ASSERT_EQ(stat(link.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_EQ(st.st_mode & 077, 0u) << "only the camera's own user may use the console";

    // Each answer is read through its own prompt: none is taken for the next command's.
    auto terminal = std::make_unique<Terminal>(link);
    ASSERT_TRUE(terminal->is_open()) << err();
    const std::string& hello = terminal->greeting();
    EXPECT_NE(hello.find("**** RA-ZO Monitor Program ****"), std::string::npos) << hello;
    auto ask = [&](const std::string& line, const std::string& last = "MON>") {
        std::string heard = terminal->ask(line, last);
        EXPECT_EQ(heard.find("MON>"), heard.size() - 4) << line << ": one answer, ended by its prompt: " << heard;
        return heard;
    };

    std::string answer = ask("ONEW");
    EXPECT_NE(answer.find("NEW - DELETE count: "), std::string::npos) << answer;
    EXPECT_NE(answer.find("NEW PEAK (+Header): "), std::string::npos);

    // The AV index accessor's rows under the still-camera monitor's "AVI" command.
    std::string versions = ask("AVI AVI VER");
    EXPECT_NE(versions.find("AVI Block : ver.0.97.00\r\nAVI SDK     : ver.1.10.02.01\r\nAVI Format: ver.1.00.00"),
              std::string::npos)
        << versions;

    EXPECT_NE(ask("D 0", ": Illegal Address.").find(": Illegal Address."), std::string::npos);

    std::string info = ask("LOG Info", "magic number2");
    EXPECT_NE(info.find("table num              2238"), std::string::npos) << info;
    EXPECT_NE(info.find("reset count            1\r\n"), std::string::npos);

    // The card's manager, made at the media server's start, holds the card's client on A:; a
    // second client of the same device is refused.
    std::string drives = ask("DFS MKDRV /dev/vx 4 60000");
    EXPECT_NE(drives.find("       FSM    P DevType DeviceName       CurDir\r\n    A: ------ o VX      /dev/vx\r\n"),
              std::string::npos)
        << drives;
    const std::string listed = drives.substr(std::min(drives.find("CurDir"), drives.size()));
    EXPECT_EQ(listed.find("/dev/vx"), listed.rfind("/dev/vx")) << drives;
    std::string fat = ask("DFS DEBUG FAT", "dfs_Fat::Init() Called !!");
    EXPECT_NE(fat.find("- entryCount   : 0x000002A7"), std::string::npos) << fat;
    EXPECT_NE(fat.find("dfs_Fat::Init() Called !!"), std::string::npos) << fat;

    // The per-medium objects' consoles, registered at the media core's start.
    std::string made = ask("DM CREATE", " 03 not exist");
    EXPECT_NE(made.find("> 00 "), std::string::npos) << made;
    std::string again = ask("DM CREATE", "object allready exists.");
    EXPECT_NE(again.find("object allready exists."), std::string::npos) << again;
    std::string fresh = ask("DM ACCESS 0", "failed. :SEQ");
    EXPECT_NE(fresh.find("failed. :SEQ"), std::string::npos) << fresh;
    std::string opened = ask("DM OPEN fla11 FLASH", " 03 not exist");
    EXPECT_NE(opened.find("success."), std::string::npos) << opened;
    EXPECT_NE(opened.find("L:fla11                P:fla                 "), std::string::npos) << opened;
    std::string kept = ask("DM SELECT 7", " 03 not exist");
    EXPECT_NE(kept.find("> 00 "), std::string::npos) << kept;
    for (const char* line : {"DM SELECT 1", "DM CREATE", "DM OPEN fla12 flash", "DM SELECT 0"}) {
        ask(line, " 03 not exist");
        if (line[3] == 'O') ask("DM ACCESS 1", "success.");  // the new monitor counts once
    }
    ask("DM ACCESS 1", "success.");
    std::string counts = ask("DM INFO", "Type:LOG Device:fla12\r\n");
    EXPECT_NE(counts.find(" Acs:2 DDEC:0 Type:DMY Device:fla\r\n"), std::string::npos) << counts;
    EXPECT_NE(counts.find(" Acs:1 DDEC:0 Type:LOG Device:fla11\r\n"), std::string::npos) << counts;
    EXPECT_NE(counts.find(" Acs:1 DDEC:0 Type:LOG Device:fla12\r\n"), std::string::npos) << counts;
    std::string rings = ask("LACACHE INFO", "   mp_streamBuffer          : 0x00000000");
    EXPECT_NE(rings.find("   mp_lookAheadBuffer       : 0x00000000\r\n----"), std::string::npos) << rings;
    EXPECT_NE(rings.find("   mp_streamBuffer          : 0x00000000"), std::string::npos) << rings;
    // The card manager's two capacity calculators and its media state manager.
    std::string remcaps = ask("REMCAP VIEW REMCAP", "DscMp4Remcap (0x");
    EXPECT_NE(remcaps.find("] HddDcfRemcap (0x"), std::string::npos) << remcaps;
    EXPECT_NE(remcaps.find(" (*) [1] DscMp4Remcap (0x"), std::string::npos) << remcaps;
    std::string msms = ask("MSM ls", " 2  :");
    EXPECT_NE(msms.find(" ID : CurMSM : MsmType  :DeviceType:"), std::string::npos) << msms;
    EXPECT_NE(msms.find(" 0  :  --->  : Avi      : VexaCard : "), std::string::npos) << msms;
    // The codec's console: its switches, a dummy factor through the driver, the registry.
    std::string switches = ask("CODEC DEBUG", "  IFLIST  OFF\r\n");
    EXPECT_NE(switches.find("  MDecI/F OFF\r\n"), std::string::npos) << switches;
    EXPECT_NE(switches.find("  IFLIST  OFF\r\n"), std::string::npos) << switches;
    std::string dummy = ask("CODEC DUMMYEVENT MDECOPEN", "CallBack Function not registered");
    EXPECT_NE(dummy.find("MovieDecoderDrv CallBack Function not registered"), std::string::npos) << dummy;
    std::string mdec = ask("CODEC VIEW MDEC", "Operation is not permitted now.");
    EXPECT_NE(mdec.find("Operation is not permitted now."), std::string::npos) << mdec;
    // The flash-info journal's listings answer on the terminal too, not on the camera's
    // standard output.
    std::string added = ask("AVI FLASH IDADD 1", "ID = 1");
    EXPECT_NE(added.find("New CS_FlashAcsr Create !  ID = 1"), std::string::npos) << added;
    std::string marks = ask("AVI FLASH markinfo 30 0", "CS_FlashAcsr::PrintMarkInfoList");
    EXPECT_NE(marks.find("MARK INFO COUNT = "), std::string::npos) << marks;
    EXPECT_NE(marks.find("Type = MARK_"), std::string::npos) << marks;
    std::string count = ask("AVI FLASH markcnt", "CS_FlashAcsr::PrintMarkInfoCount");
    EXPECT_NE(count.find("MARK INFO COUNT = "), std::string::npos) << count;
    terminal.reset();

    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for(pid, 20), 0) << err();
}

TEST_F(MonitorConsole, TheStreamCacheDebugReadWantsDebugModeFirst) {
    no_auto_power_off(root_);
    pid_t pid = spawn("", "virtual");
    std::filesystem::path link = root_ / "root/dev/monitor";
    for (int i = 0; i < 500 && !std::filesystem::exists(link); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: another process
    }
    ASSERT_TRUE(std::filesystem::exists(link)) << err();
    int fd = open(link.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    read_until(fd, "MON>", 20);
    ASSERT_EQ(write(fd, "FLT CACHE ERR ON\r", 17), 17);
    read_until(fd, "MON>", 20);
    ASSERT_EQ(write(fd, "CACHE DEBUG READ 0 100\r", 23), 23);
    std::string answer = read_until(fd, "Not Exec [CACHE DEBUG ON]", 20);
    EXPECT_NE(answer.find("[CACHE]Not Exec [CACHE DEBUG ON]"), std::string::npos) << answer;
    close(fd);
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for(pid, 20), 0) << err();
}

// "PLAYER" and "ETC" on the running camera before anything plays or records: no player to
// show or to hand a callback to, the players' filter group, neither side-information manager.
TEST_F(MonitorConsole, ThePlayerAndEtcConsolesWithoutPlayback) {
    no_auto_power_off(root_);
    pid_t pid = spawn("", "virtual");
    auto terminal = std::make_unique<Terminal>(root_ / "root/dev/monitor");
    ASSERT_TRUE(terminal->is_open()) << err();
    std::string info = terminal->say("PLAYER INFO", "MON>");
    EXPECT_NE(info.find("#> Player Monitor Command.\r\n-----Instance Infomation-----"), std::string::npos) << info;
    EXPECT_NE(info.find("mp_moviePlayerIf: not exist"), std::string::npos) << info;
    std::string callback = terminal->say("PLAYER TEST CALLBACK 5 9", "MON>");
    EXPECT_NE(callback.find("#[Test][Callback].\r\n  >player test callback filterId eventId errorCode [param]\r\n"),
              std::string::npos)
        << callback;
    std::string groups = terminal->say("FLT LIST", "MON>");
    EXPECT_NE(groups.find("\r\nPLAYER\r\n"), std::string::npos) << groups;
    EXPECT_NE(groups.find("\r\nETC\r\n"), std::string::npos) << groups;
    std::string flags = terminal->say("FLT PLAYER", "MON>");
    EXPECT_NE(flags.find("  Debug OFF\r\n  MCmd ON\r\n  Info OFF\r\n  Error ON"), std::string::npos) << flags;
    std::string view = terminal->say("ETC VIEW ETC", "MON>");
    EXPECT_NE(view.find("*** Etc ***\r\n+ MoviePlayEtc : Null\r\n+ MovieRecEtc : Null\r\n"), std::string::npos) << view;
    EXPECT_NE(terminal->say("ETC VIEW MPHMS T", "MON>").find("Operation is not permitted now."), std::string::npos);
    terminal.reset();
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for(pid, 20), 0) << err();
}

// "REC" on the running camera: a movie recorder made, given the card's manager and the stream
// memory, entered, started; three seconds of camera time later stopped, and once more; the
// two recordings are movies other programs read, numbered one after the other.
TEST_F(MonitorConsole, TheRecConsoleRecordsTwoMoviesOntoTheCard) {
    for (const char* tool : {"mkfs.fat", "mcopy", "ffprobe", "ffmpeg", "fsck.fat"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    std::filesystem::create_directories(root_ / "root/media");
    std::filesystem::create_directories(root_ / "root/nv");
    std::string card = (root_ / "root/media/vx.img").string();
    std::ofstream(card).close();
    std::filesystem::resize_file(card, 32ull << 20);
    ASSERT_EQ(sh("mkfs.fat -F 16 " + card + " >/dev/null 2>&1"), 0);
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n";  // no auto power off while we type
    pid_t pid = spawn("wait mark \"tsk_file_mgr\" 10\ninsert card vx vx.img\nwait 1\n", "virtual");
    auto terminal = std::make_unique<Terminal>(root_ / "root/dev/monitor");
    ASSERT_TRUE(terminal->is_open()) << err();
    auto say = [&](const std::string& line, const std::string& answer) { return terminal->say(line, answer); };
    // The card mounts once the file server has seen it: ask until the manager is there.
    std::string made = say("REC create", "new MovieRecorderIf");
    for (int i = 0; i < 100 && made.find("MovieRecorder SetMMgrInfo") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // real time: another process
        made = say("REC setMmgrinfo 0", "MON>");
    }
    ASSERT_NE(made.find("MovieRecorder SetMMgrInfo"), std::string::npos) << made;
    say("REC setMemTbl MOVIE", "MovieRecorder SetMemoryTable");
    say("REC enter", "Callback 0 : 0x00000000");
    say("REC SetMovieRecParam", " faceIndexEnable  = 0");
    for (const char* name : {"REC00001", "REC00002"}) {
        SCOPED_TRACE(name);
        std::string started = say("REC RecStart", "Callback 2 : 0x00000000");
        EXPECT_NE(started.find(std::string(" Rec File : \\MOVREC\\") + name + ".MP4"), std::string::npos) << started;
        if (std::string(name) == "REC00001") {
            // The recording's side information answers "ETC": its limit (60 Hz) and time code.
            // While it records, the recorder's callbacks print between (and within) the
            // console's prompts: each answer is waited for by its own last text. The camera's
            // clock runs on while this side types (it is idle then), so the limit is far beyond
            // the seconds the recording is meant to last: a slow host must not meet it.
            std::string limit = say("ETC SET RECLIMIT 0 5 0", "( 00:05:00 )");
            EXPECT_NE(limit.find("*** Recording Limit Time ***\r\nSet from 1404395 to 8991 ( 00:05:00 )"),
                      std::string::npos)
                << limit;
            std::string view = say("ETC VIEW ETC", "  | + Rec Limit   : 8991 ( @Frame )");
            EXPECT_NE(view.find("  | + Rec Limit   : 8991 ( @Frame )"), std::string::npos) << view;
            EXPECT_NE(say("ETC VIEW MRHMS", "  + Frame Rate    :").find("*** Movie Rec HMS Information ***"),
                      std::string::npos);
        }
        say("TG 3000 1", "3000 msec has passed");
        // The stop's answer and the last unit's (6) come in either order.
        std::string stopped = say("REC RecStop", "Callback 3 : 0x00000000");
        if (stopped.find("Callback 6 : 0x00000000") == std::string::npos) say("", "Callback 6 : 0x00000000");
    }
    say("REC exit", "Callback 1 : 0x00000000");
    say("REC delete", "delete MovieRecorderIf");
    terminal.reset();
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for(pid, 20), 0) << err();

    for (const char* name : {"REC00001", "REC00002"}) {
        SCOPED_TRACE(name);
        std::string movie = (root_ / (std::string(name) + ".MP4")).string();
        ASSERT_EQ(sh("mcopy -n -i " + card + " ::/MOVREC/" + name + ".MP4 " + movie), 0);
        std::string streams = (root_ / "streams.txt").string();
        ASSERT_EQ(sh("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,nb_frames -of csv=p=0 " +
                     movie + " > " + streams),
                  0);
        std::istringstream rows(read_file(streams));
        std::string video, audio;
        std::getline(rows, video);
        std::getline(rows, audio);
        EXPECT_EQ(video.substr(0, 5), "h264,") << video;
        EXPECT_GE(std::atoi(video.substr(video.rfind(',') + 1).c_str()), 30) << video;
        EXPECT_EQ(audio.substr(0, 12), "aac,48000,2,") << audio;
        EXPECT_EQ(movie_decode_errors(movie), "") << "it decodes to its end";
    }
    EXPECT_EQ(sh("fsck.fat -n " + card + " >/dev/null 2>&1"), 0) << "the card stays consistent";
}

// The backup item of the media managers' switches: 3 (ERR and DBG) shows the card
// manager's mount trace on the terminal, a store without the item leaves the trace out.
TEST_F(MonitorConsole, TheManagersDebugSwitchFromTheBackupStoreShowsTheMountTrace) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat is not installed (scripts/setup.sh)";
    std::filesystem::create_directories(root_ / "root/media");
    std::filesystem::create_directories(root_ / "root/nv");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + (root_ / "root/media/vx.img").string() + " 65536 >/dev/null 2>&1"), 0);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "item 3" : "no item");
        std::ofstream(root_ / "root/nv/bkup.txt") << (on ? "00115000 00\n0101e100 03\n" : "00115000 00\n");
        pid_t pid = spawn("wait mark \"tsk_file_mgr\" 10\ninsert card vx vx.img\nwait 3\n", "virtual");
        auto terminal = std::make_unique<Terminal>(root_ / "root/dev/monitor");
        ASSERT_TRUE(terminal->is_open()) << err();
        // With the item the mount's trace is looked for; without, a trace the mount prints
        // either way, after the one looked for, ends what is looked at. (The trace that
        // follows the mount's first line runs to a hundred kilobytes, more than the console's
        // ring holds when the reader falls behind: its end may be dropped.)
        std::string heard = terminal->greeting() + terminal->say("", on ? "[AVIMMGR][VX]Mount : " : "GetRepairContentStatus");
        terminal.reset();
        kill(pid, SIGTERM);
        EXPECT_EQ(wait_for(pid, 20), 0) << err();
        EXPECT_EQ(heard.find("[AVIMMGR][VX]Mount : ") != std::string::npos, on) << heard;
    }
}

// "AVI" on the running camera: once the card is mounted its media manager's control object
// is the list's first, and the accessor's rows ("AVI AVI ...") reach the accessor: a blank
// card's index, made at the mount, reads without an error line.
TEST_F(MonitorConsole, TheAviCommandListsTheCardManagersControlObjectAndReachesTheAccessor) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat is not installed (scripts/setup.sh)";
    std::filesystem::create_directories(root_ / "root/media");
    std::filesystem::create_directories(root_ / "root/nv");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + (root_ / "root/media/vx.img").string() + " 65536 >/dev/null 2>&1"), 0);
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n";  // no auto power off while we type
    pid_t pid = spawn("wait mark \"tsk_file_mgr\" 10\ninsert card vx vx.img\nwait 3\n", "virtual");
    Terminal terminal(root_ / "root/dev/monitor");
    ASSERT_TRUE(terminal.is_open()) << err();
    terminal.say("", "GetRepairContentStatus");  // the card's mount has come this far
    terminal.ask("FLT AVI MSG ON");
    std::string list;
    for (int i = 0; i < 50 && list.find("s_registCount=[1]") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // real time: another process
        list = terminal.ask("AVI List");
    }
    EXPECT_NE(list.find("Regist AviAcsrDsc List"), std::string::npos) << list;
    EXPECT_NE(list.find("[AVI]  s_registCount=[1]"), std::string::npos) << list;
    EXPECT_NE(list.find("[AVI]  s_aviCtrlId[0]=[0x"), std::string::npos) << list;
    EXPECT_EQ(list.find("[AVI]  s_aviCtrlId[0]=[0x00000000]"), std::string::npos) << list;
    EXPECT_NE(list.find("[AVI]  s_aviCtrlId[1]=[0x00000000]"), std::string::npos) << list;
    const std::string read = terminal.ask("AVI AVI READ 1");
    EXPECT_EQ(read.find("???"), std::string::npos) << read;
    EXPECT_EQ(read.find("CS_AviAcsr Object is not exist."), std::string::npos) << read;
    // A blank card gets its AV index at the mount: the accessor's own read of it finds the
    // index files (no "no AV index file" error), and the index is in use.
    EXPECT_EQ(read.find("[AVI]CS_AviAcsr::"), std::string::npos) << read;
    EXPECT_EQ(read.find("[0x0603]"), std::string::npos) << read;
    const std::string state = terminal.ask("AVI CAM GetAviState");
    EXPECT_NE(state.find("aviState = [1]"), std::string::npos) << state;
    EXPECT_NE(state.find("result : ER_OK"), std::string::npos) << state;
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for(pid, 20), 0) << err();
}

// "FBM" on the running camera: the backup manager's test users write their base data into a
// sector file of the internal flash, which a camera started again on the same root reads
// back pack by pack.
TEST_F(MonitorConsole, TheFlashBackupsBaseDataReadsBackAfterARestart) {
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n";  // no auto power off while we type
    {
        pid_t pid = spawn("", "virtual");
        Terminal terminal(root_ / "root/dev/monitor");
        ASSERT_TRUE(terminal.is_open()) << err();
        std::string ltc = terminal.say("FBM LTC 1", "MON>");
        EXPECT_NE(ltc.find("Dummy EntryWriteBaseDataFunction for [M2PS DB ::Media HDD] Success "), std::string::npos)
            << ltc;
        std::string init = terminal.say("FBM InitB 6 2", "MON>");
        EXPECT_NE(init.find("testWBDAAR_M2PSDB[0]"), std::string::npos) << init;
        kill(pid, SIGTERM);
        ASSERT_EQ(wait_for(pid, 20), 0) << err();
    }
    pid_t pid = spawn("", "virtual");
    Terminal terminal(root_ / "root/dev/monitor");
    ASSERT_TRUE(terminal.is_open()) << err();
    std::string read = terminal.say("FBM ReadPD 4 2", "MON>");
    EXPECT_NE(read.find("   [SeekPoint][UserID][DataID]  [Length]    [Data]"), std::string::npos) << read;
    // "userid::M2PS+HDMapplicarion--mediaid::HDD packData", its first ten bytes.
    EXPECT_NE(read.find("0x04    0x99   0x00000032   75 73 65 72 69 64 3A 3A 4D 32 ..."), std::string::npos) << read;
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for(pid, 20), 0) << err();
}

// The first sector of a card's first partition (the camera's format writes a partition table).
uint32_t partition_start(const std::string& card) {
    std::ifstream image(card, std::ios::binary);
    uint8_t mbr[512] = {};
    image.read(reinterpret_cast<char*>(mbr), sizeof mbr);
    return mbr[454] | mbr[455] << 8 | mbr[456] << 16 | uint32_t(mbr[457]) << 24;
}

// The AVCHD database's journal on the internal flash, as the card's media manager starts it:
// a card formatted in the camera and recorded on twice with the keys has its AVCHD sector in
// "FBM View" and a sound backup in "HDAVC GETSTATUS", so a chapter deletes from the console
// (the edits need the journal); the camera started again on the card loads it from its
// journal with the one chapter left. The tree libbluray reads holds that chapter, and the
// card stays consistent.
TEST_F(MonitorConsole, TheAvchdJournalStartsWithTheCardAndCarriesRecordingsAndEdits) {
    for (const char* tool : {"mkfs.fat", "mcopy", "bd_list_titles", "fsck.fat"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    std::filesystem::create_directories(root_ / "root/media");
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n";  // no auto power off while we type
    const std::string card = (root_ / "root/media/card.img").string();
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card + " 262144 >/dev/null 2>&1"), 0);
    std::string scenario = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n"
                           "avwait cmd 2 1 5 6\nwait 1\n" + key("menu", "1", "0.3");
    scenario += to_format_row();
    scenario += key("ENTER") + key("del", "6") + key("menu") +
                "wait 3\ndial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n";
    for (int i = 0; i < 2; ++i) scenario += movie("4") + movie("4");
    const std::string backupOk = "Backup Failed     : OK\r\n";
    const std::string sector = "  HD-AVC AP     VX1    [index:9]: valid data:";
    {
        pid_t pid = spawn(scenario, "virtual");
        Terminal terminal(root_ / "root/dev/monitor");
        ASSERT_TRUE(terminal.is_open()) << err();
        // Both recordings written to their end.
        for (int i = 0; i < 2; ++i) terminal.say("", " Callback Evt_StreamWriteComplete");
        terminal.ask("FLT HDAVC ERR ON");
        std::string status = terminal.ask("HDAVC GETSTATUS");
        EXPECT_NE(status.find(backupOk), std::string::npos) << status;
        std::string view = terminal.ask("FBM View");
        EXPECT_NE(view.find(sector), std::string::npos) << view;
        std::string chapters = terminal.ask("HDAVC GETCHPCNT");
        EXPECT_NE(chapters.find("Title[0001]       : 2\r\n"), std::string::npos) << chapters;
        // The first chapter by its entry in the card's AV index (both recorded the same day:
        // its first date group, the first content).
        terminal.ask("HDAVC DEBUG DELETE O 1 1");
        chapters = terminal.ask("HDAVC GETCHPCNT");
        EXPECT_NE(chapters.find("Title[0001]       : 1\r\n"), std::string::npos) << "the deletion ran: " << chapters;
        // The recording left divided a second after its start (its play item's IN time, in
        // 45 kHz ticks, as the card's playlist holds it after the deletion).
        const std::string playlist = (root_ / "00000.MPL").string(), in = (root_ / "in.txt").string();
        ASSERT_EQ(sh("mcopy -n -i " + card + "@@" + std::to_string(uint64_t(partition_start(card)) * 512) +
                     " ::/AVCHD/BDMV/PLAYLIST/00000.MPL " + playlist),
                  0);
        ASSERT_EQ(sh("python3 " + camera_test_built(CAMERA_BDCHECK) + " mpls " + playlist +
                     " | python3 -c \"import json,sys; print(json.load(sys.stdin)['play_list']['play_items'][0]['in_time'])\" > " +
                     in),
                  0);
        char divide[64];
        std::snprintf(divide, sizeof divide, "HDAVC LDEBUG DIVIDE 0 0 %X", std::atoi(read_file(in).c_str()) + 45000);
        terminal.ask(divide);
        chapters = terminal.ask("HDAVC GETCHPCNT");
        EXPECT_NE(chapters.find("Title[0001]       : 2\r\n"), std::string::npos) << "the division ran: " << chapters;
        // The database files written and the journal started again from them, as the camera
        // does after a recording (a division left in the journal alone is an edit to salvage).
        terminal.ask("HDAVC LDEBUG CHKUPDATE");
        kill(pid, SIGTERM);
        ASSERT_EQ(wait_for(pid, 20), 0) << err();
    }
    {
        pid_t pid = spawn("insert card vx card.img\nwait 3\n", "virtual");
        Terminal terminal(root_ / "root/dev/monitor");
        ASSERT_TRUE(terminal.is_open()) << err();
        terminal.say("", "GetRepairContentStatus");  // the card mounted and loaded
        terminal.ask("FLT HDAVC ERR ON");
        std::string status = terminal.ask("HDAVC GETSTATUS");
        EXPECT_NE(status.find(backupOk), std::string::npos) << status;
        std::string chapters = terminal.ask("HDAVC GETCHPCNT");
        EXPECT_NE(chapters.find("Title[0001]       : 2\r\n"), std::string::npos) << chapters;
        kill(pid, SIGTERM);
        ASSERT_EQ(wait_for(pid, 20), 0) << err();
    }
    const std::string volume = (root_ / "volume.img").string();
    ASSERT_TRUE(copy_from(card, uint64_t(partition_start(card)) * 512, volume));
    const std::string tree = (root_ / "tree").string(), listing = (root_ / "titles.txt").string();
    std::filesystem::create_directories(tree);
    ASSERT_EQ(sh("mcopy -s -n -i " + volume + " ::/AVCHD " + tree), 0);
    sh("bd_list_titles -a " + tree + "/AVCHD > " + listing + " 2>/dev/null");
    const std::string titles = read_file(listing);
    EXPECT_NE(titles.find("chapters:   2 angles:  1 clips:   1 "), std::string::npos) << titles;
    EXPECT_EQ(sh("fsck.fat -n " + volume + " >/dev/null 2>&1"), 0) << "the card stays consistent";
}

}  // namespace
