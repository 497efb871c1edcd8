// The index object, shared by the files that make up its API (files and states, entry
// operations, extension blocks). Not for users of the library: they hold a qmf_AviIndex
// through avi_lib.h only.
#pragma once

#include "avindex/lib/avi_db_internal.h"

// States of the index object and the sub-states of its thumbnail and extension files.
inline constexpr uint8_t kAviStateCreated = 1;
inline constexpr uint8_t kAviStateOtherVersion = 2;
inline constexpr uint8_t kAviStateIncomplete = 17;
inline constexpr uint8_t kAviStateUsable = 18;
inline constexpr uint8_t kAviThumbNone = 0x21, kAviThumbRecorded = 0x22;
inline constexpr uint8_t kAviExtNone = 0x31, kAviExtRecorded = 0x32;
// The work buffer in which entry operations format records before they move them.
inline constexpr uint32_t kAviWorkBufferSize = 4132;

struct qmf_AviIndex {
    uint8_t state;
    uint8_t thumbState;
    uint8_t extState;
    uint16_t formatVersion;
    uint16_t minorVersion;
    uint32_t readPermitted;
    uint32_t writePermitted;
    uint8_t listOrderMode;
    uint32_t thumbAccess;
    qmf_AviAreaConfig thumbConfig;  // of the first thumbnail file read, for the next areas
    qmf_AviDb* db;
    qmf_AviPedaAccessor* accessor;
    uint8_t work[kAviWorkBufferSize];
};

// The object and its state: 4 without an object, 17 unless the state is one of those given.
inline uint32_t avi_index_state(const qmf_AviIndex* index, uint8_t a, uint8_t b = 0, uint8_t c = 0) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint8_t s = index->state;
    return s == a || (b != 0 && s == b) || (c != 0 && s == c) ? 0 : QMF_AVI_ERR_STATE;
}

// The common preamble of the entry operations: a usable index (else 17), and the entry's
// kind, read from the entry (its failures pass up), compared with the kind wanted (16389).
uint32_t avi_index_entry_of_kind(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t kind);

// The same preamble giving the entry's kind and class (kind read first).
uint32_t avi_index_kind_class(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* kind, uint8_t* cls);
// A usable index and an entry whose class is the one wanted (16389 otherwise).
uint32_t avi_index_entry_of_class(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t cls);

// Writes a content's item 2 {previous, next} with no state or kind check; its neighbours'
// items stay as they are (qmf_AviApi_LinkContent re-points them).
uint32_t qmf_AviApi_SetContentLinks(qmf_AviIndex* index, qmf_AviEntryId content, qmf_AviEntryId previous,
                                    qmf_AviEntryId next);
