// The kit against mtools as a user meets them: one command a call, process start and mount
// counted. `cardimg` (the kit) and mtools work on two copies of the same card images, a
// 1 GiB and a 32 GiB FAT32 card as mkfs.fat formats them (4 KiB and 16 KiB clusters) and an
// 8 GiB card of 32 KiB clusters, each holding a folder of 2,000 pictures written by the kit.
// Cases, each a pair of benchmarks (cardimg's and mtools'), an iteration one timed call (or
// the 500 calls of the small files) with what it needs made before, untimed:
// - BM_CardimgPut / BM_McopyPut: a 512 MiB file written (256 MiB on the 8 GiB card) onto a
//   fresh copy of the card;
// - BM_HostCopyPut: the host's own limit for those puts, `cp` of the same bytes into a fresh
//   file beside the cards (removed first), the page cache's copy and fresh pages alone;
// - BM_CardimgGet / BM_McopyGet: that file read back into a host file;
// - BM_CardimgList / BM_Mdir: the 2,000-entry folder listed;
// - BM_CardimgPut500 / BM_McopyPut500: 500 files of 100 KB into a new folder, a call each, on
//   a fresh copy of the card.
// The card is the benchmark's argument in its name (BM_CardimgPut/1G). With
// --benchmark_enable_random_interleaving the two tools' rounds take turns in a random order.
// The files live in the benchmark's folder below $TMPDIR (about 3.5 GiB with every case; a
// tmpfs such as /dev/shm keeps the disk's load out of it), removed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../bench_main.h"
#include "platform/prfile/pf_drivers.h"

namespace {

using Args = std::vector<std::string>;

int sh(const std::string& cmd) { return std::system(cmd.c_str()); }

int spawn(const Args& args) { return bench::spawn(args); }

const std::string& dir() { return bench::work_dir("prfile-bench"); }

// A host file of `bytes` random bytes, made once.
const std::string& source(const char* name, const char* bytes) {
    static std::map<std::string, std::string> made;
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    std::string path = dir() + "/" + name;
    if (sh("head -c " + std::string(bytes) + " /dev/urandom > '" + path + "'") != 0) std::abort();
    return made.emplace(name, path).first->second;
}

// A card as mkfs.fat formats it, with a folder of 2,000 pictures written by the kit.
bool make_card(const std::string& img, const std::string& size, const char* mkfs_options) {
    if (sh("rm -f '" + img + "' && truncate -s " + size + " '" + img + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 " +
           mkfs_options + " '" + img + "' >/dev/null") != 0)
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

std::string backslashes(std::string p) {
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

// One tool on its own copy of a card.
struct Tool {
    bool kit;
    std::string img;
    bool has_big = false;  // the big file is on this copy
    int folders = 0;       // folders of small files made so far

    Args put(const std::string& src, const std::string& path) const {
        return kit ? Args{CARDIMG_PATH, "put", img, src, backslashes(path)} : Args{"mcopy", "-o", "-i", img, src, "::" + path};
    }
    Args get(const std::string& path, const std::string& dst) const {
        return kit ? Args{CARDIMG_PATH, "get", img, backslashes(path), dst}
                   : Args{"mcopy", "-o", "-n", "-i", img, "::" + path, dst};
    }
    Args list(const std::string& path) const {
        return kit ? Args{CARDIMG_PATH, "ls", img, backslashes(path)} : Args{"mdir", "-i", img, "::" + path};
    }
    Args mkdir(const std::string& path) const {
        return kit ? Args{CARDIMG_PATH, "mkdir", img, backslashes(path)} : Args{"mmd", "-i", img, "::" + path};
    }
};

struct Card {
    std::string size, pristine;
    const char* big_bytes;  // the big file's size
    Tool tools[2];
};

// The card of a size, made at its first use: a pristine copy, and one for each tool.
Card& card(const std::string& size) {
    static std::map<std::string, std::unique_ptr<Card>> cards;
    auto it = cards.find(size);
    if (it != cards.end()) return *it->second;
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    auto c = std::make_unique<Card>();
    c->size = size;
    c->pristine = dir() + "/card" + size + ".img";
    // The 8 GiB card as such cards come, with 32 KiB clusters (mkfs.fat would choose 4 KiB).
    if (!make_card(c->pristine, size, size == "8G" ? "-s 64" : "")) {
        std::fprintf(stderr, "prfile_bench: could not make the %s card (mkfs.fat)\n", size.c_str());
        std::abort();
    }
    c->big_bytes = size == "8G" ? "256M" : "512M";
    for (int k = 0; k < 2; ++k) {
        c->tools[k].kit = k == 0;
        c->tools[k].img = dir() + "/card" + size + (k == 0 ? ".kit.img" : ".mtools.img");
        if (sh("cp --sparse=always '" + c->pristine + "' '" + c->tools[k].img + "'") != 0) std::abort();
    }
    return *cards.emplace(size, std::move(c)).first->second;
}

const std::string& big(const Card& c) { return source(c.size == "8G" ? "big256.bin" : "big512.bin", c.big_bytes); }

void must(benchmark::State& state, const Args& call) {
    if (spawn(call) != 0) {
        std::fprintf(stderr, "prfile_bench: failed: %s %s\n", call[0].c_str(), call.size() > 1 ? call[1].c_str() : "");
        state.SkipWithError("a call failed");
    }
}

// Times the calls `calls` gives after `prepare` has made what they need (untimed).
template <typename Prepare, typename Calls>
void rounds(benchmark::State& state, Prepare prepare, Calls calls) {
    for (auto _ : state) {
        prepare();
        std::vector<Args> list = calls();
        sh("sync -f '" + dir() + "'");
        auto t0 = std::chrono::steady_clock::now();
        for (const Args& a : list) {
            if (spawn(a) != 0) {
                std::fprintf(stderr, "prfile_bench: failed: %s %s\n", a[0].c_str(), a[1].c_str());
                state.SkipWithError("a call failed");
                return;
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

// A fresh copy of a tool's card (the rounds of a case start from the same card).
void fresh_copy(const Card& c, Tool& t) {
    if (sh("cp --sparse=always '" + c.pristine + "' '" + t.img + "'") != 0) std::abort();
    t.has_big = false;
}

// Each round on a fresh copy of the card: both tools allocate forward from the FSInfo
// next-free hint, so on a card large enough that removing the last round's file would leave
// the hint past it, each round would write clusters no round wrote before, pages of the sparse
// image the host gives fresh each time, at a cost that varies from round to round with what the
// host's memory holds (docs/benchmarks.md, "Card writes: the limit").
void put_big(benchmark::State& state, const std::string& size, int which) {
    Card& c = card(size);
    Tool& t = c.tools[which];
    const std::string& src = big(c);
    rounds(
        state, [&] { fresh_copy(c, t); },
        [&] {
            t.has_big = true;
            return std::vector<Args>{t.put(src, "/BIG.BIN")};
        });
}

// The same bytes as put_big's into a fresh host file: what any put costs at least. `which`
// is unused (the card only names the file's size).
void host_copy_big(benchmark::State& state, const std::string& size, int) {
    const std::string& src = big(card(size));
    const std::string out = dir() + "/copy.bin";
    rounds(state, [&] { std::remove(out.c_str()); }, [&] { return std::vector<Args>{Args{"cp", src, out}}; });
    std::remove(out.c_str());
}

void get_big(benchmark::State& state, const std::string& size, int which) {
    Card& c = card(size);
    Tool& t = c.tools[which];
    const std::string out = dir() + "/out.bin";
    rounds(
        state,
        [&] {
            if (!t.has_big) must(state, t.put(big(c), "/BIG.BIN"));
            t.has_big = true;
            std::remove(out.c_str());
        },
        [&] { return std::vector<Args>{t.get("/BIG.BIN", out)}; });
    std::remove(out.c_str());
}

void list_folder(benchmark::State& state, const std::string& size, int which) {
    Tool& t = card(size).tools[which];
    rounds(state, [] {}, [&] { return std::vector<Args>{t.list("/DCIM")}; });
}

void put_small(benchmark::State& state, const std::string& size, int which) {
    Card& c = card(size);
    Tool& t = c.tools[which];
    const std::string& src = source("small.bin", "100000");
    rounds(
        state,
        [&] {
            // A fresh copy of the card: the rounds' folders do not fill it.
            fresh_copy(c, t);
            must(state, t.mkdir("/S"));
        },
        [&] {
            std::vector<Args> v;
            for (int i = 0; i < 500; ++i) {
                char name[40];
                std::snprintf(name, sizeof name, "/S/F%05d.BIN", i);
                v.push_back(t.put(src, name));
            }
            return v;
        });
}

void add(const char* name, void (*fn)(benchmark::State&, const std::string&, int), const char* size, int which) {
    benchmark::RegisterBenchmark((std::string(name) + "/" + size).c_str(),
                                 [fn, size, which](benchmark::State& state) { fn(state, size, which); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) {
    for (const char* size : {"1G", "32G", "8G"}) {
        add("BM_CardimgPut", &put_big, size, 0);
        add("BM_McopyPut", &put_big, size, 1);
        add("BM_HostCopyPut", &host_copy_big, size, 0);
    }
    for (const char* size : {"1G", "32G"}) {
        add("BM_CardimgGet", &get_big, size, 0);
        add("BM_McopyGet", &get_big, size, 1);
        add("BM_CardimgList", &list_folder, size, 0);
        add("BM_Mdir", &list_folder, size, 1);
        add("BM_CardimgPut500", &put_small, size, 0);
        add("BM_McopyPut500", &put_small, size, 1);
    }
    return bench::main(argc, argv);
}
