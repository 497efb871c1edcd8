// The platform's GPIO pin service over the GPIO device "/dev/gpio": a claimed pin is held
// open there, so user space cannot take it meanwhile.
#include <fcntl.h>

#include <map>
#include <mutex>

#include "platform/klib/gpio.h"
#include "platform/posix/gpio_node.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

using GpioPinValue = posix::GpioNodeValue;
constexpr unsigned long kGpioOpen = posix::kGpioNodeOpen;
constexpr unsigned long kGpioClose = posix::kGpioNodeClose;
constexpr unsigned long kGpioRead = posix::kGpioNodeRead;
constexpr unsigned long kGpioSetMode = posix::kGpioNodeSetMode;
constexpr int kModeHigh = posix::kGpioNodeModeHigh;
constexpr int kModeLow = posix::kGpioNodeModeLow;

struct Pins {
    sys::Mutex mutex;
    int fd = -1;
    std::map<std::pair<int, int>, int> modes;  // claimed pins and the mode last set
};

Pins& pins() {
    static auto* p = new Pins();
    return *p;
}

// Pins lock held.
int device(Pins& p) {
    if (p.fd < 0) p.fd = posix::open("/dev/gpio", O_RDWR);
    return p.fd;
}

int pin_ioctl(Pins& p, unsigned long req, int port, u8 bit, s32* value) {
    int fd = device(p);
    if (fd < 0) return -ENODEV;
    GpioPinValue record{{0, port, bit, 0}, value != nullptr ? *value : 0};
    int rc = posix::ioctl(fd, req, &record);
    if (rc < 0) return -errno;
    if (value != nullptr) *value = record.value;
    return 0;
}

}  // namespace

int gpio_register_bit(int port, u8 bit) {
    Pins& p = pins();
    std::lock_guard<sys::Mutex> guard(p.mutex);
    if (p.modes.count({port, bit}) != 0) return -EBUSY;
    int rc = pin_ioctl(p, kGpioOpen, port, bit, nullptr);
    if (rc != 0) return rc;
    p.modes[{port, bit}] = 0;
    return 0;
}

int gpio_unregister_bit(int port, u8 bit) {
    Pins& p = pins();
    std::lock_guard<sys::Mutex> guard(p.mutex);
    auto it = p.modes.find({port, bit});
    if (it == p.modes.end()) return -EINVAL;
    p.modes.erase(it);
    return pin_ioctl(p, kGpioClose, port, bit, nullptr);
}

int gpio_set_mode_bit(int port, u8 bit, int mode) {
    Pins& p = pins();
    std::lock_guard<sys::Mutex> guard(p.mutex);
    auto it = p.modes.find({port, bit});
    if (it == p.modes.end()) return -EINVAL;
    s32 value = mode;
    int rc = pin_ioctl(p, kGpioSetMode, port, bit, &value);
    if (rc == 0) it->second = mode;
    return rc;
}

int gpio_get_mode_bit(int port, u8 bit, int* mode) {
    if (mode == nullptr) return -EINVAL;
    Pins& p = pins();
    std::lock_guard<sys::Mutex> guard(p.mutex);
    auto it = p.modes.find({port, bit});
    if (it == p.modes.end()) return -EINVAL;
    *mode = it->second;
    return 0;
}

int gpio_set_data_bit(int port, u8 bit, int level) {
    return gpio_set_mode_bit(port, bit, level != 0 ? kModeHigh : kModeLow);
}

int gpio_get_data_bit(int port, u8 bit, u8* level) {
    if (level == nullptr) return -EINVAL;
    Pins& p = pins();
    std::lock_guard<sys::Mutex> guard(p.mutex);
    if (p.modes.count({port, bit}) == 0) return -EINVAL;
    s32 value = 0;
    int rc = pin_ioctl(p, kGpioRead, port, bit, &value);
    if (rc == 0) *level = value != 0 ? 1 : 0;
    return rc;
}

int gpio_register_port(int port, u32 mask) {
    for (int bit = 0; bit < 32; ++bit) {
        if ((mask & (1u << bit)) == 0) continue;
        int rc = gpio_register_bit(port, static_cast<u8>(bit));
        if (rc != 0) {
            while (--bit >= 0) {
                if ((mask & (1u << bit)) != 0) (void)gpio_unregister_bit(port, static_cast<u8>(bit));
            }
            return rc;
        }
    }
    return 0;
}

int gpio_set_mode_port(int port, u32 mask, int mode) {
    int result = 0;
    for (int bit = 0; bit < 32; ++bit) {
        if ((mask & (1u << bit)) == 0) continue;
        int rc = gpio_set_mode_bit(port, static_cast<u8>(bit), mode);
        if (rc != 0 && result == 0) result = rc;
    }
    return result;
}

int gpio_unregister_port(int port, u32 mask) {
    int result = 0;
    for (int bit = 0; bit < 32; ++bit) {
        if ((mask & (1u << bit)) == 0) continue;
        int rc = gpio_unregister_bit(port, static_cast<u8>(bit));
        if (rc != 0 && result == 0) result = rc;
    }
    return result;
}
