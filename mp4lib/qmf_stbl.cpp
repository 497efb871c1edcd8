// The six sample tables of a track in memory, their table state, the checks a read track's
// tables must pass, and the writers of their boxes.
#include <cstring>

#include <initializer_list>

#include "mp4lib/qmf.h"

namespace {

// Keeps a track's sample tables as blocks of rows, together with a state that says where those
// rows sit in the whole track. The tables may hold just a window of the samples: m_firstSample,
// m_firstChunk and m_baseTime are its start, and accessors taking absolute numbers subtract or add
// them. A track gets its state from qmf_InitTablesForWriting, or from qmf_InitStateAfterMoov once
// its tables agree. Track totals are kept apart from the window and count only when m_totalsKnown
// is set. Before boxes are written, qmf_ComputeTableBoxSizes must have set their sizes.
constexpr UInt32 kFragmentRowsPerBlock = 2;

// A non-zero size is what marks a table as present, so the value passed in only has to differ from
// 0 until the real size is computed. The array parameter accepts just four characters and a
// terminator.
void set_present(qmf_TableRecord* table, const char (&type)[5], UInt32 size) {
    table->m_type = qmf_Fourcc(type);
    table->m_size = size;
}

// Absent table, row past the end and failed read all give 0xFFFFFFFF. A cell that really holds
// this value looks the same to the caller.
UInt32 cell32(const qmf_TableRecord& table, UInt32 row, UInt32 column) {
    UInt32 value = 0xFFFFFFFF;
    if (table.m_size == 0 || row >= table.m_rowCount || qmf_RowTable_GetCell(table.mp_rows, row, column, &value) != 0)
        return 0xFFFFFFFF;
    return value;
}

// The ctts and stss tables are not tested because a track may do without them.
bool has_core_tables(const qmf_Track* track) {
    const qmf_TrackSampleTables& t = track->m_tables;
    return t.m_stblSize != 0 && t.m_stts.m_size != 0 && t.m_stsc.m_size != 0 && t.m_stsz.m_size != 0 &&
           t.m_stco.m_size != 0;
}

// The stored size goes out unchanged, so it must already match the rows that will follow.
void write_header(const qmf_TableRecord* table, qmf_ReadContext* writer) {
    qmf_WriteU32BE(table->m_size, writer);
    qmf_WriteU32BE(table->m_type, writer);
    qmf_WriteU32BE(0, writer);  // version 0, flags 0
}

// Writes the 32-bit cells of a table, block by block.
void write_cells(const qmf_TableRecord* table, UInt32 width, qmf_ReadContext* writer) {
    // The table's row count is the limit, even if its blocks hold more rows than that.
    UInt32 left = table->m_rowCount;
    for (qmf_RowBlock* block = table->mp_rows; block != nullptr && left > 0 && writer->m_writeFailed == 0;
         block = block->mp_next) {
        UInt32 rows = block->m_rowCount < left ? block->m_rowCount : left;
        // A block whose rows are 32 bits wide and have exactly the wanted columns can go out in
        // one piece. Any other layout is repacked cell by cell below.
        if (block->mp_cells32 != nullptr && block->m_width == width) {
            qmf_WriteWordsBE(block->mp_cells32, rows * width * 4, writer);
        } else {
            UInt32 words[256];
            UInt32 used = 0;
            for (UInt32 r = 0; r < rows; ++r) {
                for (UInt32 c = 0; c < width; ++c) {
                    // The index is widened before the multiplication so that it cannot wrap at 32
                    // bits.
                    size_t at = size_t{r} * block->m_width + c;
                    // A column the block lacks is written as 0, and a 64-bit cell by its low 32
                    // bits.
                    words[used++] = c >= block->m_width ? 0
                                    : block->mp_cells32 != nullptr ? block->mp_cells32[at]
                                                                   : static_cast<UInt32>(block->mp_cells64[at]);
                    // The test runs after each cell, so a flush may fall in the middle of a row;
                    // the words still leave in order. With three columns it happens at 254 words,
                    // with one column at 256, so the buffer is never overrun.
                    if (used + width > 256) {
                        qmf_WriteWordsBE(words, used * 4, writer);
                        used = 0;
                    }
                }
            }
            if (used > 0) qmf_WriteWordsBE(words, used * 4, writer);
        }
        left -= rows;
    }
}

}  // namespace

// Turns the compact form, one size shared by all samples, into one row per sample: three samples
// of 100 become rows 100, 100, 100. The list must have no rows yet, since these are appended.
UInt32 qmf_SizeList_Expand(qmf_SizeTable* list) {
    UInt32 size = list->m_constantSize;
    for (UInt32 i = 0; i < list->m_sampleCount; ++i) {
        if (qmf_RowTable_AppendRow(&list->mp_rows, 1, &size, QMF_ROWS_PER_BLOCK) != 0) {
            // The constant size and sample count are still untouched here, so dropping the partial
            // rows puts the list back in its compact form.
            qmf_RowTable_Release(list->mp_rows);
            list->mp_rows = nullptr;
            list->m_rowCount = 0;
            return QMF_ERCD_MALLOC;
        }
        ++list->m_rowCount;
    }
    // From now on 0 tells readers to look at the rows.
    list->m_constantSize = 0;
    return 0;
}

// Stays compact for as long as the sizes are equal. Adding 100, 100 and 80 first sets the constant
// to 100, then only raises the count to 2, then expands to two rows and appends 80 as the third.
UInt32 qmf_SizeList_Add(qmf_SizeTable* list, UInt32 size) {
    if (size != 0 && size == list->m_constantSize) {
        ++list->m_sampleCount;
        return 0;
    }
    // A size of 0 can't be the shared size because 0 is the mark for the row form, so such a
    // sample gets a row even when it comes first.
    if (size != 0 && list->m_sampleCount == 0) {
        list->m_constantSize = size;
        list->m_sampleCount = 1;
        return 0;
    }
    if (list->m_constantSize != 0 && qmf_SizeList_Expand(list) != 0) return QMF_ERCD_MALLOC;
    // The counts rise only after the append succeeds, which keeps the row count equal to the
    // sample count in the row form.
    if (qmf_RowTable_AppendRow(&list->mp_rows, 1, &size, QMF_ROWS_PER_BLOCK) != 0) return QMF_ERCD_MALLOC;
    ++list->m_rowCount;
    ++list->m_sampleCount;
    return 0;
}

UInt32 qmf_InitTablesForWriting(qmf_Track* track, qmf_ReadContext* context) {
    if (track == nullptr) return QMF_ICD_NULL_OBJECT;
    qmf_TrackSampleTables& t = track->m_tables;
    // The four required tables must be marked present before qmf_CreateTableState is called, as it
    // rejects a track without them.
    set_present(&t.m_stts, "stts", 8);
    set_present(&t.m_stsz, "stsz", 8);
    set_present(&t.m_stsc, "stsc", 8);
    set_present(&t.m_stco, "stco", 8);
    t.m_ctts = qmf_TableRecord{};
    t.m_stss = qmf_TableRecord{};
    if (t.m_stblSize == 0) t.m_stblSize = 8;
    // Cleared before the state is made, because a reset in there copies both values into it.
    track->m_restartPosition = 0;
    track->m_restartTime = 0;
    UInt32 r = qmf_CreateTableState(track, context);
    if (r != 0) return r;
    // Nothing has been written yet, so zero is the true total and the duration and count getters
    // can answer without loading fragments.
    track->mp_state->m_totalsKnown = 1;
    track->mp_state->m_totalSamples = 0;
    track->mp_state->m_totalDuration = 0;
    return 0;
}

// An existing state is reused, not replaced. A null context is accepted and merely skips the
// fragment handling.
UInt32 qmf_CreateTableState(qmf_Track* track, qmf_ReadContext* context) {
    if (!has_core_tables(track)) return QMF_ERCD_FORMAT;
    if (track->mp_state == nullptr) {
        track->mp_state = qmf_New<qmf_TrackTableState>();
        if (track->mp_state == nullptr) return QMF_ERCD_MALLOC;
    }
    // This has to come before the reset below, which refuses a state without a context.
    track->mp_state->mp_readContext = context;
    if (context != nullptr) {
        context->m_keptFragmentLimit = 2;
        if (context->m_fragmentSeen != 0) {
            if (qmf_ResetTables(track) != 0) return QMF_ERCD_INTERNAL;
            track->mp_state->m_totalsKnown = 0;
        }
    }
    track->mp_state->m_fragmentBoundaryPending = 1;
    track->m_tables.m_newChunkPending = 1;
    return 0;
}

// Checks that the tables describe the same samples, so that later lookups can trust one table's
// numbers in another. Sums are kept in 64 bits so that large counts in a damaged file don't wrap
// into a match.
UInt32 qmf_CheckTablesAgree(qmf_Track* track) {
    qmf_TrackSampleTables& t = track->m_tables;
    const UInt64 samples = t.m_stsz.m_sampleCount;
    // In the row form each sample needs its own row; with a constant size there is nothing to
    // compare.
    if (t.m_stsz.m_constantSize == 0 && t.m_stsz.m_rowCount != t.m_stsz.m_sampleCount) return QMF_ERCD_FORMAT;
    for (qmf_TableRecord* runs : {&t.m_stts, &t.m_ctts}) {
        if (runs->m_size == 0) continue;
        UInt64 total = 0;
        // Column 0 is the number of samples in the run, so the runs together must cover each
        // sample exactly once.
        for (UInt32 row = 0; row < runs->m_rowCount; ++row) total += cell32(*runs, row, 0);
        if (total != samples) return QMF_ERCD_FORMAT;
    }
    const UInt64 chunks = t.m_stco.m_rowCount;
    UInt64 covered = 0;
    UInt32 previous = 0;
    for (UInt32 row = 0; row < t.m_stsc.m_rowCount; ++row) {
        UInt32 first = cell32(t.m_stsc, row, 0);
        UInt32 perChunk = cell32(t.m_stsc, row, 1);
        UInt32 description = cell32(t.m_stsc, row, 2);
        // Chunk numbers count from 1, and the runs must start at chunk 1, rise strictly and stay
        // within the chunk table.
        if ((row == 0 && first != 1) || first <= previous || first > chunks) return QMF_ERCD_FORMAT;
        if (description == 0 || description > track->m_stsd.m_entryCount) return QMF_ERCD_FORMAT;
        // A run lasts until the next one starts, and the last run until the final chunk. With 5
        // chunks, runs of 4 samples from chunk 1 and 2 samples from chunk 3 cover 2 * 4 + 3 * 2 =
        // 14 samples.
        UInt64 next = row + 1 < t.m_stsc.m_rowCount ? cell32(t.m_stsc, row + 1, 0) : chunks + 1;
        // A next run that doesn't lie further on is skipped here to avoid a negative distance; the
        // following pass rejects it.
        if (next > first) covered += (next - first) * perChunk;
        previous = first;
    }
    if (covered != samples) return QMF_ERCD_FORMAT;
    previous = 0;
    for (UInt32 row = 0; row < t.m_stss.m_rowCount; ++row) {
        UInt32 number = cell32(t.m_stss, row, 0);
        // Sync samples are numbered from 1, in rising order and without repeats.
        if (number <= previous || number > samples) return QMF_ERCD_FORMAT;
        previous = number;
    }
    return 0;
}

UInt32 qmf_InitStateAfterMoov(qmf_Track* track, qmf_ReadContext* context) {
    if (track == nullptr) return QMF_ICD_NULL_OBJECT;
    // In this mode success is returned without creating a state or checking the tables.
    if (context != nullptr && qmf_IsOnDemandMode(context->mp_modeRecord)) return 0;
    if (!has_core_tables(track)) return QMF_ERCD_FORMAT;
    if (qmf_CheckTablesAgree(track) != 0) return QMF_ERCD_FORMAT;
    // The duration is the sum of run length times sample duration. It is tested against 32 bits
    // because m_heldDuration is stored that way.
    UInt64 held = 0;
    const qmf_TableRecord& stts = track->m_tables.m_stts;
    for (UInt32 row = 0; row < stts.m_rowCount; ++row) held += UInt64{cell32(stts, row, 0)} * cell32(stts, row, 1);
    if (held > 0xFFFFFFFFull) return QMF_ERCD_FORMAT;
    // The old state goes only after the checks have passed, so a rejected track keeps the one it
    // had.
    qmf_ReleaseTableState(track);
    auto* state = qmf_New<qmf_TrackTableState>();
    if (state == nullptr) return QMF_ERCD_MALLOC;
    track->mp_state = state;
    state->mp_readContext = context;
    if (context != nullptr) context->m_keptFragmentLimit = 2;
    state->m_heldDuration = static_cast<UInt32>(held);
    state->m_fragmentBoundaryPending = 1;
    track->m_tables.m_newChunkPending = 1;
    state->m_nextFragmentPos = track->mp_movie != nullptr ? track->mp_movie->m_firstFragmentPos : 0;
    UInt32 chunks = track->m_tables.m_stco.m_rowCount;
    if (chunks > 0) {
        // The tables read so far are entered as the first fragment. The last cell is the absolute
        // number of its final chunk: with m_firstChunk at 0 and 5 chunks it is 4.
        UInt32 row[3] = {1, 0, state->m_firstChunk + chunks - 1};
        if (qmf_RowTable_AppendRow(&state->mp_fragments, 3, row, kFragmentRowsPerBlock) != 0) return QMF_ERCD_MALLOC;
        state->m_fragmentCount = 1;
    }
    // The totals start from what the tables hold at this point.
    state->m_totalDuration = state->m_heldDuration;
    state->m_totalSamples = track->m_tables.m_stsz.m_sampleCount;
    state->m_totalsKnown = 1;
    return 0;
}

// Empties the window so that reading can begin again at the track's restart point. It works only
// on a state whose context has seen a fragment, and changes nothing otherwise.
UInt32 qmf_ResetTables(qmf_Track* track) {
    qmf_TrackTableState* state = track->mp_state;
    if (state == nullptr) return QMF_ERCD_INIT;
    if (state->mp_readContext == nullptr || state->mp_readContext->m_fragmentSeen == 0) return QMF_ERCD_NOTSUPPORT;
    qmf_ReleaseTables(&track->m_tables);
    qmf_RowTable_Release(state->mp_fragments);
    state->mp_fragments = nullptr;
    state->m_firstSample = 0;
    state->m_firstChunk = 0;
    state->m_baseTime = track->m_restartTime;
    state->m_heldDuration = 0;
    state->m_nextSample = 0;
    state->m_fragmentBoundaryPending = 1;
    state->m_nextFragmentPos = track->m_restartPosition;
    state->m_fragmentCount = 0;
    // Totals that are already known describe the whole track, not the window, so they survive the
    // reset.
    if (state->m_totalsKnown == 0) {
        state->m_totalSamples = 0;
        state->m_totalDuration = 0;
    }
    state->m_floorSample = state->m_floorTime = state->m_floorChunk = 0;
    qmf_TrackSampleTables& t = track->m_tables;
    // The cursors remember positions in rows that have just been released, so each must go back to
    // the start.
    t.m_sttsCursorRow = t.m_sttsCursorSample = t.m_sttsCursorTime = 0;
    t.m_stscCursorRow = t.m_stscCursorSample = 0;
    t.m_stssCursorRow = t.m_stssCursorSample = 0;
    t.m_cttsCursorRow = t.m_cttsCursorSample = 0;
    return 0;
}

// Calling it again is harmless, because a track without a state counts as success. The sample
// tables and the read context are left alone.
UInt32 qmf_ReleaseTableState(qmf_Track* track) {
    if (track == nullptr) return QMF_ICD_NULL_OBJECT;
    if (track->mp_state == nullptr) return 0;
    qmf_RowTable_Release(track->mp_state->mp_fragments);
    qmf_Free(track->mp_state);
    track->mp_state = nullptr;
    return 0;
}

// The result excludes the stsd box, which the caller adds. Absent tables stay at 0.
UInt32 qmf_ComputeTableBoxSizes(qmf_Track* track) {
    qmf_TrackSampleTables& t = track->m_tables;
    UInt32 size = 8;
    if (t.m_stts.m_size != 0) size += t.m_stts.m_size = 16 + 8 * t.m_stts.m_rowCount;
    if (t.m_ctts.m_size != 0) size += t.m_ctts.m_size = 16 + 8 * t.m_ctts.m_rowCount;
    if (t.m_stsc.m_size != 0) size += t.m_stsc.m_size = 16 + 12 * t.m_stsc.m_rowCount;
    // This box has one more fixed field than the others, hence 20. A shared size needs no rows;
    // 100 samples in row form take 420 bytes.
    if (t.m_stsz.m_size != 0) size += t.m_stsz.m_size = t.m_stsz.m_constantSize != 0 ? 20 : 20 + 4 * t.m_stsz.m_rowCount;
    if (t.m_stco.m_size != 0) size += t.m_stco.m_size = 16 + 4 * t.m_stco.m_rowCount;
    if (t.m_stss.m_size != 0) size += t.m_stss.m_size = 16 + 4 * t.m_stss.m_rowCount;
    t.m_stblSize = size;
    return 0;
}

void qmf_WriteRunTableBox(const qmf_TableRecord* table, qmf_ReadContext* writer) {
    write_header(table, writer);
    qmf_WriteU32BE(table->m_rowCount, writer);
    // The column count follows from the type code, so m_type must be set. Tables other than these
    // three are written with one column.
    UInt32 width = table->m_type == qmf_Fourcc("stsc") ? 3
                   : table->m_type == qmf_Fourcc("stts") || table->m_type == qmf_Fourcc("ctts") ? 2
                                                                                                 : 1;
    write_cells(table, width, writer);
}

void qmf_WriteSampleSizeBox(const qmf_SizeTable* table, qmf_ReadContext* writer) {
    write_header(table, writer);
    qmf_WriteU32BE(table->m_constantSize, writer);
    qmf_WriteU32BE(table->m_sampleCount, writer);
    // With a shared size the box ends after the sample count, which matches the 20 bytes computed
    // for it.
    if (table->m_constantSize == 0 && table->mp_rows != nullptr) write_cells(table, 1, writer);
}

// ---- accessors ------------------------------------------------------------------------------------------

UInt32 qmf_GetSampleRange(qmf_Track* track, UInt32* first, UInt32* count) {
    // Without a state the start of the window isn't known, so both outputs are left untouched.
    if (track->mp_state == nullptr) return QMF_ERCD_INIT;
    *first = track->mp_state->m_firstSample;
    *count = track->m_tables.m_stsz.m_sampleCount;
    return 0;
}

// Returns the number just past the last chunk held: a window starting at chunk 10 with 4 rows
// gives 14. Without a state the window starts at 0.
UInt32 qmf_GetChunkEnd(qmf_Track* track) {
    UInt32 first = track->mp_state != nullptr ? track->mp_state->m_firstChunk : 0;
    return first + track->m_tables.m_stco.m_rowCount;
}

UInt32 qmf_GetRowCount(const qmf_TableRecord* table) { return table->m_rowCount; }

bool qmf_IsTableAbsent(const qmf_TableRecord* table) { return table->m_size == 0; }

// Moves the sample, chunk and time floors together to the start of the window.
void qmf_ResetAccessFloor(qmf_Track* track) {
    qmf_TrackTableState* state = track->mp_state;
    if (state == nullptr) return;
    state->m_floorSample = state->m_firstSample;
    state->m_floorChunk = state->m_firstChunk;
    state->m_floorTime = state->m_baseTime;
}

// Loads fragments until the track's total is known, or fails at once if it isn't known and mayLoad
// is 0. The state pointer is fetched once, so the loading call must not replace the track's state.
UInt32 qmf_GetMediaDuration(qmf_Track* track, UInt32* duration, UInt32 mayLoad) {
    qmf_TrackTableState* state = track->mp_state;
    if (state == nullptr) return QMF_ERCD_INIT;
    while (state->m_totalsKnown == 0) {
        if (mayLoad == 0) return QMF_ERCD_FILE;
        UInt32 r = qmf_LoadNextFragments(track);
        if (r == QMF_ICD_NO_FRAGMENT && state->m_totalsKnown != 0) break;  // the last one: totals known
        // Running out of fragments while the totals are still unknown means the file is malformed;
        // other errors are passed on.
        if (r != 0) return r == QMF_ICD_NO_FRAGMENT ? QMF_ERCD_FORMAT : r;
    }
    *duration = state->m_totalDuration;
    return 0;
}

UInt32 qmf_GetSampleCount(qmf_Track* track, UInt32* count, UInt32 mayLoad) {
    qmf_TrackTableState* state = track->mp_state;
    if (state == nullptr) return QMF_ERCD_INIT;
    // Tested before the loop so that a track without sizes fails without loading anything.
    if (track->m_tables.m_stsz.m_size == 0) return QMF_ERCD_FORMAT;
    while (state->m_totalsKnown == 0) {
        if (mayLoad == 0) return QMF_ERCD_FILE;
        UInt32 r = qmf_LoadNextFragments(track);
        if (r == QMF_ICD_NO_FRAGMENT && state->m_totalsKnown != 0) break;  // the last one: totals known
        if (r != 0) return r == QMF_ICD_NO_FRAGMENT ? QMF_ERCD_FORMAT : r;
    }
    *count = state->m_totalSamples;
    return 0;
}

// In this and the next three accessors the row counts from the start of the table in memory, not
// of the track, and a failed lookup gives 0xFFFFFFFF.
UInt32 qmf_GetSttsCell(qmf_Track* track, UInt32 row, UInt32 column) { return cell32(track->m_tables.m_stts, row, column); }
UInt32 qmf_GetCttsCell(qmf_Track* track, UInt32 row, UInt32 column) { return cell32(track->m_tables.m_ctts, row, column); }
UInt32 qmf_GetStscCell(qmf_Track* track, UInt32 row, UInt32 column) { return cell32(track->m_tables.m_stsc, row, column); }
UInt32 qmf_GetStssCell(qmf_Track* track, UInt32 row) { return cell32(track->m_tables.m_stss, row, 0); }

UInt32 qmf_GetStszCell(qmf_Track* track, UInt32 row) {
    const qmf_SizeTable& stsz = track->m_tables.m_stsz;
    // The limit is the sample count, not the row count, as a table with a shared size has no rows.
    if (stsz.m_size == 0 || row >= stsz.m_sampleCount) return 0xFFFFFFFF;
    if (stsz.m_constantSize != 0) return stsz.m_constantSize;
    return cell32(stsz, row, 0);
}

// Chunk offsets can need 64 bits, so failure is reported as all 64 bits set.
UInt64 qmf_GetStcoCell(qmf_Track* track, UInt32 row) {
    const qmf_TableRecord& stco = track->m_tables.m_stco;
    UInt64 value = ~UInt64{0};
    if (stco.m_size == 0 || row >= stco.m_rowCount || qmf_RowTable_GetCell64(stco.mp_rows, row, 0, &value) != 0)
        return ~UInt64{0};
    return value;
}

// Writing to the row just past the end appends it, with 0 in the columns not given. A new row can
// thus be built by one call per column: the first appends, the rest find it in place.
UInt32 qmf_SetTableCell(qmf_TableRecord* table, UInt32 width, UInt32 row, UInt32 column, UInt32 value) {
    if (row == table->m_rowCount) {
        UInt32 cells[3] = {0, 0, 0};
        if (column < 3) cells[column] = value;
        if (qmf_RowTable_AppendRow(&table->mp_rows, width, cells, QMF_ROWS_PER_BLOCK) != 0) return QMF_ERCD_MALLOC;
        ++table->m_rowCount;
        return 0;
    }
    return qmf_RowTable_SetCell(table->mp_rows, row, width, column, value) == 0 ? 0 : QMF_ICD_FAIL;
}

// The 64-bit counterpart of qmf_SetTableCell, for a table with a single column.
UInt32 qmf_SetStcoCell(qmf_TableRecord* table, UInt32 row, UInt64 value) {
    if (row == table->m_rowCount) {
        if (qmf_RowTable_AppendRow64(&table->mp_rows, 1, &value, QMF_ROWS_PER_BLOCK) != 0) return QMF_ERCD_MALLOC;
        ++table->m_rowCount;
        return 0;
    }
    return qmf_RowTable_SetCell64(table->mp_rows, row, 1, 0, value) == 0 ? 0 : QMF_ICD_FAIL;
}

// Finds the run holding a chunk while adding up the samples of the runs before it. With 5 chunks
// and runs of 4 samples from chunk 1 and 2 from chunk 3, chunk 3 is wanted as number 4: the first
// run adds 8, and 8 + (4 - 3) * 2 = 10 is its first sample.
UInt32 qmf_GetChunkSamples(qmf_Track* track, UInt32 chunk, UInt32* firstSample, UInt32* count) {
    const qmf_TableRecord& stsc = track->m_tables.m_stsc;
    UInt64 sample = track->mp_state != nullptr ? track->mp_state->m_firstSample : 0;
    // Callers count chunks from 0, the table from 1.
    UInt64 wanted = UInt64{chunk} + 1;
    UInt64 chunkEnd = UInt64{qmf_GetChunkEnd(track)} + 1;
    for (UInt32 row = 0; row < stsc.m_rowCount; ++row) {
        UInt64 start = cell32(stsc, row, 0);
        UInt64 perChunk = cell32(stsc, row, 1);
        UInt64 end = row + 1 < stsc.m_rowCount ? cell32(stsc, row + 1, 0) : chunkEnd;
        if (wanted >= start && wanted < end) {
            UInt64 first = sample + (wanted - start) * perChunk;
            // The outputs are 32 bits wide, so a larger sample number is refused, not cut off.
            if (first > 0xFFFFFFFFull) return QMF_ERCD_OVER_RANGE;
            *firstSample = static_cast<UInt32>(first);
            *count = static_cast<UInt32>(perChunk);
            return 0;
        }
        if (end > start) sample += (end - start) * perChunk;
    }
    return QMF_ERCD_CHUNKNO;
}

UInt32 qmf_GetSampleSize(qmf_Track* track, UInt32 sample) {
    UInt32 first = track->mp_state != nullptr ? track->mp_state->m_firstSample : 0;
    // Without this test the subtraction below would wrap for samples before the window.
    if (sample < first) return 0;
    UInt32 size = qmf_GetStszCell(track, sample - first);
    // An unknown sample reports 0, the same as a sample that is truly empty.
    return size == 0xFFFFFFFF ? 0 : size;
}
