// Files, character devices, poll and user copies.
//
// A node registered by a driver is served through the product's device switch: an open of
// the node path makes a `struct file` whose operations are the driver's, and the device
// switch's read/write/ioctl/poll/close calls them. User memory is the caller's memory;
// the copies check it and report -EFAULT instead of faulting.
#pragma once

#include <fcntl.h>
#include <poll.h>

#include "platform/klib/kernel.h"
#include "platform/klib/wait.h"

struct module;
struct inode;
struct file;
struct poll_table_struct;
struct vm_area_struct;

#define FMODE_READ 0x1
#define FMODE_WRITE 0x2

struct file_operations {
    struct module* owner;
    loff_t (*llseek)(struct file*, loff_t, int);
    ssize_t (*read)(struct file*, char __user*, size_t, loff_t*);
    ssize_t (*write)(struct file*, const char __user*, size_t, loff_t*);
    unsigned int (*poll)(struct file*, struct poll_table_struct*);
    int (*ioctl)(struct inode*, struct file*, unsigned int, unsigned long);
    long (*unlocked_ioctl)(struct file*, unsigned int, unsigned long);
    int (*open)(struct inode*, struct file*);
    int (*release)(struct inode*, struct file*);
    // A user mapping of the file (mmap of its node): the area's range is the user's, the
    // driver maps page frames into it with remap_pfn_range.
    int (*mmap)(struct file*, struct vm_area_struct*) = nullptr;
};

struct block_device;
struct inode {
    dev_t i_rdev;
    void* i_private;
    struct block_device* i_bdev;  // block nodes: the partition opened
};

struct file {
    const struct file_operations* f_op;
    unsigned int f_flags;  // O_NONBLOCK, O_ACCMODE ...
    unsigned int f_mode;   // FMODE_*
    loff_t f_pos;
    void* private_data;
    struct inode* f_inode;
};

#define MINORBITS 20
#define MKDEV(ma, mi) (((dev_t)(ma) << MINORBITS) | (dev_t)(mi))
#define MAJOR(dev) ((unsigned int)((dev) >> MINORBITS))
#define MINOR(dev) ((unsigned int)((dev) & ((1U << MINORBITS) - 1)))
static inline unsigned iminor(const struct inode* inode) { return MINOR(inode->i_rdev); }
static inline unsigned imajor(const struct inode* inode) { return MAJOR(inode->i_rdev); }

// ---- poll ---------------------------------------------------------------------------------------

typedef struct poll_table_struct poll_table;
// Ties the file to the queue: a wake-up of the queue re-evaluates the file's poll.
void poll_wait(struct file* filp, wait_queue_head_t* wq, poll_table* table);

// ---- character devices ------------------------------------------------------------------------

// Major 0 asks for a free major, which is returned.
int register_chrdev(unsigned int major, const char* name, const struct file_operations* fops);
void unregister_chrdev(unsigned int major, const char* name);

// ---- user copies ---------------------------------------------------------------------------------

#define VERIFY_READ 0
#define VERIFY_WRITE 1
bool klib_access_ok(int type, const void __user* address, unsigned long size);
#define access_ok(type, address, size) klib_access_ok(type, address, size)
// Both return the number of bytes NOT copied (0 on success).
unsigned long copy_to_user(void __user* to, const void* from, unsigned long n);
unsigned long copy_from_user(void* to, const void __user* from, unsigned long n);
#define put_user(value, ptr)                                                               \
    ({                                                                                     \
        __typeof__(*(ptr)) klib_pu_v = (value);                                            \
        copy_to_user((ptr), &klib_pu_v, sizeof klib_pu_v) != 0 ? -EFAULT : 0;              \
    })
#define get_user(var, ptr)                                                                 \
    ({                                                                                     \
        __typeof__(*(ptr)) klib_gu_v{};                                                    \
        int klib_gu_rc = copy_from_user(&klib_gu_v, (ptr), sizeof klib_gu_v) != 0 ? -EFAULT : 0; \
        (var) = klib_gu_v;                                                                 \
        klib_gu_rc;                                                                        \
    })

// Kernel calls with kernel buffers lift the user-address limit; here user memory is the
// caller's memory, so the limit has nothing to lift.
typedef struct {
    unsigned long seg;
} mm_segment_t;
#define KERNEL_DS (mm_segment_t{0})
#define USER_DS (mm_segment_t{1})
static inline mm_segment_t get_fs(void) { return USER_DS; }
static inline void set_fs(mm_segment_t fs) { (void)fs; }

// ---- kernel opens ---------------------------------------------------------------------------------

// Opens a node (or file) by path from the kernel: the file's operations forward to the
// node, its inode names the block device of a block node (i_bdev, null otherwise).
// ERR_PTR(-errno) on failure.
struct file* filp_open(const char* path, int flags, int mode);
int filp_close(struct file* filp, void* owner);
// Size in bytes of the block device behind a block inode; 0 for others.
loff_t i_size_read(const struct inode* inode);

// ---- ioctl numbers (direction, size, type, number) -------------------------------------------------

#define KLIB_IOC_NONE 0U
#define KLIB_IOC_WRITE 1U
#define KLIB_IOC_READ 2U
#define KLIB_IOC(dir, type, nr, size) \
    (((dir) << 30) | ((unsigned)(size) << 16) | ((unsigned)(type) << 8) | (unsigned)(nr))
#define KLIB_IO(type, nr) KLIB_IOC(KLIB_IOC_NONE, type, nr, 0)
#define KLIB_IOR(type, nr, T) KLIB_IOC(KLIB_IOC_READ, type, nr, sizeof(T))
#define KLIB_IOW(type, nr, T) KLIB_IOC(KLIB_IOC_WRITE, type, nr, sizeof(T))
#define KLIB_IOWR(type, nr, T) KLIB_IOC(KLIB_IOC_READ | KLIB_IOC_WRITE, type, nr, sizeof(T))
#define KLIB_IOC_NR(cmd) ((cmd) & 0xFFU)
#define KLIB_IOC_TYPE(cmd) (((cmd) >> 8) & 0xFFU)
#define KLIB_IOC_SIZE(cmd) (((cmd) >> 16) & 0x3FFFU)
#define KLIB_IOC_DIR(cmd) ((cmd) >> 30)
