#include "sim/usb/pc_verbs.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "platform/usb/ptpip.h"
#include "platform/usb/ptpt.h"
#include "platform/usb/usbgmscif.h"
#include "platform/usb/usbif.h"
#include "drivers/usbg/usbdisk_ioc.h"
#include "sim/faults/faults.h"
#include "sim/scenario/scenario.h"
#include "sim/usb/msc_client.h"
#include "sim/usb/redir_device.h"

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
    usb::MscClient msc;  // the mass-storage function's units, while a virtual machine has the cable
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

// `usb plug vm PORT` and `usb plug ptpip PORT` take 0 too: a port the system picks, which the
// camera prints (runs at once on one machine never ask for the same one).
bool any_port_of(const std::string& text, int* port) { return text == "0" ? (*port = 0, true) : port_of(text, port); }

// 1 a form of ours, 0 another device's, -1 a form of ours with a bad word (the reason in *why).
int ours(const std::vector<std::string>& args, int* port, std::string* why, bool* vm) {
    *port = -1;
    *vm = false;
    if (args.size() == 3 && args[0] == "plug" && args[1] == "vm") {
        *vm = true;
        if (any_port_of(args[2], port)) return 1;
        *why = "port " + args[2] + " is not 0 to 65535";
        return -1;
    }
    if (args.size() == 1 && args[0] == "plug") return 1;
    if (args.size() == 1 && args[0] == "unplug") return 1;
    if (args.size() == 3 && args[0] == "plug" && args[1] == "ptpip") {
        if (any_port_of(args[2], port)) return 1;
        *why = "port " + args[2] + " is not 0 to 65535";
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

// The mass-storage function's units as the PC's side sets them up for a host on the wire: the
// drive the camera lends, on the driver of its card.
std::string lend_to_vm() {
    if (!wait_until([] { return usbgmscif_host_media_status(0) == USBGMSCIF_MEDIA_PRESENT; }))
        return "the camera lent no drive";
    usb::UnitSpec unit;
    unit.path = usbgmscif_host_device(0);
    unit.kind = unit.path == "/dev/mmca" ? STORAGE_KIND_SD : STORAGE_KIND_CARD;
    usb::MscClient& msc = pc().msc;
    int rc = msc.open();
    if (rc == 0) rc = msc.init({unit});
    if (rc == 0) rc = msc.register_function();
    if (rc != 0) {
        msc.close();
        return "the mass-storage function refused its unit " + unit.path + " (" + std::to_string(rc) + ")";
    }
    return std::string();
}

// On the bridge's thread, each time the host sets the configuration: the function has
// started, and the drive's medium goes in.
void vm_configured() {
    usb::MscClient& msc = pc().msc;
    if (msc.fd() < 0) return;
    if (!msc.wait_notification(STORAGE_NOTIFY_STORAGE_IN, 2000)) return;
    if (msc.media_status(0, STORAGE_MEDIA_INSERTED) == 0) (void)msc.wait_notification(STORAGE_NOTIFY_MEDIA_STATUS, 2000);
}

std::string plug_vm(bool still, int port) {
    std::string problem = still ? std::string() : lend_to_vm();
    if (!problem.empty()) return problem;
    if (still && !wait_until([] { return ptpt_host_is_open(); })) return "the camera opened no still-image connection";
    uint16_t bound = 0;
    int rc = usb::redir_listen(uint16_t(port), still ? usb::RedirFunction::StillImage : usb::RedirFunction::MassStorage,
                               usb_host_product_string(), still ? nullptr : vm_configured, &bound);
    if (rc != 0) return "cannot listen on 127.0.0.1:" + std::to_string(port) + " (" + std::to_string(rc) + ")";
    std::printf("usb: the camera's USB device listens on 127.0.0.1:%u\n", unsigned(bound));
    std::fflush(stdout);
    return std::string();
}

std::string plug(int port, bool vm) {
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
    if (vm) return plug_vm(still, port);
    if (!still) read_lent_drive();
    if (port < 0) return std::string();
    if (!still) return "ptpip needs the still-image class (USB_CONNECTION 2)";
    if (!wait_until([] { return ptpt_host_is_open(); })) return "the camera opened no still-image connection";
    uint16_t bound = 0;
    int32_t rc = ptpip_listen(uint16_t(port), &bound);
    if (rc != 0) return "cannot listen on 127.0.0.1:" + std::to_string(port);
    std::printf("usb: the camera's PTP/IP responder listens on 127.0.0.1:%u\n", unsigned(bound));
    std::fflush(stdout);
    return std::string();
}

std::string check(const std::vector<std::string>& args) {
    int port = -1;
    bool vm = false;
    std::string why;
    int form = ours(args, &port, &why, &vm);
    if (form < 0) return why;
    if (form > 0) return std::string();
    if (pc().otherCheck) return pc().otherCheck(args);
    return "usb takes plug, plug ptpip PORT, plug vm PORT or unplug";
}

std::string handle(const std::vector<std::string>& args) {
    int port = -1;
    bool vm = false;
    std::string why;
    int form = ours(args, &port, &why, &vm);
    if (form < 0) return why;
    if (form == 0) return pc().otherHandler ? pc().otherHandler(args) : "usb takes plug, plug ptpip PORT, plug vm PORT or unplug";
    if (args[0] == "plug") return plug(port, vm);
    return unplug_with(args);
}

// Unplugged: the PC's connections end with the cable, then the other devices' ends.
std::string unplug_with(const std::vector<std::string>& args) {
    ptpip_close();
    usb::redir_close();
    if (pc().msc.fd() >= 0) {
        (void)pc().msc.remove();
        pc().msc.close();
    }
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
