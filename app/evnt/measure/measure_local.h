// Helpers the measure task's files share; not for other modules.
#pragma once

#include <cstdint>

// The hardware timer counter now (microseconds).
uint32_t measure_Now();
// A setting's effective value; 0 when it cannot be read.
uint8_t measure_Setting(int32_t id);
