// A direct-print printer on camera_main's USB jack: with "USB_CONNECTION" 2 the camera
// offers the still-image class, the printer finds the camera's DPS object, and the camera
// configures the print service and asks for the printer's capabilities. Once print control
// holds them the USB screen hands over to playback, where SET on the picture shown and Enter
// in the dialog print it: the printer gets the job and fetches the card's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"

namespace {

class UsbPrint : public CameraRun {
protected:
    // A card with two pictures in folder 100; playback shows the newest, DSC00002.
    void make_card() {
        const std::string card = (root_ / "root/media/card.img").string();
        std::filesystem::create_directories(root_ / "root/media");
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream(root_ / "root/nv/bkup.txt") << "0110f000 401f0000\n0110d200 70170000\n00115000 00\n";
        ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card + " 262144 >/dev/null 2>&1"), 0);
        ASSERT_EQ(sh("mmd -i " + card + " ::DCIM ::DCIM/100VXDCF"), 0);
        for (int n = 1; n <= 2; ++n) {
            const std::string ppm = (root_ / "p.ppm").string();
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n320 240\n255\n";
            for (int y = 0; y < 240; ++y) {
                for (int x = 0; x < 320; ++x) {
                    const char px[3] = {char(x * 255 / 320), char(y * 255 / 240), char(n * 90)};
                    out.write(px, 3);
                }
            }
            out.close();
            const std::string jpeg = (root_ / ("DSC0000" + std::to_string(n) + ".JPG")).string();
            ASSERT_EQ(sh("cjpeg -quality 90 " + ppm + " >" + jpeg), 0);
            ASSERT_EQ(sh("mcopy -i " + card + " " + jpeg + " ::DCIM/100VXDCF/"), 0);
        }
    }
    // The screens entered, {type, state}, in order.
    std::vector<std::pair<int, int>> entered() {
        std::vector<std::pair<int, int>> out;
        for (const posix::BlogRecord& r : blog("app")) {
            if (r.bytes.size() >= 3) out.emplace_back(r.bytes[0], r.bytes[1] | r.bytes[2] << 8);
        }
        return out;
    }
};

TEST_F(UsbPrint, APrinterOnTheJackIsConfiguredAndAskedForItsCapabilities) {
    ASSERT_EQ(run("wait mark \"App Changed\" 20\ntestcmd stgsrv setval,1,172,2\nwait 1\nprinter attach\nwait 3\n"
                  "printer detach\nwait 1\nend\n"),
              0)
        << err();
    const std::filesystem::path kept = root_ / "root/sim/printer";
    std::string camera, printer;
    ASSERT_TRUE(std::filesystem::is_directory(kept)) << err();
    for (const auto& f : std::filesystem::directory_iterator(kept)) {
        const std::string name = f.path().filename().string();
        if (name.find("DREQUEST") != std::string::npos) camera += read_file(f.path());
        if (name.find("HDISCVRY") != std::string::npos) printer += "discovered ";
    }
    EXPECT_EQ(printer, "discovered ");
    EXPECT_NE(camera.find("<configurePrintService>"), std::string::npos);
    EXPECT_NE(camera.find("<vendorName>Qiru Corporation</vendorName>"), std::string::npos) << camera;
    EXPECT_NE(camera.find("<getCapability>"), std::string::npos);
}

TEST_F(UsbPrint, ThePictureChosenInPlaybackIsPrintedAndThePrinterFetchesTheCardsFile) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mmd", "cjpeg"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    make_card();
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 2\ntestcmd stgsrv setval,1,172,2\nwait 1\n"
                  "printer attach\nwait 5\nsnapshot chosen.png\n" +
                  key("ENTER", "2") + "snapshot asked.png\n" + key("ENTER", "2") + "wait 8\nsnapshot printed.png\n" + key("ENTER", "2") +
                  "printer detach\nwait 1\nend\n"),
              0)
        << err();
    // The USB screen (type 24) came up (701), usually showed the printer's picture (704) and left
    // (705) for playback;
    // the print screen started (7750), showed progress (7751) and the end (7752), and Enter
    // there returned to the single image (7200, its sub-state).
    const std::vector<std::pair<int, int>> entered = this->entered();
    auto at = [&](int type, int state, size_t from) {
        for (size_t i = from; i < entered.size(); ++i) {
            if (entered[i] == std::pair<int, int>{type, state}) return i;
        }
        return entered.size();
    };
    size_t i = at(24, 701, 0);
    ASSERT_LT(i, entered.size()) << "no USB screen";
    i = at(24, 705, i);
    ASSERT_LT(i, entered.size()) << "the USB screen did not hand over";
    std::string seen;
    for (const auto& [type, state] : entered) seen += std::to_string(type) + ":" + std::to_string(state) + " ";
    for (int state : {7750, 7751, 7752, 7200}) {
        i = at(10, state, i);
        ASSERT_LT(i, entered.size()) << "playback state " << state << " was not entered after the one before: " << seen;
    }
    // The job names DSC00002 (folder 100, file 2) and the printer's copy is the card's file.
    const std::filesystem::path kept = root_ / "root/sim/printer";
    std::string jobs;
    std::vector<std::filesystem::path> fetched;
    for (const auto& f : std::filesystem::directory_iterator(kept)) {
        const std::string name = f.path().filename().string();
        if (name.find("DREQUEST") != std::string::npos && read_file(f.path()).find("<startJob>") != std::string::npos) {
            jobs += read_file(f.path());
        }
        if (name.find(".JPG") != std::string::npos) fetched.push_back(f.path());
    }
    EXPECT_NE(jobs.find("<fileID>00190002</fileID>"), std::string::npos) << jobs;
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].filename().string().substr(4), "DSC00002.JPG");
    EXPECT_EQ(read_file(fetched[0]), read_file(root_ / "DSC00002.JPG"));
    // Every text the camera wrote (its requests and responses) is well-formed XML.
    if (have("xmllint")) { EXPECT_EQ(sh("xmllint --noout " + (kept / "*-D*.DPS").string()), 0); }
}

// A TV plugged into the HDMI jack while the job prints: the print screen mutes the picture
// plane, and at the end's confirmation it unmutes the plane and changes the screen only on the
// mode task's answer (event 4020), so the job still ends in the single image.
TEST_F(UsbPrint, APrintWithTheTvPluggedInMeanwhileEndsInTheSingleImage) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mmd", "cjpeg"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    make_card();
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 2\ntestcmd stgsrv setval,1,172,2\nwait 1\n"
                  "printer attach\nwait 5\n" +
                  key("ENTER", "2") + key("ENTER") + "hdmi plug varied:3\nwait 8\n"
                  "snapshot printed_hdmi.png\n" + key("ENTER", "2") + "wait 2\nsnapshot after_hdmi.png\n"
                  "printer detach\nwait 1\nhdmi unplug\nwait 1\nend\n"),
              0)
        << err();
    const std::vector<std::pair<int, int>> entered = this->entered();
    std::string seen;
    for (const auto& [type, state] : entered) seen += std::to_string(type) + ":" + std::to_string(state) + " ";
    size_t i = 0;
    for (int state : {7750, 7752, 7758, 7200}) {
        while (i < entered.size() && entered[i] != std::pair<int, int>{10, state}) ++i;
        ASSERT_LT(i, entered.size()) << "playback state " << state << " was not entered after the one before: " << seen;
    }
    // The plane was muted while printing and unmuted at the end, in this order.
    std::vector<uint32_t> mutes;
    for (const posix::BlogRecord& r : blog("event")) {
        const std::vector<uint8_t>& b = r.bytes;
        if (b.size() < 9 || (b[1] | b[2] << 8) != 136) continue;  // the mode task's records
        const uint32_t code = uint32_t(b[3]) | uint32_t(b[4]) << 8 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 24;
        if (code == 0x8600000b) mutes.push_back(uint32_t(b[7]) | uint32_t(b[8]) << 8);  // a picture-plane mute
    }
    ASSERT_GE(mutes.size(), 2u);
    EXPECT_EQ(mutes.front(), 0x1000u);
    EXPECT_EQ(mutes.back(), 0u);
}

}  // namespace
