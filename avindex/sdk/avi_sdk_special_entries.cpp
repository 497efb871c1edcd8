// The SDK wrappers of the single entries at the root (the profile information, whose
// records are the profile table, and the auxiliary entry), of an entry's thumbnail data
// in the slots of a thumbnail file, and of its extension data: keyed items, each with its
// write lock. A key record is the library's item descriptor: the key (owner, type,
// sub-type, flags) and the item's data length.
#include "avindex/sdk/avi_sdk_frame.h"

namespace {

// Wraps the library's calls on the root's single entries, on thumbnail data and on extension data.
// A wrapper captures its arguments in a lambda and hands it to special_on_index, which runs it on
// the handle avi_sdk_OnIndex supplies and returns the status; no state is kept between calls.
// Callers pass keys as untyped records, and special_key or special_name_key gives them the
// library's type, the first for extension data and the second for the auxiliary entry. Two
// wrappers do more than check and forward: SetThumbnailData releases the old data before storing,
// and GetExtDataLock reduces the library's word to 0 or 1.
enum : uint32_t {
    kAviSdkGetEntryTag1Value = 0x8090,
    kAviSdkGetEntryTag5Value = 0x8092,
    kAviSdkGetAuxiliaryItemCount = 0x8093,
    kAviSdkGetAuxiliaryItemList = 0x8094,
    kAviSdkGetAuxiliaryItem = 0x8095,
    kAviSdkSetAuxiliaryItem = 0x8096,
    kAviSdkSetAuxiliaryRecord = 0x8097,
    kAviSdkSetAuxiliaryValue = 0x8098,
    kAviSdkAllocThumbnailSlots = 0x8099,
    kAviSdkGetEntryUsedBlockCount = 0x809A,
    kAviSdkGetEntryFilledBlockCount = 0x809B,
    kAviSdkGetEntryBlockList = 0x809C,
    kAviSdkSetThumbnailData = 0x809F,
    kAviSdkWriteThumbnailData = 0x80A0,
    kAviSdkDeleteThumbnailDataRange = 0x80A1,
    kAviSdkClearEntryThumbnailData = 0x80A2,
    kAviSdkGetExtDataKeyCount = 0x80A3,
    kAviSdkGetExtDataKeyList = 0x80A4,
    kAviSdkReadExtData = 0x80A5,
    kAviSdkSetExtData = 0x80A6,
    kAviSdkDeleteExtData = 0x80A7,
    kAviSdkGetExtDataLock = 0x80A8,
    kAviSdkSetExtDataLock = 0x80A9,
    kAviSdkWriteExtData = 0x80AA,
    kAviSdkDeleteExtDataRange = 0x80AB,
    kAviSdkClearEntryExtData = 0x80AC,
    kAviSdkCreateProfileInfoEntry = 0x80FF,
    kAviSdkDeleteProfileInfoEntry = 0x8100,
    kAviSdkCreateAuxiliaryEntry = 0x8105,
    kAviSdkDeleteAuxiliaryEntry = 0x8106,
};

// The blocks a single entry starts with.
constexpr uint32_t kAviSdkSingleEntryBlocks = 1;

// With a null handle the lambda is not run and QMF_AVI_ERR_NULL_OBJECT is returned. The argument
// tests stand inside the lambdas, so this error comes before a bad argument they would have found.
// The lambdas hold references to the wrapper's parameters and must not outlive the call.
template <typename Call>
uint32_t special_on_index(CS_AviAcsr* owner, uint32_t code, uint32_t line, Call call) {
    return avi_sdk_OnIndex(owner, code, line, [&](qmf_AviIndex* h) {
        return h != nullptr ? call(h) : uint32_t{QMF_AVI_ERR_NULL_OBJECT};
    });
}

// The cast gives the layout and checks nothing, so the caller has to pass a real
// qmf_AviExtItemDescriptor, aligned for it. SetExtData uses the whole descriptor; the other users
// take the key member alone and ignore the data length.
const qmf_AviExtItemDescriptor* special_key(const void* keyRecord) {
    return static_cast<const qmf_AviExtItemDescriptor*>(keyRecord);
}

// Records for auxiliary items have another type than those of special_key. Both arrive as void
// pointers, so a call to the wrong helper compiles and the fields are then read by the wrong
// layout. A null record stays null and goes to the library as such.
const qmf_AviTextItemKey* special_name_key(const void* keyRecord) {
    return static_cast<const qmf_AviTextItemKey*>(keyRecord);
}

}  // namespace

// ---- the single entries -------------------------------------------------------------------

uint32_t avi_sdk_CreateProfileInfoEntry(CS_AviAcsr* owner, const void*, qmf_AviEntryId* entry) {
    return special_on_index(owner, kAviSdkCreateProfileInfoEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_CreateRecordRegistry(h, kAviSdkSingleEntryBlocks, entry);
    });
}

uint32_t avi_sdk_DeleteProfileInfoEntry(CS_AviAcsr* owner, qmf_AviEntryId profileInformationEntry) {
    return special_on_index(owner, kAviSdkDeleteProfileInfoEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_DeleteRecordRegistry(h, profileInformationEntry);
    });
}

uint32_t avi_sdk_CreateAuxiliaryEntry(CS_AviAcsr* owner, const void*, qmf_AviEntryId* entry) {
    return special_on_index(owner, kAviSdkCreateAuxiliaryEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_CreateExtensionOwnerRegistry(h, kAviSdkSingleEntryBlocks, entry);
    });
}

uint32_t avi_sdk_DeleteAuxiliaryEntry(CS_AviAcsr* owner, qmf_AviEntryId auxiliaryEntry) {
    return special_on_index(owner, kAviSdkDeleteAuxiliaryEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_DeleteExtensionOwnerRegistry(h, auxiliaryEntry);
    });
}

// ---- the auxiliary entry's items ----------------------------------------------------------
// The auxiliary entry is the library's extension owner registry; its items are the owners'
// names (tag 307): a key record is the library's text-item key (owner, type, code), a list
// item its text-item information (the key and the text's length), an item's data its text
// (16-bit units ending in a zero unit; read back as the 32 bytes stored). The record and the
// value the two last wrappers take are the library's operations of that shape: a key
// record's item removed, and every item of an owner removed.

uint32_t avi_sdk_GetAuxiliaryItemCount(CS_AviAcsr* owner, qmf_AviEntryId auxiliaryEntry, uint16_t* count) {
    return special_on_index(owner, kAviSdkGetAuxiliaryItemCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetExtensionOwnerCount(h, auxiliaryEntry, count);
    });
}

// The array is declared in 32-bit words, but the library gets it as qmf_AviTextItemInfo records.
// The count is in records, so the buffer must hold count times the size of that record, not count
// words.
uint32_t avi_sdk_GetAuxiliaryItemList(CS_AviAcsr* owner, qmf_AviEntryId auxiliaryEntry, uint32_t startIndex,
                                      uint32_t count, uint32_t* array) {
    return special_on_index(owner, kAviSdkGetAuxiliaryItemList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetExtensionOwnerList(h, auxiliaryEntry, startIndex, count,
                                                reinterpret_cast<qmf_AviTextItemInfo*>(array));
    });
}

// No length goes with the buffer, so the caller must provide the full 32 bytes, room for sixteen
// 16-bit units, even for a short name.
uint32_t avi_sdk_GetAuxiliaryItem(CS_AviAcsr* owner, qmf_AviEntryId auxiliaryEntry, const void* keyRecord,
                                  void* dataRecord) {
    return special_on_index(owner, kAviSdkGetAuxiliaryItem, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetExtensionOwnerName(h, auxiliaryEntry, special_name_key(keyRecord),
                                                static_cast<uint8_t*>(dataRecord));
    });
}

uint32_t avi_sdk_SetAuxiliaryItem(CS_AviAcsr* owner, qmf_AviEntryId auxiliaryEntry, const void* keyRecord,
                                  const void* dataRecord) {
    return special_on_index(owner, kAviSdkSetAuxiliaryItem, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_SetExtensionOwnerName(h, auxiliaryEntry, special_name_key(keyRecord),
                                                static_cast<const uint16_t*>(dataRecord));
    });
}

// Removes, in spite of the name: the item with this key is gone after a successful call. To store
// a text use SetAuxiliaryItem, which takes the same kind of key.
uint32_t avi_sdk_SetAuxiliaryRecord(CS_AviAcsr* owner, qmf_AviEntryId auxiliaryEntry, const void* record) {
    return special_on_index(owner, kAviSdkSetAuxiliaryRecord, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_RemoveExtensionOwnerName(h, auxiliaryEntry, special_name_key(record));
    });
}

// The value is an owner, the first part of the key, so one call can remove several items, one for
// each key with that owner.
uint32_t avi_sdk_SetAuxiliaryValue(CS_AviAcsr* owner, qmf_AviEntryId auxiliaryEntry, uint32_t value) {
    return special_on_index(owner, kAviSdkSetAuxiliaryValue, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_RemoveExtensionOwner(h, auxiliaryEntry, value); });
}

// ---- the marks of an entry's head block -----------------------------------------------------

uint32_t avi_sdk_GetEntryTag1Value(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* value) {
    return special_on_index(owner, kAviSdkGetEntryTag1Value, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_GetBlockThumbnailLink(h, entry, value); });
}

uint32_t avi_sdk_GetEntryTag5Value(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* value) {
    return special_on_index(owner, kAviSdkGetEntryTag5Value, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_GetBlockExtensionLink(h, entry, value); });
}

// ---- thumbnail data ---------------------------------------------------------------------------

uint32_t avi_sdk_AllocThumbnailSlots(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t thumbnailFileIndex,
                                     uint32_t slotCount, uint32_t* slotNumbers) {
    // slotCount is the one size passed with slotNumbers, so the array must hold that many 32-bit
    // numbers. No thumbnail bytes are passed here; WriteThumbnailData and SetThumbnailData carry
    // those.
    return special_on_index(owner, kAviSdkAllocThumbnailSlots, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_ReserveEntryThumbnailBlocks(h, entry, thumbnailFileIndex, slotCount, slotNumbers);
    });
}

uint32_t avi_sdk_GetEntryUsedBlockCount(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* count) {
    return special_on_index(owner, kAviSdkGetEntryUsedBlockCount, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_GetEntryThumbnailBlockCount(h, entry, count); });
}

uint32_t avi_sdk_GetEntryFilledBlockCount(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* count) {
    return special_on_index(owner, kAviSdkGetEntryFilledBlockCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetEntryThumbnailDataBlockCount(h, entry, count);
    });
}

uint32_t avi_sdk_GetEntryBlockList(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t startIndex, uint32_t count,
                                   uint32_t* blockIds) {
    return special_on_index(owner, kAviSdkGetEntryBlockList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetEntryThumbnailBlockList(h, entry, startIndex, count, blockIds);
    });
}

// The entry's data replaced: what it held released first, the new bytes in the file given.
uint32_t avi_sdk_SetThumbnailData(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t thumbnailFileIndex,
                                  uint32_t length, const void* data) {
    return special_on_index(owner, kAviSdkSetThumbnailData, __LINE__, [&](qmf_AviIndex* h) {
        // Refused before anything is released. A null pointer is accepted with length 0, since
        // there are then no bytes to read. The braces give this return the type uint32_t, because
        // the lambda's deduced return type must agree with the r returned at the end.
        if (length != 0 && data == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        uint16_t files = 0;
        uint32_t r = qmf_AviApi_GetThumbnailAreaCount(h, &files);
        // File numbers start at 1. With files = 3 the numbers 1 to 3 pass, and 0 and 4 give
        // QMF_AVI_ERR_RANGE; with files = 0 no number passes. The test has to come before the
        // release, because nothing later in this wrapper could bring the old blocks back.
        if (r == 0 && (thumbnailFileIndex == 0 || thumbnailFileIndex > files)) r = QMF_AVI_ERR_RANGE;
        if (r == 0) r = qmf_AviApi_ReleaseEntryThumbnailBlocks(h, entry);
        if (r == 0)
            r = qmf_AviApi_CreateThumbnailData(h, entry, thumbnailFileIndex, length, static_cast<const uint8_t*>(data));
        return r;
    });
}

uint32_t avi_sdk_WriteThumbnailData(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t offset, uint32_t length,
                                    const void* sourceBuffer) {
    return special_on_index(owner, kAviSdkWriteThumbnailData, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_WriteThumbnailData(h, entry, offset, length, static_cast<const uint8_t*>(sourceBuffer));
    });
}

uint32_t avi_sdk_DeleteThumbnailDataRange(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t offset, uint32_t length) {
    return special_on_index(owner, kAviSdkDeleteThumbnailDataRange, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_DeleteThumbnailData(h, entry, offset, length); });
}

// The same release that SetThumbnailData starts with, here with nothing created afterwards.
uint32_t avi_sdk_ClearEntryThumbnailData(CS_AviAcsr* owner, qmf_AviEntryId entry) {
    return special_on_index(owner, kAviSdkClearEntryThumbnailData, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_ReleaseEntryThumbnailBlocks(h, entry); });
}

// ---- extension data -----------------------------------------------------------------------------

uint32_t avi_sdk_GetExtDataKeyCount(CS_AviAcsr* owner, qmf_AviEntryId entry, uint16_t* count) {
    return special_on_index(owner, kAviSdkGetExtDataKeyCount, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_GetExtensionItemCount(h, entry, count); });
}

// Items of the library's item information: the key, its flag and the data length.
uint32_t avi_sdk_GetExtDataKeyList(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t startIndex, uint32_t count,
                                   uint32_t* arrayKeyRecords) {
    // As in the auxiliary list, count is in records, here of qmf_AviExtItemInfo. That type is not
    // the descriptor the other wrappers expect as keyRecord, so build a descriptor from a listed
    // item's key before passing it on.
    return special_on_index(owner, kAviSdkGetExtDataKeyList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetExtensionItemKeyList(h, entry, startIndex, count,
                                                  reinterpret_cast<qmf_AviExtItemInfo*>(arrayKeyRecords));
    });
}

uint32_t avi_sdk_ReadExtData(CS_AviAcsr* owner, qmf_AviEntryId entry, const void* keyRecord, uint32_t offset,
                             uint32_t length, void* destinationBuffer) {
    return special_on_index(owner, kAviSdkReadExtData, __LINE__, [&](qmf_AviIndex* h) {
        // Tested here because the call below forms the address of the key member, which may not be
        // done through a null pointer. The same test stands in the other extension-data wrappers
        // that take a key.
        if (keyRecord == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_ReadExtensionItemData(h, entry, &special_key(keyRecord)->key, offset, length,
                                                static_cast<uint8_t*>(destinationBuffer));
    });
}

uint32_t avi_sdk_SetExtData(CS_AviAcsr* owner, qmf_AviEntryId entry, const void* keyRecord, const void* sourceBuffer) {
    return special_on_index(owner, kAviSdkSetExtData, __LINE__, [&](qmf_AviIndex* h) {
        if (keyRecord == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        // The length comes from the descriptor, not from an argument, so it can be read once the
        // record is known to be non-null. A null buffer is let through with length 0, while a
        // length of 12 with a null buffer is refused.
        if (special_key(keyRecord)->dataLength != 0 && sourceBuffer == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_SetExtensionItem(h, entry, special_key(keyRecord), static_cast<const uint8_t*>(sourceBuffer));
    });
}

uint32_t avi_sdk_DeleteExtData(CS_AviAcsr* owner, qmf_AviEntryId entry, const void* keyRecord) {
    return special_on_index(owner, kAviSdkDeleteExtData, __LINE__, [&](qmf_AviIndex* h) {
        if (keyRecord == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_DeleteExtensionItem(h, entry, &special_key(keyRecord)->key);
    });
}

// The flag is written on every call, 0 when the call fails.
uint32_t avi_sdk_GetExtDataLock(CS_AviAcsr* owner, qmf_AviEntryId entry, const void* keyRecord, uint32_t* flag) {
    // Stands outside the lambda so that it also takes effect on a null handle and on a null key
    // record, where the later assignment is not reached.
    if (flag != nullptr) *flag = 0;
    return special_on_index(owner, kAviSdkGetExtDataLock, __LINE__, [&](qmf_AviIndex* h) {
        if (keyRecord == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        uint32_t word = 0;
        const uint32_t r = qmf_AviApi_GetExtensionItemFlag(h, entry, &special_key(keyRecord)->key, &word);
        // Turns the library's word into 0 or 1; a word of 8 reads as 1.
        if (r == 0 && flag != nullptr) *flag = word != 0 ? 1 : 0;
        return r;
    });
}

// The flag goes to the library as given, not reduced to 0 or 1.
uint32_t avi_sdk_SetExtDataLock(CS_AviAcsr* owner, qmf_AviEntryId entry, const void* keyRecord, uint32_t lockFlag) {
    return special_on_index(owner, kAviSdkSetExtDataLock, __LINE__, [&](qmf_AviIndex* h) {
        if (keyRecord == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_SetExtensionItemFlag(h, entry, &special_key(keyRecord)->key, lockFlag);
    });
}

// Offset and length are 16 bits wide here, 32 in ReadExtData. A wider argument is cut by the
// conversion at the call, so that 65541 arrives as 5; callers must keep both at 65535 or below.
uint32_t avi_sdk_WriteExtData(CS_AviAcsr* owner, qmf_AviEntryId entry, const void* keyRecord, uint16_t offset,
                              uint16_t length, const void* sourceBuffer) {
    return special_on_index(owner, kAviSdkWriteExtData, __LINE__, [&](qmf_AviIndex* h) {
        if (keyRecord == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_WriteExtensionItemData(h, entry, &special_key(keyRecord)->key, offset, length,
                                                 static_cast<const uint8_t*>(sourceBuffer));
    });
}

uint32_t avi_sdk_DeleteExtDataRange(CS_AviAcsr* owner, qmf_AviEntryId entry, const void* keyRecord, uint32_t offset,
                                    uint32_t length) {
    return special_on_index(owner, kAviSdkDeleteExtDataRange, __LINE__, [&](qmf_AviIndex* h) {
        if (keyRecord == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_DeleteExtensionItemBytes(h, entry, &special_key(keyRecord)->key, offset, length);
    });
}

// Works on the entry's extension blocks as a whole and takes no key record, so this wrapper does
// not look at the write locks of single items.
uint32_t avi_sdk_ClearEntryExtData(CS_AviAcsr* owner, qmf_AviEntryId entry) {
    return special_on_index(owner, kAviSdkClearEntryExtData, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_ReleaseEntryExtensionBlocks(h, entry); });
}
