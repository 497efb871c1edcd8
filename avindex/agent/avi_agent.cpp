// The AV index agent: its creation and deletion with the objects it owns, its dump, its
// small members, the state machine of the play-list check with the gate of its API codes,
// and the play-list check's operations over the reconstructor.
#include <cstring>

#include "avindex/port/avi_dump_line.h"
#include "avindex/agent/avi_agent_record.h"
#include "avindex/port/avi_dsc_mon.h"

namespace {

// Builds and tears down an agent that owns an entry cache, medium information and a file manager,
// and runs the two-phase play-list check over a reconstructor. The check goes Prepare, then start,
// batches and end for the index phase, the same again for the real play lists, then Finish, which
// returns the agent to idle. Its operations first pass a gate that admits their API code by the
// current state, and they move the state on only after their library calls succeeded. Library
// calls get the owner, not the agent, so the owner's table of engines must name this agent while
// they run. The file state set by Prepare decides which property file the later steps open.
bool agent_state_traces() { return (AviDscMon::GetMonLevel() & AviDscMon::kLevelTrace) != 0; }

void agent_state_trace(const char* function) {
    if (agent_state_traces()) AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[avi_agent_core][%s]:%s\\n", function, function);
}

// The value is taken as unsigned long to match %lX, so pointers and narrower integers are widened
// by the call or by a cast at the caller.
void agent_state_value(const char* function, const char* label, unsigned long value) {
    if (agent_state_traces())
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[avi_agent_core][%s]:%s = 0x%lX\\n", function, label, value);
}

// The SDK's wrappers find the index object and the reconstructor of the owner's agent in
// the table of engines; the agent is handed over as it is made and taken back as it goes.
uint32_t agent_hand_over(CS_AviAcsr* owner, avi_AVIndexAgent* agent) {
    // The table is read, changed in one field and written back whole, so the owner's other engines
    // survive the hand-over.
    avi_SdkEngines engines = avi_sdk_GetEngines(owner);
    engines.agent = agent;
    return avi_sdk_SetEngines(owner, &engines);
}

void agent_take_back(CS_AviAcsr* owner, avi_AVIndexAgent* agent) {
    avi_SdkEngines engines = avi_sdk_GetEngines(owner);
    // The entry is cleared only while it still names this agent; if another agent has been handed
    // over since, that one stays in place.
    if (engines.agent != agent) return;
    engines.agent = nullptr;
    avi_sdk_SetEngines(owner, &engines);
}

// The admission of a state: the API codes named, each one agent_bit.
uint32_t agent_admit(const char* function, uint32_t apiCode, uint32_t mask) {
    agent_state_trace(function);
    agent_state_value(function, "apiCode", apiCode);
    // The range test comes before the shift because shifting a 32-bit value by 32 or more is
    // undefined; code 31 is refused too. With a mask of bits 16 and 17 (0x30000), code 16 shifts
    // to 3, whose low bit is 1, so the answer is 0; code 18 shifts to 0 and gives 4114.
    return apiCode <= 30 && ((mask >> apiCode) & 1u) != 0 ? 0 : AVI_ERR_INTERNAL;
}

constexpr uint32_t agent_bit(uint32_t n) { return 1u << n; }

// The common frame of the play-list check's operations: a null agent, the trace, the gate.
uint32_t agent_check_begin(avi_AVIndexAgent* agent, uint32_t function, uint32_t line) {
    // The line handed in is the caller's own __LINE__, so a failure is reported at the operation
    // that was refused and not at this helper. Callers return a nonzero result as it is, since it
    // has already been reported.
    if (agent == nullptr) return avi_agent_Fail(nullptr, function, AVI_ERR_NULL_HANDLE, line);
    avi_agent_Trace(agent, function);
    uint32_t r = avi_agent_CheckState(agent, function);
    return r != 0 ? avi_agent_Fail(agent, function, r, line) : 0;
}

// The property file the file state selects, opened as the medium allows.
uint32_t agent_open_selected(avi_AVIndexAgent* agent) {
    // The last argument 0 asks for reading. The choice of file follows the file state at the time
    // of the call, so a change of that state between two steps changes the file the next step
    // opens.
    return avi_man_OpenCurPropFile(agent->head.owner, agent->head.pAviFileMan, 0);
}

void agent_release_reconstructor(avi_AVIndexAgent* agent) {
    // The deletion reaches the reconstructor through the owner, so this must run while the owner's
    // table still names the agent. Clearing the handle makes a second call do nothing, which lets
    // Start, Finish and the deletion all call it without asking first.
    if (agent->head.owner != nullptr && agent->head.rcstHandle != nullptr) {
        avi_sdk_DeleteReconstructor(agent->head.owner);
        agent->head.rcstHandle = nullptr;
    }
}

}  // namespace

// ---- creation, deletion and dump ------------------------------------------------------------

uint32_t avi_NewAVIndexAgent(CS_AviAcsr* owner, CS_AviFileState* pFileState, CS_AviSetDef* setDef,
                             uint32_t mediumStatus, const uint8_t* contSupport, const char* prefix, char separator,
                             CS_AviLog* pLog, avi_AVIndexAgent** agent) {
    // The out pointer is tested on its own first because everything after the argument checks
    // writes through it. An argument refused by the next check leaves the caller's pointer as it
    // was; later failures set it to null.
    if (agent == nullptr) return avi_lib_LogError(pLog, kAviAgentModule, AVI_ERR_INTERNAL, kAgentNew, __LINE__);
    if (pLog != nullptr)
        pLog->LogFuncCall(kAviAgentModule, kAgentNew);
    else
        CS_AviLog::LogFuncCallDefault(kAviAgentModule, kAgentNew);
    // The prefix must leave room for its terminator, so a length equal to the buffer size is
    // already refused. A null prefix is accepted.
    if (setDef == nullptr || contSupport == nullptr ||
        (prefix != nullptr && std::strlen(prefix) >= AVI_HEAD_PREFIX_SIZE))
        return avi_lib_LogError(pLog, kAviAgentModule, AVI_ERR_INTERNAL, kAgentNew, __LINE__);
    // From here on, every way out passes an "End" check point, so the memory check points stay in
    // pairs.
    qmf_avi_stdlib_MemoryCheckPoint("avi_NewAVIndexAgent Start");
    *agent = nullptr;
    avi_lib_ClearMemoryError(owner);
    avi_io_InitAviIOError(owner);

    void* block = nullptr;
    // The block must come zeroed: the clean-up after a failed step tells what was made by testing
    // the owned pointers against null.
    uint32_t r = avi_lib_Calloc(owner, sizeof(avi_AVIndexAgent), &block);
    if (r != 0) {
        qmf_avi_stdlib_MemoryCheckPoint("avi_NewAVIndexAgent End");
        return avi_lib_LogError(pLog, kAviAgentModule, r, kAgentNew, __LINE__);
    }
    avi_AVIndexAgent* a = static_cast<avi_AVIndexAgent*>(block);
    *agent = a;
    avi_head_Init(&a->head, &a->values, owner, pFileState, setDef, contSupport, prefix, separator);  // checked above
    a->pLog = pLog;
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    // Each step runs only if the ones before it succeeded, and r keeps the first error. The medium
    // information has to exist before the file manager, which is created over it.
    r = avi_cache_NewEntryCache(owner, &a->values.pEntryCache, pLog, nullptr, CS_AviSetDef::GetSizeSpec());
    if (r == 0) r = avi_medium_NewMediumInfo(owner, &a->head.mediumInfo, pLog, mediumStatus);
    if (r == 0)
        r = avi_man_NewAviFileManager(owner, a->head.mediumInfo, pFileState, pLog, a->head.prefix, separator,
                                      spec->origPropFileName, spec->bkupPropFileName, spec->thumbPictFileName,
                                      &a->head.pAviFileMan);
    // The hand-over comes last, so the owner's table gets the agent only once all its objects
    // exist.
    if (r == 0) r = agent_hand_over(owner, a);
    if (r != 0) {
        // The normal deletion also serves a half-built agent, since it skips the objects that are
        // still null. Its own result is dropped so that the error of the failed step is the one
        // logged and returned.
        avi_DeleteAVIndexAgent(owner, agent);
        *agent = nullptr;
        qmf_avi_stdlib_MemoryCheckPoint("avi_NewAVIndexAgent End");
        return avi_lib_LogError(pLog, kAviAgentModule, r, kAgentNew, __LINE__);
    }
    // With the switch off, writes to the original property file through this agent's stream are
    // not registered in the backup cache.
    avi_bkcache_BkupCacheOff(avi_man_GetOrigPropHandle(a->head.pAviFileMan));
    a->head.state = AGNT_STATE_IDLE;
    qmf_avi_stdlib_MemoryCheckPoint("avi_NewAVIndexAgent End");
    return 0;
}

// Every step runs even after an error, so a failure in one does not leave the later objects
// behind; the first error is returned. A pointer that is already null counts as deleted and gives
// 0, while a missing pointer to it gives 4114.
uint32_t avi_DeleteAVIndexAgent(CS_AviAcsr* owner, avi_AVIndexAgent** agent) {
    if (agent == nullptr) return avi_agent_Fail(nullptr, kAgentDelete, AVI_ERR_INTERNAL, __LINE__);
    avi_AVIndexAgent* a = *agent;
    if (a == nullptr) {
        CS_AviMon::PrintError("avi_DeleteAVIndexAgent", 0);
        return 0;
    }
    avi_agent_Trace(a, kAgentDelete);
    qmf_avi_stdlib_MemoryCheckPoint("avi_DeleteAVIndexAgent Start");
    // The deletion's library calls reach the agent through the owner until it is taken back.
    agent_hand_over(owner, a);
    // The index is closed first, while the file manager, the caches and the table entry it may
    // need are all still there.
    uint32_t result = avi_agent_CloseIndex(a);
    // Keeps the earliest error: if the close gave 4114 and a later step gives another code, 4114
    // is still the result.
    auto keep = [&](uint32_t r) {
        if (result == 0) result = r;
    };
    // A play-list check given up half way still holds its reconstructor.
    agent_release_reconstructor(a);
    // The table entry must go before the block is freed, or the owner would keep a pointer to
    // freed memory. It must not go earlier, since deleting the reconstructor needs it.
    agent_take_back(owner, a);
    // The objects go in the reverse order of their creation; the file manager was built over the
    // medium information and so goes before it.
    if (a->head.pAviFileMan != nullptr) keep(avi_man_DeleteAviFileManager(owner, &a->head.pAviFileMan));
    if (a->head.mediumInfo != nullptr) keep(avi_medium_DeleteMediumInfo(owner, &a->head.mediumInfo));
    if (a->values.pEntryCache != nullptr) keep(avi_cache_DeleteEntryCache(owner, &a->values.pEntryCache));
    keep(avi_lib_Free(owner, a));
    *agent = nullptr;
    qmf_avi_stdlib_MemoryCheckPoint("avi_DeleteAVIndexAgent End");
    return result;
}

// A null agent prints nothing and counts as success. The results of the other dumps are ignored;
// the entry cache's is the one returned.
uint32_t avi_agent_Dump(avi_AVIndexAgent* agent) {
    if (agent == nullptr) return 0;
    CS_AviMon::PrintMsg("---------------------------\n", 0, 1);
    CS_AviMon::PrintMsg("AVIndex Agent\n", 0, 1);
    CS_AviMon::PrintMsg("---------------------------\n", 0, 1);
    avi_mon_DumpLine("   prefix : %s\n", agent->head.prefix);
    avi_mon_DumpLine("   separator : %c\n", agent->head.separator);
    CS_AviMon::PrintMsg(agent->head.aviHandle != nullptr ? "   qmf AVIndex Object : Exist\n"
                                                         : "   qmf AVIndex Object : Not Exist\n",
                        0, 1);
    avi_mon_DumpLine("   state  : %s\n", avi_agent_GetStateStr(agent->head.state));
    avi_man_DumpAviFileManager(agent->head.pAviFileMan);
    // The cast to uint16_t keeps a negative offset at four digits: -60 prints as FFC4 and is not
    // sign-extended to the width of a long.
    avi_mon_DumpLine("   default time zone offset : %04lX\n",
                     static_cast<unsigned long>(static_cast<uint16_t>(agent->values.defaultTzOffset)));
    avi_mon_DumpLine("   avindex modification time : %s\n", avi_head_ModifyStateStr(agent->values.modifyState));
    avi_mon_DumpLine("   avindex modification time : %08lX\n", static_cast<unsigned long>(agent->values.modifyTime));
    avi_mon_DumpLine("   avindex modification time zone offset : %08ld\n",
                     static_cast<long>(agent->values.modifyTzOffset));
    return avi_cache_DumpEntryCache(agent->values.pEntryCache);
}

// ---- small members --------------------------------------------------------------------------

uint32_t avi_agent_SetModifyTime(avi_AVIndexAgent* agent, uint32_t time, int16_t tzOffset) {
    if (agent == nullptr) return AVI_ERR_NULL_HANDLE;
    agent->values.modifyTzOffset = tzOffset;
    agent->values.modifyTimeSet = 1;
    agent->values.modifyTime = time;
    agent->values.modifyState = AVI_MODIFY_NEED_FLUSH;
    return 0;
}

uint32_t avi_agent_SetMediumStatus(avi_AVIndexAgent* agent, uint32_t status) {
    if (agent == nullptr) return AVI_ERR_NULL_HANDLE;
    return avi_medium_SetState(agent->head.mediumInfo, status);
}

// ---- the state machine ----------------------------------------------------------------------

const char* avi_agent_GetStateStr(uint32_t state) {
    agent_state_trace("avi_agent_GetStateStr");
    agent_state_value("avi_agent_GetStateStr", "state", state);
    if (state == AGNT_STATE_IDLE) return "AGNT_STATE_IDLE";
    if (agent_state_traces()) AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[avi_agent_core][%s]:%s\\n",
                                         "avi_agent_GetStateStr", "Invalid state");
    return "Invalid State";
}

// The error for a null agent comes back through the same value as the state, so a caller has to
// tell 4105 from the states 0 to 5.
uint32_t avi_agent_GetState(avi_AVIndexAgent* agent) {
    agent_state_trace("avi_agent_GetState");
    if (agent == nullptr) return AVI_ERR_NULL_HANDLE;
    agent_state_value("avi_agent_GetState", "agent->state", agent->head.state);
    return agent->head.state;
}

// Neither the value nor the transition is checked. The order of the check rests on the gate and on
// the operations that call this, and a value outside the known states makes the gate refuse every
// code.
uint32_t avi_agent_SetState(avi_AVIndexAgent* agent, uint32_t state) {
    agent_state_trace("avi_agent_SetState");
    agent_state_value("avi_agent_SetState", "state", state);
    if (agent == nullptr) return AVI_ERR_NULL_HANDLE;
    agent->head.state = state;
    return 0;
}

uint32_t avi_agent_CheckIdleState(uint32_t apiCode) {
    // The mask admits codes 0 to 14, 21 to 23 and 25 to 30. It leaves out 15 to 20, the codes that
    // the check's own states admit, and also 24.
    return agent_admit("avi_agent_CheckIdleState", apiCode, 0x7EE07FFFu);
}
uint32_t avi_agent_CheckAviMplsInconsistencyCheckWaitState(uint32_t apiCode) {
    return agent_admit("avi_agent_CheckAviMplsInconsistencyCheckWaitState", apiCode, agent_bit(15) | agent_bit(21));
}
uint32_t avi_agent_CheckAviMplsInconsistencyCheckState(uint32_t apiCode) {
    // This is the one state that does not admit code 21: while the first phase runs, only 16 and
    // 17 pass.
    return agent_admit("avi_agent_CheckAviMplsInconsistencyCheckState", apiCode, agent_bit(16) | agent_bit(17));
}
uint32_t avi_agent_CheckAviRealMplsInconsistencyCheckWaitState(uint32_t apiCode) {
    // Code 15 is admitted here as well as in the first wait state, so the first phase can be run
    // again before the second begins.
    return agent_admit("avi_agent_CheckAviRealMplsInconsistencyCheckWaitState", apiCode, agent_bit(15) | agent_bit(18) | agent_bit(21));
}
uint32_t avi_agent_CheckAviRealMplsInconsistencyCheckState(uint32_t apiCode) {
    // Unlike the first phase, the second can be left half way, since code 21 passes here beside 19
    // and 20.
    return agent_admit("avi_agent_CheckAviRealMplsInconsistencyCheckState", apiCode, agent_bit(19) | agent_bit(20) | agent_bit(21));
}
uint32_t avi_agent_CheckEndMplsCheckState(uint32_t apiCode) {
    // Admitting code 18 allows the second phase to be repeated after it has ended, without a new
    // first phase.
    return agent_admit("avi_agent_CheckEndMplsCheckState", apiCode, agent_bit(18) | agent_bit(21));
}

// Only asks whether the code is admitted and never changes the state, so it can be called without
// side effects other than the trace. A state outside the six gives 4114 for any code.
uint32_t avi_agent_CheckState(avi_AVIndexAgent* agent, uint32_t apiCode) {
    agent_state_trace("avi_agent_CheckState");
    if (agent == nullptr) return AVI_ERR_NULL_HANDLE;
    agent_state_value("avi_agent_CheckState", "agent  ", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(agent)));
    agent_state_value("avi_agent_CheckState", "apiCode", apiCode);
    switch (agent->head.state) {
        case AGNT_STATE_IDLE: return avi_agent_CheckIdleState(apiCode);
        case AGNT_STATE_AVI_MPLS_CHECK_WAIT: return avi_agent_CheckAviMplsInconsistencyCheckWaitState(apiCode);
        case AGNT_STATE_AVI_MPLS_CHECK: return avi_agent_CheckAviMplsInconsistencyCheckState(apiCode);
        case AGNT_STATE_AVI_REAL_MPLS_CHECK_WAIT: return avi_agent_CheckAviRealMplsInconsistencyCheckWaitState(apiCode);
        case AGNT_STATE_AVI_REAL_MPLS_CHECK: return avi_agent_CheckAviRealMplsInconsistencyCheckState(apiCode);
        case AGNT_STATE_END_MPLS_CHECK: return avi_agent_CheckEndMplsCheckState(apiCode);
        default:
            if (agent_state_traces())
                AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[avi_agent_core][%s]:%s\\n", "avi_agent_CheckState",
                                 "Invalid state");
            return AVI_ERR_INTERNAL;
    }
}

// ---- the play-list check --------------------------------------------------------------------

uint32_t avi_agent_CheckPair(uint32_t kind, uint32_t target, uint32_t* outKind, uint32_t* outTarget) {
    // The conversion goes into locals so that the caller's values are written only on success.
    // Either output may be null, and any failure of the conversion is answered as 4114.
    uint32_t k = 0, t = 0;
    if (avi_lib_ConvCheckMode(kind, target, &k, &t) != 0) return AVI_ERR_INTERNAL;
    if (outKind != nullptr) *outKind = k;
    if (outTarget != nullptr) *outTarget = t;
    return 0;
}

uint32_t avi_agent_PrepareMplsCheck(avi_AVIndexAgent* agent, uint32_t kind, uint32_t target) {
    uint32_t r = agent_check_begin(agent, kAgentPrepareMplsCheck, __LINE__);
    if (r != 0) return r;
    uint32_t k = 0, t = 0, fileState = 0;
    if ((r = avi_agent_CheckPair(kind, target, &k, &t)) != 0)
        return avi_agent_Fail(agent, kAgentPrepareMplsCheck, r, __LINE__);
    avi_lib_CheckModeToFileState(k, t, &fileState);
    // The file state object came from the agent's creator and was also given to the file manager,
    // so setting it here is what makes the later steps open the matching property file. Without
    // such an object the step still succeeds.
    if (agent->head.pFileState != nullptr) agent->head.pFileState->SetState(fileState);
    avi_agent_SetState(agent, AGNT_STATE_AVI_MPLS_CHECK_WAIT);
    return 0;
}

// A failure leaves the state where it was, so the start can be tried again. A reconstructor made
// before the failing step stays with the agent until a new start, the finish or the deletion
// releases it.
uint32_t avi_agent_StartAviMplsCheck(avi_AVIndexAgent* agent, uint32_t* count) {
    uint32_t r = agent_check_begin(agent, kAgentStartAviMplsCheck, __LINE__);
    if (r != 0) return r;
    uint32_t kind = 0, target = 0;
    // Prepare does not store its pair; it is recovered here from the file state, with 0 standing
    // in when there is no file state object.
    avi_lib_FileStateToCheckMode(agent->head.pFileState != nullptr ? agent->head.pFileState->GetState() : 0, &kind,
                                 &target);
    r = avi_agent_OpenByFileStatus(agent, 0, kind, target);
    // A check begun again holds the reconstructor of the first run: it goes first.
    if (r == 0) agent_release_reconstructor(agent);
    CS_AviSetDef* setDef = agent->head.setDef;
    if (r == 0)
        r = avi_sdk_NewReconstructor(static_cast<uint16_t>(setDef->GetOwnerId()), setDef->GetManagedContCateFlags(),
                                     agent->head.separator, avi_man_GetRootPath(agent->head.pAviFileMan), 0,
                                     agent->head.owner);
    // The order matters: the reconstructor must exist before it can enter check mode, and the
    // check is started only in that mode.
    if (r == 0) r = avi_sdk_TransitToCheckMode(agent->head.owner);
    if (r == 0) r = avi_sdk_StartMplsCheck(agent->head.owner, 3, count);
    if (r != 0) return avi_agent_Fail(agent, kAgentStartAviMplsCheck, r, __LINE__);
    avi_agent_SetState(agent, AGNT_STATE_AVI_MPLS_CHECK);
    return 0;
}

// The state is left unchanged, so the call can be repeated with further batches until the caller
// ends the phase. The selected property file is asked for again on every call, and done is filled
// by the library.
uint32_t avi_agent_ExecAviMplsCheck(avi_AVIndexAgent* agent, uint32_t maxItems, uint32_t* done) {
    uint32_t r = agent_check_begin(agent, kAgentExecAviMplsCheck, __LINE__);
    if (r != 0) return r;
    r = agent_open_selected(agent);
    if (r == 0) r = avi_sdk_ExecMplsCheck(agent->head.owner, maxItems, done);
    return r != 0 ? avi_agent_Fail(agent, kAgentExecAviMplsCheck, r, __LINE__) : 0;
}

uint32_t avi_agent_EndAviMplsCheck(avi_AVIndexAgent* agent) {
    uint32_t r = agent_check_begin(agent, kAgentEndAviMplsCheck, __LINE__);
    if (r != 0) return r;
    r = agent_open_selected(agent);
    if (r == 0) r = avi_sdk_EndMplsCheck(agent->head.owner);
    if (r != 0) return avi_agent_Fail(agent, kAgentEndAviMplsCheck, r, __LINE__);
    // Moving to this wait state closes the first phase to further batches and opens the gate for
    // the second phase's start.
    avi_agent_SetState(agent, AGNT_STATE_AVI_REAL_MPLS_CHECK_WAIT);
    return 0;
}

// The state moves on only when the library has accepted the count and the record; after a failure
// the agent still waits and the call can be made again.
uint32_t avi_agent_StartAviRealMplsCheck(avi_AVIndexAgent* agent, uint32_t count, void** record) {
    uint32_t r = agent_check_begin(agent, kAgentStartAviRealMplsCheck, __LINE__);
    if (r != 0) return r;
    r = agent_open_selected(agent);
    if (r == 0) r = avi_sdk_StartRealMplsCheck(agent->head.owner, count, record);
    if (r != 0) return avi_agent_Fail(agent, kAgentStartAviRealMplsCheck, r, __LINE__);
    avi_agent_SetState(agent, AGNT_STATE_AVI_REAL_MPLS_CHECK);
    return 0;
}

uint32_t avi_agent_ExecAviRealMplsCheck(avi_AVIndexAgent* agent, uint32_t maxItems, uint32_t* done) {
    uint32_t r = agent_check_begin(agent, kAgentExecAviRealMplsCheck, __LINE__);
    if (r != 0) return r;
    r = agent_open_selected(agent);
    if (r == 0) r = avi_sdk_ExecRealMplsCheck(agent->head.owner, maxItems, done);
    // As in the first phase, a batch does not move the state, whether it succeeds or fails.
    return r != 0 ? avi_agent_Fail(agent, kAgentExecAviRealMplsCheck, r, __LINE__) : 0;
}

uint32_t avi_agent_EndAviRealMplsCheck(avi_AVIndexAgent* agent) {
    uint32_t r = agent_check_begin(agent, kAgentEndAviRealMplsCheck, __LINE__);
    if (r != 0) return r;
    r = agent_open_selected(agent);
    if (r == 0) r = avi_sdk_EndRealMplsCheck(agent->head.owner);
    if (r != 0) return avi_agent_Fail(agent, kAgentEndAviRealMplsCheck, r, __LINE__);
    // Only the files are closed; the reconstructor is kept because Finish reads the differences
    // from it. The result of the close is not looked at.
    avi_man_CloseAviFiles(agent->head.pAviFileMan);  // the check is over; its result stays
    avi_agent_SetState(agent, AGNT_STATE_END_MPLS_CHECK);
    return 0;
}

// Also ends a check that was given up early, from any state that admits its code. If reading the
// result fails, the reconstructor and the state are kept, so the call can be repeated.
uint32_t avi_agent_FinishMplsCheck(avi_AVIndexAgent* agent, uint32_t* consistent) {
    uint32_t r = agent_check_begin(agent, kAgentFinishMplsCheck, __LINE__);
    if (r != 0) return r;
    // A check that did not reach its end state reports 1 without any comparison, so 1 means that
    // no difference was found, not that everything was examined.
    uint32_t result = 1;
    if (agent->head.state == AGNT_STATE_END_MPLS_CHECK) {
        uint32_t indexDiff = 0, fileDiff = 0;
        r = avi_sdk_GetMplsCheckResult(agent->head.owner, &indexDiff, &fileDiff);
        if (r != 0) return avi_agent_Fail(agent, kAgentFinishMplsCheck, r, __LINE__);
        // Both counts must be 0: an index difference of 0 with a file difference of 2 gives 0, not
        // consistent.
        result = indexDiff == 0 && fileDiff == 0 ? 1 : 0;
    }
    if (consistent != nullptr) *consistent = result;
    // The result has been read by now, so the reconstructor can go; it is released before the
    // agent turns idle, so a finished check leaves none behind.
    agent_release_reconstructor(agent);
    avi_agent_SetState(agent, AGNT_STATE_IDLE);
    return 0;
}
