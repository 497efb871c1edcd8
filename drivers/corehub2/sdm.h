// The storage device manager: one storage device offered by a translation layer becomes
// the block disk "nflash0" (major 241) and two ranges of character devices on the same
// major, with the partition table read from logical sector 0, the access-lamp list and
// the locks that serialise every call into the translation layer.
#pragma once

#include "drivers/corehub2/nand.h"
#include "platform/klib/blkdev.h"
#include "platform/klib/cdev.h"

#define SDM_MAJOR 241
#define SDM_NAME "nflash"
#define SDM_MAGIC 0x53F84DA9
#define SDM_PARTITIONS 32
#define SDM_BOUNCE 8192

struct sdm_device;
struct sdm_descriptor;

struct sdm_operations {
    int (*xfer_request)(struct sdm_descriptor*, struct request* rq, unsigned int* count);
    int (*read_sectors)(struct sdm_descriptor*, u32 sector, void* buffer, u32 count, int flag, u32* done);
    int (*write_sectors_autoerase)(struct sdm_descriptor*, u32 sector, const void* buffer, u32 count, int mode);
    int (*write_sectors_overwrite)(struct sdm_descriptor*, u32 sector, const void* buffer, u32 count, int mode);
    int (*erase_block)(struct sdm_descriptor*, u32 logical);
    int (*erase_reuse)(struct sdm_descriptor*, u32 sector);
    int (*getpblkid)(struct sdm_descriptor*, u32 sector);
    int (*swapblk)(struct sdm_descriptor*, u32 sector_a, u32 sector_b);
    int (*is_dirty)(struct sdm_descriptor*, u32 sector);
    int (*do_ioctl)(struct sdm_descriptor*, struct sdm_device* dev, unsigned int cmd, unsigned long arg, int block_node);
    int (*media_changed)(struct sdm_descriptor*);
    int (*set_poll)(struct sdm_descriptor*, int mode);
    int (*suspend)(struct sdm_descriptor*, int flag);
    int (*resume)(struct sdm_descriptor*);
};

struct sdm_descriptor {
    u32 sector_size;
    u32 sectors;
    u32 logical_blocks;
    u32 heads;
    u32 sectors_per_track;
    u32 erase_block_size;
    void* owner;
    struct sdm_device* device;
    struct sdm_operations ops;
    struct module* module;
};

struct sdm_partition {
    u32 flags;  // 0 absent; 0x100 | type present
    u32 start;
    u32 sectors;
};

struct sdm_device {
    u32 magic;
    u32 index;
    struct semaphore io_lock;
    struct semaphore file_lock;
    struct sdm_descriptor* descriptor;
    struct gendisk* disk;
    struct request_queue* queue;
    spinlock_t queue_lock;
    // A caller runs the request loop (under queue_lock): requests queued meanwhile, and the
    // rest of the head request, are left to that loop.
    int in_request;
    struct cdev cdev[2];
    int cdev_added;
    u32 partitions;
    struct sdm_partition table[SDM_PARTITIONS];
    s32 strategy[SDM_PARTITIONS];
    u8* bounce;
    u8 lamp[SDM_PARTITIONS];
    u32 lamp_count;
    u32 open_count;
    struct module* owner;
};

int sdm_init(void);
void sdm_cleanup(void);
int sdm_register_device(struct sdm_descriptor* descriptor);
int sdm_unregister_device(struct sdm_descriptor* descriptor);
NAND_EXPORTED int sdm_suspend_device(struct sdm_device* dev, int flag);
NAND_EXPORTED int sdm_resume_device(struct sdm_device* dev);
int sdm_acclamp_add(struct sdm_device* dev, u32 partition);
int sdm_acclamp_del(struct sdm_device* dev, u32 partition);
int sdm_acclamp_stat(struct sdm_device* dev, u32 partition);

// Node ioctl numbers.
#define SDM_IOC_ERASE_REUSE 0xC0045320  // character nodes; on the block node: erase a logical block
#define SDM_IOC_ERASE 0xC0045320
#define SDM_IOC_GETPBLKID 0xC0045321
#define SDM_IOC_SWAPBLK 0xC0045322
#define SDM_IOC_GETSTRATEGY 0xC0045323
#define SDM_IOC_SETSTRATEGY 0xC0045324
#define SDM_IOC_ISDIRTY 0xC0045325
#define SDM_IOC_GETACCLAMP 0xC0045326
#define SDM_IOC_SETACCLAMP 0xC0045327
