// camera_main with cards: the scenario inserts, bounces, removes and swaps cards; the media
// detection's records in "/dev/blog_fs" (log area 6) show what the file manager was told.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"
#include "main/tests/golden_check.h"

namespace {

class CameraCards : public CameraRun {
protected:
    bool make_card(const std::string& name, const std::string& profile = "") {
        std::filesystem::create_directories(root_ / "root/media");
        std::string path = (root_ / "root/media" / name).string();
        std::ofstream(path).close();
        std::filesystem::resize_file(path, 32ull << 20);
        if (!profile.empty()) std::ofstream(path + ".profile") << profile;
        return std::system(("mkfs.fat -F 16 " + path + " >/dev/null 2>&1").c_str()) == 0;
    }
    // Adjustment item 195 (detection's fake mode) before the camera starts.
    void set_fake_mode(int mode) {
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream(root_ / "root/nv/bkup.txt") << "01031000 0" << mode << "\n";
    }
    // The data of the detection records, in order.
    std::vector<std::vector<uint8_t>> detection() {
        std::vector<std::vector<uint8_t>> out;
        for (const posix::BlogRecord& r : blog("fs")) {
            if (r.bytes.size() != 24 || r.bytes[0] != 0 || r.bytes[1] != 6) continue;
            if (r.bytes[3] == 0 && r.bytes[4] == 0) continue;   // sequence 0: a marker
            out.push_back(std::vector<uint8_t>(r.bytes.begin() + 5, r.bytes.begin() + 10));
        }
        return out;
    }
    // The media server's records in "/dev/blog_event" (id 0x90): {code, the seven data bytes}.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> server_records() {
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
        for (const posix::BlogRecord& r : blog("event")) {
            const std::vector<uint8_t>& b = r.bytes;
            if (b.size() != 24 || b[0] != 0 || b[1] != 0x90 || b[2] != 0) continue;
            uint32_t code = uint32_t{b[3]} | uint32_t{b[4]} << 8 | uint32_t{b[5]} << 16 | uint32_t{b[6]} << 24;
            out.emplace_back(code, std::vector<uint8_t>(b.begin() + 9, b.begin() + 16));
        }
        return out;
    }
    // The status words of the callbacks ("before" records, event 5) of one medium.
    std::vector<uint16_t> callbacks(uint8_t medium) {
        std::vector<uint16_t> out;
        for (const std::vector<uint8_t>& d : detection())
            if (d[0] == uint8_t(medium << 4 | 5)) out.push_back(uint16_t(d[3] | d[4] << 8));
        return out;
    }
};

TEST_F(CameraCards, AVxCardIsDetectedABounceIsIgnoredAndRemovalsAreCounted) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat is not installed (scripts/setup.sh)";
    ASSERT_TRUE(make_card("vx.img"));
    int status = run("wait mark \"tsk_file_mgr\" 10\n"
                     "wait 2\n"
                     "insert card vx vx.img\n"
                     "wait 1\n"
                     "card vx glitch 50\n"
                     "wait 1\n"
                     "remove card vx\n"
                     "wait 1\n"
                     "insert card vx vx.img\n"
                     "wait 1\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<std::vector<uint8_t>> d = detection();
    ASSERT_GE(d.size(), 2u);
    EXPECT_EQ(d[0][0], 0x01) << "the VX medium's start";
    EXPECT_EQ(d[1][0], 0x31) << "the SD/MMC medium's start";
    EXPECT_EQ(callbacks(0), (std::vector<uint16_t>{0x0001, 0x0100, 0x0101}));
    EXPECT_TRUE(callbacks(3).empty()) << "fake mode 0 watches the VX line only";
}

TEST_F(CameraCards, WithFakeModeThreeSdCardsAreSeenAndASwapGivesTwoCallbacks) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat is not installed (scripts/setup.sh)";
    ASSERT_TRUE(make_card("vx.img"));
    ASSERT_TRUE(make_card("sd.img", "kind sd\n"));
    set_fake_mode(3);
    int status = run("wait mark \"tsk_file_mgr\" 10\n"
                     "wait 2\n"
                     "insert card vx vx.img\n"
                     "wait 1\n"
                     "remove card vx\n"
                     "insert card sd sd.img\n"
                     "wait 1\n"
                     "remove card sd\n"
                     "wait 1\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(callbacks(0), (std::vector<uint16_t>{0x0001, 0x0100}));
    EXPECT_EQ(callbacks(3), (std::vector<uint16_t>{0x0101, 0x0200}));
}

// A PC's cable in mass storage lends the card of the medium, whichever slot holds it: with
// detection watching both slots on a body without the media switch (setting 169 stays at the
// first slot), a card in the SD slot alone is lent as "/dev/mmca" and the PC reads it; the
// cable out in the PC's first read, the card is the camera's again and a shot reaches it.
// Before, the unit took the empty Vexa slot's state for the SD card and lent nothing.
TEST_F(CameraCards, ThePcsCableLendsTheCardOfTheSlotThatHoldsTheMedium) {
    for (const char* tool : {"mkfs.fat", "fsck.fat", "mdir"})
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    struct Case {
        const char* slot;
        const char* profile;
        const char* device;
    };
    const Case cases[] = {{"vx", "", "/dev/vx"}, {"sd", "kind sd\n", "/dev/mmca"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        std::filesystem::remove_all(root_ / "root");
        set_fake_mode(3);
        ASSERT_TRUE(make_card("card.img", c.profile));
        ASSERT_EQ(run(std::string("insert card ") + c.slot + " card.img\nwait mark \"App Changed\" 60\n"
                      "setting USB_CONNECTION 1\nwait 1\nfault usb-disconnect 1\nusb plug\nfault none\nwait 3\n" +
                      shutter() + "poweroff\n",
                      120),
                  0)
            << err();
        EXPECT_NE(err().find(std::string("sim: fault usb-disconnect: the cable out during the PC's read 1 of ") + c.device),
                  std::string::npos)
            << err();
        const std::string image = (root_ / "root/media/card.img").string();
        EXPECT_EQ(sh("mdir -i " + image + " ::DCIM/100VXDCF/DSC00001.JPG >/dev/null 2>&1"), 0);
        EXPECT_EQ(sh("fsck.fat -n " + image + " >/dev/null 2>&1"), 0);
    }
}

// The media server runs a PREPARE chart for each medium event the event manager hands it: the
// card in the slot at start is mounted (LOAD, 0x7104003), its removal unmounted (OPEN,
// 0x7104004), its return mounted again; each transition ends back at NUTRL and answers the
// event manager with the file server's result (0x7004 mounted, 0x7005 unmounted).
TEST_F(CameraCards, EachMediumEventRunsAMediaServerChartThatAnswersWithTheFileServersResult) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat is not installed (scripts/setup.sh)";
    ASSERT_TRUE(make_card("vx.img"));
    int status = run("insert card vx vx.img\n"
                     "wait mark \"tsk_file_mgr\" 10\n"
                     "wait 2\n"
                     "remove card vx\n"
                     "wait 1\n"
                     "insert card vx vx.img\n"
                     "wait 1\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<uint32_t> requests;
    std::vector<uint16_t> answers;
    for (const auto& [code, data] : server_records()) {
        // A request of the event manager (sender 132): category 2, kind 2 and its id.
        if (code == 0x8E0000B3 && data[0] == 2 && data[1] == 2) {
            requests.push_back(uint32_t{data[2]} << 24 | uint32_t{data[3]} << 16 | uint32_t{data[4]} << 8 | data[5]);
        }
        // The end of a transition at NUTRL and the event the event manager was answered with.
        if (code == 0x8E0000B5 && data[0] == 1 && data[1] == 0x70) answers.push_back(uint16_t(0x7000 | data[2]));
    }
    EXPECT_EQ(requests, (std::vector<uint32_t>{0x7104003, 0x7104004, 0x7104003}));
    EXPECT_EQ(answers, (std::vector<uint16_t>{0x7004, 0x7005, 0x7004}));
    // Each load's media-information tail asked the file server to prepare the card's capacity
    // (accepted: its parameter 145 and call result 0) and went on after its answer.
    int asked = 0, answered = 0;
    for (const posix::BlogRecord& r : blog("event")) {
        const std::vector<uint8_t>& b = r.bytes;
        if (b.size() < 12 || (b[1] | b[2] << 8) != 0x90) continue;
        uint32_t code = uint32_t{b[3]} | uint32_t{b[4]} << 8 | uint32_t{b[5]} << 16 | uint32_t{b[6]} << 24;
        if (code == 0x8E0000AB && b[7] == 145 && (b[8] | b[9] | b[10] | b[11]) == 0) ++asked;
        if (code == 0x8E0000AC) ++answered;
    }
    EXPECT_GE(asked, 2);
    EXPECT_EQ(asked, answered);
    // The server's error records {0x90, 0x8E000001, code, file id, line} as blogdump prints
    // them: each record the test kit's reader found is a line of the tool's hex dump.
    std::vector<std::string> errors;
    for (const posix::BlogRecord& r : blog("event")) {
        const std::vector<uint8_t>& b = r.bytes;
        if (b.size() < 14 || (b[1] | b[2] << 8) != 0x90 || b[3] != 0x01 || b[4] != 0 || b[5] != 0 || b[6] != 0x8E) {
            continue;
        }
        std::string hex;
        for (uint8_t byte : b) {
            char two[4];
            std::snprintf(two, sizeof two, " %02x", byte);
            hex += two;
        }
        errors.push_back(":" + hex + "\n");
    }
    std::string dump_file = (root_ / "blogdump.txt").string();
    ASSERT_EQ(sh(camera_test_built(BLOGDUMP_PATH) + " " + (root_ / "root/dev/blog_event").string() + " >" + dump_file),
              0);
    std::string dump = read_file(dump_file);
    EXPECT_FALSE(errors.empty()) << "the removal's refused media-core steps record their errors";
    for (const std::string& line : errors) EXPECT_NE(dump.find(line), std::string::npos) << line;
}

// A wireless SD card in the slot at start: the media server's drive-information step starts
// the card layer on the card's own drive (B), which makes the four control files and talks
// to the card through them; the worker's first report reaches the status the screens read.
TEST_F(CameraCards, AWirelessCardInTheSdSlotIsStartedOnItsOwnDriveAndReportsItsState) {
    if (!have("mkfs.fat") || !have("mdir")) GTEST_SKIP() << "mkfs.fat or mtools is not installed (scripts/setup.sh)";
    ASSERT_TRUE(make_card("ef.img", "kind sd\nwireless 1\n"));
    std::filesystem::create_directories(root_ / "root/nv");
    // Detection watches both slots; the card function is on.
    std::ofstream(root_ / "root/nv/bkup.txt") << "01031000 03\n01103000 01\n";
    int status = run("insert card sd ef.img\n"
                     "card sd wireless status 4\n"
                     "card sd wireless param11 1\n"
                     "wait mark \"tsk_file_mgr\" 10\n"
                     "wait 20\n"
                     "testcmd efsrv getstatus\n"
                     "wait out \"EFSrv status: mode 5, card state 3, upload capable 1, life 1\" 30\n"
                     "end\n",
                     120);
    ASSERT_EQ(status, 0) << err() << read_file(root_ / "stdout.txt");
    std::vector<std::pair<uint32_t, uint32_t>> records;
    for (const posix::BlogRecord& r : blog("network")) {
        if (r.bytes.size() != 8) continue;
        uint32_t rec[2];
        std::memcpy(rec, r.bytes.data(), 8);
        records.emplace_back(rec[0], rec[1]);
    }
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0].first, 0u) << "the log opened, with its descriptor";
    EXPECT_EQ(records[1], (std::pair<uint32_t, uint32_t>{2, 3})) << "the worker's first state";
    std::string image = (root_ / "root/media/ef.img").string();
    std::ofstream(image + ".mtoolsrc") << "drive x: file=\"" << image << "\" mformat_only\nmtools_skip_check=1\n";
    std::string listed = (root_ / "mdir.txt").string();
    EXPECT_EQ(sh("MTOOLSRC=" + image + ".mtoolsrc mdir -b x:/EyeFi >" + listed + " 2>&1"), 0);
    std::string listing = read_file(listed);
    for (const char* name : {"REQM", "REQC", "RSPM", "RSPC"}) EXPECT_NE(listing.find(name), std::string::npos) << listing;
    EXPECT_EQ(std::system(("fsck.fat -n " + image + " >/dev/null 2>&1").c_str()), 0);
}

// The media server's menu on the test FIFO: refused values print their lines, and the file
// level sends the server's later lines into "/test.txt".
TEST_F(CameraCards, TheMediaServersMenuAnswersOnTheTestFifo) {
    int status = run("wait mark \"drawsrv\" 10\n"
                     "wait 1\n"
                     "testcmd mprsrv setctg,6\n"
                     "testcmd mprsrv dbgdspinf,7\n"
                     "testcmd mprsrv stubset,101,1\n"
                     "testcmd mprsrv dbgsetprt,6\n"
                     "testcmd mprsrv showclist\n"
                     "wait 1\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    std::string out = read_file(root_ / "stdout.txt");
    EXPECT_NE(out.find("  !!!Invalid param.!!!\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  !!!Invalid Param. Used default value.!!!\n  ##TimeChart##\n"), std::string::npos) << out;
    std::string file = read_file(root_ / "root/test.txt");
    EXPECT_NE(file.find("  mprsrv_showCList()\n"), std::string::npos) << "a later line reaches the file: " << file;
}

// An empty card mounts through the file server and the media core: the server's mount state
// ends at MPRLOAD (the card's AV index loaded), and once the card is pulled at NOMED.
TEST_F(CameraCards, AnEmptyCardIsMountedAndLoadedByTheMediaCore) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat is not installed (scripts/setup.sh)";
    ASSERT_TRUE(make_card("vx.img"));
    int status = run("insert card vx vx.img\n"
                     "wait mark \"tsk_file_mgr\" 10\n"
                     "wait 3\n"
                     "testcmd mprsrv dbgdspinf,2\n"
                     "wait out \"g_mprsrvMntStat   = MPRSRV_MNTSTAT_\" 5\n"
                     "remove card vx\n"
                     "wait 2\n"
                     "testcmd mprsrv dbgdspinf,2\n"
                     "wait 1\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    std::string out = read_file(root_ / "stdout.txt");
    size_t loaded = out.find("g_mprsrvMntStat   = MPRSRV_MNTSTAT_MPRLOAD");
    EXPECT_NE(loaded, std::string::npos) << out;
    EXPECT_NE(out.find("g_mprsrvMntStat   = MPRSRV_MNTSTAT_NOMED", loaded), std::string::npos) << out;
}

// A card inserted, pulled and inserted again: each insertion runs the mount chart (number 1)
// and the load chart (3), through the mount states FSMNT, MPRMNT and MPRLOAD; the removal runs
// chart 2, whose wait for the file server's unmount takes both its events (0x7005 and
// 0x7061), and ends at NOMED. The media server tells the event manager that a usable medium
// is there (0x7057) once in the run: the event manager's routing records (code 0x82000003,
// the event in their first two bytes, the slot 0xFFFF as it takes the message) show it.
TEST_F(CameraCards, EachInsertionMountsAndLoadsTheCardAndAUsableMediumIsAnnouncedOnce) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat is not installed (scripts/setup.sh)";
    ASSERT_TRUE(make_card("vx.img"));
    int status = run("wait mark \"tsk_file_mgr\" 10\n"
                     "testcmd mprsrv dbgsetprt,5\n"
                     "wait 1\n"
                     "insert card vx vx.img\n"
                     "wait 3\n"
                     "testcmd mprsrv dbgdspinf,2\n"
                     "wait out \"g_mprsrvMntStat   = MPRSRV_MNTSTAT_MPRLOAD\" 5\n"
                     "remove card vx\n"
                     "wait 2\n"
                     "insert card vx vx.img\n"
                     "wait 3\n"
                     "testcmd mprsrv dbgdspinf,2\n"
                     "wait 1\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    std::string out = read_file(root_ / "stdout.txt");
    size_t first = out.find("g_mprsrvMntStat   = MPRSRV_MNTSTAT_MPRLOAD");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find("g_mprsrvMntStat   = MPRSRV_MNTSTAT_MPRLOAD", first + 1), std::string::npos)
        << "the second insertion is loaded too: " << out;
    // The server's trace: the charts and mount states of the insertion, the removal, and the
    // insertion again.
    std::vector<std::string> steps;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        for (const char* key : {"tcNo:0x", "g_mprsrvMntStat UPDATE : 0x", "TC_CMD:_WAIT_FS_UNMOUNTCOMP ST2"}) {
            size_t at = line.find(key);
            if (at != std::string::npos) steps.push_back(line.substr(at));
        }
    }
    const std::vector<std::string> insertion = {"tcNo:0x1", "g_mprsrvMntStat UPDATE : 0x1", "g_mprsrvMntStat UPDATE : 0x2",
                                                "tcNo:0x3", "g_mprsrvMntStat UPDATE : 0x3"};
    const std::vector<std::string> removal = {"tcNo:0x2", "TC_CMD:_WAIT_FS_UNMOUNTCOMP ST2",
                                              "TC_CMD:_WAIT_FS_UNMOUNTCOMP ST2", "g_mprsrvMntStat UPDATE : 0x0"};
    auto in = std::search(steps.begin(), steps.end(), insertion.begin(), insertion.end());
    ASSERT_NE(in, steps.end()) << out;
    auto out_at = std::search(in, steps.end(), removal.begin(), removal.end());
    ASSERT_NE(out_at, steps.end()) << out;
    EXPECT_NE(std::search(out_at, steps.end(), insertion.begin(), insertion.end()), steps.end()) << out;
    int usable = 0, media = 0;
    for (const posix::BlogRecord& r : blog("event")) {
        if (r.bytes.size() < 11) continue;
        uint32_t code = r.bytes[3] | r.bytes[4] << 8 | r.bytes[5] << 16 | uint32_t{r.bytes[6]} << 24;
        if (code != 0x82000003u || r.bytes[9] != 0xFF || r.bytes[10] != 0xFF) continue;
        uint16_t event = uint16_t(r.bytes[7] << 8 | r.bytes[8]);
        usable += event == 0x7057 ? 1 : 0;
        media += event == 0x7004 ? 1 : 0;
    }
    EXPECT_EQ(usable, 1);
    EXPECT_GE(media, 2) << "the file server's mount record reached the event manager at each insertion";
}

// The file server's mount result on its way to the event manager: the file server hands its
// 0x7004 record to the media server as the completion of the mount chart's wait; the chart's
// end sends that record on as the server's own (module 0xE01, as its trace prints it), and
// the event manager takes it (its routing record of the message: event 0x7004, slot 0xFFFF)
// with the file server's data, drive A mounted (bit 15 of the drive flags clear).
TEST_F(CameraCards, TheFileServersMountRecordReachesTheEventManagerAsTheMediaServersOwn) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat is not installed (scripts/setup.sh)";
    std::filesystem::create_directories(root_ / "root/media");
    const std::string image = (root_ / "root/media/vx.img").string();
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image + " 262144 >/dev/null 2>&1"), 0);
    int status = run("wait mark \"tsk_file_mgr\" 10\n"
                     "testcmd mprsrv dbgsetprt,5\n"
                     "wait 1\n"
                     "insert card vx vx.img\n"
                     "wait out \"    eventID :0x7004\" 10\n"
                     "wait 1\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    const std::string out = read_file(root_ / "stdout.txt");
    // The server's lines of each message it sends the event manager: the module, then the event.
    std::vector<std::pair<std::string, std::string>> sent;
    std::istringstream lines(out);
    std::string module;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("    moduleID:0x", 0) == 0) module = line.substr(15);
        if (line.rfind("    eventID :0x", 0) == 0 && !module.empty()) {
            sent.emplace_back(module, line.substr(15));
            module.clear();
        }
    }
    ASSERT_FALSE(sent.empty()) << out;
    EXPECT_EQ(sent.front(), (std::pair<std::string, std::string>{"e01", "7004"})) << out;
    // The event manager's record of the message as it took it: the event, slot 0xFFFF and the
    // first parameter bytes, the file server's {drive, 0, drive flags}.
    std::vector<std::vector<uint8_t>> taken;
    for (const posix::BlogRecord& r : blog("event")) {
        if (r.bytes.size() < 16) continue;
        uint32_t code = r.bytes[3] | r.bytes[4] << 8 | r.bytes[5] << 16 | uint32_t{r.bytes[6]} << 24;
        if (code != 0x82000003u || r.bytes[7] != 0x70 || r.bytes[8] != 0x04) continue;
        if (r.bytes[9] == 0xFF && r.bytes[10] == 0xFF) taken.emplace_back(r.bytes.begin() + 11, r.bytes.begin() + 16);
    }
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0][0], 0) << "drive A";
    EXPECT_EQ(taken[0][1], 0);
    EXPECT_EQ(taken[0][3] & 0x80, 0) << "mounted";
}

// The media server's play lists over the AV index a scenario writes: the movies by date, the
// current movie and its moves, as the test FIFO's rows print them. The rows wait for the
// camera's start to be over: with no card, the media server's opening of the slot at start
// ends by clearing the current movie and the cached lists, and the application's start does
// not wait for it (it trails by a moment); rows fed before then race that clear.
TEST_F(CameraCards, ThePlayListsOfTheMediaServerListTheIndexsMovies) {
    std::filesystem::create_directories(root_ / "root/media");
    std::ofstream(root_ / "root/media/movies.txt") << "# three movies of two days\n"
                                                      "avcmp4 2026-03-01 10:00:00 100-0001\n"
                                                      "avcmp4 2026-03-01 10:05:00 100-0002\n"
                                                      "avcmp4 2026-03-02 09:00:00 101-0001\n";
    int status = run("wait mark \"drawsrv\" 10\n"
                     "wait mark \"-> App Start Comp.\" 10\n"
                     "wait 1\n"
                     "mpr contents movies.txt\n"
                     "testcmd mprsrv plsetcdc,2\n"
                     "testcmd mprsrv getcntcount\n"
                     "testcmd mprsrv getdatecnt\n"
                     "testcmd mprsrv getcurcnt\n"
                     "testcmd mprsrv getcurdate\n"
                     "testcmd mprsrv setcurcnt,1\n"
                     "testcmd mprsrv getcurcnt\n"
                     "testcmd mprsrv setcurdate,1\n"
                     "testcmd mprsrv getcurdate\n"
                     "testcmd mprsrv getcntid,-1\n"
                     "wait 1\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    std::string out = read_file(root_ / "stdout.txt");
    const char* expected = "  g_mprsrvIntData.codecType = 0x2\n"
                           "  count = 3\n"
                           "  count = 2\n"
                           "  contentId = 3\n"
                           "  date = 20260302\n"
                           "  offset = 1\n"
                           "  contentId = 1\n"
                           "  offset = 1\n"
                           "  date = 20260302\n"
                           " contentId : 2(=0x2)\n";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
}

// A card taken out and another put in within a few milliseconds, quicker than the detection
// samples the slot: the camera never sees the change, and the first card's writes that follow
// (a shot's folders, its file, the FAT) must not land on the new card, whose volume they would
// destroy. The new card is silent until spoken to afresh; the driver's recovery finds another
// card than the mounted one and drops the writes with the card-removed error: the new card
// keeps every byte. Once the removal is seen, the new card is mounted afresh and its shot
// written, the card clean.
TEST_F(CameraCards, ACardSwappedQuickerThanTheDetectionIsNeverWrittenWithTheFirstCardsData) {
    for (const char* tool : {"mkfs.fat", "fsck.fat", "mdir"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    std::filesystem::create_directories(root_ / "root/media");
    const std::string a = (root_ / "root/media/a.img").string(), b = (root_ / "root/media/b.img").string();
    const std::string start = "insert card vx a.img\nwait mark \"drawsrv\" 10\nwait 3\ndial LV_OVF_Change off\n"
                              "wait mark \"-> App Start Comp.\" 5\nwait 2\nremove card vx\ninsert card vx b.img\n"
                              "wait 1\nshoot 1\nwait 10\n";
    for (bool seen : {false, true}) {
        SCOPED_TRACE(seen ? "then taken out and put in again" : "the swap alone");
        ASSERT_EQ(sh("rm -f " + a + " " + b + " && mkfs.fat -C -F 32 " + a + " 65536 >/dev/null 2>&1 && mkfs.fat -C -F 32 " +
                     b + " 65536 >/dev/null 2>&1"),
                  0);
        const std::string before = read_file(b);
        ASSERT_EQ(run(start + (seen ? "remove card vx\nwait 2\ninsert card vx b.img\nwait 5\nshoot 1\nwait 3\n" : "") +
                      "end\n"),
                  0)
            << err();
        EXPECT_EQ(sh("fsck.fat -n " + a + " >/dev/null 2>&1"), 0) << "the first card stays consistent";
        EXPECT_EQ(sh("fsck.fat -n " + b + " > " + (root_ / "fsck.txt").string() + " 2>&1"), 0) << read_file(root_ / "fsck.txt");
        if (!seen) {
            EXPECT_TRUE(read_file(b) == before) << "nothing reached the card put in behind the camera's back";
            continue;
        }
        const std::string listing = (root_ / "dir.txt").string();
        ASSERT_EQ(sh("mdir -/ -b -i " + b + " ::DCIM > " + listing), 0);
        EXPECT_NE(read_file(listing).find("::/DCIM/100VXDCF/DSC00001.JPG"), std::string::npos) << read_file(listing);
    }
}

}  // namespace

namespace {

// A card a computer formatted (mkfs.fat, FAT32, sparse) in either slot, detection watching
// both (item 195 at 3) on the body without the media switch: the camera records on it, and the
// start screen, the shots left and Setup > Format follow that medium. While it mounts the
// screen says "[Mount]" alone (it drew "No card" and "[Mount]" over each other, and with a
// card in the SD slot it kept saying "No memory card." and greyed Format). Formatted in the
// camera the SD card gets the layout of the SD rules (FAT16 of 32 KiB clusters up to 2 GiB,
// FAT32 of 32 KiB clusters up to 32 GiB, exFAT of 128 KiB clusters above, each volume's data
// aligned to the card's boundary unit), the Vexa Card its own format (FAT32 from 2 GiB), fsck
// finds it clean and the next shot is on it.
class CardFormats : public CameraCards {
protected:
    struct Layout {
        uint8_t type;       // the partition's type in the master boot record
        uint32_t start;     // its first sector
        uint32_t cluster;   // sectors per cluster
        std::string kind;   // "FAT16", "FAT32" or "exFAT"
    };
    // The first partition of a card image and the volume in it.
    static bool layout_of(const std::string& image, Layout* out) {
        std::ifstream in(image, std::ios::binary);
        uint8_t mbr[512] = {}, boot[512] = {};
        if (!in.read(reinterpret_cast<char*>(mbr), sizeof mbr) || mbr[510] != 0x55 || mbr[511] != 0xAA) return false;
        out->type = mbr[446 + 4];
        out->start = mbr[454] | mbr[455] << 8 | mbr[456] << 16 | uint32_t(mbr[457]) << 24;
        in.seekg(std::streamoff(out->start) * 512);
        if (!in.read(reinterpret_cast<char*>(boot), sizeof boot)) return false;
        if (std::memcmp(boot + 3, "EXFAT   ", 8) == 0) {
            out->kind = "exFAT";
            out->cluster = 1u << boot[109];
        } else {
            out->cluster = boot[13];
            out->kind = std::memcmp(boot + 82, "FAT32   ", 8) == 0 ? "FAT32" : std::memcmp(boot + 54, "FAT16   ", 8) == 0 ? "FAT16" : "?";
        }
        return true;
    }
};

TEST_F(CardFormats, ACardInEitherSlotIsTheMediumItsScreensFormatAndShotsFollow) {
    for (const char* tool : {"mkfs.fat", "fsck.fat", "fsck.exfat", "mdir", "truncate"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    struct Case {
        const char* slot;
        int gib;
        Layout want;
    };
    const Case cases[] = {
        {"sd", 2, {0x06, 223, 64, "FAT16"}},    {"sd", 32, {0x0C, 8192, 64, "FAT32"}},
        {"sd", 64, {0x07, 32768, 256, "exFAT"}}, {"vx", 2, {0x0C, 32, 32, "FAT32"}},
        {"vx", 32, {0x0C, 32, 64, "FAT32"}},     {"vx", 64, {0x0C, 32, 64, "FAT32"}},
    };
    const std::string image = (root_ / "root/media/card.img").string(), volume = (root_ / "volume.img").string();
    for (const Case& c : cases) {
        const std::string name = std::string(c.slot) + " " + std::to_string(c.gib) + " GiB";
        SCOPED_TRACE(name);
        std::filesystem::remove_all(root_ / "root");
        set_fake_mode(3);
        std::filesystem::create_directories(root_ / "root/media");
        ASSERT_EQ(sh("truncate -s " + std::to_string(c.gib) + "G " + image + " && mkfs.fat -F 32 " + image + " >/dev/null 2>&1"), 0);
        if (std::string(c.slot) == "sd") std::ofstream(image + ".profile") << "kind sd\n";
        std::string walk = std::string("insert card ") + c.slot + " card.img\nwait mark \"drawsrv\" 10\nwait 0.5\n"
                           "snapshot mounting.png\nwait 3\nsnapshot start.png\n" + key("menu", "1");
        walk += to_format_row("0.3", "1");
        walk += key("ENTER", "1") + "snapshot format_ask.png\n" + key("del", "10") + "snapshot format_done.png\n" +
                key("menu", "1") + key("menu", "2") + "snapshot formatted.png\n" + shutter() + "poweroff\n";
        ASSERT_EQ(run(walk, 120), 0) << err();
        EXPECT_EQ(read_file(root_ / "stdout.txt").find("[ERR]"), std::string::npos);
        // The screens of the medium: the slot and its count, never "No card" (the 2 GiB SD
        // card's pictures are golden; the others differ in their counts only).
        const std::vector<uint32_t> start = camera_shot(root_ / "root/start.png"),
                                    formatted = camera_shot(root_ / "root/formatted.png");
        if (c.gib == 2 && std::string(c.slot) == "sd") {
            camera_expect_golden(root_ / "root/mounting.png", "rec_finder_mounting");
            camera_expect_golden(root_ / "root/start.png", "rec_finder_sd");
            camera_expect_golden(root_ / "root/format_ask.png", "menu_format_ask");
        }
        EXPECT_EQ(camera_differing(camera_shot(root_ / "root/format_done.png"), start, 0, 0, 640, 480) > 0, true);
        EXPECT_EQ(camera_differing(start, formatted, 0, 60, 640, 420), 0u) << "only the count changed by the format";
        // The layout, then an outside reader's check and the shot on the volume.
        Layout got{};
        ASSERT_TRUE(layout_of(image, &got));
        EXPECT_EQ(got.type, c.want.type);
        EXPECT_EQ(got.start, c.want.start);
        EXPECT_EQ(got.cluster, c.want.cluster);
        EXPECT_EQ(got.kind, c.want.kind);
        ASSERT_TRUE(copy_from(image, uint64_t(got.start) * 512, volume));
        if (got.kind == "exFAT") {
            EXPECT_EQ(sh("fsck.exfat -n " + volume + " >/dev/null 2>&1"), 0);
            const std::string listing = (root_ / "listing.txt").string();
            ASSERT_EQ(sh(camera_test_built(CARDIMG_PATH) + " ls " + image + " /DCIM/100VXDCF >" + listing), 0);
            EXPECT_NE(read_file(listing).find("DSC00001.JPG"), std::string::npos) << read_file(listing);
        } else {
            EXPECT_EQ(sh("fsck.fat -n " + volume + " >/dev/null 2>&1"), 0);
            const std::string listing = (root_ / "listing.txt").string();
            ASSERT_EQ(sh("mdir -b -/ -i " + volume + " ::DCIM >" + listing), 0);
            EXPECT_EQ(read_file(listing), "::/DCIM/100VXDCF/\n::/DCIM/100VXDCF/DSC00001.JPG\n");
        }
        std::filesystem::remove(volume);
    }
}

}  // namespace
