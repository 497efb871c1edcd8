// The general operations of one database: the empty index kept while no medium is loaded,
// the format of a fresh structure, the load of a disc, the unload, the media name of the
// index, the rename of the AVCHD directory to its backup name with its time estimate, the
// structure queries and the cancel flag.
#pragma once

#include "mpr/utils/mpr_types.h"

class dfs_If;
class hdAvcIfo_Common;
class hdAvcIfo_DB;
class hdAvcIfo_DBTools;

class hdAvcIfo_General {
public:
    // Keeps the three objects (the front end owns them) and makes the empty index.
    hdAvcIfo_General(hdAvcIfo_Common* common, hdAvcIfo_DB* db, hdAvcIfo_DBTools* tools);
    ~hdAvcIfo_General();
    hdAvcIfo_General(const hdAvcIfo_General&) = delete;
    hdAvcIfo_General& operator=(const hdAvcIfo_General&) = delete;

    // The name bytes (at most 255, then a 0) and their character set from the index.
    UInt32 GetMediaName(UInt8* charSet, char* name);
    UInt32 SetMediaName(UInt8 charSet, const char* name);
    // The AVCHD directory renamed to the backup name, an old backup removed first; a
    // missing directory is no failure.
    UInt32 RenameDirectory(dfs_If* fileSystem);
    // The rename's duration from the entries of the backup tree it would delete.
    UInt32 GetRenameDirTime(dfs_If* fileSystem, UInt32* time);
    UInt32 Format(dfs_If* fileSystem);
    UInt32 LoadDisc(dfs_If* fileSystem);
    // Keep-files 0 writes the changed files first; the set is dropped in every case.
    UInt32 Unload(UInt32 keepFiles);
    UInt32 IsExistBDAVStructure(dfs_If* fileSystem);
    UInt32 IsExistDBStructure();
    void SetCancelFlag() { m_cancel = 1; }
    void ClrCancelFlag() { m_cancel = 0; }
    UInt32 GetCancelFlag() const { return m_cancel; }
    UInt32 IsFuncEnabled() const { return 1; }

private:
    hdAvcIfo_Common* mp_common;
    hdAvcIfo_DB* mp_db;
    hdAvcIfo_DBTools* mp_tools;
    volatile UInt32 m_cancel;
};
