// Sample descriptions: visual, audio, graphics and PNG entries, their AVC configuration and
// elementary stream descriptor, and the decoder-configuration queries.
#include <cstring>

#include "mp4lib/qmf.h"

namespace {

// The number of `entry` in the data reference list, or 0 when it is not there.
UInt32 data_ref_number(const qmf_Dref* dref, const qmf_DataRefEntry* entry) {
    UInt32 n = 1;
    for (qmf_DataRefEntry* e = dref->mp_first; e != nullptr; e = e->mp_next, ++n) {
        if (e == entry) return n;
    }
    return 0;
}

void append_entry(qmf_Stsd* stsd, qmf_SampleEntry* entry) {
    entry->mp_stsd = stsd;
    entry->m_number = stsd->m_entryCount + 1;
    qmf_SampleEntry** link = &stsd->mp_first;
    while (*link != nullptr) link = &(*link)->mp_next;
    *link = entry;
    ++stsd->m_entryCount;
}

void set_visual(qmf_VisualPart* part, UInt16 width, UInt16 height, UInt32 hres, UInt32 vres) {
    part->m_width = width;
    part->m_height = height;
    part->m_horizontalResolution = hres;
    part->m_verticalResolution = vres;
    part->m_frameCount = 1;
    part->m_predefined3 = 0xFFFF;
}

// A new entry of `track`, checked against its handler and data references.
UInt32 new_track_entry(qmf_Track* track, UInt32 handler, UInt32 type, qmf_DataRefEntry* dataRef,
                       qmf_SampleEntry** created) {
    if (track->m_hdlr.m_handlerType != handler) return QMF_ERCD_MEDIATYPE;
    UInt32 number = dataRef != nullptr ? data_ref_number(&track->m_dinf.m_dref, dataRef) : 0;
    if (number == 0) return QMF_ERCD_NODATAREF;
    auto* entry = qmf_New<qmf_SampleEntry>();
    if (entry == nullptr) return QMF_ERCD_MALLOC;
    entry->m_type = type;
    entry->m_dataRefIndex = static_cast<UInt16>(number);
    entry->mp_dataRef = dataRef;
    entry->m_handler = handler;
    entry->mp_track = track;
    *created = entry;
    return 0;
}

void add_to_track(qmf_Track* track, qmf_SampleEntry* entry) {
    if (track->m_stsd.m_size == 0) {
        track->m_stsd.m_size = 16;
        track->m_stsd.m_type = qmf_Fourcc("stsd");
    }
    append_entry(&track->m_stsd, entry);
    if (track->mp_currentDescription == nullptr) track->mp_currentDescription = entry;
}

bool takes_esds(const qmf_SampleEntry* entry) {
    return (entry->m_type == qmf_Fourcc("mp4v") && entry->m_handler == qmf_Fourcc("vide")) ||
           (entry->m_type == qmf_Fourcc("mp4a") && entry->m_handler == qmf_Fourcc("soun"));
}

// Replaces the entry's descriptor bytes by `length` bytes (none for 0).
UInt32 store_esds(qmf_SampleEntry* entry, UInt32 length, const UInt8* bytes) {
    if (length == 0) {
        if (entry->mp_esds != nullptr) {
            qmf_Free(entry->mp_esds->mp_bytes);
            qmf_Free(entry->mp_esds);
            entry->mp_esds = nullptr;
        }
        return 0;
    }
    auto* copy = static_cast<UInt8*>(qmf_Malloc(length));
    if (copy == nullptr) return QMF_ERCD_MALLOC;
    std::memcpy(copy, bytes, length);
    if (entry->mp_esds == nullptr) {
        entry->mp_esds = qmf_New<qmf_Esds>();
        if (entry->mp_esds == nullptr) {
            qmf_Free(copy);
            return QMF_ERCD_MALLOC;
        }
        entry->mp_esds->m_type = qmf_Fourcc("esds");
    }
    qmf_Free(entry->mp_esds->mp_bytes);
    entry->mp_esds->mp_bytes = copy;
    entry->mp_esds->m_length = length;
    entry->mp_esds->m_size = 12 + length;
    return 0;
}

UInt32 add_param_set(qmf_SampleEntry* entry, bool sequence, UInt16 length, const UInt8* bytes) {
    if (entry == nullptr) return QMF_ERCD_HANDLE;
    if (entry->m_type != qmf_Fourcc("avc1")) return QMF_ERCD_CODECTYPE;
    qmf_AvcC* avcC = entry->mp_avcC;
    if (avcC == nullptr) return QMF_ERCD_FORMAT;
    qmf_PagedArray** sets = sequence ? &avcC->mp_sps : &avcC->mp_pps;
    UInt32 limit = sequence ? 31 : 255;
    if (*sets != nullptr && (*sets)->m_count >= limit) return QMF_ERCD_PARAMSET_FULL;
    if (*sets == nullptr && qmf_PagedArray_Create(sizeof(qmf_ParamSet), 8, sets) != 0) return QMF_ERCD_MALLOC;
    qmf_ParamSet set{length, nullptr};
    if (length > 0) {
        if (bytes == nullptr) return QMF_ERCD_INVALID_PARAM;
        set.mp_bytes = static_cast<UInt8*>(qmf_Malloc(length));
        if (set.mp_bytes == nullptr) return QMF_ERCD_MALLOC;
        std::memcpy(set.mp_bytes, bytes, length);
    }
    if (qmf_PagedArray_Append(*sets, &set) != 0) {
        qmf_Free(set.mp_bytes);
        return QMF_ERCD_MALLOC;
    }
    qmf_ComputeAvcCSize(avcC);
    return 0;
}

}  // namespace

UInt32 mp4_ApRc_AddVideoSampleDes(qmf_Track* track, const qmf_VideoSampleDesParam* param, qmf_SampleEntry** entry) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (param == nullptr || entry == nullptr) return QMF_ERCD_INVALID_PARAM;
    qmf_SampleEntry* created = nullptr;
    UInt32 r = new_track_entry(track, qmf_Fourcc("vide"), param->m_entryType, param->mp_dataRef, &created);
    if (r != 0) return r;
    if (param->m_formatType != QMF_FORMAT_TYPE) {
        qmf_ReleaseSampleEntry(created);
        return QMF_ERCD_FORMATTYPE;
    }
    created->m_part = QMF_PART_VISUAL;
    set_visual(&created->m_visual, param->m_width, param->m_height, param->m_horizontalResolution,
               param->m_verticalResolution);
    created->m_visual.m_depth = 0x0018;
    if (param->m_entryType == qmf_Fourcc("avc1")) {
        created->m_visual.m_compressorName[0] = 10;
        std::memcpy(created->m_visual.m_compressorName + 1, "AVC Coding", 10);
    }
    add_to_track(track, created);
    *entry = created;
    return 0;
}

UInt32 mp4_ApRc_AddAudioSampleDes(qmf_Track* track, const qmf_AudioSampleDesParam* param, qmf_SampleEntry** entry) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (param == nullptr || entry == nullptr) return QMF_ERCD_INVALID_PARAM;
    qmf_SampleEntry* created = nullptr;
    UInt32 r = new_track_entry(track, qmf_Fourcc("soun"), param->m_entryType, param->mp_dataRef, &created);
    if (r != 0) return r;
    created->m_part = QMF_PART_AUDIO;
    created->m_audio.m_channelCount = param->m_channelCount;
    created->m_audio.m_sampleSize = 16;
    created->m_audio.m_sampleRate = param->m_sampleRate;
    add_to_track(track, created);
    *entry = created;
    return 0;
}

UInt32 mp4_ApRc_AddGraphicsSampleDes(qmf_Track* track, const qmf_GraphicsSampleDesParam* param,
                                     qmf_SampleEntry** entry) {
    if (track == nullptr) return QMF_ERCD_HANDLE;
    if (param == nullptr || entry == nullptr) return QMF_ERCD_INVALID_PARAM;
    qmf_SampleEntry* created = nullptr;
    UInt32 r = new_track_entry(track, qmf_Fourcc("GRAP"), param->m_entryType, param->mp_dataRef, &created);
    if (r != 0) return r;
    created->m_part = QMF_PART_GRAPHICS;
    qmf_GraphicsPart& g = created->m_graphics;
    g.m_value1 = param->m_value1;
    g.m_value2 = param->m_value2;
    g.m_value3 = param->m_value3;
    g.m_value4 = param->m_value4;
    g.m_value5 = param->m_value5;
    g.m_value6 = param->m_value6;
    g.m_value7 = param->m_value7;
    g.m_value8Word = UInt32{param->m_value8} << 24;
    add_to_track(track, created);
    *entry = created;
    return 0;
}

UInt32 mp4_ApRc_AddPngSampleDes(qmf_Mtsm* box, const qmf_PngSampleDesParam* param, UInt32* count) {
    if (box == nullptr) return QMF_ERCD_HANDLE;
    if (param == nullptr || param->m_entryType != qmf_Fourcc("PNG ")) return QMF_ERCD_INVALID_PARAM;
    UInt32 number = param->mp_dataRef != nullptr ? data_ref_number(&box->m_dinf.m_dref, param->mp_dataRef) : 0;
    if (number == 0) return QMF_ERCD_NODATAREF;
    auto* entry = qmf_New<qmf_SampleEntry>();
    if (entry == nullptr) return QMF_ERCD_MALLOC;
    entry->m_type = param->m_entryType;
    entry->m_dataRefIndex = static_cast<UInt16>(number);
    entry->mp_dataRef = param->mp_dataRef;
    entry->m_handler = qmf_Fourcc("vide");
    entry->m_part = QMF_PART_VISUAL;
    set_visual(&entry->m_visual, param->m_width, param->m_height, param->m_horizontalResolution,
               param->m_verticalResolution);
    append_entry(&box->m_stsd, entry);
    if (count != nullptr) *count = box->m_stsd.m_entryCount;
    return 0;
}

UInt32 mp4_ApRc_SetAVCConfig(qmf_SampleEntry* entry, const UInt8 config[4]) {
    if (entry == nullptr) return QMF_ERCD_HANDLE;
    if (entry->m_type != qmf_Fourcc("avc1")) return QMF_ERCD_CODECTYPE;
    if (config == nullptr || config[3] == 2 || config[3] > 3) return QMF_ERCD_INVALID_PARAM;
    if (entry->mp_avcC == nullptr) {
        entry->mp_avcC = qmf_New<qmf_AvcC>();
        if (entry->mp_avcC == nullptr) return QMF_ERCD_MALLOC;
        entry->mp_avcC->m_type = qmf_Fourcc("avcC");
        entry->mp_avcC->m_configurationVersion = 1;
        entry->mp_avcC->m_spsByte = 0xE0;
    }
    qmf_AvcC* avcC = entry->mp_avcC;
    avcC->m_profile = config[0];
    avcC->m_compatibility = config[1];
    avcC->m_level = config[2];
    avcC->m_lengthByte = static_cast<UInt8>(0xFC | config[3]);
    qmf_ComputeAvcCSize(avcC);
    return 0;
}

UInt32 mp4_ApRc_AddAVCSeqParamSet(qmf_SampleEntry* entry, UInt16 length, const UInt8* bytes) {
    return add_param_set(entry, true, length, bytes);
}

UInt32 mp4_ApRc_AddAVCPicParamSet(qmf_SampleEntry* entry, UInt16 length, const UInt8* bytes) {
    return add_param_set(entry, false, length, bytes);
}

UInt32 mp4_ApRc_SetMpeg4ESDesByParam(qmf_SampleEntry* entry, UInt8 objectType, UInt8 streamType, UInt32 bufferSize,
                                     UInt32 maxBitrate, UInt32 avgBitrate, UInt32 decoderInfoLength,
                                     const UInt8* decoderInfo, Int32 formatType) {
    if (entry == nullptr) return QMF_ERCD_HANDLE;
    if (!takes_esds(entry)) return QMF_ERCD_CODECTYPE;
    if (entry->m_handler == qmf_Fourcc("soun") && formatType != QMF_FORMAT_TYPE)
        return QMF_ERCD_INTERNAL;
    if (decoderInfoLength > 0 && decoderInfo == nullptr) return QMF_ERCD_INVALID_PARAM;
    qmf_EsDescriptor* holder = nullptr;
    UInt32 total = 0;
    UInt32 r = qmf_SetEsDescriptorByParam(&holder, objectType, streamType, bufferSize, maxBitrate, avgBitrate,
                                          decoderInfoLength, decoderInfo, &total);
    if (r != 0) return r;
    auto* buffer = static_cast<UInt8*>(qmf_port_Malloc(total));
    if (buffer == nullptr) r = QMF_ERCD_MALLOC;
    if (r == 0) r = qmf_WriteEsDescriptor(holder, total, buffer);
    if (r == 0) r = store_esds(entry, total, buffer);
    qmf_port_Free(buffer);
    qmf_FreeEsDescriptor(holder);
    return r;
}

UInt32 mp4_ApRc_SetMpeg4ESDes(qmf_SampleEntry* entry, UInt32 length, const UInt8* bytes) {
    if (entry == nullptr) return QMF_ERCD_HANDLE;
    if (!takes_esds(entry)) return QMF_ERCD_CODECTYPE;
    if (length > 0 && bytes == nullptr) return QMF_ERCD_INVALID_PARAM;
    return store_esds(entry, length, bytes);
}

UInt32 mp4_ApRc_SelectSampleDes(qmf_SampleEntry* entry) {
    if (entry == nullptr || entry->mp_track == nullptr) return QMF_ERCD_HANDLE;
    return qmf_ActivateSampleDescription(entry);
}

// ---- decoder configuration queries ----------------------------------------------------------------------

namespace {

UInt32 parse_entry(qmf_SampleEntry* description, qmf_EsDescriptor** parsed) {
    if (description->mp_esds == nullptr || description->mp_esds->m_length == 0) return QMF_ERCD_FORMAT;
    UInt32 r = qmf_ParseEsDescriptor(description->mp_esds->m_length, description->mp_esds->mp_bytes, parsed);
    if (r == QMF_ERCD_MALLOC) return r;
    if (r != 0) return QMF_ERCD_FORMAT;
    if ((*parsed)->m_decoderConfigPresent == 0) {
        qmf_FreeEsDescriptor(*parsed);
        return QMF_ERCD_FORMAT;
    }
    return 0;
}

}  // namespace

UInt32 mp4_ApPs_GetDecoderConfig(qmf_SampleEntry* description, qmf_DecoderConfig* config) {
    if (description == nullptr) return QMF_ERCD_HANDLE;
    if (config == nullptr) return QMF_ERCD_INVALID_PARAM;
    qmf_EsDescriptor* parsed = nullptr;
    UInt32 r = parse_entry(description, &parsed);
    if (r != 0) return r;
    config->m_objectTypeIndication = parsed->m_objectTypeIndication;
    config->m_streamType = parsed->m_streamType;
    config->m_bufferSizeDB = parsed->m_bufferSizeDB;
    config->m_maxBitrate = parsed->m_maxBitrate;
    config->m_avgBitrate = parsed->m_avgBitrate;
    config->m_decoderSpecificInfoLength = parsed->m_dsiLength;
    qmf_FreeEsDescriptor(parsed);
    return 0;
}

UInt32 mp4_ApPs_GetDecoderSpecificInfo(qmf_SampleEntry* description, UInt32 useLength, UInt32 length, UInt8* bytes) {
    if (description == nullptr) return QMF_ERCD_HANDLE;
    qmf_EsDescriptor* parsed = nullptr;
    UInt32 r = parse_entry(description, &parsed);
    if (r != 0) return r;
    UInt32 size = useLength != 0 ? length : parsed->m_dsiLength;
    r = parsed->m_dsiLength == 0 ? 0 : qmf_MemMove(bytes, size, parsed->mp_dsi, parsed->m_dsiLength);
    qmf_FreeEsDescriptor(parsed);
    return r;
}
