// Inconsistent chains, made by patching the FAT of images the kit wrote: a directory whose
// chain loops fails at once with error 8; a file whose chain loops, breaks off or runs on
// past its size moves no data (error 8); removals check the chain first and never free
// another file's clusters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/prfile/tests/pf_test_util.h"

using namespace pftest;

namespace {

struct Volume {
    const char* name;
    int fat;   // 0: exFAT
    uint64_t mib;
};

// FAT volumes get one sector per cluster and exFAT volumes 4 KiB clusters. The file counts and
// chain lengths in the tests below are worked out from these two sizes.
std::string make_volume(const Volume& v) {
    return v.fat ? make_fat("c.img", v.fat, v.mib, 1) : make_exfat("c.img", v.mib, "4K");
}

// ---- directories ------------------------------------------------------------------------

struct DirCase {
    Volume vol;
    bool root;
};

class DirLoop : public ::testing::TestWithParam<DirCase> {};

// The medium is a plain buffer, so the test can fill it under one mount, patch the FAT while
// nothing is mounted, mount it again and compare it byte for byte at the end.
TEST_P(DirLoop, FailsAtOnceAndChangesNothing) {
    const DirCase& c = GetParam();
    if (c.vol.fat) {
        PF_REQUIRE_TOOLS("mkfs.fat");
    } else {
        PF_REQUIRE_TOOLS("mkfs.exfat");
    }
    std::string img = make_volume(c.vol);
    ASSERT_FALSE(img.empty());
    std::vector<uint8_t> ram = read_host_file(img);
    const std::string dir = c.root ? "A:" : "A:\\DIR";
    Geometry g;
    std::vector<uint32_t> chain;
    {
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
        g = geometry(kit.vol());
        if (!c.root) {
            ASSERT_EQ(pf_mkdir("A:\\DIR"), 0);
        }
        // Enough entries for three clusters or more (512-byte FAT clusters hold 16 entries,
        // 4 KiB exFAT clusters 42 files).
        for (int i = 0; i < (c.vol.fat ? 40 : 100); ++i) {
            // Each name fits 8.3 and takes one FAT entry, so 40 files need 40 / 16, rounded up to
            // 3 clusters; on exFAT 100 / 42 also rounds up to 3.
            char name[32];
            snprintf(name, sizeof name, "%s\\F%05d.TXT", dir.c_str(), i);
            kit_write(name, pattern_bytes(10, uint32_t(i)));
        }
        // Taken while the volume is still mounted, because the cluster numbers are needed for the
        // patch after the unmount.
        chain = chain_of(c.root ? g.root_cluster : first_cluster("A:\\DIR"));
        ASSERT_GE(chain.size(), 3u);
        ASSERT_EQ(kit.unmount(), 0);
    }
    // The end mark is replaced by a link to the second cluster. A chain 5, 6, 7 then reads 5, 6,
    // 7, 6, 7 and so on: it never comes back to its first cluster, so a check for a return to the
    // start alone would miss it. With fewer than three clusters this would be a different fault, a
    // cluster that links to itself.
    patch_fat(ram, g, chain.back(), chain[1]);
    const std::vector<uint8_t> patched = ram;
    Kit kit;
    ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
    // Counted from after the mount, so the sectors the mount reads do not use up the limit below.
    const uint64_t reads = kit.media().sectors_read;
    PF_DTA dta;
    EXPECT_EQ(pf_fsfirst((dir + "\\*").c_str(), ATTR_ALL, &dta), PF_RET_ERR);
    EXPECT_EQ(errnum(), PF_ERR_EIO);
    // A walk stopped only by the number of clusters on the volume would make some 16,000 steps on
    // 8 MiB with 512-byte clusters.
    EXPECT_LT(kit.media().sectors_read - reads, 300u) << "the loop was walked round";
    PF_STAT st;
    // At least 40 files were written in every case, so this one exists, and the error has to come
    // from the chain and not from a missing name.
    EXPECT_EQ(pf_fstat((dir + "\\F00039.TXT").c_str(), &st), PF_RET_ERR);
    EXPECT_EQ(errnum(), PF_ERR_EIO);
    EXPECT_EQ(pf_fopen((dir + "\\NEW.TXT").c_str(), "w+"), nullptr);
    EXPECT_EQ(errnum(), PF_ERR_EIO);
    EXPECT_EQ(pf_mkdir((dir + "\\NEWDIR").c_str()), PF_RET_ERR);
    EXPECT_EQ(errnum(), PF_ERR_EIO);
    if (!c.root) {
        EXPECT_EQ(pf_rmdir("A:\\DIR"), PF_RET_ERR);
        EXPECT_EQ(pf_deletedir("A:\\DIR"), PF_RET_ERR);
        EXPECT_EQ(errnum(), PF_ERR_EIO);
    }
    EXPECT_EQ(kit.unmount(), 0);
    // Compared after the unmount, so that a write held back until then would show up as well.
    EXPECT_TRUE(ram == patched) << "a failed call wrote to the card";
}

// FAT16 has no root case, because its root directory is a fixed area outside the cluster heap and
// has no chain to patch.
INSTANTIATE_TEST_SUITE_P(
    Types, DirLoop,
    ::testing::Values(DirCase{{"FAT16", 16, 8}, false}, DirCase{{"FAT32", 32, 34}, false},
                      DirCase{{"FAT32", 32, 34}, true}, DirCase{{"exFAT", 0, 8}, false},
                      DirCase{{"exFAT", 0, 8}, true}),
    [](const auto& info) {
        // FAT32 and exFAT each occur twice, and the suffix keeps the names apart; GoogleTest does
        // not accept two instances with the same name.
        return std::string(info.param.vol.name) + (info.param.root ? "_root" : "_subdir");
    });

// ---- files ------------------------------------------------------------------------------

enum class Fault { Loop, Short, IntoOtherFile, PastItsSize };

struct FileCase {
    const char* name;
    Fault fault;
};

class FileChain : public ::testing::TestWithParam<std::tuple<Volume, FileCase>> {};

// Four kinds of access meet the same broken chain: read, append, divide and removal. The first
// three must leave the medium as it was. Removal depends on the fault: a loop is refused, and the
// other three go through without harm to B.
TEST_P(FileChain, MovesNoDataAndRemovalFreesOnlyItsOwnClusters) {
    const Volume& v = std::get<0>(GetParam());
    const FileCase& fc = std::get<1>(GetParam());
    if (v.fat) {
        PF_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
    } else {
        PF_REQUIRE_TOOLS("mkfs.exfat", "fsck.exfat");
    }
    std::string img = make_volume(v);
    ASSERT_FALSE(img.empty());
    std::vector<uint8_t> ram = read_host_file(img);
    Geometry g;
    std::vector<uint32_t> a, b;
    uint32_t cluster = 0;
    const std::vector<uint8_t> bdata = pattern_bytes(5000, 2);
    {
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
        g = geometry(kit.vol());
        cluster = 1u << kit.vol()->cluster_shift;
        // For 512-byte clusters this is 2148 bytes: four full clusters and 100 bytes in the fifth.
        // a[4] is therefore the last link, and it has room to spare.
        kit_write("A:\\A.BIN", pattern_bytes(4 * cluster + 100, 1));   // five clusters
        kit_write("A:\\B.BIN", bdata);
        a = chain_of(first_cluster("A:\\A.BIN"));
        b = chain_of(first_cluster("A:\\B.BIN"));
        ASSERT_EQ(a.size(), 5u);
        ASSERT_EQ(kit.unmount(), 0);
    }
    uint32_t spare = b.back() + 10;   // a free cluster past both files
    // With A on a0 to a4, Loop gives a0 a1 a2 a3 a4 a1 and so on, Short stops after a2 although
    // the size needs five clusters, IntoOtherFile runs on from a4 into B's data, and PastItsSize
    // adds a properly ended sixth cluster.
    switch (fc.fault) {
    case Fault::Loop: patch_fat(ram, g, a[4], a[1]); break;
    case Fault::Short: patch_fat(ram, g, a[2], end_of_chain(g)); break;
    case Fault::IntoOtherFile: patch_fat(ram, g, a[4], b[0]); break;
    case Fault::PastItsSize:
        patch_fat(ram, g, a[4], spare);
        patch_fat(ram, g, spare, end_of_chain(g));
        break;
    }
    const std::vector<uint8_t> patched = ram;
    Kit kit;
    ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
    // The open itself succeeds; the fault is reported by the first call that moves data.
    PF_FILE* f = pf_fopen("A:\\A.BIN", "r");
    ASSERT_NE(f, nullptr) << errnum();
    std::vector<uint8_t> buf(5 * cluster);
    // In all cases but Short the first five links still lead to A's own data, yet nothing may be
    // read: a chain that is wrong behind the requested range counts as wrong too.
    EXPECT_EQ(pf_fread(buf.data(), 1, uint32_t(buf.size()), f), 0u);
    EXPECT_EQ(pf_ferror(f), PF_ERR_EIO);
    EXPECT_EQ(pf_fclose(f), 0);
    f = pf_fopen("A:\\A.BIN", "a+");
    ASSERT_NE(f, nullptr) << errnum();
    // Ten bytes would fit behind the 100 in the last cluster without a new one, and the write is
    // still refused.
    EXPECT_EQ(pf_fwrite(buf.data(), 1, 10, f), 0u);
    EXPECT_EQ(pf_ferror(f), PF_ERR_EIO);
    EXPECT_EQ(pf_fclose(f), 0);
    PF_FDIVIDE d = {"A:\\A.BIN", 2, "A:\\A.BIN", "A:\\A2.BIN", 2 * cluster};
    EXPECT_EQ(pf_fdivide(&d), PF_RET_ERR);
    EXPECT_EQ(errnum(), PF_ERR_EIO);
    EXPECT_TRUE(ram == patched) << "a failed call wrote to the card";
    EXPECT_TRUE(kit_read("A:\\B.BIN") == bdata);
    if (fc.fault == Fault::Loop) {
        // A chain that cannot be freed whole: the removal fails before it touches anything.
        EXPECT_EQ(pf_remove("A:\\A.BIN"), PF_RET_ERR);
        EXPECT_EQ(errnum(), PF_ERR_EIO);
        // Opening with w+ empties an existing file, which means freeing its chain, so it has to
        // fail as the removal does.
        EXPECT_EQ(pf_fopen("A:\\A.BIN", "w+"), nullptr);
        EXPECT_EQ(errnum(), PF_ERR_EIO);
        PF_DTA dta;
        // The search only reads the root directory, which is intact, so it finds A; the removal
        // through its result then has to fail.
        ASSERT_EQ(pf_fsfirst("A:\\A.BIN", PF_ATTR_NORMAL, &dta), 0);
        EXPECT_EQ(pf_fsexec(&dta, PF_FSEXEC_REMOVE, 0), PF_RET_ERR);
        EXPECT_EQ(kit.unmount(), 0);
        EXPECT_TRUE(ram == patched) << "a failed removal wrote to the card";
        return;
    }
    ASSERT_EQ(pf_remove("A:\\A.BIN"), 0);
    // B is read through a new mount, so the result comes from the medium and not from anything the
    // previous mount kept in memory.
    ASSERT_TRUE(kit.remount());
    EXPECT_TRUE(kit_read("A:\\B.BIN") == bdata);
    ASSERT_EQ(kit.unmount(), 0);
    // Only this fault is put to fsck. After Short, for instance, a[3] and a[4] can no longer be
    // reached from A's entry, so its removal does not free them.
    if (fc.fault == Fault::IntoOtherFile) {
        // A's own clusters went, B's stayed: the volume is sound again.
        write_host_file(img, ram);
        std::string out;
        EXPECT_EQ(fsck(img, v.fat == 0, &out), 0) << out;
    }
}

// Three volumes by four faults give twelve tests, with names such as FAT16_loop.
INSTANTIATE_TEST_SUITE_P(
    Types, FileChain,
    ::testing::Combine(::testing::Values(Volume{"FAT16", 16, 8}, Volume{"FAT32", 32, 34},
                                         Volume{"exFAT", 0, 8}),
                       ::testing::Values(FileCase{"loop", Fault::Loop}, FileCase{"short", Fault::Short},
                                         FileCase{"into_another_file", Fault::IntoOtherFile},
                                         FileCase{"past_its_size", Fault::PastItsSize})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
