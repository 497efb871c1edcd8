// Block devices: disks, request queues, bios and the kernel's own block requests.
//
// A disk registered with add_disk appears in the device switch under the platform's node
// names (the disk "nflash0" as "/dev/nflasha0" for the whole disk and "/dev/nflasha<N>"
// for partition N). A read or write of a node becomes file-system requests on the disk's
// queue, whose pages lie in the DMA zone; the caller waits until they complete (writes go
// through at once: the layer keeps no cache). Partitions come from the platform's
// partition table in sector 0, read at add_disk and after every media change.
#pragma once

#include "platform/klib/dma.h"
#include "platform/klib/fs.h"
#include "platform/klib/list.h"
#include "platform/klib/spinlock.h"

typedef u64 sector_t;

struct gendisk;
struct request_queue;
struct request;

struct block_device {
    struct gendisk* bd_disk;
    unsigned int bd_part_no;  // 0: the whole disk
    sector_t bd_start;        // first sector of the partition on the disk
    sector_t bd_sectors;
};

// The geometry request's record (32-bit user layout).
struct hd_geometry {
    u8 heads;
    u8 sectors;
    u16 cylinders;
    u32 start;
};
#define HDIO_GETGEO 0x0301
#define BLKGETSIZE 0x1260   // unsigned long out: sectors (32-bit user word)
#define BLKFLSBUF 0x1261
#define BLKSSZGET 0x1268    // int out: hardware sector size

struct block_device_operations {
    int (*open)(struct inode*, struct file*);
    int (*release)(struct inode*, struct file*);
    int (*ioctl)(struct inode*, struct file*, unsigned int, unsigned long);
    int (*media_changed)(struct gendisk*);
    int (*revalidate_disk)(struct gendisk*);
    int (*getgeo)(struct block_device*, struct hd_geometry*);
    struct module* owner;
};

struct bio_vec {
    struct page* bv_page;
    unsigned int bv_len;
    unsigned int bv_offset;
};

struct bio {
    struct bio* bi_next;
    sector_t bi_sector;
    unsigned short bi_vcnt;
    unsigned short bi_idx;  // first segment not yet completed
    unsigned int bi_size;   // bytes not yet completed
    struct bio_vec* bi_io_vec;
    // Bios a kernel user submits (submit_bio):
    struct block_device* bi_bdev;
    unsigned long bi_flags;  // BIO_UPTODATE
    unsigned long bi_rw;
    unsigned short bi_max_vecs;
    // Called as the bio's bytes complete; returns 1 while bytes are left (bi_size).
    int (*bi_end_io)(struct bio* bio, unsigned int bytes_done, int error);
    void* bi_private;
};
#define BIO_UPTODATE 0
#define BIO_RW_SYNC 4
#define bio_flagged(bio, flag) (((bio)->bi_flags & (1UL << (flag))) != 0)

#define bio_iovec_idx(bio, idx) (&((bio)->bi_io_vec[(idx)]))
#define bio_for_each_segment(bvl, bio, i) \
    for (i = (bio)->bi_idx; bvl = bio_iovec_idx((bio), (i)), i < (bio)->bi_vcnt; i++)
#define rq_for_each_bio(_bio, rq) \
    if ((rq->bio)) for (_bio = (rq)->bio; _bio; _bio = _bio->bi_next)

#define REQ_RW 0x1u
#define REQ_CMD 0x2u  // a file-system request

struct request {
    struct list_head queuelist;
    unsigned int cmd_flags;
    struct request_queue* q;
    struct gendisk* rq_disk;
    sector_t sector;               // next sector to transfer
    unsigned long nr_sectors;      // sectors left
    unsigned int current_nr_sectors;  // sectors left in the current segment
    struct bio* bio;               // first bio not yet completed
    char* buffer;                  // the current segment's data
    int errors;
    void* end_io_data;             // the layer's
};
#define rq_data_dir(rq) ((rq)->cmd_flags & REQ_RW)
#define blk_fs_request(rq) (((rq)->cmd_flags & REQ_CMD) != 0)
#define READ 0
#define WRITE 1

typedef void(request_fn_proc)(struct request_queue* q);
typedef int(issue_flush_fn_t)(struct request_queue* q, struct gendisk* disk, sector_t* error_sector);

struct request_queue {
    struct list_head queue_head;
    request_fn_proc* request_fn;
    spinlock_t* queue_lock;
    issue_flush_fn_t* issue_flush_fn;
    void* queuedata;
    unsigned short hardsect_size;
    unsigned int max_sectors;
    unsigned short max_phys_segments;
    unsigned short max_hw_segments;
};

struct gendisk {
    int major;
    int first_minor;
    int minors;
    char disk_name[32];
    const struct block_device_operations* fops;
    struct request_queue* queue;
    void* private_data;
    sector_t capacity;
    void* layer;  // the block layer's own record
};

int register_blkdev(unsigned int major, const char* name);  // major 0: a free one is returned
int unregister_blkdev(unsigned int major, const char* name);
struct gendisk* alloc_disk(int minors);
void add_disk(struct gendisk* disk);
void del_gendisk(struct gendisk* disk);
void put_disk(struct gendisk* disk);
static inline void set_capacity(struct gendisk* disk, sector_t sectors) { disk->capacity = sectors; }
static inline sector_t get_capacity(struct gendisk* disk) { return disk->capacity; }
// Runs the disk's media-change check: a changed medium is revalidated and its partitions
// read again. Returns 1 when the medium had changed.
int check_disk_change(struct block_device* bdev);

// Kernel users of a block node (a driver reading the flash): the node opened by its path
// and held by `holder` alone; ERR_PTR(-EBUSY) when another holder has it, the open's error
// otherwise. Requests go to the disk's driver as from the node's file.
struct block_device* open_bdev_excl(const char* path, int flags, void* holder);
void close_bdev_excl(struct block_device* bdev);
int ioctl_by_bdev(struct block_device* bdev, unsigned int cmd, unsigned long arg);

// Bios of a kernel user: a bio with room for `nr_vecs` pages; pages are added in order and
// the bio goes to the disk of its block device (bi_sector counts from the partition's
// start). A bio past the partition's end fails with -EIO. submit_bio returns once the
// disk's driver has completed it and bi_end_io has run.
struct bio* bio_alloc(gfp_t flags, int nr_vecs);
void bio_put(struct bio* bio);
// The bytes added (len), or 0 when the bio is full.
int bio_add_page(struct bio* bio, struct page* page, unsigned int len, unsigned int offset);
void submit_bio(int rw, struct bio* bio);

struct request_queue* blk_init_queue(request_fn_proc* fn, spinlock_t* lock);
void blk_cleanup_queue(struct request_queue* q);
void blk_queue_hardsect_size(struct request_queue* q, unsigned short size);
void blk_queue_max_sectors(struct request_queue* q, unsigned int sectors);
void blk_queue_max_phys_segments(struct request_queue* q, unsigned short segments);
void blk_queue_max_hw_segments(struct request_queue* q, unsigned short segments);
void blk_queue_issue_flush_fn(struct request_queue* q, issue_flush_fn_t* fn);

// Queue lock held for these four.
struct request* elv_next_request(struct request_queue* q);
void blkdev_dequeue_request(struct request* rq);
// Completes `nr_sectors` of the request; 1 while sectors remain, else 0.
int end_that_request_first(struct request* rq, int uptodate, int nr_sectors);
void end_that_request_last(struct request* rq, int uptodate);
// The current segment; dequeues and ends the request when it was the last.
void end_request(struct request* rq, int uptodate);

// Maps the request's remaining segments; returns the entries used.
int blk_rq_map_sg(struct request_queue* q, struct request* rq, struct scatterlist* sg);
