#include "app/sys/sys_io.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdio>

#include "app/sys/sys_hwdefs.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

namespace {

// Made by whichever task calls first; a race makes two mappings of the same window,
// both valid, and the last one stays.
std::atomic<volatile uint8_t*> s_int_window{nullptr};
std::atomic<volatile uint8_t*> s_gpio_window{nullptr};

volatile uint8_t* map_window(uint32_t phys, uint32_t length) {
    int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
    if (fd < 0) return nullptr;
    void* mapped = posix::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(phys));
    posix::close(fd);
    if (mapped == MAP_FAILED || mapped == nullptr) return nullptr;
    return static_cast<volatile uint8_t*>(mapped);
}

volatile uint8_t* gpio_window() {
    if (s_gpio_window.load() == nullptr) sys_init_gpio();
    return s_gpio_window.load();
}

}  // namespace

void sys_init_int() {
    volatile uint8_t* window = map_window(SYS_INTC_PHYS, SYS_INTC_SIZE);
    if (window == nullptr) {
        std::printf("mmap failed @ SYS_Int_Set\n");
        return;
    }
    s_int_window.store(window);
}

void SYS_Int_Set(uint32_t value) {
    if (s_int_window.load() == nullptr) sys_init_int();
    volatile uint8_t* window = s_int_window.load();
    if (window == nullptr) return;
    hw::wr32(window + SYS_INTC_SOFTINT, value);
}

void sys_init_gpio() {
    int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
    if (fd < 0) return;
    void* mapped = posix::mmap(nullptr, SYS_GPIO_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, fd, SYS_GPIO_PHYS);
    posix::close(fd);
    if (mapped == MAP_FAILED || mapped == nullptr) {
        std::printf("mmap failed @ sys_init_gpio\n");
        return;
    }
    s_gpio_window.store(static_cast<volatile uint8_t*>(mapped));
}

void SYS_GPIO_Write(uint32_t mask, uint32_t level) {
    volatile uint8_t* window = gpio_window();
    if (window == nullptr) return;
    hw::wr32(window + (level == 1 ? SYS_GPIO_SET : SYS_GPIO_CLEAR), mask);
}

int32_t SYS_GPIO_Read(uint32_t mask) {
    volatile uint8_t* window = gpio_window();
    if (window == nullptr) return 0;
    return (hw::rd32(window + SYS_GPIO_IN) & mask) != 0 ? 1 : 0;
}

void SYS_Reset() {
    volatile uint8_t* window = map_window(SYS_RESET_PHYS, SYS_RESET_SIZE);
    if (window == nullptr) {
        std::printf("mmap failed @ SYS_Reset\n");
        return;
    }
    hw::wr32(window + SYS_RESET_REG, 0);
}
