// The power sequence of a card slot: its power pins through "/dev/gpio", the minimum off
// time before a power-on and the settling time after it, both cut short when the card goes.
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "fs/mediamount/mediamount.h"
#include "fs/mediamount/mediamount_slot.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

constexpr int64_t kMs = 1000000;
constexpr uint32_t kDefaultWaitMs = 500;
constexpr uint32_t kStepMs = 50;
constexpr int64_t kPinStepNs = 20 * kMs;

void slot_trace(const MediaSlotPower& p, const char* format, ...) __attribute__((format(printf, 2, 3)));
void slot_trace(const MediaSlotPower& p, const char* format, ...) {
    va_list args;
    va_start(args, format);
    mediamount_VTraceIf((g_MediaMount_DebugFlag & p.trace_bit) != 0, p.tag, format, args);
    va_end(args);
}

bool in_use(const MediaSlotPin& pin) { return pin.port >= 0; }

MediaGpioPin record(const MediaSlotPin& pin) { return MediaGpioPin{0, pin.port, uint8_t(pin.pin), 0}; }

}  // namespace

namespace {

// Read on the mount sequences' threads while Fsys's start installs it.
std::atomic<MediaMountDeviceErrorLog> s_device_error_log{nullptr};

}  // namespace

void MediaMount_SetDeviceErrorLog(MediaMountDeviceErrorLog entry) { s_device_error_log.store(entry); }

void MediaMount_End() {
    MediaDetect_End();
    MediaMountVX_End();
    MediaMountMMCP_End();
    g_MediaMount_DebugFlag = 0;
    g_MediaMount_StartTestFlag = 0;
    MediaMountLog_Term();
}

void mediamount_DeviceErrorLog(const char* device, uint16_t kind, uint16_t error, uint32_t a, uint32_t b) {
    if (MediaMountDeviceErrorLog entry = s_device_error_log.load()) entry(device, kind, error, a, b);
}

void mediamount_VTraceIf(bool on, const char* tag, const char* format, va_list args) {
    if (!on) return;
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    fsys_TraceTag(tag, "%s", text);
}

void mediamount_TraceIf(bool on, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    mediamount_VTraceIf(on, tag, format, args);
    va_end(args);
}

int32_t MediaSlot_PowerOnOffSleep(const MediaSlotPower& p, uint32_t wait_ms, int32_t passed_ms) {
    if (wait_ms == 0) wait_ms = kDefaultWaitMs;
    if (passed_ms < 0) {
        slot_trace(p, "PowerOnOffSleep: passtime < 0 (%d), set passtime = 0\n", int(passed_ms));
        passed_ms = 0;
    }
    uint32_t steps = wait_ms > uint32_t(passed_ms) ? (wait_ms - uint32_t(passed_ms) + kStepMs - 1) / kStepMs : 0;
    // Every step is a whole 50 milliseconds, so the wait is never shorter than asked.
    for (uint32_t i = 0; i < steps; ++i) {
        sys::sleep_ns(int64_t(kStepMs) * kMs);
        if (p.media_exist->load() == 0) return -1;
    }
    return 0;
}

int32_t MediaSlot_PowerOnOff(const MediaSlotPower& p, int32_t on, int32_t no_wait) {
    int fd = posix::open("/dev/gpio", O_RDWR);
    if (fd < 0) {
        std::printf("MediaMount gpio Open error!\n");
        p.log(MEDIA_DETAIL_OPEN, __LINE__, errno);
        return -1;
    }
    const MediaSlotPin& pin0 = p.pins->pin[0];
    const MediaSlotPin& pin1 = p.pins->pin[1];
    bool both = in_use(pin0) && in_use(pin1);
    bool opened[2] = {false, false};
    int32_t level[2] = {0, 0};
    int32_t r = 0;
    for (int i = 0; i < 2 && r == 0; ++i) {
        const MediaSlotPin& pin = p.pins->pin[i];
        if (!in_use(pin)) continue;
        if (MediaGpio_Open(fd, record(pin)) != 0) {
            p.log(MEDIA_DETAIL_REQUEST, __LINE__, errno);
            r = -1;
            break;
        }
        opened[i] = true;
        if (MediaGpio_Read(fd, record(pin), &level[i]) != 0) {
            p.log(MEDIA_DETAIL_REQUEST, __LINE__, errno);
            r = -1;
        }
    }
    auto set = [&](const MediaSlotPin& pin, int32_t mode) {
        if (r != 0 || !in_use(pin)) return;
        if (MediaGpio_SetMode(fd, record(pin), mode) != 0) {
            p.log(MEDIA_DETAIL_REQUEST, __LINE__, errno);
            r = -1;
        }
    };
    bool already = false;
    if (r == 0) {
        already = on ? (level[0] == 1 && (!in_use(pin1) || level[1] == 0))
                     : (level[0] == 0 && (!in_use(pin1) || level[1] == 1));
        if (already) slot_trace(p, "Already %s power %s\n", p.name, on ? "on" : "off");
    }
    if (r == 0 && !already) {
        if (on) {
            int64_t off = p.power_off_ns->load();
            if (off != 0) {
                int64_t passed = (sys::monotonic_ns() - off) / kMs;
                if (passed > 0x7FFFFFFF) passed = 0x7FFFFFFF;
                if (MediaSlot_PowerOnOffSleep(p, p.off_wait_ms, int32_t(passed)) == -1) r = -2;
            }
            set(pin1, MEDIA_GPIO_MODE_LOW);
            if (r == 0 && both && !no_wait) sys::sleep_ns(kPinStepNs);
            set(pin0, MEDIA_GPIO_MODE_HIGH);
            if (r == 0 && !no_wait && MediaSlot_PowerOnOffSleep(p, p.on_wait_ms, 0) == -1) r = -2;
        } else {
            set(pin0, MEDIA_GPIO_MODE_LOW);
            if (r == 0 && both && !no_wait) sys::sleep_ns(kPinStepNs);
            set(pin1, MEDIA_GPIO_MODE_HIGH);
            if (r == 0) {
                int64_t now = sys::monotonic_ns();
                p.power_off_ns->store(now > 0 ? now : 1);
                slot_trace(p, "  set poweroff_time %d %d\n", int(now / sys::kNsPerSec), int(now % sys::kNsPerSec / 1000));
            }
        }
    }
    for (int i = 0; i < 2; ++i)
        if (opened[i]) MediaGpio_Close(fd, record(p.pins->pin[i]));
    posix::close(fd);
    if (r == -2 || (r == -1 && p.off_after_failure && on)) MediaSlot_PowerOnOff(p, 0, 1);
    return r;
}

int32_t MediaSlot_SetErrLogArea(const char* module, const char* device, unsigned long code, const char* request_name,
                                uint32_t phys, uint32_t size, bool history) {
    if (MediaMountLog_IsModuleLoaded(module) != 1) return 0;
    int fd = posix::open(device, O_RDWR);
    if (fd < 0) {
        std::printf("\terror:open <%s> [%X]\n", device, unsigned(errno));
        return -1;
    }
    uint32_t record[3] = {0, phys, size};
    int r = posix::ioctl(fd, code, record);
    int err = errno;
    posix::close(fd);
    if (r != 0) {
        if (history) mediamount_DeviceErrorLog(device, 5, uint16_t(err), uint32_t(code), record[0]);
        std::printf("\terror:ioctl <%s> [%X]\n", device, unsigned(err));
        return -1;
    }
    if (record[0] != 0) {
        std::printf("\terror:ioctl %s <%s> [%X]\n", request_name, device, unsigned(record[0]));
        return -1;
    }
    return 1;
}
