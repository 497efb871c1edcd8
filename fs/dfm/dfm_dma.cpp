#include "fs/dfm/dfm_dma.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <cstring>

#include "platform/posix/posix.h"

uint8_t dfm_dmaUseDevice = 1;

namespace {

// The driver's requests.
constexpr unsigned long REQUEST_DMA = 0x40046720;
constexpr unsigned long ENABLE_DMA_SYNC = 0x40046725;
constexpr unsigned long FREE_DMA = 0x40046722;

constexpr uint32_t kChannel = 5;
constexpr uint32_t kChannelIdle = 7;  // used when no transfer is in progress
constexpr uint32_t kSoftwareChainLimit = 30000;

// Control word codes: widths with their burst settings.
constexpr uint32_t kSrcByte = 0x3000;
constexpr uint32_t kSrcHalf = 0x42000;
constexpr uint32_t kSrcWord = 0x81000;
constexpr uint32_t kDstByte = 0x18000;
constexpr uint32_t kDstHalf = 0x210000;
constexpr uint32_t kDstWord = 0x408000;
constexpr uint32_t kDstIncrement = 0x8000000;
constexpr uint32_t kLast = 0x80000000;
constexpr uint32_t kCountMask = 0xfff;

struct Descriptor {
    uint32_t source;
    uint32_t destination;
    uint32_t next;
    uint32_t control;
};

struct RequestRecord {
    Descriptor first;
    uint32_t zero;
    uint32_t channel;
};
static_assert(sizeof(RequestRecord) == 24, "request record layout");

struct Chain {
    Descriptor* area;  // virtual
    uint32_t phys;
    uint32_t capacity;
    uint32_t used;
};

uint8_t* s_work;
uint8_t* s_pattern;
Descriptor* s_descriptors;
int64_t s_address_offset;  // virtual minus physical of the descriptor area
int s_device = -1;
uint32_t s_users;
uint8_t s_busy;
Chain* s_chain;
Chain s_chain_storage;

void* map_area(int fd, uint32_t phys, uint32_t size) {
    void* p = posix::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, phys);
    return p == MAP_FAILED ? nullptr : p;
}

uint8_t* virtual_of(uint32_t phys) { return reinterpret_cast<uint8_t*>(static_cast<intptr_t>(phys + s_address_offset)); }

// The source width field (bits 18-20): 0 byte, 1 halfword, 2 word.
uint32_t width_of_source(uint32_t control) { return 1u << ((control >> 18 & 7) <= 2 ? (control >> 18 & 7) : 0); }

// The chain in software: every address translated by the descriptor area's offset.
uint32_t copy_in_software(const Descriptor& first) {
    Descriptor d = first;
    for (uint32_t n = 0; n < kSoftwareChainLimit; ++n) {
        uint32_t width = width_of_source(d.control);
        uint32_t bytes = (d.control & kCountMask) * width;
        const uint8_t* src = virtual_of(d.source);
        uint8_t* dst = virtual_of(d.destination);
        for (uint32_t i = 0; i < bytes; ++i) dst[i] = src[i % width];
        if (d.next == 0) return DFM_DMA_OK;
        std::memcpy(&d, virtual_of(d.next), sizeof(d));
    }
    return DFM_DMA_ERR_TRANSFER;
}

uint32_t run_on_device(const RequestRecord& record) {
    RequestRecord copy = record;
    if (posix::ioctl(s_device, REQUEST_DMA, &copy) == -1) return DFM_DMA_ERR_REQUEST;
    void* channel = reinterpret_cast<void*>(static_cast<uintptr_t>(record.channel));
    uint32_t result = DFM_DMA_OK;
    if (posix::ioctl(s_device, ENABLE_DMA_SYNC, channel) == -1) result = DFM_DMA_ERR_TRANSFER;
    if (posix::ioctl(s_device, FREE_DMA, channel) == -1 && result == DFM_DMA_OK) result = DFM_DMA_ERR_FREE;
    return result;
}

}  // namespace

int32_t dfm_DmaMapAreas() {
    if (s_descriptors != nullptr) return 0;
    int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
    if (fd < 0) return -1;
    auto* work = static_cast<uint8_t*>(map_area(fd, DFM_DMA_WORK_PHYS, DFM_DMA_WORK_SIZE));
    auto* pattern = static_cast<uint8_t*>(map_area(fd, DFM_DMA_PATTERN_PHYS, DFM_DMA_PATTERN_SIZE));
    auto* descriptors = static_cast<Descriptor*>(map_area(fd, DFM_DMA_DESC_PHYS, DFM_DMA_DESC_SIZE));
    posix::close(fd);
    if (work == nullptr || pattern == nullptr || descriptors == nullptr) return -1;
    s_work = work;
    s_pattern = pattern;
    s_descriptors = descriptors;
    s_address_offset = reinterpret_cast<intptr_t>(descriptors) - static_cast<int64_t>(DFM_DMA_DESC_PHYS);
    return 0;
}

uint32_t dfm_DmaFillInit() {
    if (s_descriptors == nullptr) return DFM_DMA_ERR_NO_RECORD;
    if (s_users++ == 0) s_device = posix::open("/dev/dma", O_RDWR);
    s_chain_storage = {s_descriptors, DFM_DMA_DESC_PHYS, DFM_DMA_DESC_SIZE / sizeof(Descriptor), 0};
    s_chain = &s_chain_storage;
    std::memset(s_pattern, 0xff, 4);
    return DFM_DMA_OK;
}

uint32_t dfm_DmaFillAdd(uint32_t destination, uint32_t length) {
    if (s_chain == nullptr) return DFM_DMA_ERR_NO_RECORD;
    const uint32_t pattern = DFM_DMA_PATTERN_PHYS;
    uint32_t d = destination;
    while (length > 0) {
        uint32_t n = length < DFM_DMA_CHUNK ? length : DFM_DMA_CHUNK;
        uint32_t dst = d % 2 != 0 ? kDstByte : kDstHalf;
        uint32_t src = kSrcByte;
        uint32_t count = n;
        if (n % 4 != 0) {
            if (n % 2 != 0) {
                dst = kDstByte;
            } else if (pattern % 2 == 0) {
                src = kSrcHalf;
                count = n / 2;
            }
        } else {
            if (d % 4 == 0) dst = kDstWord;
            if (pattern % 4 == 0) {
                src = kSrcWord;
                count = n / 4;
            } else if (pattern % 2 == 0) {
                src = kSrcHalf;
                count = n / 2;
            }
        }
        if (s_chain->used >= s_chain->capacity) return DFM_DMA_ERR_CHAIN_FULL;
        uint32_t slot = s_chain->used++;
        uint32_t next = s_chain->phys + (slot + 1) * uint32_t(sizeof(Descriptor));
        s_chain->area[slot] = {pattern, d, next, dst | src | (count & kCountMask) | kDstIncrement};
        d += n;
        length -= n;
    }
    return DFM_DMA_OK;
}

uint32_t dfm_DmaFillWorkArea(uint32_t length) { return dfm_DmaFillAdd(DFM_DMA_WORK_PHYS, length); }

uint32_t dfm_DmaFillStart() {
    if (s_chain == nullptr) return DFM_DMA_ERR_NO_RECORD;
    if (s_chain->used == 0) return DFM_DMA_OK;
    Descriptor& last = s_chain->area[s_chain->used - 1];
    last.next = 0;
    last.control |= kLast;
    RequestRecord record{s_chain->area[0], 0, kChannel};
    bool marked = false;
    if (s_busy == 0) {
        s_busy = 1;
        marked = true;
        record.channel = kChannelIdle;
    }
    uint32_t result;
    if (s_device >= 0 && dfm_dmaUseDevice != 0) result = run_on_device(record);
    else result = copy_in_software(record.first);
    if (marked) s_busy = 0;
    s_chain->used = 0;
    return result;
}

void dfm_DmaFillTerm() {
    if (s_users == 0) return;
    s_chain = nullptr;
    if (--s_users == 0 && s_device >= 0) {
        posix::close(s_device);
        s_device = -1;
    }
}

uint8_t* dfm_DmaWorkArea() { return s_work; }
