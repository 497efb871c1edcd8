// Adding runs of samples to a track's tables while recording, and closing chunks.
#include "mp4lib/qmf.h"

namespace {

constexpr Int32 kFragmentedRecordingMode = 7;

bool fragment_phase(const qmf_Track* track) {
    const qmf_Movie* movie = track->mp_movie;
    return movie != nullptr && movie->m_fragmentWriting != 0 && movie->m_fragmentPhase != 0;
}

// A missing link in this pointer chain counts as "not fragmented", so qmf_AddSamplesChecked then
// applies its ordinary edit-list rules.
bool fragmented_recording(const qmf_Track* track) {
    const qmf_Movie* movie = track->mp_movie;
    if (movie == nullptr || movie->mp_handle == nullptr || movie->mp_handle->mp_readContext == nullptr) return false;
    const qmf_ModeRecord* mode = movie->mp_handle->mp_readContext->mp_modeRecord;
    return mode != nullptr && mode->m_currentMode == kFragmentedRecordingMode;
}

// The row count moves only once the row is stored. last_cell and grow_last find the last row
// through that count, so it must match the stored rows.
UInt32 addsample_append_row(qmf_TableRecord* table, UInt32 width, const UInt32* cells) {
    if (qmf_RowTable_AppendRow(&table->mp_rows, width, cells, QMF_ROWS_PER_BLOCK) != 0) return QMF_ERCD_MALLOC;
    ++table->m_rowCount;
    return 0;
}

// The table must hold at least one row, because the index is m_rowCount - 1 in unsigned
// arithmetic.
UInt32 last_cell(const qmf_TableRecord& table, UInt32 column) {
    UInt32 value = 0;
    qmf_RowTable_GetCell(table.mp_rows, table.m_rowCount - 1, column, &value);
    return value;
}

void grow_last(qmf_TableRecord* table, UInt32 width, UInt32 column, UInt32 amount) {
    qmf_RowTable_SetCell(table->mp_rows, table->m_rowCount - 1, width, column, last_cell(*table, column) + amount);
}

// Lists the samples held so far in a new sync-sample table.
UInt32 create_sync_table(qmf_Track* track, UInt32 firstSample, UInt32 held) {
    // A nonzero m_size marks the table as present for later calls. With firstSample 100 and three
    // held samples it lists 101, 102 and 103; with none held it stays empty, which in MP4 means no
    // sample is a sync sample, whereas a missing table means all are.
    qmf_TableRecord* stss = &track->m_tables.m_stss;
    stss->m_size = 16;
    stss->m_type = qmf_Fourcc("stss");
    for (UInt32 i = 1; i <= held; ++i) {
        UInt32 number = firstSample + i;
        if (addsample_append_row(stss, 1, &number) != 0) return QMF_ERCD_MALLOC;
    }
    return 0;
}

}  // namespace

// Appends one run of equal samples to the tables. The limit checks come before the first table
// write, so a run refused by them changes nothing. Neighbouring runs with equal values share a row
// where possible. The offset and description index count only for a run that opens a chunk.
UInt32 qmf_AddSamplesToTables(qmf_Track* track, UInt32 count, UInt32 duration, UInt64 dataOffset, UInt32 size,
                              UInt32 syncMarking, UInt32 compositionOffset, UInt32 descriptionIndex) {
    if (count == 0) return 0;
    qmf_TrackTableState* state = track->mp_state;
    if (state == nullptr) return QMF_ERCD_INIT;
    qmf_TrackSampleTables& t = track->m_tables;
    UInt64 runDuration = UInt64{count} * duration;
    // The product is formed in 64 bits so that it cannot wrap: 3 samples of 0x60000000 give
    // 0x120000000 and are refused, not stored as 0x20000000. The cast at the end of the function
    // relies on this.
    if (runDuration > 0xFFFFFFFFull || UInt64{state->m_baseTime} + state->m_heldDuration + runDuration > 0xFFFFFFFFull)
        return QMF_ERCD_OVER_DURATION;
    // Taken before the size table grows, since the sync and composition steps below need the
    // number of samples that preceded this run.
    const UInt32 held = t.m_stsz.m_sampleCount;
    if (UInt64{state->m_firstSample} + held + count > 0xFFFFFFFFull) return QMF_ERCD_OVER_SAMPLENUM;
    const UInt32 firstSample = state->m_firstSample;
    const bool newChunk = t.m_newChunkPending == 1;
    // The boundary flag stays set until a later chunk close clears it, so newChunk limits its
    // effect to the first run after the boundary. That run starts its own stts and ctts rows even
    // if the values match, and no row spans two fragments.
    const bool freshRow = state->m_fragmentBoundaryPending == 1 && newChunk;

    // sync samples (numbers 1-based and absolute)
    if (syncMarking == 2 && count > 1) {
        if (t.m_stss.m_size == 0 && create_sync_table(track, firstSample, held) != 0) return QMF_ERCD_MALLOC;
        UInt32 number = firstSample + held + 1;
        if (addsample_append_row(&t.m_stss, 1, &number) != 0) return QMF_ERCD_MALLOC;
    } else if (syncMarking == 0 || syncMarking == 2) {
        // Here every sample in the run is a sync sample. Without a table that is already implied,
        // so numbers are added only if one exists. The remaining markings add no numbers but need
        // the table to exist, or their samples would pass as sync.
        for (UInt32 i = 1; t.m_stss.m_size != 0 && i <= count; ++i) {
            UInt32 number = firstSample + held + i;
            if (addsample_append_row(&t.m_stss, 1, &number) != 0) return QMF_ERCD_MALLOC;
        }
    } else if (t.m_stss.m_size == 0 && create_sync_table(track, firstSample, held) != 0) {
        return QMF_ERCD_MALLOC;
    }
    // Only the first run of a chunk stores its offset; later runs are taken to follow it directly
    // in the file. Data that is not contiguous therefore needs a chunk close first. This also has
    // to precede the stsc row, which is numbered from the stco row count.
    if (newChunk && qmf_SetStcoCell(&t.m_stco, t.m_stco.m_rowCount, dataOffset) != 0) return QMF_ERCD_MALLOC;
    // Size 0 never takes this shortcut, because a constant size of 0 in stsz means that sizes are
    // listed one by one.
    if (size != 0 && size == t.m_stsz.m_constantSize) {
        t.m_stsz.m_sampleCount += count;
    } else {
        for (UInt32 i = 0; i < count; ++i) {
            if (qmf_SizeList_Add(&t.m_stsz, size) != 0) return QMF_ERCD_MALLOC;
            // Adding a sample can turn its size into the constant size. The remaining samples are
            // then just counted: for a run of 10 that happens at i = 0, and 9 more are added.
            if (size != 0 && size == t.m_stsz.m_constantSize) {
                t.m_stsz.m_sampleCount += count - 1 - i;
                break;
            }
        }
    }
    // Rows are {count, duration}: 3 more samples of 1001 turn {5, 1001} into {8, 1001}.
    if (t.m_stts.m_rowCount > 0 && last_cell(t.m_stts, 1) == duration && !freshRow) {
        grow_last(&t.m_stts, 2, 0, count);
    } else {
        UInt32 row[2] = {count, duration};
        if (addsample_append_row(&t.m_stts, 2, row) != 0) return QMF_ERCD_MALLOC;
    }
    if (newChunk) {
        // Every new chunk first gets a row of its own, even if it will equal the previous one,
        // because its sample count is not final until qmf_CloseChunk, which does the merging.
        UInt32 row[3] = {state->m_firstChunk + t.m_stco.m_rowCount, count, descriptionIndex};
        if (addsample_append_row(&t.m_stsc, 3, row) != 0) return QMF_ERCD_MALLOC;
    } else {
        grow_last(&t.m_stsc, 3, 1, count);
    }
    // The table appears with the first nonzero offset, and from then on zero offsets are recorded
    // too. Earlier samples are covered by one row: with 4 held, one sample at offset 2 gives {4,
    // 0} and {1, 2}.
    if (compositionOffset != 0 || t.m_ctts.m_size != 0) {
        if (t.m_ctts.m_size == 0) {
            t.m_ctts.m_size = 16;
            t.m_ctts.m_type = qmf_Fourcc("ctts");
            UInt32 before[2] = {held, 0};
            if (held > 0 && addsample_append_row(&t.m_ctts, 2, before) != 0) return QMF_ERCD_MALLOC;
        }
        if (!freshRow && t.m_ctts.m_rowCount > 0 && last_cell(t.m_ctts, 1) == compositionOffset) {
            grow_last(&t.m_ctts, 2, 0, count);
        } else {
            UInt32 row[2] = {count, compositionOffset};
            if (addsample_append_row(&t.m_ctts, 2, row) != 0) return QMF_ERCD_MALLOC;
        }
    }
    t.m_newChunkPending = 0;
    state->m_heldDuration += static_cast<UInt32>(runDuration);
    return 0;
}

// Changes the duration of the newest sample only. Setting 40 on a last row {5, 100} gives {4, 100}
// and {1, 40}, and the held duration drops by 60.
UInt32 qmf_SetLastSampleDuration(qmf_Track* track, UInt32 duration) {
    qmf_TrackTableState* state = track->mp_state;
    if (state == nullptr) return QMF_ERCD_INIT;
    qmf_TableRecord& stts = track->m_tables.m_stts;
    if (stts.m_rowCount == 0) return QMF_ERCD_NOSAMPLE;
    const UInt32 count = last_cell(stts, 0), before = last_cell(stts, 1);
    // Refusing these inconsistent values keeps the subtractions below from wrapping.
    if (count == 0 || before > state->m_heldDuration) return QMF_ERCD_STBL;
    if (UInt64{state->m_baseTime} + state->m_heldDuration - before + duration > 0xFFFFFFFFull)
        return QMF_ERCD_OVER_DURATION;
    if (before == duration) return 0;
    if (count == 1) {
        qmf_RowTable_SetCell(stts.mp_rows, stts.m_rowCount - 1, 2, 1, duration);
    } else {
        // The row's other samples keep their duration: the last one gets a row of its own.
        UInt32 row[2] = {1, duration};
        // Appending before shrinking the old row means a failed allocation leaves the table as it
        // was. The old row is then second to last, hence the index m_rowCount - 2.
        if (addsample_append_row(&stts, 2, row) != 0) return QMF_ERCD_MALLOC;
        qmf_RowTable_SetCell(stts.mp_rows, stts.m_rowCount - 2, 2, 0, count - 1);
    }
    state->m_heldDuration = state->m_heldDuration - before + duration;
    return 0;
}

UInt32 qmf_AddSamples(qmf_Track* track, UInt32 count, UInt32 duration, UInt64 dataOffset, UInt32 size,
                      UInt32 syncMarking, UInt32 compositionOffset, UInt32 descriptionIndex) {
    qmf_TrackTableState* state = track->mp_state;
    if (state == nullptr) return QMF_ERCD_INIT;
    if (state->m_totalsKnown == 0) return QMF_ERCD_HANDLE;
    UInt32 r = qmf_AddSamplesToTables(track, count, duration, dataOffset, size, syncMarking, compositionOffset,
                                      descriptionIndex);
    if (r != 0) return r;
    state->m_totalSamples += count;
    // This product fits 32 bits because qmf_AddSamplesToTables has already refused longer runs.
    state->m_totalDuration += count * duration;
    return 0;
}

// Validates offset and durations first, then adds the samples, and updates the headers last, so a
// run refused by the limits here leaves both tables and headers untouched.
UInt32 qmf_AddSamplesChecked(qmf_Track* track, UInt32 count, UInt32 duration, UInt64 dataOffset, UInt32 size,
                             UInt32 syncMarking, UInt32 compositionOffset, UInt32 randomAccess) {
    if (track->mp_currentDescription == nullptr) return QMF_ERCD_NOSAMPLEDES;
    if (count == 0) return 0;
    const bool fragmented = fragmented_recording(track);
    const bool hasEdits = track->m_edts.m_elst.m_size != 0;
    // An edit list that is not kept up would no longer match the growing track, so adding is
    // refused outside fragmented recording.
    if (hasEdits && track->m_editListUpkeep == 0 && !fragmented) return QMF_ERCD_NOTSUPPORT;
    UInt64 bytes = UInt64{size} * count;
    UInt64 end;
    if (bytes > 0xFFFFFFFFull || __builtin_add_overflow(dataOffset, bytes, &end)) return QMF_ERCD_OVER_DATAOFFSET;
    UInt64 runDuration = UInt64{duration} * count;
    // In the fragment phase the headers keep the initial movie's durations; the totals grow.
    const bool phase = fragment_phase(track);
    const UInt64 recorded = phase ? track->m_totalMediaDuration : track->m_mdhd.m_duration;
    if (runDuration > 0xFFFFFFFFull || recorded + runDuration > 0xFFFFFFFFull) return QMF_ERCD_OVER_DURATION;
    // The fragment's own media duration belongs to fragmented recording; until then the
    // track's media duration is the base in both cases.
    UInt64 mediaDuration = recorded + runDuration;
    if (track->m_mdhd.m_timeScale == 0 || track->mp_movie == nullptr) return QMF_ERCD_FORMAT;
    // Converts the whole media duration instead of adding up converted runs, so rounding does not
    // accumulate. 48048 units at 48000 per second become 600 at a movie scale of 600, the fraction
    // being dropped.
    UInt64 converted = mediaDuration * track->mp_movie->m_mvhd.m_timeScale / track->m_mdhd.m_timeScale;
    if (converted > 0xFFFFFFFFull) return QMF_ERCD_OVER_DURATION;

    // Must be read before qmf_AddSamples, which advances the held duration; it is the decode time
    // of the run's first sample.
    const UInt64 decodeTime =
        track->mp_state != nullptr ? UInt64{track->mp_state->m_baseTime} + track->mp_state->m_heldDuration : 0;
    UInt32 r = qmf_AddSamples(track, count, duration, dataOffset, size, syncMarking, compositionOffset,
                              track->mp_currentDescription->m_number);
    if (r == QMF_ERCD_INIT) return QMF_ERCD_HANDLE;
    if (r == QMF_ERCD_OVER_SAMPLENUM) return QMF_ERCD_OVER_RANGE;
    if (r != 0) return r;
    if (phase) {
        track->m_tables.m_newChunkPending = 0;
        track->m_timeUpdateFlags |= 1;
        track->mp_movie->m_timeUpdateFlags |= 1;
        return qmf_RecordFragmentSamples(track, count, duration, randomAccess, decodeTime);
    }

    UInt32 trackDuration = static_cast<UInt32>(converted);
    if (hasEdits && track->m_editListUpkeep != 0 && !fragmented) {
        // The last segment follows the track: {duration, media time 0, rate 1.0}.
        qmf_Elst& list = track->m_edts.m_elst;
        UInt32 entry[3] = {trackDuration, 0, 0x00010000};
        // An empty list gets its first entry; otherwise the last entry is replaced and earlier
        // ones stay. With an earlier segment of 500 and a track of 2000, the sum below makes the
        // track header duration 2500.
        UInt32 index = list.m_entryCount == 0 ? 0 : list.m_entryCount - 1;
        r = qmf_SetEditEntry(&track->m_edts, index, entry, 1);
        if (r != 0) return r;
        UInt32 sum = 0;
        r = qmf_RowTable_SumColumn(list.mp_rows, 0, list.m_entryCount - 1, 0, &sum);
        if (r != 0) return r;
        trackDuration = sum;
    }
    track->m_mdhd.m_duration = static_cast<UInt32>(mediaDuration);
    track->m_tkhd.m_duration = trackDuration;
    // The movie duration follows its longest track, so a shorter track never reduces it.
    if (track->mp_movie->m_mvhd.m_duration < trackDuration) track->mp_movie->m_mvhd.m_duration = trackDuration;
    track->m_tables.m_newChunkPending = 0;
    track->m_timeUpdateFlags |= 1;
    track->mp_movie->m_timeUpdateFlags |= 1;
    return 0;
}

// Bits 0 and 1 carry the sync marking, bits 2 and 3 the random-access kind. Flags of 6 split into
// marking 2 and random access 4; both bits set in either pair is refused.
UInt32 qmf_AddSamplesWithFlags(qmf_Track* track, UInt32 count, UInt32 duration, UInt64 dataOffset, UInt32 size,
                               UInt32 flags, UInt32 compositionOffset) {
    UInt32 sync = flags & 3;
    UInt32 randomAccess = flags & 12;
    if (sync == 3 || randomAccess == 12) return QMF_ERCD_INVALID_PARAM;
    // Random-access entries go into the index of a fragmented recording, in its fragment phase.
    if (randomAccess != 0) {
        const qmf_Movie* movie = track->mp_movie;
        if (movie->m_fragmentWriting == 0 || movie->mp_mfra == nullptr) return QMF_ERCD_INVALID_PARAM;
        if (movie->m_fragmentPhase == 0) return QMF_ERCD_INVALID_TIMING;
    }
    return qmf_AddSamplesChecked(track, count, duration, dataOffset, size, sync, compositionOffset, randomAccess);
}

// Closes the open chunk so that the next run starts a new one; a nonzero mode also ends a fragment
// there. It reports an error if no chunk is open or no samples are held.
UInt32 qmf_CloseChunk(qmf_Track* track, UInt32 mode) {
    qmf_TrackTableState* state = track->mp_state;
    if (state == nullptr) return QMF_ERCD_INIT;
    qmf_TrackSampleTables& t = track->m_tables;
    if (t.m_newChunkPending == 1 || t.m_stsz.m_sampleCount == 0) return QMF_ERCD_NOSAMPLE;
    qmf_TableRecord& stsc = t.m_stsc;
    // The closing chunk's sample count is now final, so its row can be dropped if it repeats the
    // previous one, as stsc rows apply until the next row. The first chunk after a fragment
    // boundary keeps its row, so that fragments do not share one.
    if (stsc.m_rowCount >= 2 && state->m_fragmentBoundaryPending == 0) {
        UInt32 last[3], previous[3];
        qmf_RowTable_GetRow(stsc.mp_rows, stsc.m_rowCount - 1, last);
        qmf_RowTable_GetRow(stsc.mp_rows, stsc.m_rowCount - 2, previous);
        if (last[1] == previous[1] && last[2] == previous[2]) {
            UInt32 deleted = stsc.m_rowCount - 1;
            if (qmf_RowTable_DeleteRows(&stsc.mp_rows, deleted, deleted, 3) != 0) return QMF_ERCD_MALLOC;
            --stsc.m_rowCount;
            // A cursor on the deleted row moves to the one before, and its sample steps back by
            // the chunks between them. For rows {1, 10, 1} and {4, 10, 1} that is 3 * 10 = 30
            // samples.
            if (t.m_stscCursorRow == deleted) {
                t.m_stscCursorRow = deleted - 1;
                t.m_stscCursorSample -= (last[0] - previous[0]) * previous[1];
            }
        }
    }
    t.m_newChunkPending = 1;
    if (mode == 0) {
        state->m_fragmentBoundaryPending = 0;
        return 0;
    }
    // The third cell is one less than the closed chunk's number in stsc: with m_firstChunk 0 and
    // three chunks it is 2.
    UInt32 row[3] = {0, 0, state->m_firstChunk + t.m_stco.m_rowCount - 1};
    if (qmf_RowTable_AppendRow(&state->mp_fragments, 3, row, 2) != 0) return QMF_ERCD_MALLOC;
    ++state->m_fragmentCount;
    state->m_fragmentBoundaryPending = 1;
    qmf_ReadContext* context = state->mp_readContext;
    if (context != nullptr && state->m_fragmentCount > context->m_keptFragmentLimit) {
        if (qmf_DropOldestFragments(track, 1) != 0) return QMF_ERCD_INTERNAL;
        qmf_ResetAccessFloor(track);
    }
    return 0;
}

UInt32 qmf_EndChunk(qmf_Track* track, UInt32 mode) {
    if (track->m_tables.m_newChunkPending == 1) return QMF_ERCD_NOSAMPLE;
    // Checked before closing, so a second fragment end is refused with the chunk still open while
    // the previous one is pending.
    if (mode == 1 && track->m_pendingFragmentEnd != 0) return QMF_ERCD_INVALID_TIMING;
    UInt32 r = qmf_CloseChunk(track, mode);
    if (r != 0) return r;
    if (mode == 1) {
        track->m_fragmentEndChunk = qmf_GetChunkEnd(track);
        track->m_pendingFragmentEnd = track->m_fragmentEndChunk;
        const qmf_Movie* movie = track->mp_movie;
        if (movie != nullptr && movie->m_fragmentWriting != 0 && movie->mp_mfra != nullptr) {
            r = qmf_CloseRandomAccessGroup(static_cast<qmf_FragmentRandomAccess*>(movie->mp_mfra), track->m_tkhd.m_trackId);
            if (r != 0) return r;
        }
    }
    return 0;
}

UInt32 qmf_CloseCurrentChunk(qmf_Track* track) { return qmf_CloseChunk(track, 0); }

// Later runs in an open chunk ignore their description index, so that chunk has to be closed
// before the switch. The new description becomes current only if the close succeeds.
UInt32 qmf_ActivateSampleDescription(qmf_SampleEntry* description) {
    qmf_Track* track = description->mp_track;
    if (track->mp_currentDescription == description) return 0;
    if (track->m_tables.m_newChunkPending != 1) {
        UInt32 r = qmf_CloseCurrentChunk(track);
        if (r == QMF_ERCD_MALLOC) return r;
        if (r != 0) return QMF_ERCD_INTERNAL;
    }
    track->mp_currentDescription = description;
    return 0;
}
