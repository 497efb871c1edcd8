// The records of the GPIO node "/dev/gpio", one layout for every side of it: the
// application's slot power and detection code, the kernel layer's pin service and the
// simulated device that serves the node.
#pragma once

#include <cstdint>

namespace posix {

// A pin (selector 0: `pin` of `port`) or a set of pins (selector 1: `mask` of `port`).
struct GpioNodePin {
    uint8_t selector;
    int32_t port;
    uint8_t pin;
    uint32_t mask;
};
// Requests 2 (read the level into `value`; the lowest pin of a mask) and 4 (set the mode
// from `value`: mode bit 8 drives the pin high, bit 16 low).
struct GpioNodeValue {
    GpioNodePin pin;
    int32_t value;
};
static_assert(sizeof(GpioNodeValue) == 20, "GPIO set-mode record layout");

constexpr unsigned long kGpioNodeOpen = 0;
constexpr unsigned long kGpioNodeClose = 1;
constexpr unsigned long kGpioNodeRead = 2;
constexpr unsigned long kGpioNodeSetMode = 4;
constexpr int32_t kGpioNodeModeHigh = 8;
constexpr int32_t kGpioNodeModeLow = 16;

}  // namespace posix
