// Mounts one of the seed images (FAT12, FAT16, FAT32, exFAT; the first input byte picks it)
// and runs the operations the rest of the input encodes: opens in every mode, writes,
// reads, seeks, syncs, removals, renames, moves, folders, attributes, labels, searches and
// the actions on found entries, divisions, link lists and remounts. The writing code runs
// on sound volumes, so every sequence must leave one: the kit's free count matches a fresh
// count of the FAT, and the volume unmounts and mounts again (else the target aborts).
//
// The seeds are read once from PRFILE_FUZZ_SEEDS (default: the corpus folder of
// prfile_fuzz, compiled in).
#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/prfile/fuzz/fuzz_media.h"
#include "platform/prfile/pf_drivers.h"
#include "platform/prfile/pf_internal.h"

namespace {

std::vector<std::vector<uint8_t>>& seeds() {
    static std::vector<std::vector<uint8_t>>* s = [] {
        auto* out = new std::vector<std::vector<uint8_t>>;
        const char* dir = getenv("PRFILE_FUZZ_SEEDS");
        if (!dir) dir = PRFILE_FUZZ_SEED_DIR;
        std::vector<std::string> names;
        if (DIR* d = opendir(dir)) {
            while (dirent* e = readdir(d))
                if (strstr(e->d_name, ".img")) names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) {
            FILE* f = fopen((std::string(dir) + "/" + n).c_str(), "rb");
            if (!f) continue;
            std::vector<uint8_t> img;
            uint8_t buf[65536];
            size_t got;
            while ((got = fread(buf, 1, sizeof buf, f)) > 0) img.insert(img.end(), buf, buf + got);
            fclose(f);
            // Stored up to the last non-zero sector: extend to the stated medium.
            img.resize(fuzz_medium_bytes(img.data(), img.size(), 8u << 20), 0);
            out->push_back(std::move(img));
        }
        if (out->empty()) {
            fprintf(stderr, "prfile_fuzz_ops: no seed images in %s\n", dir);
            abort();
        }
        return out;
    }();
    return *s;
}

// The input, read front to back; zeros once it is used up.
struct Input {
    const uint8_t* p;
    size_t n;
    bool more() const { return n > 0; }
    uint32_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    uint32_t u16() { return byte() | byte() << 8; }
    uint32_t u32() { return u16() | u16() << 16; }
};

const char* const kDirs[] = {"", "\\D1", "\\D1\\D2", "\\DCIM", "\\DCIM\\100TEST", "\\Long Folder Name"};
const char* const kNames[] = {"A.TXT",   "B.BIN",      "C",        "DSC00001.JPG", "README.TXT",
                              "EMPTY.DAT", "MOV.MP4", "Long file name.dat", "x", "D1", "D2",
                              "MISC"};
const char* const kModes[] = {"r", "r+", "w+", "a+", "cr+", "cw+", "ca+", "w", "a", "rb"};

// A path from the input: a known folder and name, or up to 24 raw bytes for the parser.
std::string path(Input& in) {
    uint32_t b = in.byte();
    if (b >= 0xF0) {
        std::string raw = "A:";
        for (uint32_t n = in.byte() % 25; n > 0; --n) {
            char c = char(in.byte());
            if (c) raw += c;
        }
        return raw;
    }
    return std::string("A:") + kDirs[b % 6] + "\\" + kNames[(b / 6) % 12];
}

std::string name(Input& in) {
    std::string p = path(in);
    size_t cut = p.rfind('\\');
    return cut == std::string::npos ? p.substr(2) : p.substr(cut + 1);
}

struct Slot {
    PF_FILE* file = nullptr;
    uint32_t links[64];
};

[[noreturn]] void broken(const char* what) {
    fprintf(stderr, "prfile_fuzz_ops: %s (error %d)\n", what, errnum());
    abort();
}

// The kit's running free count must be what a fresh pass over the FAT or bitmap gives.
void check_counts() {
    PF_VOLUME* vol = pf_volume('A');
    if (!vol || !vol->mounted || !vol->free.valid) return;
    PF_FREE_COUNT kept = vol->free;
    if (pf_count_free(vol) != 0) broken("the FAT cannot be read back");
    if (vol->free.free_clusters != kept.free_clusters) {
        fprintf(stderr, "free clusters kept %u, counted %u\n", kept.free_clusters,
                vol->free.free_clusters);
        broken("the free count went wrong");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PF_HOST* host = new PF_HOST;
    static std::vector<uint8_t> ram;
    if (size < 1) return 0;
    Input in{data, size};
    const std::vector<uint8_t>& seed = seeds()[in.byte() % seeds().size()];
    ram = seed;
    PF_MEDIA media;
    pf_media_open_ram(&media, ram.data(), ram.size());
    if (pf_host_start(host, nullptr, 0) != 0 || pf_host_attach(host, 0, &media) != 0 ||
        pf_host_mount(host, 0) != 0)
        broken("a seed does not mount");
    Slot slots[4];
    std::vector<uint8_t> buf(1 << 17);
    for (int step = 0; step < 64 && in.more(); ++step) {
        uint32_t op = in.byte();   // file slot in the top two bits, operation below
        Slot& s = slots[op >> 6];
        switch ((op & 63) % 26) {
        case 0: {   // open
            if (s.file) pf_fclose(s.file);
            std::string p = path(in);
            s.file = pf_fopen(p.c_str(), kModes[in.byte() % 10]);
            break;
        }
        case 1:
            if (s.file) pf_fclose(s.file);
            s.file = nullptr;
            break;
        case 2: {   // write: up to 128 KiB, or a run of clusters past it
            if (!s.file) break;
            uint32_t n = in.u16() * (in.byte() % 3 + 1);
            if (n > buf.size()) n = uint32_t(buf.size());
            memset(buf.data(), int(op), n);
            pf_fwrite(buf.data(), 1, n, s.file);
            break;
        }
        case 3:
            if (s.file) pf_fread(buf.data(), 1, std::min<uint32_t>(in.u32() % (1 << 18), uint32_t(buf.size())), s.file);
            break;
        case 4:
            if (s.file) pf_fseek(s.file, int32_t(in.u32()) % (1 << 20), int32_t(in.byte() % 4));
            break;
        case 5:
            if (s.file) pf_fsync(s.file);
            break;
        case 6: pf_remove(path(in).c_str()); break;
        case 7: {
            std::string from = path(in);
            pf_rename(from.c_str(), name(in).c_str());
            break;
        }
        case 8: {
            std::string from = path(in), to = path(in);
            pf_move(from.c_str(), to.c_str());
            break;
        }
        case 9: pf_mkdir(path(in).c_str()); break;
        case 10: pf_rmdir(path(in).c_str()); break;
        case 11: pf_deletedir(path(in).c_str()); break;
        case 12: {
            std::string p = path(in);
            uint32_t a = in.byte();
            if (a & 0x80) pf_chdmod(p.c_str(), uint8_t(a));
            else pf_chmod(p.c_str(), uint8_t(a));
            break;
        }
        case 13: {
            std::string p = path(in), p1 = in.byte() & 1 ? p : path(in), p2 = path(in);
            PF_DEV_INF dev;
            if (pf_getdev('A', &dev) != 0) break;
            uint32_t k = in.byte() % 8, cluster = dev.spc * 512;
            uint64_t below = std::min<uint64_t>(in.u16() % (cluster + 1), uint64_t(k) * cluster);
            PF_FDIVIDE d = {p.c_str(), k, p1.c_str(), p2.c_str(), uint64_t(k) * cluster - below};
            pf_fdivide(&d);
            break;
        }
        case 14: {   // a search, and an action on what it found
            std::string p = path(in);
            size_t cut = p.rfind('\\');
            if (cut != std::string::npos && in.byte() & 1) p = p.substr(0, cut) + "\\*";
            PF_DTA dta;
            if (pf_fsfirst(p.c_str(), uint8_t(in.byte()), &dta) != 0) break;
            for (uint32_t skip = in.byte() % 8; skip > 0 && pf_fsnext(&dta) == 0; --skip) {}
            uint32_t act = in.byte() % 4;
            if (act == 0) pf_fsexec(&dta, PF_FSEXEC_REMOVE, 0);
            if (act == 1) pf_fsexec(&dta, PF_FSEXEC_CHGMOD, int32_t(in.byte()));
            if (act == 2 && !s.file && pf_fsexec(&dta, PF_FSEXEC_FOPEN, int32_t(in.byte() % 8)) == 0)
                s.file = dta.p_file;
            break;
        }
        case 15: pf_sync('A', int32_t(in.byte() % 2)); break;
        case 16:   // remount: what was kept must be what is on the card
            check_counts();
            for (Slot& t : slots) {
                if (t.file) pf_fclose(t.file);
                t.file = nullptr;
            }
            if (pf_host_unmount(host, 0) != 0) broken("a sound volume does not unmount");
            if (pf_host_mount(host, 0) != 0) broken("a volume the kit wrote does not mount");
            break;
        case 17: {
            std::string label = name(in);
            if (in.byte() & 1) pf_rmvvol('A');
            else pf_setvol('A', label.c_str());
            break;
        }
        case 18: {
            PF_DEV_INF dev;
            uint32_t count;
            PF_VOLTAB vt;
            pf_getdev('A', &dev);
            pf_dgetempent('A', &count);
            pf_getvol('A', &vt);
            break;
        }
        case 19: {
            if (s.file) pf_fclose(s.file);
            std::string p = path(in);
            s.file = pf_create(p.c_str(), in.byte() & 1 ? PF_CREATE_CONTIGUOUS : PF_CREATE_NORMAL);
            break;
        }
        case 20: {
            PF_STAT st;
            pf_fstat(path(in).c_str(), &st);
            if (s.file) pf2_fpstat(s.file, &st);
            break;
        }
        case 21:
            if (s.file) {
                PF_CLST_FILE list = {s.links, 1 + in.byte() % 64, uint16_t(in.byte() % 4)};
                pf_fsetclstlink(s.file, in.byte() & 1 ? PF_CLST_LINK_DISABLE : PF_CLST_LINK_ENABLE,
                                &list);
            }
            break;
        case 22: pf_host_walk('A', 200); break;
        case 23:
            if (s.file) {
                uint64_t pos;
                pf_fgetpos(s.file, &pos);
                pf_ferror(s.file);
            }
            break;
        default:   // writes are the most common operation of a camera
            if (!s.file) {
                std::string p = path(in);
                s.file = pf_fopen(p.c_str(), "a+");
            }
            if (s.file) {
                uint32_t n = in.u16();
                memset(buf.data(), int(op), n);
                pf_fwrite(buf.data(), 1, n, s.file);
            }
            break;
        }
    }
    for (Slot& s : slots)
        if (s.file) pf_fclose(s.file);
    check_counts();
    if (pf_host_unmount(host, 0) != 0) broken("a sound volume does not unmount");
    if (pf_host_mount(host, 0) != 0) broken("a volume the kit wrote does not mount");
    check_counts();
    pf_host_walk('A', 500);
    pf_host_unmount(host, 0);
    return 0;
}
