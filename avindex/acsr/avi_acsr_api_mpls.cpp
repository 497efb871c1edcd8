// The accessor's API over the editor's MPLS entries (the play-list bodies), entry items,
// typed-list folders, groups and thumbnails: each method writes its call record, passes
// the gate, refuses its missing arguments, stamps an edit with the current date-time and
// hands the rest to its editor operation, whose failure comes back converted.
#include "avindex/acsr/avi_acsr_api_frame.h"

namespace {

// The ids run without a gap from 265 to 302. A method hands its id to the log, the state gate, the
// refusal and the result conversion, so a changed number alters more than the log text. Id 269
// serves two methods, GetGroupState and CheckGroupMember.
enum : uint32_t {
    kMplsApiAddBurstShotGroup = 265,
    kMplsApiBreakupBurstShotGroup = 266,
    kMplsApiSearchGroupMembers = 267,
    kMplsApiSearchGroups = 268,
    kMplsApiGroupState = 269,
    kMplsApiAddGroupMember = 270,
    kMplsApiRemoveGroupMember = 271,
    kMplsApiUpdateGroupEntry = 272,
    kMplsApiCachedEntry = 273,
    kMplsApiCollectionFolderInfo = 274,
    kMplsApiFindCollectionFolder = 275,
    kMplsApiFindDateCollectionFolder = 276,
    kMplsApiCreateDateCollectionFolder = 277,
    kMplsApiGetEntryItem8 = 278,
    kMplsApiSetEntryItem8 = 279,
    kMplsApiDateCollectionItemList = 280,
    kMplsApiCollectionItemList = 281,
    kMplsApiDateContentItems = 282,
    kMplsApiFindDateFolderEntry = 283,
    kMplsApiGetEntryItem7 = 284,
    kMplsApiSetEntryItem7 = 285,
    kMplsApiNewMpls = 286,
    kMplsApiSetMplsInfoB = 287,
    kMplsApiSetMplsRecord = 288,
    kMplsApiAddMplsItem = 289,
    kMplsApiSetMplsValueA = 290,
    kMplsApiMplsFlags = 291,
    kMplsApiMplsListB = 292,
    kMplsApiUpdateMplsRange = 293,
    kMplsApiMplsTotalMarkCount = 294,
    kMplsApiFindMplsMark = 295,
    kMplsApiPlayListFolderCount = 296,
    kMplsApiPlayListItemCount = 297,
    kMplsApiUpdateMplsItems = 298,
    kMplsApiContentMarkInfo = 299,
    kMplsApiSetContentItem9 = 300,
    kMplsApiContentItem9Info = 301,
    kMplsApiContentThumbnailData = 302,
};

// The one collection kind whose date folder entry is asked for.
constexpr uint32_t kAcsrDateFolderKind = 3;

}  // namespace

// Sets the editor pointer and the state together, as the methods below depend on both: the gate
// judges the state and the operation takes m_pEditor.
void CS_AviAcsr::HoldEditorForCases(void* editor) {
    // None: back to IDLE, the editor staying the one the SDK's frame finds until its
    // deletion takes it back (the cases work on it directly afterwards).
    if (editor != nullptr) m_pEditor = editor;
    // The state follows the argument and not m_pEditor, so after a null call the member can still
    // point at an editor while the state is IDLE. A non-null m_pEditor therefore does not prove
    // that the accessor is in EDITOR_MODE.
    m_mainState.SetState(editor != nullptr ? CS_AviMainState::EDITOR_MODE : CS_AviMainState::IDLE);
}

// ---- thumbnails, pair records and marks of a content --------------------------------------

uint32_t CS_AviAcsr::GetContentThumbnailData(uint32_t entryId, uint32_t bufferSize, void* buffer, uint8_t* foundFlag,
                                             uint32_t* dataSize, uint32_t* width, uint32_t* height) {
    // The editor fills the buffer, dataSize, width and height directly, while the found answer
    // passes through a local first. A content without a thumbnail is thus a successful call with
    // *foundFlag at 0, which the caller has to test before using the picture.
    constexpr uint32_t api = kMplsApiContentThumbnailData;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // The five pointers are required together, even when the caller wants the size alone. A
    // bufferSize of 0 is not refused here and goes on to the editor.
    if (buffer == nullptr || foundFlag == nullptr || dataSize == nullptr || width == nullptr || height == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    // The editor answers in a 32-bit word but the caller's flag is one byte, so the answer is
    // taken here and reduced to 0 or 1. Passing foundFlag itself would let the editor write four
    // bytes over one; a plain narrowing would turn 256 into 0.
    uint32_t exists = 0;
    r = avi_edit_GetEntryThumbnail(acsr_api::Editor(m_pEditor), entryId, bufferSize, buffer, &exists, dataSize, width,
                                   height);
    // Leaving here keeps *foundFlag as the caller had it, so it carries no answer after a failure.
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    *foundFlag = exists != 0 ? 1 : 0;
    return 0;
}

// The reading side of SetContentItem9. It takes a listKind, which the setter lacks, and the editor
// writes both the found flag and the record straight into the caller's memory.
uint32_t CS_AviAcsr::GetContentItem9Info(uint32_t category, uint32_t listKind, const CS_AviEntryPos* entryPosition,
                                         uint8_t* foundFlag, void* infoRecord) {
    constexpr uint32_t api = kMplsApiContentItem9Info;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || foundFlag == nullptr || infoRecord == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    // The caller's position is turned into the editor's own type in a local, whose address stays
    // valid for the length of the call.
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    return acsr_api::Result(
        this, avi_edit_GetHolderRecord(acsr_api::Editor(m_pEditor), category, listKind, &at, foundFlag, infoRecord),
        api, __LINE__);
}

// The record goes to the editor as plain words with no length beside it, so the caller must supply
// as many words as the editor's pair record holds.
uint32_t CS_AviAcsr::SetContentItem9(uint32_t category, const CS_AviEntryPos* entryPosition,
                                     const uint32_t* item9Record) {
    constexpr uint32_t api = kMplsApiSetContentItem9;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || item9Record == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    avi_DateTime now{};
    // The date is read after the arguments have passed, so a refused call does not ask for it. A
    // failure of Now is returned as it stands, without going through Result, and the editor is
    // then not called.
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    return acsr_api::Result(
        this, avi_edit_SetContentPairRecord(acsr_api::Editor(m_pEditor), category, &at, &now, item9Record), api,
        __LINE__);
}

// Looks the content up by its position alone, with no category, unlike the two item 9 methods.
uint32_t CS_AviAcsr::GetContentMarkInfo(const CS_AviEntryPos* entryPosition, uint32_t* markNumber,
                                        uint32_t* sizeRecord) {
    constexpr uint32_t api = kMplsApiContentMarkInfo;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || markNumber == nullptr || sizeRecord == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    // The editor sees sizeRecord as an avi_AvchdAttribute, so the caller's array must be at least
    // that large and suitably aligned. The uint32_t pointer type does not show this, and no size
    // is checked here.
    return acsr_api::Result(
        this, avi_edit_GetAVCHDContentAttributeById(acsr_api::Editor(m_pEditor), &at, markNumber,
                                                        reinterpret_cast<avi_AvchdAttribute*>(sizeRecord)), api,
        __LINE__);
}

// ---- the MPLS entries: the play-list bodies ------------------------------------------------

uint32_t CS_AviAcsr::UpdateMplsItems(uint32_t itemNumber) {
    // The update is a clearing: the editor operation called is ClearPlayListBody on the given
    // item. No content comes in with the call, so callers that want to keep the body's items must
    // not use this as a refresh.
    constexpr uint32_t api = kMplsApiUpdateMplsItems;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return acsr_api::Result(this, avi_edit_ClearPlayListBody(acsr_api::Editor(m_pEditor), &now, itemNumber), api,
                            __LINE__);
}

// Counts the items in the body of one play list, named by itemNumber; GetPlayListFolderCount
// counts the bodies themselves.
uint32_t CS_AviAcsr::GetPlayListItemCount(uint32_t itemNumber, uint32_t* count) {
    constexpr uint32_t api = kMplsApiPlayListItemCount;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (count == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    return acsr_api::Result(this, avi_edit_GetPlayListBodyItemCount(acsr_api::Editor(m_pEditor), itemNumber, count),
                            api, __LINE__);
}

// Takes no item number because the count covers the play-list bodies as a whole. The editor writes
// *count directly.
uint32_t CS_AviAcsr::GetPlayListFolderCount(uint32_t* count) {
    constexpr uint32_t api = kMplsApiPlayListFolderCount;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (count == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    return acsr_api::Result(this, avi_edit_GetPlayListBodyCount(acsr_api::Editor(m_pEditor), count), api, __LINE__);
}

// Despite the name this is a fetch by index and not a search: it reads sub-item number index of
// the play list. The record has no size argument, so it must be large enough for what the editor
// writes.
uint32_t CS_AviAcsr::FindMplsMark(uint32_t itemNumber, uint32_t index, void* record) {
    constexpr uint32_t api = kMplsApiFindMplsMark;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (record == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    // The index is passed on without a range check here; GetMplsTotalMarkCount gives the number of
    // sub-items for the same itemNumber.
    return acsr_api::Result(this, avi_edit_GetPlayListSubItem(acsr_api::Editor(m_pEditor), itemNumber, index, record),
                            api, __LINE__);
}

// What is counted are the sub-items, the same things that FindMplsMark reads and SetMplsValueA
// adds. The marks added by SetMplsRecord go through a different editor operation.
uint32_t CS_AviAcsr::GetMplsTotalMarkCount(uint32_t itemNumber, uint32_t* count) {
    constexpr uint32_t api = kMplsApiMplsTotalMarkCount;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (count == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    return acsr_api::Result(this, avi_edit_CountPlayListSubItems(acsr_api::Editor(m_pEditor), itemNumber, count), api,
                            __LINE__);
}

// A read in spite of its name: the operation is GetPlayListMarks, so no date-time is taken and
// twoRecords receives the answer. It must have room for both records.
uint32_t CS_AviAcsr::UpdateMplsRange(uint32_t itemNumber, uint32_t index, uint32_t count, void* twoRecords) {
    constexpr uint32_t api = kMplsApiUpdateMplsRange;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (twoRecords == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    // The editor takes the two numbers as one array, index first. A call with index 4 and count 2
    // hands over {4, 2}; swapping them would still compile.
    const uint32_t marks[2] = {index, count};
    return acsr_api::Result(
        this, avi_edit_GetPlayListMarks(acsr_api::Editor(m_pEditor), itemNumber, marks, twoRecords), api,
        __LINE__);
}

// Names the item by a key record, where the neighbouring methods use an item number.
uint32_t CS_AviAcsr::GetMplsListB(const uint32_t* keyRecord, void* record) {
    constexpr uint32_t api = kMplsApiMplsListB;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (keyRecord == nullptr || record == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    // The last argument of the editor operation is given as null, so its fourth parameter is not
    // available through this method.
    return acsr_api::Result(
        this, avi_edit_GetPlayListItemDetail(acsr_api::Editor(m_pEditor), keyRecord, record, nullptr), api, __LINE__);
}

// Reads the play list's state, the counterpart of SetMplsInfoB. Beside the record it returns three
// separate words, so threeValues must point at three elements and not at a single variable.
uint32_t CS_AviAcsr::GetMplsFlags(uint32_t itemNumber, uint32_t* threeValues, void* record) {
    constexpr uint32_t api = kMplsApiMplsFlags;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (threeValues == nullptr || record == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    return acsr_api::Result(
        this, avi_edit_GetPlayListState(acsr_api::Editor(m_pEditor), itemNumber, threeValues, record), api, __LINE__);
}

// Adds a sub-item, although it is named as the setting of a value. The value record is the input
// and *result is written by the editor.
uint32_t CS_AviAcsr::SetMplsValueA(uint32_t itemNumber, const void* valueRecord, uint32_t* result) {
    constexpr uint32_t api = kMplsApiSetMplsValueA;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (valueRecord == nullptr || result == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    // The cast gives the untyped record the type the editor expects, and the compiler cannot check
    // it: valueRecord has to point at a real avi_PlayListSubItem.
    return acsr_api::Result(this,
                            avi_edit_AddPlayListSubItem(acsr_api::Editor(m_pEditor), &now, itemNumber,
                                                        static_cast<const avi_PlayListSubItem*>(valueRecord), result),
                            api, __LINE__);
}

// Ties a content, given by its position, to a play list. Position and record are both inputs, and
// the answer comes back through result.
uint32_t CS_AviAcsr::AddMplsItem(uint32_t itemNumber, const CS_AviEntryPos* entryPosition, const void* record,
                                 uint32_t* result) {
    constexpr uint32_t api = kMplsApiAddMplsItem;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryPosition == nullptr || record == nullptr || result == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    // The conversion waits until the date has been read, so a failing clock leaves before any of
    // the editor's arguments are built.
    const avi_ContentPosition at = acsr_api::Position(entryPosition);
    return acsr_api::Result(
        this, avi_edit_SetPlayListContent(acsr_api::Editor(m_pEditor), &now, itemNumber, &at, record, result), api,
        __LINE__);
}

// Adds a mark to the play list through AddPlayListMark; UpdateMplsRange is the method that reads
// marks back.
uint32_t CS_AviAcsr::SetMplsRecord(uint32_t itemNumber, const void* record, uint32_t* result) {
    constexpr uint32_t api = kMplsApiSetMplsRecord;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (record == nullptr || result == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return acsr_api::Result(
        this, avi_edit_AddPlayListMark(acsr_api::Editor(m_pEditor), &now, itemNumber, record, result), api, __LINE__);
}

// Writes the state that GetMplsFlags reads. The record is the single input here, while the reader
// also fills three words.
uint32_t CS_AviAcsr::SetMplsInfoB(uint32_t itemNumber, const void* record) {
    constexpr uint32_t api = kMplsApiSetMplsInfoB;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (record == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return acsr_api::Result(this, avi_edit_SetPlayListState(acsr_api::Editor(m_pEditor), &now, itemNumber, record), api,
                            __LINE__);
}

// The new body's number is chosen by the caller and not handed back: itemNumber goes in, and the
// return code is the whole answer.
uint32_t CS_AviAcsr::NewMpls(uint32_t itemNumber) {
    constexpr uint32_t api = kMplsApiNewMpls;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return acsr_api::Result(this, avi_edit_PreparePlayListBody(acsr_api::Editor(m_pEditor), &now, itemNumber), api,
                            __LINE__);
}

// ---- entry items 7 and 8 -------------------------------------------------------------------

uint32_t CS_AviAcsr::SetEntryItem7(uint32_t entryId, uint32_t value) {
    // There is no pointer to refuse, so the gate leads straight to the date. The editor takes the
    // date last here, whereas the play-list operations take it right after the editor.
    constexpr uint32_t api = kMplsApiSetEntryItem7;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return acsr_api::Result(this, avi_edit_SetEntryAttr7(acsr_api::Editor(m_pEditor), entryId, value, &now), api,
                            __LINE__);
}

// Answers a found flag and a value. Refusals in the entry item and group methods pass false to
// Refuse, where the content and play-list methods above pass true; keep that difference when
// copying a method from one section to another.
uint32_t CS_AviAcsr::GetEntryItem7(uint32_t entryId, uint8_t* flag, uint32_t* value) {
    constexpr uint32_t api = kMplsApiGetEntryItem7;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (flag == nullptr || value == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    // The flag is collected in a local, so the caller's *flag changes on success alone. The value
    // has no such cover: the editor is given the caller's pointer and may have written it before
    // failing.
    uint8_t found = 0;
    r = avi_edit_GetEntryPair284(acsr_api::Editor(m_pEditor), entryId, &found, value);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    *flag = found;
    return 0;
}

// The value stored as item 8 is the entry's group id, going by the operation it is handed to. It
// is passed on unchecked, zero included.
uint32_t CS_AviAcsr::SetEntryItem8(uint32_t entryId, uint32_t value) {
    constexpr uint32_t api = kMplsApiSetEntryItem8;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return acsr_api::Result(this, avi_edit_SetEntryGroupId(acsr_api::Editor(m_pEditor), entryId, value, &now), api,
                            __LINE__);
}

// The editor answers the item's two values: whether it is there, and the value.
uint32_t CS_AviAcsr::GetEntryItem8(uint32_t entryId, uint8_t* flag, uint32_t* value) {
    constexpr uint32_t api = kMplsApiGetEntryItem8;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (flag == nullptr || value == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    // One array receives both answers, the presence in item[0] and the value in item[1]. An answer
    // of {5, 12} becomes flag 1 and value 12. As both outputs are copied after the failure test, a
    // failed call leaves the caller's variables alone.
    uint32_t item[2] = {};
    r = avi_edit_GetListItemInfo(acsr_api::Editor(m_pEditor), entryId, item);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    *flag = item[0] != 0 ? 1 : 0;
    *value = item[1];
    return 0;
}

// ---- typed-list folders and their items -----------------------------------------------------

// The kind is checked before the gate. The editor answers the first merged record, of which
// the value is the first word.
uint32_t CS_AviAcsr::FindDateFolderEntry(uint32_t entryId, uint32_t kind, uint32_t* value, uint8_t* flag) {
    constexpr uint32_t api = kMplsApiFindDateFolderEntry;
    // The call record and the gate are written out here instead of using Enter, because the
    // argument check has to come between them. The call is still logged when it is refused.
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    // With a kind other than 3 the caller gets the refusal even in a state the gate would reject,
    // since the state has not been looked at yet. The value pointer is not tested, as it may be
    // null.
    if (kind != kAcsrDateFolderKind || flag == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    // The three words are the entry, a zero and the kind, in that order: entry 40 gives {40, 0,
    // 3}. The editor takes them as one array, so their order matters.
    const uint32_t lists[3] = {entryId, 0, kind};
    // The record needs its full four words even though one is used, because the editor writes all
    // of it through this pointer.
    uint32_t first[4] = {};
    uint8_t more = 0;
    r = avi_edit_GetMergedFirst(acsr_api::Editor(m_pEditor), lists, first, &more);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    // A caller interested in the flag alone may pass null for value. The flag is the editor's
    // "more" answer about the merged list, so it does not say whether first[0] was found.
    if (value != nullptr) *value = first[0];
    *flag = more;
    return 0;
}

// The pointers are passed on without a null test here, so a null reaches the editor unchanged. The
// count is what the caller offers and recordCount what comes back.
uint32_t CS_AviAcsr::GetDateContentItems(uint32_t position, void* records, uint32_t count, uint32_t* recordCount,
                                         uint8_t* moreFlag) {
    constexpr uint32_t api = kMplsApiDateContentItems;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(
        this, avi_edit_ListMerged(acsr_api::Editor(m_pEditor), position, records, count, recordCount, moreFlag), api,
        __LINE__);
}

// A filter over records that the caller brings along, with their number in recordCount;
// GetDateCollectionItemList filters the editor's merged list instead.
uint32_t CS_AviAcsr::GetCollectionItemList(const void* slotList, uint32_t listLength, uint8_t keyContentFlag,
                                           const void* records, uint32_t recordCount, const void* startRecord,
                                           uint32_t capacity, uint32_t* list, uint32_t* count) {
    constexpr uint32_t api = kMplsApiCollectionItemList;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // The last two arguments change places: this method takes list before count, the editor count
    // before list. Both are uint32_t pointers, so the compiler would accept the wrong order and
    // the count would land in the list.
    return acsr_api::Result(this,
                            avi_edit_FilterRecords(acsr_api::Editor(m_pEditor), slotList, listLength, keyContentFlag,
                                                   records, recordCount, startRecord, capacity, count, list),
                            api, __LINE__);
}

// Takes three list values where GetCollectionItemList takes records and a start record. The slot
// list, its length and the key content flag are handed on the same way in both.
uint32_t CS_AviAcsr::GetDateCollectionItemList(const void* slotList, uint32_t listLength, uint8_t keyContentFlag,
                                               const void* threeListValues, uint32_t capacity, uint32_t* list,
                                               uint32_t* count) {
    constexpr uint32_t api = kMplsApiDateCollectionItemList;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // Count goes before list here too, the reverse of this method's own parameters.
    return acsr_api::Result(this,
                            avi_edit_ListMergedFiltered(acsr_api::Editor(m_pEditor), slotList, listLength,
                                                        keyContentFlag, threeListValues, capacity, count, list),
                            api, __LINE__);
}

// A new item of a typed list made at the caller's date-time, the edit at the current one.
uint32_t CS_AviAcsr::CreateDateCollectionFolder(uint32_t listType, uint32_t position, const CS_AviDateTime* dateTime,
                                                uint32_t* entryId) {
    constexpr uint32_t api = kMplsApiCreateDateCollectionFolder;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    avi_DateTime now{};
    // Two date-times travel to the editor, the caller's first and the current one after it.
    // Exchanging them would still compile but would date the item by the edit and the edit by the
    // item.
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return acsr_api::Result(this,
                            avi_edit_NewTypedListItem(acsr_api::Editor(m_pEditor), listType, position,
                                                      acsr_api::Editors(dateTime), &now, entryId),
                            api, __LINE__);
}

// A lookup, so the date-time is a search key and no current time is read. The list searched and
// the list of the result are given by separate numbers.
uint32_t CS_AviAcsr::FindDateCollectionFolder(uint32_t value, uint32_t listNumber, const CS_AviDateTime* dateTime,
                                              uint32_t resultListNumber, uint32_t* entryId) {
    constexpr uint32_t api = kMplsApiFindDateCollectionFolder;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(this,
                            avi_edit_FindMergedByDate(acsr_api::Editor(m_pEditor), value, listNumber,
                                                      acsr_api::Editors(dateTime), resultListNumber, entryId),
                            api, __LINE__);
}

// Here the date is a single 32-bit number and not a CS_AviDateTime, so it goes to the editor
// without conversion.
uint32_t CS_AviAcsr::FindCollectionFolder(uint32_t listNumber, uint32_t date, uint32_t value, uint32_t* entryId) {
    constexpr uint32_t api = kMplsApiFindCollectionFolder;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(this,
                            avi_edit_FindListEntryByDate(acsr_api::Editor(m_pEditor), listNumber, date, value, entryId),
                            api, __LINE__);
}

// Reads a folder's list number, registration date-time and two further values, each written by the
// editor directly into the caller's memory; twoValues must have room for two words.
uint32_t CS_AviAcsr::GetCollectionFolderInfo(uint32_t entryId, uint32_t* listNumber, CS_AviDateTime* registration,
                                             uint32_t* twoValues) {
    constexpr uint32_t api = kMplsApiCollectionFolderInfo;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // The editor writes an avi_DateTime through the caller's CS_AviDateTime pointer, so a size
    // difference would overrun the caller's object or leave part of it unset. The assertion stops
    // the build in that case. It compares sizes only, so a reordering of fields would pass it.
    static_assert(sizeof(CS_AviDateTime) == sizeof(avi_DateTime));
    return acsr_api::Result(this,
                            avi_edit_GetListItemAttr(acsr_api::Editor(m_pEditor), entryId, listNumber,
                                                     reinterpret_cast<avi_DateTime*>(registration), twoValues),
                            api, __LINE__);
}

// ---- groups -----------------------------------------------------------------------------------

uint32_t CS_AviAcsr::GetCachedEntry(uint32_t slotNumber, uint32_t extraNumber, uint32_t* entry) {
    // The entry is cleared before the lookup, so it reads 0 unless the editor writes a number,
    // even when the lookup fails. A refused or gated call returns earlier and does not clear it.
    constexpr uint32_t api = kMplsApiCachedEntry;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entry == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    *entry = 0;
    return acsr_api::Result(
        this, avi_edit_FindGroupSlotEntry(acsr_api::Editor(m_pEditor), slotNumber, extraNumber, entry), api, __LINE__);
}

// Prunes the relations of the group; which of them go is decided by the editor, as the call names
// no member. RemoveGroupMember is the one to use for a particular content.
uint32_t CS_AviAcsr::UpdateGroupEntry(uint32_t groupEntry) {
    constexpr uint32_t api = kMplsApiUpdateGroupEntry;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return acsr_api::Result(this, avi_edit_PruneGroupRelations(acsr_api::Editor(m_pEditor), groupEntry, &now), api,
                            __LINE__);
}

// Ends the relation between one group and one content, both given by entry number; the group comes
// first, and as the two have the same type a swap would not be noticed at compile time.
uint32_t CS_AviAcsr::RemoveGroupMember(uint32_t groupEntry, uint32_t contentEntry) {
    constexpr uint32_t api = kMplsApiRemoveGroupMember;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return acsr_api::Result(
        this, avi_edit_RemoveGroupRelation(acsr_api::Editor(m_pEditor), groupEntry, contentEntry, &now), api, __LINE__);
}

// The editor operation behind the adding is TouchGroupRelation, with the same group, content and
// date arguments as the removal.
uint32_t CS_AviAcsr::AddGroupMember(uint32_t groupEntry, uint32_t contentEntry) {
    constexpr uint32_t api = kMplsApiAddGroupMember;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return acsr_api::Result(
        this, avi_edit_TouchGroupRelation(acsr_api::Editor(m_pEditor), groupEntry, contentEntry, &now), api, __LINE__);
}

// The flag is cleared before the call but the value is not, so the value should be read only after
// a successful return with the flag set.
uint32_t CS_AviAcsr::GetGroupState(uint32_t groupEntry, uint8_t* flag, uint32_t* value) {
    constexpr uint32_t api = kMplsApiGroupState;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (flag == nullptr || value == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    *flag = 0;
    return acsr_api::Result(this, avi_edit_GetGroupKey(acsr_api::Editor(m_pEditor), groupEntry, flag, value), api,
                            __LINE__);
}

// Logs and passes the gate under the same id as GetGroupState, so the two are admitted in the same
// states and share one number in the call record. Of the two answers only isMember is preset to 0;
// heldExplicitly keeps the caller's content until the editor writes it.
uint32_t CS_AviAcsr::CheckGroupMember(uint32_t groupEntry, uint32_t contentEntry, uint8_t* isMember,
                                      uint8_t* heldExplicitly) {
    constexpr uint32_t api = kMplsApiGroupState;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (isMember == nullptr || heldExplicitly == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    *isMember = 0;
    return acsr_api::Result(
        this,
        avi_edit_IsGroupKeyContent(acsr_api::Editor(m_pEditor), groupEntry, contentEntry, isMember, heldExplicitly),
        api, __LINE__);
}

// The count is needed only when a capacity asks for groups.
uint32_t CS_AviAcsr::SearchGroups(const void* filters, uint32_t filterCount, uint32_t start, uint32_t capacity,
                                  uint32_t* list, uint32_t* count) {
    constexpr uint32_t api = kMplsApiSearchGroups;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // The list is required even with capacity 0. For example, capacity 0 with a null count goes
    // through, while capacity 8 with a null count is refused.
    if (filters == nullptr || list == nullptr || (capacity != 0 && count == nullptr))
        return acsr_api::Refuse(this, false, api, __LINE__);
    // The editor wants count before list, so the two pointers are given in the reverse of this
    // method's parameter order.
    return acsr_api::Result(
        this, avi_edit_ListGroups(acsr_api::Editor(m_pEditor), filters, filterCount, start, capacity, count, list), api,
        __LINE__);
}

// Here count comes before list in both signatures, unlike in SearchGroups. The count is not tested
// for null, and the limits of the search are left to the parameter block.
uint32_t CS_AviAcsr::SearchGroupMembers(const void* parameterBlock, uint32_t* count, uint32_t* list) {
    constexpr uint32_t api = kMplsApiSearchGroupMembers;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (parameterBlock == nullptr || list == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    return acsr_api::Result(this, avi_edit_ListGroupMembers(acsr_api::Editor(m_pEditor), parameterBlock, count, list),
                            api, __LINE__);
}

// The operation called deletes the group together with its members, so this does more than
// dissolve the grouping. A caller that means to keep the contents should take them out with
// RemoveGroupMember instead.
uint32_t CS_AviAcsr::BreakupBurstShotGroup(uint32_t groupEntry) {
    constexpr uint32_t api = kMplsApiBreakupBurstShotGroup;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return acsr_api::Result(this, avi_edit_DeleteGroupWithMembers(acsr_api::Editor(m_pEditor), &now, groupEntry), api,
                            __LINE__);
}

// A group of the burst made at the caller's date-time, the edit at the current one.
uint32_t CS_AviAcsr::AddBurstShotGroup(const CS_AviDateTime* time, uint32_t* groupEntry) {
    // The group's entry number is cleared once the arguments are accepted and before the date is
    // read, so a failing date leaves 0 there and not an old number that could be taken for the new
    // group.
    constexpr uint32_t api = kMplsApiAddBurstShotGroup;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (time == nullptr || groupEntry == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    *groupEntry = 0;
    avi_DateTime now{};
    // The current date-time is kept apart from the caller's time: the editor receives the burst's
    // own time first and the time of the edit second.
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return acsr_api::Result(
        this, avi_edit_NewCode7Group(acsr_api::Editor(m_pEditor), acsr_api::Editors(time), &now, groupEntry), api,
        __LINE__);
}
