// The editor's operations on its index files, on a sandbox folder with "AVF_INFO": a kind's
// last entries refreshed from the index, the write of a pending edit and the backup with
// their states before and after (the backup's bytes read back against the original), the
// copy of the whole original, the files' modification times, and the files opened and
// closed together.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_files_test {

class AviEditFiles : public AviContentCase {
protected:
    void TearDown() override {
        if (editor_ != nullptr) {
            avi_man_CloseAviFiles(editor_->head.pAviFileMan);
            avi_bkcache_DeleteBackupCache(orig());
        }
        AviContentCase::TearDown();
    }
    // The three index files, each filled with its own pattern (the original's by offset).
    void files(bool thumbnail = true) {
        put("AVF_INFO/AVIN0001.INP", 0, "2009-03-05 00:00:00");
        put("AVF_INFO/AVIN0001.BNP", 0, "2009-03-06 00:00:00");
        if (thumbnail) put("AVF_INFO/AVIN0001.INT", 12288, "2009-03-07 00:00:00");
        avi_man_CheckAviFiles(&owner_, manager());  // the manager looks at the files anew
        std::vector<uint8_t> start(8192);
        for (size_t i = 0; i < start.size(); ++i) start[i] = static_cast<uint8_t>(i * 7);
        fill(avi_man_SetOrigPropFileOpen(&owner_, manager(), 1), orig(), start);
        fill(avi_man_OpenBkupPropFile(&owner_, manager(), 1), bkup(), std::vector<uint8_t>(8192, 0xEE));
        ASSERT_EQ(avi_man_CloseAviFiles(manager()), 0u);
    }
    static void fill(uint32_t opened, qmf_AviFile* f, const std::vector<uint8_t>& data) {
        ASSERT_EQ(opened, 0u);
        ASSERT_EQ(avi_io_FSeekUInt32(f, 0, QMF_AVI_SEEK_SET), 0u);
        ASSERT_EQ(avi_io_FWrite(data.data(), static_cast<uint32_t>(data.size()), f), 0u);
    }
    // The accessor's backup cache on the original, its registration on.
    void cache() {
        block_.assign(8192, 0);
        ASSERT_EQ(avi_bkcache_NewBackupCache(orig(), block_.data(), static_cast<uint32_t>(block_.size()), 8, 512), 0u);
        ASSERT_EQ(avi_bkcache_BkupCacheOn(orig()), 0u);
    }
    // An edit written into the original through its stream, registered as it goes.
    void edit(uint32_t offset, uint32_t size, uint8_t value) {
        ASSERT_EQ(avi_man_SetOrigPropFileOpen(&owner_, manager(), 1), 0u);
        std::vector<uint8_t> data(size, value);
        ASSERT_EQ(avi_io_FSeekUInt32(orig(), offset, QMF_AVI_SEEK_SET), 0u);
        ASSERT_EQ(avi_io_FWrite(data.data(), size, orig()), 0u);
        ASSERT_EQ(avi_man_CloseAviFiles(manager()), 0u);
    }
    std::vector<uint8_t> contents(qmf_AviFile* f, uint32_t (*open)(CS_AviAcsr*, avi_AviFileManager*, uint32_t)) {
        EXPECT_EQ(open(&owner_, manager(), 0), 0u);
        uint32_t size = 0;
        EXPECT_EQ(avi_io_FGetFileSize(f, &size), 0u);
        std::vector<uint8_t> data(size);
        EXPECT_EQ(avi_io_FSeekUInt32(f, 0, QMF_AVI_SEEK_SET), 0u);
        if (size != 0) { EXPECT_EQ(avi_io_FRead(data.data(), size, f), 0u); }
        EXPECT_EQ(avi_man_CloseAviFiles(manager()), 0u);
        return data;
    }
    std::vector<uint8_t> origBytes() { return contents(orig(), avi_man_SetOrigPropFileOpen); }
    std::vector<uint8_t> bkupBytes() { return contents(bkup(), avi_man_OpenBkupPropFile); }
    avi_AviFileManager* manager() { return editor_->head.pAviFileMan; }
    qmf_AviFile* orig() { return avi_man_GetOrigPropHandle(manager()); }
    qmf_AviFile* bkup() { return avi_man_GetBkupPropHandle(manager()); }
    qmf_AviFile* thumb() { return avi_man_GetThumPictHandle(manager()); }
    // The accessor's file state the editor was made with.
    uint32_t fileState() { return editor_->head.pFileState->GetState(); }
    std::vector<uint8_t> block_;
};

TEST_F(AviEditFiles, ANullEditorIsRefusedByEveryOperation) {
    avi_DateTime d[3];
    std::memset(d, 0x5A, sizeof d);
    EXPECT_EQ(avi_edit_FlushAVIndexFile(nullptr), 4105u);
    EXPECT_EQ(avi_edit_BackupAVIndexFile(nullptr), 4105u);
    EXPECT_EQ(avi_edit_BackupAVIndexFileEx(nullptr, 1), 4105u);
    EXPECT_EQ(avi_edit_RefreshLastEntries(nullptr, 0), 4105u);
    EXPECT_EQ(avi_edit_CloseAVIndexFile(nullptr), 4105u);
    EXPECT_EQ(avi_edit_OpenAVIndexFiles(nullptr), 4105u);
    EXPECT_EQ(avi_edit_GetModTimes(nullptr, &d[0], &d[1], &d[2]), 4105u);
    for (const avi_DateTime& t : d) EXPECT_EQ(t.year, 0u) << "the outputs cleared first";
}

// The newest date folder of a kind, its last content and the date of its first content
// come back into the entry cache from the index, whatever the cache held.
TEST_F(AviEditFiles, TheLastEntriesOfAKindAreReadBackFromItsNewestDateFolder) {
    add(0, 5, 1);
    const qmf_AviEntryId first6 = add(0, 6, 30);
    const qmf_AviEntryId last6 = add(0, 6, 40);
    avi_EntryCache* cache = editor_->values.pEntryCache;
    const qmf_AviEntryId newest = avi_cache_GetLastDateFolder(cache, 0);
    ASSERT_NE(newest, 0u);
    const avi_DateTime stale{0, 1999, 1, 1, 0, 0, 0};
    avi_cache_SetDateNum(cache, 0, 7);
    avi_cache_SetLastDateFolder(cache, 0, 99);
    avi_cache_SetLastContent(cache, 0, 99);
    avi_cache_SetLastFolderDate(cache, 0, &stale);

    ASSERT_EQ(avi_edit_RefreshLastEntries(editor_, 0), 0u);
    EXPECT_EQ(avi_cache_GetDateNum(cache, 0), 2u);
    EXPECT_EQ(avi_cache_GetLastDateFolder(cache, 0), newest);
    EXPECT_EQ(avi_cache_GetLastContent(cache, 0), last6);
    const avi_DateTime day6{540, 2009, 3, 6, 12, 0, 30};  // the first content's, at its zone
    EXPECT_EQ(avi_cache_IsLastFolderDate(cache, 0, &day6), 1u);
    (void)first6;

    // A kind whose category folder holds no date folder has no last entries.
    const qmf_AviEntryId movies = avi_cache_GetCategoryFolder(cache, 0);
    qmf_AviEntryId category = 0;
    qmf_AviEntryId root = 0;
    ASSERT_EQ(qmf_AviApi_GetParentEntry(index(), movies, &root), 0u);
    ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index(), root, 5, kQmfAviHoldsFolders, 7, kQmfAviZoneDefault, 4, &category),
              0u);
    avi_cache_SetCategoryFolder(cache, 4, category);
    avi_cache_SetDateNum(cache, 4, 3);
    avi_cache_SetLastDateFolder(cache, 4, 99);
    avi_cache_SetLastContent(cache, 4, 99);
    ASSERT_EQ(avi_edit_RefreshLastEntries(editor_, 4), 0u);
    EXPECT_EQ(avi_cache_GetDateNum(cache, 4), 0u);
    EXPECT_EQ(avi_cache_GetLastDateFolder(cache, 4), 0u);
    EXPECT_EQ(avi_cache_GetLastContent(cache, 4), 0u);

    // A newest folder without contents is not as the index should be; a kind past 5 is
    // out of range.
    qmf_AviEntryId empty = 0;
    ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index(), movies, 5, kQmfAviHoldsMovies, 0, kQmfAviZoneDefault, 4, &empty),
              0u);
    EXPECT_EQ(avi_edit_RefreshLastEntries(editor_, 0), 4104u);
    EXPECT_EQ(avi_cache_GetDateNum(cache, 0), 3u);
    EXPECT_EQ(avi_edit_RefreshLastEntries(editor_, 6), 4119u);
}

// Kind 1's last movie file is the newest content's last part, or the content when it has
// none.
TEST_F(AviEditFiles, TheLastMovieIsTheNewestContentsLastPortion) {
    const qmf_AviEntryId movie = add(1, 5, 1, "100ANV01/MAH00001.MPG");
    avi_EntryCache* cache = editor_->values.pEntryCache;
    ASSERT_EQ(avi_edit_RefreshLastEntries(editor_, 1), 0u);
    EXPECT_EQ(avi_cache_GetLastContent(cache, 1), movie);
    EXPECT_EQ(avi_cache_GetLastMovie(cache, 1), movie);
    const std::vector<qmf_AviEntryId> parts = scenes(movie, 3);
    ASSERT_EQ(avi_edit_RefreshLastEntries(editor_, 1), 0u);
    EXPECT_EQ(avi_cache_GetLastMovie(cache, 1), parts.back());

    // AVCHD clips are counted and listed as clips; only kind 1 has a last movie.
    add(2, 7, 1);
    const qmf_AviEntryId clip = add(2, 7, 2);
    avi_cache_SetLastMovie(cache, 2, 99);
    ASSERT_EQ(avi_edit_RefreshLastEntries(editor_, 2), 0u);
    EXPECT_EQ(avi_cache_GetDateNum(cache, 2), 1u);
    EXPECT_EQ(avi_cache_GetLastContent(cache, 2), clip);
    EXPECT_EQ(avi_cache_GetLastMovie(cache, 2), 99u);
    const avi_DateTime day7{540, 2009, 3, 7, 12, 0, 1};
    EXPECT_EQ(avi_cache_IsLastFolderDate(cache, 2, &day7), 1u);
}

TEST_F(AviEditFiles, AFlushWithoutAPendingEditTouchesNoFile) {
    // No "AVF_INFO" files at all: any opening would fail.
    for (uint32_t state : {AVI_MODIFY_COMPLETE, AVI_MODIFY_NEED_BACKUP}) {
        editor_->values.modifyState = state;
        EXPECT_EQ(avi_edit_FlushAVIndexFile(editor_), 0u) << state;
        EXPECT_EQ(editor_->values.modifyState, state);
    }
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    EXPECT_EQ(avi_edit_BackupAVIndexFile(editor_), 0u) << "nothing to back up";
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    EXPECT_EQ(fileState(), CS_AviFileState::NORMAL);
}

// A write that fails (here the thumbnail picture file is missing) closes the files, asks
// for the original's restore from the backup, breaks the editor and still moves the edit on
// to its backup; the broken editor refuses the backup and every later operation.
TEST_F(AviEditFiles, AFailedFlushLeavesTheOriginalToBeRestoredAndTheEditorBroken) {
    files(false);
    editor_->values.modifyState = AVI_MODIFY_NEED_FLUSH;
    EXPECT_NE(avi_edit_FlushAVIndexFile(editor_), 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_BACKUP);
    EXPECT_EQ(fileState(), CS_AviFileState::NEED_ORIGINAL_RESTORE);
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    EXPECT_EQ(orig()->handle, nullptr) << "the original closed again";
    EXPECT_EQ(avi_edit_FlushAVIndexFile(editor_), 4102u);
    EXPECT_EQ(avi_edit_BackupAVIndexFile(editor_), 4102u);
    EXPECT_EQ(avi_edit_BackupAVIndexFileEx(editor_, 1), 4102u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_BACKUP);
}

// The backup takes exactly the two ranges the edit wrote into the original; the rest of
// the backup keeps its bytes. The growth check behind the copy decides the result; the edit
// is complete either way, and a failure asks for the backup's restore.
TEST_F(AviEditFiles, TheBackupCopiesExactlyTheRangesTheEditWrote) {
    files();
    cache();
    edit(0x400, 16, 0xA1);
    edit(0x1800, 64, 0xB2);
    const std::vector<uint8_t> before = bkupBytes();
    editor_->values.modifyState = AVI_MODIFY_NEED_BACKUP;
    const uint32_t r = avi_edit_BackupAVIndexFile(editor_);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE);
    if (r == 0) {
        EXPECT_EQ(fileState(), CS_AviFileState::NORMAL);
        EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    } else {
        EXPECT_EQ(fileState(), CS_AviFileState::NEED_BACKUP_RESTORE) << r;
        EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    }
    EXPECT_EQ(orig()->handle, nullptr);
    EXPECT_EQ(bkup()->handle, nullptr) << "the files closed after the backup";
    const std::vector<uint8_t> o = origBytes(), b = bkupBytes();
    ASSERT_EQ(b.size(), before.size());
    for (size_t i = 0; i < b.size(); ++i) {
        const bool edited = (i >= 0x400 && i < 0x410) || (i >= 0x1800 && i < 0x1840);
        ASSERT_EQ(b[i], edited ? o[i] : before[i]) << i;
    }
}

TEST_F(AviEditFiles, ABackupCacheOverItsRowsIsRefusedAndTheBackupLeftToBeRestored) {
    files();
    cache();
    edit(0x200, 8, 0x11);
    // more rows counted than the table holds: the cache does not know what it registered
    avi_BackupCache* c = avi_bkcache_GetBackupCache(orig());
    c->nextRegIndex = c->indexTblLen + 1;
    ASSERT_TRUE(avi_bkcache_IsOverRegistered(orig()));
    const std::vector<uint8_t> before = bkupBytes();
    editor_->values.modifyState = AVI_MODIFY_NEED_BACKUP;
    EXPECT_EQ(avi_edit_BackupAVIndexFile(editor_), 4126u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE);
    EXPECT_EQ(fileState(), CS_AviFileState::NEED_BACKUP_RESTORE);
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    EXPECT_EQ(bkupBytes(), before) << "nothing written";
}

// The copy runs whatever the modification state and takes the original's used length by
// the index's figures: its block area's end.
TEST_F(AviEditFiles, TheWholeCopyTakesTheOriginalsUsedLengthIntoTheBackup) {
    files();
    uint32_t found = 0, base = 0, header = 0, blockSize = 0, blockCount = 0;
    ASSERT_EQ(avi_edit_GetUsedLengthInfo(editor_, &found, &base, &header, &blockSize, &blockCount), 0u);
    ASSERT_EQ(found, 1u) << "the index's figures";
    const uint32_t used = base + blockSize * blockCount;
    ASSERT_GT(used, 0x620u);
    std::vector<uint8_t> start(used + 100);  // the original a little longer than its used part
    for (size_t i = 0; i < start.size(); ++i) start[i] = static_cast<uint8_t>(i * 5);
    fill(avi_man_SetOrigPropFileOpen(&owner_, manager(), 1), orig(), start);
    ASSERT_EQ(avi_man_CloseAviFiles(manager()), 0u);
    cache();
    edit(0x600, 32, 0xC3);
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    avi_edit_BackupAVIndexFileEx(editor_, 1);  // the growth check after it: no free space on a sandbox folder
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE);
    const std::vector<uint8_t> o = origBytes(), b = bkupBytes();
    ASSERT_EQ(b.size(), std::max<size_t>(used, 8192)) << "the backup's own bytes past the copy stay";
    EXPECT_TRUE(std::equal(o.begin(), o.begin() + used, b.begin()));
    for (size_t i = used; i < b.size(); ++i) ASSERT_EQ(b[i], 0xEE) << i;
    EXPECT_EQ(avi_bkcache_GetBackupCache(orig())->nextRegIndex, 0u) << "the rows cleared";
}

TEST_F(AviEditFiles, TheModificationTimesAreTheFilesAndZerosForAMissingOne) {
    files(false);
    put("AVF_INFO/AVIN0001.BNP", 8192, "2010-11-12 13:14:15");
    avi_DateTime orig{}, bkup{}, thum{};
    std::memset(&thum, 0x5A, sizeof thum);
    ASSERT_EQ(avi_edit_GetModTimes(editor_, &orig, &bkup, &thum), 0u);
    avi_DateTime want[3];
    ASSERT_EQ(avi_man_GetModTimes(&owner_, manager(), &want[0], &want[1], &want[2]), 0u);
    EXPECT_EQ(orig.year, want[0].year);
    EXPECT_EQ(orig.month, want[0].month);
    EXPECT_EQ(orig.day, want[0].day);
    EXPECT_EQ(orig.hour, want[0].hour);
    EXPECT_EQ(orig.minute, want[0].minute);
    EXPECT_EQ(orig.second, want[0].second);
    EXPECT_NE(orig.year, 0u);
    EXPECT_EQ(bkup.year, 2010u);
    EXPECT_EQ(bkup.month, 11u);
    EXPECT_EQ(bkup.day, 12u);
    EXPECT_EQ(bkup.second, 15u);
    EXPECT_EQ(thum.year, 0u) << "no thumbnail picture file";
    EXPECT_EQ(avi_edit_GetModTimes(editor_, &orig, nullptr, &thum), 4114u);
    EXPECT_EQ(orig.year, 0u);
}

TEST_F(AviEditFiles, TheFilesOpenTogetherEachTriedAndCloseOnceTheStatusIsSet) {
    files(false);
    EXPECT_NE(avi_edit_OpenAVIndexFiles(editor_), 0u) << "no thumbnail picture file";
    EXPECT_NE(orig()->handle, nullptr);
    EXPECT_NE(bkup()->handle, nullptr) << "the others opened all the same";
    EXPECT_EQ(thumb()->handle, nullptr);
    ASSERT_EQ(avi_status_SetAviStatus(editor_->head.pAviStatus, AVI_STATUS_NOT_INIT, 0), 0u);
    EXPECT_EQ(avi_edit_CloseAVIndexFile(editor_), 4106u);
    EXPECT_NE(orig()->handle, nullptr) << "not closed";
    ASSERT_EQ(avi_status_SetAviStatus(editor_->head.pAviStatus, AVI_STATUS_INIT, 0), 0u);
    ASSERT_EQ(avi_edit_CloseAVIndexFile(editor_), 0u);
    EXPECT_EQ(orig()->handle, nullptr);
    EXPECT_EQ(bkup()->handle, nullptr);
    put("AVF_INFO/AVIN0001.INT", 12288, "2009-03-07 00:00:00");
    uint32_t exists = 0;
    uint64_t size = 0;
    qmf_AviPathDateTime d1{}, d2{};
    ASSERT_EQ(avi_man_GetThumPictFileInfo(&owner_, manager(), &exists, &size, &d1, &d2), 0u);
    ASSERT_EQ(exists, 1u);
    ASSERT_EQ(avi_edit_OpenAVIndexFiles(editor_), 0u);
    EXPECT_NE(thumb()->handle, nullptr);
    ASSERT_EQ(avi_edit_CloseAVIndexFile(editor_), 0u);
}

// A read that fails for the index itself breaks the editor and asks for the medium's
// format; the adapters' codes come back as 4104.
TEST_F(AviEditFiles, AReadRefusedForItsFilesOrItsIndexBreaksTheEditorForAFormat) {
    struct Case {
        const char* what;
        bool files;
        uint32_t result;
    } cases[] = {
        {"no backup nor thumbnail file", false, 4103},
        {"an original of no index", true, 4104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
        avi_edit_SetState(editor_, 0);
        if (c.files) files();
        EXPECT_EQ(avi_edit_ReadAVIndexFile(editor_, 0), c.result);
        EXPECT_EQ(fileState(), CS_AviFileState::NEED_FORMAT);
        EXPECT_EQ(avi_edit_GetState(editor_), 10u);
        EXPECT_EQ(avi_edit_ReadAVIndexFile(editor_, 0), 4102u) << "the broken editor reads no more";
        avi_man_CloseAviFiles(manager());
    }
    EXPECT_EQ(avi_edit_ReadAVIndexFile(nullptr, 1), 4105u);
}

// The case's index is laid out in blocks other than the camera's: the full check refuses it.
TEST_F(AviEditFiles, AnIndexOfAnotherBlockLayoutIsRefusedByTheFullCheck) {
    files();
    ASSERT_EQ(avi_sdk_Flush(&owner_), 0u);
    std::filesystem::copy_file(sys::host_path(path_), sys::host_path(folder_ + "/AVF_INFO/AVIN0001.INP"),
                               std::filesystem::copy_options::overwrite_existing);
    avi_sdk_DeleteAVIndex(&owner_);
    editor_->head.aviHandle = nullptr;
    ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
    EXPECT_EQ(avi_edit_ReadAVIndexFile(editor_, 1), 4104u);
    EXPECT_EQ(fileState(), CS_AviFileState::NEED_FORMAT);
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    qmf_AviEntryId root = 0;
    EXPECT_EQ(qmf_AviApi_GetRootEntry(index(), &root), 0u) << "the index was read before it was checked";
    EXPECT_EQ(root, 1u);
}

}  // namespace edit_files_test
