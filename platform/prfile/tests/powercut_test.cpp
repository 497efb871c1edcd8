// Power cut: for every N, a run of a fixed scenario whose writes after the N-th are lost
// leaves a volume that mounts again and in which fsck.fat finds at most lost clusters, a
// chain longer than its size, differing FAT copies or a stale free count.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>

#include "platform/prfile/tests/pf_test_util.h"

using namespace pftest;

namespace {

void scenario() {
    pf_mkdir("A:\\DCIM");
    pf_mkdir("A:\\DCIM\\100TEST");
    for (int i = 0; i < 3; ++i) {
        char name[40];
        snprintf(name, sizeof name, "A:\\DCIM\\100TEST\\DSC%05d.JPG", i);
        PF_FILE* f = pf_create(name, i == 2 ? PF_CREATE_CONTIGUOUS : PF_CREATE_NORMAL);
        if (!f) continue;
        std::vector<uint8_t> b = pattern_bytes(size_t(1500 + 700 * i), uint32_t(i));
        pf_fwrite(b.data(), 1, uint32_t(b.size()), f);
        if (i == 1) pf_fsync(f);
        pf_fwrite(b.data(), 1, 600, f);
        pf_fclose(f);
    }
    pf_rename("A:\\DCIM\\100TEST\\DSC00000.JPG", "DSC00010.JPG");
    pf_move("A:\\DCIM\\100TEST\\DSC00001.JPG", "A:\\DCIM\\MOVED.JPG");
    pf_remove("A:\\DCIM\\100TEST\\DSC00010.JPG");
    PF_FILE* f = pf_fopen("A:\\DCIM\\MOVED.JPG", "w+");   // truncate and rewrite
    if (f) {
        std::vector<uint8_t> b = pattern_bytes(900, 9);
        pf_fwrite(b.data(), 1, uint32_t(b.size()), f);
        pf_fclose(f);
    }
    pf_mkdir("A:\\MISC");
    pf_move("A:\\MISC", "A:\\DCIM\\MISC");
    pf_setvol('A', "CUT");
    pf_deletedir("A:\\DCIM\\100TEST");
    pf_sync('A', PF_NINVALIDATE);
}

// Lines of fsck.fat -n that a power cut may cause.
bool tolerated(const std::string& report, std::string* bad) {
    std::istringstream in(report);
    std::regex size_line(R"(File size is (\d+) bytes, cluster chain length is (\d+) bytes)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, size_line)) {
            if (std::stoull(m[2]) < std::stoull(m[1])) {
                *bad = line;   // an entry reaching past its chain
                return false;
            }
            continue;
        }
        for (const char* forbidden : {"cross-linked", "shares", "free cluster", "rphan", "Bad ",
                                      "has a large number", "Start does point", "Directory",
                                      "dot", "loop", "beyond"}) {
            if (line.find(forbidden) != std::string::npos) {
                *bad = line;
                return false;
            }
        }
    }
    return true;
}

TEST(PowerCut, EveryCutPointLeavesAToleratedVolume) {
    PF_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
    std::string img = make_fat("base.img", 16, 5, 1);
    ASSERT_FALSE(img.empty());
    const std::vector<uint8_t> base = read_host_file(img);
    uint64_t total;
    {
        std::vector<uint8_t> ram = base;
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
        scenario();
        total = kit.media().sectors_written;
        ASSERT_EQ(kit.unmount(), 0);
        std::string path = scratch_dir() + "/full.img", out;
        write_host_file(path, ram);
        ASSERT_EQ(fsck(path, false, &out), 0) << out;
    }
    ASSERT_GT(total, 20u);
    std::string path = scratch_dir() + "/cut.img";
    for (uint64_t n = 0; n <= total; ++n) {
        std::vector<uint8_t> ram = base;
        {
            Kit kit;
            ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
            kit.media().writes_left = int64_t(n);
            scenario();
            pf_unmount('A', PF_UNMOUNT_FORCE);   // the power is gone
        }
        {
            Kit again;
            ASSERT_TRUE(again.mount_ram(ram.data(), ram.size(), ram.size())) << "cut " << n;
            pf_host_walk('A', 1000);
            pf_unmount('A', PF_UNMOUNT_FORCE);
        }
        write_host_file(path, ram);
        std::string out, bad;
        int rc = fsck(path, false, &out);
        EXPECT_LE(rc, 1) << "cut " << n << "\n" << out;
        EXPECT_TRUE(tolerated(out, &bad)) << "cut " << n << ": " << bad << "\n" << out;
        if (HasFailure()) break;
    }
}

}  // namespace
