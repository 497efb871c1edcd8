#include "sim/power/power.h"

#include <cstdio>
#include <cstdlib>

#include "platform/klib/host.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/companion/companion.h"
#include "sim/onenand/onenand.h"
#include "sim/power/media_journal.h"
#include "sim/scenario/scenario.h"

namespace sim {

namespace {

constexpr int64_t kWakeWaitNs = 60 * sys::kNsPerSec;

int suspend() {
    int rc = klib::suspend_devices();
    if (rc != 0) {
        std::fprintf(stderr, "camera_main: a device refused the suspend (%d)\n", rc);
        return rc;
    }
    // Asleep, the machine's timers stand still: only the scenario, outside it, moves on.
    sys::machine_suspend_begin();
    scenario_suspend_wait();
    sys::machine_suspend_end();
    rc = klib::resume_devices();
    scenario_resumed();
    return rc;
}

std::string main_switch(const char* position) {
    Companion* c = companion_instance();
    if (c == nullptr) return "no companion processor";
    return c->dial("main", position);
}

}  // namespace

void power_install() {
    sys::set_suspend_handler(suspend);
    // A card cut in a scenario is the machine's power cut: the camera runs on until the
    // battery comes out (`end`), but none of what it writes from then on is stored, on the
    // card nor on the internal flash. Its journals on the flash then stand where the card's
    // files stand, as after a real cut, and the next start recovers from them.
    cardslot_set_scenario_cut([] { onenand::power_cut(); });
}

void power_register_verbs() {
    scenario_register_verb("poweroff", [](const std::vector<std::string>& args) -> std::string {
        if (!args.empty()) return "poweroff takes no arguments";
        return main_switch("off");
    });
    // A scenario that must do something while the machine sleeps (copy a card as the clean
    // power-off left it) waits for the suspend first.
    scenario_register_step_verb("suspended", [](const std::vector<std::string>& args, bool run) -> std::string {
        char* end = nullptr;
        const double seconds = args.size() == 1 ? std::strtod(args[0].c_str(), &end) : -1;
        if (args.size() != 1 || end == args[0].c_str() || *end != '\0' || !(seconds >= 0) || seconds > 3600)
            return "suspended takes SECONDS (0 to 3600)";
        if (!run) return std::string();
        if (!scenario_wait_suspended(static_cast<int64_t>(seconds * 1e9))) return "suspended: the camera did not suspend";
        return std::string();
    }, true);
    scenario_register_verb("wake", [](const std::vector<std::string>& args) -> std::string {
        if (!args.empty()) return "wake takes no arguments";
        if (!scenario_wake(kWakeWaitNs)) return "wake: the camera did not suspend";
        return main_switch("on");
    });
    media_journal_register_verbs();
}

}  // namespace sim
