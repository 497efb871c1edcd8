// The repairer's work on the index files as a whole on a sandbox folder: a property file
// restored from the other, the files formatted anew, the original written and the backup
// brought up to date by the modification state, and the owner ids patched into the headers.
#include "avindex/agent/tests/avi_repair_open_case.h"

namespace sdk_repair_index_files_test {

using namespace sdk_repair_case;

// The index files of the movie set lie below AVF_INFO in a host folder, so the tests read,
// overwrite and remove them directly with host file calls while the repairer reaches them through
// the manager's file objects. A test that adds or removes a property file this way calls refresh()
// before the next repairer call that depends on it.
class AviRepairIndexFiles : public AviRepairOpenCase {
protected:
    std::string info(const char* name) { return sys::host_path(root_ + "/AVF_INFO") + "/" + name; }
    std::string orig() { return info(CS_AviSetDef::GetSetSpec()->origPropFileName); }
    std::string bkup() { return info(CS_AviSetDef::GetSetSpec()->bkupPropFileName); }
    std::string thumb() { return info(CS_AviSetDef::GetSetSpec()->thumbPictFileName); }
    // A file that cannot be opened gives an empty vector, just as an empty file does, so a test
    // that means "missing" has to ask std::filesystem::exists as well.
    static std::vector<uint8_t> read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    static void write(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The file objects' cached facts read again after the files changed behind them.
    void refresh() {
        // Just the two property files are read again here; the thumbnail picture file's object is
        // not touched.
        avi_file_RefreshInfo(&acsr_, avi_man_GetOrigPropFile(manager()));
        avi_file_RefreshInfo(&acsr_, avi_man_GetBkupPropFile(manager()));
    }
    avi_DateTime local_time() {
        avi_DateTime d{};
        // The zone is given in minutes: 540 is nine hours ahead of UTC.
        avi_lib_SecToDateTime(avi_utc(2024, 5, 6, 7, 8), 540, &d);
        return d;
    }
    const void* index_name() { return CS_AviSetDef::GetSetSpec()->indexInfoName; }
};

TEST_F(AviRepairIndexFiles, WithoutARepairerEveryOperationIsRefused) {
    // The other arguments are usable ones, which leaves the null repairer as the ground for each
    // refusal. The calls run while the table is initialised; the loop below merely compares the
    // results.
    avi_DateTime d{};
    const uint64_t size = 1;
    struct {
        const char* name;
        uint32_t result;
    } calls[] = {
        {"restore", avi_repair_RestorePropertyFile(nullptr, AVIRESCUE_TYPE_ORIGINAL_RESCUE)},
        {"format", avi_repair_FormatPropertyFiles(nullptr, &d, index_name(), 1)},
        {"flush", avi_repair_FlushIndexFiles(nullptr)},
        {"backup", avi_repair_BackupIndexFiles(nullptr)},
        {"owner id", avi_repair_ModifyOwnerId(nullptr, 3, 1)},
        {"modifier's owner id", avi_repair_ModifyModOwnerId(nullptr, 3, 1)},
        {"file times", avi_repair_GetIndexFileTimes(nullptr, &d, &d, &d)},
        {"reopen", avi_repair_ReopenIndex(nullptr, 1, 0)},
        {"reopen for a repair", avi_repair_ReopenIndexForRepair(nullptr, 1, 0)},
        {"reopen for a check", avi_repair_ReopenIndexForCheck(nullptr, 1, 0)},
        {"close", avi_repair_CloseIndexFiles(nullptr)},
        {"protect", avi_repair_ProtectIndexFiles(nullptr)},
        {"space check", avi_repair_CheckFreeSpace(nullptr, &size, &size, 1)},
    };
    for (const auto& c : calls) EXPECT_EQ(c.result, 4105u) << c.name;
}

TEST_F(AviRepairIndexFiles, ARestoreWithoutItsSourceOrOfNoKnownTypeChangesNothing) {
    index_files();
    // The original is restored from the backup, so removing the backup takes away the source.
    std::filesystem::remove(bkup());
    refresh();
    const std::vector<uint8_t> before = read(orig());
    state_.SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
    avi_repair_SetState(repairer_, 1);
    EXPECT_EQ(avi_repair_RestorePropertyFile(repairer_, AVIRESCUE_TYPE_ORIGINAL_RESCUE), 4103u);
    EXPECT_EQ(read(orig()), before);
    // The failed restore drops the repairer from state 1 to 0 but keeps the file state, so the
    // restore is still due.
    EXPECT_EQ(repairer_->state, 0u);
    EXPECT_EQ(state_.GetState(), static_cast<uint32_t>(CS_AviFileState::NEED_ORIGINAL_RESTORE));

    // Neither a type the rescue does not know nor a state other than 1 reports success.
    avi_repair_SetState(repairer_, 1);
    // State 1 had to be set again, since the failure above left 0 and the call would otherwise not
    // get as far as judging the type.
    EXPECT_EQ(avi_repair_RestorePropertyFile(repairer_, 9), 4119u);
    EXPECT_EQ(state_.GetState(), static_cast<uint32_t>(CS_AviFileState::NEED_ORIGINAL_RESTORE));
    avi_repair_SetState(repairer_, 2);
    // The source of this rescue, the original, is present; state 2 is what makes it fail, and no
    // backup may appear.
    EXPECT_NE(avi_repair_RestorePropertyFile(repairer_, AVIRESCUE_TYPE_BACKUP_RESCUE), 0u);
    EXPECT_EQ(read(orig()), before);
    EXPECT_FALSE(std::filesystem::exists(bkup()));
    EXPECT_EQ(avi_repair_RestorePropertyFile(nullptr, 1), 4105u);
}

TEST_F(AviRepairIndexFiles, AFailedFormatLeavesNoIndexAndTheFormatDue) {
    index_files();
    state_.SetState(CS_AviFileState::NORMAL);
    avi_repair_SetState(repairer_, 1);
    const avi_DateTime when = local_time();
    // The missing date makes the format fail after it was allowed to start: the file state goes
    // from NORMAL to NEED_FORMAT and the repairer from state 1 to 0.
    EXPECT_NE(avi_repair_FormatPropertyFiles(repairer_, nullptr, index_name(), 1), 0u);
    EXPECT_EQ(state_.GetState(), static_cast<uint32_t>(CS_AviFileState::NEED_FORMAT));
    EXPECT_EQ(repairer_->index, nullptr);
    EXPECT_EQ(repairer_->state, 0u);
    // Not in state 1: refused before anything is touched.
    state_.SetState(CS_AviFileState::NORMAL);
    // Taken after the failed format, so the comparison is with whatever that left on disk. The
    // repairer is still in state 0, which is why the next call is refused even with a valid date.
    const std::vector<uint8_t> before = read(orig());
    EXPECT_NE(avi_repair_FormatPropertyFiles(repairer_, &when, index_name(), 1), 0u);
    EXPECT_EQ(read(orig()), before);
    EXPECT_EQ(state_.GetState(), static_cast<uint32_t>(CS_AviFileState::NORMAL));
}

TEST_F(AviRepairIndexFiles, FlushAndBackupWithNothingDueDoNothing) {
    index_files();
    ASSERT_EQ(open_in(CS_AviFileState::NORMAL), 0u);
    const std::vector<uint8_t> o = read(orig()), b = read(bkup());
    // The modification state is 0 with nothing due, 1 with the original to be written and 2 with
    // the backup due. A flush acts on 1 and a backup on 2; in the other states each returns 0 and
    // leaves the value alone.
    for (uint32_t state : {0u, 2u}) {
        repairer_->modificationState = state;
        EXPECT_EQ(avi_repair_FlushIndexFiles(repairer_), 0u);
        EXPECT_EQ(repairer_->modificationState, state);
    }
    for (uint32_t state : {0u, 1u}) {
        repairer_->modificationState = state;
        EXPECT_EQ(avi_repair_BackupIndexFiles(repairer_), 0u);
        EXPECT_EQ(repairer_->modificationState, state);
    }
    EXPECT_EQ(read(orig()), o);
    EXPECT_EQ(read(bkup()), b);
    EXPECT_EQ(status(), (std::pair<uint32_t, uint32_t>{AVI_STATUS_OPEN, 0}));
}

TEST_F(AviRepairIndexFiles, AFailedFlushStillLeavesTheBackupDueAndAsksForTheOriginalsRestore) {
    index_files();
    ASSERT_EQ(open_in(CS_AviFileState::NORMAL), 0u);
    // The original stays in place; losing the thumbnail picture file is enough to make the flush
    // fail.
    std::filesystem::remove(thumb());
    refresh();
    avi_repair_SetModified(repairer_);
    EXPECT_NE(avi_repair_FlushIndexFiles(repairer_), 0u);
    // The state moves on to 2 as after a successful flush, so the failure shows in the return
    // value and the status, not here.
    EXPECT_EQ(repairer_->modificationState, 2u);
    EXPECT_EQ(status(), (std::pair<uint32_t, uint32_t>{AVI_STATUS_NEED_RESTORE, AVI_RESTORE_ORIGINAL}));
}

TEST_F(AviRepairIndexFiles, AFailedBackupCompletesTheModificationAndAsksForTheBackupsRestore) {
    index_files();
    ASSERT_EQ(open_in(CS_AviFileState::NORMAL), 0u);
    // Set by hand to reach the backup step without a flush before it.
    repairer_->modificationState = 2;
    // No backup cache lies over the original here: the backup cannot be served.
    EXPECT_NE(avi_repair_BackupIndexFiles(repairer_), 0u);
    // With the state back at 0, a further backup call would do nothing and return 0; the restore
    // status is what keeps the failure known.
    EXPECT_EQ(repairer_->modificationState, 0u);
    EXPECT_EQ(status(), (std::pair<uint32_t, uint32_t>{AVI_STATUS_NEED_RESTORE, AVI_RESTORE_BACKUP}));
}

TEST_F(AviRepairIndexFiles, TheOwnerIdsArePatchedIntoTheFilesTheFlagsName) {
    struct {
        const char* what;
        uint32_t (*patch)(avi_AVIndexRepairer*, uint32_t, uint16_t);
        // Bit 0 names the original and bit 1 the backup, so 3 patches both and 0 succeeds without
        // touching either.
        uint32_t flags;
        size_t offset;
        bool original, backup;
    } cases[] = {
        {"the owner id into the original", avi_repair_ModifyOwnerId, 1, 8, true, false},
        {"the modifier's id into the backup", avi_repair_ModifyModOwnerId, 2, 20, false, true},
        {"the owner id into both", avi_repair_ModifyOwnerId, 3, 8, true, true},
        {"no file named", avi_repair_ModifyOwnerId, 0, 8, false, false},
    };
    index_files();
    refresh();
    const std::vector<uint8_t> o = read(orig()), b = read(bkup());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files start from the same bytes in each case, otherwise an earlier patch would show
        // up in a later comparison.
        write(orig(), o);
        write(bkup(), b);
        EXPECT_EQ(c.patch(repairer_, c.flags, 0x1234), 0u);
        std::vector<uint8_t> wantO = o, wantB = b;
        // The id is stored low byte first: 0x1234 at offset 8 puts 0x34 at 8 and 0x12 at 9.
        // Comparing the whole files also shows that no other byte changed.
        if (c.original) wantO[c.offset] = 0x34, wantO[c.offset + 1] = 0x12;
        if (c.backup) wantB[c.offset] = 0x34, wantB[c.offset + 1] = 0x12;
        EXPECT_EQ(read(orig()), wantO);
        EXPECT_EQ(read(bkup()), wantB);
    }
}

TEST_F(AviRepairIndexFiles, TheFilesTimesAreTheirModificationTimes) {
    index_files();
    refresh();
    avi_DateTime times[3];
    std::memset(times, 0xA5, sizeof times);
    EXPECT_EQ(avi_repair_GetIndexFileTimes(repairer_, &times[0], &times[1], &times[2]), 0u);
    for (const avi_DateTime& t : times) EXPECT_GE(t.year, 2000);
    EXPECT_EQ(avi_repair_GetIndexFileTimes(repairer_, &times[0], nullptr, &times[2]), 4119u);
    // The first call had put a real year here, so the 0 comes from the refused call: it clears
    // this output even though another pointer is null.
    EXPECT_EQ(times[0].year, 0);
}

}  // namespace sdk_repair_index_files_test
