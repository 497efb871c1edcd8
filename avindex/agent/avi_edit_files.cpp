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

#include "avindex/agent/avi_editor.h"
#include "avindex/dscapi/avi_dsc_mon.h"

namespace {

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
constexpr uint32_t kFilesKinds = 6;
constexpr uint32_t kFilesM2ps = 1;
constexpr uint32_t kFilesAvchd = 2;
constexpr uint8_t kFilesPlayItemType = 18;
constexpr uint32_t kFilesGrowthRefused = 2;  // the growth state of a medium without the room

void files_error(const char* function, const char* text) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[avi_edit_files][%s]:Error:%s\\n", function, text);
}

void files_text(const char* function, const char* text) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[avi_edit_files][%s]:%s\\n", function, text);
}

void files_set_file_state(avi_AVIndexEditor* editor, uint32_t state) {
    if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(state);
}

// A failed change: the file state the good copy asks for, and the editor broken.
void files_break(avi_AVIndexEditor* editor, uint32_t fileState) {
    files_set_file_state(editor, fileState);
    avi_edit_SetState(editor, 10);
}

// Grows the files when the growth check asks for room the medium has.
uint32_t files_grow_if_needed(avi_AVIndexEditor* editor, uint32_t state, uint32_t blocks, uint32_t slots) {
    if (state == kFilesGrowthRefused || (blocks == 0 && slots == 0)) return 0;
    return avi_edit_GrowFiles(editor, blocks, slots);
}

}  // namespace

uint32_t avi_edit_RefreshLastEntries(avi_AVIndexEditor* editor, uint32_t kind) {
    if (editor == nullptr) return avi_edit_Fail(editor, kFilesRefresh, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kFilesRefresh);
    if (kind >= kFilesKinds) return avi_edit_Fail(editor, kFilesRefresh, AVI_ERR_RANGE, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    const qmf_AviEntryId category = avi_cache_GetCategoryFolder(cache, kind);
    uint32_t folders = 0;
    uint32_t r = avi_sdk_GetFolderEntryCount(owner, category, &folders);
    if (r != 0) return avi_edit_Fail(editor, kFilesRefresh, r, __LINE__);
    avi_cache_SetDateNum(cache, kind, folders);
    if (folders == 0) {
        avi_cache_SetLastDateFolder(cache, kind, 0);
        avi_cache_SetLastContent(cache, kind, 0);
        avi_cache_ClearLastFolderDate(cache, kind);
        if (kind == kFilesM2ps) avi_cache_SetLastMovie(cache, kind, 0);
        return 0;
    }
    qmf_AviEntryId newest = 0;
    if ((r = avi_sdk_GetFolderEntryList(owner, category, folders - 1, 1, &newest)) != 0)
        return avi_edit_Fail(editor, kFilesRefresh, r, __LINE__);
    avi_cache_SetLastDateFolder(cache, kind, newest);
    uint32_t contents = 0;
    if ((r = avi_common_GetEntryCount(owner, editor->log, kind, newest, &contents)) != 0)
        return avi_edit_Fail(editor, kFilesRefresh, r, __LINE__);
    if (contents == 0) {
        avi_edit_Param(editor, 6, 1);
        files_error("avi_edit_RefreshLastEntries", "Exist Date No Contents");
        return avi_edit_Fail(editor, kFilesRefresh, AVI_ERR_UNEXPECTED, __LINE__);
    }
    qmf_AviEntryId last = 0, first = 0;
    r = avi_common_GetEntryList(owner, editor->log, kind, 0, newest, contents - 1, 1, &last);
    if (r == 0) r = avi_common_GetEntryList(owner, editor->log, kind, 0, newest, 0, 1, &first);
    if (r != 0) return avi_edit_Fail(editor, kFilesRefresh, r, __LINE__);
    avi_cache_SetLastContent(cache, kind, last);
    // The folder's date is its first content's, at that content's zone.
    uint32_t created = 0;
    int16_t zone = 0;
    if ((r = avi_sdk_GetContentCreationTime(owner, first, &created)) != 0)
        return avi_edit_Fail(editor, kFilesRefresh, r, __LINE__);
    if ((r = avi_common_GetEntryTzOffset(owner, editor->values.defaultTzOffset, first, &zone)) != 0)
        return avi_edit_Fail(editor, kFilesRefresh, r, __LINE__);
    avi_DateTime date{};
    uint32_t local = 0;
    avi_lib_UtcSecToLocalDateTime(created, zone, editor->values.defaultTzOffset, &date, &local);
    avi_cache_SetLastFolderDate(cache, kind, &date);
    if (kind != kFilesM2ps) return 0;
    // The last movie file: a play item is one itself, else the content's last part.
    qmf_AviEntryId movie = last;
    uint8_t type = 0;
    if ((r = avi_sdk_GetEntryType(owner, last, &type)) != 0) return avi_edit_Fail(editor, kFilesRefresh, r, __LINE__);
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

uint32_t avi_edit_FlushAVIndexFile(avi_AVIndexEditor* editor) {
    if (editor == nullptr) return avi_edit_Fail(editor, kFilesFlush, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kFilesFlush);
    uint32_t r = avi_edit_CheckState(editor, kFilesFlush);
    if (r != 0) return avi_edit_Fail(editor, kFilesFlush, r, __LINE__);
    if (editor->values.modifyState != AVI_MODIFY_NEED_FLUSH) return 0;
    CS_AviAcsr* owner = editor->head.owner;
    avi_AviFileManager* manager = editor->head.pAviFileMan;
    uint32_t state = 0, blocks = 0, slots = 0;
    r = avi_man_SetOrigPropFileOpen(owner, manager, 1);
    if (r == 0) r = avi_man_OpenThumPictFile(owner, manager, 1);
    if (r == 0) r = avi_edit_CheckGrowth(editor, &state, &blocks, &slots);
    if (r == 0) r = files_grow_if_needed(editor, state, blocks, slots);
    if (r == 0) {
        r = avi_edit_WriteIndex(editor, editor->values.modifyTime);
        const uint32_t closed = avi_man_CloseAviFiles(manager);
        if (r == 0) r = closed;
    } else {
        avi_man_CloseAviFiles(manager);
    }
    const uint32_t hidden = avi_man_SetHidden(owner, manager);
    if (r == 0) r = hidden;
    // The edit is out of memory's hands either way: the next backup runs, from the original
    // when the write succeeded, else the restore of the original from the backup follows.
    editor->values.modifyState = AVI_MODIFY_NEED_BACKUP;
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
        if (r == 0) avi_cache_SetGrowthState(editor->values.pEntryCache, state);
        if (r == 0) r = files_grow_if_needed(editor, state, blocks, slots);
    }
    const uint32_t closed = avi_man_CloseAviFiles(editor->head.pAviFileMan);
    if (closed != 0 && logClose) avi_edit_Fail(editor, kFilesBackup, closed, __LINE__);
    if (r == 0) r = closed;
    editor->values.modifyState = AVI_MODIFY_COMPLETE;
    if (r != 0) {
        files_break(editor, CS_AviFileState::NEED_BACKUP_RESTORE);
        return avi_edit_Fail(editor, kFilesBackup, r, __LINE__);
    }
    return 0;
}

}  // namespace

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
        if (r == 0) r = avi_edit_GetUsedLengthInfo(editor, &found, &base, &header, &blockSize, &blockCount);
        // Without the figures the whole original goes over.
        const uint32_t used = found != 0 ? base + blockSize * blockCount : 0;
        if (r == 0)
            r = avi_bkCache_CopyOrgPropFile(avi_man_GetBkupPropHandle(manager), avi_man_GetOrigPropHandle(manager),
                                            found == 0 ? 1 : 0, used);
        return files_finish_backup(editor, r, wholeCopy != 0);
    }
    if (editor->values.modifyState != AVI_MODIFY_NEED_BACKUP) return 0;
    qmf_AviFile* orig = avi_man_GetOrigPropHandle(manager);
    if (avi_bkcache_IsOverRegistered(orig)) {
        files_error("avi_edit_BackupAVIndexFile", "Backup Cache Over Registered");
        return files_finish_backup(editor, AVI_ERR_BACKUP_CACHE, false);
    }
    if (avi_bkcache_NeedsSourceRead(orig)) r = avi_man_SetOrigPropFileOpen(owner, manager, 1);
    if (r == 0) r = avi_man_OpenBkupPropFile(owner, manager, 1);
    if (r == 0) r = avi_bkCache_FlushBackupCache(avi_man_GetBkupPropHandle(manager), orig);
    return files_finish_backup(editor, r, false);
}

uint32_t avi_edit_BackupAVIndexFile(avi_AVIndexEditor* editor) { return avi_edit_BackupAVIndexFileEx(editor, 0); }

uint32_t avi_edit_GetModTimes(avi_AVIndexEditor* editor, avi_DateTime* orig, avi_DateTime* bkup, avi_DateTime* thum) {
    for (avi_DateTime* d : {orig, bkup, thum})
        if (d != nullptr) std::memset(d, 0, sizeof *d);
    if (editor == nullptr) return avi_edit_Fail(editor, kFilesModTimes, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kFilesModTimes);
    if (orig == nullptr || bkup == nullptr || thum == nullptr)
        return avi_edit_Fail(editor, kFilesModTimes, AVI_ERR_INTERNAL, __LINE__);
    const uint32_t r = avi_man_GetModTimes(editor->head.owner, editor->head.pAviFileMan, orig, bkup, thum);
    if (r != 0) return avi_edit_Fail(editor, kFilesModTimes, r, __LINE__);
    return 0;
}

uint32_t avi_edit_CloseAVIndexFile(avi_AVIndexEditor* editor) {
    if (editor == nullptr) return avi_edit_Fail(editor, kFilesClose, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kFilesClose);
    if (editor->head.pAviStatus == nullptr || avi_status_IsAviStatus(editor->head.pAviStatus, AVI_STATUS_NOT_INIT))
        return avi_edit_Fail(editor, kFilesClose, AVI_ERR_STATUS_UNINIT, __LINE__);
    const uint32_t r = avi_man_CloseAviFiles(editor->head.pAviFileMan);
    if (r != 0) return avi_edit_Fail(editor, kFilesClose, r, __LINE__);
    return 0;
}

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
    if (r != 0) return avi_edit_Fail(editor, kFilesOpen, r, __LINE__);
    return 0;
}
