/*
 * Turns counts from two sources into one percentage that does not fall between resets. The setters
 * store totals, finished batches and the AVCHD share; the MP4 share is worked out only when
 * MPRSRV_PB_INFO_GetProgress asks the file server. An operation starts with a reset and a
 * base-data call with initFlag set, and each later batch calls again with initFlag 0. Both global
 * records are reached under the same lock.
 */
#include "mprsrv/src/pbinfo/mprsrv_pbinfo.h"

#include "app/core/cmn.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "mprsrv/src/cmn/mprsrv_log.h"

MprsrvPbInfoProgressBase g_pbInfoProgressBaseData = {};
MprsrvPbInfoProgress g_PbInfoProgress = {};

namespace {

constexpr int32_t kProgressSem = 153;

// One codec's share in percent of the whole operation: its own percentage weighted by its
// part of all contents (unsigned, truncating, as the screens have always shown it).
uint32_t weighted_share(uint32_t done, uint32_t own_total, uint32_t all_total) {
    // A codec without contents has no share, and the test also keeps both divisions from dividing
    // by zero.
    if (own_total == 0 || all_total == 0) {
        mprsrv_Log(2, "  Diviser is 0!");
        return 0;
    }
    // Each step truncates: 15 done of 30, with 40 contents in all, gives 50 * 75 / 100 = 37.
    return (done * 100 / own_total) * (own_total * 100 / all_total) / 100;
}

// Guards the two records; a failed wait still serves (the records are words).
struct ProgressLock {
    // The result is kept so that the destructor signals only a semaphore that was really taken.
    bool held = CMN_WaiSem(kProgressSem) == 0;
    ~ProgressLock() {
        if (held) CMN_SigSem(kProgressSem);
    }
};

}  // namespace

void MPRSRV_PB_INFO_Reset() {
    ProgressLock lock;
    g_pbInfoProgressBaseData = MprsrvPbInfoProgressBase{};
    g_PbInfoProgress = MprsrvPbInfoProgress{};
}

int32_t MPRSRV_PB_INFO_SetProgressBaseData(uint32_t initFlag, const MprsrvPbInfoBaseData* baseData) {
    if (baseData == nullptr) {
        mprsrv_Log(0, "!!!Null param!!!");
        return 0;
    }
    mprsrv_Log(2, "  [IN] initFlag                        :0x%X", initFlag);
    mprsrv_Log(2, "  [IN] pBaseData->avchd.total          :%8d[num]", baseData->avchd.total);
    mprsrv_Log(2, "  [IN] pBaseData->avchd.integration    :%8d[num]", baseData->avchd.integration);
    mprsrv_Log(2, "  [IN] pBaseData->mp4.total            :%8d[num]", baseData->mp4.total);
    mprsrv_Log(2, "  [IN] pBaseData->mp4.integration      :%8d[num]", baseData->mp4.integration);
    mprsrv_Log(2, "  [IN] pBaseData->mp4.procNum          :%8d[num]", baseData->mp4.procNum);
    ProgressLock lock;
    MprsrvPbInfoBaseData& base = g_pbInfoProgressBaseData.data;
    // Only the counts are replaced here. The shares already shown stay, so a new operation needs
    // MPRSRV_PB_INFO_Reset first or it starts from the old percentages.
    if (initFlag != 0) {
        base = *baseData;
    } else {
        // Finished counts add up over the batches, while procNum describes just the running one.
        // The totals passed in are ignored.
        base.avchd.integration += baseData->avchd.integration;
        base.mp4.integration += baseData->mp4.integration;
        base.mp4.procNum = baseData->mp4.procNum;
    }
    return 0;
}

int32_t MPRSRV_PB_INFO_SetAvchdProgress(uint32_t current, uint32_t total) {
    mprsrv_Log(2, "  current:%u total:%u", current, total);
    ProgressLock lock;
    const MprsrvPbInfoBaseData& base = g_pbInfoProgressBaseData.data;
    // `current` restarts with each batch, so the finished batches are added to it; `total` is only
    // logged.
    uint32_t share = weighted_share(current + base.avchd.integration, base.avchd.total,
                                    base.avchd.total + base.mp4.total);
    if (share > g_PbInfoProgress.avchd) g_PbInfoProgress.avchd = share;
    mprsrv_Log(2, "  Progress.avchd:%u", g_PbInfoProgress.avchd);
    return 0;
}

void MPRSRV_PB_INFO_SetFsRequest(uint32_t requestId) {
    ProgressLock lock;
    g_pbInfoProgressBaseData.fsRequestId = requestId;
}

int32_t MPRSRV_PB_INFO_GetProgress(uint32_t* progress) {
    if (progress == nullptr) return 0;
    uint32_t request_id = 0;
    {
        ProgressLock lock;
        request_id = g_pbInfoProgressBaseData.fsRequestId;
    }
    // Asked before the lock is taken: the file server takes its own.
    uint8_t percent = 0;
    FILE_CTRL_GetProgress(request_id, &percent);
    ProgressLock lock;
    const MprsrvPbInfoBaseData& base = g_pbInfoProgressBaseData.data;
    // The file server's percentage becomes a number of files first: 10 files at 55 percent count
    // as 5.
    uint32_t share = weighted_share(base.mp4.procNum * percent / 100 + base.mp4.integration, base.mp4.total,
                                    base.avchd.total + base.mp4.total);
    if (share > g_PbInfoProgress.mp4) g_PbInfoProgress.mp4 = share;
    mprsrv_Log(2, "  Progress.avchd:%u Progress.mp4:%u", g_PbInfoProgress.avchd, g_PbInfoProgress.mp4);
    uint32_t sum = g_PbInfoProgress.avchd + g_PbInfoProgress.mp4;
    if (sum > 100) {
        mprsrv_Log(2, "  Progress is Over Max(100)!");
        sum = 100;
    }
    *progress = sum;
    return 0;
}
