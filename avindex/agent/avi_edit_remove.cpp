// The deletion of contents: one content with every tie it has in the index cut in a fixed
// order (linked parent and children, play lists, type-3 lists, groups, parts, attached data
// and bookmarks, references, an AVCHD clip's MPLS entries), its date folder going with its
// last content and the entry cache kept in step; and the accessor's batches: a list of
// entries, a number of contents from either end, and a list of ids, keeping two watched
// positions valid for the users of the index.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

// Numbers given to avi_edit_Trace and avi_edit_Fail to tell which function is running.
// rm_delete_entry uses two of them, kRmDeleteEntry for an owned entry and kRmReferrer for one that
// refers to a clip, so a trace shows which way it was entered.
enum : uint32_t {
    kRmRemoveByPath = 23,
    kRmRemove = 27,
    kRmDeleteContent = 35,
    kRmDeleteEntry = 45,
    kRmPlayLists = 46,
    kRmGroups = 47,
    kRmChildren = 48,
    kRmReferrers = 49,
    kRmReferrer = 50,
    kRmAttached = 60,
    kRmSrcReferences = 110,
    kRmDstReferences = 111,
    kRmUnlinkParent = 112,
    kRmLinkedChildren = 113,
    kRmType3Lists = 114,
    kRmType49 = 115,
    kRmById = 117,
};
constexpr uint8_t kRmClipType = 0x12;  // an AVCHD clip (type 18); other contents 17
// The two kRmItem values label the detail passed to avi_edit_Param just before avi_edit_Fail: a
// part that may not go alone, and a content or folder without a parent.
constexpr uint32_t kRmItemDependants = 11;
constexpr uint32_t kRmItemNoFolder = 12;
// Kinds run from 0 to 5. The value is also the length searched in kAviCategoryType, so the table
// and this bound must change together.
constexpr uint32_t kRmKinds = 6;
// Lies outside the six kinds on purpose of the bound check: avi_edit_RemoveFromPlayLists compares
// the kind with kRmKinds, so with 8 it still cuts the play lists but leaves the cached play-list
// counts alone.
constexpr uint32_t kRmMplsKind = 8;
// The most contents one RmPass can hold. Newest first, 2500 contents go in three passes of 1024,
// 1024 and 452.
constexpr uint32_t kRmPass = 1024;
constexpr uint32_t kRmPlayListTrim = 1;
constexpr uint32_t kRmFolderTrim = 4;
// A group whose byte list holds this value is reported to the caller when avi_edit_LeaveGroups
// deletes it as empty.
constexpr uint32_t kRmReportedItem = 7;
// The editor state set by rm_break once a batch has failed past its state check.
constexpr uint32_t kRmBroken = 10;
constexpr uint32_t kRmWatches = 2;

// The first of a relation's entries, 0 when none is left. Each cut must shorten the list:
// one that does not (seen: the count the last call saw) is the index's inconsistency, never
// a loop without end.
constexpr uint32_t kRmNoneSeen = 0xFFFFFFFF;
// Callers loop on this: take the first entry, cut it, ask again. A zero return with *first still 0
// means the relation is empty. *seen must start as kRmNoneSeen for each relation walked and be
// kept between the calls of that one walk.
uint32_t rm_first(CS_AviAcsr* owner, qmf_AviEntryId of,
                  uint32_t (*count)(CS_AviAcsr*, qmf_AviEntryId, uint32_t*),
                  uint32_t (*list)(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t, uint32_t*), qmf_AviEntryId* first,
                  uint32_t* seen) {
    *first = 0;
    uint32_t n = 0;
    uint32_t r = count(owner, of, &n);
    if (r != 0 || n == 0) return r;
    // With three ties the counts seen run 3, 2, 1, 0. If a cut leaves the count at 3, or the list
    // has grown, the walk stops here with an error.
    if (n >= *seen) return AVI_ERR_UNEXPECTED;
    *seen = n;
    return list(owner, of, 0, 1, first);
}

// Gives false on a failed read as well as for another type, so a caller has to look at *r before
// it trusts a false.
bool rm_is_clip(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t* r) {
    uint8_t type = 0;
    *r = avi_sdk_GetEntryType(editor->head.owner, content, &type);
    return type == kRmClipType;
}

// The kind of a content from its category folder's type byte; 4114 for none of the six.
uint32_t rm_kind_of(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t* kind) {
    // The path goes up two levels, content to date folder to category folder. A 0 at either level
    // leaves category at 0, which no table row is allowed to match below.
    CS_AviAcsr* owner = editor->head.owner;
    qmf_AviEntryId folder = 0, category = 0;
    uint32_t type = 0;
    uint32_t r = avi_sdk_GetParentEntry(owner, content, &folder);
    if (r == 0 && folder != 0) r = avi_sdk_GetParentEntry(owner, folder, &category);
    // The category folder's own code tells the kinds apart (every folder's entry type is
    // the same).
    if (r == 0 && category != 0) r = avi_sdk_GetFolderCategory(owner, category, &type);
    if (r != 0) return r;
    // The row index in kAviCategoryType is itself the kind, so the order of that table is part of
    // the meaning of every kind number used here.
    for (uint32_t k = 0; k < kRmKinds; ++k)
        if (category != 0 && kAviCategoryType[k] == type) {
            *kind = k;
            return 0;
        }
    return AVI_ERR_INTERNAL;
}

// The ties of an owned entry cut and the entry deleted: linked children and parent for a
// content's own children, then its lists, groups, attached data, bookmarks and references.
uint32_t rm_delete_entry(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t time, bool withLinks,
                         bool withChildren, bool asReferrer) {
    // The flags fit the three callers. avi_edit_DeleteLinkedChildren has already cut the links and
    // passes withLinks false, withChildren true; avi_edit_DeleteChildren passes the reverse;
    // avi_edit_DeleteReferrers is like the latter with asReferrer set. The first two can reach
    // each other through this function, and both detach an entry before coming here, so the
    // recursion works on ever fewer ties.
    avi_edit_Trace(editor, asReferrer ? kRmReferrer : kRmDeleteEntry);
    uint32_t clipCheck = 0;
    const bool clip = rm_is_clip(editor, entry, &clipCheck);
    // The type read opens the chain: r guards each step that follows, so the first failure skips
    // all the rest, including the deletion of the entry itself.
    uint32_t r = clipCheck;
    const uint32_t kind = asReferrer ? kRmMplsKind : 0;
    if (r == 0 && withLinks) r = avi_edit_UnlinkFromParent(editor, entry);
    if (r == 0 && withLinks) r = avi_edit_DeleteLinkedChildren(editor, entry, time);
    if (r == 0) r = avi_edit_RemoveFromPlayLists(editor, kind, entry, time);
    if (r == 0) r = avi_edit_RemoveFromType3Lists(editor, entry, time);
    if (r == 0) r = avi_edit_LeaveGroups(editor, entry, time, 0, nullptr);
    if (r == 0 && withChildren && !clip) r = avi_edit_DeleteChildren(editor, entry, time);
    if (r == 0 && !asReferrer) r = avi_sdk_DetachPairedEntry(editor->head.owner, entry, 1);
    if (r == 0) r = avi_edit_DeleteAttachedEntries(editor, entry);
    if (r == 0) r = avi_edit_DeleteType49Children(editor, entry);
    // A clip is the target of references, so the entries naming it have to be dealt with; another
    // entry is a possible source holder and just loses the references. The clip's referrers go
    // before its own outgoing references are removed.
    if (r == 0 && clip) r = avi_edit_DeleteReferrers(editor, entry, time);
    if (r == 0 && !clip) r = avi_edit_DeleteSrcReferences(editor, entry);
    if (r == 0) r = avi_edit_DeleteDstReferences(editor, entry);
    // The entry goes last, because the steps above find its ties by looking them up through the
    // entry. Clips and other contents are deleted by different library calls.
    if (r == 0)
        r = clip ? avi_sdk_DeleteType12Entry(editor->head.owner, entry, time)
                 : avi_sdk_DeleteType11Entry(editor->head.owner, entry, time);
    return r;
}

// The sequence of one content; a group step of the list deletion also empties the groups'
// ordered lists and reports.
uint32_t rm_delete_content(avi_AVIndexEditor* editor, uint32_t kind, qmf_AviEntryId content, uint32_t time,
                           bool byList, qmf_AviEntryId* reportedGroup) {
    avi_edit_Trace(editor, kRmDeleteContent);
    // Kind indexes the cache counts further down, so it is checked before anything is read or cut.
    if (kind >= kRmKinds) return avi_edit_Fail(editor, kRmDeleteContent, AVI_ERR_RANGE, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    uint32_t r = 0;
    const bool clip = rm_is_clip(editor, content, &r);
    if (r != 0) return avi_edit_Fail(editor, kRmDeleteContent, r, __LINE__);
    if (!clip) {
        // a part goes with its content, never alone
        qmf_AviEntryId whole = 0;
        // A non-zero parent here marks the content as part of another one. It is refused with
        // AVI_ERR_RANGE, which avi_edit_DeleteContentsById turns into AVI_ERR_INTERNAL for its own
        // caller.
        if ((r = avi_sdk_GetChildParentEntry(owner, content, &whole)) != 0)
            return avi_edit_Fail(editor, kRmDeleteContent, r, __LINE__);
        if (whole != 0) {
            avi_edit_Param(editor, kRmItemDependants, 1);
            return avi_edit_Fail(editor, kRmDeleteContent, AVI_ERR_RANGE, __LINE__);
        }
    }
    // Both ancestors are fetched while the content still exists: the folder is needed afterwards
    // to count what is left in it, the category to receive the new total. A missing one is refused
    // here, before the first tie is cut.
    qmf_AviEntryId folder = 0, category = 0;
    if ((r = avi_sdk_GetParentEntry(owner, content, &folder)) != 0)
        return avi_edit_Fail(editor, kRmDeleteContent, r, __LINE__);
    if (folder == 0) {
        CS_AviMon::PrintError("NoParentEntry", content);
        avi_edit_Param(editor, kRmItemNoFolder, content);
        return avi_edit_Fail(editor, kRmDeleteContent, AVI_ERR_UNEXPECTED, __LINE__);
    }
    if ((r = avi_sdk_GetParentEntry(owner, folder, &category)) != 0)
        return avi_edit_Fail(editor, kRmDeleteContent, r, __LINE__);
    if (category == 0) {
        CS_AviMon::PrintError("NoCategoryEntry", folder);
        avi_edit_Param(editor, kRmItemNoFolder, folder);
        return avi_edit_Fail(editor, kRmDeleteContent, AVI_ERR_UNEXPECTED, __LINE__);
    }
    // From here on the index is being changed, and a failure leaves the content partly untied.
    // Nothing is rolled back in this function; the batches answer such a failure with rm_break.
    if (r == 0) r = avi_edit_UnlinkFromParent(editor, content);
    if (r == 0) r = avi_edit_DeleteLinkedChildren(editor, content, time);
    if (r == 0) r = avi_edit_RemoveFromPlayLists(editor, kind, content, time);
    if (r == 0) r = avi_edit_RemoveFromType3Lists(editor, content, time);
    // Only the deletion by a list of ids sets byList, so the other batches leave the groups'
    // ordered lists unsearched and get no group reported.
    if (r == 0) r = avi_edit_LeaveGroups(editor, content, time, byList ? 1 : 0, reportedGroup);
    if (r == 0 && !clip) r = avi_edit_DeleteChildren(editor, content, time);
    if (r == 0) r = avi_edit_DeleteAttachedEntries(editor, content);
    if (r == 0) r = avi_edit_DeleteType49Children(editor, content);
    if (r != 0) return avi_edit_Fail(editor, kRmDeleteContent, r, __LINE__);
    // Both questions, whether this is the last content and whether it is the first of the newest
    // date folder, must be asked while the content is still in the index and the cache. The
    // answers are used at the very end, after the counts have changed.
    const bool last = kind <= 3 && avi_cache_IsLastContent(cache, kind, content) != 0;
    uint8_t firstOfNewest = 0;
    if ((r = avi_edit_IsFirstOfLastDateFolder(editor, kind, content, &firstOfNewest)) != 0)
        return avi_edit_Fail(editor, kRmDeleteContent, r, __LINE__);
    if ((r = avi_sdk_DetachPairedEntry(owner, content, 1)) != 0)
        return avi_edit_Fail(editor, kRmDeleteContent, r, __LINE__);
    if (clip) {
        if ((r = avi_edit_DeleteReferrers(editor, content, time)) == 0 &&
            (r = avi_edit_DeleteDstReferences(editor, content)) == 0)
            r = avi_sdk_DeleteType12Entry(owner, content, time);
    } else {
        if ((r = avi_edit_DeleteSrcReferences(editor, content)) == 0 &&
            (r = avi_edit_DeleteDstReferences(editor, content)) == 0)
            r = avi_sdk_DeleteType11Entry(owner, content, time);
    }
    if (r != 0) return avi_edit_Fail(editor, kRmDeleteContent, r, __LINE__);
    // The cache is lowered first, and the category folder then receives the cache's value: with 10
    // contents before, 9 is cached and 9 is written. Swapping the two would store the old total.
    avi_cache_DecContentNum(cache, kind);
    // the play-list kinds keep no count in their category folder
    if (kind != 1 && kind != 2 &&
        (r = avi_sdk_SetTopEntryValue(owner, category, avi_cache_GetContentNum(cache, kind))) != 0)
        return avi_edit_Fail(editor, kRmDeleteContent, r, __LINE__);
    // Counted after the deletion, so 0 means the folder held just this content. A folder of three
    // now gives 2 and is only trimmed; a folder of one gives 0 and is deleted, its attached
    // entries first and the cached number of dates last.
    uint32_t left = 0;
    if ((r = avi_edit_GetFolderContentCount(editor, kind, folder, &left)) != 0)
        return avi_edit_Fail(editor, kRmDeleteContent, r, __LINE__);
    if (left != 0) {
        r = avi_sdk_TrimEntryBlocks(owner, folder, kRmFolderTrim);
    } else {
        r = avi_edit_DeleteAttachedEntries(editor, folder);
        if (r == 0) r = avi_sdk_DeleteFolderEntry(owner, folder, time);
        if (r == 0) avi_cache_DecDateNum(cache, kind);
    }
    if (r != 0) return avi_edit_Fail(editor, kRmDeleteContent, r, __LINE__);
    // The remembered last entries are rebuilt only if this deletion could have moved them, and
    // only now that the content, the folder and the cached counts agree with each other.
    if (last || firstOfNewest != 0) r = avi_edit_RefreshLastEntries(editor, kind);
    return r != 0 ? avi_edit_Fail(editor, kRmDeleteContent, r, __LINE__) : 0;
}

// A batch's entry: the gate, the date-time, the original opened for writing.
uint32_t rm_enter(avi_AVIndexEditor* editor, uint32_t function, const avi_DateTime* dateTime, uint32_t* time,
                  bool* broken) {
    *broken = false;
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    // A refusal by the state check leaves *broken false: nothing has been touched, so the caller
    // just returns the error. Any failure after this point comes back with *broken true, and the
    // caller passes it to rm_break.
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    *broken = true;
    if (dateTime == nullptr) return AVI_ERR_INTERNAL;
    if ((r = avi_lib_LocalDateTimeToSec(dateTime, time)) != 0) return r;
    return avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 1);
}

// The common exit for a batch that failed once under way. Some contents may be gone and another
// half untied, so the file is marked as needing the original restored and the editor is put in its
// broken state. The error is returned unchanged, which lets callers write it as a single return.
uint32_t rm_break(avi_AVIndexEditor* editor, uint32_t function, uint32_t r, uint32_t line) {
    avi_edit_Fail(editor, function, r, line);
    if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
    avi_edit_SetState(editor, kRmBroken);
    return r;
}

// Called at the end of a successful batch that had something to delete. It marks the changes as
// still to be flushed and keeps the batch's time with the zone offset it came with.
void rm_record(avi_AVIndexEditor* editor, uint32_t time, int16_t zone) {
    editor->values.modifyState = AVI_MODIFY_NEED_FLUSH;
    editor->values.modifyTime = time;
    editor->values.modifyTzOffset = zone;
}

// ---- the watched positions ------------------------------------------------------------------

struct RmWatch {
    // Points into the caller's array and is not owned. It stays null when no watches were given or
    // the kind is not 1 or 2; such a watch matches nothing and ends as a cleared result.
    const avi_WatchRecord* record;
    bool found;
    // Held as an entry and not as a position, because deleting contents and folders shifts
    // positions. rm_fill_result asks for the position once the batch is over. 0 means no content
    // is left in front.
    qmf_AviEntryId successor;
};

uint32_t rm_matches(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition& id, const RmWatch& w,
                    bool* same) {
    *same = false;
    // A watch already found is not compared again; from then on the callers follow its successor
    // by entry. A compareFlag of 0 switches the comparison off.
    if (w.record == nullptr || w.found || w.record->compareFlag == 0) return 0;
    uint8_t flag = 0;
    const avi_WatchRecord& rec = *w.record;
    const uint32_t r = avi_edit_IsSameContentInFolder(editor, kind, &id, rec.name, rec.compareFlag, rec.expected,
                                                      rec.keyHigh, rec.keyLow, rec.creation, rec.duration, &flag);
    *same = flag != 0;
    return r;
}

// The content in front of an id in the date folders: the folder's one before, else the last
// of the folder before; {0, 0} at the first.
uint32_t rm_previous(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition from,
                     avi_ContentPosition* previous) {
    const avi_ContentPosition id = from;  // the caller may step back in place
    *previous = avi_ContentPosition{0, 0};
    // Content numbers start at 1. From {3, 5} the answer is {3, 4}; from {3, 1} it is the last
    // content of folder 2, so {2, 7} if that folder holds seven.
    if (id.contentNumber > 1) {
        *previous = avi_ContentPosition{id.dateNumber, id.contentNumber - 1};
        return 0;
    }
    // The test compares before it decrements: starting from date 3 the body sees 2, then 1, and
    // stops. For date 1 or 0 it is not entered, so folder 0 is never asked for. Folders without
    // contents are passed over.
    for (uint32_t folderNumber = id.dateNumber; folderNumber-- > 1;) {
        qmf_AviEntryId folder = 0;
        uint32_t count = 0;
        const uint32_t r = avi_edit_GetDateFolderAt(editor, kind, 0, folderNumber, &folder, &count);
        if (r != 0) return r;
        if (count != 0) {
            *previous = avi_ContentPosition{folderNumber, count};
            return 0;
        }
    }
    return 0;
}

uint32_t rm_content_at(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition& id, qmf_AviEntryId* content) {
    *content = 0;
    // {0, 0} is how rm_previous says that nothing is in front. It gives entry 0 with success,
    // which ends up as a found watch without a successor.
    if (id.dateNumber == 0) return 0;
    uint32_t count = 0;
    return avi_edit_GetContentAt(editor, kind, 0, &id, content, &count);
}

// What a watch leaves: the successor's id as it stands now, its key, times and duration.
uint32_t rm_fill_result(avi_AVIndexEditor* editor, const RmWatch& w, avi_WatchResult* result) {
    *result = avi_WatchResult{};
    result->found = w.found ? 1 : 0;
    // A watch found with nothing left in front reports found as 1 and every other field as 0,
    // which differs from a watch not met at all, where found is 0 too.
    if (!w.found || w.successor == 0) return 0;
    CS_AviAcsr* owner = editor->head.owner;
    int16_t zone = 0;
    avi_ContentPosition id{};
    // Has to run after the last deletion, since the date and content numbers reported must be the
    // ones the index uses now.
    uint32_t r = avi_edit_GetEntryIdOf(editor, w.successor, &id);
    result->successorEntry = w.successor;
    result->successorDate = id.dateNumber;
    result->successorContent = id.contentNumber;
    if (r == 0) r = avi_sdk_GetContentId(owner, w.successor, &result->keyHigh, &result->keyLow);
    if (r == 0) r = avi_sdk_GetContentCreationTime(owner, w.successor, &result->creationTime);
    if (r == 0) r = avi_edit_GetEntryTimeZone(editor, w.successor, &zone);
    if (r == 0) r = avi_sdk_GetContentDuration(owner, w.successor, &result->duration);
    if (r != 0) return r;
    avi_lib_SecToDateTime(result->creationTime, zone, &result->creation);
    return 0;
}

// The results are optional; a null array skips the lookups and counts as success.
uint32_t rm_fill_results(avi_AVIndexEditor* editor, const RmWatch watches[kRmWatches], avi_WatchResult* results) {
    if (results == nullptr) return 0;
    for (uint32_t i = 0; i < kRmWatches; ++i) {
        const uint32_t r = rm_fill_result(editor, watches[i], &results[i]);
        if (r != 0) return r;
    }
    return 0;
}

// ---- the batch of a number of contents ---------------------------------------------------

struct RmPass {
    // The two arrays run in parallel: ids[i] is the position entries[i] had when the pass was
    // collected. The deletion uses the entries, as the positions can go stale while the pass is
    // being worked through.
    qmf_AviEntryId entries[kRmPass];
    avi_ContentPosition ids[kRmPass];
    uint32_t count;
};

// One pass collected: from the last folder backwards its last contents (newest first), or
// from folder 1 on its first contents, no more than wanted.
uint32_t rm_collect(avi_AVIndexEditor* editor, uint32_t kind, bool newestFirst, uint32_t wanted, RmPass* pass) {
    pass->count = 0;
    const uint32_t folders = avi_cache_GetDateNum(editor->values.pEntryCache, kind);
    // Keeps the sums below inside the arrays: pass->count does not exceed limit, and limit does
    // not exceed kRmPass.
    const uint32_t limit = wanted < kRmPass ? wanted : kRmPass;
    for (uint32_t step = 0; step < folders && pass->count < limit; ++step) {
        const uint32_t folderNumber = newestFirst ? folders - step : step + 1;
        qmf_AviEntryId folder = 0;
        uint32_t contents = 0;
        uint32_t r = avi_edit_GetDateFolderAt(editor, kind, 0, folderNumber, &folder, &contents);
        if (r != 0) return r;
        // Newest first with 1000 entries collected, a limit of 1024 and a folder of 50: 24 are
        // taken, starting at the zero-based index 26, so the folder's oldest 26 stay for a later
        // pass.
        const uint32_t take = contents < limit - pass->count ? contents : limit - pass->count;
        const uint32_t start = newestFirst ? contents - take : 0;
        // Skips an empty folder, and also keeps take - 1 in the swap loop from wrapping below
        // zero.
        if (take == 0) continue;
        if ((r = avi_edit_GetFolderContents(editor, kind, 0, folder, start, take, &pass->entries[pass->count])) != 0)
            return r;
        // newest first: the folder's contents from its last backwards
        if (newestFirst)
            for (uint32_t i = 0, j = take - 1; i < j; ++i, --j) {
                const qmf_AviEntryId e = pass->entries[pass->count + i];
                pass->entries[pass->count + i] = pass->entries[pass->count + j];
                pass->entries[pass->count + j] = e;
            }
        // The ids are one-based and follow the order the entries now have. In the folder of 50
        // with 24 taken they run 50, 49, down to 27 newest first; oldest first they run 1, 2, 3
        // and so on.
        for (uint32_t i = 0; i < take; ++i)
            pass->ids[pass->count + i] =
                avi_ContentPosition{folderNumber, newestFirst ? contents - i : i + 1};
        pass->count += take;
        // One folder with contents is enough for a pass in this direction. Once it has been
        // emptied it is deleted, and the next pass finds the following folder as number 1.
        if (!newestFirst) break;  // the oldest folder's contents first, pass by pass
    }
    return 0;
}

// The watches matched against a pass before it is deleted; newest first, a watch found (or
// one whose successor the pass deletes) gets the content in front of the pass.
uint32_t rm_watch_pass(avi_AVIndexEditor* editor, uint32_t kind, bool newestFirst, const RmPass& pass,
                       RmWatch watches[kRmWatches]) {
    // Must run before the pass is deleted, because both the comparison and the step to the content
    // in front read the index by the positions just collected.
    if (pass.count == 0) return 0;
    avi_ContentPosition front{};
    qmf_AviEntryId frontEntry = 0;
    uint32_t r = 0;
    // The last element is the pass's oldest content, so what precedes it is the newest content
    // that survives the pass. For ids {4, 2}, {4, 1}, {3, 6} that is {3, 5}, and it serves every
    // watch in the pass.
    if (newestFirst) {
        if ((r = rm_previous(editor, kind, pass.ids[pass.count - 1], &front)) != 0) return r;
        if ((r = rm_content_at(editor, kind, front, &frontEntry)) != 0) return r;
    }
    for (uint32_t w = 0; w < kRmWatches; ++w) {
        RmWatch& watch = watches[w];
        if (watch.record == nullptr) continue;
        for (uint32_t i = 0; i < pass.count; ++i) {
            bool same = false;
            if ((r = rm_matches(editor, kind, pass.ids[i], watch, &same)) != 0) return r;
            // The second half carries a watch over several passes: the successor chosen in one
            // pass is the first entry of the next, so it is deleted in turn and the watch moves on
            // to the new front. Oldest first the successor is 0 and this half does not apply.
            if (same || (watch.found && watch.successor != 0 && watch.successor == pass.entries[i])) {
                watch.found = true;
                watch.successor = newestFirst ? frontEntry : 0;
                break;
            }
        }
    }
    return 0;
}

}  // namespace

uint32_t avi_edit_UnlinkFromParent(avi_AVIndexEditor* editor, qmf_AviEntryId content) {
    avi_edit_Trace(editor, kRmUnlinkParent);
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    qmf_AviEntryId parent = 0;
    uint32_t r = avi_sdk_GetLinkHolderEntry(editor->head.owner, content, &parent);
    // A content that nobody holds is a success with nothing to do.
    if (r == 0 && parent != 0) r = avi_sdk_DetachLinkedEntry(editor->head.owner, parent, content);
    return r != 0 ? avi_edit_Fail(editor, kRmUnlinkParent, r, __LINE__) : 0;
}

uint32_t avi_edit_DeleteLinkedChildren(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t time) {
    avi_edit_Trace(editor, kRmLinkedChildren);
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t seen = kRmNoneSeen;
    for (;;) {
        qmf_AviEntryId child = 0, owned = 0;
        uint32_t r = rm_first(owner, content, avi_sdk_GetLinkedEntryCount, avi_sdk_GetLinkedEntryList, &child, &seen);
        if (r == 0 && child == 0) return 0;
        // Detached before the ownership question, so a child that is kept is also off the list and
        // the walk goes forward.
        if (r == 0) r = avi_sdk_DetachLinkedEntry(owner, content, child);
        if (r == 0) r = avi_sdk_GetParentEntry(owner, child, &owned);
        // A link alone does not decide the child's fate. It is deleted only if its parent entry is
        // this content; a child living elsewhere merely loses the link.
        if (r == 0 && owned == content) {
            // the child's own linked children are let go, then the child deleted
            uint32_t grandSeen = kRmNoneSeen;
            for (qmf_AviEntryId grand = 0; r == 0;) {
                r = rm_first(owner, child, avi_sdk_GetLinkedEntryCount, avi_sdk_GetLinkedEntryList, &grand, &grandSeen);
                if (r != 0 || grand == 0) break;
                r = avi_sdk_DetachLinkedEntry(owner, child, grand);
            }
            // The links to the content and to the grandchildren are already cut, so the link steps
            // are left out; the child's own parts are still deleted with it.
            if (r == 0) r = rm_delete_entry(editor, child, time, false, true, false);
        }
        if (r != 0) return avi_edit_Fail(editor, kRmLinkedChildren, r, __LINE__);
    }
}

uint32_t avi_edit_RemoveFromPlayLists(avi_AVIndexEditor* editor, uint32_t kind, qmf_AviEntryId content, uint32_t time) {
    avi_edit_Trace(editor, kRmPlayLists);
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    // One library call takes the content out of play lists first; the loop then removes it from
    // the play-list folders that still list it, trimming the content's entry after each.
    uint32_t r = avi_sdk_RemoveContentFromPlayLists(owner, content, time);
    uint32_t seen = kRmNoneSeen;
    while (r == 0) {
        qmf_AviEntryId playList = 0;
        r = rm_first(owner, content, avi_sdk_GetPlayListFolderEntryCount, avi_sdk_GetPlayListFolderEntryList, &playList, &seen);
        if (r != 0 || playList == 0) break;
        r = avi_sdk_RemovePlayListItemEntry(owner, playList, time, content);
        if (r == 0) r = avi_sdk_TrimEntryBlocks(owner, content, kRmPlayListTrim);
        // Only the folder the cache remembers for this kind has a cached count. The count is read
        // again from the index and not just lowered by one, so it matches whatever the removal
        // really did.
        if (r == 0 && kind < kRmKinds && playList == avi_cache_GetPlaylistFolder(cache, kind)) {
            uint32_t items = 0;
            r = avi_sdk_GetPlayListItemEntryCount(owner, playList, &items);
            if (r == 0) r = avi_cache_SetPlaylistContentNum(cache, kind, items);
        }
    }
    return r != 0 ? avi_edit_Fail(editor, kRmPlayLists, r, __LINE__) : 0;
}

uint32_t avi_edit_RemoveFromType3Lists(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t time) {
    avi_edit_Trace(editor, kRmType3Lists);
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t seen = kRmNoneSeen;
    for (;;) {
        qmf_AviEntryId list = 0;
        uint32_t r = rm_first(owner, content, avi_sdk_GetCollectionFolderEntryCount,
                              avi_sdk_GetCollectionFolderEntryList, &list, &seen);
        if (r == 0 && list == 0) return 0;
        if (r == 0) r = avi_sdk_RemoveCollectionItemEntry(owner, list, time, content);
        if (r != 0) return avi_edit_Fail(editor, kRmType3Lists, r, __LINE__);
    }
}

// Takes the content out of each group, and deletes a group that is left without members. With
// fromOrderedList set, the group's list of values is cleared of the content too, and a deleted
// group may be reported through reportedGroup. If several qualify, the last one deleted is the one
// reported.
uint32_t avi_edit_LeaveGroups(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t time,
                              uint8_t fromOrderedList, qmf_AviEntryId* reportedGroup) {
    avi_edit_Trace(editor, kRmGroups);
    if (reportedGroup != nullptr) *reportedGroup = 0;
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t seen = kRmNoneSeen;
    for (;;) {
        qmf_AviEntryId group = 0;
        uint32_t r = rm_first(owner, content, avi_sdk_GetMemberGroupCount, avi_sdk_GetMemberGroupList, &group, &seen);
        if (r == 0 && group == 0) return 0;
        if (r == 0) r = avi_sdk_RemoveGroupMember(owner, group, time, content);
        uint32_t ordered = 0;
        if (r == 0 && fromOrderedList != 0) r = avi_sdk_GetFolderValueCount(owner, group, &ordered);
        // Values are read one at a time and the search stops at the first match, which also avoids
        // going on with an index and a count that the removal has made stale.
        for (uint32_t i = 0; r == 0 && i < ordered; ++i) {
            uint32_t value = 0;
            if ((r = avi_sdk_GetFolderValueList(owner, group, i, 1, &value)) != 0) break;
            if (value == content) {
                r = avi_sdk_RemoveFolderValue(owner, group, value);
                break;
            }
        }
        uint32_t members = 0;
        if (r == 0) r = avi_sdk_GetGroupMemberCount(owner, group, &members);
        if (r == 0 && members == 0) {
            uint32_t items = 0;
            // The group's bytes are read before the group is deleted. When no report is wanted,
            // items stays 0 and the search is skipped.
            if (fromOrderedList != 0 && reportedGroup != nullptr) r = avi_sdk_GetEntryByteCount(owner, group, &items);
            for (uint32_t i = 0; r == 0 && i < items; ++i) {
                uint8_t type = 0;
                if ((r = avi_sdk_GetEntryByteList(owner, group, i, 1, &type)) == 0 && type == kRmReportedItem) {
                    *reportedGroup = group;
                    break;
                }
            }
            if (r == 0) r = avi_sdk_DeleteGroupEntry(owner, group);
            // The cache must drop the group as well, or it could go on naming an entry that no
            // longer exists.
            if (r == 0) avi_cache_ForgetGroupEntry(editor->values.pEntryCache, group);
        }
        if (r != 0) return avi_edit_Fail(editor, kRmGroups, r, __LINE__);
    }
}

uint32_t avi_edit_DeleteChildren(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t time) {
    avi_edit_Trace(editor, kRmChildren);
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t r = 0;
    // For a clip this returns success without touching anything, so callers need not sort the
    // types first.
    if (rm_is_clip(editor, content, &r) || r != 0) return r != 0 ? avi_edit_Fail(editor, kRmChildren, r, __LINE__) : 0;
    uint32_t seen = kRmNoneSeen;
    for (;;) {
        qmf_AviEntryId child = 0;
        r = rm_first(owner, content, avi_sdk_GetChildEntryCount, avi_sdk_GetChildEntryList, &child, &seen);
        if (r == 0 && child == 0) return 0;
        // Detaching shortens the list that rm_first counts, which keeps its check satisfied. The
        // child is then deleted with its links, but without looking for parts of its own.
        if (r == 0) r = avi_sdk_DetachChildEntry(owner, content, child);
        if (r == 0) r = rm_delete_entry(editor, child, time, true, false, false);
        if (r != 0) return avi_edit_Fail(editor, kRmChildren, r, __LINE__);
    }
}

uint32_t avi_edit_DeleteType49Children(avi_AVIndexEditor* editor, qmf_AviEntryId content) {
    avi_edit_Trace(editor, kRmType49);
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t count = 0;
    // The count is read once and the bookmarks go from the last index down: for three they are
    // taken at 2, 1, 0. The ones not yet deleted keep their indexes, which deleting from the front
    // would not guarantee.
    uint32_t r = avi_sdk_GetBookmarkCount(owner, content, &count);
    while (r == 0 && count != 0) {
        qmf_AviEntryId bookmark = 0;
        if ((r = avi_sdk_GetBookmarkList(owner, content, count - 1, 1, &bookmark)) == 0)
            r = avi_sdk_DeleteBookmarkEntry(owner, bookmark);
        --count;
    }
    return r != 0 ? avi_edit_Fail(editor, kRmType49, r, __LINE__) : 0;
}

uint32_t avi_edit_DeleteDstReferences(avi_AVIndexEditor* editor, qmf_AviEntryId content) {
    avi_edit_Trace(editor, kRmDstReferences);
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t seen = kRmNoneSeen;
    for (;;) {
        qmf_AviEntryId target = 0;
        uint32_t r = rm_first(owner, content, avi_sdk_GetReferenceDstEntryCount, avi_sdk_GetReferenceDstEntryList, &target, &seen);
        if (r == 0 && target == 0) return 0;
        // Here the content is the referring side and comes first in the call. In
        // avi_edit_DeleteSrcReferences it is the side referred to and comes second.
        if (r == 0) r = avi_sdk_RemoveReference(owner, content, target);
        if (r != 0) return avi_edit_Fail(editor, kRmDstReferences, r, __LINE__);
    }
}

uint32_t avi_edit_DeleteSrcReferences(avi_AVIndexEditor* editor, qmf_AviEntryId content) {
    avi_edit_Trace(editor, kRmSrcReferences);
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t seen = kRmNoneSeen;
    for (;;) {
        qmf_AviEntryId source = 0;
        uint32_t r = rm_first(owner, content, avi_sdk_GetReferenceSrcEntryCount, avi_sdk_GetReferenceSrcEntryList, &source, &seen);
        if (r == 0 && source == 0) return 0;
        if (r == 0) r = avi_sdk_RemoveReference(owner, source, content);
        if (r != 0) return avi_edit_Fail(editor, kRmSrcReferences, r, __LINE__);
    }
}

uint32_t avi_edit_DeleteReferrers(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t time) {
    avi_edit_Trace(editor, kRmReferrers);
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t r = 0;
    // Applies to clips only; any other type is a success with nothing done.
    if (!rm_is_clip(editor, content, &r) || r != 0)
        return r != 0 ? avi_edit_Fail(editor, kRmReferrers, r, __LINE__) : 0;
    uint32_t seen = kRmNoneSeen;
    for (;;) {
        qmf_AviEntryId referrer = 0;
        uint32_t clips = 0;
        r = rm_first(owner, content, avi_sdk_GetReferenceSrcEntryCount, avi_sdk_GetReferenceSrcEntryList, &referrer, &seen);
        if (r == 0 && referrer == 0) return 0;
        // The reference is cut before the referrer's remaining targets are counted, so this clip
        // is not among them. A referrer that named three clips has 2 left and is only trimmed; one
        // that named just this clip has 0 left and is deleted.
        if (r == 0) r = avi_sdk_RemoveReference(owner, referrer, content);
        if (r == 0) r = avi_cache_RemoveMark(editor->values.pEntryCache, referrer);
        if (r == 0) r = avi_sdk_GetReferenceDstEntryCount(owner, referrer, &clips);
        if (r == 0)
            r = clips == 0 ? rm_delete_entry(editor, referrer, time, true, false, true)
                           : avi_sdk_TrimEntryBlocks(owner, referrer, kRmFolderTrim);
        if (r != 0) return avi_edit_Fail(editor, kRmReferrers, r, __LINE__);
    }
}

// Does no state check, opens no file for writing and records no modification. Those belong to the
// caller, as they do in the batches below.
uint32_t avi_edit_DeleteContent(avi_AVIndexEditor* editor, uint32_t kind, qmf_AviEntryId content, uint32_t time) {
    if (editor == nullptr) return avi_edit_Fail(editor, kRmDeleteContent, AVI_ERR_NULL_HANDLE, __LINE__);
    return rm_delete_content(editor, kind, content, time, false, nullptr);
}

uint32_t avi_edit_DeleteContentsById(avi_AVIndexEditor* editor, uint32_t count, const qmf_AviEntryId* entries,
                                     const avi_DateTime* dateTime, qmf_AviEntryId* reportedGroups) {
    if (editor == nullptr) return avi_edit_Fail(editor, kRmById, AVI_ERR_NULL_HANDLE, __LINE__);
    uint32_t time = 0;
    bool broken = false;
    uint32_t r = rm_enter(editor, kRmById, dateTime, &time, &broken);
    // A count of 0 is allowed with null arrays. Otherwise reportedGroups needs room for count
    // entries, one for each content, and is cleared before the first deletion.
    if (r == 0 && count != 0 && (entries == nullptr || reportedGroups == nullptr)) r = AVI_ERR_INTERNAL;
    if (r != 0) return broken ? rm_break(editor, kRmById, r, __LINE__) : r;
    for (uint32_t i = 0; i < count; ++i) reportedGroups[i] = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t kind = 0;
        // The kind is worked out afresh for every entry, so one list may mix contents from
        // different categories.
        r = rm_kind_of(editor, entries[i], &kind);
        if (r == 0) r = rm_delete_content(editor, kind, entries[i], time, true, &reportedGroups[i]);
        if (r != 0) {
            rm_break(editor, kRmById, r, __LINE__);
            return r == AVI_ERR_RANGE ? AVI_ERR_INTERNAL : r;
        }
    }
    // An empty list succeeds without marking the index as modified.
    if (count != 0) rm_record(editor, time, dateTime->td);
    return 0;
}

uint32_t avi_edit_RemoveRegisteredContents(avi_AVIndexEditor* editor, uint32_t kind, uint8_t newestFirst,
                                           uint32_t count, const avi_DateTime* dateTime,
                                           const avi_WatchRecord watches[2], uint32_t* deleted,
                                           avi_WatchResult results[2]) {
    if (editor == nullptr) return avi_edit_Fail(editor, kRmRemove, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kRmRemove);
    if (deleted != nullptr) *deleted = 0;
    if (results != nullptr) {
        results[0] = avi_WatchResult{};
        results[1] = avi_WatchResult{};
    }
    // Until this check has passed, a failure leaves the states alone; after it, even a bad
    // argument goes through rm_break.
    uint32_t r = avi_edit_CheckState(editor, kRmRemove);
    if (r != 0) return avi_edit_Fail(editor, kRmRemove, r, __LINE__);
    const bool watching = kind == 1 || kind == 2;
    uint32_t time = 0;
    if (deleted == nullptr || dateTime == nullptr) return rm_break(editor, kRmRemove, AVI_ERR_INTERNAL, __LINE__);
    if ((r = avi_lib_LocalDateTimeToSec(dateTime, &time)) != 0) return rm_break(editor, kRmRemove, r, __LINE__);
    if (kind >= kRmKinds) return rm_break(editor, kRmRemove, AVI_ERR_RANGE, __LINE__);
    if ((r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 1)) != 0)
        return rm_break(editor, kRmRemove, r, __LINE__);
    avi_EntryCache* cache = editor->values.pEntryCache;
    // Kept for the balance at the end: with 100 contents before and 30 deleted, the cache has to
    // show 70, otherwise the batch counts as failed.
    const uint32_t before = avi_cache_GetContentNum(cache, kind);
    RmWatch watch[kRmWatches] = {};
    for (uint32_t i = 0; watching && watches != nullptr && i < kRmWatches; ++i) watch[i].record = &watches[i];
    // the passes' list, as large as the accessor's work list; kept off the stack, in the
    // owner's memory (taken under its lock, so from whichever thread calls)
    void* block = nullptr;
    if (avi_lib_Malloc(editor->head.owner, sizeof(RmPass), &block) != 0 || block == nullptr)
        return rm_break(editor, kRmRemove, AVI_ERR_INTERNAL, __LINE__);
    RmPass* pass = static_cast<RmPass*>(block);
    // Asking for more contents than exist is no error: the loop also ends when no date folder is
    // left, and *deleted tells how many really went.
    while (r == 0 && *deleted < count && avi_cache_GetDateNum(cache, kind) != 0) {
        r = rm_collect(editor, kind, newestFirst != 0, count - *deleted, pass);
        // An empty pass would leave *deleted unchanged and the loop would repeat forever, so it is
        // made an error.
        if (r == 0 && pass->count == 0) r = AVI_ERR_INTERNAL;  // folders without contents
        if (r == 0 && watching) r = rm_watch_pass(editor, kind, newestFirst != 0, *pass, watch);
        // newest first, the oldest collected (the last) goes first: the ids in front stay
        for (uint32_t i = 0; r == 0 && i < pass->count; ++i) {
            const uint32_t at = newestFirst != 0 ? pass->count - 1 - i : i;
            r = rm_delete_content(editor, kind, pass->entries[at], time, false, nullptr);
        }
        // Added for a whole pass at a time; if a deletion fails, the contents already gone in that
        // pass are not counted.
        if (r == 0) *deleted += pass->count;
    }
    // Freed before any error is looked at, so success and failure in the loop both release it.
    avi_lib_Free(editor->head.owner, pass);
    if (r == 0 && before != avi_cache_GetContentNum(cache, kind) + *deleted) r = AVI_ERR_INTERNAL;
    if (r == 0) r = rm_fill_results(editor, watch, results);
    if (r != 0) return rm_break(editor, kRmRemove, r, __LINE__);
    if (*deleted != 0) rm_record(editor, time, dateTime->td);
    return 0;
}

uint32_t avi_edit_RemoveRegisteredContentsByPath(avi_AVIndexEditor* editor, uint32_t kind, uint32_t count,
                                                 const avi_ContentPosition* ids, const avi_DateTime* dateTime,
                                                 const avi_WatchRecord watches[2], avi_WatchResult results[2]) {
    if (editor == nullptr) return avi_edit_Fail(editor, kRmRemoveByPath, AVI_ERR_NULL_HANDLE, __LINE__);
    if (results != nullptr) {
        results[0] = avi_WatchResult{};
        results[1] = avi_WatchResult{};
    }
    uint32_t time = 0;
    bool broken = false;
    uint32_t r = rm_enter(editor, kRmRemoveByPath, dateTime, &time, &broken);
    if (r == 0 && (kind >= kRmKinds || (count != 0 && ids == nullptr))) r = AVI_ERR_RANGE;
    if (r != 0) return broken ? rm_break(editor, kRmRemoveByPath, r, __LINE__) : r;
    const bool watching = kind == 1 || kind == 2;
    RmWatch watch[kRmWatches] = {};
    for (uint32_t i = 0; watching && watches != nullptr && i < kRmWatches; ++i) watch[i].record = &watches[i];
    for (uint32_t n = 0; r == 0 && n < count; ++n) {
        qmf_AviEntryId content = 0;
        uint32_t contents = 0;
        // Each position is looked up in the index as the earlier deletions left it. A list going
        // from newest to oldest keeps its meaning: after {2, 5} is deleted, {2, 3} is still the
        // same content. In the opposite order the later position would point at another one.
        if ((r = avi_edit_GetContentAt(editor, kind, 0, &ids[n], &content, &contents)) != 0) break;
        for (uint32_t w = 0; watching && r == 0 && w < kRmWatches; ++w) {
            bool same = false;
            if ((r = rm_matches(editor, kind, ids[n], watch[w], &same)) != 0) break;
            // the watched content, or the one that took its place, goes: the place passes to
            // the content in front, skipping those next in the list
            if (!same && !(watch[w].found && watch[w].successor == content)) continue;
            avi_ContentPosition at = ids[n];
            // With the list {2, 5}, {2, 4}, {2, 2} and the first one watched, the step back gives
            // {2, 4}, which is next in the list and is skipped; {2, 3} is not the following id, so
            // it becomes the successor. Stepping past the first content gives {0, 0} and no
            // successor.
            for (uint32_t next = n + 1;; ++next) {
                if ((r = rm_previous(editor, kind, at, &at)) != 0 || at.dateNumber == 0) break;
                if (next >= count || ids[next].dateNumber != at.dateNumber || ids[next].contentNumber != at.contentNumber)
                    break;
            }
            watch[w].found = true;
            if (r == 0) r = rm_content_at(editor, kind, at, &watch[w].successor);
        }
        if (r == 0) r = rm_delete_content(editor, kind, content, time, false, nullptr);
    }
    // Runs after all deletions, as the successors' positions are settled only then.
    if (r == 0) r = rm_fill_results(editor, watch, results);
    if (r != 0) return rm_break(editor, kRmRemoveByPath, r, __LINE__);
    if (count != 0) rm_record(editor, time, dateTime->td);
    return 0;
}
