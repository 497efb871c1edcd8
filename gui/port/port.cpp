#include "gui/port/port.h"

#include <fcntl.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

namespace {

struct MappedArea {
    uint8_t* logical = nullptr;
    uint32_t size = 0;
};

// Written once by the application task during set-up, read afterwards.
MappedArea s_framebuffer;
MappedArea s_userspace;

// Maps [phys, phys + size) and prints the area's line; false when it cannot be mapped.
bool map_area(MappedArea* area, uint32_t phys, uint32_t size, const char* ok_line, const char* error_line) {
    void* logical = size != 0 ? hw::ram_ptr(phys, size) : nullptr;
    if (logical == nullptr) {
        *area = MappedArea{};
        std::printf("%s\n", error_line);
        return false;
    }
    area->logical = static_cast<uint8_t*>(logical);
    area->size = size;
    std::printf("%s phys=0x%08" PRIx32 " size=0x%08" PRIx32 " logical=0x%08" PRIxPTR "\n", ok_line, phys, size,
                reinterpret_cast<uintptr_t>(logical));
    return true;
}

}  // namespace

int32_t MEM_Initialize(const MemAreaRecord* record) {
    if (record == nullptr) {
        s_framebuffer = MappedArea{};
        s_userspace = MappedArea{};
        std::printf("MEM0001E: failed to initialize framebuffer\n");
        std::printf("MEM0002E: failed to initialize userspace\n");
        return 1;
    }
    bool framebuffer = map_area(&s_framebuffer, record->framebuffer_phys, record->framebuffer_size,
                                "MEM0001I: framebuffer", "MEM0001E: failed to initialize framebuffer");
    bool userspace = map_area(&s_userspace, record->userspace_phys, record->userspace_size, "MEM0002I: userspace",
                              "MEM0002E: failed to initialize userspace");
    return framebuffer && userspace ? 0 : 1;
}

uint8_t* MEM_GetFramebufferAddr() { return s_framebuffer.logical; }
uint32_t MEM_GetFramebufferSize() { return s_framebuffer.size; }
uint8_t* MEM_GetUserAddr() { return s_userspace.logical; }
uint32_t MEM_GetUserSize() { return s_userspace.size; }
void* PORT_GetUserAddr() { return s_userspace.logical; }
uint32_t PORT_GetUserSize() { return s_userspace.size; }

int32_t PORT_CopyEngineInit() {
    if (s_framebuffer.logical == nullptr || s_framebuffer.size < 2 * QV_PORT_SCREEN_BYTES) {
        std::printf("CPY0001E: failed to initialize copyengine\n");
        return 1;
    }
    return 0;
}

void PORT_FlushRange(const void*, size_t) {}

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
        int error = errno;
        code = error == EIO ? -4 : error == ENOMEM ? -3 : error == EFAULT ? -2 : error == EINVAL ? -1 : -6;
        std::printf("LDEC_IOC_DECOMPRESS: %s\n", std::strerror(error));
        std::printf("[stub ldec]LDEC_IOC_DECOMPRESS:err=%d\n", code);
    }
    posix::close(fd);
    return code;
}

int32_t PORT_Decompress(const void* source, int32_t source_length, void* destination, int32_t capacity) {
    return LDEC_Decompress(source, source_length, destination, capacity) == 0 ? 0 : -1;
}
