/*
 * Puts a partition table on a flash that has none. It reads sector 0 through the storage driver,
 * stops if the signature is there, asks the driver for the erase block size and checks the room
 * before it writes. Any failed step ends in false with the descriptor closed.
 */
#include "sim/flashparts/flashparts.h"

#include <fcntl.h>

#include <cstring>

#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"

namespace sim::flashparts {

namespace {
constexpr uint32_t kSignature = 0x36343238;  // "8246"
constexpr uint32_t kVersion = 0x30302E31;    // "1.00"
constexpr unsigned long kGetBlockSize = 0x80046D01;
}  // namespace

bool write_table_if_missing(uint32_t blocks) {
    int fd = posix::open("/dev/cnflasha0", O_RDWR);
    if (fd < 0) return false;
    uint8_t sector[512];
    bool written = false;
    uint32_t block = 0;
    if (posix::lseek(fd, 0, SEEK_SET) == 0 && posix::read(fd, sector, sizeof sector) == ssize_t(sizeof sector) &&
        ByteOrder_ReadLE32(sector) != kSignature && posix::ioctl(fd, kGetBlockSize, &block) == 0 && block >= 512) {
        off_t size = posix::lseek(fd, 0, SEEK_END);
        // The first erase block stays outside the partition, so the default 80 blocks need a flash
        // of 81.
        uint64_t want = uint64_t(block) * (1 + blocks);
        if (size > 0 && uint64_t(size) >= want) {
            std::memset(sector, 0, sizeof sector);
            ByteOrder_WriteLE32(sector, kSignature);
            ByteOrder_WriteLE32(sector + 4, kVersion);
            ByteOrder_WriteLE32(sector + 8, kBackupPartition);
            // Partition 9 is entry 8, at byte 32 + 16 * 8 = 160.
            uint8_t* e = sector + 32 + 16 * (kBackupPartition - 1);
            ByteOrder_WriteLE32(e, block);
            ByteOrder_WriteLE32(e + 4, block * blocks);
            e[12] = 1;
            written = posix::lseek(fd, 0, SEEK_SET) == 0 && posix::write(fd, sector, sizeof sector) == ssize_t(sizeof sector);
        }
    }
    posix::close(fd);
    return written;
}

}  // namespace sim::flashparts
