// The card glue: the device halves of the Fsys device layer for the two card slots, the
// Vexa Card ("/dev/vx", `depend_vx`/`depend_vxcore`/`depend_core`) and the SD/MMC card
// ("/dev/mmca", `depend_mmcp`). The device layer reaches their open, format-time and class
// hooks through its device table (fs/fsys/fsys_dep.h); what other modules call is here.
#pragma once

#include <atomic>
#include <cstdint>

struct FsysDrive;

// Detection's notices (fs/mediamount): the medium is present (1) or gone (0). Gone clears
// the snapshot taken at the last open too, so every hook of an open drive then answers the
// media-check failure until the device is opened again.
void fsysDep_SetMediaExistVX(const char* device, int32_t flag);
void fsysDepMmcp_SetMediaExist(const char* device, int32_t flag);

// Debug flags of the Vexa Card glue (the "vxstat" console command): 0x01 wp, 0x02 ro, 0x04
// bbo and 0x80 fake are ORed into the status flags at every open (and kept in
// g_mountStatVX); 0x08 makes the slot's mount sequence report a media error.
extern std::atomic<uint32_t> g_fsysDepVxcore_DebugFlag;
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
