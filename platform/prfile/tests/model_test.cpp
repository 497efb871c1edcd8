// Model test: seeded random sequences of operations on small FAT12, FAT16, FAT32 and exFAT
// volumes, checked against an in-memory model after every step and with fsck at intervals;
// on an 8 GiB exFAT volume a file past 4 GiB lives through the middle steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "platform/prfile/tests/pf_test_util.h"

using namespace pftest;

namespace {

struct Case {
    const char* name;
    int fat;   // 0: exFAT
    uint64_t mib;
    int spc;
    const char* cluster = "4K";   // exFAT
    bool big = false;             // exFAT: a file past 4 GiB lives through the middle steps
};

// The big file: 4 GiB + 3 MiB + 17 bytes of zeros (stored as holes of the image file).
constexpr uint64_t kBigSize = (4ull << 30) + (3u << 20) + 17;

void write_big(const char* path) {
    PF_FILE* f = pf_create(path, PF_CREATE_NORMAL);
    ASSERT_NE(f, nullptr) << errnum();
    std::vector<uint8_t> chunk(1 << 20, 0);
    for (uint64_t done = 0; done < kBigSize;) {
        uint32_t n = uint32_t(std::min<uint64_t>(chunk.size(), kBigSize - done));
        ASSERT_EQ(pf_fwrite(chunk.data(), 1, n, f), n) << done << " " << pf_ferror(f);
        done += n;
    }
    ASSERT_EQ(pf_fclose(f), 0);
}

void check_big(const char* path) {
    PF_STAT st;
    ASSERT_EQ(pf_fstat(path, &st), 0) << errnum();
    EXPECT_EQ(st.fstfz, kBigSize);
    PF_FILE* f = pf_fopen(path, "r");
    ASSERT_NE(f, nullptr) << errnum();
    ASSERT_EQ(pf_fseek(f, int64_t(4ull << 30) - 5, PF_SEEK_SET), 0);   // across 4 GiB
    uint8_t b[64];
    memset(b, 0xAA, sizeof b);
    EXPECT_EQ(pf_fread(b, 1, 10, f), 10u);
    EXPECT_EQ(std::count(b, b + 10, 0), 10);
    ASSERT_EQ(pf_fseek(f, -17, PF_SEEK_END), 0);
    uint64_t pos;
    ASSERT_EQ(pf_fgetpos(f, &pos), 0);
    EXPECT_EQ(pos, kBigSize - 17);
    EXPECT_EQ(pf_fread(b, 1, sizeof b, f), 17u);   // short at the end
    ASSERT_EQ(pf_fclose(f), 0);
}

class Model : public ::testing::TestWithParam<Case> {};

TEST_P(Model, RandomOperationsMatchTheModel) {
    const Case& c = GetParam();
    if (c.fat) {
        PF_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
    } else {
        PF_REQUIRE_TOOLS("mkfs.exfat", "fsck.exfat");
    }
    std::string img = c.fat ? make_fat("m.img", c.fat, c.mib, c.spc)
                            : make_exfat("m.img", c.mib, c.cluster);
    ASSERT_FALSE(img.empty());
    Kit kit;
    kit.punch_zeros = c.big;
    ASSERT_TRUE(kit.mount(img));
    std::map<std::string, std::vector<uint8_t>> files;   // name in the root or in D1
    const char* dirs[] = {"A:\\", "A:\\D1\\"};
    ASSERT_EQ(pf_mkdir("A:\\D1"), 0);
    uint32_t x = 2024u + uint32_t(c.fat);
    auto rnd = [&](uint32_t n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x % n;
    };
    for (int step = 0; step < 1500; ++step) {
        if (c.big && step == 700) {   // through the fsck pass of step 999
            ASSERT_NO_FATAL_FAILURE(write_big("A:\\BIG.MP4"));
            ASSERT_NO_FATAL_FAILURE(check_big("A:\\BIG.MP4"));
        }
        if (c.big && step == 1200) {
            ASSERT_NO_FATAL_FAILURE(check_big("A:\\BIG.MP4"));
            ASSERT_EQ(pf_remove("A:\\BIG.MP4"), 0) << errnum();
        }
        char name[32];
        snprintf(name, sizeof name, "%sF%02u.BIN", dirs[rnd(2)], rnd(24));
        std::string p = name;
        bool exists = files.count(p) != 0;
        switch (rnd(6)) {
        case 0:
        case 1: {   // write (create or truncate) or append
            bool append = rnd(2) && exists;
            std::vector<uint8_t> b = pattern_bytes(rnd(3) ? rnd(3000) : rnd(40000), x);
            PF_FILE* f = pf_fopen(name, append ? "a+" : "w+");
            ASSERT_NE(f, nullptr) << step << " " << p << " " << errnum();
            uint32_t put = b.empty() ? 0 : pf_fwrite(b.data(), 1, uint32_t(b.size()), f);
            ASSERT_EQ(pf_fclose(f), 0);
            std::vector<uint8_t>& m = files[p];
            if (!append) m.clear();
            m.insert(m.end(), b.begin(), b.begin() + put);
            if (put < b.size()) {
                EXPECT_EQ(errnum(), PF_ERR_ENOSPC);
            }
            break;
        }
        case 2:   // remove
            EXPECT_EQ(pf_remove(name) == 0 ? 0 : errnum(), exists ? 0 : PF_ERR_ENOENT) << step;
            files.erase(p);
            break;
        case 3: {   // rename within the folder
            char to[16];
            snprintf(to, sizeof to, "F%02u.BIN", rnd(24));
            std::string target = p.substr(0, p.rfind('\\') + 1) + to;
            int32_t rc = pf_rename(name, to) == 0 ? 0 : errnum();
            if (!exists) {
                EXPECT_EQ(rc, PF_ERR_ENOENT);
            } else if (target == p || files.count(target)) {
                EXPECT_TRUE(rc == 0 || rc == PF_ERR_EEXIST);
            } else {
                EXPECT_EQ(rc, 0) << step;
                files[target] = files[p];
                files.erase(p);
            }
            break;
        }
        case 4: {   // read back, with a seek
            if (!exists) break;
            const std::vector<uint8_t>& m = files[p];
            PF_FILE* f = pf_fopen(name, "r");
            ASSERT_NE(f, nullptr);
            uint64_t off = m.empty() ? 0 : rnd(uint32_t(m.size()));
            ASSERT_EQ(pf_fseek(f, int64_t(off), PF_SEEK_SET), 0);
            std::vector<uint8_t> got(m.size() - off + 10);
            uint32_t n = pf_fread(got.data(), 1, uint32_t(got.size()), f);
            EXPECT_EQ(n, m.size() - off);
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, m.begin() + long(off))) << step << " " << p;
            ASSERT_EQ(pf_fclose(f), 0);
            break;
        }
        case 5: {   // the open-file limit, with shared opens
            if (!exists) break;
            PF_FILE* open[MAX_FILE_USR_OPEN];
            for (auto& f : open) ASSERT_NE(f = pf_fopen(name, "r"), nullptr);
            EXPECT_EQ(pf_fopen(name, "r"), nullptr);
            EXPECT_EQ(errnum(), PF_ERR_EMFILE);
            for (auto& f : open) ASSERT_EQ(pf_fclose(f), 0);
            break;
        }
        }
        if (HasFatalFailure()) return;
        if (step % 500 == 499) {
            ASSERT_EQ(kit.unmount(), 0);
            std::string out;
            EXPECT_EQ(fsck(img, c.fat == 0, &out), 0) << "step " << step << "\n" << out;
            ASSERT_TRUE(kit.remount());
        }
    }
    PF_DEV_INF dev;
    ASSERT_EQ(pf_getdev('A', &dev), 0);
    uint32_t counted = dev.ecl;
    ASSERT_TRUE(kit.remount());
    ASSERT_EQ(pf_getdev('A', &dev), 0);
    EXPECT_EQ(counted, dev.ecl);
}

INSTANTIATE_TEST_SUITE_P(Types, Model,
                         ::testing::Values(Case{"FAT12", 12, 1, 1}, Case{"FAT16", 16, 5, 1},
                                           Case{"FAT32", 32, 34, 1}, Case{"exFAT", 0, 8, 0},
                                           Case{"exFATBig", 0, 8192, 0, "128K", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
