// The check of a volume left marked in use: FAT damage made by patching images the kit wrote
// (a chain past its size, a chain into a free cluster or into another file's first cluster,
// a loop, clusters no entry holds, FAT copies that differ), the volume marked in use as a
// cut change leaves it; the next mount mends it: fsck finds nothing, each file keeps what its
// chain held for it, the others are whole. One table, on FAT16, FAT32 and exFAT.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/prfile/tests/pf_test_util.h"

using namespace pftest;

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace check_test {

namespace {

struct Volume {
    const char* name;
    int fat;   // 0: exFAT
    uint64_t mib;
};

enum class Damage { PastSize, IntoFree, IntoAnotherFile, Loop, Lost, CopiesDiffer };

struct DamageCase {
    const char* name;
    Damage damage;
    uint32_t a_keeps;   // clusters of A that stay A's
};

// The mark a cut change leaves: FSInfo's count unknown (FAT32), the boot sector's dirty bit
// (FAT16), VolumeDirty (exFAT).
void mark_in_use(std::vector<uint8_t>& ram, int fat) {
    if (fat == 32) {
        for (int i = 0; i < 4; ++i) ram[512 + 488 + size_t(i)] = 0xFF;
    } else if (fat == 16) {
        ram[0x25] |= 1;
    } else {
        ram[106] |= 2;
    }
}

class Check : public ::testing::TestWithParam<std::tuple<Volume, DamageCase>> {};

TEST_P(Check, MountMendsTheVolumeAndKeepsWhatEachChainHeld) {
    const Volume& v = std::get<0>(GetParam());
    const DamageCase& d = std::get<1>(GetParam());
    if (v.fat) {
        PF_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
    } else {
        PF_REQUIRE_TOOLS("mkfs.exfat", "fsck.exfat");
    }
    const std::string img = v.fat ? make_fat("c.img", v.fat, v.mib, 1) : make_exfat("c.img", v.mib, "4K");
    ASSERT_FALSE(img.empty());
    std::vector<uint8_t> ram = read_host_file(img);
    Geometry g;
    uint32_t cs = 0;
    std::vector<uint32_t> a, b, free;
    const std::vector<uint8_t> a_data = pattern_bytes(3 * 4096, 1), b_data = pattern_bytes(3 * 4096, 2);
    {
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
        g = geometry(kit.vol());
        PF_DEV_INF dev;
        ASSERT_EQ(pf_getdev('A', &dev), 0);
        cs = dev.spc * dev.bps;
        // A and B three clusters each, C one, then a run of free clusters behind them.
        kit_write("A:\\A.BIN", std::vector<uint8_t>(a_data.begin(), a_data.begin() + 3 * cs));
        kit_write("A:\\B.BIN", std::vector<uint8_t>(b_data.begin(), b_data.begin() + 3 * cs));
        kit_write("A:\\C.BIN", pattern_bytes(cs, 3));
        a = chain_of(first_cluster("A:\\A.BIN"));
        b = chain_of(first_cluster("A:\\B.BIN"));
        const uint32_t c = first_cluster("A:\\C.BIN");
        for (uint32_t k = 1; k <= 3; ++k) free.push_back(c + 10 + k);
        ASSERT_EQ(a.size(), 3u);
        ASSERT_EQ(b.size(), 3u);
        ASSERT_EQ(kit.unmount(), 0);
    }
    const uint32_t eoc = end_of_chain(g);
    switch (d.damage) {
    case Damage::PastSize:
        patch_fat(ram, g, a[2], free[0]);
        patch_fat(ram, g, free[0], eoc);
        break;
    case Damage::IntoFree: patch_fat(ram, g, a[1], free[0]); break;
    case Damage::IntoAnotherFile: patch_fat(ram, g, a[1], b[0]); break;
    case Damage::Loop: patch_fat(ram, g, a[2], a[0]); break;
    case Damage::Lost:
        patch_fat(ram, g, free[0], eoc);
        patch_fat(ram, g, free[1], free[2]);
        patch_fat(ram, g, free[2], eoc);
        break;
    case Damage::CopiesDiffer:
        if (g.num_fats < 2) GTEST_SKIP() << "one FAT";
        {
            Geometry second = g;
            second.fat_start += g.fat_size;
            second.num_fats = 1;
            patch_fat(ram, second, free[0], eoc);
        }
        break;
    }
    mark_in_use(ram, v.fat);
    {
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
        std::vector<uint8_t> kept = kit_read("A:\\A.BIN");
        EXPECT_EQ(kept, std::vector<uint8_t>(a_data.begin(), a_data.begin() + d.a_keeps * cs)) << "A as its chain held it";
        EXPECT_EQ(kit_read("A:\\B.BIN"), std::vector<uint8_t>(b_data.begin(), b_data.begin() + 3 * cs)) << "B whole";
        EXPECT_EQ(kit_read("A:\\C.BIN"), pattern_bytes(cs, 3)) << "C whole";
        pf_unmount('A', PF_UNMOUNT_FORCE);   // the mount's check alone wrote the volume
    }
    const std::string path = scratch_dir() + "/mended.img";
    write_host_file(path, ram);
    std::string out;
    EXPECT_EQ(fsck(path, v.fat == 0, &out), 0) << out;
    if (v.fat) {
        EXPECT_EQ(out.find('\n', out.find('\n') + 1), out.rfind('\n')) << "fsck says nothing but its summary:\n" << out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damages, Check,
    ::testing::Combine(::testing::Values(Volume{"FAT16", 16, 16}, Volume{"FAT32", 32, 33}, Volume{"exFAT", 0, 4}),
                       ::testing::Values(DamageCase{"PastItsSize", Damage::PastSize, 3},
                                         DamageCase{"IntoAFreeCluster", Damage::IntoFree, 2},
                                         DamageCase{"IntoAnotherFilesFirstCluster", Damage::IntoAnotherFile, 2},
                                         DamageCase{"BackOnItself", Damage::Loop, 3},
                                         DamageCase{"ClustersNoEntryHolds", Damage::Lost, 3},
                                         DamageCase{"CopiesThatDiffer", Damage::CopiesDiffer, 3})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace

}  // namespace check_test
