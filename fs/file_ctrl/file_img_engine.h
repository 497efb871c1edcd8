// The image file engine's memory: the free blocks the playback side lends it, the
// per-object caches (CacheHeader) with their use counts, and the eviction that frees the
// idle caches farthest from the current object when a read needs memory. Runs in the file
// server's task only; nothing allocates.
#pragma once

#include <cstdint>

#include "fs/file_ctrl/file_img_cache.h"

// List kinds.
constexpr uint8_t FILE_IMG_LIST_MEMORY = 1;  // free 1 MiB blocks, 511
constexpr uint8_t FILE_IMG_LIST_SMALL = 2;   // free header blocks, 64
constexpr uint8_t FILE_IMG_LIST_CACHE = 4;   // cached objects, 64
constexpr uint8_t FILE_IMG_LIST_SEARCH = 8;  // eviction search by distance, 64

// Results.
constexpr uint32_t FILE_IMG_RES_OK = 0;
constexpr uint32_t FILE_IMG_RES_NG = 2;
constexpr uint32_t FILE_IMG_RES_NO_MEMORY = 16;
constexpr uint32_t FILE_IMG_RES_NO_LIST = 17;
constexpr uint32_t FILE_IMG_RES_FULL = 18;
constexpr uint32_t FILE_IMG_RES_ABSENT = 19;

struct CacheEntry {
    uint32_t dcf_obj_no;
    CacheHeader* header;
    uint8_t UseCount;    // clients holding the object's images
    uint8_t ReadUseCnt;  // engine operations working on the header
    uint8_t OldMedium;   // 1: cached before the last media change (kept while busy)
};

// ---- engine life ----------------------------------------------------------------------------------
bool file_img_IsActive();
bool file_img_IsRestartPending();
void file_img_SetRestartPending();
// The engine as a power-on finds it (the task's start): inactive, the lists empty, so the
// memory and pictures of a start before are no one's until the client's start and memory.
void file_img_InitEngine();
// Start: active, restart pending cleared, the four lists created empty.
uint32_t file_img_StartEngine();
// End: flush when idle with a restart pending; inactive; lists cleared.
uint32_t file_img_EndEngine();
// Restart of an active engine, with force 1 or while content without a medium exists:
// flush when idle with a restart pending, then the four lists start again empty (the
// client adds its memory again) and no restart is pending.
uint32_t file_img_RestartEngine(uint8_t force);
// Changes at every start and end: a read begun under another value belongs to memory the
// engine has forgotten.
uint8_t file_img_EngineGeneration();
// 16 when the engine is inactive or any cache is busy.
uint32_t file_img_CheckCachesIdle();

// ---- lists ------------------------------------------------------------------------------------------
// Kind 0 memory list, 2 cache list, other small memory list: the request-16 choice.
uint32_t file_img_AddMemory(const uint32_t* addresses, uint8_t count, uint8_t request_kind);
uint32_t file_img_AddEntries(const uint32_t* values, uint32_t count, uint8_t kind);
uint32_t file_img_CountEntries(uint8_t kind);
// Keys of up to n entries of a list from `position` (0 the first entry); their number in *count.
uint32_t file_img_GetKeysAt(uint8_t kind, uint32_t n, uint32_t position, uint32_t* keys, uint32_t* count);
uint32_t file_img_TakeBlocks(uint32_t* slots, uint32_t count, uint8_t kind);
void file_img_GiveBackBlocks(uint32_t* slots, uint32_t count);

// ---- caches -----------------------------------------------------------------------------------------
CacheEntry* file_img_FindCache(uint32_t object);
uint32_t file_img_UseCountUp(uint32_t object);
uint32_t file_img_UseCountDown(uint32_t object, uint32_t n);
uint32_t file_img_GetUseCount(uint32_t object, uint8_t* count);
CacheHeader* file_img_RefCacheHeader(uint32_t object);
void file_img_UnrefCacheHeader(uint32_t object);
uint32_t file_img_NewCacheHeader(CacheHeader** out, uint32_t object, bool read_ahead);
uint32_t file_img_RegisterCache(uint32_t object, CacheHeader* header);
uint32_t file_img_FreeCacheParts(CacheHeader* header, uint8_t bits);
uint32_t file_img_FreeCache(CacheHeader* header, uint8_t bits);
void file_img_DiscardHeader(CacheHeader* header);
uint32_t file_img_FreeCacheOfObject(uint32_t object);
void file_img_FlushCaches();
// With a restart pending (after a media change): every idle cache is freed; the restart
// ends once no cache is busy, a cache held by a client or worked on by a read staying
// whole until then.
void file_img_FlushCachesOfOldMedium();
// The answer to a read of `object` while its cache is one made before the last media change
// (the object names a medium): its pictures are the old medium's, not those of the object of
// that number now, and no read is answered with them. 0 when there is no such cache; 16 (no
// memory, which a reader asks again) while only a read works on it, as that read ends soon
// and the cache goes with the next flush; FILE_CTRL_ERR_UNSUPPORTED (14, not available now)
// while a client holds it, which it keeps until it gives the picture back, often the same
// client that waits for this read: asked again, the read would wait for ever.
uint32_t file_img_OldMediumCacheRefusal(uint32_t object);

// ---- what a read leaves in a header ------------------------------------------------------------
// Sizes in bytes read; `type` the object type (4 RAW, whose screennail lies at its offset
// inside the blocks read).
void file_img_SetHeaderSize(CacheHeader* header, uint32_t size);
void file_img_MarkThm(CacheHeader* header);
void file_img_MarkThmR(CacheHeader* header);
void file_img_SetThm(CacheHeader* header, uint32_t size);
void file_img_SetScn(CacheHeader* header, uint32_t size, uint16_t type);
void file_img_SetScnR(CacheHeader* header, uint32_t size);
void file_img_SetPri(CacheHeader* header, uint32_t size, uint16_t type);
void file_img_SetPriR(CacheHeader* header, uint32_t size);

// ---- eviction -------------------------------------------------------------------------------------
// Ring distance of positions a and b among n objects; `behind` when a lies before b the short way.
uint32_t file_img_ObjectDistance(uint32_t a, uint32_t b, uint32_t n, bool* behind);
// The position of an object among its drive's objects and their number: 0 when known.
uint32_t file_img_ObjectPosition(uint32_t object, uint32_t* position, uint32_t* total);
uint32_t file_img_EvictOneCache(uint32_t object, bool read_ahead);
// Takes n memory blocks for a read of `object`, evicting idle caches farther away first.
uint32_t file_img_TakeBlocksForRead(uint32_t object, uint32_t* slots, uint32_t n, bool read_ahead);
// The objects ordered by their distance from the current object, nearest first (at equal
// distance the one ahead first); the number written.
uint32_t file_img_OrderByDistance(const uint32_t* objects, uint32_t* out, uint32_t n);

// ---- debug dumps (the file server's debug console; read while the task may be working) -------
void file_img_DumpCounts();
// Selector 1 cache list, 2 memory list, 3 small memory list, other search list.
void file_img_DumpList(uint32_t selector);
// Selector 2 the blocks every cache holds, 3 every cache's header block.
void file_img_DumpCacheBlocks(uint32_t selector);
// n = -1 the table of caches; otherwise the header of cache n (0 the first).
void file_img_DumpCaches(int32_t n);
void file_img_DumpHeader(const char* title, const CacheHeader* header);
