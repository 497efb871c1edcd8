// The SD/MMC slot by device id: power through GPIO port 3 pin 2, the shared interface pins
// switched between their card function and plain GPIO, the host driver's interface
// parameters before every mount, up to four mount attempts, the supported card type only,
// and log area 20.
#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fs/mediamount/mediamount.h"
#include "fs/mediamount/mediamount_slot.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

constexpr unsigned long kMmcdMount = 1;
constexpr unsigned long kMmcdUnmount = 2;
constexpr unsigned long kMmcdSetErrLogArea = 4;
constexpr unsigned long kMmcdMediaType = 5;
constexpr unsigned long kMmcdSetParam = 246;
constexpr int32_t kMmcAttempts = 4;
constexpr uint8_t kTypeAttempt = 240;       // a mount undone for its card type
constexpr uint8_t kSupportedType = 3;
constexpr uint16_t kHistoryOpen = 1;
constexpr uint16_t kHistoryRequest = 5;

struct MediaMountMMCP_DeviceInfo {
    int32_t id;
    const char* char_device;
    const char* block_device;
    MediaSlotPins pins;
    std::atomic<int64_t>* power_off_ns;
    std::atomic<int32_t>* media_exist;
};

std::atomic<int64_t> s_mmc_power_off_ns{0};
std::atomic<int32_t> s_mmc_media_exist{1};
const MediaMountMMCP_DeviceInfo kDevices[] = {
    {MEDIA_MMCP_DEVICE_ID, "/dev/mmca-char", "/dev/mmca", {{{3, 2}, {-1, -1}}}, &s_mmc_power_off_ns,
     &s_mmc_media_exist},
    {0, nullptr, nullptr, {{{-1, -1}, {-1, -1}}}, nullptr, nullptr},
};

std::atomic<int32_t> s_last_detail{0};

// Overrides of the interface parameters (debug command); 0 = take the adjustment item.
std::atomic<uint8_t> s_drv_override{0};
std::atomic<int32_t> s_base_freq_override{0};
std::atomic<int32_t> s_freq_override{0};
std::atomic<uint8_t> s_speed_override{0};
std::atomic<bool> s_speed_overridden{false};

// MMCD_IOCTL_SETPARAM record (36 bytes).
struct MmcdParam {
    int32_t result;
    uint8_t drv, drv_cmd, drv_clk, drv_dat0, drv_dat1, drv_dat2, drv_dat3;
    uint8_t pad;
    int32_t base_freq;   // MHz
    int32_t frequency;   // kHz
    int32_t pon_delay;   // ms
    int32_t poff_delay;  // ms
    uint8_t hi_speed;
    uint8_t pad2[7];
};
static_assert(sizeof(MmcdParam) == 36, "MMCD_IOCTL_SETPARAM record layout");

void mmc_trace(uint32_t bit, const char* format, ...) __attribute__((format(printf, 2, 3)));
void mmc_trace(uint32_t bit, const char* format, ...) {
    va_list args;
    va_start(args, format);
    mediamount_VTraceIf((g_MediaMount_DebugFlag & bit) != 0, "[MediaMountMMCP]", format, args);
    va_end(args);
}

const MediaMountMMCP_DeviceInfo* find_id(int32_t id) {
    for (const MediaMountMMCP_DeviceInfo* d = kDevices; d->char_device; ++d)
        if (d->id == id) return d;
    return nullptr;
}

// Log area 20: {low byte of the id, result, detail, attempt}.
void mmc_put_log(int32_t id, int32_t result, int32_t detail, int32_t attempt) {
    uint8_t rec[6] = {uint8_t(id), uint8_t(result), uint8_t(result >> 8), uint8_t(detail), uint8_t(detail >> 8),
                      uint8_t(attempt)};
    MediaMountLog_Put(MML_AREA_MMCMOUNT, rec, sizeof rec);
}

int32_t s_log_id = MEDIA_MMCP_DEVICE_ID;
void power_log(int32_t klass, int32_t line, int32_t err) { mmc_put_log(s_log_id, klass, line, err); }

void history(const char* device, uint16_t kind, int err, uint32_t code, int32_t result) {
    mediamount_DeviceErrorLog(device, kind, uint16_t(err), code, uint32_t(result));
}

uint8_t item_byte(int32_t item) {
    uint8_t v = 0;
    return fsysDepBackup_Read(item, &v, 1) > 0 ? v : 0;
}

void fill_params(MmcdParam* p) {
    std::memset(p, 0, sizeof *p);
    uint8_t drv = s_drv_override.load();
    p->drv = drv ? drv : item_byte(198);
    p->drv_cmd = item_byte(236);
    p->drv_clk = item_byte(237);
    p->drv_dat0 = item_byte(238);
    p->drv_dat1 = item_byte(239);
    p->drv_dat2 = item_byte(240);
    p->drv_dat3 = item_byte(241);
    int32_t base = s_base_freq_override.load();
    p->base_freq = base ? base : item_byte(196);
    int32_t freq = s_freq_override.load();
    if (freq == 0) freq = item_byte(197);
    if (freq == 0) freq = p->base_freq;
    p->frequency = freq * 1000;
    uint32_t on = MediaMountMMCP_GetPowerOnWait(), off = MediaMountMMCP_GetPowerOffWait();
    uint8_t on_item = item_byte(199), off_item = item_byte(200);
    p->pon_delay = on ? int32_t(on) : int32_t(on_item ? on_item : 50) * 10;
    p->poff_delay = off ? int32_t(off) : int32_t(off_item ? off_item : 50) * 10;
    p->hi_speed = s_speed_overridden.load() ? s_speed_override.load() : item_byte(204);
}

MediaSlotPower mmc_power(const MediaMountMMCP_DeviceInfo* d) {
    MediaSlotPower p;
    p.pins = &d->pins;
    p.media_exist = d->media_exist;
    p.power_off_ns = d->power_off_ns;
    p.on_wait_ms = MediaMountMMCP_GetPowerOnWait();
    p.off_wait_ms = MediaMountMMCP_GetPowerOffWait();
    p.name = "MMC";
    p.tag = "[MediaMountMMCP]";
    p.trace_bit = 0x80;
    p.off_after_failure = true;
    p.log = power_log;
    return p;
}

void mmc_slot_off(int32_t id) {
    MediaMount_SetGpio(id, 0);
    SequencePowerOnOffMMCP(id, 0, 0);
    MediaMount_SetPinFunction(id, 0);
}

}  // namespace

int32_t SequencePowerOnOffMMCP(int32_t id, int32_t on, int32_t no_wait) {
    const MediaMountMMCP_DeviceInfo* d = find_id(id);
    if (d == nullptr) {
        std::printf("MediaMount invalid device ID error! (0x%X)\n", unsigned(id));
        return -1;
    }
    s_log_id = id;
    int32_t r = MediaSlot_PowerOnOff(mmc_power(d), on, no_wait);
    if (r == 0) mmc_trace(0x80, "SequencePowerOnOffMMCP %s Complete\n", on ? "on" : "off");
    return r;
}

int32_t MmcdIoctlMount(int32_t id) {
    const MediaMountMMCP_DeviceInfo* d = find_id(id);
    if (d == nullptr) {
        std::printf("\terror:Device Name not found(id = 0x%04x).\n", unsigned(id));
        s_last_detail.store(MEDIA_DETAIL_UNKNOWN_ID);
        return MEDIA_MOUNT_FAILED;
    }
    int fd = posix::open(d->char_device, O_RDWR);
    if (fd < 0) {
        int err = errno;
        history(d->char_device, kHistoryOpen, err, O_RDWR, 0);
        std::printf("\terror:open <%s> [%X]\n", d->char_device, unsigned(err));
        s_last_detail.store(MEDIA_DETAIL_OPEN);
        return MEDIA_MOUNT_FAILED;
    }
    MmcdParam param;
    fill_params(&param);
    if (posix::ioctl(fd, kMmcdSetParam, &param) != 0) mmc_trace(0x80, "ioctl(MMCD_IOCTL_SETPARAM) NG. errno = %d\n", errno);
    else if (param.result != 0) mmc_trace(0x80, "ioctl(MMCD_IOCTL_SETPARAM) NG. mmc_result = 0x%X\n", unsigned(param.result));
    int32_t result = 0;
    int r = posix::ioctl(fd, kMmcdMount, &result);
    int err = errno;
    posix::close(fd);
    if (r != 0) {
        history(d->char_device, kHistoryRequest, err, kMmcdMount, result);
        if (err == EBUSY) {
            std::printf("\nMultiple Mount\n");
            s_last_detail.store(MEDIA_DETAIL_ALREADY);
            return MEDIA_MOUNT_ALREADY;
        }
        std::printf("\terror:ioctl[%X] result = %d\n", unsigned(err), int(result));
        s_last_detail.store(MEDIA_DETAIL_REQUEST);
        return result == -8 ? MEDIA_MOUNT_CARD_ERR2 : result == -9 ? MEDIA_MOUNT_CARD_ERR1 : MEDIA_MOUNT_MEDIA_ERR;
    }
    s_last_detail.store(result);
    if (result != 0) {
        history(d->char_device, kHistoryRequest, 0, kMmcdMount, result);
        mmc_trace(0x80, "NG<=MmcdIoctlMountMMCP[%X]\n", unsigned(result));
        if (d->media_exist->load() == 0) return MEDIA_MOUNT_NO_MEDIA;
    }
    switch (result) {
    case 0:
        mmc_trace(0x80, "OK<=MmcdIoctlMountMMCP\n");
        return MEDIA_MOUNT_OK;
    case -9:
        return MEDIA_MOUNT_CARD_ERR1;
    case -8:
        return MEDIA_MOUNT_CARD_ERR2;
    case -2:
        return MEDIA_MOUNT_MEDIA_ERR;
    default:
        return MEDIA_MOUNT_FAILED;
    }
}

int32_t MmcdIoctlUnmount(int32_t id) {
    const MediaMountMMCP_DeviceInfo* d = find_id(id);
    if (d == nullptr) {
        s_last_detail.store(MEDIA_DETAIL_UNKNOWN_ID);
        return MEDIA_UNMOUNT_FAILED;
    }
    int fd = posix::open(d->char_device, O_RDWR);
    if (fd < 0) {
        history(d->char_device, kHistoryOpen, errno, O_RDWR, 0);
        s_last_detail.store(MEDIA_DETAIL_OPEN);
        return MEDIA_UNMOUNT_FAILED;
    }
    int32_t result = 0;
    int r = posix::ioctl(fd, kMmcdUnmount, &result);
    int err = errno;
    posix::close(fd);
    if (r != 0) {
        history(d->char_device, kHistoryRequest, err, kMmcdUnmount, result);
        if (err == EINVAL) {
            std::printf("\nMultiple Unmount\n");
            s_last_detail.store(MEDIA_DETAIL_NOT_MOUNTED);
            return MEDIA_UNMOUNT_NOT_MOUNTED;
        }
        std::printf("\terror:ioctl[%X]\n", unsigned(err));
        s_last_detail.store(MEDIA_DETAIL_REQUEST);
        return MEDIA_UNMOUNT_FAILED;
    }
    s_last_detail.store(result);
    if (result == 0 || result == -4) {
        mmc_trace(0x80, "OK<=MmcdIoctlUnmount\n");
        return MEDIA_UNMOUNT_OK;
    }
    history(d->char_device, kHistoryRequest, 0, kMmcdUnmount, result);
    mmc_trace(0x80, "NG<=MmcdIoctlUnmount[%X]\n", unsigned(result));
    return MEDIA_UNMOUNT_FAILED;
}

int32_t MmcdIoctlGetMediaType(int32_t id, uint8_t* out_type) {
    const MediaMountMMCP_DeviceInfo* d = find_id(id);
    if (d == nullptr) {
        s_last_detail.store(MEDIA_DETAIL_UNKNOWN_ID);
        return MEDIA_MOUNT_FAILED;
    }
    int fd = posix::open(d->char_device, O_RDWR);
    if (fd < 0) {
        history(d->char_device, kHistoryOpen, errno, O_RDWR, 0);
        s_last_detail.store(MEDIA_DETAIL_OPEN);
        return MEDIA_MOUNT_FAILED;
    }
    int32_t value = 4;
    int r = posix::ioctl(fd, kMmcdMediaType, &value);
    int err = errno;
    posix::close(fd);
    if (r != 0) {
        history(d->char_device, kHistoryRequest, err, kMmcdMediaType, value);
        return MEDIA_MOUNT_FAILED;
    }
    if (out_type) *out_type = uint8_t(value);
    mmc_trace(0x80, "OK<=MmcdIoctlGetMediaType\n");
    return MEDIA_MOUNT_OK;
}

int32_t MediaMountMMCP(int32_t id) {
    uint8_t test = g_MediaMount_StartTestFlag;
    if (test != 0) {
        std::printf("g_MediaMount_StartTestFlag != 0\n");
        mmc_put_log(id, test | 0x100, 0, 0);
        return test | 0x100;
    }
    if (find_id(id) == nullptr) {
        std::printf("\terror:DeviceInfo not found(id = 0x%04x).\n", unsigned(id));
        mmc_put_log(id, MEDIA_MOUNT_FAILED, MEDIA_DETAIL_UNKNOWN_ID, 0);
        return MEDIA_MOUNT_FAILED;
    }
    int32_t result = MEDIA_MOUNT_FAILED;
    for (int32_t attempt = 0; attempt < kMmcAttempts; ++attempt) {
        MediaMount_SetPinFunction(id, 1);
        int32_t p = SequencePowerOnOffMMCP(id, 1, 0);
        if (p == -1) {
            MediaMount_SetPinFunction(id, 0);
            mmc_put_log(id, MEDIA_MOUNT_FAILED, MEDIA_DETAIL_OPEN, 0);
            return MEDIA_MOUNT_FAILED;
        }
        if (p == -2) {
            MediaMount_SetPinFunction(id, 0);
            mmc_put_log(id, MEDIA_MOUNT_NO_MEDIA, MEDIA_DETAIL_REMOVED, attempt);
            return MEDIA_MOUNT_NO_MEDIA;
        }
        if (attempt > 0) mmc_trace(0x80, "\tMountRetry(%d)\n", int(attempt));
        MediaMount_SetGpio(id, 1);
        result = MmcdIoctlMount(id);
        mmc_put_log(id, result, s_last_detail.load(), attempt);
        if (result == MEDIA_MOUNT_OK) {
            uint8_t type = 0;
            int32_t q = MmcdIoctlGetMediaType(id, &type);
            if (q == MEDIA_MOUNT_OK && type == kSupportedType) return MEDIA_MOUNT_OK;
            mmc_trace(0x80, "Result = %d, MediaType = %d, Run Unmount Sequence.\n", int(q), int(type));
            MmcdIoctlUnmount(id);
            mmc_slot_off(id);
            int32_t code = q == MEDIA_MOUNT_OK ? MEDIA_MOUNT_CARD_ERR1 : q;
            mmc_put_log(id, code, s_last_detail.load(), kTypeAttempt);
            return code;
        }
        if (result == MEDIA_MOUNT_ALREADY) return result;
        mmc_slot_off(id);
        if (result == MEDIA_MOUNT_NO_MEDIA || result == MEDIA_MOUNT_CARD_ERR2 || result == MEDIA_MOUNT_CARD_ERR1) return result;
    }
    return result;
}

int32_t MediaUnMountMMCP(int32_t id) {
    int32_t result = MmcdIoctlUnmount(id);
    if (result == MEDIA_UNMOUNT_OK) mmc_slot_off(id);
    mmc_put_log(id, result, s_last_detail.load(), 0);
    return result;
}

void MediaMountMMCP_End() {
    s_mmc_power_off_ns.store(0);
    s_mmc_media_exist.store(1);
    s_last_detail.store(0);
    s_drv_override.store(0);
    s_base_freq_override.store(0);
    s_freq_override.store(0);
    s_speed_override.store(0);
    s_speed_overridden.store(false);
    s_log_id = MEDIA_MMCP_DEVICE_ID;
}

void MediaMountMMCP_SetMediaExist(const char* block_device, int32_t flag) {
    for (const MediaMountMMCP_DeviceInfo* d = kDevices; d->char_device; ++d)
        if (block_device && std::strcmp(d->block_device, block_device) == 0) d->media_exist->store(flag);
}

int32_t MediaMountMMCP_GetMediaExist(const char* block_device) {
    for (const MediaMountMMCP_DeviceInfo* d = kDevices; d->char_device; ++d)
        if (block_device && std::strcmp(d->block_device, block_device) == 0) return d->media_exist->load();
    return 0;
}

int32_t MediaMountMMCP_SetErrLogArea(uint32_t phys, uint32_t size, const char* device) {
    return MediaSlot_SetErrLogArea("sdhost_drv", device, kMmcdSetErrLogArea, "MMCD_IOCTL_SET_ERRORLOG_AREA", phys, size, true);
}

// ---- shared interface pins -----------------------------------------------------------------------

namespace {

struct PinWord {
    uint32_t phys;
    uint32_t value;
};
struct PinFunctionRow {
    int32_t id;
    PinWord on[3];
    PinWord off[4];
};
const PinFunctionRow kPinFunction[] = {
    {MEDIA_MMCP_DEVICE_ID,
     {{0x7A4102E8, 0x1F0000}, {0x7A4102F4, 0x1F0000}, {0x7A4102E4, 0x200000}},
     {{0x7A4102E8, 0x1F0000}, {0x7A4102F8, 0x1F0000}, {0x7A4102E8, 0x200000}, {0x7A4102F8, 0x200000}}},
    {0xFFFF, {}, {}},
};

struct GpioRow {
    int32_t id;
    int32_t port;
    uint32_t mask;
    int32_t on_mode;
    int32_t off_mode;
};
const GpioRow kGpio[] = {
    {MEDIA_MMCP_DEVICE_ID, 4, 0x4F80, 2, 5},
    {0xFFFF, 0, 0, 0, 0},
};

}  // namespace

int32_t MediaMount_SetPinFunction(int32_t id, int32_t on) {
    const PinFunctionRow* row = kPinFunction;
    while (row->id != 0xFFFF && row->id != id) ++row;
    if (row->id == 0xFFFF) return 0;
    int mem = posix::open("/dev/mem", O_RDWR | O_SYNC);
    if (mem < 0) {
        std::printf("open(\"/dev/mem\") error!\n");
        return -1;
    }
    int gpio = posix::open("/dev/gpio", O_RDWR);
    if (gpio < 0) {
        std::printf("open(\"/dev//gpio\") error!\n");
        posix::close(mem);
        return -1;
    }
    const PinWord* words = on ? row->on : row->off;
    int n = on ? 3 : 4;
    for (int i = 0; i < n; ++i)
        if (!MediaMount_Write32(mem, words[i].phys, words[i].value)) std::printf(" mmap error\n");
    posix::close(gpio);
    posix::close(mem);
    return 0;
}

int32_t MediaMount_SetGpio(int32_t id, int32_t on) {
    const GpioRow* row = kGpio;
    while (row->id != 0xFFFF && row->id != id) ++row;
    if (row->id == 0xFFFF) return 0;
    int gpio = posix::open("/dev/gpio", O_RDWR);
    if (gpio < 0) {
        std::printf("open(\"/dev//gpio\") error!\n");
        return -1;
    }
    MediaGpioPin pins{1, row->port, 0, row->mask};
    int32_t r = 0;
    if (MediaGpio_Open(gpio, pins) != 0) {
        std::printf("gpio port open error!\n");
        r = -1;
    } else {
        if (MediaGpio_SetMode(gpio, pins, on ? row->on_mode : row->off_mode) != 0) r = -1;
        MediaGpio_Close(gpio, pins);
    }
    posix::close(gpio);
    return r;
}

void MediaMountMMCP_DumpLog() {
    std::printf("\n$ %s {\n", "MediaMountMMCP");
    MediaMountLog_Dump(MML_AREA_MMCMOUNT);
    std::printf("$ %s }\n", "MediaMountMMCP");
}

// ---- the "mmcp" group of the "mm" command ----------------------------------------------------------

int32_t MediaMountMMCP_DebugGroup(int32_t argc, const char* const* argv) {
    auto help = []() {
        std::printf("support cmd is\n");
        for (const char* c : {"setclk", "setdrv", "setwait", "setspeedhi"}) std::printf("%s\n", c);
    };
    if (argc < 1) {
        std::printf("few argument\n");
        help();
        return 0;
    }
    const char* cmd = argv[0];
    auto number = [](const char* text) { return long(std::strtol(text, nullptr, 0)); };
    if (std::strcmp(cmd, "setclk") == 0) {
        if (argc < 2) {
            std::printf("few argument\n");
            std::printf("setclk BaseFreq[MHz])\n");
            return 0;
        }
        long base = number(argv[1]);
        long clock = argc >= 3 ? number(argv[2]) : base;
        s_base_freq_override.store(int32_t(base));
        s_freq_override.store(int32_t(clock));
        std::printf("Set base clock = %ld[MHz]\n", base);
        if (argc >= 3) std::printf("Set clock = %ld[MHz]\n", clock);
        return 0;
    }
    if (std::strcmp(cmd, "setdrv") == 0) {
        if (argc < 2) {
            std::printf("few argument\n");
            std::printf("setdrv current[mA])\n");
            return 0;
        }
        uint8_t milliamps = uint8_t(number(argv[1]));
        s_drv_override.store(milliamps);
        std::printf("Set drivabiry = %d[mA]\n", int(milliamps));
        return 0;
    }
    if (std::strcmp(cmd, "setwait") == 0) {
        if (argc < 3 || (std::strcmp(argv[1], "on") != 0 && std::strcmp(argv[1], "off") != 0)) {
            std::printf("few argument\n");
            std::printf("setwait [on|off] time[msec])\n");
            return 0;
        }
        uint32_t ms = uint32_t(number(argv[2]));
        if (std::strcmp(argv[1], "on") == 0) MediaMountMMCP_SetPowerOnWait(ms);
        else MediaMountMMCP_SetPowerOffWait(ms);
        return 0;
    }
    if (std::strcmp(cmd, "setspeedhi") == 0) {
        if (argc < 2) {
            std::printf("few argument\n");
            return 0;
        }
        long flag = number(argv[1]);
        s_speed_override.store(uint8_t(flag));
        s_speed_overridden.store(true);
        std::printf("Set speed high = %ld\n", flag);
        return 0;
    }
    std::printf("cmd ng \"%s\"\n", cmd);
    help();
    return 0;
}
