// The adjustment commands' card operations: the device and the power-up of a media type, and
// the format of a card (unmounted for it and mounted again on its letter when it was mounted).
// The debug console's "mapfmt" reaches them.
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "fs/fsys/fsys.h"
#include "fs/fsys/fsys_dep.h"
#include "fs/mediamount/mediamount.h"

namespace {

constexpr int32_t kNoDevice = static_cast<int32_t>(0x80000011u), kPowerUpFailed = static_cast<int32_t>(0x80010000u);
constexpr int32_t kMmcpDevice = 0xB01;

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

}  // namespace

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
