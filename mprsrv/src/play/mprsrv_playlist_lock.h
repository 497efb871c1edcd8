// The play-list cache's own lock: the server task's chart commands and the screens' queries
// both rebuild the cache, so every operation on it holds this lock for its whole run. A task
// that holds it may take it again (the operations call one another).
#pragma once

#include <cstdint>

#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_mprctrl.h"
#include "mprsrv/src/play/mprsrv_playlist.h"

class MprsrvPlayListLock {
public:
    MprsrvPlayListLock();
    ~MprsrvPlayListLock();
    MprsrvPlayListLock(const MprsrvPlayListLock&) = delete;
    MprsrvPlayListLock& operator=(const MprsrvPlayListLock&) = delete;
};

// What the play lists' operations share: their error records, the AV index and the manager.
namespace mprsrv_pl {

constexpr const char* kPlayFile = "src/play/mprsrv_play.c";

inline const MprsrvPlayListAvi& avi() { return mprsrv_PlayListAvi(); }
inline uint32_t mmgr() { return g_mprsrvMprCtrlParam.mmgrId; }
// A failure of this file: its error record, and the code.
inline int32_t fail(const char* function, int32_t code, uint32_t line) {
    mprsrv_ErrRecord(kPlayFile, function, static_cast<uint32_t>(code), line);
    return code;
}
// An index failure: its record and the converted result.
inline int32_t avi_fail(const char* function, uint32_t result, uint32_t line) {
    mprsrv_ErrRecord(kPlayFile, function, result, line);
    return mprsrv_ConvAviResult(result);
}
// The number of entries a list query wrote: the core's count, never above what was asked.
inline uint32_t written(uint32_t returned, uint32_t asked) { return returned < asked ? returned : asked; }

}  // namespace mprsrv_pl
