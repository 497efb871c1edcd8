// The accessor's API over the collection folders, the items of the typed lists whose type is
// the group code: a folder made under its group's key (the lists' root and the key made when
// missing) and deleted when empty, its times set (a dated folder moved into time order), its
// item 5 and tag record written, and a content taken out of folders and put into others. Each
// method writes its call record, passes the gate, refuses its missing arguments without a
// console message and hands the rest to its editor operation, whose failure comes back
// converted. The move is stamped with the current date-time; the folder made and the times set
// carry the caller's, and the editor stamps the others itself.
#include "avindex/acsr/avi_acsr_api_frame.h"

namespace {

enum : uint32_t {
    kCollectionsApiCreate = 200,
    kCollectionsApiDelete = 201,
    kCollectionsApiTimes = 202,
    kCollectionsApiItem5 = 204,
    kCollectionsApiTagRecord = 206,
    kCollectionsApiInsertItems = 208,
};

static_assert(sizeof(qmf_AviEntryId) == sizeof(uint32_t));

}  // namespace

uint32_t CS_AviAcsr::CreateCollectionFolder(uint32_t groupCode, const CS_AviDateTime* creationDateTime,
                                            const CS_AviDateTime* modificationDateTime,
                                            uint32_t* collectionFolderEntry) {
    constexpr uint32_t api = kCollectionsApiCreate;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (creationDateTime == nullptr || modificationDateTime == nullptr || collectionFolderEntry == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    return acsr_api::Result(this,
                            avi_edit_NewListItem(acsr_api::Editor(m_pEditor), groupCode,
                                                 acsr_api::Editors(creationDateTime),
                                                 acsr_api::Editors(modificationDateTime), collectionFolderEntry),
                            api, __LINE__);
}

// Only an empty folder goes; the editor refuses one that still holds contents.
uint32_t CS_AviAcsr::DeleteCollectionFolder(uint32_t groupCode, uint32_t collectionFolderEntry) {
    constexpr uint32_t api = kCollectionsApiDelete;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(
        this, avi_edit_DeleteListItem(acsr_api::Editor(m_pEditor), groupCode, collectionFolderEntry), api, __LINE__);
}

uint32_t CS_AviAcsr::UpdateCollectionFolderTimes(uint32_t groupCode, uint32_t collectionFolderEntry,
                                                 const CS_AviDateTime* creationDateTime,
                                                 const CS_AviDateTime* modificationDateTime) {
    constexpr uint32_t api = kCollectionsApiTimes;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (creationDateTime == nullptr || modificationDateTime == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    return acsr_api::Result(this,
                            avi_edit_SetListItemTimes(acsr_api::Editor(m_pEditor), groupCode, collectionFolderEntry,
                                                      acsr_api::Editors(creationDateTime),
                                                      acsr_api::Editors(modificationDateTime)),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::SetCollectionFolderItem5(uint32_t groupCode, uint32_t collectionFolderEntry, uint32_t value) {
    constexpr uint32_t api = kCollectionsApiItem5;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(
        this, avi_edit_SetListItemAttribute(acsr_api::Editor(m_pEditor), groupCode, collectionFolderEntry, value), api,
        __LINE__);
}

// The code class selects the record's code (0 none, 1 and 2 the two text codes); the flag
// is 0 or 1. The editor refuses any other.
uint32_t CS_AviAcsr::SetFolderTagRecord(uint32_t groupCode, uint32_t collectionFolderEntry, uint32_t codeClass,
                                        uint8_t flag, uint16_t bodyLength, const void* body) {
    constexpr uint32_t api = kCollectionsApiTagRecord;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (body == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    return acsr_api::Result(this,
                            avi_edit_SetListItemText(acsr_api::Editor(m_pEditor), groupCode, collectionFolderEntry,
                                                     codeClass, flag, bodyLength, body),
                            api, __LINE__);
}

// The records are {group code, collection folder} pairs: the content leaves the first count
// of folders (it must be in as many) and joins the record count of the second at its place
// by creation time. Both lists are required, also for a count of 0.
uint32_t CS_AviAcsr::InsertCollectionItems(uint32_t entryId, uint32_t count, const void* entryRecords,
                                           uint32_t recordCount, const void* resultRecords) {
    constexpr uint32_t api = kCollectionsApiInsertItems;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (entryRecords == nullptr || resultRecords == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return acsr_api::Result(this,
                            avi_edit_MoveContentBetweenListItems(
                                acsr_api::Editor(m_pEditor), entryId, count,
                                static_cast<const avi_ListItemRef*>(entryRecords), recordCount,
                                static_cast<const avi_ListItemRef*>(resultRecords), &now),
                            api, __LINE__);
}
