// The movie's track list, data references of a track and the box presence checks.
#include <cstring>

#include "mp4lib/qmf.h"

namespace {

// Index of the first ID not below `id` in the sorted ID array.
UInt32 lower_bound(const qmf_Movie* movie, UInt32 id) {
    UInt32 low = 0, high = movie->m_trackIdCount;
    while (low < high) {
        UInt32 mid = low + (high - low) / 2;
        if (movie->mp_trackIds[mid] < id) low = mid + 1;
        else high = mid;
    }
    return low;
}

bool id_in_use(const qmf_Movie* movie, UInt32 id) {
    UInt32 at = lower_bound(movie, id);
    return at < movie->m_trackIdCount && movie->mp_trackIds[at] == id;
}

// The IDs are distinct and at least 1, so ids[i] == i + 1 holds for a prefix of the array:
// the smallest free ID is one past that prefix.
UInt32 smallest_free_id(const qmf_Movie* movie) {
    UInt32 low = 0, high = movie->m_trackIdCount;
    while (low < high) {
        UInt32 mid = low + (high - low) / 2;
        if (movie->mp_trackIds[mid] == mid + 1) low = mid + 1;
        else high = mid;
    }
    return low + 1;
}

UInt32 insert_id(qmf_Movie* movie, UInt32 id) {
    if (movie->m_trackIdCount == movie->m_trackIdCapacity) {
        UInt32 capacity = movie->m_trackIdCapacity == 0 ? 8 : movie->m_trackIdCapacity * 2;
        auto* grown = static_cast<UInt32*>(qmf_Malloc(size_t{capacity} * sizeof(UInt32)));
        if (grown == nullptr) return QMF_ERCD_MALLOC;
        if (movie->m_trackIdCount > 0) std::memcpy(grown, movie->mp_trackIds, movie->m_trackIdCount * sizeof(UInt32));
        qmf_Free(movie->mp_trackIds);
        movie->mp_trackIds = grown;
        movie->m_trackIdCapacity = capacity;
    }
    UInt32 at = lower_bound(movie, id);
    std::memmove(movie->mp_trackIds + at + 1, movie->mp_trackIds + at, (movie->m_trackIdCount - at) * sizeof(UInt32));
    movie->mp_trackIds[at] = id;
    ++movie->m_trackIdCount;
    return 0;
}

void remove_id(qmf_Movie* movie, UInt32 id) {
    UInt32 at = lower_bound(movie, id);
    if (at >= movie->m_trackIdCount || movie->mp_trackIds[at] != id) return;
    std::memmove(movie->mp_trackIds + at, movie->mp_trackIds + at + 1,
                 (movie->m_trackIdCount - at - 1) * sizeof(UInt32));
    --movie->m_trackIdCount;
}

// Unlinks the track at `index` (its predecessor given) and frees it.
void drop_track(qmf_Movie* movie, qmf_Track* previous, qmf_Track* track) {
    if (previous == nullptr) movie->mp_firstTrack = track->mp_next;
    else previous->mp_next = track->mp_next;
    if (movie->mp_lastTrack == track) movie->mp_lastTrack = previous;
    remove_id(movie, track->m_tkhd.m_trackId);
    --movie->m_trackCount;
    qmf_ReleaseTrack(track);
}

}  // namespace

qmf_Track* qmf_GetTrack(qmf_Movie* movie, UInt32 index) {
    if (movie == nullptr || index >= movie->m_trackCount) return nullptr;
    qmf_Track* track = movie->mp_firstTrack;
    for (UInt32 i = 0; i < index && track != nullptr; ++i) track = track->mp_next;
    return track;
}

UInt32 qmf_AddTrack(qmf_Movie* movie, qmf_Track* track) {
    if (movie->m_trackCount >= QMF_MAX_TRACKS) return QMF_ERCD_OVER_RANGE;
    if (movie->m_trackCount > 0 ? (movie->mp_lastTrack == nullptr || movie->mp_lastTrack->mp_next != nullptr)
                                : movie->mp_firstTrack != nullptr)
        return QMF_ICD_FAIL;
    UInt32 id = track->m_tkhd.m_trackId;
    if (id == 0 || id_in_use(movie, id)) id = smallest_free_id(movie);
    if (insert_id(movie, id) != 0) return QMF_ERCD_MALLOC;
    track->m_tkhd.m_trackId = id;
    track->mp_next = nullptr;
    if (movie->mp_lastTrack != nullptr) movie->mp_lastTrack->mp_next = track;
    else movie->mp_firstTrack = track;
    movie->mp_lastTrack = track;
    ++movie->m_trackCount;
    movie->m_mvhd.m_nextTrackId = smallest_free_id(movie);
    track->mp_movie = movie;
    return 0;
}

UInt32 qmf_GetTrackId(const qmf_Track* track, UInt32* id) {
    if (track == nullptr) return QMF_ERCD_NOTFOUND;
    *id = track->m_tkhd.m_trackId;
    return 0;
}

UInt32 qmf_FindTrackById(qmf_Movie* movie, UInt32 id, qmf_Track** track) {
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
        if (t->m_tkhd.m_trackId == id) {
            *track = t;
            return 0;
        }
    }
    return QMF_ICD_FAIL;
}

UInt32 qmf_UnlinkTrack(qmf_Movie* movie, qmf_Track* track) {
    qmf_Track* previous = nullptr;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; previous = t, t = t->mp_next) {
        if (t != track) continue;
        if (previous == nullptr) movie->mp_firstTrack = t->mp_next;
        else previous->mp_next = t->mp_next;
        if (movie->mp_lastTrack == t) movie->mp_lastTrack = previous;
        remove_id(movie, t->m_tkhd.m_trackId);
        --movie->m_trackCount;
        t->mp_next = nullptr;
        return 0;
    }
    return QMF_ERCD_NOTFOUND;
}

UInt32 qmf_RemoveTrackAt(qmf_Movie* movie, UInt32 index) {
    if (movie == nullptr) return QMF_ERCD_HANDLE;
    if (index >= movie->m_trackCount) return QMF_ERCD_NOTFOUND;
    qmf_Track* previous = nullptr;
    qmf_Track* track = movie->mp_firstTrack;
    for (UInt32 i = 0; i < index && track != nullptr; ++i) {
        previous = track;
        track = track->mp_next;
    }
    if (track == nullptr) return QMF_ERCD_NOTFOUND;
    drop_track(movie, previous, track);
    return 0;
}

UInt32 qmf_RemoveTrackById(qmf_Movie* movie, UInt32 id) {
    if (movie == nullptr) return QMF_ERCD_HANDLE;
    if (movie->m_mvhd.m_size == 0) return QMF_ERCD_FORMAT;
    if (movie->m_trackCount == 0) return QMF_ERCD_NOTFOUND;
    qmf_Track* previous = nullptr;
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; previous = t, t = t->mp_next) {
        if (t->m_tkhd.m_size == 0) return QMF_ERCD_FORMAT;
        if (t->m_tkhd.m_trackId != id) continue;
        drop_track(movie, previous, t);
        UInt32 largest = 0;
        for (qmf_Track* r = movie->mp_firstTrack; r != nullptr; r = r->mp_next) {
            if (r->m_tkhd.m_size != 0 && r->m_tkhd.m_trackId > largest) largest = r->m_tkhd.m_trackId;
        }
        movie->m_mvhd.m_nextTrackId = largest + 1;
        qmf_UpdateMovieDuration(movie);
        return 0;
    }
    return QMF_ERCD_NOTFOUND;
}

UInt32 qmf_GetSampleDescription(qmf_Stsd* list, UInt32 number, qmf_SampleEntry** entry) {
    if (list == nullptr || list->mp_first == nullptr) return QMF_ERCD_HANDLE;
    qmf_SampleEntry* e = list->mp_first;
    for (UInt32 i = 1; i < number && e != nullptr; ++i) e = e->mp_next;
    if (number == 0 || e == nullptr) return QMF_ERCD_NOTFOUND;
    *entry = e;
    return 0;
}

UInt32 qmf_GetDataRefEntry(UInt32 number, qmf_Dref* list, qmf_DataRefEntry** entry) {
    qmf_DataRefEntry* e = list->mp_first;
    for (UInt32 i = 1; i < number && e != nullptr; ++i) e = e->mp_next;
    if (number == 0 || number > list->m_entryCount || e == nullptr) return QMF_ERCD_NOTFOUND;
    *entry = e;
    return 0;
}

UInt32 qmf_GetDataRefUrl(qmf_Track* track, UInt32 index, const char** location, UInt32* length) {
    qmf_DataRefEntry* entry = nullptr;
    if (index >= track->m_dinf.m_dref.m_entryCount || qmf_GetDataRefEntry(index + 1, &track->m_dinf.m_dref, &entry) != 0)
        return QMF_ICD_BAD_INDEX;
    if (entry->m_size == 0) return QMF_ICD_FAIL;
    if (entry->m_flags == 1) return QMF_ICD_SELF_CONTAINED;
    if (entry->m_type != qmf_Fourcc("url ") || entry->mp_location == nullptr) return QMF_ICD_FAIL;
    *location = entry->mp_location;
    *length = entry->m_size - 12;
    return 0;
}

UInt32 qmf_BindSampleDescDataRefs(qmf_Track* track) {
    UInt32 result = 0;
    for (qmf_SampleEntry* e = track->m_stsd.mp_first; e != nullptr; e = e->mp_next) {
        qmf_DataRefEntry* entry = nullptr;
        if (qmf_GetDataRefEntry(e->m_dataRefIndex, &track->m_dinf.m_dref, &entry) == 0) e->mp_dataRef = entry;
        else result = QMF_ICD_FAIL;
    }
    return result;
}

UInt32 qmf_PurgeUnusedDataRefs(qmf_Track* track) {
    qmf_Dref* list = &track->m_dinf.m_dref;
    UInt32 removed = 0;
    UInt32 n = 1;
    qmf_DataRefEntry* previous = nullptr;
    qmf_DataRefEntry* entry = list->mp_first;
    while (entry != nullptr) {
        bool used = false;
        for (qmf_SampleEntry* e = track->m_stsd.mp_first; e != nullptr; e = e->mp_next) used |= e->m_dataRefIndex == n;
        qmf_DataRefEntry* next = entry->mp_next;
        if (used) {
            previous = entry;
            ++n;
        } else {
            if (previous == nullptr) list->mp_first = next;
            else previous->mp_next = next;
            qmf_Free(entry->mp_location);
            qmf_Free(entry);
            ++removed;
            for (qmf_SampleEntry* e = track->m_stsd.mp_first; e != nullptr; e = e->mp_next) {
                if (e->m_dataRefIndex > n) --e->m_dataRefIndex;
            }
        }
        entry = next;
    }
    if (removed > list->m_entryCount) return QMF_ERCD_INTERNAL;
    list->m_entryCount -= removed;
    return 0;
}

// ---- presence checks ---------------------------------------------------------------------------------

UInt32 qmf_HasMovieBox(qmf_Movie* movie, UInt32 type, UInt32 trackIndex) {
    if (movie == nullptr) return QMF_ICD_FAIL;
    switch (type) {
        case qmf_Fourcc("mvex"):
        case qmf_Fourcc("trex"): return movie->mp_mvex != nullptr ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("mvhd"): return movie->m_mvhd.m_size != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("trak"): return qmf_GetTrack(movie, trackIndex) != nullptr ? 0 : QMF_ICD_FAIL;
        default: {
            qmf_Track* track = qmf_GetTrack(movie, trackIndex);
            return track != nullptr ? qmf_HasTrackBox(track, type, 0) : QMF_ICD_FAIL;
        }
    }
}

UInt32 qmf_HasTrackBox(qmf_Track* track, UInt32 type, UInt32 index) {
    switch (type) {
        case qmf_Fourcc("edts"): return track->m_edts.m_size != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("elst"): return track->m_edts.m_elst.m_size != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("mdia"): return track->m_mdiaSize != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("sync"):
            return track->mp_tref != nullptr && track->mp_tref->mp_sync != nullptr && track->mp_tref->mp_sync->m_size != 0
                       ? 0
                       : QMF_ICD_FAIL;
        case qmf_Fourcc("tkhd"): return track->m_tkhd.m_size != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("tref"): return track->mp_tref != nullptr ? 0 : QMF_ICD_FAIL;
        default: return qmf_HasMediaBox(track, type, index);
    }
}

UInt32 qmf_HasMediaBox(qmf_Track* track, UInt32 type, UInt32 index) {
    switch (type) {
        case qmf_Fourcc("mdhd"): return track->m_mdhd.m_size != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("minf"): return track->m_minfSize != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("hdlr"): return track->m_hdlr.m_size != 0 ? 0 : QMF_ICD_FAIL;
        default: return qmf_HasMediaInfoBox(track, type, index);
    }
}

UInt32 qmf_HasMediaInfoBox(qmf_Track* track, UInt32 type, UInt32 index) {
    switch (type) {
        case qmf_Fourcc("dinf"): return track->m_dinf.m_size != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("dref"): return track->m_dinf.m_dref.m_size != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("nmhd"): return track->m_nmhd.m_size != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("smhd"): return track->m_smhd.m_size != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("stbl"): return track->m_tables.m_stblSize != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("vmhd"): return track->m_vmhd.m_size != 0 ? 0 : QMF_ICD_FAIL;
        default: return qmf_HasSampleTableBox(track, type, index);
    }
}

UInt32 qmf_HasSampleTableBox(qmf_Track* track, UInt32 type, UInt32 index) {
    qmf_TrackSampleTables& t = track->m_tables;
    qmf_SampleEntry* entry = nullptr;
    switch (type) {
        case qmf_Fourcc("avcC"):
            return index < track->m_stsd.m_entryCount && qmf_GetSampleDescription(&track->m_stsd, index + 1, &entry) == 0 &&
                           entry->mp_avcC != nullptr
                       ? 0
                       : QMF_ICD_FAIL;
        case qmf_Fourcc("mp4v"):
            return index < track->m_stsd.m_entryCount && qmf_GetSampleDescription(&track->m_stsd, index + 1, &entry) == 0 &&
                           entry->m_type == qmf_Fourcc("mp4v")
                       ? 0
                       : QMF_ICD_FAIL;
        case qmf_Fourcc("ctts"): return t.m_ctts.m_size != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("stco"): return t.m_stco.m_size != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("stsc"): return t.m_stsc.m_size != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("stsd"): return track->m_stsd.m_size != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("stss"): return t.m_stss.m_size != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("stts"): return t.m_stts.m_size != 0 ? 0 : QMF_ICD_FAIL;
        case qmf_Fourcc("stsz"): return t.m_stsz.m_type == qmf_Fourcc("stsz") ? 0 : QMF_ICD_FAIL;
        default: return QMF_ICD_FAIL;
    }
}

// ---- file-level read entries ----------------------------------------------------------------------------

UInt32 qmf_ReadHeaderItems(qmf_Movie* movie, UInt32 wanted, qmf_ReadContext* context) {
    context->m_fragmentSeen = 0;
    UInt32 result = qmf_ScanFileHeader(movie, wanted, context);
    if ((context->m_status & QMF_RDST_FATAL) != 0) return QMF_ICD_FAIL;
    if (result != QMF_ICD_FAIL) qmf_NormaliseSizesAfterRead(movie);
    return result;
}

UInt32 qmf_ReadMovieFile(qmf_Movie* movie, UInt64 length, qmf_ReadContext* context, UInt32 style) {
    context->m_fragmentSeen = 0;
    UInt32 result = qmf_ReadMovieEntry(movie, length, context, style);
    if (result != QMF_ICD_FAIL) qmf_NormaliseSizesAfterRead(movie);
    return result;
}

void qmf_NormaliseSizesAfterRead(qmf_Movie* movie) {
    if (movie->m_ftyp.m_size >= 1 && movie->m_ftyp.m_size <= 15) movie->m_ftyp.m_size = 16;
    if (movie->m_prof.m_size != 0) qmf_ComputeProfSize(&movie->m_prof);
    if (movie->m_moovSize != 0) qmf_ComputeMovieSizes(movie);
}
