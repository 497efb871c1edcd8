// HmsTimeInfo: a lock-protected record of running movie times, one owned by each of the
// movie-recording and movie-playback HMS managers, which update it from the recorder's or
// player's thread while the console reads it. Times are ticks of the time scale (90,000 a
// second); every value is all ones until set.
#pragma once

#include "mpr/utils/mpr_types.h"

class MprUtil_Lock;

class HmsTimeInfo {
public:
    static constexpr UInt32 kTimeScale = 90000;
    struct FrameRate {
        UInt32 frameDuration;
        UInt32 timeScale;
    };

    HmsTimeInfo();
    ~HmsTimeInfo();
    HmsTimeInfo(const HmsTimeInfo&) = delete;
    HmsTimeInfo& operator=(const HmsTimeInfo&) = delete;

    void Reset();
    void Set(UInt64 total, UInt64 entry, UInt64 entryLength, UInt32 frameDuration, UInt32 timeScale);
    void Add(UInt64 ticks, UInt32 frameDuration, UInt32 timeScale);
    // outTimes: {total, entry}.
    void Get(UInt64 outTimes[2], UInt64* outEntryLength, FrameRate* outFrameRate);

    // Video system 0 (NTSC) 3,003 ticks a frame (3,000 with an integer rate), 1 (PAL) 3,600,
    // any other -1.
    static void SetFrameRate(FrameRate* out, UInt32 videoSystem, bool integerRate);
    // The same duration, 0 for any other system.
    static UInt32 GetFrameDuration(UInt32 videoSystem, bool integerRate);

private:
    UInt64 m_totalTime;
    UInt64 m_entryTime;
    UInt64 m_entryLength;
    UInt32 m_frameDuration;
    UInt32 m_timeScale;
    MprUtil_Lock* mp_lock;
};
