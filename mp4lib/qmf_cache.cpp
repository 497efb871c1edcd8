// The sample tables of a movie read for playback: only each table box's header is read with
// the movie box; its entries are read from the file when a lookup needs them, a block of
// `windowAlignment` entries at a time, into a pool of blocks fixed when the header is read.
// A long movie's tables thus never take more than the pool, whatever the movie's length.
//
// The size and chunk-offset tables (an entry a sample, an entry a chunk) keep a window of
// samples that grows while a player reads on and slides once it is as large as allowed; the
// run-length tables and the sync table keep the blocks their walks touched, giving up the
// block farthest from the one needed when the pool is full.
#include <cstring>

#include "mp4lib/qmf.h"

namespace {

UInt32 words_per_entry(UInt32 kind) {
    switch (kind) {
    case QMF_TABLE_STTS:
    case QMF_TABLE_CTTS: return 2;
    case QMF_TABLE_STSC: return 3;
    default: return 1;
    }
}

UInt32 distance(UInt32 a, UInt32 b) { return a > b ? a - b : b - a; }

// Reads the entries of the aligned block starting at `first` into `block`: one seek and one
// read. 2 when either fails (the block stays free).
UInt32 load_block(qmf_TableCache* cache, qmf_CachedTable* table, qmf_CacheBlock* block, UInt32 first) {
    qmf_ReadContext* context = cache->mp_context;
    block->m_loaded = 0;
    if (qmf_RestoreFile(context) != 0) return QMF_ERCD_FILE;
    const UInt32 count = table->m_entryCount - first < context->m_windowAlignment ? table->m_entryCount - first
                                                                                  : context->m_windowAlignment;
    const UInt64 at = table->m_entriesPos + UInt64{first} * table->m_wordsPerEntry * 4;
    if (qmf_SeekAbs(context->mp_file, at) != 0) return QMF_ERCD_FILE;
    const UInt32 bytes = count * table->m_wordsPerEntry * 4;
    const UInt32 status = context->m_status;
    if (qmf_ReadWordsBE(block->mp_words, bytes, context) != bytes) {
        context->m_status = status | QMF_RDST_IO;
        return QMF_ERCD_FILE;
    }
    ++table->m_blockReads;
    block->m_firstEntry = first;
    block->m_entryCount = count;
    block->m_loaded = 1;
    return 0;
}

qmf_CacheBlock* find_block(qmf_CachedTable* table, UInt32 first) {
    for (UInt32 b = 0; b < table->m_blockCount; ++b) {
        qmf_CacheBlock* block = &table->mp_blocks[b];
        if (block->m_loaded != 0 && block->m_firstEntry == first) return block;
    }
    return nullptr;
}

// A free block, or the loaded one farthest from `first`.
qmf_CacheBlock* victim(qmf_CachedTable* table, UInt32 first) {
    qmf_CacheBlock* chosen = nullptr;
    for (UInt32 b = 0; b < table->m_blockCount; ++b) {
        qmf_CacheBlock* block = &table->mp_blocks[b];
        if (block->m_loaded == 0) return block;
        if (chosen == nullptr || distance(block->m_firstEntry, first) > distance(chosen->m_firstEntry, first))
            chosen = block;
    }
    return chosen;
}

// Moves the window of an entry-per-sample (or per-chunk) table so that it covers `entry`:
// blocks outside the new window return to the pool, the missing ones are read.
UInt32 move_window(qmf_TableCache* cache, qmf_CachedTable* table, UInt32 entry) {
    const UInt32 align = cache->mp_context->m_windowAlignment;
    UInt32 start = 0, count = 0;
    UInt32 r = qmf_PlanWindow(cache->mp_context, entry, table->m_windowStart, table->m_windowCount, table->m_entryCount,
                              &start, &count);
    if (r != 0) return r;
    if (entry < start || entry - start >= count) {
        // A plan that does not reach the entry (a window shorter than a block): place it there.
        start = entry;
        count = 1;
    }
    const UInt32 firstBlock = start / align * align;
    const UInt64 end = UInt64{start} + count;
    for (UInt32 b = 0; b < table->m_blockCount; ++b) {
        qmf_CacheBlock* block = &table->mp_blocks[b];
        if (block->m_loaded != 0 && (block->m_firstEntry + UInt64{block->m_entryCount} <= firstBlock || block->m_firstEntry >= end))
            block->m_loaded = 0;
    }
    table->m_windowStart = start;
    table->m_windowCount = 0;
    for (UInt64 first = firstBlock; first < end; first += align) {
        if (find_block(table, static_cast<UInt32>(first)) != nullptr) continue;
        qmf_CacheBlock* block = victim(table, static_cast<UInt32>(first));
        if (block == nullptr || block->m_loaded != 0) return QMF_ERCD_INTERNAL;  // the pool is sized for any window
        if (UInt32 loaded = load_block(cache, table, block, static_cast<UInt32>(first)); loaded != 0) return loaded;
    }
    table->m_windowCount = count;
    return 0;
}

}  // namespace

UInt32 qmf_CreateTableCache(qmf_Track* track, qmf_ReadContext* context) {
    if (track->mp_cache != nullptr) return 0;
    auto* cache = qmf_New<qmf_TableCache>();
    if (cache == nullptr) {
        context->m_status |= QMF_RDST_NOMEM;
        return QMF_ERCD_MALLOC;
    }
    cache->mp_context = context;
    cache->mp_track = track;
    track->mp_cache = cache;
    return 0;
}

UInt32 qmf_CreateOnDemandTables(qmf_Track* track) {
    qmf_ReadContext* context = track->mp_movie != nullptr && track->mp_movie->mp_handle != nullptr
                                   ? track->mp_movie->mp_handle->mp_readContext
                                   : nullptr;
    if (context == nullptr) return QMF_ERCD_INIT;
    return qmf_CreateTableCache(track, context);
}

UInt32 qmf_AllocateBlockPool(qmf_TableCache* cache, UInt32 kind, UInt32 entryCount) {
    qmf_CachedTable& table = cache->m_tables[kind];
    const qmf_ReadContext* context = cache->mp_context;
    if (entryCount == 0) return 0;
    if (context->m_windowMaximum == 0 || context->m_windowAlignment == 0) return QMF_ERCD_INVALID_PARAM;
    const UInt32 align = context->m_windowAlignment, maximum = context->m_windowMaximum;
    const UInt32 blocks = entryCount <= maximum ? (entryCount - 1) / align + 1 : maximum / align + 2;
    table.mp_blocks = static_cast<qmf_CacheBlock*>(qmf_Calloc(sizeof(qmf_CacheBlock) * blocks));
    if (table.mp_blocks == nullptr) return QMF_ERCD_MALLOC;
    table.m_blockCount = blocks;
    for (UInt32 b = 0; b < blocks; ++b) {
        table.mp_blocks[b].mp_words = static_cast<UInt32*>(qmf_Malloc(size_t{align} * table.m_wordsPerEntry * 4));
        if (table.mp_blocks[b].mp_words == nullptr) return QMF_ERCD_MALLOC;
    }
    return 0;
}

UInt32 qmf_ReadTableBoxOnDemand(qmf_TableCache* cache, UInt32 kind, UInt64 entriesPosition, UInt32 entryCount) {
    if (cache == nullptr || kind >= QMF_TABLE_KINDS) return QMF_ERCD_FORMAT;
    qmf_CachedTable& table = cache->m_tables[kind];
    table.m_present = 1;
    table.m_entryCount = entryCount;
    table.m_wordsPerEntry = words_per_entry(kind);
    table.m_entriesPos = entriesPosition;
    return qmf_AllocateBlockPool(cache, kind, entryCount);
}

UInt32 qmf_PlanWindow(const qmf_ReadContext* context, UInt32 sample, UInt32 windowStart, UInt32 windowCount,
                      UInt32 total, UInt32* start, UInt32* count) {
    const UInt64 a = context->m_windowAlignment, e = context->m_windowLength, w = context->m_windowMaximum;
    const UInt64 s = sample, t = total, first = windowStart, n = windowCount;
    if (e == 0 || a == 0) return QMF_ERCD_INVALID_PARAM;
    UInt64 planStart = 0, planCount = 0;
    if (n > 0 && s == first + n) {
        if (n + e <= w) {
            planStart = first;
            planCount = s > t - (t < e ? t : e) ? t - first : n + e;
        } else {
            planStart = s + e > w ? s + e - w : 0;
            planCount = t <= w ? t - planStart : planStart + w <= t ? w : t - planStart;
        }
    } else if (t <= e) {
        planStart = 0;
        planCount = t;
    } else {
        planStart = a * (s / a);
        planCount = planStart > t - e ? t - planStart : e;
    }
    *start = static_cast<UInt32>(planStart);
    *count = static_cast<UInt32>(planCount);
    return 0;
}

UInt32 qmf_CacheEntry(qmf_TableCache* cache, UInt32 kind, UInt32 entry, UInt32 column, UInt32 mayLoad, UInt32* value) {
    qmf_CachedTable* table = &cache->m_tables[kind];
    if (table->m_present == 0 || entry >= table->m_entryCount || column >= table->m_wordsPerEntry) return QMF_ERCD_FORMAT;
    const UInt32 align = cache->mp_context->m_windowAlignment;
    const UInt32 first = entry / align * align;
    qmf_CacheBlock* block = find_block(table, first);
    if (block == nullptr) {
        if (mayLoad == 0) return QMF_ERCD_FILE;
        if (kind == QMF_TABLE_STSZ || kind == QMF_TABLE_STCO) {
            if (UInt32 r = move_window(cache, table, entry); r != 0) return r;
            block = find_block(table, first);
            if (block == nullptr) return QMF_ERCD_INTERNAL;
        } else {
            block = victim(table, first);
            if (block == nullptr) return QMF_ERCD_INTERNAL;
            if (UInt32 r = load_block(cache, table, block, first); r != 0) return r;
        }
    }
    *value = block->mp_words[size_t{entry - first} * table->m_wordsPerEntry + column];
    return 0;
}

UInt32 qmf_FinishTableCache(qmf_Track* track, qmf_ReadContext* context) {
    qmf_TableCache* cache = track->mp_cache;
    if (cache == nullptr) return QMF_ERCD_FORMAT;
    const qmf_TrackSampleTables& t = track->m_tables;
    if (t.m_stts.m_size == 0 || t.m_stsc.m_size == 0 || t.m_stsz.m_size == 0 || t.m_stco.m_size == 0)
        return QMF_ERCD_FORMAT;
    // The totals: one pass over the run-length tables, block by block through the pool.
    UInt64 samples = 0, duration = 0, composed = 0;
    for (UInt32 row = 0; row < t.m_stts.m_rowCount; ++row) {
        UInt32 count = 0, delta = 0;
        if (UInt32 r = qmf_CacheEntry(cache, QMF_TABLE_STTS, row, 0, 1, &count); r != 0) return r;
        if (UInt32 r = qmf_CacheEntry(cache, QMF_TABLE_STTS, row, 1, 1, &delta); r != 0) return r;
        samples += count;
        duration += UInt64{count} * delta;
    }
    for (UInt32 row = 0; row < t.m_ctts.m_rowCount; ++row) {
        UInt32 count = 0;
        if (UInt32 r = qmf_CacheEntry(cache, QMF_TABLE_CTTS, row, 0, 1, &count); r != 0) return r;
        composed += count;
    }
    if (samples != t.m_stsz.m_sampleCount || duration > 0xFFFFFFFFull) return QMF_ERCD_FORMAT;
    if (t.m_ctts.m_size != 0 && composed != samples) return QMF_ERCD_FORMAT;
    if (t.m_stsz.m_constantSize == 0 && t.m_stsz.m_rowCount != t.m_stsz.m_sampleCount) return QMF_ERCD_FORMAT;
    if (samples > 0 && (t.m_stsc.m_rowCount == 0 || t.m_stco.m_rowCount == 0)) return QMF_ERCD_FORMAT;
    // The first windows: the first samples, as a player starts.
    if (t.m_stsz.m_constantSize == 0 && samples > 0) {
        UInt32 size = 0;
        if (UInt32 r = qmf_CacheEntry(cache, QMF_TABLE_STSZ, 0, 0, 1, &size); r != 0) return r;
    }
    qmf_ReleaseTableState(track);
    auto* state = qmf_New<qmf_TrackTableState>();
    if (state == nullptr) return QMF_ERCD_MALLOC;
    track->mp_state = state;
    state->mp_readContext = context;
    state->m_heldDuration = static_cast<UInt32>(duration);
    state->m_totalDuration = state->m_heldDuration;
    state->m_totalSamples = t.m_stsz.m_sampleCount;
    state->m_totalsKnown = 1;
    state->m_fragmentBoundaryPending = 1;
    return 0;
}

void qmf_FreeTableCache(qmf_TableCache* cache) {
    if (cache == nullptr) return;
    if (cache->mp_track != nullptr && cache->mp_track->mp_cache == cache) cache->mp_track->mp_cache = nullptr;
    for (qmf_CachedTable& table : cache->m_tables) {
        for (UInt32 b = 0; b < table.m_blockCount && table.mp_blocks != nullptr; ++b) qmf_Free(table.mp_blocks[b].mp_words);
        qmf_Free(table.mp_blocks);
    }
    qmf_Free(cache);
}

void qmf_ReleaseTableCache(qmf_Track* track) {
    qmf_FreeTableCache(track->mp_cache);
    track->mp_cache = nullptr;
}
