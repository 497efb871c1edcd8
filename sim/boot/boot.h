// The companion side's boot stage: it fills the memory-map block at physical 0x10000000
// with the start and size of each configuration area before the application starts.
#pragma once

#include <cstddef>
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

// The companion's own areas that the application reads through the memory-map block: each
// is named by the physical address of its start word, the size word following it. The
// heartbeat area (its counter at byte 4), the error-log areas that "PIGALOG.BIN" collects
// (with the configuration areas 4 and 5 they are fifteen) and the capture-log area of
// "CALOG.BIN_n".
struct MappedArea {
    uint32_t start_word;  // physical address of the start word
    uint32_t start;       // physical
    uint32_t size;        // bytes
};
constexpr uint32_t kHeartbeatAddrWordPhys = 0x100002A8;
constexpr uint32_t kHeartbeatSizeWordPhys = kHeartbeatAddrWordPhys + 4;
constexpr uint32_t kHeartbeatAreaPhys = 0x10150000;
constexpr uint32_t kHeartbeatAreaSize = 0x1000;
constexpr uint32_t kHeartbeatCounterOffset = 4;
constexpr uint32_t kCaptureLogWordPhys = 0x100002C0;
// The USB mass-storage function's transfer memory: nine blocks of 0x22000 bytes, named by
// the word at kUsbTransferWordPhys.
constexpr uint32_t kUsbTransferWordPhys = 0x100001D8;
constexpr uint32_t kUsbTransferPhys = 0x1C000000;
constexpr uint32_t kUsbTransferSize = 9 * 0x22000;
// The area whose start word is at `start_word`; null when the block names none there.
const MappedArea* mapped_area(uint32_t start_word);
// All of them, `*count` rows.
const MappedArea* mapped_areas(size_t* count);

// Writes every area's start and size words into the memory-map block and clears the
// areas, the configuration areas, the companion's own and the media core's work area, as a
// power cycle leaves them. Needs the RAM (hw::ram_init).
bool boot_fill_memory_map();

// Loads corehub_drv's DMA controller driver ("/dev/dma") and memory-map device
// ("/dev/mmap"), which user space uses in every process, as the built-in module
// corehub_mem, a part of corehub_drv that loading corehub_drv replaces; called again, the
// drivers start afresh. While corehub_drv is loaded it serves both, and nothing changes.
// Needs the RAM (and the DMA controller's model for "/dev/dma" to hand out channels).
void memory_drivers_install();

// Brings a simulated machine up below the current root (sys::set_root): the RAM with its
// memory nodes, the scheduler-clock marks and binary logs, the memory map, the timer page,
// the device models (with the DMA controller, the internal flash and the decompressor), the
// display's image planes (black and hidden), the DMA controller driver and the memory-map device (memory_drivers_install), the node
// "/dev/fb0" of the copy engine's driver (character major 29), the OS abstraction layer
// emptied (the program that runs the camera makes the objects of its mailbox numbering) and
// the backup store. False when the RAM cannot be mapped.
bool machine_install();

}  // namespace sim
