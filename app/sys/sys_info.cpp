// Stand-in: the start information and the lens information come with the system
// information services. Until then every field reads 0 and the lens cannot be read.
#include "app/sys/sys_info.h"

int32_t SYS_GetStartFactor() { return 0; }
int32_t SYS_IsErrReboot() { return 0; }
int32_t SYS_IsVGrip() { return 0; }
int32_t SYS_IsBcLock() { return 0; }
int32_t SYS_GetHotCold() { return 0; }
int32_t SYS_GetMediaSel() { return 0; }
int32_t SYS_GetSystemState() { return 0; }
int32_t SYS_IsConfFlag3() { return 0; }
int32_t SYS_WakeCheckCfRemoved() { return 0; }
int32_t SYS_WakeCheckVxRemoved() { return 0; }
int32_t sys_ReadLensInfo(SysLensInfo*) { return -1; }
