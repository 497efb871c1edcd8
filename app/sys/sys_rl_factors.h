// Release-lock factor bits: the effective mask the release-lock task publishes in
// configuration area CNF_CMN_SYS_RL, which the companion processor reads as well.
#pragma once

#include <cstdint>

// Locked from power-on until the modules have cleared their start-up factors.
constexpr uint32_t SYS_RL_INITIAL_MASK = 0x0A2FBB0B;
// The factor of the companion-processor event hold; its changes are not logged.
constexpr uint32_t SYS_RL_FACTOR_EVENT_HOLD = 0x20000000;
// The hold factors of capture control and capture storage.
constexpr uint32_t SYS_RLH_NO_CARD = 0x2;
constexpr uint32_t SYS_RLH_NO_LENS = 0x4;
constexpr uint32_t SYS_RLH_MEDIA_FULL = 0x200;
constexpr uint32_t SYS_RLH_NO_WRITE = 0x40000;
constexpr uint32_t SYS_RLH_END_CAPT = 0x100000;
constexpr uint32_t SYS_RLH_SELF_TIMER = 0x400000;
constexpr uint32_t SYS_RLH_PANORAMA_CAPT = 0x800000;
constexpr uint32_t SYS_RLH_CAM_SET_PARAM = 0x4000000;
