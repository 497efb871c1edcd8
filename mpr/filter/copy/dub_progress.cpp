#include "mpr/filter/copy/dub_progress.h"

sys::Mutex DubProgress::s_lock;
UInt64 DubProgress::s_total = 0;
UInt64 DubProgress::s_written = 0;
UInt32 DubProgress::s_percent = 0;
DubProgress::ProgressCallback DubProgress::s_callback = nullptr;
void* DubProgress::s_user = nullptr;
UInt64 DubProgress::m_totalFileSize = 0;
UInt32 DubProgress::m_otherTime = 0;
UInt32 DubProgress::m_totalTime = 0;
UInt32 DubProgress::m_progressedOtherTime = 0;
UInt32 DubProgress::m_otherPercent = 0;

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

void DubProgress::SetTotalInfo(UInt64 totalFileSize, UInt32 bitRate, UInt32 otherTime) {
    s_lock.lock();
    m_totalFileSize = totalFileSize;
    m_otherTime = otherTime;
    UInt64 bytesPerSecond = bitRate / 8;
    if (bytesPerSecond == 0) {
        m_totalTime = 0xffffffffu;
    } else {
        m_totalTime = static_cast<UInt32>(otherTime + totalFileSize * 1000 / bytesPerSecond);
    }
    s_lock.unlock();
}

UInt32 DubProgress::GetTotalTime() {
    s_lock.lock();
    UInt32 v = m_totalTime;
    s_lock.unlock();
    return v;
}

void DubProgress::ClearProgress() {
    s_lock.lock();
    s_written = 0;
    s_percent = 0;
    m_progressedOtherTime = 0;
    m_otherPercent = 0;
    s_lock.unlock();
}

void DubProgress::AddOtherTime(UInt32 n) {
    s_lock.lock();
    m_progressedOtherTime += n;
    if (m_otherTime != 0) {
        UInt64 percent = static_cast<UInt64>(m_progressedOtherTime) * 100 / m_otherTime;
        if (percent > 100) percent = 100;
        if (percent > m_otherPercent) m_otherPercent = static_cast<UInt32>(percent);
    }
    s_lock.unlock();
}

UInt32 DubProgress::GetOtherPercent() {
    s_lock.lock();
    UInt32 v = m_otherPercent;
    s_lock.unlock();
    return v;
}
