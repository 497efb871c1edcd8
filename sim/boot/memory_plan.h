// The simulated machine's memory plan for the media core and the internal flash: the RAM the
// boot stage clears at each power-on and that the models, the media core's start and the
// suspend find at fixed addresses. The media core's work area (event log, console rings, ...)
// and one shared stream area; the console rings sit behind the event log (0x8C00 bytes) at
// the start of the work area.
#pragma once

#include <cstdint>

namespace sim {

constexpr uint32_t kMediaWorkAreaPhys = 0x10F00000;
constexpr uint32_t kMediaWorkAreaSize = 0x10000;
constexpr uint32_t kMediaStreamAreaPhys = 0x16000000;  // up to the DMA zone at 0x1A000000
constexpr uint32_t kMediaStreamAreaSize = 0x04000000;

namespace onenand {
// The boot block's resume image: its sector count and the RAM it is loaded into.
constexpr uint32_t kResumeImageSectors = 8;
constexpr uint32_t kResumeImagePhys = 0x1F000000;
}  // namespace onenand

}  // namespace sim
