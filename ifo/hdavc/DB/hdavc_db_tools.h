// The database tools of one medium: the flush that regenerates the movie object from the
// table of playlists, rebuilds the index titles and writes every changed file of the set
// in the fixed order with retries, and the medium's directory structure.
#pragma once

#include "ifo/hdavc/DB/hdavc_db.h"

// A position on a playlist's time line: the play item, a 45 kHz time and the item's times.
struct PlayItemPosition {
    UInt32 item;
    UInt32 time;
    UInt32 inTime;
    UInt32 outTime;
};

struct ChapterRange {
    UInt32 startItem, startTime, endItem, endTime;
    UInt8 last;
};

class hdAvcIfo_DBTools {
public:
    explicit hdAvcIfo_DBTools(hdAvcIfo_DB* db) : mp_db(db) {}

    UInt32 FlushDB();
    UInt32 WriteAllWithRetry();
    UInt32 WriteAll();
    UInt32 RebuildMovieObject();
    // 90 kHz ticks of a frame of the frame-rate code.
    static UInt32 GetFrameDuration(UInt32 code, UInt32* ticks);
    // The play items left when [begin, end] is cut out of `count`, splitting items at both ends.
    static UInt32 CountItemsAfterCut(const PlayItemPosition& begin, const PlayItemPosition& end, UInt32* count);
    // Chapter a (from 0) of playlist slot 0: from its entry mark to the next, or to the end.
    UInt32 GetChapterRange(UInt32 a, ChapterRange* range);
    // Playlist slot n as a title: kind 0 a type-1 title, 1 or 2 a type-2 title.
    UInt32 RegisterTitle(UInt32 n, UInt32 kind, const IndexVideoAttr* attr, UInt32* title);
    // Makes BDMV with PLAYLIST, CLIPINF and STREAM when BDMV is missing.
    UInt32 CreateBdmvDirs();

    // The number of write attempts of the last retried write.
    UInt32 GetLastAttempts() const { return m_attempts; }

private:
    hdAvcIfo_DB* mp_db;
    UInt32 m_attempts = 0;
};
