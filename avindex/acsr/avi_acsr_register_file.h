// The steps every registration of a content file shares after its own checks: the outputs
// cleared, the registration time (the current date-time in the zone of the content's
// creation), the file on the medium with its size and times, its file id, and the editor's
// operation. Private to the accessor's registration sources.
#pragma once

#include <cstring>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/sdk/avi_sdk.h"

namespace acsr_register {

constexpr uint32_t kModule = 0;
enum : uint32_t {
    kApiRegisterM2ps = 10,
    kApiRegisterDcf = 39,
    kApiRegisterDcfInDateFolder = 195,
    kApiRegisterLmode = 226,
};
constexpr uint32_t kItemDateFolder = 28;
constexpr uint32_t kItemContent = 29;

// The outputs a registration clears first and fills from the editor's results.
struct Out {
    uint32_t* entryIndex;
    uint32_t* entryIds;  // {date folder, content}
    uint8_t* dateFolderCreated;
};

}  // namespace acsr_register

template <typename Call>
uint32_t CS_AviAcsr::RegisterFile(uint32_t apiCode, const char* accessPath, const CS_AviDateTime* dateTimes,
                                  uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated,
                                  const Call& call) {
    acsr_register::Out out{entryIndex, static_cast<uint32_t*>(entryIdsDate), dateFolderCreated};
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
    // A still filed by its time and an M2PS file record the entry ids they were given.
    if ((apiCode == acsr_register::kApiRegisterDcf || apiCode == acsr_register::kApiRegisterM2ps) && m_pLog != nullptr) {
        m_pLog->LogParam(acsr_register::kModule, acsr_register::kItemDateFolder, position.dateNumber);
        m_pLog->LogParam(acsr_register::kModule, acsr_register::kItemContent, position.contentNumber);
    }
    return 0;
}
