// The selection list of the play screens: the contents the user ticked for a delete or a
// protect, in the order they were ticked. The application writes it; the server's edit
// chart reads it, so while an edit (delete or protect) runs every change is refused.
#pragma once

#include <cstdint>

constexpr uint32_t MPRSRV_CLIST_MAX = 100;
constexpr int32_t MPRSRV_CLIST_ERR_EMPTY = 1;    // modify of an empty list
constexpr int32_t MPRSRV_CLIST_ERR_ABSENT = 2;
constexpr int32_t MPRSRV_CLIST_ERR_FULL = 3;
constexpr int32_t MPRSRV_CLIST_ERR_NODATA = 4;   // remove from an empty list
constexpr int32_t MPRSRV_CLIST_ERR_BUSY = 6;     // an edit chart is reading the list

struct MprsrvCListEntry {
    uint32_t contentId;
    uint32_t creationTime[3];  // the content's creation time (10 bytes), filled before a delete
    uint32_t operation;        // protect: 1 SET, 0 RELEASE; ignored by a delete
};
struct MprsrvMixedCList {
    uint32_t count;
    MprsrvCListEntry entries[MPRSRV_CLIST_MAX];
};
extern MprsrvMixedCList g_mprsrvMixedCList;

int32_t mprsrv_InitCList();
int32_t mprsrv_AddCList(uint32_t contentId, uint32_t operation);
int32_t mprsrv_ModifyCList(uint32_t contentId, uint32_t operation);
int32_t mprsrv_RemoveCList(uint32_t contentId);
int32_t mprsrv_SearchCList(uint32_t contentId, uint32_t* exists);
int32_t mprsrv_GetCListItemNum(uint32_t* total, uint32_t* used);
void mprsrv_showCList();
// Set by the edit chart from its first step to its end: the list is read, not changed.
void mprsrv_SetCListEditBusy(bool busy);
bool mprsrv_IsCListEditBusy();
