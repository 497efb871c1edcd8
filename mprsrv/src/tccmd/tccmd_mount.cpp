// The mount and media commands: mounting and loading the medium in the media core, the file
// server's media notifications and their completions, and the server's media-state record.
#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/sys/sys_info.h"
#include "fs/efsrv/efsrv.h"
#include "fs/fmgr/fmgr.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/file_ctrl/file_img.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_callback.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/pbinfo/mprsrv_pbinfo.h"
#include "mprsrv/src/play/mprsrv_playlist.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"
#include "mprsrv/src/tccmd/tccmd.h"
#include "platform/bytes/byte_order.h"

uint32_t g_mprsrvMntStat = MPRSRV_MNTSTAT_INIT;
uint32_t g_mprsrvFsNotyStat = 1;

namespace {

constexpr const char* kMountFile = "src/tccmd/tccmd_mount.c";
constexpr uint32_t kErrKindOwn = 1;
constexpr uint32_t kErrKindMovie = 2;
constexpr uint32_t kErrKindBool = 5;
constexpr uint32_t kMovErSequence = 10;
constexpr uint32_t kMovErFailed = 13;
constexpr uint32_t kCodecSetAvchd = 4;
constexpr uint32_t kNoDrive = 0xFFFFFFFF;
constexpr uint8_t kWirelessCardFlags = 0x2;
constexpr uint16_t kModuleEvnt = 0x0201;
constexpr uint16_t kModuleSelf = 0x0E01;
constexpr uint16_t kEventNotifyCard = 0x7003;
// The file-server record of an event sits at byte 24 of the event (its data word 5).
constexpr uint32_t kFsRecordWord = 5;
constexpr uint32_t kFsRecordSize = 28;
constexpr uint16_t kEventMediaUsable = 0x7057;
constexpr uint32_t kMediaRlFactor = 0x08000000;  // the release lock while a medium is checked

// The 0x7057 to the event manager goes once per run of the program.
bool s_media_usable_sent = false;
bool s_arrived_write = false;
bool s_arrived_unmount = false;
uint32_t media_error_flag = 0;  // the medium failed to mount or load in the media core

uint32_t mount_result_of(const MprsrvTcEvent* event) { return event->data[0]; }

void fs_record_of(const MprsrvTcEvent* event, uint8_t* record) {
    std::memcpy(record, &event->data[kFsRecordWord], kFsRecordSize);
}

// The file server's mount result in a 0x7004 record: mounted while its bit 15 is clear.
uint16_t fs_mount_result(const uint8_t* record) { return static_cast<uint16_t>(ByteOrder_ReadLE16(record + 6)); }
uint32_t mprsrv_ChkFsMntStatFromCmpEvnt(uint32_t in) {
    mprsrv_Log(2, "mprsrv_ChkFsMntStatFromCmpEvnt IN_PARAM : 0x%X", in);
    return (in & 0x8000u) == 0 ? 1 : 0;
}
bool fs_mounted(const uint8_t* record) { return mprsrv_ChkFsMntStatFromCmpEvnt(fs_mount_result(record)) == 1; }

void fs_forward(const uint8_t* record) {
    std::memcpy(g_mprsrvPrepParam.eventRecord, record, sizeof g_mprsrvPrepParam.eventRecord);
}

void report(const char* function, uint32_t kind, uint32_t code, uint32_t line) {
    uint32_t converted = 0;
    mprsrv_TcCmdErr(kMountFile, function, kind, code, line, &converted);
}

// The synchronous form: works once per step, later calls wait.
bool sync_first_call() {
    if (g_mprsrvTc.tcCmdStat != 1) return false;
    g_mprsrvTc.tcCmdStat = 0;
    return true;
}

uint32_t outcome(uint32_t number) { return MPRSRV_TCEV_OUT1 + number - 1; }

// Starts an asynchronous step awaiting `completion`; a request refused when asked has no
// completion to come, so the step ends at once on the outcome its failure would give.
bool async_ask(uint32_t completion, uint32_t result, const char* function, uint32_t line) {
    g_mprsrvTc.tcCmdStat = 2;
    g_mprsrvTc.ctrlParam.tcCmdWaitEvent = completion;
    if (result == 0) return true;
    report(function, kErrKindMovie, result, line);
    g_mprsrvTc.tcCmdStat = 0;
    return false;
}

bool async_done(const MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat != 2 || event->m_cmd != g_mprsrvTc.ctrlParam.tcCmdWaitEvent) return false;
    g_mprsrvTc.tcCmdStat = 0;
    return true;
}


// ---- the media core -------------------------------------------------------------------------------

uint32_t mount_finish(uint32_t result) {
    if (result != 0) {
        media_error_flag = 1;
        report("ExecCmd_Mpr_Mount", kErrKindMovie, result, __LINE__);
    } else {
        mprsrv_SetMntStat(MPRSRV_MNTSTAT_MPRMNT);
    }
    return outcome(1);
}

uint32_t ExecCmd_Mpr_Mount(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        const char* device = nullptr;
        const char* drive = nullptr;
        mprsrv_ChooseMountDevice(mprsrv_GetMediaStateRecord().state, &device, &drive);
        uint32_t result = 0;
        if (device != nullptr) result = MPRWRAPPER_MprMov_ChangeDevice(g_mprsrvMprCtrlParam.mmgrId, 0, device, "vx:");
        if (result == 0) result = MPRWRAPPER_MprMov_Mount(g_mprsrvMprCtrlParam.mmgrId, drive);
        g_mprsrvTc.tcCmdStat = 2;
        g_mprsrvTc.ctrlParam.tcCmdWaitEvent = MPRSRV_CMP_MPR_MOUNT;
        if (result == 0) return MPRSRV_TCEV_WAIT;
        g_mprsrvTc.tcCmdStat = 0;
        return mount_finish(result);
    }
    if (!async_done(event)) return MPRSRV_TCEV_WAIT;
    return mount_finish(mount_result_of(event));
}

uint32_t unmount_finish(uint32_t result) {
    if (result == 0) return outcome(1);
    report("ExecCmd_Mpr_Unmount", kErrKindMovie, result, __LINE__);
    return result == kMovErSequence || result == kMovErFailed ? outcome(2) : outcome(1);
}

uint32_t ExecCmd_Mpr_Unmount(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        uint32_t result = MPRWRAPPER_MprMov_Unmount(g_mprsrvMprCtrlParam.mmgrId);
        g_mprsrvTc.tcCmdStat = 2;
        g_mprsrvTc.ctrlParam.tcCmdWaitEvent = MPRSRV_CMP_MPR_UNMOUNT;
        if (result == 0) return MPRSRV_TCEV_WAIT;
        g_mprsrvTc.tcCmdStat = 0;
        return unmount_finish(result);
    }
    if (!async_done(event)) return MPRSRV_TCEV_WAIT;
    return unmount_finish(mount_result_of(event));
}

uint32_t load_finish(uint32_t result) {
    if (result != 0) {
        media_error_flag = 1;
        report("ExecCmd_Mpr_Load", kErrKindMovie, result, __LINE__);
    } else {
        mprsrv_SetMntStat(MPRSRV_MNTSTAT_MPRLOAD);
    }
    return outcome(1);
}

uint32_t ExecCmd_Mpr_Load(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        if ((mprsrv_GetSupportedCodecSet() & kCodecSetAvchd) == 0) {
            g_mprsrvTc.tcCmdStat = 0;
            mprsrv_SetMntStat(MPRSRV_MNTSTAT_MPRLOAD);
            return outcome(1);
        }
        uint32_t result = MPRWRAPPER_MprMov_Load(g_mprsrvMprCtrlParam.mmgrId);
        g_mprsrvTc.tcCmdStat = 2;
        g_mprsrvTc.ctrlParam.tcCmdWaitEvent = MPRSRV_CMP_MPR_LOAD;
        if (result == 0) return MPRSRV_TCEV_WAIT;
        g_mprsrvTc.tcCmdStat = 0;
        return load_finish(result);
    }
    // A cancel only leaves its trace: the load's completion still ends the step.
    if (event->m_cmd == MPRSRV_TCEV_CANCEL) {
        mprsrv_Log(2, "  _MPR_LOAD cancel noted.");
        return MPRSRV_TCEV_WAIT;
    }
    if (!async_done(event)) return MPRSRV_TCEV_WAIT;
    return load_finish(mount_result_of(event));
}

uint32_t ExecCmd_Mpr_Unload(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        uint32_t result = MPRWRAPPER_MprMov_Unload(g_mprsrvMprCtrlParam.mmgrId);
        if (async_ask(MPRSRV_CMP_MPR_UNLOAD, result, "ExecCmd_Mpr_Unload", __LINE__)) return MPRSRV_TCEV_WAIT;
        mprsrv_SetMntStat(MPRSRV_MNTSTAT_MPRMNT);
        return outcome(1);
    }
    if (!async_done(event)) return MPRSRV_TCEV_WAIT;
    mprsrv_SetMntStat(MPRSRV_MNTSTAT_MPRMNT);
    return outcome(1);
}

// ---- what the media core tells of the medium ------------------------------------------------------
// Each record starts with its flag (0 valid, 1 the query failed); every byte is 0xFF before
// the flag and the data are written, so the fields of a failed query read as all ones.

constexpr uint32_t kCmpGetMovieRemain = 0x4100000A;
constexpr uint32_t kCmpGetInhInfo = 0x4100000B;
constexpr uint32_t kCmpGetMovieInhInfo = 0x4100000C;
constexpr uint32_t kCmpGetMediaInfo = 0x4100000D;
constexpr uint32_t kCmpGetMovieMediaInfo = 0x4100000E;
constexpr uint32_t kCmpNotifyPullOut = 0x41000005;
constexpr uint32_t kCmpGetRestoreStatus = 0x41000006;
constexpr uint16_t kAppRestoreNeeded = 0x8013;
constexpr uint32_t kAllContentTypes = 15;

// A query step: asks at its first call (a refusal ends it as a failed completion would),
// then waits for `completion`. `finish` stores the record from the result and the data words
// (null when refused) and gives the outcome.
template <uint32_t (*Ask)(uint32_t), uint32_t Completion, uint32_t (*Finish)(uint32_t, const uint32_t*)>
uint32_t query_step(MprsrvTcEvent* event, const char* function) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        uint32_t result = Ask(g_mprsrvMprCtrlParam.mmgrId);
        if (async_ask(Completion, result, function, __LINE__)) return MPRSRV_TCEV_WAIT;
        return Finish(result, nullptr);
    }
    if (!async_done(event)) return MPRSRV_TCEV_WAIT;
    if (event->data[0] != 0) report(function, kErrKindMovie, event->data[0], __LINE__);
    return Finish(event->data[0], event->data);
}

// The record of `words` words: {flag, data words 1..words-1}; {1, 0xFF...} after a failure.
template <uint32_t Words>
void query_record(uint32_t result, const uint32_t* data, uint32_t* record) {
    std::memset(record, 0xFF, Words * 4);
    record[0] = result == 0 && data != nullptr ? 0 : 1;
    if (record[0] == 0) std::memcpy(record + 1, data + 1, (Words - 1) * 4);
}

uint32_t media_info_finish(uint32_t result, const uint32_t* data) {
    uint32_t record[MPRSRV_MEDIA_DB_MEDIA_WORDS];
    query_record<MPRSRV_MEDIA_DB_MEDIA_WORDS>(result, data, record);
    uint32_t total[MPRSRV_MEDIA_DB_CONTENT_TOTAL_WORDS] = {1, 0};
    if (record[0] == 0) {
        uint32_t count = 0;
        uint32_t counted = MPRWRAPPER_MprAvi_GetContentsCountByType(g_mprsrvMprCtrlParam.mmgrId, kAllContentTypes, &count);
        uint8_t trace[7] = {};
        std::memcpy(trace, &counted, sizeof counted);
        CMN_BlogEventDataArgs(0x90, 0x8E000051, trace);
        if (counted == 0) {
            total[0] = 0;
            total[1] = count;
        }
    }
    MPRSRV_MEDIA_DB_SetMediaInfo(record);
    MPRSRV_MEDIA_DB_SetContentTotal(total);
    return outcome(1);
}

uint32_t movie_media_info_finish(uint32_t result, const uint32_t* data) {
    uint32_t record[MPRSRV_MEDIA_DB_MOVIE_MEDIA_WORDS];
    std::memset(record, 0xFF, sizeof record);
    record[0] = 1;
    if (result == 0 && data != nullptr) {
        record[0] = 0;
        uint8_t loaded = static_cast<uint8_t>(data[1]);  // isContentLoaded: one byte
        std::memcpy(&record[1], &loaded, 1);
        record[2] = data[2];
        record[3] = data[3];
    }
    MPRSRV_MEDIA_DB_SetMovieMediaInfo(record);
    return outcome(1);
}

// A record stored as the completion gave it.
template <uint32_t Words, void (*Store)(const uint32_t*)>
uint32_t plain_record_finish(uint32_t result, const uint32_t* data) {
    uint32_t record[Words];
    query_record<Words>(result, data, record);
    Store(record);
    return outcome(1);
}
constexpr auto inh_info_finish = plain_record_finish<MPRSRV_MEDIA_DB_INH_WORDS, MPRSRV_MEDIA_DB_SetInhInfo>;
constexpr auto movie_inh_info_finish =
    plain_record_finish<MPRSRV_MEDIA_DB_MOVIE_INH_WORDS, MPRSRV_MEDIA_DB_SetMovieInhInfo>;
constexpr auto movie_remain_finish =
    plain_record_finish<MPRSRV_MEDIA_DB_MOVIE_REMAIN_WORDS, MPRSRV_MEDIA_DB_SetMovieRemain>;

// ---- the file server's capacity of the medium ----------------------------------------------------

constexpr uint32_t kCmpPrepareGetCapacity = 0x10000007;
constexpr uint8_t kBlogFsParam = 145;

// Asks the file server to prepare the medium's capacity (request 52) and waits for its answer;
// the answer's result is only traced. A refused request ends the step at once.
uint32_t ExecCmd_PrepareGetCapacity(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        const FileCtrlDriveReq req{0, MPRSRV_PrepareGetCapacityCb};
        uint32_t id = 0;
        int32_t result = FILE_CTRL_PrepareGetCapacity(&req, &id);
        uint8_t trace[7] = {kBlogFsParam};
        std::memcpy(trace + 1, &result, sizeof result);
        CMN_BlogEventDataArgs(0x90, 0x8E0000AB, trace);
        g_mprsrvTc.tcCmdStat = 2;
        g_mprsrvTc.ctrlParam.tcCmdWaitEvent = kCmpPrepareGetCapacity;
        if (result == 0) return MPRSRV_TCEV_WAIT;
        mprsrv_Log(0, "  !!!FILE_CTRL_PrepareGetCapacity() = %d!!!", result);
        g_mprsrvTc.tcCmdStat = 0;
        return outcome(1);
    }
    if (!async_done(event)) return MPRSRV_TCEV_WAIT;
    FileCtrlDone done{};
    std::memcpy(&done, &event->data[kFsRecordWord], sizeof done);
    // The two halves of the result, as the file server gave it.
    const uint16_t halves[2] = {static_cast<uint16_t>(done.result >> 16), static_cast<uint16_t>(done.result)};
    uint8_t trace[7] = {};
    std::memcpy(trace, halves, sizeof halves);
    CMN_BlogEventDataArgs(0x90, 0x8E0000AC, trace);
    mprsrv_Log(2, "  PrepareGetCapacity result = 0x%X", done.result);
    return outcome(1);
}

uint32_t ExecCmd_Mpr_GetMediaInfo(MprsrvTcEvent* event) {
    return query_step<MPRWRAPPER_MprMov_GetMediaInfo, kCmpGetMediaInfo, media_info_finish>(event,
                                                                                         "ExecCmd_Mpr_GetMediaInfo");
}
uint32_t ExecCmd_Mpr_GetMovieMediaInfo(MprsrvTcEvent* event) {
    return query_step<MPRWRAPPER_MprMov_GetMovieMediaInfo, kCmpGetMovieMediaInfo, movie_media_info_finish>(
        event, "ExecCmd_Mpr_GetMovieMediaInfo");
}
uint32_t ExecCmd_Mpr_GetInhInfo(MprsrvTcEvent* event) {
    return query_step<MPRWRAPPER_MprMov_GetInhInfo, kCmpGetInhInfo, inh_info_finish>(event, "ExecCmd_Mpr_GetInhInfo");
}
uint32_t ExecCmd_Mpr_GetMovieInhInfo(MprsrvTcEvent* event) {
    return query_step<MPRWRAPPER_MprMov_GetMovieInhInfo, kCmpGetMovieInhInfo, movie_inh_info_finish>(
        event, "ExecCmd_Mpr_GetMovieInhInfo");
}
uint32_t ExecCmd_Mpr_GetMovieRemain(MprsrvTcEvent* event) {
    return query_step<MPRWRAPPER_MprMov_GetMovieRemain, kCmpGetMovieRemain, movie_remain_finish>(
        event, "ExecCmd_Mpr_GetMovieRemain");
}

// The pull-out notification holds the AV-index semaphore from its request (the wrapper takes
// it) to its completion, so that no AV-index query runs on a medium that is going.
uint32_t ExecCmd_Mpr_NotifyPullOutMedia(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        uint32_t result = MPRWRAPPER_MprMov_NotifyPullOutMedia(g_mprsrvMprCtrlParam.mmgrId);
        if (async_ask(kCmpNotifyPullOut, result, "ExecCmd_Mpr_NotifyPullOutMedia", __LINE__)) return MPRSRV_TCEV_WAIT;
        return outcome(1);
    }
    if (!async_done(event)) return MPRSRV_TCEV_WAIT;
    MPRWRAPPER_ReleaseAviSem();
    return outcome(1);
}

// Whether the medium needs a restore: the media core's answer (data word 1 bNeedRestore) under
// the AV-index semaphore the wrapper took; a restore the application must offer is told as
// 0x8013, else the event manager hears once that the medium can be used.
void send_media_usable_once() {
    if (s_media_usable_sent) return;
    s_media_usable_sent = true;
    uint8_t record[kFsRecordSize] = {};
    const uint16_t head[2] = {kModuleSelf, kEventMediaUsable};
    std::memcpy(record, head, sizeof head);
    mprsrv_SendEvntMgr(record);
}

void restore_status_done(uint32_t result, uint32_t needRestore) {
    uint32_t restore = result == 0 && needRestore == 1 ? 1 : 0;
    MPRSRV_MEDIA_DB_SetRestoreStatus(restore);
    mprsrv_Log(2, "  GetRestoreStatus result %u, bNeedRestore %u", result, needRestore);
    if (restore == 1 && MPRSRV_MEDIA_DB_GetRecoveryStatus() == 0) {
        const uint32_t word = 1;
        mprsrv_ExecAppCb(kAppRestoreNeeded, &word, sizeof word);
        MPRSRV_HoldMediaNotify(kAppRestoreNeeded);
    } else {
        send_media_usable_once();
    }
}

uint32_t ExecCmd_GetRestoreStatus(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        uint32_t result = MPRWRAPPER_MprMov_GetRestoreStatus(g_mprsrvMprCtrlParam.mmgrId);
        if (async_ask(kCmpGetRestoreStatus, result, "ExecCmd_GetRestoreStatus", __LINE__)) return MPRSRV_TCEV_WAIT;
        // Refused (the wrapper gave the semaphore back): as a failed answer would end it.
        restore_status_done(result, 0);
        return outcome(1);
    }
    if (!async_done(event)) return MPRSRV_TCEV_WAIT;
    MPRWRAPPER_ReleaseAviSem();
    restore_status_done(event->data[0], event->data[1]);
    return outcome(1);
}

// What the new medium allows, told to the application: a restore (0x8013) or salvage (0x8014)
// it needs, else 0x8015 when the medium can be used; the event manager hears 0x7057 once.
uint32_t ExecCmd_SendMediaInfo(MprsrvTcEvent*) {
    if (!sync_first_call()) return MPRSRV_TCEV_WAIT;
    uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS];
    bool valid = MPRSRV_MEDIA_DB_GetMediaInfo(media) == 0;
    uint32_t flags = 0, kind = 0;
    bool stateKnown = MPRSRV_MEDIA_DB_GetMediaState(&flags, &kind) == 0;
    uint32_t recovery = MPRSRV_MEDIA_DB_GetRecoveryStatus();
    uint8_t trace[7] = {static_cast<uint8_t>(recovery), static_cast<uint8_t>(valid), static_cast<uint8_t>(flags)};
    CMN_BlogEventDataArgs(0x90, 0x8E100009, trace);
    uint16_t notified = 0;
    if (valid && recovery == 0) {
        if (media[6] == MPRSRV_MEDIA_NEED_RESTORE_OTHER_CARD) {
            // The restore waiting is another card's (its media id is not this card's, whom the
            // media core refused): nothing to ask of this card, and the restore stays for the
            // card it belongs to.
        } else if (media[6] != 0) {
            notified = 0x8013;
        } else if (media[5] != 0) {
            notified = 0x8014;
        } else {
            MPRSRV_MEDIA_DB_SetRestoreStatus(0);
            send_media_usable_once();
            if (stateKnown && flags != 0) notified = 0x8015;
        }
    }
    if (notified != 0) {
        const uint32_t zero = 0;
        mprsrv_ExecAppCb(notified, &zero, sizeof zero);
        // A medium that needs a restore or a salvage keeps the shutter locked until the
        // application answers; one that can be used (0x8015) does not.
        MPRSRV_ChangeReleaseLock(kMediaRlFactor, notified == 0x8015 ? 0 : 1);
        MPRSRV_HoldMediaNotify(notified);
    } else if (g_mprsrvSaveParam.mediaParam.bIsOpenDataSaved == 0) {
        MPRSRV_ChangeReleaseLock(kMediaRlFactor, 0);
    }
    return outcome(1);
}

// ---- decisions on the server's own records ---------------------------------------------------------

uint32_t ExecCmd_ChkMntStat(MprsrvTcEvent*) {
    if (!sync_first_call()) return MPRSRV_TCEV_WAIT;
    switch (g_mprsrvMntStat) {
    case MPRSRV_MNTSTAT_FSMNT: return outcome(2);
    case MPRSRV_MNTSTAT_MPRMNT: return outcome(3);
    case MPRSRV_MNTSTAT_MPRLOAD: return outcome(4);
    default: return outcome(1);
    }
}

uint32_t ExecCmd_ChkFsNotified(MprsrvTcEvent*) {
    if (!sync_first_call()) return MPRSRV_TCEV_WAIT;
    return g_mprsrvFsNotyStat == 1 ? outcome(2) : outcome(1);
}

uint32_t ExecCmd_CheckFirstMediaDetect(MprsrvTcEvent*) {
    if (!sync_first_call()) return MPRSRV_TCEV_WAIT;
    return g_mprsrvMntStat == MPRSRV_MNTSTAT_INIT ? outcome(2) : outcome(1);
}

uint32_t ExecCmd_GetAvchdSupport(MprsrvTcEvent*) {
    if (!sync_first_call()) return MPRSRV_TCEV_WAIT;
    return (mprsrv_GetSupportedCodecSet() & kCodecSetAvchd) != 0 ? outcome(1) : outcome(2);
}

uint32_t ExecCmd_ChangeDevice(MprsrvTcEvent*) {
    if (!sync_first_call()) return MPRSRV_TCEV_WAIT;
    return outcome(1);
}

// The wireless card: the current medium is an SD/MMC one whose extra media flags are 2.
// The card layer is started on the drive that holds it (the SD/MMC slot is Fsys drive B).
void initialize_wireless_card() {
    MprsrvMediaStateRecord record = mprsrv_GetMediaStateRecord();
    bool sd = (record.state >= 0x8400 && record.state <= 0x8402) || record.state == 0x84FF;
    if (!sd || record.cardKind != kWirelessCardFlags) return;
    const char* letter = nullptr;
    mprsrv_ChooseMountDevice(record.state, nullptr, &letter);
    EF_Initialize(letter);
}

void finalize_wireless_card() {
    if ((mprsrv_GetMediaStateRecord().cardKind & kWirelessCardFlags) != 0) EF_Finalize();
}

uint32_t ExecCmd_SetDriveInfo(MprsrvTcEvent*) {
    if (!sync_first_call()) return MPRSRV_TCEV_WAIT;
    // The record names the medium by its device type code (0x80xx a Vexa Card, 0x84xx an SD
    // card), the one mounted: the SD/MMC slot is the file server's drive 1.
    int32_t mounted = 0;
    uint8_t drive_number = Fmgr_GetMountedDrive(&mounted) == FMGR_OK && mounted == FMGR_DRIVE_SD ? 1 : 0;
    FileCtrlDriveInfo drive{};
    FILE_CTRL_GetDriveInfoForResume(drive_number, &drive);
    bool sd_family = (drive.type & 0xFF00u) == 0x8400u;
    mprsrv_SetMediaStateRecord(MprsrvMediaStateRecord{drive.type, sd_family ? drive.supportJet : uint8_t(0)});
    initialize_wireless_card();
    return outcome(1);
}

uint32_t ExecCmd_ClearDriveInfo(MprsrvTcEvent*) {
    if (!sync_first_call()) return MPRSRV_TCEV_WAIT;
    finalize_wireless_card();
    mprsrv_SetMediaStateRecord(MprsrvMediaStateRecord{kNoDrive, 0});
    return outcome(1);
}

uint32_t ExecCmd_InitializeEf(MprsrvTcEvent*) {
    if (!sync_first_call()) return MPRSRV_TCEV_WAIT;
    initialize_wireless_card();
    return outcome(1);
}

uint32_t ExecCmd_ResumeEf(MprsrvTcEvent*) {
    if (!sync_first_call()) return MPRSRV_TCEV_WAIT;
    if (SYS_WakeCheckCfRemoved() == 0) initialize_wireless_card();
    return outcome(1);
}

uint32_t ExecCmd_FinalizeEf(MprsrvTcEvent*) {
    if (!sync_first_call()) return MPRSRV_TCEV_WAIT;
    finalize_wireless_card();
    return outcome(1);
}

// ---- the file server's media notifications -----------------------------------------------------------

// The media-at-start notification for the file server: the event manager's own when the
// request carried one (both drives' flags), else {present, 0}.
void card_record(const uint8_t* request, uint8_t present, uint8_t* record) {
    uint16_t head[2] = {0, 0};
    std::memcpy(head, request, sizeof head);
    std::memset(record, 0, kFsRecordSize);
    if (head[1] == kEventNotifyCard) {
        std::memcpy(record, request, kFsRecordSize);
    } else {
        record[4] = present;
    }
    head[0] = kModuleEvnt;
    head[1] = kEventNotifyCard;
    std::memcpy(record, head, sizeof head);
}

int32_t notify_card(const uint8_t* request, uint8_t present) {
    uint8_t record[kFsRecordSize];
    card_record(request, present, record);
    return FILE_CTRL_SendEventNotifyCb(record);
}

uint32_t ExecCmd_Fs_NotifyNoMedia(MprsrvTcEvent*) {
    if (!sync_first_call()) return MPRSRV_TCEV_WAIT;
    mprsrv_SetMntStat(MPRSRV_MNTSTAT_NOMED);
    notify_card(g_mprsrvPrepParam.openRecord, 0);
    return outcome(1);
}

uint32_t ExecCmd_Fs_NotifyMediaTemp(MprsrvTcEvent*) {
    if (!sync_first_call()) return MPRSRV_TCEV_WAIT;
    if (g_mprsrvMntStat == MPRSRV_MNTSTAT_INIT) {
        notify_card(g_mprsrvPrepParam.openRecord, 0);
        mprsrv_SetMntStat(MPRSRV_MNTSTAT_NOMED);
    }
    return outcome(1);
}

// The 0x7004 completion of an existing-medium notification or a plain wait for it.
uint32_t mount_comp_finish(const MprsrvTcEvent* event, const char* function) {
    uint8_t record[kFsRecordSize];
    fs_record_of(event, record);
    fs_forward(record);
    if (fs_mounted(record)) {
        mprsrv_SetMntStat(MPRSRV_MNTSTAT_FSMNT);
    } else {
        report(function, kErrKindOwn, 1, __LINE__);
    }
    return outcome(1);
}

uint32_t ExecCmd_Fs_NotifyExistMedia(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        mprsrv_SetMntStat(MPRSRV_MNTSTAT_NOMED);
        g_mprsrvTc.tcCmdStat = 2;
        g_mprsrvTc.ctrlParam.tcCmdWaitEvent = MPRSRV_FSEV_MOUNT_COMP;
        int32_t result = notify_card(g_mprsrvPrepParam.loadRecord, 1);
        if (result == 0) return MPRSRV_TCEV_WAIT;
        report("ExecCmd_Fs_NotifyExistMedia", kErrKindBool, uint32_t(result), __LINE__);
        g_mprsrvTc.tcCmdStat = 0;
        return outcome(1);
    }
    if (!async_done(event)) return MPRSRV_TCEV_WAIT;
    return mount_comp_finish(event, "ExecCmd_Fs_NotifyExistMedia");
}

uint32_t ExecCmd_Wait_Fs_MountComp(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        g_mprsrvTc.tcCmdStat = 2;
        g_mprsrvTc.ctrlParam.tcCmdWaitEvent = MPRSRV_FSEV_MOUNT_COMP;
        return MPRSRV_TCEV_WAIT;
    }
    if (!async_done(event)) return MPRSRV_TCEV_WAIT;
    return mount_comp_finish(event, "ExecCmd_Wait_Fs_MountComp");
}

// Results of a mount that leave a usable file system.
bool fs_mount_usable(uint16_t result) {
    return result == 0 || result == 2 || result == 4 || result == 8 || result == 512;
}

uint32_t ExecCmd_Fs_DetectMedia_Mount(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        g_mprsrvTc.tcCmdStat = 2;
        g_mprsrvTc.ctrlParam.tcCmdWaitEvent = MPRSRV_FSEV_MOUNT_COMP;
        int32_t result = FILE_CTRL_SendEventNotifyCb(g_mprsrvPrepParam.loadRecord);
        if (result == 0) return MPRSRV_TCEV_WAIT;
        // No completion follows a refused notification: it ends as a medium not mounted.
        report("ExecCmd_Fs_DetectMedia_Mount", kErrKindBool, uint32_t(result), __LINE__);
        g_mprsrvTc.tcCmdStat = 0;
        return outcome(2);
    }
    if (!async_done(event)) return MPRSRV_TCEV_WAIT;
    uint8_t record[kFsRecordSize];
    fs_record_of(event, record);
    if (fs_mounted(record)) {
        if (fs_mount_usable(fs_mount_result(record))) mprsrv_SetMntStat(MPRSRV_MNTSTAT_FSMNT);
        fs_forward(record);
        return outcome(1);
    }
    report("ExecCmd_Fs_DetectMedia_Mount", kErrKindOwn, 1, __LINE__);
    const uint16_t module = kModuleSelf;
    std::memcpy(record, &module, sizeof module);
    mprsrv_SendEvntMgr(record);
    return outcome(2);
}

uint32_t ExecCmd_Fs_DetectMedia_Unmount(MprsrvTcEvent*) {
    if (!sync_first_call()) return MPRSRV_TCEV_WAIT;
    int32_t result = FILE_CTRL_SendEventNotifyCb(g_mprsrvPrepParam.openRecord);
    if (result != 0) report("ExecCmd_Fs_DetectMedia_Unmount", kErrKindBool, uint32_t(result), __LINE__);
    return outcome(1);
}

// Joins the file server's write-done (0x7005) and unmount-done (0x7061) events, in either
// order; a repeated event of one kind does not stand in for the other.
uint32_t ExecCmd_Wait_Fs_UnmountComp(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        g_mprsrvTc.tcCmdStat = 2;
        g_mprsrvTc.ctrlParam.tcCmdWaitEvent = MPRSRV_FSEV_MEDIA_WRITE;
        s_arrived_write = false;
        s_arrived_unmount = false;
        return MPRSRV_TCEV_WAIT;
    }
    if (g_mprsrvTc.tcCmdStat != 2) return MPRSRV_TCEV_WAIT;
    if (event->m_cmd == MPRSRV_FSEV_MEDIA_WRITE) {
        s_arrived_write = true;
        uint8_t record[kFsRecordSize];
        fs_record_of(event, record);
        const uint16_t module = kModuleSelf;
        std::memcpy(record, &module, sizeof module);
        fs_forward(record);
    } else if (event->m_cmd == MPRSRV_FSEV_UNMOUNT_DONE) {
        s_arrived_unmount = true;
    } else {
        return MPRSRV_TCEV_WAIT;
    }
    if (!(s_arrived_write && s_arrived_unmount)) return MPRSRV_TCEV_WAIT;
    mprsrv_SetMntStat(MPRSRV_MNTSTAT_NOMED);
    g_mprsrvTc.tcCmdStat = 0;
    return outcome(1);
}

}  // namespace

void mprsrv_SetMntStat(uint32_t state) {
    g_mprsrvMntStat = state;
    mprsrv_Log(2, "  g_mprsrvMntStat UPDATE : 0x%X", state);
}

uint32_t mprsrv_GetMediaErrorFlag() { return media_error_flag; }

void mprsrv_ChooseMountDevice(uint32_t state, const char** device, const char** driveLetter) {
    const char* chosen = nullptr;
    const char* letter = "A:";
    if ((state >= 0x8000 && state <= 0x8005) || state == 0x80FF) {
        chosen = "/dev/vx";
    } else if ((state >= 0x8400 && state <= 0x8402) || state == 0x84FF) {
        chosen = "/dev/mmca";
        letter = "B:";
    }
    if (device != nullptr) *device = chosen;
    if (driveLetter != nullptr) *driveLetter = letter;
}

void mprsrv_TccmdMountReset() {
    g_mprsrvMntStat = MPRSRV_MNTSTAT_INIT;
    g_mprsrvFsNotyStat = 1;
    mprsrv_SetMediaStateRecord(MprsrvMediaStateRecord{kNoDrive, 0});
    s_arrived_write = false;
    s_arrived_unmount = false;
    media_error_flag = 0;
}

void mprsrv_TccmdMountNewRun() { s_media_usable_sent = false; }

void mprsrv_TccmdMountInit() {
    static const struct {
        const char* name;
        MprsrvTcCmdFunc command;
    } kCommands[] = {
        {"_MPR_MOUNT", ExecCmd_Mpr_Mount},
        {"_MPR_UNMOUNT", ExecCmd_Mpr_Unmount},
        {"_MPR_LOAD", ExecCmd_Mpr_Load},
        {"_MPR_UNLOAD", ExecCmd_Mpr_Unload},
        {"_MPR_GETMEDIAINFO", ExecCmd_Mpr_GetMediaInfo},
        {"_MPR_GETMOVIEMEDIAINFO", ExecCmd_Mpr_GetMovieMediaInfo},
        {"_MPR_GETINHINFO", ExecCmd_Mpr_GetInhInfo},
        {"_MPR_GETMOVIEINHINFO", ExecCmd_Mpr_GetMovieInhInfo},
        {"_MPR_GETMOVIEREMAIN", ExecCmd_Mpr_GetMovieRemain},
        {"_PREPAREGETCAPACITY", ExecCmd_PrepareGetCapacity},
        {"_MPR_NOTIFYPULLOUTMEDIA", ExecCmd_Mpr_NotifyPullOutMedia},
        {"_GETRESTORESTATUS", ExecCmd_GetRestoreStatus},
        {"_SENDMEDIAINFO", ExecCmd_SendMediaInfo},
        {"_CHKMNTSTAT", ExecCmd_ChkMntStat},
        {"_CHKFSNOTIFIED", ExecCmd_ChkFsNotified},
        {"_CHECKFIRSTMEDIADETECT", ExecCmd_CheckFirstMediaDetect},
        {"_GETAVCHDSUPPORT", ExecCmd_GetAvchdSupport},
        {"_CHANGEDEVICE", ExecCmd_ChangeDevice},
        {"_SETDRIVEINFO", ExecCmd_SetDriveInfo},
        {"_CLEARDRIVEINFO", ExecCmd_ClearDriveInfo},
        {"_CLEARDRIVEINFOFORUSB", ExecCmd_ClearDriveInfo},
        {"_INITIALIZEEF", ExecCmd_InitializeEf},
        {"_RESUMEEF", ExecCmd_ResumeEf},
        {"_FINALIZEEF", ExecCmd_FinalizeEf},
        {"_FS_NOTIFYNOMEDIA", ExecCmd_Fs_NotifyNoMedia},
        {"_FS_NOTIFYMEDIATEMP", ExecCmd_Fs_NotifyMediaTemp},
        {"_FS_NOTIFYEXISTMEDIA", ExecCmd_Fs_NotifyExistMedia},
        {"_WAIT_FS_MOUNTCOMP", ExecCmd_Wait_Fs_MountComp},
        {"_FS_DETECTMEDIA_MOUNT", ExecCmd_Fs_DetectMedia_Mount},
        {"_FS_DETECTMEDIA_UNMOUNT", ExecCmd_Fs_DetectMedia_Unmount},
        {"_WAIT_FS_UNMOUNTCOMP", ExecCmd_Wait_Fs_UnmountComp},
    };
    for (const auto& entry : kCommands) mprsrv_SetTcCmd(entry.name, entry.command);
}

namespace {
// The play lists ask the AV index through the wrappers.
const MprsrvPlayListAvi kWrapperAvi = {
    MPRWRAPPER_MprAvi_GetDateCount,           MPRWRAPPER_MprAvi_GetDateCountAndId,
    MPRWRAPPER_MprAvi_GetContentsCount,       MPRWRAPPER_MprAvi_GetContentsCountAndId,
    MPRWRAPPER_MprAvi_GetContentsCountByType, MPRWRAPPER_MprAvi_GetContentsAttributeList,
    MPRWRAPPER_MprAvi_GetEntryIdFromContentId, MPRWRAPPER_MprAvi_GetContentIdFromEntryId,
};
}  // namespace

void mprsrv_TccmdInit() {
    mprsrv_SetAvchdProgressSink(MPRSRV_PB_INFO_SetAvchdProgress);
    FILE_CTRL_SetAviIndex(mprsrv_FileAviIndex());
    mprsrv_SetPlayListAvi(&kWrapperAvi);
    mprsrv_TccmdMountInit();
    mprsrv_TccmdRecInit();
    mprsrv_TccmdOtherInit();
    mprsrv_TccmdRepairInit();
    mprsrv_TccmdPlayInit();
}

void MPRSRV_PrepareGetCapacityCb(const void* completion) {
    MprsrvMessage message{};
    message.moduleId = MPRSRV_MODULE_FILESRV;
    message.category = MPRSRV_CTG_OTHER;  // any chart's step: no category of its own
    message.kind = MPRSRV_KIND_COMPLETION;
    message.id = kCmpPrepareGetCapacity;
    if (completion != nullptr) {
        std::memcpy(message.param, completion, sizeof(FileCtrlDone));
        message.paramSize = sizeof(FileCtrlDone);
    }
    if (CMN_SndMbf(MPRSRV_MBF, &message, sizeof message) != 0) mprsrv_Log(0, "  !!!capacity answer not posted!!!");
}
