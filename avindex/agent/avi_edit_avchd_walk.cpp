// The walk over the AVCHD clips the accessor steps through: from a start position on, the
// clips of kind 2 in date-folder and content order, one a step, the walk kept in the editor
// between the steps. It reads the index only.
#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kWalkFirst = 243,
    kWalkNext = 244,
    kWalkStep = 246,
};
constexpr uint32_t kWalkKind = 2;
constexpr uint32_t kWalkDateFolders = 0;

// The common frame of both calls: a null editor, the trace, the gate, the outputs cleared
// and the original property file opened for reading.
uint32_t walk_begin(avi_AVIndexEditor* editor, uint32_t function, uint8_t* found, avi_AvchdClipRecord* record,
                    uint32_t line) {
    if (editor == nullptr) return avi_edit_Fail(nullptr, function, AVI_ERR_NULL_HANDLE, line);
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r != 0) return avi_edit_Fail(editor, function, r, line);
    if (found == nullptr || record == nullptr) return avi_edit_Fail(editor, function, AVI_ERR_INTERNAL, line);
    *found = 0;
    *record = avi_AvchdClipRecord{};
    r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
    return r != 0 ? avi_edit_Fail(editor, function, r, line) : 0;
}

// One step: the next clip from where the walk stands, over folders without (more) clips.
uint32_t avchd_walk_step(avi_AVIndexEditor* editor, uint8_t* found, avi_AvchdClipRecord* record) {
    avi_edit_Trace(editor, kWalkStep);
    avi_AvchdWalk& walk = editor->avchdWalk;
    const uint32_t folders = avi_cache_GetDateNum(editor->values.pEntryCache, kWalkKind);
    while (walk.folderNumber <= folders) {
        // read again at every step: contents registered or deleted between the steps count
        uint32_t r = avi_edit_GetDateFolderAt(editor, kWalkKind, kWalkDateFolders, walk.folderNumber, &walk.folder,
                                              &walk.contentCount);
        if (r != 0) return avi_edit_Fail(editor, kWalkStep, r, __LINE__);
        if (walk.contentNumber <= walk.contentCount) {
            qmf_AviEntryId content = 0;
            avi_DateTime dates[2]{};
            r = avi_edit_GetFolderContents(editor, kWalkKind, kWalkDateFolders, walk.folder, walk.contentNumber - 1,
                                           1, &content);
            if (r == 0) r = avi_edit_GetContentDates(editor, content, dates);
            if (r != 0) return avi_edit_Fail(editor, kWalkStep, r, __LINE__);
            *record = avi_AvchdClipRecord{walk.folder, content, dates[0], walk.folderNumber, walk.contentNumber};
            *found = 1;
            ++walk.contentNumber;
            return 0;
        }
        ++walk.folderNumber;
        walk.contentNumber = 1;
        walk.folder = 0;
        walk.contentCount = 0;
    }
    return 0;  // past the last clip
}

}  // namespace

uint32_t avi_edit_FirstAVCHDContent(avi_AVIndexEditor* editor, const avi_ContentPosition* start, void** iterator,
                                    uint8_t* found, avi_AvchdClipRecord* record) {
    if (iterator != nullptr) *iterator = nullptr;
    uint32_t r = walk_begin(editor, kWalkFirst, found, record, __LINE__);
    if (r != 0) return r;
    if (start == nullptr || iterator == nullptr) return avi_edit_Fail(editor, kWalkFirst, AVI_ERR_INTERNAL, __LINE__);
    if (start->dateNumber == 0 || start->contentNumber == 0)
        return avi_edit_Fail(editor, kWalkFirst, AVI_ERR_RANGE, __LINE__);
    editor->avchdWalk = avi_AvchdWalk{start->dateNumber, start->contentNumber, 0, 0};
    *iterator = &editor->avchdWalk;
    r = avchd_walk_step(editor, found, record);
    return r != 0 ? avi_edit_Fail(editor, kWalkFirst, r, __LINE__) : 0;
}

uint32_t avi_edit_NextAVCHDContent(avi_AVIndexEditor* editor, void* iterator, uint8_t* found,
                                   avi_AvchdClipRecord* record) {
    uint32_t r = walk_begin(editor, kWalkNext, found, record, __LINE__);
    if (r != 0) return r;
    // Only the walk this editor handed out, and only once begun.
    if (iterator != &editor->avchdWalk || editor->avchdWalk.folderNumber == 0)
        return avi_edit_Fail(editor, kWalkNext, AVI_ERR_INTERNAL, __LINE__);
    r = avchd_walk_step(editor, found, record);
    return r != 0 ? avi_edit_Fail(editor, kWalkNext, r, __LINE__) : 0;
}
