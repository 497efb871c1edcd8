// The repairer's deletion of whole AVCHD contents (a repair of kind 1): a number of them from
// the newest or the oldest end of the AVCHD date folders, in passes of at most 1024, with up
// to two contents the caller watches reported afterwards (the content now in a removed one's
// place, when it went from the newest end). A content record goes with every tie cut first:
// its link holder and linked entries, the play lists, collection folders and groups that
// hold it, its sub-entries and bookmarks, its pair; an entry that referred to it alone goes
// with it; a date folder left empty goes too.
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_repairer.h"

namespace {

enum : uint32_t {
    kDeleteFnContents = 50,
    kDeleteFnEntry = 45,
    kDeleteFnReferrers = 46,
    kDeleteFnGroups = 47,
    kDeleteFnPlayLists = 48,
    kDeleteFnSubEntries = 49,
    kDeleteFnOwnReferences = 74,
    kDeleteFnLinkHolder = 75,
    kDeleteFnLinked = 76,
    kDeleteFnCollections = 77,
    kDeleteFnBookmarks = 78,
};

constexpr uint32_t kDeleteAvchdSlot = 2;      // the entry cache's slot of the AVCHD contents
constexpr uint32_t kDeleteAvchdCategory = 3;  // the AVCHD category folder's category
constexpr uint32_t kDeleteBatch = 1024;
constexpr uint32_t kDeleteParamItem = 12;
// Words of the check-mode size record: the minimum blocks of a referring entry, of a
// collection folder's parent and of a collection folder.
constexpr uint32_t kDeleteTrimReferrer = 39;
constexpr uint32_t kDeleteTrimCollectionParent = 41;
constexpr uint32_t kDeleteTrimCollection = 43;

void delete_call(CS_AviLog* log, uint32_t function) {
    if (log != nullptr) log->LogFuncCall(kAviRepairModule, function);
}

uint32_t delete_fail(CS_AviLog* log, uint32_t code, uint32_t function, uint32_t line) {
    return avi_lib_LogError(log, kAviRepairModule, code, function, line);
}

// An entry's blocks trimmed to a word of the check-mode size record (0: left as they are).
uint32_t delete_trim(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t word) {
    const CS_AviSizeSpec* spec = CS_AviSetDef::GetSizeSpecForCheck();
    const uint32_t minimum = spec != nullptr ? spec->words[word] : 0;
    return minimum == 0 ? 0 : avi_sdk_TrimEntryBlocks(owner, entry, minimum);
}

// A count read again after each removal must have dropped, or the loop would not end.
uint32_t delete_dropped(uint32_t before, uint32_t after) { return after < before ? 0 : AVI_ERR_UNEXPECTED; }

// The ties of an entry that goes, in their order (75, 76, 48, 77, 47, 49, 78).
uint32_t delete_ties(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry, uint32_t seconds) {
    uint32_t r = avi_repair_DetachFromLinkHolder(repairer, entry);
    if (r == 0) r = avi_repair_DetachLinkedEntries(repairer, entry);
    if (r == 0) r = avi_repair_RemoveFromPlayLists(repairer, entry, seconds);
    if (r == 0) r = avi_repair_RemoveFromCollections(repairer, entry, seconds);
    if (r == 0) r = avi_repair_RemoveFromGroups(repairer, entry, seconds);
    if (r == 0) r = avi_repair_DeleteSubEntries(repairer, entry);
    if (r == 0) r = avi_repair_DeleteBookmarks(repairer, entry);
    return r;
}

// The entries that refer to the content lose their reference; one that referred to nothing
// else goes with it.
uint32_t delete_referrers(avi_AVIndexRepairer* repairer, qmf_AviEntryId content, uint32_t seconds) {
    delete_call(repairer->log, kDeleteFnReferrers);
    CS_AviAcsr* owner = repairer->owner;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetReferenceSrcEntryCount(owner, content, &count);
    // Each removed reference leaves the list: the first is the next one each time.
    for (uint32_t i = 0; r == 0 && i < count; ++i) {
        qmf_AviEntryId referrer = 0;
        uint32_t others = 0;
        if ((r = avi_sdk_GetReferenceSrcEntryList(owner, content, 0, 1, &referrer)) != 0) break;
        if ((r = avi_sdk_RemoveReference(owner, referrer, content)) != 0) break;
        if ((r = avi_sdk_GetReferenceDstEntryCount(owner, referrer, &others)) != 0) break;
        if (others != 0) {
            r = delete_trim(owner, referrer, kDeleteTrimReferrer);
        } else if ((r = delete_ties(repairer, referrer, seconds)) == 0) {
            r = avi_sdk_DeleteType11Entry(owner, referrer, seconds);
        }
    }
    return r;
}

// The content's own references gone, the content deleted and counted out; its date folder
// with it when it held nothing else.
uint32_t delete_own(avi_AVIndexRepairer* repairer, qmf_AviEntryId content, qmf_AviEntryId folder,
                    uint32_t seconds) {
    delete_call(repairer->log, kDeleteFnOwnReferences);
    CS_AviAcsr* owner = repairer->owner;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetReferenceDstEntryCount(owner, content, &count);
    while (r == 0 && count > 0) {
        qmf_AviEntryId target = 0;
        const uint32_t before = count;
        if ((r = avi_sdk_GetReferenceDstEntryList(owner, content, 0, 1, &target)) != 0) break;
        if ((r = avi_sdk_RemoveReference(owner, content, target)) != 0) break;
        if ((r = avi_sdk_GetReferenceDstEntryCount(owner, content, &count)) == 0) r = delete_dropped(before, count);
    }
    if (r == 0) r = avi_sdk_DeleteType12Entry(owner, content, seconds);
    if (r != 0) return r;
    avi_cache_DecContentNum(repairer->entryCache, kDeleteAvchdSlot);
    uint32_t left = 0;
    if ((r = avi_sdk_GetType12EntryCount(owner, folder, &left)) != 0 || left != 0) return r;
    if ((r = avi_repair_DeleteSubEntries(repairer, folder)) != 0) return r;
    if ((r = avi_sdk_DeleteFolderEntry(owner, folder, seconds)) != 0) return r;
    avi_cache_DecDateNum(repairer->entryCache, kDeleteAvchdSlot);
    return 0;
}

// The items of a lane of date folders in the walk's order: from the newest end backwards or
// from the oldest end forwards, one item a step.
struct DeleteWalk {
    CS_AviAcsr* owner;
    qmf_AviEntryId category;
    bool newestFirst;
    uint32_t folders;
    uint32_t folderStep;  // folders passed
    qmf_AviEntryId folder;
    uint32_t items;
    uint32_t itemStep;  // items of the folder passed
};

uint32_t delete_walk_start(DeleteWalk* walk) {
    walk->folderStep = 0;
    walk->folder = 0;
    walk->items = walk->itemStep = 0;
    return walk->category == 0 ? 0 : avi_sdk_GetFolderEntryCount(walk->owner, walk->category, &walk->folders);
}

// The next item (0 past the last).
uint32_t delete_walk_next(DeleteWalk* walk, qmf_AviEntryId* item, qmf_AviEntryId* itsFolder) {
    *item = 0;
    uint32_t r = 0;
    while (walk->category != 0 && walk->itemStep >= walk->items) {
        if (walk->folderStep >= walk->folders) return 0;
        const uint32_t f = walk->newestFirst ? walk->folders - 1 - walk->folderStep : walk->folderStep;
        ++walk->folderStep;
        if ((r = avi_sdk_GetFolderEntryList(walk->owner, walk->category, f, 1, &walk->folder)) != 0) return r;
        if ((r = avi_sdk_GetType12EntryCount(walk->owner, walk->folder, &walk->items)) != 0) return r;
        walk->itemStep = 0;
    }
    if (walk->category == 0) return 0;
    const uint32_t i = walk->newestFirst ? walk->items - 1 - walk->itemStep : walk->itemStep;
    ++walk->itemStep;
    if (itsFolder != nullptr) *itsFolder = walk->folder;
    return avi_sdk_GetType12EntryList(walk->owner, walk->folder, i, 1, item);
}

// The AVCHD category folder under the root's one folder.
uint32_t delete_category(avi_AVIndexRepairer* repairer, qmf_AviEntryId* category) {
    CS_AviAcsr* owner = repairer->owner;
    *category = 0;
    qmf_AviEntryId root = 0, top = 0;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetRootEntry(owner, &root);
    if (r != 0) return r;
    if (root != 1) return delete_fail(repairer->log, AVI_ERR_NOT_ONE, kDeleteFnContents, __LINE__);
    if ((r = avi_sdk_GetFolderEntryCount(owner, root, &count)) != 0) return r;
    if (count != 1) return delete_fail(repairer->log, AVI_ERR_UNEXPECTED, kDeleteFnContents, __LINE__);
    if ((r = avi_sdk_GetFolderEntryList(owner, root, 0, 1, &top)) != 0) return r;
    if ((r = avi_sdk_GetFolderEntryCount(owner, top, &count)) != 0) return r;
    for (uint32_t i = 0; i < count; ++i) {
        qmf_AviEntryId folder = 0;
        uint32_t value = 0;
        if ((r = avi_sdk_GetFolderEntryList(owner, top, i, 1, &folder)) != 0) return r;
        if ((r = avi_sdk_GetFolderCategory(owner, folder, &value)) != 0) return r;
        if (value == kDeleteAvchdCategory) {
            *category = folder;
            return 0;
        }
    }
    return 0;
}

const avi_WatchedContent* delete_watched(const void* const* watched, uint32_t slot) {
    return watched != nullptr ? static_cast<const avi_WatchedContent*>(watched[slot]) : nullptr;
}

}  // namespace

uint32_t avi_repair_DetachFromLinkHolder(avi_AVIndexRepairer* repairer, qmf_AviEntryId content) {
    delete_call(repairer->log, kDeleteFnLinkHolder);
    qmf_AviEntryId holder = 0;
    uint32_t r = avi_sdk_GetLinkHolderEntry(repairer->owner, content, &holder);
    if (r == 0 && holder != 0) r = avi_sdk_DetachLinkedEntry(repairer->owner, holder, content);
    return r;
}

uint32_t avi_repair_DetachLinkedEntries(avi_AVIndexRepairer* repairer, qmf_AviEntryId content) {
    delete_call(repairer->log, kDeleteFnLinked);
    CS_AviAcsr* owner = repairer->owner;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetLinkedEntryCount(owner, content, &count);
    while (r == 0 && count > 0) {
        qmf_AviEntryId first = 0;
        const uint32_t before = count;
        if ((r = avi_sdk_GetLinkedEntryList(owner, content, 0, 1, &first)) != 0) break;
        if ((r = avi_sdk_DetachLinkedEntry(owner, content, first)) != 0) break;
        if ((r = avi_sdk_GetLinkedEntryCount(owner, content, &count)) == 0) r = delete_dropped(before, count);
    }
    return r;
}

// The AVCHD play list's item count follows in the entry cache.
uint32_t avi_repair_RemoveFromPlayLists(avi_AVIndexRepairer* repairer, qmf_AviEntryId content, uint32_t seconds) {
    delete_call(repairer->log, kDeleteFnPlayLists);
    CS_AviAcsr* owner = repairer->owner;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetPlayListFolderEntryCount(owner, content, &count);
    while (r == 0 && count > 0) {
        qmf_AviEntryId list = 0;
        const uint32_t before = count;
        if ((r = avi_sdk_GetPlayListFolderEntryList(owner, content, 0, 1, &list)) != 0) break;
        if ((r = avi_sdk_RemovePlayListItemEntry(owner, list, seconds, content)) != 0) break;
        if (list == avi_cache_GetPlaylistFolder(repairer->entryCache, kDeleteAvchdSlot)) {
            uint32_t items = 0;
            if ((r = avi_sdk_GetPlayListItemEntryCount(owner, list, &items)) != 0) break;
            avi_cache_SetPlaylistContentNum(repairer->entryCache, kDeleteAvchdSlot, items);
        }
        if ((r = avi_sdk_GetPlayListFolderEntryCount(owner, content, &count)) == 0) r = delete_dropped(before, count);
    }
    return r;
}

// A group left without members is deleted.
uint32_t avi_repair_RemoveFromGroups(avi_AVIndexRepairer* repairer, qmf_AviEntryId content, uint32_t seconds) {
    delete_call(repairer->log, kDeleteFnGroups);
    CS_AviAcsr* owner = repairer->owner;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetMemberGroupCount(owner, content, &count);
    while (r == 0 && count > 0) {
        qmf_AviEntryId group = 0;
        uint32_t members = 0;
        const uint32_t before = count;
        if ((r = avi_sdk_GetMemberGroupList(owner, content, 0, 1, &group)) != 0) break;
        if ((r = avi_sdk_RemoveGroupMember(owner, group, seconds, content)) != 0) break;
        if ((r = avi_sdk_GetGroupMemberCount(owner, group, &members)) != 0) break;
        if (members == 0 && (r = avi_sdk_DeleteGroupEntry(owner, group)) != 0) break;
        if ((r = avi_sdk_GetMemberGroupCount(owner, content, &count)) == 0) r = delete_dropped(before, count);
    }
    return r;
}

// A collection folder that keeps items is trimmed; one left empty is deleted with its
// sub-entries and its parent trimmed.
uint32_t avi_repair_RemoveFromCollections(avi_AVIndexRepairer* repairer, qmf_AviEntryId content,
                                          uint32_t localSeconds) {
    delete_call(repairer->log, kDeleteFnCollections);
    CS_AviAcsr* owner = repairer->owner;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetCollectionFolderEntryCount(owner, content, &count);
    while (r == 0 && count > 0) {
        qmf_AviEntryId folder = 0, parent = 0;
        uint32_t items = 0;
        const uint32_t before = count;
        if ((r = avi_sdk_GetCollectionFolderEntryList(owner, content, 0, 1, &folder)) != 0) break;
        if ((r = avi_sdk_RemoveCollectionItemEntry(owner, folder, localSeconds, content)) != 0) break;
        if ((r = avi_sdk_GetCollectionItemEntryCount(owner, folder, &items)) != 0) break;
        if (items != 0) {
            r = delete_trim(owner, folder, kDeleteTrimCollection);
        } else if ((r = avi_sdk_GetParentEntry(owner, folder, &parent)) == 0 &&
                   (r = avi_repair_DeleteSubEntries(repairer, folder)) == 0 &&
                   (r = avi_sdk_DeleteCollectionFolder(owner, folder, localSeconds)) == 0 && parent != 0) {
            r = delete_trim(owner, parent, kDeleteTrimCollectionParent);
        }
        if (r != 0) break;
        if ((r = avi_sdk_GetCollectionFolderEntryCount(owner, content, &count)) == 0) r = delete_dropped(before, count);
    }
    return r;
}

// The last first.
uint32_t avi_repair_DeleteSubEntries(avi_AVIndexRepairer* repairer, qmf_AviEntryId entry) {
    delete_call(repairer->log, kDeleteFnSubEntries);
    CS_AviAcsr* owner = repairer->owner;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetSubEntryCount(owner, entry, &count);
    while (r == 0 && count > 0) {
        qmf_AviEntryId sub = 0;
        const uint32_t before = count;
        if ((r = avi_sdk_GetSubEntryList(owner, entry, count - 1, 1, &sub)) != 0) break;
        if ((r = avi_sdk_DeleteSubEntry(owner, sub)) != 0) break;
        if ((r = avi_sdk_GetSubEntryCount(owner, entry, &count)) == 0) r = delete_dropped(before, count);
    }
    return r;
}

uint32_t avi_repair_DeleteBookmarks(avi_AVIndexRepairer* repairer, qmf_AviEntryId content) {
    delete_call(repairer->log, kDeleteFnBookmarks);
    CS_AviAcsr* owner = repairer->owner;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetBookmarkCount(owner, content, &count);
    while (r == 0 && count > 0) {
        qmf_AviEntryId mark = 0;
        const uint32_t before = count;
        if ((r = avi_sdk_GetBookmarkList(owner, content, count - 1, 1, &mark)) != 0) break;
        if ((r = avi_sdk_DeleteBookmarkEntry(owner, mark)) != 0) break;
        if ((r = avi_sdk_GetBookmarkCount(owner, content, &count)) == 0) r = delete_dropped(before, count);
    }
    return r;
}

uint32_t avi_repair_DeleteContentEntry(avi_AVIndexRepairer* repairer, qmf_AviEntryId content,
                                       uint32_t localSeconds) {
    if (repairer == nullptr) return delete_fail(nullptr, AVI_ERR_NULL_HANDLE, kDeleteFnEntry, __LINE__);
    delete_call(repairer->log, kDeleteFnEntry);
    CS_AviAcsr* owner = repairer->owner;
    avi_EntryCache* cache = repairer->entryCache;
    qmf_AviEntryId folder = 0, category = 0;
    uint32_t r = avi_sdk_GetParentEntry(owner, content, &folder);
    if (r != 0) return r;
    if (folder == 0 || (r = avi_sdk_GetParentEntry(owner, folder, &category)) != 0 || category == 0) {
        if (r != 0) return r;
        const bool noFolder = folder == 0;
        CS_AviMon::PrintError(noFolder ? "NoParentEntry" : "NoCategoryEntry", noFolder ? content : folder);
        if (repairer->log != nullptr) repairer->log->LogParam(kAviRepairModule, kDeleteParamItem, noFolder ? folder : category);
        return delete_fail(repairer->log, AVI_ERR_UNEXPECTED, kDeleteFnEntry, __LINE__);
    }
    if ((r = delete_ties(repairer, content, localSeconds)) != 0) return r;
    const bool cachedLast = avi_cache_GetLastContent(cache, kDeleteAvchdSlot) == content;
    uint8_t firstOfLast = 0;
    if ((r = avi_repair_IsFirstOfLastDate(owner, cache, content, &firstOfLast)) != 0) return r;
    if ((r = avi_sdk_DetachPairedEntry(owner, content, 1)) != 0) return r;
    if ((r = delete_referrers(repairer, content, localSeconds)) != 0) return r;
    if ((r = delete_own(repairer, content, folder, localSeconds)) != 0) return r;
    if (cachedLast || firstOfLast != 0) r = avi_repair_UpdateLastDateCache(repairer, kDeleteAvchdSlot);
    return r;
}

uint32_t avi_repair_DeleteContents(avi_AVIndexRepairer* repairer, uint8_t newestFirst, uint32_t number,
                                   const avi_DateTime* localDateTime, const void* watched[2], uint32_t* deleted,
                                   void* reports[2]) {
    constexpr uint32_t fn = kDeleteFnContents;
    if (deleted != nullptr) *deleted = 0;
    if (repairer == nullptr) return delete_fail(nullptr, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    delete_call(repairer->log, fn);
    CS_AviLog* log = repairer->log;
    uint32_t r = avi_repair_CheckState(repairer, fn);
    if (r != 0) return delete_fail(log, r, fn, __LINE__);
    if (localDateTime == nullptr || deleted == nullptr) return delete_fail(log, AVI_LIB_ERR_ARGUMENT, fn, __LINE__);
    avi_RemovalReport* out[2] = {};
    for (uint32_t slot = 0; slot < 2; ++slot) {
        out[slot] = reports != nullptr ? static_cast<avi_RemovalReport*>(reports[slot]) : nullptr;
        if (out[slot] != nullptr) *out[slot] = avi_RemovalReport{};
    }
    auto broken = [&](uint32_t code, uint32_t line) {
        avi_status_SetAviStatus(repairer->status, AVI_STATUS_NEED_RESTORE, AVI_RESTORE_ORIGINAL);
        return delete_fail(log, code, fn, line);
    };
    if (repairer->state == 2) {
        if ((r = avi_repair_OpenIndexByFileState(repairer, 0)) != 0) return broken(r, __LINE__);
        avi_repair_SetState(repairer, 3);
    }
    CS_AviAcsr* owner = repairer->owner;
    uint32_t seconds = 0;
    qmf_AviEntryId category = 0;
    r = avi_man_SetOrigPropFileOpen(owner, repairer->fileManager, 1);
    if (r == 0) r = avi_lib_LocalDateTimeToSec(localDateTime, &seconds);
    if (r == 0) r = delete_category(repairer, &category);
    if (r != 0) return broken(r, __LINE__);
    bool found[2] = {false, false};
    qmf_AviEntryId replacement[2] = {0, 0};
    uint32_t done = 0;
    while (done < number) {
        DeleteWalk walk{owner, category, newestFirst != 0, 0, 0, 0, 0, 0};
        if ((r = delete_walk_start(&walk)) != 0) return broken(r, __LINE__);
        if (walk.folders == 0) break;
        const uint32_t left = number - done;
        const uint32_t want = left < kDeleteBatch ? left : kDeleteBatch;
        uint32_t* batch = repairer->idBuffer;
        uint32_t taken = 0;
        while (taken < want) {
            qmf_AviEntryId item = 0;
            if ((r = delete_walk_next(&walk, &item, nullptr)) != 0) return broken(r, __LINE__);
            if (item == 0) break;
            batch[taken++] = item;
            for (uint32_t slot = 0; slot < 2; ++slot) {
                const avi_WatchedContent* w = delete_watched(watched, slot);
                if (found[slot] || w == nullptr) continue;
                uint8_t match = 0;
                if ((r = avi_repair_IsLastMovieContent(repairer, item, w->name, w->checkFlag, w->entry, 0,
                                                       w->contentIdLow, w->contentIdHigh, w->creation, w->duration,
                                                       &match)) != 0)
                    return broken(r, __LINE__);
                if (match != 0) found[slot] = true;
            }
        }
        if (taken == 0) return broken(AVI_ERR_INTERNAL, __LINE__);
        // The content in front of the batch takes a watched one's place from the newest end,
        // also for a slot whose stand-in of an earlier pass goes in this one.
        qmf_AviEntryId before = 0;
        if (walk.newestFirst && (r = delete_walk_next(&walk, &before, nullptr)) != 0) return broken(r, __LINE__);
        for (uint32_t slot = 0; slot < 2; ++slot) {
            if (!found[slot]) continue;
            bool inBatch = replacement[slot] == 0;
            for (uint32_t i = 0; !inBatch && i < taken; ++i) inBatch = batch[i] == replacement[slot];
            if (inBatch) replacement[slot] = walk.newestFirst ? before : 0;
        }
        if ((r = avi_man_SetOrigPropFileOpen(owner, repairer->fileManager, 1)) != 0) return broken(r, __LINE__);
        for (uint32_t k = 0; k < taken; ++k) {
            const uint32_t i = walk.newestFirst ? taken - 1 - k : k;
            if ((r = avi_repair_DeleteContentEntry(repairer, batch[i], seconds)) != 0) return broken(r, __LINE__);
            ++done;
            *deleted = done;
        }
    }
    for (uint32_t slot = 0; slot < 2; ++slot) {
        if (out[slot] == nullptr || !found[slot]) continue;
        avi_RemovalReport& report = *out[slot];
        report.found = 1;
        const qmf_AviEntryId entry = replacement[slot];
        if (entry == 0) continue;
        avi_RepairContentTimes times{};
        int16_t zone = 0;
        if ((r = avi_repair_GetContentTimes(repairer, entry, &times)) != 0 ||
            (r = avi_repair_GetEntryTimeZone(repairer, entry, &zone)) != 0)
            return broken(r, __LINE__);
        report.entry = entry;
        report.contentIdHigh = times.contentIdHigh;
        report.contentIdLow = times.contentIdLow;
        avi_lib_SecToDateTime(times.creationTime, zone, &report.creation);
        report.duration = times.duration;
    }
    if (done > 0) avi_repair_SetModificationTime(repairer, seconds, localDateTime->td);
    return 0;
}
