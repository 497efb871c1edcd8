// A PC on the camera's USB jack reads the card's pictures over PTP: `usb plug ptpip PORT`
// bridges the still-image class to PTP/IP on the loopback, and gphoto2, a picture-transfer
// program we did not write, lists, fetches and compares them.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "main/tests/camera_run.h"

namespace {

// gphoto2 opens the event connection on the standard PTP/IP port whatever the command
// port, so the bridge listens there.
constexpr int kPtpIpPort = 15740;

// The port is the machine's, not the checkout's: runs of this case in other checkouts take
// it in turn. The turn is an abstract socket name, held while the object lives and given
// back by the kernel however the process ends; nothing is left on disk.
class PortTurn {
public:
    explicit PortTurn(int port) {
        const std::string name = "camera-ptpip-turn-" + std::to_string(port);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path + 1, name.data(), name.size());
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        for (int i = 0; i < 1200 && !held_; ++i) {  // up to two minutes of real time
            fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            held_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), length) == 0;
            if (held_) break;
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // real time: another process
        }
    }
    ~PortTurn() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

class UsbPtp : public CameraRun {
protected:
    std::string image() { return (root_ / "root/media/card.img").string(); }
    std::string gphoto(const std::string& args) {
        return "cd " + (root_ / "got").string() + " && gphoto2 --port ptpip:127.0.0.1:" + std::to_string(kPtpIpPort) +
               " --camera 'PTP/IP Camera' " + args;
    }
    // Runs gphoto2 with its output in `out`; the first call waits for the bridge to answer.
    int gp(const std::string& args, std::string* out = nullptr) {
        const std::string file = (root_ / "gphoto.txt").string();
        int rc = sh(gphoto(args) + " >" + file + " 2>&1");
        if (out != nullptr) *out = read_file(file);
        return rc;
    }
    // An empty FAT32 card of `sectors` with the start folder, and the folder gphoto2 saves in.
    void make_card(int sectors) {
        std::filesystem::create_directories(root_ / "root/media");
        std::filesystem::create_directories(root_ / "got");
        ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " " + std::to_string(sectors) + " >/dev/null 2>&1"), 0);
        ASSERT_EQ(sh("mmd -i " + image() + " ::DCIM ::DCIM/100VXDCF"), 0);
    }
    // camera_main in real time on the card, plugged in as a PTP/IP camera for ten minutes.
    pid_t plug_ptpip() {
        return spawn("insert card vx card.img\nwait mark \"App Changed\" 60\nsetting USB_CONNECTION 2\nwait 1\nusb plug ptpip " +
                         std::to_string(kPtpIpPort) + "\nwait 600\n",
                     "real");
    }
    // A PPM of `w` x `h` pixels whose i-th byte is byte(i).
    void write_ppm(const std::string& path, int w, int h, const std::function<uint8_t(int)>& byte) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "P6\n%d %d\n255\n", w, h);
        for (int i = 0; i < w * h * 3; ++i) std::fputc(byte(i), f);
        std::fclose(f);
    }
    // The bridge needs its port: a run of these cases in another checkout may hold it, and
    // another program may. Held until the case ends.
    void take_port() {
        turn_ = std::make_unique<PortTurn>(kPtpIpPort);
        ASSERT_TRUE(turn_->held()) << "another checkout's run kept 127.0.0.1:" << kPtpIpPort << " for two minutes";
        bool free = camera_test_port_free(kPtpIpPort);
        for (int i = 0; i < 100 && !free; ++i) {  // the other run's camera may still be closing it
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // real time: another process
            free = camera_test_port_free(kPtpIpPort);
        }
        ASSERT_TRUE(free) << "127.0.0.1:" << kPtpIpPort << " is taken";
    }
    // The first gphoto2 run that gets through, once the camera's bridge listens.
    int gp_first(const std::string& args, std::string* out) {
        int rc = 1;
        for (int i = 0; i < 300 && rc != 0; ++i) {
            rc = gp(args, out);
            if (rc != 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));  // real time: another process
        }
        return rc;
    }
    // What the camera's endpoints moved for each closed PTP/IP connection, in order: the
    // bytes of bulk-in and of interrupt-in.
    std::vector<std::pair<uint64_t, uint64_t>> connections() {
        const std::string told = read_file((root_ / "stdout.txt").string());
        const std::string key = "ptpip: connection closed; the camera's bulk-in moved ";
        const std::string events = "its interrupt-in ";
        std::vector<std::pair<uint64_t, uint64_t>> out;
        for (size_t at = told.find(key); at != std::string::npos; at = told.find(key, at + key.size())) {
            const size_t e = told.find(events, at);
            if (e == std::string::npos) break;
            out.emplace_back(std::strtoull(told.c_str() + at + key.size(), nullptr, 10),
                             std::strtoull(told.c_str() + e + events.size(), nullptr, 10));
        }
        return out;
    }
    // Ends the camera once the bridge has told of `told` closed connections. It tells of one
    // only after gphoto2 has gone and the connection's pumps have stopped, a moment after
    // gphoto2's run returns: a camera ended at once takes the last connection's line with it.
    int end_after_told(pid_t pid, size_t told) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(camera_test_seconds(60));
        while (connections().size() < told && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: another process
        ::kill(pid, SIGTERM);
        return wait_for(pid, 60);
    }

private:
    std::unique_ptr<PortTurn> turn_;
};

TEST_F(UsbPtp, APcListsFetchesAndComparesTheStartFoldersPictures) {
    for (const char* tool : {"gphoto2", "mkfs.fat", "mcopy", "mmd", "cjpeg", "djpeg", "exiftool"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing (scripts/setup.sh installs it)";
    }
    make_card(262144);
    if (HasFatalFailure()) return;
    // One picture with an Exif thumbnail, copied as 147 files, and three files that are no JPEG.
    const std::string base = (root_ / "pic").string();
    {
        std::FILE* f = std::fopen((base + ".ppm").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "P6\n640 480\n255\n");
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) std::fputc(x % 256, f), std::fputc(y % 256, f), std::fputc((x + y) % 256, f);
        std::fclose(f);
    }
    ASSERT_EQ(sh("cjpeg -quality 85 " + base + ".ppm >" + base + ".jpg && djpeg -scale 1/8 " + base + ".jpg | cjpeg >" +
                 base + "-thumb.jpg"),
              0);
    ASSERT_EQ(sh("exiftool -q -overwrite_original -Make=Qiru -DateTimeOriginal='2026:12:01 10:00:00' '-ThumbnailImage<=" +
                 base + "-thumb.jpg' " + base + ".jpg"),
              0);
    std::string files;
    for (int n = 1; n <= 147; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "DSC%05d.JPG", n);
        std::filesystem::copy_file(base + ".jpg", root_ / name);
        files += " " + (root_ / name).string();
    }
    for (const char* other : {"DSC00148.WAV", "DSC00149.AVI", "DSC00150.THM"}) {
        std::ofstream(root_ / other) << "not a picture";
        files += " " + (root_ / other).string();
    }
    ASSERT_EQ(sh("mcopy -i " + image() + files + " ::DCIM/100VXDCF/"), 0);
    take_port();
    if (HasFatalFailure()) return;

    pid_t pid = plug_ptpip();
    std::string summary;
    ASSERT_EQ(gp_first("--summary", &summary), 0) << summary << err();
    EXPECT_NE(summary.find("Manufacturer: Qiru Corporation"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Model: Qiru Digital Still Camera"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Removable RAM (memory card)"), std::string::npos) << summary;

    std::string list;
    ASSERT_EQ(gp("--list-files", &list), 0) << list;
    EXPECT_NE(list.find("There are 147 files in folder '/store_00010001'"), std::string::npos) << list;
    EXPECT_EQ(list.find(".WAV"), std::string::npos);
    EXPECT_EQ(list.find(".AVI"), std::string::npos);

    // Every file byte for byte as mtools reads it from the card.
    std::string got;
    ASSERT_EQ(gp("--get-all-files", &got), 0) << got;
    std::filesystem::create_directories(root_ / "card");
    ASSERT_EQ(sh("mcopy -n -i " + image() + " '::DCIM/100VXDCF/*.JPG' " + (root_ / "card").string() + "/"), 0);
    int same = 0;
    for (const auto& f : std::filesystem::directory_iterator(root_ / "card")) {
        const std::filesystem::path mine = root_ / "got" / f.path().filename();
        if (std::filesystem::exists(mine) && sh("cmp -s " + f.path().string() + " " + mine.string()) == 0) ++same;
    }
    EXPECT_EQ(same, 147) << got;

    // The thumbnail as exiftool extracts it.
    std::string thumb;
    ASSERT_EQ(gp("--get-thumbnail 5", &thumb), 0) << thumb;
    ASSERT_EQ(sh("exiftool -b -ThumbnailImage " + (root_ / "card/DSC00005.JPG").string() + " >" +
                 (root_ / "thumb-exiftool.jpg").string()),
              0);
    ASSERT_EQ(sh("cmp -s " + (root_ / "thumb-exiftool.jpg").string() + " " + (root_ / "got/thumb_DSC00005.jpg").string()), 0)
        << thumb;

    // The pictures crossed corehub_drv's still-image function: for each of the PC's
    // connections (the four runs of gphoto2) the bridge tells what the camera's endpoints
    // moved, and the download of all files moved at least the 147 pictures through bulk-in.
    EXPECT_EQ(end_after_told(pid, 4), 0);
    uint64_t most = 0;
    for (const auto& c : connections()) most = std::max(most, c.first);
    EXPECT_GE(connections().size(), 4u) << err();
    EXPECT_GE(most, 147 * uint64_t(std::filesystem::file_size(base + ".jpg")));
}

// A picture of some megabytes: gphoto2 asks for it in partial reads of 1 MiB, each of which
// crosses the still-image function in many half buffers and leaves the bridge gathered into
// large Data packets; what arrives is the card's file byte for byte.
TEST_F(UsbPtp, APictureOfSomeMegabytesArrivesByteForByte) {
    for (const char* tool : {"gphoto2", "mkfs.fat", "mcopy", "mmd", "cjpeg"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing (scripts/setup.sh installs it)";
    }
    make_card(65536);
    if (HasFatalFailure()) return;
    // Noise compresses badly: 1280 x 1200 pixels at quality 100 make about 3 MB.
    const std::string base = (root_ / "big").string();
    uint32_t x = 12345;
    write_ppm(base + ".ppm", 1280, 1200, [&x](int) {
        x = x * 1103515245u + 12345u;
        return uint8_t(x >> 24);
    });
    if (HasFatalFailure()) return;
    const std::string picture = (root_ / "DSC00001.JPG").string();
    ASSERT_EQ(sh("cjpeg -quality 100 " + base + ".ppm >" + picture + " && mcopy -i " + image() + " " + picture +
                 " ::DCIM/100VXDCF/"),
              0);
    ASSERT_GT(std::filesystem::file_size(picture), 2u * 1024 * 1024);
    take_port();
    if (HasFatalFailure()) return;

    pid_t pid = plug_ptpip();
    std::string got;
    ASSERT_EQ(gp_first("--get-file 1", &got), 0) << got << err();
    EXPECT_EQ(sh("cmp " + picture + " " + (root_ / "got/DSC00001.JPG").string()), 0) << got;
    ::kill(pid, SIGTERM);
    EXPECT_EQ(wait_for(pid, 60), 0);
}

// The cable plugged, pulled and plugged again 10 s later, three times for mass storage and
// three times for PTP/IP: each pull marks the camera's application change, which the
// recording screen it comes back to must end, or the next cable waits in the event
// manager's latch and the camera starts no USB function for it. The computer holds the card
// while a mass-storage cable is in: the camera lets it go (its AV index files closed) and
// mounts and loads it again after the pull. A shot after the last pull reaches the card
// and its index.
TEST_F(UsbPtp, TheCableIsPluggedAndPulledThreeTimesForEachFunctionAndShootingGoesOn) {
    for (const char* tool : {"mkfs.fat", "mmd", "mdir", "mcopy"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing (scripts/setup.sh installs it)";
    }
    make_card(65536);
    if (HasFatalFailure()) return;
    const int port = camera_test_free_port();
    std::string scenario = "insert card vx card.img\nwait mark \"App Start Comp.\" 30\nwait 2\n";
    for (int i = 0; i < 3; ++i) scenario += "usb plug\nwait 5\nusb unplug\nwait 10\n";
    // The setting reaches the settings store through the application a moment later: the
    // next cable must find it there.
    scenario += "setting USB_CONNECTION 2\nwait 1\n";
    for (int i = 0; i < 3; ++i) scenario += "usb plug ptpip " + std::to_string(port) + "\nwait 5\nusb unplug\nwait 10\n";
    scenario += key("S2", "5", "") + "end\n";
    ASSERT_EQ(run(scenario, 180), 0) << err();
    std::string listed;
    ASSERT_EQ(sh("mdir -/ -b -i " + image() + " ::DCIM >" + (root_ / "dir.txt").string() + " 2>&1"), 0);
    listed = read_file(root_ / "dir.txt");
    EXPECT_NE(listed.find("DSC00001.JPG"), std::string::npos) << listed;
    // The camera took the card back after each cable: the still is registered in the card's
    // AV index (one content in its property file).
    const std::string property = (root_ / "AVIN0001.INP").string();
    ASSERT_EQ(sh("mcopy -n -i " + image() + " ::AVF_INFO/AVIN0001.INP " + property + " >/dev/null 2>&1"), 0);
    ASSERT_EQ(sh(camera_test_built(AVIDX_PATH) + " dump " + property + " >" + (root_ / "dump.txt").string() + " 2>&1"), 0);
    const std::string dumped = read_file(root_ / "dump.txt");
    size_t contents = 0;
    for (size_t at = dumped.find(" kind=17 "); at != std::string::npos; at = dumped.find(" kind=17 ", at + 1)) ++contents;
    EXPECT_EQ(contents, 1u) << dumped;
}

// A card pulled while the PC is connected and put back again: the PC's listing loses the
// card's storage and then shows the card again, the cable plugged throughout. The scenario
// follows the PC: it pulls the card when the first listing's connection has closed, and
// puts it back when the next one has.
TEST_F(UsbPtp, ACardPulledAndPutBackIsListedAgainWithoutReplugging) {
    for (const char* tool : {"gphoto2", "mkfs.fat", "mcopy", "mmd", "cjpeg"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing (scripts/setup.sh installs it)";
    }
    make_card(65536);
    if (HasFatalFailure()) return;
    const std::string base = (root_ / "pic").string();
    write_ppm(base + ".ppm", 64, 48, [](int i) { return uint8_t((i * 7) % 256); });
    if (HasFatalFailure()) return;
    std::string files;
    for (int n = 1; n <= 3; ++n) {
        const std::string name = (root_ / ("DSC0000" + std::to_string(n) + ".JPG")).string();
        ASSERT_EQ(sh("cjpeg -quality " + std::to_string(70 + n) + " " + base + ".ppm >" + name), 0);
        files += " " + name;
    }
    ASSERT_EQ(sh("mcopy -i " + image() + files + " ::DCIM/100VXDCF/"), 0);
    take_port();
    if (HasFatalFailure()) return;

    const std::string scenario = "insert card vx card.img\nwait mark \"App Changed\" 60\n"
                                 "setting USB_CONNECTION 2\nwait 1\nusb plug ptpip " +
                                 std::to_string(kPtpIpPort) +
                                 "\nwait out \"ptpip: connection closed\" 120\nremove card vx\nwait 2\n"
                                 "wait out \"ptpip: connection closed\" 120\ninsert card vx card.img\nwait 600\n";
    pid_t pid = spawn(scenario, "real");
    std::string list;
    ASSERT_EQ(gp_first("--list-files", &list), 0) << list << err();
    EXPECT_NE(list.find("There are 3 files in folder '/store_00010001'"), std::string::npos) << list;

    // Pulled: the storage is gone (StoreRemoved), the PC finds nothing to list.
    std::this_thread::sleep_for(std::chrono::seconds(2));  // real time: the scenario pulls the card
    EXPECT_NE(gp("--list-files", &list), 0) << list;
    EXPECT_EQ(list.find("DSC00001.JPG"), std::string::npos) << list;

    // Put back: offered again (StoreAdded) and listed, without a new plug of the cable.
    bool listed = false;
    size_t runs = 2;  // the runs of gphoto2 so far, one connection each
    for (int i = 0; i < 100 && !listed; ++i, ++runs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // real time: another process
        listed = gp("--list-files", &list) == 0 && list.find("There are 3 files in folder '/store_00010001'") != std::string::npos;
    }
    EXPECT_TRUE(listed) << list;
    ASSERT_EQ(gp("--get-file 2", &list), 0) << list;
    EXPECT_EQ(sh("cmp -s " + (root_ / "DSC00002.JPG").string() + " " + (root_ / "got/DSC00002.JPG").string()), 0);

    EXPECT_EQ(end_after_told(pid, runs + 1), 0);
    // The two card changes reached the PC as one 16-byte event each (StoreRemoved, then
    // StoreAdded) on the function's interrupt-in, each read by the connection after it.
    uint64_t events = 0;
    for (const auto& c : connections()) events += c.second;
    EXPECT_EQ(events, 32u) << err();
}

}  // namespace
