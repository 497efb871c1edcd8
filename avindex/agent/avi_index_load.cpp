// The shape of an opened index read into its entry cache (avi_index_load.h).
#include "avindex/agent/avi_index_load.h"

#include <initializer_list>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_handle_head.h"
#include "avindex/port/avi_port_services.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

constexpr uint32_t kDcf = 0, kM2ps = 1, kAvchd = 2;
constexpr uint32_t kGroupFolderCode = 0x81;  // the AVCHD group folder of the top folder

// One child of the top folder: a content category folder, the AVCHD group folder (its
// play-list entries and their mark counts into the cache), or skipped.
uint32_t load_top_child(const avi_IndexLoad& load, qmf_AviEntryId child, void*) {
    uint32_t code = 0;  // the folder code the folder was made with
    uint32_t r = avi_sdk_GetFolderCategory(load.owner, child, &code);
    if (r != 0) return r;
    for (uint32_t kind = 0; kind < load.kinds && kind < AVI_HEAD_CONTENT_KINDS; ++kind) {
        if (kAviCategoryType[kind] != code) continue;
        if (avi_cache_GetCategoryFolder(load.cache, kind) != 0) return AVI_ERR_UNEXPECTED;
        avi_cache_SetCategoryFolder(load.cache, kind, child);
        return load.categoryFolder(load.opener, kind, child);
    }
    if (code != kGroupFolderCode) return 0;
    if (avi_cache_GetMplsFolder(load.cache) != 0) return AVI_ERR_UNEXPECTED;
    avi_cache_SetMplsFolder(load.cache, child);
    uint32_t items = 0;
    if ((r = avi_sdk_GetType11EntryCount(load.owner, child, &items)) != 0) return r;
    for (uint32_t i = 0; i < items; ++i) {
        qmf_AviEntryId item = 0;
        uint32_t marks = 0;
        if ((r = avi_sdk_GetType11EntryList(load.owner, child, i, 1, &item)) != 0) return r;
        if ((r = avi_sdk_GetReferenceDstEntryCount(load.owner, item, &marks)) != 0) return r;
        r = avi_cache_AppendMplsEntry(load.cache, item, i + 1, marks);
        if (r == AVI_ERR_CACHE_FULL) return AVI_ERR_UNEXPECTED;
        if (r != 0) return r;
    }
    return 0;
}

uint32_t unexpected(const avi_IndexLoad& load, uint32_t line) {
    return load.unexpected != nullptr ? load.unexpected(load.opener, line) : AVI_ERR_UNEXPECTED;
}

// What one walk of the play-list root has met, by kind: its category folder, and a first
// play list in it.
struct PlayListWalk {
    bool folder[kAvchd + 1] = {};
    bool first[kAvchd + 1] = {};
};

// One play-list category folder of the play-list root: code 1 for M2PS, 3 for AVCHD, with
// its count of play lists and the first play list (and its items where the load counts them).
uint32_t load_play_list_child(const avi_IndexLoad& load, qmf_AviEntryId child, void* walked) {
    PlayListWalk& walk = *static_cast<PlayListWalk*>(walked);
    CS_AviAcsr* owner = load.owner;
    avi_EntryCache* cache = load.cache;
    uint32_t code = 0;
    uint32_t r = avi_sdk_GetFolderCategory(owner, child, &code);
    if (r != 0) return r;
    if (code != 1 && code != 3) return 0;
    const uint32_t kind = code == 1 ? kM2ps : kAvchd;
    if (walk.folder[kind]) return unexpected(load, __LINE__);
    walk.folder[kind] = true;
    avi_cache_SetPlaylistCategoryFolder(cache, kind, child);
    uint32_t lists = 0;
    if ((r = avi_sdk_GetPlayListFolderCount(owner, child, &lists)) != 0) return r;
    if (lists == 0) return unexpected(load, __LINE__);
    avi_cache_SetPlaylistNum(cache, kind, lists);
    qmf_AviEntryId first = 0;
    if ((r = avi_sdk_GetPlayListFolderList(owner, child, 0, 1, &first)) != 0) return r;
    avi_cache_SetPlaylistFolder(cache, kind, first);
    walk.first[kind] = first != 0;
    if (!load.countItems) return 0;
    uint32_t items = 0;
    if ((r = avi_sdk_GetPlayListItemEntryCount(owner, first, &items)) != 0) return r;
    return avi_cache_SetPlaylistContentNum(cache, kind, items);
}

bool kept(const avi_IndexLoad& load, uint32_t kind) { return load.support[kind] != 0; }

// The one folder of a list under the root (the top folder, the play-list root; a count that
// is not one logged as item), each of its children loaded by child.
uint32_t load_one_folder(const avi_IndexLoad& load, qmf_AviEntryId root, uint32_t item,
                         uint32_t (*countOf)(CS_AviAcsr*, qmf_AviEntryId, uint32_t*),
                         uint32_t (*listOf)(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t, qmf_AviEntryId*),
                         uint32_t (*child)(const avi_IndexLoad&, qmf_AviEntryId, void*), void* walk) {
    uint32_t count = 0;
    uint32_t r = countOf(load.owner, root, &count);
    if (r == 0) r = avi_index_CountIsOne(load, count, item);
    qmf_AviEntryId folder = 0;
    if (r == 0) r = listOf(load.owner, root, 0, 1, &folder);
    if (r == 0) r = countOf(load.owner, folder, &count);
    for (uint32_t i = 0; r == 0 && i < count; ++i) {
        qmf_AviEntryId entry = 0;
        r = listOf(load.owner, folder, i, 1, &entry);
        if (r == 0) r = child(load, entry, walk);
    }
    return r;
}

}  // namespace

uint32_t avi_index_CountIsOne(const avi_IndexLoad& load, uint32_t count, uint32_t item) {
    if (count == 0) return unexpected(load, __LINE__);
    if (count != 1) {
        load.notOne(load.opener, item, count);
        return AVI_ERR_NOT_ONE;
    }
    return 0;
}

uint32_t avi_index_GetRoot(const avi_IndexLoad& load, qmf_AviEntryId* root) {
    uint32_t r = avi_sdk_GetRootEntry(load.owner, root);
    if (r != 0) return r;
    if (*root != 1) {
        load.notOne(load.opener, 1, *root);
        return AVI_ERR_NOT_ONE;
    }
    return 0;
}

uint32_t avi_index_LoadTopFolder(const avi_IndexLoad& load, qmf_AviEntryId root) {
    uint32_t r = load_one_folder(load, root, 2, avi_sdk_GetFolderEntryCount, avi_sdk_GetFolderEntryList, load_top_child,
                                nullptr);
    if (r != 0) return r;
    for (uint32_t kind : {kDcf, kM2ps, kAvchd})
        if (kept(load, kind) && avi_cache_GetCategoryFolder(load.cache, kind) == 0) return AVI_ERR_UNEXPECTED;
    if (kept(load, kAvchd) && avi_cache_GetMplsFolder(load.cache) == 0) return AVI_ERR_UNEXPECTED;
    return 0;
}

uint32_t avi_index_LoadPlayLists(const avi_IndexLoad& load, qmf_AviEntryId root) {
    PlayListWalk walk;
    uint32_t r = load_one_folder(load, root, 3, avi_sdk_GetPlayListFolderCount, avi_sdk_GetPlayListFolderList,
                                 load_play_list_child, &walk);
    if (r != 0) return r;
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    const uint32_t wanted[2] = {spec->category1PlayLists, spec->category3PlayLists};
    const uint32_t kinds[2] = {kM2ps, kAvchd};
    for (uint32_t i = 0; i < 2; ++i) {
        if (!kept(load, kinds[i])) continue;
        if (!walk.folder[kinds[i]] || (wanted[i] != 0 && !walk.first[kinds[i]])) return unexpected(load, __LINE__);
    }
    return 0;
}
