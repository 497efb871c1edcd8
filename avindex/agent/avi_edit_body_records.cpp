// The editor's readers of a play-list body's records the accessor calls one to one: the
// marks of two ids (an id 0 asks for none) handed back in the API's form
// (avi_PlayListTypeRecord each), not present when the body holds no mark of that id; an
// item's detail; and the body's state words with its state record when its header is
// current. Each reads body n of the play-list entry; a number outside the bodies hands the
// index no body, whose refusal is the answer. They open the original property file for
// reading and change nothing; the marks' reader writes no trace record.
#include "avindex/agent/avi_editor.h"

namespace {

constexpr uint32_t kBodyRecordsState = 285;
constexpr uint32_t kBodyRecordsItemDetail = 286;
constexpr uint32_t kBodyRecordsMarks = 287;

uint32_t records_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r == 0) r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
    return r != 0 ? avi_edit_Fail(editor, function, r, __LINE__) : 0;
}

}  // namespace

uint32_t avi_edit_GetPlayListMarks(avi_AVIndexEditor* editor, uint32_t bodyNumber, const uint32_t* twoMarkIds,
                                   void* twoMarkRecords) {
    constexpr uint32_t fn = kBodyRecordsMarks;
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    uint32_t r = avi_edit_CheckState(editor, fn);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    if (twoMarkIds == nullptr || twoMarkRecords == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    auto* out = static_cast<avi_PlayListTypeRecord*>(twoMarkRecords);
    out[0] = out[1] = avi_PlayListTypeRecord{};
    if ((r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    qmf_AviEntryId body = 0;
    qmf_AviPlayListMark marks[2] = {};
    r = avi_edit_GetPlayListBody(editor, bodyNumber, &body);
    if (r == 0) r = avi_sdk_UpdateMplsRange(editor->head.owner, body, twoMarkIds[0], twoMarkIds[1], &marks[0], &marks[1]);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    avi_edit_FromLibTypeRecord(editor, &marks[0], &out[0]);
    avi_edit_FromLibTypeRecord(editor, &marks[1], &out[1]);
    return 0;
}

// The key is {body number, item number from 1}; the index's detail of that item converted
// into the API's form.
uint32_t avi_edit_GetPlayListItemDetail(avi_AVIndexEditor* editor, const void* bodyNumberItem, void* itemRecord,
                                        uint32_t* /*converted: none of the callers asks*/) {
    constexpr uint32_t fn = kBodyRecordsItemDetail;
    uint32_t r = records_enter(editor, fn);
    if (r != 0) return r;
    if (bodyNumberItem == nullptr || itemRecord == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    const auto* key = static_cast<const uint32_t*>(bodyNumberItem);
    if (key[1] == 0) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    qmf_AviEntryId body = 0;
    qmf_AviPlayListItemDetail detail{};
    r = avi_edit_GetPlayListBody(editor, key[0], &body);
    if (r == 0) r = avi_sdk_GetMplsListB(editor->head.owner, body, key[1] - 1, &detail);
    if (r == 0) r = avi_edit_FromLibSpanRecord(editor, &detail, itemRecord);
    return r != 0 ? avi_edit_Fail(editor, fn, r, __LINE__) : 0;
}

// The three words: the body lists items, it has a header, and the header carries the play
// list's modification time; only then is the state record converted into the API's form.
uint32_t avi_edit_GetPlayListState(avi_AVIndexEditor* editor, uint32_t bodyNumber, uint32_t* threeValuesAnd,
                                   void* stateRecordConverted) {
    constexpr uint32_t fn = kBodyRecordsState;
    uint32_t r = records_enter(editor, fn);
    if (r != 0) return r;
    if (threeValuesAnd == nullptr || stateRecordConverted == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    threeValuesAnd[0] = threeValuesAnd[1] = threeValuesAnd[2] = 0;
    qmf_AviEntryId body = 0;
    qmf_AviPlayListStateRecord state{};
    r = avi_edit_GetPlayListBody(editor, bodyNumber, &body);
    if (r == 0)
        r = avi_sdk_GetMplsFlags(editor->head.owner, body, &threeValuesAnd[0], &threeValuesAnd[1], &threeValuesAnd[2],
                                 &state);
    if (r == 0 && threeValuesAnd[2] != 0) r = avi_edit_FromLibNamedRecord(editor, &state, stateRecordConverted);
    return r != 0 ? avi_edit_Fail(editor, fn, r, __LINE__) : 0;
}
