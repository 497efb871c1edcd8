// camera_main on the host: brings up the simulated machine, then runs the camera
// application's entry point. Settings come from the environment (see the README).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/core/cmn.h"
#include "app/core/start/task_table.h"
#include "platform/klib/host.h"
#include "platform/sys/console.h"
#include "platform/sys/sys.h"
#include "sim/boot/boot.h"
#include "sim/cardslot/cardslot.h"
#include "sim/companion/companion.h"
#include "sim/pl320/pl320.h"
#include "sim/scenario/scenario.h"
#include "sim/testcmd/testcmd.h"

namespace {

// SIGINT and SIGTERM end the run cleanly: output flushed, status 0. The tasks never end
// by themselves, so the process ends here rather than by joining them.
void watch_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set]() {
        int signal_number = 0;
        sigwait(&set, &signal_number);
        std::fflush(stdout);
        std::fprintf(stderr, "camera_main: %s, stopping\n", signal_number == SIGINT ? "SIGINT" : "SIGTERM");
        std::fflush(stderr);
        ::_exit(0);
    }).detach();
}

// The kernel modules load from camera_main's own folder, else from where the build left
// them.
std::string module_path(const char* name, const char* built) {
    std::error_code error;
    std::filesystem::path beside = std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / name;
    if (!error && std::filesystem::exists(beside, error)) return beside.string();
    return built;
}

// The camera's scenario files live in its data partition ("/usr/data/scenarios/"): they
// are copied there from camera_main's own folder, else from where the build wrote them.
bool install_scenarios() {
    std::string source = module_path("scenarios", CAMERA_SCENARIOS_DIR);
    std::filesystem::path target = std::filesystem::path(sys::host_path("/usr/data/scenarios/x", true)).parent_path();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(source, error)) {
        if (!entry.is_regular_file()) continue;
        std::filesystem::copy_file(entry.path(), target / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) break;
    }
    if (error) std::fprintf(stderr, "camera_main: cannot install the scenarios from %s\n", source.c_str());
    return !error;
}

}  // namespace

int main() {
    watch_signals();
    sys::init_from_env();
    sys::console_install();
    // The entry thread holds the simulated machine's time while it sets the machine up, so
    // a scenario's first waits cannot run out before the camera has started.
    sys::AttachThread entry_thread;

    if (!sim::machine_install()) {
        std::fprintf(stderr, "camera_main: cannot map the simulated RAM under %s\n", sys::root().c_str());
        return 1;
    }
    install_scenarios();

    // The companion processor's end of the link, then the inter-processor messaging
    // module, as the target's start-up loads it before the application runs. Both live
    // for the whole process.
    auto* mailbox = new sim::pl320::Pl320();
    mailbox->attach();
    if (int rc = klib::insmod_file(module_path("corehub_drv.so", COREHUB_DRV_MODULE)); rc != 0) {
        std::fprintf(stderr, "camera_main: cannot load corehub_drv (%d)\n", rc);
        return 1;
    }
    sim::companion_install(*mailbox);
    sim::companion_register_verbs();

    sim::testcmd_register_verb();
    sim::cardslot_register_verbs();
    const char* scenario = std::getenv("CAMERA_SCENARIO");
    if (scenario != nullptr && *scenario != '\0' && !sim::scenario_start(scenario)) {
        std::fprintf(stderr, "camera_main: cannot read scenario %s\n", scenario);
        return 2;
    }

    int rc = CMN_Main();
    std::fflush(stdout);
    return rc;
}
