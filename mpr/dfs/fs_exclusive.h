// FsExclusive: keeps the movie stream and ordinary file access on one medium from
// interleaving. Each registered DFS client (one per medium, at most 4) has four status
// bits; a file operation (WRITE_FILE) waits while movie writing, the index flush or the
// buffer-over state is on for the same client, and movie writing and the index flush wait
// while a file operation is on. WRITE_MOVIE, FLUSH_IFO and BUFF_OVER are flags (a second
// lock leaves the bit set, one unlock clears it); WRITE_FILE counts its holders, so two
// file operations never wait for each other and a movie writer waits for both.
#pragma once

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class dfs_If;

class FsExclusive {
public:
    enum Kind : UInt32 { WRITE_MOVIE = 1, FLUSH_IFO = 2, BUFF_OVER = 4, WRITE_FILE = 8 };
    static constexpr UInt32 E_NOT_READY = 0xC7000001;   // no table yet, table full, not registered (clear)
    static constexpr UInt32 E_INVALID = 0xC7000002;     // unknown client or kind, already registered
    static constexpr int kEntries = 4;

    // The table as a power-on finds it (not made, no client, no bit set): the media core's
    // start, so that a host process's next machine finds none of the clients the machine
    // before left registered.
    static void Init();
    static UInt32 SetDfsInstance(dfs_If* client);
    static UInt32 ClearDfsInstance(dfs_If* client);
    // Waits without limit as the kind requires, then sets its bit.
    static UInt32 WriteLock(dfs_If* client, UInt32 kind);
    // Clears the bits it names (before the kind is checked) and wakes the waiters that may
    // now proceed.
    static UInt32 WriteUnLock(dfs_If* client, UInt32 kind);
    // The status bits of a registered client, 0 otherwise (for status dumps and tests).
    static UInt32 GetStatus(dfs_If* client);
    // The status display of "FSEXC DISP".
    static void Display();
};

// "FSEXC" on the monitor and the lock's three print channels.
class FsExclusiveMcmd {
public:
    // Registers the command and the "FSEXC" filter group (media-core start-up).
    static void Register();
    static int MonFsExclusive(long argc, char** argv);

    static MonCtrl m_err, m_msg, m_dbg;
    static MonFltTbl m_fltTbl[];
    static const MonCmdTbl m_cmdSubTbl[];
};
