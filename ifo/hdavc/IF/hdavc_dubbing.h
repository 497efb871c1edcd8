// The dubbing and disc-building operations of one database, as far as a single medium
// needs them: the cancel flag its loops poll. Dubbing onto a second medium is not here.
#pragma once

#include "mpr/utils/mpr_types.h"

class hdAvcIfo_Common;
class hdAvcIfo_DB;
class hdAvcIfo_DubDB;
class hdAvcIfo_DBTools;

class hdAvcIfo_Dubbing {
public:
    hdAvcIfo_Dubbing(hdAvcIfo_Common* common, hdAvcIfo_DB* db, hdAvcIfo_DubDB* dubDb, hdAvcIfo_DBTools* tools)
        : mp_common(common), mp_db(db), mp_dubDb(dubDb), mp_tools(tools) {}
    // Bits: 0 contents of the other TV system, 1 nothing loaded, 2 a menu exists, 3 a
    // restructure is needed, 4 the medium is protected, 5 a BDAV structure exists.
    UInt32 GetBuildDisableInfo(UInt32* flags);
    void SetCancelFlag() { m_cancel = 1; }
    void ClrCancelFlag() { m_cancel = 0; }
    UInt8 GetCancelFlag() const { return m_cancel; }
    hdAvcIfo_DubDB* GetDubDB() const { return mp_dubDb; }

private:
    hdAvcIfo_Common* mp_common;
    hdAvcIfo_DB* mp_db;
    hdAvcIfo_DubDB* mp_dubDb;
    [[maybe_unused]] hdAvcIfo_DBTools* mp_tools;
    volatile UInt8 m_cancel = 0;
};
