// The editor's read-only queries of one entry the accessor calls one to one: an entry's
// items 7 and 8, a collection folder's list number, registration date-time and item 8, a
// movie's pair record held by the group holder, a movie's duration with its consistency,
// an entry's access path, and the GPS header and records of a content. Each runs the
// readers' frame: no editor 4105, the trace, the state gate, the original property file
// opened for reading; nothing changes in the index or the editor.
#include <cstddef>
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kItemDurationAt = 213,
    kItemAccessPath = 255,
    kItemGpsStateAt = 262,
    kItemGpsState = 263,
    kItemGpsRecords = 264,
    kItemListInfo = 276,
    kItemListAttr = 277,
    kItemPair = 284,
    kItemHolderRecord = 293,
};
constexpr uint8_t kItemCollectionFolder = 3;
constexpr uint8_t kItemFolderType = 17, kItemPlayListType = 18;
constexpr uint8_t kItemAvchdCategory = 3;
constexpr uint32_t kItemAvchd = 2;
constexpr uint32_t kItemJudgeMissing = 2, kItemJudgeInconsistent = 1;
constexpr uint32_t kItemListTypeUnknown = 10;
// The record is 11 words of 32 bits. avi_edit_GetHolderRecord clears and copies exactly this many
// bytes through an untyped pointer, so the caller's buffer must be at least this large.
constexpr uint32_t kItemHolderBytes = 44;
constexpr uint32_t kItemBatch = 64;

// The callers' GPS record is laid out as the still-camera API's GPS table record.
static_assert(sizeof(avi_GpsInformation) == 120);
// Records reach the callers through untyped pointers, so a moved field would not be noticed by the
// compiler at the call. These checks stop the build instead.
static_assert(offsetof(avi_GpsInformation, flag68Present) == 52 && offsetof(avi_GpsInformation, pair72) == 60);
static_assert(offsetof(avi_GpsInformation, datePresent) == 64 && offsetof(avi_GpsInformation, thirdPresent) == 70);
static_assert(offsetof(avi_GpsInformation, measurePresent) == 84 && offsetof(avi_GpsInformation, pairs) == 92);
// The header as the API's representative GPS information.
static_assert(sizeof(avi_GpsHeader) == 176 && offsetof(avi_GpsHeader, stampLow) == 8);
// item_gps_header copies the structure out as raw bytes, so its layout is part of the interface.
static_assert(offsetof(avi_GpsHeader, count) == 16 && offsetof(avi_GpsHeader, text) == 20);
static_assert(offsetof(avi_GpsHeader, speedRef) == 36 && offsetof(avi_GpsHeader, value2) == 48);
static_assert(offsetof(avi_GpsHeader, representative) == 56);

// Common start of the queries, in a fixed order: the editor must exist before it can be traced,
// and the state is checked before the file is opened. A failure is already recorded here, so
// callers return the code without calling avi_edit_Fail again.
uint32_t item_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
    return r != 0 ? avi_edit_Fail(editor, function, r, __LINE__) : 0;
}

// Common end of the queries. The line is passed in so that a record shows the place in the query;
// __LINE__ used here would give the same number for them all.
uint32_t item_done(avi_AVIndexEditor* editor, uint32_t function, uint32_t r, uint32_t line) {
    return r != 0 ? avi_edit_Fail(editor, function, r, line) : 0;
}

// The content at the access path of the kind's list.
uint32_t item_content(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector,
                      const avi_ContentPosition* accessPath, qmf_AviEntryId* content) {
    // A missing access path is a range error to the callers, unlike missing outputs. The count the
    // lookup delivers is not used.
    if (accessPath == nullptr) return AVI_ERR_RANGE;
    uint32_t count = 0;
    return avi_edit_GetContentAt(editor, kind, listSelector, accessPath, content, &count);
}

// The consistency of a content with its files: 2 absent, 1 inconsistent, else 0; an AVCHD
// clip is not judged.
uint32_t item_judge(avi_AVIndexEditor* editor, bool avchd, qmf_AviEntryId content, uint32_t* state) {
    // The state is written in the unjudged case and after a successful judgement. On a failure it
    // keeps what the caller put there, which is 2 in these queries.
    if (avchd) {
        *state = 0;
        return 0;
    }
    uint32_t judged = 0;
    uint8_t attribute = 0;
    uint32_t r = avi_edit_JudgeContentTree(editor, 0, content, &judged, &attribute, nullptr, nullptr);
    if (r != 0) return r;
    *state = judged == kItemJudgeMissing ? kItemJudgeMissing : judged == kItemJudgeInconsistent ? kItemJudgeInconsistent : 0;
    return 0;
}

// The GPS header of a content with the flag whether it was written for the content's
// modification time.
uint32_t item_gps_header(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint8_t* current, void* out) {
    // Here owner is not the accessor but the time value stored with the header. It is compared
    // with the content's present modification time below, and only equal values make the header
    // current.
    uint32_t owner = 0, found = 0, modified = 0;
    avi_GpsHeader header{};
    uint32_t r = avi_edit_GetGpsHeader(editor, content, &owner, &header, &found);
    // Without a header the result is success, current keeps the 0 its callers set, and out is not
    // written.
    if (r != 0 || found == 0) return r;
    std::memcpy(out, &header, sizeof header);
    // Read after the header has been copied, so a failure here leaves out filled and the current
    // flag at 0.
    if ((r = avi_sdk_GetContentModificationTime(editor->head.owner, content, &modified)) != 0) return r;
    *current = owner == modified ? 1 : 0;
    return 0;
}

// Whether the entry is one of the group's members, read in batches.
uint32_t item_is_member(CS_AviAcsr* owner, qmf_AviEntryId group, qmf_AviEntryId entry, bool* member) {
    *member = false;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetGroupMemberCount(owner, group, &count);
    qmf_AviEntryId batch[kItemBatch];
    // Ends at the first failure, at the end of the group or as soon as the entry is found. A group
    // of 150 members is read as 64, 64 and 22.
    for (uint32_t start = 0; r == 0 && start < count && !*member; start += kItemBatch) {
        const uint32_t n = count - start < kItemBatch ? count - start : kItemBatch;
        r = avi_sdk_GetGroupMemberList(owner, group, start, n, batch);
        // The test of r keeps a batch that could not be read from being compared.
        for (uint32_t i = 0; r == 0 && i < n; ++i) *member = *member || batch[i] == entry;
    }
    return r;
}

}  // namespace

// Hands out the two values of the entry's item 8, cleared beforehand. avi_edit_GetListItemAttr
// delivers the same pair together with the list number and date.
uint32_t avi_edit_GetListItemInfo(avi_AVIndexEditor* editor, uint32_t entry, uint32_t* twoValues) {
    constexpr uint32_t fn = kItemListInfo;
    uint32_t r = item_enter(editor, fn);
    if (r != 0) return r;
    if (twoValues == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    twoValues[0] = twoValues[1] = 0;
    return item_done(editor, fn, avi_sdk_GetEntryItem8(editor->head.owner, entry, &twoValues[0], &twoValues[1]),
                     __LINE__);
}

uint32_t avi_edit_GetEntryPair284(avi_AVIndexEditor* editor, uint32_t entry, uint8_t* flag, uint32_t* value) {
    constexpr uint32_t fn = kItemPair;
    uint32_t r = item_enter(editor, fn);
    if (r != 0) return r;
    if (flag == nullptr || value == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *flag = 0;
    *value = 0;
    uint32_t present = 0;
    // The value goes straight to the caller, while the presence passes through a local so that any
    // nonzero result becomes a flag of exactly 1.
    if ((r = avi_sdk_GetEntryItem7(editor->head.owner, entry, &present, value)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    *flag = present != 0 ? 1 : 0;
    return 0;
}

// Accepts valid collection folders only. The list number follows from the category of the parent
// folder, and the registration time is converted to local time with the entry's zone. The steps
// run in sequence, so on a failure the later outputs keep their cleared values.
uint32_t avi_edit_GetListItemAttr(avi_AVIndexEditor* editor, uint32_t entry, uint32_t* listNumber,
                                  avi_DateTime* registrationDateTime, uint32_t* twoValues) {
    constexpr uint32_t fn = kItemListAttr;
    uint32_t r = item_enter(editor, fn);
    if (r != 0) return r;
    // Missing outputs are AVI_ERR_RANGE in this query, where its neighbours use AVI_ERR_INTERNAL.
    if (listNumber == nullptr || registrationDateTime == nullptr || twoValues == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    *registrationDateTime = avi_DateTime{};
    twoValues[0] = twoValues[1] = 0;
    *listNumber = kItemListTypeUnknown;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t valid = 0, keyType = 0, registered = 0;
    uint8_t type = 0;
    qmf_AviEntryId key = 0;
    if ((r = avi_sdk_GetEntryInfo(owner, entry, &valid, &type)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    if (valid == 0 || type != kItemCollectionFolder) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    // key becomes the parent folder of the entry, and keyType the category of that parent.
    r = avi_sdk_GetParentEntry(owner, entry, &key);
    if (r == 0) r = avi_sdk_GetFolderCategory(owner, key, &keyType);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    // The categories are character codes: 32 gives list 6, 34 gives 7 and 33 gives 8, so the
    // numbers do not follow the order of the codes. Another category is an error and leaves the
    // list number at 10.
    switch (keyType) {
    case ' ': *listNumber = 6; break;
    case '"': *listNumber = 7; break;
    case '!': *listNumber = 8; break;
    default: return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    }
    int16_t zone = 0;
    r = avi_sdk_GetFolderCreationTime(owner, entry, &registered);
    // An entry without a zone of its own gets the index's default offset from this call.
    if (r == 0) r = avi_edit_GetEntryTimeZone(editor, entry, &zone);
    if (r == 0) {
        // The conversion also delivers a value in this variable, which is not used further.
        uint32_t local = 0;
        avi_lib_UtcSecToLocalDateTime(registered, zone, editor->values.defaultTzOffset, registrationDateTime, &local);
        r = avi_sdk_GetEntryItem8(owner, entry, &twoValues[0], &twoValues[1]);
    }
    return item_done(editor, fn, r, __LINE__);
}

// The pair record is the holder's only while it is stored for the movie's modification
// time, names its pair (its ninth and tenth words) and the movie is a member of the holder.
uint32_t avi_edit_GetHolderRecord(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector,
                                  const avi_ContentPosition* accessPath, uint8_t* flag, void* v44ByteRecord) {
    constexpr uint32_t fn = kItemHolderRecord;
    uint32_t r = item_enter(editor, fn);
    if (r != 0) return r;
    if (flag == nullptr || v44ByteRecord == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    // Only kinds 1 and 2 are accepted. The check comes before the outputs are cleared, so after
    // this error they are as the caller passed them.
    if (kind != 1 && kind != 2) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    *flag = 0;
    std::memset(v44ByteRecord, 0, kItemHolderBytes);
    const qmf_AviEntryId holder = avi_cache_GetGroupHolder(editor->values.pEntryCache);
    // Without a group holder the answer is flag 0 with success. The access path is not looked at
    // in that case, so a wrong one goes unreported.
    if (holder == 0) return 0;
    CS_AviAcsr* owner = editor->head.owner;
    qmf_AviEntryId movie = 0;
    uint32_t present = 0, stamp = 0, modified = 0;
    uint32_t record[kItemHolderBytes / 4] = {};
    bool member = false;
    r = item_content(editor, kind, listSelector, accessPath, &movie);
    if (r == 0) r = avi_sdk_GetEntryItem9(owner, movie, &present, &stamp, record);
    // The modification time is read only for a record that exists, as there is nothing to compare
    // it with otherwise.
    if (r == 0 && present != 0) r = avi_sdk_GetContentModificationTime(owner, movie, &modified);
    // Indices 8 and 9 are the ninth and tenth words. The membership test stands last because it
    // may read the group in many batches, and the cheap comparisons can make it needless.
    if (r == 0 && present != 0 && stamp == modified && record[8] != 0 && record[9] != 0)
        r = item_is_member(owner, holder, movie, &member);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    // member starts as false and is set by the test above alone, so this one check also covers an
    // absent record, an old stamp and missing pair words.
    if (!member) return 0;
    std::memcpy(v44ByteRecord, record, kItemHolderBytes);
    *flag = 1;
    return 0;
}

// Looks up the content at the access path, reads its duration and, if the switch is set, judges it
// against its files. The state output may be null when the switch is 0.
uint32_t avi_edit_GetContentDurationAt(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector,
                                       const avi_ContentPosition* accessPath, uint32_t consistencySwitch,
                                       uint32_t* consistencyState, uint32_t* durationInMilliseconds) {
    constexpr uint32_t fn = kItemDurationAt;
    uint32_t r = item_enter(editor, fn);
    if (r != 0) return r;
    if (durationInMilliseconds == nullptr || (consistencySwitch != 0 && consistencyState == nullptr))
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    if (kind != 1 && kind != 2) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    *durationInMilliseconds = 0;
    // Preset to 2, so a lookup that fails reads as missing and not as consistent.
    if (consistencySwitch != 0) *consistencyState = kItemJudgeMissing;
    qmf_AviEntryId content = 0;
    // This receives the overflow flag of avi_edit_GetContentDuration, not a validity. It is not
    // passed on; a duration that overflowed shows as 0xFFFFFFFF.
    uint8_t valid = 0;
    r = item_content(editor, kind, listSelector, accessPath, &content);
    if (r == 0) r = avi_edit_GetContentDuration(editor, content, durationInMilliseconds, &valid);
    // Kind 2 is the AVCHD list, for which item_judge answers 0 without looking at files.
    if (r == 0 && consistencySwitch != 0) r = item_judge(editor, kind == kItemAvchd, content, consistencyState);
    return item_done(editor, fn, r, __LINE__);
}

uint32_t avi_edit_GetIndexItem240(avi_AVIndexEditor* editor, uint32_t entry, avi_ContentPosition* accessPath) {
    constexpr uint32_t fn = kItemAccessPath;
    uint32_t r = item_enter(editor, fn);
    if (r != 0) return r;
    if (accessPath == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *accessPath = avi_ContentPosition{0, 0};
    return item_done(editor, fn, avi_edit_GetEntryIdOf(editor, entry, accessPath), __LINE__);
}

// ---- the GPS readers -----------------------------------------------------------------------

uint32_t avi_edit_GetGpsStateAt(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector,
                                const avi_ContentPosition* accessPath, uint32_t consistencySwitch, uint8_t* currentFlag,
                                uint32_t* consistencyState, void* gpsHeader) {
    // Three steps follow the checks: the content is looked up, judged on request, and its GPS
    // header copied with the current flag. A failure in one skips the rest.
    constexpr uint32_t fn = kItemGpsStateAt;
    uint32_t r = item_enter(editor, fn);
    if (r != 0) return r;
    if (currentFlag == nullptr || gpsHeader == nullptr || (consistencySwitch != 0 && consistencyState == nullptr))
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *currentFlag = 0;
    if (consistencySwitch != 0) *consistencyState = kItemJudgeMissing;
    // Kinds 0 to 3 are accepted, more than the duration query allows. The outputs are already
    // preset here, so after this error the flag is 0 and a requested state is 2.
    if (kind > 3) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    qmf_AviEntryId content = 0;
    r = item_content(editor, kind, listSelector, accessPath, &content);
    if (r == 0 && consistencySwitch != 0) r = item_judge(editor, kind == kItemAvchd, content, consistencyState);
    if (r == 0) r = item_gps_header(editor, content, currentFlag, gpsHeader);
    return item_done(editor, fn, r, __LINE__);
}

// The kind is the one of the entry's category folder: only an AVCHD clip goes unjudged.
uint32_t avi_edit_GetGpsState(avi_AVIndexEditor* editor, uint32_t entry, uint32_t consistencySwitch,
                              uint8_t* currentFlag, uint32_t* consistencyState, void* gpsHeader) {
    // Does the same as avi_edit_GetGpsStateAt for an entry that is known directly, so the entry's
    // type has to be checked here instead of being given by a list lookup.
    constexpr uint32_t fn = kItemGpsState;
    uint32_t r = item_enter(editor, fn);
    if (r != 0) return r;
    if (currentFlag == nullptr || gpsHeader == nullptr || (consistencySwitch != 0 && consistencyState == nullptr))
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *currentFlag = 0;
    if (consistencySwitch != 0) *consistencyState = kItemJudgeMissing;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t valid = 0;
    uint8_t type = 0;
    if ((r = avi_sdk_GetEntryInfo(owner, entry, &valid, &type)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    if (valid == 0 || (type != kItemFolderType && type != kItemPlayListType))
        return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    // The way up from the entry leads over its date folder to the category folder. It is taken
    // only when a judgement is wanted, since the header itself does not depend on the category.
    if (consistencySwitch != 0) {
        qmf_AviEntryId dateFolder = 0, category = 0;
        uint32_t categoryType = 0;
        r = avi_sdk_GetParentEntry(owner, entry, &dateFolder);
        if (r == 0) r = avi_sdk_GetParentEntry(owner, dateFolder, &category);
        if (r == 0) r = avi_sdk_GetFolderCategory(owner, category, &categoryType);
        // The folder category for AVCHD is 3, while the kind passed to the access path queries is
        // 2. The two constants must not be exchanged.
        if (r == 0) r = item_judge(editor, categoryType == kItemAvchdCategory, entry, consistencyState);
    }
    if (r == 0) r = item_gps_header(editor, entry, currentFlag, gpsHeader);
    return item_done(editor, fn, r, __LINE__);
}

// Copies a range of a content's GPS records, numbered from 1. With 10 records, start 8 and
// capacity 5, three are copied and the total is 10; with start 11 nothing is copied and the total
// is still 10.
uint32_t avi_edit_GetGpsRecords(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector,
                                const avi_ContentPosition* accessPath, uint32_t start, uint32_t capacity,
                                uint32_t* countCopied, uint32_t* totalCount, void* records) {
    constexpr uint32_t fn = kItemGpsRecords;
    uint32_t r = item_enter(editor, fn);
    if (r != 0) return r;
    // records may be null when capacity is 0, which lets a caller ask for the total first.
    if (countCopied == nullptr || totalCount == nullptr || (capacity != 0 && records == nullptr))
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *countCopied = 0;
    *totalCount = 0;
    // Clears the full capacity, so entries behind the copied ones are zero. capacity is widened
    // before the multiplication by 120.
    if (capacity != 0) std::memset(records, 0, static_cast<size_t>(capacity) * sizeof(avi_GpsInformation));
    // start 0 is refused because the numbering begins at 1, and total - start + 1 below would
    // count one record too many.
    if (kind > 3 || start == 0) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    qmf_AviEntryId content = 0;
    uint32_t owner = 0, found = 0;
    avi_GpsHeader header{};
    r = item_content(editor, kind, listSelector, accessPath, &content);
    if (r == 0) r = avi_edit_GetGpsHeader(editor, content, &owner, &header, &found);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    // A content without a GPS header is answered with success and both counts 0.
    if (found == 0) return 0;
    const uint32_t total = header.count;
    // The test for start beyond total comes first because the unsigned subtraction would otherwise
    // wrap to a huge count.
    const uint32_t copied = start > total ? 0 : (total - start + 1 < capacity ? total - start + 1 : capacity);
    // The read is skipped for an empty range. Both counts are set after it, so a failed read
    // leaves them at 0.
    if (copied != 0 &&
        (r = avi_edit_ReadGpsRecords(editor, content, start, copied, static_cast<avi_GpsInformation*>(records))) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    *countCopied = copied;
    *totalCount = total;
    return 0;
}
