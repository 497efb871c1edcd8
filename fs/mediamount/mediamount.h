// The media-mount layer's shared pieces: the media-mount log areas (binary diagnostic logs
// of Fsys, the file manager, media detection and the mount layers in one block of physical
// memory, some mirrored to "/dev/blog_fs"), the fake-media mode of media detection, and the
// media-mount switches set from the backup store.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- log areas -------------------------------------------------------------------------------

// Area ids.
constexpr int32_t MML_AREA_VERSION = 0xF001;
constexpr int32_t MML_AREA_FSYSLOG = 1;        // Fsys error log (mirrored)
constexpr int32_t MML_AREA_FSYSCALLLOG = 2;    // Fsys call log
constexpr int32_t MML_AREA_VXMOUNT = 3;
constexpr int32_t MML_AREA_DETECT = 6;
constexpr int32_t MML_AREA_VXDRVLOG = 12;
constexpr int32_t MML_AREA_DEVERRLOG = 19;     // Fsys persistent device error log (256 bytes)
constexpr int32_t MML_AREA_MMCMOUNT = 20;
constexpr int32_t MML_AREA_MMCDRVLOG = 21;
constexpr int32_t MML_AREA_FMGR = 24;
constexpr int32_t MML_AREA_FMGRERR = 25;

// The memory block: physical address, size, and the layout inside it.
constexpr uint32_t MML_BLOCK_PHYS = 0x12C04000;
constexpr uint32_t MML_BLOCK_SIZE = 153600;
// One log region; the block holds the current region and the previous run's copy, the rest
// is the file system's buffer. The region is 512 bytes larger than the first layout's
// 10,240 so that the device error log area (19) fits beside the others.
constexpr uint32_t MML_REGION_SIZE = 10752;

// Sets up the block and the areas; 0 or 0x80000088. Later calls answer 0 and change nothing.
int32_t MediaMountLog_Init();
int32_t MediaMountLog_Put(int32_t area_id, const void* data, int32_t length);
int32_t MediaMountLog_SetVersion(uint8_t module_id, const char* text);
int32_t MediaMountLog_GetAreaInfo(int32_t area_id, uint32_t* phys, uint8_t** data, uint32_t* size);
// The rest of the block after the two log regions: mapped flag (1: physical memory), address, size.
void MediaMountLog_GetFreeRegion(int32_t* mapped, uint8_t** address, uint32_t* size);
void MediaMountLog_GetMemoryConfig(int32_t* use_mapping, uint32_t* phys, uint32_t* size);
int32_t MediaMountLog_Dump(int32_t area_id);
// 1 when a line of "/proc/modules" begins with the name and a blank, 0 when none, -1 when unreadable.
int32_t MediaMountLog_IsModuleLoaded(const char* name);
// The Fsys layer's 8-bit counter.
uint8_t MediaMountLog_NextCount();
uint8_t MediaMountLog_GetCount();
// The trace print "[%5ld.%06ld] %s" (seconds of the day, microseconds, tag) and the message.
void fsys_TraceTag(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---- media detection: fake mode ----------------------------------------------------------------

// Copies the path into the buffer (at most size - 1 characters and a NUL); in fake modes 1,
// 2 and 5 "/dev/vx" and "/dev/mmca" (alone or followed by '/') swap places. Answers 0.
int32_t MediaDetect_GetFakePath(const char* path, char* out, size_t size);
void MediaDetect_GetFakeType(uint16_t* type, uint16_t* subtype);
void MediaDetect_SetFakeMode(int32_t mode);
int32_t MediaDetect_GetFakeMode();
int32_t MediaDetect_SetDebugFlag(int32_t flags);
// Sets the medium's "file system mounted" flag; Fsys_Mount calls it after a mount.
void MediaDetect_pok_checkfg(const char* device);
// The flag, for the detection layer: 1 set, 0 clear, -1 unknown device.
int32_t MediaDetect_GetPokFlag(const char* device);
void MediaDetect_ClearPokFlag(const char* device);

// ---- media-mount switches -------------------------------------------------------------------------

extern uint32_t g_MediaMount_DebugFlag;
extern uint8_t g_MediaMount_StartTestFlag;
// Power waits of the two slots in milliseconds, kept for the slot power layers; set by the
// Fsys device layer from the backup store at start.
void MediaMountVX_SetPowerOnWait(uint32_t ms);
void MediaMountVX_SetPowerOffWait(uint32_t ms);
void MediaMountMMCP_SetPowerOnWait(uint32_t ms);
void MediaMountMMCP_SetPowerOffWait(uint32_t ms);
uint32_t MediaMountVX_GetPowerOnWait();
uint32_t MediaMountVX_GetPowerOffWait();
uint32_t MediaMountMMCP_GetPowerOnWait();
uint32_t MediaMountMMCP_GetPowerOffWait();
// Two settings of the mount layers that are read and kept nowhere.
void MediaMount_SetUnusedWait1(uint32_t ms);
void MediaMount_SetUnusedWait2(uint32_t ms);
