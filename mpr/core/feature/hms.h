// Hms: one time-code value under its own lock, in ticks of 90 kHz: the total time, the
// time in the entry, the entry's length and the frame rate {frame duration, time scale}.
// Every word reads all ones until a value is set. Header-only: the side-information
// managers keep one each without a library of the feature core.
#pragma once

#include <mutex>

#include "mpr/utils/mpr_types.h"
#include "platform/sys/sys.h"

class Hms {
public:
    struct Value {
        UInt64 total;
        UInt64 entry;
        UInt64 entryLength;
        UInt32 frameDuration;
        UInt32 timeScale;
        bool operator==(const Value&) const = default;
    };

    Hms() { Init(); }
    Hms(const Hms&) = delete;
    Hms& operator=(const Hms&) = delete;

    void Init() {
        std::lock_guard<sys::Mutex> hold(m_lock);
        m_value = Value{~UInt64{0}, ~UInt64{0}, ~UInt64{0}, ~UInt32{0}, ~UInt32{0}};
    }
    void Set(UInt64 total, UInt64 entry, UInt64 entryLength, UInt32 frameDuration, UInt32 timeScale) {
        std::lock_guard<sys::Mutex> hold(m_lock);
        m_value = Value{total, entry, entryLength, frameDuration, timeScale};
    }
    Value Get() {
        std::lock_guard<sys::Mutex> hold(m_lock);
        return m_value;
    }
    void Add(UInt32 delta, UInt32 frameDuration, UInt32 timeScale) {
        std::lock_guard<sys::Mutex> hold(m_lock);
        m_value.total += delta;
        m_value.entry += delta;
        m_value.entryLength += delta;
        m_value.frameDuration = frameDuration;
        m_value.timeScale = timeScale;
    }
    // {frame duration, 90000} of a TV system: 0 NTSC (3000 for exact 30 frames), 1 PAL;
    // all ones for another.
    static void GetFrameRate(UInt32 tvSystem, bool exact30, UInt32* frameDuration, UInt32* timeScale) {
        UInt32 d = GetFrameDuration(tvSystem, exact30);
        *frameDuration = d == 0 ? ~UInt32{0} : d;
        *timeScale = 90000;
    }
    static UInt32 GetFrameDuration(UInt32 tvSystem, bool exact30) {
        return tvSystem == 0 ? (exact30 ? 3000 : 3003) : tvSystem == 1 ? 3600 : 0;
    }

private:
    sys::Mutex m_lock;
    Value m_value{};
};
