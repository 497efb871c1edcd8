// camera_main on the host: brings up the simulated machine, then runs the camera
// application's entry point. Settings come from the environment (docs/host.md).
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <thread>
#include <utility>

#include "app/core/cmn.h"
#include "main/start/task_table.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif_defs.h"
#include "app/extif/extif_ops.h"
#include "app/stg/stg.h"
#include "avindex/acsr/avi_acsr.h"
#include "connect/hdmibrg/hdmi_bridge.h"
#include "flashbackup/flashinfo/cs_flash_mon.h"
#include "fs/efsrv/efsrv.h"
#include "mpr/avimmgr/avi_fea_mmgr.h"
#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/recorder/recorder.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/tccmd/mprsrv_media_core.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"
#include "mprsrv/src/tccmd/tccmd.h"
#include "platform/klib/host.h"
#include "platform/sys/console.h"
#include "platform/sys/process_end.h"
#include "platform/sys/sys.h"
#include "platform/usb/usbif.h"
#include "sim/boot/all_devices.h"
#include "sim/avcodec/avcodec.h"
#include "sim/cardslot/cardslot.h"
#include "sim/companion/companion.h"
#include "sim/display/display.h"
#include "sim/faults/faults.h"
#include "sim/flashparts/flashparts.h"
#include "sim/onenand/onenand.h"
#include "sim/gps/gps_feed.h"
#include "sim/hdmi/verbs.h"
#include "sim/varselhost/varselhost.h"
#include "sim/monitor/monitor_link.h"
#include "main/mprindex/mprindex.h"
#include "sim/panel/panel.h"
#include "sim/pl320/pl320.h"
#include "sim/power/power.h"
#include "sim/printer/verbs.h"
#include "sim/scenario/scenario.h"
#include "sim/scene/scene.h"
#include "sim/testcmd/testcmd.h"
#include "sim/usb/pc_verbs.h"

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
        sys::end_process(0);
    }).detach();
}

// Exit statuses of the host checks: 2 for a setting that cannot be used as given, 1 for
// a root that cannot be used.
constexpr int kBadSetting = 2;
constexpr int kNoRoot = 1;

// Unset: real time. Any other value than the two, an empty one too, is refused (the run
// script checks the same before it builds).
bool time_setting_ok() {
    const char* time_env = std::getenv("CAMERA_TIME");
    if (time_env == nullptr) return true;
    std::string value(time_env);
    if (value == "real" || value == "virtual") return true;
    std::fprintf(stderr, "camera_main: CAMERA_TIME is \"%s\"; it takes real or virtual\n", time_env);
    return false;
}

// The root, made if need be, and held by this process alone for its whole run: a second
// camera on the same root would share and truncate the simulated RAM and the FIFO. The
// lock is on "sim/camera_main.lock", which names the holder's process id.
bool hold_root() {
    const std::string& root = sys::root();
    std::string sim_folder = root + "/sim";
    if (!sys::make_folders(sim_folder)) {
        std::fprintf(stderr, "camera_main: cannot use CAMERA_ROOT %s: %s\n", root.c_str(), std::strerror(errno));
        return false;
    }
    std::string lock_path = sim_folder + "/camera_main.lock";
    int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, sys::kFileMode);
    if (fd < 0) {
        std::fprintf(stderr, "camera_main: cannot use CAMERA_ROOT %s: %s\n", root.c_str(), std::strerror(errno));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char holder[32] = {};
        ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
        holder[n > 0 ? n : 0] = '\0';
        std::string pid(holder);
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
        std::fprintf(stderr, "camera_main: another camera (process %s) runs on CAMERA_ROOT %s; stop it or use another root\n",
                     pid.empty() ? "?" : pid.c_str(), root.c_str());
        ::close(fd);
        return false;
    }
    std::string me = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, me.data(), me.size(), 0) != static_cast<ssize_t>(me.size())) {
        std::fprintf(stderr, "camera_main: cannot use CAMERA_ROOT %s: %s\n", root.c_str(), std::strerror(errno));
        ::close(fd);
        return false;
    }
    return true;  // the descriptor stays open, and the lock with it, until the process ends
}

// The media core's runtime, whose start runs the "MON>" console on the core thread, and
// the companion's end of the console rings as a terminal ($CAMERA_ROOT/dev/monitor).
void start_media_core() {
    MprCoreInitData data{};
    data.workAreaPhysical = sim::kMediaWorkAreaPhys;
    data.workAreaSize = sim::kMediaWorkAreaSize;
    data.streamAreaNum = 1;
    data.streamArea[0] = {sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize, MemConfig::kStream};
    if (MprCore::Init(&data) != MprCore::kOk) {
        std::fprintf(stderr, "camera_main: the media core did not start\n");
        return;
    }
    // The "AVI" console command with the flash-info accessor's "FLASH" rows.
    CS_FlashMon::InstallConsole();
    // Its "AVI" rows: the AV index accessor's commands.
    CS_AviMon::InstallConsole();
    // "REC setMmgrinfo 0" records onto the card.
    RecorderMcmd::mp_findMMgr = &AviFeaMMgr::ConsoleLookup;
    if (sim::monitor_pty_start().empty()) std::fprintf(stderr, "camera_main: no terminal for the MON> console\n");
}

// The camera's scenario files live in its data partition ("/usr/data/scenarios/"): they
// are copied there from camera_main's own folder, else from where the build wrote them.
bool install_scenarios() {
    std::string source = sys::program_file("scenarios", CAMERA_SCENARIOS_DIR);
    std::filesystem::path target = std::filesystem::path(sys::host_path("/usr/data/scenarios/x", true)).parent_path();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(source, error)) {
        if (!entry.is_regular_file()) continue;
        std::filesystem::copy_file(entry.path(), target / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) break;
        std::filesystem::permissions(target / entry.path().filename(),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
        if (error) break;
    }
    if (error) std::fprintf(stderr, "camera_main: cannot install the scenarios from %s\n", source.c_str());
    return !error;
}

// The HDMI bridge's notices of the cable (EXTIF 77, 78, 79) go their own way (the
// application's local posts), and then the companion hears each too: it prints them for a
// scenario's `wait out`.
class NoticesHeard : public Bridge::extif_mgr {
public:
    int32_t detect(uint32_t flag) override {
        const int32_t r = extif_mgr::detect(flag);
        const uint32_t words[4] = {flag, 0, 0, 0};
        sim::companion_hear_hdmi_notice(EXTIF_CMD_ID_HDMI_DETECT, words);
        return r;
    }
    int32_t standby() override {
        const int32_t r = extif_mgr::standby();
        sim::companion_hear_hdmi_notice(EXTIF_CMD_ID_CEC_SYSTEM_STANDBY, nullptr);
        return r;
    }
    int32_t remote(const uint32_t* words) override {
        const int32_t r = extif_mgr::remote(words);
        sim::companion_hear_hdmi_notice(EXTIF_CMD_ID_CEC_REMOCON, words);
        return r;
    }
};

// The USB jack's detection reports to the external interface as the camera's own notice:
// {jack 0 (USB), state}.
void report_usb_jack(int present) {
    uint8_t data[16] = {0, static_cast<uint8_t>(present != 0 ? 1 : 0)};
    extif_sys_PostMediaLocal(EXTIF_CMD_ID_DETECT_USB_JACK, data);
}

// `setting NAME VALUE`: the settings store's set call for the setting of that name (area 1,
// as the menus set it), VALUE in decimal.
std::string check_setting(const std::vector<std::string>& args, int32_t* id, uint8_t* value) {
    if (args.size() != 2) return "setting takes NAME VALUE";
    *id = -1;
    for (int32_t i = 0; i < STG_PARAM_ID_NUM && *id < 0; ++i) {
        if (args[0] == STG_GetParamName(i)) *id = i;
    }
    if (*id < 0) return "no setting named " + args[0];
    char* end = nullptr;
    long v = std::strtol(args[1].c_str(), &end, 10);
    if (args[1].empty() || *end != '\0' || v < 0 || v > 255) return "value " + args[1] + " is not 0 to 255";
    *value = static_cast<uint8_t>(v);
    return std::string();
}
std::string setting_verb(const std::vector<std::string>& args) {
    int32_t id = -1;
    uint8_t value = 0;
    std::string problem = check_setting(args, &id, &value);
    if (!problem.empty()) return problem;
    int32_t rc = STG_SetValue(1, id, value);
    return rc == STG_OK ? std::string() : "the settings store refused " + args[0] + " " + args[1] + " (" + std::to_string(rc) + ")";
}

// `thermal LEVEL`: the temperature sensor's level (0-8) as the event server's thermal message,
// through the service channel's key command of the event manager (group 0x26, 0x807F): 4 the
// warning, 6 its end, 5 and 7 the ageing's, 0-3 power off.
std::string check_thermal(const std::vector<std::string>& args, uint8_t* level) {
    char* end = nullptr;
    long v = args.size() == 1 ? std::strtol(args[0].c_str(), &end, 10) : -1;
    if (args.size() != 1 || args[0].empty() || *end != '\0' || v < 0 || v > 8) return "thermal takes a LEVEL of 0 to 8";
    *level = static_cast<uint8_t>(v);
    return std::string();
}
std::string thermal_verb(const std::vector<std::string>& args) {
    uint8_t level = 0;
    std::string problem = check_thermal(args, &level);
    if (!problem.empty()) return problem;
    evnt_mgr_VarselKeyCommand(0, 0x26, 0x807F, 1, level, nullptr);
    return std::string();
}

// The scenario verbs of every device. A verb's check needs no device, so a scenario is
// checked before the machine is made.
void register_scenario_verbs() {
    sim::companion_register_verbs();
    sim::testcmd_register_verb();
    sim::cardslot_register_verbs();
    sim::avcodec_register_verbs();
    sim::gps_register_verb();
    sim::varselhost_register_verbs();
    sim::power_register_verbs();
    sim::display_register_verbs();
    sim::printer_register_verbs();
    sim::usb_pc_register_verbs();  // after the service tool's `usb` forms
    sim::hdmi::register_verbs();
    sim::scene_register_verbs();
    sim::scenario_register_verb("setting", setting_verb, [](const std::vector<std::string>& args) {
        int32_t id = -1;
        uint8_t value = 0;
        return check_setting(args, &id, &value);
    });
    sim::scenario_register_verb("thermal", thermal_verb, [](const std::vector<std::string>& args) {
        uint8_t level = 0;
        return check_thermal(args, &level);
    });
    mprscript::mprindex_register_verbs();
    sim::faults_register_verbs();
}

// CAMERA_SEED: the turns' schedule (docs/host.md); unset, the fixed default order.
bool seed_setting_ok() {
    sys::Schedule schedule;
    std::string error;
    if (sys::parse_schedule(std::getenv("CAMERA_SEED"), &schedule, &error)) return true;
    std::fprintf(stderr, "camera_main: %s\n", error.c_str());
    return false;
}

// CAMERA_PANEL: the front panel's port, or none (-1). A person's panel runs on a person's
// time: with virtual time it is refused.
bool panel_setting_ok(int* port) {
    *port = -1;
    std::string error;
    int chosen = 0;
    if (!sim::panel_setting(std::getenv("CAMERA_PANEL"), &chosen, &error)) {
        if (error.empty()) return true;
        std::fprintf(stderr, "camera_main: %s\n", error.c_str());
        return false;
    }
    const char* time_env = std::getenv("CAMERA_TIME");
    if (time_env != nullptr && std::strcmp(time_env, "virtual") == 0) {
        std::fprintf(stderr, "camera_main: CAMERA_PANEL needs CAMERA_TIME=real: the front panel runs on a person's time\n");
        return false;
    }
    *port = chosen;
    return true;
}

// CAMERA_SCENE and CAMERA_MIC: a file before the sensor and at the microphone from the start
// (a name relative to the current folder, as CAMERA_SCENARIO's), opened here so that one that
// does not decode ends the start before anything is made. Unset or empty: the companion's test
// pictures and the tone.
std::string absolute_from_here(const char* name) {
    if (name[0] == '/') return name;
    std::error_code error;
    return (std::filesystem::current_path(error) / name).string();
}
bool scene_settings_ok(sim::SceneHandle* scene, sim::MicHandle* mic) {
    std::string why;
    if (const char* file = std::getenv("CAMERA_SCENE"); file != nullptr && *file != '\0') {
        *scene = sim::scene_open(absolute_from_here(file), &why);
        if (!*scene) {
            std::fprintf(stderr, "camera_main: CAMERA_SCENE %s: %s\n", file, why.c_str());
            return false;
        }
    }
    if (const char* file = std::getenv("CAMERA_MIC"); file != nullptr && *file != '\0') {
        *mic = sim::mic_open(absolute_from_here(file), &why);
        if (!*mic) {
            std::fprintf(stderr, "camera_main: CAMERA_MIC %s: %s\n", file, why.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int, char** argv) {
    // A machine on virtual time runs with the host's address randomisation off: the addresses
    // its records hold are then the same in every run of a seed (docs/host.md).
    if (const char* time_env = std::getenv("CAMERA_TIME"); time_env != nullptr && std::strcmp(time_env, "virtual") == 0)
        sys::restart_without_address_randomisation(argv[0]);
    watch_signals();
    if (!time_setting_ok()) return kBadSetting;
    if (!seed_setting_ok()) return kBadSetting;
    int panel_port = -1;
    if (!panel_setting_ok(&panel_port)) return kBadSetting;
    // The faults the simulated hardware injects (CAMERA_FAULTS, from the seed CAMERA_SEED):
    // none unless asked for.
    if (std::string error; !sim::faults_from_env(&error)) {
        std::fprintf(stderr, "camera_main: %s\n", error.c_str());
        return kBadSetting;
    }
    sys::init_from_env();

    // The scenario is read and every line checked before anything is made or printed: a
    // refused scenario leaves the root, and the previous run's marks and logs, as they were.
    std::string scenario_text;
    bool have_scenario = false;
    register_scenario_verbs();
    if (const char* scenario = std::getenv("CAMERA_SCENARIO"); scenario != nullptr && *scenario != '\0') {
        std::string error;
        if (!sim::scenario_read_file(scenario, &scenario_text, &error)) {
            std::fprintf(stderr, "camera_main: cannot read scenario %s: %s\n", scenario, error.c_str());
            return kBadSetting;
        }
        sim::ScenarioResult checked = sim::scenario_check_text(scenario_text);
        if (checked.ended) {
            std::fprintf(stderr, "camera_main: %s: %s\n", scenario, checked.message.c_str());
            return checked.status;
        }
        have_scenario = true;
    }
    sim::SceneHandle scene;
    sim::MicHandle mic;
    if (!scene_settings_ok(&scene, &mic)) return kBadSetting;
    if (!hold_root()) return kNoRoot;
    // The port is taken before anything is made: a taken one ends the start here.
    if (panel_port >= 0) {
        std::string error;
        if (!sim::panel_open(panel_port, &error)) {
            std::fprintf(stderr, "camera_main: front panel: %s\n", error.c_str());
            return kBadSetting;
        }
    }

    sys::console_install();
    // The entry thread holds the simulated machine's time while it sets the machine up, so
    // a scenario's first waits cannot run out before the camera has started.
    sys::AttachThread entry_thread;

    errno = 0;
    if (!sim::machine_install_all()) {
        std::fprintf(stderr, "camera_main: cannot map the simulated RAM under %s: %s\n", sys::root().c_str(),
                     errno != 0 ? std::strerror(errno) : "unknown error");
        return 1;
    }
    // The OS objects of the mailbox numbering, which every task's mailbox and semaphore use.
    CMN_CreateOsalObjects();
    install_scenarios();
    // The machine's start put the test pictures and the tone there: the settings' files now,
    // their movie's first frame and their sound's first sample at this time.
    sim::scene_use(scene);
    sim::mic_use(mic);

    // The kernel modules load from camera_main's own folder, else from where the build left
    // them. The LED, internal-flash and decompressor module first: the storage comes up before
    // the drivers that use it (the power-management device reads the flash on the way into
    // a suspend, and devices suspend in the reverse order of their registration).
    // The boot loader has looked at the flash before: it leaves its tables for the driver,
    // which then reads them instead of reading every block's marks again.
    sim::onenand::write_boot_data();
    if (int rc = klib::insmod_file(sys::program_file("corehub2_drv.so", COREHUB2_DRV_MODULE)); rc != 0) {
        std::fprintf(stderr, "camera_main: cannot load corehub2_drv (%d)\n", rc);
        sys::end_process(1);
    }
    // A fresh flash gets its partition table; the driver reads it when it registers its nodes.
    if (sim::flashparts::write_table_if_missing()) {
        sim::onenand::write_boot_data();
        if (klib::rmmod("corehub2_drv") != 0 || klib::insmod_file(sys::program_file("corehub2_drv.so", COREHUB2_DRV_MODULE)) != 0) {
            std::fprintf(stderr, "camera_main: cannot reload corehub2_drv\n");
            sys::end_process(1);
        }
    }
    // The card slots' drivers import the access LED of corehub2_drv. They serve
    // "/dev/vx-char", "/dev/mmca-char" and "/dev/mmcb-char" and, while a card is mounted,
    // "/dev/vx" and "/dev/mmca" in place of the slots' stand-in.
    for (auto [file, built] : {std::pair{"cardslot_drv.so", CARDSLOT_DRV_MODULE}, std::pair{"sdhost_drv.so", SDHOST_DRV_MODULE}}) {
        if (int rc = klib::insmod_file(sys::program_file(file, built)); rc != 0) {
            std::fprintf(stderr, "camera_main: cannot load %.*s (%d)\n", int(std::strlen(file) - 3), file, rc);
            sys::end_process(1);
        }
    }
    // The companion processor's end of the link, then the inter-processor messaging
    // module, as the target's start-up loads it before the application runs. Both live
    // for the whole process.
    auto* mailbox = new sim::pl320::Pl320();
    mailbox->attach();
    if (int rc = klib::insmod_file(sys::program_file("corehub_drv.so", COREHUB_DRV_MODULE)); rc != 0) {
        std::fprintf(stderr, "camera_main: cannot load corehub_drv (%d)\n", rc);
        sys::end_process(1);
    }
    // HDMI output, CEC and hot plug, on corehub_drv's I2C controller.
    if (int rc = klib::insmod_file(sys::program_file("avlink_drv.so", AVLINK_DRV_MODULE)); rc != 0) {
        std::fprintf(stderr, "camera_main: cannot load avlink_drv (%d)\n", rc);
        sys::end_process(1);
    }
    sim::companion_install(*mailbox);
    static NoticesHeard notices;  // the bridge calls it from its threads until the end
    Bridge::install_helpers(&notices, nullptr);
    start_media_core();
    usb_set_jack_listener(report_usb_jack);
    // The media server's charts run their commands against the media core and the file server.
    mprsrv_UseMediaCore();
    mprsrv_TccmdMountReset();
    mprsrv_TccmdInit();
    // The server task creates the media core's movie side and the card's manager when it starts.
    mprsrv_SetCoreStart(mprsrv_MprStart);
    // The movie play and recording reach the card through the card manager's client, under the
    // server's handle.
    mprsrv_SetMovieManagerAttach([](uint32_t mmgrId) {
        MMgrIf* mmgrIf = MMgrIf::FromHandle(mmgrId);
        auto* manager = mmgrIf != nullptr ? dynamic_cast<AviMMgr*>(mmgrIf->GetMMgr()) : nullptr;
        FeaMediaAcsr::AttachMMgr(mmgrId, manager != nullptr ? manager->GetFeaMMgr() : nullptr);
    });
    EFSrv_Init();

    sim::power_install();
    // The panel before the scenario: it keeps every line the scenario does in its session.
    if (panel_port >= 0) {
        std::string error;
        if (!sim::panel_start(&error)) {
            std::fprintf(stderr, "camera_main: front panel: %s\n", error.c_str());
            sys::end_process(1);
        }
    }
    if (have_scenario && !sim::scenario_start_text(scenario_text)) {
        std::fprintf(stderr, "camera_main: cannot start the scenario\n");
        sys::end_process(1);
    }

    sys::end_process(CMN_Main());
}
