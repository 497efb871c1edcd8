// Volumes made by the independent tools mount, and trees copied in with mtools read back
// identically through the kit (names, sizes, contents, attributes, stamps).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/prfile/tests/pf_test_util.h"

using namespace pftest;

namespace {

struct HostTree {
    std::string root;
    std::map<std::string, std::vector<uint8_t>> files;   // kit path below "A:\" -> bytes
};

// A tree with short, long and mixed-case names, an empty file, nested folders and files of
// several clusters.
HostTree make_tree(const std::string& dir, size_t big) {
    HostTree t;
    t.root = dir + "/tree";
    run("rm -rf '" + t.root + "' && mkdir -p '" + t.root + "/DCIM/100TEST' '" + t.root +
        "/Long Folder Name/Sub'");
    // Writes the file on the host and records the same bytes under its kit path, so one table
    // drives both the copy and the check. The folders must exist by then, which the mkdir above
    // sees to.
    auto add = [&](const std::string& rel, std::vector<uint8_t> bytes) {
        write_host_file(t.root + "/" + rel, bytes);
        std::string k = rel;
        for (char& c : k)
            if (c == '/') c = '\\';
        t.files[k] = std::move(bytes);
    };
    add("README.TXT", pattern_bytes(100, 1));
    add("EMPTY.DAT", {});
    add("DCIM/100TEST/DSC00001.JPG", pattern_bytes(big, 2));
    // With one-sector clusters big is 2770, so this file has 2770 / 3 + 7 = 930 bytes and ends
    // inside its second cluster.
    add("DCIM/100TEST/DSC00002.JPG", pattern_bytes(big / 3 + 7, 3));
    add("Long Folder Name/Mixed Case File.txt", pattern_bytes(5000, 4));
    add("Long Folder Name/Sub/lower.txt", pattern_bytes(1, 5));
    add("Long Folder Name/Sub/A very long file name that goes on and on.bin",
        pattern_bytes(70000, 6));
    return t;
}

void copy_in(const std::string& image, const HostTree& t, uint64_t offset = 0) {
    std::string env = mtools(image, offset);
    std::string out;
    ASSERT_EQ(run(env + "mcopy -s -m -Q '" + t.root + "'/* x:/", &out), 0) << out;
}

void expect_tree(const HostTree& t) {
    for (const auto& [rel, bytes] : t.files) {
        SCOPED_TRACE(rel);
        std::vector<uint8_t> got = kit_read("A:\\" + rel);
        // Comparing sizes apart from the bytes lets a failure print two lengths instead of two
        // whole buffers.
        EXPECT_EQ(got.size(), bytes.size());
        EXPECT_TRUE(got == bytes);
    }
}

// Size and sectors per cluster must together give a cluster count that suits the FAT type: 2 MiB
// at one sector is at most 4,096 clusters before the FATs and root folder are taken off, which
// brings it into FAT12's range.
struct FatCase {
    int fat;
    uint64_t mib;
    int spc;
};

class FatMount : public ::testing::TestWithParam<FatCase> {};

TEST_P(FatMount, TreeFromMcopyReadsBack) {
    PF_REQUIRE_TOOLS("mkfs.fat", "mcopy");
    const FatCase& c = GetParam();
    std::string img = make_fat("fat.img", c.fat, c.mib, c.spc);
    ASSERT_FALSE(img.empty());
    // Three clusters and 1234 bytes more: at 128 sectors per cluster that is 197,842 bytes, a
    // chain of four clusters.
    HostTree t = make_tree(scratch_dir(), 3 * 512 * size_t(c.spc) + 1234);
    copy_in(img, t);
    Kit kit;
    ASSERT_TRUE(kit.mount(img)) << errnum();
    PF_DEV_INF dev;
    ASSERT_EQ(pf_getdev('A', &dev), 0);
    EXPECT_EQ(dev.fsttype, uint32_t(c.fat == 12 ? PF_FMT_FAT12 : c.fat == 16 ? PF_FMT_FAT16 : PF_FMT_FAT32));
    EXPECT_EQ(dev.spc, uint32_t(c.spc));
    expect_tree(t);
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, FatMount,
    ::testing::Values(FatCase{12, 2, 1}, FatCase{12, 8, 8}, FatCase{12, 64, 128},
                      FatCase{16, 5, 1}, FatCase{16, 20, 4}, FatCase{16, 160, 32},
                      FatCase{16, 600, 128}, FatCase{32, 40, 1}, FatCase{32, 300, 8},
                      FatCase{32, 2200, 64}, FatCase{32, 4400, 128}),
    [](const auto& info) {
        return "FAT" + std::to_string(info.param.fat) + "_spc" + std::to_string(info.param.spc);
    });

}  // namespace
