// Movie fragments once read: where their runs lie, each sample's values from trun, tfhd and
// trex, and the fragment window of a track: its tables hold the samples of at most two
// fragments (the movie box's own samples count as the first), loaded in file order as
// lookups need them, the oldest dropped when a third comes in.
#include "mp4lib/qmf.h"

namespace {

// The columns of a run's rows are 0 for duration, 1 for size, 2 for flags and 3 for composition
// offset. A cell that cannot be read is reported as a missing sample.
UInt32 row_value(const qmf_TrackRun* run, UInt32 index, UInt32 column, UInt32* value) {
    return qmf_RowTable_GetCell(run->mp_rows, index, column, value) == 0 ? 0 : QMF_ERCD_NOSAMPLE;
}

// The data end of a track fragment: the largest end of its runs of known position.
bool data_end(qmf_Movie* movie, const qmf_TrackFragment* traf, UInt64* end) {
    const qmf_TrackExtends* trex = qmf_FindTrackExtends(movie, traf->m_trackId);
    bool known = false;
    for (const qmf_TrackRun* run = traf->mp_firstRun; run != nullptr; run = run->mp_next) {
        if (run->m_positionKnown == 0) continue;
        UInt64 sum = run->m_position;
        bool whole = true;
        for (UInt32 k = 0; k < run->m_sampleCount && whole; ++k) {
            UInt32 size = 0;
            // The sum is tested for wrapping round at 64 bits. A run whose sizes cannot all be
            // found or added is left out of the result.
            whole = qmf_GetRunSampleSize(traf, trex, run, k, &size) == 0 && sum + size >= sum;
            sum += size;
        }
        if (!whole) continue;
        if (!known || sum > *end) *end = sum;
        known = true;
    }
    return known;
}

// The result of a failed sample value as the window reports it.
UInt32 window_failure(UInt32 r) {
    if (r == QMF_ERCD_OVER_RANGE) return QMF_ERCD_OVER_DATAOFFSET;
    if (r == QMF_ERCD_NOSAMPLE) return QMF_ERCD_NOSAMPLE;
    return QMF_ERCD_FORMAT;
}

// A track fragment's decode time (tfdt) is where its first sample starts: the sample held
// before it lasts until then, over a gap or cut short by an overlap. A sample stored with no
// duration lasts until the next fragment's decode time. A fragment whose first sample has no
// duration keeps the samples before it as they are: its decode time is not its sample's
// (ffmpeg's fragment of every frame, written before the sample's duration was known, gives it
// the next fragment's time and the sample starts where the one before it ends).
UInt32 meet_decode_time(qmf_Track* track, const qmf_TrackFragment* traf, const qmf_TrackExtends* trex) {
    // It compares the new fragment with the last sample held, so it has to run before any sample
    // of the new fragment is added.
    const qmf_TrackTableState* state = track->mp_state;
    const qmf_TableRecord& stts = track->m_tables.m_stts;
    if (traf->m_tfdtSize == 0 || traf->mp_firstRun == nullptr || traf->mp_firstRun->m_sampleCount == 0 ||
        track->m_tables.m_stsz.m_sampleCount == 0 || stts.m_rowCount == 0)
        return 0;
    UInt32 first = 0;
    if (qmf_GetRunSampleDuration(traf, trex, traf->mp_firstRun, 0, &first) != 0 || first == 0) return 0;
    UInt32 last = 0;
    // The last sample cannot be longer than everything held. Without this test the start worked
    // out below could lie before the window.
    if (qmf_RowTable_GetCell(stts.mp_rows, stts.m_rowCount - 1, 1, &last) != 0 || last > state->m_heldDuration)
        return QMF_ERCD_FORMAT;
    // With a base of 0, 3000 held and a last sample of 1000, the end is 3000 and the last start
    // 2000. A decode time of 3500 makes that sample 1500 long, 2600 makes it 600, and 2000 changes
    // nothing.
    const UInt64 end = UInt64{state->m_baseTime} + state->m_heldDuration, lastStart = end - last;
    // A time at or before the last sample's start cannot be met: the durations hold.
    if (traf->m_decodeTime == end || traf->m_decodeTime <= lastStart || traf->m_decodeTime > 0xFFFFFFFFull) return 0;
    return qmf_SetLastSampleDuration(track, static_cast<UInt32>(traf->m_decodeTime - lastStart));
}

}  // namespace

void qmf_FreeTrackRuns(qmf_TrackRun* run) {
    while (run != nullptr) {
        // The link is read before the run that holds it is freed.
        qmf_TrackRun* next = run->mp_next;
        qmf_RowTable_Release(run->mp_rows);
        qmf_Free(run);
        run = next;
    }
}

void qmf_FreeTrackFragment(qmf_TrackFragment* traf) {
    if (traf == nullptr) return;
    qmf_FreeTrackRuns(traf->mp_firstRun);
    qmf_Free(traf);
}

// Frees the fragment with its track fragments but does not take it out of the movie's list;
// qmf_FreeMovieFragments empties the whole list.
void qmf_FreeMovieFragment(qmf_MovieFragment* fragment) {
    if (fragment == nullptr) return;
    for (UInt32 i = 0; i < fragment->m_trafCount; ++i) qmf_FreeTrackFragment(fragment->mp_trafs[i]);
    qmf_Free(fragment);
}

void qmf_FreeMovieFragments(qmf_Movie* movie) {
    qmf_MovieFragment* fragment = movie->mp_firstFragment;
    while (fragment != nullptr) {
        qmf_MovieFragment* next = fragment->mp_next;
        qmf_FreeMovieFragment(fragment);
        fragment = next;
    }
    movie->mp_firstFragment = nullptr;
    movie->m_loadedFragments = 0;
}

void qmf_FreeMovieExtends(qmf_MovieExtends* extends) {
    if (extends == nullptr) return;
    for (UInt32 i = 0; i < extends->m_trexCount; ++i) qmf_Free(extends->mp_trex[i]);
    qmf_Free(extends);
}

// Null means that the movie has no defaults for the track. The value getters below then need the
// run or the track fragment to give the value, or they fail with QMF_ERCD_FORMAT.
qmf_TrackExtends* qmf_FindTrackExtends(qmf_Movie* movie, UInt32 trackId) {
    if (movie == nullptr || movie->mp_mvex == nullptr) return nullptr;
    for (UInt32 i = 0; i < movie->mp_mvex->m_trexCount; ++i) {
        if (movie->mp_mvex->mp_trex[i]->m_trackId == trackId) return movie->mp_mvex->mp_trex[i];
    }
    return nullptr;
}

// The nearest source wins: the run's own column, then the track fragment's default, then the
// track's trex. The duration getter and the description getter keep the same order, though the
// latter has no run column.
UInt32 qmf_GetRunSampleSize(const qmf_TrackFragment* traf, const qmf_TrackExtends* trex, const qmf_TrackRun* run,
                            UInt32 index, UInt32* size) {
    if (index >= run->m_sampleCount) return QMF_ERCD_NOSAMPLE;
    if ((run->m_flags & QMF_TRUN_SIZE) != 0) return row_value(run, index, 1, size);
    if ((traf->m_tfhdFlags & QMF_TFHD_SIZE) != 0) *size = traf->m_defaultSize;
    else if (trex != nullptr) *size = trex->m_defaultSize;
    else return QMF_ERCD_FORMAT;
    return 0;
}

UInt32 qmf_GetRunSampleDuration(const qmf_TrackFragment* traf, const qmf_TrackExtends* trex, const qmf_TrackRun* run,
                                UInt32 index, UInt32* duration) {
    if (index >= run->m_sampleCount) return QMF_ERCD_NOSAMPLE;
    if ((run->m_flags & QMF_TRUN_DURATION) != 0) return row_value(run, index, 0, duration);
    if ((traf->m_tfhdFlags & QMF_TFHD_DURATION) != 0) *duration = traf->m_defaultDuration;
    else if (trex != nullptr) *duration = trex->m_defaultDuration;
    else return QMF_ERCD_FORMAT;
    return 0;
}

UInt32 qmf_IsRunSampleSync(const qmf_TrackFragment* traf, const qmf_TrackExtends* trex, const qmf_TrackRun* run,
                           UInt32 index, UInt32* sync) {
    if (index >= run->m_sampleCount) return QMF_ERCD_NOSAMPLE;
    UInt32 flags = 0;
    // The first-sample flags go before the run's flags column, but for index 0 alone. A run can so
    // mark its first sample as sync while the rest take the default.
    if (index == 0 && (run->m_flags & QMF_TRUN_FIRST_FLAGS) != 0) flags = run->m_firstSampleFlags;
    else if ((run->m_flags & QMF_TRUN_FLAGS) != 0) {
        if (UInt32 r = row_value(run, index, 2, &flags); r != 0) return r;
    } else if ((traf->m_tfhdFlags & QMF_TFHD_FLAGS) != 0) flags = traf->m_defaultFlags;
    else if (trex != nullptr) flags = trex->m_defaultFlags;
    else return QMF_ERCD_FORMAT;
    *sync = (flags & QMF_SAMPLE_NOT_SYNC) == 0 ? 1 : 0;
    return 0;
}

UInt32 qmf_GetFragmentSampleDescIndex(const qmf_TrackFragment* traf, const qmf_TrackExtends* trex, UInt32* index) {
    if ((traf->m_tfhdFlags & QMF_TFHD_DESCRIPTION) != 0) *index = traf->m_descriptionIndex;
    else if (trex != nullptr) *index = trex->m_descriptionIndex;
    else return QMF_ERCD_FORMAT;
    return 0;
}

UInt32 qmf_CountTrackFragments(const qmf_MovieFragment* fragment, UInt32 trackId) {
    UInt32 count = 0;
    for (UInt32 i = 0; fragment != nullptr && i < fragment->m_trafCount; ++i)
        if (fragment->mp_trafs[i]->m_trackId == trackId) ++count;
    return count;
}

UInt32 qmf_GetTrackFragmentOfTrack(const qmf_MovieFragment* fragment, UInt32 trackId, UInt32 n, qmf_TrackFragment** traf) {
    *traf = nullptr;
    for (UInt32 i = 0; fragment != nullptr && i < fragment->m_trafCount; ++i) {
        if (fragment->mp_trafs[i]->m_trackId != trackId) continue;
        // `n` counts from 0 over this track's fragments only, so it goes down just on a matching
        // id.
        if (n-- == 0) {
            *traf = fragment->mp_trafs[i];
            return 0;
        }
    }
    return QMF_ERCD_NOTFOUND;
}

// `sample` counts from 0 across all runs of the track fragment. With runs of 3 and 5 samples,
// sample 4 is index 1 of run 1. Empty runs hold no sample but still count in the run index.
UInt32 qmf_LocateRunSample(const qmf_TrackFragment* traf, UInt32 sample, UInt32* runIndex, UInt32* indexInRun,
                           const qmf_TrackRun** run) {
    UInt32 r = 0;
    for (const qmf_TrackRun* t = traf != nullptr ? traf->mp_firstRun : nullptr; t != nullptr; t = t->mp_next, ++r) {
        if (sample < t->m_sampleCount) {
            *runIndex = r;
            *indexInRun = sample;
            *run = t;
            return 0;
        }
        sample -= t->m_sampleCount;
    }
    return QMF_ERCD_NOSAMPLE;
}

// Both ends are included, and first > last is an empty range with a sum of 0. On failure the sum
// may already hold part of the sizes.
UInt32 qmf_SumRunSampleSizes(const qmf_TrackExtends* trex, const qmf_TrackFragment* traf, const qmf_TrackRun* run,
                             UInt32 first, UInt32 last, UInt64* sum) {
    *sum = 0;
    if (first > last) return 0;
    if (last >= run->m_sampleCount) return QMF_ERCD_NOSAMPLE;
    for (UInt32 k = first; k <= last; ++k) {
        UInt32 size = 0;
        if (UInt32 r = qmf_GetRunSampleSize(traf, trex, run, k, &size); r != 0) return r;
        *sum += size;
    }
    return 0;
}

UInt32 qmf_GetFragmentSampleInfo(const qmf_TrackFragment* traf, const qmf_TrackExtends* trex, UInt32 sample,
                                 qmf_FragmentSampleInfo* info, UInt32* descriptionIndex) {
    UInt32 runIndex = 0, k = 0;
    const qmf_TrackRun* run = nullptr;
    if (UInt32 r = qmf_LocateRunSample(traf, sample, &runIndex, &k, &run); r != 0) return r;
    qmf_FragmentSampleInfo got{};
    UInt64 before = 0;
    // For k = 0 nothing lies before the sample, and k - 1 would wrap round to the largest number.
    UInt32 r = k == 0 ? 0 : qmf_SumRunSampleSizes(trex, traf, run, 0, k - 1, &before);
    if (r == 0) r = qmf_GetRunSampleSize(traf, trex, run, k, &got.m_size);
    if (r == 0) r = qmf_GetRunSampleDuration(traf, trex, run, k, &got.m_duration);
    if (r == 0) r = qmf_IsRunSampleSync(traf, trex, run, k, &got.m_sync);
    if (r == 0 && (run->m_flags & QMF_TRUN_COMPOSITION) != 0) r = row_value(run, k, 3, &got.m_compositionOffset);
    if (r == 0 && descriptionIndex != nullptr) r = qmf_GetFragmentSampleDescIndex(traf, trex, descriptionIndex);
    if (r != 0) return r;
    // Samples lie back to back in a run, so the sample starts after the sizes before it: at a run
    // position of 5000 with sizes 100 and 250, sample 2 starts at 5350. `info` is filled after
    // every lookup has succeeded.
    got.m_position = run->m_position + before;
    *info = got;
    return 0;
}

UInt32 qmf_GetTrackFragmentDuration(const qmf_TrackFragment* traf, UInt32 trexDefaultDuration, UInt64* duration) {
    *duration = 0;
    // A local trex that carries just the given duration lets the shared getter fall back on it
    // when neither the run nor the track fragment has one.
    qmf_TrackExtends defaults{};
    defaults.m_defaultDuration = trexDefaultDuration;
    for (const qmf_TrackRun* run = traf->mp_firstRun; run != nullptr; run = run->mp_next) {
        for (UInt32 k = 0; k < run->m_sampleCount; ++k) {
            UInt32 d = 0;
            if (UInt32 r = qmf_GetRunSampleDuration(traf, &defaults, run, k, &d); r != 0) return r;
            *duration += d;
        }
    }
    return 0;
}

// The base is the track fragment's own offset if it has one, else the moof's position if so
// flagged or if there is no previous track fragment, else the data end of the previous one. That
// last case reads the previous runs' positions, so track fragments are resolved in order.
void qmf_ResolveRunPositions(qmf_MovieFragment* fragment, qmf_TrackFragment* previous, qmf_TrackFragment* traf) {
    qmf_Movie* movie = fragment->mp_movie;
    UInt64 base = fragment->m_position;
    bool baseKnown = true;
    if ((traf->m_tfhdFlags & QMF_TFHD_BASE_OFFSET) != 0) {
        base = traf->m_baseDataOffset;
    } else if ((traf->m_tfhdFlags & QMF_TFHD_BASE_IS_MOOF) != 0) {
        // Every track fragment of such a moof counts its offsets from the moof.
        base = fragment->m_position;
    } else if (previous != nullptr) {
        baseKnown = data_end(movie, previous, &base);
    }
    const qmf_TrackExtends* trex = qmf_FindTrackExtends(movie, traf->m_trackId);
    const qmf_TrackRun* before = nullptr;
    for (qmf_TrackRun* run = traf->mp_firstRun; run != nullptr; before = run, run = run->mp_next) {
        run->m_positionKnown = 0;
        if ((run->m_flags & QMF_TRUN_DATA_OFFSET) != 0) {
            if (!baseKnown) continue;
            const Int64 offset = run->m_dataOffset;
            // An offset that would lead below 0 or wrap round leaves the position unknown. From a
            // base of 1000, -200 gives 800, while -1200 is refused.
            if (offset < 0 ? base < static_cast<UInt64>(-offset) : base + static_cast<UInt64>(offset) < base) continue;
            run->m_position = offset < 0 ? base - static_cast<UInt64>(-offset) : base + static_cast<UInt64>(offset);
            run->m_positionKnown = 1;
        } else if (before == nullptr) {
            if (!baseKnown) continue;
            run->m_position = base;
            run->m_positionKnown = 1;
        } else if (before->m_positionKnown != 0) {
            UInt64 at = before->m_position;
            bool whole = true;
            for (UInt32 k = 0; k < before->m_sampleCount && whole; ++k) {
                UInt32 size = 0;
                whole = qmf_GetRunSampleSize(traf, trex, before, k, &size) == 0 && at + size >= at;
                at += size;
            }
            if (!whole) continue;
            run->m_position = at;
            run->m_positionKnown = 1;
        }
    }
}

UInt32 qmf_GetMovieFragment(qmf_Movie* movie, qmf_ReadContext* context, UInt64 position, qmf_MovieFragment** fragment,
                            UInt64* next) {
    // A fragment already loaded is known by its position and is not read again. It stays in the
    // movie's list, so callers must not free it.
    for (qmf_MovieFragment* f = movie->mp_firstFragment; f != nullptr; f = f->mp_next) {
        if (f->m_position == position) {
            *fragment = f;
            *next = f->m_nextPosition;
            return 0;
        }
    }
    return qmf_LoadMovieFragment(movie, context, position, fragment, next);
}

// ---- the fragment window of a track ---------------------------------------------------------------------

UInt32 qmf_DropOldestFragments(qmf_Track* track, UInt32 count) {
    qmf_TrackTableState* state = track->mp_state;
    if (state == nullptr) return QMF_ERCD_INIT;
    // A count above the number held is cut down to it, so a large count empties the window.
    if (count > state->m_fragmentCount) count = state->m_fragmentCount;
    if (count == 0) return QMF_ERCD_NOSAMPLE;
    qmf_TrackSampleTables& t = track->m_tables;
    UInt32 lastChunk = 0, first = 0, perChunk = 0;
    // Column 2 of a fragment's row is its last chunk. That chunk's first sample plus its sample
    // count is where the kept samples begin.
    if (qmf_RowTable_GetCell(state->mp_fragments, count - 1, 2, &lastChunk) != 0) return QMF_ERCD_STBL;
    if (qmf_DescribeChunk(track, lastChunk, &first, &perChunk, nullptr) != 0) return QMF_ERCD_STBL;
    // Up to here nothing has been changed, so these early returns leave the tables as they were.
    if (t.m_stts.m_size == 0 || t.m_stsc.m_size == 0 || t.m_stsz.m_size == 0 || t.m_stco.m_size == 0)
        return QMF_ERCD_STBL;
    const UInt32 kept = first + perChunk;  // the first sample kept
    const UInt32 dropped = kept - state->m_firstSample;
    // A failed deletion leaves the tables half cut: they are reset and the failure reported.
    auto fail = [&]() -> UInt32 {
        qmf_ResetTables(track);
        return QMF_ERCD_INTERNAL;
    };
    // A run that goes on into the kept samples keeps its rest (a composition table made after
    // the first samples holds them all in one run).
    auto drop_runs = [&](qmf_TableRecord* table, UInt64* duration) -> bool {
        UInt64 covered = 0, time = 0;
        UInt32 rows = 0;
        // With 30 samples to drop and rows of 20 x 1000 and 25 x 500, the first row goes whole and
        // the second gives 10 and keeps 15. One row is then deleted and the dropped time is 20000
        // + 5000 = 25000.
        while (rows < table->m_rowCount && covered < dropped) {
            UInt32 c = qmf_RowCell(*table, rows, 0), d = qmf_RowCell(*table, rows, 1);
            UInt64 taken = covered + c <= dropped ? c : dropped - covered;
            covered += taken;
            time += taken * d;
            if (taken < c) {
                if (qmf_RowTable_SetCell(table->mp_rows, rows, 2, 0, static_cast<UInt32>(c - taken)) != 0) return false;
                break;
            }
            ++rows;
        }
        // The table ran out before all dropped samples were covered, so it does not agree with the
        // others.
        if (covered != dropped) return false;
        if (rows > 0 && qmf_RowTable_DeleteRows(&table->mp_rows, 0, rows - 1, 2) != 0) return false;
        table->m_rowCount -= rows;
        if (duration != nullptr) *duration = time;
        return true;
    };
    UInt64 droppedDuration = 0;
    if (!drop_runs(&t.m_stts, &droppedDuration)) return fail();
    if (t.m_ctts.m_size != 0 && t.m_ctts.m_rowCount > 0 && !drop_runs(&t.m_ctts, nullptr)) return fail();
    UInt32 stscRows = 0;
    while (stscRows < t.m_stsc.m_rowCount && qmf_RowCell(t.m_stsc, stscRows, 0) <= lastChunk + 1) ++stscRows;
    if (stscRows > 0 && qmf_RowTable_DeleteRows(&t.m_stsc.mp_rows, 0, stscRows - 1, 3) != 0) return fail();
    t.m_stsc.m_rowCount -= stscRows;
    // With one constant size there are no rows to cut, just the sample count to lower.
    if (t.m_stsz.m_constantSize == 0 && dropped > 0) {
        if (qmf_RowTable_DeleteRows(&t.m_stsz.mp_rows, 0, dropped - 1, 1) != 0) return fail();
        t.m_stsz.m_rowCount -= dropped;
    }
    t.m_stsz.m_sampleCount -= dropped;
    // Both ends count: from first chunk 4 to last chunk 6 there are three chunks to delete.
    const UInt32 chunks = lastChunk - state->m_firstChunk + 1;
    if (qmf_RowTable_DeleteRows64(&t.m_stco.mp_rows, 0, chunks - 1, 1) != 0) return fail();
    t.m_stco.m_rowCount -= chunks;
    // Sync rows number samples from 1, while `kept` is the number of samples before the first kept
    // one. With kept = 50, rows up to 50 go and 51 stays.
    UInt32 syncRows = 0;
    while (syncRows < t.m_stss.m_rowCount && qmf_RowCell(t.m_stss, syncRows, 0) <= kept) ++syncRows;
    if (syncRows > 0 && qmf_RowTable_DeleteRows(&t.m_stss.mp_rows, 0, syncRows - 1, 1) != 0) return fail();
    t.m_stss.m_rowCount -= syncRows;
    if (qmf_RowTable_DeleteRows(&state->mp_fragments, 0, count - 1, 3) != 0) return fail();
    state->m_firstSample = kept;
    // The dropped time moves from the held duration to the base, so the end of the window, base
    // plus held, stays where it was.
    state->m_baseTime += static_cast<UInt32>(droppedDuration);
    state->m_heldDuration -= static_cast<UInt32>(droppedDuration);
    state->m_fragmentCount -= count;
    state->m_firstChunk = lastChunk + 1;
    // A reader that was still in the dropped samples is moved on to the first one held.
    if (state->m_nextSample < kept) state->m_nextSample = kept;
    // The rows moved: the walks start again from the first row.
    t.m_sttsCursorRow = t.m_sttsCursorSample = t.m_sttsCursorTime = 0;
    t.m_stscCursorRow = t.m_stscCursorSample = 0;
    t.m_stssCursorRow = t.m_stssCursorSample = 0;
    t.m_cttsCursorRow = t.m_cttsCursorSample = 0;
    return 0;
}

// Adds one step to the window: the movie box's own samples while m_nextFragmentPos is 0, then the
// fragment at that position. A return of 0 may also mean a step without samples of this track;
// QMF_ICD_NO_FRAGMENT means the end.
UInt32 qmf_LoadNextFragment(qmf_Track* track) {
    qmf_TrackTableState* state = track->mp_state;
    if (state == nullptr) return QMF_ERCD_INIT;
    qmf_ReadContext* context = state->mp_readContext;
    if (context == nullptr || context->m_fragmentSeen == 0) return QMF_ICD_NO_FRAGMENT;
    if (qmf_RestoreFile(context) != 0) return QMF_ERCD_FILE;
    qmf_Movie* movie = track->mp_movie;
    qmf_TrackSampleTables& t = track->m_tables;
    // What the tables held before this fragment's samples (after a drop of the oldest one):
    // a fragment without samples of this track adds no row to the window.
    UInt32 chunksBefore = t.m_stco.m_rowCount;
    UInt32 samplesBefore = t.m_stsz.m_sampleCount;
    UInt32 sequence = 0;
    if (state->m_nextFragmentPos != 0) {
        qmf_MovieFragment* fragment = nullptr;
        UInt64 next = 0;
        UInt32 r = qmf_GetMovieFragment(movie, context, state->m_nextFragmentPos, &fragment, &next);
        // At the end the totals become known: samples before the window plus those held, and
        // likewise for time. The fragment is looked up before the oldest is dropped, so reaching
        // the end leaves the window whole.
        if (r == QMF_ICD_NO_FRAGMENT || (r == 0 && fragment == nullptr)) {
            const UInt64 samples = UInt64{state->m_firstSample} + t.m_stsz.m_sampleCount;
            const UInt64 duration = UInt64{state->m_baseTime} + state->m_heldDuration;
            if (duration > 0xFFFFFFFFull) return QMF_ERCD_FORMAT;
            state->m_totalsKnown = 1;
            state->m_totalSamples = static_cast<UInt32>(samples);
            state->m_totalDuration = static_cast<UInt32>(duration);
            return QMF_ICD_NO_FRAGMENT;
        }
        if (r != 0) return r;
        if (state->m_fragmentCount >= context->m_keptFragmentLimit) {
            if (UInt32 dropped = qmf_DropOldestFragments(track, 1); dropped != 0) return QMF_ERCD_INTERNAL;
            // The drop lowered both counts, so they are taken again; with the old ones the test
            // for added samples would go wrong.
            chunksBefore = t.m_stco.m_rowCount;
            samplesBefore = t.m_stsz.m_sampleCount;
        }
        const qmf_TrackExtends* trex = qmf_FindTrackExtends(movie, track->m_tkhd.m_trackId);
        // A run's samples lie in the file: a count beyond its bytes, or data past its end,
        // is refused before the samples are taken one by one.
        const UInt64 fileSize = qmf_port_GetFileSize(context->mp_file);
        // A fragment may hold several track fragments of this track, and all of them are added in
        // their stored order.
        for (UInt32 i = 0; i < fragment->m_trafCount; ++i) {
            const qmf_TrackFragment* traf = fragment->mp_trafs[i];
            if (traf->m_trackId != track->m_tkhd.m_trackId) continue;
            if (UInt32 r = meet_decode_time(track, traf, trex); r != 0) {
                if (qmf_ResetTables(track) != 0) return QMF_ERCD_INTERNAL;
                return r;
            }
            UInt32 description = 0;
            for (const qmf_TrackRun* run = traf->mp_firstRun; run != nullptr; run = run->mp_next) {
                UInt64 at = run->m_position;
                if (run->m_sampleCount > fileSize) {
                    if (qmf_ResetTables(track) != 0) return QMF_ERCD_INTERNAL;
                    return QMF_ERCD_FORMAT;
                }
                for (UInt32 k = 0; k < run->m_sampleCount; ++k) {
                    UInt32 size = 0, duration = 0, sync = 0, composition = 0;
                    // A run without a known position is treated like data out of range, which
                    // window_failure reports as QMF_ERCD_OVER_DATAOFFSET.
                    UInt32 v = run->m_positionKnown != 0 ? 0 : QMF_ERCD_OVER_RANGE;
                    if (v == 0) v = qmf_GetRunSampleSize(traf, trex, run, k, &size);
                    if (v == 0) v = qmf_GetRunSampleDuration(traf, trex, run, k, &duration);
                    if (v == 0) v = qmf_IsRunSampleSync(traf, trex, run, k, &sync);
                    if (v == 0 && (run->m_flags & QMF_TRUN_COMPOSITION) != 0) v = row_value(run, k, 3, &composition);
                    if (v == 0) v = qmf_GetFragmentSampleDescIndex(traf, trex, &description);
                    // The test for wrapping comes first, as a sum that wrapped could look like a
                    // place inside the file.
                    if (v == 0 && (at + size < at || at + size > fileSize)) v = QMF_ERCD_OVER_RANGE;
                    if (v != 0) {
                        // Never half a fragment: the window starts again from its restart point.
                        if (qmf_ResetTables(track) != 0) return QMF_ERCD_INTERNAL;
                        return window_failure(v);
                    }
                    // The table call takes the opposite flag: 1 for a sample that is not sync.
                    UInt32 added = qmf_AddSamplesToTables(track, 1, duration, at, size, sync != 0 ? 0 : 1, composition,
                                                          description);
                    if (added != 0) {
                        if (qmf_ResetTables(track) != 0) return QMF_ERCD_INTERNAL;
                        return added;
                    }
                    at += size;
                }
                // Runs may lie apart in the file, so each run that has samples ends its chunk and
                // the next one starts a new chunk.
                if (run->m_sampleCount > 0 && qmf_CloseChunk(track, 0) != 0) {
                    if (qmf_ResetTables(track) != 0) return QMF_ERCD_INTERNAL;
                    return QMF_ERCD_FORMAT;
                }
            }
        }
        sequence = fragment->m_sequenceNumber;
        state->m_nextFragmentPos = next;
    } else {
        // The movie box's own samples, from the derived table made at opening.
        qmf_TrackSampleTables* derived = track->mp_derivedTables;
        if (derived != nullptr && derived->m_stsz.m_sampleCount != 0) {
            UInt32 r = qmf_AppendTablesFrom(track, derived);
            if (r != 0) {
                if (qmf_ResetTables(track) != 0) return QMF_ERCD_INTERNAL;
                return r == QMF_ERCD_MALLOC ? r : QMF_ERCD_FORMAT;
            }
        }
        // The position leaves 0 even if the movie box had no samples, so the next call goes on to
        // the first fragment.
        state->m_nextFragmentPos = movie->m_firstFragmentPos;
    }
    state->m_fragmentBoundaryPending = 1;
    t.m_newChunkPending = 1;
    // Without this return an empty step would get a row whose last chunk belongs to the fragment
    // before it, and it would take one of the few places in the window.
    if (t.m_stsz.m_sampleCount == samplesBefore && t.m_stco.m_rowCount == chunksBefore) return 0;
    // The row holds a written mark, the sequence number (0 for the movie box's samples) and the
    // last chunk. Fragments read from a file count as written, so qmf_MarkFragmentsWritten passes
    // over them.
    UInt32 row[3] = {1, sequence, state->m_firstChunk + t.m_stco.m_rowCount - 1};
    if (qmf_RowTable_AppendRow(&state->mp_fragments, 3, row, 2) != 0) return QMF_ERCD_MALLOC;
    ++state->m_fragmentCount;
    return 0;
}

UInt32 qmf_LoadNextFragments(qmf_Track* track) { return qmf_LoadNextFragment(track); }

UInt32 qmf_LoadFragmentsAhead(qmf_Track* track) {
    qmf_TrackTableState* state = track != nullptr ? track->mp_state : nullptr;
    if (state == nullptr || state->mp_readContext == nullptr) return QMF_ERCD_INIT;
    // Below the limit a load drops nothing, so where the reader stands does not matter.
    if (state->m_fragmentCount < state->mp_readContext->m_keptFragmentLimit) return qmf_LoadNextFragment(track);
    const UInt32 held = track->m_tables.m_stsz.m_sampleCount;
    // The reader has used up all samples held, so there is no chunk to look up and the next
    // fragment is needed at once.
    if (state->m_nextSample == state->m_firstSample + held) return qmf_LoadNextFragment(track);
    UInt32 chunk = 0, first = 0;
    if (qmf_ChunkOfSample(track, state->m_nextSample, &chunk, &first, 0) != 0) return QMF_ICD_NOTHING_TO_LOAD;
    UInt32 oldestLast = 0;
    if (qmf_RowTable_GetCell(state->mp_fragments, 0, 2, &oldestLast) != 0) return QMF_ICD_NOTHING_TO_LOAD;
    // The reader is still in the older fragment: the newer one is enough.
    if (chunk <= oldestLast) return QMF_ICD_NOTHING_TO_LOAD;
    return qmf_LoadNextFragment(track);
}

UInt32 qmf_RestartFragments(qmf_Track* track) {
    qmf_TrackTableState* state = track->mp_state;
    if (state == nullptr || state->mp_readContext == nullptr || state->mp_readContext->m_fragmentSeen == 0)
        return QMF_ERCD_NOTSUPPORT;
    // Zero for both means the start of the movie box. They are set before the reset because the
    // window begins again from the restart point.
    track->m_restartPosition = 0;
    track->m_restartTime = 0;
    state->m_totalsKnown = 0;
    if (qmf_ResetTables(track) != 0) return QMF_ERCD_INTERNAL;
    UInt32 r = qmf_LoadNextFragment(track);
    // Right after a restart there should be something to load, so an immediate end is reported as
    // an internal failure and not as the normal end.
    return r == QMF_ICD_NO_FRAGMENT ? QMF_ERCD_INTERNAL : r;
}

// `decodeTime` is the time at which the fragment's first sample of this track starts.
// qmf_SampleAtTimeInFragments works it out from an index entry.
UInt32 qmf_RestartAtFragment(qmf_Track* track, const qmf_MovieFragment* fragment, UInt32 decodeTime) {
    qmf_TrackTableState* state = track != nullptr ? track->mp_state : nullptr;
    if (state == nullptr || state->mp_readContext == nullptr || state->mp_readContext->m_fragmentSeen == 0)
        return QMF_ERCD_NOTSUPPORT;
    if (fragment == nullptr) return QMF_ICD_NULL_OBJECT;
    track->m_restartPosition = fragment->m_position;
    track->m_restartTime = decodeTime;
    state->m_totalsKnown = 0;
    if (qmf_ResetTables(track) != 0) return QMF_ERCD_INTERNAL;
    // Sample numbers count from the restart fragment's first sample on; times stay the
    // track's own.
    state->m_totalSamples = 0;
    state->m_totalDuration = decodeTime;
    UInt32 r = qmf_LoadNextFragment(track);
    return r == QMF_ICD_NO_FRAGMENT ? QMF_ERCD_INTERNAL : r;
}

// Gives the number to each row not yet marked as written. Rows marked earlier keep theirs, so the
// call can follow each fragment that is written.
UInt32 qmf_MarkFragmentsWritten(qmf_Track* track, UInt32 sequenceNumber) {
    qmf_TrackTableState* state = track != nullptr ? track->mp_state : nullptr;
    if (state == nullptr) return QMF_ERCD_INIT;
    for (UInt32 row = 0; row < state->m_fragmentCount; ++row) {
        UInt32 written = 0;
        if (qmf_RowTable_GetCell(state->mp_fragments, row, 0, &written) != 0) return QMF_ERCD_INTERNAL;
        if (written != 0) continue;
        if (qmf_RowTable_SetCell(state->mp_fragments, row, 3, 0, 1) != 0 ||
            qmf_RowTable_SetCell(state->mp_fragments, row, 3, 1, sequenceNumber) != 0)
            return QMF_ERCD_INTERNAL;
    }
    return 0;
}

namespace {

// The track's duration in a fragment from track fragment slot `slot`, run `run`, sample
// `sample` on; (0, 0, 0) gives all of it. Sums in 64 bits.
UInt32 remaining_fragment_duration(const qmf_MovieFragment* f, const qmf_TrackExtends* trex, UInt32 trackId,
                                   UInt32 slot, UInt32 run, UInt32 sample, UInt64* out) {
    *out = 0;
    // Slot 0 of a fragment without track fragments is allowed and gives 0, so that asking for the
    // whole of an empty fragment does not fail.
    if (slot >= f->m_trafCount && !(slot == 0 && f->m_trafCount == 0)) return QMF_ERCD_INTERNAL;
    for (UInt32 i = slot; i < f->m_trafCount; ++i) {
        const qmf_TrackFragment* traf = f->mp_trafs[i];
        // `slot` counts the track fragments of all tracks. If it names one of another track, the
        // sum starts with this track's next one, taken whole.
        if (traf->m_trackId != trackId) continue;
        UInt32 r = 0;
        for (const qmf_TrackRun* t = traf->mp_firstRun; t != nullptr; t = t->mp_next, ++r) {
            if (i == slot && r < run) continue;
            // The starting sample applies to the starting run alone; every run after it counts
            // from its first sample.
            UInt32 k = i == slot && r == run ? sample : 0;
            if (k > t->m_sampleCount) return QMF_ERCD_SAMPLENO;
            for (; k < t->m_sampleCount; ++k) {
                UInt32 d = 0;
                if (qmf_GetRunSampleDuration(traf, trex, t, k, &d) != 0) return QMF_ERCD_INTERNAL;
                *out += d;
            }
        }
        if (i == slot && r < run) return QMF_ERCD_INTERNAL;  // no such run
    }
    return 0;
}

}  // namespace

// The offset is the whole duration less what is left from the sample on. With three samples of
// 100, index 2 gives 300 - 100 = 200. `slot`, `run` and `sample` count from 0.
UInt32 qmf_GetSampleTimeInFragment(const qmf_MovieFragment* fragment, UInt32 trackId, UInt32 slot, UInt32 run,
                                   UInt32 sample, UInt64* offset) {
    *offset = 0;
    if (fragment == nullptr) return QMF_ICD_NULL_OBJECT;
    const qmf_TrackExtends* trex =
        fragment->mp_movie != nullptr ? qmf_FindTrackExtends(fragment->mp_movie, trackId) : nullptr;
    UInt64 whole = 0, rest = 0;
    if (UInt32 r = remaining_fragment_duration(fragment, trex, trackId, 0, 0, 0, &whole); r != 0) return r;
    if (UInt32 r = remaining_fragment_duration(fragment, trex, trackId, slot, run, sample, &rest); r != 0) return r;
    *offset = whole - rest;
    return 0;
}

// Without movie fragments the media header's duration holds, and without an index the media
// duration is asked for. Otherwise the sum starts at the track's last index entry, so the
// fragments before it need not be read.
UInt32 qmf_GetFragmentedTrackDuration(qmf_Track* track, UInt32* duration) {
    if (track == nullptr || duration == nullptr) return QMF_ERCD_INVALID_PARAM;
    if (track->m_mdhd.m_size == 0) return QMF_ERCD_FORMAT;
    qmf_Movie* movie = track->mp_movie;
    if (movie == nullptr || movie->mp_mvex == nullptr) {
        *duration = track->m_mdhd.m_duration;
        return 0;
    }
    const auto* index = static_cast<const qmf_FragmentRandomAccess*>(movie->mp_mfra);
    if (index == nullptr) return qmf_GetMediaDuration(track, duration, 1);
    qmf_ReadContext* context = movie->mp_handle != nullptr ? movie->mp_handle->mp_readContext : nullptr;
    if (context == nullptr) return QMF_ERCD_INIT;
    if (qmf_RestoreFile(context) != 0) return QMF_ERCD_FILE;
    const UInt32 trackId = track->m_tkhd.m_trackId;
    const qmf_RandomAccessEntry* last = nullptr;
    for (UInt32 i = 0; i < index->m_trackCount; ++i)
        if (index->mp_tracks[i].m_trackId == trackId && index->mp_tracks[i].m_entryCount > 0)
            last = &index->mp_tracks[i].mp_entries[index->mp_tracks[i].m_entryCount - 1];
    // Entry numbers count from 1, so a 0 marks an entry that cannot be used and would wrap round
    // when 1 is taken off below.
    if (last == nullptr || last->m_trafNumber == 0 || last->m_trunNumber == 0 || last->m_sampleNumber == 0)
        return QMF_ERCD_FILE;
    const UInt64 fileSize = qmf_port_GetFileSize(context->mp_file);
    if (fileSize == 0) return QMF_ERCD_FILE;
    const qmf_TrackExtends* trex = qmf_FindTrackExtends(movie, trackId);
    qmf_MovieFragment* fragment = nullptr;
    UInt64 next = 0;
    UInt32 r = qmf_GetMovieFragment(movie, context, last->m_moofOffset, &fragment, &next);
    if (r != 0 || fragment == nullptr) return r != 0 ? r : QMF_ERCD_FILE;
    UInt64 rest = 0;
    r = remaining_fragment_duration(fragment, trex, trackId, last->m_trafNumber - 1, last->m_trunNumber - 1,
                                    last->m_sampleNumber - 1, &rest);
    if (r != 0) return r;
    // The entry's time already covers what lies before its sample. An entry at 90000 with 3000
    // left in its fragment and two later fragments of 3000 gives 99000.
    UInt64 total = last->m_time + rest;
    // Fragments after the index's last entry of the track count whole.
    while (next != 0 && next < fileSize) {
        UInt64 following = 0;
        r = qmf_GetMovieFragment(movie, context, next, &fragment, &following);
        if (r == QMF_ICD_NO_FRAGMENT || fragment == nullptr) break;
        if (r != 0) return r;
        if (following <= next) break;  // positions only grow
        r = remaining_fragment_duration(fragment, trex, trackId, 0, 0, 0, &rest);
        if (r != 0) return r;
        total += rest;
        next = following;
    }
    // The sum is kept in 64 bits, and a total that does not fit the 32-bit result is refused
    // rather than cut.
    if (total > 0xFFFFFFFFull) return QMF_ERCD_FORMAT;
    *duration = static_cast<UInt32>(total);
    return 0;
}

// The window is moved only when it does not hold the time. After that the plain lookup is used,
// and a second restart follows if the sample's sync sample lies before the window.
UInt32 qmf_SampleAtTimeInFragments(qmf_Track* track, UInt32 time, UInt32* sample, UInt32* syncFlag,
                                   UInt32* offsetInSample) {
    qmf_TrackTableState* state = track != nullptr ? track->mp_state : nullptr;
    if (state == nullptr) return QMF_ERCD_INIT;
    qmf_Movie* movie = track->mp_movie;
    const auto* index = movie != nullptr ? static_cast<const qmf_FragmentRandomAccess*>(movie->mp_mfra) : nullptr;
    qmf_ReadContext* context = movie != nullptr && movie->mp_handle != nullptr ? movie->mp_handle->mp_readContext
                                                                               : nullptr;
    if (index == nullptr || context == nullptr || context->m_fragmentSeen == 0)
        return qmf_SampleAtTime(track, time, sample, syncFlag, offsetInSample, 1);
    const UInt32 trackId = track->m_tkhd.m_trackId;
    // Restarts the window at the fragment that holds `at`: the one of the track's last index
    // entry at or before it, begun at the entry's time less the entry's place in the
    // fragment; without a usable entry, from the movie box on.
    auto restart_for = [&](UInt64 at, bool force) -> UInt32 {
        UInt32 found = 0;
        qmf_RandomAccessEntry entry{};
        qmf_FindRandomAccessEntryByTime(index, trackId, at, &found, &entry);
        qmf_MovieFragment* fragment = nullptr;
        UInt64 start = 0;
        // An entry with a 0 in any of its numbers is not used, since the calls below take 1 off
        // each.
        if (found != 0 && entry.m_trafNumber != 0 && entry.m_trunNumber != 0 && entry.m_sampleNumber != 0 &&
            qmf_RestoreFile(context) == 0) {
            UInt64 next = 0;
            if (qmf_GetMovieFragment(movie, context, entry.m_moofOffset, &fragment, &next) != 0) fragment = nullptr;
            const qmf_TrackExtends* trex = qmf_FindTrackExtends(movie, trackId);
            UInt64 whole = 0, rest = 0;
            if (fragment != nullptr &&
                (remaining_fragment_duration(fragment, trex, trackId, 0, 0, 0, &whole) != 0 ||
                 remaining_fragment_duration(fragment, trex, trackId, entry.m_trafNumber - 1, entry.m_trunNumber - 1,
                                             entry.m_sampleNumber - 1, &rest) != 0 ||
                 rest > whole || entry.m_time < whole - rest || entry.m_time - (whole - rest) > 0xFFFFFFFFull))
                fragment = nullptr;
            // An entry at 5000 whose sample lies 800 into the fragment makes the fragment start at
            // 4200. The test above has ruled out a start below 0 or beyond 32 bits.
            if (fragment != nullptr) start = entry.m_time - (whole - rest);
        }
        UInt32 r = 0;
        if (fragment == nullptr) {
            // A window that began at the movie box and does not lie after the time is left alone,
            // as the time can still be reached from it by going forward.
            if (track->m_restartPosition != 0 || at < state->m_baseTime || force) r = qmf_RestartFragments(track);
        } else if (force || track->m_restartPosition != fragment->m_position || state->m_baseTime > at) {
            r = qmf_RestartAtFragment(track, fragment, static_cast<UInt32>(start));
        }
        return r != 0 ? QMF_ERCD_INTERNAL : 0;
    };
    // The end is not included: a time equal to base plus held duration belongs to the next
    // fragment. The sum is made in 64 bits so that it cannot wrap.
    const bool held = state->m_fragmentCount > 0 && time >= state->m_baseTime &&
                      UInt64{time} < UInt64{state->m_baseTime} + state->m_heldDuration;
    if (!held) {
        if (UInt32 r = restart_for(time, false); r != 0) return r;
    }
    UInt32 r = qmf_SampleAtTime(track, time, sample, syncFlag, offsetInSample, 1);
    if (r != 0 || *syncFlag != 0) return r;
    // A picture that is not a sync picture needs the one it decodes from: when the window
    // does not hold it, the window starts again one fragment earlier.
    UInt32 sync = 0, distance = 0;
    if (qmf_FindSyncSample(track, *sample, 0, &sync, &distance, 0) == 0) return 0;
    if (track->m_tables.m_stts.m_size == 0 || track->m_tables.m_stsz.m_size == 0) return QMF_ERCD_NOTABLE;
    if (state->m_baseTime == 0) return 0;  // the window starts at the track's first sample
    // One unit before the base asks the index for an earlier fragment: with a base of 9000 it
    // looks for the last entry at or before 8999.
    if (UInt32 restarted = restart_for(UInt64{state->m_baseTime} - 1, true); restarted != 0) return restarted;
    // The restart has renumbered the samples, so the number found before no longer fits and the
    // time is looked up again.
    return qmf_SampleAtTime(track, time, sample, syncFlag, offsetInSample, 1);
}

// A fragmented file's tracks start their windows at the movie box. The movie box's own
// samples (a file written with an initial movie) are copied once into the track's derived
// table, which is the window's first fragment; the track's tables then start empty.
UInt32 qmf_BuildFragmentFreeView(qmf_Movie* movie) {
    qmf_ReadContext* context = movie->mp_handle != nullptr ? movie->mp_handle->mp_readContext : nullptr;
    if (context == nullptr) return QMF_ERCD_INIT;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
        // A derived table from an earlier call is released first, so a repeated call does not lose
        // it.
        if (t->mp_derivedTables != nullptr) {
            qmf_ReleaseTables(t->mp_derivedTables);
            qmf_Free(t->mp_derivedTables);
            t->mp_derivedTables = nullptr;
        }
        if (t->m_tables.m_stsz.m_sampleCount != 0 || t->m_tables.m_stco.m_rowCount != 0) {
            UInt32 r = 0;
            // A playback read reaches the tables through its on-demand windows.
            if (t->mp_cache != nullptr) r = qmf_FinishTableCache(t, context);
            else if (t->mp_state == nullptr) r = qmf_InitStateAfterMoov(t, context);
            if (r != 0) return r == QMF_ERCD_MALLOC || r == QMF_ERCD_FILE ? r : QMF_ERCD_FORMAT;
            auto* derived = qmf_New<qmf_TrackSampleTables>();
            if (derived == nullptr) return QMF_ERCD_MALLOC;
            qmf_InitSampleTables(derived);
            // A size of 0 marks a table as absent. The derived tables get a composition table just
            // when the source has one.
            if (t->m_tables.m_ctts.m_size != 0) {
                derived->m_ctts.m_size = 8;
                derived->m_ctts.m_type = qmf_Fourcc("ctts");
            }
            // The track owns the table before it is filled, so a copy that fails leaves it
            // reachable for release.
            t->mp_derivedTables = derived;
            r = qmf_CopyTablePrefix(t, derived, 0xFFFFFFFF);
            // The copy must hold as many samples as the old state counted. This has to come before
            // the state is released.
            if (r == 0 && derived->m_stsz.m_sampleCount != t->mp_state->m_totalSamples) r = QMF_ERCD_FORMAT;
            if (r != 0) return r == QMF_ERCD_MALLOC || r == QMF_ERCD_FILE ? r : QMF_ERCD_FORMAT;
            qmf_ReleaseTableState(t);
        }
        qmf_ReleaseTableCache(t);
        // The track's tables are emptied after the copy was made from them; the new state then
        // begins with an empty window.
        qmf_ReleaseTables(&t->m_tables);
        UInt32 r = qmf_CreateTableState(t, context);
        if (r != 0) return r;
        // The totals stay unknown until qmf_LoadNextFragment reaches the end of the fragments.
        t->mp_state->m_totalsKnown = 0;
        t->mp_state->m_totalSamples = 0;
        t->mp_state->m_totalDuration = 0;
    }
    return 0;
}

// ---- the fragment random access index ---------------------------------------------------------------------

void qmf_DestroyFragmentRandomAccess(qmf_FragmentRandomAccess* index) {
    if (index == nullptr) return;
    for (UInt32 i = 0; i < index->m_trackCount; ++i) qmf_Free(index->mp_tracks[i].mp_entries);
    qmf_Free(index->mp_tracks);
    for (UInt32 i = 0; i < index->m_recordCount; ++i) qmf_Free(index->mp_records[i].mp_elements);
    qmf_Free(index->mp_records);
    qmf_Free(index);
}

UInt32 qmf_ReleaseFragmentIndex(qmf_Movie* movie) {
    qmf_DestroyFragmentRandomAccess(static_cast<qmf_FragmentRandomAccess*>(movie->mp_mfra));
    // With the pointer cleared, a second release finds null and does nothing, and the duration and
    // time lookups take their paths without an index.
    movie->mp_mfra = nullptr;
    return 0;
}

UInt32 qmf_FindRandomAccessEntryByTime(const qmf_FragmentRandomAccess* index, UInt32 trackId, UInt64 time,
                                       UInt32* found, qmf_RandomAccessEntry* entry) {
    *found = 0;
    if (index == nullptr) return 0;
    for (UInt32 i = 0; i < index->m_trackCount; ++i) {
        const qmf_TrackRandomAccess& track = index->mp_tracks[i];
        if (track.m_trackId != trackId) continue;
        // Entries rise in time (checked when read): the last one at or before the time.
        UInt32 low = 0, high = track.m_entryCount;
        // Finds the first entry after the time. With entries at 0, 1000 and 2000, a time of 1000
        // ends with low = 2 and gives the entry at 1000, where qmf_FindFragmentBeforeTime would
        // give the one at 0.
        while (low < high) {
            UInt32 middle = low + (high - low) / 2;
            if (track.mp_entries[middle].m_time <= time) low = middle + 1;
            else high = middle;
        }
        // The track's first entry is already later than the time, or there are no entries; `found`
        // stays 0 and the call still succeeds.
        if (low == 0) return 0;
        *entry = track.mp_entries[low - 1];
        *found = 1;
        return 0;
    }
    return 0;
}
