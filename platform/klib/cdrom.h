// The IDE layer's drive ioctls and the CD-ROM generic packet command (record layout of the
// 2.6 kernel, host-size pointers).
#pragma once

#include "platform/klib/kernel.h"

#define HDIO_DRIVE_RESET 0x031Cu
#define HDIO_DRIVE_CMD 0x031Fu  // u8[4] {command, sector, feature, count}
#define HDIO_SET_DMA 0x0326u
#define CDROM_SEND_PACKET 0x5393u

#define CGC_DATA_WRITE 1
#define CGC_DATA_READ 2
#define CGC_DATA_NONE 3

struct cdrom_generic_command {
    u8 cmd[12];
    u8* buffer;
    u32 buflen;  // in: bytes; out: bytes not moved
    int stat;    // 0: passed; else the drive's sense is in `sense`
    u8* sense;
    u8 data_direction;
    int quiet;
    int timeout;  // milliseconds
    void* reserved;
};
