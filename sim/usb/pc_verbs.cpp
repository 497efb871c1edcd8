#include "sim/usb/pc_verbs.h"

#include <fcntl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "platform/usb/ptpip.h"
#include "platform/usb/ptpt.h"
#include "platform/usb/usbgmscif.h"
#include "platform/usb/usbif.h"
#include "sim/faults/faults.h"
#include "sim/scenario/scenario.h"

namespace sim {

namespace {

constexpr int kWaitSteps = 3000;  // 30 s of camera time in steps of 10 ms
constexpr int kStillImageConfiguration = 9;
constexpr int kMassStorageConfiguration = 0;
// The PC's reads of a drive it mounts: 64 reads of 64 KiB, 5 ms apart.
constexpr int kPcReads = 64;
constexpr size_t kPcReadBytes = 64 * 1024;
constexpr int64_t kPcReadGapNs = 5 * 1000000ll;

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

std::string unplug_with(const std::vector<std::string>& args);

bool wait_until(bool (*done)()) {
    for (int i = 0; i < kWaitSteps && !done(); ++i) sys::sleep_ns(10 * 1000000ll);
    return done();
}

void unplug_cable();

// A PC that mounts the drive the camera lends it reads its first sectors (the boot sector,
// the tables, the root folder). Only with the usb-disconnect fault on, where one of its reads
// may be the moment the cable comes out: ordinary runs see no reads of the PC's.
void read_lent_drive() {
    if (!fault_enabled(FaultKind::UsbDisconnect)) return;
    if (!wait_until([] { return usbgmscif_host_media_status(0) == USBGMSCIF_MEDIA_PRESENT; })) return;
    const std::string device = usbgmscif_host_device(0);
    if (device.empty()) return;
    int fd = posix::open(device.c_str(), O_RDONLY);
    if (fd < 0) return;
    std::vector<uint8_t> chunk(kPcReadBytes);
    for (int i = 0; i < kPcReads; ++i) {
        if (fault_strikes(FaultKind::UsbDisconnect)) {
            fault_report(FaultKind::UsbDisconnect, "the cable out during the PC's read " + std::to_string(i + 1) +
                                                       " of " + device);
            posix::close(fd);
            unplug_cable();
            return;
        }
        if (posix::read(fd, chunk.data(), chunk.size()) <= 0) break;
        sys::sleep_ns(kPcReadGapNs);
    }
    posix::close(fd);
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
    if (!still) read_lent_drive();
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
    return unplug_with(args);
}

// Unplugged: the PC's connections end with the cable, then the other devices' ends.
std::string unplug_with(const std::vector<std::string>& args) {
    ptpip_close();
    std::string problem = pc().otherHandler ? pc().otherHandler(args) : std::string();
    if (!pc().otherHandler) usb_host_unplug();
    if (pc().plugged) usb_host_jack(0);
    pc().plugged = false;
    return problem;
}

void unplug_cable() { unplug_with({"unplug"}); }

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
