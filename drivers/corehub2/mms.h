// The flash translation layer: the OneNAND as a linear device of logical erase blocks,
// with bad blocks, free-block choice and power-loss repair, registered with the storage
// device manager.
#pragma once

#include "drivers/corehub2/sdm.h"

#define MMS_MAGIC 0x4D6DE3F1
#define MMS_PENDING_MAX 8

struct mms_pending {
    u16 physical;
    u16 logical;
};

struct mms_device {
    u32 magic;
    struct onenand_device* onenand;
    u32 media_changed;
    u32 strategy;
    u32 size;
    u32 logical_blocks;
    struct mms_tables t;
    u8* met;  // one byte a block: what the table build found it to be (free or bad), while it runs
    u8* sector_buffer;  // 512 bytes, DMA zone
    u8 extra[16];
    struct sdm_descriptor descriptor;
    struct mms_pending pending[MMS_PENDING_MAX];
    int pending_count;
    u32 random_state;
};

NAND_EXPORTED struct mms_device* mms_register_nand_device(struct onenand_device* onenand);
NAND_EXPORTED int mms_unregister_nand_device(struct mms_device* mms);
int mms_sdmblk_do_ioctl(struct sdm_descriptor* d, struct sdm_device* sdm, unsigned int cmd, unsigned long arg,
                        int block_node);
// The table build into the instance's tables, then the pending moves (mms_get_tables and
// mms_load_tables share it).
void mms_load_tables(struct mms_device* mms);
// A block found bad leaves the free table and enters the bad one (once).
void mms_table_bad(struct mms_device* mms, unsigned int block);
void mms_table_free(struct mms_device* mms, unsigned int block);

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
