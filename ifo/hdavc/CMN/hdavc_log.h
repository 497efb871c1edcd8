// The AVCHD database library's error and command log: the last 64 records in a ring,
// copies into the media core's event log, error banners, the stop-on-error latch, and the
// mapping of DFS results onto library codes.
#pragma once

#include "mpr/utils/mpr_types.h"

class hdAvcIfo_Log {
public:
    static constexpr UInt32 kRingRecords = 64;
    static constexpr UInt32 kRecordSize = 12;
    static constexpr UInt32 kFileCount = 77;
    static constexpr UInt8 kKindCommandStart = 0;
    static constexpr UInt8 kKindCommandEnd = 1;
    static constexpr UInt8 kKindEvent = 128;
    static constexpr UInt8 kKindRestoreEvent = 238;
    static constexpr UInt8 kKindError = 255;
    static constexpr UInt32 kMainId = 160;

    // Channels, console command and counters; called by hdAvcIfo_If::Init.
    static void Init();

    static void LogError(const char* file, UInt32 line, UInt32 code);
    static void LogCommandStart(UInt32 id, UInt16 v1, UInt16 v2, UInt16 v3);
    static void LogCommandStartBytes(UInt32 id, const UInt8 bytes[6]);
    static void LogCommandParam(UInt32 id, UInt16 v1, UInt16 v2, UInt16 v3);
    static void LogCommandParamBytes(UInt32 id, const UInt8 bytes[6]);
    static void LogCommandEnd(UInt32 command, UInt32 code);
    static void LogEvent(UInt32 id, UInt16 v1, UInt16 v2, UInt16 v3);
    static void LogEventBytes(UInt32 id, const UInt8 bytes[6]);
    static void LogRestoreEvent(UInt32 id, UInt16 v1, UInt16 v2, UInt16 v3);
    static void LogRestoreEventBytes(UInt32 id, const UInt8 bytes[6]);

    static UInt32 GetLogCount();
    static UInt32 GetErrorCount() { return m_logErrCnt; }
    // 1 with the n-th held record, oldest first; 0 when n is not below GetLogCount.
    static int GetLog(UInt32 n, UInt8 out[kRecordSize]);
    static void ClearCommandErrorStop() { mb_commandErrorStop = false; }
    static bool IsCommandErrorStopped() { return mb_commandErrorStop; }

    static bool IsReportableError(UInt32 code);
    static UInt32 ConvertDfsError(UInt32 dfsResult, UInt32 defaultCode);
    // Index of a source path in the file table, 0xff when it is not there.
    static UInt32 FileIndex(const char* file);

    static const char* const m_fileNames[kFileCount + 1];
    static UInt32 m_logCnt;
    static UInt32 m_logErrCnt;
    static UInt8 m_logBuf[kRingRecords][kRecordSize];
    static volatile bool mb_commandErrorStop;
};
