// Start and wake information that the companion processor leaves in configuration area
// 8, and the lens and mount firmware information.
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
// 0 when the companion processor woke the camera and the card was not removed, else 1.
int32_t SYS_WakeCheckCfRemoved();
int32_t SYS_WakeCheckVxRemoved();

struct SysLensInfo {
    uint32_t major;
    uint32_t minor;
    uint32_t model;
    uint32_t region;
};
// Reads the lens and mount information; -1 when it cannot be read.
int32_t sys_ReadLensInfo(SysLensInfo* out);
