// The HDMI transmitter on the I2C bus: its register pages at the 8-bit addresses 0x70
// (packet buffers), 0x72 (main registers), 0x78 (CEC controller), 0x7C (deinterlacer
// control) and 0x7E (the DDC buffer), at their power-on values.
#pragma once

#include <cstdint>

#include "sim/i2c/i2c.h"

namespace sim::hdmi {

// 0x80 in 0x7200: the upper compatible device generation; any other value the base one.
constexpr uint8_t kUpperGeneration = 0x80;

// Attaches the transmitter's pages to the I2C bus (sim::i2c::install first) at their
// power-on values; again, it starts afresh. `generation` is what 0x7200 reads.
void install(uint8_t generation = kUpperGeneration);

// A register by its 16-bit address (high byte the 8-bit device address), as the device
// holds it; set changes it as the device itself would (no side effects).
uint8_t reg(uint16_t address);
void set_reg(uint16_t address, uint8_t value);

}  // namespace sim::hdmi
