// The database tools of one medium: the flush that regenerates the movie object from the
// table of playlists, rebuilds the index titles and writes every changed file of the set
// in the fixed order with retries, and the medium's directory structure.
#pragma once

#include "ifo/hdavc/DB/hdavc_db.h"

class hdAvcIfo_DBTools {
public:
    explicit hdAvcIfo_DBTools(hdAvcIfo_DB* db) : mp_db(db) {}

    UInt32 FlushDB();
    UInt32 WriteAllWithRetry();
    UInt32 WriteAll();
    UInt32 RebuildMovieObject();
    // Makes BDMV with PLAYLIST, CLIPINF and STREAM when BDMV is missing.
    UInt32 CreateBdmvDirs();

    // The number of write attempts of the last retried write.
    UInt32 GetLastAttempts() const { return m_attempts; }

private:
    hdAvcIfo_DB* mp_db;
    UInt32 m_attempts = 0;
};
