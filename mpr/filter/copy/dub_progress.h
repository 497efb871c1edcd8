// The file-write progress of a content copy (dubbing): the written bytes against the total
// size of the files being copied, as a percentage handed to the copy's progress callback
// each time it grows. The movie writer in its dubbing use adds every unit it wrote; the
// database's dubbing sequence sets the estimate of the whole dubbing's time.
#pragma once

#include "mpr/utils/mpr_types.h"
#include "platform/sys/sys.h"

class DubProgress {
public:
    typedef void (*ProgressCallback)(UInt32 percent, void* user);

    // A new copy: nothing written yet, the total of the files and the receiver (may be null).
    static void Start(UInt64 totalBytes, ProgressCallback callback, void* user);
    // Adds written bytes; the percentage (at most 100) goes to the callback when it grew.
    static void UpdateProgressOfFileWritePart(UInt64 bytes);
    static UInt32 GetPercent();
    static UInt64 GetWrittenBytes();

    // The estimate of a dubbing: the bytes the file part will write, the write rate in bits
    // per second and the time of the rest in milliseconds. The total time is the other time
    // plus the bytes at the rate, or 0xffffffff when the rate gives no whole byte a second.
    static void SetTotalInfo(UInt64 totalFileSize, UInt32 bitRate, UInt32 otherTime);
    static UInt32 GetTotalTime();

    // The progress begins again: nothing written, none of the other time done, both parts at
    // 0 percent; the totals stay.
    static void ClearProgress();
    // Advances the part that is not file writing (the metadata part) by n of the other time;
    // its percentage never decreases and stays at 0 while the other time is 0.
    static void AddOtherTime(UInt32 n);
    static UInt32 GetOtherPercent();

private:
    static sys::Mutex s_lock;
    static UInt64 s_total;
    static UInt64 s_written;
    static UInt32 s_percent;
    static ProgressCallback s_callback;
    static void* s_user;
    static UInt64 m_totalFileSize;
    static UInt32 m_otherTime;
    static UInt32 m_totalTime;
    static UInt32 m_progressedOtherTime;
    static UInt32 m_otherPercent;
};
