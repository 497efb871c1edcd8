// The system DMA controller: a PrimeCell PL080-style controller with eight channels and
// linked-list items, at physical 0x78008000, with the extra register SREQMASK at 0x038.
//
// A channel runs when its configuration is written with the enable bit; it moves its
// items at once between RAM, memory windows of device models and the data ports of
// engines, as far as those ports have data or room, and goes on when an engine asks
// (pump). An item whose control word has the interrupt bit raises the channel's
// terminal-count status and, with the configuration's ITC bit, its interrupt line
// (168 + channel: 171 for channel 3, 174 for channel 6). The lines are level-triggered: a
// line stays raised while its channel's terminal-count status (ITC set) or error status
// (IE, configuration bit 14, set) is not cleared. A channel stops with a bus error (error
// status) on an address where nothing answers, and after 30000 items of one run that still
// name a next item (a chain that loops).
//
// The models of the controller, the flash and the decompressor share one bus lock, so an
// engine may call back into the controller while it is being driven.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include "platform/sys/sys.h"

namespace sim::dmac {

constexpr uint32_t kPhys = 0x78008000;
constexpr uint32_t kSize = 0x8000;
constexpr unsigned kChannels = 8;
constexpr unsigned kIrqBase = 168;

// One engine's end of a data port: a FIFO the controller reads from and writes to.
class PortEngine {
public:
    virtual ~PortEngine();
    virtual size_t available() = 0;  // bytes the controller may read now
    virtual size_t room() = 0;       // bytes the controller may write now
    virtual void dma_read(uint8_t* out, size_t n) = 0;
    virtual void dma_write(const uint8_t* in, size_t n) = 0;
    // What the processor reads at a window offset (the engine's output buffer).
    virtual uint8_t cpu_read8(uint32_t offset) = 0;
};

// The data window at 0x78094000 that the flash Assist engine and the decompressor share:
// the engine that started last owns it until it gives it up.
constexpr uint32_t kDataPortPhys = 0x78094000;
constexpr uint32_t kDataPortSize = 0x4000;
void data_port_use(PortEngine* engine);
void data_port_release(PortEngine* engine);

sys::RecursiveMutex& bus_mutex();

// Places the controller and the data window; every channel stopped. Called again, it
// starts afresh.
void install();
// Plain memory of a device model that the controller reaches directly (a data buffer).
void attach_memory(uint32_t phys, uint32_t size, uint8_t* base);
void detach_memory(uint32_t phys);
// Runs the enabled channels as far as the ports allow.
void pump();
// Fault injection: a stuck channel keeps its enable bit whatever is written.
void stick_channel(unsigned channel, bool stuck);
// Fault injection: the channel's next item ends in a bus error (error status, no data).
void fail_channel(unsigned channel);
// The 2D copy engine and the three-channel shift engine beside the controller: their
// completion lines (74, 242) and the shift engine's status word at 0x12C918DC (bits 8..15
// and 24..31 name the channels that finished; a value above 2 names none).
constexpr unsigned kCopyIrq = 74;
constexpr unsigned kShiftIrq = 242;
constexpr uint32_t kShiftStatusPhys = 0x12C918DC;
void copy_engine_done();
void shift_engine_done(uint32_t status);
// Bytes moved and linked-list items finished by a channel since install.
uint64_t channel_bytes(unsigned channel);
uint64_t channel_items(unsigned channel);

}  // namespace sim::dmac
