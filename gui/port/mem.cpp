// The frame-buffer and user regions, mapped from "/dev/mmap" by physical offset.
#include <fcntl.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/port/port.h"
#include "platform/posix/posix.h"

namespace {

// Set once by the application task's set-up, read while it draws.
MemRegion* s_framebuffer = nullptr;
MemRegion* s_userspace = nullptr;
// The user region is mapped through this descriptor and the frame buffer through the synchronous
// one, so the two regions differ in how the processor's writes reach memory.
int s_cached_fd = -1;    // "/dev/mmap" read-write
int s_uncached_fd = -1;  // "/dev/mmap" read-write, synchronous

[[noreturn]] void invalid_state() {
    BLOG_Printf("MEM0003E: invalid framebuffer or userspace");
    PORT_AssertFail("mem", "0");
}

// A descriptor that is already open is kept. A failed open is only printed: the value stays -1,
// the mapping that uses it fails later, and MEM_Initialize() reports that.
void open_mmap(int* fd, int flags) {
    if (*fd != -1) return;
    *fd = posix::open("/dev/mmap", flags);
    if (*fd < 0) {
        std::printf("/dev/mmap: %s\n", std::strerror(errno));
        *fd = -1;
    }
}

// Maps one region and records it in the slot. The slot is filled only when everything has
// succeeded, so a slot that is not null means a usable mapping. The physical address serves as the
// file offset and must therefore be a multiple of the page size.
uint8_t* map_region(MemRegion** slot, uint32_t physical, uint32_t length, bool uncached) {
    if (slot == nullptr || *slot != nullptr) {
        BLOG_Printf("MEM0008E: invalid heap");
        return nullptr;
    }
    auto* region = static_cast<MemRegion*>(std::malloc(sizeof(MemRegion)));
    if (region == nullptr) {
        BLOG_Printf("MEM0006E: heap full");
        return nullptr;
    }
    int fd = uncached ? s_uncached_fd : s_cached_fd;
    void* p = posix::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(physical));
    if (p == MAP_FAILED || p == nullptr) {
        BLOG_Printf("MEM0007E: mmap failed");
        // The record is not in the slot yet, so nothing else would free it.
        std::free(region);
        return nullptr;
    }
    *region = MemRegion{physical, length, static_cast<uint8_t*>(p)};
    *slot = region;
    return region->logical;
}

void log_region(const char* title, uint32_t physical, uint32_t size) {
    BLOG_Printf("%s", title);
    BLOG_Printf(" physical address : [%4lx]", static_cast<unsigned long>(physical));
    BLOG_Printf(" size             : [%4lx]", static_cast<unsigned long>(size));
}

// Moves an address from the mapping to the physical range by its offset: 0x20 bytes into a region
// at 0x1000 gives 0x1020. The output is written only on success, which lets the caller try one
// region after the other.
bool log_to_phy(const MemRegion* r, const void* logical, uint32_t* out) {
    if (r == nullptr) return false;
    auto a = reinterpret_cast<uintptr_t>(logical);
    auto base = reinterpret_cast<uintptr_t>(r->logical);
    // The lower bound is tested first, as the unsigned subtraction would wrap for an address below
    // the region.
    if (a < base || a - base > r->length) return false;
    *out = static_cast<uint32_t>(a - base) + r->physical;
    return true;
}

bool phy_to_log(const MemRegion* r, uint32_t physical, void** out) {
    if (r == nullptr || physical < r->physical || physical - r->physical > r->length) return false;
    *out = r->logical + (physical - r->physical);
    return true;
}

}  // namespace

int MEM_Initialize(const MemParams* params) {
    if (params == nullptr) PORT_AssertFail("mem", "NULL != params");
    // The log comes first because the steps below report through it.
    BLOG_Open();
    // A second initialisation without MEM_Terminate() in between aborts the process.
    if (s_framebuffer != nullptr || s_userspace != nullptr) invalid_state();
    open_mmap(&s_cached_fd, O_RDWR);
    open_mmap(&s_uncached_fd, O_RDWR | O_SYNC);
    log_region("MEM0001I: framebuffer", params->fbPhysical, params->fbSize);
    // A failure here does not skip the user region: both are tried and logged, a failed one with
    // logical address 0, before the result is decided. A return of 1 can therefore leave one
    // region mapped, which MEM_Terminate() releases.
    uint8_t* fb = map_region(&s_framebuffer, params->fbPhysical, params->fbSize, true);
    BLOG_Printf(" logical address  : [%4lx]", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(fb)));
    log_region("MEM0002I: userspace", params->userPhysical, params->userSize);
    uint8_t* user = map_region(&s_userspace, params->userPhysical, params->userSize, false);
    BLOG_Printf(" logical address  : [%4lx]", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(user)));
    if (s_framebuffer == nullptr) {
        BLOG_Printf("MEM0001E: failed to initialize framebuffer");
        return 1;
    }
    if (s_userspace == nullptr) {
        BLOG_Printf("MEM0002E: failed to initialize userspace");
        return 1;
    }
    return 0;
}

int MEM_Terminate() {
    // At least one region must be mapped, so a second call in a row aborts.
    if (s_framebuffer == nullptr && s_userspace == nullptr) invalid_state();
    for (MemRegion** slot : {&s_framebuffer, &s_userspace}) {
        if (*slot == nullptr) continue;  // the region a failed initialisation could not map
        posix::munmap((*slot)->logical, (*slot)->length);
        std::free(*slot);
        *slot = nullptr;
    }
    for (int* fd : {&s_cached_fd, &s_uncached_fd}) {
        if (*fd != -1) posix::close(*fd);
        *fd = -1;
    }
    // Closed last, after the regions and descriptors, so the log stays available during the
    // tear-down.
    BLOG_Close();
    return 0;
}

bool MEM_IsMapped() { return s_framebuffer != nullptr && s_userspace != nullptr; }

// Valid until MEM_Terminate(). The accessors abort when their region is missing and do not return
// null, so callers need no check; MEM_IsMapped() is the way to ask first.
uint16_t* MEM_OnScrAddr() {
    if (s_framebuffer == nullptr) invalid_state();
    return reinterpret_cast<uint16_t*>(s_framebuffer->logical);
}

uint16_t* MEM_OffScrAddr() {
    if (s_framebuffer == nullptr) invalid_state();
    // The offset is in bytes and so is added before the cast to 16-bit pixels.
    return reinterpret_cast<uint16_t*>(s_framebuffer->logical + MEM_OFFSCREEN_OFFSET);
}

void* MEM_UserAddr() {
    if (s_userspace == nullptr) invalid_state();
    return s_userspace->logical;
}

uint32_t MEM_UserSize() {
    if (s_userspace == nullptr) invalid_state();
    return s_userspace->length;
}

uint32_t MEM_FrameBufferSize() {
    if (s_framebuffer == nullptr) invalid_state();
    return s_framebuffer->length;
}

// Both regions must be mapped, even if the address lies in the first. An address in neither is
// logged and gives 0, which a caller has to tell from a real result.
uint32_t MEM_Log2Phy(const void* logical) {
    if (s_framebuffer == nullptr || s_userspace == nullptr) invalid_state();
    uint32_t physical = 0;
    if (log_to_phy(s_framebuffer, logical, &physical) || log_to_phy(s_userspace, logical, &physical)) return physical;
    BLOG_Printf("MEM0004E: failed to convert log 2 phy");
    return 0;
}

// The reverse of MEM_Log2Phy(), with the frame buffer searched first. A physical address outside
// both regions is logged and gives null.
void* MEM_Phy2Log(uint32_t physical) {
    if (s_framebuffer == nullptr || s_userspace == nullptr) invalid_state();
    void* logical = nullptr;
    if (phy_to_log(s_framebuffer, physical, &logical) || phy_to_log(s_userspace, physical, &logical)) return logical;
    BLOG_Printf("MEM0005E: failed to convert phy 2 log");
    return nullptr;
}
