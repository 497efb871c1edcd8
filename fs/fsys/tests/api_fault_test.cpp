// Fsys through its public API where a caller or a card goes wrong.
#include <cstring>
#include <string>

#include "fs/fsys/fsys_dep.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "fs/mediamount/mediamount.h"

using namespace fsystest;
using sim::CardKind;

namespace {

// A path longer than 74 characters names nothing: cut to its first 74 it would name
// another file. Here the device form of a path whose letter form fits is 78 characters;
// its first 74 end in "DSC00001", a file of its own.
TEST(FsysLongPath, APathLongerThanTheCopyNamesNoFileInsteadOfAShorterOne) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
    machine("fsys-long-path");
    std::string image = fat_image("vx.img", 16, 16);
    insert(CardKind::Vx, "vx.img");
    init_fsys();
    ASSERT_EQ(mount("/dev/vx"), 'A');
    std::string dirs;
    for (const char* d : {"D1111111", "D2222222", "D3333333", "D4444444", "D5555555", "D6666666", "EEE"}) {
        dirs += std::string("\\") + d;
        ASSERT_EQ(Fsys_Mkdir(("A:" + dirs).c_str()), 0) << dirs;
    }
    const std::string other = "A:" + dirs + "\\DSC00001";
    const std::string letter_form = "A:" + dirs + "\\DSC00001.JPG";
    std::string device_form = "/dev/vx" + dirs + "\\DSC00001.JPG";
    for (char& c : device_form)
        if (c == '\\') c = '/';
    ASSERT_EQ(letter_form.size(), 73u);
    ASSERT_EQ(device_form.size(), 78u);
    ASSERT_EQ(write_file(other, pattern(500, 1)), 0);

    FsysStat st{};
    FsysFileHandle h = 0;
    EXPECT_EQ(Fsys_Remove(device_form.c_str()), FSYS_ERR_PATH);
    EXPECT_EQ(Fsys_Stat(device_form.c_str(), &st), FSYS_ERR_PATH);
    EXPECT_EQ(Fsys_Open(device_form.c_str(), &h, FSYS_OPEN_WRITE | FSYS_OPEN_DISP(3)), FSYS_ERR_PATH);
    EXPECT_EQ(Fsys_Rename(device_form.c_str(), "X.JPG"), FSYS_ERR_PATH);
    EXPECT_EQ(Fsys_Move(letter_form.c_str(), device_form.c_str()), FSYS_ERR_PATH);
    EXPECT_EQ(Fsys_Mount((std::string("/dev/vx") + std::string(80, '/')).c_str(), 0, nullptr, nullptr), FSYS_ERR_PATH);
    // The other file is untouched, and the letter form of the long path still works.
    EXPECT_EQ(read_file(other), pattern(500, 1));
    ASSERT_EQ(write_file(letter_form, pattern(700, 2)), 0);
    EXPECT_EQ(read_file(letter_form), pattern(700, 2));
    ASSERT_EQ(Fsys_Stat(letter_form.c_str(), &st), 0);
    EXPECT_EQ(st.size, 700u);
    ASSERT_EQ(Fsys_Unmount('A', 0), 0);
    std::string out;
    EXPECT_EQ(fsck(image, false, &out), 0) << out;
}

}  // namespace

namespace {

int32_t remove_each(const char*, uint8_t, void*) { return 1; }

// The last search of a drive is kept so that the file just found is opened, removed or
// changed without a second search; a search by pattern keeps the first file it found.
// Written, or closed with new stamps, through its handle after that search, the file is no
// longer what the search saw: the next search by the same pattern finds it as it is now,
// and a removal by that pattern removes it (it answered 0x80000051).
TEST(FsysFindCache, AFileChangedAfterASearchByPatternIsFoundAndRemovedAsItIsNow) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mkfs.exfat", "fsck.exfat");
    for (bool exfat : {false, true})
        for (bool search_first : {true, false}) {
            SCOPED_TRACE(std::string(exfat ? "exFAT" : "FAT16") +
                         (search_first ? ", searched before the write" : ", searched after the write"));
            machine("fsys-find-cache");
            std::string image = exfat ? exfat_image("vx.img", 64) : fat_image("vx.img", 16, 16);
            insert(CardKind::Vx, "vx.img");
            init_fsys();
            ASSERT_EQ(mount("/dev/vx"), 'A');
            ASSERT_EQ(Fsys_Mkdir("A:\\DCIM"), 0);
            FsysFileHandle h = 0;
            ASSERT_EQ(Fsys_Open("A:\\DCIM\\MOV00001.MP4", &h, FSYS_OPEN_WRITE | FSYS_OPEN_DISP(1)), 0);
            FsysFind find{};
            std::vector<uint8_t> data = pattern(70000, 7);
            if (search_first) { ASSERT_EQ(Fsys_FindFirst("A:\\DCIM\\*.MP4", 0, &find), 0); }
            ASSERT_EQ(Fsys_Write(h, data.data(), int32_t(data.size())), int32_t(data.size()));
            if (!search_first) { ASSERT_EQ(Fsys_FindFirst("A:\\DCIM\\*.MP4", 0, &find), 0); }
            EXPECT_STREQ(find.name, "MOV00001.MP4");
            FsysFileTimes times;
            for (uint16_t& v : times.v) v = 0xFFFF;
            times.v[0] = 0x4E21;   // create date
            times.v[1] = 0x6000;   // create time
            ASSERT_EQ(Fsys_SetFileTime(h, &times), 0);
            ASSERT_EQ(Fsys_Close(h), 0);

            ASSERT_EQ(Fsys_FindFirst("A:\\DCIM\\*.MP4", 0, &find), 0);
            EXPECT_EQ(find.size, data.size());
            EXPECT_EQ(find.times.v[0], 0x4E21);
            EXPECT_EQ(find.times.v[1], 0x6000);
            EXPECT_EQ(Fsys_RemoveAll("A:\\DCIM\\*.MP4", 0, remove_each, nullptr), 1);
            EXPECT_EQ(Fsys_FindFirst("A:\\DCIM\\*.MP4", 0, &find), 2);
            ASSERT_EQ(Fsys_Unmount('A', 0), 0);
            std::string out;
            EXPECT_EQ(fsck(image, exfat, &out), 0) << out;
        }
}

}  // namespace

namespace {

// A search record outlives the mount it was made in: once its drive is unmounted it
// answers as a record of no mounted drive (0x80000030), and so it does when the drive's
// context holds a new mount (the same card, another one, or a mount from the stored boot
// information whose kit mount is still to come). It reads nothing of the new mount, takes
// nothing from it and writes no kit error; the new mount's own searches go on as usual.
TEST(FsysStaleSearch, ASearchOfAnUnmountedDriveAnswersNoDriveAfterTheContextIsMountedAgain) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mkfs.exfat", "fsck.exfat");
    machine("fsys-stale-search");
    std::string vx = fat_image("vx.img", 16, 16);
    std::string sd = exfat_image("sd.img", 64);
    insert(CardKind::Vx, "vx.img");
    insert(CardKind::Sd, "sd.img");
    init_fsys();
    ASSERT_EQ(mount("/dev/mmca"), 'A');
    ASSERT_EQ(write_file("A:\\SD.TXT", pattern(100, 1)), 0);
    ASSERT_EQ(Fsys_Unmount('A', 0), 0);
    ASSERT_EQ(mount("/dev/vx"), 'A');
    for (const char* name : {"A:\\ONE.TXT", "A:\\TWO.TXT", "A:\\THREE.TXT"}) ASSERT_EQ(write_file(name, pattern(100, 2)), 0);
    ASSERT_EQ(Fsys_Unmount('A', 0), 0);

    struct Remount {
        const char* device;
        uint32_t value;
        int32_t unmount_type;  // of the mount the search was made in
        const char* first;     // what a search of the new mount finds first
    };
    const Remount rows[] = {
        {"/dev/vx", 0, 0, "ONE.TXT"},
        {"/dev/mmca", 0, 0, "SD.TXT"},
        {"/dev/vx", FSYS_MOUNT_GREC, 3, "ONE.TXT"},
    };
    for (const Remount& row : rows) {
        SCOPED_TRACE(std::string(row.device) + (row.value & FSYS_MOUNT_GREC ? " from the stored boot information" : ""));
        ASSERT_EQ(mount("/dev/vx"), 'A');
        FsysFind stale{};
        ASSERT_EQ(Fsys_FindFirst("A:\\*.TXT", 0, &stale), 0);
        EXPECT_STREQ(stale.name, "ONE.TXT");
        FsysDrive* context = stale.drive;
        ASSERT_EQ(Fsys_Unmount('A', row.unmount_type), 0);
        EXPECT_EQ(Fsys_FindNext(&stale), FSYS_ERR_PARAM) << "unmounted";

        char letter = 0;
        ASSERT_EQ(Fsys_Mount(row.device, row.value, &letter, nullptr), 0);
        ASSERT_EQ(letter, 'A');
        ASSERT_EQ(g_fsys.letter_slots[0], context) << "the context of the search holds the new mount";
        CardKind kind = row.device[5] == 'v' ? CardKind::Vx : CardKind::Sd;
        uint64_t reads = sim::cardslot_counters(kind).read_calls;
        size_t errors = area_records(MML_AREA_FSYSLOG).size();
        EXPECT_EQ(Fsys_FindNext(&stale), FSYS_ERR_PARAM) << "a search of the mount before";
        EXPECT_EQ(Fsys_FindNext(&stale), FSYS_ERR_PARAM) << "and again";
        EXPECT_EQ(sim::cardslot_counters(kind).read_calls, reads) << "nothing read for it";
        std::vector<std::vector<uint8_t>> logged = area_records(MML_AREA_FSYSLOG);
        ASSERT_EQ(logged.size(), errors + 2) << "one error record each, no kit error";
        for (size_t i = errors; i < logged.size(); ++i) {
            ASSERT_EQ(logged[i].size(), 8u);
            EXPECT_EQ(logged[i][2], FSYS_C_FINDNEXT);
            uint32_t value;
            std::memcpy(&value, logged[i].data() + 4, 4);
            EXPECT_EQ(value, uint32_t(FSYS_ERR_PARAM));
        }

        FsysFind fresh{};
        ASSERT_EQ(Fsys_FindFirst("A:\\*.TXT", 0, &fresh), 0);
        EXPECT_STREQ(fresh.name, row.first);
        if (kind == CardKind::Vx) {
            ASSERT_EQ(Fsys_FindNext(&fresh), 0);
            EXPECT_STREQ(fresh.name, "TWO.TXT");
            ASSERT_EQ(Fsys_FindNext(&fresh), 0);
            EXPECT_STREQ(fresh.name, "THREE.TXT");
        }
        EXPECT_EQ(Fsys_FindNext(&fresh), 2);
        EXPECT_EQ(Fsys_FindNext(&stale), FSYS_ERR_PARAM);
        ASSERT_EQ(Fsys_Unmount('A', 0), 0);
    }
    std::string out;
    EXPECT_EQ(fsck(vx, false, &out), 0) << out;
    EXPECT_EQ(fsck(sd, true, &out), 0) << out;
}

}  // namespace
