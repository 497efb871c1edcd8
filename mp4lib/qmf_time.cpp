// Movie time and media time, edit lists, the movie duration and checked arithmetic.
#include "mp4lib/qmf.h"

namespace {
// Maps movie time to media time through a track's edit list and keeps the durations that depend on
// that list in step. An edit row has three cells: duration in movie units, start in media units
// (-1 for an empty edit) and rate. Changing the list sets the track duration, from which
// qmf_UpdateMovieDuration derives the movie's. Boundary arrays are sorted by time and end at the
// first entry of kind 0. The arithmetic helpers return a status and, when they report overflow or
// underflow, leave the operand as it was.
constexpr UInt32 kEditWidth = 3;
}

UInt32 qmf_GetEditEntryValue(const qmf_Elst* list, UInt32 index, UInt32 column, UInt32* value) {
    if (column > 2 || index >= list->m_entryCount) return QMF_ICD_BAD_INDEX;
    return qmf_RowTable_GetCell(list->mp_rows, index, column, value) == 0 ? 0 : QMF_ICD_FAIL;
}

UInt32 qmf_FindEditAtTime(const qmf_Elst* list, UInt32 time, UInt32* index, UInt32* offset) {
    if (list == nullptr) return QMF_ICD_NULL_OBJECT;
    UInt64 start = 0;  // edit ends summed in 64 bits: no wrap past 2^32 - 1
    for (UInt32 i = 0; i < list->m_entryCount; ++i) {
        UInt32 duration = 0;
        if (qmf_RowTable_GetCell(list->mp_rows, i, 0, &duration) != 0) return QMF_ICD_FAIL;
        // An edit covers its start but not its end. With durations 100 and 50, time 100 is offset
        // 0 of the second edit and time 150 is found in none. An edit of duration 0 is never
        // matched.
        if (start + duration > time) {
            *index = i;
            *offset = static_cast<UInt32>(time - start);
            return 0;
        }
        start += duration;
    }
    return QMF_ICD_FAIL;
}

// An index at or past the end appends; a smaller one inserts before that row in mode 2 and
// overwrites it in other modes.
UInt32 qmf_SetEditEntry(qmf_Edts* box, UInt32 index, const UInt32 entry[3], UInt32 mode) {
    if (box == nullptr) return QMF_ICD_NULL_OBJECT;
    if (box->m_size == 0) {
        // A non-zero size marks the box as present; qmf_ComputeTrackSize replaces it with the real
        // one.
        box->m_size = 28;
        box->m_type = qmf_Fourcc("edts");
    }
    qmf_Elst& list = box->m_elst;
    if (list.m_size == 0) {
        list.m_size = 20;
        list.m_type = qmf_Fourcc("elst");
    }
    if (index >= list.m_entryCount) {
        UInt32 result = qmf_RowTable_AppendRow(&list.mp_rows, kEditWidth, entry, QMF_ROWS_PER_BLOCK);
        if (result != 0) return result;
        // The index is moved to the row just added, so the final loop writes to that row even if
        // the caller asked for a much later one.
        index = list.m_entryCount++;
    } else if (mode == 2) {
        // The appended row only makes room. Rows are then moved one place down starting from the
        // end, so none is overwritten before it has been copied: inserting at 1 among three moves
        // row 2 to 3, then row 1 to 2.
        if (qmf_RowTable_AppendRow(&list.mp_rows, kEditWidth, entry, QMF_ROWS_PER_BLOCK) != 0) return QMF_ERCD_MALLOC;
        ++list.m_entryCount;
        for (UInt32 row = list.m_entryCount - 1; row > index; --row) {
            UInt32 cells[kEditWidth];
            if (qmf_RowTable_GetRow(list.mp_rows, row - 1, cells) != 0) return QMF_ERCD_MALLOC;
            for (UInt32 c = 0; c < kEditWidth; ++c) {
                if (qmf_RowTable_SetCell(list.mp_rows, row, kEditWidth, c, cells[c]) != 0) return QMF_ERCD_MALLOC;
            }
        }
    }
    for (UInt32 c = 0; c < kEditWidth; ++c) {
        if (qmf_RowTable_SetCell(list.mp_rows, index, kEditWidth, c, entry[c]) != 0) return QMF_ERCD_MALLOC;
    }
    return 0;
}

// With edge 1 the time is taken as the start of what follows, otherwise as the end of what came
// before. At equal time scales, with edits of 100 units from media 500 and 50 units from media
// 900, time 100 gives 900 for edge 1 and 600 for edge 0.
UInt32 qmf_MovieTimeToMediaTime(qmf_Track* track, UInt32 time, UInt32 edge, UInt32* mediaTime) {
    qmf_Movie* movie = track->mp_movie;
    if (movie == nullptr || movie->m_mvhd.m_size == 0 || track->m_mdhd.m_size == 0) return QMF_ERCD_FORMAT;
    // Nothing lies before time 0, and the subtraction below would wrap.
    if (time == 0 && edge == 0) return QMF_ERCD_MOVIE_TIME;
    if (movie->m_mvhd.m_timeScale == 0) return QMF_ERCD_FORMAT;
    UInt32 search = edge == 1 ? time : time - 1;
    bool fragmented = movie->mp_mvex != nullptr;
    Int64 base = 0;
    UInt64 t = time;
    if (track->m_edts.m_elst.m_size != 0) {
        UInt32 index = 0, offset = 0;
        if (qmf_FindEditAtTime(&track->m_edts.m_elst, search, &index, &offset) == 0) {
            UInt32 media = 0;
            if (qmf_GetEditEntryValue(&track->m_edts.m_elst, index, 1, &media) != 0) return QMF_ERCD_FORMAT;
            // An empty edit shows no media, so there is no media time to return.
            if (static_cast<Int32>(media) == -1) return QMF_ERCD_MUTE_TRACK;
            UInt64 before = 0;
            for (UInt32 i = 0; i < index; ++i) {
                UInt32 duration = 0;
                if (qmf_GetEditEntryValue(&track->m_edts.m_elst, i, 0, &duration) != 0) return QMF_ERCD_FORMAT;
                before += duration;
            }
            base = media;
            // The distance is taken from the time itself. The offset found above belongs to the
            // search time, which may be one unit earlier.
            t -= before;
        } else if (fragmented) {
            // Past the edits of a fragmented movie, time runs on from the durations in the
            // headers: the media duration is the base and the track duration is the point it
            // matches.
            base = track->m_mdhd.m_duration;
            t -= track->m_tkhd.m_duration;
        } else {
            return QMF_ERCD_MOVIE_TIME;
        }
    } else if (!fragmented) {
        // The duration itself is valid as an end but not as a start.
        if (time > track->m_tkhd.m_duration || (edge == 1 && time >= track->m_tkhd.m_duration)) return QMF_ERCD_MOVIE_TIME;
    }
    // Multiplying first, in 64 bits, keeps the precision; the result is rounded down. Time 1500 at
    // scale 1000 becomes 135000 at scale 90000. The base is already in media units and isn't
    // scaled.
    UInt64 scaled = t * track->m_mdhd.m_timeScale / movie->m_mvhd.m_timeScale;
    *mediaTime = static_cast<UInt32>(base + static_cast<Int64>(scaled));
    return 0;
}

// Appends an edit, then updates the track and movie durations from the new list.
UInt32 mp4_ApRc_AddEdit(qmf_Track* track, UInt32 segmentDuration, Int32 mediaTime, UInt32 mediaRate) {
    if (track == nullptr || track->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    if (segmentDuration == 0) return QMF_ERCD_EDIT_RANGE;
    if (track->m_mdhd.m_timeScale == 0) return QMF_ERCD_FORMAT;
    if (mediaTime != -1) {
        // Media length is converted to movie units to compare it with the segment: 90000 at scale
        // 45000 is 2000 at movie scale 1000, so a longer segment is refused. Empty edits use no
        // media and skip this.
        UInt64 media = UInt64{track->m_mdhd.m_duration} * track->mp_movie->m_mvhd.m_timeScale / track->m_mdhd.m_timeScale;
        if (media < segmentDuration) return QMF_ERCD_EDIT_RANGE;
    }
    qmf_Elst& list = track->m_edts.m_elst;
    const UInt32 entry[kEditWidth] = {segmentDuration, static_cast<UInt32>(mediaTime), mediaRate};
    UInt32 r = qmf_SetEditEntry(&track->m_edts, list.m_entryCount, entry, 1);
    if (r == QMF_ERCD_MALLOC) return QMF_ERCD_MALLOC;
    if (r != 0) return QMF_ERCD_FORMAT;
    UInt32 sum = 0;
    if (qmf_RowTable_SumColumn(list.mp_rows, 0, list.m_entryCount - 1, 0, &sum) != 0) return QMF_ERCD_FORMAT;
    track->m_tkhd.m_duration = sum;
    if (qmf_UpdateMovieDuration(track->mp_movie) != 0) return QMF_ERCD_FORMAT;
    // The flags are raised only once both durations have been updated.
    track->mp_movie->m_timeUpdateFlags |= 1;
    track->m_timeUpdateFlags |= 1;
    return 0;
}

// Takes the longest track, without conversion, as track durations are already in movie units.
// Tracks lacking a header or handler are ignored, and with no tracks left the duration is 0.
UInt32 qmf_UpdateMovieDuration(qmf_Movie* movie) {
    if (movie == nullptr) return QMF_ICD_NULL_OBJECT;
    if (movie->m_mvhd.m_size == 0) return QMF_ERCD_FORMAT;
    UInt32 longest = 0;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
        if (t->m_tkhd.m_size != 0 && t->m_hdlr.m_size != 0 && t->m_tkhd.m_duration > longest) longest = t->m_tkhd.m_duration;
    }
    movie->m_mvhd.m_duration = longest;
    return 0;
}

// Inserts in time order and treats an exact repeat of time and kind as success. The caller must
// supply an array whose first free entry has kind 0.
UInt32 qmf_InsertTimeBoundary(qmf_TimeBoundary* array, UInt32 capacity, UInt32 time, UInt32 kind) {
    UInt32 i = 0;
    for (; i < capacity && array[i].m_kind != 0; ++i) {
        if (array[i].m_time == time && array[i].m_kind == kind) return 0;
        if (array[i].m_time > time) break;
    }
    UInt32 end = i;
    while (end < capacity && array[end].m_kind != 0) ++end;
    // The terminator moves up with the later entries, so an array of capacity 4 takes three
    // boundaries.
    if (end + 1 >= capacity) return QMF_ICD_FAIL;  // room for the pair and the terminator
    for (UInt32 j = end + 1; j > i; --j) array[j] = array[j - 1];
    array[i] = qmf_TimeBoundary{time, kind};
    return 0;
}

// Lists the points between from and to where a track's content changes, with both limits included.
// The caller's array must already be terminated.
UInt32 qmf_CollectEditBoundaries(qmf_Movie* movie, qmf_TimeBoundary* array, UInt32 capacity, UInt32 from, UInt32 to) {
    if (qmf_InsertTimeBoundary(array, capacity, from, 1) != 0) return QMF_ICD_FAIL;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
        const qmf_Elst& list = t->m_edts.m_elst;
        if (list.m_size == 0 || list.m_entryCount == 0) {
            // A track without edits plays from 0 to its duration, so only its end can be a
            // boundary.
            UInt32 d = t->m_tkhd.m_duration;
            if (d > from && d <= to && qmf_InsertTimeBoundary(array, capacity, d, 1) != 0) return QMF_ICD_FAIL;
            continue;
        }
        UInt64 start = 0;
        for (UInt32 i = 0; i < list.m_entryCount; ++i) {
            UInt32 duration = 0, media = 0;
            qmf_GetEditEntryValue(&list, i, 0, &duration);
            qmf_GetEditEntryValue(&list, i, 1, &media);
            // An empty edit adds no points itself but still moves the start on. For the range 0 to
            // 300, an empty edit of 100 followed by one of 150 gives 0, 100, 250 and 300.
            if (static_cast<Int32>(media) != -1) {
                if (start > from && start < to && qmf_InsertTimeBoundary(array, capacity, UInt32(start), 1) != 0)
                    return QMF_ICD_FAIL;
                UInt64 end = start + duration;
                if (end > from && end <= to && qmf_InsertTimeBoundary(array, capacity, UInt32(end), 1) != 0)
                    return QMF_ICD_FAIL;
            }
            start += duration;
        }
    }
    return qmf_InsertTimeBoundary(array, capacity, to, 1) != 0 ? QMF_ICD_FAIL : 0;
}

// ---- checked arithmetic --------------------------------------------------------------------------------

UInt32 qmf_Mul32x32(UInt32 a, UInt32 b, UInt64* product) {
    *product = UInt64{a} * b;
    return 0;
}

// Shifting a 64-bit value by 64 or more is undefined in C++, so the result is set to 0 explicitly.
UInt32 qmf_Shl64(UInt64 a, UInt32 n, UInt64* result) {
    *result = n >= 64 ? 0 : a << n;
    return 0;
}

UInt32 qmf_Sub64(UInt64* x, UInt64 y) {
    if (y > *x) return QMF_ICD_UNDERFLOW;
    *x -= y;
    return 0;
}

UInt32 qmf_Add64(UInt64* x, UInt64 y) {
    UInt64 sum;
    if (__builtin_add_overflow(*x, y, &sum)) return QMF_ICD_OVERFLOW;
    *x = sum;
    return 0;
}

UInt32 qmf_Div64by32(UInt64 x, UInt32 d, UInt64* quotient, UInt32* remainder) {
    // Both outputs are cleared so that a caller never reads leftovers after dividing by zero.
    if (d == 0) {
        *quotient = 0;
        *remainder = 0;
        return QMF_ICD_FAIL;
    }
    *quotient = x / d;
    *remainder = static_cast<UInt32>(x % d);
    return 0;
}

UInt32 qmf_AddSigned32To64(UInt64* x, Int32 s) { return qmf_AddSigned64ToU64(x, s); }

UInt32 qmf_AddSignedToSigned32(Int32* x, Int32 s) {
    Int32 sum;
    // The sum can only leave the range in the direction of s, so its sign tells which error to
    // report.
    if (__builtin_add_overflow(*x, s, &sum)) return s < 0 ? QMF_ICD_UNDERFLOW : QMF_ICD_OVERFLOW;
    *x = sum;
    return 0;
}

UInt32 qmf_AddSignedToUnsigned32(UInt32* x, Int32 s) {
    // A 64-bit signed sum holds any result of these two operands: 5 and -6 give -1, reported as
    // underflow.
    Int64 sum = Int64{*x} + s;
    if (sum < 0) return QMF_ICD_UNDERFLOW;
    if (sum > 0xFFFFFFFFll) return QMF_ICD_OVERFLOW;
    *x = static_cast<UInt32>(sum);
    return 0;
}

UInt32 qmf_AddSigned32ToU64(UInt64* x, Int32 s) { return qmf_AddSigned64ToU64(x, s); }

UInt32 qmf_AddSigned64ToU64(UInt64* x, Int64 s) {
    if (s < 0) {
        // The lowest value can't be negated in 64 signed bits, so its magnitude is built directly.
        UInt64 magnitude = s == INT64_MIN ? (UInt64{1} << 63) : static_cast<UInt64>(-s);
        return qmf_Sub64(x, magnitude);
    }
    return qmf_Add64(x, static_cast<UInt64>(s));
}

UInt32 qmf_AddU32(UInt32* x, UInt32 a) {
    UInt32 sum;
    if (__builtin_add_overflow(*x, a, &sum)) return QMF_ICD_OVERFLOW;
    *x = sum;
    return 0;
}

UInt32 qmf_AddU32ToU64(UInt64* x, UInt32 a) { return qmf_Add64(x, a); }

UInt32 qmf_AddU64ToU32(UInt32* x, UInt64 a) {
    // An addend with high bits set can't fit a 32-bit result, and narrowing it would hide that.
    if ((a >> 32) != 0) return QMF_ICD_OVERFLOW;
    return qmf_AddU32(x, static_cast<UInt32>(a));
}

// Bits past the 32nd read as 0, which also avoids an undefined shift.
UInt32 qmf_TestBit(UInt32 value, UInt32 n) { return n >= 32 ? 0 : (value >> n) & 1; }

void qmf_SetBit(UInt8* byte, UInt32 n, UInt32 on) {
    if (n >= 8) return;
    if (on != 0) *byte = static_cast<UInt8>(*byte | (1u << n));
    else *byte = static_cast<UInt8>(*byte & ~(1u << n));
}

// Without edits the whole media plays, so the track duration becomes the media duration in movie
// units and the movie duration follows. The header checks come first, so a track that fails them
// keeps its list.
UInt32 mp4_ApRc_DeleteEditList(qmf_Track* track) {
    if (track == nullptr || track->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    qmf_Movie* movie = track->mp_movie;
    if (movie->m_mvhd.m_size == 0 || track->m_tkhd.m_size == 0 || track->m_mdhd.m_size == 0 ||
        track->m_mdhd.m_timeScale == 0)
        return QMF_ERCD_FORMAT;
    // The rows must be released before the record is cleared, since that drops the only pointer to
    // them held here.
    qmf_RowTable_Release(track->m_edts.m_elst.mp_rows);
    track->m_edts = qmf_Edts{};
    UInt32 duration = 0;
    if (mp4_ApCm_ConvertTimeScale(track->m_mdhd.m_duration, track->m_mdhd.m_timeScale, movie->m_mvhd.m_timeScale,
                                  &duration) != 0)
        return QMF_ERCD_FORMAT;
    track->m_tkhd.m_duration = duration;
    if (qmf_UpdateMovieDuration(movie) != 0) return QMF_ERCD_FORMAT;
    movie->m_timeUpdateFlags |= 1;
    track->m_timeUpdateFlags |= 1;
    return 0;
}
