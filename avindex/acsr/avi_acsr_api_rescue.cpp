// The accessor's questions about the index files answered by a one-shot agent while idle
// (made for the question and deleted after it) or by the engine in place: the last movie's
// file information and the property file's format version; and the renewal of the index
// files by the repairer.
#include "avindex/acsr/avi_acsr_api_frame.h"
#include "avindex/agent/avi_repairer.h"

namespace {

enum : uint32_t {
    kRescueApiLastMovieFileInfo = 217,
    kRescueApiFormatVersion = 246,
    kRescueApiRenew = 159,
};

// The parameter record's item of the set definition's owner id.
constexpr uint32_t kRescueOwnerIdItem = 42;

constexpr size_t kRescueMovieNameSize = 16;

}  // namespace

uint32_t CS_AviAcsr::GetLastMovieFileInfo(char* name, CS_AviDateTime* dateTime) {
    constexpr uint32_t api = kRescueApiLastMovieFileInfo;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (name == nullptr || dateTime == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    std::memset(name, 0, kRescueMovieNameSize);
    *dateTime = CS_AviDateTime{};
    avi_DateTime found{};
    switch (m_mainState.GetState()) {
    case CS_AviMainState::EDITOR_MODE:
        r = avi_edit_GetLastMovieFileInfo(acsr_api::Editor(m_pEditor), name, &found);
        break;
    case CS_AviMainState::REPAIRER_MODE:
        r = avi_repair_GetLastMovieFileInfo(static_cast<avi_AVIndexRepairer*>(m_pRepairer), name, &found);
        break;
    default: {
        r = NewAgent();
        if (r != 0) return ReturnError(r, api, __LINE__);
        const uint32_t asked = avi_agent_GetLastMovieFileInfo(static_cast<avi_AVIndexAgent*>(m_pAgent), name, &found);
        if (asked != 0) r = ReturnError(CS_AviToIntErrCd(asked), api, __LINE__);
        const uint32_t deleted = DeleteAgent();
        // The deletion's failure is the result only beside the question's own.
        if (r != 0 && deleted != 0) r = ReturnError(CS_AviToIntErrCd(deleted), api, __LINE__);
        if (r != 0) return r;
        std::memcpy(dateTime, &found, sizeof *dateTime);
        return 0;
    }
    }
    if (r == 0) std::memcpy(dateTime, &found, sizeof *dateTime);
    return acsr_api::Result(this, r, api, __LINE__);
}

// Asked while idle only: in the editor's mode an agent would be made beside the editor and
// the accessor left idle with the editor in place, so the editor's mode refuses it as out
// of sequence.
uint32_t CS_AviAcsr::GetFormatVersion(uint16_t* version) {
    constexpr uint32_t api = kRescueApiFormatVersion;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (version == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    *version = 0;
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    if (m_mainState.GetState() != CS_AviMainState::IDLE) return ReturnError(INT_ERCD_SEQUENCE, api, __LINE__);
    r = NewAgent();
    if (r != 0) return ReturnError(r, api, __LINE__);
    uint32_t value = 0;
    const uint32_t asked = avi_agent_GetFormatVersion(static_cast<avi_AVIndexAgent*>(m_pAgent), &value);
    if (asked != 0) r = ReturnError(CS_AviToIntErrCd(asked), api, __LINE__);
    const uint32_t deleted = DeleteAgent();
    if (deleted != 0) {
        const uint32_t recorded = ReturnError(deleted, api, __LINE__);
        if (r == 0) r = recorded;
    }
    if (r == 0) *version = static_cast<uint16_t>(value);
    return r;
}

// The index files written anew by the repairer under the identifier of the set definition's
// file id and the caller's four bytes, stamped with the current date-time; the query
// information and the file times follow into the flash information.
uint32_t CS_AviAcsr::RenewAVIndexForRescue(const void* idTail, uint32_t value) {
    constexpr uint32_t api = kRescueApiRenew;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (idTail == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    if (m_pLog != nullptr) m_pLog->LogParam(acsr_api::kModule, kRescueOwnerIdItem, m_pSetDef->GetOwnerId());
    uint8_t identifier[16] = {};
    m_pSetDef->MakeAvIndexFileId(idTail, identifier);
    avi_AVIndexRepairer* repairer = static_cast<avi_AVIndexRepairer*>(m_pRepairer);
    if ((r = avi_repair_FormatPropertyFiles(repairer, &now, identifier, value)) != 0)
        return acsr_api::Result(this, r, api, __LINE__);
    if ((r = SyncGRecInfoFromRepairer(api, repairer)) != 0) return ReturnError(r, api, __LINE__);
    if ((r = SyncFileTimesFromRepairer(api, repairer)) != 0) return ReturnError(r, api, __LINE__);
    return 0;
}
