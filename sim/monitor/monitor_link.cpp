#include "sim/monitor/monitor_link.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/hw/hw.h"
#include "platform/sys/process_end.h"
#include "platform/sys/sys.h"

namespace sim {

namespace {

constexpr uint32_t kInputOffset = 16;
constexpr uint32_t kInputSize = 1024;
constexpr uint32_t kOutputOffset = 1040;
constexpr uint32_t kOutputSize = 19440;
constexpr uint32_t kRingsSize = kOutputOffset + kOutputSize;
enum { kInRead = 0, kInWrite = 1, kOutRead = 2, kOutWrite = 3 };

std::atomic_ref<uint32_t> word(uint8_t* rings, int n) { return std::atomic_ref<uint32_t>(reinterpret_cast<uint32_t*>(rings)[n]); }

}  // namespace

MonitorLink::MonitorLink(uint32_t rings_phys) : phys_(rings_phys) {}

uint8_t* MonitorLink::rings() { return static_cast<uint8_t*>(hw::ram_ptr(phys_, kRingsSize)); }

size_t MonitorLink::write(const std::string& text) { return write(text.data(), text.size()); }

size_t MonitorLink::write(const char* text, size_t length) {
    uint8_t* r = rings();
    if (r == nullptr) return 0;
    size_t done = 0;
    for (; done < length; ++done) {
        uint32_t w = word(r, kInWrite).load(std::memory_order_relaxed) % kInputSize;
        uint32_t next = (w + 1) % kInputSize;
        if (next == word(r, kInRead).load(std::memory_order_acquire) % kInputSize) break;
        r[kInputOffset + w] = static_cast<uint8_t>(text[done]);
        word(r, kInWrite).store(next, std::memory_order_release);
    }
    return done;
}

size_t MonitorLink::read_into(char* out, size_t size) {
    uint8_t* r = rings();
    if (r == nullptr) return 0;
    uint32_t rd = word(r, kOutRead).load(std::memory_order_relaxed) % kOutputSize;
    uint32_t wr = word(r, kOutWrite).load(std::memory_order_acquire) % kOutputSize;
    size_t n = 0;
    for (; rd != wr && n < size; ++n) {
        out[n] = static_cast<char>(r[kOutputOffset + rd]);
        rd = (rd + 1) % kOutputSize;
    }
    word(r, kOutRead).store(rd, std::memory_order_release);
    return n;
}

std::string MonitorLink::read() {
    std::string out;
    char piece[512];
    for (size_t n; (n = read_into(piece, sizeof piece)) > 0;) out.append(piece, n);
    return out;
}

std::string MonitorLink::read_until(const std::string& needle, int64_t timeout_ns, size_t from) {
    std::string text;
    int64_t deadline = sys::monotonic_ns() + timeout_ns;
    for (;;) {
        text += read();
        if (text.size() >= from && text.find(needle, from) != std::string::npos) return text;
        if (sys::monotonic_ns() >= deadline) return text;
        sys::sleep_ns(10 * 1000 * 1000);
    }
}

std::string MonitorLink::command(const std::string& line, const std::string& prompt, int64_t timeout_ns) {
    write(line + "\r");
    return read_until(prompt, timeout_ns);
}

// ---- the pseudo-terminal bridge ---------------------------------------------------------------

namespace {

struct Bridge {
    int master = -1;
    int slave = -1;  // kept open so the terminal lives while nobody else has it open
    MonitorLink link;
};

void* bridge_main(void* arg) {
    auto* bridge = static_cast<Bridge*>(arg);
    // Fixed buffers: the bridge allocates nothing on the heap the machine's threads share, so
    // that its looks, on the host's time, leave the heap's layout to the machine.
    static char out[4096];
    static char pending_input[256];
    size_t pending = 0;
    // A piece of the console's text the terminal has not taken all of yet. It waits for the
    // terminal's reader, and the console's ring waits behind it, so that a reader slower than
    // the console loses nothing in the middle of a line while the ring has room; once the ring
    // is full the console's own overflow rule holds. A terminal that takes nothing for a
    // second has nobody reading it: from then on what it cannot take is dropped, as the ring
    // is drained, until it takes text again.
    size_t out_length = 0;
    size_t out_done = 0;
    int64_t stalled_since = 0;
    bool unread = false;
    constexpr int64_t kNobodyReads = 1000LL * 1000 * 1000;
    for (;;) {
        for (;;) {
            if (out_done == out_length) {
                out_length = bridge->link.read_into(out, sizeof out);
                out_done = 0;
                if (out_length == 0) break;
            }
            ssize_t n = ::write(bridge->master, out + out_done, out_length - out_done);
            if (n <= 0) {
                if (!unread) break;
                out_done = out_length;  // nobody reads the terminal: the text is dropped
                continue;
            }
            out_done += static_cast<size_t>(n);
            stalled_since = 0;
            unread = false;
        }
        const bool waiting = out_done < out_length;
        if (waiting) {
            const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();  // the host's time, as the terminal's reader
            if (stalled_since == 0) {
                stalled_since = now;
            } else if (now - stalled_since >= kNobodyReads) {
                unread = true;
                stalled_since = 0;
                continue;
            }
        }
        {
            // A host wait, outside the machine's time. A suspended machine writes nothing, so
            // the bridge then looks once a second only; text waiting for the terminal is looked
            // at again as soon as the terminal has room.
            int interval_ms = sys::machine_suspended() ? 1000 : 20;
            const short reading = pending < sizeof pending_input ? POLLIN : 0;
            pollfd p{bridge->master, static_cast<short>(reading | (waiting ? POLLOUT : 0)), 0};
            if (p.events == 0) {
                ::poll(nullptr, 0, interval_ms);  // the console takes nothing now: look later
            } else if (::poll(&p, 1, interval_ms) > 0 && (p.revents & POLLIN) != 0 && reading != 0) {
                ssize_t n = ::read(bridge->master, pending_input + pending, sizeof pending_input - pending);
                if (n > 0) pending += static_cast<size_t>(n);
            }
        }
        if (pending > 0) {
            const size_t taken = bridge->link.write(pending_input, pending);
            std::memmove(pending_input, pending_input + taken, pending - taken);
            pending -= taken;
        }
    }
    return nullptr;
}

}  // namespace

std::string monitor_pty_start() {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0) ::close(master);
        return "";
    }
    const char* name = ::ptsname(master);
    std::string path = name != nullptr ? name : "";
    // The camera's own user only: the console can read and change the camera's memory.
    if (path.empty() || ::chmod(path.c_str(), 0600) != 0) {
        ::close(master);
        return "";
    }
    int slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) {
        termios raw{};
        if (::tcgetattr(slave, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(slave, TCSANOW, &raw);
        }
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    std::string link = sys::host_path("/dev/monitor", true);
    std::error_code ignored;
    std::filesystem::remove(link, ignored);
    std::filesystem::create_symlink(path, link, ignored);
    // The terminal closes with the process: the link goes with it, however the run ends.
    static std::string s_link;
    s_link = link;
    static const bool s_removal = (sys::at_end([] {
                                       std::error_code error;
                                       std::filesystem::remove(s_link, error);
                                   }),
                                   true);
    (void)s_removal;

    auto* bridge = new Bridge{master, slave, MonitorLink()};  // lives as long as the process
    // The terminal's side is outside the machine, as the panel is: a host thread that takes no
    // turns, so that its looks at the terminal (on the host's time) never reorder the
    // machine's threads.
    pthread_t thread{};
    if (pthread_create(&thread, nullptr, bridge_main, bridge) != 0) return "";
    pthread_setname_np(thread, "monitor pty");
    pthread_detach(thread);
    return path;
}

}  // namespace sim
