// The SDK wrappers of an entry's tagged items 4 to 9 and of the sub-entries under an entry
// (the library's extension entries, kind 50). Item 4 and item 5 are a folder's, item 6 a
// folder's or a content's, items 7 and 8 a member folder's, item 9 a content's. An exists
// flag is 1 or 0, and 0 whenever the library fails.
#include <cstring>

#include "avindex/sdk/avi_sdk_frame.h"

namespace {

enum : uint32_t {
    kAviSdkDeleteSubEntry = 0x8137,
    kAviSdkGetSubEntryCount = 0x8138,
    kAviSdkGetSubEntryList = 0x8139,
    kAviSdkGetEntryItem5 = 0x8169,
    kAviSdkSetEntryItem5 = 0x816A,
    kAviSdkDeleteEntryItem5 = 0x816B,
    kAviSdkGetEntryItem4 = 0x816C,
    kAviSdkSetEntryItem4 = 0x816D,
    kAviSdkDeleteEntryItem4 = 0x816E,
    kAviSdkGetEntryItem6 = 0x8174,
    kAviSdkSetEntryItem6 = 0x8175,
    kAviSdkDeleteEntryItem6 = 0x8176,
    kAviSdkGetEntryItem7 = 0x8177,
    kAviSdkSetEntryItem7 = 0x8178,
    kAviSdkDeleteEntryItem7 = 0x8179,
    kAviSdkGetEntryItem8 = 0x817A,
    kAviSdkSetEntryItem8 = 0x817B,
    kAviSdkDeleteEntryItem8 = 0x817C,
    kAviSdkGetEntryItem9 = 0x81A7,
    kAviSdkSetEntryItem9 = 0x81A8,
};

// The caller's item-9 record: block A, block B, value X, value Y, the flag (bit 0).
constexpr size_t kItem9BlockA = 0, kItem9BlockB = 16, kItem9ValueX = 32, kItem9ValueY = 36, kItem9Flag = 40;

template <typename Call>
uint32_t items_on_index(CS_AviAcsr* owner, uint32_t code, uint32_t line, Call call) {
    return avi_sdk_OnIndex(owner, code, line, [&](qmf_AviIndex* h) {
        return h != nullptr ? call(h) : uint32_t{QMF_AVI_ERR_NULL_OBJECT};
    });
}

// A read whose library call reports presence in a local word: the caller's flag is 1 only
// when the call succeeded with the item there.
template <typename Call>
uint32_t items_read(CS_AviAcsr* owner, uint32_t code, uint32_t line, uint32_t* existsFlag, Call call) {
    uint32_t present = 0;
    uint32_t r = items_on_index(owner, code, line, [&](qmf_AviIndex* h) { return call(h, &present); });
    if (existsFlag != nullptr) *existsFlag = r == 0 && present != 0 ? 1 : 0;
    return r;
}

}  // namespace

// ---- items 4 and 5 ------------------------------------------------------------------------

uint32_t avi_sdk_DeleteEntryItem4(CS_AviAcsr* owner, qmf_AviEntryId entryId) {
    return items_on_index(owner, kAviSdkDeleteEntryItem4, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_DeleteGroupItem4(h, entryId); });
}

uint32_t avi_sdk_SetEntryItem4(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint16_t value) {
    return items_on_index(owner, kAviSdkSetEntryItem4, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_SetGroupItem4(h, entryId, value); });
}

uint32_t avi_sdk_GetEntryItem4(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t* existsFlag, uint16_t* value) {
    return items_read(owner, kAviSdkGetEntryItem4, __LINE__, existsFlag, [&](qmf_AviIndex* h, uint32_t* present) {
        return qmf_AviApi_GetGroupItem4(h, entryId, present, value);
    });
}

uint32_t avi_sdk_DeleteEntryItem5(CS_AviAcsr* owner, qmf_AviEntryId entryId) {
    return items_on_index(owner, kAviSdkDeleteEntryItem5, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_DeleteGroupItem5(h, entryId); });
}

uint32_t avi_sdk_SetEntryItem5(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t flag, uint32_t value) {
    return items_on_index(owner, kAviSdkSetEntryItem5, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_SetGroupItem5(h, entryId, flag, value); });
}

uint32_t avi_sdk_GetEntryItem5(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t* existsFlag, uint32_t* flag,
                               uint32_t* value) {
    return items_read(owner, kAviSdkGetEntryItem5, __LINE__, existsFlag, [&](qmf_AviIndex* h, uint32_t* present) {
        return qmf_AviApi_GetGroupItem5(h, entryId, present, flag, value);
    });
}

// ---- item 6 -------------------------------------------------------------------------------

uint32_t avi_sdk_DeleteEntryItem6(CS_AviAcsr* owner, qmf_AviEntryId entryId) {
    return items_on_index(owner, kAviSdkDeleteEntryItem6, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_DeleteEntryItem6(h, entryId); });
}

uint32_t avi_sdk_SetEntryItem6(CS_AviAcsr* owner, qmf_AviEntryId entry, uint8_t valueA, uint8_t valueB) {
    return items_on_index(owner, kAviSdkSetEntryItem6, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_SetEntryItem6(h, entry, valueA, valueB); });
}

uint32_t avi_sdk_GetEntryItem6(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t* existsFlag, uint8_t* firstByte,
                               uint8_t* secondByte) {
    return items_read(owner, kAviSdkGetEntryItem6, __LINE__, existsFlag, [&](qmf_AviIndex* h, uint32_t* present) {
        return qmf_AviApi_GetEntryItem6(h, entryId, present, firstByte, secondByte);
    });
}

// ---- items 7 and 8 ------------------------------------------------------------------------

uint32_t avi_sdk_DeleteEntryItem7(CS_AviAcsr* owner, qmf_AviEntryId entryId) {
    return items_on_index(owner, kAviSdkDeleteEntryItem7, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_DeleteMemberFolderItem7(h, entryId); });
}

uint32_t avi_sdk_SetEntryItem7(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t value) {
    return items_on_index(owner, kAviSdkSetEntryItem7, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_SetMemberFolderItem7(h, entryId, value); });
}

uint32_t avi_sdk_GetEntryItem7(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t* existsFlag, uint32_t* value) {
    return items_read(owner, kAviSdkGetEntryItem7, __LINE__, existsFlag, [&](qmf_AviIndex* h, uint32_t* present) {
        return qmf_AviApi_GetMemberFolderItem7(h, entryId, present, value);
    });
}

uint32_t avi_sdk_DeleteEntryItem8(CS_AviAcsr* owner, qmf_AviEntryId entryId) {
    return items_on_index(owner, kAviSdkDeleteEntryItem8, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_DeleteMemberFolderItem8(h, entryId); });
}

uint32_t avi_sdk_SetEntryItem8(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t value) {
    return items_on_index(owner, kAviSdkSetEntryItem8, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_SetMemberFolderItem8(h, entryId, value); });
}

uint32_t avi_sdk_GetEntryItem8(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t* existsFlag, uint32_t* value) {
    return items_read(owner, kAviSdkGetEntryItem8, __LINE__, existsFlag, [&](qmf_AviIndex* h, uint32_t* present) {
        return qmf_AviApi_GetMemberFolderItem8(h, entryId, present, value);
    });
}

// ---- item 9 -------------------------------------------------------------------------------

uint32_t avi_sdk_SetEntryItem9(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t value, const void* itemRecord) {
    return items_on_index(owner, kAviSdkSetEntryItem9, __LINE__, [&](qmf_AviIndex* h) {
        if (itemRecord == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        const auto* record = static_cast<const uint8_t*>(itemRecord);
        qmf_AviContentItem9 item{};
        item.a = value;
        item.b = record[kItem9Flag];
        std::memcpy(item.x, record + kItem9BlockA, sizeof item.x);
        std::memcpy(item.y, record + kItem9BlockB, sizeof item.y);
        std::memcpy(&item.c, record + kItem9ValueX, sizeof item.c);
        std::memcpy(&item.d, record + kItem9ValueY, sizeof item.d);
        return qmf_AviApi_SetContentItem9(h, entryId, &item);
    });
}

// The record and value are written only by a successful call that finds the item.
uint32_t avi_sdk_GetEntryItem9(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t* existsFlag, uint32_t* value,
                               void* itemRecord) {
    qmf_AviContentItem9 item{};
    uint32_t present = 0;
    uint32_t r = items_read(owner, kAviSdkGetEntryItem9, __LINE__, existsFlag, [&](qmf_AviIndex* h, uint32_t* p) {
        return qmf_AviApi_GetContentItem9(h, entryId, p, &item);
    });
    if (existsFlag != nullptr) present = *existsFlag;
    if (r != 0 || present == 0) return r;
    if (value != nullptr) *value = item.a;
    if (itemRecord != nullptr) {
        auto* record = static_cast<uint8_t*>(itemRecord);
        std::memcpy(record + kItem9BlockA, item.x, sizeof item.x);
        std::memcpy(record + kItem9BlockB, item.y, sizeof item.y);
        std::memcpy(record + kItem9ValueX, &item.c, sizeof item.c);
        std::memcpy(record + kItem9ValueY, &item.d, sizeof item.d);
        record[kItem9Flag] = item.b & 1u;
    }
    return 0;
}

// ---- sub-entries ----------------------------------------------------------------------------

uint32_t avi_sdk_GetSubEntryList(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t startIndex, uint32_t count,
                                 uint32_t* idArray) {
    return items_on_index(owner, kAviSdkGetSubEntryList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetExtensionEntryList(h, entryId, startIndex, count, idArray);
    });
}

uint32_t avi_sdk_GetSubEntryCount(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t* count) {
    return items_on_index(owner, kAviSdkGetSubEntryCount, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_GetExtensionEntryCount(h, entryId, count); });
}

uint32_t avi_sdk_DeleteSubEntry(CS_AviAcsr* owner, qmf_AviEntryId subEntryId) {
    return items_on_index(owner, kAviSdkDeleteSubEntry, __LINE__,
                          [&](qmf_AviIndex* h) { return qmf_AviApi_DeleteExtensionEntry(h, subEntryId); });
}
