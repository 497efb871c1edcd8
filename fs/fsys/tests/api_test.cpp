// The Fsys API end to end on the simulated slots: start-up, mounts of both card kinds,
// file and directory operations with their result codes, and the call and error logs.
#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include "fs/fsys/fsys_dep.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "fs/mediamount/mediamount.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

using namespace fsystest;
using sim::CardKind;

namespace {

// A VX card with a FAT16 image from mkfs.fat and an SD card with an exFAT one.
class FsysApi : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mkfs.exfat", "fsck.exfat", "mtype");
        machine("fsys-api");
        vx_image = fat_image("vx.img", 16, 64);
        sd_image = exfat_image("sd.img", 64);
        insert(CardKind::Vx, "vx.img");
        insert(CardKind::Sd, "sd.img");
        init_fsys();
    }
    std::string vx_image, sd_image;
};

TEST(FsysStartup, OperationsBeforeInitAnswerNotInitialisedAndLogNothing) {
    machine("fsys-before-init");
    FsysFileHandle h = 0;
    FsysDriveInfo info{};
    FsysStat st{};
    char buf[8];
    EXPECT_EQ(Fsys_Mount("/dev/vx", 0, nullptr, nullptr), FSYS_ERR_NOT_INIT);
    EXPECT_EQ(Fsys_Unmount('A', 0), FSYS_ERR_NOT_INIT);
    EXPECT_EQ(Fsys_Open("A:\\X.TXT", &h, 1), FSYS_ERR_NOT_INIT);
    EXPECT_EQ(Fsys_Close(1), FSYS_ERR_NOT_INIT);
    EXPECT_EQ(Fsys_Read(1, buf, 1), FSYS_ERR_NOT_INIT);
    EXPECT_EQ(Fsys_Stat("A:\\X.TXT", &st), FSYS_ERR_NOT_INIT);
    EXPECT_EQ(Fsys_GetDriveInfo('A', &info), FSYS_ERR_NOT_INIT);
    EXPECT_EQ(Fsys_Mkdir("A:\\D"), FSYS_ERR_NOT_INIT);
    EXPECT_EQ(Fsys_Chdir("A:\\"), FSYS_ERR_NOT_INIT);
    EXPECT_EQ(Fsys_RemainGet(0, 0), FSYS_ERR_NOT_INIT);
    EXPECT_EQ(Fsys_GetMountDrives(), 0u);
    EXPECT_EQ(Fsys_GetDriveLetter("/dev/vx"), 0);
    // The log areas exist (the first Fsys call starts them) but hold no record.
    MediaMountLog_Init();
    EXPECT_TRUE(area_records(MML_AREA_FSYSLOG).empty());
    EXPECT_TRUE(area_records(MML_AREA_FSYSCALLLOG).empty());
}

// Each machine of the process starts Fsys afresh: a case that follows another in the same
// process starts its own machine and its own Fsys, and mounts its own card.
TEST(FsysStartup, ACaseAfterAnotherInTheSameProcessMountsItsOwnCard) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        machine("fsys-kit-" + std::to_string(round));
        std::string image = fat_image("vx.img", 16, 16);
        insert(CardKind::Vx, "vx.img");
        init_fsys();
        ASSERT_EQ(mount("/dev/vx"), 'A');
        std::string mine = "A:\\R" + std::to_string(round) + ".TXT";
        std::string other = "A:\\R" + std::to_string(1 - round) + ".TXT";
        ASSERT_EQ(write_file(mine, pattern(3000, uint32_t(round))), 0);
        EXPECT_EQ(read_file(mine), pattern(3000, uint32_t(round)));
        FsysStat st;
        EXPECT_EQ(Fsys_Stat(other.c_str(), &st), FSYS_ERR_NOT_FOUND);
        ASSERT_EQ(Fsys_Unmount('A', 0), 0);
        std::string out;
        EXPECT_EQ(fsck(image, false, &out), 0) << out;
    }
}

TEST(FsysStartup, SecondInitIsRefusedAndChangesNothing) {
    machine("fsys-init-twice");
    ASSERT_EQ(Fsys_Init(), 0);
    EXPECT_EQ(g_fsysStatus & 1, 1);
    EXPECT_EQ(Fsys_Init(), FSYS_ERR_ALREADY_INIT);
    EXPECT_EQ(g_fsysStatus & 3, 1);
    EXPECT_EQ(Fsys_Chdir("A:\\"), FSYS_ERR_NOT_SUPPORTED);
}

TEST_F(FsysApi, CardsMountAsAAndBAndFilesRoundTripForOtherTools) {
    char a = mount("/dev/vx");
    char b = mount("/dev/mmca");
    EXPECT_EQ(a, 'A');
    EXPECT_EQ(b, 'B');
    EXPECT_EQ(Fsys_GetMountDrives(), 3u);
    EXPECT_EQ(Fsys_GetDriveLetter("/dev/vx"), 'A');
    EXPECT_EQ(Fsys_GetDriveLetter("/dev/mmca"), 'B');
    std::vector<uint8_t> one = pattern(300000, 1), two = pattern(70000, 2);
    ASSERT_EQ(Fsys_Mkdir("A:\\DCIM"), 0);
    ASSERT_EQ(Fsys_Mkdir("a:\\dcim\\100test"), 0);
    ASSERT_EQ(write_file("A:\\DCIM\\100TEST\\DSC00001.JPG", one), 0);
    ASSERT_EQ(write_file("/dev/mmca/NOTE.TXT", two), 0);
    EXPECT_EQ(read_file("a:/dcim/100test/dsc00001.jpg"), one);
    EXPECT_EQ(read_file("B:\\NOTE.TXT"), two);
    FsysStat st{};
    ASSERT_EQ(Fsys_Stat("A:\\DCIM\\100TEST\\DSC00001.JPG", &st), 0);
    EXPECT_EQ(st.size, one.size());
    EXPECT_EQ(Fsys_Unmount('A', 0), 0);
    EXPECT_EQ(Fsys_Unmount('B', 0), 0);
    std::string out;
    EXPECT_EQ(fsck(vx_image, false, &out), 0) << out;
    EXPECT_EQ(fsck(sd_image, true, &out), 0) << out;
    std::string copy = media("copy.jpg");
    ASSERT_EQ(run(mtools(vx_image) + "mcopy -n x:/DCIM/100TEST/DSC00001.JPG " + copy, &out), 0) << out;
    EXPECT_EQ(host_file(copy), one);
}

// The date of new entries comes from the source the program start installs (the camera's
// clock); a source without a time leaves the earliest date, and without a source Fsys reads
// the platform's wall clock.
int32_t fixed_date(PF_SYS_TIME* out) {
    *out = PF_SYS_TIME{2011, 3, 4, 5, 6, 8, 0};
    return 0;
}
int32_t no_date(PF_SYS_TIME*) { return 255; }

TEST_F(FsysApi, NewEntriesCarryTheDateOfTheInstalledSource) {
    mount("/dev/vx");
    struct Case {
        FsysDateSource source;
        const char* path;
    } cases[] = {{fixed_date, "A:\\DATED.TXT"}, {no_date, "A:\\UNDATED.TXT"}, {nullptr, "A:\\WALL.TXT"}};
    for (const Case& c : cases) {
        Fsys_SetDateSource(c.source);
        ASSERT_EQ(write_file(c.path, pattern(100, 3)), 0) << c.path;
    }
    Fsys_SetDateSource(nullptr);
    FsysExtStat st{};
    ASSERT_EQ(Fsys_ExtStat("A:\\DATED.TXT", &st), 0);
    EXPECT_EQ(st.update_date, (2011 - 1980) << 9 | 3 << 5 | 4);
    EXPECT_EQ(st.update_time, 5 << 11 | 6 << 5 | 8 / 2);
    ASSERT_EQ(Fsys_ExtStat("A:\\UNDATED.TXT", &st), 0);
    EXPECT_EQ(st.update_date, 0 << 9 | 1 << 5 | 1) << "the earliest date an entry holds, 1980-01-01";
    EXPECT_EQ(st.update_time, 0);
    ASSERT_EQ(Fsys_ExtStat("A:\\WALL.TXT", &st), 0);
    time_t now = static_cast<time_t>(sys::realtime_ns() / 1000000000);
    tm parts{};
    gmtime_r(&now, &parts);
    EXPECT_EQ(st.update_date >> 9, parts.tm_year + 1900 - 1980) << "the wall clock's year";
    EXPECT_EQ(Fsys_Unmount('A', 0), 0);
}

TEST_F(FsysApi, MountedDeviceIsNotMountedOrFormattedTwice) {
    char a = mount("/dev/vx");
    ASSERT_EQ(a, 'A');
    char letter = 'x';
    EXPECT_EQ(Fsys_Mount("/dev/vx", 0, &letter, nullptr), FSYS_ERR_IN_USE);
    EXPECT_EQ(letter, ' ');
    EXPECT_EQ(Fsys_Format("/dev/vx", nullptr, 0, nullptr, nullptr, nullptr), FSYS_ERR_IN_USE);
    EXPECT_EQ(Fsys_DestroyBackup("/dev/vx"), FSYS_ERR_IN_USE);
    EXPECT_EQ(Fsys_GetMountDrives(), 1u);
}

TEST_F(FsysApi, LettersAndVolumesFollowTheTable) {
    char letter = 0;
    ASSERT_EQ(Fsys_Mount("/dev/vx", FSYS_MOUNT_LETTER('C'), &letter, nullptr), 0);
    EXPECT_EQ(letter, 'C');
    // A requested letter in lower case counts as no request.
    ASSERT_EQ(Fsys_Mount("/dev/mmca", FSYS_MOUNT_LETTER('c'), &letter, nullptr), 0);
    EXPECT_EQ(letter, 'A');
    ASSERT_EQ(Fsys_Unmount('a', 0), 0);
    EXPECT_EQ(Fsys_Mount("/dev/mmca", FSYS_MOUNT_LETTER('C'), &letter, nullptr), FSYS_ERR_IN_USE);
    FsysDriveInfo info{};
    EXPECT_EQ(Fsys_GetDriveInfo('c', &info), 0);
    EXPECT_EQ(info.type, 0x8000);
    EXPECT_EQ(Fsys_GetDriveInfo('1', &info), FSYS_ERR_DRIVE);
    EXPECT_EQ(Fsys_GetDriveInfo('D', &info), FSYS_ERR_NOT_MOUNTED);
    EXPECT_EQ(Fsys_GetDriveInfo('C', nullptr), FSYS_ERR_PARAM);
    char wd[80];
    EXPECT_EQ(Fsys_Getwd('C', wd), 3);
    EXPECT_STREQ(wd, "C:\\");
}

TEST_F(FsysApi, FileAndPathEdgeCases) {
    ASSERT_EQ(mount("/dev/vx"), 'A');
    ASSERT_EQ(write_file("A:\\HAVE.TXT", pattern(1000, 3)), 0);
    FsysFileHandle h = 0;
    struct Case {
        const char* path;
        uint32_t flags;
        int32_t expect;
    };
    const Case cases[] = {
        {"A:\\NONE.TXT", 1, FSYS_ERR_NOT_FOUND},     {"A:\\HAVE.TXT", 0, 0},
        {"A:\\NEW.TXT", 0x06, 0},                    {"A:\\HAVE.TXT", 0x06, 0},
        {"A:\\NONE.TXT", 0x0A, FSYS_ERR_NOT_FOUND},  {"A:\\NONE.TXT", 0x12, FSYS_ERR_NOT_FOUND},
        {"A:\\*.TXT", 1, FSYS_ERR_PATH},             {"A:\\DIR\\", 1, FSYS_ERR_PATH},
        {"1:\\HAVE.TXT", 1, FSYS_ERR_PATH},          {"AB\\HAVE.TXT", 1, FSYS_ERR_PATH},
        {"A:\\TOOLONGNAME.TXT", 1, FSYS_ERR_PATH},   {"A:\\A B.TXT", 1, FSYS_ERR_PATH},
        {"B:\\HAVE.TXT", 1, FSYS_ERR_NOT_MOUNTED},   {"/dev/mmca/HAVE.TXT", 1, FSYS_ERR_PATH},
        {"/dev/vx/HAVE.TXT", 1, 0},                  {"/dev/hard/X", 1, FSYS_ERR_PATH},
    };
    for (const Case& c : cases) {
        int32_t r = Fsys_Open(c.path, &h, c.flags);
        EXPECT_EQ(r, c.expect) << c.path << " flags " << c.flags;
        if (r == 0) {
            EXPECT_EQ(Fsys_Close(h), 0);
        }
    }
    EXPECT_EQ(Fsys_Open(nullptr, &h, 1), FSYS_ERR_PARAM);
    EXPECT_EQ(Fsys_Open("A:\\HAVE.TXT", nullptr, 1), FSYS_ERR_PARAM);

    // Read on a write-only handle; 0-byte write; handles of other drives and numbers.
    ASSERT_EQ(Fsys_Open("A:\\HAVE.TXT", &h, FSYS_OPEN_WRITE), 0);
    char buf[16];
    EXPECT_EQ(Fsys_Read(h, buf, sizeof buf), FSYS_ERR_ACCESS_MODE);
    EXPECT_EQ(Fsys_Write(h, buf, 0), 0);
    EXPECT_EQ(Fsys_Write(h, buf, -1), FSYS_ERR_PARAM);
    EXPECT_EQ(Fsys_Read(h & ~0x1Fu, buf, 1), FSYS_ERR_DRIVE);
    EXPECT_EQ(Fsys_Read((h & ~0x1Fu) | 27, buf, 1), FSYS_ERR_DRIVE);
    EXPECT_EQ(Fsys_Read(h + 32, buf, 1), FSYS_ERR_BAD_HANDLE);
    EXPECT_EQ(Fsys_Unmount('A', 0), FSYS_ERR_FILES_OPEN);
    EXPECT_EQ(Fsys_Unmount('A', 4), FSYS_ERR_PARAM);
    EXPECT_EQ(Fsys_Unmount('A', 2), 0);
    EXPECT_EQ(Fsys_GetMountDrives(), 1u);
    EXPECT_EQ(Fsys_Unmount('A', 1), 0);
    EXPECT_EQ(Fsys_Close(h), FSYS_ERR_NOT_MOUNTED);
    ASSERT_EQ(mount("/dev/vx"), 'A');
    EXPECT_EQ(Fsys_Close(h), FSYS_ERR_BAD_HANDLE);

    // Seek: negative goes to 0; past the end refuses.
    ASSERT_EQ(Fsys_Open("A:\\HAVE.TXT", &h, FSYS_OPEN_READ), 0);
    int64_t pos = -1;
    EXPECT_EQ(Fsys_Seek(h, 10, 0, &pos), 0);
    EXPECT_EQ(pos, 10);
    EXPECT_EQ(Fsys_Seek(h, -50, 0, &pos), 0);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(Fsys_Seek(h, 5000, 0, &pos), FSYS_ERR_SEEK);
    EXPECT_EQ(Fsys_Seek(h, 0, 3, &pos), FSYS_ERR_PARAM);
    EXPECT_EQ(Fsys_Close(h), 0);

    // Nine files: the ninth is refused and the eight stay open.
    FsysFileHandle open[8];
    for (int i = 0; i < 8; ++i) ASSERT_EQ(Fsys_Open("A:\\HAVE.TXT", &open[i], 1), 0) << i;
    EXPECT_EQ(Fsys_Open("A:\\HAVE.TXT", &h, 1), FSYS_ERR_NO_FILE);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Fsys_Close(open[i]), 0);

    // Directories.
    EXPECT_EQ(Fsys_Mkdir("A:\\D23456789\\X"), FSYS_ERR_PATH);
    EXPECT_EQ(Fsys_Mkdir("A:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\H"), FSYS_ERR_PATH);
    EXPECT_EQ(Fsys_Chmod("A:\\HAVE.TXT", 0x10), FSYS_ERR_PARAM);
    EXPECT_EQ(Fsys_Move("A:\\HAVE.TXT", "B:\\HAVE.TXT"), FSYS_ERR_PATH);
    EXPECT_EQ(Fsys_Rmdir("A:\\"), FSYS_ERR_PATH);
    ASSERT_EQ(Fsys_Mkdir("A:\\SUB"), 0);
    EXPECT_EQ(Fsys_Mkdir("A:\\SUB"), FSYS_ERR_EXISTS);
    ASSERT_EQ(Fsys_Move("A:\\HAVE.TXT", "A:\\SUB\\HAVE.TXT"), 0);
    ASSERT_EQ(Fsys_Rename("A:\\SUB\\HAVE.TXT", "KEPT.TXT"), 0);
    FsysFind find;
    EXPECT_EQ(Fsys_FindFirst("A:\\SUB\\*.*", 0, &find), 0);
    EXPECT_STREQ(find.name, "KEPT.TXT");
    EXPECT_EQ(Fsys_FindNext(&find), 2);
    EXPECT_EQ(Fsys_Rmdir("A:\\SUB"), FSYS_ERR_DENIED);
    EXPECT_EQ(Fsys_RmdirRecursive("A:\\SUB"), 0);
    ASSERT_EQ(Fsys_Mkdir("A:\\EMPTY"), 0);
    EXPECT_EQ(Fsys_FindFirst("A:\\EMPTY\\*.JPG", 0, &find), 2);
    EXPECT_EQ(Fsys_Rmdir("A:\\EMPTY"), 0);
}

int32_t remove_every_file(const char*, uint8_t, void*) { return 1; }
int32_t make_directory_bit(const char*, uint8_t, void*) { return 0x10; }

TEST_F(FsysApi, RemoveAllAndChmodAllWalkOnlyWhatTheyMay) {
    ASSERT_EQ(mount("/dev/vx"), 'A');
    ASSERT_EQ(Fsys_Mkdir("A:\\W"), 0);
    ASSERT_EQ(Fsys_Mkdir("A:\\W\\KEEPDIR"), 0);
    for (const char* n : {"A:\\W\\ONE.JPG", "A:\\W\\TWO.JPG", "A:\\W\\RO.JPG"}) ASSERT_EQ(write_file(n, pattern(10, 1)), 0);
    ASSERT_EQ(Fsys_Chmod("A:\\W\\RO.JPG", 0x01), 0);
    EXPECT_EQ(Fsys_RemoveAll("A:\\W\\", 0xFF, remove_every_file, nullptr), 2);
    FsysStat st;
    EXPECT_EQ(Fsys_Stat("A:\\W\\ONE.JPG", &st), FSYS_ERR_NOT_FOUND);
    EXPECT_EQ(Fsys_Stat("A:\\W\\RO.JPG", &st), 0);
    EXPECT_EQ(Fsys_Stat("A:\\W\\KEEPDIR", &st), 0);
    EXPECT_EQ(Fsys_RemoveAll("A:\\W\\*.*", 0, nullptr, nullptr), FSYS_ERR_PARAM);
    // The directory bit of a file never changes; read-only becomes 0.
    EXPECT_EQ(Fsys_ChmodAll("A:\\W\\RO.JPG", 0x3F, make_directory_bit, nullptr), 1);
    ASSERT_EQ(Fsys_Stat("A:\\W\\RO.JPG", &st), 0);
    EXPECT_EQ(st.attr & 0x11, 0);
}

// A file just found is changed, opened and removed through the found entry: on both
// volume kinds, in the root and below it, far into a folder; a search that finds nothing
// answers 2 (not an error), and the missing file's change is refused as not found.
TEST_F(FsysApi, AFileJustFoundIsChangedThroughItsFoundEntry) {
    ASSERT_EQ(mount("/dev/vx"), 'A');
    ASSERT_EQ(mount("/dev/mmca"), 'B');
    for (const char* dir : {"A:\\DCIM", "B:\\DCIM"}) ASSERT_EQ(Fsys_Mkdir(dir), 0);
    for (const char* path : {"A:\\DCIM\\DSC00001.JPG", "A:\\ROOT2.JPG", "A:\\ROOT.TXT", "B:\\DCIM\\DSC00001.JPG",
                             "B:\\ROOT2.JPG"}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(write_file(path, pattern(100, 3)), 0);
        FsysFind find;
        FsysStat st;
        // Searches that see hidden files, and those that do not (then no hidden file).
        struct Change {
            uint8_t search, to;
        };
        for (Change c : {Change{0x3F, 0x03}, Change{0x3F, 0x02}, Change{0x77, 0x03}, Change{0x77, 0x20}, Change{0x00, 0x01},
                         Change{0x21, 0x20}, Change{0x00, 0x20}}) {
            // The second search is answered from the first one's state.
            EXPECT_EQ(Fsys_FindFirst(path, c.search, &find), 0) << int(c.search) << " " << int(c.to);
            EXPECT_EQ(Fsys_FindFirst(path, c.search, &find), 0) << int(c.search) << " " << int(c.to);
            EXPECT_EQ(Fsys_Chmod(path, c.to), 0) << int(c.search) << " " << int(c.to);
            ASSERT_EQ(Fsys_Stat(path, &st), 0);
            EXPECT_EQ(st.attr, c.to);
        }
        ASSERT_EQ(Fsys_FindFirst(path, 0, &find), 0);
        EXPECT_EQ(Fsys_Chmod(path, 0x01), 0);
        ASSERT_EQ(Fsys_Stat(path, &st), 0);
        EXPECT_EQ(st.attr & 0x01, 0x01);
        ASSERT_EQ(Fsys_FindFirst(path, 0, &find), 0);
        EXPECT_EQ(find.attr & 0x01, 0x01);
        EXPECT_EQ(Fsys_Chmod(path, 0x20), 0);
        ASSERT_EQ(Fsys_Stat(path, &st), 0);
        EXPECT_EQ(st.attr & 0x01, 0);
        ASSERT_EQ(Fsys_FindFirst(path, 0, &find), 0);
        FsysFileHandle h = 0;
        ASSERT_EQ(Fsys_Open(path, &h, FSYS_OPEN_READ), 0);
        uint8_t buf[100];
        EXPECT_EQ(Fsys_Read(h, buf, 100), 100);
        EXPECT_EQ(Fsys_Close(h), 0);
        // Rewritten through the found entry (its clusters given back and taken anew), then
        // changed by its path: the entry is the same file still.
        ASSERT_EQ(Fsys_FindFirst(path, 0, &find), 0);
        ASSERT_EQ(write_file(path, pattern(5000, 4)), 0);
        EXPECT_EQ(Fsys_Chmod(path, 0x01), 0);
        EXPECT_EQ(read_file(path), pattern(5000, 4));
        EXPECT_EQ(Fsys_Chmod(path, 0x20), 0);
        ASSERT_EQ(Fsys_FindFirst(path, 0, &find), 0);
        EXPECT_EQ(Fsys_Remove(path), 0);
        EXPECT_EQ(Fsys_Stat(path, &st), FSYS_ERR_NOT_FOUND);
        EXPECT_EQ(Fsys_FindFirst(path, 0x77, &find), 2) << "nothing found";
        EXPECT_EQ(Fsys_Chmod(path, 0x02), FSYS_ERR_NOT_FOUND);
    }
    // Far into a folder: entries past its first cluster, and a folder and its own attribute.
    for (const char* dir : {"A:\\DCIM\\100TEST", "B:\\DCIM\\100TEST"}) {
        ASSERT_EQ(Fsys_Mkdir(dir), 0);
        for (int i = 1; i <= 300; ++i) {
            char path[64];
            std::snprintf(path, sizeof path, "%s\\DSC%05d.JPG", dir, i);
            ASSERT_EQ(write_file(path, pattern(10, uint32_t(i))), 0) << path;
        }
        for (int i : {1, 70, 150, 299}) {
            char path[64];
            std::snprintf(path, sizeof path, "%s\\DSC%05d.JPG", dir, i);
            SCOPED_TRACE(path);
            FsysFind find;
            ASSERT_EQ(Fsys_FindFirst(path, 0x3F, &find), 0);
            EXPECT_EQ(Fsys_Chmod(path, 0x01), 0);
            ASSERT_EQ(Fsys_FindFirst(path, 0x3F, &find), 0);
            EXPECT_EQ(find.attr & 0x01, 0x01);
        }
        FsysFind find;
        ASSERT_EQ(Fsys_FindFirst(dir, 0x10, &find), 0);
        EXPECT_EQ(Fsys_Chmod(dir, 0x01), 0);
        FsysStat st;
        ASSERT_EQ(Fsys_Stat(dir, &st), 0);
        EXPECT_EQ(st.attr & 0x11, 0x11);
        EXPECT_EQ(Fsys_Chmod(dir, 0x00), 0);
    }
    ASSERT_EQ(Fsys_Unmount('A', 0), 0);
    ASSERT_EQ(Fsys_Unmount('B', 0), 0);
    std::string out;
    EXPECT_EQ(fsck(vx_image, false, &out), 0) << out;
    EXPECT_EQ(fsck(sd_image, true, &out), 0) << out;
}

// The same on FAT32, whose root is a cluster chain.
TEST(FsysFat32, AFileJustFoundInTheRootIsChangedThroughItsFoundEntry) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
    machine("fsys-fat32-find");
    std::string image = fat_image("vx32.img", 32, 40);
    // Files another program wrote: a lower-case name and a long one.
    std::string host = media("host.jpg");
    std::ofstream(host) << "0123456789";
    std::string out;
    ASSERT_EQ(run(mtools(image) + "mcopy " + host + " x:/lower.jpg", &out), 0) << out;
    ASSERT_EQ(run(mtools(image) + "mcopy " + host + " x:/LongFileName.jpeg", &out), 0) << out;
    ASSERT_EQ(run(mtools(image) + "mcopy " + host + " x:/MIXed.JPG", &out), 0) << out;
    insert(CardKind::Vx, "vx32.img");
    init_fsys();
    ASSERT_EQ(mount("/dev/vx"), 'A');
    ASSERT_EQ(Fsys_Mkdir("A:\\DCIM"), 0);
    for (const char* path : {"A:\\lower.jpg", "A:\\LOWER.JPG", "A:\\LONGFI~1.JPE", "A:\\MIXED.JPG"}) {
        SCOPED_TRACE(path);
        FsysFind find;
        ASSERT_EQ(Fsys_FindFirst(path, 0x3F, &find), 0);
        EXPECT_EQ(Fsys_Chmod(path, 0x21), 0);
    }
    for (const char* path : {"A:\\ROOT.TXT", "A:\\DCIM\\DSC00001.JPG"}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(write_file(path, pattern(100, 3)), 0);
        FsysFind find;
        ASSERT_EQ(Fsys_FindFirst(path, 0, &find), 0);
        EXPECT_EQ(Fsys_Chmod(path, 0x01), 0);
        FsysStat st;
        ASSERT_EQ(Fsys_Stat(path, &st), 0);
        EXPECT_EQ(st.attr & 0x01, 0x01);
    }
    // A file made in a folder made just before it, then found and changed.
    {
        const char* path = "A:\\AVF_INFO\\PRV00001.BIN";
        FsysFind find;
        EXPECT_NE(Fsys_FindFirst(path, 0x77, &find), 0);
        FsysDevInfo info;
        EXPECT_EQ(Fsys_GetFreeSpace('A', &info), 0);
        ASSERT_EQ(Fsys_Mkdir("A:\\AVF_INFO"), 0);
        FsysFileHandle h = 0;
        ASSERT_EQ(Fsys_Open(path, &h, FSYS_OPEN_READ | FSYS_OPEN_WRITE | FSYS_OPEN_DISP(3)), 0);
        std::vector<uint8_t> table = pattern(300000, 9);
        ASSERT_EQ(Fsys_Write(h, table.data(), int32_t(table.size())), int32_t(table.size()));
        ASSERT_EQ(Fsys_Close(h), 0);
        ASSERT_EQ(Fsys_FindFirst(path, 0x77, &find), 0);
        EXPECT_EQ(Fsys_Chmod(path, 0x02), 0);
        ASSERT_EQ(Fsys_FindFirst(path, 0x77, &find), 0);
        EXPECT_EQ(Fsys_Chmod(path, 0x03), 0);
    }
    ASSERT_EQ(Fsys_Unmount('A', 0), 0);
    EXPECT_EQ(fsck(image, false, &out), 0) << out;
}

TEST_F(FsysApi, LogsCarryTheirRecordLayouts) {
    ASSERT_EQ(mount("/dev/vx"), 'A');
    FsysStat st;
    EXPECT_EQ(Fsys_Stat("A:\\NONE.TXT", &st), FSYS_ERR_NOT_FOUND);
    // FSYSLOG: {5, 0xFF, code, counter, result LE}, mirrored to /dev/blog_fs.
    std::vector<std::vector<uint8_t>> errors = area_records(MML_AREA_FSYSLOG);
    ASSERT_FALSE(errors.empty());
    const std::vector<uint8_t>& last = errors.back();
    ASSERT_EQ(last.size(), 8u);
    EXPECT_EQ(last[0], 5);
    EXPECT_EQ(last[1], 0xFF);
    EXPECT_EQ(last[2], FSYS_C_STAT);
    EXPECT_EQ(last[3], MediaMountLog_GetCount());
    uint32_t value;
    std::memcpy(&value, last.data() + 4, 4);
    EXPECT_EQ(value, uint32_t(FSYS_ERR_NOT_FOUND));
    bool mirrored = false;
    for (const Mirror& m : mirror_records())
        if (m.area == MML_AREA_FSYSLOG && m.data == last) mirrored = true;
    EXPECT_TRUE(mirrored);
    // The mount's two detail records precede it.
    bool detail = false;
    for (const auto& r : errors)
        if (r.size() == 8 && r[2] == FSYS_C_MOUNTDETAIL2 && r[4] == 0 && r[5] == 'A' && r[6] == 0 && r[7] == 0xFF) detail = true;
    EXPECT_TRUE(detail);
    // FSYSCALLLOG: complemented codes on entry and exit with the drive number.
    std::vector<std::vector<uint8_t>> calls = area_records(MML_AREA_FSYSCALLLOG);
    ASSERT_GE(calls.size(), 2u);
    const auto& entry = calls[calls.size() - 2];
    const auto& exit = calls.back();
    EXPECT_EQ(entry[0], uint8_t(~FSYS_C_STAT));
    EXPECT_EQ(entry[1], 1);
    EXPECT_EQ(exit[0], uint8_t(~(FSYS_C_STAT + 0x80)));
}

TEST_F(FsysApi, BootInfoIsValidAfterAMountAndGrecDefersTheKitMount) {
    ASSERT_EQ(mount("/dev/mmca"), 'A');
    FsysDevInfo dev{};
    ASSERT_EQ(Fsys_GetFreeSpace('A', &dev), 0);
    ASSERT_EQ(write_file("A:\\F.TXT", pattern(5000, 1)), 0);
    ASSERT_EQ(Fsys_Unmount('A', 3), 0);
    // Items 225-235 describe the card.
    uint8_t w1[4], owner = 0xEE;
    ASSERT_EQ(fsysDepBackup_Read(226, w1, 4), 4);
    EXPECT_NE(std::memcmp(w1, "\xFF\xFF\xFF\xFF", 4), 0);
    ASSERT_EQ(fsysDepBackup_Read(235, &owner, 1), 1);
    EXPECT_EQ(owner, 19);
    uint64_t reads = sim::cardslot_counters(CardKind::Sd).read_calls;
    char letter = 0;
    ASSERT_EQ(Fsys_Mount("/dev/mmca", FSYS_MOUNT_GREC, &letter, nullptr), 0);
    EXPECT_EQ(sim::cardslot_counters(CardKind::Sd).read_calls, reads) << "a deferred mount reads no sector";
    EXPECT_EQ(Fsys_GetEmptyEntries(letter), 4096);
    EXPECT_EQ(sim::cardslot_counters(CardKind::Sd).read_calls, reads);
    EXPECT_EQ(read_file("A:\\F.TXT"), pattern(5000, 1));
    EXPECT_GT(sim::cardslot_counters(CardKind::Sd).read_calls, reads);
    ASSERT_EQ(Fsys_Unmount(letter, 0), 0);
    // After a normal unmount the stored info is invalid: GREC refuses, a plain mount works.
    EXPECT_EQ(Fsys_Mount("/dev/mmca", FSYS_MOUNT_GREC, &letter, nullptr), FSYS_ERR_NO_BOOTINFO);
    EXPECT_EQ(mount("/dev/mmca"), 'A');
}

TEST_F(FsysApi, DeferredMountOfFat16AnswersTheKitCountOfRootEntries) {
    ASSERT_EQ(mount("/dev/vx"), 'A');
    int32_t before = Fsys_GetEmptyEntries('A');
    EXPECT_EQ(before, 512);
    ASSERT_EQ(Fsys_Unmount('A', 3), 0);
    char letter = 0;
    ASSERT_EQ(Fsys_Mount("/dev/vx", FSYS_MOUNT_GREC, &letter, nullptr), 0);
    // FAT16 stored geometry: the mount resumes and the kit counts.
    EXPECT_EQ(Fsys_GetEmptyEntries(letter), 512);
}

TEST_F(FsysApi, WriteProtectedCardReadsButRefusesChanges) {
    ASSERT_EQ(mount("/dev/vx"), 'A');
    ASSERT_EQ(write_file("A:\\KEEP.TXT", pattern(100, 9)), 0);
    ASSERT_EQ(Fsys_Unmount('A', 0), 0);
    sim::cardslot_set_write_protect(CardKind::Vx, true);
    ASSERT_EQ(mount("/dev/vx"), 'A');
    std::vector<uint8_t> image = host_file(vx_image);
    FsysFileHandle h;
    EXPECT_EQ(Fsys_Open("A:\\KEEP.TXT", &h, FSYS_OPEN_WRITE), FSYS_ERR_WRITE_PROTECT);
    EXPECT_EQ(Fsys_Open("A:\\KEEP.TXT", &h, FSYS_OPEN_READ | FSYS_OPEN_DISP(4)), 0);
    EXPECT_EQ(Fsys_Close(h), 0);
    EXPECT_EQ(Fsys_Mkdir("A:\\NEW"), FSYS_ERR_WRITE_PROTECT);
    EXPECT_EQ(Fsys_SetVolumeLabel('A', "X"), FSYS_ERR_WRITE_PROTECT);
    EXPECT_EQ(read_file("A:\\KEEP.TXT"), pattern(100, 9));
    ASSERT_EQ(Fsys_Unmount('A', 0), 0);
    EXPECT_EQ(host_file(vx_image), image);
}

// The card's status check fails after the kit has mounted the volume: the mount answers
// the failure and takes the kit volume down with it, so that the next mount of the card
// (in the same drive context) finds the kit free and mounts.
TEST_F(FsysApi, AMountWhoseStatusCheckFailsLeavesNoKitVolumeBehind) {
    ASSERT_EQ(mount("/dev/vx"), 'A');
    ASSERT_EQ(write_file("A:\\KEEP.TXT", pattern(100, 7)), 0);
    ASSERT_EQ(Fsys_Unmount('A', 0), 0);
    // A write-protected card asks for its status only in the check after the kit mount.
    sim::cardslot_set_write_protect(CardKind::Vx, true);
    sim::cardslot_card_condition(CardKind::Vx, int32_t(0x4D47FFFF));
    char letter = 'x';
    EXPECT_EQ(Fsys_Mount("/dev/vx", 0, &letter, nullptr), FSYS_ERR_READ);
    EXPECT_EQ(letter, ' ');
    EXPECT_EQ(Fsys_GetMountDrives(), 0u);
    sim::cardslot_card_condition(CardKind::Vx, 0);
    ASSERT_EQ(mount("/dev/vx"), 'A');
    EXPECT_EQ(read_file("A:\\KEEP.TXT"), pattern(100, 7));
    EXPECT_EQ(Fsys_Unmount('A', 0), 0);
}

TEST_F(FsysApi, PulledCardAnswersReadFailureAndUnmountsCleanly) {
    // The clock stands while this thread works, so the idle card is not put to sleep
    // between the steps: pulled while asleep, its wake would fail first and the failed
    // transfer that marks the medium gone would never happen.
    sys::AttachThread attach;
    ASSERT_EQ(mount("/dev/vx"), 'A');
    ASSERT_EQ(write_file("A:\\OLD.TXT", pattern(4096, 4)), 0);
    FsysFileHandle h;
    ASSERT_EQ(Fsys_Open("A:\\NEW.TXT", &h, 0x06), 0);
    sim::cardslot_remove(CardKind::Vx);
    std::vector<uint8_t> data = pattern(200000, 5);
    EXPECT_LT(Fsys_WriteAndFlush(h, data.data(), int32_t(data.size())), 0);
    EXPECT_EQ(Fsys_Unmount('A', 1), 0);
    std::string out;
    EXPECT_EQ(fsck(vx_image, false, &out), 0) << out;
    std::string copy = media("old.txt");
    ASSERT_EQ(run(mtools(vx_image) + "mcopy -n x:/OLD.TXT " + copy, &out), 0) << out;
    EXPECT_EQ(host_file(copy), pattern(4096, 4));
}

}  // namespace

namespace {

// A FAT32 card: a write marks the FSInfo free count and next-free hint unknown while the
// volume is in use (a file written and not yet closed: the mark a mount checks the volume
// by); the close, and a clean unmount (by either type), leave both as the FAT has them, so
// fsck and the next mount find a sound summary.
TEST(FsysFsinfo, ACleanUnmountLeavesTheFreeCountAndHintInFsinfo) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
    machine("fsys-fsinfo");
    for (int32_t type : {0, 1}) {
        std::string image = fat_image("fat32.img", 32, 64);
        insert(CardKind::Sd, "fat32.img");
        if (type == 0) init_fsys();
        ASSERT_EQ(mount("/dev/mmca"), 'A');
        ASSERT_EQ(Fsys_Mkdir("A:\\DCIM"), 0);
        FsysFileHandle h = 0;
        ASSERT_EQ(Fsys_Open("A:\\DCIM\\DSC00001.JPG", &h, FSYS_OPEN_WRITE | FSYS_OPEN_DISP(3)), 0);
        const std::vector<uint8_t> data = pattern(300000, 3);
        ASSERT_EQ(Fsys_Write(h, data.data(), int32_t(data.size())), int32_t(data.size()));
        std::vector<uint8_t> during = host_file(image);
        uint32_t free_during, next_during;
        std::memcpy(&free_during, &during[512 + 488], 4);
        std::memcpy(&next_during, &during[512 + 492], 4);
        EXPECT_EQ(free_during, 0xFFFFFFFFu) << "in use: unknown";
        EXPECT_EQ(next_during, 0xFFFFFFFFu);
        ASSERT_EQ(Fsys_Close(h), 0);
        std::vector<uint8_t> closed = host_file(image);
        uint32_t free_closed;
        std::memcpy(&free_closed, &closed[512 + 488], 4);
        EXPECT_NE(free_closed, 0xFFFFFFFFu) << "closed: the count";
        ASSERT_EQ(Fsys_Unmount('A', type), 0);
        std::vector<uint8_t> after = host_file(image);
        uint32_t free_after, next_after;
        std::memcpy(&free_after, &after[512 + 488], 4);
        std::memcpy(&next_after, &after[512 + 492], 4);
        EXPECT_NE(free_after, 0xFFFFFFFFu) << "type " << type;
        EXPECT_NE(next_after, 0xFFFFFFFFu) << "type " << type;
        std::string out;
        EXPECT_EQ(fsck(image, false, &out), 0) << "type " << type << "\n" << out;
        EXPECT_EQ(out.find("Free cluster summary"), std::string::npos) << out;
        int fd = posix::open("/dev/mmca-char", O_RDWR);
        ASSERT_GE(fd, 0);
        int32_t result = 0;
        posix::ioctl(fd, sim::kSdUnmount, &result);
        posix::close(fd);
        sim::cardslot_remove(CardKind::Sd);
    }
}

}  // namespace

// The mount of a FAT32 card counts its FAT itself (free clusters and the clusters of wholly
// free erase blocks): after files are written and one between them removed, a fresh mount's
// count equals what the writes left, and the free clusters equal the zero entries of the
// FAT as the image holds it.
TEST(FsysFreeCount, AMountCountsTheFreeClustersAndWholeFreeBlocksOfTheFat) {
    FSYS_REQUIRE_TOOLS("mkfs.fat");
    machine("fsys-free-count");
    std::string image = fat_image("vx32.img", 32, 64);
    insert(CardKind::Vx, "vx32.img");
    init_fsys();
    ASSERT_EQ(mount("/dev/vx"), 'A');
    FsysDevInfo empty{}, written{}, counted{};
    ASSERT_EQ(Fsys_GetFreeSpace('A', &empty), 0);
    ASSERT_EQ(write_file("A:\\ONE.BIN", pattern(3000000, 1)), 0);
    ASSERT_EQ(write_file("A:\\TWO.BIN", pattern(1500000, 2)), 0);
    ASSERT_EQ(write_file("A:\\THREE.BIN", pattern(5000, 3)), 0);
    ASSERT_EQ(Fsys_Remove("A:\\TWO.BIN"), 0);
    ASSERT_EQ(Fsys_GetFreeSpace('A', &written), 0);
    ASSERT_EQ(Fsys_Unmount('A', 0), 0);
    ASSERT_EQ(mount("/dev/vx"), 'A');
    ASSERT_EQ(Fsys_GetFreeSpace('A', &counted), 0);
    ASSERT_EQ(Fsys_Unmount('A', 0), 0);
    EXPECT_EQ(counted.free_clusters, written.free_clusters);
    EXPECT_EQ(counted.free_block_clusters, written.free_block_clusters);
    EXPECT_LT(counted.free_clusters, empty.free_clusters);
    EXPECT_LT(counted.free_block_clusters, empty.free_block_clusters);
    EXPECT_LE(counted.free_block_clusters, counted.free_clusters);
    // The image's own FAT: the boot sector's reserved sectors and FAT size, entries 2..N+1.
    std::vector<uint8_t> disk = host_file(image);
    ASSERT_GT(disk.size(), 512u);
    auto le16 = [&](size_t o) { return uint32_t(disk[o] | disk[o + 1] << 8); };
    auto le32 = [&](size_t o) { return le16(o) | le16(o + 2) << 16; };
    const size_t fat = size_t(le16(14)) * 512;
    uint32_t zero = 0;
    for (uint32_t c = 2; c < counted.total_clusters + 2; ++c) zero += (le32(fat + 4 * size_t(c)) & 0x0FFFFFFF) == 0;
    EXPECT_EQ(counted.free_clusters, zero);
}

// The counts stored for a deferred mount are as old as the last change whose store went
// through, and the card may hold more than they say: a change whose write-back the card
// refused stores nothing, and the card left in use is written at its next start-up. The
// resumed mount keeps the count the kit has of the medium (the check's of a volume left in
// use, FSInfo's of one marked clean), so the next clean mark leaves FSInfo the FAT's count.
TEST(FsysFreeCount, AResumedMountOfACardChangedSinceItsStoredCountsLeavesFsinfoTheFatsCount) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mcopy");
    struct Row {
        const char* what;
        bool left_in_use;   // FSInfo's count "unknown": the kit checks the volume at its mount
    } rows[] = {{"left in use", true}, {"marked clean", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        machine(std::string("fsys-resumed-count-") + (row.left_in_use ? "in-use" : "clean"));
        std::string image = fat_image("vx32.img", 32, 64);
        insert(CardKind::Vx, "vx32.img");
        init_fsys();
        ASSERT_EQ(mount("/dev/vx"), 'A');
        ASSERT_EQ(write_file("A:\\ONE.BIN", pattern(5000, 1)), 0);
        ASSERT_EQ(Fsys_Unmount('A', 3), 0);   // the counts stay stored for a deferred mount
        // What the stored counts do not know of: a directory and a file more on the card.
        {
            const std::vector<uint8_t> add = pattern(20000, 2);
            std::ofstream(image + ".add", std::ios::binary).write(reinterpret_cast<const char*>(add.data()), std::streamsize(add.size()));
        }
        ASSERT_EQ(run(mtools(image) + "mmd x:/MORE && " + mtools(image) + "mcopy " + image + ".add x:/MORE/ADD.BIN"), 0);
        std::remove((image + ".add").c_str());
        if (row.left_in_use) {
            std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(512 + 488);
            const char unknown[4] = {'\xFF', '\xFF', '\xFF', '\xFF'};
            f.write(unknown, 4);
        }
        char letter = 0;
        ASSERT_EQ(Fsys_Mount("/dev/vx", FSYS_MOUNT_GREC, &letter, nullptr), 0);
        ASSERT_EQ(write_file(std::string(1, letter) + ":\\TWO.BIN", pattern(3000, 3)), 0);
        ASSERT_EQ(Fsys_Unmount(letter, 0), 0);
        std::string out;
        EXPECT_EQ(fsck(image, false, &out), 0) << out;
        EXPECT_EQ(out.find("Free cluster summary"), std::string::npos) << out;
    }
}
