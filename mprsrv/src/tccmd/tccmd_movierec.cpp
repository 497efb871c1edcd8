// The recording commands: entering and leaving movie recording, the recording parameters and
// MP4 names, starting and stopping, waiting for the written stream, and the chart ends that
// report the recording to the application.
#include <cstdio>
#include <cstring>

#include "app/capture/rec_shoot.h"
#include "app/core/cmn.h"
#include "app/evnt/measure/measure.h"
#include "app/extif/extif.h"
#include "app/extif/extif_ops.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_rtc.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "platform/hw/hw.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_callback.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/rec/mprsrv_rec.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/play/mprsrv_playlist.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"
#include "mprsrv/src/tccmd/tccmd.h"

// Supplies the named steps of a recording chart, plus an estimate of the recording time left. A
// step keeps its state in g_mprsrvTc.tcCmdStat: 1 on its first call, 2 while it waits for an
// event, 0 once it has ended; it returns MPRSRV_TCEV_WAIT or an outcome that selects the chart's
// next path. Callbacks for awaited requests only post a message, and the waiting step picks it up
// through rec_done. Steps hand data on through the globals below, so order matters: the MP4
// parameter step builds the path that the later thumbnail, numbering and registration steps use.
MprsrvRecMp4Param g_stRecMp4Param = {};
// Carries results from step to step: ExecCmd_RecStart and ExecCmd_RecStop fill startResult and
// stopResult, and the wait, check and end steps read them. Zero means success.
MprsrvRecResult g_stRecResult = {};
// Filled by ExecCmd_GetMp4Thumbnail, then read by the error check and by the write step. The
// address it holds is one in the simulated RAM, not a host pointer.
MprsrvMp4ThumbData g_stMakeMp4ThumbData = {};

namespace {

constexpr const char* kRecFile = "src/tccmd/tccmd_movierec.c";
constexpr const char* kAccessPathRoot = "vx:/MP_ROOT/";
// Stored as the start's result when the recording is cancelled before the core was asked, so that
// later steps treat it like any other failed start.
constexpr uint32_t kMovErCanceled = 11;
constexpr uint32_t kMovErMediaFull = 18;  // MPR_MOV_ER_MEDIA_FULL
// The movie-recording inhibit factor of a medium without room for the recording's minimum.
constexpr uint32_t kRecInhNoTime = 0x1000;
constexpr uint32_t kCmpEnterMovieRec = 0x40000006;
constexpr uint32_t kCmpExitMovieRec = 0x40000007;
constexpr uint32_t kCmpRecStart = 0x40000008;
constexpr uint32_t kCmpRecStop = 0x40000009;
constexpr uint32_t kEvtStreamWriteComplete = 0x40008008;
constexpr uint32_t kCmpMicSelected = 0x50000001;
// This id and the four below it are posted by the callbacks in this file. The id a callback posts
// and the id its step passes to rec_ask have to be the same constant, or the step goes on waiting.
constexpr uint32_t kCmpRecMp4Thm = 0x10000001;
constexpr uint32_t kCmpMakeFolders = 0x10000002;
constexpr uint32_t kCmpMakeMp4Thumbnail = 0x50000000;
constexpr uint32_t kCmpCamModeSw = 0x50000002;
constexpr uint32_t kCmpS1Inhibit = 0x50000003;
constexpr uint32_t kMp4KindSmall = 3;
constexpr uint16_t kAppRecStarted = 1;
constexpr uint16_t kAppRecStopped = 2;
constexpr uint32_t kStopClean = 0x8001;
constexpr uint32_t kStopOther = 0x8002;
constexpr uint32_t kFallbackFolder = 101;
constexpr uint32_t kFallbackFile = 1;

uint32_t s_rec_content_id = 0;  // the recorded content: the MP4 registered or the last AVCHD recording
MprsrvRecDate s_rec_date = {};   // the MP4 recording's date, taken when it is named

// Outcomes count from 1: rec_outcome(1) is MPRSRV_TCEV_OUT1 itself and rec_outcome(2) the value
// after it.
uint32_t rec_outcome(uint32_t number) { return MPRSRV_TCEV_OUT1 + number - 1; }

// Opens the steps that finish in one call. State 1 is consumed here, so a further call in another
// state returns false and the step's work is not done twice.
bool rec_first_call() {
    if (g_mprsrvTc.tcCmdStat != 1) return false;
    g_mprsrvTc.tcCmdStat = 0;
    return true;
}

// Issues an awaited request; a refusal has no completion, so the step ends at once with the
// result stored as its completion would have stored it.
bool rec_ask(uint32_t completion, uint32_t result) {
    // The request has already been made when this runs, since its result is the argument. State
    // and awaited id are set first and the state is taken back to 0 if the result is a refusal.
    g_mprsrvTc.tcCmdStat = 2;
    g_mprsrvTc.ctrlParam.tcCmdWaitEvent = completion;
    if (result == 0) return true;
    mprsrv_Log(0, "  !!!request 0x%X refused: %u!!!", completion, result);
    g_mprsrvTc.tcCmdStat = 0;
    return false;
}

// Accepts just the completion named by tcCmdWaitEvent. Any other event leaves state 2 in place, so
// the step stays waiting and can still take the right one later.
bool rec_done(const MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat != 2 || event->m_cmd != g_mprsrvTc.ctrlParam.tcCmdWaitEvent) return false;
    g_mprsrvTc.tcCmdStat = 0;
    return true;
}

// A refused request also yields outcome 1, so the chart goes on in the same way whether the core
// refused or completed it.
uint32_t ExecCmd_EnterMovieRec(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        if (rec_ask(kCmpEnterMovieRec, MPRWRAPPER_MprMov_EnterMovieRec(g_mprsrvMprCtrlParam.mmgrId))) {
            return MPRSRV_TCEV_WAIT;
        }
        return rec_outcome(1);
    }
    return rec_done(event) ? rec_outcome(1) : MPRSRV_TCEV_WAIT;
}

uint32_t ExecCmd_ExitMovieRec(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        if (rec_ask(kCmpExitMovieRec, MPRWRAPPER_MprMov_ExitMovieRec())) return MPRSRV_TCEV_WAIT;
        return rec_outcome(1);
    }
    return rec_done(event) ? rec_outcome(1) : MPRSRV_TCEV_WAIT;
}

uint32_t ExecCmd_SetRecCodecType(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    MPRWRAPPER_MprMov_SetRecCodecType(g_mprsrvMprCtrlParam.mmgrId, g_stRecParam.codecType);
    return rec_outcome(1);
}

uint32_t ExecCmd_SetRecParamCmn(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    MPRWRAPPER_MprMov_SetRecQuality(g_stRecParam.quality);
    MPRWRAPPER_MprMov_SetRecAudioType(g_stRecParam.audioType);
    MPRWRAPPER_MprMov_SetRecDefinition(g_stRecParam.definition);
    return rec_outcome(1);
}

uint32_t ExecCmd_CheckMovieFormat(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    // Splits the chart by codec: outcome 1 for AVCHD, outcome 2 for every other codec type.
    return g_stRecParam.codecType == MPRSRV_REC_CODEC_AVCHD ? rec_outcome(1) : rec_outcome(2);
}

uint32_t ExecCmd_SetRecParamAvchd(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    MPRWRAPPER_MprMov_SetRecDateCode(g_stRecParam.dateCode);
    return rec_outcome(1);
}

// Prepares all that identifies an MP4 recording: kind, folder and file numbers, path and date. The
// kind has to be set first, because the file name built further down depends on it.
uint32_t ExecCmd_SetRecParamMp4(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    mprsrv_SetMp4RecKind(g_stRecMp4Param, g_stRecParam, SYS_IsConfFlag3() == 1);
    // The file server's next numbers; the first folder and file when it cannot give them.
    uint32_t numbered = 0, folder = 0, file = 0;
    // A successful call that reports numbered as 0 counts as no answer too. The fallback pair is
    // then folder 101 and file 1, and with numbered at 0 it is not claimed from the file server.
    if (FILE_CTRL_GetFolderNoInfo(0, &numbered, &folder, &file) != 0 || numbered == 0) {
        mprsrv_Log(2, "  no next MP4 numbers from the file server: folder %u, file %u", kFallbackFolder, kFallbackFile);
        folder = kFallbackFolder;
        file = kFallbackFile;
    }
    g_stRecMp4Param.folderNumber = folder;
    g_stRecMp4Param.fileNumber = file;
    // The recording holds its number from now on: a still shot while it records follows it.
    if (numbered != 0) FILE_CTRL_TakeRecNumbers(0, folder, file);
    if (mprsrv_MakeRecAccessPath(g_stRecParam.codecType, g_stRecMp4Param.folderNumber, g_stRecMp4Param.fileKind,
                                 g_stRecMp4Param.fileNumber, g_stRecMp4Param.accessPath,
                                 sizeof g_stRecMp4Param.accessPath) != 0) {
        mprsrv_ErrRecord(kRecFile, "ExecCmd_SetRecParamMp4", 1, __LINE__);
        return rec_outcome(1);
    }
    // The core gets the path without its drive prefix: "vx:/MP_ROOT/..." becomes "/MP_ROOT/...".
    // The root constant contains a slash, so a path that was built always yields a match here.
    const char* from_root = std::strchr(g_stRecMp4Param.accessPath, '/');
    MPRWRAPPER_MprMov_SetRecAccessPath(from_root);
    // The recording's date: the camera's clock now, valid while the clock is set.
    SysRtcDateTime now{};
    // Both conditions are needed: the clock could be read, and its set_state is 0. Otherwise the
    // date fields are still passed on, but with the valid flag at 0.
    bool valid = SYS_RTC_GetDateTime(&now) == 0 && now.set_state == 0;
    s_rec_date = MprsrvRecDate{valid ? 1u : 0u, now.year, now.month, now.day, now.hour, now.minute, now.second};
    const MPR::ContentTime date{0, now.year, now.month, now.day, now.hour, now.minute, now.second};
    MPRWRAPPER_MprMov_SetRecDateInfo(valid ? 1 : 0, &date);
    return rec_outcome(1);
}

// Ends with outcome 1 in every case; success or failure is told by startResult alone, which
// ExecCmd_CheckRecResult and the end steps look at.
uint32_t ExecCmd_RecStart(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        // A cancel that came before this first call is caught here, so the core is never asked to
        // start. The stored result is then 11.
        if (g_mprsrvTc.ctrlParam.cancelFlag != 0) {
            g_mprsrvTc.tcCmdStat = 0;
            g_stRecResult.startResult = kMovErCanceled;
            return rec_outcome(1);
        }
        // A medium without room for the recording's minimum (a card a recording filled) takes
        // no recording: the start is refused as the core refuses a full medium, and nothing
        // is written. The screens ask before the start; this holds whoever asks for it.
        uint32_t factors = 0;
        // The refusal needs a successful query with bit 0x1000 set. If the query itself fails, the
        // start goes ahead and the decision is left to the core.
        if (MPRSRV_MEDIA_DB_GetMovieRecInhInfo(&factors) == 0 && (factors & kRecInhNoTime) != 0) {
            mprsrv_Log(0, "  !!!no room for a recording: start refused (factors 0x%X)!!!", factors);
            g_mprsrvTc.tcCmdStat = 0;
            g_stRecResult.startResult = kMovErMediaFull;
            return rec_outcome(1);
        }
        uint32_t result = MPRWRAPPER_MprMov_RecStart();
        if (rec_ask(kCmpRecStart, result)) return MPRSRV_TCEV_WAIT;
        g_stRecResult.startResult = result;
        return rec_outcome(1);
    }
    // The step doesn't end on a cancel: it asks the core to drop the start and keeps waiting for
    // the start's own completion, whose result then becomes startResult.
    if (g_mprsrvTc.tcCmdStat == 2 && event->m_cmd == MPRSRV_TCEV_CANCEL) {
        mprsrv_Log(2, "  MprMov_CancelRecStart() = %u", MPRWRAPPER_MprMov_CancelRecStart());
        return MPRSRV_TCEV_WAIT;
    }
    if (!rec_done(event)) return MPRSRV_TCEV_WAIT;
    g_stRecResult.startResult = event->data[0];
    return rec_outcome(1);
}

uint32_t ExecCmd_RecStop(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        // The write state changes before the stop request goes out, not after it.
        // ExecCmd_WaitWriteStream reads this state later to decide whether there is anything left
        // to wait for.
        mprsrv_ChangeRecWriteState(MPRSRV_REC_WRITE_IDLE, MPRSRV_REC_WRITE_STOP_ASKED);
        uint32_t result = MPRWRAPPER_MprMov_RecStop();
        if (rec_ask(kCmpRecStop, result)) return MPRSRV_TCEV_WAIT;
        g_stRecResult.stopResult = result;
        return rec_outcome(1);
    }
    if (!rec_done(event)) return MPRSRV_TCEV_WAIT;
    g_stRecResult.stopResult = event->data[0];
    return rec_outcome(1);
}

// The stream's writer has ended: the stills shot while it wrote go into the index now.
uint32_t write_ended() {
    // Each way out of ExecCmd_WaitWriteStream passes through here, including a cancel and a failed
    // start, so held stills are registered in those cases as well.
    mprsrv_RegisterHeldStills();
    return rec_outcome(1);
}

uint32_t ExecCmd_WaitWriteStream(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        // Three cases leave nothing to wait for: a cancel, a stream already written, and a start
        // that failed. Without the check for the done state, a completion that arrived before this
        // step would be awaited although it had already passed.
        if (g_mprsrvTc.ctrlParam.cancelFlag != 0 || mprsrv_GetRecWriteState() == MPRSRV_REC_WRITE_DONE ||
            g_stRecResult.startResult != 0) {
            g_mprsrvTc.tcCmdStat = 0;
            return write_ended();
        }
        g_mprsrvTc.tcCmdStat = 2;
        g_mprsrvTc.ctrlParam.tcCmdWaitEvent = kEvtStreamWriteComplete;
        return MPRSRV_TCEV_WAIT;
    }
    // Unlike in ExecCmd_RecStart, a cancel ends this wait at once. State 0 has to be set by hand,
    // since rec_done isn't involved.
    if (g_mprsrvTc.tcCmdStat == 2 && event->m_cmd == MPRSRV_TCEV_CANCEL) {
        g_mprsrvTc.tcCmdStat = 0;
        return write_ended();
    }
    return rec_done(event) ? write_ended() : MPRSRV_TCEV_WAIT;
}

uint32_t ExecCmd_CheckRecResult(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    // The || binds tighter than the ?:, so either an error flag or a nonzero startResult gives
    // outcome 2. A start refused for lack of room (18) therefore takes the error path.
    return mprsrv_GetRecErrorFlag() != 0 || g_stRecResult.startResult != 0 ? rec_outcome(2) : rec_outcome(1);
}

// Makes no request of its own. Outcome 2 means the audio input was ready at once, outcome 1 that
// the step had to wait for the selection event.
uint32_t ExecCmd_WaitMicSel(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        if (MPRSRV_GetAudioInReady() == 1) {
            g_mprsrvTc.tcCmdStat = 0;
            return rec_outcome(2);
        }
        g_mprsrvTc.tcCmdStat = 2;
        g_mprsrvTc.ctrlParam.tcCmdWaitEvent = kCmpMicSelected;
        return MPRSRV_TCEV_WAIT;
    }
    return rec_done(event) ? rec_outcome(1) : MPRSRV_TCEV_WAIT;
}

// Raises the flag without telling the camera, in contrast to ExecCmd_SendS1Inh. It stays raised
// until ExecCmd_CancelS1Inh or mprsrv_TccmdRecReset clears it.
uint32_t ExecCmd_SetS1Inh(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    mprsrv_SetS1InhFlag(1);
    return rec_outcome(1);
}

uint32_t ExecCmd_CancelS1Inh(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    mprsrv_SetS1InhFlag(0);
    return rec_outcome(1);
}

uint32_t ExecCmd_Dummy(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    return rec_outcome(1);
}

// Success sends result 1 and makes no application callback here. A failure sends 9 and also calls
// the application: a start without room gives the words {1, 18}, a cancelled one {1, 11}.
uint32_t ExecCmd_RecStartEnd(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    if (g_stRecResult.startResult == 0) {
        mprsrv_SendTcResult(1);
        return rec_outcome(1);
    }
    mprsrv_SendTcResult(9);
    // The second word carries the media core's result of the start.
    const uint32_t data[2] = {1, g_stRecResult.startResult};
    mprsrv_ExecAppCb(kAppRecStarted, data, sizeof data);
    return rec_outcome(1);
}

// The two reported words are independent. The first says whether the stop request failed; the
// second is 0x8001 only if there was no internal stop and the start had succeeded. A stop that
// worked after an internal stop thus reports {0, 0x8002}.
uint32_t ExecCmd_RecStopEnd(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    bool failed = g_stRecResult.stopResult != 0;
    mprsrv_SendTcResult(failed ? 9 : 1);
    g_stRecResult.internalStop = mprsrv_GetInternalStopFlag();
    bool clean = g_stRecResult.internalStop == 0 && g_stRecResult.startResult == 0;
    const uint32_t data[2] = {failed ? 1u : 0u, clean ? kStopClean : kStopOther};
    mprsrv_ExecAppCb(kAppRecStopped, data, sizeof data);
    return rec_outcome(1);
}

// ---- after an MP4 recording: its folders, thumbnail and numbers ------------------------------

// A completion from another task, posted as the recording chart's event with its record.
void post_rec_completion(uint16_t module, uint32_t id, const void* record, uint32_t size) {
    // The message starts zeroed, so a completion without a record has a parameter size of 0.
    // Longer records are cut to MPRSRV_PARAM_MAX to stay inside message.param.
    MprsrvMessage message{};
    message.moduleId = module;
    message.category = MPRSRV_CTG_REC;
    message.kind = MPRSRV_KIND_COMPLETION;
    message.id = id;
    if (record != nullptr && size != 0) {
        size = size < MPRSRV_PARAM_MAX ? size : MPRSRV_PARAM_MAX;
        std::memcpy(message.param, record, size);
        message.paramSize = size;
    }
    if (CMN_SndMbf(MPRSRV_MBF, &message, sizeof message) != 0) mprsrv_ErrRecord(kRecFile, "post_rec_completion", id, __LINE__);
}

// Word i of a file server's completion record: the dispatcher places such a record after the
// event's first five words.
uint32_t fs_word(const MprsrvTcEvent* event, uint32_t i) { return event->data[5 + i]; }

uint32_t ExecCmd_MakeMp4Folder(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        // Cleared before the request, so that a refusal or a failed result leaves 0 and
        // ExecCmd_SetRecNumbers then doesn't give the numbers back.
        g_stRecResult.mp4FoldersMade = 0;
        const FileCtrlDriveReq req{0, MPRSRV_MakeFoldersCallBack};
        uint32_t id = 0;
        if (rec_ask(kCmpMakeFolders, uint32_t(FILE_CTRL_MakeFolders(&req, &id)))) return MPRSRV_TCEV_WAIT;
        return rec_outcome(1);
    }
    if (!rec_done(event)) return MPRSRV_TCEV_WAIT;
    // Word 1 of the record is event->data[6], as the record begins at data[5]. A result of 0 there
    // sets mp4FoldersMade to 1.
    g_stRecResult.mp4FoldersMade = fs_word(event, 1) == 0 ? 1 : 0;  // {operation id, result}
    return rec_outcome(1);
}

// These requests have static lifetime because their addresses are handed over and the answer comes
// after the step has returned; a local object would be gone by then.
ExtifCbReq s_make_thumbnail{MPRSRV_MakeMp4ThumbnailCb};
ExtifCbReq s_wait_mode_switch{MPRSRV_WaitCamModeSwCallBack};

uint32_t ExecCmd_GetMp4Thumbnail(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        // Old thumbnail data is wiped first, so an address or size from an earlier recording can't
        // reach the write step when this request is refused.
        g_stMakeMp4ThumbData = MprsrvMp4ThumbData{};
        int32_t r = EXTIF_MOVIE_MakeMp4Thumbnail(&s_make_thumbnail);
        if (rec_ask(kCmpMakeMp4Thumbnail, uint32_t(r))) return MPRSRV_TCEV_WAIT;
        g_stMakeMp4ThumbData.result = r != 0 ? uint32_t(r) : 1;  // no thumbnail: its check fails
        return rec_outcome(1);
    }
    if (!rec_done(event)) return MPRSRV_TCEV_WAIT;
    // The record posted by MPRSRV_MakeMp4ThumbnailCb starts at data[0], as {result, address,
    // size}. The offset used by fs_word applies to file server records and not here.
    g_stMakeMp4ThumbData = MprsrvMp4ThumbData{event->data[0], event->data[1], event->data[2]};
    return rec_outcome(1);
}

// Outcome 2 is the path without a thumbnail. A refused request gets there too, because the step
// before stored a nonzero result for it.
uint32_t ExecCmd_CheckMp4ThumbnailError(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    return g_stMakeMp4ThumbData.result != 0 ? rec_outcome(2) : rec_outcome(1);
}

// Writes the thumbnail under the recording's own name and date. It relies on the path and date
// left by ExecCmd_SetRecParamMp4 and on the address and size left by ExecCmd_GetMp4Thumbnail.
uint32_t ExecCmd_WriteMp4Thumbnail(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        FileCtrlMp4ThmReq req{};
        // The companion's thumbnail in the simulated RAM it named; none outside the RAM.
        const MprsrvMp4ThumbData& t = g_stMakeMp4ThumbData;
        req.data = t.size != 0 ? static_cast<uint8_t*>(hw::ram_ptr(t.address, t.size)) : nullptr;
        req.size = t.size;
        req.date = FileCtrlRecDate{s_rec_date.year, s_rec_date.month, s_rec_date.day, s_rec_date.hour,
                                   s_rec_date.minute, s_rec_date.second, 0};
        req.callback = MPRSRV_RecMp4ThmCallBack;
        // If no thumbnail path can be made, result is 1 and the file server isn't asked; rec_ask
        // then treats this like a refused request and ends the step. An empty access path is such
        // a case, as it has no slash.
        uint32_t result = mprsrv_MakeMp4ThmPath(g_stRecMp4Param.accessPath, req.path, sizeof req.path);
        uint32_t id = 0;
        if (result == 0) result = uint32_t(FILE_CTRL_RecMp4Thm(&req, &id));
        if (rec_ask(kCmpRecMp4Thm, result)) return MPRSRV_TCEV_WAIT;
        return rec_outcome(1);
    }
    if (!rec_done(event)) return MPRSRV_TCEV_WAIT;
    // The write's result is only logged. The recording itself exists by now, so the chart goes on
    // with outcome 1 either way.
    mprsrv_Log(2, "  RecMp4Thm result = 0x%X", fs_word(event, 1));
    return rec_outcome(1);
}

uint32_t ExecCmd_ReleaseMp4Thumbnail(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    uint32_t zero = 0;
    if (EXTIF_MOVIE_ReleaseMp4Thumbnail(&zero) != 0) mprsrv_Log(0, "  !!!EXTIF_MOVIE_ReleaseMp4Thumbnail failed!!!");
    return rec_outcome(1);
}

uint32_t ExecCmd_SetRecNumbers(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    // The numbers the recording used go back to the file server (once its folders were made),
    // so that the next still or movie follows them.
    if (g_stRecResult.mp4FoldersMade == 1) {
        int32_t r = FILE_CTRL_SetRecNumbers(0, g_stRecMp4Param.folderNumber, g_stRecMp4Param.fileNumber);
        mprsrv_Log(2, "  FILE_CTRL_SetRecNumbers(0, %u, %u) = %d", g_stRecMp4Param.folderNumber,
                   g_stRecMp4Param.fileNumber, r);
    }
    return rec_outcome(1);
}

// Passes 1 for file kind 3, which mprsrv_SetMp4RecKind chooses for definition 0, and 0 for the
// other kinds.
uint32_t ExecCmd_SetMp4RecDef(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    FILE_CTRL_SetRecDefinition(0, g_stRecMp4Param.fileKind == kMp4KindSmall ? 1 : 0);
    return rec_outcome(1);
}

uint32_t ExecCmd_GetLastAvchdContent(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    uint32_t id = 0;
    // The id is replaced only when the lookup succeeds; otherwise the one stored before remains,
    // which is 0 after a reset.
    if (mprsrv_GetLastRecAvchd(&id) == 0) s_rec_content_id = id;
    return rec_outcome(1);
}

// The recorded MP4 content into the AV index; a refusal leaves it unregistered and the chart
// goes on as it would after a registration.
uint32_t ExecCmd_RegisterMp4Contents(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    uint8_t regist[MPRSRV_REC_REGIST_SIZE];
    mprsrv_GetRecRegistData(regist);
    uint32_t id = 0;
    if (mprsrv_RegisterRecMp4Content(regist, &id) == 0) s_rec_content_id = id;
    return rec_outcome(1);
}

// Needs ExecCmd_RegisterMp4Contents or ExecCmd_GetLastAvchdContent to have run before it, since
// those are the two steps that store the id used here.
uint32_t ExecCmd_SetCurrentContent(MprsrvTcEvent*) {
    if (!rec_first_call()) return MPRSRV_TCEV_WAIT;
    mprsrv_SetCurrent(s_rec_content_id);
    return rec_outcome(1);
}

uint32_t ExecCmd_WaitCamModeSw(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        if (rec_ask(kCmpCamModeSw, uint32_t(EXTIF_MOVIE_WaitCamModeSw(&s_wait_mode_switch)))) return MPRSRV_TCEV_WAIT;
        return rec_outcome(1);
    }
    return rec_done(event) ? rec_outcome(1) : MPRSRV_TCEV_WAIT;
}

uint32_t ExecCmd_SendS1Inh(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        // The flag goes up before the camera is asked, so it already holds while the request is
        // under way. A refusal ends the step but leaves the flag raised.
        mprsrv_SetS1InhFlag(1);
        if (rec_ask(kCmpS1Inhibit, uint32_t(REC_CAM_ReqS1Inhibit(mprsrv_SendS1InhCallback)))) return MPRSRV_TCEV_WAIT;
        return rec_outcome(1);
    }
    return rec_done(event) ? rec_outcome(1) : MPRSRV_TCEV_WAIT;
}

}  // namespace

// Returns 0 with the full path, or 1 on failure. A path that doesn't fit is emptied, so no cut-off
// file name can be used by mistake.
int32_t mprsrv_MakeRecAccessPath(uint32_t codecType, uint32_t folder, uint32_t kind, uint32_t file, char* path,
                                 uint32_t size) {
    if (path == nullptr) return 1;
    // The MP4 names know AVC (2) and MPEG-4 (4); the media core's AVC MP4 is its codec 0.
    uint32_t mp4Codec = codecType == MPRSRV_REC_CODEC_AVCMP4 ? 2 : 4;
    // Room for eight characters and the terminator. With both names at that length the path is 12
    // + 8 + 1 + 8 + 4 = 33 characters, so a 34-byte buffer holds it.
    char dir[9];
    char name[9];
    if (mprsrv_MakeMp4DirName(mp4Codec, folder, dir, sizeof dir) != 0 ||
        mprsrv_MakeMp4FileName(mp4Codec, kind, file, name, sizeof name) != 0) {
        return 1;
    }
    int written = std::snprintf(path, size, "%s%s/%s.MP4", kAccessPathRoot, dir, name);
    // snprintf returns the length it would have needed, so a value equal to size already means
    // that the last character was lost to the terminator.
    if (written < 0 || uint32_t(written) >= size) {
        mprsrv_Log(0, "  !!!Access path too long.!!!");
        path[0] = '\0';
        return 1;
    }
    return 0;
}

// Turns the recording's path into that of its thumbnail: the drive prefix becomes "A:" and the
// extension ".THM", while folder and file name stay. "vx:/MP_ROOT/D/N.MP4" gives
// "A:/MP_ROOT/D/N.THM".
int32_t mprsrv_MakeMp4ThmPath(const char* accessPath, char* path, uint32_t size) {
    if (accessPath == nullptr || path == nullptr || size == 0) return 1;
    const char* from_root = std::strchr(accessPath, '/');
    if (from_root == nullptr) return 1;
    // The first dot after the root ends the stem, so folder names must not contain one. Without
    // any dot the whole rest is kept and the extension is appended.
    const char* dot = std::strchr(from_root, '.');
    size_t stem = dot != nullptr ? size_t(dot - from_root) : std::strlen(from_root);
    int written = std::snprintf(path, size, "A:%.*s.THM", int(stem), from_root);
    if (written < 0 || uint32_t(written) >= size) {
        path[0] = '\0';
        return 1;
    }
    return 0;
}

void MPRSRV_MakeFoldersCallBack(const void* completion) {
    post_rec_completion(MPRSRV_MODULE_FILESRV, kCmpMakeFolders, completion, sizeof(FileCtrlDone));
}
void MPRSRV_RecMp4ThmCallBack(const void* completion) {
    post_rec_completion(MPRSRV_MODULE_FILESRV, kCmpRecMp4Thm, completion, sizeof(FileCtrlDone));
}
int32_t MPRSRV_MakeMp4ThumbnailCb(void* data, uint32_t, ExtifCmdDesc*) {
    // {result, address, size}; a missing answer is a failed thumbnail.
    uint32_t record[3] = {1, 0, 0};
    if (data != nullptr) std::memcpy(record, data, sizeof record);
    post_rec_completion(MPRSRV_MODULE_SELF, kCmpMakeMp4Thumbnail, record, sizeof record);
    return 0;
}
// Posts the id with no record, as its arrival is all the waiting step needs.
int32_t MPRSRV_WaitCamModeSwCallBack(void*, uint32_t, ExtifCmdDesc*) {
    post_rec_completion(MPRSRV_MODULE_SELF, kCmpCamModeSw, nullptr, 0);
    return 0;
}
int32_t mprsrv_SendS1InhCallback(uint8_t*) {
    post_rec_completion(MPRSRV_MODULE_SELF, kCmpS1Inhibit, nullptr, 0);
    return 0;
}

// Derives file kind and index information from the recording parameters. Definition 0 gives size
// kind 0 and file kind 3, definition 1 gives 1 and 2, and any other value gives 2 and 0.
void mprsrv_SetMp4RecKind(MprsrvRecMp4Param& mp4, const MprsrvRecParam& rec, bool configFlag) {
    uint32_t sizeKind = rec.definition == 0 ? 0 : rec.definition == 1 ? 1 : 2;
    mp4.fileKind = sizeKind == 0 ? kMp4KindSmall : sizeKind == 1 ? 2 : 0;
    mp4.regInfo.tvSystem = configFlag ? 1 : 0;
    mp4.regInfo.definitionInfo = sizeKind;
    mp4.regInfo.quality = rec.quality == 1 ? 1 : 0;
    mp4.regInfo.audioType = 6;
    mp4.regInfo.videoType = rec.codecType == MPRSRV_REC_CODEC_AVCMP4 ? 2 : 0;
    mp4.regInfo.aspectInfo = sizeKind == 0 ? 0 : 1;
    // Not known before the recording; mprsrv_RegisterRecMp4Content fills it in from the
    // registration data.
    mp4.regInfo.durationTime = 0;
    // Indexed by size kind, which the first line of this function limits to 0, 1 or 2. Each call
    // adds one to a usage count, so calling this again for the same recording counts it twice.
    static const uint32_t kUsage[] = {20, 19, 18};
    MEASURE_CountUpUsage(kUsage[sizeKind]);
}

uint32_t mprsrv_RegisterRecMp4Content(const uint8_t* registData, uint32_t* contentId) {
    if (registData == nullptr || contentId == nullptr) return 1;
    // {creation time, modification time (10 bytes each), duration}
    Avi_ContentTimeInfo times{};
    // Copied bytewise because the fields are packed: the second time starts at offset 10 and the
    // duration at 20, which need not suit the alignment of the target types.
    std::memcpy(&times.contentCreationTime, registData, sizeof times.contentCreationTime);
    std::memcpy(&times.contentModificationTime, registData + 10, sizeof times.contentModificationTime);
    std::memcpy(&g_stRecMp4Param.regInfo.durationTime, registData + 20, sizeof g_stRecMp4Param.regInfo.durationTime);
    uint32_t result = MPRWRAPPER_MprAvi_RegisterMP4Content(g_mprsrvMprCtrlParam.mmgrId, &g_stRecMp4Param.regInfo,
                                                           g_stRecMp4Param.accessPath, &times, contentId);
    mprsrv_Log(2, "  RegisterMP4Content(%s) = %u, content %u", g_stRecMp4Param.accessPath, result, *contentId);
    if (result != 0) return result;
    // The flush follows a successful registration only. If it fails, the function logs that and
    // still returns 0, since the content is registered and its id is valid.
    uint32_t flushed = mprsrv_FlushAvIndex(MPRWRAPPER_MprAvi_FlushAVIndexFile, MPRSRV_AVI_FLUSH_LIMIT);
    if (flushed != 0) mprsrv_Log(0, "  !!!AV index flush after the registration: %u!!!", flushed);
    return 0;
}

// Returns the shared recording state to its starting values. Held stills are dropped here, not
// registered as they are when a stream's write ends.
void mprsrv_TccmdRecReset() {
    g_stRecResult = MprsrvRecResult{};
    g_stRecMp4Param = MprsrvRecMp4Param{};
    g_stMakeMp4ThumbData = MprsrvMp4ThumbData{};
    s_rec_content_id = 0;
    s_rec_date = MprsrvRecDate{};
    mprsrv_SetS1InhFlag(0);
    mprsrv_DropHeldStills();
}

namespace {

constexpr uint64_t kRemainManageRoom = 1451008;  // the file's management data
constexpr uint64_t kRemainIndexRoom = 16384;
// The media core's movie-remain record holds the seconds left for each AVCHD recording mode:
// after its status word, the 5.1-channel bank (LP, SP, HQ at words 1-3, FH and FX at 7 and 8)
// and the two-channel bank ten words on (11-13, 17 and 18); the other words stay 0. This
// camera records one AVCHD mode, 1920x1080 at FH with two-channel sound.
constexpr uint32_t kAvchdRemainWord = 17;

// Rounds up to whole clusters: 1451008 bytes with clusters of 32768 become 45 clusters, or 1474560
// bytes. The cluster size must not be 0, and 0 bytes stay 0.
uint64_t round_up(uint64_t bytes, uint64_t cluster) { return (bytes + cluster - 1) / cluster * cluster; }

// The file server's answer to the remaining-time query of a recording.
void remain_query_done(const void* completion) {
    const auto* done = static_cast<const FileCtrlDone*>(completion);
    // A missing record counts as a failed query. A query that worked but allows no estimate is
    // reported as ok with 0 seconds, so the two cases stay distinct.
    bool ok = done != nullptr && done->result == FILE_CTRL_OK;
    uint64_t seconds = 0;
    if (ok && mprsrv_EstimateMovieRemain(&seconds) != 0) seconds = 0;
    mprsrv_RemainQueryDone(ok, seconds);
}

int32_t remain_query_send() {
    const FileCtrlDriveReq req{0, remain_query_done};
    uint32_t id = 0;
    int32_t r = FILE_CTRLGetCapacityForMovie(&req, &id);
    if (r != 0) mprsrv_Log(0, "  !!!FILE_CTRLGetCapacityForMovie() = %d!!!", r);
    return r;
}

}  // namespace

// Returns 0 with the seconds left, or 1 if they can't be determined. For a non-null pointer the
// value is 0 on every failure, and 0 with a return of 0 means there is really no room.
int32_t mprsrv_EstimateMovieRemain(uint64_t* seconds) {
    if (seconds == nullptr) return 1;
    *seconds = 0;
    if (mprsrv_RecIsAvchd()) {
        // A record the core has not answered (its status not 0) gives no figure.
        uint32_t remain[MPRSRV_MEDIA_DB_MOVIE_REMAIN_WORDS];
        if (MPRSRV_MEDIA_DB_GetMovieRemain(remain) != 0) return 1;
        *seconds = remain[kAvchdRemainWord];
        return 0;
    }
    const MprsrvRemainParam p = mprsrv_RemainRecParam();
    uint32_t rate = 0;
    uint64_t limit = 0;
    FmgrFreeSpace drive{};
    // A rate of 0 is refused here because the rate is the divisor at the end.
    if (MPRWRAPPER_MprMov_GetRecAverageRate(p.codec, p.definition, p.quality, p.audio, &rate) != 0 || rate == 0 ||
        MPRWRAPPER_MprMov_GetRecLimitSize(p.codec, p.definition, p.quality, p.audio, &limit) != 0 ||
        FILE_CTRL_GetCurrentDriveInfo(0, &drive) != 0) {
        return 1;
    }
    // The cast comes before the multiplication so that it is done in 64 bits; the same holds for
    // the free bytes below, which can exceed 32 bits.
    const uint64_t cluster = static_cast<uint64_t>(drive.bytes_per_sector) * drive.sectors_per_cluster;
    if (cluster == 0) return 1;
    const uint64_t free = static_cast<uint64_t>(drive.free_clusters) * cluster;
    // Each part is rounded separately, as each takes whole clusters; without a limit one cluster
    // is set aside. With 32768-byte clusters and limit 0 this is 1 + 45 + 1 = 47 clusters. From
    // 10000 free clusters 9953 remain, or 326139904 bytes, and at 6000000 bits per second that
    // gives 434 seconds. The comparison below keeps the unsigned subtraction from wrapping when
    // less is free than reserved.
    const uint64_t reserve = (limit == 0 ? cluster : round_up(limit, cluster)) + round_up(kRemainManageRoom, cluster) +
                             round_up(kRemainIndexRoom, cluster);
    *seconds = free > reserve ? (free - reserve) * 8 / rate : 0;
    return 0;
}

// Installs the remaining-time functions and binds each step to its name. A new step has to be
// entered in this table as well, or the chart can't find it by name.
void mprsrv_TccmdRecInit() {
    mprsrv_SetRemainQuery(remain_query_send);
    mprsrv_SetRemainEstimate(mprsrv_EstimateMovieRemain);
    // Static, and its names are string literals, so the name pointers passed on below stay valid
    // after this function returns.
    static const struct {
        const char* name;
        MprsrvTcCmdFunc command;
    } kCommands[] = {
        {"_ENTERMOVIEREC", ExecCmd_EnterMovieRec},
        {"_EXITMOVIEREC", ExecCmd_ExitMovieRec},
        {"_SETRECCODECTYPE", ExecCmd_SetRecCodecType},
        {"_SETRECPARAMCMN", ExecCmd_SetRecParamCmn},
        {"_CHECKMOVIEFORMAT", ExecCmd_CheckMovieFormat},
        {"_SETRECPARAMAVCHD", ExecCmd_SetRecParamAvchd},
        {"_SETRECPARAMMP4", ExecCmd_SetRecParamMp4},
        {"_RECSTART", ExecCmd_RecStart},
        {"_RECSTOP", ExecCmd_RecStop},
        {"_WAITWRITESTREAM", ExecCmd_WaitWriteStream},
        {"_CHECKRECRESULT", ExecCmd_CheckRecResult},
        {"_WAITMICSEL", ExecCmd_WaitMicSel},
        {"_SETS1INH", ExecCmd_SetS1Inh},
        {"_CANCELS1INH", ExecCmd_CancelS1Inh},
        {"_DUMMY", ExecCmd_Dummy},
        {"_MAKEMP4FOLDER", ExecCmd_MakeMp4Folder},
        {"_GETMP4THUMBNAIL", ExecCmd_GetMp4Thumbnail},
        {"_CHECKMP4THUMBNAILERROR", ExecCmd_CheckMp4ThumbnailError},
        {"_WRITEMP4THUMBNAIL", ExecCmd_WriteMp4Thumbnail},
        {"_RELEASEMP4THUMBNAIL", ExecCmd_ReleaseMp4Thumbnail},
        {"_SETRECNUMBERS", ExecCmd_SetRecNumbers},
        {"_SETMP4RECDEF", ExecCmd_SetMp4RecDef},
        {"_GETLASTAVCHDCONTENT", ExecCmd_GetLastAvchdContent},
        {"_SETCURRENTCONTENT", ExecCmd_SetCurrentContent},
        {"_REGISTERMP4CONTENTS", ExecCmd_RegisterMp4Contents},
        {"_WAITCAMMODESW", ExecCmd_WaitCamModeSw},
        {"_SENDS1INH", ExecCmd_SendS1Inh},
        {"_RECSTARTEND", ExecCmd_RecStartEnd},
        {"_RECSTOPEND", ExecCmd_RecStopEnd},
    };
    for (const auto& entry : kCommands) mprsrv_SetTcCmd(entry.name, entry.command);
}
