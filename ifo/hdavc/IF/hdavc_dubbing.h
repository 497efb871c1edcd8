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
    void SetCancelFlag() { m_cancel = 1; }
    void ClrCancelFlag() { m_cancel = 0; }
    UInt8 GetCancelFlag() const { return m_cancel; }
    hdAvcIfo_DubDB* GetDubDB() const { return mp_dubDb; }

private:
    [[maybe_unused]] hdAvcIfo_Common* mp_common;
    [[maybe_unused]] hdAvcIfo_DB* mp_db;
    hdAvcIfo_DubDB* mp_dubDb;
    [[maybe_unused]] hdAvcIfo_DBTools* mp_tools;
    volatile UInt8 m_cancel = 0;
};
