// The accessor's queries of the contents of its medium through the editor: a date's content
// count, playing time and first creation time, a content's member files and access path and
// the access path before or after it, an entry's attributes, its play-list references,
// summary and MPLS place, a mark's place, the contents registered for a file,
// and a still date's file sizes and access paths; the withdrawn queries the gate refuses.
#include <cstring>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

constexpr uint32_t kAcsrQueriesModule = 0;
enum : uint32_t {
    kApiMemberFileCount = 20,
    kApiMemberFileCountPlay = 33,
    kApiAccessPath = 21,
    kApiAccessPathPlay = 34,
    kApiNextAccessPath = 22,
    kApiNextAccessPathPlay = 35,
    kApiPrevAccessPath = 23,
    kApiPrevAccessPathPlay = 36,
    kApiDateContentsCount = 27,
    kApiDateDurationTime = 28,
    kApiDateDurationTimePlay = 44,
    kApiDateFirstCreationTime = 29,
    kApiContentFileAttribute = 42,
    kApiDateFileSizesAndStates = 61,
    kApiDateFileStatesAndPaths = 62,
    kApiDateFileSizes = 63,
    kApiDateAccessPaths = 64,
    kApiContentEntryId = 77,
    kApiContentPairs = 83,
    kApiEntryAttribute = 199,
    kApiMarkPosition = 52,
    kApiPlayListRefCount = 81,
    kApiContentSummary = 93,
    kApiContentSummaryPlay = 94,
    kApiMplsPosition = 146,
    kApiFindM2psByPath = 15,
    kApiFindDcfByPath = 16,
};
constexpr uint32_t kAcsrStillCategory = 0;
constexpr size_t kAcsrQueryFileIdSize = 23;

uint32_t acsr_queries_api(uint32_t listKind, uint32_t dateList, uint32_t playList) {
    return listKind == 0 ? dateList : playList;
}

avi_AVIndexEditor* acsr_queries_editor(void* editor) { return static_cast<avi_AVIndexEditor*>(editor); }

avi_ContentPosition acsr_queries_position(const CS_AviEntryPos* position) {
    return avi_ContentPosition{position->listNo, position->contentNo};
}

}  // namespace

// The frame of a query: its call record and the gate; then (P) on the required pointers.
uint32_t CS_AviAcsr::GetMemberFileCount(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position,
                                        uint8_t* hasFilesFlag, uint32_t* count) {
    const uint32_t api = acsr_queries_api(listKind, kApiMemberFileCount, kApiMemberFileCountPlay);
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrQueriesModule, api);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    if (position == nullptr || hasFilesFlag == nullptr || count == nullptr) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, api, __LINE__);
    }
    *hasFilesFlag = 0;
    *count = 0;
    const avi_ContentPosition at = acsr_queries_position(position);
    r = avi_edit_HasMemberFiles(acsr_queries_editor(m_pEditor), category, listKind, &at, hasFilesFlag, count);
    return r != 0 ? ReturnError(CS_AviToIntErrCd(r), api, __LINE__) : 0;
}

uint32_t CS_AviAcsr::GetAccessPath(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position,
                                   uint32_t fileIndex, uint32_t size, uint8_t checkFlag, char* path,
                                   uint32_t* duration, uint64_t* length, uint32_t* memberCount, uint32_t* state,
                                   void* fileRecord) {
    const uint32_t api = acsr_queries_api(listKind, kApiAccessPath, kApiAccessPathPlay);
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrQueriesModule, api);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    if (path == nullptr || position == nullptr || duration == nullptr || length == nullptr || memberCount == nullptr ||
        (checkFlag != 0 && (state == nullptr || fileRecord == nullptr))) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, api, __LINE__);
    }
    if (size != 0) path[0] = '\0';
    *duration = 0;
    const avi_ContentPosition at = acsr_queries_position(position);
    avi_NameRecord name{};
    static_assert(sizeof name == kAcsrQueryFileIdSize);
    r = avi_edit_GetAccessPath(acsr_queries_editor(m_pEditor), category, listKind, &at, fileIndex, checkFlag, &name,
                               duration, length, memberCount, checkFlag != 0 ? state : nullptr,
                               checkFlag != 0 ? static_cast<avi_ContentFileRecord*>(fileRecord) : nullptr);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), api, __LINE__);
    uint8_t fileId[kAcsrQueryFileIdSize];
    std::memcpy(fileId, &name, sizeof fileId);
    r = FileIdToAccessPath(fileId, size, path);
    return r != 0 ? ReturnError(r, api, __LINE__) : 0;
}

// Nothing before or after the position: success, the exists flag 0 and no path.
uint32_t CS_AviAcsr::StepAccessPath(bool back, uint32_t category, uint32_t listKind, const CS_AviEntryPos* position,
                                    uint32_t fileIndex, uint32_t size, uint8_t checkFlag, uint8_t* existsFlag,
                                    char* path, CS_AviEntryPos* newPosition, uint32_t* newFileIndex,
                                    uint32_t* memberCount, uint32_t* duration, uint32_t* state, void* fileRecord) {
    const uint32_t api = back ? acsr_queries_api(listKind, kApiPrevAccessPath, kApiPrevAccessPathPlay)
                              : acsr_queries_api(listKind, kApiNextAccessPath, kApiNextAccessPathPlay);
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrQueriesModule, api);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    if (existsFlag == nullptr || position == nullptr || path == nullptr || newPosition == nullptr ||
        newFileIndex == nullptr || memberCount == nullptr || duration == nullptr ||
        (checkFlag != 0 && (state == nullptr || fileRecord == nullptr))) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, api, __LINE__);
    }
    *existsFlag = 0;
    if (size != 0) path[0] = '\0';
    *newPosition = CS_AviEntryPos{0, 0};
    *newFileIndex = 0;
    *memberCount = 0;
    *duration = 0;
    const avi_ContentPosition at = acsr_queries_position(position);
    avi_ContentPosition to{};
    avi_NameRecord name{};
    uint32_t* stateOut = checkFlag != 0 ? state : nullptr;
    auto* fileOut = checkFlag != 0 ? static_cast<avi_ContentFileRecord*>(fileRecord) : nullptr;
    avi_AVIndexEditor* editor = acsr_queries_editor(m_pEditor);
    r = back ? avi_edit_GetPrevAccessPath(editor, category, listKind, &at, fileIndex, checkFlag, existsFlag, &name,
                                          &to, newFileIndex, memberCount, duration, stateOut, fileOut)
             : avi_edit_GetNextAccessPath(editor, category, listKind, &at, fileIndex, checkFlag, existsFlag, &name,
                                          &to, newFileIndex, memberCount, duration, stateOut, fileOut);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), api, __LINE__);
    if (*existsFlag == 0) return 0;
    *newPosition = CS_AviEntryPos{to.dateNumber, to.contentNumber};
    uint8_t fileId[kAcsrQueryFileIdSize];
    std::memcpy(fileId, &name, sizeof fileId);
    r = FileIdToAccessPath(fileId, size, path);
    return r != 0 ? ReturnError(r, api, __LINE__) : 0;
}

uint32_t CS_AviAcsr::GetNextAccessPath(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position,
                                       uint32_t fileIndex, uint32_t size, uint8_t checkFlag, uint8_t* existsFlag,
                                       char* path, CS_AviEntryPos* newPosition, uint32_t* newFileIndex,
                                       uint32_t* memberCount, uint32_t* duration, uint32_t* state, void* fileRecord) {
    return StepAccessPath(false, category, listKind, position, fileIndex, size, checkFlag, existsFlag, path,
                          newPosition, newFileIndex, memberCount, duration, state, fileRecord);
}

uint32_t CS_AviAcsr::GetPrevAccessPath(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position,
                                       uint32_t fileIndex, uint32_t size, uint8_t checkFlag, uint8_t* existsFlag,
                                       char* path, CS_AviEntryPos* newPosition, uint32_t* newFileIndex,
                                       uint32_t* memberCount, uint32_t* duration, uint32_t* state, void* fileRecord) {
    return StepAccessPath(true, category, listKind, position, fileIndex, size, checkFlag, existsFlag, path,
                          newPosition, newFileIndex, memberCount, duration, state, fileRecord);
}

uint32_t CS_AviAcsr::GetDateContentsCount(uint32_t category, uint32_t dateNumber, uint32_t* count) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrQueriesModule, kApiDateContentsCount);
    uint32_t r = m_mainState.CheckState(kApiDateContentsCount);
    if (r != 0) return r;
    if (count == nullptr) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiDateContentsCount, __LINE__);
    }
    *count = 0;
    r = avi_edit_GetDateContentsCount(acsr_queries_editor(m_pEditor), category, 0, dateNumber, count);
    return r != 0 ? ReturnError(CS_AviToIntErrCd(r), kApiDateContentsCount, __LINE__) : 0;
}

uint32_t CS_AviAcsr::GetDateDurationTime(uint32_t category, uint32_t listKind, uint32_t dateNumber,
                                         uint32_t startPosition, uint32_t count, uint32_t* duration,
                                         uint32_t* processed) {
    const uint32_t api = acsr_queries_api(listKind, kApiDateDurationTime, kApiDateDurationTimePlay);
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrQueriesModule, api);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    if (duration == nullptr || processed == nullptr) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, api, __LINE__);
    }
    *duration = 0;
    *processed = 0;
    r = avi_edit_GetDateDurationTime(acsr_queries_editor(m_pEditor), category, listKind,
                                     listKind == 0 ? dateNumber : 1, startPosition, count, duration, processed);
    return r != 0 ? ReturnError(CS_AviToIntErrCd(r), api, __LINE__) : 0;
}

uint32_t CS_AviAcsr::GetDateFirstCreationTime(uint32_t category, uint32_t dateNumber, CS_AviDateTime* dateTime) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrQueriesModule, kApiDateFirstCreationTime);
    uint32_t r = m_mainState.CheckState(kApiDateFirstCreationTime);
    if (r != 0) return r;
    if (dateTime == nullptr) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiDateFirstCreationTime, __LINE__);
    }
    *dateTime = CS_AviDateTime{};
    avi_DateTime first{};
    static_assert(sizeof first == sizeof *dateTime);
    r = avi_edit_GetDateFirstCreationTime(acsr_queries_editor(m_pEditor), category, 0, dateNumber, &first);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), kApiDateFirstCreationTime, __LINE__);
    std::memcpy(dateTime, &first, sizeof first);
    return 0;
}

// The editor lists the still dates' files alone; another category is refused.
uint32_t CS_AviAcsr::GetDateFileSizes(uint32_t category, uint32_t date, uint32_t start, uint32_t count,
                                      uint32_t* sizes, uint32_t* delivered, uint32_t* runLength,
                                      uint32_t* contentCount) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrQueriesModule, kApiDateFileSizes);
    uint32_t r = m_mainState.CheckState(kApiDateFileSizes);
    if (r != 0) return r;
    if (sizes == nullptr || delivered == nullptr || runLength == nullptr || contentCount == nullptr) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiDateFileSizes, __LINE__);
    }
    *delivered = 0;
    *runLength = 0;
    *contentCount = 0;
    if (category != kAcsrStillCategory) return ReturnError(INT_ERCD_INVALID_PARAM, kApiDateFileSizes, __LINE__);
    r = avi_edit_GetDateFileSizes(acsr_queries_editor(m_pEditor), date, start, count, sizes, delivered, runLength,
                                  contentCount);
    return r != 0 ? ReturnError(CS_AviToIntErrCd(r), kApiDateFileSizes, __LINE__) : 0;
}

uint32_t CS_AviAcsr::GetDateAccessPaths(uint32_t category, uint32_t date, uint32_t start, uint32_t count,
                                        uint16_t pathLength, char** paths, uint32_t* delivered, uint32_t* runLength,
                                        uint32_t* contentCount) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrQueriesModule, kApiDateAccessPaths);
    uint32_t r = m_mainState.CheckState(kApiDateAccessPaths);
    if (r != 0) return r;
    if (paths == nullptr || delivered == nullptr || runLength == nullptr || contentCount == nullptr) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiDateAccessPaths, __LINE__);
    }
    *delivered = 0;
    *runLength = 0;
    *contentCount = 0;
    if (category != kAcsrStillCategory) return ReturnError(INT_ERCD_INVALID_PARAM, kApiDateAccessPaths, __LINE__);
    r = avi_edit_GetDateAccessPaths(acsr_queries_editor(m_pEditor), date, start, count, pathLength, paths, delivered,
                                    runLength, contentCount);
    return r != 0 ? ReturnError(CS_AviToIntErrCd(r), kApiDateAccessPaths, __LINE__) : 0;
}

// The attribute record of 56 bytes: the content's category, its two local times, its file's two
// time stamps and its size.
uint32_t CS_AviAcsr::GetEntryAttribute(uint32_t entryId, uint32_t size, char* path, void* attributeRecord) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrQueriesModule, kApiEntryAttribute);
    uint32_t r = m_mainState.CheckState(kApiEntryAttribute);
    if (r != 0) return r;
    if (path == nullptr || attributeRecord == nullptr) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiEntryAttribute, __LINE__);
    }
    if (size != 0) path[0] = '\0';
    auto* attribute = static_cast<avi_EntryAttributeRecord*>(attributeRecord);
    *attribute = avi_EntryAttributeRecord{};
    avi_NameRecord name{};
    r = avi_edit_GetEntryAttribute(acsr_queries_editor(m_pEditor), entryId, &name, attribute);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), kApiEntryAttribute, __LINE__);
    uint8_t fileId[kAcsrQueryFileIdSize];
    std::memcpy(fileId, &name, sizeof fileId);
    r = FileIdToAccessPath(fileId, size, path);
    return r != 0 ? ReturnError(r, kApiEntryAttribute, __LINE__) : 0;
}

uint32_t CS_AviAcsr::GetMarkPosition(uint32_t markNumber, CS_AviEntryPos* position, uint32_t* duration) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrQueriesModule, kApiMarkPosition);
    uint32_t r = m_mainState.CheckState(kApiMarkPosition);
    if (r != 0) return r;
    if (position == nullptr || duration == nullptr) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiMarkPosition, __LINE__);
    }
    *position = CS_AviEntryPos{0, 0};
    *duration = 0;
    avi_ContentPosition at{};
    r = avi_edit_GetMarkPosition(acsr_queries_editor(m_pEditor), markNumber, &at, duration);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), kApiMarkPosition, __LINE__);
    *position = CS_AviEntryPos{at.dateNumber, at.contentNumber};
    return 0;
}

uint32_t CS_AviAcsr::GetPlayListRefCount(uint32_t category, const CS_AviEntryPos* position, uint32_t playList,
                                         uint32_t* count) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrQueriesModule, kApiPlayListRefCount);
    uint32_t r = m_mainState.CheckState(kApiPlayListRefCount);
    if (r != 0) return r;
    if (position == nullptr || count == nullptr) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiPlayListRefCount, __LINE__);
    }
    *count = 0;
    const avi_ContentPosition at = acsr_queries_position(position);
    r = avi_edit_GetPlayListRefCount(acsr_queries_editor(m_pEditor), category, &at, playList, count);
    return r != 0 ? ReturnError(CS_AviToIntErrCd(r), kApiPlayListRefCount, __LINE__) : 0;
}

// Failures of either list kind are recorded under the date list's code.
uint32_t CS_AviAcsr::GetContentSummary(uint32_t category, uint32_t listKind, const CS_AviEntryPos* position,
                                       uint32_t memberNumber, uint8_t checkFlag, uint32_t* state,
                                       uint64_t* firstTotal, uint64_t* secondTotal) {
    const uint32_t api = acsr_queries_api(listKind, kApiContentSummary, kApiContentSummaryPlay);
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrQueriesModule, api);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    if (position == nullptr || firstTotal == nullptr || secondTotal == nullptr ||
        (checkFlag != 0 && state == nullptr)) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiContentSummary, __LINE__);
    }
    *firstTotal = 0;
    *secondTotal = 0;
    const avi_ContentPosition at = acsr_queries_position(position);
    r = avi_edit_GetContentSummary(acsr_queries_editor(m_pEditor), category, listKind, &at, memberNumber, checkFlag,
                                   checkFlag != 0 ? state : nullptr, firstTotal, secondTotal);
    return r != 0 ? ReturnError(CS_AviToIntErrCd(r), kApiContentSummary, __LINE__) : 0;
}

uint32_t CS_AviAcsr::GetMplsPosition(const CS_AviEntryPos* position, uint32_t* markNumber, uint32_t* mplsNumber,
                                     uint32_t* markCount) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrQueriesModule, kApiMplsPosition);
    uint32_t r = m_mainState.CheckState(kApiMplsPosition);
    if (r != 0) return r;
    if (position == nullptr || markNumber == nullptr || mplsNumber == nullptr || markCount == nullptr) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiMplsPosition, __LINE__);
    }
    const avi_ContentPosition at = acsr_queries_position(position);
    r = avi_edit_GetMplsPosition(acsr_queries_editor(m_pEditor), 0, &at, markNumber, mplsNumber, markCount);
    return r != 0 ? ReturnError(CS_AviToIntErrCd(r), kApiMplsPosition, __LINE__) : 0;
}

// As a registration takes it: the file on the medium (a missing one refused as invalid), and
// its file id.
uint32_t CS_AviAcsr::FileForSearch(uint32_t apiCode, const char* accessPath, uint8_t* fileId, uint32_t sizePair[2],
                                   CS_AviDateTime* created) {
    uint8_t exists = 0;
    uint64_t size = 0;
    avi_DateTime a{}, b{};
    uint32_t r = avi_edit_CheckFileExists(this, accessPath, &exists, &a, &b, &size);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), apiCode, __LINE__);
    if (exists == 0) {
        CS_AviMon::PrintMsg("File is not Exist", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, apiCode, __LINE__);
    }
    r = AccessPathToFileId(accessPath, fileId);
    if (r != 0) return ReturnError(r, apiCode, __LINE__);
    sizePair[0] = static_cast<uint32_t>(size >> 32);
    sizePair[1] = static_cast<uint32_t>(size);
    std::memcpy(created, &a, sizeof a);
    return 0;
}

uint32_t CS_AviAcsr::FindDCFContentByPath(const char* accessPath, uint8_t* foundFlag, CS_AviEntryPos* position) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrQueriesModule, kApiFindDcfByPath);
    uint32_t r = m_mainState.CheckState(kApiFindDcfByPath);
    if (r != 0) return r;
    if (accessPath == nullptr || foundFlag == nullptr || position == nullptr) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiFindDcfByPath, __LINE__);
    }
    *foundFlag = 0;
    *position = CS_AviEntryPos{0, 0};
    uint8_t fileId[kAcsrQueryFileIdSize] = {};
    uint32_t sizePair[2] = {};
    CS_AviDateTime created{};
    if ((r = FileForSearch(kApiFindDcfByPath, accessPath, fileId, sizePair, &created)) != 0) return r;
    avi_NameRecord name{};
    std::memcpy(&name, fileId, sizeof name);
    avi_DateTime stamp{};
    std::memcpy(&stamp, &created, sizeof stamp);
    avi_ContentPosition at{};
    r = avi_edit_FindContentByName(acsr_queries_editor(m_pEditor), &name, sizePair, &stamp, 0, foundFlag, &at);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), kApiFindDcfByPath, __LINE__);
    *position = CS_AviEntryPos{at.dateNumber, at.contentNumber};
    return 0;
}

uint32_t CS_AviAcsr::FindM2PSContentByPath(const char* accessPath, uint32_t duration, const CS_AviDateTime* dateTime,
                                           uint8_t* foundFlag, CS_AviEntryPos* position) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrQueriesModule, kApiFindM2psByPath);
    uint32_t r = m_mainState.CheckState(kApiFindM2psByPath);
    if (r != 0) return r;
    if (accessPath == nullptr || dateTime == nullptr || foundFlag == nullptr || position == nullptr) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiFindM2psByPath, __LINE__);
    }
    *foundFlag = 0;
    *position = CS_AviEntryPos{0, 0};
    uint8_t fileId[kAcsrQueryFileIdSize] = {};
    uint32_t sizePair[2] = {};
    CS_AviDateTime created{};
    if ((r = FileForSearch(kApiFindM2psByPath, accessPath, fileId, sizePair, &created)) != 0) return r;
    avi_NameRecord name{};
    std::memcpy(&name, fileId, sizeof name);
    avi_DateTime stamp{}, creation{};
    std::memcpy(&stamp, &created, sizeof stamp);
    std::memcpy(&creation, dateTime, sizeof creation);
    avi_ContentPosition at{};
    uint32_t members = 0;
    r = avi_edit_FindM2psContentByName(acsr_queries_editor(m_pEditor), &name, duration, &creation, sizePair, &stamp, 0,
                                       foundFlag, &at, &members);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), kApiFindM2psByPath, __LINE__);
    *position = CS_AviEntryPos{at.dateNumber, at.contentNumber};
    return 0;
}

// The withdrawn queries: the gate admits them in no state, and they answer its refusal.
uint32_t CS_AviAcsr::WithdrawnQuery(uint32_t apiCode) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrQueriesModule, apiCode);
    const uint32_t r = m_mainState.CheckState(apiCode);
    return r != 0 ? r : ReturnError(INT_ERCD_SEQUENCE, apiCode, __LINE__);
}

uint32_t CS_AviAcsr::GetContentFileAttribute(uint32_t, uint32_t, uint32_t, uint32_t, char*, uint8_t*, void*) {
    return WithdrawnQuery(kApiContentFileAttribute);
}
uint32_t CS_AviAcsr::GetDateFileSizesAndStates(uint32_t) { return WithdrawnQuery(kApiDateFileSizesAndStates); }
uint32_t CS_AviAcsr::GetDateFileStatesAndPaths(uint32_t) { return WithdrawnQuery(kApiDateFileStatesAndPaths); }
uint32_t CS_AviAcsr::GetContentEntryId(uint32_t, uint32_t, uint32_t, uint32_t*) {
    return WithdrawnQuery(kApiContentEntryId);
}
uint32_t CS_AviAcsr::GetContentPairs(uint32_t, uint32_t, void*) { return WithdrawnQuery(kApiContentPairs); }
