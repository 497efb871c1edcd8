// The accessor's registration of content files in the index of its medium: a captured still
// (filed by its time, or in the last date folder of its day) and a plain recording, each
// with the size and times the medium gives its file, named in the index by its file id and
// registered at the current time in the zone of its creation.
#include <cstring>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

constexpr uint32_t kAcsrRegisterModule = 0;
enum : uint32_t {
    kApiRegisterDcf = 39,
    kApiRegisterDcfInDateFolder = 195,
    kApiRegisterLmode = 226,
};
constexpr uint32_t kAcsrItemDateFolder = 28;
constexpr uint32_t kAcsrItemContent = 29;

// The outputs a registration clears first and fills from the editor's results.
struct AcsrRegisterOut {
    uint32_t* entryIndex;
    uint32_t* entryIds;  // {date folder, content}
    uint8_t* dateFolderCreated;
};

}  // namespace

// The steps every registration of a file shares after its own checks: the outputs cleared,
// the registration time, the file on the medium, its file id, and the editor's operation.
template <typename Call>
uint32_t CS_AviAcsr::RegisterFile(uint32_t apiCode, const char* accessPath, const CS_AviDateTime* dateTimes,
                                  uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated,
                                  const Call& call) {
    AcsrRegisterOut out{entryIndex, static_cast<uint32_t*>(entryIdsDate), dateFolderCreated};
    *out.entryIndex = 0;
    out.entryIds[0] = out.entryIds[1] = 0;
    *out.dateFolderCreated = 0;
    CS_AviDateTime now{};
    uint32_t r = CS_AviTime::GetCurrentDateTime(&now);
    if (r != 0) return ReturnError(r, apiCode, __LINE__);
    now.timeZone = dateTimes[0].timeZone;
    avi_ContentDateTimes times{};
    static_assert(sizeof(avi_DateTime) == sizeof(CS_AviDateTime));
    std::memcpy(&times.registration, &now, sizeof now);
    std::memcpy(&times.contentCreation, &dateTimes[0], sizeof dateTimes[0]);
    std::memcpy(&times.contentModification, &dateTimes[1], sizeof dateTimes[1]);
    uint8_t exists = 0;
    uint64_t size = 0;
    r = avi_edit_CheckFileExists(this, accessPath, &exists, &times.fileCreation, &times.fileModification, &size);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), apiCode, __LINE__);
    if (exists == 0) {
        CS_AviMon::PrintMsg("File is not Exist", 0, 0);
        return ReturnError(INT_ERCD_REG_INVALID_FILE, apiCode, __LINE__);
    }
    uint8_t fileId[23] = {};
    r = AccessPathToFileId(accessPath, fileId);
    if (r != 0) return ReturnError(r, apiCode, __LINE__);
    qmf_AviEntryId content = 0;
    avi_ContentPosition position{};
    uint8_t created = 0;
    r = call(static_cast<avi_AVIndexEditor*>(m_pEditor), size, reinterpret_cast<const char*>(fileId), &times,
             &content, &position, &created);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), apiCode, __LINE__);
    *out.entryIndex = content;
    out.entryIds[0] = position.dateNumber;
    out.entryIds[1] = position.contentNumber;
    *out.dateFolderCreated = created;
    if (apiCode != kApiRegisterLmode && m_pLog != nullptr) {
        m_pLog->LogParam(kAcsrRegisterModule, kAcsrItemDateFolder, position.dateNumber);
        m_pLog->LogParam(kAcsrRegisterModule, kAcsrItemContent, position.contentNumber);
    }
    return 0;
}

// A still: the caller's record holds its width and height.
uint32_t CS_AviAcsr::RegisterStill(uint32_t apiCode, const void* dcfRecord, const char* accessPath,
                                   const CS_AviDateTime* dateTimes, uint32_t* entryIndex, void* entryIdsDate,
                                   uint8_t* dateFolderCreated) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrRegisterModule, apiCode);
    uint32_t r = m_mainState.CheckState(apiCode);
    if (r != 0) return r;
    if (dcfRecord == nullptr || accessPath == nullptr || dateTimes == nullptr || entryIndex == nullptr ||
        entryIdsDate == nullptr || dateFolderCreated == nullptr) {
        CS_AviMon::PrintMsg("Param is NULL", 0, 0);
        return ReturnError(INT_ERCD_INVALID_PARAM, apiCode, __LINE__);
    }
    uint32_t words[2];
    std::memcpy(words, dcfRecord, sizeof words);
    const bool inDateFolder = apiCode == kApiRegisterDcfInDateFolder;
    return RegisterFile(apiCode, accessPath, dateTimes, entryIndex, entryIdsDate, dateFolderCreated,
                        [&](avi_AVIndexEditor* editor, uint64_t size, const char* fileId,
                            const avi_ContentDateTimes* times, qmf_AviEntryId* content,
                            avi_ContentPosition* position, uint8_t* created) {
                            const avi_StillDescription still{words[0], words[1], size};
                            return inDateFolder ? avi_edit_RegisterDCFContentInFolder(editor, &still, fileId, times,
                                                                                      content, position, created)
                                                : avi_edit_RegisterDCFContent(editor, &still, fileId, times, content,
                                                                              position, created);
                        });
}

uint32_t CS_AviAcsr::RegisterDCFContent(const void* dCFRecord, const char* accessPath, const CS_AviDateTime* dateTimes,
                                        uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated) {
    return RegisterStill(kApiRegisterDcf, dCFRecord, accessPath, dateTimes, entryIndex, entryIdsDate,
                         dateFolderCreated);
}

uint32_t CS_AviAcsr::RegisterDCFContentInDateFolder(const void* dCFRecord, const char* accessPath,
                                                    const CS_AviDateTime* dateTimes, uint32_t* entryIndex,
                                                    void* entryIdsDate, uint8_t* dateFolderCreated) {
    return RegisterStill(kApiRegisterDcfInDateFolder, dCFRecord, accessPath, dateTimes, entryIndex, entryIdsDate,
                         dateFolderCreated);
}

uint32_t CS_AviAcsr::RegisterLMODEContent(const char* accessPath, const CS_AviDateTime* dateTimes,
                                          uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(kAcsrRegisterModule, kApiRegisterLmode);
    if (accessPath == nullptr || dateTimes == nullptr || entryIndex == nullptr || entryIdsDate == nullptr ||
        dateFolderCreated == nullptr)
        return ReturnError(INT_ERCD_INVALID_PARAM, kApiRegisterLmode, __LINE__);
    uint32_t r = m_mainState.CheckState(kApiRegisterLmode);
    if (r != 0) return r;
    return RegisterFile(kApiRegisterLmode, accessPath, dateTimes, entryIndex, entryIdsDate, dateFolderCreated,
                        [](avi_AVIndexEditor* editor, uint64_t size, const char* fileId,
                           const avi_ContentDateTimes* times, qmf_AviEntryId* content, avi_ContentPosition* position,
                           uint8_t* created) {
                            return avi_edit_RegisterPlainContent(editor, size, fileId, times, content, position,
                                                                 created);
                        });
}
