// The codec monitor's trace entry points: every codec interface records its commands,
// callbacks and errors here, into the binary event log under main id 0x50 plus its
// interface id. The switches the monitor keeps for the driver live here too.
#pragma once

#include "mpr/utils/mpr_types.h"

class CodecMonLib {
public:
    // Interface ids (the log main id is 0x50 plus the id).
    enum Interface : UInt32 { kMovieDecoder = 0, kStillDecoder = 1, kMovieEncoder = 2, kStillEncoder = 3, kDriver = 4 };
    // A warning (its code).
    static void LogWarning(UInt32 interfaceId, UInt32 code, UInt32 data);
    // An object made or ended.
    static void LogEvent(UInt32 interfaceId, UInt32 eventId, UInt32 data);
    static constexpr UInt32 kMainBase = 0x50;

    // A command sent (its log id), a callback handed up (its log id), an error (its code);
    // `data` is the value recorded beside it.
    static void LogCommand(UInt32 interfaceId, UInt32 logId, UInt32 data);
    static void LogCallback(UInt32 interfaceId, UInt32 logId, UInt32 data);
    static void LogError(UInt32 interfaceId, UInt32 code, UInt32 data);

    // The driver's monitor switch: 1 on, 0 off, anything else leaves the device as it is.
    static UInt32 GetDrvDebugSwitch() { return s_drvDebugSwitch; }
    static void SetDrvDebugSwitch(UInt32 value) { s_drvDebugSwitch = value; }

private:
    static UInt32 s_drvDebugSwitch;
};
