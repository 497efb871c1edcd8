// The format, USB, suspend and resume commands, the mount-state changes, and the end commands
// that post a chart's result and tell the application how its operation ended.
#include <cstring>

#include "fs/file_ctrl/file_ctrl.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"
#include "mprsrv/src/tccmd/tccmd.h"

// These records carry a result from the step that produces it to the end command that reports it.
// mprsrv_OtherTcStartHook clears a record when its chart starts, so a result left by an earlier
// run can't be reported as the new one.
MprsrvFormatParam g_stFormatParam = {};
MprsrvRepairParam g_stRepairParam = {};
MprsrvOpResult g_stRestoreParam = {};
MprsrvOpResult g_stDisposeParam = {};
MprsrvOpResult g_stSalvageParam = {};

namespace {

constexpr const char* kOtherFile = "src/tccmd/tccmd_other.c";
// Each id is matched against event->m_cmd in other_done, so it has to stay paired with the request
// that is issued just before it is passed to other_ask.
constexpr uint32_t kCmpFsFormat = 0x704C;
constexpr uint32_t kCmpMprFormat = 0x40000003;
constexpr uint32_t kCmpSuspend = 0x40000004;
constexpr uint32_t kCmpResume = 0x40000005;
constexpr uint32_t kCmpUtility = 0x40000017;
constexpr uint32_t kCmpSalvage = 0x40000001;
constexpr uint32_t kCmpRestore = 0x40000002;
constexpr uint32_t kCmpDispose = 0x41000007;
constexpr uint32_t kRecoveryFailed = 3;
constexpr uint32_t kMovieRlFactor = 0x08000000;
// The kind tells mprsrv_TcCmdErrSet whose numbering a code belongs to: this one goes with
// media-core results, the next with results of the file control calls.
constexpr uint32_t kOtherKindMovie = 2;
constexpr uint32_t kOtherKindFile = 4;
// A file system completion has its result at data[5], while a media-core completion has it at
// data[0]. Reading the wrong index would take an unrelated word for the result.
constexpr uint32_t kOtherFsWord = 5;
constexpr uint16_t kAppGetInfo = 18;
constexpr uint16_t kAppRecovery = 20;
constexpr uint16_t kAppSalvage = 21;
constexpr uint16_t kAppRestore = 22;
constexpr uint16_t kAppDispose = 23;
constexpr uint16_t kAppRepairReady = 24;
constexpr uint16_t kAppRepairExec = 25;
constexpr uint16_t kAppExit = 0x8012;
constexpr uint16_t kAppNeedRestore = 0x8013;
constexpr uint16_t kAppNeedSalvage = 0x8014;
constexpr int32_t kUpdModule = 39;
// The other category's charts whose records their start clears.
constexpr uint32_t kChartFormat = 2;
constexpr uint32_t kChartRepairReady = 5;
constexpr uint32_t kChartRepairExec = 6;
constexpr uint32_t kChartRestore = 7;
constexpr uint32_t kChartDispose = 8;
constexpr uint32_t kChartSalvage = 10;
constexpr uint32_t kFirstMp4Folder = 100;
constexpr uint32_t kTypesMpeg4Mp4 = 4;
constexpr uint32_t kTypesAvcMp4 = 8;

// Turns a 1-based outcome number into an event: 1 gives MPRSRV_TCEV_OUT1 and 3 gives the value two
// above it. It relies on the outcome events being consecutive, and 0 is not a valid number.
uint32_t other_outcome(uint32_t number) { return MPRSRV_TCEV_OUT1 + number - 1; }

// Guard of the steps that finish within one call. State 1 marks the step's first call; it drops to
// 0 before the work, so a later event finds 0, gets WAIT and can't run the work twice.
bool other_first_call() {
    if (g_mprsrvTc.tcCmdStat != 1) return false;
    g_mprsrvTc.tcCmdStat = 0;
    return true;
}

// Called with the result of a request that has already been issued. A zero result leaves state 2
// with the completion to wait for, and the caller returns WAIT. Any other result puts the state
// back to 0 and returns false: the caller must then finish the step itself, because it no longer
// waits for anything.
bool other_ask(uint32_t completion, uint32_t result) {
    g_mprsrvTc.tcCmdStat = 2;
    g_mprsrvTc.ctrlParam.tcCmdWaitEvent = completion;
    if (result == 0) return true;
    g_mprsrvTc.tcCmdStat = 0;
    return false;
}

// An event counts only in state 2 and with the awaited id; any other leaves the state alone and
// the wait goes on. Callers read event->data only after this returned true, since another event's
// words mean something else.
bool other_done(const MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat != 2 || event->m_cmd != g_mprsrvTc.ctrlParam.tcCmdWaitEvent) return false;
    g_mprsrvTc.tcCmdStat = 0;
    return true;
}

// The payload is the address of the by-value parameter, so it is valid only until this function
// returns.
void notify_word(uint16_t id, uint32_t word) { mprsrv_ExecAppCb(id, &word, sizeof word); }

// Records the media core's result as the chart's error (first error wins).
void record_movie_result(uint32_t result) {
    // Zero records nothing, so callers can pass a completion's word without testing it first.
    // Suspend, resume and utility all report through here and share this function name and line in
    // the error record.
    if (result != 0) mprsrv_TcCmdErrSet(kOtherFile, "ExecCmd_Other", kOtherKindMovie, result, __LINE__);
}

// Starts the progress at 0; ExecCmd_FormatExecEnd moves it to 99.
uint32_t ExecCmd_InitFormatParam(MprsrvTcEvent*) {
    if (!other_first_call()) return MPRSRV_TCEV_WAIT;
    g_stFormatParam = MprsrvFormatParam{};
    MPRSRV_MEDIA_DB_SetFormatProgress(0);
    return other_outcome(1);
}

// Formats the file system on the drive of the saved request. A refusal and a failed completion
// both end with outcome 1: the error travels in g_stFormatParam.fsResult, and
// ExecCmd_FormatExecEnd hands it to the requester.
uint32_t ExecCmd_Fs_Format(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        MprsrvOtherFormatReq saved{};
        MPRSRV_OTHER_GetSavedFormat(&saved);
        const FileCtrlDriveReq request{saved.word, MPRSRV_FormatCb};
        uint32_t id = 0;
        int32_t result = FILE_CTRL_FormatMedia(&request, &id);
        if (other_ask(kCmpFsFormat, uint32_t(result))) return MPRSRV_TCEV_WAIT;
        // Refused: no completion comes; the refusal is the format's result.
        mprsrv_TcCmdErrSet(kOtherFile, "ExecCmd_Fs_Format", kOtherKindFile, uint32_t(result), __LINE__);
        g_stFormatParam.fsResult = uint32_t(result);
        return other_outcome(1);
    }
    if (!other_done(event)) return MPRSRV_TCEV_WAIT;
    g_stFormatParam.fsResult = event->data[kOtherFsWord];
    return other_outcome(1);
}

// Second half of a format, done by the media core on the drive letter that matches the current
// media state. Its result is kept beside the file system's, so neither overwrites the other.
uint32_t ExecCmd_Mpr_Format(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        const char* drive = mprsrv_FormatDriveLetter(mprsrv_GetMediaStateRecord().state);
        uint32_t result = MPRWRAPPER_MprMov_Format(g_mprsrvMprCtrlParam.mmgrId, drive);
        if (other_ask(kCmpMprFormat, result)) return MPRSRV_TCEV_WAIT;
        g_stFormatParam.mprResult = result;
        return other_outcome(1);
    }
    if (!other_done(event)) return MPRSRV_TCEV_WAIT;
    uint32_t result = event->data[0];
    // Only a successful format moves the mount state on; after a failure it stays as it was, while
    // the chart still continues with outcome 1.
    if (result == 0) mprsrv_SetMntStat(MPRSRV_MNTSTAT_MPRMNT);
    g_stFormatParam.mprResult = result;
    return other_outcome(1);
}

uint32_t ExecCmd_FormatExecEnd(MprsrvTcEvent*) {
    if (!other_first_call()) return MPRSRV_TCEV_WAIT;
    MPRSRV_MEDIA_DB_SetFormatProgress(99);
    MprsrvOtherFormatReq saved{};
    MPRSRV_OTHER_GetSavedFormat(&saved);
    // The callback is optional. Its record is two words, a leading 0 and the combined result, and
    // it lives on the stack, so it is valid only during the call. The requester is called before
    // the chart's result is posted, the reverse of ExecCmd_UsbEnd.
    if (saved.callback != nullptr) {
        const uint32_t record[2] = {0, mprsrv_FormatResultWord(g_stFormatParam)};
        saved.callback(record);
    }
    mprsrv_SendTcResult(1);
    return other_outcome(1);
}

uint32_t ExecCmd_UsbEnd(MprsrvTcEvent*) {
    if (!other_first_call()) return MPRSRV_TCEV_WAIT;
    mprsrv_SendTcResult(1);
    MprsrvOtherUsbReq saved{};
    MPRSRV_OTHER_GetSavedUsb(&saved);
    if (saved.callback != nullptr) saved.callback(0);
    return other_outcome(1);
}

// A cancel is handled at two moments. Pending before the request, it ends the step with outcome 1
// and the media core is not asked; arriving during the wait, it is passed on to the media core.
uint32_t ExecCmd_Suspend(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        if (g_mprsrvTc.ctrlParam.cancelFlag != 0) {
            g_mprsrvTc.tcCmdStat = 0;
            return other_outcome(1);
        }
        uint32_t result = MPRWRAPPER_MprMov_Suspend();
        if (other_ask(kCmpSuspend, result)) return MPRSRV_TCEV_WAIT;
        record_movie_result(result);
        return other_outcome(1);
    }
    // Tested before other_done, which would treat the cancel as a foreign event and drop it. The
    // state stays 2 after forwarding it: the step still ends through the suspend's own completion,
    // whose result is recorded as usual.
    if (g_mprsrvTc.tcCmdStat == 2 && event->m_cmd == MPRSRV_TCEV_CANCEL) {
        mprsrv_Log(2, "  MprMov_CancelSuspend() = %u", MPRWRAPPER_MprMov_CancelSuspend());
        return MPRSRV_TCEV_WAIT;
    }
    if (!other_done(event)) return MPRSRV_TCEV_WAIT;
    record_movie_result(event->data[0]);
    return other_outcome(1);
}

// Same pattern as the suspend but without a cancel path: a cancel event that arrives during the
// wait fails the id test in other_done and the wait goes on.
uint32_t ExecCmd_Resume(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        uint32_t result = MPRWRAPPER_MprMov_Resume();
        if (other_ask(kCmpResume, result)) return MPRSRV_TCEV_WAIT;
        record_movie_result(result);
        return other_outcome(1);
    }
    if (!other_done(event)) return MPRSRV_TCEV_WAIT;
    record_movie_result(event->data[0]);
    return other_outcome(1);
}

uint32_t ExecCmd_Utility(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        uint32_t result = MPRWRAPPER_MprMov_ExecMprUtility(0, nullptr);
        if (other_ask(kCmpUtility, result)) return MPRSRV_TCEV_WAIT;
        record_movie_result(result);
        return other_outcome(1);
    }
    if (!other_done(event)) return MPRSRV_TCEV_WAIT;
    record_movie_result(event->data[0]);
    return other_outcome(1);
}

// The file system counts as mounted while the drive reports itself mounted, or any status
// but 1.
uint32_t mprsrv_ChkFsMntStatFromDrvInfo(const FileCtrlDriveInfo& drive) {
    mprsrv_Log(2, "  pDriveInfo->mount    0x%X", drive.mount);
    mprsrv_Log(2, "  pDriveInfo->status   0x%X", drive.status);
    // The comparisons bind first, then ||, then the conditional. So mount 0 with status 1 is the
    // one case that gives 0 among mount values other than 1; mount 0 with status 0 gives 1, and
    // mount 1 gives 1 whatever the status.
    return drive.mount == 1 || drive.status != 1 ? 1 : 0;
}

// Outcome 3 stands both for a failed query and for a drive that is not mounted. Only the failed
// query records an error, which is how the two can be told apart afterwards.
uint32_t ExecCmd_Fs_GetDriveInfo(MprsrvTcEvent*) {
    if (!other_first_call()) return MPRSRV_TCEV_WAIT;
    FileCtrlDriveInfo drive{};
    int32_t result = FILE_CTRL_GetDriveInfoForResume(0, &drive);
    if (result != 0) {
        mprsrv_TcCmdErrSet(kOtherFile, "ExecCmd_Fs_GetDriveInfo", kOtherKindFile, uint32_t(result), __LINE__);
        return other_outcome(3);
    }
    return mprsrv_ChkFsMntStatFromDrvInfo(drive) ? other_outcome(1) : other_outcome(3);
}

// Shared body of the three mount-state commands below, which differ only in the state they pass.
uint32_t set_mount_state(uint32_t state) {
    if (!other_first_call()) return MPRSRV_TCEV_WAIT;
    mprsrv_SetMntStat(state);
    return other_outcome(1);
}
uint32_t ExecCmd_ChangeMstatFsUnmount(MprsrvTcEvent*) { return set_mount_state(MPRSRV_MNTSTAT_NOMED); }
uint32_t ExecCmd_ChangeMstatFsMount(MprsrvTcEvent*) { return set_mount_state(MPRSRV_MNTSTAT_FSMNT); }
uint32_t ExecCmd_ChangeMstatMprLoad(MprsrvTcEvent*) { return set_mount_state(MPRSRV_MNTSTAT_MPRLOAD); }

uint32_t ExecCmd_SetCodecType(MprsrvTcEvent*) {
    if (!other_first_call()) return MPRSRV_TCEV_WAIT;
    return other_outcome(1);
}

// An end that posts success and reports one word to the application.
uint32_t end_with_word(uint16_t id, uint32_t word) {
    // Callers compute the word before this guard runs, so on a repeated call it is computed and
    // then discarded. The expression passed in must therefore have no side effects.
    if (!other_first_call()) return MPRSRV_TCEV_WAIT;
    mprsrv_SendTcResult(1);
    notify_word(id, word);
    return other_outcome(1);
}

uint32_t ExecCmd_GetInfoEnd(MprsrvTcEvent*) {
    if (!other_first_call()) return MPRSRV_TCEV_WAIT;
    mprsrv_SendTcResult(1);
    // Two words instead of one, so this end can't go through end_with_word, which sends a payload
    // of four bytes.
    const uint32_t data[2] = {0, 0};
    mprsrv_ExecAppCb(kAppGetInfo, data, sizeof data);
    return other_outcome(1);
}
uint32_t ExecCmd_RepairReadyEnd(MprsrvTcEvent*) {
    return end_with_word(kAppRepairReady, mprsrv_RepairReadyCode(g_stRepairParam, g_stMp4Repair));
}
uint32_t ExecCmd_RepairExecEnd(MprsrvTcEvent*) {
    return end_with_word(kAppRepairExec, mprsrv_RepairExecCode(g_stRepairParam, g_stMp4Repair));
}

// The common end: the chart's result, success.
uint32_t ExecCmd_CmnEnd(MprsrvTcEvent*) {
    if (!other_first_call()) return MPRSRV_TCEV_WAIT;
    // A failed post is only recorded; the step still ends with outcome 1.
    if (mprsrv_SendTcResult(1) != 0) mprsrv_ErrRecord(kOtherFile, "ExecCmd_CmnEnd", 0, __LINE__);
    return other_outcome(1);
}

// The end of a resume: the firmware update's suspend callback hears that the media core runs.
uint32_t ExecCmd_ResumeEnd(MprsrvTcEvent*) {
    if (!other_first_call()) return MPRSRV_TCEV_WAIT;
    // A null callback means that nobody registered for the suspend, and the step goes on. The
    // callback runs before the chart's result is posted.
    if (MprsrvUpdCallback callback = mprsrv_GetUpdSuspendCallback(); callback != nullptr) callback(kUpdModule, 0);
    if (mprsrv_SendTcResult(1) != 0) mprsrv_ErrRecord(kOtherFile, "ExecCmd_ResumeEnd", 0, __LINE__);
    return other_outcome(1);
}
// These three ends reduce the media core's code to 0 or 1. A stored result of 5, for example,
// reaches the application as 1; the code itself stays in the record.
uint32_t ExecCmd_RestoreEnd(MprsrvTcEvent*) { return end_with_word(kAppRestore, g_stRestoreParam.result != 0 ? 1 : 0); }
uint32_t ExecCmd_DisposeEnd(MprsrvTcEvent*) { return end_with_word(kAppDispose, g_stDisposeParam.result != 0 ? 1 : 0); }
uint32_t ExecCmd_SalvageEnd(MprsrvTcEvent*) { return end_with_word(kAppSalvage, g_stSalvageParam.result != 0 ? 1 : 0); }

uint32_t ExecCmd_RecExitEnd(MprsrvTcEvent*) {
    if (!other_first_call()) return MPRSRV_TCEV_WAIT;
    mprsrv_SendTcResult(1);
    uint32_t recovery = MPRSRV_MEDIA_DB_GetRecoveryStatus();
    // The exit notice goes out for recovery status 2, and for status 3 only if no open data was
    // saved. With status 3 and saved data the application hears nothing here, yet the chart still
    // ends normally.
    if (recovery == 2 || (recovery == 3 && g_mprsrvSaveParam.mediaParam.bIsOpenDataSaved == 0)) notify_word(kAppExit, 0);
    return other_outcome(1);
}

// Reports how a recovery ended and whether the medium needs more work. With status 3 a pending
// restore is tested before a salvage, so if both are set only the restore is requested; either
// request follows a recovery word of 1. Status 3 with neither pending reports 0 and leaves the
// release lock untouched.
uint32_t ExecCmd_RecoveryEnd(MprsrvTcEvent*) {
    if (!other_first_call()) return MPRSRV_TCEV_WAIT;
    if (MPRSRV_MEDIA_DB_GetRecoveryStatus() == 3) {
        if (MPRSRV_MEDIA_DB_GetRestoreStatus() == 1) {
            notify_word(kAppRecovery, 1);
            notify_word(kAppNeedRestore, 0);
        } else if (MPRSRV_MEDIA_DB_GetSalvageReset() == 1) {
            notify_word(kAppRecovery, 1);
            notify_word(kAppNeedSalvage, 0);
        } else {
            notify_word(kAppRecovery, 0);
        }
    } else {
        MPRSRV_ChangeReleaseLock(kMovieRlFactor, 0);
        notify_word(kAppRecovery, 0);
    }
    // Cleared only after the branches above have read it. ExecCmd_OpenEnd takes a nonzero status
    // as a recovery still outstanding and would send the exit notice.
    MPRSRV_MEDIA_DB_SetRecoveryStatus(0);
    mprsrv_SendTcResult(1);
    return other_outcome(1);
}

uint32_t ExecCmd_OpenEnd(MprsrvTcEvent*) {
    if (!other_first_call()) return MPRSRV_TCEV_WAIT;
    mprsrv_SendTcResult(1);
    // Recovery goes first: while its status is nonzero, the restore state is not looked at and the
    // lock factor is not changed. Otherwise the factor is set to 1 if a restore is pending, before
    // the application is told, and to 0 if not.
    if (MPRSRV_MEDIA_DB_GetRecoveryStatus() != 0) {
        notify_word(kAppExit, 0);
    } else if (MPRSRV_MEDIA_DB_GetRestoreStatus() == 1) {
        MPRSRV_ChangeReleaseLock(kMovieRlFactor, 1);
        notify_word(kAppNeedRestore, 0);
    } else {
        MPRSRV_ChangeReleaseLock(kMovieRlFactor, 0);
    }
    return other_outcome(1);
}

uint32_t ExecCmd_LoadEnd(MprsrvTcEvent*) {
    if (!other_first_call()) return MPRSRV_TCEV_WAIT;
    mprsrv_SendTcResult(1);
    return other_outcome(1);
}

}  // namespace

const char* mprsrv_FormatDriveLetter(uint32_t state) {
    const char* device = nullptr;
    // "A:" is the result if mprsrv_ChooseMountDevice leaves the pointer alone. The device it
    // chooses is not needed here and is dropped.
    const char* drive = "A:";
    mprsrv_ChooseMountDevice(state, &device, &drive);
    return drive;
}

uint32_t mprsrv_FormatResultWord(const MprsrvFormatParam& param) {
    // The file system's result takes the low byte and the media core's starts at bit 8: fsResult 2
    // with mprResult 3 gives 0x302, and 0 means both succeeded. The two can be separated again
    // only while fsResult fits in eight bits.
    return param.fsResult | (param.mprResult << 8);
}

// The order of the tests sets the priority: a cancel from either side gives 7 even if the other
// side failed, then any failure gives 1. The 11 for a needed MP4 repair is given only if the
// request's flags include MP4; otherwise the code is 0.
uint32_t mprsrv_RepairReadyCode(const MprsrvRepairParam& param, const MprsrvMp4RepairWalk& walk) {
    if (param.result == MPRSRV_REPAIR_CANCELLED || walk.stopCode == MPRSRV_MP4_STOP_CANCELLED) return 7;
    if (param.result != 0 || walk.stopCode != 0) return 1;
    if ((param.flags & MPRSRV_REPAIR_FLAG_MP4) != 0 && walk.repairNeeded != 0) return 11;
    return 0;
}

uint32_t mprsrv_RepairExecCode(const MprsrvRepairParam& param, const MprsrvMp4RepairWalk& walk) {
    if (param.result == MPRSRV_REPAIR_CANCELLED || walk.stopCode == MPRSRV_MP4_STOP_CANCELLED) return 7;
    // A walk stopped by MPRSRV_MP4_STOP_AVI_FULL counts as done and gives 0, whereas
    // mprsrv_RepairReadyCode treats any nonzero stop code other than the cancel as a failure.
    if (param.result != 0 || (walk.stopCode != 0 && walk.stopCode != MPRSRV_MP4_STOP_AVI_FULL)) return 1;
    return 0;
}

// Runs at the start of a chart, through the registration in mprsrv_TccmdOtherInit. Charts without
// a case keep every record as it is.
void mprsrv_OtherTcStartHook(uint32_t svcTcNo) {
    switch (svcTcNo) {
    case kChartFormat: g_stFormatParam = MprsrvFormatParam{}; break;
    case kChartRepairReady:
        g_stRepairParam = MprsrvRepairParam{};
        g_stMp4Repair = MprsrvMp4RepairWalk{};
        g_stMp4Repair.folder = kFirstMp4Folder;
        g_stMp4Repair.typeCombi = mprsrv_GetSupportedCodecSet() == 2 ? kTypesMpeg4Mp4 : kTypesAvcMp4;
        break;
    case kChartRepairExec: {
        // The folder and types found by the ready chart are saved before the walk is cleared, or
        // the repair would lose its place. A folder from 100 to MPRSRV_MP4_FOLDER_LAST is kept;
        // anything else, such as the 0 of an unused walk, becomes 100. Types of 0 become 8.
        const uint32_t folder = g_stMp4Repair.folder;
        const uint32_t types = g_stMp4Repair.typeCombi;
        g_stRepairParam = MprsrvRepairParam{};
        g_stMp4Repair = MprsrvMp4RepairWalk{};
        g_stMp4Repair.folder = folder < kFirstMp4Folder || folder > MPRSRV_MP4_FOLDER_LAST ? kFirstMp4Folder : folder;
        g_stMp4Repair.typeCombi = types != 0 ? types : kTypesAvcMp4;
        break;
    }
    case kChartRestore: g_stRestoreParam = MprsrvOpResult{}; break;
    case kChartDispose: g_stDisposeParam = MprsrvOpResult{}; break;
    case kChartSalvage: g_stSalvageParam = MprsrvOpResult{}; break;
    default: break;
    }
}

namespace {

// Restore, dispose and salvage: the media core's operation on the medium, its result kept for
// the chart's end.
template <uint32_t (*Call)(uint32_t), uint32_t Completion>
uint32_t result_step(MprsrvTcEvent* event, MprsrvOpResult* param, const char* name) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        // Cleared at the request, so the record holds no older result while the operation runs.
        param->result = 0;
        uint32_t result = Call(g_mprsrvMprCtrlParam.mmgrId);
        mprsrv_Log(2, "  %s() = %u", name, result);
        if (other_ask(Completion, result)) return MPRSRV_TCEV_WAIT;
        param->result = result;  // refused: as its failed completion would have left it
        return other_outcome(1);
    }
    if (!other_done(event)) return MPRSRV_TCEV_WAIT;
    // Kept without recording a chart error and with outcome 1 even on failure; the matching end
    // command reports it to the application.
    param->result = event->data[0];
    return other_outcome(1);
}

uint32_t ExecCmd_Restore(MprsrvTcEvent* event) {
    return result_step<MPRWRAPPER_MprMov_Restore, kCmpRestore>(event, &g_stRestoreParam, "MprMov_Restore");
}
uint32_t ExecCmd_DisposeRestoreStatus(MprsrvTcEvent* event) {
    return result_step<MPRWRAPPER_MprMov_DisposeRestoreStatus, kCmpDispose>(event, &g_stDisposeParam,
                                                                           "MprMov_DisposeRestoreStatus");
}
uint32_t ExecCmd_Salvage(MprsrvTcEvent* event) {
    return result_step<MPRWRAPPER_MprMov_Salvage, kCmpSalvage>(event, &g_stSalvageParam, "MprMov_Salvage");
}

uint32_t ExecCmd_CheckRecoveryResult(MprsrvTcEvent*) {
    if (!other_first_call()) return MPRSRV_TCEV_WAIT;
    return MPRSRV_MEDIA_DB_GetRecoveryStatus() == kRecoveryFailed ? other_outcome(2) : other_outcome(1);
}

uint32_t ExecCmd_IsNeedSalvageReset(MprsrvTcEvent*) {
    if (!other_first_call()) return MPRSRV_TCEV_WAIT;
    uint32_t reset = 0;
    uint32_t result = MPRWRAPPER_MprMov_IsNeedSalvageReset(g_mprsrvMprCtrlParam.mmgrId, &reset);
    mprsrv_Log(2, "  MprMov_IsNeedSalvageReset() = %u, bReset = %u", result, reset);
    // Needs both a successful query and an answer of 1, so a failed query is stored as no reset
    // needed. ExecCmd_RecoveryEnd reads this value when the recovery status is 3.
    MPRSRV_MEDIA_DB_SetSalvageReset(result == 0 && reset == 1 ? 1 : 0);
    return other_outcome(1);
}

}  // namespace

// Binds the command names to their functions and installs the start hook. A name must match the
// one the charts use exactly. _RECEXITEND and _PLAYEXITEND share one function, so a change to it
// affects both exits.
void mprsrv_TccmdOtherInit() {
    static const struct {
        const char* name;
        MprsrvTcCmdFunc command;
    } kCommands[] = {
        {"_INITFORMATPARAM", ExecCmd_InitFormatParam},
        {"_FS_FORMAT", ExecCmd_Fs_Format},
        {"_MPR_FORMAT", ExecCmd_Mpr_Format},
        {"_FORMATEXECEND", ExecCmd_FormatExecEnd},
        {"_USBEND", ExecCmd_UsbEnd},
        {"_SUSPEND", ExecCmd_Suspend},
        {"_RESUME", ExecCmd_Resume},
        {"_UTILITY", ExecCmd_Utility},
        {"_FS_GETDRIVEINFO", ExecCmd_Fs_GetDriveInfo},
        {"_CHANGEMSTATFSUNMOUNT", ExecCmd_ChangeMstatFsUnmount},
        {"_CHANGEMSTATFSMOUNT", ExecCmd_ChangeMstatFsMount},
        {"_CHANGEMSTATMPRLOAD", ExecCmd_ChangeMstatMprLoad},
        {"_SETCODECTYPE", ExecCmd_SetCodecType},
        {"_GETINFOEND", ExecCmd_GetInfoEnd},
        {"_REPAIRREADYEND", ExecCmd_RepairReadyEnd},
        {"_REPAIREXECEND", ExecCmd_RepairExecEnd},
        {"_RESTOREEND", ExecCmd_RestoreEnd},
        {"_DISPOSEEND", ExecCmd_DisposeEnd},
        {"_SALVAGEEND", ExecCmd_SalvageEnd},
        {"_RECEXITEND", ExecCmd_RecExitEnd},
        {"_PLAYEXITEND", ExecCmd_RecExitEnd},
        {"_RECOVERYEND", ExecCmd_RecoveryEnd},
        {"_OPENEND", ExecCmd_OpenEnd},
        {"_LOADEND", ExecCmd_LoadEnd},
        {"_CMNEND", ExecCmd_CmnEnd},
        {"_RESUMEEND", ExecCmd_ResumeEnd},
        {"_RESTORE", ExecCmd_Restore},
        {"_DISPOSERESTORESTATUS", ExecCmd_DisposeRestoreStatus},
        {"_SALVAGE", ExecCmd_Salvage},
        {"_CHECKRECOVERYRESULT", ExecCmd_CheckRecoveryResult},
        {"_ISNEEDSALVAGERESET", ExecCmd_IsNeedSalvageReset},
    };
    for (const auto& entry : kCommands) mprsrv_SetTcCmd(entry.name, entry.command);
    mprsrv_SetOtherTcStartHook(mprsrv_OtherTcStartHook);
}
