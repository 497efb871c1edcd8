// The repairer's index: opened from the file the accessor's file state selects into a fresh
// index object, closed and renewed; the shape of the opened index checked against the file
// set and its top entries loaded into the entry cache (category folders, the newest date
// folder and content of each category, the contents counted, the AVCHD group folder and the
// play-list folders); the header values written back and flushed after a repair; the index
// files' growth judged and the files grown.
#include <cstring>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_index_load.h"
#include "avindex/agent/avi_repairer.h"

namespace {

// Function numbers for the log, in the same module as those in avi_repair_index_files.cpp; a new
// one must be free in both lists.
enum : uint32_t {
    kRepairFnLoad = 54,
    kRepairFnReset = 55,
    kRepairFnLastDate = 56,
    kRepairFnCount = 62,
    kRepairFnOpen = 65,
    kRepairFnGrowth = 71,
    kRepairFnExtend = 72,
};

// The index time scale a new index object starts with (the 90 kHz clock), as the agent's.
constexpr uint32_t kRepairHeaderValue = 90000;
// Two markers that are not real offsets: 0x8000, which is -32768 as a signed value, stands for no
// zone, and 0x7FFF refers to the index's default zone. Both have to be replaced before a time is
// converted.
constexpr int16_t kZoneNone = static_cast<int16_t>(0x8000);
constexpr int16_t kZoneIndexDefault = 0x7FFF;
// The entry type of a movie that is its own file; other types are searched for their last child.
constexpr uint8_t kSingleFileMovie = 18;
// The number of ids fetched in one call. The id buffer handed to avi_repair_CountCategoryContents
// must hold at least this many.
constexpr uint32_t kIdChunk = 1024;
// These serve as cache slots and select the kind of content list. Slot 0 is the remaining loaded
// kind, so 2 is the highest slot accepted.
constexpr uint32_t kM2ps = 1, kAvchd = 2;
// The content kinds whose category folders the repairer loads: DCF, M2PS and AVCHD.
constexpr uint32_t kLoadedKinds = 3;

// The status object's values.
enum : uint32_t { kStatusFailed = 1, kStatusNormal = 2, kStatusRestore = 3, kStatusClosed = 4 };

void repair_call(CS_AviLog* log, uint32_t function) {
    if (log != nullptr) log->LogFuncCall(kAviRepairModule, function);
}
void repair_param(CS_AviLog* log, uint32_t item, uint32_t value) {
    if (log != nullptr) log->LogParam(kAviRepairModule, item, value);
}
uint32_t repair_fail(CS_AviLog* log, uint32_t code, uint32_t function, uint32_t line) {
    return avi_lib_LogError(log, kAviRepairModule, code, function, line);
}

// Words 12-14 and 15-17 of the check sizes: the property file's and the thumbnail
// picture file's read areas.
const qmf_AviAreaConfig* check_area(uint32_t firstWord) {
    // The words are reinterpreted as an area record, which holds only if the record is exactly
    // three words long; word 12 then yields words 12, 13 and 14.
    static_assert(sizeof(qmf_AviAreaConfig) == 3 * sizeof(uint32_t), "three words");
    return reinterpret_cast<const qmf_AviAreaConfig*>(&CS_AviSetDef::GetSizeSpecForCheck()->words[firstWord]);
}

// A date folder's contents: the AVCHD clips are the folder's other list.
uint32_t content_count(CS_AviAcsr* owner, uint32_t slot, qmf_AviEntryId folder, uint32_t* count) {
    // Slot 2 reads the folder's type 12 list and the other slots its type 11 list. content_at must
    // choose the same way, or a count from one list would index the other.
    return slot == kAvchd ? avi_sdk_GetType12EntryCount(owner, folder, count)
                          : avi_sdk_GetType11EntryCount(owner, folder, count);
}
uint32_t content_at(CS_AviAcsr* owner, uint32_t slot, qmf_AviEntryId folder, uint32_t index, qmf_AviEntryId* entry) {
    return slot == kAvchd ? avi_sdk_GetType12EntryList(owner, folder, index, 1, entry)
                          : avi_sdk_GetType11EntryList(owner, folder, index, 1, entry);
}

// The thumbnail picture file record whose type is the file set's; read into the index.
uint32_t read_thumbnail_file(avi_AVIndexRepairer* repairer) {
    // Walks the thumbnail file records until one matches the file set, remembers its number for
    // later growth checks and extensions, and reads that file into the index.
    CS_AviAcsr* owner = repairer->owner;
    uint32_t r = avi_man_OpenThumPictFile(owner, repairer->fileManager, 0);
    uint32_t table = 0;
    if (r == 0) r = avi_sdk_HasThumbnailTable(owner, &table);
    // An index without its thumbnail table cannot name the file to read, so a value other than 1
    // ends the open.
    if (r == 0 && table != 1) r = AVI_ERR_UNEXPECTED;
    uint16_t count = 0;
    if (r == 0) r = avi_sdk_GetThumbnailFileCount(owner, &count);
    const uint8_t* wanted = CS_AviSetDef::GetSetSpec()->thumbnail.format;
    // Record numbers start at 1, so the last one equals the count. With a count of 0 the loop is
    // skipped and the result is unexpected.
    for (uint32_t n = 1; r == 0 && n <= count; ++n) {
        uint8_t record[64] = {};
        if ((r = avi_sdk_GetThumbnailFileRecord(owner, n, record)) != 0) break;
        // The first two bytes of a record are its type and both must match; the first matching
        // record wins.
        if (record[0] == wanted[0] && record[1] == wanted[1]) {
            repairer->thumbFileNumber = static_cast<uint16_t>(n);
            return avi_sdk_ReadThumbPictFile(owner, n, avi_man_GetThumPictHandle(repairer->fileManager), check_area(15));
        }
    }
    // Reaching this point without an error means that no record matched, which is a failure as
    // well.
    return r != 0 ? r : AVI_ERR_UNEXPECTED;
}

// The property file of a normal or restore open read into a renewed index, the structure
// loaded; in a normal open with the thumbnail file that file's record too.
uint32_t open_from(avi_AVIndexRepairer* repairer, uint32_t status, uint32_t source, bool thumbnails) {
    CS_AviAcsr* owner = repairer->owner;
    avi_AviFileManager* manager = repairer->fileManager;
    const uint32_t readSize = CS_AviSetDef::GetSizeSpecForCheck()->words[10];
    // Starts from a new index object and reset cache, so nothing of a previously opened index
    // mixes with what is read below.
    uint32_t r = avi_repair_RenewIndex(repairer);
    if (r == 0 && !thumbnails) r = avi_sdk_SetThumbPictFileAccessFlag(owner, 0);
    qmf_AviFile* file = nullptr;
    // Source 1 means that the original needs restoring, so the backup is read instead. Source 2
    // and normal opens read the original.
    if (r == 0 && status == kStatusRestore && source == 1) {
        r = avi_man_OpenBkupPropFile(owner, manager, 0);
        file = avi_man_GetBkupPropHandle(manager);
    } else if (r == 0) {
        r = avi_man_SetOrigPropFileOpen(owner, manager, 0);
        file = avi_man_GetOrigPropHandle(manager);
    }
    // The property file is read first, as the structure load queries the index built from it. The
    // thumbnail record comes last because it is looked up in that index.
    if (r == 0) r = avi_sdk_ReadPropFile(owner, file, readSize, check_area(12));
    if (r == 0) r = avi_repair_LoadIndexStructure(repairer);
    if (r == 0 && thumbnails) r = read_thumbnail_file(repairer);
    return r;
}

// A content category folder of the top folder, which the cache holds: the kind's newest
// date folder and content, and its contents counted.
uint32_t category_folder(void* opener, uint32_t slot, qmf_AviEntryId) {
    // The opener is the repairer that load_structure put into the load record. The newest date is
    // settled first; a failure there ends the load before the contents are counted.
    avi_AVIndexRepairer* repairer = static_cast<avi_AVIndexRepairer*>(opener);
    avi_EntryCache* cache = repairer->entryCache;
    uint32_t r = avi_repair_UpdateLastDateCache(repairer, slot);
    if (r != 0) return r;
    uint32_t total = 0;
    // The id buffer is the repairer's own and is overwritten by each category, so its content must
    // not be relied on between calls.
    if ((r = avi_repair_CountCategoryContents(slot, repairer->owner, cache, repairer->idBuffer, &total)) != 0) return r;
    return avi_cache_SetContentNum(cache, slot, total);
}

void not_one(void* opener, uint32_t item, uint32_t count) {
    repair_param(static_cast<avi_AVIndexRepairer*>(opener)->log, item, count);
}

// Checks that the index has the shape the file set expects, then loads it into the entry cache.
// The header checks come first, so an index of another shape is refused before its folders are
// walked.
uint32_t load_structure(avi_AVIndexRepairer* repairer) {
    CS_AviAcsr* owner = repairer->owner;
    avi_EntryCache* cache = repairer->entryCache;
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    uint16_t version = 0, tables = 0;
    uint32_t blockSize = 0;
    // A read failure is returned as it is; a value other than the file set's is unexpected.
    uint32_t r = avi_sdk_GetFormatVersion(owner, &version);
    if (r != 0) return r;
    if (version != static_cast<uint16_t>(spec->formatMajor)) return AVI_ERR_UNEXPECTED;
    if ((r = avi_sdk_GetPropBlockSize(owner, &blockSize)) != 0) return r;
    if (blockSize != spec->indexCreationValue) return AVI_ERR_UNEXPECTED;
    if ((r = avi_sdk_GetPropBlockTableCount(owner, &tables)) != 0) return r;
    if (tables != spec->propHeaderCheckValue) return AVI_ERR_UNEXPECTED;
    // Tells the shared loader what to load and whom to call: category_folder does the work for a
    // category folder, not_one only logs an item and its count.
    const avi_IndexLoad load{owner, cache, repairer->contentSupport, kLoadedKinds, repairer, not_one, category_folder,
                              nullptr, true};
    qmf_AviEntryId root = 0;
    if ((r = avi_index_GetRoot(load, &root)) != 0) return r;
    if ((r = avi_sdk_GetDefaultTimeZone(owner, &repairer->defaultTimeZone)) != 0) return r;
    // The default zone must be a real offset, because last_date falls back on it. Either marker
    // here would leave such contents without a usable zone.
    if (repairer->defaultTimeZone == kZoneNone || repairer->defaultTimeZone == kZoneIndexDefault)
        return AVI_ERR_UNEXPECTED;
    if (avi_sdk_GetHeaderWord20(owner, &repairer->headerValue) != 0) return AVI_ERR_UNEXPECTED;
    qmf_AviEntryId info = 0;
    if ((r = avi_sdk_GetProfileInfoEntry(owner, &info)) != 0) return r;
    if (info == 0) return AVI_ERR_UNEXPECTED;
    avi_cache_SetProfileInfo(cache, info);

    // The top folder is loaded only now because its callback uses the default time zone read
    // above.
    if ((r = avi_index_LoadTopFolder(load, root)) != 0) return r;
    return avi_index_LoadPlayLists(load, root);
}

// Caches a category's number of date folders, its last date folder, the last content in it and
// that folder's date, and for slot 1 the last movie too.
uint32_t last_date(avi_AVIndexRepairer* repairer, uint32_t slot) {
    CS_AviAcsr* owner = repairer->owner;
    avi_EntryCache* cache = repairer->entryCache;
    const qmf_AviEntryId category = avi_cache_GetCategoryFolder(cache, slot);
    uint32_t dates = 0;
    uint32_t r = avi_sdk_GetFolderEntryCount(owner, category, &dates);
    if (r != 0) return r;
    avi_cache_SetDateNum(cache, slot, dates);
    // An empty category is valid. The entries are cleared explicitly, so that a previous last date
    // does not survive the removal of the final folder.
    if (dates == 0) {
        avi_cache_SetLastDateFolder(cache, slot, 0);
        avi_cache_SetLastContent(cache, slot, 0);
        avi_cache_ClearLastFolderDate(cache, slot);
    } else {
        qmf_AviEntryId folder = 0, last = 0, first = 0;
        uint32_t contents = 0;
        // List positions start at 0 and the newest folder is the last one: with 3 date folders
        // position 2 is read.
        if ((r = avi_sdk_GetFolderEntryList(owner, category, dates - 1, 1, &folder)) != 0) return r;
        avi_cache_SetLastDateFolder(cache, slot, folder);
        if ((r = content_count(owner, slot, folder, &contents)) != 0) return r;
        // A date folder without contents is taken as damage, since neither the last content nor
        // the folder's date could be found.
        if (contents == 0) {
            repair_param(repairer->log, 6, 1);
            CS_AviMon::PrintMsg("Exist Date No Contents", 0, 0);
            return AVI_ERR_UNEXPECTED;
        }
        if ((r = content_at(owner, slot, folder, contents - 1, &last)) != 0) return r;
        avi_cache_SetLastContent(cache, slot, last);
        // The folder's date comes from its first content, while the cached last content is the
        // final one; with a single content both are the same entry.
        if ((r = content_at(owner, slot, folder, 0, &first)) != 0) return r;
        uint32_t created = 0, hasZone = 0;
        int16_t zone = repairer->defaultTimeZone;
        if ((r = avi_sdk_GetContentCreationTime(owner, first, &created)) != 0) return r;
        if ((r = avi_sdk_HasEntryTimeZone(owner, first, &hasZone)) != 0) return r;
        if (hasZone != 0) {
            if ((r = avi_sdk_GetEntryTimeZone(owner, first, &zone)) != 0) return r;
            // No zone counts as offset 0, while the other marker takes the index's default. With a
            // default of 540, 0x7FFF becomes 540 and 0x8000 becomes 0.
            if (zone == kZoneNone) zone = 0;
            if (zone == kZoneIndexDefault) zone = repairer->defaultTimeZone;
        }
        avi_DateTime date{};
        avi_lib_UtcSecToLocalDateTime(created, zone, repairer->defaultTimeZone, &date, nullptr);
        avi_cache_SetLastFolderDate(cache, slot, &date);
    }
    // Only slot 1 keeps a last movie; the other categories are finished here.
    if (slot != kM2ps) return 0;
    qmf_AviEntryId movie = 0;
    if (avi_cache_IsLastContent(cache, kM2ps, 0) == 0) {
        const qmf_AviEntryId last = avi_cache_GetLastContent(cache, kM2ps);
        uint8_t type = 0;
        uint32_t children = 0;
        // The content itself is the answer unless a child replaces it. With 4 children position 3
        // is taken; with none, the content stays.
        movie = last;
        if ((r = avi_sdk_GetEntryType(owner, last, &type)) != 0) return r;
        if (type != kSingleFileMovie) {
            if ((r = avi_sdk_GetChildEntryCount(owner, last, &children)) != 0) return r;
            if (children != 0 && (r = avi_sdk_GetChildEntryList(owner, last, children - 1, 1, &movie)) != 0) return r;
        }
    }
    // Stored in each case: for a category without contents the value is 0, which clears an earlier
    // movie.
    avi_cache_SetLastMovie(cache, kM2ps, movie);
    CS_AviMon::PrintError("LastMovieFile", avi_cache_GetLastMovie(cache, kM2ps));
    return 0;
}

}  // namespace

// Translates the file state into an open mode and source. A missing state object counts as unknown
// and, like the states not listed, leads to mode 0, which closes the index and does not read a
// file.
uint32_t avi_repair_OpenIndexByFileState(avi_AVIndexRepairer* repairer, uint32_t reserved) {
    if (repairer == nullptr) return repair_fail(nullptr, AVI_LIB_ERR_ARGUMENT, kRepairFnOpen, __LINE__);
    const uint32_t state = repairer->fileState != nullptr ? repairer->fileState->GetState() : CS_AviFileState::UNKNOWN;
    switch (state) {
        case CS_AviFileState::NORMAL: return avi_repair_OpenIndex(repairer, reserved, 1, 0);
        case CS_AviFileState::NEED_ORIGINAL_RESTORE: return avi_repair_OpenIndex(repairer, reserved, 2, 1);
        case CS_AviFileState::NEED_BACKUP_RESTORE: return avi_repair_OpenIndex(repairer, reserved, 2, 2);
        default: return avi_repair_OpenIndex(repairer, reserved, 0, 0);
    }
}

// Mode 1 opens the original with thumbnails, mode 2 with source 1 or 2 opens for a restore, and
// mode 0 closes. Other combinations, such as mode 2 with source 0, open the original without
// thumbnails.
uint32_t avi_repair_OpenIndex(avi_AVIndexRepairer* repairer, uint32_t, uint32_t openMode, uint32_t source) {
    if (repairer == nullptr) return repair_fail(nullptr, AVI_LIB_ERR_ARGUMENT, kRepairFnOpen, __LINE__);
    repair_call(repairer->log, kRepairFnOpen);
    // Switched on for each open, even in mode 0, so that writes to the original are recorded for
    // the backup. Code that needs the cache off must switch it off after this call.
    avi_bkcache_BkupCacheOn(avi_man_GetOrigPropHandle(repairer->fileManager));
    uint32_t status = kStatusNormal, sub = 0;
    bool thumbnails = false;
    if (openMode == 0) {
        status = kStatusClosed;
    } else if (openMode == 1) {
        thumbnails = true;
    } else if (openMode == 2 && (source == 1 || source == 2)) {
        status = kStatusRestore;
        sub = source;
    }
    // The status is set before the work starts and replaced by failed if the work does not
    // succeed, so it does not go on claiming a normal open.
    avi_status_SetAviStatus(repairer->status, status, sub);
    uint32_t r = 0;
    if (status == kStatusClosed) {
        r = avi_repair_CloseIndex(repairer);
        if (r == 0) r = avi_repair_ResetIndexValues(repairer);
    } else {
        r = open_from(repairer, status, sub, thumbnails);
    }
    if (r != 0) {
        avi_status_SetAviStatus(repairer->status, kStatusFailed, 0);
        return repair_fail(repairer->log, r, kRepairFnOpen, __LINE__);
    }
    return 0;
}

// Closes the present index, creates an empty one and resets the values kept beside it. If the
// close fails, no new index is created.
uint32_t avi_repair_RenewIndex(avi_AVIndexRepairer* repairer) {
    if (repairer == nullptr) return AVI_SDK_ERR_INTERNAL;
    uint32_t r = avi_repair_CloseIndex(repairer);
    if (r != 0) return r;
    r = avi_sdk_NewAVIndex(repairer->owner);
    if (r != 0) {
        // With no new object the pointer must not keep pointing to the closed one; a null index
        // also makes avi_repair_FlushIndex do nothing.
        repairer->index = nullptr;
        return r;
    }
    return avi_repair_ResetIndexValues(repairer);
}

// Puts the fields that mirror an index back to their starting values and empties the entry cache.
// The index object itself is not touched, so this also serves after a plain close.
uint32_t avi_repair_ResetIndexValues(avi_AVIndexRepairer* repairer) {
    if (repairer == nullptr) return repair_fail(nullptr, AVI_LIB_ERR_ARGUMENT, kRepairFnReset, __LINE__);
    repairer->defaultTimeZone = 0;
    repairer->headerValue = kRepairHeaderValue;
    repairer->thumbFileNumber = 0;
    uint32_t r = avi_cache_InitEntryCache(repairer->entryCache, repairer->log);
    return r != 0 ? repair_fail(repairer->log, r, kRepairFnReset, __LINE__) : 0;
}

// Needs an index that has already been read or formatted and a freshly reset cache. On failure the
// cache may be partly filled, and callers should not use it.
uint32_t avi_repair_LoadIndexStructure(avi_AVIndexRepairer* repairer) {
    if (repairer == nullptr) return repair_fail(nullptr, AVI_LIB_ERR_ARGUMENT, kRepairFnLoad, __LINE__);
    repair_call(repairer->log, kRepairFnLoad);
    uint32_t r = load_structure(repairer);
    return r != 0 ? repair_fail(repairer->log, r, kRepairFnLoad, __LINE__) : 0;
}

// Reads the category folder from the cache, so that entry must be set before the call. Slots above
// 2 are refused, as the cache and the content lists know only 0 to 2.
uint32_t avi_repair_UpdateLastDateCache(avi_AVIndexRepairer* repairer, uint32_t slot) {
    if (repairer == nullptr || slot > kAvchd)
        return repair_fail(repairer != nullptr ? repairer->log : nullptr, AVI_LIB_ERR_ARGUMENT, kRepairFnLastDate,
                           __LINE__);
    repair_call(repairer->log, kRepairFnLastDate);
    uint32_t r = last_date(repairer, slot);
    return r != 0 ? repair_fail(repairer->log, r, kRepairFnLastDate, __LINE__) : 0;
}

// Adds up the contents of each date folder in a category, fetching folder ids in chunks so that a
// fixed buffer is enough. The total is 0 on failure and never a partial sum.
uint32_t avi_repair_CountCategoryContents(uint32_t slot, CS_AviAcsr* owner, avi_EntryCache* cache, uint32_t* ids,
                                          uint32_t* total) {
    CS_AviLog* log = owner != nullptr ? owner->GetLog() : nullptr;
    if (total != nullptr) *total = 0;
    if (owner == nullptr || cache == nullptr || ids == nullptr || total == nullptr || slot > kAvchd)
        return repair_fail(log, AVI_LIB_ERR_ARGUMENT, kRepairFnCount, __LINE__);
    repair_call(log, kRepairFnCount);
    const qmf_AviEntryId category = avi_cache_GetCategoryFolder(cache, slot);
    uint32_t dates = 0, sum = 0;
    uint32_t r = avi_sdk_GetFolderEntryCount(owner, category, &dates);
    for (uint32_t start = 0; r == 0 && start < dates; start += kIdChunk) {
        // The final chunk takes what is left: 2500 folders are fetched as 1024, 1024 and 452.
        const uint32_t n = dates - start < kIdChunk ? dates - start : kIdChunk;
        if ((r = avi_sdk_GetFolderEntryList(owner, category, start, n, ids)) != 0) break;
        for (uint32_t i = 0; r == 0 && i < n; ++i) {
            uint32_t count = 0;
            r = content_count(owner, slot, ids[i], &count);
            sum += count;
        }
    }
    if (r != 0) return repair_fail(log, r, kRepairFnCount, __LINE__);
    *total = sum;
    return 0;
}

// Writes the header values into the index and then flushes it. The property and thumbnail files
// must already be open for writing, as the callers here arrange.
uint32_t avi_repair_FlushIndex(avi_AVIndexRepairer* repairer, uint32_t modificationTime) {
    if (repairer == nullptr) return AVI_SDK_ERR_INTERNAL;
    // No index means nothing to write, which counts as success.
    if (repairer->index == nullptr) return 0;
    CS_AviAcsr* owner = repairer->owner;
    uint32_t r = 0;
    // The given time reaches the header only if a modification time was set on the repairer;
    // otherwise the header keeps the one it has.
    if (repairer->modificationTimeSet != 0 && (r = avi_sdk_SetIndexHeaderValue(owner, modificationTime)) != 0) return r;
    // The header word is 16 bits wide, so only the low half of the owner id is kept; without a
    // settings object 0 is written.
    const uint16_t ownerId = repairer->setDef != nullptr ? static_cast<uint16_t>(repairer->setDef->GetOwnerId()) : 0;
    if ((r = avi_sdk_SetHeaderWord2(owner, ownerId)) != 0) return r;
    if ((r = avi_sdk_SetModificationTimeZone(owner, 0)) != 0) return r;
    return avi_sdk_Flush(owner);
}

// Asks the library whether the files must grow, from their sizes and the room left on the medium.
// The kind also goes into the entry cache. The output pointers may each be null and are left
// unchanged on failure.
uint32_t avi_repair_CheckIndexFileGrowth(avi_AVIndexRepairer* repairer, uint32_t* result, uint32_t* propertyRecords,
                                         uint32_t* thumbnailRecords) {
    if (repairer == nullptr) return repair_fail(nullptr, AVI_LIB_ERR_ARGUMENT, kRepairFnGrowth, __LINE__);
    repair_call(repairer->log, kRepairFnGrowth);
    CS_AviAcsr* owner = repairer->owner;
    avi_AviFileManager* manager = repairer->fileManager;
    uint32_t exists[3] = {};
    uint64_t sizes[3] = {};
    qmf_AviPathDateTime d1{}, d2{};
    uint32_t r = avi_man_GetOrigPropFileInfo(owner, manager, &exists[0], &sizes[0], &d1, &d2);
    if (r == 0) r = avi_man_GetBkupPropFileInfo(owner, manager, &exists[1], &sizes[1], &d1, &d2);
    if (r == 0) r = avi_man_GetThumPictFileInfo(owner, manager, &exists[2], &sizes[2], &d1, &d2);
    if (r != 0) return repair_fail(repairer->log, r, kRepairFnGrowth, __LINE__);
    // All three files must exist, the backup too, although only the original and the thumbnail
    // file may be open at this point.
    if (exists[0] == 0 || exists[1] == 0 || exists[2] == 0)
        return repair_fail(repairer->log, AVI_LIB_ERR_ARGUMENT, kRepairFnGrowth, __LINE__);
    uint32_t whole = 0, remaining = 0;
    if ((r = avi_io_GetMediaRemainInfo(owner, avi_man_GetRootPath(manager), &whole, &remaining)) != 0)
        return repair_fail(repairer->log, r, kRepairFnGrowth, __LINE__);
    const CS_AviSizeSpec* size = CS_AviSetDef::GetSizeSpecForCheck();
    const uint32_t propPair[2] = {size->words[46], 1};
    const uint32_t thumbPair[2] = {size->words[47], 1};
    uint32_t kind = 0, blocks = 0, slots = 0;
    // Uses the thumbnail file number found by an open in mode 1; a reset sets it to 0, so such an
    // open should come first.
    r = avi_sdk_CheckIndexFileGrowth(owner, repairer->thumbFileNumber, sizes[0], sizes[1], sizes[2], remaining, 1,
                                     propPair, 1, thumbPair, &kind, &blocks, &slots);
    if (r != 0) return repair_fail(repairer->log, r, kRepairFnGrowth, __LINE__);
    avi_cache_SetGrowthState(repairer->entryCache, kind);
    if (result != nullptr) *result = kind;
    if (propertyRecords != nullptr) *propertyRecords = blocks;
    if (thumbnailRecords != nullptr) *thumbnailRecords = slots;
    return 0;
}

// Grows the files by the counts that avi_repair_CheckIndexFileGrowth reported. The numbers
// actually added are received but not passed on.
uint32_t avi_repair_ExtendIndexFiles(avi_AVIndexRepairer* repairer, uint32_t propertyRecords,
                                     uint32_t thumbnailRecords) {
    if (repairer == nullptr) return repair_fail(nullptr, AVI_LIB_ERR_ARGUMENT, kRepairFnExtend, __LINE__);
    repair_call(repairer->log, kRepairFnExtend);
    uint32_t blocksAdded = 0, slotsAdded = 0;
    uint32_t r = avi_sdk_ExtendIndexFiles(repairer->owner, repairer->thumbFileNumber, propertyRecords, &blocksAdded,
                                          thumbnailRecords, &slotsAdded);
    if (r != 0) return repair_fail(repairer->log, r, kRepairFnExtend, __LINE__);
    // Cleared only after success, so a failed extension leaves the earlier verdict in the cache.
    avi_cache_SetGrowthState(repairer->entryCache, 0);
    return 0;
}
