// The repairer's twins of the editor's questions that a repair still answers: the cached
// category counts, the index header value, the last movie file, a category's last content,
// a content's attribute record and the walk over the AVCHD contents by date folder, read
// through the same wrappers as the editor's, in any state of the repair.
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_repairer.h"

namespace {

enum : uint32_t {
    kQueryFnInfo = 63,
    kQueryFnLastMovie = 97,
    kQueryFnHeaderValue = 98,
    kQueryFnLastContent = 94,
    kQueryFnAddInfo = 95,
    kQueryFnWalkBegin = 99,
    kQueryFnWalkNext = 100,
    kQueryFnWalkStep = 102,
    kQueryFnCountShape = 12,
    kQueryFnCountPlayLists = 25,
};
constexpr uint32_t kQueryAvchdCategory = 3;
constexpr uint32_t kQueryChunk = 1024;
constexpr uint32_t kQueryAvchd = 2;
constexpr uint32_t kQueryDateList = 0;
constexpr uint8_t kQuerySingleFileMovie = 18;

uint32_t query_fail(CS_AviLog* log, uint32_t code, uint32_t function, uint32_t line) {
    return avi_lib_LogError(log, kAviRepairModule, code, function, line);
}

uint32_t query_open(avi_AVIndexRepairer* repairer, uint32_t function) {
    const uint32_t r = avi_man_SetOrigPropFileOpen(repairer->owner, repairer->fileManager, 0);
    return r != 0 ? query_fail(repairer->log, r, function, __LINE__) : 0;
}

// An entry's creation time in local time, in its own zone (the index's default for none).
uint32_t query_local_creation(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry, avi_DateTime* dateTime,
                              uint32_t* localSeconds) {
    uint32_t utc = 0;
    int16_t zone = 0;
    uint32_t r = avi_sdk_GetContentCreationTime(repairer->owner, entry, &utc);
    if (r == 0) r = avi_repair_GetEntryTimeZone(repairer, entry, &zone);
    if (r == 0) avi_lib_UtcSecToLocalDateTime(utc, zone, repairer->defaultTimeZone, dateTime, localSeconds);
    return r;
}

}  // namespace

// AVCHD, M2PS, DCF, MP4-MPEG4, MP4-AVC and LMODE: their contents, then their date folders;
// the play-list contents and play lists of AVCHD and M2PS.
uint32_t avi_repair_GetQueryInfo(avi_AVIndexRepairer* repairer, avi_QueryInfo* record) {
    uint32_t r = avi_repair_Enter(repairer, kQueryFnInfo, kQueryFnInfo);
    if (r != 0) return r;
    if (record == nullptr) return query_fail(repairer->log, AVI_ERR_RANGE, kQueryFnInfo, __LINE__);
    *record = avi_QueryInfo{};
    avi_EntryCache* cache = repairer->entryCache;
    static constexpr uint32_t kOrder[6] = {2, 1, 0, 4, 5, 3};
    for (uint32_t i = 0; i < 6; ++i) {
        record->words[i] = avi_cache_GetContentNum(cache, kOrder[i]);
        record->words[6 + i] = avi_cache_GetDateNum(cache, kOrder[i]);
    }
    record->words[12] = avi_cache_GetPlaylistContentNum(cache, 2);
    record->words[13] = avi_cache_GetPlaylistContentNum(cache, 1);
    record->words[14] = avi_cache_GetPlaylistNum(cache, 2);
    record->words[15] = avi_cache_GetPlaylistNum(cache, 1);
    // the cache's growth state, and its foreign-identifier flag as one byte
    record->words[16] = avi_cache_GetGrowthState(cache);
    const uint8_t foreign = static_cast<uint8_t>(avi_cache_GetPropFilesValid(cache));
    std::memcpy(&record->words[17], &foreign, sizeof foreign);
    return 0;
}

uint32_t avi_repair_GetIndexHeaderValue(avi_AVIndexRepairer* repairer, uint32_t* value, uint32_t* secondValue) {
    if (value != nullptr) *value = 0;
    if (secondValue != nullptr) *secondValue = 0;
    uint32_t r = avi_repair_Enter(repairer, kQueryFnHeaderValue, kQueryFnHeaderValue);
    if (r != 0) return r;
    if (value == nullptr) return query_fail(repairer->log, AVI_ERR_RANGE, kQueryFnHeaderValue, __LINE__);
    r = avi_man_SetOrigPropFileOpen(repairer->owner, repairer->fileManager, 0);
    if (r == 0) r = avi_sdk_GetIndexHeaderValue(repairer->owner, value);
    return r != 0 ? query_fail(repairer->log, r, kQueryFnHeaderValue, __LINE__) : 0;
}

uint32_t avi_repair_GetLastMovieFileInfo(avi_AVIndexRepairer* repairer, char* name, avi_DateTime* dateTime) {
    uint32_t r = avi_repair_Enter(repairer, kQueryFnLastMovie, kQueryFnLastMovie);
    if (r != 0) return r;
    r = avi_man_SetOrigPropFileOpen(repairer->owner, repairer->fileManager, 0);
    if (r == 0) r = avi_man_GetLastMovieFileInfo(repairer->owner, repairer->log, name, dateTime);
    return r != 0 ? query_fail(repairer->log, r, kQueryFnLastMovie, __LINE__) : 0;
}

// The category's last content (its last member file when it has members) with its local
// creation date-time; found 0 when the category has no contents.
uint32_t avi_repair_GetLastContent(avi_AVIndexRepairer* repairer, uint32_t category, uint8_t* found,
                                   qmf_AviEntryId* entry, avi_ContentPosition* position, uint32_t* count,
                                   avi_DateTime* dateTime) {
    if (found != nullptr) *found = 0;
    if (entry != nullptr) *entry = 0;
    if (position != nullptr) *position = avi_ContentPosition{};
    if (count != nullptr) *count = 0;
    if (dateTime != nullptr) *dateTime = avi_DateTime{};
    uint32_t r = avi_repair_Enter(repairer, kQueryFnLastContent, kQueryFnLastContent);
    if (r != 0) return r;
    if (found == nullptr || entry == nullptr || position == nullptr || count == nullptr || dateTime == nullptr)
        return query_fail(repairer->log, AVI_ERR_RANGE, kQueryFnLastContent, __LINE__);
    if ((r = query_open(repairer, kQueryFnLastContent)) != 0) return r;
    avi_WalkStep step{};
    r = avi_common_LastPosition(repairer->owner, repairer->entryCache, repairer->log, category, kQueryDateList, &step);
    if (r != 0) return query_fail(repairer->log, r, kQueryFnLastContent, __LINE__);
    if (step.exists == 0) return 0;
    if ((r = query_local_creation(repairer, step.entry, dateTime, nullptr)) != 0)
        return query_fail(repairer->log, r, kQueryFnLastContent, __LINE__);
    *found = 1;
    *entry = step.entry;
    *position = avi_ContentPosition{step.folderPosition, step.contentPosition};
    *count = step.childPosition != 0 ? step.childCount : 0;
    return 0;
}

// The attribute record (its five parts with their presence) of a movie content at a
// position of a list, or of its member file of that number.
uint32_t avi_repair_GetContentAddInfo(avi_AVIndexRepairer* repairer, uint32_t contentKind, uint32_t category,
                                      const avi_ContentPosition* position, uint32_t member,
                                      void* additionalInformation) {
    constexpr uint32_t fn = kQueryFnAddInfo;
    uint32_t r = avi_repair_Enter(repairer, fn, fn);
    if (r != 0) return r;
    if (avi_repair_IsPlayListKind(contentKind) == 0 || position == nullptr || additionalInformation == nullptr)
        return query_fail(repairer->log, AVI_ERR_RANGE, fn, __LINE__);
    if ((r = query_open(repairer, fn)) != 0) return r;
    CS_AviAcsr* owner = repairer->owner;
    qmf_AviEntryId content = 0, target = 0;
    uint32_t contents = 0, members = 0;
    uint8_t type = 0;
    r = avi_common_GetContentAt(owner, repairer->entryCache, repairer->log, contentKind, category, position, &content,
                                &contents);
    if (r == 0) r = avi_sdk_GetEntryType(owner, content, &type);
    if (r == 0 && type != kQuerySingleFileMovie) r = avi_sdk_GetChildEntryCount(owner, content, &members);
    if (r != 0) return query_fail(repairer->log, r, fn, __LINE__);
    if ((member == 0 && members != 0) || member > members) return query_fail(repairer->log, AVI_ERR_RANGE, fn, __LINE__);
    target = content;
    if (member != 0 && (r = avi_sdk_GetChildEntryList(owner, content, member - 1, 1, &target)) != 0)
        return query_fail(repairer->log, r, fn, __LINE__);
    avi_AttrExchange exchange{};
    if ((r = avi_common_GetEntryAttr(owner, repairer->log, target, &exchange)) != 0)
        return query_fail(repairer->log, r, fn, __LINE__);
    std::memcpy(additionalInformation, &exchange, sizeof exchange);
    return 0;
}

uint32_t avi_repair_StepDateContentWalk(avi_AVIndexRepairer* repairer, avi_DateWalk* walk, uint8_t* found,
                                        void* result) {
    constexpr uint32_t fn = kQueryFnWalkStep;
    if (repairer == nullptr) return query_fail(nullptr, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    if (walk == nullptr || found == nullptr || result == nullptr) return query_fail(repairer->log, AVI_ERR_RANGE, fn, __LINE__);
    *found = 0;
    CS_AviAcsr* owner = repairer->owner;
    if (walk->list == 0 || walk->groupIndex >= walk->groupCount) return 0;
    uint32_t r = 0;
    // Past the current folder's contents: the next folder that has some.
    while (walk->itemIndex >= walk->itemCount) {
        if (++walk->groupIndex >= walk->groupCount) return 0;
        walk->itemIndex = 0;
        r = avi_common_GetFolderAt(owner, repairer->entryCache, repairer->log, kQueryAvchd, kQueryDateList,
                                   walk->groupIndex + 1, &walk->group, &walk->itemCount);
        if (r != 0) return query_fail(repairer->log, r, fn, __LINE__);
    }
    r = avi_common_GetEntryList(owner, repairer->log, kQueryAvchd, kQueryDateList, walk->group, walk->itemIndex, 1,
                                &walk->item);
    avi_DateWalkContent record{};
    if (r == 0) r = query_local_creation(repairer, walk->item, &record.creation, &record.localSeconds);
    if (r != 0) return query_fail(repairer->log, r, fn, __LINE__);
    record.dateFolder = walk->group;
    record.content = walk->item;
    record.folderNumber = walk->groupIndex + 1;
    record.contentNumber = walk->itemIndex + 1;
    std::memcpy(result, &record, sizeof record);
    ++walk->itemIndex;
    *found = 1;
    return 0;
}

uint32_t avi_repair_BeginDateContentWalk(avi_AVIndexRepairer* repairer, const avi_ContentPosition* start,
                                         avi_DateWalk* walk, uint8_t* found, void* result) {
    constexpr uint32_t fn = kQueryFnWalkBegin;
    if (found != nullptr) *found = 0;
    uint32_t r = avi_repair_Enter(repairer, fn, fn);
    if (r != 0) return r;
    if (start == nullptr || walk == nullptr || found == nullptr || result == nullptr ||
        start->dateNumber == 0 || start->contentNumber == 0)
        return query_fail(repairer->log, AVI_ERR_RANGE, fn, __LINE__);
    std::memset(result, 0, sizeof(avi_DateWalkContent));
    if ((r = query_open(repairer, fn)) != 0) return r;
    *walk = avi_DateWalk{};
    walk->groupIndex = start->dateNumber - 1;
    walk->itemIndex = start->contentNumber - 1;
    walk->list = avi_cache_GetCategoryFolder(repairer->entryCache, kQueryAvchd);
    if (walk->list == 0) return 0;
    walk->groupCount = avi_cache_GetDateNum(repairer->entryCache, kQueryAvchd);
    if (walk->groupIndex >= walk->groupCount) return 0;
    r = avi_common_GetFolderAt(repairer->owner, repairer->entryCache, repairer->log, kQueryAvchd, kQueryDateList,
                               walk->groupIndex + 1, &walk->group, &walk->itemCount);
    if (r != 0) return query_fail(repairer->log, r, fn, __LINE__);
    return avi_repair_StepDateContentWalk(repairer, walk, found, result);
}

uint32_t avi_repair_GetNextDateContent(avi_AVIndexRepairer* repairer, avi_DateWalk* walk, uint8_t* found,
                                       void* result) {
    constexpr uint32_t fn = kQueryFnWalkNext;
    if (found != nullptr) *found = 0;
    uint32_t r = avi_repair_Enter(repairer, fn, fn);
    if (r != 0) return r;
    if ((r = query_open(repairer, fn)) != 0) return r;
    return avi_repair_StepDateContentWalk(repairer, walk, found, result);
}

namespace {

// The folder of a category among a folder's folders, or 0 (the play-list folders with lists).
uint32_t query_category_child(CS_AviAcsr* owner, qmf_AviEntryId parent, bool playLists, qmf_AviEntryId* found) {
    *found = 0;
    uint32_t count = 0;
    uint32_t r = playLists ? avi_sdk_GetPlayListFolderCount(owner, parent, &count)
                           : avi_sdk_GetFolderEntryCount(owner, parent, &count);
    for (uint32_t i = 0; r == 0 && i < count && *found == 0; ++i) {
        qmf_AviEntryId child = 0;
        uint32_t category = 0;
        r = playLists ? avi_sdk_GetPlayListFolderList(owner, parent, i, 1, &child)
                      : avi_sdk_GetFolderEntryList(owner, parent, i, 1, &child);
        if (r == 0) r = avi_sdk_GetFolderCategory(owner, child, &category);
        if (r == 0 && category == kQueryAvchdCategory) *found = child;
    }
    return r;
}

uint32_t query_count_avchd(avi_AVIndexRepairer* repairer, uint32_t* contents, uint32_t* items) {
    CS_AviAcsr* owner = repairer->owner;
    CS_AviLog* log = repairer->log;
    uint32_t r = avi_man_OpenCurPropFile(owner, repairer->fileManager, 0);
    qmf_AviEntryId root = 0;
    if (r == 0) r = avi_sdk_GetRootEntry(owner, &root);
    if (r != 0) return query_fail(log, r, kQueryFnCountShape, __LINE__);
    if (root != 1) return query_fail(log, AVI_ERR_NOT_ONE, kQueryFnCountShape, __LINE__);
    uint32_t count = 0;
    if ((r = avi_sdk_GetFolderEntryCount(owner, root, &count)) != 0) return query_fail(log, r, kQueryFnCountShape, __LINE__);
    if (count != 1) return query_fail(log, AVI_ERR_UNEXPECTED, kQueryFnCountShape, __LINE__);
    qmf_AviEntryId top = 0, category = 0;
    r = avi_sdk_GetFolderEntryList(owner, root, 0, 1, &top);
    if (r == 0) r = query_category_child(owner, top, false, &category);
    uint32_t dates = 0;
    if (r == 0 && category != 0) r = avi_sdk_GetFolderEntryCount(owner, category, &dates);
    for (uint32_t start = 0; r == 0 && start < dates; start += kQueryChunk) {
        const uint32_t n = dates - start < kQueryChunk ? dates - start : kQueryChunk;
        r = avi_sdk_GetFolderEntryList(owner, category, start, n, repairer->idBuffer);
        for (uint32_t i = 0; r == 0 && i < n; ++i) {
            uint32_t clips = 0;
            r = avi_sdk_GetType12EntryCount(owner, repairer->idBuffer[i], &clips);
            *contents += clips;
        }
    }
    if (r != 0) return query_fail(log, r, kQueryFnCountShape, __LINE__);
    if ((r = avi_sdk_GetPlayListFolderCount(owner, root, &count)) != 0)
        return query_fail(log, r, kQueryFnCountPlayLists, __LINE__);
    if (count != 1) return query_fail(log, AVI_ERR_UNEXPECTED, kQueryFnCountPlayLists, __LINE__);
    qmf_AviEntryId lists = 0, avchdLists = 0;
    r = avi_sdk_GetPlayListFolderList(owner, root, 0, 1, &lists);
    if (r == 0) r = query_category_child(owner, lists, true, &avchdLists);
    uint32_t playLists = 0;
    if (r == 0 && avchdLists != 0) r = avi_sdk_GetPlayListFolderCount(owner, avchdLists, &playLists);
    for (uint32_t i = 0; r == 0 && i < playLists; ++i) {
        qmf_AviEntryId list = 0;
        uint32_t n = 0;
        r = avi_sdk_GetPlayListFolderList(owner, avchdLists, i, 1, &list);
        if (r == 0) r = avi_sdk_GetPlayListItemEntryCount(owner, list, &n);
        *items += n;
    }
    return r != 0 ? query_fail(log, r, kQueryFnCountPlayLists, __LINE__) : 0;
}

}  // namespace

// The AVCHD clips of every date folder and the items of every AVCHD play list, counted from
// the index's folders themselves; the index's shape checked on the way.
uint32_t avi_repair_CountAvcHdItems(avi_AVIndexRepairer* repairer, uint32_t* contentCount,
                                    uint32_t* playListItemCount) {
    if (repairer == nullptr) return query_fail(nullptr, AVI_ERR_NULL_HANDLE, kQueryFnCountShape, __LINE__);
    if (contentCount == nullptr || playListItemCount == nullptr)
        return query_fail(repairer->log, AVI_ERR_RANGE, kQueryFnCountShape, __LINE__);
    *contentCount = 0;
    *playListItemCount = 0;
    const uint32_t r = query_count_avchd(repairer, contentCount, playListItemCount);
    if (r != 0) {
        repairer->state = 0;
        *contentCount = 0;
        *playListItemCount = 0;
    }
    return r;
}
