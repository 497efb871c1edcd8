// The repairer's removal of the index records whose files are gone, over the
// reconstructor's deletion list: begun with up to two contents the caller watches (a
// viewer's current contents), run in the caller's batches, each watched content that goes
// replaced by the one before it, and ended with the report of the watched slots. With the
// content questions it asks: the entry before a content in date order or in its play
// list, a content's zone, id, times and duration, whether a content is the index's last
// movie, and whether an entry opens the last AVCHD date folder.
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_repairer.h"

namespace {

enum : uint32_t {
    kRemovalFnBegin = 35,
    kRemovalFnRun = 36,
    kRemovalFnEnd = 37,
    kRemovalFnIsLastMovieName = 57,
    kRemovalFnIsLastMovieContent = 58,
    kRemovalFnPrevEntry = 59,
    kRemovalFnPrevPlayListEntry = 60,
    kRemovalFnPrevContentEntry = 61,
};

constexpr uint8_t kRemovalPlayListItemType = 18;
constexpr uint32_t kRemovalAvchdSlot = 2;
constexpr int16_t kRemovalZoneNone = static_cast<int16_t>(0x8000);
constexpr int16_t kRemovalZoneDefault = 0x7FFF;
constexpr uint32_t kRemovalNameSize = 16;

uint32_t removal_fail(CS_AviLog* log, uint32_t code, uint32_t function, uint32_t line) {
    return avi_lib_LogError(log, kAviRepairModule, code, function, line);
}

void removal_call(CS_AviLog* log, uint32_t function) {
    if (log != nullptr) log->LogFuncCall(kAviRepairModule, function);
}

uint32_t removal_open_original(avi_AVIndexRepairer* repairer, uint32_t forWrite) {
    return avi_man_SetOrigPropFileOpen(repairer->owner, repairer->fileManager, forWrite);
}

// The entry before `entry` in the lists of one kind (0x11 or 0x12): its predecessor in
// its parent folder, or the last one of the folder before the parent; 0 at the very first.
// An entry not in its parent's list leaves `previous` as it was.
uint32_t removal_prev_in_lists(CS_AviAcsr* owner, qmf_AviEntryId entry, bool playListItems, qmf_AviEntryId* previous) {
    auto count_of = [&](qmf_AviEntryId folder, uint32_t* n) {
        return playListItems ? avi_sdk_GetType12EntryCount(owner, folder, n) : avi_sdk_GetType11EntryCount(owner, folder, n);
    };
    auto item_of = [&](qmf_AviEntryId folder, uint32_t index, qmf_AviEntryId* item) {
        return playListItems ? avi_sdk_GetType12EntryList(owner, folder, index, 1, item)
                             : avi_sdk_GetType11EntryList(owner, folder, index, 1, item);
    };
    qmf_AviEntryId parent = 0;
    uint32_t r = avi_sdk_GetParentEntry(owner, entry, &parent);
    if (r != 0) return r;
    uint32_t count = 0;
    if ((r = count_of(parent, &count)) != 0) return r;
    for (uint32_t i = 0; i < count; ++i) {
        qmf_AviEntryId item = 0;
        if ((r = item_of(parent, i, &item)) != 0) return r;
        if (item != entry) continue;
        if (i > 0) return item_of(parent, i - 1, previous);
        // The first of its folder: the last of the folder before, in the grandparent's list.
        *previous = 0;
        qmf_AviEntryId grandparent = 0;
        uint32_t folders = 0;
        if ((r = avi_sdk_GetParentEntry(owner, parent, &grandparent)) != 0) return r;
        if ((r = avi_sdk_GetFolderEntryCount(owner, grandparent, &folders)) != 0) return r;
        for (uint32_t f = 0; f < folders; ++f) {
            qmf_AviEntryId folder = 0;
            if ((r = avi_sdk_GetFolderEntryList(owner, grandparent, f, 1, &folder)) != 0) return r;
            if (folder != parent) continue;
            if (f == 0) return 0;
            qmf_AviEntryId before = 0;
            uint32_t n = 0;
            if ((r = avi_sdk_GetFolderEntryList(owner, grandparent, f - 1, 1, &before)) != 0) return r;
            if ((r = count_of(before, &n)) != 0) return r;
            return n == 0 ? 0 : item_of(before, n - 1, previous);
        }
        return 0;
    }
    return 0;
}

const avi_WatchedContent* removal_watched(const void* const* watched, uint32_t slot) {
    return watched != nullptr ? static_cast<const avi_WatchedContent*>(watched[slot]) : nullptr;
}

// Whether the deletion list from its position on holds `entry` within the next `span` ids.
uint32_t removal_listed(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry, uint32_t from, uint32_t span,
                        bool* listed) {
    *listed = false;
    for (uint32_t i = 0; i < span; ++i) {
        uint32_t id = 0;
        const uint32_t r = avi_sdk_GetInconsistencyRegRemoveList(repairer->owner, from + i, 1, &id);
        if (r != 0) return r;
        if (id == entry) {
            *listed = true;
            return 0;
        }
    }
    return 0;
}

}  // namespace

// ---- the content questions ------------------------------------------------------------------

uint32_t avi_repair_GetPrevEntry(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry, qmf_AviEntryId* previous) {
    if (repairer == nullptr) return removal_fail(nullptr, AVI_LIB_ERR_NO_OBJECT, kRemovalFnPrevEntry, __LINE__);
    removal_call(repairer->log, kRemovalFnPrevEntry);
    if (previous == nullptr) return removal_fail(repairer->log, AVI_LIB_ERR_ARGUMENT, kRemovalFnPrevEntry, __LINE__);
    uint8_t type = 0;
    uint32_t r = removal_open_original(repairer, 0);
    if (r == 0) r = avi_sdk_GetEntryType(repairer->owner, entry, &type);
    if (r != 0) return removal_fail(repairer->log, r, kRemovalFnPrevEntry, __LINE__);
    return type == kRemovalPlayListItemType ? avi_repair_GetPrevPlayListEntry(repairer, entry, previous)
                                            : avi_repair_GetPrevContentEntry(repairer, entry, previous);
}

uint32_t avi_repair_GetPrevPlayListEntry(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry,
                                         qmf_AviEntryId* previous) {
    if (repairer == nullptr) return removal_fail(nullptr, AVI_LIB_ERR_NO_OBJECT, kRemovalFnPrevPlayListEntry, __LINE__);
    removal_call(repairer->log, kRemovalFnPrevPlayListEntry);
    if (previous == nullptr)
        return removal_fail(repairer->log, AVI_LIB_ERR_ARGUMENT, kRemovalFnPrevPlayListEntry, __LINE__);
    uint32_t r = removal_open_original(repairer, 0);
    if (r == 0) r = removal_prev_in_lists(repairer->owner, entry, true, previous);
    return r != 0 ? removal_fail(repairer->log, r, kRemovalFnPrevPlayListEntry, __LINE__) : 0;
}

// A content's part stands for its content; a previous content with parts gives its last.
uint32_t avi_repair_GetPrevContentEntry(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry,
                                        qmf_AviEntryId* previous) {
    if (repairer == nullptr) return removal_fail(nullptr, AVI_LIB_ERR_NO_OBJECT, kRemovalFnPrevContentEntry, __LINE__);
    removal_call(repairer->log, kRemovalFnPrevContentEntry);
    if (previous == nullptr)
        return removal_fail(repairer->log, AVI_LIB_ERR_ARGUMENT, kRemovalFnPrevContentEntry, __LINE__);
    CS_AviAcsr* owner = repairer->owner;
    qmf_AviEntryId content = 0;
    uint32_t r = removal_open_original(repairer, 0);
    if (r == 0) r = avi_sdk_GetChildParentEntry(owner, entry, &content);
    const qmf_AviEntryId start = r == 0 && content != 0 ? content : entry;
    const qmf_AviEntryId before = *previous;
    if (r == 0) r = removal_prev_in_lists(owner, start, false, previous);
    if (r == 0 && *previous != 0 && *previous != before) {
        uint32_t children = 0;
        r = avi_sdk_GetChildEntryCount(owner, *previous, &children);
        if (r == 0 && children != 0) r = avi_sdk_GetChildEntryList(owner, *previous, children - 1, 1, previous);
    }
    return r != 0 ? removal_fail(repairer->log, r, kRemovalFnPrevContentEntry, __LINE__) : 0;
}

// No zone of its own or the default one: the repairer's default zone; none: 0.
uint32_t avi_repair_GetEntryTimeZone(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry, int16_t* zone) {
    if (repairer == nullptr || zone == nullptr) return AVI_LIB_ERR_NO_OBJECT;
    uint32_t has = 0;
    uint32_t r = avi_sdk_HasEntryTimeZone(repairer->owner, entry, &has);
    if (r != 0) return r;
    if (has == 0) {
        *zone = repairer->defaultTimeZone;
        return 0;
    }
    int16_t value = 0;
    if ((r = avi_sdk_GetEntryTimeZone(repairer->owner, entry, &value)) != 0) return r;
    *zone = value == kRemovalZoneNone ? 0 : value == kRemovalZoneDefault ? repairer->defaultTimeZone : value;
    return 0;
}

uint32_t avi_repair_GetContentTimes(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry, avi_RepairContentTimes* times) {
    if (repairer == nullptr || times == nullptr) return AVI_LIB_ERR_NO_OBJECT;
    CS_AviAcsr* owner = repairer->owner;
    uint32_t r = avi_sdk_GetContentId(owner, entry, &times->contentIdHigh, &times->contentIdLow);
    if (r == 0) r = avi_sdk_GetContentCreationTime(owner, entry, &times->creationTime);
    if (r == 0) r = avi_sdk_GetContentDuration(owner, entry, &times->duration);
    return r;
}

uint32_t avi_repair_IsLastMovieFileName(avi_AVIndexRepairer* repairer, const uint8_t name[16], uint8_t checkFlag,
                                        uint8_t* result) {
    if (result != nullptr) *result = 0;
    if (repairer == nullptr) return removal_fail(nullptr, AVI_LIB_ERR_NO_OBJECT, kRemovalFnIsLastMovieName, __LINE__);
    removal_call(repairer->log, kRemovalFnIsLastMovieName);
    if (checkFlag == 0) return 0;
    if (name == nullptr || result == nullptr)
        return removal_fail(repairer->log, AVI_LIB_ERR_ARGUMENT, kRemovalFnIsLastMovieName, __LINE__);
    uint8_t last[kRemovalNameSize] = {};
    uint32_t r = removal_open_original(repairer, 0);
    if (r == 0) r = avi_sdk_GetLastMovieFileName(repairer->owner, last);
    if (r != 0) return removal_fail(repairer->log, r, kRemovalFnIsLastMovieName, __LINE__);
    *result = std::memcmp(last, name, kRemovalNameSize) == 0 ? 1 : 0;
    return 0;
}

uint32_t avi_repair_IsLastMovieContent(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry, const uint8_t name[16],
                                       uint8_t checkFlag, qmf_AviEntryId secondEntry, uint32_t,
                                       uint32_t contentIdSecond, uint32_t contentIdFirst, const avi_DateTime* dateTime,
                                       uint32_t duration, uint8_t* result) {
    if (result != nullptr) *result = 0;
    if (repairer == nullptr)
        return removal_fail(nullptr, AVI_LIB_ERR_NO_OBJECT, kRemovalFnIsLastMovieContent, __LINE__);
    removal_call(repairer->log, kRemovalFnIsLastMovieContent);
    if (checkFlag == 0) return 0;
    if (name == nullptr || dateTime == nullptr || result == nullptr)
        return removal_fail(repairer->log, AVI_LIB_ERR_ARGUMENT, kRemovalFnIsLastMovieContent, __LINE__);
    uint8_t last[kRemovalNameSize] = {};
    uint32_t r = removal_open_original(repairer, 0);
    if (r == 0) r = avi_sdk_GetLastMovieFileName(repairer->owner, last);
    if (r != 0) return removal_fail(repairer->log, r, kRemovalFnIsLastMovieContent, __LINE__);
    if (std::memcmp(last, name, kRemovalNameSize) != 0 || entry != secondEntry) return 0;
    avi_RepairContentTimes times{};
    uint32_t seconds = 0, range = 0;
    if ((r = avi_repair_GetContentTimes(repairer, entry, &times)) == 0)
        r = avi_lib_DateTimeToSec(dateTime, &seconds, &range);
    if (r != 0) return removal_fail(repairer->log, r, kRemovalFnIsLastMovieContent, __LINE__);
    *result = times.contentIdHigh == contentIdFirst && times.contentIdLow == contentIdSecond &&
                      times.creationTime == seconds && times.duration == duration
                  ? 1
                  : 0;
    return 0;
}

uint32_t avi_repair_IsFirstOfLastDate(CS_AviAcsr* owner, avi_EntryCache* cache, qmf_AviEntryId entry,
                                      uint8_t* result) {
    if (result == nullptr || cache == nullptr) return AVI_LIB_ERR_ARGUMENT;
    *result = 0;
    const qmf_AviEntryId folder = avi_cache_GetLastDateFolder(cache, kRemovalAvchdSlot);
    if (folder == 0) return 0;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetType12EntryCount(owner, folder, &count);
    if (r != 0) return r;
    if (count == 0) return AVI_ERR_UNEXPECTED;
    qmf_AviEntryId first = 0;
    if ((r = avi_sdk_GetType12EntryList(owner, folder, 0, 1, &first)) != 0) return r;
    *result = first == entry ? 1 : 0;
    return 0;
}

// ---- the removal ------------------------------------------------------------------------------

// The watched contents of the movie kinds (1 and 2) that are on the deletion list are kept
// in the slots.
uint32_t avi_repair_BeginRemove(avi_AVIndexRepairer* repairer, uint32_t contentType, const void* watched[2],
                                uint32_t* count) {
    if (count != nullptr) *count = 0;
    if (repairer == nullptr) return removal_fail(nullptr, AVI_ERR_NULL_HANDLE, kRemovalFnBegin, __LINE__);
    removal_call(repairer->log, kRemovalFnBegin);
    CS_AviLog* log = repairer->log;
    uint32_t r = avi_repair_CheckStateByKind(repairer, kRemovalFnBegin, contentType);
    if (r != 0) return removal_fail(log, r, kRemovalFnBegin, __LINE__);
    if (count == nullptr) return removal_fail(log, AVI_LIB_ERR_ARGUMENT, kRemovalFnBegin, __LINE__);
    if ((r = removal_open_original(repairer, 1)) != 0) {
        avi_repair_SetState(repairer, 0);
        return removal_fail(log, r, kRemovalFnBegin, __LINE__);
    }
    if ((contentType == 1 && repairer->state == 24) || (contentType == 0 && repairer->state == 37)) {
        if ((r = avi_sdk_TransitToConsistencyMode(repairer->owner)) != 0) return r;
        avi_repair_SetState(repairer, repairer->state + 1);
    } else if (contentType > 2) {
        avi_repair_SetState(repairer, 0);
    }
    uint8_t kind = 0;
    avi_repair_ConvContentType(contentType, &kind);
    uint32_t listed = 0;
    r = avi_sdk_BeginInconsistencyRegRemove(repairer->owner, kind, &listed);
    for (uint32_t slot = 0; r == 0 && slot < 2; ++slot) {
        repairer->watchedSlotFlag[slot] = 0;
        repairer->watchedSlotEntry[slot] = 0;
        const avi_WatchedContent* w = removal_watched(watched, slot);
        if (w == nullptr || (contentType != 1 && contentType != 2)) continue;
        uint8_t same = 0;
        if ((r = avi_repair_IsLastMovieFileName(repairer, w->name, w->checkFlag, &same)) != 0 || same == 0) continue;
        bool there = false;
        if ((r = removal_listed(repairer, w->entry, 0, listed, &there)) != 0 || !there) continue;
        uint8_t match = 0;
        r = avi_repair_IsLastMovieContent(repairer, w->entry, w->name, w->checkFlag, w->entry, 0, w->contentIdLow,
                                          w->contentIdHigh, w->creation, w->duration, &match);
        if (r == 0 && match != 0) repairer->watchedSlotEntry[slot] = w->entry;
    }
    if (r != 0) {
        avi_repair_SetState(repairer, 0);
        return removal_fail(log, r, kRemovalFnBegin, __LINE__);
    }
    repairer->removeListLength = listed;
    repairer->removeListPosition = 0;
    repairer->removalContentType = contentType;
    *count = listed;
    avi_repair_SetState(repairer, contentType == 2 ? 15 : contentType == 1 ? 28 : 41);
    return 0;
}

// A watched content about to go is marked found and stands in for by the one before it
// (the neighbour itself going in the same batch is passed over to its own predecessor).
uint32_t avi_repair_RunRemove(avi_AVIndexRepairer* repairer, uint32_t maximumCount, uint32_t* done) {
    if (done != nullptr) *done = 0;
    if (repairer == nullptr) return removal_fail(nullptr, AVI_ERR_NULL_HANDLE, kRemovalFnRun, __LINE__);
    removal_call(repairer->log, kRemovalFnRun);
    CS_AviLog* log = repairer->log;
    uint32_t r = avi_repair_CheckState(repairer, kRemovalFnRun);
    if (r != 0) return removal_fail(log, r, kRemovalFnRun, __LINE__);
    if (done == nullptr) return removal_fail(log, AVI_LIB_ERR_ARGUMENT, kRemovalFnRun, __LINE__);
    const uint32_t type = repairer->removalContentType;
    r = removal_open_original(repairer, 1);
    const uint32_t position = repairer->removeListPosition;
    const uint32_t remaining = repairer->removeListLength > position ? repairer->removeListLength - position : 0;
    const uint32_t span = maximumCount < remaining ? maximumCount : remaining;
    for (uint32_t slot = 0; r == 0 && slot < 2 && (type == 1 || type == 2); ++slot) {
        while (r == 0 && repairer->watchedSlotEntry[slot] != 0) {
            bool going = false;
            if ((r = removal_listed(repairer, repairer->watchedSlotEntry[slot], position, span, &going)) != 0 || !going)
                break;
            repairer->watchedSlotFlag[slot] = 1;
            qmf_AviEntryId before = 0;
            r = avi_repair_GetPrevEntry(repairer, repairer->watchedSlotEntry[slot], &before);
            repairer->watchedSlotEntry[slot] = before;
        }
    }
    uint32_t count = 0;
    if (r == 0) r = avi_sdk_RunInconsistencyRegRemove(repairer->owner, maximumCount, &count);
    if (r == 0 && type <= kRemovalAvchdSlot) {
        avi_EntryCache* cache = repairer->entryCache;
        uint32_t total = 0;
        if ((r = avi_repair_UpdateLastDateCache(repairer, type)) == 0 &&
            (r = avi_repair_CountCategoryContents(type, repairer->owner, cache, repairer->idBuffer, &total)) == 0)
            avi_cache_SetContentNum(cache, type, total);
        const qmf_AviEntryId playList = avi_cache_GetPlaylistFolder(cache, type);
        if (r == 0 && (type == 1 || type == 2) && playList != 0) {
            uint32_t items = 0;
            if ((r = avi_sdk_GetPlayListItemEntryCount(repairer->owner, playList, &items)) == 0)
                avi_cache_SetPlaylistContentNum(cache, type, items);
        }
    }
    if (r != 0) {
        avi_status_SetAviStatus(repairer->status, AVI_STATUS_NEED_RESTORE, AVI_RESTORE_ORIGINAL);
        avi_repair_SetState(repairer, 0);
        return removal_fail(log, r, kRemovalFnRun, __LINE__);
    }
    repairer->removeListPosition = position + count;
    *done = count;
    if (count > 0) avi_repair_SetModified(repairer);
    return 0;
}

uint32_t avi_repair_EndRemove(avi_AVIndexRepairer* repairer, uint32_t* contentType, void* reports[2]) {
    if (contentType != nullptr) *contentType = 0;
    if (repairer == nullptr) return removal_fail(nullptr, AVI_ERR_NULL_HANDLE, kRemovalFnEnd, __LINE__);
    removal_call(repairer->log, kRemovalFnEnd);
    CS_AviLog* log = repairer->log;
    uint32_t r = avi_repair_CheckState(repairer, kRemovalFnEnd);
    if (r != 0) return removal_fail(log, r, kRemovalFnEnd, __LINE__);
    if (contentType == nullptr) return removal_fail(log, AVI_LIB_ERR_ARGUMENT, kRemovalFnEnd, __LINE__);
    avi_RemovalReport* out[2] = {};
    for (uint32_t slot = 0; slot < 2; ++slot) {
        out[slot] = reports != nullptr ? static_cast<avi_RemovalReport*>(reports[slot]) : nullptr;
        if (out[slot] != nullptr) *out[slot] = avi_RemovalReport{};
    }
    r = removal_open_original(repairer, 0);
    if (r == 0) r = avi_sdk_EndInconsistencyRegRemove(repairer->owner);
    for (uint32_t slot = 0; r == 0 && slot < 2; ++slot) {
        if (repairer->watchedSlotFlag[slot] == 0 || out[slot] == nullptr) continue;
        avi_RemovalReport& report = *out[slot];
        report.found = 1;
        const qmf_AviEntryId entry = repairer->watchedSlotEntry[slot];
        if (entry == 0) continue;
        avi_RepairContentTimes times{};
        int16_t zone = 0;
        if ((r = avi_repair_GetContentTimes(repairer, entry, &times)) != 0) break;
        if ((r = avi_repair_GetEntryTimeZone(repairer, entry, &zone)) != 0) break;
        report.entry = entry;
        report.contentIdHigh = times.contentIdHigh;
        report.contentIdLow = times.contentIdLow;
        avi_lib_SecToDateTime(times.creationTime, zone, &report.creation);
        report.duration = times.duration;
    }
    if (r != 0) {
        avi_repair_SetState(repairer, 0);
        return removal_fail(log, r, kRemovalFnEnd, __LINE__);
    }
    *contentType = repairer->removalContentType;
    const uint32_t state = repairer->state;
    avi_repair_SetState(repairer, state == 15 ? 16 : state == 28 ? 29 : state == 41 ? 42 : 0);
    return 0;
}
