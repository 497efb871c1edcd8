// Release lock: the shutter release is locked while any factor bit of the 32-bit factor
// mask is set. The release-lock task (task 1, mailbox 13) keeps the mask and four mask
// slots whose bits are hidden from the companion processor, publishes the effective mask
// in configuration area CNF_CMN_SYS_RL and interrupts the companion processor whenever
// the effective mask changes between zero and non-zero.
#pragma once

#include <cstdint>

#include "app/sys/sys_rl_factors.h"

constexpr int32_t SYS_RL_MBF = 13;
constexpr int32_t SYS_RL_MASK_SLOTS = 4;
constexpr uint8_t SYS_RL_CMD_SET = 1;
constexpr uint8_t SYS_RL_CMD_SET_MASK = 5;
constexpr uint8_t SYS_RL_CMD_CLEAR_MASK = 6;
constexpr uint8_t SYS_RL_CMD_CLEAR_ALL = 8;

constexpr uint8_t SYS_RL_MODE_CLEAR = 0;
constexpr uint8_t SYS_RL_MODE_SET = 1;

// Message of mailbox 13, sent with length 8.
struct SysRlMsg {
    uint8_t command;
    uint8_t argument;  // mode or slot
    uint32_t value;    // factor bits or slot mask
};
static_assert(sizeof(SysRlMsg) == 8, "release-lock message fits its slot");

// Requests: one message to the task each; the send result (0, or -1).
int32_t SYS_RL_Set(uint32_t factors, uint8_t mode);  // mode 1 sets, 0 clears
int32_t SYS_RL_SetMask(uint8_t slot, uint32_t mask);
int32_t SYS_RL_ClearMask(uint8_t slot);
// Clears the 18 factors of the clear-all list one by one (before the system suspends).
int32_t SYS_RL_ClearAll();

// Queries, from any task.
uint32_t SYS_RL_GetSharedStatus();  // the factor mask as last applied
uint32_t SYS_RL_GetStatus();        // the same without the bits of the four slots
// The lowest empty slot: 0; 2 when all four are in use; 1 for a null pointer.
int32_t SYS_RL_GetFreeMaskSlot(uint8_t* slot);
uint32_t SYS_RL_GetMask(int32_t slot);  // 0 for slots outside 0..3

// Runs in the task: applies a change (mode 1 set, 0 clear; other modes change nothing and
// give 1), publishes the effective mask and signals a change between zero and non-zero.
int32_t sys_rl_Apply(uint32_t factors, uint8_t mode);
// The factors' end, as a power-off: none applied and no slot in use, so that the queries
// answer none until the next start (tsk_sys_rl), which begins from the start mask again.
void sys_rl_End();
