// Boot sectors that do not describe the medium: a FAT volume that claims more clusters than
// the medium holds is refused, as an exFAT cluster heap past the medium is; an exFAT volume
// whose main boot region is damaged mounts from its backup and leaves both regions alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "platform/prfile/tests/pf_test_util.h"

using namespace pftest;

namespace {

void st32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t ld32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Makes the boot sector claim half as many sectors again as the medium holds.
void inflate_total(std::vector<uint8_t>& img) {
    uint32_t total = uint32_t(img[19] | img[20] << 8);
    if (!total) total = ld32(&img[32]);
    img[19] = img[20] = 0;
    st32(&img[32], total + total / 2);
}

struct Oversize {
    const char* name;
    int fat;
    uint64_t mib;
    int spc;
};

class OversizeFat : public ::testing::TestWithParam<Oversize> {};

TEST_P(OversizeFat, IsRefusedLikeAnExfatHeapPastTheMedium) {
    PF_REQUIRE_TOOLS("mkfs.fat");
    const Oversize& c = GetParam();
    std::string img = make_fat("o.img", c.fat, c.mib, c.spc);
    ASSERT_FALSE(img.empty());
    std::vector<uint8_t> ram = read_host_file(img);
    inflate_total(ram);
    const std::vector<uint8_t> before = ram;
    {
        Kit kit;
        EXPECT_FALSE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
        EXPECT_EQ(errnum(), PF_ERR_EIO);
    }
    EXPECT_TRUE(ram == before);
    // The same volume on a medium that holds it mounts.
    std::vector<uint8_t> big = ram;
    big.resize(ram.size() * 2);
    Kit fits;
    EXPECT_TRUE(fits.mount_ram(big.data(), big.size(), big.size()));
}

INSTANTIATE_TEST_SUITE_P(Types, OversizeFat,
                         ::testing::Values(Oversize{"FAT12", 12, 4, 4}, Oversize{"FAT16", 16, 16, 1},
                                           Oversize{"FAT32", 32, 40, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets the boot region checksum of the region at `base` (sector 0 or 12).
void exfat_checksum(std::vector<uint8_t>& img, size_t base) {
    uint32_t sum = 0;
    for (size_t i = 0; i < 11 * 512; ++i) {
        if (i == 106 || i == 107 || i == 112) continue;
        sum = ((sum & 1) ? 0x80000000u : 0) + (sum >> 1) + img[base * 512 + i];
    }
    for (size_t i = 0; i < 512; i += 4) st32(&img[(base + 11) * 512 + i], sum);
}

TEST(OversizeExfat, VolumeLengthPastTheMediumMountsWhenTheHeapFits) {
    PF_REQUIRE_TOOLS("mkfs.exfat");
    std::string img = make_exfat("o.img", 16);
    ASSERT_FALSE(img.empty());
    std::vector<uint8_t> ram = read_host_file(img);
    for (size_t base : {0, 12}) {
        st32(&ram[base * 512 + 72], ld32(&ram[base * 512 + 72]) * 3 / 2);
        exfat_checksum(ram, base);
    }
    Kit kit;
    ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size())) << errnum();
    EXPECT_EQ(kit.vol()->exfat_boot_region, 0u);
    kit_write("A:\\A.BIN", pattern_bytes(100000, 1));
    EXPECT_TRUE(kit_read("A:\\A.BIN") == pattern_bytes(100000, 1));
}

// ---- exFAT backup boot region --------------------------------------------------------------

struct MainDamage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
};

class ExfatBackup : public ::testing::TestWithParam<int> {};

TEST_P(ExfatBackup, DamagedMainRegionMountsFromTheBackup) {
    PF_REQUIRE_TOOLS("mkfs.exfat", "fsck.exfat");
    const MainDamage cases[] = {
        {"boot code (checksum)", [](auto& v) { v[120] ^= 1; }},
        {"sector shift", [](auto& v) { v[108] = 12; }},
        {"cluster heap past the medium", [](auto& v) { v[95] = 0x7F; }},
        {"checksum sector", [](auto& v) { v[11 * 512 + 8] ^= 0xFF; }},
        {"sector 0 wiped", [](auto& v) { std::fill(v.begin(), v.begin() + 512, 0); }},
    };
    const MainDamage& d = cases[GetParam()];
    std::string img = make_exfat("b.img", 8);
    ASSERT_FALSE(img.empty());
    std::vector<uint8_t> ram = read_host_file(img);
    {
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
        kit_write("A:\\OLD.BIN", pattern_bytes(20000, 1));
        ASSERT_EQ(kit.unmount(), 0);
    }
    d.apply(ram);
    const std::vector<uint8_t> damaged(ram.begin(), ram.begin() + 24 * 512);
    {
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size())) << d.what << " " << errnum();
        EXPECT_EQ(kit.vol()->exfat_boot_region, 12u);
        EXPECT_TRUE(kit_read("A:\\OLD.BIN") == pattern_bytes(20000, 1));
        kit_write("A:\\NEW.BIN", pattern_bytes(30000, 2));
        ASSERT_EQ(kit.unmount(), 0);
    }
    EXPECT_TRUE(std::equal(damaged.begin(), damaged.end(), ram.begin())) << "a boot region was written";
    // Restored from the backup, as fsck.exfat would restore it, the volume is sound.
    std::copy(ram.begin() + 12 * 512, ram.begin() + 24 * 512, ram.begin());
    write_host_file(img, ram);
    std::string out;
    EXPECT_EQ(fsck(img, true, &out), 0) << out;
    Kit kit;
    ASSERT_TRUE(kit.mount(img));
    EXPECT_EQ(kit.vol()->exfat_boot_region, 0u);
    EXPECT_TRUE(kit_read("A:\\NEW.BIN") == pattern_bytes(30000, 2));
}

INSTANTIATE_TEST_SUITE_P(Damages, ExfatBackup, ::testing::Range(0, 5));

}  // namespace
