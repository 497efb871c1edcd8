// What the still-camera API asks of the open index beside the API codes: the accessor's
// mode, the contents' stamps, the event folders of a burst-shot event, the walk over the
// burst-shot groups' members and the walk over the AVCHD contents. Each answers in the
// editor's mode (the index read); they log under their own numbers past the API codes.
#include "avindex/acsr/avi_acsr_api_frame.h"
#include "avindex/agent/avi_editor.h"

namespace {

// Answers queries on the open index under log numbers of its own, without asking the state gate
// that the API codes pass. The burst-shot walk keeps its place in the caller's EventContentWalk:
// the begin call counts the groups and hands straight over to the next call, which moves the place
// on. The AVCHD walk instead keeps its iterator in m_pAvcHdWalk, so beginning a second walk
// displaces the first, and the caller's handle only says whether one was begun. The sibling search
// pages through the folders of one kind and compares what GetEventFolderInfo reports for each.
enum : uint32_t {
    kEventsApiStamps = 400,
    kEventsApiSibling = 401,
    kEventsApiFolderInfo = 402,
    kEventsApiBeginEvents = 403,
    kEventsApiNextEvent = 404,
    kEventsApiEndEvents = 405,
    kEventsApiBeginAvcHd = 406,
    kEventsApiNextAvcHd = 407,
};

// The AVCHD contents' category.
constexpr uint32_t kEventsAvcHdCategory = 2;
// The event folders' group codes are their folder kinds.
constexpr uint32_t kEventsFolderKinds[3] = {6, 7, 8};
// Serves as array size, page step and end-of-list test in GetEventSiblingFolder, so the three stay
// in agreement.
constexpr uint32_t kEventsFolderBatch = 64;

// A date-time that cannot be converted gives 0 and no error, so callers cannot tell it from a real
// 0.
uint32_t events_seconds(const CS_AviDateTime& t) {
    avi_DateTime d{};
    static_assert(sizeof d == sizeof t);
    std::memcpy(&d, &t, sizeof d);
    uint32_t seconds = 0;
    return avi_lib_LocalDateTimeToSec(&d, &seconds) == 0 ? seconds : 0;
}

}  // namespace

// The return value is the state itself, not an error code, and a null output is accepted.
uint32_t CS_AviAcsr::GetAccessMode(uint32_t* mode) {
    const uint32_t state = m_mainState.GetState();
    if (mode != nullptr) *mode = state;
    return state;
}

uint32_t CS_AviAcsr::GetContentStamps(const uint32_t* contentIdList, uint32_t count, uint64_t* stamps) {
    constexpr uint32_t api = kEventsApiStamps;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (contentIdList == nullptr || stamps == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    if (m_mainState.GetState() != CS_AviMainState::EDITOR_MODE) return ReturnError(INT_ERCD_SEQUENCE, api, __LINE__);
    // A failure stops the loop with the stamps before it already written and the later ones
    // untouched.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t high = 0, low = 0;
        const uint32_t r = avi_sdk_GetContentId(this, contentIdList[i], &high, &low);
        if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
        // The high half is widened before the shift, which would otherwise overflow 32 bits: high
        // 1 and low 2 give 0x100000002.
        stamps[i] = uint64_t{high} << 32 | low;
    }
    return 0;
}

uint32_t CS_AviAcsr::GetEventFolderInfo(uint32_t folderEntryIndex, uint32_t* folderKind, uint32_t* eventCreationTime,
                                        uint32_t* flag, uint32_t* eventIdentity) {
    constexpr uint32_t api = kEventsApiFolderInfo;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (folderKind == nullptr || eventCreationTime == nullptr || flag == nullptr || eventIdentity == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    *folderKind = *eventCreationTime = *flag = *eventIdentity = 0;
    uint32_t listNumber = 0, two[2] = {};
    CS_AviDateTime registration{};
    const uint32_t r = GetCollectionFolderInfo(folderEntryIndex, &listNumber, &registration, two);
    // The accessor's own query already answers in the accessor's codes, so its result is passed on
    // without the conversion that editor results get. The outputs stay 0.
    if (r != 0) return r;
    *folderKind = listNumber;
    *eventCreationTime = events_seconds(registration);
    *flag = two[0];
    *eventIdentity = two[1];
    return 0;
}

// The creation time must be in the seconds GetEventFolderInfo reports, since the two are compared
// directly. Every folder examined also adds that method's own call record to the log.
uint32_t CS_AviAcsr::GetEventSiblingFolder(uint32_t folderKind, uint32_t eventCreationTime, uint32_t eventIdentity,
                                           uint32_t* folderEntryIndex) {
    constexpr uint32_t api = kEventsApiSibling;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (folderEntryIndex == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    *folderEntryIndex = 0;
    if (folderKind != kEventsFolderKinds[0] && folderKind != kEventsFolderKinds[1] && folderKind != kEventsFolderKinds[2])
        return ReturnError(INT_ERCD_INVALID_PARAM, api, __LINE__);
    // Pages until a short one: with 150 folders the skips are 0, 64 and 128, and the last page's
    // 22 entries end the search. With exactly 128, a third, empty page ends it.
    for (uint32_t skip = 0;; skip += kEventsFolderBatch) {
        // No format filter (an empty list, which the query still wants), and the places the
        // editor writes beside a folder list.
        const uint32_t noFormats = 0;
        uint32_t folders[kEventsFolderBatch] = {}, places[kEventsFolderBatch] = {}, got = 0;
        uint32_t r =
            GetGroupCollections(folderKind, &noFormats, 0, skip, kEventsFolderBatch, 0, &got, folders, places);
        if (r != 0) return r;
        // The second bound keeps the index inside the arrays even if the reported count exceeds
        // the batch.
        for (uint32_t i = 0; i < got && i < kEventsFolderBatch; ++i) {
            uint32_t kind = 0, created = 0, flag = 0, identity = 0;
            r = GetEventFolderInfo(folders[i], &kind, &created, &flag, &identity);
            if (r != 0) return r;
            if (created == eventCreationTime && identity == eventIdentity) {
                *folderEntryIndex = folders[i];
                return 0;
            }
        }
        // No match is an invalid parameter, with the output index left at 0, unlike the walks
        // below, where running out is a success.
        if (got < kEventsFolderBatch) return ReturnError(INT_ERCD_INVALID_PARAM, api, __LINE__);
    }
}

// ---- the members of the burst-shot groups ------------------------------------------------------

uint32_t CS_AviAcsr::BeginEventContentList(EventContentWalk* walk, uint8_t* hasItem, EventContentItem* item) {
    constexpr uint32_t api = kEventsApiBeginEvents;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (walk == nullptr || hasItem == nullptr || item == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    *walk = EventContentWalk{};
    *hasItem = 0;
    *item = EventContentItem{};
    // Without an open index there are no groups to walk.
    if (m_mainState.GetState() != CS_AviMainState::EDITOR_MODE) return 0;
    auto* editor = acsr_api::Editor(m_pEditor);
    // A folder of 0 leaves the group count at 0, so the next call reports no item and succeeds.
    const qmf_AviEntryId folder = avi_cache_GetGroupFolder(editor->values.pEntryCache);
    if (folder != 0) {
        const uint32_t r = avi_sdk_GetGroupSetCount(this, folder, &walk->groups);
        if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    }
    // The first item comes from the same code as the later ones, so a failure here is recorded
    // under the next call's number.
    return GetNextEventContent(walk, hasItem, item);
}

uint32_t CS_AviAcsr::GetNextEventContent(EventContentWalk* walk, uint8_t* hasItem, EventContentItem* item) {
    constexpr uint32_t api = kEventsApiNextEvent;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (walk == nullptr || hasItem == nullptr || item == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    *hasItem = 0;
    *item = EventContentItem{};
    // Tested before the mode, so a finished or cleared walk answers "no item" with success even
    // after the index is closed.
    if (walk->group >= walk->groups) return 0;
    if (m_mainState.GetState() != CS_AviMainState::EDITOR_MODE) return ReturnError(INT_ERCD_SEQUENCE, api, __LINE__);
    auto* editor = acsr_api::Editor(m_pEditor);
    const qmf_AviEntryId folder = avi_cache_GetGroupFolder(editor->values.pEntryCache);
    // Moving to another group restarts its members at 0. Groups of 2, 0 and 1 members give places
    // (0,0), (0,1) and (2,0); the empty group is passed over within one call.
    for (; walk->group < walk->groups; ++walk->group, walk->member = 0) {
        qmf_AviEntryId group = 0;
        uint32_t members = 0;
        uint32_t r = avi_sdk_GetGroupSetList(this, folder, walk->group, 1, &group);
        if (r == 0) r = avi_sdk_GetGroupMemberCount(this, group, &members);
        if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
        if (walk->member >= members) continue;
        qmf_AviEntryId member = 0;
        r = avi_sdk_GetGroupMemberList(this, group, walk->member, 1, &member);
        uint8_t found = 0;
        uint32_t key = 0;
        // The group's key names its representative; a group without one still yields its members,
        // with representativeId 0.
        if (r == 0) r = avi_edit_GetGroupKey(editor, group, &found, &key);
        if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
        // Advanced only after every read has succeeded, so a call repeated after a failure tries
        // the same member again.
        ++walk->member;
        *hasItem = 1;
        item->contentId = member;
        item->representativeId = found != 0 ? key : 0;
        item->representative = found != 0 && key == member ? 1 : 0;
        return 0;
    }
    return 0;
}

// Clearing the walk sets its group count to 0, which makes a later next call report no item. A
// null walk is accepted.
uint32_t CS_AviAcsr::EndEventContentList(EventContentWalk* walk) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, kEventsApiEndEvents);
    if (walk != nullptr) *walk = EventContentWalk{};
    return 0;
}

// ---- the AVCHD contents ---------------------------------------------------------------------------

// The AVCHD contents in date-group order through the editor's (or the repairer's) walk of
// the AVCHD clips; the walk handle names the one iterator the accessor keeps.
namespace {

void events_avchd_item(const avi_AvchdClipRecord& record, CS_AviAcsr::AvcHdContentItem* item) {
    item->dateGroupEntry = record.dateFolder;
    item->contentId = record.content;
    static_assert(sizeof item->created == sizeof record.creation, "a date-time record");
    std::memcpy(&item->created, &record.creation, sizeof item->created);
    // Computed from the copy just made, so the copy has to come first.
    item->createdSeconds = events_seconds(item->created);
    item->dateGroup = record.folderNumber;
    item->position = record.contentNumber;
}

}  // namespace

uint32_t CS_AviAcsr::BeginAvcHdContentWalk(const uint32_t start[2], uint32_t* walk, uint8_t* hasItem,
                                           AvcHdContentItem* item) {
    constexpr uint32_t api = kEventsApiBeginAvcHd;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (start == nullptr || walk == nullptr || hasItem == nullptr || item == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    *walk = 0;
    *hasItem = 0;
    *item = AvcHdContentItem{};
    // The old iterator is dropped before anything can fail or return early, so a stale one is
    // never continued.
    m_pAvcHdWalk = nullptr;
    uint32_t count = 0;
    uint32_t r = GetContentCount(kEventsAvcHdCategory, &count);
    if (r != 0) return r;
    // No contents or a zero date number is an empty walk, not an error: the handle stays 0 and the
    // next call reports no item.
    if (count == 0 || start[0] == 0) return 0;
    const CS_AviEntryPos at{start[0], start[1]};
    avi_AvchdClipRecord record{};
    uint8_t found = 0;
    // Sets the iterator and fetches the first record in one step; the handle becomes 1 only once
    // this succeeds, even if no record was found.
    if ((r = CountType12Entries(&at, &m_pAvcHdWalk, &found, &record)) != 0) return r;
    *walk = 1;
    if (found != 0) {
        *hasItem = 1;
        events_avchd_item(record, item);
    }
    return 0;
}

uint32_t CS_AviAcsr::GetNextAvcHdContent(uint32_t* walk, uint8_t* hasItem, AvcHdContentItem* item) {
    constexpr uint32_t api = kEventsApiNextAvcHd;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (walk == nullptr || hasItem == nullptr || item == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    *hasItem = 0;
    *item = AvcHdContentItem{};
    if (*walk == 0 || m_pAvcHdWalk == nullptr) return 0;  // nothing was walked
    avi_AvchdClipRecord record{};
    uint8_t found = 0;
    const uint32_t r = GetIndexItem231(m_pAvcHdWalk, &found, &record);
    if (r != 0) return r;
    // Running out leaves hasItem at 0 and returns success; the handle is not changed.
    if (found != 0) {
        *hasItem = 1;
        events_avchd_item(record, item);
    }
    return 0;
}
