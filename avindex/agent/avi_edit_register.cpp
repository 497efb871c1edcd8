// The editor's registration of a content: its kind's category folder, the root folder's
// name, the date folder of its date, the content entry with its times, size, duration,
// profile and file name, the seamless link to the last movie, and the entry cache kept in
// step with all of it.
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

enum : uint32_t {
    kRegDateFolderAppend = 33,
    kRegNewContentEntry = 34,
    kRegRegisterContent = 41,
    kRegDateFolderByTime = 128,
    kRegContentByTime = 129,
};
constexpr uint32_t kRegItemSeamless = 22;
constexpr uint32_t kRegMplsKind = 8;
constexpr uint32_t kRegKinds = 6;
// What a new folder holds: folders; contents with their file records; contents without.
constexpr uint32_t kRegHoldsFolders = 17;
constexpr uint32_t kRegHoldsNamed = 33;
constexpr uint32_t kRegHoldsUnnamed = 34;
constexpr uint32_t kRegHoldsMpls = 33;
// The blocks a new entry starts with.
constexpr uint32_t kRegTopFolderBlocks = 4;
constexpr uint32_t kRegDateFolderBlocks = 4;
constexpr uint32_t kRegContentBlocks = 1;
// The root folders' codes of the file set.
constexpr uint8_t kRegRootMovies = 1;  // "MP_ROOT"
constexpr uint8_t kRegRootStills = 2;  // "DCIM"

struct RegCategory {
    uint8_t attribute;
    uint32_t blocks;
};
// The blocks of each kind's category folder, by kind 0-5 (its type byte: kAviCategoryType).
constexpr uint32_t kRegCategoryBlocks[kRegKinds] = {512, 512, 256, 512, 512, 512};
static_assert(kRegKinds == AVI_HEAD_CONTENT_KINDS, "a category folder for each content kind");
constexpr RegCategory kRegMplsCategory = {129, 256};

uint32_t reg_date_folder_type(const avi_ContentRegInfo* record) {
    return record->regType == 1 ? kRegHoldsUnnamed : kRegHoldsNamed;
}

// The file record of a named content: the file's times, its root code and 21 bytes of its name.
qmf_AviMovieInfo reg_file_name(const avi_ContentRegInfo* record, const avi_ContentTimes* times) {
    qmf_AviMovieInfo info{};
    info.word46 = times->fileCreationTime;
    info.word50 = times->fileModificationTime;
    info.stringId = record->rootCode;
    std::memcpy(info.stringData, record->relName, sizeof info.stringData);
    return info;
}

// The root folder's name of the kind's files written to the index (AVCHD has none).
uint32_t reg_root_folder_name(avi_AVIndexEditor* editor, uint32_t kind) {
    uint8_t code = 0;
    if (kind == 0 || kind == 3)
        code = kRegRootStills;
    else if (kind == 1 || kind == 4 || kind == 5)
        code = kRegRootMovies;
    else
        return 0;
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    const uint32_t rows = spec->rootFolderCount < 2 ? spec->rootFolderCount : 2;
    for (uint32_t i = 0; i < rows; ++i)
        if (spec->rootFolders[i].kind == code)
            return avi_sdk_AddNamedValue(editor->head.owner, code, spec->rootFolders[i].name);
    return 0;
}

// Whether the date folder is the newest (the last) of the kind's category folder: the one the
// lookups take from the cache for the highest folder number.
uint32_t reg_is_newest_folder(avi_AVIndexEditor* editor, uint32_t kind, qmf_AviEntryId folder, bool* newest) {
    *newest = false;
    const qmf_AviEntryId category = avi_cache_GetCategoryFolder(editor->values.pEntryCache, kind);
    uint32_t count = 0;
    qmf_AviEntryId last = 0;
    uint32_t r = avi_sdk_GetFolderEntryCount(editor->head.owner, category, &count);
    if (r == 0 && count != 0) r = avi_sdk_GetFolderEntryList(editor->head.owner, category, count - 1, 1, &last);
    *newest = r == 0 && last == folder;
    return r;
}

// Steps 5 to 8 of a new content, after its entry was made: its state, its seamless link, the
// cache's last entries and counts. Mode 1 replaces the last date folder only when the
// content's folder is now the kind's newest one: the cache's last date folder stays the last
// folder of the category, as the lookups by folder number take it. (Comparing the dates part
// by part would keep the old folder for the first day of a new month or year, and the
// lookups of the highest folder number would then find the old folder's contents.)
uint32_t reg_after_content(avi_AVIndexEditor* editor, const avi_ContentRegInfo* record, const avi_DateTime* date,
                           uint32_t registerType, qmf_AviEntryId dateFolder, qmf_AviEntryId content, bool byTime,
                           uint32_t function) {
    const uint32_t kind = record->kind;
    avi_EntryCache* cache = editor->values.pEntryCache;
    uint32_t r = avi_sdk_SetContentFlagBits6(editor->head.owner, content, 0);
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    if (record->seamless != 0) {
        if (kind != 1) {
            CS_AviMon::PrintMsg("Error set seamless flag to still image", 0, 0);
            avi_edit_Param(editor, kRegItemSeamless, 0);
            return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
        }
        r = avi_sdk_SetPairedEntries(editor->head.owner, content, avi_cache_GetLastMovie(cache, kind), 0, kind);
        if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    }
    if (registerType != 3 && registerType != 4) {
        avi_cache_SetLastContent(cache, kind, content);
        bool replace = !byTime;
        if (byTime && dateFolder != avi_cache_GetLastDateFolder(cache, kind) &&
            (r = reg_is_newest_folder(editor, kind, dateFolder, &replace)) != 0)
            return avi_edit_Fail(editor, function, r, __LINE__);
        if (replace) {
            avi_cache_SetLastDateFolder(cache, kind, dateFolder);
            avi_cache_SetLastFolderDate(cache, kind, date);
        }
        avi_cache_IncContentNum(cache, kind);
        if (kind == 0 || kind >= 3) {
            r = avi_sdk_SetTopEntryValue(editor->head.owner, avi_cache_GetCategoryFolder(cache, kind),
                                         avi_cache_GetContentNum(cache, kind));
            if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
        }
    }
    if (kind == 1 && registerType != 2) {
        avi_cache_SetLastMovie(cache, kind, content);
        CS_AviMon::PrintError("LastMovieFile", content);
    }
    return 0;
}

// The date folder of mode 0: the last one when the date is its date, else a new one.
uint32_t reg_date_folder_append(avi_AVIndexEditor* editor, const avi_ContentRegInfo* record, const avi_DateTime* date,
                                const avi_ContentTimes* times, qmf_AviEntryId* folder, uint32_t* folderEntryId,
                                uint8_t* created) {
    avi_edit_Trace(editor, kRegDateFolderAppend);
    avi_EntryCache* cache = editor->values.pEntryCache;
    const uint32_t kind = record->kind;
    const qmf_AviEntryId last = avi_cache_GetLastDateFolder(cache, kind);
    if (last != 0 && avi_cache_IsLastFolderDate(cache, kind, date) == 1) {
        *folder = last;
        *folderEntryId = avi_cache_GetDateNum(cache, kind);
        return 0;
    }
    uint32_t r = avi_sdk_CreateFolderEntry(editor->head.owner, avi_cache_GetCategoryFolder(cache, kind), times->registerTime,
                                           reg_date_folder_type(record), 0, date->td, kRegDateFolderBlocks, folder);
    if (r != 0) return avi_edit_Fail(editor, kRegDateFolderAppend, r, __LINE__);
    avi_cache_SetLastDateFolder(cache, kind, *folder);
    *created = 1;
    avi_cache_IncDateNum(cache, kind);
    *folderEntryId = avi_cache_GetDateNum(cache, kind);
    return 0;
}

// The date folder of mode 1: the last one for its date, else the folder of the same day
// found by search, else a new one inserted in time order.
uint32_t reg_date_folder_by_time(avi_AVIndexEditor* editor, const avi_ContentRegInfo* record,
                                 const avi_DateTime* date, const avi_ContentTimes* times, qmf_AviEntryId* folder,
                                 uint32_t* folderEntryId, uint8_t* created) {
    avi_edit_Trace(editor, kRegDateFolderByTime);
    avi_EntryCache* cache = editor->values.pEntryCache;
    const uint32_t kind = record->kind;
    const qmf_AviEntryId category = avi_cache_GetCategoryFolder(cache, kind);
    const qmf_AviEntryId last = avi_cache_GetLastDateFolder(cache, kind);
    uint32_t r = 0;
    if (last != 0 && avi_cache_IsLastFolderDate(cache, kind, date) == 1) {
        // Its number is the count only while it is the newest folder: a later month's folder
        // may follow it, as the cache keeps its last date for a later day of the month only.
        uint32_t count = 0;
        qmf_AviEntryId newest = 0;
        r = avi_sdk_GetFolderEntryCount(editor->head.owner, category, &count);
        if (r == 0 && count != 0) r = avi_sdk_GetFolderEntryList(editor->head.owner, category, count - 1, 1, &newest);
        if (r != 0) return avi_edit_Fail(editor, kRegDateFolderByTime, r, __LINE__);
        if (newest == last) {
            *folder = last;
            *folderEntryId = avi_cache_GetDateNum(cache, kind);
            return 0;
        }
    }
    uint8_t found = 0;
    uint32_t position = 0;
    r = avi_sdk_GetContentPositionC(editor->head.owner, category, times->contentCreationTime,
                                             static_cast<uint16_t>(date->td), &found, &position);
    if (r != 0) return avi_edit_Fail(editor, kRegDateFolderByTime, r, __LINE__);
    if (found != 0) {
        if ((r = avi_sdk_GetFolderEntryList(editor->head.owner, category, position, 1, folder)) != 0)
            return avi_edit_Fail(editor, kRegDateFolderByTime, r, __LINE__);
        *folderEntryId = position + 1;  // the search counts from 0, entry ids from 1
        return 0;
    }
    if ((r = avi_sdk_GetContentPositionB(editor->head.owner, category, times->contentCreationTime, date->td, &position)) != 0)
        return avi_edit_Fail(editor, kRegDateFolderByTime, r, __LINE__);
    r = avi_sdk_NewEntry(editor->head.owner, category, position, times->contentCreationTime, reg_date_folder_type(record), 0,
                         static_cast<uint16_t>(date->td), kRegDateFolderBlocks, folder);
    if (r != 0) return avi_edit_Fail(editor, kRegDateFolderByTime, r, __LINE__);
    *created = 1;
    avi_cache_IncDateNum(cache, kind);
    // The folder's number is its place: an earlier day goes before the newer folders.
    *folderEntryId = position + 1;
    return 0;
}

// The content of mode 1, inserted in the date folder by its creation time.
uint32_t reg_content_by_time(avi_AVIndexEditor* editor, const avi_ContentRegInfo* record, const avi_DateTime* date,
                             const avi_ContentTimes* times, qmf_AviEntryId folder, qmf_AviEntryId* content,
                             uint32_t* contEntryId) {
    avi_edit_Trace(editor, kRegContentByTime);
    uint32_t position = 0;
    uint32_t r =
        avi_sdk_GetContentPositionA(editor->head.owner, folder, times->contentCreationTime, times->timeZone, &position);
    if (r != 0) return avi_edit_Fail(editor, kRegContentByTime, r, __LINE__);
    const uint32_t entryClass = record->kind == 0 ? 2 : 3;
    if (record->regType == 1) {
        r = avi_sdk_InsertType12Entry(editor->head.owner, folder, position, times->registerTime, entryClass,
                                      times->contentCreationTime, times->contentModificationTime, record->duration,
                                      record->profileId, times->timeZone, kRegContentBlocks, content);
    } else {
        const qmf_AviMovieInfo name = reg_file_name(record, times);
        r = avi_sdk_RegisterContentEntry(editor->head.owner, folder, position, times->registerTime, entryClass,
                                         times->contentCreationTime, times->contentModificationTime,
                                         static_cast<uint32_t>(record->dataSize >> 32),
                                         static_cast<uint32_t>(record->dataSize), record->duration, record->profileId,
                                         record->regType == 2 ? nullptr : &name, times->timeZone, kRegContentBlocks,
                                         content);
    }
    if (r != 0) return avi_edit_Fail(editor, kRegContentByTime, r, __LINE__);
    CS_AviMon::PrintError("New Content Entry entry_index", *content);
    *contEntryId = position + 1;  // the insertion position counts from 0, entry ids from 1
    return reg_after_content(editor, record, date, record->regType, folder, *content, true, kRegContentByTime);
}

}  // namespace

uint32_t avi_edit_GetFolderContentCount(avi_AVIndexEditor* editor, uint32_t kind, qmf_AviEntryId dateFolder,
                                        uint32_t* count) {
    if (editor == nullptr || count == nullptr) return avi_edit_Fail(editor, kRegNewContentEntry, AVI_ERR_INTERNAL, __LINE__);
    *count = 0;
    if (kind >= kRegKinds) return avi_edit_Fail(editor, kRegNewContentEntry, AVI_ERR_RANGE, __LINE__);
    return kind == 2 ? avi_sdk_GetType12EntryCount(editor->head.owner, dateFolder, count)
                     : avi_sdk_GetType11EntryCount(editor->head.owner, dateFolder, count);
}

uint32_t avi_edit_PrepareCategoryFolder(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentTimes* times) {
    if (editor == nullptr || times == nullptr) return avi_edit_Fail(editor, kRegRegisterContent, AVI_ERR_INTERNAL, __LINE__);
    avi_EntryCache* cache = editor->values.pEntryCache;
    if (kind >= kRegKinds && kind != kRegMplsKind) return 0;
    if ((kind == kRegMplsKind ? avi_cache_GetMplsFolder(cache) : avi_cache_GetCategoryFolder(cache, kind)) != 0)
        return 0;
    CS_AviAcsr* owner = editor->head.owner;
    qmf_AviEntryId root = 0, top = 0, folder = 0;
    uint32_t children = 0;
    uint32_t r = avi_sdk_GetRootEntry(owner, &root);
    if (r == 0) r = avi_sdk_GetFolderEntryCount(owner, root, &children);
    if (r == 0 && children == 0)
        r = avi_sdk_CreateFolderEntry(owner, root, times->registerTime, kRegHoldsFolders, 0, editor->values.defaultTzOffset,
                                      kRegTopFolderBlocks, &top);
    else if (r == 0)
        r = avi_sdk_GetFolderEntryList(owner, root, 0, 1, &top);
    if (r != 0) return avi_edit_Fail(editor, kRegRegisterContent, r, __LINE__);
    const RegCategory category =
        kind == kRegMplsKind ? kRegMplsCategory : RegCategory{kAviCategoryType[kind], kRegCategoryBlocks[kind]};
    r = avi_sdk_CreateFolderEntry(owner, top, times->registerTime, kind == kRegMplsKind ? kRegHoldsMpls : kRegHoldsFolders,
                                  category.attribute, editor->values.defaultTzOffset, category.blocks, &folder);
    if (r != 0) return avi_edit_Fail(editor, kRegRegisterContent, r, __LINE__);
    if (kind == kRegMplsKind)
        avi_cache_SetMplsFolder(cache, folder);
    else
        avi_cache_SetCategoryFolder(cache, kind, folder);
    return 0;
}

uint32_t avi_edit_NewContentEntry(avi_AVIndexEditor* editor, const avi_ContentRegInfo* record, const avi_DateTime* date,
                                  const avi_ContentTimes* times, uint32_t registerType, qmf_AviEntryId dateFolder,
                                  uint8_t, qmf_AviEntryId* contentEntry, uint32_t* contentNumber) {
    if (editor == nullptr || record == nullptr || date == nullptr || times == nullptr || contentEntry == nullptr ||
        contentNumber == nullptr)
        return avi_edit_Fail(editor, kRegNewContentEntry, AVI_ERR_INTERNAL, __LINE__);
    avi_edit_Trace(editor, kRegNewContentEntry);
    *contentEntry = 0;
    *contentNumber = 0;
    uint32_t r = avi_edit_CheckKindUpTo5(editor, record->kind);
    if (r != 0) return avi_edit_Fail(editor, kRegNewContentEntry, r, __LINE__);
    const uint32_t entryClass = record->kind == 0 ? 2 : 3;
    if (registerType == 1) {
        r = avi_sdk_AppendType12Entry(editor->head.owner, dateFolder, times->registerTime, entryClass,
                                      times->contentCreationTime, times->contentModificationTime, record->duration,
                                      record->profileId, times->timeZone, kRegContentBlocks, contentEntry);
    } else {
        const qmf_AviMovieInfo name = reg_file_name(record, times);
        r = avi_sdk_AppendType11Entry(editor->head.owner, dateFolder, times->registerTime, entryClass,
                                      times->contentCreationTime, times->contentModificationTime,
                                      static_cast<uint32_t>(record->dataSize >> 32),
                                      static_cast<uint32_t>(record->dataSize), record->duration, record->profileId,
                                      registerType == 2 ? nullptr : &name, times->timeZone, kRegContentBlocks,
                                      contentEntry);
    }
    if (r != 0) return avi_edit_Fail(editor, kRegNewContentEntry, r, __LINE__);
    CS_AviMon::PrintError("New Content Entry entry_index", *contentEntry);
    if ((r = avi_edit_GetFolderContentCount(editor, record->kind, dateFolder, contentNumber)) != 0)
        return avi_edit_Fail(editor, kRegNewContentEntry, r, __LINE__);
    return reg_after_content(editor, record, date, registerType, dateFolder, *contentEntry, false, kRegNewContentEntry);
}

uint32_t avi_edit_RegisterContent(avi_AVIndexEditor* editor, const avi_ContentRegInfo* record, const avi_DateTime* date,
                                  const avi_ContentTimes* times, uint32_t dateFolderMode, qmf_AviEntryId* contentEntry,
                                  avi_ContentPosition* entryId, uint8_t* newDateFolder) {
    if (editor == nullptr || record == nullptr || date == nullptr || times == nullptr || contentEntry == nullptr ||
        entryId == nullptr || newDateFolder == nullptr)
        return avi_edit_Fail(editor, kRegRegisterContent, AVI_ERR_INTERNAL, __LINE__);
    avi_edit_Trace(editor, kRegRegisterContent);
    *contentEntry = 0;
    *entryId = avi_ContentPosition{};
    *newDateFolder = 0;
    uint32_t r = avi_edit_CheckKindUpTo5(editor, record->kind);
    if (r == 0 && dateFolderMode > 1) r = AVI_ERR_RANGE;
    if (r == 0) r = avi_edit_PrepareCategoryFolder(editor, record->kind, times);
    if (r == 0) r = reg_root_folder_name(editor, record->kind);
    qmf_AviEntryId folder = 0;
    if (r == 0)
        r = dateFolderMode == 0 ? reg_date_folder_append(editor, record, date, times, &folder, &entryId->dateNumber,
                                                         newDateFolder)
                                : reg_date_folder_by_time(editor, record, date, times, &folder, &entryId->dateNumber,
                                                          newDateFolder);
    if (r == 0) {
        CS_AviMon::PrintError(*newDateFolder != 0 ? "New Date Folder Create" : "Same Date Folder Exist",
                              entryId->dateNumber);
        r = dateFolderMode == 0 ? avi_edit_NewContentEntry(editor, record, date, times, record->regType, folder,
                                                           *newDateFolder, contentEntry, &entryId->contentNumber)
                                : reg_content_by_time(editor, record, date, times, folder, contentEntry,
                                                      &entryId->contentNumber);
    }
    if (r != 0) return avi_edit_Fail(editor, kRegRegisterContent, r, __LINE__);
    CS_AviMon::PrintError("New ContentID", entryId->contentNumber);
    return 0;
}
