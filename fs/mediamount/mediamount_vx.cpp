// The Vexa Card slot: power through GPIO port 0 pin 6 with minimum on and off times, the
// drive current of the card interface, the card-slot driver's mount and unmount with up to
// four attempts, its error-log area, log area 3, and the "mm" debug command.
//
// The sequences run on the thread that mounts the drive; the media-exist flag is written by
// the detection worker and read during the power waits, which is how a removal cuts a wait
// short.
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

const char g_MediaMountVersion[] = "$version: 0141 $";

namespace {

constexpr const char* kCharDevice = "/dev/vx-char";
constexpr const char* kModule = "cardslot_drv";
constexpr unsigned long kVxdMount = 0x80047602;
constexpr unsigned long kVxdUnmount = 0x80047603;
constexpr unsigned long kVxdSetErrLogArea = 0x80047667;
constexpr int32_t kAdjDriveCurrent = 201;
constexpr uint32_t kMountRecordSize = 72;
constexpr int32_t kVxAttempts = 4;

// Drive-current table: mA -> two pin-control writes.
struct DriveCurrentRow {
    uint8_t milliamps;
    uint32_t first;
    uint32_t second;
};
constexpr uint32_t kDriveValue = 0x3FF;
const DriveCurrentRow kDriveCurrent[] = {
    {4, 0x7A410308, 0x7A410318},
    {8, 0x7A410304, 0x7A410318},
    {12, 0x7A410304, 0x7A410314},
};

MediaSlotPins s_pins = {{{0, 6}, {-1, -1}}};
std::atomic<int32_t> s_vx_media_exist{0};
std::atomic<int32_t> s_initialised{0};
std::atomic<int64_t> s_vx_power_off_ns{0};
std::atomic<uint8_t> s_drive_override{0};
std::atomic<int32_t> s_keep_power{0};

void vx_trace(uint32_t bit, const char* format, ...) __attribute__((format(printf, 2, 3)));
void vx_trace(uint32_t bit, const char* format, ...) {
    va_list args;
    va_start(args, format);
    mediamount_VTraceIf((g_MediaMount_DebugFlag & bit) != 0, "[MediaMountVX]", format, args);
    va_end(args);
}

// Log area 3: {kind 0, result or error class, detail or source line, attempt or errno}.
void vx_put_log(int32_t result, int32_t detail, int32_t last) {
    uint8_t rec[6] = {0, uint8_t(result), uint8_t(result >> 8), uint8_t(detail), uint8_t(detail >> 8), uint8_t(last)};
    MediaMountLog_Put(MML_AREA_VXMOUNT, rec, sizeof rec);
}

MediaSlotPower vx_power() {
    MediaSlotPower p;
    p.pins = &s_pins;
    p.media_exist = &s_vx_media_exist;
    p.power_off_ns = &s_vx_power_off_ns;
    p.on_wait_ms = MediaMountVX_GetPowerOnWait();
    p.off_wait_ms = MediaMountVX_GetPowerOffWait();
    p.name = "VX";
    p.tag = "[MediaMountVX]";
    p.trace_bit = 0x8;
    p.off_after_failure = false;
    p.log = [](int32_t klass, int32_t line, int32_t err) { vx_put_log(klass, line, err); };
    return p;
}

int32_t init_vx() {
    if (s_initialised.exchange(1) != 0) return 0;
    int fd = posix::open("/dev/gpio", O_RDWR);
    if (fd < 0) {
        vx_put_log(MEDIA_DETAIL_OPEN, __LINE__, errno);
        return -1;
    }
    if (MediaGpio_SetPinMode(fd, s_pins.pin[0].port, uint8_t(s_pins.pin[0].pin), MEDIA_GPIO_MODE_LOW) != 0)
        vx_put_log(MEDIA_DETAIL_REQUEST, __LINE__, errno);
    sys::sleep_ns(20 * 1000000ll);
    posix::close(fd);
    vx_trace(0x8, "InitVX Complete\n");
    return 0;
}

void set_drive_current(uint8_t milliamps) {
    for (const DriveCurrentRow& row : kDriveCurrent) {
        if (row.milliamps != milliamps) continue;
        int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
        if (fd < 0) {
            std::printf("open(\"/dev/mem\") error!\n");
            return;
        }
        if (!MediaMount_Write32(fd, row.first, kDriveValue) || !MediaMount_Write32(fd, row.second, kDriveValue))
            std::printf(" mmap error\n");
        posix::close(fd);
        return;
    }
    std::printf("Set Drv Param Err! %d[mA]\n", int(milliamps));
}

int32_t ioctl_mount(const char*, int32_t* detail) {
    if (g_fsysDepVxcore_DebugFlag & 0x08) {
        vx_trace(0x8, "MediaMount debug flag enable. return MEDIA_MOUNT_MEDIA_ERR\n");
        *detail = -5;
        return MEDIA_MOUNT_MEDIA_ERR;
    }
    uint8_t milliamps = s_drive_override.load();
    if (milliamps == 0) {
        uint8_t item = 0;
        if (fsysDepBackup_Read(kAdjDriveCurrent, &item, 1) > 0) milliamps = item;
    }
    if (milliamps != 0) set_drive_current(milliamps);
    int fd = posix::open(kCharDevice, O_RDWR);
    if (fd < 0) {
        std::printf("MediaMount vx char Open error!\n");
        *detail = MEDIA_DETAIL_OPEN;
        vx_put_log(MEDIA_DETAIL_OPEN, __LINE__, errno);
        return MEDIA_MOUNT_FAILED;
    }
    uint8_t record[kMountRecordSize] = {};
    int r = posix::ioctl(fd, kVxdMount, record);
    int err = errno;
    posix::close(fd);
    if (r != 0) {
        if (err == EBUSY) {
            std::printf("MediaMount ioctl error! ALREADY_MEDIA_MOUNT \n");
            *detail = MEDIA_DETAIL_ALREADY;
            return MEDIA_MOUNT_ALREADY;
        }
        std::printf("MediaMount ioctl error!\n");
        *detail = MEDIA_DETAIL_REQUEST;
        vx_put_log(MEDIA_DETAIL_REQUEST, __LINE__, err);
        return MEDIA_MOUNT_FAILED;
    }
    int32_t result = 0;
    std::memcpy(&result, record, 4);
    *detail = result;
    if (result != 0 && s_vx_media_exist.load() == 0) return MEDIA_MOUNT_NO_MEDIA;
    switch (result) {
    case 0:
    case 1:
    case -6:
        return MEDIA_MOUNT_OK;
    case -9:
        return MEDIA_MOUNT_CARD_ERR2;
    case -7:
        return MEDIA_MOUNT_CARD_ERR1;
    case -5:
    case -3:
        return MEDIA_MOUNT_MEDIA_ERR;
    default:
        return MEDIA_MOUNT_FAILED;
    }
}

int32_t ioctl_unmount(int32_t* detail) {
    int fd = posix::open(kCharDevice, O_RDWR);
    if (fd < 0) {
        std::printf("MediaMount vx char Open error!\n");
        *detail = MEDIA_DETAIL_OPEN;
        return MEDIA_UNMOUNT_FAILED;
    }
    int32_t result = 0;
    int r = posix::ioctl(fd, kVxdUnmount, &result);
    int err = errno;
    posix::close(fd);
    if (r != 0) {
        if (err == EINVAL) {
            std::printf("MediaMount vx ioctl errno == EINVAL!\n");
            *detail = MEDIA_DETAIL_NOT_MOUNTED;
            return MEDIA_UNMOUNT_NOT_MOUNTED;
        }
        std::printf("MediaMount vx ioctl error!\n");
        *detail = MEDIA_DETAIL_REQUEST;
        return MEDIA_UNMOUNT_FAILED;
    }
    *detail = result;
    return MEDIA_UNMOUNT_OK;
}

// GPIO, power and pin function off after a failed attempt or an unmount.
void vx_slot_off(const char* device) {
    int32_t type = MediaMountVX_GetDeviceType(device);
    MediaMount_SetGpio(type, 0);
    SequencePowerOnOffVX(device, 0);
    MediaMount_SetPinFunction(type, 0);
}

}  // namespace

int32_t MediaMountVX_GetDeviceType(const char* device) {
    if (device == nullptr) return 0xFFFF;
    if (std::strcmp(device, "/dev/vx") == 0) return 0x100;
    if (std::strcmp(device, "/dev/vxm") == 0) return 0x600;
    if (std::strcmp(device, "/dev/vxb") == 0) return 0x700;
    return 0xFFFF;
}

void MediaMountVX_SetMediaExist(const char*, int32_t flag) { s_vx_media_exist.store(flag); }
int32_t MediaMountVX_GetMediaExist() { return s_vx_media_exist.load(); }
void MediaMountVX_SetDrvCurrent(uint8_t milliamps) { s_drive_override.store(milliamps); }
void MediaMountVX_End() {
    s_vx_media_exist.store(0);
    s_initialised.store(0);
    s_vx_power_off_ns.store(0);
    s_drive_override.store(0);
    s_keep_power.store(0);
}
void MediaMountVX_SetKeepPower(int32_t on) {
    s_keep_power.store(on);
    if (on) std::printf("VXIF power off\n");
}

int32_t SequencePowerOnOffVX(const char*, int32_t on) {
    MediaSlotPower p = vx_power();
    int32_t r = MediaSlot_PowerOnOff(p, on, 0);
    if (r == 0) vx_trace(0x8, "SequencePowerOnOffVX %s Complete\n", on ? "on" : "off");
    return r;
}

int32_t SequenceMediaMountVX(const char* device) {
    vx_trace(0x4, "SequenceMediaMountVX(%s) in\n", device ? device : "");
    if (init_vx() == -1) {
        std::printf("MediaMount VX IP Init NG\n");
        vx_put_log(MEDIA_MOUNT_FAILED, MEDIA_DETAIL_INIT, 0);
        return MEDIA_MOUNT_FAILED;
    }
    int32_t type = MediaMountVX_GetDeviceType(device);
    int32_t result = MEDIA_MOUNT_FAILED;
    for (int32_t attempt = 0; attempt < kVxAttempts; ++attempt) {
        MediaMount_SetPinFunction(type, 1);
        if (SequencePowerOnOffVX(device, 1) == -2) {
            MediaMount_SetPinFunction(type, 0);
            vx_put_log(MEDIA_MOUNT_NO_MEDIA, MEDIA_DETAIL_REMOVED, attempt);
            return MEDIA_MOUNT_NO_MEDIA;
        }
        if (attempt > 0) vx_trace(0x8, "MediaMountRetry (%d)\n", int(attempt));
        MediaMount_SetGpio(type, 1);
        int32_t detail = 0;
        result = ioctl_mount(device, &detail);
        vx_put_log(result, detail, attempt);
        if (result == MEDIA_MOUNT_OK || result == MEDIA_MOUNT_ALREADY) break;
        if (result == MEDIA_MOUNT_NO_MEDIA) {
            vx_slot_off(device);
            break;
        }
        if (s_keep_power.load() == 0) vx_slot_off(device);
    }
    vx_trace(0x4, "SequenceMediaMountVX out 0x%x\n", unsigned(result));
    return result;
}

int32_t SequenceMediaUnMountVX(const char* device) {
    int32_t detail = 0;
    int32_t result = ioctl_unmount(&detail);
    if (result == MEDIA_UNMOUNT_OK) vx_slot_off(device);
    vx_put_log(result, detail, 0);
    return result;
}

int32_t MediaMountVX_SetErrLogArea(uint32_t phys, uint32_t size) {
    return MediaSlot_SetErrLogArea(kModule, kCharDevice, kVxdSetErrLogArea, "VXD_IOCTL_SET_ERRLOG_AREA", phys, size, false);
}

void MediaMountVX_DumpLog() {
    std::printf("\n$ %s {\n", "MediaMountVXLog");
    MediaMountLog_Dump(MML_AREA_VXMOUNT);
    std::printf("$ %s }\n", "MediaMountVXLog");
}

void MediaMount_DumpLog() {
    std::printf("\n******** MediaMount - %s ********\n\n", g_MediaMountVersion);
    MediaMountVX_DumpLog();
    MediaMountMMCP_DumpLog();
    std::printf("\n******** MediaMount - %s ********\n\n", g_MediaMountVersion);
    MediaDetect_DumpLog();
    std::printf("$ Fmgr {\n");
    MediaMountLog_Dump(MML_AREA_FMGR);
    std::printf("$ Fmgr }\n\n");
    std::printf("$ FmgrErr {\n");
    MediaMountLog_Dump(MML_AREA_FMGRERR);
    std::printf("$ FmgrErr }\n\n");
    for (int32_t n = 1; n <= 4; ++n) {
        std::printf("$ Fsvc%d {\n", int(n));
        MediaMountLog_Dump(25 + n);
        std::printf("$ Fsvc%d }\n\n", int(n));
    }
}

// ---- the "mm" command ----------------------------------------------------------------------------

namespace {

void group_help() {
    std::printf("support cmd is \n");
    std::printf("%s\n", "vx");
    std::printf("%s\n", "mmcp");
}

int32_t vx_group(int32_t argc, const char* const* argv) {
    // argv[0] is the sub-command.
    if (argc < 1) {
        std::printf("few argument\n");
        std::printf("support cmd is\n");
        std::printf("%s\n%s\n", "setwait", "setdrv");
        return 0;
    }
    if (std::strcmp(argv[0], "setwait") == 0) {
        if (argc < 3 || (std::strcmp(argv[1], "on") != 0 && std::strcmp(argv[1], "off") != 0)) {
            std::printf("few argument\n");
            std::printf("setwait [on|off] time[msec])\n");
            return 0;
        }
        uint32_t ms = uint32_t(std::strtoul(argv[2], nullptr, 0));
        if (std::strcmp(argv[1], "on") == 0) MediaMountVX_SetPowerOnWait(ms);
        else MediaMountVX_SetPowerOffWait(ms);
        return 0;
    }
    if (std::strcmp(argv[0], "setdrv") == 0) {
        if (argc < 2) {
            std::printf("few argument\n");
            std::printf("setdrv current[mA])\n");
            return 0;
        }
        uint8_t milliamps = uint8_t(std::strtoul(argv[1], nullptr, 0));
        MediaMountVX_SetDrvCurrent(milliamps);
        std::printf("Set drivabiry = %d[mA]\n", int(milliamps));
        return 0;
    }
    std::printf("cmd ng \"%s\"\n", argv[0]);
    std::printf("support cmd is\n");
    std::printf("%s\n%s\n", "setwait", "setdrv");
    return 0;
}

}  // namespace

int32_t MediaMount_DebugCommand(int32_t argc, const char* const* argv) {
    // As the Fsys console hands it over: argv[1] is "mm", argv[2] the group.
    if (argc < 3 || argv == nullptr) {
        std::printf("few argument\n");
        group_help();
        return 0;
    }
    if (std::strcmp(argv[2], "vx") == 0) return vx_group(argc - 3, argv + 3);
    if (std::strcmp(argv[2], "mmcp") == 0) return MediaMountMMCP_DebugGroup(argc - 3, argv + 3);
    std::printf("cmd ng \"%s\"\n", argv[2]);
    group_help();
    return 0;
}
