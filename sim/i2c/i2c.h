// The application processor's I2C master controller and the bus behind it.
//
// Registers are 16 bits wide at kPhys (the driver reaches them with readw/writew). A frame
// of up to 16 bytes starts when its control word is written to 0x04: the controller takes
// the bytes loaded into its FIFO, moves them on the bus after the bus time of the frame (on
// the controller's own thread, which sleeps through that time in its wait and wakes once at
// the frame's end, so virtual time passes as on the wire; on virtual time, where it can, the
// thread whose wait moves the clock to the frame's end does the frame's end there itself, a
// sys::DeviceAction, and the controller's thread stays asleep), and then sets bit 0
// of the interrupt flag (0x28), the transferred count in bits 4..7 of 0x08 and, on a missing
// acknowledge, status bit 0x20, and raises interrupt kIrq. A failed frame keeps its FIFO
// bytes, so issuing its control word again repeats it. Writing 1 to 0x24 empties the FIFO.
//
// Targets on the bus are objects by 7-bit address; a register target (a pointer byte, then
// bytes at auto-incrementing offsets) serves most devices. The three platform enable bytes
// the driver sets around each transfer live on the platform's enable page (shared with
// the mailbox's enables; whichever model comes first maps it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>
#include "platform/sys/sys.h"

namespace sim::i2c {

constexpr uint32_t kPhys = 0x7A010000;
constexpr uint32_t kWindow = 0x3C;
constexpr unsigned kIrq = 187;
// Physical addresses of the enable bytes (kernel virtual 0xFA058138, 0xFA058140, 0xFA058358).
constexpr uint32_t kEnablePhys[3] = {0x7A058138, 0x7A058140, 0x7A058358};

// Register offsets.
constexpr uint32_t kStatus = 0x00;
constexpr uint32_t kControl = 0x04;
constexpr uint32_t kCount = 0x08;
constexpr uint32_t kFifo = 0x0C;
constexpr uint32_t kTimingA = 0x10;
constexpr uint32_t kTimingB = 0x14;
constexpr uint32_t kEnable = 0x1C;
constexpr uint32_t kReset = 0x20;
constexpr uint32_t kFrameStart = 0x24;
constexpr uint32_t kIrqFlag = 0x28;
constexpr uint32_t kActive = 0x2C;
constexpr uint32_t kLine = 0x34;
constexpr uint32_t kBusState = 0x38;

constexpr uint16_t kWritePending = 0x8000;
constexpr uint16_t kStatusNoAck = 0x20;
constexpr uint16_t kBusIdle = 3;

// Control word bits.
constexpr uint16_t kCtlAlways = 0x80;
constexpr uint16_t kCtlAddress = 0x01;
constexpr uint16_t kCtlStop = 0x02;
constexpr uint16_t kCtlWrite = 0x04;
constexpr uint16_t kCtlRead = 0x08;

// A device on the bus. Called one frame at a time, on the controller's thread or on the
// thread that ends the frame in its place (see the top).
class Target {
public:
    virtual ~Target();
    // A start or repeated start addressed to this target; false: no acknowledge.
    virtual bool start(bool read) = 0;
    virtual bool write(uint8_t byte) = 0;  // false: no acknowledge
    virtual uint8_t read() = 0;
    virtual void stop() {}
};

// 256 byte registers: the first byte written after a start is the register pointer, the
// bytes after it and reads go to consecutive registers. Thread-safe for the test side.
class RegisterTarget : public Target {
public:
    bool start(bool read) override;
    bool write(uint8_t byte) override;
    uint8_t read() override;
    void stop() override;

    uint8_t get(uint8_t offset);
    void set(uint8_t offset, uint8_t value);  // as the device itself changes it (no hook)

protected:
    // A register the bus wrote (after the store); runs where the frame ends (see the top)
    // with the target's lock held: it changes registers through regs_ directly.
    virtual void written(uint8_t offset, uint8_t value) { (void)offset, (void)value; }
    // What a bus read of a register gives (default: the store).
    virtual uint8_t value_read(uint8_t offset) { return regs_[offset]; }
    // The lock the hooks run under, for a device that changes its registers on its own.
    sys::Mutex& target_mutex() { return mutex_; }
    uint8_t regs_[256] = {};

private:
    sys::Mutex mutex_;
    bool pointer_set_ = false;
    uint8_t pointer_ = 0;
};

// One frame as the bus saw it.
struct FrameRecord {
    uint16_t control = 0;
    std::vector<uint8_t> written;  // bytes sent (the address byte included)
    std::vector<uint8_t> received;
    bool failed = false;           // a missing acknowledge
};

// Places the controller and the enable page (where no model has it) and starts the
// controller's thread; again (a fresh machine) it resets the registers, faults, targets and
// the frame record.
void install();

void attach(uint8_t address7, Target* target);
void detach(uint8_t address7);

// The frames since the last clear (or the install), oldest first: the latest kFramesKept of
// them, the oldest dropped, so that a camera whose drivers poll the bus for hours keeps a
// record of bounded size.
constexpr size_t kFramesKept = 4096;
std::vector<FrameRecord> frames();
void clear_frames();
uint8_t enable_byte(int which);
uint16_t register_value(uint32_t offset);  // without side effects (the FIFO is not popped)

// ---- faults -------------------------------------------------------------------------------------

// The next `count` frames end with status 0x20 and move nothing.
void fail_acks(int count);
// Bit 15 of the register at `offset` reads set and writes to it are dropped (on = false ends it).
void stick_pending(uint32_t offset, bool on);
// The next `count` frames report one byte more than they moved.
void wrong_count(int count);
// The next `count` frames never end (no interrupt).
void hang_frames(int count);
// What the bus-state register reads (3 idle).
void set_bus_state(uint16_t value);
// The enable register's bit 0 reads 0 whatever is written.
void refuse_enable(bool on);

}  // namespace sim::i2c
