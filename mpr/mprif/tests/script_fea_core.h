// The interface tests' double of the feature core: the core's own frame (thread, queue,
// ready flag, callbacks, setters), with every API command answered at once on the core's
// thread by the completion a test sets (by default the result word 0), the state following
// the commands it answers, and any event raisable on that thread. The commands and their
// parameter blocks are remembered in order.
#pragma once

#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "mpr/core/feature/fea_core.h"
#include "mpr/mprif/mpr_log_rec.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/sys/sys.h"

namespace mpriftest {

class ScriptFeaCore : public FeaCore {
public:
    static constexpr UInt32 kRaisedChannel = 0x10F0;  // a channel no component uses

    static FeaCore* Make() { return new ScriptFeaCore(); }
    // The core's thread ends before this part of it goes: a message it still handles reads
    // and writes this part's members.
    ~ScriptFeaCore() override { StopThread(); }
    static ScriptFeaCore& Get() { return *static_cast<ScriptFeaCore*>(FeaCore::GetInstance()); }

    struct Posted {
        UInt32 cmd;
        std::vector<UInt8> param;  // the parameter area as the command found it
    };
    void SetCompletion(UInt32 replyId, const void* record, UInt32 size) {
        std::lock_guard<sys::Mutex> hold(m_lock);
        const UInt8* bytes = static_cast<const UInt8*>(record);
        m_completions[replyId].assign(bytes, bytes + size);
    }
    void SetAcceptable(bool acceptable) { mb_acceptable = acceptable; }
    bool CanAcceptCommand(UInt32 cmd) override {
        if (!mb_acceptable) {
            mpr_LogApiError(cmd, MPR::ER_CANNOT_ACCEPT);
            return false;
        }
        return FeaCore::CanAcceptCommand(cmd);
    }
    void RaiseEvent(UInt32 id, const void* data, UInt32 size) {
        FeaCoreBase::CallbackPoint(kRaisedChannel, id, const_cast<void*>(data), size, this);
    }
    // Waits (on the machine's clock) until the queue is empty and nothing is being handled.
    bool WaitIdle(int milliseconds) {
        for (int waited = 0; waited <= milliseconds; ++waited) {
            if (GetQueuedCount() == 0 && !mb_busy) return true;
            MprUtil_SleepMilli(1);
        }
        return false;
    }
    std::vector<Posted> TakePosted() {
        std::lock_guard<sys::Mutex> hold(m_lock);
        std::vector<Posted> taken;
        taken.swap(m_posted);
        return taken;
    }

protected:
    void ProcMessage() override {
        mb_busy = true;
        FeaCoreBase::ProcMessage();
        mb_busy = false;
    }
    void ProcApiCommand(UInt32 cmd, const void*, UInt32) override {
        if (cmd == kNoCommand) return;
        UInt32 reply = cmd;
        std::vector<UInt8> record;
        {
            std::lock_guard<sys::Mutex> hold(m_lock);
            const UInt8* area = GetApiParamArea();
            Posted posted{cmd, std::vector<UInt8>(area, area + kMsgSize)};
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
        if (result == MPR::ER_OK && StateAfter(reply) != 0) ChangeState(StateAfter(reply));
        Callback(reply, record.data(), static_cast<UInt32>(record.size()));
    }
    void ProcCbFromCoreCtrl(UInt32 type, UInt32 id, const void* data, UInt32 size) override {
        if (type != kRaisedChannel) {
            FeaCore::ProcCbFromCoreCtrl(type, id, data, size);
            return;
        }
        std::vector<UInt8> copy;
        if (data != nullptr) copy.assign(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
        Callback(id, copy.empty() ? nullptr : copy.data(), static_cast<UInt32>(copy.size()));
    }

private:
    // The state a successful command leaves the core in (0: unchanged).
    static UInt32 StateAfter(UInt32 reply) {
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

    bool mb_acceptable = true;
    std::atomic<bool> mb_busy{false};
    sys::Mutex m_lock;
    std::map<UInt32, std::vector<UInt8>> m_completions;
    std::vector<Posted> m_posted;
};

}  // namespace mpriftest
