// The editor's lists over a kind's date folders the accessor fetches in one call: the content
// count of each date folder from one on, and the duration of each content from an access path
// on through the following contents and date folders. Both run the readers' frame (no editor
// 4105, the state gate, the original property file opened for reading), stop at the
// capacity or the end, and give up with 4133 once the cancel request is set.
#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kListDurations = 260,
    kListDateCounts = 261,
};
// Kinds run from 0 to 5 for the date folder counts; the durations take only 1 and 2.
constexpr uint32_t kListKindCount = 6;
constexpr uint32_t kListDateList = 0;
// The number of content ids fetched at a time, which bounds the array on the stack however large a
// folder is.
constexpr uint32_t kListBatch = 64;

// A failure has been logged by the time it is returned, so the callers pass it on without a second
// record.
uint32_t list_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    return r != 0 ? avi_edit_Fail(editor, function, r, __LINE__) : 0;
}

uint32_t list_open(avi_AVIndexEditor* editor) {
    return avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
}

// The request is read anew before each folder and each duration, so it takes effect between two
// reads and does not interrupt one. Nothing here resets it.
bool list_cancelled(const avi_AVIndexEditor* editor) { return editor->cancelRequest != 0; }

}  // namespace

// Folders count from 1. After a failure or a cancel in the loop, numberWritten still tells how
// many leading entries of counts were filled.
uint32_t avi_edit_GetDateContentsCountList(avi_AVIndexEditor* editor, uint32_t kind, uint8_t flag,
                                           uint32_t firstDateFolder, uint32_t capacity, uint32_t* counts,
                                           uint32_t* numberWritten) {
    constexpr uint32_t fn = kListDateCounts;
    uint32_t r = list_enter(editor, fn);
    if (r != 0) return r;
    // A missing output pointer gives AVI_ERR_INTERNAL, while a value out of its range gives
    // AVI_ERR_RANGE further down.
    if (numberWritten == nullptr || (capacity != 0 && counts == nullptr))
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *numberWritten = 0;
    // Room for nothing is a success, decided before the kind and flag are looked at and before the
    // file is opened.
    if (capacity == 0) return 0;
    if (kind >= kListKindCount || flag != 0) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    if ((r = list_open(editor)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    const uint32_t folders = avi_cache_GetNumOfList(editor->values.pEntryCache, kind, kListDateList);
    // With no date folders at all every start is refused, so a kind without folders ends in
    // AVI_ERR_RANGE and not in an empty list.
    if (firstDateFolder == 0 || firstDateFolder > folders) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    // With 5 folders, a first folder of 4 and room for 10, counts gets the entries of folders 4
    // and 5 and numberWritten ends at 2.
    for (uint32_t n = firstDateFolder; n <= folders && *numberWritten < capacity; ++n) {
        if (list_cancelled(editor)) return avi_edit_Fail(editor, fn, AVI_ERR_CANCELLED, __LINE__);
        qmf_AviEntryId folder = 0;
        uint32_t count = 0;
        if ((r = avi_edit_GetDateFolderAt(editor, kind, kListDateList, n, &folder, &count)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        counts[(*numberWritten)++] = count;
    }
    return 0;
}

uint32_t avi_edit_GetContentDurations(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector,
                                      const avi_ContentPosition* startAccessPath, uint32_t capacity,
                                      uint32_t* durations, uint32_t* numberWritten) {
    constexpr uint32_t fn = kListDurations;
    uint32_t r = list_enter(editor, fn);
    if (r != 0) return r;
    if (numberWritten == nullptr || (capacity != 0 && durations == nullptr))
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *numberWritten = 0;
    if (capacity == 0) return 0;
    if ((kind != 1 && kind != 2) || listSelector != kListDateList || startAccessPath == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    if ((r = list_open(editor)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    qmf_AviEntryId first = 0;
    uint32_t firstCount = 0;
    // The lookup serves as a check of the start position: its two outputs are not used, and the
    // walk below goes by the position's own numbers.
    if ((r = avi_edit_GetContentAt(editor, kind, kListDateList, startAccessPath, &first, &firstCount)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    const uint32_t folders = avi_cache_GetNumOfList(editor->values.pEntryCache, kind, kListDateList);
    // Content numbers count from 1, offsets in a folder from 0.
    uint32_t start = startAccessPath->contentNumber - 1;
    // The start offset holds for the first folder alone and is reset to 0 with each step. From
    // date 2, content 3, a folder 2 of 5 contents gives offsets 2 to 4, and folder 3 is then read
    // from its beginning.
    for (uint32_t n = startAccessPath->dateNumber; n <= folders && *numberWritten < capacity; ++n, start = 0) {
        if (list_cancelled(editor)) return avi_edit_Fail(editor, fn, AVI_ERR_CANCELLED, __LINE__);
        qmf_AviEntryId folder = 0;
        uint32_t count = 0;
        if ((r = avi_edit_GetDateFolderAt(editor, kind, kListDateList, n, &folder, &count)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        // Stepping by the full batch is right even after a shorter one, since a batch is short
        // only when the folder or the capacity ends, and either ends this loop.
        for (uint32_t at = start; at < count && *numberWritten < capacity; at += kListBatch) {
            qmf_AviEntryId contents[kListBatch];
            const uint32_t want = capacity - *numberWritten;
            // In a folder of 150 the third batch starts at 128 and holds 22 ids; with room for
            // only 10 more durations it is cut to 10.
            uint32_t batch = count - at < kListBatch ? count - at : kListBatch;
            if (batch > want) batch = want;
            if ((r = avi_edit_GetFolderContents(editor, kind, kListDateList, folder, at, batch, contents)) != 0)
                return avi_edit_Fail(editor, fn, r, __LINE__);
            for (uint32_t i = 0; i < batch; ++i) {
                if (list_cancelled(editor)) return avi_edit_Fail(editor, fn, AVI_ERR_CANCELLED, __LINE__);
                uint32_t ms = 0;
                uint8_t overflow = 0;
                if ((r = avi_edit_GetContentDuration(editor, contents[i], &ms, &overflow)) != 0)
                    return avi_edit_Fail(editor, fn, r, __LINE__);
                // The count moves with each duration stored, so a later failure leaves the entries
                // before it usable.
                durations[(*numberWritten)++] = ms;
            }
        }
    }
    return 0;
}
