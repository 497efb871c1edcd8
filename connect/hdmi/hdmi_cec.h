// HDMI-CEC through "/dev/cec": the driver's CEC core configured with the camera's
// addresses and on-screen name, CEC on and off, the driver's command sequences (One Touch
// Play, Inactive Source), hot-plug and physical-address reports, the logical address, and
// the two listeners through which CEC events reach the bridge. The protocol itself runs in
// the driver. Every call runs on the bridge thread and is traced on channel 1; the
// transmitter must be open (its open starts the device I/O worker).
#pragma once

#include <cstdint>

#include "connect/hdmi/hdmi_device.h"

namespace Hdmi {

// The CEC device status (28 bytes).
struct cec_device_status {
    uint32_t polling_cycle_ms;
    uint16_t physical_address;
    uint8_t logical_address;
    char osd_name[15];
    uint8_t reserved[2];
    uint32_t key_repeat_ms;
};
static_assert(sizeof(cec_device_status) == 28, "CEC device status layout");

struct cec_send_data {
    uint8_t length;
    uint8_t bytes[16];
};
static_assert(sizeof(cec_send_data) == 17, "send record layout");
struct cec_register_data {
    uint32_t operation;  // 0 write, 1 read
    uint16_t address;
    uint8_t value;
    uint8_t reserved;
};
static_assert(sizeof(cec_register_data) == 8, "register record layout");

namespace cec {

using power_type = uint32_t;
using cmd_type = uint32_t;
using address_type = uint8_t;

constexpr uint32_t kKindError = 0, kKindPower = 2, kKindTv = 6, kKindActive = 7, kKindPressed = 8, kKindReleased = 9,
                   kKindRepeat = 10, kKindReleasedAfterRepeat = 11, kKindDeck = 12, kKindPlay = 13,
                   kKindLogical = 14, kKindStandby = 15;
constexpr uint32_t kOneTouchPlay = 0, kInactiveSource = 1;

// The last power value handed to the worker.
extern uint32_t power_status;

int open(const cec_device_status& status);
int close();
int connect_cec(listener_type* listener);
int disconnect_cec(listener_type* listener);
int connect_event_queue(event_queue* listener);
int disconnect_event_queue(event_queue* listener);
int set_power(uint32_t value, listener_type* listener);
int set_power(uint32_t value);
uint32_t get_power_status();
int set_request(uint32_t value, listener_type* listener);
int set_request_sync(uint32_t value);
int set_status(const uint32_t* word, listener_type* listener);
int set_status(const uint32_t* word);
int set_logical_address(uint8_t value, listener_type* listener);
int set_logical_address(uint8_t value);
int send_message(const uint8_t* bytes, uint32_t length);
int write_register(uint16_t address, uint8_t value);
uint8_t read_register(uint16_t address);

// The packed status word: state, zero, physical address.
inline uint32_t status_word(uint8_t state, uint16_t address) { return uint32_t(state) | uint32_t(address) << 16; }

}  // namespace cec
}  // namespace Hdmi
