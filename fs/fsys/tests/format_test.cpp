// The camera's formats: the SD/MMC layout writer on cards of several sizes (checked with
// fsck, dump.exfat and mtools), the card that formats itself, the generic FAT writer at
// unit level, and refusals.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "fs/fsys/fsys_dep.h"
#include "fs/fsys/fsys_upcase.h"
#include "fs/fsys/tests/fsys_fixture.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace format_test {

using namespace fsystest;
using sim::CardKind;

namespace {

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

std::vector<uint8_t> sectors(const std::string& image, uint64_t first, uint32_t count) {
    std::vector<uint8_t> out(size_t(count) * 512);
    int fd = ::open(image.c_str(), O_RDONLY);
    if (fd >= 0) {
        ssize_t n = ::pread(fd, out.data(), out.size(), off_t(first * 512));
        (void)n;
        ::close(fd);
    }
    return out;
}

// A sparse image of the volume alone: its first `head` sectors copied, the rest holes (a
// freshly formatted card holds nothing else).
std::string volume_view(const std::string& image, uint64_t start, uint64_t total, uint32_t head) {
    std::string view = image + ".vol";
    std::vector<uint8_t> data = sectors(image, start, head);
    int fd = ::open(view.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, data.data(), data.size(), 0), ssize_t(data.size()));
    EXPECT_EQ(::ftruncate(fd, off_t(total * 512)), 0);
    ::close(fd);
    return view;
}

// A sparse image of the whole volume: only the data parts of the card image are copied,
// so that a large card's metadata stays cheap to check.
std::string sparse_view(const std::string& image, uint64_t start, uint64_t total) {
    std::string view = image + ".vol";
    int in = ::open(image.c_str(), O_RDONLY);
    int out = ::open(view.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(in, 0);
    EXPECT_GE(out, 0);
    off_t begin = off_t(start * 512), end = off_t((start + total) * 512);
    EXPECT_EQ(::ftruncate(out, end - begin), 0);
    std::vector<uint8_t> buf(1 << 20);
    for (off_t pos = begin; pos < end;) {
        off_t data = ::lseek(in, pos, SEEK_DATA);
        if (data < 0 || data >= end) break;
        off_t hole = std::min<off_t>(::lseek(in, data, SEEK_HOLE), end);
        for (off_t p = data; p < hole;) {
            ssize_t n = ::pread(in, buf.data(), size_t(std::min<off_t>(hole - p, off_t(buf.size()))), p);
            if (n <= 0) break;
            EXPECT_EQ(::pwrite(out, buf.data(), size_t(n), p - begin), n);
            p += n;
        }
        pos = hole;
    }
    ::close(in);
    ::close(out);
    return view;
}

class SdFormat : public ::testing::Test {
protected:
    void card(uint64_t sectors_total, bool wp = false) {
        machine("fsys-format");
        image = blank_image("sd.img", sectors_total);
        sim::CardProfile p;
        p.kind = CardKind::Sd;
        p.erase_sectors = 8192;
        p.write_protect = wp;
        insert(CardKind::Sd, "sd.img", &p);
        init_fsys();
    }
    std::string image;
};

struct FatLayout {
    uint8_t type;
    uint32_t first;
    uint32_t count;
    uint32_t spc;
    uint32_t reserved;
    uint32_t fat_size;
    uint32_t cluster2;
    uint32_t clusters;
    std::string fs_type;
};

FatLayout read_layout(const std::string& image) {
    FatLayout l{};
    std::vector<uint8_t> mbr = sectors(image, 0, 1);
    l.type = mbr[446 + 4];
    l.first = le32(&mbr[446 + 8]);
    l.count = le32(&mbr[446 + 12]);
    std::vector<uint8_t> b = sectors(image, l.first, 1);
    l.spc = b[13];
    l.reserved = le16(&b[14]);
    uint32_t root = le16(&b[17]) * 32 / 512;
    l.fat_size = le16(&b[22]) ? le16(&b[22]) : le32(&b[36]);
    uint32_t total = le16(&b[19]) ? le16(&b[19]) : le32(&b[32]);
    uint32_t data = l.reserved + 2 * l.fat_size + root;
    l.cluster2 = l.first + data;
    l.clusters = l.spc ? (total - data) / l.spc : 0;
    l.fs_type.assign(reinterpret_cast<const char*>(&b[root ? 54 : 82]), 8);
    return l;
}

TEST_F(SdFormat, A256MiBCardGetsFat16At95WithClusterTwoOnTheBoundary) {
    FSYS_REQUIRE_TOOLS("fsck.fat", "mattrib", "mlabel");
    card(524288);
    ASSERT_EQ(Fsys_Format("/dev/mmca", nullptr, 0, nullptr, nullptr, nullptr), 0);
    FatLayout l = read_layout(image);
    EXPECT_EQ(l.type, 0x06);
    EXPECT_EQ(l.first, 95u);
    EXPECT_EQ(l.spc, 32u);
    EXPECT_EQ(l.cluster2, 256u);
    EXPECT_EQ(l.clusters, 16376u);
    EXPECT_EQ(l.fs_type, "FAT16   ");
    std::string view = volume_view(image, l.first, l.count, 4096);
    std::string out;
    EXPECT_EQ(fsck(view, false, &out), 0) << out;
    ASSERT_EQ(run(mtools(image, uint64_t(l.first) * 512) + "mattrib x:/PRIVATE/QIRU/QIRUCARD.IND", &out), 0) << out;
    EXPECT_NE(out.find("R"), std::string::npos) << out;
    EXPECT_NE(out.find("H"), std::string::npos) << out;
    // The label shows to other tools.
    char letter = mount("/dev/mmca");
    ASSERT_EQ(Fsys_SetVolumeLabel(letter, "CAM"), 0);
    char label[24];
    ASSERT_EQ(Fsys_GetVolumeLabel(letter, label), 0);
    EXPECT_STREQ(label, "CAM");
    ASSERT_EQ(Fsys_Unmount(letter, 0), 0);
    ASSERT_EQ(run(mtools(image, uint64_t(l.first) * 512) + "mlabel -s x:", &out), 0) << out;
    EXPECT_NE(out.find("CAM"), std::string::npos) << out;
}

// The console's format flags choose the next format's type and cluster size: FAT16 with 64
// sectors per cluster on a 1 GiB card.
TEST_F(SdFormat, TheConsolesFormatFlagsMakeA1GiBCardFat16With64SectorClusters) {
    FSYS_REQUIRE_TOOLS("fsck.fat");
    card(2097152);
    char w0[] = "fsys", w1[] = "formatflags", w2[] = "fat16", w3[] = "64";
    char* argv[] = {w0, w1, w2, w3};
    Fsys_SetDebug(4, argv);
    EXPECT_EQ(g_fsysNandFormatOverride, 0x720u);
    ASSERT_EQ(Fsys_Format("/dev/mmca", nullptr, 0, nullptr, nullptr, nullptr), 0);
    g_fsysNandFormatOverride = 0;
    FatLayout l = read_layout(image);
    EXPECT_EQ(l.spc, 64u);
    EXPECT_EQ(l.fs_type, "FAT16   ");
    EXPECT_LT(l.clusters, 65525u);
    std::string view = volume_view(image, l.first, l.count, 4096);
    std::string out;
    EXPECT_EQ(fsck(view, false, &out), 0) << out;
}

TEST_F(SdFormat, An8GiBCardGetsFat32At8192) {
    FSYS_REQUIRE_TOOLS("fsck.fat");
    card(16777216);
    ASSERT_EQ(Fsys_Format("/dev/mmca", nullptr, 0, nullptr, nullptr, nullptr), 0);
    FatLayout l = read_layout(image);
    EXPECT_EQ(l.first, 8192u);
    EXPECT_EQ(l.reserved, 4098u);
    EXPECT_EQ(l.clusters, 261888u);
    EXPECT_EQ(l.fs_type, "FAT32   ");
    EXPECT_EQ((l.cluster2 - 0) % 8192, 0u);
    std::string view = volume_view(image, l.first, l.count, 65536);
    std::string out;
    EXPECT_EQ(fsck(view, false, &out), 0) << out;
}

TEST_F(SdFormat, A64GiBCardGetsExfatAt32768WithTheStandardUpcaseTable) {
    FSYS_REQUIRE_TOOLS("fsck.exfat", "dump.exfat");
    card(134217728);
    ASSERT_EQ(Fsys_Format("/dev/mmca", nullptr, 0, nullptr, nullptr, nullptr), 0);
    std::vector<uint8_t> mbr = sectors(image, 0, 1);
    EXPECT_EQ(mbr[446 + 4], 0x07);
    uint32_t first = le32(&mbr[446 + 8]), count = le32(&mbr[446 + 12]);
    EXPECT_EQ(first, 32768u);
    std::vector<uint8_t> b = sectors(image, first, 1);
    EXPECT_EQ(std::memcmp(&b[3], "EXFAT   ", 8), 0);
    EXPECT_EQ(le32(&b[92]), 524032u);
    char letter = mount("/dev/mmca");
    ASSERT_EQ(Fsys_SetVolumeLabel(letter, "CAM"), 0);
    ASSERT_EQ(Fsys_Unmount(letter, 0), 0);
    uint32_t heap = le32(&b[88]);
    std::string view = volume_view(image, first, count, heap + 8 * 256);
    std::string out;
    EXPECT_EQ(fsck(view, true, &out), 0) << out;
    ASSERT_EQ(run("dump.exfat " + view, &out), 0) << out;
    EXPECT_NE(out.find("Cluster Count: \t\t\t\t524032"), std::string::npos) << out;
    EXPECT_NE(out.find("Upcase table size: \t\t\t5836"), std::string::npos) << out;
    EXPECT_NE(out.find("Volume label: \t\t\t\tCAM"), std::string::npos) << out;
    // The up-case entry of the root directory carries the table's checksum.
    uint32_t spc = 1u << b[109];
    uint32_t root = le32(&b[96]);
    std::vector<uint8_t> dir = sectors(image, first + heap + uint64_t(root - 2) * spc, 1);
    bool found = false;
    for (int e = 0; e < 16; ++e)
        if (dir[32 * e] == 0x82) {
            EXPECT_EQ(le32(&dir[32 * e + 4]), FSYS_EXFAT_UPCASE_CHECKSUM);
            found = true;
        }
    EXPECT_TRUE(found);
}

// One-sector clusters on a 16 GiB card: the allocation bitmap itself takes over 4,096
// clusters, and every one of them is marked in use, so the identification file and its
// folders the format writes land after them.
TEST_F(SdFormat, AnExfatBitmapLongerThanOneSectorMarksAllItsClusters) {
    FSYS_REQUIRE_TOOLS("fsck.exfat");
    card(33554432);
    g_fsysNandFormatOverride = 0x140;
    int32_t r = Fsys_Format("/dev/mmca", nullptr, 0, nullptr, nullptr, nullptr);
    g_fsysNandFormatOverride = 0;
    ASSERT_EQ(r, 0);
    std::vector<uint8_t> mbr = sectors(image, 0, 1);
    uint32_t first = le32(&mbr[446 + 8]), count = le32(&mbr[446 + 12]);
    std::vector<uint8_t> b = sectors(image, first, 1);
    EXPECT_EQ(b[109], 0);
    uint32_t bitmap_clusters = (le32(&b[92]) + 4095) / 4096;
    ASSERT_GT(bitmap_clusters, 4096u);
    // The last bitmap sector that holds used clusters: its bits run on from the sectors before.
    std::vector<uint8_t> bits = sectors(image, first + le32(&b[88]) + 1, 1);
    EXPECT_EQ(bits[0], 0xFF);
    std::string view = sparse_view(image, first, count);
    std::string out;
    EXPECT_EQ(fsck(view, true, &out), 0) << out;
    ::unlink(view.c_str());
}

// The OEM parameters of the boot region begin with the flash-parameters record: its GUID,
// then the erase-block size (half a boundary unit of 128 sectors on a 2 GiB card).
TEST_F(SdFormat, TheExfatBootRegionCarriesTheFlashParametersRecord) {
    FSYS_REQUIRE_TOOLS("fsck.exfat");
    card(4194304);
    g_fsysNandFormatOverride = 0x040;
    int32_t r = Fsys_Format("/dev/mmca", nullptr, 0, nullptr, nullptr, nullptr);
    g_fsysNandFormatOverride = 0;
    ASSERT_EQ(r, 0);
    std::vector<uint8_t> mbr = sectors(image, 0, 1);
    uint32_t first = le32(&mbr[446 + 8]);
    const uint8_t guid[16] = {0x46, 0x7E, 0x0C, 0x0A, 0x99, 0x33, 0x21, 0x40,
                              0x90, 0xC8, 0xFA, 0x6D, 0x38, 0x9C, 0x4B, 0xA2};
    for (uint32_t region : {0u, 12u}) {
        std::vector<uint8_t> oem = sectors(image, first + region + 9, 1);
        EXPECT_EQ(std::memcmp(oem.data(), guid, 16), 0) << region;
        EXPECT_EQ(le32(&oem[16]), 64u * 512) << region;
    }
    std::string view = sparse_view(image, first, le32(&mbr[446 + 12]));
    std::string out;
    EXPECT_EQ(fsck(view, true, &out), 0) << out;
    ::unlink(view.c_str());
}

// A 4 MiB card whose erase block is the whole card: the camera's one region reaches the
// medium's end, so it needs no whole erase block and the card formats.
TEST_F(SdFormat, ACardNoLargerThanItsEraseBlockFormatsToItsEnd) {
    FSYS_REQUIRE_TOOLS("fsck.fat");
    card(8192);
    ASSERT_EQ(Fsys_Format("/dev/mmca", nullptr, 0, nullptr, nullptr, nullptr), 0);
    FatLayout l = read_layout(image);
    EXPECT_EQ(l.fs_type, "FAT12   ");
    EXPECT_EQ(uint64_t(l.first) + l.count, 8192u);
    EXPECT_EQ(l.cluster2 % 16, 0u) << "cluster 2 on the boundary unit of a card this small";
    std::string view = volume_view(image, l.first, l.count, 64);
    std::string out;
    EXPECT_EQ(fsck(view, false, &out), 0) << out;
}

// An exFAT volume with a work buffer of 11 sectors: refused before anything is written, the
// card's old volume left as it was.
TEST_F(SdFormat, AnExfatFormatWithTooSmallAWorkBufferFailsBeforeWriting) {
    card(4194304);
    uint64_t writes = sim::cardslot_counters(CardKind::Sd).write_calls;
    uint32_t saved[FSYS_DRIVES];
    for (int i = 0; i < FSYS_DRIVES; ++i) {
        saved[i] = g_fsys.drives[i].work_len;
        g_fsys.drives[i].work_len = 11 * 512;
    }
    g_fsysNandFormatOverride = 0x040;
    int32_t r = Fsys_Format("/dev/mmca", nullptr, 0, nullptr, nullptr, nullptr);
    g_fsysNandFormatOverride = 0;
    for (int i = 0; i < FSYS_DRIVES; ++i) g_fsys.drives[i].work_len = saved[i];
    EXPECT_EQ(r, FSYS_ERR_DEVICE);
    EXPECT_EQ(sim::cardslot_counters(CardKind::Sd).write_calls, writes);
}

// Asked for a cluster size a FAT boot sector cannot hold, for FAT16 on a card too large for
// it, or for one-sector FAT32 clusters on a 2 TiB card, the format refuses before it writes
// anything.
TEST_F(SdFormat, AFatLayoutNoReaderAcceptsIsRefusedUnwritten) {
    struct Row {
        uint64_t sectors;
        uint32_t flags;
    };
    for (const Row& row : {Row{2097152, 0x920}, Row{134217728, 0x930}, Row{16777216, 0x120}, Row{2097152, 0xF10},
                          Row{4294967295u, 0x130}}) {
        SCOPED_TRACE(row.flags);
        card(row.sectors);
        uint64_t writes = sim::cardslot_counters(CardKind::Sd).write_calls;
        g_fsysNandFormatOverride = row.flags;
        int32_t r = Fsys_Format("/dev/mmca", nullptr, 0, nullptr, nullptr, nullptr);
        g_fsysNandFormatOverride = 0;
        EXPECT_EQ(r, FSYS_ERR_DEVICE);
        EXPECT_EQ(sim::cardslot_counters(CardKind::Sd).write_calls, writes);
    }
}

// At the lower band edge the size table alone gives a FAT12 with 4,085 clusters or more.
void expect_fat16_volume(const std::string& image) {
    FatLayout l = read_layout(image);
    EXPECT_EQ(l.fs_type, "FAT16   ");
    EXPECT_GE(l.clusters, 4085u);
    std::string view = volume_view(image, l.first, l.count, 2048);
    std::string out;
    EXPECT_EQ(fsck(view, false, &out), 0) << out;
}

TEST_F(SdFormat, At131072SectorsTheTypeFollowsTheClusterCount) {
    FSYS_REQUIRE_TOOLS("fsck.fat");
    card(131072);
    ASSERT_EQ(Fsys_Format("/dev/mmca", nullptr, 0, nullptr, nullptr, nullptr), 0);
    expect_fat16_volume(image);
}

TEST_F(SdFormat, At130816SectorsTheTypeFollowsTheClusterCount) {
    FSYS_REQUIRE_TOOLS("fsck.fat");
    card(130816);
    ASSERT_EQ(Fsys_Format("/dev/mmca", nullptr, 0, nullptr, nullptr, nullptr), 0);
    expect_fat16_volume(image);
}

TEST_F(SdFormat, JustAbove4GiBTheFat32VolumeKeepsEnoughClusters) {
    FSYS_REQUIRE_TOOLS("fsck.fat");
    card(4194305);
    ASSERT_EQ(Fsys_Format("/dev/mmca", nullptr, 0, nullptr, nullptr, nullptr), 0);
    FatLayout l = read_layout(image);
    EXPECT_EQ(l.fs_type, "FAT32   ");
    EXPECT_GE(l.clusters, 65525u);
    std::string view = volume_view(image, l.first, l.count, 16384);
    std::string out;
    EXPECT_EQ(fsck(view, false, &out), 0) << out;
}

TEST_F(SdFormat, AWriteProtectedCardIsRefusedAndUntouched) {
    card(524288, true);
    EXPECT_EQ(Fsys_Format("/dev/mmca", nullptr, 0, nullptr, nullptr, nullptr), FSYS_ERR_WRITE_PROTECT);
    EXPECT_EQ(sim::cardslot_counters(CardKind::Sd).write_calls, 0u);
}

void count_progress(int32_t kind, int32_t percent, void* user) {
    auto* seen = static_cast<std::vector<std::pair<int, int>>*>(user);
    seen->push_back({kind, percent});
}

TEST_F(SdFormat, FullFormatReportsFillProgressThenTheEnd) {
    card(65536);
    std::vector<std::pair<int, int>> seen;
    ASSERT_EQ(Fsys_Format("/dev/mmca", nullptr, 1, nullptr, count_progress, &seen), 0);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), std::make_pair(1, 0));
    EXPECT_EQ(seen.back(), std::make_pair(1, 100));
    bool fill = false;
    for (auto& s : seen) {
        EXPECT_NE(s.first, 0) << "a full format reports no stage-0 progress";
        if (s.first == 1 && s.second > 0 && s.second < 100) fill = true;
    }
    EXPECT_TRUE(fill);
}

TEST(VxFormat, TheCardFormatsItselfAndMounts) {
    FSYS_REQUIRE_TOOLS("fsck.fat", "mkfs.fat");
    machine("fsys-vxformat");
    std::string image = blank_image("vx.img", 262144);
    insert(CardKind::Vx, "vx.img");
    init_fsys();
    ASSERT_EQ(Fsys_Format("/dev/vx", nullptr, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(sim::cardslot_counters(CardKind::Vx).formats, 1u);
    char letter = mount("/dev/vx");
    ASSERT_EQ(write_file(std::string(1, letter) + ":\\A.TXT", pattern(1000, 1)), 0);
    ASSERT_EQ(Fsys_Unmount(letter, 0), 0);
    FatLayout l = read_layout(image);
    std::string view = volume_view(image, l.first, l.count, 4096);
    std::string out;
    EXPECT_EQ(fsck(view, false, &out), 0) << out;
}

// ---- the generic writer, at unit level (no device row of this camera reaches it) ----------------

TEST(FatGeometry, TableEdgesAndEntries) {
    FsysPartition p{};
    fsys_FatGeometry(0, 4194048, &p);
    EXPECT_EQ(p.fat_type, 32);
    EXPECT_EQ(p.spc, 32u);
    fsys_FatGeometry(0, 4194047, &p);
    EXPECT_EQ(p.fat_type, 16);
    EXPECT_EQ(p.spc, 64u);
    uint8_t e[16];
    FsysPartition at63{16, 32, 100, 63, 200000};
    fsys_MakePartitionEntry(0, &at63, e);
    EXPECT_EQ(e[1], 0x01);
    EXPECT_EQ(e[2], 0x01);
    EXPECT_EQ(e[3], 0x00);
    EXPECT_EQ(e[4], 0x04);
    FsysPartition big{16, 64, 100, 63, 0x2000000};
    fsys_MakePartitionEntry(0, &big, e);
    EXPECT_EQ(e[4], 0x0E);
}

// A drive whose sectors live in memory.
struct RamCard {
    std::vector<uint8_t> bytes;
    static int32_t write(FsysDrive* d, const void* data, uint32_t sector, uint32_t count) {
        RamCard* c = static_cast<RamCard*>(d->progress_user);
        if ((uint64_t(sector) + count) * 512 > c->bytes.size()) return FSYS_ERR_WRITE;
        std::memcpy(c->bytes.data() + uint64_t(sector) * 512, data, size_t(count) * 512);
        return 0;
    }
    static void progress(int32_t, int32_t, void*) {}
};

TEST(FatWriter, FormatMediaLaysOutAVolumeFsckAccepts) {
    FSYS_REQUIRE_TOOLS("fsck.fat");
    machine("fsys-fatwriter");
    for (uint32_t total : {20000u, 200000u, 4300000u}) {
        RamCard card;
        card.bytes.assign(size_t(std::min<uint32_t>(total, 70000)) * 512 + 4 * 1024 * 1024, 0);
        static FsysDrive drive;
        static uint8_t work[65536];
        std::memset(static_cast<void*>(&drive), 0, sizeof drive);
        drive.work = work;
        drive.work_len = sizeof work;
        drive.h_write = RamCard::write;
        drive.progress = RamCard::progress;
        drive.progress_user = &card;
        FsysDeviceStatus st{};
        st.first_sector = 63;
        st.total_sectors = total;
        FsysPartition p{};
        fsys_FatGeometry(63, total - 63 - 128, &p);
        // Only the system area is written: keep the RAM to what the layout touches.
        uint64_t need = (uint64_t(63) + fsys_SystemAreaSize(&p, 1) + 64) * 512;
        if (card.bytes.size() < need) card.bytes.resize(need);
        ASSERT_EQ(fsys_FormatMedia(&drive, &st, nullptr, 0, 0), 0) << total;
        std::string path = media("writer.img");
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        size_t head = std::min(card.bytes.size() - 63 * 512, size_t(need - 63 * 512));
        ASSERT_EQ(::pwrite(fd, card.bytes.data() + 63 * 512, head, 0), ssize_t(head));
        ASSERT_EQ(::ftruncate(fd, off_t(uint64_t(p.size) * 512)), 0);
        ::close(fd);
        std::string out;
        EXPECT_EQ(fsck(path, false, &out), 0) << total << "\n" << out;
        EXPECT_EQ(card.bytes[446 + 4], p.fat_type == 12 ? 0x01 : p.fat_type == 16 ? 0x04 : 0x0C);
    }
}

}  // namespace

}  // namespace format_test
