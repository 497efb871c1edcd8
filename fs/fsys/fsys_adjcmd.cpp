// The adjustment commands' card operations: the device and the power-up of a media type, the
// non-destructive write, read and compare test of a card's sectors 16-47 (restored after it),
// and the format of a card (unmounted for it and mounted again on its letter when it was
// mounted). The debug console's "mediachk" and "mapfmt" reach them.
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "fs/fsys/fsys.h"
#include "fs/fsys/fsys_dep.h"
#include "fs/mediamount/mediamount.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

constexpr int32_t kNoDevice = static_cast<int32_t>(0x80000011u), kPowerUpFailed = static_cast<int32_t>(0x80010000u);
constexpr int32_t kMmcpDevice = 0xB01;
constexpr int32_t kLockFailed = static_cast<int32_t>(0x80000088u), kCompareFailed = static_cast<int32_t>(0x80000000u),
                  kPowerDownFailed = static_cast<int32_t>(0x80010001u);
constexpr uint32_t kTestSector = 16, kTestSectors = 32, kSectorBytes = 512;

void adj_trace(const char* format, ...) {
    if ((g_fsysDependTrace & 0x20u) == 0) return;
    std::printf("[fsys_adjcmd] ");
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

const char* device_of(int32_t type) { return type == 2 ? "/dev/vx" : type == 6 ? "/dev/mmca" : nullptr; }

// 0x100 powered up now, 0x101 already up; other answers are failures.
int32_t power_up(int32_t type) {
    switch (type) {
        case 0: case 4: return MEDIA_MOUNT_OK;
        case 1: return SequenceMediaMountVX("/dev/vxb");
        case 2: return SequenceMediaMountVX("/dev/vx");
        case 6: return MediaMountMMCP(kMmcpDevice);
        case 5: case 8: return 0;
        default: return MEDIA_MOUNT_ALREADY;
    }
}
int32_t power_down(int32_t type) {
    switch (type) {
        case 0: return 0x201;
        case 4: return MEDIA_UNMOUNT_OK;
        case 1: return SequenceMediaUnMountVX("/dev/vxb");
        case 2: return SequenceMediaUnMountVX("/dev/vx");
        case 6: return MediaUnMountMMCP(kMmcpDevice);
        case 5: case 8: return 0;
        default: return 0x201;
    }
}

// The write, read and compare test of the drive's sectors 16-47, whose content is read first
// and written back after any test step; 0 when every step passed.
int32_t sector_test(FsysDrive* drive, int32_t type) {
    const size_t bytes = kTestSectors * kSectorBytes;
    std::vector<uint8_t> backup(bytes), test(bytes), check(bytes);
    int32_t result = drive->h_read != nullptr ? drive->h_read(drive, backup.data(), kTestSector, kTestSectors) : -1;
    if (result != 0) return result;
    adj_trace("Backup Data ok.\n");
    if (fsys_AdjWpGpio(type) == 1) {
        adj_trace("Write Protect.\n");
        return 0;
    }
    // 512 pseudo-random bytes from the current time, repeated over the 32 sectors.
    uint32_t seed = static_cast<uint32_t>(sys::realtime_ns() / 1000000000ll) | 1u;
    for (uint32_t i = 0; i < kSectorBytes; ++i) {
        seed = seed * 1103515245u + 12345u;
        test[i] = static_cast<uint8_t>(seed >> 16);
    }
    for (uint32_t s = 1; s < kTestSectors; ++s) std::memcpy(&test[s * kSectorBytes], test.data(), kSectorBytes);
    result = drive->h_write != nullptr ? drive->h_write(drive, test.data(), kTestSector, kTestSectors) : -1;
    if (result == 0) {
        adj_trace("Write Test ok.\n");
        result = drive->h_read(drive, check.data(), kTestSector, kTestSectors);
        if (result == 0) {
            adj_trace("Read Test ok.\n");
            result = std::memcmp(test.data(), check.data(), bytes) == 0 ? 0 : kCompareFailed;
            if (result == 0) adj_trace("Compare Test ok.\n");
        }
    }
    int32_t restore = drive->h_write != nullptr ? drive->h_write(drive, backup.data(), kTestSector, kTestSectors) : -1;
    if (result != 0) return result;
    if (restore == 0) adj_trace("Recover Data ok.\n");
    return restore;
}

}  // namespace

int32_t fsys_AdjWpGpio(int32_t type) {
    if (type != 6) return -2;
    int fd = posix::open("/dev/gpio", O_RDWR);
    if (fd < 0) {
        std::printf("open(/dev/gpio) error (%d)\n", errno);
        return -1;
    }
    MediaGpioPin pin{0, 3, 20, 0};
    int32_t level = -1;
    if (MediaGpio_Open(fd, pin) != 0) {
        adj_trace("wpGpio Open ERROR\n");
    } else {
        adj_trace("wpGpio Open\n");
        if (MediaGpio_Read(fd, pin, &level) != 0) {
            adj_trace("wpGpio Read ERROR\n");
            level = -1;
        } else {
            adj_trace("wpInfo = %d\n", static_cast<int>(level));
        }
        MediaGpio_Close(fd, pin);
    }
    posix::close(fd);
    return level;
}

int32_t fsys_AdjMediaCheck(int32_t type) {
    const char* device = device_of(type);
    if (device == nullptr) return kNoDevice;
    int32_t lock = fsysDep_GetDeviceLockNo(device);
    if (lock < 0) return kLockFailed;
    int32_t up = power_up(type);
    if (up == MEDIA_MOUNT_OK) adj_trace("MediaMount(%s)\n", device);
    if (up != MEDIA_MOUNT_OK && up != MEDIA_MOUNT_ALREADY) {
        adj_trace("MediaMount(%s) Err = 0x%04x\n", device, static_cast<unsigned>(up));
        return kPowerUpFailed;
    }
    char letter = Fsys_GetDriveLetter(device);
    bool mounted_here = false;
    if (letter == 0) {
        int32_t r = Fsys_Mount(device, 0, &letter, nullptr);
        if (r != 0) {
            adj_trace("Fsys_Mount(%s) Err = 0x%04x\n", device, static_cast<unsigned>(r));
            if (up == MEDIA_MOUNT_OK) power_down(type);
            return r;
        }
        mounted_here = true;
    }
    fsysDep_LockDevice(lock);
    adj_trace("Target devName = %s, drive = %c\n", device, letter);
    FsysDrive* drive = letter >= 'A' && letter <= 'Z' ? g_fsys.letter_slots[letter - 'A'] : nullptr;
    int32_t result = drive != nullptr ? sector_test(drive, type) : FSYS_ERR_NOT_MOUNTED;
    fsysDep_UnlockDevice(lock);
    if (mounted_here) {
        adj_trace("Fsys_Unmount(%s)\n", device);
        int32_t r = Fsys_Unmount(letter, 0);
        if (result == 0) result = r;
    }
    if (up == MEDIA_MOUNT_OK) {
        adj_trace("MediaUnmount(%s)\n", device);
        if (power_down(type) != MEDIA_UNMOUNT_OK && result == 0) result = kPowerDownFailed;
    }
    return result;
}

int32_t fsys_AdjMediaType(const char* name) {
    static const char* const kNames[] = {"hdd", "vxb", "vx", "onand", "mmc", "ssd"};
    for (int32_t i = 0; name != nullptr && i < 6; ++i)
        if (std::string_view(kNames[i]) == name) return i;
    return -1;
}

int32_t fsys_AdjFormatMode(const char* name) {
    if (name == nullptr) return -1;
    if (std::string_view(name) == "quick") return 0;
    if (std::string_view(name) == "full") return 1;
    return -1;
}

int32_t fsys_AdjFormat(int32_t type, int32_t mode) {
    const char* device = device_of(type);
    if (device == nullptr) return kNoDevice;
    int32_t up = power_up(type);
    if (up == MEDIA_MOUNT_OK) adj_trace("MediaMount(%s)\n", device);
    if (up != MEDIA_MOUNT_OK && up != MEDIA_MOUNT_ALREADY) {
        adj_trace("MediaMount(%s) Err = 0x%04x\n", device, static_cast<unsigned>(up));
        return kPowerUpFailed;
    }
    char letter = Fsys_GetDriveLetter(device);
    adj_trace("Target devName = %s, drive = %c\n", device, letter != 0 ? letter : '-');
    if (letter != 0) Fsys_Unmount(letter, 1);
    adj_trace("Fsys_Format(%s) mode = %x\n", device, static_cast<unsigned>(mode));
    int32_t result = Fsys_Format(device, nullptr, mode, nullptr, nullptr, nullptr);
    if (letter != 0) {
        adj_trace("Fsys_Mount(%c)\n", letter);
        char mounted = 0;
        Fsys_Mount(device, FSYS_MOUNT_LETTER(letter), &mounted, nullptr);
    }
    if (up == MEDIA_MOUNT_OK) {
        adj_trace("MediaUnmount(%s)\n", device);
        power_down(type);
    }
    return result;
}
