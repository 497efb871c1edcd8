// A real Linux kernel on the camera's USB cable: `usb plug vm 0` puts the camera's USB device
// on 127.0.0.1 for QEMU's usb-redir device, and a virtual machine (Debian's kernel, a small
// busybox system in its initramfs, scripts/usb_vm.sh) enumerates it on its xHCI, mounts the
// card through usb-storage and reads it, as a computer does when a person plugs the cable in.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "main/tests/camera_run.h"

namespace {

// The machine's serial console: the guest's init runs each line as a shell command and
// answers "@@end STATUS" after its output.
class Guest {
public:
    // Starts the machine on the camera's port from its saved state (or boots it when `state`
    // is empty); false when its shell does not answer in time.
    bool boot(const std::string& initramfs, const std::string& state, int port, const std::string& log) {
        if (!start(initramfs, state, std::to_string(port), log, accel(initramfs))) return false;
        return state.empty() ? wait_ready(kReadySeconds) : wait_going_on(kReadySeconds);
    }
    // The machine booted once for the build folder and saved at its shell's first read
    // (scripts/usb_vm.sh state): a case's machine goes on from there in a second or so
    // instead of the 10 s and more of a boot by software emulation. The key holds what the
    // state holds: the script, the initramfs, the accelerator, QEMU and the kernels in /boot.
    static std::string saved_state(const std::string& initramfs) {
        const std::string script = camera_test_built(CAMERA_USB_VM_SCRIPT);
        std::vector<std::string> from = {script, initramfs};
        if (const char* path = std::getenv("PATH")) {
            std::istringstream folders(path);
            for (std::string folder; std::getline(folders, folder, ':');)
                if (!folder.empty() && ::access((folder + "/qemu-system-x86_64").c_str(), X_OK) == 0) {
                    from.push_back(folder + "/qemu-system-x86_64");
                    break;
                }
        }
        std::error_code error;
        std::vector<std::string> kernels;
        for (const auto& entry : std::filesystem::directory_iterator("/boot", error))
            if (entry.path().filename().string().rfind("vmlinuz-", 0) == 0) kernels.push_back(entry.path().string());
        std::sort(kernels.begin(), kernels.end());
        from.insert(from.end(), kernels.begin(), kernels.end());
        const std::string chosen = accel(initramfs);
        return camera_test_made("CAMERA_VM_ACCEL=" + chosen + " bash " + script + " state {out} " + initramfs, ".state", from);
    }
    // KVM where /dev/kvm is there and boots this kernel (a nested one may boot nothing),
    // else software emulation; CAMERA_VM_ACCEL chooses. A machine of its own, without USB,
    // finds out once for the build folder (scripts/usb_vm.sh accel), before a camera starts.
    static std::string accel(const std::string& initramfs) {
        static std::string chosen = std::getenv("CAMERA_VM_ACCEL") != nullptr ? std::getenv("CAMERA_VM_ACCEL") : "";
        if (!chosen.empty()) return chosen;
        const std::string script = camera_test_built(CAMERA_USB_VM_SCRIPT);
        const std::string told = camera_test_made("bash " + script + " accel {out} " + initramfs, ".txt", {script, initramfs});
        chosen = camera_test_read(told).rfind("kvm", 0) == 0 ? "kvm" : "tcg";
        return chosen;
    }
    ~Guest() { stop(); }

    // Runs `command` in the guest: its output in *out, its status (-1 when no answer came).
    int run(const std::string& command, std::string* out = nullptr, int seconds = 60) {
        const std::string line = command + "\n";
        if (to_ < 0 || ::write(to_, line.data(), line.size()) != ssize_t(line.size())) return -1;
        const size_t at = read_until("@@end ", seconds);
        if (at == std::string::npos) return -1;
        const size_t eol = read_until("\n", 5, at);
        if (eol == std::string::npos) return -1;
        if (out != nullptr) *out = text_.substr(0, at);
        const int status = std::atoi(text_.c_str() + at + 6);
        text_.erase(0, eol + 1);
        return status;
    }

    // The machine's end: asked to power off, then killed if it has not.
    void stop() {
        if (pid_ <= 0) return;
        if (to_ >= 0) {
            const std::string off = "poweroff -f\n";
            (void)!::write(to_, off.data(), off.size());
        }
        for (int i = 0; i < 100 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // real time: another process
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        close_pipes();
    }
    // The machine gone at once, as when its power is cut: the camera's end sees the host
    // vanish in the middle of whatever it was doing.
    void kill_now() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        close_pipes();
    }

private:
    static constexpr int kReadySeconds = 120;

    bool start(const std::string& initramfs, const std::string& state, const std::string& port, const std::string& log,
               const std::string& accel) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return false;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return false;
        }
        const pid_t parent = ::getpid();
        const std::string script = camera_test_built(CAMERA_USB_VM_SCRIPT);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) _exit(125);
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            std::FILE* err = std::freopen(log.c_str(), "a", stderr);
            if (err == nullptr) _exit(126);
            ::setenv("CAMERA_VM_ACCEL", accel.c_str(), 1);
            ::execl("/bin/bash", "bash", script.c_str(), "boot", port.c_str(), initramfs.c_str(), state.c_str(),
                    static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
        text_.clear();
        if (pid_ < 0) {
            close_pipes();
            return false;
        }
        return true;
    }
    bool wait_ready(int seconds) {
        const size_t at = read_until("guest: ready\n", seconds);
        if (at == std::string::npos) return false;
        text_.erase(0, at + 13);
        return true;
    }
    // The restored machine's shell reads the console from where it was saved. Until the state
    // is loaded, what the console is sent may be taken by the serial port the state then
    // replaces, so the first lines may lose their beginnings: empty lines are sent until one
    // is answered, then a marker command, whose answer ends everything before it.
    bool wait_going_on(int seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        const std::string empty = "\n";
        while (read_until("@@end ", 0) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until || ::waitpid(pid_, nullptr, WNOHANG) != 0) return false;
            if (::write(to_, empty.data(), empty.size()) != ssize_t(empty.size())) return false;
            (void)read_until_ms("@@end ", 200);
        }
        const std::string marker = "\necho guest: going on\n";
        if (::write(to_, marker.data(), marker.size()) != ssize_t(marker.size())) return false;
        const size_t at = read_until("guest: going on\n", seconds);
        if (at == std::string::npos) return false;
        const size_t end = read_until("@@end 0\n", 5, at);
        if (end == std::string::npos) return false;
        text_.erase(0, end + 8);
        return true;
    }
    void close_pipes() {
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) ::close(from_);
        to_ = from_ = -1;
    }
    // Reads the console until `needle` appears at or after `from`: its offset, or npos when
    // it did not within `seconds` or the machine ended. The console's line ends lose their CR.
    size_t read_until(const std::string& needle, int seconds, size_t from = 0) {
        return read_until_ms(needle, seconds * 1000, from);
    }
    size_t read_until_ms(const std::string& needle, int milliseconds, size_t from = 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            const size_t at = text_.find(needle, from);
            if (at != std::string::npos) return at;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || from_ < 0) return std::string::npos;
            pollfd p{from_, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::read(from_, chunk, sizeof chunk);
            if (n <= 0) return std::string::npos;
            for (ssize_t i = 0; i < n; ++i)
                if (chunk[i] != '\r') text_ += chunk[i];
        }
    }

    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
    std::string text_;
};

constexpr char kListening[] = "usb: the camera's USB device listens on 127.0.0.1:";

class UsbVm : public CameraRun {
protected:
    void SetUp() override {
        CameraRun::SetUp();
        for (const char* tool : {"qemu-system-x86_64", "mkfs.fat", "mcopy", "fsck.fat", "busybox", "lsusb"})
            if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
        std::filesystem::create_directories(root_ / "root/media");
        std::filesystem::create_directories(root_ / "host");
        // One initramfs for every case of the build folder: it depends on the script and the
        // probe alone, and so does its command's text, the key of the kept file.
        const std::string script = camera_test_built(CAMERA_USB_VM_SCRIPT);
        const std::string probe_source = camera_test_built(CAMERA_USB_VM_PROBE_SOURCE);
        if (!have("cc")) GTEST_SKIP() << "no C compiler for the guest's probe";
        const std::string probe = camera_test_made("cc -static -O1 -o {out} " + probe_source, "", {probe_source});
        ASSERT_FALSE(probe.empty());
        // The guest's program goes in as "usb_vm_probe" (the made file's name is the build's),
        // copied so in the making's own folder.
        initramfs_ = camera_test_made("cp " + probe + " usb_vm_probe && bash " + script + " initramfs {out} usb_vm_probe",
                                      ".gz", {script, probe});
        ASSERT_FALSE(initramfs_.empty());
        state_ = Guest::saved_state(initramfs_);
        ASSERT_FALSE(state_.empty()) << "the machine's state was not saved (scripts/usb_vm.sh state)";
    }
    void TearDown() override {
        guest_.stop();
        CameraRun::TearDown();
    }
    std::string image() { return (root_ / "root/media/card.img").string(); }
    const std::string& initramfs() const { return initramfs_; }

    // A FAT32 card of `sectors` with pictures' folders and files of patterned bytes.
    void make_card(int sectors) {
        ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " " + std::to_string(sectors) + " >/dev/null 2>&1"), 0);
        ASSERT_EQ(sh("mmd -i " + image() + " ::DCIM ::DCIM/100VXDCF ::MISC"), 0);
        const std::vector<std::pair<std::string, size_t>> files = {
            {"DCIM/100VXDCF/VXDC0001.JPG", 3 * 1000 * 1000 + 17}, {"DCIM/100VXDCF/VXDC0002.JPG", 512 * 1024},
            {"MISC/NOTE.TXT", 6}, {"EMPTY.DAT", 0}};
        for (const auto& [name, size] : files) {
            const std::string local = (root_ / "host" / "in.bin").string();
            {
                std::ofstream out(local, std::ios::binary);
                for (size_t i = 0; i < size; ++i) out.put(char((i * 131 + name.size() * 7 + i / 4096) & 0xFF));
            }
            ASSERT_EQ(sh("mcopy -i " + image() + " " + local + " ::" + name), 0);
        }
    }
    // The md5 of every file on the card as mtools reads it, by its path under the root.
    std::map<std::string, std::string> host_md5s() {
        std::map<std::string, std::string> sums;
        const std::string list = (root_ / "host" / "list.txt").string();
        EXPECT_EQ(sh("mdir -i " + image() + " -a -/ -b :: > " + list), 0);
        std::istringstream lines(read_file(list));
        for (std::string path; std::getline(lines, path);) {
            if (path.size() < 3 || path.back() == '/') continue;
            const std::string name = path.substr(3);  // "::/" off
            const std::string local = (root_ / "host" / "out.bin").string();
            if (sh("mcopy -n -o -i " + image() + " '::" + name + "' " + local) != 0) continue;
            std::string sum = read_file_md5(local);
            sums[name] = sum;
        }
        return sums;
    }
    std::string read_file_md5(const std::string& path) {
        const std::string out = (root_ / "host" / "md5.txt").string();
        if (sh("md5sum " + path + " > " + out) != 0) return "";
        return read_file(out).substr(0, 32);
    }
    // camera_main in real time with the card, its USB on the machine's socket (`while_plugged`
    // the lines before the camera waits for the host to go); the cable comes out once the
    // machine has gone, then the camera powers off.
    pid_t plug_vm(const std::string& connection, const std::string& while_plugged = "", const std::string& slot = "vx") {
        return spawn("insert card " + slot + " card.img\nwait mark \"App Changed\" 60\nsetting USB_CONNECTION " + connection +
                         "\nwait 1\nusb plug vm 0\n" + while_plugged +
                         "wait out \"usb: the host went away\" 600\nusb unplug\nwait 2\n" + power(),
                     "real");
    }
    // The port the camera listens on, from its output; -1 when it did not say within a minute.
    int camera_port() {
        for (int i = 0; i < 600; ++i) {
            const std::string told = read_file(root_ / "stdout.txt");
            const size_t at = told.find(kListening);
            if (at != std::string::npos) return std::atoi(told.c_str() + at + sizeof kListening - 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // real time: another process
        }
        return -1;
    }
    void boot_guest() {
        const int port = camera_port();
        ASSERT_GT(port, 0) << err();
        ASSERT_TRUE(guest_.boot(initramfs(), state_, port, (root_ / "qemu.txt").string())) << read_file(root_ / "qemu.txt");
    }
    // The guest's shell command; fails the case when it does not end with status 0.
    std::string in_guest(const std::string& command, int seconds = 60) {
        std::string out;
        EXPECT_EQ(guest_.run(command, &out, seconds), 0) << command << "\n" << out;
        return out;
    }
    static std::string upper(const std::string& name) {
        std::string u;
        for (char c : name) u += char(std::toupper(static_cast<unsigned char>(c)));
        return u;
    }
    // The md5 of every file under the guest's /mnt, by its upper-case path under it.
    std::map<std::string, std::string> guest_md5s() {
        const std::string listed = in_guest("(cd /mnt && find . -type f | sort | while read f; do md5sum \"$f\"; done)");
        std::map<std::string, std::string> sums;
        std::istringstream lines(listed);
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 36) sums[upper(line.substr(36))] = line.substr(0, 32);  // "SUM  ./PATH"
        return sums;
    }
    // The same as mtools reads the card, but for `left_out`.
    std::map<std::string, std::string> card_md5s(const std::string& left_out) {
        std::map<std::string, std::string> sums;
        for (const auto& [name, sum] : host_md5s())
            if (name != left_out) sums[upper(name)] = sum;
        return sums;
    }
    // The guest mounts the camera's FAT disk, reads every file's md5 (by its upper-case path)
    // and writes MISC/GUEST.TXT, unmounts it and goes.
    std::map<std::string, std::string> read_and_write_on_guest() {
        in_guest("mount -t vfat /dev/sda /mnt");
        const std::string mounts = in_guest("grep /mnt /proc/mounts");
        EXPECT_NE(mounts.find("/dev/sda /mnt vfat"), std::string::npos) << mounts;
        const std::map<std::string, std::string> seen = guest_md5s();
        EXPECT_GE(seen.size(), 4u);
        in_guest("echo written by the guest > /mnt/MISC/GUEST.TXT && umount /mnt");
        guest_.stop();
        return seen;
    }
    // The guest's file as mtools reads it from the card, and fsck.fat's word on the card.
    void expect_guest_file_on_a_clean_card() {
        const std::string got = (root_ / "host" / "guest.txt").string();
        ASSERT_EQ(sh("mcopy -n -i " + image() + " ::MISC/GUEST.TXT " + got), 0);
        EXPECT_EQ(read_file(got), "written by the guest\n");
        EXPECT_EQ(sh("fsck.fat -n " + image() + " >" + (root_ / "host" / "fsck.txt").string() + " 2>&1"), 0)
            << read_file(root_ / "host" / "fsck.txt");
    }
    // Waits until the guest's kernel has the camera's disk and has said so: the block device
    // is there from the partition scan on, a moment before the kernel's line of the attached
    // disk (on a busy host the case read the kernel's log in between).
    void wait_for_disk() {
        static const char kDisk[] = "test -b /dev/sda && dmesg | grep -q 'Attached SCSI removable disk'";
        std::string out;
        for (int i = 0; i < 300 && guest_.run(kDisk, &out) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // real time: another process
        ASSERT_EQ(guest_.run(kDisk, &out), 0) << in_guest("dmesg | tail -30");
    }

    Guest guest_;
    std::string initramfs_;
    std::string state_;
};

// What the guest's kernel and lsusb say of the camera's mass-storage device.
struct Expected {
    const char* where;
    const char* text;
};
const Expected kMassStorageSeen[] = {
    {"dmesg", "new high-speed USB device number"},
    {"dmesg", "New USB device found, idVendor=5149, idProduct=0001, bcdDevice= 1.00"},
    {"dmesg", "Manufacturer: QIRU"},
    {"dmesg", "SerialNumber: 000000000001"},
    {"dmesg", "usb-storage 1-1:1.0: USB Mass Storage device detected"},
    {"dmesg", "Direct-Access     CAMERA   Mass Storage     1.00"},
    {"dmesg", "Attached SCSI removable disk"},
    {"lsusb", "bcdUSB               2.00"},
    {"lsusb", "bMaxPacketSize0        64"},
    {"lsusb", "bNumConfigurations      1"},
    {"lsusb", "bConfigurationValue     1"},
    {"lsusb", "Self Powered"},
    {"lsusb", "bNumEndpoints           2"},
    {"lsusb", "bInterfaceClass         8"},
    {"lsusb", "bInterfaceSubClass      6"},
    {"lsusb", "bInterfaceProtocol     80"},
    {"lsusb", "bEndpointAddress     0x81  EP 1 IN"},
    {"lsusb", "bEndpointAddress     0x02  EP 2 OUT"},
    {"lsusb", "wMaxPacketSize     0x0200  1x 512 bytes"},
};

TEST_F(UsbVm, MassStorageEnumeratesMountsAndReadsTheCard) {
    make_card(262144);  // 128 MiB
    // The screen once the guest has configured the camera, and after the cable is out.
    const pid_t camera = plug_vm("1", "wait out \"usb: the host set configuration 1\" 600\nwait 3\nsnapshot vm.png\n");
    boot_guest();
    wait_for_disk();
    const std::string dmesg = in_guest("dmesg");
    const std::string lsusb = in_guest("lsusb -v -d 5149:0001");
    for (const Expected& e : kMassStorageSeen)
        EXPECT_NE((std::string(e.where) == "dmesg" ? dmesg : lsusb).find(e.text), std::string::npos)
            << e.where << " lacks \"" << e.text << "\"\n" << (std::string(e.where) == "dmesg" ? dmesg : lsusb);
    // The product string is the camera's model name.
    EXPECT_NE(dmesg.find("Product: "), std::string::npos);

    const std::map<std::string, std::string> seen = read_and_write_on_guest();
    EXPECT_EQ(wait_for(camera, 120), 0) << err();
    // Every file the guest read, as mtools reads the card (the camera's own files of its start
    // are there beside the card's), and the guest's file on the card.
    EXPECT_EQ(seen, card_md5s("MISC/GUEST.TXT"));
    expect_guest_file_on_a_clean_card();
    const std::string told = read_file(root_ / "stdout.txt");
    EXPECT_NE(told.find("usb: the host set configuration 1"), std::string::npos) << told;

    // The camera's screen shows the connection as it does on the PC that lives in the process
    // (`usb plug`): the same picture.
    const std::string on_vm = read_file(root_ / "root/vm.png");
    ASSERT_FALSE(on_vm.empty());
    std::filesystem::rename(root_ / "root", root_ / "vm-root");
    std::filesystem::create_directories(root_ / "root/media");
    make_card(262144);
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"App Changed\" 60\nsetting USB_CONNECTION 1\nwait 1\nusb plug\n"
                  "wait 3\nsnapshot plain.png\nusb unplug\nwait 2\n" + power(), 120),
              0) << err();
    EXPECT_EQ(on_vm, read_file(root_ / "root/plain.png")) << "the screens differ: vm-root/vm.png and root/plain.png";
}

// The cable out in the middle of the guest's read: the camera takes its card back, powers
// off cleanly, and the card is as it was.
TEST_F(UsbVm, AHostGoneDuringAReadLeavesTheCameraAndCardSound) {
    make_card(262144);
    const pid_t camera = plug_vm("1");
    boot_guest();
    wait_for_disk();
    in_guest("mount -t vfat -o ro /dev/sda /mnt");
    in_guest("(while true; do cat /mnt/DCIM/100VXDCF/VXDC0001.JPG > /dev/null; echo 3 > /proc/sys/vm/drop_caches; done) "
             "</dev/null >/dev/null 2>&1 &");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // real time: the reads under way
    guest_.kill_now();
    EXPECT_EQ(wait_for(camera, 120), 0) << err();
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >" + (root_ / "host" / "fsck.txt").string() + " 2>&1"), 0)
        << read_file(root_ / "host" / "fsck.txt");
    const std::string told = read_file(root_ / "stdout.txt");
    EXPECT_NE(told.find("usb: the host went away"), std::string::npos) << told;
}

// The still-image class: the guest's gphoto2 finds the camera on its USB (not PTP/IP), lists
// and fetches the card's pictures byte for byte, and hears the card leave and come back.
TEST_F(UsbVm, StillImageClassServesGphotoOnTheGuest) {
    if (!have("gphoto2")) GTEST_SKIP() << "gphoto2 is not installed (scripts/setup.sh)";
    make_card(262144);
    // `lsusb -v` asks for the device's status, which the camera's output says: the first is
    // the descriptors' check, the second and third come just before gphoto2 waits for
    // events, and the card goes out during the first wait and comes back during the second.
    const std::string asked = "wait out \"usb: the host asked for the device's status\" 600\n";
    const pid_t camera = plug_vm("2", asked + asked + "wait 4\nremove card vx\n" + asked + "wait 4\ninsert card vx card.img\n");
    boot_guest();
    std::string out;
    for (int i = 0; i < 300 && guest_.run("test -e /sys/bus/usb/devices/1-1/bConfigurationValue", &out) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // real time: another process
    out = in_guest("gphoto2 --auto-detect");
    EXPECT_NE(out.find("USB PTP Class Camera"), std::string::npos) << out;
    EXPECT_EQ(out.find("ptpip"), std::string::npos) << out;
    const std::string lsusb = in_guest("lsusb -v -d 5149:0002");
    for (const char* text : {"bInterfaceClass         6", "bInterfaceSubClass      1", "bInterfaceProtocol      1",
                             "bNumEndpoints           3", "bEndpointAddress     0x83  EP 3 IN", "Transfer Type            Interrupt"})
        EXPECT_NE(lsusb.find(text), std::string::npos) << text << "\n" << lsusb;
    const std::string listed = in_guest("gphoto2 --list-files");
    EXPECT_NE(listed.find("VXDC0001.JPG"), std::string::npos) << listed;
    EXPECT_NE(listed.find("VXDC0002.JPG"), std::string::npos) << listed;
    const std::string sums = in_guest("mkdir -p /tmp/got && (cd /tmp/got && gphoto2 --get-all-files >/dev/null) && md5sum /tmp/got/*");
    std::map<std::string, std::string> host = host_md5s();
    for (const char* name : {"VXDC0001.JPG", "VXDC0002.JPG"}) {
        const std::string sum = host["DCIM/100VXDCF/" + std::string(name)];
        ASSERT_FALSE(sum.empty()) << name;
        EXPECT_NE(sums.find(sum + "  /tmp/got/" + name), std::string::npos) << name << "\n" << sums;
    }
    const std::string told = read_file(root_ / "stdout.txt");
    int asks = 0;
    for (size_t at = told.find("device's status"); at != std::string::npos; at = told.find("device's status", at + 1)) ++asks;
    ASSERT_EQ(asks, 1) << "the scenario pulls the card at the wrong step\n" << told;
    // The card's removal and its return reach gphoto2 on the interrupt endpoint. The second
    // gphoto2 starts with the card out: its storage list is answered at once (no storage),
    // and it waits for the card, which comes 4 s after it asked for the device's status. The
    // first gphoto2 ends at the removal's event, which comes 4 s after its own ask.
    const std::string removed = in_guest("lsusb -v -d 5149:0002 >/dev/null 2>&1; gphoto2 --wait-event=StoreRemoved 2>&1", 90);
    EXPECT_NE(removed.find("StoreRemoved, Param1 00010001"), std::string::npos) << removed;
    const auto waited = std::chrono::steady_clock::now();
    const std::string added = in_guest("lsusb -v -d 5149:0002 >/dev/null 2>&1; gphoto2 --wait-event=StoreAdded 2>&1", 90);
    EXPECT_NE(added.find("StoreAdded, Param1 00010001"), std::string::npos) << added;
    // Well short of a host's 20 s port timeout on an unanswered read.
    EXPECT_LT(std::chrono::steady_clock::now() - waited, std::chrono::seconds(camera_test_seconds(15))) << added;
    const std::string again = in_guest("gphoto2 --list-files");
    EXPECT_NE(again.find("VXDC0002.JPG"), std::string::npos) << again;
    guest_.stop();
    EXPECT_EQ(wait_for(camera, 120), 0) << err();
}

// What a careless or hostile host sends (usb_vm_probe in the guest, on the interface it takes
// from usb-storage): the camera answers each as the mass-storage class says and goes on, and
// usb-storage, given the interface back, reads the card as before.
const char* const kProbeAnswers[] = {
    "max-lun: 1 0",                       // one unit, number 0
    "max-lun-value-1: -32",               // wValue must be 0: stalled
    "max-lun-length-0: 0",                // no data stage asked: nothing sent
    "reset-length-1: -32",                // the reset has no data stage: stalled
    "reset-value-1: -32",
    "class-request-0xfc: -32",            // no such class request
    "vendor-request: -32",                // the function has no vendor requests
    "descriptor-type-9: -32",             // no such descriptor
    "string-99: -32",
    "after-control: csw 0 residue 0 tag ok",
    "cbw-30: sent 30 in -32 out -32 recovery 0",  // a CBW of 30 bytes: both halted until the reset recovery
    "after-cbw-30: csw 0 residue 0 tag ok",
    "cbw-32: sent 32 in -32 out -32 recovery 0",
    "after-cbw-32: csw 0 residue 0 tag ok",
    "reset-mid-read: sent 31 got 512 recovery 0",  // the reset recovery in a read's data phase
    "after-reset: csw 0 residue 0 tag ok",
    "read-after-reset: data 512",
    "read-after-reset: csw 0 residue 0 tag ok",
    "unknown-opcode: data stalled",       // bulk-in halted, cleared by the host
    "unknown-opcode: csw 1 residue 512 tag ok",
    "sense: 18 key 5 asc 0x20",           // illegal request, invalid command operation code
    "inquiry-out: csw 2 residue 36 tag ok",  // the host sends where the camera sends: phase error
    "recovery: 0",
    "inquiry: data 36",
    "inquiry: csw 0 residue 0 tag ok",
};

TEST_F(UsbVm, BadRequestsFromTheHostGetTheClassAnswersAndTheCameraGoesOn) {
    make_card(262144);
    const pid_t camera = plug_vm("1");
    boot_guest();
    wait_for_disk();
    const std::string bus = in_guest("cat /sys/bus/usb/devices/1-1/busnum");
    const std::string device = in_guest("cat /sys/bus/usb/devices/1-1/devnum");
    const std::string answers = in_guest("usb_vm_probe " + std::to_string(std::atoi(bus.c_str())) + " " +
                                         std::to_string(std::atoi(device.c_str())));
    for (const char* line : kProbeAnswers)
        EXPECT_NE(answers.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << answers;
    // usb-storage has the interface again and reads the card.
    std::string out;
    for (int i = 0; i < 40 && guest_.run("mount -t vfat -o ro /dev/sda /mnt", &out) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // real time: another process
    const std::string sum = in_guest("md5sum /mnt/DCIM/100VXDCF/VXDC0002.JPG && umount /mnt");
    guest_.stop();
    EXPECT_EQ(wait_for(camera, 120), 0) << err();
    const std::map<std::string, std::string> host = host_md5s();
    ASSERT_TRUE(host.count("DCIM/100VXDCF/VXDC0002.JPG"));
    EXPECT_EQ(sum.substr(0, 32), host.at("DCIM/100VXDCF/VXDC0002.JPG")) << sum;
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
}

// A card above 32 GiB, formatted exFAT by a computer (a sparse 40 GiB image): the guest
// mounts it as exFAT through the camera, reads its picture byte for byte and writes a file
// that is on the card after the cable, the card clean for fsck.exfat.
TEST_F(UsbVm, AnExfatCardAbove32GiBMountsAsExfatOnTheGuest) {
    if (!have("mkfs.exfat") || !have("fsck.exfat")) GTEST_SKIP() << "exfatprogs is not installed";
    const std::string cardimg = camera_test_built(CARDIMG_PATH);
    // In either slot: an SD card alone is the medium with detection watching both slots.
    for (const std::string slot : {"vx", "sd"}) {
        SCOPED_TRACE(slot);
        std::filesystem::remove_all(root_ / "root");
        std::filesystem::create_directories(root_ / "root/media");
        if (slot == "sd") {
            std::filesystem::create_directories(root_ / "root/nv");
            std::ofstream(root_ / "root/nv/bkup.txt") << "01031000 03\n";
            std::ofstream(image() + ".profile") << "kind sd\n";
        }
        ASSERT_EQ(sh("truncate -s 40G " + image() + " && mkfs.exfat " + image() + " >/dev/null"), 0);
        const std::string picture = (root_ / "host" / "picture.jpg").string();
        {
            std::ofstream out(picture, std::ios::binary);
            for (int i = 0; i < 700 * 1000; ++i) out.put(char((i * 37 + i / 1000) & 0xFF));
        }
        ASSERT_EQ(sh(cardimg + " mkdir " + image() + " /DCIM && " + cardimg + " mkdir " + image() + " /DCIM/100VXDCF && " +
                     cardimg + " put " + image() + " " + picture + " /DCIM/100VXDCF/VXDC0001.JPG"),
                  0);
        std::filesystem::remove(root_ / "stdout.txt");  // the last row's port is not this camera's
        const pid_t camera = plug_vm("1", "", slot);
        boot_guest();
        wait_for_disk();
        in_guest("mount -t exfat /dev/sda /mnt");
        const std::string mounts = in_guest("grep /mnt /proc/mounts");
        EXPECT_NE(mounts.find("/dev/sda /mnt exfat"), std::string::npos) << mounts;
        const std::string sum = in_guest("md5sum /mnt/DCIM/100VXDCF/VXDC0001.JPG");
        EXPECT_EQ(sum.substr(0, 32), read_file_md5(picture)) << sum;
        in_guest("echo written by the guest > /mnt/GUEST.TXT && umount /mnt");
        guest_.stop();
        EXPECT_EQ(wait_for(camera, 120), 0) << err();
        const std::string got = (root_ / "host" / "guest.txt").string();
        std::filesystem::remove(got);
        ASSERT_EQ(sh(cardimg + " get " + image() + " /GUEST.TXT " + got), 0);
        EXPECT_EQ(read_file(got), "written by the guest\n");
        EXPECT_EQ(sh("fsck.exfat -n " + image() + " >" + (root_ / "host" / "fsck.txt").string() + " 2>&1"), 0)
            << read_file(root_ / "host" / "fsck.txt");
    }
}

// A card in the SD slot alone, with detection watching both slots on a body without the media
// switch (setting 169 stays at the first slot): the SD card is the camera's medium and the
// drive it lends the guest. Before, the unit took the empty Vexa slot's state and the cable
// lent no drive.
TEST_F(UsbVm, ACardInTheSdSlotMountsOnTheGuestAndReadsAsMtoolsReadsIt) {
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "01031000 03\n";
    make_card(8 * 1024 * 1024);  // 8 GiB (mkfs.fat counts KiB), sparse
    std::ofstream(image() + ".profile") << "kind sd\n";
    const pid_t camera = plug_vm("1", "", "sd");
    boot_guest();
    wait_for_disk();
    const std::map<std::string, std::string> seen = read_and_write_on_guest();
    EXPECT_EQ(wait_for(camera, 120), 0) << err();
    EXPECT_EQ(read_file(root_ / "stdout.txt").find("the camera lent no drive"), std::string::npos);
    EXPECT_EQ(seen, card_md5s("MISC/GUEST.TXT"));
    expect_guest_file_on_a_clean_card();
}

}  // namespace
