// The media core's access to the backup store for two kinds of item: the normal backup
// data item (id 0) and the one-byte EEPROM switch items 0x0100D000-0x0100FF00 and
// 0x01010000-0x0101FF00. Every operation checks its arguments, calls the store and reports
// a failure as a "[NBL]" line and an event record (main id 198). "NBL" on the console
// exposes the operations.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class BackupLib {
public:
    static constexpr UInt32 kOk = 0;
    static constexpr UInt32 kIllegalParam = 1;
    static constexpr UInt32 kStoreError = 0xC9100001;  // read failed
    static constexpr UInt32 kWriteError = 0xC9100002;
    static constexpr UInt32 kCallbackError = 0xC9100003;
    static constexpr UInt32 kInitError = 0xC9100004;
    static constexpr UInt32 kFlushError = 0xC9100005;
    static constexpr UInt32 kLogMain = 198;

    // `length` is accepted and passed on; the store knows each item's size.
    static UInt32 GetEepData(UInt32 item, UInt32 length, void* buffer);
    static UInt32 SetEepData(UInt32 item, UInt32 length, const void* buffer);
    static UInt32 GetNormalBackupData(UInt32 item, UInt32 length, void* buffer);
    static UInt32 SetNormalBackupData(UInt32 item, UInt32 length, const void* buffer);
    static UInt32 Init();
    static UInt32 EntryCallbackFunction();
    static UInt32 Flush();
    static int32_t BackupCallback(int32_t error, uint32_t uniqueId);

    static bool IsEepId(UInt32 item);
};

// The "NBL" console and the three log channels of the wrapper.
class backupLib_Mcmd {
public:
    static void Initialize();
    static int BackupLib(long argc, char** argv);

    // The channels: Error (also shown when Debug is on), Debug, MCmd; "Ln" adds CR LF.
    static void ErrorPrint(const char* format, ...);
    static void ErrorPrintLn(const char* format, ...);
    static void DebugPrint(const char* format, ...);
    static void DebugPrintLn(const char* format, ...);
    static void MCmdPrint(const char* format, ...);
    static void MCmdPrintLn(const char* format, ...);
    // The console formatter of the backup service's consoles: %d unsigned, %i signed, %s
    // (128 characters at most), %x in 8 hexadecimal digits or in N after "%0N"; any other
    // character after '%' is printed itself.
    static void VPrint(const char* format, va_list args);

    static bool m_debugFlg;
    static bool m_errorFlg;
    static bool m_mCmdFlg;
    static MonFltTbl m_NBLFilter[4];
    static const MonCmdTbl a_cmdSubTabNBL[];
};
