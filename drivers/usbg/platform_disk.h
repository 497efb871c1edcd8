// The platform disk driver's commands as the mass-storage function issues them (drive
// kind 5): ioctl numbers and records, host-size pointers.
#pragma once

#include "platform/klib/kernel.h"

#define HARD_IOC_READ 0x225u
#define HARD_IOC_WRITE 0x235u
#define HARD_IOC_STANDBY 0x2E0u     // argument: the time limit
#define HARD_IOC_IDLE 0x2E1u        // argument: the time limit
#define HARD_IOC_FLUSH 0x2EAu       // struct storage_hard_result
#define HARD_IOC_OPEN_CHECK 0x6801u // no argument
#define HARD_IOC_CAPACITY 0x20Bu    // struct storage_hard_result: the last sector number
#define HARD_TIMEOUT 20000u

struct storage_hard_xfer {
    u32 driver[2];
    u32 sector_low;
    u32 sector_high;
    void* buffer;
    u32 sectors;  // of 512 bytes
    u32 timeout;
};

struct storage_hard_result {
    u32* result;
    u32 timeout;
};

// The card drivers' information ioctls the function reads at a medium's start.
#define CARD_IOC_INFO 0x8004760Au  // 120 bytes: status, media-type flags, capacity, ..., write protect, system information
#define CARD_INFO_SIZE 120
#define CARD_INFO_SYSTEM 24        // offset of the 96 bytes of system information
#define SD_IOC_CARD_INFO 0x104u    // 64 bytes: status ... write protection at 57-59, group protection at 61
#define SD_CARD_INFO_SIZE 64
