// Stand-in: the access LED service comes with the LED device. Until then no factor is set.
#include "app/sys/sys_led.h"

uint32_t SYS_LED_GetAccessFactors() { return 0; }
