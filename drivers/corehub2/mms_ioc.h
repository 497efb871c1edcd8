// The flash translation layer's ioctls and the record of its physical access, as other drivers
// issue them through the block device (the power management's flash reads).
#pragma once

#include "platform/klib/kernel.h"

// Translation-layer ioctls.
#define MMS_IOC_GETBLOCKSIZE 0x80046D01
#define MMS_IOC_GETPAGESIZE 0x80046D02
#define MMS_IOC_GETNUMPBLOCKS 0x80046D03
#define MMS_IOC_GETSTRATEGY 0x80046D04
#define MMS_IOC_SETSTRATEGY 0x40046D05
#define MMS_IOC_GETNUMBLOCK 0x80046D06
#define MMS_IOC_GETLPTABLE 0x80046D07
#define MMS_IOC_GETUSERAREA 0x80046D08
#define MMS_IOC_SETUSERAREA 0x40046D09
#define MMS_IOC_GETNUMFREEBLOCKS 0x80046D0A
#define MMS_IOC_GETNUMBADBLOCKS 0x80046D0B
#define MMS_IOC_GETFREETABLE 0x80046D0C
#define MMS_IOC_GETBADTABLE 0x80046D0D
#define MMS_IOC_PERASE 0xC0046D80
#define MMS_IOC_PREAD 0xC01C6D81
#define MMS_IOC_PWRITE 0xC01C6D82
#define MMS_IOC_RESET 0x80046D83
#define MMS_IOC_POLLING 0xC0046D84

// The physical access record of MMS_IOC_PREAD and MMS_IOC_PWRITE: 28 bytes on the
// target; the two user addresses are widened to the host's pointers (the record never
// leaves the process), the order and the other fields as defined.
struct mms_phys_record {
    u32 address;  // physical block << block shift | sector
    u32 area;     // 0 data, else extra
    u32 data_length;
    void __user* data;
    u32 extra_length;
    void __user* extra;
    s32 result;
};
