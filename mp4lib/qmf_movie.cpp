// The movie resource: its creation, the release of a movie and of every part below it, and
// the release-by-code operation.
#include <initializer_list>

#include "mp4lib/qmf.h"

// Creates an empty movie record and gives a movie, or one part of it picked by a four-character
// code, back to the allocator. qmf_ReleaseMovie works from the top down: it frees the blocks it
// owns directly, removes the tracks, then hands nested records to the helpers. Helpers for
// separately allocated records accept null and free the record itself. Those for records embedded
// in a parent (data references, sample entries, sample tables) free the contents and reset heads
// and counts. qmf_ReleaseBoxObject reaches the same helpers through a switch and clears the
// caller's pointer.
qmf_Movie* qmf_NewMovie(qmf_Handle* handle) {
    auto* movie = qmf_New<qmf_Movie>();
    if (movie == nullptr) return nullptr;
    movie->mp_handle = handle;
    movie->mp_self = movie;
    return movie;
}

// Makes the saved file the active one again. With no file attached it reports QMF_ERCD_FILE and
// leaves mp_file as it was, so callers must check the result before reading.
UInt32 qmf_RestoreFile(qmf_ReadContext* context) {
    if (context->m_fileAttached == 0) return QMF_ERCD_FILE;
    context->mp_file = context->mp_savedFile;
    return 0;
}

void qmf_ReleaseAvcC(qmf_AvcC* avcC) {
    if (avcC == nullptr) return;
    for (qmf_PagedArray* sets : {avcC->mp_sps, avcC->mp_pps}) {
        if (sets == nullptr) continue;
        for (UInt32 i = 0; i < sets->m_count; ++i) {
            qmf_ParamSet set{};
            // Each parameter set owns its own bytes, so they are freed through the element before
            // the array holding those pointers is destroyed.
            if (qmf_PagedArray_Get(sets, i, &set) == 0) qmf_Free(set.mp_bytes);
        }
        qmf_PagedArray_Destroy(sets);
    }
    qmf_Free(avcC->mp_extension);
    qmf_Free(avcC);
}

// Frees one entry and everything hanging from it, but does not unlink it. The caller has to have
// read mp_next beforehand, as the list walk below does.
void qmf_ReleaseSampleEntry(qmf_SampleEntry* entry) {
    if (entry == nullptr) return;
    qmf_Free(entry->mp_raw);
    if (entry->mp_esds != nullptr) {
        qmf_Free(entry->mp_esds->mp_bytes);
        qmf_Free(entry->mp_esds);
    }
    qmf_ReleaseAvcC(entry->mp_avcC);
    for (qmf_RawBox* extra : entry->mp_extra) {
        if (extra == nullptr) continue;
        qmf_Free(extra->mp_payload);
        qmf_Free(extra);
    }
    qmf_Free(entry);
}

void qmf_ReleaseSampleEntries(qmf_Stsd* stsd) {
    qmf_SampleEntry* entry = stsd->mp_first;
    while (entry != nullptr) {
        qmf_SampleEntry* next = entry->mp_next;
        qmf_ReleaseSampleEntry(entry);
        entry = next;
    }
    // The stsd record is embedded in its owner and stays alive, so an empty head and count keep it
    // from pointing at freed entries.
    stsd->mp_first = nullptr;
    stsd->m_entryCount = 0;
}

void qmf_ReleaseDataRefs(qmf_Dref* dref) {
    qmf_DataRefEntry* entry = dref->mp_first;
    while (entry != nullptr) {
        qmf_DataRefEntry* next = entry->mp_next;
        qmf_Free(entry->mp_location);
        qmf_Free(entry);
        entry = next;
    }
    dref->mp_first = nullptr;
    dref->m_entryCount = 0;
}

void qmf_ReleaseUsmt(qmf_Usmt* usmt) {
    if (usmt == nullptr) return;
    if (usmt->mp_mtdf != nullptr) {
        qmf_Free(usmt->mp_mtdf->mp_items);
        qmf_Free(usmt->mp_mtdf);
    }
    if (usmt->mp_mtdt != nullptr) {
        // Both pointers of an item are freed because an item carries either plain data or a table
        // of entries, and the unused one is null.
        for (UInt32 i = 0; i < usmt->mp_mtdt->m_count; ++i) {
            qmf_Free(usmt->mp_mtdt->mp_items[i].mp_data);
            qmf_Free(usmt->mp_mtdt->mp_items[i].mp_entries);
        }
        qmf_Free(usmt->mp_mtdt->mp_items);
        qmf_Free(usmt->mp_mtdt);
    }
    if (usmt->mp_mtsm != nullptr) {
        qmf_ReleaseDataRefs(&usmt->mp_mtsm->m_dinf.m_dref);
        qmf_ReleaseSampleEntries(&usmt->mp_mtsm->m_stsd);
        qmf_Free(usmt->mp_mtsm->m_mdst.mp_entries);
        qmf_Free(usmt->mp_mtsm);
    }
    qmf_Free(usmt);
}

void qmf_ReleaseTables(qmf_TrackSampleTables* tables) {
    // The size table is a derived record, so it is cast to the common base to sit in one list with
    // the other five.
    for (qmf_TableRecord* table : {&tables->m_stts, &tables->m_ctts, &tables->m_stsc,
                                   static_cast<qmf_TableRecord*>(&tables->m_stsz), &tables->m_stco, &tables->m_stss}) {
        qmf_RowTable_Release(table->mp_rows);
        table->mp_rows = nullptr;
        table->m_rowCount = 0;
    }
    // A table with one constant sample size has a sample count but no rows, so clearing the rows
    // alone would leave it claiming samples.
    tables->m_stsz.m_constantSize = 0;
    tables->m_stsz.m_sampleCount = 0;
}

// Releases the track record with its tables and descriptions. It does not take the track out of a
// movie's list, so a linked track must be unlinked first or the whole list must be going away.
void qmf_ReleaseTrack(qmf_Track* track) {
    if (track == nullptr) return;
    // media: data references, then the sample table with its descriptions and tables
    qmf_ReleaseDataRefs(&track->m_dinf.m_dref);
    qmf_ReleaseTableState(track);
    qmf_ReleaseTableCache(track);
    qmf_ReleaseTables(&track->m_tables);
    // The derived tables are a second, separately allocated set, so the record itself is freed
    // after its rows.
    if (track->mp_derivedTables != nullptr) {
        qmf_ReleaseTables(track->mp_derivedTables);
        qmf_Free(track->mp_derivedTables);
    }
    qmf_ReleaseSampleEntries(&track->m_stsd);
    qmf_RowTable_Release(track->m_edts.m_elst.mp_rows);
    if (track->mp_tref != nullptr) {
        if (track->mp_tref->mp_sync != nullptr) {
            qmf_Free(track->mp_tref->mp_sync->mp_ids);
            qmf_Free(track->mp_tref->mp_sync);
        }
        qmf_Free(track->mp_tref);
    }
    qmf_ReleaseUsmt(track->mp_usmt);
    qmf_Free(track);
}

void qmf_ReleaseMovie(qmf_Movie* movie) {
    if (movie == nullptr) return;
    qmf_Free(movie->m_ftyp.mp_brands);
    qmf_Free(movie->m_prof.mp_audio);
    qmf_Free(movie->m_prof.mp_video);
    qmf_Free(movie->mp_lici1);
    qmf_Free(movie->mp_lici2);
    while (movie->m_trackCount > 0 && movie->mp_firstTrack != nullptr) qmf_RemoveTrackAt(movie, 0);
    qmf_Track* stray = movie->mp_firstTrack;  // tracks beyond an inconsistent count
    while (stray != nullptr) {
        qmf_Track* next = stray->mp_next;
        qmf_ReleaseTrack(stray);
        stray = next;
    }
    qmf_Free(movie->mp_trackIds);
    qmf_FreeMovieFragments(movie);
    qmf_ReleaseFragmentIndex(movie);
    qmf_FreeMovieExtends(movie->mp_mvex);
    movie->mp_mvex = nullptr;
    qmf_ReleaseUsmt(movie->mp_usmt);
    qmf_ForeignUuid* foreign = movie->mp_foreignFirst;
    while (foreign != nullptr) {
        qmf_ForeignUuid* next = foreign->mp_next;
        qmf_Free(foreign);
        foreign = next;
    }
    qmf_Free(movie);
}

// A null object or an unknown code returns QMF_ICD_FAIL and changes nothing. For a known code the
// pointer behind object is null afterwards, whether or not there was a record to release.
UInt32 qmf_ReleaseBoxObject(void** object, UInt32 code) {
    if (object == nullptr) return QMF_ICD_FAIL;
    switch (code) {
        case qmf_Fourcc("qmfm"): qmf_ReleaseMovie(static_cast<qmf_Movie*>(*object)); break;
        case qmf_Fourcc("trak"): qmf_ReleaseTrack(static_cast<qmf_Track*>(*object)); break;
        case qmf_Fourcc("mp4v"): qmf_ReleaseSampleEntry(static_cast<qmf_SampleEntry*>(*object)); break;
        case qmf_Fourcc("avcC"): qmf_ReleaseAvcC(static_cast<qmf_AvcC*>(*object)); break;
        case qmf_Fourcc("esds"): {
            auto* esds = static_cast<qmf_Esds*>(*object);
            if (esds != nullptr) qmf_Free(esds->mp_bytes);
            qmf_Free(esds);
            break;
        }
        case qmf_Fourcc("dren"): {
            auto* dref = static_cast<qmf_Dref*>(*object);
            // For this code and for stbl the contents are released but not the record, which is
            // embedded in its parent.
            if (dref != nullptr) qmf_ReleaseDataRefs(dref);
            break;
        }
        case qmf_Fourcc("stbl"): {
            auto* tables = static_cast<qmf_TrackSampleTables*>(*object);
            if (tables != nullptr) qmf_ReleaseTables(tables);
            break;
        }
        case qmf_Fourcc("vtbl"): qmf_FreeTableCache(static_cast<qmf_TableCache*>(*object)); break;
        case qmf_Fourcc("moof"): {
            // The fragment and those linked after it.
            auto* fragment = static_cast<qmf_MovieFragment*>(*object);
            while (fragment != nullptr) {
                qmf_MovieFragment* next = fragment->mp_next;
                qmf_FreeMovieFragment(fragment);
                fragment = next;
            }
            break;
        }
        case qmf_Fourcc("traf"): qmf_FreeTrackFragment(static_cast<qmf_TrackFragment*>(*object)); break;
        case qmf_Fourcc("trun"): qmf_FreeTrackRuns(static_cast<qmf_TrackRun*>(*object)); break;
        case qmf_Fourcc("mvex"): qmf_FreeMovieExtends(static_cast<qmf_MovieExtends*>(*object)); break;
        // Records with a list of their own give it back with them.
        case qmf_Fourcc("ftyp"):
            if (*object != nullptr) qmf_Free(static_cast<qmf_Ftyp*>(*object)->mp_brands);
            qmf_Free(*object);
            break;
        case qmf_Fourcc("sync"):
            if (*object != nullptr) qmf_Free(static_cast<qmf_TrefSync*>(*object)->mp_ids);
            qmf_Free(*object);
            break;
        case qmf_Fourcc("tref"): {
            auto* tref = static_cast<qmf_Tref*>(*object);
            if (tref != nullptr && tref->mp_sync != nullptr) {
                qmf_Free(tref->mp_sync->mp_ids);
                qmf_Free(tref->mp_sync);
            }
            qmf_Free(tref);
            break;
        }
        case qmf_Fourcc("trex"): qmf_Free(*object); break;
        default: return QMF_ICD_FAIL;
    }
    *object = nullptr;
    return 0;
}


