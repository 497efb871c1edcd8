// The avchd tool on a card whose movies are also contents of its own AV index (avchd_avi.h).
//
// The machine is `avchd mon`'s with the card in its VX slot: the internal flash (kept in
// FILE between runs with --flash) carrying the flash backup service's sectors, so that the
// database's journal and the AV index's journal both live there; the media core started
// (its "MON>" console, its file layer) and a card manager without an AV index of its own
// mounting the card, through whose file layer the still-camera API reaches "vx:". The card's
// API is made as the card's media manager makes it (AviCtrl: "vx:", "/", device type 3,
// 40000 contents, no favourite or share-mark groups, NTSC, content flags 1, 0, 1, 1, 1; the
// medium's life cycle on its index files) and loaded as the manager loads it (FlashLoad, else
// DiskLoad and NotifyFlashMountInfoUpdate). The card's database is then made with that API
// (the AV-index sequence) and loaded as `avchd mon` loads it: read from the card's files,
// their base data starting the database's journal, then loaded from that journal.
//
//   check    the sequence's CheckRepairState (the play-list check of index and database):
//            "repair needed 0|1", 1 also for an index the load found damaged (AV state 0,
//            3 to 6), whose rescue the repair runs first.
//   repair   the media manager's repair: an index the load found damaged (AV state 0, 3 to
//            6) rescued first ("index of AV state S rescued"); then of the AVCHD contents:
//            the check, BeginRepair,
//            ExecRepair, for each content the index lacks GetNextRegisterContent, its
//            thumbnail attribute and RegisterContent with a grey thumbnail record, then
//            EndRepair: "registered N removed R" (the index's AVCHD contents added and gone).
//   salvage  the salvage of the load: the index's salvage type of the AVCHD contents
//            ("salvage type T"), then the database's Salvage (the index's rescue of the
//            interrupted operation, the contents it asks for registered again).
//
// --cut-after N (also for mon, from its first line on): the card stores nothing after N more
// writes from the start of the command's work (a power cut): the run ends there as the power goes, "power cut" printed, nothing
// closed; the flash keeps what it took. Exit status: 0 done (or cut), 1 refused (the card,
// the API or the database do not start, or an operation fails, with its code), 2 a usage
// error.
#include "tools/avchd/avchd_avi.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "avindex/dscapi/avi_dsc_api.h"
#include "flashbackup/backupmgr/backup_mgr.h"
#include "fs/fsys/fsys.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgr/mmgr.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/mprif/mpr_file_if.h"
#include "mpr/utils/mpr_util_lock.h"
#include "sim/boot/boot.h"
#include "sim/cardslot/cardslot.h"
#include "sim/monitor/monitor_link.h"
#include "tools/cardhost/card_host.h"
#include "tools/cli/tool_cli.h"

namespace {

constexpr const char* kCardDevice = "/dev/vx";
constexpr const char* kCardPrefix = "vx:";
constexpr UInt32 kDatabaseDevice = 2;  // the database's device type of the card slot
constexpr UInt32 kAvcHd = 2;           // the AV index's content type of AVCHD contents
constexpr UInt32 kContentsToRegister = 0xa0f20021;
constexpr UInt32 kNothingLeft = 0xa0f20024;  // the sequence's end of the contents to register
constexpr int kManagerWaitMs = 60000;
constexpr int64_t kAviConsoleTimeout = 120LL * 1000 * 1000 * 1000;  // machine time

void avi_usage(FILE* out) {
    std::fprintf(out,
                 "usage: avchd avi IMAGE DEVICE check|repair|salvage [--flash FILE] [--cut-after N]\n"
                 "       avchd mon IMAGE DEVICE --avi-index [--flash FILE] [--cut-after N]\n"
                 "The card's AVCHD database made over its own AV index, both loaded as the camera's\n"
                 "media manager loads them (DEVICE: VX). check: \"repair needed 0|1\"; repair: the\n"
                 "contents the index lacks registered, those the database lacks removed (\"registered N\n"
                 "removed R\"); salvage: the load's salvage of an operation the journal left open\n"
                 "(\"salvage type T\"). mon: every line of standard input to the \"MON>\" console.\n"
                 "--flash FILE: the internal flash with both journals kept in FILE between runs;\n"
                 "--cut-after N: the power goes after N more card writes (\"power cut\").\n");
}

// The card manager's completion of a command.
struct ManagerDone {
    MprUtil_Event event;
    UInt32 result = 0xFFFFFFFF;
    static UInt32 Callback(unsigned long, unsigned long, void* msg, unsigned long msgLen, void* user) {
        auto* done = static_cast<ManagerDone*>(user);
        if (msgLen >= 4) std::memcpy(&done->result, msg, 4);
        done->event.Set(1);
        return 0;
    }
    bool Wait() { return event.Wait(kManagerWaitMs) == 1 && result == 0; }
    // A mount's end: done, or done on a card whose media id the journal's data does not
    // name (what an earlier run's journal left for it is not this card's to salvage).
    bool Mounted() { return event.Wait(kManagerWaitMs) == 1 && (result == 0 || result == MPR::ER_NOTSAME_MEDIA_ID); }
};

// The machine's chatter at its start and end kept off standard output.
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

// The card with its database over its AV index, as the pair is started.
struct AviPair {
    sim::MonitorLink* link = nullptr;
    char drive[3] = {0, ':', '\0'};
    ManagerDone done;
    MMgrIf* manager = nullptr;
    AviCtrl* ctrl = nullptr;
    dfs_If* dfs = nullptr;
    hdAvcIfo_If* database = nullptr;
    QuietStdout quiet;
};

[[noreturn]] void avi_refuse(const char* what, const std::string& why) {
    tool::refuse("avchd", what, why);
    cardhost::finish(tool::kRefused);
}

std::string avi_hex(UInt32 code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
}

hdAvcIfo_If* avi_make_database(avi_DscApi* index) {
    auto* made = new hdAvcIfo_If(index, kDatabaseDevice);
    made->SetTvSystemOfDevice(0);
    made->SetProductName("AVCHD-HOST");
    return made;
}

// The machine, the card's API and its database started (see the file's head); refuses (and
// ends the process) when one does not.
void avi_start(const std::string& image, const std::string& flash, const char* imageArg, AviPair* pair) {
    pair->quiet.Begin();
    if (!cardhost::machine("avchd", image, flash)) cardhost::finish(tool::kRefused);
    if (!cardhost::flash_driver()) avi_refuse(imageArg, "the internal flash does not start");
    MprCoreInitData data{};
    data.workAreaPhysical = sim::kMediaWorkAreaPhys;
    data.workAreaSize = sim::kMediaWorkAreaSize;
    data.streamAreaNum = 1;
    data.streamArea[0] = {sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize, MemConfig::kStream};
    if (MprCore::Init(&data) != 0) avi_refuse(imageArg, "the media core does not start");
    pair->link = new sim::MonitorLink;
    pair->link->read_until("MON>", kAviConsoleTimeout);
    if (Fsys_Mount(kCardDevice, 0, &pair->drive[0], nullptr) != 0 || pair->drive[0] == 0)
        avi_refuse(imageArg, "the card does not mount (no FAT file system)");
    // The card's manager, without an AV index of its own: the API below keeps the card's.
    const MMgrIf::DscAviCreateParam create = {1, 3, kCardDevice, kCardPrefix, 1000, 0};
    if (MMgrIf::NewDscAviMMgr(&create, &pair->manager) != MPR::ER_OK || pair->manager == nullptr)
        avi_refuse(imageArg, "the card's manager cannot be made");
    pair->manager->SetCallbackFunc(&ManagerDone::Callback, 0, &pair->done);
    if (pair->manager->Mount(pair->drive) != MPR::ER_OK || !pair->done.Mounted())
        avi_refuse(imageArg, "the card's manager does not mount it (" + avi_hex(pair->done.result) + ")");
    const UInt32 handle = pair->manager->GetHandle();
    MprFileIf::Init(&handle, 1);
    MMgr_Mcmd::m_bDbg = false;
    // The database works through the manager's client of the card, as the camera's does.
    pair->dfs = pair->manager->GetMMgr() != nullptr ? static_cast<dfs_If*>(pair->manager->GetMMgr()->GetDfsIf()) : nullptr;
    if (pair->dfs == nullptr) avi_refuse(imageArg, "the card's manager has no file system client");

    AviCtrl::InitAviAcsrMgr();
    pair->ctrl = new AviCtrl();
    DscInitParam p{};
    std::snprintf(p.prefix, sizeof p.prefix, "%s", kCardPrefix);
    std::snprintf(p.device, sizeof p.device, "%s", kCardDevice);
    p.separator = '/';
    p.deviceType = 3;
    p.maxContCount = 40000;
    p.mainTvSystem = 0;
    const uint8_t flags[5] = {1, 0, 1, 1, 1};
    std::memcpy(p.contentFlags, flags, sizeof flags);
    p.scanMedium = 0;
    const UInt32 created = pair->ctrl->Create(&p);
    if (created != AviCtrl::ER_OK) avi_refuse(imageArg, "the AV index API does not start (" + avi_hex(created) + ")");
    // As the media manager loads: the journal's caches, else the card's files, whose load
    // the journal is told of.
    if (pair->ctrl->FlashLoad() != AviCtrl::ER_OK && pair->ctrl->DiskLoad() == AviCtrl::ER_OK)
        pair->ctrl->NotifyFlashMountInfoUpdate();

    // The database: read from the card's files, whose base data starts its journal (one an
    // earlier run left goes first), then loaded from that journal over the card's API.
    hdAvcIfo_If::Init();
    hdAvcIfo_If* plain = avi_make_database(nullptr);
    const UInt32 mediaId = plain->GetSequence()->GetLib()->GetHdAvcIfo()->GetFile()->GetBackupMediaId();
    BackupMgr::DestroyUser(hdAvcIfo_File::kBackupUser, mediaId);
    UInt32 loaded = plain->Load(pair->dfs, 1, 2);
    const UInt32 journal = loaded == 0 ? BackupMgr::InitBackupData(BackupMgr::kModeAvcHd, mediaId) : 0;
    plain->Unload(0);
    delete plain;
    pair->database = avi_make_database(pair->ctrl->GetApi());
    if (loaded == 0) loaded = pair->database->Load(pair->dfs, journal == 0 ? 0 : 1, 2);
    pair->link->read();  // what the start printed
    pair->quiet.End();
    if (journal != 0) std::fprintf(stderr, "avchd: the database's journal does not start (%s)\n", avi_hex(journal).c_str());
    if (loaded != 0) avi_refuse(imageArg, "the database does not load (" + avi_hex(loaded) + ")");
}

// The pair given up as the camera gives a card up, and the process ended with `status`.
[[noreturn]] void avi_stop(AviPair* pair, int status) {
    pair->quiet.Begin();
    if (pair->database != nullptr) {
        pair->database->Unload(0);
        delete pair->database;
    }
    if (pair->ctrl != nullptr) {
        pair->ctrl->UnloadForUnmount();
        delete pair->ctrl;
    }
    MprFileIf::Init(nullptr, 0);
    if (pair->manager != nullptr) {
        if (pair->manager->Unmount() == MPR::ER_OK) pair->done.Wait();
        MMgrIf::DeleteMMgr(pair->manager);
    }
    if (pair->drive[0] != 0) Fsys_Unmount(pair->drive[0], 0);
    pair->quiet.End();
    cardhost::finish(status);
}

// The index's AVCHD contents; ~0 when they cannot be counted.
UInt32 avi_indexed_contents(AviPair* pair) {
    uint32_t contents = 0, playlist = 0;
    if (pair->ctrl->GetApi()->GetAvcHdContentCountForRepair(&contents, &playlist) != avi_DscApi::ER_OK) return ~0u;
    return contents;
}

// A grey thumbnail record as the index keeps it with a registered clip: its first word its
// length (4 KiB, within the index's thumbnail limit), then grey bytes.
std::vector<UInt8> avi_thumbnail_record() {
    std::vector<UInt8> record(4096, 0x80);
    const UInt32 length = static_cast<UInt32>(record.size());
    std::memcpy(record.data(), &length, sizeof length);
    return record;
}

// The contents the sequence hands out registered, each with its thumbnail attribute and a
// grey thumbnail record; the count, or the failing code in `failed`.
UInt32 avi_register_each(AviPair* pair, UInt32* failed) {
    static const std::vector<UInt8> thumbnail = avi_thumbnail_record();
    UInt32 registered = 0;
    *failed = 0;
    for (UInt32 guard = 0; guard < 100000; ++guard) {
        pub_EntryId::EntryId entry{};
        UInt32 rc = pair->database->GetNextRegisterContent(&entry);
        if (rc != 0) {
            // Nothing left is the end of the walk; anything else its failure.
            if (rc != kNothingLeft) *failed = rc;
            break;
        }
        if ((rc = pair->database->SetThumbnailPBAttribute(&entry, 0)) != 0 ||
            (rc = pair->database->RegisterContent(thumbnail.data())) != 0) {
            *failed = rc;
            break;
        }
        ++registered;
    }
    return registered;
}

int avi_check(AviPair* pair) {
    bool need = false;
    const UInt32 rc = pair->database->CheckRepairState(&need);
    if (rc != 0) {
        std::fprintf(stderr, "avchd: the check fails (%s)\n", avi_hex(rc).c_str());
        return tool::kRefused;
    }
    // An index the load found damaged is repaired too (its rescue, then the contents).
    const UInt32 state = pair->ctrl->GetAviState();
    if (state == 0 || (state >= 3 && state <= 6)) need = true;
    std::printf("repair needed %d\n", need ? 1 : 0);
    return tool::kDone;
}

int avi_repair(AviPair* pair) {
    // An index the load found damaged (AV state 0, 3 to 6) is rescued first, as the media
    // manager's repair of the index does it.
    const UInt32 state = pair->ctrl->GetAviState();
    if (state == 0 || (state >= 3 && state <= 6)) {
        UInt32 rc = pair->ctrl->BeginRepair(0);
        if (rc == AviCtrl::ER_OK) rc = pair->ctrl->FormatRescue();
        const UInt32 ended = pair->ctrl->EndRepair();
        if (rc == AviCtrl::ER_OK) rc = ended;
        if (rc != AviCtrl::ER_OK) {
            std::fprintf(stderr, "avchd: the index of AV state %u is not rescued (%s)\n", state, avi_hex(rc).c_str());
            return tool::kRefused;
        }
        std::printf("index of AV state %u rescued\n", state);
    }
    const UInt32 before = avi_indexed_contents(pair);
    bool need = false;
    UInt32 rc = pair->database->CheckRepairState(&need);
    if (rc == 0) rc = pair->database->BeginRepair(0, nullptr);
    if (rc != 0) {
        std::fprintf(stderr, "avchd: the repair does not begin (%s)\n", avi_hex(rc).c_str());
        return tool::kRefused;
    }
    UInt32 failed = 0, registered = 0;
    rc = pair->database->ExecRepair();
    if (rc == kContentsToRegister) {
        registered = avi_register_each(pair, &failed);
    } else if (rc != 0) {
        failed = rc;
    }
    const UInt32 ended = pair->database->EndRepair();
    if (failed == 0) failed = ended;
    if (failed != 0) {
        std::fprintf(stderr, "avchd: the repair fails (%s) after %u registered\n", avi_hex(failed).c_str(), registered);
        return tool::kRefused;
    }
    const UInt32 after = avi_indexed_contents(pair);
    const UInt32 removed = before != ~0u && after != ~0u && before + registered >= after ? before + registered - after : 0;
    std::printf("registered %u removed %u\n", registered, removed);
    return tool::kDone;
}

int avi_salvage(AviPair* pair) {
    avi_DscApi* api = pair->ctrl->GetApi();
    uint32_t type = 0;
    uint8_t thumbnail = 0, rescue = 0;
    UInt32 rc = api->GetSalvageType(kAvcHd, &type, &thumbnail, &rescue);
    if (rc != avi_DscApi::ER_OK) {
        std::fprintf(stderr, "avchd: the salvage type cannot be had (%s)\n", avi_hex(rc).c_str());
        return tool::kRefused;
    }
    std::printf("salvage type %u\n", type);
    std::fflush(stdout);
    rc = pair->database->Salvage();
    if (rc == kContentsToRegister) {
        UInt32 failed = 0;
        avi_register_each(pair, &failed);
        api->EndSalvage();
        rc = failed;
    }
    if (rc != 0) {
        std::fprintf(stderr, "avchd: the salvage fails (%s)\n", avi_hex(rc).c_str());
        return tool::kRefused;
    }
    return tool::kDone;
}

// IMAGE and --flash FILE checked and made absolute; 0, else the status to end with.
int avi_paths(const char* imageArg, const char* flashArg, std::string* image, std::string* flash) {
    if (int r = tool::need_input("avchd", imageArg); r != tool::kDone) return r;
    std::error_code ec;
    *image = std::filesystem::absolute(imageArg, ec).string();
    if (ec || !std::filesystem::is_regular_file(*image)) return tool::refuse("avchd", imageArg, "not a card image file");
    if (flashArg != nullptr) {
        *flash = std::filesystem::absolute(flashArg, ec).string();
        if (ec || std::filesystem::is_directory(*flash)) return tool::refuse("avchd", flashArg, "not a flash image file");
    }
    return 0;
}

// The power goes at the card's write after the N-th from now (N < 0: never): what the card
// and the flash took stays, nothing else is closed or written.
void avi_arm_cut(long cut) {
    if (cut < 0) return;
    sim::cardslot_crash_after(sim::CardKind::Vx, cut, [] {
        std::printf("power cut\n");
        cardhost::finish(tool::kDone);
    });
}

// The options from argv[first] on: --flash FILE, --cut-after N and (for mon) --avi-index;
// false on a usage error.
bool avi_options(int argc, char** argv, int first, const char** flash, long* cut, bool mon = false) {
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "--flash") == 0 && i + 1 < argc && argv[i + 1][0] != '\0' && *flash == nullptr) {
            *flash = argv[++i];
        } else if (std::strcmp(argv[i], "--cut-after") == 0 && i + 1 < argc && *cut < 0) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (argv[i][0] == '\0' || *end != '\0' || n < 0 || n > 1000000) return false;
            *cut = n;
        } else if (std::strcmp(argv[i], "--avi-index") != 0 || !mon) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool avchd_is_mon_index(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[1], "mon") != 0) return false;
    for (int i = 4; i < argc; ++i)
        if (std::strcmp(argv[i], "--avi-index") == 0) return true;
    return false;
}

void avchd_avi_main(int argc, char** argv) {
    if (argc == 3 && (std::strcmp(argv[2], "--help") == 0 || std::strcmp(argv[2], "-h") == 0))
        std::exit(tool::help(avi_usage));
    const char* flashArg = nullptr;
    long cut = -1;
    if (argc < 5 || strcasecmp(argv[3], "VX") != 0 || !avi_options(argc, argv, 5, &flashArg, &cut))
        std::exit(tool::usage_error(avi_usage));
    const std::string verb = argv[4];
    if (verb != "check" && verb != "repair" && verb != "salvage") std::exit(tool::usage_error(avi_usage));
    std::string image, flash;
    if (int r = avi_paths(argv[2], flashArg, &image, &flash); r != 0) std::exit(r);

    static AviPair pair;
    avi_start(image, flash, argv[2], &pair);
    avi_arm_cut(cut);
    const int status = verb == "check" ? avi_check(&pair) : verb == "repair" ? avi_repair(&pair) : avi_salvage(&pair);
    if (cut >= 0) sim::cardslot_crash_after(sim::CardKind::Vx, -1);
    avi_stop(&pair, status);
}

void avchd_mon_index_main(int argc, char** argv) {
    const char* flashArg = nullptr;
    long cut = -1;
    if (argc < 5 || strcasecmp(argv[3], "VX") != 0 || !avi_options(argc, argv, 4, &flashArg, &cut, true))
        std::exit(tool::usage_error(avi_usage));
    std::string image, flash;
    if (int r = avi_paths(argv[2], flashArg, &image, &flash); r != 0) std::exit(r);
    static AviPair pair;
    avi_start(image, flash, argv[2], &pair);
    // The console answers on the library's error channel, which the monitor item of a fresh
    // store leaves off: switched on as the filter command would.
    hdAvcIfo_Mon::Err().SetEnable(true);
    avi_arm_cut(cut);
    std::string line;
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        line.clear();
        for (; c != EOF && c != '\n'; c = std::getchar()) line.push_back(static_cast<char>(c));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string answer = pair.link->command(line, "MON>", kAviConsoleTimeout);
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        std::fflush(stdout);
    }
    avi_stop(&pair, tool::kDone);
}
