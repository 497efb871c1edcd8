// "/dev/dma": the system DMA controller as the kernel driver offers it. A channel is
// loaded with a chain of 16-byte transfer descriptors in simulated RAM (REQUEST_DMA),
// run to its end (ENABLE_DMA_SYNC) and released (FREE_DMA). The model walks the chain in
// RAM and moves the bytes itself, in the caller's thread.
#pragma once

#include <cstdint>

namespace sim {

constexpr unsigned long kDmaRequest = 0x40046720;     // argument: the 24-byte request record
constexpr unsigned long kDmaEnableSync = 0x40046725;  // argument: the channel
constexpr unsigned long kDmaFree = 0x40046722;        // argument: the channel
constexpr uint32_t kDmaChannels = 8;
constexpr uint32_t kDmaChainLimit = 30000;  // descriptors one run may walk

// Control word of a descriptor.
constexpr uint32_t kDmaCountMask = 0xfff;     // transfers, in units of the source width
constexpr uint32_t kDmaSrcWidthShift = 18;    // 0 byte, 1 halfword, 2 word
constexpr uint32_t kDmaDstWidthShift = 21;
constexpr uint32_t kDmaSrcIncrement = 1u << 26;
constexpr uint32_t kDmaDstIncrement = 1u << 27;
constexpr uint32_t kDmaLast = 1u << 31;

struct DmaDescriptor {
    uint32_t source;
    uint32_t destination;
    uint32_t next;  // physical address of the next descriptor, 0 on the last
    uint32_t control;
};

struct DmaRequestRecord {
    DmaDescriptor first;
    uint32_t zero;
    uint32_t channel;
};
static_assert(sizeof(DmaRequestRecord) == 24, "request record layout");

struct DmaStats {
    uint32_t requests;     // channels loaded
    uint32_t runs;         // chains run to their end
    uint32_t descriptors;  // descriptors carried out
    uint32_t last_channel;
};

// Registers "/dev/dma" with every channel free and the counters cleared.
void dma_install();
DmaStats dma_stats();

}  // namespace sim
