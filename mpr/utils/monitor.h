// The media core's debug console "MON>": a line-oriented command interpreter whose text
// travels through two byte rings in the shared work area "Monitor", read and written by
// the companion processor's side (or goes to standard output in FAST mode). Each command
// runs on a thread of its own. The console only reads and changes state for diagnosis.
//
// Ring area (20,480 bytes): word 0 input read index, word 1 input write index, word 2
// output read index, word 3 output write index, bytes 16-1,039 input data, bytes
// 1,040-20,479 output data. A ring is empty when its indexes are equal and full when the
// write index is one behind the read index, so it holds its size - 1 bytes.
#pragma once

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

// The media core's home directory text (console command GETHOME), 255 characters at most;
// GetEnvValue (mpr/dfs/dfs_param.h) reads and sets it.
extern char HOME_DIR_STR[256];

class Monitor {
public:
    static constexpr UInt32 kAreaSize = 20480;
    static constexpr UInt32 kInputOffset = 16;
    static constexpr UInt32 kInputSize = 1024;
    static constexpr UInt32 kOutputOffset = 1040;
    static constexpr UInt32 kOutputSize = 19440;
    static constexpr UInt32 kLineSize = 512;  // at most 511 characters stay in a line
    static constexpr int kMaxWords = 64;

    enum IoMode : int { kSlow = 0, kFast = 1 };

    // Media-core start-up: places the rings in the work area "Monitor" (indexes 0),
    // clears the filter groups, the prefix and the line, SLOW mode, throttle off, registers
    // "DRW", sets the prompt, prints the banner and takes the echo setting from the backup
    // store.
    static void Init();
    // The console loop; runs until RequestStop (on the camera it never returns). Run it on a
    // thread of its own.
    static void Run();
    // A host program that ends the media core ends the loop at its next pass (it sleeps at
    // most 300 ms between passes); AllowRun before the loop starts again.
    static void RequestStop();
    static void AllowRun();
    // After the loop's end: the console gives up its rings (their memory goes with the
    // machine) and writes to the standard output, as before Init.
    static void Release();

    // One character out (SLOW: the output ring; FAST, or before Init: standard output).
    static void PutOutChar(int c);
    // A line into the output ring in one hold of its lock (a text longer than a line goes
    // character by character, so that the throttle can wait inside it).
    static void PutOutText(const char* text);
    // Whether [address, address + length) lies in memory the media core has mapped: the
    // work and stream areas and the MMAP command's window.
    static bool IsAccessible(UInt64 address, UInt64 length);
    // The standard commands' table (22 rows and an end row).
    static const MonCmdTbl a_stdCmdTable[];
};

// Registered print-filter groups: {group name, flag table}.
struct MonFltGrp {
    const char* name;
    MonFltTbl* table;
};

class MonFlt {
public:
    static MonFltGrp a_FlgGrp[MonLib::kMaxFilterGroup + 1];
};
