// HmsMgr: the movie side's time-code display values, all static: two access positions in
// frames converted into hours, minutes, seconds and frames, the progress in the chapter,
// the frame display mode, and the dead-message time stamp that the flash sector store sets
// on a failure (09:10:<code>). Written without a lock by the movie threads and the store;
// header-only so that the store needs no library of the feature core.
#pragma once

#include <cstring>

#include "mpr/utils/mpr_types.h"

class HmsMgr {
public:
    struct AccessPosition {
        Int32 position;  // frames
        Int32 start;
        Int32 length;
        UInt8 is25fps;
        UInt8 direction;  // 1 counts up, 0 counts down
    };
    struct Hms {
        UInt8 reserved;
        UInt8 hourOverflow;
        UInt8 frames;
        UInt8 seconds;
        UInt8 minutes;
        UInt8 hours;
    };
    struct ChapterTime {
        UInt16 length;   // seconds
        UInt16 elapsed;  // seconds
        UInt16 percent;
    };
    // The dead message and how often it was asked for since the start.
    struct DeadMessage {
        bool flag;
        UInt8 hour, minute, second;
        UInt32 count;
    };

    static inline AccessPosition accessPosition[2] = {};
    static inline Hms totalHMS[2] = {};
    static inline ChapterTime chapter_time = {};
    static inline UInt8 m_frameDisplayMode = 0;

    static void Init() {
        std::memset(totalHMS, 0, sizeof(totalHMS));
        std::memset(&chapter_time, 0, sizeof(chapter_time));
        std::memset(accessPosition, 0, sizeof(accessPosition));
        m_frameDisplayMode = 0;
        DeadMessage& m = State();
        m.flag = false;
        m.hour = m.minute = m.second = 0;
        accessPosition[0].direction = 1;
        accessPosition[1].direction = 1;
    }

    static void SetDirection(UInt32 index, UInt8 flag) {
        if (index < 2) accessPosition[index].direction = flag;
    }
    static void SetStart(UInt32 index, Int32 frames) {
        if (index < 2) accessPosition[index].start = frames;
    }
    static void SetLength(UInt32 index, Int32 frames) {
        if (index < 2) accessPosition[index].length = frames;
    }
    static void SetFrameDisplayMode(UInt8 mode) { m_frameDisplayMode = mode; }

    static void SetPosition(UInt32 index, Int32 frames, UInt8 is25fps, UInt8 direction) {
        if (index >= 2) return;
        accessPosition[index].position = frames;
        accessPosition[index].is25fps = is25fps;
        accessPosition[index].direction = direction;
        Update(index, 0);
    }

    static void Update(UInt32 index, Int32 frames) {
        if (index >= 2) return;
        AccessPosition& a = accessPosition[index];
        Int64 p = static_cast<Int64>(a.position) + (a.direction == 1 ? frames : -static_cast<Int64>(frames));
        if (p < 0) p = 0;
        if (p > 0x7FFFFFFF) p = 0x7FFFFFFF;
        a.position = static_cast<Int32>(p);
        UInt32 fps = a.is25fps ? 25 : 30;
        Convert(static_cast<UInt32>(a.position), fps, &totalHMS[index]);
        if (a.length != 0) {
            Int64 done = static_cast<Int64>(a.position) - a.start;
            chapter_time.length = static_cast<UInt16>(a.length / static_cast<Int32>(fps));
            chapter_time.elapsed = static_cast<UInt16>(done / fps);
            UInt16 percent = static_cast<UInt16>(done * 100 / a.length);
            chapter_time.percent = percent > 100 ? 100 : percent;
        } else {
            chapter_time = ChapterTime{};
        }
    }

    static void SetToEnd() {
        AccessPosition& a = accessPosition[0];
        // Start and length come from the player as they are; their sum stays within a position.
        Int64 end = static_cast<Int64>(a.start) + a.length;
        if (end > 0x7FFFFFFF) end = 0x7FFFFFFF;
        if (end < -0x7FFFFFFF - 1) end = -0x7FFFFFFF - 1;
        a.position = static_cast<Int32>(end);
        chapter_time.elapsed = chapter_time.length;
        chapter_time.percent = 100;
        Convert(static_cast<UInt32>(a.position < 0 ? 0 : a.position), a.is25fps ? 25 : 30, &totalHMS[0]);
    }

    // n frames at fps frames a second.
    static void Convert(UInt32 n, UInt32 fps, Hms* out) {
        *out = Hms{};
        out->frames = static_cast<UInt8>(n % fps);
        UInt32 seconds = n / fps;
        if (m_frameDisplayMode == 1) {
            // Minutes, seconds and frames: each a field up.
            out->seconds = out->frames;
            out->minutes = static_cast<UInt8>(seconds % 60);
            out->hours = static_cast<UInt8>((seconds / 60) % 60);
            return;
        }
        out->seconds = static_cast<UInt8>(seconds % 60);
        out->minutes = static_cast<UInt8>((seconds / 60) % 60);
        UInt32 hours = seconds / 3600;
        out->hours = static_cast<UInt8>(hours);
        out->hourOverflow = hours >= 256 ? 1 : 0;
    }

    static void SetDeadMessage(UInt8 hour, UInt8 minute, UInt8 second) {
        DeadMessage& m = State();
        m.hour = hour;
        m.minute = minute;
        m.second = second;
        m.flag = true;
    }
    // The flash store's failure stamp 09:10:<code>.
    static int SetFlashDeadMessage(UInt32 code) {
        SetDeadMessage(9, 10, static_cast<UInt8>(code & 0xFF));
        ++State().count;
        return 1;
    }
    // The two further fixed stamps.
    static void SetDeadMessageStamp1() { SetDeadMessage(7, 57, 13); }
    static void SetDeadMessageStamp2() { SetDeadMessage(4, 44, 44); }

    static DeadMessage& State() {
        static DeadMessage s_message{};
        return s_message;
    }
};
