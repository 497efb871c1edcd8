#include "mpr/playback/progress.h"

#include "mpr/utils/mon_lib.h"
#include "platform/sys/sys.h"

namespace {

// Steps of a format: 0 physical, 1 file system, 2 application (the three values the
// callback receives); finalise 4, 5, 7; unfinalise 8, 9.
struct ProgressState {
    sys::Mutex lock;
    bool registered = false;
    Progress::SPEventType type = Progress::kFormat;
    Progress::CallBack callback = nullptr;
    void* user = nullptr;
    UInt32 data[Progress::kStepNum] = {};
};

ProgressState& progress_state() {
    static auto* s = new ProgressState();
    return *s;
}

UInt32 progress_count(Progress::SPEventType type) { return type == Progress::kFormat ? 3 : Progress::kStepNum; }

}  // namespace

UInt32 Progress::SetCallBackFunc(SPEventType type, CallBack callback, void* user) {
    ProgressState& s = progress_state();
    s.lock.lock();
    if (s.registered || type > kRepair || callback == nullptr) {
        s.lock.unlock();
        MonLib::PutStr("Error : CallBackFunc has already set!\r\n");
        return 1;
    }
    s.registered = true;
    s.type = type;
    s.callback = callback;
    s.user = user;
    for (UInt32& d : s.data) d = 0;
    s.lock.unlock();
    return 0;
}

UInt32 Progress::ClearCallBackFunc(SPEventType type) {
    ProgressState& s = progress_state();
    s.lock.lock();
    if (!s.registered || s.type != type) {
        s.lock.unlock();
        MonLib::PutStr("Error : eventType is wrong! - Failed to ClearCallBackFunc!\r\n");
        return 1;
    }
    s.registered = false;
    s.callback = nullptr;
    s.user = nullptr;
    s.lock.unlock();
    return 0;
}

UInt32 Progress::SetProgress(UInt32 step, UInt32 percentage) {
    ProgressState& s = progress_state();
    s.lock.lock();
    if (!s.registered) {
        s.lock.unlock();
        MonLib::PutStr("Warnning : Not Set CallBackFunc! - SetProgress Failed.\r\n");
        return 0;
    }
    if (percentage > 100) {
        s.lock.unlock();
        MonLib::PutStr("Warnning : progress is over 100%! - SetProgress Failed.\r\n");
        return 0;
    }
    if (step < kStepNum) s.data[step] = percentage;
    UInt32 data[kStepNum];
    for (UInt32 i = 0; i < kStepNum; ++i) data[i] = s.data[i];
    CallBack callback = s.callback;
    SPEventType type = s.type;
    void* user = s.user;
    s.lock.unlock();
    // The callback runs outside the lock: it may report on the console or post a message.
    return callback(type, data, progress_count(type), user);
}
