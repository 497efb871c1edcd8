// The run step of the editor's play-list edits: each call applies at most a given number of
// the points its begin and hand-overs left (contents inserted at the target position, items
// removed or moved to the destination), or of the source contents of a date folder or of
// all date folders, or of the items of every play list of a type emptied, and says how many
// it did. Every step is a whole change of the index: the play list written, the entry cache's
// item count of play list 1 refreshed, the edit recorded. A failed step is not undone: the
// index is to be formatted and the editor is broken.
#include <algorithm>

#include "avindex/agent/avi_editor.h"

namespace {

// Carries out prepared play-list edits in bounded steps, and also offers the inserts as calls of
// their own. avi_edit_RunPlayListEdit picks a worker by the edit mode; the worker opens the play
// list with run_open, changes it through run_take and run_put, refreshes the cache and records the
// edit. Progress lives in the editor's edit fields and work array, which are updated after a
// worker succeeds, so the caller repeats the step and each call resumes where the last one ended.
// Item numbers and positions count from 1 in the fields and from 0 in the calls that change the
// list.
enum : uint32_t {
    kRunInsertItems = 24,
    kRunRemoveList = 25,
    kRunMoveList = 26,
    kRunInsertDate = 51,
    kRunInsertAll = 52,
    kRunFromPos = 54,
    // The same number as kRunFromPos, so a trace or report with 54 can come from either worker.
    kRunEmptyAll = 54,
    kRunStep = 70,
};
// A list mode's running form must stay its value plus 1, because the first run step gets there
// with a plain increment.
enum : uint32_t {
    kModeInsertList = 1,
    kModeInsertListRunning = 2,
    kModeInsertDate = 3,
    kModeInsertAll = 4,
    kModeRemoveList = 5,
    kModeRemoveListRunning = 6,
    kModeEmptyAll = 7,
    kModeMoveList = 8,
    kModeMoveListRunning = 9,
};
constexpr uint32_t kRunBroken = 10;
constexpr uint32_t kRunDateFolders = 0;
constexpr uint32_t kRunPlayLists = 1;
// The blocks a removed item's entry keeps.
constexpr uint32_t kRunTrimBlocks = 1;

uint32_t& run_field(avi_AVIndexEditor* editor, uint32_t field) { return editor->playListEditFields[field]; }

bool run_is_type(uint32_t type) { return type == 1 || type == 2; }

// The most items a play list of the type may hold: the set definition's, none when the
// editor does not support the type.
uint32_t run_limit(const avi_AVIndexEditor* editor, uint32_t type) {
    // A limit of 0 makes every insert of at least one item fail as full, so an unsupported type
    // needs no check of its own in the inserts.
    if (!run_is_type(type) || editor->head.contSupport[type] == 0) return 0;
    // The limits are stored in the reverse order of the types: type 2 reads entry 0, type 1 entry
    // 1.
    return CS_AviSetDef::GetSetSpec()->typeLimits[type == 2 ? 0 : 1];
}

// A worker's failure: reported, the index to be restored from the original, the editor broken.
uint32_t run_worker_fail(avi_AVIndexEditor* editor, uint32_t function, uint32_t error, uint32_t line) {
    avi_edit_Fail(editor, function, error, line);
    // Called directly, a worker leaves this file state behind. Under avi_edit_RunPlayListEdit the
    // step sets NEED_FORMAT afterwards and replaces it.
    if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
    avi_edit_SetState(editor, kRunBroken);
    return error;
}

// A worker's entry: no editor 4105, the trace, the gate when the worker has one of its own.
uint32_t run_enter(avi_AVIndexEditor* editor, uint32_t function, bool gated) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    // Ungated entry is for run_from_pos, whose callers in the run step have already passed the
    // gate under their own function number.
    const uint32_t r = gated ? avi_edit_CheckState(editor, function) : 0;
    return r != 0 ? avi_edit_Fail(editor, function, r, __LINE__) : 0;
}

// The play list an edit writes: the type, the edit's time in seconds, the original property
// file opened for writing, the play list of the number (from 1) and its item count.
struct RunList {
    // The count is the one read at opening. run_take and run_put do not change it, so a worker has
    // to allow for its own changes when it works out positions.
    uint32_t seconds = 0;
    qmf_AviEntryId folder = 0;
    uint32_t count = 0;
};
uint32_t run_open(avi_AVIndexEditor* editor, uint32_t type, uint32_t playList, const avi_DateTime* dateTime,
                  RunList* list) {
    // Errors are returned unreported, because the callers wrap them in run_worker_fail with their
    // own function number. The type and time are checked before the property file is opened for
    // writing.
    if (!run_is_type(type) || dateTime == nullptr) return AVI_ERR_RANGE;
    uint32_t r = avi_lib_LocalDateTimeToSec(dateTime, &list->seconds);
    if (r == 0) r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 1);
    if (r != 0) return r;
    const uint32_t playLists = avi_cache_GetPlaylistNum(editor->values.pEntryCache, type);
    if (playList == 0 || playList > playLists) {
        CS_AviMon::PrintError("playListCount", playLists);
        CS_AviMon::PrintError("folderEntryId", playList);
        return AVI_ERR_RANGE;
    }
    return avi_edit_GetDateFolderAt(editor, type, kRunPlayLists, playList, &list->folder, &list->count);
}

// Play list 1's item count kept in the entry cache.
uint32_t run_refresh(avi_AVIndexEditor* editor, uint32_t type, uint32_t playList, qmf_AviEntryId folder) {
    // Other play lists have no count to refresh here. For play list 1 the count is read back from
    // the index after the change, not worked out from the number of items added or removed.
    if (playList != 1) return 0;
    uint32_t count = 0;
    const uint32_t r = avi_sdk_GetPlayListItemEntryCount(editor->head.owner, folder, &count);
    return r != 0 ? r : avi_cache_SetPlaylistContentNum(editor->values.pEntryCache, type, count);
}

// The item at a position (from 0) taken out of the play list, its entry's storage trimmed.
uint32_t run_take(avi_AVIndexEditor* editor, const RunList& list, uint32_t position, qmf_AviEntryId* item) {
    CS_AviAcsr* owner = editor->head.owner;
    // The entry has to be read before the removal, since afterwards the position names the
    // following item. The id stays valid for the caller in *item, and a move puts that same entry
    // back.
    uint32_t r = avi_sdk_GetPlayListItemEntryList(owner, list.folder, position, 1, item);
    if (r == 0) r = avi_sdk_RemovePlayListItemEntryAt(owner, list.folder, list.seconds, position);
    if (r == 0) r = avi_sdk_TrimEntryBlocks(owner, *item, kRunTrimBlocks);
    return r;
}

// The entry put at a position (from 0), appended at the end.
uint32_t run_put(avi_AVIndexEditor* editor, const RunList& list, uint32_t position, uint32_t countNow,
                 qmf_AviEntryId entry) {
    CS_AviAcsr* owner = editor->head.owner;
    // countNow must include the items already put in this step. With 5 items, position 5 appends
    // and position 4 inserts in front of the last one.
    return position >= countNow ? avi_sdk_AppendPlayListItemEntry(owner, list.folder, list.seconds, entry)
                                : avi_sdk_InsertPlayListItemEntry(owner, list.folder, list.seconds, position, entry);
}

uint32_t run_from_pos(avi_AVIndexEditor* editor, uint32_t type, const avi_ContentPosition* target,
                      avi_ContentPosition* source, uint32_t maxContents, bool singleFolder,
                      const avi_DateTime* dateTime, uint32_t* inserted, uint32_t* visited) {
    constexpr uint32_t fn = kRunFromPos;
    uint32_t r = run_enter(editor, fn, false);
    if (r != 0) return r;
    if (target == nullptr || source == nullptr || inserted == nullptr || visited == nullptr)
        return run_worker_fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    *inserted = 0;
    *visited = 0;
    RunList list;
    if ((r = run_open(editor, type, target->dateNumber, dateTime, &list)) != 0)
        return run_worker_fail(editor, fn, r, __LINE__);
    const uint32_t position = target->contentNumber;
    // Checked again although the begin did so, because this worker can also be called without a
    // begin and the position moves on between steps.
    if (position == 0 || uint64_t{position} > uint64_t{list.count} + 1) {
        CS_AviMon::PrintError("playListContCount", list.count);
        CS_AviMon::PrintError("contEntryId", position);
        return run_worker_fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    }
    // The pair (0, 0) marks a source that has been used up. The call then succeeds with both
    // counts 0, so repeating a finished edit changes nothing.
    if (source->dateNumber == 0 && source->contentNumber == 0) return 0;  // run through
    // Works on a copy, so a failure on the way leaves the caller's source where it was.
    avi_ContentPosition at = *source;
    const uint32_t dates = avi_cache_GetDateNum(editor->values.pEntryCache, type);
    qmf_AviEntryId folder = 0, content = 0;
    uint32_t contents = 0;
    if (at.dateNumber == 0 || at.dateNumber > dates) return run_worker_fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    if ((r = avi_edit_GetDateFolderAt(editor, type, kRunDateFolders, at.dateNumber, &folder, &contents)) != 0)
        return run_worker_fail(editor, fn, r, __LINE__);
    if (at.contentNumber == 0 || at.contentNumber > contents)
        return run_worker_fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    if ((r = avi_edit_GetContentAt(editor, type, kRunDateFolders, &at, &content, &contents)) != 0)
        return run_worker_fail(editor, fn, r, __LINE__);
    const uint32_t limit = run_limit(editor, type);
    // The bound is on contents looked at, not on contents inserted. With maxContents 10 and 3
    // contents passed over, 7 are inserted and 10 visited.
    while (*visited < maxContents) {
        // Contents of type 2 go in unjudged. Those of type 1 go in when avi_edit_JudgeContentTree
        // gives state 0 and are passed over otherwise.
        bool insert = type == 2;
        if (!insert) {
            uint32_t state = 0;
            uint8_t attribute = 0;
            uint64_t size = 0;
            if ((r = avi_edit_JudgeContentTree(editor, 0, content, &state, &attribute, &size, nullptr)) != 0)
                return run_worker_fail(editor, fn, r, __LINE__);
            insert = state == 0;
        }
        if (insert) {
            // Tested before each insert because the number to come is not known in advance. With a
            // limit of 100 and 98 items, two go in and the third fails the step, with the first
            // two already in the list.
            if (uint64_t{list.count} + *inserted >= limit)
                return run_worker_fail(editor, fn, AVI_ERR_PLAYLIST_FULL, __LINE__);
            // Each insert pushes the next one back by one place, which keeps the source order:
            // position 3 with 2 inserted gives place 4, counted from 0. Position 6 in a list of 5
            // gives place 7 after 2 inserts, which is the end.
            const uint32_t to = position > list.count ? list.count + *inserted : *inserted + position - 1;
            if ((r = run_put(editor, list, to, list.count + *inserted, content)) != 0)
                return run_worker_fail(editor, fn, r, __LINE__);
            ++*inserted;
        }
        uint8_t moved = 0;
        qmf_AviEntryId next = 0;
        avi_ContentPosition nextAt{};
        uint32_t scene = 0, children = 0, childrenLeft = 0;
        if ((r = avi_edit_GetNextScene(editor, type, kRunDateFolders, &at, 0, &moved, &next, &nextAt, &scene, &children,
                                       &childrenLeft)) != 0)
            return run_worker_fail(editor, fn, r, __LINE__);
        ++*visited;
        // The source ends when no content follows, or, for a single date folder, when the next
        // content lies in another one. Both leave (0, 0), which the next call recognises as
        // finished.
        if (moved == 0 || (singleFolder && nextAt.dateNumber != at.dateNumber)) {
            at = avi_ContentPosition{0, 0};
            break;
        }
        at = nextAt;
        content = next;
    }
    *source = at;
    if ((r = run_refresh(editor, type, target->dateNumber, list.folder)) != 0)
        return run_worker_fail(editor, fn, r, __LINE__);
    // A step that passed over everything it visited changes no play list and so records no edit.
    return *inserted > 0 ? avi_edit_SetModifyTime(editor, list.seconds, dateTime->td) : 0;
}

uint32_t run_insert_source(avi_AVIndexEditor* editor, uint32_t function, bool singleFolder,
                           const avi_ContentPosition* target, avi_ContentPosition* source, uint32_t maxContents,
                           const avi_DateTime* dateTime, uint32_t* inserted, uint32_t* visited) {
    const uint32_t r = run_enter(editor, function, true);
    if (r != 0) return r;
    // The gate was passed above under the caller's function number; run_from_pos then enters
    // without one.
    return run_from_pos(editor, editor->playListType, target, source, maxContents, singleFolder, dateTime, inserted,
                        visited);
}

// The items numbered in the batch (ascending, from 1) taken out of play list p.
uint32_t run_remove_list(avi_AVIndexEditor* editor, uint32_t* batch, uint32_t k, const avi_DateTime* dateTime) {
    constexpr uint32_t fn = kRunRemoveList;
    uint32_t r = run_enter(editor, fn, true);
    if (r != 0) return r;
    const uint32_t type = editor->playListType, playList = run_field(editor, AVI_PLEDIT_FOLDER);
    RunList list;
    if ((r = run_open(editor, type, playList, dateTime, &list)) != 0) return run_worker_fail(editor, fn, r, __LINE__);
    // The batch holds item numbers as they were before this call, and i - 1 items are gone by turn
    // i. Items 2, 5 and 6 are therefore taken at places 1, 3 and 3, counted from 0.
    for (uint32_t i = 1; i <= k; ++i) {
        const uint32_t item = batch[i - 1];
        // Ascending numbers without duplicates give item >= i. A smaller one would make item - i
        // wrap around, so it is refused first.
        if (item == 0 || item > list.count || item < i) {
            CS_AviMon::PrintError("contEntryId", item);
            CS_AviMon::PrintError("playListContentCount", list.count);
            return run_worker_fail(editor, fn, AVI_ERR_RANGE, __LINE__);
        }
        qmf_AviEntryId entry = 0;
        if ((r = run_take(editor, list, item - i, &entry)) != 0) return run_worker_fail(editor, fn, r, __LINE__);
    }
    if ((r = run_refresh(editor, type, playList, list.folder)) != 0) return run_worker_fail(editor, fn, r, __LINE__);
    return k > 0 ? avi_edit_SetModifyTime(editor, list.seconds, dateTime->td) : 0;
}

// The items numbered in the batch moved in their order in front of the destination item.
uint32_t run_move_list(avi_AVIndexEditor* editor, uint32_t* batch, uint32_t k, const avi_DateTime* dateTime) {
    constexpr uint32_t fn = kRunMoveList;
    uint32_t r = run_enter(editor, fn, true);
    if (r != 0) return r;
    const uint32_t type = editor->playListType, playList = run_field(editor, AVI_PLEDIT_FOLDER);
    RunList list;
    if ((r = run_open(editor, type, playList, dateTime, &list)) != 0) return run_worker_fail(editor, fn, r, __LINE__);
    uint32_t destination = run_field(editor, AVI_PLEDIT_POSITION);
    if (destination == 0 || uint64_t{destination} > uint64_t{list.count} + 1) {
        CS_AviMon::PrintError("playListContCount", list.count);
        CS_AviMon::PrintError("contEntryId", destination);
        return run_worker_fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    }
    // All items are taken out before any is put back. The destination is kept as a position in the
    // shrinking list, so it drops by one for each item taken in front of it.
    for (uint32_t i = 1; i <= k; ++i) {
        const uint32_t item = batch[i - 1];
        if (item < i || item - (i - 1) > list.count) {
            CS_AviMon::PrintError("contEntryId", item);
            CS_AviMon::PrintError("playListContentCount", list.count);
            return run_worker_fail(editor, fn, AVI_ERR_RANGE, __LINE__);
        }
        const uint32_t now = item - (i - 1);
        qmf_AviEntryId entry = 0;
        if ((r = run_take(editor, list, now - 1, &entry)) != 0) return run_worker_fail(editor, fn, r, __LINE__);
        // If the destination item itself is taken, the number stays and now names the item that
        // followed. With A B C D E, items 2 and 4 and destination 5, it goes from 5 to 4 to 3,
        // where E then stands.
        if (now < destination) --destination;
        // Overwrites the item number with the entry id for the second loop. The caller must
        // therefore finish whatever it needs from the numbers before this call.
        batch[i - 1] = entry;
    }
    const uint32_t left = list.count - k;
    if (destination == 0 || destination > left + 1) {
        CS_AviMon::PrintError("contEntryId", destination);
        return run_worker_fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    }
    // Puts the entries back side by side in their batch order. In the example A C E is left, and B
    // and D go to places 2 and 3, counted from 0, which gives A C B D E.
    for (uint32_t j = 0; j < k; ++j)
        if ((r = run_put(editor, list, destination - 1 + j, left + j, batch[j])) != 0)
            return run_worker_fail(editor, fn, r, __LINE__);
    if ((r = run_refresh(editor, type, playList, list.folder)) != 0) return run_worker_fail(editor, fn, r, __LINE__);
    return k > 0 ? avi_edit_SetModifyTime(editor, list.seconds, dateTime->td) : 0;
}

// Up to n items taken from the front of the type's play lists, play list 1 first.
uint32_t run_empty_all(avi_AVIndexEditor* editor, uint32_t maxItems, const avi_DateTime* dateTime, uint32_t* removed) {
    constexpr uint32_t fn = kRunEmptyAll;
    uint32_t r = run_enter(editor, fn, true);
    if (r != 0) return r;
    const uint32_t type = editor->playListType;
    if (!run_is_type(type)) return run_worker_fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    const uint32_t playLists = avi_cache_GetPlaylistNum(editor->values.pEntryCache, type);
    // Nothing to do is a success: no play list is opened and no edit recorded.
    if (playLists == 0 || maxItems == 0) return 0;
    uint32_t seconds = 0;
    // No place is remembered between steps. Each call starts at play list 1 again and finds the
    // emptied ones with a count of 0. The caller has to start *removed at 0, as it is added to
    // here.
    for (uint32_t p = 1; p <= playLists && *removed < maxItems; ++p) {
        RunList list;
        if ((r = run_open(editor, type, p, dateTime, &list)) != 0) return run_worker_fail(editor, fn, r, __LINE__);
        seconds = list.seconds;
        const bool hadItems = list.count > 0;
        // Taking the front item each time needs no position, and list.count follows the items
        // left. With maxItems 10 and lists of 4, 0 and 9 items, this step takes 4 and 6 and leaves
        // 3 for the next.
        for (; list.count > 0 && *removed < maxItems; --list.count, ++*removed) {
            qmf_AviEntryId entry = 0;
            if ((r = run_take(editor, list, 0, &entry)) != 0) return run_worker_fail(editor, fn, r, __LINE__);
        }
        if (hadItems && (r = run_refresh(editor, type, p, list.folder)) != 0)
            return run_worker_fail(editor, fn, r, __LINE__);
    }
    return *removed > 0 ? avi_edit_SetModifyTime(editor, seconds, dateTime->td) : 0;
}

// The batch of a list mode: at most n points from the next one on, none once all ran. A
// point already processed refuses the step.
uint32_t run_batch(avi_AVIndexEditor* editor, uint32_t maxItems, uint32_t** batch, uint32_t* k) {
    *batch = nullptr;
    *k = 0;
    const uint32_t next = run_field(editor, AVI_PLEDIT_NEXT_POINT), collected = run_field(editor, AVI_PLEDIT_COLLECTED);
    // Nothing handed over, all points run, or no usable work array: each gives an empty batch and
    // success, which the step reports as 0 items done.
    if (next == 0 || next > collected || editor->workArray == nullptr || collected > editor->workArrayWords) return 0;
    // With 10 points collected, the next one 4 and maxItems 5, this gives 5 points. The following
    // step starts at 9 and gets the remaining 2.
    const uint32_t n = std::min(maxItems, collected - next + 1);
    uint32_t* first = editor->workArray + (next - 1);
    for (uint32_t i = 0; i < n; ++i)
        if (first[i] == 0) {
            // The step returns this error directly, before any worker runs, so it does not mark
            // the index or break the editor.
            CS_AviMon::PrintMsg("Edit Done Content", 0, 0);
            return avi_edit_Fail(editor, kRunStep, AVI_ERR_INTERNAL, __LINE__);
        }
    *batch = first;
    *k = n;
    return 0;
}

// A batch done: its slots 0, the next point behind it.
void run_batch_done(avi_AVIndexEditor* editor, uint32_t* batch, uint32_t k) {
    // The zeros are what run_batch recognises as done. After a move they replace the entry ids
    // that run_move_list left in the slots.
    std::fill(batch, batch + k, 0u);
    run_field(editor, AVI_PLEDIT_NEXT_POINT) += k;
}

// The end of the slots handed over; those behind a batch are still to run.
uint32_t* run_points_end(avi_AVIndexEditor* editor) {
    return editor->workArray + run_field(editor, AVI_PLEDIT_COLLECTED);
}

}  // namespace

uint32_t avi_edit_InsertPlayListItems(avi_AVIndexEditor* editor, uint32_t type, uint32_t playList, uint32_t position,
                                      uint32_t count, const qmf_AviEntryId* ids, const avi_DateTime* dateTime) {
    constexpr uint32_t fn = kRunInsertItems;
    uint32_t r = run_enter(editor, fn, true);
    if (r != 0) return r;
    if (count > 0 && ids == nullptr) return run_worker_fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    RunList list;
    if ((r = run_open(editor, type, playList, dateTime, &list)) != 0) return run_worker_fail(editor, fn, r, __LINE__);
    if (position == 0 || uint64_t{position} > uint64_t{list.count} + 1) {
        CS_AviMon::PrintError("playListContCount", list.count);
        CS_AviMon::PrintError("contEntryId", position);
        return run_worker_fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    }
    // The whole count is known here, so a list that would overflow is refused before the first
    // item goes in, unlike in run_from_pos.
    if (uint64_t{list.count} + count > run_limit(editor, type))
        return run_worker_fail(editor, fn, AVI_ERR_PLAYLIST_FULL, __LINE__);
    // Both the place and the current count grow with i, so the ids keep their order: x and y at
    // position 3 of A B C D give A B x y C D.
    for (uint32_t i = 0; i < count; ++i)
        if ((r = run_put(editor, list, position - 1 + i, list.count + i, ids[i])) != 0)
            return run_worker_fail(editor, fn, r, __LINE__);
    if ((r = run_refresh(editor, type, playList, list.folder)) != 0) return run_worker_fail(editor, fn, r, __LINE__);
    // Recorded even when count is 0, where the other workers skip it for a step that changed
    // nothing.
    return avi_edit_SetModifyTime(editor, list.seconds, dateTime->td);
}

uint32_t avi_edit_InsertPlayListFromPos(avi_AVIndexEditor* editor, uint32_t type, const avi_ContentPosition* target,
                                        avi_ContentPosition* source, uint32_t maxContents, uint8_t singleFolder,
                                        const avi_DateTime* dateTime, uint32_t* inserted, uint32_t* visited) {
    // Does not pass the state gate itself. A null source or target is caught in run_from_pos and
    // breaks the editor.
    return run_from_pos(editor, type, target, source, maxContents, singleFolder != 0, dateTime, inserted, visited);
}

uint32_t avi_edit_InsertPlayListDate(avi_AVIndexEditor* editor, const avi_ContentPosition* target,
                                     avi_ContentPosition* source, uint32_t maxContents, const avi_DateTime* dateTime,
                                     uint32_t* inserted, uint32_t* visited) {
    return run_insert_source(editor, kRunInsertDate, true, target, source, maxContents, dateTime, inserted, visited);
}

uint32_t avi_edit_InsertPlayListAll(avi_AVIndexEditor* editor, const avi_ContentPosition* target,
                                    avi_ContentPosition* source, uint32_t maxContents, const avi_DateTime* dateTime,
                                    uint32_t* inserted, uint32_t* visited) {
    return run_insert_source(editor, kRunInsertAll, false, target, source, maxContents, dateTime, inserted, visited);
}

uint32_t avi_edit_RunPlayListEdit(avi_AVIndexEditor* editor, uint32_t maxItems, const avi_DateTime* dateTime,
                                  uint32_t* done, uint32_t* visited) {
    constexpr uint32_t fn = kRunStep;
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    avi_edit_Trace(editor, fn);
    uint32_t r = avi_edit_CheckState(editor, fn);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    // Refused before the mode or any field changes, so the call can be repeated with proper
    // arguments.
    if (done == nullptr || visited == nullptr || dateTime == nullptr) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    }
    *done = 0;
    *visited = 0;
    // A reference, so the increment below is stored in the editor and the next step goes straight
    // to the running case.
    uint32_t& mode = editor->playListEditMode;
    // The list modes run their points: the first step closes the hand-over.
    if (mode == kModeInsertList || mode == kModeRemoveList || mode == kModeMoveList) {
        ++mode;
        avi_edit_SetState(editor, mode);
    }
    uint32_t* batch = nullptr;
    uint32_t k = 0;
    switch (mode) {
        case kModeInsertListRunning: {
            // An empty batch returns success with both counts 0, which tells the caller that the
            // list is finished.
            if ((r = run_batch(editor, maxItems, &batch, &k)) != 0 || k == 0) return r;
            r = avi_edit_InsertPlayListItems(editor, editor->playListType, run_field(editor, AVI_PLEDIT_FOLDER),
                                             run_field(editor, AVI_PLEDIT_POSITION), k, batch, dateTime);
            if (r != 0) break;
            run_batch_done(editor, batch, k);
            // The next batch belongs behind this one: position 3 with 2 items done becomes 5.
            run_field(editor, AVI_PLEDIT_POSITION) += k;
            *done = *visited = k;
            return 0;
        }
        case kModeInsertDate:
        case kModeInsertAll: {
            const avi_ContentPosition target{run_field(editor, AVI_PLEDIT_FOLDER), run_field(editor, AVI_PLEDIT_POSITION)};
            avi_ContentPosition source{run_field(editor, AVI_PLEDIT_SOURCE_DATE),
                                       run_field(editor, AVI_PLEDIT_SOURCE_CONTENT)};
            uint32_t inserted = 0, seen = 0;
            r = mode == kModeInsertDate
                    ? avi_edit_InsertPlayListDate(editor, &target, &source, maxItems, dateTime, &inserted, &seen)
                    : avi_edit_InsertPlayListAll(editor, &target, &source, maxItems, dateTime, &inserted, &seen);
            if (r != 0) break;
            // Keeps where the source stopped for the next step; (0, 0) makes the later steps do
            // nothing.
            run_field(editor, AVI_PLEDIT_SOURCE_DATE) = source.dateNumber;
            run_field(editor, AVI_PLEDIT_SOURCE_CONTENT) = source.contentNumber;
            // Moves on by the items inserted, not by those seen, since contents passed over take
            // no place in the play list.
            run_field(editor, AVI_PLEDIT_POSITION) += inserted;
            *done = inserted;
            *visited = seen;
            return 0;
        }
        case kModeRemoveListRunning: {
            if ((r = run_batch(editor, maxItems, &batch, &k)) != 0 || k == 0) return r;
            if ((r = run_remove_list(editor, batch, k, dateTime)) != 0) break;
            // The points ascend, so all k removed items stood in front of the later ones, whose
            // numbers drop by k. With points 2, 5, 6 and 9 and k = 2, the 6 becomes 4 and the 9
            // becomes 7.
            for (uint32_t* later = batch + k; later < run_points_end(editor); ++later)
                if (*later >= k) *later -= k;
            run_batch_done(editor, batch, k);
            *done = *visited = k;
            return 0;
        }
        case kModeEmptyAll: {
            uint32_t removed = 0;
            if ((r = run_empty_all(editor, maxItems, dateTime, &removed)) != 0) break;
            *done = *visited = removed;
            return 0;
        }
        case kModeMoveListRunning: {
            if ((r = run_batch(editor, maxItems, &batch, &k)) != 0 || k == 0) return r;
            const uint32_t destination = run_field(editor, AVI_PLEDIT_POSITION);
            uint32_t before = 0;
            // Counted ahead of the move because run_move_list replaces the item numbers in the
            // batch with entry ids.
            for (uint32_t i = 0; i < k; ++i)
                if (batch[i] < destination) ++before;
            if ((r = run_move_list(editor, batch, k, dateTime)) != 0) break;
            // A later point in front of the destination loses the moved items from before it. One
            // at or behind the destination keeps its number, because the moved items end up in
            // front of it either way.
            for (uint32_t* later = batch + k; later < run_points_end(editor); ++later)
                if (*later < destination && *later >= before) *later -= before;
            run_batch_done(editor, batch, k);
            // Keeps the destination on the same item, behind those just moved. Items 2 and 7 moved
            // to destination 5 give 5 + 2 - 1 = 6, so the next batch follows in order.
            run_field(editor, AVI_PLEDIT_POSITION) = destination + k - before;
            *done = *visited = k;
            return 0;
        }
        default:
            // Returns without marking the index or breaking the editor, since no worker has run.
            CS_AviMon::PrintMsg("Unknown Edit Mode", 0, 0);
            return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    }
    // A failed step: the index is to be formatted, the editor broken.
    if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(CS_AviFileState::NEED_FORMAT);
    // On this path *done and *visited are still 0, although part of the step may already be in the
    // play list; they cannot be used to resume.
    avi_edit_SetState(editor, kRunBroken);
    // An insert of all dates reports an internal error in addition to the worker's code, which is
    // reported last and gives the return value.
    if (mode == kModeInsertAll) avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    return avi_edit_Fail(editor, fn, r, __LINE__);
}
