/*
 * Stands in for the devices and programs an updater works with: loop devices, mounts, flash
 * partitions and the commands that reset the camera. A loop goes through its ioctls to be bound to
 * an image file, then through attach, which unpacks that image into a folder, and back through
 * release before it can be unbound. The loop states and the records of program runs are shared
 * under one mutex. install must run first: it clears that state, registers the handlers and seeds
 * the media.
 */
#include "sim/updater/updater_sim.h"

#include <linux/loop.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/hw/hw.h"
#include "platform/posix/posix.h"
#include "platform/sys/process_end.h"
#include "platform/sys/sys.h"
#include "platform/updsup/updsup.h"

namespace sim::updater {

namespace {

constexpr int kLoopCount = 8;
constexpr int kResetStatus = 4;

// A loop is free, bound to an image, or bound and mounted. The busy mark stands apart from these:
// it makes the loop look taken without an image.
struct LoopState {
    bool busy = false;     // bound by someone else (set_loop_busy)
    std::string image;     // host path of the bound image, empty when free
    std::string name;      // the status record's file name
    bool mounted = false;
};

// Guards the variables below it. It is not held while an image is unpacked or a folder removed.
sys::Mutex s_mutex;
LoopState s_loops[kLoopCount];
std::vector<std::string> s_power_requests;
bool s_reset_ends_run = true;
int s_fatal_error_runs = 0;

std::string loop_folder(int n) { return sys::root() + "/sim/loop/loop" + std::to_string(n); }

// ---- loop devices ----------------------------------------------------------------------------------

class LoopFile : public posix::File {
public:
    // Keeps only the loop's number: the state is in s_loops, so every open file of one device sees
    // the same binding.
    explicit LoopFile(int n) : n_(n) {}
    // Returns 0 or a negative errno value.
    int ioctl(unsigned long request, void* argument) override {
        std::lock_guard<sys::Mutex> guard(s_mutex);
        LoopState& loop = s_loops[n_];
        switch (request) {
            case LOOP_GET_STATUS64: {
                // ENXIO marks a free loop. One set busy answers with success and an empty name, so
                // a search for a free loop passes it by.
                if (!loop.busy && loop.image.empty()) return -ENXIO;
                if (argument != nullptr) {
                    loop_info64 info{};
                    info.lo_number = static_cast<uint32_t>(n_);
                    // The record starts zeroed and its last byte is never written, so a long name
                    // is cut and still terminated.
                    std::strncpy(reinterpret_cast<char*>(info.lo_file_name), loop.name.c_str(), LO_NAME_SIZE - 1);
                    std::memcpy(argument, &info, sizeof info);
                }
                return 0;
            }
            case LOOP_SET_FD: {
                if (loop.busy || !loop.image.empty()) return -EBUSY;
                // This request carries the descriptor itself in the argument, not a pointer to it.
                int fd = static_cast<int>(reinterpret_cast<intptr_t>(argument));
                if (posix::device_file(fd) != nullptr) return -EINVAL;  // only a file can back a loop
                char link[64];
                std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
                std::error_code ec;
                // The descriptor is turned into a path, and only the path is kept: the caller may
                // close the descriptor, but the file must still be at that path when the loop is
                // mounted.
                std::string path = std::filesystem::read_symlink(link, ec).string();
                if (ec || path.empty()) return -EBADF;
                struct stat st {};
                // A pipe or socket ends here as well, since its link text is not a path that can
                // be found.
                if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -EINVAL;
                loop.image = path;
                return 0;
            }
            case LOOP_SET_STATUS64: {
                if (loop.image.empty()) return -ENXIO;
                if (argument == nullptr) return -EFAULT;
                loop_info64 info{};
                std::memcpy(&info, argument, sizeof info);
                // The caller's name may fill the whole field without a terminator.
                info.lo_file_name[LO_NAME_SIZE - 1] = 0;
                loop.name = reinterpret_cast<const char*>(info.lo_file_name);
                return 0;
            }
            case LOOP_CLR_FD:
                if (loop.image.empty()) return -ENXIO;
                // A mounted loop keeps its image until release has run.
                if (loop.mounted) return -EBUSY;
                loop.image.clear();
                loop.name.clear();
                return 0;
            default: return -ENOTTY;
        }
    }

private:
    int n_;
};

class LoopDevice : public posix::Device {
public:
    explicit LoopDevice(int n) : n_(n) {}
    int open(int, std::unique_ptr<posix::File>* out) override {
        *out = std::make_unique<LoopFile>(n_);
        return 0;
    }
    mode_t node_type() const override { return S_IFBLK; }

private:
    int n_;
};

// Mounts of loop devices: the bound image read by our cramfs reader into a folder of the
// machine's own.
class LoopMounts : public updsup::MountSource {
public:
    // Checks in turn the device's name, that it is not mounted, that it has an image, and the
    // type; the first failure sets the error. The mount flags are not used.
    bool attach(const std::string& device, const char* type, unsigned long, std::string* folder, int* error) override {
        int n = loop_number(device);
        if (n < 0) {
            *error = ENODEV;
            return false;
        }
        std::string image;
        {
            std::lock_guard<sys::Mutex> guard(s_mutex);
            if (s_loops[n].mounted) {
                *error = EBUSY;
                return false;
            }
            // Copied so that the slow unpacking below runs without the lock.
            image = s_loops[n].image;
        }
        if (image.empty()) {
            *error = ENXIO;
            return false;
        }
        if (type == nullptr || std::strcmp(type, "cramfs") != 0) {
            *error = ENODEV;
            return false;
        }
        std::string where = loop_folder(n);
        std::string reason;
        if (!cramfs_extract(image, where, &reason)) {
            std::fprintf(stderr, "sim: %s: not a cramfs image (%s)\n", device.c_str(), reason.c_str());
            // A refused image may have left part of its tree behind.
            std::error_code ec;
            std::filesystem::remove_all(where, ec);
            *error = EINVAL;
            return false;
        }
        std::lock_guard<sys::Mutex> guard(s_mutex);
        s_loops[n].mounted = true;
        *folder = where;
        return true;
    }
    void release(const std::string& device) override {
        int n = loop_number(device);
        if (n < 0) return;
        std::error_code ec;
        // The folder goes before the mark is cleared: until then attach answers EBUSY and cannot
        // unpack into a folder being removed. The image stays bound.
        std::filesystem::remove_all(loop_folder(n), ec);
        std::lock_guard<sys::Mutex> guard(s_mutex);
        s_loops[n].mounted = false;
    }

private:
    // Takes one digit only: "/dev/loop3" has 10 characters and gives 3, while "/dev/loop8" and
    // "/dev/loop12" give -1.
    static int loop_number(const std::string& device) {
        if (device.size() != 10 || device.rfind("/dev/loop", 0) != 0) return -1;
        int n = device[9] - '0';
        return n >= 0 && n < kLoopCount ? n : -1;
    }
};

// The flash partitions: folders of the machine's media.
class FlashMounts : public updsup::MountSource {
public:
    // Hands out the partition's own folder, not a copy, so what is written to the mount stays on
    // the media and release has nothing to undo.
    bool attach(const std::string& device, const char*, unsigned long, std::string* folder, int* error) override {
        std::string where = partition_folder(device);
        struct stat st {};
        if (where.empty() || ::stat(where.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            *error = ENODEV;
            return false;
        }
        *folder = where;
        return true;
    }
    void release(const std::string&) override {}
};

// Serves both reset commands. It joins the arguments, up to the null that ends them, with single
// spaces and records the line; then it ends the process, or returns 0 when
// set_reset_ends_run(false) was called.
int power_program(const char* const* argv) {
    std::string line;
    for (const char* const* a = argv; *a != nullptr; ++a) {
        if (!line.empty()) line += ' ';
        line += *a;
    }
    bool ends;
    {
        std::lock_guard<sys::Mutex> guard(s_mutex);
        s_power_requests.push_back(line);
        ends = s_reset_ends_run;
    }
    if (ends) {
        std::fprintf(stderr, "camera_main: the camera is reset by \"%s\", stopping\n", line.c_str());
        sys::end_process(kResetStatus);
    }
    return 0;
}

int fatal_error_program(const char* const*) {
    {
        std::lock_guard<sys::Mutex> guard(s_mutex);
        ++s_fatal_error_runs;
    }
    std::fprintf(stderr, "sim: the updater reports a fatal error (/root/fatal_error.sh)\n");
    return 0;
}

void write_text(const std::string& path, const std::string& text) { sys::write_file(path, text); }

// Pads to at least four digits: 0x12 becomes "0x0012" and a line end. Eight digits still fit the
// buffer.
std::string hex_word(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X\n", v);
    return text;
}

}  // namespace

// Drops the "/dev/" in front, so "/dev/nflasha1" becomes media/nflasha1 under the root. Any other
// device gives an empty string, which attach takes as no such device.
std::string partition_folder(const std::string& device) {
    if (device == "/dev/nflasha1" || device == "/dev/nflasha2") return sys::root() + "/media/" + device.substr(5);
    return "";
}

void set_area(uint32_t start, uint32_t length) {
    hw::phys_wr32(kAreaStartWordPhys, start);
    hw::phys_wr32(kAreaLengthWordPhys, length);
}

void set_loop_busy(int n, bool busy) {
    if (n < 0 || n >= kLoopCount) return;
    std::lock_guard<sys::Mutex> guard(s_mutex);
    s_loops[n].busy = busy;
}

// Empty both for a free loop and for a number out of range.
std::string loop_image(int n) {
    if (n < 0 || n >= kLoopCount) return "";
    std::lock_guard<sys::Mutex> guard(s_mutex);
    return s_loops[n].image;
}

std::vector<std::string> power_requests() {
    std::lock_guard<sys::Mutex> guard(s_mutex);
    return s_power_requests;
}

int fatal_error_runs() {
    std::lock_guard<sys::Mutex> guard(s_mutex);
    return s_fatal_error_runs;
}

void set_reset_ends_run(bool ends) {
    std::lock_guard<sys::Mutex> guard(s_mutex);
    s_reset_ends_run = ends;
}

// May be called again: the state starts afresh, while the mount sources and devices made the first
// time are registered again. Files on the media are left as they are.
void install() {
    // Never destroyed: the updater's threads may still use them while the process ends.
    static auto* loops = new LoopMounts;
    static auto* flash = new FlashMounts;
    static LoopDevice* devices[kLoopCount] = {};
    {
        std::lock_guard<sys::Mutex> guard(s_mutex);
        for (LoopState& l : s_loops) l = LoopState{};
        s_power_requests.clear();
        s_reset_ends_run = true;
        s_fatal_error_runs = 0;
    }
    for (int n = 0; n < kLoopCount; ++n) {
        if (devices[n] == nullptr) devices[n] = new LoopDevice(n);
        posix::register_node("/dev/loop" + std::to_string(n), devices[n]);
    }
    updsup::register_mount_source("/dev/loop", loops);
    updsup::register_mount_source("/dev/nflasha", flash);
    updsup::register_program("reboot", power_program);
    updsup::register_program("/root/uc_cascmd", power_program);
    updsup::register_program("/root/fatal_error.sh", fatal_error_program);

    std::string a1 = partition_folder("/dev/nflasha1");
    std::string a2 = partition_folder("/dev/nflasha2");
    // Only the folder is looked for: once it exists, nothing in it is written again, even if a
    // file is gone.
    if (!std::filesystem::exists(a1)) {
        sys::make_folders(a1);
        write_text(a1 + "/model", hex_word(kSeedModel));
        write_text(a1 + "/region", hex_word(kSeedRegion));
    }
    if (!std::filesystem::exists(a2)) {
        sys::make_folders(a2 + "/updater");
        write_text(a2 + "/version", hex_word(kSeedVersion));
        write_text(a2 + "/updater/complete", "");
    }
    std::string chassis = sys::host_path("/root/chassis", true);
    if (!std::filesystem::exists(chassis)) write_text(chassis, kSeedChassis);
    std::string key = sys::host_path("/root/updater/streamkey", true);
    if (!std::filesystem::exists(key)) {
        // Built with an explicit length, because the key is raw bytes and a zero among them must
        // not end it.
        write_text(key, std::string(reinterpret_cast<const char*>(kSeedStreamKey), sizeof kSeedStreamKey));
    }
    // The area's words lie in the machine's memory, so they are written only once that is there.
    if (hw::ram_ready()) set_area(kAreaPhys, kAreaSize);
}

}  // namespace sim::updater
