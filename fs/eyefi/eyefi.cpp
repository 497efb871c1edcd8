// Recognition of a wireless card by its identification bytes.
#include "fs/eyefi/eyefi.h"

#include <fcntl.h>

#include <cstring>

#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"

namespace {

constexpr uint32_t kDisableItem = 0xD0000;
constexpr uint32_t kLogBackupFailed = 145;

// Record {145, error} of "/dev/blog_network".
void log_failure(int32_t error) {
    int fd = posix::open("/dev/blog_network", O_WRONLY);
    if (fd < 0) return;
    uint32_t rec[2] = {kLogBackupFailed, uint32_t(error)};
    posix::write(fd, rec, sizeof rec);
    posix::close(fd);
}

}  // namespace

int32_t EyeFi_IsEyeFiId(const uint8_t id[5]) {
    if (id == nullptr) return 0;
    // A session of the store is Bkup_init ... Bkup_final; on this platform Bkup_stop and
    // Bkup_final end the store for every task, so the session leaves the store running.
    int32_t r = Bkup_init();
    if (r == 0) r = Bkup_start();
    uint8_t disabled = 1;
    if (r == 0) r = Bkup_mread(kDisableItem, &disabled, 1);
    if (r < 0) {
        log_failure(r);
        return 0;
    }
    return disabled == 0 && std::memcmp(id, "EYEFI", 5) == 0 ? 1 : 0;
}
