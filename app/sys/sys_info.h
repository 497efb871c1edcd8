// Start and wake information that the companion processor leaves in configuration area 8
// before the application starts, the camera's identity (model, maker, system code,
// firmware versions) and the lens and mount firmware information.
#pragma once

#include <cstdint>

int32_t SYS_GetStartFactor();  // BootMode, 0..3
int32_t SYS_IsErrReboot();
int32_t SYS_IsVGrip();
int32_t SYS_IsBcLock();
int32_t SYS_GetHotCold();
int32_t SYS_GetMediaSel();
int32_t SYS_GetSystemState();
int32_t SYS_IsConfFlag3();  // 1 when ntsc_pal is 1
// Mark the wake state and the card's removal; 0 when the companion processor woke the
// camera and the card was not removed while it slept, else 1 (the card must be looked at
// again).
int32_t SYS_WakeCheckCfRemoved();
int32_t SYS_WakeCheckVxRemoved();

// Model name: 16 bytes, always terminated within them.
void SYS_GetModelName(char* buffer16);
// Maker name: 4 characters and a terminating 0.
void SYS_GetMakerName(char* buffer5);
uint8_t SYS_GetSysCode();  // 1..10
void SYS_SetFirmVersion(uint8_t major, uint8_t minor);
int32_t SYS_GetFirmVersion(uint8_t* major, uint8_t* minor);
// Both 0 when the lens and mount information cannot be read. Result 0.
int32_t SYS_GetLensFirmVersion(uint8_t* major, uint8_t* minor);
// Queries of the file server; they always answer 0.
int32_t SYS_CheckHook1();
int32_t SYS_CheckHook2();

struct SysLensInfo {
    uint32_t major;
    uint32_t minor;
    uint32_t model;
    uint32_t region;
};
// Reads the lens and mount information; -1 when "/dev/mem" cannot be opened or the area
// cannot be mapped or is too small to hold it.
int32_t sys_ReadLensInfo(SysLensInfo* out);
// Gives the lens area's mapping back, as a power-off does: the next read maps the area the
// companion processor then names.
void sys_LensAreaEnd();

// A word of physical memory read through a temporary read-only mapping of its page on the
// open memory device; false when the page cannot be mapped.
bool SYS_ReadPhysWord(int mem_fd, uint32_t phys, uint32_t* out);
