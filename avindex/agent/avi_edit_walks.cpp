// The editor's walks over a category's list from a content position: a number of steps
// forwards or backwards among the contents and their member files (missing and changed
// files passed over), the AVCHD clips' steps, a content at an offset, the nearest earlier
// content not in a caller's list, the last content, and the searches back from the newest
// content by MPLS mark or by name.
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

// Function numbers handed to the trace and failure calls. The two search-step numbers and the
// mark-place number name inner stages, so a failure there is logged under the stage rather than
// the public function that was called.
enum : uint32_t {
    kWkGetLastContent = 253,
    kWkGetContentAtOffset = 254,
    kWkFindPrevUnlistedContent = 256,
    kWkGetNextAvchdContent = 216,
    kWkGetPrevAvchdContent = 217,
    kWkGetNextContent = 218,
    kWkGetPrevContent = 219,
    kWkFindAvchdContentByReference = 203,
    kWkAvchdSearchStep = 206,
    kWkMarkPlace = 189,
    kWkFindContentByName = 205,
    kWkNameSearchStep = 208,
    kWkFindM2psContentByName = 204,
};
// Number of entry ids read from the index at a time when a clip's place among an MPLS entry's
// marks is looked up; it is also the length of the stack array that receives them.
constexpr uint32_t kWkBatch = 1024;
constexpr uint32_t kWkStill = 0;
constexpr uint32_t kWkM2ps = 1;
constexpr uint32_t kWkAvchd = 2;
// Editor state set once a walk has found the index damaged.
constexpr uint32_t kWkBroken = 10;

// Runs first in the public walks. A null editor is refused before anything is traced, with no log
// to write to, and the caller returns at once without touching its outputs.
uint32_t wk_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    return 0;
}
// Called after the state and argument checks, so a refused call does not reach the property file.
uint32_t wk_open(avi_AVIndexEditor* editor) {
    return avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
}

// A walk that lost its way in the index: the index is taken for damaged (the accessor's file
// state asks for a format) and the editor is broken; the walk itself answers nothing found.
uint32_t wk_damaged(avi_AVIndexEditor* editor, uint32_t function, uint32_t error, uint32_t line) {
    // The order is log, then file state, then editor state, and the 0 returned at the end makes
    // the public call succeed. The caller learns of the loss only from found still being 0, so the
    // outputs must have been cleared before this is used.
    avi_edit_Fail(editor, function, error, line);
    if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(CS_AviFileState::NEED_FORMAT);
    avi_edit_SetState(editor, kWkBroken);
    return 0;
}

// The entry's local creation date-time, in its own time zone.
uint32_t wk_local_creation(avi_AVIndexEditor* editor, qmf_AviEntryId content, avi_DateTime* dateTime) {
    // The time is read as UTC seconds and the zone separately; the conversion runs only when both
    // reads succeed, so on an error dateTime keeps what the caller put there.
    uint32_t utc = 0;
    int16_t zone = 0;
    uint32_t r = avi_sdk_GetContentCreationTime(editor->head.owner, content, &utc);
    if (r == 0) r = avi_edit_GetEntryTimeZone(editor, content, &zone);
    if (r == 0) avi_lib_UtcSecToLocalDateTime(utc, zone, editor->values.defaultTzOffset, dateTime, nullptr);
    return r;
}

// What the editor's judge says of one file of the index: state 0 consistent, 1
// inconsistent, 2 missing (or no file named); its read-only flag and size on the medium.
struct WkFile {
    // The step walk accepts a content only at state 0; 1 and 2 are passed over alike.
    uint32_t state;
    uint8_t readOnly;
    uint64_t size;
};
constexpr uint32_t kWkJudgeMode = 0;  // size, then the strict flag and the date decide
// Two stages: the entry's file name record from the index, then the full path made from it,
// limited to length bytes. The second stage is skipped when the first fails.
uint32_t wk_path(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t length, char* path) {
    avi_ContentFileName name{};
    uint32_t r = avi_edit_GetContentFileName(editor, entry, &name);
    if (r == 0) r = avi_edit_MakeContentPath(editor, &name, length, path);
    return r;
}
uint32_t wk_check_file(avi_AVIndexEditor* editor, qmf_AviEntryId entry, WkFile* file) {
    *file = WkFile{2, 0, 0};
    // The record is preset to missing, so a file the judge says nothing about does not read as
    // consistent.
    return avi_edit_JudgeContent(editor, kWkJudgeMode, entry, &file->state, &file->readOnly, &file->size, nullptr);
}
// A content's check: its own file, or with member files the members' judged together (2
// when any is missing, else 1 when any is inconsistent).
uint32_t wk_check_content(avi_AVIndexEditor* editor, qmf_AviEntryId content, WkFile* file) {
    *file = WkFile{2, 0, 0};
    return avi_edit_JudgeContentTree(editor, kWkJudgeMode, content, &file->state, &file->readOnly, &file->size,
                                     nullptr);
}

// Adds without wrapping: the test compares a with the room left above b. For a = 0xFFFFFFFF and b
// = 1 the room is 0xFFFFFFFE, so the result stays at 0xFFFFFFFF instead of becoming 0.
uint32_t wk_saturating_add(uint32_t a, uint32_t b) { return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b; }

// The caller's output pointers of the step walk, bundled as they came and possibly null until the
// walk has checked them. The two public functions fill it by position, so the order of the fields
// must match their initializer lists.
struct WkOuts {
    uint8_t* found;
    uint16_t pathLength;
    char* path;
    avi_ContentPosition* position;
    uint32_t* member;
    uint32_t* memberCount;
    uint32_t* duration;
    avi_ContentFileRecord* file;
};

// The step walk of 218 (forward) and 219 (back).
uint32_t wk_step_walk(avi_AVIndexEditor* editor, uint32_t function, bool back, uint32_t category, uint32_t listKind,
                      const avi_ContentPosition* start, uint32_t m, uint32_t k, const WkOuts& out) {
    // Here m is the member the walk stands on, counted from 1 and 0 for a content without members,
    // and k is the number of steps wanted. Return value 0 does not mean a target was reached;
    // found says that.
    uint32_t r = wk_enter(editor, function);
    if (r != 0) return r;
    // Outputs are cleared before any other check, so a refused call leaves no old values behind.
    // Each pointer is tested here because null ones are refused only further down. The start
    // position must not share storage with the new position, which is zeroed before start is read.
    if (out.found != nullptr) *out.found = 0;
    if (out.path != nullptr && out.pathLength != 0) std::memset(out.path, 0, out.pathLength);
    if (out.position != nullptr) *out.position = avi_ContentPosition{};
    if (out.member != nullptr) *out.member = 0;
    if (out.memberCount != nullptr) *out.memberCount = 0;
    if (out.duration != nullptr) *out.duration = 0;
    if (out.file != nullptr) *out.file = avi_ContentFileRecord{};
    if ((r = avi_edit_CheckState(editor, function)) != 0) return r;
    // The list kind decides which categories are allowed: kind 0 takes those the kind check
    // accepts, kind 1 takes play list types, and other kinds are an internal error.
    if (listKind == 0) {
        if ((r = avi_edit_CheckKindUpTo5(editor, category)) != 0) return r;
    } else if (listKind == 1) {
        if (avi_edit_IsPlayListType(category) == 0) return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    } else {
        return avi_edit_Fail(editor, function, AVI_ERR_INTERNAL, __LINE__);
    }
    if (start == nullptr || out.found == nullptr || out.path == nullptr || out.position == nullptr ||
        out.member == nullptr || out.memberCount == nullptr || out.duration == nullptr || out.file == nullptr)
        return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    // From here on a failing index call goes through wk_damaged, so it marks the index and the
    // editor; the argument errors above and the range errors below do not.
    if ((r = wk_open(editor)) != 0) return wk_damaged(editor, function, r, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    avi_ContentPosition at = *start;
    qmf_AviEntryId content = 0;
    uint32_t contents = 0, t = 0;
    if ((r = avi_edit_GetContentAt(editor, category, listKind, &at, &content, &contents)) != 0 ||
        (r = avi_sdk_GetChildEntryCount(owner, content, &t)) != 0)
        return wk_damaged(editor, function, r, __LINE__);
    // The member has to fit the content: 1 to t when it has t members, exactly 0 when it has none.
    // The distance arithmetic in the loop relies on this, since m - 1 or t - m would wrap
    // otherwise.
    if ((t != 0 && (m == 0 || m > t)) || (t == 0 && m != 0))
        return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    // Steps used so far are counted in i, which does not pass k, so k - i cannot wrap. A
    // targetMember of 0 stands for the content itself.
    uint32_t i = 0, targetMember = 0;
    bool first = true;
    WkFile check{};
    // One round for each content, covering its remaining members in one sum instead of member by
    // member. Forward from member 2 of 5 with k = 5: 3 members remain, too few, so i becomes 4
    // with the crossing; in the next content, of 3 members, one step is left and the target is
    // member 2.
    for (;;) {
        if ((r = wk_check_content(editor, content, &check)) != 0) return wk_damaged(editor, function, r, __LINE__);
        // A content that is not consistent is passed over without counting. With contents A, B, C
        // and k = 1, leaving A makes i 1, a missing B leaves it at 1, and C is the answer. Only
        // the starting content is refused outright, as the caller claims to stand on it.
        if (check.state != 0) {
            if (first) return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
        } else if (t != 0) {
            // v is the number of members still ahead in the walk's direction. If it covers the
            // steps left, the target lies in this content; k = 0 ends here at once on the starting
            // member.
            const uint32_t v = back ? m - 1 : t - m;
            if (v >= k - i) {
                targetMember = back ? m - (k - i) : m + (k - i);
                break;
            }
            // The extra 1 is the step across to the neighbouring content. Backwards from member 2
            // with k = 3: v is 1, so i becomes 2, and a previous content of 4 members is entered
            // at 4 and answered at member 3.
            i = wk_saturating_add(i, wk_saturating_add(v, 1));
        } else {
            // A content without members is a single place in the walk: it is the target when no
            // steps are left, otherwise leaving it costs one step.
            if (i == k) break;
            ++i;
        }
        first = false;
        uint8_t moved = 0;
        qmf_AviEntryId next = 0;
        avi_ContentPosition to{};
        uint32_t scene = 0, children = 0, left = 0;
        r = back ? avi_edit_StepBack(editor, category, listKind, 0, &at, 0, &moved, &next, &to, &scene, &children, &left)
                 : avi_edit_StepForward(editor, category, listKind, 0, &at, 0, &moved, &next, &to, &scene, &children,
                                        &left);
        if (r != 0) return wk_damaged(editor, function, r, __LINE__);
        // The list ended before the steps were used up, which is an ordinary answer: success with
        // found 0 and the editor's state untouched.
        if (moved == 0) return 0;
        at = to;
        content = next;
        t = children;
        // Backwards a content is entered at its last member, forwards at its first, and without
        // members m is 0, which keeps the rule checked for the caller's member at the start.
        m = t == 0 ? 0 : back ? t : 1;
    }
    // the target: the content itself, or its member file
    qmf_AviEntryId target = content;
    // Members are counted from 1 but the child list is indexed from 0, hence the minus one.
    if (targetMember != 0 && (r = avi_sdk_GetChildEntryList(owner, content, targetMember - 1, 1, &target)) != 0)
        return wk_damaged(editor, function, r, __LINE__);
    uint32_t duration = 0;
    // The path is built directly in the caller's buffer, so it can already hold text when a later
    // call fails; found, written last, is what makes the outputs valid.
    if ((r = wk_path(editor, target, out.pathLength, out.path)) != 0 ||
        (r = avi_sdk_GetContentDuration(owner, target, &duration)) != 0)
        return wk_damaged(editor, function, r, __LINE__);
    avi_ContentFileRecord file{};
    // For a content with members the loop's check judged them together, so the read-only flag and
    // size of the one target file need a check of their own. Its state is not looked at again.
    if (targetMember != 0) {
        WkFile own{};
        if ((r = wk_check_file(editor, target, &own)) != 0) return wk_damaged(editor, function, r, __LINE__);
        file.readOnly = own.readOnly;
        file.size = own.size;
    } else {
        // Without members the loop's last check was of this very file, and its values are reused.
        file.readOnly = check.readOnly;
        file.size = check.size;
    }
    *out.position = at;
    *out.member = targetMember;
    *out.memberCount = targetMember != 0 ? t : 0;
    *out.duration = duration;
    *out.file = file;
    *out.found = 1;
    return 0;
}

// Exactly k steps among the AVCHD clips of the list, without member files or file checks.
uint32_t wk_avchd_walk(avi_AVIndexEditor* editor, uint32_t function, bool back, uint32_t listKind,
                       const avi_ContentPosition* start, uint32_t k, uint8_t* found, uint32_t* markNumber,
                       avi_ContentPosition* position, uint32_t* duration) {
    // Unlike the step walk, a clip counts as a step whatever the state of its file, and k = 0
    // answers for the starting clip itself.
    uint32_t r = wk_enter(editor, function);
    if (r != 0) return r;
    if (found != nullptr) *found = 0;
    if (markNumber != nullptr) *markNumber = 0;
    if (position != nullptr) *position = avi_ContentPosition{};
    if (duration != nullptr) *duration = 0;
    if ((r = avi_edit_CheckState(editor, function)) != 0) return r;
    // Only the list kind needs checking, because the category is fixed to AVCHD.
    if (listKind > 1) return avi_edit_Fail(editor, function, AVI_ERR_INTERNAL, __LINE__);
    if (start == nullptr || found == nullptr || markNumber == nullptr || position == nullptr || duration == nullptr)
        return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    if ((r = wk_open(editor)) != 0) return wk_damaged(editor, function, r, __LINE__);
    avi_ContentPosition at = *start;
    qmf_AviEntryId clip = 0;
    uint32_t contents = 0;
    if ((r = avi_edit_GetContentAt(editor, kWkAvchd, listKind, &at, &clip, &contents)) != 0)
        return wk_damaged(editor, function, r, __LINE__);
    // Each successful step replaces both the clip and the position, so the two stay a pair for the
    // reads after the loop.
    for (uint32_t i = 0; i < k; ++i) {
        uint8_t moved = 0;
        avi_ContentPosition to{};
        uint32_t scene = 0, children = 0, left = 0;
        r = back ? avi_edit_StepBack(editor, kWkAvchd, listKind, 0, &at, 0, &moved, &clip, &to, &scene, &children, &left)
                 : avi_edit_StepForward(editor, kWkAvchd, listKind, 0, &at, 0, &moved, &clip, &to, &scene, &children,
                                        &left);
        if (r != 0) return wk_damaged(editor, function, r, __LINE__);
        // Fewer than k clips lie in this direction; the walk does not settle for the last one it
        // reached.
        if (moved == 0) return 0;
        at = to;
    }
    uint32_t mark = 0, length = 0;
    // Mark number and duration go to locals first, and the outputs are filled only after both
    // reads succeed, so a failure leaves them cleared.
    if ((r = avi_edit_GetMarkNumber(editor, clip, &mark, nullptr)) != 0 ||
        (r = avi_sdk_GetContentDuration(editor->head.owner, clip, &length)) != 0)
        return wk_damaged(editor, function, r, __LINE__);
    *markNumber = mark;
    *position = at;
    *duration = length;
    *found = 1;
    return 0;
}

}  // namespace

// Member is 0 for a content without member files and counts from 1 otherwise. The walk wants all
// output pointers, even when the caller needs only some of the answers.
uint32_t avi_edit_GetNextContent(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                 const avi_ContentPosition* position, uint32_t member, uint32_t steps,
                                 uint16_t pathLength, uint8_t* found, char* path, avi_ContentPosition* newPosition,
                                 uint32_t* newMember, uint32_t* memberCount, uint32_t* duration,
                                 avi_ContentFileRecord* file) {
    return wk_step_walk(editor, kWkGetNextContent, false, category, listKind, position, member, steps,
                        WkOuts{found, pathLength, path, newPosition, newMember, memberCount, duration, file});
}

// Same contract as the forward walk; the back flag turns the direction, so contents with members
// are entered from their last member.
uint32_t avi_edit_GetPrevContent(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                 const avi_ContentPosition* position, uint32_t member, uint32_t steps,
                                 uint16_t pathLength, uint8_t* found, char* path, avi_ContentPosition* newPosition,
                                 uint32_t* newMember, uint32_t* memberCount, uint32_t* duration,
                                 avi_ContentFileRecord* file) {
    return wk_step_walk(editor, kWkGetPrevContent, true, category, listKind, position, member, steps,
                        WkOuts{found, pathLength, path, newPosition, newMember, memberCount, duration, file});
}

// The start must be a position of the AVCHD list. The answer has a mark number in place of a path,
// since the clips' files are not looked at.
uint32_t avi_edit_GetNextAvchdContent(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                                      uint32_t steps, uint8_t* found, uint32_t* markNumber,
                                      avi_ContentPosition* newPosition, uint32_t* duration) {
    return wk_avchd_walk(editor, kWkGetNextAvchdContent, false, listKind, position, steps, found, markNumber,
                         newPosition, duration);
}

uint32_t avi_edit_GetPrevAvchdContent(avi_AVIndexEditor* editor, uint32_t listKind, const avi_ContentPosition* position,
                                      uint32_t steps, uint8_t* found, uint32_t* markNumber,
                                      avi_ContentPosition* newPosition, uint32_t* duration) {
    return wk_avchd_walk(editor, kWkGetPrevAvchdContent, true, listKind, position, steps, found, markNumber,
                         newPosition, duration);
}

// The content a contents after the start {d, c} of the date list, over the following dates;
// none (entry 0) past the last content.
uint32_t avi_edit_GetContentAtOffset(avi_AVIndexEditor* editor, uint32_t category, const avi_ContentPosition* start,
                                     uint32_t offset, qmf_AviEntryId* entry, avi_ContentPosition* position,
                                     avi_DateTime* dateTime) {
    // Finds the target by subtracting whole dates' content counts, so the cost grows with the
    // dates crossed and not with the offset.
    uint32_t r = wk_enter(editor, kWkGetContentAtOffset);
    if (r != 0) return r;
    if (entry != nullptr) *entry = 0;
    if (position != nullptr) *position = avi_ContentPosition{};
    if (dateTime != nullptr) *dateTime = avi_DateTime{};
    if ((r = avi_edit_CheckState(editor, kWkGetContentAtOffset)) != 0) return r;
    if ((r = avi_edit_CheckKindUpTo5(editor, category)) != 0) return r;
    // Date and content numbers count from 1; a 0 is refused because the list indices below are
    // these numbers minus one.
    if (start == nullptr || entry == nullptr || position == nullptr || dateTime == nullptr || start->dateNumber == 0 ||
        start->contentNumber == 0)
        return avi_edit_Fail(editor, kWkGetContentAtOffset, AVI_ERR_RANGE, __LINE__);
    if ((r = wk_open(editor)) != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    const qmf_AviEntryId categoryFolder = avi_cache_GetCategoryFolder(editor->values.pEntryCache, category);
    // A category without a folder has no contents, which is answered as none and not as an error.
    if (categoryFolder == 0) return 0;
    uint32_t dates = 0;
    if ((r = avi_sdk_GetFolderEntryCount(owner, categoryFolder, &dates)) != 0)
        return avi_edit_Fail(editor, kWkGetContentAtOffset, r, __LINE__);
    if (dates == 0 || start->dateNumber > dates) return 0;
    qmf_AviEntryId folder = 0;
    uint32_t n = 0;
    if ((r = avi_sdk_GetFolderEntryList(owner, categoryFolder, start->dateNumber - 1, 1, &folder)) != 0 ||
        (r = avi_sdk_GetType11EntryCount(owner, folder, &n)) != 0)
        return avi_edit_Fail(editor, kWkGetContentAtOffset, r, __LINE__);
    // in 64 bits: an offset near 2^32 passes every date rather than wrapping onto an early one
    uint32_t dateIndex = start->dateNumber - 1, contentIndex = 0;
    // The target lies on the start's own date. With 10 contents, start 3 and offset 4, 10 is at
    // least 7, so the index is 6, the seventh content. The sum in the next line cannot overflow
    // here, as it stays below n.
    if (uint64_t{n} >= uint64_t{offset} + start->contentNumber) {
        contentIndex = start->contentNumber - 1 + offset;
    } else {
        // g holds how many contents have been stepped past so far, beginning with those after the
        // start on its own date. With 5 contents and start 3 that is 2.
        uint64_t g = n >= start->contentNumber ? n - start->contentNumber : 0;
        bool reached = false;
        // The start's date number, counted from 1, is at the same time the zero-based index of the
        // date after it.
        for (uint32_t i = start->dateNumber; i < dates; ++i) {
            uint32_t m = 0;
            if ((r = avi_sdk_GetFolderEntryList(owner, categoryFolder, i, 1, &folder)) != 0 ||
                (r = avi_sdk_GetType11EntryCount(owner, folder, &m)) != 0)
                return avi_edit_Fail(editor, kWkGetContentAtOffset, r, __LINE__);
            // Continuing with g = 2 and offset 4, a next date of 3 contents reaches 5, so the
            // target is there at index 4 - 2 - 1 = 1, its second content. The loop stops with
            // folder set to that date, which the content read below depends on.
            if (g + m >= offset) {
                dateIndex = i;
                contentIndex = static_cast<uint32_t>(offset - g - 1);
                reached = true;
                break;
            }
            g += m;
        }
        // The offset runs past the category's last content; entry stays 0 and the call succeeds.
        if (!reached) return 0;
    }
    qmf_AviEntryId content = 0;
    // The entry and position are written only after the creation time has been read, so a failure
    // here leaves entry at 0.
    if ((r = avi_sdk_GetType11EntryList(owner, folder, contentIndex, 1, &content)) != 0 ||
        (r = wk_local_creation(editor, content, dateTime)) != 0)
        return avi_edit_Fail(editor, kWkGetContentAtOffset, r, __LINE__);
    *entry = content;
    *position = avi_ContentPosition{dateIndex + 1, contentIndex + 1};
    return 0;
}

// From the content at the position back to the first whose id is not in the caller's list.
uint32_t avi_edit_FindPrevUnlistedContent(avi_AVIndexEditor* editor, uint32_t category,
                                          const avi_ContentPosition* position, uint32_t idCount,
                                          const qmf_AviEntryId* ids, qmf_AviEntryId* entry, avi_DateTime* dateTime) {
    uint32_t r = wk_enter(editor, kWkFindPrevUnlistedContent);
    if (r != 0) return r;
    if (entry != nullptr) *entry = 0;
    if (dateTime != nullptr) *dateTime = avi_DateTime{};
    if ((r = avi_edit_CheckState(editor, kWkFindPrevUnlistedContent)) != 0) return r;
    if ((r = avi_edit_CheckKindUpTo5(editor, category)) != 0) return r;
    // A null id list is accepted when its count is 0; then nothing is listed and the content at
    // the position itself is the answer.
    if (position == nullptr || entry == nullptr || dateTime == nullptr || (ids == nullptr && idCount != 0))
        return avi_edit_Fail(editor, kWkFindPrevUnlistedContent, AVI_ERR_RANGE, __LINE__);
    if ((r = wk_open(editor)) != 0) return r;
    avi_ContentPosition at = *position;
    qmf_AviEntryId content = 0;
    uint32_t contents = 0;
    if ((r = avi_edit_GetContentAt(editor, category, 0, &at, &content, &contents)) != 0) return r;
    // A plain scan of the caller's ids, repeated for each content visited, so the ids need no
    // order and duplicates do no harm, but long lists make the walk slower.
    auto listed = [&](qmf_AviEntryId id) {
        for (uint32_t i = 0; i < idCount; ++i)
            if (ids[i] == id) return true;
        return false;
    };
    // With ids 7 and 9 and the contents 9, 7, 5 going back, the walk passes the first two and
    // stops at 5.
    while (listed(content)) {
        uint8_t moved = 0;
        avi_ContentPosition to{};
        uint32_t scene = 0, children = 0, left = 0;
        if ((r = avi_edit_StepBack(editor, category, 0, 0, &at, 0, &moved, &content, &to, &scene, &children, &left)) !=
            0)
            return avi_edit_Fail(editor, kWkFindPrevUnlistedContent, r, __LINE__);
        // The start of the list was reached with listed contents only; entry stays 0.
        if (moved == 0) return 0;
        at = to;
    }
    if ((r = wk_local_creation(editor, content, dateTime)) != 0)
        return avi_edit_Fail(editor, kWkFindPrevUnlistedContent, r, __LINE__);
    *entry = content;
    return 0;
}

// Back from the newest AVCHD clip to the first that is mark q + 1 of MPLS entry s + 1 with
// the caller's duration and creation date-time; at most the maximum of steps when it is not
// 0. A clip referenced by no MPLS entry or by several ends the search.
uint32_t avi_edit_FindAvchdContentByReference(avi_AVIndexEditor* editor, uint32_t mplsNumber, uint32_t markPlace,
                                              uint32_t duration, const avi_DateTime* dateTime, uint32_t maximumSteps,
                                              uint8_t* found, avi_ContentPosition* position) {
    uint32_t r = wk_enter(editor, kWkFindAvchdContentByReference);
    if (r != 0) return r;
    if (found != nullptr) *found = 0;
    if (position != nullptr) *position = avi_ContentPosition{};
    if ((r = avi_edit_CheckState(editor, kWkFindAvchdContentByReference)) != 0) return r;
    if (dateTime == nullptr || found == nullptr || position == nullptr)
        return avi_edit_Fail(editor, kWkFindAvchdContentByReference, AVI_ERR_RANGE, __LINE__);
    if ((r = wk_open(editor)) != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    uint8_t there = 0;
    qmf_AviEntryId clip = 0;
    avi_ContentPosition at{};
    uint32_t children = 0;
    // The search starts at the newest clip of the date list, and an empty list answers found 0.
    if ((r = avi_edit_GetLastPosition(editor, kWkAvchd, 0, &there, &clip, &at, &children)) != 0) return r;
    if (there == 0) return 0;
    // the MPLS entry asked for; a number past the table lets no clip pass
    uint8_t listed = 0;
    qmf_AviEntryId wanted = 0;
    // The caller counts MPLS entries from 0 and the cache from 1. The highest value would wrap to
    // 0 when 1 is added, so it is kept from the lookup and treated as a number past the table.
    if (mplsNumber != 0xFFFFFFFFu &&
        (r = avi_cache_GetMplsEntryAt(editor->values.pEntryCache, mplsNumber + 1, &listed, &wanted)) != 0)
        return avi_edit_Fail(editor, kWkFindAvchdContentByReference, r, __LINE__);
    // The limit counts clips examined, the newest included: a maximum of 1 looks at that clip
    // alone.
    for (uint32_t steps = 0; maximumSteps == 0 || steps < maximumSteps; ++steps) {
        avi_edit_Trace(editor, kWkAvchdSearchStep);
        bool passes = false;
        if (listed != 0) {
            uint32_t sources = 0;
            if ((r = avi_sdk_GetReferenceSrcEntryCount(owner, clip, &sources)) != 0)
                return avi_edit_Fail(editor, kWkAvchdSearchStep, r, __LINE__);
            // A clip has to belong to exactly one MPLS entry. None and several get different error
            // codes, and either stops the search even if an older clip would have matched.
            if (sources == 0) return avi_edit_Fail(editor, kWkAvchdSearchStep, AVI_ERR_NOT_ONE, __LINE__);
            if (sources > 1) return avi_edit_Fail(editor, kWkAvchdSearchStep, AVI_ERR_UNEXPECTED, __LINE__);
            qmf_AviEntryId source = 0;
            if ((r = avi_sdk_GetReferenceSrcEntryList(owner, clip, 0, 1, &source)) != 0)
                return avi_edit_Fail(editor, kWkAvchdSearchStep, r, __LINE__);
            if (source == wanted) {
                // the clip's place among the MPLS entry's marks
                uint32_t marks = 0, place = 0;
                qmf_AviEntryId ids[kWkBatch];
                if ((r = avi_sdk_GetReferenceDstEntryCount(owner, wanted, &marks)) != 0)
                    return avi_edit_Fail(editor, kWkMarkPlace, r, __LINE__);
                // The marks are read in batches until the clip turns up. With 1500 marks the reads
                // are 1024 and 476; a clip at index 10 of the second batch has place 1024 + 10 + 1
                // = 1035. Places count from 1, so 0 can stand for not found.
                for (uint32_t start = 0; start < marks && place == 0; start += kWkBatch) {
                    const uint32_t n = marks - start < kWkBatch ? marks - start : kWkBatch;
                    if ((r = avi_sdk_GetReferenceDstEntryList(owner, wanted, start, n, ids)) != 0)
                        return avi_edit_Fail(editor, kWkMarkPlace, r, __LINE__);
                    for (uint32_t i = 0; i < n && place == 0; ++i)
                        if (ids[i] == clip) place = start + i + 1;
                }
                // The clip names this MPLS entry as its source, so the entry must list the clip
                // among its marks; a link held from one side only is an error.
                if (place == 0) return avi_edit_Fail(editor, kWkMarkPlace, AVI_ERR_NOT_ONE, __LINE__);
                // The caller's mark place counts from 0, so 0 asks for the first mark. The highest
                // value wraps to 0, which no clip's place equals.
                if (place == markPlace + 1) {
                    uint32_t length = 0, created = 0;
                    uint8_t overflow = 0;
                    int16_t zone = 0;
                    if ((r = avi_edit_GetContentDuration(editor, clip, &length, &overflow)) != 0 ||
                        (r = avi_sdk_GetContentCreationTime(owner, clip, &created)) != 0 ||
                        (r = avi_edit_GetEntryTimeZone(editor, clip, &zone)) != 0)
                        return avi_edit_Fail(editor, kWkAvchdSearchStep, r, __LINE__);
                    // The duration must be equal exactly, while the creation time is compared to
                    // the second, using the clip's own time zone.
                    passes = length == duration && avi_lib_IsSameDateTimeSec(created, zone, dateTime) != 0;
                }
            }
        }
        if (passes) {
            *position = at;
            *found = 1;
            return 0;
        }
        uint8_t moved = 0;
        avi_ContentPosition to{};
        uint32_t scene = 0, left = 0;
        if ((r = avi_edit_StepBack(editor, kWkAvchd, 0, 0, &at, 0, &moved, &clip, &to, &scene, &children, &left)) != 0)
            return avi_edit_Fail(editor, kWkAvchdSearchStep, r, __LINE__);
        // The oldest clip was examined without a match; this and running out of steps both give
        // success with found 0.
        if (moved == 0) return 0;
        at = to;
    }
    return 0;
}

// The category's last content (its last member file when it has members) with its local
// creation time; found 0 without dates.
uint32_t avi_edit_GetLastContent(avi_AVIndexEditor* editor, uint32_t category, uint8_t* found, qmf_AviEntryId* entry,
                                 avi_ContentPosition* position, uint32_t* memberCount, avi_DateTime* dateTime) {
    uint32_t r = wk_enter(editor, kWkGetLastContent);
    if (r != 0) return r;
    if (found != nullptr) *found = 0;
    if (entry != nullptr) *entry = 0;
    if (position != nullptr) *position = avi_ContentPosition{};
    if (memberCount != nullptr) *memberCount = 0;
    if (dateTime != nullptr) *dateTime = avi_DateTime{};
    if ((r = avi_edit_CheckState(editor, kWkGetLastContent)) != 0) return r;
    if ((r = avi_edit_CheckKindUpTo5(editor, category)) != 0) return r;
    if (found == nullptr || entry == nullptr || position == nullptr || memberCount == nullptr || dateTime == nullptr)
        return avi_edit_Fail(editor, kWkGetLastContent, AVI_ERR_RANGE, __LINE__);
    if ((r = wk_open(editor)) != 0) return r;
    // Uses the common walk because its step names the last entry itself, which can be a member
    // file, beside the position of the content.
    avi_WalkStep step{};
    if ((r = avi_common_LastPosition(editor->head.owner, editor->values.pEntryCache, editor->log, category, 0,
                                     &step)) != 0)
        return r;
    if (step.exists == 0) return 0;
    const avi_ContentPosition last{step.folderPosition, step.contentPosition};
    qmf_AviEntryId content = 0;
    uint32_t contents = 0;
    // Reads the content at the same position only to compare it with the step's entry; the two
    // differ when the entry is a member file.
    if ((r = avi_edit_GetContentAt(editor, category, 0, &last, &content, &contents)) != 0) return r;
    // The creation time belongs to the returned entry, so for a content with members it is the
    // last member's own time.
    if ((r = wk_local_creation(editor, step.entry, dateTime)) != 0)
        return avi_edit_Fail(editor, kWkGetLastContent, r, __LINE__);
    *found = 1;
    *entry = step.entry;
    *position = last;
    // the walk's entry is the last member file of a content that has them
    *memberCount = step.entry != content ? step.childCount : 0;
    return 0;
}

namespace {

// Back from the category's newest content to the first whose name is the caller's (the same
// root and text) and, for an M2PS content, whose duration and creation date-time are the
// caller's, judged consistent (state 0) against the caller's size and time stamp; at most
// the maximum of steps when it is not 0.
uint32_t wk_find_by_name(avi_AVIndexEditor* editor, uint32_t function, uint32_t stepFunction, uint32_t category,
                         const avi_NameRecord* name, const uint32_t* duration, const avi_DateTime* creation,
                         const uint32_t size[2], const avi_DateTime* stamp, uint32_t maximumSteps, uint8_t* found,
                         avi_ContentPosition* position, uint32_t* memberCount) {
    // The callers have already checked the editor and cleared the outputs. A duration pointer
    // selects the fuller comparison, and then the creation time and the member count are required
    // too.
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r != 0) return r;
    if (name == nullptr || size == nullptr || stamp == nullptr || found == nullptr || position == nullptr ||
        (duration != nullptr && (creation == nullptr || memberCount == nullptr)))
        return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    if ((r = wk_open(editor)) != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    uint8_t there = 0;
    qmf_AviEntryId content = 0;
    avi_ContentPosition at{};
    uint32_t children = 0;
    if ((r = avi_edit_GetLastPosition(editor, category, 0, &there, &content, &at, &children)) != 0) return r;
    if (there == 0) return 0;
    for (uint32_t steps = 0; maximumSteps == 0 || steps < maximumSteps; ++steps) {
        // A step function of 0 means the steps are not traced.
        if (stepFunction != 0) avi_edit_Trace(editor, stepFunction);
        avi_ContentFileName own{};
        if ((r = avi_edit_GetContentFileName(editor, content, &own)) != 0)
            return avi_edit_Fail(editor, function, r, __LINE__);
        // The name is compared first, so the reads of duration and times are spent only on
        // contents that share it. The comparison ends at the terminator or at the size of the
        // caller's name field.
        bool passes = own.rootCode == name->rootKind &&
                      std::strncmp(own.relName, name->relativeName, sizeof name->relativeName) == 0;
        if (passes && duration != nullptr) {
            uint32_t length = 0, created = 0;
            uint8_t overflow = 0;
            int16_t zone = 0;
            if ((r = avi_edit_GetContentDuration(editor, content, &length, &overflow)) != 0 ||
                (r = avi_sdk_GetContentCreationTime(owner, content, &created)) != 0 ||
                (r = avi_edit_GetEntryTimeZone(editor, content, &zone)) != 0)
                return avi_edit_Fail(editor, function, r, __LINE__);
            passes = length == *duration && avi_lib_IsSameDateTimeSec(created, zone, creation) != 0;
        }
        if (passes) {
            // the content's recorded size and time stamp against the caller's
            uint32_t state = 2;
            // The judge's mode is 1 when a duration was given and 0 otherwise. A content with the
            // right name that is not judged consistent does not end the search; an older one of
            // the same name can still match.
            if ((r = avi_edit_JudgeContentByInfo(editor, duration != nullptr ? 1 : 0, content, size[0], size[1],
                                                 stamp, &state)) != 0)
                return avi_edit_Fail(editor, function, r, __LINE__);
            passes = state == 0;
        }
        if (passes) {
            *position = at;
            *found = 1;
            // The count comes from the same call that delivered the content, either the
            // last-position read or the latest step back, so it belongs to the position returned.
            if (memberCount != nullptr) *memberCount = children;
            return 0;
        }
        uint8_t moved = 0;
        avi_ContentPosition to{};
        uint32_t scene = 0, left = 0;
        if ((r = avi_edit_StepBack(editor, category, 0, 0, &at, 0, &moved, &content, &to, &scene, &children,
                                   &left)) != 0)
            return avi_edit_Fail(editor, function, r, __LINE__);
        if (moved == 0) return 0;
        at = to;
    }
    return 0;
}

}  // namespace

uint32_t avi_edit_FindContentByName(avi_AVIndexEditor* editor, const avi_NameRecord* name, const uint32_t size[2],
                                    const avi_DateTime* stamp, uint32_t maximumSteps, uint8_t* found,
                                    avi_ContentPosition* position) {
    // Outputs are cleared here and not in the shared search, which would otherwise return its own
    // refusals with the caller's old values in place.
    uint32_t r = wk_enter(editor, kWkFindContentByName);
    if (r != 0) return r;
    if (found != nullptr) *found = 0;
    if (position != nullptr) *position = avi_ContentPosition{};
    // The null duration and creation time leave name, size and time stamp as the whole comparison,
    // and no member count is reported.
    return wk_find_by_name(editor, kWkFindContentByName, kWkNameSearchStep, kWkStill, name, nullptr, nullptr, size,
                           stamp, maximumSteps, found, position, nullptr);
}

uint32_t avi_edit_FindM2psContentByName(avi_AVIndexEditor* editor, const avi_NameRecord* name, uint32_t duration,
                                        const avi_DateTime* creation, const uint32_t size[2],
                                        const avi_DateTime* stamp, uint32_t maximumSteps, uint8_t* found,
                                        avi_ContentPosition* position, uint32_t* memberCount) {
    uint32_t r = wk_enter(editor, kWkFindM2psContentByName);
    if (r != 0) return r;
    if (found != nullptr) *found = 0;
    if (position != nullptr) *position = avi_ContentPosition{};
    if (memberCount != nullptr) *memberCount = 0;
    // Passing the address of the duration, never null even when its value is 0, is what turns on
    // the duration and creation time comparison.
    return wk_find_by_name(editor, kWkFindM2psContentByName, 0, kWkM2ps, name, &duration, creation, size, stamp,
                           maximumSteps, found, position, memberCount);
}
