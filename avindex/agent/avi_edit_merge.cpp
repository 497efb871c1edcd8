// The editor's merge of several categories' date lists into one list in shooting order:
// begun with a lane per category and its start position and read batch by batch (the editor's
// reset to idle ends it); the earliest date folder of a day among the still categories; a
// day's contents, a range's dates and collection folders' items across categories.
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

enum : uint32_t {
    kMgBegin = 240,
    kMgNext = 241,
    kMgDateFolderTimes = 252,
    kMgFolderContentCount = 230,
    kMgNewestFolderContent = 232,
    kMgDateContentsAcross = 223,
    kMgMergedFolderContents = 231,
    kMgDateListAcross = 222,
};
constexpr uint32_t kMgMaxFolders = 3;
constexpr uint32_t kMgGroupCodes = 9;
constexpr uint8_t kMgCollectionFolder = 0x03;
constexpr uint32_t kMgAvchd = 2;
constexpr uint32_t kMgChunk = 100;

uint32_t mg_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    return 0;
}
uint32_t mg_open(avi_AVIndexEditor* editor) {
    return avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
}

// Whether the content passes the filter of the accepted formats and the visible-only flag;
// without either every content passes.
uint32_t mg_passes(avi_AVIndexEditor* editor, qmf_AviEntryId content, const uint32_t* formats, uint32_t formatCount,
                   uint8_t visibleOnly, uint8_t* passes) {
    *passes = 1;
    if (formatCount == 0 && visibleOnly == 0) return 0;
    return avi_edit_MatchGroupFilter(editor, content, formats, formatCount, visibleOnly, passes);
}

// A date folder's contents: AVCHD's clips, every other category's contents.
uint32_t mg_content_count(CS_AviAcsr* owner, uint32_t category, qmf_AviEntryId folder, uint32_t* count) {
    return category == kMgAvchd ? avi_sdk_GetType12EntryCount(owner, folder, count)
                                : avi_sdk_GetType11EntryCount(owner, folder, count);
}
uint32_t mg_content_at(avi_MergeLane* lane, uint32_t index, qmf_AviEntryId* content) {
    return lane->category == kMgAvchd ? avi_util_GetType12Entry(&lane->contents, index, content)
                                      : avi_util_GetType11Entry(&lane->contents, index, content);
}

// The lane's current content at its content index, with its creation time.
uint32_t mg_fetch_content(CS_AviAcsr* owner, avi_MergeLane* lane) {
    uint32_t r = mg_content_at(lane, lane->contentIndex, &lane->content);
    if (r == 0) r = avi_sdk_GetContentCreationTime(owner, lane->content, &lane->creationTime);
    return r;
}

// The lane's date folder at its date index, its content count and the content iterator
// started over it.
uint32_t mg_fetch_date(CS_AviAcsr* owner, avi_MergeLane* lane) {
    uint32_t r = avi_util_GetFolderEntry(&lane->dates, lane->dateIndex, &lane->dateFolder);
    if (r == 0) r = mg_content_count(owner, lane->category, lane->dateFolder, &lane->contentCount);
    if (r == 0) r = avi_lib_InitIterator(&lane->contents, owner, lane->dateFolder, lane->contentCount, kMgChunk);
    return r;
}

void mg_inactive(avi_MergeLane* lane) {
    lane->active = 0;
    lane->content = 0;
    lane->dateFolder = 0;
    lane->dateCount = 0;
    lane->contentCount = 0;
}

uint64_t mg_content_id(CS_AviAcsr* owner, qmf_AviEntryId content, uint32_t* r) {
    uint32_t high = 0, low = 0;
    *r = avi_sdk_GetContentId(owner, content, &high, &low);
    return uint64_t{high} << 32 | low;
}

// The active lane of the oldest content (creation time, then content id, then the lower
// lane); laneCount when none is active.
uint32_t mg_select(avi_AVIndexEditor* editor, const avi_MergeCursor& m, uint32_t* r) {
    CS_AviAcsr* owner = editor->head.owner;
    *r = 0;
    uint32_t best = m.laneCount;
    bool bestIdRead = false;
    uint64_t bestId = 0;
    for (uint32_t i = 0; i < m.laneCount; ++i) {
        const avi_MergeLane& lane = m.lanes[i];
        if (lane.active == 0) continue;
        if (best == m.laneCount || lane.creationTime < m.lanes[best].creationTime) {
            best = i;
            bestIdRead = false;
            continue;
        }
        if (lane.creationTime != m.lanes[best].creationTime) continue;
        if (!bestIdRead) {
            bestId = mg_content_id(owner, m.lanes[best].content, r);
            if (*r != 0) return m.laneCount;
            bestIdRead = true;
        }
        const uint64_t id = mg_content_id(owner, lane.content, r);
        if (*r != 0) return m.laneCount;
        if (id < bestId) {
            best = i;
            bestId = id;
        }
    }
    return best;
}

// The record of the lane's current content: its id, category, name (none for AVCHD), local
// creation time and position.
uint32_t mg_fill(avi_AVIndexEditor* editor, const avi_MergeLane& lane, avi_MergeRecord* record) {
    record->content = lane.content;
    record->category = lane.category;
    if (record->nameBuffer != nullptr && record->nameBufferLength != 0) {
        char text[AVI_FILE_NAME_SIZE + 1] = {};
        if (lane.category != kMgAvchd) {
            avi_ContentFileName name{};
            const uint32_t r = avi_edit_GetContentFileName(editor, lane.content, &name);
            if (r != 0) return r;
            std::memcpy(text, name.relName, AVI_FILE_NAME_SIZE);
        }
        std::strncpy(record->nameBuffer, text, record->nameBufferLength);
    }
    int16_t zone = 0;
    const uint32_t r = avi_edit_GetEntryTimeZone(editor, lane.content, &zone);
    if (r != 0) return r;
    avi_lib_UtcSecToLocalDateTime(lane.creationTime, zone, editor->values.defaultTzOffset, &record->localCreation,
                                  &record->localCreationSeconds);
    record->dateNumber = lane.dateIndex + 1;
    record->contentNumber = lane.contentIndex + 1;
    return 0;
}

// The lane past its current content: the next content of its date folder, else the first
// of its next date folder, else the lane is done and nothing more is read.
uint32_t mg_advance(CS_AviAcsr* owner, avi_MergeLane* lane) {
    if (lane->contentIndex + 1 < lane->contentCount) {
        ++lane->contentIndex;
    } else if (lane->dateIndex + 1 < lane->dateCount) {
        lane->contentIndex = 0;
        ++lane->dateIndex;
        const uint32_t r = mg_fetch_date(owner, lane);
        if (r != 0) return r;
    } else {
        lane->active = 0;
        return 0;
    }
    return mg_fetch_content(owner, lane);
}

// The collection folders of a one-shot query: each a collection folder directly under the
// group folder (the typed list's key) of its listed code, else 4119.
uint32_t mg_check_folders(avi_AVIndexEditor* editor, uint32_t function, uint32_t folderCount,
                          const uint32_t* groupCodes, const qmf_AviEntryId* folders) {
    for (uint32_t f = 0; f < folderCount; ++f) {
        uint32_t valid = 0;
        uint8_t entryType = 0;
        uint32_t r = avi_sdk_GetEntryInfo(editor->head.owner, folders[f], &valid, &entryType);
        if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
        const uint32_t code = groupCodes[f];
        uint8_t under = 0;
        if (valid != 0 && entryType == kMgCollectionFolder && code < kMgGroupCodes &&
            avi_cache_GetListKey(editor->values.pEntryCache, code) != 0 &&
            avi_edit_IsInTypedList(editor, folders[f], code, &under) != 0)
            return avi_edit_Fail(editor, function, AVI_ERR_INTERNAL, __LINE__);
        if (under == 0) return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    }
    return 0;
}

// The accepted content types present among the type records (codes 0 to 5).
void mg_types(const avi_LaneRecord* types, uint32_t typeCount, bool type[6]) {
    for (uint32_t i = 0; i < 6; ++i) type[i] = false;
    for (uint32_t i = 0; types != nullptr && i < typeCount; ++i)
        if (types[i].words[0] < 6) type[types[i].words[0]] = true;
}

// The folders checked, and whether the accepted types list each: codes 0, 3 and 6 when the
// types hold both 0 and 3 (one of them alone is refused with 4114), 1, 4 and 7 with type 4,
// 2, 5 and 8 with type 5, any other code always.
uint32_t mg_listed_folders(avi_AVIndexEditor* editor, uint32_t function, uint32_t folderCount,
                           const uint32_t* groupCodes, const qmf_AviEntryId* folders, const avi_LaneRecord* types,
                           uint32_t typeCount, bool listed[kMgMaxFolders]) {
    uint32_t r = mg_check_folders(editor, function, folderCount, groupCodes, folders);
    if (r != 0) return r;
    bool type[6];
    mg_types(types, typeCount, type);
    for (uint32_t f = 0; f < folderCount; ++f) {
        switch (groupCodes[f] % 3) {
            case 0:
                if (type[0] != type[3]) return avi_edit_Fail(editor, function, AVI_ERR_INTERNAL, __LINE__);
                listed[f] = type[0];
                break;
            case 1: listed[f] = type[4]; break;
            default: listed[f] = type[5]; break;
        }
    }
    return 0;
}

uint32_t mg_folder_frame(avi_AVIndexEditor* editor, uint32_t function, uint32_t folderCount,
                         const uint32_t* groupCodes, const qmf_AviEntryId* folders) {
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r != 0) return r;
    if (folderCount > kMgMaxFolders) return avi_edit_Fail(editor, function, AVI_ERR_INTERNAL, __LINE__);
    if (folderCount != 0 && (groupCodes == nullptr || folders == nullptr))
        return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    return mg_open(editor);
}

}  // namespace

uint32_t avi_edit_BeginMergedContents(avi_AVIndexEditor* editor, uint32_t batchSize, uint32_t totalLimit,
                                      const uint32_t* categories, const avi_ContentPosition* startPositions,
                                      uint32_t laneCount, avi_MergeRecord* output) {
    uint32_t r = mg_enter(editor, kMgBegin);
    if (r != 0) return r;
    if ((r = avi_edit_CheckState(editor, kMgBegin)) != 0) return r;
    // the cursor holds six lanes; the lists must be there for the lanes they describe
    if (laneCount > AVI_MERGE_LANES || (laneCount != 0 && (categories == nullptr || startPositions == nullptr)))
        return avi_edit_Fail(editor, kMgBegin, AVI_ERR_RANGE, __LINE__);
    if ((r = mg_open(editor)) != 0) return r;
    avi_MergeCursor& m = editor->merge;
    m = avi_MergeCursor{};
    m.batchSize = batchSize;
    m.totalLimit = totalLimit;
    m.output = output;
    m.laneCount = laneCount;
    CS_AviAcsr* owner = editor->head.owner;
    for (uint32_t i = 0; i < laneCount; ++i) {
        avi_MergeLane& lane = m.lanes[i];
        lane.category = categories[i];
        lane.dateIndex = startPositions[i].dateNumber - 1;
        lane.contentIndex = startPositions[i].contentNumber - 1;
        lane.categoryFolder = avi_cache_GetCategoryFolder(editor->values.pEntryCache, lane.category);
        if (lane.categoryFolder == 0) {
            mg_inactive(&lane);
            continue;
        }
        if ((r = avi_sdk_GetFolderEntryCount(owner, lane.categoryFolder, &lane.dateCount)) != 0) break;
        if (lane.dateIndex >= lane.dateCount) {
            mg_inactive(&lane);
            continue;
        }
        if ((r = avi_lib_InitIterator(&lane.dates, owner, lane.categoryFolder, lane.dateCount, kMgChunk)) != 0 ||
            (r = mg_fetch_date(owner, &lane)) != 0)
            break;
        if (lane.contentIndex >= lane.contentCount) {
            mg_inactive(&lane);
            continue;
        }
        if ((r = mg_fetch_content(owner, &lane)) != 0) break;
        lane.active = 1;
    }
    if (r != 0) return avi_edit_Fail(editor, kMgBegin, r, __LINE__);
    avi_edit_SetState(editor, 16);
    return 0;
}

uint32_t avi_edit_GetNextMergedContents(avi_AVIndexEditor* editor, uint32_t* count) {
    uint32_t r = mg_enter(editor, kMgNext);
    if (r != 0) return r;
    if (count != nullptr) *count = 0;
    if ((r = avi_edit_CheckState(editor, kMgNext)) != 0) return r;
    if (count == nullptr) return avi_edit_Fail(editor, kMgNext, AVI_ERR_RANGE, __LINE__);
    if ((r = mg_open(editor)) != 0) return r;
    avi_MergeCursor& m = editor->merge;
    if (m.batchSize == 0 || m.produced >= m.totalLimit) return 0;
    if (m.output == nullptr) return avi_edit_Fail(editor, kMgNext, AVI_ERR_RANGE, __LINE__);
    uint32_t written = 0;
    while (written < m.batchSize && m.produced + written < m.totalLimit) {
        const uint32_t lane = mg_select(editor, m, &r);
        if (r != 0) return avi_edit_Fail(editor, kMgNext, r, __LINE__);
        if (lane == m.laneCount) break;
        if ((r = mg_fill(editor, m.lanes[lane], &m.output[written])) != 0 ||
            (r = mg_advance(editor->head.owner, &m.lanes[lane])) != 0)
            return avi_edit_Fail(editor, kMgNext, r, __LINE__);
        ++written;
    }
    *count = written;
    m.produced += written;
    return 0;
}

// The day's date folders of the still and MP4 categories, in the order DCF, LMODE,
// MP4-MPEG4, MP4-AVC; the earliest local creation time among them, the earlier category on
// equal seconds.
uint32_t avi_edit_GetDateFolderTimes(avi_AVIndexEditor* editor, const avi_Date* day, avi_DateTime* dateTime) {
    uint32_t r = mg_enter(editor, kMgDateFolderTimes);
    if (r != 0) return r;
    if (dateTime != nullptr) *dateTime = avi_DateTime{};
    if ((r = avi_edit_CheckState(editor, kMgDateFolderTimes)) != 0) return r;
    if (day == nullptr || dateTime == nullptr)
        return avi_edit_Fail(editor, kMgDateFolderTimes, AVI_ERR_RANGE, __LINE__);
    if ((r = mg_open(editor)) != 0) return r;
    static constexpr uint32_t kCategories[4] = {0, 3, 4, 5};
    const avi_DateTime wanted{0, day->year, day->month, day->day, 0, 0, 0};
    bool found = false;
    uint32_t earliest = 0;
    for (uint32_t category : kCategories) {
        qmf_AviEntryId folder = 0;
        if ((r = avi_edit_FindDateFolder(editor, category, &wanted, &folder)) != 0) return r;
        if (folder == 0) continue;
        uint32_t utc = 0;
        int16_t zone = 0;
        if ((r = avi_sdk_GetFolderCreationTime(editor->head.owner, folder, &utc)) != 0 ||
            (r = avi_edit_GetEntryTimeZone(editor, folder, &zone)) != 0)
            return avi_edit_Fail(editor, kMgDateFolderTimes, r, __LINE__);
        avi_DateTime local{};
        uint32_t seconds = 0;
        avi_lib_UtcSecToLocalDateTime(utc, zone, editor->values.defaultTzOffset, &local, &seconds);
        if (!found || seconds < earliest) {
            found = true;
            earliest = seconds;
            *dateTime = local;
        }
    }
    if (!found) return avi_edit_Fail(editor, kMgDateFolderTimes, AVI_ERR_RANGE, __LINE__);
    return 0;
}

// The items of the listed collection folders, counted together.
uint32_t avi_edit_GetMergedFolderContentCount(avi_AVIndexEditor* editor, uint32_t folderCount, const uint32_t* groupCodes,
                                              const qmf_AviEntryId* collectionFolders, const avi_LaneRecord* types,
                                              uint32_t typeCount, uint32_t* total) {
    uint32_t r = mg_enter(editor, kMgFolderContentCount);
    if (r != 0) return r;
    if (total != nullptr) *total = 0;
    if ((r = mg_folder_frame(editor, kMgFolderContentCount, folderCount, groupCodes, collectionFolders)) != 0) return r;
    if (total == nullptr) return avi_edit_Fail(editor, kMgFolderContentCount, AVI_ERR_RANGE, __LINE__);
    bool listed[kMgMaxFolders] = {};
    if ((r = mg_listed_folders(editor, kMgFolderContentCount, folderCount, groupCodes, collectionFolders, types,
                               typeCount, listed)) != 0)
        return r;
    uint32_t sum = 0;
    for (uint32_t f = 0; f < folderCount; ++f) {
        if (!listed[f]) continue;
        uint32_t items = 0;
        if ((r = avi_sdk_GetCollectionItemEntryCount(editor->head.owner, collectionFolders[f], &items)) != 0)
            return avi_edit_Fail(editor, kMgFolderContentCount, r, __LINE__);
        sum += items;
    }
    *total = sum;
    return 0;
}

// The newest of the listed collection folders' last items: the greatest local creation
// seconds, then the greater content id, then the earlier folder; 0 when none has items.
uint32_t avi_edit_GetNewestFolderContent(avi_AVIndexEditor* editor, uint32_t folderCount, const uint32_t* groupCodes,
                                         const qmf_AviEntryId* collectionFolders, const avi_LaneRecord* types,
                                         uint32_t typeCount, qmf_AviEntryId* entry) {
    uint32_t r = mg_enter(editor, kMgNewestFolderContent);
    if (r != 0) return r;
    if (entry != nullptr) *entry = 0;
    if ((r = mg_folder_frame(editor, kMgNewestFolderContent, folderCount, groupCodes, collectionFolders)) != 0)
        return r;
    if (entry == nullptr) return avi_edit_Fail(editor, kMgNewestFolderContent, AVI_ERR_RANGE, __LINE__);
    bool listed[kMgMaxFolders] = {};
    if ((r = mg_listed_folders(editor, kMgNewestFolderContent, folderCount, groupCodes, collectionFolders, types,
                               typeCount, listed)) != 0)
        return r;
    CS_AviAcsr* owner = editor->head.owner;
    qmf_AviEntryId best = 0;
    uint32_t bestSeconds = 0;
    uint64_t bestId = 0;
    for (uint32_t f = 0; f < folderCount; ++f) {
        if (!listed[f]) continue;
        uint32_t items = 0;
        if ((r = avi_sdk_GetCollectionItemEntryCount(owner, collectionFolders[f], &items)) != 0)
            return avi_edit_Fail(editor, kMgNewestFolderContent, r, __LINE__);
        if (items == 0) continue;
        qmf_AviEntryId last = 0;
        uint32_t utc = 0;
        int16_t zone = 0;
        if ((r = avi_sdk_GetCollectionItemEntryList(owner, collectionFolders[f], items - 1, 1, &last)) != 0 ||
            (r = avi_sdk_GetContentCreationTime(owner, last, &utc)) != 0 ||
            (r = avi_edit_GetEntryTimeZone(editor, last, &zone)) != 0)
            return avi_edit_Fail(editor, kMgNewestFolderContent, r, __LINE__);
        avi_DateTime local{};
        uint32_t seconds = 0;
        avi_lib_UtcSecToLocalDateTime(utc, zone, editor->values.defaultTzOffset, &local, &seconds);
        const uint64_t id = mg_content_id(owner, last, &r);
        if (r != 0) return avi_edit_Fail(editor, kMgNewestFolderContent, r, __LINE__);
        if (best == 0 || seconds > bestSeconds || (seconds == bestSeconds && id > bestId)) {
            best = last;
            bestSeconds = seconds;
            bestId = id;
        }
    }
    *entry = best;
    return 0;
}

// The contents of one day across the lanes' categories, oldest first by local creation
// seconds, then the smaller content id: each lane from the first content of its category's
// date folder of the day (its content count cut to the lane's limit when that folder's number
// is the lane's date number). Contents that pass the filter are counted; after the first skip
// of them they go to the id list until the maximum.
uint32_t avi_edit_GetDateContentsAcrossCategories(avi_AVIndexEditor* editor, const avi_Date* day,
                                                  const avi_LaneRecord* lanes, uint32_t laneCount,
                                                  const uint32_t* formats, uint32_t formatCount, uint32_t skip,
                                                  uint32_t maximum, uint8_t visibleOnly, uint32_t* count,
                                                  qmf_AviEntryId* ids) {
    uint32_t r = mg_enter(editor, kMgDateContentsAcross);
    if (r != 0) return r;
    avi_cache_ClearWorkList(editor->values.pEntryCache);  // a filter's key group parked afresh
    if (count != nullptr) *count = 0;
    if (ids != nullptr)
        for (uint32_t i = 0; i < maximum; ++i) ids[i] = 0;
    if ((r = avi_edit_CheckState(editor, kMgDateContentsAcross)) != 0) return r;
    if (laneCount > AVI_MERGE_LANES) return avi_edit_Fail(editor, kMgDateContentsAcross, AVI_ERR_INTERNAL, __LINE__);
    if (day == nullptr || count == nullptr || (laneCount != 0 && lanes == nullptr))
        return avi_edit_Fail(editor, kMgDateContentsAcross, AVI_ERR_RANGE, __LINE__);
    if ((r = mg_open(editor)) != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t dayStart = 0, dayEnd = 0;
    if ((r = avi_lib_GetDateRangeSec(day, day, &dayStart, &dayEnd)) != 0)
        return avi_edit_Fail(editor, kMgDateContentsAcross, r, __LINE__);
    struct Lane {
        qmf_AviEntryId folder;
        uint32_t contents, next;
        qmf_AviEntryId content;
        uint32_t seconds;
        uint64_t id;
    } lane[AVI_MERGE_LANES] = {};
    // the lane's content at its next index, with its local creation seconds and content id
    auto fetch = [&](Lane& l) -> uint32_t {
        uint32_t utc = 0;
        int16_t zone = 0;
        uint32_t e = avi_sdk_GetType11EntryList(owner, l.folder, l.next, 1, &l.content);
        if (e == 0) e = avi_sdk_GetContentCreationTime(owner, l.content, &utc);
        if (e == 0) e = avi_edit_GetEntryTimeZone(editor, l.content, &zone);
        if (e != 0) return e;
        avi_DateTime local{};
        avi_lib_UtcSecToLocalDateTime(utc, zone, editor->values.defaultTzOffset, &local, &l.seconds);
        l.id = mg_content_id(owner, l.content, &e);
        return e;
    };
    bool anyFolder = false;
    for (uint32_t i = 0; i < laneCount; ++i) {
        const uint32_t category = lanes[i].words[0];
        const avi_DateTime wanted{0, day->year, day->month, day->day, 0, 0, 0};
        if ((r = avi_edit_FindDateFolder(editor, category, &wanted, &lane[i].folder)) != 0) return r;
        if (lane[i].folder == 0) continue;
        anyFolder = true;
        if ((r = avi_sdk_GetType11EntryCount(owner, lane[i].folder, &lane[i].contents)) != 0)
            return avi_edit_Fail(editor, kMgDateContentsAcross, r, __LINE__);
        // the folder's number in the category, for the lane's content limit
        const qmf_AviEntryId categoryFolder = avi_cache_GetCategoryFolder(editor->values.pEntryCache, category);
        uint32_t dates = 0, number = 0;
        if ((r = avi_sdk_GetFolderEntryCount(owner, categoryFolder, &dates)) != 0)
            return avi_edit_Fail(editor, kMgDateContentsAcross, r, __LINE__);
        for (uint32_t j = 0; j < dates && number == 0; ++j) {
            qmf_AviEntryId folder = 0;
            if ((r = avi_sdk_GetFolderEntryList(owner, categoryFolder, j, 1, &folder)) != 0)
                return avi_edit_Fail(editor, kMgDateContentsAcross, r, __LINE__);
            if (folder == lane[i].folder) number = j + 1;
        }
        if (number == lanes[i].words[4] && lanes[i].words[5] < lane[i].contents) lane[i].contents = lanes[i].words[5];
        if (lane[i].contents != 0 && (r = fetch(lane[i])) != 0)
            return avi_edit_Fail(editor, kMgDateContentsAcross, r, __LINE__);
    }
    if (laneCount != 0 && !anyFolder) return avi_edit_Fail(editor, kMgDateContentsAcross, AVI_ERR_RANGE, __LINE__);
    uint32_t passed = 0, listed = 0;
    for (;;) {
        if (ids != nullptr && listed >= maximum) break;
        uint32_t best = laneCount;
        for (uint32_t i = 0; i < laneCount; ++i) {
            if (lane[i].next >= lane[i].contents) continue;
            if (best == laneCount || lane[i].seconds < lane[best].seconds ||
                (lane[i].seconds == lane[best].seconds && lane[i].id < lane[best].id))
                best = i;
        }
        if (best == laneCount) break;
        Lane& l = lane[best];
        uint8_t passes = 0;
        if ((r = mg_passes(editor, l.content, formats, formatCount, visibleOnly, &passes)) != 0)
            return avi_edit_Fail(editor, kMgDateContentsAcross, r, __LINE__);
        if (passes != 0 && passed++ >= skip && ids != nullptr) ids[listed++] = l.content;
        if (++l.next < l.contents && (r = fetch(l)) != 0)
            return avi_edit_Fail(editor, kMgDateContentsAcross, r, __LINE__);
    }
    *count = ids != nullptr ? listed : passed;
    return 0;
}

namespace {

// A content's category from its category folder's code: 2 DCF, 5 LMODE, 7 MP4-MPEG4, 6
// MP4-AVC, any other 7 (no category a collection lists).
uint32_t mg_collected_category(CS_AviAcsr* owner, qmf_AviEntryId content, uint32_t* category) {
    *category = 7;
    qmf_AviEntryId dateFolder = 0, categoryFolder = 0;
    uint32_t code = 0;
    uint32_t r = avi_sdk_GetParentEntry(owner, content, &dateFolder);
    if (r == 0) r = avi_sdk_GetParentEntry(owner, dateFolder, &categoryFolder);
    if (r == 0) r = avi_sdk_GetFolderCategory(owner, categoryFolder, &code);
    if (r != 0) return r;
    *category = code == 2 ? 0 : code == 5 ? 3 : code == 7 ? 4 : code == 6 ? 5 : 7;
    return 0;
}

// The content's place {date number, content number} in its category's date list; 4114 when
// its date folder or the content is not found there.
uint32_t mg_content_position(CS_AviAcsr* owner, qmf_AviEntryId content, avi_ContentPosition* position) {
    *position = avi_ContentPosition{};
    qmf_AviEntryId dateFolder = 0, categoryFolder = 0;
    uint32_t r = avi_sdk_GetParentEntry(owner, content, &dateFolder);
    if (r == 0) r = avi_sdk_GetParentEntry(owner, dateFolder, &categoryFolder);
    uint32_t dates = 0, contents = 0;
    if (r == 0) r = avi_sdk_GetFolderEntryCount(owner, categoryFolder, &dates);
    for (uint32_t i = 0; r == 0 && i < dates && position->dateNumber == 0; ++i) {
        qmf_AviEntryId folder = 0;
        r = avi_sdk_GetFolderEntryList(owner, categoryFolder, i, 1, &folder);
        if (r == 0 && folder == dateFolder) position->dateNumber = i + 1;
    }
    if (r == 0) r = avi_sdk_GetType11EntryCount(owner, dateFolder, &contents);
    for (uint32_t i = 0; r == 0 && i < contents && position->contentNumber == 0; ++i) {
        qmf_AviEntryId entry = 0;
        r = avi_sdk_GetType11EntryList(owner, dateFolder, i, 1, &entry);
        if (r == 0 && entry == content) position->contentNumber = i + 1;
    }
    if (r == 0 && (position->dateNumber == 0 || position->contentNumber == 0)) r = AVI_ERR_INTERNAL;
    return r;
}

}  // namespace

// The items of up to three collection folders merged oldest first (local creation seconds,
// then the smaller content id). A folder the accepted types do not wholly accept, and every
// content with the date flag, keeps only contents of the listed types; with the date flag a
// content past its type's position limit stops the query. The contents that also pass the
// filter are counted and after the first skip of them listed up to the maximum.
uint32_t avi_edit_GetMergedFolderContents(avi_AVIndexEditor* editor, uint32_t folderCount, const uint32_t* groupCodes,
                                          const qmf_AviEntryId* collectionFolders, const avi_LaneRecord* types,
                                          uint32_t typeCount, uint8_t withDate, const uint32_t* formats,
                                          uint32_t formatCount, uint32_t skip, uint32_t maximum, uint8_t visibleOnly,
                                          qmf_AviEntryId* ids, uint32_t* count, uint8_t* stopped) {
    uint32_t r = mg_enter(editor, kMgMergedFolderContents);
    if (r != 0) return r;
    avi_cache_ClearWorkList(editor->values.pEntryCache);  // a filter's key group parked afresh
    if (count != nullptr) *count = 0;
    if (stopped != nullptr) *stopped = 0;
    if (ids != nullptr)
        for (uint32_t i = 0; i < maximum; ++i) ids[i] = 0;
    if ((r = mg_folder_frame(editor, kMgMergedFolderContents, folderCount, groupCodes, collectionFolders)) != 0)
        return r;
    if (count == nullptr || stopped == nullptr || (typeCount != 0 && types == nullptr))
        return avi_edit_Fail(editor, kMgMergedFolderContents, AVI_ERR_RANGE, __LINE__);
    if ((r = mg_check_folders(editor, kMgMergedFolderContents, folderCount, groupCodes, collectionFolders)) != 0)
        return r;
    bool type[6];
    mg_types(types, typeCount, type);
    CS_AviAcsr* owner = editor->head.owner;
    struct Folder {
        bool listed, whole;
        uint32_t items, next;
        qmf_AviEntryId content;
        uint32_t seconds;
        uint64_t id;
    } folder[kMgMaxFolders] = {};
    uint32_t total = 0;
    for (uint32_t f = 0; f < folderCount; ++f) {
        const uint32_t code = groupCodes[f];
        Folder& fo = folder[f];
        if (code > 8) {
            fo.listed = true;
        } else if (code % 3 == 0) {
            fo.listed = type[0] || type[3];
            fo.whole = type[0] && type[3];
        } else {
            fo.listed = fo.whole = code % 3 == 1 ? type[4] : type[5];
        }
        if (!fo.listed) continue;
        if ((r = avi_sdk_GetCollectionItemEntryCount(owner, collectionFolders[f], &fo.items)) != 0)
            return avi_edit_Fail(editor, kMgMergedFolderContents, r, __LINE__);
        total += fo.items;
    }
    if (skip >= total) return 0;
    auto fetch = [&](Folder& fo, qmf_AviEntryId collection) -> uint32_t {
        uint32_t utc = 0;
        int16_t zone = 0;
        uint32_t e = avi_sdk_GetCollectionItemEntryList(owner, collection, fo.next, 1, &fo.content);
        if (e == 0) e = avi_sdk_GetContentCreationTime(owner, fo.content, &utc);
        if (e == 0) e = avi_edit_GetEntryTimeZone(editor, fo.content, &zone);
        if (e != 0) return e;
        avi_DateTime local{};
        avi_lib_UtcSecToLocalDateTime(utc, zone, editor->values.defaultTzOffset, &local, &fo.seconds);
        fo.id = mg_content_id(owner, fo.content, &e);
        return e;
    };
    for (uint32_t f = 0; f < folderCount; ++f)
        if (folder[f].listed && folder[f].items != 0 && (r = fetch(folder[f], collectionFolders[f])) != 0)
            return avi_edit_Fail(editor, kMgMergedFolderContents, r, __LINE__);
    uint32_t passed = 0, listed = 0;
    for (;;) {
        if (ids != nullptr && listed >= maximum) break;
        uint32_t best = folderCount;
        for (uint32_t f = 0; f < folderCount; ++f) {
            const Folder& fo = folder[f];
            if (!fo.listed || fo.next >= fo.items) continue;
            if (best == folderCount || fo.seconds < folder[best].seconds ||
                (fo.seconds == folder[best].seconds && fo.id < folder[best].id))
                best = f;
        }
        if (best == folderCount) break;
        Folder& fo = folder[best];
        bool keep = true;
        if (!fo.whole || withDate != 0) {
            uint32_t category = 7;
            if ((r = mg_collected_category(owner, fo.content, &category)) != 0)
                return avi_edit_Fail(editor, kMgMergedFolderContents, r, __LINE__);
            const avi_LaneRecord* record = nullptr;
            for (uint32_t i = 0; i < typeCount && record == nullptr; ++i)
                if (types[i].words[0] == category) record = &types[i];
            keep = record != nullptr;
            if (keep && withDate != 0) {
                avi_ContentPosition at{};
                if ((r = mg_content_position(owner, fo.content, &at)) != 0)
                    return avi_edit_Fail(editor, kMgMergedFolderContents, r, __LINE__);
                if (at.dateNumber > record->words[4] ||
                    (at.dateNumber == record->words[4] && at.contentNumber > record->words[5])) {
                    *stopped = 1;
                    break;
                }
            }
        }
        if (keep) {
            uint8_t passes = 0;
            if ((r = mg_passes(editor, fo.content, formats, formatCount, visibleOnly, &passes)) != 0)
                return avi_edit_Fail(editor, kMgMergedFolderContents, r, __LINE__);
            if (passes != 0 && passed++ >= skip && ids != nullptr) ids[listed++] = fo.content;
        }
        if (++fo.next < fo.items && (r = fetch(fo, collectionFolders[best])) != 0)
            return avi_edit_Fail(editor, kMgMergedFolderContents, r, __LINE__);
    }
    *count = ids != nullptr ? listed : passed;
    return 0;
}

// The dates from the first second of the from date to the last of the to date on which the
// lanes' categories have date folders, in local (year, month, day) order, each once: a lane
// walks its category's date folders from the first one at or after the range's start up to,
// not including, the folder index its limit gives. A date past the range ends the list; with
// a filter a date counts only when one of its contents passes.
uint32_t avi_edit_GetDateListAcrossCategories(avi_AVIndexEditor* editor, const avi_LaneRecord* lanes,
                                              uint32_t laneCount, const uint32_t* formats, uint32_t formatCount,
                                              const avi_Date* from, const avi_Date* to, uint32_t maximum,
                                              uint8_t visibleOnly, uint32_t* count, avi_Date* dates) {
    uint32_t r = mg_enter(editor, kMgDateListAcross);
    if (r != 0) return r;
    avi_cache_ClearWorkList(editor->values.pEntryCache);  // a filter's key group parked afresh
    if (count != nullptr) *count = 0;
    if (dates != nullptr)
        for (uint32_t i = 0; i < maximum; ++i) dates[i] = avi_Date{};
    if ((r = avi_edit_CheckState(editor, kMgDateListAcross)) != 0) return r;
    if (laneCount > AVI_MERGE_LANES) return avi_edit_Fail(editor, kMgDateListAcross, AVI_ERR_INTERNAL, __LINE__);
    if (from == nullptr || to == nullptr || count == nullptr || (maximum != 0 && dates == nullptr) ||
        (laneCount != 0 && lanes == nullptr))
        return avi_edit_Fail(editor, kMgDateListAcross, AVI_ERR_RANGE, __LINE__);
    if ((r = mg_open(editor)) != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t rangeStart = 0, rangeEnd = 0;
    if ((r = avi_lib_GetDateRangeSec(from, to, &rangeStart, &rangeEnd)) != 0)
        return avi_edit_Fail(editor, kMgDateListAcross, r, __LINE__);
    struct Lane {
        qmf_AviEntryId categoryFolder;
        uint32_t category, next, end;
        qmf_AviEntryId folder;
        avi_DateTime local;
        uint32_t seconds;
    } lane[AVI_MERGE_LANES] = {};
    // the lane's date folder at its next index with its local creation date-time
    auto fetch = [&](Lane& l) -> uint32_t {
        uint32_t utc = 0;
        int16_t zone = 0;
        uint32_t e = avi_sdk_GetFolderEntryList(owner, l.categoryFolder, l.next, 1, &l.folder);
        if (e == 0) e = avi_sdk_GetFolderCreationTime(owner, l.folder, &utc);
        if (e == 0) e = avi_edit_GetEntryTimeZone(editor, l.folder, &zone);
        if (e == 0) avi_lib_UtcSecToLocalDateTime(utc, zone, editor->values.defaultTzOffset, &l.local, &l.seconds);
        return e;
    };
    for (uint32_t i = 0; i < laneCount; ++i) {
        Lane& l = lane[i];
        l.category = lanes[i].words[0];
        l.categoryFolder = avi_cache_GetCategoryFolder(editor->values.pEntryCache, l.category);
        if (l.categoryFolder == 0) continue;
        uint32_t folders = 0;
        if ((r = avi_sdk_GetFolderEntryCount(owner, l.categoryFolder, &folders)) != 0)
            return avi_edit_Fail(editor, kMgDateListAcross, r, __LINE__);
        l.end = lanes[i].words[4] < folders ? lanes[i].words[4] : folders;
        // the first date folder at or after the range's start
        for (; l.next < l.end; ++l.next) {
            if ((r = fetch(l)) != 0) return avi_edit_Fail(editor, kMgDateListAcross, r, __LINE__);
            if (l.seconds >= rangeStart) break;
        }
    }
    auto before = [](const avi_DateTime& a, const avi_DateTime& b) {
        if (a.year != b.year) return a.year < b.year;
        if (a.month != b.month) return a.month < b.month;
        return a.day < b.day;
    };
    uint32_t delivered = 0;
    bool anyDelivered = false;
    avi_DateTime last{};
    while (delivered < maximum) {
        uint32_t best = laneCount;
        for (uint32_t i = 0; i < laneCount; ++i)
            if (lane[i].next < lane[i].end && (best == laneCount || before(lane[i].local, lane[best].local))) best = i;
        if (best == laneCount) break;
        Lane& l = lane[best];
        const bool same = anyDelivered && !before(last, l.local) && !before(l.local, last);
        if (!same) {
            if (l.seconds < rangeStart || l.seconds > rangeEnd) break;
            uint8_t passes = 1;
            if (formatCount != 0 || visibleOnly != 0) {
                passes = 0;
                uint32_t contents = 0;
                if ((r = avi_sdk_GetType11EntryCount(owner, l.folder, &contents)) != 0)
                    return avi_edit_Fail(editor, kMgDateListAcross, r, __LINE__);
                for (uint32_t j = 0; j < contents && passes == 0; ++j) {
                    qmf_AviEntryId content = 0;
                    if ((r = avi_sdk_GetType11EntryList(owner, l.folder, j, 1, &content)) != 0 ||
                        (r = mg_passes(editor, content, formats, formatCount, visibleOnly, &passes)) != 0)
                        return avi_edit_Fail(editor, kMgDateListAcross, r, __LINE__);
                }
            }
            if (passes != 0) {
                if ((r = avi_lib_SecToDateOnly(l.seconds, &dates[delivered])) != 0)
                    return avi_edit_Fail(editor, kMgDateListAcross, r, __LINE__);
                ++delivered;
                anyDelivered = true;
                last = l.local;
            }
        }
        if (++l.next < l.end && (r = fetch(l)) != 0) return avi_edit_Fail(editor, kMgDateListAcross, r, __LINE__);
    }
    *count = delivered;
    return 0;
}
