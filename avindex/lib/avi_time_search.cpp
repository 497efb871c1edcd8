// Entry times with their time-zone correction, and the time-ordered searches over a
// folder's lists: where a content goes among a folder's contents, where a folder goes among
// a parent's folders, and the folder of a given calendar day; the walk of the three folder
// lists in time order.
#include <cstring>

#include "avindex/lib/avi_lib.h"

namespace {

// Entry times are read through the index API, corrected by a time-zone offset, and compared as
// plain seconds. The searches first pick a pair of count and list functions from the parent's
// kind, then bisect over that pair, so one search body serves both contents and folders. Date
// records go the same way once turned into an instant and a zone. The merge functions keep three
// cursors in a caller-owned state: the start call fills it and gives the first step, and later
// calls advance it. The searches and the walk rely on the lists being in ascending order of
// corrected time.
constexpr uint8_t kSrchFolderKind = 2;
constexpr uint8_t kSrchMemberFolderKind = 3;
constexpr uint32_t kSrchDay = 86400;
// The content list a folder holds, by its code.
constexpr uint8_t kSrchContents = 16, kSrchMovies = 17, kSrchStills = 18;

// Count and list must come from the same family of calls, because the count bounds the positions
// passed to the list function.
struct SrchList {
    qmf_AviEntryCountFunction count;
    qmf_AviEntryListFunction list;
    bool folders;  // the elements are folders, else contents
};

// The time an entry carries, corrected by its own offset when it has one.
uint32_t srch_entry_time(qmf_AviIndex* index, qmf_AviEntryId entry, bool folder, uint32_t* seconds) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (seconds == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t t = 0, has = 0;
    uint16_t code = 0;
    uint32_t r = folder ? qmf_AviApi_GetFolderCreationTime(index, entry, &t)
                        : qmf_AviApi_GetContentCreationTime(index, entry, &t);
    if (r == 0) r = qmf_AviApi_HasEntryUserCode(index, entry, &has);
    if (r == 0 && has != 0) r = qmf_AviApi_GetEntryUserCode(index, entry, &code);
    if (r != 0) return r;
    // The user code is read as a signed offset, so a stored 0xFFC4 acts as -60. An entry without
    // one still goes through the call with offset 0, which keeps both cases on one path.
    return qmf_AviApi_ApplyTimeZone(index, t, static_cast<int16_t>(has != 0 ? code : 0), seconds);
}

uint32_t srch_kind(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* kind) {
    uint32_t valid = 0;
    uint32_t r = qmf_AviApi_CheckEntry(index, entry, &valid, kind);
    // An entry reported as not valid becomes an entry-type error here, so callers can trust the
    // kind whenever the result is 0.
    return r != 0 ? r : valid == 0 ? QMF_AVI_ERR_ENTRY_TYPE : 0;
}

// The folders of a folder or of a member folder.
uint32_t srch_folder_list(qmf_AviIndex* index, qmf_AviEntryId parent, SrchList* list) {
    uint8_t kind = 0;
    uint32_t r = srch_kind(index, parent, &kind);
    if (r != 0) return r;
    if (kind == kSrchFolderKind)
        *list = {qmf_AviApi_GetChildFolderCount, qmf_AviApi_GetChildFolderList, true};
    else if (kind == kSrchMemberFolderKind)
        *list = {qmf_AviApi_GetChildMemberFolderCount, qmf_AviApi_GetChildMemberFolderList, true};
    else
        return QMF_AVI_ERR_ENTRY_TYPE;
    return 0;
}

// The contents of a folder, by the list it holds.
uint32_t srch_content_list(qmf_AviIndex* index, qmf_AviEntryId folder, SrchList* list) {
    uint8_t kind = 0, code = 0;
    uint32_t found = 0;
    uint32_t r = srch_kind(index, folder, &kind);
    // Member folders are refused here although the folder search accepts them; the content list
    // code is asked for only once the kind is known to be a folder.
    if (r == 0 && kind != kSrchFolderKind) r = QMF_AVI_ERR_ENTRY_TYPE;
    if (r == 0) r = qmf_AviApi_GetContentListCode(index, folder, &found, &code);
    if (r != 0) return r;
    if (found != 0 && code == kSrchMovies)
        *list = {qmf_AviApi_GetMovieContentCount, qmf_AviApi_GetMovieContentList, false};
    else if (found != 0 && code == kSrchStills)
        *list = {qmf_AviApi_GetStillContentCount, qmf_AviApi_GetStillContentList, false};
    else if (found != 0 && code == kSrchContents)
        *list = {qmf_AviApi_GetContentCount, qmf_AviApi_GetContentList, false};
    else
        return QMF_AVI_ERR_ENTRY_TYPE;  // a folder of folders
    return 0;
}

// Fetches a single element and reads its corrected time. The list's folders flag decides which
// creation time is read, so it must match what the list function returns.
uint32_t srch_time_at(qmf_AviIndex* index, qmf_AviEntryId parent, const SrchList& list, uint32_t i,
                      uint32_t* seconds) {
    qmf_AviEntryId id = 0;
    uint32_t r = list.list(index, parent, i, 1, &id);
    return r != 0 ? r : srch_entry_time(index, id, list.folders, seconds);
}

// The upper bound of t: after the last element of the same time.
uint32_t srch_upper_bound(qmf_AviIndex* index, qmf_AviEntryId parent, const SrchList& list, uint32_t t,
                          uint32_t* position) {
    uint32_t n = 0, e = 0;
    uint32_t r = list.count(index, parent, &n);
    if (r != 0) return r;
    if (n == 0) {
        *position = 0;
        return 0;
    }
    // Testing the last element first answers an append with one time read. It also guarantees
    // below that t is less than the last time.
    if ((r = srch_time_at(index, parent, list, n - 1, &e)) != 0) return r;
    if (t >= e) {
        *position = n;
        return 0;
    }
    uint32_t lo = 0, hi = n;
    while (lo < hi) {
        // Halving the difference rather than the sum avoids overflow of lo + hi.
        const uint32_t mid = lo + (hi - lo) / 2;
        if ((r = srch_time_at(index, parent, list, mid, &e)) != 0) return r;
        if (t == e) {
            // Bisection may land anywhere in a run of equal times, so the scan walks to its end.
            // It costs one time read per further duplicate.
            uint32_t p = mid + 1;
            for (; p < n; ++p) {
                if ((r = srch_time_at(index, parent, list, p, &e)) != 0) return r;
                if (e != t) break;
            }
            *position = p;
            return 0;
        }
        if (t > e)
            lo = mid + 1;
        else
            hi = mid;
    }
    *position = hi;
    return 0;
}

// The upper bound in the list the entry holds, of the corrected time.
uint32_t srch_position(qmf_AviIndex* index, qmf_AviEntryId entry,
                       uint32_t (*pick)(qmf_AviIndex*, qmf_AviEntryId, SrchList*), uint32_t seconds, int16_t offset,
                       uint32_t* position) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (position == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    SrchList list{};
    uint32_t t = 0;
    uint32_t r = pick(index, entry, &list);
    // The caller's seconds get the same kind of correction as the stored entry times; without it
    // the two sides of the comparison would be on different scales.
    if (r == 0) r = qmf_AviApi_ApplyTimeZone(index, seconds, offset, &t);
    return r != 0 ? r : srch_upper_bound(index, entry, list, t, position);
}

}  // namespace

uint32_t qmf_AviApi_GetFolderEntryTime(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t* seconds) {
    return srch_entry_time(index, folder, true, seconds);
}

uint32_t qmf_AviApi_GetContentEntryTime(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* seconds) {
    return srch_entry_time(index, content, false, seconds);
}

uint32_t qmf_AviApi_FindContentPosition(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t seconds,
                                        int16_t offset, uint32_t* position) {
    return srch_position(index, folder, srch_content_list, seconds, offset, position);
}

uint32_t qmf_AviApi_FindFolderPosition(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t seconds,
                                       int16_t offset, uint32_t* position) {
    return srch_position(index, parent, srch_folder_list, seconds, offset, position);
}

// Two times share a day when their whole quotients by 86400 agree: 86400 and 172799 both give day
// 1, 172800 gives day 2. If several folders fall on the day, the result is the last one in the
// list or whichever the bisection meets first. The position is written only on a hit.
uint32_t qmf_AviApi_FindSameDayFolder(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t seconds,
                                      int16_t offset, uint32_t* found, uint32_t* position) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (found == nullptr || position == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    SrchList list{};
    uint32_t t = 0, n = 0, e = 0;
    uint32_t r = srch_folder_list(index, parent, &list);
    if (r == 0) r = qmf_AviApi_ApplyTimeZone(index, seconds, offset, &t);
    if (r != 0) return r;
    *found = 0;
    // An empty list is a normal miss: the result is 0 with found already cleared. A failing count
    // leaves by the same return with its error.
    if ((r = list.count(index, parent, &n)) != 0 || n == 0) return r;
    // The last folder is tried before bisecting, so a lookup for the newest day needs a single
    // time read.
    if ((r = srch_time_at(index, parent, list, n - 1, &e)) != 0) return r;
    if (e / kSrchDay == t / kSrchDay) {
        *found = 1;
        *position = n - 1;
        return 0;
    }
    uint32_t lo = 0, hi = n;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if ((r = srch_time_at(index, parent, list, mid, &e)) != 0) return r;
        if (e / kSrchDay == t / kSrchDay) {
            *found = 1;
            *position = mid;
            return 0;
        }
        // The days differ at this point, so comparing the full seconds orders them just as
        // comparing day numbers would; equality cannot occur.
        if (t >= e)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0;
}

// ---- the date folder of a date-time record --------------------------------------------------

namespace {

// The AV-index date-time record as the callers hand it: zone (minutes east of UTC; 0x7FFF
// unknown, 0x8000 none), year, month, day, hour, minute, second.
struct SrchDateRecord {
    int16_t zone;
    uint16_t year;
    uint8_t month, day, hour, minute, second;
};

constexpr int16_t kSrchZoneUnknown = 0x7FFF;
// The cast makes the constant -32768. A plain 0x8000 is 32768, which a signed 16-bit zone can
// never equal.
constexpr int16_t kSrchZoneNone = static_cast<int16_t>(0x8000);

// The instant the record names, as seconds since 1972 (UTC), and the record's own zone.
uint32_t srch_record_instant(qmf_AviIndex* index, const void* dateRecord, uint32_t* seconds, int16_t* zone) {
    SrchDateRecord d;
    // Copying into a local lets the caller's pointer have any alignment.
    std::memcpy(&d, dateRecord, sizeof d);
    // Both markers are replaced by 0 before use; taken as minutes, 0x7FFF would shift the time by
    // more than 22 days.
    const int16_t z = d.zone == kSrchZoneUnknown || d.zone == kSrchZoneNone ? 0 : d.zone;
    const qmf_AviDateTime local{d.year, d.month, d.day, d.hour, d.minute, d.second};
    uint32_t localSeconds = 0;
    uint32_t r = qmf_avi_DateToSecondsStrict(&local, &localSeconds);
    // The zone is negated to go from local time back to UTC: 09:00 in zone 540 becomes 00:00. The
    // day search later applies a zone again to return to a local day.
    if (r == 0) r = qmf_AviApi_ApplyTimeZone(index, localSeconds, static_cast<int16_t>(-z), seconds);
    *zone = z;
    return r;
}

// Without indexZone the record's own zone is applied again, so its own calendar day is searched.
// With it the index's default zone decides the day: 23:30 in zone 60 is 22:30 UTC, which under a
// default of 120 is 00:30 on the next day.
uint32_t srch_date_entry(qmf_AviIndex* index, bool indexZone, const void* dateRecord, qmf_AviEntryId parent,
                         uint8_t* found) {
    // Cleared ahead of the checks, so a caller that passed a valid pointer reads 0 after a failure
    // too.
    if (found != nullptr) *found = 0;
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (dateRecord == nullptr || found == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t seconds = 0, hit = 0, position = 0;
    int16_t zone = 0;
    uint32_t r = srch_record_instant(index, dateRecord, &seconds, &zone);
    if (r == 0 && indexZone) {
        r = qmf_AviApi_GetDefaultTimeZone(index, &zone);
        // The default zone may hold the same two markers as a record, and they must not reach the
        // search as offsets.
        if (zone == kSrchZoneUnknown || zone == kSrchZoneNone) zone = 0;
    }
    if (r == 0) r = qmf_AviApi_FindSameDayFolder(index, parent, seconds, zone, &hit, &position);
    if (r == 0) *found = hit != 0 ? 1 : 0;
    return r;
}

}  // namespace

uint32_t qmf_AviApi_FindDateEntry(qmf_AviIndex* index, const void* dateRecord, qmf_AviEntryId parent, uint8_t* found) {
    return srch_date_entry(index, false, dateRecord, parent, found);
}

uint32_t qmf_AviApi_FindDateEntryEx(qmf_AviIndex* index, uint8_t flag, const void* dateRecord, qmf_AviEntryId parent,
                                    uint8_t* found) {
    return srch_date_entry(index, flag != 0, dateRecord, parent, found);
}

// The value is first divided by 16 with truncation, so 160 to 175 all give 36864000. Values under
// 16 would make the divisor 0 and yield 0 instead.
uint32_t qmf_AviApi_CalcRateValue(qmf_AviIndex* index, uint32_t value, uint32_t* result) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (result == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *result = value < 16 ? 0 : 368640000u / (value / 16);
    return 0;
}

// ---- the group identifier of an entry ------------------------------------------------------

// An entry's group identifier is the first value of its group-id set; present 0 without one.
uint32_t qmf_AviApi_GetEntryGroupId(qmf_AviIndex* index, uint32_t entry, uint32_t* present, uint32_t* id) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (present == nullptr || id == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t n = 0;
    uint32_t value = 0;
    uint32_t r = qmf_AviApi_GetGroupIdSetCount(index, entry, &n);
    if (r == 0 && n != 0) r = qmf_AviApi_GetGroupIdSetList(index, entry, 0, 1, &value);
    // Outputs are written after this point only, so a failure leaves the caller's variables
    // untouched.
    if (r != 0) return r;
    *present = n != 0 ? 1 : 0;
    *id = value;
    return 0;
}

// ---- the time-ordered walk of the three folder lists -------------------------------------

namespace {

constexpr uint32_t kMergeStartId = 387, kMergeNextId = 388, kMergeCollectId = 389, kMergeStepId = 390;
constexpr uint8_t kMergeFirstCode = 32;  // the folders of codes 32, 33 and 34, cursors 0 to 2

// A lane's folder lists its sub-folders as a folder, or as a member folder when the typed
// lists of the editor hold it (their keys and items are member folders).
uint32_t merge_count(qmf_AviIndex* index, qmf_AviEntryId list, uint32_t* count) {
    uint32_t r = qmf_AviApi_GetChildFolderCount(index, list, count);
    return r == QMF_AVI_ERR_ENTRY_TYPE ? qmf_AviApi_GetChildMemberFolderCount(index, list, count) : r;
}
uint32_t merge_element(qmf_AviIndex* index, qmf_AviEntryId list, uint32_t position, qmf_AviEntryId* element) {
    uint32_t r = qmf_AviApi_GetChildFolderList(index, list, position, 1, element);
    return r == QMF_AVI_ERR_ENTRY_TYPE ? qmf_AviApi_GetChildMemberFolderList(index, list, position, 1, element) : r;
}

// Takes the earliest time among the three lane heads, then advances together those lanes at that
// time that share the chosen group. Cursors move only in the last loop, after the last call that
// can fail, so a failed read leaves the walk where it was.
uint32_t merge_step(qmf_AviIndex* index, qmf_AviMergeState* state, qmf_AviMergeStep* step, uint32_t* found) {
    if (state->invalid != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    *step = qmf_AviMergeStep{};
    *found = 0;
    // No root or no base folder means an empty walk, reported as success with found 0.
    if (state->root == 0 || state->base == 0) return 0;
    qmf_AviEntryId element[3] = {};
    uint32_t time[3] = {}, group[3] = {};
    uint32_t least = 0xFFFFFFFFu;
    bool any = false;
    for (int k = 0; k < 3; ++k) {
        const qmf_AviMergeCursor& c = state->cursor[k];
        if (c.list == 0 || c.position >= c.count) continue;
        uint32_t r = merge_element(index, c.list, c.position, &element[k]);
        if (r == 0) r = qmf_AviApi_GetFolderEntryTime(index, element[k], &time[k]);
        if (r != 0) return r;
        any = true;
        if (time[k] < least) least = time[k];
    }
    if (!any) return 0;
    // The element test matters because an exhausted lane keeps time 0, which would otherwise match
    // a least time of 0.
    auto atLeast = [&](int k) { return element[k] != 0 && time[k] == least; };
    for (int k = 0; k < 3; ++k) {
        if (!atLeast(k)) continue;
        uint32_t present = 0;
        // Groups are read just for lanes at the least time. The others keep 0, so a later entry
        // cannot influence the choice.
        uint32_t r = qmf_AviApi_GetEntryGroupId(index, element[k], &present, &group[k]);
        if (r != 0) return r;
        if (present == 0) group[k] = 0;
    }
    uint32_t g = 0;
    // Lane 0's group wins if another lane shares it; an ungrouped lane 0 goes with other ungrouped
    // lanes; otherwise lane 1, then 2, then 0 supplies the group. At equal times, groups 5, 7, 5
    // advance lanes 0 and 2 and leave lane 1 for a later step, while 5, 7, 0 advance lane 1 first.
    if (element[0] != 0 && group[0] != 0 && (group[0] == group[1] || group[0] == group[2]))
        g = group[0];
    else if (element[0] != 0 && group[0] == 0 && atLeast(0))
        g = 0;
    else
        g = group[1] != 0 ? group[1] : group[2] != 0 ? group[2] : group[0];
    for (int k = 0; k < 3; ++k) {
        if (!atLeast(k) || group[k] != g) continue;
        step->entry[k] = element[k];
        step->time = least;
        // A lane left out of this step keeps its position and is considered again in the next one.
        ++state->cursor[k].position;
        *found = 1;
    }
    return *found != 0 ? 0 : QMF_AVI_ERR_INTERNAL;  // some cursor at the least time always advances
}

// Descends from the root to its first child folder, the base, and binds the base's children to
// lanes by folder code. It then performs the first step itself, so a caller must use that step
// before asking for the next.
uint32_t merge_start(qmf_AviIndex* index, uint32_t mode, qmf_AviMergeState* state, qmf_AviMergeStep* step,
                     uint32_t* found) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (state == nullptr || step == nullptr || found == nullptr || mode != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    *state = qmf_AviMergeState{};
    uint32_t n = 0;
    uint32_t r = qmf_AviApi_GetRootEntry(index, &state->root);
    if (r == 0 && state->root != 0) r = qmf_AviApi_GetChildFolderCount(index, state->root, &n);
    if (r == 0 && n != 0) r = qmf_AviApi_GetChildFolderList(index, state->root, 0, 1, &state->base);
    if (r == 0 && state->base != 0) r = qmf_AviApi_GetChildFolderCount(index, state->base, &n);
    // The base test is needed as well as the bound, since n could still hold the count from the
    // level above.
    for (uint32_t i = 0; r == 0 && state->base != 0 && i < n; ++i) {
        qmf_AviEntryId child = 0;
        uint8_t code = 0;
        r = qmf_AviApi_GetChildFolderList(index, state->base, i, 1, &child);
        if (r == 0) r = qmf_AviApi_GetFolderCode(index, child, &code);
        if (r != 0 || code < kMergeFirstCode || code > kMergeFirstCode + 2) continue;
        qmf_AviMergeCursor& c = state->cursor[code - kMergeFirstCode];
        // If two children carry the same code, the later one takes over the lane. The count is
        // taken once here, so the walk is bounded by the size at the start.
        c = qmf_AviMergeCursor{child, 0, 0};
        r = merge_count(index, child, &c.count);
    }
    return r != 0 ? r : qmf_avi_TraceError(kMergeStepId, merge_step(index, state, step, found), __LINE__);
}

}  // namespace

uint32_t qmf_AviApi_MergeStart(qmf_AviIndex* index, uint32_t mode, qmf_AviMergeState* state, qmf_AviMergeStep* step,
                               uint32_t* found) {
    return qmf_avi_TraceError(kMergeStartId, merge_start(index, mode, state, step, found), __LINE__);
}

uint32_t qmf_AviApi_MergeNext(qmf_AviIndex* index, qmf_AviMergeState* state, qmf_AviMergeStep* step,
                              uint32_t* found) {
    // The pointers are checked here because the step function dereferences them without testing.
    uint32_t r = index == nullptr ? QMF_AVI_ERR_NULL_OBJECT
                 : state == nullptr || step == nullptr || found == nullptr
                     ? QMF_AVI_ERR_BAD_ARGUMENT
                     : qmf_avi_TraceError(kMergeStepId, merge_step(index, state, step, found), __LINE__);
    return qmf_avi_TraceError(kMergeNextId, r, __LINE__);
}

// Runs a whole walk on a local state and stores a window of it. With 5 steps, skip 1 and capacity
// 2, the second and third steps are stored, stored is 2 and stepCount is 5.
uint32_t qmf_AviApi_MergeCollect(qmf_AviIndex* index, uint32_t mode, uint32_t skip, qmf_AviMergeStep* steps,
                                 uint32_t capacity, uint32_t* stored, uint32_t* stepCount) {
    uint32_t r = 0;
    if (index == nullptr)
        r = QMF_AVI_ERR_NULL_OBJECT;
    else if (steps == nullptr || stored == nullptr || stepCount == nullptr)
        r = QMF_AVI_ERR_BAD_ARGUMENT;
    if (r != 0) return qmf_avi_TraceError(kMergeCollectId, r, __LINE__);
    qmf_AviMergeState state{};
    qmf_AviMergeStep step{};
    uint32_t found = 0, kept = 0, count = 0;
    r = merge_start(index, mode, &state, &step, &found);
    while (r == 0 && found != 0) {
        // Counting goes on after the buffer is full, so a capacity of 0 gives just the total;
        // steps must still be non-null.
        if (count >= skip && kept < capacity) steps[kept++] = step;
        ++count;
        r = qmf_avi_TraceError(kMergeStepId, merge_step(index, &state, &step, &found), __LINE__);
    }
    // Both counts are written only after a complete walk; on an error the buffer may already hold
    // some steps.
    if (r == 0) {
        *stored = kept;
        *stepCount = count;
    }
    return qmf_avi_TraceError(kMergeCollectId, r, __LINE__);
}
