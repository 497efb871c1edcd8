// The SDK wrappers over the library operations no module lays out yet (a date's content list,
// the play-list references and ranges of types 17 and 18): each runs the frame, so without
// an engine it answers 0x8004 and with one the library's internal failure (0x800A).
#include "avindex/sdk/avi_sdk_frame.h"

namespace {

// These codes go to avi_sdk_OnIndex, which gets one per wrapper together with the wrapper's own
// __LINE__. They convert to uint32_t without a cast, so a wrapper given its neighbour's code still
// compiles; check the pairing by eye when one is added.
enum : uint32_t {
    kAviSdkCheckPlayListRange = 0x8112,
    kAviSdkSetPlayListFolderRange = 0x8113,
    kAviSdkSetPlayListRange = 0x8114,
    kAviSdkNewPlayListItemRef = 0x8115,
    kAviSdkGetDateContentList = 0x817F,
};

}  // namespace

// The lambda gets the index handle h from the frame and returns the library's answer as the result
// of the operation. It captures the arguments by reference, so it may run only while this call is
// still on the stack.
uint32_t avi_sdk_GetDateContentList(CS_AviAcsr* owner, uint32_t dateValue, uint32_t count, const uint32_t* recordArray,
                                    const uint32_t* arrayLength, uint32_t* valueA, uint32_t* valueB) {
    return avi_sdk_OnIndex(owner, kAviSdkGetDateContentList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetDateContentList(h, dateValue, count, recordArray, arrayLength, valueA, valueB);
    });
}

// Nothing is stored in entry by the wrapper itself, neither before the call nor when the frame
// gives up without running the lambda. A caller has to test the result before it uses the new
// reference.
uint32_t avi_sdk_NewPlayListItemRef(CS_AviAcsr* owner, qmf_AviEntryId playListItem, uint32_t valueA, uint32_t valueB,
                                    const void* object, qmf_AviEntryId* entry) {
    return avi_sdk_OnIndex(owner, kAviSdkNewPlayListItemRef, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_NewPlayListItemRef(h, playListItem, valueA, valueB, object, entry);
    });
}

// The 8-bit value is masked to its low byte.
uint32_t avi_sdk_SetPlayListRange(CS_AviAcsr* owner, qmf_AviEntryId playListItem, uint32_t valueA, uint32_t valueB,
                                  const void* object, uint32_t valueC, uint32_t valueD, uint8_t valueE,
                                  const void* rangeA, const void* rangeB, uint32_t* outA, uint32_t* outB) {
    return avi_sdk_OnIndex(owner, kAviSdkSetPlayListRange, __LINE__, [&](qmf_AviIndex* h) {
        // The & widens valueE to int, and the cast brings it back to the eight bits the library
        // call is given. A caller's 0x1FF already arrives as 0xFF through the parameter's type.
        return qmf_AviApi_SetPlayListRange(h, playListItem, valueA, valueB, object, valueC, valueD,
                                           static_cast<uint8_t>(valueE & 0xFF), rangeA, rangeB, outA, outB);
    });
}

// The arguments follow those of avi_sdk_SetPlayListRange with one value fewer before object and a
// single result in place of outA and outB. The many uint32_t values convert freely into one
// another, so keep their order when either is edited.
uint32_t avi_sdk_CheckPlayListRange(CS_AviAcsr* owner, qmf_AviEntryId playListItem, uint32_t value,
                                    const void* object, uint32_t valueA, uint32_t valueB, uint8_t valueC,
                                    const void* rangeA, const void* rangeB, uint32_t* result) {
    return avi_sdk_OnIndex(owner, kAviSdkCheckPlayListRange, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_CheckPlayListRange(h, playListItem, value, object, valueA, valueB,
                                             static_cast<uint8_t>(valueC & 0xFF), rangeA, rangeB, result);
    });
}

// This one takes a folder instead of a play-list item, and its object is not const, unlike in the
// other play-list wrappers. It has no 8-bit value and so no mask; kind is passed on as it comes.
uint32_t avi_sdk_SetPlayListFolderRange(CS_AviAcsr* owner, qmf_AviEntryId folder, uint32_t kind, void* object,
                                        uint32_t valueA, uint32_t valueB, const void* rangeA, const void* rangeB,
                                        uint32_t* result) {
    return avi_sdk_OnIndex(owner, kAviSdkSetPlayListFolderRange, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_SetPlayListFolderRange(h, folder, kind, object, valueA, valueB, rangeA, rangeB, result);
    });
}
