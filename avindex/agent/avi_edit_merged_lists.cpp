// The editor's read-only queries over the index's time-ordered merge of the typed lists 6, 8
// and 7 the accessor calls one to one: the merge walked from the caller's three positions
// (its first record, its records from a number on, the entries of the records whose members
// pass the group filter), the filter over the caller's own records, the record of a date
// whose entry of one list is the one given, and a typed list's entry of a date with a value.
// A merged record is four words: the time and the three lists' entries (0 where a list gave
// none in that step); its entry is the first of them that is not 0. Each runs the readers'
// frame: no editor 4105, the trace, the state gate, the original property file opened for
// reading.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kMergedListEntryByDate = 278,
    kMergedByDate = 279,
    kMergedFiltered = 280,
    kMergedFilterRecords = 281,
    kMergedList = 282,
    kMergedFirst = 283,
};
// The merge's lanes: the typed lists 6, 8 and 7 (the folders of codes 32, 33 and 34).
constexpr uint32_t kMergedLaneLists[3] = {6, 8, 7};
constexpr uint32_t kMergedTypes = 9;
constexpr uint32_t kMergedDay = 86400;
constexpr uint32_t kMergedBatch = 64;

struct MergedRecord {
    uint32_t time;
    qmf_AviEntryId entry[3];
};
static_assert(sizeof(MergedRecord) == 16, "four words a record");

uint32_t merged_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
    return r != 0 ? avi_edit_Fail(editor, function, r, __LINE__) : 0;
}

uint32_t merged_done(avi_AVIndexEditor* editor, uint32_t function, uint32_t r, uint32_t line) {
    return r != 0 ? avi_edit_Fail(editor, function, r, line) : 0;
}

// The lane of a list number, 3 for a list of none.
uint32_t merged_lane(uint32_t listNumber) {
    for (uint32_t k = 0; k < 3; ++k)
        if (kMergedLaneLists[k] == listNumber) return k;
    return 3;
}

// The merge over the cached keys under the root and the lists' root, each lane from its
// position (none given: from the first item).
uint32_t merged_state(avi_AVIndexEditor* editor, const uint32_t* positions, qmf_AviMergeState* state) {
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    *state = qmf_AviMergeState{};
    uint32_t r = avi_sdk_GetRootEntry(owner, &state->root);
    state->base = avi_cache_GetListRoot(cache);
    for (uint32_t k = 0; r == 0 && k < 3; ++k) {
        qmf_AviMergeCursor& cursor = state->cursor[k];
        cursor.list = avi_cache_GetListKey(cache, kMergedLaneLists[k]);
        cursor.position = positions != nullptr ? positions[k] : 0;
        if (cursor.list != 0) r = avi_sdk_GetCollectionFolderCount(owner, cursor.list, &cursor.count);
    }
    return r;
}

uint32_t merged_step(avi_AVIndexEditor* editor, qmf_AviMergeState* state, MergedRecord* record, bool* found) {
    qmf_AviMergeStep step{};
    uint32_t more = 0;
    const uint32_t r = avi_sdk_MergeNext(editor->head.owner, state, &step, &more);
    *found = r == 0 && more != 0;
    *record = MergedRecord{step.time, {step.entry[0], step.entry[1], step.entry[2]}};
    return r;
}

qmf_AviEntryId merged_entry(const MergedRecord& record) {
    for (qmf_AviEntryId e : record.entry)
        if (e != 0) return e;
    return 0;
}

// A record passes the group filter when a member of one of its entries does.
uint32_t merged_passes(avi_AVIndexEditor* editor, const MergedRecord& record, const void* slots, uint32_t slotCount,
                       uint8_t keyFlag, bool* passes) {
    *passes = slotCount == 0 && keyFlag == 0;
    CS_AviAcsr* owner = editor->head.owner;
    for (uint32_t k = 0; k < 3 && !*passes; ++k) {
        if (record.entry[k] == 0) continue;
        uint32_t members = 0;
        uint32_t r = avi_sdk_GetCollectionItemEntryCount(owner, record.entry[k], &members);
        qmf_AviEntryId batch[kMergedBatch];
        for (uint32_t start = 0; r == 0 && start < members && !*passes; start += kMergedBatch) {
            const uint32_t n = members - start < kMergedBatch ? members - start : kMergedBatch;
            r = avi_sdk_GetCollectionItemEntryList(owner, record.entry[k], start, n, batch);
            for (uint32_t i = 0; r == 0 && i < n && !*passes; ++i) {
                uint8_t match = 0;
                r = avi_edit_MatchGroupFilter(editor, batch[i], slots, slotCount, keyFlag, &match);
                *passes = match != 0;
            }
        }
        if (r != 0) return r;
    }
    return 0;
}

// An entry's registration day in its own zone.
uint32_t merged_day(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t* day) {
    uint32_t registered = 0, local = 0;
    int16_t zone = 0;
    uint32_t r = avi_sdk_GetFolderCreationTime(editor->head.owner, entry, &registered);
    if (r == 0) r = avi_edit_GetEntryTimeZone(editor, entry, &zone);
    if (r != 0) return r;
    avi_DateTime ignored{};
    avi_lib_UtcSecToLocalDateTime(registered, zone, editor->values.defaultTzOffset, &ignored, &local);
    *day = local / kMergedDay;
    return 0;
}

// The position (from 0) of the first item of the key registered on the day or later: the
// items keep registration-time order.
uint32_t merged_day_start(avi_AVIndexEditor* editor, qmf_AviEntryId key, uint32_t count, uint32_t day,
                          uint32_t* position) {
    *position = count;
    for (uint32_t i = 0; i < count; ++i) {
        qmf_AviEntryId item = 0;
        uint32_t itemDay = 0;
        uint32_t r = avi_sdk_GetCollectionFolderList(editor->head.owner, key, i, 1, &item);
        if (r == 0) r = merged_day(editor, item, &itemDay);
        if (r != 0) return r;
        if (itemDay >= day) {
            *position = i;
            return 0;
        }
    }
    return 0;
}

}  // namespace

uint32_t avi_edit_GetMergedFirst(avi_AVIndexEditor* editor, const void* threeListValues, void* firstMergedRecord,
                                 uint8_t* moreFlag) {
    constexpr uint32_t fn = kMergedFirst;
    uint32_t r = merged_enter(editor, fn);
    if (r != 0) return r;
    if (threeListValues == nullptr || firstMergedRecord == nullptr || moreFlag == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *moreFlag = 0;
    std::memset(firstMergedRecord, 0, sizeof(MergedRecord));
    qmf_AviMergeState state{};
    MergedRecord record{};
    bool found = false;
    r = merged_state(editor, static_cast<const uint32_t*>(threeListValues), &state);
    if (r == 0) r = merged_step(editor, &state, &record, &found);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    std::memcpy(firstMergedRecord, &record, sizeof record);
    *moreFlag = found ? 1 : 0;
    return 0;
}

uint32_t avi_edit_ListMerged(avi_AVIndexEditor* editor, uint32_t position, void* recordArray, uint32_t count,
                             uint32_t* recordCount, uint8_t* moreFlag) {
    constexpr uint32_t fn = kMergedList;
    uint32_t r = merged_enter(editor, fn);
    if (r != 0) return r;
    if (recordCount == nullptr || moreFlag == nullptr || (count != 0 && recordArray == nullptr))
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *recordCount = 0;
    *moreFlag = 0;
    auto* out = static_cast<MergedRecord*>(recordArray);
    qmf_AviMergeState state{};
    MergedRecord record{};
    bool found = false;
    if ((r = merged_state(editor, nullptr, &state)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    for (uint32_t number = 0;; ++number) {
        if ((r = merged_step(editor, &state, &record, &found)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
        if (!found) return 0;
        if (number < position) continue;
        if (*recordCount == count) {
            *moreFlag = 1;  // a record past the ones handed out
            return 0;
        }
        out[(*recordCount)++] = record;
    }
}

uint32_t avi_edit_ListMergedFiltered(avi_AVIndexEditor* editor, const void* slotNumberList, uint32_t listLength,
                                     uint8_t keyContentFlag, const void* threeListValues, uint32_t capacity,
                                     uint32_t* count, uint32_t* entries) {
    constexpr uint32_t fn = kMergedFiltered;
    uint32_t r = merged_enter(editor, fn);
    if (r != 0) return r;
    if (count == nullptr || (capacity != 0 && entries == nullptr) || (listLength != 0 && slotNumberList == nullptr))
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *count = 0;
    avi_cache_ClearWorkList(editor->values.pEntryCache);
    qmf_AviMergeState state{};
    MergedRecord record{};
    bool found = false;
    if ((r = merged_state(editor, static_cast<const uint32_t*>(threeListValues), &state)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    while (*count < capacity) {
        bool passes = false;
        if ((r = merged_step(editor, &state, &record, &found)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
        if (!found) break;
        if ((r = merged_passes(editor, record, slotNumberList, listLength, keyContentFlag, &passes)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        if (passes) entries[(*count)++] = merged_entry(record);
    }
    return 0;
}

// The start record is one of the caller's records (none: the first).
uint32_t avi_edit_FilterRecords(avi_AVIndexEditor* editor, const void* slotNumberList, uint32_t listLength,
                                uint8_t keyContentFlag, const void* recordsOfFour, uint32_t recordCount,
                                const void* startRecord, uint32_t capacity, uint32_t* count, uint32_t* entries) {
    constexpr uint32_t fn = kMergedFilterRecords;
    uint32_t r = merged_enter(editor, fn);
    if (r != 0) return r;
    if (count == nullptr || (capacity != 0 && entries == nullptr) || (listLength != 0 && slotNumberList == nullptr) ||
        (recordCount != 0 && recordsOfFour == nullptr))
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *count = 0;
    const auto* records = static_cast<const MergedRecord*>(recordsOfFour);
    const auto* start = startRecord != nullptr ? static_cast<const MergedRecord*>(startRecord) : records;
    if (recordCount != 0 && (start < records || start >= records + recordCount ||
                             (reinterpret_cast<uintptr_t>(start) - reinterpret_cast<uintptr_t>(records)) %
                                     sizeof(MergedRecord) !=
                                 0))
        return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    avi_cache_ClearWorkList(editor->values.pEntryCache);
    for (uint32_t i = recordCount != 0 ? static_cast<uint32_t>(start - records) : 0; i < recordCount && *count < capacity;
         ++i) {
        bool passes = false;
        if ((r = merged_passes(editor, records[i], slotNumberList, listLength, keyContentFlag, &passes)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        if (passes) entries[(*count)++] = merged_entry(records[i]);
    }
    return 0;
}

uint32_t avi_edit_FindMergedByDate(avi_AVIndexEditor* editor, uint32_t value, uint32_t listNumber,
                                   const avi_DateTime* dateTime, uint32_t resultListNumber, uint32_t* entry) {
    constexpr uint32_t fn = kMergedByDate;
    uint32_t r = merged_enter(editor, fn);
    if (r != 0) return r;
    if (entry == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *entry = 0;
    const uint32_t lane = merged_lane(listNumber), resultLane = merged_lane(resultListNumber);
    if (lane == 3 || resultLane == 3 || dateTime == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    uint32_t seconds = 0, range = 0;
    if ((r = avi_lib_DateTimeToSec(dateTime, &seconds, &range)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    const uint32_t day = seconds / kMergedDay;
    qmf_AviMergeState state{};
    if ((r = merged_state(editor, nullptr, &state)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    for (qmf_AviMergeCursor& cursor : state.cursor)
        if (cursor.list != 0 && (r = merged_day_start(editor, cursor.list, cursor.count, day, &cursor.position)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
    for (;;) {
        MergedRecord record{};
        bool found = false;
        if ((r = merged_step(editor, &state, &record, &found)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
        if (!found) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);  // the merge ended without it
        if (record.entry[lane] != value) continue;
        *entry = record.entry[resultLane];
        return 0;
    }
}

uint32_t avi_edit_FindListEntryByDate(avi_AVIndexEditor* editor, uint32_t typedListNumber, uint32_t date,
                                      uint32_t value, uint32_t* entry) {
    constexpr uint32_t fn = kMergedListEntryByDate;
    uint32_t r = merged_enter(editor, fn);
    if (r != 0) return r;
    if (entry == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *entry = 0;
    if (typedListNumber >= kMergedTypes) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    const qmf_AviEntryId key = avi_cache_GetListKey(editor->values.pEntryCache, typedListNumber);
    if (key == 0) return 0;
    CS_AviAcsr* owner = editor->head.owner;
    const uint32_t day = date / kMergedDay;
    uint32_t count = 0, first = 0;
    r = avi_sdk_GetCollectionFolderCount(owner, key, &count);
    if (r == 0) r = merged_day_start(editor, key, count, day, &first);
    for (uint32_t i = first; r == 0 && i < count; ++i) {
        qmf_AviEntryId item = 0;
        uint32_t itemDay = 0, present = 0, itemValue = 0;
        r = avi_sdk_GetCollectionFolderList(owner, key, i, 1, &item);
        if (r == 0) r = merged_day(editor, item, &itemDay);
        if (r != 0 || itemDay != day) break;
        if ((r = avi_sdk_GetEntryItem8(owner, item, &present, &itemValue)) != 0) break;
        if (present != 0 && itemValue == value) {
            *entry = item;
            break;
        }
    }
    return merged_done(editor, fn, r, __LINE__);
}
