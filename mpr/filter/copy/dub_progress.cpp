#include "mpr/filter/copy/dub_progress.h"

sys::Mutex DubProgress::s_lock;
UInt64 DubProgress::s_total = 0;
UInt64 DubProgress::s_written = 0;
UInt32 DubProgress::s_percent = 0;
DubProgress::ProgressCallback DubProgress::s_callback = nullptr;
void* DubProgress::s_user = nullptr;

void DubProgress::Start(UInt64 totalBytes, ProgressCallback callback, void* user) {
    s_lock.lock();
    s_total = totalBytes;
    s_written = 0;
    s_percent = 0;
    s_callback = callback;
    s_user = user;
    s_lock.unlock();
}

void DubProgress::UpdateProgressOfFileWritePart(UInt64 bytes) {
    s_lock.lock();
    s_written += bytes;
    UInt64 percent = s_total == 0 ? 100 : s_written * 100 / s_total;
    if (percent > 100) percent = 100;
    bool grew = percent > s_percent;
    if (grew) s_percent = static_cast<UInt32>(percent);
    ProgressCallback callback = s_callback;
    void* user = s_user;
    UInt32 now = s_percent;
    s_lock.unlock();
    // Outside the lock: the receiver may read the progress again.
    if (grew && callback != nullptr) callback(now, user);
}

UInt32 DubProgress::GetPercent() {
    s_lock.lock();
    UInt32 v = s_percent;
    s_lock.unlock();
    return v;
}

UInt64 DubProgress::GetWrittenBytes() {
    s_lock.lock();
    UInt64 v = s_written;
    s_lock.unlock();
    return v;
}
