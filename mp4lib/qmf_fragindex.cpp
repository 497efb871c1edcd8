// The fragment random access index while a fragmented movie is recorded: entries made as
// random access samples are added, grouped at each fragment end, completed when their
// fragment is built (traf number) and written (moof offset), then sized and written as mfra.
#include <cstring>

#include "mp4lib/qmf.h"

namespace {

constexpr UInt32 kEntryGrowth = 100;
constexpr UInt32 kListGrowth = 10;

// Grows an array of `T` to hold one more element: 0 or QMF_ERCD_MALLOC.
template <class T>
UInt32 grow(T** items, UInt32 count, UInt32* capacity, UInt32 step) {
    // A null array is allocated even if the capacity says there is room. With a step of 100, the
    // first entry makes room for 100 and the 101st for 200. On failure the old array and its
    // capacity stay as they were; on success, pointers into the old array are dead.
    if (count < *capacity && *items != nullptr) return 0;
    UInt32 wanted = (count > *capacity ? count : *capacity) + step;
    auto* bigger = static_cast<T*>(qmf_Calloc(sizeof(T) * wanted));
    if (bigger == nullptr) return QMF_ERCD_MALLOC;
    if (*items != nullptr && count > 0) std::memcpy(static_cast<void*>(bigger), *items, sizeof(T) * count);
    qmf_Free(*items);
    *items = bigger;
    *capacity = wanted;
    return 0;
}

// The search stops at the first larger id, so the tracks must stand in rising order of id.
// qmf_AddRandomAccessEntry keeps that order when it inserts one.
qmf_TrackRandomAccess* find_track(const qmf_FragmentRandomAccess* index, UInt32 trackId) {
    for (UInt32 i = 0; i < index->m_trackCount; ++i) {
        if (index->mp_tracks[i].m_trackId == trackId) return &index->mp_tracks[i];
        if (index->mp_tracks[i].m_trackId > trackId) break;
    }
    return nullptr;
}

qmf_FragmentIndexRecord* find_record(const qmf_FragmentRandomAccess* index, UInt32 sequenceNumber, UInt32* at) {
    for (UInt32 i = 0; i < index->m_recordCount; ++i) {
        if (index->mp_records[i].m_sequenceNumber == sequenceNumber) {
            if (at != nullptr) *at = i;
            return &index->mp_records[i];
        }
    }
    return nullptr;
}

// All entries of a track share one width per number, so each code follows the widest value seen.
// Codes do not shrink when an entry is rewritten with a smaller number.
void widen_numbers(qmf_TrackRandomAccess* track, const qmf_RandomAccessEntry& entry) {
    track->m_trafCode = qmf_WidenSizeCode(entry.m_trafNumber, track->m_trafCode);
    track->m_trunCode = qmf_WidenSizeCode(entry.m_trunNumber, track->m_trunCode);
    track->m_sampleCode = qmf_WidenSizeCode(entry.m_sampleNumber, track->m_sampleCode);
}

UInt32 tfra_size(const qmf_TrackRandomAccess& track) {
    // An entry has 16 bytes of time and offset in version 1, or 8 otherwise, plus one byte for
    // each of three numbers; each code adds the bytes beyond that one. Ten version 1 entries with
    // codes of 0 take 24 + 10 * 19 = 214 bytes.
    UInt64 perEntry = (track.m_version == 1 ? 19 : 11) + track.m_trafCode + track.m_trunCode + track.m_sampleCode;
    UInt64 size = 24 + UInt64{track.m_entryCount} * perEntry;
    // Zero can stand for a size beyond 32 bits because a real one is at least 24.
    return size > 0xFFFFFFFFull ? 0 : static_cast<UInt32>(size);
}

void write_sized(UInt32 value, UInt32 code, qmf_ReadContext* context) {
    // Writes code + 1 bytes, highest first: 300 with code 1 becomes 0x01 0x2C.
    for (UInt32 b = code + 1; b-- > 0;) qmf_WriteU8(static_cast<UInt8>(value >> (8 * b)), context);
}

}  // namespace

// The code is the byte count less one: 255 needs 0, 256 needs 1 and 70000 needs 2. The larger of
// the needed and the given code is returned.
UInt32 qmf_WidenSizeCode(UInt32 value, UInt32 code) {
    UInt32 needed = value > 0xFFFFFF ? 3 : value >= 0x10000 ? 2 : value >= 0x100 ? 1 : 0;
    return needed > code ? needed : code;
}

UInt32 qmf_CreateFragmentRandomAccess(qmf_FragmentRandomAccess** index) {
    if (index == nullptr) return QMF_ERCD_INVALID_PARAM;
    *index = qmf_New<qmf_FragmentRandomAccess>();
    return *index != nullptr ? 0 : QMF_ERCD_MALLOC;
}

UInt32 qmf_AddRandomAccessEntry(qmf_FragmentRandomAccess* index, UInt32 trackId, UInt64 time, UInt32 trunNumber,
                                UInt32 sampleNumber) {
    if (index == nullptr) return QMF_ICD_NULL_OBJECT;
    qmf_TrackRandomAccess* track = find_track(index, trackId);
    if (track == nullptr) {
        if (grow(&index->mp_tracks, index->m_trackCount, &index->m_trackCapacity, kListGrowth) != 0)
            return QMF_ERCD_MALLOC;
        // The new track goes in front of the first larger id. The array was grown beforehand, so
        // the move has a free slot at its end.
        UInt32 at = 0;
        while (at < index->m_trackCount && index->mp_tracks[at].m_trackId < trackId) ++at;
        std::memmove(static_cast<void*>(&index->mp_tracks[at + 1]), &index->mp_tracks[at],
                     sizeof(qmf_TrackRandomAccess) * (index->m_trackCount - at));
        index->mp_tracks[at] = qmf_TrackRandomAccess{};
        index->mp_tracks[at].m_trackId = trackId;
        index->mp_tracks[at].m_version = 1;
        ++index->m_trackCount;
        track = &index->mp_tracks[at];
    }
    if (grow(&track->mp_entries, track->m_entryCount, &track->m_entryCapacity, kEntryGrowth) != 0)
        return QMF_ERCD_MALLOC;
    // The traf number and the moof offset are still unknown and stay 0 until
    // qmf_SetFragmentTrafNumber and qmf_SetFragmentMoofOffset fill them in. Entries are appended
    // as they come, so callers add them in rising time, which the binary search below needs.
    qmf_RandomAccessEntry entry{time, 0, 0, trunNumber, sampleNumber};
    widen_numbers(track, entry);
    track->mp_entries[track->m_entryCount] = entry;
    index->m_sizeValid = 0;
    if (track->m_openGroups == 0) track->m_openGroups = 1;
    ++track->m_entryCount;
    return 0;
}

UInt32 qmf_CloseRandomAccessGroup(qmf_FragmentRandomAccess* index, UInt32 trackId) {
    if (index == nullptr) return QMF_ICD_NULL_OBJECT;
    qmf_TrackRandomAccess* track = find_track(index, trackId);
    if (track == nullptr || track->m_openGroups == 0) return 0;
    ++track->m_closedGroups;
    // Groups are ranges of entry numbers counted from 1. If the first group has 3 entries it is 1
    // to 3, and two more entries make the next one 4 to 5. One range is held per track, so a
    // record has to take it before the next group is closed.
    track->m_groupFirst = track->m_groupLast + 1;
    track->m_groupLast = track->m_entryCount;
    track->m_openGroups = 0;
    return 0;
}

// Moves the closed group of each track into a record for this fragment, which later calls find by
// its sequence number. Groups still open stay behind for a later record.
UInt32 qmf_BeginFragmentIndexRecord(qmf_FragmentRandomAccess* index, UInt32 sequenceNumber) {
    if (index == nullptr) return QMF_ICD_NULL_OBJECT;
    if (grow(&index->mp_records, index->m_recordCount, &index->m_recordCapacity, kListGrowth) != 0)
        return QMF_ERCD_MALLOC;
    qmf_FragmentIndexRecord record{};
    record.m_sequenceNumber = sequenceNumber;
    for (UInt32 i = 0; i < index->m_trackCount; ++i) {
        qmf_TrackRandomAccess& track = index->mp_tracks[i];
        if (track.m_closedGroups == 0) continue;
        if (grow(&record.mp_elements, record.m_elementCount, &record.m_elementCapacity, kListGrowth) != 0) {
            qmf_Free(record.mp_elements);
            return QMF_ERCD_MALLOC;
        }
        --track.m_closedGroups;
        record.mp_elements[record.m_elementCount++] =
            qmf_FragmentIndexElement{track.m_trackId, track.m_groupFirst, track.m_groupLast, 0, 0};
    }
    // The copy in the index now owns the element array; qmf_ReleaseFragmentIndexRecord or
    // qmf_DestroyFragmentRandomAccess frees it.
    index->mp_records[index->m_recordCount++] = record;
    return 0;
}

UInt32 qmf_SetFragmentTrafNumber(qmf_FragmentRandomAccess* index, UInt32 sequenceNumber, UInt32 trackId,
                                 UInt32 trafNumber) {
    if (index == nullptr) return QMF_ICD_NULL_OBJECT;
    qmf_FragmentIndexRecord* record = find_record(index, sequenceNumber, nullptr);
    // A sequence number without a record is no error: there is then nothing to complete.
    if (record == nullptr) return 0;
    for (UInt32 e = 0; e < record->m_elementCount; ++e) {
        qmf_FragmentIndexElement& element = record->mp_elements[e];
        if (element.m_trackId != trackId) continue;
        qmf_TrackRandomAccess* track = find_track(index, trackId);
        // The element's range is checked against the entries now held, since the loop below
        // indexes the array with it.
        if (track == nullptr || element.m_lastEntry > track->m_entryCount) return QMF_ICD_ARRAY_INDEX;
        for (UInt32 n = element.m_firstEntry; n <= element.m_lastEntry; ++n) {
            track->mp_entries[n - 1].m_trafNumber = trafNumber;
            widen_numbers(track, track->mp_entries[n - 1]);
        }
        element.m_trafSet = 1;
        index->m_sizeValid = 0;
        return 0;
    }
    return 0;
}

// One moof offset serves the whole fragment, so every element of the record gets it, while the
// traf number is set for one track at a time.
UInt32 qmf_SetFragmentMoofOffset(qmf_FragmentRandomAccess* index, UInt32 sequenceNumber, UInt64 moofOffset) {
    if (index == nullptr) return QMF_ICD_NULL_OBJECT;
    qmf_FragmentIndexRecord* record = find_record(index, sequenceNumber, nullptr);
    if (record == nullptr) return 0;
    for (UInt32 e = 0; e < record->m_elementCount; ++e) {
        qmf_FragmentIndexElement& element = record->mp_elements[e];
        qmf_TrackRandomAccess* track = find_track(index, element.m_trackId);
        if (track == nullptr || element.m_lastEntry > track->m_entryCount) return QMF_ICD_ARRAY_INDEX;
        for (UInt32 n = element.m_firstEntry; n <= element.m_lastEntry; ++n) {
            track->mp_entries[n - 1].m_moofOffset = moofOffset;
            widen_numbers(track, track->mp_entries[n - 1]);
        }
        element.m_moofSet = 1;
    }
    index->m_sizeValid = 0;
    return 0;
}

UInt32 qmf_ReleaseFragmentIndexRecord(qmf_FragmentRandomAccess* index, UInt32 sequenceNumber) {
    if (index == nullptr) return QMF_ICD_NULL_OBJECT;
    UInt32 at = 0;
    qmf_FragmentIndexRecord* record = find_record(index, sequenceNumber, &at);
    if (record == nullptr) return 0;
    for (UInt32 e = 0; e < record->m_elementCount; ++e) {
        // Once the record is gone its entries can no longer be completed. The mark makes
        // qmf_CalcFragmentRandomAccessSize refuse from then on, so an index with gaps is not
        // written.
        if (record->mp_elements[e].m_trafSet == 0 || record->mp_elements[e].m_moofSet == 0) index->m_inconsistent = 1;
    }
    qmf_Free(record->mp_elements);
    std::memmove(static_cast<void*>(&index->mp_records[at]), &index->mp_records[at + 1],
                 sizeof(qmf_FragmentIndexRecord) * (index->m_recordCount - at - 1));
    --index->m_recordCount;
    return 0;
}

UInt32 qmf_CalcFragmentRandomAccessSize(qmf_FragmentRandomAccess* index) {
    if (index == nullptr) return QMF_ICD_NULL_OBJECT;
    if (index->m_inconsistent != 0) return QMF_ERCD_FRAGMENT_PENDING;
    // 8 bytes for the mfra header and 16 for the closing mfro box; an index without tracks is thus
    // 24 bytes long.
    UInt64 size = 8 + 16;
    for (UInt32 i = 0; i < index->m_trackCount; ++i) {
        const qmf_TrackRandomAccess& track = index->mp_tracks[i];
        // A group not yet handed to a record still has entries without traf number and moof
        // offset.
        if (track.m_openGroups != 0 || track.m_closedGroups != 0) return QMF_ERCD_FRAGMENT_PENDING;
        UInt32 tfra = tfra_size(track);
        if (tfra == 0) return QMF_ERCD_OVER_RANGE;
        size += tfra;
    }
    // Entries given to a fragment that is still being written are not complete either.
    for (UInt32 r = 0; r < index->m_recordCount; ++r) {
        const qmf_FragmentIndexRecord& record = index->mp_records[r];
        for (UInt32 e = 0; e < record.m_elementCount; ++e) {
            if (record.mp_elements[e].m_trafSet == 0 || record.mp_elements[e].m_moofSet == 0)
                return QMF_ERCD_FRAGMENT_PENDING;
        }
    }
    if (size > 0xFFFFFFFFull) return QMF_ERCD_OVER_RANGE;
    index->m_mfraSize = static_cast<UInt32>(size);
    index->m_sizeValid = 1;
    return 0;
}

UInt32 qmf_GetFragmentRandomAccessSize(qmf_FragmentRandomAccess* index, UInt32* size) {
    if (index == nullptr) return QMF_ICD_NULL_OBJECT;
    if (index->m_sizeValid == 0) {
        UInt32 r = qmf_CalcFragmentRandomAccessSize(index);
        if (r != 0) return r;
    }
    if (size != nullptr) *size = index->m_mfraSize;
    return 0;
}

// A size that is no longer valid is worked out again first, which also repeats the test for
// incomplete entries. The size has to be final before writing starts, as it stands in the first
// field and again in the last.
UInt32 qmf_WriteFragmentRandomAccessBox(qmf_FragmentRandomAccess* index, qmf_ReadContext* context, UInt64 position) {
    if (index == nullptr || context == nullptr) return QMF_ICD_NULL_OBJECT;
    if (index->m_sizeValid == 0) {
        UInt32 r = qmf_CalcFragmentRandomAccessSize(index);
        if (r != 0) return r;
    }
    if (qmf_SeekAbs(context->mp_file, position) != 0) return QMF_ERCD_FILE;
    context->m_writeFailed = 0;
    qmf_WriteU32BE(index->m_mfraSize, context);
    qmf_WriteU32BE(qmf_Fourcc("mfra"), context);
    for (UInt32 i = 0; i < index->m_trackCount && context->m_writeFailed == 0; ++i) {
        const qmf_TrackRandomAccess& track = index->mp_tracks[i];
        qmf_WriteU32BE(tfra_size(track), context);
        qmf_WriteU32BE(qmf_Fourcc("tfra"), context);
        qmf_WriteU32BE(track.m_version << 24, context);
        qmf_WriteU32BE(track.m_trackId, context);
        // Two bits per code: traf in bits 4 and 5, trun in bits 2 and 3, sample in bits 0 and 1.
        // Codes 0, 1 and 2 give 0x06.
        qmf_WriteU32BE((track.m_trafCode << 4) | (track.m_trunCode << 2) | track.m_sampleCode, context);
        qmf_WriteU32BE(track.m_entryCount, context);
        for (UInt32 e = 0; e < track.m_entryCount && context->m_writeFailed == 0; ++e) {
            const qmf_RandomAccessEntry& entry = track.mp_entries[e];
            if (track.m_version == 1) {
                qmf_WriteU32BE(static_cast<UInt32>(entry.m_time >> 32), context);
                qmf_WriteU32BE(static_cast<UInt32>(entry.m_time), context);
                qmf_WriteU32BE(static_cast<UInt32>(entry.m_moofOffset >> 32), context);
                qmf_WriteU32BE(static_cast<UInt32>(entry.m_moofOffset), context);
            } else {
                qmf_WriteU32BE(static_cast<UInt32>(entry.m_time), context);
                qmf_WriteU32BE(static_cast<UInt32>(entry.m_moofOffset), context);
            }
            write_sized(entry.m_trafNumber, track.m_trafCode, context);
            write_sized(entry.m_trunNumber, track.m_trunCode, context);
            write_sized(entry.m_sampleNumber, track.m_sampleCode, context);
        }
    }
    qmf_WriteU32BE(16, context);
    qmf_WriteU32BE(qmf_Fourcc("mfro"), context);
    qmf_WriteU32BE(0, context);
    // The mfra size in the last four bytes lets a reader at the end of the file step back to the
    // start of the box.
    qmf_WriteU32BE(index->m_mfraSize, context);
    return context->m_writeFailed != 0 ? QMF_ERCD_FILE : 0;
}

UInt32 qmf_FindFragmentBeforeTime(const qmf_FragmentRandomAccess* index, UInt32 trackId, UInt64 time, UInt32* found,
                                  UInt64* moofOffset) {
    *found = 0;
    if (index == nullptr) return 0;
    const qmf_TrackRandomAccess* track = find_track(index, trackId);
    // An entry at exactly `time` does not count. This test also makes sure that the search ends
    // with `low` at 1 or more, so low - 1 is a real index.
    if (track == nullptr || track->m_entryCount == 0 || track->mp_entries[0].m_time >= time) return 0;
    UInt32 low = 0, high = track->m_entryCount;
    // Finds the first entry at or after the time; the one before it is the answer. With entries at
    // 0, 1000 and 2000, a time of 1000 ends with low = 1 and gives the entry at 0.
    while (low < high) {
        UInt32 middle = low + (high - low) / 2;
        if (track->mp_entries[middle].m_time < time) low = middle + 1;
        else high = middle;
    }
    *moofOffset = track->mp_entries[low - 1].m_moofOffset;
    *found = 1;
    return 0;
}

UInt32 qmf_GetLastRandomAccessEntry(const qmf_FragmentRandomAccess* index, UInt32 trackId, UInt32* found,
                                    qmf_RandomAccessEntry* entry) {
    *found = 0;
    if (index == nullptr) return 0;
    const qmf_TrackRandomAccess* track = find_track(index, trackId);
    if (track == nullptr || track->m_entryCount == 0) return 0;
    *entry = track->mp_entries[track->m_entryCount - 1];
    *found = 1;
    return 0;
}
