// The platform's GPIO pin service, one pin or several bits of one port at a time, on the
// pins the GPIO device "/dev/gpio" serves. Results are 0 or a negative errno. Callable
// from process and timer context.
#pragma once

#include "platform/klib/kernel.h"

// Mode words: bit 0x08 drives the pin high, bit 0x10 drives it low; other bits are the
// pin function's own and are kept as given.
int gpio_register_bit(int port, u8 bit);    // -EINVAL: no such pin; -EBUSY: claimed
int gpio_unregister_bit(int port, u8 bit);  // -EINVAL: not claimed
int gpio_set_data_bit(int port, u8 bit, int level);
int gpio_get_data_bit(int port, u8 bit, u8* level);
int gpio_set_mode_bit(int port, u8 bit, int mode);
int gpio_get_mode_bit(int port, u8 bit, int* mode);  // the mode last set through the service

int gpio_register_port(int port, u32 mask);
int gpio_set_mode_port(int port, u32 mask, int mode);
int gpio_unregister_port(int port, u32 mask);
