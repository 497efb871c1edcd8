// Read-ahead of 10 pictures into the image cache against mtools copying the same 10 files
// out of the card image. The camera side: the file server, the DCF file manager and the
// file manager on their tasks, the simulated SD/MMC slot, the image cache started with
// its memory; one iteration is a client's get-image of the primary of the middle picture
// and the read-ahead of the other nine primaries, from the request to the read-ahead's
// end. The mtools side: one `mcopy` of the 10 files into host files, and one into
// them into /dev/shm, process start included.
//   file_ctrl_bench [benchmark options]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/cmn.h"
#include "fs/fmgr/fmgr.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img.h"
#include "fs/file_ctrl/file_img_engine.h"
#include "fs/file_ctrl/tests/file_srv_boot.h"
#include "platform/bkup/bkup.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/testkit.h"
#include "../bench_main.h"

namespace {

constexpr int kFiles = 10;
constexpr uint32_t kMiB = 0x100000;
constexpr uint32_t kSmall = 0x1000;

std::string s_image;
std::string s_mtools;
std::string s_out;
uint64_t s_bytes = 0;
std::atomic<int> s_done{0};
std::atomic<uint32_t> s_result{0};
std::vector<uint32_t> s_smalls;
std::vector<uint32_t> s_blocks;

int sh(const std::string& cmd) { return std::system(cmd.c_str()); }
void nap() { sys::sleep_ns(20000); }

template <typename F>
void wait_until(F done) {
    while (!done()) nap();
}

void on_done(const void* r) {
    s_result.store(static_cast<const FileCtrlDone*>(r)->result);
    s_done.fetch_add(1);
}
void on_image(const void* r) {
    s_result.store(static_cast<const FileCtrlImageDone*>(r)->result);
    s_done.fetch_add(1);
}
void on_object(const void* r) {
    s_result.store(static_cast<const FileCtrlObjectDone*>(r)->result);
    s_done.fetch_add(1);
}

// Posts a request (its callback bumps s_done) and waits for its answer.
template <typename Post>
uint32_t call(Post post) {
    int before = s_done.load();
    if (post() != 0) std::abort();
    wait_until([&] { return s_done.load() > before; });
    return s_result.load();
}

// Ten pictures of noise (which compresses little), each just under 1 MiB.
void make_card() {
    // The machine camera_main boots: the program takes camera_testkit_devices.
    testkit::fresh_machine("file-ctrl-bench");
    // Measured on the host's clock.
    sys::set_time_mode(sys::TimeMode::Real);
    s_image = sys::host_path("/media/bench.img", true);
    std::string root = testkit::root();
    std::string dir = root + "/tree/DCIM/100VXDCF";
    std::filesystem::create_directories(dir);
    s_out = root + "/out";
    std::filesystem::create_directories(s_out);
    uint32_t seed = 1;
    for (int n = 1; n <= kFiles; ++n) {
        std::string ppm = root + "/noise.ppm";
        {
            std::ofstream out(ppm, std::ios::binary);
            const int w = 1280, h = 896;
            out << "P6\n" << w << " " << h << "\n255\n";
            std::string row(size_t(w) * 3, '\0');
            for (int y = 0; y < h; ++y) {
                for (char& c : row) {
                    seed = seed * 1103515245u + 12345u;
                    c = char((seed >> 16) & 0xff);
                }
                out << row;
            }
        }
        char name[32];
        std::snprintf(name, sizeof name, "/DSC%05d.JPG", n);
        if (sh("cjpeg -quality 85 " + ppm + " > " + dir + name) != 0) std::abort();
        uint64_t size = std::filesystem::file_size(dir + name);
        if (size >= kMiB - 0x1000) std::abort();  // one primary block each
        s_bytes += size;
    }
    std::string conf = root + "/mtoolsrc";
    std::ofstream(conf) << "drive x: file=\"" << s_image << "\" mformat_only\nmtools_skip_check=1\n";
    s_mtools = "MTOOLSRC=" + conf + " ";
    if (sh("truncate -s 256M " + s_image + " && mkfs.fat -F 32 " + s_image + " >/dev/null && " + s_mtools +
           "mcopy -s -Q " + root + "/tree/* x:/") != 0) {
        std::abort();
    }
}

void boot_camera() {
    static bool booted = false;
    if (booted) return;
    booted = true;
    if (Bkup_init() != 0 || Bkup_start() != 0 || !filetest::start_file_server(true)) std::abort();
    int before = filetest::detections();
    if (!sim::cardslot_insert(sim::CardKind::Sd, "bench.img").empty()) std::abort();
    wait_until([&] { return filetest::detections() > before; });
    FileCtrlNotifyMediaReq media{{0, 1}};
    uint32_t id = 0;
    if (FILE_CTRL_NotifyMedia(&media, &id) != 0) std::abort();
    sys::sleep_ns(50 * 1000000ll);
    wait_until([] { return file_ctrl_GetMainStatus() == FILE_MAIN_NML && file_ctrl_GetSubStatus() == FILE_SUB_IDLE; });
    // The middle picture is the current one: read-ahead then lists all ten.
    uint32_t current = 0;
    FILE_CTRL_GetCurrentObjectID(1, &current);
    FileCtrlStepReq step{6 - int32_t(current & FILE_CTRL_OBJ_FILE_MASK), on_object};
    if (step.step != 0 && call([&] { return FILE_CTRL_AssignPlayObject(&step, &id); }) != 0) std::abort();
    // Memory for the ten: header blocks in the SIC area, 1 MiB blocks in the shared area
    // and the frame buffer.
    CmnCnfData sic{}, shared{}, frame{};
    CMN_GetConfData(CNF_SIC, &sic);
    CMN_GetConfData(CNF_AV_DATAFLOW, &shared);
    CMN_GetConfData(CNF_FRAME_BUFFER, &frame);
    for (uint32_t i = 0; i < 12; ++i) s_smalls.push_back(file_img_HostWord(sic.logical + i * kSmall));
    for (uint32_t i = 0; i < shared.size / kMiB; ++i) s_blocks.push_back(file_img_HostWord(shared.logical + i * kMiB));
    for (uint32_t i = 0; i < frame.size / kMiB; ++i) s_blocks.push_back(file_img_HostWord(frame.logical + i * kMiB));
    if (s_blocks.size() < 2 * kFiles) std::abort();
    FileCtrlCacheAheadReq on{1, on_done};
    FileCtrlCacheAheadReq primary{FILE_IMG_PRI, on_done};
    if (call([&] { return FILE_CTRL_SetCacheAhead(&on, &id); }) != 0) std::abort();
    if (call([&] { return FILE_CTRL_SetCacheAheadType(&primary, &id); }) != 0) std::abort();
}

// A cache started afresh, holding nothing.
void fresh_cache() {
    uint32_t id = 0;
    FileCtrlCallbackReq cb{on_done};
    call([&] { return FILE_CTRL_EndCache(&cb, &id); });
    if (call([&] { return FILE_CTRL_StartCache(&cb, &id); }) != 0) std::abort();
    FileCtrlCacheMemoryReq smalls{s_smalls.data(), uint8_t(s_smalls.size()), 1, on_done};
    FileCtrlCacheMemoryReq blocks{s_blocks.data(), uint8_t(s_blocks.size()), 0, on_done};
    if (call([&] { return FILE_CTRL_AddCacheMemory(&smalls, &id); }) != 0) std::abort();
    if (call([&] { return FILE_CTRL_AddCacheMemory(&blocks, &id); }) != 0) std::abort();
}

void BM_ReadAheadOfTen(benchmark::State& state) {
    boot_camera();
    uint32_t current = 0;
    FILE_CTRL_GetCurrentObjectID(1, &current);
    uint32_t cached = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_cache();
        state.ResumeTiming();
        uint32_t id = 0;
        FileCtrlGetImageReq req{current, FILE_IMG_PRI, on_image};
        if (call([&] { return FILE_CTRL_GetImage(&req, &id); }) != 0) state.SkipWithError("get-image failed");
        // Read-ahead starts after the answer: done when all ten are in and it has ended.
        int64_t give_up = sys::monotonic_ns() + 5000000000ll;
        wait_until([&] {
            return (file_img_CountEntries(FILE_IMG_LIST_CACHE) == kFiles && file_ctrl_GetSubStatus() == FILE_SUB_IDLE &&
                    file_img_ReadAheadId() == 0) ||
                   sys::monotonic_ns() > give_up;
        });
        state.PauseTiming();
        cached = file_img_CountEntries(FILE_IMG_LIST_CACHE);
        if (cached != kFiles) state.SkipWithError("read-ahead did not read all ten");
        FileCtrlFreeImageReq back{current, on_done};
        call([&] { return FILE_CTRL_FreeImageMemory(&back, &id); });
        state.ResumeTiming();
    }
    state.counters["cached"] = double(cached);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s_bytes));
}

std::string card_files() {
    std::string files;
    for (int n = 1; n <= kFiles; ++n) {
        char name[40];
        std::snprintf(name, sizeof name, " x:/DCIM/100VXDCF/DSC%05d.JPG", n);
        files += name;
    }
    return files;
}

void run_each(benchmark::State& state, const std::string& cmd) {
    for (auto _ : state) {
        if (sh(cmd) != 0) state.SkipWithError("mtools failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s_bytes));
}

// Into files of the host (what a copy off the card costs).
void BM_McopyTen(benchmark::State& state) { run_each(state, s_mtools + "mcopy -n -o" + card_files() + " " + s_out + "/"); }
// Into files in memory (/dev/shm), as the camera reads into memory.
std::string s_shm;
void BM_McopyTenToShm(benchmark::State& state) {
    if (s_shm.empty()) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    run_each(state, s_mtools + "mcopy -n -o" + card_files() + " " + s_shm + "/");
}

}  // namespace

int main(int argc, char** argv) {
    // mcopy reads the image before the camera mounts it; the camera only reads it after.
    benchmark::RegisterBenchmark("BM_McopyTen", BM_McopyTen)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_McopyTenToShm", BM_McopyTenToShm)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_ReadAheadOfTen", BM_ReadAheadOfTen)->Unit(benchmark::kMillisecond)->UseRealTime();
    if (!bench::options(&argc, argv)) return 2;
    make_card();
    s_shm = bench::memory_dir("file-ctrl-bench");  // removed at the end, an abort's too
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The camera's tasks run on: the program ends without its statics' destructors, and a
    // quick exit flushes no stream, so the table goes out first (to a pipe or file it is held).
    std::fflush(nullptr);
    std::quick_exit(0);  // the test kit removes the card
}
