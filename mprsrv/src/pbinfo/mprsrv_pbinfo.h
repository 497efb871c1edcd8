// Progress of a delete or protect: one percentage for the whole operation, from the media
// core's count of AVCHD entries done in its batch and the file server's progress of the MP4
// batch, each weighted by its codec's part of the total. Neither share ever goes backwards.
// The setters run in the server task, the query in a screen's task; one lock (semaphore
// 153) guards both records.
#pragma once

#include <cstdint>

struct MprsrvPbInfoCount {
    uint32_t total;        // contents of this codec in the operation
    uint32_t integration;  // contents of the batches already finished
};
struct MprsrvPbInfoMp4Count {
    uint32_t total;
    uint32_t integration;
    uint32_t procNum;      // MP4 files in the batch now at the file server
};
struct MprsrvPbInfoBaseData {
    MprsrvPbInfoCount avchd;
    MprsrvPbInfoMp4Count mp4;
};
struct MprsrvPbInfoProgressBase {
    MprsrvPbInfoBaseData data;
    uint32_t fsRequestId;  // the file server's request of the running MP4 batch
};
struct MprsrvPbInfoProgress {
    uint32_t avchd;  // percent of the whole operation
    uint32_t mp4;
};
extern MprsrvPbInfoProgressBase g_pbInfoProgressBaseData;
extern MprsrvPbInfoProgress g_PbInfoProgress;

void MPRSRV_PB_INFO_Reset();
// initFlag != 0 stores the five counts; 0 adds the integrations and stores procNum. Always 0.
int32_t MPRSRV_PB_INFO_SetProgressBaseData(uint32_t initFlag, const MprsrvPbInfoBaseData* baseData);
// current: AVCHD entries of the running batch the media core has finished. Always 0.
int32_t MPRSRV_PB_INFO_SetAvchdProgress(uint32_t current, uint32_t total);
void MPRSRV_PB_INFO_SetFsRequest(uint32_t requestId);
// The combined percentage, 0..100 (null: nothing). Always 0.
int32_t MPRSRV_PB_INFO_GetProgress(uint32_t* progress);
