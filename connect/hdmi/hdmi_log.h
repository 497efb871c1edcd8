// The HDMI binary logs on "/dev/blog_hdmi": the device trace (the transmitter and CEC
// modules' calls, the events handed to listeners, every read, write and ioctl on the HDMI
// and CEC devices) and the bridge log (the bridge's calls, results and completions). Both
// write fixed 8-byte records:
//   byte 0  bit 7 the first record of an entry; bits 6-4 the kind; bits 3-0 the operation
//   byte 1  bit 0 the channel (0 transmitter, 1 CEC) or the bridge's group; bits 5-1 the
//           low 5 bits of the value's magnitude; bits 7-6 the descriptor's low 2 bits in
//           read, write and ioctl records, or the bridge's phase (0 call, 1 return,
//           2 completion)
//   bytes 2-7 up to 6 data bytes, zero-padded; an entry of n data bytes takes
//           max(1, ceil(n / 6)) records, the continuations with bit 7 of byte 0 clear.
// Write failures are ignored: the log never changes what it records.
#pragma once

#include <cstdint>

namespace Hdmi {

// Device trace kinds.
enum : uint32_t {
    TRACE_OPENED = 0, TRACE_CALL = 1, TRACE_RETURN = 2, TRACE_EVENT = 3, TRACE_READ = 4, TRACE_ISSUED = 5,
    TRACE_RETURNED = 6,
};
constexpr uint32_t TRACE_TX = 0;
constexpr uint32_t TRACE_CEC = 1;

// 1 when this call opened the log (write only) and wrote the kind-0 record; 0 when it was
// open already or cannot be opened.
int trace_open();
// 1 when it closed the log.
int trace_close();
void trace(uint32_t channel, uint32_t kind, uint32_t operation, int32_t value, const void* data, uint32_t length);
// A read, write or ioctl record: the descriptor's low 2 bits go into byte 1.
void trace_io(uint32_t channel, uint32_t kind, uint32_t operation, int32_t value, int descriptor, const void* data,
              uint32_t length);

// The record bytes of one entry (what the writers write, record after record).
void trace_records(uint8_t first, uint8_t second, const void* data, uint32_t length, void (*put)(const uint8_t* record, void* arg),
                   void* arg);

}  // namespace Hdmi

namespace Bridge {

constexpr uint32_t PHASE_CALL = 0;
constexpr uint32_t PHASE_RETURN = 1;
constexpr uint32_t PHASE_COMPLETION = 2;

// The bridge log: made by the first bridge start (opens the log read/write; descriptor -1
// when that failed), deleted after the bridge's stop.
class binlog {
public:
    binlog();
    virtual ~binlog();
    binlog(const binlog&) = delete;
    binlog& operator=(const binlog&) = delete;
    void write(uint32_t group, uint32_t phase, uint32_t operation, int32_t value, const void* data, uint32_t length);
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

}  // namespace Bridge
