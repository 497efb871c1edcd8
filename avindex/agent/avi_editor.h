// The editor record, for the editor's modules of this folder: the head it begins with like
// the agent and the repairer (the SDK's wrappers find its index object and reconstructor
// there), the values every handle keeps, and the members of the editor's own modules.
// The editor's creation fills it; until that is built the editor's cases make it by hand.
#pragma once

#include <cstdint>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/sdk/avi_sdk.h"

class CS_AviFileState;
class CS_AviSetDef;
struct avi_MediumInfo;

struct avi_AVIndexEditor {
    // the head
    CS_AviAcsr* owner;  // the library context of every call the editor makes
    CS_AviFileState* fileState;
    CS_AviSetDef* setDef;
    uint8_t contentSupport[6];  // DCF, M2PS, AVCHD, LMODE, MP4-MPEG4, MP4-AVC
    char prefix[16];
    char separator;
    qmf_AviIndex* index;  // null while no index is open
    void* reconstructor;
    avi_MediumInfo* mediumInfo;
    avi_AviStatus* status;
    avi_AviFileManager* fileManager;
    // the handle values
    int16_t defaultTimeZone;  // the index's, in minutes
    uint32_t defaultValue;    // the index's time scale of durations
    uint16_t thumbFileNumber;
    avi_EntryCache* entryCache;
    uint32_t modificationState;  // 0 complete, 1 flush needed, 2 backup needed
    uint8_t modificationTimeSet;
    uint32_t modificationTime;
    int16_t modificationTimeZone;
    // the profiles registered for the set definition's rows, and the others
    uint16_t defaultProfileIndex[AVI_EDIT_PROFILE_DEFS];
    uint16_t extProfileCount;
    avi_ExtProfile extProfileData[AVI_EDIT_EXT_PROFILES];
    uint32_t state;
    CS_AviLog* log;
};

// Function numbers of the editor module (1) for its log records.
constexpr uint32_t kAviEditModule = 1;

// The editor's records on its log (none: the default log): a call, a parameter, and a
// failure, whose code is returned for the caller to return.
inline void avi_edit_Trace(const avi_AVIndexEditor* editor, uint32_t function) {
    if (editor != nullptr && editor->log != nullptr)
        editor->log->LogFuncCall(kAviEditModule, function);
    else
        CS_AviLog::LogFuncCallDefault(kAviEditModule, function);
}
inline void avi_edit_Param(const avi_AVIndexEditor* editor, uint32_t item, uint32_t value) {
    if (editor != nullptr && editor->log != nullptr)
        editor->log->LogParam(kAviEditModule, item, value);
    else
        CS_AviLog::LogParamDefault(kAviEditModule, item, value);
}
inline uint32_t avi_edit_Fail(const avi_AVIndexEditor* editor, uint32_t function, uint32_t error, uint32_t line) {
    return avi_lib_LogError(editor != nullptr ? editor->log : nullptr, kAviEditModule, error, function, line);
}
