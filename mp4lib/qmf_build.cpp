// Movie and track building: brands, tracks and their media type, data references, track
// references, groups, matrices, the reserve area, chunk offsets and the write-time dates.
#include <cstring>

#include <initializer_list>

#include "mp4lib/qmf.h"

namespace {

// Row-major 3x3 transform as the track header stores it: the first two columns are 16.16 fixed
// point, so 0x00010000 is 1.0, and the last is 2.30, so 0x40000000 is 1.0.
const UInt32 s_unityMatrix[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};

// Copies at most one byte less than the name field and zero-fills what the name leaves, so nothing
// of a longer earlier name survives. The last byte is not written here, so it has to be zero
// already. The box size is recomputed last because it follows from the name and the prefix flag.
void set_handler(qmf_Track* track, UInt32 type, const char* name) {
    track->m_hdlr.m_handlerType = type;
    std::strncpy(track->m_hdlr.m_name, name, sizeof track->m_hdlr.m_name - 1);
    track->m_hdlr.m_lengthPrefixed = 0;
    qmf_ComputeHdlrSize(&track->m_hdlr);
}

}  // namespace

// Appends a "url " entry at the tail of the list. Without a location the entry is 12 bytes, with
// flag 1 saying the media is in this same file. With one, the flag is cleared and the text and its
// terminator are added: "a.mp4" gives 13 + 5 = 18 bytes. On failure the list and *entry are
// untouched.
UInt32 qmf_AppendDataRef(qmf_Dref* dref, const char* location, qmf_DataRefEntry** entry) {
    auto* created = qmf_New<qmf_DataRefEntry>();
    if (created == nullptr) return QMF_ERCD_MALLOC;
    created->m_type = qmf_Fourcc("url ");
    created->m_size = 12;
    created->m_flags = 1;
    if (location != nullptr) {
        size_t length = std::strlen(location);
        created->mp_location = static_cast<char*>(qmf_Malloc(length + 1));
        if (created->mp_location == nullptr) {
            qmf_Free(created);
            return QMF_ERCD_MALLOC;
        }
        std::memcpy(created->mp_location, location, length + 1);
        created->m_flags = 0;
        created->m_size = static_cast<UInt32>(13 + length);
    }
    // Walking the links rather than the entries lets an empty list and a filled one take the same
    // path. Appending at the tail keeps the numbers of earlier entries valid and makes the new
    // entry's 1-based number equal to m_entryCount.
    qmf_DataRefEntry** link = &dref->mp_first;
    while (*link != nullptr) link = &(*link)->mp_next;
    *link = created;
    ++dref->m_entryCount;
    *entry = created;
    return 0;
}

// Needs a file type box to exist already, which a non-zero size shows. A brand that is already
// listed counts as success and changes neither the list nor the box size.
UInt32 mp4_ApRc_AddCompatibleBrand(qmf_Handle* handle, UInt32 brand) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    qmf_Ftyp& ftyp = handle->mp_movie->m_ftyp;
    if (ftyp.m_size == 0) return QMF_ERCD_FORMAT;
    for (UInt32 i = 0; i < ftyp.m_brandCount; ++i) {
        if (ftyp.mp_brands[i] == brand) return 0;
    }
    if (ftyp.m_brandCount == 0xFFFF) return QMF_ERCD_OVER_RANGE;
    if (ftyp.m_brandCount == ftyp.m_brandCapacity) {
        UInt32 capacity = ftyp.m_brandCapacity + 5u;
        // The capacity is kept in 16 bits, so it is capped before the cast: 65533 + 5 = 65538
        // would otherwise be stored as 2.
        if (capacity > 0xFFFF) capacity = 0xFFFF;
        auto* grown = static_cast<UInt32*>(qmf_Malloc(sizeof(UInt32) * capacity));
        if (grown == nullptr) return QMF_ERCD_MALLOC;
        if (ftyp.m_brandCount > 0) std::memcpy(grown, ftyp.mp_brands, sizeof(UInt32) * ftyp.m_brandCount);
        // The old array is released only after the new one is allocated and filled, so running out
        // of memory leaves the brand list as it was.
        qmf_Free(ftyp.mp_brands);
        ftyp.mp_brands = grown;
        ftyp.m_brandCapacity = static_cast<UInt16>(capacity);
    }
    ftyp.mp_brands[ftyp.m_brandCount++] = brand;
    ftyp.m_size += 4;
    return 0;
}

// Builds a track with empty boxes, prepares its sample tables and links it into the movie. Box
// sizes start at their fixed parts and grow as content is added. The media type stays open until
// one of the Set...Track functions below picks it. *out is written only on success.
UInt32 qmf_NewRecordingTrack(qmf_Movie* movie, UInt32 mediaTimeScale, UInt16 language, Int32 formatType,
                             UInt32 editList, qmf_Track** out) {
    if (mediaTimeScale == 0 || editList > 1) return QMF_ERCD_INVALID_PARAM;
    if (formatType != QMF_FORMAT_TYPE) return QMF_ERCD_FORMATTYPE;
    if (movie->m_trackCount >= QMF_MAX_TRACKS) return QMF_ERCD_OVER_RANGE;
    auto* track = qmf_New<qmf_Track>();
    if (track == nullptr) return QMF_ERCD_MALLOC;
    track->m_type = qmf_Fourcc("trak");
    track->m_size = 8;
    qmf_Tkhd& tkhd = track->m_tkhd;
    tkhd.m_size = 92;
    tkhd.m_type = qmf_Fourcc("tkhd");
    // Enabled, in movie and in preview, one bit each; mp4_ApRc_EnableTrack and
    // mp4_ApRc_SetAlternateGroup later change just the enabled bit.
    tkhd.m_flags = 7;
    std::memcpy(tkhd.m_matrix, s_unityMatrix, sizeof s_unityMatrix);
    // Bit 2 lets qmf_SetWriteTimes stamp the creation time and bit 1 the modification time; 3
    // allows both. The track header and the media header have separate flags.
    track->m_timeUpdateFlags = 3;
    track->m_mdhdTimeUpdateFlags = 3;
    track->m_editListUpkeep = editList;
    if (editList == 1) {
        // 24 is the 8-byte edts header plus an elst of 16 bytes, which is its header and entry
        // count with no entries yet.
        track->m_edts.m_size = 24;
        track->m_edts.m_type = qmf_Fourcc("edts");
        track->m_edts.m_elst.m_size = 16;
        track->m_edts.m_elst.m_type = qmf_Fourcc("elst");
    }
    track->m_mdiaSize = 8;
    track->m_mdiaType = qmf_Fourcc("mdia");
    track->m_mdhd.m_size = 32;
    track->m_mdhd.m_type = qmf_Fourcc("mdhd");
    track->m_mdhd.m_timeScale = mediaTimeScale;
    track->m_mdhd.m_language = language;
    track->m_hdlr.m_size = 33;
    track->m_hdlr.m_type = qmf_Fourcc("hdlr");
    track->m_minfSize = 8;
    track->m_minfType = qmf_Fourcc("minf");
    track->m_dinf.m_size = 8;
    track->m_dinf.m_type = qmf_Fourcc("dinf");
    track->m_dinf.m_dref.m_size = 16;
    track->m_dinf.m_dref.m_type = qmf_Fourcc("dref");
    track->m_tables.m_stblSize = 8;
    track->m_stblType = qmf_Fourcc("stbl");
    track->m_stsd.m_size = 16;
    track->m_stsd.m_type = qmf_Fourcc("stsd");
    track->m_movieTimeScale = movie->m_mvhd.m_timeScale;
    track->mp_movie = movie;
    qmf_ReadContext* context = movie->mp_handle != nullptr ? movie->mp_handle->mp_readContext : nullptr;
    // The tables are set up before the track joins the movie, so a failure there never leaves a
    // half-built track in the list. Either failure releases the track, and the internal
    // QMF_ICD_FAIL is turned into a code callers may see.
    UInt32 r = qmf_InitTablesForWriting(track, context);
    if (r == 0) r = qmf_AddTrack(movie, track);
    if (r != 0) {
        qmf_ReleaseTrack(track);
        return r == QMF_ICD_FAIL ? QMF_ERCD_INTERNAL : r;
    }
    *out = track;
    return 0;
}

UInt32 mp4_ApRc_SetVideoTrack(qmf_Track* track, UInt32 width, UInt32 height, Int32 formatType) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    // The handler type doubles as the "media type chosen" mark: once it is non-zero, this function
    // and its audio and graphics counterparts refuse the track.
    if (track->m_hdlr.m_handlerType != 0) return QMF_ERCD_HANDLE;
    track->m_tkhd.m_width = width;
    track->m_tkhd.m_height = height;
    track->m_vmhd = qmf_Vmhd{20, qmf_Fourcc("vmhd"), 0, 1, 0, {0, 0, 0}};
    // A zeroed box has size 0, so the track is left with a video header and no sound header.
    track->m_smhd = qmf_Smhd{};
    if (formatType != QMF_FORMAT_TYPE) return QMF_ERCD_FORMATTYPE;
    set_handler(track, qmf_Fourcc("vide"), "Video Media Handler");
    return 0;
}

UInt32 mp4_ApRc_SetAudioTrack(qmf_Track* track, Int32 formatType) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (track->m_hdlr.m_handlerType != 0) return QMF_ERCD_HANDLE;
    set_handler(track, qmf_Fourcc("soun"), "Sound Media Handler");
    if (formatType != QMF_FORMAT_TYPE) return QMF_ERCD_FORMATTYPE;
    track->m_smhd = qmf_Smhd{16, qmf_Fourcc("smhd"), 0, 0, 0, 0};
    track->m_vmhd = qmf_Vmhd{};
    // 1.0 in 8.8 fixed point, full volume. Sound has no picture area, hence the zero width and
    // height.
    track->m_tkhd.m_volume = 0x0100;
    track->m_tkhd.m_width = 0;
    track->m_tkhd.m_height = 0;
    return 0;
}

UInt32 mp4_ApRc_SetGraphicsTrack(qmf_Track* track, UInt32 width, UInt32 height) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (track->m_hdlr.m_handlerType != 0) return QMF_ERCD_HANDLE;
    set_handler(track, qmf_Fourcc("GRAP"), "Graphics Media Handler");
    // The null media header is only the 12-byte box header with version and flags; the video and
    // sound headers are emptied so that it stands alone.
    track->m_nmhd = qmf_Nmhd{12, qmf_Fourcc("nmhd"), 0, 0};
    track->m_vmhd = qmf_Vmhd{};
    track->m_smhd = qmf_Smhd{};
    track->m_tkhd.m_width = width;
    track->m_tkhd.m_height = height;
    return 0;
}

UInt32 mp4_ApRc_SetTrackFlags(qmf_Track* track, UInt8 flags) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    // Replaces the low byte of the 24-bit flags and keeps the upper two: 0x000107 with flags 0x03
    // becomes 0x000103.
    track->m_tkhd.m_flags = (track->m_tkhd.m_flags & 0xFFFF00) | flags;
    return 0;
}

UInt32 mp4_ApRc_SetTrackLayer(qmf_Track* track, Int16 layer) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    track->m_tkhd.m_layer = layer;
    return 0;
}

UInt32 mp4_ApRc_SetAlternateGroup(qmf_Track* track, Int16 group) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    track->m_tkhd.m_alternateGroup = group;
    // Joining a group also disables the track; mp4_ApRc_EnableTrack then chooses the group's
    // active member.
    track->m_tkhd.m_flags &= ~1u;
    return 0;
}

// Enables the track and disables the others of its alternate group, so the group has one enabled
// member. A track without a group first gets the lowest positive number no track uses: with 1 and
// 3 taken it gets 2.
UInt32 mp4_ApRc_EnableTrack(qmf_Track* track, Int16* group) {
    if (track == nullptr || track->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    qmf_Movie* movie = track->mp_movie;
    Int16 mine = track->m_tkhd.m_alternateGroup;
    if (mine != 0) {
        for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
            if (t != track && t->m_tkhd.m_alternateGroup == mine) t->m_tkhd.m_flags &= ~1u;
        }
    } else {
        // The counter is wider than the group field so that it can step past INT16_MAX and end the
        // loop.
        for (Int32 candidate = 1; candidate <= INT16_MAX; ++candidate) {
            bool used = false;
            for (qmf_Track* t = movie->mp_firstTrack; t != nullptr && !used; t = t->mp_next)
                used = t->m_tkhd.m_alternateGroup == candidate;
            if (!used) {
                mine = static_cast<Int16>(candidate);
                break;
            }
        }
        track->m_tkhd.m_alternateGroup = mine;
    }
    track->m_tkhd.m_flags |= 1u;
    if (group != nullptr) *group = mine;
    return 0;
}

// Returns through index the 1-based position of the referenced track's id in the sync list. An id
// already listed is reused, then an emptied slot (id 0), and only then does the list grow.
UInt32 mp4_ApRc_AddTrackRefSync(qmf_Track* track, qmf_Track* referenced, UInt32* index) {
    if (track == nullptr || referenced == nullptr || track == referenced) return QMF_ERCD_HANDLE;
    if (referenced->m_tkhd.m_size == 0) return QMF_ERCD_FORMAT;
    UInt32 id = referenced->m_tkhd.m_trackId;
    bool madeTref = track->mp_tref == nullptr;
    if (madeTref) {
        track->mp_tref = qmf_New<qmf_Tref>();
        if (track->mp_tref == nullptr) return QMF_ERCD_MALLOC;
        track->mp_tref->m_type = qmf_Fourcc("tref");
    }
    qmf_Tref* tref = track->mp_tref;
    if (tref->mp_sync == nullptr) {
        tref->mp_sync = qmf_New<qmf_TrefSync>();
        if (tref->mp_sync == nullptr) {
            // Only a tref made by this call is undone; one that was there before may hold other
            // references.
            if (madeTref) {
                qmf_Free(tref);
                track->mp_tref = nullptr;
            }
            return QMF_ERCD_MALLOC;
        }
        tref->mp_sync->m_type = qmf_Fourcc("sync");
    }
    qmf_TrefSync* sync = tref->mp_sync;
    UInt32 freeSlot = 0;
    for (UInt32 i = 0; i < sync->m_count; ++i) {
        if (sync->mp_ids[i] == id) {
            if (index != nullptr) *index = i + 1;
            return 0;
        }
        // Remembers the first empty slot but scans on, since the id may come later: in {4, 0, 7},
        // id 7 gives index 3, while id 9 fills slot 2.
        if (sync->mp_ids[i] == 0 && freeSlot == 0) freeSlot = i + 1;
    }
    if (freeSlot != 0) {
        sync->mp_ids[freeSlot - 1] = id;
        if (index != nullptr) *index = freeSlot;
        return 0;
    }
    if (sync->m_count == 0xFFFF) return QMF_ERCD_OVER_RANGE;
    if (sync->m_count == sync->m_capacity) {
        UInt32 capacity = sync->m_capacity + 5u;
        if (capacity > 0xFFFF) capacity = 0xFFFF;
        auto* grown = static_cast<UInt32*>(qmf_Malloc(sizeof(UInt32) * capacity));
        if (grown == nullptr) return QMF_ERCD_MALLOC;
        if (sync->m_count > 0) std::memcpy(grown, sync->mp_ids, sizeof(UInt32) * sync->m_count);
        qmf_Free(sync->mp_ids);
        sync->mp_ids = grown;
        sync->m_capacity = static_cast<UInt16>(capacity);
    }
    sync->mp_ids[sync->m_count++] = id;
    if (index != nullptr) *index = sync->m_count;
    return 0;
}

UInt32 mp4_ApRc_AddDataRef(qmf_Track* track, const char* location, qmf_DataRefEntry** entry) {
    if (track == nullptr) return QMF_ERCD_NOTRACK;
    qmf_DataRefEntry* created = nullptr;
    UInt32 r = qmf_AppendDataRef(&track->m_dinf.m_dref, location, &created);
    if (r != 0) return r;
    qmf_DataRefEntry* found = nullptr;
    // Looks the entry up again by its number, the last one, to confirm that the number leads to
    // the entry just appended.
    if (qmf_GetDataRefEntry(track->m_dinf.m_dref.m_entryCount, &track->m_dinf.m_dref, &found) != 0 || found != created)
        return QMF_ERCD_INTERNAL;
    if (entry != nullptr) *entry = created;
    return 0;
}

// Row and column count from 1, so row 3, column 1 is element 6. When both a track and a handle are
// given, the track's matrix is the one changed.
UInt32 mp4_ApRc_SetMatrix(qmf_Handle* handle, qmf_Track* track, UInt32 row, UInt32 column, UInt32 value) {
    if (handle == nullptr && track == nullptr) return QMF_ERCD_HANDLE;
    if (row < 1 || row > 3 || column < 1 || column > 3) return QMF_ERCD_INVALID_PARAM;
    UInt32 at = (row - 1) * 3 + (column - 1);
    if (track != nullptr) {
        track->m_tkhd.m_matrix[at] = value;
        return 0;
    }
    if (handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    handle->mp_movie->m_mvhd.m_matrix[at] = value;
    return 0;
}

UInt32 mp4_ApRc_SetReserveSize(qmf_Handle* handle, UInt32 size) {
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    if (handle->mp_movie == nullptr || handle->mp_movie->m_moovSize == 0) return QMF_ERCD_FORMAT;
    handle->mp_movie->m_reserveSize = size;
    // Set for size 0 too, so an explicit zero can be told from a size that was never given.
    handle->mp_movie->m_reserveSet = 1;
    return 0;
}

// Moves the file offsets of one chunk (1-based) or, with chunk 0, of all rows held. Everything is
// checked before the first write, so a refused shift changes nothing, and apply false runs the
// check alone.
UInt32 qmf_ShiftChunkOffsets(qmf_Track* track, Int64 amount, UInt32 chunk, bool apply) {
    qmf_TableRecord& stco = track->m_tables.m_stco;
    if (stco.m_rowCount == 0 || chunk > stco.m_rowCount) return QMF_ERCD_CHUNKNO;
    UInt32 first = chunk == 0 ? 0 : chunk - 1;
    UInt32 last = chunk == 0 ? stco.m_rowCount - 1 : chunk - 1;
    UInt64 lowest = UINT64_MAX, highest = 0;
    UInt32 highestRow = first;
    for (UInt32 row = first; row <= last; ++row) {
        UInt64 offset = qmf_GetStcoCell(track, row);
        if (offset < lowest) lowest = offset;
        if (offset >= highest) {
            highest = offset;
            highestRow = row;
        }
    }
    UInt32 firstSample = 0, count = 0;
    UInt64 bytes = 0;
    // Table rows count from the first chunk still held, while qmf_GetChunkSamples is given the
    // chunk's number in the whole track, so m_firstChunk is added. Sample numbers are brought back
    // to held rows by subtracting base.
    if (qmf_GetChunkSamples(track, track->mp_state != nullptr ? track->mp_state->m_firstChunk + highestRow : highestRow,
                            &firstSample, &count) == 0) {
        const UInt32 base = track->mp_state != nullptr ? track->mp_state->m_firstSample : 0;
        for (UInt32 s = 0; s < count && firstSample + s >= base; ++s) {
            UInt32 size = qmf_GetStszCell(track, firstSample + s - base);
            if (size != 0xFFFFFFFF) bytes += size;
        }
    }
    // The end of the highest chunk counts, not just its start. With chunks at 100 and 500, the
    // latter holding 50 bytes, the shift is tried on 100 and 550; if both can move, so can every
    // offset between them.
    UInt64 end = highest + bytes;
    if (end < highest || qmf_AddSigned64ToU64(&lowest, amount) != 0 || qmf_AddSigned64ToU64(&end, amount) != 0)
        return QMF_ERCD_INVALID_PARAM;
    if (!apply) return 0;
    for (UInt32 row = first; row <= last; ++row) {
        UInt64 offset = qmf_GetStcoCell(track, row);
        qmf_AddSigned64ToU64(&offset, amount);
        qmf_SetStcoCell(&stco, row, offset);
    }
    return 0;
}

// Stamps the dates into the movie header and each track's two headers, as far as their flags
// allow. A null date leaves its fields alone; one that cannot be converted is stored as 0.
UInt32 qmf_SetWriteTimes(qmf_Movie* movie, const qmf_DateTime* creation, const qmf_DateTime* modification,
                         bool closeChunks) {
    // Open chunks are closed before the movie duration is updated and the dates are set.
    if (closeChunks) {
        for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
            if (t->mp_state != nullptr) qmf_CloseCurrentChunk(t);
        }
    }
    if (movie->m_mvhd.m_size != 0) qmf_UpdateMovieDuration(movie);
    // Forces the movie's modification time to be stamped whenever a date is given; its creation
    // time still depends on bit 2.
    movie->m_timeUpdateFlags |= 1;
    struct Stamp {
        const qmf_DateTime* mp_date;
        UInt32 m_bit;
    };
    for (Stamp stamp : {Stamp{creation, 2}, Stamp{modification, 1}}) {
        if (stamp.mp_date == nullptr) continue;
        UInt32 seconds = 0;
        if (qmf_DateTimeToSeconds(stamp.mp_date, &seconds) != 0) seconds = 0;
        bool isCreation = stamp.m_bit == 2;
        if ((movie->m_timeUpdateFlags & stamp.m_bit) != 0) {
            (isCreation ? movie->m_mvhd.m_creationTime : movie->m_mvhd.m_modificationTime) = seconds;
        }
        for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
            if ((t->m_timeUpdateFlags & stamp.m_bit) != 0)
                (isCreation ? t->m_tkhd.m_creationTime : t->m_tkhd.m_modificationTime) = seconds;
            if ((t->m_mdhdTimeUpdateFlags & stamp.m_bit) != 0)
                (isCreation ? t->m_mdhd.m_creationTime : t->m_mdhd.m_modificationTime) = seconds;
        }
    }
    return 0;
}
