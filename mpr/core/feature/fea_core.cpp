#include "mpr/core/feature/fea_core.h"

#include <cstddef>
#include <cstring>
#include <mutex>

#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_log_rec.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_msgq.h"
#include "mpr/utils/mpr_util_thread.h"

FeaCoreBase::CallbackTriple FeaCoreBase::m_mprIfCallback = {};
FeaCore* FeaCore::mp_core = nullptr;
FeaMediaAcsr* FeaMediaAcsr::mp_mediaAcsr = nullptr;

namespace {

constexpr UInt32 kFeaThreadTid = 1;
constexpr UInt32 kFeaPage = 4096;

// The state a successful command leaves the core in (0: unchanged).
UInt32 fea_state_after(UInt32 reply) {
    switch (reply) {
    case MprId::kEnterMovieRec: return MprFeaStat::kMRecStby;
    case MprId::kExitMovieRec: return MprFeaStat::kIdle;
    case MprId::kRecStart: return MprFeaStat::kMRecRun;
    case MprId::kRecStop: return MprFeaStat::kMRecStby;
    case MprId::kEnterMoviePb: return MprFeaStat::kMPlayStby;
    case MprId::kExitMoviePb: return MprFeaStat::kIdle;
    case MprId::kPlayMp4Movie:
    case MprId::kSeekPlayMp4Movie:
    case MprId::kPlayAvcHdMovie:
    case MprId::kSeekPlayAvcHdMovie: return MprFeaStat::kMPlayRun;
    case MprId::kPbStop: return MprFeaStat::kMPlayStby;
    case MprId::kBeginAviRepair: return MprFeaStat::kRepair;
    case MprId::kEndAviRepair: return MprFeaStat::kIdle;
    default: return 0;
    }
}

}  // namespace

// ---- the frame --------------------------------------------------------------------------------

FeaCoreBase::FeaCoreBase() { MprIfMcmd::m_dbg.Log("created"); }

FeaCoreBase::~FeaCoreBase() {
    if (mp_thread != nullptr) {
        mb_running = false;
        mp_queue->Send(kMsgApiCommand, 0x40000000, nullptr, 0, -1);
        mp_event->Set(1);
        mp_thread->Join();
    }
    MprIfMcmd::m_dbg.Log("destroy...");
    delete mp_queue;
    delete mp_event;
    delete mp_thread;
}

bool FeaCoreBase::IsMprIfCallbackSet() const { return m_mprIfCallback.fn != nullptr; }
bool FeaCoreBase::IsApiReady() const { return mb_ready; }

bool FeaCoreBase::CheckApiAcceptable(UInt32 cmd) {
    if (IsMprIfCallbackSet() && mb_ready) return true;
    mpr_LogApiError(cmd, MPR::ER_CANNOT_ACCEPT);
    return false;
}

// The core is not ready from the post on, not only once its thread takes the command: the
// parameter area is one buffer, and a second command accepted in between would overwrite
// the first one's record before it was read.
UInt32 FeaCoreBase::PostApiCommand(UInt32 cmd, const void* data, UInt32 size) {
    if (mp_queue == nullptr) return 0;
    mb_ready = false;
    if (mp_queue->Send(kMsgApiCommand, cmd, data, size, 0) != MprUtil_MsgQueue::kOk) {
        mb_ready = true;
        return 0;
    }
    m_currentApi = cmd;
    mp_event->Set(1);
    return 1;
}

UInt32 FeaCoreBase::PostEvent(UInt32 id, const void* data, UInt32 size) {
    if (mp_queue == nullptr || mp_queue->Send(kMsgEvent, id, data, size, 0) != MprUtil_MsgQueue::kOk) return 0;
    mp_event->Set(1);
    return 1;
}

UInt32 FeaCoreBase::ThreadInit(UInt32 msgSize) {
    m_msgSize = msgSize;
    mp_event = new MprUtil_Event();
    mp_queue = new MprUtil_MsgQueue(kMsgCount, msgSize);
    mp_thread = new MprUtil_Thread(Start, this, kFeaThreadTid);
    mb_running = true;
    mp_thread->Start();
    return 0;
}

int FeaCoreBase::Start(void* self) {
    static_cast<FeaCoreBase*>(self)->ThreadLoop();
    return 0;
}

void FeaCoreBase::ThreadLoop() {
    UInt32 last = 0;
    while (mb_running) {
        if (last == 0) mp_event->Wait(-1);
        last = mp_queue->GetNum();
        if (last != 0) ProcMessage();
    }
}

void FeaCoreBase::ProcMessage() {
    std::vector<UInt8> data(m_msgSize);
    UInt32 type = 0;
    UInt32 id = 0;
    UInt32 size = 0;
    mb_busy = true;
    if (mp_queue->Receive(&type, &id, data.data(), &size, 0) == MprUtil_MsgQueue::kOk && mb_running) {
        if (type == kMsgApiCommand) ProcApiCommand(id, size ? data.data() : nullptr, size);
        else ProcEvent(id, size ? data.data() : nullptr, size);
    }
    mb_busy = false;
}

// ---- the core ----------------------------------------------------------------------------------

FeaCore::FeaCore() {
    if (FeaMediaAcsr::mp_mediaAcsr == nullptr) FeaMediaAcsr::mp_mediaAcsr = new FeaMediaAcsr();
    mp_core = this;
    MprIfMcmd::RegisterFeaCore(this);
}

FeaCore::~FeaCore() {
    delete[] mp_apiParam;
    delete[] mp_enterRecArg;
    mp_apiParam = nullptr;
    mp_enterRecArg = nullptr;
    MprIfMcmd::UnregisterFeaCore(this);
    if (mp_core == this) mp_core = nullptr;
}

UInt32 FeaCore::Init() {
    m_state = MprFeaStat::kIdle;
    ThreadInit(kMsgSize);
    mp_apiParam = new UInt8[kMsgSize]();
    mp_enterRecArg = new UInt8[4]();
    return 0;
}

MPR::ErrCd FeaCore::SetCallback(MprCallbackFunc fn, UInt32 user, void* value) {
    if (fn == nullptr) return MPR::ER_INVALID_PARAM;
    if (m_state != MprFeaStat::kIdle) return MPR::ER_SEQUENCE;
    m_callback = {fn, user, value};
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetMprIfCallback(MprCallbackFunc fn, UInt32 user, void* value) {
    if (fn == nullptr) return MPR::ER_INVALID_PARAM;
    if (m_state != MprFeaStat::kIdle) return MPR::ER_SEQUENCE;
    m_mprIfCallback = {fn, user, value};
    return MPR::ER_OK;
}

void FeaCore::Callback(UInt32 id, void* data, UInt32 size) {
    if (m_callback.fn != nullptr) m_callback.fn(m_callback.user, id, data, size, m_callback.value);
}

bool FeaCore::CheckApiAcceptable(UInt32 cmd) {
    if (!mb_acceptable) {
        mpr_LogApiError(cmd, MPR::ER_CANNOT_ACCEPT);
        return false;
    }
    return FeaCoreBase::CheckApiAcceptable(cmd);
}

void FeaCore::SetApiParam(const void* src, UInt32 size, UInt32* resultWord) {
    if (size > kMsgSize) size = kMsgSize;
    if (src != nullptr && mp_apiParam != nullptr) std::memcpy(mp_apiParam, src, size);
    if (resultWord != nullptr) *resultWord = 0;
}

void FeaCore::SetEnterRecArg(UInt32, const void* src, UInt32 size) {
    if (src != nullptr && mp_enterRecArg != nullptr) std::memcpy(mp_enterRecArg, src, size < 4 ? size : 4);
}

UInt32 FeaCore::GetEnterRecArg() const {
    UInt32 word = 0;
    if (mp_enterRecArg != nullptr) std::memcpy(&word, mp_enterRecArg, sizeof word);
    return word;
}

void FeaCore::SetCompletion(UInt32 replyId, const void* record, UInt32 size) {
    std::lock_guard<sys::Mutex> hold(m_scriptLock);
    const UInt8* bytes = static_cast<const UInt8*>(record);
    m_completions[replyId].assign(bytes, bytes + size);
}

std::vector<FeaCore::Posted> FeaCore::TakePosted() {
    std::lock_guard<sys::Mutex> hold(m_scriptLock);
    std::vector<Posted> taken;
    taken.swap(m_posted);
    return taken;
}

bool FeaCore::WaitIdle(int milliseconds) {
    for (int waited = 0; waited <= milliseconds; ++waited) {
        if (mp_queue != nullptr && mp_queue->GetNum() == 0 && !mb_busy) return true;
        MprUtil_SleepMilli(1);
    }
    return false;
}

// Every command is answered at once with its scripted completion. The seek commands come
// under their play command's id with the seek byte set, and are answered under their own.
void FeaCore::ProcApiCommand(UInt32 cmd, const void*, UInt32) {
    if (cmd == 0x40000000) return;  // the wake-up of the destructor
    mb_ready = false;
    UInt32 reply = cmd;
    std::vector<UInt8> record;
    {
        std::lock_guard<sys::Mutex> hold(m_scriptLock);
        Posted posted{cmd, std::vector<UInt8>(mp_apiParam, mp_apiParam + kMsgSize)};
        if (cmd == MprId::kPlayMp4Movie && posted.param[offsetof(MPR::FeaCmdPlayMp4Movie, seek)] != 0) {
            reply = MprId::kSeekPlayMp4Movie;
        }
        if (cmd == MprId::kPlayAvcHdMovie && posted.param[offsetof(MPR::FeaCmdPlayAvcHdMovie, seek)] != 0) {
            reply = MprId::kSeekPlayAvcHdMovie;
        }
        m_posted.push_back(posted);
        auto found = m_completions.find(reply);
        if (found != m_completions.end()) record = found->second;
    }
    if (record.empty()) record.assign(4, 0);
    MPR::ErrCd result = 0;
    std::memcpy(&result, record.data(), sizeof result);
    if (result == MPR::ER_OK && fea_state_after(reply) != 0) m_state = fea_state_after(reply);
    mb_ready = true;
    m_currentApi = 0x40000000;
    Callback(reply, record.data(), static_cast<UInt32>(record.size()));
}

void FeaCore::ProcEvent(UInt32 id, const void* data, UInt32 size) {
    std::vector<UInt8> copy;
    if (data != nullptr) copy.assign(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
    Callback(id, copy.empty() ? nullptr : copy.data(), static_cast<UInt32>(copy.size()));
}

// ---- recording settings -------------------------------------------------------------------------

MPR::ErrCd FeaCore::SetRecQuality(UInt32 quality) {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (quality > 9) return MPR::ER_INVALID_PARAM;
    if (!MprIfMcmd::mb_isRecParamDisableOn) m_rec.quality = quality;
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetRecAudioType(UInt32 type) {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (type != 1 && type != 2 && type != 5 && type != 6) return MPR::ER_INVALID_PARAM;
    if (!MprIfMcmd::mb_isRecParamDisableOn) m_rec.audioType = type;
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetRecAspect(UInt32 aspect) {
    ++m_rec.aspectCalls;
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (aspect > 1) return MPR::ER_INVALID_PARAM;
    if (!MprIfMcmd::mb_isRecParamDisableOn) m_rec.aspect = aspect;
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetRecDefinition(MPR::VResolution definition) {
    m_rec.lastDefinitionAsked = definition;
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (definition != 3 && definition != 4 && definition != 5 && definition != 7 && definition != 8) {
        return MPR::ER_INVALID_PARAM;
    }
    m_rec.definition = definition;
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetRecDateCode(UInt32 code) {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (code > 4) return MPR::ER_INVALID_PARAM;
    m_rec.dateCode = code == 0 ? 255 : code;
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetRecXvYccInfo(UInt8 flag, const UInt8* data) {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (flag != 0 && data == nullptr) return MPR::ER_INVALID_PARAM;
    m_rec.xvYccFlag = flag != 0 ? 1 : 0;
    if (data != nullptr) std::memcpy(m_rec.xvYccData, data, sizeof m_rec.xvYccData);
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetRecDateInfo(UInt8 flag, const MPR::ContentTime* time) {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (flag != 0 && time == nullptr) return MPR::ER_INVALID_PARAM;
    m_rec.dateFlag = flag != 0 ? 1 : 0;
    if (time != nullptr) m_rec.date = *time;
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetRecAriMnfiHiData(const UInt8* data) {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (data == nullptr) return MPR::ER_INVALID_PARAM;
    std::memcpy(m_rec.mnfiHiData, data, sizeof m_rec.mnfiHiData);
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetRecAccessPath(const char* path) {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (path == nullptr) return MPR::ER_INVALID_PARAM;
    std::memset(m_rec.accessPath, 0, sizeof m_rec.accessPath);
    std::memcpy(m_rec.accessPath, path, strnlen(path, sizeof m_rec.accessPath - 1));
    return MPR::ER_OK;
}

// The rate and size tables of the feature core are not built here: every combination of
// a known codec and definition answers a nominal rate of 6 Mbit/s and a 4 GiB limit.
MPR::ErrCd FeaCore::GetRecAverageRate(MPR::CodecType codec, MPR::VResolution definition, UInt32, UInt32,
                                      UInt32* out) {
    if (out == nullptr || codec == 255 || definition == 255) return MPR::ER_INVALID_PARAM;
    *out = 6000000;
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::GetRecLimitSize(MPR::CodecType codec, MPR::VResolution definition, UInt32, UInt32,
                                    UInt64* out) {
    if (out == nullptr || codec == 255 || definition == 255) return MPR::ER_INVALID_PARAM;
    *out = 0xFFFFFFFFull;
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetStreamMemory(UInt32 address, UInt32 size) {
    if (address == 0 || size == 0) return MPR::ER_INVALID_PARAM;
    UInt32 start = (address + (kFeaPage - 1)) & ~(kFeaPage - 1);
    if (start != address) {
        if (size <= kFeaPage) return MPR::ER_INVALID_PARAM;
        size -= kFeaPage;
    }
    m_streamStart = start;
    m_streamSize = size;
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::ClearStreamMemory() {
    m_streamStart = 0;
    m_streamSize = 0;
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::CancelRecStart() {
    MprIfMcmd::m_dbg.Log(" API Call CancelRecStart()");
    ++m_cancels;
    return MPR::ER_OK;
}
MPR::ErrCd FeaCore::CancelPlayMp4Movie(bool) { ++m_cancels; mb_playerCancel = true; return MPR::ER_OK; }
MPR::ErrCd FeaCore::CancelPlayAvcHdMovie(bool) { ++m_cancels; mb_playerCancel = true; return MPR::ER_OK; }
MPR::ErrCd FeaCore::CancelChangePbSpeed() { ++m_cancels; mb_playerCancel = true; return MPR::ER_OK; }
MPR::ErrCd FeaCore::CancelDelete() { ++m_cancels; mb_mmgrCancel = true; return MPR::ER_OK; }
MPR::ErrCd FeaCore::CancelProtect() { ++m_cancels; mb_mmgrCancel = true; return MPR::ER_OK; }
MPR::ErrCd FeaCore::CancelRepairAvi() { ++m_cancels; return MPR::ER_OK; }

UInt32 FeaCore::CheckMp4RecQuality(UInt32 videoType, UInt32 xSize, UInt32 ySize, UInt32 quality, UInt32) {
    if (xSize == 0 || ySize == 0) return 255;
    bool vga = xSize == 640 && ySize == 480;
    bool hd = xSize == 1280 && ySize == 720;
    bool fullHd = xSize == 1440 && ySize == 1080;
    if (videoType == 0) {
        if ((vga || hd) && quality == 1) return 0;
        if (hd && quality == 2) return 1;
    } else if (videoType == 2) {
        if ((vga || hd || fullHd) && quality == 1) return 0;
        if (fullHd && quality == 2) return 1;
    }
    return 255;
}

UInt32 FeaMediaAcsr::ConvertPath(UInt32 mmgrId, const char* path, UInt32 size, char* buffer) {
    MMgrIf* mmgr = MMgrIf::FromHandle(mmgrId);
    if (mmgr == nullptr) return MMgrGlobal::ER_INTERNAL;
    return MMgrIf::ConvertPath(mmgr, path, buffer, size);
}
