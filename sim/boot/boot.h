// The companion side's boot stage: it fills the memory-map block at physical 0x10000000
// with the start and size of each configuration area before the application starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// The machine's devices in the order the boot installs them. The core's own steps are always
// there: the timer page, the small devices (devices_install), the node "/dev/fb0" of the copy
// engine's driver (character major 29, made once per process), the DMA controller and the
// memory drivers (memory_drivers_install). The other models ("display", "scene", "cardslot",
// "vxcard", "sdcard", "avcodec", "onenand", "ldec", "updater", "i2c", "hdmi") are installed
// at their place when the program took them: their install functions are registered here
// (sim/boot/all_devices.h registers every one, as the camera's program does), so that a
// program that uses none of a model does not link it.
using DeviceInstall = void (*)();
// Registers the model `name` of the boot order; false for a name that is none of the
// optional models. Registered again, the later install holds; a null install takes the model
// out. For the whole run: every machine made after it installs the model (or does not).
bool add_device_model(const char* name, DeviceInstall install);
// Every step's name, in the boot order.
std::vector<std::string> device_models();
// The optional models no one registered, in the boot order (none for the camera's program).
std::vector<std::string> missing_device_models();
// The steps the last machine_install ran, in their order.
const std::vector<std::string>& installed_devices();

// Brings a simulated machine up below the current root (sys::set_root): the RAM with its
// memory nodes, the scheduler-clock marks and binary logs, the memory map, the devices of the
// boot order (the core's and the registered models), the OS abstraction layer emptied (the
// program that runs the camera makes the objects of its mailbox numbering) and the backup
// store. False when the RAM cannot be mapped.
bool machine_install();

}  // namespace sim
