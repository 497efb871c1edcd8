// The card glue: the device halves of the Fsys device layer for the two card slots, the
// Vexa Card ("/dev/vx", `depend_vx`/`depend_vxcore`/`depend_core`) and the SD/MMC card
// ("/dev/mmca", `depend_mmcp`). The device layer reaches their open, format-time and class
// hooks through its device table (fs/fsys/fsys_dep.h); what other modules call is here.
#pragma once

#include <atomic>
#include <cstdint>

struct FsysDrive;

// The medium's presence comes from detection (fs/mediamount: fsysDep_SetMediaExistVX,
// fsysDepMmcp_SetMediaExist, and the media records handed to the drives), as do the Vexa Card
// glue's debug flags (g_fsysDepVxcore_DebugFlag); the flags of the last open are kept here.
extern std::atomic<uint32_t> g_mountStatVX;

// The media-status hooks: the snapshot word; 0 also sets "nom" in the drive's status.
int32_t fsysDep_SetMediaStatusVXCore(FsysDrive* drive);
int32_t fsysDepMmcp_SetMediaStatus(FsysDrive* drive);

// The SD/MMC host driver's card information (64 bytes, request 260) and extended
// information (112 bytes, request 270), read on the block device opened read-only: 0;
// 0x80000030 for another size or an unknown device, 0x80010000 when the device cannot be
// opened, 0x80000088 for a failed request, 0x80010002 for a non-zero result. The output
// is zero-filled on failure.
int32_t fsysDepMmcp_GetInfo(const char* name, void* out, uint32_t size);
int32_t fsysDepMmcp_GetMmcpInfo(const char* name, void* out, uint32_t size);

// The class dump hooks: the drivers' error-log areas.
void fsysDep_DumpVX();
void fsysDepMmcp_Dump();
