// Access LED: lit while any module accesses a medium, one factor bit per module
// (mode control, firmware update, capture), through the LED device "/dev/led".
#pragma once

#include <cstdint>

// The factor bits for which the LED is lit.
extern uint32_t gAccLedFlg;

// Clears the factors, opens "/dev/led" (once; kept open) and initialises the LED.
void SYS_LED_Init();
// on 1 adds the bits, else removes them; the LED goes on when the first factor is set and
// off when the last is cleared.
void SYS_LED_AccessSet(uint32_t factors, uint32_t on);
void SYS_LED_AccessOn();
void SYS_LED_AccessOff();
uint32_t SYS_LED_GetAccessFactors();
