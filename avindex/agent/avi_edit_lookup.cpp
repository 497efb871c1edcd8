// The editor's content lookup and navigation: date folders and play lists by number, contents
// by id {folder, content} within a kind and a list kind, and the steps back and forward over
// the contents of a list, through the scenes (child entries) of a content where asked.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kLookGetFolderAt = 156,
    kLookGetContentAt = 296,
    kLookGetDateFolderAt = 298,
    kLookGetFolderContents = 299,
};
constexpr uint32_t kLookKinds = 6;
constexpr uint32_t kLookAvchd = 2;
constexpr uint8_t kLookPlayListType = 18;

bool look_usable(const avi_AVIndexEditor* editor) { return editor != nullptr && editor->values.pEntryCache != nullptr; }

// The outputs of one step, cleared before it.
struct LookStep {
    uint8_t* moved;
    qmf_AviEntryId* entry;
    avi_ContentPosition* newId;
    uint32_t* newScene;
    uint32_t* childCount;
    uint32_t* childCountLeft;
    void clear() const {
        *moved = 0;
        *entry = 0;
        *newId = avi_ContentPosition{0, 0};
        *newScene = 0;
        *childCount = 0;
        *childCountLeft = 0;
    }
    bool valid() const {
        return moved != nullptr && entry != nullptr && newId != nullptr && newScene != nullptr &&
               childCount != nullptr && childCountLeft != nullptr;
    }
};

uint32_t look_child_count(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t* count) {
    return avi_sdk_GetChildEntryCount(editor->head.owner, content, count);
}

uint32_t look_child_at(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t index, qmf_AviEntryId* child) {
    *child = 0;
    return avi_sdk_GetChildEntryList(editor->head.owner, content, index, 1, child);
}

// The rest of a step once the new id is chosen: the content there, its scene count (none
// for a play-list entry) and, descending, its last or first scene.
uint32_t look_land(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind, bool playList, bool descend,
                   bool last, const LookStep& out) {
    qmf_AviEntryId content = 0;
    uint32_t count = 0;
    uint32_t r = avi_edit_GetContentAt(editor, kind, listKind, out.newId, &content, &count);
    if (r != 0) return r;
    uint32_t children = 0;
    if (!playList && (r = look_child_count(editor, content, &children)) != 0) return r;
    *out.entry = content;
    *out.childCount = children;
    *out.childCountLeft = children;
    if (children != 0 && descend) {
        *out.newScene = last ? children : 1;
        *out.childCountLeft = 0;
        return look_child_at(editor, content, last ? children - 1 : 0, out.entry);
    }
    return 0;
}

// The step back or forward; the scene walks pass their own descend decision.
uint32_t look_step(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind, bool descend, bool back,
                   const avi_ContentPosition* id, uint32_t scene, const LookStep& out) {
    if (!look_usable(editor) || id == nullptr || !out.valid())
        return avi_edit_Fail(editor, kLookGetContentAt, AVI_ERR_INTERNAL, __LINE__);
    out.clear();
    qmf_AviEntryId content = 0;
    uint32_t count = 0;
    uint32_t r = avi_edit_GetContentAt(editor, kind, listKind, id, &content, &count);
    uint8_t playList = 0;
    if (r == 0) r = avi_edit_IsPlayListEntry(editor, content, &playList);
    if (r != 0) return r;
    if (playList == 0) {
        uint32_t children = 0;
        if ((r = look_child_count(editor, content, &children)) != 0) return r;
        const bool within = back ? children != 0 && scene > 1 : scene != 0 && scene < children;
        if (within) {
            *out.moved = 1;
            *out.newId = *id;
            *out.newScene = back ? scene - 1 : scene + 1;
            return look_child_at(editor, content, back ? scene - 2 : scene, out.entry);
        }
    }
    avi_ContentPosition to = *id;
    if (back) {
        if (id->contentNumber > 1) {
            to.contentNumber -= 1;
        } else if (id->dateNumber > 1) {
            qmf_AviEntryId folder = 0;
            to.dateNumber -= 1;
            if ((r = avi_edit_GetDateFolderAt(editor, kind, listKind, to.dateNumber, &folder, &to.contentNumber)) != 0)
                return r;
        } else {
            return 0;
        }
    } else {
        if (id->contentNumber < count) {
            to.contentNumber += 1;
        } else if (listKind == 0 && id->dateNumber < avi_cache_GetNumOfList(editor->values.pEntryCache, kind, listKind)) {
            to.dateNumber += 1;
            to.contentNumber = 1;
        } else {
            return 0;
        }
    }
    *out.moved = 1;
    *out.newId = to;
    return look_land(editor, kind, listKind, playList != 0, descend, back, out);
}

// A scene walk: descending when the walk starts from a scene, and then on scene 1 of a
// content without scenes.
uint32_t look_scene_step(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind, bool back,
                         const avi_ContentPosition* id, uint32_t scene, const LookStep& out) {
    uint32_t r = look_step(editor, kind, listKind, scene != 0, back, id, scene, out);
    if (r == 0 && scene != 0 && *out.moved != 0 && *out.newScene == 0) *out.newScene = 1;
    return r;
}

// The first or last content of a list: its first or last scene when it has scenes (child
// count their count), else the content itself (child count 1).
uint32_t look_end(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind, bool last, uint8_t* found,
                  qmf_AviEntryId* entry, avi_ContentPosition* id, uint32_t* childCount) {
    if (!look_usable(editor) || found == nullptr || entry == nullptr || id == nullptr || childCount == nullptr)
        return avi_edit_Fail(editor, kLookGetContentAt, AVI_ERR_INTERNAL, __LINE__);
    *found = 0;
    *entry = 0;
    *id = avi_ContentPosition{0, 0};
    *childCount = 0;
    if (kind >= kLookKinds) return avi_edit_Fail(editor, kLookGetContentAt, AVI_ERR_RANGE, __LINE__);
    const uint32_t folders = avi_cache_GetNumOfList(editor->values.pEntryCache, kind, listKind);
    if (folders == 0) return 0;
    avi_ContentPosition at{last ? folders : 1, 1};
    qmf_AviEntryId folder = 0;
    uint32_t count = 0;
    uint32_t r = avi_edit_GetDateFolderAt(editor, kind, listKind, at.dateNumber, &folder, &count);
    if (r != 0) return r;
    if (count == 0) return 0;  // no content at that end
    if (last) at.contentNumber = count;
    qmf_AviEntryId content = 0;
    if ((r = avi_edit_GetContentAt(editor, kind, listKind, &at, &content, &count)) != 0) return r;
    uint8_t playList = 0;
    uint32_t children = 0;
    if ((r = avi_edit_IsPlayListEntry(editor, content, &playList)) != 0) return r;
    if (playList == 0 && (r = look_child_count(editor, content, &children)) != 0) return r;
    if (children != 0) {
        if ((r = look_child_at(editor, content, last ? children - 1 : 0, &content)) != 0) return r;
        *childCount = children;
    } else {
        *childCount = 1;
    }
    *found = 1;
    *entry = content;
    *id = at;
    return 0;
}

}  // namespace

uint32_t avi_edit_IsPlayListEntry(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint8_t* flag) {
    if (editor == nullptr || flag == nullptr)
        return avi_edit_Fail(editor, kLookGetContentAt, AVI_ERR_INTERNAL, __LINE__);
    *flag = 0;
    uint8_t type = 0;
    uint32_t r = avi_sdk_GetEntryType(editor->head.owner, entry, &type);
    if (r != 0) return r;
    *flag = type == kLookPlayListType ? 1 : 0;
    return 0;
}

uint32_t avi_edit_GetFolderContents(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind,
                                    qmf_AviEntryId folder, uint32_t start, uint32_t count, qmf_AviEntryId* handles) {
    avi_edit_Trace(editor, kLookGetFolderContents);
    if (editor == nullptr || (handles == nullptr && count != 0))
        return avi_edit_Fail(editor, kLookGetFolderContents, AVI_ERR_INTERNAL, __LINE__);
    if (count != 0) std::memset(handles, 0, sizeof *handles * count);
    if (kind >= kLookKinds || listKind > 1)
        return avi_edit_Fail(editor, kLookGetFolderContents, AVI_ERR_RANGE, __LINE__);
    if (listKind == 1) return avi_sdk_GetPlayListItemEntryList(editor->head.owner, folder, start, count, handles);
    return kind == kLookAvchd ? avi_sdk_GetType12EntryList(editor->head.owner, folder, start, count, handles)
                              : avi_sdk_GetType11EntryList(editor->head.owner, folder, start, count, handles);
}

uint32_t avi_edit_GetDateFolderAt(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind, uint32_t folderNumber,
                                  qmf_AviEntryId* folder, uint32_t* contentCount) {
    avi_edit_Trace(editor, kLookGetDateFolderAt);
    if (!look_usable(editor) || folder == nullptr || contentCount == nullptr)
        return avi_edit_Fail(editor, kLookGetDateFolderAt, AVI_ERR_INTERNAL, __LINE__);
    *folder = 0;
    *contentCount = 0;
    if (folderNumber == 0 || kind >= kLookKinds || listKind > 1)
        return avi_edit_Fail(editor, kLookGetDateFolderAt, AVI_ERR_RANGE, __LINE__);
    avi_EntryCache* cache = editor->values.pEntryCache;
    uint32_t r = 0;
    if (listKind == 0) {
        if (folderNumber == avi_cache_GetDateNum(cache, kind))
            *folder = avi_cache_GetLastDateFolder(cache, kind);
        else
            r = avi_sdk_GetFolderEntryList(editor->head.owner, avi_cache_GetCategoryFolder(cache, kind), folderNumber - 1, 1,
                                           folder);
        if (r == 0) r = avi_edit_GetFolderContentCount(editor, kind, *folder, contentCount);
        return r;
    }
    if (folderNumber == 1)
        *folder = avi_cache_GetPlaylistFolder(cache, kind);
    else
        r = avi_sdk_GetPlayListFolderList(editor->head.owner, avi_cache_GetPlaylistCategoryFolder(cache, kind),
                                          folderNumber - 1, 1, folder);
    if (r == 0) r = avi_sdk_GetPlayListItemEntryCount(editor->head.owner, *folder, contentCount);
    return r;
}

uint32_t avi_edit_GetFolderAt(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind, uint32_t folderNumber,
                              uint32_t* contentCount) {
    avi_edit_Trace(editor, kLookGetFolderAt);
    if (!look_usable(editor) || contentCount == nullptr)
        return avi_edit_Fail(editor, kLookGetFolderAt, AVI_ERR_INTERNAL, __LINE__);
    *contentCount = 0;
    if (kind >= kLookKinds) return avi_edit_Fail(editor, kLookGetFolderAt, AVI_ERR_RANGE, __LINE__);
    uint32_t r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
    if (r != 0) return avi_edit_Fail(editor, kLookGetFolderAt, r, __LINE__);
    if (folderNumber == 0 || folderNumber > avi_cache_GetNumOfList(editor->values.pEntryCache, kind, listKind))
        return avi_edit_Fail(editor, kLookGetFolderAt, AVI_ERR_RANGE, __LINE__);
    qmf_AviEntryId folder = 0;
    return avi_edit_GetDateFolderAt(editor, kind, listKind, folderNumber, &folder, contentCount);
}

uint32_t avi_edit_GetContentAt(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind,
                               const avi_ContentPosition* id, qmf_AviEntryId* content, uint32_t* contentCount) {
    avi_edit_Trace(editor, kLookGetContentAt);
    if (!look_usable(editor) || id == nullptr || content == nullptr || contentCount == nullptr)
        return avi_edit_Fail(editor, kLookGetContentAt, AVI_ERR_INTERNAL, __LINE__);
    *content = 0;
    *contentCount = 0;
    if (id->dateNumber == 0 || id->contentNumber == 0 ||
        id->dateNumber > avi_cache_GetNumOfList(editor->values.pEntryCache, kind, listKind))
        return avi_edit_Fail(editor, kLookGetContentAt, AVI_ERR_RANGE, __LINE__);
    qmf_AviEntryId folder = 0;
    uint32_t count = 0;
    uint32_t r = avi_edit_GetDateFolderAt(editor, kind, listKind, id->dateNumber, &folder, &count);
    if (r != 0) return r;
    if (id->contentNumber > count) return avi_edit_Fail(editor, kLookGetContentAt, AVI_ERR_RANGE, __LINE__);
    if ((r = avi_edit_GetFolderContents(editor, kind, listKind, folder, id->contentNumber - 1, 1, content)) != 0)
        return r;
    *contentCount = count;
    return 0;
}

uint32_t avi_edit_GetContent(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind,
                             const avi_ContentPosition* id, qmf_AviEntryId* content) {
    if (!look_usable(editor) || content == nullptr)
        return avi_edit_Fail(editor, kLookGetContentAt, AVI_ERR_INTERNAL, __LINE__);
    *content = 0;
    if (kind >= kLookKinds) return avi_edit_Fail(editor, kLookGetContentAt, AVI_ERR_RANGE, __LINE__);
    uint32_t r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
    if (r != 0) return avi_edit_Fail(editor, kLookGetContentAt, r, __LINE__);
    uint32_t count = 0;
    return avi_edit_GetContentAt(editor, kind, listKind, id, content, &count);
}

uint32_t avi_edit_IsFirstOfLastDateFolder(avi_AVIndexEditor* editor, uint32_t kind, qmf_AviEntryId entry,
                                          uint8_t* flag) {
    if (!look_usable(editor) || flag == nullptr)
        return avi_edit_Fail(editor, kLookGetDateFolderAt, AVI_ERR_INTERNAL, __LINE__);
    *flag = 0;
    if (kind >= kLookKinds) return avi_edit_Fail(editor, kLookGetDateFolderAt, AVI_ERR_RANGE, __LINE__);
    const qmf_AviEntryId last = avi_cache_GetLastDateFolder(editor->values.pEntryCache, kind);
    if (last == 0) return 0;
    uint32_t count = 0;
    uint32_t r = avi_edit_GetFolderContentCount(editor, kind, last, &count);
    if (r != 0) return r;
    if (count == 0) return avi_edit_Fail(editor, kLookGetDateFolderAt, AVI_ERR_UNEXPECTED, __LINE__);
    qmf_AviEntryId first = 0;
    if ((r = avi_edit_GetFolderContents(editor, kind, 0, last, 0, 1, &first)) != 0) return r;
    *flag = first == entry ? 1 : 0;
    return 0;
}

uint32_t avi_edit_StepBack(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind, uint8_t descend,
                           const avi_ContentPosition* id, uint32_t scene, uint8_t* moved, qmf_AviEntryId* entry,
                           avi_ContentPosition* newId, uint32_t* newScene, uint32_t* childCount,
                           uint32_t* childCountLeft) {
    return look_step(editor, kind, listKind, descend != 0, true, id, scene,
                     LookStep{moved, entry, newId, newScene, childCount, childCountLeft});
}

uint32_t avi_edit_StepForward(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind, uint8_t descend,
                              const avi_ContentPosition* id, uint32_t scene, uint8_t* moved, qmf_AviEntryId* entry,
                              avi_ContentPosition* newId, uint32_t* newScene, uint32_t* childCount,
                              uint32_t* childCountLeft) {
    return look_step(editor, kind, listKind, descend != 0, false, id, scene,
                     LookStep{moved, entry, newId, newScene, childCount, childCountLeft});
}

uint32_t avi_edit_GetPrevScene(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind,
                               const avi_ContentPosition* id, uint32_t scene, uint8_t* moved, qmf_AviEntryId* entry,
                               avi_ContentPosition* newId, uint32_t* newScene, uint32_t* childCount,
                               uint32_t* childCountLeft) {
    return look_scene_step(editor, kind, listKind, true, id, scene,
                           LookStep{moved, entry, newId, newScene, childCount, childCountLeft});
}

uint32_t avi_edit_GetNextScene(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind,
                               const avi_ContentPosition* id, uint32_t scene, uint8_t* moved, qmf_AviEntryId* entry,
                               avi_ContentPosition* newId, uint32_t* newScene, uint32_t* childCount,
                               uint32_t* childCountLeft) {
    return look_scene_step(editor, kind, listKind, false, id, scene,
                           LookStep{moved, entry, newId, newScene, childCount, childCountLeft});
}

uint32_t avi_edit_GetLastPosition(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind, uint8_t* found,
                                  qmf_AviEntryId* entry, avi_ContentPosition* id, uint32_t* childCount) {
    return look_end(editor, kind, listKind, true, found, entry, id, childCount);
}

uint32_t avi_edit_GetFirstContent(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listKind, uint8_t* found,
                                  qmf_AviEntryId* entry, avi_ContentPosition* id, uint32_t* childCount) {
    return look_end(editor, kind, listKind, false, found, entry, id, childCount);
}
