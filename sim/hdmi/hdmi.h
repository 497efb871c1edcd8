// The HDMI transmitter on the I2C bus: its register pages at the 8-bit addresses 0x70
// (packet buffers), 0x72 (main registers), 0x78 (CEC controller), 0x7C (deinterlacer
// control) and 0x7E (the DDC buffer), at their power-on values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/i2c/i2c.h"

namespace sim::hdmi {

// 0x80 in 0x7200: the upper compatible device generation; any other value the base one.
constexpr uint8_t kUpperGeneration = 0x80;

// Attaches the transmitter's pages to the I2C bus (sim::i2c::install first) at their
// power-on values; again, it starts afresh. `generation` is what 0x7200 reads.
void install(uint8_t generation = kUpperGeneration);

// ---- the sink on the cable ------------------------------------------------------------------------

// The transmitter's view of the cable: 7242[6] reads the hot-plug level, 7242[5] the
// receiver-sense level; a change of either sets 7296[7] or 7296[6] (written 1 to clear).
// Writing the segment pointer 72C4 fetches that 256-byte segment of the sink's EDID into
// 0x7E00..0x7EFF and sets 7296[2]; with no sink nothing arrives and the bit stays clear.
void sink_plug(const std::vector<uint8_t>& edid);  // hot plug goes high
void sink_unplug();                                // hot plug and receiver sense go low
void sink_rsen(bool on);
bool sink_plugged();
// A sink whose DDC does not answer (off: segment fetches never complete); install answers.
void sink_ddc_answers(bool on);
// Segment fetches since install.
int ddc_fetches();

// A register by its 16-bit address (high byte the 8-bit device address), as the device
// holds it; set changes it as the device itself would (no side effects).
uint8_t reg(uint16_t address);
void set_reg(uint16_t address, uint8_t value);

// ---- the CEC line ------------------------------------------------------------------------------

// The transmitter's CEC controller (page 0x78, interrupt status 7297) on a line with a TV at
// logical address 0, which acknowledges what is sent to it, answers Give Device Power
// Status with its power status and Give Physical Address with 0.0.0.0. In standby the
// Power key (User Control Pressed 0x40) wakes it: "standby to on" for three seconds.
struct LineFrame {
    int64_t start;               // machine time, ns
    std::vector<uint8_t> bytes;  // header first
    bool from_tv;                // sent by another device
    bool acked;                  // a direct frame acknowledged
};
// Logical addresses other playback devices hold (they acknowledge polls of them).
void cec_holders(const std::vector<uint8_t>& logical);
void tv_power(int status);  // 0 on, 1 standby, 2 standby to on
void tv_answers(bool on);   // off: the TV acknowledges but never answers
void tv_wake_time(int64_t ms);  // how long "standby to on" lasts after the Power key (3000)
void tv_present(bool on);   // off: no TV on the line, nothing acknowledges address 0
void cec_hold(bool on);     // on: the controller never ends a send (no status bit)
// The next `count` sends break off: the controller ends them with its error bit (7297[4]).
void cec_send_errors(int count);
// The TV (or a device) sends a frame to the camera.
void tv_send(const std::vector<uint8_t>& frame);
std::vector<LineFrame> cec_frames();
// Forgets the frames seen so far (a long run that keeps no history).
void cec_clear_frames();
// Writes the line's edges since install in the pin analyser's store format.
bool cec_trace(const std::string& path);

}  // namespace sim::hdmi
