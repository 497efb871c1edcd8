// avidx dsc IMAGE [--flash FILE] [--power-cut]: the still-camera AV-index API on a card image,
// as the media manager of the card makes and loads it. The machine of avidx acsr holds IMAGE
// in its VX slot, the media core is started (its "MON>" console, its file layer, the flash
// backup service on the internal flash), and a card manager without an AV index of its own
// mounts the card, so that the API's accessor reaches "vx:" through the media core's file
// layer. AviCtrl::InitAviAcsrMgr, then AviCtrl::Create with the media manager's figures
// ("vx:", "/", device type 3, 40000 contents, no favourite and no share-mark groups, NTSC,
// content flags 1, 0, 1, 1, 1); FlashLoad, else DiskLoad and, as the manager does after a
// disk load, NotifyFlashMountInfoUpdate.
//
// Each line of standard input goes to the "MON>" console ("AVI CAM Format", "AVI DSC
// FlushAVIndexFile", "AVI CAM GetAviState", ...); what the console answers is printed. At
// the end UnloadForUnmount, the control object destroyed, the card synced and unmounted.
//
// --flash FILE keeps the internal flash (and with it the flash-info accessor's journal of the
// card, whose caches a FlashLoad takes) in FILE between runs; without it the flash is a fresh
// one of the run. --power-cut ends the process after the last line as a power cut would: no
// unmount, no journal close, nothing synced (what the card and the flash took stays). Exit
// status: 0 every line ran, 1 the card cannot be worked on, 2 a usage error (tools/cli).
#include "tools/avidx/avidx_dsc.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "avindex/dscapi/avi_dsc_api.h"
#include "fs/fsys/fsys.h"
#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/mprif/mpr_file_if.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/klib/host.h"
#include "sim/boot/boot.h"
#include "sim/monitor/monitor_link.h"
#include "tools/avidx/avidx_card.h"
#include "tools/cardhost/card_host.h"
#include "tools/cli/tool_cli.h"

namespace {

constexpr int64_t kConsoleTimeout = 120LL * 1000 * 1000 * 1000;  // machine time

void dsc_usage(FILE* out) {
    std::fprintf(out,
                 "usage: avidx dsc IMAGE [--flash FILE] [--power-cut]\n"
                 "Works on the AV index of the FAT card image IMAGE through the camera's still-camera\n"
                 "AV-index API, made and loaded as the card's media manager does (FlashLoad, else DiskLoad).\n"
                 "Each line of standard input goes to the media core's \"MON>\" console (\"AVI CAM Format\",\n"
                 "\"AVI DSC FlushAVIndexFile\", \"AVI CAM GetAviState\", ...); its answers are printed.\n"
                 "--flash FILE: the internal flash, with the card's journal, kept in FILE between runs;\n"
                 "--power-cut: the run ends after the last line as at a power cut (no unmount, no\n"
                 "journal close).\n"
                 "Exit status: 0 every line ran, 1 refused (the image and the reason on standard error),\n"
                 "2 a usage error.\n");
}

// The media core's start on the machine's RAM areas, as the media server's.
bool dsc_media_core() {
    MprCoreInitData data{};
    data.workAreaPhysical = sim::kMediaWorkAreaPhys;
    data.workAreaSize = sim::kMediaWorkAreaSize;
    data.streamAreaNum = 1;
    data.streamArea[0] = {sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize, MemConfig::kStream};
    return MprCore::Init(&data) == 0;
}

// The console's chatter of the machine's start kept off standard output.
class QuietStdout {
public:
    void Begin() {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            close(null);
        }
    }
    void End() {
        std::fflush(stdout);
        if (m_saved >= 0) {
            dup2(m_saved, STDOUT_FILENO);
            close(m_saved);
            m_saved = -1;
        }
    }

private:
    int m_saved = -1;
};

}  // namespace

int avidx_dsc(int argc, char** argv) {
    if (argc == 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0))
        return tool::help(dsc_usage);
    const char* imageArg = nullptr;
    const char* flashArg = nullptr;
    bool powerCut = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--flash") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return tool::usage_error(dsc_usage, "avidx", "--flash takes a file");
            flashArg = argv[++i];
        } else if (std::strcmp(argv[i], "--power-cut") == 0) {
            powerCut = true;
        } else if (argv[i][0] != '-' && imageArg == nullptr) {
            imageArg = argv[i];
        } else {
            return tool::usage_error(dsc_usage, "avidx", std::string("unknown argument ") + argv[i]);
        }
    }
    if (imageArg == nullptr) return tool::usage_error(dsc_usage, "avidx", "dsc needs a card image");
    if (int r = tool::need_input("avidx", imageArg); r != tool::kDone) return r;
    std::error_code ec;
    const std::string image = std::filesystem::absolute(imageArg, ec).string();
    if (ec || !std::filesystem::is_regular_file(image)) return tool::refuse("avidx", imageArg, "not a card image file");
    std::string flash;
    if (flashArg != nullptr) {
        flash = std::filesystem::absolute(flashArg, ec).string();
        if (ec || std::filesystem::is_directory(flash)) return tool::refuse("avidx", flashArg, "not a flash image file");
    }

    QuietStdout quiet;
    quiet.Begin();
    if (!cardhost::machine("avidx", image, flash)) cardhost::finish(tool::kRefused);
    if (!cardhost::flash_driver()) {
        tool::refuse("avidx", flashArg != nullptr ? flashArg : imageArg, "the internal flash does not start");
        cardhost::finish(tool::kRefused);
    }
    if (!dsc_media_core()) {
        tool::refuse("avidx", imageArg, "the media core does not start");
        cardhost::finish(tool::kRefused);
    }
    sim::MonitorLink link;
    link.read_until("MON>", kConsoleTimeout);
    char drive[3] = {0, ':', '\0'};
    if (Fsys_Mount(kAvidxCardDevice, 0, &drive[0], nullptr) != 0 || drive[0] == 0) {
        tool::refuse("avidx", imageArg, "the card does not mount (no FAT file system)");
        cardhost::finish(tool::kRefused);
    }
    // The card's manager, without an AV index of its own: the API below keeps the card's.
    AvidxManagerDone done;
    MMgrIf* manager = nullptr;
    const MMgrIf::DscAviCreateParam create = {1, 3, kAvidxCardDevice, kAvidxCardPrefix, 1000, 0};
    if (MMgrIf::NewDscAviMMgr(&create, &manager) != MPR::ER_OK || manager == nullptr) {
        tool::refuse("avidx", imageArg, "the card's manager cannot be made");
        cardhost::finish(tool::kRefused);
    }
    manager->SetCallbackFunc(&AvidxManagerDone::Callback, 0, &done);
    if (manager->Mount(drive) != MPR::ER_OK || !done.Wait()) {
        tool::refuse("avidx", imageArg, "the card's manager does not mount it");
        cardhost::finish(tool::kRefused);
    }
    const UInt32 handle = manager->GetHandle();
    MprFileIf::Init(&handle, 1);
    MMgr_Mcmd::m_bDbg = false;

    AviCtrl::InitAviAcsrMgr();
    auto* ctrl = new AviCtrl();
    DscInitParam p{};
    std::snprintf(p.prefix, sizeof p.prefix, "%s", kAvidxCardPrefix);
    p.separator = '/';
    p.deviceType = 3;
    p.maxContCount = 40000;
    p.mainTvSystem = 0;
    const uint8_t flags[5] = {1, 0, 1, 1, 1};
    std::memcpy(p.contentFlags, flags, sizeof flags);
    const UInt32 created = ctrl->Create(&p);
    // As the media manager loads: the journal's caches, else the card's files, whose load
    // the journal is told of.
    if (created == AviCtrl::ER_OK && ctrl->FlashLoad() != AviCtrl::ER_OK && ctrl->DiskLoad() == AviCtrl::ER_OK)
        ctrl->NotifyFlashMountInfoUpdate();
    link.read();  // what the start printed
    quiet.End();
    if (created != AviCtrl::ER_OK)
        std::fprintf(stderr, "avidx: %s: the AV index API does not start (0x%08X)\n", imageArg, created);

    // Standard input through stdio, line by line to the console.
    std::string line;
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        line.clear();
        for (; c != EOF && c != '\n'; c = std::getchar()) line.push_back(static_cast<char>(c));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string answer = link.command(line, "MON>", kConsoleTimeout);
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        std::fflush(stdout);
    }
    if (powerCut) cardhost::finish(tool::kDone);  // as the power goes: nothing closed

    quiet.Begin();
    ctrl->UnloadForUnmount();
    delete ctrl;
    MprFileIf::Init(nullptr, 0);
    if (manager->Unmount() == MPR::ER_OK) done.Wait();
    MMgrIf::DeleteMMgr(manager);
    Fsys_Unmount(drive[0], 0);
    quiet.End();
    cardhost::finish(created == AviCtrl::ER_OK ? tool::kDone : tool::kRefused);
}
