// The simulated machine's side of the firmware updater: the reserved memory area named by
// the memory-map descriptor page, the internal flash partitions the updater mounts
// ("/dev/nflasha1": model and region; "/dev/nflasha2": version, completion and mode flags,
// "updater/debug"), the loop devices "/dev/loop0".."/dev/loop7" with their cramfs mounts
// (read by our own reader, never the host's mount), the device's "/root/chassis", and the
// machine's "reboot" and "/root/uc_cascmd" (a reset: the run ends with status 4).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim::updater {

// Where the machine reserves the updater's area, as the descriptor page names it.
constexpr uint32_t kAreaPhys = 0x1E000000;
constexpr uint32_t kAreaSize = 0x00400000;  // 4 MiB: the response page and 63 pool buffers
constexpr uint32_t kAreaStartWordPhys = 0x10000218;
constexpr uint32_t kAreaLengthWordPhys = 0x1000021C;

// The firmware this machine carries, as its flash is seeded the first time.
constexpr uint32_t kSeedVersion = 0x0102;  // 1.2
constexpr uint32_t kSeedModel = 0x00310000;
constexpr uint32_t kSeedRegion = 1;
constexpr const char* kSeedChassis = "CHASSIS-A1";
// The key of the firmware keystream the product ships in "/root/updater/streamkey": the
// images this machine accepts are scrambled with it.
constexpr uint8_t kSeedStreamKey[64] = {
    0x3a, 0x91, 0x5c, 0x07, 0xe4, 0x2b, 0x68, 0xd1, 0x4f, 0xb6, 0x13, 0x8e, 0x75, 0xc2, 0x09, 0xfa,
    0x61, 0x2d, 0x9e, 0x43, 0xb8, 0x17, 0xcc, 0x50, 0x86, 0xe9, 0x34, 0x7b, 0x0f, 0xa2, 0xd5, 0x6c,
    0x1e, 0x83, 0x47, 0xf0, 0xba, 0x29, 0x95, 0x6e, 0xc3, 0x08, 0x5d, 0xa7, 0x72, 0x14, 0xeb, 0x3f,
    0x98, 0x51, 0x26, 0xdd, 0x0a, 0x7f, 0xc4, 0x33, 0xe8, 0x65, 0xb1, 0x1c, 0x4a, 0xf7, 0x80, 0x2e,
};

// Registers everything above on the current root (sys::root), seeding the partitions, the
// chassis file and the stream key when they are missing; writes the descriptor words (needs the RAM).
// Called again (a fresh machine), it starts afresh.
void install();

// The descriptor page's words (tests give other areas).
void set_area(uint32_t start, uint32_t length);

// Host folder of a partition ("/dev/nflasha2"), empty for another name.
std::string partition_folder(const std::string& device);

// A loop device that answers as bound to something else (busy) or as free again.
void set_loop_busy(int n, bool busy);
// The image bound to loop device n (host path), empty when none.
std::string loop_image(int n);

// What "reboot" and "/root/uc_cascmd" did since install (the argument lines), for tests
// that replace the reset with set_reset_ends_run(false).
std::vector<std::string> power_requests();
// By default a power request ends the run with status 4; tests record it only.
void set_reset_ends_run(bool ends);

// Runs of the updater's fatal-error script "/root/fatal_error.sh" since install (it only
// says so on standard error).
int fatal_error_runs();

// Reads a cramfs image (host path) and writes its tree below `folder` (host path, created).
// False, with the reason in *error, for an image that is not a sound cramfs.
bool cramfs_extract(const std::string& image, const std::string& folder, std::string* error);

}  // namespace sim::updater
