// The HDMI transmitter through "/dev/hdmi": open with the camera's source description,
// power, video output (TMDS) on with a full set of signal settings or off, audio mute, and
// a small store of output settings. What is sent is computed (peeked) from the settings,
// the output mode and the sink's capabilities, and a setting is sent again only when its
// computed value changes. Every call runs on the bridge thread and is traced on channel 0.
#pragma once

#include <cstdint>

#include "connect/hdmi/hdmi_device.h"

namespace Hdmi {

// The device status written once at open (18 bytes): source device code, product name.
struct Shdmi_write_data {
    uint8_t source_device;
    char product[16];
    uint8_t zero;
};
static_assert(sizeof(Shdmi_write_data) == 18, "device status layout");

// The monitor status (48 bytes) as far as the transmitter reads it.
struct monitor_status {
    uint8_t bytes[48];
    uint32_t word(int offset) const {
        return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
               uint32_t(bytes[offset + 3]) << 24;
    }
    uint32_t mask60() const { return word(0); }
    uint32_t mask50() const { return word(4); }
    uint8_t fallback() const { return bytes[8]; }
    uint8_t xvycc() const { return bytes[10]; }
    uint8_t sink_kind() const { return bytes[14]; }
    uint8_t dimension() const { return bytes[15]; }
    uint8_t audio() const { return bytes[16]; }
    uint32_t content() const { return word(24); }
};
static_assert(sizeof(monitor_status) == 48, "monitor status layout");

using gmp_data_type = uint8_t[28];

namespace tx {

using power_type = uint32_t;
using tmds_type = uint32_t;
struct reso_data_type {
    uint32_t output_class, flag_a, flag_b, zero0, zero1;
};
static_assert(sizeof(reso_data_type) == 20, "resolution layout");

}  // namespace tx

struct Shdmi_audio_data {
    uint32_t mute, output, flag_c;
};
static_assert(sizeof(Shdmi_audio_data) == 12, "audio layout");
struct Shdmi_xvycc_data {
    uint32_t enable, skip;
    uint8_t gmp[28];
};
static_assert(sizeof(Shdmi_xvycc_data) == 36, "xvYCC layout");
using Ehdmi_ioctl_content_param = uint32_t;
using Ehdmi_ioctl_3d_param = uint32_t;

namespace tx {

constexpr uint32_t kKindError = 0, kKindSink = 1, kKindReady = 2, kKindPower = 3, kKind3d = 10, kKindOutput = 14,
                   kKindAudioMute = 15;
constexpr uint32_t k3dNone = 253;

int open(const Shdmi_write_data& status);
int close();
int connect(listener_type* listener);
int disconnect(listener_type* listener);
int get_status(monitor_status* out);
int set_power(uint32_t value, listener_type* listener);
int set_power(uint32_t value);
int get_power();
int set_output(uint32_t mode, listener_type* listener);
int set_output(uint32_t mode);
int set_audio_mute(uint32_t value, listener_type* listener);
int set_audio_mute(uint32_t value);
int set_parameter(uint32_t number, int32_t value);
int set_gmp(uint32_t number, const uint8_t* data);
int set_3d(uint32_t mode);
int set_3d(uint32_t mode, listener_type* listener);

// What the store holds (for the bridge and the cases).
uint32_t output_mode();
int32_t parameter(uint32_t number);

}  // namespace tx
}  // namespace Hdmi
