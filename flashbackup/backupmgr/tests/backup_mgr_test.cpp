// The backup manager: its tables and lookups; packs with parity in sector files on the
// simulated flash; base data, sector changes, start-up and destruction; power cuts during
// base data, appends and sector changes; and the "FBM" console on a started media core.
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "flashbackup/backupmgr/backup_mgr.h"
#include "flashbackup/engine/tests/flash_machine.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/tests/console_fixture.h"
#include "platform/bkup/bkup.h"
#include "sim/monitor/monitor_link.h"

namespace backup_mgr_test {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(BackupMgrTables, LookupsIteratorsNamesAndTheStoresResults) {
    UInt32 v = 0;
    EXPECT_EQ(BackupMgr::GetFileType(33, 2, &v), 0u);
    EXPECT_EQ(v, 33u);
    EXPECT_EQ(BackupMgr::GetFileType(4, 2, &v), 0u);
    EXPECT_EQ(v, 33u) << "the MPEG-2 PS application and database share the file";
    EXPECT_EQ(BackupMgr::GetFileType(5, 2, &v), BackupMgr::kUnknownPair);
    EXPECT_EQ(BackupMgr::GetUserIDFromOperationModeAndMediaID(6, 2, &v), 0u);
    EXPECT_EQ(v, 4u);
    EXPECT_EQ(BackupMgr::GetUserIDFromOperationModeAndMediaID(7, 5, &v), 0u);
    EXPECT_EQ(v, 32u);
    v = 77;
    EXPECT_EQ(BackupMgr::GetUserIDFromOperationModeAndMediaID(8, 1, &v), BackupMgr::kUnknownPair);
    EXPECT_EQ(v, 77u) << "a missing combination leaves the output";
    // The iterator over the DCF database's media, and its end that stays the end.
    std::vector<UInt32> media;
    UInt32 rc = BackupMgr::GetMediaIDFromUserID(1, 32, &v);
    while (rc == 0) {
        media.push_back(v);
        rc = BackupMgr::GetMediaIDFromUserID(2, 32, &v);
    }
    EXPECT_EQ(media, (std::vector<UInt32>{1, 2, 5, 6, 3, 4}));
    EXPECT_EQ(rc, BackupMgr::kNoMorePack);
    EXPECT_EQ(BackupMgr::GetMediaIDFromUserID(2, 32, &v), BackupMgr::kNoMorePack);
    EXPECT_EQ(BackupMgr::GetMediaIDFromUserID(5, 32, &v), BackupMgr::kUnknownPair);
    UInt32 user = 0, medium = 0;
    ASSERT_EQ(BackupMgr::GetUserIDAndMediaIDFromFileType(1, 41, &user, &medium), 0u);
    EXPECT_EQ(user, 4u);
    ASSERT_EQ(BackupMgr::GetUserIDAndMediaIDFromFileType(2, 41, &user, &medium), 0u);
    EXPECT_EQ(user, 33u);
    EXPECT_EQ(medium, 5u);
    struct Result {
        UInt32 store, manager;
    };
    const Result results[] = {{0, 0}, {10, BackupMgr::kNoMorePack}, {87, BackupMgr::kNoBase}, {0xFFFFFFFF, BackupMgr::kStoreFailure},
                              {14, BackupMgr::kStoreFailure}};
    for (const Result& r : results) EXPECT_EQ(BackupMgr::ConvertFlashResult(r.store), r.manager) << r.store;
    EXPECT_EQ(BackupMgr::SetSectorManagerInfo(21, 1, 2, 3, 4), BackupMgr::kRefused);
    EXPECT_EQ(BackupMgr::GetOperationMode(0, 0, nullptr), BackupMgr::kRefused);
    EXPECT_STREQ(BackupMgr::GetMediaIDName(5), "   FLASH  ");
    EXPECT_STREQ(BackupMgr::GetMediaIDName(9), "??????????");
    EXPECT_STREQ(BackupMgr::GetUserIDName(33), " M2PS  DB");
    EXPECT_STREQ(BackupMgr::GetFileTypeName(-1), "              ");
    EXPECT_STREQ(BackupMgr::GetFileTypeName(41), "FLASH M2PS+HDM");
    EXPECT_STREQ(BackupMgr::GetOperationModeName(8), "DCFONLY");
    UInt32 base = 0, max = 0;
    ASSERT_EQ(BackupMgr::GetFileTypeSizeInfo(64, &base, &max), 0u);
    EXPECT_EQ(base, 0x1F800u);
    EXPECT_EQ(BackupMgr::GetFileTypeSizeInfo(7, &base, &max), BackupMgr::kUnknownPair);
}

// ---- on the flash -----------------------------------------------------------------------------

// The base data the test users write: one pack each with the generation in its text.
int g_generation = 1;
UInt32 g_failUser = 0;
UInt32 write_text(UInt32 user, UInt32 medium, UInt8 dataId, const std::string& text) {
    BackupPackHandle h;
    UInt32 rc = BackupMgr::WritePackBegin(user, medium, dataId, static_cast<UInt32>(text.size()), &h, 0, 0);
    if (rc == 0) rc = BackupMgr::WritePack(&h, text.data(), static_cast<UInt32>(text.size()));
    if (rc == 0) rc = BackupMgr::WritePackEnd(&h);
    return rc;
}
UInt32 base_of(void* data) {
    const UInt32* pair = static_cast<const UInt32*>(data);
    if (pair[0] == g_failUser) return 0x55;
    char text[16];
    std::snprintf(text, sizeof text, "base%d-%02u", g_generation, static_cast<unsigned>(pair[0]));
    return write_text(pair[0], pair[1], 1, text);
}

class BackupMgrFlash : public fbtest::FlashMachine {
protected:
    void SetUp() override {
        FlashMachine::SetUp();
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        ASSERT_EQ(FlashLib::Init(), 0u);
        Start();
        g_generation = 1;
        g_failUser = 0;
    }
    void TearDown() override {
        for (const UInt32* p : m_registered) BackupMgr::DeleteWriteBaseDataFunction(p[0], p[1]);
        FlashMachine::TearDown();
    }
    void Start() {
        BackupMgr::ForcedClearAllSectors();
        BackupMgr::Init();
    }
    void Restart() {
        FlashLib::Abandon();
        Reload();
        ASSERT_EQ(FlashLib::Init(), 0u);
        Start();
    }
    void Register(UInt32 user, UInt32 medium) {
        m_pairs.push_back({user, medium});
        UInt32* pair = m_pairs.back().data();
        m_registered.push_back(pair);
        ASSERT_EQ(BackupMgr::EntryWriteBaseDataFunction(user, &base_of, pair, medium), 0u);
    }
    // Every pack of a user, as "id:text".
    std::vector<std::string> Packs(UInt32 user, UInt32 medium, UInt32* end = nullptr) {
        std::vector<std::string> out;
        BackupPackHandle h;
        UInt8 id = 0;
        const UInt8* payload = nullptr;
        UInt32 length = 0;
        UInt32 rc = BackupMgr::ReadFirstPackData(user, medium, &id, &payload, &length, &h);
        while (rc == 0) {
            out.push_back(std::to_string(id) + ":" + std::string(reinterpret_cast<const char*>(payload), length));
            BackupMgr::FreeReadPackBuffer(&h);
            rc = BackupMgr::ReadNextPackData(&h, &id, &payload, &length);
        }
        BackupMgr::FreeReadPackBuffer(&h);
        if (end != nullptr) *end = rc;
        return out;
    }
    Bytes Raw(UInt32 handle, UInt32 from, UInt32 length) {
        Bytes out(length, 0);
        EXPECT_EQ(FlashLib::ChangeSeekPoint(handle, 0, static_cast<Int32>(from)), 0u);
        UInt32 got = 0;
        EXPECT_EQ(FlashLib::ReadSector(handle, length, out.data(), &got), 0u);
        return out;
    }
    const BackupMgr::SectorRow& Row(int i) { return BackupMgr::m_sectorManagerTable[i]; }

    std::vector<std::array<UInt32, 2>> m_pairs = std::vector<std::array<UInt32, 2>>();
    std::vector<UInt32*> m_registered;

public:
    BackupMgrFlash() { m_pairs.reserve(16); }
};

TEST_F(BackupMgrFlash, PacksCarryTheirParityAndRefuseLengthsThatLie) {
    Register(4, 2);
    Register(33, 2);
    ASSERT_EQ(BackupMgr::InitBackupData(6, 2), 0u);
    EXPECT_EQ(Row(4).sectorName, 33u);
    ASSERT_NE(Row(4).handle, 0u);
    EXPECT_EQ(Row(4).inUse, 1u);
    // The information pack {6, 2} opens the file.
    EXPECT_EQ(Raw(Row(4).handle, 0, 10), (Bytes{0x80, 0x00, 0x00, 0x00, 0x02, 0x00, 0x06, 0x02, 0x84, 0x02}));
    EXPECT_EQ(Packs(4, 2), (std::vector<std::string>{"1:base1-04"}));
    EXPECT_EQ(Packs(33, 2), (std::vector<std::string>{"1:base1-33"}));
    // Header and payload words that give 0xFFFF: stored as 0, read back good.
    const UInt8 odd[2] = {0xF9, 0xFE};
    BackupPackHandle h;
    ASSERT_EQ(BackupMgr::WritePackBegin(4, 2, 1, 2, &h, 0, 0), 0u);
    ASSERT_EQ(BackupMgr::WritePack(&h, odd, 2), 0u);
    ASSERT_EQ(BackupMgr::WritePackEnd(&h), 0u);
    EXPECT_EQ(h.parity, 0xFFFF);
    std::vector<std::string> packs = Packs(4, 2);
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[1], std::string("1:\xF9\xFE"));
    // Refusals: an odd length, data ID 255; the buffer goes back each time.
    EXPECT_EQ(BackupMgr::WritePackBegin(4, 2, 1, 7, &h, 0, 0), BackupMgr::kRefused);
    EXPECT_EQ(BackupMgr::m_rwBufferInfo[0].holder.load(), nullptr);
    EXPECT_EQ(BackupMgr::WritePackBegin(4, 2, 255, 8, &h, 0, 0), BackupMgr::kRefused);
    EXPECT_EQ(BackupMgr::m_rwBufferInfo[0].holder.load(), nullptr);
    EXPECT_EQ(BackupMgr::WritePackBegin(4, 2, 1, BackupMgr::kMaxPayload + 2, &h, 0, 0), BackupMgr::kRefused);
    EXPECT_EQ(BackupMgr::WritePackBegin(4, 4, 1, 8, &h, 0, 0), BackupMgr::kNoSector) << "no file on the second slot";
    BackupMgr::FreeWritePackBuffer(&h);
    // 60 + 50 into 100; an end after 60 of 100.
    Bytes data(100, 0x11);
    ASSERT_EQ(BackupMgr::WritePackBegin(4, 2, 2, 100, &h, 0, 0), 0u);
    ASSERT_EQ(BackupMgr::WritePack(&h, data.data(), 60), 0u);
    EXPECT_EQ(BackupMgr::WritePack(&h, data.data(), 50), BackupMgr::kPackLength);
    EXPECT_EQ(BackupMgr::WritePackEnd(&h), BackupMgr::kNotBegun) << "the buffer went with the failure";
    ASSERT_EQ(BackupMgr::WritePackBegin(4, 2, 2, 100, &h, 0, 0), 0u);
    ASSERT_EQ(BackupMgr::WritePack(&h, data.data(), 60), 0u);
    EXPECT_EQ(BackupMgr::WritePackEnd(&h), BackupMgr::kPackLength);
    EXPECT_EQ(Packs(4, 2).size(), 2u) << "no failed pack reached the file";
    UInt16 size = 0;
    EXPECT_EQ(BackupMgr::GetPackSize(&size), 0u);
    EXPECT_EQ(size, 8);
    // A pack whose parity lies ends the reading there (one inside a sector: one at a
    // sector's start is taken for a pack a power loss cut, and passed over).
    UInt8 bad[16] = {0xF0, 0, 4, 3, 0, 0, 4, 0, 1, 2, 3, 4, 0x55, 0x55};
    FlashLib::PutPadding(bad + 14, 2);
    UInt32 written = 0;
    ASSERT_EQ(FlashLib::AddSectorData(Row(4).handle, 16, bad, &written), 0u);
    UInt32 end = 0;
    EXPECT_EQ(Packs(4, 2, &end).size(), 2u);
    EXPECT_EQ(end, BackupMgr::kPackBroken);
}

TEST_F(BackupMgrFlash, AReaderSkipsOtherUsersAndPaddingAndPutsTheWritePointAtTheErasedEnd) {
    Register(16, 2);
    ASSERT_EQ(BackupMgr::InitBackupData(4, 2), 0u);
    const UInt32 h = Row(3).handle;
    EXPECT_EQ(Row(3).sectorName, 32u);
    EXPECT_EQ(Row(3).operationMode, 4u);
    UInt32 mode = 0;
    ASSERT_EQ(BackupMgr::GetOperationMode(0, 0, &mode), 0u);
    EXPECT_EQ(mode, 4u);
    EXPECT_EQ(BackupMgr::m_movieMediaID, 2u);
    // A user-33 pack put in by hand between two of user 16's.
    UInt8 other[10] = {33, 5, 0, 0, 2, 0, 0xAB, 0xCD};
    UInt16 parity = static_cast<UInt16>((33 | 5 << 8) ^ 2 ^ (0xAB | 0xCD << 8));
    other[8] = static_cast<UInt8>(parity);
    other[9] = static_cast<UInt8>(parity >> 8);
    UInt32 written = 0;
    ASSERT_EQ(FlashLib::AddSectorData(h, 10, other, &written), 0u);
    ASSERT_EQ(write_text(16, 2, 7, "last"), 0u);
    Restart();
    ASSERT_EQ(Row(3).handle != 0 && Row(3).inUse == 1, true);
    UInt32 end = 0;
    EXPECT_EQ(Packs(16, 2, &end), (std::vector<std::string>{"1:base1-16", "7:last"}));
    EXPECT_EQ(end, BackupMgr::kNoMorePack);
    FlashSectorInfo info{};
    ASSERT_EQ(FlashLib::GetSectorInfo(Row(3).handle, &info), 0u);
    EXPECT_EQ(info.validDataSize, 3 * 512u) << "the write point at the erased sector";
    ASSERT_EQ(write_text(16, 2, 8, "after1"), 0u);
    EXPECT_EQ(Packs(16, 2).back(), "8:after1");
    // A 100-byte pack needs 116 free bytes: the remaining size is the store's free size.
    UInt32 remain = 0, valid = 0, limit = 0;
    ASSERT_EQ(BackupMgr::GetRemainSize(16, 2, &remain, &valid, &limit), 0u);
    EXPECT_EQ(valid, 4 * 512u);
    EXPECT_EQ(limit, 0x9D800u);
    UInt8 over = 9;
    EXPECT_EQ(BackupMgr::GetBaseOverFlag(16, 2, &over), 0u);
    EXPECT_EQ(over, 0);
    EXPECT_EQ(BackupMgr::GetSectorStatus(16, 2), 0u);
    EXPECT_EQ(BackupMgr::GetSectorStatus(16, 3), BackupMgr::kNoSector);
    EXPECT_EQ(BackupMgr::GetBaseOverFlag(16, 3, &over), BackupMgr::kNoBase);
    EXPECT_EQ(BackupMgr::GetSectorStatus(), 0u);
}

TEST_F(BackupMgrFlash, BaseDataSectorChangesStartUpAndDestruction) {
    // Not registered: no base data, the mode is taken back.
    EXPECT_EQ(BackupMgr::InitBackupData(4, 2), BackupMgr::kUnknownPair);
    EXPECT_EQ(BackupMgr::m_movieOperationMode, 0u);
    EXPECT_EQ(BackupMgr::ChangeSector(16, 2), BackupMgr::kNotBegun) << "no file open yet";
    UInt32 handle = 9;
    EXPECT_EQ(BackupMgr::GetSectorHandleFromOperatioModeAndMediaID(4, 2, &handle), BackupMgr::kUnknownPair);
    EXPECT_EQ(handle, 9u);
    Register(16, 2);
    ASSERT_EQ(BackupMgr::InitBackupData(4, 2), 0u);
    EXPECT_EQ(Row(3).sectorName, 32u);
    EXPECT_EQ(Row(3).inUse, 1u);
    EXPECT_EQ(Row(3).operationMode, 4u);
    const UInt32 h = Row(3).handle;
    ASSERT_EQ(write_text(16, 2, 2, "journals"), 0u);
    g_generation = 2;
    ASSERT_EQ(BackupMgr::ChangeSector(16, 2), 0u);
    EXPECT_EQ(Row(3).handle, h) << "the relocation keeps the handle";
    EXPECT_EQ(Packs(16, 2), (std::vector<std::string>{"1:base2-16"}));
    // A user function that fails leaves the relocation unfinished: the old copy stays.
    g_generation = 3;
    g_failUser = 16;
    EXPECT_EQ(BackupMgr::ChangeSector(16, 2), 0x55u);
    g_failUser = 0;
    Restart();
    EXPECT_EQ(Packs(16, 2), (std::vector<std::string>{"1:base2-16"}));
    // Start-up from a file of the flash: row 5, movie mode 4 on medium 5; a still file.
    Register(16, 5);
    Register(4, 5);
    Register(32, 5);
    ASSERT_EQ(BackupMgr::InitBackupData(4, 5), 0u);
    ASSERT_EQ(BackupMgr::InitBackupData(6, 5), 0u);
    ASSERT_EQ(BackupMgr::InitBackupData(7, 5), 0u);
    Restart();
    EXPECT_EQ(Row(5).sectorName, 40u);
    EXPECT_EQ(Row(5).inUse, 1u);
    EXPECT_EQ(Row(5).operationMode, 4u);
    EXPECT_EQ(Row(5).mediaID, 5u);
    EXPECT_EQ(BackupMgr::m_stillOperationMode, 7u);
    EXPECT_EQ(BackupMgr::m_stillMediaID, 5u);
    UInt8 index = 0;
    EXPECT_EQ(BackupMgr::GetSectorManagerInfoTableIndexFromUserID(16, 5, &index), 0u);
    EXPECT_EQ(index, 5);
    // Every file of the internal flash goes; the HDD's stays.
    EXPECT_EQ(BackupMgr::DestroyMode(5, 0), 0u);
    for (UInt32 type : {40u, 41u, 104u}) EXPECT_NE(FlashLib::CheckExistFile(type), 69u) << type;
    EXPECT_EQ(FlashLib::CheckExistFile(32), 69u);
    EXPECT_EQ(BackupMgr::m_stillOperationMode, 0u);
    EXPECT_EQ(BackupMgr::DestroyUser(16, 2), 0u);
    EXPECT_NE(FlashLib::CheckExistFile(32), 69u);
    EXPECT_EQ(BackupMgr::GetSectorStatus(), BackupMgr::kNoSector);
    EXPECT_EQ(BackupMgr::ChangeSector(0u), BackupMgr::kUnknownPair) << "no movie mode";
}

// Base data that a user failed is written again by the next request in the same run, for a
// new file as for a relocation, and only the last complete base data is read.
TEST_F(BackupMgrFlash, BaseDataThatFailedStartsOverAtTheNextRequest) {
    Register(16, 2);
    g_failUser = 16;
    EXPECT_EQ(BackupMgr::InitBackupData(4, 2), 0x55u);
    g_failUser = 0;
    ASSERT_EQ(BackupMgr::InitBackupData(4, 2), 0u) << "the unfinished new file is not relocated";
    EXPECT_EQ(Row(3).inUse, 1u);
    EXPECT_EQ(Packs(16, 2), (std::vector<std::string>{"1:base1-16"}));
    ASSERT_EQ(write_text(16, 2, 2, "journals"), 0u);
    g_generation = 2;
    g_failUser = 16;
    EXPECT_EQ(BackupMgr::ChangeSector(16, 2), 0x55u);
    g_failUser = 0;
    g_generation = 3;
    ASSERT_EQ(BackupMgr::ChangeSector(16, 2), 0u) << "the unfinished copy is dropped, the relocation starts again";
    EXPECT_EQ(Packs(16, 2), (std::vector<std::string>{"1:base3-16"}));
    Restart();
    EXPECT_EQ(Row(3).inUse, 1u);
    EXPECT_EQ(Packs(16, 2), (std::vector<std::string>{"1:base3-16"}));
}

// Power cuts at chosen programs and erases of base data, an append and a sector change:
// after the start the packs are those of the last complete step, never a mixture, and a
// cut append leaves a sector that takes the next pack.
TEST_F(BackupMgrFlash, APowerCutLeavesThePacksOfTheLastCompleteStep) {
    Register(4, 2);
    Register(33, 2);
    sim::onenand::Snapshot base = sim::onenand::snapshot();
    struct Step {
        std::string what;
        std::function<void()> run;
        std::vector<std::string> after4, after33;
        uint64_t end = 0;
    };
    std::vector<Step> steps;
    steps.push_back({"base data", [] { ASSERT_EQ(BackupMgr::InitBackupData(6, 2), 0u); }, {}, {}});
    steps.push_back({"append", [] { ASSERT_EQ(write_text(4, 2, 3, "appended"), 0u); }, {}, {}});
    steps.push_back({"sector change", [] {
                         g_generation = 2;
                         ASSERT_EQ(BackupMgr::ChangeSector(4, 2), 0u);
                     }, {}, {}});
    sim::onenand::journal_start();
    const uint64_t first = sim::onenand::operations();
    for (Step& s : steps) {
        s.run();
        // The blocks a step leaves to erase are erased within it: the engine's idle task would
        // erase them at a moment of its own, in this step's count or the next one's, or after
        // the journal was taken.
        ASSERT_EQ(BackupMgr::WaitDeleteSector(), 0u) << s.what;
        s.after4 = Packs(4, 2);
        s.after33 = Packs(33, 2);
        s.end = sim::onenand::operations() - first;
    }
    ASSERT_EQ(steps[2].after4, (std::vector<std::string>{"1:base2-04"}));
    std::vector<sim::onenand::Op> journal = sim::onenand::journal_take();
    ASSERT_EQ(journal.size(), steps.back().end);
    std::vector<uint64_t> cuts;
    uint64_t from = 1;
    for (const Step& s : steps) {
        for (uint64_t c : {from, (from + s.end) / 2, s.end}) cuts.push_back(c);
        from = s.end + 1;
    }
    for (uint64_t cut : cuts) {
        size_t k = 0;
        while (steps[k].end < cut) ++k;
        SCOPED_TRACE("a cut at operation " + std::to_string(cut) + " of " + std::to_string(journal.size()) + " (" +
                     steps[k].what + ")");
        CutAt(base, journal, cut);
        Load();
        ASSERT_EQ(FlashLib::Init(), 0u);
        Start();
        std::vector<std::string> now4 = Packs(4, 2), now33 = Packs(33, 2);
        const std::vector<std::string> none;
        const std::vector<std::string>& before4 = k == 0 ? none : steps[k - 1].after4;
        const std::vector<std::string>& before33 = k == 0 ? none : steps[k - 1].after33;
        bool asBefore = now4 == before4 && now33 == before33;
        bool asAfter = now4 == steps[k].after4 && now33 == steps[k].after33;
        EXPECT_TRUE(asBefore || asAfter) << now4.size() << " and " << now33.size() << " packs";
        if (k != 1 || now4.empty()) continue;
        // After a cut append the file takes a pack again and reads it back after a start.
        ASSERT_EQ(write_text(4, 2, 9, "next"), 0u);
        Restart();
        std::vector<std::string> more = Packs(4, 2);
        ASSERT_FALSE(more.empty());
        EXPECT_EQ(more.back(), "9:next");
    }
}

// ---- the console ---------------------------------------------------------------------------------

class FbmConsole : public fbtest::FlashMachine {
protected:
    void SetUp() override {
        FlashMachine::SetUp();
        MprCoreInitData data = mprtest::machine_init_data();
        ASSERT_EQ(MprCore::Init(&data), 0u);
        m_link.read_until("MON>", kTimeout);
    }
    void TearDown() override {
        BackupMgr::DeleteWriteBaseDataFunction(4, 2);
        BackupMgr::DeleteWriteBaseDataFunction(33, 2);
        BackupMgr::DeleteWriteBaseDataFunction(4, 3);
        BackupMgr::DeleteWriteBaseDataFunction(33, 3);
        FlashMachine::TearDown();
    }
    std::string Run(const std::string& line) { return m_link.command(line, "MON>", kTimeout); }
    static constexpr int64_t kTimeout = 60LL * 1000 * 1000 * 1000;
    sim::MonitorLink m_link;
};

TEST_F(FbmConsole, TheTestUsersBaseDataReadsBackAfterARestart) {
    std::string ltc = Run("FBM LTC 1");
    EXPECT_NE(ltc.find("Dummy EntryWriteBaseDataFunction for [M2PS DB ::Media HDD] Success "), std::string::npos) << ltc;
    std::string init = Run("FBM InitB 6 2");
    EXPECT_NE(init.find("testWBDAAR_M2PSDB[0]"), std::string::npos) << init;
    FlashLib::Abandon();
    Reload();
    ASSERT_EQ(FlashLib::Init(), 0u);
    BackupMgr::Init();
    std::string read = Run("FBM ReadPD 4 2");
    EXPECT_NE(read.find("   [SeekPoint][UserID][DataID]  [Length]    [Data]"), std::string::npos) << read;
    EXPECT_NE(read.find("0x04    0x99   0x00000032   75 73 65 72 69 64 3A 3A 4D 32 ..."), std::string::npos) << read;
    std::string view = Run("FBM View");
    EXPECT_NE(view.find("  Current Movie OperationMode is  M2PS  "), std::string::npos) << view;
    EXPECT_NE(view.find(" HDD M2PS+HDM  (0x00000021)"), std::string::npos) << view;
    struct Line {
        const char* command;
        const char* shows;
    };
    const Line lines[] = {
        {"FBM GSS 10", "GSS  or GSS [UserID(Hex)] [MediaID(Hex)]"},
        {"FBM GSS 10 2", "GSS ret = [10100001]"},
        {"FBM GSS", "GSS ret = [00000000]"},
        {"FBM Destroy 2", "type 2 Destroy(mediaID) > Destroy 2 [mediaID(HEX)]"},
        {"FBM Destroy 9", "Destroy type select failed:9"},
        {"FBM WritePack 10 2 1 101", "WritePack error"},
        {"FBM ReadAllPD 21", "  Detect! index:4 handle:0x"},
        {"FBM LTC 99", "[LocalTestCall()]not found call module"},
        {"FBM DFT", "  M2PS  DB    HDD     HDD M2PS+HDM       M2PS  "},
    };
    Run("FLT FBM Error ON");
    for (const Line& l : lines) {
        std::string out = Run(l.command);
        EXPECT_NE(out.find(l.shows), std::string::npos) << l.command << "\n" << out;
    }
    // A refusal leaves both event records: the pack (user, data ID, length) and the
    // result. The AVCHD user has no file on the HDD here: that refuses first.
    EXPECT_NE(Run("FBM WritePack 4 2 1 101").find("WritePack error"), std::string::npos);
    std::string records = Run("LOG Print 16");
    EXPECT_NE(records.find("  1F  5002 0010 0001 0065 "), std::string::npos) << records;
    EXPECT_NE(records.find("  1F  5003 0000 1010 0001 "), std::string::npos) << records;
    EXPECT_NE(records.find("  1F  5002 0004 0001 0065 "), std::string::npos) << records;
    EXPECT_NE(records.find("  1F  5003 0000 0000 0001 "), std::string::npos) << "the odd length\n" << records;
    EXPECT_EQ(FlashLib::CheckExistFile(33), 69u);
    Run("FBM Destroy 3 2 6");
    EXPECT_NE(FlashLib::CheckExistFile(33), 69u);
}

// The buffer test threads share the one read/write buffer: each waits for it in turn, and
// all of them have ended and given it back after the end command.
TEST_F(FbmConsole, TheBufferTestThreadsTakeTheBufferInTurnAndEnd) {
    EXPECT_NE(Run("FBM LTC 8").find("LTC_08 Read Write Buffer test Thread start"), std::string::npos);
    EXPECT_NE(Run("FBM LTC 9 1").find(" 3 users ReadFirstPackData -> 1000msec sleep -> FreeReadPackbuffer 3 "),
              std::string::npos);
    EXPECT_NE(Run("FBM LTC 9 2").find(" FreeReadPackBuffer 1 2"), std::string::npos);
    MprUtil_SleepMs(3000);
    std::string buffers = Run("FBM DRWBI");
    EXPECT_NE(buffers.find("[FBM]m_rwBufferInfo[0]"), std::string::npos) << buffers;
    EXPECT_EQ(buffers.find("handle information"), std::string::npos) << "every buffer given back\n" << buffers;
    EXPECT_NE(Run("FBM LTC 9 7").find("      LocalTest9 => Unknown Number"), std::string::npos);
    EXPECT_NE(Run("FBM LTC 10").find("LTC_10 "), std::string::npos);
    EXPECT_EQ(BackupMgr::m_rwBufferInfo[0].holder.load(), nullptr);
}

}  // namespace
}  // namespace backup_mgr_test
