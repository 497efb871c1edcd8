// Software interrupt towards the companion processor, the GPIO block and the camera
// reset. The register windows are mapped through "/dev/mem" on first use; a failed
// mapping is printed and tried again at the next call.
#pragma once

#include <cstdint>

// Writes the value to the software-interrupt register.
void SYS_Int_Set(uint32_t value);
// Level 1 drives the mask's GPIO bits high (set register), any other level low (clear
// register).
void SYS_GPIO_Write(uint32_t mask, uint32_t level);
// 1 when the input register has any bit of the mask set, else 0.
int32_t SYS_GPIO_Read(uint32_t mask);
// Resets the camera by writing 0 to the reset register.
void SYS_Reset();

// The lazy mappings, exposed for the first callers that want them made early.
void sys_init_int();
void sys_init_gpio();
