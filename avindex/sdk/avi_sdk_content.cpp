// The SDK wrappers the editor's content lookups and content information take: an entry's
// type and parent, a folder's type byte, the contents of a date folder, a content's scenes,
// the play lists and their items, an entry's zone and times, and a content's duration, size,
// file times, profile and file name; the frame duration of a rate.
#include <cstring>

#include "avindex/sdk/avi_sdk_frame.h"

namespace {

// Each wrapper below hands its own code from this list to avi_sdk_OnIndex together with its source
// line, so a new wrapper needs a code of its own.
enum : uint32_t {
    kAviSdkGetEntryType = 0x803E,
    kAviSdkGetParentEntry = 0x803F,
    kAviSdkHasEntryTimeZone = 0x8041,
    kAviSdkGetEntryTimeZone = 0x8042,
    kAviSdkGetType11EntryList = 0x804F,
    kAviSdkGetContentTime46 = 0x8057,
    kAviSdkGetContentTime50 = 0x8059,
    kAviSdkGetContentCreationTime = 0x805B,
    kAviSdkGetContentModificationTime = 0x805D,
    kAviSdkGetContentProfileIndex = 0x805F,
    kAviSdkGetContentDuration = 0x8061,
    kAviSdkGetContentNamedValueKeys = 0x8063,
    kAviSdkGetContentValuePair24 = 0x8065,
    kAviSdkGetFolderCategory = 0x80D5,
    kAviSdkGetFolderCreationTime = 0x80D7,
    kAviSdkGetChildEntryCount = 0x80E3,
    kAviSdkGetChildEntryList = 0x80E4,
    kAviSdkGetPlayListFolderCount = 0x80F4,
    kAviSdkGetPlayListFolderList = 0x80F5,
    kAviSdkGetPlayListItemEntryCount = 0x80F6,
    kAviSdkGetPlayListItemEntryList = 0x80F7,
    kAviSdkGetType12EntryList = 0x8110,
    kAviSdkCalcRateValue = 0x8118,
};

// The content's file name: its root folder's code and the 21 bytes of its relative name.
constexpr uint32_t kAviSdkRelNameBytes = 21;

// Runs the call on the index handle that avi_sdk_OnIndex supplies. A null handle is answered here
// with QMF_AVI_ERR_NULL_OBJECT, so the lambdas below can use theirs without a test. Both branches
// must yield uint32_t, hence the braces around the error constant.
template <typename Call>
uint32_t content_on_index(CS_AviAcsr* owner, uint32_t code, uint32_t line, Call call) {
    return avi_sdk_OnIndex(owner, code, line, [&](qmf_AviIndex* h) {
        return h != nullptr ? call(h) : uint32_t{QMF_AVI_ERR_NULL_OBJECT};
    });
}

// Zeroes an output before the index is asked for, so that a call which never reaches the library
// leaves 0 and not the caller's old value. A null pointer is skipped here and left for the later
// call to judge.
template <typename T>
void content_clear(T* out) {
    if (out != nullptr) *out = 0;
}

}  // namespace

// The type byte goes straight from the library into the caller's variable; a null pointer is
// passed on as it is.
uint32_t avi_sdk_GetEntryType(CS_AviAcsr* owner, qmf_AviEntryId entry, uint8_t* typeByte) {
    content_clear(typeByte);
    return content_on_index(owner, kAviSdkGetEntryType, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_GetEntryKind(h, entry, typeByte); });
}

// The parent's id reads 0 when the index handle is null, because the clearing comes before the
// call.
uint32_t avi_sdk_GetParentEntry(CS_AviAcsr* owner, qmf_AviEntryId entry, qmf_AviEntryId* id) {
    content_clear(id);
    return content_on_index(owner, kAviSdkGetParentEntry, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_GetParentEntry(h, entry, id); });
}

// A folder's type byte: the folder code it was made with.
uint32_t avi_sdk_GetFolderCategory(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* value) {
    content_clear(value);
    return content_on_index(owner, kAviSdkGetFolderCategory, __LINE__, [&](qmf_AviIndex* h) {
        // Tested inside the lambda, so a null index is reported ahead of a null output.
        if (value == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        // The library fills one byte while the caller's value has 32 bits. The local takes the
        // byte, and the assignment widens it with the upper bits zero.
        uint8_t code = 0;
        uint32_t r = qmf_AviApi_GetFolderCode(h, entry, &code);
        if (r == 0) *value = code;
        return r;
    });
}

// Lists the movie contents of the folder, from startIndex on. Unlike the single values, the id
// array is not zeroed first, so after a failure its contents mean nothing.
uint32_t avi_sdk_GetType11EntryList(CS_AviAcsr* owner, qmf_AviEntryId folderContentEntry, uint32_t startIndex,
                                    uint32_t count, uint32_t* ids) {
    return content_on_index(owner, kAviSdkGetType11EntryList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetMovieContentList(h, folderContentEntry, startIndex, count, ids);
    });
}

// The still picture counterpart of the list above, with the same paging and the same uncleared
// array. A date folder holding both kinds needs both calls.
uint32_t avi_sdk_GetType12EntryList(CS_AviAcsr* owner, qmf_AviEntryId folderContentEntry, uint32_t startIndex,
                                    uint32_t count, uint32_t* ids) {
    return content_on_index(owner, kAviSdkGetType12EntryList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetStillContentList(h, folderContentEntry, startIndex, count, ids);
    });
}

// Gives the number of entries that the list call below pages through for the same content.
uint32_t avi_sdk_GetChildEntryCount(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* count) {
    content_clear(count);
    return content_on_index(owner, kAviSdkGetChildEntryCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetSubContentEntryCount(h, contentEntry, count);
    });
}

// Takes the content itself as the parent, not a folder; startIndex and count choose the part of
// its sub-entries to return.
uint32_t avi_sdk_GetChildEntryList(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t startIndex,
                                   uint32_t count, uint32_t* ids) {
    return content_on_index(owner, kAviSdkGetChildEntryList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetSubContentEntryList(h, contentEntry, startIndex, count, ids);
    });
}

// Counts the play list folders directly under the given root folder; the items inside them are
// counted by a separate call further down.
uint32_t avi_sdk_GetPlayListFolderCount(CS_AviAcsr* owner, qmf_AviEntryId rootPlayListFolder, uint32_t* count) {
    content_clear(count);
    return content_on_index(owner, kAviSdkGetPlayListFolderCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetChildPlayListFolderCount(h, rootPlayListFolder, count);
    });
}

// The ids returned here are the playListFolder arguments of the two item calls that follow.
uint32_t avi_sdk_GetPlayListFolderList(CS_AviAcsr* owner, qmf_AviEntryId rootPlayListFolder, uint32_t startIndex,
                                       uint32_t count, uint32_t* ids) {
    return content_on_index(owner, kAviSdkGetPlayListFolderList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetChildPlayListFolderList(h, rootPlayListFolder, startIndex, count, ids);
    });
}

// Works on one play list folder, not on the root that holds them.
uint32_t avi_sdk_GetPlayListItemEntryCount(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, uint32_t* count) {
    content_clear(count);
    return content_on_index(owner, kAviSdkGetPlayListItemEntryCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetPlayListItemEntryCount(h, playListFolder, count);
    });
}

// Start index and count reach the library unchanged; this layer neither limits them nor checks the
// array.
uint32_t avi_sdk_GetPlayListItemEntryList(CS_AviAcsr* owner, qmf_AviEntryId playListFolder, uint32_t startIndex,
                                          uint32_t count, uint32_t* ids) {
    return content_on_index(owner, kAviSdkGetPlayListItemEntryList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetPlayListItemEntryList(h, playListFolder, startIndex, count, ids);
    });
}

// The library keeps the zone as the entry's user code, so having a zone means having that code.
// The flag tells a missing zone from a stored offset of 0.
uint32_t avi_sdk_HasEntryTimeZone(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* flag) {
    content_clear(flag);
    return content_on_index(owner, kAviSdkHasEntryTimeZone, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_HasEntryUserCode(h, entry, flag); });
}

uint32_t avi_sdk_GetEntryTimeZone(CS_AviAcsr* owner, qmf_AviEntryId entry, int16_t* offset) {
    // The offset is not cleared beforehand: on any failure the caller's variable keeps its old
    // value, unlike in most getters here.
    return content_on_index(owner, kAviSdkGetEntryTimeZone, __LINE__, [&](qmf_AviIndex* h) {
        if (offset == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        uint16_t code = 0;
        uint32_t r = qmf_AviApi_GetEntryUserCode(h, entry, &code);
        // The code is stored unsigned but its bits are a signed offset: 0xFF88 reads as -120.
        if (r == 0) *offset = static_cast<int16_t>(code);
        return r;
    });
}

// Meant for folders; contents have their own creation time call, next.
uint32_t avi_sdk_GetFolderCreationTime(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t* time) {
    content_clear(time);
    return content_on_index(owner, kAviSdkGetFolderCreationTime, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_GetFolderCreationTime(h, entry, time); });
}

// The time is handed out as the library returns it, with no zone offset added.
uint32_t avi_sdk_GetContentCreationTime(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* time) {
    content_clear(time);
    return content_on_index(owner, kAviSdkGetContentCreationTime, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetContentCreationTime(h, contentEntry, time);
    });
}

// Kept apart from the creation time, under its own library call and its own code.
uint32_t avi_sdk_GetContentModificationTime(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* time) {
    content_clear(time);
    return content_on_index(owner, kAviSdkGetContentModificationTime, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetContentModificationTime(h, contentEntry, time);
    });
}

// The content's duration is its word 32; the pair at 24 is its 64-bit size.
uint32_t avi_sdk_GetContentDuration(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* duration) {
    content_clear(duration);
    // The library's call with duration in its name is not the one to use here; that one returns
    // the size pair below.
    return content_on_index(owner, kAviSdkGetContentDuration, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_GetContentWord32(h, contentEntry, duration); });
}

uint32_t avi_sdk_GetContentValuePair24(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* highWord,
                                       uint32_t* lowWord) {
    // Both halves are cleared, so a call that finds no index leaves a size of 0 and not half of an
    // older one.
    content_clear(highWord);
    content_clear(lowWord);
    // The size is highWord * 2^32 + lowWord: the pair 1 and 0 stands for 4294967296.
    return content_on_index(owner, kAviSdkGetContentValuePair24, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetContentDuration(h, contentEntry, highWord, lowWord);
    });
}

// Hands out the content's word 46 unconverted.
uint32_t avi_sdk_GetContentTime46(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* time) {
    content_clear(time);
    return content_on_index(owner, kAviSdkGetContentTime46, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_GetContentWord46(h, contentEntry, time); });
}

// Same path as the wrapper above, for word 50.
uint32_t avi_sdk_GetContentTime50(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t* time) {
    content_clear(time);
    return content_on_index(owner, kAviSdkGetContentTime50, __LINE__,
                            [&](qmf_AviIndex* h) { return qmf_AviApi_GetContentWord50(h, contentEntry, time); });
}

// The profile index is the content's record number in the library, 16 bits wide.
uint32_t avi_sdk_GetContentProfileIndex(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint16_t* index) {
    content_clear(index);
    return content_on_index(owner, kAviSdkGetContentProfileIndex, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetContentRecordNumber(h, contentEntry, index);
    });
}

// record: the root folder's code (one byte); record2: the relative name, 21 bytes and a
// terminating zero.
uint32_t avi_sdk_GetContentNamedValueKeys(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, void* record,
                                          void* record2) {
    return content_on_index(owner, kAviSdkGetContentNamedValueKeys, __LINE__, [&](qmf_AviIndex* h) {
        // Both outputs are required; with one missing, neither is written.
        if (record == nullptr || record2 == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        uint8_t code = 0;
        // The library writes into locals, so the caller's buffers change on success alone and a
        // failed call leaves them as they were.
        uint8_t name[kAviSdkRelNameBytes] = {};
        uint32_t r = qmf_AviApi_GetContentStringData(h, contentEntry, &code, name);
        if (r != 0) return r;
        *static_cast<uint8_t*>(record) = code;
        // All 21 bytes are copied, whatever zeros they contain, since the name's length is fixed.
        std::memcpy(record2, name, sizeof name);
        // The terminator goes to index 21, so record2 must have room for 22 bytes.
        static_cast<uint8_t*>(record2)[kAviSdkRelNameBytes] = 0;
        return uint32_t{0};
    });
}

// No index needed: 0 for a rate under 16, else 368640000 / (rate / 16).
uint32_t avi_sdk_CalcRateValue(CS_AviAcsr* owner, uint32_t value, uint32_t* result) {
    // Calls avi_sdk_OnIndex directly because content_on_index would turn a null handle into an
    // error, and this calculation works without one. A rate of 480 gives 480 / 16 = 30, and
    // 368640000 / 30 = 12288000.
    return avi_sdk_OnIndex(owner, kAviSdkCalcRateValue, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_CalcRateValue(h, value, result); });
}
