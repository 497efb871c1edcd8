// Sample lookup on a track's tables: the sample at a time, a sample's time, size, place,
// chunk, sync neighbours and composition offset.
//
// Sample and chunk numbers are 0-based and absolute; the tables hold the samples from the
// state's firstSample on. stts, stsc and stss walks start from the nearest of the first
// row, the table's cursor and the last row, and leave the cursor on the row that answered,
// so that a player stepping through the track reads each row about once.
#include "mp4lib/qmf.h"

UInt32 qmf_RowCell(const qmf_TableRecord& table, UInt32 row, UInt32 column) {
    UInt32 value = 0;
    if (row >= table.m_rowCount || qmf_RowTable_GetCell(table.mp_rows, row, column, &value) != 0) return 0;
    return value;
}

namespace {

// The table record of a kind.
const qmf_TableRecord& table_of(const qmf_Track* track, UInt32 kind) {
    const qmf_TrackSampleTables& t = track->m_tables;
    switch (kind) {
    case QMF_TABLE_STTS: return t.m_stts;
    case QMF_TABLE_CTTS: return t.m_ctts;
    case QMF_TABLE_STSC: return t.m_stsc;
    case QMF_TABLE_STSZ: return t.m_stsz;
    case QMF_TABLE_STCO: return t.m_stco;
    default: return t.m_stss;
    }
}

// A cell of a table row: from the rows in memory, or for a playback read from the cache,
// which reads its block when needed. A failed read is kept in the cache and returned by
// the lookup (the walks see 0 meanwhile and stay inside the rows).
UInt32 tcell(const qmf_Track* track, UInt32 kind, UInt32 row, UInt32 column) {
    qmf_TableCache* cache = track->mp_cache;
    if (cache == nullptr) return qmf_RowCell(table_of(track, kind), row, column);
    if (cache->m_error != 0) return 0;
    UInt32 value = 0;
    UInt32 r = qmf_CacheEntry(cache, kind, row, column, cache->m_mayLoad, &value);
    if (r != 0) {
        cache->m_error = r;
        return 0;
    }
    return value;
}

// Runs a lookup; on a playback read the outermost lookup's mayLoad holds for the cache and
// a failed entry read is its result.
template <class Lookup>
UInt32 scoped(const qmf_Track* track, UInt32 mayLoad, Lookup&& lookup) {
    qmf_TableCache* cache = track->mp_cache;
    if (cache == nullptr) return lookup();
    if (cache->m_depth++ == 0) {
        cache->m_error = 0;
        cache->m_mayLoad = mayLoad;
    }
    UInt32 r = lookup();
    --cache->m_depth;
    return cache->m_error != 0 ? cache->m_error : r;
}

// A run-length row and where it starts, in samples and in time (stts) or chunks (stsc).
struct RunPos {
    UInt32 m_row;
    UInt64 m_sample;
    UInt64 m_key2;  // stts: decode time at the row's start; stsc: the row's first chunk (1-based)
};


UInt32 held_samples(const qmf_Track* track) { return track->m_tables.m_stsz.m_sampleCount; }

bool is_held(const qmf_Track* track, UInt32 sample) {
    UInt32 first = track->mp_state->m_firstSample;
    return sample >= first && UInt64{sample} < UInt64{first} + held_samples(track);
}

// Chooses where a walk for `target` starts: 0 the first row, 1 the cursor (the first row
// while unset), 2 the last row. Keys are the rows' start samples (or times, or chunks);
// `endKey` is the end of the held range.
int nearest_start(UInt64 target, UInt64 startKey, UInt64 cursorKey, bool cursorSet, bool cursorOnLast, UInt64 lastKey,
                  UInt64 endKey, bool lastUsable) {
    if (!cursorSet) cursorKey = startKey;
    if (target < startKey) return 0;
    if (target < cursorKey) return (target - startKey) >= (cursorKey - target) ? 1 : 0;
    if (!cursorOnLast && lastUsable && lastKey <= endKey && endKey > target && (endKey - target) < (target - cursorKey))
        return 2;
    return 1;
}

// ---- stts -------------------------------------------------------------------------------------------

RunPos stts_first(const qmf_Track* track) {
    return RunPos{0, track->mp_state->m_firstSample, track->mp_state->m_baseTime};
}

// The last row's start from the held totals; false when the totals do not cover it.
bool stts_last(const qmf_Track* track, RunPos* pos) {
    const qmf_TableRecord& stts = track->m_tables.m_stts;
    if (stts.m_rowCount == 0) return false;
    UInt32 row = stts.m_rowCount - 1;
    UInt64 count = tcell(track, QMF_TABLE_STTS, row, 0), delta = tcell(track, QMF_TABLE_STTS, row, 1);
    const qmf_TrackTableState* state = track->mp_state;
    UInt64 endSample = UInt64{state->m_firstSample} + held_samples(track);
    UInt64 endTime = UInt64{state->m_baseTime} + state->m_heldDuration;
    if (count > endSample - state->m_firstSample || count * delta > endTime - state->m_baseTime) return false;
    *pos = RunPos{row, endSample - count, endTime - count * delta};
    return true;
}

RunPos stts_cursor(const qmf_Track* track) {
    const qmf_TrackSampleTables& t = track->m_tables;
    if (t.m_sttsCursorRow == 0 || t.m_sttsCursorRow >= t.m_stts.m_rowCount) return stts_first(track);
    return RunPos{t.m_sttsCursorRow, t.m_sttsCursorSample, t.m_sttsCursorTime};
}

// Finds the stts row holding `target`, a sample (byTime false) or a decode time; rows of
// delta 0 cover no time and are passed over by a time walk. 8195 when the walk leaves
// the rows.
UInt32 stts_walk(qmf_Track* track, UInt64 target, bool byTime, RunPos* found, UInt32* count, UInt32* delta) {
    qmf_TrackSampleTables& t = track->m_tables;
    const qmf_TableRecord& stts = t.m_stts;
    if (stts.m_size == 0 || stts.m_rowCount == 0) return QMF_ERCD_FORMAT;
    RunPos first = stts_first(track), cursor = stts_cursor(track), last{};
    bool lastUsable = stts_last(track, &last);
    const qmf_TrackTableState* state = track->mp_state;
    auto key = [&](const RunPos& p) { return byTime ? p.m_key2 : p.m_sample; };
    UInt64 end = byTime ? UInt64{state->m_baseTime} + state->m_heldDuration
                        : UInt64{state->m_firstSample} + held_samples(track);
    bool cursorSet = t.m_sttsCursorRow != 0 && t.m_sttsCursorRow < stts.m_rowCount;
    RunPos pos = first;
    switch (nearest_start(target, key(first), key(cursor), cursorSet, cursor.m_row + 1 == stts.m_rowCount, key(last),
                          end, lastUsable)) {
    case 1: pos = cursor; break;
    case 2: pos = last; break;
    default: break;
    }
    // Backward to a row that starts at or before the target.
    while (target < key(pos)) {
        if (pos.m_row == 0) return QMF_ERCD_FORMAT;
        --pos.m_row;
        UInt64 c = tcell(track, QMF_TABLE_STTS, pos.m_row, 0), d = tcell(track, QMF_TABLE_STTS, pos.m_row, 1);
        if (c > pos.m_sample || c * d > pos.m_key2) return QMF_ERCD_FORMAT;
        pos.m_sample -= c;
        pos.m_key2 -= c * d;
    }
    // Forward to the row that holds it.
    for (; pos.m_row < stts.m_rowCount; ++pos.m_row) {
        UInt32 c = tcell(track, QMF_TABLE_STTS, pos.m_row, 0), d = tcell(track, QMF_TABLE_STTS, pos.m_row, 1);
        UInt64 span = byTime ? UInt64{c} * d : c;
        if (target < key(pos) + span) {
            *found = pos;
            *count = c;
            *delta = d;
            t.m_sttsCursorRow = pos.m_row;
            t.m_sttsCursorSample = static_cast<UInt32>(pos.m_sample);
            t.m_sttsCursorTime = static_cast<UInt32>(pos.m_key2);
            return 0;
        }
        pos.m_sample += c;
        pos.m_key2 += UInt64{c} * d;
        if (pos.m_sample > 0xFFFFFFFFull || pos.m_key2 > 0xFFFFFFFFull) return QMF_ERCD_FORMAT;
    }
    return QMF_ERCD_FORMAT;
}

// ---- stsc -------------------------------------------------------------------------------------------

// The first chunk (1-based) after the last held chunk: the run end of the last stsc row.
UInt64 stsc_end_chunk(const qmf_Track* track) {
    return UInt64{track->mp_state->m_firstChunk} + track->m_tables.m_stco.m_rowCount + 1;
}

UInt64 stsc_next_first(const qmf_Track* track, UInt32 row) {
    const qmf_TableRecord& stsc = track->m_tables.m_stsc;
    return row + 1 < stsc.m_rowCount ? tcell(track, QMF_TABLE_STSC, row + 1, 0) : stsc_end_chunk(track);
}

// Finds the stsc row holding `target`, a sample (byChunk false) or a 1-based chunk.
UInt32 stsc_walk(qmf_Track* track, UInt64 target, bool byChunk, RunPos* found) {
    qmf_TrackSampleTables& t = track->m_tables;
    const qmf_TableRecord& stsc = t.m_stsc;
    if (stsc.m_size == 0 || stsc.m_rowCount == 0) return QMF_ERCD_FORMAT;
    const qmf_TrackTableState* state = track->mp_state;
    RunPos first{0, state->m_firstSample, tcell(track, QMF_TABLE_STSC, 0, 0)};
    bool cursorSet = t.m_stscCursorRow != 0 && t.m_stscCursorRow < stsc.m_rowCount;
    RunPos cursor = cursorSet ? RunPos{t.m_stscCursorRow, t.m_stscCursorSample, tcell(track, QMF_TABLE_STSC, t.m_stscCursorRow, 0)} : first;
    UInt32 lastRow = stsc.m_rowCount - 1;
    UInt64 lastFirst = tcell(track, QMF_TABLE_STSC, lastRow, 0), endChunk = stsc_end_chunk(track);
    UInt64 lastSpan = endChunk > lastFirst ? (endChunk - lastFirst) * tcell(track, QMF_TABLE_STSC, lastRow, 1) : 0;
    UInt64 endSample = UInt64{state->m_firstSample} + held_samples(track);
    bool lastUsable = lastSpan <= endSample - state->m_firstSample;
    RunPos last{lastRow, lastUsable ? endSample - lastSpan : 0, lastFirst};
    auto key = [&](const RunPos& p) { return byChunk ? p.m_key2 : p.m_sample; };
    RunPos pos = first;
    switch (nearest_start(target, key(first), key(cursor), cursorSet, cursor.m_row == lastRow, key(last),
                          byChunk ? endChunk : endSample, lastUsable)) {
    case 1: pos = cursor; break;
    case 2: pos = last; break;
    default: break;
    }
    while (target < key(pos)) {
        if (pos.m_row == 0) return QMF_ERCD_FORMAT;
        --pos.m_row;
        UInt64 f = tcell(track, QMF_TABLE_STSC, pos.m_row, 0);
        if (f > pos.m_key2) return QMF_ERCD_FORMAT;
        UInt64 span = (pos.m_key2 - f) * tcell(track, QMF_TABLE_STSC, pos.m_row, 1);
        if (span > pos.m_sample) return QMF_ERCD_FORMAT;
        pos.m_sample -= span;
        pos.m_key2 = f;
    }
    for (; pos.m_row < stsc.m_rowCount; ++pos.m_row) {
        UInt64 f = tcell(track, QMF_TABLE_STSC, pos.m_row, 0), next = stsc_next_first(track, pos.m_row);
        if (next < f) return QMF_ERCD_FORMAT;
        UInt64 n = tcell(track, QMF_TABLE_STSC, pos.m_row, 1);
        pos.m_key2 = f;
        UInt64 span = byChunk ? next - f : (next - f) * n;
        if (target < key(pos) + span) {
            *found = pos;
            t.m_stscCursorRow = pos.m_row;
            t.m_stscCursorSample = static_cast<UInt32>(pos.m_sample);
            return 0;
        }
        pos.m_sample += (next - f) * n;
        if (pos.m_sample > 0xFFFFFFFFull) return QMF_ERCD_FORMAT;
    }
    return QMF_ERCD_FORMAT;
}

// ---- stss -------------------------------------------------------------------------------------------

// The first stss row whose sample is at or after `sample`, or the row count; the cursor is
// left on it (or on the last row). stss rows hold 1-based numbers.
UInt32 stss_seek(qmf_Track* track, UInt32 sample) {
    qmf_TrackSampleTables& t = track->m_tables;
    const qmf_TableRecord& stss = t.m_stss;
    const UInt32 rows = stss.m_rowCount;
    if (rows == 0) return 0;
    const UInt64 wanted = UInt64{sample} + 1;
    auto distance = [&](UInt32 row) {
        UInt64 v = tcell(track, QMF_TABLE_STSS, row, 0);
        return v > wanted ? v - wanted : wanted - v;
    };
    UInt32 cursor = t.m_stssCursorRow < rows ? t.m_stssCursorRow : 0;
    UInt64 dFirst = distance(0), dCursor = distance(cursor), dLast = distance(rows - 1);
    UInt32 row = dLast < dCursor && dLast < dFirst ? rows - 1 : dCursor <= dFirst ? cursor : 0;
    while (row > 0 && tcell(track, QMF_TABLE_STSS, row - 1, 0) >= wanted) --row;
    while (row < rows && tcell(track, QMF_TABLE_STSS, row, 0) < wanted) ++row;
    t.m_stssCursorRow = row < rows ? row : rows - 1;
    t.m_stssCursorSample = tcell(track, QMF_TABLE_STSS, t.m_stssCursorRow, 0) - 1;
    return row;
}

// Maps a failure of the holding step of a lookup: sample lookups give 8201.
UInt32 ensure(qmf_Track* track, UInt32 sample, UInt32 mayLoad) {
    if (sample < track->mp_state->m_floorSample) return QMF_ERCD_SAMPLENO;
    return qmf_EnsureSampleHeld(track, sample, mayLoad);
}

}  // namespace

UInt32 qmf_EnsureSampleHeld(qmf_Track* track, UInt32 sample, UInt32 mayLoad) {
    return scoped(track, mayLoad, [&]() -> UInt32 {
        qmf_TrackTableState* state = track->mp_state;
        if (state == nullptr) return QMF_ERCD_INIT;
        if (state->m_totalsKnown != 0 && sample >= state->m_totalSamples) return QMF_ERCD_SAMPLENO;
        if (is_held(track, sample)) return 0;
        if (mayLoad == 0) return QMF_ERCD_FILE;
        if (sample < state->m_firstSample && qmf_ResetTables(track) != 0) return QMF_ERCD_INTERNAL;
        while (!is_held(track, sample)) {
            if (UInt32 r = qmf_LoadNextFragments(track); r != 0) return r == QMF_ICD_NO_FRAGMENT ? QMF_ERCD_SAMPLENO : r;
        }
        return 0;
    });
}

UInt32 qmf_EnsureChunkHeld(qmf_Track* track, UInt32 chunk, UInt32 mayLoad) {
    return scoped(track, mayLoad, [&]() -> UInt32 {
        qmf_TrackTableState* state = track->mp_state;
        if (state == nullptr) return QMF_ERCD_INIT;
        auto held = [&] { return chunk >= state->m_firstChunk && chunk < qmf_GetChunkEnd(track); };
        if (held()) return 0;
        if (mayLoad == 0) return QMF_ERCD_FILE;
        if (chunk < state->m_firstChunk && qmf_ResetTables(track) != 0) return QMF_ERCD_INTERNAL;
        while (!held()) {
            if (UInt32 r = qmf_LoadNextFragments(track); r != 0) return r == QMF_ICD_NO_FRAGMENT ? QMF_ERCD_CHUNKNO : r;
        }
        return 0;
    });
}

UInt32 qmf_SampleAtTime(qmf_Track* track, UInt32 time, UInt32* sample, UInt32* syncFlag, UInt32* offsetInSample,
                        UInt32 mayLoad) {
    return scoped(track, mayLoad, [&]() -> UInt32 {
        qmf_TrackTableState* state = track->mp_state;
        if (state == nullptr) return QMF_ERCD_INIT;
        if (time < state->m_floorTime || (state->m_totalsKnown != 0 && time >= state->m_totalDuration))
            return QMF_ERCD_SAMPLE_TIME;
        auto held = [&] { return time >= state->m_baseTime && UInt64{time} < UInt64{state->m_baseTime} + state->m_heldDuration; };
        if (!held()) {
            if (mayLoad == 0) return QMF_ERCD_FILE;
            if (time < state->m_baseTime && qmf_ResetTables(track) != 0) return QMF_ERCD_INTERNAL;
            while (!held()) {
                if (UInt32 r = qmf_LoadNextFragments(track); r != 0) return r == QMF_ICD_NO_FRAGMENT ? QMF_ERCD_SAMPLE_TIME : r;
            }
        }
        RunPos pos{};
        UInt32 count = 0, delta = 0;
        UInt32 r = stts_walk(track, time, true, &pos, &count, &delta);
        if (r != 0) return r;
        UInt64 into = time - pos.m_key2;
        UInt64 found = pos.m_sample + into / delta;
        if (found > 0xFFFFFFFFull) return QMF_ERCD_FORMAT;
        UInt32 flag = 0;
        r = qmf_IsSyncSample(track, static_cast<UInt32>(found), &flag, mayLoad);
        if (r != 0) return r;
        if (sample != nullptr) *sample = static_cast<UInt32>(found);
        if (syncFlag != nullptr) *syncFlag = flag;
        if (offsetInSample != nullptr) *offsetInSample = static_cast<UInt32>(into % delta);
        return 0;
    });
}

UInt32 qmf_TimeOfSample(qmf_Track* track, UInt32 sample, UInt32* decodeTime, UInt32* duration, UInt32 mayLoad) {
    return scoped(track, mayLoad, [&]() -> UInt32 {
        if (track->mp_state == nullptr) return QMF_ERCD_INIT;
        if (UInt32 r = ensure(track, sample, mayLoad); r != 0) return r;
        RunPos pos{};
        UInt32 count = 0, delta = 0;
        UInt32 r = stts_walk(track, sample, false, &pos, &count, &delta);
        if (r != 0) return r;
        // The window's last sample stored without a duration lasts until the next fragment of
        // the track begins (its decode time), which the window then holds too.
        const qmf_TrackTableState* state = track->mp_state;
        while (delta == 0 && mayLoad != 0 && UInt64{sample} + 1 == UInt64{state->m_firstSample} + held_samples(track) &&
               (state->m_totalsKnown == 0 || sample + 1 < state->m_totalSamples)) {
            r = qmf_LoadNextFragments(track);
            if (r == QMF_ICD_NO_FRAGMENT) break;
            if (r != 0) return r;
            if (!is_held(track, sample)) return QMF_ERCD_INTERNAL;
            r = stts_walk(track, sample, false, &pos, &count, &delta);
            if (r != 0) return r;
        }
        UInt64 time = pos.m_key2 + (sample - pos.m_sample) * UInt64{delta};
        if (time > 0xFFFFFFFFull) return QMF_ERCD_FORMAT;
        if (decodeTime != nullptr) *decodeTime = static_cast<UInt32>(time);
        if (duration != nullptr) *duration = delta;
        return 0;
    });
}

UInt32 qmf_GetSampleDuration(qmf_Track* track, UInt32 sample, UInt32* duration, UInt32 mayLoad) {
    return scoped(track, mayLoad, [&]() -> UInt32 {
        return qmf_TimeOfSample(track, sample, nullptr, duration, mayLoad);
    });
}

UInt32 qmf_IsSyncSample(qmf_Track* track, UInt32 sample, UInt32* flag, UInt32 mayLoad) {
    return scoped(track, mayLoad, [&]() -> UInt32 {
        if (track->mp_state == nullptr) return QMF_ERCD_INIT;
        if (UInt32 r = ensure(track, sample, mayLoad); r != 0) return r;
        const qmf_TableRecord& stss = track->m_tables.m_stss;
        if (stss.m_size == 0) {
            *flag = 1;
            return 0;
        }
        UInt32 row = stss_seek(track, sample);
        *flag = row < stss.m_rowCount && UInt64{tcell(track, QMF_TABLE_STSS, row, 0)} == UInt64{sample} + 1 ? 1 : 0;
        return 0;
    });
}

UInt32 qmf_FindSyncSample(qmf_Track* track, UInt32 sample, UInt32 forward, UInt32* syncSample, UInt32* timeDistance,
                          UInt32 mayLoad) {
    return scoped(track, mayLoad, [&]() -> UInt32 {
        qmf_TrackTableState* state = track->mp_state;
        if (state == nullptr) return QMF_ERCD_INIT;
        if (sample < state->m_floorSample) return QMF_ERCD_SAMPLENO;
        if (sample == 0 && forward == 0) return QMF_ERCD_MOVIE_NOSAMPLE;
        if (state->m_totalsKnown != 0 && UInt64{sample} + 1 > state->m_totalSamples) return QMF_ERCD_SAMPLENO;
        UInt32 t0 = 0;
        if (UInt32 r = qmf_TimeOfSample(track, sample, &t0, nullptr, mayLoad); r != 0) return r;
        // The answer is the nearest sync sample strictly after (or before) the sample; a test
        // that leaves the track ends the search. The rows of stss name the candidates directly;
        // when the samples held (a fragment window) list none beyond the sample, the search goes
        // on past the held samples, loading as it goes.
        UInt32 answer = 0;
        const qmf_TableRecord& stss = track->m_tables.m_stss;
        if (forward != 0) {
            UInt64 candidate = UInt64{sample} + 1;
            for (;;) {
                if (candidate > 0xFFFFFFFFull) return QMF_ERCD_MOVIE_NOSAMPLE;
                if (UInt32 r = ensure(track, static_cast<UInt32>(candidate), mayLoad); r != 0)
                    return r == QMF_ERCD_SAMPLENO ? QMF_ERCD_MOVIE_NOSAMPLE : r;
                if (stss.m_size == 0) break;  // every sample held is a sync sample
                UInt32 row = stss_seek(track, static_cast<UInt32>(candidate));
                if (row < stss.m_rowCount) {
                    candidate = UInt64{tcell(track, QMF_TABLE_STSS, row, 0)} - 1;
                    UInt32 r = ensure(track, static_cast<UInt32>(candidate), mayLoad);
                    if (r == QMF_ERCD_SAMPLENO) return QMF_ERCD_MOVIE_NOSAMPLE;
                    if (r != 0) return r;
                    break;
                }
                candidate = UInt64{track->mp_state->m_firstSample} + held_samples(track);
            }
            answer = static_cast<UInt32>(candidate);
        } else {
            UInt32 below = sample;  // the answer lies before this sample
            for (;;) {
                if (UInt32 r = ensure(track, below - 1, mayLoad); r != 0)
                    return r == QMF_ERCD_SAMPLENO ? QMF_ERCD_MOVIE_NOSAMPLE : r;
                if (stss.m_size == 0) {
                    answer = below - 1;
                    break;
                }
                UInt32 row = stss_seek(track, below);
                if (row > 0) {
                    UInt32 value = tcell(track, QMF_TABLE_STSS, row - 1, 0);
                    if (value == 0) return QMF_ERCD_MOVIE_NOSAMPLE;
                    UInt32 r = ensure(track, value - 1, mayLoad);
                    if (r != 0) return r == QMF_ERCD_SAMPLENO ? QMF_ERCD_MOVIE_NOSAMPLE : r;
                    answer = value - 1;
                    break;
                }
                // None among the samples held before it: go on below the held samples.
                const UInt32 first = track->mp_state->m_firstSample;
                if (first == 0 || first >= below) return QMF_ERCD_MOVIE_NOSAMPLE;
                below = first;
            }
        }
        UInt32 t1 = 0;
        if (UInt32 r = qmf_TimeOfSample(track, answer, &t1, nullptr, mayLoad); r != 0) return r;
        if (syncSample != nullptr) *syncSample = answer;
        if (timeDistance != nullptr) *timeDistance = forward != 0 ? t1 - t0 : t0 - t1;
        return 0;
    });
}

UInt32 qmf_GetCompositionOffset(qmf_Track* track, UInt32 sample, UInt32* offset, UInt32 mayLoad) {
    return scoped(track, mayLoad, [&]() -> UInt32 {
        if (track->mp_state == nullptr) return QMF_ERCD_INIT;
        if (UInt32 r = ensure(track, sample, mayLoad); r != 0) return r;
        qmf_TrackSampleTables& t = track->m_tables;
        const qmf_TableRecord& ctts = t.m_ctts;
        if (ctts.m_size == 0) {
            *offset = 0;
            return 0;
        }
        // The cursor walks backward or forward from where it was left.
        UInt32 row = t.m_cttsCursorRow < ctts.m_rowCount ? t.m_cttsCursorRow : 0;
        UInt64 start = row == 0 ? track->mp_state->m_firstSample : t.m_cttsCursorSample;
        while (sample < start) {
            if (row == 0) return QMF_ERCD_FORMAT;
            --row;
            UInt32 c = tcell(track, QMF_TABLE_CTTS, row, 0);
            if (c > start) return QMF_ERCD_FORMAT;
            start -= c;
        }
        for (; row < ctts.m_rowCount; ++row) {
            UInt32 c = tcell(track, QMF_TABLE_CTTS, row, 0);
            if (sample < start + c) {
                t.m_cttsCursorRow = row;
                t.m_cttsCursorSample = static_cast<UInt32>(start);
                *offset = tcell(track, QMF_TABLE_CTTS, row, 1);
                return 0;
            }
            start += c;
        }
        return QMF_ERCD_FORMAT;
    });
}

UInt32 qmf_GetSampleSize(qmf_Track* track, UInt32 sample, UInt32* size, UInt32 mayLoad) {
    return scoped(track, mayLoad, [&]() -> UInt32 {
        if (track->mp_state == nullptr) return QMF_ERCD_INIT;
        const qmf_SizeTable& stsz = track->m_tables.m_stsz;
        if (stsz.m_size == 0) return QMF_ERCD_FORMAT;
        if (UInt32 r = ensure(track, sample, mayLoad); r != 0) return r;
        if (!is_held(track, sample)) return QMF_ERCD_NOTFOUND;
        if (stsz.m_constantSize != 0) {
            *size = stsz.m_constantSize;
            return 0;
        }
        UInt32 row = sample - track->mp_state->m_firstSample;
        if (track->mp_cache != nullptr) {
            *size = tcell(track, QMF_TABLE_STSZ, row, 0);
            return 0;
        }
        if (row >= stsz.m_rowCount || qmf_RowTable_GetCell(stsz.mp_rows, row, 0, size) != 0) return QMF_ERCD_NOTFOUND;
        return 0;
    });
}

UInt32 qmf_SumSampleSizes(qmf_Track* track, UInt32 first, UInt32 last, UInt64* sum) {
    return scoped(track, 1, [&]() -> UInt32 {
        if (track->mp_state == nullptr) return QMF_ERCD_INIT;
        *sum = 0;
        if (last < first) return 0;
        if (!is_held(track, first) || !is_held(track, last)) return QMF_ERCD_SAMPLENO;
        const qmf_SizeTable& stsz = track->m_tables.m_stsz;
        if (stsz.m_constantSize != 0) {
            *sum = UInt64{stsz.m_constantSize} * (UInt64{last} - first + 1);
            return 0;
        }
        UInt32 base = track->mp_state->m_firstSample;
        if (last - base >= stsz.m_rowCount) return QMF_ERCD_SAMPLENO;
        if (track->mp_cache != nullptr) {
            UInt64 total = 0;
            for (UInt32 s = first; s <= last; ++s) total += tcell(track, QMF_TABLE_STSZ, s - base, 0);
            *sum = total;
            return 0;
        }
        UInt32 row = first - base;
        qmf_RowBlock* block = qmf_RowTable_FindBlock(stsz.mp_rows, &row);
        UInt64 total = 0;
        UInt32 left = last - first + 1;
        for (; block != nullptr && left > 0; block = block->mp_next, row = 0) {
            if (block->mp_cells32 == nullptr) return QMF_ERCD_FORMAT;
            for (; row < block->m_rowCount && left > 0; ++row, --left) total += block->mp_cells32[size_t{row} * block->m_width];
        }
        if (left > 0) return QMF_ERCD_FORMAT;
        *sum = total;
        return 0;
    });
}

UInt32 qmf_ChunkOfSample(qmf_Track* track, UInt32 sample, UInt32* chunk, UInt32* firstSampleOfChunk, UInt32 mayLoad) {
    return scoped(track, mayLoad, [&]() -> UInt32 {
        if (track->mp_state == nullptr) return QMF_ERCD_INIT;
        const qmf_TrackSampleTables& t = track->m_tables;
        if (t.m_stsc.m_size == 0 || t.m_stco.m_size == 0) return QMF_ERCD_FORMAT;
        if (ensure(track, sample, mayLoad) != 0) return QMF_ERCD_SAMPLENO;
        RunPos pos{};
        if (UInt32 r = stsc_walk(track, sample, false, &pos); r != 0) return r;
        UInt64 n = tcell(track, QMF_TABLE_STSC, pos.m_row, 1);
        if (n == 0) return QMF_ERCD_FORMAT;
        UInt64 k = (sample - pos.m_sample) / n;
        UInt64 c = pos.m_key2 + k - 1;
        if (pos.m_key2 == 0 || c > 0xFFFFFFFFull) return QMF_ERCD_FORMAT;
        if (chunk != nullptr) *chunk = static_cast<UInt32>(c);
        if (firstSampleOfChunk != nullptr) *firstSampleOfChunk = static_cast<UInt32>(pos.m_sample + k * n);
        return 0;
    });
}

UInt32 qmf_DescribeChunk(qmf_Track* track, UInt32 chunk, UInt32* firstSample, UInt32* samplesPerChunk,
                         UInt32* descriptionIndex) {
    return scoped(track, 1, [&]() -> UInt32 {
        if (track->mp_state == nullptr) return QMF_ERCD_INIT;
        const qmf_TrackSampleTables& t = track->m_tables;
        if (chunk < track->mp_state->m_firstChunk || chunk >= qmf_GetChunkEnd(track) || t.m_stsc.m_rowCount == 0)
            return QMF_ERCD_CHUNKNO;
        RunPos pos{};
        if (stsc_walk(track, UInt64{chunk} + 1, true, &pos) != 0) return QMF_ERCD_CHUNKNO;
        UInt64 n = tcell(track, QMF_TABLE_STSC, pos.m_row, 1);
        UInt64 first = pos.m_sample + (UInt64{chunk} + 1 - pos.m_key2) * n;
        if (first > 0xFFFFFFFFull) return QMF_ERCD_FORMAT;
        if (firstSample != nullptr) *firstSample = static_cast<UInt32>(first);
        if (samplesPerChunk != nullptr) *samplesPerChunk = static_cast<UInt32>(n);
        if (descriptionIndex != nullptr) *descriptionIndex = tcell(track, QMF_TABLE_STSC, pos.m_row, 2);
        return 0;
    });
}

UInt32 qmf_GetChunkOffset(qmf_Track* track, UInt32 chunk, UInt64* offset) {
    return scoped(track, 1, [&]() -> UInt32 {
        if (track->mp_state == nullptr) return QMF_ERCD_INIT;
        UInt32 first = track->mp_state->m_firstChunk;
        if (chunk < first || chunk >= qmf_GetChunkEnd(track)) return QMF_ERCD_NOTFOUND;
        if (track->mp_cache != nullptr) {
            *offset = tcell(track, QMF_TABLE_STCO, chunk - first, 0);
            return 0;
        }
        if (qmf_RowTable_GetCell64(track->m_tables.m_stco.mp_rows, chunk - first, 0, offset) != 0) return QMF_ERCD_NOTFOUND;
        return 0;
    });
}

UInt32 qmf_SampleFileOffset(qmf_Track* track, UInt32 sample, UInt64* offset, UInt32* chunk) {
    return scoped(track, 1, [&]() -> UInt32 {
        UInt32 c = 0, first = 0;
        if (qmf_ChunkOfSample(track, sample, &c, &first, 0) != 0) return QMF_ERCD_FORMAT;
        UInt64 base = 0, lead = 0;
        if (qmf_GetChunkOffset(track, c, &base) != 0) return QMF_ERCD_FORMAT;
        if (sample != first && qmf_SumSampleSizes(track, first, sample - 1, &lead) != 0) return QMF_ERCD_FORMAT;
        if (lead > ~UInt64{0} - base) return QMF_ERCD_FORMAT;
        *offset = base + lead;
        if (chunk != nullptr) *chunk = c;
        return 0;
    });
}

UInt32 qmf_GetChunkFirstSample(qmf_Track* track, UInt32 chunk, UInt32* first, UInt32 mayLoad) {
    return scoped(track, mayLoad, [&]() -> UInt32 {
        if (track->mp_state == nullptr) return QMF_ERCD_INIT;
        if (chunk < track->mp_state->m_floorChunk) return QMF_ERCD_SAMPLENO;
        if (UInt32 r = qmf_EnsureChunkHeld(track, chunk, mayLoad); r != 0) return r;
        return qmf_DescribeChunk(track, chunk, first, nullptr, nullptr);
    });
}

UInt32 qmf_GetSamplesPerChunk(qmf_Track* track, UInt32 chunk, UInt32* count, UInt32 mayLoad) {
    return scoped(track, mayLoad, [&]() -> UInt32 {
        if (track->mp_state == nullptr) return QMF_ERCD_INIT;
        if (chunk < track->mp_state->m_floorChunk) return QMF_ERCD_SAMPLENO;
        if (UInt32 r = qmf_EnsureChunkHeld(track, chunk, mayLoad); r != 0) return r;
        return qmf_DescribeChunk(track, chunk, nullptr, count, nullptr);
    });
}

UInt32 qmf_GetChunkDescription(qmf_Track* track, UInt32 chunk, UInt32* description, UInt32 mayLoad) {
    return scoped(track, mayLoad, [&]() -> UInt32 {
        if (track->mp_state == nullptr) return QMF_ERCD_INIT;
        if (chunk < track->mp_state->m_floorChunk) return QMF_ERCD_SAMPLENO;
        if (UInt32 r = qmf_EnsureChunkHeld(track, chunk, mayLoad); r != 0) return r;
        return qmf_DescribeChunk(track, chunk, nullptr, nullptr, description);
    });
}

UInt32 qmf_GetChunkSize(qmf_Track* track, UInt32 chunk, UInt64* size, UInt32 mayLoad) {
    return scoped(track, mayLoad, [&]() -> UInt32 {
        UInt32 first = 0, count = 0;
        if (UInt32 r = qmf_GetSamplesPerChunk(track, chunk, &count, mayLoad); r != 0) return r;
        if (UInt32 r = qmf_DescribeChunk(track, chunk, &first, &count, nullptr); r != 0) return r;
        if (count == 0) {
            *size = 0;
            return 0;
        }
        return qmf_SumSampleSizes(track, first, first + count - 1, size);
    });
}

UInt32 qmf_GetSampleInfo(qmf_Track* track, UInt32 sample, UInt32 withChunkRest, qmf_SampleInfo* info, UInt32 mayLoad) {
    return scoped(track, mayLoad, [&]() -> UInt32 {
        qmf_TrackTableState* state = track->mp_state;
        if (state == nullptr) return QMF_ERCD_INIT;
        if (UInt32 r = ensure(track, sample, mayLoad); r != 0) return r;
        qmf_SampleInfo out{};
        UInt32 chunk = 0, time = 0, perChunk = 0, first = 0;
        if (qmf_SampleFileOffset(track, sample, &out.m_offset, &chunk) != 0) return QMF_ERCD_FORMAT;
        if (qmf_GetSampleSize(track, sample, &out.m_size, 0) != 0) out.m_size = 0xFFFFFFFF;
        if (qmf_TimeOfSample(track, sample, &time, &out.m_duration, 0) != 0) return QMF_ERCD_FORMAT;
        if (qmf_IsSyncSample(track, sample, &out.m_sync, 0) != 0) return QMF_ERCD_FORMAT;
        if (qmf_GetCompositionOffset(track, sample, &out.m_compositionOffset, 0) != 0) return QMF_ERCD_FORMAT;
        if (qmf_DescribeChunk(track, chunk, &first, &perChunk, &out.m_descriptionIndex) != 0) return QMF_ERCD_FORMAT;
        if (withChunkRest != 0) {
            if (perChunk == 0 || sample < first) return QMF_ERCD_FORMAT;
            UInt64 lastSample = UInt64{first} + perChunk - 1;
            if (lastSample < sample || lastSample > 0xFFFFFFFFull) return QMF_ERCD_FORMAT;
            UInt32 last = static_cast<UInt32>(lastSample);
            if (qmf_SumSampleSizes(track, sample, last, &out.m_restBytes) != 0) return QMF_ERCD_FORMAT;
            UInt64 restDuration = 0;
            for (UInt32 s = sample; s <= last; ++s) {
                UInt32 d = 0;
                if (qmf_TimeOfSample(track, s, nullptr, &d, 0) != 0) return QMF_ERCD_FORMAT;
                restDuration += d;
            }
            if (restDuration > 0xFFFFFFFFull) return QMF_ERCD_FORMAT;
            out.m_restDuration = static_cast<UInt32>(restDuration);
            out.m_restSamples = last - sample + 1;
        }
        *info = out;
        state->m_nextSample = sample + 1;
        return 0;
    });
}

UInt32 qmf_GetChunkInfo(qmf_Track* track, UInt32 sample, qmf_ChunkInfo* info, UInt32 mayLoad) {
    return scoped(track, mayLoad, [&]() -> UInt32 {
        qmf_TrackTableState* state = track->mp_state;
        if (state == nullptr) return QMF_ERCD_INIT;
        if (UInt32 r = ensure(track, sample, mayLoad); r != 0) return r;
        UInt64 offset = 0;
        UInt32 chunk = 0, first = 0, n = 0;
        if (qmf_SampleFileOffset(track, sample, &offset, &chunk) != 0) return QMF_ERCD_FORMAT;
        if (qmf_DescribeChunk(track, chunk, &first, &n, nullptr) != 0) return QMF_ERCD_FORMAT;
        if (sample < first) return QMF_ERCD_SAMPLENO;
        if (n < sample - first) return QMF_ERCD_FORMAT;
        info->m_samplesPerChunk = n;
        info->m_positionInChunk = sample - first + 1;
        info->m_samplesToEnd = first + n - sample;
        state->m_nextSample = sample + 1;
        return 0;
    });
}
