// The frame the accessor's thin API methods share: the call record and the gate, the
// refusal of a missing argument, the current date-time of an edit, the editor's result
// converted and the halves of the difference-dubbing records. Private to the accessor's
// sources.
#pragma once

#include <cstring>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/sdk/avi_sdk.h"
#include "flashbackup/flashinfo/cs_flash_records.h"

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

// The half of a difference-dubbing record a content kind is watched in: the AVCHD contents'
// (kind 2) or the M2PS contents' (kind 1); another kind has none.
inline DifferenceInfo* DubbingHalf(DifferenceDubbingInfo* record, uint32_t kind) {
    if (kind == 2) return &record->avcHdDifferenceInfo;
    if (kind == 1) return &record->m2psDifferenceInfo;
    return nullptr;
}

// A half as the repairer's watched content of a removal: the record's index key, the cut-short
// flag, the content's entry, its content id, creation (copied into `created`, which the
// watch points at) and duration.
inline avi_WatchedContent RemovalWatch(const DifferenceDubbingInfo& record, const DifferenceInfo& half,
                                       avi_DateTime* created) {
    static_assert(sizeof(T_LTM) == sizeof(avi_DateTime));
    std::memcpy(created, &half.ContentCreateTime, sizeof *created);
    return avi_WatchedContent{record.AviFileId,
                              half.isDubbingDivided,
                              half.entryIndex,
                              static_cast<uint32_t>(half.RecOrder >> 32),
                              static_cast<uint32_t>(half.RecOrder),
                              created,
                              half.duration};
}

// The half moved to the content the repairer reported in the watched one's place (none: a
// cleared position); its cut-short mark and the caller's data no longer hold.
inline void RemovalReported(const avi_RemovalReport& report, DifferenceInfo* half) {
    static_assert(sizeof report.creation == sizeof half->ContentCreateTime);
    half->entryIndex = report.entry;
    half->RecOrder = uint64_t{report.contentIdHigh} << 32 | report.contentIdLow;
    std::memcpy(&half->ContentCreateTime, &report.creation, sizeof half->ContentCreateTime);
    half->duration = report.duration;
    half->isDubbingDivided = 0;
    std::memset(half->DubbingStartPoint, 0, sizeof half->DubbingStartPoint);
}

}  // namespace acsr_api
