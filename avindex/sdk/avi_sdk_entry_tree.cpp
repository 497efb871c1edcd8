// The SDK wrappers of the entry tree not taken by registration: an entry's type word,
// thumbnail file and blocks, whether an id is a used entry, folders and contents deleted,
// and the two relations between contents, their sub-contents (children) and their linked
// contents, made, read and undone.
#include "avindex/sdk/avi_sdk_frame.h"

namespace {

enum : uint32_t {
    kAviSdkGetEntryTypeWord = 0x803D,
    kAviSdkGetEntryBlockCount = 0x8045,
    kAviSdkGetEntryBlockIdList = 0x8046,
    kAviSdkTrimEntryBlocks = 0x8047,
    kAviSdkDeleteFolderEntry = 0x804A,
    kAviSdkDeleteType11Entry = 0x8051,
    kAviSdkGetLinkHolderEntry = 0x806B,
    kAviSdkGetLinkedEntryCount = 0x806C,
    kAviSdkGetLinkedEntryList = 0x806D,
    kAviSdkAttachLinkedEntry = 0x806E,
    kAviSdkDetachLinkedEntry = 0x806F,
    kAviSdkGetEntrySubType = 0x80CA,
    kAviSdkGetChildParentEntry = 0x80E2,
    kAviSdkAttachChildEntry = 0x80E5,
    kAviSdkDetachChildEntry = 0x80E6,
    kAviSdkDeleteType12Entry = 0x810E,
    kAviSdkGetEntryInfo = 0x8185,
};

template <typename Call>
uint32_t entries_on_index(CS_AviAcsr* owner, uint32_t code, uint32_t line, Call call) {
    return avi_sdk_OnIndex(owner, code, line, [&](qmf_AviIndex* h) {
        return h != nullptr ? call(h) : uint32_t{QMF_AVI_ERR_NULL_OBJECT};
    });
}

// A relation undone only where the holder holds the entry: another holder, or none, is
// left as it is.
template <typename Parent, typename Remove>
uint32_t detach_held(qmf_AviIndex* h, qmf_AviEntryId holder, qmf_AviEntryId entry, Parent parentOf, Remove remove) {
    qmf_AviEntryId current = 0;
    const uint32_t r = parentOf(h, entry, &current);
    if (r != 0) return r;
    return current == holder && holder != 0 ? remove(h, holder, entry) : 0u;
}

}  // namespace

uint32_t avi_sdk_GetEntryTypeWord(CS_AviAcsr* owner, qmf_AviEntryId entry, uint16_t* word) {
    return entries_on_index(owner, kAviSdkGetEntryTypeWord, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_GetEntryTypeWord(h, entry, word); });
}

// Bits 8-11 of the type word: the thumbnail file of the entry's thumbnail data.
uint32_t avi_sdk_GetEntrySubType(CS_AviAcsr* owner, qmf_AviEntryId entry, uint16_t* value) {
    return entries_on_index(owner, kAviSdkGetEntrySubType, __LINE__, [&](qmf_AviIndex* h) {
        uint8_t area = 0;
        const uint32_t r = qmf_AviApi_GetEntryThumbnailAreaNumber(h, entry, &area);
        if (r == 0 && value != nullptr) *value = area;
        return r;
    });
}

// The valid flag is written on every call (0 when the call fails); the type only for a
// used entry.
uint32_t avi_sdk_GetEntryInfo(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* validFlag, uint8_t* typeByte) {
    if (validFlag != nullptr) *validFlag = 0;
    return entries_on_index(owner, kAviSdkGetEntryInfo, __LINE__, [&](qmf_AviIndex* h) {
        uint32_t valid = 0;
        uint8_t kind = 0;
        const uint32_t r = qmf_AviApi_CheckEntry(h, entry, &valid, &kind);
        if (r != 0) return r;
        if (validFlag != nullptr) *validFlag = valid != 0 ? 1 : 0;
        if (valid != 0 && typeByte != nullptr) *typeByte = kind;
        return 0u;
    });
}

uint32_t avi_sdk_GetEntryBlockCount(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* count) {
    return entries_on_index(owner, kAviSdkGetEntryBlockCount, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_GetEntryBlockCount(h, entry, count); });
}

uint32_t avi_sdk_GetEntryBlockIdList(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t startIndex, uint32_t count,
                                     uint32_t* blockIds) {
    return entries_on_index(owner, kAviSdkGetEntryBlockIdList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetEntryBlockList(h, entry, startIndex, count, blockIds);
    });
}

uint32_t avi_sdk_TrimEntryBlocks(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t minimumBlockCount) {
    return entries_on_index(owner, kAviSdkTrimEntryBlocks, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_ShrinkEntry(h, entry, minimumBlockCount); });
}

uint32_t avi_sdk_DeleteFolderEntry(CS_AviAcsr* owner, qmf_AviEntryId folder, uint32_t modificationTime) {
    return entries_on_index(owner, kAviSdkDeleteFolderEntry, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_DeleteFolderEntry(h, folder, modificationTime); });
}

uint32_t avi_sdk_DeleteType11Entry(CS_AviAcsr* owner, qmf_AviEntryId contentEntryType0x11, uint32_t modificationTime) {
    return entries_on_index(owner, kAviSdkDeleteType11Entry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_DeleteMovieContentEntry(h, contentEntryType0x11, modificationTime);
    });
}

uint32_t avi_sdk_DeleteType12Entry(CS_AviAcsr* owner, qmf_AviEntryId contentEntryType0x12, uint32_t modificationTime) {
    return entries_on_index(owner, kAviSdkDeleteType12Entry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_DeleteStillContentEntry(h, contentEntryType0x12, modificationTime);
    });
}

// ---- linked contents -----------------------------------------------------------------------

uint32_t avi_sdk_GetLinkHolderEntry(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, qmf_AviEntryId* id) {
    return entries_on_index(owner, kAviSdkGetLinkHolderEntry, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_GetLinkedContentParent(h, contentEntry, id); });
}

uint32_t avi_sdk_GetLinkedEntryCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count) {
    return entries_on_index(owner, kAviSdkGetLinkedEntryCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetLinkedContentEntryCount(h, contentEntry, count);
    });
}

uint32_t avi_sdk_GetLinkedEntryList(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t startIndex,
                                    uint32_t count, uint32_t* ids) {
    return entries_on_index(owner, kAviSdkGetLinkedEntryList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetLinkedContentEntryList(h, contentEntry, startIndex, count, ids);
    });
}

uint32_t avi_sdk_AttachLinkedEntry(CS_AviAcsr* owner, qmf_AviEntryId holderContentEntry,
                                   qmf_AviEntryId linkedContentEntry) {
    return entries_on_index(owner, kAviSdkAttachLinkedEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_AppendLinkedContentEntry(h, holderContentEntry, linkedContentEntry);
    });
}

uint32_t avi_sdk_DetachLinkedEntry(CS_AviAcsr* owner, qmf_AviEntryId holderContentEntry,
                                   qmf_AviEntryId linkedContentEntry) {
    return entries_on_index(owner, kAviSdkDetachLinkedEntry, __LINE__, [&](qmf_AviIndex* h) {
        return detach_held(h, holderContentEntry, linkedContentEntry, qmf_AviApi_GetLinkedContentParent,
                           qmf_AviApi_RemoveLinkedContentEntry);
    });
}

// ---- sub-contents ----------------------------------------------------------------------------

uint32_t avi_sdk_GetChildParentEntry(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, qmf_AviEntryId* id) {
    return entries_on_index(owner, kAviSdkGetChildParentEntry, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_GetSubContentParent(h, contentEntry, id); });
}

uint32_t avi_sdk_AttachChildEntry(CS_AviAcsr* owner, qmf_AviEntryId parentContentEntry,
                                  qmf_AviEntryId childContentEntry) {
    return entries_on_index(owner, kAviSdkAttachChildEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_AppendSubContentEntry(h, parentContentEntry, childContentEntry);
    });
}

uint32_t avi_sdk_DetachChildEntry(CS_AviAcsr* owner, qmf_AviEntryId parentContentEntry,
                                  qmf_AviEntryId childContentEntry) {
    return entries_on_index(owner, kAviSdkDetachChildEntry, __LINE__, [&](qmf_AviIndex* h) {
        return detach_held(h, parentContentEntry, childContentEntry, qmf_AviApi_GetSubContentParent,
                           qmf_AviApi_RemoveSubContentEntry);
    });
}
