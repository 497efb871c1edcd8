// cardimg round trips files through an image, fails with a message and a non-zero status
// on every error, leaves nothing of a put that fails, stamps new entries with the local date and shows names that reach the
// files they list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>

#include "cmake/test_main.h"
#include "platform/prfile/pf_drivers.h"

namespace {

int run(const std::string& cmd, std::string* out = nullptr) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    std::string s;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) s.append(buf.data(), n);
    int st = pclose(p);
    if (out) *out = s;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A folder of the test's own below $TMPDIR, removed however the test ends.
struct Scratch {
    std::string dir;
    explicit Scratch(const char* name) {
        const char* tmp = getenv("TMPDIR");
        dir = std::string(tmp ? tmp : "/tmp") + "/cardimg-test-" + name + "-" + std::to_string(getpid());
        run("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
    }
    ~Scratch() { run("rm -rf '" + dir + "'"); }
};

TEST(Cardimg, PutGetListRemoveAndErrors) {
    if (run("command -v mkfs.fat || test -x /usr/sbin/mkfs.fat || test -x /sbin/mkfs.fat") != 0)
        GTEST_SKIP() << "mkfs.fat is not installed (scripts/setup.sh)";
    Scratch scratch("basic");
    const std::string& dir = scratch.dir;
    std::string img = dir + "/card.img", c = camera_test_built(CARDIMG_PATH) + " ";
    ASSERT_EQ(run("truncate -s 40M " + img + " && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 -s 1 " + img), 0);
    {
        std::ofstream f(dir + "/in.bin", std::ios::binary);
        for (int i = 0; i < 100000; ++i) f.put(char(i * 7));
    }
    std::string out;
    EXPECT_EQ(run(c + "mkdir " + img + " '\\DCIM'", &out), 0) << out;
    EXPECT_EQ(run(c + "mkdir " + img + " '\\DCIM\\100TEST'", &out), 0) << out;
    EXPECT_EQ(run(c + "put " + img + " " + dir + "/in.bin '\\DCIM\\100TEST\\A.JPG'", &out), 0) << out;
    EXPECT_EQ(run(c + "ls " + img + " /DCIM/100TEST", &out), 0);
    EXPECT_NE(out.find("100000  A.JPG"), std::string::npos) << out;
    EXPECT_EQ(run(c + "get " + img + " '\\DCIM\\100TEST\\A.JPG' " + dir + "/out.bin", &out), 0) << out;
    EXPECT_EQ(run("cmp " + dir + "/in.bin " + dir + "/out.bin"), 0);
    // From a pipe, which cannot be mapped.
    EXPECT_EQ(run("cat " + dir + "/in.bin | " + c + "put " + img + " /dev/stdin '\\PIPED.BIN'", &out), 0) << out;
    EXPECT_EQ(run(c + "get " + img + " '\\PIPED.BIN' " + dir + "/piped.bin && cmp " + dir + "/in.bin " + dir +
                  "/piped.bin", &out), 0) << out;
    // Several files in one run; one that fails fails the run, the others are still copied.
    EXPECT_EQ(run(c + "get " + img + " '\\PIPED.BIN' " + dir + "/p2.bin /DCIM/100TEST/A.JPG " + dir + "/a2.bin && cmp " +
                  dir + "/in.bin " + dir + "/p2.bin && cmp " + dir + "/in.bin " + dir + "/a2.bin", &out), 0) << out;
    EXPECT_NE(run(c + "get " + img + " '\\NONE.JPG' " + dir + "/n3.bin '\\PIPED.BIN' " + dir + "/p3.bin", &out), 0);
    EXPECT_NE(out.find("no such file"), std::string::npos) << out;
    EXPECT_EQ(run("cmp " + dir + "/in.bin " + dir + "/p3.bin"), 0) << "the file after the failing one";
    EXPECT_EQ(run(c + "get " + img + " '\\PIPED.BIN'", &out), 2) << "a path without its file: " << out;
    struct {
        std::string args;
        const char* message;
    } errors[] = {
        {"get " + img + " '\\NONE.JPG' " + dir + "/x", "no such file"},
        {"rm " + img + " '\\DCIM'", "not empty"},
        {"mkdir " + img + " '\\DCIM'", "already exists"},
        {"put " + img + " " + dir + "/missing '\\X.JPG'", "No such file"},
        {"ls " + dir + "/missing.img", "No such file"},
        {"ls " + dir + "/in.bin", "no FAT or exFAT volume"},
        {"frobnicate " + img, "usage"},
    };
    for (const auto& e : errors) {
        EXPECT_NE(run(c + e.args, &out), 0) << e.args;
        EXPECT_NE(out.find(e.message), std::string::npos) << e.args << ": " << out;
    }
    // Asked for, the usage goes to standard output with status 0, as the other tools give it.
    EXPECT_EQ(run(c + "--help >" + dir + "/help.txt", &out), 0);
    EXPECT_EQ(out, "") << "nothing on standard error";
    EXPECT_EQ(run("cat " + dir + "/help.txt", &out), 0);
    EXPECT_NE(out.find("usage: cardimg ls IMAGE"), std::string::npos) << out;
    EXPECT_EQ(run(c + "rm " + img + " '\\DCIM\\100TEST\\A.JPG'", &out), 0) << out;
    EXPECT_EQ(run(c + "rm " + img + " '\\DCIM\\100TEST'", &out), 0) << out;
    if (run("test -x /usr/sbin/fsck.fat || test -x /sbin/fsck.fat") == 0) {
        EXPECT_EQ(run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n " + img, &out), 0) << out;
    }
}

// A put that cannot fit is refused before it writes, one that runs out of space on the way
// (a pipe) removes what it wrote; both leave the card as it was, and a file it would replace
// lends its space to the put.
// A card as the camera formats it holds a partition table with one partition: cardimg opens
// it as it is, and `info` gives the partition's offset, which mtools takes as IMAGE@@OFFSET.
TEST(Cardimg, APartitionedCardOpensAsItIsAndInfoGivesTheOffsetForMtools) {
    if (run("PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat && command -v mdir") != 0)
        GTEST_SKIP() << "mkfs.fat or mtools is not installed (scripts/setup.sh)";
    Scratch scratch("partition");
    const std::string img = scratch.dir + "/card.img", c = camera_test_built(CARDIMG_PATH) + " ";
    {
        // The table's one entry: FAT16 (type 6) from sector 2048 to the end of 32 MiB.
        std::ofstream f(img, std::ios::binary);
        std::string mbr(512, '\0');
        const uint32_t start = 2048, sectors = 65536 - 2048;
        mbr[446 + 4] = 0x06;
        for (int i = 0; i < 4; ++i) {
            mbr[446 + 8 + i] = char(start >> (8 * i));
            mbr[446 + 12 + i] = char(sectors >> (8 * i));
        }
        mbr[510] = char(0x55);
        mbr[511] = char(0xAA);
        f.write(mbr.data(), std::streamsize(mbr.size()));
    }
    std::filesystem::resize_file(img, 32u << 20);
    std::string out;
    ASSERT_EQ(run("PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 16 --offset 2048 " + img, &out), 0) << out;
    EXPECT_EQ(run(c + "put " + img + " " + img + ".none '\\A.TXT'", &out), 1) << "a missing host file: " << out;
    EXPECT_EQ(run("printf hello > " + scratch.dir + "/a.txt && " + c + "put " + img + " " + scratch.dir + "/a.txt '\\A.TXT'",
                  &out),
              0)
        << out;
    ASSERT_EQ(run(c + "info " + img, &out), 0) << out;
    EXPECT_NE(out.find("partition 1 of a partition table\ntype 0x06\noffset 1048576\nsize 32505856\nformat FAT16\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(run("mdir -b -i " + img + "@@1048576 ::/", &out), 0) << out;
    EXPECT_NE(out.find("A.TXT"), std::string::npos) << out;
    EXPECT_EQ(run(c + "info " + img + " extra", &out), 2) << out;
}

TEST(Cardimg, APutThatDoesNotFitLeavesNothing) {
    if (run("command -v mkfs.fat || test -x /usr/sbin/mkfs.fat || test -x /sbin/mkfs.fat") != 0)
        GTEST_SKIP() << "mkfs.fat is not installed (scripts/setup.sh)";
    Scratch scratch("full");
    const std::string& dir = scratch.dir;
    std::string img = dir + "/card.img", c = camera_test_built(CARDIMG_PATH) + " ", out;
    ASSERT_EQ(run("truncate -s 8M " + img + " && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 16 -s 1 " + img +
                  " && head -c 5M /dev/urandom > " + dir + "/half && head -c 2M /dev/urandom > " + dir + "/rest"),
              0);
    EXPECT_EQ(run(c + "put " + img + " " + dir + "/half '\\A.BIN'", &out), 0) << out;
    struct {
        std::string command;
        const char* name;
    } refused[] = {
        {c + "put " + img + " " + dir + "/half '\\B.BIN'", "B.BIN"},
        {"cat " + dir + "/half | " + c + "put " + img + " /dev/stdin '\\C.BIN'", "C.BIN"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(run(r.command, &out), 1) << r.command;
        EXPECT_NE(out.find("no space left"), std::string::npos) << r.command << ": " << out;
        EXPECT_EQ(run(c + "ls " + img, &out), 0) << out;
        EXPECT_EQ(out.find(r.name), std::string::npos) << r.command << ": " << out;
        if (run("test -x /usr/sbin/fsck.fat || test -x /sbin/fsck.fat") == 0) {
            EXPECT_EQ(run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n " + img, &out), 0) << r.command << ": " << out;
        }
    }
    // The clusters of the failed pipe came back: the rest of the card still takes 2 MiB.
    EXPECT_EQ(run(c + "put " + img + " " + dir + "/rest '\\D.BIN'", &out), 0) << out;
    EXPECT_EQ(run(c + "rm " + img + " '\\D.BIN'", &out), 0) << out;
    // Replacing A.BIN by a file of its size fits in A.BIN's own clusters.
    EXPECT_EQ(run(c + "put " + img + " " + dir + "/rest '\\A.BIN' && " + c + "put " + img + " " + dir +
                  "/half '\\A.BIN'", &out), 0) << out;
    EXPECT_EQ(run(c + "get " + img + " '\\A.BIN' " + dir + "/got && cmp " + dir + "/half " + dir + "/got", &out), 0)
        << out;
    if (run("test -x /usr/sbin/fsck.fat || test -x /sbin/fsck.fat") == 0) {
        EXPECT_EQ(run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n " + img, &out), 0) << out;
    }
}

// A put writes every byte, whatever the file's size against the pieces it is copied in (a
// buffer of 64 KiB, the source's windows of 16 MiB, mapped ahead of the writes) and the card's
// clusters (4 KiB, 32 KiB): mtools read back what was put, from a file and from a pipe, and the
// card stays consistent.
TEST(Cardimg, APutWritesEveryByteWhateverTheSizeAgainstItsPieces) {
    if (run("PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat && command -v mcopy") != 0)
        GTEST_SKIP() << "mkfs.fat or mtools is not installed (scripts/setup.sh)";
    Scratch scratch("pieces");
    const std::string& dir = scratch.dir;
    const std::string img = dir + "/card.img", c = camera_test_built(CARDIMG_PATH) + " ";
    const std::string mtools = "MTOOLS_SKIP_CHECK=1 ";
    // The cards sparse, large enough for FAT32's least count of clusters (which mtools go by).
    const struct {
        const char* clusters;  // sectors a cluster, for mkfs.fat
        const char* card;      // the image's size
        uint64_t size;
    } rows[] = {
        {"8", "300M", 0},
        {"8", "300M", 1},
        {"8", "300M", 4095},
        {"8", "300M", 65535},
        {"8", "300M", 65536},
        {"8", "300M", 65537},
        {"8", "300M", (16u << 20) + 4097},
        {"8", "300M", (80u << 20) + 1},  // windows mapped ahead while others are written
        {"64", "2100M", (16u << 20) - 1},
        {"64", "2100M", (32u << 20) + 32769},
    };
    std::string out;
    for (const auto& r : rows) {
        const std::string what = std::to_string(r.size) + " bytes, clusters of " + r.clusters + " sectors";
        ASSERT_EQ(run("rm -f " + img + " && truncate -s " + r.card + " " + img + " && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 -s " +
                      r.clusters + " " + img + " && head -c " + std::to_string(r.size) + " /dev/urandom > " + dir +
                      "/in.bin", &out),
                  0)
            << out;
        EXPECT_EQ(run(c + "put " + img + " " + dir + "/in.bin '\\IN.BIN'", &out), 0) << what << ": " << out;
        EXPECT_EQ(run("cat " + dir + "/in.bin | " + c + "put " + img + " /dev/stdin '\\PIPED.BIN'", &out), 0)
            << what << ": " << out;
        for (const char* name : {"IN.BIN", "PIPED.BIN"}) {
            EXPECT_EQ(run(mtools + "mcopy -n -i " + img + " ::/" + name + " " + dir + "/out.bin && cmp " + dir +
                          "/in.bin " + dir + "/out.bin", &out),
                      0)
                << name << ", " << what << ": " << out;
        }
        EXPECT_EQ(run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n " + img, &out), 0) << what << ": " << out;
    }
}

uint16_t fat_date(time_t t) {
    struct tm tm;
    localtime_r(&t, &tm);
    return uint16_t((tm.tm_year + 1900 - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
}

TEST(Cardimg, StampsNewFilesWithTheLocalDate) {
    if (run("command -v mkfs.fat || test -x /usr/sbin/mkfs.fat || test -x /sbin/mkfs.fat") != 0)
        GTEST_SKIP() << "mkfs.fat is not installed (scripts/setup.sh)";
    Scratch scratch("stamps");
    const std::string& dir = scratch.dir;
    std::string img = dir + "/card.img", c = camera_test_built(CARDIMG_PATH) + " ", out;
    ASSERT_EQ(run("truncate -s 8M " + img + " && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 16 -s 1 " + img + " && echo x > " + dir + "/x"), 0);
    uint16_t before = fat_date(time(nullptr));
    EXPECT_EQ(run(c + "mkdir " + img + " '\\D'", &out), 0) << out;
    EXPECT_EQ(run(c + "put " + img + " " + dir + "/x '\\D\\X.TXT'", &out), 0) << out;
    uint16_t after = fat_date(time(nullptr));
    {
        PF_MEDIA media;
        ASSERT_TRUE(pf_media_open_file(&media, img.c_str(), true));
        std::unique_ptr<PF_HOST> host(new PF_HOST);
        ASSERT_EQ(pf_host_start(host.get(), nullptr, 0), 0);
        ASSERT_EQ(pf_host_attach(host.get(), 0, &media), 0);
        ASSERT_EQ(pf_host_mount(host.get(), 0), 0);
        for (const char* path : {"A:\\D", "A:\\D\\X.TXT"}) {
            PF_STAT st;
            ASSERT_EQ(pf_fstat(path, &st), 0) << path;
            EXPECT_TRUE(st.stamps.create_date == before || st.stamps.create_date == after) << path;
            EXPECT_TRUE(st.stamps.modify_date == before || st.stamps.modify_date == after) << path;
        }
        pf_host_unmount(host.get(), 0);
        pf_media_close(&media);
    }
}

// Names outside the code set, as mtools writes them in code page 850: the '#' that the
// listing shows for them names other files only.
TEST(Cardimg, StandInsNameNoOtherFile) {
    if (run("command -v mformat && command -v mcopy") != 0)
        GTEST_SKIP() << "mtools is not installed (scripts/setup.sh)";
    Scratch scratch("names");
    const std::string& dir = scratch.dir;
    std::string img = dir + "/card.img", c = camera_test_built(CARDIMG_PATH) + " ", out;
    ASSERT_EQ(run("truncate -s 8M " + img), 0);
    {
        std::ofstream rc(dir + "/mtoolsrc");
        rc << "mtools_skip_check=1\ndefault_codepage=850\ndrive x: file=\"" << img << "\"\n";
    }
    std::string m = "LC_ALL=C.UTF-8 MTOOLSRC=" + dir + "/mtoolsrc ";
    ASSERT_EQ(run(m + "mformat x: && echo old > " + dir + "/old && echo new > " + dir + "/new", &out), 0) << out;
    for (const char* name : {"caf\xC3\xA9.txt", "\xC3\xBC.txt", "\xD0\x9F\xD1\x80\xD0\xB8.txt"})
        ASSERT_EQ(run(m + "mcopy " + dir + "/old 'x:/" + name + "'", &out), 0) << out;
    EXPECT_EQ(run(c + "ls " + img, &out), 0) << out;
    EXPECT_NE(out.find(" caf#.txt\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" #.txt\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" ___.TXT\n"), std::string::npos) << out;   // the alias that names it
    EXPECT_EQ(run(c + "put " + img + " " + dir + "/new '\\CAF#.TXT'", &out), 0) << out;
    EXPECT_EQ(run(c + "rm " + img + " '\\#.TXT'", &out), 1) << out;
    EXPECT_NE(out.find("no such file"), std::string::npos) << out;
    EXPECT_EQ(run(c + "put " + img + " " + dir + "/new '\\M\xC3\xBCller.txt'", &out), 1) << out;
    EXPECT_NE(out.find("invalid path or name"), std::string::npos) << out;
    EXPECT_EQ(run(c + "get " + img + " '\\___.TXT' " + dir + "/got && cmp " + dir + "/old " + dir + "/got", &out), 0) << out;
    for (const char* name : {"caf\xC3\xA9.txt", "\xC3\xBC.txt"}) {
        ASSERT_EQ(run(m + "mtype 'x:/" + name + "'", &out), 0) << out;
        EXPECT_EQ(out, "old\n") << name;
    }
    ASSERT_EQ(run(m + "mtype x:/CAF#.TXT", &out), 0) << out;
    EXPECT_EQ(out, "new\n");
}

}  // namespace

// find lists every file below a folder (the whole card without one) with its size and its
// time stamp as the card keeps it, the time mtools reads too; a missing path is refused.
TEST(Cardimg, FindListsEveryFileBelowAFolderWithItsSizeAndTime) {
    if (run("PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat && command -v mmd && command -v mcopy && command -v mdir") != 0)
        GTEST_SKIP() << "mkfs.fat or mtools is not installed (scripts/setup.sh)";
    Scratch s("find");
    const std::string& dir = s.dir;
    const std::string img = dir + "/card.img";
    std::string c = camera_test_built(CARDIMG_PATH) + " ", out;
    ASSERT_EQ(run("truncate -s 64M " + img + " && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 " + img), 0);
    ASSERT_EQ(run("head -c 5000 /dev/zero > " + dir + "/a && head -c 12 /dev/zero > " + dir + "/b && touch -d '2024-02-29 13:14:16' " +
                  dir + "/a " + dir + "/b"), 0);
    ASSERT_EQ(run("mmd -i " + img + " ::/DCIM ::/DCIM/100VXDCF ::/DCIM/101VXDCF ::/MP_ROOT && mcopy -m -i " + img + " " + dir +
                  "/a ::/DCIM/100VXDCF/DSC00001.JPG && mcopy -m -i " + img + " " + dir + "/b ::/DCIM/101VXDCF/DSC00002.JPG && mcopy -m -i " +
                  img + " " + dir + "/b ::/MP_ROOT/MAH00001.MP4", &out), 0) << out;
    struct Case {
        const char* path;
        int status;
        const char* printed;
    };
    const Case cases[] = {
        {"", 0,
         "12 2024-02-29 13:14:16 \\MP_ROOT\\MAH00001.MP4\n"
         "5000 2024-02-29 13:14:16 \\DCIM\\100VXDCF\\DSC00001.JPG\n"
         "12 2024-02-29 13:14:16 \\DCIM\\101VXDCF\\DSC00002.JPG\n"},
        {"'\\DCIM'", 0,
         "5000 2024-02-29 13:14:16 \\DCIM\\100VXDCF\\DSC00001.JPG\n"
         "12 2024-02-29 13:14:16 \\DCIM\\101VXDCF\\DSC00002.JPG\n"},
        {"/DCIM/100VXDCF/DSC00001.JPG", 0, "5000 2024-02-29 13:14:16 \\DCIM\\100VXDCF\\DSC00001.JPG\n"},
        {"/AVCHD", 1, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        EXPECT_EQ(run(c + "find " + img + " " + k.path, &out), k.status) << out;
        if (k.printed) {
            // Folder by folder in the card's order, each folder's files before its folders':
            // every line is there, and nothing else.
            EXPECT_EQ(out.size(), std::strlen(k.printed)) << out;
            for (const char* line = k.printed; *line;) {
                const char* end = std::strchr(line, '\n');
                EXPECT_NE(out.find(std::string(line, end + 1)), std::string::npos) << out;
                line = end + 1;
            }
        } else {
            EXPECT_NE(out.find("cardimg find: \\AVCHD:"), std::string::npos) << out;
        }
    }
}
