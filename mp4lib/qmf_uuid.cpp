// The private uuid boxes: the profile box (PROF), the metadata boxes (USMT with MTDT, MTDF
// and the meta-sample description MTSM) and the LICI blocks read from a file.
#include <cstring>

#include "mp4lib/qmf.h"
#include "platform/bytes/byte_order.h"

// Edits the private boxes held in memory under a movie or a track and copies out stored LICI
// blocks; nothing here writes to a file. A setter checks its handle, creates the USMT box and the
// box inside it on demand, replaces the item with the same key or adds one, and then has the sizes
// computed again. If it fails, it takes down the empty boxes it had just made, so the caller finds
// the movie without leftovers. Deleting goes by code alone and removes boxes that become empty.
// Items sit in arrays that move when they grow or shrink, so pointers to them are short-lived.
const UInt8 qmf_privateUuidTail[12] = {0x21, 0xD2, 0x4F, 0xCE, 0xBB, 0x88, 0x69, 0x5C, 0xFA, 0xC9, 0xC7, 0x40};

namespace {

// Items of this kind hold two values and a list of three-word rows; other kinds are kept as opaque
// bytes.
constexpr UInt16 kStructuredKind = 0x0101;
constexpr UInt32 kItemStep = 10;
constexpr UInt32 kMetaSampleId = 0x0000FF80;

// Makes room for one more item. A full array is copied into a zeroed one 10 items larger and
// freed, so the caller must store the returned pointer at once. Null means failure, with the old
// array and capacity intact. The capacity is 16 bits wide: going from 65530 to 65540 is refused.
template <class Item>
Item* grow_items(Item* items, UInt16 count, UInt16* capacity) {
    if (count < *capacity) return items;
    UInt32 grown = UInt32{*capacity} + kItemStep;
    if (grown > 0xFFFF) return nullptr;
    auto* bigger = static_cast<Item*>(qmf_Calloc(sizeof(Item) * grown));
    if (bigger == nullptr) return nullptr;
    // A bitwise copy: pointers owned by the items pass to the new array, and so the old one is
    // freed without releasing them.
    if (count > 0) std::memcpy(static_cast<void*>(bigger), items, sizeof(Item) * count);
    qmf_Free(items);
    *capacity = static_cast<UInt16>(grown);
    return bigger;
}

// 24 is the size of an empty box: 8 bytes of box header and 16 bytes of uuid.
UInt32 ensure_usmt(qmf_Usmt** usmt) {
    if (*usmt == nullptr) {
        *usmt = qmf_New<qmf_Usmt>();
        if (*usmt == nullptr) return QMF_ERCD_MALLOC;
        (*usmt)->m_size = 24;
    }
    return 0;
}

// Grows by exactly one row and raises the count. The new row is not initialised, so the caller has
// to fill it straight away.
UInt32 grow_profile(UInt32** words, UInt32* count, UInt32 width) {
    auto* bigger = static_cast<UInt32*>(qmf_Malloc(sizeof(UInt32) * width * (*count + 1)));
    if (bigger == nullptr) return QMF_ERCD_MALLOC;
    if (*count > 0) std::memcpy(bigger, *words, sizeof(UInt32) * width * *count);
    qmf_Free(*words);
    *words = bigger;
    ++*count;
    return 0;
}

// The entry number counts from 1. A number past the end adds one row whatever its value: with 2
// rows, entry 7 becomes the third. A row is 10 words for video and 8 for audio, and the same
// widths are used when the box is written.
UInt32 set_profile(qmf_Handle* handle, UInt32 entry, const UInt32* words, bool video) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    if (entry == 0 || words == nullptr) return QMF_ERCD_INVALID_PARAM;
    qmf_Prof& prof = handle->mp_movie->m_prof;
    UInt32 width = video ? 10 : 8;
    UInt32** array = video ? &prof.mp_video : &prof.mp_audio;
    UInt32* count = video ? &prof.m_videoCount : &prof.m_audioCount;
    UInt32 index = entry - 1;
    if (entry > *count) {
        if (grow_profile(array, count, width) != 0) return QMF_ERCD_MALLOC;
        index = *count - 1;
    }
    // The array and count are read again through their pointers here, since growing replaces the
    // array.
    std::memcpy(*array + size_t{index} * width, words, sizeof(UInt32) * width);
    qmf_ComputeProfSize(&prof);
    return 0;
}

// Stores `length` payload bytes into an MTDT item: structured (kind 0x0101) or opaque.
UInt32 fill_meta_item(qmf_MetaItem* item, UInt16 kind, UInt32 length, const UInt8* bytes) {
    if (kind == kStructuredKind) {
        if (length < 12) return QMF_ERCD_INVALID_PARAM;
        UInt32 n = ByteOrder_ReadBE32(bytes + 8);
        // The payload is two values and a row count, 12 bytes, then 12 bytes a row. Dividing the
        // length keeps a huge count from overflowing a product: 36 bytes allow at most 2 rows.
        if (n > (length - 12) / 12) return QMF_ERCD_INVALID_PARAM;
        UInt32* entries = nullptr;
        if (n > 0) {
            // The new rows are complete before the old content is freed, so an item being replaced
            // survives a failed allocation.
            entries = static_cast<UInt32*>(qmf_Malloc(sizeof(UInt32) * 3 * n));
            if (entries == nullptr) return QMF_ERCD_MALLOC;
            for (UInt32 i = 0; i < 3 * n; ++i) entries[i] = ByteOrder_ReadBE32(bytes + 12 + 4 * i);
        }
        // In a fresh slot these pointers are null, as the item array is zeroed when it grows, and
        // qmf_Free ignores them.
        qmf_Free(item->mp_entries);
        qmf_Free(item->mp_data);
        item->mp_data = nullptr;
        item->m_dataLength = 0;
        item->m_valueA = ByteOrder_ReadBE32(bytes);
        item->m_valueB = ByteOrder_ReadBE32(bytes + 4);
        item->m_entryCount = item->m_entryCapacity = n;
        item->mp_entries = entries;
        // 10 bytes of item head, 12 of fixed payload and 12 for a row: 2 rows give 46.
        item->m_size = static_cast<UInt16>(22 + 12 * n);
        return 0;
    }
    // The item's size field is 16 bits and counts its 10-byte head, so 65525 bytes is the most an
    // opaque item can carry.
    if (length > 0xFFFF - 10) return QMF_ERCD_INVALID_PARAM;
    UInt8* data = nullptr;
    if (length > 0) {
        data = static_cast<UInt8*>(qmf_Malloc(length));
        if (data == nullptr) return QMF_ERCD_MALLOC;
        std::memcpy(data, bytes, length);
    }
    qmf_Free(item->mp_data);
    qmf_Free(item->mp_entries);
    item->mp_entries = nullptr;
    item->m_entryCount = item->m_entryCapacity = 0;
    item->mp_data = data;
    item->m_dataLength = length;
    item->m_size = static_cast<UInt16>(10 + length);
    return 0;
}

// Finds the MTDT item that `code`, `language` (top bit ignored) and `kind` name, or makes
// room for a new one: its index, with *fresh set for a new item.
UInt32 find_or_add_meta(qmf_Mtdt* mtdt, UInt32 code, UInt16 language, UInt16 kind, UInt32* index, bool* fresh) {
    for (UInt32 i = 0; i < mtdt->m_count; ++i) {
        const qmf_MetaItem& item = mtdt->mp_items[i];
        if (item.m_code == code && (item.m_language & 0x7FFF) == (language & 0x7FFF) && item.m_kind == kind) {
            *index = i;
            *fresh = false;
            return 0;
        }
    }
    // The count is left alone here. The caller raises it once the item is filled, so a failed fill
    // leaves an unused slot and not a half-made item.
    qmf_MetaItem* items = grow_items(mtdt->mp_items, mtdt->m_count, &mtdt->m_capacity);
    if (items == nullptr) return QMF_ERCD_MALLOC;
    mtdt->mp_items = items;
    *index = mtdt->m_count;
    *fresh = true;
    return 0;
}

// 10 is the size of an empty MTDT: an 8-byte box header and a 16-bit item count.
UInt32 ensure_mtdt(qmf_Usmt* usmt) {
    if (usmt->mp_mtdt == nullptr) {
        usmt->mp_mtdt = qmf_New<qmf_Mtdt>();
        if (usmt->mp_mtdt == nullptr) return QMF_ERCD_MALLOC;
        usmt->mp_mtdt->m_type = qmf_Fourcc("MTDT");
        usmt->mp_mtdt->m_size = 10;
    }
    return 0;
}

// Gives the address of the pointer, so that callers can create the box or set the pointer back to
// null. Without a track it goes through handle->mp_movie, which must have been checked.
qmf_Usmt** holder_box(qmf_Handle* handle, qmf_Track* track) {
    if (track != nullptr) return &track->mp_usmt;
    return &handle->mp_movie->mp_usmt;
}

// An absent or empty block copies nothing. With useLength set, length is the room in the caller's
// buffer, and a block that does not fit is refused whole: 100 stored bytes and a length of 64 give
// QMF_ERCD_INVALID_PARAM. With useLength 0 the buffer must have room for the length that the
// matching length call reports.
UInt32 copy_lici(const qmf_Handle* handle, bool first, UInt32 useLength, UInt32 length, UInt8* bytes) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    const qmf_Movie* movie = handle->mp_movie;
    if (movie->m_liciPresent == 0) return QMF_ERCD_NODATA;
    UInt32 stored = first ? movie->m_lici1Length : movie->m_lici2Length;
    const UInt8* data = first ? movie->mp_lici1 : movie->mp_lici2;
    if (stored == 0) return 0;
    return qmf_MemMove(bytes, useLength != 0 ? length : stored, data, stored);
}

}  // namespace

// The common path for setting an MTDT item, on a movie or a track. What is missing is noted before
// it is created, so that the undo at the end removes just what this call made.
UInt32 qmf_SetMetaItemRaw(qmf_Usmt** usmt, UInt32 code, UInt16 language, UInt16 kind, UInt32 length,
                          const UInt8* bytes) {
    bool madeUsmt = *usmt == nullptr;
    if (ensure_usmt(usmt) != 0) return QMF_ERCD_MALLOC;
    bool madeMtdt = (*usmt)->mp_mtdt == nullptr;
    UInt32 r = ensure_mtdt(*usmt);
    UInt32 index = 0;
    bool fresh = false;
    if (r == 0) r = find_or_add_meta((*usmt)->mp_mtdt, code, language, kind, &index, &fresh);
    if (r == 0) {
        // The item's address is taken after find_or_add_meta, because that call may have moved the
        // array.
        qmf_MetaItem* item = &(*usmt)->mp_mtdt->mp_items[index];
        r = fill_meta_item(item, kind, length, bytes);
        if (r == 0) {
            // The key is written after the content is in place. For an existing item this changes
            // at most the top language bit, which the search ignores.
            item->m_code = code;
            item->m_language = language;
            item->m_kind = kind;
            if (fresh) ++(*usmt)->mp_mtdt->m_count;
            qmf_ComputeUsmtSize(*usmt);
            return 0;
        }
    }
    // A failed fill can leave an MTDT with an item array but no items. Both are freed and the
    // pointer cleared before the USMT is released, so that the release does not meet freed memory.
    if (madeMtdt && (*usmt)->mp_mtdt != nullptr && (*usmt)->mp_mtdt->m_count == 0) {
        qmf_Free((*usmt)->mp_mtdt->mp_items);
        qmf_Free((*usmt)->mp_mtdt);
        (*usmt)->mp_mtdt = nullptr;
    }
    if (madeUsmt) {
        qmf_ReleaseUsmt(*usmt);
        *usmt = nullptr;
    }
    return r;
}

// There is one file entry at most; a second call overwrites the first value.
UInt32 mp4_ApRc_SetFileProfileInfo(qmf_Handle* handle, UInt32 value) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    qmf_Prof& prof = handle->mp_movie->m_prof;
    prof.m_hasFileEntry = 1;
    prof.m_fileWords[0] = value;
    prof.m_fileWords[1] = 0;
    qmf_ComputeProfSize(&prof);
    return 0;
}

UInt32 mp4_ApRc_SetVideoProfileInfo(qmf_Handle* handle, UInt32 entry, const UInt32 words[10]) {
    return set_profile(handle, entry, words, true);
}

UInt32 mp4_ApRc_SetAudioProfileInfo(qmf_Handle* handle, UInt32 entry, const UInt32 words[8]) {
    return set_profile(handle, entry, words, false);
}

// Stored on the track as an opaque item of two big-endian words, 10 + 8 = 18 bytes. The key is
// constant, so a later call replaces the item.
UInt32 mp4_ApRc_SetTrackPresentationType(qmf_Track* track, UInt32 type, UInt32 second) {
    if (track == nullptr || track->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    UInt8 payload[8];
    ByteOrder_WriteBE32(payload, type);
    ByteOrder_WriteBE32(payload + 4, second);
    return qmf_SetMetaItemRaw(&track->mp_usmt, 10, 0x55C4, 0, sizeof payload, payload);
}

// A null track selects the movie's box. Null bytes are accepted with length 0, which suits opaque
// items; a structured one still needs its 12 fixed bytes and is refused further down.
UInt32 mp4_ApRc_AddMetaDataItemRaw(qmf_Handle* handle, qmf_Track* track, UInt32 code, UInt16 language,
                                   UInt16 encoding, UInt32 length, const UInt8* bytes) {
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    if (handle->mp_movie == nullptr) return QMF_ERCD_FORMAT;
    if (length > 0 && bytes == nullptr) return QMF_ERCD_INVALID_PARAM;
    return qmf_SetMetaItemRaw(holder_box(handle, track), code, language, encoding, length, bytes);
}

// Adds a structured item without rows, or resets an existing one to that state, and hands back its
// address for mp4_ApRc_AddMdstEntry. The movie must already have a USMT box. The address holds
// until the item array grows or a delete rebuilds it.
UInt32 mp4_ApRc_AddMetaDataItem(qmf_Handle* handle, UInt32 code, UInt16 language, UInt16 encoding, UInt32 value,
                                qmf_MetaItem** item) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    if (encoding != kStructuredKind || item == nullptr) return QMF_ERCD_INVALID_PARAM;
    qmf_Usmt* usmt = handle->mp_movie->mp_usmt;
    if (usmt == nullptr) return QMF_ERCD_HANDLE;
    // The zeros after the value become the second value and a row count of 0, which gives an item
    // size of 22.
    UInt8 payload[12] = {};
    ByteOrder_WriteBE32(payload, value);
    UInt32 r = qmf_SetMetaItemRaw(&handle->mp_movie->mp_usmt, code, language, encoding, sizeof payload, payload);
    if (r != 0) return r;
    qmf_Mtdt* mtdt = handle->mp_movie->mp_usmt->mp_mtdt;
    // The raw setter does not say where it put the item, so it is looked up again with the same
    // key rule.
    for (UInt32 i = 0; i < mtdt->m_count; ++i) {
        qmf_MetaItem& candidate = mtdt->mp_items[i];
        if (candidate.m_code == code && (candidate.m_language & 0x7FFF) == (language & 0x7FFF) &&
            candidate.m_kind == encoding) {
            *item = &candidate;
            return 0;
        }
    }
    return QMF_ERCD_INTERNAL;
}

// Sets a text of at most 32 bytes in the MTDF box. Unlike MTDT items, the language is compared in
// full here, top bit included.
UInt32 mp4_ApRc_SetMetaTextItem(qmf_Handle* handle, qmf_Track* track, UInt32 code, UInt16 language, UInt16 encoding,
                                UInt32 length, const UInt8* text) {
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    if (length > 32 || (length > 0 && text == nullptr)) return QMF_ERCD_INVALID_PARAM;
    if (handle->mp_movie == nullptr) return QMF_ERCD_FORMAT;
    qmf_Usmt** usmt = holder_box(handle, track);
    bool madeUsmt = *usmt == nullptr;
    if (ensure_usmt(usmt) != 0) return QMF_ERCD_MALLOC;
    // A reference to the pointer inside the USMT, so that clearing it on failure also unlinks the
    // freed box.
    qmf_Mtdf*& mtdf = (*usmt)->mp_mtdf;
    bool madeMtdf = mtdf == nullptr;
    if (mtdf == nullptr) {
        mtdf = qmf_New<qmf_Mtdf>();
        if (mtdf != nullptr) {
            mtdf->m_type = qmf_Fourcc("MTDF");
            mtdf->m_size = 10;
        }
    }
    // An index equal to the count stands for a new item; a match below replaces it with the place
    // of the existing one.
    UInt32 index = mtdf != nullptr ? mtdf->m_count : 0;
    if (mtdf != nullptr) {
        for (UInt32 i = 0; i < mtdf->m_count; ++i) {
            const qmf_TextItem& item = mtdf->mp_items[i];
            if (item.m_code == code && item.m_language == language && item.m_kind == encoding) index = i;
        }
    }
    // Called for a replacement as well, which keeps the index below the capacity in both cases. A
    // full array of 10 therefore becomes 20 even when no item is added.
    qmf_TextItem* items = mtdf != nullptr ? grow_items(mtdf->mp_items, mtdf->m_count, &mtdf->m_capacity) : nullptr;
    if (items == nullptr) {
        if (madeMtdf && mtdf != nullptr) {
            qmf_Free(mtdf);
            mtdf = nullptr;
        }
        if (madeUsmt) {
            qmf_ReleaseUsmt(*usmt);
            *usmt = nullptr;
        }
        return QMF_ERCD_MALLOC;
    }
    mtdf->mp_items = items;
    if (index >= mtdf->m_capacity) return QMF_ERCD_INVALID_PARAM;
    qmf_TextItem& item = mtdf->mp_items[index];
    // Cleared first, so the text bytes past length are zero. A 3-byte text gives a size of 13, and
    // the writer puts out size - 10 bytes of it.
    item = qmf_TextItem{};
    item.m_size = static_cast<UInt16>(10 + length);
    item.m_code = code;
    item.m_language = language;
    item.m_kind = encoding;
    if (length > 0) std::memcpy(item.m_text, text, length);
    // A text that fills the field loses its last byte to the terminating zero; shorter ones are
    // already followed by zeros.
    if (length == 32) item.m_text[31] = 0;
    if (index == mtdf->m_count) ++mtdf->m_count;
    qmf_ComputeUsmtSize(*usmt);
    return 0;
}

// A movie has one MTSM. If it exists it is returned as it is and the dates are not used. A new one
// is filled in completely before it is linked to the USMT.
UInt32 mp4_ApRc_CreateMetaSampleBox(qmf_Handle* handle, const qmf_DateTime* creation,
                                    const qmf_DateTime* modification, qmf_Mtsm** box) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    if (creation == nullptr || modification == nullptr || box == nullptr) return QMF_ERCD_INVALID_PARAM;
    qmf_Movie* movie = handle->mp_movie;
    bool madeUsmt = movie->mp_usmt == nullptr;
    if (ensure_usmt(&movie->mp_usmt) != 0) return QMF_ERCD_MALLOC;
    if (movie->mp_usmt->mp_mtsm == nullptr) {
        auto* mtsm = qmf_New<qmf_Mtsm>();
        if (mtsm == nullptr) {
            if (madeUsmt) {
                qmf_ReleaseUsmt(movie->mp_usmt);
                movie->mp_usmt = nullptr;
            }
            return QMF_ERCD_MALLOC;
        }
        mtsm->m_type = qmf_Fourcc("MTSM");
        // A 12-byte full header and five words make 32. The sizes of 16 below are a full header
        // and a 4-byte count, for lists that are still empty.
        mtsm->m_mthd.m_size = 32;
        mtsm->m_mthd.m_type = qmf_Fourcc("MTHD");
        UInt32 seconds = 0;
        // A failed conversion may leave a partial sum or 0xFFFFFFFF in seconds, so it is set back
        // to 0.
        if (qmf_DateTimeToSeconds(creation, &seconds) != 0) seconds = 0;
        mtsm->m_mthd.m_words[0] = seconds;
        if (qmf_DateTimeToSeconds(modification, &seconds) != 0) seconds = 0;
        mtsm->m_mthd.m_words[1] = seconds;
        mtsm->m_mthd.m_words[2] = kMetaSampleId;
        mtsm->m_dinf.m_type = qmf_Fourcc("dinf");
        mtsm->m_dinf.m_dref.m_type = qmf_Fourcc("dref");
        mtsm->m_dinf.m_dref.m_size = 16;
        mtsm->m_stsd.m_type = qmf_Fourcc("stsd");
        mtsm->m_stsd.m_size = 16;
        mtsm->m_mdst.m_type = qmf_Fourcc("MDST");
        mtsm->m_mdst.m_size = 16;
        movie->mp_usmt->mp_mtsm = mtsm;
        qmf_ComputeUsmtSize(movie->mp_usmt);
    }
    *box = movie->mp_usmt->mp_mtsm;
    return 0;
}

// Adds a five-word row to the MDST list and, in the item, a three-word reference to it. The item
// has to be a structured one, since its size is set by the formula for rows.
UInt32 mp4_ApRc_AddMdstEntry(qmf_MetaItem* item, qmf_Mtsm* box, UInt32 value1, UInt32 value2, UInt32 value3) {
    if (item == nullptr || box == nullptr) return QMF_ERCD_HANDLE;
    if (value1 == 0) return QMF_ERCD_INVALID_PARAM;
    qmf_Mdst& mdst = box->m_mdst;
    // Both lists get their room before either is written. A failed second allocation leaves spare
    // capacity, but no row without its reference.
    if (mdst.m_count == mdst.m_capacity) {
        UInt32 capacity = mdst.m_capacity + kItemStep;
        auto* bigger = static_cast<UInt32*>(qmf_Malloc(sizeof(UInt32) * 5 * capacity));
        if (bigger == nullptr) return QMF_ERCD_MALLOC;
        if (mdst.m_count > 0) std::memcpy(bigger, mdst.mp_entries, sizeof(UInt32) * 5 * mdst.m_count);
        qmf_Free(mdst.mp_entries);
        mdst.mp_entries = bigger;
        mdst.m_capacity = capacity;
    }
    if (item->m_entryCount == item->m_entryCapacity) {
        UInt32 capacity = item->m_entryCapacity + kItemStep;
        auto* bigger = static_cast<UInt32*>(qmf_Malloc(sizeof(UInt32) * 3 * capacity));
        if (bigger == nullptr) return QMF_ERCD_MALLOC;
        if (item->m_entryCount > 0) std::memcpy(bigger, item->mp_entries, sizeof(UInt32) * 3 * item->m_entryCount);
        qmf_Free(item->mp_entries);
        item->mp_entries = bigger;
        item->m_entryCapacity = capacity;
    }
    UInt32* entry = mdst.mp_entries + size_t{mdst.m_count} * 5;
    entry[0] = value1;
    entry[1] = value2;
    entry[2] = value3;
    entry[3] = 0;
    entry[4] = 0;
    ++mdst.m_count;
    UInt32* reference = item->mp_entries + size_t{item->m_entryCount} * 3;
    reference[0] = box->m_mthd.m_words[2];
    // The count has just been raised, so the row number counts from 1: the first row is referred
    // to as 1.
    reference[1] = mdst.m_count;
    reference[2] = 0;
    ++item->m_entryCount;
    item->m_size = static_cast<UInt16>(22 + 12 * item->m_entryCount);
    qmf_ComputeMtsmSize(box);
    return 0;
}

// The new entry makes the dref larger, so the boxes around it need their sizes computed again.
UInt32 mp4_ApRc_AddMetaSampleDataRef(qmf_Mtsm* box, const char* location, qmf_DataRefEntry** entry) {
    if (box == nullptr) return QMF_ERCD_HANDLE;
    if (entry == nullptr) return QMF_ERCD_INVALID_PARAM;
    UInt32 r = qmf_AppendDataRef(&box->m_dinf.m_dref, location, entry);
    if (r == 0) qmf_ComputeMtsmSize(box);
    return r;
}

// Gives the room that mp4_ApPs_GetLiciData1 needs. A present but empty block reports 0, while a
// movie without LICI data gives QMF_ERCD_NODATA.
UInt32 mp4_ApPs_GetLiciData1Length(qmf_Handle* handle, UInt32* length) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    if (handle->mp_movie->m_liciPresent == 0) return QMF_ERCD_NODATA;
    if (length == nullptr) return QMF_ERCD_INVALID_PARAM;
    *length = handle->mp_movie->m_lici1Length;
    return 0;
}

UInt32 mp4_ApPs_GetLiciData2Length(qmf_Handle* handle, UInt32* length) {
    if (handle == nullptr || handle->mp_movie == nullptr) return QMF_ERCD_HANDLE;
    if (handle->mp_movie->m_liciPresent == 0) return QMF_ERCD_NODATA;
    if (length == nullptr) return QMF_ERCD_INVALID_PARAM;
    *length = handle->mp_movie->m_lici2Length;
    return 0;
}

UInt32 mp4_ApPs_GetLiciData1(qmf_Handle* handle, UInt32 useLength, UInt32 length, UInt8* bytes) {
    return copy_lici(handle, true, useLength, length, bytes);
}

UInt32 mp4_ApPs_GetLiciData2(qmf_Handle* handle, UInt32 useLength, UInt32 length, UInt8* bytes) {
    return copy_lici(handle, false, useLength, length, bytes);
}

namespace {

// Keeps the items whose code is not `code` in a new array of exactly their number; 8194 when
// none has it, 1 when the new array cannot be had (nothing changed).
template <class Item, class Release>
UInt32 keep_other_items(Item** items, UInt16* count, UInt16* capacity, UInt32 code, Release&& release) {
    // A first pass that only counts, so that a missing code or a failed allocation is found before
    // an item is touched.
    UInt32 kept = 0;
    for (UInt32 i = 0; i < *count; ++i) kept += (*items)[i].m_code != code ? 1 : 0;
    if (kept == *count) return QMF_ERCD_NOTFOUND;
    Item* fresh = nullptr;
    if (kept > 0) {
        fresh = static_cast<Item*>(qmf_Calloc(sizeof(Item) * kept));
        if (fresh == nullptr) return QMF_ERCD_MALLOC;
    }
    UInt32 at = 0;
    for (UInt32 i = 0; i < *count; ++i) {
        // Kept items are copied bitwise and go on owning their memory in the new array; release
        // runs for the dropped ones alone.
        if ((*items)[i].m_code != code) fresh[at++] = (*items)[i];
        else release((*items)[i]);
    }
    qmf_Free(*items);
    *items = fresh;
    *count = static_cast<UInt16>(kept);
    *capacity = static_cast<UInt16>(kept);
    return 0;
}

// Removes the items with this code whatever their language and kind. Without a track the movie
// must have a moov box.
UInt32 delete_meta_items(qmf_Handle* handle, qmf_Track* track, UInt32 code, bool text) {
    if (handle == nullptr) return QMF_ERCD_HANDLE;
    if (handle->mp_movie == nullptr || (track == nullptr && handle->mp_movie->m_moovSize == 0)) return QMF_ERCD_FORMAT;
    qmf_Usmt** usmt = holder_box(handle, track);
    if (*usmt == nullptr) return QMF_ERCD_NOTFOUND;
    qmf_Usmt& box = **usmt;
    if (text) {
        if (box.mp_mtdf == nullptr || box.mp_mtdf->mp_items == nullptr) return QMF_ERCD_NOTFOUND;
        // Text items hold their text inside the struct, so there is nothing to release.
        UInt32 r = keep_other_items(&box.mp_mtdf->mp_items, &box.mp_mtdf->m_count, &box.mp_mtdf->m_capacity, code,
                                    [](qmf_TextItem&) {});
        if (r != 0) return r;
        // With no items kept, the array is already null, so freeing the box itself is enough.
        if (box.mp_mtdf->m_count == 0) {
            qmf_Free(box.mp_mtdf);
            box.mp_mtdf = nullptr;
        }
    } else {
        if (box.mp_mtdt == nullptr || box.mp_mtdt->mp_items == nullptr) return QMF_ERCD_NOTFOUND;
        UInt32 r = keep_other_items(&box.mp_mtdt->mp_items, &box.mp_mtdt->m_count, &box.mp_mtdt->m_capacity, code,
                                    [](qmf_MetaItem& item) {
                                        qmf_Free(item.mp_data);
                                        qmf_Free(item.mp_entries);
                                    });
        if (r != 0) return r;
        if (box.mp_mtdt->m_count == 0) {
            qmf_Free(box.mp_mtdt);
            box.mp_mtdt = nullptr;
        }
    }
    // The USMT goes when its last inner box has gone, so no empty 24-byte box is left to be
    // written.
    if (box.mp_mtdf == nullptr && box.mp_mtdt == nullptr && box.mp_mtsm == nullptr) {
        qmf_ReleaseUsmt(*usmt);
        *usmt = nullptr;
    }
    if (track != nullptr) track->m_timeUpdateFlags |= 1;
    handle->mp_movie->m_timeUpdateFlags |= 1;
    return 0;
}

}  // namespace

UInt32 mp4_ApRc_DeleteMetaTextItem(qmf_Handle* handle, qmf_Track* track, UInt32 code) {
    return delete_meta_items(handle, track, code, true);
}

UInt32 mp4_ApRc_DeleteMetaDataItem(qmf_Handle* handle, qmf_Track* track, UInt32 code) {
    return delete_meta_items(handle, track, code, false);
}
