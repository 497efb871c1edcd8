// The editor's edits of the typed lists' items, the collection folders under the lists'
// keys: an item made (the lists' root and the type's key made when the cache has none),
// deleted, given its times (a dated type's item moved back into time order), its attribute
// and its text; a content moved between items, in each joined item at its place by creation
// time; and items split by date into new items, the newest members moving on. Every edit
// runs the frame of the group edits: no editor 4105, the gate (idle only), the original
// property file opened for writing, the edit's time; a success records the edit, a failure
// puts the index in doubt and breaks the editor (an item not in its list answered as 4114).
// A refused argument is 4119 and leaves the editor as it was.
#include <cstring>
#include <vector>

#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kItemsNew = 118,
    kItemsDelete = 119,
    kItemsSetTimes = 120,
    kItemsSetAttribute = 121,
    kItemsSetText = 122,
    kItemsMoveContent = 123,
    kItemsSplit = 124,
};
constexpr uint32_t kItemsBroken = 10;
constexpr uint32_t kItemsTypes = 9;
// Types 6 to 8 keep their items in time order.
constexpr uint32_t kItemsFirstDated = 6;
constexpr uint32_t kItemsRootSizeHint = 4;
constexpr uint32_t kItemsSizeHint = 37;
constexpr uint32_t kItemsDatedSizeHint = 4;
constexpr uint32_t kItemsWindow = 100;
// The text codes of selectors 1 and 2 (selector 0 writes code 0).
constexpr uint32_t kItemsTextCodes[3] = {0, 0x55C4, 0x2A0E};

// A failure after the gate: reported, the index to be restored from the original, the
// editor broken; a refused argument comes back as 4114.
uint32_t items_fail(avi_AVIndexEditor* editor, uint32_t function, uint32_t error, uint32_t line) {
    avi_edit_Fail(editor, function, error, line);
    if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
    avi_edit_SetState(editor, kItemsBroken);
    return error == AVI_ERR_RANGE ? AVI_ERR_INTERNAL : error;
}

// The frame's entry: the edit's time from the date-time (none: left for the caller to
// refuse), or the current time.
constexpr const avi_DateTime* kItemsNow = nullptr;
uint32_t items_enter(avi_AVIndexEditor* editor, uint32_t function, const avi_DateTime* dateTime, bool now,
                     uint32_t* seconds, int16_t* zone) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 1);
    avi_DateTime local{};
    if (r == 0 && now) {
        CS_AviDateTime current{};
        r = CS_AviTime::GetCurrentDateTime(&current);
        static_assert(sizeof current == sizeof local, "the two date-time records");
        std::memcpy(&local, &current, sizeof local);
        dateTime = &local;
    }
    if (r == 0 && dateTime != nullptr) r = avi_lib_LocalDateTimeToSec(dateTime, seconds);
    if (r == 0 && dateTime != nullptr) *zone = dateTime->td;
    return r != 0 ? items_fail(editor, function, r, __LINE__) : 0;
}

// A refused argument (a missing one, a type above 8, an unknown text selector or flag):
// 4119, the editor as it was.
uint32_t items_refuse(avi_AVIndexEditor* editor, uint32_t function, uint32_t line) {
    return avi_edit_Fail(editor, function, AVI_ERR_RANGE, line);
}

// The item must be one of the type's list: its parent the cached key of the type.
uint32_t items_check(avi_AVIndexEditor* editor, uint32_t listType, qmf_AviEntryId item) {
    if (listType >= kItemsTypes) return AVI_ERR_RANGE;
    uint8_t flag = 0;
    if (avi_edit_IsInTypedList(editor, item, listType, &flag) != 0) return AVI_ERR_INTERNAL;
    return flag != 0 ? 0 : AVI_ERR_RANGE;
}

// The type's key, made under the lists' root with the type's kind code when the cache has
// none; the root must be there (4119).
uint32_t items_key(avi_AVIndexEditor* editor, uint32_t listType, uint32_t time, int16_t zone, qmf_AviEntryId* key) {
    uint32_t r = avi_edit_GetListKeyByType(editor, listType, key);
    if (r != 0 || *key != 0) return r;
    avi_EntryCache* cache = editor->values.pEntryCache;
    const qmf_AviEntryId root = avi_cache_GetListRoot(cache);
    if (root == 0) return AVI_ERR_RANGE;
    uint32_t code = 0, hint = 0;
    CS_AviAcsr* owner = editor->head.owner;
    if ((r = avi_edit_GetListKindCode(editor, listType, &code, &hint)) == 0)
        r = avi_sdk_CreateCollectionFolder(owner, root, time, kQmfAviHoldsMemberFolders, zone, hint, key);
    if (r == 0) r = avi_sdk_SetFolderCategory(owner, *key, code);
    if (r == 0) r = avi_cache_SetListKey(cache, *key, listType);
    return r;
}

// A new item of the key at its time: appended for types 0 to 5, in time order for 6 to 8.
uint32_t items_make(avi_AVIndexEditor* editor, uint32_t listType, qmf_AviEntryId key, uint32_t time, int16_t zone,
                    uint32_t timeB, qmf_AviEntryId* item) {
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t r = 0;
    if (listType < kItemsFirstDated) {
        r = avi_sdk_CreateCollectionFolder(owner, key, time, kQmfAviHoldsMembers, zone, kItemsSizeHint, item);
    } else {
        uint32_t position = 0;
        r = avi_sdk_GetContentPositionB(owner, key, time, zone, &position);
        if (r == 0)
            r = avi_sdk_NewChildEntry(owner, key, position, time, kQmfAviHoldsMembers, zone, kItemsDatedSizeHint, item);
    }
    if (r == 0) r = avi_sdk_SetFolderModificationTime(owner, *item, timeB);
    if (r == 0) r = avi_cache_AddListItem(editor->values.pEntryCache, key, *item);
    return r;
}

// A content's creation time in local seconds (its zone's minutes added) and its key.
struct Member {
    qmf_AviEntryId content = 0;
    int64_t local = 0;
    uint64_t key = 0;
};
uint32_t items_member(avi_AVIndexEditor* editor, qmf_AviEntryId content, Member* member) {
    uint32_t creation = 0, high = 0, low = 0;
    int16_t zone = 0;
    uint32_t r = avi_sdk_GetContentCreationTime(editor->head.owner, content, &creation);
    if (r == 0) r = avi_edit_GetEntryTimeZone(editor, content, &zone);
    if (r == 0) r = avi_sdk_GetContentId(editor->head.owner, content, &high, &low);
    member->content = content;
    member->local = int64_t{creation} + int64_t{zone} * 60;
    member->key = uint64_t{high} << 32 | low;
    return r;
}

// Where a content of the local creation time goes among an item's members: behind every
// member of the same or an earlier local creation time.
uint32_t items_member_position(avi_AVIndexEditor* editor, qmf_AviEntryId item, int64_t local, uint32_t* position) {
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetCollectionItemEntryCount(editor->head.owner, item, &count);
    uint32_t lo = 0, hi = count;
    while (r == 0 && lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        qmf_AviEntryId at = 0;
        Member member;
        r = avi_sdk_GetCollectionItemEntryList(editor->head.owner, item, mid, 1, &at);
        if (r == 0) r = items_member(editor, at, &member);
        if (r == 0 && local >= member.local)
            lo = mid + 1;
        else
            hi = mid;
    }
    *position = lo;
    return r;
}

// A split list's members read back from its end in windows: the current one is the newest
// not yet moved.
struct SplitList {
    uint32_t type = 0;
    qmf_AviEntryId item = 0, key = 0;
    std::vector<qmf_AviEntryId> window;
    uint32_t windowStart = 0;  // the window's first member's index
    uint32_t at = 0;           // the current member's index in the window, from 1; 0 none left
    Member current;
};
uint32_t split_window(avi_AVIndexEditor* editor, SplitList* list, uint32_t end) {
    const uint32_t n = end < kItemsWindow ? end : kItemsWindow;
    list->windowStart = end - n;
    list->window.assign(n, 0);
    list->at = n;
    if (n == 0) return 0;
    uint32_t r = avi_sdk_GetCollectionItemEntryList(editor->head.owner, list->item, list->windowStart, n,
                                                    list->window.data());
    return r != 0 ? r : items_member(editor, list->window[n - 1], &list->current);
}
// One member back: the previous window when this one is done, none before the first.
uint32_t split_back(avi_AVIndexEditor* editor, SplitList* list) {
    if (list->at > 1) {
        --list->at;
        return items_member(editor, list->window[list->at - 1], &list->current);
    }
    if (list->windowStart == 0) {
        list->at = 0;
        return 0;
    }
    return split_window(editor, list, list->windowStart);
}

}  // namespace

uint32_t avi_edit_NewListItem(avi_AVIndexEditor* editor, uint32_t listType, const avi_DateTime* registration,
                              const avi_DateTime* dateTimeB, qmf_AviEntryId* item) {
    constexpr uint32_t fn = kItemsNew;
    if (item != nullptr) *item = 0;
    uint32_t time = 0, timeB = 0;
    int16_t zone = 0;
    uint32_t r = items_enter(editor, fn, registration, false, &time, &zone);
    if (r != 0) return r;
    if (registration == nullptr || dateTimeB == nullptr || item == nullptr || listType >= kItemsTypes)
        return items_refuse(editor, fn, __LINE__);
    if ((r = avi_lib_LocalDateTimeToSec(dateTimeB, &timeB)) != 0) return items_fail(editor, fn, r, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    qmf_AviEntryId root = avi_cache_GetListRoot(cache), indexRoot = 0, key = 0, made = 0;
    if (root == 0) {
        r = avi_sdk_GetRootEntry(owner, &indexRoot);
        if (r == 0)
            r = avi_sdk_CreateCollectionFolder(owner, indexRoot, time, kQmfAviHoldsMemberFolders, zone,
                                               kItemsRootSizeHint, &root);
        if (r == 0) r = avi_cache_SetListRoot(cache, root);
    }
    if (r == 0) r = items_key(editor, listType, time, zone, &key);
    if (r == 0) r = items_make(editor, listType, key, time, zone, timeB, &made);
    if (r != 0) return items_fail(editor, fn, r, __LINE__);
    *item = made;
    return avi_edit_SetModifyTime(editor, timeB, dateTimeB->td);
}

uint32_t avi_edit_DeleteListItem(avi_AVIndexEditor* editor, uint32_t listType, qmf_AviEntryId item) {
    constexpr uint32_t fn = kItemsDelete;
    uint32_t now = 0;
    int16_t zone = 0;
    uint32_t r = items_enter(editor, fn, kItemsNow, true, &now, &zone);
    if (r != 0) return r;
    if (listType >= kItemsTypes) return items_refuse(editor, fn, __LINE__);
    if ((r = items_check(editor, listType, item)) == 0) r = avi_edit_DeleteAttachedEntries(editor, item);
    if (r == 0) r = avi_sdk_DeleteCollectionFolder(editor->head.owner, item, now);
    if (r == 0) r = avi_cache_RemoveListItem(editor->values.pEntryCache, listType, item);
    if (r != 0) return items_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, now, zone);
}

uint32_t avi_edit_SetListItemTimes(avi_AVIndexEditor* editor, uint32_t listType, qmf_AviEntryId item,
                                   const avi_DateTime* registration, const avi_DateTime* dateTimeB) {
    constexpr uint32_t fn = kItemsSetTimes;
    uint32_t time = 0, timeB = 0;
    int16_t zone = 0;
    uint32_t r = items_enter(editor, fn, registration, false, &time, &zone);
    if (r != 0) return r;
    if (registration == nullptr || dateTimeB == nullptr || listType >= kItemsTypes)
        return items_refuse(editor, fn, __LINE__);
    if ((r = avi_lib_LocalDateTimeToSec(dateTimeB, &timeB)) != 0) return items_fail(editor, fn, r, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t stored = 0, storedB = 0;
    if ((r = items_check(editor, listType, item)) == 0) r = avi_sdk_GetFolderCreationTime(owner, item, &stored);
    if (r == 0 && stored != time) {
        if (listType < kItemsFirstDated) {
            r = avi_sdk_SetFolderCreationTime(owner, item, time);
        } else {
            // its place by the new time among the key's items as they are before the move
            qmf_AviEntryId key = 0;
            uint32_t position = 0;
            r = avi_edit_GetListKeyByType(editor, listType, &key);
            if (r == 0) r = avi_sdk_GetContentPositionB(owner, key, time, zone, &position);
            if (r == 0) r = avi_sdk_SetFolderCreationTime(owner, item, time);
            if (r == 0) r = avi_sdk_MoveEntry(owner, item, key, position, timeB);
        }
    }
    if (r == 0) r = avi_sdk_GetFolderModificationTime(owner, item, &storedB);
    if (r == 0 && storedB != timeB) r = avi_sdk_SetFolderModificationTime(owner, item, timeB);
    if (r != 0) return items_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, timeB, dateTimeB->td);
}

uint32_t avi_edit_SetListItemAttribute(avi_AVIndexEditor* editor, uint32_t listType, qmf_AviEntryId item,
                                       uint32_t attributeValue) {
    constexpr uint32_t fn = kItemsSetAttribute;
    uint32_t now = 0;
    int16_t zone = 0;
    uint32_t r = items_enter(editor, fn, kItemsNow, true, &now, &zone);
    if (r != 0) return r;
    if (listType >= kItemsTypes) return items_refuse(editor, fn, __LINE__);
    if ((r = items_check(editor, listType, item)) == 0)
        r = avi_sdk_SetEntryItem5(editor->head.owner, item, 0, attributeValue);
    if (r != 0) return items_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, now, zone);
}

uint32_t avi_edit_SetListItemText(avi_AVIndexEditor* editor, uint32_t listType, qmf_AviEntryId item,
                                  uint32_t selector, uint8_t flag, uint32_t length, const void* text) {
    constexpr uint32_t fn = kItemsSetText;
    uint32_t now = 0;
    int16_t zone = 0;
    uint32_t r = items_enter(editor, fn, kItemsNow, true, &now, &zone);
    if (r != 0) return r;
    if (listType >= kItemsTypes || selector >= 3 || flag > 1 || (text == nullptr && length != 0))
        return items_refuse(editor, fn, __LINE__);
    if ((r = items_check(editor, listType, item)) == 0)
        r = avi_sdk_SetEntryTag124(editor->head.owner, item, kItemsTextCodes[selector] << 16 | flag, length, text);
    if (r != 0) return items_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, now, zone);
}

uint32_t avi_edit_MoveContentBetweenListItems(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t leaveCount,
                                              const avi_ListItemRef* leave, uint32_t joinCount,
                                              const avi_ListItemRef* join, const avi_DateTime* dateTime) {
    constexpr uint32_t fn = kItemsMoveContent;
    uint32_t time = 0;
    int16_t zone = 0;
    uint32_t r = items_enter(editor, fn, dateTime, false, &time, &zone);
    if (r != 0) return r;
    if (dateTime == nullptr || (leaveCount > 0 && leave == nullptr) || (joinCount > 0 && join == nullptr))
        return items_refuse(editor, fn, __LINE__);
    for (uint32_t i = 0; i < leaveCount + joinCount; ++i)
        if ((i < leaveCount ? leave[i] : join[i - leaveCount]).listType >= kItemsTypes)
            return items_refuse(editor, fn, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t memberships = 0;
    if ((r = avi_sdk_GetCollectionFolderEntryCount(owner, content, &memberships)) == 0 && memberships < leaveCount)
        r = AVI_ERR_RANGE;
    for (uint32_t i = 0; r == 0 && i < leaveCount; ++i)
        if ((r = items_check(editor, leave[i].listType, leave[i].item)) == 0)
            r = avi_sdk_RemoveCollectionItemEntry(owner, leave[i].item, time, content);
    for (uint32_t i = 0; r == 0 && i < joinCount; ++i) {
        Member joining;
        uint32_t position = 0;
        r = items_member(editor, content, &joining);
        if (r == 0) r = items_check(editor, join[i].listType, join[i].item);
        if (r == 0) r = items_member_position(editor, join[i].item, joining.local, &position);
        if (r == 0) r = avi_sdk_InsertCollectionItemEntry(owner, join[i].item, position, time, content);
    }
    if (r != 0) return items_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, time, zone);
}

uint32_t avi_edit_SplitListItems(avi_AVIndexEditor* editor, uint32_t listCount, const avi_ListItemRef* lists,
                                 uint32_t rowCount, const uint32_t* cumulativeCounts, const avi_DateTime* rowDateTimes,
                                 const avi_DateTime* dateTime, qmf_AviEntryId* table) {
    constexpr uint32_t fn = kItemsSplit;
    uint32_t time = 0;
    int16_t zone = 0;
    uint32_t r = items_enter(editor, fn, dateTime, false, &time, &zone);
    if (r != 0) return r;
    // A refused argument, a type above 8 or a missing root or key: refused, the editor as it was.
    const auto refuse = [&](uint32_t line) { return items_refuse(editor, fn, line); };
    if (dateTime == nullptr || listCount == 0 || rowCount == 0 || lists == nullptr || table == nullptr ||
        rowDateTimes == nullptr || (rowCount > 1 && cumulativeCounts == nullptr))
        return refuse(__LINE__);
    std::memset(table, 0, size_t{rowCount} * listCount * sizeof table[0]);
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    std::vector<SplitList> split(listCount);
    uint64_t total = 0;
    for (uint32_t j = 0; j < listCount; ++j) {
        SplitList& list = split[j];
        list.type = lists[j].listType;
        list.item = lists[j].item;
        if (list.type >= kItemsTypes) return refuse(__LINE__);
        if (list.item != 0) {
            uint32_t count = 0;
            if ((r = avi_sdk_GetCollectionItemEntryCount(owner, list.item, &count)) != 0 ||
                (r = split_window(editor, &list, count)) != 0)
                return items_fail(editor, fn, r, __LINE__);
            total += count;
            if ((r = avi_edit_GetListKeyByType(editor, list.type, &list.key)) != 0)
                return items_fail(editor, fn, r, __LINE__);
            if (list.key == 0) return refuse(__LINE__);
        } else {
            if (avi_cache_GetListRoot(cache) == 0) return refuse(__LINE__);
            const avi_DateTime& last = rowDateTimes[rowCount - 1];
            uint32_t lastTime = 0;
            if ((r = avi_lib_LocalDateTimeToSec(&last, &lastTime)) == 0)
                r = items_key(editor, list.type, lastTime, last.td, &list.key);
            if (r != 0) return items_fail(editor, fn, r, __LINE__);
        }
    }
    for (uint32_t k = rowCount; k >= 2; --k) {
        const avi_DateTime& row = rowDateTimes[k - 1];
        uint32_t rowTime = 0;
        if ((r = avi_lib_LocalDateTimeToSec(&row, &rowTime)) != 0) return items_fail(editor, fn, r, __LINE__);
        qmf_AviEntryId* made = table + size_t{k - 1} * listCount;
        for (uint32_t j = 0; j < listCount; ++j)
            if ((r = items_make(editor, split[j].type, split[j].key, rowTime, row.td, time, &made[j])) != 0)
                return items_fail(editor, fn, r, __LINE__);
        // the newest members beyond the earlier rows' count move to the front of the row's items
        while (total > cumulativeCounts[k - 2]) {
            SplitList* newest = nullptr;
            uint32_t newestList = 0;
            for (uint32_t j = 0; j < listCount; ++j) {
                SplitList& list = split[j];
                if (list.at == 0) continue;
                if (newest == nullptr || list.current.local > newest->current.local ||
                    (list.current.local == newest->current.local && list.current.key > newest->current.key)) {
                    newest = &list;
                    newestList = j;
                }
            }
            if (newest == nullptr) break;  // fewer members than the counts say
            const qmf_AviEntryId member = newest->current.content;
            r = avi_sdk_InsertCollectionItemEntry(owner, made[newestList], 0, time, member);
            if (r == 0) r = avi_sdk_RemoveCollectionItemEntry(owner, newest->item, time, member);
            if (r == 0) r = split_back(editor, newest);
            if (r != 0) return items_fail(editor, fn, r, __LINE__);
            --total;
        }
    }
    for (uint32_t j = 0; j < listCount; ++j) {
        if (split[j].item != 0 && (r = avi_sdk_SetFolderModificationTime(owner, split[j].item, time)) != 0)
            return items_fail(editor, fn, r, __LINE__);
        table[j] = split[j].item;
    }
    return avi_edit_SetModifyTime(editor, time, zone);
}
