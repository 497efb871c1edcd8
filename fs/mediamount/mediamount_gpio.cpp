// The GPIO pin requests and the pin-control register writes shared by media detection, the
// slot power sequences and the card glue's power cycle.
#include <sys/mman.h>

#include "fs/mediamount/mediamount.h"
#include "fs/mediamount/mediamount_slot.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

namespace {

int32_t request(int fd, unsigned long code, void* record) { return posix::ioctl(fd, code, record) == 0 ? 0 : -1; }

}  // namespace

int32_t MediaGpio_Open(int fd, const MediaGpioPin& pin) {
    MediaGpioPin p = pin;
    return request(fd, MEDIA_GPIO_OPEN, &p);
}

int32_t MediaGpio_Close(int fd, const MediaGpioPin& pin) {
    MediaGpioPin p = pin;
    return request(fd, MEDIA_GPIO_CLOSE, &p);
}

int32_t MediaGpio_SetMode(int fd, const MediaGpioPin& pin, int32_t mode) {
    MediaGpioValue v{pin, mode};
    return request(fd, MEDIA_GPIO_SETMODE, &v);
}

int32_t MediaGpio_Read(int fd, const MediaGpioPin& pin, int32_t* level) {
    MediaGpioValue v{pin, 0};
    if (request(fd, MEDIA_GPIO_READ, &v) != 0) return -1;
    if (level) *level = v.value;
    return 0;
}

int32_t MediaGpio_SetPinMode(int fd, int32_t port, uint8_t pin, int32_t mode) {
    MediaGpioPin p{0, port, pin, 0};
    if (MediaGpio_Open(fd, p) != 0) return -1;
    int32_t r = MediaGpio_SetMode(fd, p, mode);
    if (MediaGpio_Close(fd, p) != 0) r = -1;
    return r;
}

bool MediaMount_Write32(int mem_fd, uint32_t phys, uint32_t value) {
    uint32_t base = phys & ~(MEDIAMOUNT_PAGE - 1);
    void* page = posix::mmap(nullptr, MEDIAMOUNT_PAGE, PROT_READ | PROT_WRITE, MAP_SHARED, mem_fd,
                             static_cast<off_t>(base));
    if (page == MAP_FAILED || page == nullptr) return false;
    hw::wr32(static_cast<volatile uint8_t*>(page) + (phys - base), value);
    posix::munmap(page, MEDIAMOUNT_PAGE);
    return true;
}
