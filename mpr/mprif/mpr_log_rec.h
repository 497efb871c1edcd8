// The media core interface's records in the event log (the LOG ring): API calls, their
// results and errors, feature-core events and steps, self-check codes and the library's
// start-up settings. Every record is kind 2; its main id (243, 244 or 245) is chosen by the
// band of the id it concerns.
#pragma once

#include "mpr/utils/mpr_types.h"

namespace mprlog {

constexpr UInt32 kKindTrace = 2;
constexpr UInt32 kMainCore = 243;  // 0xF3: start-up, self-check and feature-core records

// API and event ids: 243 up to 0x40000018, 245 above 0x41000013, 244 between.
UInt32 ApiBand(UInt32 id);
// Command ids of the interface: 243 up to 0x1000001D, 245 above 0x2000000B, 244 between.
UInt32 CmdBand(UInt32 id);
// Feature-core events: 243 up to 0x40008014, 245 above 0x41008003, 244 between.
UInt32 FeaBand(UInt32 id);

// An API call: sub 0x2000 | low byte, the value as 16 bits.
void ApiCall(UInt32 id, UInt32 value);
// A command call (the return record of a synchronous operation): sub 0x4000 | low byte.
void CmdCall(UInt32 id, UInt32 value);
// A feature-core event: sub 0x5000 | low byte.
void FeaEvent(UInt32 id, UInt32 value);
// An API trace with a detail number (the asynchronous call record): sub 0x1000 | detail << 8.
void ApiTrace(UInt32 id, UInt32 detail, UInt32 d1 = 0, UInt32 d2 = 0, UInt32 d3 = 0);
// A command trace with a detail number (the synchronous call record): sub 0x3000 | detail << 8.
void CmdTrace(UInt32 id, UInt32 detail, UInt32 d1 = 0, UInt32 d2 = 0, UInt32 d3 = 0);
// A parameter block of six words as seven records (sub 0x1100 ... 0x1700 plus the low
// byte); a null block writes the API trace with detail 1 instead.
void ApiParamBlock(UInt32 id, const UInt32* block);
void FeaStepA(UInt32 step, UInt32 value);
void FeaStepB(UInt32 step, UInt32 value);
void FeaRequest(UInt32 code, UInt32 value);

void SelfCheckIssued(UInt32 kind);
void SelfCheckCleared(UInt32 kind);
void StartTvSystem(UInt32 tvSystem);
void StartSupportDefinition(UInt32 definition);
void StartWorkArea(UInt32 type, UInt32 start, UInt32 size);
void StartSupportMedia(UInt32 mask);
void StartComplete();

}  // namespace mprlog

// The error record of a failed or refused API call (an API call record carrying the code).
void mpr_LogApiError(UInt32 id, UInt32 code);
