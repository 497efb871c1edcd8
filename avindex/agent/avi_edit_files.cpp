// The editor's operations on the index files as a whole: the index of the medium read and
// checked into the editor with its entry cache, the last entries of a kind refreshed, a
// pending edit written into the original property file, the backup brought up to date
// from the backup cache (or by a copy of the original), the files' modification times and
// the files opened and closed together.
//
// An edit goes Need Flush (the editing operation), Need Backup (the write, also a failed
// one) and Modify Complete (the backup, also a failed one). A failed write leaves the
// backup the good copy, a failed backup the original, a failed read neither.
#include <cstring>
#include <initializer_list>

#include "avindex/agent/avi_editor.h"
#include "avindex/agent/avi_index_load.h"
#include "avindex/port/avi_dsc_mon.h"

namespace {

// Step numbers handed to avi_edit_Trace, avi_edit_CheckState and avi_edit_Fail, so that a trace or
// a failure record names its operation. A read uses two: kFilesReadStep for the checks inside
// files_read and its helpers, then kFilesRead when avi_edit_ReadAVIndexFile reports the result.
enum : uint32_t {
    kFilesRead = 6,
    kFilesFlush = 8,
    kFilesClose = 9,
    kFilesOpen = 10,
    kFilesReadStep = 12,
    kFilesRefresh = 13,
    kFilesBackup = 295,
    kFilesModTimes = 390,
};
// Content kinds run from 0 to 5. The count is also the answer for no kind, so a result of
// files_kind_of_code must be compared with it before it indexes an array.
constexpr uint32_t kFilesKinds = 6;
constexpr uint32_t kFilesM2ps = 1;
constexpr uint32_t kFilesAvchd = 2;
constexpr uint8_t kFilesPlayItemType = 18;
constexpr uint32_t kFilesGrowthRefused = 2;  // the growth state of a medium without the room

// The function name is a parameter because a helper may report for its public caller, as
// files_finish_backup does. Nothing is printed unless the error bit of the monitor level is set.
void files_error(const char* function, const char* text) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[avi_edit_files][%s]:Error:%s\\n", function, text);
}

void files_text(const char* function, const char* text) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[avi_edit_files][%s]:%s\\n", function, text);
}

void files_set_file_state(avi_AVIndexEditor* editor, uint32_t state) {
    // An editor without a file state object is accepted, and the state change is then dropped.
    if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(state);
}

// A failed change: the file state the good copy asks for, and the editor broken.
void files_break(avi_AVIndexEditor* editor, uint32_t fileState) {
    files_set_file_state(editor, fileState);
    avi_edit_SetState(editor, 10);
}

// Grows the files when the growth check asks for room the medium has.
uint32_t files_grow_if_needed(avi_AVIndexEditor* editor, uint32_t state, uint32_t blocks, uint32_t slots) {
    // Refused growth is no failure: the answer is 0 and the caller goes on with the files at their
    // present size. The same holds when neither blocks nor slots are asked for.
    if (state == kFilesGrowthRefused || (blocks == 0 && slots == 0)) return 0;
    return avi_edit_GrowFiles(editor, blocks, slots);
}

}  // namespace

// Rebuilds what the cache holds about the end of one kind: number of date folders, last date
// folder, last content, that folder's date and, for kFilesM2ps, the last movie. The category
// folder comes from the cache and the default zone from the editor, so both must be set first.
// Each value is stored as soon as it is found, so a failure part way leaves the earlier ones
// already replaced.
uint32_t avi_edit_RefreshLastEntries(avi_AVIndexEditor* editor, uint32_t kind) {
    if (editor == nullptr) return avi_edit_Fail(editor, kFilesRefresh, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kFilesRefresh);
    // Checked before the first cache call, since kind selects the cache's row in every call below.
    if (kind >= kFilesKinds) return avi_edit_Fail(editor, kFilesRefresh, AVI_ERR_RANGE, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    const qmf_AviEntryId category = avi_cache_GetCategoryFolder(cache, kind);
    uint32_t folders = 0;
    uint32_t r = avi_sdk_GetFolderEntryCount(owner, category, &folders);
    if (r != 0) return avi_edit_Fail(editor, kFilesRefresh, r, __LINE__);
    avi_cache_SetDateNum(cache, kind, folders);
    // A category without date folders is valid. The values of an earlier state are cleared, so
    // that the cache does not go on naming entries that no longer exist.
    if (folders == 0) {
        avi_cache_SetLastDateFolder(cache, kind, 0);
        avi_cache_SetLastContent(cache, kind, 0);
        avi_cache_ClearLastFolderDate(cache, kind);
        if (kind == kFilesM2ps) avi_cache_SetLastMovie(cache, kind, 0);
        return 0;
    }
    qmf_AviEntryId newest = 0;
    // List positions start at 0 and the newest folder is taken to be the last one: with 5 folders,
    // position 4 is read.
    if ((r = avi_sdk_GetFolderEntryList(owner, category, folders - 1, 1, &newest)) != 0)
        return avi_edit_Fail(editor, kFilesRefresh, r, __LINE__);
    avi_cache_SetLastDateFolder(cache, kind, newest);
    uint32_t contents = 0;
    if ((r = avi_common_GetEntryCount(owner, editor->log, kind, newest, &contents)) != 0)
        return avi_edit_Fail(editor, kFilesRefresh, r, __LINE__);
    // A date folder must hold at least one content. The check also protects the next step, where
    // contents - 1 would wrap round to the largest uint32_t when the count is 0.
    if (contents == 0) {
        avi_edit_Param(editor, 6, 1);
        files_error("avi_edit_RefreshLastEntries", "Exist Date No Contents");
        return avi_edit_Fail(editor, kFilesRefresh, AVI_ERR_UNEXPECTED, __LINE__);
    }
    qmf_AviEntryId last = 0, first = 0;
    // With 7 contents, position 6 gives the last and position 0 the first. With a single content
    // both calls read position 0 and give the same entry.
    r = avi_common_GetEntryList(owner, editor->log, kind, 0, newest, contents - 1, 1, &last);
    if (r == 0) r = avi_common_GetEntryList(owner, editor->log, kind, 0, newest, 0, 1, &first);
    if (r != 0) return avi_edit_Fail(editor, kFilesRefresh, r, __LINE__);
    avi_cache_SetLastContent(cache, kind, last);
    // The folder's date is its first content's, at that content's zone.
    uint32_t created = 0;
    int16_t zone = 0;
    // The date is built from first, not last: the creation time in UTC seconds and the zone offset
    // of that same entry go together into the conversion below.
    if ((r = avi_sdk_GetContentCreationTime(owner, first, &created)) != 0)
        return avi_edit_Fail(editor, kFilesRefresh, r, __LINE__);
    if ((r = avi_common_GetEntryTzOffset(owner, editor->values.defaultTzOffset, first, &zone)) != 0)
        return avi_edit_Fail(editor, kFilesRefresh, r, __LINE__);
    avi_DateTime date{};
    uint32_t local = 0;
    avi_lib_UtcSecToLocalDateTime(created, zone, editor->values.defaultTzOffset, &date, &local);
    avi_cache_SetLastFolderDate(cache, kind, &date);
    // The last movie is kept for this one kind, so the other kinds are finished here.
    if (kind != kFilesM2ps) return 0;
    // The last movie file: a play item is one itself, else the content's last part.
    qmf_AviEntryId movie = last;
    uint8_t type = 0;
    if ((r = avi_sdk_GetEntryType(owner, last, &type)) != 0) return avi_edit_Fail(editor, kFilesRefresh, r, __LINE__);
    // movie already holds the content itself, and that value stands when the content has no parts.
    // With 3 parts, the part at position 2 replaces it.
    if (type != kFilesPlayItemType) {
        uint32_t parts = 0;
        if ((r = avi_sdk_GetChildEntryCount(owner, last, &parts)) != 0)
            return avi_edit_Fail(editor, kFilesRefresh, r, __LINE__);
        if (parts != 0 && (r = avi_sdk_GetChildEntryList(owner, last, parts - 1, 1, &movie)) != 0)
            return avi_edit_Fail(editor, kFilesRefresh, r, __LINE__);
    }
    avi_cache_SetLastMovie(cache, kind, movie);
    CS_AviMon::PrintError("LastMovieFile", movie);
    return 0;
}

// Writes the pending edit into the original property file, with the thumbnail file open beside it.
// The backup file is not opened here, so it still holds the index from before the edit if the
// write fails. The steps are chained on r: the first failure skips the remaining opens, the growth
// and the write, while the close and the hidden attribute are still handled.
uint32_t avi_edit_FlushAVIndexFile(avi_AVIndexEditor* editor) {
    if (editor == nullptr) return avi_edit_Fail(editor, kFilesFlush, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kFilesFlush);
    uint32_t r = avi_edit_CheckState(editor, kFilesFlush);
    if (r != 0) return avi_edit_Fail(editor, kFilesFlush, r, __LINE__);
    // No edit waiting is a success, and no file is opened for it.
    if (editor->values.modifyState != AVI_MODIFY_NEED_FLUSH) return 0;
    CS_AviAcsr* owner = editor->head.owner;
    avi_AviFileManager* manager = editor->head.pAviFileMan;
    uint32_t state = 0, blocks = 0, slots = 0;
    r = avi_man_SetOrigPropFileOpen(owner, manager, 1);
    if (r == 0) r = avi_man_OpenThumPictFile(owner, manager, 1);
    // Growth comes before the write, so that the index is written into files that already have the
    // room it asks for.
    if (r == 0) r = avi_edit_CheckGrowth(editor, &state, &blocks, &slots);
    if (r == 0) r = files_grow_if_needed(editor, state, blocks, slots);
    if (r == 0) {
        // The files are closed even after a failed write. The result of the close counts only when
        // the write succeeded, so the first error is the one reported; a failed close alone still
        // makes the flush fail.
        r = avi_edit_WriteIndex(editor, editor->values.modifyTime);
        const uint32_t closed = avi_man_CloseAviFiles(manager);
        if (r == 0) r = closed;
    } else {
        // An earlier step has failed already and its error is the one to report, so the result of
        // this close is dropped.
        avi_man_CloseAviFiles(manager);
    }
    // Runs on success and on failure, after the files are closed. Its error is reported only when
    // nothing failed before it.
    const uint32_t hidden = avi_man_SetHidden(owner, manager);
    if (r == 0) r = hidden;
    // The edit is out of memory's hands either way: the next backup runs, from the original
    // when the write succeeded, else the restore of the original from the backup follows.
    editor->values.modifyState = AVI_MODIFY_NEED_BACKUP;
    // The file state asks for the original to be restored, because the backup is the good copy at
    // this point.
    if (r != 0) {
        files_break(editor, CS_AviFileState::NEED_ORIGINAL_RESTORE);
        return avi_edit_Fail(editor, kFilesFlush, r, __LINE__);
    }
    return 0;
}

namespace {

// The backup's steps from the copy on: the growth check and the files' growth, the files
// closed, the states after a failure.
uint32_t files_finish_backup(avi_AVIndexEditor* editor, uint32_t r, bool logClose) {
    if (r == 0) {
        files_text("avi_edit_BackupAVIndexFile", "(Backup)Finish Backup");
        uint32_t state = 0, blocks = 0, slots = 0;
        r = avi_edit_CheckGrowth(editor, &state, &blocks, &slots);
        // The growth state is kept in the cache before the growth is tried, so it is the state the
        // check found, whatever the growth then gives.
        if (r == 0) avi_cache_SetGrowthState(editor->values.pEntryCache, state);
        if (r == 0) r = files_grow_if_needed(editor, state, blocks, slots);
    }
    const uint32_t closed = avi_man_CloseAviFiles(editor->head.pAviFileMan);
    if (closed != 0 && logClose) avi_edit_Fail(editor, kFilesBackup, closed, __LINE__);
    // A close that fails after a good copy counts as a failed backup and breaks the editor like
    // any other error.
    if (r == 0) r = closed;
    // Set before r is looked at: a failed backup does not stay pending. What remains to be done is
    // told by the file state NEED_BACKUP_RESTORE instead.
    editor->values.modifyState = AVI_MODIFY_COMPLETE;
    if (r != 0) {
        files_break(editor, CS_AviFileState::NEED_BACKUP_RESTORE);
        return avi_edit_Fail(editor, kFilesBackup, r, __LINE__);
    }
    return 0;
}

}  // namespace

// Two ways to bring the backup up to date. With wholeCopy set, the original is copied whatever the
// modify state is; with 0, the changes registered in the backup cache are written, and only when a
// backup is pending. From the first file operation on, each path ends in files_finish_backup,
// which a new path must do as well.
uint32_t avi_edit_BackupAVIndexFileEx(avi_AVIndexEditor* editor, uint32_t wholeCopy) {
    if (editor == nullptr) return avi_edit_Fail(editor, kFilesBackup, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kFilesBackup);
    uint32_t r = avi_edit_CheckState(editor, kFilesBackup);
    if (r != 0) return avi_edit_Fail(editor, kFilesBackup, r, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    avi_AviFileManager* manager = editor->head.pAviFileMan;
    if (wholeCopy != 0) {
        r = avi_man_SetOrigPropFileOpen(owner, manager, 1);
        if (r == 0) r = avi_man_OpenBkupPropFile(owner, manager, 1);
        uint32_t found = 0, base = 0, header = 0, blockSize = 0, blockCount = 0;
        // Asks how much of the original is in use, so that the copy can stop there. A found of 0
        // is no error, just the absence of figures.
        if (r == 0) r = avi_edit_GetUsedLengthInfo(editor, &found, &base, &header, &blockSize, &blockCount);
        // Without the figures the whole original goes over.
        const uint32_t used = found != 0 ? base + blockSize * blockCount : 0;
        // The flag is 1 and the length 0 when there are no figures. Otherwise the length is the
        // base plus the blocks: a base of 4096 with 10 blocks of 32768 gives 331776 bytes.
        if (r == 0)
            r = avi_bkCache_CopyOrgPropFile(avi_man_GetBkupPropHandle(manager), avi_man_GetOrigPropHandle(manager),
                                            found == 0 ? 1 : 0, used);
        return files_finish_backup(editor, r, wholeCopy != 0);
    }
    // Both a finished backup and an edit not yet written end here with success, without touching
    // the files.
    if (editor->values.modifyState != AVI_MODIFY_NEED_BACKUP) return 0;
    qmf_AviFile* orig = avi_man_GetOrigPropHandle(manager);
    // An over-registered cache is not flushed. The error goes through the common end, so the
    // editor is broken and the file state asks for the backup to be restored, even though no file
    // was opened here.
    if (avi_bkcache_IsOverRegistered(orig)) {
        files_error("avi_edit_BackupAVIndexFile", "Backup Cache Over Registered");
        return files_finish_backup(editor, AVI_ERR_BACKUP_CACHE, false);
    }
    // The original is opened only when the cache says it needs source data from it. The handle is
    // passed to the flush in either case, because the backup cache is looked up by it.
    if (avi_bkcache_NeedsSourceRead(orig)) r = avi_man_SetOrigPropFileOpen(owner, manager, 1);
    if (r == 0) r = avi_man_OpenBkupPropFile(owner, manager, 1);
    if (r == 0) r = avi_bkCache_FlushBackupCache(avi_man_GetBkupPropHandle(manager), orig);
    return files_finish_backup(editor, r, false);
}

uint32_t avi_edit_BackupAVIndexFile(avi_AVIndexEditor* editor) { return avi_edit_BackupAVIndexFileEx(editor, 0); }

uint32_t avi_edit_GetModTimes(avi_AVIndexEditor* editor, avi_DateTime* orig, avi_DateTime* bkup, avi_DateTime* thum) {
    // The outputs are cleared before any check, so a caller reads zeros and not old times after an
    // early failure. Null pointers are passed over here and refused further down.
    for (avi_DateTime* d : {orig, bkup, thum})
        if (d != nullptr) std::memset(d, 0, sizeof *d);
    if (editor == nullptr) return avi_edit_Fail(editor, kFilesModTimes, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kFilesModTimes);
    // All three times must be asked for. One missing pointer fails the call, and the outputs that
    // were given stay zero.
    if (orig == nullptr || bkup == nullptr || thum == nullptr)
        return avi_edit_Fail(editor, kFilesModTimes, AVI_ERR_INTERNAL, __LINE__);
    const uint32_t r = avi_man_GetModTimes(editor->head.owner, editor->head.pAviFileMan, orig, bkup, thum);
    if (r != 0) return avi_edit_Fail(editor, kFilesModTimes, r, __LINE__);
    return 0;
}

uint32_t avi_edit_CloseAVIndexFile(avi_AVIndexEditor* editor) {
    if (editor == nullptr) return avi_edit_Fail(editor, kFilesClose, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kFilesClose);
    // A missing status object is treated like a status that was not initialised, and the file
    // manager is not called in either case.
    if (editor->head.pAviStatus == nullptr || avi_status_IsAviStatus(editor->head.pAviStatus, AVI_STATUS_NOT_INIT))
        return avi_edit_Fail(editor, kFilesClose, AVI_ERR_STATUS_UNINIT, __LINE__);
    const uint32_t r = avi_man_CloseAviFiles(editor->head.pAviFileMan);
    if (r != 0) return avi_edit_Fail(editor, kFilesClose, r, __LINE__);
    return 0;
}

// Opens the original, the backup and the thumbnail file for a caller that works on them together.
// After a failure nothing is closed here, so files that did open are left to
// avi_edit_CloseAVIndexFile.
uint32_t avi_edit_OpenAVIndexFiles(avi_AVIndexEditor* editor) {
    if (editor == nullptr) return avi_edit_Fail(editor, kFilesOpen, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kFilesOpen);
    CS_AviAcsr* owner = editor->head.owner;
    avi_AviFileManager* manager = editor->head.pAviFileMan;
    // All three are tried; the first failure is the answer.
    uint32_t r = avi_man_SetOrigPropFileOpen(owner, manager, 1);
    const uint32_t b = avi_man_OpenBkupPropFile(owner, manager, 1);
    if (r == 0) r = b;
    const uint32_t t = avi_man_OpenThumPictFile(owner, manager, 1);
    if (r == 0) r = t;
    // If the original opens but the backup and the thumbnail file both fail, the backup's error is
    // returned.
    if (r != 0) return avi_edit_Fail(editor, kFilesOpen, r, __LINE__);
    return 0;
}

// ---- reading the index ------------------------------------------------------------------

namespace {

constexpr uint32_t kFilesProfileHeadWords = 11;  // a profile row's words before its 96-byte block
// Number of folder ids fetched by one list call. It is also the size of an array on the stack in
// files_count_contents, so raising it costs stack.
constexpr uint32_t kFilesCountBatch = 1024;
constexpr uint8_t kFilesMplsFolderCode = 0x81;
constexpr uint8_t kFilesGroupHolderItem = 8;

// The kind of a category folder code (6 none).
uint32_t files_kind_of_code(uint32_t code) {
    // The position in kAviCategoryType is the kind number, so the order of that table must match
    // the kind constants used here.
    for (uint32_t k = 0; k < kFilesKinds; ++k)
        if (kAviCategoryType[k] == code) return k;
    return kFilesKinds;
}

// A check of the read that fails: its record with the inner step's number.
uint32_t files_unexpected(avi_AVIndexEditor* editor, uint32_t line) {
    // The line comes from the caller, so the record points at the check that failed and not at
    // this helper.
    return avi_edit_Fail(editor, kFilesReadStep, AVI_ERR_UNEXPECTED, line);
}
// Used where exactly one of something is expected. The item number tells which: 1 for the root
// entry, 2 for the folders under the root. The value found is recorded before the failure.
uint32_t files_not_one(avi_AVIndexEditor* editor, uint32_t item, uint32_t value, uint32_t line) {
    avi_edit_Param(editor, item, value);
    return avi_edit_Fail(editor, kFilesReadStep, AVI_ERR_NOT_ONE, line);
}

// The contents of all of a category folder's date folders, counted in batches of folders.
uint32_t files_count_contents(avi_AVIndexEditor* editor, uint32_t kind, qmf_AviEntryId category, uint32_t* total) {
    *total = 0;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t folders = 0;
    uint32_t r = avi_sdk_GetFolderEntryCount(owner, category, &folders);
    qmf_AviEntryId batch[kFilesCountBatch];
    for (uint32_t start = 0; r == 0 && start < folders; start += kFilesCountBatch) {
        // The last batch takes what is left: 2500 folders are read as 1024, 1024 and 452. The
        // limit also keeps the list call within the array.
        const uint32_t n = folders - start < kFilesCountBatch ? folders - start : kFilesCountBatch;
        if ((r = avi_sdk_GetFolderEntryList(owner, category, start, n, batch)) != 0) break;
        for (uint32_t i = 0; r == 0 && i < n; ++i) {
            uint32_t count = 0;
            // After an error the total covers just the folders counted so far, so a caller must
            // check the result before using it.
            r = avi_common_GetEntryCount(owner, editor->log, kind, batch[i], &count);
            *total += count;
        }
    }
    return r;
}

// The profile table against the set definition's rows: each row's number when the index
// holds its block, the other records (their first 32) kept aside.
uint32_t files_read_profiles(avi_AVIndexEditor* editor) {
    CS_AviAcsr* owner = editor->head.owner;
    qmf_AviEntryId info = 0;
    uint32_t r = avi_sdk_GetProfileInfoEntry(owner, &info);
    if (r != 0) return r;
    // An index must have a profile information entry, unlike the group folder, which may be
    // absent.
    if (info == 0) return files_unexpected(editor, __LINE__);
    avi_cache_SetProfileInfo(editor->values.pEntryCache, info);
    uint16_t count = 0;
    if ((r = avi_sdk_GetProfileDataCount(owner, info, &count)) != 0) return r;
    CS_AviSetDef* setDef = editor->head.setDef;
    const uint32_t rows = setDef != nullptr ? setDef->GetProfDefCount() : 0;
    // Must stay ahead of the loop, which fills the rows and the extra list again from this index.
    avi_edit_ClearProfileIndex(editor);  // what an earlier index gave counts no more
    for (uint32_t p = 0; p < count; ++p) {
        uint8_t record[AVI_PROFILE_DATA_SIZE];
        if ((r = avi_sdk_GetProfileDataList(owner, info, p, 1, record)) != 0) return r;
        bool known = false;
        // The inner loop does not stop at a match, so two equal rows both get the number. If the
        // table holds the same record twice, the later one's number stays.
        for (uint32_t row = 0; row < rows && row < AVI_EDIT_PROFILE_DEFS; ++row)
            if (std::memcmp(record, &setDef->GetProfDef(row)->words[kFilesProfileHeadWords], sizeof record) == 0) {
                // Profile numbers start at 1: the record at position 0 is stored as 1.
                editor->defaultProfileIndex[row] = static_cast<uint16_t>(p + 1);
                known = true;
            }
        // Records beyond the room of the list are passed over without an error, so an index with
        // many unknown profiles can still be read.
        if (!known && editor->extProfileCount < AVI_EDIT_EXT_PROFILES) {
            avi_ExtProfile& ext = editor->extProfileData[editor->extProfileCount++];
            ext.id = static_cast<uint16_t>(p + 1);
            std::memcpy(ext.data, record, sizeof ext.data);
        }
    }
    return 0;
}

// The group folder's groups into their slots, and the first group holding an item of the
// holder's type as the group holder.
uint32_t files_read_groups(avi_AVIndexEditor* editor) {
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    qmf_AviEntryId folder = 0;
    uint32_t r = avi_sdk_GetGroupSetEntry(owner, &folder);
    if (r != 0) return r;
    avi_cache_SetGroupFolder(cache, folder);
    // An index without groups is valid. The 0 has already been stored, so the cache shows that
    // there is no group folder.
    if (folder == 0) return 0;
    uint32_t groups = 0;
    if ((r = avi_sdk_GetGroupSetCount(owner, folder, &groups)) != 0) return r;
    for (uint32_t g = 0; g < groups; ++g) {
        uint32_t group = 0;
        if ((r = avi_sdk_GetGroupSetList(owner, folder, g, 1, &group)) != 0) return r;
        uint32_t present = 0;
        uint16_t code = 0;
        // Each group is tried in a fixed order: first the entry's item 4, then its item 6, then
        // its byte list. The first that is present decides, so a group with item 4 is not
        // considered as group holder.
        if ((r = avi_sdk_GetEntryItem4(owner, group, &present, &code)) != 0) return r;
        if (present != 0) {
            // Four codes have a slot of their own, for example 512 goes to slot 1 and 897 to slot
            // 3. Any other code goes to slot 5, which the item 6 groups share.
            const uint32_t slot = code == 256 ? 0 : code == 512 ? 1 : code == 896 ? 2 : code == 897 ? 3 : 5;
            avi_cache_SetGroupSlot(cache, group, slot, 2);
            continue;
        }
        uint8_t first = 0, second = 0;
        if ((r = avi_sdk_GetEntryItem6(owner, group, &present, &first, &second)) != 0) return r;
        if (present != 0) {
            // Here the last argument depends on the second byte: 0 when it is 1, else 2, which is
            // the value the coded groups above are given.
            avi_cache_SetGroupSlot(cache, group, 5, second == 1 ? 0 : 2);
            continue;
        }
        uint32_t items = 0;
        if ((r = avi_sdk_GetEntryByteCount(owner, group, &items)) != 0) return r;
        for (uint32_t i = 0; i < items; ++i) {
            uint8_t item = 0;
            if ((r = avi_sdk_GetEntryByteList(owner, group, i, 1, &item)) != 0) return r;
            if (item == kFilesGroupHolderItem) {
                // Later groups do not replace a holder that was found. The break ends this group's
                // items only; the outer loop goes on, as the following groups may still belong in
                // slots.
                if (avi_cache_GetGroupHolder(cache) == 0) avi_cache_SetGroupHolder(cache, group);
                break;
            }
        }
    }
    return 0;
}

// The typed lists under the root's first list child: each list's key and its items, as many
// as the list holds.
uint32_t files_read_typed_lists(avi_AVIndexEditor* editor, qmf_AviEntryId root) {
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetCollectionFolderCount(owner, root, &count);
    // No list child under the root is valid, and the cache then gets no list root.
    if (r != 0 || count == 0) return r;
    uint32_t listRoot = 0;
    if ((r = avi_sdk_GetCollectionFolderList(owner, root, 0, 1, &listRoot)) != 0) return r;
    avi_cache_SetListRoot(cache, listRoot);
    uint32_t lists = 0;
    if ((r = avi_sdk_GetCollectionFolderCount(owner, listRoot, &lists)) != 0) return r;
    // Pairs of category code and list number. They do not rise together, so the number cannot be
    // worked out from the code: 48, 50 and 49 give lists 3, 4 and 5.
    static constexpr struct {
        uint32_t code, list;
    } kLists[] = {{16, 0}, {7, 1}, {6, 2}, {48, 3}, {50, 4}, {49, 5}, {32, 6}, {34, 7}, {33, 8}};
    for (uint32_t i = 0; i < lists; ++i) {
        uint32_t key = 0;
        if ((r = avi_sdk_GetCollectionFolderList(owner, listRoot, i, 1, &key)) != 0) return r;
        uint32_t code = 0;
        if ((r = avi_sdk_GetFolderCategory(owner, key, &code)) != 0) return r;
        // 9 is one past the last list number and means no match. It has to change with the table
        // if a list is added.
        uint32_t n = 9;
        for (const auto& l : kLists)
            if (l.code == code) n = l.list;
        // A list of an unknown code is skipped, not refused, so it does not stop the read.
        if (n == 9) continue;
        // The key has to be registered before the items, because avi_cache_AddListItem is given
        // the key and not the list number.
        avi_cache_SetListKey(cache, key, n);
        uint32_t items = 0;
        if ((r = avi_sdk_GetCollectionItemEntryCount(owner, key, &items)) != 0) return r;
        const uint32_t capacity = avi_cache_GetListCapacity(cache, n);
        // Items past the capacity are left out without an error: a list of 60 items with room for
        // 50 gives its first 50.
        for (uint32_t j = 0; j < items && j < capacity; ++j) {
            uint32_t item = 0;
            if ((r = avi_sdk_GetCollectionItemEntryList(owner, key, j, 1, &item)) != 0) return r;
            avi_cache_AddListItem(cache, key, item);
        }
    }
    return 0;
}

// Every root folder the set definition requires, of its kind, name length and name.
uint32_t files_read_root_folders(avi_AVIndexEditor* editor) {
    CS_AviAcsr* owner = editor->head.owner;
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    uint16_t count = 0;
    uint32_t r = avi_sdk_GetNamedValueCount(owner, &count);
    if (r != 0) return r;
    // With fewer named values than required folders, at least one must be missing, so no record
    // needs to be read.
    if (count < spec->rootFolderCount) return files_unexpected(editor, __LINE__);
    uint32_t seen[2] = {};
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t record[64] = {};  // kind, name length, room to spare
        if ((r = avi_sdk_GetNamedValueList(owner, 1, i, record)) != 0) return r;
        // The bound of 2 is the size of seen, and keeps the index inside it whatever the set
        // definition's count is.
        for (uint32_t f = 0; f < spec->rootFolderCount && f < 2; ++f) {
            const CS_AviSetSpec::RootFolder& want = spec->rootFolders[f];
            // Kind and length are compared first, so the name is fetched only for a likely match.
            // The length must be 1 to 16, which keeps the comparison below well inside the 64-byte
            // name buffer.
            if (record[0] != want.kind || record[1] != want.nameLength || record[1] == 0 || record[1] > 16) continue;
            char name[64] = {};
            if ((r = avi_sdk_GetNamedValueByKey(owner, record[0], name)) != 0) return r;
            if (std::memcmp(name, want.name, want.nameLength) == 0) ++seen[f];
        }
    }
    // Extra or repeated named values do no harm; a required folder that was not seen fails the
    // read.
    for (uint32_t f = 0; f < spec->rootFolderCount && f < 2; ++f)
        if (seen[f] == 0) return files_unexpected(editor, __LINE__);
    return 0;
}

// The category folders under the root's only folder child: one of a kind at most, each
// supported kind's last entries and content count, the MPLS folder with its entries.
uint32_t files_read_categories(avi_AVIndexEditor* editor, qmf_AviEntryId root, uint32_t fullCheck) {
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    const uint8_t* support = editor->head.contSupport;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetFolderEntryCount(owner, root, &count);
    if (r != 0) return r;
    // No folder and several folders are told apart: none is an unexpected index, while more than
    // one is reported with the count found.
    if (count == 0) return files_unexpected(editor, __LINE__);
    if (count > 1) return files_not_one(editor, 2, count, __LINE__);
    qmf_AviEntryId top = 0;
    if ((r = avi_sdk_GetFolderEntryList(owner, root, 0, 1, &top)) != 0) return r;
    uint32_t categories = 0;
    if ((r = avi_sdk_GetFolderEntryCount(owner, top, &categories)) != 0) return r;
    bool seen[kFilesKinds] = {};
    bool mpls = false;
    for (uint32_t i = 0; i < categories; ++i) {
        qmf_AviEntryId folder = 0;
        uint32_t code = 0;
        if ((r = avi_sdk_GetFolderEntryList(owner, top, i, 1, &folder)) != 0) return r;
        if ((r = avi_sdk_GetFolderCategory(owner, folder, &code)) != 0) return r;
        const uint32_t kind = files_kind_of_code(code);
        if (kind < kFilesKinds) {
            // A second folder of the same kind would replace the first in the cache, so it fails
            // the read. This applies to unsupported kinds too.
            if (seen[kind]) return files_unexpected(editor, __LINE__);
            seen[kind] = true;
            avi_cache_SetCategoryFolder(cache, kind, folder);
            if (support[kind] == 0) continue;
            // Must follow avi_cache_SetCategoryFolder, since the refresh takes the category folder
            // from the cache. It also needs the default zone, which files_read sets before it
            // comes here.
            if ((r = avi_edit_RefreshLastEntries(editor, kind)) != 0) return r;
            // Counting the contents can mean visiting every date folder, so it is left to the full
            // check. Without it the content number is not set here.
            if (fullCheck == 0) continue;
            uint32_t valid = 0, contents = 0;
            // For kinds other than these two, the count stored with the category folder is used if
            // it is marked valid. For these two, or without a valid count, the date folders are
            // walked.
            if (kind != kFilesM2ps && kind != kFilesAvchd &&
                (r = avi_sdk_GetTopEntryValue(owner, folder, &valid, &contents)) != 0)
                return r;
            if (kind == kFilesM2ps || kind == kFilesAvchd || valid == 0)
                if ((r = files_count_contents(editor, kind, folder, &contents)) != 0) return r;
            avi_cache_SetContentNum(cache, kind, contents);
        } else if (code == kFilesMplsFolderCode) {
            // One MPLS folder at most, as with the kinds; it is tracked apart because its code is
            // not in the kind table.
            if (mpls) return files_unexpected(editor, __LINE__);
            mpls = true;
            avi_cache_SetMplsFolder(cache, folder);
            if (support[kFilesAvchd] == 0) continue;
            uint32_t entries = 0;
            if ((r = avi_sdk_GetType11EntryCount(owner, folder, &entries)) != 0) return r;
            for (uint32_t e = 0; e < entries; ++e) {
                qmf_AviEntryId entry = 0;
                uint32_t marks = 0;
                if ((r = avi_sdk_GetType11EntryList(owner, folder, e, 1, &entry)) != 0) return r;
                if ((r = avi_sdk_GetReferenceDstEntryCount(owner, entry, &marks)) != 0) return r;
                // Entries are numbered from 1, so the one at position 0 is appended as number 1,
                // with its count of references. An entry the cache does not take fails the read,
                // unlike the typed lists, which are cut to size.
                if (avi_cache_AppendMplsEntry(cache, entry, e + 1, marks) != 0) return files_unexpected(editor, __LINE__);
            }
        }
    }
    // Kinds 0, 1 and 2 must have a folder when they are supported. The remaining kinds may be
    // missing.
    for (uint32_t kind : {0u, kFilesM2ps, kFilesAvchd})
        if (support[kind] != 0 && !seen[kind]) return files_unexpected(editor, __LINE__);
    // Support for kFilesAvchd asks for two folders, its category folder and the MPLS folder.
    if (support[kFilesAvchd] != 0 && !mpls) return files_unexpected(editor, __LINE__);
    return 0;
}

// The play-list root as the shared load reads it, with the editor's failures (each logged
// with its line) and the first play lists' items counted only by the full check.
void files_play_lists_not_one(void* editor, uint32_t item, uint32_t count) {
    // Keeps only the item and count; the failure itself is recorded by files_read_play_lists once
    // the load has returned AVI_ERR_NOT_ONE.
    avi_edit_Param(static_cast<avi_AVIndexEditor*>(editor), item, count);
}
uint32_t files_play_lists_unexpected(void* editor, uint32_t line) {
    return files_unexpected(static_cast<avi_AVIndexEditor*>(editor), line);
}

uint32_t files_read_play_lists(avi_AVIndexEditor* editor, qmf_AviEntryId root, uint32_t fullCheck) {
    const avi_IndexLoad load{editor->head.owner,       editor->values.pEntryCache, editor->head.contSupport,
                             AVI_HEAD_CONTENT_KINDS,   editor,                     files_play_lists_not_one,
                             nullptr,                  files_play_lists_unexpected, fullCheck != 0};
    const uint32_t r = avi_index_LoadPlayLists(load, root);
    // This error still lacks its record, because its callback stores just the parameters. An
    // unexpected index was recorded by the other callback, so it is passed on as it is.
    if (r == AVI_ERR_NOT_ONE) return avi_edit_Fail(editor, kFilesReadStep, r, __LINE__);
    return r;
}

// The thumbnail picture file record of the set definition's type, its version, slot size
// and file name checked, and the file read for it.
uint32_t files_read_thumbnails(avi_AVIndexEditor* editor) {
    CS_AviAcsr* owner = editor->head.owner;
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    uint32_t flag = 0;
    uint32_t r = avi_sdk_HasThumbnailTable(owner, &flag);
    if (r != 0) return r;
    if (flag != 1) return files_unexpected(editor, __LINE__);
    uint16_t count = 0;
    if ((r = avi_sdk_GetThumbnailFileCount(owner, &count)) != 0) return r;
    // File records are numbered from 1 to count, so both 1 and count are valid numbers here.
    for (uint32_t n = 1; n <= count; ++n) {
        uint8_t type[64] = {};  // the two type bytes first
        if ((r = avi_sdk_GetThumbnailFileRecord(owner, n, type)) != 0) return r;
        // Records of other types are skipped. The first one of the wanted type decides: a failed
        // check on it ends the read, and later records are not tried.
        if (std::memcmp(type, spec->thumbnail.format, sizeof spec->thumbnail.format) != 0) continue;
        editor->values.thumbFileNo = static_cast<uint16_t>(n);
        uint16_t version = 0;
        if ((r = avi_sdk_GetThumbFileVersion(owner, n, &version)) != 0) return r;
        if (version != spec->thumbnail.checkValue) return AVI_ERR_UNEXPECTED;
        uint32_t slotSize = 0;
        if ((r = avi_sdk_GetThumbnailSlotSize(owner, n, &slotSize)) != 0) return r;
        if (slotSize != spec->thumbnail.dataLimit) return files_unexpected(editor, __LINE__);
        // The first table entry begins with the file name. As many bytes as the expected name has
        // are compared, without its terminating zero.
        uint32_t info[16] = {};
        if ((r = avi_sdk_GetThumbnailTableList(owner, n, 0, 1, info)) != 0) return r;
        const size_t length = std::strlen(spec->thumbPictFileName);
        if (std::memcmp(info, spec->thumbPictFileName, length) != 0) return files_unexpected(editor, __LINE__);
        // The thumbnail file's area settings are words 15 to 17 of the size specification; the
        // property file uses words 12 to 14 in files_read.
        const uint32_t* words = CS_AviSetDef::GetSizeSpec()->words;
        const qmf_AviAreaConfig access{words[15], words[16], words[17]};
        return avi_sdk_ReadThumbPictFile(owner, n, avi_man_GetThumPictHandle(editor->head.pAviFileMan), &access);
    }
    return AVI_ERR_UNEXPECTED;
}

// The foreign-identifier flag of a read index (the query information's read-only byte, as
// the agent's check keeps it): both property files whole and of this format, one of them
// naming another identifier than the set definition's. Files that are not (missing, cut,
// another format) are no foreign index.
uint32_t files_foreign_identifier(avi_AVIndexEditor* editor, uint32_t* foreign) {
    *foreign = 0;
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    avi_AviFileManager* manager = editor->head.pAviFileMan;
    bool other = false;
    for (qmf_AviFile* file : {avi_man_GetOrigPropHandle(manager), avi_man_GetBkupPropHandle(manager)}) {
        avi_PropFileHeader header;
        // A header that cannot be read gives 0 like the other cases. The function itself returns 0
        // on each path, so the answer is found in foreign alone.
        if (avi_edit_ReadPropFileHeader(editor, file, &header) != 0) return 0;
        if (header.read == 0 || header.complete == 0 ||
            header.formatVersion != static_cast<uint16_t>(spec->formatMajor) ||
            header.identityCode != spec->indexInfoCode)
            return 0;
        // One differing file is enough, but the loop goes on, because the second file must still
        // pass the checks above before the flag may be set.
        if (qmf_avi_MemCmp(header.identifier, spec->indexInfoName, sizeof header.identifier) != 0) other = true;
    }
    *foreign = other ? 1 : 0;
    return 0;
}

// Reads the original property file and fills the editor and its cache from it. The first error
// ends the read and leaves what was stored so far; avi_edit_ReadAVIndexFile turns that error into
// the editor and file states. fullCheck adds the header comparison, the content counts, the growth
// check and the validity of the property files.
uint32_t files_read(avi_AVIndexEditor* editor, uint32_t fullCheck) {
    CS_AviAcsr* owner = editor->head.owner;
    avi_AviFileManager* manager = editor->head.pAviFileMan;
    avi_bkcache_BkupCacheOn(avi_man_GetOrigPropHandle(manager));
    uint32_t r = avi_man_CheckAviFiles(owner, manager);
    if (r != 0) return r;
    avi_edit_Trace(editor, kFilesReadStep);
    if ((r = avi_man_SetOrigPropFileOpen(owner, manager, 0)) != 0) return r;
    const uint32_t* words = CS_AviSetDef::GetSizeSpec()->words;
    const qmf_AviAreaConfig area{words[12], words[13], words[14]};
    if ((r = avi_sdk_ReadPropFile(owner, avi_man_GetOrigPropHandle(manager), words[10], &area)) != 0) return r;
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    // Format version, block size and block table count must match the set definition before the
    // entries are read. Without the full check these three are not compared.
    if (fullCheck != 0) {
        uint16_t version = 0, type = 0;
        uint32_t blockSize = 0;
        if ((r = avi_sdk_GetFormatVersion(owner, &version)) != 0) return r;
        if (version != static_cast<uint16_t>(spec->formatMajor)) return files_unexpected(editor, __LINE__);
        if ((r = avi_sdk_GetPropBlockSize(owner, &blockSize)) != 0) return r;
        if ((r = avi_sdk_GetPropBlockTableCount(owner, &type)) != 0) return r;
        if (blockSize != spec->indexCreationValue || type != spec->propHeaderCheckValue)
            return files_unexpected(editor, __LINE__);
    }
    qmf_AviEntryId root = 0;
    if ((r = avi_sdk_GetRootEntry(owner, &root)) != 0) return r;
    // The root entry must have the id 1; any other id is reported with the value found.
    if (root != 1) return files_not_one(editor, 1, root, __LINE__);
    uint32_t flagA = 0, flagB = 0;
    if ((r = avi_sdk_GetHeaderFlag17(owner, &flagA)) != 0) return r;
    if ((r = avi_sdk_GetHeaderFlag16(owner, &flagB)) != 0) return r;
    // Both header flags are stored inverted: a flag of 0 in the index gives 1 in the editor, and
    // any other value gives 0.
    editor->strictJudge = flagA == 0 ? 1 : 0;
    editor->indexFlagB = flagB == 0 ? 1 : 0;
    int16_t zone = 0;
    if ((r = avi_sdk_GetDefaultTimeZone(owner, &zone)) != 0) return r;
    // The index must name a real zone offset, because the value becomes the default for later date
    // conversions and neither of these two markers can serve as one.
    if (zone == kQmfAviZoneNone || zone == kQmfAviZoneDefault) return files_unexpected(editor, __LINE__);
    // Has to be set before files_read_categories, whose refresh of the last entries converts
    // creation times with this default.
    editor->values.defaultTzOffset = zone;
    if (avi_sdk_GetHeaderWord20(owner, &editor->values.defaultValue) != 0) return files_unexpected(editor, __LINE__);
    if ((r = files_read_profiles(editor)) != 0) return r;
    if ((r = files_read_groups(editor)) != 0) return r;
    if ((r = files_read_typed_lists(editor, root)) != 0) return r;
    if ((r = files_read_root_folders(editor)) != 0) return r;
    if ((r = files_read_categories(editor, root, fullCheck)) != 0) return r;
    if ((r = files_read_play_lists(editor, root, fullCheck)) != 0) return r;
    if ((r = files_read_thumbnails(editor)) != 0) return r;
    if (fullCheck != 0) {
        uint32_t state = 0, blocks = 0, slots = 0, valid = 0;
        if ((r = avi_edit_CheckGrowth(editor, &state, &blocks, &slots)) != 0) return r;
        if ((r = avi_edit_ArePropFilesValid(editor, &valid)) != 0) return r;
        uint32_t foreign = 0;
        // The identifiers are looked at only when the files are not valid as a pair. The cache
        // therefore gets 0 for valid files and for unreadable or cut ones, and 1 just for whole
        // files with another identifier.
        if (valid == 0) files_foreign_identifier(editor, &foreign);
        avi_cache_SetPropFilesValid(editor->values.pEntryCache, foreign);
    }
    return 0;
}

}  // namespace

// Entry point for reading the index. It sorts the result into three outcomes: success sets the
// file state to normal, a library error leaves the file state alone, and any other error breaks
// the editor and asks for a format.
uint32_t avi_edit_ReadAVIndexFile(avi_AVIndexEditor* editor, uint32_t fullCheck) {
    if (editor == nullptr) return avi_edit_Fail(editor, kFilesRead, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kFilesRead);
    avi_edit_Param(editor, 23, fullCheck);
    uint32_t r = avi_edit_CheckState(editor, kFilesRead);
    if (r != 0) return avi_edit_Fail(editor, kFilesRead, r, __LINE__);
    r = files_read(editor, fullCheck);
    if (r == 0) {
        files_set_file_state(editor, CS_AviFileState::NORMAL);
        return 0;
    }
    // Must be tested before files_break, which would otherwise ask for a format of a medium that
    // merely could not be accessed.
    if (CS_AviIsLibError(r)) {
        // the medium's file interface failed: the index may be sound, the editor stays usable
        avi_edit_SetState(editor, 0);
        return avi_edit_Fail(editor, kFilesRead, r, __LINE__);
    }
    files_break(editor, CS_AviFileState::NEED_FORMAT);
    // Callers are not shown the adapter's own error codes: they become AVI_ERR_UNEXPECTED. Lack of
    // memory is let through, since it says nothing about the index.
    if (avi_common_IsAdapterError(r) && r != AVI_SDK_ERR_NO_MEMORY) r = AVI_ERR_UNEXPECTED;
    return avi_edit_Fail(editor, kFilesRead, r, __LINE__);
}
