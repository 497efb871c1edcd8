// "DRW": moves file contents between the memory card and a physical memory window, so
// the companion processor can read a card file into shared memory or write a memory
// block out to a card file. The codec driver turns the companion's requests into DRW
// lines in the console's input (MonDebugRW, mpr/utils/mon_debug_rw.h); each command
// answers through the codec driver. The file-system access library registers the command
// at its start (dfs_If::InitPackage). One transfer is open at a time.
#pragma once

#include "mpr/utils/mpr_types.h"

class dfs_If;

// The file operations, named after the channel that asks for them.
class IPCM {
public:
    static UInt32 Open(UInt32 physical, UInt32 size, UInt32 number, UInt32 mode);
    static UInt32 Read(UInt32 offset, UInt32 size);
    static UInt32 Write(UInt32 offset, UInt32 size);
    static UInt32 Close();
};

class dfs_Drw {
public:
    enum Result : UInt32 {
        kOk = 0,
        kOpenState = 0xEEEEEE01,  // already opened (OPEN), not opened (the others)
        kIllegalParameter = 0xEEEEEE02,
        kMemDriver = 0xEEEEEE03,
        kMapFailed = 0xEEEEEE04,
        kNoDfs = 0xEEEEEE05,
        kCreateFailed = 0xEEEEEE06,
        kOpenFailed = 0xEEEEEE07,
        kReadFailed = 0xEEEEEE08,
        kWriteFailed = 0xEEEEEE09,
        kCloseFailed = 0xEEEEEE0A,
    };

    // The package's start: closed state, "DRW" registered.
    static void Init();
    static int ExecCmdDRW(long argc, char** argv);

private:
    friend class IPCM;
    static bool mb_opened;
    static int m_fd;
    static UInt8* mp_buffer;
    static UInt32 mp_bufSize;
    static dfs_If* mp_dfs;
    static UInt32 m_dfsHandle;
};
