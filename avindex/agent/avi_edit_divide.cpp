// The editor's movie division: the check that a content may be divided, an M2PS movie
// divided at a part boundary or at a time point, an AVCHD clip divided at a time point with
// its play item, the mark numbers the halves of a clip would get, and what became of two
// watched positions. The index divides the entries; the editor converts the halves, keeps
// the entry cache and play list 1's count, and records the edit. A failure once the index
// has changed asks for the original's restore and breaks the editor.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

// The numbers handed to the trace and error calls to tell which operation ran. The two inner
// numbers are traced by the shared divide bodies once the watch records are matched, while errors
// raised in those bodies still carry the number of the public call.
enum : uint32_t {
    kDivAvchd = 55,
    kDivM2ps = 56,
    kDivM2psAtPart = 57,
    kDivCheck = 58,
    kDivAvchdMarks = 59,
    kDivAvchdInner = 106,
    kDivM2psInner = 107,
    kDivWatchResult = 108,
};
// The kinds also index contSupport directly, so avi_edit_CheckDivide refuses any other value
// before it reads that array.
constexpr uint32_t kDivKindM2ps = 1;
constexpr uint32_t kDivKindAvchd = 2;
constexpr uint32_t kDivDateFolders = 0;
// The editor state set when a divide fails after the index may have been touched.
constexpr uint32_t kDivBroken = 10;
// How many entries one list call fetches. It also sizes arrays on the stack, so raising it costs
// stack space in div_clip_place and in avi_edit_CheckDivide.
constexpr uint32_t kDivBatch = 1024;
constexpr uint32_t kDivTrimBlocks = 1;
// The library's division modes: contents by frames, clips.
constexpr uint32_t kDivModeFrames = 1;
constexpr uint32_t kDivModeClips = 3;
// The item number under which a zero time base is logged.
constexpr uint32_t kDivItemTimeBase = 46;
// The report kinds of a watched position.
enum : uint32_t {
    // The order matters: avi_edit_GetDivideWatchResult takes any value up to
    // kDivReportFirstUnchanged as a known kind, so a new kind has to keep that comparison true.
    kDivReportFirst = 0,
    kDivReportSecond = 1,
    kDivReportPrevious = 2,
    kDivReportFirstUnchanged = 3,
};

// The shared opening of the divide calls and the marks query. Any error returned from here is
// already reported, so callers pass it on as it is. A null editor is logged without a handle, as
// there is no editor to trace or to fail on.
uint32_t div_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    const uint32_t r = avi_edit_CheckState(editor, function);
    return r != 0 ? avi_edit_Fail(editor, function, r, __LINE__) : 0;
}

// A failure once the index may have changed: reported, the original to be restored, the
// editor broken.
uint32_t div_break(avi_AVIndexEditor* editor, uint32_t function, uint32_t error, uint32_t line) {
    // The error is reported first, then the state changes. The caller's own error code is
    // returned, so the cause of the break is what the application sees.
    avi_edit_Fail(editor, function, error, line);
    if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
    avi_edit_SetState(editor, kDivBroken);
    return error;
}

// The set definition's limits of a kind: contents, and items of a play list.
uint32_t div_content_limit(uint32_t kind) {
    // The limit tables are ordered differently from the kind numbers: AVCHD, kind 2, is at index 0
    // and M2PS, kind 1, at index 1. Indexing them with the kind itself would read the wrong limit.
    return CS_AviSetDef::GetSetSpec()->entryLimits[kind == kDivKindAvchd ? 0 : 1];
}
uint32_t div_item_limit(uint32_t kind) { return CS_AviSetDef::GetSetSpec()->typeLimits[kind == kDivKindAvchd ? 0 : 1]; }

// A duration in the index's units, saturated; 4114 for a time base of 0.
uint32_t div_ticks(avi_AVIndexEditor* editor, uint32_t milliseconds, uint32_t* ticks) {
    // The time base is a divisor taken from the set definition, so zero is caught and logged
    // before the division.
    const uint32_t base = CS_AviSetDef::GetSetSpec()->durationTimeScale;
    if (base == 0) {
        avi_edit_Param(editor, kDivItemTimeBase, base);
        return AVI_ERR_INTERNAL;
    }
    // Multiplying in 64 bits before dividing keeps both the precision and the high bits. With a
    // defaultValue of 90000 and a base of 1000, 2000 ms gives 180000, and 47721859 ms gives
    // 4294967310, which is above 32 bits and is stored as 0xFFFFFFFF.
    const uint64_t scaled = uint64_t{milliseconds} * editor->values.defaultValue / base;
    *ticks = scaled > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(scaled);
    return 0;
}

// Converts the caller's description of one half into the library's form. Both halves are converted
// before the library is called, so a bad date or time base is refused while the index is still
// untouched.
uint32_t div_m2ps_half(avi_AVIndexEditor* editor, const avi_M2psHalf& in, qmf_AviDividedHalf* out) {
    *out = qmf_AviDividedHalf{};
    uint32_t range = 0;
    // The creation time goes through the local conversion, the two file times through the plain
    // one. The steps are chained on r, so the first failure skips the rest and its code is
    // returned.
    uint32_t r = avi_lib_LocalDateTimeToSec(&in.dateTime, &out->creationTime);
    if (r == 0) r = div_ticks(editor, in.durationMs, &out->length);
    if (r == 0) r = avi_lib_DateTimeToSec(&in.fileCreation, &out->fileCreationTime, &range);
    if (r == 0) r = avi_lib_DateTimeToSec(&in.fileModification, &out->fileModificationTime, &range);
    if (r != 0) return r;
    out->fileSizeHigh = in.sizeHigh;
    out->fileSizeLow = in.sizeLow;
    out->directoryKind = in.directoryKind;
    // The size comes from the destination, so the source path must be at least as large as the
    // library's field.
    std::memcpy(out->path, in.path, sizeof out->path);
    // The additional block is optional. Without the flag, thirdBlock and third keep the zeros from
    // the reset above.
    if (in.extraFlag != 0) {
        out->thirdBlock = 1;
        r = avi_common_ToLibAdditionalInfo(editor->log, &in.extra, &out->third);
    }
    return r;
}

// An AVCHD half carries no file times, sizes, directory or path here, so those fields stay zero.
// The clip's new place is described by the mark positions, which div_check_marks tests separately.
uint32_t div_avchd_half(avi_AVIndexEditor* editor, const avi_AvchdHalf& in, qmf_AviDividedHalf* out) {
    *out = qmf_AviDividedHalf{};
    uint32_t r = avi_lib_LocalDateTimeToSec(&in.dateTime, &out->creationTime);
    if (r == 0) r = div_ticks(editor, in.durationMs, &out->length);
    if (r == 0 && in.extraFlag != 0) {
        out->thirdBlock = 1;
        r = avi_common_ToLibAdditionalInfo(editor->log, &in.extra, &out->third);
    }
    return r;
}

// The single MPLS entry that holds a clip (none 4121, several: the caller's code) and the
// clip's place (from 1) among its clips (not there 4121).
uint32_t div_clip_place(avi_AVIndexEditor* editor, qmf_AviEntryId clip, uint32_t several, qmf_AviEntryId* mpls,
                        uint32_t* place) {
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t count = 0;
    // The reference is followed both ways: from the clip back to the entry that refers to it, then
    // from that entry forward through its clips to find the place. More than one referring entry
    // would leave the place ambiguous, so it is refused with the code the caller chose.
    uint32_t r = avi_sdk_GetReferenceSrcEntryCount(owner, clip, &count);
    if (r != 0) return r;
    if (count == 0) return AVI_ERR_NOT_ONE;
    if (count > 1) return several;
    if ((r = avi_sdk_GetReferenceSrcEntryList(owner, clip, 0, 1, mpls)) != 0) return r;
    uint32_t clips = 0;
    if ((r = avi_sdk_GetReferenceDstEntryCount(owner, *mpls, &clips)) != 0) return r;
    qmf_AviEntryId batch[kDivBatch];
    for (uint32_t start = 0; start < clips; start += kDivBatch) {
        // The last batch may be short: 2500 clips are read as 1024, 1024 and 452.
        const uint32_t n = clips - start < kDivBatch ? clips - start : kDivBatch;
        if ((r = avi_sdk_GetReferenceDstEntryList(owner, *mpls, start, n, batch)) != 0) return r;
        for (uint32_t i = 0; i < n; ++i) {
            // The first match decides the place. A clip at offset 2 of the second batch has the
            // place 1024 + 2 + 1 = 1027.
            if (batch[i] != clip) continue;
            *place = start + i + 1;
            return 0;
        }
    }
    // The entry refers to the clip but does not list it, or lists nothing; this gets the same code
    // as a clip without a referring entry.
    return AVI_ERR_NOT_ONE;
}

// The halves' mark positions against the clip's place: the first half at play item t - 1 of
// the clip's MPLS entry m (from 1 in the entry cache), the second at t of the same entry.
uint32_t div_check_marks(avi_AVIndexEditor* editor, qmf_AviEntryId clip, uint32_t several,
                         const avi_MarkPosition& first, const avi_MarkPosition& second, qmf_AviEntryId* mpls) {
    // Tests that the caller's idea of where the halves belong agrees with the index and the cache
    // before a divide relies on it. On success mpls holds the clip's MPLS entry, which the callers
    // need for its marks.
    uint32_t place = 0, position = 0, marks = 0;
    uint32_t r = div_clip_place(editor, clip, several, mpls, &place);
    if (r != 0) return r;
    // The cache's own error is replaced by an internal one: an entry found in the index but
    // missing in the cache means that the two disagree.
    if (avi_cache_GetMplsEntryPos(editor->values.pEntryCache, *mpls, &position, &marks) != 0 || position == 0)
        return AVI_ERR_INTERNAL;
    // Cache positions and places count from 1, the caller's indexes from 0. For the third clip of
    // the second MPLS entry, both halves need mplsIndex 1, the first half playItemIndex 2 and the
    // second playItemIndex 3.
    if (position != first.mplsIndex + 1 || first.mplsIndex != second.mplsIndex) return AVI_ERR_DIVIDE_MISMATCH;
    if (place != first.playItemIndex + 1 || place != second.playItemIndex) return AVI_ERR_DIVIDE_MISMATCH;
    return 0;
}

// After a divide: both halves trimmed, the kind's count and newest entries, play list 1's
// item count when it holds the content, the edit recorded.
uint32_t div_settle(avi_AVIndexEditor* editor, uint32_t kind, qmf_AviEntryId content, qmf_AviEntryId copy,
                    uint8_t inFirstPlayList, uint32_t seconds, int16_t zone) {
    // Runs after the library has divided, so callers treat any failure here as a break. The order
    // is index first, then the cached counts and newest entries, and the modification time last,
    // so the edit is recorded only when the rest has succeeded.
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    uint32_t r = avi_sdk_TrimEntryBlocks(owner, content, kDivTrimBlocks);
    if (r == 0) r = avi_sdk_TrimEntryBlocks(owner, copy, kDivTrimBlocks);
    if (r == 0) r = avi_cache_IncContentNum(cache, kind);
    if (r == 0) r = avi_edit_RefreshLastEntries(editor, kind);
    // The item count is read back from the index rather than raised by one: the flag says that the
    // content is in the list, not how often, and each occurrence becomes two items.
    if (r == 0 && inFirstPlayList != 0) {
        uint32_t items = 0;
        r = avi_sdk_GetPlayListItemEntryCount(owner, avi_cache_GetPlaylistFolder(cache, kind), &items);
        if (r == 0) r = avi_cache_SetPlaylistContentNum(cache, kind, items);
    }
    if (r == 0) r = avi_edit_SetModifyTime(editor, seconds, zone);
    return r;
}

// The watch records matched against the content at the path (and division point) before
// anything changes; no records, nothing found.
uint32_t div_match(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* path, uint32_t divisionPoint,
                   const avi_DivideWatch* watches, uint8_t found[2]) {
    // Both flags are cleared first, so a caller without watch records gets "not found" for both
    // and the later report has nothing to do. Otherwise watches must hold two records.
    found[0] = found[1] = 0;
    if (watches == nullptr) return 0;
    for (int i = 0; i < 2; ++i) {
        const avi_ResumeRecord& c = watches[i].content;
        const uint32_t r = avi_edit_IsSameContent(editor, kind, path, divisionPoint, c.name, c.valid, c.entry,
                                                  c.keyHigh, c.keyLow, c.creation, c.duration, &found[i]);
        if (r != 0) return r;
    }
    return 0;
}

// Runs last, when index and cache are already settled. A failure is therefore reported without
// breaking the editor or asking for a restore: the division stands even though the call returns an
// error.
uint32_t div_report(avi_AVIndexEditor* editor, uint32_t function, uint32_t kind, const avi_DivideWatch* watches,
                    const uint32_t* reportKinds, const uint8_t found[2], qmf_AviEntryId first, qmf_AviEntryId second,
                    const avi_ContentPosition* path, uint32_t divisionPoint, avi_DivideWatchResult* results) {
    if (watches == nullptr || results == nullptr) return 0;
    for (int i = 0; i < 2; ++i) {
        const uint32_t r = avi_edit_GetDivideWatchResult(editor, kind, found[i], watches[i].reportSelector,
                                                         reportKinds != nullptr ? reportKinds[i] : kDivReportPrevious,
                                                         first, second, path, divisionPoint, &results[i]);
        if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    }
    return 0;
}

// A given results pointer must have room for two entries, as both are written.
void div_clear_results(avi_DivideWatchResult* results) {
    if (results == nullptr) return;
    results[0] = avi_DivideWatchResult{};
    results[1] = avi_DivideWatchResult{};
}

// Stores through an optional output pointer. T is deduced from both arguments, so they must agree
// exactly; that is why callers write 0u or uint8_t{0} where a plain 0 would not compile.
template <typename T>
void div_set(T* out, T value) {
    if (out != nullptr) *out = value;
}

// The M2PS divide at a time point, the watches given or not.
uint32_t div_m2ps(avi_AVIndexEditor* editor, uint32_t function, const avi_ContentPosition* path,
                  uint32_t divisionPoint, const avi_M2psHalf* halves, uint8_t chain, uint32_t splitHigh,
                  uint32_t splitLow, const avi_DateTime* dateTime, const avi_DivideWatch* watches,
                  const uint32_t* reportKinds, avi_ContentPosition* firstHalf, avi_ContentPosition* secondHalf,
                  uint32_t* divisionPointOut, uint32_t* partsMoved, avi_DivideWatchResult* results) {
    // Done before the editor is checked, so a call refused by div_enter does not leave old watch
    // results behind.
    div_clear_results(results);
    uint32_t r = div_enter(editor, function);
    if (r != 0) return r;
    if (path == nullptr || halves == nullptr || dateTime == nullptr)
        return avi_edit_Fail(editor, function, AVI_ERR_INTERNAL, __LINE__);
    uint8_t found[2] = {};
    // The match has to come before the divide: the records are compared by creation time and
    // duration among other things, and the divide gives the halves new values for these.
    if ((r = div_match(editor, kDivKindM2ps, path, divisionPoint, watches, found)) != 0)
        return avi_edit_Fail(editor, function, r, __LINE__);
    avi_edit_Trace(editor, kDivM2psInner);
    // From here on a failing call leaves zeros in the position outputs, until the divide itself
    // has succeeded.
    div_set(firstHalf, avi_ContentPosition{0, 0});
    div_set(secondHalf, avi_ContentPosition{0, 0});
    div_set(divisionPointOut, 0u);
    div_set(partsMoved, 0u);
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t seconds = 0, parts = 0, count = 0;
    qmf_AviEntryId content = 0, copy = 0, firstEntry = 0, secondEntry = 0;
    uint8_t inFirst = 0;
    qmf_AviDividedHalf converted[2];
    // The chain stops at the first error, and nothing in it divides anything, so a failure is
    // reported without breaking the editor. The file is opened with 1 here, where the marks query,
    // which changes no entry, passes 0. The content must be resolved before avi_edit_CheckDivide
    // and the part count can use it.
    if ((r = avi_lib_LocalDateTimeToSec(dateTime, &seconds)) != 0 ||
        (r = avi_man_SetOrigPropFileOpen(owner, editor->head.pAviFileMan, 1)) != 0 ||
        (r = avi_edit_GetContentAt(editor, kDivKindM2ps, kDivDateFolders, path, &content, &count)) != 0 ||
        (r = avi_edit_CheckDivide(editor, kDivKindM2ps, content, &inFirst)) != 0 ||
        (r = div_m2ps_half(editor, halves[0], &converted[0])) != 0 ||
        (r = div_m2ps_half(editor, halves[1], &converted[1])) != 0 ||
        (r = avi_sdk_GetChildEntryCount(owner, content, &parts)) != 0)
        return avi_edit_Fail(editor, function, r, __LINE__);
    // The conditional binds last, so each branch is a whole test. With 4 parts the division point
    // may be 1 to 4; a content without parts accepts just 0.
    if (parts > 0 ? divisionPoint < 1 || divisionPoint > parts : divisionPoint != 0)
        return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    // With parts, the division point names the part that is cut, counted from 1, while the library
    // counts from 0. The first half's part is looked up again at the same path and number after
    // the divide, and the library returns the new part for the second half. A failed lookup is a
    // break, as the index has already changed.
    if (parts > 0) {
        qmf_AviEntryId newPart = 0;
        if ((r = avi_sdk_DivideContentFile(owner, content, divisionPoint - 1, kDivModeFrames, seconds, splitHigh,
                                           splitLow, chain, &converted[0], &converted[1], &copy, &newPart)) != 0 ||
            (r = avi_edit_GetContentPart(editor, kDivDateFolders, kDivKindM2ps, path, divisionPoint, &firstEntry)) !=
                0)
            return div_break(editor, function, r, __LINE__);
        secondEntry = newPart;
        // The cut part counts as moved, because its second piece goes to the new content. Dividing
        // part 3 of 5 gives 5 - 3 + 1 = 3.
        div_set(partsMoved, parts - divisionPoint + 1);
    } else {
        // Without parts the content itself is cut. It stays as the first half and the copy is the
        // second, so these two are the entries for the watch report.
        if ((r = avi_sdk_DivideContent(owner, content, kDivModeFrames, seconds, splitHigh, splitLow, chain,
                                       &converted[0], &converted[1], &copy)) != 0)
            return div_break(editor, function, r, __LINE__);
        firstEntry = content;
        secondEntry = copy;
    }
    // The second half takes the number right behind the first in the same date folder: dividing
    // content 5 gives 5 and 6.
    div_set(firstHalf, *path);
    div_set(secondHalf, avi_ContentPosition{path->dateNumber, path->contentNumber + 1});
    div_set(divisionPointOut, divisionPoint);
    // Passes the two whole contents, not firstEntry and secondEntry, which may be parts. Trimming
    // and play list items concern the contents.
    if ((r = div_settle(editor, kDivKindM2ps, content, copy, inFirst, seconds, dateTime->td)) != 0)
        return div_break(editor, function, r, __LINE__);
    return div_report(editor, function, kDivKindM2ps, watches, reportKinds, found, firstEntry, secondEntry, path,
                      divisionPoint, results);
}

// Follows the same course as div_m2ps, but works on a clip: it has no parts, so the division point
// is 0 throughout, and the mark positions must fit before anything is divided.
uint32_t div_avchd(avi_AVIndexEditor* editor, uint32_t function, const avi_ContentPosition* path,
                   const avi_AvchdHalf* halves, const avi_DateTime* dateTime, uint32_t splitHigh, uint32_t splitLow,
                   const avi_DivideWatch* watches, const uint32_t* reportKinds, avi_ContentPosition* firstHalf,
                   avi_ContentPosition* secondHalf, avi_DivideWatchResult* results) {
    div_clear_results(results);
    uint32_t r = div_enter(editor, function);
    if (r != 0) return r;
    if (path == nullptr || halves == nullptr || dateTime == nullptr)
        return avi_edit_Fail(editor, function, AVI_ERR_INTERNAL, __LINE__);
    uint8_t found[2] = {};
    if ((r = div_match(editor, kDivKindAvchd, path, 0, watches, found)) != 0)
        return avi_edit_Fail(editor, function, r, __LINE__);
    avi_edit_Trace(editor, kDivAvchdInner);
    div_set(firstHalf, avi_ContentPosition{0, 0});
    div_set(secondHalf, avi_ContentPosition{0, 0});
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t seconds = 0, count = 0, mark = 0;
    qmf_AviEntryId clip = 0, copy = 0, mpls = 0, atPath = 0, behind = 0;
    uint8_t inFirst = 0;
    qmf_AviDividedHalf converted[2];
    // The marks are checked after the clip is known and before the divide, since the clip's place
    // among the play items is what they are compared with. A clip in several MPLS entries is
    // reported as a mismatch here. The entry found is kept for the mark added below.
    if ((r = avi_lib_LocalDateTimeToSec(dateTime, &seconds)) != 0 ||
        (r = avi_man_SetOrigPropFileOpen(owner, editor->head.pAviFileMan, 1)) != 0 ||
        (r = avi_edit_GetContentAt(editor, kDivKindAvchd, kDivDateFolders, path, &clip, &count)) != 0 ||
        (r = avi_edit_CheckDivide(editor, kDivKindAvchd, clip, &inFirst)) != 0 ||
        (r = div_check_marks(editor, clip, AVI_ERR_DIVIDE_MISMATCH, halves[0].mark, halves[1].mark, &mpls)) != 0 ||
        (r = div_avchd_half(editor, halves[0], &converted[0])) != 0 ||
        (r = div_avchd_half(editor, halves[1], &converted[1])) != 0)
        return avi_edit_Fail(editor, function, r, __LINE__);
    if ((r = avi_sdk_DivideKind18Entry(owner, clip, kDivModeClips, seconds, splitHigh, splitLow, &converted[0],
                                       &converted[1], &copy)) != 0)
        return div_break(editor, function, r, __LINE__);
    // The positions given to the caller are derived, not returned by the library, so they are
    // looked up again: the clip must still be at its path and the copy directly behind it.
    // Anything else is a break, because the index has already been divided.
    const avi_ContentPosition next{path->dateNumber, path->contentNumber + 1};
    if ((r = avi_edit_GetContentAt(editor, kDivKindAvchd, kDivDateFolders, path, &atPath, &count)) != 0 ||
        (r = avi_edit_GetContentAt(editor, kDivKindAvchd, kDivDateFolders, &next, &behind, &count)) != 0)
        return div_break(editor, function, r, __LINE__);
    if (atPath != clip || behind != copy) return div_break(editor, function, AVI_ERR_INTERNAL, __LINE__);
    div_set(firstHalf, *path);
    div_set(secondHalf, next);
    // The clip's MPLS entry now has one more play item, so its cached mark count has to follow.
    // Without this, later mark numbers taken from the cache would no longer fit the index.
    if ((r = avi_cache_AddMark(editor->values.pEntryCache, mpls, &mark)) != 0 ||
        (r = div_settle(editor, kDivKindAvchd, clip, copy, inFirst, seconds, dateTime->td)) != 0)
        return div_break(editor, function, r, __LINE__);
    return div_report(editor, function, kDivKindAvchd, watches, reportKinds, found, clip, copy, path, 0, results);
}

}  // namespace

// Resolves a position to a content or one of its parts. A partIndex of 0 gives the content itself,
// other values count parts from 1, and one beyond the last part is an internal error.
uint32_t avi_edit_GetContentPart(avi_AVIndexEditor* editor, uint32_t listKind, uint32_t kind,
                                 const avi_ContentPosition* position, uint32_t partIndex, qmf_AviEntryId* entry) {
    div_set(entry, qmf_AviEntryId{0});
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    if (entry == nullptr) return AVI_ERR_INTERNAL;
    qmf_AviEntryId content = 0;
    uint32_t count = 0;
    uint32_t r = avi_edit_GetContentAt(editor, kind, listKind, position, &content, &count);
    // Handles both early ends: a failed lookup returns its error with the entry still zero, and a
    // partIndex of 0 returns the content.
    if (r != 0 || partIndex == 0) {
        if (r == 0) *entry = content;
        return r;
    }
    uint32_t parts = 0;
    if ((r = avi_sdk_GetChildEntryCount(editor->head.owner, content, &parts)) != 0) return r;
    if (parts < partIndex) return AVI_ERR_INTERNAL;
    return avi_sdk_GetChildEntryList(editor->head.owner, content, partIndex - 1, 1, entry);
}

// Decides whether a division would still fit, changing nothing in the index. It looks at the kind,
// the number of contents and, if play lists hold the content, the room in each list. It reports
// its own failures, so the divide calls report them a second time under their own number.
uint32_t avi_edit_CheckDivide(avi_AVIndexEditor* editor, uint32_t kind, qmf_AviEntryId content,
                              uint8_t* inFirstPlayList) {
    constexpr uint32_t fn = kDivCheck;
    div_set(inFirstPlayList, uint8_t{0});
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    avi_edit_Trace(editor, fn);
    if (kind != kDivKindM2ps && kind != kDivKindAvchd) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    avi_EntryCache* cache = editor->values.pEntryCache;
    // A division adds one content, so the count must be strictly below the limit: with a limit of
    // 100, 99 contents pass and 100 do not.
    if (editor->head.contSupport[kind] == 0 || avi_cache_GetContentNum(cache, kind) >= div_content_limit(kind))
        return avi_edit_Fail(editor, fn, AVI_ERR_KIND, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t holders = 0;
    uint32_t r = avi_sdk_GetPlayListFolderEntryCount(owner, content, &holders);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    // A content that no play list holds needs no room in one, so the walk through the lists is
    // skipped and the flag stays 0.
    if (holders == 0) return 0;
    const qmf_AviEntryId category = avi_cache_GetPlaylistCategoryFolder(cache, kind);
    uint32_t lists = 0;
    if ((r = avi_sdk_GetPlayListFolderCount(owner, category, &lists)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    const uint32_t limit = div_item_limit(kind);
    qmf_AviEntryId batch[kDivBatch];
    // Walks the lists of the kind one at a time, as each has its own item limit. The same content
    // may be in one list several times, so its occurrences are counted over all batches before the
    // limit is tested.
    for (uint32_t l = 0; l < lists; ++l) {
        qmf_AviEntryId list = 0;
        uint32_t items = 0, occurrences = 0;
        if ((r = avi_sdk_GetPlayListFolderList(owner, category, l, 1, &list)) != 0 ||
            (r = avi_sdk_GetPlayListItemEntryCount(owner, list, &items)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        for (uint32_t start = 0; start < items; start += kDivBatch) {
            const uint32_t n = items - start < kDivBatch ? items - start : kDivBatch;
            if ((r = avi_sdk_GetPlayListItemEntryList(owner, list, start, n, batch)) != 0)
                return avi_edit_Fail(editor, fn, r, __LINE__);
            for (uint32_t i = 0; i < n; ++i) occurrences += batch[i] == content ? 1 : 0;
        }
        // The list at index 0 is play list 1, whose item count is kept in the cache. The flag
        // tells div_settle to refresh that count.
        if (l == 0 && occurrences > 0 && inFirstPlayList != nullptr) *inFirstPlayList = 1;
        // each of the content's items becomes two
        if (uint64_t{occurrences} + items > limit) return avi_edit_Fail(editor, fn, AVI_ERR_PLAYLIST_FULL, __LINE__);
    }
    return 0;
}

// Divides between two parts, so no part is cut and no halves need describing. partNumber is the
// first part of the second half, counted from 1.
uint32_t avi_edit_DivideM2PSContentAtPart(avi_AVIndexEditor* editor, const avi_ContentPosition* path,
                                          uint32_t partNumber, const avi_DateTime* dateTime,
                                          avi_ContentPosition* firstHalf, avi_ContentPosition* secondHalf,
                                          uint32_t* divisionPoint, uint32_t* partsMoved) {
    constexpr uint32_t fn = kDivM2psAtPart;
    div_set(firstHalf, avi_ContentPosition{0, 0});
    div_set(secondHalf, avi_ContentPosition{0, 0});
    div_set(divisionPoint, 0u);
    div_set(partsMoved, 0u);
    uint32_t r = div_enter(editor, fn);
    if (r != 0) return r;
    if (path == nullptr || dateTime == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t seconds = 0, count = 0, parts = 0;
    qmf_AviEntryId content = 0, copy = 0;
    uint8_t inFirst = 0;
    if ((r = avi_lib_LocalDateTimeToSec(dateTime, &seconds)) != 0 ||
        (r = avi_man_SetOrigPropFileOpen(owner, editor->head.pAviFileMan, 1)) != 0 ||
        (r = avi_edit_GetContentAt(editor, kDivKindM2ps, kDivDateFolders, path, &content, &count)) != 0 ||
        (r = avi_sdk_GetChildEntryCount(owner, content, &parts)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    // Part 1 is refused because the first half would be left empty. With 5 parts, the numbers 2 to
    // 5 are accepted.
    if (parts == 0 || partNumber < 2 || partNumber > parts) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    if ((r = avi_edit_CheckDivide(editor, kDivKindM2ps, content, &inFirst)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    // partNumber - 1 is the index from 0 of the first part to move. For part 3 of 5 the library
    // gets 2, the division point returned is 2, the last part that stays, and partsMoved is 5 - 3
    // + 1 = 3.
    if ((r = avi_sdk_DivideContentAtFile(owner, content, partNumber - 1, kDivModeFrames, seconds, &copy)) != 0)
        return div_break(editor, fn, r, __LINE__);
    div_set(firstHalf, *path);
    div_set(secondHalf, avi_ContentPosition{path->dateNumber, path->contentNumber + 1});
    div_set(divisionPoint, partNumber - 1);
    div_set(partsMoved, parts - partNumber + 1);
    if ((r = div_settle(editor, kDivKindM2ps, content, copy, inFirst, seconds, dateTime->td)) != 0)
        return div_break(editor, fn, r, __LINE__);
    return 0;
}

uint32_t avi_edit_DivideM2PSContent(avi_AVIndexEditor* editor, const avi_ContentPosition* path, uint32_t divisionPoint,
                                    const avi_M2psHalf halves[2], uint8_t chain, uint32_t splitHigh,
                                    uint32_t splitLow, const avi_DateTime* dateTime, const avi_DivideWatch watches[2],
                                    const uint32_t reportKinds[2], avi_ContentPosition* firstHalf,
                                    avi_ContentPosition* secondHalf, uint32_t* divisionPointOut, uint32_t* partsMoved,
                                    avi_DivideWatchResult results[2]) {
    // This form promises a watch report, so the three watch arguments are required. A null editor
    // skips the test and is left to div_enter, which can log it without a handle.
    if (editor != nullptr && (watches == nullptr || reportKinds == nullptr || results == nullptr))
        return avi_edit_Fail(editor, kDivM2ps, AVI_ERR_INTERNAL, __LINE__);
    return div_m2ps(editor, kDivM2ps, path, divisionPoint, halves, chain, splitHigh, splitLow, dateTime, watches,
                    reportKinds, firstHalf, secondHalf, divisionPointOut, partsMoved, results);
}

uint32_t avi_edit_DivideM2PSContentNoWatch(avi_AVIndexEditor* editor, const avi_ContentPosition* path,
                                           uint32_t divisionPoint, const avi_M2psHalf halves[2], uint8_t chain,
                                           uint32_t splitHigh, uint32_t splitLow, const avi_DateTime* dateTime,
                                           avi_ContentPosition* firstHalf, avi_ContentPosition* secondHalf,
                                           uint32_t* divisionPointOut, uint32_t* partsMoved) {
    // Null watches make the match find nothing and the report return at once, so the rest of the
    // divide is the same. Errors carry the same function number as in the form with watches.
    return div_m2ps(editor, kDivM2ps, path, divisionPoint, halves, chain, splitHigh, splitLow, dateTime, nullptr,
                    nullptr, firstHalf, secondHalf, divisionPointOut, partsMoved, nullptr);
}

uint32_t avi_edit_DivideAVCHDContent(avi_AVIndexEditor* editor, const avi_ContentPosition* path,
                                     const avi_AvchdHalf halves[2], const avi_DateTime* dateTime, uint32_t splitHigh,
                                     uint32_t splitLow, const avi_DivideWatch watches[2],
                                     const uint32_t reportKinds[2], avi_ContentPosition* firstHalf,
                                     avi_ContentPosition* secondHalf, avi_DivideWatchResult results[2]) {
    // As with M2PS, the watch arguments are required before any work starts, and a null editor is
    // left to div_enter.
    if (editor != nullptr && (watches == nullptr || reportKinds == nullptr || results == nullptr))
        return avi_edit_Fail(editor, kDivAvchd, AVI_ERR_INTERNAL, __LINE__);
    return div_avchd(editor, kDivAvchd, path, halves, dateTime, splitHigh, splitLow, watches, reportKinds, firstHalf,
                     secondHalf, results);
}

uint32_t avi_edit_DivideAVCHDContentNoWatch(avi_AVIndexEditor* editor, const avi_ContentPosition* path,
                                            const avi_AvchdHalf halves[2], const avi_DateTime* dateTime,
                                            uint32_t splitHigh, uint32_t splitLow, avi_ContentPosition* firstHalf,
                                            avi_ContentPosition* secondHalf) {
    // Without watches div_avchd skips the match and the report; the mark check and the divide are
    // unchanged.
    return div_avchd(editor, kDivAvchd, path, halves, dateTime, splitHigh, splitLow, nullptr, nullptr, firstHalf,
                     secondHalf, nullptr);
}

// Answers in advance what a divide would yield, running the same division and mark checks without
// dividing. The first mark number is the MPLS entry's base plus the second half's play item index:
// a base of 7 and an index of 3 give 10, and the next is 11.
uint32_t avi_edit_GetAVCHDDivideMarks(avi_AVIndexEditor* editor, const avi_ContentPosition* path,
                                      const avi_MarkPosition* firstHalfMark, const avi_MarkPosition* secondHalfMark,
                                      uint32_t* markNumber, uint32_t* nextMarkNumber, avi_ContentPosition* firstHalf,
                                      avi_ContentPosition* secondHalf) {
    constexpr uint32_t fn = kDivAvchdMarks;
    div_set(markNumber, 0u);
    div_set(nextMarkNumber, 0u);
    div_set(firstHalf, avi_ContentPosition{0, 0});
    div_set(secondHalf, avi_ContentPosition{0, 0});
    uint32_t r = div_enter(editor, fn);
    if (r != 0) return r;
    if (path == nullptr || firstHalfMark == nullptr || secondHalfMark == nullptr || markNumber == nullptr ||
        nextMarkNumber == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    qmf_AviEntryId clip = 0, mpls = 0;
    uint32_t count = 0, base = 0;
    uint8_t inFirst = 0;
    // A clip in several MPLS entries is reported as unexpected here, not as a mismatch as in the
    // divide.
    if ((r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0)) != 0 ||
        (r = avi_edit_GetContentAt(editor, kDivKindAvchd, kDivDateFolders, path, &clip, &count)) != 0 ||
        (r = avi_edit_CheckDivide(editor, kDivKindAvchd, clip, &inFirst)) != 0 ||
        (r = div_check_marks(editor, clip, AVI_ERR_UNEXPECTED, *firstHalfMark, *secondHalfMark, &mpls)) != 0 ||
        (r = avi_cache_GetMarkBase(editor->values.pEntryCache, mpls, &base)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    *markNumber = secondHalfMark->playItemIndex + base;
    *nextMarkNumber = *markNumber + 1;
    // The same positions the divide would report, filled in once the checks have passed.
    div_set(firstHalf, *path);
    div_set(secondHalf, avi_ContentPosition{path->dateNumber, path->contentNumber + 1});
    return 0;
}

// Works out which entry a watched position should now refer to and describes it. The divide must
// already be done, as the entries and the step back refer to the divided index.
uint32_t avi_edit_GetDivideWatchResult(avi_AVIndexEditor* editor, uint32_t kind, uint8_t found, uint8_t reportSelector,
                                       uint32_t reportKind, qmf_AviEntryId firstHalfEntry,
                                       qmf_AviEntryId secondHalfEntry, const avi_ContentPosition* firstHalfPath,
                                       uint32_t divisionPoint, avi_DivideWatchResult* result) {
    constexpr uint32_t fn = kDivWatchResult;
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    avi_edit_Trace(editor, fn);
    if (result == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *result = avi_DivideWatchResult{};
    // A record that did not match gets an all-zero result and no error, before the report kind is
    // even looked at.
    if (found == 0) return 0;
    result->found = 1;
    qmf_AviEntryId entry = 0;
    uint8_t changed = 0;
    // A selector of 0 allows just the previous entry. A known kind that is not allowed here is a
    // range error, an unknown one an internal error.
    if (reportSelector == 0 && reportKind != kDivReportPrevious)
        return avi_edit_Fail(editor, fn, reportKind <= kDivReportFirstUnchanged ? AVI_ERR_RANGE : AVI_ERR_INTERNAL,
                             __LINE__);
    // The kinds differ in the entry chosen and in the changed flag, which is set just for the
    // first and second halves. The other two leave it 0.
    switch (reportKind) {
        case kDivReportFirst: entry = firstHalfEntry, changed = 1; break;
        case kDivReportSecond: entry = secondHalfEntry, changed = 1; break;
        case kDivReportFirstUnchanged: entry = firstHalfEntry; break;
        // Steps back one place from the first half's path and division point and reports the entry
        // found there. When nothing lies in front, the call still succeeds with found at 1 and the
        // other fields zero.
        case kDivReportPrevious: {
            if (firstHalfPath == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
            uint8_t moved = 0;
            avi_ContentPosition at{};
            uint32_t scene = 0, children = 0, left = 0;
            const uint32_t r = avi_edit_StepBack(editor, kind, kDivDateFolders, 1, firstHalfPath, divisionPoint,
                                                 &moved, &entry, &at, &scene, &children, &left);
            if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
            if (moved == 0) return 0;  // nothing in front: zeros
            break;
        }
        default: return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    }
    if (entry == 0) return 0;
    CS_AviAcsr* owner = editor->head.owner;
    // The values are read into locals and copied once the four reads have succeeded, so a failed
    // read leaves nothing but found set in the result.
    uint32_t high = 0, low = 0, created = 0, duration = 0, local = 0;
    int16_t zone = 0;
    uint32_t r = avi_sdk_GetContentId(owner, entry, &high, &low);
    if (r == 0) r = avi_edit_GetEntryTimeZone(editor, entry, &zone);
    if (r == 0) r = avi_sdk_GetContentCreationTime(owner, entry, &created);
    if (r == 0) r = avi_sdk_GetContentDuration(owner, entry, &duration);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    result->entry = entry;
    result->contentIdLow = low;
    result->contentIdHigh = high;
    // The entry stores its creation time in UTC seconds, so its own time zone is read above and
    // used to give the caller a local date and time.
    avi_lib_UtcSecToLocalDateTime(created, zone, editor->values.defaultTzOffset, &result->dateTime, &local);
    result->changed = changed;
    result->duration = duration;
    return 0;
}
