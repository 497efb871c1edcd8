// Every changing call leaves a volume that fsck accepts and that mtools reads as the kit
// wrote it: create, write, append, truncate, mkdir, rename, move (files and folders),
// remove, deletedir, divide, chmod and labels, on FAT12, FAT16, FAT32 and exFAT.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/prfile/tests/pf_test_util.h"

using namespace pftest;

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace write_test {

namespace {

struct Model {
    std::map<std::string, std::vector<uint8_t>> files;   // "DCIM\100TEST\A.JPG"
    std::set<std::string> dirs;
};

void mk(Model& m, const std::string& p) {
    ASSERT_EQ(pf_mkdir(("A:\\" + p).c_str()), 0) << p << " errnum " << errnum();
    m.dirs.insert(p);
}

void put(Model& m, const std::string& p, std::vector<uint8_t> bytes) {
    kit_write("A:\\" + p, bytes);
    m.files[p] = std::move(bytes);
}

// The fixed scenario: every namespace operation once, with multi-cluster files and a
// folder that outgrows its first cluster.
void scenario(Model& m, uint32_t cluster) {
    mk(m, "DCIM");
    mk(m, "DCIM\\100TEST");
    mk(m, "MISC");
    mk(m, "TMP");
    mk(m, "TMP\\SUB");
    put(m, "DCIM\\100TEST\\DSC00001.JPG", pattern_bytes(5 * cluster + 77, 11));
    put(m, "DCIM\\100TEST\\DSC00002.JPG", pattern_bytes(300, 12));
    put(m, "DCIM\\100TEST\\EMPTY.DAT", {});
    put(m, "TMP\\SUB\\KEEP.TXT", pattern_bytes(1000, 13));
    put(m, "TMP\\GONE1.TXT", pattern_bytes(cluster * 2, 14));
    put(m, "TMP\\GONE2.TXT", pattern_bytes(10, 15));

    // Contiguous create, three clusters.
    {
        PF_FILE* f = pf_create("A:\\DCIM\\100TEST\\MOV00001.MP4", PF_CREATE_CONTIGUOUS);
        ASSERT_NE(f, nullptr) << errnum();
        std::vector<uint8_t> b = pattern_bytes(3 * cluster, 16);
        ASSERT_EQ(pf_fwrite(b.data(), 1, uint32_t(b.size()), f), b.size());
        ASSERT_EQ(pf_fclose(f), 0);
        m.files["DCIM\\100TEST\\MOV00001.MP4"] = b;
    }
    // Append, then truncate by reopening.
    {
        std::vector<uint8_t> more = pattern_bytes(cluster + 3, 17);
        kit_write("A:\\DCIM\\100TEST\\DSC00002.JPG", more, "a+");
        auto& v = m.files["DCIM\\100TEST\\DSC00002.JPG"];
        v.insert(v.end(), more.begin(), more.end());
        put(m, "DCIM\\100TEST\\DSC00001.JPG", pattern_bytes(cluster / 2 + 1, 18));
    }
    // Many entries: the folder grows past its first cluster.
    mk(m, "MISC\\MANY");
    for (int i = 0; i < 40; ++i) {
        char name[32];
        snprintf(name, sizeof name, "MISC\\MANY\\F%03d.TXT", i);
        put(m, name, pattern_bytes(size_t(i), uint32_t(100 + i)));
    }
    for (int i = 0; i < 40; i += 3) {
        char name[32];
        snprintf(name, sizeof name, "MISC\\MANY\\F%03d.TXT", i);
        ASSERT_EQ(pf_remove((std::string("A:\\") + name).c_str()), 0);
        m.files.erase(name);
    }
    // Rename and moves.
    ASSERT_EQ(pf_rename("A:\\DCIM\\100TEST\\DSC00002.JPG", "dsc00009.jpg"), 0) << errnum();
    m.files["DCIM\\100TEST\\DSC00009.JPG"] = m.files["DCIM\\100TEST\\DSC00002.JPG"];
    m.files.erase("DCIM\\100TEST\\DSC00002.JPG");
    ASSERT_EQ(pf_move("A:\\DCIM\\100TEST\\DSC00009.JPG", "A:\\MISC\\MOVED.JPG"), 0) << errnum();
    m.files["MISC\\MOVED.JPG"] = m.files["DCIM\\100TEST\\DSC00009.JPG"];
    m.files.erase("DCIM\\100TEST\\DSC00009.JPG");
    ASSERT_EQ(pf_move("A:\\TMP\\SUB", "A:\\MISC\\SUB"), 0) << errnum();
    m.dirs.erase("TMP\\SUB");
    m.dirs.insert("MISC\\SUB");
    m.files["MISC\\SUB\\KEEP.TXT"] = m.files["TMP\\SUB\\KEEP.TXT"];
    m.files.erase("TMP\\SUB\\KEEP.TXT");
    // Removals.
    ASSERT_EQ(pf_remove("A:\\DCIM\\100TEST\\EMPTY.DAT"), 0);
    m.files.erase("DCIM\\100TEST\\EMPTY.DAT");
    ASSERT_EQ(pf_deletedir("A:\\TMP"), 0) << errnum();
    m.dirs.erase("TMP");
    m.files.erase("TMP\\GONE1.TXT");
    m.files.erase("TMP\\GONE2.TXT");
    // Divide the movie after its first cluster.
    {
        PF_FDIVIDE d = {"A:\\DCIM\\100TEST\\MOV00001.MP4", 1, "A:\\DCIM\\100TEST\\MOV00001.MP4",
                        "A:\\DCIM\\100TEST\\MOV00002.MP4", cluster - 100};
        ASSERT_EQ(pf_fdivide(&d), 0) << errnum();
        auto whole = m.files["DCIM\\100TEST\\MOV00001.MP4"];
        m.files["DCIM\\100TEST\\MOV00001.MP4"].assign(whole.begin(), whole.begin() + (cluster - 100));
        m.files["DCIM\\100TEST\\MOV00002.MP4"].assign(whole.begin() + cluster, whole.end());
    }
    // Divide a stream of six clusters at its fifth, keeping a cluster and 10 bytes before it:
    // the range between the parts is cut out and its clusters are free again.
    put(m, "DCIM\\100TEST\\CUT00001.MTS", pattern_bytes(5 * cluster + 77, 19));
    {
        PF_FDIVIDE d = {"A:\\DCIM\\100TEST\\CUT00001.MTS", 4, "A:\\DCIM\\100TEST\\CUT00001.MTS",
                        "A:\\DCIM\\100TEST\\CUT00002.MTS", cluster + 10};
        ASSERT_EQ(pf_fdivide(&d), 0) << errnum();
        auto whole = m.files["DCIM\\100TEST\\CUT00001.MTS"];
        m.files["DCIM\\100TEST\\CUT00001.MTS"].assign(whole.begin(), whole.begin() + (cluster + 10));
        m.files["DCIM\\100TEST\\CUT00002.MTS"].assign(whole.begin() + 4 * cluster, whole.end());
    }
    ASSERT_EQ(pf_chmod("A:\\MISC\\MOVED.JPG", ATTR_RDONLY | ATTR_ARCH), 0);
    ASSERT_EQ(pf_setvol('A', "CAMVOL"), 0) << errnum();
}

void expect_kit_view(const Model& m) {
    for (const auto& [p, bytes] : m.files) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(kit_read("A:\\" + p) == bytes);
    }
    for (const auto& d : m.dirs) {
        PF_STAT st;
        ASSERT_EQ(pf_fstat(("A:\\" + d).c_str(), &st), 0) << d;
        EXPECT_TRUE(st.fstat & ATTR_DIR);
    }
}

std::string to_mtools(const std::string& p) {
    std::string s = "X:/" + p;
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

class WriteFat : public ::testing::TestWithParam<std::tuple<int, int, int>> {};

TEST_P(WriteFat, ScenarioPassesFsckAndReadsWithMtools) {
    PF_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mcopy", "mattrib", "mlabel");
    auto [fat, mib, spc] = GetParam();
    std::string img = make_fat("w.img", fat, uint64_t(mib), spc);
    ASSERT_FALSE(img.empty());
    Model m;
    {
        Kit kit;
        ASSERT_TRUE(kit.mount(img));
        scenario(m, 512u * uint32_t(spc));
        if (HasFatalFailure()) return;
        expect_kit_view(m);
        ASSERT_EQ(kit.unmount(), 0);
    }
    std::string out;
    EXPECT_EQ(fsck(img, false, &out), 0) << out;
    std::string env = mtools(img);
    ASSERT_EQ(run(env + "mdir -/ -b x:", &out), 0) << out;
    std::set<std::string> listed, expected;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) listed.insert(line);
    for (const auto& [p, bytes] : m.files) expected.insert(to_mtools(p));
    for (const auto& d : m.dirs) expected.insert(to_mtools(d) + "/");
    EXPECT_EQ(listed, expected);
    std::string host = scratch_dir() + "/out.bin";
    for (const auto& [p, bytes] : m.files) {
        ASSERT_EQ(run(env + "mcopy -o -n '" + to_mtools(p) + "' '" + host + "'", &out), 0) << out;
        EXPECT_TRUE(read_host_file(host) == bytes) << p;
    }
    ASSERT_EQ(run(env + "mattrib x:/MISC/MOVED.JPG", &out), 0);
    EXPECT_NE(out.find("R"), std::string::npos) << out;
    ASSERT_EQ(run(env + "mlabel -s x:", &out), 0);
    EXPECT_NE(out.find("CAMVOL"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Types, WriteFat,
                         ::testing::Values(std::tuple{12, 2, 1}, std::tuple{12, 8, 4},
                                           std::tuple{16, 6, 1}, std::tuple{16, 40, 8},
                                           std::tuple{32, 40, 1}, std::tuple{32, 300, 8}),
                         [](const auto& info) {
                             return "FAT" + std::to_string(std::get<0>(info.param)) + "_spc" +
                                    std::to_string(std::get<2>(info.param));
                         });

class WriteExfat : public ::testing::TestWithParam<std::pair<int, const char*>> {};

TEST_P(WriteExfat, ScenarioPassesFsckAndReadsBack) {
    PF_REQUIRE_TOOLS("mkfs.exfat", "fsck.exfat");
    auto [mib, cluster] = GetParam();
    std::string img = make_exfat("x.img", uint64_t(mib), cluster);
    ASSERT_FALSE(img.empty());
    Model m;
    Kit kit;
    ASSERT_TRUE(kit.mount(img)) << errnum();
    PF_DEV_INF dev;
    ASSERT_EQ(pf_getdev('A', &dev), 0);
    EXPECT_EQ(dev.fsttype, PF_FMT_EXFAT);
    scenario(m, dev.spc * 512);
    if (HasFatalFailure()) return;
    ASSERT_EQ(kit.unmount(), 0);
    std::string out;
    EXPECT_EQ(fsck(img, true, &out), 0) << out;
    ASSERT_TRUE(kit.remount());
    expect_kit_view(m);
    PF_VOLTAB vt;
    ASSERT_EQ(pf_getvol('A', &vt), 0);
    EXPECT_STREQ(vt.v_name, "CAMVOL");
}

INSTANTIATE_TEST_SUITE_P(Clusters, WriteExfat,
                         ::testing::Values(std::pair{16, "4K"}, std::pair{32, "32K"},
                                           std::pair{64, "128K"}, std::pair{128, "1M"}),
                         [](const auto& info) { return std::string("c") + info.param.second; });

}  // namespace

namespace {

// A card that starts refusing writes part-way through a large write: the file keeps the
// bytes written before the failure and no cluster more, so fsck.fat finds its chain as
// long as its size and no cluster lost (fsck.exfat no cluster allocated past it), the
// close that follows succeeds, and the next file reuses the room.
struct FailedWriteCase {
    const char* name;
    int fat;
};

class FailedWrite : public ::testing::TestWithParam<FailedWriteCase> {
protected:
    void SetUp() override {
        if (exfat()) {
            PF_REQUIRE_TOOLS("mkfs.exfat", "fsck.exfat");
        } else {
            PF_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
        }
    }
    bool exfat() const { return GetParam().fat == 0; }
    // A fresh volume of the case's kind; "" when it could not be made.
    std::string image(const char* name) const {
        const int fat = GetParam().fat;
        return fat == 0 ? make_exfat(name, 64, "4K") : make_fat(name, fat, fat == 16 ? 16 : 64, 1);
    }
    // A still written whole: its clusters, its entry, the FAT, then the clean mark last.
    static void shot() {
        PF_FILE* f = pf_create("A:\\SHOT.JPG", PF_CREATE_NORMAL);
        ASSERT_NE(f, nullptr) << errnum();
        const std::vector<uint8_t> bytes = pattern_bytes(20000, 3);
        EXPECT_EQ(pf_fwrite(bytes.data(), 1, uint32_t(bytes.size()), f), bytes.size());
        EXPECT_EQ(pf_fclose(f), 0) << errnum();
    }
    // How many sectors the still writes after a first file, the clean mark's among them.
    void shot_sectors(uint64_t* sectors) const {
        const std::string probe = image("p.img");
        ASSERT_FALSE(probe.empty());
        Kit kit;
        ASSERT_TRUE(kit.mount(probe));
        kit_write("A:\\A.BIN", pattern_bytes(3000, 1));
        const uint64_t before = kit.media().sectors_written;
        shot();
        *sectors = kit.media().sectors_written - before;
        ASSERT_FALSE(kit.vol()->changed) << "the still's call marks the volume clean";
        ASSERT_EQ(kit.unmount(), 0);
    }
    // A fresh volume of the case's kind mounted on `kit`, a first file on it, then a still
    // whose clean mark the card refuses, with every write after it.
    void mount_with_a_refused_clean_mark(Kit& kit, const char* name, std::string* img) const {
        uint64_t sectors = 0;
        ASSERT_NO_FATAL_FAILURE(shot_sectors(&sectors));
        *img = image(name);
        ASSERT_FALSE(img->empty());
        ASSERT_TRUE(kit.mount(*img));
        kit_write("A:\\A.BIN", pattern_bytes(3000, 1));
        kit.media().fail_writes_after = int64_t(kit.media().sectors_written + sectors - 1);
        shot();
        ASSERT_TRUE(kit.vol()->changed) << "the clean mark refused";
    }
};

TEST_P(FailedWrite, TheClustersTakenPastTheWrittenBytesAreGivenBack) {
    const std::string img = image("f.img");
    ASSERT_FALSE(img.empty());
    {
        Kit kit;
        ASSERT_TRUE(kit.mount(img));
        PF_FILE* f = pf_create("A:\\MOVIE.MTS", PF_CREATE_NORMAL);
        ASSERT_NE(f, nullptr) << errnum();
        std::vector<uint8_t> first = pattern_bytes(40000, 1), big = pattern_bytes(4u << 20, 2);
        ASSERT_EQ(pf_fwrite(first.data(), 1, uint32_t(first.size()), f), first.size());
        ASSERT_EQ(pf_fsync(f), 0);
        kit.media().fail_writes_after = int64_t(kit.media().write_calls) + 3;
        uint32_t wrote = pf_fwrite(big.data(), 1, uint32_t(big.size()), f);
        EXPECT_LT(wrote, big.size()) << "the card refused part of the write";
        kit.media().fail_writes_after = -1;
        EXPECT_EQ(pf_fclose(f), 0) << errnum();
        std::vector<uint8_t> kept = kit_read("A:\\MOVIE.MTS");
        ASSERT_EQ(kept.size(), first.size() + wrote);
        EXPECT_TRUE(std::equal(first.begin(), first.end(), kept.begin()));
        // The room the failed write took is free again.
        kit_write("A:\\NEXT.MTS", pattern_bytes(1u << 20, 3));
        ASSERT_EQ(kit.unmount(), 0);
    }
    std::string out;
    EXPECT_EQ(fsck(img, exfat(), &out), 0) << out;
    EXPECT_EQ(out.find("longer than"), std::string::npos) << out;
    EXPECT_EQ(out.find("lost"), std::string::npos) << out;
}

// A card that turns read-only at a write it cannot store (a Vexa Card does, until it is
// mounted again) refuses the mark that says its volume is clean. The calls after it that the
// cache answers whole do not read and write the medium to ask for the mark again: a card
// changed while the camera slept answers nothing until it is mounted again, and each such
// read waited out the card's time-outs. The mark stays for the next mount's check; once the
// card takes a write again, the volume is marked clean as before.
TEST_P(FailedWrite, ACleanMarkTheCardRefusedIsNotAskedForByEveryCallAfter) {
    std::string img;
    {
        Kit kit;
        // The card refuses the clean mark and every write after it.
        ASSERT_NO_FATAL_FAILURE(mount_with_a_refused_clean_mark(kit, "m.img", &img));
        const uint64_t reads = kit.media().read_calls, writes = kit.media().write_calls;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(pf_fopen("A:\\NONE.BIN", "r"), nullptr);
        EXPECT_EQ(kit.media().read_calls - reads, 0u) << "the cache answered every open";
        EXPECT_EQ(kit.media().write_calls - writes, 0u) << "no write asked of a card that refuses them";
        EXPECT_EQ(kit_read("A:\\A.BIN"), pattern_bytes(3000, 1));
        kit.media().fail_writes_after = -1;
        kit_write("A:\\B.BIN", pattern_bytes(3000, 2));
        EXPECT_FALSE(kit.vol()->changed) << "marked clean once the card takes writes again";
        ASSERT_EQ(kit.unmount(), 0);
    }
    std::string out;
    EXPECT_EQ(fsck(img, exfat(), &out), 0) << out;
}

// The unmount does not ask the refused clean mark again either, while nothing waits to be
// written: the card that turned read-only would refuse it, and one pulled and put back while
// the camera slept answers nothing until it is mounted again, so the unmount that follows the
// wake read the boot sector through the card's time-outs. The mark stays on the medium; the
// next mount checks the volume and marks it clean once the card takes writes again.
TEST_P(FailedWrite, TheUnmountAsksNoCleanMarkOfACardThatRefusedIt) {
    std::string img;
    {
        Kit kit;
        ASSERT_NO_FATAL_FAILURE(mount_with_a_refused_clean_mark(kit, "u.img", &img));
        const uint64_t reads = kit.media().read_calls, writes = kit.media().write_calls;
        EXPECT_EQ(pf_sync('A', PF_NINVALIDATE), 0) << errnum();
        ASSERT_EQ(kit.unmount(), 0) << errnum();
        EXPECT_EQ(kit.media().read_calls - reads, 0u) << "nothing read for the mark at the sync and the unmount";
        EXPECT_EQ(kit.media().write_calls - writes, 0u) << "no write asked of a card that refuses them";
        kit.media().fail_writes_after = -1;
        ASSERT_TRUE(kit.remount());
        EXPECT_EQ(kit_read("A:\\A.BIN"), pattern_bytes(3000, 1));
        EXPECT_EQ(kit_read("A:\\SHOT.JPG"), pattern_bytes(20000, 3));
        ASSERT_EQ(kit.unmount(), 0);
    }
    std::string out;
    EXPECT_EQ(fsck(img, exfat(), &out), 0) << out;
}

INSTANTIATE_TEST_SUITE_P(Types, FailedWrite,
                         ::testing::Values(FailedWriteCase{"FAT16", 16}, FailedWriteCase{"FAT32", 32},
                                           FailedWriteCase{"exFAT", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace write_test
