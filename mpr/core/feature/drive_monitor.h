// The least of a drive monitor that the movie writer family needs: counts of the drive's
// accesses, movie plays and movie recordings under the monitor's lock. The drive-state
// hook and the drive list come with the feature core; here a failure can be scripted for
// the next calls of one operation, as a medium that refuses would give.
#pragma once

#include "mpr/utils/mpr_types.h"
#include "platform/sys/sys.h"

class DriveMonitor {
public:
    static constexpr UInt32 E_SEQUENCE = 0xD000002;  // a stop with the count at 0
    static constexpr UInt32 E_COUNT_MAX = 0xD000003;  // a start with the count at its maximum
    static constexpr UInt32 kMaxCount = 0xFFFF;

    enum Op : UInt32 {
        OP_START_ACCESS, OP_STOP_ACCESS, OP_START_MOVIE_PLAY, OP_STOP_MOVIE_PLAY,
        OP_START_MOVIE_REC, OP_STOP_MOVIE_REC, OP_NUM
    };

    DriveMonitor();
    virtual ~DriveMonitor();
    DriveMonitor(const DriveMonitor&) = delete;
    DriveMonitor& operator=(const DriveMonitor&) = delete;

    UInt32 StartAccess();
    UInt32 StopAccess();
    UInt32 StartMoviePlay();
    UInt32 StopMoviePlay();
    UInt32 StartMovieRec();
    UInt32 StopMovieRec();

    UInt32 GetAccessCount() const;
    UInt32 GetMoviePlayCount() const;
    UInt32 GetMovieRecCount() const;

    // The next `times` calls of op fail with code and change no count (the failing hook's
    // result); times 0 ends the script.
    void ScriptFailure(Op op, UInt32 code, UInt32 times);

private:
    UInt32 Start(Op op, UInt32* count);
    UInt32 Stop(Op op, UInt32* count, const char* sequenceText);

    mutable sys::Mutex m_mutex;
    UInt32 m_countOfAccess;
    UInt32 m_countOfMoviePlay;
    UInt32 m_countOfMovieRec;
    UInt32 m_failCode[OP_NUM];
    UInt32 m_failTimes[OP_NUM];
};
