// Corrupt media: a broken boot sector, FAT, directory or entry set gives an error number,
// never a crash or a hang; seeded random damage to small images is walked safely.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/prfile/tests/exfat_fixture.h"
#include "platform/prfile/tests/pf_test_util.h"

using namespace pftest;

namespace {

// Stores the low byte first, as FAT and exFAT do: 0xFFF0 becomes F0 FF. Bytewise, so p needs no
// alignment.
void st16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Returns an unmounted image that every case can copy. The checks are EXPECT and not ASSERT,
// because ASSERT returns without a value and cannot be used in a function that returns one.
std::vector<uint8_t> fat16_with_files() {
    std::string img = make_fat("c.img", 16, 5, 1);
    std::vector<uint8_t> ram = read_host_file(img);
    Kit kit;
    EXPECT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
    pf_mkdir("A:\\DCIM");
    kit_write("A:\\DCIM\\A.JPG", pattern_bytes(3000, 1));
    kit_write("A:\\B.TXT", pattern_bytes(10, 2));
    EXPECT_EQ(kit.unmount(), 0);
    return ram;
}

// Geometry of the FAT16 images above (mkfs.fat -F 16 -s 1, 5 MiB).
constexpr size_t kFat = 4 * 512;                        // first FAT (4 reserved sectors)

// mount_fails separates damage the mount itself must refuse from damage that only later calls run
// into.
struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
    bool mount_fails;
};

TEST(Corrupt, DamagedStructuresGiveErrorNumbers) {
    PF_REQUIRE_TOOLS("mkfs.fat");
    const std::vector<uint8_t> good = fat16_with_files();
    size_t root = 0;
    {
        // The driver is asked where the root starts, on a copy, so that nothing the mount might
        // write gets into the good image.
        std::vector<uint8_t> ram = good;
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
        root = size_t(kit.vol()->root_start) * 512;
    }
    // The root's entries: label, DCIM, B.TXT (in that order).
    const size_t dcim = root + 32, btxt = root + 64;
    // Byte 26 of a directory entry holds the first cluster, and the FAT16 entry of cluster c lies
    // at kFat + 2 * c: for c = 9 that is 2048 + 18 = 2066. One byte of the cluster number is
    // enough while it is below 256, as for these few small files on a fresh volume. 0xFFF0 is
    // 65520, past the roughly 10,000 clusters of 5 MiB but below the end marks from 0xFFF8 on.
    const Damage cases[] = {
        {"bytes per sector", [](auto& v) { st16(&v[11], 1024); }, true},
        {"sectors per cluster", [](auto& v) { v[13] = 3; }, true},
        {"no FAT", [](auto& v) { v[16] = 0; }, true},
        {"boot signature", [](auto& v) { v[510] = 0; v[0] = 0; }, true},
        {"FAT size zero", [](auto& v) { st16(&v[22], 0); }, true},
        {"chain into itself", [&](auto& v) { uint32_t c = v[btxt + 26]; st16(&v[kFat + 2 * c], uint16_t(c)); }, false},
        {"chain out of range", [&](auto& v) { uint32_t c = v[dcim + 26]; st16(&v[kFat + 2 * c], 0xFFF0); }, false},
        {"entry past the volume", [&](auto& v) { st16(&v[btxt + 26], 0xFFF0); }, false},
        {"entry into free cluster", [&](auto& v) { uint32_t c = v[btxt + 26]; st16(&v[kFat + 2 * c], 0); }, false},
        {"directory loop", [&](auto& v) { uint32_t c = v[dcim + 26]; st16(&v[kFat + 2 * c], uint16_t(c)); }, false},
        {"size without chain", [&](auto& v) { st16(&v[btxt + 26], 0); }, false},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        std::vector<uint8_t> ram = good;
        d.apply(ram);
        Kit kit;
        bool mounted = kit.mount_ram(ram.data(), ram.size(), ram.size());
        EXPECT_EQ(!mounted, d.mount_fails);
        if (!mounted) {
            EXPECT_EQ(errnum(), PF_ERR_EIO);
            continue;
        }
        // The results of the walk and of the changes after it are not checked, since either
        // outcome is allowed; the case passes by getting to its end.
        pf_host_walk('A', 10000);
        // Changes on the damaged volume fail cleanly or succeed; none crashes or hangs.
        PF_FILE* f = pf_fopen("A:\\B.TXT", "a+");
        if (f) {
            pf_fwrite("more", 1, 4, f);
            pf_fclose(f);
        }
        pf_deletedir("A:\\DCIM");
        pf_remove("A:\\B.TXT");
    }
}

TEST(Corrupt, DamagedExfatStructuresGiveErrorNumbers) {
    FxVolume v;
    v.bytes = 4u << 20;
    // DIR has to come before the file in it, because the image builder looks up the parent
    // directory when it adds an entry.
    v.entries.push_back({"DIR", true, {}, true, false, 1});
    v.entries.push_back({"DIR/File.bin", false, pattern_bytes(9000, 1), true});
    const std::vector<uint8_t> good = exfat_image(v);
    // The offsets count from the start of a boot region. Byte 95 is the top byte of the cluster
    // count, so 0x7F there claims some two thousand million clusters. The checksum is not worked
    // out again, so each of the three changes puts it out as well.
    const Damage cases[] = {
        {"boot checksum", [](auto& img) { img[120] ^= 1; }, true},
        {"sector shift", [](auto& img) { img[108] = 12; }, true},
        {"heap past the end", [](auto& img) { img[92 + 3] = 0x7F; }, true},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // Both boot regions (the main one at sector 0, its backup at sector 12) are damaged.
        std::vector<uint8_t> ram = good;
        d.apply(ram);
        // The backup is cut out as a buffer of its own, so that the same offsets hit the same
        // fields in it.
        std::vector<uint8_t> backup(ram.begin() + 12 * 512, ram.begin() + 24 * 512);
        d.apply(backup);
        std::copy(backup.begin(), backup.end(), ram.begin() + 12 * 512);
        Kit kit;
        EXPECT_FALSE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
        EXPECT_EQ(errnum(), PF_ERR_EIO);
    }
    // An entry set whose checksum is wrong.
    std::vector<uint8_t> ram = good;
    {
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
        PF_DTA dta;
        ASSERT_EQ(pf_fsfirst("A:\\DIR\\File.bin", PF_ATTR_NORMAL, &dta), 0);
        // The place of the entry set as a byte offset in the image; it has to be taken while the
        // volume is mounted.
        size_t at = size_t(dta.ent.loc.sector[0]) * 512 + dta.ent.loc.offset;
        pf_unmount('A', PF_UNMOUNT_FORCE);
        // Offset 40 is byte 8 of the second 32-byte entry, the low byte of the valid length: 9000
        // (0x2328) becomes 9085 (0x237D) while the set keeps its old checksum.
        ram[at + 40] ^= 0x55;   // a byte of the stream entry
    }
    Kit kit;
    // The mount has to succeed here; the damage only shows when the entry is looked up.
    ASSERT_TRUE(kit.mount_ram(ram.data(), ram.size(), ram.size()));
    PF_STAT st;
    EXPECT_EQ(pf_fstat("A:\\DIR\\File.bin", &st), PF_RET_ERR);
    EXPECT_EQ(errnum(), PF_ERR_EIO);
}

TEST(Corrupt, SeededRandomDamageIsWalkedSafely) {
    PF_REQUIRE_TOOLS("mkfs.fat");
    const std::vector<uint8_t> fat = fat16_with_files();
    FxVolume v;
    v.bytes = 4u << 20;
    v.entries.push_back({"DIR", true, {}, true, false, 1});
    v.entries.push_back({"DIR/A long file name.bin", false, pattern_bytes(20000, 1), false, true});
    const std::vector<uint8_t> ex = exfat_image(v);
    // The fixed seed makes every run do the same damage, so a failure can be repeated. It must not
    // be zero, because this generator would then return nothing but zeros.
    uint32_t x = 12345;
    auto rnd = [&] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int iter = 0; iter < 40; ++iter) {
        std::vector<uint8_t> ram = iter % 2 ? ex : fat;
        // Damage the metadata region: boot sectors, FATs, root and the first clusters.
        size_t region = std::min<size_t>(ram.size(), 160 * 1024);
        // Flips one bit at each of eight places. Even rounds take the FAT16 image and odd ones the
        // exFAT image, twenty of each.
        for (int k = 0; k < 8; ++k) ram[rnd() % region] ^= uint8_t(1u << (rnd() % 8));
        Kit kit;
        if (kit.mount_ram(ram.data(), ram.size(), ram.size())) {
            pf_host_walk('A', 2000);
            kit_write("A:\\NEW.TXT", pattern_bytes(5000, uint32_t(iter)), "w+");
            // DIR is only on the exFAT image and DCIM only on the FAT16 one, so one of the two
            // calls names a directory the image was not built with.
            pf_deletedir("A:\\DIR");
            pf_deletedir("A:\\DCIM");
        }
    }
    ::testing::Test::RecordProperty("iterations", 40);
    SUCCEED();
}

}  // namespace
