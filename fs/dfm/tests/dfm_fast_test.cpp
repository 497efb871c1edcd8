// The fast start on a card and the internal flash: the snapshot written at power-off
// serves the next power-on without a scan and the numbering goes on; a snapshot that is
// damaged, of another layout or drive, consumed, overtaken by a full start, or of a card
// changed while the camera was off is refused and the full start numbers past every file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "flashbackup/engine/tests/flash_machine.h"
#include "fs/backupinfo/backupinfo.h"
#include "fs/dfm/dfm.h"
#include "fs/dfm/dfm_table.h"
#include "fs/dfm/tests/dfm_card_fixture.h"

namespace dfm_fast_test {

using namespace dfmtest;

namespace {

constexpr uint32_t kBlock = 66912;

std::vector<CardFile> jpegs(const std::string& folder, uint16_t from, uint16_t to) {
    std::vector<CardFile> out;
    for (uint32_t n = from; n <= to; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "DSC0%04u.JPG", n);
        out.push_back({"DCIM/" + folder + "/" + name, 1000 + n});
    }
    return out;
}

const DfmDate kToday{2026, 1, 2};

class DfmSnapshot : public DfmCard {
protected:
    void Boot(const std::string& name) {
        BackupInfo_Forget();
        // Each still folder with its movie folder: recording goes on in the highest.
        boot(name, jpegs("100VXDCF", 1, 3) + jpegs("101VXDCF", 1, 2), {"MP_ROOT/100ANV01", "MP_ROOT/101ANV01"});
        m_flash.add();
        // The start of the run registers the region; the full start finds no snapshot.
        BackupInfo_Forget();
        DfmInitParam standard{1, 1, 0};
        DFM_Initialize(&standard);
        DfmStartResult r = start_dfm(101);
        ASSERT_EQ(r.result, DFM_ERR_OK);
    }
    // The flash's store and its driver go with the case, so that the next case loads the
    // driver afresh.
    void TearDown() override {
        BackupInfo_Forget();
        m_flash.remove();
        DfmCard::TearDown();
    }
    // The power-off's keeping of drive 0 with the play object and recording folder.
    void PowerOff(uint16_t play_folder = 101, uint16_t play_object = 2, uint16_t rec_folder = 101) {
        DfmBackUpParam keep{0, 2, {}, {play_folder, play_object, 0}, {}, rec_folder};
        ASSERT_EQ(DFM_SetBackUpData(&keep), DFM_ERR_OK);
    }
    // Memory starts afresh; the flash and the card keep what they hold.
    void PowerOn() {
        BackupInfo_Forget();
        FlashLib::Abandon();
        ASSERT_EQ(FlashLib::Init(), 0u);
        dfm_InitTables();
        DfmInitParam standard{1, 1, 0};
        DFM_Initialize(&standard);
    }
    uint8_t FastStart(DfmObjectId* play = nullptr, DfmFolderId* rec = nullptr) {
        DfmObjectId p{9, 9, 9};
        DfmFolderId r{9, 9};
        uint8_t restored = 9;
        EXPECT_EQ(DFM_FastStart(0, &p, &r, &restored), DFM_ERR_OK);
        if (play != nullptr) *play = p;
        if (rec != nullptr) *rec = r;
        return restored;
    }
    uint8_t SameCard() {
        uint8_t same = 9;
        EXPECT_EQ(DFM_FastStartCheckMedia(0, &same), DFM_ERR_OK);
        return same;
    }
    DfmObjectId Reserve(uint16_t folder) {
        DfmFolderId f{folder, 0};
        DfmObjectId id{};
        EXPECT_EQ(DFM_ObjGetObjectNext(&f, &kToday, &id), DFM_ERR_OK);
        return id;
    }
    uint16_t FolderObjects(uint16_t folder) {
        DfmFolderId f{folder, 0};
        uint16_t n = 0;
        DFM_DirGetObjectCount(&f, &n);
        return n;
    }
    fbtest::BackupFlash m_flash;

    void TheNumberingGoesOn();
    void DamagedOrForeign();
    void Overtaken();
    void ChangedWhileOff();
};

// One machine for every part, in a process of its own: a second machine of the process
// would not see its card inserted once the flash's controllers are installed.
TEST_F(DfmSnapshot, TheSnapshotServesOnePowerOnOfTheSameCardAndIsRefusedOtherwise) {
    DFM_REQUIRE_MTOOLS();
    Boot("dfm-fast-start");
    {
        SCOPED_TRACE("a power-on after the power-off takes the tables without a scan; the numbering goes on");
        TheNumberingGoesOn();
    }
    {
        SCOPED_TRACE("a damaged or foreign snapshot is refused and the full start is right");
        DamagedOrForeign();
    }
    {
        SCOPED_TRACE("a full start or an erase after the power-off retires the snapshot");
        Overtaken();
    }
    {
        SCOPED_TRACE("a card changed while off is scanned and nothing is numbered over");
        ChangedWhileOff();
    }
}

void DfmSnapshot::TheNumberingGoesOn() {
    PowerOff();
    PowerOn();
    DfmObjectId play{};
    DfmFolderId rec{};
    ASSERT_EQ(FastStart(&play, &rec), 1);
    EXPECT_EQ(play.folder, 101);
    EXPECT_EQ(play.object, 2);
    EXPECT_EQ(rec.folder, 101);
    ASSERT_EQ(SameCard(), 1);
    EXPECT_EQ(dfm_currentEntryInfo, 0) << "no folder was read";
    uint16_t folders = 0, min = 0, max = 0;
    uint32_t objects = 0;
    DFM_GetDirCount(0, &folders);
    DFM_GetObjCount(0, &objects);
    DFM_GetFolderMinMaxNumber(0, &min, &max);
    EXPECT_EQ(folders, 2);
    EXPECT_EQ(objects, 5u);
    EXPECT_EQ(min, 100);
    EXPECT_EQ(max, 101);
    // The play object answers from its saved record before its folder is read.
    DfmObjectId saved{101, 2, 0};
    uint32_t size = 0;
    uint16_t index = 0;
    ASSERT_EQ(DFM_ObjGetFileSize(&saved, &size), DFM_ERR_OK);
    EXPECT_EQ(size, 1002u);
    ASSERT_EQ(DFM_ObjGetObjectIndex(&saved, &index), DFM_ERR_OK);
    EXPECT_EQ(index, 2);
    // A shot before any request goes aside and numbers on from the card's last file.
    DfmObjectId shot = Reserve(101);
    EXPECT_EQ(shot.folder, 101);
    EXPECT_EQ(shot.object, 3);
    // The first request's pre-step reads the current folders and merges the shot.
    uint16_t lo = 0, hi = 0;
    DfmFolderId f101{101, 0};
    ASSERT_EQ(DFM_DirGetObjectMinMaxNumberForUSB(&f101, &lo, &hi), DFM_ERR_OK);
    EXPECT_EQ(dfm_currentEntryInfo, 1);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    EXPECT_EQ(FolderObjects(101), 3);
    EXPECT_EQ(Reserve(101).object, 4);
    // The snapshot served once.
    PowerOn();
    EXPECT_EQ(FastStart(), 0);
}

// The record as the next power-on reads it, changed in memory before the fast start takes
// it: every change is refused (a forged one with its sum put right too).
void DfmSnapshot::DamagedOrForeign() {
    ASSERT_EQ(start_dfm(101).result, DFM_ERR_OK);
    struct Case {
        const char* what;
        uint32_t at;
        uint8_t value;
        bool fix_sum;
    };
    const Case cases[] = {
        {"current entry's drive", 0, 0x01, false},
        {"media information", 24 + 6, 0x70, false},
        {"a folder entry", 120 + 20 * 3, 0x55, false},
        {"the movie info's last byte", 66909, 0x12, false},
        {"the checksum", 66910, 0x00, false},
        {"drive-valid flag", 36168, 0x00, true},
        {"drive of the current entry, sum right", 0, 0x01, true},
        {"recording folder 1125, sum right", 3, 0x04, true},
        {"folder state of no meaning, sum right", 120 + 20 * 1 + 15, 0xC2, true},
        {"highest folder 1125, sum right", 24 + 7, 0x04, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PowerOff();
        PowerOn();
        BackupInfo_Lock();
        auto* block = static_cast<uint8_t*>(BackupInfo_GetItem(dfm_hFlashif));
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(block[36168], 1) << "a snapshot was kept";
        block[c.at] = block[c.at] == c.value ? uint8_t(c.value ^ 0x40) : c.value;
        if (c.fix_sum) {
            uint32_t sum = 0;
            for (uint32_t i = 0; i < 66910; ++i) sum += block[i];
            block[66910] = uint8_t(sum);
            block[66911] = uint8_t(sum >> 8);
        }
        BackupInfo_Unlock();
        DfmObjectId play{};
        DfmFolderId rec{};
        EXPECT_EQ(FastStart(&play, &rec), 0);
        EXPECT_EQ(play.folder, 0);
        EXPECT_EQ(rec.folder, 0);
        EXPECT_EQ(dfm_currentEntryInfo, 1);
        DfmStartResult r = start_dfm(101);
        ASSERT_EQ(r.result, DFM_ERR_OK);
        EXPECT_EQ(Reserve(101).object, 3);
        DfmObjectId last{101, 3, 0};
        ASSERT_EQ(DFM_ObjCancelLastObject(&last), DFM_ERR_OK);
    }
    // A layout of another size (a region more) and another drive's snapshot.
    PowerOff();
    BackupInfo_Forget();
    FlashLib::Abandon();
    ASSERT_EQ(FlashLib::Init(), 0u);
    dfm_InitTables();
    BackupInfo_Register(8);
    DfmInitParam standard{1, 1, 0};
    DFM_Initialize(&standard);
    EXPECT_EQ(FastStart(), 0) << "another layout";
    start_dfm(101);
    PowerOff();
    PowerOn();
    DfmObjectId p{};
    DfmFolderId r{};
    uint8_t restored = 9;
    ASSERT_EQ(DFM_FastStart(1, &p, &r, &restored), DFM_ERR_OK);
    EXPECT_EQ(restored, 0) << "drive B is not in the snapshot";
}

// The card changed on a computer while the camera was off: the snapshot itself is sound,
// the card is not what it describes, and the full start numbers past the new files.
void DfmSnapshot::ChangedWhileOff() {
    ASSERT_EQ(start_dfm(101).result, DFM_ERR_OK);
    struct Case {
        const char* what;
        const char* command;
        uint16_t next;  // the recording folder's next number after the full start
    };
    const Case cases[] = {
        {"a picture added to the recording folder", "mcopy -Q x:/DCIM/101VXDCF/DSC00002.JPG x:/DCIM/101VXDCF/DSC00007.JPG", 8},
        {"a picture renamed, same size", "mren x:/DCIM/101VXDCF/DSC00007.JPG x:/DCIM/101VXDCF/DSC00009.JPG", 10},
        {"a picture removed from another folder", "mdel x:/DCIM/100VXDCF/DSC00003.JPG", 10},
        {"a folder made", "mmd x:/DCIM/102VXDCF", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PowerOff();
        std::string out;
        ASSERT_EQ(on_card(c.command, &out), 0) << out;
        PowerOn();
        ASSERT_EQ(FastStart(), 1);
        EXPECT_EQ(SameCard(), 0);
        EXPECT_EQ(dfm_currentEntryInfo, 1);
        uint16_t folders = 9;
        DFM_GetDirCount(0, &folders);
        EXPECT_EQ(folders, 0) << "the restored tables are gone";
        DfmStartResult r = start_dfm(101);
        ASSERT_EQ(r.result, DFM_ERR_OK);
        DfmObjectId shot = Reserve(101);
        EXPECT_EQ(shot.object, c.next);
        ASSERT_EQ(DFM_ObjCancelLastObject(&shot), DFM_ERR_OK);
    }
}

void DfmSnapshot::Overtaken() {
    ASSERT_EQ(start_dfm(101).result, DFM_ERR_OK);
    PowerOff();
    PowerOn();
    // This power-on scans (a cold start); more shots follow, then the power is lost.
    ASSERT_EQ(start_dfm(101).result, DFM_ERR_OK);
    PowerOn();
    EXPECT_EQ(FastStart(), 0);
    // An erase (the card left the slot) retires it too.
    ASSERT_EQ(start_dfm(101).result, DFM_ERR_OK);
    PowerOff();
    DfmBackUpParam erase{0, 1, {}, {}, {}, 0};
    ASSERT_EQ(DFM_SetBackUpData(&erase), DFM_ERR_OK);
    PowerOn();
    EXPECT_EQ(FastStart(), 0);
}

}  // namespace
}  // namespace dfm_fast_test
