// The scenario verbs of the printer: `printer attach` plugs a direct-print printer into the
// camera's USB jack and plays it once the camera's still-image connection is up;
// `printer detach` takes it away with the cable.
#include "sim/printer/verbs.h"

#include <memory>

#include "platform/sys/sys.h"
#include "platform/usb/ptpt.h"
#include "platform/usb/usbif.h"
#include "sim/printer/dps_printer.h"
#include "sim/scenario/scenario.h"

namespace sim {

namespace {

constexpr int kOpenWaitSteps = 3000;  // 30 s of camera time in steps of 10 ms
constexpr int kStillImageConfiguration = 9;

DpsPrinter& printer() {
    static DpsPrinter* p = new DpsPrinter;  // lives as long as the process's threads may
    return *p;
}

std::string check_printer(const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "attach" || args[0] == "detach")) return std::string();
    return "printer takes attach or detach";
}

std::string verb_printer(const std::vector<std::string>& args) {
    std::string problem = check_printer(args);
    if (!problem.empty()) return problem;
    if (args[0] == "detach") {
        printer().stop();
        usb_host_unplug();
        usb_host_jack(0);
        return std::string();
    }
    // The camera learns of the cable from its USB jack and goes into its USB mode; the
    // printer enumerates it and chooses the still-image configuration once the function runs.
    // The function running when the cable goes in may still be the camera's service class:
    // the printer waits for the still-image function itself before it configures.
    usb_host_plug(1);
    usb_host_jack(1);
    for (int i = 0; i < kOpenWaitSteps && usb_host_started_function() != kUsbifStillImageFunction; ++i)
        sys::sleep_ns(10 * 1000000ll);
    if (usb_host_started_function() != kUsbifStillImageFunction)
        return "the camera started no still-image function (is USB_CONNECTION 2?)";
    usb_host_configure(kStillImageConfiguration);
    // The camera opens the still-image class once its mode task has taken the cable.
    for (int i = 0; i < kOpenWaitSteps && !ptpt_host_is_open(); ++i) sys::sleep_ns(10 * 1000000ll);
    if (!ptpt_host_is_open()) return "the camera opened no still-image connection (is USB_CONNECTION 2?)";
    printer().start(PrinterScript{});
    return std::string();
}

}  // namespace

void printer_register_verbs() { scenario_register_verb("printer", verb_printer, check_printer); }

}  // namespace sim
