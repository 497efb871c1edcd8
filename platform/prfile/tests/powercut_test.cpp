// Power cut: for every N, a run of a fixed scenario whose writes after the N-th are lost
// leaves a volume in which the type's checker finds at most what a power cut may leave:
// lost clusters, a chain longer than its size, differing FAT copies, a stale free count or
// allocation bitmap bits of unowned clusters, the volume marked in use; never a cross-link
// or a chain into free clusters. The next mount finds the mark and mends the volume: the
// checker then finds nothing at all, and every file reads. One table runs it on FAT16,
// FAT32 and exFAT.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cmake/test_main.h"
#include "platform/prfile/tests/pf_test_util.h"

using namespace pftest;

namespace {

struct CutCase {
    const char* name;
    bool exfat;
    int fat;          // 16 or 32 (FAT volumes)
    uint32_t mib;     // the volume's size (FAT32 needs 65,525 clusters)
    uint32_t scale;   // cluster bytes / 512: the scenario's file sizes grow with it, so that
                      // its files still span clusters
};

// Names of 180 and 190 characters: entry sets of 14 and 15 entries, which would cross a
// sector boundary after the three short sets of 100TEST (the kit must place them within
// one sector, as a set across two is torn by a cut between their writes).
std::string long_name(char fill, size_t n) {
    return "Power cut " + std::string(n - 14, fill) + ".bin";
}

void scenario(const CutCase& c) {
    const uint32_t k = c.scale;
    pf_mkdir("A:\\DCIM");
    pf_mkdir("A:\\DCIM\\100TEST");
    for (int i = 0; i < 3; ++i) {
        char name[40];
        snprintf(name, sizeof name, "A:\\DCIM\\100TEST\\DSC%05d.JPG", i);
        PF_FILE* f = pf_create(name, i == 2 ? PF_CREATE_CONTIGUOUS : PF_CREATE_NORMAL);
        if (!f) continue;
        std::vector<uint8_t> b = pattern_bytes(size_t(1500 + 700 * i) * k, uint32_t(i));
        pf_fwrite(b.data(), 1, uint32_t(b.size()), f);
        if (i == 1) pf_fsync(f);
        pf_fwrite(b.data(), 1, 600 * k, f);
        pf_fclose(f);
    }
    const std::string dir = "A:\\DCIM\\100TEST\\";
    const std::string long1 = long_name('a', 180), long2 = long_name('b', 190);
    if (c.exfat) {
        // After three sets of three entries (slot 9): a set of 14 does not fit before slot 16.
        PF_FILE* f = pf_create((dir + long1).c_str(), PF_CREATE_NORMAL);
        if (f) {
            std::vector<uint8_t> b = pattern_bytes(2560 * k, 7);
            pf_fwrite(b.data(), 1, 1000 * k, f);
            pf_fwrite(b.data() + 1000 * k, 1, 1560 * k, f);
            pf_fclose(f);
        }
        pf_rename((dir + long1).c_str(), long2.c_str());
    }
    pf_rename("A:\\DCIM\\100TEST\\DSC00000.JPG", "DSC00010.JPG");
    pf_move("A:\\DCIM\\100TEST\\DSC00001.JPG", "A:\\DCIM\\MOVED.JPG");
    pf_remove("A:\\DCIM\\100TEST\\DSC00010.JPG");
    PF_FILE* f = pf_fopen("A:\\DCIM\\MOVED.JPG", "w+");   // truncate and rewrite
    if (f) {
        std::vector<uint8_t> b = pattern_bytes(900 * k, 9);
        pf_fwrite(b.data(), 1, uint32_t(b.size()), f);
        pf_fclose(f);
    }
    if (c.exfat) pf_move((dir + long2).c_str(), ("A:\\DCIM\\" + long2).c_str());
    pf_mkdir("A:\\MISC");
    pf_move("A:\\MISC", "A:\\DCIM\\MISC");
    pf_setvol('A', "CUT");
    pf_deletedir("A:\\DCIM\\100TEST");
    pf_sync('A', PF_NINVALIDATE);
}

// Lines of fsck.fat -n that a power cut may cause.
bool tolerated_fat(const std::string& report, std::string* bad) {
    std::istringstream in(report);
    const CameraTestRegex size_line(R"(File size is (\d+) bytes, cluster chain length is (\d+) bytes)");
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> m;
        if (size_line.search(line, &m)) {
            if (std::stoull(m[2]) < std::stoull(m[1])) {
                *bad = line;   // an entry reaching past its chain
                return false;
            }
            continue;
        }
        for (const char* forbidden : {"cross-linked", "shares", "free cluster", "rphan", "Bad ",
                                      "has a large number", "Start does point", "Directory",
                                      "dot", "Expected a valid", "loop", "beyond"}) {
            if (line.find(forbidden) != std::string::npos) {
                *bad = line;
                return false;
            }
        }
    }
    return true;
}

// A report with nothing in it but the checker's own first and last lines.
bool clean_report(const std::string& report, bool exfat, std::string* bad) {
    std::istringstream in(report);
    const CameraTestRegex known(exfat ? R"(^exfatprogs version|: clean\. directories \d+, files \d+$|^\s*$)"
                                      : R"(^fsck\.fat |: \d+ files, \d+/\d+ clusters$|^\s*$)");
    for (std::string line; std::getline(in, line);) {
        if (!known.search(line)) {
            *bad = line;
            return false;
        }
    }
    return true;
}

// Every file of the tree reads to its end through the kit (none is left corrupt).
void expect_every_file_reads(const std::string& dir, uint32_t* files) {
    PF_DTA dta;
    if (pf_fsfirst((dir + "*").c_str(), ATTR_ALL, &dta) != 0) return;
    do {
        if (dta.ent.is_dot || (dta.ent.attr & ATTR_VOLUME)) continue;
        const std::string path = dir + dta.lfn;
        if (dta.ent.attr & ATTR_DIR) {
            if (strcmp(dta.lfn, ".") != 0 && strcmp(dta.lfn, "..") != 0) expect_every_file_reads(path + "\\", files);
            continue;
        }
        PF_FILE* f = pf_fopen(path.c_str(), "r");
        ASSERT_NE(f, nullptr) << path;
        std::vector<uint8_t> buf(size_t(dta.ent.size) + 1);
        EXPECT_EQ(pf_fread(buf.data(), 1, uint32_t(buf.size()), f), dta.ent.size) << path;
        EXPECT_EQ(pf_ferror(f), 0) << path;
        pf_fclose(f);
        ++*files;
    } while (pf_fsnext(&dta) == 0);
}

// Lines of fsck.exfat -n: every error must be a chain longer than its size. Lost clusters,
// bitmap bits of unowned clusters and the dirty flag are not reported by it at all.
bool tolerated_exfat(const std::string& report, std::string* bad) {
    std::istringstream in(report);
    const CameraTestRegex known(R"(^exfatprogs version|: (clean|corrupted)\. directories \d+, files \d+$|)"
                                R"(: files corrupted \d+, files fixed \d+$|^\s*$)");
    for (std::string line; std::getline(in, line);) {
        if (line.find("ERROR") != std::string::npos) {
            if (line.find("more clusters are allocated") != std::string::npos) continue;
            *bad = line;
            return false;
        }
        if (!known.search(line)) {
            *bad = line;
            return false;
        }
    }
    return true;
}

// Brings an image file (whose contents are `*on_file`) to `data`, chunk by chunk.
bool update_file(int fd, const std::vector<uint8_t>& data, std::vector<uint8_t>* on_file) {
    constexpr size_t kChunk = 64 * 1024;
    for (size_t off = 0; off < data.size(); off += kChunk) {
        size_t n = std::min(kChunk, data.size() - off);
        if (memcmp(data.data() + off, on_file->data() + off, n) == 0) continue;
        if (pwrite(fd, data.data() + off, n, off_t(off)) != ssize_t(n)) return false;
        memcpy(on_file->data() + off, data.data() + off, n);
    }
    return true;
}

// A fresh volume of the case's type as base.img, made by the independent tool.
class PowerCut : public ::testing::TestWithParam<CutCase> {
protected:
    void SetUp() override {
        const CutCase& c = GetParam();
        if (c.exfat) {
            PF_REQUIRE_TOOLS("mkfs.exfat", "fsck.exfat");
        } else {
            PF_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
        }
        const std::string img = c.exfat ? make_exfat("base.img", c.mib, "4K") : make_fat("base.img", c.fat, c.mib, 1);
        ASSERT_FALSE(img.empty());
        base_ = read_host_file(img);
    }
    std::vector<uint8_t> base_;
};

TEST_P(PowerCut, EveryCutPointLeavesAToleratedVolume) {
    const CutCase& c = GetParam();
    const std::vector<uint8_t>& base = base_;
    auto check = [&](const std::string& path, std::string* out, std::string* bad) {
        int rc = fsck(path, c.exfat, out);
        // fsck.exfat -n answers 4 for errors left, even the tolerated ones.
        bool rc_ok = c.exfat ? (rc == 0 || rc == 4) : rc <= 1;
        bool lines_ok = c.exfat ? tolerated_exfat(*out, bad) : tolerated_fat(*out, bad);
        return rc_ok && lines_ok;
    };
    uint64_t total;
    {
        std::vector<uint8_t> ram = base;
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
        scenario(c);
        total = kit.media().sectors_written;
        PF_STAT st;
        ASSERT_EQ(pf_fstat("A:\\DCIM\\MOVED.JPG", &st), 0);
        EXPECT_EQ(st.fstfz, 900u * c.scale);
        if (c.exfat) {
            ASSERT_EQ(pf_fstat(("A:\\DCIM\\" + long_name('b', 190)).c_str(), &st), 0);
            EXPECT_EQ(st.fstfz, 2560u * c.scale);
        }
        ASSERT_EQ(kit.unmount(), 0);
        std::string path = scratch_dir() + "/full.img", out;
        write_host_file(path, ram);
        ASSERT_EQ(fsck(path, c.exfat, &out), 0) << out;
        // The checker sees the same tree (root, DCIM, MISC; MOVED.JPG and the long name).
        if (c.exfat) {
            EXPECT_NE(out.find("directories 3, files 2"), std::string::npos) << out;
        }
    }
    ASSERT_GT(total, 20u);
    // One buffer and one image file for all cut points; only the chunks that differ from
    // the file's last contents are written (fresh 4 MiB copies dominated the run time).
    std::string path = scratch_dir() + "/cut.img";
    write_host_file(path, base);
    std::vector<uint8_t> ram = base, on_file = base;
    int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0) << path;
    for (uint64_t n = 0; n <= total; ++n) {
        std::copy(base.begin(), base.end(), ram.begin());
        {
            Kit kit;
            ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
            kit.media().writes_left = int64_t(n);
            scenario(c);
            pf_unmount('A', PF_UNMOUNT_FORCE);   // the power is gone
        }
        // As the cut left it (what a computer reads of a card pulled at once).
        ASSERT_TRUE(update_file(fd, ram, &on_file)) << path;
        std::string out, bad;
        EXPECT_TRUE(check(path, &out, &bad))
            << "cut " << n << " of " << total << ": " << bad << "\n" << out;
        // Mended by the next mount, which nothing else follows (the power goes again).
        {
            Kit again;
            ASSERT_TRUE(again.mount_ram(ram.data(), ram.size(), ram.size())) << "cut " << n;
            uint32_t files = 0;
            expect_every_file_reads("A:\\", &files);
            pf_unmount('A', PF_UNMOUNT_FORCE);
        }
        ASSERT_TRUE(update_file(fd, ram, &on_file)) << path;
        EXPECT_EQ(fsck(path, c.exfat, &out), 0) << "cut " << n << " of " << total << ", mended:\n" << out;
        EXPECT_TRUE(clean_report(out, c.exfat, &bad))
            << "cut " << n << " of " << total << ", mended: " << bad << "\n" << out;
        if (HasFailure()) break;
    }
    close(fd);
}

// The first cluster of a file, from a search of its name.
uint32_t first_cluster_of(const char* path) {
    PF_DTA dta;
    if (pf_fsfirst(path, ATTR_ALL, &dta) != 0) return 0;
    return dta.ent.first_cluster;
}

// A file whose chain ends in the last entry of a FAT sector grows by a few clusters, which
// lie in the next sector, and is committed: at every cut of that step the chain on the card
// ends in its old last cluster or runs on into the new ones, never into a cluster the card's
// FAT calls free (the link from the old end is written after the entries it reaches).
TEST_P(PowerCut, AChainGrownIntoTheNextFatSectorNeverRunsIntoAFreeCluster) {
    const CutCase& c = GetParam();
    std::vector<uint8_t> base = base_;
    uint32_t cluster_bytes = 0;
    // The file up to the end of a FAT sector's entries, on the base image.
    {
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(base.data(), base.size(), base.size()));
        PF_DEV_INF dev;
        ASSERT_EQ(pf_getdev('A', &dev), 0);
        cluster_bytes = dev.spc * dev.bps;
        PF_FILE* f = pf_create("A:\\GROW.BIN", PF_CREATE_NORMAL);
        ASSERT_NE(f, nullptr);
        std::vector<uint8_t> one = pattern_bytes(cluster_bytes, 1);
        ASSERT_EQ(pf_fwrite(one.data(), 1, cluster_bytes, f), cluster_bytes);
        ASSERT_EQ(pf_fsync(f), 0);
        const uint32_t first = first_cluster_of("A:\\GROW.BIN");
        const uint32_t per_sector = c.fat == 16 ? 256 : 128;
        const uint32_t more = (first / per_sector + 1) * per_sector - 1 - first;
        std::vector<uint8_t> fill = pattern_bytes(size_t(more) * cluster_bytes, 2);
        ASSERT_EQ(pf_fwrite(fill.data(), 1, uint32_t(fill.size()), f), fill.size());
        ASSERT_EQ(pf_fclose(f), 0);
        ASSERT_EQ(kit.unmount(), 0);
    }
    auto grow = [&]() {
        PF_FILE* f = pf_fopen("A:\\GROW.BIN", "a+");
        if (!f) return;
        std::vector<uint8_t> step = pattern_bytes(4 * size_t(cluster_bytes), 3);
        pf_fwrite(step.data(), 1, uint32_t(step.size()), f);
        pf_fclose(f);
    };
    uint64_t total;
    {
        std::vector<uint8_t> ram = base;
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
        grow();
        total = kit.media().sectors_written;
    }
    const std::string path = scratch_dir() + "/grow.img";
    for (uint64_t n = 0; n <= total; ++n) {
        std::vector<uint8_t> ram = base;
        {
            Kit kit;
            ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
            kit.media().writes_left = int64_t(n);
            grow();
            pf_unmount('A', PF_UNMOUNT_FORCE);
        }
        write_host_file(path, ram);
        std::string out, bad;
        const int rc = fsck(path, c.exfat, &out);
        EXPECT_TRUE((c.exfat ? (rc == 0 || rc == 4) : rc <= 1) &&
                    (c.exfat ? tolerated_exfat(out, &bad) : tolerated_fat(out, &bad)))
            << "cut " << n << " of " << total << ": " << bad << "\n" << out;
        if (HasFailure()) break;
    }
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Types, PowerCut,
                         ::testing::Values(CutCase{"FAT16", false, 16, 5, 1}, CutCase{"FAT32", false, 32, 33, 1},
                                           CutCase{"exFAT", true, 0, 4, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
