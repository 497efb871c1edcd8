#include "mpr/core/remcap/hms_time_info.h"

#include "mpr/utils/mpr_util_lock.h"

HmsTimeInfo::HmsTimeInfo() : mp_lock(new MprUtil_Lock(false)) { Reset(); }

HmsTimeInfo::~HmsTimeInfo() { delete mp_lock; }

void HmsTimeInfo::Reset() {
    m_totalTime = m_entryTime = m_entryLength = ~UInt64{0};
    m_frameDuration = m_timeScale = ~UInt32{0};
}

void HmsTimeInfo::Set(UInt64 total, UInt64 entry, UInt64 entryLength, UInt32 frameDuration, UInt32 timeScale) {
    mp_lock->m_mutex.lock();
    m_totalTime = total;
    m_entryTime = entry;
    m_entryLength = entryLength;
    m_frameDuration = frameDuration;
    m_timeScale = timeScale;
    mp_lock->m_mutex.unlock();
}

void HmsTimeInfo::Add(UInt64 ticks, UInt32 frameDuration, UInt32 timeScale) {
    mp_lock->m_mutex.lock();
    m_totalTime += ticks;
    m_entryTime += ticks;
    m_entryLength += ticks;
    m_frameDuration = frameDuration;
    m_timeScale = timeScale;
    mp_lock->m_mutex.unlock();
}

void HmsTimeInfo::Get(UInt64 outTimes[2], UInt64* outEntryLength, FrameRate* outFrameRate) {
    mp_lock->m_mutex.lock();
    if (outTimes != nullptr) {
        outTimes[0] = m_totalTime;
        outTimes[1] = m_entryTime;
    }
    if (outEntryLength != nullptr) *outEntryLength = m_entryLength;
    if (outFrameRate != nullptr) *outFrameRate = FrameRate{m_frameDuration, m_timeScale};
    mp_lock->m_mutex.unlock();
}

void HmsTimeInfo::SetFrameRate(FrameRate* out, UInt32 videoSystem, bool integerRate) {
    if (out == nullptr) return;
    UInt32 d = GetFrameDuration(videoSystem, integerRate);
    *out = FrameRate{d == 0 ? 0xFFFFFFFFu : d, kTimeScale};
}

UInt32 HmsTimeInfo::GetFrameDuration(UInt32 videoSystem, bool integerRate) {
    if (videoSystem == 0) return integerRate ? 3000 : 3003;
    if (videoSystem == 1) return 3600;
    return 0;
}
