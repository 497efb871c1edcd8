// The hardware decompressor "/dev/ldec".
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gui/port/port.h"
#include "platform/posix/posix.h"

// Each call opens the device, sends one request and closes it again, so nothing is kept between
// calls. Only a failed open returns early, as there is no descriptor to close then.
int32_t LDEC_Decompress(const void* source, int32_t source_length, void* destination, int32_t capacity) {
    int fd = posix::open("/dev/ldec", O_RDONLY);
    if (fd < 0) {
        std::printf("LDEC_DEV: %s\n", std::strerror(errno));
        std::printf("[stub ldec]LDEC open:err=%d\n", -5);
        return -5;
    }
    LdecRequest request{source, source_length, destination, capacity};
    int rc = posix::ioctl(fd, LDEC_IOC_DECOMPRESS, &request);
    int32_t code = 0;
    if (rc < 0) {
        // Copied first, because the printf calls below may change errno.
        int error = errno;
        code = error == EIO ? -4 : error == ENOMEM ? -3 : error == EFAULT ? -2 : error == EINVAL ? -1 : -6;
        std::printf("LDEC_IOC_DECOMPRESS: %s\n", std::strerror(error));
        std::printf("[stub ldec]LDEC_IOC_DECOMPRESS:err=%d\n", code);
    }
    posix::close(fd);
    return code;
}

int32_t PORT_Decompress(const void* source, int32_t source_length, void* destination, int32_t capacity) {
    // The codes -1 to -6 all become -1 here; the exact one is left only in the printed line.
    return LDEC_Decompress(source, source_length, destination, capacity) == 0 ? 0 : -1;
}
