// The SDK wrappers of content division: a single-file content or a clip at a time point, a
// content of several files inside one of its files or at a file boundary. The divided entry
// keeps the first part; the new one right behind it takes the second.
#include "avindex/sdk/avi_sdk_frame.h"

namespace {

// One code for each kind of division, passed on with the source line when the wrapper asks for the
// index.
enum : uint32_t {
    kAviSdkDivideContent = 0x811E,
    kAviSdkDivideKind18Entry = 0x8122,
    kAviSdkDivideContentFile = 0x8126,
    kAviSdkDivideContentAtFile = 0x812A,
};

// Stops a division before it starts when there is no index handle: the caller gets
// QMF_AVI_ERR_NULL_OBJECT and the library is not entered.
template <typename Call>
uint32_t divide_on_index(CS_AviAcsr* owner, uint32_t code, uint32_t line, Call call) {
    return avi_sdk_OnIndex(owner, code, line, [&](qmf_AviIndex* h) {
        return h != nullptr ? call(h) : uint32_t{QMF_AVI_ERR_NULL_OBJECT};
    });
}

}  // namespace

// The split position travels as a high and a low word, and first and second describe the two
// resulting parts. The new id is not cleared beforehand, so use it after a return of 0 and not
// otherwise.
uint32_t avi_sdk_DivideContent(CS_AviAcsr* owner, qmf_AviEntryId content, uint32_t mode, uint32_t time,
                               uint32_t splitHigh, uint32_t splitLow, uint32_t chain, const qmf_AviDividedHalf* first,
                               const qmf_AviDividedHalf* second, qmf_AviEntryId* newContent) {
    return divide_on_index(owner, kAviSdkDivideContent, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_DivideContent(h, content, mode, time, splitHigh, splitLow, chain, first, second,
                                        newContent);
    });
}

// Takes the same time, split position and halves as a content division, but no chain argument, and
// returns the id of the new entry.
uint32_t avi_sdk_DivideKind18Entry(CS_AviAcsr* owner, qmf_AviEntryId entry, uint32_t mode, uint32_t time,
                                   uint32_t splitHigh, uint32_t splitLow, const qmf_AviDividedHalf* first,
                                   const qmf_AviDividedHalf* second, qmf_AviEntryId* newEntry) {
    return divide_on_index(owner, kAviSdkDivideKind18Entry, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_DivideKind18Entry(h, entry, mode, time, splitHigh, splitLow, first, second, newEntry);
    });
}

// The cut falls inside the file given by fileNumber, so that file is divided along with the
// content. Hence two new ids come back, one for the content and one for the file.
uint32_t avi_sdk_DivideContentFile(CS_AviAcsr* owner, qmf_AviEntryId content, uint32_t fileNumber, uint32_t mode,
                                   uint32_t time, uint32_t splitHigh, uint32_t splitLow, uint32_t chain,
                                   const qmf_AviDividedHalf* first, const qmf_AviDividedHalf* second,
                                   qmf_AviEntryId* newContent, qmf_AviEntryId* newFile) {
    return divide_on_index(owner, kAviSdkDivideContentFile, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_DivideContentFile(h, content, fileNumber, mode, time, splitHigh, splitLow, chain, first,
                                            second, newContent, newFile);
    });
}

// At a boundary no file is cut, so there is no split position, no pair of halves and no new file
// id; the file number and the time are enough. Use the call above when the point lies within a
// file.
uint32_t avi_sdk_DivideContentAtFile(CS_AviAcsr* owner, qmf_AviEntryId content, uint32_t fileNumber, uint32_t mode,
                                     uint32_t time, qmf_AviEntryId* newContent) {
    return divide_on_index(owner, kAviSdkDivideContentAtFile, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_DivideContentAtFile(h, content, fileNumber, mode, time, newContent);
    });
}
