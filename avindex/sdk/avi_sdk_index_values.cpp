// The SDK wrappers of the values that belong to the index as a whole: the header record's
// words, times and flags, the 16 bytes of record 2, the index information record (label,
// option word, byte pairs), the named values, the registries' entries, the default time
// zone, and the descriptors of the property data blocks, the thumbnail files and the
// extension data files.
#include <cstring>

#include "avindex/lib/avi_bytes.h"
#include "avindex/sdk/avi_sdk_frame.h"

namespace {

// Function codes for the log, one to a wrapper. The order is by number and not by the order of the
// wrappers below. Some gaps belong to avi_sdk_header_values.cpp, such as 0x801D, 0x80AF and
// 0x80B0, so check there before giving a gap to a new wrapper.
enum : uint32_t {
    kAviSdkGetHeaderWord4 = 0x801A,
    kAviSdkSetHeaderWord4 = 0x801B,
    kAviSdkGetIndexHeaderValue = 0x801C,
    kAviSdkGetHeaderFlags = 0x801E,
    kAviSdkGetHeaderFlag30 = 0x801F,
    kAviSdkGetHeaderFlag31 = 0x8020,
    kAviSdkGetHeaderWord16 = 0x8021,
    kAviSdkGetHeaderWord20 = 0x8022,
    kAviSdkGetLastMovieFileName = 0x8023,
    kAviSdkSetLastMovieFileName = 0x8024,
    kAviSdkGetNextContentId = 0x8026,
    kAviSdkGetNamedValueCount = 0x8027,
    kAviSdkGetNamedValueList = 0x8028,
    kAviSdkGetNamedValueSize = 0x8029,
    kAviSdkGetNamedValueByKey = 0x802A,
    kAviSdkGetUnusedNamedValueKey = 0x802B,
    kAviSdkGetProfileInfoEntry = 0x802E,
    kAviSdkGetPropBlockSize = 0x802F,
    kAviSdkGetPropBlockTableCount = 0x8030,
    kAviSdkGetPropBlockTable = 0x8031,
    kAviSdkGetGroupSetEntry = 0x8032,
    kAviSdkGetDefaultTimeZone = 0x8033,
    kAviSdkSetDefaultTimeZone = 0x8034,
    kAviSdkHasThumbnailTable = 0x8035,
    kAviSdkGetThumbnailSlotSize = 0x8036,
    kAviSdkGetThumbnailTableItemCount = 0x8037,
    kAviSdkGetThumbnailTableList = 0x8038,
    kAviSdkHasExtDataTable = 0x8039,
    kAviSdkGetExtDataTableWord0 = 0x803A,
    kAviSdkGetExtDataTableCount = 0x803B,
    kAviSdkGetExtDataTableList = 0x803C,
    kAviSdkGetHeaderValues = 0x80AD,
    kAviSdkGetHeaderWord0 = 0x80AE,
    kAviSdkGetHeaderFlag17 = 0x80B1,
    kAviSdkSetHeaderFlag17 = 0x80B2,
    kAviSdkGetHeaderFlag16 = 0x80B3,
    kAviSdkSetHeaderFlag16 = 0x80B4,
    kAviSdkGetModificationTimeZone = 0x80B5,
    kAviSdkGetPropBlockWord4 = 0x80B7,
    kAviSdkGetPropBlockWord8 = 0x80B8,
    kAviSdkSetIndexInfoName = 0x80BA,
    kAviSdkGetIndexInfoFlags = 0x80BB,
    kAviSdkSetIndexInfoMode = 0x80BD,
    kAviSdkSetIndexInfoFlag0 = 0x80BF,
    kAviSdkGetBytePairCount = 0x80C0,
    kAviSdkGetBytePairList = 0x80C1,
    kAviSdkAddBytePair = 0x80C2,
    kAviSdkDeleteBytePair = 0x80C3,
    kAviSdkGetThumbnailFileCount = 0x80C4,
    kAviSdkGetThumbnailFileRecord = 0x80C5,
    kAviSdkGetThumbnailFileWord10 = 0x80C6,
    kAviSdkGetThumbnailFileWord14 = 0x80C7,
    kAviSdkGetExtDataTableWord4 = 0x80C8,
    kAviSdkGetExtDataTableWord8 = 0x80C9,
    kAviSdkGetPropBlockCount = 0x811D,
    kAviSdkSetManagedContCateFlags = 0x8165,
    kAviSdkGetManagedContCateFlags = 0x8166,
};

// The size of a file's item as the tables hand it out: its 12-byte name and its block or
// slot count, big-endian.
constexpr uint32_t kAviSdkFileItemSize = 16;

// The common way to the library for the wrappers below: their lambdas run with a handle that is
// not null and with the owner's lock held. A wrapper that needs several library reads makes them
// in one lambda, so that no other user of the lock can change the index between them. The statuses
// returned here are library statuses; the caller of the wrapper gets what avi_sdk_Fail converts
// them to.
template <typename Call>
uint32_t values_on_index(CS_AviAcsr* owner, uint32_t code, uint32_t line, Call call) {
    return avi_sdk_OnIndex(owner, code, line, [&](qmf_AviIndex* h) {
        return h != nullptr ? call(h) : uint32_t{QMF_AVI_ERR_NULL_OBJECT};
    });
}

// Items of a file table one by one into the caller's 16-byte items; the library checks the
// range before anything is written.
template <typename Read>
uint32_t file_items(uint32_t startIndex, uint32_t count, uint32_t* items, Read read) {
    // A null buffer is refused only when there is something to write; a request for no items may
    // come without one.
    if (count != 0 && items == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviFileEntryInfo probe{};
    // A request for no items still goes to the library, so the caller gets its status for the
    // start index and the state of the index. The probe only gives the call a valid address; its
    // content is not used.
    if (count == 0) return read(startIndex, 0u, &probe);
    // The caller's array is typed as 32-bit words but filled as bytes. Each item takes four words,
    // so three items need 12 words or 48 bytes.
    uint8_t* out = reinterpret_cast<uint8_t*>(items);
    for (uint32_t i = 0; i < count; ++i) {
        qmf_AviFileEntryInfo item{};
        // Reads one item at a time because the library's item structure is not the 16-byte form
        // handed out; each is converted before the next is read. On a failure the loop ends at
        // once, so the caller must not use the buffer then: if the read fails at i = 1, item 0 is
        // already written.
        const uint32_t r = read(startIndex + i, 1u, &item);
        if (r != 0) return r;
        // For i = 2 the item starts at byte 32: the name fills bytes 32 to 43 and the count bytes
        // 44 to 47. The item size must stay the name length plus the four bytes of the count, or
        // neighbouring items would overlap or leave gaps.
        std::memcpy(out + i * kAviSdkFileItemSize, item.fileId, kQmfAviFileIdLength);
        // The count is stored high byte first whatever the machine's own order: 512 blocks give
        // the bytes 00 00 02 00. A caller on a little-endian machine has to convert the fourth
        // word of an item before using it as a number.
        avi_put_be32(out + i * kAviSdkFileItemSize + kQmfAviFileIdLength, item.blockCount);
    }
    return 0;
}

// A 32-bit answer as the caller's flag: written on every call, 0 when the call fails.
template <typename Call>
uint32_t flag_of(uint32_t* flag, Call call) {
    // The library writes to a local word, so the caller's flag never holds a raw bit value: an
    // answer of 0x40000000 becomes 1. A null flag is accepted and the status is still returned.
    uint32_t word = 0;
    const uint32_t r = call(&word);
    if (flag != nullptr) *flag = (r == 0 && word != 0) ? 1 : 0;
    return r;
}

// A thumbnail file's word or record: without the thumbnail table the table is absent (9),
// not an index out of its range.
template <typename Call>
uint32_t thumb_word(qmf_AviIndex* h, Call call) {
    // The call is made first and the table is asked about only after a range status, so a
    // successful read costs no second library call.
    const uint32_t r = call();
    if (r != QMF_AVI_ERR_RANGE) return r;
    // Starts at 1 so that only a clear answer changes the status: the question must succeed and
    // must give 0. If it fails, the range status stays. For file index 0 without a thumbnail table
    // the result is "absent"; for an index past the end of an existing table it remains "out of
    // range".
    uint32_t present = 1;
    return qmf_AviApi_HasThumbnailArea(h, &present) == 0 && present == 0 ? uint32_t{QMF_AVI_ERR_ABSENT} : r;
}

}  // namespace

// ---- the header record -----------------------------------------------------------------------

uint32_t avi_sdk_GetHeaderWord0(CS_AviAcsr* owner, uint16_t* value) {
    // The creator's owner id; avi_sdk_GetHeaderWord2 reads the modifier's, which lies next to it
    // in the record.
    return values_on_index(owner, kAviSdkGetHeaderWord0, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetCreatorOwnerId(h, value); });
}

// The number in the name is the byte position of the field in the header record, here the creation
// time, and not its width.
uint32_t avi_sdk_GetHeaderWord4(CS_AviAcsr* owner, uint32_t* value) {
    return values_on_index(owner, kAviSdkGetHeaderWord4, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetIndexCreationTime(h, value); });
}

uint32_t avi_sdk_SetHeaderWord4(CS_AviAcsr* owner, uint32_t value) {
    return values_on_index(owner, kAviSdkSetHeaderWord4, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_SetIndexCreationTime(h, value); });
}

// The reading side of avi_sdk_SetIndexHeaderValue: despite the general name, it is the
// modification time and nothing else of the header.
uint32_t avi_sdk_GetIndexHeaderValue(CS_AviAcsr* owner, uint32_t* time) {
    return values_on_index(owner, kAviSdkGetIndexHeaderValue, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetIndexModificationTime(h, time); });
}

// The whole flag word in one read. Its low 16 bits are the zone that
// avi_sdk_GetModificationTimeZone returns, so a caller testing flags must mask them off.
uint32_t avi_sdk_GetHeaderFlags(CS_AviAcsr* owner, uint32_t* word) {
    return values_on_index(owner, kAviSdkGetHeaderFlags, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetIndexFlagWord(h, word); });
}

// The header's own flag for thumbnails. avi_sdk_HasThumbnailTable asks the library about the
// thumbnail area instead, through another call, so the two answers have different sources.
uint32_t avi_sdk_GetHeaderFlag30(CS_AviAcsr* owner, uint32_t* flag) {
    return values_on_index(owner, kAviSdkGetHeaderFlag30, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetThumbnailPresentFlag(h, flag); });
}

// The header's flag for the extension data, as distinct from the question avi_sdk_HasExtDataTable
// puts to the library about the area itself.
uint32_t avi_sdk_GetHeaderFlag31(CS_AviAcsr* owner, uint32_t* flag) {
    return values_on_index(owner, kAviSdkGetHeaderFlag31, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetExtensionPresentFlag(h, flag); });
}

uint32_t avi_sdk_GetHeaderFlag16(CS_AviAcsr* owner, uint32_t* flag) {
    return values_on_index(owner, kAviSdkGetHeaderFlag16, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetIndexFlag16(h, flag); });
}

// The caller's value goes to the library as it is; nothing in this layer reduces it to 0 or 1.
uint32_t avi_sdk_SetHeaderFlag16(CS_AviAcsr* owner, uint32_t flag) {
    return values_on_index(owner, kAviSdkSetHeaderFlag16, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_SetIndexFlag16(h, flag); });
}

uint32_t avi_sdk_GetHeaderFlag17(CS_AviAcsr* owner, uint32_t* flag) {
    return values_on_index(owner, kAviSdkGetHeaderFlag17, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetIndexFlag17(h, flag); });
}

uint32_t avi_sdk_SetHeaderFlag17(CS_AviAcsr* owner, uint32_t flag) {
    return values_on_index(owner, kAviSdkSetHeaderFlag17, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_SetIndexFlag17(h, flag); });
}

// The low 16 bits of the flag word, as the signed zone they hold.
uint32_t avi_sdk_GetModificationTimeZone(CS_AviAcsr* owner, int16_t* offset) {
    return values_on_index(owner, kAviSdkGetModificationTimeZone, __LINE__, [&](qmf_AviIndex* h) {
        // The library writes 32 bits here, so the answer needs a local of that width; the caller's
        // 16-bit variable would be overrun.
        uint32_t low = 0;
        const uint32_t r = qmf_AviApi_GetIndexFlagLow(h, &low);
        // The cast restores the sign that the setter's cast removed: 0xFFC4 becomes -60. After a
        // failure the caller's variable keeps its old value.
        if (r == 0 && offset != nullptr) *offset = static_cast<int16_t>(low);
        return r;
    });
}

// Gives the area capacity as a 32-bit value: the 16 is the field's byte position, not a number of
// bits.
uint32_t avi_sdk_GetHeaderWord16(CS_AviAcsr* owner, uint32_t* value) {
    return values_on_index(owner, kAviSdkGetHeaderWord16, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetAreaCapacity(h, value); });
}

uint32_t avi_sdk_GetHeaderWord20(CS_AviAcsr* owner, uint32_t* value) {
    return values_on_index(owner, kAviSdkGetHeaderWord20, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetIndexWord20(h, value); });
}

// The serial comes in two 32-bit parts, the high one first. A caller joining them must widen the
// high part before shifting: high 1 and low 2 make 0x100000002.
uint32_t avi_sdk_GetNextContentId(CS_AviAcsr* owner, uint32_t* highWord, uint32_t* lowWord) {
    return values_on_index(owner, kAviSdkGetNextContentId, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetNextContentSerial(h, highWord, lowWord); });
}

// The seven values of the header record, its first seven fields in their order.
uint32_t avi_sdk_GetHeaderValues(CS_AviAcsr* owner, uint16_t* word0, uint16_t* word2, uint32_t* word4,
                                 uint32_t* time8, uint32_t* flags12, uint32_t* word16, uint32_t* word20) {
    // The numbers in the parameter names are byte positions: two 16-bit fields at 0 and 2, then
    // 32-bit fields from 4 to 20 in steps of four. The record is read once, so the seven values
    // belong to the same state, which separate calls of the single getters cannot promise.
    return values_on_index(owner, kAviSdkGetHeaderValues, __LINE__, [&](qmf_AviIndex* h) {
        qmf_AviIndexHeader head{};
        const uint32_t r = qmf_AviApi_GetIndexHeaderRecord(h, &head);
        // Leaves before any output is touched, so a failed call changes none of the caller's
        // variables.
        if (r != 0) return r;
        // Each output is optional: a caller that needs only some of the values passes null for the
        // others.
        if (word0 != nullptr) *word0 = head.creatorOwnerId;
        if (word2 != nullptr) *word2 = head.modifierOwnerId;
        if (word4 != nullptr) *word4 = head.creationTime;
        if (time8 != nullptr) *time8 = head.modificationTime;
        if (flags12 != nullptr) *flags12 = head.flagWord;
        if (word16 != nullptr) *word16 = head.areaCapacity;
        if (word20 != nullptr) *word20 = head.word20;
        // The suffix matters: a plain 0 would be an int, and the lambda's returns would no longer
        // agree on one type.
        return 0u;
    });
}

// ---- record 2 and the index information record --------------------------------------------------

uint32_t avi_sdk_GetLastMovieFileName(CS_AviAcsr* owner, void* name) {
    // The name speaks of a movie file, but the library call reads the index's unique id. There is
    // no length parameter, so the buffer must have room for all 16 bytes, and they are to be
    // treated as bytes and not as text.
    return values_on_index(owner, kAviSdkGetLastMovieFileName, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetIndexUniqueId(h, static_cast<uint8_t*>(name));
    });
}

// Replaces the index's unique id. Exactly as for the reading side, the length is fixed and not
// passed, so the source must provide the full 16 bytes.
uint32_t avi_sdk_SetLastMovieFileName(CS_AviAcsr* owner, const void* name) {
    return values_on_index(owner, kAviSdkSetLastMovieFileName, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_SetIndexUniqueId(h, static_cast<const uint8_t*>(name));
    });
}

uint32_t avi_sdk_SetIndexInfoName(CS_AviAcsr* owner, uint16_t code, const void* name) {
    return values_on_index(owner, kAviSdkSetIndexInfoName, __LINE__, [&](qmf_AviIndex* h) {
        // Tested inside the lambda, after the object: with both a null object and a null name the
        // caller gets the null-object status. Being inside, the refusal is also logged.
        if (name == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_SetIndexLabel(h, code, static_cast<const uint8_t*>(name));
    });
}

// Returns the option word whole; the high bits alone come from avi_sdk_GetManagedContCateFlags.
uint32_t avi_sdk_GetIndexInfoFlags(CS_AviAcsr* owner, uint32_t* word) {
    return values_on_index(owner, kAviSdkGetIndexInfoFlags, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetIndexOptionWord(h, word); });
}

uint32_t avi_sdk_SetIndexInfoMode(CS_AviAcsr* owner, uint32_t value) {
    return values_on_index(owner, kAviSdkSetIndexInfoMode, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_SetListOrderMode(h, value); });
}

uint32_t avi_sdk_SetIndexInfoFlag0(CS_AviAcsr* owner, uint32_t flag) {
    return values_on_index(owner, kAviSdkSetIndexInfoFlag0, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_SetIndexOptionFlag(h, flag); });
}

// Bits 27-31 of the option word replaced by the caller's, the rest kept.
uint32_t avi_sdk_SetManagedContCateFlags(CS_AviAcsr* owner, uint32_t flags) {
    // Bits 27-31 correspond to the mask 0xF8000000. The keeping of the other bits is the work of
    // this one library call, so the caller needs no read before it, and no second lock between a
    // read and a write.
    return values_on_index(owner, kAviSdkSetManagedContCateFlags, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_SetIndexOptionHighBits(h, flags); });
}

uint32_t avi_sdk_GetManagedContCateFlags(CS_AviAcsr* owner, uint32_t* flags) {
    return values_on_index(owner, kAviSdkGetManagedContCateFlags, __LINE__, [&](qmf_AviIndex* h) {
        // Refused here before the library is asked, so a null pointer gives the bad-argument
        // status whatever the state of the option word.
        if (flags == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_GetIndexOptionHighBits(h, flags);
    });
}

// The number of pairs, not of bytes: a buffer for the whole list is twice as long.
uint32_t avi_sdk_GetBytePairCount(CS_AviAcsr* owner, uint16_t* count) {
    return values_on_index(owner, kAviSdkGetBytePairCount, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetCodePairCount(h, count); });
}

// Each pair takes two bytes in the buffer, so a count of 3 needs 6 bytes. startIndex counts pairs
// as well.
uint32_t avi_sdk_GetBytePairList(CS_AviAcsr* owner, uint32_t startIndex, uint32_t count, uint8_t* pairs) {
    return values_on_index(owner, kAviSdkGetBytePairList, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetCodePairList(h, startIndex, count, pairs); });
}

uint32_t avi_sdk_AddBytePair(CS_AviAcsr* owner, const uint8_t* pair) {
    return values_on_index(owner, kAviSdkAddBytePair, __LINE__, [&](qmf_AviIndex* h) {
        // The test has to come first because the next statement reads through the pointer itself,
        // unlike the wrappers that only pass theirs on.
        if (pair == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        // Exactly two bytes are read and go on in their order, the first as the library's first
        // code byte.
        return qmf_AviApi_AddCodePair(h, pair[0], pair[1]);
    });
}

// Takes the position in the list and not the key byte. A position found with
// avi_sdk_GetBytePairList comes from an earlier lock, so where other threads change the list, it
// may name another pair by now.
uint32_t avi_sdk_DeleteBytePair(CS_AviAcsr* owner, uint32_t index) {
    return values_on_index(owner, kAviSdkDeleteBytePair, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_DeleteCodePair(h, index); });
}

// ---- named values --------------------------------------------------------------------------

uint32_t avi_sdk_GetNamedValueCount(CS_AviAcsr* owner, uint16_t* count) {
    // Gives the number of values for a following avi_sdk_GetNamedValueList, which takes it as its
    // first number.
    return values_on_index(owner, kAviSdkGetNamedValueCount, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetIndexStringCount(h, count); });
}

// Two bytes a value: its key and the length of its name with the terminator.
uint32_t avi_sdk_GetNamedValueList(CS_AviAcsr* owner, uint32_t count, uint32_t startIndex, void* buffer) {
    // The order changes on the way: this wrapper takes the count before the start index, the
    // library the start index first. A call with 5 and 0 reads five values from the first one and
    // fills 10 bytes of the buffer. Swapped arguments would compile, since both are uint32_t.
    return values_on_index(owner, kAviSdkGetNamedValueList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetIndexStringList(h, startIndex, count, static_cast<uint8_t*>(buffer));
    });
}

// Keys are one byte in the library although the parameter has 32 bits, so a caller passes 0 to
// 255.
uint32_t avi_sdk_GetNamedValueSize(CS_AviAcsr* owner, uint32_t key, uint32_t* size) {
    return values_on_index(owner, kAviSdkGetNamedValueSize, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetIndexStringLength(h, static_cast<uint8_t>(key), size);
    });
}

uint32_t avi_sdk_GetNamedValueByKey(CS_AviAcsr* owner, uint32_t key, void* name) {
    return values_on_index(owner, kAviSdkGetNamedValueByKey, __LINE__, [&](qmf_AviIndex* h) {
        // Must come before the cast, which would drop the high bits: key 0x105 would become 5 and
        // return the name of another value. Keys up to 255 pass.
        if (key > 0xFF) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        // No buffer size goes to the library, so the caller must make room for the name
        // beforehand; the lengths in avi_sdk_GetNamedValueList include the terminator.
        return qmf_AviApi_GetIndexString(h, static_cast<uint8_t>(key), static_cast<char*>(name));
    });
}

uint32_t avi_sdk_GetUnusedNamedValueKey(CS_AviAcsr* owner, uint32_t* key) {
    return values_on_index(owner, kAviSdkGetUnusedNamedValueKey, __LINE__, [&](qmf_AviIndex* h) {
        // The library writes a single byte. Given the caller's 32-bit variable directly, it would
        // leave the other three bytes as they were.
        uint8_t id = 0;
        const uint32_t r = qmf_AviApi_GetFreeIndexStringId(h, &id);
        // Widened from the byte, so the key is 0 to 255 and fits avi_sdk_GetNamedValueByKey
        // without a further test. It is written only on success.
        if (r == 0 && key != nullptr) *key = id;
        return r;
    });
}

// ---- registries and the default zone ----------------------------------------------------------

uint32_t avi_sdk_GetProfileInfoEntry(CS_AviAcsr* owner, qmf_AviEntryId* id) {
    // Gives an entry id, which the library calls the record registry; the entry itself is not
    // opened or read here.
    return values_on_index(owner, kAviSdkGetProfileInfoEntry, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetRecordRegistry(h, id); });
}

uint32_t avi_sdk_GetGroupSetEntry(CS_AviAcsr* owner, qmf_AviEntryId* id) {
    // The counterpart for the collection registry, again only the entry id.
    return values_on_index(owner, kAviSdkGetGroupSetEntry, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetCollectionRegistry(h, id); });
}

uint32_t avi_sdk_GetDefaultTimeZone(CS_AviAcsr* owner, int16_t* offset) {
    // The default zone has its own library call, apart from the zone in the header's flag word.
    // The library takes a signed 16-bit variable here, so no cast and no local are needed.
    return values_on_index(owner, kAviSdkGetDefaultTimeZone, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetDefaultTimeZone(h, offset); });
}

// Changes the default zone only; the zone stored with the modification time is set by
// avi_sdk_SetModificationTimeZone.
uint32_t avi_sdk_SetDefaultTimeZone(CS_AviAcsr* owner, int16_t offset) {
    return values_on_index(owner, kAviSdkSetDefaultTimeZone, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_SetDefaultTimeZone(h, offset); });
}

// ---- the property data blocks -------------------------------------------------------------------

uint32_t avi_sdk_GetPropBlockSize(CS_AviAcsr* owner, uint32_t* size) {
    return values_on_index(owner, kAviSdkGetPropBlockSize, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetEntryAreaBlockSize(h, size); });
}

// The used block count. The 4 in the name is a position, as in avi_sdk_GetExtDataTableWord4, which
// reads the same value for the extension area.
uint32_t avi_sdk_GetPropBlockWord4(CS_AviAcsr* owner, uint32_t* value) {
    return values_on_index(owner, kAviSdkGetPropBlockWord4, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetEntryAreaUsedBlockCount(h, value); });
}

// The area's allocation map entry, which follows the used count; avi_sdk_GetExtDataTableWord8 is
// its counterpart for the extension area.
uint32_t avi_sdk_GetPropBlockWord8(CS_AviAcsr* owner, uint32_t* value) {
    return values_on_index(owner, kAviSdkGetPropBlockWord8, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetEntryAreaMapEntry(h, value); });
}

// Counts the files of the entry area, not its blocks. Two files need a buffer of 32 bytes, or
// eight words, for avi_sdk_GetPropBlockTable.
uint32_t avi_sdk_GetPropBlockTableCount(CS_AviAcsr* owner, uint16_t* count) {
    return values_on_index(owner, kAviSdkGetPropBlockTableCount, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetEntryAreaFileCount(h, count); });
}

uint32_t avi_sdk_GetPropBlockTable(CS_AviAcsr* owner, uint32_t startIndex, uint32_t count, uint32_t* items) {
    return values_on_index(owner, kAviSdkGetPropBlockTable, __LINE__, [&](qmf_AviIndex* h) {
        // The inner lambda ties the handle to the file list of the entry area; file_items supplies
        // the range and the conversion. The whole loop runs inside one lambda of values_on_index,
        // so all items are read under a single lock.
        return file_items(startIndex, count, items, [&](uint32_t first, uint32_t n, qmf_AviFileEntryInfo* out) {
            return qmf_AviApi_GetEntryAreaFileList(h, first, n, out);
        });
    });
}

// The blocks of the area as the library counts them, to be kept apart from the used blocks
// (avi_sdk_GetPropBlockWord4) and the number of files (avi_sdk_GetPropBlockTableCount).
uint32_t avi_sdk_GetPropBlockCount(CS_AviAcsr* owner, uint32_t* count) {
    return values_on_index(owner, kAviSdkGetPropBlockCount, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetEntryAreaBlockCount(h, count); });
}

// ---- the thumbnail files ---------------------------------------------------------------------

uint32_t avi_sdk_HasThumbnailTable(CS_AviAcsr* owner, uint32_t* flag) {
    // Needed in addition to flag_of, which is not reached with a null object. A flag of 0 thus has
    // two meanings, and the status tells them apart: with status 0 there is no thumbnail table,
    // with a failing status the question had no answer.
    if (flag != nullptr) *flag = 0;  // also when there is no index object to ask
    return values_on_index(owner, kAviSdkHasThumbnailTable, __LINE__, [&](qmf_AviIndex* h) {
        return flag_of(flag, [&](uint32_t* word) { return qmf_AviApi_HasThumbnailArea(h, word); });
    });
}

uint32_t avi_sdk_GetThumbnailFileCount(CS_AviAcsr* owner, uint16_t* count) {
    return values_on_index(owner, kAviSdkGetThumbnailFileCount, __LINE__, [&](qmf_AviIndex* h) {
        // The count is the number of thumbnail files, and valid file indexes for the wrappers
        // below lie under it.
        if (count == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_GetThumbnailAreaCount(h, count);
    });
}

uint32_t avi_sdk_GetThumbnailSlotSize(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint32_t* size) {
    return values_on_index(owner, kAviSdkGetThumbnailSlotSize, __LINE__, [&](qmf_AviIndex* h) {
        // The slot size is the block size of the thumbnail area. Through thumb_word, a range
        // status is returned as "absent" when the index has no thumbnail table at all.
        return thumb_word(h, [&] { return qmf_AviApi_GetThumbnailAreaBlockSize(h, thumbnailFileIndex, size); });
    });
}

// The used block count of one thumbnail file. It lies at 10 and not at 4 as in the other two areas
// because the six bytes of the picture format come before the slot size: 6 + 4 = 10.
uint32_t avi_sdk_GetThumbnailFileWord10(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint32_t* value) {
    return values_on_index(owner, kAviSdkGetThumbnailFileWord10, __LINE__, [&](qmf_AviIndex* h) {
        return thumb_word(h, [&] { return qmf_AviApi_GetThumbnailAreaUsedBlockCount(h, thumbnailFileIndex, value); });
    });
}

// The map entry, moved by the same six bytes: 8 in the other areas, 14 here.
uint32_t avi_sdk_GetThumbnailFileWord14(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint32_t* value) {
    return values_on_index(owner, kAviSdkGetThumbnailFileWord14, __LINE__, [&](qmf_AviIndex* h) {
        return thumb_word(h, [&] { return qmf_AviApi_GetThumbnailAreaMapEntry(h, thumbnailFileIndex, value); });
    });
}

uint32_t avi_sdk_GetThumbnailTableItemCount(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint16_t* count) {
    return values_on_index(owner, kAviSdkGetThumbnailTableItemCount, __LINE__, [&](qmf_AviIndex* h) {
        // The library's status goes on unchanged: without thumb_word, a range status stays a range
        // status even when there is no thumbnail table.
        return qmf_AviApi_GetThumbnailAreaFileCount(h, thumbnailFileIndex, count);
    });
}

uint32_t avi_sdk_GetThumbnailTableList(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, uint32_t startIndex,
                                       uint32_t count, uint32_t* items) {
    return values_on_index(owner, kAviSdkGetThumbnailTableList, __LINE__, [&](qmf_AviIndex* h) {
        // Two different indexes are at work: thumbnailFileIndex is held fixed by the capture and
        // chooses the thumbnail file, while file_items moves only through that file's own items.
        return file_items(startIndex, count, items, [&](uint32_t first, uint32_t n, qmf_AviFileEntryInfo* out) {
            return qmf_AviApi_GetThumbnailAreaFileList(h, thumbnailFileIndex, first, n, out);
        });
    });
}

// The record's head as stored: the picture format (6 bytes), the slot size, the two words
// at 10 and 14 and the item count, 20 bytes big-endian.
uint32_t avi_sdk_GetThumbnailFileRecord(CS_AviAcsr* owner, uint32_t thumbnailFileIndex, void* record) {
    // Puts the record together from five library reads made under one lock, so its fields belong
    // to one state of the index. The caller's buffer must have 20 bytes.
    return values_on_index(owner, kAviSdkGetThumbnailFileRecord, __LINE__, [&](qmf_AviIndex* h) {
        if (record == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        qmf_AviPictureFormat format{};
        uint32_t size = 0, used = 0, map = 0;
        uint16_t files = 0;
        // Only the first read goes through thumb_word. A missing table or a wrong file index shows
        // here already, and a failure keeps the later reads from being made.
        uint32_t r = thumb_word(h, [&] { return qmf_AviApi_GetThumbnailAreaFormat(h, thumbnailFileIndex, &format); });
        if (r == 0) r = qmf_AviApi_GetThumbnailAreaBlockSize(h, thumbnailFileIndex, &size);
        if (r == 0) r = qmf_AviApi_GetThumbnailAreaUsedBlockCount(h, thumbnailFileIndex, &used);
        if (r == 0) r = qmf_AviApi_GetThumbnailAreaMapEntry(h, thumbnailFileIndex, &map);
        if (r == 0) r = qmf_AviApi_GetThumbnailAreaFileCount(h, thumbnailFileIndex, &files);
        // No byte has been written up to this point, so a failure in any of the reads leaves the
        // caller's record as it was.
        if (r != 0) return r;
        uint8_t* out = static_cast<uint8_t*>(record);
        out[0] = format.a;
        out[1] = format.b;
        // The 16-bit fields are split by hand, high byte first, so the result does not depend on
        // the machine: 0x0140 is stored as 01 40.
        out[2] = static_cast<uint8_t>(format.c >> 8);
        out[3] = static_cast<uint8_t>(format.c);
        out[4] = static_cast<uint8_t>(format.d >> 8);
        out[5] = static_cast<uint8_t>(format.d);
        // The 32-bit values lie at 6, 10 and 14, which are not multiples of four. They are written
        // through the byte pointer and must not be replaced by stores through a uint32_t pointer.
        avi_put_be32(out + 6, size);
        avi_put_be32(out + 10, used);
        avi_put_be32(out + 14, map);
        // The item count closes the record at bytes 18 and 19; three files give 00 03.
        out[18] = static_cast<uint8_t>(files >> 8);
        out[19] = static_cast<uint8_t>(files);
        return 0u;
    });
}

// ---- the extension data files -------------------------------------------------------------------

uint32_t avi_sdk_HasExtDataTable(CS_AviAcsr* owner, uint32_t* flag) {
    // Cleared ahead of the lock for the same reason as in avi_sdk_HasThumbnailTable: the lambda
    // that would write the flag does not run its call without an object.
    if (flag != nullptr) *flag = 0;  // also when there is no index object to ask
    return values_on_index(owner, kAviSdkHasExtDataTable, __LINE__, [&](qmf_AviIndex* h) {
        return flag_of(flag, [&](uint32_t* word) { return qmf_AviApi_HasExtensionArea(h, word); });
    });
}

// Block size of the extension area. Its fields start at 0, since no picture format stands before
// them.
uint32_t avi_sdk_GetExtDataTableWord0(CS_AviAcsr* owner, uint32_t* value) {
    return values_on_index(owner, kAviSdkGetExtDataTableWord0, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetExtensionAreaBlockSize(h, value); });
}

// The used blocks of the extension area, not the number of its files, which
// avi_sdk_GetExtDataTableCount gives.
uint32_t avi_sdk_GetExtDataTableWord4(CS_AviAcsr* owner, uint32_t* value) {
    return values_on_index(owner, kAviSdkGetExtDataTableWord4, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetExtensionAreaUsedBlockCount(h, value); });
}

uint32_t avi_sdk_GetExtDataTableWord8(CS_AviAcsr* owner, uint32_t* value) {
    return values_on_index(owner, kAviSdkGetExtDataTableWord8, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetExtensionAreaMapEntry(h, value); });
}

uint32_t avi_sdk_GetExtDataTableCount(CS_AviAcsr* owner, uint16_t* count) {
    return values_on_index(owner, kAviSdkGetExtDataTableCount, __LINE__, [&](qmf_AviIndex* h) {
        // Refused in this layer, so the library call always has a place for its 16-bit answer.
        if (count == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_GetExtensionAreaFileCount(h, count);
    });
}

uint32_t avi_sdk_GetExtDataTableList(CS_AviAcsr* owner, uint32_t startIndex, uint32_t count, uint32_t* items) {
    return values_on_index(owner, kAviSdkGetExtDataTableList, __LINE__, [&](qmf_AviIndex* h) {
        // Same item form as the other two file tables, 16 bytes each, so a caller can read all
        // three with one routine. The extension area is a single one, so no file index is captured
        // besides the handle.
        return file_items(startIndex, count, items, [&](uint32_t first, uint32_t n, qmf_AviFileEntryInfo* out) {
            return qmf_AviApi_GetExtensionAreaFileList(h, first, n, out);
        });
    });
}
