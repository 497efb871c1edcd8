// adjcmd: one request of an adjustment tool to a running camera's file system, on the
// adjustment queues of that camera (its CAMERA_ROOT), and the reply as text.
//   adjcmd COMMAND [P1 [P2 [P3 [P4]]]] [--timeout SECONDS]
#include <signal.h>
#include <sys/ipc.h>
#include <sys/msg.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/sysv_queue.h"
#include "tools/cli/tool_cli.h"

namespace {

// Exit statuses: a reply with result 0 (or data), a refused request or no camera (a usage
// error is tool::kUsage).
constexpr int kDone = tool::kDone;
constexpr int kRefused = tool::kRefused;

constexpr key_t kRequestKey = 0x11010001, kReplyKey = 0x11010002;

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: adjcmd COMMAND [P1 [P2 [P3 [P4]]]] [--timeout SECONDS]\n"
                 "       adjcmd --help\n"
                 "Sends one adjustment request to the file system of the camera running on $CAMERA_ROOT\n"
                 "(CAMERA_ROOT defaults to ./camera-root) and prints its reply.\n"
                 "  COMMAND  1 media check (P1 media type), 2 format (P1 media type, P2 0 quick or 1 full),\n"
                 "           5 media information (P1 media type), 6 JET set (P1 selector 0 or 1),\n"
                 "           7 JET request, 8 JET status, 9 (not supported), 10 JET sequence (P1 selector,\n"
                 "           P2-P4 seconds), 11 the JET status of the last sequence\n"
                 "  P1-P4    16-bit numbers; media types: 2 the VX card (\"/dev/vx\"), 6 the SD card (\"/dev/mmca\")\n"
                 "  --timeout  seconds to wait for the reply (default 60)\n"
                 "Prints \"reply COMMAND: \" and the reply's 32-bit words in hexadecimal (a shorter tail as bytes).\n"
                 "Exit status: 0 a reply with result 0 or data, 1 a reply with a failure or no camera\n"
                 "answering, 2 a usage error.\n");
}

bool number(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
    *out = v;
    return true;
}

// The camera_main that holds the root (its lock file names its process): its process id, 0
// when that process has ended (a camera that was killed leaves its queues behind, and nobody
// would answer them), -1 when the root has no camera_main's lock (a machine of another
// program, whose queues are all there is to go by).
constexpr pid_t kCameraEnded = 0;
constexpr pid_t kNoCameraLock = -1;
pid_t camera_process(const std::string& root) {
    FILE* lock = std::fopen((root + "/sim/camera_main.lock").c_str(), "r");
    if (lock == nullptr) return kNoCameraLock;
    long pid = 0;
    int got = std::fscanf(lock, "%ld", &pid);
    std::fclose(lock);
    if (got != 1 || pid <= 0) return kCameraEnded;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM ? pid_t(pid) : kCameraEnded;
}

struct Message {
    long type;
    uint8_t text[1026];
};

}  // namespace

int main(int argc, char** argv) {
    if (tool::help_asked(argc, argv)) return tool::help(usage);
    std::vector<long> words;
    long timeout_s = 60;
    for (int i = 1; i < argc; ++i) {
        long v = 0;
        if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc && number(argv[i + 1], 1, 86400, &v)) {
            timeout_s = v;
            ++i;
        } else if (words.empty() && number(argv[i], 0, 0xFFFF, &v)) {
            words.push_back(v);
        } else if (!words.empty() && words.size() < 5 && number(argv[i], -32768, 0xFFFF, &v)) {
            words.push_back(v);
        } else {
            return tool::usage_error(usage, "adjcmd", std::string(argv[i]) + ": not a command or parameter");
        }
    }
    if (words.empty()) return tool::usage_error(usage);
    const char* env = std::getenv("CAMERA_ROOT");
    std::string root = env != nullptr && *env != '\0' ? env : "./camera-root";
    int requests = msgget(posix::instance_key_of(root.c_str(), kRequestKey), 0);
    int replies = msgget(posix::instance_key_of(root.c_str(), kReplyKey), 0);
    pid_t camera = camera_process(root);
    if (requests < 0 || replies < 0 || camera == kCameraEnded) {
        return tool::refuse("adjcmd", root,
                            requests < 0 || replies < 0 ? "no adjustment queues; no camera runs on this CAMERA_ROOT"
                                                        : "no camera runs on this CAMERA_ROOT (its queues are left from one that was killed)");
    }
    // A reply left over from an earlier tool that gave up belongs to nobody.
    Message stale{};
    while (msgrcv(replies, &stale, sizeof stale.text, 0, IPC_NOWAIT) >= 0) {
    }
    Message request{};
    request.type = 1;
    for (size_t i = 0; i < words.size(); ++i) {
        request.text[2 * i] = uint8_t(words[i]);
        request.text[2 * i + 1] = uint8_t(uint16_t(words[i]) >> 8);
    }
    if (msgsnd(requests, &request, 2 * words.size(), 0) != 0) {
        std::fprintf(stderr, "adjcmd: the request could not be sent: %s\n", std::strerror(errno));
        return kRefused;
    }
    // The tool runs on the host's time: it polls the reply queue until the time-out, and
    // gives up at once when the camera ends (killed, it leaves its queues behind).
    Message reply{};
    ssize_t n = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    for (int polls = 0;; ++polls) {
        n = msgrcv(replies, &reply, sizeof reply.text, 0, IPC_NOWAIT);
        if (n >= 0) break;
        const int error = errno;
        if (error == ENOMSG && camera > 0 && polls % 10 == 9 && ::kill(camera, 0) != 0 && errno == ESRCH) {
            return tool::refuse("adjcmd", root, "no reply: the camera (process " + std::to_string(camera) + ") ended");
        }
        if (error != ENOMSG || std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "adjcmd: no reply: %s\n", error == ENOMSG ? "timed out" : std::strerror(error));
            return kRefused;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (n < 2) {
        std::fprintf(stderr, "adjcmd: a reply of %zd bytes\n", n);
        return kRefused;
    }
    unsigned command = unsigned(reply.text[0] | reply.text[1] << 8);
    std::printf("reply %u:", command);
    size_t at = 2;
    for (; at + 4 <= size_t(n); at += 4) {
        uint32_t w = uint32_t(reply.text[at]) | uint32_t(reply.text[at + 1]) << 8 | uint32_t(reply.text[at + 2]) << 16 |
                     uint32_t(reply.text[at + 3]) << 24;
        std::printf(" 0x%08x", w);
    }
    for (; at < size_t(n); ++at) std::printf(" %02x", reply.text[at]);
    std::printf("\n");
    // A reply of one result word is a success only when that word is 0.
    if (n == 6) {
        uint32_t result = uint32_t(reply.text[2]) | uint32_t(reply.text[3]) << 8 | uint32_t(reply.text[4]) << 16 |
                          uint32_t(reply.text[5]) << 24;
        return result == 0 ? kDone : kRefused;
    }
    return kDone;
}
