// The restore operations of one database: the load of a flash-type medium, the questions
// whether an interrupted operation left work (salvage, recovery, unwritten files), and the
// recovery that writes the set out, reads it back and starts a new journal sector.
//
// The journal replay that rebuilds a set from the flash journal is not here: the load reads
// the medium's files (the journal's base data are the files as last written), the restore
// state is STOP after it and no recording counts are kept. The recovery check compares the
// last stream file with its clip information as the replay's STOP state does.
#pragma once

#include "ifo/hdavc/hdavc_types.h"

class dfs_If;
class hdAvcIfo_Common;
class hdAvcIfo_DB;
class hdAvcIfo_DubDB;
class hdAvcIfo_DBTools;

class hdAvcIfo_Restore {
public:
    enum State : UInt32 { kInit = 0, kStop = 1 };

    hdAvcIfo_Restore(hdAvcIfo_Common* common, hdAvcIfo_DB* db, hdAvcIfo_DubDB* dubDb, hdAvcIfo_DBTools* tools);

    // The client handed to the file access and the medium's database loaded.
    UInt32 LoadFromFlash(dfs_If* fileSystem);
    // A medium read from its files (either load): STOP, no failed recovery pending;
    // a failed read: INIT.
    void SetReadFromFiles(bool read);
    // 0 for a rewritable medium, 1 for any other.
    void SetWriteOnceMedia(UInt8 flag) { m_writeOnceMedia = flag; }
    UInt8 GetWriteOnceMedia() const { return m_writeOnceMedia; }
    // Slot 0 bound again to the last real playlist when it holds another.
    UInt32 ReloadRealPlayList();
    bool HasJournalledRecording() const { return false; }
    bool IsDeleteMenuState() const { return false; }
    bool IsBuildReadyState() const { return false; }
    UInt32 IsNeedSalvage() const { return m_recoveryFailed; }
    // 1 when the last stream file and its clip information disagree in length; 0 while no
    // medium has been read (no journal is kept here, so nothing can be pending).
    UInt32 IsNeedRecovery();
    bool UnWrittenDataExist() const;
    // The lengths of the last recorded stream: on the medium and as its clip declares.
    UInt32 GetLastClpiLength(UInt64* fs, UInt64* ifo);
    UInt32 Recovery();
    // Where an interrupted disc build stopped: no build is journalled here, so none.
    UInt32 GetBuildInterruptPosition(UInt8* interrupted, DubbingPosition* position);
    UInt32 GetState() const { return m_restoreState; }

private:
    hdAvcIfo_Common* mp_common;
    hdAvcIfo_DB* mp_db;
    [[maybe_unused]] hdAvcIfo_DubDB* mp_dubDb;
    hdAvcIfo_DBTools* mp_tools;
    UInt32 m_restoreState;
    UInt8 m_recoveryFailed;
    UInt8 m_writeOnceMedia;
};
