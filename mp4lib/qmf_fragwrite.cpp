// Fragmented writing: fragment mode and the per-track defaults (trex), the initial movie box
// that describes the samples up to each track's first fragment end, the movie fragments
// built from the tables since, and their placement around the data the caller wrote.
#include <utility>

#include "mp4lib/qmf.h"

namespace {

// Bits of the options argument of qmf_BeginFragmentedWriting. They combine: 6 asks for both the
// mehd box inside mvex and the random access index.
constexpr UInt32 kOptionMehd = 2;
constexpr UInt32 kOptionIndex = 4;

// Null when the movie is null or has no handle, so callers must test the result before they write.
qmf_ReadContext* context_of(const qmf_Movie* movie) {
    return movie != nullptr && movie->mp_handle != nullptr ? movie->mp_handle->mp_readContext : nullptr;
}

// Gives the index only while fragment writing is on. An mfra that the movie holds at another time
// is therefore not changed by the writing functions here. The cast relies on mp_mfra pointing to a
// qmf_FragmentRandomAccess whenever that mode is set.
qmf_FragmentRandomAccess* index_of(const qmf_Movie* movie) {
    return movie != nullptr && movie->m_fragmentWriting != 0 ? static_cast<qmf_FragmentRandomAccess*>(movie->mp_mfra)
                                                              : nullptr;
}

// A track without stss has only sync samples by the file format's rule, so this decides whether
// the fragment's default sample flags say sync or not sync.
bool has_sync_table(const qmf_Track* track) { return track->m_tables.m_stss.m_size != 0; }

// One sample's values for a fragment (sample number 0-based and absolute).
struct SampleValues {
    UInt32 m_duration;
    UInt32 m_size;
    UInt32 m_sync;
    UInt32 m_composition;
    UInt64 m_decodeTime;
};
// Joins two lookups: size, sync, composition offset and duration come from the sample info, the
// decode time from the time table. The duration that qmf_TimeOfSample returns is not used. On
// failure *v is left as it was.
UInt32 sample_values(qmf_Track* track, UInt32 sample, SampleValues* v) {
    qmf_SampleInfo info{};
    UInt32 time = 0, duration = 0;
    if (qmf_GetSampleInfo(track, sample, 0, &info, 1) != 0 || qmf_TimeOfSample(track, sample, &time, &duration, 1) != 0)
        return QMF_ERCD_STBL;
    *v = SampleValues{info.m_duration, info.m_size, info.m_sync, info.m_compositionOffset, time};
    return 0;
}

// The last sample (from 1) of the chunk at a pending fragment end, 0 when none is pending.
UInt32 last_sample_of_end(qmf_Track* track, UInt32 chunkEnd, UInt32* last) {
    *last = 0;
    // chunkEnd is one past the last chunk, which frees 0 to mean that no end is pending. With
    // chunkEnd 3, chunk 2 is described; if it starts at 0-based sample 10 and holds 5, the result
    // is 15, the 1-based number of sample 14.
    if (chunkEnd == 0) return 0;
    UInt32 first = 0, count = 0;
    if (qmf_DescribeChunk(track, chunkEnd - 1, &first, &count, nullptr) != 0) return QMF_ERCD_STBL;
    *last = first + count;
    return 0;
}

// The fixed 16 bytes are the box header (8), version and flags (4) and the sample count (4). A run
// with a data offset and the size and composition columns for 10 samples takes 16 + 4 + 10 * 8 =
// 100 bytes. It must count exactly the fields that write_fragment_box emits for the same flags.
UInt32 run_size(const qmf_TrackRun& run) {
    UInt32 size = 16;
    if ((run.m_flags & QMF_TRUN_DATA_OFFSET) != 0) size += 4;
    if ((run.m_flags & QMF_TRUN_FIRST_FLAGS) != 0) size += 4;
    if (run.mp_rows != nullptr) {
        UInt32 fields = ((run.m_flags & QMF_TRUN_DURATION) != 0) + ((run.m_flags & QMF_TRUN_SIZE) != 0) +
                        ((run.m_flags & QMF_TRUN_FLAGS) != 0) + ((run.m_flags & QMF_TRUN_COMPOSITION) != 0);
        size += run.m_sampleCount * 4 * fields;
    }
    return size;
}

// The fixed 16 bytes are the box header, version and flags, and the track ID. With a base offset,
// a default duration and a default size the box takes 16 + 8 + 4 + 4 = 32 bytes.
UInt32 tfhd_size(const qmf_TrackFragment& traf) {
    UInt32 size = 16;
    if ((traf.m_tfhdFlags & QMF_TFHD_BASE_OFFSET) != 0) size += 8;
    for (UInt32 bit : {QMF_TFHD_DESCRIPTION, QMF_TFHD_DURATION, QMF_TFHD_SIZE, QMF_TFHD_FLAGS}) {
        if ((traf.m_tfhdFlags & bit) != 0) size += 4;
    }
    return size;
}

// Stores the size of every box in the structure as it adds them up, and write_fragment_box later
// writes those stored sizes, so this must run after the last change to flags or rows and before
// writing. One track fragment with a 24-byte tfhd and one 20-byte trun gives 8 + 24 + 20 = 52, and
// 24 + 52 = 76 for the moof.
UInt32 calc_fragment_size(qmf_MovieFragment* fragment) {
    // The moof header of 8 bytes plus the 16-byte mfhd. The sum is kept in 64 bits so that an
    // excess over the 32-bit size field is noticed instead of wrapping.
    UInt64 size = 24;
    fragment->m_mfhdSize = 16;
    for (UInt32 i = 0; i < fragment->m_trafCount; ++i) {
        qmf_TrackFragment& traf = *fragment->mp_trafs[i];
        traf.m_tfhdSize = tfhd_size(traf);
        UInt64 trafSize = 8 + UInt64{traf.m_tfhdSize};
        for (qmf_TrackRun* run = traf.mp_firstRun; run != nullptr; run = run->mp_next) {
            run->m_size = run_size(*run);
            trafSize += run->m_size;
        }
        // Zero stands for too large. The full 64-bit value still goes into the total, so the moof
        // size becomes 0 as well and the callers refuse the fragment.
        traf.m_size = trafSize > 0xFFFFFFFFull ? 0 : static_cast<UInt32>(trafSize);
        size += trafSize;
    }
    fragment->m_size = size > 0xFFFFFFFFull ? 0 : static_cast<UInt32>(size);
    return fragment->m_size;
}

// Writes the 12 bytes that begin a full box. The mask clears the top byte of the flags word, which
// is the version, so these boxes are all version 0.
void write_full(UInt32 size, const char (&type)[5], UInt32 flags, qmf_ReadContext* w) {
    qmf_WriteU32BE(size, w);
    qmf_WriteU32BE(qmf_Fourcc(type), w);
    qmf_WriteU32BE(flags & 0x00FFFFFF, w);
}

// Writes at the current file position and relies on sizes set by calc_fragment_size. Write errors
// gather in m_writeFailed, which is cleared first and then stops the loops, so one test at the end
// covers all the single writes.
UInt32 write_fragment_box(const qmf_MovieFragment& f, qmf_ReadContext* w) {
    w->m_writeFailed = 0;
    qmf_WriteU32BE(f.m_size, w);
    qmf_WriteU32BE(qmf_Fourcc("moof"), w);
    write_full(16, "mfhd", 0, w);
    qmf_WriteU32BE(f.m_sequenceNumber, w);
    for (UInt32 i = 0; i < f.m_trafCount && w->m_writeFailed == 0; ++i) {
        const qmf_TrackFragment& traf = *f.mp_trafs[i];
        if (traf.m_size == 0) continue;
        qmf_WriteU32BE(traf.m_size, w);
        qmf_WriteU32BE(qmf_Fourcc("traf"), w);
        write_full(traf.m_tfhdSize, "tfhd", traf.m_tfhdFlags, w);
        qmf_WriteU32BE(traf.m_trackId, w);
        // The optional tfhd fields must follow in this order, since a reader finds them by the
        // flags alone. The 64-bit base goes out as two words, high half first.
        if ((traf.m_tfhdFlags & QMF_TFHD_BASE_OFFSET) != 0) {
            qmf_WriteU32BE(static_cast<UInt32>(traf.m_baseDataOffset >> 32), w);
            qmf_WriteU32BE(static_cast<UInt32>(traf.m_baseDataOffset), w);
        }
        if ((traf.m_tfhdFlags & QMF_TFHD_DESCRIPTION) != 0) qmf_WriteU32BE(traf.m_descriptionIndex, w);
        if ((traf.m_tfhdFlags & QMF_TFHD_DURATION) != 0) qmf_WriteU32BE(traf.m_defaultDuration, w);
        if ((traf.m_tfhdFlags & QMF_TFHD_SIZE) != 0) qmf_WriteU32BE(traf.m_defaultSize, w);
        if ((traf.m_tfhdFlags & QMF_TFHD_FLAGS) != 0) qmf_WriteU32BE(traf.m_defaultFlags, w);
        for (const qmf_TrackRun* run = traf.mp_firstRun; run != nullptr && w->m_writeFailed == 0; run = run->mp_next) {
            if (run->m_size == 0) continue;
            write_full(run->m_size, "trun", run->m_flags, w);
            qmf_WriteU32BE(run->m_sampleCount, w);
            // The cast keeps the bits of a negative offset, which occurs when the data lies before
            // the moof.
            if ((run->m_flags & QMF_TRUN_DATA_OFFSET) != 0) qmf_WriteU32BE(static_cast<UInt32>(run->m_dataOffset), w);
            if ((run->m_flags & QMF_TRUN_FIRST_FLAGS) != 0) qmf_WriteU32BE(run->m_firstSampleFlags, w);
            // Without rows the run has no per-sample columns, and its samples take the defaults
            // from tfhd or trex.
            if (run->mp_rows == nullptr) continue;
            for (UInt32 k = 0; k < run->m_sampleCount && w->m_writeFailed == 0; ++k) {
                UInt32 row[4] = {};
                if (qmf_RowTable_GetRow(run->mp_rows, k, row) != 0) return QMF_ERCD_FILE;
                // The columns are duration, size, flags and composition offset, in the order of
                // four consecutive flag bits that start at QMF_TRUN_DURATION. A row holds all four
                // values, and just those whose bit is set are written.
                for (UInt32 bit = 0; bit < 4; ++bit) {
                    if ((run->m_flags & (QMF_TRUN_DURATION << bit)) != 0) qmf_WriteU32BE(row[bit], w);
                }
            }
        }
    }
    return w->m_writeFailed != 0 ? QMF_ERCD_FILE : 0;
}

// The bytes of run `run`'s samples.
UInt32 run_data_size(const qmf_Movie* movie, const qmf_TrackFragment& traf, const qmf_TrackRun& run, UInt64* size) {
    *size = 0;
    // The size is looked up the way a reader resolves it: the run's own size column first, then
    // the tfhd default, then the trex default. Three samples with a default size of 100 give 300
    // bytes; with no trex either, the result is 0.
    if ((run.m_flags & QMF_TRUN_SIZE) != 0) {
        for (UInt32 k = 0; k < run.m_sampleCount; ++k) {
            UInt32 row[4] = {};
            if (qmf_RowTable_GetRow(run.mp_rows, k, row) != 0) return QMF_ICD_FAIL;
            *size += row[1];
        }
        return 0;
    }
    UInt32 each = 0;
    if ((traf.m_tfhdFlags & QMF_TFHD_SIZE) != 0) {
        each = traf.m_defaultSize;
    } else if (const qmf_TrackExtends* trex = qmf_FindTrackExtends(const_cast<qmf_Movie*>(movie), traf.m_trackId)) {
        each = trex->m_defaultSize;
    }
    *size = UInt64{run.m_sampleCount} * each;
    return 0;
}

// Sets each track fragment's base and its runs' data offsets for a moof at `base`; false
// when a run lies too far from it.
bool set_run_offsets(qmf_MovieFragment* fragment, UInt64 base) {
    // A signed 32-bit offset reaches 2^31 - 1 bytes forward and 2^31 bytes back, hence the two
    // different limits below. The loop goes on after a misfit, so on false some runs hold offsets
    // for this base; a second call with another base sets every base again and each offset that
    // fits.
    bool fits = true;
    for (UInt32 i = 0; i < fragment->m_trafCount; ++i) {
        qmf_TrackFragment& traf = *fragment->mp_trafs[i];
        traf.m_baseDataOffset = base;
        for (qmf_TrackRun* run = traf.mp_firstRun; run != nullptr; run = run->mp_next) {
            // The unsigned difference may wrap, and the cast turns it back into a signed distance:
            // position 400 with base 1000 gives -600. It is stored only after the range test,
            // which works on the unsigned distances.
            Int64 d = static_cast<Int64>(run->m_position - base);
            if (run->m_position >= base ? run->m_position - base <= 0x7FFFFFFFull : base - run->m_position <= 0x80000000ull)
                run->m_dataOffset = static_cast<Int32>(d);
            else
                fits = false;
        }
    }
    return fits;
}

// The row of the track's fragment table marked with `sequence`: the first chunk (0-based,
// absolute) of that fragment.
bool fragment_first_chunk(qmf_Track* track, UInt32 sequence, UInt32* firstChunk) {
    // A row's third cell is the last chunk of its fragment, so a fragment starts one chunk after
    // the previous row's last. If row 0 ends at chunk 4, row 1 starts at chunk 5; row 0 itself
    // starts at the state's first chunk.
    qmf_TrackTableState* state = track->mp_state;
    if (state == nullptr) return false;
    for (UInt32 row = 0; row < state->m_fragmentCount; ++row) {
        UInt32 cells[3] = {};
        if (qmf_RowTable_GetRow(state->mp_fragments, row, cells) != 0) return false;
        // Rows whose first cell is zero are passed over whatever sequence number they carry.
        if (cells[0] == 0 || cells[1] != sequence) continue;
        if (row == 0) {
            *firstChunk = state->m_firstChunk;
        } else {
            UInt32 previous[3] = {};
            if (qmf_RowTable_GetRow(state->mp_fragments, row - 1, previous) != 0) return false;
            *firstChunk = previous[2] + 1;
        }
        return true;
    }
    return false;
}

// A chunk outside the range that the tables now cover is left alone and counts as success. Chunk
// numbers are absolute while stco rows start at the state's first chunk: with m_firstChunk 100,
// chunk 103 is row 3.
UInt32 set_chunk_offset(qmf_Track* track, UInt32 chunk, UInt64 position) {
    if (track->mp_state == nullptr || chunk < track->mp_state->m_firstChunk || chunk >= qmf_GetChunkEnd(track))
        return 0;
    return qmf_SetStcoCell(&track->m_tables.m_stco, chunk - track->mp_state->m_firstChunk, position);
}

// A table set ready for sample addition, as recording starts one.
void init_tables(qmf_TrackSampleTables* t) {
    *t = qmf_TrackSampleTables{};
    // Gives a table its bare 8-byte header and its type. stss is left out on purpose of the set
    // below: has_sync_table takes a nonzero stss size to mean that the track has samples that are
    // not sync.
    auto present = [](qmf_TableRecord* table, const char (&type)[5]) {
        table->m_size = 8;
        table->m_type = qmf_Fourcc(type);
    };
    present(&t->m_stts, "stts");
    present(&t->m_stsz, "stsz");
    present(&t->m_stsc, "stsc");
    present(&t->m_stco, "stco");
    t->m_stblSize = 8;
    t->m_newChunkPending = 1;
}

// Copies the whole chunks that hold the track's first `limit` samples into `target`,
// through the sample addition the recording uses; *copied the samples copied.
UInt32 copy_table_prefix(qmf_Track* track, qmf_TrackSampleTables* target, UInt32 limit) {
    // The track must have a state, since its first chunk is where copying starts.
    qmf_TrackTableState* own = track->mp_state;
    // One scratch state serves all steps, so what the sample addition counts in it carries over
    // from one step to the next, while the track's own state stays untouched.
    qmf_TrackTableState scratch{};
    // The recording functions work on a track, not on a bare table set, so the target is swapped
    // into the track for one step and swapped out again. Reads of the source must stay outside a
    // step, because inside it the track shows the target's tables.
    auto with_target = [&](auto&& step) -> UInt32 {
        std::swap(track->m_tables, *target);
        track->mp_state = &scratch;
        UInt32 r = step();
        track->mp_state = own;
        std::swap(track->m_tables, *target);
        return r;
    };
    UInt32 copied = 0;
    const UInt32 chunkEnd = qmf_GetChunkEnd(track);
    // The limit is tested between chunks, not inside them. With chunks of 3 samples, a limit of 4
    // copies 6 samples and a limit of 0 copies none.
    for (UInt32 chunk = own->m_firstChunk; copied < limit && chunk < chunkEnd; ++chunk) {
        UInt32 first = 0, count = 0, description = 0;
        if (qmf_DescribeChunk(track, chunk, &first, &count, &description) != 0) return QMF_ERCD_STBL;
        for (UInt32 s = first; s < first + count; ++s) {
            qmf_SampleInfo info{};
            if (qmf_GetSampleInfo(track, s, 0, &info, 1) != 0) return QMF_ERCD_STBL;
            // Samples go in one at a time, each with its own duration, offset and size. The sync
            // argument is inverted: 0 is passed for a sync sample and 1 for any other.
            UInt32 r = with_target([&] {
                return qmf_AddSamplesToTables(track, 1, info.m_duration, info.m_offset, info.m_size,
                                              info.m_sync != 0 ? 0 : 1, info.m_compositionOffset, description);
            });
            if (r != 0) return r;
        }
        // Closing the chunk after its last sample keeps the source's chunk boundaries in the
        // target. An empty source chunk adds nothing.
        if (count > 0) {
            UInt32 r = with_target([&] { return qmf_CloseChunk(track, 0); });
            if (r != 0) return r;
        }
        copied += count;
    }
    return 0;
}

// Builds the run for samples a to b (0-based, both included), which must lie in the one chunk
// given, because a run has a single data offset. The tfhd flags and defaults of traf must be final
// by now, since they decide which columns the run needs.
UInt32 build_track_run(qmf_Movie* movie, qmf_TrackFragment* traf, qmf_Track* track, const qmf_TrackExtends& trex,
                       UInt32 chunk, UInt32 a, UInt32 b) {
    auto* run = qmf_New<qmf_TrackRun>();
    if (run == nullptr) return QMF_ERCD_MALLOC;
    // The run is linked in before anything can fail, so an error needs no cleanup here: the caller
    // frees the whole track fragment.
    if (traf->mp_lastRun == nullptr) traf->mp_firstRun = run;
    else traf->mp_lastRun->mp_next = run;
    traf->mp_lastRun = run;
    ++traf->m_runCount;
    UInt64 offset = 0;
    if (qmf_GetChunkOffset(track, chunk, &offset) != 0) return QMF_ERCD_STBL;
    run->m_position = offset;
    run->m_positionKnown = 1;
    // The base is the lowest chunk offset of the track fragment, so the difference is not
    // negative; the test keeps it within a signed 32-bit field. This offset is provisional:
    // set_run_offsets replaces it once the moof has a place.
    if (offset - traf->m_baseDataOffset > 0x7FFFFFFFull) return QMF_ERCD_OVER_DATAOFFSET;
    run->m_dataOffset = static_cast<Int32>(offset - traf->m_baseDataOffset);
    run->m_flags = QMF_TRUN_DATA_OFFSET;
    // A tfhd value overrides the trex one, so the samples are compared with whichever applies to
    // this track fragment.
    const UInt32 duration = (traf->m_tfhdFlags & QMF_TFHD_DURATION) != 0 ? traf->m_defaultDuration : trex.m_defaultDuration;
    const UInt32 size = (traf->m_tfhdFlags & QMF_TFHD_SIZE) != 0 ? traf->m_defaultSize : trex.m_defaultSize;
    bool composition = false, laterSync = false, firstSync = false;
    for (UInt32 s = a; s <= b; ++s) {
        SampleValues v{};
        if (sample_values(track, s, &v) != 0) return QMF_ERCD_STBL;
        // One sample that differs is enough to need the column for the entire run.
        if (v.m_duration != duration) run->m_flags |= QMF_TRUN_DURATION;
        if (v.m_size != size) run->m_flags |= QMF_TRUN_SIZE;
        if (v.m_composition != 0) composition = true;
        if (s == a) firstSync = v.m_sync != 0;
        else if (v.m_sync != 0) laterSync = true;
    }
    // With an stss the default flags mean not sync, so sync samples need an exception. If just the
    // first sample is sync, first-sample flags of 0 are enough; a later sync sample needs the
    // whole flags column. Sync, not, not takes the first form, and sync, not, sync the second. The
    // two are not set together.
    if (has_sync_table(track)) {
        if (laterSync) {
            run->m_flags |= QMF_TRUN_FLAGS;
        } else if (firstSync) {
            run->m_flags |= QMF_TRUN_FIRST_FLAGS;
            run->m_firstSampleFlags = 0;
        }
    }
    // When every sample matches the defaults and no composition offset is set, a count alone
    // describes the run and no rows are stored.
    if ((run->m_flags & (QMF_TRUN_DURATION | QMF_TRUN_SIZE | QMF_TRUN_FLAGS)) == 0 && !composition) {
        run->m_sampleCount = b - a + 1;
        return 0;
    }
    if (composition) run->m_flags |= QMF_TRUN_COMPOSITION;
    for (UInt32 s = a; s <= b; ++s) {
        SampleValues v{};
        if (sample_values(track, s, &v) != 0) return QMF_ERCD_STBL;
        // Each row holds all four values even if a single column is written, so the row index and
        // column order stay fixed for write_fragment_box and run_data_size.
        UInt32 row[4] = {v.m_duration, v.m_size, v.m_sync != 0 ? 0 : QMF_SAMPLE_NOT_SYNC, v.m_composition};
        if (qmf_RowTable_AppendRow(&run->mp_rows, 4, row, QMF_ROWS_PER_BLOCK) != 0) return QMF_ERCD_MALLOC;
        // Counted per appended row, so the sample count and the number of rows agree.
        ++run->m_sampleCount;
    }
    (void)movie;
    return 0;
}

// The track fragment of samples F (the track's next-fragment first sample) to L, both from 1.
UInt32 build_track_fragment(qmf_Movie* movie, qmf_Track* track, UInt32 last, qmf_TrackFragment** result) {
    const UInt32 first = track->m_nextFragmentSample;
    qmf_TrackTableState* state = track->mp_state;
    const UInt32 total = state != nullptr ? state->m_totalSamples : 0;
    // Refuses an absent end, an end before the first unwritten sample, and a track with no samples
    // left to write. The test for zero protects the first - 1 below from wrapping.
    if (last == 0 || last < first || total < first || first == 0) return QMF_ERCD_STBL;
    const qmf_TrackExtends* trex = qmf_FindTrackExtends(movie, track->m_tkhd.m_trackId);
    if (trex == nullptr) return QMF_ERCD_INIT;
    auto* traf = qmf_New<qmf_TrackFragment>();
    if (traf == nullptr) return QMF_ERCD_MALLOC;
    // Every failure after the allocation must go through here, or the track fragment would leak
    // together with the runs already linked to it.
    auto fail = [&](UInt32 r) {
        qmf_FreeTrackFragment(traf);
        return r;
    };
    traf->m_trackId = track->m_tkhd.m_trackId;
    // Converts to 0-based numbers and cuts the end to the samples recorded. With first 11, last 20
    // and 18 samples in total, the range is 10 to 17.
    const UInt32 a0 = first - 1, b0 = (last < total ? last : total) - 1;
    UInt32 firstChunk = 0, lastChunk = 0, chunkStart = 0;
    if (qmf_ChunkOfSample(track, a0, &firstChunk, &chunkStart, 1) != 0 ||
        qmf_ChunkOfSample(track, b0, &lastChunk, &chunkStart, 1) != 0)
        return fail(QMF_ERCD_FORMAT);
    // The header: base offset at the lowest chunk, and the values that differ from trex.
    UInt64 lowest = ~0ull;
    UInt32 firstDescription = 0;
    bool descriptionDiffers = false;
    // All chunks are scanned because their offsets need not rise with their numbers, and a base
    // above any of them would make build_track_run see a wrapped distance.
    for (UInt32 c = firstChunk; c <= lastChunk; ++c) {
        UInt64 offset = 0;
        UInt32 description = 0;
        if (qmf_GetChunkOffset(track, c, &offset) != 0 || qmf_GetChunkDescription(track, c, &description, 1) != 0)
            return fail(QMF_ERCD_STBL);
        if (offset < lowest) lowest = offset;
        if (c == firstChunk) firstDescription = description;
        if (description != trex->m_descriptionIndex) descriptionDiffers = true;
    }
    traf->m_baseDataOffset = lowest;
    traf->m_tfhdFlags = QMF_TFHD_BASE_OFFSET;
    if (descriptionDiffers) {
        traf->m_descriptionIndex = firstDescription;
        traf->m_tfhdFlags |= QMF_TFHD_DESCRIPTION;
    }
    SampleValues firstValues{};
    bool durationDiffers = false, sizeDiffers = false;
    // Finds out whether trex fits every sample. If not, the first sample's value becomes the tfhd
    // default, and runs need a column only where they depart from that. With a trex duration of 0
    // and samples of 1000, 1000 and 1001, the default is 1000 and the run holding the 1001 gets a
    // duration column.
    for (UInt32 s = a0; s <= b0; ++s) {
        SampleValues v{};
        if (sample_values(track, s, &v) != 0) return fail(QMF_ERCD_STBL);
        if (s == a0) firstValues = v;
        durationDiffers = durationDiffers || v.m_duration != trex->m_defaultDuration;
        sizeDiffers = sizeDiffers || v.m_size != trex->m_defaultSize;
    }
    if (durationDiffers) {
        traf->m_defaultDuration = firstValues.m_duration;
        traf->m_tfhdFlags |= QMF_TFHD_DURATION;
    }
    if (sizeDiffers) {
        traf->m_defaultSize = firstValues.m_size;
        traf->m_tfhdFlags |= QMF_TFHD_SIZE;
    }
    // Tracks with an stss default to not sync, since sync samples are then the exception that
    // build_track_run marks. Other tracks use 0, and tfhd carries the value only if trex says
    // something else.
    const UInt32 d = has_sync_table(track) ? QMF_SAMPLE_NOT_SYNC : 0;
    if (d != trex->m_defaultFlags) {
        traf->m_defaultFlags = d;
        traf->m_tfhdFlags |= QMF_TFHD_FLAGS;
    }
    // One run per chunk, in chunk order. qmf_RelocateFragmentData depends on this when it takes
    // run k to be the fragment's first chunk plus k, and qmf_RecordFragmentSamples when it numbers
    // runs for the index.
    for (UInt32 c = firstChunk; c <= lastChunk; ++c) {
        UInt32 start = 0, count = 0;
        if (qmf_DescribeChunk(track, c, &start, &count, nullptr) != 0 || count == 0) return fail(QMF_ERCD_FORMAT);
        // The first and last chunks are cut to the fragment's range; those between are taken
        // whole.
        UInt32 a = c == firstChunk ? a0 : start;
        UInt32 b = c == lastChunk ? b0 : start + count - 1;
        UInt32 r = build_track_run(movie, traf, track, *trex, c, a, b);
        if (r != 0) return fail(r);
    }
    SampleValues lastValues{};
    if (sample_values(track, b0, &lastValues) != 0) return fail(QMF_ERCD_STBL);
    traf->m_sampleCount = b0 - a0 + 1;
    // Taken from the decode times of the two ends, in the track's media time scale, so no second
    // sum over the samples is needed.
    traf->m_duration = lastValues.m_decodeTime + lastValues.m_duration - firstValues.m_decodeTime;
    *result = traf;
    return 0;
}

// lasts holds one entry per track in list order: the last sample from 1, or 0 for a track that
// takes no part. If all are 0, the result is a valid fragment of 24 bytes with no track fragments.
UInt32 build_movie_fragment(qmf_Movie* movie, const UInt32* lasts, qmf_MovieFragment** result) {
    // Each track needs its trex before any fragment is built, because the runs leave out whatever
    // trex already states.
    if (movie->mp_mvex == nullptr || movie->mp_mvex->m_trexCount != movie->m_trackCount) return QMF_ERCD_INIT;
    auto* fragment = qmf_New<qmf_MovieFragment>();
    if (fragment == nullptr) return QMF_ERCD_MALLOC;
    fragment->m_sequenceNumber = movie->m_fragmentSequence;
    UInt32 i = 0;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next, ++i) {
        if (lasts[i] == 0) continue;
        if (fragment->m_trafCount == QMF_MAX_TRACK_FRAGMENTS) {
            qmf_FreeMovieFragment(fragment);
            return QMF_ERCD_TRACKNUM;
        }
        qmf_TrackFragment* traf = nullptr;
        UInt32 r = build_track_fragment(movie, t, lasts[i], &traf);
        if (r != 0) {
            qmf_FreeMovieFragment(fragment);
            return r;
        }
        // Ownership passes to the fragment here, so a later failure for another track frees this
        // one with it.
        fragment->mp_trafs[fragment->m_trafCount++] = traf;
    }
    calc_fragment_size(fragment);
    // The link back to the movie is needed afterwards to find the file context, the index and the
    // trex sizes.
    fragment->mp_movie = movie;
    *result = fragment;
    return 0;
}

// The per-track values the limits and fragment ends need, in track order.
class TrackValues {
public:
    // One element more than asked keeps the allocation from being empty for a movie without
    // tracks. The allocation can fail, so users must test mp_values for null.
    explicit TrackValues(UInt32 count) : mp_values(static_cast<UInt32*>(qmf_Calloc(sizeof(UInt32) * (count + 1)))) {}
    ~TrackValues() { qmf_Free(mp_values); }
    // A copy would free the same block twice.
    TrackValues(const TrackValues&) = delete;
    TrackValues& operator=(const TrackValues&) = delete;
    UInt32* mp_values;
};

// Converts from the track's media time scale to the movie's, rounding down: 72000 units at 48000
// per second become 1500 at 1000 per second. A zero media time scale is refused before it can
// divide.
UInt32 converted_duration(UInt64 media, const qmf_Track* track, UInt64* result) {
    if (track->m_mdhd.m_timeScale == 0 || track->mp_movie == nullptr) return QMF_ERCD_FORMAT;
    *result = media * track->mp_movie->m_mvhd.m_timeScale / track->m_mdhd.m_timeScale;
    return 0;
}

}  // namespace

// Replaces the entry of a track that already has one, otherwise adds one. Called with the movie's
// track IDs this keeps one entry per track, which lets build_movie_fragment compare plain counts.
UInt32 qmf_SetTrackExtends(qmf_MovieExtends* extends, UInt32 trackId, UInt32 descriptionIndex, UInt32 duration,
                           UInt32 size, UInt32 flags) {
    if (extends == nullptr) return QMF_ICD_NULL_OBJECT;
    for (UInt32 i = 0; i < extends->m_trexCount; ++i) {
        if (extends->mp_trex[i]->m_trackId == trackId) {
            *extends->mp_trex[i] = qmf_TrackExtends{trackId, descriptionIndex, duration, size, flags};
            return 0;
        }
    }
    // The limit applies to new entries; replacing one still works when the array is full.
    if (extends->m_trexCount == QMF_MAX_TRACK_FRAGMENTS) return QMF_ERCD_TRACKNUM;
    auto* trex = qmf_New<qmf_TrackExtends>();
    if (trex == nullptr) return QMF_ERCD_MALLOC;
    *trex = qmf_TrackExtends{trackId, descriptionIndex, duration, size, flags};
    extends->mp_trex[extends->m_trexCount++] = trex;
    return 0;
}

// Turns fragment mode on but leaves the phase at 0. In that phase track defaults may still be set;
// qmf_StartFragmentPhase ends it. A movie that already has an mvex is refused.
UInt32 qmf_BeginFragmentedWriting(qmf_Movie* movie, UInt32 options) {
    if (movie == nullptr) return QMF_ICD_NULL_OBJECT;
    if (movie->mp_mvex != nullptr) return QMF_ERCD_ALREADY_INIT;
    movie->m_fragmentSequence = 0;
    // Sample numbers here count from 1, so 1 means that nothing has been written yet.
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) t->m_nextFragmentSample = 1;
    auto* extends = qmf_New<qmf_MovieExtends>();
    if (extends == nullptr) return QMF_ERCD_MALLOC;
    extends->m_size = 8;
    if ((options & kOptionMehd) != 0) extends->m_mehdSize = 16;
    // The index is made before mp_mvex is set, so if this fails the movie is not yet in fragment
    // mode and a later call can try again.
    if ((options & kOptionIndex) != 0) {
        // A movie read from a file may hold that file's index: the recording keeps its own.
        qmf_ReleaseFragmentIndex(movie);
        qmf_FragmentRandomAccess* index = nullptr;
        UInt32 r = qmf_CreateFragmentRandomAccess(&index);
        if (r != 0) {
            qmf_FreeMovieExtends(extends);
            return r;
        }
        movie->mp_mfra = index;
    }
    movie->mp_mvex = extends;
    movie->m_fragmentWriting = 1;
    movie->m_fragmentPhase = 0;
    if (qmf_ReadContext* context = context_of(movie)) context->m_fragmentSeen = 1;
    return 0;
}

UInt32 qmf_SetTrackFragmentDefaults(qmf_Track* track, const qmf_FragmentDefaults* defaults) {
    if (track == nullptr || defaults == nullptr) return QMF_ERCD_INVALID_PARAM;
    qmf_Movie* movie = track->mp_movie;
    if (movie == nullptr || movie->mp_mvex == nullptr || movie->m_fragmentWriting == 0) return QMF_ERCD_INIT;
    // The defaults belong to the mvex in the initial movie box, so they are fixed once the
    // fragment phase has begun.
    if (movie->m_fragmentPhase != 0) return QMF_ERCD_INVALID_TIMING;
    // The entry must belong to this very track, because its number goes into trex and means
    // something only within that track's own descriptions.
    qmf_SampleEntry* description = defaults->mp_description;
    if (description == nullptr || description->mp_track != track) return QMF_ERCD_SAMPLEDES_HANDLE;
    return qmf_SetTrackExtends(movie->mp_mvex, track->m_tkhd.m_trackId, description->m_number, defaults->m_duration,
                               defaults->m_size, defaults->m_flags);
}

// Clears the pointer after the release, so repeated calls do nothing more. The start, the error
// paths and the end of fragmented writing all rely on that.
void qmf_ClearDerivedSampleTables(qmf_Movie* movie) {
    if (movie == nullptr) return;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
        if (t->mp_derivedTables == nullptr) continue;
        qmf_ReleaseTables(t->mp_derivedTables);
        qmf_Free(t->mp_derivedTables);
        t->mp_derivedTables = nullptr;
    }
}

// Puts the initial-part tables in place of the full ones. A second call undoes the first, so the
// calls must come in pairs. The table state is not swapped and still describes the full tables in
// between.
void qmf_SwapDerivedTables(qmf_Movie* movie) {
    if (movie == nullptr) return;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
        if (t->mp_derivedTables != nullptr) std::swap(t->m_tables, *t->mp_derivedTables);
    }
}

// Overwrites the whole set without releasing anything, so the tables passed in must not own data.
void qmf_InitSampleTables(qmf_TrackSampleTables* tables) { init_tables(tables); }

// The target must have been set up by qmf_InitSampleTables or an equivalent. On an error it holds
// the chunks copied so far, which the caller has to release.
UInt32 qmf_CopyTablePrefix(qmf_Track* track, qmf_TrackSampleTables* target, UInt32 limit) {
    return copy_table_prefix(track, target, limit);
}

UInt32 qmf_AppendTablesFrom(qmf_Track* track, qmf_TrackSampleTables* source) {
    // The source is read as the track's tables under a state of its own, without loading.
    qmf_TrackTableState* own = track->mp_state;
    qmf_TrackTableState scratch{};
    // The mirror image of the helper in copy_table_prefix: here the reads run inside the swap and
    // the additions outside it, so the samples land in the track's own tables under its own state.
    auto from_source = [&](auto&& step) -> UInt32 {
        std::swap(track->m_tables, *source);
        track->mp_state = &scratch;
        UInt32 r = step();
        track->mp_state = own;
        std::swap(track->m_tables, *source);
        return r;
    };
    // Read before any swap, while source still holds its own tables. Its chunks are numbered from
    // 0 because the scratch state starts out blank.
    const UInt32 chunks = source->m_stco.m_rowCount;
    for (UInt32 chunk = 0; chunk < chunks; ++chunk) {
        UInt32 first = 0, count = 0, description = 0;
        if (from_source([&] { return qmf_DescribeChunk(track, chunk, &first, &count, &description); }) != 0)
            return QMF_ERCD_FORMAT;
        for (UInt32 s = first; s < first + count; ++s) {
            qmf_SampleInfo info{};
            if (from_source([&] { return qmf_GetSampleInfo(track, s, 0, &info, 0); }) != 0) return QMF_ERCD_FORMAT;
            // Added after the swap is undone. If an addition fails, the samples added before it
            // stay in the track.
            UInt32 r = qmf_AddSamplesToTables(track, 1, info.m_duration, info.m_offset, info.m_size,
                                              info.m_sync != 0 ? 0 : 1, info.m_compositionOffset, description);
            if (r != 0) return r;
        }
        if (count > 0) {
            if (UInt32 r = qmf_CloseChunk(track, 0); r != 0) return r;
        }
    }
    return 0;
}

// Splits the recording in two: samples up to each track's pending fragment end go to the initial
// movie box through derived tables, and the rest waits for fragments. The header durations shrink
// to the first part while the totals are kept aside. It works once per recording, after
// qmf_BeginFragmentedWriting.
UInt32 qmf_StartFragmentPhase(qmf_Movie* movie) {
    if (movie == nullptr) return QMF_ICD_NULL_OBJECT;
    if (movie->mp_mvex == nullptr || movie->m_fragmentWriting == 0) return QMF_ERCD_INIT;
    if (movie->m_fragmentPhase != 0) return QMF_ERCD_INVALID_TIMING;
    qmf_ClearDerivedSampleTables(movie);
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
        if (t->mp_state == nullptr) return QMF_ERCD_INIT;
        if (qmf_FindTrackExtends(movie, t->m_tkhd.m_trackId) != nullptr) continue;
        // Tracks without defaults get description 1 and zeros, so that every track has a trex.
        // Their fragments then state the real durations and sizes in tfhd.
        UInt32 r = qmf_SetTrackExtends(movie->mp_mvex, t->m_tkhd.m_trackId, 1, 0, 0, 0);
        if (r != 0) return r;
    }
    // The initial movie box describes each track up to its pending fragment end.
    TrackValues limits(movie->m_trackCount);
    if (limits.mp_values == nullptr) return QMF_ERCD_MALLOC;
    UInt32 i = 0;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next, ++i) {
        // The end is used up as it is read. A track without one gets a limit of 0, so its derived
        // tables stay empty and all its samples go into fragments.
        UInt32 r = last_sample_of_end(t, t->m_pendingFragmentEnd, &limits.mp_values[i]);
        if (r != 0) return r;
        t->m_pendingFragmentEnd = 0;
    }
    i = 0;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next, ++i) {
        auto* derived = qmf_New<qmf_TrackSampleTables>();
        if (derived == nullptr) {
            qmf_ClearDerivedSampleTables(movie);
            return QMF_ERCD_MALLOC;
        }
        init_tables(derived);
        // The limit also sets the next fragment's first sample further down, so it must not pass
        // the samples that exist.
        if (limits.mp_values[i] > t->mp_state->m_totalSamples) limits.mp_values[i] = t->mp_state->m_totalSamples;
        UInt32 r = copy_table_prefix(t, derived, limits.mp_values[i]);
        // Attached before the result is tested, so that on an error the cleanup releases the
        // partial copy too.
        t->mp_derivedTables = derived;
        if (r != 0) {
            qmf_ClearDerivedSampleTables(movie);
            return r;
        }
    }
    // Must be saved before the track durations shrink and qmf_UpdateMovieDuration runs. The mehd
    // value starts from the full duration recorded so far.
    movie->m_fragmentDurationBase = movie->m_mvhd.m_duration;
    movie->mp_mvex->m_fragmentDuration = movie->m_mvhd.m_duration;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
        // The full durations are saved here because the header fields are overwritten a few lines
        // down. qmf_RecordFragmentSamples continues from the media total.
        t->m_totalMediaDuration = t->m_mdhd.m_duration;
        t->m_totalTrackDuration = t->m_tkhd.m_duration;
        UInt64 media = 0;
        const qmf_TrackSampleTables& d = *t->mp_derivedTables;
        // Each stts row is a sample count and a duration: rows of 10 by 1024 and 1 by 512 give
        // 10752. The sum is 64-bit so that a result too large for the 32-bit header field is
        // refused and not cut.
        for (UInt32 row = 0; row < d.m_stts.m_rowCount; ++row)
            media += UInt64{qmf_RowCell(d.m_stts, row, 0)} * qmf_RowCell(d.m_stts, row, 1);
        UInt64 converted = 0;
        if (media > 0xFFFFFFFFull || converted_duration(media, t, &converted) != 0 || converted > 0xFFFFFFFFull)
            return QMF_ERCD_FORMAT;
        t->m_mdhd.m_duration = static_cast<UInt32>(media);
        t->m_tkhd.m_duration = static_cast<UInt32>(converted);
        t->m_initialMediaDuration = media;
        t->m_initialTrackDuration = converted;
        // With edit list upkeep on, the last entry takes the shortened duration, with media time 0
        // and a rate of 1.0 in 16.16 form. An empty list gets its first entry.
        if (t->m_editListUpkeep != 0 && t->m_edts.m_elst.m_size != 0) {
            qmf_Elst& list = t->m_edts.m_elst;
            const UInt32 entry[3] = {static_cast<UInt32>(converted), 0, 0x00010000};
            UInt32 r = qmf_SetEditEntry(&t->m_edts, list.m_entryCount == 0 ? 0 : list.m_entryCount - 1, entry, 1);
            if (r != 0) return r == QMF_ERCD_MALLOC ? QMF_ERCD_MALLOC : QMF_ERCD_FORMAT;
            UInt32 sum = 0;
            // The track header duration must cover all edits, so the first column is summed over
            // the whole list, earlier entries included. The entry count is read after the edit
            // because that may have added an entry.
            if (qmf_RowTable_SumColumn(list.mp_rows, 0, list.m_entryCount - 1, 0, &sum) != 0) return QMF_ERCD_FORMAT;
            t->m_tkhd.m_duration = sum;
        }
    }
    // Has to follow the loop, when every track has its shortened duration.
    if (qmf_UpdateMovieDuration(movie) != 0) return QMF_ERCD_FORMAT;
    i = 0;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next, ++i) {
        // Sequence 0 marks the fragment rows that went into the initial movie box. Movie fragments
        // count from 1, so a search by their number does not find these rows.
        if (qmf_MarkFragmentsWritten(t, 0) != 0) return QMF_ERCD_INTERNAL;
        t->m_nextFragmentSample = limits.mp_values[i] + 1;
    }
    movie->m_fragmentPhase = 1;
    // The counter starts at 0 in qmf_BeginFragmentedWriting, so the first movie fragment gets
    // number 1.
    ++movie->m_fragmentSequence;
    return 0;
}

// Call it after the samples were added to the track: the index entries are worked out from the
// last chunk as it then stands, with the new samples at its end.
UInt32 qmf_RecordFragmentSamples(qmf_Track* track, UInt32 count, UInt32 duration, UInt32 randomAccess,
                                 UInt64 firstDecodeTime) {
    qmf_Movie* movie = track->mp_movie;
    track->m_totalMediaDuration += UInt64{count} * duration;
    UInt64 recorded = 0;
    // Converts the whole media time since the start of the phase, not just this addition, so
    // rounding does not build up over many small calls. It also fails for a track without a movie,
    // before the movie is used below.
    if (converted_duration(track->m_totalMediaDuration - track->m_initialMediaDuration, track, &recorded) != 0)
        return QMF_ERCD_FORMAT;
    // The edit list's share of the initial duration stays as it was.
    track->m_totalTrackDuration = UInt64{track->m_tkhd.m_duration} + recorded;
    // The mehd value follows the longest track and stops at the largest 32-bit number, since the
    // box is written with a 32-bit duration.
    if (movie->mp_mvex != nullptr && track->m_totalTrackDuration > movie->mp_mvex->m_fragmentDuration) {
        movie->mp_mvex->m_fragmentDuration =
            track->m_totalTrackDuration > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<UInt32>(track->m_totalTrackDuration);
    }
    if (randomAccess == 0) return 0;
    qmf_FragmentRandomAccess* index = index_of(movie);
    if (index == nullptr) return QMF_ERCD_INVALID_PARAM;
    const UInt32 chunkEnd = qmf_GetChunkEnd(track);
    UInt32 inChunk = 0;
    // The new samples must all sit in the last chunk, otherwise the sample numbers below would
    // wrap.
    if (chunkEnd == 0 || qmf_GetSamplesPerChunk(track, chunkEnd - 1, &inChunk, 1) != 0 || inChunk < count)
        return QMF_ERCD_INTERNAL;
    // Runs match chunks one to one, so this is the run's number from 1: with the last fragment end
    // at chunk 5 and a chunk end of 7, the run is number 2.
    const UInt32 trun = chunkEnd - track->m_fragmentEndChunk;
    // A value of 4 enters every sample in the index; any other nonzero value enters just the first
    // of the group.
    const UInt32 entries = randomAccess == 4 ? count : 1;
    for (UInt32 k = 0; k < entries; ++k) {
        // Sample numbers within the run count from 1. With 10 samples in the chunk and 3 of them
        // new, the entries are 8, 9 and 10, each one duration later than the one before.
        UInt32 r = qmf_AddRandomAccessEntry(index, track->m_tkhd.m_trackId, firstDecodeTime + UInt64{k} * duration,
                                            trun, inChunk - count + k + 1);
        if (r != 0) return r;
    }
    return 0;
}

// Builds a fragment from the samples between each track's next sample and its pending end, and
// hands it to the caller. Nothing is written to the file here: that is left to
// qmf_WriteMovieFragmentAt, which also supplies the index with the moof position.
UInt32 qmf_CreateNextMovieFragment(qmf_Movie* movie, qmf_MovieFragment** result) {
    if (movie == nullptr || result == nullptr) return QMF_ICD_NULL_OBJECT;
    if (movie->m_fragmentPhase == 0) return QMF_ERCD_INVALID_TIMING;
    TrackValues lasts(movie->m_trackCount);
    if (lasts.mp_values == nullptr) return QMF_ERCD_MALLOC;
    UInt32 i = 0;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next, ++i) {
        UInt32 r = last_sample_of_end(t, t->m_pendingFragmentEnd, &lasts.mp_values[i]);
        if (r != 0) return r;
        t->m_pendingFragmentEnd = 0;
    }
    qmf_MovieFragment* fragment = nullptr;
    UInt32 r = build_movie_fragment(movie, lasts.mp_values, &fragment);
    if (r != 0) return r;
    const UInt32 sequence = fragment->m_sequenceNumber;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
        // Stamps the track's fragment rows with this sequence number, by which
        // fragment_first_chunk finds them when data is moved later.
        if (qmf_MarkFragmentsWritten(t, sequence) != 0) {
            qmf_FreeMovieFragment(fragment);
            return QMF_ERCD_INTERNAL;
        }
    }
    if (qmf_FragmentRandomAccess* index = index_of(movie)) {
        r = qmf_BeginFragmentIndexRecord(index, sequence);
        // Track fragment numbers in the index count from 1, in the order of the array, which is
        // the order they are written in.
        for (UInt32 k = 0; r == 0 && k < fragment->m_trafCount; ++k)
            r = qmf_SetFragmentTrafNumber(index, sequence, fragment->mp_trafs[k]->m_trackId, k + 1);
        if (r != 0) {
            qmf_FreeMovieFragment(fragment);
            return r;
        }
    }
    i = 0;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next, ++i) {
        // A track that took no part keeps its place, so its samples go into a later fragment.
        if (lasts.mp_values[i] != 0) t->m_nextFragmentSample = lasts.mp_values[i] + 1;
    }
    // Advanced last, so an attempt that failed before this does not use up a number.
    ++movie->m_fragmentSequence;
    *result = fragment;
    return 0;
}

UInt32 qmf_GetMovieFragmentSize(qmf_MovieFragment* fragment, UInt32* size) {
    if (fragment == nullptr) return QMF_ICD_NULL_OBJECT;
    UInt32 s = calc_fragment_size(fragment);
    // A zero comes from calc_fragment_size and means the box does not fit a 32-bit size.
    if (s == 0) return QMF_ERCD_OVER_RANGE;
    if (size != nullptr) *size = s;
    return 0;
}

UInt32 qmf_GetFragmentDataExtent(const qmf_MovieFragment* fragment, UInt64* first, UInt64* end, UInt32* known) {
    *known = 0;
    *first = ~0ull;
    *end = 0;
    // The end is that of the run with the highest position; no other run's end is looked at. Runs
    // at 5000 with 300 bytes and at 5300 with 200 give 5000 to 5500. Without runs, known stays 0
    // and first and end mean nothing.
    const qmf_TrackRun* highest = nullptr;
    const qmf_TrackFragment* highestTraf = nullptr;
    for (UInt32 i = 0; i < fragment->m_trafCount; ++i) {
        const qmf_TrackFragment& traf = *fragment->mp_trafs[i];
        for (const qmf_TrackRun* run = traf.mp_firstRun; run != nullptr; run = run->mp_next) {
            if (run->m_position < *first) *first = run->m_position;
            if (highest == nullptr || run->m_position >= highest->m_position) {
                highest = run;
                highestTraf = &traf;
            }
            *known = 1;
        }
    }
    if (highest == nullptr) return 0;
    UInt64 bytes = 0;
    if (run_data_size(fragment->mp_movie, *highestTraf, *highest, &bytes) != 0) return QMF_ERCD_OVER_DATAOFFSET;
    // The sum is smaller than one of its parts only if it wrapped past 64 bits.
    if (highest->m_position + bytes < bytes) return QMF_ERCD_OVER_DATAOFFSET;
    *end = highest->m_position + bytes;
    return 0;
}

// Mode 0 writes just the moof at position. Mode 1 also wraps the data that the caller has already
// written: it fills any gap with a free box and puts an mdat header into the 8 bytes before the
// data. All the space checks of mode 1 come before the first write.
UInt32 qmf_WriteMovieFragmentAt(qmf_MovieFragment* fragment, UInt64 position, UInt32 mode) {
    if (fragment == nullptr) return QMF_ICD_NULL_OBJECT;
    if (mode > 1) return QMF_ERCD_MDATPOS;
    qmf_Movie* movie = fragment->mp_movie;
    qmf_ReadContext* w = context_of(movie);
    if (w == nullptr || qmf_RestoreFile(w) != 0) return QMF_ERCD_FILE;
    UInt32 s = calc_fragment_size(fragment);
    if (s == 0) return QMF_ERCD_OVER_RANGE;
    // Each track fragment's base is the moof itself; a run too far from it for a signed
    // 32-bit offset tries the base 2^31, and one too far from both is refused.
    if (!set_run_offsets(fragment, position) && !set_run_offsets(fragment, 0x80000000ull))
        return QMF_ERCD_OVER_DATAOFFSET;
    auto write_at = [&](UInt64 at) -> UInt32 {
        if (qmf_SeekAbs(w->mp_file, at) != 0) return QMF_ERCD_FILE;
        return write_fragment_box(*fragment, w);
    };
    UInt64 d = 0, e = 0;
    UInt32 known = 0;
    if (mode == 1 && qmf_GetFragmentDataExtent(fragment, &d, &e, &known) != 0) return QMF_ERCD_OVER_DATAOFFSET;
    UInt32 r = 0;
    // Mode 1 without any sample data has nothing to wrap and falls back to the moof alone.
    if (mode == 0 || known == 0 || e == 0) {
        r = write_at(position);
    } else {
        // The mdat header goes directly before the data, so 8 bytes must be there; its size field,
        // header included, must also fit 32 bits.
        if (d < 8) return QMF_ERCD_MDATPOS;
        if (e - d > 0xFFFFFFFFull - 8) return QMF_ERCD_OVER_DATAOFFSET;
        // The lowest data position that leaves room for the moof and the mdat header. A moof of
        // 200 bytes at 1000 gives 1208.
        const UInt64 after = position + s + 8;
        if (d < after) {
            // The data lies before the fragment: mdat header, data, a filler, moof.
            if (position < e || (e < position && position < e + 8)) return QMF_ERCD_MOOFPOS;
            // With data ending at 900 and the moof at 1000, a free box of 100 bytes fills the gap.
            // A gap of 1 to 7 bytes was refused above, since a box needs 8 bytes for its header.
            if (e < position) {
                if (qmf_SeekAbs(w->mp_file, e) != 0) return QMF_ERCD_FILE;
                w->m_writeFailed = 0;
                if (qmf_WriteFreeBox(static_cast<UInt32>(position - e), w) != 0) return QMF_ERCD_FILE;
            }
            r = write_at(position);
        } else {
            // moof, a filler, mdat header, data.
            if (d > after && d < after + 8) return QMF_ERCD_MOOFPOS;
            if (d - after > 0xFFFFFFFFull) return QMF_ERCD_MOOFPOS;
            r = write_at(position);
            // No seek is needed: writing the moof leaves the file position at its end, where the
            // filler begins. The filler then ends at the mdat header.
            if (r == 0 && d > after) {
                w->m_writeFailed = 0;
                if (qmf_WriteFreeBox(static_cast<UInt32>(d - after), w) != 0) return QMF_ERCD_FILE;
            }
        }
        if (r != 0) return r;
        if (qmf_SeekAbs(w->mp_file, d - 8) != 0) return QMF_ERCD_FILE;
        w->m_writeFailed = 0;
        // The box size counts its own header, so 492 bytes of data give 500.
        qmf_WriteU32BE(static_cast<UInt32>(e - d + 8), w);
        qmf_WriteU32BE(qmf_Fourcc("mdat"), w);
        if (w->m_writeFailed != 0) return QMF_ERCD_FILE;
    }
    if (r != 0) return r;
    fragment->m_position = position;
    // The random access entries point at the moof, whose position is known only now.
    if (qmf_FragmentRandomAccess* index = index_of(movie)) {
        if (qmf_SetFragmentMoofOffset(index, fragment->m_sequenceNumber, position) != 0) return QMF_ERCD_INTERNAL;
    }
    return 0;
}

// Records a new place for sample data, for the whole fragment or for one run; it does not move
// bytes in the file. The runs' data offsets follow when qmf_WriteMovieFragmentAt next works them
// out from the positions.
UInt32 qmf_RelocateFragmentData(qmf_MovieFragment* fragment, UInt32 trackId, UInt32 runIndex, UInt64 position) {
    if (fragment == nullptr || fragment->mp_movie == nullptr) return QMF_ICD_NULL_OBJECT;
    qmf_Movie* movie = fragment->mp_movie;
    // A position whose upper half is all ones is cut to its lower 32 bits, and the data must then
    // also end within 32 bits: 0xFFFFFFFF80000000 becomes 0x80000000.
    const bool check32 = (position >> 32) == 0xFFFFFFFFull;
    const UInt64 target = check32 ? (position & 0xFFFFFFFFull) : position;
    // Track 0 moves all runs together and keeps their distances.
    if (trackId == 0) {
        UInt64 d = 0, e = 0;
        UInt32 known = 0;
        if (qmf_GetFragmentDataExtent(fragment, &d, &e, &known) != 0) return QMF_ERCD_OVER_DATAOFFSET;
        if (known == 0 || e == 0) return QMF_ERCD_NOSAMPLE;
        if (check32 && target + (e - d) > 0xFFFFFFFFull) return QMF_ERCD_INVALID_PARAM;
        if (target + (e - d) < target) return QMF_ERCD_INVALID_PARAM;
        for (UInt32 i = 0; i < fragment->m_trafCount; ++i) {
            qmf_TrackFragment& traf = *fragment->mp_trafs[i];
            qmf_Track* track = nullptr;
            if (qmf_FindTrackById(movie, traf.m_trackId, &track) != 0 || track == nullptr) return QMF_ERCD_NOTRACK;
            UInt32 firstChunk = 0;
            const bool row = fragment_first_chunk(track, fragment->m_sequenceNumber, &firstChunk);
            UInt32 k = 0;
            for (qmf_TrackRun* run = traf.mp_firstRun; run != nullptr; run = run->mp_next, ++k) {
                // With data starting at 5000 and a target of 9000, a run at 5300 goes to 9300.
                run->m_position = target + (run->m_position - d);
                if (row) {
                    // Keeps the track's chunk offsets in step with the runs. If the fragment has
                    // no row in the track's table, only the runs change.
                    UInt32 r = set_chunk_offset(track, firstChunk + k, run->m_position);
                    if (r != 0) return r;
                }
            }
        }
        return 0;
    }
    UInt32 seen = 0;
    bool anyOfTrack = false;
    for (UInt32 i = 0; i < fragment->m_trafCount; ++i) {
        qmf_TrackFragment& traf = *fragment->mp_trafs[i];
        if (traf.m_trackId != trackId) continue;
        anyOfTrack = true;
        UInt32 k = 0;
        // runIndex counts from 0 over all track fragments of this track, which is what seen
        // follows, while k restarts in each of them.
        for (qmf_TrackRun* run = traf.mp_firstRun; run != nullptr; run = run->mp_next, ++k, ++seen) {
            if (seen != runIndex) continue;
            UInt64 bytes = 0;
            if (run_data_size(movie, traf, *run, &bytes) != 0) return QMF_ERCD_OVER_DATAOFFSET;
            if (check32 && target + bytes > 0xFFFFFFFFull) return QMF_ERCD_INVALID_PARAM;
            if (target + bytes < target) return QMF_ERCD_INVALID_PARAM;
            run->m_position = target;
            qmf_Track* track = nullptr;
            if (qmf_FindTrackById(movie, trackId, &track) != 0 || track == nullptr) return QMF_ERCD_NOTRACK;
            UInt32 firstChunk = 0;
            if (!fragment_first_chunk(track, fragment->m_sequenceNumber, &firstChunk)) return 0;
            return set_chunk_offset(track, firstChunk + k, target);
        }
    }
    // Tells a run index that is too high from a track that has no part in the fragment.
    return anyOfTrack ? QMF_ERCD_NOSAMPLE : QMF_ERCD_NOTRACK;
}

UInt32 qmf_DeleteBuiltFragment(qmf_MovieFragment* fragment) {
    if (fragment == nullptr) return QMF_ERCD_HANDLE;
    qmf_Movie* owner = fragment->mp_movie;
    if (owner != nullptr) {
        if (qmf_FragmentRandomAccess* index = index_of(owner)) {
            // The index record goes first, while the sequence number can still be read from the
            // fragment.
            if (qmf_ReleaseFragmentIndexRecord(index, fragment->m_sequenceNumber) != 0) return QMF_ERCD_INTERNAL;
        }
        if (owner->mp_firstFragment == fragment) {
            owner->mp_firstFragment = fragment->mp_next;
            --owner->m_loadedFragments;
        } else if (owner->mp_firstFragment != nullptr) {
            qmf_MovieFragment* before = owner->mp_firstFragment;
            while (before->mp_next != nullptr && before->mp_next != fragment) before = before->mp_next;
            // A movie that has a list must have this fragment on it; otherwise nothing is freed.
            // With an empty list, as for a fragment that was built and not listed, the fragment
            // goes straight on to be freed.
            if (before->mp_next != fragment) return QMF_ERCD_FORMAT;
            before->mp_next = fragment->mp_next;
            --owner->m_loadedFragments;
        }
        fragment->mp_next = nullptr;
    } else if (fragment->mp_next != nullptr) {
        return 0;
    }
    qmf_FreeMovieFragment(fragment);
    return 0;
}

UInt32 qmf_EndFragmentedWriting(qmf_Movie* movie) {
    if (movie == nullptr) return QMF_ICD_NULL_OBJECT;
    if (movie->m_fragmentWriting == 0) return QMF_ERCD_INIT;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
        UInt32 total = t->mp_state != nullptr ? t->mp_state->m_totalSamples : 0;
        // Every recorded sample must be in the initial box or a fragment: with 18 samples the next
        // one has to be 19. The test covers all tracks before anything is released, so after a
        // refusal the recording can go on.
        if (t->m_nextFragmentSample != total + 1) return QMF_ERCD_FRAGMENT_PENDING;
    }
    qmf_FreeMovieExtends(movie->mp_mvex);
    // With mp_mvex null again, qmf_BeginFragmentedWriting accepts the movie once more.
    movie->mp_mvex = nullptr;
    movie->m_fragmentPhase = 0;
    movie->m_fragmentWriting = 0;
    qmf_ClearDerivedSampleTables(movie);
    if (qmf_ReleaseFragmentIndex(movie) != 0) return QMF_ERCD_INTERNAL;
    return 0;
}

UInt32 qmf_CalcMovieExtendsSize(qmf_MovieExtends* extends) {
    if (extends == nullptr) return 0;
    // A trex is a 12-byte full box header and five 32-bit values, 32 bytes in all. With mehd and
    // two tracks the size is 8 + 16 + 64 = 88.
    extends->m_size = 8 + (extends->m_mehdSize != 0 ? 16 : 0) + 32 * extends->m_trexCount;
    return extends->m_size;
}

// qmf_CalcMovieExtendsSize must run first, after the last trex was added, because the stored size
// is written as it stands.
void qmf_WriteMovieExtendsBox(const qmf_MovieExtends* extends, qmf_ReadContext* w) {
    if (extends == nullptr || extends->m_size == 0) return;
    qmf_WriteU32BE(extends->m_size, w);
    qmf_WriteU32BE(qmf_Fourcc("mvex"), w);
    if (extends->m_mehdSize != 0) {
        write_full(16, "mehd", 0, w);
        qmf_WriteU32BE(extends->m_fragmentDuration, w);
    }
    for (UInt32 i = 0; i < extends->m_trexCount; ++i) {
        const qmf_TrackExtends& x = *extends->mp_trex[i];
        write_full(32, "trex", 0, w);
        qmf_WriteU32BE(x.m_trackId, w);
        qmf_WriteU32BE(x.m_descriptionIndex, w);
        qmf_WriteU32BE(x.m_defaultDuration, w);
        qmf_WriteU32BE(x.m_defaultSize, w);
        qmf_WriteU32BE(x.m_defaultFlags, w);
    }
}

// Finds the range of all tracks' chunk data, leaving out chunks that start inside the skipped
// range. As with a fragment's extent, the end is that of the chunk with the highest offset. A
// skipLength of 0 leaves out nothing.
UInt32 qmf_GetChunkDataExtent(qmf_Movie* movie, UInt64* first, UInt64* end, UInt32* known, UInt64 skipStart,
                              UInt64 skipLength) {
    *first = ~0ull;
    *end = 0;
    *known = 0;
    UInt64 highest = 0;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
        if (t->mp_state == nullptr) continue;
        const UInt32 chunkEnd = qmf_GetChunkEnd(t);
        for (UInt32 c = t->mp_state->m_firstChunk; c < chunkEnd; ++c) {
            UInt64 offset = 0, size = 0;
            if (qmf_GetChunkOffset(t, c, &offset) != 0 || qmf_GetChunkSize(t, c, &size, 1) != 0) return QMF_ERCD_STBL;
            // Comparing the distance from skipStart avoids adding start and length, a sum that
            // could wrap.
            if (offset >= skipStart && offset - skipStart < skipLength) continue;
            if (offset < *first) *first = offset;
            if (*known == 0 || offset >= highest) {
                highest = offset;
                if (offset + size < offset) return QMF_ERCD_OVER_DATAOFFSET;
                *end = offset + size;
            }
            *known = 1;
        }
    }
    return 0;
}
