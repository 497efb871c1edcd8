// The private DCF index written as a new file: each round removes "PRV00001.BIN" and
// flushes a table of 1,000 contents, which writes all 736,512 bytes, onto a 256 MiB FAT32
// image in the simulated VX slot through Fsys; against mcopy replacing a host file of the
// same size in the same image (the card unmounted first).
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flashbackup/content/dcf_prv_file_acsr.h"
#include "fs/fsys/fsys.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/testkit.h"
#include "../bench_main.h"

namespace {

std::string s_image;
char s_letter = 0;
const PrvIdentity kIdentity{{'B', 'E', 'N', 'C', 'H'}, {0, 0, 0x07, 0xDA, 1, 1, 0, 0, 0, 0}};

// The card in the slot, mounted through Fsys (true) or not, so that mcopy alone writes the
// image (the benchmarks run in any order).
void card_mounted(bool mount) {
    static bool started = false;
    if (!started) {
        started = true;
        // The machine camera_main boots: the program takes camera_testkit_devices.
        testkit::fresh_machine("dcfprv-bench");
        // Measured on the host's clock: under virtual time the Fsys timer thread would spin.
        sys::set_time_mode(sys::TimeMode::Real);
        s_image = sys::host_path("/media/vx.img", true);
        if (std::system(("truncate -s 256M " + s_image + " && mkfs.fat -F 32 " + s_image + " >/dev/null").c_str()) !=
            0)
            std::abort();
        Bkup_init();
        Bkup_start();
        if (!sim::cardslot_insert(sim::CardKind::Vx, "vx.img").empty()) std::abort();
        int fd = posix::open("/dev/vx-char", O_RDWR);
        uint8_t record[72] = {};
        posix::ioctl(fd, sim::kVxMount, record);
        posix::close(fd);
        if (Fsys_Init() != 0) std::abort();
    }
    if (mount && s_letter == 0) {
        if (Fsys_Mount("/dev/vx", 0, &s_letter, nullptr) != 0) std::abort();
    } else if (!mount && s_letter != 0) {
        if (Fsys_Unmount(s_letter, 0) != 0) std::abort();
        s_letter = 0;
    }
}

void BM_FlushNewFile(benchmark::State& state) {
    card_mounted(true);
    DcfPrvFileAcsr prv;
    PrvInitParam p{};
    std::snprintf(p.dirName, sizeof p.dirName, "%c:\\AVF_INFO", s_letter);
    p.separator = '\\';
    if (prv.Init(&p) != 0 || prv.Open(0, &kIdentity) != 0) std::abort();
    std::vector<PrvContentInfo> rows;
    for (uint32_t i = 0; i < 1000; ++i) rows.push_back({1000001 + i, 1, i * 60, i + 1});
    if (prv.RegisterContents(1000, rows.data()) != 0) std::abort();
    std::string path = std::string(p.dirName) + "\\PRV00001.BIN";
    for (auto _ : state) {
        CS_AviFileIf::Remove(path.c_str());
        if (prv.Flush(&kIdentity) != 0) std::abort();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * DcfPrvFileAcsr::kDataTableSize);
}
BENCHMARK(BM_FlushNewFile)->Unit(benchmark::kMillisecond)->MinTime(bench::min_time(2.0))->UseRealTime();

void BM_McopySameSize(benchmark::State& state) {
    card_mounted(false);
    std::string source = sys::host_path("/media/source.bin", true);
    std::vector<uint8_t> bytes(DcfPrvFileAcsr::kDataTableSize, 0x5A);
    FILE* f = std::fopen(source.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    FILE* rc = std::fopen((s_image + ".mtoolsrc").c_str(), "w");
    std::fprintf(rc, "drive x: file=\"%s\"\nmtools_skip_check=1\n", s_image.c_str());
    std::fclose(rc);
    std::string env = "MTOOLSRC=" + s_image + ".mtoolsrc ";
    std::system((env + "mmd x:/AVF_INFO 2>/dev/null").c_str());  // there already after the Flush rounds
    std::string cmd = env + "mcopy -o " + source + " x:/AVF_INFO/COPY.BIN";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("mcopy failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * DcfPrvFileAcsr::kDataTableSize);
}
BENCHMARK(BM_McopySameSize)->Unit(benchmark::kMillisecond)->MinTime(bench::min_time(2.0))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::main(argc, argv); }
