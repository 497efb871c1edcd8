// Mounts a 32 GiB FAT32 card holding 2,000 files through the AV-index media manager (the
// mount request to its completion on the manager's command thread) and unmounts it again,
// against mdir listing the root of the same image; the MP4 information of a one-hour
// camera movie on the card against ffprobe; a 512 MiB file read through the manager's file
// access against mcopy.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fs/fsys/fsys.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mp4lib/mp4lib.h"
#include "mp4lib/testfile/mp4_test_file.h"
#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgrcontrol/mmgr_ctrl.h"
#include "mpr/recorder/ari.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/testkit.h"
#include "../bench_main.h"

namespace {

// Once in CI (bench::once()) the card is of 1 GiB with 20 files, a movie of 1,500 pictures
// and a file of 8 MiB: the same requests on the same kinds of file, in seconds.
const int kFiles = bench::once() ? 20 : 2000;
const UInt32 kFrames = bench::once() ? 1500 : 107892;
const UInt64 kBig = (bench::once() ? UInt64(8) : UInt64(512)) << 20;
std::string s_image;

struct Done {
    UInt32 errStat = 0;
    UInt32 words[12] = {};  // the record's first words
    MprUtil_Event event;
};
Done s_done;

UInt32 bench_done(unsigned long, unsigned long, void* msg, unsigned long length, void*) {
    if (length >= 4) std::memcpy(&s_done.errStat, msg, 4);
    if (msg != nullptr) std::memcpy(s_done.words, msg, length < sizeof s_done.words ? length : sizeof s_done.words);
    s_done.event.Set(1);
    return 0;
}

void run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", cmd.c_str());
        std::abort();
    }
}

// A one-hour movie in the camera's form: its brands and profile words, one AVC track of
// 107,892 pictures at 29.97 per second (the media bytes are holes).
std::vector<UInt8> camera_movie() {
    Mp4TestFile file;
    qmf_Handle* h = nullptr;
    qmf_Track* track = nullptr;
    qmf_DataRefEntry* ref = nullptr;
    qmf_SampleEntry* entry = nullptr;
    constexpr UInt32 kSize = 1000;  // the size only moves the movie box
    UInt32 r = mp4_ApCm_NewMovie(&h);
    if (r == 0) r = mp4_ApCm_SetFileDes(h, &file);
    if (r == 0) {
        r = mp4_ApRc_CreateMovieRes(h, 0x012B0058, qmf_Fourcc("VXNV"), 3, qmf_Fourcc("VXNV"), qmf_Fourcc("mp42"),
                                    qmf_Fourcc("isom"), 90000);
    }
    if (r == 0) r = mp4_ApRc_SetFileProfileInfo(h, 0);
    if (r == 0) r = mp4_ApRc_AddTrack(h, 90000, 0, 0, 0x55C4, 5, 0, &track);
    if (r == 0) r = mp4_ApRc_SetVideoTrack(track, 1920u << 16, 1080u << 16, 5);
    if (r == 0) r = mp4_ApRc_AddDataRef(track, nullptr, &ref);
    qmf_VideoSampleDesParam video{qmf_Fourcc("avc1"), ref, 1440, 1080, 0x00480000, 0x00480000, 5};
    if (r == 0) r = mp4_ApRc_AddVideoSampleDes(track, &video, &entry);
    const UInt32 words[10] = {1, qmf_Fourcc("avc1"), 0x014D0028, 0, 12000, 16000, 0x001DF853, 0x001DF853,
                              (1440u << 16) | 1080u, 0x00040003};
    if (r == 0) r = mp4_ApRc_SetVideoProfileInfo(h, 1, words);
    // Picture sizes that differ, as an encoder's do: a full size table in the movie box.
    auto size = [](UInt32 i) { return i % 15 == 0 ? 3 * kSize : kSize - 200 + (i * 37) % 400; };
    UInt64 mediaSize = 0;
    for (UInt32 i = 0; i < kFrames; ++i) mediaSize += size(i);
    UInt64 moov = 0, media = 0;
    if (r == 0) r = mp4_ApRc_GetAtomPosition(h, 1, mediaSize, &moov, &media);
    // The camera's chunks: 15 pictures each, a sync picture at every chunk's start.
    UInt64 offset = media + 8;
    for (UInt32 i = 0; r == 0 && i < kFrames; ++i) {
        r = mp4_ApRc_AddSampleEx(track, 1, 3003, offset, size(i), i % 15 == 0 ? 0 : 1, 0);
        offset += size(i);
        if (r == 0 && i % 15 == 14) r = mp4_ApRc_CloseChunk(track);
    }
    if (r == 0 && kFrames % 15 != 0) r = mp4_ApRc_CloseChunk(track);
    const qmf_DateTime at = {0, 0, 10, 17, 12, 2026};
    if (r == 0) r = mp4_ApRc_WriteMovieRes(h, 0, moov, media, mediaSize, &at, &at);
    mp4_ApCm_DeleteMovie(h);
    if (r != 0) {
        std::fprintf(stderr, "movie: %x\n", r);
        std::abort();
    }
    return file.Bytes();
}

std::string s_movie;  // the movie's host copy, for ffprobe

// The card: 32 GiB (sparse), FAT32, 2,000 small files in its root, the one-hour movie and
// a 512 MiB file.
void make_card() {
    s_image = sys::host_path("/media/mmgr.img", true);
    std::string files = sys::host_path("/files", true);
    run(std::string("truncate -s ") + (bench::once() ? "1G " : "32G ") + s_image + " && mkfs.fat -F 32 " + s_image + " >/dev/null");
    run("mkdir -p " + files + " && cd " + files + " && for i in $(seq -w 1 " + std::to_string(kFiles) +
        "); do echo $i > F$i.TXT; done");
    run("mcopy -i " + s_image + " " + files + "/* ::/ && rm -rf " + files);
    s_movie = sys::host_path("/MOV00001.MP4", true);
    std::vector<UInt8> movie = camera_movie();
    FILE* f = std::fopen(s_movie.c_str(), "wb");
    if (f == nullptr || std::fwrite(movie.data(), 1, movie.size(), f) != movie.size()) std::abort();
    std::fclose(f);
    std::string big = sys::host_path("/BIG.BIN", true);
    run("head -c " + std::to_string(kBig) + " /dev/urandom > " + big);
    run("mcopy -i " + s_image + " " + s_movie + " " + big + " ::/ && rm -f " + big);
}

AviMMgr* s_mmgr = nullptr;
char s_drive[3] = {};

AviMMgr* manager() {
    if (s_mmgr != nullptr) return s_mmgr;
    // The machine camera_main boots: the program takes camera_testkit_devices.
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
    MMgr_Mcmd::m_bErr = MMgr_Mcmd::m_bDbg = MMgr_Mcmd::m_bCb = false;
    char letter = 0;
    if (Fsys_Mount("/dev/vx", 0, &letter, nullptr) != 0) std::abort();
    s_drive[0] = letter;
    s_drive[1] = ':';
    MMgrCtrlState::Init();
    hdAvcIfo_If::Init();  // as the media core's start does: the mount asks the AVCHD side
    AriMcmd::Init();      // and the manager's recording information registers in its list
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

bool s_mounted = false;

// The manager mounted or not, as a benchmark needs it (the benchmarks run in any order).
AviMMgr* with_mount(bool mount) {
    AviMMgr* m = manager();
    if (s_mounted != mount) {
        if ((mount ? m->Mount(s_drive) : m->Unmount()) != MMgrGlobal::ER_OK) std::abort();
        wait_done();
        s_mounted = mount;
    }
    return m;
}

AviMMgr* mounted() { return with_mount(true); }

void BM_MMgrMount(benchmark::State& state) {
    AviMMgr* m = with_mount(false);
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

void BM_MMgrMp4ContentInfo(benchmark::State& state) {
    AviMMgr* m = mounted();
    for (auto _ : state) {
        if (m->GetMp4ContentInfo("\\MOV00001.MP4") != MMgrGlobal::ER_OK) std::abort();
        wait_done();
        // The hour's duration (word 10: 3,599,996 ms) and the picture (words 2, 3) were read.
        if (s_done.words[10] != UInt32(UInt64(kFrames) * 3003 / 90) || s_done.words[2] != 1440 || s_done.words[3] != 1080) {
            std::fprintf(stderr, "movie information: %u ms %ux%u\n", s_done.words[10], s_done.words[2], s_done.words[3]);
            std::abort();
        }
    }
}
BENCHMARK(BM_MMgrMp4ContentInfo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfprobeMovie(benchmark::State& state) {
    mounted();
    std::string cmd = "ffprobe -v error -show_format -show_streams " + s_movie + " >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) < 0) std::abort();
    }
}
BENCHMARK(BM_FfprobeMovie)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MMgrRead512MiB(benchmark::State& state) {
    AviMMgr* m = mounted();
    static std::vector<UInt8> buffer(1u << 20);
    for (auto _ : state) {
        UInt32 handle = 0;
        if (m->Open("/mnt/vx/BIG.BIN", MPR::OpenMode(0), &handle) != MMgrGlobal::ER_OK) std::abort();
        UInt64 total = 0;
        for (;;) {
            UInt32 done = 0;
            if (m->Read(handle, buffer.data(), static_cast<UInt32>(buffer.size()), &done) != MMgrGlobal::ER_OK) break;
            total += done;
            if (done < buffer.size()) break;
        }
        m->Close(handle, false);
        if (total != kBig) {
            std::fprintf(stderr, "read %llu bytes\n", static_cast<unsigned long long>(total));
            std::abort();
        }
    }
}
BENCHMARK(BM_MMgrRead512MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_McopyRead512MiB(benchmark::State& state) {
    mounted();
    std::string cmd = "mcopy -n -i " + s_image + " ::/BIG.BIN - >/dev/null";
    for (auto _ : state) run(cmd);
}
BENCHMARK(BM_McopyRead512MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MdirRoot(benchmark::State& state) {
    manager();
    std::string cmd = "mdir -i " + s_image + " ::/ >/dev/null";
    for (auto _ : state) run(cmd);
}
BENCHMARK(BM_MdirRoot)->Unit(benchmark::kMillisecond)->UseRealTime();

// The manager unmounted and deleted, as the media core ends it.
void finish() {
    if (s_mmgr == nullptr) return;
    with_mount(false);
    delete s_mmgr;
    s_mmgr = nullptr;
}

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv, &finish); }
