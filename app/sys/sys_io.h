// Software interrupt towards the companion processor and the GPIO block.
#pragma once

#include <cstdint>

// Writes the value to the software-interrupt register.
void SYS_Int_Set(uint32_t value);
// Level 1 sets the mask's GPIO bits, any other level clears them.
void SYS_GPIO_Write(uint8_t mask, uint8_t level);
