// fwhost: the update host. `fwhost IMAGE` runs a whole firmware update of a scrambled image
// through the updater's C API in its own process, on a simulated machine of its own
// (CAMERA_ROOT, default ./camera-root): Init, QueryVersion, the guard check with the
// application's answer, the switch request; then, as the updater program, Init, the guard
// check, the firmware write and Complete. `fwhost IMAGE --port PORT` plays the host of the
// camera's part against a camera_main whose scenario ran `usb plug update PORT`; `fwhost IMAGE
// --updater` then plays the updater program on that camera's root once it has stopped.
// `fwhost pack` makes such an image.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "libs/fwrenew/fwrenew.h"
#include "libs/fwrenew/host/fw_host.h"
#include "libs/fwrenew/host/fw_image.h"
#include "platform/sys/sys.h"
#include "sim/boot/all_devices.h"
#include "sim/updater/updater_sim.h"
#include "sim/updater/usb_update.h"
#include "tools/cli/tool_cli.h"

namespace {

constexpr int kRefused = tool::kRefused;
constexpr int kUsageError = tool::kUsage;

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: fwhost IMAGE [--port PORT | --updater]\n"
                 "       fwhost pack BODY FIRMWARE OUT [--major N] [--minor N] [--model N] [--region N] [--mode P|U]\n"
                 "  IMAGE      a scrambled firmware stream (as `fwhost pack` writes it)\n"
                 "  --port     the camera's part against the camera_main whose scenario ran `usb plug update\n"
                 "             PORT` (127.0.0.1:PORT): Init, QueryVersion, the guard check, the switch\n"
                 "  --updater  the updater program's part on $CAMERA_ROOT after that camera switched and stopped\n"
                 "  pack       header + BODY (a cramfs image) + FIRMWARE, cut into records and scrambled\n"
                 "The machine is $CAMERA_ROOT (default ./camera-root); the body image the update wrote is\n"
                 "var/updater/bodyimg in it.\n"
                 "Exit status: 0 the update completed (or the image was packed), 1 refused, 2 a usage error.\n");
}

// The whole file in one read of its size (an image is tens of megabytes: a character at a
// time took most of an update's processor time).
bool read_all(const char* path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) {  // no size to ask (a pipe): as it comes
        in.clear();
        out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    out->resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out->data()), size);
    return in.gcount() == size;
}

bool number(const char* text, uint32_t* out) {
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 0);
    if (end == text || *end != '\0' || v > 0xFFFFFFFFul) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

int pack(int argc, char** argv) {
    if (argc < 5) {
        usage(stderr);
        return kUsageError;
    }
    fwimage::Header h;
    for (int i = 5; i < argc; i += 2) {
        uint32_t v = 0;
        if (i + 1 >= argc) {
            usage(stderr);
            return kUsageError;
        }
        std::string option = argv[i];
        if (option == "--mode") {
            if (std::strlen(argv[i + 1]) != 1) return tool::usage_error(usage, "fwhost", "--mode takes P or U");
            h.mode_type = static_cast<uint8_t>(argv[i + 1][0]);
            continue;
        }
        if (!number(argv[i + 1], &v)) {
            std::fprintf(stderr, "fwhost: %s: not a number: %s\n", argv[i], argv[i + 1]);
            return kUsageError;
        }
        if (option == "--major" && v <= 0xFF) h.major = static_cast<uint8_t>(v);
        else if (option == "--minor" && v <= 0xFF) h.minor = static_cast<uint8_t>(v);
        else if (option == "--model") h.model = v;
        else if (option == "--region") h.region = v;
        else {
            usage(stderr);
            return kUsageError;
        }
    }
    std::vector<uint8_t> body, firmware;
    if (tool::need_input("fwhost", argv[2]) != 0 || tool::need_input("fwhost", argv[3]) != 0) return kRefused;
    if (!read_all(argv[2], &body) || body.empty()) {
        std::fprintf(stderr, "fwhost: cannot read the body image %s\n", argv[2]);
        return kRefused;
    }
    if (!read_all(argv[3], &firmware)) {
        std::fprintf(stderr, "fwhost: cannot read the firmware %s\n", argv[3]);
        return kRefused;
    }
    h.entries = {{h.mode_type == 'P' ? uint8_t{'P'} : uint8_t{'U'}, 512, static_cast<uint32_t>(body.size())}};
    h.firmware_offset = 512 + static_cast<uint32_t>(body.size());
    std::vector<uint8_t> plain = fwimage::firmware_header(h);
    plain.insert(plain.end(), body.begin(), body.end());
    plain.insert(plain.end(), firmware.begin(), firmware.end());
    std::vector<uint8_t> stream = fwimage::scrambled_stream(plain);
    // The packed image, as every file the tool makes, is its owner's alone whatever the umask.
    if (!sys::write_file(argv[4], std::string(stream.begin(), stream.end()))) {
        std::fprintf(stderr, "fwhost: cannot write %s\n", argv[4]);
        return kRefused;
    }
    std::printf("%s: %zu bytes of stream in %zu records\n", argv[4], stream.size(), stream.size() / 1000);
    return 0;
}

int s_guard_calls = 0;
int s_switch_calls = 0;
void on_callback(UpdaterAPI::CALLBACK_ID id, void*) {
    // Counted here, answered by the main thread between polls (never inside the callback).
    if (id == UpdaterAPI::CALLBACK_CHK_GUARD) __atomic_add_fetch(&s_guard_calls, 1, __ATOMIC_SEQ_CST);
    if (id == UpdaterAPI::CALLBACK_SWITCH_MODE) __atomic_add_fetch(&s_switch_calls, 1, __ATOMIC_SEQ_CST);
}

std::vector<uint8_t> send(const std::vector<uint8_t>& p) {
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    if (GetCommandBuffer(&buffer, &size) != 0 || p.size() > size) return {};
    std::memcpy(buffer, p.data(), p.size());
    const uint8_t* reply = nullptr;
    uint32_t reply_size = 0;
    if (SetData(buffer, static_cast<uint32_t>(p.size()), &reply, &reply_size) != 0) return {};
    return std::vector<uint8_t>(reply, reply + reply_size);
}

// The application's part between polls: the guard passes, the switch is granted.
void answer_callbacks() {
    static int guard_answered = 0, switch_answered = 0;
    int guard = __atomic_load_n(&s_guard_calls, __ATOMIC_SEQ_CST);
    if (guard > guard_answered) {
        guard_answered = guard;
        UpdaterAPI::GUARD_STATUS_ID ok = UpdaterAPI::GUARD_STATUS_OK;
        SetChkGuardResult(&ok, 1);
        std::printf("guard callback: the application passes the image\n");
    }
    int switches = __atomic_load_n(&s_switch_calls, __ATOMIC_SEQ_CST);
    if (switches > switch_answered) {
        switch_answered = switches;
        int ready = ReadyToSwitchMode();
        int switched = ready == 0 ? SwitchMode(UpdaterAPI::MODE_OPTION_UPDATER) : ready;
        std::printf("switch callback: ReadyToSwitchMode %d, SwitchMode %d\n", ready, switched);
    }
    sys::sleep_ns(1000000);
}

// The exchange both parts begin with: Init, QueryVersion, the guard check of the image's start.
bool opening(fwimage::UpdateHost& host, const char* who, const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> reply = host.request(0x0001);
    if (reply.size() != 512 || fwimage::status_of(reply.data()) != 1) {
        std::fprintf(stderr, "fwhost: Init refused%s\n", reply.size() == 512 ? "" : " (no answer)");
        return false;
    }
    std::printf("%s: Init\n", who);
    reply = host.request(0x0020);
    if (reply.size() == 512 && fwimage::status_of(reply.data()) == 1) {
        std::printf("QueryVersion: installed %u.%u\n", ByteOrder_ReadLE16(reply.data() + 34), ByteOrder_ReadLE16(reply.data() + 32));
    }
    std::vector<uint16_t> statuses = host.guard_check(stream, stream.size() < 2000 ? stream.size() : 2000);
    std::printf("ChkGuard:");
    for (uint16_t s : statuses) std::printf(" 0x%04X", s);
    std::printf("%s\n", statuses.empty() ? (" " + host.error()).c_str() : "");
    return statuses == std::vector<uint16_t>{1};
}

bool camera_switch(fwimage::UpdateHost& host) {
    if (!host.switch_mode()) {
        std::fprintf(stderr, "fwhost: SwitchMode: %s\n", host.error().c_str());
        return false;
    }
    std::printf("SwitchMode: the camera starts into the updater next\n");
    return true;
}

bool phase(bool updater_mode, const std::vector<uint8_t>& stream) {
    if (OpenUpdater(updater_mode ? &stream : nullptr) != 0 || Initialize(on_callback, nullptr) != 0) {
        std::fprintf(stderr, "fwhost: the updater does not start (is the machine's reserved area there?)\n");
        return false;
    }
    fwimage::UpdateHost host(send, answer_callbacks);
    if (!opening(host, updater_mode ? "updater" : "camera", stream)) return false;
    if (!updater_mode) {
        if (!camera_switch(host)) return false;
        Finalize();
        CloseUpdater();
        return true;
    }
    if (!host.write_firmware(stream)) {
        std::fprintf(stderr, "fwhost: WriteFirm: %s\n", host.error().c_str());
        return false;
    }
    std::printf("WriteFirm: %zu bytes in %u packets\n", stream.size(), host.packets());
    std::printf("Complete\n");
    std::fflush(stdout);
    host.request(0x0100);  // the updater ends the process
    return false;
}

// ---- the camera_main over its USB command channel ------------------------------------------------

// One packet framed by its 4-byte little-endian length, and the answer framed the same way
// (empty when the camera sent none, or the connection is gone).
std::vector<uint8_t> exchange(int fd, const std::vector<uint8_t>& packet) {
    const auto n = static_cast<uint32_t>(packet.size());
    uint8_t head[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                       static_cast<uint8_t>(n >> 24)};
    if (!sim::stream_send_all(fd, head, sizeof head) || !sim::stream_send_all(fd, packet.data(), packet.size())) return {};
    if (!sim::stream_recv_all(fd, head, sizeof head)) return {};
    const uint32_t length = ByteOrder_ReadLE32(head);
    if (length > 65536) return {};
    std::vector<uint8_t> answer(length);
    if (length > 0 && !sim::stream_recv_all(fd, answer.data(), length)) return {};
    return answer;
}

// Connects to the camera's bridge, trying again while the camera boots (up to a minute).
int connect_camera(uint32_t port) {
    for (int attempt = 0; attempt < 300; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // another process: the host's clock
    }
    return -1;
}

int over_port(const std::vector<uint8_t>& stream, uint32_t port) {
    const int fd = connect_camera(port);
    if (fd < 0) {
        std::fprintf(stderr, "fwhost: no camera answers on 127.0.0.1:%u (its scenario runs `usb plug update %u`)\n", port, port);
        return kRefused;
    }
    // The camera answers the guard check and the switch itself; between polls the host waits,
    // two minutes at most: then the connection is shut and the step fails. An answer that never
    // comes ends its wait after the same two minutes (a camera that never opens its update
    // channel held the host in its read for good).
    const timeval limit{120, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    fwimage::UpdateHost host([fd](const std::vector<uint8_t>& p) { return exchange(fd, p); },
                             [fd, until] {
                                 if (std::chrono::steady_clock::now() > until) ::shutdown(fd, SHUT_RDWR);
                                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
                             });
    const bool done = opening(host, "camera", stream) && camera_switch(host);
    ::close(fd);
    return done ? 0 : kRefused;
}

}  // namespace

int main(int argc, char** argv) {
    if (tool::help_asked(argc, argv)) return tool::help(usage);
    if (argc >= 2 && std::strcmp(argv[1], "pack") == 0) return pack(argc, argv);
    const bool port_given = argc == 4 && std::strcmp(argv[2], "--port") == 0;
    const bool updater_only = argc == 3 && std::strcmp(argv[2], "--updater") == 0;
    uint32_t port = 0;
    if (!(argc == 2 || port_given || updater_only) || (port_given && (!number(argv[3], &port) || port < 1 || port > 65535))) {
        usage(stderr);
        return kUsageError;
    }
    std::vector<uint8_t> stream;
    if (tool::need_input("fwhost", argv[1]) != 0) return kRefused;
    if (!read_all(argv[1], &stream) || stream.empty() || stream.size() % 1000 != 0) {
        std::fprintf(stderr, "fwhost: %s: no scrambled firmware stream (whole 1000-byte records)\n", argv[1]);
        return kRefused;
    }
    if (port_given) return over_port(stream, port);
    sys::init_from_env();
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread main_thread;
    if (!sim::machine_install_all()) {
        std::fprintf(stderr, "fwhost: the simulated machine does not start in %s\n", sys::root().c_str());
        return kRefused;
    }
    // The update host's run ends with the updater's: no reset of the machine after Complete.
    if (!sys::write_file(sys::host_path("/ramdsk/notreboot", true), "")) {
        std::fprintf(stderr, "fwhost: cannot write %s\n", sys::host_path("/ramdsk/notreboot").c_str());
        return kRefused;
    }
    if (!updater_only && !phase(false, stream)) return kRefused;
    phase(true, stream);
    return kRefused;  // Complete ends the process with 0; here the update failed
}
