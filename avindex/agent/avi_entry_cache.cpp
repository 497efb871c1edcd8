// The entry cache: the handles of the entries an open AV index reaches again and again
// (category, play-list and date folders, the last contents, the group slots, the typed
// lists, the MPLS entries with their marks) and the counters of each kind. It only holds
// handles and numbers; it never reads or writes the index.
#include <cstdio>
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

// Keeps, for one open index, a block of handles and counters in memory that callers look up by
// kind, slot, list key or position. NewEntryCache builds the block and its arrays, InitEntryCache
// resets them while keeping the arrays, and DeleteEntryCache frees them. The per-kind accessors go
// through four small helpers that check the cache and the kind. The typed lists answer by key only
// while a list root is set. The MPLS list keeps its items in order, because a mark's overall
// number is worked out from the mark counts of the items before it.
constexpr uint32_t kKinds = 6;
constexpr uint32_t kLists = 9;
// Stands for "no list" in the list-number outputs. Real list numbers run from 0 to 8, so it can't
// be taken for one of them.
constexpr uint32_t kNoList = 10;
constexpr uint32_t kEditModule = 1;

// Library function numbers of the cache's operations.
enum : uint32_t {
    kFnNew = 343,
    kFnDelete = 344,
    kFnInit = 345,
    kFnSetEntryNum = 346,
    // Reported by the setters of both category folders, the plain one and the play-list one, so
    // the number alone doesn't tell which of them failed.
    kFnSetCategoryFolder = 347,
    kFnSetPlaylistFolder = 349,
    kFnSetLastDateFolder = 350,
    kFnSetLastContent = 351,
    kFnClearLastFolderDate = 352,
    kFnSetLastFolderDate = 353,
    kFnSetLastMovie = 354,
    kFnGetMplsEntryNum = 355,
    kFnSetDateNum = 356,
    kFnIncDateNum = 357,
    kFnDecDateNum = 358,
    kFnSetContentNum = 359,
    kFnIncContentNum = 360,
    kFnDecContentNum = 361,
    kFnSetPlaylistContentNum = 363,
    kFnSetPlaylistNum = 364,
    kFnAppendMplsEntry = 341,
    kFnAddMark = 338,
    kFnRemoveMark = 339,
    kFnGetNextMarkNo = 366,
    kFnGetMarkBase = 340,
    kFnFindMarkOwner = 348,
    // Also used by GetMplsEntryPos for its failures, although that function looks up in the
    // opposite direction, from entry to position.
    kFnGetMplsEntryAt = 342,
};

// Indexes into the size record: the MPLS list's capacity and the three list capacities.
constexpr int kSizeMplsEntries = 2;
// First of three consecutive words, each shared by three typed lists: lists 0 to 2 take word 3,
// lists 3 to 5 word 4, lists 6 to 8 word 5.
constexpr int kSizeLists0 = 3;

// The parts of a date that are kept to recognise a date folder. All zero means that no date was
// set or that it was cleared.
struct avi_FolderDate {
    int16_t td;
    uint16_t year;
    uint8_t month;
    uint8_t day;
};

// One list of entry handles found by its key; a key of 0 marks a list not in use. The first count
// items are filled without gaps and those up to capacity are 0. With a capacity of 0 there is no
// array and items stays null.
struct avi_TypedList {
    uint32_t key;
    uint32_t capacity;
    uint32_t count;
    uint32_t* items;
};

// One MPLS entry and how many marks belong to it. The order in the array matters: marks are
// numbered through all items, so moving an item changes the overall numbers of other marks.
struct avi_MplsItem {
    uint32_t entry;
    uint32_t markCount;
};

}  // namespace

// All fields are plain values, so a block of zeros is a valid empty cache; creation and
// InitEntryCache both build on that. The cache owns just two sorts of memory besides itself:
// mplsEntryList and the items of each typed list.
struct avi_EntryCache {
    // Indexed by kind, like the other arrays of this length. The dump names the kinds: 0 DCF, 1
    // M2PS, 2 AVCHD, 3 LMODE, 4 MP4-MPEG4, 5 MP4-AVC.
    uint32_t categoryFolder[kKinds];
    uint32_t playlistCategoryFolder[kKinds];
    uint32_t playlistFolder[kKinds];
    uint32_t mplsFolder;
    uint32_t profileInfo;
    uint32_t groupFolder;
    // The four numbered slots; 0 means empty. The extra slot below is separate and comes after
    // these when slots are counted or visited by order.
    uint32_t groupSlot[4];
    uint32_t groupExtraSlot;
    uint32_t groupHolder;
    // A borrowed pointer: DeleteEntryCache doesn't free it, and InitEntryCache drops it with the
    // other fields, so whoever set it stays responsible for the memory.
    void* workList;
    uint32_t workListCount;
    // Switches the typed lists on: while it is 0, lookups by key find nothing and CountLists gives
    // 0, even if the lists still hold keys and items.
    uint32_t listRoot;
    avi_TypedList typedList[kLists];
    uint32_t lastDateFolder[kKinds];
    uint32_t lastContent[kKinds];
    avi_FolderDate lastFolderDate[kKinds];
    uint32_t lastMovie[kKinds];
    // Number of items the array was allocated for. It has to survive InitEntryCache, since
    // AppendMplsEntry and AddMark rely on it to stay inside the array.
    uint32_t mplsEntryCapacity;
    avi_MplsItem* mplsEntryList;
    uint32_t mplsEntryNum;
    // Equals the sum of markCount over the first mplsEntryNum items. Append, AddMark and
    // RemoveMark change both together; the numbering of new marks counts down from this total and
    // would go wrong if they drifted apart.
    uint32_t totalMarkNum;
    uint32_t dateNum[kKinds];
    uint32_t contentNum[kKinds];
    uint32_t playlistNum[kKinds];
    uint32_t playlistContentNum[kKinds];
    uint32_t growthState;
    uint8_t propFilesValid;
    CS_AviLog* log;
};

namespace {

// Accepts a null cache and a cache without a log, so the callers can trace first and check their
// arguments afterwards.
void avi_cache_trace(const avi_EntryCache* cache, uint32_t function) {
    if (cache != nullptr && cache->log != nullptr)
        cache->log->LogFuncCall(kEditModule, function);
    else
        CS_AviLog::LogFuncCallDefault(kEditModule, function);
}

// Hands back what avi_lib_LogError returns, which lets a caller log and leave in a single return
// statement.
uint32_t avi_cache_fail(CS_AviLog* log, uint32_t code, uint32_t function, uint32_t line) {
    return avi_lib_LogError(log, kEditModule, code, function, line);
}

// Prints only when the monitor's value level is on. The function name in the text is fixed, so the
// helper suits NewEntryCache alone.
void avi_cache_trace_alloc(const char* what, const void* block) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) == 0) return;
    char text[128];
    std::snprintf(text, sizeof text, "[avi_edit_cache][%s]:%s = 0x%lX\n", "avi_cache_NewEntryCache", what,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block)));
    AviDscMon::Print(AviDscMon::kPrefixNone, 0, "%s", text);
}

// A per-kind field's setter: 4114 for a kind above 5, reported on the default log.
uint32_t avi_cache_set(avi_EntryCache* cache, uint32_t kind, uint32_t (avi_EntryCache::*field)[kKinds],
                       uint32_t value, uint32_t function, uint32_t line) {
    // Checks before the field is touched: the kind is used as an array index, and kinds 0 to 5 are
    // the valid ones.
    if (cache == nullptr || kind >= kKinds) return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, function, line);
    (cache->*field)[kind] = value;
    return 0;
}

// The field argument is a pointer to a member array, so one helper serves all per-kind fields. A
// null cache or a kind above 5 gives 0, which a caller can't tell from a field that was never set.
uint32_t avi_cache_get(const avi_EntryCache* cache, uint32_t kind, uint32_t const (avi_EntryCache::*field)[kKinds]) {
    return cache != nullptr && kind < kKinds ? (cache->*field)[kind] : 0;
}

// A field not yet set holds 0, so asking for the value 0 answers 1 for it. With a null cache or a
// bad kind the answer is 0 whatever the value.
uint32_t avi_cache_is(const avi_EntryCache* cache, uint32_t kind, uint32_t const (avi_EntryCache::*field)[kKinds],
                      uint32_t value) {
    return cache != nullptr && kind < kKinds && (cache->*field)[kind] == value ? 1 : 0;
}

// Adds delta in unsigned arithmetic: -1 becomes 0xFFFFFFFF, and adding that wraps round to one
// less, so a count of 5 turns into 4.
uint32_t avi_cache_step(avi_EntryCache* cache, uint32_t kind, uint32_t (avi_EntryCache::*field)[kKinds], int delta,
                        uint32_t function, uint32_t line) {
    if (cache == nullptr || kind >= kKinds) return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, function, line);
    (cache->*field)[kind] += static_cast<uint32_t>(delta);
    return 0;
}

// The first item of the MPLS list holding the entry (from 0), or mplsEntryNum.
uint32_t avi_cache_mpls_find(const avi_EntryCache* cache, uint32_t entry) {
    // The result mplsEntryNum means "not found" and isn't the index of a filled item, so callers
    // compare against it before they use the result. If an entry was appended twice, the earlier
    // item wins.
    uint32_t i = 0;
    while (i < cache->mplsEntryNum && cache->mplsEntryList[i].entry != entry) ++i;
    return i;
}

}  // namespace

// ---- lifecycle ----------------------------------------------------------------------------

uint32_t avi_cache_NewEntryCache(CS_AviAcsr* owner, avi_EntryCache** out, CS_AviLog* log, const uint32_t* entryCounts,
                                 const CS_AviSizeSpec* sizeSpec) {
    // Without out there is nowhere to put the cache, and without sizeSpec there are no capacities.
    // A null entryCounts is accepted, and the counters then stay 0.
    if (out == nullptr || sizeSpec == nullptr) return avi_cache_fail(log, AVI_ERR_INTERNAL, kFnNew, __LINE__);
    *out = nullptr;
    void* block = nullptr;
    uint32_t r = avi_lib_Malloc(owner, sizeof(avi_EntryCache), &block);
    // Nothing has been allocated at this point and *out is still null, so the code is passed on
    // with no cleanup.
    if (r != 0) return r;
    avi_cache_trace_alloc("avi_lib_Malloc(pEntryCache)", block);
    avi_EntryCache* cache = static_cast<avi_EntryCache*>(block);
    // Nothing is owned yet: a failure below frees only what was made.
    std::memset(cache, 0, sizeof *cache);
    *out = cache;

    // Stored in the cache right away because InitEntryCache reads it from there to know how many
    // bytes of the array to clear.
    cache->mplsEntryCapacity = sizeSpec->words[kSizeMplsEntries];
    void* list = nullptr;
    r = avi_lib_Malloc(owner, cache->mplsEntryCapacity * static_cast<uint32_t>(sizeof(avi_MplsItem)), &list);
    if (r == 0) {
        cache->mplsEntryList = static_cast<avi_MplsItem*>(list);
        avi_cache_trace_alloc("avi_lib_Malloc(pMplsEntryList)", list);
    }
    // The test of r ends the loop at the first failed allocation and skips it completely if the
    // MPLS list failed. Lists not reached keep null items, so the cleanup passes over them.
    for (uint32_t n = 0; r == 0 && n < kLists; ++n) {
        avi_TypedList& l = cache->typedList[n];
        l.capacity = sizeSpec->words[kSizeLists0 + n / 3];
        // A list without capacity gets no array. AddListItem never writes to it, because its count
        // of 0 isn't below a capacity of 0.
        if (l.capacity == 0) continue;
        void* items = nullptr;
        r = avi_lib_Calloc(owner, l.capacity * static_cast<uint32_t>(sizeof(uint32_t)), &items);
        l.items = static_cast<uint32_t*>(items);
    }
    // The cleanup's own result is ignored: the caller gets the code of the allocation that failed.
    // DeleteEntryCache frees what exists and sets *out back to null.
    if (r != 0) {
        avi_cache_fail(log, r, kFnNew, __LINE__);
        avi_cache_DeleteEntryCache(owner, out);
        return r;
    }
    // Has to come before the counts are stored, since it clears the counters. It also zeroes the
    // MPLS array and gives the cache its log.
    avi_cache_InitEntryCache(cache, log);
    if (entryCounts != nullptr) avi_cache_SetEntryNum(cache, entryCounts);
    return 0;
}

// Can be called again on the same pointer: the first call sets it to null, and a null cache counts
// as already deleted and returns 0.
uint32_t avi_cache_DeleteEntryCache(CS_AviAcsr* owner, avi_EntryCache** pCache) {
    if (pCache == nullptr) return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, kFnDelete, __LINE__);
    avi_EntryCache* cache = *pCache;
    if (cache == nullptr) return 0;
    // Copied out because the log is still needed to report a failure of the last free, when the
    // cache itself can no longer be read.
    CS_AviLog* log = cache->log;
    uint32_t first = 0;
    // Remembers and logs just the first failure. The remaining blocks are still freed, so one
    // failing free doesn't leave the others behind.
    auto keep = [&](uint32_t r) {
        if (r != 0 && first == 0) first = avi_cache_fail(log, r, kFnDelete, __LINE__);
    };
    // The arrays go before the cache, since their pointers are stored in it.
    if (cache->mplsEntryList != nullptr) keep(avi_lib_Free(owner, cache->mplsEntryList));
    for (avi_TypedList& l : cache->typedList)
        if (l.items != nullptr) keep(avi_lib_Free(owner, l.items));
    keep(avi_lib_Free(owner, cache));
    *pCache = nullptr;
    return first;
}

// Brings a new or used cache to the empty state without allocating. The handles, counters, list
// keys and list counts are lost; the counters can be filled again with SetEntryNum.
uint32_t avi_cache_InitEntryCache(avi_EntryCache* cache, CS_AviLog* log) {
    if (cache == nullptr) return avi_cache_fail(log, AVI_ERR_INTERNAL, kFnInit, __LINE__);
    // Traced before the reset, so the record goes to the log the cache had until now. For a cache
    // just created that is none, and the default log is used.
    avi_cache_trace(cache, kFnInit);
    // The capacities and the arrays stay; everything else starts cleared.
    uint32_t mplsCapacity = cache->mplsEntryCapacity;
    avi_MplsItem* mplsList = cache->mplsEntryList;
    // A copy on the stack, because the memset below wipes the array pointers. Without putting them
    // back, the arrays would be lost and could no longer be freed.
    avi_TypedList lists[kLists];
    std::memcpy(lists, cache->typedList, sizeof lists);
    std::memset(cache, 0, sizeof *cache);
    cache->mplsEntryCapacity = mplsCapacity;
    cache->mplsEntryList = mplsList;
    if (mplsList != nullptr) std::memset(mplsList, 0, mplsCapacity * sizeof(avi_MplsItem));
    for (uint32_t n = 0; n < kLists; ++n) {
        // Just capacity and items are put back. Key and count stay 0, which leaves the list unused
        // and empty.
        cache->typedList[n].capacity = lists[n].capacity;
        cache->typedList[n].items = lists[n].items;
        if (lists[n].items != nullptr) std::memset(lists[n].items, 0, lists[n].capacity * sizeof(uint32_t));
    }
    cache->log = log;
    return 0;
}

// Expects 14 words: six content counts, six date counts and two play-list content counts. Null
// counts change nothing and still succeed. The number of play lists per kind isn't part of the
// record and keeps its value.
uint32_t avi_cache_SetEntryNum(avi_EntryCache* cache, const uint32_t* counts) {
    if (cache == nullptr) return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, kFnSetEntryNum, __LINE__);
    avi_cache_trace(cache, kFnSetEntryNum);
    if (counts == nullptr) return 0;
    // Kinds in the record's order: 2, 1, 0, 4, 5, 3 for contents and dates, 2 and 1 for the
    // play-list contents.
    static constexpr uint32_t kOrder[kKinds] = {2, 1, 0, 4, 5, 3};
    // The position in the record is translated to a kind: counts[0] goes to kind 2 and counts[5]
    // to kind 3. The date counts follow the same order six words later, so counts[6] is again kind
    // 2.
    for (uint32_t i = 0; i < kKinds; ++i) cache->contentNum[kOrder[i]] = counts[i];
    for (uint32_t i = 0; i < kKinds; ++i) cache->dateNum[kOrder[i]] = counts[kKinds + i];
    cache->playlistContentNum[2] = counts[12];
    cache->playlistContentNum[1] = counts[13];
    return 0;
}

// ---- per-kind fields ----------------------------------------------------------------------

uint32_t avi_cache_GetCategoryFolder(avi_EntryCache* c, uint32_t kind) { return avi_cache_get(c, kind, &avi_EntryCache::categoryFolder); }
uint32_t avi_cache_IsCategoryFolder(avi_EntryCache* c, uint32_t kind, uint32_t v) { return avi_cache_is(c, kind, &avi_EntryCache::categoryFolder, v); }
// __LINE__ is taken here and handed to the helper, so a failure record points to this setter
// rather than to the code shared by all of them.
uint32_t avi_cache_SetCategoryFolder(avi_EntryCache* c, uint32_t kind, uint32_t v) { return avi_cache_set(c, kind, &avi_EntryCache::categoryFolder, v, kFnSetCategoryFolder, __LINE__); }
uint32_t avi_cache_GetPlaylistCategoryFolder(avi_EntryCache* c, uint32_t kind) { return avi_cache_get(c, kind, &avi_EntryCache::playlistCategoryFolder); }
// Logs under the same function number as SetCategoryFolder; the line number in the record tells
// the two apart.
uint32_t avi_cache_SetPlaylistCategoryFolder(avi_EntryCache* c, uint32_t kind, uint32_t v) { return avi_cache_set(c, kind, &avi_EntryCache::playlistCategoryFolder, v, kFnSetCategoryFolder, __LINE__); }
uint32_t avi_cache_GetPlaylistFolder(avi_EntryCache* c, uint32_t kind) { return avi_cache_get(c, kind, &avi_EntryCache::playlistFolder); }
uint32_t avi_cache_IsPlaylistFolder(avi_EntryCache* c, uint32_t kind, uint32_t v) { return avi_cache_is(c, kind, &avi_EntryCache::playlistFolder, v); }
uint32_t avi_cache_SetPlaylistFolder(avi_EntryCache* c, uint32_t kind, uint32_t v) { return avi_cache_set(c, kind, &avi_EntryCache::playlistFolder, v, kFnSetPlaylistFolder, __LINE__); }
uint32_t avi_cache_GetLastDateFolder(avi_EntryCache* c, uint32_t kind) { return avi_cache_get(c, kind, &avi_EntryCache::lastDateFolder); }
uint32_t avi_cache_IsLastDateFolder(avi_EntryCache* c, uint32_t kind, uint32_t v) { return avi_cache_is(c, kind, &avi_EntryCache::lastDateFolder, v); }
uint32_t avi_cache_SetLastDateFolder(avi_EntryCache* c, uint32_t kind, uint32_t v) { return avi_cache_set(c, kind, &avi_EntryCache::lastDateFolder, v, kFnSetLastDateFolder, __LINE__); }
uint32_t avi_cache_GetLastContent(avi_EntryCache* c, uint32_t kind) { return avi_cache_get(c, kind, &avi_EntryCache::lastContent); }
uint32_t avi_cache_IsLastContent(avi_EntryCache* c, uint32_t kind, uint32_t v) { return avi_cache_is(c, kind, &avi_EntryCache::lastContent, v); }
uint32_t avi_cache_SetLastContent(avi_EntryCache* c, uint32_t kind, uint32_t v) { return avi_cache_set(c, kind, &avi_EntryCache::lastContent, v, kFnSetLastContent, __LINE__); }
uint32_t avi_cache_GetLastMovie(avi_EntryCache* c, uint32_t kind) { return avi_cache_get(c, kind, &avi_EntryCache::lastMovie); }
uint32_t avi_cache_SetLastMovie(avi_EntryCache* c, uint32_t kind, uint32_t v) { return avi_cache_set(c, kind, &avi_EntryCache::lastMovie, v, kFnSetLastMovie, __LINE__); }
uint32_t avi_cache_GetDateNum(avi_EntryCache* c, uint32_t kind) { return avi_cache_get(c, kind, &avi_EntryCache::dateNum); }
uint32_t avi_cache_IsDateNum(avi_EntryCache* c, uint32_t kind, uint32_t v) { return avi_cache_is(c, kind, &avi_EntryCache::dateNum, v); }
uint32_t avi_cache_SetDateNum(avi_EntryCache* c, uint32_t kind, uint32_t v) { return avi_cache_set(c, kind, &avi_EntryCache::dateNum, v, kFnSetDateNum, __LINE__); }
// Changes the cached number alone, so the caller has to keep it in step with the date folders it
// adds to the index.
uint32_t avi_cache_IncDateNum(avi_EntryCache* c, uint32_t kind) { return avi_cache_step(c, kind, &avi_EntryCache::dateNum, 1, kFnIncDateNum, __LINE__); }
uint32_t avi_cache_DecDateNum(avi_EntryCache* c, uint32_t kind) { return avi_cache_step(c, kind, &avi_EntryCache::dateNum, -1, kFnDecDateNum, __LINE__); }
uint32_t avi_cache_GetContentNum(avi_EntryCache* c, uint32_t kind) { return avi_cache_get(c, kind, &avi_EntryCache::contentNum); }
uint32_t avi_cache_IsContentNum(avi_EntryCache* c, uint32_t kind, uint32_t v) { return avi_cache_is(c, kind, &avi_EntryCache::contentNum, v); }
uint32_t avi_cache_SetContentNum(avi_EntryCache* c, uint32_t kind, uint32_t v) { return avi_cache_set(c, kind, &avi_EntryCache::contentNum, v, kFnSetContentNum, __LINE__); }
uint32_t avi_cache_IncContentNum(avi_EntryCache* c, uint32_t kind) { return avi_cache_step(c, kind, &avi_EntryCache::contentNum, 1, kFnIncContentNum, __LINE__); }
uint32_t avi_cache_DecContentNum(avi_EntryCache* c, uint32_t kind) { return avi_cache_step(c, kind, &avi_EntryCache::contentNum, -1, kFnDecContentNum, __LINE__); }
uint32_t avi_cache_GetPlaylistNum(avi_EntryCache* c, uint32_t kind) { return avi_cache_get(c, kind, &avi_EntryCache::playlistNum); }
uint32_t avi_cache_SetPlaylistNum(avi_EntryCache* c, uint32_t kind, uint32_t v) { return avi_cache_set(c, kind, &avi_EntryCache::playlistNum, v, kFnSetPlaylistNum, __LINE__); }
uint32_t avi_cache_GetPlaylistContentNum(avi_EntryCache* c, uint32_t kind) { return avi_cache_get(c, kind, &avi_EntryCache::playlistContentNum); }
uint32_t avi_cache_SetPlaylistContentNum(avi_EntryCache* c, uint32_t kind, uint32_t v) { return avi_cache_set(c, kind, &avi_EntryCache::playlistContentNum, v, kFnSetPlaylistContentNum, __LINE__); }

// Picks the folder by list kind: 0 is the category folder holding the date folders, 1 the
// play-list category folder. Any other list kind gives 0, the same as a folder not set.
uint32_t avi_cache_GetFolderOfList(avi_EntryCache* c, uint32_t kind, uint32_t listKind) {
    if (listKind == 0) return avi_cache_GetCategoryFolder(c, kind);
    return listKind == 1 ? avi_cache_GetPlaylistCategoryFolder(c, kind) : 0;
}

// The counterpart of GetFolderOfList: for the same list kinds it gives the number of date folders
// or of play lists, and 0 for any other.
uint32_t avi_cache_GetNumOfList(avi_EntryCache* c, uint32_t kind, uint32_t listKind) {
    if (listKind == 0) return avi_cache_GetDateNum(c, kind);
    return listKind == 1 ? avi_cache_GetPlaylistNum(c, kind) : 0;
}

// Copies the four parts, so the caller's date needn't outlive the call. On a bad argument the
// cached date stays as it was.
uint32_t avi_cache_SetLastFolderDate(avi_EntryCache* c, uint32_t kind, const avi_DateTime* date) {
    if (c == nullptr || kind >= kKinds || date == nullptr)
        return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, kFnSetLastFolderDate, __LINE__);
    c->lastFolderDate[kind] = {date->td, date->year, date->month, date->day};
    return 0;
}

// Leaves a date of all zeros. Afterwards a real date such as 2024/5/17 counts as after the cached
// one, because each of its parts passes the comparison with 0.
uint32_t avi_cache_ClearLastFolderDate(avi_EntryCache* c, uint32_t kind) {
    if (c == nullptr || kind >= kKinds) return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, kFnClearLastFolderDate, __LINE__);
    c->lastFolderDate[kind] = {};
    return 0;
}

// The same day with a different td isn't a match here, while IsAfterLastFolderDate leaves td out.
uint32_t avi_cache_IsLastFolderDate(avi_EntryCache* c, uint32_t kind, const avi_DateTime* date) {
    if (c == nullptr || kind >= kKinds || date == nullptr) return 0;
    const avi_FolderDate& d = c->lastFolderDate[kind];
    return d.td == date->td && d.year == date->year && d.month == date->month && d.day == date->day ? 1 : 0;
}

// Each part is compared alone, and the time-zone offset not at all: a new year's first day
// after the cached last day of the old year is not "after" (its month is smaller).
uint32_t avi_cache_IsAfterLastFolderDate(avi_EntryCache* c, uint32_t kind, const avi_DateTime* date) {
    if (c == nullptr || kind >= kKinds || date == nullptr) return 0;
    const avi_FolderDate& d = c->lastFolderDate[kind];
    return date->year >= d.year && date->month >= d.month && date->day > d.day ? 1 : 0;
}

// ---- single fields ------------------------------------------------------------------------

uint32_t avi_cache_GetMplsFolder(avi_EntryCache* c) { return c != nullptr ? c->mplsFolder : 0; }
uint32_t avi_cache_IsMplsFolder(avi_EntryCache* c, uint32_t v) { return c != nullptr && c->mplsFolder == v ? 1 : 0; }
uint32_t avi_cache_GetProfileInfo(avi_EntryCache* c) { return c != nullptr ? c->profileInfo : 0; }
uint32_t avi_cache_IsProfileInfo(avi_EntryCache* c, uint32_t v) { return c != nullptr && c->profileInfo == v ? 1 : 0; }
uint32_t avi_cache_GetGroupFolder(avi_EntryCache* c) { return c != nullptr ? c->groupFolder : 0; }
uint32_t avi_cache_GetGroupHolder(avi_EntryCache* c) { return c != nullptr ? c->groupHolder : 0; }
uint32_t avi_cache_GetListRoot(avi_EntryCache* c) { return c != nullptr ? c->listRoot : 0; }
void* avi_cache_GetWorkList(avi_EntryCache* c) { return c != nullptr ? c->workList : nullptr; }
uint32_t avi_cache_GetWorkListCount(avi_EntryCache* c) { return c != nullptr ? c->workListCount : 0; }
uint32_t avi_cache_GetGrowthState(avi_EntryCache* c) { return c != nullptr ? c->growthState : 0; }
uint32_t avi_cache_GetPropFilesValid(avi_EntryCache* c) { return c != nullptr ? c->propFilesValid : 0; }

// Each use gives the whole signature as name and must call the cache parameter c, since the body
// tests it. A null cache returns the error code without a log record, unlike the per-kind setters.
#define AVI_CACHE_SETTER(name, stmt)                                                               \
    uint32_t name {                                                                                \
        if (c == nullptr) return AVI_ERR_INTERNAL;                                                 \
        stmt;                                                                                      \
        return 0;                                                                                  \
    }
// The uses that set two fields wrap them in parentheses with a comma operator; a bare comma would
// be read as the start of another macro argument.
AVI_CACHE_SETTER(avi_cache_SetMplsFolder(avi_EntryCache* c, uint32_t v), c->mplsFolder = v)
AVI_CACHE_SETTER(avi_cache_SetProfileInfo(avi_EntryCache* c, uint32_t v), c->profileInfo = v)
AVI_CACHE_SETTER(avi_cache_SetGroupFolder(avi_EntryCache* c, uint32_t v), c->groupFolder = v)
AVI_CACHE_SETTER(avi_cache_SetGroupHolder(avi_EntryCache* c, uint32_t v), c->groupHolder = v)
AVI_CACHE_SETTER(avi_cache_SetListRoot(avi_EntryCache* c, uint32_t v), c->listRoot = v)
AVI_CACHE_SETTER(avi_cache_ClearListRoot(avi_EntryCache* c), c->listRoot = 0)
AVI_CACHE_SETTER(avi_cache_SetWorkList(avi_EntryCache* c, void* list, uint32_t count), (c->workList = list, c->workListCount = count))
AVI_CACHE_SETTER(avi_cache_ClearWorkList(avi_EntryCache* c), (c->workList = nullptr, c->workListCount = 0))
AVI_CACHE_SETTER(avi_cache_SetGrowthState(avi_EntryCache* c, uint32_t v), c->growthState = v)
AVI_CACHE_SETTER(avi_cache_SetPropFilesValid(avi_EntryCache* c, uint32_t v), c->propFilesValid = static_cast<uint8_t>(v))
#undef AVI_CACHE_SETTER

// ---- group folder slots -------------------------------------------------------------------

uint32_t avi_cache_CountGroupSlots(avi_EntryCache* c, uint32_t folder) {
    // Any folder other than the cached group folder counts as having no slots. The same test
    // guards GetGroupSlotByOrder, so an n below this count finds an entry there.
    if (c == nullptr || folder != c->groupFolder) return 0;
    uint32_t n = c->groupExtraSlot != 0 ? 1 : 0;
    for (uint32_t s : c->groupSlot) n += s != 0 ? 1 : 0;
    return n;
}

// Finds the n-th filled slot, from 0, skipping empty ones. With slots {0, A, 0, B} and an extra
// entry X, n = 0 gives A in slot 1, n = 1 gives B in slot 3, and n = 2 gives X with extraNumber 0.
uint32_t avi_cache_GetGroupSlotByOrder(avi_EntryCache* c, uint32_t folder, uint32_t n, uint32_t* entry,
                                       uint32_t* slotNumber, uint32_t* extraNumber) {
    // The outputs are preset to "nothing found": entry 0, slot number 5, extra number 2. The
    // return value is 0 in every case, so callers have to look at these instead.
    if (entry != nullptr) *entry = 0;
    if (slotNumber != nullptr) *slotNumber = 5;
    if (extraNumber != nullptr) *extraNumber = 2;
    if (c == nullptr || folder != c->groupFolder) return 0;
    uint32_t filled = 0;
    for (uint32_t s = 0; s < 4; ++s) {
        if (c->groupSlot[s] == 0) continue;
        if (filled == n) {
            if (entry != nullptr) *entry = c->groupSlot[s];
            if (slotNumber != nullptr) *slotNumber = s;
            return 0;
        }
        ++filled;
    }
    // Reached when n wasn't among the four slots. By now filled is the number of used slots, so
    // the extra entry is the next one in order; a larger n finds nothing.
    if (n == filled && c->groupExtraSlot != 0) {
        if (entry != nullptr) *entry = c->groupExtraSlot;
        if (extraNumber != nullptr) *extraNumber = 0;
    }
    return 0;
}

// Gives the slot number 0 to 3 of an entry, or 5 if none holds it. The loop doesn't stop at a
// match, so the highest slot wins if several hold the same entry.
uint32_t avi_cache_GetGroupSlotNo(avi_EntryCache* c, uint32_t entry, uint32_t* slot) {
    if (slot == nullptr) return 0;
    *slot = 5;
    if (c == nullptr) return 0;
    for (uint32_t s = 0; s < 4; ++s)
        if (c->groupSlot[s] == entry) *slot = s;
    return 0;
}

// Gives 0 when the entry is in the extra slot and 2 otherwise, the same pair of values that
// GetGroupSlotByOrder uses.
uint32_t avi_cache_GetGroupExtraNo(avi_EntryCache* c, uint32_t entry, uint32_t* value) {
    if (value == nullptr) return 0;
    *value = c != nullptr && c->groupExtraSlot == entry ? 0 : 2;
    return 0;
}

// Takes the numbers as the lookups give them. Slot 2 with extra 2 fills only the numbered slot,
// slot 5 with extra 0 only the extra one, slot 2 with extra 0 both, and slot 5 with extra 2
// changes nothing.
uint32_t avi_cache_SetGroupSlot(avi_EntryCache* c, uint32_t entry, uint32_t slot, uint32_t extraNumber) {
    if (c == nullptr) return 0;
    if (slot < 4) c->groupSlot[slot] = entry;
    if (extraNumber == 0) c->groupExtraSlot = entry;
    return 0;
}

// Removes every trace of the entry from the group fields, including the holder, so that no lookup
// returns it afterwards. The other slots keep their numbers; nothing moves up.
uint32_t avi_cache_ForgetGroupEntry(avi_EntryCache* c, uint32_t entry) {
    if (c == nullptr) return 0;
    for (uint32_t& s : c->groupSlot)
        if (s == entry) s = 0;
    if (c->groupExtraSlot == entry) c->groupExtraSlot = 0;
    if (c->groupHolder == entry) c->groupHolder = 0;
    return 0;
}

// ---- typed lists --------------------------------------------------------------------------

uint32_t avi_cache_GetListKey(avi_EntryCache* c, uint32_t n) { return c != nullptr && n < kLists ? c->typedList[n].key : 0; }

// Works by list number, 0 to 8, and needs no list root. A number outside that range is ignored and
// still returns 0.
uint32_t avi_cache_SetListKey(avi_EntryCache* c, uint32_t key, uint32_t n) {
    if (c != nullptr && n < kLists) c->typedList[n].key = key;
    return 0;
}

// Clears just the key: the list's items and count stay as they are. Use RemoveListItem to take
// items out.
uint32_t avi_cache_ClearListKey(avi_EntryCache* c, uint32_t n) {
    if (c != nullptr && n < kLists) c->typedList[n].key = 0;
    return 0;
}

uint32_t avi_cache_GetListCapacity(avi_EntryCache* c, uint32_t n) {
    return c != nullptr && n < kLists ? c->typedList[n].capacity : 0;
}

// Counts the lists with a key, whether or not they hold items.
uint32_t avi_cache_CountLists(avi_EntryCache* c) {
    if (c == nullptr || c->listRoot == 0) return 0;
    uint32_t n = 0;
    for (const avi_TypedList& l : c->typedList) n += l.key != 0 ? 1 : 0;
    return n;
}

namespace {
// Finds a list by key for the functions below, and returns the first match if two lists share a
// key. Null means no cache, no list root or no such key, and each caller turns that into its own
// empty result.
avi_TypedList* avi_cache_list_of(avi_EntryCache* c, uint32_t key) {
    if (c == nullptr || c->listRoot == 0) return nullptr;
    for (avi_TypedList& l : c->typedList)
        if (l.key == key) return &l;
    return nullptr;
}
}  // namespace

// The list number comes from the pointer's distance to the start of the array, so the third list
// gives 2. Without a match the output is 10.
uint32_t avi_cache_GetListNo(avi_EntryCache* c, uint32_t key, uint32_t* n) {
    if (n == nullptr) return 0;
    avi_TypedList* l = avi_cache_list_of(c, key);
    *n = l != nullptr ? static_cast<uint32_t>(l - c->typedList) : kNoList;
    return 0;
}

// An index at or past the count gives 0, the same as an unknown key, so check GetListItemCount to
// tell the end of the list from a stored 0.
uint32_t avi_cache_GetListItem(avi_EntryCache* c, uint32_t key, uint32_t index) {
    avi_TypedList* l = avi_cache_list_of(c, key);
    return l != nullptr && index < l->count ? l->items[index] : 0;
}

uint32_t avi_cache_GetListItemCount(avi_EntryCache* c, uint32_t key) {
    avi_TypedList* l = avi_cache_list_of(c, key);
    return l != nullptr ? l->count : 0;
}

// Appends at the end. With an unknown key or a full list the item isn't stored, and the return
// value is 0 all the same; a caller that has to know can compare the count before and after.
uint32_t avi_cache_AddListItem(avi_EntryCache* c, uint32_t key, uint32_t item) {
    avi_TypedList* l = avi_cache_list_of(c, key);
    if (l != nullptr && l->count < l->capacity) l->items[l->count++] = item;
    return 0;
}

// Searches all lists by number and then position, and stops at the first hit. List number 10 means
// not found; the index is 0 in that case too, so it can't serve as the test.
uint32_t avi_cache_FindListItem(avi_EntryCache* c, uint32_t item, uint32_t* listNumber, uint32_t* index) {
    if (listNumber != nullptr) *listNumber = kNoList;
    if (index != nullptr) *index = 0;
    if (c == nullptr || c->listRoot == 0) return 0;
    for (uint32_t n = 0; n < kLists; ++n)
        for (uint32_t i = 0; i < c->typedList[n].count; ++i)
            if (c->typedList[n].items[i] == item) {
                if (listNumber != nullptr) *listNumber = n;
                if (index != nullptr) *index = i;
                return 0;
            }
    return 0;
}

// Takes the list number, as FindListItem gives it, and not the key.
uint32_t avi_cache_RemoveListItem(avi_EntryCache* c, uint32_t n, uint32_t item) {
    if (c == nullptr || n >= kLists) return 0;
    avi_TypedList& l = c->typedList[n];
    // Packs the kept items to the front in their old order and drops every copy of the item: {7,
    // 9, 7, 4} without 7 becomes {9, 4, 0, 0} with a count of 2. Writing in place works because
    // kept never passes i.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < l.count; ++i)
        if (l.items[i] != item) l.items[kept++] = l.items[i];
    for (uint32_t i = kept; i < l.count; ++i) l.items[i] = 0;
    l.count = kept;
    return 0;
}

// ---- MPLS entries and their marks ---------------------------------------------------------

uint32_t avi_cache_AppendMplsEntry(avi_EntryCache* c, uint32_t entry, uint32_t position, uint32_t markCount) {
    avi_cache_trace(c, kFnAppendMplsEntry);
    // Position counts from 1 and must be the next free one, so entries can only be added in order
    // without gaps: with 3 items stored, 4 is the sole position accepted.
    if (c == nullptr || position == 0 || position != c->mplsEntryNum + 1)
        return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, kFnAppendMplsEntry, __LINE__);
    if (c->mplsEntryNum >= c->mplsEntryCapacity)
        return avi_cache_fail(nullptr, AVI_ERR_CACHE_FULL, kFnAppendMplsEntry, __LINE__);
    // An entry may come with its marks already counted, or with none. The total grows by the same
    // number, which keeps the mark numbering of the later items right.
    c->mplsEntryList[c->mplsEntryNum++] = {entry, markCount};
    c->totalMarkNum += markCount;
    return 0;
}

namespace {
// The walk from the last item to the first: the number a new mark of the entry would get,
// and the item holding the entry (mplsEntryNum when none).
uint32_t avi_cache_next_mark(const avi_EntryCache* c, uint32_t entry, uint32_t* item) {
    uint32_t sum = c->totalMarkNum;
    // Going backwards, sum is the number of marks up to and including item i. With A holding 2
    // marks and B 3, the total is 5: a new mark of B gets 6; for A the 3 of B are taken off first,
    // and it gets 3.
    for (uint32_t i = c->mplsEntryNum; i-- > 0;) {
        if (c->mplsEntryList[i].entry == entry) {
            *item = i;
            return sum + 1;
        }
        sum -= c->mplsEntryList[i].markCount;
    }
    *item = c->mplsEntryNum;
    return c->totalMarkNum + 1;
}
}  // namespace

// Adds one mark to an entry and reports its number over all entries. The marks of later items move
// up by one, so numbers obtained earlier for those are no longer current.
uint32_t avi_cache_AddMark(avi_EntryCache* c, uint32_t entry, uint32_t* markNumber) {
    avi_cache_trace(c, kFnAddMark);
    if (markNumber != nullptr) *markNumber = 0;
    if (c == nullptr || markNumber == nullptr) return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, kFnAddMark, __LINE__);
    uint32_t item = 0;
    // Asked before anything changes, because the answer depends on the counts without the new
    // mark.
    uint32_t number = avi_cache_next_mark(c, entry, &item);
    // An entry not yet listed gets a new last item. The capacity is checked before that, so a full
    // list fails with the cache unchanged.
    if (item == c->mplsEntryNum) {
        if (c->mplsEntryNum >= c->mplsEntryCapacity)
            return avi_cache_fail(nullptr, AVI_ERR_CACHE_FULL, kFnAddMark, __LINE__);
        // Stored with no marks and counted below like a known entry. The variable item still holds
        // the old mplsEntryNum, which is exactly the index of this new item.
        c->mplsEntryList[c->mplsEntryNum++] = {entry, 0};
    }
    ++c->mplsEntryList[item].markCount;
    ++c->totalMarkNum;
    *markNumber = number;
    return 0;
}

// Gives the number AddMark would assign, without adding anything. An entry not in the list gets
// the total plus 1, even when the list is full and AddMark would fail.
uint32_t avi_cache_GetNextMarkNo(avi_EntryCache* c, uint32_t entry, uint32_t* number) {
    avi_cache_trace(c, kFnGetNextMarkNo);
    if (c == nullptr || number == nullptr) return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, kFnGetNextMarkNo, __LINE__);
    uint32_t item = 0;
    *number = avi_cache_next_mark(c, entry, &item);
    return 0;
}

uint32_t avi_cache_RemoveMark(avi_EntryCache* c, uint32_t entry) {
    avi_cache_trace(c, kFnRemoveMark);
    if (c == nullptr) return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, kFnRemoveMark, __LINE__);
    uint32_t i = avi_cache_mpls_find(c, entry);
    // Unlike AddMark, which lists an unknown entry, removing a mark from one is an error.
    if (i == c->mplsEntryNum) return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, kFnRemoveMark, __LINE__);
    // An item holding no mark (appended so) is removed without touching the total.
    if (c->mplsEntryList[i].markCount > 0) {
        --c->mplsEntryList[i].markCount;
        --c->totalMarkNum;
    }
    // An entry whose last mark is gone leaves the list, and those behind it move up one position.
    // Positions kept from before are then out of date.
    if (c->mplsEntryList[i].markCount == 0) {
        // The ranges overlap, so memmove is needed. Of 4 items with i = 1, the 2 behind it move
        // down; for the last item the size is 0 and nothing moves.
        std::memmove(&c->mplsEntryList[i], &c->mplsEntryList[i + 1], (c->mplsEntryNum - i - 1) * sizeof(avi_MplsItem));
        --c->mplsEntryNum;
        c->mplsEntryList[c->mplsEntryNum] = {};
    }
    return 0;
}

// Gives the number of marks in front of the entry's own, so its k-th mark has the overall number
// base + k. With A holding 2 marks and B 3, the base of A is 0 and that of B is 2.
uint32_t avi_cache_GetMarkBase(avi_EntryCache* c, uint32_t entry, uint32_t* sum) {
    avi_cache_trace(c, kFnGetMarkBase);
    if (sum != nullptr) *sum = 0;
    if (c == nullptr || sum == nullptr) return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, kFnGetMarkBase, __LINE__);
    uint32_t base = 0;
    for (uint32_t i = 0; i < c->mplsEntryNum; ++i) {
        if (c->mplsEntryList[i].entry == entry) {
            *sum = base;
            return 0;
        }
        base += c->mplsEntryList[i].markCount;
    }
    // An entry that isn't listed is an error, since the 0 left in sum would look like the base of
    // the first item.
    return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, kFnGetMarkBase, __LINE__);
}

// The reverse of GetMarkBase: from an overall mark number, counted from 1, to the entry and the
// mark's number within it.
uint32_t avi_cache_FindMarkOwner(avi_EntryCache* c, uint32_t markNumber, uint32_t* entry, uint32_t* numberWithin) {
    avi_cache_trace(c, kFnFindMarkOwner);
    if (entry != nullptr) *entry = 0;
    if (numberWithin != nullptr) *numberWithin = 0;
    if (c == nullptr) return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, kFnFindMarkOwner, __LINE__);
    uint32_t base = 0;
    for (uint32_t i = 0; i < c->mplsEntryNum; ++i) {
        uint32_t count = c->mplsEntryList[i].markCount;
        // With A holding 2 marks and B 3, mark 4 isn't in 1 to 2 but is in 3 to 5, so it is B's
        // mark 4 - 2 = 2. Items without marks have an empty range and never match.
        if (markNumber > base && markNumber <= base + count) {
            if (entry != nullptr) *entry = c->mplsEntryList[i].entry;
            if (numberWithin != nullptr) *numberWithin = markNumber - base;
            return 0;
        }
        base += count;
    }
    // Reached for mark number 0 and for numbers above the total; the outputs are 0 then.
    return avi_cache_fail(nullptr, AVI_ERR_RANGE, kFnFindMarkOwner, __LINE__);
}

uint32_t avi_cache_GetMplsEntryPos(avi_EntryCache* c, uint32_t entry, uint32_t* position, uint32_t* markCount) {
    if (position != nullptr) *position = 0;
    if (markCount != nullptr) *markCount = 0;
    if (c == nullptr) return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, kFnGetMplsEntryAt, __LINE__);
    uint32_t i = avi_cache_mpls_find(c, entry);
    if (i == c->mplsEntryNum) return avi_cache_fail(nullptr, AVI_ERR_RANGE, kFnGetMplsEntryAt, __LINE__);
    // Positions outside the cache count from 1, so 0 stays free as the "not found" value set
    // above.
    if (position != nullptr) *position = i + 1;
    if (markCount != nullptr) *markCount = c->mplsEntryList[i].markCount;
    return 0;
}

// Gives the entry at a position from 1. Position 0 is an error, but one past the end succeeds with
// existsFlag 0, so a caller can step up from 1 until the flag is 0.
uint32_t avi_cache_GetMplsEntryAt(avi_EntryCache* c, uint32_t position, uint8_t* existsFlag, uint32_t* entry) {
    avi_cache_trace(c, kFnGetMplsEntryAt);
    if (existsFlag != nullptr) *existsFlag = 0;
    if (entry != nullptr) *entry = 0;
    if (c == nullptr || position == 0) return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, kFnGetMplsEntryAt, __LINE__);
    if (position > c->mplsEntryNum) return 0;
    if (existsFlag != nullptr) *existsFlag = 1;
    if (entry != nullptr) *entry = c->mplsEntryList[position - 1].entry;
    return 0;
}

// The result is also the highest valid position for GetMplsEntryAt; the next AppendMplsEntry must
// use one more.
uint32_t avi_cache_GetMplsEntryNum(avi_EntryCache* c, uint32_t* number) {
    avi_cache_trace(c, kFnGetMplsEntryNum);
    if (c == nullptr || number == nullptr) return avi_cache_fail(nullptr, AVI_ERR_INTERNAL, kFnGetMplsEntryNum, __LINE__);
    *number = c->mplsEntryNum;
    return 0;
}

// ---- dump ---------------------------------------------------------------------------------

// Each line formatted into a buffer of 128 and printed as it stands.
#define avi_cache_line(...)                              \
    do {                                                 \
        char line_[128];                                 \
        std::snprintf(line_, sizeof line_, __VA_ARGS__); \
        CS_AviMon::PrintMsg(line_, 0, 1);                \
    } while (0)

// Prints the whole cache and changes nothing. Each line goes through a buffer of 128 characters,
// and snprintf cuts off a longer one.
uint32_t avi_cache_DumpEntryCache(avi_EntryCache* c) {
    if (c == nullptr) return 0;
    // The cast is needed because %lX expects an unsigned long and variable arguments aren't
    // converted to it.
    auto hex = [](uint32_t v) { return static_cast<unsigned long>(v); };
    avi_cache_line("   ---Cache---\n");
    avi_cache_line("    - entry index\n");
    static const char* const kHeads[3] = {"      -DCF\n", "      -M2PS\n", "      -AVCHD\n"};
    for (uint32_t k = 0; k < kKinds; ++k) {
        // The table has three headings, so the test keeps k inside it.
        if (k < 3) avi_cache_line("%s", kHeads[k]);
        avi_cache_line("        category folder          : %08lX\n", hex(c->categoryFolder[k]));
        avi_cache_line("        playlist category folder : %08lX\n", hex(c->playlistCategoryFolder[k]));
        avi_cache_line("        playlist folder          : %08lX\n", hex(c->playlistFolder[k]));
        avi_cache_line("        last date folder         : %08lX\n", hex(c->lastDateFolder[k]));
        avi_cache_line("        last content             : %08lX\n", hex(c->lastContent[k]));
        // The cache keeps no date of its own beside the folder's: the line shows the last
        // folder date's year, month and day packed.
        const avi_FolderDate& d = c->lastFolderDate[k];
        // Year in the upper half, then one byte each for month and day: 2024/5/17 prints as
        // 07E80511.
        avi_cache_line("        last date                : %08lX\n",
                       hex(static_cast<uint32_t>(d.year) << 16 | static_cast<uint32_t>(d.month) << 8 | d.day));
        // The cast to 16 bits keeps a negative td at four digits: -60 prints as FFC4 and not as
        // FFFFFFC4.
        avi_cache_line("        last folder date         : %ld/%ld/%ld (%04lX)\n", static_cast<long>(d.year),
                       static_cast<long>(d.month), static_cast<long>(d.day), hex(static_cast<uint16_t>(d.td)));
        avi_cache_line("        last content 4 seamless  : %08lX\n", hex(c->lastMovie[k]));
    }
    avi_cache_line("      -mpls folder         : %08lX\n", hex(c->mplsFolder));
    avi_cache_line("      -profile information : %08lX\n", hex(c->profileInfo));
    avi_cache_line("      -mpls file entry\n");
    avi_cache_line("        entry num          : %08lX\n", hex(c->mplsEntryNum));
    avi_cache_line("        total mark num     : %08lX\n", hex(c->totalMarkNum));
    if (c->mplsEntryNum > 0) {
        avi_cache_line("        mpl no.  : entryIndex  mark count\n");
        // The numbers printed here start at 0, one less than the positions the MPLS functions
        // take.
        for (uint32_t i = 0; i < c->mplsEntryNum; ++i)
            avi_cache_line("            %04ld : %08lX    %08lX\n", static_cast<long>(i), hex(c->mplsEntryList[i].entry),
                           hex(c->mplsEntryList[i].markCount));
    }
    avi_cache_line("    - entry num\n");
    static const char* const kEntryHeads[kKinds] = {"      -DCF Entry\n",   "      -M2PS Entry\n",
                                                    "      -AVCHD Entry\n", "      -LMODE Entry\n",
                                                    "      -MP4-MPEG4 Entry\n", "      -MP4-AVC Entry\n"};
    for (uint32_t k = 0; k < kKinds; ++k) {
        avi_cache_line("%s", kEntryHeads[k]);
        // The value in brackets is read again through GetNumOfList, here with list kind 0 and for
        // the play lists below with 1, so both ways to the number show side by side.
        avi_cache_line("        date num                 : %08lX (%08lX)\n", hex(c->dateNum[k]),
                       hex(avi_cache_GetNumOfList(c, k, 0)));
        avi_cache_line("        content num              : %08lX\n", hex(c->contentNum[k]));
        avi_cache_line("        playlist num             : %08lX (%08lX)\n", hex(c->playlistNum[k]),
                       hex(avi_cache_GetNumOfList(c, k, 1)));
        avi_cache_line("        playlist content num     : %08lX\n", hex(c->playlistContentNum[k]));
    }
    return 0;
}
#undef avi_cache_line
