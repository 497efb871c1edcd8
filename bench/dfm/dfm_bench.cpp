// DFM_Start on a FAT32 card with 4,000 pictures in two DCF folders (2,000 each, as a
// camera fills them), through the file manager and the simulated Vexa slot, against
// `mdir -/` listing the same card image, process start included. Each iteration is one
// full start (the card's states, "/DCIM", every folder, "/MP_ROOT") or one listing.
// Beside them the power-on that takes the snapshot of the internal flash instead: the
// fast start with the check of the card, and with the first request's reading of the
// current folders. `--folders=N` lays the pictures out in N folders (2 by default).
//   dfm_bench [--folders=N] [benchmark options]
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "app/extif/extif.h"
#include "app/extif/extif_defs.h"
#include "drivers/corehub2/corehub2.h"
#include "flashbackup/store/flash_lib.h"
#include "fs/backupinfo/backupinfo.h"
#include "fs/dfm/dfm.h"
#include "fs/dfm/dfm_table.h"
#include "fs/fmgr/fmgr.h"
#include "platform/bkup/bkup.h"
#include "platform/klib/host.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/dmac/dmac.h"
#include "sim/flashparts/flashparts.h"
#include "sim/ldec/ldec.h"
#include "sim/onenand/onenand.h"
#include "sim/testkit/testkit.h"
#include "../bench_main.h"

namespace {

constexpr int kPictures = 4000;
int s_folders = 2;

std::string s_image;
std::string s_mtools;
std::atomic<int> s_detects{0};
std::atomic<int> s_mounted{0};
std::atomic<int> s_started{0};
DfmStartResult s_result;

int sh(const std::string& cmd) { return std::system(cmd.c_str()); }

void notify_detect();
int32_t on_detect(void*, uint32_t, ExtifCmdDesc*) {
    notify_detect();
    return 0;
}
// The bench's own wait, on the host's clock: the camera's tasks call back in their threads.
std::mutex s_mutex;
std::condition_variable s_changed;

template <typename F>
void wait_until(F done) {
    std::unique_lock<std::mutex> lock(s_mutex);
    s_changed.wait(lock, done);
}

template <typename F>
void notify(F change) {
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        change();
    }
    s_changed.notify_all();
}

int32_t on_mount_media(void*, uint32_t, ExtifCmdDesc*) { return 0; }
void on_mount(const FmgrResult* r) {
    notify([&] { s_mounted.store(r->result == FMGR_OK ? 1 : -1); });
}
void on_start(void* r) {
    notify([&] {
        s_result = *static_cast<DfmStartResult*>(r);
        s_started.fetch_add(1);
    });
}

void notify_detect() {
    notify([] { s_detects.fetch_add(1); });
}

void make_card() {
    // The machine camera_main boots: the program takes camera_testkit_devices.
    testkit::fresh_machine("dfm-bench");
    // Measured on the host's clock.
    sys::set_time_mode(sys::TimeMode::Real);
    s_image = sys::host_path("/media/bench.img", true);
    std::string root = testkit::root();
    std::string tree = root + "/tree";
    for (int f = 0; f < s_folders; ++f) {
        std::string dir = tree + "/DCIM/" + std::to_string(100 + f) + "VXDCF";
        std::filesystem::create_directories(dir);
        for (int n = 1; n <= kPictures / s_folders; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "DSC%05d.JPG", n);
            std::ofstream(dir + "/" + name) << "jpeg";
        }
    }
    std::filesystem::create_directories(tree + "/MP_ROOT/" + std::to_string(99 + s_folders) + "ANV01");
    std::string conf = root + "/mtoolsrc";
    std::ofstream(conf) << "drive x: file=\"" << s_image << "\" mformat_only\nmtools_skip_check=1\n";
    s_mtools = "MTOOLSRC=" + conf + " ";
    if (sh("truncate -s 1G " + s_image + " && mkfs.fat -F 32 " + s_image + " >/dev/null && " + s_mtools +
           "mcopy -s -Q " + tree + "/* x:/") != 0) {
        std::abort();
    }
}

void boot_camera() {
    static bool booted = false;
    if (booted) return;
    booted = true;
    if (Bkup_init() != 0 || Bkup_start() != 0) std::abort();
    extif_SetCallback(EXTIF_CMD_ID_DETECT_MEDIA, on_detect);
    extif_SetCallback(EXTIF_CMD_ID_MOUNT_MEDIA, on_mount_media);
    sys::ThreadHandle h = nullptr;
    sys::ThreadAttr attr;
    attr.name = "tsk_file_mgr";
    sys::thread_create(&h, attr, [](void*) -> void* {
        tsk_file_mgr();
        return nullptr;
    }, nullptr);
    int32_t f1 = 0, f2 = 0;
    if (Fmgr_Init(&f1, &f2) != FMGR_OK) std::abort();
    int before = s_detects.load();
    if (!sim::cardslot_insert(sim::CardKind::Vx, "bench.img").empty()) std::abort();
    wait_until([&] { return s_detects.load() > before; });
    FmgrMountParam mp{1, 1, on_mount};
    uint32_t id = 0;
    if (Fmgr_Mount(&mp, &id) != FMGR_OK) std::abort();
    wait_until([] { return s_mounted.load() != 0; });
    if (s_mounted.load() != 1) std::abort();
    DfmInitParam modes{1, 1, 0};
    DFM_Initialize(&modes);
    attr.name = "tsk_file_dfm";
    sys::thread_create(&h, attr, [](void*) -> void* {
        tsk_file_dfm();
        return nullptr;
    }, nullptr);
}

void BM_DfmStart(benchmark::State& state) {
    boot_camera();
    uint32_t objects = 0;
    for (auto _ : state) {
        int before = s_started.load();
        DfmStartParam p{0, 0, 0, on_start};
        uint32_t id = 0;
        if (DFM_Start(&p, &id) != DFM_ERR_OK) state.SkipWithError("post failed");
        wait_until([&] { return s_started.load() > before; });
        if (s_result.result != DFM_ERR_OK) state.SkipWithError("start failed");
        DFM_GetObjCount(0, &objects);
    }
    state.counters["objects"] = double(objects);
}

// The internal flash with the flash backup service, as the media core's start leaves it.
void start_flash() {
    static bool started = false;
    if (started) return;
    started = true;
    klib::set_console_loglevel(0);
    sim::dmac::install();
    sim::onenand::Config c;
    c.density = 2;
    c.user_area = 8;
    sim::onenand::install(c);
    sim::ldec::install();
    if (klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0") != 0) std::abort();
    if (!sim::flashparts::write_table_if_missing(80)) std::abort();
    klib::rmmod("corehub2_drv");
    if (klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0") != 0) std::abort();
    if (FlashLib::Init() != 0) std::abort();
}

// A power-off that keeps the tables, then memory as at the next power-on.
void power_cycle() {
    uint16_t last = uint16_t(99 + s_folders);
    DfmBackUpParam keep{0, 2, {}, {last, uint16_t(kPictures / s_folders), 0}, {}, last};
    DFM_SetBackUpData(&keep);
    BackupInfo_Forget();
    FlashLib::Abandon();
    if (FlashLib::Init() != 0) std::abort();
    dfm_InitTables();
    DfmInitParam modes{1, 1, 0};
    DFM_Initialize(&modes);
}

void full_start() {
    int before = s_started.load();
    DfmStartParam p{0, 0, 0, on_start};
    uint32_t id = 0;
    if (DFM_Start(&p, &id) != DFM_ERR_OK) std::abort();
    wait_until([&] { return s_started.load() > before; });
    if (s_result.result != DFM_ERR_OK) std::abort();
}

// The power-on of a kept state: the snapshot, the card's check and, with `lists`, the
// first request's pre-step that reads the play and recording folders.
void BM_DfmFastStart(benchmark::State& state, bool lists) {
    boot_camera();
    start_flash();
    full_start();
    uint32_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        power_cycle();
        state.ResumeTiming();
        DfmObjectId play{};
        DfmFolderId rec{};
        uint8_t restored = 0, same = 0;
        DFM_FastStart(0, &play, &rec, &restored);
        DFM_FastStartCheckMedia(0, &same);
        if (restored != 1 || same != 1) state.SkipWithError("the snapshot was not taken");
        if (lists) {
            DfmFolderId f{rec.folder, 0};
            uint16_t lo = 0, hi = 0;
            DFM_DirGetObjectMinMaxNumberForUSB(&f, &lo, &hi);
        }
        DFM_GetObjCount(0, &objects);
    }
    state.counters["objects"] = double(objects);
}

void BM_MdirRecursive(benchmark::State& state) {
    std::string cmd = s_mtools + "mdir -/ x: >/dev/null";
    for (auto _ : state) {
        if (sh(cmd) != 0) state.SkipWithError("mdir failed");
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--folders=", 0) != 0) continue;
        s_folders = std::atoi(a.c_str() + 10);
        if (s_folders < 1 || s_folders > 40) std::abort();
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        --i;
    }
    if (!bench::options(&argc, argv)) return 2;
    make_card();
    // mdir reads the image before the camera mounts it: nothing changes it afterwards.
    benchmark::RegisterBenchmark("BM_MdirRecursive", BM_MdirRecursive)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_DfmStart", BM_DfmStart)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_DfmFastStart", BM_DfmFastStart, false)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_DfmFastStartAndLists", BM_DfmFastStart, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The camera's tasks run on: the program ends without its statics' destructors, and a
    // quick exit flushes no stream, so the table goes out first (to a pipe or file it is held).
    std::fflush(nullptr);
    std::quick_exit(0);  // the test kit removes the card
}
