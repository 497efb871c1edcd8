// Queries on the movie, its tracks and their samples, answered from the movie resource.
// Sample numbers enter from 1 and go to the sample-table code from 0.
#include <cstring>

#include "mp4lib/qmf.h"
#include "platform/bytes/byte_order.h"

namespace {

// The sample-table code's results as the public operations give them.
UInt32 mapped(UInt32 result) {
    // Turns internal codes into the public ones. An uninitialised table becomes a format error,
    // and the three overrun codes (data offset, duration, sample number) merge into
    // QMF_ERCD_OVER_RANGE. Anything else, 0 for success included, passes through, so a result can
    // be wrapped without testing it first.
    switch (result) {
    case QMF_ERCD_INIT: return QMF_ERCD_FORMAT;
    case QMF_ERCD_OVER_DATAOFFSET:
    case QMF_ERCD_OVER_DURATION:
    case QMF_ERCD_OVER_SAMPLENUM: return QMF_ERCD_OVER_RANGE;
    default: return result;
    }
}

// Last argument of the sample-table calls that may bring in further fragments to find their
// answer. GetSampleRange and the lookup through the random access index take no such argument.
constexpr UInt32 kMayLoad = 1;

// Gives the handle's movie, or QMF_ERCD_HANDLE when the handle or its movie is null, in which case
// *movie is left alone. Callers run this before testing their own arguments, so a bad handle is
// reported ahead of a bad output pointer.
UInt32 movie_of(qmf_Handle* handle, qmf_Movie** movie) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    *movie = handle->mp_movie;
    return 0;
}

}  // namespace

// ---- the movie --------------------------------------------------------------------------------------

UInt32 mp4_ApPs_CheckMovie(qmf_Handle* handle) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    // A size of 0 marks a box that is not there, a convention the other queries rely on too. A
    // movie passes only with both its moov and its mvhd present.
    return movie->m_moovSize != 0 && movie->m_mvhd.m_size != 0 ? 0 : QMF_ERCD_FORMAT;
}

UInt32 mp4_ApPs_GetFileType(qmf_Handle* handle, UInt32* majorBrand, UInt32* minorVersion) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    if (movie->m_ftyp.m_size == 0) return QMF_ERCD_FORMAT;
    // Both outputs are optional here, so a caller can ask for just one of the two values, or pass
    // two nulls to test that the file type box is present.
    if (majorBrand != nullptr) *majorBrand = movie->m_ftyp.m_majorBrand;
    if (minorVersion != nullptr) *minorVersion = movie->m_ftyp.m_minorVersion;
    return 0;
}

UInt32 mp4_ApPs_IsCompatibleBrand(qmf_Handle* handle, UInt32 brand, UInt32* compatible) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    if (movie->m_ftyp.m_size == 0) return QMF_ERCD_FORMAT;
    if (compatible == nullptr) return QMF_ERCD_INVALID_PARAM;
    *compatible = 0;
    // Looks at the compatible list only; the major brand is not compared. A brand that is merely
    // major therefore gives 0, and a caller who wants either must also ask mp4_ApPs_GetFileType.
    // Not finding the brand is still a success.
    for (UInt32 i = 0; i < movie->m_ftyp.m_brandCount; ++i) {
        if (movie->m_ftyp.mp_brands[i] == brand) *compatible = 1;
    }
    return 0;
}

UInt32 mp4_ApPs_GetMovieTimeScale(qmf_Handle* handle, UInt32* scale) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    if (movie->m_mvhd.m_size == 0) return QMF_ERCD_FORMAT;
    if (scale == nullptr) return QMF_ERCD_INVALID_PARAM;
    *scale = movie->m_mvhd.m_timeScale;
    return 0;
}

UInt32 mp4_ApPs_GetMovieDuration(qmf_Handle* handle, UInt32* duration) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    if (movie->m_mvhd.m_size == 0) return QMF_ERCD_FORMAT;
    if (duration == nullptr) return QMF_ERCD_INVALID_PARAM;
    // Without an mvex box the movie is not fragmented and its header duration is complete. With
    // one, the header is passed over in favour of the two sources below, the cheaper one first.
    if (movie->mp_mvex == nullptr) {
        *duration = movie->m_mvhd.m_duration;
        return 0;
    }
    // The mehd box states the duration of the whole fragmented movie, so when it is there no track
    // has to be walked.
    if (movie->mp_mvex->m_mehdSize != 0) {
        *duration = movie->mp_mvex->m_fragmentDuration;
        return 0;
    }
    // The headers of a fragmented movie describe only its initial part: each track's
    // samples, fragments loaded as needed, give its duration in the movie time scale.
    UInt32 longest = 0;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
        UInt32 media = 0;
        // A single failing track fails the whole query, and *duration is not written, since a
        // maximum over the remaining tracks could be too short.
        if (UInt32 r = mp4_ApPs_GetMediaDuration(t, &media); r != 0) return r;
        UInt64 product = 0, quotient = 0;
        UInt32 remainder = 0;
        // Converts media units to movie units, multiplying first in 64 bits so that no precision
        // is lost and the product cannot overflow. A media duration of 90000 at 30000 per second
        // in a movie of scale 600 gives 90000 * 600 / 30000 = 1800. The remainder is dropped, so
        // the result rounds down.
        qmf_Mul32x32(media, movie->m_mvhd.m_timeScale, &product);
        if (qmf_Div64by32(product, t->m_mdhd.m_timeScale, &quotient, &remainder) != 0) return QMF_ERCD_FORMAT;
        // The result has to fit 32 bits. The public code for this is QMF_ERCD_OVER_RANGE, which
        // mapped() makes of the duration overrun.
        if (quotient > 0xFFFFFFFFull) return mapped(QMF_ERCD_OVER_DURATION);
        // Tracks run side by side, so the movie lasts as long as its longest track. With no tracks
        // the answer stays 0.
        if (quotient > longest) longest = static_cast<UInt32>(quotient);
    }
    *duration = longest;
    return 0;
}

UInt32 mp4_ApPs_GetMovieTime(qmf_Handle* handle, qmf_DateTime* creation, qmf_DateTime* modification) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    if (movie->m_mvhd.m_size == 0) return QMF_ERCD_FORMAT;
    // Either output may be null and is then skipped. The creation time is converted first, so it
    // may already be written when the modification time fails.
    if (creation != nullptr && qmf_SecondsToDateTime(movie->m_mvhd.m_creationTime, creation) != 0) return QMF_ERCD_FORMAT;
    if (modification != nullptr && qmf_SecondsToDateTime(movie->m_mvhd.m_modificationTime, modification) != 0)
        return QMF_ERCD_FORMAT;
    return 0;
}

UInt32 mp4_ApPs_GetTrackCount(qmf_Handle* handle, UInt16* count) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    if (movie->m_moovSize == 0) return QMF_ERCD_FORMAT;
    if (count == nullptr) return QMF_ERCD_INVALID_PARAM;
    *count = static_cast<UInt16>(movie->m_trackCount);
    return 0;
}

UInt32 mp4_ApPs_GetTrack(qmf_Handle* handle, UInt32 number, qmf_Track** track) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    // Number 0 is refused before the subtraction below, where it would wrap to 0xFFFFFFFF.
    if (number == 0) return QMF_ERCD_TRACKNO;
    if (movie->m_moovSize == 0) return QMF_ERCD_FORMAT;
    if (track == nullptr) return QMF_ERCD_INVALID_PARAM;
    // Tracks are numbered from 1 here and from 0 in qmf_GetTrack, so track 1 is asked for as 0.
    // The pointer handed out refers to the movie's own track and is not a copy.
    qmf_Track* found = qmf_GetTrack(movie, number - 1);
    if (found == nullptr) return QMF_ERCD_TRACKNO;
    *track = found;
    return 0;
}

UInt32 mp4_ApPs_GetTrackById(qmf_Handle* handle, UInt32 id, qmf_Track** track) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    if (movie->m_moovSize == 0) return QMF_ERCD_FORMAT;
    if (id == 0 || track == nullptr) return QMF_ERCD_INVALID_PARAM;
    // Looks up by the id stored in the track header, which need not match the track's place in the
    // list that mp4_ApPs_GetTrack counts by. Whatever the reason for a failed lookup, the caller
    // sees QMF_ERCD_NOTFOUND.
    return qmf_FindTrackById(movie, id, track) == 0 ? 0 : QMF_ERCD_NOTFOUND;
}

UInt32 mp4_ApPs_GetMoovPosition(qmf_Handle* handle, UInt64* position) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    if (movie->m_moovSize == 0) return QMF_ERCD_FORMAT;
    if (position == nullptr) return QMF_ERCD_INVALID_PARAM;
    *position = movie->m_moovPosition;
    return 0;
}

// ---- a track ----------------------------------------------------------------------------------------

UInt32 mp4_ApPs_GetTrackInfo(qmf_Track* track, qmf_TrackInfo* info) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    // Both headers are needed, as the language comes from mdhd and the rest from tkhd. Testing
    // them before the first write keeps *info whole: it is either filled completely or left alone.
    if (track->m_tkhd.m_size == 0 || track->m_mdhd.m_size == 0) return QMF_ERCD_FORMAT;
    if (info == nullptr) return QMF_ERCD_INVALID_PARAM;
    info->m_trackId = track->m_tkhd.m_trackId;
    // The track header counts this duration in the movie time scale, unlike
    // mp4_ApPs_GetMediaDuration, which answers in the track's own media time scale.
    info->m_duration = track->m_tkhd.m_duration;
    // Bit 0 of the track header flags is the enabled flag. It is brought to exactly 0 or 1 and the
    // other flag bits are ignored.
    info->m_enabled = (track->m_tkhd.m_flags & 1) != 0 ? 1 : 0;
    // Width and height are stored as 16.16 fixed point, and the shift keeps the whole pixels.
    // 0x05000000 gives 1280; a fraction is cut off, not rounded.
    info->m_width = track->m_tkhd.m_width >> 16;
    info->m_height = track->m_tkhd.m_height >> 16;
    info->m_layer = track->m_tkhd.m_layer;
    info->m_alternateGroup = track->m_tkhd.m_alternateGroup;
    info->m_language = track->m_mdhd.m_language;
    return 0;
}

UInt32 mp4_ApPs_GetHandlerType(qmf_Track* track, UInt32* type) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (track->m_hdlr.m_size == 0) return QMF_ERCD_FORMAT;
    if (type == nullptr) return QMF_ERCD_INVALID_PARAM;
    *type = track->m_hdlr.m_handlerType;
    return 0;
}

UInt32 mp4_ApPs_GetMediaTimeScale(qmf_Track* track, UInt32* scale) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (track->m_mdhd.m_size == 0) return QMF_ERCD_FORMAT;
    if (scale == nullptr) return QMF_ERCD_INVALID_PARAM;
    *scale = track->m_mdhd.m_timeScale;
    return 0;
}

UInt32 mp4_ApPs_GetMediaDuration(qmf_Track* track, UInt32* duration) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (duration == nullptr) return QMF_ERCD_INVALID_PARAM;
    // A track outside a fragmented movie has its full duration in mdhd. This branch also serves a
    // track with no movie, and it protects the mp_mfra access further down from a null movie.
    if (track->mp_movie == nullptr || track->mp_movie->mp_mvex == nullptr) {
        if (track->m_mdhd.m_size == 0) return QMF_ERCD_FORMAT;
        *duration = track->m_mdhd.m_duration;
        return 0;
    }
    // With a random access index the fragments after the track's last entry are walked,
    // not the whole window; an index without the track leaves the window to answer.
    if (track->mp_movie->mp_mfra != nullptr) {
        UInt32 r = qmf_GetFragmentedTrackDuration(track, duration);
        // QMF_ERCD_FILE is the one result that falls through to the ordinary walk below. Success
        // and the other errors end the query here, so a real failure such as lack of memory is not
        // hidden by a second attempt.
        if (r != QMF_ERCD_FILE) return mapped(r);
    }
    return mapped(qmf_GetMediaDuration(track, duration, kMayLoad));
}

UInt32 mp4_ApPs_GetSampleCount(qmf_Track* track, UInt32* count) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (count == nullptr) return QMF_ERCD_INVALID_PARAM;
    // The count comes from the sample-table code and not from a stored field, because in a
    // fragmented movie samples may lie in fragments still to be loaded.
    return mapped(qmf_GetSampleCount(track, count, kMayLoad));
}

UInt32 mp4_ApPs_GetSampleSize(qmf_Track* track, UInt32 number, UInt32* size) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (number == 0 || size == nullptr) return QMF_ERCD_INVALID_PARAM;
    UInt32 r = mapped(qmf_GetSampleSize(track, number - 1, size, kMayLoad));
    // This query reports a number past the end as QMF_ERCD_NOTFOUND, and number 0 as an invalid
    // parameter. The time and info queries use QMF_ERCD_SAMPLENO for number 0, so callers cannot
    // share one test for all of them.
    return r == QMF_ERCD_SAMPLENO ? QMF_ERCD_NOTFOUND : r;
}

UInt32 mp4_ApPs_GetSampleTime(qmf_Track* track, UInt32 number, UInt32* decodeTime, UInt32* duration) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (number == 0) return QMF_ERCD_SAMPLENO;
    // The two output pointers are handed on as they are; this function does not test them. The
    // times are in media time scale units.
    return mapped(qmf_TimeOfSample(track, number - 1, decodeTime, duration, kMayLoad));
}

UInt32 mp4_ApPs_GetSampleInfo(qmf_Track* track, UInt32 number, UInt32 withChunk, qmf_SampleInfo* info) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (number == 0) return QMF_ERCD_SAMPLENO;
    if (info == nullptr) return QMF_ERCD_INVALID_PARAM;
    // Collected in a local first, because the description lookup can still fail after the sample
    // is found. The caller's *info changes only when both steps succeed.
    qmf_SampleInfo found{};
    UInt32 r = mapped(qmf_GetSampleInfo(track, number - 1, withChunk, &found, kMayLoad));
    if (r != 0) return r;
    // Description indexes count from 1 in the file and in qmf_GetSampleDescription alike, so the
    // index is passed without subtracting 1, unlike the sample number above.
    if (qmf_GetSampleDescription(&track->m_stsd, found.m_descriptionIndex, &found.mp_description) != 0)
        return QMF_ERCD_FORMAT;
    *info = found;
    return 0;
}

UInt32 mp4_ApPs_GetSyncSample(qmf_Track* track, UInt32 number, UInt32 direction, UInt32* syncNumber,
                              UInt32* distance) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (number == 0) return QMF_ERCD_SAMPLENO;
    // Sample 1 with direction 0 is refused before the lookup, even if sample 1 is itself a sync
    // sample. A caller stepping towards the start gets this code as its end mark.
    if (number == 1 && direction == 0) return QMF_ERCD_MOVIE_NOSAMPLE;
    UInt32 found = 0;
    UInt32 r = mapped(qmf_FindSyncSample(track, number - 1, direction, &found, distance, kMayLoad));
    if (r != 0) return r;
    // The result goes back to numbering from 1. The distance needs no such shift, being a
    // difference between samples and not a sample number, and is passed to the lookup directly.
    if (syncNumber != nullptr) *syncNumber = found + 1;
    return 0;
}

UInt32 mp4_ApPs_GetSampleAtTime(qmf_Track* track, UInt32 time, UInt32* number, UInt32 direction, UInt32* syncFlag,
                                UInt32* offsetInSample) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    // Direction 0 asks for the sample that ends at the time, any other the one containing it.
    if (time == 0 && direction == 0) return QMF_ERCD_SAMPLE_TIME;
    // The end of a sample is the start of the next one, so one unit is taken off to land inside
    // the sample that ends there. With samples covering 0 to 499 and 500 to 999, time 1000 is
    // looked up as 999 and finds the second. Time 0 was refused above because nothing ends there
    // and the subtraction would wrap.
    const UInt32 looked = direction == 0 ? time - 1 : time;
    UInt32 found = 0, offset = 0;
    // The random access index is used only when the movie is fragmented and has an mfra box.
    // Otherwise the ordinary tables answer, loading fragments on the way.
    const bool indexed = track->mp_movie != nullptr && track->mp_movie->mp_mvex != nullptr &&
                         track->mp_movie->mp_mfra != nullptr;
    UInt32 r = mapped(indexed ? qmf_SampleAtTimeInFragments(track, looked, &found, syncFlag, &offset)
                              : qmf_SampleAtTime(track, looked, &found, syncFlag, &offset, kMayLoad));
    if (r != 0) return r;
    if (number != nullptr) *number = found + 1;
    // Undoes the unit taken off above, so the offset is again measured to the time the caller
    // gave. In the example, looking up 999 gives offset 499, and 500 is returned: the full length
    // of the sample that ends at 1000.
    if (offsetInSample != nullptr) *offsetInSample = direction == 0 ? offset + 1 : offset;
    return 0;
}

UInt32 mp4_ApPs_GetSampleAtTimeInFragments(qmf_Track* track, UInt32 time, UInt32* number, UInt32* syncFlag,
                                           UInt32* offsetInSample) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    // All three results go to locals so that each output pointer may be null and none is written
    // on failure.
    UInt32 found = 0, sync = 0, offset = 0;
    UInt32 r = qmf_SampleAtTimeInFragments(track, time, &found, &sync, &offset);
    // A separate translation from mapped(): here an uninitialised table means there is no table to
    // search, not a format error. It has to be tested before the list below, which would turn it
    // into QMF_ERCD_INTERNAL.
    if (r == QMF_ERCD_INIT) return QMF_ERCD_NOTABLE;
    // Only these four errors reach the caller under their own code; any other becomes
    // QMF_ERCD_INTERNAL. A new code from the lookup must be added here if callers are to tell it
    // apart.
    if (r != 0 && r != QMF_ERCD_SAMPLE_TIME && r != QMF_ERCD_NOTABLE && r != QMF_ERCD_MALLOC &&
        r != QMF_ERCD_FILE)
        r = QMF_ERCD_INTERNAL;
    if (r != 0) return r;
    if (number != nullptr) *number = found + 1;
    if (syncFlag != nullptr) *syncFlag = sync;
    if (offsetInSample != nullptr) *offsetInSample = offset;
    return 0;
}

UInt32 mp4_ApPs_GetSampleRange(qmf_Track* track, UInt32* first, UInt32* count) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (first == nullptr || count == nullptr) return QMF_ERCD_INVALID_PARAM;
    UInt32 held = 0, from = 0;
    // Gives the samples the tables hold at the moment, without loading more. The first number is
    // shifted to count from 1 only when something is held: from 40 with 10 held gives first 41,
    // while an empty range returns its start unshifted. Callers should look at the count before
    // using the first number.
    if (UInt32 r = mapped(qmf_GetSampleRange(track, &from, &held)); r != 0) return r;
    *count = held;
    *first = held != 0 ? from + 1 : from;
    return 0;
}

UInt32 mp4_ApPs_GetEditCount(qmf_Track* track, UInt32* count) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    // The edit list lies inside the edts box, so both must be present. A track with no edits is an
    // ordinary case and gives QMF_ERCD_NOTFOUND, not a format error.
    if (track->m_edts.m_size == 0 || track->m_edts.m_elst.m_size == 0) return QMF_ERCD_NOTFOUND;
    if (count == nullptr) return QMF_ERCD_INVALID_PARAM;
    *count = track->m_edts.m_elst.m_entryCount;
    return 0;
}

UInt32 mp4_ApPs_GetEdit(qmf_Track* track, UInt32 number, UInt32* segmentDuration, Int32* mediaTime,
                        UInt32* mediaRate) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (number == 0) return QMF_ERCD_INVALID_PARAM;
    const qmf_Elst& list = track->m_edts.m_elst;
    if (track->m_edts.m_size == 0 || list.m_size == 0 || number > list.m_entryCount) return QMF_ERCD_NOTFOUND;
    // The three columns of the entry are read into a local row first, so a failure on the second
    // or third leaves the caller's outputs untouched.
    UInt32 cells[3] = {};
    for (UInt32 c = 0; c < 3; ++c) {
        if (qmf_GetEditEntryValue(&list, number - 1, c, &cells[c]) != 0) return QMF_ERCD_FORMAT;
    }
    if (segmentDuration != nullptr) *segmentDuration = cells[0];
    // The media time is the one signed column: a stored 0xFFFFFFFF comes out as -1, which the file
    // format uses for an empty edit, a stretch where the track shows nothing.
    if (mediaTime != nullptr) *mediaTime = static_cast<Int32>(cells[1]);
    if (mediaRate != nullptr) *mediaRate = cells[2];
    return 0;
}

UInt32 mp4_ApPs_GetSampleDesCount(qmf_Track* track, UInt32* count) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (track->m_stsd.m_size == 0) return QMF_ERCD_FORMAT;
    if (count == nullptr) return QMF_ERCD_INVALID_PARAM;
    *count = track->m_stsd.m_entryCount;
    return 0;
}

UInt32 mp4_ApPs_GetSampleDes(qmf_Track* track, UInt32 number, qmf_SampleEntry** description) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (track->m_stsd.m_size == 0) return QMF_ERCD_FORMAT;
    if (number == 0 || description == nullptr) return QMF_ERCD_INVALID_PARAM;
    if (number > track->m_stsd.m_entryCount) return QMF_ERCD_NOTFOUND;
    // The number is passed unchanged, since descriptions count from 1 on both sides. The caller
    // receives a pointer to the track's own entry, for use with the description queries further
    // down.
    return qmf_GetSampleDescription(&track->m_stsd, number, description) == 0 ? 0 : QMF_ERCD_NOTFOUND;
}

// ---- profile, private boxes and foreign uuid boxes of the movie -----------------------------------------

UInt32 mp4_ApPs_GetMatrix(qmf_Handle* handle, qmf_Track* track, UInt32 values[9]) {
    // One of the two arguments is enough. A track takes precedence and the handle is then not
    // looked at; without a track the movie header's matrix is given.
    if (handle == nullptr && track == nullptr) return QMF_ERCD_HANDLE;
    if (values == nullptr) return QMF_ERCD_INVALID_PARAM;
    if (track == nullptr && handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    const UInt32* matrix = track != nullptr ? track->m_tkhd.m_matrix : handle->mp_movie->m_mvhd.m_matrix;
    // Copies the nine values as stored, in file order and fixed point, with no conversion. The
    // header's size is not tested here, so success does not prove that the box was present.
    for (UInt32 i = 0; i < 9; ++i) values[i] = matrix[i];
    return 0;
}

UInt32 mp4_ApPs_GetFileProfileInfo(qmf_Handle* handle, UInt32* value) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    if (movie->m_prof.m_size == 0) return QMF_ERCD_FORMAT;
    // The prof box can exist without a file entry. Box absent and entry absent therefore have
    // different codes, and the output pointer is tested after both.
    if (movie->m_prof.m_hasFileEntry == 0) return QMF_ERCD_NOTFOUND;
    if (value == nullptr) return QMF_ERCD_INVALID_PARAM;
    *value = movie->m_prof.m_fileWords[0];
    return 0;
}

namespace {

// Shared by the video and audio queries, which differ in the table, the entry count and the entry
// width. The caller's array must have room for 10 words for video and 8 for audio, as the width is
// not passed in.
UInt32 get_profile(qmf_Handle* handle, UInt32 entry, UInt32* values, bool video) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    const qmf_Prof& prof = movie->m_prof;
    if (prof.m_size == 0) return QMF_ERCD_FORMAT;
    if (entry == 0 || values == nullptr) return QMF_ERCD_INVALID_PARAM;
    const UInt32 count = video ? prof.m_videoCount : prof.m_audioCount;
    const UInt32 width = video ? 10 : 8;
    if (entry > count) return QMF_ERCD_NOTFOUND;
    // Entries lie one after another in a flat word array. Video entry 3 starts at word (3 - 1) *
    // 10 = 20 and audio entry 3 at word 16. The product is taken in size_t so that it does not
    // wrap at 32 bits where size_t is wider.
    const UInt32* words = (video ? prof.mp_video : prof.mp_audio) + size_t{entry - 1} * width;
    for (UInt32 i = 0; i < width; ++i) values[i] = words[i];
    return 0;
}

bool same_user_type(const UInt8 a[16], const UInt8 b[16]) {
    for (UInt32 i = 0; i < 16; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// The n-th (from 1) foreign uuid box, of any user type or of `userType`.
const qmf_ForeignUuid* foreign_uuid(const qmf_Movie* movie, UInt32 number, const UInt8* userType) {
    UInt32 seen = 0;
    for (const qmf_ForeignUuid* f = movie->mp_foreignFirst; f != nullptr; f = f->mp_next) {
        // Boxes of another type are skipped before the count goes up, so the number refers to
        // matching boxes only. In a list of types A, B, A, number 2 is the third box when A is
        // asked for, and the second when no type is given. Callers refuse number 0 beforehand.
        if (userType != nullptr && !same_user_type(f->m_userType, userType)) continue;
        if (++seen == number) return f;
    }
    return nullptr;
}

}  // namespace

UInt32 mp4_ApPs_GetVideoProfileInfo(qmf_Handle* handle, UInt32 entry, UInt32 values[10]) {
    return get_profile(handle, entry, values, true);
}

UInt32 mp4_ApPs_GetAudioProfileInfo(qmf_Handle* handle, UInt32 entry, UInt32 values[8]) {
    return get_profile(handle, entry, values, false);
}

UInt32 mp4_ApPs_GetMtsdPosition(qmf_Handle* handle, UInt64* position) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    // Position 0 stands for no mtsd box, which gives QMF_ERCD_NODATA.
    if (movie->m_mtsdPosition == 0) return QMF_ERCD_NODATA;
    if (position == nullptr) return QMF_ERCD_INVALID_PARAM;
    *position = movie->m_mtsdPosition;
    return 0;
}

UInt32 mp4_ApPs_GetForeignUuidCount(qmf_Handle* handle, UInt32* count) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    if (count == nullptr) return QMF_ERCD_INVALID_PARAM;
    *count = movie->m_foreignCount;
    return 0;
}

UInt32 mp4_ApPs_GetForeignUuid(qmf_Handle* handle, UInt32 number, UInt64* position, UInt32* size, UInt8 userType[16]) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    if (number == 0 || position == nullptr || size == nullptr || userType == nullptr) return QMF_ERCD_INVALID_PARAM;
    // The null type means every foreign box counts, so the numbers run from 1 in list order up to
    // what mp4_ApPs_GetForeignUuidCount reports. Position, size and type are copied out; the
    // content of the box is not read.
    const qmf_ForeignUuid* f = foreign_uuid(movie, number, nullptr);
    if (f == nullptr) return QMF_ERCD_NODATA;
    *position = f->m_position;
    *size = f->m_size;
    for (UInt32 i = 0; i < 16; ++i) userType[i] = f->m_userType[i];
    return 0;
}

UInt32 mp4_ApPs_CountForeignUuid(qmf_Handle* handle, const UInt8 userType[16], UInt32* count) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    if (userType == nullptr || count == nullptr) return QMF_ERCD_INVALID_PARAM;
    *count = 0;
    // Counts by walking the list, as no count per type is kept. The result is the highest number
    // mp4_ApPs_FindForeignUuid accepts for the same type, and 0 matches is a success.
    for (const qmf_ForeignUuid* f = movie->mp_foreignFirst; f != nullptr; f = f->mp_next)
        if (same_user_type(f->m_userType, userType)) ++*count;
    return 0;
}

UInt32 mp4_ApPs_FindForeignUuid(qmf_Handle* handle, const UInt8 userType[16], UInt32 number, UInt64* position,
                                UInt32* size) {
    qmf_Movie* movie = nullptr;
    if (UInt32 r = movie_of(handle, &movie); r != 0) return r;
    if (userType == nullptr || number == 0 || position == nullptr || size == nullptr) return QMF_ERCD_INVALID_PARAM;
    const qmf_ForeignUuid* f = foreign_uuid(movie, number, userType);
    if (f == nullptr) return QMF_ERCD_NODATA;
    *position = f->m_position;
    *size = f->m_size;
    return 0;
}

// ---- descriptions and data references -------------------------------------------------------------------

UInt32 mp4_ApPs_GetVideoSampleDes(qmf_SampleEntry* description, qmf_VideoSampleDesParam* param) {
    // A null param gives QMF_ERCD_HANDLE here and in the audio query, while the graphics query
    // below answers QMF_ERCD_INVALID_PARAM for it.
    if (description == nullptr || param == nullptr) return QMF_ERCD_HANDLE;
    const UInt32 handler = description->m_handler;
    // The visual fields are filled in only for entries whose handler is one of these two values.
    // Others are refused, so that fields belonging to another kind of entry are not read as
    // picture sizes.
    if (handler != qmf_Fourcc("vide") && handler != 0xFFFFFFFE) return QMF_ERCD_HANDLE;
    param->m_entryType = description->m_type;
    // The data reference is shared with the description and not copied, so it must not be used
    // after the movie resource is gone.
    param->mp_dataRef = description->mp_dataRef;
    param->m_width = description->m_visual.m_width;
    param->m_height = description->m_visual.m_height;
    param->m_horizontalResolution = description->m_visual.m_horizontalResolution;
    param->m_verticalResolution = description->m_visual.m_verticalResolution;
    param->m_formatType = QMF_FORMAT_TYPE;
    return 0;
}

UInt32 mp4_ApPs_GetAudioSampleDes(qmf_SampleEntry* description, qmf_AudioSampleDesParam* param) {
    if (description == nullptr || param == nullptr) return QMF_ERCD_HANDLE;
    if (description->m_handler != qmf_Fourcc("soun")) return QMF_ERCD_HANDLE;
    param->m_entryType = description->m_type;
    param->mp_dataRef = description->mp_dataRef;
    param->m_channelCount = description->m_audio.m_channelCount;
    param->m_sampleRate = description->m_audio.m_sampleRate;
    return 0;
}

UInt32 mp4_ApPs_GetGraphicsSampleDes(qmf_SampleEntry* description, qmf_GraphicsSampleDesParam* param) {
    // Graphics entries are told apart by m_part and not by the handler, as the video and audio
    // queries do it.
    if (description == nullptr || description->m_part != QMF_PART_GRAPHICS) return QMF_ERCD_HANDLE;
    if (param == nullptr) return QMF_ERCD_INVALID_PARAM;
    const qmf_GraphicsPart& g = description->m_graphics;
    param->m_entryType = description->m_type;
    param->mp_dataRef = description->mp_dataRef;
    param->m_value1 = g.m_value1;
    param->m_value2 = g.m_value2;
    param->m_value3 = g.m_value3;
    param->m_value4 = g.m_value4;
    param->m_value5 = g.m_value5;
    param->m_value6 = g.m_value6;
    param->m_value7 = g.m_value7;
    // Only the top byte of the stored word carries the value: 0x12345678 gives 0x12.
    param->m_value8 = static_cast<UInt8>(g.m_value8Word >> 24);
    return 0;
}

UInt32 mp4_ApPs_GetESDesLength(qmf_SampleEntry* description, UInt32* length) {
    if (description == nullptr) return QMF_ERCD_HANDLE;
    if (length == nullptr) return QMF_ERCD_INVALID_PARAM;
    // The first 12 bytes of the esds box are its header: size, type, and version with flags. A box
    // of 40 bytes therefore gives 28. A missing box or one shorter than its header gives 0 with
    // success, where mp4_ApPs_GetESDes reports a format error. The test against 11 keeps the
    // subtraction from wrapping.
    const qmf_Esds* esds = description->mp_esds;
    *length = esds != nullptr && esds->m_size > 11 ? esds->m_size - 12 : 0;
    return 0;
}

UInt32 mp4_ApPs_GetESDes(qmf_SampleEntry* description, UInt32 useLength, UInt32 length, UInt8* bytes) {
    if (description == nullptr) return QMF_ERCD_HANDLE;
    const qmf_Esds* esds = description->mp_esds;
    if (esds == nullptr || esds->m_size <= 11 || esds->mp_bytes == nullptr) return QMF_ERCD_FORMAT;
    const UInt32 stored = esds->m_size - 12;
    // The length the box claims is checked against the bytes held in memory, so that a box
    // claiming too much cannot cause a read past the buffer.
    if (esds->m_length < stored) return QMF_ERCD_FORMAT;
    if (bytes == nullptr) return QMF_ERCD_INVALID_PARAM;
    // With useLength set, the buffer must hold the whole descriptor; it is never cut short. With
    // useLength 0 the length is ignored and the caller vouches for at least the size given by
    // mp4_ApPs_GetESDesLength.
    if (useLength != 0 && length < stored) return QMF_ERCD_INVALID_PARAM;
    return qmf_MemMove(bytes, useLength != 0 ? length : stored, esds->mp_bytes, stored) == 0 ? 0 : QMF_ERCD_INVALID_PARAM;
}

UInt32 mp4_ApPs_GetAVCConfig(qmf_SampleEntry* description, UInt8 config[4], UInt32* spsCount, UInt32* ppsCount) {
    if (description == nullptr) return QMF_ERCD_HANDLE;
    // Only avc1 entries are served. The code differs from that for a missing avcC box, so a caller
    // can tell another codec from a damaged AVC entry.
    if (description->m_type != qmf_Fourcc("avc1")) return QMF_ERCD_CODECTYPE;
    const qmf_AvcC* avcC = description->mp_avcC;
    if (avcC == nullptr) return QMF_ERCD_FORMAT;
    if (config == nullptr) return QMF_ERCD_INVALID_PARAM;
    config[0] = avcC->m_profile;
    config[1] = avcC->m_compatibility;
    config[2] = avcC->m_level;
    // The upper six bits of this byte are reserved in the AVC configuration record and are masked
    // off. What remains is the NAL length size minus one: 0xFF gives 3, meaning four-byte lengths.
    config[3] = avcC->m_lengthByte & 3;
    // The count sits in the low five bits, below three reserved ones: 0xE1 gives 1. The picture
    // set count has a whole byte and needs no mask.
    if (spsCount != nullptr) *spsCount = avcC->m_spsByte & 0x1F;
    if (ppsCount != nullptr) *ppsCount = avcC->m_ppsCount;
    return 0;
}

namespace {

// Finds one parameter set for the length and copy queries, in the sequence list or the picture
// list. Number 0 is refused because the array counts from 0 and number - 1 would wrap. Missing
// arrays and failed reads give QMF_ERCD_INTERNAL, while a number past the end is the caller's
// QMF_ERCD_NOTFOUND.
UInt32 parameter_set(qmf_SampleEntry* description, UInt32 number, bool sequence, qmf_ParamSet* set) {
    if (description == nullptr) return QMF_ERCD_HANDLE;
    if (description->m_type != qmf_Fourcc("avc1")) return QMF_ERCD_CODECTYPE;
    const qmf_AvcC* avcC = description->mp_avcC;
    if (avcC == nullptr) return QMF_ERCD_FORMAT;
    if (number == 0) return QMF_ERCD_INVALID_PARAM;
    const qmf_PagedArray* sets = sequence ? avcC->mp_sps : avcC->mp_pps;
    if (sets == nullptr) return QMF_ERCD_INTERNAL;
    UInt32 count = 0;
    if (qmf_PagedArray_GetCount(sets, &count) != 0) return QMF_ERCD_INTERNAL;
    if (number > count) return QMF_ERCD_NOTFOUND;
    return qmf_PagedArray_Get(sets, number - 1, set) == 0 ? 0 : QMF_ERCD_INTERNAL;
}

UInt32 copy_parameter_set(qmf_SampleEntry* description, UInt32 number, bool sequence, UInt32 useLength, UInt32 length,
                          UInt8* bytes) {
    qmf_ParamSet set{};
    if (UInt32 r = parameter_set(description, number, sequence, &set); r != 0) return r;
    // The set is looked up before the buffer is judged, because the room needed is known only
    // then. A buffer of 20 bytes for a set of 25 is refused outright and nothing is copied.
    if (bytes == nullptr || (useLength != 0 && length < set.m_length)) return QMF_ERCD_INVALID_PARAM;
    return qmf_MemMove(bytes, useLength != 0 ? length : set.m_length, set.mp_bytes, set.m_length) == 0
               ? 0
               : QMF_ERCD_INVALID_PARAM;
}

}  // namespace

UInt32 mp4_ApPs_GetSeqParamSetLength(qmf_SampleEntry* description, UInt32 number, UInt16* length) {
    qmf_ParamSet set{};
    if (UInt32 r = parameter_set(description, number, true, &set); r != 0) return r;
    // The output pointer is tested last, so a wrong description or number is reported first even
    // when the pointer is null. The length given is the room mp4_ApPs_GetSeqParamSet needs.
    if (length == nullptr) return QMF_ERCD_INVALID_PARAM;
    *length = set.m_length;
    return 0;
}

UInt32 mp4_ApPs_GetPicParamSetLength(qmf_SampleEntry* description, UInt32 number, UInt16* length) {
    qmf_ParamSet set{};
    if (UInt32 r = parameter_set(description, number, false, &set); r != 0) return r;
    if (length == nullptr) return QMF_ERCD_INVALID_PARAM;
    *length = set.m_length;
    return 0;
}

UInt32 mp4_ApPs_GetSeqParamSet(qmf_SampleEntry* description, UInt32 number, UInt32 useLength, UInt32 length,
                               UInt8* bytes) {
    return copy_parameter_set(description, number, true, useLength, length, bytes);
}

UInt32 mp4_ApPs_GetPicParamSet(qmf_SampleEntry* description, UInt32 number, UInt32 useLength, UInt32 length,
                               UInt8* bytes) {
    return copy_parameter_set(description, number, false, useLength, length, bytes);
}

UInt32 mp4_ApPs_GetDataRefLocationLength(qmf_DataRefEntry* reference, UInt32* length) {
    if (reference == nullptr) return QMF_ERCD_HANDLE;
    // The length includes the closing zero byte, so a location of 20 characters gives 21. 0 means
    // the reference has no location at all, which mp4_ApPs_GetDataRefLocation answers with
    // QMF_ERCD_NODATA.
    if (length == nullptr) return QMF_ERCD_INVALID_PARAM;
    *length = reference->mp_location != nullptr ? static_cast<UInt32>(std::strlen(reference->mp_location)) + 1 : 0;
    return 0;
}

UInt32 mp4_ApPs_GetDataRefLocation(qmf_DataRefEntry* reference, UInt32 useLength, UInt32 length, char* text) {
    if (reference == nullptr) return QMF_ERCD_HANDLE;
    if (reference->mp_location == nullptr) return QMF_ERCD_NODATA;
    const UInt32 needed = static_cast<UInt32>(std::strlen(reference->mp_location)) + 1;
    // When useLength is 0 the room is taken to be exactly what is needed, so the test below can
    // then fail only on a null text. The caller must have sized the buffer with
    // mp4_ApPs_GetDataRefLocationLength.
    const UInt32 room = useLength != 0 ? length : needed;
    if (text == nullptr || room < needed) return QMF_ERCD_INVALID_PARAM;
    std::memcpy(text, reference->mp_location, needed);
    return 0;
}

// ---- track references and the presentation item -------------------------------------------------------

UInt32 mp4_ApPs_GetTrackRefSyncCount(qmf_Track* track, UInt32 code, UInt32* count) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    // Only references of type sync are kept for this query. Another code gives the same answer as
    // a track without references.
    if (track->mp_tref == nullptr || code != qmf_Fourcc("sync") || track->mp_tref->mp_sync == nullptr)
        return QMF_ERCD_NOTFOUND;
    if (count == nullptr) return QMF_ERCD_INVALID_PARAM;
    *count = track->mp_tref->mp_sync->m_count;
    return 0;
}

UInt32 mp4_ApPs_GetTrackRefSync(qmf_Track* track, UInt32 code, UInt32 number, qmf_Track** referenced) {
    // The movie is needed as well as the track, because the stored id has to be looked up among
    // the movie's tracks.
    if (track == nullptr || track->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    if (track->mp_tref == nullptr) return QMF_ERCD_NOTFOUND;
    if (number == 0 || referenced == nullptr) return QMF_ERCD_INVALID_PARAM;
    const qmf_TrefSync* sync = track->mp_tref->mp_sync;
    // The order of the tests matters: the list and the number are checked before the id is read.
    // An id of 0 marks an unused place and counts as not found.
    if (code != qmf_Fourcc("sync") || sync == nullptr || number > sync->m_count || sync->mp_ids[number - 1] == 0)
        return QMF_ERCD_NOTFOUND;
    // An id that names no track in the movie is a fault in the file and not in the request, hence
    // the format error in place of QMF_ERCD_NOTFOUND.
    return qmf_FindTrackById(track->mp_movie, sync->mp_ids[number - 1], referenced) == 0 ? 0 : QMF_ERCD_FORMAT;
}

UInt32 mp4_ApPs_GetTrackPresentationType(qmf_Track* track, UInt32* first, UInt32* second, Int32 formatType) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    // Another format type is accepted as success with neither output written, so callers should
    // set both values beforehand.
    if (formatType != QMF_FORMAT_TYPE) return 0;
    const qmf_Mtdt* mtdt = track->mp_usmt != nullptr ? track->mp_usmt->mp_mtdt : nullptr;
    if (mtdt == nullptr) return QMF_ERCD_FORMAT;
    for (UInt32 i = 0; i < mtdt->m_count; ++i) {
        const qmf_MetaItem& item = mtdt->mp_items[i];
        // The size of 18 is the 10 bytes of item header plus the two 32-bit words read below. The
        // length held in memory is tested separately, because the size alone does not prove that 8
        // bytes are there. Items that do not fit are passed over and the first that does is used.
        if (item.m_code != 10 || item.m_size != 18 || item.m_language != 0x55C4 || item.mp_data == nullptr ||
            item.m_dataLength < 8)
            continue;
        const UInt8* d = item.mp_data;
        if (first != nullptr) *first = ByteOrder_ReadBE32(d);
        if (second != nullptr) *second = ByteOrder_ReadBE32(d + 4);
        return 0;
    }
    return QMF_ERCD_FORMAT;
}

// ---- private metadata queries ---------------------------------------------------------------------
namespace {

// Items of this kind are held as separate words and groups of entries, not as raw bytes in
// mp_data. The data queries below compare m_kind with it to choose between the two forms.
constexpr UInt16 kStructuredEncoding = 0x0101;

// The USMT box of the holder: the track's when one is given, else the movie's.
UInt32 meta_holder(qmf_Handle* handle, qmf_Track* track, const qmf_Usmt** usmt) {
    // Success can still leave *usmt null when the holder has no such box, and each caller has to
    // test for that. A track without the box does not fall back on the movie's. A handle without a
    // movie gives QMF_ERCD_FORMAT here, where movie_of gives QMF_ERCD_HANDLE.
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    if (handle->mp_movie == nullptr) return QMF_ERCD_FORMAT;
    *usmt = track != nullptr ? track->mp_usmt : handle->mp_movie->mp_usmt;
    return 0;
}

// The text of an MTDF item into 32 bytes of room: two-byte text over 32 bytes is cut to 30
// bytes and two zero bytes, any other at most 32 bytes.
UInt32 copy_text_item(const qmf_TextItem& item, UInt8* text) {
    // The item size includes a header of 10 bytes, so anything smaller is malformed and would make
    // the subtraction below wrap.
    if (item.m_size < 10) return QMF_ERCD_FORMAT;
    // Clearing all 32 bytes first pads short text with zeros and supplies the two zero bytes that
    // close a cut two-byte text. Text of another kind that fills all 32 bytes has no closing zero,
    // so callers must not rely on one.
    std::memset(text, 0, 32);
    UInt32 length = item.m_size - 10u;
    // Two-byte text of 40 bytes is cut to 30, which is 15 characters and a two-byte terminator. At
    // exactly 32 bytes it takes the other branch and is copied whole, without a terminator.
    if (item.m_kind == 1 && length > 32) {
        std::memcpy(text, item.m_text, 30);
    } else {
        std::memcpy(text, item.m_text, length < 32 ? length : 32);
    }
    return 0;
}

}  // namespace

UInt32 mp4_ApPs_GetMetaTextItem(qmf_Handle* handle, qmf_Track* track, UInt32 number, UInt32* code, UInt16* language,
                                UInt16* encoding, UInt32 limitText, UInt32 bufferSize, UInt8* text) {
    // Tested ahead of the handle. The copy fills 32 bytes whether or not limitText is set, so with
    // limitText 0 the caller must still provide that much room.
    if (limitText != 0 && bufferSize < 32) return QMF_ERCD_INVALID_PARAM;
    const qmf_Usmt* usmt = nullptr;
    if (UInt32 r = meta_holder(handle, track, &usmt); r != 0) return r;
    if (number == 0 || code == nullptr || language == nullptr || encoding == nullptr || text == nullptr)
        return QMF_ERCD_INVALID_PARAM;
    const qmf_Mtdf* mtdf = usmt != nullptr ? usmt->mp_mtdf : nullptr;
    if (mtdf == nullptr || mtdf->mp_items == nullptr || number > mtdf->m_count) return QMF_ERCD_NOTFOUND;
    const qmf_TextItem& item = mtdf->mp_items[number - 1];
    // The text is copied before the other outputs are written, so a malformed item leaves all of
    // them untouched.
    if (UInt32 r = copy_text_item(item, text); r != 0) return r;
    *code = item.m_code;
    *language = item.m_language;
    *encoding = item.m_kind;
    return 0;
}

UInt32 mp4_ApPs_GetMetaTextItemByCode(qmf_Handle* handle, qmf_Track* track, UInt32 code, UInt16* language,
                                      UInt16* encoding, UInt32 limitText, UInt32 bufferSize, UInt8* text) {
    if (limitText != 0 && bufferSize < 32) return QMF_ERCD_INVALID_PARAM;
    const qmf_Usmt* usmt = nullptr;
    if (UInt32 r = meta_holder(handle, track, &usmt); r != 0) return r;
    if (language == nullptr || encoding == nullptr || text == nullptr) return QMF_ERCD_INVALID_PARAM;
    const qmf_Mtdf* mtdf = usmt != nullptr ? usmt->mp_mtdf : nullptr;
    if (mtdf == nullptr || mtdf->mp_items == nullptr) return QMF_ERCD_NOTFOUND;
    for (UInt32 i = 0; i < mtdf->m_count; ++i) {
        const qmf_TextItem& item = mtdf->mp_items[i];
        // The first item with the code wins, whatever its language. To reach later items with the
        // same code, go through them by number with mp4_ApPs_GetMetaTextItem.
        if (item.m_code != code) continue;
        if (UInt32 r = copy_text_item(item, text); r != 0) return r;
        *language = item.m_language;
        *encoding = item.m_kind;
        return 0;
    }
    return QMF_ERCD_NOTFOUND;
}

UInt32 mp4_ApPs_GetMetaDataItemCount(qmf_Handle* handle, qmf_Track* track, UInt32* count) {
    const qmf_Usmt* usmt = nullptr;
    if (UInt32 r = meta_holder(handle, track, &usmt); r != 0) return r;
    if (count == nullptr) return QMF_ERCD_INVALID_PARAM;
    // Two kinds of nothing are kept apart: no USMT box is QMF_ERCD_NOTFOUND, while a USMT box
    // without an MTDT box is a success with count 0.
    if (usmt == nullptr) return QMF_ERCD_NOTFOUND;
    *count = usmt->mp_mtdt != nullptr ? usmt->mp_mtdt->m_count : 0;
    return 0;
}

UInt32 mp4_ApPs_GetMetaDataItem(qmf_Handle* handle, qmf_Track* track, UInt32 number, qmf_MetaItem** item,
                                UInt32* code, UInt16* language, UInt16* encoding, UInt32* dataSize) {
    const qmf_Usmt* usmt = nullptr;
    if (UInt32 r = meta_holder(handle, track, &usmt); r != 0) return r;
    if (number == 0) return QMF_ERCD_INVALID_PARAM;
    const qmf_Mtdt* mtdt = usmt != nullptr ? usmt->mp_mtdt : nullptr;
    if (mtdt == nullptr || mtdt->mp_items == nullptr || number > mtdt->m_count) return QMF_ERCD_NOTFOUND;
    // The caller gets a pointer to the movie's own item, not a copy. It can be passed on to the
    // data and entry queries below, and ends with the movie resource.
    qmf_MetaItem& found = mtdt->mp_items[number - 1];
    if (found.m_size < 10) return QMF_ERCD_FORMAT;
    if (item != nullptr) *item = &found;
    if (code != nullptr) *code = found.m_code;
    if (language != nullptr) *language = found.m_language;
    if (encoding != nullptr) *encoding = found.m_kind;
    // The size without the 10-byte header, as mp4_ApPs_GetMetaDataItemData works it out for raw
    // items. An item of 34 bytes gives 24.
    if (dataSize != nullptr) *dataSize = found.m_size - 10u;
    return 0;
}

UInt32 mp4_ApPs_FindMetaDataItem(qmf_Handle* handle, qmf_Track* track, UInt32 code, UInt16 language, UInt16 encoding,
                                 UInt16* languageFound, qmf_MetaItem** item, UInt32* dataSize) {
    const qmf_Usmt* usmt = nullptr;
    if (UInt32 r = meta_holder(handle, track, &usmt); r != 0) return r;
    const qmf_Mtdt* mtdt = usmt != nullptr ? usmt->mp_mtdt : nullptr;
    if (mtdt == nullptr || mtdt->mp_items == nullptr) return QMF_ERCD_NOTFOUND;
    for (UInt32 i = 0; i < mtdt->m_count; ++i) {
        qmf_MetaItem& candidate = mtdt->mp_items[i];
        // The top bit of the language is left out of the comparison, so 0x8001 matches 0x0001.
        // Code and encoding must be equal in full.
        if (candidate.m_code != code || (candidate.m_language & 0x7FFF) != (language & 0x7FFF) ||
            candidate.m_kind != encoding)
            continue;
        // A malformed match ends the search with an error and does not give way to a later item
        // with the same keys.
        if (candidate.m_size < 10) return QMF_ERCD_FORMAT;
        // Gives the language as stored, top bit included, so a caller can see the bit that the
        // comparison ignored.
        if (languageFound != nullptr) *languageFound = candidate.m_language;
        if (item != nullptr) *item = &candidate;
        if (dataSize != nullptr) *dataSize = candidate.m_size - 10u;
        return 0;
    }
    return QMF_ERCD_NOTFOUND;
}

UInt32 mp4_ApPs_GetMetaDataItemData(const qmf_MetaItem* item, UInt32 useLength, UInt32 length, UInt8* bytes) {
    if (item == nullptr) return QMF_ERCD_HANDLE;
    if (item->m_size < 10) return QMF_ERCD_FORMAT;
    // An item that is all header has no data. That is a success with nothing written, and since it
    // is settled before the buffer test, bytes may be null.
    if (item->m_size == 10) return 0;
    const UInt32 stored = item->m_size - 10u;
    if (bytes == nullptr) return QMF_ERCD_INVALID_PARAM;
    if (item->m_kind == kStructuredEncoding) {
        // The inline group, then the stored groups: 12 big-endian bytes each.
        const UInt64 need = 12ull * (1ull + item->m_entryCount);
        // An item with 2 stored entries needs 12 * (1 + 2) = 36 bytes. The sum is made in 64 bits
        // so that a large entry count cannot wrap to a small need. With useLength 0 the caller
        // vouches for the room.
        if (useLength != 0 && length < need) return QMF_ERCD_INVALID_PARAM;
        UInt8* p = bytes;
        ByteOrder_WriteBE32(p, item->m_valueA);
        ByteOrder_WriteBE32(p + 4, item->m_valueB);
        ByteOrder_WriteBE32(p + 8, item->m_entryCount);
        p += 12;
        for (UInt32 i = 0; i < 3 * item->m_entryCount; ++i, p += 4) ByteOrder_WriteBE32(p, item->mp_entries[i]);
        return 0;
    }
    if (item->mp_data == nullptr) return QMF_ERCD_FORMAT;
    // Copies the smaller of the size the item claims and the bytes actually held, so neither
    // figure can lead to a read past the data. If fewer bytes are held than claimed, the rest of
    // the caller's buffer is not filled.
    return qmf_MemMove(bytes, useLength != 0 ? length : stored, item->mp_data,
                       stored < item->m_dataLength ? stored : item->m_dataLength);
}

UInt32 mp4_ApPs_GetMetaDataItemWords(const qmf_MetaItem* item, UInt32* first, UInt32* second) {
    if (item == nullptr) return QMF_ERCD_HANDLE;
    if (first == nullptr || second == nullptr) return QMF_ERCD_INVALID_PARAM;
    // Only items with these two codes have the pair of words asked for; others give
    // QMF_ERCD_NODATA.
    if (item->m_code != 0xA04 && item->m_code != 0xA05) return QMF_ERCD_NODATA;
    // Both forms give the same two words. In the byte layout written by
    // mp4_ApPs_GetMetaDataItemData, m_valueA is at offset 0 and m_entryCount at offset 8, which is
    // where the raw branch below reads. The word at offset 4 is left out in both.
    if (item->m_kind == kStructuredEncoding) {
        *first = item->m_valueA;
        *second = item->m_entryCount;
        return 0;
    }
    // 12 bytes are needed because the second word occupies bytes 8 to 11.
    if (item->mp_data == nullptr || item->m_dataLength < 12) return QMF_ERCD_NODATA;
    const UInt8* d = item->mp_data;
    *first = ByteOrder_ReadBE32(d);
    *second = ByteOrder_ReadBE32(d + 8);
    return 0;
}

UInt32 mp4_ApPs_GetMetaSampleDesCount(const qmf_Mtsm* box, UInt32* count) {
    if (box == nullptr) return QMF_ERCD_HANDLE;
    if (count == nullptr) return QMF_ERCD_INVALID_PARAM;
    *count = box->m_stsd.m_entryCount;
    return 0;
}

UInt32 mp4_ApPs_GetMetaDataRefCount(const qmf_Mtsm* box, UInt32* count) {
    if (box == nullptr) return QMF_ERCD_HANDLE;
    if (count == nullptr) return QMF_ERCD_INVALID_PARAM;
    *count = box->m_dinf.m_dref.m_entryCount;
    return 0;
}

UInt32 mp4_ApPs_GetMetaDataRef(const qmf_Mtsm* box, UInt32 number, qmf_DataRefEntry** entry) {
    if (box == nullptr) return QMF_ERCD_HANDLE;
    if (number == 0 || entry == nullptr) return QMF_ERCD_INVALID_PARAM;
    qmf_DataRefEntry* e = box->m_dinf.m_dref.mp_first;
    // Walks the list counting from 1. A number past the end runs off the list, leaves e null and
    // so gives QMF_ERCD_NODATA, without relying on the stored entry count.
    for (UInt32 i = 1; e != nullptr && i < number; ++i) e = e->mp_next;
    if (e == nullptr) return QMF_ERCD_NODATA;
    *entry = e;
    return 0;
}

UInt32 mp4_ApPs_GetMetaSampleDes(const qmf_Mtsm* box, UInt32 number, qmf_PngSampleDesParam* description) {
    if (box == nullptr) return QMF_ERCD_HANDLE;
    if (number == 0 || description == nullptr) return QMF_ERCD_INVALID_PARAM;
    const qmf_SampleEntry* e = box->m_stsd.mp_first;
    for (UInt32 i = 1; e != nullptr && i < number; ++i) e = e->mp_next;
    // The type code is four characters long, the last one a space. An entry of another type gives
    // the same code as a missing one.
    if (e == nullptr || e->m_type != qmf_Fourcc("PNG ")) return QMF_ERCD_NODATA;
    qmf_DataRefEntry* reference = box->m_dinf.m_dref.mp_first;
    // The entry names its data reference by an index from 1. For index 3 the loop takes two steps,
    // while for index 0 it takes none and stays on the first reference, which is why 0 has to be
    // refused separately below.
    for (UInt32 i = 1; reference != nullptr && i < e->m_dataRefIndex; ++i) reference = reference->mp_next;
    if (e->m_dataRefIndex == 0 || reference == nullptr) return QMF_ERCD_NODATA;
    description->m_entryType = e->m_type;
    description->mp_dataRef = reference;
    description->m_width = e->m_visual.m_width;
    description->m_height = e->m_visual.m_height;
    description->m_horizontalResolution = e->m_visual.m_horizontalResolution;
    description->m_verticalResolution = e->m_visual.m_verticalResolution;
    return 0;
}

UInt32 mp4_ApPs_GetMdstEntry(qmf_Handle* handle, const qmf_MetaItem* item, UInt32 number, qmf_Mtsm** box,
                             UInt32 values[3]) {
    if (handle == nullptr || item == nullptr) return QMF_ERCD_HANDLE;
    if (number == 0 || box == nullptr || values == nullptr) return QMF_ERCD_INVALID_PARAM;
    if (number > item->m_entryCount || item->mp_entries == nullptr) return QMF_ERCD_NODATA;
    // Each entry of the item is a group of three words, so entry 2 starts at word 3. The first
    // word says which MTSM box is meant and the second gives a place in its table.
    const UInt32* reference = item->mp_entries + size_t{number - 1} * 3;
    qmf_Mtsm* mtsm = handle->mp_movie != nullptr && handle->mp_movie->mp_usmt != nullptr
                         ? handle->mp_movie->mp_usmt->mp_mtsm
                         : nullptr;
    // The movie has one MTSM box to compare with, and the reference is followed only when its
    // first word equals that box's header word. The box is taken from the movie even if the item
    // came from a track.
    if (mtsm == nullptr || reference[0] != mtsm->m_mthd.m_words[2]) return QMF_ERCD_NODATA;
    const UInt32 index = reference[1];
    // The index comes from the file and counts from 1, so both ends are checked before it is used
    // to reach into the table.
    if (index == 0 || index > mtsm->m_mdst.m_count || mtsm->m_mdst.mp_entries == nullptr) return QMF_ERCD_NODATA;
    // Table entries are five words wide: index 3 starts at word 10. The first three words are
    // copied out, and *box points to the movie's own box, which the metadata description and
    // reference queries take.
    const UInt32* entry = mtsm->m_mdst.mp_entries + size_t{index - 1} * 5;
    *box = mtsm;
    values[0] = entry[0];
    values[1] = entry[1];
    values[2] = entry[2];
    return 0;
}
