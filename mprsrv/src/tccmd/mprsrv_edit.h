// The edit work lists of a delete or protect: the request is cut into batches of at most 50
// AVCHD entries (for the media core) and 50 MP4 files (for the file server, as object
// numbers), and the progress figures follow the batches.
#pragma once

#include <cstdint>

#include "mprsrv/src/pbinfo/mprsrv_objno.h"
#include "mprsrv/src/play/mprsrv_playlist.h"

constexpr uint32_t MPRSRV_EDIT_BATCH_MAX = 50;
constexpr uint32_t MPRSRV_EDIT_MODE_DELETE = 14;   // the play category's EDITDELETE
constexpr uint32_t MPRSRV_EDIT_MODE_PROTECT = 15;  // and EDITPROTECT

struct MprsrvWorkCListParam {
    uint32_t dateCounter;  // SELECT 0, DATE 1
    uint32_t total;
    uint32_t procIdx;      // SELECT: the next selection-list entry
    uint32_t avchdRemain;
    uint32_t avchdProcNum;
    uint32_t avchdStartPos;
    MprsrvEntryId avchdEntries[MPRSRV_EDIT_BATCH_MAX];
    uint32_t avchdOperations[MPRSRV_EDIT_BATCH_MAX];
    uint32_t mp4Remain;
    uint32_t mp4ProcNum;
    uint32_t mp4StartPos;
    uint32_t mp4ObjectNos[MPRSRV_EDIT_BATCH_MAX];
    uint32_t mp4Operations[MPRSRV_EDIT_BATCH_MAX];  // delete: 1 a file the file server named
};
static_assert(sizeof(MprsrvWorkCListParam) == 309 * 4, "the work list is 309 words");
extern MprsrvWorkCListParam* g_pMprsrvWorkCListParam;

// The edit request the play category keeps: unit (0 SELECT, 1 DATE, 2 ALL), date, kind.
struct MprsrvEditRequest {
    uint32_t unit;
    uint32_t date;
    uint32_t protectKind;
    uint32_t mode;        // 14 delete, 15 protect
    uint32_t codecFilter; // bit 0 AVCHD, bits 1-2 the MP4 kinds
};
extern MprsrvEditRequest g_mprsrvEditRequest;

// What the work lists ask of the AV index (the media core's answers; replaced in tests).
struct MprsrvEditAvi {
    // typeCombi and dcfNumber of one content.
    uint32_t (*attributes)(uint32_t contentId, uint32_t* typeCombi, uint32_t* dcfNumber);
    uint32_t (*entryId)(uint32_t contentId, MprsrvEntryId* entry);
    // Contents of typeCombi in the date: count, and ids from startPos.
    uint32_t (*count)(uint32_t date, uint32_t typeCombi, uint32_t* count);
    uint32_t (*ids)(uint32_t date, uint32_t typeCombi, uint32_t startPos, uint32_t maxCount, uint32_t* count,
                    uint32_t* ids);
    int32_t (*pack)(uint32_t typeCombi, const void* number, uint32_t* objectNo);
};
void mprsrv_SetEditAvi(const MprsrvEditAvi* avi);  // null: the media core's

// 0, or the converted failure; a missing work list or an unsupported unit is 1.
int32_t mprsrv_SetEdit();
int32_t mprsrv_MakeWorkCListBySelect(uint32_t* isEnd);
int32_t mprsrv_MakeWorkCListByDate(uint32_t date, uint32_t* isEnd);
int32_t mprsrv_GetAvchdWorkList(const MprsrvEntryId** list, uint32_t* num);
int32_t mprsrv_GetMp4WorkList(const uint32_t** list, uint32_t* num);
// Marks each batch file the result list names; 5 for a null list or one longer than the batch.
int32_t mprsrv_SetResultForMp4WorkList(uint32_t num, const uint32_t* resultList);
// ALL: the next date of the walk, newest first (its counts become the remains); isEnd once
// every date was visited.
int32_t mprsrv_SetWorkDate(uint32_t* isEnd);

// The content current after a delete: computed before it (the content right after the newest
// selected one, or the deleted date's position) and set after it.
struct MprsrvSaveCurtInf {
    MprsrvCurrentInfo info;  // date, content id and codec type; empty: none saved
    uint32_t dateSeqNo;      // the deleted date's sequence number (-1 none)
};
extern MprsrvSaveCurtInf g_mprsrvSaveCurtInfForEdit;
struct MprsrvCListEntry;
// Whether a was created before b (same time: whether it lies before b in its date).
bool mprsrv_compCList(const MprsrvCListEntry& a, const MprsrvCListEntry& b);
void mprsrv_CalcNextCurrentForSelectDel();
void mprsrv_CalcNextCurrentForDateDel();
void mprsrv_SetNextCurrentForSelectDel();
void mprsrv_SetNextCurrentForDateDel();
// The cut of a date's next batch from its end: {startPos, procNum} of `remain` contents.
void mprsrv_EditDateBatch(uint32_t remain, uint32_t* startPos, uint32_t* procNum);
