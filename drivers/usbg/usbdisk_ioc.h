// The USB mass-storage function (Bulk-Only Transport) and its control node
// "/dev/usb/massstorage" (minor 154): user space registers the function, describes the
// logical units, reports media and removes the function; the function answers through
// gadget-core notifications. Built as the module usbdisk_gadget and into corehub_drv.
//
// Records keep the field order of the target's ABI; pointers are host-size.
#pragma once

#include "drivers/usbg/usbg_probe.h"

#define STORAGE_MINOR 154
#define STORAGE_NODE "/dev/usb/massstorage"

#define STORAGE_IOC_REGISTER USBG_IOCTL_REGISTER  // struct usbg_probe_info
#define STORAGE_IOC_REMOVE 0xE001u
#define STORAGE_IOC_INIT 0x4008E400u          // struct storage_init_header
#define STORAGE_IOC_MEDIA_STATUS 0x4008E401u  // struct storage_media_status
#define STORAGE_IOC_MEDIA_ACCESS 0x4008E402u  // u8 out

#define STORAGE_MAX_UNITS 8
#define STORAGE_PATH_MAX 16

// Drive kinds of a unit.
enum storage_kind {
    STORAGE_KIND_CARD = 0,      // card slot driver's card
    STORAGE_KIND_ATA = 1,
    STORAGE_KIND_ATA2 = 2,
    STORAGE_KIND_BLOCK = 3,     // plain block device
    STORAGE_KIND_DVD = 4,       // ATAPI DVD drive
    STORAGE_KIND_HARD = 5,      // the platform disk driver's own commands
    STORAGE_KIND_CARD_NOTYPE = 6,
    STORAGE_KIND_SD = 7,        // SD host driver's card
};

// Media status values.
#define STORAGE_MEDIA_NONE 0
#define STORAGE_MEDIA_INSERTED 1
#define STORAGE_MEDIA_REMOVED 2
#define STORAGE_MEDIA_UNUSABLE 3

// Notification numbers (entries of the probe information's table).
#define STORAGE_NOTIFY_REMOVED 0
#define STORAGE_NOTIFY_STORAGE_IN 1
#define STORAGE_NOTIFY_STORAGE_OUT 2
#define STORAGE_NOTIFY_MEDIA_STATUS 3
#define STORAGE_NOTIFY_EXTCMD 4

struct storage_unit_record {
    const char* path;       // the unit's device node, at most 16 characters
    u32 kind;               // enum storage_kind
    u32 inquiry_length;
    const u8* inquiry;      // standard INQUIRY data (may be null when the length is 0)
    u32 eject_blocks;       // READ FORMAT CAPACITIES after an eject (kind 0)
    u8 block_length[3];     // format-capacity descriptors' block length, big-endian
    u8 reserved0;
    u8 read_only;
    u8 reserved1;
    u8 removal_kind;        // 1 or 2: PREVENT ALLOW MEDIUM REMOVAL is honoured
    u8 cache_flush;         // SYNCHRONIZE CACHE and STOP flush (kinds 1, 2, 5)
    u8 prevent_allowed;
    u8 serial[12];
    u8 reserved2[3];
};

struct storage_trace_settings {
    u32 settings;
    u32 mask;
    u8 reserved[8];
};

struct storage_init_header {
    u32 units;  // 1 to 8
    const struct storage_unit_record* const* records;
    u32 ext_count;  // low byte: 0 or 1
    const u8* const* ext_opcodes;
    const struct storage_trace_settings* trace;
};

struct storage_media_status {
    u32 lun;
    u32 status;
};
