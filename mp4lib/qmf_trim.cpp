// Cutting a track down to a range of its samples: only the sample tables change, the media
// bytes stay where they are and so do the kept chunks' offsets. Works on a track whose
// tables are held whole (a read for editing); sample and chunk numbers 0-based.
#include "mp4lib/qmf.h"

namespace {


// Removes rows first … last (inclusive) of a table of `width` 32-bit cells, or of 64-bit
// cells for stco.
UInt32 trim_delete_rows(qmf_TableRecord* table, UInt32 first, UInt32 last, UInt32 width, bool wide = false) {
    if (last < first || first >= table->m_rowCount) return 0;
    if (last >= table->m_rowCount) last = table->m_rowCount - 1;
    UInt32 r = wide ? qmf_RowTable_DeleteRows64(&table->mp_rows, first, last, width)
                    : qmf_RowTable_DeleteRows(&table->mp_rows, first, last, width);
    if (r != 0) return QMF_ERCD_MALLOC;
    table->m_rowCount -= last - first + 1;
    return 0;
}

// Splits the run-length table (stts or ctts: {count, value}) at sample s and drops the side
// that is cut: the tail from s on, or the head through s.
UInt32 cut_runs(qmf_TableRecord* table, UInt32 s, bool tail) {
    UInt64 start = 0;
    for (UInt32 row = 0; row < table->m_rowCount; ++row) {
        UInt32 count = qmf_RowCell(*table, row, 0);
        if (s < start + count) {
            if (tail) {
                if (s == start) return trim_delete_rows(table, row, table->m_rowCount - 1, 2);
                if (qmf_RowTable_SetCell(table->mp_rows, row, 2, 0, static_cast<UInt32>(s - start)) != 0)
                    return QMF_ERCD_MALLOC;
                return trim_delete_rows(table, row + 1, table->m_rowCount - 1, 2);
            }
            if (s == start + count - 1) return trim_delete_rows(table, 0, row, 2);
            if (qmf_RowTable_SetCell(table->mp_rows, row, 2, 0, static_cast<UInt32>(start + count - s - 1)) != 0)
                return QMF_ERCD_MALLOC;
            return row == 0 ? 0 : trim_delete_rows(table, 0, row - 1, 2);
        }
        start += count;
    }
    return QMF_ERCD_FORMAT;
}

void clear_cursors(qmf_TrackSampleTables* t) {
    t->m_sttsCursorRow = t->m_sttsCursorSample = t->m_sttsCursorTime = 0;
    t->m_stscCursorRow = t->m_stscCursorSample = 0;
    t->m_stssCursorRow = t->m_stssCursorSample = 0;
    t->m_cttsCursorRow = t->m_cttsCursorSample = 0;
}

// The stsc row holding sample s, with the sample its run starts at and its run length.
UInt32 stsc_row_of(qmf_Track* track, UInt32 s, UInt32* row, UInt64* runStart, UInt64* runSamples) {
    const qmf_TableRecord& stsc = track->m_tables.m_stsc;
    UInt64 start = 0, chunkEnd = UInt64{track->m_tables.m_stco.m_rowCount} + 1;
    for (UInt32 r = 0; r < stsc.m_rowCount; ++r) {
        UInt64 f = qmf_RowCell(stsc, r, 0), next = r + 1 < stsc.m_rowCount ? qmf_RowCell(stsc, r + 1, 0) : chunkEnd;
        if (next < f) return QMF_ERCD_FORMAT;
        UInt64 span = (next - f) * qmf_RowCell(stsc, r, 1);
        if (s < start + span) {
            *row = r;
            *runStart = start;
            *runSamples = span;
            return 0;
        }
        start += span;
    }
    return QMF_ERCD_FORMAT;
}

}  // namespace

UInt32 qmf_FindSyncRow(qmf_Track* track, UInt32 sample, UInt32 after, UInt32* row, UInt32* found) {
    const qmf_TableRecord& stss = track->m_tables.m_stss;
    const UInt64 wanted = UInt64{sample} + 1;
    *found = 0;
    UInt32 r = 0;
    while (r < stss.m_rowCount && qmf_RowCell(stss, r, 0) < wanted) ++r;
    if (r < stss.m_rowCount && qmf_RowCell(stss, r, 0) == wanted) {
        *row = r;
        *found = 1;
    } else if (after != 0) {
        if (r < stss.m_rowCount) {
            *row = r;
            *found = 1;
        }
    } else if (r > 0) {
        *row = r - 1;
        *found = 1;
    }
    track->m_tables.m_stssCursorRow = 0;
    track->m_tables.m_stssCursorSample = 0;
    return 0;
}

UInt32 qmf_CutAtSample(qmf_Track* track, UInt32 s, UInt32 tail) {
    qmf_TrackTableState* state = track->mp_state;
    qmf_TrackSampleTables& t = track->m_tables;
    UInt32 time = 0, duration = 0, chunk = 0, first = 0, perChunk = 0;
    if (UInt32 r = qmf_TimeOfSample(track, s, &time, &duration, 0); r != 0) return r;
    if (UInt32 r = qmf_ChunkOfSample(track, s, &chunk, &first, 0); r != 0) return r;
    if (UInt32 r = qmf_DescribeChunk(track, chunk, &first, &perChunk, nullptr); r != 0) return r;
    UInt64 removed = 0;
    if (tail != 0) {
        if (s != first) return QMF_ERCD_SAMPLENO;
        removed = UInt64{state->m_totalDuration} - time;
    } else {
        if (UInt64{s} != UInt64{first} + perChunk - 1) return QMF_ERCD_SAMPLENO;
        removed = UInt64{time} + duration;
    }
    if (t.m_stts.m_size == 0) return QMF_ERCD_FORMAT;
    if (t.m_stsz.m_size == 0 || t.m_stsz.m_sampleCount == 0 || t.m_stco.m_size == 0 || t.m_stco.m_rowCount == 0)
        return QMF_ERCD_FORMAT;
    UInt32 stscRow = 0;
    UInt64 runStart = 0, runSamples = 0;
    if (UInt32 r = stsc_row_of(track, s, &stscRow, &runStart, &runSamples); r != 0) return r;
    const UInt32 sampleCount = t.m_stsz.m_sampleCount;

    if (UInt32 r = cut_runs(&t.m_stts, s, tail != 0); r != 0) return r;
    if (tail != 0) {
        UInt32 from = s == runStart ? stscRow : stscRow + 1;
        if (UInt32 r = trim_delete_rows(&t.m_stsc, from, t.m_stsc.m_rowCount - 1, 3); r != 0) return r;
    } else {
        if (UInt64{s} + 1 == runStart + runSamples) {
            if (UInt32 r = trim_delete_rows(&t.m_stsc, 0, stscRow, 3); r != 0) return r;
        } else if (stscRow > 0) {
            if (UInt32 r = trim_delete_rows(&t.m_stsc, 0, stscRow - 1, 3); r != 0) return r;
        }
        // The kept chunks are numbered from 1 again. Only a head cut moves them: after a
        // tail cut the rows keep their numbers.
        for (UInt32 row = 0; row < t.m_stsc.m_rowCount; ++row) {
            UInt32 renumbered = row == 0 ? 1 : qmf_RowCell(t.m_stsc, row, 0) - (chunk + 1);
            if (qmf_RowTable_SetCell(t.m_stsc.mp_rows, row, 3, 0, renumbered) != 0) return QMF_ERCD_MALLOC;
        }
    }
    if (t.m_stsz.m_constantSize == 0) {
        UInt32 r = tail != 0 ? trim_delete_rows(&t.m_stsz, s, t.m_stsz.m_rowCount - 1, 1)
                             : trim_delete_rows(&t.m_stsz, 0, s, 1);
        if (r != 0) return r;
    }
    t.m_stsz.m_sampleCount = tail != 0 ? s : sampleCount - s - 1;
    {
        UInt32 r = tail != 0 ? trim_delete_rows(&t.m_stco, chunk, t.m_stco.m_rowCount - 1, 1, true)
                             : trim_delete_rows(&t.m_stco, 0, chunk, 1, true);
        if (r != 0) return r;
    }
    if (t.m_stss.m_rowCount > 0) {
        UInt32 row = 0, found = 0;
        qmf_FindSyncRow(track, s, tail, &row, &found);
        if (tail != 0) {
            if (found != 0) {
                if (UInt32 r = trim_delete_rows(&t.m_stss, row, t.m_stss.m_rowCount - 1, 1); r != 0) return r;
            }
        } else {
            if (found != 0) {
                if (UInt32 r = trim_delete_rows(&t.m_stss, 0, row, 1); r != 0) return r;
            }
            for (UInt32 k = 0; k < t.m_stss.m_rowCount; ++k) {
                if (qmf_RowTable_SetCell(t.m_stss.mp_rows, k, 1, 0, qmf_RowCell(t.m_stss, k, 0) - (s + 1)) != 0)
                    return QMF_ERCD_MALLOC;
            }
        }
    }
    if (t.m_ctts.m_size != 0 && t.m_ctts.m_rowCount > 0) {
        if (UInt32 r = cut_runs(&t.m_ctts, s, tail != 0); r != 0) return r;
    }
    clear_cursors(&t);
    state->m_totalSamples = t.m_stsz.m_sampleCount;
    state->m_totalDuration -= static_cast<UInt32>(removed);
    state->m_heldDuration -= static_cast<UInt32>(removed);
    return 0;
}

UInt32 qmf_KeepSampleRange(qmf_Track* track, UInt32 first, UInt32 count, UInt32* mediaDuration) {
    if (track == nullptr || track->mp_state == nullptr) return QMF_ERCD_INIT;
    qmf_TrackTableState* state = track->mp_state;
    qmf_TrackSampleTables& t = track->m_tables;
    if (t.m_stts.m_size == 0 || t.m_stsc.m_size == 0 || t.m_stsz.m_size == 0 || t.m_stco.m_size == 0)
        return QMF_ERCD_FORMAT;
    const UInt32 samples = t.m_stsz.m_sampleCount;
    if (state->m_totalsKnown != 1 || state->m_firstSample != 0 || state->m_firstChunk != 0 ||
        state->m_totalSamples != samples)
        return QMF_ERCD_INIT;
    if (first >= samples || UInt64{first} + count > samples) return QMF_ERCD_SAMPLENO;
    if (first == 0 && first + count == samples) {
        *mediaDuration = state->m_totalDuration;
        return 0;
    }
    if (first + count == samples) {
        if (UInt32 r = qmf_CutAtSample(track, first - 1, 0); r != 0) return r;
    } else {
        if (UInt32 r = qmf_CutAtSample(track, first + count, 1); r != 0) return r;
        if (first > 0) {
            if (UInt32 r = qmf_CutAtSample(track, first - 1, 0); r != 0) return r;
        }
    }
    // Descriptions no chunk refers to any more leave the list; the later ones move down.
    qmf_Stsd& stsd = track->m_stsd;
    UInt32 index = 1;
    qmf_SampleEntry* previous = nullptr;
    for (qmf_SampleEntry* entry = stsd.mp_first; entry != nullptr;) {
        bool used = false;
        for (UInt32 row = 0; row < t.m_stsc.m_rowCount && !used; ++row) used = qmf_RowCell(t.m_stsc, row, 2) == index;
        qmf_SampleEntry* next = entry->mp_next;
        if (used) {
            entry->m_number = index++;
            previous = entry;
        } else {
            for (UInt32 row = 0; row < t.m_stsc.m_rowCount; ++row) {
                UInt32 d = qmf_RowCell(t.m_stsc, row, 2);
                if (d > index && qmf_RowTable_SetCell(t.m_stsc.mp_rows, row, 3, 2, d - 1) != 0) return QMF_ERCD_MALLOC;
            }
            if (previous == nullptr) stsd.mp_first = next;
            else previous->mp_next = next;
            if (track->mp_currentDescription == entry) track->mp_currentDescription = nullptr;
            qmf_ReleaseSampleEntry(entry);
            if (stsd.m_entryCount == 0) return QMF_ERCD_INTERNAL;
            --stsd.m_entryCount;
        }
        entry = next;
    }
    *mediaDuration = state->m_totalDuration;
    return 0;
}
