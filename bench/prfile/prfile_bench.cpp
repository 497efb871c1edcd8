// The kit against mtools as a user meets them: one command a call, process start and mount
// counted. `cardimg` (the kit) and mtools work on two copies of the same card images, a
// 1 GiB and a 32 GiB FAT32 card as mkfs.fat formats them, each holding a folder of 2,000
// pictures. Cases: a 512 MiB file written and read back, the 2,000-entry folder listed,
// and 500 files of 100 KB put one call each. Each case runs eleven rounds (the tools take
// turns going first); the table shows the median and the best of the eleven.
//   prfile_bench [WORK_DIR]     (default /tmp/prfile-bench; about 1.5 GiB of space; a
//                                tmpfs such as /dev/shm keeps the disk's load out of it)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/prfile/pf_drivers.h"

extern char** environ;

namespace {

using Args = std::vector<std::string>;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int sh(const std::string& cmd) { return system(cmd.c_str()); }

// Runs a program with its output thrown away (no shell between); its exit status.
int spawn(const Args& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Seconds taken by a list of calls; negative when one fails.
double timed(const std::vector<Args>& calls) {
    double t0 = now();
    for (const Args& a : calls)
        if (spawn(a) != 0) {
            fprintf(stderr, "prfile_bench: failed: %s ...\n", a[0].c_str());
            return -1;
        }
    return now() - t0;
}

// A card as mkfs.fat formats it, with a folder of 2,000 pictures written by the kit.
bool make_card(const std::string& img, const char* size) {
    if (sh("rm -f '" + img + "' && truncate -s " + size + " '" + img +
           "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + img + "' >/dev/null") != 0)
        return false;
    PF_MEDIA media;
    std::unique_ptr<PF_HOST> host(new PF_HOST);
    if (!pf_media_open_file(&media, img.c_str(), false) || pf_host_start(host.get(), nullptr, 0) != 0 ||
        pf_host_attach(host.get(), 0, &media) != 0 || pf_host_mount(host.get(), 0) != 0)
        return false;
    bool ok = pf_mkdir("A:\\DCIM") == 0;
    std::vector<uint8_t> picture(3000, 0x5A);
    for (int i = 0; ok && i < 2000; ++i) {
        char name[40];
        snprintf(name, sizeof name, "A:\\DCIM\\DSC%05d.JPG", i);
        PF_FILE* f = pf_fopen(name, "w+");
        ok = f && pf_fwrite(picture.data(), 1, uint32_t(picture.size()), f) == picture.size();
        if (f) ok = pf_fclose(f) == 0 && ok;
    }
    ok = pf_host_unmount(host.get(), 0) == 0 && ok;
    pf_media_close(&media);
    return ok;
}

struct Tool {
    std::function<Args(const std::string& src, const std::string& card_path)> put;
    std::function<Args(const std::string& card_path, const std::string& dst)> get;
    std::function<Args(const std::string& card_path)> list, mkdir, rm;
};

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp/prfile-bench";
    const std::string big = dir + "/big.bin", small = dir + "/small.bin", out = dir + "/out.bin";
    if (sh("mkdir -p '" + dir + "' && head -c 512M /dev/urandom > '" + big +
           "' && head -c 100000 /dev/urandom > '" + small + "'") != 0) {
        fprintf(stderr, "prfile_bench: could not prepare %s\n", dir.c_str());
        return 1;
    }
    const std::string cardimg = CARDIMG_PATH;
    printf("| case | card | cardimg: median (best) | mtools: median (best) | mtools/cardimg |\n"
           "|---|---|---|---|---|\n");
    for (const char* size : {"1G", "32G"}) {
        const std::string kit_img = dir + "/kit.img", mt_img = dir + "/mtools.img";
        if (!make_card(kit_img, size) ||
            sh("cp --sparse=always '" + kit_img + "' '" + mt_img + "'") != 0) {
            fprintf(stderr, "prfile_bench: could not make the %s card (mkfs.fat)\n", size);
            return 1;
        }
        FILE* rc = fopen((dir + "/mtoolsrc").c_str(), "w");
        fprintf(rc, "mtools_skip_check=1\ndrive x: file=\"%s\"\n", mt_img.c_str());
        fclose(rc);
        setenv("MTOOLSRC", (dir + "/mtoolsrc").c_str(), 1);
        auto bs = [](std::string p) {
            for (char& c : p)
                if (c == '/') c = '\\';
            return p;
        };
        const Tool kit = {
            [&](auto& s, auto& p) { return Args{cardimg, "put", kit_img, s, bs(p)}; },
            [&](auto& p, auto& d) { return Args{cardimg, "get", kit_img, bs(p), d}; },
            [&](auto& p) { return Args{cardimg, "ls", kit_img, bs(p)}; },
            [&](auto& p) { return Args{cardimg, "mkdir", kit_img, bs(p)}; },
            [&](auto& p) { return Args{cardimg, "rm", kit_img, bs(p)}; },
        };
        const Tool mt = {
            [&](auto& s, auto& p) { return Args{"mcopy", "-o", s, "x:" + p}; },
            [&](auto& p, auto& d) { return Args{"mcopy", "-o", "-n", "x:" + p, d}; },
            [&](auto& p) { return Args{"mdir", "x:" + p}; },
            [&](auto& p) { return Args{"mmd", "x:" + p}; },
            [&](auto& p) { return Args{"mdel", "x:" + p}; },
        };
        const Tool* tools[2] = {&kit, &mt};
        struct Case {
            const char* name;
            std::function<std::vector<Args>(const Tool&, int round)> prepare, calls;
        };
        const Case cases[] = {
            {"write 512 MiB", [&](const Tool& t, int r) {
                 return r ? std::vector<Args>{t.rm("/BIG.BIN")} : std::vector<Args>{};
             }, [&](const Tool& t, int) { return std::vector<Args>{t.put(big, "/BIG.BIN")}; }},
            {"read 512 MiB", [&](const Tool&, int) { return std::vector<Args>{{"rm", "-f", out}}; },
             [&](const Tool& t, int) { return std::vector<Args>{t.get("/BIG.BIN", out)}; }},
            {"list 2,000 entries", [&](const Tool&, int) { return std::vector<Args>{}; },
             [&](const Tool& t, int) { return std::vector<Args>{t.list("/DCIM")}; }},
            {"500 files of 100 KB, one call each",
             [&](const Tool& t, int r) {
                 // The big file goes first: eleven rounds of 50 MB fill half the 1 GiB card.
                 std::vector<Args> v{t.mkdir("/S" + std::to_string(r))};
                 if (r == 0) v.insert(v.begin(), t.rm("/BIG.BIN"));
                 return v;
             },
             [&](const Tool& t, int r) {
                 std::vector<Args> v;
                 for (int i = 0; i < 500; ++i) {
                     char name[40];
                     snprintf(name, sizeof name, "/S%d/F%05d.BIN", r, i);
                     v.push_back(t.put(small, name));
                 }
                 return v;
             }},
        };
        for (const Case& c : cases) {
            std::vector<double> times[2];
            for (int round = 0; round < 11; ++round) {
                for (int k = 0; k < 2; ++k) {
                    int which = (round + k) % 2;   // the tools take turns going first
                    if (timed(c.prepare(*tools[which], round)) < 0) return 1;
                    sh("sync");
                    double t = timed(c.calls(*tools[which], round));
                    if (t < 0) return 1;
                    times[which].push_back(t);
                }
            }
            for (auto& v : times) std::sort(v.begin(), v.end());
            printf("| %s | %s | %.3f s (%.3f s) | %.3f s (%.3f s) | %.2f (%.2f) |\n", c.name, size,
                   times[0][5], times[0][0], times[1][5], times[1][0], times[1][5] / times[0][5],
                   times[1][0] / times[0][0]);
            fflush(stdout);
        }
    }
    sh("rm -rf '" + dir + "'");
    return 0;
}
