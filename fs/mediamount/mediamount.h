// The media-mount layer: the media-mount log areas (binary diagnostic logs of Fsys, the file
// manager, media detection and the mount layers in one block of physical memory, some
// mirrored to "/dev/blog_fs"), media detection (insertion and removal of the cards, fake
// mode), the power and mount sequences of the two card slots, and the media-mount switches
// set from the backup store.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/posix/gpio_node.h"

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
// Gives the block back and forgets the areas, as a power-off does: the next Init lays them
// out again, with their markers, in the memory it then finds.
void MediaMountLog_Term();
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

// ---- the device layer's shared pieces ------------------------------------------------------------

// The backup-store glue: set `set` (1..241) of one-byte items read into / written from
// `buffer` (host order); the number of items, -1 on a store error, -2 for an unknown set.
int32_t fsysDepBackup_Read(int32_t set, void* buffer, uint32_t size);
int32_t fsysDepBackup_Write(int32_t set, void* buffer, uint32_t size);
int32_t fsysDepBackup_Flush(int32_t set);

// Detection's notices to the card glue: the medium is present (1) or gone (0). Gone clears the
// snapshot taken at the last open too, so every hook of an open drive then answers the
// media-check failure until the device is opened again. The glue hands each slot's record
// (word 0 the medium present, word 1 the snapshot) to its drive as the card record.
void fsysDep_SetMediaExistVX(const char* device, int32_t flag);
void fsysDepMmcp_SetMediaExist(const char* device, int32_t flag);
std::atomic<uint16_t>* MediaDetect_VxMediaRecord();
std::atomic<uint16_t>* MediaDetect_MmcMediaRecord();

// Debug flags of the Vexa Card glue (the "vxstat" console command): 0x01 wp, 0x02 ro, 0x04
// bbo and 0x80 fake are ORed into the status flags at every open (and kept in
// g_mountStatVX); 0x08 makes the slot's mount sequence report a media error.
extern std::atomic<uint32_t> g_fsysDepVxcore_DebugFlag;

// Fsys's persistent device error log (area MML_AREA_DEVERRLOG), which the mount sequences
// write to as well: Fsys hands its entry down when it prepares the log (fsysDep_ErrLogInit).
// Until then, as before the log is prepared, an entry is not recorded.
using MediaMountDeviceErrorLog = int32_t (*)(const char* device, uint16_t kind, uint16_t error, uint32_t a, uint32_t b);
void MediaMount_SetDeviceErrorLog(MediaMountDeviceErrorLog entry);

// ---- media detection ----------------------------------------------------------------------------

// A client's callback: the device name and its status word (bit 0 medium present, bits
// 8-15 the removal count). Runs on the detection worker thread.
using MediaDetectCallBack = int32_t (*)(const char* device, uint16_t status);

// Operation codes: category in the high byte (0x100 in/out detection; 0x200 and 0x300 have
// no rows), 1 start, 2 stop, 3 get status, 4 check in the low byte.
constexpr int32_t MD_CODE_INOUT = 0x100;
constexpr int32_t MD_OP_START = 1;
constexpr int32_t MD_OP_STOP = 2;
constexpr int32_t MD_OP_STATUS = 3;
constexpr int32_t MD_OP_CHECK = 4;

// Start answers the status word after start (0 on a parameter error), stop the word after
// stop, get status the current word, check 1 while detection of the medium runs.
int32_t MediaDetect_StartInOutDetect(const char* device, MediaDetectCallBack callback);
int32_t MediaDetect_StopInOutDetect(const char* device);
int32_t MediaDetect_GetInOutDetectStatus(const char* device);
int32_t MediaDetect_CheckInOutDetect(const char* device);
int32_t MediaDetect_StartKind2(const char* device, MediaDetectCallBack callback);
int32_t MediaDetect_StopKind2(const char* device);
int32_t MediaDetect_GetStatusKind2(const char* device);
int32_t MediaDetect_CheckKind2(const char* device);
int32_t MediaDetect_StartKind3(const char* device, MediaDetectCallBack callback);
int32_t MediaDetect_StopKind3(const char* device);
int32_t MediaDetect_GetStatusKind3(const char* device);
int32_t MediaDetect_CheckKind3(const char* device);
int32_t MediaDetectCommon_Start(const char* device, int32_t code, std::atomic<MediaDetectCallBack>* slot);
int32_t MediaDetectCommon_Stop(const char* device, int32_t code);
int32_t MediaDetectCommon_GetStatus(const char* device, int32_t code);
int32_t MediaDetectCommon_Check(const char* device, int32_t code);
// The callback slot of {code, device} in the callback table, or null.
std::atomic<MediaDetectCallBack>* MediaDetectCommon_SearchCallBackInfo(int32_t code, const char* device);
void MediaDetect_DumpLog();
// Puts detection back as a power-on finds it, once its machine's threads have ended (the
// worker and the GPIO observer belong to the machine: the next start makes them anew and
// samples the next machine's slots): no medium started or seen, no callback, no reject
// device open, the glue's media records and the mounted flags cleared.
void MediaDetect_End();
extern const char g_MediaDetectVersion[];
int32_t MediaDetect_GetDebugFlag();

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

// ---- GPIO pins and pin-control registers of the card slots ----------------------------------------

// Requests of "/dev/gpio" and the record every one of them takes: selector 0 names one pin,
// 1 the pins of `mask` in the port; the level of a read and the mode of a set-mode follow it.
constexpr unsigned long MEDIA_GPIO_OPEN = posix::kGpioNodeOpen;
constexpr unsigned long MEDIA_GPIO_CLOSE = posix::kGpioNodeClose;
constexpr unsigned long MEDIA_GPIO_READ = posix::kGpioNodeRead;
constexpr unsigned long MEDIA_GPIO_SETMODE = posix::kGpioNodeSetMode;
constexpr int32_t MEDIA_GPIO_MODE_HIGH = posix::kGpioNodeModeHigh;
constexpr int32_t MEDIA_GPIO_MODE_LOW = posix::kGpioNodeModeLow;
using MediaGpioPin = posix::GpioNodePin;
using MediaGpioValue = posix::GpioNodeValue;

// Each answers 0, or -1 with errno set.
int32_t MediaGpio_Open(int fd, const MediaGpioPin& pin);
int32_t MediaGpio_Close(int fd, const MediaGpioPin& pin);
int32_t MediaGpio_SetMode(int fd, const MediaGpioPin& pin, int32_t mode);
int32_t MediaGpio_Read(int fd, const MediaGpioPin& pin, int32_t* level);
// Open, set the mode and close one pin on an open "/dev/gpio".
int32_t MediaGpio_SetPinMode(int fd, int32_t port, uint8_t pin, int32_t mode);
// One word written through a page mapping of "/dev/mem" (descriptor open read-write);
// false when the page cannot be mapped.
bool MediaMount_Write32(int mem_fd, uint32_t phys, uint32_t value);

// ---- slot power and mount -----------------------------------------------------------------------

// Results: high byte the operation, low byte the outcome.
constexpr int32_t MEDIA_MOUNT_OK = 0x100;
constexpr int32_t MEDIA_MOUNT_ALREADY = 0x101;
constexpr int32_t MEDIA_MOUNT_NO_MEDIA = 0x102;
constexpr int32_t MEDIA_MOUNT_MEDIA_ERR = 0x104;
constexpr int32_t MEDIA_MOUNT_CARD_ERR1 = 0x105;
constexpr int32_t MEDIA_MOUNT_CARD_ERR2 = 0x107;
constexpr int32_t MEDIA_MOUNT_FAILED = 0x1FF;
constexpr int32_t MEDIA_UNMOUNT_OK = 0x200;
constexpr int32_t MEDIA_UNMOUNT_NOT_MOUNTED = 0x201;
constexpr int32_t MEDIA_UNMOUNT_FAILED = 0x2FF;
// Detail codes kept with a result.
constexpr int32_t MEDIA_DETAIL_REMOVED = 0x1000;
constexpr int32_t MEDIA_DETAIL_OPEN = 0x2000;
constexpr int32_t MEDIA_DETAIL_ALREADY = 0x3000;
constexpr int32_t MEDIA_DETAIL_NOT_MOUNTED = 0x4000;
constexpr int32_t MEDIA_DETAIL_REQUEST = 0x5000;
constexpr int32_t MEDIA_DETAIL_INIT = 0x6000;
constexpr int32_t MEDIA_DETAIL_UNKNOWN_ID = 0x7000;

constexpr int32_t MEDIA_MMCP_DEVICE_ID = 0xB01;

// Trace bits of g_MediaMount_DebugFlag: 0x4 sequence entry and exit, 0x8 Vexa Card details,
// 0x80 SD/MMC details.
extern const char g_MediaMountVersion[];

// Vexa Card slot.
int32_t SequenceMediaMountVX(const char* device);
int32_t SequenceMediaUnMountVX(const char* device);
// 0 done, -1 failed, -2 the card went away during a power wait.
int32_t SequencePowerOnOffVX(const char* device, int32_t on);
void MediaMountVX_SetMediaExist(const char* device, int32_t flag);
int32_t MediaMountVX_GetMediaExist();
int32_t MediaMountVX_GetDeviceType(const char* device);
// 1 registered, 0 driver module not loaded, -1 failed.
int32_t MediaMountVX_SetErrLogArea(uint32_t phys, uint32_t size);
// The drive-current override in mA (0 none) and the keep-power flag of the debug console.
void MediaMountVX_SetDrvCurrent(uint8_t milliamps);
void MediaMountVX_SetKeepPower(int32_t on);
void MediaMountVX_DumpLog();
// The slot as a power-on finds it: not yet set up, no medium, no power-off to wait out, no
// override of the debug console.
void MediaMountVX_End();

// SD/MMC slot, by device id (0xB01).
int32_t MediaMountMMCP(int32_t id);
int32_t MediaUnMountMMCP(int32_t id);
int32_t SequencePowerOnOffMMCP(int32_t id, int32_t on, int32_t no_wait);
int32_t MmcdIoctlMount(int32_t id);
int32_t MmcdIoctlUnmount(int32_t id);
int32_t MmcdIoctlGetMediaType(int32_t id, uint8_t* out_type);
int32_t MediaMountMMCP_SetErrLogArea(uint32_t phys, uint32_t size, const char* device);
void MediaMountMMCP_SetMediaExist(const char* block_device, int32_t flag);
int32_t MediaMountMMCP_GetMediaExist(const char* block_device);
int32_t MediaMount_SetPinFunction(int32_t id, int32_t on);
int32_t MediaMount_SetGpio(int32_t id, int32_t on);
void MediaMountMMCP_DumpLog();
void MediaMountMMCP_End();

// The "mm" command of the Fsys debug console: "mm vx ..." and "mm mmcp ...".
int32_t MediaMount_DebugCommand(int32_t argc, const char* const* argv);
void MediaMount_DumpLog();
// The media-mount layer as a power-on finds it, once its machine's threads have ended:
// detection (MediaDetect_End), both slots, the debug switches and the log (MediaMountLog_Term).
void MediaMount_End();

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
