// The repair of a medium: the AV index's repair steps (their information in the preparation,
// begin, run and end in the repair itself) and the MP4 repair walk: for every MP4 folder the
// AV index's list of files is compared with the file system's, word by word of the two
// bitmaps, and each difference becomes a removal from or an import into the AV index; the AV
// index flush that the AV-index commands share.
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/fmgr/fmgr.h"
#include "fs/fsys/fsys.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"
#include "mprsrv/src/tccmd/tccmd.h"

// Carries out the repair as small steps that are called with an event and return either a wait
// code or a numbered outcome for the caller to branch on. The shared tcCmdStat drives them: 1 on a
// step's first call, 2 while an asynchronous call is pending, 0 once the step has ended. The index
// steps pass their list and result through g_stRepairParam, the MP4 walk its position and findings
// through g_stMp4Repair. Both bitmaps of a folder must be loaded before a work list is made; its
// entries are then handled one by one, then the next word, then the next folder.
MprsrvMp4RepairWalk g_stMp4Repair = {};

namespace {

constexpr const char* kRepairFile = "src/tccmd/tccmd_repair.c";
constexpr uint32_t kRepairKindAvi = 3;
constexpr uint32_t kAllContents = 15;
constexpr uint32_t kFlushEvery = 50;
constexpr uint32_t kRepairKindMovie = 2;
constexpr uint32_t kRepairKindFile = 4;
// Event codes by which the asynchronous calls report their completion. The step stores the one it
// expects in tcCmdWaitEvent, and repair_done compares an incoming event with it.
constexpr uint32_t kCmpGetRepairInfo = 0x41000010;
constexpr uint32_t kCmpBeginAviRepair = 0x40000014;
constexpr uint32_t kCmpEndAviRepair = 0x40000015;
constexpr uint32_t kCmpRepairAvi = 0x40000016;
constexpr uint32_t kCmpMp4ContentDetail = 0x41000011;
constexpr uint32_t kRepairCountsRecord = 0x8E100010;

// Outcomes are numbered from 1, so 1 gives MPRSRV_TCEV_OUT1 itself and 3 gives the code two above
// it.
uint32_t repair_outcome(uint32_t number) { return MPRSRV_TCEV_OUT1 + number - 1; }

// Entry guard of the steps that finish in one call. It moves the state from 1 to 0 before the work
// is done, so a further event that reaches the same step finds 0 and only gets the wait code, and
// the work is not done twice.
bool repair_first_call() {
    if (g_mprsrvTc.tcCmdStat != 1) return false;
    g_mprsrvTc.tcCmdStat = 0;
    return true;
}

// Position within a folder only. The folder number, the totals and the remove-only state outlive
// the change of folder and are left alone here.
void walk_restart_folder(MprsrvMp4RepairWalk& walk) {
    walk.wordIndex = 0;
    walk.workIndex = 0;
    walk.workCount = 0;
    walk.flushCounter = 0;
}

uint32_t ExecCmd_CheckCancelRepair(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    // Cancel is tested before the saved open data, so when both hold the walk ends as cancelled
    // and not as failed.
    if (g_mprsrvTc.ctrlParam.cancelFlag == 1) {
        g_stMp4Repair.stopCode = MPRSRV_MP4_STOP_CANCELLED;
        return repair_outcome(2);
    }
    if (g_mprsrvSaveParam.mediaParam.bIsOpenDataSaved == 1) {
        g_stMp4Repair.stopCode = MPRSRV_MP4_STOP_FAILED;
        return repair_outcome(2);
    }
    return repair_outcome(1);
}

uint32_t ExecCmd_CheckNeedRepairMp4(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    // Compares the whole folder at once, since the preparation only asks whether there is anything
    // to repair; the differences themselves are listed word by word in the repair.
    if (std::memcmp(g_stMp4Repair.aviBitmap, g_stMp4Repair.fileBitmap, sizeof g_stMp4Repair.aviBitmap) != 0) {
        g_stMp4Repair.repairNeeded = 1;
        return repair_outcome(1);
    }
    return repair_outcome(2);
}

uint32_t ExecCmd_CheckRepairReadyMp4Loop(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    MprsrvMp4RepairWalk& walk = g_stMp4Repair;
    // Outcome 2 loads the next folder. The preparation stops at the first folder that differs, at
    // a stop code or after the last folder, so repairNeeded set once is enough to end it.
    if (walk.stopCode == 0 && walk.repairNeeded == 0 && walk.folder < MPRSRV_MP4_FOLDER_LAST) {
        ++walk.folder;
        return repair_outcome(2);
    }
    return repair_outcome(1);
}

uint32_t ExecCmd_CreateRepairExecListInArray(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    return mprsrv_Mp4RepairMakeWorkList(g_stMp4Repair) ? repair_outcome(1) : repair_outcome(2);
}

uint32_t ExecCmd_CheckImportOrRemove(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    MprsrvMp4RepairWalk& walk = g_stMp4Repair;
    // A word yields at most 32 entries, so the modulo leaves a valid index unchanged and keeps any
    // other inside that range.
    const MprsrvMp4WorkEntry& entry = walk.work[walk.workIndex % 32];
    // The file number is kept in the walk because the detail and removal steps that follow build
    // their path or DCF number from it.
    walk.file = entry.file;
    return entry.kind == MPRSRV_MP4_WORK_IMPORT ? repair_outcome(2) : repair_outcome(1);
}

uint32_t ExecCmd_CheckContentsCount(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    uint32_t count = 0;
    // A count that can't be read takes the same outcome as a full index, but without calling
    // mprsrv_Mp4RepairCountAllows, so the walk does not change to removing only.
    if (MPRWRAPPER_MprAvi_GetContentsCountByType(g_mprsrvMprCtrlParam.mmgrId, kAllContents, &count) != 0) {
        return repair_outcome(2);
    }
    return mprsrv_Mp4RepairCountAllows(g_stMp4Repair, count) ? repair_outcome(1) : repair_outcome(2);
}

uint32_t ExecCmd_CheckFlushToAvi(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    // Counts calls and asks for a flush on every 50th: calls 1 to 49 give outcome 2, call 50 gives
    // outcome 1 and starts again from 0. A change of folder also sets the count back to 0.
    if (++g_stMp4Repair.flushCounter < kFlushEvery) return repair_outcome(2);
    g_stMp4Repair.flushCounter = 0;
    return repair_outcome(1);
}

uint32_t ExecCmd_CheckEndOfRemoveAndImport(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    // The three outcomes are the return values of mprsrv_Mp4RepairNextEntry: 1 the index is full,
    // 2 another entry in this list, 3 the list is used up.
    return repair_outcome(mprsrv_Mp4RepairNextEntry(g_stMp4Repair));
}

// The walk's totals in the event log: two counts a record.
void repair_counts_record(int32_t first, int32_t second) {
    CmnBlogEventDataArg record{};
    record.id = 0x90;
    record.code = kRepairCountsRecord;
    const int32_t counts[2] = {first, second};
    std::memcpy(record.data, counts, sizeof counts);
    CMN_BlogEventData(&record);
}

// The mounted card takes no writes: write-protected, or turned read-only for this mount after
// a write it refused (its spare blocks used up), which the file system's drive state tells at
// once (the file manager's record of the medium is the mount's).
bool medium_takes_no_writes() {
    uint32_t state = 0;
    char letter = 0;
    // A drive whose state or letter can't be had counts as writable here, so a failed query alone
    // never turns a finished repair into a failed one.
    if (Fmgr_GetDriveState(0, &state, &letter) != FMGR_OK || letter == 0) return false;
    FsysDriveInfo info{};
    if (Fsys_GetDriveInfo(letter, &info) != 0) return false;
    return (info.status & (FSYS_STAT_WP | FSYS_STAT_RO | FSYS_STAT_BBO)) != 0;
}

uint32_t ExecCmd_CheckRepairMp4Loop(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    MprsrvMp4RepairWalk& walk = g_stMp4Repair;
    bool saved = g_mprsrvSaveParam.mediaParam.bIsOpenDataSaved != 0;
    // The old value is kept because the folder step may leave the progress as it was. It is
    // reported only on a change, and at the end in any case.
    uint32_t before = walk.progress;
    bool more = mprsrv_Mp4RepairNextFolder(walk, saved);
    if (walk.progress != before || !more) MPRSRV_MEDIA_DB_SetRepairProgress(walk.progress);
    if (more) return repair_outcome(2);
    // On a card that took none of the walk's writes (nor the recovery of a movie whose file it
    // left without its index box) nothing was mended: the repair ends as failed, not rebuilt.
    if (walk.stopCode == 0 && medium_takes_no_writes()) {
        mprsrv_Log(0, "  !!!MP4 repair on a medium that takes no writes!!!");
        walk.stopCode = MPRSRV_MP4_STOP_FAILED;
    }
    repair_counts_record(walk.imported, walk.removed);
    repair_counts_record(walk.pathFailures, walk.detailFailures);
    mprsrv_Log(2, "  MP4 repair: %d imported, %d removed, %d paths and %d details failed", walk.imported, walk.removed,
               walk.pathFailures, walk.detailFailures);
    return repair_outcome(1);
}

// ---- the AV index's repair steps ---------------------------------------------------------------------

void record_repair_result(uint32_t result) { g_stRepairParam.result = result; }

uint32_t ExecCmd_ClearRepairInfo(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    // The total is a sum to which each successful information step adds its time, so it has to be
    // cleared before the first of them.
    MPRSRV_MEDIA_DB_ClearTotal();
    MPRSRV_MEDIA_DB_ClearRepairProgress();
    return repair_outcome(1);
}

uint32_t ExecCmd_CreateAviAvchdParam(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    uint32_t made = mprsrv_RepairMakeSteps(g_stRepairParam, MPRSRV_MEDIA_DB_GetRepairActivePhases());
    mprsrv_Log(2, "  repair flags 0x%X, %u AV-index steps", g_stRepairParam.flags, g_stRepairParam.stepCount);
    return repair_outcome(made);
}

uint32_t ExecCmd_SetRepairAviParam(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    MprsrvRepairParam& param = g_stRepairParam;
    // An index past the list reads as step 0, which mprsrv_RepairTypeOfStep turns into type 0.
    uint8_t step = param.stepIndex < sizeof param.stepList ? param.stepList[param.stepIndex] : 0;
    param.repairType = mprsrv_RepairTypeOfStep(step);
    // Steps 1 and 2 are reported as phase 0 and the other steps as phase 1; phase 2 is set where
    // the MP4 repair is chosen.
    MPRSRV_MEDIA_DB_SetRepairPhaseIndex(step == 1 || step == 2 ? 0 : 1);
    return repair_outcome(1);
}

// An asynchronous repair call awaiting `completion`; a call refused when asked ends the step
// at once with the refusal as the repair result, as its failed completion would.
bool repair_ask(uint32_t completion, uint32_t result, const char* name) {
    mprsrv_Log(2, "  %s() = %u", name, result);
    if (result == 0) {
        g_mprsrvTc.tcCmdStat = 2;
        g_mprsrvTc.ctrlParam.tcCmdWaitEvent = completion;
        return true;
    }
    mprsrv_TcCmdErrSet(kRepairFile, name, kRepairKindMovie, result, __LINE__);
    g_mprsrvTc.tcCmdStat = 0;
    return false;
}

// True once, for the awaited completion only. Other events leave the state at 2, so the step goes
// on waiting.
bool repair_done(const MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat != 2 || event->m_cmd != g_mprsrvTc.ctrlParam.tcCmdWaitEvent) return false;
    g_mprsrvTc.tcCmdStat = 0;
    return true;
}

// A cancel counts only while a call is pending. One that came earlier is seen through cancelFlag
// on the step's first call.
bool repair_cancel_event(const MprsrvTcEvent* event) {
    return g_mprsrvTc.tcCmdStat == 2 && event->m_cmd == MPRSRV_TCEV_CANCEL;
}

uint32_t ExecCmd_GetRepairInfo(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        if (g_mprsrvTc.ctrlParam.cancelFlag != 0) {
            g_mprsrvTc.tcCmdStat = 0;
            // A cancel made before the call is recorded as the result, and since it is not 0,
            // ExecCmd_CheckRepairAviLoop starts no further step.
            record_repair_result(MPRSRV_REPAIR_CANCELLED);
            return repair_outcome(1);
        }
        uint32_t result = MPRWRAPPER_MprMov_GetRepairInfo(g_mprsrvMprCtrlParam.mmgrId, g_stRepairParam.repairType);
        if (repair_ask(kCmpGetRepairInfo, result, "MprMov_GetRepairInfo")) return MPRSRV_TCEV_WAIT;
        record_repair_result(result);
        return repair_outcome(1);
    }
    if (repair_cancel_event(event)) {
        // The cancel request is made inside the log's argument list, so the log line can't be
        // dropped without losing the request. The step does not end here: it keeps waiting for the
        // completion of the call, which brings the final result.
        mprsrv_Log(2, "  MprMov_CancelGetRepairInfo() = %u",
                   MPRWRAPPER_MprMov_CancelGetRepairInfo(g_mprsrvMprCtrlParam.mmgrId));
        return MPRSRV_TCEV_WAIT;
    }
    if (!repair_done(event)) return MPRSRV_TCEV_WAIT;
    uint32_t result = event->data[0];
    // The time is added only on success, and the sum runs over all steps of the list.
    if (result == 0) MPRSRV_MEDIA_DB_AddTotal(event->data[1]);  // aviRepairTime
    record_repair_result(result);
    return repair_outcome(1);
}

// Cancel has no branch here: while the call is pending a cancel event is not the awaited
// completion, so the step waits on until the begin has completed.
uint32_t ExecCmd_BeginAviRepair(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        uint32_t result = MPRWRAPPER_MprMov_BeginAviRepair(g_mprsrvMprCtrlParam.mmgrId, g_stRepairParam.repairType);
        if (repair_ask(kCmpBeginAviRepair, result, "MprMov_BeginAviRepair")) return MPRSRV_TCEV_WAIT;
        return repair_outcome(1);
    }
    if (!repair_done(event)) return MPRSRV_TCEV_WAIT;
    return repair_outcome(1);
}

// Works as ExecCmd_GetRepairInfo does, with the repair itself as the call. A cancel before the
// call, a refusal and a completion all leave their code in g_stRepairParam.result, which decides
// whether the loop goes on.
uint32_t ExecCmd_RepairAvi(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        if (g_mprsrvTc.ctrlParam.cancelFlag != 0) {
            g_mprsrvTc.tcCmdStat = 0;
            record_repair_result(MPRSRV_REPAIR_CANCELLED);
            return repair_outcome(1);
        }
        uint32_t result = MPRWRAPPER_MprMov_RepairAvi(g_mprsrvMprCtrlParam.mmgrId, g_stRepairParam.repairType);
        if (repair_ask(kCmpRepairAvi, result, "MprMov_RepairAvi")) return MPRSRV_TCEV_WAIT;
        record_repair_result(result);
        return repair_outcome(1);
    }
    if (repair_cancel_event(event)) {
        // Here too the log's argument makes the cancel request, and the completion is still
        // awaited afterwards.
        mprsrv_Log(2, "  MprMov_CancelRepairAvi() = %u", MPRWRAPPER_MprMov_CancelRepairAvi());
        return MPRSRV_TCEV_WAIT;
    }
    if (!repair_done(event)) return MPRSRV_TCEV_WAIT;
    record_repair_result(event->data[0]);
    return repair_outcome(1);
}

uint32_t ExecCmd_EndAviRepair(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        uint32_t result = MPRWRAPPER_MprMov_EndAviRepair();
        if (repair_ask(kCmpEndAviRepair, result, "MprMov_EndAviRepair")) return MPRSRV_TCEV_WAIT;
        return repair_outcome(1);
    }
    if (!repair_done(event)) return MPRSRV_TCEV_WAIT;
    return repair_outcome(1);
}

uint32_t ExecCmd_CheckRepairAviLoop(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    MprsrvRepairParam& param = g_stRepairParam;
    // Advances before the test, so stepIndex counts the steps done. With two steps the first pass
    // gives 1 < 2 and outcome 2 for another round, the second gives 2 and outcome 1. A result
    // other than 0 ends the loop early.
    ++param.stepIndex;
    if (param.result != 0) return repair_outcome(1);
    return param.stepIndex < param.stepCount ? repair_outcome(2) : repair_outcome(1);
}

bool repair_mp4_flag() { return (g_stRepairParam.flags & MPRSRV_REPAIR_FLAG_MP4) != 0; }

uint32_t ExecCmd_CheckRepairEnd(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    if (g_stRepairParam.result != 0 || !repair_mp4_flag()) return repair_outcome(2);
    // The two lowest flags are steps of the AV index. With either set the MP4 folders are not
    // compared in the preparation; the MP4 repair is simply marked as needed.
    if ((g_stRepairParam.flags & 0x3u) != 0) {
        // The AV index's own repair comes first; its run repairs the MP4 files after it.
        g_stMp4Repair.repairNeeded = 1;
        g_stMp4Repair.stopCode = 0;
        return repair_outcome(2);
    }
    MPRSRV_MEDIA_DB_SetRepairPhaseIndex(2);
    return repair_outcome(1);
}

uint32_t ExecCmd_CheckNeedMp4Repair(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    // The MP4 repair is entered only after index steps that all ended with 0; a cancel or an error
    // leaves its code in result and skips it.
    if (g_stRepairParam.result == 0 && repair_mp4_flag()) {
        MPRSRV_MEDIA_DB_SetRepairPhaseIndex(2);
        return repair_outcome(1);
    }
    return repair_outcome(2);
}

// ---- the MP4 walk's calls ----------------------------------------------------------------------------

uint32_t ExecCmd_GetContentExistBitmapFromFile(MprsrvTcEvent* event) {
    MprsrvMp4RepairWalk& walk = g_stMp4Repair;
    if (g_mprsrvTc.tcCmdStat == 1) {
        std::memset(walk.fileBitmap, 0, sizeof walk.fileBitmap);
        // The request carries the address of the bitmap, which is filled while this step waits.
        // The buffer must outlive the call, and it does because the walk is a global.
        const FileCtrlMovieBitmapReq req{0, 0, uint16_t(walk.folder), MPRSRV_MP4_BITMAP_WORDS, walk.fileBitmap,
                                         mprsrv_GetMovieBitmapCallBack};
        uint32_t id = 0;
        int32_t result = FILE_CTRL_GetMovieBitmap(&req, &id);
        if (result == int32_t(FILE_CTRL_OK)) {
            g_mprsrvTc.tcCmdStat = 2;
            g_mprsrvTc.ctrlParam.tcCmdWaitEvent = MPRSRV_CMP_MOVIE_BITMAP;
            return MPRSRV_TCEV_WAIT;
        }
        g_mprsrvTc.tcCmdStat = 0;
        mprsrv_TcCmdErrSet(kRepairFile, "ExecCmd_GetContentExistBitmapFromFile", kRepairKindFile, uint32_t(result),
                           __LINE__);
        // A failed folder does not end the walk: mprsrv_Mp4RepairNextFolder stops only for a
        // cancel, a full index or saved open data. The code stays set, so the repair as a whole
        // still ends as failed.
        walk.stopCode = MPRSRV_MP4_STOP_FAILED;
        return repair_outcome(2);
    }
    if (!repair_done(event)) return MPRSRV_TCEV_WAIT;
    FileCtrlMovieBitmapDone done{};
    // The event's data is the record that mprsrv_GetMovieBitmapCallBack put into its message,
    // copied out so that it can be read as the structure.
    std::memcpy(&done, event->data, sizeof done);
    if (done.result != 0) {
        mprsrv_Log(0, "  !!!Movie bitmap of folder %u: 0x%X!!!", walk.folder, done.result);
        walk.stopCode = MPRSRV_MP4_STOP_FAILED;
        return repair_outcome(2);
    }
    return repair_outcome(1);
}

uint32_t ExecCmd_GetContentExistBitmapFromAvi(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    MprsrvMp4RepairWalk& walk = g_stMp4Repair;
    // Cleared first so that no bits of the folder before remain where the call writes nothing.
    std::memset(walk.aviBitmap, 0, sizeof walk.aviBitmap);
    uint32_t result = MPRWRAPPER_MprAvi_GetContentExistBitmap(g_mprsrvMprCtrlParam.mmgrId, walk.typeCombi, walk.folder,
                                                              MPRSRV_MP4_BITMAP_WORDS, walk.aviBitmap);
    if (result != 0) {
        mprsrv_TcCmdErrSet(kRepairFile, "ExecCmd_GetContentExistBitmapFromAvi", kRepairKindAvi, result, __LINE__);
        walk.stopCode = MPRSRV_MP4_STOP_FAILED;
        return repair_outcome(2);
    }
    return repair_outcome(1);
}

uint32_t ExecCmd_GetMp4ContentDetailInfo(MprsrvTcEvent* event) {
    MprsrvMp4RepairWalk& walk = g_stMp4Repair;
    if (g_mprsrvTc.tcCmdStat == 1) {
        // Set to 0 at once so that the failure exits below need not do it; only an accepted call
        // raises it to 2.
        g_mprsrvTc.tcCmdStat = 0;
        std::memset(walk.filePath, 0, sizeof walk.filePath);
        const char* from_root = nullptr;
        // The full path stays in walk.filePath for the import step, while the call gets the part
        // from the first slash on. A path that can't be made, or has no slash, is counted and the
        // entry is passed over without a stop code.
        if (FILE_CTRL_GetMovieFilePath(0, uint16_t(walk.folder), uint16_t(walk.file), walk.filePath) != 0 ||
            (from_root = std::strchr(walk.filePath, '/')) == nullptr) {
            ++walk.pathFailures;
            return repair_outcome(2);
        }
        uint32_t result = MPRWRAPPER_MprMov_GetMp4ContentDetailInfo(g_mprsrvMprCtrlParam.mmgrId, from_root);
        if (result == 0) {
            g_mprsrvTc.tcCmdStat = 2;
            g_mprsrvTc.ctrlParam.tcCmdWaitEvent = kCmpMp4ContentDetail;
            return MPRSRV_TCEV_WAIT;
        }
        ++walk.detailFailures;
        return repair_outcome(2);
    }
    if (!repair_done(event)) return MPRSRV_TCEV_WAIT;
    // The first word of the event is the result and the content information starts at the second.
    // It is copied before the result is tested, so walk.detail means something only after outcome
    // 1.
    std::memcpy(walk.detail, event->data + 1, sizeof walk.detail);
    if (event->data[0] != 0) {
        ++walk.detailFailures;
        return repair_outcome(2);
    }
    return repair_outcome(1);
}

uint32_t ExecCmd_RegisterImportMp4Content(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    MprsrvMp4RepairWalk& walk = g_stMp4Repair;
    char path[MPRSRV_REC_ACCESS_PATH_SIZE];
    // A path that doesn't fit skips this one file and still gives outcome 1, so the walk goes on
    // with the next entry.
    if (!mprsrv_MakeAviAccessPath(walk.filePath, path, sizeof path)) {
        mprsrv_Log(0, "  !!!MP4 path too long to import: %s!!!", walk.filePath);
        return repair_outcome(1);
    }
    Mp4ContentInfo info{};
    static_assert(sizeof info == sizeof walk.detail, "the detail holds the content information");
    std::memcpy(&info, walk.detail, sizeof info);
    uint32_t registered = 0, contentId = 0;
    uint32_t result =
        MPRWRAPPER_MprAvi_RegisterImportMP4Content(g_mprsrvMprCtrlParam.mmgrId, &info, path, &registered, &contentId);
    mprsrv_Log(2, "  RegisterImportMP4Content(%s) = %u, exec %u", path, result, registered);
    // A result of 0 alone does not mean the file was taken in, so the total rises only when the
    // call also reports the registration.
    if (result == 0 && registered == 1) ++walk.imported;
    // The index leaves out a file that is no movie of this camera's kind (another brand, another
    // codec): it stays on the medium, unlisted, and is not a failure of the repair.
    else if (result == 0) mprsrv_Log(1, "  MP4 file left out of the index, not a movie this camera plays: %s", path);
    return repair_outcome(1);
}

uint32_t ExecCmd_RemoveRegisteredContents(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    MprsrvMp4RepairWalk& walk = g_stMp4Repair;
    uint32_t contentId = 0, group = 0;
    // The DCF number joins folder and file in one decimal number: folder 101 and file 23 give 101
    // * 10000 + 23 = 1010023.
    uint32_t dcf = walk.folder * 10000 + uint32_t(walk.file);
    // The removal runs only if the lookup gave an id. A failure of either leaves the total as it
    // is and does not stop the walk.
    if (MPRWRAPPER_MprAvi_GetContentIdFromDcfNumber(g_mprsrvMprCtrlParam.mmgrId, walk.typeCombi, dcf, &contentId) == 0 &&
        MPRWRAPPER_MprAvi_RemoveRegisteredContents(g_mprsrvMprCtrlParam.mmgrId, 1, &contentId, &group) == 0) {
        ++walk.removed;
    }
    return repair_outcome(1);
}

// Lets the messages queued before it (a cancel) be served between two batches of the walk.
uint32_t ExecCmd_CheckCancelRepairAsync(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        MprsrvMessage message{};
        message.moduleId = MPRSRV_MODULE_SELF;
        message.kind = MPRSRV_KIND_COMPLETION;
        message.id = MPRSRV_CMP_REPAIR_CANCEL_CHECK;
        // If the message can't be sent there would be no completion to wait for, so the step ends
        // at once and the walk goes on without the pause.
        if (CMN_SndMbf(MPRSRV_MBF, &message, sizeof message) != 0) {
            g_mprsrvTc.tcCmdStat = 0;
            mprsrv_ErrRecord(kRepairFile, "ExecCmd_CheckCancelRepairAsync", 0, __LINE__);
            return repair_outcome(1);
        }
        g_mprsrvTc.tcCmdStat = 2;
        g_mprsrvTc.ctrlParam.tcCmdWaitEvent = MPRSRV_CMP_REPAIR_CANCEL_CHECK;
        return MPRSRV_TCEV_WAIT;
    }
    if (!repair_done(event)) return MPRSRV_TCEV_WAIT;
    return repair_outcome(1);
}

uint32_t ExecCmd_Mpr_FlushAVIndexFile(MprsrvTcEvent*) {
    if (!repair_first_call()) return MPRSRV_TCEV_WAIT;
    uint32_t result = mprsrv_FlushAvIndex(MPRWRAPPER_MprAvi_FlushAVIndexFile, MPRSRV_AVI_FLUSH_LIMIT);
    if (result == 0) return repair_outcome(1);
    mprsrv_TcCmdErrSet(kRepairFile, "ExecCmd_Mpr_FlushAVIndexFile", kRepairKindAvi, result, __LINE__);
    return repair_outcome(2);
}

}  // namespace

// Finds the next word in which the bitmaps differ and lists its differences; false means the
// folder is done. wordIndex is where the search resumes, and mprsrv_Mp4RepairNextEntry moves it on
// after a finished list. Example: in word 2, index bits 0110 and file bits 0011 give an import of
// file 64 (bit 0) and a removal of file 66 (bit 2), while file 65 is in both and is left alone.
bool mprsrv_Mp4RepairMakeWorkList(MprsrvMp4RepairWalk& walk) {
    walk.workIndex = 0;
    walk.workCount = 0;
    while (walk.wordIndex < MPRSRV_MP4_BITMAP_WORDS &&
           walk.aviBitmap[walk.wordIndex] == walk.fileBitmap[walk.wordIndex]) {
        ++walk.wordIndex;
    }
    if (walk.wordIndex >= MPRSRV_MP4_BITMAP_WORDS) return false;
    uint32_t avi = walk.aviBitmap[walk.wordIndex];
    uint32_t file = walk.fileBitmap[walk.wordIndex];
    for (uint32_t bit = 0; bit < 32; ++bit) {
        uint32_t number = walk.wordIndex * 32 + bit;
        if (number > MPRSRV_MP4_FILE_MAX) break;
        bool in_avi = ((avi >> bit) & 1u) != 0;
        bool in_file = ((file >> bit) & 1u) != 0;
        // While only removals are allowed, files missing from the index are passed over; they are
        // met again when the walk returns to wrapFolder.
        if (walk.removeOnly != 0 && !in_avi) continue;
        if (in_avi && !in_file) {
            walk.work[walk.workCount++] = MprsrvMp4WorkEntry{uint16_t(number), MPRSRV_MP4_WORK_REMOVE};
        } else if (!in_avi && in_file) {
            walk.work[walk.workCount++] = MprsrvMp4WorkEntry{uint16_t(number), MPRSRV_MP4_WORK_IMPORT};
        }
    }
    // Only differences beyond the last file number: nothing to do in this word.
    if (walk.workCount == 0) {
        // A word whose only differences are imports also ends here while removeOnly is set. Each
        // recursion starts one word further, so its depth is bounded by the number of words.
        ++walk.wordIndex;
        return mprsrv_Mp4RepairMakeWorkList(walk);
    }
    return true;
}

// Decides on the entry about to be imported. The first time the index is full, the folder is
// remembered and the walk changes to removals only, which may make room. If it is full again after
// the walk has returned, wrapFolder is already set and the walk ends.
bool mprsrv_Mp4RepairCountAllows(MprsrvMp4RepairWalk& walk, uint32_t count) {
    if (count < MPRSRV_AVI_CONTENTS_FULL) return true;
    if (walk.wrapFolder != 0) {
        walk.stopCode = MPRSRV_MP4_STOP_AVI_FULL;
    } else {
        walk.wrapFolder = walk.folder;
        walk.removeOnly = 1;
    }
    return false;
}

uint32_t mprsrv_Mp4RepairNextEntry(MprsrvMp4RepairWalk& walk) {
    if (walk.stopCode == MPRSRV_MP4_STOP_AVI_FULL) return 1;
    ++walk.workIndex;
    // The list may have been made before the index was found full, so it can still hold imports.
    // With remove, import, import, remove and the index full at entry 1, entry 2 is skipped and
    // entry 3 comes next.
    while (walk.removeOnly == 1 && walk.workIndex < walk.workCount &&
           walk.work[walk.workIndex].kind == MPRSRV_MP4_WORK_IMPORT) {
        ++walk.workIndex;
    }
    if (walk.workIndex < walk.workCount) return 2;
    walk.workIndex = 0;
    walk.workCount = 0;
    ++walk.wordIndex;
    return 3;
}

// Moves to the next folder, or once back to the folder where the index became full; false ends the
// walk. Saved open data, a cancel and a full index end it from any folder.
bool mprsrv_Mp4RepairNextFolder(MprsrvMp4RepairWalk& walk, bool openDataSaved) {
    bool stopped = walk.stopCode == MPRSRV_MP4_STOP_CANCELLED || walk.stopCode == MPRSRV_MP4_STOP_AVI_FULL;
    if (!openDataSaved && !stopped && walk.folder < MPRSRV_MP4_FOLDER_LAST) {
        // Taken before the folder advances, so it counts the folder just finished: folder 549
        // gives 450 * 100 / 900 = 50. It stands still during removals only, as those folders are
        // walked again.
        if (walk.removeOnly == 0) walk.progress = (walk.folder - 99) * 100 / 900;
        ++walk.folder;
        walk_restart_folder(walk);
        return true;
    }
    mprsrv_Log(2, "  MP4 repair end: stop %u folder %u wrap %u", walk.stopCode, walk.folder, walk.wrapFolder);
    // The second pass runs from wrapFolder to the last folder with imports allowed again. The
    // wrapped flag limits it to one, so the walk can't circle.
    if (!openDataSaved && !stopped && walk.wrapped == 0 && walk.wrapFolder != 0 &&
        walk.folder >= MPRSRV_MP4_FOLDER_LAST) {
        walk.folder = walk.wrapFolder;
        walk_restart_folder(walk);
        walk.removeOnly = 0;
        walk.wrapped = 1;
        return true;
    }
    walk.progress = 100;
    return false;
}

// Splits the flags into single-bit steps, lowest bit first: flags 0x05 give the list 1, 4 and a
// count of 2. Bits above the fifth add no step, and with no step at all the return value is 2 and
// not 1.
uint32_t mprsrv_RepairMakeSteps(MprsrvRepairParam& param, uint8_t flags) {
    param.flags = flags;
    param.stepCount = 0;
    param.stepIndex = 0;
    std::memset(param.stepList, 0, sizeof param.stepList);
    for (uint8_t bit = 0; bit < 5; ++bit) {
        if ((flags & (1u << bit)) != 0) param.stepList[param.stepCount++] = uint8_t(1u << bit);
    }
    return param.stepCount != 0 ? 1 : 2;
}

// The types do not follow the order of the bits, so they can't be derived by shifting: steps 4, 8
// and 16 have types 4, 2 and 3.
uint32_t mprsrv_RepairTypeOfStep(uint8_t step) {
    switch (step) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 4;
    case 8: return 2;
    case 16: return 3;
    default: return 0;
    }
}

// Replaces whatever stands before the first slash by the index's own prefix: "a:/b.mp4" becomes
// "vx:/b.mp4". Fails on a null pointer, a size of 0 or a path without a slash.
bool mprsrv_MakeAviAccessPath(const char* filePath, char* path, uint32_t size) {
    const char* from_root = filePath != nullptr ? std::strchr(filePath, '/') : nullptr;
    if (from_root == nullptr || path == nullptr || size == 0) return false;
    int n = std::snprintf(path, size, "vx:%s", from_root);
    // snprintf returns the length the whole text needs, so a value of size or more means it was
    // cut. That example has 9 characters and needs a buffer of 10. On failure the buffer may hold
    // the cut text.
    return n > 0 && uint32_t(n) < size;
}

// Hands the result over as a message to this module's own mailbox, so that the walk is changed
// only by the waiting step and not from within the callback.
void mprsrv_GetMovieBitmapCallBack(const void* record) {
    MprsrvMessage message{};
    message.moduleId = MPRSRV_MODULE_SELF;
    message.kind = MPRSRV_KIND_COMPLETION;
    message.id = MPRSRV_CMP_MOVIE_BITMAP;
    if (record != nullptr) {
        std::memcpy(message.param, record, sizeof(FileCtrlMovieBitmapDone));
        message.paramSize = sizeof(FileCtrlMovieBitmapDone);
    } else {
        // No record: the request failed without a word of its own.
        FileCtrlMovieBitmapDone failed{};
        // Any value other than 0 makes the waiting step take its failure branch.
        failed.result = 1;
        std::memcpy(message.param, &failed, sizeof failed);
        message.paramSize = sizeof failed;
    }
    if (CMN_SndMbf(MPRSRV_MBF, &message, sizeof message) != 0) {
        mprsrv_ErrRecord(kRepairFile, "mprsrv_GetMovieBitmapCallBack", 0, __LINE__);
    }
}

// Calls the flush again and again until it reports that it is done, since one call may do only
// part of the work. Returns 0 when done, the call's own error at once, or 1 for a null function or
// when the limit is used up; a limit of 0 makes no call and returns 1.
uint32_t mprsrv_FlushAvIndex(MprsrvAviFlushFunc flush, uint32_t limit) {
    if (flush == nullptr) return 1;
    for (uint32_t call = 0; call < limit; ++call) {
        uint32_t done = 0;
        uint32_t result = flush(g_mprsrvMprCtrlParam.mmgrId, &done);
        if (result != 0) return result;
        if (done != 0) return 0;
    }
    mprsrv_Log(0, "  !!!AV index flush not done after %u calls.!!!", limit);
    return 1;
}

// Ties the step functions to the names under which they are registered. They are local to this
// unit, so this table is the only way to reach them, and a new step needs its entry here.
void mprsrv_TccmdRepairInit() {
    static const struct {
        const char* name;
        MprsrvTcCmdFunc command;
    } kCommands[] = {
        {"_CHECKCANCELREPAIR", ExecCmd_CheckCancelRepair},
        {"_CHECKNEEDREPAIRMP4", ExecCmd_CheckNeedRepairMp4},
        {"_CHECKREPAIRREADYMP4LOOP", ExecCmd_CheckRepairReadyMp4Loop},
        {"_CREATEREPAIREXECLISTINARRAY", ExecCmd_CreateRepairExecListInArray},
        {"_CHECKIMPORTORREMOVE", ExecCmd_CheckImportOrRemove},
        {"_CHECKCONTENTSCOUNT", ExecCmd_CheckContentsCount},
        {"_CHECKFLUSHTOAVI", ExecCmd_CheckFlushToAvi},
        {"_CHECKENDOFREMOVEANDIMPORT", ExecCmd_CheckEndOfRemoveAndImport},
        {"_CHECKREPAIRMP4LOOP", ExecCmd_CheckRepairMp4Loop},
        {"_MPR_FLUSHAVINDEXFILE", ExecCmd_Mpr_FlushAVIndexFile},
        {"_CLEARREPAIRINFO", ExecCmd_ClearRepairInfo},
        {"_CREATEAVIAVCHDPARAM", ExecCmd_CreateAviAvchdParam},
        {"_SETREPAIRAVIPARAM", ExecCmd_SetRepairAviParam},
        {"_GETREPAIRINFO", ExecCmd_GetRepairInfo},
        {"_BEGINAVIREPAIR", ExecCmd_BeginAviRepair},
        {"_REPAIRAVI", ExecCmd_RepairAvi},
        {"_ENDAVIREPAIR", ExecCmd_EndAviRepair},
        {"_CHECKREPAIRAVILOOP", ExecCmd_CheckRepairAviLoop},
        {"_CHECKREPAIREND", ExecCmd_CheckRepairEnd},
        {"_CHECKNEEDMP4REPAIR", ExecCmd_CheckNeedMp4Repair},
        {"_GETCONTENTEXISTBITMAPFROMFILE", ExecCmd_GetContentExistBitmapFromFile},
        {"_GETCONTENTEXISTBITMAPFROMAVI", ExecCmd_GetContentExistBitmapFromAvi},
        {"_GETMP4CONTENTDETAILINFO", ExecCmd_GetMp4ContentDetailInfo},
        {"_REGISTERIMPORTMP4CONTENT", ExecCmd_RegisterImportMp4Content},
        {"_REMOVEREGISTEREDCONTENTS", ExecCmd_RemoveRegisteredContents},
        {"_CHECKCANCELREPAIRASYNC", ExecCmd_CheckCancelRepairAsync},
    };
    for (const auto& entry : kCommands) mprsrv_SetTcCmd(entry.name, entry.command);
}
