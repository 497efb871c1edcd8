#include "sim/testcmd/testcmd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sys/sys.h"
#include "sim/scenario/scenario.h"

namespace sim {

namespace {
constexpr size_t kNameOffset = 8;
constexpr size_t kNameSize = 32;
constexpr size_t kArgsOffset = 40;
constexpr size_t kArgsSize = 64;
// How long, in real milliseconds, the camera may take to open its end again / to read a record.
constexpr int kReopenWaitMs = 1000;
constexpr int kTakeWaitMs = 5000;
}  // namespace

bool testcmd_record(const std::string& name, const std::string& args, std::array<uint8_t, kTestCmdRecordSize>* out) {
    if (name.size() >= kNameSize || args.size() >= kArgsSize || name.empty()) return false;
    out->fill(0);
    std::memcpy(out->data(), "TEST", 4);
    std::memcpy(out->data() + kNameOffset, name.data(), name.size());
    std::memcpy(out->data() + kArgsOffset, args.data(), args.size());
    return true;
}

std::string testcmd_send(const std::string& fifo_host_path, const std::string& name, const std::string& args) {
    std::array<uint8_t, kTestCmdRecordSize> record;
    if (!testcmd_record(name, args, &record)) return "name or arguments too long";
    // Non-blocking: with no reader the open fails at once instead of hanging. Right after a
    // record the camera has its end closed for a moment: a short while is allowed for that.
    int fd = -1;
    for (int i = 0; i < kReopenWaitMs; ++i) {
        fd = ::open(fifo_host_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENXIO) break;
        ::poll(nullptr, 0, 1);
    }
    if (fd < 0) return errno == ENXIO ? "the camera is not reading its test FIFO" : std::strerror(errno);
    ssize_t n = ::write(fd, record.data(), record.size());
    int error = errno;
    if (n != static_cast<ssize_t>(record.size())) {
        ::close(fd);
        return n < 0 ? std::strerror(error) : "short write";
    }
    // The camera closes its end after each record and opens it afresh: a record still in the
    // pipe when its end closes and no writer holds the pipe is gone. So this end stays open
    // until the camera has read the record (a caller holding virtual time keeps it standing
    // meanwhile, so the camera's next command cannot overtake it).
    bool taken = false;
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
    scenario_register_verb("testcmd", [](const std::vector<std::string>& args) -> std::string {
        if (args.empty() || args.size() > 2) return "testcmd takes NAME [ARGS]";
        return testcmd_send(sys::host_path("/tmp/test_fifo"), args[0], args.size() == 2 ? args[1] : "");
    });
}

}  // namespace sim
