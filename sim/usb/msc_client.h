// The user-space side of the mass-storage control node, as the camera's connectivity
// library drives it: units, register, media status at each start, media access, remove.
// For tests and tools; it speaks only through "/dev/usb/massstorage".
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/klib/usb_port.h"

namespace sim::usb {

struct UnitSpec {
    uint32_t kind = 3;
    std::string path;
    std::vector<uint8_t> inquiry;  // empty: a standard 36-byte direct-access answer
    uint32_t eject_blocks = 0;
    uint32_t block_length = 512;
    bool read_only = false;
    uint8_t removal_kind = 0;
    bool cache_flush = false;
    bool prevent_allowed = false;
    std::string serial = "000000000001";
};

// Notification codes the client registers: code = kNotifyBase + number.
constexpr uint32_t kNotifyBase = 0x5500;
constexpr uint32_t kOwner = 0x4D534300;

class MscClient {
public:
    ~MscClient();
    int open();  // 0 or -errno
    void close();
    // 0 or -errno of the ioctl.
    int init(const std::vector<UnitSpec>& units, int ext_opcode = -1, uint32_t trace_settings = 0x53,
             uint32_t trace_mask = 0xFFFFFFFF);
    int register_function();
    int media_status(uint32_t lun, uint32_t status);
    int media_access(uint8_t* bits);
    int remove();
    int ioctl(unsigned long number, void* argument);
    // The next notification `number` (others are kept for later waits); false on time-out.
    bool wait_notification(uint32_t number, long timeout_ms, klib::usb::Event* out = nullptr);

    // The whole start as the library does it: open, units, register, the host's
    // configuration, notification 1, then media status 1 for every unit but a DVD drive and
    // their notifications 3. 0 or the first failure.
    int setup(const std::vector<UnitSpec>& units, class BotHost* host, int ext_opcode = -1);

    int fd() const { return fd_; }

private:
    int fd_ = -1;
    std::vector<UnitSpec> units_;
    std::deque<klib::usb::Event> backlog_;
};

// Parses "KIND:PATH" (as kshell's msc setup takes it).
bool parse_unit(const std::string& text, UnitSpec* out);

}  // namespace sim::usb
