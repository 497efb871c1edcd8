/*
 * Keeps the ticked contents packed in entries 0 to count - 1 of one global array and finds them by
 * linear search. Init, add, modify and remove first ask the busy flag and return
 * MPRSRV_CLIST_ERR_BUSY before any other check; search, count and show work during an edit too.
 */
#include "mprsrv/src/play/mprsrv_clist.h"

#include <atomic>

#include "mprsrv/src/cmn/mprsrv_log.h"

MprsrvMixedCList g_mprsrvMixedCList = {};

namespace {

// Atomic, so the flag can be set in one task and read in another without a lock.
std::atomic<bool> s_clist_edit_busy{false};

// The first entry of contentId, or the count when none holds it.
uint32_t clist_find(uint32_t contentId) {
    // An id added twice is found at its first entry only, so modify and remove leave the later one
    // alone. The count as result means absent, since it is one past the last used index.
    uint32_t index = 0;
    while (index < g_mprsrvMixedCList.count && g_mprsrvMixedCList.entries[index].contentId != contentId) ++index;
    return index;
}

bool clist_refused(const char* function) {
    if (!s_clist_edit_busy.load()) return false;
    mprsrv_Log(0, "  !!!%s: the list is being edited.!!!", function);
    return true;
}

}  // namespace

void mprsrv_SetCListEditBusy(bool busy) { s_clist_edit_busy.store(busy); }
bool mprsrv_IsCListEditBusy() { return s_clist_edit_busy.load(); }

int32_t mprsrv_InitCList() {
    if (clist_refused("mprsrv_InitCList")) return MPRSRV_CLIST_ERR_BUSY;
    g_mprsrvMixedCList = MprsrvMixedCList{};
    return 0;
}

int32_t mprsrv_AddCList(uint32_t contentId, uint32_t operation) {
    if (clist_refused("mprsrv_AddCList")) return MPRSRV_CLIST_ERR_BUSY;
    // Tested before count is used as an index, so the last slot written is 99. Duplicates are not
    // refused.
    if (g_mprsrvMixedCList.count >= MPRSRV_CLIST_MAX) return MPRSRV_CLIST_ERR_FULL;
    MprsrvCListEntry& entry = g_mprsrvMixedCList.entries[g_mprsrvMixedCList.count++];
    // The creation time starts as zeros and is not looked up here.
    entry = MprsrvCListEntry{contentId, {0, 0, 0}, operation};
    return 0;
}

int32_t mprsrv_ModifyCList(uint32_t contentId, uint32_t operation) {
    if (clist_refused("mprsrv_ModifyCList")) return MPRSRV_CLIST_ERR_BUSY;
    if (g_mprsrvMixedCList.count == 0) return MPRSRV_CLIST_ERR_EMPTY;
    uint32_t index = clist_find(contentId);
    if (index == g_mprsrvMixedCList.count) return MPRSRV_CLIST_ERR_ABSENT;
    g_mprsrvMixedCList.entries[index].operation = operation;
    return 0;
}

int32_t mprsrv_RemoveCList(uint32_t contentId) {
    if (clist_refused("mprsrv_RemoveCList")) return MPRSRV_CLIST_ERR_BUSY;
    if (g_mprsrvMixedCList.count == 0) return MPRSRV_CLIST_ERR_NODATA;
    uint32_t index = clist_find(contentId);
    if (index == g_mprsrvMixedCList.count) return MPRSRV_CLIST_ERR_ABSENT;
    // Closes the gap and keeps the ticking order: removing A from A, B, C leaves B, C.
    for (uint32_t i = index + 1; i < g_mprsrvMixedCList.count; ++i) {
        g_mprsrvMixedCList.entries[i - 1] = g_mprsrvMixedCList.entries[i];
    }
    --g_mprsrvMixedCList.count;
    // The slot freed at the end is cleared, so no stale id stays behind the count.
    g_mprsrvMixedCList.entries[g_mprsrvMixedCList.count] = MprsrvCListEntry{};
    return 0;
}

int32_t mprsrv_SearchCList(uint32_t contentId, uint32_t* exists) {
    // An absent content is no failure: the answer is in `exists` and the result is 0 either way.
    if (exists != nullptr) *exists = clist_find(contentId) < g_mprsrvMixedCList.count ? 1 : 0;
    return 0;
}

int32_t mprsrv_GetCListItemNum(uint32_t* total, uint32_t* used) {
    if (total != nullptr) *total = MPRSRV_CLIST_MAX;
    if (used != nullptr) *used = g_mprsrvMixedCList.count;
    return 0;
}

void mprsrv_showCList() {
    mprsrv_Log(2, "  mprsrv_showCList()");
    mprsrv_Log(2, "    NumOfData:%d", int(g_mprsrvMixedCList.count));
    for (uint32_t i = 0; i < g_mprsrvMixedCList.count; ++i) {
        const MprsrvCListEntry& entry = g_mprsrvMixedCList.entries[i];
        mprsrv_Log(2, "    [%d]  contentId:0x%08X  operation:0x%X", int(i), entry.contentId, entry.operation);
    }
}
