// The flash translation layer: the OneNAND as a linear device of logical erase blocks,
// with bad blocks, free-block choice and power-loss repair, registered with the storage
// device manager.
#pragma once

#include "drivers/corehub2/mms_ioc.h"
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

// The translation layer's ioctls and their records: mms_ioc.h.
