// The editor's queries of the contents of one date (one play list): their ids, the still
// list's access paths, file sizes and file states, the summed playing time of a run, the
// creation time of the first; a content's access path, the one before or after it, its file's
// attributes and its entry's attributes; and under them a date's content count and a content
// by its position.
#include <cstring>
#include <initializer_list>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

// Each query hands its own code to dc_enter, avi_edit_CheckState and avi_edit_Fail, so a trace or
// a logged failure can be tied to the query that was running. A new query needs a value of its own
// here.
enum : uint32_t {
    kDcGetDateFirstCreationTime = 157,
    kDcGetDateDurationTime = 158,
    kDcGetDateContentList = 170,
    kDcGetAccessPath = 172,
    kDcGetNextAccessPath = 173,
    kDcGetPrevAccessPath = 174,
    kDcGetContentFileAttribute = 181,
    kDcGetDateFileSizesAndStates = 199,
    kDcGetDateFileStatesAndPaths = 200,
    kDcGetDateFileSizes = 201,
    kDcGetDateAccessPaths = 202,
    kDcGetEntryAttribute = 221,
};
// Upper limit on the ids fetched by one avi_edit_GetFolderContents call. It also sizes the id
// arrays held on the stack, so raising it raises the stack use of each function that walks a date.
constexpr uint32_t kDcBatch = 1024;
constexpr uint32_t kDcStill = 0;
constexpr uint32_t kDcAvchd = 2;
// Item number handed to avi_edit_Param when a playing time cannot be scaled because the time scale
// or its divisor is zero.
constexpr uint32_t kDcItemNoTimeBase = 46;

// First call of the queries that take a function code, made before anything reads through the
// editor. A null editor is logged through the library call with a null first argument, as there is
// no editor to report on; otherwise the call is traced and 0 lets the query go on.
uint32_t dc_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    return 0;
}
// Runs after the argument checks and before the first list count or entry is read, so a refused
// call does not get as far as the file.
uint32_t dc_open(avi_AVIndexEditor* editor) {
    return avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
}
// The result is the highest valid date number for this category and list kind. Dates count from 1,
// so callers refuse 0 and anything above it.
uint32_t dc_dates(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind) {
    return avi_cache_GetNumOfList(editor->values.pEntryCache, category, listKind);
}

// What the editor's judge says of a content's file (of its member files for one that has
// them): state 0 consistent, 1 inconsistent, 2 missing, the read-only flag and the size on
// the medium, and the name of a content's own file.
struct DcFileCheck {
    avi_ContentFileName name;
    uint32_t state;
    uint8_t readOnly;
    uint64_t size;
};
constexpr uint32_t kDcJudgeMode = 0;  // size, then the strict flag and the date decide
uint32_t dc_check(avi_AVIndexEditor* editor, qmf_AviEntryId content, DcFileCheck* check) {
    *check = DcFileCheck{};
    // The default is missing (2), not the zero that the value initialisation gives, because zero
    // would mean consistent. If the judge succeeds without setting a state, the content is not
    // taken for a good one.
    check->state = 2;
    return avi_edit_JudgeContentTree(editor, kDcJudgeMode, content, &check->state, &check->readOnly, &check->size,
                                     &check->name);
}

// The still list's date d from content s: the folder's content count, the run's length, and
// each content of the run handed to the visitor in batches (false from it ends the walk).
template <typename Visit>
uint32_t dc_still_run(avi_AVIndexEditor* editor, uint32_t function, uint32_t d, uint32_t s, uint32_t count,
                      uint32_t* contentCount, uint32_t* runLength, Visit visit) {
    // The visitor gets the 0-based index within the run and the file check. Any nonzero code it
    // returns stops the walk and becomes the result; 0 carries on. What earlier visits stored
    // stays in the caller's arrays, and contentCount and runLength may be null.
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r != 0) return r;
    if ((r = dc_open(editor)) != 0) return r;
    // The file must already be open here, as the date count that limits d is read only after
    // dc_open.
    if (d == 0 || d > dc_dates(editor, kDcStill, 0)) return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    qmf_AviEntryId folder = 0;
    uint32_t c = 0;
    if ((r = avi_edit_GetDateFolderAt(editor, kDcStill, 0, d, &folder, &c)) != 0) return r;
    // The count is handed out before s is checked, so a caller whose start is refused or lies past
    // the end still learns how many contents the date holds.
    if (contentCount != nullptr) *contentCount = c;
    // An empty date has its own error code, tested before s, so it is reported as empty whatever
    // start was asked for.
    if (c == 0) return avi_edit_Fail(editor, function, AVI_ERR_NOT_ONE, __LINE__);
    if (s == 0) return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    // A start past the last content is only printed as an error and returns success. The visitor
    // never runs and runLength keeps the zero set by the caller, so a zero count is the sign of
    // it.
    if (s > c) {
        CS_AviMon::PrintError("ContentId is Over ContentsOfDate", c);
        return 0;
    }
    // The run is cut at the end of the date. With c = 10, s = 8 and count = 5, only contents 8, 9
    // and 10 are left, so n = 3. Comparing with c - s + 1, which cannot wrap as s is between 1 and
    // c, avoids the overflow that s + count could have. A count of 0 gives an empty run.
    const uint32_t n = count < c - s + 1 ? count : c - s + 1;
    if (runLength != nullptr) *runLength = n;
    qmf_AviEntryId ids[kDcBatch];
    // A run of 2500 is fetched as 1024, 1024 and 452 ids. The last batch is shortened so that no
    // ids past the run are asked for.
    for (uint32_t b = 0; b < n; b += kDcBatch) {
        const uint32_t batch = n - b < kDcBatch ? n - b : kDcBatch;
        // s counts from 1 but the folder offset counts from 0, hence s - 1. With s = 8, the first
        // batch starts at offset 7.
        if ((r = avi_edit_GetFolderContents(editor, kDcStill, 0, folder, s - 1 + b, batch, ids)) != 0) return r;
        for (uint32_t i = 0; i < batch; ++i) {
            DcFileCheck check;
            if ((r = dc_check(editor, ids[i], &check)) != 0) return r;
            // b + i runs on across batches: the first content of the second batch is visited as
            // 1024, not as 0. Visitors that store by index depend on this.
            if ((r = visit(b + i, check)) != 0) return r;
        }
    }
    return 0;
}

}  // namespace

// ---- a date's contents and a content by its position ---------------------------------------

uint32_t avi_edit_CountDateContents(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind, uint32_t number,
                                    uint32_t* countOut) {
    // The folder entry is looked up on the way but dropped, as only the count is wanted. Unlike
    // the traced queries, this makes no dc_enter, state check or dc_open call of its own.
    qmf_AviEntryId folder = 0;
    return avi_edit_GetDateFolderAt(editor, category, listKind, number, &folder, countOut);
}

// Takes the date's folder entry instead of its number, for callers that have already found the
// folder.
uint32_t avi_edit_CountFolderContents(avi_AVIndexEditor* editor, uint32_t category, qmf_AviEntryId dateFolder,
                                      uint32_t* countOut) {
    return avi_edit_GetFolderContentCount(editor, category, dateFolder, countOut);
}

// Despite its name, this only looks up the content at a position and passes on its entry and the
// content count, by forwarding to avi_edit_GetContentAt.
uint32_t avi_edit_RegisterEntry(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                const avi_ContentPosition* position, qmf_AviEntryId* contentEntryOut,
                                uint32_t* contentCountOut) {
    return avi_edit_GetContentAt(editor, category, listKind, position, contentEntryOut, contentCountOut);
}

// ---- the still list's files ------------------------------------------------------------------

uint32_t avi_edit_GetDateAccessPaths(avi_AVIndexEditor* editor, uint32_t d, uint32_t s, uint32_t count,
                                     uint16_t pathLength, char** paths, uint32_t* delivered, uint32_t* runLength,
                                     uint32_t* contentCount) {
    // Paths are packed: only consistent contents take a slot, so a slot number does not tell which
    // content it belongs to. If a run of three has states 0, 2, 0, paths[0] and paths[1] belong to
    // the first and third contents, delivered is 2 and runLength is 3.
    uint32_t r = dc_enter(editor, kDcGetDateAccessPaths);
    if (r != 0) return r;
    // Outputs are zeroed before any argument is refused, so a caller that gets an error does not
    // read old counts. Null ones are skipped here and judged below.
    for (uint32_t* out : {delivered, runLength, contentCount})
        if (out != nullptr) *out = 0;
    // Only paths and delivered are required. runLength and contentCount may be null, which
    // dc_still_run allows for.
    if (paths == nullptr || delivered == nullptr)
        return avi_edit_Fail(editor, kDcGetDateAccessPaths, AVI_ERR_RANGE, __LINE__);
    return dc_still_run(editor, kDcGetDateAccessPaths, d, s, count, contentCount, runLength,
                        [&](uint32_t, const DcFileCheck& check) -> uint32_t {
                            if (check.state != 0) return 0;
                            uint32_t e = avi_edit_MakeContentPath(editor, &check.name, pathLength, paths[*delivered]);
                            // The counter moves only once the path has been made, so after a
                            // failure delivered still counts just the finished paths.
                            if (e == 0) ++*delivered;
                            return e;
                        });
}

uint32_t avi_edit_GetDateFileSizes(avi_AVIndexEditor* editor, uint32_t d, uint32_t s, uint32_t count, uint32_t* sizes,
                                   uint32_t* delivered, uint32_t* runLength, uint32_t* contentCount) {
    // Sizes are packed in the same way as the paths of avi_edit_GetDateAccessPaths. Called with
    // the same run and unchanged files, the two give matching slots, so sizes[k] goes with
    // paths[k].
    uint32_t r = dc_enter(editor, kDcGetDateFileSizes);
    if (r != 0) return r;
    for (uint32_t* out : {delivered, runLength, contentCount})
        if (out != nullptr) *out = 0;
    if (sizes == nullptr || delivered == nullptr)
        return avi_edit_Fail(editor, kDcGetDateFileSizes, AVI_ERR_RANGE, __LINE__);
    return dc_still_run(editor, kDcGetDateFileSizes, d, s, count, contentCount, runLength,
                        [&](uint32_t, const DcFileCheck& check) -> uint32_t {
                            if (check.state == 0) sizes[(*delivered)++] = static_cast<uint32_t>(check.size);
                            return 0;
                        });
}

uint32_t avi_edit_GetDateFileStatesAndPaths(avi_AVIndexEditor* editor, uint32_t d, uint32_t s, uint32_t count,
                                            uint16_t pathLength, char** paths, uint32_t* states, uint32_t* delivered,
                                            uint32_t* contentCount) {
    // Nothing is left out here: slot i belongs to content s + i whatever its state, and states[i]
    // tells the caller whether the file can be used. paths and states therefore need room for the
    // whole run.
    uint32_t r = dc_enter(editor, kDcGetDateFileStatesAndPaths);
    if (r != 0) return r;
    for (uint32_t* out : {delivered, contentCount})
        if (out != nullptr) *out = 0;
    if (paths == nullptr || states == nullptr || delivered == nullptr)
        return avi_edit_Fail(editor, kDcGetDateFileStatesAndPaths, AVI_ERR_RANGE, __LINE__);
    // The run length is not asked for, since every content takes a slot and delivered equals it
    // when the walk succeeds.
    return dc_still_run(editor, kDcGetDateFileStatesAndPaths, d, s, count, contentCount, nullptr,
                        [&](uint32_t i, const DcFileCheck& check) -> uint32_t {
                            states[i] = check.state;
                            uint32_t e = avi_edit_MakeContentPath(editor, &check.name, pathLength, paths[i]);
                            // Contents are visited in order, so i + 1 is the number of complete
                            // slots. If the path of index 4 fails, delivered stays at 4, although
                            // states[4] is already written.
                            if (e == 0) *delivered = i + 1;
                            return e;
                        });
}

uint32_t avi_edit_GetDateFileSizesAndStates(avi_AVIndexEditor* editor, uint32_t d, uint32_t s, uint32_t count,
                                            uint32_t* sizes, uint32_t* states, uint32_t* delivered,
                                            uint32_t* contentCount) {
    // Slots follow the position in the run, as in avi_edit_GetDateFileStatesAndPaths. A size has a
    // meaning only together with the state in the same slot, as contents that are inconsistent or
    // missing are stored too.
    uint32_t r = dc_enter(editor, kDcGetDateFileSizesAndStates);
    if (r != 0) return r;
    for (uint32_t* out : {delivered, contentCount})
        if (out != nullptr) *out = 0;
    if (sizes == nullptr || states == nullptr || delivered == nullptr)
        return avi_edit_Fail(editor, kDcGetDateFileSizesAndStates, AVI_ERR_RANGE, __LINE__);
    return dc_still_run(editor, kDcGetDateFileSizesAndStates, d, s, count, contentCount, nullptr,
                        [&](uint32_t i, const DcFileCheck& check) -> uint32_t {
                            sizes[i] = static_cast<uint32_t>(check.size);
                            states[i] = check.state;
                            *delivered = i + 1;
                            return 0;
                        });
}

// ---- a date's ids, playing time and first creation time -------------------------------------

uint32_t avi_edit_GetDateContentList(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind, uint32_t d,
                                     uint32_t maximum, qmf_AviEntryId* ids, uint32_t* delivered, uint32_t* total) {
    uint32_t r = dc_enter(editor, kDcGetDateContentList);
    if (r != 0) return r;
    // The whole array is cleared before any check, so ids must really have room for maximum
    // entries even on a call that is refused. Slots beyond delivered then read as 0.
    if (ids != nullptr && maximum != 0) std::memset(ids, 0, sizeof *ids * maximum);
    for (uint32_t* out : {delivered, total})
        if (out != nullptr) *out = 0;
    if ((r = avi_edit_CheckState(editor, kDcGetDateContentList)) != 0) return r;
    if ((r = avi_edit_CheckKindUpTo5(editor, category)) != 0) return r;
    // A null ids is accepted with a maximum of 0, which lets a caller ask for the total first and
    // size its array from it.
    if ((ids == nullptr && maximum != 0) || delivered == nullptr || total == nullptr || listKind > 1)
        return avi_edit_Fail(editor, kDcGetDateContentList, AVI_ERR_RANGE, __LINE__);
    if ((r = dc_open(editor)) != 0) return r;
    if (d == 0 || d > dc_dates(editor, category, listKind))
        return avi_edit_Fail(editor, kDcGetDateContentList, AVI_ERR_RANGE, __LINE__);
    qmf_AviEntryId folder = 0;
    uint32_t c = 0;
    if ((r = avi_edit_GetDateFolderAt(editor, category, listKind, d, &folder, &c)) != 0) return r;
    // No file is judged on this branch, so total is the plain listed count. On the branch below it
    // counts only the contents whose files are consistent.
    if (listKind == 1 || category == kDcAvchd) {
        // The play list's items and the AVCHD date's contents come as they are listed.
        *total = c;
        *delivered = maximum < c ? maximum : c;
        // The folder is not read for zero ids, which also covers the call with a null ids array.
        return *delivered != 0 ? avi_edit_GetFolderContents(editor, category, listKind, folder, 0, *delivered, ids) : 0;
    }
    qmf_AviEntryId batch[kDcBatch];
    // The walk covers the whole date even when ids is already full, because total has to count
    // every consistent content. Each content's file is judged, so the cost grows with the date and
    // not with maximum.
    for (uint32_t b = 0; b < c; b += kDcBatch) {
        const uint32_t n = c - b < kDcBatch ? c - b : kDcBatch;
        // The list kind is a plain 0, as list kind 1 has already returned above.
        if ((r = avi_edit_GetFolderContents(editor, category, 0, folder, b, n, batch)) != 0) return r;
        for (uint32_t i = 0; i < n; ++i) {
            DcFileCheck check;
            if ((r = dc_check(editor, batch[i], &check)) != 0) return r;
            if (check.state != 0) continue;
            // With maximum = 2 and states 0, 1, 0, 0, ids gets the first and third contents,
            // delivered is 2 and total is 3. The size test comes first, so a maximum of 0 never
            // touches ids.
            if (*delivered < maximum) ids[(*delivered)++] = batch[i];
            ++*total;
        }
    }
    return 0;
}

uint32_t avi_edit_GetDateDurationTime(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind, uint32_t d,
                                      uint32_t s, uint32_t count, uint32_t* duration, uint32_t* processed) {
    uint32_t r = dc_enter(editor, kDcGetDateDurationTime);
    if (r != 0) return r;
    for (uint32_t* out : {duration, processed})
        if (out != nullptr) *out = 0;
    if ((r = avi_edit_CheckState(editor, kDcGetDateDurationTime)) != 0) return r;
    if ((r = avi_edit_CheckKindUpTo5(editor, category)) != 0) return r;
    if (duration == nullptr || processed == nullptr || listKind > 1)
        return avi_edit_Fail(editor, kDcGetDateDurationTime, AVI_ERR_RANGE, __LINE__);
    if ((r = dc_open(editor)) != 0) return r;
    // A start of 0 must be refused here, because s - 1 is used below both for the end of the run
    // and as the first offset.
    if (s == 0 || d == 0 || d > dc_dates(editor, category, listKind))
        return avi_edit_Fail(editor, kDcGetDateDurationTime, AVI_ERR_RANGE, __LINE__);
    qmf_AviEntryId folder = 0;
    uint32_t c = 0;
    if ((r = avi_edit_GetDateFolderAt(editor, category, listKind, d, &folder, &c)) != 0) return r;
    // The end is worked out in 64 bits: with s = 2 and count = 0xFFFFFFFF, a 32-bit sum would wrap
    // to 0 and the run would come out empty. With s = 3, count = 4 and c = 5, last is 6, e is cut
    // to 5, and offsets 2 to 4 are summed.
    const uint64_t last = uint64_t{s} - 1 + count;
    const uint32_t e = last < c ? static_cast<uint32_t>(last) : c;
    // The stored durations are summed in the index's own scale and scaled once at the end,
    // so that no content's rounding is added up.
    uint64_t sum = 0;
    qmf_AviEntryId ids[kDcBatch];
    // If s lies past the end of the date, b starts at or above e and the loop is skipped. The
    // query then succeeds with a duration and a processed count of 0.
    for (uint32_t b = s - 1; b < e; b += kDcBatch) {
        const uint32_t n = e - b < kDcBatch ? e - b : kDcBatch;
        if ((r = avi_edit_GetFolderContents(editor, category, listKind, folder, b, n, ids)) != 0) return r;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t stored = 0;
            if ((r = avi_sdk_GetContentDuration(editor->head.owner, ids[i], &stored)) != 0) return r;
            // Unsigned addition wraps, so a result smaller than sum means overflow. The sum is
            // then held at the largest value and not allowed to become small again.
            sum = sum + stored < sum ? UINT64_MAX : sum + stored;
        }
        *processed += n;
    }
    const uint64_t numerator = CS_AviSetDef::GetSetSpec()->durationTimeScale;
    const uint64_t divisor = editor->values.defaultValue;
    // Without both factors there is no scaling, and a zero divisor would make the division below
    // undefined. The call reports the item and returns success with duration 0, while processed
    // keeps the number of contents read.
    if (numerator == 0 || divisor == 0) {
        avi_edit_Param(editor, kDcItemNoTimeBase, 0);
        return 0;
    }
    // Tests numerator * sum for overflow by division, before the product is formed. The sum != 0
    // test guards that division, as a date without playing time is valid.
    if (sum != 0 && numerator > UINT64_MAX / sum) {
        *duration = 0xFFFFFFFFu;
        return avi_edit_Fail(editor, kDcGetDateDurationTime, AVI_ERR_INTERNAL, __LINE__);
    }
    // Multiplying before dividing keeps the precision. With a scale of 1, a divisor of 2 and two
    // stored durations of 1, this gives 2 / 2 = 1, whereas scaling each one alone would give 0 +
    // 0. The remainder of the single division is dropped.
    const uint64_t scaled = numerator * sum / divisor;
    // A result that does not fit the 32-bit output is reported as the largest value together with
    // an error, not cut to its low bits.
    if (scaled > 0xFFFFFFFFull) {
        *duration = 0xFFFFFFFFu;
        return avi_edit_Fail(editor, kDcGetDateDurationTime, AVI_ERR_INTERNAL, __LINE__);
    }
    *duration = static_cast<uint32_t>(scaled);
    return 0;
}

uint32_t avi_edit_GetDateFirstCreationTime(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                           uint32_t d, avi_DateTime* dateTime) {
    uint32_t r = dc_enter(editor, kDcGetDateFirstCreationTime);
    if (r != 0) return r;
    if (dateTime != nullptr) *dateTime = avi_DateTime{};
    if ((r = avi_edit_CheckState(editor, kDcGetDateFirstCreationTime)) != 0) return r;
    if ((r = avi_edit_CheckKindUpTo5(editor, category)) != 0) return r;
    if (dateTime == nullptr || listKind > 1)
        return avi_edit_Fail(editor, kDcGetDateFirstCreationTime, AVI_ERR_RANGE, __LINE__);
    if ((r = dc_open(editor)) != 0) return r;
    if (d == 0 || d > dc_dates(editor, category, listKind))
        return avi_edit_Fail(editor, kDcGetDateFirstCreationTime, AVI_ERR_RANGE, __LINE__);
    qmf_AviEntryId folder = 0, first = 0;
    uint32_t c = 0;
    if ((r = avi_edit_GetDateFolderAt(editor, category, listKind, d, &folder, &c)) != 0) return r;
    // Checked before the read below, as an empty date has no content at offset 0 to take a time
    // from.
    if (c == 0) return avi_edit_Fail(editor, kDcGetDateFirstCreationTime, AVI_ERR_NOT_ONE, __LINE__);
    // The first content in list order is used. The times of the others are not compared, so this
    // need not be the earliest one of the date.
    if ((r = avi_edit_GetFolderContents(editor, category, listKind, folder, 0, 1, &first)) != 0) return r;
    // avi_edit_GetContentDates fills a pair, the creation time in [0] and the modification time in
    // [1]; avi_edit_GetEntryAttribute uses both.
    avi_DateTime dates[2] = {};
    if ((r = avi_edit_GetContentDates(editor, first, dates)) != 0) return r;
    *dateTime = dates[0];
    return 0;
}

// ---- a content's access path and an entry's attributes ---------------------------------------

uint32_t avi_edit_GetAccessPath(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                const avi_ContentPosition* position, uint32_t memberNumber, uint8_t checkFlag,
                                avi_NameRecord* name, uint32_t* duration, uint64_t* length, uint32_t* memberCount,
                                uint32_t* state, avi_ContentFileRecord* file) {
    uint32_t r = dc_enter(editor, kDcGetAccessPath);
    if (r != 0) return r;
    if (name != nullptr) *name = avi_NameRecord{};
    for (uint32_t* out : {duration, memberCount, state})
        if (out != nullptr) *out = 0;
    if (length != nullptr) *length = 0;
    if (file != nullptr) *file = avi_ContentFileRecord{};
    if ((r = avi_edit_CheckState(editor, kDcGetAccessPath)) != 0) return r;
    // state and file are required only when checkFlag asks for the file check, so a caller that
    // wants just the path may pass null for both.
    if (avi_edit_IsKindUpTo1(category) == 0 || listKind > 1 || position == nullptr || name == nullptr ||
        duration == nullptr || length == nullptr || memberCount == nullptr ||
        (checkFlag != 0 && (state == nullptr || file == nullptr)))
        return avi_edit_Fail(editor, kDcGetAccessPath, AVI_ERR_RANGE, __LINE__);
    if ((r = dc_open(editor)) != 0) return r;
    qmf_AviEntryId content = 0;
    uint32_t contents = 0;
    if ((r = avi_edit_GetContentAt(editor, category, listKind, position, &content, &contents)) != 0) return r;
    uint32_t members = 0;
    if ((r = avi_sdk_GetChildEntryCount(editor->head.owner, content, &members)) != 0)
        return avi_edit_Fail(editor, kDcGetAccessPath, r, __LINE__);
    *memberCount = members;
    qmf_AviEntryId addressed = content;
    // Member number 0 addresses the content itself. For a content without members the number is
    // ignored whatever it is, unlike in avi_edit_GetContentFileAttribute, which refuses it.
    if (members != 0 && memberNumber != 0) {
        if (memberNumber > members) return avi_edit_Fail(editor, kDcGetAccessPath, AVI_ERR_RANGE, __LINE__);
        // Members are numbered from 1 for the caller but listed from offset 0, so member 3 is read
        // at offset 2.
        if ((r = avi_sdk_GetChildEntryList(editor->head.owner, content, memberNumber - 1, 1, &addressed)) != 0)
            return avi_edit_Fail(editor, kDcGetAccessPath, r, __LINE__);
    }
    avi_ContentFileName fileName{};
    if ((r = avi_edit_GetContentFileName(editor, addressed, &fileName)) != 0) return r;
    name->rootKind = fileName.rootCode;
    // The length comes from the destination, so relName must be at least as large as relativeName.
    // Keep that in mind when either type changes.
    std::memcpy(name->relativeName, fileName.relName, sizeof name->relativeName);
    uint8_t overflow = 0;
    if ((r = avi_edit_GetContentDuration(editor, addressed, duration, &overflow)) != 0) return r;
    // In 90 kHz units from the milliseconds.
    *length = uint64_t{*duration} * 90;
    // A content that has members is not judged when addressed as a whole. state and file then keep
    // the zeros set at the start, so a state of 0 means consistent only where this check was made.
    if (checkFlag != 0 && (members == 0 || addressed != content)) {
        DcFileCheck check;
        if ((r = dc_check(editor, addressed, &check)) != 0) return r;
        *state = check.state;
        file->state = check.state;
        file->readOnly = check.readOnly;
        file->size = check.size;
    }
    return 0;
}

// ---- the access path before or after a content ----------------------------------------------

namespace {

// One step back or forward from a content (or from its member file n, walking then among the
// member files): the content or member landed on, its name and duration, and with the check
// flag its file's state for a member file or a content without members.
uint32_t dc_step_path(avi_AVIndexEditor* editor, uint32_t function, bool back, uint32_t category, uint32_t listKind,
                      const avi_ContentPosition* position, uint32_t member, uint8_t checkFlag, uint8_t* found,
                      avi_NameRecord* name, avi_ContentPosition* newPosition, uint32_t* newMember,
                      uint32_t* memberCount, uint32_t* duration, uint32_t* state, avi_ContentFileRecord* file) {
    uint32_t r = dc_enter(editor, function);
    if (r != 0) return r;
    if (found != nullptr) *found = 0;
    if (name != nullptr) *name = avi_NameRecord{};
    if (newPosition != nullptr) *newPosition = avi_ContentPosition{0, 0};
    for (uint32_t* out : {newMember, memberCount, duration, state})
        if (out != nullptr) *out = 0;
    if (file != nullptr) *file = avi_ContentFileRecord{};
    if ((r = avi_edit_CheckState(editor, function)) != 0) return r;
    if (avi_edit_IsKindUpTo1(category) == 0 || listKind > 1 || position == nullptr || found == nullptr ||
        name == nullptr || newPosition == nullptr || newMember == nullptr || memberCount == nullptr ||
        duration == nullptr || (checkFlag != 0 && (state == nullptr || file == nullptr)))
        return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    if ((r = dc_open(editor)) != 0) return r;
    uint8_t moved = 0;
    qmf_AviEntryId entry = 0;
    uint32_t children = 0, left = 0;
    // A nonzero member number asks for a walk among member files; 0 steps from content to content.
    const uint8_t descend = member != 0 ? 1 : 0;
    r = back ? avi_edit_StepBack(editor, category, listKind, descend, position, member, &moved, &entry, newPosition,
                                 newMember, &children, &left)
             : avi_edit_StepForward(editor, category, listKind, descend, position, member, &moved, &entry,
                                    newPosition, newMember, &children, &left);
    // Having nowhere to go is not an error: the call returns 0 and found stays 0. Callers must
    // look at found before they use the other outputs.
    if (r != 0 || moved == 0) return r;
    qmf_AviEntryId content = 0;
    uint32_t contents = 0;
    // The step may have landed on a member file, and entry is then that member. The content at the
    // new position is looked up again, both to count its members and to tell the two cases apart
    // below.
    if ((r = avi_edit_GetContentAt(editor, category, listKind, newPosition, &content, &contents)) != 0) return r;
    uint32_t members = 0;
    if ((r = avi_sdk_GetChildEntryCount(editor->head.owner, content, &members)) != 0)
        return avi_edit_Fail(editor, function, r, __LINE__);
    // Name and duration are read before found is set, so a failure in either of them leaves found
    // at 0.
    avi_ContentFileName fileName{};
    if ((r = avi_edit_GetContentFileName(editor, entry, &fileName)) != 0) return r;
    uint8_t overflow = 0;
    if ((r = avi_edit_GetContentDuration(editor, entry, duration, &overflow)) != 0) return r;
    *found = 1;
    *memberCount = members;
    name->rootKind = fileName.rootCode;
    std::memcpy(name->relativeName, fileName.relName, sizeof name->relativeName);
    // As in avi_edit_GetAccessPath, the file is judged for a member or for a content without
    // members. Landing on a content with members leaves state and file zeroed.
    if (checkFlag != 0 && (members == 0 || entry != content)) {
        DcFileCheck check;
        if ((r = dc_check(editor, entry, &check)) != 0) return r;
        *state = check.state;
        file->state = check.state;
        file->readOnly = check.readOnly;
        file->size = check.size;
    }
    return 0;
}

}  // namespace

uint32_t avi_edit_GetPrevAccessPath(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                    const avi_ContentPosition* position, uint32_t member, uint8_t checkFlag,
                                    uint8_t* found, avi_NameRecord* name, avi_ContentPosition* newPosition,
                                    uint32_t* newMember, uint32_t* memberCount, uint32_t* duration, uint32_t* state,
                                    avi_ContentFileRecord* file) {
    return dc_step_path(editor, kDcGetPrevAccessPath, true, category, listKind, position, member, checkFlag, found,
                        name, newPosition, newMember, memberCount, duration, state, file);
}

uint32_t avi_edit_GetNextAccessPath(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                    const avi_ContentPosition* position, uint32_t member, uint8_t checkFlag,
                                    uint8_t* found, avi_NameRecord* name, avi_ContentPosition* newPosition,
                                    uint32_t* newMember, uint32_t* memberCount, uint32_t* duration, uint32_t* state,
                                    avi_ContentFileRecord* file) {
    return dc_step_path(editor, kDcGetNextAccessPath, false, category, listKind, position, member, checkFlag, found,
                        name, newPosition, newMember, memberCount, duration, state, file);
}

// ---- a content entry's attributes ----------------------------------------------------------

namespace {

// The only entry type that avi_edit_GetEntryAttribute accepts.
constexpr uint8_t kDcContentEntryType = 0x11;

// The category of a content from its category folder's code.
uint32_t dc_category_of(uint32_t folderCode) {
    // The folder codes do not follow the order of the categories, so they have to be mapped one by
    // one: code 2 is the still category (kDcStill) and code 3 is kDcAvchd. A code without a case,
    // such as 4, gives 7, which lies above the categories returned for the listed codes.
    switch (folderCode) {
    case 1: return 1;
    case 2: return 0;
    case 3: return 2;
    case 5: return 3;
    case 6: return 5;
    case 7: return 4;
    default: return 7;
    }
}

}  // namespace

uint32_t avi_edit_GetEntryAttribute(avi_AVIndexEditor* editor, qmf_AviEntryId content, avi_NameRecord* name,
                                    avi_EntryAttributeRecord* attribute) {
    // Stops the build if a changed field alters the size of the record, so that such a change is
    // noticed here.
    static_assert(sizeof(avi_EntryAttributeRecord) == 56);
    uint32_t r = dc_enter(editor, kDcGetEntryAttribute);
    if (r != 0) return r;
    if (name != nullptr) *name = avi_NameRecord{};
    if (attribute != nullptr) *attribute = avi_EntryAttributeRecord{};
    if ((r = avi_edit_CheckState(editor, kDcGetEntryAttribute)) != 0) return r;
    if (name == nullptr || attribute == nullptr)
        return avi_edit_Fail(editor, kDcGetEntryAttribute, AVI_ERR_RANGE, __LINE__);
    if ((r = dc_open(editor)) != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    // A used entry of a content's type, or the entry is refused.
    uint8_t type = 0;
    // The three tests run in order: entry 0 is refused without a lookup, and type is compared only
    // after the lookup has succeeded. A failed lookup is reported as a range error and its own
    // code is dropped.
    if (content == 0 || avi_sdk_GetEntryType(owner, content, &type) != 0 || type != kDcContentEntryType)
        return avi_edit_Fail(editor, kDcGetEntryAttribute, AVI_ERR_RANGE, __LINE__);
    qmf_AviEntryId date = 0, folder = 0;
    uint32_t code = 0;
    // Climbs two levels, from the content to its date folder and from there to the category
    // folder. Each call needs the entry found by the one before, and the first failure ends the
    // chain with its code in r.
    if ((r = avi_sdk_GetParentEntry(owner, content, &date)) != 0 ||
        (r = avi_sdk_GetParentEntry(owner, date, &folder)) != 0 ||
        (r = avi_sdk_GetFolderCategory(owner, folder, &code)) != 0)
        return avi_edit_Fail(editor, kDcGetEntryAttribute, r, __LINE__);
    attribute->category = dc_category_of(code);
    avi_ContentFileName fileName{};
    if ((r = avi_edit_GetContentFileName(editor, content, &fileName)) != 0) return r;
    name->rootKind = fileName.rootCode;
    std::memcpy(name->relativeName, fileName.relName, sizeof name->relativeName);
    uint32_t high = 0, low = 0;
    if ((r = avi_sdk_GetContentValuePair24(owner, content, &high, &low)) != 0)
        return avi_edit_Fail(editor, kDcGetEntryAttribute, r, __LINE__);
    // The cast comes before the shift, as shifting a 32-bit value by 32 is undefined. high = 1 and
    // low = 2 give 4294967298.
    attribute->size = uint64_t{high} << 32 | low;
    avi_DateTime dates[2] = {};
    if ((r = avi_edit_GetContentDates(editor, content, dates)) != 0) return r;
    attribute->created = dates[0];
    attribute->modified = dates[1];
    uint32_t stampA = 0, stampB = 0;
    if ((r = avi_sdk_GetContentTime46(owner, content, &stampA)) != 0 ||
        (r = avi_sdk_GetContentTime50(owner, content, &stampB)) != 0)
        return avi_edit_Fail(editor, kDcGetEntryAttribute, r, __LINE__);
    // Both stamps are read successfully before either is converted, so a failed read leaves the
    // two stamp fields in their cleared state.
    avi_lib_SecToDateTime(stampA, 0, &attribute->stampA);
    avi_lib_SecToDateTime(stampB, 0, &attribute->stampB);
    return 0;
}

// ---- a content's file attributes -------------------------------------------------------------

// The content (or its member file n) at the position: its name, its 64-bit size and its file's
// two time stamps (time zone 0).
uint32_t avi_edit_GetContentFileAttribute(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                          const avi_ContentPosition* position, uint32_t member, avi_NameRecord* name,
                                          avi_DateTime* stampA, avi_DateTime* stampB, uint64_t* size) {
    uint32_t r = dc_enter(editor, kDcGetContentFileAttribute);
    if (r != 0) return r;
    if (name != nullptr) *name = avi_NameRecord{};
    for (avi_DateTime* stamp : {stampA, stampB})
        if (stamp != nullptr) *stamp = avi_DateTime{};
    if (size != nullptr) *size = 0;
    if ((r = avi_edit_CheckState(editor, kDcGetContentFileAttribute)) != 0) return r;
    if (avi_edit_IsKindUpTo1(category) == 0 || listKind > 1 || position == nullptr || name == nullptr ||
        stampA == nullptr || stampB == nullptr || size == nullptr)
        return avi_edit_Fail(editor, kDcGetContentFileAttribute, AVI_ERR_RANGE, __LINE__);
    if ((r = dc_open(editor)) != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    qmf_AviEntryId content = 0;
    uint32_t contents = 0;
    if ((r = avi_edit_GetContentAt(editor, category, listKind, position, &content, &contents)) != 0) return r;
    uint32_t members = 0;
    if ((r = avi_sdk_GetChildEntryCount(owner, content, &members)) != 0)
        return avi_edit_Fail(editor, kDcGetContentFileAttribute, r, __LINE__);
    // A member number above the count is refused, so a content without members accepts only 0.
    // With this done, member - 1 below is a valid offset whenever member is not 0.
    if (member > members) return avi_edit_Fail(editor, kDcGetContentFileAttribute, AVI_ERR_RANGE, __LINE__);
    qmf_AviEntryId addressed = content;
    if (member != 0 && (r = avi_sdk_GetChildEntryList(owner, content, member - 1, 1, &addressed)) != 0)
        return avi_edit_Fail(editor, kDcGetContentFileAttribute, r, __LINE__);
    avi_ContentFileName fileName{};
    if ((r = avi_edit_GetContentFileName(editor, addressed, &fileName)) != 0) return r;
    name->rootKind = fileName.rootCode;
    std::memcpy(name->relativeName, fileName.relName, sizeof name->relativeName);
    uint32_t high = 0, low = 0, a = 0, b = 0;
    // The values come from the addressed entry, so a member file reports its own size and times
    // and not those of its content. size and the two stamps are written only after all three reads
    // succeed; name is filled by then, so callers must go by the return code.
    if ((r = avi_sdk_GetContentValuePair24(owner, addressed, &high, &low)) != 0 ||
        (r = avi_sdk_GetContentTime46(owner, addressed, &a)) != 0 ||
        (r = avi_sdk_GetContentTime50(owner, addressed, &b)) != 0)
        return avi_edit_Fail(editor, kDcGetContentFileAttribute, r, __LINE__);
    *size = uint64_t{high} << 32 | low;
    avi_lib_SecToDateTime(a, 0, stampA);
    avi_lib_SecToDateTime(b, 0, stampB);
    return 0;
}
