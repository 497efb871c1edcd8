/*
 * Packs trace calls into 8-byte records, two header bytes and six of data, and writes them to the
 * log device. The HDMI trace functions share one process-wide descriptor held in g_trace, while
 * each binlog object owns its own; both build their headers with the same helpers and split data
 * in trace_records.
 */
#include "connect/hdmi/hdmi_log.h"

#include <fcntl.h>

#include <atomic>
#include <cstring>

#include "platform/posix/posix.h"

namespace {

constexpr const char* kLog = "/dev/blog_hdmi";
constexpr uint32_t kRecord = 8;
constexpr uint32_t kData = 6;
constexpr uint32_t kBridgeKind = 7;

std::atomic<int> g_trace{-1};

uint8_t value_bits(int32_t value) {
    // Negating as unsigned keeps INT32_MIN defined. The sign is lost and only five bits survive,
    // placed in bits 1 to 5: -5 gives 0x0A, and -49 gives 17, stored as 0x22.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    return uint8_t((magnitude & 0x1F) << 1);
}

uint8_t first_byte(uint32_t kind, uint32_t operation) { return uint8_t(0x80 | (kind & 7) << 4 | (operation & 0xF)); }

void write_to(const uint8_t* record, void* arg) {
    int fd = *static_cast<int*>(arg);
    (void)posix::write(fd, record, kRecord);
}

}  // namespace

namespace Hdmi {

// Emits at least one record, even without data. Twelve bytes make two records; eight make one full
// record and one with two bytes and four zeros. Bit 7 of the first byte marks the start of a call
// and is cleared for the continuations.
void trace_records(uint8_t first, uint8_t second, const void* data, uint32_t length,
                   void (*put)(const uint8_t* record, void* arg), void* arg) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr) length = 0;
    uint8_t record[kRecord] = {first, second};
    uint32_t at = 0;
    do {
        std::memset(record + 2, 0, kData);
        uint32_t n = length - at < kData ? length - at : kData;
        if (n > 0) std::memcpy(record + 2, bytes + at, n);
        at += n;
        put(record, arg);
        record[0] &= 0x7F;
    } while (at < length);
}

int trace_open() {
    if (g_trace.load() > 0) return 0;
    int fd = posix::open(kLog, O_WRONLY);
    if (fd <= 0) return 0;  // a descriptor of 0 counts as not opened
    int expected = -1;
    // If another thread installed its descriptor first, this one is closed and the other stays in
    // use.
    if (!g_trace.compare_exchange_strong(expected, fd)) {
        posix::close(fd);
        return 0;
    }
    const uint8_t opened[kRecord] = {0x80};
    (void)posix::write(fd, opened, kRecord);
    return 1;
}

int trace_close() {
    // The exchange hands the descriptor to a single caller, so it cannot be closed twice.
    int fd = g_trace.exchange(-1);
    if (fd <= 0) return 0;
    posix::close(fd);
    return 1;
}

void trace(uint32_t channel, uint32_t kind, uint32_t operation, int32_t value, const void* data, uint32_t length) {
    int fd = g_trace.load();
    trace_records(first_byte(kind, operation), uint8_t((channel & 1) | value_bits(value)), data, length, write_to, &fd);
}

void trace_io(uint32_t channel, uint32_t kind, uint32_t operation, int32_t value, int descriptor, const void* data,
              uint32_t length) {
    int fd = g_trace.load();
    // The low two descriptor bits go into bits 6 and 7, so a closed handle (-1) shows as 3.
    uint8_t second = uint8_t((channel & 1) | value_bits(value) | (uint32_t(descriptor) & 3) << 6);
    trace_records(first_byte(kind, operation), second, data, length, write_to, &fd);
}

}  // namespace Hdmi

namespace Bridge {

binlog::binlog() : descriptor_(posix::open(kLog, O_RDWR)) {}

binlog::~binlog() {
    if (descriptor_ >= 0) posix::close(descriptor_);
}

void binlog::write(uint32_t group, uint32_t phase, uint32_t operation, int32_t value, const void* data, uint32_t length) {
    int fd = descriptor_;
    // Bits 6 and 7 carry the phase here, where trace_io puts the descriptor.
    uint8_t second = uint8_t((group & 1) | value_bits(value) | (phase & 3) << 6);
    Hdmi::trace_records(first_byte(kBridgeKind, operation), second, data, length, write_to, &fd);
}

}  // namespace Bridge
