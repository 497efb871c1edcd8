#include "sim/testcmd/testcmd.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstring>
#include <vector>

#include "app/core/drawsrv/test_commands.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/scenario/scenario.h"

namespace sim {

namespace {
constexpr size_t kNameOffset = 8;
constexpr size_t kNameSize = 32;
constexpr size_t kArgsOffset = 40;
constexpr size_t kArgsSize = 64;
// How long, in real milliseconds, the camera may take to read a record.
constexpr int kTakeWaitMs = 5000;
constexpr int64_t kReaderWaitNs = 1000000000;  // 1 s
constexpr int64_t kReaderRetryNs = 1000000;    // 1 ms

// Opens the FIFO for writing. Non-blocking: with no reader the open fails at once instead of
// hanging. The camera reopens its FIFO for every command and makes it at start, so a missing
// reader or FIFO is tried again until `give_up`, in the machine's time.
int open_writer(const std::string& fifo_host_path, int64_t give_up) {
    for (;;) {
        int fd = ::open(fifo_host_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || (errno != ENXIO && errno != ENOENT) || sys::monotonic_ns() >= give_up) return fd;
        sys::sleep_ns(kReaderRetryNs);
    }
}

}  // namespace

PipeSignalHeld::PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
}

PipeSignalHeld::~PipeSignalHeld() {
    timespec none{0, 0};
    while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

bool testcmd_record(const std::string& name, const std::string& args, std::array<uint8_t, kTestCmdRecordSize>* out) {
    if (name.size() >= kNameSize || args.size() >= kArgsSize || name.empty()) return false;
    out->fill(0);
    std::memcpy(out->data(), "TEST", 4);
    std::memcpy(out->data() + kNameOffset, name.data(), name.size());
    std::memcpy(out->data() + kArgsOffset, args.data(), args.size());
    return true;
}

bool testcmd_known_module(const std::string& name) {
    for (const char* known : DRAWSRV_TEST_COMMAND_NAMES)
        if (name == known) return true;
    return false;
}

std::string testcmd_modules() {
    std::string list;
    for (const char* known : DRAWSRV_TEST_COMMAND_NAMES) list += (list.empty() ? "" : " ") + std::string(known);
    return list;
}

std::string testcmd_check(const std::string& name, const std::string& args) {
    if (!testcmd_known_module(name)) return "unknown module \"" + name + "\" (the camera's modules: " + testcmd_modules() + ")";
    if (name.size() >= kNameSize) return "the module name is longer than " + std::to_string(kNameSize - 1) + " characters";
    if (args.size() >= kArgsSize)
        return "the arguments are longer than " + std::to_string(kArgsSize - 1) + " characters";
    return std::string();
}

std::string testcmd_send(const std::string& fifo_host_path, const std::string& name, const std::string& args) {
    std::array<uint8_t, kTestCmdRecordSize> record;
    if (!testcmd_record(name, args, &record)) return "name or arguments too long";
    return testcmd_write(fifo_host_path, record.data(), record.size());
}

std::string testcmd_write(const std::string& fifo_host_path, const uint8_t* bytes, size_t size) {
    const std::vector<uint8_t> record(bytes, bytes + size);
    // The camera closes its end after each record, runs the command and opens it afresh. An
    // open made while it still ran the last command finds its end about to close: the write
    // then meets no reader (EPIPE) and is made again on a fresh open.
    PipeSignalHeld held;
    int64_t give_up = sys::monotonic_ns() + kReaderWaitNs;
    int fd = -1;
    for (;;) {
        fd = open_writer(fifo_host_path, give_up);
        if (fd < 0) return errno == ENXIO ? "the camera is not reading its test FIFO" : std::strerror(errno);
        // The record counts as work in flight until the camera has read it.
        ssize_t n = posix::write_fifo(fd, record.data(), record.size());
        int error = errno;
        if (n == static_cast<ssize_t>(record.size())) break;
        ::close(fd);
        if (n < 0 && error == EPIPE && sys::monotonic_ns() < give_up) {
            sys::sleep_ns(kReaderRetryNs);
            continue;
        }
        return n < 0 ? std::strerror(error) : "short write";
    }
    // A record still in the pipe when the camera's end closes survives only while a writer
    // holds the pipe, so this end stays open until the camera has read the record.
    // The bytes in flight hold the machine's time while the camera waits for them; this end
    // waits outside it, so a camera busy with an earlier command can still finish it.
    bool taken = false;
    sys::OutsideWait outside;
    for (int i = 0; i < kTakeWaitMs && !taken; ++i) {
        int left = 0;
        if (::ioctl(fd, FIONREAD, &left) != 0 || left == 0) {
            taken = true;
        } else {
            ::poll(nullptr, 0, 1);
        }
    }
    ::close(fd);
    return taken ? std::string() : "the camera did not read the record";
}

void testcmd_register_verb() {
    auto check = [](const std::vector<std::string>& args) -> std::string {
        if (args.empty() || args.size() > 2) return "testcmd takes NAME [ARGS]";
        if (std::string e = testcmd_check(args[0], args.size() == 2 ? args[1] : ""); !e.empty()) return "testcmd: " + e;
        return std::string();
    };
    scenario_register_verb(
        "testcmd",
        [check](const std::vector<std::string>& args) -> std::string {
            if (std::string e = check(args); !e.empty()) return e;
            return testcmd_send(sys::host_path("/tmp/test_fifo"), args[0], args.size() == 2 ? args[1] : "");
        },
        check);
}

}  // namespace sim
