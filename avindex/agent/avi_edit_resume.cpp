// Resume records of playback: a movie content recognised again by its identity (its key,
// the index's creation counter when it was made, its creation time and duration) under the
// index's last-movie file name, where a remembered content now stands among the contents of
// its kind, and the identity of the last content or of one some scenes after another. M2PS
// contents divided into parts are walked part by part, numbered from 1.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kResumeGetPosition = 83,
    kResumeGetKeyAt = 91,
    kResumeGetLastKey = 92,
    kResumeHasContents = 96,
    kResumeIsSame = 97,
    kResumeFind = 103,
    kResumeIsSameInFolder = 104,
    kResumeIsSameContent = 105,
};
constexpr uint32_t kResumeNameSize = 16;
constexpr uint32_t kResumeDateFolders = 0;

struct ResumeIdentity {
    uint64_t key = 0;
    uint32_t creation = 0;
    uint32_t duration = 0;
};

bool resume_kind(uint32_t kind) { return kind == 1 || kind == 2; }

uint32_t resume_enter(avi_AVIndexEditor* editor, uint32_t function, bool gated) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    if (!gated) return 0;
    uint32_t r = avi_edit_CheckState(editor, function);
    return r != 0 ? avi_edit_Fail(editor, function, r, __LINE__) : 0;
}

uint32_t resume_open(avi_AVIndexEditor* editor) {
    return avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
}

uint32_t resume_identity(avi_AVIndexEditor* editor, qmf_AviEntryId entry, ResumeIdentity* identity) {
    uint32_t high = 0, low = 0;
    uint32_t r = avi_sdk_GetContentId(editor->head.owner, entry, &high, &low);
    if (r == 0) r = avi_sdk_GetContentCreationTime(editor->head.owner, entry, &identity->creation);
    if (r == 0) r = avi_sdk_GetContentDuration(editor->head.owner, entry, &identity->duration);
    identity->key = uint64_t{high} << 32 | low;
    return r;
}

uint32_t resume_children(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t* count) {
    *count = 0;
    uint8_t playList = 0;
    uint32_t r = avi_edit_IsPlayListEntry(editor, content, &playList);
    if (r == 0 && playList == 0) r = avi_sdk_GetChildEntryCount(editor->head.owner, content, count);
    return r;
}

// The content or part a position and part index name: kind 1 with parts takes a part from 1
// to their count, any other content part 0 (else 4119).
uint32_t resume_target(avi_AVIndexEditor* editor, uint32_t function, uint32_t kind, const avi_ContentPosition* id,
                       uint32_t part, qmf_AviEntryId* target) {
    *target = 0;
    qmf_AviEntryId content = 0;
    uint32_t r = avi_edit_GetContent(editor, kind, kResumeDateFolders, id, &content);
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    uint32_t parts = 0;
    if (kind == 1 && (r = resume_children(editor, content, &parts)) != 0)
        return avi_edit_Fail(editor, function, r, __LINE__);
    if (parts == 0) {
        if (part != 0) return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
        *target = content;
        return 0;
    }
    if (part == 0 || part > parts) return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    if ((r = avi_sdk_GetChildEntryList(editor->head.owner, content, part - 1, 1, target)) != 0)
        return avi_edit_Fail(editor, function, r, __LINE__);
    return 0;
}

uint32_t resume_last_name(avi_AVIndexEditor* editor, char name[kResumeNameSize]) {
    std::memset(name, 0, kResumeNameSize);
    return avi_sdk_GetLastMovieFileName(editor->head.owner, name);
}

uint32_t resume_seconds(const avi_DateTime* dateTime, uint32_t* seconds) {
    uint32_t range = 0;
    return avi_lib_DateTimeToSec(dateTime, seconds, &range);
}

// A date folder of the kind and its content count.
uint32_t resume_folder(avi_AVIndexEditor* editor, uint32_t kind, uint32_t number, qmf_AviEntryId* folder,
                       uint32_t* count) {
    return avi_edit_GetDateFolderAt(editor, kind, kResumeDateFolders, number, folder, count);
}

// The contents from a position to the end of its date folder and of all later ones.
uint32_t resume_count_from(avi_AVIndexEditor* editor, uint32_t kind, uint32_t date, uint32_t content,
                           uint32_t* remaining) {
    *remaining = 0;
    const uint32_t folders = avi_cache_GetDateNum(editor->values.pEntryCache, kind);
    for (uint32_t d = date; d <= folders; ++d) {
        qmf_AviEntryId folder = 0;
        uint32_t count = 0;
        uint32_t r = resume_folder(editor, kind, d, &folder, &count);
        if (r != 0) return r;
        if (d == date)
            *remaining += count >= content ? count - content + 1 : 0;
        else
            *remaining += count;
    }
    return 0;
}

// The scene after a content (part 0) or part, as a resume position: a content without parts
// is its own only scene. Moved 0 past the kind's last.
uint32_t resume_next(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition& id, uint32_t part,
                     uint8_t* moved, qmf_AviEntryId* entry, avi_ContentPosition* next, uint32_t* nextPart) {
    uint32_t scene = 0, children = 0, left = 0;
    *nextPart = 0;
    uint32_t r = avi_edit_GetNextScene(editor, kind, kResumeDateFolders, &id, part == 0 ? 1 : part, moved, entry, next,
                                       &scene, &children, &left);
    if (r != 0 || *moved == 0) return r;
    // the scene number is a part only where the content it lands in has parts
    qmf_AviEntryId content = 0;
    if ((r = avi_edit_GetContent(editor, kind, kResumeDateFolders, next, &content)) == 0)
        r = resume_children(editor, content, &children);
    if (r == 0 && children != 0) *nextPart = scene;
    return r;
}

// The walk of fn 103 over the kind's contents and parts, in order.
struct ResumeWalk {
    avi_AVIndexEditor* editor;
    uint32_t kind;
    const avi_ResumeRecord* record;
    ResumeIdentity remembered;
    bool fallback = false;
    avi_ContentPosition fallbackId{};
    uint32_t fallbackPart = 0;
    bool found = false;
    avi_ContentPosition id{};
    uint32_t part = 0;
    bool exact = false;

    // One content or part against the remembered identity; true when the search ends.
    uint32_t match(const avi_ContentPosition& at, uint32_t atPart, qmf_AviEntryId entry, bool* ends) {
        *ends = false;
        ResumeIdentity current;
        uint32_t r = resume_identity(editor, entry, &current);
        if (r != 0) return r;
        if (current.key > remembered.key) {
            *ends = true;
            found = true;
            id = fallback ? fallbackId : at;
            part = fallback ? fallbackPart : atPart;
            return 0;
        }
        const bool sameTimes = current.creation == remembered.creation && current.duration == remembered.duration;
        if (current.key == remembered.key && entry == record->entry && sameTimes) {
            *ends = true;
            if (record->stoppedInside != 0) {
                found = true;
                exact = true;
                id = at;
                part = atPart;
                return 0;
            }
            uint8_t moved = 0;
            qmf_AviEntryId next = 0;
            avi_ContentPosition nextId{};
            uint32_t nextPart = 0;
            if ((r = resume_next(editor, kind, at, atPart, &moved, &next, &nextId, &nextPart)) != 0) return r;
            found = moved != 0;
            id = nextId;
            part = nextPart;
            return 0;
        }
        if (sameTimes && !fallback) {
            fallback = true;
            fallbackId = at;
            fallbackPart = atPart;
        }
        return 0;
    }

    uint32_t run() {
        const uint32_t folders = avi_cache_GetDateNum(editor->values.pEntryCache, kind);
        for (uint32_t d = 1; d <= folders; ++d) {
            qmf_AviEntryId folder = 0;
            uint32_t count = 0;
            uint32_t r = resume_folder(editor, kind, d, &folder, &count);
            if (r != 0) return r;
            for (uint32_t c = 1; c <= count; ++c) {
                qmf_AviEntryId content = 0;
                if ((r = avi_edit_GetFolderContents(editor, kind, kResumeDateFolders, folder, c - 1, 1, &content)) != 0)
                    return r;
                uint32_t parts = 0;
                if (kind == 1 && (r = resume_children(editor, content, &parts)) != 0) return r;
                const avi_ContentPosition at{d, c};
                bool ends = false;
                if (parts == 0) {
                    if ((r = match(at, 0, content, &ends)) != 0) return r;
                    if (ends) return 0;
                    continue;
                }
                for (uint32_t p = 1; p <= parts; ++p) {
                    qmf_AviEntryId entry = 0;
                    if ((r = avi_sdk_GetChildEntryList(editor->head.owner, content, p - 1, 1, &entry)) != 0) return r;
                    if ((r = match(at, p, entry, &ends)) != 0) return r;
                    if (ends) return 0;
                }
            }
        }
        return 0;
    }
};

uint32_t resume_key_of(avi_AVIndexEditor* editor, uint32_t function, qmf_AviEntryId entry, avi_ResumeKey* key) {
    ResumeIdentity identity;
    uint32_t r = resume_identity(editor, entry, &identity);
    int16_t zone = 0;
    if (r == 0) r = avi_edit_GetEntryTimeZone(editor, entry, &zone);
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    key->keyHigh = static_cast<uint32_t>(identity.key >> 32);
    key->keyLow = static_cast<uint32_t>(identity.key);
    avi_lib_SecToDateTime(identity.creation, zone, &key->creation);
    key->duration = identity.duration;
    key->entry = entry;
    return 0;
}

uint32_t resume_key_enter(avi_AVIndexEditor* editor, uint32_t function, uint32_t kind, bool argumentsGiven,
                          avi_ResumeKey* key) {
    uint32_t r = resume_enter(editor, function, true);
    if (r != 0) return r;
    if (!resume_kind(kind) || !argumentsGiven || key == nullptr)
        return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    *key = avi_ResumeKey{};
    if ((r = resume_open(editor)) == 0) r = resume_last_name(editor, key->name);
    return r != 0 ? avi_edit_Fail(editor, function, r, __LINE__) : 0;
}

}  // namespace

uint32_t avi_edit_IsSameContent(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* id, uint32_t part,
                                const char* name, uint8_t compareFlag, qmf_AviEntryId expected, uint32_t keyHigh,
                                uint32_t keyLow, const avi_DateTime* creation, uint32_t duration, uint8_t* same) {
    uint32_t r = resume_enter(editor, kResumeIsSameContent, false);
    if (r != 0) return r;
    if (!resume_kind(kind) || same == nullptr)
        return avi_edit_Fail(editor, kResumeIsSameContent, AVI_ERR_RANGE, __LINE__);
    *same = 0;
    if (compareFlag == 0) return 0;
    if (id == nullptr || name == nullptr || creation == nullptr)
        return avi_edit_Fail(editor, kResumeIsSameContent, AVI_ERR_RANGE, __LINE__);
    char indexName[kResumeNameSize];
    if ((r = resume_open(editor)) == 0) r = resume_last_name(editor, indexName);
    if (r != 0) return avi_edit_Fail(editor, kResumeIsSameContent, r, __LINE__);
    if (std::memcmp(indexName, name, kResumeNameSize) != 0) return 0;
    qmf_AviEntryId target = 0;
    if ((r = resume_target(editor, kResumeIsSameContent, kind, id, part, &target)) != 0) return r;
    if (target != expected) return 0;
    ResumeIdentity identity;
    uint32_t seconds = 0;
    if ((r = resume_identity(editor, target, &identity)) == 0) r = resume_seconds(creation, &seconds);
    if (r != 0) return avi_edit_Fail(editor, kResumeIsSameContent, r, __LINE__);
    *same = identity.key == (uint64_t{keyHigh} << 32 | keyLow) && identity.creation == seconds &&
                    identity.duration == duration
                ? 1
                : 0;
    return 0;
}

uint32_t avi_edit_IsSameContentInFolder(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* id,
                                        const char* name, uint8_t compareFlag, qmf_AviEntryId expected,
                                        uint32_t keyHigh, uint32_t keyLow, const avi_DateTime* creation,
                                        uint32_t duration, uint8_t* same) {
    uint32_t r = resume_enter(editor, kResumeIsSameInFolder, false);
    if (r != 0) return r;
    if (!resume_kind(kind) || same == nullptr || id == nullptr)
        return avi_edit_Fail(editor, kResumeIsSameInFolder, AVI_ERR_RANGE, __LINE__);
    *same = 0;
    uint32_t parts = 0;
    if (kind == 1) {
        qmf_AviEntryId content = 0;
        if ((r = avi_edit_GetContent(editor, kind, kResumeDateFolders, id, &content)) == 0)
            r = resume_children(editor, content, &parts);
        if (r != 0) return avi_edit_Fail(editor, kResumeIsSameInFolder, r, __LINE__);
    }
    for (uint32_t p = parts == 0 ? 0 : 1; p <= parts; ++p) {
        r = avi_edit_IsSameContent(editor, kind, id, p, name, compareFlag, expected, keyHigh, keyLow, creation, duration,
                                   same);
        if (r != 0 || *same != 0) return r;
    }
    return 0;
}

uint32_t avi_edit_IsSameResumeContent(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* id,
                                      uint32_t part, const avi_ResumeRecord* record, uint8_t* same) {
    uint32_t r = resume_enter(editor, kResumeIsSame, true);
    if (r != 0) return r;
    if (!resume_kind(kind) || record == nullptr || same == nullptr)
        return avi_edit_Fail(editor, kResumeIsSame, AVI_ERR_RANGE, __LINE__);
    *same = 0;
    uint8_t flag = 0;
    if ((r = avi_edit_IsSameContent(editor, kind, id, part, record->name, record->valid, record->entry, record->keyHigh,
                                    record->keyLow, record->creation, record->duration, &flag)) != 0)
        return r;
    *same = flag != 0 && record->stoppedInside != 0 ? 1 : 0;
    return 0;
}

uint32_t avi_edit_FindResumePosition(avi_AVIndexEditor* editor, uint32_t kind, const avi_ResumeRecord* record,
                                     avi_ResumePosition* position) {
    uint32_t r = resume_enter(editor, kResumeFind, false);
    if (r != 0) return r;
    if (record == nullptr || position == nullptr) return avi_edit_Fail(editor, kResumeFind, AVI_ERR_RANGE, __LINE__);
    *position = avi_ResumePosition{};
    if ((r = resume_open(editor)) != 0) return avi_edit_Fail(editor, kResumeFind, r, __LINE__);
    if (!resume_kind(kind)) return avi_edit_Fail(editor, kResumeFind, AVI_ERR_INTERNAL, __LINE__);
    if (avi_cache_GetCategoryFolder(editor->values.pEntryCache, kind) == 0) return 0;
    char indexName[kResumeNameSize];
    if ((r = resume_last_name(editor, indexName)) != 0) return avi_edit_Fail(editor, kResumeFind, r, __LINE__);
    const bool stale = record->name == nullptr || std::memcmp(indexName, record->name, kResumeNameSize) != 0;
    if (stale || record->valid == 0) {
        if ((r = resume_count_from(editor, kind, 1, 1, &position->remaining)) != 0)
            return avi_edit_Fail(editor, kResumeFind, r, __LINE__);
        if (position->remaining == 0) return 0;
        position->dateNumber = 1;
        position->contentNumber = 1;
        if (kind == 1) {
            const avi_ContentPosition first{1, 1};
            qmf_AviEntryId content = 0;
            uint32_t parts = 0;
            if ((r = avi_edit_GetContent(editor, kind, kResumeDateFolders, &first, &content)) == 0)
                r = resume_children(editor, content, &parts);
            if (r != 0) return avi_edit_Fail(editor, kResumeFind, r, __LINE__);
            position->part = parts != 0 ? 1 : 0;
        }
        return 0;
    }
    position->nameMatch = 1;
    ResumeWalk walk{editor, kind, record, {}};
    walk.remembered.key = uint64_t{record->keyHigh} << 32 | record->keyLow;
    walk.remembered.duration = record->duration;
    if (record->creation != nullptr && (r = resume_seconds(record->creation, &walk.remembered.creation)) != 0)
        return avi_edit_Fail(editor, kResumeFind, r, __LINE__);
    if ((r = walk.run()) != 0) return avi_edit_Fail(editor, kResumeFind, r, __LINE__);
    if (!walk.found) return 0;
    if ((r = resume_count_from(editor, kind, walk.id.dateNumber, walk.id.contentNumber, &position->remaining)) != 0)
        return avi_edit_Fail(editor, kResumeFind, r, __LINE__);
    position->dateNumber = walk.id.dateNumber;
    position->contentNumber = walk.id.contentNumber;
    position->part = walk.part;
    position->exact = walk.exact ? 1 : 0;
    return 0;
}

uint32_t avi_edit_HasResumeContents(avi_AVIndexEditor* editor, uint32_t kind, const avi_ResumeRecord* record,
                                    uint8_t* has) {
    uint32_t r = resume_enter(editor, kResumeHasContents, true);
    if (r != 0) return r;
    if (has == nullptr) return avi_edit_Fail(editor, kResumeHasContents, AVI_ERR_RANGE, __LINE__);
    *has = 0;
    avi_ResumePosition position{};
    if ((r = avi_edit_FindResumePosition(editor, kind, record, &position)) != 0) return r;
    *has = position.remaining != 0 ? 1 : 0;
    return 0;
}

uint32_t avi_edit_GetResumePosition(avi_AVIndexEditor* editor, uint32_t kind, const avi_ResumeRecord* record,
                                    avi_ResumePosition* position) {
    uint32_t r = resume_enter(editor, kResumeGetPosition, true);
    if (r != 0) return r;
    if (!resume_kind(kind) || record == nullptr || record->creation == nullptr || position == nullptr)
        return avi_edit_Fail(editor, kResumeGetPosition, AVI_ERR_RANGE, __LINE__);
    return avi_edit_FindResumePosition(editor, kind, record, position);
}

uint32_t avi_edit_GetLastResumeKey(avi_AVIndexEditor* editor, uint32_t kind, avi_ResumeKey* key) {
    uint32_t r = resume_key_enter(editor, kResumeGetLastKey, kind, true, key);
    if (r != 0) return r;
    uint8_t found = 0;
    qmf_AviEntryId last = 0;
    avi_ContentPosition id{};
    uint32_t childCount = 0;
    if ((r = avi_edit_GetLastPosition(editor, kind, kResumeDateFolders, &found, &last, &id, &childCount)) != 0)
        return avi_edit_Fail(editor, kResumeGetLastKey, r, __LINE__);
    if (found == 0) return 0;
    return resume_key_of(editor, kResumeGetLastKey, last, key);
}

uint32_t avi_edit_GetResumeKeyAt(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* id, uint32_t part,
                                 uint32_t steps, avi_ResumeKey* key) {
    uint32_t r = resume_key_enter(editor, kResumeGetKeyAt, kind, id != nullptr, key);
    if (r != 0) return r;
    qmf_AviEntryId entry = 0;
    if ((r = resume_target(editor, kResumeGetKeyAt, kind, id, part, &entry)) != 0) return r;
    avi_ContentPosition at = *id;
    uint32_t atPart = part;
    for (uint32_t i = 0; i < steps; ++i) {
        uint8_t moved = 0;
        avi_ContentPosition next{};
        uint32_t nextPart = 0;
        if ((r = resume_next(editor, kind, at, atPart, &moved, &entry, &next, &nextPart)) != 0)
            return avi_edit_Fail(editor, kResumeGetKeyAt, r, __LINE__);
        if (moved == 0) return avi_edit_Fail(editor, kResumeGetKeyAt, AVI_ERR_INTERNAL, __LINE__);
        at = next;
        atPart = nextPart;
    }
    return resume_key_of(editor, kResumeGetKeyAt, entry, key);
}
