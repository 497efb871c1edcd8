#include "sim/updater/usb_update.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/sys/sys.h"
#include "platform/usb/usbif.h"
#include "platform/usbcmd/usbcmd.h"

namespace sim {

namespace {

std::atomic<bool> g_plugged{false};

std::atomic<int>& listener() {
    static auto* fd = new std::atomic<int>(-1);
    return *fd;
}
std::atomic<long> g_listening_port{0};

std::atomic<int64_t> g_channel_wait_ms{kUpdateChannelWaitMs};

enum class Channel { open, hung_up, not_opened };

// Until the camera has opened its update channel, for as long as the bound; hung_up when the
// host hung up first. The host's side waits on the host's clock: it is no part of the machine.
Channel wait_for_channel(int fd) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_channel_wait_ms.load());
    while (!usbcmd_host_open(kUpdateChannel)) {
        if (std::chrono::steady_clock::now() >= until) return Channel::not_opened;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) {
            uint8_t c = 0;
            if (::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return Channel::hung_up;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return Channel::open;
}

// The camera's answer to the packet just sent, waited for on the host's clock too: while
// every camera task waits (on a lock a host thread holds, say) the machine's time runs on to
// the next deadline at once, so a wait on that time would end before the camera could answer.
bool answer_within(std::vector<uint8_t>* answer, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (usbcmd_host_receive(kUpdateChannel, answer, 0)) return true;
        if (!usbcmd_host_open(kUpdateChannel) || std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// One connection: packet in, answer out, until the host closes it or sends a length no
// packet can have.
void serve_connection(int fd) {
    std::vector<uint8_t> packet;
    for (;;) {
        uint8_t head[4];
        if (!stream_recv_all(fd, head, sizeof head)) break;
        const uint32_t length = uint32_t{head[0]} | uint32_t{head[1]} << 8 | uint32_t{head[2]} << 16 | uint32_t{head[3]} << 24;
        if (length > kUpdatePacketMax) break;
        packet.resize(length);
        if (length > 0 && !stream_recv_all(fd, packet.data(), length)) break;
        const Channel channel = wait_for_channel(fd);
        if (channel == Channel::hung_up) break;
        std::vector<uint8_t> answer;
        if (channel == Channel::not_opened) {
            // The host gets the empty answer of a packet nobody took, and can say so.
            std::fprintf(stderr, "sim: usb update: the camera did not open its update channel (%d) within %lld ms; the packet gets no answer\n",
                         static_cast<int>(kUpdateChannel), static_cast<long long>(g_channel_wait_ms.load()));
        } else {
            // An answer that came after its packet's time ran out belongs to no packet now.
            while (usbcmd_host_receive(kUpdateChannel, nullptr, 0)) {
            }
            if (!usbcmd_host_send(kUpdateChannel, packet) || !answer_within(&answer, std::chrono::seconds(10))) {
                answer.clear();
            }
        }
        const auto n = static_cast<uint32_t>(answer.size());
        const uint8_t out[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                                static_cast<uint8_t>(n >> 24)};
        if (!stream_send_all(fd, out, sizeof out) || (n > 0 && !stream_send_all(fd, answer.data(), n))) break;
    }
    ::close(fd);
}

// Until the listener is shut (a plug on another port): the bridge's own thread closes it,
// so that no later socket of that number is taken for it.
void run_bridge(int fd) {
    for (;;) {
        const int connection = ::accept(fd, nullptr, nullptr);
        if (connection < 0) break;
        serve_connection(connection);
    }
    ::close(fd);
}

}  // namespace

bool stream_send_all(int fd, const uint8_t* bytes, size_t n) {
    while (n > 0) {
        const ssize_t sent = ::send(fd, bytes, n, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes += sent;
        n -= static_cast<size_t>(sent);
    }
    return true;
}

bool stream_recv_all(int fd, uint8_t* bytes, size_t n) {
    while (n > 0) {
        const ssize_t got = ::recv(fd, bytes, n, 0);
        if (got <= 0) return false;
        bytes += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

std::string updater_usb_check(const std::string& port_text) {
    char* end = nullptr;
    const long port = std::strtol(port_text.c_str(), &end, 10);
    if (port_text.empty() || *end != '\0' || port < 1 || port > 65535) return "port " + port_text + " is not 1 to 65535";
    return std::string();
}

std::string updater_usb_plug(const std::string& port_text) {
    std::string problem = updater_usb_check(port_text);
    if (!problem.empty()) return problem;
    const long port = std::strtol(port_text.c_str(), nullptr, 10);
    // A plug on another port than the listener's (the next scenario or case of a process)
    // listens there: the host that was told that port connects to it.
    if (listener().load() >= 0 && g_listening_port.load() != port) {
        ::shutdown(listener().exchange(-1), SHUT_RDWR);  // its accept ends, its thread closes it
    }
    if (listener().load() < 0) {
        const int fd = sys::listen_loopback(static_cast<uint16_t>(port), 1);
        if (fd < 0) return "cannot listen on 127.0.0.1:" + port_text;
        listener() = fd;
        g_listening_port = port;
        std::thread(run_bridge, fd).detach();
    }
    usb_host_plug(1);
    // The camera learns of the cable from its USB jack, and goes into its USB mode.
    if (!g_plugged.exchange(true)) {
        usb_host_jack(1);
        // The host enumerates the camera and chooses its configuration once the camera's
        // USB function runs.
        std::thread([] {
            for (int i = 0; i < 6000 && g_plugged.load(); ++i) {
                if (usb_host_started_function() >= 0) {
                    usb_host_configure(0);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }).detach();
    }
    return std::string();
}

void updater_usb_set_channel_wait(int64_t milliseconds) { g_channel_wait_ms = milliseconds; }

void updater_usb_unplug() {
    if (g_plugged.exchange(false)) usb_host_jack(0);
}

}  // namespace sim
