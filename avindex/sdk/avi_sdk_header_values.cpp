// The SDK wrappers of the index header's values the editor reads and writes: the last
// modifier's owner id, the modification time, the low flags, the identity, the two format
// bytes and the category values; an entry's thumbnail data and the references between
// entries.
#include "avindex/sdk/avi_sdk_frame.h"

namespace {

// Function codes that reach the log through avi_sdk_Fail when a call fails. They share one number
// range with the wrappers of avi_sdk_index_values.cpp (0x801D here sits between its 0x801C and
// 0x801E), so a new code must be free in both lists.
enum : uint32_t {
    kAviSdkSetIndexHeaderValue = 0x801D,
    kAviSdkGetReferenceDstEntryCount = 0x8076,
    kAviSdkGetReferenceDstEntryList = 0x8077,
    kAviSdkGetReferenceSrcEntryCount = 0x8078,
    kAviSdkGetReferenceSrcEntryList = 0x8079,
    kAviSdkGetThumbnailDataSize = 0x809D,
    kAviSdkReadThumbnailData = 0x809E,
    kAviSdkGetHeaderWord2 = 0x80AF,
    kAviSdkSetHeaderWord2 = 0x80B0,
    kAviSdkSetModificationTimeZone = 0x80B6,
    kAviSdkGetIndexInfoName = 0x80B9,
    kAviSdkGetIndexInfoMode = 0x80BC,
    kAviSdkGetIndexInfoFlag0 = 0x80BE,
    kAviSdkGetBytePairValue = 0x8111,
};

// The call on the index object; none is the library's null object.
template <typename Call>
uint32_t header_on_index(CS_AviAcsr* owner, uint32_t code, uint32_t line, Call call) {
    // The object test runs inside the lambda, so a null object takes the same path as a library
    // failure: converted and logged under the lock. A return before avi_sdk_OnIndex would leave no
    // log entry.
    return avi_sdk_OnIndex(owner, code, line, [&](qmf_AviIndex* h) {
        // The braces give this return the type uint32_t; a lambda with a deduced type needs the
        // same type from both returns.
        if (h == nullptr) return uint32_t{QMF_AVI_ERR_NULL_OBJECT};
        return call(h);
    });
}

}  // namespace

// Sets the modification time alone. Its zone is stored apart, by avi_sdk_SetModificationTimeZone,
// and each of the two calls takes the lock for itself, so the pair is not one atomic step.
// __LINE__ is written in the wrapper so that the log gives this place and not the shared helper.
uint32_t avi_sdk_SetIndexHeaderValue(CS_AviAcsr* owner, uint32_t time) {
    return header_on_index(owner, kAviSdkSetIndexHeaderValue, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_SetIndexModificationTime(h, time); });
}

uint32_t avi_sdk_GetHeaderWord2(CS_AviAcsr* owner, uint16_t* value) {
    return header_on_index(owner, kAviSdkGetHeaderWord2, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetModifierOwnerId(h, value); });
}

uint32_t avi_sdk_SetHeaderWord2(CS_AviAcsr* owner, uint16_t value) {
    return header_on_index(owner, kAviSdkSetHeaderWord2, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_SetModifierOwnerId(h, value); });
}

// The low 16 bits of the header's flag word replaced.
uint32_t avi_sdk_SetModificationTimeZone(CS_AviAcsr* owner, int16_t offset) {
    // The cast keeps the bit pattern and stops sign extension: an offset of -60 goes on as 0xFFC4,
    // not as 0xFFFFFFC4. avi_sdk_GetModificationTimeZone turns it back.
    return header_on_index(owner, kAviSdkSetModificationTimeZone, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_SetIndexFlagLow(h, static_cast<uint16_t>(offset));
    });
}

uint32_t avi_sdk_GetIndexInfoName(CS_AviAcsr* owner, uint16_t* code, void* name) {
    // Code and name come from one library call, so they belong to the same label.
    return header_on_index(owner, kAviSdkGetIndexInfoName, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetIndexLabel(h, code, static_cast<uint8_t*>(name));
    });
}

uint32_t avi_sdk_GetIndexInfoMode(CS_AviAcsr* owner, uint32_t* value) {
    return header_on_index(owner, kAviSdkGetIndexInfoMode, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetListOrderMode(h, value); });
}

// The library's answer is handed on as it comes, without the reduction to 0 or 1 that flag_of
// makes for the table flags.
uint32_t avi_sdk_GetIndexInfoFlag0(CS_AviAcsr* owner, uint32_t* flag) {
    return header_on_index(owner, kAviSdkGetIndexInfoFlag0, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetIndexOptionFlag(h, flag); });
}

// Looks a pair up by its key byte, where avi_sdk_DeleteBytePair takes a position.
uint32_t avi_sdk_GetBytePairValue(CS_AviAcsr* owner, uint8_t keyByte, uint8_t* valueByte) {
    return header_on_index(owner, kAviSdkGetBytePairValue, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetCodePairValue(h, keyByte, valueByte); });
}

uint32_t avi_sdk_GetThumbnailDataSize(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* size) {
    return header_on_index(owner, kAviSdkGetThumbnailDataSize, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_GetThumbnailDataSize(h, entry, size); });
}

// The buffer needs room for length bytes. Offset and length let a caller read in pieces: 10000
// bytes through a 4096-byte buffer are reads at 0, 4096 and 8192, the last with length 1808.
uint32_t avi_sdk_ReadThumbnailData(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t offset, uint32_t length,
                                   void* destinationBuffer) {
    return header_on_index(owner, kAviSdkReadThumbnailData, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_ReadThumbnailData(h, entry, offset, length, static_cast<uint8_t*>(destinationBuffer));
    });
}

uint32_t avi_sdk_GetReferenceDstEntryCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count) {
    return header_on_index(owner, kAviSdkGetReferenceDstEntryCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetReferenceDstEntryCount(h, contentEntry, count);
    });
}

// Writes 32-bit entry ids, so ids needs room for count of them. The count from
// avi_sdk_GetReferenceDstEntryCount was read under an earlier lock and may have changed since; the
// status of this call decides.
uint32_t avi_sdk_GetReferenceDstEntryList(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t startIndex,
                                          uint32_t count, uint32_t* ids) {
    return header_on_index(owner, kAviSdkGetReferenceDstEntryList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetReferenceDstEntryList(h, contentEntry, startIndex, count, ids);
    });
}

uint32_t avi_sdk_GetReferenceSrcEntryCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count) {
    return header_on_index(owner, kAviSdkGetReferenceSrcEntryCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetReferenceSrcEntryCount(h, contentEntry, count);
    });
}

// Takes startIndex before count, as the Dst list does; avi_sdk_GetNamedValueList has the two the
// other way round.
uint32_t avi_sdk_GetReferenceSrcEntryList(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t startIndex,
                                          uint32_t count, uint32_t* ids) {
    return header_on_index(owner, kAviSdkGetReferenceSrcEntryList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetReferenceSrcEntryList(h, contentEntry, startIndex, count, ids);
    });
}
