// The simulated devices of the system services: the interrupt-controller, GPIO and reset
// register pages, and the nodes "/dev/serr", "/dev/gpio" and "/dev/input/event0" (the LED
// device "/dev/led" is corehub2_drv's).
//
// The companion processor's side of them is hooks and state: a software interrupt is an
// event handed to listeners, the system-error and key-input devices are raised through
// functions, and the LED and GPIO keep their state for whoever looks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/sys/sys_hwdefs.h"
#include "platform/posix/gpio_node.h"

namespace sim {

// Places the register pages and registers the device nodes, all in their power-on state;
// clears the listeners and restores the default reset action. Called again (a fresh
// machine), it starts afresh. Needs nothing but the platform.
void devices_install();

// ---- software interrupts --------------------------------------------------------------------

// Called in the writing thread, synchronously, with the value written to the
// software-interrupt register (0x200F7, 0x200F8, ...; its low 8 bits are the interrupt
// number). A listener must not block: it records or posts and returns.
using SoftIntListener = std::function<void(uint32_t value)>;
// Returns an id for soft_int_unlisten.
int32_t soft_int_listen(SoftIntListener listener);
void soft_int_unlisten(int32_t id);
// Every value written since install, oldest first.
std::vector<uint32_t> soft_int_history();

// ---- reset register -------------------------------------------------------------------------

// What a write to the reset register does. The default stops the simulated machine: it
// says why on standard error and ends the process with status 4. Tests replace it.
using ResetHook = std::function<void(uint32_t value)>;
// Installs a hook (null restores the default) and returns the one it replaces.
ResetHook set_reset_hook(ResetHook hook);
constexpr int kResetExitStatus = 4;

// ---- GPIO register block ----------------------------------------------------------------------

uint32_t gpio_outputs();              // output levels as the set/clear registers left them
void gpio_set_inputs(uint32_t levels);  // what the input register reads
// Further input words of the page (the card slots' detect lines at 0x304): the bits of
// `mask` take the bits of `levels`.
void gpio_set_input_word(uint32_t offset, uint32_t mask, uint32_t levels);
uint32_t gpio_input_word(uint32_t offset);

// ---- "/dev/gpio" --------------------------------------------------------------------------------

// The node's records (platform/posix/gpio_node.h).
using GpioPinRecord = posix::GpioNodePin;
using GpioPinValueRecord = posix::GpioNodeValue;
constexpr unsigned long kGpioReqOpen = posix::kGpioNodeOpen;
constexpr unsigned long kGpioReqClose = posix::kGpioNodeClose;
constexpr unsigned long kGpioReqRead = posix::kGpioNodeRead;
constexpr unsigned long kGpioReqSetMode = posix::kGpioNodeSetMode;
constexpr int32_t kGpioModeHigh = posix::kGpioNodeModeHigh;
constexpr int32_t kGpioModeLow = posix::kGpioNodeModeLow;
constexpr int32_t kGpioPorts = 8;
constexpr int32_t kGpioPinsPerPort = 32;

struct GpioPinState {
    bool open;
    int32_t mode;   // last mode set, 0 before any
    int32_t level;  // driven level for modes with bit 8 or 16, else the input level
};
GpioPinState gpio_pin(int32_t port, int32_t pin);
// The level a pin that is not driven reads.
void gpio_pin_set_input(int32_t port, int32_t pin, int32_t level);
// Every set-mode request since install, oldest first (a mask request is one entry).
struct GpioModeWrite {
    int32_t port;
    uint8_t pin;       // selector 0
    uint32_t mask;     // selector 1, else 0
    int32_t mode;
    int64_t ns;        // monotonic time of the request
};
std::vector<GpioModeWrite> gpio_mode_history();

// ---- "/dev/serr" --------------------------------------------------------------------------------

// Queues an error code; the device is readable while codes are queued.
void serr_raise(uint32_t code, uint32_t value = 0);
size_t serr_pending();
// Arm requests (ioctl 3) since install, and the value the last one carried.
uint32_t serr_arm_count();
uint32_t serr_armed_value();

// ---- "/dev/input/event0" -------------------------------------------------------------------------

// One record of the key-input device, in the 32-bit layout of the target's input events.
struct InputEventRecord {
    uint32_t seconds;
    uint32_t microseconds;
    uint16_t type;
    uint16_t code;
    int32_t value;
};
static_assert(sizeof(InputEventRecord) == 16, "input event layout");
constexpr size_t kEvent0QueueRecords = 64;  // the oldest record is dropped beyond this

// Queues one record stamped with the machine's monotonic time and wakes the readers; the
// companion calls it after it has written a new system-information block.
void event0_raise(uint16_t type = 0, uint16_t code = 0, int32_t value = 1);
size_t event0_pending();

}  // namespace sim
