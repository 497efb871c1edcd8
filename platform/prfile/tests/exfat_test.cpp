// exFAT as only the format defines it: fixtures with long and non-ASCII names, contiguous
// and fragmented files and directories of several clusters read back; the kit's changes to
// them pass fsck.exfat; files past 4 GiB; and the FAT limit of 4 GiB - 1 beside it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/prfile/tests/exfat_fixture.h"
#include "platform/prfile/tests/pf_test_util.h"

using namespace pftest;

namespace {

FxVolume sample_volume(uint32_t cluster) {
    FxVolume v;
    v.cluster = cluster;
    v.label = "FIXTURE";
    v.entries.push_back({"DCIM", true, {}, true, false, 1});
    v.entries.push_back({"DCIM/100TEST", true, {}, false, false, 3});
    for (int i = 0; i < 3 * int(cluster) / 128; ++i) {
        char name[32];
        snprintf(name, sizeof name, "DCIM/100TEST/IMG%05d.JPG", i);
        v.entries.push_back({name, false, pattern_bytes(size_t(i % 5) * 700, uint32_t(i)), true, false, 1});
    }
    v.entries.push_back({"A name of two hundred characters " + std::string(167, 'x'), false,
                         pattern_bytes(3 * cluster + 5, 1000), true});
    v.entries.push_back({"Fragmented.bin", false, pattern_bytes(5 * cluster - 1, 1001), false, true});
    v.entries.push_back({"Chained.bin", false, pattern_bytes(2 * cluster, 1002), false, false});
    v.entries.push_back({"Caf\xc3\xa9.txt", false, pattern_bytes(10, 1003), true});
    v.entries.push_back({"empty", false, {}, true});
    return v;
}

std::string fixture_file(const FxVolume& v, const std::string& name) {
    std::string path = scratch_dir() + "/" + name;
    write_host_file(path, exfat_image(v));
    return path;
}

std::string kit_name(const std::string& fx_path) {
    std::string out = "A:\\";
    for (uint8_t c : fx_path) {
        if (c == '/') out += '\\';
        else if (c >= 0x80 && (c & 0xC0) != 0x80) out += '#';   // the code set's view
        else if (c < 0x80) out += char(c);
    }
    return out;
}

class Fixture : public ::testing::TestWithParam<uint32_t> {};

TEST_P(Fixture, ReadsBackNamesSizesAndBytes) {
    PF_REQUIRE_TOOLS("fsck.exfat");
    FxVolume v = sample_volume(GetParam());
    std::string img = fixture_file(v, "fx.img");
    std::string out;
    ASSERT_EQ(fsck(img, true, &out), 0) << "fixture refused: " << out;
    Kit kit;
    ASSERT_TRUE(kit.mount(img)) << errnum();
    for (const FxEntry& e : v.entries) {
        SCOPED_TRACE(e.path);
        PF_STAT st;
        if (e.path.find('\xc3') != std::string::npos) {
            // Outside the ASCII code set: found by pattern, shown with '#'.
            PF_DTA d;
            ASSERT_EQ(pf_fsfirst("A:\\Caf?.txt", PF_ATTR_NORMAL, &d), 0);
            EXPECT_STREQ(d.lfn, "Caf#.txt");
            EXPECT_EQ(d.ent.size, e.data.size());
            continue;
        }
        ASSERT_EQ(pf_fstat(kit_name(e.path).c_str(), &st), 0) << errnum();
        if (e.dir) {
            EXPECT_TRUE(st.fstat & ATTR_DIR);
            continue;
        }
        EXPECT_EQ(st.fstfz, e.data.size());
        EXPECT_TRUE(kit_read(kit_name(e.path)) == e.data);
    }
    // Searches list "." and ".." first in a subdirectory, and the long names.
    PF_DTA dta;
    ASSERT_EQ(pf_fsfirst("A:\\DCIM\\*", ATTR_ALL, &dta), 0);
    EXPECT_STREQ(dta.lfn, ".");
    ASSERT_EQ(pf_fsnext(&dta), 0);
    EXPECT_STREQ(dta.lfn, "..");
    ASSERT_EQ(pf_fsnext(&dta), 0);
    EXPECT_STREQ(dta.lfn, "100TEST");
    EXPECT_EQ(pf_fsnext(&dta), PF_RET_ERR);
    ASSERT_EQ(pf_fsfirst("A:\\A NAME OF*", PF_ATTR_NORMAL, &dta), 0);   // case-blind
    EXPECT_EQ(strlen(dta.lfn), 200u);
    PF_VOLTAB vt;
    ASSERT_EQ(pf_getvol('A', &vt), 0);
    EXPECT_STREQ(vt.v_name, "FIXTURE");
}

TEST_P(Fixture, ChangesToForeignStructuresPassFsck) {
    PF_REQUIRE_TOOLS("fsck.exfat");
    FxVolume v = sample_volume(GetParam());
    std::string img = fixture_file(v, "fx.img");
    std::string out;
    ASSERT_EQ(fsck(img, true, &out), 0) << "fixture refused: " << out;
    std::vector<uint8_t> longfile = v.entries[v.entries.size() - 5].data;
    {
        Kit kit;
        ASSERT_TRUE(kit.mount(img));
        // A contiguous (NoFatChain) file grows: it gets a FAT chain.
        std::vector<uint8_t> more = pattern_bytes(2 * GetParam() + 9, 77);
        std::string lname = kit_name(v.entries[v.entries.size() - 5].path);
        kit_write(lname, more, "a+");
        longfile.insert(longfile.end(), more.begin(), more.end());
        ASSERT_EQ(pf_remove("A:\\Fragmented.bin"), 0);
        ASSERT_EQ(pf_rename("A:\\Chained.bin", "Renamed with a much longer name than before.bin"), 0);
        // The contiguous multi-cluster directory grows past its clusters.
        for (int i = 0; i < 40; ++i) {
            char name[64];
            snprintf(name, sizeof name, "A:\\DCIM\\New file number %02d.dat", i);
            kit_write(name, pattern_bytes(size_t(i) * 10, uint32_t(i)));
        }
        ASSERT_EQ(pf_deletedir("A:\\DCIM\\100TEST"), 0);
        ASSERT_EQ(kit.unmount(), 0);
        EXPECT_EQ(fsck(img, true, &out), 0) << out;
        ASSERT_TRUE(kit.remount());
        EXPECT_TRUE(kit_read(lname) == longfile);
        EXPECT_EQ(kit_read("A:\\Renamed with a much longer name than before.bin").size(), 2 * GetParam());
        EXPECT_EQ(kit_read("A:\\DCIM\\New file number 39.dat").size(), 390u);
    }
}

INSTANTIATE_TEST_SUITE_P(Clusters, Fixture, ::testing::Values(4096u, 32768u),
                         [](const auto& info) { return "c" + std::to_string(info.param); });

TEST(Upcase, BadTableChecksumFallsBackToTheBuiltInTable) {
    FxVolume v = sample_volume(4096);
    v.bad_upcase_checksum = true;
    std::vector<uint8_t> img = exfat_image(v);
    Kit kit;
    ASSERT_TRUE(kit.mount_ram(img.data(), img.size(), img.size()));
    PF_STAT st;
    EXPECT_EQ(pf_fstat("A:\\CHAINED.BIN", &st), 0);
    EXPECT_EQ(kit.vol()->upcase_loaded, 2);
}

// Large volumes in RAM: only the first megabytes (tables and directories) are kept.
std::vector<uint8_t> head_of(const std::string& img, size_t bytes) {
    std::vector<uint8_t> head(bytes);
    FILE* f = fopen(img.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (f) {
        EXPECT_EQ(fread(head.data(), 1, bytes, f), bytes);
        fclose(f);
    }
    return head;
}

void put_head(const std::string& img, const std::vector<uint8_t>& head) {
    FILE* f = fopen(img.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(head.data(), 1, head.size(), f), head.size());
    fclose(f);
}

uint64_t write_zeros(PF_FILE* f, uint64_t total, std::vector<uint8_t>& chunk) {
    uint64_t done = 0;
    while (done < total) {
        uint32_t n = uint32_t(std::min<uint64_t>(chunk.size(), total - done));
        uint32_t put = pf_fwrite(chunk.data(), 1, n, f);
        done += put;
        if (put < n) break;
    }
    return done;
}

TEST(Large, ExfatFilePastFourGiB) {
    PF_REQUIRE_TOOLS("mkfs.exfat", "fsck.exfat");
    std::string img = make_exfat("big.img", 8192, "128K");
    ASSERT_FALSE(img.empty());
    std::vector<uint8_t> head = head_of(img, 8u << 20);
    const uint64_t size = (4ull << 30) + (3u << 20) + 17;
    {
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(head.data(), head.size(), 8192ull << 20));
        PF_FILE* f = pf_create("A:\\BIG.MP4", PF_CREATE_NORMAL);
        ASSERT_NE(f, nullptr);
        std::vector<uint8_t> chunk(1 << 20, 0);
        ASSERT_EQ(write_zeros(f, size, chunk), size) << pf_ferror(f);
        ASSERT_EQ(pf_fseek(f, -17, PF_SEEK_END), 0);
        uint64_t pos;
        ASSERT_EQ(pf_fgetpos(f, &pos), 0);
        EXPECT_EQ(pos, size - 17);
        ASSERT_EQ(pf_fclose(f), 0);
        ASSERT_EQ(kit.unmount(), 0);
        ASSERT_TRUE(kit.remount());
        PF_STAT st;
        ASSERT_EQ(pf_fstat("A:\\BIG.MP4", &st), 0);
        EXPECT_EQ(st.fstfz, size);
        ASSERT_EQ(kit.unmount(), 0);
    }
    put_head(img, head);
    std::string out;
    EXPECT_EQ(fsck(img, true, &out), 0) << out;
}

TEST(Large, FatFileStopsAtFourGiBMinusOne) {
    PF_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
    std::string img = make_fat("big.img", 32, 8192, 64);
    ASSERT_FALSE(img.empty());
    std::vector<uint8_t> head = head_of(img, 4u << 20);
    {
        Kit kit;
        ASSERT_TRUE(kit.mount_ram(head.data(), head.size(), 8192ull << 20));
        PF_FILE* f = pf_create("A:\\BIG.MP4", PF_CREATE_NORMAL);
        ASSERT_NE(f, nullptr);
        std::vector<uint8_t> chunk(1 << 20, 0);
        EXPECT_EQ(write_zeros(f, PF_FAT_FILE_SIZE_MAX + 5, chunk), PF_FAT_FILE_SIZE_MAX);
        EXPECT_EQ(pf_ferror(f), PF_ERR_EFBIG);
        EXPECT_EQ(pf_fwrite(chunk.data(), 1, 1, f), 0u);
        EXPECT_EQ(pf_fseek(f, 0x100000000ll, PF_SEEK_SET), PF_RET_ERR);
        EXPECT_EQ(errnum(), PF_ERR_EFBIG);
        ASSERT_EQ(pf_fclose(f), 0);
        PF_STAT st;
        ASSERT_EQ(pf_fstat("A:\\BIG.MP4", &st), 0);
        EXPECT_EQ(st.fstfz, PF_FAT_FILE_SIZE_MAX);
        // fsck.fat 4.2 sums a chain of exactly 4 GiB in 32 bits (and calls it empty), so
        // the volume it checks holds a file one cluster shorter.
        ASSERT_EQ(pf_remove("A:\\BIG.MP4"), 0);
        f = pf_create("A:\\BIG.MP4", PF_CREATE_NORMAL);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(write_zeros(f, PF_FAT_FILE_SIZE_MAX - 32768, chunk), PF_FAT_FILE_SIZE_MAX - 32768);
        ASSERT_EQ(pf_fclose(f), 0);
        ASSERT_EQ(kit.unmount(), 0);
    }
    put_head(img, head);
    std::string out;
    EXPECT_EQ(fsck(img, false, &out), 0) << out;
}

TEST(Partition, MbrPartitionOfAnyTypeIsFound) {
    PF_REQUIRE_TOOLS("mkfs.fat", "mkfs.exfat", "mcopy");
    for (uint8_t type : {0x0C, 0x83, 0x07}) {
        SCOPED_TRACE(int(type));
        std::string fat = type == 0x0C ? make_fat("p.img", 32, 40, 1) : make_fat("p.img", 16, 8, 1);
        ASSERT_FALSE(fat.empty());
        std::string disk = wrap_mbr(fat, 2048, type);
        write_host_file(scratch_dir() + "/x.txt", pattern_bytes(777, type));
        std::string out;
        ASSERT_EQ(run(mtools(disk, 2048ull * 512) + "mcopy '" + scratch_dir() + "/x.txt' x:/X.TXT", &out), 0) << out;
        Kit kit;
        ASSERT_TRUE(kit.mount(disk));
        EXPECT_EQ(kit.vol()->part_start, 2048u);
        EXPECT_TRUE(kit_read("A:\\X.TXT") == pattern_bytes(777, type));
    }
    std::string ex = make_exfat("e.img", 16);
    std::string disk = wrap_mbr(ex, 2048, 0x07);
    Kit kit;
    ASSERT_TRUE(kit.mount(disk));
    kit_write("A:\\IN PART.TXT", pattern_bytes(10, 1));
    EXPECT_EQ(kit_read("A:\\IN PART.TXT").size(), 10u);
}

}  // namespace
