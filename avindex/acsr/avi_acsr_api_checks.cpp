// The accessor's checks and rescues of the index files: the questions whether the property
// files can be trusted and which rescue they need, the rescues themselves, the M2PS
// contents' check, the header value, the comparison of the two property files, the growth
// state and the thumbnail file, each answered by a one-shot agent while idle (made for the
// question, deleted after it) or by the engine in place; the MPLS file check begun and
// ended with the agent it keeps meanwhile, and its index and file phases in the editor or
// that agent; the owner id written into the index; the salvage test of the files against
// the times the flash information keeps; and a half of a difference-dubbing record
// cleared.
#include "avindex/acsr/avi_acsr_api_frame.h"
#include "avindex/agent/avi_repairer.h"

namespace {

enum : uint32_t {
    kChecksApiOriginalRescue = 48,
    kChecksApiBackupRescue = 49,
    kChecksApiGetRescueInfo = 65,
    kChecksApiRescueFile = 66,
    kChecksApiChangeOwnerId = 68,
    kChecksApiCloseAllFiles = 69,
    kChecksApiModifyModOwnerId = 70,
    kChecksApiModifyOwnerId = 71,
    kChecksApiCheckRescueInfo = 132,
    kChecksApiRescue = 134,
    kChecksApiSalvageType = 135,
    kChecksApiCheckM2ps = 153,
    kChecksApiCheckM2psForState = 154,
    kChecksApiBeginMplsCheck = 162,
    kChecksApiEndMplsCheck = 163,
    kChecksApiBeginAviLoadForCheck = 164,
    kChecksApiRunAviLoadForCheck = 165,
    kChecksApiEndAviLoadForCheck = 166,
    kChecksApiBeginRealLoadForCheck = 167,
    kChecksApiRunRealLoadForCheck = 168,
    kChecksApiEndRealLoadForCheck = 169,
    kChecksApiClearDubbing = 191,
    kChecksApiThumbnailRescueInfo = 237,
    kChecksApiIndexHeaderValue = 243,
    kChecksApiBackupSame = 244,
    kChecksApiFileSizeState = 245,
    kChecksApiCheckThumbnail = 247,
};

// The parameter records' items.
enum : uint32_t {
    kChecksItemRescueInfo = 32,
    kChecksItemRescueType = 33,
    kChecksItemInitialised = 34,
    kChecksItemHaveRecord = 35,
};

// The M2PS contents' answer before the engine gives one: no content of another state.
constexpr uint32_t kChecksNoOtherState = 2;
// The salvage test runs only when the flash information marks a salvage.
constexpr uint32_t kChecksSalvageMarked = 2;
constexpr uint32_t kChecksPathSize = 100;

// What a failed deletion of a one-shot agent does to the result.
enum class AgentDeletion {
    Ignored,
    // it becomes the result only beside a failure of the question (converted once more)
    BesideFailure,
    // recorded; the result only when everything before succeeded
    WhenAllWent,
};

avi_AVIndexAgent* checks_agent(void* agent) { return static_cast<avi_AVIndexAgent*>(agent); }
avi_AVIndexRepairer* checks_repairer(void* repairer) { return static_cast<avi_AVIndexRepairer*>(repairer); }

// A one-shot agent: made (its failure recorded and returned), asked (the question records
// its own failures and gives the first one), deleted.
template <typename Question>
uint32_t checks_one_shot(CS_AviAcsr* acsr, void* const& agent, uint32_t api, AgentDeletion deletion,
                         Question question) {
    uint32_t r = acsr->NewAgent();
    if (r != 0) return acsr->ReturnError(r, api, __LINE__);
    r = question(checks_agent(agent));
    const uint32_t deleted = acsr->DeleteAgent();
    if (deleted == 0) return r;
    switch (deletion) {
    case AgentDeletion::Ignored:
        break;
    case AgentDeletion::BesideFailure:
        if (r != 0) r = acsr->ReturnError(CS_AviToIntErrCd(deleted), api, __LINE__);
        break;
    case AgentDeletion::WhenAllWent: {
        const uint32_t recorded = acsr->ReturnError(deleted, api, __LINE__);
        if (r == 0) r = recorded;
        break;
    }
    }
    return r;
}

// An engine's answer converted and recorded.
uint32_t checks_result(CS_AviAcsr* acsr, uint32_t result, uint32_t api, uint32_t line) {
    return acsr_api::Result(acsr, result, api, line);
}

// A copy into the flash information, its failure (already an internal code) recorded as
// it is.
uint32_t checks_sync(CS_AviAcsr* acsr, uint32_t result, uint32_t api, uint32_t line) {
    return result == 0 ? 0 : acsr->ReturnError(result, api, line);
}

void checks_param(CS_AviLog* log, uint32_t item, uint32_t value) {
    if (log != nullptr) log->LogParam(acsr_api::kModule, item, value);
}

// A file's modification time against the one the flash information recorded: equal when
// either is all zero or when all seven fields agree.
bool checks_same_time(const CS_AviDateTime& stored, const avi_WideDateTime& file) {
    const uint32_t s[7] = {static_cast<uint16_t>(stored.timeZone), stored.year, stored.month, stored.day,
                           stored.hour, stored.minute, stored.second};
    const uint32_t f[7] = {static_cast<uint16_t>(file.timeZone), file.year, file.month, file.day,
                           file.hour, file.minute, file.second};
    bool storedZero = true, fileZero = true, same = true;
    for (uint32_t i = 0; i < 7; ++i) {
        if (s[i] != 0) storedZero = false;
        if (f[i] != 0) fileZero = false;
        if (s[i] != f[i]) same = false;
    }
    return same || storedZero || fileZero;
}

// The agent judges the property files against the times and the pair the flash information
// recorded at the last unmount (a record only once it is no longer the initial one, which
// must say that no rescue was needed). With `direct` the agent writes the caller's outputs;
// otherwise it writes its own, copied only when in range, and the files' times go into the
// flash information in place of the counts.
uint32_t checks_judge_rescue(CS_AviAcsr* acsr, CS_AviLog* log, CS_AviMainState& state, CS_AviFlashIf* flashIf,
                             void* const& agentSlot, uint32_t api, uint32_t* rescueInformation, uint32_t* rescueType,
                             bool direct) {
    uint32_t r = acsr_api::Enter(log, state, api);
    if (r != 0) return r;
    if (rescueInformation == nullptr || rescueType == nullptr) return acsr_api::Refuse(acsr, false, api, __LINE__);
    *rescueInformation = 1;
    *rescueType = 0;
    uint8_t initialised = 0;
    CS_AviDateTime times[3] = {};
    uint32_t recordedInformation = 0, recordedType = 0;
    r = flashIf->GetUnmountRestoreInfo(&initialised, times, &recordedInformation, &recordedType);
    if (r != 0) {
        r = acsr->ReturnError(r, api, __LINE__);
    } else {
        checks_param(log, kChecksItemInitialised, initialised);
        checks_param(log, kChecksItemRescueInfo, recordedInformation);
        checks_param(log, kChecksItemRescueType, recordedType);
        if (initialised != 0 && recordedInformation != 1) r = acsr->ReturnError(INT_ERCD_INTERNAL, api, __LINE__);
    }
    if (r == 0) {
        const uint32_t haveRecord = initialised == 0 ? 1 : 0;
        checks_param(log, kChecksItemHaveRecord, haveRecord);
        r = acsr->NewAgent();
        if (r != 0) {
            r = acsr->ReturnError(r, api, __LINE__);
        } else {
            avi_AVIndexAgent* agent = checks_agent(agentSlot);
            avi_DateTime dates[3];
            static_assert(sizeof dates == sizeof times);
            std::memcpy(dates, times, sizeof dates);
            uint32_t information = 1, type = 0;
            uint32_t* infoOut = direct ? rescueInformation : &information;
            uint32_t* typeOut = direct ? rescueType : &type;
            r = avi_agent_CheckPropFiles(agent, haveRecord, &dates[0], &dates[1], &dates[2], recordedInformation,
                                         recordedType, infoOut, typeOut);
            if (!direct) {
                if (information <= 2) *rescueInformation = information;
                if (type <= 3) *rescueType = type;
            }
            if (r != 0) {
                r = checks_result(acsr, r, api, __LINE__);
            } else if (direct) {
                r = checks_sync(acsr, acsr->SyncGRecInfoFromAgent(api, agent), api, __LINE__);
            } else {
                r = checks_sync(acsr, acsr->SyncFileTimesFromAgent(api, agent), api, __LINE__);
            }
        }
    }
    checks_param(log, kChecksItemRescueInfo, *rescueInformation);
    checks_param(log, kChecksItemRescueType, *rescueType);
    acsr->DeleteAgent();
    return r;
}

// One step of the check's index or file phase, in the editor or in the check's agent.
template <typename EditorStep, typename AgentStep>
uint32_t checks_step(CS_AviAcsr* acsr, CS_AviLog* log, CS_AviMainState& state, void* editor, void* agent, uint32_t api,
                     EditorStep editorStep, AgentStep agentStep) {
    const uint32_t r = acsr_api::Enter(log, state, api);
    if (r != 0) return r;
    switch (state.GetState()) {
    case CS_AviMainState::EDITOR_MODE:
        return checks_result(acsr, editorStep(acsr_api::Editor(editor)), api, __LINE__);
    case CS_AviMainState::AGENT_MODE:
        return checks_result(acsr, agentStep(checks_agent(agent)), api, __LINE__);
    default:
        return acsr->ReturnError(INT_ERCD_INTERNAL, api, __LINE__);
    }
}

}  // namespace

// ---- the rescues ------------------------------------------------------------------------------

uint32_t CS_AviAcsr::OriginalRescue() {
    constexpr uint32_t api = kChecksApiOriginalRescue;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return checks_one_shot(this, m_pAgent, api, AgentDeletion::Ignored, [this](avi_AVIndexAgent* agent) {
        const uint32_t e = avi_agent_RestoreOrigPropFile(agent);
        if (e != 0) return checks_result(this, e, api, __LINE__);
        return checks_sync(this, SyncFileTimesFromAgent(api, agent), api, __LINE__);
    });
}

uint32_t CS_AviAcsr::BackupRescue() {
    constexpr uint32_t api = kChecksApiBackupRescue;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return checks_one_shot(this, m_pAgent, api, AgentDeletion::Ignored, [this](avi_AVIndexAgent* agent) {
        const uint32_t e = avi_agent_RestoreBkupPropFile(agent);
        if (e != 0) return checks_result(this, e, api, __LINE__);
        return checks_sync(this, SyncFileTimesFromAgent(api, agent), api, __LINE__);
    });
}

// Only the two rescues of one property file from the other are asked for by number here.
uint32_t CS_AviAcsr::RescueFile(uint32_t rescueType) {
    constexpr uint32_t api = kChecksApiRescueFile;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    checks_param(m_pLog, kChecksItemRescueType, rescueType);
    const uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    if (rescueType != 1 && rescueType != 2) return ReturnError(INT_ERCD_INVALID_PARAM, api, __LINE__);
    return checks_one_shot(this, m_pAgent, api, AgentDeletion::Ignored, [this, rescueType](avi_AVIndexAgent* agent) {
        return checks_result(this, avi_agent_RestoreAVIndex(agent, rescueType), api, __LINE__);
    });
}

// In the repairer's mode the repairer restores the property file; while idle an agent does,
// with an unknown type asked as 0 (which it refuses).
uint32_t CS_AviAcsr::Rescue(uint32_t rescueType) {
    constexpr uint32_t api = kChecksApiRescue;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    checks_param(m_pLog, kChecksItemRescueType, rescueType);
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    if (m_mainState.GetState() == CS_AviMainState::REPAIRER_MODE) {
        r = avi_repair_RestorePropertyFile(checks_repairer(m_pRepairer), rescueType);
        if (r != 0) return checks_result(this, r, api, __LINE__);
        r = SyncGRecInfoFromRepairer(api, m_pRepairer);
        if (r != 0) return checks_sync(this, r, api, __LINE__);
        return checks_sync(this, SyncFileTimesFromRepairer(api, m_pRepairer), api, __LINE__);
    }
    const uint32_t type = rescueType >= 1 && rescueType <= 3 ? rescueType : 0;
    return checks_one_shot(this, m_pAgent, api, AgentDeletion::Ignored, [this, type](avi_AVIndexAgent* agent) {
        uint32_t e = avi_agent_RestoreAVIndex(agent, type);
        if (e != 0) return checks_result(this, e, api, __LINE__);
        e = SyncGRecInfoFromAgent(api, agent);
        if (e != 0) return checks_sync(this, e, api, __LINE__);
        return checks_sync(this, SyncFileTimesFromAgent(api, agent), api, __LINE__);
    });
}

// The files closed, hidden and read-only, with the counts and times copied afterwards.
uint32_t CS_AviAcsr::CloseAllAVIndexFiles() {
    constexpr uint32_t api = kChecksApiCloseAllFiles;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return checks_one_shot(this, m_pAgent, api, AgentDeletion::Ignored, [this](avi_AVIndexAgent* agent) {
        uint32_t e = avi_agent_CloseAviFiles(agent);
        if (e != 0) return checks_result(this, e, api, __LINE__);
        e = SyncGRecInfoFromAgent(api, agent);
        if (e != 0) return checks_sync(this, e, api, __LINE__);
        return checks_sync(this, SyncFileTimesFromAgent(api, agent), api, __LINE__);
    });
}

// ---- which rescue -------------------------------------------------------------------------------

uint32_t CS_AviAcsr::GetRescueInfo(uint32_t* rescueInformation, uint32_t* rescueType) {
    return checks_judge_rescue(this, m_pLog, m_mainState, m_pFlashIf, m_pAgent, kChecksApiGetRescueInfo, rescueInformation,
                               rescueType, true);
}

uint32_t CS_AviAcsr::CheckRescueInfo(uint32_t* rescueInformation, uint32_t* rescueType) {
    return checks_judge_rescue(this, m_pLog, m_mainState, m_pFlashIf, m_pAgent, kChecksApiCheckRescueInfo,
                               rescueInformation, rescueType, false);
}

// Whether the files a pending file state relies on are usable: the pair {type, kind} of that
// state in, the agent's pair out (copied only when in range).
uint32_t CS_AviAcsr::GetThumbnailRescueInfo(const uint32_t* typeAndKind, uint32_t* rescueInformation,
                                            uint32_t* rescueType) {
    constexpr uint32_t api = kChecksApiThumbnailRescueInfo;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (typeAndKind == nullptr || rescueInformation == nullptr || rescueType == nullptr)
        return acsr_api::Refuse(this, false, api, __LINE__);
    *rescueInformation = 1;
    *rescueType = 0;
    const uint32_t type = typeAndKind[0], kind = typeAndKind[1];
    const uint32_t result =
        checks_one_shot(this, m_pAgent, api, AgentDeletion::Ignored,
                        [this, type, kind, rescueInformation, rescueType](avi_AVIndexAgent* agent) {
                            uint32_t information = 1, target = 0;
                            const uint32_t e = avi_agent_CheckPropFileStatus(agent, type, kind, &information, &target);
                            if (information <= 2) *rescueInformation = information;
                            if (target <= 3) *rescueType = target;
                            return checks_result(this, e, api, __LINE__);
                        });
    checks_param(m_pLog, kChecksItemRescueInfo, *rescueInformation);
    checks_param(m_pLog, kChecksItemRescueType, *rescueType);
    return result;
}

// ---- questions about the index files --------------------------------------------------------

// The editor checks for an M2PS content whose state is not 2 only in its own category.
uint32_t CS_AviAcsr::CheckM2psContents(uint32_t* resultWord) {
    constexpr uint32_t api = kChecksApiCheckM2ps;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (resultWord == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    *resultWord = kChecksNoOtherState;
    if (m_mainState.GetState() == CS_AviMainState::EDITOR_MODE)
        r = avi_edit_CheckM2psContents(acsr_api::Editor(m_pEditor), 1, resultWord);
    else
        r = avi_repair_CheckM2psContents(checks_repairer(m_pRepairer), 1, 0, resultWord);
    return checks_result(this, r, api, __LINE__);
}

uint32_t CS_AviAcsr::CheckM2psContentsForState(uint32_t checkType, uint32_t checkKind, uint32_t* resultWord) {
    constexpr uint32_t api = kChecksApiCheckM2psForState;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (resultWord == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    *resultWord = kChecksNoOtherState;
    switch (m_mainState.GetState()) {
    case CS_AviMainState::EDITOR_MODE:
        // The editor's contents are those of the normal file state only.
        if (checkType != 1) return ReturnError(INT_ERCD_INVALID_PARAM, api, __LINE__);
        r = avi_edit_CheckM2psContents(acsr_api::Editor(m_pEditor), 1, resultWord);
        return checks_result(this, r, api, __LINE__);
    case CS_AviMainState::REPAIRER_MODE:
        r = avi_repair_CheckM2psContents(checks_repairer(m_pRepairer), checkType, checkKind, resultWord);
        return checks_result(this, r, api, __LINE__);
    default:
        return checks_one_shot(this, m_pAgent, api, AgentDeletion::BesideFailure,
                               [this, checkType, checkKind, resultWord](avi_AVIndexAgent* agent) {
                                   uint32_t found = kChecksNoOtherState;
                                   const uint32_t e = avi_agent_JudgeContents(agent, checkType, checkKind, &found);
                                   if (e == 0) *resultWord = found;
                                   return checks_result(this, e, api, __LINE__);
                               });
    }
}

// The two words {type, kind} choose the property files the agent reads while idle; the
// editor and the repairer read their open index, whose second value is 0.
uint32_t CS_AviAcsr::GetIndexHeaderValue(const uint32_t* typeAndKind, uint32_t* value, uint32_t* secondWord) {
    constexpr uint32_t api = kChecksApiIndexHeaderValue;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (value == nullptr || secondWord == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    *value = 0;
    *secondWord = 0;
    uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    switch (m_mainState.GetState()) {
    case CS_AviMainState::EDITOR_MODE:
        r = avi_edit_GetIndexHeaderValue(acsr_api::Editor(m_pEditor), value, secondWord);
        return checks_result(this, r, api, __LINE__);
    case CS_AviMainState::REPAIRER_MODE:
        r = avi_repair_GetIndexHeaderValue(checks_repairer(m_pRepairer), value, secondWord);
        return checks_result(this, r, api, __LINE__);
    default:
        if (typeAndKind == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
        return checks_one_shot(this, m_pAgent, api, AgentDeletion::WhenAllWent,
                               [this, typeAndKind, value, secondWord](avi_AVIndexAgent* agent) {
                                   const uint32_t e =
                                       avi_agent_GetHeaderValues(agent, typeAndKind[0], typeAndKind[1], value, secondWord);
                                   return checks_result(this, e, api, __LINE__);
                               });
    }
}

uint32_t CS_AviAcsr::IsBackupFileSame(uint8_t* flag) {
    constexpr uint32_t api = kChecksApiBackupSame;
    if (m_pLog != nullptr) m_pLog->LogFuncCall(acsr_api::kModule, api);
    if (flag == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    *flag = 0;
    const uint32_t r = m_mainState.CheckState(api);
    if (r != 0) return r;
    return checks_one_shot(this, m_pAgent, api, AgentDeletion::WhenAllWent, [this, flag](avi_AVIndexAgent* agent) {
        uint32_t identical = 0;
        const uint32_t e = avi_agent_ComparePropFiles(agent, &identical);
        if (e == 0) *flag = identical != 0 ? 1 : 0;
        return checks_result(this, e, api, __LINE__);
    });
}

// Whether one more content fits the index files: the agent's calculation while idle, the
// editor's value kept from its index's read.
uint32_t CS_AviAcsr::GetFileSizeState(uint32_t* value) {
    constexpr uint32_t api = kChecksApiFileSizeState;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (value == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    *value = 0;
    if (m_mainState.GetState() == CS_AviMainState::EDITOR_MODE)
        return checks_result(this, avi_edit_GetGrowthState(acsr_api::Editor(m_pEditor), value), api, __LINE__);
    return checks_one_shot(this, m_pAgent, api, AgentDeletion::Ignored, [this, value](avi_AVIndexAgent* agent) {
        return checks_result(this, avi_agent_CheckCapacity(agent, value), api, __LINE__);
    });
}

uint32_t CS_AviAcsr::CheckThumbnailFile() {
    constexpr uint32_t api = kChecksApiCheckThumbnail;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return checks_one_shot(this, m_pAgent, api, AgentDeletion::Ignored, [this](avi_AVIndexAgent* agent) {
        return checks_result(this, avi_agent_CheckAviFiles(agent), api, __LINE__);
    });
}

// ---- the MPLS file check ------------------------------------------------------------------------

// While idle an agent is made for the check and kept, in the agent's mode, until its end
// (also when the agent refuses the pair); in the editor's mode the editor is made ready for
// it (type 1 only).
uint32_t CS_AviAcsr::BeginMplsFileInfoCheck(uint32_t checkType, uint32_t checkKind) {
    constexpr uint32_t api = kChecksApiBeginMplsCheck;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    switch (m_mainState.GetState()) {
    case CS_AviMainState::EDITOR_MODE:
        return checks_result(this, avi_edit_BeginMplsFileCheck(acsr_api::Editor(m_pEditor), checkType), api,
                             __LINE__);
    case CS_AviMainState::IDLE:
        r = NewAgent();
        if (r != 0) return ReturnError(r, api, __LINE__);
        return checks_result(this, avi_agent_PrepareMplsCheck(checks_agent(m_pAgent), checkType, checkKind), api,
                             __LINE__);
    default:
        return ReturnError(INT_ERCD_INTERNAL, api, __LINE__);
    }
}

// The verdict: 1 when the check found nothing to reconstruct. While idle no check runs and
// the verdict is 1; the agent of a check is deleted once it gave its verdict.
uint32_t CS_AviAcsr::EndMplsFileInfoCheck(uint8_t* flag) {
    constexpr uint32_t api = kChecksApiEndMplsCheck;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (flag == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    switch (m_mainState.GetState()) {
    case CS_AviMainState::EDITOR_MODE:
        *flag = 0;
        return checks_result(this, avi_edit_EndMplsCheck(acsr_api::Editor(m_pEditor), flag), api, __LINE__);
    case CS_AviMainState::AGENT_MODE: {
        *flag = 0;
        uint32_t consistent = 0;
        r = avi_agent_FinishMplsCheck(checks_agent(m_pAgent), &consistent);
        if (r != 0) return checks_result(this, r, api, __LINE__);
        *flag = consistent != 0 ? 1 : 0;
        r = DeleteAgent();
        return r != 0 ? ReturnError(r, api, __LINE__) : 0;
    }
    default:
        *flag = 1;
        return 0;
    }
}

// The editor made ready for the check; without an editor its operation refuses.
uint32_t CS_AviAcsr::SetEditorCheckState() {
    constexpr uint32_t api = kChecksApiBeginMplsCheck;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return checks_result(this, avi_edit_BeginMplsFileCheck(acsr_api::Editor(m_pEditor), 1), api, __LINE__);
}

uint32_t CS_AviAcsr::BeginAviMplsFileInfoLoadForCheck(uint32_t* itemCount) {
    constexpr uint32_t api = kChecksApiBeginAviLoadForCheck;
    if (itemCount != nullptr) *itemCount = 0;
    return checks_step(
        this, m_pLog, m_mainState, m_pEditor, m_pAgent, api, [itemCount](avi_AVIndexEditor* e) { return avi_edit_BeginAviMplsCheck(e, itemCount); },
        [itemCount](avi_AVIndexAgent* a) { return avi_agent_StartAviMplsCheck(a, itemCount); });
}

uint32_t CS_AviAcsr::RunAviMplsFileInfoLoadForCheck(uint32_t count, uint32_t* progress) {
    constexpr uint32_t api = kChecksApiRunAviLoadForCheck;
    if (progress != nullptr) *progress = 0;
    return checks_step(
        this, m_pLog, m_mainState, m_pEditor, m_pAgent, api, [count, progress](avi_AVIndexEditor* e) { return avi_edit_RunAviMplsCheck(e, count, progress); },
        [count, progress](avi_AVIndexAgent* a) { return avi_agent_ExecAviMplsCheck(a, count, progress); });
}

uint32_t CS_AviAcsr::EndAviMplsFileInfoLoadForCheck() {
    return checks_step(
        this, m_pLog, m_mainState, m_pEditor, m_pAgent, kChecksApiEndAviLoadForCheck, [](avi_AVIndexEditor* e) { return avi_edit_EndAviMplsCheck(e); },
        [](avi_AVIndexAgent* a) { return avi_agent_EndAviMplsCheck(a); });
}

uint32_t CS_AviAcsr::BeginRealMplsFileInfoLoadForCheck(uint32_t count, void** itemRecord) {
    constexpr uint32_t api = kChecksApiBeginRealLoadForCheck;
    if (itemRecord != nullptr) *itemRecord = nullptr;
    return checks_step(
        this, m_pLog, m_mainState, m_pEditor, m_pAgent, api, [count, itemRecord](avi_AVIndexEditor* e) { return avi_edit_BeginRealMplsCheck(e, count, itemRecord); },
        [count, itemRecord](avi_AVIndexAgent* a) { return avi_agent_StartAviRealMplsCheck(a, count, itemRecord); });
}

uint32_t CS_AviAcsr::RunRealMplsFileInfoLoadForCheck(uint32_t count, uint32_t* progress) {
    constexpr uint32_t api = kChecksApiRunRealLoadForCheck;
    if (progress != nullptr) *progress = 0;
    return checks_step(
        this, m_pLog, m_mainState, m_pEditor, m_pAgent, api, [count, progress](avi_AVIndexEditor* e) { return avi_edit_RunRealMplsCheck(e, count, progress); },
        [count, progress](avi_AVIndexAgent* a) { return avi_agent_ExecAviRealMplsCheck(a, count, progress); });
}

uint32_t CS_AviAcsr::EndRealMplsFileInfoLoadForCheck() {
    return checks_step(
        this, m_pLog, m_mainState, m_pEditor, m_pAgent, kChecksApiEndRealLoadForCheck, [](avi_AVIndexEditor* e) { return avi_edit_EndRealMplsCheck(e); },
        [](avi_AVIndexAgent* a) { return avi_agent_EndAviRealMplsCheck(a); });
}

// ---- the owner id -------------------------------------------------------------------------------

// The set definition's owner id written into the index as its last modifier's, at the
// current date-time.
uint32_t CS_AviAcsr::ChangeOwnerId() {
    constexpr uint32_t api = kChecksApiChangeOwnerId;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    return checks_result(this, avi_edit_ModifyModOwnerID(acsr_api::Editor(m_pEditor), &now), api, __LINE__);
}

// Patches of the owner ids in the property files the flags name, by a repairer made for
// them; the gate admits neither code in any mode.
uint32_t CS_AviAcsr::ModifyModOwnerID(uint8_t fileFlags, uint32_t ownerId) {
    constexpr uint32_t api = kChecksApiModifyModOwnerId;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if ((r = NewRepairer(0)) != 0) return ReturnError(r, api, __LINE__);
    r = avi_repair_ModifyModOwnerId(checks_repairer(m_pRepairer), fileFlags, static_cast<uint16_t>(ownerId));
    return checks_result(this, r, api, __LINE__);
}

uint32_t CS_AviAcsr::ModifyOwnerID(uint8_t fileFlags, uint32_t ownerId) {
    constexpr uint32_t api = kChecksApiModifyOwnerId;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if ((r = NewRepairer(0)) != 0) return ReturnError(r, api, __LINE__);
    r = avi_repair_ModifyOwnerId(checks_repairer(m_pRepairer), fileFlags, static_cast<uint16_t>(ownerId));
    return checks_result(this, r, api, __LINE__);
}

// ---- the salvage test ---------------------------------------------------------------------------

// Whether the index files on the medium are still those the flash information describes:
// with a salvage marked, the files the two updating flags leave in doubt are looked at
// (none when both are set; the backup when the original was being updated; the original and
// the thumbnail file when the backup was; all three otherwise), each required to exist with
// the modification time recorded for it. The flag is 1 when all of them pass.
uint32_t CS_AviAcsr::GetSalvageType(uint8_t* salvageFlag) {
    constexpr uint32_t api = kChecksApiSalvageType;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (salvageFlag == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    *salvageFlag = 0;
    uint32_t mark = 0, information = 0;
    if ((r = m_pFlashIf->GetSalvageInfo(&mark, &information)) != 0) return ReturnError(r, api, __LINE__);
    if (mark != kChecksSalvageMarked) return 0;
    uint8_t updatingOriginal = 0, updatingBackup = 0;
    if ((r = m_pFlashIf->GetAVIndexFileUpdateInfo(&updatingOriginal, &updatingBackup)) != 0)
        return ReturnError(r, api, __LINE__);
    uint8_t fileInfo[sizeof(CS_AviDateTime) * 3 + 2 + 12] = {};
    if ((r = m_pFlashIf->GetAVIndexFileInfo(fileInfo)) != 0) return ReturnError(r, api, __LINE__);
    CS_AviDateTime stored[3];
    std::memcpy(stored, fileInfo, sizeof stored);
    char paths[3][kChecksPathSize];
    MakeAviFilePaths(paths[0], paths[1], paths[2]);
    // The files in their order of checking, by their index in the stored times and paths
    // (original, backup, thumbnail).
    static const int kBoth[] = {-1};
    static const int kBackupOnly[] = {1, -1};
    static const int kOriginalAndThumbnail[] = {0, 2, -1};
    static const int kAll[] = {0, 2, 1, -1};
    const int* order = updatingOriginal != 0 ? (updatingBackup != 0 ? kBoth : kBackupOnly)
                                             : (updatingBackup != 0 ? kOriginalAndThumbnail : kAll);
    for (; *order >= 0; ++order) {
        const int i = *order;
        uint32_t found = 0;
        avi_WideDateTime created{}, modified{};
        const uint32_t asked = avi_util_IsExistFile(this, paths[i], &found, nullptr, &created, &modified);
        if (asked == AVI_LIB_ERR_NOT_A_FILE) return 0;
        if (asked != 0) {
            // Not known: taken as a file there, of no known time.
            found = 1;
            modified = avi_WideDateTime{};
        }
        if (found == 0) return 0;
        if (!checks_same_time(stored[i], modified)) return 0;
    }
    *salvageFlag = 1;
    return 0;
}

// ---- difference dubbing -------------------------------------------------------------------------

// The half of the slot's record for the kind cleared: kind 2 the first half, kind 1 the
// second. The flash information's answer is returned as it is.
uint32_t CS_AviAcsr::ClearDifferenceDubbingInfo(uint32_t slot, uint32_t kind) {
    constexpr uint32_t api = kChecksApiClearDubbing;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (m_pLog != nullptr) m_pLog->LogEvent(4140, 3, 1, &kind);
    if (kind != 1 && kind != 2) return ReturnError(INT_ERCD_INVALID_PARAM, api, __LINE__);
    return m_pFlashIf->ClearDifferenceDubbingInfo(slot, kind == 1 ? 1 : 0);
}
