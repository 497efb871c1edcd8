// The image file engine's lists, caches and eviction. The lists are sorted by key with
// fixed capacities; a block in use by a cache is in no list.
#include "fs/file_ctrl/file_img_engine.h"

#include <cstring>

#include "fs/file_ctrl/file_ctrl_local.h"

namespace {

struct SearchEntry {
    uint32_t ahead;
    uint32_t behind;
};

template <typename D, uint32_t Cap>
struct KeyList {
    bool created = false;
    uint32_t count = 0;
    uint32_t keys[Cap] = {};
    D data[Cap] = {};

    void clear(bool create) {
        count = 0;
        std::memset(keys, 0, sizeof keys);
        std::memset(static_cast<void*>(data), 0, sizeof data);
        created = create;
    }
    int32_t index_of(uint32_t key) const {
        for (uint32_t i = 0; i < count; ++i) {
            if (keys[i] == key) return static_cast<int32_t>(i);
            if (keys[i] > key) break;
        }
        return -1;
    }
    D* find(uint32_t key) {
        int32_t i = index_of(key);
        return i < 0 ? nullptr : &data[i];
    }
    // 0 added, 18 full, 2 present already.
    uint32_t add(uint32_t key, const D& value) {
        if (!created) return FILE_IMG_RES_NO_LIST;
        if (index_of(key) >= 0) return FILE_IMG_RES_NG;
        if (count >= Cap) return FILE_IMG_RES_FULL;
        uint32_t at = 0;
        while (at < count && keys[at] < key) ++at;
        for (uint32_t i = count; i > at; --i) {
            keys[i] = keys[i - 1];
            data[i] = data[i - 1];
        }
        keys[at] = key;
        data[at] = value;
        ++count;
        return FILE_IMG_RES_OK;
    }
    uint32_t remove(uint32_t key) {
        int32_t at = index_of(key);
        if (at < 0) return FILE_IMG_RES_ABSENT;
        for (uint32_t i = static_cast<uint32_t>(at); i + 1 < count; ++i) {
            keys[i] = keys[i + 1];
            data[i] = data[i + 1];
        }
        --count;
        return FILE_IMG_RES_OK;
    }
};

struct Engine {
    bool active = false;
    uint8_t generation = 0;
    bool restart_pending = false;
    KeyList<uint32_t, 511> memory;
    KeyList<uint32_t, 64> small;
    KeyList<CacheEntry, 64> caches;
    KeyList<SearchEntry, 64> search;
};
Engine s_engine;

struct Candidate {
    uint32_t object;
    uint32_t distance;
};
Candidate s_candidates[64];
uint32_t s_candidate_count = 0;

void reset_lists(bool create) {
    s_engine.memory.clear(create);
    s_engine.small.clear(create);
    s_engine.caches.clear(create);
    s_engine.search.clear(create);
}

bool cache_entry_busy(const CacheEntry* e) { return e == nullptr || e->UseCount != 0 || e->ReadUseCnt != 0; }

void give_back(uint32_t address) {
    if (address != 0) s_engine.memory.add(address, address);
}

// Returns an area's blocks: the listed slots of a BLOCK area, the span of a FLAT one.
void give_back_area(uint32_t* slots, uint16_t mem_type, uint32_t offset, uint32_t size, uint32_t last) {
    if (mem_type == FILE_IMG_MEM_BLOCK) {
        for (uint32_t i = 0; i <= last && slots[i] != 0; ++i) give_back(slots[i]);
    } else if (mem_type == FILE_IMG_MEM_FLAT && slots[0] != 0) {
        uint32_t span = static_cast<uint32_t>((uint64_t(offset) + size + FILE_IMG_BLOCK_SIZE - 1) / FILE_IMG_BLOCK_SIZE);
        if (span > last) span = last;
        for (uint32_t i = 0; i < span; ++i) give_back(slots[0] + i * FILE_IMG_BLOCK_SIZE);
    }
}

template <typename Area>
void clear_area(Area* area) {
    area->mem_type = 0;
    area->img_fmt = 0;
    area->offset = 0;
    area->size = 0;
    std::memset(area->blk_list_host, 0, sizeof area->blk_list_host);
}

bool in_slots(uint32_t address, const uint32_t* slots, uint32_t n) {
    for (uint32_t i = 0; i < n && slots[i] != 0; ++i) {
        if (slots[i] == address) return true;
    }
    return false;
}

// The blocks freeing the whole cache gives back (the second image's areas not counted).
uint32_t count_freeable(const CacheHeader* h) {
    uint32_t n = h->header.addr_host != 0 ? 1 : 0;
    for (uint32_t i = 0; i < FILE_IMG_SCREEN_SLOTS && h->screen.blk_list_host[i] != 0; ++i) {
        uint32_t a = h->screen.blk_list_host[i];
        if (a != h->header.addr_host && !in_slots(a, h->primary.blk_list_host, FILE_IMG_PRIMARY_SLOTS)) ++n;
    }
    for (uint32_t i = 0; i < FILE_IMG_PRIMARY_SLOTS && h->primary.blk_list_host[i] != 0; ++i) {
        uint32_t a = h->primary.blk_list_host[i];
        if (a != h->header.addr_host && !in_slots(a, h->screen.blk_list_host, FILE_IMG_SCREEN_SLOTS)) ++n;
    }
    return n;
}

// The given objects, farthest from the current one first; at equal distance the one
// behind before the one ahead.
void build_candidates_of(const uint32_t* objects, uint32_t n_objects) {
    s_candidate_count = 0;
    s_engine.search.clear(true);
    uint32_t current = file_img_GetCurrentObjectRaw();
    uint32_t cur_pos = 0, total = 0;
    if (current == 0 || file_img_ObjectPosition(current, &cur_pos, &total) != 0 || total == 0) return;
    for (uint32_t i = 0; i < n_objects; ++i) {
        uint32_t object = objects[i];
        uint32_t pos = 0, n = 0;
        if (file_img_ObjectPosition(object, &pos, &n) != 0) continue;
        bool behind = false;
        uint32_t distance = file_img_ObjectDistance(pos, cur_pos, total, &behind);
        SearchEntry* e = s_engine.search.find(distance);
        if (e == nullptr) {
            s_engine.search.add(distance, SearchEntry{behind ? 0 : object, behind ? object : 0});
        } else if (behind) {
            e->behind = object;
        } else {
            e->ahead = object;
        }
    }
    for (uint32_t i = s_engine.search.count; i-- > 0;) {
        const SearchEntry& e = s_engine.search.data[i];
        uint32_t distance = s_engine.search.keys[i];
        for (uint32_t object : {e.behind, e.ahead}) {
            if (object != 0 && s_candidate_count < 64) s_candidates[s_candidate_count++] = {object, distance};
        }
    }
}

// Every cached object as an eviction candidate.
void build_candidates() {
    uint32_t cached[64];
    uint32_t n = s_engine.caches.count;
    std::memcpy(cached, s_engine.caches.keys, n * sizeof cached[0]);
    build_candidates_of(cached, n);
}

// 0 with the entry when the candidate may go, 2 to skip it, 16 to stop looking.
uint32_t evictable(uint32_t reading, const Candidate& c, bool read_ahead, CacheEntry** out) {
    CacheEntry* e = s_engine.caches.find(c.object);
    if (e == nullptr) return FILE_IMG_RES_NG;
    if (read_ahead) {
        uint32_t current = file_img_GetCurrentObjectRaw();
        uint32_t cur_pos = 0, total = 0, pos = 0, n = 0;
        if (current == 0 || file_img_ObjectPosition(current, &cur_pos, &total) != 0 ||
            file_img_ObjectPosition(reading, &pos, &n) != 0 || total == 0) {
            return FILE_IMG_RES_NG;
        }
        bool behind = false;
        // Read-ahead never pushes out something nearer than what it fetches.
        if (file_img_ObjectDistance(pos, cur_pos, total, &behind) >= c.distance) return FILE_IMG_RES_NO_MEMORY;
    }
    if (cache_entry_busy(e)) return FILE_IMG_RES_NG;
    *out = e;
    return FILE_IMG_RES_OK;
}

// Whether an area of a header holds the block at `address`.
template <typename Area>
bool area_holds(const Area& area, uint32_t address, uint32_t last) {
    if (area.mem_type == FILE_IMG_MEM_FLAT) {
        uint32_t first = area.blk_list_host[0];
        uint64_t span = (uint64_t(area.offset) + area.size + FILE_IMG_BLOCK_SIZE - 1) / FILE_IMG_BLOCK_SIZE;
        return first != 0 && address >= first && uint64_t(address) < first + (span < last ? span : last) * FILE_IMG_BLOCK_SIZE;
    }
    for (uint32_t i = 0; i <= last && area.blk_list_host[i] != 0; ++i) {
        if (area.blk_list_host[i] == address) return true;
    }
    return false;
}

// A block the owner hands over again is no cache's any more: the owner lends its memory
// anew with a mode change and may have written into it (the memory information goes into
// the block that heads the lists). A cache whose header lies in the block is forgotten
// unread, and so is one whose header no longer reads as its own (written over before its
// block came back); one holding the block in an area is freed, so that no block is lent twice.
void forget_caches_in(uint32_t address) {
    for (uint32_t i = s_engine.caches.count; i-- > 0;) {
        uint32_t key = s_engine.caches.keys[i];
        CacheHeader* h = s_engine.caches.data[i].header;
        if (file_img_HostWord(h) == address || h->sblk_type != FILE_IMG_SBLK_IN_USE || h->dcf_obj_no != key) {
            s_engine.caches.remove(key);
            continue;
        }
        if (h->header.addr_host != address && !area_holds(h->screen, address, 4) &&
            !area_holds(h->primary, address, 32) && !area_holds(h->screen_r, address, 4) &&
            !area_holds(h->primary_r, address, 32)) {
            continue;
        }
        file_img_FreeCache(h, FILE_IMG_ALL);
        if (s_engine.caches.index_of(key) >= 0) s_engine.caches.remove(key);
    }
}

}  // namespace

bool file_img_IsActive() { return s_engine.active; }
uint8_t file_img_EngineGeneration() { return s_engine.generation; }
bool file_img_IsRestartPending() { return s_engine.active && s_engine.restart_pending; }
void file_img_SetRestartPending() {
    if (!s_engine.active) return;
    s_engine.restart_pending = true;
    for (uint32_t i = 0; i < s_engine.caches.count; ++i) s_engine.caches.data[i].OldMedium = 1;
}

uint32_t file_img_OldMediumCacheRefusal(uint32_t object) {
    // A kept shot that lies on no medium is the same picture whatever medium came.
    if ((object & FILE_CTRL_OBJ_MEDIUM_MASK) == 0) return FILE_IMG_RES_OK;
    const CacheEntry* e = file_img_FindCache(object);
    if (e == nullptr || e->OldMedium == 0) return FILE_IMG_RES_OK;
    return e->UseCount != 0 ? FILE_CTRL_ERR_UNSUPPORTED : FILE_IMG_RES_NO_MEMORY;
}

void file_img_InitEngine() {
    s_engine.active = false;
    s_engine.restart_pending = false;
    ++s_engine.generation;  // a read begun before belongs to no memory of this start
    reset_lists(false);
    s_candidate_count = 0;
}

uint32_t file_img_StartEngine() {
    if (s_engine.active) return FILE_IMG_RES_OK;
    s_engine.active = true;
    s_engine.restart_pending = false;
    ++s_engine.generation;
    reset_lists(true);
    return FILE_IMG_RES_OK;
}

uint32_t file_img_EndEngine() {
    if (!s_engine.active) return FILE_IMG_RES_OK;
    if (file_img_CheckCachesIdle() == 0 && file_img_IsRestartPending()) file_img_FlushCaches();
    s_engine.active = false;
    ++s_engine.generation;
    reset_lists(false);
    return FILE_IMG_RES_OK;
}

uint32_t file_img_RestartEngine(uint8_t force) {
    if (!s_engine.active || (force != 1 && file_img_GetContentWithoutMedium() != 1)) return FILE_IMG_RES_OK;
    if (file_img_CheckCachesIdle() == 0 && file_img_IsRestartPending()) file_img_FlushCaches();
    reset_lists(false);
    s_engine.restart_pending = false;
    ++s_engine.generation;
    reset_lists(true);
    return FILE_IMG_RES_OK;
}

uint32_t file_img_CheckCachesIdle() {
    if (!s_engine.active) return FILE_IMG_RES_NO_MEMORY;
    for (uint32_t i = 0; i < s_engine.caches.count; ++i) {
        if (cache_entry_busy(&s_engine.caches.data[i])) return FILE_IMG_RES_NO_MEMORY;
    }
    return FILE_IMG_RES_OK;
}

uint32_t file_img_AddEntries(const uint32_t* values, uint32_t count, uint8_t kind) {
    if (!s_engine.active) return FILE_IMG_RES_NO_MEMORY;
    if (values == nullptr || (kind != FILE_IMG_LIST_MEMORY && kind != FILE_IMG_LIST_SMALL && kind != FILE_IMG_LIST_CACHE))
        return FILE_IMG_RES_NG;
    uint32_t result = FILE_IMG_RES_OK;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t v = values[i];
        if (v == 0) {
            result = FILE_IMG_RES_NG;
            continue;
        }
        uint32_t added = FILE_IMG_RES_OK;
        if (kind != FILE_IMG_LIST_CACHE) forget_caches_in(v);
        if (kind == FILE_IMG_LIST_MEMORY) {
            added = s_engine.memory.add(v, v);
        } else if (kind == FILE_IMG_LIST_SMALL) {
            added = s_engine.small.add(v, v);
        } else {
            auto* h = reinterpret_cast<CacheHeader*>(file_img_HostPtr(v));
            if (s_engine.caches.find(h->dcf_obj_no) != nullptr) {
                file_img_DiscardHeader(h);
                continue;
            }
            added = s_engine.caches.add(h->dcf_obj_no, CacheEntry{h->dcf_obj_no, h, 0, 0, 0});
        }
        if (added == FILE_IMG_RES_FULL) break;  // the rest is ignored
    }
    return result;
}

uint32_t file_img_AddMemory(const uint32_t* addresses, uint8_t count, uint8_t request_kind) {
    uint8_t kind = request_kind == 0 ? FILE_IMG_LIST_MEMORY
                   : request_kind == 2 ? FILE_IMG_LIST_CACHE
                                       : FILE_IMG_LIST_SMALL;
    return file_img_AddEntries(addresses, count, kind) == FILE_IMG_RES_OK ? FILE_IMG_RES_OK : FILE_IMG_RES_NG;
}

uint32_t file_img_CountEntries(uint8_t kind) {
    switch (kind) {
    case FILE_IMG_LIST_MEMORY: return s_engine.memory.count;
    case FILE_IMG_LIST_CACHE: return s_engine.caches.count;
    case FILE_IMG_LIST_SEARCH: return s_engine.search.count;
    default: return s_engine.small.count;
    }
}

namespace {

template <typename D, uint32_t Cap>
void keys_at(const KeyList<D, Cap>& list, uint32_t n, uint32_t position, uint32_t* keys, uint32_t* count) {
    uint32_t got = 0;
    for (uint32_t i = position; i < list.count && got < n; ++i) keys[got++] = list.keys[i];
    *count = got;
}

}  // namespace

uint32_t file_img_GetKeysAt(uint8_t kind, uint32_t n, uint32_t position, uint32_t* keys, uint32_t* count) {
    if (keys == nullptr || count == nullptr) return FILE_IMG_RES_NG;
    switch (kind) {
    case FILE_IMG_LIST_MEMORY: keys_at(s_engine.memory, n, position, keys, count); break;
    case FILE_IMG_LIST_SMALL: keys_at(s_engine.small, n, position, keys, count); break;
    case FILE_IMG_LIST_CACHE: keys_at(s_engine.caches, n, position, keys, count); break;
    case FILE_IMG_LIST_SEARCH: keys_at(s_engine.search, n, position, keys, count); break;
    default: *count = 0; return FILE_IMG_RES_NG;
    }
    return FILE_IMG_RES_OK;
}

uint32_t file_img_TakeBlocks(uint32_t* slots, uint32_t count, uint8_t kind) {
    if (!s_engine.active) return FILE_IMG_RES_NO_MEMORY;
    if (slots == nullptr) return FILE_IMG_RES_NG;
    KeyList<uint32_t, 511>* memory = &s_engine.memory;
    if (kind == FILE_IMG_LIST_SMALL) {
        if (s_engine.small.count < count) return FILE_IMG_RES_NO_MEMORY;
        for (uint32_t i = 0; i < count; ++i) {
            slots[i] = s_engine.small.keys[0];
            s_engine.small.remove(slots[i]);
        }
        return FILE_IMG_RES_OK;
    }
    if (memory->count < count) return FILE_IMG_RES_NO_MEMORY;
    for (uint32_t i = 0; i < count; ++i) {
        slots[i] = memory->keys[0];
        memory->remove(slots[i]);
    }
    return FILE_IMG_RES_OK;
}

void file_img_GiveBackBlocks(uint32_t* slots, uint32_t count) {
    if (slots == nullptr) return;
    for (uint32_t i = 0; i < count; ++i) {
        give_back(slots[i]);
        slots[i] = 0;
    }
}

CacheEntry* file_img_FindCache(uint32_t object) {
    return s_engine.active ? s_engine.caches.find(object) : nullptr;
}

uint32_t file_img_UseCountUp(uint32_t object) {
    CacheEntry* e = file_img_FindCache(object);
    if (e == nullptr) return s_engine.active ? FILE_IMG_RES_ABSENT : FILE_IMG_RES_NO_MEMORY;
    if (e->UseCount < 0xff) ++e->UseCount;
    return FILE_IMG_RES_OK;
}

uint32_t file_img_UseCountDown(uint32_t object, uint32_t n) {
    CacheEntry* e = file_img_FindCache(object);
    if (e == nullptr) return s_engine.active ? FILE_IMG_RES_ABSENT : FILE_IMG_RES_NO_MEMORY;
    e->UseCount = static_cast<uint8_t>(e->UseCount > n ? e->UseCount - n : 0);
    return FILE_IMG_RES_OK;
}

uint32_t file_img_GetUseCount(uint32_t object, uint8_t* count) {
    CacheEntry* e = file_img_FindCache(object);
    if (e == nullptr || count == nullptr) return s_engine.active ? FILE_IMG_RES_ABSENT : FILE_IMG_RES_NO_MEMORY;
    *count = e->UseCount;
    return FILE_IMG_RES_OK;
}

CacheHeader* file_img_RefCacheHeader(uint32_t object) {
    CacheEntry* e = file_img_FindCache(object);
    if (e == nullptr) return nullptr;
    if (e->ReadUseCnt < 0xff) ++e->ReadUseCnt;
    return e->header;
}

void file_img_UnrefCacheHeader(uint32_t object) {
    CacheEntry* e = file_img_FindCache(object);
    if (e != nullptr && e->ReadUseCnt > 0) --e->ReadUseCnt;
}

uint32_t file_img_NewCacheHeader(CacheHeader** out, uint32_t object, bool read_ahead) {
    if (out == nullptr) return FILE_IMG_RES_NG;
    uint32_t block = 0;
    uint32_t r = file_img_TakeBlocks(&block, 1, FILE_IMG_LIST_SMALL);
    if (r == FILE_IMG_RES_NO_MEMORY && s_engine.active) {
        file_img_EvictOneCache(object, read_ahead);
        r = file_img_TakeBlocks(&block, 1, FILE_IMG_LIST_SMALL);
    }
    if (r != FILE_IMG_RES_OK) return r;
    auto* h = reinterpret_cast<CacheHeader*>(file_img_HostPtr(block));
    std::memset(static_cast<void*>(h), 0, sizeof *h);
    h->sblk_type = FILE_IMG_SBLK_IN_USE;
    h->dcf_obj_no = object;
    *out = h;
    return FILE_IMG_RES_OK;
}

uint32_t file_img_RegisterCache(uint32_t object, CacheHeader* header) {
    if (!s_engine.active) return FILE_IMG_RES_NO_MEMORY;
    if (header == nullptr) return FILE_IMG_RES_NG;
    if (s_engine.caches.find(object) != nullptr) return FILE_IMG_RES_OK;
    uint32_t r = s_engine.caches.add(object, CacheEntry{object, header, 0, 0, 0});
    return r == FILE_IMG_RES_FULL ? FILE_IMG_RES_OK : r;
}

uint32_t file_img_FreeCacheParts(CacheHeader* h, uint8_t bits) {
    if (!s_engine.active) return FILE_IMG_RES_NO_MEMORY;
    if (h == nullptr) return FILE_IMG_RES_NG;
    if ((bits & (FILE_IMG_THM | FILE_IMG_THM_R)) != 0) {
        h->cache_type = static_cast<uint8_t>(h->cache_type & ~(bits & (FILE_IMG_THM | FILE_IMG_THM_R)));
        if ((h->cache_type & (FILE_IMG_THM | FILE_IMG_THM_R)) == 0) {
            give_back(h->header.addr_host);
            h->header.offset = 0;
            h->header.addr_host = 0;
            h->header.size = 0;
        }
    }
    if ((bits & FILE_IMG_SCN) != 0) {
        give_back_area(h->screen.blk_list_host, h->screen.mem_type, h->screen.offset, h->screen.size, 4);
        clear_area(&h->screen);
    }
    if ((bits & FILE_IMG_SCN_R) != 0) {
        give_back_area(h->screen_r.blk_list_host, h->screen_r.mem_type, h->screen_r.offset, h->screen_r.size, 4);
        clear_area(&h->screen_r);
    }
    if ((bits & FILE_IMG_PRI) != 0) {
        give_back_area(h->primary.blk_list_host, h->primary.mem_type, h->primary.offset, h->primary.size, 32);
        clear_area(&h->primary);
    }
    if ((bits & FILE_IMG_PRI_R) != 0) {
        give_back_area(h->primary_r.blk_list_host, h->primary_r.mem_type, h->primary_r.offset, h->primary_r.size, 32);
        clear_area(&h->primary_r);
    }
    h->cache_type = static_cast<uint8_t>(h->cache_type & ~(bits & (FILE_IMG_SCN | FILE_IMG_SCN_R | FILE_IMG_PRI | FILE_IMG_PRI_R)));
    return FILE_IMG_RES_OK;
}

uint32_t file_img_FreeCache(CacheHeader* h, uint8_t bits) {
    uint32_t r = file_img_FreeCacheParts(h, bits);
    if (r != FILE_IMG_RES_OK) return r;
    if (h->cache_type == 0) {
        s_engine.caches.remove(h->dcf_obj_no);
        h->sblk_type = 0;
        s_engine.small.add(file_img_HostWord(h), file_img_HostWord(h));
    }
    return FILE_IMG_RES_OK;
}

void file_img_DiscardHeader(CacheHeader* h) {
    if (h == nullptr || file_img_FreeCacheParts(h, FILE_IMG_ALL) != FILE_IMG_RES_OK) return;
    h->sblk_type = 0;
    s_engine.small.add(file_img_HostWord(h), file_img_HostWord(h));
}

uint32_t file_img_FreeCacheOfObject(uint32_t object) {
    CacheEntry* e = file_img_FindCache(object);
    if (e == nullptr) return s_engine.active ? FILE_IMG_RES_ABSENT : FILE_IMG_RES_NO_MEMORY;
    return file_img_FreeCache(e->header, FILE_IMG_ALL);
}

void file_img_FlushCaches() {
    while (s_engine.active && s_engine.caches.count > 0) {
        uint32_t key = s_engine.caches.keys[0];
        uint32_t r = file_img_FreeCacheOfObject(key);
        // An entry its header does not give up (the header names another object, or keeps a
        // part the free does not know) leaves the list all the same, or the flush would spin.
        if (s_engine.caches.index_of(key) >= 0) s_engine.caches.remove(key);
        if (r != FILE_IMG_RES_OK) break;
    }
    s_engine.restart_pending = false;
}

uint32_t file_img_ObjectDistance(uint32_t a, uint32_t b, uint32_t n, bool* behind) {
    uint32_t direct = a > b ? a - b : b - a;
    uint32_t wrap = n > direct ? n - direct : 0;
    bool direct_way = direct <= wrap;
    uint32_t distance = direct_way ? direct : wrap;
    if (behind != nullptr) *behind = distance != 0 && ((a < b) == direct_way);
    return distance;
}

uint32_t file_img_EvictOneCache(uint32_t object, bool read_ahead) {
    build_candidates();
    for (uint32_t i = 0; i < s_candidate_count; ++i) {
        CacheEntry* e = nullptr;
        uint32_t r = evictable(object, s_candidates[i], read_ahead, &e);
        if (r == FILE_IMG_RES_NO_MEMORY) return r;
        if (r == FILE_IMG_RES_OK) return file_img_FreeCache(e->header, FILE_IMG_ALL);
    }
    return FILE_IMG_RES_NO_MEMORY;
}

uint32_t file_img_TakeBlocksForRead(uint32_t object, uint32_t* slots, uint32_t n, bool read_ahead) {
    uint32_t r = file_img_TakeBlocks(slots, n, FILE_IMG_LIST_MEMORY);
    if (r != FILE_IMG_RES_NO_MEMORY || !s_engine.active) return r;
    uint32_t free_now = s_engine.memory.count;
    uint32_t need = n > free_now ? n - free_now : 0;
    CacheHeader* victims[64];
    uint32_t victim_count = 0, sum = 0;
    build_candidates();
    for (uint32_t i = 0; i < s_candidate_count && sum < need; ++i) {
        CacheEntry* e = nullptr;
        uint32_t check = evictable(object, s_candidates[i], read_ahead, &e);
        if (check == FILE_IMG_RES_NO_MEMORY) return check;
        if (check != FILE_IMG_RES_OK) continue;
        sum += count_freeable(e->header);
        victims[victim_count++] = e->header;
    }
    if (sum < need) return FILE_IMG_RES_NO_MEMORY;
    for (uint32_t i = 0; i < victim_count; ++i) {
        r = file_img_FreeCache(victims[i], FILE_IMG_ALL);
        if (r != FILE_IMG_RES_OK) return r;
    }
    return file_img_TakeBlocks(slots, n, FILE_IMG_LIST_MEMORY);
}

uint32_t file_img_OrderByDistance(const uint32_t* objects, uint32_t* out, uint32_t n) {
    if (objects == nullptr || out == nullptr) return 0;
    build_candidates_of(objects, n < 64 ? n : 64);
    for (uint32_t i = 0; i < s_candidate_count; ++i) out[i] = s_candidates[s_candidate_count - 1 - i].object;
    return s_candidate_count;
}

void file_img_FlushCachesOfOldMedium() {
    if (!file_img_IsRestartPending()) return;
    if (file_img_CheckCachesIdle() == 0) {
        file_img_FlushCaches();
        return;
    }
    // A cache a client holds (the companion may still decode from its blocks) or a read
    // works on keeps its header and blocks; the others go now, and the restart stays
    // pending until the busy ones are idle too.
    for (uint32_t i = 0; i < s_engine.caches.count;) {
        if (cache_entry_busy(&s_engine.caches.data[i])) {
            ++i;
            continue;
        }
        uint32_t key = s_engine.caches.keys[i];
        file_img_FreeCacheOfObject(key);
        if (s_engine.caches.index_of(key) >= 0) s_engine.caches.remove(key);
    }
}

// ---- what a read leaves in a header ------------------------------------------------------------

void file_img_SetHeaderSize(CacheHeader* h, uint32_t size) {
    h->header.offset = 0;
    h->header.size = size;
}

void file_img_MarkThm(CacheHeader* h) { h->cache_type = static_cast<uint8_t>(h->cache_type | FILE_IMG_THM); }
void file_img_MarkThmR(CacheHeader* h) { h->cache_type = static_cast<uint8_t>(h->cache_type | FILE_IMG_THM_R); }

void file_img_SetThm(CacheHeader* h, uint32_t size) {
    file_img_SetHeaderSize(h, size);
    file_img_MarkThm(h);
}

void file_img_SetScn(CacheHeader* h, uint32_t size, uint16_t type) {
    h->screen.mem_type = FILE_IMG_MEM_BLOCK;
    h->screen.img_fmt = FILE_IMG_FMT_JPEG;
    if (type == 4) {
        // A RAW file's screennail was read with everything in front of it.
        h->screen.offset = h->parse_data.scn_img.offset;
        h->screen.size = h->parse_data.scn_img.size;
    } else {
        h->screen.offset = 0;
        h->screen.size = size;
    }
    h->cache_type = static_cast<uint8_t>(h->cache_type | FILE_IMG_SCN);
}

void file_img_SetScnR(CacheHeader* h, uint32_t size) {
    h->screen_r.mem_type = FILE_IMG_MEM_BLOCK;
    h->screen_r.img_fmt = FILE_IMG_FMT_JPEG;
    h->screen_r.offset = 0;
    h->screen_r.size = size;
    h->cache_type = static_cast<uint8_t>(h->cache_type | FILE_IMG_SCN_R);
}

void file_img_SetPri(CacheHeader* h, uint32_t size, uint16_t type) {
    h->primary.mem_type = FILE_IMG_MEM_BLOCK;
    h->primary.offset = 0;
    h->primary.size = size;
    h->primary.img_fmt = type == 4 ? FILE_IMG_FMT_ADRC_RAW : FILE_IMG_FMT_JPEG;
    h->primary.raw = type == 4 ? 1 : 0;
    h->cache_type = static_cast<uint8_t>(h->cache_type | FILE_IMG_PRI);
}

void file_img_SetPriR(CacheHeader* h, uint32_t size) {
    h->primary_r.mem_type = FILE_IMG_MEM_BLOCK;
    h->primary_r.img_fmt = FILE_IMG_FMT_JPEG;
    h->primary_r.raw = 0;
    h->primary_r.offset = 0;
    h->primary_r.size = size;
    h->cache_type = static_cast<uint8_t>(h->cache_type | FILE_IMG_PRI_R);
}
