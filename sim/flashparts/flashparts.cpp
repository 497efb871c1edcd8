#include "sim/flashparts/flashparts.h"

#include <fcntl.h>

#include <cstring>

#include "platform/posix/posix.h"

namespace sim::flashparts {

namespace {
constexpr uint32_t kSignature = 0x36343238;  // "8246"
constexpr uint32_t kVersion = 0x30302E31;    // "1.00"
constexpr unsigned long kGetBlockSize = 0x80046D01;

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace

bool write_table_if_missing(uint32_t blocks) {
    int fd = posix::open("/dev/cnflasha0", O_RDWR);
    if (fd < 0) return false;
    uint8_t sector[512];
    bool written = false;
    uint32_t block = 0;
    if (posix::lseek(fd, 0, SEEK_SET) == 0 && posix::read(fd, sector, sizeof sector) == ssize_t(sizeof sector) &&
        get32(sector) != kSignature && posix::ioctl(fd, kGetBlockSize, &block) == 0 && block >= 512) {
        off_t size = posix::lseek(fd, 0, SEEK_END);
        uint64_t want = uint64_t(block) * (1 + blocks);
        if (size > 0 && uint64_t(size) >= want) {
            std::memset(sector, 0, sizeof sector);
            put32(sector, kSignature);
            put32(sector + 4, kVersion);
            put32(sector + 8, kBackupPartition);
            uint8_t* e = sector + 32 + 16 * (kBackupPartition - 1);
            put32(e, block);
            put32(e + 4, block * blocks);
            e[12] = 1;
            written = posix::lseek(fd, 0, SEEK_SET) == 0 && posix::write(fd, sector, sizeof sector) == ssize_t(sizeof sector);
        }
    }
    posix::close(fd);
    return written;
}

}  // namespace sim::flashparts
