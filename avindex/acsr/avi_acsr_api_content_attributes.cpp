// The accessor's attribute queries of one content through the editor: an M2PS movie's and a
// still's access path and attribute record (the still's also with its DCF folder and file
// names), what a player shows of a content before it plays it, and a movie's duration.
#include "avindex/acsr/avi_acsr_api_frame.h"

namespace {

enum : uint32_t {
    kCaApiM2ps = 25,
    kCaApiDcf = 40,
    kCaApiDcfAndName = 41,
    kCaApiM2psPlay = 46,
    kCaApiPlayThumbnail = 86,
    kCaApiPlayThumbnailPlay = 87,
    kCaApiDuration = 90,
    kCaApiDurationPlay = 91,
};
constexpr size_t kCaFileIdSize = 23;
constexpr uint32_t kCaStatusUnknown = 3;
constexpr uint32_t kCaMemberFiles = 1;
constexpr uint32_t kCaM2ps = 1;
constexpr uint32_t kCaAvchd = 2;

uint32_t ca_api(uint32_t listKind, uint32_t dateList, uint32_t playList) { return listKind == 0 ? dateList : playList; }

void ca_file_id(const avi_NameRecord& name, uint8_t fileId[kCaFileIdSize]) {
    static_assert(sizeof name == kCaFileIdSize);
    std::memcpy(fileId, &name, kCaFileIdSize);
}

CS_AviDateTime ca_date(const avi_DateTime& dateTime) {
    static_assert(sizeof(CS_AviDateTime) == sizeof(avi_DateTime));
    CS_AviDateTime out{};
    std::memcpy(&out, &dateTime, sizeof out);
    return out;
}

static_assert(sizeof(CS_AviPlayThumbnailInfo::stream) == sizeof(avi_AvchdAttributeRecord::stream));

}  // namespace

uint32_t CS_AviAcsr::GetM2PSContentAttribute(uint32_t listKind, const CS_AviEntryPos* position, uint32_t size,
                                             uint8_t checkFlag, char* path, void* m2PSAttributeRecord,
                                             uint8_t* hasMembers, uint32_t* memberCount, uint32_t* state,
                                             uint8_t* readOnly) {
    const uint32_t api = ca_api(listKind, kCaApiM2ps, kCaApiM2psPlay);
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (position == nullptr || path == nullptr || m2PSAttributeRecord == nullptr || hasMembers == nullptr ||
        memberCount == nullptr || (checkFlag != 0 && (state == nullptr || readOnly == nullptr)))
        return acsr_api::Refuse(this, true, api, __LINE__);
    *hasMembers = 0;
    if (size != 0) path[0] = '\0';
    auto* record = static_cast<avi_M2psAttributeRecord*>(m2PSAttributeRecord);
    *record = avi_M2psAttributeRecord{};
    const avi_ContentPosition at = acsr_api::Position(position);
    avi_NameRecord name{};
    r = avi_edit_GetM2psContentAttribute(acsr_api::Editor(m_pEditor), listKind, &at, checkFlag, &name, record,
                                         hasMembers, memberCount, checkFlag != 0 ? state : nullptr,
                                         checkFlag != 0 ? readOnly : nullptr);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    if (listKind == 0 && record->profileWords[0] == 0) CS_AviMon::PrintMsg("AspectRatio Not Found", 0, 0);
    uint8_t fileId[kCaFileIdSize];
    ca_file_id(name, fileId);
    r = FileIdToAccessPath(fileId, size, path);
    return r != 0 ? ReturnError(r, api, __LINE__) : 0;
}

// The still's query with or without the names: the path emptied first only without them.
uint32_t CS_AviAcsr::DcfAttribute(uint32_t api, const CS_AviEntryPos* position, uint32_t size, uint8_t checkFlag,
                                  char* path, char* folderName, char* fileName, void* record, uint32_t* state,
                                  uint32_t* readOnly) {
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    const bool names = api == kCaApiDcfAndName;
    if (position == nullptr || path == nullptr || record == nullptr ||
        (names && (folderName == nullptr || fileName == nullptr)) ||
        (checkFlag != 0 && (state == nullptr || readOnly == nullptr)))
        return acsr_api::Refuse(this, true, api, __LINE__);
    if (names) {
        std::memset(folderName, 0, 8);
        std::memset(fileName, 0, 12);
    } else if (size != 0) {
        path[0] = '\0';
    }
    auto* attribute = static_cast<avi_DcfAttributeRecord*>(record);
    *attribute = avi_DcfAttributeRecord{};
    const avi_ContentPosition at = acsr_api::Position(position);
    avi_NameRecord name{};
    uint8_t flag = 0;
    r = avi_edit_GetDcfContentAttribute(acsr_api::Editor(m_pEditor), 0, &at, checkFlag, &name, attribute,
                                        checkFlag != 0 ? state : nullptr, checkFlag != 0 ? &flag : nullptr);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    if (checkFlag != 0) *readOnly = flag;
    if (attribute->profileWords[0] == 0) CS_AviMon::PrintMsg("AspectRatio Not Found", 0, 0);
    uint8_t fileId[kCaFileIdSize];
    ca_file_id(name, fileId);
    if (names) SplitDcfPath(reinterpret_cast<const char*>(fileId), folderName, fileName);
    r = FileIdToAccessPath(fileId, size, path);
    return r != 0 ? ReturnError(r, api, __LINE__) : 0;
}

uint32_t CS_AviAcsr::GetDCFContentAttribute(const CS_AviEntryPos* position, uint32_t size, uint8_t checkFlag,
                                            char* path, void* dCFAttributeRecord, uint32_t* state,
                                            uint32_t* readOnly) {
    return DcfAttribute(kCaApiDcf, position, size, checkFlag, path, nullptr, nullptr, dCFAttributeRecord, state,
                        readOnly);
}

uint32_t CS_AviAcsr::GetDCFContentAttributeAndName(const CS_AviEntryPos* position, uint32_t size, uint8_t checkFlag,
                                                   char* path, char* folderName, char* fileName, void* record,
                                                   uint32_t* state, uint32_t* readOnly) {
    return DcfAttribute(kCaApiDcfAndName, position, size, checkFlag, path, folderName, fileName, record, state,
                        readOnly);
}

// Failures of either list kind are recorded under the date list's code, and leave the status
// word at 3.
uint32_t CS_AviAcsr::GetPlayThumbnailInfo(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position,
                                          const char* nameFilter, uint32_t* statusWord, uint32_t* markNumber,
                                          uint32_t size, char* path, uint8_t* filterMatch, uint32_t threeWords[3],
                                          void* playThumbnailRecord) {
    const uint32_t api = ca_api(listKind, kCaApiPlayThumbnail, kCaApiPlayThumbnailPlay);
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (statusWord != nullptr) *statusWord = kCaStatusUnknown;
    if (filterMatch != nullptr) *filterMatch = 0;
    if (threeWords != nullptr) threeWords[0] = threeWords[1] = threeWords[2] = 0;
    auto* record = static_cast<CS_AviPlayThumbnailInfo*>(playThumbnailRecord);
    if (record != nullptr) *record = CS_AviPlayThumbnailInfo{};
    if (statusWord == nullptr || position == nullptr || path == nullptr || markNumber == nullptr ||
        filterMatch == nullptr || threeWords == nullptr || record == nullptr)
        return acsr_api::Refuse(this, true, kCaApiPlayThumbnail, __LINE__);
    const avi_ContentPosition at = acsr_api::Position(position);
    uint8_t found = 0;
    avi_NameRecord name{};
    avi_AvchdAttributeRecord attribute{};
    r = avi_edit_GetAvchdContentAttribute(acsr_api::Editor(m_pEditor), category, listKind, &at, nameFilter, &found,
                                          &name, &attribute);
    if (r != 0) return acsr_api::Result(this, r, kCaApiPlayThumbnail, __LINE__);
    *markNumber = attribute.markNumber;
    *filterMatch = attribute.filterMatch;
    threeWords[0] = attribute.protection;
    threeWords[1] = attribute.duration;
    threeWords[2] = attribute.hasThumbnail;
    std::memcpy(record->stream, attribute.stream, sizeof record->stream);
    uint8_t fileId[kCaFileIdSize];
    ca_file_id(name, fileId);
    if ((r = FileIdToAccessPath(fileId, size, path)) != 0) {
        *statusWord = kCaStatusUnknown;
        return ReturnError(r, kCaApiPlayThumbnail, __LINE__);
    }
    record->found = found;
    record->thumbnailWidth = attribute.thumbnailWidth;
    record->thumbnailHeight = attribute.thumbnailHeight;
    record->fileKind = attribute.fileKind <= kCaMemberFiles                 ? attribute.fileKind
                       : category == kCaM2ps || category == kCaAvchd ? 1u
                                                                      : 0u;
    record->thumbnailMode = attribute.hasThumbnail == 0 ? 1 : static_cast<uint8_t>(1 - attribute.thumbnailInIndex);
    if (category != kCaM2ps && category != kCaAvchd) {
        // a size of 4 GiB or more does not fit the word: all ones
        const uint32_t high = static_cast<uint32_t>(attribute.size >> 32);
        record->length = high != 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(attribute.size);
        record->created = ca_date(attribute.created);
        record->modified = ca_date(attribute.modified);
        if ((r = FileIdToAccessPath(fileId, sizeof record->accessPath, record->accessPath)) != 0) {
            *statusWord = kCaStatusUnknown;
            return ReturnError(r, kCaApiPlayThumbnail, __LINE__);
        }
    }
    record->stampA = ca_date(attribute.stampA);
    record->stampB = ca_date(attribute.stampB);
    *statusWord = attribute.consistency;
    return 0;
}

uint32_t CS_AviAcsr::GetContentDuration(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position,
                                        uint32_t flagWord, uint32_t* state, uint32_t* duration) {
    const uint32_t api = ca_api(listKind, kCaApiDuration, kCaApiDurationPlay);
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (position == nullptr || duration == nullptr || (flagWord != 0 && state == nullptr))
        return acsr_api::Refuse(this, true, api, __LINE__);
    *duration = 0;
    const avi_ContentPosition at = acsr_api::Position(position);
    return acsr_api::Result(this,
                            avi_edit_GetContentDurationAt(acsr_api::Editor(m_pEditor), category, listKind, &at,
                                                          flagWord, flagWord != 0 ? state : nullptr, duration),
                            api, __LINE__);
}
