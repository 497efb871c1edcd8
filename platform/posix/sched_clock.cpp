/*
 * Records each write to the trace node as a string in memory and, when the host file is open, as a
 * timestamped line there, and lets threads block until a given text has been written. A write
 * wakes the waiters, which search only the strings in memory. File, strings and wait queue are
 * touched only under the kernel lock. An install empties the list, so indices count from the
 * latest one.
 */
#include "platform/posix/sched_clock.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace posix {

namespace {

struct Trace {
    std::vector<std::string> marks;
    FILE* file = nullptr;
    sys::WaitQueue watchers;
};

Trace& trace() {
    static auto* t = new Trace();
    return *t;
}

class SchedClockFile : public File {
public:
    ssize_t write(const void* buffer, size_t length) override {
        std::string text(static_cast<const char*>(buffer), length);
        sys::KernelLock lock = sys::kernel_lock();
        int64_t us = sys::sched_clock_us();  // under the lock, so the lines stay in time order
        Trace& t = trace();
        t.marks.push_back(text);
        // Without an open file the mark is still kept, so waits work all the same.
        if (t.file != nullptr) {
            std::fprintf(t.file, "%" PRId64 " %s\n", us, text.c_str());
            // Flushed at once, so the line has left the stdio buffer before the waiters are woken.
            std::fflush(t.file);
        }
        t.watchers.wake_all(lock);
        return static_cast<ssize_t>(length);
    }
    ssize_t read(void*, size_t) override { return -EACCES; }
};

class SchedClockDevice : public Device {
public:
    int open(int, std::unique_ptr<File>* out) override {
        *out = std::make_unique<SchedClockFile>();
        return 0;
    }
};

}  // namespace

void sched_clock_install() {
    // Never destroyed: task threads may still write marks while the process exits.
    static auto* device = new SchedClockDevice;
    register_node("/proc/sched_clock", device);
    std::string path = sys::host_path("/proc/sched_clock", true);
    sys::KernelLock lock = sys::kernel_lock();
    Trace& t = trace();
    if (t.file != nullptr) std::fclose(t.file);
    t.file = sys::create_file(path);
    t.marks.clear();
}

std::vector<std::string> sched_clock_marks() {
    sys::KernelLock lock = sys::kernel_lock();
    return trace().marks;
}

int64_t sched_clock_wait(const std::string& needle, int64_t from, int64_t deadline_ns) {
    sys::KernelLock lock = sys::kernel_lock();
    Trace& t = trace();
    for (;;) {
        // Each pass rescans from the same index, a negative one counting as 0. With marks a, b, a
        // and needle a, from 1 returns 2; from 3 waits for a later mark.
        for (size_t i = from < 0 ? 0 : static_cast<size_t>(from); i < t.marks.size(); ++i) {
            if (t.marks[i].find(needle) != std::string::npos) return static_cast<int64_t>(i);
        }
        if (!t.watchers.wait(lock, deadline_ns)) return -1;
    }
}

}  // namespace posix
