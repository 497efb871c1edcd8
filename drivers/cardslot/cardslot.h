// cardslot_drv: the Vexa Card slot. The character node "/dev/vx-char" (misc minor 201)
// mounts and unmounts the card and reads its logs; while a card is mounted the block disk
// "vx-driver" ("/dev/vx", partitions "/dev/vx1" to "/dev/vx4") carries its sectors and its
// control requests. Every record starts with a 32-bit status word (0 or a card status);
// the ioctl's own result says only whether the call could be carried out.
#pragma once

#include <stdint.h>

// Character node.
#define VX_IOC_REJECT 0x80047601u
#define VX_IOC_MOUNT 0x80047602u
#define VX_IOC_UNMOUNT 0x80047603u
#define VX_IOC_ERRLOG 0x80047604u
#define VX_IOC_RETRY_LOG 0x80047664u
#define VX_IOC_CLOCK_DELAY 0xC0047665u
#define VX_IOC_FORMAT_PROGRESS 0x80047666u
#define VX_IOC_ERRLOG_AREA 0x80047667u
// Block disk.
#define VX_IOC_FORMAT 0xC0047605u
#define VX_IOC_SLEEP 0x80047606u
#define VX_IOC_WAKE 0x80047607u
#define VX_IOC_POWER_CLASS 0xC0047608u
#define VX_IOC_IFMODE 0xC0047609u
#define VX_IOC_INFO 0x8004760Au
#define VX_IOC_WRITE_STATUS 0x8004760Bu
#define VX_IOC_GET_IFMODE 0x8004760Fu
#define VX_IOC_MODEL_NAME 0x80047610u
#define VX_IOC_ATRB_READ 0x80047611u

#define VX_MOUNT_RECORD_SIZE 72
#define VX_INFO_RECORD_SIZE 120
#define VX_ERRLOG_SIZE 1024
#define VX_ERROR_RECORD_SIZE 128
#define VX_CHAR_MINOR 201
#define VX_DISK_MINOR 141
#define VX_DISK_MINORS 5

// Card status codes of the records.
#define VX_OK 0
#define VX_ERR_PARAM (-1)
#define VX_ERR_NOT_WRITABLE (-2)
#define VX_ERR_REJECTED (-3)
#define VX_ERR_TIMEOUT (-4)
#define VX_ERR_NO_BOOT (-5)
#define VX_ERR_NO_PARTITION (-6)
#define VX_ERR_UNSUPPORTED (-7)
#define VX_ERR_WRITE (-10)
#define VX_ERR_READ (-11)
#define VX_ERR_GONE (-12)
#define VX_ERR_NO_HANDLE (-13)

struct vx_value_rec {
    int32_t status;
    int32_t value;
};
struct vx_format_progress_rec {
    int32_t status;
    uint32_t total;
    uint32_t percent;
};
struct vx_errlog_area_rec {
    int32_t status;
    uint32_t phys;
    uint32_t size;
};
struct vx_atrb_rec {
    int32_t status;
    uint32_t first;
    uint32_t count;
    uint32_t buffer;  // user buffer (a 32-bit address of the target; see vx_main.cpp)
};
struct vx_retry_log_rec {
    int32_t status;
    uint32_t first, second, third, fourth, zero, failed;
};
// The records cross the driver's ioctl boundary: the same bytes for a 32-bit and a 64-bit caller.
static_assert(sizeof(vx_value_rec) == 8 && sizeof(vx_format_progress_rec) == 12 && sizeof(vx_errlog_area_rec) == 12,
              "card slot ioctl records");
static_assert(sizeof(vx_atrb_rec) == 16 && sizeof(vx_retry_log_rec) == 28, "card slot ioctl records");
