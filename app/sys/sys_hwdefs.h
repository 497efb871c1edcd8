// Register pages, device requests and records that the system services share with the
// hardware they drive (and with its simulation, which includes this header too).
#pragma once

#include <cstdint>

// ---- interrupt controller ------------------------------------------------------------------

constexpr uint32_t SYS_INTC_PHYS = 0xFFFD0000;      // 8 KiB window
constexpr uint32_t SYS_INTC_SIZE = 0x2000;
constexpr uint32_t SYS_INTC_SOFTINT = 0x1F00;       // software-interrupt register
// The release-lock task maps its own, smaller window over the same register.
constexpr uint32_t SYS_RL_INTC_PHYS = 0xFFFD1000;
constexpr uint32_t SYS_RL_INTC_SIZE = 3844;
constexpr uint32_t SYS_RL_INTC_SOFTINT = 0xF00;

// Software interrupts raised towards the companion processor.
constexpr uint32_t SYS_SOFTINT_RL_CHANGE = 0x200F7;  // effective release-lock mask changed
constexpr uint32_t SYS_SOFTINT_SIC_TAKEN = 0x200F8;  // system-information block taken
constexpr uint32_t SYS_SOFTINT_SERR_42 = 0x200F9;    // system error 42 seen

// ---- GPIO block and reset block -------------------------------------------------------------

constexpr uint32_t SYS_GPIO_PHYS = 0x7A400000;
constexpr uint32_t SYS_GPIO_SIZE = 0x1000;
constexpr uint32_t SYS_GPIO_IN = 4;     // input levels
constexpr uint32_t SYS_GPIO_SET = 8;    // writing 1 bits drives those outputs high
constexpr uint32_t SYS_GPIO_CLEAR = 12; // writing 1 bits drives those outputs low

constexpr uint32_t SYS_RESET_PHYS = 0x7A460000;
constexpr uint32_t SYS_RESET_SIZE = 0x1000;
constexpr uint32_t SYS_RESET_REG = 0x30;  // writing it resets the camera

// ---- "/dev/led" -----------------------------------------------------------------------------

constexpr unsigned long SYS_LED_IOC_INIT = 0;
constexpr unsigned long SYS_LED_IOC_ON = 2;
constexpr unsigned long SYS_LED_IOC_OFF = 3;

// ---- "/dev/serr" ----------------------------------------------------------------------------

constexpr unsigned long SYS_SERR_IOC_ACK = 1;  // argument 0: the oldest error is taken
constexpr unsigned long SYS_SERR_IOC_GET = 2;  // fills a SysSerrRecord with the oldest error
constexpr unsigned long SYS_SERR_IOC_ARM = 3;  // SysSerrRecord {0, configured value}, every cycle

struct SysSerrRecord {
    uint32_t code;
    uint32_t value;
};
static_assert(sizeof(SysSerrRecord) == 8, "error record layout");

// ---- "/dev/input/event0" ----------------------------------------------------------------------

// Bytes the notification task reads per wake-up; the records are not interpreted.
constexpr uint32_t SYS_HAIF_READ_SIZE = 44;

// ---- release-lock area (configuration area CNF_CMN_SYS_RL) -------------------------------------

constexpr uint32_t SYS_RL_AREA_EFFECTIVE = 0;  // byte offset: effective mask as published
constexpr uint32_t SYS_RL_AREA_PENDING = 8;    // 1 from a signal until the companion took it
constexpr uint32_t SYS_RL_AREA_SIZE = 12;

// ---- system-information block (configuration area CNF_SIC) --------------------------------------

constexpr uint32_t SYS_SIC_NEW_DATA = 0;     // byte offset of the new-data flag
constexpr uint32_t SYS_SIC_MAP_SIZE = 372;   // bytes of the key-scan map the handler reads
