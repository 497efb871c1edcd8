// The editor's queries of what the index keeps of a content's files: a still's head, profile
// record and stream summary; a movie's file totals over its files with their state on the
// medium; and a file's records from a start on. Beside them the helpers they read through: a
// file's totals and records (its first sub-entry's table D, as the content data blocks keep
// it) and a content's stream summary from its profile record.
#include <cstring>

#include "avindex/agent/avi_editor.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

// These numbers go to the trace, to avi_lib_LogError and to avi_edit_Fail to tell which query was
// running.
enum : uint32_t {
    kFilesProfileInfo = 98,
    kFilesSummary = 214,
    kFilesRecords = 215,
};
constexpr uint32_t kFilesStill = 0;
constexpr uint32_t kFilesAvchd = 2;
// The state that outranks the others: once a file of the content has it, the fold in
// avi_edit_GetContentSummary keeps it whatever the remaining files give.
constexpr uint32_t kFilesStateAbsent = 2;
constexpr uint8_t kFilesClipType = 0x12;
// The stream summary counts the parts' bytes with the length word that goes before them.
constexpr uint32_t kFilesStreamLengthWord = 4;
constexpr uint32_t kFilesProfileStreams = AVI_STREAM_VIDEO | AVI_STREAM_AUDIO;

// A null editor is logged without one, since avi_edit_Fail needs an editor to work with. The state
// check is left to the queries, because they clear the caller's outputs between this call and that
// check.
uint32_t files_enter(avi_AVIndexEditor* editor, uint32_t function, bool traced) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    if (traced) avi_edit_Trace(editor, function);
    return 0;
}

// The last argument 0 opens the file for reading; the edit of a content's marks passes 1 to write.
uint32_t files_open(avi_AVIndexEditor* editor) {
    return avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
}

// The profile-information entry's record of a profile id (from 1); an id past the records
// is refused.
uint32_t files_profile(avi_AVIndexEditor* editor, uint16_t profile, avi_ProfileRecord* record) {
    // The caller has to rule out id 0, which means no profile: the start index below is the id
    // less one and would wrap round. With a count of 3, id 3 reads the record at index 2 and id 4
    // gives AVI_ERR_RANGE.
    CS_AviAcsr* owner = editor->head.owner;
    qmf_AviEntryId info = 0;
    uint16_t count = 0;
    // Each step runs only while r is still 0, so the first failure is the one returned and the
    // count is not looked at unless it was read.
    uint32_t r = avi_sdk_GetProfileInfoEntry(owner, &info);
    if (r == 0) r = avi_sdk_GetProfileDataCount(owner, info, &count);
    if (r == 0 && profile > count) r = AVI_ERR_RANGE;
    if (r == 0) r = avi_sdk_GetProfileDataList(owner, info, profile - 1u, 1, record->words);
    return r;
}

// A content's member files: none for an AVCHD clip.
uint32_t files_members(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t* members) {
    *members = 0;
    uint8_t type = 0;
    uint32_t r = avi_sdk_GetEntryType(editor->head.owner, content, &type);
    // A clip leaves with members at 0, so the queries treat the clip itself as its one file, just
    // as they do a content without child entries.
    if (r != 0 || type == kFilesClipType) return r;
    return avi_sdk_GetChildEntryCount(editor->head.owner, content, members);
}

// Members count from 1 and the child list from 0, so member 0 must not come here: it would wrap to
// the highest index. Both callers pass 1 or more.
uint32_t files_member(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t member, qmf_AviEntryId* file) {
    return avi_sdk_GetChildEntryList(editor->head.owner, content, member - 1, 1, file);
}

}  // namespace

// ---- the helpers ---------------------------------------------------------------------------

uint32_t avi_edit_GetFileTotals(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t* firstTotal,
                                uint16_t* secondTotal, uint32_t* stamp, uint8_t* available) {
    // The editor is not tested here; avi_edit_GetMarkHeaderShort does that and returns its code
    // without logging, so the query that called can log the failure once under its own number.
    if (firstTotal == nullptr || secondTotal == nullptr || stamp == nullptr || available == nullptr)
        return AVI_ERR_RANGE;
    *firstTotal = 0;
    *secondTotal = 0;
    *stamp = 0;
    *available = 0;
    uint32_t found = 0;
    // The totals are fields of the mark header: its 32-bit value, its 16-bit value and, as the
    // stamp, its owner value. An entry with no such header is no failure: the result is 0, the
    // outputs stay zero and available stays 0.
    const uint32_t r = avi_edit_GetMarkHeaderShort(editor, entry, firstTotal, secondTotal, stamp, &found);
    *available = r == 0 && found != 0 ? 1 : 0;
    return r;
}

// The start counts from 1. Asking for records of an entry without a mark header gives
// AVI_ERR_RANGE, so avi_edit_GetContentFileRecords looks at available first.
uint32_t avi_edit_FillFileRecords(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t start, uint32_t count,
                                  avi_MarkRecord* records) {
    return avi_edit_GetMarks(editor, content, start, count, records);
}

uint32_t avi_edit_GetStreamSummary(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t mask, uint8_t* present,
                                   uint32_t* value, uint32_t twoWords[2], uint32_t* furtherWord) {
    // Failures in this function go back unlogged, and avi_edit_GetContentProfileInfo logs them
    // under its own number.
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    if (present == nullptr || value == nullptr || twoWords == nullptr || furtherWord == nullptr) return AVI_ERR_RANGE;
    *present = 0;
    *value = 0;
    twoWords[0] = twoWords[1] = 0;
    *furtherWord = 0;
    uint16_t profile = 0;
    uint32_t r = avi_sdk_GetContentProfileIndex(editor->head.owner, content, &profile);
    // Profile 0 means the content has no profile record. That is a success with all outputs zero,
    // and leaving here also keeps 0 away from files_profile.
    if (r != 0 || profile == 0) return r;
    avi_ProfileRecord record{};
    if ((r = files_profile(editor, profile, &record)) != 0) return r;
    const uint32_t* w = record.words;
    // The place in this table is also the slot in twoWords: video fills 0 and audio fills 1. The
    // last column is the index of the record word copied there.
    const struct {
        uint32_t bit, sizeWord, tagWord, tag, flagsWord;
    } parts[2] = {
        {AVI_STREAM_VIDEO, AVI_PROFILE_VIDEO_SIZE_WORD, AVI_PROFILE_VIDEO_TAG_WORD, AVI_PROFILE_VIDEO_TAG, 6},
        {AVI_STREAM_AUDIO, AVI_PROFILE_AUDIO_SIZE_WORD, AVI_PROFILE_AUDIO_TAG_WORD, AVI_PROFILE_AUDIO_TAG, 19},
    };
    for (uint32_t i = 0; i < 2; ++i) {
        // a part is held when its tag is there with a size of the record's
        const auto& part = parts[i];
        const uint32_t size = w[part.sizeWord];
        // A part is passed over without an error when the mask leaves it out, its tag differs, or
        // its size is 0 or more than the whole record. Its slot in twoWords then stays 0. With
        // video of 40 bytes and audio of 36 both held, value is 76 and furtherWord has both bits;
        // without the audio tag, value is 40 and only the video bit is set.
        if ((mask & part.bit) == 0 || w[part.tagWord] != part.tag || size == 0 || size > sizeof record) continue;
        *value += size;
        twoWords[i] = w[part.flagsWord];
        *furtherWord |= part.bit;
    }
    *present = *furtherWord != 0 ? 1 : 0;
    return 0;
}

// ---- the queries ---------------------------------------------------------------------------

// A still's: its position in the date list (the stills have no play lists).
uint32_t avi_edit_GetContentProfileInfo(avi_AVIndexEditor* editor, uint32_t listKind,
                                        const avi_ContentPosition* position, avi_ContentHead* head,
                                        avi_ProfileRecord* profile, avi_StreamSummary* streams) {
    constexpr uint32_t fn = kFilesProfileInfo;
    uint32_t r = files_enter(editor, fn, false);
    if (r != 0) return r;
    // Outputs are cleared before the state and argument checks, each where it was given, so an
    // early failure leaves no old data with the caller. The pointers themselves are checked
    // further down.
    if (profile != nullptr) *profile = avi_ProfileRecord{};
    if (head != nullptr) *head = avi_ContentHead{};
    if (streams != nullptr) *streams = avi_StreamSummary{};
    if ((r = avi_edit_CheckState(editor, fn)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    if (listKind > 1 || position == nullptr || head == nullptr || profile == nullptr || streams == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    // Both files have to be open before the lookups; the second open is not tried when the first
    // fails.
    if ((r = files_open(editor)) != 0 || (r = avi_man_OpenThumPictFile(owner, editor->head.pAviFileMan, 0)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    qmf_AviEntryId content = 0;
    uint32_t contents = 0;
    if ((r = avi_edit_GetContentAt(editor, kFilesStill, listKind, position, &content, &contents)) != 0) return r;
    avi_DateTime dates[2] = {};
    if ((r = avi_edit_GetContentDates(editor, content, dates)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    head->created = dates[0];
    head->modified = dates[1];
    uint16_t p = 0;
    if ((r = avi_sdk_GetContentProfileIndex(owner, content, &p)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    // A content without a profile keeps the zeroed record and the query goes on. If the read fails
    // the record is cleared again, as part of it may have been filled.
    if (p != 0 && (r = files_profile(editor, p, profile)) != 0) {
        *profile = avi_ProfileRecord{};
        return avi_edit_Fail(editor, fn, r, __LINE__);
    }
    uint8_t present = 0;
    uint32_t length = 0, flags[2] = {}, parts = 0;
    // This reads the profile index and record again by itself, so it does not depend on the copy
    // handed to the caller.
    if ((r = avi_edit_GetStreamSummary(editor, content, kFilesProfileStreams, &present, &length, flags, &parts)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    streams->present = present;
    // The length word is added even when no part is held, so a content without streams gives
    // present 0 and length 4.
    streams->length = length + kFilesStreamLengthWord;
    // The same length as four bytes, most significant first: parts of 76 bytes make a length of
    // 80, stored as 0, 0, 0, 0x50.
    for (uint32_t i = 0; i < 4; ++i) streams->lengthBytes[i] = static_cast<uint8_t>(streams->length >> (24 - 8 * i));
    streams->parts = parts;
    return 0;
}

// The files' state folds the file checks (an absent file before an inconsistent one); the
// first total is the files' common one, the second their sum, over the files whose totals
// carry their modification time.
uint32_t avi_edit_GetContentSummary(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                    const avi_ContentPosition* position, uint32_t memberNumber, uint8_t checkFlag,
                                    uint32_t* state, uint64_t* firstTotal, uint64_t* secondTotal) {
    constexpr uint32_t fn = kFilesSummary;
    uint32_t r = files_enter(editor, fn, true);
    if (r != 0) return r;
    // The state starts as absent and is replaced only after the whole walk has succeeded, so a
    // failure on the way leaves absent behind. It also stays so for kFilesAvchd, whose files are
    // not judged.
    if (checkFlag != 0 && state != nullptr) *state = kFilesStateAbsent;
    if (firstTotal != nullptr) *firstTotal = 0;
    if (secondTotal != nullptr) *secondTotal = 0;
    if ((r = avi_edit_CheckState(editor, fn)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    // The state pointer is needed only when the check is asked for; the two totals are always
    // needed.
    if (avi_edit_IsPlayListKind(category) == 0 || listKind > 1 || position == nullptr || firstTotal == nullptr ||
        secondTotal == nullptr || (checkFlag != 0 && state == nullptr))
        return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    if ((r = files_open(editor)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    qmf_AviEntryId content = 0;
    uint32_t contents = 0, members = 0;
    if ((r = avi_edit_GetContentAt(editor, category, listKind, position, &content, &contents)) != 0) return r;
    if ((r = files_members(editor, content, &members)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    if (memberNumber != 0 && members == 0) return avi_edit_Fail(editor, kFilesRecords, AVI_ERR_RANGE, __LINE__);
    if (memberNumber > members) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    const bool judged = checkFlag != 0 && category != kFilesAvchd;
    // the member given, every member, or the content itself without members
    const uint32_t firstMember = memberNumber != 0 ? memberNumber : 1;
    // With 3 members and memberNumber 2 this is one file, starting at member 2; with memberNumber
    // 0 it is three, from member 1. Without members the loop runs once on the content itself.
    const uint32_t fileCount = members == 0 || memberNumber != 0 ? 1 : members;
    uint32_t folded = 0, common = 0;
    bool any = false, agree = true;
    uint64_t sum = 0;
    for (uint32_t i = 0; i < fileCount; ++i) {
        qmf_AviEntryId file = content;
        // A break out of the loop carries its code in r, which is tested once after the loop. The
        // totals and the state are not written in that case.
        if (members != 0 && (r = files_member(editor, content, firstMember + i, &file)) != 0) break;
        if (judged) {
            uint32_t fileState = kFilesStateAbsent;
            uint8_t readOnly = 0;
            uint64_t size = 0;
            // Judging comes before the totals, because the two continue statements below skip
            // files whose totals do not count, and their state still has to be folded in.
            if ((r = avi_edit_JudgeContentTree(editor, 0, file, &fileState, &readOnly, &size, nullptr)) != 0) break;
            // Absent beats any other state and any other nonzero state becomes 1. File states 0,
            // 1, 0 fold to 1, and 1, 2, 0 fold to 2.
            if (fileState == kFilesStateAbsent || folded == kFilesStateAbsent)
                folded = kFilesStateAbsent;
            else if (fileState != 0)
                folded = 1;
        }
        uint32_t total = 0, stamp = 0, modified = 0;
        uint16_t second = 0;
        uint8_t available = 0;
        if ((r = avi_edit_GetFileTotals(editor, file, &total, &second, &stamp, &available)) != 0) break;
        if (available == 0) continue;
        if ((r = avi_sdk_GetContentModificationTime(editor->head.owner, file, &modified)) != 0) break;
        // The stamp is the modification time the marks were written under. If the file's time has
        // changed since, its totals no longer describe it and count in neither result.
        if (stamp != modified) continue;
        // The first file that counts sets the value the others must match. Totals 5, 5, 5 deliver
        // 5; totals 5, 5, 7 deliver 0, while the second totals are still summed.
        if (!any) common = total;
        agree = agree && total == common;
        any = true;
        sum += second;
    }
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    *firstTotal = any && agree ? common : 0;
    *secondTotal = sum;
    if (judged) *state = folded;
    return 0;
}

// The records b ... b + n - 1 of the addressed file, n at most the count and none past the
// file's total: a start past the total delivers none, a start of 0 names no record.
uint32_t avi_edit_GetContentFileRecords(avi_AVIndexEditor* editor, uint32_t category, uint32_t listKind,
                                        const avi_ContentPosition* position, uint32_t member, uint32_t start,
                                        uint32_t count, avi_MarkRecord* files, uint32_t* delivered,
                                        uint32_t* total) {
    constexpr uint32_t fn = kFilesRecords;
    uint32_t r = files_enter(editor, fn, true);
    if (r != 0) return r;
    // The buffer must hold count records, as all of it is cleared here, before the arguments are
    // checked. The count is widened to size_t before the multiplication.
    if (files != nullptr) std::memset(files, 0, size_t{count} * sizeof *files);
    if (delivered != nullptr) *delivered = 0;
    if (total != nullptr) *total = 0;
    if ((r = avi_edit_CheckState(editor, fn)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    // A count of 0 may come with a null buffer; the query then delivers no records but still tells
    // the total.
    if (avi_edit_IsPlayListKind(category) == 0 || start == 0 || listKind > 1 || position == nullptr ||
        delivered == nullptr || total == nullptr || (count != 0 && files == nullptr))
        return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    if ((r = files_open(editor)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    qmf_AviEntryId content = 0, file = 0;
    uint32_t contents = 0, members = 0;
    if ((r = avi_edit_GetContentAt(editor, category, listKind, position, &content, &contents)) != 0) return r;
    if ((r = files_members(editor, content, &members)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    // A content with members needs one named, from 1 to their number; a content without members
    // takes only 0, which stands for the content itself.
    if (member > members || (member == 0 && members != 0)) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    file = content;
    if (member != 0 && (r = files_member(editor, content, member, &file)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    uint32_t records = 0, stamp = 0;
    uint16_t second = 0;
    uint8_t available = 0;
    if ((r = avi_edit_GetFileTotals(editor, file, &records, &second, &stamp, &available)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    // A file without a mark header is a success with a total of 0 and nothing delivered.
    if (available == 0) return 0;
    // The test comes first because the subtraction is unsigned. With 10 records, start 8 leaves 3
    // and start 11 leaves 0; a count of 5 from start 8 therefore delivers 3.
    const uint32_t left = start > records ? 0 : records - start + 1;
    const uint32_t n = left < count ? left : count;
    if (n != 0 && (r = avi_edit_FillFileRecords(editor, file, start, n, files)) != 0) {
        // The records are read in chunks, so earlier chunks may already be in the buffer when a
        // later one fails. Clearing it again matches the delivered count of 0.
        std::memset(files, 0, size_t{count} * sizeof *files);
        return avi_edit_Fail(editor, fn, r, __LINE__);
    }
    *total = records;
    *delivered = n;
    return 0;
}
