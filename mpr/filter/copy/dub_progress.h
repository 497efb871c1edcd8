// The progress account of the dubbing in progress, in two parts kept as whole percentages:
// the metadata part (the database's own work, measured against its estimated time) and the
// file-write part (the bytes written against the total of the files being copied). Each
// time a part grows, the registered receiver gets both ({metadataPart, fileWritePart},
// event 1) through a filter-style callback. The file-copy writer and the movie writer in
// its dubbing use add what they wrote; the database's dubbing sequence sets the estimate of
// the whole dubbing's time and advances the metadata part.
#pragma once

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"
#include "platform/sys/sys.h"

class DubProgress {
public:
    // The filter callback: (user id, event id, parameter, size, synchronous, owner) -> accepted.
    typedef Int32 (*CallBackFunc)(unsigned long userId, unsigned long event, void* param, unsigned long size,
                                  bool sync, void* owner);
    typedef void (*ProgressCallback)(UInt32 percent, void* user);
    static constexpr UInt32 kEventProgress = 1;

    struct DubProgData {
        UInt32 metadataPart;
        UInt32 fileWritePart;
    };

    // Everything zero, no receiver; the print channels' group "DUBPROG" on the console.
    static void Init();
    // The receiver of the reports; a second one is refused with a line and the first kept.
    // 0 either way.
    static UInt32 SetCallBackFunc(void* userId, CallBackFunc callback, void* owner);
    static void ClearCallBackFunc();

    // A new file copy: nothing written yet, the total of the files and a receiver of the
    // file-write percentage alone (may be null).
    static void Start(UInt64 totalBytes, ProgressCallback callback, void* user);
    // Adds written bytes to the file-write part.
    static void AddFileWriteSize(UInt64 bytes);
    static void UpdateProgressOfFileWritePart(UInt64 bytes) { AddFileWriteSize(bytes); }
    // Every byte of the file part written.
    static void CompleteFileWrite();
    static UInt32 GetPercent();  // the file-write part
    static UInt64 GetWrittenBytes();

    // The estimate of a dubbing: the bytes the file part will write, the write rate in bits
    // per second and the time of the rest in milliseconds. The total time is the other time
    // plus the bytes at the rate, or 0xffffffff when the rate gives no whole byte a second.
    static void SetTotalInfo(UInt64 totalFileSize, UInt32 bitRate, UInt32 otherTime);
    static UInt32 GetTotalTime();

    // The progress begins again: nothing written, none of the other time done, both parts at
    // 0 percent; the totals stay.
    static void ClearProgress();
    // Advances the metadata part by n of the other time; it stays at 0 while the other time
    // is 0.
    static void AddOtherTime(UInt32 n);
    static void CompleteOtherTime();
    static UInt32 GetOtherPercent();  // the metadata part
    // Both parts on the MON channel.
    static void PrintStatus();

    static MonCtrl m_msgErr, m_msgWarn, m_msgMon;
    static MonFltTbl m_fltTable[4];

private:
    // A part's new percentage of done against total; true when it grew (a part never
    // decreases, and stays when the total is 0).
    static bool CalcProgress(UInt64 total, UInt64 done, UInt32* part);
    // Both parts to the receivers, outside the lock.
    static void NotifyProgress(bool fileGrew);

    static sys::Mutex s_lock;
    static ProgressCallback s_callback;
    static void* s_user;
    static void* m_userId;
    static CallBackFunc mp_callBackForDubbing;
    static void* mp_this;
    static DubProgData m_dubProgData;
    static UInt64 m_totalFileSize;
    static UInt32 m_otherTime;
    static UInt64 m_progressedFileSize;
    static UInt32 m_progressedOtherTime;
    static UInt32 m_totalTime;
};
