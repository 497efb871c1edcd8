// Mounts a 32 GiB FAT32 card holding 2,000 files through the AV-index media manager (the
// mount request to its completion on the manager's command thread) and unmounts it again,
// against mdir listing the root of the same image.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fs/fsys/fsys.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgrcontrol/mmgr_ctrl.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/testkit.h"

namespace {

constexpr int kFiles = 2000;
std::string s_image;

struct Done {
    UInt32 errStat = 0;
    MprUtil_Event event;
};
Done s_done;

UInt32 bench_done(unsigned long, unsigned long, void* msg, unsigned long length, void*) {
    if (length >= 4) std::memcpy(&s_done.errStat, msg, 4);
    s_done.event.Set(1);
    return 0;
}

void run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", cmd.c_str());
        std::abort();
    }
}

// The card: 32 GiB (sparse), FAT32, 2,000 small files in its root.
void make_card() {
    s_image = sys::host_path("/media/mmgr.img", true);
    std::string files = sys::host_path("/files", true);
    run("truncate -s 32G " + s_image + " && mkfs.fat -F 32 " + s_image + " >/dev/null");
    run("mkdir -p " + files + " && cd " + files + " && for i in $(seq -w 1 " + std::to_string(kFiles) +
        "); do echo $i > F$i.TXT; done");
    run("mcopy -i " + s_image + " " + files + "/* ::/ && rm -rf " + files);
}

AviMMgr* s_mmgr = nullptr;
char s_drive[3] = {};

AviMMgr* manager() {
    if (s_mmgr != nullptr) return s_mmgr;
    testkit::fresh_machine("mmgr-bench");
    // Measured on the host's clock.
    sys::set_time_mode(sys::TimeMode::Real);
    make_card();
    Bkup_init();
    Bkup_start();
    if (!sim::cardslot_insert(sim::CardKind::Vx, "mmgr.img").empty()) std::abort();
    int fd = posix::open("/dev/vx-char", O_RDWR);
    UInt8 record[72] = {};
    posix::ioctl(fd, sim::kVxMount, record);
    posix::close(fd);
    if (Fsys_Init() != 0) std::abort();
    static char noFsysInit[] = "";
    dfs_If::InitPackage(noFsysInit);
    dfs_Debug::m_bError = false;
    MMgr_Mcmd::m_bErr = MMgr_Mcmd::m_bDbg = false;
    char letter = 0;
    if (Fsys_Mount("/dev/vx", 0, &letter, nullptr) != 0) std::abort();
    s_drive[0] = letter;
    s_drive[1] = ':';
    MMgrCtrlState::Init();
    hdAvcIfo_If::Init();  // as the media core's start does: the mount asks the AVCHD side
    s_mmgr = new AviMMgr();
    AviMMgr::InitParam p{};
    p.uniqueId = 1;
    p.DeviceType = 3;
    std::strcpy(p.prefix, "/mnt/vx");
    std::strcpy(p.device, "/dev/vx");
    p.MaxDcfFileCountForPb = 9999;
    p.MaxDcfFileCountForRec = 9999;
    p.queueThread = 1;
    p.createIndex = 1;
    s_mmgr->Init(&p);
    s_mmgr->SetCallbackFunc(&bench_done, 0, nullptr);
    return s_mmgr;
}

void wait_done() {
    if (s_done.event.Wait(60000) == 0 || s_done.errStat != 0) {
        std::fprintf(stderr, "request failed: %x\n", s_done.errStat);
        std::abort();
    }
}

void BM_MMgrMount(benchmark::State& state) {
    AviMMgr* m = manager();
    for (auto _ : state) {
        if (m->Mount(s_drive) != MMgrGlobal::ER_OK) std::abort();
        wait_done();
        state.PauseTiming();
        if (m->Unmount() != MMgrGlobal::ER_OK) std::abort();
        wait_done();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MMgrMount)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MdirRoot(benchmark::State& state) {
    manager();
    std::string cmd = "mdir -i " + s_image + " ::/ >/dev/null";
    for (auto _ : state) run(cmd);
}
BENCHMARK(BM_MdirRoot)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete s_mmgr;
    benchmark::Shutdown();
    return 0;
}
