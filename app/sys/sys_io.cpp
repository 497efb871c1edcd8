// Stand-in: the interrupt-controller and GPIO mappings come with the hardware services.
// Until then writes go nowhere.
#include "app/sys/sys_io.h"

void SYS_Int_Set(uint32_t) {}
void SYS_GPIO_Write(uint8_t, uint8_t) {}
