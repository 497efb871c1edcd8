// The delete and protect commands: they walk the edit work list batch by batch, the MP4 files
// through the file server and the AVCHD entries through the media core; and the share-area
// commands around them.
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/play/mprsrv_clist.h"
#include "mprsrv/src/tccmd/mprsrv_edit.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"
#include "mprsrv/src/tccmd/tccmd.h"

namespace {

constexpr const char* kPlayFile = "src/tccmd/tccmd_play.c";
constexpr uint32_t kPlayKindOwn = 1;
constexpr uint32_t kPlayKindMovie = 2;
constexpr uint32_t kPlayKindFile = 4;
constexpr uint32_t kCodeCanceled = 7;
constexpr uint32_t kCbIdDelete = 11;
constexpr uint32_t kCmpMprDelete = 0x40000012;

uint32_t play_outcome(uint32_t number) { return MPRSRV_TCEV_OUT1 + number - 1; }

bool play_first_call() {
    if (g_mprsrvTc.tcCmdStat != 1) return false;
    g_mprsrvTc.tcCmdStat = 0;
    return true;
}

void play_report(const char* function, uint32_t kind, uint32_t code, uint32_t line) {
    mprsrv_TcCmdErrSet(kPlayFile, function, kind, code, line);
}

// A batch step of a chart being cancelled does not start: it ends as cancelled.
bool play_cancelled() {
    if (g_mprsrvTc.ctrlParam.cancelFlag == 0) return false;
    g_mprsrvTc.tcCmdStat = 0;
    mprsrv_SetTcErrCd(kCodeCanceled);
    return true;
}

// The codec filter of the edit: the codec types this camera supports (bit 0 AVCHD, bit 1
// AVC MP4, bit 2 MPEG-4 MP4).
uint32_t edit_codec_filter() {
    uint32_t set = mprsrv_GetSupportedCodecSet();
    return ((set & 1u) << 1) | ((set & 2u) << 1) | ((set & 4u) >> 2);
}

uint32_t ExecCmd_SetEdit(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    // {callback id, unit, date[, protect kind]} of the delete (11) or protect (12) request.
    const uint32_t* words = g_mprsrvReqParam.words;
    bool remove = words[0] == kCbIdDelete;
    g_mprsrvEditRequest = MprsrvEditRequest{words[1], words[2], remove ? 0u : words[3],
                                            remove ? MPRSRV_EDIT_MODE_DELETE : MPRSRV_EDIT_MODE_PROTECT,
                                            edit_codec_filter()};
    // The selection list is read by the batches from here to the share area's release.
    mprsrv_SetCListEditBusy(true);
    int32_t result = mprsrv_SetEdit();
    if (result != 0) {
        play_report("ExecCmd_SetEdit", kPlayKindOwn, uint32_t(result), __LINE__);
        return play_outcome(2);
    }
    return play_outcome(1);
}

uint32_t ExecCmd_MakeWorkCList(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    uint32_t isEnd = 0;
    const MprsrvEditRequest& req = g_mprsrvEditRequest;
    int32_t result = req.unit == MPRSRV_EDIT_UNIT_SELECT ? mprsrv_MakeWorkCListBySelect(&isEnd)
                                                          : mprsrv_MakeWorkCListByDate(req.date, &isEnd);
    if (result != 0) {
        play_report("ExecCmd_MakeWorkCList", kPlayKindOwn, uint32_t(result), __LINE__);
        return play_outcome(2);
    }
    if (isEnd != 0) return req.unit == MPRSRV_EDIT_UNIT_ALL ? play_outcome(3) : play_outcome(2);
    return play_outcome(1);
}

uint32_t ExecCmd_Fs_DeleteMulti(MprsrvTcEvent*) {
    if (g_mprsrvTc.tcCmdStat != 1) return MPRSRV_TCEV_WAIT;
    if (play_cancelled()) return play_outcome(2);
    g_mprsrvTc.tcCmdStat = 0;
    const uint32_t* objects = nullptr;
    uint32_t num = 0;
    if (mprsrv_GetMp4WorkList(&objects, &num) != 0 || num == 0) return play_outcome(1);
    // The file server takes no movie deletes yet: the batch's files stay, and the step ends
    // as a failed delete would.
    play_report("ExecCmd_Fs_DeleteMulti", kPlayKindFile, 2, __LINE__);
    return play_outcome(2);
}

uint32_t ExecCmd_Fs_Protect(MprsrvTcEvent*) {
    if (g_mprsrvTc.tcCmdStat != 1) return MPRSRV_TCEV_WAIT;
    if (play_cancelled()) return play_outcome(2);
    g_mprsrvTc.tcCmdStat = 0;
    const uint32_t* objects = nullptr;
    uint32_t num = 0;
    if (mprsrv_GetMp4WorkList(&objects, &num) != 0 || num == 0) return play_outcome(1);
    play_report("ExecCmd_Fs_SetProtect", kPlayKindFile, 2, __LINE__);
    return play_outcome(2);
}

uint32_t ExecCmd_Mpr_Delete(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        if (play_cancelled()) return play_outcome(2);
        const MprsrvEntryId* list = nullptr;
        uint32_t num = 0;
        if (mprsrv_GetAvchdWorkList(&list, &num) != 0) {
            g_mprsrvTc.tcCmdStat = 0;
            play_report("ExecCmd_Mpr_Delete", kPlayKindOwn, 1, __LINE__);
            return play_outcome(2);
        }
        if (num == 0) {
            g_mprsrvTc.tcCmdStat = 0;
            return play_outcome(1);
        }
        MPR::EntryId entries[MPRSRV_EDIT_BATCH_MAX];
        for (uint32_t i = 0; i < num; ++i) entries[i] = MPR::EntryId{list[i].entryType, list[i].groupId, list[i].contentId};
        uint32_t result = MPRWRAPPER_MprMov_Delete(g_mprsrvMprCtrlParam.mmgrId, entries, num);
        g_mprsrvTc.tcCmdStat = 2;
        g_mprsrvTc.ctrlParam.tcCmdWaitEvent = kCmpMprDelete;
        if (result == 0) return MPRSRV_TCEV_WAIT;
        g_mprsrvTc.tcCmdStat = 0;
        play_report("ExecCmd_Mpr_Delete", kPlayKindMovie, result, __LINE__);
        return play_outcome(2);
    }
    if (g_mprsrvTc.tcCmdStat != 2 || event->m_cmd != kCmpMprDelete) return MPRSRV_TCEV_WAIT;
    g_mprsrvTc.tcCmdStat = 0;
    if (event->data[0] != 0) {
        play_report("ExecCmd_Mpr_Delete", kPlayKindMovie, event->data[0], __LINE__);
        return play_outcome(2);
    }
    return play_outcome(1);
}

// The AV-index entries of the batch's MP4 files the file server deleted (those it did not
// name as kept); none, and the AV index is not asked.
uint32_t ExecCmd_Mpr_RemoveRegisteredContents(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    const MprsrvWorkCListParam* work = g_pMprsrvWorkCListParam;
    if (work == nullptr) return play_outcome(1);
    uint32_t pending = 0;
    for (uint32_t i = 0; i < work->mp4ProcNum; ++i) pending += work->mp4Operations[i] == 0 ? 1 : 0;
    if (pending == 0) return play_outcome(1);
    play_report("ExecCmd_Mpr_RemoveRegisteredContents", kPlayKindOwn, 1, __LINE__);
    return play_outcome(2);
}

uint32_t ExecCmd_SetShareArea(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    uint32_t row = 0;
    MPRSRV_MEDIA_DB_GetShareAreaKind(&row);
    MprsrvShareArea area{};
    if (MPRSRV_MEDIA_DB_GetShareArea(row, &area) == 0) MPRWRAPPER_MprMov_SetShareArea(area.address, area.size);
    return play_outcome(1);
}

uint32_t ExecCmd_ClearShareArea(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    MPRWRAPPER_MprMov_ClearShareArea();
    // An edit's batches are over once its share area goes: the selection list is free again.
    mprsrv_SetCListEditBusy(false);
    return play_outcome(1);
}

uint32_t ExecCmd_ClearMediaInfo(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    MPRSRV_MEDIA_DB_Clear();
    return play_outcome(1);
}

uint32_t ExecCmd_Null(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    return play_outcome(1);
}

}  // namespace

void mprsrv_TccmdPlayInit() {
    static const struct {
        const char* name;
        MprsrvTcCmdFunc command;
    } kCommands[] = {
        {"_SETEDIT", ExecCmd_SetEdit},
        {"_MAKEWORKCLIST", ExecCmd_MakeWorkCList},
        {"_FS_DELETEMULTI", ExecCmd_Fs_DeleteMulti},
        {"_FS_SETPROTECT", ExecCmd_Fs_Protect},
        {"_FS_RELPROTECT", ExecCmd_Fs_Protect},
        {"_MPR_DELETE", ExecCmd_Mpr_Delete},
        {"_MPR_REMOVEREGISTEREDCONTENTS", ExecCmd_Mpr_RemoveRegisteredContents},
        {"_SETSHAREAREA", ExecCmd_SetShareArea},
        {"_CLEARSHAREAREA", ExecCmd_ClearShareArea},
        {"_CLEARMEDIAINFO", ExecCmd_ClearMediaInfo},
        {"_REBOOTREQ", ExecCmd_Null},
        {"_TEMPDUMMY", ExecCmd_Null},
        {"_CHECKDELETEOPERATE", ExecCmd_Null},
        {"_CHECKPROTECTOPERATE", ExecCmd_Null},
        {"_MPR_CANCELPLAYAVCHDMOVIE", ExecCmd_Null},
        {"_MPR_CANCELPLAYMP4MOVIE", ExecCmd_Null},
        {"_MPR_CANCELCHANGEPBSPEED", ExecCmd_Null},
    };
    for (const auto& entry : kCommands) mprsrv_SetTcCmd(entry.name, entry.command);
}
