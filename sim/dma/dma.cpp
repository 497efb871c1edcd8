/*
 * Serves a character device whose ioctls keep a chain's first descriptor in a channel, carry the
 * chain out in simulated RAM and free the channel again. Every open file works on the one
 * Controller, so a channel loaded through one can be run or freed through another. Its mutex is
 * held for a whole ioctl, so two chains never run at once. A run leaves the channel loaded, and
 * the chain can be run again until it is freed.
 */
#include "sim/dma/dma.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

namespace sim {

namespace {

// `first` is a copy taken at the request; the later descriptors are read from RAM at each run, so
// changes to those still count.
struct Channel {
    bool loaded = false;
    DmaDescriptor first{};
};

struct Controller {
    std::mutex mutex;
    Channel channels[kDmaChannels];
    DmaStats stats{};
};

Controller& controller() {
    static auto* c = new Controller();  // outlives the task threads at exit
    return *c;
}

// Codes above 2 give 0, which transfer() refuses.
uint32_t width_bytes(uint32_t code) { return code <= 2 ? 1u << code : 0; }

// One descriptor: count source units, packed into the destination in its width.
int transfer(const DmaDescriptor& d) {
    uint32_t swidth = width_bytes(d.control >> kDmaSrcWidthShift & 7);
    uint32_t dwidth = width_bytes(d.control >> kDmaDstWidthShift & 7);
    if (swidth == 0 || dwidth == 0) return -EINVAL;
    // The count is in source units: 8 bytes into a word destination make two words. At most 4095 x
    // 4 = 16380, so nothing overflows.
    uint32_t bytes = (d.control & kDmaCountMask) * swidth;
    // An empty descriptor succeeds before its addresses are looked at.
    if (bytes == 0) return 0;
    // The bus refuses unaligned beats and a transfer that ends inside a destination beat.
    if (d.source % swidth != 0 || d.destination % dwidth != 0 || bytes % dwidth != 0) return -EINVAL;
    bool src_inc = (d.control & kDmaSrcIncrement) != 0;
    bool dst_inc = (d.control & kDmaDstIncrement) != 0;
    // A fixed side needs just one unit of RAM, a stepping side the whole length.
    auto* src = static_cast<const uint8_t*>(hw::ram_ptr(d.source, src_inc ? bytes : swidth));
    auto* dst = static_cast<uint8_t*>(hw::ram_ptr(d.destination, dst_inc ? bytes : dwidth));
    if (src == nullptr || dst == nullptr) return -EFAULT;
    // Both incrementing and apart: a plain copy (the demultiplexers' access units).
    if (src_inc && dst_inc && (src + bytes <= dst || dst + bytes <= src)) {
        std::memcpy(dst, src, bytes);
        return 0;
    }
    // A fixed side wraps within its unit: a halfword source gives bytes 0, 1, 0, 1.
    for (uint32_t i = 0; i < bytes; ++i) {
        uint8_t b = src[src_inc ? i : i % swidth];
        dst[dst_inc ? i : i % dwidth] = b;
    }
    return 0;
}

// Called with the mutex held. An error stops the chain, but what earlier descriptors copied and
// counted stays.
int run_chain(Controller& c, uint32_t channel) {
    DmaDescriptor d = c.channels[channel].first;
    for (uint32_t n = 0; n < kDmaChainLimit; ++n) {
        int r = transfer(d);
        if (r != 0) return r;
        ++c.stats.descriptors;
        if (d.next == 0) {
            ++c.stats.runs;
            return 0;
        }
        const void* next = hw::ram_ptr(d.next, sizeof(DmaDescriptor));
        if (next == nullptr || d.next % 4 != 0) return -EFAULT;
        std::memcpy(&d, next, sizeof(d));
    }
    return -ELOOP;  // a chain that does not end
}

class DmaFile : public posix::File {
public:
    int ioctl(unsigned long request, void* argument) override {
        Controller& c = controller();
        std::lock_guard<std::mutex> guard(c.mutex);
        if (request == kDmaRequest) {
            if (argument == nullptr) return -EFAULT;
            DmaRequestRecord record;
            std::memcpy(&record, argument, sizeof(record));
            // A channel number out of range gets the same error as an occupied channel.
            if (record.channel >= kDmaChannels || c.channels[record.channel].loaded) return -EBUSY;
            c.channels[record.channel] = {true, record.first};
            ++c.stats.requests;
            c.stats.last_channel = record.channel;
            return 0;
        }
        // Here the argument's value is the channel number itself, not an address.
        auto channel = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument));
        if (request == kDmaEnableSync) {
            if (channel >= kDmaChannels || !c.channels[channel].loaded) return -EINVAL;
            return run_chain(c, channel);
        }
        if (request == kDmaFree) {
            if (channel >= kDmaChannels || !c.channels[channel].loaded) return -EINVAL;
            c.channels[channel].loaded = false;
            return 0;
        }
        return -ENOTTY;
    }
};

class DmaDevice : public posix::Device {
public:
    int open(int, std::unique_ptr<posix::File>* out) override {
        if (!hw::ram_ready()) return -ENODEV;
        *out = std::make_unique<DmaFile>();
        return 0;
    }
};

}  // namespace

// May be called again: the device and the controller are reused.
void dma_install() {
    static auto* device = new DmaDevice();
    Controller& c = controller();
    {
        std::lock_guard<std::mutex> guard(c.mutex);
        for (Channel& ch : c.channels) ch = Channel{};
        c.stats = {};
    }
    posix::register_node("/dev/dma", device);
}

DmaStats dma_stats() {
    Controller& c = controller();
    std::lock_guard<std::mutex> guard(c.mutex);
    return c.stats;
}

}  // namespace sim
