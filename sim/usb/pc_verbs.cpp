#include "sim/usb/pc_verbs.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sys/sys.h"
#include "platform/usb/ptpip.h"
#include "platform/usb/ptpt.h"
#include "platform/usb/usbif.h"
#include "sim/scenario/scenario.h"

namespace sim {

namespace {

constexpr int kWaitSteps = 3000;  // 30 s of camera time in steps of 10 ms
constexpr int kStillImageConfiguration = 9;
constexpr int kMassStorageConfiguration = 0;

struct Pc {
    ScenarioVerb otherHandler;
    ScenarioVerb otherCheck;
    bool plugged = false;
};
Pc& pc() {
    static Pc* p = new Pc;  // lives as long as the scenario's thread may
    return *p;
}

bool port_of(const std::string& text, int* port) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 1 || value > 65535) return false;
    *port = int(value);
    return true;
}

// 1 a form of ours, 0 another device's, -1 a form of ours with a bad word (the reason in *why).
int ours(const std::vector<std::string>& args, int* port, std::string* why) {
    *port = -1;
    if (args.size() == 1 && args[0] == "plug") return 1;
    if (args.size() == 1 && args[0] == "unplug") return 1;
    if (args.size() == 3 && args[0] == "plug" && args[1] == "ptpip") {
        if (port_of(args[2], port)) return 1;
        *why = "port " + args[2] + " is not 1 to 65535";
        return -1;
    }
    return 0;
}

bool wait_until(bool (*done)()) {
    for (int i = 0; i < kWaitSteps && !done(); ++i) sys::sleep_ns(10 * 1000000ll);
    return done();
}

std::string plug(int port) {
    // The camera learns of the cable from its jack and starts the function "USB_CONNECTION"
    // chose; the PC takes the configuration that function offers.
    usb_host_plug(1);
    usb_host_jack(1);
    pc().plugged = true;
    // The service class may still run when the cable goes in: the PC waits for the function
    // of the connection itself (mass storage or still image) before it configures.
    if (!wait_until([] {
            const int f = usb_host_started_function();
            return f == kUsbifMassStorageFunction || f == kUsbifStillImageFunction;
        }))
        return "the camera started no USB function";
    bool still = usb_host_started_function() == kUsbifStillImageFunction;
    usb_host_configure(still ? kStillImageConfiguration : kMassStorageConfiguration);
    if (port < 0) return std::string();
    if (!still) return "ptpip needs the still-image class (USB_CONNECTION 2)";
    if (!wait_until([] { return ptpt_host_is_open(); })) return "the camera opened no still-image connection";
    uint16_t bound = 0;
    int32_t rc = ptpip_listen(uint16_t(port), &bound);
    if (rc != 0) return "cannot listen on 127.0.0.1:" + std::to_string(port);
    return std::string();
}

std::string check(const std::vector<std::string>& args) {
    int port = -1;
    std::string why;
    int form = ours(args, &port, &why);
    if (form < 0) return why;
    if (form > 0) return std::string();
    if (pc().otherCheck) return pc().otherCheck(args);
    return "usb takes plug, plug ptpip PORT or unplug";
}

std::string handle(const std::vector<std::string>& args) {
    int port = -1;
    std::string why;
    int form = ours(args, &port, &why);
    if (form < 0) return why;
    if (form == 0) return pc().otherHandler ? pc().otherHandler(args) : "usb takes plug, plug ptpip PORT or unplug";
    if (args[0] == "plug") return plug(port);
    // Unplugged: the PC's connections end with the cable, then the other devices' ends.
    ptpip_close();
    std::string problem = pc().otherHandler ? pc().otherHandler(args) : std::string();
    if (!pc().otherHandler) usb_host_unplug();
    if (pc().plugged) usb_host_jack(0);
    pc().plugged = false;
    return problem;
}

}  // namespace

void usb_pc_register_verbs() {
    ScenarioVerb handler, checker;
    if (scenario_registered_verb("usb", &handler, &checker)) {
        pc().otherHandler = handler;
        pc().otherCheck = checker;
    }
    scenario_register_verb("usb", handle, check);
}

}  // namespace sim
