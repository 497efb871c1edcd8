// The delete and protect commands: they walk the edit work list batch by batch, the MP4 files
// through the file server and the AVCHD entries through the media core; and the share-area
// commands around them.
#include <cstring>

#include "fs/file_ctrl/file_ctrl.h"
#include "fs/fsys/fsys.h"
#include "app/core/cmn.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/pbinfo/mprsrv_pbinfo.h"
#include "mprsrv/src/play/mprsrv_clist.h"
#include "mprsrv/src/play/mprsrv_playlist.h"
#include "mprsrv/src/play/mprsrv_playparam.h"
#include "mprsrv/src/tccmd/mprsrv_edit.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"
#include "mprsrv/src/tccmd/tccmd.h"

namespace {

constexpr const char* kPlayFile = "src/tccmd/tccmd_play.c";
// The kind says whose numbering an error code follows: this server's own, the media core's movie
// calls, its AV index or the file server. mprsrv_ConvErrCd needs it too, as the same number can
// mean different things in each.
constexpr uint32_t kPlayKindOwn = 1;
constexpr uint32_t kPlayKindMovie = 2;
constexpr uint32_t kPlayKindAvi = 3;
constexpr uint32_t kPlayKindFile = 4;
constexpr uint32_t kCodeCanceled = 7;
constexpr uint32_t kCbIdDelete = 11;
constexpr uint32_t kCmpMprDelete = 0x40000012;

uint32_t play_outcome(uint32_t number) { return MPRSRV_TCEV_OUT1 + number - 1; }

// Lets a one-call step run only in state 1 and drops the state to 0 first. Any later event then
// gets WAIT instead of repeating the work.
bool play_first_call() {
    if (g_mprsrvTc.tcCmdStat != 1) return false;
    g_mprsrvTc.tcCmdStat = 0;
    return true;
}

// The line is a parameter so that callers can pass their own __LINE__; taken in here, it would be
// the same for every error.
void play_report(const char* function, uint32_t kind, uint32_t code, uint32_t line) {
    mprsrv_TcCmdErrSet(kPlayFile, function, kind, code, line);
}

// A batch step of a chart being cancelled does not start: it ends as cancelled.
bool play_cancelled() {
    // Consulted only on a step's first call. Once a batch has been sent, its completion is awaited
    // even if a cancel comes in, so the work list stays in step with what was done on the medium.
    if (g_mprsrvTc.ctrlParam.cancelFlag == 0) return false;
    g_mprsrvTc.tcCmdStat = 0;
    mprsrv_SetTcErrCd(kCodeCanceled);
    return true;
}

// The codec filter of the edit: the codec types this camera supports (bit 0 AVCHD, bit 1
// AVC MP4, bit 2 MPEG-4 MP4).
uint32_t edit_codec_filter() {
    uint32_t set = mprsrv_GetSupportedCodecSet();
    // Moves the supported-set bits to the filter's order: bit 0 goes to bit 1, bit 1 to bit 2, and
    // bit 2 to bit 0. A set of 1 gives 2, a set of 4 gives 1, and a set of 5 gives 3; bits above
    // these three are dropped.
    return ((set & 1u) << 1) | ((set & 2u) << 1) | ((set & 4u) >> 2);
}

uint32_t ExecCmd_SetEdit(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    // {callback id, unit, date[, protect kind]} of the delete (11) or protect (12) request.
    const uint32_t* words = g_mprsrvReqParam.words;
    bool remove = words[0] == kCbIdDelete;
    // A delete request has no fourth word, so words[3] is read only for protect and the kind is 0
    // otherwise. The stored request is what the later steps use to choose their unit, date and way
    // of working.
    g_mprsrvEditRequest = MprsrvEditRequest{words[1], words[2], remove ? 0u : words[3],
                                            remove ? MPRSRV_EDIT_MODE_DELETE : MPRSRV_EDIT_MODE_PROTECT,
                                            edit_codec_filter()};
    // The selection list is read by the batches from here to the share area's release.
    mprsrv_SetCListEditBusy(true);
    int32_t result = mprsrv_SetEdit();
    // The busy mark stays set on this failure as well. ExecCmd_ClearShareArea is what takes it
    // off, so the failure path has to pass through that step too, or the selection list remains
    // marked busy.
    if (result != 0) {
        play_report("ExecCmd_SetEdit", kPlayKindOwn, uint32_t(result), __LINE__);
        return play_outcome(2);
    }
    return play_outcome(1);
}

// Fills the next batch of the work list, from the selection or from a date. Outcome 1 means a
// batch is ready, 2 a failure or the end of the edit, and 3 that one date of an edit of everything
// is used up.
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
    // With MPRSRV_EDIT_UNIT_ALL the end of the list is only the end of the current date, hence its
    // own outcome. For the other units it shares outcome 2 with the failure above but records no
    // error, so the error record tells them apart.
    if (isEnd != 0) return req.unit == MPRSRV_EDIT_UNIT_ALL ? play_outcome(3) : play_outcome(2);
    return play_outcome(1);
}

uint32_t ExecCmd_SetWorkDate(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    const uint32_t unit = g_mprsrvEditRequest.unit;
    // A selection needs no work date and a date edit brings its own, so both pass straight
    // through. Only an edit of everything moves from date to date here.
    if (unit == MPRSRV_EDIT_UNIT_SELECT || unit == MPRSRV_EDIT_UNIT_DATE) return play_outcome(1);
    if (unit != MPRSRV_EDIT_UNIT_ALL) {
        play_report("ExecCmd_SetWorkDate", kPlayKindOwn, 1, __LINE__);
        return play_outcome(2);
    }
    uint32_t isEnd = 0;
    if (int32_t r = mprsrv_SetWorkDate(&isEnd); r != 0) {
        play_report("ExecCmd_SetWorkDate", kPlayKindOwn, uint32_t(r), __LINE__);
        return play_outcome(2);
    }
    // Running out of dates is the normal end: outcome 2 like a failure, but with no error
    // recorded.
    return isEnd != 0 ? play_outcome(2) : play_outcome(1);
}

// ---- the file server's part of a batch: its MP4 files --------------------------------------------

constexpr uint32_t kCmpFsDelete = 0x10000003;
constexpr uint32_t kCmpMprProtect = 0x40000013;
constexpr uint32_t kCmpFsSetAttr = 0x10000004;

// The batch's request (the file server sorts its list in place) and the files it names back.
uint32_t s_fs_request[MPRSRV_EDIT_BATCH_MAX];
// Both arrays are static because the request hands their addresses to the file server and the
// completion comes after fs_send has returned. They serve one batch at a time: a second request
// before the completion would overwrite the first one's lists.
uint32_t s_fs_result[MPRSRV_EDIT_BATCH_MAX];

// The file server's result as a server code (invalid parameter 5, not served now 7).
uint32_t fs_code(int32_t result) {
    // Used only for requests refused at issue. For example 3 becomes 5, while a 2, which has no
    // case, becomes 1. The result inside a completion is not passed through here; it is reported
    // unconverted as a file server code.
    switch (result) {
    case 0: return 0;
    case 1: return 7;
    case 3: return 5;
    default: return 1;
    }
}

// The file server's completion of a batch, posted to the server as its chart's completion.
void post_fs_completion(uint32_t id, const void* record) {
    // Runs as the file server's callback and leaves the chart state alone: it only posts a
    // message, and the waiting step advances when the resulting event reaches it. A null record is
    // sent with a zeroed parameter area and no parameter size.
    MprsrvMessage message{};
    message.moduleId = MPRSRV_MODULE_FILESRV;
    message.category = MPRSRV_CTG_PLAY;
    message.kind = MPRSRV_KIND_COMPLETION;
    message.id = id;
    if (record != nullptr) {
        std::memcpy(message.param, record, sizeof(FileCtrlMovieDone));
        message.paramSize = sizeof(FileCtrlMovieDone);
    }
    CMN_SndMbf(MPRSRV_MBF, &message, sizeof message);
}

// The completion's record, as the dispatcher placed a file server's record in the event.
FileCtrlMovieDone fs_done(const MprsrvTcEvent* event) {
    FileCtrlMovieDone done{};
    // The record starts at element 5 of the event data, the same place where the format step finds
    // its file system result. memcpy is used because the words can't portably be read through a
    // pointer to the structure.
    std::memcpy(&done, event->data + 5, sizeof done);
    return done;
}

// Sends the batch's list (`count` object numbers) to the file server: WAIT, or the step's failure.
uint32_t fs_send(const char* function, uint32_t count, bool remove, uint8_t setting, uint32_t completion) {
    // Common sender for delete and attribute change. The setting matters only for the attribute
    // change; the delete passes 0. The callback chosen here decides which completion id comes
    // back, so it must agree with the `completion` the caller passes, or the step would wait for
    // an event that does not come.
    FileCtrlMovieListReq req{count, s_fs_request, s_fs_result, setting, {0, 0, 0},
                             remove ? MPRSRV_FileCbDelete : MPRSRV_FileCbSetAttr};
    // Cleared before each request so that names from the previous batch can't be taken for files
    // kept in this one.
    std::memset(s_fs_result, 0, sizeof s_fs_result);
    uint32_t id = 0;
    int32_t result = remove ? FILE_CTRL_DeleteMultiMovie(&req, &id) : FILE_CTRL_SetAttrMultiMovie(&req, &id);
    // A refusal ends the step at once with outcome 2. The state must go back to 0 here, as there
    // is no completion to do it.
    if (result != int32_t(FILE_CTRL_OK)) {
        g_mprsrvTc.tcCmdStat = 0;
        play_report(function, kPlayKindOwn, fs_code(result), __LINE__);
        return play_outcome(2);
    }
    MPRSRV_PB_INFO_SetFsRequest(id);
    g_mprsrvTc.tcCmdStat = 2;
    g_mprsrvTc.ctrlParam.tcCmdWaitEvent = completion;
    return MPRSRV_TCEV_WAIT;
}

// Deletes the batch's MP4 files. No files, or a work list that can't be obtained, gives outcome 1
// so that the chart can go on to other entries; a cancel, a refusal or a failed completion gives
// 2.
uint32_t ExecCmd_Fs_DeleteMulti(MprsrvTcEvent* event) {
    static const char* const kFn = "ExecCmd_Fs_DeleteMulti";
    if (g_mprsrvTc.tcCmdStat == 1) {
        if (play_cancelled()) return play_outcome(2);
        const uint32_t* objects = nullptr;
        uint32_t num = 0;
        if (mprsrv_GetMp4WorkList(&objects, &num) != 0 || num == 0) {
            g_mprsrvTc.tcCmdStat = 0;
            return play_outcome(1);
        }
        // A copy is sent because the file server reorders the list it gets; the work list keeps
        // its own order.
        std::memcpy(s_fs_request, objects, num * sizeof *objects);
        return fs_send(kFn, num, true, 0, kCmpFsDelete);
    }
    if (g_mprsrvTc.tcCmdStat != 2 || event->m_cmd != kCmpFsDelete) return MPRSRV_TCEV_WAIT;
    g_mprsrvTc.tcCmdStat = 0;
    const FileCtrlMovieDone done = fs_done(event);
    if (done.result != 0) {
        play_report(kFn, kPlayKindFile, done.result, __LINE__);
        return play_outcome(2);
    }
    // The files the file server kept (read-only ones) stay registered.
    const uint32_t* kept = done.out != nullptr ? done.out : s_fs_result;
    if (int32_t r = mprsrv_SetResultForMp4WorkList(done.left, kept); r != 0) {
        play_report(kFn, kPlayKindOwn, uint32_t(r), __LINE__);
        return play_outcome(2);
    }
    return play_outcome(1);
}

// Protect (kind 1) or release (kind 0) the batch's files of that kind.
uint32_t fs_protect(MprsrvTcEvent* event, uint32_t kind) {
    static const char* const kFn = "ExecCmd_Fs_SetProtect";
    // A protect batch can mix files to protect with files to release, so the chart runs this once
    // for each kind and each pass picks its own share. A missing work list counts as no files and
    // gives outcome 1.
    if (g_mprsrvTc.tcCmdStat == 1) {
        if (play_cancelled()) return play_outcome(2);
        const MprsrvWorkCListParam* work = g_pMprsrvWorkCListParam;
        uint32_t count = 0;
        if (work != nullptr) {
            for (uint32_t i = 0; i < work->mp4ProcNum && i < MPRSRV_EDIT_BATCH_MAX; ++i) {
                // Both sides are reduced to true or false, so any nonzero operation counts as
                // protect. Matching numbers are packed to the front: operations 1, 0, 1 with kind
                // 1 send the first and third object.
                if ((work->mp4Operations[i] != 0) == (kind != 0)) s_fs_request[count++] = work->mp4ObjectNos[i];
            }
        }
        if (count == 0) {
            g_mprsrvTc.tcCmdStat = 0;
            return play_outcome(1);
        }
        return fs_send(kFn, count, false, kind != 0 ? 1 : 0, kCmpFsSetAttr);
    }
    if (g_mprsrvTc.tcCmdStat != 2 || event->m_cmd != kCmpFsSetAttr) return MPRSRV_TCEV_WAIT;
    g_mprsrvTc.tcCmdStat = 0;
    const FileCtrlMovieDone done = fs_done(event);
    // Also runs for a result of 0, so the chart's error code is set from every completion of this
    // step and not only from failed ones.
    mprsrv_SetTcErrCd(mprsrv_ConvErrCd(kPlayKindFile, done.result));
    if (done.result != 0) {
        play_report(kFn, kPlayKindFile, done.result, __LINE__);
        return play_outcome(2);
    }
    return play_outcome(1);
}
uint32_t ExecCmd_Fs_SetProtect(MprsrvTcEvent* event) { return fs_protect(event, 1); }
uint32_t ExecCmd_Fs_RelProtect(MprsrvTcEvent* event) { return fs_protect(event, 0); }

// Deletes the batch's AVCHD entries through the media core. Unlike the MP4 step, a work list that
// can't be read is an error here with outcome 2; an empty one still gives 1.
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
        // The waiting state is set before the result is looked at, and a refusal takes it back to
        // 0 below. Left at 2, a refused request would keep the step waiting for its completion.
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

// Protects (kind 1) or releases (kind 0) the batch's AVCHD entries of that kind; none, and
// the media core is not asked.
uint32_t mpr_protect(MprsrvTcEvent* event, uint32_t kind, const char* fn) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        if (play_cancelled()) return play_outcome(2);
        const MprsrvWorkCListParam* work = g_pMprsrvWorkCListParam;
        // A missing work list is an error in this step, whereas fs_protect treats it as an empty
        // batch.
        if (work == nullptr) {
            g_mprsrvTc.tcCmdStat = 0;
            play_report(fn, kPlayKindOwn, 1, __LINE__);
            return play_outcome(2);
        }
        MPR::EntryId entries[MPRSRV_EDIT_BATCH_MAX];
        uint32_t num = 0;
        for (uint32_t i = 0; i < work->avchdProcNum && i < MPRSRV_EDIT_BATCH_MAX; ++i) {
            // Compares the operation with the kind exactly, so a value other than 0 or 1 is taken
            // by neither pass. Operations 0, 1, 0 send one entry in the protect pass and two in
            // the release pass.
            if (work->avchdOperations[i] != kind) continue;
            const MprsrvEntryId& e = work->avchdEntries[i];
            entries[num++] = MPR::EntryId{e.entryType, e.groupId, e.contentId};
        }
        mprsrv_Log(2, "  procNum(Rel & Set)   = %u", work->avchdProcNum);
        mprsrv_Log(2, "  Num                  = %u", num);
        if (num == 0) {
            g_mprsrvTc.tcCmdStat = 0;
            return play_outcome(1);
        }
        uint32_t result = MPRWRAPPER_MprMov_Protect(g_mprsrvMprCtrlParam.mmgrId, entries, num, kind != 0 ? 1 : 0);
        g_mprsrvTc.tcCmdStat = 2;
        g_mprsrvTc.ctrlParam.tcCmdWaitEvent = kCmpMprProtect;
        if (result == 0) return MPRSRV_TCEV_WAIT;
        g_mprsrvTc.tcCmdStat = 0;
        play_report(fn, kPlayKindMovie, result, __LINE__);
        return play_outcome(2);
    }
    if (g_mprsrvTc.tcCmdStat != 2 || event->m_cmd != kCmpMprProtect) return MPRSRV_TCEV_WAIT;
    g_mprsrvTc.tcCmdStat = 0;
    if (event->data[0] != 0) {
        play_report(fn, kPlayKindMovie, event->data[0], __LINE__);
        return play_outcome(2);
    }
    return play_outcome(1);
}
uint32_t ExecCmd_Mpr_SetProtect(MprsrvTcEvent* event) { return mpr_protect(event, 1, "ExecCmd_Mpr_SetProtect"); }
uint32_t ExecCmd_Mpr_RelProtect(MprsrvTcEvent* event) { return mpr_protect(event, 0, "ExecCmd_Mpr_RelProtect"); }

// The AV-index entries of the batch's MP4 files the file server deleted (those it did not
// name as kept); none, and the AV index is not asked.
uint32_t ExecCmd_Mpr_RemoveRegisteredContents(MprsrvTcEvent*) {
    static const char* const kFn = "ExecCmd_Mpr_RemoveRegisteredContents";
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    const MprsrvWorkCListParam* work = g_pMprsrvWorkCListParam;
    // No work list means there is nothing to remove, so the chart goes on with outcome 1.
    if (work == nullptr) return play_outcome(1);
    uint32_t ids[MPRSRV_EDIT_BATCH_MAX] = {};
    uint32_t num = 0;
    for (uint32_t i = 0; i < work->mp4ProcNum && i < MPRSRV_EDIT_BATCH_MAX; ++i) {
        // Only operation 0 is removed from the index. A nonzero operation leaves the entry
        // registered, so a file that still exists keeps its entry.
        if (work->mp4Operations[i] != 0) continue;
        uint32_t kind = 0, dcfNumber = 0, medium = 0;
        MprsrvEntryId unused{};
        // The object number must unpack to one of the two MP4 kinds, because its DCF number is
        // looked up under the type combination of that kind. Anything else stops the step before
        // the index is changed.
        if (mprsrv_UnpackObjectNo(work->mp4ObjectNos[i], &kind, &dcfNumber, &unused, &medium) != 0 ||
            (kind != MPRSRV_OBJNO_KIND_AVCMP4 && kind != MPRSRV_OBJNO_KIND_MPEG4MP4)) {
            play_report(kFn, kPlayKindOwn, 1, __LINE__);
            return play_outcome(2);
        }
        uint32_t typeCombi = kind == MPRSRV_OBJNO_KIND_AVCMP4 ? MPRSRV_TYPECOMBI_AVCMP4 : MPRSRV_TYPECOMBI_MPEG4MP4;
        // The id goes into the next free slot and num grows only after a successful lookup, so
        // skipped files leave no gaps. With operations 0, 1, 0 the first and third file fill
        // ids[0] and ids[1].
        uint32_t result =
            MPRWRAPPER_MprAvi_GetContentIdFromDcfNumber(g_mprsrvMprCtrlParam.mmgrId, typeCombi, dcfNumber, &ids[num]);
        if (result != 0) {
            play_report(kFn, kPlayKindAvi, result, __LINE__);
            return play_outcome(2);
        }
        ++num;
    }
    mprsrv_Log(2, "  Num              = %d", int(num));
    if (num == 0) return play_outcome(1);
    uint32_t groups[MPRSRV_EDIT_BATCH_MAX] = {};
    // Removal is one call after all lookups have succeeded, so a failed lookup leaves the index as
    // it was for the whole batch.
    uint32_t result = MPRWRAPPER_MprAvi_RemoveRegisteredContents(g_mprsrvMprCtrlParam.mmgrId, num, ids, groups);
    if (result != 0) {
        play_report(kFn, kPlayKindAvi, result, __LINE__);
        return play_outcome(2);
    }
    return play_outcome(1);
}

// Gives the media core the memory area of the current row; the row is 0 unless the query sets
// another. If no area can be read the media core is not called, and the chart still goes on with
// outcome 1.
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
    // The media core lets go of the area before the selection list is released. This step is the
    // counterpart of ExecCmd_SetEdit as well as of ExecCmd_SetShareArea.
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


// ---- playback --------------------------------------------------------------------------------

constexpr uint32_t kCmpEnterMoviePb = 0x4000000A;
constexpr uint32_t kCmpExitMoviePb = 0x4000000B;
constexpr uint32_t kCmpPlayMp4Movie = 0x4000000C;
constexpr uint32_t kCmpPlayAvcHdMovie = 0x4000000E;
constexpr uint32_t kCmpPbStop = 0x40000010;
constexpr uint32_t kCmpChangePbSpeed = 0x40000011;
constexpr uint32_t kCmpMp4ContentInfo = 0x41000008;
constexpr uint32_t kCmpAvcHdDetailInfo = 0x41000012;
// Content types as the AV index gives them in dcfNumberInfo.type. They are a different numbering
// from info.codec, where AVC MP4 is 0, MPEG-4 MP4 is 1 and AVCHD is 2.
constexpr uint32_t kTypeCombiMpeg4 = 4;
constexpr uint32_t kTypeCombiAvc = 8;
constexpr uint32_t kTypeCombiAvchd = 16;

// An asynchronous media-core request of a playback step: issued at the step's first call,
// its completion awaited. The request's result at issue is 0, or it ends the step as a failed
// completion would (`failed` the outcome then).
struct PlayAsync {
    const char* function;
    uint32_t completion;
    // Outcome if the request is refused at issue: 2 for play and speed change, which have a
    // failure path, and 1 for the steps whose failure must not stop the chart.
    uint32_t refusedOutcome;
};
// Issues the request through `issue`; WAIT while it runs.
template <typename Issue>
uint32_t play_issue(const PlayAsync& step, Issue issue) {
    // The waiting state is entered only after the request was accepted. A refusal ends the step in
    // the same call, recording the media core's code under the step's own name.
    uint32_t result = issue();
    if (result == 0) {
        g_mprsrvTc.tcCmdStat = 2;
        g_mprsrvTc.ctrlParam.tcCmdWaitEvent = step.completion;
        return MPRSRV_TCEV_WAIT;
    }
    g_mprsrvTc.tcCmdStat = 0;
    play_report(step.function, kPlayKindMovie, result, __LINE__);
    return play_outcome(step.refusedOutcome);
}
// The awaited completion: true with its result word once it came.
bool play_completed(const PlayAsync& step, const MprsrvTcEvent* event, uint32_t* result) {
    // *result is written only when this returns true; callers must not use it otherwise. The state
    // goes to 0 with the match, so a repeated completion is not taken twice.
    if (g_mprsrvTc.tcCmdStat != 2 || event->m_cmd != step.completion) return false;
    g_mprsrvTc.tcCmdStat = 0;
    *result = event->data[0];
    return true;
}

// Enter, exit and stop: a failure is recorded and the chart goes on.
template <typename Issue>
uint32_t play_simple(const PlayAsync& step, MprsrvTcEvent* event, Issue issue) {
    // Outcome 1 follows whatever the completion says, so leaving playback can't get stuck on an
    // error. The steps using this also set refusedOutcome to 1, which makes a refusal behave the
    // same way.
    if (g_mprsrvTc.tcCmdStat == 1) return play_issue(step, issue);
    uint32_t result = 0;
    if (!play_completed(step, event, &result)) return MPRSRV_TCEV_WAIT;
    if (result != 0) play_report(step.function, kPlayKindMovie, result, __LINE__);
    return play_outcome(1);
}

uint32_t ExecCmd_Mpr_SetPbCodecType(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    MprsrvCurrentInfo current{};
    mprsrv_GetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &current);
    uint32_t coreType = 0;
    // Translates the codec type of the current content into the media core's numbers, AVCHD 2, AVC
    // MP4 0 and MPEG-4 MP4 1. An unknown type ends with outcome 2 before the media core is told
    // anything, so its former setting remains.
    switch (current.CodecType) {
    case MPRSRV_CODEC_TYPE_AVCHD: coreType = 2; break;
    case MPRSRV_CODEC_TYPE_AVCMP4: coreType = 0; break;
    case MPRSRV_CODEC_TYPE_MPEG4MP4: coreType = 1; break;
    default:
        mprsrv_Log(0, "  !!!Mpr_SetPbCodecType Unknown CodecType : 0x%x!!!", current.CodecType);
        play_report("ExecCmd_Mpr_SetPbCodecType", kPlayKindOwn, 1, __LINE__);
        return play_outcome(2);
    }
    MPRWRAPPER_MprMov_SetPbCodecType(g_mprsrvMprCtrlParam.mmgrId, coreType);
    return play_outcome(1);
}

uint32_t ExecCmd_Mpr_EnterMoviePb(MprsrvTcEvent* event) {
    static const PlayAsync kStep = {"ExecCmd_Mpr_EnterMoviePb", kCmpEnterMoviePb, 1};
    return play_simple(kStep, event, [] { return MPRWRAPPER_MprMov_EnterMoviePb(g_mprsrvMprCtrlParam.mmgrId); });
}

uint32_t ExecCmd_Mpr_ExitMoviePb(MprsrvTcEvent* event) {
    static const PlayAsync kStep = {"ExecCmd_Mpr_ExitMoviePb", kCmpExitMoviePb, 1};
    return play_simple(kStep, event, [] { return MPRWRAPPER_MprMov_ExitMoviePb(); });
}

uint32_t ExecCmd_Mpr_PbStop(MprsrvTcEvent* event) {
    static const PlayAsync kStep = {"ExecCmd_Mpr_PbStop", kCmpPbStop, 1};
    return play_simple(kStep, event, [] { return MPRWRAPPER_MprMov_PbStop(); });
}

// Play and speed change: a cancel pending at the start ends the step at once; a failure
// leads the chart to its failure path.
template <typename Issue>
uint32_t play_start(const PlayAsync& step, MprsrvTcEvent* event, Issue issue) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        // Looked at only before the request. Unlike play_cancelled, it ends with outcome 1 and
        // sets no cancelled code. A cancel during the wait is not handled here.
        if (g_mprsrvTc.ctrlParam.cancelFlag != 0) {
            g_mprsrvTc.tcCmdStat = 0;
            return play_outcome(1);
        }
        return play_issue(step, issue);
    }
    uint32_t result = 0;
    if (!play_completed(step, event, &result)) return MPRSRV_TCEV_WAIT;
    if (result != 0) {
        play_report(step.function, kPlayKindMovie, result, __LINE__);
        return play_outcome(2);
    }
    return play_outcome(1);
}

uint32_t ExecCmd_Mpr_PlayAvcHdMovie(MprsrvTcEvent* event) {
    static const PlayAsync kStep = {"ExecCmd_Mpr_PlayAvcHdMovie", kCmpPlayAvcHdMovie, 2};
    return play_start(kStep, event, [] {
        // The parameters are read when the request is issued, not earlier, so the steps that fill
        // them must have run: ExecCmd_Mpr_GetEntryIdFromContentId for entryId[0] and
        // ExecCmd_CheckAndSetPlayOut for the play-out entry.
        const MprsrvPlaySeqParam& p = g_mprsrvPlaySeqParam;
        const PlayCtrl ctrl = {p.pbSpeed, p.startOffset, p.bIsEndStart, p.bContinuousFlag, 1, p.bIsPlayOutValid,
                               p.playOutEntryId[0]};
        return MPRWRAPPER_MprMov_PlayAvcHdMovie(p.entryId[0].entryType, p.entryId[0].groupId, p.entryId[0].contentId,
                                                &ctrl);
    });
}

// The path of an MP4 content without its drive prefix ("A:").
const char* play_core_path() {
    const char* path = g_mprsrvPlaySeqParam.accessPath[0];
    // "A:" followed by a folder loses its first two characters, and a path without a colon in
    // second place is returned unchanged. The length test keeps path[1] from being read as a drive
    // mark in an empty string. The result points into accessPath[0], so it changes when that does.
    return std::strlen(path) >= 2 && path[1] == ':' ? path + 2 : path;
}

// Needs accessPath[0], which ExecCmd_MprAvi_GetDcfNumberFromContentId fills from the content's
// number.
uint32_t ExecCmd_Mpr_PlayMp4Movie(MprsrvTcEvent* event) {
    static const PlayAsync kStep = {"ExecCmd_Mpr_PlayMp4Movie", kCmpPlayMp4Movie, 2};
    return play_start(kStep, event, [] {
        const MprsrvPlaySeqParam& p = g_mprsrvPlaySeqParam;
        return MPRWRAPPER_MprMov_PlayMp4Movie(play_core_path(), p.pbSpeed, p.startOffset, p.bIsEndStart);
    });
}

// Written out instead of using play_start because its completion sets the chart's error code
// directly, for success too, and only logs a failure. A refusal at issue is still recorded, by
// play_issue.
uint32_t ExecCmd_Mpr_ChangePbSpeed(MprsrvTcEvent* event) {
    static const PlayAsync kStep = {"ExecCmd_Mpr_ChangePbSpeed", kCmpChangePbSpeed, 2};
    if (g_mprsrvTc.tcCmdStat == 1) {
        if (g_mprsrvTc.ctrlParam.cancelFlag != 0) {
            g_mprsrvTc.tcCmdStat = 0;
            return play_outcome(1);
        }
        return play_issue(kStep, [] { return MPRWRAPPER_MprMov_ChangePbSpeed(g_mprsrvPlaySeqParam.pbSpeed); });
    }
    uint32_t result = 0;
    if (!play_completed(kStep, event, &result)) return MPRSRV_TCEV_WAIT;
    mprsrv_SetTcErrCd(mprsrv_ConvErrCd(kPlayKindMovie, result));
    if (result != 0) {
        mprsrv_Log(0, "  !!!MPRWRAPPER_MprMov_ChangePbSpeed Err : 0x%x!!!", result);
        return play_outcome(2);
    }
    return play_outcome(1);
}

// The content's attributes (its type and DCF number) from the AV index the play lists read
// (the content they listed).
uint32_t play_attributes(DscContentAttrib* attrib) {
    // Asks for exactly one content, contentId[0], so `attrib` need only hold one element. A
    // nonzero return is an AV index code and is reported with kPlayKindAvi.
    return mprsrv_PlayListAvi().getContentsAttributeList(g_mprsrvMprCtrlParam.mmgrId, 1,
                                                          &g_mprsrvPlaySeqParam.contentId[0], attrib);
}

uint32_t ExecCmd_ChkPbCodecType(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    DscContentAttrib attrib{};
    uint32_t result = play_attributes(&attrib);
    if (result != 0) {
        mprsrv_Log(0, "!!!MPRWRAPPER_MprAvi_GetContentsAttributeList() err = 0x%X!!!", result);
        play_report("ExecCmd_ChkPbCodecType", kPlayKindAvi, result, __LINE__);
        return play_outcome(4);
    }
    // The outcome selects the chart's branch: 1 for AVCHD, 2 for AVC MP4, 3 for MPEG-4 MP4. A
    // failed read and an unknown type share 4, with the error recorded under different kinds.
    switch (attrib.dcfNumberInfo.type) {
    case kTypeCombiAvchd: return play_outcome(1);
    case kTypeCombiAvc: return play_outcome(2);
    case kTypeCombiMpeg4: return play_outcome(3);
    default:
        mprsrv_Log(0, "!!!Unknown CodecType.!!!");
        play_report("ExecCmd_ChkPbCodecType", kPlayKindOwn, 1, __LINE__);
        return play_outcome(4);
    }
}

uint32_t ExecCmd_Mpr_GetContentsAttributeList(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    DscContentAttrib attrib{};
    // Only whether the attributes can be read matters here: they go into a local that is then
    // dropped, and a failure gives outcome 2 without recording an error.
    if (play_attributes(&attrib) != 0) return play_outcome(2);
    mprsrv_Log(2, "  !!!TEMP!!!");
    return play_outcome(1);
}

uint32_t ExecCmd_Mpr_GetEntryIdFromContentId(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    MprsrvPlaySeqParam& p = g_mprsrvPlaySeqParam;
    uint32_t result =
        mprsrv_PlayListAvi().getEntryIdFromContentId(g_mprsrvMprCtrlParam.mmgrId, 1, &p.contentId[0], &p.entryId[0]);
    if (result != 0) {
        play_report("ExecCmd_Mpr_GetEntryIdFromContentId", kPlayKindAvi, result, __LINE__);
        return play_outcome(2);
    }
    return play_outcome(1);
}

uint32_t ExecCmd_MprAvi_GetDcfNumberFromContentId(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    MprsrvPlaySeqParam& p = g_mprsrvPlaySeqParam;
    DcfNumberInfo number{};
    uint32_t result =
        MPRWRAPPER_MprAvi_GetDcfNumberFromContentId(g_mprsrvMprCtrlParam.mmgrId, 1, &p.contentId[0], &number);
    if (result != 0) {
        play_report("ExecCmd_MprAvi_GetDcfNumberFromContentId", kPlayKindAvi, result, __LINE__);
        return play_outcome(2);
    }
    mprsrv_Log(2, "    dcfNumber = %d", static_cast<int32_t>(number.dcfNumber));
    // The number is the folder times 10000 plus the file number: 1000123 gives folder 100 and file
    // 123. Both parts are stored for the content's information and then used to find the path.
    p.info.folderNo = number.dcfNumber / 10000;
    p.info.objNo = number.dcfNumber % 10000;
    int32_t found = FILE_CTRL_GetMovieFilePath(0, static_cast<uint16_t>(p.info.folderNo),
                                               static_cast<uint16_t>(p.info.objNo), p.accessPath[0]);
    // Without a path the MP4 can't be opened, so this ends with outcome 2, recorded as a file
    // server code and not as an AV index code.
    if (found != int32_t(FILE_CTRL_OK)) {
        play_report("ExecCmd_MprAvi_GetDcfNumberFromContentId", kPlayKindFile, uint32_t(found), __LINE__);
        return play_outcome(2);
    }
    mprsrv_Log(2, "    MP4_Pass:%s", p.accessPath[0]);
    return play_outcome(1);
}

uint32_t ExecCmd_CheckAndSetPlayOut(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    MprsrvPlaySeqParam& p = g_mprsrvPlaySeqParam;
    // Without a valid play-out the entry is left alone and the chart goes on. The play request
    // passes bIsPlayOutValid along with the entry, so an old entry is accompanied by a flag of 0.
    if (p.bIsPlayOutValid == 0) return play_outcome(1);
    uint32_t result = mprsrv_PlayListAvi().getEntryIdFromContentId(g_mprsrvMprCtrlParam.mmgrId, 1, &p.playOutContentId,
                                                                   &p.playOutEntryId[0]);
    if (result != 0) {
        play_report("ExecCmd_CheckAndSetPlayOut", kPlayKindAvi, result, __LINE__);
        return play_outcome(2);
    }
    return play_outcome(1);
}

// Fills the content information of an AVCHD movie. Every ending gives outcome 1, because missing
// details need not stop the chart; after a failure p.info keeps its previous values.
uint32_t ExecCmd_Mpr_GetAvcHdContentDetailInfo(MprsrvTcEvent* event) {
    static const PlayAsync kStep = {"ExecCmd_Mpr_GetAvcHdContentDetailInfo", kCmpAvcHdDetailInfo, 1};
    MprsrvPlaySeqParam& p = g_mprsrvPlaySeqParam;
    if (g_mprsrvTc.tcCmdStat == 1) {
        return play_issue(kStep, [] {
            const MPR::EntryId& entry = g_mprsrvPlaySeqParam.entryId[0];
            return MPRWRAPPER_MprMov_GetAvcHdContentDetailInfo(g_mprsrvMprCtrlParam.mmgrId, entry.entryType,
                                                               entry.groupId, entry.contentId);
        });
    }
    uint32_t result = 0;
    if (!play_completed(kStep, event, &result)) return MPRSRV_TCEV_WAIT;
    mprsrv_SetTcErrCd(mprsrv_ConvErrCd(kPlayKindMovie, result));
    if (result != 0) {
        mprsrv_Log(0, "  !!!MPRWRAPPER_MprMov_GetAvcHdContentDetailInfo Err : 0x%x!!!", result);
        play_report(kStep.function, kPlayKindMovie, result, __LINE__);
        return play_outcome(1);
    }
    // The record's front, as far as the event holds it (the fields read lie well inside).
    MprEvtAvcHdContentDetailInfo info{};
    // Copies the smaller of the two sizes, so neither the event is read past its end nor the
    // structure written past its own. Whatever the event doesn't cover stays 0 from the
    // initializer.
    std::memcpy(&info, event->data, sizeof event->data < sizeof info ? sizeof event->data : sizeof info);
    p.info.bContDataValid = info.bIsContentInfoValid;
    // The fields are taken over only if the record says it is valid; otherwise just the flag
    // changes. Readers of p.info have to check bContDataValid, as the other fields may belong to
    // an earlier content.
    if (info.bIsContentInfoValid != 0) {
        p.info.codec = 2;
        p.info.mainSizeX = info.mainSizeX;
        p.info.mainSizeY = info.mainSizeY;
        p.info.protectInfo = info.protectInfo;
        p.info.creationTime = info.aviContentCreDate;
        p.info.quality = info.quality;
        p.info.duration = info.durationOfContent;
    }
    return play_outcome(1);
}

// Collects an MP4 movie's information from two sources: the media core's record for size, quality
// and duration, the AV index for the creation time and, if needed, the codec. Failures end with
// outcome 1, like the AVCHD step.
uint32_t ExecCmd_Mpr_GetMp4ContentInfo(MprsrvTcEvent* event) {
    static const PlayAsync kStep = {"ExecCmd_Mpr_GetMp4ContentInfo", kCmpMp4ContentInfo, 1};
    MprsrvPlaySeqParam& p = g_mprsrvPlaySeqParam;
    if (g_mprsrvTc.tcCmdStat == 1) {
        return play_issue(kStep,
                          [] { return MPRWRAPPER_MprMov_GetMp4ContentInfo(g_mprsrvMprCtrlParam.mmgrId, play_core_path()); });
    }
    uint32_t result = 0;
    if (!play_completed(kStep, event, &result)) return MPRSRV_TCEV_WAIT;
    mprsrv_SetTcErrCd(mprsrv_ConvErrCd(kPlayKindMovie, result));
    if (result != 0) {
        mprsrv_Log(0, "  !!!MPRWRAPPER_MprMov_GetMp4ContentInfo Err : 0x%x!!!", result);
        return play_outcome(1);
    }
    MprEvtMp4ContentInfo info{};
    std::memcpy(&info, event->data, sizeof info);
    // Marked valid before the AV index is read. If that read fails, the size, quality and duration
    // stay filled, while the creation time is not updated.
    p.info.bContDataValid = 1;
    // Video type 2 becomes codec 0 and video type 0 becomes codec 1. Any other type leaves the
    // codec alone for now, and the AV index decides it below.
    if (info.videoType == 2) p.info.codec = 0;
    if (info.videoType == 0) p.info.codec = 1;
    p.info.mainSizeX = info.xSize;
    p.info.mainSizeY = info.ySize;
    p.info.quality = info.recQuality;
    p.info.duration = info.duration;
    DscContentAttrib attrib{};
    uint32_t read = play_attributes(&attrib);
    if (read != 0) {
        play_report(kStep.function, kPlayKindAvi, read, __LINE__);
        return play_outcome(1);
    }
    // Fallback for a video type the record doesn't settle: index type 4 gives codec 1 and 8 gives
    // codec 0. Any other type records an error and keeps the codec already in p.info, without
    // ending the step.
    if (info.videoType != 2 && info.videoType != 0) {
        if (attrib.dcfNumberInfo.type == kTypeCombiMpeg4) p.info.codec = 1;
        else if (attrib.dcfNumberInfo.type == kTypeCombiAvc) p.info.codec = 0;
        else play_report(kStep.function, kPlayKindOwn, 1, __LINE__);
    }
    p.info.creationTime = attrib.contentCreationTime;
    return play_outcome(1);
}

// The protect state of the file: an MP4 movie's is its file's read-only attribute (1 read-write,
// 0 read-only); a file that cannot be looked at counts as not protected. An AVCHD movie's is the
// AV index's own flag, kept.
uint32_t ExecCmd_Fs_GetFileDetail(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    uint32_t typeCombi = 0;
    // Depends on info.codec, so the step that fills the content information has to come first. A
    // codec that can't be converted is recorded, and the protect information stays as it was.
    if (mprsrv_ConvMovCodec2AviType(g_mprsrvPlaySeqParam.info.codec, &typeCombi) != 0) {
        play_report("ExecCmd_Fs_GetFileDetail", kPlayKindOwn, 1, __LINE__);
        return play_outcome(1);
    }
    if (typeCombi == kTypeCombiAvchd) {
        mprsrv_Log(2, "  Fs_GetFileDetail: the AV index's protect info kept");
        return play_outcome(1);
    }
    constexpr uint8_t kReadOnly = 0x01;
    FsysStat stat{};
    const char* path = g_mprsrvPlaySeqParam.accessPath[0];
    // An empty path is never passed to Fsys_Stat; it counts as unknown, just like a failed
    // look-up. The full path with its drive prefix is used here, not the one from play_core_path.
    bool known = path[0] != '\0' && Fsys_Stat(path, &stat) == 0;
    // The value is inverted against the attribute: attribute 0x21 has the read-only bit and gives
    // 0, 0x20 gives 1, and an unknown file gives 1.
    g_mprsrvPlaySeqParam.info.protectInfo = known && (stat.attr & kReadOnly) != 0 ? 0 : 1;
    mprsrv_Log(2, "  Fs_GetFileDetail: %s protect info %u", known ? "the file's" : "no file,",
               g_mprsrvPlaySeqParam.info.protectInfo);
    return play_outcome(1);
}

uint32_t ExecCmd_GetContentSurroundInfo(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    MprsrvPlaySeqParam& p = g_mprsrvPlaySeqParam;
    MprsrvCurrentInfo current{};
    mprsrv_GetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &current);
    uint32_t seq = 0;
    uint32_t prev = 0;
    int32_t r = mprsrv_GetSeqNoFromContentId(g_mprsrvMprCtrlParam.mmgrId, current.Date, p.contentId[0],
                                             g_mprsrvIntData.codecType, &seq);
    // The second query runs only if the first succeeded, so one error code covers both and the
    // first failure is the one reported.
    if (r == 0) r = mprsrv_GetContNumPrevDate(&prev);
    if (r != 0) {
        play_report("ExecCmd_GetContentSurroundInfo", kPlayKindOwn, uint32_t(r), __LINE__);
        return play_outcome(1);
    }
    p.info.seqNoInDate = seq;
    // The place on the medium is the place within the date plus the contents counted for the dates
    // before it: 3 with 10 before gives 13. On a failure neither number is changed.
    p.info.seqNoInMedia = seq + prev;
    return play_outcome(1);
}

uint32_t ExecCmd_InitializeCurrent(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    mprsrv_InitializeCurrent(g_mprsrvMprCtrlParam.mmgrId);
    return play_outcome(1);
}

uint32_t ExecCmd_SetCurrentForMediaMount(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    MprsrvCurrentInfo current{};
    mprsrv_GetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &current);
    // A zero in any one of the three means that the current content isn't fully set, and it is
    // chosen anew. A complete one is kept, so a mount doesn't lose the user's place.
    if (current.Date == 0 || current.ContentID == 0 || current.CodecType == 0) {
        mprsrv_InitializeCurrent(g_mprsrvMprCtrlParam.mmgrId);
    }
    return play_outcome(1);
}

// Drops the current content together with both caches, so that neither cache outlives the content
// it was built around.
uint32_t ExecCmd_ClearCurrent(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    mprsrv_ResetCurrentInfo();
    mprsrv_ClearCacheMediaInfo();
    mprsrv_ClearCacheDateInfo();
    return play_outcome(1);
}

// Selection edits have their own calculation; date edits and edits of everything share one.
// ExecCmd_SetNextCurrent must split the units the same way, since it applies the matching half. An
// unknown unit is only logged.
uint32_t ExecCmd_CalcNextCurrent(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    uint32_t unit = g_mprsrvEditRequest.unit;
    if (unit == MPRSRV_EDIT_UNIT_SELECT) mprsrv_CalcNextCurrentForSelectDel();
    else if (unit == MPRSRV_EDIT_UNIT_DATE || unit == MPRSRV_EDIT_UNIT_ALL) mprsrv_CalcNextCurrentForDateDel();
    else mprsrv_Log(0, "  !!!CalcNextCurrent Unknown unit : 0x%X!!!", unit);
    return play_outcome(1);
}

uint32_t ExecCmd_SetNextCurrent(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    // The caches and the sequence number go first, because they describe the medium before the
    // edit; the new current content would otherwise be looked up in outdated lists.
    mprsrv_ClearCacheMediaInfo();
    mprsrv_ClearCacheDateInfo();
    mprsrv_InvalidateCurrentSeqNo();
    uint32_t unit = g_mprsrvEditRequest.unit;
    if (unit == MPRSRV_EDIT_UNIT_SELECT) mprsrv_SetNextCurrentForSelectDel();
    else if (unit == MPRSRV_EDIT_UNIT_DATE || unit == MPRSRV_EDIT_UNIT_ALL) mprsrv_SetNextCurrentForDateDel();
    else mprsrv_Log(0, "  !!!SetNextCurrent Unknown unit : 0x%X!!!", unit);
    MprsrvCurrentInfo current{};
    mprsrv_GetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &current);
    // Content id 0 means there is no current content, for which no list is built. Otherwise the
    // list must be made before the content is stored: if that fails, the error is recorded and the
    // content is not written back.
    if (current.ContentID != 0) {
        int32_t r = mprsrv_CheckAndMakeCacheList(&current);
        if (r == 0) mprsrv_SetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &current, 0);
        else play_report("ExecCmd_SetNextCurrent", kPlayKindOwn, uint32_t(r), __LINE__);
    }
    return play_outcome(1);
}

// Serves the command names that have no work of their own. It still has to use up the first call
// and return outcome 1, or a chart containing one of them would not move on.
uint32_t ExecCmd_Null(MprsrvTcEvent*) {
    if (!play_first_call()) return MPRSRV_TCEV_WAIT;
    return play_outcome(1);
}

}  // namespace

// The two callbacks differ only in the completion id they post, which is what lets the delete step
// and the protect steps each recognise their own completion.
void MPRSRV_FileCbDelete(const void* record) { post_fs_completion(kCmpFsDelete, record); }
void MPRSRV_FileCbSetAttr(const void* record) { post_fs_completion(kCmpFsSetAttr, record); }

// Registers the edit, share-area and playback commands by name. Several names share ExecCmd_Null,
// so giving one of them real work calls for a function of its own rather than a change to the
// shared one.
void mprsrv_TccmdPlayInit() {
    static const struct {
        const char* name;
        MprsrvTcCmdFunc command;
    } kCommands[] = {
        {"_SETEDIT", ExecCmd_SetEdit},
        {"_MAKEWORKCLIST", ExecCmd_MakeWorkCList},
        {"_SETWORKDATE", ExecCmd_SetWorkDate},
        {"_FS_DELETEMULTI", ExecCmd_Fs_DeleteMulti},
        {"_FS_SETPROTECT", ExecCmd_Fs_SetProtect},
        {"_FS_RELPROTECT", ExecCmd_Fs_RelProtect},
        {"_MPR_DELETE", ExecCmd_Mpr_Delete},
        {"_MPR_SETPROTECT", ExecCmd_Mpr_SetProtect},
        {"_MPR_RELPROTECT", ExecCmd_Mpr_RelProtect},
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
        {"_MPR_SETPBCODECTYPE", ExecCmd_Mpr_SetPbCodecType},
        {"_MPR_ENTERMOVIEPB", ExecCmd_Mpr_EnterMoviePb},
        {"_MPR_EXITMOVIEPB", ExecCmd_Mpr_ExitMoviePb},
        {"_MPR_PLAYAVCHDMOVIE", ExecCmd_Mpr_PlayAvcHdMovie},
        {"_MPR_PLAYMP4MOVIE", ExecCmd_Mpr_PlayMp4Movie},
        {"_MPR_PBSTOP", ExecCmd_Mpr_PbStop},
        {"_MPR_CHANGEPBSPEED", ExecCmd_Mpr_ChangePbSpeed},
        {"_CHKPBCODECTYPE", ExecCmd_ChkPbCodecType},
        {"_MPR_GETCONTENTSATTRIBUTELIST", ExecCmd_Mpr_GetContentsAttributeList},
        {"_MPR_GETENTRYIDFROMCONTENTID", ExecCmd_Mpr_GetEntryIdFromContentId},
        {"_MPRAVI_GETDCFNUMBERFROMCONTENTID", ExecCmd_MprAvi_GetDcfNumberFromContentId},
        {"_CHECKANDSETPLAYOUT", ExecCmd_CheckAndSetPlayOut},
        {"_MPR_GETAVCHDCONTENTDETAILINFO", ExecCmd_Mpr_GetAvcHdContentDetailInfo},
        {"_MPR_GETMP4CONTENTINFO", ExecCmd_Mpr_GetMp4ContentInfo},
        {"_FS_GETFILEDETAIL", ExecCmd_Fs_GetFileDetail},
        {"_GETCONTENTSURROUNDINFO", ExecCmd_GetContentSurroundInfo},
        {"_INITIALIZECURRENT", ExecCmd_InitializeCurrent},
        {"_SETCURRENTFORMEDIAMOUNT", ExecCmd_SetCurrentForMediaMount},
        {"_CLEARCURRENT", ExecCmd_ClearCurrent},
        {"_CALCNEXTCURRENT", ExecCmd_CalcNextCurrent},
        {"_SETNEXTCURRENT", ExecCmd_SetNextCurrent},
    };
    for (const auto& entry : kCommands) mprsrv_SetTcCmd(entry.name, entry.command);
}
