#include "mpr/playback/progress.h"

#include "platform/sys/sys.h"

MonCtrl Progress::m_msgErr("PROGRESS", true);
MonCtrl Progress::m_msgWarn("PROGRESS", false);
MonCtrl Progress::m_msgMon("PROGRESS", true);
MonFltTbl Progress::m_fltTable[4] = {
    {"ERROR", Progress::m_msgErr.GetEnableFlag()},
    {"WARN", Progress::m_msgWarn.GetEnableFlag()},
    {"MON", Progress::m_msgMon.GetEnableFlag()},
    {nullptr, nullptr},
};

namespace {

constexpr UInt32 kMaxData = 5;
constexpr int kUnknown = -1;

// The table index each step id updates, by event type.
constexpr int kStepIndex[4][Progress::kStepNum] = {
    {0, 1, 2, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown},
    {kUnknown, kUnknown, kUnknown, 0, 1, 2, 3, 4, kUnknown, kUnknown},
    {kUnknown, kUnknown, kUnknown, 0, 2, 3, 1, 4, kUnknown, kUnknown},
    {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, 0, 1},
};

// Reporters run on the file-system thread or the database's while the client registers on
// its own: the relay's state is kept under one lock, and the callback runs outside it.
struct ProgressState {
    sys::Mutex lock;
    UInt32 eventType = Progress::kNone;
    Progress::CallBack callback = nullptr;
    void* user = nullptr;
    UInt32 dataNum = 0;
    UInt32 data[kMaxData] = {};
};

ProgressState& progress_state() {
    static auto* s = new ProgressState();
    return *s;
}

}  // namespace

UInt32 Progress::DataNum(UInt32 type) {
    switch (type) {
    case kFormat:
        return 3;
    case kFinalize:
    case kFinalize2:
        return 5;
    case kUnfinalize:
        return 2;
    default:
        return 0;
    }
}

void Progress::Init() {
    ProgressState& s = progress_state();
    s.lock.lock();
    s.eventType = kNone;
    s.callback = nullptr;
    s.user = nullptr;
    s.dataNum = 0;
    s.lock.unlock();
    MonLib::AddFilterGroup("PROGRESS", m_fltTable);
}

UInt32 Progress::SetCallBackFunc(SPEventType type, CallBack callback, void* user) {
    ProgressState& s = progress_state();
    s.lock.lock();
    if (s.callback != nullptr || callback == nullptr || DataNum(type) == 0) {
        s.lock.unlock();
        m_msgErr.Log("Error : CallBackFunc has already set!\r\n");
        return 1;
    }
    s.callback = callback;
    s.user = user;
    s.eventType = type;
    s.dataNum = DataNum(type);
    for (UInt32& d : s.data) d = 0;
    s.lock.unlock();
    return 0;
}

UInt32 Progress::ClearCallBackFunc(SPEventType type) {
    ProgressState& s = progress_state();
    s.lock.lock();
    if (type != s.eventType) {
        s.lock.unlock();
        m_msgErr.Log("Error : eventType is wrong! - Failed to ClearCallBackFunc!\r\n");
        return 1;
    }
    bool wasSet = s.callback != nullptr;
    s.eventType = kNone;
    s.callback = nullptr;
    s.user = nullptr;
    s.dataNum = 0;
    s.lock.unlock();
    if (!wasSet) m_msgWarn.Log("Warnning : CallBackFunc has already cleared!\r\n");
    return 0;
}

UInt32 Progress::SetProgress(UInt32 step, UInt32 percentage) {
    ProgressState& s = progress_state();
    s.lock.lock();
    const char* refusal = nullptr;
    int index = kUnknown;
    if (s.callback == nullptr) {
        refusal = "Warnning : Not Set CallBackFunc! - SetProgress Failed.\r\n";
    } else if (percentage > 100) {
        refusal = "Warnning : progress is over 100%! - SetProgress Failed.\r\n";
    } else if (s.eventType > kUnfinalize) {
        refusal = "Warnning : UnknownEventType! - SetProgress Failed.\r\n";
    } else if (step >= kStepNum || (index = kStepIndex[s.eventType][step]) == kUnknown) {
        refusal = "Warnning : stepID is not correct! - SetProgress Failed.\r\n";
    }
    if (refusal != nullptr) {
        s.lock.unlock();
        m_msgWarn.Log(refusal);
        return 0;
    }
    if (percentage <= s.data[index]) {  // a step never goes back, and is told once
        s.lock.unlock();
        return 0;
    }
    s.data[index] = percentage;
    UInt32 data[kMaxData];
    for (UInt32 i = 0; i < kMaxData; ++i) data[i] = s.data[i];
    CallBack callback = s.callback;
    UInt32 type = s.eventType, count = s.dataNum;
    void* user = s.user;
    s.lock.unlock();
    return callback(type, data, count, user);
}

void Progress::Print() {
    ProgressState& s = progress_state();
    s.lock.lock();
    UInt32 data[kMaxData];
    for (UInt32 i = 0; i < kMaxData; ++i) data[i] = s.data[i];
    UInt32 count = s.dataNum;
    s.lock.unlock();
    m_msgMon.PutStrLn("Progress Status");
    for (UInt32 i = 0; i < count; ++i) {
        m_msgMon.PutStr("Progress[");
        m_msgMon.PutDec(i);
        m_msgMon.PutStr("] ");
        m_msgMon.PutDec(data[i]);
        m_msgMon.PutStrLn(" %");
    }
}
