// The box writers and the file layout: where moov, the media data and the reserve area lie,
// and the operations that write the file frame around the caller's media bytes.
//
// A write operation clears the sticky write-failure flag once, when it starts; every box
// writer after it leaves it set, so a failed file header followed by a good movie box still
// reports the failure. Every seek is checked. Positions are checked before anything is
// written: the adapter's positions are 32-bit, so nothing may end past 2^32 - 1 (4120).
#include <cstring>

#include "mp4lib/qmf.h"

namespace {

// Turns the movie in memory into big-endian boxes and settles where the parts lie in the file. Box
// writers append at the current position and put out sizes stored in the movie, with no patching
// afterwards, so sizes must be computed after the last edit and before the first byte. A write
// operation goes through begin_write, checks the ranges, seeks, calls the box writers and takes
// its result from the failure flag in the shared read context. Media bytes are left to the caller;
// just the box headers around them are written. mp4_ApRc_GetAtomPosition gives positions that
// follow the same rules that qmf_WriteMovieResImpl checks.
constexpr UInt64 kFileLimit = 0xFFFFFFFFull;  // last byte position the adapter can reach + 1

// Writes 12 bytes. The version takes the top 8 bits and the flags the lower 24; the mask keeps
// stray flag bits out of the version. Version 1 with flags 7 gives 0x01000007.
void write_full_header(UInt32 size, UInt32 type, UInt8 version, UInt32 flags, qmf_ReadContext* w) {
    qmf_WriteU32BE(size, w);
    qmf_WriteU32BE(type, w);
    qmf_WriteU32BE((UInt32{version} << 24) | (flags & 0xFFFFFF), w);
}

void write_box_header(UInt32 size, UInt32 type, qmf_ReadContext* w) {
    qmf_WriteU32BE(size, w);
    qmf_WriteU32BE(type, w);
}

// With count 0 the pointer is not read and may be null.
void write_words(const UInt32* words, UInt32 count, qmf_ReadContext* w) {
    for (UInt32 i = 0; i < count; ++i) qmf_WriteU32BE(words[i], w);
}

// Writes 24 bytes. The array reference of length 5 accepts a four-letter literal with its closing
// zero and rejects other lengths when compiled.
void write_private_header(UInt32 size, const char (&kind)[5], qmf_ReadContext* w) {
    write_box_header(size, qmf_Fourcc("uuid"), w);
    qmf_WriteU32BE(qmf_Fourcc(kind), w);
    qmf_WriteBytes(qmf_privateUuidTail, sizeof qmf_privateUuidTail, w);
}

void write_dref(const qmf_Dref& dref, qmf_ReadContext* w) {
    write_full_header(dref.m_size, qmf_Fourcc("dref"), dref.m_version, dref.m_flags, w);
    qmf_WriteU32BE(dref.m_entryCount, w);
    for (const qmf_DataRefEntry* e = dref.mp_first; e != nullptr; e = e->mp_next) {
        write_full_header(e->m_size, e->m_type, e->m_version, e->m_flags, w);
        // Flag 1 in a data reference says that the media is in the same file, so a location
        // follows only when the flags are 0. Its length is the entry size less the 12-byte header,
        // so the size has to match the stored text.
        if (e->m_flags == 0 && e->m_size != 12 && e->mp_location != nullptr)
            qmf_WriteBytes(e->mp_location, e->m_size - 12, w);
    }
}

void write_dinf(const qmf_Dinf& dinf, qmf_ReadContext* w) {
    write_box_header(dinf.m_size, qmf_Fourcc("dinf"), w);
    // Through most of these writers a stored size of 0 means that the box is absent.
    if (dinf.m_dref.m_size != 0) write_dref(dinf.m_dref, w);
}

// 70 bytes in the order of the ISO visual sample entry. With the 16 bytes that write_entry puts
// first, the boxes inside the entry start at byte 86.
void write_visual(const qmf_VisualPart& v, qmf_ReadContext* w) {
    qmf_WriteU16BE(v.m_predefined1, w);
    qmf_WriteU16BE(v.m_reserved1, w);
    write_words(v.m_predefined2, 3, w);
    qmf_WriteU16BE(v.m_width, w);
    qmf_WriteU16BE(v.m_height, w);
    qmf_WriteU32BE(v.m_horizontalResolution, w);
    qmf_WriteU32BE(v.m_verticalResolution, w);
    qmf_WriteU32BE(v.m_reserved2, w);
    qmf_WriteU16BE(v.m_frameCount, w);
    qmf_WriteBytes(v.m_compressorName, 32, w);
    qmf_WriteU16BE(v.m_depth, w);
    qmf_WriteU16BE(v.m_predefined3, w);
}

// A set is written as a 16-bit length and its bytes. The array hands out a copy of the row, but
// the bytes it points to still belong to the array.
void write_param_sets(const qmf_PagedArray* sets, qmf_ReadContext* w) {
    if (sets == nullptr) return;
    for (UInt32 i = 0; i < sets->m_count; ++i) {
        qmf_ParamSet set{};
        qmf_PagedArray_Get(sets, i, &set);
        qmf_WriteU16BE(set.m_length, w);
        if (set.m_length > 0) qmf_WriteBytes(set.mp_bytes, set.m_length, w);
    }
}

// A common 16-byte head, the part chosen by m_part, then avcC, esds and the extra boxes in that
// order. The entry's size has to cover all of it, since readers skip by it.
void write_entry(const qmf_SampleEntry& e, qmf_ReadContext* w) {
    write_box_header(e.m_size, e.m_type, w);
    qmf_WriteBytes(e.m_reserved, 6, w);
    qmf_WriteU16BE(e.m_dataRefIndex, w);
    switch (e.m_part) {
        case QMF_PART_VISUAL: write_visual(e.m_visual, w); break;
        case QMF_PART_AUDIO: {
            const qmf_AudioPart& a = e.m_audio;
            qmf_WriteU16BE(a.m_version, w);
            qmf_WriteU16BE(a.m_revision, w);
            qmf_WriteU32BE(a.m_vendor, w);
            qmf_WriteU16BE(a.m_channelCount, w);
            qmf_WriteU16BE(a.m_sampleSize, w);
            qmf_WriteU16BE(a.m_compressionId, w);
            qmf_WriteU16BE(a.m_packetSize, w);
            qmf_WriteU32BE(a.m_sampleRate, w);
            // The sound part is 20 bytes in version 0. Other versions add four words, which makes
            // it 36.
            if (a.m_version != 0) write_words(a.m_extension, 4, w);
            break;
        }
        case QMF_PART_GRAPHICS: {
            const qmf_GraphicsPart& g = e.m_graphics;
            qmf_WriteU16BE(g.m_value1, w);
            qmf_WriteU16BE(g.m_reserved, w);
            qmf_WriteU16BE(g.m_value2, w);
            qmf_WriteU16BE(g.m_value3, w);
            qmf_WriteU32BE(g.m_value4, w);
            qmf_WriteU32BE(g.m_value5, w);
            qmf_WriteU16BE(g.m_value6, w);
            qmf_WriteU16BE(g.m_value7, w);
            qmf_WriteU32BE(g.m_value8Word, w);
            break;
        }
        default:
            // A part of another type goes out as the raw bytes that were stored for it.
            if (e.m_rawLength > 0) qmf_WriteBytes(e.mp_raw, e.m_rawLength, w);
            break;
    }
    if (e.mp_avcC != nullptr) {
        const qmf_AvcC& c = *e.mp_avcC;
        write_box_header(c.m_size, qmf_Fourcc("avcC"), w);
        // The last of these bytes carries the number of sequence parameter sets in its low five
        // bits, and m_ppsCount does the same for the picture sets. Both must agree with the lists,
        // because the loops go by the lists' own counts.
        const UInt8 head[6] = {c.m_configurationVersion, c.m_profile, c.m_compatibility, c.m_level, c.m_lengthByte,
                               c.m_spsByte};
        qmf_WriteBytes(head, sizeof head, w);
        write_param_sets(c.mp_sps, w);
        qmf_WriteU8(c.m_ppsCount, w);
        write_param_sets(c.mp_pps, w);
        if (c.m_extensionLength > 0) qmf_WriteBytes(c.mp_extension, c.m_extensionLength, w);
    }
    if (e.mp_esds != nullptr) {
        write_full_header(e.mp_esds->m_size, qmf_Fourcc("esds"), e.mp_esds->m_version, e.mp_esds->m_flags, w);
        if (e.mp_esds->m_length > 0) qmf_WriteBytes(e.mp_esds->mp_bytes, e.mp_esds->m_length, w);
    }
    for (const qmf_RawBox* extra : e.mp_extra) {
        // The array has fixed slots and some may be empty. A size of 8 is a bare header without
        // payload.
        if (extra == nullptr) continue;
        write_box_header(extra->m_size, extra->m_type, w);
        if (extra->m_size > 8) qmf_WriteBytes(extra->mp_payload, extra->m_size - 8, w);
    }
}

void write_stsd(const qmf_Stsd& stsd, qmf_ReadContext* w) {
    write_full_header(stsd.m_size, qmf_Fourcc("stsd"), stsd.m_version, stsd.m_flags, w);
    qmf_WriteU32BE(stsd.m_entryCount, w);
    // The entries follow in write phase 3, which begin_write sets. In another phase the output
    // ends after the entry count.
    if (w->m_writePhase != 3) return;
    for (const qmf_SampleEntry* e = stsd.mp_first; e != nullptr && w->m_writeFailed == 0; e = e->mp_next)
        write_entry(*e, w);
}

// Used for movies and tracks alike. The inner boxes go out as MTDF, MTDT, MTSM, whatever the order
// in which they were created.
void write_usmt(const qmf_Usmt& usmt, qmf_ReadContext* w) {
    write_private_header(usmt.m_size, "USMT", w);
    if (usmt.mp_mtdf != nullptr) {
        const qmf_Mtdf& box = *usmt.mp_mtdf;
        write_box_header(box.m_size, qmf_Fourcc("MTDF"), w);
        qmf_WriteU16BE(box.m_count, w);
        for (UInt32 i = 0; i < box.m_count; ++i) {
            const qmf_TextItem& item = box.mp_items[i];
            qmf_WriteU16BE(item.m_size, w);
            qmf_WriteU32BE(item.m_code, w);
            qmf_WriteU16BE(item.m_language, w);
            qmf_WriteU16BE(item.m_kind, w);
            // The item size includes 10 bytes of fields, so the rest is the text length; a size of
            // 13 writes 3 bytes.
            qmf_WriteBytes(item.m_text, item.m_size - 10u, w);
        }
    }
    if (usmt.mp_mtdt != nullptr) {
        const qmf_Mtdt& box = *usmt.mp_mtdt;
        write_box_header(box.m_size, qmf_Fourcc("MTDT"), w);
        qmf_WriteU16BE(box.m_count, w);
        for (UInt32 i = 0; i < box.m_count; ++i) {
            const qmf_MetaItem& item = box.mp_items[i];
            qmf_WriteU16BE(item.m_size, w);
            qmf_WriteU32BE(item.m_code, w);
            qmf_WriteU16BE(item.m_language, w);
            qmf_WriteU16BE(item.m_kind, w);
            // The same split as when the item was stored: structured items are rebuilt from their
            // values and rows, others are copied byte for byte.
            if (item.m_kind == 0x0101) {
                qmf_WriteU32BE(item.m_valueA, w);
                qmf_WriteU32BE(item.m_valueB, w);
                qmf_WriteU32BE(item.m_entryCount, w);
                write_words(item.mp_entries, 3 * item.m_entryCount, w);
            } else if (item.m_dataLength > 0) {
                qmf_WriteBytes(item.mp_data, item.m_dataLength, w);
            }
        }
    }
    if (usmt.mp_mtsm != nullptr) {
        const qmf_Mtsm& box = *usmt.mp_mtsm;
        write_box_header(box.m_size, qmf_Fourcc("MTSM"), w);
        write_full_header(32, qmf_Fourcc("MTHD"), box.m_mthd.m_version, box.m_mthd.m_flags, w);
        write_words(box.m_mthd.m_words, 5, w);
        write_dinf(box.m_dinf, w);
        write_stsd(box.m_stsd, w);
        write_full_header(box.m_mdst.m_size, qmf_Fourcc("MDST"), box.m_mdst.m_version, box.m_mdst.m_flags, w);
        qmf_WriteU32BE(box.m_mdst.m_count, w);
        // A row in this list is five words wide.
        write_words(box.m_mdst.mp_entries, 5 * box.m_mdst.m_count, w);
    }
}

// Writes the track's boxes from the outside in. A parent's header is written before its children
// with a size that already includes them, so leaving out a child here without computing sizes
// again would shift the rest of the file for a reader.
void write_track(const qmf_Track& t, qmf_ReadContext* w) {
    write_box_header(t.m_size, qmf_Fourcc("trak"), w);
    if (t.m_tkhd.m_size != 0) {
        const qmf_Tkhd& h = t.m_tkhd;
        // 92 is the size of a version 0 box with 32-bit times: 12 bytes of header and 80 of
        // fields.
        write_full_header(92, qmf_Fourcc("tkhd"), h.m_version, h.m_flags, w);
        const UInt32 head[5] = {h.m_creationTime, h.m_modificationTime, h.m_trackId, h.m_reserved1, h.m_duration};
        write_words(head, 5, w);
        write_words(h.m_reserved2, 2, w);
        // The cast keeps the bits, so a layer of -1 goes out as 0xFFFF.
        qmf_WriteU16BE(static_cast<UInt16>(h.m_layer), w);
        qmf_WriteU16BE(static_cast<UInt16>(h.m_alternateGroup), w);
        qmf_WriteU16BE(h.m_volume, w);
        qmf_WriteU16BE(h.m_reserved3, w);
        write_words(h.m_matrix, 9, w);
        qmf_WriteU32BE(h.m_width, w);
        qmf_WriteU32BE(h.m_height, w);
    }
    if (t.m_edts.m_size != 0) {
        write_box_header(t.m_edts.m_size, qmf_Fourcc("edts"), w);
        const qmf_Elst& list = t.m_edts.m_elst;
        write_full_header(list.m_size, qmf_Fourcc("elst"), list.m_version, list.m_flags, w);
        qmf_WriteU32BE(list.m_entryCount, w);
        for (UInt32 i = 0; i < list.m_entryCount; ++i) {
            // Starts from zeros so that no uninitialised words can reach the file.
            UInt32 row[3] = {0, 0, 0};
            qmf_RowTable_GetRow(list.mp_rows, i, row);
            write_words(row, 3, w);
        }
    }
    if (t.mp_tref != nullptr) {
        write_box_header(t.mp_tref->m_size, qmf_Fourcc("tref"), w);
        if (t.mp_tref->mp_sync != nullptr) {
            write_box_header(t.mp_tref->mp_sync->m_size, qmf_Fourcc("sync"), w);
            write_words(t.mp_tref->mp_sync->mp_ids, t.mp_tref->mp_sync->m_count, w);
        }
    }
    if (t.m_mdiaSize != 0) {
        write_box_header(t.m_mdiaSize, qmf_Fourcc("mdia"), w);
        if (t.m_mdhd.m_size != 0) {
            const qmf_Mdhd& h = t.m_mdhd;
            write_full_header(32, qmf_Fourcc("mdhd"), h.m_version, h.m_flags, w);
            const UInt32 words[4] = {h.m_creationTime, h.m_modificationTime, h.m_timeScale, h.m_duration};
            write_words(words, 4, w);
            qmf_WriteU16BE(h.m_language, w);
            qmf_WriteU16BE(h.m_predefined, w);
        }
        if (t.m_hdlr.m_size != 0) {
            const qmf_Hdlr& h = t.m_hdlr;
            write_full_header(h.m_size, qmf_Fourcc("hdlr"), h.m_version, h.m_flags, w);
            qmf_WriteU32BE(h.m_predefined, w);
            qmf_WriteU32BE(h.m_handlerType, w);
            write_words(h.m_reserved, 3, w);
            UInt32 length = static_cast<UInt32>(std::strlen(h.m_name));
            // Two forms of the name: a count byte and the text, or the text and a closing zero.
            // They are equally long, 4 bytes for a 3-letter name, so the box size does not depend
            // on the form.
            if (h.m_lengthPrefixed != 0) {
                qmf_WriteU8(static_cast<UInt8>(length), w);
                qmf_WriteBytes(h.m_name, length, w);
            } else {
                qmf_WriteBytes(h.m_name, length + 1, w);
            }
        }
        if (t.m_minfSize != 0) {
            write_box_header(t.m_minfSize, qmf_Fourcc("minf"), w);
            if (t.m_vmhd.m_size != 0) {
                write_full_header(20, qmf_Fourcc("vmhd"), t.m_vmhd.m_version, t.m_vmhd.m_flags, w);
                qmf_WriteU16BE(t.m_vmhd.m_graphicsMode, w);
                for (UInt16 c : t.m_vmhd.m_opcolor) qmf_WriteU16BE(c, w);
            }
            if (t.m_smhd.m_size != 0) {
                write_full_header(16, qmf_Fourcc("smhd"), t.m_smhd.m_version, t.m_smhd.m_flags, w);
                qmf_WriteU16BE(t.m_smhd.m_balance, w);
                qmf_WriteU16BE(t.m_smhd.m_reserved, w);
            }
            // This box has no fields of its own, so the 12-byte full header is the whole of it.
            if (t.m_nmhd.m_size != 0) write_full_header(12, qmf_Fourcc("nmhd"), t.m_nmhd.m_version, t.m_nmhd.m_flags, w);
            if (t.m_dinf.m_size != 0) write_dinf(t.m_dinf, w);
            if (t.m_tables.m_stblSize != 0) {
                const qmf_TrackSampleTables& s = t.m_tables;
                write_box_header(s.m_stblSize, qmf_Fourcc("stbl"), w);
                if (t.m_stsd.m_size != 0) write_stsd(t.m_stsd, w);
                // qmf_WriteMovieBox calls qmf_SwapDerivedTables before it writes the tracks, so
                // these tables go out as they stand between its two calls.
                if (s.m_stts.m_size != 0) qmf_WriteRunTableBox(&s.m_stts, w);
                if (s.m_ctts.m_size != 0) qmf_WriteRunTableBox(&s.m_ctts, w);
                if (s.m_stsc.m_size != 0) qmf_WriteRunTableBox(&s.m_stsc, w);
                if (s.m_stsz.m_size != 0) qmf_WriteSampleSizeBox(&s.m_stsz, w);
                if (s.m_stco.m_size != 0) qmf_WriteRunTableBox(&s.m_stco, w);
                if (s.m_stss.m_size != 0) qmf_WriteRunTableBox(&s.m_stss, w);
            }
        }
    }
    if (t.mp_usmt != nullptr) write_usmt(*t.mp_usmt, w);
}

// The reserve area is an mdat box right after moov; its 8-byte header counts only when there is an
// area.
UInt32 reserve_box_size(const qmf_Movie* movie) {
    return movie->m_reserveSize != 0 ? movie->m_reserveSize + 8 : 0;
}

// Writes the header and no content, so the reserved bytes keep whatever the file holds there.
void write_reserve_header(const qmf_Movie* movie, qmf_ReadContext* w) {
    if (movie->m_reserveSize != 0) write_box_header(movie->m_reserveSize + 8, qmf_Fourcc("mdat"), w);
}

// Looks for a chunk offset that 32 bits cannot hold. The first cell of a row is the one tested;
// blocks without 64-bit cells pass.
bool chunk_offsets_fit(qmf_Movie* movie) {
    for (qmf_Track* t = movie->mp_firstTrack; t != nullptr; t = t->mp_next) {
        for (qmf_RowBlock* b = t->m_tables.m_stco.mp_rows; b != nullptr; b = b->mp_next) {
            for (UInt32 r = 0; r < b->m_rowCount; ++r) {
                UInt64 offset = b->mp_cells64 != nullptr ? b->mp_cells64[size_t{r} * b->m_width] : 0;
                if (offset > kFileLimit) return false;
            }
        }
    }
    return true;
}

// Subtracts instead of adding, so a huge position cannot wrap round and seem to fit. At 0xFFFFFFF0
// there is room for 15 bytes, and 16 are refused.
bool fits(UInt64 position, UInt64 bytes) { return position <= kFileLimit && bytes <= kFileLimit - position; }

// After an earlier failure it does not move, which stops the operation at the next seek. Its own
// failure is also put in the flag, where pass_result finds it.
UInt32 seek(qmf_ReadContext* w, UInt64 position) {
    if (w->m_writeFailed != 0) return QMF_ERCD_FILE;
    if (qmf_SeekAbs(w->mp_file, position) != 0) {
        w->m_writeFailed = 1;
        return QMF_ERCD_FILE;
    }
    return 0;
}

UInt32 pass_result(const qmf_ReadContext* w) { return w->m_writeFailed != 0 ? QMF_ERCD_FILE : 0; }

// Starts a write operation: the file, the write phase and a cleared failure flag.
UInt32 begin_write(qmf_Movie* movie) {
    if (movie->mp_handle == nullptr || movie->mp_handle->mp_readContext == nullptr) return QMF_ERCD_HANDLE;
    qmf_ReadContext* w = movie->mp_handle->mp_readContext;
    if (qmf_RestoreFile(w) != 0) return QMF_ERCD_FILE;
    w->m_writePhase = 3;
    w->m_writeFailed = 0;
    return 0;
}

}  // namespace

// Writes ftyp and then the PROF box at the current position, without a seek. The callers here
// leave the return value aside, because the flag keeps the failure for pass_result.
UInt32 qmf_WriteFileHeader(qmf_Movie* movie, qmf_ReadContext* w) {
    if (movie->m_ftyp.m_size != 0) {
        const qmf_Ftyp& f = movie->m_ftyp;
        write_box_header(f.m_size, qmf_Fourcc("ftyp"), w);
        qmf_WriteU32BE(f.m_majorBrand, w);
        qmf_WriteU32BE(f.m_minorVersion, w);
        write_words(f.mp_brands, f.m_brandCount, w);
    }
    if (movie->m_prof.m_size != 0) {
        const qmf_Prof& p = movie->m_prof;
        write_private_header(p.m_size, "PROF", w);
        qmf_WriteU32BE((UInt32{p.m_version} << 24) | p.m_flags, w);
        // The file entry counts as one: with one audio and one video row the count is 3. The
        // entries then follow as file, audio, video.
        qmf_WriteU32BE((p.m_hasFileEntry != 0 ? 1 : 0) + p.m_audioCount + p.m_videoCount, w);
        if (p.m_hasFileEntry != 0) {
            write_full_header(20, qmf_Fourcc("FPRF"), 0, 0, w);
            write_words(p.m_fileWords, 2, w);
        }
        for (UInt32 i = 0; i < p.m_audioCount; ++i) {
            // 44 is a 12-byte header and a row of 8 words; the video entries below have 10 words
            // and so 52 bytes.
            write_full_header(44, qmf_Fourcc("APRF"), 0, 0, w);
            write_words(p.mp_audio + size_t{i} * 8, 8, w);
        }
        for (UInt32 i = 0; i < p.m_videoCount; ++i) {
            write_full_header(52, qmf_Fourcc("VPRF"), 0, 0, w);
            write_words(p.mp_video + size_t{i} * 10, 10, w);
        }
    }
    return w->m_writeFailed != 0 ? QMF_ICD_FAIL : 0;
}

UInt32 qmf_WriteMovieBox(qmf_Movie* movie, qmf_ReadContext* w) {
    write_box_header(movie->m_moovSize, qmf_Fourcc("moov"), w);
    if (movie->m_mvhd.m_size != 0) {
        const qmf_Mvhd& h = movie->m_mvhd;
        // 108 is the version 0 size: 12 bytes of header and 96 of fields, with 32-bit times and
        // duration.
        write_full_header(108, qmf_Fourcc("mvhd"), h.m_version, h.m_flags, w);
        const UInt32 words[5] = {h.m_creationTime, h.m_modificationTime, h.m_timeScale, h.m_duration, h.m_rate};
        write_words(words, 5, w);
        qmf_WriteU16BE(h.m_volume, w);
        qmf_WriteBytes(h.m_reserved, sizeof h.m_reserved, w);
        write_words(h.m_matrix, 9, w);
        write_words(h.m_predefined, 6, w);
        qmf_WriteU32BE(h.m_nextTrackId, w);
    }
    // This call and the one after the loop form a pair and must stay balanced. A failure ends the
    // loop rather than returning, so the second call is still reached.
    qmf_SwapDerivedTables(movie);
    for (const qmf_Track* t = movie->mp_firstTrack; t != nullptr && w->m_writeFailed == 0; t = t->mp_next)
        write_track(*t, w);
    qmf_SwapDerivedTables(movie);
    // The mvex box is part of the file only when the movie is written in fragments; it comes after
    // the tracks.
    if (movie->m_fragmentWriting != 0) qmf_WriteMovieExtendsBox(movie->mp_mvex, w);
    if (movie->mp_usmt != nullptr) write_usmt(*movie->mp_usmt, w);
    return w->m_writeFailed != 0 ? QMF_ICD_FAIL : 0;
}

// The size includes the 8-byte header, so it must be at least 8, or the subtraction below would
// wrap. The content is zeros in pieces of up to 128 bytes: size 300 writes 128, 128 and 36.
UInt32 qmf_WriteFreeBox(UInt32 size, qmf_ReadContext* w) {
    static const UInt8 s_zeros[128] = {};
    write_box_header(size, qmf_Fourcc("free"), w);
    UInt32 left = size - 8;
    while (left > 0 && w->m_writeFailed == 0) {
        UInt32 piece = left < sizeof s_zeros ? left : static_cast<UInt32>(sizeof s_zeros);
        qmf_WriteBytes(s_zeros, piece, w);
        left -= piece;
    }
    return w->m_writeFailed != 0 ? QMF_ICD_FAIL : 0;
}

// ---- public layout and write operations -----------------------------------------------------------------

namespace {

// A moov size of 0 means that there is no movie box, and it is left at 0 instead of being
// computed.
void compute_all(qmf_Movie* movie, UInt64* header, UInt32* moov) {
    *header = qmf_ComputeHeaderSize(movie);
    if (movie->m_moovSize != 0) qmf_ComputeMovieSizes(movie);
    *moov = movie->m_moovSize;
}

}  // namespace

// Layout 0 puts moov before the media, 1 puts it after, and 2 has no media and leaves that
// position at 0. Media and reserve positions point past the 8-byte mdat header. With a 32-byte
// file header, a moov of 1000, no reserve and 5000 media bytes, layout 0 gives moov 32 and media
// 1040; layout 1 gives media 40 and moov 5040.
UInt32 mp4_ApRc_GetAtomPosition(qmf_Handle* handle, UInt32 layout, UInt64 mediaSize, UInt64* moovPosition,
                                UInt64* mediaPosition, UInt64* reservePosition) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    if (layout > 2 || moovPosition == nullptr || mediaPosition == nullptr) return QMF_ERCD_INVALID_PARAM;
    qmf_Movie* movie = handle->mp_movie;
    UInt64 h = 0;
    UInt32 s = 0;
    compute_all(movie, &h, &s);
    UInt64 r = reserve_box_size(movie);
    UInt64 moov = 0, media = 0, reserve = 0;
    if (layout == 0) {
        moov = h;
        reserve = h + s + 8;
        media = h + s + r + 8;
    } else if (layout == 1) {
        media = h + 8;
        moov = h + 8 + mediaSize;
        reserve = moov + s + 8;
    } else {
        moov = h;
        reserve = h + s + 8;
    }
    UInt64 end = layout == 0 ? media + mediaSize : moov + s + r;
    // The media size is tested by itself because a huge one could wrap the sums to small numbers.
    // The outputs are set only after this, so a refused call leaves them unchanged.
    if (mediaSize > kFileLimit || end > kFileLimit || end < moov) return QMF_ERCD_OVER_DATAOFFSET;
    *moovPosition = moov;
    *mediaPosition = media;
    if (reservePosition != nullptr) *reservePosition = reserve;
    return 0;
}

UInt32 mp4_ApRc_GetFileHeaderSize(qmf_Handle* handle, UInt64* size) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    if (size == nullptr) return QMF_ERCD_INVALID_PARAM;
    *size = qmf_ComputeHeaderSize(handle->mp_movie);
    return 0;
}

// The size is computed again at the call, so it reflects edits made since the last one; without a
// movie box it is 0.
UInt32 mp4_ApRc_GetMovieResSize(qmf_Handle* handle, UInt32* size) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    if (size == nullptr) return QMF_ERCD_INVALID_PARAM;
    if (handle->mp_movie->m_moovSize != 0) qmf_ComputeMovieSizes(handle->mp_movie);
    *size = handle->mp_movie->m_moovSize;
    return 0;
}

// The area must be both set and non-empty. Its first usable byte lies behind moov and the mdat
// header: moov at 32 with 1000 bytes gives 1040. A later edit that changes the moov size moves it.
UInt32 mp4_ApRc_GetReservedMdatPosition(qmf_Handle* handle, UInt32 /*reserved*/, UInt64 moovPosition,
                                        UInt64* position) {
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    qmf_Movie* movie = handle->mp_movie;
    if (movie == nullptr || movie->m_moovSize == 0) return QMF_ERCD_FORMAT;
    if (movie->m_reserveSet == 0 || movie->m_reserveSize == 0) return QMF_ERCD_NORESERVE;
    if (position == nullptr) return QMF_ERCD_INVALID_PARAM;
    qmf_ComputeMovieSizes(movie);
    if (!fits(moovPosition, UInt64{movie->m_moovSize} + 8)) return QMF_ERCD_OVER_DATAOFFSET;
    *position = moovPosition + movie->m_moovSize + 8;
    return 0;
}

// Handles three arrangements: no media, moov first, or media first. mediaPosition is that of the
// first media byte, so its header lies 8 bytes before it. Neighbouring parts must touch or leave a
// gap of at least 8 bytes; with fillGaps the gap becomes a free box, without it those bytes are
// not written. m_moovPosition changes only when everything succeeded.
UInt32 qmf_WriteMovieResImpl(qmf_Movie* movie, UInt64 moovPosition, UInt64 mediaPosition, UInt64 mediaSize,
                             const qmf_DateTime* creation, const qmf_DateTime* modification, bool fillGaps) {
    UInt32 r = begin_write(movie);
    if (r != 0) return r;
    qmf_ReadContext* w = movie->mp_handle->mp_readContext;
    qmf_SetWriteTimes(movie, creation, modification, true);
    UInt64 h = 0;
    UInt32 s = 0;
    compute_all(movie, &h, &s);
    const UInt64 reserve = reserve_box_size(movie);
    // The limits leave room for an 8-byte header, so that size + 8 still fits the 32-bit size
    // field: 0xFFFFFFF7 + 8 is 0xFFFFFFFF.
    if (movie->m_reserveSize > kFileLimit - 8 || !chunk_offsets_fit(movie) || mediaSize > kFileLimit - 8)
        return QMF_ERCD_OVER_DATAOFFSET;
    const UInt64 moovEnd = moovPosition + s + reserve;  // the reserve header follows moov
    if (mediaSize == 0) {
        // With a 32-byte file header, moov may start at 32 or from 40 on. A start at 36 would
        // leave 4 bytes, too few for the header of a free box.
        if (moovPosition != h && moovPosition < h + 8) return QMF_ERCD_MOOVPOS;
        if (!fits(moovPosition, s + reserve)) return QMF_ERCD_OVER_DATAOFFSET;
        if (seek(w, 0) != 0) return QMF_ERCD_FILE;
        qmf_WriteFileHeader(movie, w);
        if (moovPosition > h && fillGaps) qmf_WriteFreeBox(static_cast<UInt32>(moovPosition - h), w);
        if (seek(w, moovPosition) != 0) return QMF_ERCD_FILE;
        qmf_WriteMovieBox(movie, w);
        write_reserve_header(movie, w);
    } else if (moovPosition < mediaPosition) {
        if (moovPosition != h && moovPosition < h + 8) return QMF_ERCD_MOOVPOS;
        // Where the media begins when its header directly follows moov and the reserve. If moov
        // ends at 1032 this is 1040, and the next position allowed is 1048.
        UInt64 expected = moovEnd + 8;
        if (mediaPosition != expected && mediaPosition < expected + 8) return QMF_ERCD_MDATPOS;
        // A huge moov position may have wrapped moovEnd, but this test looks at the positions as
        // given, and nothing has been written yet.
        if (!fits(moovPosition, s + reserve) || !fits(mediaPosition, mediaSize)) return QMF_ERCD_OVER_DATAOFFSET;
        if (seek(w, 0) != 0) return QMF_ERCD_FILE;
        qmf_WriteFileHeader(movie, w);
        if (moovPosition > h && fillGaps) qmf_WriteFreeBox(static_cast<UInt32>(moovPosition - h), w);
        if (seek(w, moovPosition) != 0) return QMF_ERCD_FILE;
        qmf_WriteMovieBox(movie, w);
        write_reserve_header(movie, w);
        if (mediaPosition > expected && fillGaps) {
            // After the reserve header the file position is at the start of the reserved bytes.
            // The seek goes past them, so the free box does not land in the area.
            if (seek(w, moovEnd) != 0) return QMF_ERCD_FILE;
            qmf_WriteFreeBox(static_cast<UInt32>(mediaPosition - expected), w);
        }
        if (seek(w, mediaPosition - 8) != 0) return QMF_ERCD_FILE;
        write_box_header(static_cast<UInt32>(mediaSize + 8), qmf_Fourcc("mdat"), w);
    } else {
        // Also refuses positions below 8, so mediaPosition - 8 cannot wrap in the lines that
        // follow.
        if (mediaPosition != h + 8 && mediaPosition < h + 16) return QMF_ERCD_MDATPOS;
        UInt64 expected = mediaPosition + mediaSize;
        if (moovPosition != expected && moovPosition < expected + 8) return QMF_ERCD_MOOVPOS;
        if (!fits(mediaPosition, mediaSize) || !fits(moovPosition, s + reserve)) return QMF_ERCD_OVER_DATAOFFSET;
        if (seek(w, 0) != 0) return QMF_ERCD_FILE;
        qmf_WriteFileHeader(movie, w);
        if (mediaPosition - 8 > h && fillGaps) qmf_WriteFreeBox(static_cast<UInt32>(mediaPosition - 8 - h), w);
        if (seek(w, mediaPosition - 8) != 0) return QMF_ERCD_FILE;
        write_box_header(static_cast<UInt32>(mediaSize + 8), qmf_Fourcc("mdat"), w);
        if (moovPosition > expected && fillGaps) {
            // The file position is just behind the mdat header, so the seek steps over the
            // caller's media bytes to the gap after them.
            if (seek(w, expected) != 0) return QMF_ERCD_FILE;
            qmf_WriteFreeBox(static_cast<UInt32>(moovPosition - expected), w);
        }
        if (seek(w, moovPosition) != 0) return QMF_ERCD_FILE;
        qmf_WriteMovieBox(movie, w);
        write_reserve_header(movie, w);
    }
    r = pass_result(w);
    if (r == 0) movie->m_moovPosition = moovPosition;
    return r;
}

// Writes moov and the reserve header alone. Nothing compares the position with other parts of the
// file, so the caller must pick a place with room for both.
UInt32 qmf_WriteMoovAtImpl(qmf_Movie* movie, UInt64 position, const qmf_DateTime* creation,
                           const qmf_DateTime* modification) {
    UInt32 r = begin_write(movie);
    if (r != 0) return r;
    qmf_ReadContext* w = movie->mp_handle->mp_readContext;
    qmf_SetWriteTimes(movie, creation, modification, true);
    // Without a movie box the call succeeds, writes nothing and keeps the old m_moovPosition.
    if (movie->m_moovSize == 0) return 0;
    qmf_ComputeMovieSizes(movie);
    if (!chunk_offsets_fit(movie) || movie->m_reserveSize > kFileLimit - 8 ||
        !fits(position, UInt64{movie->m_moovSize} + reserve_box_size(movie)))
        return QMF_ERCD_OVER_DATAOFFSET;
    if (seek(w, position) != 0) return QMF_ERCD_FILE;
    qmf_WriteMovieBox(movie, w);
    write_reserve_header(movie, w);
    r = pass_result(w);
    if (r == 0) movie->m_moovPosition = position;
    return r;
}

// The header size is computed before the write, which also brings the stored box sizes up to date
// for qmf_WriteFileHeader.
UInt32 qmf_WriteFileHeaderAtImpl(qmf_Movie* movie, UInt64 position) {
    UInt32 r = begin_write(movie);
    if (r != 0) return r;
    qmf_ReadContext* w = movie->mp_handle->mp_readContext;
    if (!fits(position, qmf_ComputeHeaderSize(movie))) return QMF_ERCD_OVER_DATAOFFSET;
    if (seek(w, position) != 0) return QMF_ERCD_FILE;
    qmf_WriteFileHeader(movie, w);
    return pass_result(w);
}

// A free box is written whole, zeros included, so its full size has to fit. For other types 8
// bytes are written and checked, and the content is the caller's to write.
UInt32 qmf_WriteHeaderAtImpl(qmf_Movie* movie, UInt64 position, UInt32 size, UInt32 type) {
    UInt32 r = begin_write(movie);
    if (r != 0) return r;
    qmf_ReadContext* w = movie->mp_handle->mp_readContext;
    UInt64 bytes = type == qmf_Fourcc("free") ? size : 8;
    if (!fits(position, bytes)) return QMF_ERCD_OVER_DATAOFFSET;
    if (seek(w, position) != 0) return QMF_ERCD_FILE;
    if (type == qmf_Fourcc("free")) qmf_WriteFreeBox(size, w);
    else write_box_header(size, type, w);
    return pass_result(w);
}

// Writes the 24 bytes of a uuid box header: size, type and the 16-byte user type. The size is
// stored as given and should cover the content that the caller adds.
UInt32 qmf_WriteUuidAtImpl(qmf_Movie* movie, UInt64 position, UInt32 size, const UInt8 userType[16]) {
    UInt32 r = begin_write(movie);
    if (r != 0) return r;
    qmf_ReadContext* w = movie->mp_handle->mp_readContext;
    if (!fits(position, 24)) return QMF_ERCD_OVER_DATAOFFSET;
    if (seek(w, position) != 0) return QMF_ERCD_FILE;
    write_box_header(size, qmf_Fourcc("uuid"), w);
    qmf_WriteBytes(userType, 16, w);
    return pass_result(w);
}
