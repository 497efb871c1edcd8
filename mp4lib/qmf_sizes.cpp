// Box sizes, computed bottom-up from the content into each record's size field before a
// write and after a read. Sizes include the 8-byte box header.
#include <cstring>

#include <initializer_list>

#include "mp4lib/qmf.h"

// Each function here stores a box's byte count in its record and returns it, so a parent adds up
// its children's results and no total goes stale. In records with a size field tested against 0,
// that 0 means the box is absent: it adds nothing and stays 0, while a non-zero value is replaced
// by the real size. Boxes held by pointer are left out when the pointer is null.
// qmf_ComputeMovieSizes drives the walk over the tracks, and qmf_ComputeHeaderSize totals the file
// type and profile boxes separately.
UInt32 qmf_ComputeHdlrSize(qmf_Hdlr* hdlr) {
    if (hdlr->m_size == 0) return 0;
    // The 33 covers 32 fixed bytes and the name's terminating zero, so a name of 5 characters
    // gives 38.
    hdlr->m_size = 33 + static_cast<UInt32>(std::strlen(hdlr->m_name));
    return hdlr->m_size;
}

UInt32 qmf_ComputeDrefSize(qmf_Dref* dref) {
    UInt32 size = 16;
    for (qmf_DataRefEntry* e = dref->mp_first; e != nullptr; e = e->mp_next) {
        // Flag value 1 means the media is in the same file, so no location is stored and the entry
        // is a bare 12-byte header. Otherwise the string and its terminator follow: a location of
        // 8 characters gives 21.
        if (e->m_flags == 1 || e->m_type != qmf_Fourcc("url ") || e->mp_location == nullptr) e->m_size = 12;
        else e->m_size = 13 + static_cast<UInt32>(std::strlen(e->mp_location));
        size += e->m_size;
    }
    dref->m_size = size;
    return size;
}

UInt32 qmf_ComputeAvcCSize(qmf_AvcC* avcC) {
    // Eight header bytes and seven fixed configuration bytes make 15. Each parameter set then adds
    // a 2-byte length and its data: one set of 20 bytes and one of 4, with no extension, give 15 +
    // 22 + 6 = 43.
    UInt32 size = 15 + avcC->m_extensionLength;
    for (qmf_PagedArray* sets : {avcC->mp_sps, avcC->mp_pps}) {
        if (sets == nullptr) continue;
        for (UInt32 i = 0; i < sets->m_count; ++i) {
            qmf_ParamSet set{};
            if (qmf_PagedArray_Get(sets, i, &set) == 0) size += 2 + set.m_length;
        }
    }
    UInt32 spsCount = avcC->mp_sps != nullptr ? avcC->mp_sps->m_count : 0;
    // Only the low five bits hold the count; the upper three are kept as they were. With two sets,
    // 0xE1 becomes 0xE2.
    avcC->m_spsByte = static_cast<UInt8>((avcC->m_spsByte & 0xE0) | (spsCount & 0x1F));
    avcC->m_ppsCount = static_cast<UInt8>(avcC->mp_pps != nullptr ? avcC->mp_pps->m_count : 0);
    avcC->m_size = size;
    return size;
}

UInt32 qmf_ComputeSampleEntrySize(qmf_SampleEntry* entry) {
    UInt32 size;
    switch (entry->m_part) {
        case QMF_PART_VISUAL: size = 86; break;
        case QMF_PART_AUDIO: size = entry->m_audio.m_version != 0 ? 52 : 36; break;
        case QMF_PART_GRAPHICS: size = 40; break;
        // For other parts the payload is kept raw, behind 16 bytes of box header and common entry
        // fields.
        default: size = 16 + entry->m_rawLength; break;
    }
    if (entry->mp_esds != nullptr) {
        entry->mp_esds->m_size = 12 + entry->mp_esds->m_length;
        size += entry->mp_esds->m_size;
    }
    if (entry->mp_avcC != nullptr) size += qmf_ComputeAvcCSize(entry->mp_avcC);
    for (qmf_RawBox* extra : entry->mp_extra) {
        // These boxes are carried as raw data, so their recorded size is used as it stands.
        if (extra != nullptr) size += extra->m_size;
    }
    entry->m_size = size;
    return size;
}

UInt32 qmf_ComputeStsdSize(qmf_Stsd* stsd) {
    UInt32 size = 16;
    for (qmf_SampleEntry* e = stsd->mp_first; e != nullptr; e = e->mp_next) size += qmf_ComputeSampleEntrySize(e);
    stsd->m_size = size;
    return size;
}

UInt32 qmf_ComputeMtsmSize(qmf_Mtsm* mtsm) {
    // The nested boxes get their sizes first because the total below reads those fields.
    mtsm->m_dinf.m_size = 8 + qmf_ComputeDrefSize(&mtsm->m_dinf.m_dref);
    mtsm->m_mdst.m_size = 16 + 20 * mtsm->m_mdst.m_count;
    mtsm->m_size = 40 + mtsm->m_dinf.m_size + qmf_ComputeStsdSize(&mtsm->m_stsd) + mtsm->m_mdst.m_size;
    return mtsm->m_size;
}

UInt32 qmf_ComputeUsmtSize(qmf_Usmt* usmt) {
    UInt32 size = 24;
    if (usmt->mp_mtdf != nullptr) {
        UInt32 box = 10;
        for (UInt32 i = 0; i < usmt->mp_mtdf->m_count; ++i) box += usmt->mp_mtdf->mp_items[i].m_size;
        usmt->mp_mtdf->m_size = box;
        size += box;
    }
    if (usmt->mp_mtdt != nullptr) {
        UInt32 box = 10;
        for (UInt32 i = 0; i < usmt->mp_mtdt->m_count; ++i) {
            qmf_MetaItem& item = usmt->mp_mtdt->mp_items[i];
            // Just this kind of item is resized from its entry count, for example 22 + 12 * 3 = 58
            // for three entries. The others keep the size they already have.
            if (item.m_kind == 0x0101) item.m_size = static_cast<UInt16>(22 + 12 * item.m_entryCount);
            box += item.m_size;
        }
        usmt->mp_mtdt->m_size = box;
        size += box;
    }
    if (usmt->mp_mtsm != nullptr) size += qmf_ComputeMtsmSize(usmt->mp_mtsm);
    usmt->m_size = size;
    return size;
}

UInt32 qmf_ComputeProfSize(qmf_Prof* prof) {
    // With a file entry, one audio and one video record this is 32 + 20 + 44 + 52 = 148.
    prof->m_size = 32 + (prof->m_hasFileEntry != 0 ? 20 : 0) + 44 * prof->m_audioCount + 52 * prof->m_videoCount;
    return prof->m_size;
}

UInt32 qmf_ComputeTrackSize(qmf_Track* track) {
    UInt32 size = 8;
    // The assignment on the right runs first, so the field gets its fixed size and the same value
    // is added to the total.
    if (track->m_tkhd.m_size != 0) size += track->m_tkhd.m_size = 92;
    if (track->m_edts.m_size != 0) {
        // The list size must be known before the enclosing box adds its 8 bytes: one edit gives 28
        // here and 36 for the enclosing box.
        track->m_edts.m_elst.m_size = 16 + 12 * track->m_edts.m_elst.m_entryCount;
        track->m_edts.m_size = 8 + track->m_edts.m_elst.m_size;
        size += track->m_edts.m_size;
    }
    if (track->m_mdiaSize != 0) {
        UInt32 mdia = 8;
        if (track->m_mdhd.m_size != 0) mdia += track->m_mdhd.m_size = 32;
        mdia += qmf_ComputeHdlrSize(&track->m_hdlr);
        if (track->m_minfSize != 0) {
            UInt32 minf = 8;
            if (track->m_vmhd.m_size != 0) minf += track->m_vmhd.m_size = 20;
            if (track->m_smhd.m_size != 0) minf += track->m_smhd.m_size = 16;
            if (track->m_nmhd.m_size != 0) minf += track->m_nmhd.m_size = 12;
            if (track->m_dinf.m_size != 0) {
                track->m_dinf.m_size = 8 + (track->m_dinf.m_dref.m_size != 0 ? qmf_ComputeDrefSize(&track->m_dinf.m_dref) : 0);
                minf += track->m_dinf.m_size;
            }
            if (track->m_tables.m_stblSize != 0) {
                // This call overwrites m_stblSize with the total of the sample tables alone, so
                // the stsd size has to be added after it, not before.
                qmf_ComputeTableBoxSizes(track);
                if (track->m_stsd.m_size != 0) track->m_tables.m_stblSize += qmf_ComputeStsdSize(&track->m_stsd);
                minf += track->m_tables.m_stblSize;
            }
            track->m_minfSize = minf;
            mdia += minf;
        }
        track->m_mdiaSize = mdia;
        size += mdia;
    }
    if (track->mp_tref != nullptr) {
        UInt32 tref = 8;
        if (track->mp_tref->mp_sync != nullptr) {
            track->mp_tref->mp_sync->m_size = 8 + 4 * track->mp_tref->mp_sync->m_count;
            tref += track->mp_tref->mp_sync->m_size;
        }
        track->mp_tref->m_size = tref;
        size += tref;
    }
    if (track->mp_usmt != nullptr) size += qmf_ComputeUsmtSize(track->mp_usmt);
    track->m_size = size;
    return size;
}

void qmf_ComputeMovieSizes(qmf_Movie* movie) {
    UInt32 size = 8;
    if (movie->m_mvhd.m_size != 0) size += movie->m_mvhd.m_size = 108;
    // A fragmented recording's movie box describes the initial movie and carries mvex.
    qmf_SwapDerivedTables(movie);
    // The two swap calls form a pair around this loop. An early return between them would leave
    // the tracks holding the other set of tables.
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) size += qmf_ComputeTrackSize(t);
    qmf_SwapDerivedTables(movie);
    if (movie->m_fragmentWriting != 0) size += qmf_CalcMovieExtendsSize(movie->mp_mvex);
    if (movie->mp_usmt != nullptr) size += qmf_ComputeUsmtSize(movie->mp_usmt);
    movie->m_moovSize = size;
}

UInt64 qmf_ComputeHeaderSize(qmf_Movie* movie) {
    if (movie->m_ftyp.m_size >= 1 && movie->m_ftyp.m_size <= 15) movie->m_ftyp.m_size = 16;
    // An absent box stays at 0; a present one is sized from its brand list, so two brands give 24.
    if (movie->m_ftyp.m_size != 0) movie->m_ftyp.m_size = 16 + 4 * movie->m_ftyp.m_brandCount;
    UInt64 size = movie->m_ftyp.m_size;
    if (movie->m_prof.m_size != 0) size += qmf_ComputeProfSize(&movie->m_prof);
    return size;
}
