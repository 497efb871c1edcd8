// The debug/dying-message store: counters and named values in the work area "DMsg",
// which survives a restart of the application processor's software, so that after a crash
// the next boot still shows what the last five boots recorded. Entries 0-6 of the current
// boot are changed from any thread (each change one atomic update of its word); entry 0
// holds the running DFS function (-1 when none).
//
// Area (420 bytes, little-endian): 0 the version text of the software that wrote it
// (80 bytes, NUL-ended), then five boot records of 68 bytes from offset 80, the current
// boot first. Boot record: 0 time-zone offset (16-bit, minutes), 2 year (16-bit), 4 month,
// 5 day, 6 hour, 7 minute, 8 second, 9-11 zero, then seven entries {value, name number}
// from offset 12. A name number indexes the store's table of names (0 none): addresses of
// texts would not survive a restart on this host, numbers do.
#pragma once

#include "mpr/utils/mpr_types.h"

class dmsg {
public:
    static constexpr UInt32 kAreaSize = 420;
    static constexpr UInt32 kVersionSize = 80;
    static constexpr UInt32 kBootRecordSize = 68;
    static constexpr UInt32 kBootRecordNum = 5;
    static constexpr UInt32 kEntryNum = 7;
    static constexpr UInt32 kEntryOffset = 12;  // in a boot record

    // Media-core start: attaches the area (one of at least 420 bytes), moves the boot
    // records on (same version) or clears them (another version), and stamps this boot.
    static void Init();
    static void Detach();
    static bool IsAttached() { return m_pmessage != nullptr; }

    // Stores the value and, when given, the name of entry n of this boot; returns the
    // area offset of the value's record (88 + 8 n), also without the area.
    static UInt32 SetMessage(UInt32 n, UInt32 value, const char* name = nullptr);
    static UInt32 GetValue(UInt32 n);
    // The name text; "unknown" without the area or a name.
    static const char* GetName(UInt32 n);
    static void Increment(UInt32 n);
    static void Decrement(UInt32 n);
    static void Add(UInt32 n, UInt32 value);
    static void Subtract(UInt32 n, UInt32 value);
    // The whole area on the console; with names as text, or their numbers.
    static void Print(bool names);

    // The names of the value and counter users, as callers have long used them.
    static UInt32 GetMessageValue(UInt32 n) { return GetValue(n); }
    static const char* GetMessageText(UInt32 n) { return GetName(n); }
    static void IncrementMessageValue(UInt32 n) { Increment(n); }

    // A boot record's entry as stored (boot 0 current, 4 oldest); false past the ends.
    static bool GetBootEntry(UInt32 boot, UInt32 n, UInt32* value, UInt32* nameNumber);

    static UInt8* m_pmessage;
};

// When set, a clearing of the area caused by a version change is announced.
extern UInt8 dmsgDebugFlag;
