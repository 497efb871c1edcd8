// The mode task in camera_main: the start-up into recording, application changes by key and
// by debug command, power-off with the settings flushed, the wake-up, auto power off on
// virtual time, the display commands reaching the companion processor, and the lens firmware
// on a card image.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"
#include "main/tests/golden_check.h"
#include "sim/display/display.h"

namespace {

class Mode : public CameraRun {
protected:
    std::string out() { return read_file(root_ / "stdout.txt"); }

    // Where each mark first appears in the marks file (npos when it is missing).
    std::vector<size_t> positions(const std::vector<std::string>& wanted) {
        std::string text = marks();
        std::vector<size_t> at;
        size_t from = 0;
        for (const std::string& w : wanted) {
            size_t p = text.find(w, from);
            at.push_back(p);
            if (p != std::string::npos) from = p + w.size();
        }
        return at;
    }
    void expect_in_order(const std::vector<std::string>& wanted) {
        std::vector<size_t> at = positions(wanted);
        for (size_t i = 0; i < wanted.size(); ++i) {
            EXPECT_NE(at[i], std::string::npos) << "\"" << wanted[i] << "\" missing or out of order\n" << marks();
        }
    }
    int count(const std::string& mark) {
        std::string text = marks();
        int n = 0;
        for (size_t p = text.find(mark); p != std::string::npos; p = text.find(mark, p + 1)) ++n;
        return n;
    }
    // The machine time (us) stamped on the line of a mark's first appearance; -1 when missing.
    long long stamp_of(const std::string& mark) {
        std::string text = marks();
        size_t at = text.find(mark);
        if (at == std::string::npos) return -1;
        size_t line = text.rfind('\n', at);
        return std::atoll(text.substr(line == std::string::npos ? 0 : line + 1).c_str());
    }

    // A FAT16 card image under the root's media folder with the lens update's two files.
    void make_lens_card() {
        std::filesystem::path media = root_ / "root/media";
        std::filesystem::create_directories(media);
        std::string image = (media / "card.img").string();
        std::ofstream(root_ / "dat.bin", std::ios::binary) << std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a");
        std::ofstream bin(root_ / "bin.bin", std::ios::binary);
        for (int i = 0; i < 100000; ++i) bin.put(static_cast<char>(i * 7));
        bin.close();
        ASSERT_EQ(sh("mkfs.fat -C -F 16 " + image + " 65536 >/dev/null"), 0);
        ASSERT_EQ(sh("mmd -i " + image + " ::ACCY"), 0);
        ASSERT_EQ(sh("mcopy -i " + image + " " + (root_ / "dat.bin").string() + " ::ACCY/ACCYFIRM.DAT"), 0);
        ASSERT_EQ(sh("mcopy -i " + image + " " + (root_ / "bin.bin").string() + " ::ACCY/ACCYFIRM.BIN"), 0);
    }
    bool card_has(const std::string& path) {
        std::string image = (root_ / "root/media/card.img").string();
        return sh("mdir -i " + image + " " + path + " >/dev/null 2>&1") == 0;
    }
};

TEST_F(Mode, TheStartUpReachesRecordingThroughTheLinkCheckBootKeyAndTheServicesReports) {
    int status = run("wait mark \"drawsrv\" 10\nwait 1\nend\n");
    ASSERT_EQ(status, 0) << err();
    expect_in_order({"tsk_mode", "IPCM Open Req.", "-> IPCM Open Comp.", "BootKey Req.", "->  BootKey Comp.",
                     "HAIF Open Req.", "->  HAIF Open Comp.", "MODE_SW Req.", "MODE_SW Comp.", "App Changed"});
    expect_in_order({"HAIF Open Req.", "Backup Started.", "USB Initialized.", "MODE_SW Req."});
    // The three services report from their own tasks, in any order, but all before OFF.
    std::string text = marks();
    for (const char* service : {"recS STRT Comp.", "play STRT Comp.", "App STRT Comp."}) {
        EXPECT_LT(text.find(service), text.find("HAIF Open Req.")) << service;
    }
    EXPECT_EQ(count("IPCM Open Req."), 1);
}

TEST_F(Mode, ThePlayKeySwitchesToPlaybackAndBackAndTheMenuKeyOpensTheMenu) {
    int status = run("wait mark \"drawsrv\" 10\n"
                     "avwait cmd 2 1 5 6\n"
                     "wait 1\n" +
                     key("play", "", "0.3") +
                     "avwait cmd 2 1 5 2\n"
                     "wait 1\n" +
                     key("play", "", "0.3") +
                     "avwait cmd 2 2 5 6\n"
                     "wait 1\n" +
                     key("menu", "2", "0.3") +
                     "testcmd modesrv state\n"
                     "wait out \"Debug Info End\" 5\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_NE(out().find("|-Main Status          : 5 [MENU]"), std::string::npos) << out();
    EXPECT_EQ(count("App Changed"), 4) << marks();
}

TEST_F(Mode, ADebugApplicationChangeIsAnsweredAndTheAutoPowerOffCommandPowersOff) {
    int status = run("wait mark \"drawsrv\" 10\n"
                     "wait 1\n"
                     "testcmd modesrv mode,appchg,4,0,0\n"
                     "wait out \": event_id = 0 ,action = 4 ,result = 0\" 5\n"
                     "wait 1\n"
                     "testcmd modesrv warn,0,3\n"
                     "wait out \"[warn] Warning Section Test Err End\" 5\n"
                     "wait 1\n"
                     "testcmd modesrv power,apo\n"
                     "wait mark \"PMD ST CHG Req.\" 10\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(count("evnt PO Req."), 1);
}

TEST_F(Mode, APowerOffFlushesTheSettingsWhichARestartReadsBack) {
    int status = run("wait mark \"drawsrv\" 10\n"
                     "wait 1\n"
                     "testcmd stgsrv setval,1,140,1e\n"
                     "wait out \"completed.\" 5\n"
                     "wait 1\n"
                     "poweroff\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_NE(err().find("suspended with no scenario line to come"), std::string::npos) << err();
    expect_in_order({"evnt PO Req.", "gps PO Comp.", "MODE_SW Req.", "MODE_SW Comp.", "stg OFF Comp.",
                     "file OFF Comp.", "HOST BackUp Req.", "HOST BackUp Comp.", "BackUp Req.", "BackUp Comp.",
                     "PMD ST CHG Req."});

    status = run("wait mark \"drawsrv\" 10\n"
                 "wait 1\n"
                 "testcmd stgsrv getval,1,140\n"
                 "wait out \"sec.\" 5\n"
                 "end\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_NE(out().find("ID =140 (AUTO_REVIEW), enabled =1\n  --> val = 30 0x1e\n"), std::string::npos) << out();
}

TEST_F(Mode, TheWakeUpResumesTheServicesAndReturnsToRecording) {
    int status = run("wait mark \"drawsrv\" 10\n"
                     "wait 1\n"
                     "poweroff\n"
                     "wait mark \"PMD ST CHG Req.\" 10\n"
                     "wake\n"
                     "wait mark \"App Resume Req.\" 10\n"
                     "avwait cmd 2 2 10 6\n"
                     "wait 1\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    // The mode task's own order; the services' reports come from their threads in any order.
    expect_in_order({"PMD ST CHG Req.", "PMD ST CHG Comp.", "IPCM Open Req.", "stg Res Req.", "evnt Res Req.",
                     "recC Res Req.", "mpr Res Req.", "level Res Req.", "gps Res Req.", "file Res Req.",
                     "HAIF Open Req.", "->  HAIF Open Comp.", "MODE_SW Comp.", "App Changed"});
    EXPECT_EQ(count("->  App Resume Req."), 1);
    EXPECT_EQ(count("App STRT Comp."), 2);
    EXPECT_EQ(count("->  BootKey Comp."), 2);
}

// A power cycle in one run, with the keys only: a shot, the power off (the power key, or
// the auto power off after a minute), the wake-up, the card out and in again, a second shot,
// PLAY and MENU. The wake-up brings back what the start-up brings: the card (its detection
// announced the card as the initial media, which a resumed file server refuses, so it stayed
// unmounted), and the keys (the shut-off's key-scan reset read the key layout from the
// stopped backup store: no key was decoded after it). Each shot is of its own colour, so the picture PLAY shows is known.
// On real time the case is the short one: the power key, the wake-up and one shot.
struct PowerCycle {
    const char* name;
    const char* off;   // the lines that power the camera off
    const char* time;  // CAMERA_TIME
    bool whole;        // a shot before the power off, PLAY and MENU after the one after it
};

class ModePowerCycle : public Mode, public testing::WithParamInterface<PowerCycle> {};

TEST_P(ModePowerCycle, AfterTheWakeUpTheCardTheShotsPlayAndTheMenuAreBack) {
    for (const char* tool : {"mkfs.fat", "mdir", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    const PowerCycle& c = GetParam();
    std::filesystem::create_directories(root_ / "root/media");
    std::string image = (root_ / "root/media/card.img").string();
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image + " 262144 >/dev/null 2>&1"), 0);
    const std::string key_play = key("play", "2", "0.3");
    std::string scenario = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 2\n";
    if (c.whole) scenario += "avcapt colour 0xE02020\n" + shutter("2");
    scenario += std::string(c.off) + "wait mark \"PMD ST CHG Req.\" 80\nwake\nwait mark \"Resume 11\" 10\n" +
                "wait mark \"App Start Comp.\" 10\nwait 1\n";
    if (c.whole) scenario += "remove card vx\nwait 1\ninsert card vx card.img\nwait 2\n";  // seen again
    scenario += "avcapt colour 0x2020E0\n" + shutter("2");
    if (c.whole) {
        scenario += key_play + "snapshot played.png\n" + key_play +
                    key("menu", "2", "0.3") + "testcmd modesrv state\nwait out \"Debug Info End\" 5\n";
    }
    ASSERT_EQ(wait_for(spawn(scenario + "end\n", c.time), 120), 0) << err();
    std::string listing = (root_ / "listing.txt").string();
    ASSERT_EQ(sh("mdir -b -/ -i " + image + " ::DCIM >" + listing), 0);
    EXPECT_EQ(read_file(listing), c.whole ? "::/DCIM/100VXDCF/\n::/DCIM/100VXDCF/DSC00001.JPG\n::/DCIM/100VXDCF/DSC00002.JPG\n"
                                          : "::/DCIM/100VXDCF/\n::/DCIM/100VXDCF/DSC00001.JPG\n");
    EXPECT_EQ(sh("fsck.fat -n " + image + " >/dev/null 2>&1"), 0);
    if (!c.whole) return;
    // PLAY shows the newest picture, the blue one, over most of the panel.
    std::vector<uint32_t> rgb;
    uint32_t width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(sim::display_read_png((root_ / "root/played.png").string(), &rgb, &width, &height, &error)) << error;
    size_t blue = 0;
    for (uint32_t v : rgb) blue += (v & 0xFF) > 0xA0 && (v >> 16 & 0xFF) < 0x60 && (v >> 8 & 0xFF) < 0x60 ? 1 : 0;
    EXPECT_GT(double(blue) / double(rgb.size()), 0.5);
    EXPECT_NE(out().find("|-Main Status          : 5 [MENU]"), std::string::npos) << out();
}

INSTANTIATE_TEST_SUITE_P(
    Offs, ModePowerCycle,
    testing::Values(PowerCycle{"PowerKey", "poweroff\n", "virtual", true},
                    PowerCycle{"AutoPowerOff", "", "virtual", true},
                    PowerCycle{"PowerKeyOnRealTime", "poweroff\n", "real", false}),
    [](const testing::TestParamInfo<PowerCycle>& info) { return std::string(info.param.name); });

// The shots left after a shot are those the recording screen shows after the power off and the
// wake-up (power key or auto power off): the first still on a fresh card has the AV index write
// its private file, behind the file manager, after the still; the count after the write did not
// see it and the remount at the wake-up did, two shots fewer with nothing shot.
struct ShotsOff {
    const char* name;
    const char* off;
};

class ModeShotsLeft : public Mode, public testing::WithParamInterface<ShotsOff> {};

TEST_P(ModeShotsLeft, AfterAShotTheWakeUpShowsTheSameShotsLeft) {
    const ShotsOff& c = GetParam();
    std::string scenario = "card vx new card.img 256\ninsert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n"
                           "snapshot fresh.png\n" + shutter() + "snapshot shot.png\n" + c.off +
                           "wait mark \"PMD ST CHG Req.\" 80\nwake\nwait mark \"Resume 11\" 10\n"
                           "wait mark \"App Start Comp.\" 10\nwait 3\nsnapshot woke.png\n"
                           "poweroff\nwait mark \"PMD ST CHG Req.\" 30\nwake\nwait mark \"Resume 11\" 10\n"
                           "wait mark \"App Start Comp.\" 10\nwait 3\nsnapshot woke_again.png\nend\n";
    ASSERT_EQ(run(scenario, 120), 0) << err();
    auto same = [this](const char* a, const char* b) { return read_file(root_ / "root" / a) == read_file(root_ / "root" / b); };
    EXPECT_FALSE(same("fresh.png", "shot.png")) << "the shot counts";
    EXPECT_TRUE(same("shot.png", "woke.png")) << "the shots left after the shot and after the wake-up differ";
    EXPECT_TRUE(same("woke.png", "woke_again.png")) << "the second wake-up changed the shots left";
}

INSTANTIATE_TEST_SUITE_P(Offs, ModeShotsLeft,
                         testing::Values(ShotsOff{"PowerKey", "poweroff\n"}, ShotsOff{"AutoPowerOff", ""}),
                         [](const testing::TestParamInfo<ShotsOff>& info) { return std::string(info.param.name); });

// A person's first hour with the camera, with the keys and the cables only: a shot, the card
// formatted from the setup list, two shots of their own colours, PLAY and the newest erased
// (DEL, then Enter, where the question's focus starts), the menu left for playback, the USB
// cable in and out, a TV's (the camera plays on it), the card pulled (the recording screen
// warns, as its golden picture shows) and put back, a last shot, the power off and on, PLAY
// and MENU. Every screen is the one a person expects, nothing is printed as an error, and the
// card holds the two pictures kept, fsck-clean.
TEST_F(Mode, APersonsFirstHourShowsTheScreensAPersonExpectsAndKeepsTheCardSound) {
    for (const char* tool : {"mdir", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    std::string walk = "card vx new card.img 256\ninsert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n"
                       "avcapt colour 0xE02020\nshoot 1\nwait 2\n" + key("menu", "1");
    walk += to_format_row("0.3", "1");
    walk += key("ENTER", "1") + "snapshot format_ask.png\n" + key("del", "3") + "snapshot format_done.png\nwait 3\n" +
            key("menu", "1") + key("menu", "2") +
            "avcapt colour 0x20E020\n" + shutter() +
            "avcapt colour 0xE0E020\nshoot 1\nwait 3\n" + key("play", "2") + "snapshot played.png\n" + key("del", "1") +
            "snapshot erase_ask.png\n" + key("ENTER", "2") + "snapshot erased.png\n" + key("play", "2") + key("menu", "1") +
            key("play", "2") + "snapshot menu_play.png\n" + "usb plug\nwait 4\nsnapshot usb.png\nusb unplug\nwait 4\n"
            "snapshot usb_out.png\nhdmi plug varied:1\nwait 4\nsnapshot tv.png external\nhdmi unplug\nwait 4\n"
            "snapshot tv_out.png\n" + key("play", "2") + "remove card vx\nwait 3\nsnapshot no_card.png\ninsert card vx card.img\nwait 4\n"
            "snapshot card_back.png\navcapt colour 0x2020E0\nshoot 1\nwait 3\n"
            "poweroff\nwait mark \"PMD ST CHG Req.\" 30\nwake\nwait mark \"Resume 11\" 10\n"
            "wait mark \"App Start Comp.\" 10\nwait 3\n" + key("play", "2") + "snapshot woke_play.png\n" +
            key("play", "2") + key("menu", "1") + "testcmd modesrv state\nwait out \"Debug Info End\" 5\nend\n";
    ASSERT_EQ(run(walk, 120), 0) << err();
    EXPECT_EQ(out().find("[ERR]"), std::string::npos) << out();
    EXPECT_NE(out().find("|-Main Status          : 5 [MENU]"), std::string::npos) << out();

    // The pictures by their main colour over most of the panel (the erase question dims it).
    auto share = [this](const char* page, uint32_t rgb) {
        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
        std::string error;
        if (!sim::display_read_png((root_ / "root" / page).string(), &pixels, &width, &height, &error)) {
            ADD_FAILURE() << page << ": " << error;
            return 0.0;
        }
        auto near = [](uint32_t a, uint32_t b, int shift) {
            int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
            return d > -0x50 && d < 0x50;
        };
        size_t n = 0;
        for (uint32_t v : pixels) n += near(v, rgb, 16) && near(v, rgb, 8) && near(v, rgb, 0) ? 1 : 0;
        return double(n) / double(pixels.size());
    };
    EXPECT_GT(share("played.png", 0xE0E020), 0.5) << "PLAY shows the newest picture";
    EXPECT_GT(share("erased.png", 0x20E020), 0.5) << "the one before it once the newest is erased";
    EXPECT_GT(share("menu_play.png", 0x20E020), 0.5) << "PLAY in the menu plays";
    EXPECT_GT(share("woke_play.png", 0x2020E0), 0.5) << "after the power cycle, the last shot";
    EXPECT_NE(read_file(root_ / "root/format_ask.png"), read_file(root_ / "root/format_done.png"));
    EXPECT_NE(read_file(root_ / "root/usb.png"), read_file(root_ / "root/usb_out.png"));
    EXPECT_EQ(read_file(root_ / "root/usb_out.png"), read_file(root_ / "root/card_back.png"))
        << "the recording screen after the cable is the one after the card came back";
    EXPECT_GT(share("tv.png", 0x20E020), 0.3) << "the TV plays the picture";
    EXPECT_EQ(read_file(root_ / "root/tv_out.png"), read_file(root_ / "root/menu_play.png"))
        << "the TV's cable pulled: the panel's playback again";
    camera_expect_golden(root_ / "root/no_card.png", "rec_finder_nocard");

    // The card: the format left the red picture behind; the yellow one was erased.
    const std::string image = (root_ / "root/media/card.img").string();
    const std::string volume = (root_ / "volume.img").string();
    ASSERT_TRUE(copy_volume(image, volume));
    EXPECT_EQ(sh("fsck.fat -n " + volume + " >/dev/null 2>&1"), 0);
    const std::string listing = (root_ / "listing.txt").string();
    ASSERT_EQ(sh("mdir -b -/ -i " + volume + " ::DCIM >" + listing), 0);
    EXPECT_EQ(read_file(listing), "::/DCIM/100VXDCF/\n::/DCIM/100VXDCF/DSC00002.JPG\n::/DCIM/100VXDCF/DSC00004.JPG\n");
}

// The in-camera format is the media server's: the file server formats the card, the media
// core writes its new AV index files and is mounted and loaded again, and the free space is
// counted afresh. The finder then shows the shots the card really has room for, as it shows
// them once the card is pulled and put back (the format left the media core unmounted: the
// card got its index files only when it came back, and the count dropped by their room).
TEST_F(Mode, AfterAnInCameraFormatTheShotsLeftAreThoseOfTheCardWithItsIndexFiles) {
    std::string walk = "card vx new card.img 256\ninsert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n" + key("menu", "1");
    walk += to_format_row("0.3", "1");
    walk += key("ENTER", "1") + key("del", "3") + "snapshot format_done.png\nwait 3\n" + key("menu", "1") +
            key("menu", "2") + "snapshot formatted.png\nremove card vx\nwait 3\ninsert card vx card.img\nwait 4\n"
            "snapshot card_back.png\nend\n";
    ASSERT_EQ(run(walk, 60), 0) << err();
    EXPECT_EQ(out().find("[ERR]"), std::string::npos) << out();
    EXPECT_EQ(read_file(root_ / "root/formatted.png"), read_file(root_ / "root/card_back.png"))
        << "the finder after the format shows the count the card shows when it comes back";
    // The format completed (its box says so, not that the card failed).
    camera_expect_golden(root_ / "root/format_done.png", "menu_format_complete");
}

TEST_F(Mode, TheCameraPowersItselfOffAfterAMinuteWithoutUse) {
    int status = run("wait mark \"drawsrv\" 10\n"
                     "wait 50\n"
                     "wait mark \"PMD ST CHG Req.\" 20\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(count("evnt PO Req."), 1);
    // Not before the minute: the pre-off mark is stamped past 60 seconds of machine time.
    long long stamp = stamp_of(" evnt PO Req.");
    ASSERT_GE(stamp, 0) << marks();
    EXPECT_GE(stamp, 60000000LL) << marks();
}

// After a wake-up, without a key, the recording screen comes back as the power-on showed it
// (the switch position the screen remembered when it was left made the wake-up start the
// direct live view instead), and the camera powers itself off again a minute later (the
// wake-up's first exchanges with the companion came while the backup store was stopped, and
// the host communication's cycle, which lets the auto power off's notice through, did not
// start again: the camera stayed on until a key was pressed).
TEST_F(Mode, AfterAWakeUpTheScreenIsThePowerOnsAndTheCameraPowersItselfOffAgain) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + (root_ / "root/media/card.img").string() + " 262144 >/dev/null 2>&1"), 0);
    int status = run("insert card vx card.img\n"
                     "wait mark \"drawsrv\" 10\n"
                     "wait 3\n"
                     "snapshot started.png\n"
                     "wait mark \"PMD ST CHG Req.\" 80\n"
                     "wake\n"
                     "wait mark \"Resume 11\" 10\n"
                     "wait mark \"App Start Comp.\" 10\n"
                     "wait 3\n"
                     "snapshot woke.png\n"
                     "wait mark \"PMD ST CHG Req.\" 80\n",
                     120);
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(count("evnt PO Req."), 2) << marks();
    EXPECT_EQ(read_file(root_ / "root/started.png"), read_file(root_ / "root/woke.png"));
}

// The mode task's media control block stands at the slot of the card the camera records on,
// after the power-on and after a wake, in either slot (it said "0 [NONE]" until a drive change,
// which a body without the media switch never makes); the card stays readable and a shot after
// the wake is on it.
TEST_F(Mode, TheMediaControlBlockStandsAtTheSlotOfTheCardAfterThePowerOnAndAWake) {
    for (const char* tool : {"mkfs.fat", "mdir", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    struct Case {
        const char* slot;
        const char* state;
    };
    for (const Case& c : {Case{"vx", "1 [MEDIA_SLOT_A]"}, Case{"sd", "2 [MEDIA_SLOT_B]"}}) {
        SCOPED_TRACE(c.slot);
        std::filesystem::remove_all(root_ / "root");
        std::filesystem::create_directories(root_ / "root/media");
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream(root_ / "root/nv/bkup.txt") << "01031000 03\n";  // detection watches both slots
        const std::string image = (root_ / "root/media/card.img").string();
        ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image + " 262144 >/dev/null 2>&1"), 0);
        if (std::string(c.slot) == "sd") std::ofstream(image + ".profile") << "kind sd\n";
        const std::string state = "testcmd modesrv state\nwait out \"Debug Info End\" 5\n";
        ASSERT_EQ(run(std::string("insert card ") + c.slot + " card.img\nwait mark \"drawsrv\" 10\nwait 3\n" + state +
                          power(true) + "wait mark \"App Start Comp.\" 10\nwait 3\n" + state + shutter() + "poweroff\n",
                      120),
                  0)
            << err();
        const std::string text = out(), block = "   [Media Control Block] \n     |-Main Status          : ";
        const size_t first = text.find(block);
        ASSERT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.substr(first + block.size(), std::strlen(c.state)), c.state) << "after the power-on";
        const size_t second = text.find(block, first + 1);
        ASSERT_NE(second, std::string::npos) << text;
        EXPECT_EQ(text.substr(second + block.size(), std::strlen(c.state)), c.state) << "after the wake";
        const std::string listing = (root_ / "listing.txt").string();
        ASSERT_EQ(sh("mdir -b -/ -i " + image + " ::DCIM >" + listing), 0);
        EXPECT_EQ(read_file(listing), "::/DCIM/100VXDCF/\n::/DCIM/100VXDCF/DSC00001.JPG\n");
        EXPECT_EQ(sh("fsck.fat -n " + image + " >/dev/null 2>&1"), 0);
    }
}

// A key pressed once is reported released once: the function menu, the menu and the recording
// screen after a key power off a minute after the last key (the host communication's
// all-keys check reported "all released" every second after one key, and every report
// restarted the minute). Each screen is a case of its own: each runs the camera through a
// minute of its time, and the three in one case took half its time limit on a busy machine.
struct KeyedScreen {
    const char* name;
    std::string keys;
};

class ModePowerOff : public Mode, public testing::WithParamInterface<KeyedScreen> {};

TEST_P(ModePowerOff, AfterAKeyTheScreenPowersItselfOffAMinuteAfterTheLastKey) {
    const KeyedScreen& c = GetParam();
    int status = run(std::string("wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n") + c.keys +
                     "testcmd modesrv state\nwait out \"Debug Info End\" 5\n"
                     "wait mark \"PMD ST CHG Req.\" 90\n");
    ASSERT_EQ(status, 0) << err();
    if (std::string(c.name) == "Menu") {
        EXPECT_NE(out().find("|-Main Status          : 5 [MENU]"), std::string::npos) << out();
    }
    EXPECT_EQ(count("evnt PO Req."), 1);
    long long stamp = stamp_of(" evnt PO Req.");
    ASSERT_GE(stamp, 0) << marks();
    EXPECT_GE(stamp, 61000000LL) << marks();
    EXPECT_LT(stamp, 75000000LL) << marks();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ModePowerOff,
    testing::Values(KeyedScreen{"FunctionMenu", CameraRun::key("func", "2")},
                    KeyedScreen{"Menu", CameraRun::key("menu", "2", "0.3")},
                    KeyedScreen{"Recording", CameraRun::key("func", "2") + CameraRun::key("func", "2")}),
    [](const testing::TestParamInfo<KeyedScreen>& info) { return std::string(info.param.name); });

// Suspended by the auto power off while a line still waits, the machine stands still: the
// hour passes in one step of the clock (it used to spin a processor through every tick of
// the machine's timers), and the wake-up resumes it an hour later.
TEST_F(Mode, ASuspendWhileALineWaitsSleepsUntilTheScenarioMovesOn) {
    int status = run("wait mark \"drawsrv\" 10\n"
                     "wait mark \"PMD ST CHG Req.\" 80\n"
                     "wait 3600\n"
                     "wake\n"
                     "wait mark \"App Resume Req.\" 10\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    long long off = stamp_of(" PMD ST CHG Req."), on = stamp_of(" App Resume Req.");
    ASSERT_GE(off, 0) << marks();
    EXPECT_GE(on - off, 3600000000LL) << marks();
}

// Live view, display mute and backlight in recording; in playback the HDMI output with its
// audio setting; each with its payload.
TEST_F(Mode, TheDisplayRequestsReachTheCompanionWithTheirPayloads) {
    int status = run("wait mark \"drawsrv\" 10\n"
                     "wait 2\n"
                     "testcmd modesrv display,lvchg,1,0\n"
                     "avwait cmd 53 1 5 1\n"
                     "avwait cmd 60 1 5\n"
                     "wait out \"lv_status = 1 , mfc_mode = 0 , result = 0\" 5\n"
                     "wait 1\n"
                     "testcmd modesrv display,mute,30\n"
                     "avwait cmd 66 1 5\n"
                     "wait out \": event_id = 3 ,action = 0 ,result = 0\" 5\n"
                     "wait 1\n"
                     "testcmd modesrv display,blctrl,1\n"
                     "avwait cmd 63 1 5 2\n"
                     "wait 1\n" +
                     key("play", "", "0.3") +
                     "avwait cmd 2 1 5 2\n"
                     "avwait cmd 117 1 5 2 2\n"
                     "wait 1\n"
                     "testcmd modesrv display,dev,4,0\n"
                     "avwait cmd 54 1 5 0 0 0\n"
                     "avwait cmd 62 1 5 1\n"
                     "avwait cmd 55 1 5 6 0 1\n"
                     "avwait cmd 117 1 5 3 2\n"
                     "wait out \": event_id = 4 ,action = 7 ,result = 0\" 5\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
}

TEST_F(Mode, ALensUpdateOnTheCardIsCheckedTransferredAndItsFilesRemoved) {
    if (!have("mkfs.fat") || !have("mmd") || !have("mcopy") || !have("mdir")) GTEST_SKIP() << "mtools or mkfs.fat missing";
    // The start actions look for the update as soon as the boot's links are up, which does
    // not wait for the file manager's task to mount the card. A companion that answers the
    // boot-key status (command 132) only once the card is in, as one still busy with its own
    // boot would, holds the start-up until then: the start actions find the update.
    make_lens_card();
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "01130600 01\n";  // an update is pending
    int status = run("answer 132 none\n"
                     "insert card vx card.img\n"
                     "wait mark \"vx not removed\" 10\n"
                     "wait 2\n"
                     "avsend 132\n"
                     "avwait cmd 156 1 10 2 1 3 4 6 5 10 9 8 7\n"
                     "avwait cmd 122 1 10\n"
                     "wait 2\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_FALSE(card_has("::ACCY")) << "the files and the folder go after the update";
}

TEST_F(Mode, TheServiceHostFindsTheAccessoryFirmwareAndStartsItsTransfer) {
    if (!have("mkfs.fat") || !have("mmd") || !have("mcopy") || !have("mdir")) GTEST_SKIP() << "mtools or mkfs.fat missing";
    make_lens_card();
    int status = run("insert card vx card.img\n"
                     "wait mark \"drawsrv\" 10\n"
                     "wait 1\n"
                     "testcmd cmnsrv varsel,0,26,8141,8,60,1,0\n"
                     "wait out \"do exist\" 5\n"
                     "wait 1\n"
                     "testcmd cmnsrv varsel,0,26,8140,8,60,1,0\n"
                     "wait out \"started AVCon\" 5\n"
                     "avwait cmd 156 1 10 2 1 3 4 6 5 10 9 8 7\n"
                     "avwait cmd 122 1 10\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_NE(out().find("ver info :0x1 ,0x2:  3   4  6  5  A  9  8  7"), std::string::npos) << out();
    EXPECT_NE(out().find("file access success. size is 0x186A0 bytes."), std::string::npos) << out();
    EXPECT_TRUE(card_has("::ACCY/ACCYFIRM.BIN")) << "the service host's transfer leaves the files";
}

// The cable of an update host: the USB sequence starts USB control, which waits for the file
// server's first state of both card slots, and ends in the USB mode's application. The cable
// goes in a second after the recording application's start (the jack plugged while its screen
// picks its family is the recording screen's case).
TEST_F(Mode, TheUpdateHostsCableTakesTheCameraIntoItsUsbMode) {
    const int port = camera_test_free_port();
    int status = run("wait mark \"App Changed\" 20\nwait 1\nusb plug update " + std::to_string(port) + "\nwait 5\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(count("App Changed"), 2) << marks();
}

// A whole update from the update host: `fwhost --port` against the camera with the update
// host's cable in (Init, QueryVersion, the guard check the mode task answers, the switch it
// grants, the mode flag written), then `fwhost --updater` on the root of the camera that
// switched: its updater program writes the body byte for byte. The host is another process,
// so the camera runs on real time, and only until the switch.
TEST_F(Mode, TheUpdateHostUpdatesTheCameraOverItsCableThenTheUpdaterWritesTheBody) {
    if (!have("mkfs.cramfs")) GTEST_SKIP() << "mkfs.cramfs is not installed";
    const std::filesystem::path dir = root_ / "image";
    std::filesystem::create_directories(dir / "body/bodylib");
    std::filesystem::copy_file(camera_test_built(FWHOST_TEST_BODY), dir / "body/bodylib/libupdaterbody.so");
    std::ofstream(dir / "body/data.bin") << std::string(70000, 'd');
    std::ofstream(dir / "firmware.bin") << std::string(300000, 'f');
    const std::string tool = camera_test_built(FWHOST_PATH);
    const std::string image = (dir / "image.bin").string();
    const std::string log = (root_ / "fwhost.txt").string();
    ASSERT_EQ(sh("mkfs.cramfs " + (dir / "body").string() + " " + (dir / "body.cramfs").string() + " >/dev/null"), 0);
    ASSERT_EQ(sh(tool + " pack " + (dir / "body.cramfs").string() + " " + (dir / "firmware.bin").string() + " " + image +
                 " --major 1 --minor 5 >/dev/null"),
              0);

    const int port = camera_test_free_port();
    pid_t pid = spawn("wait mark \"App Changed\" 20\nwait 1\nusb plug update " + std::to_string(port) + "\nwait 60\n", "real");
    const int host = sh(tool + " " + image + " --port " + std::to_string(port) + " >" + log + " 2>&1");
    const std::string camera_part = read_file(log);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(wait_for(pid, 60), 0);
    ASSERT_EQ(host, 0) << camera_part << err();
    for (const char* step : {"camera: Init", "QueryVersion: installed 1.2", "ChkGuard: 0x0001", "SwitchMode: the camera starts into the updater next"}) {
        EXPECT_NE(camera_part.find(step), std::string::npos) << step << "\n" << camera_part;
    }
    const std::filesystem::path flag = root_ / "root/media/nflasha2/updater/mode";
    ASSERT_TRUE(std::filesystem::exists(flag)) << "the camera switched\n" << marks();

    const std::string updater = "CAMERA_ROOT=" + (root_ / "root").string() + " " + tool + " " + image + " --updater >" + log + " 2>&1";
    EXPECT_EQ(sh(updater), 0) << read_file(log);
    const std::string updater_part = read_file(log);
    // The whole image goes over, whatever its size: the body's library in it is the one this
    // build made, so the image is not as long on every processor.
    const std::string written = "WriteFirm: " + std::to_string(std::filesystem::file_size(image)) + " bytes";
    for (const std::string& step : {std::string("updater: Init"), std::string("guard callback: the application passes the image"),
                                    written, std::string("Complete")}) {
        EXPECT_NE(updater_part.find(step), std::string::npos) << step << "\n" << updater_part;
    }
    const std::string body = (root_ / "root/var/updater/bodyimg").string();
    EXPECT_EQ(sh("cmp -s " + (dir / "body.cramfs").string() + " " + body), 0);
    if (have("fsck.cramfs")) {
        EXPECT_EQ(sh("fsck.cramfs " + body + " >/dev/null 2>&1"), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(flag)) << "the updater's start cleared it";
}

}  // namespace

namespace {

std::string file_bytes(const std::filesystem::path& path) { return camera_test_read(path.string()); }

// The flash as the updater leaves it: the partitions' files and the firmware the body wrote.
std::map<std::string, std::string> flash_files(const std::filesystem::path& root) {
    std::map<std::string, std::string> out;
    for (const char* part : {"media/nflasha1", "media/nflasha2"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / part)) {
            if (entry.is_regular_file()) out[entry.path().string()] = file_bytes(entry.path());
        }
    }
    out["firmware"] = file_bytes(root / "var/updater/firmware.bin");
    return out;
}

}  // namespace

// A damaged image given to the updater program of a camera that switched into it (cut short,
// or with a bit flipped in its body image, its firmware or its last record): the updater
// refuses it before its body writes a byte, stages nothing of it, the flash is byte for byte
// as it was, and the camera starts as before on the same root.
TEST_F(Mode, ADamagedImageLeavesTheFlashAsItWasAndTheCameraStarts) {
    if (!have("mkfs.cramfs")) GTEST_SKIP() << "mkfs.cramfs is not installed";
    const std::filesystem::path dir = root_ / "image";
    std::filesystem::create_directories(dir / "body/bodylib");
    std::filesystem::copy_file(camera_test_built(FWHOST_TEST_BODY), dir / "body/bodylib/libupdaterbody.so");
    std::ofstream(dir / "body/data.bin") << std::string(70000, 'd');
    std::string firmware(400000, 'f');
    for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = char(i * 131 >> 3);
    std::ofstream(dir / "firmware.bin", std::ios::binary) << firmware;
    const std::string tool = camera_test_built(FWHOST_PATH);
    const std::string image = (dir / "image.bin").string();
    ASSERT_EQ(sh("mkfs.cramfs " + (dir / "body").string() + " " + (dir / "body.cramfs").string() + " >/dev/null"), 0);
    ASSERT_EQ(sh(tool + " pack " + (dir / "body.cramfs").string() + " " + (dir / "firmware.bin").string() + " " + image +
                 " >/dev/null"),
              0);
    const std::string stream = read_file(image);
    const size_t body_records = std::filesystem::file_size(dir / "body.cramfs") / 996;

    // The camera as it stands before an update: started once, its flash seeded, an installed
    // firmware the last update wrote.
    ASSERT_EQ(run("wait mark \"App Changed\" 20\nend\n"), 0) << err();
    std::ofstream(root_ / "root/var/updater/firmware.bin", std::ios::binary) << "the installed firmware";
    const auto before = flash_files(root_ / "root");
    struct Damage {
        const char* what;
        size_t keep;  // bytes of the stream kept (whole records), or 0 for all
        size_t flip;  // the byte whose bit 2 flips, or 0
    };
    const Damage damages[] = {
        {"cut in the body image", (body_records / 2) * 1000, 0},
        {"cut in the firmware", stream.size() - 200 * 1000, 0},
        {"a bit of the body image", 0, 3000 + body_records * 500},
        {"a bit of the firmware", 0, stream.size() - 150 * 1000 + 7},
        {"a bit of the last record", 0, stream.size() - 3},
    };
    for (const Damage& d : damages) {
        std::string damaged = stream;
        if (d.keep != 0) damaged.resize(d.keep);
        if (d.flip != 0) damaged[d.flip] = char(damaged[d.flip] ^ 0x04);
        const std::string file = (dir / "damaged.bin").string();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        // The switch into the updater left its mode flag; the updater's start clears it again.
        std::ofstream(root_ / "root/media/nflasha2/updater/mode") << "";
        const std::string log = (root_ / "fwhost.txt").string();
        EXPECT_EQ(sh("CAMERA_ROOT=" + (root_ / "root").string() + " " + tool + " " + file + " --updater >" + log + " 2>&1"),
                  1 << 8)
            << d.what << ": refused";
        const std::string said = read_file(log);
        EXPECT_NE(said.find("WriteFirm: the camera reported a firmware error"), std::string::npos) << d.what << "\n" << said;
        EXPECT_TRUE(flash_files(root_ / "root") == before) << d.what << ": the flash changed";
        EXPECT_FALSE(std::filesystem::exists(root_ / "root/var/updater/firmdata")) << d.what;
        EXPECT_FALSE(std::filesystem::exists(root_ / "root/var/updater/bodyimg")) << d.what << ": nothing staged";
        EXPECT_FALSE(std::filesystem::exists(root_ / "root/var/updater/bodyimg.new")) << d.what << ": nothing staged";
    }
    ASSERT_EQ(run("wait mark \"App Changed\" 20\nend\n"), 0) << err();
    EXPECT_GE(count("App Changed"), 1) << marks();
}
