#include "mprsrv/src/cmn/mprsrv.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "app/sys/sys_rl.h"
#include "fs/fmgr/fmgr.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"

namespace {

constexpr int32_t kMsgSize = 120;
constexpr uint32_t kNotifyRecordSize = 28;
const char kEntryFile[] = "src/cmn/api_mprsrv.c";

MprsrvAppCallback s_app_callback = nullptr;

// A request message of the server's mailbox: {command, length, data}.
struct Request {
    uint32_t command;
    uint32_t length;
    uint8_t data[MPRSRV_REQUEST_DATA_MAX];
};
static_assert(sizeof(Request) <= kMsgSize, "a request fits the server's message");

int32_t unanswered(uint32_t* out) {
    if (out != nullptr) *out = 0;
    return 1;
}

}  // namespace

namespace {

constexpr int32_t kMprsrvMbf = 14;
constexpr uint32_t kMovieRlFactor = 0x8000000;  // the release-lock factor of a movie recording
constexpr int32_t kAudioSem = 155;
constexpr int32_t kMessageSize = 120;
constexpr uint16_t kAudioInReadyRequest = 0x0E01;
constexpr uint32_t kAudioInReadyValue = 0x50000001;
constexpr int32_t kSlotSize = 128;  // mailbox 14's slots: no sender passes more

MprsrvFileNotifyEntry s_file_entry = nullptr;
// Set by the first notice of the media found at start (0x7003).
std::atomic<bool> s_start_media_notified{false};

uint32_t s_audio_in_ready = 0;

// A server message: request, data length and the data words.
struct MprsrvMsg {
    uint32_t request;
    uint32_t length;
    uint32_t data[(kMessageSize - 8) / 4];
};
static_assert(sizeof(MprsrvMsg) == kMessageSize, "the server message is 120 bytes");

void set_ready(uint32_t value) {
    if (CMN_WaiSem(kAudioSem) != 0) return;
    s_audio_in_ready = value;
    CMN_SigSem(kAudioSem);
}

}  // namespace

namespace {

constexpr uint32_t kRequestFormatStart = 0x07804003;
constexpr uint32_t kRequestFormatEnd = 0x07804001;
constexpr uint32_t kRequestOtherInfo = 0x0780400D;
constexpr uint32_t kCbIdOtherInfo = 18;  // the check's answer comes as callback 18
std::atomic<uint8_t> s_format_progress{0};
std::atomic<MprsrvFormatEntry> s_format_entry{nullptr};
// The running format's requester: one format at a time (the menu and the dialog start it
// only from their progress states).
std::atomic<MprsrvFormatCallback> s_format_callback{nullptr};

void format_done(int32_t result) {
    s_format_progress.store(100);
    MprsrvFormatCallback callback = s_format_callback.exchange(nullptr);
    if (callback != nullptr) callback(result);
}

void start_format(const Request& request) {
    MprsrvFormatReq format{};
    std::memcpy(&format, request.data, sizeof format);
    s_format_callback.store(format.callback);
    MprsrvFormatEntry entry = s_format_entry.load();
    if (entry == nullptr || entry(format.mount_type, format_done) != 0) format_done(1);
}

}  // namespace

namespace {

// {0x0E01, 4, 0x50000001}: unlike a server message of module 0xE01, whose third word is its kind.
bool audio_ready_notice(const uint8_t* message) {
    uint32_t words[3];
    std::memcpy(words, message, sizeof words);
    return words[0] == kAudioInReadyRequest && words[1] == 4 && words[2] == kAudioInReadyValue;
}

// What the task takes before the dispatcher: the format of the installed entry and the
// audio-input notice.
bool srv_own_request(const uint8_t* message) {
    uint32_t command = 0;
    std::memcpy(&command, message, sizeof command);
    if (command == kRequestFormatStart) {
        Request request{};
        std::memcpy(&request, message, sizeof request);
        start_format(request);
    } else if (audio_ready_notice(message) || (command >> 24) == 0x07) {
        // The audio-input notice and the requests of the older request form are not served.
    } else {
        return false;
    }
    return true;
}

// Posts a server message {module, category, kind, id} carrying a 28-byte notification record;
// `wait` when the sender may wait for room in the mailbox.
int32_t post_record(uint16_t module, uint32_t category, uint32_t kind, uint32_t id, const uint8_t* record,
                    bool wait) {
    MprsrvMessage message{};
    message.moduleId = module;
    message.category = category;
    message.kind = kind;
    message.id = id;
    std::memcpy(message.param, record, kNotifyRecordSize);
    message.paramSize = kNotifyRecordSize;
    int32_t sent = wait ? CMN_SndMbf(MPRSRV_MBF, &message, sizeof message)
                        : CMN_SndMbfNoWait(MPRSRV_MBF, &message, sizeof message);
    return sent == 0 ? 0 : 1;
}

}  // namespace

// The server's task: every server message runs through the dispatcher.
namespace {
std::atomic<MprsrvCoreStart> s_core_start{nullptr};
}  // namespace

void mprsrv_SetCoreStart(MprsrvCoreStart start) { s_core_start.store(start); }

void tsk_mprsrv() {
    // The start-up marks name each task by its entry.
    CMN_SchedClockMark("tsk_mprsrv");
    mprsrv_Log(1, "  tsk_mprsrv() called.");
    mprsrv_ResetPower();
    mprsrv_Init();
    mprsrv_SetServerRunning(true);
    if (MprsrvCoreStart start = s_core_start.load(); start != nullptr) {
        if (int32_t rc = start(); rc != 0) mprsrv_Log(0, "  !!!the media core's start failed : 0x%X!!!", uint32_t(rc));
    }
    // No movie is recorded and no media database is kept yet, so the server never holds the
    // shutter for one: its start-up release-lock factor goes at once, as the application
    // clears it when the server's readiness check fails.
    SYS_RL_Set(kMovieRlFactor, SYS_RL_MODE_CLEAR);
    for (;;) {
        uint8_t message[kSlotSize] = {};
        if (CMN_RcvMbf(MPRSRV_MBF, message) < 0) {
            mprsrv_Log(0, "  !!!CMN_RcvMbf() error.!!!");
            break;
        }
        if (srv_own_request(message)) continue;
        MprsrvMessage record{};
        std::memcpy(&record, message, sizeof record);
        if (mprsrv_ProcMsg(&record) != 0) {
            mprsrv_Log(0, "  !!!mprsrv_ProcMsg() error.!!!");
            break;
        }
    }
    mprsrv_SetServerRunning(false);
    mprsrv_Log(2, "  !!!Fatal error.!!!");
}

// The answer while the application has registered no callback: the record logged, 1.
static int32_t mprsrv_dummyAppCb(const MprsrvAppMsg* record) {
    mprsrv_Log(2, "  event_id:0x%x (no callback)", record->event_id);
    return 1;
}

int32_t mprsrv_ExecAppCb(uint16_t id, const void* data, uint16_t size) {
    MprsrvAppCallback callback = s_app_callback;
    MprsrvAppMsg record{id, size, data};
    if (callback == nullptr) return mprsrv_dummyAppCb(&record);
    mprsrv_Log(2, "  event_id:0x%x", id);
    return callback(&record);
}

int32_t mprsrv_FileNotify(const uint8_t* event) {
    MprsrvFileNotifyEntry entry = s_file_entry;
    return entry != nullptr ? entry(event) : 1;
}

void MPRSRV_SetFileNotifyEntry(MprsrvFileNotifyEntry entry) { s_file_entry = entry; }
void MPRSRV_SetFormatEntry(MprsrvFormatEntry entry) { s_format_entry.store(entry); }

int32_t MPRSRV_RequestSendEvent(const uint8_t* event) {
    if (event == nullptr) {
        mprsrv_ErrRecord(kEntryFile, "MPRSRV_RequestSendEvent", 0, __LINE__);
        return 2;
    }
    uint16_t head[2];
    std::memcpy(head, event, sizeof head);
    mprsrv_Log(2, "    eventID = 0x%X", head[1]);
    // The file server's task waits for room in the event manager's mailbox, as for room in the
    // server's: the event manager never waits on the file server without a time-out.
    if (mprsrv_InUsb()) {
        // The medium belongs to the host: the server only learns which drive the file server
        // mounted, and the event manager hears everything.
        if (head[1] == 0x7004) {
            int32_t drive = -1;
            uint32_t state = Fmgr_GetMountedDrive(&drive) == FMGR_OK && drive == 2 ? 0x8400 : 0x8000;
            mprsrv_Log(2, "    media_state = 0x%X", state);
            mprsrv_SetMediaStateRecord(MprsrvMediaStateRecord{state, 0});
        }
        mprsrv_SendEvntMgr(event);
        return 0;
    }
    switch (head[1]) {
    case 0x7004:
    case 0x7005:
    case 0x7061:
        return post_record(head[0], MPRSRV_CTG_PREPARE, MPRSRV_KIND_COMPLETION, head[1], event, true) == 0 ? 0 : 2;
    case 0x7006:
    case 0x703C:
        // The state of both slots and the start of a mount go straight to the event manager:
        // USB control starts only once it has heard the state, the screens hear the start.
        return mprsrv_SendEvntMgr(event) == 0 ? 0 : 2;
    default: return 3;
    }
}

void mprsrv_InitEventNotify() { s_start_media_notified.store(false); }

void MPRSRV_SetAudioInReady(uint32_t value) { set_ready(value); }

// The microphone's selection is done: the state first (a recording entry that asks now goes
// on at once), then the completion a waiting recording entry hears, in the server's message
// record (the task drops any other form).
void MPRSRV_NotifyAudioInReady() {
    set_ready(1);
    MprsrvMessage message{};
    message.moduleId = MPRSRV_MODULE_SELF;
    message.category = MPRSRV_CTG_DEFAULT;
    message.kind = MPRSRV_KIND_COMPLETION;
    message.id = kAudioInReadyValue;
    if (CMN_SndMbf(kMprsrvMbf, &message, sizeof message) != 0) mprsrv_ErrRecord(kEntryFile, "MPRSRV_NotifyAudioInReady", 0, __LINE__);
}

uint32_t MPRSRV_GetAudioInReady() {
    if (CMN_WaiSem(kAudioSem) != 0) return 0;
    uint32_t value = s_audio_in_ready;
    CMN_SigSem(kAudioSem);
    return value;
}

void MPRSRV_AppInit() {}

void MPRSRV_SetCallbackFunc(MprsrvAppCallback callback) { s_app_callback = callback; }
MprsrvAppCallback MPRSRV_GetCallbackFunc() { return s_app_callback; }

int32_t MPRSRV_SendEventNotifyCb(const uint8_t* event) {
    if (event == nullptr) {
        mprsrv_ErrRecord(kEntryFile, "MPRSRV_SendEventNotifyCb", 0, __LINE__);
        return 2;
    }
    uint8_t record[kNotifyRecordSize];
    std::memcpy(record, event, sizeof record);
    uint16_t head[2];
    std::memcpy(head, record, sizeof head);
    mprsrv_Log(2, "    eventID = 0x%X", head[1]);
    uint8_t state = 0;
    if (head[1] == 0x7001) {
        // Until the media found at start are notified, a detection is part of that start:
        // the notice that follows it reports the media as they then are.
        if (!s_start_media_notified.load()) {
            mprsrv_Log(2, "  Media detected before the start notice: left to it.");
            return 0;
        }
        record[4] = 0;  // the medium detected: its state is the second data byte
        state = record[5];
    } else if (head[1] == 0x7003) {
        // The media at start, {drive 0, drive 1}: a medium in either is mounted (the mount
        // chart hands the file server both flags).
        if (record[4] > 1 || record[5] > 1) {
            mprsrv_Log(0, "  !!!Unknown stat.!!!");
            return 3;
        }
        state = (record[4] | record[5]) != 0 ? 1 : 0;
    } else {
        mprsrv_Log(0, "  !!!Unknown command.!!!");
        return 3;
    }
    if (state > 1) {
        mprsrv_Log(0, "  !!!Unknown stat.!!!");
        return 3;
    }
    if (head[1] == 0x7003) s_start_media_notified.store(true);
    uint32_t id = state == 1 ? MPRSRV_REQ_PREPARE_LOAD : MPRSRV_REQ_PREPARE_OPEN;
    // Never waits: the server itself may be waiting for room in the event manager's mailbox.
    return post_record(head[0], MPRSRV_CTG_PREPARE, MPRSRV_KIND_REQUEST, id, record, false) == 0 ? 0 : 2;
}

int32_t MPRSRV_SendRequest(uint32_t command, const void* data, uint32_t length) {
    if (length > MPRSRV_REQUEST_DATA_MAX) {
        std::printf("  !!!Message size over.(send)!!!\n");
        return 1;
    }
    // A request of the server's categories goes in the server's message record, from the
    // application; only the format start keeps its own form for the format entry installed.
    if (command != kRequestFormatStart) return mprsrv_SndFinalUpdate(command, data, length) == 0 ? 0 : 1;
    Request request{command, length, {}};
    if (data != nullptr) std::memcpy(request.data, data, length);
    uint8_t message[kMsgSize] = {};
    std::memcpy(message, &request, sizeof request);
    return CMN_SndMbf(MPRSRV_MBF, message, kMsgSize) == 0 ? 0 : 1;
}

void MPRSRV_ChangeReleaseLock(uint32_t factor, uint8_t on) {
    bool set = (SYS_RL_GetSharedStatus() & factor) != 0;
    if (set == (on == 1)) return;
    SYS_RL_Set(factor, on == 1 ? SYS_RL_MODE_SET : SYS_RL_MODE_CLEAR);
}

// The screens' choice of what a repair covers: its active phases (the media-state flags, with
// 0x20 when the MP4 files are compared with the AV index too).
void MPRSRV_MEDIA_DB_SetRepairMedia(uint32_t value) { MPRSRV_MEDIA_DB_SetRepairActivePhases(uint8_t(value)); }
// The estimate the repair's trial runs summed (the index's rescue time, and the database's
// check, delete and register times).
int32_t MPRSRV_MEDIA_DB_GetRepairTime(uint32_t* seconds) {
    if (seconds == nullptr) return 1;
    *seconds = MPRSRV_MEDIA_DB_GetTotal();
    return 0;
}
namespace {
// The media information's words the repair screen decides by: 5 the medium needs a salvage,
// 6 it needs a restore (1; 2 when the restore waits for the card it belongs to).
constexpr uint32_t kMediaNeedSalvage = 5;
constexpr uint32_t kMediaNeedRestore = 6;
int32_t media_info_word(uint32_t word, uint32_t* out) {
    if (out == nullptr) return 1;
    uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS];
    if (MPRSRV_MEDIA_DB_GetMediaInfo(media) != 0) return unanswered(out);
    *out = media[word];
    return 0;
}
}  // namespace

int32_t MPRSRV_MEDIA_DB_GetCapabilityA(uint32_t* out) { return media_info_word(kMediaNeedSalvage, out); }
int32_t MPRSRV_MEDIA_DB_GetCapabilityB(uint32_t* out) { return media_info_word(kMediaNeedRestore, out); }

// ---- the mode task's steps ----------------------------------------------------------------------

namespace {
constexpr int32_t kMprsrvModule = 39;
}

namespace {

// The mode task's USB entry and exit (a computer takes the card as mass storage): the
// server's USB transitions unmount the media manager before the card is lent (its AV index
// files closed) and mount and load it again from the card when the card comes back. The
// requester's completion waits for the transition's end.
std::atomic<MprsrvFlagCallback> s_start_stop_done{nullptr};
std::atomic<bool> s_usb_entered{false};

int32_t start_stop_done(int32_t) {
    MprsrvFlagCallback done = s_start_stop_done.exchange(nullptr);
    return done != nullptr ? done(0) : 0;
}

}  // namespace

int32_t MPRSRV_StartStop(const MprsrvStartStopReq* record) {
    if (record == nullptr) return 1;
    const bool start = record->value == 1;
    // A stop without a start before it has no transition to run.
    if (!start && !s_usb_entered.load()) {
        if (record->completion != nullptr) record->completion(0);
        return 0;
    }
    s_start_stop_done.store(record->completion);
    const MprsrvOtherUsbReq request{start ? 1u : 0u, start_stop_done};
    if (MPRSRV_OTHER_Usb(&request) != 0) {
        s_start_stop_done.store(nullptr);
        mprsrv_ErrRecord(kEntryFile, "MPRSRV_StartStop", record->value, __LINE__);
        return 1;
    }
    s_usb_entered.store(start);
    return 0;
}

namespace {

// The power's off and resume: the off takes the server to its suspend (the media core
// suspended after the work it has queued, the index of a card being made among it), and
// answers the mode task at the suspend's end; the resume takes it back to NUTRL and answers
// at the resume's end. A resume with no suspend before it (the off refused, a first start)
// has nothing to run and answers at once.
using MprsrvOffCallback = int32_t (*)(int32_t module, uint32_t flag);
std::atomic<MprsrvOffCallback> s_off_done{nullptr};
std::atomic<MprsrvModuleCallback> s_resume_done{nullptr};
std::atomic<bool> s_suspended{false};
// Whether the server's task receives its messages: with none (a program of the mode task's
// own, without the server) the off has no suspend to wait for.
std::atomic<bool> s_server_running{false};
constexpr uint32_t kPowerNutrl = 0x7804001;
constexpr uint32_t kCbIdPower = 31;

// Set in the task that asks, while it asks.
thread_local bool t_off_asking = false;

int32_t power_suspend_done(int32_t, uint32_t) {
    if (MprsrvOffCallback done = s_off_done.exchange(nullptr); done != nullptr) {
        // Called while the request is being made: the suspend's check refused it.
        const bool refused = t_off_asking;
        if (refused) s_suspended.store(false);
        return done(kMprsrvModule, refused ? 1 : 0);
    }
    if (MprsrvModuleCallback done = s_resume_done.exchange(nullptr); done != nullptr) return done(kMprsrvModule);
    return 0;
}

}  // namespace

void mprsrv_SetServerRunning(bool running) { s_server_running.store(running); }

void mprsrv_ResetPower() {
    s_off_done.store(nullptr);
    s_resume_done.store(nullptr);
    s_suspended.store(false);
    s_usb_entered.store(false);
    s_start_stop_done.store(nullptr);
}

int32_t MPRSRV_ReqResume(MprsrvModuleCallback completion) {
    if (!s_suspended.exchange(false)) {
        if (completion != nullptr) completion(kMprsrvModule);
        return 0;
    }
    s_resume_done.store(completion);
    const uint32_t data = kCbIdPower;
    if (mprsrv_SndFinalUpdate(kPowerNutrl, &data, sizeof data) != 0) {
        mprsrv_ErrRecord(kEntryFile, "MPRSRV_ReqResume", 0, __LINE__);
        if (MprsrvModuleCallback done = s_resume_done.exchange(nullptr); done != nullptr) done(kMprsrvModule);
    }
    return 0;
}

int32_t MPRSRV_ReqPreOff(MprsrvModuleCallback completion) {
    if (completion != nullptr) completion(kMprsrvModule);
    return 0;
}
int32_t MPRSRV_ReqPreOffCancel(MprsrvModuleCallback completion) { return MPRSRV_ReqPreOff(completion); }

int32_t MPRSRV_ReqOff(int32_t (*completion)(int32_t module, uint32_t flag)) {
    if (!s_server_running.load()) {
        if (completion != nullptr) completion(kMprsrvModule, 0);
        return 0;
    }
    s_off_done.store(completion);
    // The suspend's own check refuses a medium that waits for its repair, restore or salvage
    // with (39, 1) at once: the power goes off without the suspend.
    s_suspended.store(true);
    t_off_asking = true;
    const int32_t sent = MPRSRV_OTHER_UpdSuspend(power_suspend_done);
    t_off_asking = false;
    if (sent != 0) {
        mprsrv_ErrRecord(kEntryFile, "MPRSRV_ReqOff", 0, __LINE__);
        s_suspended.store(false);
        if (MprsrvOffCallback done = s_off_done.exchange(nullptr); done != nullptr) done(kMprsrvModule, 1);
    }
    return 0;
}


int32_t MPRSRV_StartFormat(const MprsrvFormatReq* request) {
    if (request == nullptr) return 1;
    s_format_progress.store(0);
    return MPRSRV_SendRequest(kRequestFormatStart, request, sizeof *request);
}

void MPRSRV_EndFormat() { MPRSRV_SendRequest(kRequestFormatEnd, nullptr, 0); }

int32_t MPRSRV_GetFormatProgress(uint8_t* out) {
    if (out != nullptr) *out = s_format_progress.load();
    return 0;
}

int32_t mprsrv_SndOtherRequest0D() {
    const uint32_t callbackId = kCbIdOtherInfo;
    return MPRSRV_SendRequest(kRequestOtherInfo, &callbackId, sizeof callbackId);
}

namespace {
std::atomic<MprsrvRemainEstimate> s_remain_estimate{nullptr};
}

void mprsrv_SetRemainEstimate(MprsrvRemainEstimate estimate) { s_remain_estimate.store(estimate); }

int32_t MPRSRV_GetRemainRecTime(uint64_t* seconds) {
    MprsrvRemainEstimate estimate = s_remain_estimate.load();
    if (estimate != nullptr) return estimate(seconds);
    if (seconds != nullptr) *seconds = 0;
    return 1;
}
