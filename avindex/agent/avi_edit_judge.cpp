// The editor's judgement of registered contents and folders against their files on the
// medium: the facts (does the file exist, does its size equal the recorded size, does its
// modification date-time equal the recorded one) gathered here, the state decided by the
// accessor's judge, and the results of a content's scenes or a folder's children combined.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

// Each public function traces its own code and reports its errors under it. A tree call hands on
// to other public functions, so judging one content without scenes through the tree traces 300 and
// then 302.
enum : uint32_t {
    kJudgeContentTree = 300,
    kJudgeChildren = 301,
    kJudgeContent = 302,
    kJudgeContentByInfo = 303,
    kJudgeFolderTree = 304,
    kJudgeFolderChildren = 305,
    kJudgeFolderEntry = 306,
};
// Handed to the path maker as the buffer's size, so the array and this limit change together.
constexpr uint32_t kJudgePathSize = 100;
constexpr uint32_t kJudgeMissing = 2;        // a content's file missing; a folder's file missing or wrong
constexpr uint32_t kJudgeInconsistent = 1;
constexpr uint32_t kJudgeEntryAbsent = 3;    // a folder entry's
constexpr uint32_t kJudgeFolderByCaller = 2;  // the folder mode that reads no file

// What the medium and the index say of one entry's file.
struct JudgeFacts {
    // The defaults describe a missing file, and judge_gather leaves them in place on each early
    // return, so no caller needs a separate missing case.
    uint8_t exists = 0;
    uint8_t attribute = 0;  // the file's first attribute flag: read-only
    uint64_t size = 0;      // the file's, 0 when it is missing
    bool dateEqual = false;
    bool sizeEqual = false;
};

// Exact equality field by field, with no tolerance: one second apart is unequal, and so is the
// same clock reading with a different td.
bool judge_same_date(const avi_DateTime& a, const avi_DateTime& b) {
    return a.td == b.td && a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

// The recorded size and file modification time of the entry.
uint32_t judge_recorded(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint64_t* size, avi_DateTime* modified) {
    // Both outputs are written only after both reads succeed. The size comes in two 32-bit halves:
    // high 1 and low 5 make 4294967301.
    uint32_t high = 0, low = 0, seconds = 0;
    uint32_t r = avi_sdk_GetContentValuePair24(editor->head.owner, entry, &high, &low);
    if (r == 0) r = avi_sdk_GetContentTime50(editor->head.owner, entry, &seconds);
    if (r != 0) return r;
    *size = uint64_t{high} << 32 | low;
    avi_lib_SecToDateTime(seconds, 0, modified);
    return 0;
}

// The file name (for the caller), the recorded values and the file's facts. An entry
// without a file name names no file: the file is missing.
uint32_t judge_gather(avi_AVIndexEditor* editor, qmf_AviEntryId entry, avi_ContentFileName* name, JudgeFacts* facts) {
    uint64_t recordedSize = 0;
    avi_DateTime recordedDate{};
    // Each step runs only while r is 0, so the first error is the one returned.
    uint32_t r = avi_edit_GetContentFileName(editor, entry, name);
    if (r == 0) r = judge_recorded(editor, entry, &recordedSize, &recordedDate);
    char path[kJudgePathSize];
    if (r == 0) r = avi_edit_MakeContentPath(editor, name, sizeof path, path);
    // The order of this test matters: path is uninitialised until the path maker has succeeded, so
    // r must be looked at first. An empty path returns r as 0, a success whose facts still say
    // missing.
    if (r != 0 || path[0] == '\0') return r;
    uint8_t exists = 0, readOnly = 0, system = 0, hidden = 0;
    uint32_t kind = 0, high = 0, low = 0;
    avi_WideDateTime created{}, modified{};
    // A non-zero result here means the question could not be answered and is passed on as an
    // error. A file that is not there is a success with exists 0.
    if ((r = avi_io_IsExistFile(editor->head.owner, path, &exists, &kind, &high, &low, &created, &modified, &readOnly,
                                &system, &hidden)) != 0)
        return r;
    // Taken before the exists test, so the flag is handed on for a missing file too; it is 0
    // unless the call set it.
    facts->attribute = readOnly;
    // Leaving here keeps both equal flags false. Otherwise a missing file, with size 0, would
    // match an entry whose recorded size is 0.
    if (exists == 0) return 0;
    facts->exists = 1;
    facts->size = uint64_t{high} << 32 | low;
    // The values are matched to the fields by position, so their order must follow avi_DateTime.
    // Braces refuse an implicit narrowing, hence the casts; month to second all fit in eight bits.
    const avi_DateTime fileDate{modified.timeZone,
                                modified.year,
                                static_cast<uint8_t>(modified.month),
                                static_cast<uint8_t>(modified.day),
                                static_cast<uint8_t>(modified.hour),
                                static_cast<uint8_t>(modified.minute),
                                static_cast<uint8_t>(modified.second)};
    facts->dateEqual = judge_same_date(fileDate, recordedDate);
    facts->sizeEqual = facts->size == recordedSize;
    return 0;
}

// Takes the public caller's function code so that a failure is reported under that caller. Any
// non-zero result of the checker becomes AVI_ERR_INTERNAL, and the strictness comes from the
// editor, not from an argument.
uint32_t judge_entry(avi_AVIndexEditor* editor, uint32_t function, uint32_t mode, uint32_t exists, bool dateEqual,
                     bool sizeEqual, uint32_t* state) {
    CS_AviConsistencyChecker checker;
    if (checker.JudgeEntry(mode, exists, editor->strictJudge, dateEqual ? 1 : 0, sizeEqual ? 1 : 0, state) != 0)
        return avi_edit_Fail(editor, function, AVI_ERR_INTERNAL, __LINE__);
    return 0;
}

// The test subtracts instead of adding, so it cannot overflow itself. With b = 3 and a one below
// the maximum, a exceeds maximum - 3 and the result stays at the maximum; 10 and 5 give 15.
uint64_t judge_add_saturating(uint64_t a, uint64_t b) { return a > ~uint64_t{0} - b ? ~uint64_t{0} : a + b; }

// The n-th child (from 0) of the entry, 0 for none.
uint32_t judge_child(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t index, qmf_AviEntryId* child) {
    *child = 0;
    return avi_sdk_GetChildEntryList(editor->head.owner, entry, index, 1, child);
}

// A content with scenes is judged through them; a play-list entry has none of its own.
uint32_t judge_has_children(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t* childCount) {
    *childCount = 0;
    // For a play-list entry the count stays 0, which sends the tree functions down their
    // single-entry path.
    uint8_t playList = 0;
    uint32_t r = avi_edit_IsPlayListEntry(editor, entry, &playList);
    if (r == 0 && playList == 0) r = avi_sdk_GetChildEntryCount(editor->head.owner, entry, childCount);
    return r;
}

}  // namespace

// A null editor answers 0, the same as an editor that is not strict, and nothing is logged.
uint8_t avi_edit_GetStrictJudge(avi_AVIndexEditor* editor) { return editor != nullptr ? editor->strictJudge : 0; }

// A missing file is a judgement, not an error: the return value is 0 and the state tells it. If
// gathering fails, the state stays at 2 and the other outputs at zero.
uint32_t avi_edit_JudgeContent(avi_AVIndexEditor* editor, uint32_t mode, qmf_AviEntryId content, uint32_t* state,
                               uint8_t* attributeFlag, uint64_t* fileSize, avi_ContentFileName* fileName) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kJudgeContent, __LINE__);
    avi_edit_Trace(editor, kJudgeContent);
    if (state == nullptr || attributeFlag == nullptr) return avi_edit_Fail(editor, kJudgeContent, AVI_ERR_INTERNAL, __LINE__);
    *state = kJudgeMissing;
    *attributeFlag = 0;
    if (fileSize != nullptr) *fileSize = 0;
    if (fileName != nullptr) std::memset(fileName, 0, sizeof *fileName);
    // Gathered into a local and copied out only after success, so a failed call leaves the
    // caller's name zeroed, not half filled.
    avi_ContentFileName name{};
    JudgeFacts facts;
    uint32_t r = judge_gather(editor, content, &name, &facts);
    if (r != 0) return r;
    if (fileName != nullptr) *fileName = name;
    *attributeFlag = facts.attribute;
    if (fileSize != nullptr) *fileSize = facts.size;
    return judge_entry(editor, kJudgeContent, mode, facts.exists, facts.dateEqual, facts.sizeEqual, state);
}

// Judges without looking at the medium: the caller supplies the file's size and date-time, for
// instance from a directory listing, and the file counts as present (exists is passed as 1).
uint32_t avi_edit_JudgeContentByInfo(avi_AVIndexEditor* editor, uint32_t mode, qmf_AviEntryId content,
                                     uint32_t fileSizeLow, uint32_t fileSizeHigh, const avi_DateTime* fileDateTime,
                                     uint32_t* state) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kJudgeContentByInfo, __LINE__);
    avi_edit_Trace(editor, kJudgeContentByInfo);
    if (fileDateTime == nullptr || state == nullptr)
        return avi_edit_Fail(editor, kJudgeContentByInfo, AVI_ERR_INTERNAL, __LINE__);
    *state = kJudgeMissing;
    avi_ContentFileName name{};
    uint64_t size = 0;
    avi_DateTime recorded{};
    uint32_t r = avi_edit_GetContentFileName(editor, content, &name);
    if (r == 0) r = judge_recorded(editor, content, &size, &recorded);
    if (r != 0) return r;
    // The parameters come low half first, unlike the high, low order of the index reads. Swapping
    // them would turn 5 bytes into 5 * 4294967296.
    const bool sizeEqual = size == (uint64_t{fileSizeHigh} << 32 | fileSizeLow);
    return judge_entry(editor, kJudgeContentByInfo, mode, 1, judge_same_date(*fileDateTime, recorded), sizeEqual,
                       state);
}

// Combines the scenes by the worst state: one missing scene gives 2, else one inconsistent scene
// gives 1, else 0. The state is preset to 0, so after a non-zero return it says nothing about the
// scenes.
uint32_t avi_edit_JudgeChildren(avi_AVIndexEditor* editor, uint32_t mode, qmf_AviEntryId content, uint32_t childCount,
                                uint32_t* state, uint8_t* attributeFlag, uint64_t* totalSize) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kJudgeChildren, __LINE__);
    avi_edit_Trace(editor, kJudgeChildren);
    if (state == nullptr || attributeFlag == nullptr)
        return avi_edit_Fail(editor, kJudgeChildren, AVI_ERR_INTERNAL, __LINE__);
    *state = 0;
    *attributeFlag = 0;
    if (totalSize != nullptr) *totalSize = 0;
    bool missing = false, inconsistent = false, attribute = false;
    uint64_t sum = 0;
    for (uint32_t i = 0; i < childCount; ++i) {
        qmf_AviEntryId child = 0;
        uint32_t r = judge_child(editor, content, i, &child);
        if (r != 0) return r;
        // A child of 0 ends the list early without an error, and the result covers the scenes read
        // so far.
        if (child == 0) break;
        uint32_t childState = 0;
        uint8_t childAttribute = 0;
        uint64_t size = 0;
        // Scenes are judged singly, so the walk goes one level deep. It does not stop at a missing
        // scene, because the sizes of the later ones still count.
        if ((r = avi_edit_JudgeContent(editor, mode, child, &childState, &childAttribute, &size, nullptr)) != 0) return r;
        sum = judge_add_saturating(sum, size);
        missing = missing || childState == kJudgeMissing;
        inconsistent = inconsistent || childState == kJudgeInconsistent;
        attribute = attribute || childAttribute != 0;
    }
    // Written before the missing case returns, so the total is reported there too. Scenes of 700
    // bytes, missing and 300 bytes give a total of 1000, state 2 and attribute flag 0.
    if (totalSize != nullptr) *totalSize = sum;
    if (missing) {
        *state = kJudgeMissing;
        return 0;
    }
    *state = inconsistent ? kJudgeInconsistent : 0;
    *attributeFlag = attribute ? 1 : 0;
    return 0;
}

uint32_t avi_edit_JudgeContentTree(avi_AVIndexEditor* editor, uint32_t mode, qmf_AviEntryId content, uint32_t* state,
                                   uint8_t* attributeFlag, uint64_t* totalSize, avi_ContentFileName* fileName) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kJudgeContentTree, __LINE__);
    avi_edit_Trace(editor, kJudgeContentTree);
    if (state == nullptr || attributeFlag == nullptr)
        return avi_edit_Fail(editor, kJudgeContentTree, AVI_ERR_INTERNAL, __LINE__);
    *state = kJudgeMissing;
    *attributeFlag = 0;
    if (totalSize != nullptr) *totalSize = 0;
    // The name stays zeroed for a content with scenes, since only the single-content path below
    // fills it.
    if (fileName != nullptr) std::memset(fileName, 0, sizeof *fileName);
    uint32_t children = 0;
    uint32_t r = judge_has_children(editor, content, &children);
    if (r != 0) return r;
    if (children == 0) return avi_edit_JudgeContent(editor, mode, content, state, attributeFlag, totalSize, fileName);
    return avi_edit_JudgeChildren(editor, mode, content, children, state, attributeFlag, totalSize);
}

// Entry 0 is accepted here and means there is no entry; the checker is told so by a 0 in its
// second argument.
uint32_t avi_edit_JudgeFolderEntry(avi_AVIndexEditor* editor, uint32_t mode, qmf_AviEntryId entry, uint8_t callerFlag,
                                   uint32_t* state, uint8_t* fileExists, uint8_t* attributeFlag) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kJudgeFolderEntry, __LINE__);
    avi_edit_Trace(editor, kJudgeFolderEntry);
    if (state == nullptr || fileExists == nullptr || attributeFlag == nullptr)
        return avi_edit_Fail(editor, kJudgeFolderEntry, AVI_ERR_INTERNAL, __LINE__);
    *state = kJudgeEntryAbsent;
    *fileExists = 0;
    *attributeFlag = 0;
    JudgeFacts facts;
    // Without an entry, or in mode 2, no file is read. The facts keep their defaults, so the file
    // is reported as not existing and the caller's flag goes to the checker with them.
    if (entry != 0 && mode != kJudgeFolderByCaller) {
        avi_ContentFileName name{};
        uint32_t r = judge_gather(editor, entry, &name, &facts);
        if (r != 0) return r;
    }
    *fileExists = facts.exists;
    *attributeFlag = facts.attribute;
    CS_AviConsistencyChecker checker;
    return checker.JudgeFolder(mode, entry != 0 ? 1 : 0, callerFlag, facts.exists, editor->strictJudge,
                               facts.dateEqual ? 1 : 0, facts.sizeEqual ? 1 : 0, state);
}

// The states rank 2, 3, 1, 0, so taking the largest number would be wrong. Children of 3, 1 and 2
// give 2; children of 3 and 1 give 3.
uint32_t avi_edit_JudgeFolderChildren(avi_AVIndexEditor* editor, uint32_t mode, qmf_AviEntryId entry,
                                      uint32_t childCount, uint8_t callerFlag, uint32_t* state, uint8_t* allExist,
                                      uint8_t* attributeFlag) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kJudgeFolderChildren, __LINE__);
    avi_edit_Trace(editor, kJudgeFolderChildren);
    if (entry == 0 || state == nullptr || allExist == nullptr || attributeFlag == nullptr)
        return avi_edit_Fail(editor, kJudgeFolderChildren, AVI_ERR_INTERNAL, __LINE__);
    *state = 0;
    *allExist = 0;
    *attributeFlag = 0;
    // all starts true, so if the first child read is 0, allExist comes out as 1 with state 0. In
    // mode 2 each child reports no file, which makes allExist 0 as soon as one child is judged.
    bool missing = false, absent = false, inconsistent = false, all = true, attribute = false;
    for (uint32_t i = 0; i < childCount; ++i) {
        qmf_AviEntryId child = 0;
        uint32_t r = judge_child(editor, entry, i, &child);
        if (r != 0) return r;
        if (child == 0) break;
        uint32_t childState = 0;
        uint8_t exists = 0, childAttribute = 0;
        if ((r = avi_edit_JudgeFolderEntry(editor, mode, child, callerFlag, &childState, &exists, &childAttribute)) != 0)
            return r;
        missing = missing || childState == kJudgeMissing;
        absent = absent || childState == kJudgeEntryAbsent;
        inconsistent = inconsistent || childState == kJudgeInconsistent;
        all = all && exists != 0;
        // One flagged child is enough, but the folder's flag is then kept only if the files of all
        // the children exist.
        attribute = attribute || (exists != 0 && childAttribute != 0);
    }
    *state = missing ? kJudgeMissing : absent ? kJudgeEntryAbsent : inconsistent ? kJudgeInconsistent : 0;
    *allExist = all ? 1 : 0;
    *attributeFlag = all && attribute ? 1 : 0;
    return 0;
}

uint32_t avi_edit_JudgeFolderTree(avi_AVIndexEditor* editor, uint32_t mode, qmf_AviEntryId entry, uint8_t callerFlag,
                                  uint32_t* state, uint8_t* allExist, uint8_t* attributeFlag) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kJudgeFolderTree, __LINE__);
    avi_edit_Trace(editor, kJudgeFolderTree);
    if (state == nullptr || allExist == nullptr || attributeFlag == nullptr)
        return avi_edit_Fail(editor, kJudgeFolderTree, AVI_ERR_INTERNAL, __LINE__);
    *state = kJudgeEntryAbsent;
    *allExist = 0;
    *attributeFlag = 0;
    uint32_t children = 0;
    // Entry 0 skips the child lookup and reaches the single-entry path with a count of 0, where it
    // is a valid argument.
    if (entry != 0) {
        uint32_t r = judge_has_children(editor, entry, &children);
        if (r != 0) return r;
    }
    // With a single entry, allExist receives that entry's own file-exists flag.
    if (children == 0) return avi_edit_JudgeFolderEntry(editor, mode, entry, callerFlag, state, allExist, attributeFlag);
    // A count above 0 is possible only for a non-zero entry, which JudgeFolderChildren requires.
    return avi_edit_JudgeFolderChildren(editor, mode, entry, children, callerFlag, state, allExist, attributeFlag);
}
