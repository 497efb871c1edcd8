// The repairer's work on the index files as a whole: a property file restored from the
// other one or the files grown to the room they need, the files formatted with a new index
// from the library's template, the original written after a change and the backup brought
// up to date from the backup cache, the owner ids patched into the headers, the files'
// times, the index reopened for a repair or a check, and the files closed and protected.
#include <cstring>
#include <initializer_list>

#include "avindex/port/avi_port_services.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/agent/avi_repairer.h"

namespace {

// Function numbers that go with the module number into the call log and the error log. The same
// module also logs the numbers listed in avi_repair_open.cpp; the two lists share no value, so a
// logged number points to one function.
enum : uint32_t {
    kFnRestore = 4,
    kFnRestoreBackup = 5,
    kFnFileTimes = 7,
    kFnModOwnerId = 14,
    kFnOwnerId = 15,
    kFnSpace = 20,
    kFnFormat = 21,
    kFnFormatWrite = 22,
    kFnFlush = 51,
    kFnBackup = 52,
    kFnReopen = 66,
    kFnReopenForRepair = 67,
    kFnReopenForCheck = 68,
    kFnCloseFiles = 69,
    kFnSizeFull = 73,
};
// Byte offsets of two 16-bit header words in a property file. patch_owner_id seeks to them and
// overwrites two bytes in place, so they have to match the layout the library writes.
constexpr uint32_t kOwnerIdOffset = 8;
constexpr uint32_t kModOwnerIdOffset = 20;
// The growth kind for which the files are not extended, whatever counts come with it.
constexpr uint32_t kGrowthNone = 2;
// The stages of a pending change. avi_repair_FlushIndexFiles acts only in stage 1 and moves to 2;
// avi_repair_BackupIndexFiles acts only in stage 2 and moves to 0. In another stage either one
// returns 0 without touching a file.
constexpr uint32_t kModifyComplete = 0, kModifyNeedFlush = 1, kModifyNeedBackup = 2;

// Logs and hands back a result in one expression, so that a failing path can end in a single
// return. The log may be null, as it is when there is no repairer to take it from.
uint32_t index_fail(CS_AviLog* log, uint32_t code, uint32_t function, uint32_t line) {
    return avi_lib_LogError(log, kAviRepairModule, code, function, line);
}

void index_call(avi_AVIndexRepairer* repairer, uint32_t function) {
    if (repairer->log != nullptr) repairer->log->LogFuncCall(kAviRepairModule, function);
}

void index_param(avi_AVIndexRepairer* repairer, uint32_t item, uint32_t value) {
    if (repairer->log != nullptr) repairer->log->LogParam(kAviRepairModule, item, value);
}

void index_text(const char* function, const char* text) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[avi_repair_core][%s]:%s\\n", function, text);
}

// The file state object is optional; without one the outcome shows only in the return code and the
// status object.
void index_file_state(avi_AVIndexRepairer* repairer, uint32_t state) {
    if (repairer->fileState != nullptr) repairer->fileState->SetState(state);
}

// Whole megabytes of a size, down or up; past what 32 bits count every megabyte counts.
uint64_t mb_down(uint64_t bytes) {
    // A count that does not fit 32 bits becomes 0xFFFFFFFF rather than a wrapped small number,
    // which would make a huge file look as if it freed almost nothing.
    uint32_t overflow = 0;
    const uint32_t mb = avi_lib_BytesToMByte(bytes, &overflow);
    return overflow != 0 ? 0xFFFFFFFFull : mb;
}
uint64_t mb_up(uint64_t bytes) { return avi_lib_BytesToMByteRoundUp(bytes, nullptr); }

// The size of a file of the index, 0 when it is not there.
uint32_t file_size(avi_AVIndexRepairer* repairer, uint32_t which, uint64_t* size) {
    CS_AviAcsr* owner = repairer->owner;
    avi_AviFileManager* manager = repairer->fileManager;
    uint32_t exists = 0;
    qmf_AviPathDateTime d1{}, d2{};
    *size = 0;
    // 0 selects the original, 1 the backup and any other number the thumbnail picture file. The
    // two dates are required by the calls and dropped here.
    const uint32_t r = which == 0   ? avi_man_GetOrigPropFileInfo(owner, manager, &exists, size, &d1, &d2)
                       : which == 1 ? avi_man_GetBkupPropFileInfo(owner, manager, &exists, size, &d1, &d2)
                                    : avi_man_GetThumPictFileInfo(owner, manager, &exists, size, &d1, &d2);
    // An absent file counts as size 0 and is no error, so the space check can add up files that
    // may not exist yet.
    if (r == 0 && exists == 0) *size = 0;
    return r;
}

// One property file copied over the other: the source must be there and the medium hold the
// copy in the room the target gives back; the files then closed and hidden, the index opened
// from the original with its thumbnail file and its growth judged.
uint32_t restore_copy(avi_AVIndexRepairer* repairer, bool original) {
    // The flag names the file being rebuilt, not the one read: with original true the backup is
    // the source and the original the target.
    CS_AviAcsr* owner = repairer->owner;
    avi_AviFileManager* manager = repairer->fileManager;
    const uint32_t function = original ? kFnRestore : kFnRestoreBackup;
    // The index is closed before either file is copied, so that no open index stands on a file
    // about to be overwritten.
    uint32_t r = avi_repair_CloseIndex(repairer);
    if (r != 0) return index_fail(repairer->log, r, function, __LINE__);
    uint32_t exists = 0;
    uint64_t size = 0;
    qmf_AviPathDateTime d1{}, d2{};
    r = original ? avi_man_GetBkupPropFileInfo(owner, manager, &exists, &size, &d1, &d2)
                 : avi_man_GetOrigPropFileInfo(owner, manager, &exists, &size, &d1, &d2);
    // Without a source there is nothing to copy. This is settled before the target is touched, so
    // the target keeps its content.
    if (r == 0 && exists == 0) r = AVI_ERR_NO_AVI_FILE;
    if (r != 0) return index_fail(repairer->log, r, function, __LINE__);
    uint64_t target = 0;
    if ((r = file_size(repairer, original ? 0 : 1, &target)) != 0) return index_fail(repairer->log, r, function, __LINE__);
    // Only one file is replaced, so the single values are passed as arrays of length 1. The check
    // logs its own failure, hence the plain return.
    if ((r = avi_repair_CheckFreeSpace(repairer, &target, &size, 1)) != 0) return r;
    avi_FileObject* orig = avi_man_GetOrigPropFile(manager);
    avi_FileObject* bkup = avi_man_GetBkupPropFile(manager);
    if ((r = original ? avi_repair_CopyFile(repairer, bkup, orig) : avi_repair_CopyFile(repairer, orig, bkup)) != 0)
        return r;
    // The close result is held until the hidden attribute has been set again, so the files are
    // hidden even when closing fails; the later steps then fall through.
    r = avi_man_CloseAviFiles(manager);
    avi_man_SetHidden(owner, manager);
    // Mode 1 reads the index from the original whichever file was rebuilt. It also finds the
    // thumbnail file number that the growth check below passes on.
    if (r == 0) r = avi_repair_OpenIndex(repairer, 0, 1, 0);
    if (r == 0) r = avi_man_SetOrigPropFileOpen(owner, manager, 1);
    if (r == 0) r = avi_man_OpenThumPictFile(owner, manager, 1);
    uint32_t kind = 0, blocks = 0, slots = 0;
    // The three results are not used here. The call matters because it requires all three files to
    // exist and stores the growth kind in the entry cache.
    if (r == 0) r = avi_repair_CheckIndexFileGrowth(repairer, &kind, &blocks, &slots);
    // Closed on success and failure alike. A close error is reported only when nothing failed
    // earlier, so the first cause is not hidden.
    const uint32_t closed = avi_man_CloseAviFiles(manager);
    if (r == 0) r = closed;
    return r != 0 ? index_fail(repairer->log, r, function, __LINE__) : 0;
}

// The index files grown to what the index wants, dated now and written; the backup is due.
uint32_t restore_size_full(avi_AVIndexRepairer* repairer) {
    CS_AviAcsr* owner = repairer->owner;
    avi_AviFileManager* manager = repairer->fileManager;
    index_call(repairer, kFnSizeFull);
    CS_AviDateTime now{};
    if (CS_AviTime::GetCurrentDateTime(&now) != 0) return 0;
    // The clock's record is copied byte for byte into the library's type, so a difference in size
    // must stop the build.
    static_assert(sizeof(CS_AviDateTime) == sizeof(avi_DateTime), "the clock's record is the library's");
    avi_DateTime local{};
    std::memcpy(&local, &now, sizeof local);
    uint32_t seconds = 0;
    uint32_t r = avi_lib_LocalDateTimeToSec(&local, &seconds);
    // The index is opened in mode 1 first, since the growth check needs the open index and its
    // thumbnail file number; only then are the original and the thumbnail file opened for writing.
    if (r == 0) r = avi_repair_OpenIndex(repairer, 0, 1, 0);
    if (r == 0) r = avi_man_SetOrigPropFileOpen(owner, manager, 1);
    if (r == 0) r = avi_man_OpenThumPictFile(owner, manager, 1);
    uint32_t kind = 0, blocks = 0, slots = 0;
    if (r == 0) r = avi_repair_CheckIndexFileGrowth(repairer, &kind, &blocks, &slots);
    if (r == 0) {
        index_param(repairer, 49, kind);
        index_param(repairer, 50, blocks);
        index_param(repairer, 51, slots);
        // Extended only when the kind allows it and something is to be added: 3 blocks and 0 slots
        // extend the files, 0 and 0 do not, and kind 2 does not whatever the counts are.
        if (kind != kGrowthNone && (blocks != 0 || slots != 0)) r = avi_repair_ExtendIndexFiles(repairer, blocks, slots);
    }
    if (r == 0) {
        // The time is set after the growth and before the flush, so that the write to the original
        // carries it.
        avi_repair_SetModificationTime(repairer, seconds, local.td);
        r = avi_repair_FlushIndex(repairer, seconds);
    }
    if (r == 0) {
        // Only the original and the thumbnail file have been written so far. This stage lets the
        // next avi_repair_BackupIndexFiles bring the backup into line; in stage 0 it would return
        // at once.
        repairer->modificationState = kModifyNeedBackup;
        avi_repair_First first;
        first.keep(avi_man_CloseAviFiles(manager));
        first.keep(avi_man_CloseAviFiles(manager));
        r = first.r;
    }
    if (r != 0) {
        // The close result is dropped on purpose here, so that the error which led to this branch
        // is the one returned. The status then asks for the original to be restored.
        avi_man_CloseAviFiles(manager);
        avi_status_SetAviStatus(repairer->status, AVI_STATUS_NEED_RESTORE, AVI_RESTORE_ORIGINAL);
        return index_fail(repairer->log, r, kFnSizeFull, __LINE__);
    }
    return 0;
}

// One file of the index created at its size and opened for writing, then a new index from
// the library's template written into it with the thumbnail picture file, and flushed.
uint32_t format_write(avi_AVIndexRepairer* repairer, bool original, uint32_t seconds, int16_t zone,
                      const void* initialData, uint32_t selector) {
    // Leaves the files open on success and on failure. format_files closes them between its two
    // calls, and avi_repair_FormatPropertyFiles closes whatever a failure leaves open.
    CS_AviAcsr* owner = repairer->owner;
    avi_AviFileManager* manager = repairer->fileManager;
    CS_AviSetDef* setDef = repairer->setDef;
    // The file is created at its full size first and opened for writing after that, because the
    // index is written into a file that already has its room.
    uint32_t r = original ? avi_man_CreateOrigPropFile(owner, manager, setDef->GetPropFileSize(), 0)
                          : avi_man_CreateBkupPropFile(owner, manager, setDef->GetPropFileSize(), 0);
    if (r == 0) r = original ? avi_man_SetOrigPropFileOpen(owner, manager, 1) : avi_man_OpenBkupPropFile(owner, manager, 1);
    if (r == 0) r = avi_man_OpenThumPictFile(owner, manager, 1);
    const void* table = nullptr;
    if (r == 0) r = avi_sdk_GetIndexSpecTable(owner, selector, &table);
    // A successful lookup can still yield no table for the selector; that is turned into an
    // argument error before the null pointer reaches the initialisation.
    if (r == 0 && table == nullptr) r = AVI_LIB_ERR_ARGUMENT;
    if (r == 0)
        r = avi_sdk_InitAVIndex(owner, original ? avi_man_GetOrigPropHandle(manager) : avi_man_GetBkupPropHandle(manager),
                                avi_man_GetThumPictHandle(manager), seconds, zone, zone, setDef->GetOwnerId(),
                                static_cast<const char*>(initialData), setDef->GetManagedContCateFlags(),
                                static_cast<const qmf_AviDefaultParams*>(table));
    if (r == 0) r = avi_repair_FlushIndex(repairer, seconds);
    return r;
}

uint32_t format_files(avi_AVIndexRepairer* repairer, const avi_DateTime* localDateTime, const void* initialData,
                      uint32_t selector, bool* filesTouched) {
    CS_AviAcsr* owner = repairer->owner;
    avi_AviFileManager* manager = repairer->fileManager;
    CS_AviSetDef* setDef = repairer->setDef;
    // Checked before the index is renewed, since both pointers are read further down without
    // another test.
    if (localDateTime == nullptr || setDef == nullptr) return AVI_ERR_RANGE;
    uint32_t seconds = 0, infoDir = 0;
    // The old index is closed and a new object made before any file is deleted. This also resets
    // the entry cache, which the structure load at the end fills again.
    uint32_t r = avi_repair_RenewIndex(repairer);
    if (r == 0) r = avi_lib_LocalDateTimeToSec(localDateTime, &seconds);
    if (r == 0) r = avi_man_CheckAviInfoDir(owner, manager, &infoDir);
    if (r == 0) {
        uint64_t now[3] = {};
        // The loop stops at the first size that cannot be read. The order original, backup,
        // thumbnail must match the array of new sizes, as the space check walks the two side by
        // side.
        for (uint32_t i = 0; r == 0 && i < 3; ++i) r = file_size(repairer, i, &now[i]);
        const uint64_t written[3] = {setDef->GetPropFileSize(), setDef->GetPropFileSize(), setDef->GetThumbPictFileSize()};
        // Done before anything is deleted or created, so a medium without enough room leaves the
        // present files in place. The old files count as room given back.
        if (r == 0) r = avi_repair_CheckFreeSpace(repairer, now, written, 3);
        if (r != 0) return r;
    }
    if (r == 0) {
        *filesTouched = true;
        // An existing directory is kept and only its files are deleted; otherwise the directory is
        // made, as the creations below need it.
        if (infoDir != 0) {
            CS_AviMon::PrintMsg("DEL PropertyFile", 0, 0);
            r = avi_man_DeleteAviFiles(owner, manager);
        } else {
            r = avi_man_CreateAviInfoDir(owner, manager);
        }
    }
    if (r == 0) {
        index_call(repairer, kFnFormatWrite);
        // The thumbnail file is created once and serves both passes: it is opened and initialised
        // with the backup, closed, then opened and initialised again with the original.
        r = avi_man_CreateThumPictFile(owner, manager, setDef->GetThumbPictFileSize(), 0);
    }
    const int16_t zone = localDateTime->td;
    // The backup is formatted before the original, and each pass stops the chain on failure, so
    // the original is not created unless the backup was written and closed.
    if (r == 0) r = format_write(repairer, false, seconds, zone, initialData, selector);
    if (r == 0) r = avi_man_CloseBkupPropFile(manager);
    if (r == 0) r = avi_man_CloseThumPictFile(manager);
    // The original gets a fresh index object of its own, with reset values, rather than the one
    // already used to write the backup.
    if (r == 0) r = avi_repair_RenewIndex(repairer);
    if (r == 0) r = format_write(repairer, true, seconds, zone, initialData, selector);
    if (r == 0) r = avi_man_CloseAviFiles(manager);
    if (r == 0) {
        // Hidden only after both files are written and closed. The original is then opened without
        // write access, just to read the new structure back.
        avi_man_SetHidden(owner, manager);
        r = avi_man_SetOrigPropFileOpen(owner, manager, 0);
    }
    // Reading back checks the new index against the file set's version, block size and table
    // count, and fills the entry cache from it.
    if (r == 0) r = avi_repair_LoadIndexStructure(repairer);
    if (r == 0) {
        // Files just created at their full size start with growth state 0, the same value a
        // successful extension leaves.
        avi_cache_SetGrowthState(repairer->entryCache, 0);
        r = avi_man_CloseAviFiles(manager);
    }
    return r;
}

// A header word of the original or the backup (or both) patched with a 16-bit owner id,
// low byte first; the backup cache keeps out of it, so that each file gets what its flag says.
uint32_t patch_owner_id(avi_AVIndexRepairer* repairer, uint32_t function, uint32_t offset, uint32_t fileFlags,
                        uint16_t ownerId) {
    uint32_t r = avi_repair_Enter(repairer, function, 0);
    if (r != 0) return r;
    // Bit 0 selects the original and bit 1 the backup, so 3 patches both. With neither bit there
    // is nothing to do, and the read-only attribute stays untouched.
    if ((fileFlags & 3u) == 0) return 0;
    CS_AviAcsr* owner = repairer->owner;
    avi_AviFileManager* manager = repairer->fileManager;
    // Split by hand so that the byte order does not depend on the processor: 0x1234 is written as
    // 34 12.
    const uint8_t bytes[2] = {static_cast<uint8_t>(ownerId), static_cast<uint8_t>(ownerId >> 8)};
    qmf_AviFile* orig = avi_man_GetOrigPropHandle(manager);
    // The switch is saved here and restored at the end. No path between the two returns early, and
    // none should be added, or the backup cache would stay off for later writes.
    avi_bkcache_SaveSwitch(orig);
    avi_bkcache_BkupCacheOff(orig);
    avi_repair_First first;
    // The attribute has to go before a file can be opened for writing. If this fails, the loop
    // does not run at all.
    first.keep(avi_man_ClearReadOnly(owner, manager));
    for (uint32_t file = 0; first.r == 0 && file < 2; ++file) {
        if ((fileFlags & (1u << file)) == 0) continue;
        const bool original = file == 0;
        // Seek and write run only after a successful open, while the close is called in either
        // case. A failure on the original also keeps the backup from being patched.
        first.keep(original ? avi_man_SetOrigPropFileOpen(owner, manager, 1) : avi_man_OpenBkupPropFile(owner, manager, 1));
        qmf_AviFile* handle = original ? orig : avi_man_GetBkupPropHandle(manager);
        if (first.r == 0) first.keep(avi_io_FSeekUInt32(handle, offset, QMF_AVI_SEEK_SET));
        if (first.r == 0) first.keep(avi_io_FWrite(bytes, sizeof bytes, handle));
        first.keep(original ? avi_man_CloseOrigPropFile(manager) : avi_man_CloseBkupPropFile(manager));
    }
    first.keep(avi_man_CloseAviFiles(manager));
    avi_bkcache_RestoreSwitch(orig);
    return first.r != 0 ? index_fail(repairer->log, first.r, function, __LINE__) : 0;
}

// Shared by the three entry points, with the function number doubling as selector: 67 goes on to
// the consistency mode, 68 to the check mode, and 66 stops after the open. The mode change needs
// the open to have succeeded.
uint32_t reopen(avi_AVIndexRepairer* repairer, uint32_t function, uint32_t openMode, uint32_t source) {
    uint32_t r = avi_repair_Enter(repairer, function, 0);
    if (r != 0) return r;
    r = avi_repair_OpenIndex(repairer, 0, openMode, source);
    if (r == 0 && function == kFnReopenForRepair) r = avi_sdk_TransitToConsistencyMode(repairer->owner);
    if (r == 0 && function == kFnReopenForCheck) r = avi_sdk_TransitToCheckMode(repairer->owner);
    return r != 0 ? index_fail(repairer->log, r, function, __LINE__) : 0;
}

}  // namespace

// Compares the free room plus what the replaced files give back with what the new files take, in
// whole megabytes. The arrays run in parallel and may be null only when fileCount is 0.
uint32_t avi_repair_CheckFreeSpace(avi_AVIndexRepairer* repairer, const uint64_t* replacedSizes,
                                   const uint64_t* writtenSizes, uint32_t fileCount) {
    if (repairer == nullptr) return index_fail(nullptr, AVI_ERR_NULL_HANDLE, kFnSpace, __LINE__);
    if (fileCount != 0 && (replacedSizes == nullptr || writtenSizes == nullptr))
        return index_fail(repairer->log, AVI_ERR_RANGE, kFnSpace, __LINE__);
    uint32_t whole = 0, remain = 0;
    const uint32_t r =
        avi_io_GetMediaRemainInfo(repairer->owner, avi_man_GetRootPath(repairer->fileManager), &whole, &remain);
    if (r != 0) return index_fail(repairer->log, r, kFnSpace, __LINE__);
    // The sums are 64 bits wide, so several large files cannot wrap them.
    uint64_t free = remain, needed = 0;
    for (uint32_t i = 0; i < fileCount; ++i) {
        // Both roundings lean to the cautious side. Replacing a 2.5 MB file by one of equal size
        // frees 2 and needs 3, so it passes with 1 MB remaining and fails with 0.
        free += mb_down(replacedSizes[i]);
        needed += mb_up(writtenSizes[i]);
    }
    return free < needed ? index_fail(repairer->log, AVI_ERR_NO_SPACE, kFnSpace, __LINE__) : 0;
}

// Runs one rescue by type. Success sets the file state to normal, which makes the next open by
// file state use the original; failure leaves the file state as it was.
uint32_t avi_repair_RestorePropertyFile(avi_AVIndexRepairer* repairer, uint32_t rescueType) {
    uint32_t r = avi_repair_Enter(repairer, kFnRestore, kFnRestore);
    if (r != 0) return r;
    switch (rescueType) {
        case AVIRESCUE_TYPE_ORIGINAL_RESCUE: r = restore_copy(repairer, true); break;
        case AVIRESCUE_TYPE_BACKUP_RESCUE:
            index_call(repairer, kFnRestoreBackup);
            r = restore_copy(repairer, false);
            break;
        case AVIRESCUE_TYPE_SIZE_FULL_RESCUE: r = restore_size_full(repairer); break;
        // A rescue of no known type is refused rather than reported done.
        default: return index_fail(repairer->log, AVI_ERR_RANGE, kFnRestore, __LINE__);
    }
    // A failed rescue of any type is reported, and the files are not called sound.
    if (r != 0) {
        // Clearing the state marks the repairer as not ready while the file state still tells
        // which rescue is due.
        repairer->state = 0;
        return r;
    }
    index_file_state(repairer, CS_AviFileState::NORMAL);
    return 0;
}

// Wraps format_files with what must happen on every outcome: the backup cache goes off before and
// on after, and the file state is set to normal or to needing a format.
uint32_t avi_repair_FormatPropertyFiles(avi_AVIndexRepairer* repairer, const avi_DateTime* localDateTime,
                                        const void* initialData, uint32_t indexSpecSelector) {
    uint32_t r = avi_repair_Enter(repairer, kFnFormat, kFnFormat);
    if (r != 0) return r;
    qmf_AviFile* orig = avi_man_GetOrigPropHandle(repairer->fileManager);
    // Both property files are written directly here, so the cache must not record the writes. The
    // steps inside avoid avi_repair_OpenIndex, which would switch it on again.
    avi_bkcache_BkupCacheOff(orig);
    bool filesTouched = false;
    r = format_files(repairer, localDateTime, initialData, indexSpecSelector, &filesTouched);
    if (r != 0) {
        avi_man_CloseAviFiles(repairer->fileManager);
        index_file_state(repairer, CS_AviFileState::NEED_FORMAT);
        // A half-built index must not be used further. With the pointer null,
        // avi_repair_FlushIndex returns without writing.
        if (repairer->index != nullptr) {
            avi_sdk_DeleteAVIndex(repairer->owner);
            repairer->index = nullptr;
        }
        repairer->state = 0;
        avi_bkcache_BkupCacheOn(orig);
        return index_fail(repairer->log, r, kFnFormat, __LINE__);
    }
    index_file_state(repairer, CS_AviFileState::NORMAL);
    avi_bkcache_BkupCacheOn(orig);
    return 0;
}

// First half of storing a change: the original and the thumbnail file are written, and the stage
// moves on so that avi_repair_BackupIndexFiles can follow. With no change waiting to be flushed it
// returns 0.
uint32_t avi_repair_FlushIndexFiles(avi_AVIndexRepairer* repairer) {
    uint32_t r = avi_repair_Enter(repairer, kFnFlush, 0);
    if (r != 0) return r;
    if (repairer->modificationState != kModifyNeedFlush) return 0;
    CS_AviAcsr* owner = repairer->owner;
    avi_AviFileManager* manager = repairer->fileManager;
    r = avi_man_SetOrigPropFileOpen(owner, manager, 1);
    if (r == 0) r = avi_man_OpenThumPictFile(owner, manager, 1);
    uint32_t kind = 0, blocks = 0, slots = 0;
    if (r == 0) r = avi_repair_CheckIndexFileGrowth(repairer, &kind, &blocks, &slots);
    // The files are grown before the flush, so that the index is written into files that already
    // have the room it wants.
    if (r == 0 && kind != kGrowthNone && (blocks != 0 || slots != 0))
        r = avi_repair_ExtendIndexFiles(repairer, blocks, slots);
    if (r == 0) r = avi_repair_FlushIndex(repairer, repairer->modificationTime);
    // Closing and hiding happen whatever came before, and the first error is the one kept.
    const uint32_t closed = avi_man_CloseAviFiles(manager);
    if (r == 0) r = closed;
    avi_man_SetHidden(owner, manager);
    // The change has left memory either way: the backup comes next, or the original's
    // restore from it after a failure.
    repairer->modificationState = kModifyNeedBackup;
    if (r != 0) {
        avi_status_SetAviStatus(repairer->status, AVI_STATUS_NEED_RESTORE, AVI_RESTORE_ORIGINAL);
        return index_fail(repairer->log, r, kFnFlush, __LINE__);
    }
    return 0;
}

// Second half of storing a change: what the cache gathered while the original was written goes
// into the backup, so the whole file need not be copied. Called before the flush, it returns 0 and
// does nothing.
uint32_t avi_repair_BackupIndexFiles(avi_AVIndexRepairer* repairer) {
    uint32_t r = avi_repair_Enter(repairer, kFnBackup, 0);
    if (r != 0) return r;
    if (repairer->modificationState != kModifyNeedBackup) return 0;
    CS_AviAcsr* owner = repairer->owner;
    avi_AviFileManager* manager = repairer->fileManager;
    qmf_AviFile* orig = avi_man_GetOrigPropHandle(manager);
    // A cache that took in more than it can hold no longer describes the full change. The backup
    // is then not opened at all, and its restore is requested below.
    if (avi_bkcache_IsOverRegistered(orig)) {
        r = AVI_ERR_BACKUP_CACHE;
    } else {
        // The original is opened, without write access, only when the cache has to fetch data from
        // it.
        if (avi_bkcache_NeedsSourceRead(orig)) r = avi_man_SetOrigPropFileOpen(owner, manager, 0);
        if (r == 0) r = avi_man_OpenBkupPropFile(owner, manager, 1);
        if (r == 0) r = avi_bkCache_FlushBackupCache(avi_man_GetBkupPropHandle(manager), orig);
        if (r == 0) index_text("avi_repair_BackupIndexFiles", "(Backup)Finish Backup");
        avi_repair_First closed;
        // Both closes run even after a failed write; their result counts only if the write itself
        // went well.
        closed.keep(avi_man_CloseBkupPropFile(manager));
        closed.keep(avi_man_CloseOrigPropFile(manager));
        if (r == 0) r = closed.r;
    }
    // Set after a failure too, so the same cache is not written a second time. The need for a
    // restore is carried by the status instead.
    repairer->modificationState = kModifyComplete;
    if (r != 0) {
        avi_status_SetAviStatus(repairer->status, AVI_STATUS_NEED_RESTORE, AVI_RESTORE_BACKUP);
        return index_fail(repairer->log, r, kFnBackup, __LINE__);
    }
    return 0;
}

// Patches two bytes at offset 8 of the selected files without opening or flushing the index.
uint32_t avi_repair_ModifyOwnerId(avi_AVIndexRepairer* repairer, uint32_t fileFlags, uint16_t ownerId) {
    return patch_owner_id(repairer, kFnOwnerId, kOwnerIdOffset, fileFlags, ownerId);
}

// Works like avi_repair_ModifyOwnerId but on the word at offset 20, so the two ids can be changed
// independently.
uint32_t avi_repair_ModifyModOwnerId(avi_AVIndexRepairer* repairer, uint32_t fileFlags, uint16_t ownerId) {
    return patch_owner_id(repairer, kFnModOwnerId, kModOwnerIdOffset, fileFlags, ownerId);
}

uint32_t avi_repair_GetIndexFileTimes(avi_AVIndexRepairer* repairer, avi_DateTime* original, avi_DateTime* backup,
                                      avi_DateTime* thumbnail) {
    // Cleared before any check, so that a caller who ignores the result finds cleared dates and
    // not old ones. Null pointers are skipped here and refused below.
    for (avi_DateTime* d : {original, backup, thumbnail})
        if (d != nullptr) avi_lib_ClearDateTime(d);
    uint32_t r = avi_repair_Enter(repairer, kFnFileTimes, kFnFileTimes);
    if (r != 0) return r;
    if (original == nullptr || backup == nullptr || thumbnail == nullptr)
        return index_fail(repairer->log, AVI_ERR_RANGE, kFnFileTimes, __LINE__);
    r = avi_man_GetModTimes(repairer->owner, repairer->fileManager, original, backup, thumbnail);
    return r != 0 ? index_fail(repairer->log, r, kFnFileTimes, __LINE__) : 0;
}

// The two arguments are the open mode and the source of avi_repair_OpenIndex: 1 and 0 open
// normally with thumbnails, 2 and 1 read the backup, 2 and 2 the original.
uint32_t avi_repair_ReopenIndex(avi_AVIndexRepairer* repairer, uint32_t argumentA, uint32_t argumentB) {
    return reopen(repairer, kFnReopen, argumentA, argumentB);
}

// Takes the same arguments, and after a successful open also moves the library into its
// consistency mode.
uint32_t avi_repair_ReopenIndexForRepair(avi_AVIndexRepairer* repairer, uint32_t argumentA, uint32_t argumentB) {
    return reopen(repairer, kFnReopenForRepair, argumentA, argumentB);
}

uint32_t avi_repair_ReopenIndexForCheck(avi_AVIndexRepairer* repairer, uint32_t argumentA, uint32_t argumentB) {
    return reopen(repairer, kFnReopenForCheck, argumentA, argumentB);
}

// Adds the entry check and error logging to avi_repair_CloseIndex, which the other functions call
// directly when they are already inside a logged operation.
uint32_t avi_repair_CloseIndexFiles(avi_AVIndexRepairer* repairer) {
    uint32_t r = avi_repair_Enter(repairer, kFnCloseFiles, 0);
    if (r != 0) return r;
    r = avi_repair_CloseIndex(repairer);
    return r != 0 ? index_fail(repairer->log, r, kFnCloseFiles, __LINE__) : 0;
}

// Sets hidden and read-only, the second even if the first fails. patch_owner_id has to clear the
// read-only attribute again before it can write.
uint32_t avi_repair_ProtectIndexFiles(avi_AVIndexRepairer* repairer) {
    if (repairer == nullptr) return index_fail(nullptr, AVI_ERR_NULL_HANDLE, 0, __LINE__);
    avi_repair_First first;
    first.keep(avi_man_SetHidden(repairer->owner, repairer->fileManager));
    first.keep(avi_man_SetReadOnly(repairer->owner, repairer->fileManager));
    return first.r;
}
