// The frame the accessor's thin API methods share: the call record and the gate, the
// refusal of a missing argument, the current date-time of an edit and the editor's result
// converted. Private to the accessor's sources.
#pragma once

#include <cstring>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/sdk/avi_sdk.h"

namespace acsr_api {

constexpr uint32_t kModule = 0;

// The call record and the gate's answer for the code (0: admitted).
inline uint32_t Enter(CS_AviLog* log, CS_AviMainState& state, uint32_t api) {
    if (log != nullptr) log->LogFuncCall(kModule, api);
    return state.CheckState(api);
}

// A missing argument: "Param is NULL" on the console where the method prints it, and the
// error recorded under the method's code.
inline uint32_t Refuse(CS_AviAcsr* acsr, bool prints, uint32_t api, uint32_t line) {
    if (prints) CS_AviMon::PrintMsg("Param is NULL", 0, 0);
    return acsr->ReturnError(INT_ERCD_INVALID_PARAM, api, line);
}

// The editor's result: 0 as it is, anything else converted and recorded.
inline uint32_t Result(CS_AviAcsr* acsr, uint32_t result, uint32_t api, uint32_t line) {
    return result == 0 ? 0 : acsr->ReturnError(CS_AviToIntErrCd(result), api, line);
}

// The current date-time in the editor's form; a clock that fails is the internal failure.
inline uint32_t Now(CS_AviAcsr* acsr, avi_DateTime* now, uint32_t api, uint32_t line) {
    static_assert(sizeof(CS_AviDateTime) == sizeof(avi_DateTime));
    CS_AviDateTime clock{};
    if (CS_AviTime::GetCurrentDateTime(&clock) != 0) return acsr->ReturnError(INT_ERCD_INTERNAL, api, line);
    std::memcpy(now, &clock, sizeof *now);
    return 0;
}

inline const avi_DateTime* Editors(const CS_AviDateTime* dateTime) {
    static_assert(sizeof(CS_AviDateTime) == sizeof(avi_DateTime));
    return reinterpret_cast<const avi_DateTime*>(dateTime);
}

inline avi_ContentPosition Position(const CS_AviEntryPos* position) {
    return avi_ContentPosition{position->listNo, position->contentNo};
}

inline avi_AVIndexEditor* Editor(void* editor) { return static_cast<avi_AVIndexEditor*>(editor); }

}  // namespace acsr_api
