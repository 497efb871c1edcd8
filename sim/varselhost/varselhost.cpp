#include "sim/varselhost/varselhost.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/sys/sys.h"
#include "platform/usb/usbif.h"
#include "platform/varsel/service_process.h"
#include "sim/scenario/scenario.h"
#include "sim/updater/usb_update.h"

namespace sim {

namespace {

// The bridge lives for the process: one listening socket, one connection at a time.
struct Bridge {
    std::atomic<int> listener{-1};
};
Bridge& bridge() {
    static auto* b = new Bridge();
    return *b;
}

// One connection: the channel opens, bytes flow both ways until the tool closes it.
void serve_connection(int fd) {
    // The host opens the channel once the camera has started the service function.
    // The tool's side waits on the host's clock: it is no part of the machine.
    while (!usb_host_open_channel() && !usb_host_channel_open()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::atomic<bool> done{false};
    std::thread to_tool([fd, &done] {
        std::vector<uint8_t> buffer(1 << 16);
        while (!done.load()) {
            const long n = usb_host_read_some(buffer.data(), buffer.size(), sys::kNsPerSec / 10);
            if (n < 0) break;
            if (n > 0 && !stream_send_all(fd, buffer.data(), static_cast<size_t>(n))) break;
        }
    });
    std::vector<uint8_t> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) break;
        usb_host_write(buffer.data(), static_cast<size_t>(n));
    }
    done = true;
    usb_host_close_channel();
    to_tool.join();
    ::close(fd);
}

void run_bridge(int listener) {
    for (;;) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) return;
        serve_connection(fd);
    }
}

std::string plug_service(const std::string& port_text) {
    char* end = nullptr;
    const long port = std::strtol(port_text.c_str(), &end, 10);
    if (port_text.empty() || *end != '\0' || port < 0 || port > 65535) return "port " + port_text + " is not 0 to 65535";
    // The outside service process runs whenever a service tool is plugged in.
    if (varsel_service_process_start() != 0) return "the service process did not start";
    if (bridge().listener.load() < 0) {
        // Port 0: one the system picks, printed.
        uint16_t bound = 0;
        const int listener = sys::listen_loopback(static_cast<uint16_t>(port), 1, &bound);
        if (listener < 0) return "cannot listen on 127.0.0.1:" + port_text;
        std::printf("usb: the service channel listens on 127.0.0.1:%u\n", unsigned(bound));
        std::fflush(stdout);
        bridge().listener = listener;
        std::thread(run_bridge, listener).detach();
    }
    usb_host_plug(1);
    return std::string();
}

std::string check_usb(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "unplug") return std::string();
    if (args.size() == 3 && args[0] == "plug" && args[1] == "service") {
        char* end = nullptr;
        const long port = std::strtol(args[2].c_str(), &end, 10);
        if (args[2].empty() || *end != '\0' || port < 0 || port > 65535) return "port " + args[2] + " is not 0 to 65535";
        return std::string();
    }
    if (args.size() == 3 && args[0] == "plug" && args[1] == "update") return updater_usb_check(args[2]);
    return "usb takes plug service PORT, plug update PORT or unplug";
}

}  // namespace

std::string varselhost_usb_verb(const std::vector<std::string>& args) {
    std::string problem = check_usb(args);
    if (!problem.empty()) return problem;
    if (args[0] == "unplug") {
        usb_host_unplug();
        updater_usb_unplug();
        return std::string();
    }
    if (args[1] == "update") return updater_usb_plug(args[2]);
    return plug_service(args[2]);
}

void varselhost_register_verbs() { scenario_register_verb("usb", varselhost_usb_verb, check_usb); }

}  // namespace sim
