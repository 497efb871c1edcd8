// sdhost_drv: the two SD/MMC slots. Each slot has a control node ("/dev/mmca-char" minor
// 205, "/dev/mmcb-char" minor 211) that mounts its cards as one block disk ("/dev/mmca",
// "/dev/mmcb", partitions 1 to 4). Commands are plain numbers; every record starts with a
// 32-bit status (0, or a translated card status: -2 card error or gone, -3 invalid
// argument, -4 not mounted, -5 write-protected, -8 locked, -9 not supported, -10
// initialisation timed out, -1 anything else).
#pragma once

#include <stdint.h>

// Control node.
#define MMCD_IOCTL_MOUNT 1
#define MMCD_IOCTL_UNMOUNT 2
#define MMCD_IOCTL_GET_ERRORLOG 3
#define MMCD_IOCTL_SET_ERRORLOG_AREA 4
#define MMCD_IOCTL_GET_MEDIATYPE 5
#define MMCD_IOCTL_GET_MOUNTINFO 6
#define MMCD_IOCTL_SUSPEND 0xF0
#define MMCD_IOCTL_RESUME 0xF1
#define MMCD_IOCTL_CHECK_PORT 0xF2
#define MMCD_IOCTL_POWER 0xF3
#define MMCD_IOCTL_SET_IODRV 0xF4
#define MMCD_IOCTL_REJECT 0xF5
#define MMCD_IOCTL_SETPARAM 0xF6
// Block disk.
#define MMCD_IOCTL_ERASE 0x101
#define MMCD_IOCTL_SET_FREQ 0x102
#define MMCD_IOCTL_SET_WIDTH 0x103
#define MMCD_IOCTL_CARD_INFO 0x104
#define MMCD_IOCTL_READ_CSD 0x105
#define MMCD_IOCTL_READ_EXT_CSD 0x106
#define MMCD_IOCTL_HC_ERASE 0x107
#define MMCD_IOCTL_VDRV_DEFINE 0x108
#define MMCD_IOCTL_VDRV_REMOVE 0x109
#define MMCD_IOCTL_SLEEP 0x10A
#define MMCD_IOCTL_STANDBY 0x10B
#define MMCD_IOCTL_SET_BASEFREQ 0x10C
#define MMCD_IOCTL_READ_CID 0x10D
#define MMCD_IOCTL_SD_INFO 0x10E

#define MMCD_CARD_INFO_SIZE 64
#define MMCD_SD_INFO_SIZE 112
#define MMCD_SETPARAM_SIZE 36
#define MMCD_SET_IODRV_SIZE 16

// Translated statuses.
#define MMCD_ST_OK 0
#define MMCD_ST_FAIL (-1)
#define MMCD_ST_CARD (-2)
#define MMCD_ST_PARAM (-3)
#define MMCD_ST_NOT_MOUNTED (-4)
#define MMCD_ST_PROTECTED (-5)
#define MMCD_ST_LOCKED (-8)
#define MMCD_ST_UNSUPPORTED (-9)
#define MMCD_ST_INIT_TIMEOUT (-10)

// Internal codes of the driver's layers.
#define MMC_ERR_FAIL (-1)
#define MMC_ERR_STATE (-3)
#define MMC_ERR_TIMEOUT (-4)
#define MMC_ERR_BUSY (-5)
#define MMC_ERR_REJECTED (-6)
#define MMC_ERR_CMD (-1024)
#define MMC_ERR_DATA (-1025)
#define MMC_ERR_RESPONSE (-1026)
#define MMC_ERR_CMD_CONFLICT (-1027)
#define MMC_ERR_UNSUPPORTED (-1028)
#define MMC_ERR_INIT_TIMEOUT (-1030)
#define MMC_ERR_LOCKED (-1031)
#define MMC_ERR_PROTECTED (-1032)
#define MMC_ERR_CHANGED (-1033)
#define MMC_ERR_SLOT_TYPE (-1034)
#define MMC_ERR_RESOURCE (-2048)
#define MMC_ERR_NO_STATE (-2049)
#define MMC_ERR_OTHER_CARDS (-2050)

struct mmcd_erase_rec {
    int32_t status;
    uint32_t first;
    uint32_t count;
};
struct mmcd_errlog_area_rec {
    int32_t status;
    uint32_t phys;
    uint32_t size;
};
struct mmcd_vdrv_rec {
    int32_t status;
    struct {
        uint32_t start;
        uint32_t size;
    } drive[4];
};
// The records cross the driver's ioctl boundary: the same bytes for a 32-bit and a 64-bit caller.
static_assert(sizeof(mmcd_erase_rec) == 12 && sizeof(mmcd_errlog_area_rec) == 12 && sizeof(mmcd_vdrv_rec) == 36,
              "SD host ioctl records");
