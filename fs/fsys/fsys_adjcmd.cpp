// The adjustment commands' card operations: the device and the power-up of a media type, the
// non-destructive write, read and compare test of a card's sectors 16-47 (restored after it),
// and the format of a card (unmounted for it and mounted again on its letter when it was
// mounted). The debug console's "mediachk" and "mapfmt" reach them.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "fs/fsys/fsys.h"
#include "fs/fsys/fsys_dep.h"
#include "fs/mediamount/mediamount.h"
#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"
#include "platform/posix/sysv_queue.h"
#include "platform/sys/process_end.h"
#include "platform/sys/sys.h"

namespace {

constexpr int32_t kNoDevice = static_cast<int32_t>(0x80000011u), kPowerUpFailed = static_cast<int32_t>(0x80010000u);
constexpr int32_t kMmcpDevice = 0xB01;
constexpr int32_t kLockFailed = static_cast<int32_t>(0x80000088u), kCompareFailed = static_cast<int32_t>(0x80000000u),
                  kPowerDownFailed = static_cast<int32_t>(0x80010001u);
constexpr uint32_t kTestSector = 16, kTestSectors = 32, kSectorBytes = 512;

void adj_trace(const char* format, ...) {
    if ((g_fsysDependTrace & 0x20u) == 0) return;
    std::printf("[fsys_adjcmd] ");
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

const char* device_of(int32_t type) { return type == 2 ? "/dev/vx" : type == 6 ? "/dev/mmca" : nullptr; }

// 0x100 powered up now, 0x101 already up; other answers are failures.
int32_t power_up(int32_t type) {
    switch (type) {
        case 0: case 4: return MEDIA_MOUNT_OK;
        case 1: return SequenceMediaMountVX("/dev/vxb");
        case 2: return SequenceMediaMountVX("/dev/vx");
        case 6: return MediaMountMMCP(kMmcpDevice);
        case 5: case 8: return 0;
        default: return MEDIA_MOUNT_ALREADY;
    }
}
int32_t power_down(int32_t type) {
    switch (type) {
        case 0: return 0x201;
        case 4: return MEDIA_UNMOUNT_OK;
        case 1: return SequenceMediaUnMountVX("/dev/vxb");
        case 2: return SequenceMediaUnMountVX("/dev/vx");
        case 6: return MediaUnMountMMCP(kMmcpDevice);
        case 5: case 8: return 0;
        default: return 0x201;
    }
}

// The write, read and compare test of the drive's sectors 16-47, whose content is read first
// and written back after any test step; 0 when every step passed.
int32_t sector_test(FsysDrive* drive, int32_t type) {
    const size_t bytes = kTestSectors * kSectorBytes;
    std::vector<uint8_t> backup(bytes), test(bytes), check(bytes);
    int32_t result = drive->h_read != nullptr ? drive->h_read(drive, backup.data(), kTestSector, kTestSectors) : -1;
    if (result != 0) return result;
    adj_trace("Backup Data ok.\n");
    if (fsys_AdjWpGpio(type) == 1) {
        adj_trace("Write Protect.\n");
        return 0;
    }
    // 512 pseudo-random bytes from the current time, repeated over the 32 sectors.
    uint32_t seed = static_cast<uint32_t>(sys::realtime_ns() / 1000000000ll) | 1u;
    for (uint32_t i = 0; i < kSectorBytes; ++i) {
        seed = seed * 1103515245u + 12345u;
        test[i] = static_cast<uint8_t>(seed >> 16);
    }
    for (uint32_t s = 1; s < kTestSectors; ++s) std::memcpy(&test[s * kSectorBytes], test.data(), kSectorBytes);
    result = drive->h_write != nullptr ? drive->h_write(drive, test.data(), kTestSector, kTestSectors) : -1;
    if (result == 0) {
        adj_trace("Write Test ok.\n");
        result = drive->h_read(drive, check.data(), kTestSector, kTestSectors);
        if (result == 0) {
            adj_trace("Read Test ok.\n");
            result = std::memcmp(test.data(), check.data(), bytes) == 0 ? 0 : kCompareFailed;
            if (result == 0) adj_trace("Compare Test ok.\n");
        }
    }
    int32_t restore = drive->h_write != nullptr ? drive->h_write(drive, backup.data(), kTestSector, kTestSectors) : -1;
    if (result != 0) return result;
    if (restore == 0) adj_trace("Recover Data ok.\n");
    return restore;
}

}  // namespace

int32_t fsys_AdjWpGpio(int32_t type) {
    if (type != 6) return -2;
    int fd = posix::open("/dev/gpio", O_RDWR);
    if (fd < 0) {
        std::printf("open(/dev/gpio) error (%d)\n", errno);
        return -1;
    }
    MediaGpioPin pin{0, 3, 20, 0};
    int32_t level = -1;
    if (MediaGpio_Open(fd, pin) != 0) {
        adj_trace("wpGpio Open ERROR\n");
    } else {
        adj_trace("wpGpio Open\n");
        if (MediaGpio_Read(fd, pin, &level) != 0) {
            adj_trace("wpGpio Read ERROR\n");
            level = -1;
        } else {
            adj_trace("wpInfo = %d\n", static_cast<int>(level));
        }
        MediaGpio_Close(fd, pin);
    }
    posix::close(fd);
    return level;
}

int32_t fsys_AdjMediaCheck(int32_t type) {
    const char* device = device_of(type);
    if (device == nullptr) return kNoDevice;
    int32_t lock = fsysDep_GetDeviceLockNo(device);
    if (lock < 0) return kLockFailed;
    int32_t up = power_up(type);
    if (up == MEDIA_MOUNT_OK) adj_trace("MediaMount(%s)\n", device);
    if (up != MEDIA_MOUNT_OK && up != MEDIA_MOUNT_ALREADY) {
        adj_trace("MediaMount(%s) Err = 0x%04x\n", device, static_cast<unsigned>(up));
        return kPowerUpFailed;
    }
    char letter = Fsys_GetDriveLetter(device);
    bool mounted_here = false;
    if (letter == 0) {
        int32_t r = Fsys_Mount(device, 0, &letter, nullptr);
        if (r != 0) {
            adj_trace("Fsys_Mount(%s) Err = 0x%04x\n", device, static_cast<unsigned>(r));
            if (up == MEDIA_MOUNT_OK) power_down(type);
            return r;
        }
        mounted_here = true;
    }
    fsysDep_LockDevice(lock);
    adj_trace("Target devName = %s, drive = %c\n", device, letter);
    FsysDrive* drive = letter >= 'A' && letter <= 'Z' ? g_fsys.letter_slots[letter - 'A'] : nullptr;
    int32_t result = drive != nullptr ? sector_test(drive, type) : FSYS_ERR_NOT_MOUNTED;
    fsysDep_UnlockDevice(lock);
    if (mounted_here) {
        adj_trace("Fsys_Unmount(%s)\n", device);
        int32_t r = Fsys_Unmount(letter, 0);
        if (result == 0) result = r;
    }
    if (up == MEDIA_MOUNT_OK) {
        adj_trace("MediaUnmount(%s)\n", device);
        if (power_down(type) != MEDIA_UNMOUNT_OK && result == 0) result = kPowerDownFailed;
    }
    return result;
}

int32_t fsys_AdjMediaType(const char* name) {
    static const char* const kNames[] = {"hdd", "vxb", "vx", "onand", "mmc", "ssd"};
    for (int32_t i = 0; name != nullptr && i < 6; ++i)
        if (std::string_view(kNames[i]) == name) return i;
    return -1;
}

int32_t fsys_AdjFormatMode(const char* name) {
    if (name == nullptr) return -1;
    if (std::string_view(name) == "quick") return 0;
    if (std::string_view(name) == "full") return 1;
    return -1;
}

int32_t fsys_AdjFormat(int32_t type, int32_t mode) {
    const char* device = device_of(type);
    if (device == nullptr) return kNoDevice;
    int32_t up = power_up(type);
    if (up == MEDIA_MOUNT_OK) adj_trace("MediaMount(%s)\n", device);
    if (up != MEDIA_MOUNT_OK && up != MEDIA_MOUNT_ALREADY) {
        adj_trace("MediaMount(%s) Err = 0x%04x\n", device, static_cast<unsigned>(up));
        return kPowerUpFailed;
    }
    char letter = Fsys_GetDriveLetter(device);
    adj_trace("Target devName = %s, drive = %c\n", device, letter != 0 ? letter : '-');
    if (letter != 0) Fsys_Unmount(letter, 1);
    adj_trace("Fsys_Format(%s) mode = %x\n", device, static_cast<unsigned>(mode));
    int32_t result = Fsys_Format(device, nullptr, mode, nullptr, nullptr, nullptr);
    if (letter != 0) {
        adj_trace("Fsys_Mount(%c)\n", letter);
        char mounted = 0;
        Fsys_Mount(device, FSYS_MOUNT_LETTER(letter), &mounted, nullptr);
    }
    if (up == MEDIA_MOUNT_OK) {
        adj_trace("MediaUnmount(%s)\n", device);
        power_down(type);
    }
    return result;
}

// ---- the adjustment commands -------------------------------------------------------------------

namespace {

constexpr int32_t kJetFailed = static_cast<int32_t>(0x80000088u), kJetSelector = static_cast<int32_t>(0x80000030u),
                  kUnsupported = static_cast<int32_t>(0x80000013u);
constexpr unsigned long kJetSet0 = 0xC0047634, kJetSet1 = 0xC0047635, kJetRequest = 0xC0047640, kJetStatus = 0xC004764A;

std::atomic<uint32_t> s_jet_low{0}, s_jet_high{0};  // the status pair the sequence read last

int32_t jet(unsigned long request, void* argument) {
    int fd = posix::open("/dev/vx", O_RDWR);
    if (fd < 0) {
        adj_trace("[Jet] open err\n");
        return kJetFailed;
    }
    int r = posix::ioctl(fd, request, argument);
    posix::close(fd);
    if (r < 0) {
        adj_trace("[Jet] ioctl err");
        return kJetFailed;
    }
    return 0;
}
int32_t jet_set(int32_t selector) {
    if (selector < 0 || selector > 1) return kJetSelector;
    return jet(selector == 0 ? kJetSet0 : kJetSet1, nullptr);
}
int32_t jet_status(uint32_t* low, uint32_t* high) {
    uint32_t word = 0;
    int32_t r = jet(kJetStatus, &word);
    *low = r == 0 ? word & 0xFFFFu : 0;
    *high = r == 0 ? word >> 16 : 0;
    return r;
}

// The media information: the write-protect level where the type has a switch, the drive
// information of the card (powered up and mounted for it as the check does), and a failure
// as a last word.
void media_info(int32_t type, std::vector<uint8_t>* out) {
    int32_t wp = fsys_AdjWpGpio(type);
    if (wp != -2) ByteOrder_AppendLE32(*out, uint32_t(wp));
    const char* device = device_of(type);
    if (device == nullptr) {
        ByteOrder_AppendLE32(*out, uint32_t(kNoDevice));
        return;
    }
    int32_t up = power_up(type);
    if (up != MEDIA_MOUNT_OK && up != MEDIA_MOUNT_ALREADY) {
        ByteOrder_AppendLE32(*out, uint32_t(kPowerUpFailed));
        return;
    }
    char letter = Fsys_GetDriveLetter(device);
    bool mounted_here = false;
    int32_t result = 0;
    if (letter == 0) {
        result = Fsys_Mount(device, 0, &letter, nullptr);
        mounted_here = result == 0;
    }
    if (result == 0) {
        FsysDriveInfo info{};
        result = Fsys_GetDriveInfo(letter, &info);
        if (result == 0) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
            out->insert(out->end(), bytes, bytes + sizeof info);
        }
    }
    if (mounted_here) Fsys_Unmount(letter, 0);
    if (up == MEDIA_MOUNT_OK) power_down(type);
    if (result != 0) ByteOrder_AppendLE32(*out, uint32_t(result));
}

}  // namespace

static_assert(sizeof(FsysDriveInfo) == 56, "the drive information of the media-information reply");

FsysAdjRequest fsys_AdjParse(const uint8_t* text, size_t size) {
    FsysAdjRequest r{};
    if (text == nullptr || size < 2) return r;
    r.valid = true;
    r.command = uint16_t(text[0] | text[1] << 8);
    for (int i = 0; i < 4; ++i) {
        size_t at = 2 + 2 * size_t(i);
        if (at + 2 > size) break;
        r.p[i] = int16_t(uint16_t(text[at] | text[at + 1] << 8));
        r.present[i] = true;
    }
    return r;
}

std::vector<uint8_t> fsys_AdjServe(const FsysAdjRequest& r) {
    std::vector<uint8_t> out;
    ByteOrder_AppendLE16(out, r.command);
    // A parameter the message is too short to hold is absent: no medium, no selector.
    int32_t type = r.present[0] ? r.p[0] : -1;
    switch (r.command) {
        case 1: ByteOrder_AppendLE32(out, uint32_t(fsys_AdjMediaCheck(type))); break;
        case 2:
            ByteOrder_AppendLE32(out, uint32_t(r.present[1] && (r.p[1] == 0 || r.p[1] == 1) ? fsys_AdjFormat(type, r.p[1])
                                                                                 : kNoDevice));
            break;
        case 5: media_info(type, &out); break;
        case 6: ByteOrder_AppendLE32(out, uint32_t(jet_set(r.present[0] ? r.p[0] : -1))); break;
        case 7: ByteOrder_AppendLE32(out, uint32_t(jet(kJetRequest, nullptr))); break;
        case 8: {
            uint32_t low = 0, high = 0;
            jet_status(&low, &high);
            ByteOrder_AppendLE32(out, low);
            ByteOrder_AppendLE32(out, high);
            break;
        }
        case 9: ByteOrder_AppendLE32(out, uint32_t(kUnsupported)); break;
        case 10: ByteOrder_AppendLE32(out, 0); break;
        case 11:
            ByteOrder_AppendLE32(out, s_jet_low.load());
            ByteOrder_AppendLE32(out, s_jet_high.load());
            break;
        default: ByteOrder_AppendLE32(out, uint32_t(kNoDevice)); break;
    }
    return out;
}

namespace {

// The thread's stop: it ends the sequence's waits at once, so the machine's end never waits
// out a sequence of minutes.
sys::Mutex s_stop_lock;
sys::CondVar s_stop_signal;
bool s_stopping = false;  // under s_stop_lock

// false when the stop came first
bool pause_seconds(int64_t seconds) {
    int64_t deadline = sys::monotonic_ns() + seconds * sys::kNsPerSec;
    s_stop_lock.lock();
    while (!s_stopping && sys::monotonic_ns() < deadline) s_stop_signal.wait_until_monotonic(s_stop_lock, deadline);
    bool go_on = !s_stopping;
    s_stop_lock.unlock();
    return go_on;
}

}  // namespace

void fsys_AdjJetSequence(const FsysAdjRequest& r) {
    if (r.command != 10) return;
    auto seconds = [&](int i) { return r.present[i] && r.p[i] > 0 ? int64_t(r.p[i]) : 0; };
    if (!pause_seconds(seconds(1))) return;
    jet_set(r.present[0] ? r.p[0] : -1);
    if (!pause_seconds(seconds(2))) return;
    uint32_t low = 0, high = 0;
    jet_status(&low, &high);
    s_jet_low.store(low);
    s_jet_high.store(high);
    if (!pause_seconds(seconds(3))) return;
    jet(kJetRequest, nullptr);
}

// ---- the command thread --------------------------------------------------------------------------

namespace {

constexpr key_t kRequestKey = 0x11010001, kReplyKey = 0x11010002;
constexpr int kQueueMode = 0600;  // the tool runs as the camera's user; nobody else may post
constexpr size_t kRequestText = 1026;

struct RequestMessage {
    long type;
    uint8_t text[kRequestText];
};
struct ReplyMessage {
    long type;
    uint8_t text[128];
};

std::atomic<int> s_requests{-1}, s_replies{-1};
sys::ThreadHandle s_thread = nullptr;  // under s_stop_lock
bool s_thread_done = false;            // under s_stop_lock; the thread has left its loop

std::atomic<pid_t> s_owner{0};         // the process that made the queues and the thread

void remove_queues() {
    // A forked child that exits inherits the exit handlers, not the thread: the queues stay
    // its parent's.
    if (s_owner.load() != ::getpid()) return;
    int requests = s_requests.exchange(-1), replies = s_replies.exchange(-1);
    if (requests >= 0) posix::msgctl(requests, IPC_RMID, nullptr);
    if (replies >= 0) posix::msgctl(replies, IPC_RMID, nullptr);
}

void serve_queues() {
    for (;;) {
        int requests = s_requests.load(), replies = s_replies.load();
        if (requests < 0 || replies < 0) return;
        RequestMessage in{};
        ssize_t n = -1;
        {
            sys::OutsideWait outside;
            // A text longer than a request is cut, not left at the queue's head for ever.
            n = posix::msgrcv(requests, &in, sizeof in.text, 0, MSG_NOERROR);
        }
        if (n < 0 && (errno == EIDRM || errno == EINVAL)) return;  // the queues are gone
        FsysAdjRequest request = n >= 0 ? fsys_AdjParse(in.text, size_t(n)) : FsysAdjRequest{};
        if (!request.valid) {
            std::printf("fsys error - %s(%d): msgrcv\n", __FILE__, __LINE__);
            continue;
        }
        std::vector<uint8_t> text = fsys_AdjServe(request);
        ReplyMessage out{};
        out.type = 1;
        size_t size = text.size() < sizeof out.text ? text.size() : sizeof out.text;
        std::memcpy(out.text, text.data(), size);
        if (posix::msgsnd(replies, &out, size, 0) != 0) std::printf("fsys error - %s(%d): msgsnd\n", __FILE__, __LINE__);
        fsys_AdjJetSequence(request);
    }
}

void* adjcmd_thread(void*) {
    serve_queues();
    s_stop_lock.lock();
    s_thread_done = true;
    s_stop_signal.broadcast();
    s_stop_lock.unlock();
    return nullptr;
}

// The machine's end leaves the process without its statics' destructors, and may come with
// the platform's kernel lock held: only the queues go (the thread's wait ends), nothing waits.
void stop_at_machine_end() { remove_queues(); }

// How long the stop waits for a request the thread is serving (a format of a large card).
constexpr int64_t kStopWaitNs = 10 * sys::kNsPerSec;

}  // namespace

namespace {
std::atomic<bool> s_channel_wanted{true};
}  // namespace

void Fsys_SetAdjustChannel(bool open) { s_channel_wanted.store(open); }

bool fsys_AdjChannelWanted() { return s_channel_wanted.load(); }

int32_t fsys_AdjCmdStart() {
    s_stop_lock.lock();
    bool running = s_thread != nullptr;
    s_stop_lock.unlock();
    if (running) return 0;
    int requests = posix::msgget(posix::instance_key(kRequestKey), IPC_CREAT | kQueueMode);
    int replies = posix::msgget(posix::instance_key(kReplyKey), IPC_CREAT | kQueueMode);
    if (requests < 0 || replies < 0) {
        std::printf("fsys error - %s(%d): ipcmsg\n", __FILE__, __LINE__);
        if (requests >= 0) posix::msgctl(requests, IPC_RMID, nullptr);
        if (replies >= 0) posix::msgctl(replies, IPC_RMID, nullptr);
        return kJetFailed;
    }
    s_requests.store(requests);
    s_replies.store(replies);
    s_owner.store(::getpid());
    // The thread stops with the machine (however the run ends) and at the program's exit, so
    // that it never runs on while the program's statics go.
    // A test program ends by quick exit, also without its statics' destructors.
    static const bool s_registered = [] {
        sys::at_end(stop_at_machine_end);
        std::at_quick_exit(stop_at_machine_end);
        std::atexit(fsys_AdjCmdStop);
        return true;
    }();
    static_cast<void>(s_registered);
    s_stop_lock.lock();
    s_stopping = false;
    s_thread_done = false;
    s_stop_lock.unlock();
    sys::ThreadAttr attr;
    attr.name = "fsys_adjcmd";
    sys::ThreadHandle handle = nullptr;
    if (sys::thread_create(&handle, attr, adjcmd_thread, nullptr) != 0) {
        std::printf("fsys error - %s(%d): pthread_create\n", __FILE__, __LINE__);
        remove_queues();
        return kJetFailed;
    }
    s_stop_lock.lock();
    s_thread = handle;
    s_stop_lock.unlock();
    return 0;
}

void fsys_AdjCmdEnd() {
    s_stop_lock.lock();
    s_thread = nullptr;
    s_stopping = false;
    s_thread_done = true;
    s_stop_lock.unlock();
    remove_queues();
}

// Removing the queues ends the thread's wait for a request; a request being served runs to
// its end (a JET sequence's pauses end at once), up to kStopWaitNs.
void fsys_AdjCmdStop() {
    if (s_owner.load() != ::getpid()) return;
    s_stop_lock.lock();
    sys::ThreadHandle handle = s_thread;
    s_thread = nullptr;
    s_stopping = true;
    s_stop_signal.broadcast();
    s_stop_lock.unlock();
    remove_queues();
    if (handle == nullptr || handle == sys::thread_self()) return;
    int64_t deadline = sys::monotonic_ns() + kStopWaitNs;
    s_stop_lock.lock();
    while (!s_thread_done && sys::monotonic_ns() < deadline) s_stop_signal.wait_until_monotonic(s_stop_lock, deadline);
    bool done = s_thread_done;
    s_stop_lock.unlock();
    if (done) sys::thread_join(handle);
}
