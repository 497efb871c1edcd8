/*
 * Turns the application's calls into request records for the server's mailbox, and answers queries
 * in the caller's thread from the play list and its caches. A request's id gives its category and
 * its first data word is usually a callback id; mprsrv_SndFinalUpdate builds and posts the record,
 * which the server's task hands to its dispatcher. Format, USB and suspend callbacks do not travel
 * in the message: they are stored here before the post, and getters give them back. Calls that
 * move the current content or date do their lookups and the store under one MprsrvPlayListLock. A
 * media notification can also be held here until the application is ready for it.
 */
#include "mprsrv/src/cmn/mprsrv_api.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/cmn/mprsrv_mprctrl.h"
#include "mprsrv/src/pbinfo/mprsrv_objno.h"
#include "mprsrv/src/play/mprsrv_clist.h"
#include "mprsrv/src/play/mprsrv_playlist.h"
#include "mprsrv/src/play/mprsrv_playlist_lock.h"

namespace {

// The same file name as the error records of mprsrv.cpp carry, so a record is placed by its
// function name and line.
constexpr const char* kApiFile = "src/cmn/api_mprsrv.c";
// Both the code returned for a null pointer and the value put in its error record;
// MPRSRV_SetCodecTypeRecOrder also answers a codec type it does not take with it.
constexpr int32_t kNullParam = 5;
// Guards s_media_notify_state and s_media_notify_id, which have to change together.
constexpr int32_t kMediaNotifySem = 156;
constexpr uint32_t kCbIdObjectNo = 17;

// Request ids (final modes).
constexpr uint32_t kPlayNutrl = 0x7404001;
// Entering playback, stopping it and cancelling a delete or protect all ask for this one mode; the
// callback id in the data tells them apart.
constexpr uint32_t kPlayPbStby = 0x7404002;
constexpr uint32_t kPlayMpb = 0x7404005;
constexpr uint32_t kPlayMpbPause = 0x7404008;
constexpr uint32_t kPlayMpbNext = 0x7404009;
constexpr uint32_t kPlayMpbRev = 0x740400A;
constexpr uint32_t kPlayMpbCue = 0x740400B;
constexpr uint32_t kPlayMpbSlowM = 0x740400C;
constexpr uint32_t kPlayMpbSlowP = 0x740400D;
constexpr uint32_t kPlayEditDelete = 0x740400E;
constexpr uint32_t kPlayEditProtect = 0x740400F;
constexpr uint32_t kPlayGetContInfo = 0x7404010;
constexpr uint32_t kPlayGetContInfo2 = 0x7404011;
constexpr uint32_t kRecNutrl = 0x7204001;
constexpr uint32_t kRecRec = 0x7204004;
constexpr uint32_t kRecWaitWriteEnd = 0x7204007;
// The common way out of the OTHER modes: format end, USB off, the numbered exits and the update's
// resume all send it. Apart from USB off, which sends no data, they differ by callback id.
constexpr uint32_t kOtherNutrl = 0x7804001;
constexpr uint32_t kOtherFormatExec = 0x7804003;
constexpr uint32_t kOtherUsb = 0x7804005;
constexpr uint32_t kOtherRepairRdy = 0x7804006;
constexpr uint32_t kOtherRepairExec = 0x7804007;
constexpr uint32_t kOtherRestore = 0x7804008;
constexpr uint32_t kOtherDispose = 0x7804009;
constexpr uint32_t kOtherRecovery = 0x780400A;
constexpr uint32_t kOtherSalvage = 0x780400B;
constexpr uint32_t kOtherUtility = 0x780400E;
constexpr uint32_t kFormatDoneId = 0x704C;

// The events of the service actions the event manager routes here.
constexpr uint32_t kEventUtility = 0x8090;
// Kind 1 starts a format and kind 2 ends it; the utility event above is acted on for kind 1 alone.
constexpr uint32_t kEventFormat = 0x8091;

// The last format request, callback included. The message carries just the callback id, so the
// rest is read back through MPRSRV_OTHER_GetSavedFormat; a newer request replaces it.
MprsrvOtherFormatReq s_saved_format = {};
MprsrvOtherUsbReq s_saved_usb = {};

// The held media notification: 0 none yet, 1 held, 2 the application is ready.
uint32_t s_media_notify_state = 0;
// Holds a real id just while the state is 1; MPRSRV_MEDIA_NOTIFY_NONE means there is nothing to
// deliver.
uint16_t s_media_notify_id = MPRSRV_MEDIA_NOTIFY_NONE;

// The upper half of a request id names its category: 0x7404005 >> 16 is 0x0740, so PLAY. The
// default value doubles as "not a request id", which mprsrv_SndFinalUpdate refuses.
uint32_t category_of(uint32_t id) {
    switch (id >> 16) {
    case 0x0710: return MPRSRV_CTG_PREPARE;
    case 0x0720: return MPRSRV_CTG_REC;
    case 0x0740: return MPRSRV_CTG_PLAY;
    case 0x0780: return MPRSRV_CTG_OTHER;
    default: return MPRSRV_CTG_DEFAULT;
    }
}

// A request whose data is its callback id alone.
int32_t send_cb_id(const char* function, uint32_t id, uint32_t cbId) {
    mprsrv_Log(1, "  %s() called.", function);
    // The address of the parameter is enough here, because the word is copied into the message
    // before the call returns.
    return mprsrv_SndFinalUpdate(id, &cbId, sizeof cbId);
}

// A failed query: its error record, and its code.
int32_t api_fail(const char* function, int32_t code, uint32_t line) {
    // The line is passed in by the caller, since __LINE__ written here would name this helper and
    // not the check that failed.
    mprsrv_ErrRecord(kApiFile, function, static_cast<uint32_t>(code), line);
    return code;
}

// Logs, records and returns the code in one step, so an entry can reject its argument with a
// single return before it touches any state.
int32_t null_param(const char* function, uint32_t line) {
    mprsrv_Log(0, "!!!Null param!!!");
    mprsrv_ErrRecord(kApiFile, function, kNullParam, line);
    return kNullParam;
}

// True means the semaphore is held and the caller must signal it on its way out; on false the
// callers return without touching the notification state.
bool media_notify_lock() { return CMN_WaiSem(kMediaNotifySem) == 0; }

}  // namespace

// Posts one request in the name of the application. 0 means posted, not carried out: the outcome
// comes later from the server's task. An oversized or unknown request gives 1, and a failed post
// gives the mailbox call's own value.
int32_t mprsrv_SndFinalUpdate(uint32_t id, const void* data, uint32_t size) {
    // Bounds the copy into the fixed param array below, so it has to come before it.
    if (size > MPRSRV_PARAM_MAX) {
        mprsrv_Log(0, "  !!!Message size over.(send)!!!");
        return 1;
    }
    uint32_t category = category_of(id);
    if (category == MPRSRV_CTG_DEFAULT) {
        mprsrv_ErrRecord(kApiFile, "mprsrv_SndFinalUpdate", id, __LINE__);
        return 1;
    }
    // Zeroed first, so the parameter bytes beyond the given size reach the server as 0.
    MprsrvMessage message{};
    message.moduleId = MPRSRV_MODULE_APP;
    message.category = category;
    message.kind = MPRSRV_KIND_REQUEST;
    message.id = id;
    // A request without data passes null and size 0. Null with a nonzero size would post that many
    // zero bytes.
    if (data != nullptr) std::memcpy(message.param, data, size);
    message.paramSize = size;
    // This is the sending call that may wait for room in the mailbox, unlike CMN_SndMbfNoWait, so
    // a requester can be held up here while the mailbox is full.
    return CMN_SndMbf(MPRSRV_MBF, &message, sizeof message);
}

// Each playback speed is a mode of its own in the server, so a change of speed is a change of the
// request id. An unknown speed is logged and becomes normal play; the request is still sent.
uint32_t mprsrv_PbSpeedToFinal(uint32_t speed) {
    switch (speed) {
    case MPRSRV_PBSPEED_NORMAL: return kPlayMpb;
    case MPRSRV_PBSPEED_PAUSE: return kPlayMpbPause;
    case MPRSRV_PBSPEED_CUE: return kPlayMpbCue;
    case MPRSRV_PBSPEED_REV: return kPlayMpbRev;
    case MPRSRV_PBSPEED_SLOW_P: return kPlayMpbSlowP;
    case MPRSRV_PBSPEED_SLOW_M: return kPlayMpbSlowM;
    default:
        mprsrv_Log(0, "!!!Unknown speed!!!");
        return kPlayMpb;
    }
}

// ---- the play screens' requests ---------------------------------------------------------------

namespace {
std::atomic<uint8_t> s_playFlagInSharedRam{0};
}  // namespace

// Any nonzero flag is stored as 1, so a 5 reads back as 1 and readers may compare with 1.
void MPRSRV_SetPlayFlagInSharedRam(uint8_t flag) { s_playFlagInSharedRam.store(flag != 0 ? 1 : 0); }
uint8_t MPRSRV_GetPlayFlagInSharedRam() { return s_playFlagInSharedRam.load(); }

// Enter and exit carry different callback ids, 4 and 5, besides asking for different modes.
int32_t MPRSRV_PLAY_Enter() { return send_cb_id("MPRSRV_PLAY_Enter", kPlayPbStby, 4); }
int32_t MPRSRV_PLAY_Exit() { return send_cb_id("MPRSRV_PLAY_Exit", kPlayNutrl, 5); }

int32_t MPRSRV_PLAY_PlayMovie(const MprsrvPlayMovieParam* param) {
    mprsrv_Log(1, "  MPRSRV_PLAY_PlayMovie() called.");
    if (param == nullptr) return null_param("MPRSRV_PLAY_PlayMovie", __LINE__);
    // The speed goes out twice: raw in the fourth word, and as the choice of request id below.
    // With MPRSRV_PBSPEED_PAUSE the movie is requested through 0x7404008, so it is asked for in
    // pause from the start.
    const uint32_t data[9] = {6, 2, param->contentId, param->pbSpeed, param->startOffset, param->bIsEndStart,
                              param->bContinuousFlag, param->bIsPlayOutValid, param->playOutContentId};
    return mprsrv_SndFinalUpdate(mprsrv_PbSpeedToFinal(param->pbSpeed), data, sizeof data);
}

int32_t MPRSRV_PLAY_PbStop() { return send_cb_id("MPRSRV_PLAY_PbStop", kPlayPbStby, 7); }

int32_t MPRSRV_PLAY_ChangePbSpeed(const uint32_t* speed) {
    mprsrv_Log(1, "  MPRSRV_PLAY_ChangePbSpeed() called.");
    if (speed == nullptr) return null_param("MPRSRV_PLAY_ChangePbSpeed", __LINE__);
    // Shorter than the data of a movie start, though both can go out under the same request id;
    // the first word, 8 here and 6 there, tells the server's side which layout follows.
    const uint32_t data[3] = {8, 4, *speed};
    return mprsrv_SndFinalUpdate(mprsrv_PbSpeedToFinal(*speed), data, sizeof data);
}

int32_t MPRSRV_PLAY_ReadyChapterChange() {
    return send_cb_id("MPRSRV_PLAY_ReadyChapterChange", kPlayMpbNext, 9);
}

// Differs from MPRSRV_GetContentInfo in the request id and in the leading word, 10 against 16. In
// both the content id is copied, so the caller's variable need not outlive the call.
int32_t MPRSRV_PLAY_GetContentInfo2(const uint32_t* contentId) {
    mprsrv_Log(1, "  MPRSRV_PLAY_GetContentInfo2() called.");
    if (contentId == nullptr) return null_param("MPRSRV_PLAY_GetContentInfo2", __LINE__);
    const uint32_t data[2] = {10, *contentId};
    return mprsrv_SndFinalUpdate(kPlayGetContInfo2, data, sizeof data);
}

int32_t MPRSRV_EDIT_Delete(const MprsrvEditDeleteParam* param) {
    mprsrv_Log(1, "  MPRSRV_EDIT_Delete() called.");
    if (param == nullptr) return null_param("MPRSRV_EDIT_Delete", __LINE__);
    const uint32_t data[3] = {11, param->unit, param->date};
    return mprsrv_SndFinalUpdate(kPlayEditDelete, data, sizeof data);
}

// A cancel is a return to playback standby under the delete's own callback id, 11. The request id,
// not the callback id, separates it from the delete.
int32_t MPRSRV_EDIT_CancelDelete() { return send_cb_id("MPRSRV_EDIT_CancelDelete", kPlayPbStby, 11); }

int32_t MPRSRV_EDIT_Protect(const MprsrvEditProtectParam* param) {
    mprsrv_Log(1, "  MPRSRV_EDIT_Protect() called.");
    if (param == nullptr) return null_param("MPRSRV_EDIT_Protect", __LINE__);
    const uint32_t data[4] = {12, param->unit, param->date, param->kind};
    return mprsrv_SndFinalUpdate(kPlayEditProtect, data, sizeof data);
}

// Built like the cancel of a delete: standby again, with the protect's id 12.
int32_t MPRSRV_EDIT_CancelProtect() { return send_cb_id("MPRSRV_EDIT_CancelProtect", kPlayPbStby, 12); }

int32_t MPRSRV_GetContentInfo(const uint32_t* contentId) {
    mprsrv_Log(1, "  MPRSRV_GetContentInfo() called.");
    if (contentId == nullptr) return null_param("MPRSRV_GetContentInfo", __LINE__);
    const uint32_t data[2] = {16, *contentId};
    return mprsrv_SndFinalUpdate(kPlayGetContInfo, data, sizeof data);
}

// ---- recording and the other requests ---------------------------------------------------------

int32_t MPRSRV_REC_Start() { return send_cb_id("MPRSRV_REC_Start", kRecRec, 1); }
// Stopping and leaving are two steps: the stop asks for the mode that waits for the write's end,
// with callback id 2, and MPRSRV_REC_Exit asks for the neutral mode with 3.
int32_t MPRSRV_REC_Stop() { return send_cb_id("MPRSRV_REC_Stop", kRecWaitWriteEnd, 2); }
int32_t MPRSRV_REC_Exit() { return send_cb_id("MPRSRV_REC_Exit", kRecNutrl, 3); }

int32_t MPRSRV_OTHER_Format(const MprsrvOtherFormatReq* request) {
    mprsrv_Log(1, "  MPRSRV_OTHER_Format() called.");
    if (request == nullptr) return null_param("MPRSRV_OTHER_Format", __LINE__);
    // Stored before the post: the server's task may take the message at once and must then find
    // this request, not the one before it.
    s_saved_format = *request;
    const uint32_t cbId = 13;
    return mprsrv_SndFinalUpdate(kOtherFormatExec, &cbId, sizeof cbId);
}

int32_t MPRSRV_OTHER_FormatEnd() { return send_cb_id("MPRSRV_OTHER_FormatEnd", kOtherNutrl, 14); }

// Hands out a copy. Before the first format request it is all zero, so its callback is null.
void MPRSRV_OTHER_GetSavedFormat(MprsrvOtherFormatReq* out) {
    if (out != nullptr) *out = s_saved_format;
}

int32_t MPRSRV_OTHER_Usb(const MprsrvOtherUsbReq* request) {
    mprsrv_Log(1, "  MPRSRV_OTHER_Usb() called.");
    if (request == nullptr) return null_param("MPRSRV_OTHER_Usb", __LINE__);
    // As with the format, the copy has to be in place before the message can be taken. It carries
    // the completion, since the message itself has no data.
    s_saved_usb = *request;
    // Exactly 1 enters the USB mode; any other value asks for the neutral mode. MPRSRV_StartStop
    // passes 1 or 0 accordingly.
    return mprsrv_SndFinalUpdate(request->on == 1 ? kOtherUsb : kOtherNutrl, nullptr, 0);
}

void MPRSRV_OTHER_GetSavedUsb(MprsrvOtherUsbReq* out) {
    if (out != nullptr) *out = s_saved_usb;
}

int32_t MPRSRV_OTHER_Recovery() { return send_cb_id("MPRSRV_OTHER_Recovery", kOtherRecovery, 20); }
int32_t MPRSRV_OTHER_Salvage() { return send_cb_id("MPRSRV_OTHER_Salvage", kOtherSalvage, 21); }
int32_t MPRSRV_OTHER_Restore() { return send_cb_id("MPRSRV_OTHER_Restore", kOtherRestore, 22); }
int32_t MPRSRV_OTHER_Dispose() { return send_cb_id("MPRSRV_OTHER_Dispose", kOtherDispose, 23); }
int32_t MPRSRV_OTHER_RepairReady() { return send_cb_id("MPRSRV_OTHER_RepairReady", kOtherRepairRdy, 24); }
int32_t MPRSRV_OTHER_RepairExec() { return send_cb_id("MPRSRV_OTHER_RepairExec", kOtherRepairExec, 25); }
// Carries the same callback id as MPRSRV_OTHER_RepairExec, 25, so the two are told apart by their
// request id.
int32_t MPRSRV_OTHER_Utility() { return send_cb_id("MPRSRV_OTHER_Utility", kOtherUtility, 25); }
// The five numbered exits send the identical neutral request; the callback id, 26 to 30, is the
// whole difference between them.
int32_t MPRSRV_OTHER_Exit26() { return send_cb_id("MPRSRV_OTHER_Exit26", kOtherNutrl, 26); }
int32_t MPRSRV_OTHER_Exit27() { return send_cb_id("MPRSRV_OTHER_Exit27", kOtherNutrl, 27); }
int32_t MPRSRV_OTHER_Exit28() { return send_cb_id("MPRSRV_OTHER_Exit28", kOtherNutrl, 28); }
int32_t MPRSRV_OTHER_Exit29() { return send_cb_id("MPRSRV_OTHER_Exit29", kOtherNutrl, 29); }
int32_t MPRSRV_OTHER_Exit30() { return send_cb_id("MPRSRV_OTHER_Exit30", kOtherNutrl, 30); }

// Entry for the events routed by the event manager. Three pairs lead to a request: utility with
// kind 1, format with kind 1 and format with kind 2. Other pairs are ignored, and the result of
// the posting is not passed on.
void MPRSRV_OTHER_EventEntry(uint32_t event, uint32_t kind) {
    if (event == kEventUtility && kind == 1) {
        MPRSRV_OTHER_Utility();
    } else if (event == kEventFormat && kind == 1) {
        // A local is enough, since MPRSRV_OTHER_Format copies the request. MPRSRV_FormatCb goes
        // along as the callback that turns the format's end into a server message.
        const MprsrvOtherFormatReq request{0, MPRSRV_FormatCb};
        MPRSRV_OTHER_Format(&request);
    } else if (event == kEventFormat && kind == 2) {
        MPRSRV_OTHER_FormatEnd();
    }
}

// Brings the end of a format back into the server's own task: instead of acting in the caller's
// thread, it posts a completion that the dispatcher handles in order with the other messages.
void MPRSRV_FormatCb(const void* record) {
    if (record == nullptr) {
        null_param("MPRSRV_FormatCb", __LINE__);
        return;
    }
    uint32_t words[2] = {};
    // Reads eight bytes, so the record must hold at least two words. The copy also asks no
    // alignment of the untyped pointer.
    std::memcpy(words, record, sizeof words);
    MprsrvMessage message{};
    // The completion is posted under the file server's module id, not the application's, so it
    // cannot be built with mprsrv_SndFinalUpdate.
    message.moduleId = MPRSRV_MODULE_FILESRV;
    message.category = MPRSRV_CTG_OTHER;
    message.kind = MPRSRV_KIND_COMPLETION;
    message.id = kFormatDoneId;
    // Just the second word travels: a record {7, 0} arrives as the parameter 0 with size 4.
    std::memcpy(message.param, &words[1], sizeof words[1]);
    message.paramSize = sizeof words[1];
    CMN_SndMbf(MPRSRV_MBF, &message, sizeof message);
}

// ---- the firmware update's hooks ----------------------------------------------------------------

namespace {

constexpr int32_t kUpdModule = 39;
// The same id as the power's resume uses in mprsrv.cpp; the power-off also comes through
// MPRSRV_OTHER_UpdSuspend, so both share this completion.
constexpr uint32_t kCbIdUpdate = 31;
constexpr uint32_t kOtherSuspend = 0x780400C;
// The same bit as the movie factor that the server's task clears at its start.
constexpr uint32_t kReleaseLockMedia = 0x08000000;

// What the update's calls leave behind: the suspend callback, which mprsrv_GetUpdSuspendCallback
// hands out, the two hooks and the resume text. Each call replaces its own field and leaves the
// others.
struct MprsrvUpdRecord {
    MprsrvUpdCallback suspend;
    MprsrvUpdCallback hook[2];
    char text[32];
};
MprsrvUpdRecord s_update = {};

// Keeps the hook and answers it at once with flag 0, in the caller's thread: there is nothing to
// wait for. A null callback leaves an earlier hook in place.
int32_t update_hook(uint32_t slot, MprsrvUpdCallback callback) {
    if (callback == nullptr) return 0;
    s_update.hook[slot] = callback;
    callback(kUpdModule, 0);
    return 0;
}

}  // namespace

// Suspends the server for an update, and for the power-off through MPRSRV_ReqOff. A refusal still
// returns 0 and is told by the callback with flag 1; otherwise the request is posted and the
// callback stays stored for later. A null callback requests nothing.
int32_t MPRSRV_OTHER_UpdSuspend(MprsrvUpdCallback callback) {
    mprsrv_Log(1, "  MPRSRV_OTHER_UpdSuspend() called.");
    if (callback == nullptr) return 0;
    s_update.suspend = callback;
    // Why the suspend is refused: 1 a mounted medium needs a restore or repair, 2 a restore is
    // pending by its status alone, 4 a salvage reset. 1 and 2 exclude each other while 4 adds to
    // either, so a needed repair with a salvage reset gives 5.
    uint32_t reasons = 0;
    uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS] = {};
    // {result, mounted, type, index loaded, access, salvage, restore, repair, protect}
    if (MPRSRV_MEDIA_DB_GetMediaInfo(media) == 0 && media[1] != 0 && (media[6] != 0 || media[7] != 0)) {
        reasons = 1;
    } else if (MPRSRV_MEDIA_DB_GetRestoreStatus() == 1) {
        reasons = 2;
    }
    if (MPRSRV_MEDIA_DB_GetSalvageReset() == 1) reasons |= 4;
    uint8_t bytes[7] = {static_cast<uint8_t>(reasons), static_cast<uint8_t>(media[1]), static_cast<uint8_t>(media[6]),
                        static_cast<uint8_t>(media[7]), static_cast<uint8_t>(MPRSRV_MEDIA_DB_GetRestoreStatus()),
                        static_cast<uint8_t>(MPRSRV_MEDIA_DB_GetSalvageReset()), 0};
    // Logged before the decision, so an accepted suspend leaves its state in the log as well as a
    // refused one.
    CMN_BlogEventDataArgs(0x90, 0x8E100008, bytes);
    if (reasons != 0) {
        // The refusal has to be given inside this call: power_suspend_done takes a callback that
        // arrives while MPRSRV_ReqOff is still asking as a refusal, and a later one as the
        // suspend's end.
        callback(kUpdModule, 1);
        return 0;
    }
    const uint32_t data = kCbIdUpdate;
    return mprsrv_SndFinalUpdate(kOtherSuspend, &data, sizeof data);
}

int32_t MPRSRV_OTHER_UpdResume(const char* text) {
    mprsrv_Log(1, "  MPRSRV_OTHER_UpdResume() called.");
    // Comes before the null check, so the release lock is set even when no text is given and no
    // resume is requested. MPRSRV_ChangeReleaseLock does nothing if the factor is already set.
    MPRSRV_ChangeReleaseLock(kReleaseLockMedia, 1);
    if (text == nullptr) return 0;
    // Cut to 31 characters and the terminator when the text is longer.
    std::snprintf(s_update.text, sizeof s_update.text, "%s", text);
    const uint32_t data = kCbIdUpdate;
    return mprsrv_SndFinalUpdate(kOtherNutrl, &data, sizeof data);
}

int32_t MPRSRV_OTHER_UpdHook1(MprsrvUpdCallback callback) { return update_hook(0, callback); }
int32_t MPRSRV_OTHER_UpdHook2(MprsrvUpdCallback callback) { return update_hook(1, callback); }
MprsrvUpdCallback mprsrv_GetUpdSuspendCallback() { return s_update.suspend; }

// ---- queries -----------------------------------------------------------------------------------

int32_t MPRSRV_GetContentsCountByCodecType(uint32_t type, uint32_t* out) {
    mprsrv_Log(1, "  MPRSRV_GetContentsCountByCodecType() called.");
    if (out == nullptr) return null_param("MPRSRV_GetContentsCountByCodecType", __LINE__);
    *out = 0;
    // A codec type outside the supported mask is a valid question with the answer 0, not an error.
    // With a mask of 3, type 4 has no bit in common and ends here.
    if ((type & mprsrv_SupportedCodecMask()) == 0) {
        mprsrv_Log(2, "    count = %d", 0);
        return 0;
    }
    uint32_t typeCombi = 0;
    if (mprsrv_CodecType2typeCombi(type, &typeCombi) != 0) return api_fail("MPRSRV_GetContentsCountByCodecType", 1, __LINE__);
    uint32_t result = mprsrv_PlayListAvi().getContentsCountByType(g_mprsrvMprCtrlParam.mmgrId, typeCombi, out);
    // The play list's result is in its own numbering and is converted before it is returned; the
    // count is set back to 0 because the failed call may have written to it.
    if (result != 0) {
        *out = 0;
        return api_fail("MPRSRV_GetContentsCountByCodecType", mprsrv_ConvAviResult(result), __LINE__);
    }
    mprsrv_Log(2, "    count = %d", static_cast<int32_t>(*out));
    return 0;
}

int32_t MPRSRV_GetCurrentContent(uint32_t* contentId) {
    mprsrv_Log(1, "  MPRSRV_GetCurrentContent() called.");
    if (contentId == nullptr) return null_param("MPRSRV_GetCurrentContent", __LINE__);
    MprsrvCurrentInfo info{};
    // The result is handed on without an error record. The output is written either way, from a
    // record that starts zeroed, so callers must check the return value before they trust an id.
    int32_t r = mprsrv_GetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &info);
    *contentId = info.ContentID;
    mprsrv_Log(2, "    contentId = 0x%X", *contentId);
    return r;
}

int32_t MPRSRV_GetCurrentDate(uint32_t* date) {
    mprsrv_Log(1, "  MPRSRV_GetCurrentDate() called.");
    if (date == nullptr) return null_param("MPRSRV_GetCurrentDate", __LINE__);
    MprsrvCurrentInfo info{};
    int32_t r = mprsrv_GetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &info);
    *date = info.Date;
    mprsrv_Log(2, "    date = %d", static_cast<int32_t>(*date));
    return r;
}

int32_t MPRSRV_GetContentsCount(uint32_t* count) {
    mprsrv_Log(1, "  MPRSRV_GetContentsCount() called.");
    if (count == nullptr) return null_param("MPRSRV_GetContentsCount", __LINE__);
    MprsrvMediaInfo media{};
    // Reads the cached media information without building it, so the count is as current as the
    // cache.
    mprsrv_GetCacheMediaInfo(&media);
    *count = media.totalContentsCount;
    return 0;
}

int32_t MPRSRV_GetDateCount(uint32_t* count) {
    mprsrv_Log(1, "  MPRSRV_GetDateCount() called.");
    if (count == nullptr) return null_param("MPRSRV_GetDateCount", __LINE__);
    MprsrvMediaInfo media{};
    mprsrv_GetCacheMediaInfo(&media);
    *count = media.dateNum;
    return 0;
}

int32_t MPRSRV_GetContentInfoSync(uint32_t contentId, MprsrvContentSeqInfo* info) {
    static const char* const kFn = "MPRSRV_GetContentInfoSync";
    mprsrv_Log(1, "  MPRSRV_GetContentInfoSync() called.");
    if (info == nullptr) return null_param(kFn, __LINE__);
    // The key, the sequence number and the date information must describe the same list, so they
    // are read in one hold.
    MprsrvPlayListLock hold;
    MprsrvContentKey key{};
    if (int32_t r = mprsrv_GetContInfoForCurrent(contentId, &key); r != 0) return api_fail(kFn, r, __LINE__);
    uint32_t seq = 0;
    int32_t r = mprsrv_GetSeqNoFromContentId(g_mprsrvMprCtrlParam.mmgrId, key.date, contentId,
                                             g_mprsrvIntData.codecType, &seq);
    if (r != 0) return api_fail(kFn, r, __LINE__);
    MprsrvDateInfo dateInfo{};
    mprsrv_GetCacheDateInfo(&dateInfo);
    info->seqNoInDate = seq;
    // Turns a position within the date into one on the whole medium: with 10 contents on earlier
    // dates, position 2 of this date is 12, counted from 0. Both outputs are written after the
    // last step that can fail.
    info->seqNoInMedia = seq + dateInfo.contNumPrevDate;
    return 0;
}

int32_t MPRSRV_GetSeqNoFromContentId(uint32_t date, uint32_t contentId, uint32_t* seqNo) {
    static const char* const kFn = "MPRSRV_GetSeqNoFromContentId";
    mprsrv_Log(1, "  MPRSRV_GetSeqNoFromContentId() called.");
    if (seqNo == nullptr) return null_param(kFn, __LINE__);
    int32_t r = mprsrv_GetSeqNoFromContentId(g_mprsrvMprCtrlParam.mmgrId, date, contentId, g_mprsrvIntData.codecType,
                                             seqNo);
    return r != 0 ? api_fail(kFn, r, __LINE__) : 0;
}

// Looks up the content at an offset without moving to it; MPRSRV_SetCurrentContent makes the same
// lookup and then stores the result.
int32_t MPRSRV_GetContentId(int32_t offset, uint32_t* contentId) {
    mprsrv_Log(1, "  MPRSRV_GetContentId() called.");
    if (contentId == nullptr) return null_param("MPRSRV_GetContentId", __LINE__);
    int32_t r = mprsrv_GetTargetContentId(offset, contentId);
    return r != 0 ? api_fail("MPRSRV_GetContentId", r, __LINE__) : 0;
}

int32_t MPRSRV_GetContentIdRecOrder(int32_t offset, uint32_t* contentId) {
    mprsrv_Log(1, "  MPRSRV_GetContentIdRecOrder() called.");
    if (contentId == nullptr) return null_param("MPRSRV_GetContentIdRecOrder", __LINE__);
    int32_t r = mprsrv_GetTargetContentIdRecOrder(offset, contentId);
    return r != 0 ? api_fail("MPRSRV_GetContentIdRecOrder", r, __LINE__) : 0;
}

// Works in the caller's thread but answers like a request: the callback runs before this returns.
// A null request or buffer is reported by the return value alone, without a callback.
int32_t MPRSRV_GetObjectNo(const MprsrvObjectNoReq* request) {
    static const char* const kFn = "MPRSRV_GetObjectNo";
    mprsrv_Log(1, "  MPRSRV_GetObjectNo() called.");
    if (request == nullptr || request->buffer == nullptr) {
        mprsrv_Log(0, "!!!Null param!!!");
        mprsrv_ErrRecord(kApiFile, kFn, kNullParam, __LINE__);
        return kNullParam;
    }
    uint32_t found = 0;
    int32_t r = mprsrv_GetObjectNoList(request->contentId, request->count, request->offset, &found, request->buffer);
    // No early return: the application hears a failure through the callback too, as the first word
    // of the answer.
    if (r != 0) mprsrv_ErrRecord(kApiFile, kFn, static_cast<uint32_t>(r), __LINE__);
    // The answer comes through the application's callback at once: {result, found, buffer}.
    g_mprsrvAppCbId = kCbIdObjectNo;
    // Lives on the stack, so the callback must take what it needs before it returns. The buffer it
    // points to is the requester's own.
    struct {
        uint32_t result;
        uint32_t found;
        uint32_t* buffer;
    } answer = {static_cast<uint32_t>(r), found, request->buffer};
    mprsrv_ExecAppCb(static_cast<uint16_t>(kCbIdObjectNo), &answer, sizeof answer);
    return r;
}

int32_t MPRSRV_SetCodecType(uint32_t codecType) {
    mprsrv_Log(1, "  MPRSRV_SetCodecType() called.");
    int32_t r = mprsrv_ResetCurrentByCodecType(codecType);
    return r != 0 ? api_fail("MPRSRV_SetCodecType", r, __LINE__) : 0;
}

int32_t MPRSRV_SetCodecTypeRecOrder(uint32_t codecType) {
    static const char* const kFn = "MPRSRV_SetCodecTypeRecOrder";
    mprsrv_Log(1, "  MPRSRV_SetCodecTypeRecOrder() called.");
    // The recording order exists for this codec type alone, and the check comes before the lock
    // and before any list is rebuilt.
    if (codecType != MPRSRV_CODEC_TYPE_AVCHD) return api_fail(kFn, kNullParam, __LINE__);
    MprsrvPlayListLock hold;
    // The list must be built first, because the sequence number looked up below is a position in
    // it.
    if (int32_t r = mprsrv_MakeCacheListRecOrder(); r != 0) return api_fail(kFn, r, __LINE__);
    MprsrvCurrentInfo current{};
    mprsrv_GetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &current);
    uint32_t seq = 0;
    if (int32_t r = mprsrv_GetRecOrderSeqNo(current.ContentID, &seq); r != 0) return api_fail(kFn, r, __LINE__);
    // Carries the position in recording order and no date position, hence 0xFFFFFFFF. Date,
    // content and codec are 0 here, and the store is made with mask 0 instead of
    // MPRSRV_CURRENT_ALL.
    const MprsrvCurrentInfo numbers = {0, 0, 0, 1, 0xFFFFFFFF, 1, seq};
    mprsrv_SetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &numbers, 0);
    // Changed last, so a failed step above leaves the former codec filter in force.
    g_mprsrvIntData.codecType = codecType;
    return 0;
}

int32_t MPRSRV_RelCodecTypeRecOrder() {
    mprsrv_Log(1, "  MPRSRV_RelCodecTypeRecOrder() called.");
    MprsrvPlayListLock hold;
    // Both caches and the current sequence number were made for the recording order and would be
    // wrong in date order, so they are dropped together. The codec filter stays as it is.
    mprsrv_ClearCacheMediaInfo();
    mprsrv_ClearCacheDateInfo();
    mprsrv_InvalidateCurrentSeqNo();
    return 0;
}

// Moves the current content by an offset. The lookups all come before the single store, so a
// failure at any of them leaves the current content as it was.
int32_t MPRSRV_SetCurrentContent(int32_t offset) {
    static const char* const kFn = "MPRSRV_SetCurrentContent";
    mprsrv_Log(1, "  MPRSRV_SetCurrentContent() called.");
    MprsrvPlayListLock hold;
    const uint32_t mmgrId = g_mprsrvMprCtrlParam.mmgrId;
    uint32_t contentId = 0;
    if (int32_t r = mprsrv_GetTargetContentId(offset, &contentId); r != 0) return api_fail(kFn, r, __LINE__);
    MprsrvContentKey key{};
    if (int32_t r = mprsrv_GetContInfoForCurrent(contentId, &key); r != 0) return api_fail(kFn, r, __LINE__);
    uint32_t dateSeqNo = 0;
    uint32_t seqNoInDate = 0;
    // One filter for both lookups: a date's position and a content's position within it depend on
    // which codec types are counted.
    const uint32_t filter = g_mprsrvIntData.codecType;
    if (int32_t r = mprsrv_GetDateSeqNoFromDate(mmgrId, key.date, filter, &dateSeqNo); r != 0) {
        return api_fail(kFn, r, __LINE__);
    }
    if (int32_t r = mprsrv_GetSeqNoFromContentId(mmgrId, key.date, contentId, filter, &seqNoInDate); r != 0) {
        return api_fail(kFn, r, __LINE__);
    }
    const MprsrvCurrentInfo info = {key.date, key.contentId, key.codecType, 1, dateSeqNo, 1, seqNoInDate};
    mprsrv_SetCurrentInfo(mmgrId, &info, MPRSRV_CURRENT_ALL);
    return 0;
}

int32_t MPRSRV_SetCurrentContentRecOrder(int32_t offset) {
    static const char* const kFn = "MPRSRV_SetCurrentContentRecOrder";
    mprsrv_Log(1, "  MPRSRV_SetCurrentContentRecOrder() called.");
    MprsrvPlayListLock hold;
    uint32_t contentId = 0;
    if (int32_t r = mprsrv_GetTargetContentIdRecOrder(offset, &contentId); r != 0) return api_fail(kFn, r, __LINE__);
    if (int32_t r = mprsrv_SetCurrentRecOrder(contentId); r != 0) return api_fail(kFn, r, __LINE__);
    return 0;
}

namespace {

// The current content's sequence numbers completed (and the cache built around it) and
// stored, for the date moves.
int32_t complete_current(MprsrvCurrentInfo* current) {
    // Works on whatever is current now, so the caller must already hold the play list lock. The
    // completed numbers are stored back on success alone.
    mprsrv_GetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, current);
    int32_t r = mprsrv_CheckAndMakeCacheList(current);
    if (r == 0) mprsrv_SetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, current, 0);
    return r;
}

// An offset brought within the number of dates, then the date it lands on from `base`.
int64_t wrap_date(int64_t base, int64_t offset, int64_t dates) {
    while (offset > dates || offset < -dates) offset += offset < 0 ? dates : -dates;
    mprsrv_Log(2, "    offset = %d", static_cast<int32_t>(offset));
    int64_t target = base + offset;
    // One correction is enough, as the offset is now within the count either way: of 5 dates, base
    // 4 and offset 2 give 6, so date 1, and base 0 with -1 gives date 4. The 64-bit sums cannot
    // overflow for the 32-bit values passed in.
    if (target >= dates) {
        target -= dates;
        mprsrv_Log(2, "  Over The End.");
    } else if (target < 0) {
        target += dates;
        mprsrv_Log(2, "  Over The Top.");
    }
    return target;
}

}  // namespace

int32_t MPRSRV_SetCurrentDate(int32_t offset) {
    static const char* const kFn = "MPRSRV_SetCurrentDate";
    mprsrv_Log(1, "  MPRSRV_SetCurrentDate() called.");
    mprsrv_Log(2, "    tempOffset = %d", offset);
    MprsrvPlayListLock hold;
    const uint32_t mmgrId = g_mprsrvMprCtrlParam.mmgrId;
    MprsrvCurrentInfo current{};
    if (int32_t r = complete_current(&current); r != 0) return api_fail(kFn, r, __LINE__);
    MprsrvMediaInfo media{};
    mprsrv_GetCacheMediaInfo(&media);
    // Also keeps wrap_date from being called with no dates.
    if (media.totalContentsCount == 0 || media.dateNum == 0) return api_fail(kFn, 1, __LINE__);
    const uint32_t target = static_cast<uint32_t>(wrap_date(current.dateSeqNumInMedia, offset, media.dateNum));
    int32_t r = 0;
    uint32_t date = 0;
    if (r == 0) r = mprsrv_GetDateFromDateSeqNo(mmgrId, target, g_mprsrvIntData.codecType, &date);
    // The contents list is rebuilt only when the cached one does not hold the start of the target
    // date. Each step runs only while r is 0, so the first failure falls through to the common
    // handling below.
    if (r == 0 && mprsrv_CheckCacheContentsList(0, date) != 0) r = mprsrv_MakeContentsListAndSetInfo(target, 0);
    MprsrvContentKey key{};
    // Entry 0 is the date's first content, which holds only once the check or rebuild above has
    // succeeded.
    if (r == 0) r = mprsrv_GetContInfoForCurrent(g_mprsrvContentsList[0], &key);
    if (r != 0) {
        // Unlike MPRSRV_SetCurrentContent, a failure from here on leaves no current content: both
        // valid marks are 0 and both numbers 0xFFFFFFFF. The earlier returns keep the old one.
        const MprsrvCurrentInfo none = {0, 0, 0, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF};
        mprsrv_SetCurrentInfo(mmgrId, &none, MPRSRV_CURRENT_ALL);
        return api_fail(kFn, r, __LINE__);
    }
    // A move to a date lands on its first content, hence the position 0 at the end.
    const MprsrvCurrentInfo info = {date, key.contentId, key.codecType, 1, target, 1, 0};
    mprsrv_SetCurrentInfo(mmgrId, &info, MPRSRV_CURRENT_ALL);
    return 0;
}

// Tells the number and content count of the date at an offset without moving to it, though
// completing the current content may fill the caches and store its sequence numbers.
int32_t MPRSRV_GetDateInfo(int32_t offset, uint32_t* count, uint32_t* dateSeqNo) {
    static const char* const kFn = "MPRSRV_GetDateInfo";
    mprsrv_Log(1, "  MPRSRV_GetDateInfo() called.");
    if (count == nullptr || dateSeqNo == nullptr) return null_param(kFn, __LINE__);
    MprsrvPlayListLock hold;
    const uint32_t mmgrId = g_mprsrvMprCtrlParam.mmgrId;
    MprsrvCurrentInfo current{};
    if (int32_t r = complete_current(&current); r != 0) return api_fail(kFn, r, __LINE__);
    MprsrvMediaInfo media{};
    mprsrv_GetCacheMediaInfo(&media);
    if (media.dateNum == 0) return api_fail(kFn, 1, __LINE__);
    uint32_t base = current.dateSeqNumInMedia;
    // Without a valid date number the position is looked up from the date itself, since an offset
    // from an unset number would land anywhere.
    if (current.isValidDateSeqNo == 0) {
        if (int32_t r = mprsrv_GetDateSeqNoFromDate(mmgrId, current.Date, g_mprsrvIntData.codecType, &base); r != 0) {
            return api_fail(kFn, r, __LINE__);
        }
    }
    mprsrv_Log(2, "    offset:%d", offset);
    const uint32_t target = static_cast<uint32_t>(wrap_date(base, offset, media.dateNum));
    if (mprsrv_CheckCacheDateList(target) != 0) {
        if (int32_t r = mprsrv_MakeDateListAndSetInfo(target); r != 0) return api_fail(kFn, r, __LINE__);
        // Checked again after the rebuild, because the count is then read by the distance from the
        // list's start: with a start of 20, date 23 is entry 3. A target outside the list would
        // index past it.
        if (mprsrv_CheckCacheDateList(target) != 0) return api_fail(kFn, 1, __LINE__);
    }
    *dateSeqNo = target;
    *count = g_mprsrvDateList.contentsCountList[target - g_mprsrvMediaInfo.dateListingStartIndex];
    mprsrv_Log(2, "    *pCount        :%d", static_cast<int32_t>(*count));
    return 0;
}

// ---- the held media notification -----------------------------------------------------------------

void mprsrv_InitMediaNotify() {
    if (!media_notify_lock()) return;
    s_media_notify_state = 0;
    s_media_notify_id = MPRSRV_MEDIA_NOTIFY_NONE;
    CMN_SigSem(kMediaNotifySem);
}

// Keeps the first notification that comes before the application is ready. Later ones do not
// replace it, and once MPRSRV_ReleaseMediaNotify has run nothing is held until
// mprsrv_InitMediaNotify.
void MPRSRV_HoldMediaNotify(uint16_t id) {
    if (!media_notify_lock()) return;
    if (s_media_notify_state == 0) {
        s_media_notify_state = 1;
        s_media_notify_id = id;
        mprsrv_Log(2, "  media notify 0x%X held", id);
    }
    CMN_SigSem(kMediaNotifySem);
}

void MPRSRV_ReleaseMediaNotify() {
    if (!media_notify_lock()) return;
    // Set even when nothing is held, so that a later hold is ignored.
    s_media_notify_state = 2;
    uint16_t id = s_media_notify_id;
    // Taken out under the semaphore, so a second release finds no id and the notification is
    // delivered once.
    s_media_notify_id = MPRSRV_MEDIA_NOTIFY_NONE;
    // Given back before the callback runs, so the application may call these functions from it
    // without waiting on a semaphore its own caller holds.
    CMN_SigSem(kMediaNotifySem);
    if (id == MPRSRV_MEDIA_NOTIFY_NONE) return;
    const uint32_t data = 0;
    mprsrv_ExecAppCb(id, &data, sizeof data);
}

// ---- MP4 names ---------------------------------------------------------------------------------

namespace {
constexpr uint32_t kMp4NameSize = 9;  // eight characters and the terminator
constexpr uint32_t kMp4FileMax = 9999;
constexpr uint32_t kMp4DirMin = 100;
constexpr uint32_t kMp4DirMax = 999;
constexpr uint32_t kMp4CodecAvc = 2;
constexpr uint32_t kMp4CodecMpeg4 = 4;
constexpr uint32_t kMp4SizeKindQvga = 3;
}  // namespace

// Builds a fixed prefix of four characters and a number of four digits: codec 2, size kind 3 and
// number 12 give "MAQ00012". A refused call returns before the buffer is written.
int32_t mprsrv_MakeMp4FileName(uint32_t codecType, uint32_t sizeKind, uint32_t number, char* buffer,
                               uint32_t length) {
    if (buffer == nullptr) return null_param("mprsrv_MakeMp4FileName", __LINE__);
    if (length < kMp4NameSize) {
        mprsrv_Log(0, "!!!Buffer is too small.!!!");
        return 1;
    }
    const char* prefix = nullptr;
    if (codecType == kMp4CodecAvc) {
        // Size kind 3 takes the Q or V form; any other kind, known or not, takes the H form.
        prefix = sizeKind == kMp4SizeKindQvga ? "MAQ0" : "MAH0";
    } else if (codecType == kMp4CodecMpeg4) {
        prefix = sizeKind == kMp4SizeKindQvga ? "M4V0" : "M4H0";
    } else {
        mprsrv_Log(0, "!!!Unknown codec type.!!!");
        return 1;
    }
    // Four digits are all the name has room for.
    if (number > kMp4FileMax) {
        mprsrv_Log(0, "!!!File number over.(%u)!!!", number);
        return 1;
    }
    std::snprintf(buffer, length, "%s%04u", prefix, number);
    mprsrv_Log(2, "FileName   = %s", buffer);
    return 0;
}

// The number comes first here: codec 2 and number 100 give "100ANV01".
int32_t mprsrv_MakeMp4DirName(uint32_t codecType, uint32_t number, char* buffer, uint32_t length) {
    if (buffer == nullptr) return null_param("mprsrv_MakeMp4DirName", __LINE__);
    if (length < kMp4NameSize) {
        mprsrv_Log(0, "!!!Buffer is too small.!!!");
        return 1;
    }
    const char* suffix = nullptr;
    if (codecType == kMp4CodecAvc) {
        suffix = "ANV01";
    } else if (codecType == kMp4CodecMpeg4) {
        suffix = "MNV01";
    } else {
        mprsrv_Log(0, "!!!Unknown codec type.!!!");
        return 1;
    }
    // The range keeps the number at exactly three digits, so the name is always eight characters
    // and fits the size checked above.
    if (number < kMp4DirMin || number > kMp4DirMax) {
        mprsrv_Log(0, "!!!Folder number out of range.(%u)!!!", number);
        return 1;
    }
    std::snprintf(buffer, length, "%03u%s", number, suffix);
    mprsrv_Log(2, "DirName   = %s", buffer);
    return 0;
}

// ---- the selection list ------------------------------------------------------------------------

int32_t MPRSRV_InitCList() { return mprsrv_InitCList(); }
int32_t MPRSRV_AddCList(uint32_t contentId, uint32_t kind) { return mprsrv_AddCList(contentId, kind); }
int32_t MPRSRV_ModifyCList(uint32_t contentId, uint32_t kind) { return mprsrv_ModifyCList(contentId, kind); }
int32_t MPRSRV_RemoveCList(uint32_t contentId) { return mprsrv_RemoveCList(contentId); }
int32_t MPRSRV_SearchCList(uint32_t contentId, uint32_t* exists) {
    // The output pointers of the selection list are checked at this layer, where a null gets an
    // error record under the entry's own name; the calls without pointers pass straight through.
    if (exists == nullptr) return null_param("MPRSRV_SearchCList", __LINE__);
    return mprsrv_SearchCList(contentId, exists);
}
int32_t MPRSRV_GetCListItemNum(uint32_t* total, uint32_t* used) {
    if (total == nullptr || used == nullptr) return null_param("MPRSRV_GetCListItemNum", __LINE__);
    return mprsrv_GetCListItemNum(total, used);
}
