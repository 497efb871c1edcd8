// The SDK wrappers of the index's tree that registration takes: the root and its folders,
// folders made under a folder, contents appended to a date folder with or without their
// file record, a content's state, a category's content count and the root folders' names.
#include "avindex/sdk/avi_sdk_frame.h"

namespace {

// Passes tree calls on to the qmf_AviApi functions, one wrapper per API call. A wrapper hands a
// lambda to tree_on_index, which goes through avi_sdk_OnIndex with the wrapper's own call code and
// source line, and answers a null index object itself. The wrappers keep no state: the outcome is
// the returned code, and values come back through the caller's pointers. The first half reads the
// tree, appends to it and sets values. The second half looks up dates and positions and inserts
// entries at a position the caller gives, so a position lookup comes before the insert that uses
// its result.
enum : uint32_t {
    kAviSdkGetRootEntry = 0x8025,
    kAviSdkAddNamedValue = 0x802C,
    kAviSdkCreateFolderEntry = 0x8049,
    kAviSdkGetFolderEntryCount = 0x804C,
    kAviSdkGetFolderEntryList = 0x804D,
    kAviSdkGetType11EntryCount = 0x804E,
    kAviSdkAppendType11Entry = 0x8050,
    kAviSdkSetContentFlagBits6 = 0x810B,
    kAviSdkAppendType12Entry = 0x810C,
    kAviSdkGetType12EntryCount = 0x810F,
    kAviSdkGetTopEntryValue = 0x8183,
    kAviSdkSetTopEntryValue = 0x8184,
};

// A wrapper whose call needs the index object: none is the library's missing object.
template <typename Call>
uint32_t tree_on_index(CS_AviAcsr* owner, uint32_t code, uint32_t line, Call call) {
    // The lambdas capture the wrappers' parameters and locals by reference, so they have to run
    // before the wrapper returns. Storing one for later would leave it with dangling references.
    return avi_sdk_OnIndex(owner, code, line, [&](qmf_AviIndex* h) {
        return h != nullptr ? call(h) : uint32_t{QMF_AVI_ERR_NULL_OBJECT};
    });
}

}  // namespace

uint32_t avi_sdk_GetRootEntry(CS_AviAcsr* owner, qmf_AviEntryId* id) {
    // Zeroed before the index is reached, so a call that never gets as far as the API still leaves
    // 0 and not an old id. A null pointer is only skipped here and goes on to the API as it is.
    if (id != nullptr) *id = 0;
    return tree_on_index(owner, kAviSdkGetRootEntry, __LINE__,
                         [&](qmf_AviIndex* h) { return qmf_AviApi_GetRootEntry(h, id); });
}

uint32_t avi_sdk_GetFolderEntryCount(CS_AviAcsr* owner, qmf_AviEntryId rootFolder, uint32_t* count) {
    if (count != nullptr) *count = 0;
    return tree_on_index(owner, kAviSdkGetFolderEntryCount, __LINE__,
                         [&](qmf_AviIndex* h) { return qmf_AviApi_GetChildFolderCount(h, rootFolder, count); });
}

// The caller's array needs room for count ids and is not cleared first, so its content means
// something only after a return of 0. The parameter list has to stay in step with AviListRead in
// avi_sdk_utilities.cpp, where the list iterator calls this function through a pointer.
uint32_t avi_sdk_GetFolderEntryList(CS_AviAcsr* owner, qmf_AviEntryId rootFolder, uint32_t startIndex, uint32_t count,
                                    uint32_t* ids) {
    return tree_on_index(owner, kAviSdkGetFolderEntryList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetChildFolderList(h, rootFolder, startIndex, count, ids);
    });
}

// In the API's terms type 11 is movie content and type 12 still content. The same pairing holds
// for the append and insert wrappers below.
uint32_t avi_sdk_GetType11EntryCount(CS_AviAcsr* owner, qmf_AviEntryId folderContentEntry, uint32_t* count) {
    if (count != nullptr) *count = 0;
    return tree_on_index(owner, kAviSdkGetType11EntryCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetMovieContentCount(h, folderContentEntry, count);
    });
}

uint32_t avi_sdk_GetType12EntryCount(CS_AviAcsr* owner, qmf_AviEntryId folderContentEntry, uint32_t* count) {
    if (count != nullptr) *count = 0;
    return tree_on_index(owner, kAviSdkGetType12EntryCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetStillContentCount(h, folderContentEntry, count);
    });
}

uint32_t avi_sdk_CreateFolderEntry(CS_AviAcsr* owner, qmf_AviEntryId parent, uint32_t time, uint32_t entryType,
                                   uint8_t attribute, int16_t timeZoneOffset, uint32_t sizeHint,
                                   qmf_AviEntryId* entry) {
    if (entry != nullptr) *entry = 0;
    return tree_on_index(owner, kAviSdkCreateFolderEntry, __LINE__, [&](qmf_AviIndex* h) {
        // The API takes the zone as 16 unsigned bits, and the cast keeps the bit pattern: an
        // offset of -300 goes on as 65236 (0xFED4) and reads as -300 again when taken as int16_t.
        return qmf_AviApi_AppendFolderEntry(h, parent, time, entryType, attribute,
                                            static_cast<uint16_t>(timeZoneOffset), sizeHint, entry);
    });
}

uint32_t avi_sdk_AddNamedValue(CS_AviAcsr* owner, uint32_t key, const void* name) {
    return tree_on_index(owner, kAviSdkAddNamedValue, __LINE__, [&](qmf_AviIndex* h) {
        // The key is tested before it is narrowed to 8 bits. Without the test a key of 0x101 would
        // become 1 and set the string of another key. Being inside the lambda, the test runs only
        // once an index object is there, so a missing object is reported first. The uint32_t
        // wrapping gives both returns one type, which the lambda's deduced return type demands.
        if (name == nullptr || key > 0xFF) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        return qmf_AviApi_SetIndexString(h, static_cast<uint8_t>(key), static_cast<const char*>(name));
    });
}

// The size goes into the content's duration pair, the duration into its word 32.
uint32_t avi_sdk_AppendType11Entry(CS_AviAcsr* owner, qmf_AviEntryId parent, uint32_t folderModificationTime,
                                   uint32_t entryClass, uint32_t creationTime, uint32_t modificationTime,
                                   uint32_t sizeHigh, uint32_t sizeLow, uint32_t duration, uint16_t profileId,
                                   const qmf_AviMovieInfo* fileName, int16_t timeZoneOffset, uint32_t sizeHint,
                                   qmf_AviEntryId* entry) {
    if (entry != nullptr) *entry = 0;
    return tree_on_index(owner, kAviSdkAppendType11Entry, __LINE__, [&](qmf_AviIndex* h) {
        // Most of these arguments are plain uint32_t, so two swapped ones still compile. Keep the
        // order equal to the API's when adding or moving a parameter.
        return qmf_AviApi_AppendMovieContentEntry(h, parent, folderModificationTime, entryClass, creationTime,
                                                  modificationTime, sizeHigh, sizeLow, duration, profileId, fileName,
                                                  static_cast<uint16_t>(timeZoneOffset), sizeHint, entry);
    });
}

// The still form has no entry class, no size pair and no movie info. In their place it takes a
// flag nibble and a profile index.
uint32_t avi_sdk_AppendType12Entry(CS_AviAcsr* owner, qmf_AviEntryId parent, uint32_t folderModificationTime,
                                   uint32_t flagNibble, uint32_t creationTime, uint32_t modificationTime,
                                   uint32_t duration, uint32_t profileIndex, int16_t timeZoneOffset, uint32_t sizeHint,
                                   qmf_AviEntryId* entry) {
    if (entry != nullptr) *entry = 0;
    return tree_on_index(owner, kAviSdkAppendType12Entry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_AppendStillContentEntry(h, parent, folderModificationTime, flagNibble, creationTime,
                                                  modificationTime, duration, profileIndex,
                                                  static_cast<uint16_t>(timeZoneOffset), sizeHint, entry);
    });
}

// The value goes on unchanged; the only case answered here is a missing index object.
uint32_t avi_sdk_SetContentFlagBits6(CS_AviAcsr* owner, qmf_AviEntryId contentEntry, uint32_t value) {
    return tree_on_index(owner, kAviSdkSetContentFlagBits6, __LINE__,
                         [&](qmf_AviIndex* h) { return qmf_AviApi_SetContentFlagBits6(h, contentEntry, value); });
}

uint32_t avi_sdk_SetTopEntryValue(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t value) {
    return tree_on_index(owner, kAviSdkSetTopEntryValue, __LINE__,
                         [&](qmf_AviIndex* h) { return qmf_AviApi_SetFolderWordValue(h, entryId, value); });
}

uint32_t avi_sdk_GetTopEntryValue(CS_AviAcsr* owner, qmf_AviEntryId entryId, uint32_t* flag, uint32_t* value) {
    // Both results are cleared separately because either pointer may be null on its own.
    if (flag != nullptr) *flag = 0;
    if (value != nullptr) *value = 0;
    return tree_on_index(owner, kAviSdkGetTopEntryValue, __LINE__,
                         [&](qmf_AviIndex* h) { return qmf_AviApi_GetFolderWordValue(h, entryId, flag, value); });
}

// ---- placing by time ------------------------------------------------------------------------

namespace {

// Call codes of the second half. They share one number range with the first block, where 0x810C
// and 0x810F lie on either side of 0x810D, so a new code has to be checked against both lists.
enum : uint32_t {
    kAviSdkInsertType12Entry = 0x810D,
    kAviSdkNewEntry = 0x8172,
    kAviSdkRegisterContentEntry = 0x8173,
    kAviSdkFindDateEntryEx = 0x817D,
    kAviSdkFindDateEntry = 0x817E,
    kAviSdkGetContentPositionC = 0x8180,
    kAviSdkGetContentPositionB = 0x8181,
    kAviSdkGetContentPositionA = 0x8182,
};

}  // namespace

uint32_t avi_sdk_FindDateEntry(CS_AviAcsr* owner, const void* dateRecord, uint32_t value, uint8_t* found) {
    // A local takes the API's answer, so the API always has somewhere to write even when the
    // caller passes no found pointer. It starts at 0, which makes a call that never reached the
    // API read as not found.
    uint8_t word = 0;
    const uint32_t r = tree_on_index(owner, kAviSdkFindDateEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_FindDateEntry(h, dateRecord, value, &word);
    });
    // Any nonzero byte becomes 1, so callers may compare with 1: an answer of 0x80 is reported as
    // 1.
    if (found != nullptr) *found = word != 0 ? 1 : 0;
    return r;
}

uint32_t avi_sdk_FindDateEntryEx(CS_AviAcsr* owner, uint32_t flag, const void* dateRecord, uint32_t value,
                                 uint8_t* found) {
    uint8_t word = 0;
    const uint32_t r = tree_on_index(owner, kAviSdkFindDateEntryEx, __LINE__, [&](qmf_AviIndex* h) {
        // Only the low 8 bits of flag go on, so 0x100 would arrive as 0. Callers have to keep it
        // within a byte.
        return qmf_AviApi_FindDateEntryEx(h, static_cast<uint8_t>(flag), dateRecord, value, &word);
    });
    if (found != nullptr) *found = word != 0 ? 1 : 0;
    return r;
}

uint32_t avi_sdk_GetContentPositionC(CS_AviAcsr* owner, uint32_t folder, uint32_t time, uint32_t timeZoneOffset,
                                     uint8_t* flag, uint32_t* position) {
    if (flag != nullptr) *flag = 0;
    return tree_on_index(owner, kAviSdkGetContentPositionC, __LINE__, [&](qmf_AviIndex* h) {
        // The flag is written through after the call, so a null one has to be refused before that.
        // The test sits inside the lambda so that a missing index object is still the first error
        // reported.
        if (flag == nullptr || position == nullptr) return uint32_t{QMF_AVI_ERR_BAD_ARGUMENT};
        uint32_t found = 0;
        // The zone arrives here as uint32_t and is cut to its signed 16 bits: 0xFFFFFED4 becomes
        // -300. The flag is set from found whatever the call returns, so the returned code has to
        // be looked at first.
        uint32_t r = qmf_AviApi_FindSameDayFolder(h, folder, time, static_cast<int16_t>(timeZoneOffset), &found,
                                                  position);
        *flag = found != 0 ? 1 : 0;
        return r;
    });
}

// Looks up a position among folders, while avi_sdk_GetContentPositionA below does so among
// contents. Neither clears the position beforehand, so it is to be used only after a return of 0.
uint32_t avi_sdk_GetContentPositionB(CS_AviAcsr* owner, qmf_AviEntryId folder, uint32_t time, int16_t timeZoneOffset,
                                     uint32_t* position) {
    return tree_on_index(owner, kAviSdkGetContentPositionB, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_FindFolderPosition(h, folder, time, timeZoneOffset, position);
    });
}

uint32_t avi_sdk_GetContentPositionA(CS_AviAcsr* owner, qmf_AviEntryId folder, uint32_t time, int16_t timeZoneOffset,
                                     uint32_t* position) {
    return tree_on_index(owner, kAviSdkGetContentPositionA, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_FindContentPosition(h, folder, time, timeZoneOffset, position);
    });
}

// A folder inserted: the position, time, what it holds, its folder code, zone and blocks.
uint32_t avi_sdk_NewEntry(CS_AviAcsr* owner, qmf_AviEntryId parent, uint32_t valueA, uint32_t valueB, uint32_t valueC,
                          uint32_t valueD, uint32_t valueE, uint32_t valueF, qmf_AviEntryId* entry) {
    if (entry != nullptr) *entry = 0;
    return tree_on_index(owner, kAviSdkNewEntry, __LINE__, [&](qmf_AviIndex* h) {
        // The narrowing keeps the low 8 bits of valueD and the low 16 of valueE. A zone of -300
        // widened to 0xFFFFFED4 therefore goes on as 0xFED4, the same pattern the append wrappers
        // produce.
        return qmf_AviApi_InsertFolderEntry(h, parent, valueA, valueB, valueC, static_cast<uint8_t>(valueD),
                                            static_cast<uint16_t>(valueE), valueF, entry);
    });
}

uint32_t avi_sdk_InsertType12Entry(CS_AviAcsr* owner, qmf_AviEntryId parent, uint32_t itemIndex,
                                   uint32_t folderModificationTime, uint32_t flagNibble, uint32_t creationTime,
                                   uint32_t modificationTime, uint32_t duration, uint32_t profileIndex,
                                   int16_t timeZoneOffset, uint32_t sizeHint, qmf_AviEntryId* entry) {
    if (entry != nullptr) *entry = 0;
    return tree_on_index(owner, kAviSdkInsertType12Entry, __LINE__, [&](qmf_AviIndex* h) {
        // Takes the append form's arguments plus itemIndex, which stands directly after the
        // parent. Both are integers, so swapping them would not be caught by the compiler.
        return qmf_AviApi_InsertStillContentEntry(h, parent, itemIndex, folderModificationTime, flagNibble,
                                                  creationTime, modificationTime, duration, profileIndex,
                                                  static_cast<uint16_t>(timeZoneOffset), sizeHint, entry);
    });
}

// The inserting counterpart of avi_sdk_AppendType11Entry: the same values with a position added
// after the parent.
uint32_t avi_sdk_RegisterContentEntry(CS_AviAcsr* owner, qmf_AviEntryId parent, uint32_t position,
                                      uint32_t folderModificationTime, uint32_t entryClass, uint32_t creationTime,
                                      uint32_t modificationTime, uint32_t sizeHigh, uint32_t sizeLow,
                                      uint32_t duration, uint16_t profileId, const qmf_AviMovieInfo* fileName,
                                      int16_t timeZoneOffset, uint32_t sizeHint, qmf_AviEntryId* newEntryId) {
    if (newEntryId != nullptr) *newEntryId = 0;
    return tree_on_index(owner, kAviSdkRegisterContentEntry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_InsertMovieContentEntry(h, parent, position, folderModificationTime, entryClass,
                                                  creationTime, modificationTime, sizeHigh, sizeLow, duration,
                                                  profileId, fileName, static_cast<uint16_t>(timeZoneOffset),
                                                  sizeHint, newEntryId);
    });
}
