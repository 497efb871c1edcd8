// The setup of the editor's play-list edits: the begin of an edit in its mode with its target
// play list and position checked against the entry cache's counts and the play list's items,
// the hand-over of the edit's points into the accessor's work array, and the folder counts
// they take. The run step applies the points; the end returns the editor to idle.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

// Prepares a play-list edit that a separate run step carries out. The begin entries go through
// pl_begin_at or pl_begin, which pass the gate, overwrite the shared edit fields, mode and type,
// zero the work array, check the arguments and move the editor's state to the mode last. For
// insert, remove and move lists avi_edit_SetPlayListEditTargetContents then appends points to the
// work array, in one call or several, counted in AVI_PLEDIT_COLLECTED. Refused arguments leave the
// editor's state alone, while failed reads and inconsistencies go through pl_break.
enum : uint32_t {
    kPlEditInsertList = 63,
    kPlEditInsertDate = 64,
    kPlEditInsertAll = 65,
    kPlEditRemoveList = 66,
    kPlEditEmptyAll = 67,
    kPlEditMoveList = 68,
    kPlEditSetTargets = 69,
    kPlEditGetFolderCount = 155,
};
// Each mode doubles as the editor state its begin sets. The run step adds 1 to the three list
// modes when it starts them (1 to 2, 5 to 6, 8 to 9), so 2, 6 and 9 are taken although they are
// not listed here.
enum : uint32_t {
    kPlModeInsertList = 1,
    kPlModeInsertDate = 3,
    kPlModeInsertAll = 4,
    kPlModeRemoveList = 5,
    kPlModeEmptyAll = 7,
    kPlModeMoveList = 8,
};
// Must stay apart from the mode values, since both are handed to avi_edit_SetState.
constexpr uint32_t kPlBroken = 10;
constexpr uint32_t kPlDateFolders = 0;
constexpr uint32_t kPlPlayLists = 1;

uint32_t& pl_field(avi_AVIndexEditor* editor, uint32_t field) { return editor->playListEditFields[field]; }

// A zero slot means free. The hand-over breaks the edit when it meets a filled slot, so a new edit
// has to start from an all-zero array.
void pl_clear_points(avi_AVIndexEditor* editor) {
    if (editor->workArray != nullptr)
        std::memset(editor->workArray, 0, size_t(editor->workArrayWords) * sizeof editor->workArray[0]);
}

// Without a work array the capacity is 0, so a hand-over that brings points is refused before the
// null array is indexed.
uint32_t pl_capacity(const avi_AVIndexEditor* editor) {
    return editor->workArray != nullptr ? editor->workArrayWords : 0;
}

// A refused argument: its message on the monitor, the editor as it was.
uint32_t pl_refuse(avi_AVIndexEditor* editor, uint32_t function, const char* message, uint32_t line) {
    CS_AviMon::PrintMsg(message, 0, 0);
    return avi_edit_Fail(editor, function, AVI_ERR_RANGE, line);
}

// A failed read or an inconsistent edit: the index needs formatting and the editor is broken.
uint32_t pl_break(avi_AVIndexEditor* editor, uint32_t function, uint32_t error, uint32_t line) {
    // Returns the error it was given, not the result of avi_edit_Fail, so callers can pass it
    // straight on.
    avi_edit_Fail(editor, function, error, line);
    if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(CS_AviFileState::NEED_FORMAT);
    avi_edit_SetState(editor, kPlBroken);
    return error;
}

// The common entry: no editor 4105, the trace, the state gate.
uint32_t pl_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    // The begins and the hand-over also call avi_edit_GetFolderCount, which enters here again, so
    // one call can be traced and gated more than once.
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    return r != 0 ? avi_edit_Fail(editor, function, r, __LINE__) : 0;
}

bool pl_is_type(uint32_t type) { return type == 1 || type == 2; }

// The edit's fields for the mode, the point list cleared.
void pl_store(avi_AVIndexEditor* editor, uint32_t mode, uint32_t type, const avi_ContentPosition* target,
              uint32_t sourceDate, uint32_t sourceContent) {
    // Zeroing the fields also resets AVI_PLEDIT_COLLECTED and AVI_PLEDIT_NEXT_POINT, so the points
    // of an earlier edit are forgotten together with their slots.
    std::memset(editor->playListEditFields, 0, sizeof editor->playListEditFields);
    // Remove and empty pass no target. Their folder stays 0, and a remove list fills it in from
    // its first point.
    if (target != nullptr) {
        pl_field(editor, AVI_PLEDIT_FOLDER) = target->dateNumber;
        pl_field(editor, AVI_PLEDIT_POSITION) = target->contentNumber;
    }
    pl_field(editor, AVI_PLEDIT_SOURCE_DATE) = sourceDate;
    pl_field(editor, AVI_PLEDIT_SOURCE_CONTENT) = sourceContent;
    editor->playListEditMode = mode;
    editor->playListType = type;
    pl_clear_points(editor);
}

// The begin of an edit with a target position (modes 1, 3, 4 and 8).
uint32_t pl_begin_at(avi_AVIndexEditor* editor, uint32_t function, uint32_t mode, uint32_t type, uint32_t dateIndex,
                     const avi_ContentPosition* target) {
    uint32_t r = pl_enter(editor, function);
    if (r != 0) return r;
    if (target == nullptr) return pl_refuse(editor, function, "Param is NULL", __LINE__);
    // The source starts at the first content of a date folder: dateIndex 4 gives (4, 1) for a date
    // insert, an insert of all dates starts at (1, 1). The other modes keep (0, 0), as their items
    // come from the hand-over.
    const uint32_t sourceDate = mode == kPlModeInsertDate ? dateIndex : mode == kPlModeInsertAll ? 1 : 0;
    const uint32_t sourceContent = mode == kPlModeInsertDate || mode == kPlModeInsertAll ? 1 : 0;
    // Stored ahead of the checks below, so a refusal after this line has already replaced the
    // fields, mode and points of any earlier edit; what it does not touch is the editor's state.
    pl_store(editor, mode, type, target, sourceDate, sourceContent);
    if (!pl_is_type(type)) return pl_refuse(editor, function, "Type not for PlayList", __LINE__);
    if (mode == kPlModeInsertDate) {
        uint32_t dateCount = 0;
        // Failing to get the count is a failed read and breaks the editor, while a number outside
        // the count is the caller's mistake and is just refused.
        if ((r = avi_edit_GetFolderCount(editor, type, kPlDateFolders, &dateCount)) != 0)
            return pl_break(editor, function, r, __LINE__);
        if (dateIndex == 0 || dateIndex > dateCount) {
            CS_AviMon::PrintError("dateIndex", dateIndex);
            return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
        }
    }
    uint32_t playListCount = 0;
    if ((r = avi_edit_GetFolderCount(editor, type, kPlPlayLists, &playListCount)) != 0)
        return pl_break(editor, function, r, __LINE__);
    const uint32_t folder = target->dateNumber, position = target->contentNumber;
    if (folder == 0 || folder > playListCount) {
        CS_AviMon::PrintError("playListCount", playListCount);
        CS_AviMon::PrintError("folderEntryId", folder);
        return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    }
    uint32_t itemCount = 0;
    if ((r = avi_edit_GetFolderAt(editor, type, kPlPlayLists, folder, &itemCount)) != 0)
        return pl_break(editor, function, r, __LINE__);
    // The position may be one past the last item, which means append: with 5 items 1 to 6 pass and
    // 7 is refused, and an empty play list takes 1. The sum is made in 64 bits so that the largest
    // itemCount does not wrap to 0.
    if (position == 0 || uint64_t{position} > uint64_t{itemCount} + 1) {
        CS_AviMon::PrintError("playListContCount", itemCount);
        CS_AviMon::PrintError("contEntryId", position);
        return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    }
    // Last on purpose: the state names the mode once every check has passed.
    avi_edit_SetState(editor, mode);
    return 0;
}

// The begin of an edit without a position (modes 5 and 7).
uint32_t pl_begin(avi_AVIndexEditor* editor, uint32_t function, uint32_t mode, uint32_t type) {
    uint32_t r = pl_enter(editor, function);
    if (r != 0) return r;
    pl_store(editor, mode, type, nullptr, 0, 0);
    if (!pl_is_type(type)) return pl_refuse(editor, function, "Type not for PlayList", __LINE__);
    avi_edit_SetState(editor, mode);
    return 0;
}

// One point of a remove or move list: strictly after the previous item, in the edit's play
// list, within its items. 4119 refuses it; another code is a failed read.
uint32_t pl_check_item(avi_AVIndexEditor* editor, const avi_ContentPosition& point, uint32_t previous,
                       bool namesItsList) {
    const uint32_t folder = pl_field(editor, AVI_PLEDIT_FOLDER);
    // The caller starts previous at 0, so this refuses item number 0 as well as duplicates: after
    // 3, another 3 fails and 4 passes. The run step depends on the order when it renumbers items
    // after each removal.
    if (point.contentNumber <= previous) {
        CS_AviMon::PrintError("folderEntryId", point.dateNumber);
        CS_AviMon::PrintError("contEntryId", point.contentNumber);
        return pl_refuse(editor, kPlEditSetTargets, "EntryId List is not Sorted in Ascending Order", __LINE__);
    }
    if (namesItsList && point.dateNumber != folder)
        return pl_refuse(editor, kPlEditSetTargets, "Deferent Play List Id Appear", __LINE__);
    uint32_t itemCount = 0;
    // Returned without a report or a state change; pl_targets_fail in the caller decides whether
    // the code breaks the editor.
    uint32_t r = avi_edit_GetFolderAt(editor, editor->playListType, kPlPlayLists, folder, &itemCount);
    if (r != 0) return r;
    // No extra place at the end here, unlike a begin's target position: the point has to name an
    // existing item.
    if (point.contentNumber > itemCount) {
        CS_AviMon::PrintError("contEntryId", point.contentNumber);
        CS_AviMon::PrintError("playListContentCount", itemCount);
        return avi_edit_Fail(editor, kPlEditSetTargets, AVI_ERR_RANGE, __LINE__);
    }
    return 0;
}

// A failure of the hand-over: a refusal (4119) leaves the editor as it was, anything else
// breaks it.
uint32_t pl_targets_fail(avi_AVIndexEditor* editor, uint32_t error, uint32_t line) {
    return error == AVI_ERR_RANGE ? error : pl_break(editor, kPlEditSetTargets, error, line);
}

}  // namespace

uint32_t avi_edit_GetFolderCount(avi_AVIndexEditor* editor, uint32_t kind, uint32_t selector, uint32_t* count) {
    uint32_t r = pl_enter(editor, kPlEditGetFolderCount);
    if (r != 0) return r;
    if (count == nullptr) return avi_edit_Fail(editor, kPlEditGetFolderCount, AVI_ERR_RANGE, __LINE__);
    *count = 0;
    // The count is already 0 at this point, so a refused kind or selector leaves the caller with 0
    // and not with an old value.
    if ((r = avi_edit_CheckKindUpTo5(editor, kind)) != 0) return r;
    avi_EntryCache* cache = editor->values.pEntryCache;
    if (selector == kPlDateFolders)
        *count = avi_cache_GetDateNum(cache, kind);
    else if (selector == kPlPlayLists)
        *count = avi_cache_GetPlaylistNum(cache, kind);
    else
        return avi_edit_Fail(editor, kPlEditGetFolderCount, AVI_ERR_RANGE, __LINE__);
    return 0;
}

uint32_t avi_edit_BeginPlayListEditForInsertList(avi_AVIndexEditor* editor, uint32_t type,
                                                 const avi_ContentPosition* target) {
    return pl_begin_at(editor, kPlEditInsertList, kPlModeInsertList, type, 0, target);
}

uint32_t avi_edit_BeginPlayListEditForInsertDate(avi_AVIndexEditor* editor, uint32_t type, uint32_t dateIndex,
                                                 const avi_ContentPosition* target) {
    return pl_begin_at(editor, kPlEditInsertDate, kPlModeInsertDate, type, dateIndex, target);
}

uint32_t avi_edit_BeginPlayListEditForInsertAll(avi_AVIndexEditor* editor, uint32_t type,
                                                const avi_ContentPosition* target) {
    return pl_begin_at(editor, kPlEditInsertAll, kPlModeInsertAll, type, 0, target);
}

uint32_t avi_edit_BeginPlayListEditForMoveList(avi_AVIndexEditor* editor, uint32_t type,
                                               const avi_ContentPosition* target) {
    // The target is the destination; the items to move follow through
    // avi_edit_SetPlayListEditTargetContents.
    return pl_begin_at(editor, kPlEditMoveList, kPlModeMoveList, type, 0, target);
}

uint32_t avi_edit_BeginPlayListEditForRemoveList(avi_AVIndexEditor* editor, uint32_t type) {
    return pl_begin(editor, kPlEditRemoveList, kPlModeRemoveList, type);
}

uint32_t avi_edit_BeginPlayListEditForEmptyAll(avi_AVIndexEditor* editor, uint32_t type) {
    // This mode takes no points: handing some over ends in the hand-over's mode check, which
    // breaks the editor.
    return pl_begin(editor, kPlEditEmptyAll, kPlModeEmptyAll, type);
}

uint32_t avi_edit_SetPlayListEditTargetContents(avi_AVIndexEditor* editor, uint32_t count,
                                                const avi_ContentPosition* points) {
    uint32_t r = pl_enter(editor, kPlEditSetTargets);
    if (r != 0) return r;
    if (points == nullptr) return pl_refuse(editor, kPlEditSetTargets, "Param is NULL", __LINE__);
    const uint32_t collected = pl_field(editor, AVI_PLEDIT_COLLECTED);
    // Summed in 64 bits so that a huge count cannot wrap below the capacity. With room for 100 and
    // 90 collected, 10 more pass and 11 are refused.
    if (uint64_t{collected} + count > pl_capacity(editor))
        return pl_refuse(editor, kPlEditSetTargets, "Overflow Max Edit Count", __LINE__);
    const uint32_t mode = editor->playListEditMode, type = editor->playListType;
    if (mode != kPlModeInsertList && mode != kPlModeRemoveList && mode != kPlModeMoveList) {
        CS_AviMon::PrintMsg("Status Check Error", 0, 0);
        return pl_break(editor, kPlEditSetTargets, AVI_ERR_INTERNAL, __LINE__);
    }
    // A remove begin names no play list, so the first point of the first hand-over chooses it.
    // Later points, in this call or the next ones, must name the same one.
    if (mode == kPlModeRemoveList && collected == 0 && count > 0) {
        uint32_t playListCount = 0;
        if ((r = avi_edit_GetFolderCount(editor, type, kPlPlayLists, &playListCount)) != 0)
            return pl_break(editor, kPlEditSetTargets, r, __LINE__);
        if (points[0].dateNumber == 0 || points[0].dateNumber > playListCount) {
            CS_AviMon::PrintError("folderEntryId", points[0].dateNumber);
            CS_AviMon::PrintError("playListCount", playListCount);
            return avi_edit_Fail(editor, kPlEditSetTargets, AVI_ERR_RANGE, __LINE__);
        }
        pl_field(editor, AVI_PLEDIT_FOLDER) = points[0].dateNumber;
    }
    // Carries the ascending order over from the previous call: if the last stored item is 8, this
    // call has to begin at 9 or higher. An insert list does not use it.
    uint32_t previous = collected > 0 ? editor->workArray[collected - 1] : 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t value = 0;
        // An insert list stores what avi_edit_GetContent yields for the point, which the run step
        // passes on as entry ids. Remove and move lists store the item numbers themselves.
        if (mode == kPlModeInsertList) {
            if ((r = avi_edit_GetContent(editor, type, kPlDateFolders, &points[i], &value)) != 0)
                return pl_targets_fail(editor, r, __LINE__);
        } else {
            const bool namesItsList = mode == kPlModeMoveList || collected + i > 0;
            if ((r = pl_check_item(editor, points[i], previous, namesItsList)) != 0)
                return pl_targets_fail(editor, r, __LINE__);
            value = points[i].contentNumber;
            previous = value;
        }
        uint32_t& slot = editor->workArray[collected + i];
        if (slot != 0) {
            CS_AviMon::PrintMsg("Additional Point is invalid", 0, 0);
            return pl_break(editor, kPlEditSetTargets, AVI_ERR_INTERNAL, __LINE__);
        }
        slot = value;
    }
    // Advanced after the whole batch is stored, so the run step counts the points of completed
    // hand-overs.
    pl_field(editor, AVI_PLEDIT_COLLECTED) = collected + count;
    // Counts from 1, and 0 means that nothing was handed over yet. Later hand-overs leave it
    // alone, so the run still begins at the first slot.
    if (pl_field(editor, AVI_PLEDIT_NEXT_POINT) == 0) pl_field(editor, AVI_PLEDIT_NEXT_POINT) = 1;
    return 0;
}
