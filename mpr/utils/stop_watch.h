// Elapsed-time measurement with text output, used by the command front ends to time
// operations and report throughput.
#pragma once

#include "mpr/utils/mpr_types.h"

// Stamps from the time of day; a failed stamp stores -1.
struct MprUtil_StopWatchRecord {
    Int32 startSec;
    Int32 startUsec;
    Int32 stopSec;
    Int32 stopUsec;
};

class StopWatch {
public:
    // One of each per process, overwritten by every call of the text functions.
    static char timeString[50];
    static char speedString[50];
};

// Clears the record and StopWatch::timeString, stamps start and stop; returns the time
// of day's result (start seconds -1 on failure).
int MprUtil_StopWatchStart(MprUtil_StopWatchRecord* record);
void MprUtil_StopWatchStop(MprUtil_StopWatchRecord* record);
// unit 0 seconds, 1 milliseconds (both rounded), other microseconds; 0xFFFFFFFF for an
// invalid record.
UInt32 MprUtil_StopWatchElapsed(const MprUtil_StopWatchRecord* record, UInt32 unit);
// Bits per second (unit 0), kilobits (1) or megabits (2), rounded; 0xFFFFFFFF when the
// elapsed milliseconds are 0 or invalid.
UInt64 MprUtil_StopWatchSpeed(UInt64 bytes, const MprUtil_StopWatchRecord* record, UInt32 unit);
// "<label> <s>.<mmm>sec" into StopWatch::timeString (label "time :" when null).
const char* MprUtil_StopWatchTimeText(const char* label, const MprUtil_StopWatchRecord* record);
// "<label> <Mbit>.<kbit>Mbps" into StopWatch::speedString (label "speed :" when null).
const char* MprUtil_StopWatchSpeedText(const char* label, UInt64 bytes, const MprUtil_StopWatchRecord* record);
