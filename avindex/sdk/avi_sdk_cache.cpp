// The SDK's file access cache services: the library's cache made, laid out and deleted, as
// they are, or under the owner's library lock so that its memory is the owner's.
#include "avindex/sdk/avi_sdk.h"

uint32_t avi_io_FileAccCacheNew(uint32_t cacheSize, uint32_t bufferCount, CS_AviLog* log, FileAccCache** cache) {
    return FileAccCache_New(cacheSize, bufferCount, log, cache);
}

uint32_t avi_io_FileAccCacheInit(FileAccCache* cache, FileAccCacheParam* layout) {
    return FileAccCache_Init(cache, layout);
}

uint32_t avi_io_FileAccCacheDelete(FileAccCache* cache) { return FileAccCache_Delete(cache); }

uint32_t avi_cache_New(CS_AviAcsr* lib, uint32_t cacheSize, uint32_t bufferCount, CS_AviLog* log,
                       FileAccCache** cache) {
    avi_sdk_Lock(lib);
    uint32_t r = FileAccCache_New(cacheSize, bufferCount, log, cache);
    avi_sdk_Unlock(lib);
    return r;
}

uint32_t avi_cache_Init(CS_AviAcsr* lib, FileAccCache* cache, FileAccCacheParam* layout) {
    avi_sdk_Lock(lib);
    uint32_t r = FileAccCache_Init(cache, layout);
    avi_sdk_Unlock(lib);
    return r;
}

uint32_t avi_cache_Delete(CS_AviAcsr* lib, FileAccCache* cache) {
    avi_sdk_Lock(lib);
    uint32_t r = FileAccCache_Delete(cache);
    avi_sdk_Unlock(lib);
    return r;
}
