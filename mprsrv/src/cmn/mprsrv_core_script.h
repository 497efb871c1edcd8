// The media core as a script answers it for the server's wrappers (mprsrv/src/tccmd/
// mprsrv_mpr_wrapper.h): the switch and the completions the wrappers' calls end with. It sits
// in the server's common part so that a script (main/mprindex) is installed without a link to
// the wrappers and the media core behind them.
#pragma once

#include <cstdint>

// The completion event that ends wrapper `number`'s call (0x40000001-0x40000017 for the movie
// operations, 0x41000001-0x41000012 for the media manager's), 0 for a synchronous wrapper.
uint32_t mprsrv_WrapperCompletion(uint32_t number);
// A scripted media core (a scenario's `mpr answer`, a test's): each asynchronous wrapper asks
// it first with the completion id that would end its call. When the script takes the call
// (true), the wrapper gives 0 without calling the core and the script posts the completion
// through MPRSRV_MprCallback, or none at all. Null: every call goes to the core.
using MprsrvCoreScript = bool (*)(uint32_t completionId);
void mprsrv_SetCoreScript(MprsrvCoreScript script);
// The script's verdict for wrapper `number` (false for a synchronous wrapper or no script).
bool mprsrv_CoreScripted(uint32_t number);
