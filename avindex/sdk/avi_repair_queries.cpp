// The repairer's twins of the editor's questions that a repair still answers: the cached
// category counts, the index header value and the last movie file, read through the same
// wrappers as the editor's, in any state of the repair.
#include "avindex/acsr/avi_acsr.h"
#include "avindex/sdk/avi_repairer.h"

namespace {

enum : uint32_t {
    kQueryFnInfo = 63,
    kQueryFnLastMovie = 97,
    kQueryFnHeaderValue = 98,
};

uint32_t query_fail(CS_AviLog* log, uint32_t code, uint32_t function, uint32_t line) {
    return avi_lib_LogError(log, kAviRepairModule, code, function, line);
}

// The frame: a missing repairer refused, the call recorded, the gate asked (it admits these
// in every state).
uint32_t query_enter(avi_AVIndexRepairer* repairer, uint32_t function) {
    if (repairer == nullptr) return query_fail(nullptr, AVI_ERR_NULL_HANDLE, function, __LINE__);
    if (repairer->log != nullptr) repairer->log->LogFuncCall(kAviRepairModule, function);
    const uint32_t r = avi_repair_CheckState(repairer, function);
    return r != 0 ? query_fail(repairer->log, r, function, __LINE__) : 0;
}

}  // namespace

// AVCHD, M2PS, DCF, MP4-MPEG4, MP4-AVC and LMODE: their contents, then their date folders;
// the play-list contents and play lists of AVCHD and M2PS.
uint32_t avi_repair_GetQueryInfo(avi_AVIndexRepairer* repairer, avi_QueryInfo* record) {
    uint32_t r = query_enter(repairer, kQueryFnInfo);
    if (r != 0) return r;
    if (record == nullptr) return query_fail(repairer->log, AVI_ERR_RANGE, kQueryFnInfo, __LINE__);
    *record = avi_QueryInfo{};
    avi_EntryCache* cache = repairer->entryCache;
    static constexpr uint32_t kOrder[6] = {2, 1, 0, 4, 5, 3};
    for (uint32_t i = 0; i < 6; ++i) {
        record->words[i] = avi_cache_GetContentNum(cache, kOrder[i]);
        record->words[6 + i] = avi_cache_GetDateNum(cache, kOrder[i]);
    }
    record->words[12] = avi_cache_GetPlaylistContentNum(cache, 2);
    record->words[13] = avi_cache_GetPlaylistContentNum(cache, 1);
    record->words[14] = avi_cache_GetPlaylistNum(cache, 2);
    record->words[15] = avi_cache_GetPlaylistNum(cache, 1);
    // words 16 and 17: the cache's two whole-index words, which its getters do not give yet
    return 0;
}

uint32_t avi_repair_GetIndexHeaderValue(avi_AVIndexRepairer* repairer, uint32_t* value, uint32_t* secondValue) {
    if (value != nullptr) *value = 0;
    if (secondValue != nullptr) *secondValue = 0;
    uint32_t r = query_enter(repairer, kQueryFnHeaderValue);
    if (r != 0) return r;
    if (value == nullptr) return query_fail(repairer->log, AVI_ERR_RANGE, kQueryFnHeaderValue, __LINE__);
    r = avi_man_SetOrigPropFileOpen(repairer->owner, repairer->fileManager, 0);
    if (r == 0) r = avi_sdk_GetIndexHeaderValue(repairer->owner, value);
    return r != 0 ? query_fail(repairer->log, r, kQueryFnHeaderValue, __LINE__) : 0;
}

uint32_t avi_repair_GetLastMovieFileInfo(avi_AVIndexRepairer* repairer, char* name, avi_DateTime* dateTime) {
    uint32_t r = query_enter(repairer, kQueryFnLastMovie);
    if (r != 0) return r;
    r = avi_man_SetOrigPropFileOpen(repairer->owner, repairer->fileManager, 0);
    if (r == 0) r = avi_man_GetLastMovieFileInfo(repairer->owner, repairer->log, name, dateTime);
    return r != 0 ? query_fail(repairer->log, r, kQueryFnLastMovie, __LINE__) : 0;
}
