// Companion-processor notification task (task 5, no mailbox) and the event hold.
//
// The task wakes on "/dev/input/event0" whenever the companion processor has posted a new
// system-information block in CNF_SIC, hands it to the EXTIF key-scan handler, clears the
// block's new-data flag and acknowledges with software interrupt 0x200F8. The event hold
// keeps release-lock factor 0x20000000 set while bursts of changes reported by the
// companion processor are still being routed.
#pragma once

#include <cstdint>

constexpr int32_t SYS_HAIF_SEM = 33;  // guards the device state and the hold counter

// 0 when "/dev/input/event0" is open (now or already), -1 when it cannot be opened.
int32_t sys_haif_Open();
// The wait-and-take loop; returns only when the device is not open.
void sys_haif_Loop();

// take 1: one more hold, factor set. Otherwise one hold less; the factor is cleared when
// none is left. A release without a hold is logged (0x94000003) and repaired.
void SYS_HAIF_Hold(int32_t take);
// The system services' step of the resume sequence: no hold is left. Returns 0.
int32_t SYS_Resume();
// The current number of holds.
int32_t SYS_HAIF_GetHoldCount();
