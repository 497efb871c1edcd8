#include "app/sys/sys_led.h"

#include <fcntl.h>

#include <atomic>

#include "app/sys/sys_hwdefs.h"
#include "platform/posix/posix.h"

uint32_t gAccLedFlg;

namespace {

int s_led_fd = -1;  // "/dev/led", open from SYS_LED_Init on

// The factor set is changed by several tasks; each change is one atomic step, so two
// modules switching their factors at once cannot lose one another's bit.
std::atomic_ref<uint32_t> factors() { return std::atomic_ref<uint32_t>(gAccLedFlg); }

// The LED device's argument record: the same 24 bytes for every request; LED 0 is the
// access LED.
struct LedRecord {
    int32_t index;
    int32_t result;
    int32_t level;
    int32_t count;
    int32_t cycle;
    int32_t status;
};
static_assert(sizeof(LedRecord) == 24, "LED record layout");

void led_request(unsigned long request) {
    if (s_led_fd < 0) return;
    LedRecord record{};
    posix::ioctl(s_led_fd, request, &record);  // the LED's answer changes nothing here
}

}  // namespace

void SYS_LED_Init() {
    factors().store(0);
    if (s_led_fd < 0) s_led_fd = posix::open("/dev/led", O_RDWR);
    led_request(SYS_LED_IOC_INIT);
}

void SYS_LED_AccessSet(uint32_t bits, uint32_t on) {
    if (on == 1) {
        uint32_t before = factors().fetch_or(bits);
        if (before == 0 && (before | bits) != 0) led_request(SYS_LED_IOC_ON);
    } else {
        uint32_t before = factors().fetch_and(~bits);
        if (before != 0 && (before & ~bits) == 0) led_request(SYS_LED_IOC_OFF);
    }
}

void SYS_LED_AccessOn() { led_request(SYS_LED_IOC_ON); }
void SYS_LED_AccessOff() { led_request(SYS_LED_IOC_OFF); }
uint32_t SYS_LED_GetAccessFactors() { return factors().load(); }
