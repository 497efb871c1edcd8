// What a mount costs: FAT32 takes its free count from a sound FSInfo sector, a count reads
// the FAT in windows of the FAT read size, and a deferred count waits until it is asked for;
// an FSInfo that is wrong never makes a write fail, and a clean unmount leaves the true count.
#include <gtest/gtest.h>

#include <string>

#include "platform/prfile/tests/pf_test_util.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace freecount_test {

using namespace pftest;

namespace {

uint32_t ld32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
void st32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The free count of FSInfo (sector 1 as mkfs.fat places it).
uint32_t fsinfo_free(const std::vector<uint8_t>& img) { return ld32(&img[512 + 488]); }
void set_fsinfo_free(std::vector<uint8_t>& img, uint32_t v) { st32(&img[512 + 488], v); }

// The count a full pass over the FAT gives (FSInfo said unknown).
uint32_t counted(std::vector<uint8_t> img) {
    set_fsinfo_free(img, 0xFFFFFFFF);
    Kit kit;
    EXPECT_TRUE(kit.mount_ram(img.data(), img.size(), img.size()));
    PF_DEV_INF dev;
    EXPECT_EQ(pf_getdev('A', &dev), 0);
    return dev.ecl;
}

class Fat32Count : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tool_available("mkfs.fat")) GTEST_SKIP() << "mkfs.fat is not installed";
        std::string img = make_fat("f.img", 32, 40, 1);   // 80,000 clusters: a FAT of 630 sectors
        ASSERT_FALSE(img.empty());
        ram_ = read_host_file(img);
        {
            Kit kit;
            ASSERT_TRUE(kit.mount_ram(ram_.data(), ram_.size(), ram_.size()));
            fat_sectors_ = kit.vol()->fat_size;
            kit_write("A:\\SOME.BIN", pattern_bytes(100000, 1));
            ASSERT_EQ(kit.unmount(), 0);
        }
        truth_ = counted(ram_);
    }
    std::vector<uint8_t> ram_;
    uint32_t fat_sectors_ = 0, truth_ = 0;
};

// A count is taken only from a sector with all three signatures and a count the volume can
// have; the file system layer's check of a stored count asks the same.
TEST(FsinfoFreeCount, OnlyASoundSectorWithAPossibleCountGivesOne) {
    struct Row {
        const char* what;
        uint32_t at, value;  // one word set over a sound sector whose count is 1000
        bool given;
        uint32_t count;
    } rows[] = {
        {"sound", 488, 1000, true, 1000},
        {"every cluster free", 488, 5000, true, 5000},
        {"more than the volume has", 488, 5001, false, 0},
        {"unknown", 488, 0xFFFFFFFF, false, 0},
        {"no lead signature", 0, 0x41615253, false, 0},
        {"no structure signature", 484, 0, false, 0},
        {"no trail signature", 508, 0x55AA0000, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        uint8_t s[512] = {};
        st32(s, 0x41615252);
        st32(s + 484, 0x61417272);
        st32(s + 488, 1000);
        st32(s + 508, 0xAA550000);
        st32(s + row.at, row.value);
        uint32_t count = 7;
        EXPECT_EQ(pf_fsinfo_free_count(s, 5000, &count), row.given);
        EXPECT_EQ(count, row.given ? row.count : 7u) << "untouched without a count";
    }
}

TEST_F(Fat32Count, MountTakesTheCountFromFsinfo) {
    ASSERT_EQ(fsinfo_free(ram_), truth_);   // the kit's clean unmount left the true count
    Kit kit;
    ASSERT_TRUE(kit.mount_ram(ram_.data(), ram_.size(), ram_.size()));
    EXPECT_LE(kit.media().read_calls, 4u) << "the FAT was read at mount";
    EXPECT_TRUE(kit.vol()->free.valid);
    PF_DEV_INF dev;
    ASSERT_EQ(pf_getdev('A', &dev), 0);
    EXPECT_EQ(dev.ecl, truth_);
}

// FSInfo with a count no volume of this size can have: no count to take, and no sign of a
// volume left in use ("unknown" is that sign, and such a volume is checked at its mount).
void set_fsinfo_impossible(std::vector<uint8_t>& img) { set_fsinfo_free(img, 0x7FFFFFFF); }

TEST_F(Fat32Count, CountReadsTheFatInWindows) {
    set_fsinfo_impossible(ram_);
    Kit kit;
    ASSERT_TRUE(kit.mount_ram(ram_.data(), ram_.size(), ram_.size()));
    EXPECT_TRUE(kit.vol()->free.valid);
    EXPECT_LE(kit.media().read_calls, fat_sectors_ / 64 + 8) << "FAT of " << fat_sectors_ << " sectors";
}

// FSInfo's "unknown" is the mark of a volume left in use: the mount checks it (the FAT and
// its copy read, the tree walked) and leaves FSInfo the true count, the volume clean.
TEST_F(Fat32Count, UnknownCountIsAVolumeLeftInUseAndIsCheckedAtMount) {
    set_fsinfo_free(ram_, 0xFFFFFFFF);
    {
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(ram_.data(), ram_.size(), ram_.size()));
        EXPECT_TRUE(kit.vol()->free.valid);
        EXPECT_GT(kit.media().read_calls, fat_sectors_ / 64) << "the FAT read";
        EXPECT_EQ(fsinfo_free(ram_), truth_) << "marked clean by the check";
        pf_unmount('A', PF_UNMOUNT_FORCE);
    }
    Kit again;
    ASSERT_TRUE(again.mount_ram(ram_.data(), ram_.size(), ram_.size()));
    EXPECT_LE(again.media().read_calls, 4u) << "clean: nothing to check";
}

// A medium given bitmaps marks every sector the kit asked it to read and to write, and only
// those: a file's clusters when it is read, a new file's clusters and their table sectors
// when it is written, nothing of the clusters nobody touched.
TEST_F(Fat32Count, TheMediumMarksTheSectorsTheKitReadAndWrote) {
    Kit kit;
    ASSERT_TRUE(kit.mount_ram(ram_.data(), ram_.size(), ram_.size()));
    PF_VOLUME* vol = kit.vol();
    std::vector<uint64_t> read((kit.media().total_sectors + 63) / 64), written(read.size());
    kit.media().read_marks = read.data();
    kit.media().write_marks = written.data();
    auto marked = [](const std::vector<uint64_t>& marks, uint32_t sector) { return (marks[sector / 64] >> (sector % 64) & 1) != 0; };
    auto clusters_marked = [&](const std::vector<uint64_t>& marks, const std::vector<uint32_t>& clusters) {
        size_t n = 0;
        for (uint32_t c : clusters)
            for (uint32_t k = 0; k < vol->sectors_per_cluster; ++k) n += marked(marks, pf_cluster_sector(vol, c) + k);
        return n;
    };
    const std::vector<uint32_t> some = chain_of(first_cluster("A:\\SOME.BIN"));
    ASSERT_FALSE(some.empty());
    EXPECT_EQ(kit_read("A:\\SOME.BIN"), pattern_bytes(100000, 1));
    EXPECT_EQ(clusters_marked(read, some), some.size() * vol->sectors_per_cluster) << "the file's clusters read";
    EXPECT_EQ(clusters_marked(written, some), 0u) << "a read writes nothing";
    const uint32_t last = vol->num_clusters + 1;   // a cluster nothing holds
    EXPECT_EQ(clusters_marked(read, {last}), 0u);
    kit_write("A:\\NEW.BIN", pattern_bytes(3 * 4096, 2));
    ASSERT_EQ(kit.unmount(), 0);
    Kit again;
    ASSERT_TRUE(again.mount_ram(ram_.data(), ram_.size(), ram_.size()));
    vol = again.vol();
    const std::vector<uint32_t> added = chain_of(first_cluster("A:\\NEW.BIN"));
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(clusters_marked(written, added), added.size() * vol->sectors_per_cluster) << "the new file's clusters written";
    for (uint32_t c : added) EXPECT_TRUE(marked(written, vol->fat_start + c * 4 / 512)) << "the table sector of " << c;
    EXPECT_EQ(clusters_marked(written, {last}), 0u);
    EXPECT_FALSE(marked(written, vol->fat_start + last * 4 / 512)) << "the last table sector, all free";
}

TEST_F(Fat32Count, DeferredCountWaitsUntilAskedAndLeavesTheTrueCount) {
    set_fsinfo_impossible(ram_);
    {
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(ram_.data(), ram_.size(), ram_.size(), PF_VOLCFG_DEFER_FREE_COUNT));
        EXPECT_LE(kit.media().read_calls, 4u);
        EXPECT_FALSE(kit.vol()->free.valid);
        EXPECT_TRUE(kit_read("A:\\SOME.BIN") == pattern_bytes(100000, 1));
        kit_write("A:\\MORE.BIN", pattern_bytes(5000, 2));   // allocates without a count
        ASSERT_EQ(kit.unmount(), 0);
    }
    uint32_t after = counted(ram_);
    EXPECT_EQ(after, truth_ - 10);   // 5,000 bytes in 512-byte clusters
    EXPECT_EQ(fsinfo_free(ram_), after);
    Kit kit;
    ASSERT_TRUE(kit.mount_ram(ram_.data(), ram_.size(), ram_.size(), PF_VOLCFG_DEFER_FREE_COUNT));
    EXPECT_TRUE(kit.vol()->free.valid);   // FSInfo gives it now
    PF_DEV_INF dev;
    ASSERT_EQ(pf_getdev('A', &dev), 0);
    EXPECT_EQ(dev.ecl, after);
}

TEST_F(Fat32Count, WrongFsinfoNeitherFailsWritesNorStays) {
    for (uint32_t wrong : {0u, 3u, 0x7FFFFFFFu}) {
        SCOPED_TRACE(wrong);
        std::vector<uint8_t> ram = ram_;
        set_fsinfo_free(ram, wrong);
        {
            Kit kit;
            ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
            kit_write("A:\\NEW.BIN", pattern_bytes(20000, 3));   // 40 clusters
            EXPECT_TRUE(kit_read("A:\\NEW.BIN") == pattern_bytes(20000, 3));
            PF_DEV_INF dev;
            ASSERT_EQ(pf_getdev('A', &dev), 0);
            if (wrong > truth_) {
                EXPECT_EQ(dev.ecl, truth_ - 40);   // an impossible FSInfo is not taken
            }
            ASSERT_EQ(kit.unmount(), 0);
        }
        EXPECT_EQ(fsinfo_free(ram), truth_ - 40);   // found wrong, counted again
    }
}

struct Deferred {
    const char* name;
    int fat;   // 0: exFAT
};

class DeferredCount : public ::testing::TestWithParam<Deferred> {};

TEST_P(DeferredCount, GivesTheSameCountWhenAsked) {
    const Deferred& c = GetParam();
    if (c.fat) {
        PF_REQUIRE_TOOLS("mkfs.fat");
    } else {
        PF_REQUIRE_TOOLS("mkfs.exfat");
    }
    std::string img = c.fat ? make_fat("d.img", c.fat, 16, 1) : make_exfat("d.img", 64);
    ASSERT_FALSE(img.empty());
    std::vector<uint8_t> ram = read_host_file(img);
    uint32_t now;
    {
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
        kit_write("A:\\A.BIN", pattern_bytes(70000, 1));
        PF_DEV_INF dev;
        ASSERT_EQ(pf_getdev('A', &dev), 0);
        now = dev.ecl;
        ASSERT_EQ(kit.unmount(), 0);
    }
    Kit kit;
    ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size(), PF_VOLCFG_DEFER_FREE_COUNT));
    EXPECT_FALSE(kit.vol()->free.valid);
    PF_DEV_INF dev;
    ASSERT_EQ(pf_getdev('A', &dev), 0);
    EXPECT_EQ(dev.ecl, now);
}

INSTANTIATE_TEST_SUITE_P(Types, DeferredCount,
                         ::testing::Values(Deferred{"FAT16", 16}, Deferred{"exFAT", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace freecount_test
