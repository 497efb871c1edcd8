// Access LED: lit while any module accesses a medium, one factor bit per module.
#pragma once

#include <cstdint>

// The factor bits for which the LED is lit.
uint32_t SYS_LED_GetAccessFactors();
