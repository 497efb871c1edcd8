#include "app/sys/sys_info.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <atomic>
#include <cstring>

#include "app/core/cmn.h"
#include "platform/posix/posix.h"

namespace {

constexpr uint32_t kModelNameItem = 0x116000;
constexpr uint32_t kSysCodeItem = 0x10EFA00;
constexpr char kMakerName[] = "Qiru";

// Where the memory-map block keeps the lens and mount information area's address and size.
constexpr uint32_t kLensAreaAddrWord = 0x100000C8;
constexpr uint32_t kLensAreaSizeWord = 0x100000CC;
constexpr uint32_t kLensInfoOffset = 128;  // 16 bytes of lens and mount information
constexpr uint32_t kLensInfoSize = 16;
constexpr uint32_t kInfoPage = 4096;

// Start information bytes of configuration area 8.
constexpr int32_t kStartByteBoot = 0;
constexpr int32_t kStartByteWake = 1;
constexpr int32_t kStartByteState = 2;
constexpr int32_t kStartByteVideo = 3;

uint8_t s_firm_major;
uint8_t s_firm_minor;

std::atomic<const uint8_t*> s_lens_area{nullptr};  // mapped on first use, kept
// The mapping that holds it, for its end.
void* s_lens_mapping = nullptr;
size_t s_lens_mapping_length = 0;

// Byte `index` of the start information; 0 when area 8 is missing or too small for it.
uint8_t start_byte(int32_t index) {
    CmnCnfData area{};
    CMN_GetConfData(CNF_DD_COMM_DATA, &area);
    if (area.logical == nullptr) return 0;
    const uint8_t* p = area.logical + index;
    return CMN_ConfRangeValid(CNF_DD_COMM_DATA, reinterpret_cast<uintptr_t>(p), 1) ? *p : 0;
}

int32_t start_bit(int32_t index, int32_t bit) { return (start_byte(index) >> bit) & 1; }

const uint8_t* map_lens_area() {
    int fd = posix::open("/dev/mem", O_RDONLY | O_SYNC);
    if (fd < 0) return nullptr;
    uint32_t address = 0;
    uint32_t size = 0;
    const uint8_t* info = nullptr;
    // The words come from the companion processor: the area must hold the information.
    if (SYS_ReadPhysWord(fd, kLensAreaAddrWord, &address) && SYS_ReadPhysWord(fd, kLensAreaSizeWord, &size) &&
        size >= kLensInfoOffset + kLensInfoSize) {
        uint32_t offset = address & (kInfoPage - 1);
        void* mapped = posix::mmap(nullptr, size_t(size) + offset, PROT_READ, MAP_SHARED, fd,
                                   static_cast<off_t>(address - offset));
        if (mapped != MAP_FAILED && mapped != nullptr) {
            info = static_cast<const uint8_t*>(mapped) + offset;
            s_lens_mapping = mapped;
            s_lens_mapping_length = size_t(size) + offset;
        }
    }
    posix::close(fd);
    return info;
}

int32_t wake_check(int32_t removed_bit, const char* removed, const char* not_removed) {
    uint8_t wake = start_byte(kStartByteWake);
    bool woke = (wake & 0x80) != 0;
    bool card_removed = ((wake >> removed_bit) & 1) != 0;
    CMN_SchedClockMark(woke ? "av wake" : "av no wake");
    CMN_SchedClockMark(card_removed ? removed : not_removed);
    return woke && !card_removed ? 0 : 1;
}

}  // namespace

int32_t SYS_GetStartFactor() { return start_byte(kStartByteBoot) & 0x3; }
int32_t SYS_IsErrReboot() { return start_bit(kStartByteBoot, 2); }
int32_t SYS_IsVGrip() { return start_bit(kStartByteBoot, 5); }
int32_t SYS_IsBcLock() { return start_bit(kStartByteBoot, 6); }
int32_t SYS_GetHotCold() { return start_bit(kStartByteBoot, 7); }
int32_t SYS_GetMediaSel() { return start_bit(kStartByteWake, 2); }
int32_t SYS_GetSystemState() { return start_byte(kStartByteState); }
int32_t SYS_IsConfFlag3() { return start_byte(kStartByteVideo) == 1 ? 1 : 0; }

int32_t SYS_WakeCheckCfRemoved() { return wake_check(1, "cf removed", "cf not removed"); }
int32_t SYS_WakeCheckVxRemoved() { return wake_check(0, "vx removed", "vx not removed"); }

void SYS_GetModelName(char* buffer16) {
    if (buffer16 == nullptr) return;
    CMN_BkupMread(kModelNameItem, buffer16, 16);
    buffer16[15] = '\0';
}

void SYS_GetMakerName(char* buffer5) {
    if (buffer5 != nullptr) std::memcpy(buffer5, kMakerName, sizeof kMakerName);
}

uint8_t SYS_GetSysCode() { return static_cast<uint8_t>(CMN_BkupRead(kSysCodeItem)); }

void SYS_SetFirmVersion(uint8_t major, uint8_t minor) {
    s_firm_major = major;
    s_firm_minor = minor;
}

int32_t SYS_GetFirmVersion(uint8_t* major, uint8_t* minor) {
    if (major != nullptr) *major = s_firm_major;
    if (minor != nullptr) *minor = s_firm_minor;
    return 0;
}

int32_t sys_ReadLensInfo(SysLensInfo* out) {
    if (out == nullptr) return -1;
    const uint8_t* area = s_lens_area.load();
    if (area == nullptr) {
        area = map_lens_area();
        if (area == nullptr) return -1;
        s_lens_area.store(area);
    }
    uint8_t b[kLensInfoSize];
    std::memcpy(b, area + kLensInfoOffset, sizeof b);
    out->minor = b[0];
    out->major = b[1];
    out->model = uint32_t(b[2]) << 24 | uint32_t(b[3]) << 16 | uint32_t(b[5]) << 8 | b[4];
    out->region = uint32_t(b[9]) << 24 | uint32_t(b[8]) << 16 | uint32_t(b[7]) << 8 | b[6];
    return 0;
}

void sys_LensAreaEnd() {
    s_lens_area.store(nullptr);
    if (s_lens_mapping != nullptr) posix::munmap(s_lens_mapping, s_lens_mapping_length);
    s_lens_mapping = nullptr;
    s_lens_mapping_length = 0;
}

int32_t SYS_GetLensFirmVersion(uint8_t* major, uint8_t* minor) {
    if (major != nullptr) *major = 0;
    if (minor != nullptr) *minor = 0;
    SysLensInfo info{};
    if (sys_ReadLensInfo(&info) == 0) {
        if (major != nullptr) *major = static_cast<uint8_t>(info.major);
        if (minor != nullptr) *minor = static_cast<uint8_t>(info.minor);
    }
    return 0;
}

int32_t SYS_CheckHook1() { return 0; }
int32_t SYS_CheckHook2() { return 0; }

bool SYS_ReadPhysWord(int mem_fd, uint32_t phys, uint32_t* out) {
    uint32_t page = phys & ~(kInfoPage - 1);
    void* mapped = posix::mmap(nullptr, kInfoPage, PROT_READ, MAP_SHARED, mem_fd, static_cast<off_t>(page));
    if (mapped == MAP_FAILED || mapped == nullptr) return false;
    std::memcpy(out, static_cast<const uint8_t*>(mapped) + (phys - page), sizeof *out);
    posix::munmap(mapped, kInfoPage);
    return true;
}
