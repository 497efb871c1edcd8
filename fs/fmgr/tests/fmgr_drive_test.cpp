// The file manager over both slots: start-up detection and the medium notices, mount and
// unmount with their results, the file and directory requests synchronous and
// asynchronous, the free space and its reserve, paging through a folder, the write-file
// and read-file requests, write-protected and removed cards, and formats.
#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "fs/fmgr/tests/fmgr_fixture.h"
#include "fs/fsys/fsys.h"
#include "fs/mediamount/mediamount.h"
#include "platform/posix/posix.h"
#include "sim/devices/devices.h"
#include "sim/testkit/testkit.h"

using namespace fmgrtest;
using namespace fsystest;

namespace {

class Fmgr : public FmgrRig {};

std::vector<uint8_t> u32le(uint32_t a, uint32_t b) {
    std::vector<uint8_t> v(8);
    for (int i = 0; i < 4; ++i) {
        v[i] = uint8_t(a >> (8 * i));
        v[4 + i] = uint8_t(b >> (8 * i));
    }
    return v;
}

bool has_record(int32_t area, const std::vector<uint8_t>& rec) {
    for (const std::vector<uint8_t>& r : area_records(area))
        if (r == rec) return true;
    return false;
}

TEST_F(Fmgr, AVxCardIsDetectedMountedWrittenReadAndLeftCleanForOtherTools) {
    FSYS_REQUIRE_TOOLS("fsck.fat", "mkfs.fat", "mcopy");
    start("fmgr-vx");
    std::string image = fat_image("vx.img", 16, 32);
    ASSERT_GE(detects().size(), 1u);
    EXPECT_EQ(detects()[0], (std::vector<uint8_t>{0, 0})) << "start-up with no medium";
    insert_card(CardKind::Vx, "vx.img");
    EXPECT_EQ(mount().result, FMGR_OK);
    uint32_t state = 0;
    char letter = 0;
    ASSERT_EQ(Fmgr_GetDriveState(2, &state, &letter), FMGR_OK);
    EXPECT_EQ(state, 1u);
    EXPECT_EQ(letter, 'A');
    int32_t drive = 0, any = 0;
    Fmgr_GetMountedDrive(&drive);
    Fmgr_IsAnyMounted(&any);
    EXPECT_EQ(drive, 1);
    EXPECT_EQ(any, 1);
    FmgrMediaInfo mi{};
    ASSERT_EQ(Fmgr_GetMediaInfo(1, &mi), FMGR_OK);
    EXPECT_EQ(mi.flags, 0u);
    EXPECT_EQ(mi.type, 0x8000u);
    EXPECT_EQ(mi.rate, 3u);

    FmgrMkdirParam md{"A:\\DCIM", nullptr, nullptr};
    ASSERT_EQ(Fmgr_Mkdir(&md, nullptr), FMGR_OK);
    std::vector<uint8_t> data = pattern(70000, 5);
    ASSERT_EQ(put_file("A:\\DCIM\\TEST.TXT", data), FMGR_OK);
    EXPECT_EQ(read_back("A:\\DCIM\\TEST.TXT"), data);
    uint32_t h = open_file("A:\\DCIM\\TEST.TXT", 1);
    ASSERT_NE(h, 0u);
    FmgrSeekParam sk{60000, h, 0, nullptr};
    int64_t pos = 0;
    EXPECT_EQ(Fmgr_Seek(&sk, &pos, nullptr), FMGR_OK);
    EXPECT_EQ(pos, 60000);
    uint8_t tail[20000];
    FmgrReadParam rd{sizeof tail, h, tail, nullptr};
    uint32_t n = 0;
    EXPECT_EQ(Fmgr_Read(&rd, &n, nullptr), FMGR_OK);
    EXPECT_EQ(n, 10000u);
    EXPECT_EQ(std::memcmp(tail, data.data() + 60000, 10000), 0);
    sk.origin = 3;
    EXPECT_EQ(Fmgr_Seek(&sk, &pos, nullptr), FMGR_ERR_INTERNAL);
    EXPECT_EQ(close_file(h), FMGR_OK);
    EXPECT_EQ(close_file(h), FMGR_ERR_PARAM) << "a handle Fmgr no longer holds";
    EXPECT_TRUE(has_record(MML_AREA_FMGR, u32le(13, FMGR_OK)));
    EXPECT_EQ(unmount().result, FMGR_OK);
    ASSERT_EQ(Fmgr_GetDriveState(1, &state, &letter), FMGR_OK);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(letter, 0);

    std::string out;
    EXPECT_EQ(fsck(image, false, &out), 0) << out;
    std::string copy = media("copy.txt");
    ASSERT_EQ(run(mtools(image) + "mcopy -n x:/DCIM/TEST.TXT " + copy, &out), 0) << out;
    EXPECT_EQ(host_file(copy), data);
}

TEST_F(Fmgr, ARemovedCardFailsItsHooksUnmountsCleanlyAndMountsAgainWhenBack) {
    start("fmgr-removal");
    std::string image = fat_image("vx.img", 16, 32);
    insert_card(CardKind::Vx, "vx.img");
    ASSERT_EQ(mount().result, FMGR_OK);
    std::vector<uint8_t> old = pattern(5000, 9);
    ASSERT_EQ(put_file("A:\\OLD.TXT", old), FMGR_OK);
    uint32_t h = open_file("A:\\NEW.TXT", 6);
    ASSERT_NE(h, 0u);
    remove_card(CardKind::Vx);
    FsysDriveInfo info{};
    ASSERT_EQ(Fsys_GetDriveInfo('A', &info), 0);
    EXPECT_TRUE(info.status & FSYS_STAT_NOM);
    std::vector<uint8_t> more = pattern(100000, 2);
    EXPECT_EQ(write_all(h, more), FMGR_ERR_NO_MEDIA) << "no drive number on a handle request";
    EXPECT_EQ(close_file(h), FMGR_ERR_PARAM) << "the open-handle table was cleared";
    EXPECT_EQ(unmount().result, FMGR_OK);
    insert_card(CardKind::Vx, "vx.img");
    ASSERT_EQ(mount().result, FMGR_OK);
    EXPECT_EQ(read_back("A:\\OLD.TXT"), old);
    EXPECT_EQ(unmount().result, FMGR_OK);
}

TEST_F(Fmgr, NoCardGives1E1004AndTheNoMediumRecords) {
    start("fmgr-nocard");
    FmgrResult r = mount();
    EXPECT_EQ(r.result, 0x1E1004);
    FmgrMediaInfo mi{};
    Fmgr_GetMediaInfo(1, &mi);
    EXPECT_EQ(mi.flags & FMGR_MEDIA_NONE, FMGR_MEDIA_NONE);
    uint32_t state = 9;
    char letter = 9;
    Fmgr_GetDriveState(1, &state, &letter);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(Fmgr_GetLastResult(), 0x1E1004);
    EXPECT_EQ(unmount().result, 0x1E1004) << "unmount of an unmounted drive";
}

TEST_F(Fmgr, CardFlagsDecideTheMountResult) {
    start("fmgr-flags");
    fat_image("vx.img", 16, 32);
    sim::cardslot_set_write_protect(CardKind::Vx, true);
    insert_card(CardKind::Vx, "vx.img");
    sim::cardslot_set_write_protect(CardKind::Vx, true);
    EXPECT_EQ(mount().result, 0x1E1007);
    uint32_t state = 0;
    char letter = 0;
    Fmgr_GetDriveState(1, &state, &letter);
    EXPECT_EQ(state, 1u) << "a write-protected card is mounted";
    FmgrDriveState ds{};
    Fmgr_MountCurrent(0, &ds);
    EXPECT_EQ(ds.result, FMGR_ERR_MOUNTED) << "mounted already";
    EXPECT_EQ(ds.state, 1u);
    EXPECT_EQ(Fmgr_GetLastResult(), FMGR_ERR_MOUNTED);
    FmgrPathParam rm{"A:\\ANY.TXT", nullptr};
    EXPECT_EQ(Fmgr_Remove(&rm, nullptr), 0x1E1007) << "a change on drive 1 is refused with its number";
    EXPECT_EQ(unmount().result, FMGR_OK);

    // Bad blocks run out after a short write: the next mount answers 0x1E0012 and every
    // change is refused.
    sim::cardslot_set_write_protect(CardKind::Vx, false);
    ASSERT_EQ(mount().result, FMGR_OK);
    sim::cardslot_badblocks_after(CardKind::Vx, 0);
    sim::cardslot_fail(CardKind::Vx, true, 0, 0xFFFFFFFF, true, true);
    EXPECT_NE(put_file("A:\\SHORT.BIN", pattern(300000, 1)), FMGR_OK);
    EXPECT_EQ(unmount(4).result, FMGR_OK);
    EXPECT_EQ(mount().result, FMGR_ERR_BAD_BLOCKS);
    int32_t r = FMGR_OK;
    EXPECT_EQ(open_file("A:\\X.TXT", 6, &r), 0u);
    EXPECT_EQ(r, 0x1E1007) << "Fsys refuses the write open with 0x80000085";
    uint32_t h = 0;
    EXPECT_EQ(Fsys_Open("A:\\X.TXT", &h, 0x06), FSYS_ERR_WRITE_PROTECT);
}

// The walks' per-entry answers: remove it; its new attribute.
int32_t remove_each(const char*, uint8_t, void*) { return 1; }
int32_t read_only(const char*, uint8_t attr, void*) { return attr | 0x01; }
int32_t writable(const char*, uint8_t attr, void*) { return attr & ~0x01; }

TEST_F(Fmgr, EveryFileAndDirectoryRequestWorksSynchronouslyAndAsynchronously) {
    start("fmgr-all");
    fat_image("vx.img", 16, 32);
    insert_card(CardKind::Vx, "vx.img");
    ASSERT_EQ(mount().result, FMGR_OK);
    uint32_t id = 0;

    // Argument rules.
    EXPECT_EQ(Fmgr_Read(nullptr, nullptr, nullptr), FMGR_ERR_PARAM);
    EXPECT_TRUE(has_record(MML_AREA_FMGR, u32le(15, FMGR_ERR_PARAM)));
    EXPECT_TRUE(has_record(MML_AREA_FMGRERR, u32le(15, FMGR_ERR_PARAM)));
    FmgrMountParam no_cb{1, 1, nullptr};
    EXPECT_EQ(Fmgr_Mount(&no_cb, &id), FMGR_ERR_PARAM);
    FmgrPathParam no_id{"A:\\X", tagged("x")};
    EXPECT_EQ(Fmgr_Remove(&no_id, nullptr), FMGR_ERR_PARAM);
    std::string long_path = "A:\\" + std::string(80, 'X');
    FmgrPathParam too_long{long_path.c_str(), nullptr};
    EXPECT_EQ(Fmgr_Remove(&too_long, nullptr), FMGR_ERR_PARAM);
    EXPECT_EQ(Fmgr_NoOperation(), FMGR_OK);

    // Asynchronous open, write and close; the callbacks carry their values.
    clear_dones();
    FmgrDateTime when{2021, 3, 4, 5, 6, 8};
    FmgrOpenParam op{"A:\\ASYNC.TXT", 6, &when, tagged("open")};
    ASSERT_EQ(Fmgr_Open(&op, nullptr, &id), FMGR_OK);
    ASSERT_TRUE(wait_dones(1));
    EXPECT_EQ(dones()[0].result.id, id);
    ASSERT_EQ(dones()[0].result.result, FMGR_OK);
    uint32_t h = uint32_t(dones()[0].result.value1);
    std::vector<uint8_t> data = pattern(3000, 7);
    FmgrWriteParam wr{uint32_t(data.size()), h, data.data(), tagged("write")};
    ASSERT_EQ(Fmgr_Write(&wr, nullptr, &id), FMGR_OK);
    FmgrCloseParam cl{h, tagged("close")};
    ASSERT_EQ(Fmgr_Close(&cl, &id), FMGR_OK);
    ASSERT_TRUE(wait_dones(3));
    EXPECT_EQ(dones()[1].result.value1, 3000u);
    EXPECT_EQ(dones()[2].result.result, FMGR_OK);
    EXPECT_EQ(read_back("A:\\ASYNC.TXT"), data);
    FmgrWriteParam stray{1, 12345, data.data(), nullptr};
    uint32_t bytes = 0;
    EXPECT_EQ(Fmgr_Write(&stray, &bytes, nullptr), FMGR_ERR_HANDLE);

    // Status, attributes, rename.
    FmgrStatus st{};
    FmgrStatParam sp{"A:\\ASYNC.TXT", &st, nullptr};
    ASSERT_EQ(Fmgr_Stat(&sp, nullptr), FMGR_OK);
    EXPECT_EQ(st.size, 3000u);
    FmgrChmodParam ro{"A:\\ASYNC.TXT", 1, 0x01, nullptr};
    ASSERT_EQ(Fmgr_Chmod(&ro, nullptr), FMGR_OK);
    ASSERT_EQ(Fmgr_Stat(&sp, nullptr), FMGR_OK);
    EXPECT_TRUE(st.attr & 0x01);
    ro.set = 0;
    ASSERT_EQ(Fmgr_Chmod(&ro, nullptr), FMGR_OK);
    ASSERT_EQ(Fmgr_Stat(&sp, nullptr), FMGR_OK);
    EXPECT_FALSE(st.attr & 0x01);
    ro.set = 2;
    EXPECT_EQ(Fmgr_Chmod(&ro, nullptr), FMGR_ERR_PARAM);
    ASSERT_EQ(put_file("A:\\OTHER.TXT", pattern(10, 1)), FMGR_OK);
    clear_dones();
    FmgrRenameParam rn{"A:\\ASYNC.TXT", "OTHER.TXT", tagged("rename")};
    ASSERT_EQ(Fmgr_Rename(&rn, &id), FMGR_OK);
    ASSERT_TRUE(wait_dones(1));
    EXPECT_EQ(dones()[0].result.result, FMGR_OK) << "a name that exists counts as success";
    FmgrRenameParam rn2{"A:\\ASYNC.TXT", "RENAMED.TXT", nullptr};
    ASSERT_EQ(Fmgr_Rename(&rn2, nullptr), FMGR_OK);
    EXPECT_EQ(read_back("A:\\RENAMED.TXT"), data);
    FmgrRenameParam too_long_name{"A:\\RENAMED.TXT", "ABCDEFGHIJKLMN", nullptr};
    EXPECT_EQ(Fmgr_Rename(&too_long_name, nullptr), FMGR_ERR_PARAM);

    // Directories and the walks.
    FmgrMkdirParam md{"A:\\DIR", nullptr, nullptr};
    ASSERT_EQ(Fmgr_Mkdir(&md, nullptr), FMGR_OK);
    EXPECT_EQ(Fmgr_Mkdir(&md, nullptr), FMGR_OK) << "an existing directory counts as made";
    for (const char* f : {"A:\\DIR\\ONE.TXT", "A:\\DIR\\TWO.TXT", "A:\\DIR\\THREE.TXT"})
        ASSERT_EQ(put_file(f, pattern(100, 3)), FMGR_OK);
    FmgrChmodAllParam ca{"A:\\DIR\\*.*", read_only, nullptr, nullptr};
    uint32_t count = 0;
    EXPECT_EQ(Fmgr_ChmodAll(&ca, &count, nullptr), FMGR_OK);
    EXPECT_EQ(count, 3u);
    ca.progress = writable;
    EXPECT_EQ(Fmgr_ChmodAll(&ca, &count, nullptr), FMGR_OK);
    FmgrFindEntry entries[8];
    FmgrFindParam fp{"A:\\DIR\\*.*", entries, 255, 0, 8, 0, nullptr};
    FmgrFindOut fo{};
    ASSERT_EQ(Fmgr_FindEntries(&fp, &fo, nullptr), FMGR_OK);
    EXPECT_EQ(fo.count, 3u);
    EXPECT_EQ(fo.end, 1);
    EXPECT_EQ(entries[0].size, 100u);
    clear_dones();
    FmgrRemoveAllParam ra{"A:\\DIR\\*.*", remove_each, tagged("removeall")};
    ASSERT_EQ(Fmgr_RemoveAll(&ra, nullptr, &id), FMGR_OK);
    ASSERT_TRUE(wait_dones(1));
    EXPECT_EQ(dones()[0].result.result, FMGR_OK);
    EXPECT_EQ(dones()[0].result.value1, 3u);
    FmgrPathParam rd{"A:\\DIR", nullptr};
    EXPECT_EQ(Fmgr_Rmdir(&rd, nullptr), FMGR_OK);
    FmgrPathParam gone{"A:\\RENAMED.TXT", nullptr};
    EXPECT_EQ(Fmgr_Remove(&gone, nullptr), FMGR_OK);
    EXPECT_NE(Fmgr_Stat(&sp, nullptr), FMGR_OK);

    // Free space.
    FmgrFreeSpace fs{};
    clear_dones();
    FmgrFreeSpaceParam up{&fs, 1, tagged("free")};
    ASSERT_EQ(Fmgr_UpdateFreeSpace(&up, &id), FMGR_OK);
    ASSERT_TRUE(wait_dones(1));
    EXPECT_EQ(dones()[0].result.value1, reinterpret_cast<uintptr_t>(&fs));
    EXPECT_GT(fs.free_clusters, 0u);
    EXPECT_EQ(uint32_t(fs.bytes_per_sector) * fs.sectors_per_cluster, 2048u);
    FmgrFreeSpace di{};
    ASSERT_EQ(Fmgr_GetDriveInfo(1, &di), FMGR_OK);
    EXPECT_EQ(di.free_clusters, fs.free_clusters);
}

TEST_F(Fmgr, FreeInfoAnswersForTheDriveAskedAfterItsReserve) {
    FSYS_REQUIRE_TOOLS("mkfs.fat");
    start("fmgr-reserve");
    fat_image("vx.img", 16, 256, "-s 64");
    insert_card(CardKind::Vx, "vx.img");
    ASSERT_EQ(mount().result, FMGR_OK);
    FmgrFreeSpace di{};
    ASSERT_EQ(Fmgr_GetDriveInfo(1, &di), FMGR_OK);
    ASSERT_EQ(uint32_t(di.bytes_per_sector) * di.sectors_per_cluster, 32768u);
    uint32_t free = di.free_clusters;
    FmgrSpaceReserve both{7, 1, 1, 0};
    Fmgr_SetSpaceReserve(&both);
    FmgrFreeSpace fi{};
    ASSERT_EQ(Fmgr_GetFreeInfo(1, &fi), FMGR_OK);
    EXPECT_EQ(fi.free_clusters, free - 8) << "3 + ceil(152781 / 32768)";
    FmgrSpaceReserve bytes{4, 0, 0, 152781};
    Fmgr_SetSpaceReserve(&bytes);
    ASSERT_EQ(Fmgr_GetFreeInfo(1, &fi), FMGR_OK);
    EXPECT_EQ(fi.free_clusters, free - 3);
    FmgrFreeSpace other{};
    ASSERT_EQ(Fmgr_GetFreeInfo(2, &other), FMGR_OK);
    EXPECT_EQ(other.free_clusters, 0u) << "drive 2 has no medium";

    // A write of one byte takes one cluster of the running figure; zero bytes none.
    uint32_t h = open_file("A:\\ONE.BIN", 6);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(write_all(h, {7}), FMGR_OK);
    ASSERT_EQ(Fmgr_GetFreeInfo(1, &fi), FMGR_OK);
    EXPECT_EQ(fi.free_clusters, free - 4);
    ASSERT_EQ(close_file(h), FMGR_OK);
    ASSERT_EQ(Fmgr_GetFreeInfoUpdated(0, &fi), FMGR_OK);
    ASSERT_EQ(Fmgr_GetDriveInfo(1, &di), FMGR_OK);
    EXPECT_EQ(fi.free_clusters, di.free_clusters - 3) << "the refresh keeps the reserve";
}

TEST_F(Fmgr, FindEntriesPagesThroughAFolderThatMtoolsFilled) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "mcopy", "mmd");
    start("fmgr-paging");
    std::string image = fat_image("vx.img", 16, 32);
    std::string dir = testkit::root() + "/jpegs";
    std::filesystem::create_directories(dir);
    std::string names;
    for (int i = 1; i <= 250; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "DSC%05d.JPG", i);
        std::ofstream(dir + "/" + name) << "jpeg " << i;
        names += " " + dir + "/" + name;
    }
    std::string out;
    ASSERT_EQ(run(mtools(image) + "mmd x:/DCIM x:/DCIM/100TEST", &out), 0) << out;
    ASSERT_EQ(run(mtools(image) + "mcopy" + names + " x:/DCIM/100TEST/", &out), 0) << out;
    ASSERT_EQ(run(mtools(image) + "mcopy " + dir + "/DSC00001.JPG " + dir + "/DSC00002.JPG " + dir + "/DSC00003.JPG x:/", &out),
              0)
        << out;
    insert_card(CardKind::Vx, "vx.img");
    ASSERT_EQ(mount().result, FMGR_OK);
    std::vector<FmgrFindEntry> entries(100);
    std::set<std::string> seen;
    std::vector<std::string> order;
    uint8_t sequence = 255;
    uint16_t total = 0;
    const uint16_t expect[3] = {100, 100, 50};
    for (int call = 0; call < 3; ++call) {
        FmgrFindParam fp{"A:\\DCIM\\100TEST\\*.*", entries.data(), sequence, 0, 100, total, nullptr};
        FmgrFindOut fo{};
        ASSERT_EQ(Fmgr_FindEntries(&fp, &fo, nullptr), FMGR_OK);
        EXPECT_EQ(fo.count, expect[call]);
        EXPECT_EQ(fo.end, call == 2 ? 1 : 0);
        for (uint16_t i = 0; i < fo.count; ++i) {
            seen.insert(entries[i].name);
            order.push_back(entries[i].name);
        }
        sequence = fo.sequence;
        total = uint16_t(total + fo.count);
    }
    EXPECT_EQ(seen.size(), 250u);
    // A caller whose search was lost starts again at the entries it already has.
    FmgrFindParam again{"A:\\DCIM\\100TEST\\*.*", entries.data(), 255, 0, 10, 100, nullptr};
    FmgrFindOut fo{};
    ASSERT_EQ(Fmgr_FindEntries(&again, &fo, nullptr), FMGR_OK);
    ASSERT_EQ(fo.count, 10u);
    EXPECT_EQ(std::string(entries[0].name), order[100]);
    // The root has no dot entries: going back there skips exactly what was returned.
    FmgrFindParam root{"A:\\*.JPG", entries.data(), 255, 0, 5, 0, nullptr};
    ASSERT_EQ(Fmgr_FindEntries(&root, &fo, nullptr), FMGR_OK);
    ASSERT_EQ(fo.count, 3u);
    std::string second = entries[1].name;
    FmgrFindParam root_again{"A:\\*.JPG", entries.data(), 255, 0, 5, 1, nullptr};
    ASSERT_EQ(Fmgr_FindEntries(&root_again, &fo, nullptr), FMGR_OK);
    ASSERT_EQ(fo.count, 2u);
    EXPECT_EQ(std::string(entries[0].name), second);
}

FmgrBlock block(void* buffer, uint32_t size, uint64_t offset) { return FmgrBlock{buffer, size, offset}; }

TEST_F(Fmgr, WriteFileAndReadFileRequestsMoveTheirBlocksAndAFailureRemovesTheFile) {
    start("fmgr-filereq");
    fat_image("vx.img", 16, 32);
    insert_card(CardKind::Vx, "vx.img");
    ASSERT_EQ(mount().result, FMGR_OK);
    std::vector<uint8_t> a = pattern(10000, 1), b = pattern(20000, 2), c = pattern(5000, 3);
    FmgrBlock blocks[3] = {block(a.data(), 10000, 0), block(b.data(), 20000, 10000), block(c.data(), 5000, 30000)};
    clear_dones();
    FmgrFileReq w{"A:\\REQ.BIN", blocks, 3, 1, 0, nullptr, 6, tagged_file("write")};
    uint32_t id = 0;
    ASSERT_EQ(Fmgr_WriteFileReq(&w, &id), FMGR_OK);
    ASSERT_TRUE(wait_dones(1));
    FmgrFileResult fr = dones()[0].file;
    EXPECT_EQ(fr.id, id);
    EXPECT_EQ(fr.result, FMGR_OK);
    EXPECT_EQ(fr.total, 35000u);
    EXPECT_EQ(fr.handle, 0u);
    std::vector<uint8_t> whole = a;
    whole.insert(whole.end(), b.begin(), b.end());
    whole.insert(whole.end(), c.begin(), c.end());
    EXPECT_EQ(read_back("A:\\REQ.BIN"), whole);

    // A read on an open handle without close leaves the file open and reports its handle.
    uint32_t h = 0;
    ASSERT_EQ(Fsys_Open("A:\\REQ.BIN", &h, 1), 0);
    std::vector<uint8_t> got(5000);
    FmgrBlock rb[1] = {block(got.data(), 5000, 30000)};
    clear_dones();
    FmgrFileReq r{nullptr, rb, 1, 0, h, nullptr, 1, tagged_file("read")};
    ASSERT_EQ(Fmgr_ReadFileReq(&r, &id), FMGR_OK);
    ASSERT_TRUE(wait_dones(1));
    EXPECT_EQ(dones()[0].file.result, FMGR_OK);
    EXPECT_EQ(dones()[0].file.handle, h);
    EXPECT_EQ(dones()[0].file.blocks, rb);
    EXPECT_EQ(got, c);
    EXPECT_EQ(Fsys_Close(h), 0);

    // A transfer that fails closes and removes the file.
    // The data area fails from sector 400 on; the directory and FATs lie before it.
    sim::cardslot_fail(CardKind::Vx, true, 400, 1000000, false, false);
    std::vector<uint8_t> big = pattern(400000, 5);
    FmgrBlock fb[1] = {block(big.data(), uint32_t(big.size()), 0)};
    clear_dones();
    FmgrFileReq bad{"A:\\FAIL.BIN", fb, 1, 1, 0, nullptr, 6, tagged_file("fail")};
    ASSERT_EQ(Fmgr_WriteFileReq(&bad, &id), FMGR_OK);
    ASSERT_TRUE(wait_dones(1));
    EXPECT_NE(dones()[0].file.result, FMGR_OK);
    EXPECT_EQ(FMGR_DRIVE_OF(dones()[0].file.result), 1);
    FsysStat st{};
    EXPECT_NE(Fsys_Stat("A:\\FAIL.BIN", &st), 0) << "no partly written file is left";
    // A failed write into a file that was there (open mode 2, in place) leaves the file.
    clear_dones();
    FmgrFileReq in_place{"A:\\REQ.BIN", fb, 1, 1, 0, nullptr, 2, tagged_file("in place")};
    ASSERT_EQ(Fmgr_WriteFileReq(&in_place, &id), FMGR_OK);
    ASSERT_TRUE(wait_dones(1));
    EXPECT_NE(dones()[0].file.result, FMGR_OK);
    sim::cardslot_clear_faults(CardKind::Vx);
    EXPECT_EQ(Fsys_Stat("A:\\REQ.BIN", &st), 0) << "the existing file stays";

    // Not enough space: the file made for the request is removed again.
    std::vector<uint8_t> chunk(2 << 20, 0);
    std::vector<FmgrBlock> many;
    for (uint32_t i = 0; i < 32; ++i) many.push_back(block(chunk.data(), uint32_t(chunk.size()), uint64_t(i) * chunk.size()));
    clear_dones();
    FmgrFileReq full{"A:\\FULL.BIN", many.data(), 32, 1, 0, nullptr, 6, tagged_file("full")};
    ASSERT_EQ(Fmgr_WriteFileReq(&full, &id), FMGR_OK);
    ASSERT_TRUE(wait_dones(1));
    EXPECT_EQ(dones()[0].file.result, FMGR_ERR_FULL);
    EXPECT_NE(Fsys_Stat("A:\\FULL.BIN", &st), 0);
    FmgrFileReq none{"A:\\X.BIN", many.data(), 0, 1, 0, nullptr, 6, tagged_file("none")};
    EXPECT_EQ(Fmgr_WriteFileReq(&none, &id), FMGR_ERR_PARAM);
}

TEST_F(Fmgr, AWriteProtectedSdCardMountsWithItsCodeRefusesChangesAndItsFormatLeavesItUntouched) {
    FSYS_REQUIRE_TOOLS("mkfs.fat");
    start("fmgr-sd-wp", 3);
    std::string image = fat_image("sd.img", 16, 64);
    sim::CardProfile p;
    p.kind = CardKind::Sd;
    p.write_protect = true;
    insert_card(CardKind::Sd, "sd.img", &p);
    std::vector<uint8_t> before = host_file(image);
    EXPECT_EQ(mount().result, 0x1E2007);
    uint32_t state = 0;
    char letter = 0;
    Fmgr_GetDriveState(2, &state, &letter);
    EXPECT_EQ(state, 1u);
    int32_t r = FMGR_OK;
    EXPECT_EQ(open_file("A:\\NEW.TXT", 6, &r), 0u);
    EXPECT_EQ(r, 0x1E2007);
    uint32_t h = 0;
    EXPECT_EQ(Fsys_Open("B:\\NEW.TXT", &h, 0x06), FSYS_ERR_WRITE_PROTECT);
    EXPECT_EQ(format().result, 0x1E2007);
    EXPECT_EQ(host_file(image), before) << "byte-identical after the failed format";
}

TEST_F(Fmgr, AnSdFormatLaysOutTheCardPowerCyclesAndLeavesItMounted) {
    FSYS_REQUIRE_TOOLS("fsck.fat");
    start("fmgr-sd-format", 3);
    blank_image("sd.img", 524288);
    sim::CardProfile p;
    p.kind = CardKind::Sd;
    p.erase_sectors = 8192;
    insert_card(CardKind::Sd, "sd.img", &p);
    size_t history = sim::gpio_mode_history().size();
    EXPECT_EQ(format().result, FMGR_OK);
    bool cycled = false;
    std::vector<sim::GpioModeWrite> all = sim::gpio_mode_history();
    for (size_t i = history; i + 1 < all.size(); ++i)
        if (all[i].port == 3 && all[i].pin == 2 && all[i].mode == 16 && all[i + 1].port == 3 && all[i + 1].mode == 8)
            cycled = true;
    EXPECT_TRUE(cycled) << "a power cycle after the format";
    uint32_t state = 0;
    char letter = 0;
    Fmgr_GetDriveState(2, &state, &letter);
    EXPECT_EQ(state, 1u);
    FmgrStatus st{};
    FmgrStatParam sp{"A:\\PRIVATE\\QIRU\\QIRUCARD.IND", &st, nullptr};
    EXPECT_EQ(Fmgr_Stat(&sp, nullptr), FMGR_OK);
    EXPECT_EQ(st.attr & 0x03, 0x03);
    std::vector<uint8_t> data = pattern(40000, 4);
    ASSERT_EQ(put_file("A:\\AFTER.JPG", data), FMGR_OK);
    EXPECT_EQ(read_back("A:\\AFTER.JPG"), data);
    EXPECT_EQ(unmount().result, FMGR_OK);
}

// What fsck.fat may say after a removal mid-write: lost clusters, a wrong free count.
bool only_lost_clusters(int status, const std::string& out) {
    if (status == 0) return true;
    for (const char* bad : {"share", "cross", "starts with free cluster", "contains a free cluster", "Bad", "bad", "invalid"})
        if (out.find(bad) != std::string::npos) return false;
    return status == 1;
}

TEST_F(Fmgr, ACardPulledDuringA64MiBWriteFileEndsTheRequestAndKeepsEarlierFiles) {
    FSYS_REQUIRE_TOOLS("fsck.fat", "mkfs.fat");
    start("fmgr-pull");
    std::string image = fat_image("vx.img", 16, 128);
    insert_card(CardKind::Vx, "vx.img");
    ASSERT_EQ(mount().result, FMGR_OK);
    std::vector<uint8_t> early = pattern(50000, 6);
    ASSERT_EQ(put_file("A:\\EARLY.JPG", early), FMGR_OK);
    uint32_t held = open_file("A:\\EARLY.JPG", 1);
    ASSERT_NE(held, 0u);
    std::vector<uint8_t> chunk(2 << 20, 0);
    std::vector<FmgrBlock> blocks;
    for (uint32_t i = 0; i < 32; ++i) blocks.push_back(block(chunk.data(), uint32_t(chunk.size()), uint64_t(i) * chunk.size()));
    size_t notices = detects().size();
    clear_dones();
    sim::cardslot_remove_after(CardKind::Vx, 200);
    FmgrFileReq w{"A:\\MOVIE.BIN", blocks.data(), 32, 1, 0, nullptr, 6, tagged_file("write")};
    uint32_t id = 0;
    ASSERT_EQ(Fmgr_WriteFileReq(&w, &id), FMGR_OK);
    ASSERT_TRUE(wait_dones(1, 60000));
    EXPECT_EQ(dones()[0].file.result, 0x1E1004);
    EXPECT_LT(dones()[0].file.total, 64u << 20);
    ASSERT_TRUE(wait_detects(notices + 1));
    EXPECT_EQ(detects().back(), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(unmount(4).result, FMGR_OK);
    EXPECT_EQ(close_file(held), FMGR_ERR_PARAM) << "the open-handle table was cleared";
    insert_card(CardKind::Vx, "vx.img");
    ASSERT_EQ(mount().result, FMGR_OK);
    EXPECT_EQ(read_back("A:\\EARLY.JPG"), early);
    EXPECT_EQ(unmount().result, FMGR_OK);
    std::string out;
    int status = fsck(image, false, &out);
    EXPECT_TRUE(only_lost_clusters(status, out)) << out;
}

// A card pulled while its mount reads it: the device query after the failed transfer fails
// too, but its status says the medium went, so the mount answers no medium (not a medium
// error) and the drive's media information says so. The media server takes a drive whose
// status is not "no medium" for mounted; told of a medium error it never asked for the
// card's mount again once the card was back. Put back, the card mounts.
TEST_F(Fmgr, ACardPulledDuringItsMountAnswersNoMediumAndMountsWhenBack) {
    start("fmgr-pulled-in-mount");
    fat_image("vx.img", 16, 32);
    // The card goes at the mount's first transfer, at a later one, and further on.
    for (int64_t transfers : {0, 1, 3}) {
        SCOPED_TRACE("the card pulled after " + std::to_string(transfers) + " transfers of the mount");
        insert_card(CardKind::Vx, "vx.img");
        size_t notices = detects().size();
        sim::cardslot_remove_after(CardKind::Vx, transfers);
        EXPECT_EQ(mount().result, 0x1E1004);
        FmgrMediaInfo mi{};
        ASSERT_EQ(Fmgr_GetMediaInfo(1, &mi), FMGR_OK);
        EXPECT_EQ(mi.flags, FMGR_MEDIA_NONE);
        uint32_t state = 9;
        char letter = 9;
        ASSERT_EQ(Fmgr_GetDriveState(1, &state, &letter), FMGR_OK);
        EXPECT_EQ(state, 0u);
        EXPECT_EQ(letter, 0);
        ASSERT_TRUE(wait_detects(notices + 1));
        EXPECT_EQ(detects().back(), (std::vector<uint8_t>{0, 0}));
        sim::cardslot_remove_after(CardKind::Vx, -1);
        insert_card(CardKind::Vx, "vx.img");
        ASSERT_EQ(mount().result, FMGR_OK);
        ASSERT_EQ(Fmgr_GetMediaInfo(1, &mi), FMGR_OK);
        EXPECT_EQ(mi.flags, 0u);
        EXPECT_EQ(unmount().result, FMGR_OK);
        remove_card(CardKind::Vx);
    }
}

TEST_F(Fmgr, UnlistedFsysFailuresOnADriveCarryItsNumber) {
    start("fmgr-codes");
    fat_image("vx.img", 16, 32);
    insert_card(CardKind::Vx, "vx.img");
    ASSERT_EQ(mount().result, FMGR_OK);
    uint32_t h = open_file("A:\\OPEN.TXT", 6);
    ASSERT_NE(h, 0u);
    // A normal unmount with a file open: Fsys 0x80000080 is in no row of the table. The
    // card stays mounted under the open file.
    EXPECT_EQ(unmount(1).result, 0x1E1003);
    EXPECT_TRUE(sim::cardslot_driver_mounted(CardKind::Vx));
    std::vector<uint8_t> data = pattern(9000, 2);
    EXPECT_EQ(write_all(h, data), FMGR_OK);
    EXPECT_EQ(unmount(4).result, FMGR_OK) << "a forced unmount closes it";
    ASSERT_EQ(mount().result, FMGR_OK);
    EXPECT_EQ(read_back("A:\\OPEN.TXT"), data);
}

// The detection of a wake-up reports a card that stayed in as gone and back (a card changed
// in the sleep is mounted afresh), but not as the initial media: that notice is the power-on's
// and starts the file server's first media sequence, which a resumed file server refuses, so
// a card announced that way after a wake-up was never mounted.
TEST_F(Fmgr, TheWakeUpsDetectionReportsTheCardAgainButNotAsTheInitialMedia) {
    start("fmgr-redetect");
    fat_image("vx.img", 16, 32);
    ASSERT_FALSE(init_media_notices().empty());
    EXPECT_EQ(init_media_notices().back(), (std::vector<uint8_t>{0, 0, 0, 0})) << "the power-on's: no card";
    size_t init = init_media_notices().size();
    insert_card(CardKind::Vx, "vx.img");
    size_t n = detects().size();
    EXPECT_EQ(Fmgr_Redetect(), FMGR_OK);
    ASSERT_TRUE(wait_detects(n + 2));
    std::vector<std::vector<uint8_t>> all = detects();
    std::vector<std::vector<uint8_t>> after(all.begin() + long(n), all.end());
    EXPECT_EQ(after, (std::vector<std::vector<uint8_t>>{{0, 0}, {0, 1}}));
    EXPECT_EQ(init_media_notices().size(), init);
}

TEST_F(Fmgr, DetectionByDefaultWatchesTheVxLineOnly) {
    start("fmgr-default");
    fat_image("sd.img", 16, 32);
    size_t n = detects().size();
    ASSERT_EQ(sim::cardslot_insert(CardKind::Sd, "sd.img"), "");
    sys::sleep_ns(500 * 1000000ll);
    EXPECT_EQ(detects().size(), n) << "an SD card needs fake mode 3 (adjustment item 195)";
    EXPECT_EQ(Fmgr_Redetect(), FMGR_OK);
    EXPECT_EQ(detects().back(), (std::vector<uint8_t>{0, 0}));
}

// An unmount that files open on the card refuse (a drive change while the media keep their
// files open) leaves the volume mounted: the next mount of the drive takes it as it is, the
// open file still writes and closes, and the drive then unmounts cleanly. A card pulled
// in between loses the old volume and its open file at that mount, which finds no medium;
// put back, it mounts afresh.
class FmgrKeptVolume : public FmgrRig {
protected:
    // A card mounted with OLD.TXT on it and KEPT.TXT open (its first part written), whose
    // unmount the open file refused.
    void refused_unmount(const char* name);
    void refused_unmount_then_mount(bool pulled);
    // The old volume and its open file's handle gone with the pulled card, the card put back
    // mounts afresh with what it held.
    void put_back_after_the_old_volume_went();
    std::string image;
    std::vector<uint8_t> old = pattern(3000, 4), first = pattern(40000, 7);
    uint32_t h = 0;
};

void FmgrKeptVolume::refused_unmount(const char* name) {
    start(name);
    image = fat_image("vx.img", 16, 32);
    insert_card(CardKind::Vx, "vx.img");
    ASSERT_EQ(mount().result, FMGR_OK);
    ASSERT_EQ(put_file("A:\\OLD.TXT", old), FMGR_OK);
    h = open_file("A:\\KEPT.TXT", 6);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(write_all(h, first), FMGR_OK);
    EXPECT_NE(unmount().result, FMGR_OK) << "a file is open";
}

void FmgrKeptVolume::put_back_after_the_old_volume_went() {
    EXPECT_EQ(Fsys_GetDriveLetter("/dev/vx"), 0) << "the old volume went";
    EXPECT_EQ(close_file(h), FMGR_ERR_PARAM) << "the old volume's handle went with it";
    insert_card(CardKind::Vx, "vx.img");
    ASSERT_EQ(mount().result, FMGR_OK) << "mounted afresh";
    EXPECT_EQ(read_back("A:\\OLD.TXT"), old);
    EXPECT_EQ(unmount().result, FMGR_OK);
}

void FmgrKeptVolume::refused_unmount_then_mount(bool pulled) {
    ASSERT_NO_FATAL_FAILURE(refused_unmount(pulled ? "fmgr-kept-pulled" : "fmgr-kept"));
    std::vector<uint8_t> second = pattern(9000, 3);
    uint32_t state = 0;
    char letter = 0;
    ASSERT_EQ(Fmgr_GetDriveState(1, &state, &letter), FMGR_OK);
    EXPECT_EQ(state, 1u);
    if (pulled) {
        remove_card(CardKind::Vx);
        EXPECT_EQ(mount().result, 0x1E1004) << "no medium, not mounted already";
        ASSERT_EQ(Fmgr_GetDriveState(1, &state, &letter), FMGR_OK);
        EXPECT_EQ(state, 0u);
        put_back_after_the_old_volume_went();
        return;
    }
    ASSERT_EQ(mount().result, FMGR_OK) << "not refused as mounted already";
    FmgrMediaInfo mi{};
    ASSERT_EQ(Fmgr_GetMediaInfo(1, &mi), FMGR_OK);
    EXPECT_EQ(mi.flags, 0u);
    EXPECT_EQ(write_all(h, second), FMGR_OK);
    EXPECT_EQ(close_file(h), FMGR_OK);
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(read_back("A:\\KEPT.TXT"), first);
    EXPECT_EQ(read_back("A:\\OLD.TXT"), old);
    EXPECT_EQ(unmount().result, FMGR_OK);
    ASSERT_EQ(Fmgr_GetDriveState(1, &state, &letter), FMGR_OK);
    EXPECT_EQ(state, 0u);
    std::string out;
    EXPECT_EQ(fsck(image, false, &out), 0) << out;
}

TEST_F(FmgrKeptVolume, AnUnmountRefusedForOpenFilesLeavesTheVolumeForTheNextMount) { refused_unmount_then_mount(false); }
TEST_F(FmgrKeptVolume, ACardPulledAfterARefusedUnmountLosesTheOldVolume) { refused_unmount_then_mount(true); }

// A card pulled from under a volume its open files kept, while it was lent to a computer
// (the mass-storage check of the medium over the kept volume) or not: the unmount that
// follows finds no medium and takes the old volume with it, and the drive's media
// information says no medium, as after any removal, for whoever reads it before the next
// mount (the media server takes a drive whose status is not "no medium" for mounted and
// waits for its unmount). Put back, the card mounts afresh.
class FmgrPulledUnderKeptVolume : public FmgrKeptVolume, public ::testing::WithParamInterface<bool> {};

TEST_P(FmgrPulledUnderKeptVolume, TheUnmountAfterThePullTakesTheVolumeAndSaysNoMedium) {
    const bool lent = GetParam();
    ASSERT_NO_FATAL_FAILURE(refused_unmount(lent ? "fmgr-kept-lent-pulled" : "fmgr-kept-pulled-unmount"));
    if (lent) {
        ASSERT_EQ(mount(2).result, FMGR_OK) << "the medium checked for the computer";
    }
    remove_card(CardKind::Vx);
    EXPECT_EQ(unmount().result, 0x1E1004) << "no medium";
    uint32_t state = 0;
    char letter = 0;
    ASSERT_EQ(Fmgr_GetDriveState(1, &state, &letter), FMGR_OK);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(letter, 0);
    FmgrMediaInfo mi{};
    ASSERT_EQ(Fmgr_GetMediaInfo(1, &mi), FMGR_OK);
    EXPECT_EQ(mi.flags, FMGR_MEDIA_NONE);
    EXPECT_EQ(mi.type, 0xFFFFFFFFu);
    ASSERT_NO_FATAL_FAILURE(put_back_after_the_old_volume_went());
    std::string out;
    EXPECT_EQ(fsck(image, false, &out), 0) << out;
}

INSTANTIATE_TEST_SUITE_P(LentOrNot, FmgrPulledUnderKeptVolume, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Lent" : "NotLent"; });

}  // namespace
