#include "mprsrv/src/cmn/mprsrv.h"

#include "app/core/cmn.h"

namespace {

constexpr int32_t kMprsrvMbf = 14;
constexpr int32_t kAudioSem = 155;
constexpr int32_t kMessageSize = 120;
constexpr uint32_t kAudioInReadyRequest = 0x0E01;
constexpr uint32_t kAudioInReadyValue = 0x50000001;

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

// The service itself comes later; until then the task marks its start and serves its
// mailbox, so senders never block on it.
void tsk_mprsrv() {
    CMN_SchedClockMark("tsk_mprsrv");
    CMN_TaskServeIdle(14);
}

// The menu's commands come with the service.
int32_t MPRSRV_DbgMenu(int32_t argc, const char* const*) { return argc; }

void MPRSRV_SetAudioInReady(uint32_t value) { set_ready(value); }

void MPRSRV_NotifyAudioInReady() {
    MprsrvMsg msg{kAudioInReadyRequest, 4, {kAudioInReadyValue}};
    CMN_SndMbf(kMprsrvMbf, &msg, sizeof msg);
    set_ready(1);
}

uint32_t MPRSRV_GetAudioInReady() {
    if (CMN_WaiSem(kAudioSem) != 0) return 0;
    uint32_t value = s_audio_in_ready;
    CMN_SigSem(kAudioSem);
    return value;
}

// ---- the mode task's steps ----------------------------------------------------------------------

namespace {
constexpr int32_t kMprsrvModule = 39;
}

int32_t MPRSRV_StartStop(const MprsrvStartStopReq* record) {
    if (record == nullptr) return 1;
    if (record->completion != nullptr) record->completion(0);
    return 0;
}

int32_t MPRSRV_ReqResume(MprsrvModuleCallback completion) {
    if (completion != nullptr) completion(kMprsrvModule);
    return 0;
}

int32_t MPRSRV_ReqPreOff(MprsrvModuleCallback completion) { return MPRSRV_ReqResume(completion); }
int32_t MPRSRV_ReqPreOffCancel(MprsrvModuleCallback completion) { return MPRSRV_ReqResume(completion); }

int32_t MPRSRV_ReqOff(int32_t (*completion)(int32_t module, uint32_t flag)) {
    if (completion != nullptr) completion(kMprsrvModule, 0);
    return 0;
}
