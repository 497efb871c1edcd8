// The companion side's boot stage: it fills the memory-map block at physical 0x10000000
// with the start and size of each configuration area before the application starts.
#pragma once

#include <cstdint>

namespace sim {

struct AreaLayout {
    int32_t id;
    uint32_t start;  // physical
    uint32_t size;   // bytes
};

// The areas as the companion lays them out in RAM, by area id.
const AreaLayout* area_layout(int32_t id);

// Blocks of physical RAM that the application reaches at a fixed address, outside the
// configuration areas; the boot stage clears them and the companion never touches them.
struct FixedBlock {
    const char* name;
    uint32_t start;  // physical
    uint32_t size;   // bytes
};
// The block of that name, or null.
const FixedBlock* fixed_block(const char* name);

// Writes every area's start and size words into the memory-map block and clears the
// areas. Needs the RAM (hw::ram_init).
bool boot_fill_memory_map();

// Brings a simulated machine up below the current root (sys::set_root): the RAM with its
// memory nodes, the scheduler-clock marks and binary logs, the memory map, the timer page,
// the device models (with the DMA controller, the internal flash and the decompressor), the OSAL objects and the backup store. False when the RAM cannot be
// mapped.
bool machine_install();

}  // namespace sim
