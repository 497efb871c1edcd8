/*
 * Counts the drive accesses, movie playbacks and movie recordings in progress. The public start
 * and stop calls pass their own counter to the shared Start and Stop, which change it under one
 * mutex. A failure set with ScriptFailure is answered first and leaves the counter as it was.
 */
#include "mpr/core/feature/drive_monitor.h"

#include "mpr/utils/mon_lib.h"

DriveMonitor::DriveMonitor()
    : m_countOfAccess(0), m_countOfMoviePlay(0), m_countOfMovieRec(0), m_failCode(), m_failTimes() {}

DriveMonitor::~DriveMonitor() = default;

UInt32 DriveMonitor::Start(Op op, UInt32* count) {
    m_mutex.lock();
    UInt32 rc = 0;
    // Each scripted failure uses up one of its times: with times at 2, the next two calls of that
    // operation fail and the third goes on to the limit check.
    if (m_failTimes[op] != 0) {
        --m_failTimes[op];
        rc = m_failCode[op];
    } else if (*count >= kMaxCount) {
        rc = E_COUNT_MAX;
    } else {
        ++*count;
    }
    m_mutex.unlock();
    return rc;
}

UInt32 DriveMonitor::Stop(Op op, UInt32* count, const char* sequenceText) {
    m_mutex.lock();
    UInt32 rc = 0;
    if (m_failTimes[op] != 0) {
        --m_failTimes[op];
        rc = m_failCode[op];
    } else if (*count == 0) {
        rc = E_SEQUENCE;
    } else {
        --*count;
    }
    m_mutex.unlock();
    // Printed after the unlock, so console output does not hold up other callers.
    if (rc == E_SEQUENCE) {
        MonLib::PutStr(sequenceText);
        MonLib::PutCrLf();
    }
    return rc;
}

UInt32 DriveMonitor::StartAccess() { return Start(OP_START_ACCESS, &m_countOfAccess); }
UInt32 DriveMonitor::StopAccess() {
    return Stop(OP_STOP_ACCESS, &m_countOfAccess, "StopAccess : Sequence error. countOfAccess is 0.");
}
UInt32 DriveMonitor::StartMoviePlay() { return Start(OP_START_MOVIE_PLAY, &m_countOfMoviePlay); }
UInt32 DriveMonitor::StopMoviePlay() {
    return Stop(OP_STOP_MOVIE_PLAY, &m_countOfMoviePlay, "StopMoviePlay : Sequence error. countOfMoviePlay is 0.");
}
UInt32 DriveMonitor::StartMovieRec() { return Start(OP_START_MOVIE_REC, &m_countOfMovieRec); }
UInt32 DriveMonitor::StopMovieRec() {
    return Stop(OP_STOP_MOVIE_REC, &m_countOfMovieRec, "StopMovieRec : Sequence error. countOfMovieRec is 0.");
}

UInt32 DriveMonitor::GetAccessCount() const {
    m_mutex.lock();
    UInt32 n = m_countOfAccess;
    m_mutex.unlock();
    return n;
}

UInt32 DriveMonitor::GetMoviePlayCount() const {
    m_mutex.lock();
    UInt32 n = m_countOfMoviePlay;
    m_mutex.unlock();
    return n;
}

UInt32 DriveMonitor::GetMovieRecCount() const {
    m_mutex.lock();
    UInt32 n = m_countOfMovieRec;
    m_mutex.unlock();
    return n;
}

void DriveMonitor::ScriptFailure(Op op, UInt32 code, UInt32 times) {
    // The operation indexes both arrays, so one out of range is dropped. Passing times as 0
    // cancels a script.
    if (op >= OP_NUM) return;
    m_mutex.lock();
    m_failCode[op] = code;
    m_failTimes[op] = times;
    m_mutex.unlock();
}
