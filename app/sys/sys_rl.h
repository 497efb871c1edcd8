// Release lock: the 32-bit factor mask kept by the release-lock task, its four mask slots
// and the effective mask published to the companion processor.
#pragma once

#include <cstdint>

constexpr int32_t SYS_RL_MASK_SLOTS = 4;

// The factor mask as last applied.
uint32_t SYS_RL_GetSharedStatus();
// The factor mask without the bits of the four mask slots.
uint32_t SYS_RL_GetStatus();
// The value of mask slot 0..3 (0 for other slots).
uint32_t SYS_RL_GetMask(int32_t slot);
