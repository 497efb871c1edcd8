// The editor's queries of the other groupings of contents: the collection folders that hold
// a content, the play lists that list it, the MPLS entries whose marks order the AVCHD
// clips, a date folder's item 5 and the paired entries of an M2PS content.
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

// Each query hands its number to the trace, the state check and the failure reports, so every one
// of those calls inside a query must carry the same number. The one exception is 167, which is
// logged only when the MPLS position query gets no editor.
enum : uint32_t {
    kFqGetMarkPosition = 178,
    kFqGetPlayListRefCount = 210,
    kFqGetContentPairs = 211,
    kFqGetMplsPosition = 220,
    kFqGetCollectionFolderTime = 224,
    kFqGetCollectionFolderItem5 = 225,
    kFqGetFolderTagRecord = 226,
    kFqGetGroupCollections = 227,
    kFqGetContentCollectionCount = 228,
    kFqGetContentCollections = 229,
    kFqGetDateFolderItem5 = 234,
    kFqNoEditorOfMplsPosition = 167,
    kFqGetContentGroups = 236,
    kFqGetGroupMemberCount = 237,
};
constexpr uint32_t kFqM2ps = 1;
constexpr uint32_t kFqAvchd = 2;
// Sets both the size of the id arrays on the stack and the largest number of entries asked for in
// one read, so the two cannot drift apart.
constexpr uint32_t kFqBatch = 1024;
// Codes 0 to 8 name a typed list. Code 10 lies outside that range and is what a collection record
// carries when no group was found.
constexpr uint32_t kFqGroupCodes = 9;
constexpr uint32_t kFqNoGroup = 10;
constexpr uint8_t kFqCollectionFolder = 0x03;
// Size of the local buffer that receives a tag body; lengths are checked against it before the
// body is read.
constexpr uint32_t kFqTagBodyMax = 128;
constexpr uint32_t kFqOtherGroupKind = 5;
constexpr uint32_t kFqListedSubKind = 2;
constexpr uint32_t kFqGroupValues = 7;

// The null test comes first because the trace and every later step read through the editor.
// Callers return a nonzero result at once. A noEditorFunction of 0 means the null case is logged
// under the query's own number.
uint32_t fq_enter(avi_AVIndexEditor* editor, uint32_t function, uint32_t noEditorFunction = 0) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE,
                                noEditorFunction != 0 ? noEditorFunction : function, __LINE__);
    avi_edit_Trace(editor, function);
    return 0;
}
// Each query calls this after its state check and before its first read of the index. A failure is
// returned to the caller as it is, without a further avi_edit_Fail.
uint32_t fq_open(avi_AVIndexEditor* editor) {
    return avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
}

// Whether the content passes the filter of the accepted formats and the visible-only flag;
// without either every content passes.
uint32_t fq_passes(avi_AVIndexEditor* editor, qmf_AviEntryId content, const uint32_t* formats, uint32_t formatCount,
                   uint8_t visibleOnly, uint8_t* passes) {
    *passes = 1;
    // With no formats and visibleOnly 0 the preset 1 stands and the filter is not consulted.
    if (formatCount == 0 && visibleOnly == 0) return 0;
    return avi_edit_MatchGroupFilter(editor, content, formats, formatCount, visibleOnly, passes);
}

// The place (from 1) of an entry in a list read in batches of 1024; 0 when it is not there.
template <typename Read>
uint32_t fq_place(uint32_t count, qmf_AviEntryId wanted, uint32_t* place, Read read) {
    *place = 0;
    // One buffer serves all batches; each read overwrites the first n ids, so only those may be
    // compared.
    qmf_AviEntryId ids[kFqBatch];
    for (uint32_t start = 0; start < count; start += kFqBatch) {
        // The last batch is cut to what is left: a count of 2500 is read as 1024, 1024 and 452.
        const uint32_t n = count - start < kFqBatch ? count - start : kFqBatch;
        // The reader's error goes back unreported, so that the calling query can report it under
        // its own function number.
        const uint32_t r = read(start, n, ids);
        if (r != 0) return r;
        // The first match wins. A hit at i = 5 of the second batch has start 1024 and gives place
        // 1030.
        for (uint32_t i = 0; i < n; ++i)
            if (ids[i] == wanted) {
                *place = start + i + 1;
                return 0;
            }
    }
    // Not finding the entry is no error here: place stays 0 and the caller has to test for it.
    return 0;
}

// Whether the folder lies directly under the group folder of the code (the key of that
// typed list); a code past 8 has none.
uint32_t fq_in_group(avi_AVIndexEditor* editor, uint32_t function, qmf_AviEntryId folder, uint32_t code,
                     bool* inGroup) {
    *inGroup = false;
    // This returns success with inGroup false and keeps codes of 9 and more away from the
    // typed-list lookups. Whether such a code is an error is left to the caller.
    if (code >= kFqGroupCodes) return 0;
    uint8_t flag = 0;
    const uint32_t r = avi_edit_IsInTypedList(editor, folder, code, &flag);
    // Whatever the lookup returned, it is reported as AVI_ERR_INTERNAL. Past this point the folder
    // counts only if it is in the typed list and that list also has a nonzero key, that is, a
    // group folder to lie under.
    if (r != 0) return avi_edit_Fail(editor, function, AVI_ERR_INTERNAL, __LINE__);
    *inGroup = flag != 0 && avi_cache_GetListKey(editor->values.pEntryCache, code) != 0;
    return 0;
}

// The folder's item 5 into the record, its value 0 when it is absent or its flag is set.
uint32_t fq_item5(avi_AVIndexEditor* editor, uint32_t function, qmf_AviEntryId folder, avi_Item5Record* record) {
    // Read into locals first, so the record is left as the caller cleared it when the read fails.
    uint32_t exists = 0, flag = 0, value = 0;
    const uint32_t r = avi_sdk_GetEntryItem5(editor->head.owner, folder, &exists, &flag, &value);
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    record->flag = static_cast<uint8_t>(flag);
    // The flag is stored in either case, but a flag of 1 suppresses the value: flag 1 with value
    // 30 gives a record of flag 1 and value 0. The value is kept to 16 bits.
    record->value = exists != 0 && flag != 1 ? static_cast<uint16_t>(value) : 0;
    return 0;
}

}  // namespace

// Shows the order that the queries share: trace, clear the outputs, check the state, open the
// index, read. The outputs are cleared before anything else can fail, so after an early error the
// caller finds zeros rather than old data. Only a null editor leaves them untouched.
uint32_t avi_edit_GetContentCollectionCount(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t* count) {
    uint32_t r = fq_enter(editor, kFqGetContentCollectionCount);
    if (r != 0) return r;
    if (count != nullptr) *count = 0;
    if ((r = avi_edit_CheckState(editor, kFqGetContentCollectionCount)) != 0) return r;
    if (count == nullptr) return avi_edit_Fail(editor, kFqGetContentCollectionCount, AVI_ERR_RANGE, __LINE__);
    if ((r = fq_open(editor)) != 0) return r;
    if ((r = avi_sdk_GetCollectionFolderEntryCount(editor->head.owner, content, count)) != 0)
        return avi_edit_Fail(editor, kFqGetContentCollectionCount, r, __LINE__);
    return 0;
}

// How many times the play list p of the category (1 the cached first one, else the play
// list at p - 1 of the category's play-list folder) lists the date list's content at the
// position.
uint32_t avi_edit_GetPlayListRefCount(avi_AVIndexEditor* editor, uint32_t category, const avi_ContentPosition* position,
                                      uint32_t playList, uint32_t* count) {
    uint32_t r = fq_enter(editor, kFqGetPlayListRefCount);
    if (r != 0) return r;
    if (count != nullptr) *count = 0;
    if ((r = avi_edit_CheckState(editor, kFqGetPlayListRefCount)) != 0) return r;
    if (avi_edit_IsPlayListType(category) == 0 || position == nullptr || count == nullptr)
        return avi_edit_Fail(editor, kFqGetPlayListRefCount, AVI_ERR_RANGE, __LINE__);
    if ((r = fq_open(editor)) != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    qmf_AviEntryId content = 0;
    uint32_t contents = 0;
    // The position is resolved before the play list number is checked, so a bad position is
    // reported ahead of a bad play list. The list kind passed is 0, the date list. contents is
    // only there to satisfy the call.
    if ((r = avi_edit_GetContentAt(editor, category, 0, position, &content, &contents)) != 0) return r;
    // Play lists count from 1. Refusing 0 here also keeps playList - 1 below from wrapping round
    // to a huge index.
    if (playList == 0 || playList > avi_cache_GetPlaylistNum(cache, category))
        return avi_edit_Fail(editor, kFqGetPlayListRefCount, AVI_ERR_RANGE, __LINE__);
    qmf_AviEntryId list = 0;
    if (playList == 1)
        list = avi_cache_GetPlaylistFolder(cache, category);
    else if ((r = avi_sdk_GetPlayListFolderList(owner, avi_cache_GetPlaylistCategoryFolder(cache, category),
                                                playList - 1, 1, &list)) != 0)
        return avi_edit_Fail(editor, kFqGetPlayListRefCount, r, __LINE__);
    // The count is taken from the content's side: the play lists that hold the content are read,
    // and each appearance of the wanted one adds 1. If the holders are A, B, A, the result for A
    // is 2.
    uint32_t holders = 0;
    if ((r = avi_sdk_GetPlayListFolderEntryCount(owner, content, &holders)) != 0)
        return avi_edit_Fail(editor, kFqGetPlayListRefCount, r, __LINE__);
    qmf_AviEntryId ids[kFqBatch];
    uint32_t n = 0;
    for (uint32_t start = 0; start < holders; start += kFqBatch) {
        const uint32_t batch = holders - start < kFqBatch ? holders - start : kFqBatch;
        if ((r = avi_sdk_GetPlayListFolderEntryList(owner, content, start, batch, ids)) != 0)
            return avi_edit_Fail(editor, kFqGetPlayListRefCount, r, __LINE__);
        // The sum is kept in a local and written out only after the last batch, so a read that
        // fails midway leaves the caller's count at 0.
        for (uint32_t i = 0; i < batch; ++i) n += ids[i] == list ? 1 : 0;
    }
    *count = n;
    return 0;
}

// The AVCHD clip at the position: its mark number, the number from 0 of the MPLS entry
// that holds the mark and that entry's mark count.
uint32_t avi_edit_GetMplsPosition(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                                  uint32_t* markNumber, uint32_t* mplsNumber, uint32_t* markCount) {
    // A null editor is logged as function 167 here, while the trace and all later failures use
    // 220.
    uint32_t r = fq_enter(editor, kFqGetMplsPosition, kFqNoEditorOfMplsPosition);
    if (r != 0) return r;
    if (markNumber != nullptr) *markNumber = 0;
    if (mplsNumber != nullptr) *mplsNumber = 0;
    if (markCount != nullptr) *markCount = 0;
    if ((r = avi_edit_CheckState(editor, kFqGetMplsPosition)) != 0) return r;
    // List kinds 0 and 1 are accepted and passed on to the position lookup; anything higher is a
    // range error.
    if (listKind > 1 || position == nullptr || markNumber == nullptr || mplsNumber == nullptr || markCount == nullptr)
        return avi_edit_Fail(editor, kFqGetMplsPosition, AVI_ERR_RANGE, __LINE__);
    if ((r = fq_open(editor)) != 0) return r;
    qmf_AviEntryId clip = 0, mpls = 0;
    uint32_t contents = 0, mark = 0, number = 0, marks = 0;
    if ((r = avi_edit_GetContentAt(editor, kFqAvchd, listKind, position, &clip, &contents)) != 0) return r;
    // One call yields both the clip's mark number and the MPLS entry that holds it; that entry is
    // then looked up in the cache for its number and mark count.
    if ((r = avi_edit_GetMarkNumber(editor, clip, &mark, &mpls)) != 0) return r;
    if ((r = avi_cache_GetMplsEntryPos(editor->values.pEntryCache, mpls, &number, &marks)) != 0)
        return avi_edit_Fail(editor, kFqGetMplsPosition, r, __LINE__);
    // The cache numbers the entries from 1, so 0 means it does not know this one. Without this
    // test the number - 1 below would wrap. The three outputs are set only after it, so they are
    // filled together or not at all.
    if (number == 0) return avi_edit_Fail(editor, kFqGetMplsPosition, AVI_ERR_INTERNAL, __LINE__);
    *markNumber = mark;
    *mplsNumber = number - 1;
    *markCount = marks;
    return 0;
}

// The AVCHD clip of a mark number across the MPLS entries: its date and content number in
// the AVCHD date list and its duration.
uint32_t avi_edit_GetMarkPosition(avi_AVIndexEditor* editor, uint32_t globalMark, avi_ContentPosition* position,
                                  uint32_t* duration) {
    uint32_t r = fq_enter(editor, kFqGetMarkPosition);
    if (r != 0) return r;
    if (position != nullptr) *position = avi_ContentPosition{};
    if (duration != nullptr) *duration = 0;
    if ((r = avi_edit_CheckState(editor, kFqGetMarkPosition)) != 0) return r;
    if (position == nullptr || duration == nullptr)
        return avi_edit_Fail(editor, kFqGetMarkPosition, AVI_ERR_RANGE, __LINE__);
    if ((r = fq_open(editor)) != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    qmf_AviEntryId mpls = 0;
    uint32_t place = 0;
    // The cache turns the mark number that runs across all entries into one MPLS entry and a place
    // within it, counted from 1.
    if ((r = avi_cache_FindMarkOwner(cache, globalMark, &mpls, &place)) != 0)
        return avi_edit_Fail(editor, kFqGetMarkPosition, r, __LINE__);
    uint32_t marks = 0;
    if ((r = avi_sdk_GetReferenceDstEntryCount(owner, mpls, &marks)) != 0)
        return avi_edit_Fail(editor, kFqGetMarkPosition, r, __LINE__);
    // The place comes from the cache but is used as an index into the entry's references, so it is
    // first checked against the count read from the index. Place 0 would make place - 1 wrap.
    if (place == 0 || place > marks) return avi_edit_Fail(editor, kFqGetMarkPosition, AVI_ERR_INTERNAL, __LINE__);
    qmf_AviEntryId clip = 0, dateFolder = 0;
    // The order matters: the parent lookup needs the clip that the first call delivers, and the
    // short-circuit skips it when that call fails. The clip's parent is taken as its date folder.
    if ((r = avi_sdk_GetReferenceDstEntryList(owner, mpls, place - 1, 1, &clip)) != 0 ||
        (r = avi_sdk_GetParentEntry(owner, clip, &dateFolder)) != 0)
        return avi_edit_Fail(editor, kFqGetMarkPosition, r, __LINE__);
    const qmf_AviEntryId category = avi_cache_GetCategoryFolder(cache, kFqAvchd);
    uint32_t dates = 0, clips = 0;
    avi_ContentPosition found{};
    // The date number is the folder's place from 1 in the AVCHD category folder's list. The
    // callback reads one batch of that list for fq_place.
    if ((r = avi_sdk_GetFolderEntryCount(owner, category, &dates)) != 0 ||
        (r = fq_place(dates, dateFolder, &found.dateNumber, [&](uint32_t start, uint32_t n, qmf_AviEntryId* ids) {
             return avi_sdk_GetFolderEntryList(owner, category, start, n, ids);
         })) != 0)
        return avi_edit_Fail(editor, kFqGetMarkPosition, r, __LINE__);
    // The clip's parent is not among the category's date folders, so there is no position to give.
    if (found.dateNumber == 0) return avi_edit_Fail(editor, kFqGetMarkPosition, AVI_ERR_INTERNAL, __LINE__);
    // The same search one level down: the clip's place from 1 among the type-12 entries of its
    // date folder becomes the content number.
    if ((r = avi_sdk_GetType12EntryCount(owner, dateFolder, &clips)) != 0 ||
        (r = fq_place(clips, clip, &found.contentNumber, [&](uint32_t start, uint32_t n, qmf_AviEntryId* ids) {
             return avi_sdk_GetType12EntryList(owner, dateFolder, start, n, ids);
         })) != 0)
        return avi_edit_Fail(editor, kFqGetMarkPosition, r, __LINE__);
    if (found.contentNumber == 0) return avi_edit_Fail(editor, kFqGetMarkPosition, AVI_ERR_INTERNAL, __LINE__);
    qmf_AviEntryId again = 0;
    uint32_t contents = 0;
    uint8_t overflow = 0;
    // The position just found is resolved again through the lookup that the other queries use, and
    // the duration is taken from the entry this returns. The caller therefore gets only a position
    // that this lookup accepts, and it is written last, after the duration succeeded.
    if ((r = avi_edit_GetContentAt(editor, kFqAvchd, 0, &found, &again, &contents)) != 0) return r;
    if ((r = avi_edit_GetContentDuration(editor, again, duration, &overflow)) != 0)
        return avi_edit_Fail(editor, kFqGetMarkPosition, r, __LINE__);
    *position = found;
    return 0;
}

// The entries an M2PS content (or its member m) is paired with, each with the level of its
// date folder: 0 a content of a date folder of the M2PS category, 1 a member of one.
uint32_t avi_edit_GetContentPairs(avi_AVIndexEditor* editor, const avi_ContentPosition* position, uint32_t member,
                                  uint8_t* firstFlag, uint32_t* firstLevel, uint8_t* secondFlag,
                                  uint32_t* secondLevel) {
    uint32_t r = fq_enter(editor, kFqGetContentPairs);
    if (r != 0) return r;
    if (firstFlag != nullptr) *firstFlag = 0;
    if (firstLevel != nullptr) *firstLevel = 0;
    if (secondFlag != nullptr) *secondFlag = 0;
    if (secondLevel != nullptr) *secondLevel = 0;
    if ((r = avi_edit_CheckState(editor, kFqGetContentPairs)) != 0) return r;
    if (position == nullptr || firstFlag == nullptr || firstLevel == nullptr || secondFlag == nullptr ||
        secondLevel == nullptr)
        return avi_edit_Fail(editor, kFqGetContentPairs, AVI_ERR_RANGE, __LINE__);
    if ((r = fq_open(editor)) != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    qmf_AviEntryId content = 0;
    uint32_t contents = 0;
    if ((r = avi_edit_GetContentAt(editor, kFqM2ps, 0, position, &content, &contents)) != 0) return r;
    // Member 0 means the content itself. Members count from 1, so member 3 reads the child at
    // index 2, and from then on content holds the member's id.
    if (member != 0) {
        uint32_t members = 0;
        if ((r = avi_sdk_GetChildEntryCount(owner, content, &members)) != 0)
            return avi_edit_Fail(editor, kFqGetContentPairs, r, __LINE__);
        // A member number past the child count ends in AVI_ERR_INTERNAL, not in the range error
        // used for null arguments.
        if (member > members) return avi_edit_Fail(editor, kFqGetContentPairs, AVI_ERR_INTERNAL, __LINE__);
        if ((r = avi_sdk_GetChildEntryList(owner, content, member - 1, 1, &content)) != 0)
            return avi_edit_Fail(editor, kFqGetContentPairs, r, __LINE__);
    }
    qmf_AviEntryId pair[2] = {};
    if ((r = avi_sdk_GetPairedEntries(owner, content, &pair[0], &pair[1])) != 0)
        return avi_edit_Fail(editor, kFqGetContentPairs, r, __LINE__);
    const qmf_AviEntryId category = avi_cache_GetCategoryFolder(editor->values.pEntryCache, kFqM2ps);
    uint8_t* flags[2] = {firstFlag, secondFlag};
    uint32_t* levels[2] = {firstLevel, secondLevel};
    for (int i = 0; i < 2; ++i) {
        // A missing partner leaves its flag and level at 0. Since 0 is also a real level, the
        // level means something only where the flag is 1.
        if (pair[i] == 0) continue;
        *flags[i] = 1;
        qmf_AviEntryId up = pair[i];
        uint32_t level = 0;
        // Two steps up are the shortest way to the category: from a content to its date folder,
        // and from there to the category folder. A partner that arrives here has level 0.
        for (int step = 0; step < 2; ++step)
            if ((r = avi_sdk_GetParentEntry(owner, up, &up)) != 0)
                return avi_edit_Fail(editor, kFqGetContentPairs, r, __LINE__);
        // A member needs one step more: member, content, date folder, category. After the two
        // fixed steps up is its date folder, the loop climbs once and level becomes 1.
        while (up != category) {
            // Bounds the climb. An entry that is still not at the category after the third step,
            // or whose chain of parents ends in 0, belongs to no M2PS date folder at either level.
            if (level == 1 || up == 0) return avi_edit_Fail(editor, kFqGetContentPairs, AVI_ERR_UNEXPECTED, __LINE__);
            if ((r = avi_sdk_GetParentEntry(owner, up, &up)) != 0)
                return avi_edit_Fail(editor, kFqGetContentPairs, r, __LINE__);
            ++level;
        }
        *levels[i] = level;
    }
    return 0;
}

// A day's date folder's item 5 in the category: its value, or 0 when the folder or the item
// is absent or the item's flag is set.
uint32_t avi_edit_GetDateFolderItem5(avi_AVIndexEditor* editor, uint32_t category, const avi_Date* day,
                                     avi_Item5Record* record) {
    uint32_t r = fq_enter(editor, kFqGetDateFolderItem5);
    if (r != 0) return r;
    if (record != nullptr) *record = avi_Item5Record{};
    if ((r = avi_edit_CheckState(editor, kFqGetDateFolderItem5)) != 0) return r;
    if ((r = avi_edit_CheckKindUpTo5(editor, category)) != 0) return r;
    if (day == nullptr || record == nullptr)
        return avi_edit_Fail(editor, kFqGetDateFolderItem5, AVI_ERR_RANGE, __LINE__);
    if ((r = fq_open(editor)) != 0) return r;
    // The folder search takes a full date and time, so the day is put into one with the other
    // fields at 0.
    const avi_DateTime wanted{0, day->year, day->month, day->day, 0, 0, 0};
    qmf_AviEntryId folder = 0;
    if ((r = avi_edit_FindDateFolder(editor, category, &wanted, &folder)) != 0) return r;
    // A day without a folder is a normal answer: the call succeeds and the record keeps its
    // cleared values.
    if (folder == 0) return 0;
    return fq_item5(editor, kFqGetDateFolderItem5, folder, record);
}

// ---- collection folders: the typed lists' items under their group folders ----------------

uint32_t avi_edit_GetCollectionFolderItem5(avi_AVIndexEditor* editor, uint32_t groupCode, qmf_AviEntryId folder,
                                           avi_Item5Record* record) {
    uint32_t r = fq_enter(editor, kFqGetCollectionFolderItem5);
    if (r != 0) return r;
    if (record != nullptr) *record = avi_Item5Record{};
    if ((r = avi_edit_CheckState(editor, kFqGetCollectionFolderItem5)) != 0) return r;
    if (record == nullptr) return avi_edit_Fail(editor, kFqGetCollectionFolderItem5, AVI_ERR_RANGE, __LINE__);
    if ((r = fq_open(editor)) != 0) return r;
    bool inGroup = false;
    if ((r = fq_in_group(editor, kFqGetCollectionFolderItem5, folder, groupCode, &inGroup)) != 0) return r;
    // A folder outside the given group is refused, as is a group code of 9 or more, which
    // fq_in_group answers with false. Item 5 is read only after this test.
    if (!inGroup) return avi_edit_Fail(editor, kFqGetCollectionFolderItem5, AVI_ERR_RANGE, __LINE__);
    return fq_item5(editor, kFqGetCollectionFolderItem5, folder, record);
}

// A collection folder's creation time, local with its own time zone.
uint32_t avi_edit_GetCollectionFolderTime(avi_AVIndexEditor* editor, uint32_t groupCode, qmf_AviEntryId folder,
                                          avi_DateTime* dateTime) {
    uint32_t r = fq_enter(editor, kFqGetCollectionFolderTime);
    if (r != 0) return r;
    if (dateTime != nullptr) *dateTime = avi_DateTime{};
    if ((r = avi_edit_CheckState(editor, kFqGetCollectionFolderTime)) != 0) return r;
    if ((r = fq_open(editor)) != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t valid = 0;
    uint8_t type = 0;
    if ((r = avi_sdk_GetEntryInfo(owner, folder, &valid, &type)) != 0)
        return avi_edit_Fail(editor, kFqGetCollectionFolderTime, r, __LINE__);
    bool inGroup = false;
    // Only a valid entry of the collection-folder type goes on to the group test. For anything
    // else inGroup stays false and the next check turns it into a range error.
    if (valid != 0 && type == kFqCollectionFolder &&
        (r = fq_in_group(editor, kFqGetCollectionFolderTime, folder, groupCode, &inGroup)) != 0)
        return r;
    // A null dateTime is caught only here, after the index was opened and the folder looked up;
    // until then the pointer is used only behind the null test at the top.
    if (!inGroup || dateTime == nullptr)
        return avi_edit_Fail(editor, kFqGetCollectionFolderTime, AVI_ERR_RANGE, __LINE__);
    uint32_t utc = 0;
    int16_t zone = 0;
    if ((r = avi_sdk_GetFolderCreationTime(owner, folder, &utc)) != 0 ||
        (r = avi_edit_GetEntryTimeZone(editor, folder, &zone)) != 0)
        return avi_edit_Fail(editor, kFqGetCollectionFolderTime, r, __LINE__);
    // The stored time is in UTC seconds. The folder's own zone is passed along with the editor's
    // default offset, and the result goes straight into the caller's dateTime.
    avi_lib_UtcSecToLocalDateTime(utc, zone, editor->values.defaultTzOffset, dateTime, nullptr);
    return 0;
}

// A collection folder's tag-0x124 record: the class of its code (0x2A0E 2, 0x55C4 1, any
// other 0), its value as the flag when that is 0 or 1, and its body, cut at the buffer.
uint32_t avi_edit_GetFolderTagRecord(avi_AVIndexEditor* editor, uint32_t groupCode, qmf_AviEntryId folder,
                                     uint32_t bufferLength, uint32_t* codeClass, uint8_t* flag, uint32_t* bodyLength,
                                     uint8_t* body) {
    uint32_t r = fq_enter(editor, kFqGetFolderTagRecord);
    if (r != 0) return r;
    if (codeClass != nullptr) *codeClass = 0;
    if (flag != nullptr) *flag = 0;
    if (bodyLength != nullptr) *bodyLength = 0;
    // The whole buffer is cleared, so the bytes behind a body shorter than the buffer read as 0.
    if (body != nullptr && bufferLength != 0) std::memset(body, 0, bufferLength);
    if ((r = avi_edit_CheckState(editor, kFqGetFolderTagRecord)) != 0) return r;
    // A null body is allowed together with a bufferLength of 0, which lets a caller ask for the
    // class, the flag and the length alone.
    if (codeClass == nullptr || flag == nullptr || bodyLength == nullptr || (body == nullptr && bufferLength != 0))
        return avi_edit_Fail(editor, kFqGetFolderTagRecord, AVI_ERR_RANGE, __LINE__);
    if ((r = fq_open(editor)) != 0) return r;
    bool inGroup = false;
    if ((r = fq_in_group(editor, kFqGetFolderTagRecord, folder, groupCode, &inGroup)) != 0) return r;
    if (!inGroup) return avi_edit_Fail(editor, kFqGetFolderTagRecord, AVI_ERR_RANGE, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t exists = 0, code = 0;
    uint16_t value = 0;
    int16_t length = 0;
    if ((r = avi_sdk_GetEntryTag124Data(owner, folder, &exists, &code, &value, &length)) != 0)
        return avi_edit_Fail(editor, kFqGetFolderTagRecord, r, __LINE__);
    // A folder without the record is a success with all outputs at 0.
    if (exists == 0) return 0;
    *codeClass = code == 0x2A0E ? 2 : code == 0x55C4 ? 1 : 0;
    // A value of 2 or more is not reported; the flag then stays 0, the same as for a stored 0.
    if (value <= 1) *flag = static_cast<uint8_t>(value);
    // The stored length is signed, and a negative one counts as empty. The caller gets the full
    // length even when the copy is cut: with a body of 100 bytes and a buffer of 40, bodyLength is
    // 100 and 40 bytes are copied.
    const uint32_t n = length > 0 ? static_cast<uint32_t>(length) : 0;
    *bodyLength = n;
    if (n == 0 || bufferLength == 0) return 0;
    // the index keeps at most 128 bytes; the caller's buffer may be shorter
    uint8_t whole[kFqTagBodyMax] = {};
    // The body read below takes no size, so a length beyond the 128-byte local buffer has to be
    // refused before it.
    if (n > kFqTagBodyMax) return avi_edit_Fail(editor, kFqGetFolderTagRecord, AVI_ERR_UNEXPECTED, __LINE__);
    if ((r = avi_sdk_GetEntryTag124Body(owner, folder, whole)) != 0)
        return avi_edit_Fail(editor, kFqGetFolderTagRecord, r, __LINE__);
    std::memcpy(body, whole, n < bufferLength ? n : bufferLength);
    return 0;
}

// The collection folders that hold a content from the a-th on, each with its group code,
// whether the cached table of its typed list holds it and its place there.
uint32_t avi_edit_GetContentCollections(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t start,
                                        uint32_t count, avi_CollectionRecord* collections) {
    uint32_t r = fq_enter(editor, kFqGetContentCollections);
    if (r != 0) return r;
    if (collections != nullptr)
        for (uint32_t i = 0; i < count; ++i) collections[i] = avi_CollectionRecord{};
    if ((r = avi_edit_CheckState(editor, kFqGetContentCollections)) != 0) return r;
    if (collections == nullptr) return avi_edit_Fail(editor, kFqGetContentCollections, AVI_ERR_RANGE, __LINE__);
    if ((r = fq_open(editor)) != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    uint32_t n = 0;
    if ((r = avi_sdk_GetCollectionFolderEntryCount(owner, content, &n)) != 0)
        return avi_edit_Fail(editor, kFqGetContentCollections, r, __LINE__);
    // A start equal to n passes and delivers nothing.
    if (start > n) return avi_edit_Fail(editor, kFqGetContentCollections, AVI_ERR_RANGE, __LINE__);
    avi_ListIterator folders{};
    if ((r = avi_lib_InitIterator(&folders, owner, content, n, 100)) != 0)
        return avi_edit_Fail(editor, kFqGetContentCollections, r, __LINE__);
    // i walks the content's folders and k the output. With 5 folders, start 3 and count 10,
    // records 0 and 1 are filled and the other eight stay cleared. The number filled is not
    // returned; the total is available from avi_edit_GetContentCollectionCount.
    for (uint32_t i = start, k = 0; i < n && k < count; ++i, ++k) {
        avi_CollectionRecord& record = collections[k];
        if ((r = avi_util_GetCollectionFolderEntry(&folders, i, &record.folder)) != 0)
            return avi_edit_Fail(editor, kFqGetContentCollections, r, __LINE__);
        // The list is preset to the no-group code, so a lookup that finds nothing and leaves it
        // alone falls through to the search below.
        uint32_t list = kFqNoGroup, index = 0;
        avi_cache_FindListItem(cache, record.folder, &list, &index);
        if (list < kFqGroupCodes) {
            record.groupCode = list;
            record.inTable = 1;
            record.place = index + 1;
            continue;
        }
        // not in the cached tables: the group folder it lies under, of the last three codes
        record.groupCode = kFqNoGroup;
        // Tries codes 6, 7 and 8 and stops at the first that fits. If none does, the record keeps
        // code 10. In both cases inTable and place keep their cleared values, which tells these
        // folders from the cached ones.
        for (uint32_t code = 6; code < kFqGroupCodes; ++code) {
            bool inGroup = false;
            if ((r = fq_in_group(editor, kFqGetContentCollections, record.folder, code, &inGroup)) != 0) return r;
            if (inGroup) {
                record.groupCode = code;
                break;
            }
        }
    }
    return 0;
}

// The collection folders under the group folder of the code (from the cached table when it
// holds them all, else from the index): with a filter those holding a content that passes
// it, from the s-th of them on, each with its place among all; without one the folders
// from the s-th on, placed from 0. Only counted without a folder list.
uint32_t avi_edit_GetGroupCollections(avi_AVIndexEditor* editor, uint32_t groupCode, const uint32_t* formats,
                                      uint32_t formatCount, uint32_t skip, uint32_t maximum, uint8_t visibleOnly,
                                      uint32_t* delivered, qmf_AviEntryId* folders, uint32_t* places) {
    uint32_t r = fq_enter(editor, kFqGetGroupCollections);
    if (r != 0) return r;
    // Must follow fq_enter, since it reads through the editor. It runs ahead of the state check,
    // so the work list is cleared even by a call that is then refused.
    avi_cache_ClearWorkList(editor->values.pEntryCache);  // a filter's key group parked afresh
    if (delivered != nullptr) *delivered = 0;
    // Both arrays, where given, need room for maximum entries, whatever number is delivered in the
    // end.
    for (uint32_t i = 0; i < maximum; ++i) {
        if (folders != nullptr) folders[i] = 0;
        if (places != nullptr) places[i] = 0;
    }
    if ((r = avi_edit_CheckState(editor, kFqGetGroupCollections)) != 0) return r;
    // places may be null only when folders is null too, because the two are filled side by side.
    if (delivered == nullptr || (folders != nullptr && places == nullptr))
        return avi_edit_Fail(editor, kFqGetGroupCollections, AVI_ERR_RANGE, __LINE__);
    if ((r = fq_open(editor)) != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    // A code of 9 or more, or a list without a key, gives an empty result with success, unlike the
    // queries on a single folder, which report a range error.
    const qmf_AviEntryId group = groupCode < kFqGroupCodes ? avi_cache_GetListKey(cache, groupCode) : 0;
    if (group == 0) return 0;
    uint32_t n = 0;
    if ((r = avi_sdk_GetCollectionFolderCount(owner, group, &n)) != 0)
        return avi_edit_Fail(editor, kFqGetGroupCollections, r, __LINE__);
    // The cached table is used only when it has as many items as the index counts for the group.
    // Otherwise it may hold just a part, and its positions could not stand for those in the index.
    const bool cached = avi_cache_GetListItemCount(cache, group) == n;
    // Hides the source from both branches below: i is the folder's position from 0 in the group
    // either way. Only the path through the index can fail.
    auto folderAt = [&](uint32_t i, qmf_AviEntryId* folder) -> uint32_t {
        if (cached) {
            *folder = avi_cache_GetListItem(cache, group, i);
            return 0;
        }
        return avi_sdk_GetCollectionFolderList(owner, group, i, 1, folder);
    };
    if (formatCount != 0 || visibleOnly != 0) {
        uint32_t counted = 0, listed = 0;
        // With a folder list the walk stops as soon as maximum folders are stored. When only
        // counting, it goes through all n.
        for (uint32_t i = 0; i < n && (folders == nullptr || listed < maximum); ++i) {
            qmf_AviEntryId folder = 0;
            uint32_t items = 0;
            if ((r = folderAt(i, &folder)) != 0 || (r = avi_sdk_GetCollectionItemEntryCount(owner, folder, &items)) != 0)
                return avi_edit_Fail(editor, kFqGetGroupCollections, r, __LINE__);
            avi_ListIterator it{};
            if ((r = avi_lib_InitIterator(&it, owner, folder, items, 100)) != 0)
                return avi_edit_Fail(editor, kFqGetGroupCollections, r, __LINE__);
            uint8_t passes = 0;
            // One passing item is enough and ends the search. An empty folder never passes.
            for (uint32_t j = 0; j < items && passes == 0; ++j) {
                qmf_AviEntryId item = 0;
                if ((r = avi_util_GetCollectionItemEntry(&it, j, &item)) != 0 ||
                    (r = fq_passes(editor, item, formats, formatCount, visibleOnly, &passes)) != 0)
                    return avi_edit_Fail(editor, kFqGetGroupCollections, r, __LINE__);
            }
            if (passes == 0) continue;
            // The counter is compared before it is raised, so skip 1 drops just the first match.
            // If the folders at 1, 4, 6 and 9 pass, skip 1 and maximum 2 deliver those at 4 and 6
            // with places 4 and 6. Without a folder list the skip has no effect on the result,
            // which is 4.
            if (counted++ < skip || folders == nullptr) continue;
            folders[listed] = folder;
            places[listed] = i;
            ++listed;
        }
        *delivered = folders != nullptr ? listed : counted;
        return 0;
    }
    // Keeps n - skip below from wrapping. A skip equal to n is allowed and delivers nothing. The
    // filtered branch has no such limit: there a skip past the matches simply yields 0.
    if (n < skip) return avi_edit_Fail(editor, kFqGetGroupCollections, AVI_ERR_RANGE, __LINE__);
    // The count is that of the whole group; skip is not taken off.
    if (folders == nullptr) {
        *delivered = n;
        return 0;
    }
    // With 10 folders, skip 7 and maximum 5, three are left to deliver.
    const uint32_t k = maximum < n - skip ? maximum : n - skip;
    for (uint32_t i = 0; i < k; ++i) {
        if ((r = folderAt(skip + i, &folders[i])) != 0)
            return avi_edit_Fail(editor, kFqGetGroupCollections, r, __LINE__);
        // Here the place is the position within the delivered run, not within the group as in the
        // filtered branch: with skip 7 the folder at 7 gets place 0.
        places[i] = i;
    }
    *delivered = k;
    return 0;
}

// The members of the group set's first group of the kind (0 to 3 the cached group slots,
// 5 any other group); none such: 0.
uint32_t avi_edit_GetGroupMemberCount(avi_AVIndexEditor* editor, uint32_t kind, uint32_t* count) {
    uint32_t r = fq_enter(editor, kFqGetGroupMemberCount);
    if (r != 0) return r;
    if (count != nullptr) *count = 0;
    if ((r = avi_edit_CheckState(editor, kFqGetGroupMemberCount)) != 0) return r;
    if (count == nullptr) return avi_edit_Fail(editor, kFqGetGroupMemberCount, AVI_ERR_RANGE, __LINE__);
    if ((r = fq_open(editor)) != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    const qmf_AviEntryId set = avi_cache_GetGroupFolder(editor->values.pEntryCache);
    // Without a group set there are no groups, and the cleared count of 0 is the answer.
    if (set == 0) return 0;
    uint32_t groups = 0;
    if ((r = avi_sdk_GetGroupSetCount(owner, set, &groups)) != 0)
        return avi_edit_Fail(editor, kFqGetGroupMemberCount, r, __LINE__);
    for (uint32_t i = 0; i < groups; ++i) {
        qmf_AviEntryId group = 0;
        uint32_t groupKind = 0;
        if ((r = avi_sdk_GetGroupSetList(owner, set, i, 1, &group)) != 0 ||
            (r = avi_edit_GetGroupSlotOf(editor, group, &groupKind)) != 0)
            return avi_edit_Fail(editor, kFqGetGroupMemberCount, r, __LINE__);
        // The kind is not checked for range; one that no group has runs through the loop and ends
        // with count 0. Only the first match is counted, so further groups of the same kind do not
        // add to the result.
        if (groupKind != kind) continue;
        if ((r = avi_sdk_GetGroupMemberCount(owner, group, count)) != 0)
            return avi_edit_Fail(editor, kFqGetGroupMemberCount, r, __LINE__);
        return 0;
    }
    return 0;
}

// The groups that hold the content from the start on, up to count of them: each one's kind;
// for kind 5 its sub-kind (any other kind reports sub-kind 2), and for sub-kind 2 its type
// values and the group's id (0 in every other record).
uint32_t avi_edit_GetContentGroups(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t start, uint32_t count,
                                   avi_GroupRecord* groups) {
    uint32_t r = fq_enter(editor, kFqGetContentGroups);
    if (r != 0) return r;
    if (groups != nullptr)
        for (uint32_t i = 0; i < count; ++i) groups[i] = avi_GroupRecord{};
    if ((r = avi_edit_CheckState(editor, kFqGetContentGroups)) != 0) return r;
    if (groups == nullptr) return avi_edit_Fail(editor, kFqGetContentGroups, AVI_ERR_RANGE, __LINE__);
    if ((r = fq_open(editor)) != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t n = 0;
    if ((r = avi_sdk_GetMemberGroupCount(owner, content, &n)) != 0)
        return avi_edit_Fail(editor, kFqGetContentGroups, r, __LINE__);
    // A start equal to n is accepted and leaves all records cleared.
    if (start > n) return avi_edit_Fail(editor, kFqGetContentGroups, AVI_ERR_RANGE, __LINE__);
    for (uint32_t i = start, k = 0; i < n && k < count; ++i, ++k) {
        avi_GroupRecord& record = groups[k];
        qmf_AviEntryId group = 0;
        if ((r = avi_sdk_GetMemberGroupList(owner, content, i, 1, &group)) != 0 ||
            (r = avi_edit_GetGroupSlotOf(editor, group, &record.kind)) != 0)
            return avi_edit_Fail(editor, kFqGetContentGroups, r, __LINE__);
        // Set before the kind is tested, so that groups of other kinds report 2 as well; for kind
        // 5 the call below overwrites it. A reader of the record must therefore look at the kind
        // first, as sub-kind 2 alone does not promise values or a group id.
        record.subKind = kFqListedSubKind;
        if (record.kind != kFqOtherGroupKind) continue;
        if ((r = avi_edit_GetGroupExtraOf(editor, group, &record.subKind)) != 0)
            return avi_edit_Fail(editor, kFqGetContentGroups, r, __LINE__);
        if (record.subKind != kFqListedSubKind) continue;
        // the group's stored type bytes read back as the values the editor stored them from
        uint32_t values = 0;
        if ((r = avi_sdk_GetEntryByteCount(owner, group, &values)) != 0)
            return avi_edit_Fail(editor, kFqGetContentGroups, r, __LINE__);
        avi_GroupDesc state{};
        // The number of values asked for is the stored byte count, capped at 7: a group with 9
        // bytes is read for 7, one with 3 for 3.
        if ((r = avi_edit_GetGroupState(editor, group, values < kFqGroupValues ? values : kFqGroupValues, &state)) != 0)
            return avi_edit_Fail(editor, kFqGetContentGroups, r, __LINE__);
        // The copy below takes its size from the record, so the build has to stop if the two
        // arrays ever differ in size.
        static_assert(sizeof state.codes == sizeof record.values, "seven values");
        std::memcpy(record.values, state.codes, sizeof record.values);
        record.valueCount = state.codeCount;
        record.group = group;
    }
    return 0;
}
