#include "sim/monitor/monitor_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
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

size_t MonitorLink::write(const std::string& text) {
    uint8_t* r = rings();
    if (r == nullptr) return 0;
    size_t done = 0;
    for (char c : text) {
        uint32_t w = word(r, kInWrite).load(std::memory_order_relaxed) % kInputSize;
        uint32_t next = (w + 1) % kInputSize;
        if (next == word(r, kInRead).load(std::memory_order_acquire) % kInputSize) break;
        r[kInputOffset + w] = static_cast<uint8_t>(c);
        word(r, kInWrite).store(next, std::memory_order_release);
        ++done;
    }
    return done;
}

std::string MonitorLink::read() {
    uint8_t* r = rings();
    std::string out;
    if (r == nullptr) return out;
    uint32_t rd = word(r, kOutRead).load(std::memory_order_relaxed) % kOutputSize;
    uint32_t wr = word(r, kOutWrite).load(std::memory_order_acquire) % kOutputSize;
    while (rd != wr) {
        out += static_cast<char>(r[kOutputOffset + rd]);
        rd = (rd + 1) % kOutputSize;
    }
    word(r, kOutRead).store(rd, std::memory_order_release);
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
    std::string pending_input;
    for (;;) {
        std::string out = bridge->link.read();
        size_t done = 0;
        while (done < out.size()) {
            ssize_t n = ::write(bridge->master, out.data() + done, out.size() - done);
            if (n <= 0) break;  // nobody reads the terminal: the text is dropped
            done += static_cast<size_t>(n);
        }
        {
            // A host wait: the bridge does not hold the machine's time while it polls. A
            // suspended machine writes nothing, so the bridge then looks once a second only.
            int interval_ms = sys::machine_suspended() ? 1000 : 20;
            sys::OutsideWait outside;
            pollfd p{bridge->master, POLLIN, 0};
            if (::poll(&p, 1, interval_ms) > 0 && (p.revents & POLLIN) != 0) {
                char buffer[256];
                ssize_t n = ::read(bridge->master, buffer, sizeof buffer);
                if (n > 0) pending_input.append(buffer, static_cast<size_t>(n));
            }
        }
        if (!pending_input.empty()) pending_input.erase(0, bridge->link.write(pending_input));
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
    sys::ThreadAttr attr;
    attr.name = "monitor pty";
    sys::ThreadHandle thread = nullptr;
    if (sys::thread_create(&thread, attr, bridge_main, bridge) != 0) return "";
    return path;
}

}  // namespace sim
