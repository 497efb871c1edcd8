// The AVCHD database glue over a database whose sequence answers as each case seeds it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/core/msm/msm_avi.h"
#include "mpr/filter/read/cache/cache_db.h"
#include "mpr/mmgrcommon/mmgr_common_avchd.h"
#include "mpr/mmgrcontrol/mmgr_ctrl.h"

using namespace MMgrGlobal;

namespace {

// What the seeded database answers and what it was asked.
struct DbScript {
    // Each is the answer of the step of the same kind, with 0 as success. A case makes one step
    // fail by setting its result to another value.
    UInt32 loadResult = 0, writeResult = 0, unloadResult = 0, secondLoadResult = 0;
    // An entry is used up by the call it answers, so one failure followed by success needs a
    // single entry.
    std::vector<UInt32> secondUnloadResults;  // in call order, then 0
    bool dbStructure = true;
    hdAvcIfo_MediaStatus status = {0, 0};
    UInt32 enableTable[17] = {};
    UInt32 enableResult = 0;
    UInt32 titles[4] = {0, 0, 0, 0};
    UInt64 duration = 0;
    bool salvage[3] = {false, false, false};
    UInt32 salvageAnswer = 0;  // the database's result of its salvage look
    bool needSalvage = false, needRepair = false, needRestructure = false;
    std::string mediaName;  // as the medium's index holds it: up to 255 bytes
    UInt8 mediaCode = 0;
    // Only the overrides that load, write, unload, change the sector or look for salvage add their
    // name here. An empty list therefore proves that none of those ran, not that no query was
    // made.
    std::vector<std::string> calls;
    // 99 is no value that the cases expect, so a field still holding it shows that the database
    // was never asked.
    UInt32 unloadMode = 99;
    UInt32 loadClass = 99, loadMedium = 99;
    // Counted in the sequence's constructor and destructor. Equal counts mean that no sequence
    // outlived its database.
    int made = 0, deleted = 0;
};
// The factory is a plain function and the sequence takes no constructor argument, so the script
// reaches both through this global. It must be set whenever a sequence is made, called or deleted.
DbScript* g_script = nullptr;

class SeededSequence : public hdAvcIfo_dummySequence {
public:
    SeededSequence() { ++g_script->made; }
    ~SeededSequence() override { ++g_script->deleted; }
    // The second argument is kept in loadMedium and the third in loadClass. A flash load of a
    // VX_PRO medium is expected to leave 0 and 2 there.
    UInt32 Load(dfs_If*, UInt32 mediumClass, UInt32 mediaType) override {
        g_script->calls.push_back("Load");
        g_script->loadMedium = mediumClass;
        g_script->loadClass = mediaType;
        return g_script->loadResult;
    }
    UInt32 Unload(UInt32 mode) override {
        g_script->calls.push_back("Unload");
        g_script->unloadMode = mode;
        return g_script->unloadResult;
    }
    UInt32 WriteDatabaseFiles() override {
        g_script->calls.push_back("WriteDatabaseFiles");
        return g_script->writeResult;
    }
    bool IsExistDBStructure() override { return g_script->dbStructure; }
    bool IsNeedRestructure() override { return g_script->needRestructure; }
    UInt32 LoadSecondaryMedia(dfs_If*, UInt32, UInt32, void*) override {
        g_script->calls.push_back("LoadSecondaryMedia");
        return g_script->secondLoadResult;
    }
    // The mode becomes part of the recorded name, so the order of the normal unload (0) and the
    // compulsive one (1) can be compared as text.
    UInt32 UnloadSecondaryMedia(UInt32 mode, bool) override {
        g_script->calls.push_back("UnloadSecondaryMedia" + std::to_string(mode));
        // An exhausted list means success, which also lets cases that seed nothing unload without
        // trouble.
        if (g_script->secondUnloadResults.empty()) return 0;
        UInt32 rc = g_script->secondUnloadResults.front();
        g_script->secondUnloadResults.erase(g_script->secondUnloadResults.begin());
        return rc;
    }
    UInt32 ChangeSector() override {
        g_script->calls.push_back("ChangeSector");
        return 0;
    }
    UInt32 SetTvSystemOfDevice(UInt32) override { return 0; }
    UInt32 SetProductName(const char*) override { return 0; }
    UInt32 GetMediaStatus(hdAvcIfo_MediaStatus* status) override {
        *status = g_script->status;
        return 0;
    }
    UInt32 GetEnableFuncTbl(UInt32* table) override {
        // 17 is the size of both tables and equals kInhWords, so the caller's table must have room
        // for that many words. They are filled in even when enableResult reports a failure.
        for (int i = 0; i < 17; ++i) table[i] = g_script->enableTable[i];
        return g_script->enableResult;
    }
    // The category is ignored. The resolution indexes a table of four, so the glue may only ask
    // for 0 to 3.
    UInt32 GetTitleCntOfResolution(UInt32, UInt32 resolution, UInt32* count) override {
        *count = g_script->titles[resolution];
        return 0;
    }
    UInt32 GetCurrentFinalizeStep(UInt32* step, UInt32* cancelled) override {
        *step = 0;
        *cancelled = 0;
        return 0;
    }
    UInt32 GetContentDuration(const pub_EntryId::EntryId*, UInt64* duration) override {
        *duration = g_script->duration;
        return 0;
    }
    // The flags are written in the database's own order and whatever the result is, so a failing
    // look still delivers them.
    UInt32 CheckSalvageStatus(dfs_If*, UInt32, bool* a, bool* b, bool* c) override {
        g_script->calls.push_back("CheckSalvageStatus");
        *a = g_script->salvage[0];
        *b = g_script->salvage[1];
        *c = g_script->salvage[2];
        return g_script->salvageAnswer;
    }
    UInt32 IsNeedSalvage(bool* need) override {
        *need = g_script->needSalvage;
        return 0;
    }
    UInt32 IsNeedRepair(bool* need) override {
        *need = g_script->needRepair;
        return 0;
    }
    // Like the database: the name's bytes and a terminating zero.
    UInt32 GetMediaName(UInt8* code, char* name) override {
        *code = g_script->mediaCode;
        // There is no length check: the caller's buffer needs one byte more than the name. A name
        // of 255 bytes puts its terminating zero at index 255, the last of a 256-byte buffer.
        std::memcpy(name, g_script->mediaName.data(), g_script->mediaName.size());
        name[g_script->mediaName.size()] = '\0';
        return 0;
    }
    UInt32 SetMediaName(UInt8 code, const char* name) override {
        g_script->mediaCode = code;
        g_script->mediaName = name;
        return 0;
    }
};

// Matches the factory hook of hdAvcIfo_If and ignores its argument. The sequence is not freed
// here; the deletion counts checked in the cases show that it goes with its database.
hdAvcIfo_dummySequence* make_seeded(UInt32) { return new SeededSequence(); }

constexpr UInt32 kMMgrId = 0x77;
constexpr UInt32 kTypeCard = 3, kTypeDvd = 1;
constexpr UInt32 kMediaVxPro = 14;

class MMgrCommonAvcHdTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_script = &script;
        // Must be in place before the first load or salvage look, because the databases made there
        // get their sequence from this hook.
        hdAvcIfo_If::mp_makeSequence = make_seeded;
        MMgrCtrlState::Init();
        MMgrCtrlState::SetMMgrInstance(kMMgrId, nullptr);
        // The mask starts with the still bit set, so the cases can see that loading and unloading
        // a movie database leaves the other bit alone.
        MMgrCtrlState::SetMMgrLoadInfo(kMMgrId, MMgrCtrlState::kLoadStill);
        msm.SetDeviceType(kTypeCard);
        msm.SetMediaType(kMediaVxPro);
        // A null file system will do here because the seeded sequence never touches the one it is
        // given. The null index says that the AV index does not manage movies.
        MMgrCommonAvcHd::Handles handles = {nullptr, nullptr};
        glue = new MMgrCommonAvcHd(kMMgrId, handles, &msm, nullptr, nullptr);
    }
    void TearDown() override {
        // Some cases end with a database still loaded. It has to go while g_script is still set,
        // since the sequence's destructor counts through it.
        if (glue->GetAvcHd() != nullptr) glue->DestroyAvcHd();
        delete glue;
        // The hook and the controller's table are static and would otherwise carry over into the
        // next test.
        hdAvcIfo_If::mp_makeSequence = nullptr;
        MMgrCtrlState::Init();
        g_script = nullptr;
    }
    UInt16 Mask() { return MMgrCtrlState::GetMMgrLoadInfo(kMMgrId); }
    // Creates and loads in one step. It also checks on every path, failures included, that the
    // pointer handed out is the one the glue holds; after a failed load both are null.
    ErrCd Load(UInt32 type, bool check = false, hdAvcIfo_If* given = nullptr) {
        hdAvcIfo_If* out = nullptr;
        ErrCd rc = glue->CreateAndLoadAvcHd(type, false, check, given, nullptr, &out);
        EXPECT_EQ(out, glue->GetAvcHd());
        return rc;
    }

    DbScript script;
    MsmAvi msm;
    MMgrCommonAvcHd* glue = nullptr;
};

}  // namespace

TEST_F(MMgrCommonAvcHdTest, LoadTypesLeaveTheirDubbingStateAndTheDeviceBitOfTheMask) {
    // Each row gives a load type, the dubbing state it must leave, the mask bit of its device and
    // the last database call it makes. Type 1 writes new files and leaves 2, type 3 loads a
    // secondary medium and leaves 1, and type 0 leaves 0.
    struct Case {
        UInt32 device, loadType;
        UInt32 dubbing;
        UInt16 bit;
        const char* call;
    } cases[] = {
        {kTypeCard, 0, 0, MMgrCtrlState::kLoadAvcHd, "Load"},
        {kTypeCard, 1, 2, MMgrCtrlState::kLoadAvcHd, "WriteDatabaseFiles"},
        {kTypeDvd, 0, 0, MMgrCtrlState::kLoadDvd, "Load"},
        {kTypeCard, 3, 1, MMgrCtrlState::kLoadAvcHd, "LoadSecondaryMedia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loadType);
        script.calls.clear();
        msm.SetDeviceType(c.device);
        ASSERT_EQ(Load(c.loadType), ER_OK);
        // Only the last recorded call is compared, so a load may make other calls before it.
        EXPECT_EQ(script.calls.back(), c.call);
        EXPECT_EQ(msm.GetAvcHdLoad(), 1u);
        EXPECT_EQ(msm.GetDubbingState(), c.dubbing);
        EXPECT_EQ(Mask(), MMgrCtrlState::kLoadStill | c.bit);
        // A second load while loaded touches no database.
        script.calls.clear();
        // ER_NOT_LOADED is also the refusal for a database that is already loaded, so a caller
        // cannot tell the two states apart by this code.
        EXPECT_EQ(glue->LoadAvcHd(0, false, false, nullptr), MMgrCommonAvcHd::ER_NOT_LOADED);
        EXPECT_TRUE(script.calls.empty());
        // Types 1 and 3 left a dubbing state behind. Clearing it makes each row unload as a medium
        // outside dubbing.
        msm.SetDubbingState(0);
        ASSERT_EQ(glue->DestroyAndUnloadAvcHd(0, false, false), ER_OK);
        EXPECT_EQ(msm.GetAvcHdLoad(), 0u);
        EXPECT_EQ(Mask(), MMgrCtrlState::kLoadStill);
        EXPECT_EQ(glue->GetAvcHd(), nullptr);
    }
    EXPECT_EQ(script.made, script.deleted);
    // The flash way loads as a flash-type medium, the disc way as a disc; VX_PRO is class 2.
    hdAvcIfo_If* out = nullptr;
    ASSERT_EQ(glue->CreateAndLoadAvcHd(0, true, false, nullptr, nullptr, &out), ER_OK);
    EXPECT_EQ(script.loadMedium, 0u);
    EXPECT_EQ(script.loadClass, 2u);
}

TEST_F(MMgrCommonAvcHdTest, AFailedLoadLeavesNoDatabaseAndTheMaskAsItWas) {
    // The database files cannot be written: a compulsive unload.
    script.writeResult = 0xa0100006;
    // The database's own code comes back unchanged, although the glue has unloaded and destroyed
    // the database in between.
    EXPECT_EQ(Load(1), 0xa0100006u);
    EXPECT_EQ(script.unloadMode, 1u);
    EXPECT_EQ(msm.GetAvcHdLoad(), 0u);
    EXPECT_EQ(Mask(), MMgrCtrlState::kLoadStill);
    EXPECT_EQ(glue->GetAvcHd(), nullptr);
    EXPECT_EQ(script.made, script.deleted);
    // No database structure on the medium while it is checked.
    script.writeResult = 0;
    script.dbStructure = false;
    // Back to the unasked value, so that the 1 expected below cannot be left over from the failed
    // write above.
    script.unloadMode = 99;
    // The structure is only looked at because the check argument is true. Load itself answers 0
    // here, so the refusal comes from the check.
    EXPECT_EQ(Load(0, true), ER_UNRECOGNIZED);
    EXPECT_EQ(script.unloadMode, 1u);
    EXPECT_EQ(glue->GetAvcHd(), nullptr);
    // Media types without a class are refused before any load.
    for (UInt32 type : {3u, 13u, 0u, 21u}) {
        script.calls.clear();
        msm.SetMediaType(type);
        EXPECT_EQ(Load(0), MMgrCommonAvcHd::ER_NOT_LOADED);
        EXPECT_TRUE(script.calls.empty());
    }
    EXPECT_EQ(script.made, script.deleted);
    // Load type 2 needs the source's database.
    EXPECT_EQ(Load(2), 1u);
}

TEST_F(MMgrCommonAvcHdTest, ADubbingDestinationBorrowsTheSourcesDatabaseAndUnloadsTwiceBeforeItGivesUp) {
    ASSERT_EQ(Load(0), ER_OK);
    hdAvcIfo_If* source = glue->GetAvcHd();
    MsmAvi destinationMsm;
    destinationMsm.SetDeviceType(kTypeCard);
    destinationMsm.SetMediaType(kMediaVxPro);
    // The destination is registered under its own id, so its load mask is kept apart from the
    // source's.
    MMgrCtrlState::SetMMgrInstance(kMMgrId + 1, nullptr);
    MMgrCommonAvcHd destination(kMMgrId + 1, {nullptr, nullptr}, &destinationMsm, nullptr, nullptr);
    hdAvcIfo_If* out = nullptr;
    ASSERT_EQ(destination.CreateAndLoadAvcHd(2, false, false, source, nullptr, &out), ER_OK);
    EXPECT_EQ(out, source);
    EXPECT_EQ(destinationMsm.GetDubbingState(), 1u);
    // Both secondary unloads fail: still loaded.
    script.calls.clear();
    // The first entry answers the normal unload, the second the compulsive retry. With both
    // failing, the destination must keep its loaded state and its pointer so that the unload can
    // be tried again.
    script.secondUnloadResults = {0xa0000001, 0xa0000001};
    EXPECT_NE(destination.DestroyAndUnloadAvcHd(0, true, false), ER_OK);
    EXPECT_EQ((std::vector<std::string>{"UnloadSecondaryMedia0", "UnloadSecondaryMedia1"}), script.calls);
    EXPECT_EQ(destinationMsm.GetAvcHdLoad(), 1u);
    EXPECT_EQ(destination.GetAvcHd(), source);
    // The compulsive one goes through: unloaded, the source's database left alone.
    script.calls.clear();
    // One entry only: mode 0 fails, then mode 1 finds the list empty and succeeds.
    script.secondUnloadResults = {0xa0000001};
    EXPECT_EQ(destination.DestroyAndUnloadAvcHd(0, true, false), ER_OK);
    // Exactly the two unloads: ChangeSector is not called for a borrowed database, although
    // bChangeSector is true.
    EXPECT_EQ(script.calls.size(), 2u);
    EXPECT_EQ(destinationMsm.GetAvcHdLoad(), 0u);
    EXPECT_EQ(destination.GetAvcHd(), nullptr);
    // The destination does not own the borrowed database. Deleting it here would leave the
    // source's glue with a dangling pointer.
    EXPECT_EQ(script.deleted, 0);
    EXPECT_EQ(glue->GetAvcHd(), source);
}

TEST_F(MMgrCommonAvcHdTest, QueriesAnswerInTheMediaCoresCodes) {
    MPR::EntryId entry = {2, 1, 1};
    UInt64 duration = 0, ms = 0;
    UInt32 resolution = 0;
    MMgrCommonAvcHd::AvcHdInhInfo inh;
    // Nothing loaded: every query refuses.
    EXPECT_EQ(glue->GetAvcHdContentDuration(&entry, &duration, &ms), MMgrCommonAvcHd::ER_NOT_LOADED);
    EXPECT_EQ(glue->GetAvcHdVideoResolution(0, &resolution), MMgrCommonAvcHd::ER_NOT_LOADED);
    // The output is written even when the query refuses: 255 stands for no answer and differs from
    // 0, which a loaded medium without titles gives.
    EXPECT_EQ(resolution, 255u);
    EXPECT_EQ(glue->GetAvcHdInhInfo(&inh), MMgrCommonAvcHd::ER_NOT_LOADED);
    EXPECT_EQ(glue->ConvertCharCodeDvdIfoToMpr(1), 0u);
    ASSERT_EQ(Load(0), ER_OK);

    script.duration = 900000;
    ASSERT_EQ(glue->GetAvcHdContentDuration(&entry, &duration, &ms), ER_OK);
    EXPECT_EQ(duration, 900000u);
    // The duration counts 90 units to the millisecond: 900000 / 90 = 10000.
    EXPECT_EQ(ms, 10000u);

    struct Res {
        UInt32 titles[4];
        UInt32 resolution;
    } resolutions[] = {{{0, 0, 0, 0}, 0}, {{3, 0, 0, 0}, 1}, {{0, 2, 0, 0}, 2}, {{1, 1, 0, 0}, 3}, {{0, 0, 1, 0}, 3}};
    for (const Res& r : resolutions) {
        // Titles at index 0 only give 1 and at index 1 only give 2. Titles at both, or one at
        // index 2, give 3, and no titles give 0.
        for (int k = 0; k < 4; ++k) script.titles[k] = r.titles[k];
        ASSERT_EQ(glue->GetAvcHdVideoResolution(0, &resolution), ER_OK);
        EXPECT_EQ(resolution, r.resolution);
    }

    // An all-zero table leaves the caller's words, word 6 taking word 5's.
    for (UInt32 i = 0; i < 17; ++i) inh.word[i] = 100 + i;
    ASSERT_EQ(glue->GetAvcHdInhInfo(&inh), ER_OK);
    for (UInt32 i = 0; i < 17; ++i) EXPECT_EQ(inh.word[i], i == 6 ? 105u : 100 + i) << i;
    // Table word 6 answers word 7; word 13 is not used; 14 answers 14.
    script.enableTable[0] = 0x10;
    script.enableTable[6] = 0x20;
    script.enableTable[13] = 0x10;
    script.enableTable[14] = 0x8;
    // A zero in the table leaves the caller's word as it is, so the words are cleared first;
    // otherwise word 13 would still hold 113 from above.
    for (UInt32& w : inh.word) w = 0;
    ASSERT_EQ(glue->GetAvcHdInhInfo(&inh), ER_OK);
    EXPECT_EQ(inh.word[0], 0x1u);
    EXPECT_EQ(inh.word[7], 0x200000u);
    EXPECT_EQ(inh.word[13], 0u);
    EXPECT_EQ(inh.word[14], 0x4u);
    // A failing table answers INH_OTHER everywhere.
    script.enableResult = 0xa0000001;
    EXPECT_EQ(glue->GetAvcHdInhInfo(&inh), 0xa0000001u);
    for (UInt32 w : inh.word) EXPECT_EQ(w, 0x80000000u);

    // Factors are converted bit by bit and joined: 0x18 is 0x10 and 0x8, which give 0x1 and 0x4,
    // together 0x5.
    EXPECT_EQ(MMgrCommonAvcHd::ConvertInhFactor(0x18), 0x5u);
    EXPECT_EQ(MMgrCommonAvcHd::ConvertInhFactor(0x40000000), 0u);
    // The top bit overrides the rest: 0x41 adds nothing to the answer.
    EXPECT_EQ(MMgrCommonAvcHd::ConvertInhFactor(0x80000041), 0x80000000u);
    EXPECT_EQ(MMgrCommonAvcHd::ConvertInhFactor(0x8040100), 0x2000010u);
    EXPECT_EQ(glue->ConvertCharCodeDvdIfoToMpr(146), 8u);
    EXPECT_EQ(glue->ConvertCharCodeMprToAvcHd(28), 129u);
    // A code without a counterpart converts to 0 and not to an error.
    EXPECT_EQ(glue->ConvertCharCodeMprToAvcHd(99), 0u);
}

TEST_F(MMgrCommonAvcHdTest, TheLoadedDatabaseIsMirroredIntoTheMediaState) {
    script.status = {2, 0x1 | 0x2};
    script.needSalvage = true;
    script.needRepair = true;
    // Seeded before the load to show that mirroring adds its bit to the write protection and keeps
    // what is there: 0x40000 becomes 0x40001.
    msm.SetWriteProtect(0x40000);
    ASSERT_EQ(Load(0), ER_OK);
    ASSERT_EQ(glue->SetAvcHdLoadInfo(), ER_OK);
    // The AV-index state manager keeps neither the application format nor the menu flag.
    EXPECT_EQ(msm.GetWriteProtect(), 0x40001u);
    EXPECT_EQ(msm.GetHDTvSystem(), 0u);  // NTSC
    EXPECT_EQ(msm.GetPhotoMovie(), 0u);
    EXPECT_EQ(msm.GetSalvage(), 1u);
    EXPECT_EQ(msm.GetHdAviRepair(), 1u);
    MMgrCommonAvcHd::AvcHdMediaInfo info = {};
    ASSERT_EQ(glue->GetAvcHdMediaInfo(&info), ER_OK);
    EXPECT_EQ(info.tvSystem, 0u);
    // The manager gets a plain 1, not the state manager's whole protection word 0x40001.
    EXPECT_EQ(info.writeProtected, 1u);
    // The script's needRestructure is still false, so this 1 does not come from IsNeedRestructure.
    EXPECT_EQ(info.needRestructure, 1u);  // the menu exists
    EXPECT_EQ(info.rootPresent, 1u);
}

TEST_F(MMgrCommonAvcHdTest, TheSalvageStatusAsksATemporaryDatabaseOnAVIndexedDevicesOnly) {
    // The flags start as true, so finding them false proves that the call wrote them even where it
    // made no database.
    bool a = true, b = true, c = true;
    msm.SetDeviceType(kTypeDvd);
    ASSERT_EQ(glue->CheckSalvageStatus(&a, &b, &c), ER_OK);
    EXPECT_FALSE(a || b || c);
    EXPECT_EQ(script.made, 0);
    // The database's second answer is the third flag and its third the second.
    msm.SetDeviceType(kTypeCard);
    script.salvage[0] = false;
    // Only one flag is set, so a swap of the second and third answers cannot go unnoticed.
    script.salvage[1] = true;
    script.salvage[2] = false;
    ASSERT_EQ(glue->CheckSalvageStatus(&a, &b, &c), ER_OK);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(c);
    EXPECT_EQ(script.made, 1);
    // The temporary database is gone when the call returns, and the glue never shows it as its
    // own.
    EXPECT_EQ(script.deleted, 1);
    EXPECT_EQ(glue->GetAvcHd(), nullptr);
}

// A journal the database cannot replay for this recording device (written for the card's
// other layout) is a change of the card's format to the caller, which asks again for the
// other layout; any other answer of the database is no error of the look.
TEST_F(MMgrCommonAvcHdTest, TheSalvageLookOfAJournalOfTheOtherLayoutAnswersTheFormatChange) {
    msm.SetDeviceType(kTypeCard);
    const struct {
        UInt32 database, expected;
    } rows[] = {{0xa0810008u, MMgrCommonAvcHd::kCardFormatChanged}, {0xa0520012u, ER_OK}, {0, ER_OK}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.database);
        // The salvage flags of the script stay false, so all three outputs must be cleared
        // whichever code the database answers.
        script.salvageAnswer = row.database;
        bool a = true, b = true, c = true;
        EXPECT_EQ(glue->CheckSalvageStatus(&a, &b, &c), row.expected);
        EXPECT_FALSE(a || b || c);
        EXPECT_EQ(glue->GetAvcHd(), nullptr) << "the look's database is gone";
    }
}

TEST_F(MMgrCommonAvcHdTest, TheRecordingDeviceTypeFollowsTheDeviceAndTheCardsFamily) {
    struct Case {
        // For device 3 the two flags decide together: equal values (0 and 0, 1 and 1) give 5,
        // different ones give 2. The other devices have a fixed answer. No database is loaded in
        // this case, so none is needed.
        UInt32 device, mmc, agreement, expected;
    } cases[] = {{1, 0, 1, 0}, {7, 0, 1, 0}, {2, 0, 1, 1}, {3, 0, 0, 5}, {3, 1, 1, 5},
                 {3, 1, 0, 2}, {3, 0, 1, 2}, {6, 0, 1, 3}, {8, 0, 1, 3}};
    for (const Case& c : cases) {
        msm.SetDeviceType(c.device);
        msm.SetVxFlag(c.mmc);
        msm.SetMediaAgreement(c.agreement);
        EXPECT_EQ(glue->GetRecordingDeviceType(), c.expected) << c.device << " " << c.mmc << " " << c.agreement;
    }
}

TEST_F(MMgrCommonAvcHdTest, TheMediumsTitleComesWholeWithItsCodeInTheMediaCoresNumbering) {
    MMgrCommonAvcHd::AvcHdMediaTitle title = {};
    EXPECT_EQ(glue->GetAvcHdMediaTitle(&title), MMgrCommonAvcHd::ER_NOT_LOADED);
    ASSERT_EQ(Load(0), ER_OK);
    // A name as long as the index can hold it (another camera may have written it).
    script.mediaName = std::string(255, 'N');
    script.mediaCode = 146;
    ASSERT_EQ(glue->GetAvcHdMediaTitle(&title), ER_OK);
    EXPECT_EQ(std::string(title.text), script.mediaName);
    EXPECT_EQ(title.charCode, 8u);
    // Set back in the database's numbering; a title not marked valid is refused.
    title.valid = 0;
    // The refusal comes although a database is loaded, and its code is 1, not ER_NOT_LOADED.
    EXPECT_EQ(glue->SetAvcHdMediaTitle(&title), 1u);
    title.valid = 1;
    title.charCode = 28;
    std::strcpy(title.text, "HOLIDAY");
    ASSERT_EQ(glue->SetAvcHdMediaTitle(&title), ER_OK);
    // Code 28 of the media core is stored as 129, the reverse direction of the reading above,
    // where 146 became 8.
    EXPECT_EQ(script.mediaCode, 129u);
    EXPECT_EQ(script.mediaName, "HOLIDAY");
}
