#include "platform/posix/posix.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/posix/errno_result.h"
#include "platform/sys/sys.h"

namespace posix {

namespace {

sys::Mutex g_mutex;  // guards the node and descriptor tables

// "/sys/power/state": writing "mem" suspends the machine (the host's own state is never
// touched); reading gives the one state offered.
class PowerStateFile : public File {
public:
    ssize_t write(const void* buffer, size_t length) override {
        std::string text(static_cast<const char*>(buffer), length);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
        if (text != "mem") return -EINVAL;
        int rc = sys::suspend_to_ram();
        return rc < 0 ? rc : static_cast<ssize_t>(length);
    }
    ssize_t read(void* buffer, size_t length) override {
        static const char kStates[] = "mem\n";
        if (done_) return 0;
        done_ = true;
        size_t n = std::min(length, sizeof kStates - 1);
        std::memcpy(buffer, kStates, n);
        return static_cast<ssize_t>(n);
    }

private:
    bool done_ = false;
};

class PowerStateDevice : public Device {
public:
    int open(int, std::unique_ptr<File>* out) override {
        *out = std::make_unique<PowerStateFile>();
        return 0;
    }
};

std::map<std::string, Device*>& nodes() {
    static auto* m = new std::map<std::string, Device*>{{"/sys/power/state", new PowerStateDevice()}};
    return *m;
}
std::map<int, std::shared_ptr<File>>& files() {
    static auto* m = new std::map<int, std::shared_ptr<File>>();
    return *m;
}

}  // namespace

// A poll of device files waits on a queue of its own, known to each file of its set: a
// change wakes the polls of that file only (a frame of the application's screen used to wake
// every poller of the machine to look again).
struct PollWaiter {
    sys::WaitQueue queue;
    bool changed = false;  // under the kernel lock
};

namespace {

// Every poll that waits (wake_pollers), under the kernel lock.
std::vector<PollWaiter*>& all_pollers() {
    static auto* v = new std::vector<PollWaiter*>();
    return *v;
}

void wake_poller_locked(sys::KernelLock& lock, PollWaiter* waiter) {
    waiter->changed = true;
    waiter->queue.wake_all(lock);
}

std::shared_ptr<File> lookup(int fd) {
    std::lock_guard<sys::Mutex> guard(g_mutex);
    auto it = files().find(fd);
    return it == files().end() ? nullptr : it->second;
}

// Host FIFOs written by write_fifo, by (device, inode): the bytes not yet read and the
// threads blocked in a host poll on the FIFO. Virtual time is held once while some FIFO
// has both: its reader is about to wake, but it is outside the platform's count of
// runnable threads until its poll returns. A reader that is busy elsewhere holds nothing,
// so its own waits still end.
struct FifoKey {
    dev_t device;
    ino_t inode;
    bool operator<(const FifoKey& o) const { return device != o.device ? device < o.device : inode < o.inode; }
};
struct FifoState {
    size_t in_flight = 0;
    int pollers = 0;
};
sys::Mutex g_fifo_mutex;  // taken before the kernel lock, never inside it
std::map<FifoKey, FifoState> g_fifos;
bool g_fifo_holding = false;
std::atomic<bool> g_fifo_in_flight{false};

bool fifo_key(int fd, FifoKey* key) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return false;
    *key = FifoKey{st.st_dev, st.st_ino};
    return true;
}

// g_fifo_mutex held: drops idle entries and moves the hold on virtual time.
void fifo_settle_locked() {
    bool hold = false;
    bool in_flight = false;
    for (auto it = g_fifos.begin(); it != g_fifos.end();) {
        if (it->second.in_flight == 0 && it->second.pollers == 0) {
            it = g_fifos.erase(it);
            continue;
        }
        hold = hold || (it->second.in_flight > 0 && it->second.pollers > 0);
        in_flight = in_flight || it->second.in_flight > 0;
        ++it;
    }
    g_fifo_in_flight = in_flight;
    if (hold == g_fifo_holding) return;
    g_fifo_holding = hold;
    if (hold) sys::hold_time();
    else sys::release_time();
}

void fifo_add(const FifoKey& key, size_t bytes) {
    std::lock_guard<sys::Mutex> guard(g_fifo_mutex);
    g_fifos[key].in_flight += bytes;
    fifo_settle_locked();
}

void fifo_take(const FifoKey& key, size_t bytes, bool all) {
    std::lock_guard<sys::Mutex> guard(g_fifo_mutex);
    auto it = g_fifos.find(key);
    if (it == g_fifos.end()) return;
    it->second.in_flight = all || bytes >= it->second.in_flight ? 0 : it->second.in_flight - bytes;
    fifo_settle_locked();
}

bool fifo_pending(const FifoKey& key) {
    std::lock_guard<sys::Mutex> guard(g_fifo_mutex);
    auto it = g_fifos.find(key);
    return it != g_fifos.end() && it->second.in_flight > 0;
}

// Closing a descriptor that reads a FIFO takes its bytes in flight: what the last reader
// leaves, the kernel drops.
void fifo_closed(int fd) {
    if (!g_fifo_in_flight.load()) return;
    int mode = ::fcntl(fd, F_GETFL);
    if (mode < 0 || (mode & O_ACCMODE) == O_WRONLY) return;
    FifoKey key{};
    if (fifo_key(fd, &key)) fifo_take(key, 0, true);
}

// The FIFOs among a host poll's readable descriptors, counted as polled while it blocks.
class FifoPollers {
public:
    FifoPollers(const struct pollfd* fds, nfds_t count) {
        for (nfds_t i = 0; i < count; ++i) {
            FifoKey key{};
            if (fds[i].fd >= 0 && (fds[i].events & POLLIN) != 0 && fifo_key(fds[i].fd, &key)) keys_.push_back(key);
        }
        if (keys_.empty()) return;
        std::lock_guard<sys::Mutex> guard(g_fifo_mutex);
        for (const FifoKey& key : keys_) g_fifos[key].pollers++;
        fifo_settle_locked();
    }
    ~FifoPollers() {
        if (keys_.empty()) return;
        std::lock_guard<sys::Mutex> guard(g_fifo_mutex);
        for (const FifoKey& key : keys_) g_fifos[key].pollers--;
        fifo_settle_locked();
    }
    FifoPollers(const FifoPollers&) = delete;
    FifoPollers& operator=(const FifoPollers&) = delete;

private:
    std::vector<FifoKey> keys_;
};

std::map<std::string, Device*>& prefixes() {
    static auto* m = new std::map<std::string, Device*>();
    return *m;
}

Device* find_node(const std::string& path, bool* by_prefix = nullptr) {
    std::lock_guard<sys::Mutex> guard(g_mutex);
    if (by_prefix != nullptr) *by_prefix = false;
    auto it = nodes().find(path);
    if (it != nodes().end()) return it->second;
    for (const auto& [prefix, device] : prefixes()) {
        if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
            path.find('/', prefix.size()) == std::string::npos) {
            if (by_prefix != nullptr) *by_prefix = true;
            return device;
        }
    }
    return nullptr;
}

template <typename T>
T result(T value) {
    if (value < 0) {
        errno = static_cast<int>(-value);
        return -1;
    }
    return value;
}

std::string sandbox(const char* path, bool make_parents) {
    if (path == nullptr) return std::string();
    return sys::host_path(path, make_parents);
}

}  // namespace

// ---- File defaults ---------------------------------------------------------------------------

File::~File() = default;
ssize_t File::read(void*, size_t) { return -EINVAL; }
ssize_t File::write(const void*, size_t) { return -EINVAL; }
int File::ioctl(unsigned long, void*) { return -ENOTTY; }
off_t File::lseek(off_t, int) { return -ESPIPE; }
short File::poll_events() { return POLLIN | POLLOUT; }
void* File::mmap(size_t, int, int, off_t, int* error) {
    if (error != nullptr) *error = ENODEV;
    return nullptr;
}
int File::munmap(void*, size_t) { return 0; }
int File::release() { return 0; }

void File::changed() {
    if (fd_ >= 0) {
        // Keep the eventfd readable exactly while the file is: its count set to one when the
        // file has data, drained when it has none. Only changed() moves the count, so the
        // host is asked only when the readiness differs from what it last left (a device
        // that is always ready, as a log, never again). Both calls are non-blocking; a
        // failure only means the count already was what we want.
        const bool readable = (poll_events() & POLLIN) != 0;
        std::lock_guard<std::mutex> guard(eventfd_mutex_);
        if (fd_ >= 0 && readable != readable_) {
            uint64_t value = 0;
            ssize_t drained = ::read(fd_, &value, sizeof value);
            (void)drained;
            if (readable) {
                value = 1;
                ssize_t written = ::write(fd_, &value, sizeof value);
                (void)written;
            }
            readable_ = readable;
        }
    }
    {
        sys::KernelLock lock = sys::kernel_lock();
        for (PollWaiter* waiter : pollers_) wake_poller_locked(lock, waiter);
    }
    sys::preempt_point();  // a poller above the caller runs now
}

Device::~Device() = default;
int Device::open_path(const std::string&, int flags, std::unique_ptr<File>* out) { return open(flags, out); }

void wake_pollers() {
    sys::KernelLock lock = sys::kernel_lock();
    for (PollWaiter* waiter : all_pollers()) wake_poller_locked(lock, waiter);
}

void register_node(const std::string& path, Device* device) {
    std::lock_guard<sys::Mutex> guard(g_mutex);
    nodes()[path] = device;
}

void unregister_node(const std::string& path) {
    std::lock_guard<sys::Mutex> guard(g_mutex);
    nodes().erase(path);
}

void register_prefix(const std::string& prefix, Device* device) {
    std::lock_guard<sys::Mutex> guard(g_mutex);
    prefixes()[prefix] = device;
}

bool has_node(const std::string& path) { return find_node(path) != nullptr; }

File* device_file(int fd) { return lookup(fd).get(); }

// ---- descriptors --------------------------------------------------------------------------------

int open(const char* path, int flags, mode_t mode) {
    if (path == nullptr) return fail_with_errno(EFAULT);
    bool by_prefix = false;
    if (Device* device = find_node(path, &by_prefix)) {
        std::unique_ptr<File> file;
        int rc = by_prefix ? device->open_path(path, flags, &file) : device->open(flags, &file);
        if (rc < 0) return fail_with_errno(-rc);
        if (!file) return fail_with_errno(ENODEV);
        // A descriptor of its own, numbered as the host numbers its files (the lowest free
        // one): the product's logs name descriptors.
        int efd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (efd < 0) {
            file->release();
            return -1;
        }
        file->fd_ = efd;
        file->flags_ = flags;
        std::shared_ptr<File> shared(std::move(file));
        {
            std::lock_guard<sys::Mutex> guard(g_mutex);
            files()[efd] = shared;
        }
        shared->changed();
        return efd;
    }
    if (!sys::host_paths() && (std::string(path).rfind("/proc/", 0) == 0 || std::string(path).rfind("/dev/", 0) == 0)) {
        // Nodes that nothing registered do not exist, as on the target (a host tool's paths
        // are the host's).
        return fail_with_errno(ENOENT);
    }
    std::string host = sandbox(path, (flags & O_CREAT) != 0);
    if (host.empty()) return fail_with_errno(EACCES);
    return ::open(host.c_str(), flags | O_CLOEXEC, sys::owner_only(mode));
}

int close(int fd) {
    std::shared_ptr<File> file;
    {
        std::lock_guard<sys::Mutex> guard(g_mutex);
        auto it = files().find(fd);
        if (it != files().end()) {
            file = it->second;
            files().erase(it);
        }
    }
    if (file) {
        int rc = file->release();
        {
            // A changed() still running for the closed file no longer reaches the eventfd,
            // whose number the next open may already hold.
            std::lock_guard<std::mutex> guard(file->eventfd_mutex_);
            file->fd_ = -1;
        }
        ::close(fd);
        return result(rc);
    }
    fifo_closed(fd);
    return ::close(fd);
}

ssize_t read(int fd, void* buffer, size_t length) {
    if (auto file = lookup(fd)) return result(file->read(buffer, length));
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    // A regular file, a block device or a folder (refused at once) never blocks: reading it
    // is the thread's own work, during which virtual time must stand still as it does for
    // any other.
    if (known && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode) || S_ISDIR(st.st_mode))) return ::read(fd, buffer, length);
    const FifoKey key{st.st_dev, st.st_ino};
    if (known && S_ISFIFO(st.st_mode) && g_fifo_in_flight.load() && fifo_pending(key)) {
        // Bytes written from inside the machine are there: the read does not block, and
        // the reader stays runnable until it has them.
        ssize_t n = ::read(fd, buffer, length);
        if (n > 0) fifo_take(key, static_cast<size_t>(n), false);
        return n;
    }
    sys::OutsideWait outside;  // a host FIFO or pipe may block
    return ::read(fd, buffer, length);
}

ssize_t write_fifo(int host_fd, const void* buffer, size_t length) {
    FifoKey key{};
    if (length == 0 || !fifo_key(host_fd, &key)) return ::write(host_fd, buffer, length);
    // In flight before the bytes can be read, so a quick reader never finds them untracked.
    fifo_add(key, length);
    ssize_t n = ::write(host_fd, buffer, length);
    size_t written = n > 0 ? static_cast<size_t>(n) : 0;
    if (written < length) fifo_take(key, length - written, false);
    return n;
}

ssize_t write(int fd, const void* buffer, size_t length) {
    if (auto file = lookup(fd)) return result(file->write(buffer, length));
    return ::write(fd, buffer, length);
}

int ioctl(int fd, unsigned long request, void* argument) {
    if (auto file = lookup(fd)) return result(file->ioctl(request, argument));
    return ::ioctl(fd, request, argument);
}

off_t lseek(int fd, off_t offset, int whence) {
    if (auto file = lookup(fd)) return result(file->lseek(offset, whence));
    return ::lseek(fd, offset, whence);
}

int poll(struct pollfd* fds, nfds_t count, int timeout_ms) {
    if (fds == nullptr && count > 0) return fail_with_errno(EFAULT);
    std::vector<std::shared_ptr<File>> devs(count);
    bool any_host = false;
    for (nfds_t i = 0; i < count; ++i) {
        fds[i].revents = 0;
        if (fds[i].fd < 0) continue;
        devs[i] = lookup(fds[i].fd);
        if (!devs[i]) any_host = true;
    }
    if (any_host) {
        // Host descriptors in the set: the real poll, over the device files' eventfds.
        // The poll counts as waiting on its FIFOs until the thread is runnable again.
        FifoPollers fifo_pollers(fds, count);
        int rc;
        {
            sys::OutsideWait outside;
            rc = ::poll(fds, count, timeout_ms);
        }
        if (rc <= 0) return rc;
        int ready = 0;
        for (nfds_t i = 0; i < count; ++i) {
            if (devs[i]) fds[i].revents = static_cast<short>(devs[i]->poll_events() & (fds[i].events | POLLERR | POLLHUP));
            if (fds[i].revents != 0) ready++;
        }
        return ready;
    }
    int64_t deadline = timeout_ms < 0 ? -1 : sys::monotonic_ns() + int64_t(timeout_ms) * 1000000;
    // Known to its files before it first looks, so no change between the look and the wait
    // goes unseen.
    PollWaiter waiter;
    {
        sys::KernelLock lock = sys::kernel_lock();
        for (const std::shared_ptr<File>& dev : devs) {
            if (dev && std::find(dev->pollers_.begin(), dev->pollers_.end(), &waiter) == dev->pollers_.end())
                dev->pollers_.push_back(&waiter);
        }
        all_pollers().push_back(&waiter);
    }
    struct Forget {
        PollWaiter* waiter;
        std::vector<std::shared_ptr<File>>& devs;
        ~Forget() {
            sys::KernelLock lock = sys::kernel_lock();
            for (const std::shared_ptr<File>& dev : devs) {
                if (dev) dev->pollers_.erase(std::remove(dev->pollers_.begin(), dev->pollers_.end(), waiter), dev->pollers_.end());
            }
            auto& all = all_pollers();
            all.erase(std::remove(all.begin(), all.end(), waiter), all.end());
        }
    } forget{&waiter, devs};
    for (;;) {
        {
            sys::KernelLock lock = sys::kernel_lock();
            waiter.changed = false;
        }
        int ready = 0;
        for (nfds_t i = 0; i < count; ++i) {
            if (!devs[i]) continue;
            fds[i].revents = static_cast<short>(devs[i]->poll_events() & (fds[i].events | POLLERR | POLLHUP));
            if (fds[i].revents != 0) ready++;
        }
        if (ready > 0 || timeout_ms == 0) return ready;
        sys::KernelLock lock = sys::kernel_lock();
        if (!waiter.changed) {
            if (!waiter.queue.wait(lock, deadline)) return 0;
        }
    }
}

void* mmap(void* address, size_t length, int prot, int flags, int fd, off_t offset) {
    if (auto file = lookup(fd)) {
        int error = 0;
        void* mapped = file->mmap(length, prot, flags, offset, &error);
        if (mapped == nullptr) {
            errno = error != 0 ? error : ENOMEM;
            return MAP_FAILED;
        }
        return mapped;
    }
    return ::mmap(address, length, prot, flags, fd, offset);
}

namespace {
sys::Mutex g_owned_mutex;
std::map<void*, size_t>& owned_mappings() {
    static auto* m = new std::map<void*, size_t>();
    return *m;
}
}  // namespace

void own_mapping(void* address, size_t length) {
    std::lock_guard<sys::Mutex> guard(g_owned_mutex);
    owned_mappings()[address] = length;
}

int munmap(void* address, size_t length) {
    // Device mappings live in the simulated RAM or register windows; they stay valid,
    // except those that hold host address space of their own.
    if (address == nullptr) return fail_with_errno(EINVAL);
    std::lock_guard<sys::Mutex> guard(g_owned_mutex);
    auto it = owned_mappings().find(address);
    if (it != owned_mappings().end() && it->second == length) {
        owned_mappings().erase(it);
        return ::munmap(address, length);
    }
    return 0;
}

int mkfifo(const char* path, mode_t mode) {
    std::string host = sandbox(path, true);
    if (host.empty()) return fail_with_errno(EACCES);
    return ::mkfifo(host.c_str(), sys::owner_only(mode));
}

int stat(const char* path, struct stat* out) {
    if (out == nullptr) return fail_with_errno(EFAULT);
    if (Device* device = path != nullptr ? find_node(path) : nullptr) {
        *out = {};
        out->st_mode = device->node_type() | 0600;
        return 0;
    }
    std::string host = sandbox(path, false);
    if (host.empty()) return fail_with_errno(EACCES);
    return ::stat(host.c_str(), out);
}

int unlink(const char* path) {
    std::string host = sandbox(path, false);
    if (host.empty()) return fail_with_errno(EACCES);
    return ::unlink(host.c_str());
}

int mkdir(const char* path, mode_t mode) {
    std::string host = sandbox(path, true);
    if (host.empty()) return fail_with_errno(EACCES);
    return ::mkdir(host.c_str(), sys::owner_only(mode));
}

int rename(const char* from, const char* to) {
    std::string a = sandbox(from, false);
    std::string b = sandbox(to, true);
    if (a.empty() || b.empty()) return fail_with_errno(EACCES);
    return ::rename(a.c_str(), b.c_str());
}

int lstat(const char* path, struct stat* out) {
    if (out == nullptr) return fail_with_errno(EFAULT);
    std::string host = sandbox(path, false);
    if (host.empty()) return fail_with_errno(EACCES);
    return ::lstat(host.c_str(), out);
}

int rmdir(const char* path) {
    std::string host = sandbox(path, false);
    if (host.empty()) return fail_with_errno(EACCES);
    return ::rmdir(host.c_str());
}

int chmod(const char* path, mode_t mode) {
    std::string host = sandbox(path, false);
    if (host.empty()) return fail_with_errno(EACCES);
    return ::chmod(host.c_str(), sys::owner_only(mode));
}

int access(const char* path, int mode) {
    std::string host = sandbox(path, false);
    if (host.empty()) return fail_with_errno(EACCES);
    return ::access(host.c_str(), mode);
}

int utime(const char* path, const time_t* accessAndModify) {
    std::string host = sandbox(path, false);
    if (host.empty()) return fail_with_errno(EACCES);
    if (accessAndModify == nullptr) return ::utimes(host.c_str(), nullptr);
    struct timeval times[2] = {{accessAndModify[0], 0}, {accessAndModify[1], 0}};
    return ::utimes(host.c_str(), times);
}

int statvfs(const char* path, struct statvfs* out) {
    if (out == nullptr) return fail_with_errno(EFAULT);
    std::string host = sandbox(path, false);
    if (host.empty()) return fail_with_errno(EACCES);
    return ::statvfs(host.c_str(), out);
}

DIR* opendir(const char* path) {
    std::string host = sandbox(path, false);
    if (host.empty()) {
        errno = EACCES;
        return nullptr;
    }
    return ::opendir(host.c_str());
}

int system(const char* command) {
    if (command == nullptr) return fail_with_errno(EFAULT);
    std::string root;
    for (char c : sys::root()) root += c == '\'' ? std::string("'\\''") : std::string(1, c);
    std::string line = "cd '" + root + "' && " + command;
    sys::OutsideWork outside;  // a host command the caller waits for: it ends by itself
    return ::system(line.c_str());
}

// ---- clocks ---------------------------------------------------------------------------------------

int clock_gettime(clockid_t clock, timespec* out) {
    if (out == nullptr) return fail_with_errno(EFAULT);
    switch (clock) {
    case CLOCK_MONOTONIC:
    case CLOCK_MONOTONIC_RAW:
    case CLOCK_BOOTTIME:
        *out = sys::to_timespec(sys::monotonic_ns());
        return 0;
    case CLOCK_REALTIME:
        *out = sys::to_timespec(sys::realtime_ns());
        return 0;
    default:
        return fail_with_errno(EINVAL);
    }
}

int clock_nanosleep(clockid_t clock, int flags, const timespec* request, timespec* remain) {
    (void)remain;
    if (request == nullptr) return EFAULT;
    int64_t req = sys::from_timespec(*request);
    if ((flags & TIMER_ABSTIME) != 0) {
        int64_t now = clock == CLOCK_REALTIME ? sys::realtime_ns() : sys::monotonic_ns();
        sys::sleep_ns(req - now);
    } else {
        sys::sleep_ns(req);
    }
    return 0;
}

int nanosleep(const timespec* request, timespec* remain) {
    (void)remain;
    if (request == nullptr) return fail_with_errno(EFAULT);
    sys::sleep_ns(sys::from_timespec(*request));
    return 0;
}

int gettimeofday(struct timeval* out) {
    if (out == nullptr) return fail_with_errno(EFAULT);
    int64_t ns = sys::realtime_ns();
    out->tv_sec = static_cast<time_t>(ns / sys::kNsPerSec);
    out->tv_usec = static_cast<suseconds_t>((ns % sys::kNsPerSec) / 1000);
    return 0;
}

int settimeofday(const struct timeval* in) {
    if (in == nullptr) return fail_with_errno(EFAULT);
    sys::set_realtime_ns(static_cast<int64_t>(in->tv_sec) * sys::kNsPerSec + int64_t(in->tv_usec) * 1000);
    return 0;
}

time_t time(time_t* out) {
    time_t now = static_cast<time_t>(sys::realtime_ns() / sys::kNsPerSec);
    if (out != nullptr) *out = now;
    return now;
}

}  // namespace posix
