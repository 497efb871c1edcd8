// The agent record, for the agent's modules of this folder: the head it begins with like
// the editor and the repairer (the SDK's wrappers find its index object, reconstructor and
// file manager there), the values every handle keeps, its work list and its log; and the
// steps the agent's operations share (the index opened by a file status pair, reopened and
// closed, the entry cache loaded, the capacity reckoned).
#pragma once

#include <cstdint>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/agent/avi_handle_head.h"
#include "avindex/sdk/avi_sdk.h"

constexpr uint32_t AVI_AGENT_WORK_WORDS = 1024;

struct avi_AVIndexAgent {
    avi_HandleHead head;  // first; its state word is the agent's state
    avi_HandleValues values;
    uint32_t workList[AVI_AGENT_WORK_WORDS];  // date folders read in blocks while counting contents
    CS_AviLog* pLog;
};

// Module 3 and the numbers of the agent's operations and steps, for its log records.
constexpr uint32_t kAviAgentModule = 3;
enum : uint32_t {
    kAgentNew = 0,
    kAgentDelete = 1,
    kAgentCloseAVIndex = 2,
    kAgentOpenAVIndex = 3,
    kAgentCheckPropFiles = 4,
    kAgentRestoreAVIndex = 5,
    kAgentRestoreOrig = 6,
    kAgentRestoreBkup = 7,
    kAgentGetEntryCounts = 8,
    kAgentJudgeContents = 9,
    kAgentDeleteAviFiles = 10,
    kAgentCreateAVIndex = 11,
    kAgentCloseAviFiles = 12,
    kAgentGetModTimes = 13,
    kAgentPrepareMplsCheck = 14,
    kAgentStartAviMplsCheck = 15,
    kAgentExecAviMplsCheck = 16,
    kAgentEndAviMplsCheck = 17,
    kAgentStartAviRealMplsCheck = 18,
    kAgentExecAviRealMplsCheck = 19,
    kAgentEndAviRealMplsCheck = 20,
    kAgentFinishMplsCheck = 21,
    kAgentRecreateAVIndex = 22,
    kAgentCheckPropFileStatus = 23,
    kAgentGetHeaderValues = 24,
    kAgentComparePropFiles = 25,
    kAgentEnlargeAVIndex = 26,
    kAgentCheckCapacity = 27,
    kAgentGetFormatVersion = 28,
    kAgentCheckAviFiles = 29,
    kAgentGetLastMovieFileInfo = 30,
    kAgentCapacity = 42,
    kAgentOpenByFileStatus = 47,
    kAgentLoadEntryCache = 48,
    kAgentFindLastContent = 49,
    kAgentCountContents = 50,
    kAgentResetIndexValues = 51,
};

// The agent's states.
constexpr uint32_t AGNT_STATE_IDLE = 0;
constexpr uint32_t AGNT_STATE_AVI_MPLS_CHECK_WAIT = 1;
constexpr uint32_t AGNT_STATE_AVI_MPLS_CHECK = 2;
constexpr uint32_t AGNT_STATE_AVI_REAL_MPLS_CHECK_WAIT = 3;
constexpr uint32_t AGNT_STATE_AVI_REAL_MPLS_CHECK = 4;
constexpr uint32_t AGNT_STATE_END_MPLS_CHECK = 5;

inline void avi_agent_Trace(const avi_AVIndexAgent* agent, uint32_t function) {
    if (agent != nullptr && agent->pLog != nullptr)
        agent->pLog->LogFuncCall(kAviAgentModule, function);
    else
        CS_AviLog::LogFuncCallDefault(kAviAgentModule, function);
}
inline void avi_agent_Param(const avi_AVIndexAgent* agent, uint32_t item, uint32_t value) {
    if (agent != nullptr && agent->pLog != nullptr)
        agent->pLog->LogParam(kAviAgentModule, item, value);
    else
        CS_AviLog::LogParamDefault(kAviAgentModule, item, value);
}
inline uint32_t avi_agent_Fail(const avi_AVIndexAgent* agent, uint32_t function, uint32_t error, uint32_t line) {
    return avi_lib_LogError(agent != nullptr ? agent->pLog : nullptr, kAviAgentModule, error, function, line);
}

// A caller's file status pair checked: kind 2 wants target 1, 2 or 3 (else 4114), kind 0
// becomes (0, 0), every other kind (1, 0).
uint32_t avi_agent_CheckPair(uint32_t kind, uint32_t target, uint32_t* outKind, uint32_t* outTarget);

// The index closed: the three files, an open index object's values reset and the object
// deleted; every step runs, the first failure.
uint32_t avi_agent_CloseIndex(avi_AVIndexAgent* agent);
// The index closed and a fresh index object made; its values reset.
uint32_t avi_agent_ReopenIndex(avi_AVIndexAgent* agent);
// The index values of a closed or fresh index: zone, thumbnail record, default value, the
// entry cache emptied.
uint32_t avi_agent_ResetIndexValues(avi_AVIndexAgent* agent);
// The pair made the accessor's file state and the property file it names read into a
// fresh index object with the entry cache loaded (the thumbnail picture file too with the
// switch on, for NORMAL); a failure leaves the file state UNKNOWN.
uint32_t avi_agent_OpenByFileStatus(avi_AVIndexAgent* agent, uint32_t thumbSwitch, uint32_t kind, uint32_t target);
// The shape of the open index checked and its top entries and counters put in the cache.
uint32_t avi_agent_LoadEntryCache(avi_AVIndexAgent* agent);
// Whether one more content fits the three files: the growth state 0, 1 or 2 (also kept in
// the entry cache), the property blocks and thumbnail slots the files would grow by.
uint32_t avi_agent_CalcCapacity(avi_AVIndexAgent* agent, uint32_t* growthState, uint32_t* blocks, uint32_t* slots);

// A property file's header read into a fresh index object (step 44), and its layout: the
// block area's offset, the header's length, the block size and count (step 45). Only a
// library code of the file interface and 0x8001 are returned; any other failure leaves the
// record incomplete.
uint32_t avi_agent_ReadHeader(avi_AVIndexAgent* agent, avi_FileObject* file, avi_PropFileHeader* header);
struct avi_AgentLayout {
    uint8_t valid;
    uint32_t blockAreaOffset;
    uint32_t headerLength;
    uint32_t blockSize;
    uint32_t blockCount;
};
uint32_t avi_agent_ReadLayout(avi_AVIndexAgent* agent, avi_FileObject* file, avi_AgentLayout* layout);
// Two files compared over [start, end) in steps of half the free managed memory: result 0
// identical, 1 different (the position of the differing step logged), 2 not compared.
uint32_t avi_agent_CompareRange(avi_AVIndexAgent* agent, avi_FileObject* a, avi_FileObject* b, uint32_t start,
                                uint32_t end, uint32_t* result);
// The original and the backup compared: 0 identical, 1 different (or one missing), 2 not
// comparable (a layout not readable, a file shorter than its blocks).
uint32_t avi_agent_CompareFiles(avi_AVIndexAgent* agent, uint32_t* result);
