// The print-order file on the card: its read at start and the lazy read, and the
// requests get-list, write (its end comes from the file manager's task), and release.
// Everything here runs in tsk_file_dfm, but the write's completion callback.
#include <atomic>
#include <cstring>

#include "app/core/cmn.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_rtc.h"
#include "fs/dfm/dfm_card.h"
#include "fs/dfm/dfm_dpof.h"
#include "fs/dfm/dfm_table.h"
#include "fs/dfm/dfm_task.h"
#include "fs/fmgr/fmgr.h"

DfmDpofListResult dfm_DpofListResult;
DfmDpofDoneResult dfm_DpofWriteResult;
DfmDpofDoneResult dfm_DpofReleseResult;

namespace {

// The file's text as read, NUL-terminated (dfm_workBuf).
char dfm_workBuf[DFM_WORK_BUF_SIZE + 1];
// The text of the write in flight: the file manager reads it in its own task until the
// write ends, so it is not the read buffer.
char s_writeText[DFM_WORK_BUF_SIZE];
DfmDpofInfoWork dfm_dpofinfo_work[DFM_DPOF_JOB_MAX];
char dfm_mrk_path[DFM_MRK_PATH_SIZE];

// The write in flight, one at a time: its request to the file manager and its client.
FmgrBlock dfm_dpofWriteData;
FmgrDateTime s_writeTime;
FmgrFileReq dfm_seekAndWriteFileReq;
struct PendingWrite {
    bool busy;
    uint8_t drive;
    uint32_t fmgrId;
    DfmCallback callback;
    uint32_t operationId;
};
PendingWrite dpofWriteDataFreeSpeaceInfo;

// The write's end as the file manager reported it, for the task.
DfmWriteDoneParam s_done;
std::atomic<bool> s_doneReady{false};


SysRtcDateTime now() {
    SysRtcDateTime t{};
    if (SYS_RTC_GetDateTime(&t) != 0) t = SysRtcDateTime{};
    return t;
}

// The folder table's say on a job of the file: 0 take it, 1 the suffix differs (refused),
// 2 drop it (no such folder, or an irregular one).
uint8_t folder_check(void* context, uint16_t folder, const char* suffix) {
    const DfmDirInfo* d = dfm_DirEntry(*static_cast<const uint8_t*>(context), folder);
    if (d == nullptr || d->status == DFM_DIRSTATE_NONE || (d->status & DFM_DIRSTATE_IRREGULAR) != 0) return 2;
    return std::memcmp(d->suffix, suffix, DFM_SUFFIX_LEN) == 0 ? 0 : 1;
}

struct PrefixRead {
    DfmObjInfo* table;
};

void prefix_entry(void* context, const DfmDirEntry* e) {
    uint16_t number = 0;
    if (!dfm_IsDcfFileEntry(e, &number)) return;
    DfmObjInfo& rec = static_cast<PrefixRead*>(context)->table[number - 1];
    if (rec.state != DFM_OBJSTATE_NONE) return;
    rec.state = DFM_OBJSTATE_MEDIA;
    std::memcpy(rec.prefix, e->name, DFM_PREFIX_LEN);
}

bool folder_has_jobs(uint16_t folder, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        if (dfm_dpofinfo_work[i].keyword != 0 && dfm_GetFolderNo(dfm_dpofinfo_work[i].keyword) == folder) return true;
    }
    return false;
}

// The jobs of a file that named objects the card may not hold: each folder's prefixes are
// read from the card and only jobs whose object is there with the job's prefix are kept.
uint32_t add_checked_jobs(uint8_t drive, uint16_t count) {
    const DfmMediaInfo& mi = dfm_mediaInfo[drive];
    uint16_t f = mi.minFolderNo;
    for (uint16_t tried = 0; f != 0 && tried < DFM_FOLDER_COUNT && f <= DFM_FOLDER_MAX; ++tried, ++f) {
        const DfmDirInfo* d = dfm_DirEntry(drive, f);
        if (d->status == DFM_DIRSTATE_NONE || (d->status & DFM_DIRSTATE_IRREGULAR) != 0) continue;
        if (!folder_has_jobs(f, count)) continue;
        dfm_ScanTableClear();
        char path[32];
        dfm_MakeFolderPath(drive, f, d->suffix, 0, path);
        PrefixRead read{dfm_ScanTable()};
        uint32_t r = dfm_CardReadDir(path, DFM_READDIR_FILES, nullptr, prefix_entry, &read);
        if (r != DFM_ERR_OK) {
            dfm_ScanTableClear();
            return r;
        }
        for (uint16_t i = 0; i < count; ++i) {
            DfmDpofInfoWork& job = dfm_dpofinfo_work[i];
            if (job.keyword == 0 || dfm_GetFolderNo(job.keyword) != f) continue;
            const DfmObjInfo& rec = read.table[dfm_GetObjNo(job.keyword) - 1];
            if (rec.state != DFM_OBJSTATE_NONE && std::memcmp(rec.prefix, job.prefix, DFM_PREFIX_LEN) == 0) {
                dfm_DpofAddJob(drive, &job);
            }
            job.keyword = 0;
        }
        dfm_ScanTableClear();
    }
    return DFM_ERR_OK;
}

void finish_write(const DfmWriteDoneParam& done) {
    PendingWrite& w = dpofWriteDataFreeSpeaceInfo;
    if (!w.busy || done.fmgrId != w.fmgrId) return;  // not the write in flight
    DfmMediaInfo& mi = dfm_mediaInfo[w.drive];
    if (done.result == DFM_ERR_OK) {
        mi.dpofStatus = DFM_DPOF_EXIST;
        dfm_CardSetDriveInfo(w.drive, FMGR_DCF_MISC | FMGR_DCF_DPOF_SIZE, 0, mi.miscStatus, done.bytes);
    }
    dfm_DpofWriteResult = {w.operationId, done.result};
    dfm_Complete(w.callback, &dfm_DpofWriteResult);
    w.busy = false;
}

// Runs in the file manager's task: keeps the end and wakes tsk_file_dfm. The post must
// not wait (the manager may be waiting for this very task); a full mailbox leaves the end
// for the task to find after its current message.
void write_done(const FmgrFileResult* r) {
    int32_t fmgr = r->result;
    // For a write, a path error is a failure, not an absent entry.
    uint32_t result = fmgr == FMGR_ERR_PATH ? DFM_ERR_FMGR : dfm_MediaResult(fmgr);
    s_done = DfmWriteDoneParam{r->id, result, r->total};
    s_doneReady.store(true, std::memory_order_release);
    DfmMessage m{};
    m.id = DFM_REQ_DPOF_WRITE_DONE;
    std::memcpy(m.params, &s_done, sizeof s_done);
    CMN_SndMbfNoWait(DFM_MBF, &m, sizeof m);
}

}  // namespace

DfmDpofInfoWork* dfm_DpofParsedJobs() { return dfm_dpofinfo_work; }

uint32_t dfm_DpofReadFile(uint8_t drive, uint16_t* accepted) {
    *accepted = 0;
    std::memset(dfm_workBuf, 0, sizeof(dfm_workBuf));
    std::memset(dfm_dpofinfo_work, 0, sizeof(dfm_dpofinfo_work));
    char path[DFM_MRK_PATH_SIZE];
    dfm_MakeMrkPath(drive, path);
    uint32_t bytes = 0;
    uint32_t r = dfm_CardReadFile(path, dfm_workBuf, DFM_WORK_BUF_SIZE, &bytes);
    if (r != DFM_ERR_OK) return r;
    dfm_workBuf[bytes] = '\0';
    DfmDpofReadResult read = dfm_DpofParse(dfm_workBuf, folder_check, &drive, dfm_dpofinfo_work, DFM_DPOF_JOB_MAX);
    DfmMediaInfo& mi = dfm_mediaInfo[drive];
    if (read.headerRefused) mi.dpofStatus |= DFM_DPOF_FOREIGN;
    if (read.jobRefused) mi.dpofStatus |= DFM_DPOF_MISMATCH;
    if (read.noJob) {
        mi.dpofStatus |= DFM_DPOF_NO_JOB;
        mi.dpofStatus &= static_cast<uint8_t>(~DFM_DPOF_MISMATCH);
    }
    *accepted = read.accepted;
    return DFM_ERR_OK;
}

uint32_t dfm_DpofLoadIfPending(uint8_t drive) {
    if (!dfm_CheckDrive(drive)) return DFM_ERR_ARGUMENT;
    DfmMediaInfo& mi = dfm_mediaInfo[drive];
    if (mi.totalObjNum == 0 || (mi.dpofStatus & DFM_DPOF_EXIST) == 0 || dfm_dpofHeader[drive].used != 0) {
        return DFM_ERR_OK;
    }
    uint8_t refused = DFM_DPOF_NO_JOB | DFM_DPOF_TOO_LARGE | DFM_DPOF_FOREIGN;
    if (mi.miscStatus != 2 || (mi.dpofStatus & DFM_DPOF_LAZY) == 0 || (mi.dpofStatus & refused) != 0) {
        return DFM_ERR_OK;
    }
    uint16_t count = 0;
    uint32_t r = dfm_DpofReadFile(drive, &count);
    if (r != DFM_ERR_OK) return r;
    mi.dpoftotalNum = 0;
    if ((mi.dpofStatus & DFM_DPOF_MISMATCH) != 0) {
        r = add_checked_jobs(drive, count);
        if (r != DFM_ERR_OK) return r;
    } else {
        for (uint16_t i = 0; i < count; ++i) dfm_DpofAddJob(drive, &dfm_dpofinfo_work[i]);
    }
    mi.dpofStatus &= static_cast<uint8_t>(~DFM_DPOF_LAZY);
    return DFM_ERR_OK;
}

bool dfm_DpofDonePending() { return s_doneReady.load(std::memory_order_acquire); }

void dfm_ReqDpofList(const DfmMessage* m) {
    DfmDpofListParam p = dfm_ParamsOf<DfmDpofListParam>(m);
    DfmDpofListResult& res = dfm_DpofListResult;
    res.header = p.header;
    res.total = 0;
    res.operationId = m->operationId;
    res.result = DFM_ERR_OK;
    dfm_Complete(p.callback, &res);
    if (!dfm_CheckDrive(p.drive) || p.pool == nullptr || p.records == nullptr) {
        res.result = DFM_ERR_ARGUMENT;
        return;
    }
    res.result = dfm_DpofLoadIfPending(p.drive);
    if (res.result != DFM_ERR_OK) return;
    res.result = dfm_DpofCopyToClient(p.drive, &res.header, p.pool, p.records, p.capacity, &res.total);
}

void dfm_ReqDpofWrite(const DfmMessage* m) {
    DfmDpofWriteParam p = dfm_ParamsOf<DfmDpofWriteParam>(m);
    DfmDpofDoneResult& res = dfm_DpofWriteResult;
    res = {m->operationId, DFM_ERR_OK};
    if (!dfm_CheckDrive(p.drive)) {
        res.result = DFM_ERR_ARGUMENT;
        dfm_Complete(p.callback, &res);
        return;
    }
    PendingWrite& w = dpofWriteDataFreeSpeaceInfo;
    if (w.busy) {
        // One write at a time: its text and its client are kept until it ends.
        res.result = DFM_ERR_SYSTEM;
        dfm_Complete(p.callback, &res);
        return;
    }
    DfmMediaInfo& mi = dfm_mediaInfo[p.drive];
    if ((mi.dpofStatus & DFM_DPOF_READONLY) != 0) {
        mi.dpofStatus &= static_cast<uint8_t>(~DFM_DPOF_DIRTY);
        dfm_Complete(p.callback, &res);
        return;
    }
    SysRtcDateTime t = now();
    if (mi.miscStatus != 2) {
        char misc[16];
        dfm_MakeMiscPath(p.drive, misc);
        uint32_t r = dfm_CardMakeDir(misc, &t);
        if (r != DFM_ERR_OK) {
            // The jobs stay to be written (0x40 kept): the client hears that they were not.
            res.result = r;
            dfm_Complete(p.callback, &res);
            return;
        }
        mi.miscStatus = 2;
        dfm_CardSetDriveInfo(p.drive, FMGR_DCF_MISC, 0, mi.miscStatus, 0);
    }
    bool dirty = (mi.dpofStatus & DFM_DPOF_DIRTY) != 0;
    if (dirty && dfm_dpofHeader[p.drive].used > 0) {
        char model[16] = {};
        SYS_GetModelName(model);
        uint32_t length = dfm_DpofComposeDrive(p.drive, p.dateForm, model, &t, s_writeText);
        dfm_MakeMrkPath(p.drive, dfm_mrk_path);
        dfm_dpofWriteData = FmgrBlock{s_writeText, length, 0};
        s_writeTime = FmgrDateTime{t.year, t.month, t.day, t.hour, t.minute, t.second};
        dfm_seekAndWriteFileReq = FmgrFileReq{dfm_mrk_path, &dfm_dpofWriteData, 1, 1, 0, &s_writeTime, 30, write_done};
        w = PendingWrite{true, p.drive, 0, p.callback, m->operationId};
        uint32_t id = 0;
        int32_t fr = Fmgr_WriteFileReq(&dfm_seekAndWriteFileReq, &id);
        if (fr != FMGR_OK) {
            w.busy = false;
            res.result = dfm_MediaResult(fr) == DFM_ERR_OK ? DFM_ERR_FMGR : dfm_MediaResult(fr);
            dfm_Complete(p.callback, &res);
            return;
        }
        w.fmgrId = id;
        return;  // completes when the file manager has written the file
    }
    if (dirty && (mi.dpofStatus & DFM_DPOF_EXIST) != 0) {
        dfm_MakeMrkPath(p.drive, dfm_mrk_path);
        uint32_t r = dfm_CardRemove(dfm_mrk_path);
        if (r == DFM_ERR_OK) {
            mi.dpofStatus = 0;
            dfm_CardSetDriveInfo(p.drive, FMGR_DCF_MISC | FMGR_DCF_DPOF_SIZE, 0, mi.miscStatus, 0);
        } else {
            res.result = r;  // the old jobs are still on the card
        }
    }
    dfm_Complete(p.callback, &res);
}

// The message only wakes the task: the end itself is the one kept by write_done (served
// once, by whichever comes first of this message and the task's look after a message).
void dfm_ReqDpofWriteDone(const DfmMessage*) {
    if (!s_doneReady.exchange(false, std::memory_order_acquire)) return;
    DfmWriteDoneParam done = s_done;
    finish_write(done);
}

void dfm_ReqDpofRelease(const DfmMessage* m) {
    DfmDpofReleaseParam p = dfm_ParamsOf<DfmDpofReleaseParam>(m);
    DfmDpofDoneResult& res = dfm_DpofReleseResult;
    res = {m->operationId, DFM_ERR_OK};
    dfm_Complete(p.callback, &res);
    if (!dfm_CheckDrive(p.drive)) {
        res.result = DFM_ERR_ARGUMENT;
        return;
    }
    DfmMediaInfo& mi = dfm_mediaInfo[p.drive];
    dfm_DpofInitDrive(p.drive);
    mi.dpoftotalNum = 0;
    mi.dpofStatus |= DFM_DPOF_DIRTY;
    dfm_MakeMrkPath(p.drive, dfm_mrk_path);
    // A failure to remove is not reported: 0x40 stays and the next write removes the file.
    if (dfm_CardRemove(dfm_mrk_path) == DFM_ERR_OK) {
        mi.dpofStatus = 0;
        dfm_CardSetDriveInfo(p.drive, FMGR_DCF_DPOF_SIZE, 0, 0, 0);
    }
}
