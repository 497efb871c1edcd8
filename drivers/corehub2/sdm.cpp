// Storage device manager: partitions, character devices, the block disk and its request
// queue, the access-lamp list, and the node-level ioctls of the storage manager.
#include "drivers/corehub2/sdm.h"

#include "platform/bytes/byte_order.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

#define SDM_SECTOR 512
#define SDM_CHUNK 8  // sectors per translation-layer call of the character path
#define SDM_PART_PRESENT 0x100
#define SDM_TABLE_SIGNATURE 0x36343238u
#define SDM_TABLE_VERSION 0x30302E31u
#define SDM_TABLE_ENTRIES 30

static struct sdm_device sdm_dev;
static int sdm_initialised;
static struct semaphore sdm_devices_sem;

// ---- partitions -----------------------------------------------------------------------------------

static void sdm_setup_partition(struct sdm_device* dev) {
    struct sdm_descriptor* d = dev->descriptor;
    u8* sector0 = dev->bounce + SDM_BOUNCE / 2;
    u32 count = 0;
    u32 n;
    u32 j;

    down(&dev->io_lock);
    memset(dev->strategy, 0, sizeof dev->strategy);
    memset(dev->table, 0, sizeof dev->table);
    dev->lamp_count = 0;
    dev->table[0].flags = SDM_PART_PRESENT;
    dev->table[0].start = 0;
    dev->table[0].sectors = d->sectors;
    dev->partitions = 1;
    if (d->ops.read_sectors(d, 0, sector0, 1, 1, &count) != 0) goto out;
    n = ByteOrder_ReadLE32(sector0 + 8);
    if (ByteOrder_ReadLE32(sector0) != SDM_TABLE_SIGNATURE || ByteOrder_ReadLE32(sector0 + 4) != SDM_TABLE_VERSION || n > SDM_TABLE_ENTRIES) goto out;
    for (j = 0; j < n; j++) {
        const u8* e = sector0 + 32 + 16 * j;
        u32 start = ByteOrder_ReadLE32(e);
        u32 length = ByteOrder_ReadLE32(e + 4);
        u32 first;
        u32 sectors;

        if (!(e[12] & 1) || length == 0 || start % SDM_SECTOR || length % SDM_SECTOR) continue;
        first = start / SDM_SECTOR;
        sectors = length / SDM_SECTOR;
        if (first >= d->sectors || sectors > d->sectors || first + sectors > d->sectors) continue;
        dev->table[j + 1].flags = SDM_PART_PRESENT | e[8];
        dev->table[j + 1].start = first;
        dev->table[j + 1].sectors = sectors;
    }
    dev->partitions = SDM_PARTITIONS;
out:
    up(&dev->io_lock);
}

static int part_present(struct sdm_device* dev, u32 p) { return p < dev->partitions && (dev->table[p].flags & SDM_PART_PRESENT); }

// ---- access lamp ------------------------------------------------------------------------------------

int sdm_acclamp_add(struct sdm_device* dev, u32 partition) {
    u32 i;

    for (i = 0; i < dev->lamp_count; i++) {
        if (dev->lamp[i] == partition) return 0;
    }
    if (dev->lamp_count >= SDM_PARTITIONS) return -EINVAL;
    if (down_interruptible(&dev->io_lock)) return -ERESTARTSYS;
    dev->lamp[dev->lamp_count++] = (u8)partition;
    up(&dev->io_lock);
    return 0;
}

int sdm_acclamp_del(struct sdm_device* dev, u32 partition) {
    u32 i;

    for (i = 0; i < dev->lamp_count; i++) {
        if (dev->lamp[i] != partition) continue;
        if (down_interruptible(&dev->io_lock)) return -ERESTARTSYS;
        dev->lamp[i] = dev->lamp[--dev->lamp_count];
        up(&dev->io_lock);
        return 0;
    }
    return 0;
}

int sdm_acclamp_stat(struct sdm_device* dev, u32 partition) {
    u32 i;

    for (i = 0; i < dev->lamp_count; i++) {
        if (dev->lamp[i] == partition) return 1;
    }
    return 0;
}

static void sdm_acclamp(struct sdm_device* dev, u32 sector) {
    int i;

    for (i = (int)dev->lamp_count - 1; i >= 0; i--) {
        u32 p = dev->lamp[i];
        if (part_present(dev, p) && sector >= dev->table[p].start && sector - dev->table[p].start < dev->table[p].sectors) {
            acclamp(1);
            return;
        }
    }
    acclamp(0);
}

static void sdm_acclamp_off(struct sdm_device* dev) {
    (void)dev;
    acclamp(0);
}

// ---- character devices --------------------------------------------------------------------------------

static u32 sdm_part_of(struct inode* inode) { return iminor(inode) & 0x7F; }

static int sdm_open(struct inode* inode, struct file* file) {
    struct sdm_device* dev = &sdm_dev;
    u32 p = sdm_part_of(inode) - dev->index * SDM_PARTITIONS;
    int rc = -ENODEV;

    down(&sdm_devices_sem);
    if (dev->magic == SDM_MAGIC && part_present(dev, p)) {
        dev->open_count++;
        file->private_data = dev;
        rc = 0;
    }
    up(&sdm_devices_sem);
    return rc;
}

static int sdm_close(struct inode* inode, struct file* file) {
    (void)inode;
    (void)file;
    down(&sdm_devices_sem);
    if (sdm_dev.open_count) sdm_dev.open_count--;
    up(&sdm_devices_sem);
    return 0;
}

static u32 file_part(struct file* file) { return sdm_part_of(file->f_inode) - sdm_dev.index * SDM_PARTITIONS; }

static loff_t sdm_lseek(struct file* file, loff_t offset, int whence) {
    struct sdm_device* dev = (struct sdm_device*)file->private_data;
    u32 p = file_part(file);
    loff_t size;
    loff_t pos;

    if (down_interruptible(&dev->file_lock)) return -ERESTARTSYS;
    size = (loff_t)dev->table[p].sectors * SDM_SECTOR;
    switch (whence) {
    case 0: pos = offset; break;
    case 1: pos = file->f_pos + offset; break;
    case 2: pos = size + offset; break;
    default: up(&dev->file_lock); return -EINVAL;
    }
    if (pos < 0 || pos > size) {
        up(&dev->file_lock);
        return -EINVAL;
    }
    file->f_pos = pos;
    up(&dev->file_lock);
    return pos;
}

// The first chunk ends at the next multiple of 8 sectors; later ones are 8 sectors.
static u32 chunk_of(u32 sector, u32 left) {
    u32 n = SDM_CHUNK - (sector % SDM_CHUNK);
    return n < left ? n : left;
}

static ssize_t sdm_read(struct file* file, char __user* buffer, size_t count, loff_t* ppos) {
    struct sdm_device* dev = (struct sdm_device*)file->private_data;
    struct sdm_descriptor* d = dev->descriptor;
    u32 p = file_part(file);
    loff_t size;
    loff_t pos = *ppos;
    size_t done = 0;
    u32 skip;
    u32 sector;

    if (!access_ok(VERIFY_WRITE, buffer, count)) return -EFAULT;
    if (down_interruptible(&dev->file_lock)) return -ERESTARTSYS;
    size = (loff_t)dev->table[p].sectors * SDM_SECTOR;
    if (pos >= size) {
        up(&dev->file_lock);
        return 0;
    }
    if ((loff_t)count > size - pos) count = (size_t)(size - pos);
    sector = dev->table[p].start + (u32)(pos / SDM_SECTOR);
    skip = (u32)(pos % SDM_SECTOR);
    while (done < count) {
        u32 sectors_left = (u32)((skip + (count - done) + SDM_SECTOR - 1) / SDM_SECTOR);
        u32 n = chunk_of(sector, sectors_left);
        size_t take = (size_t)n * SDM_SECTOR - skip;
        u32 got = 0;
        int rc;

        if (take > count - done) take = count - done;
        if (down_interruptible(&dev->io_lock)) {
            up(&dev->file_lock);
            return -ERESTARTSYS;
        }
        rc = d->ops.read_sectors(d, sector, dev->bounce, n, 0, &got);
        up(&dev->io_lock);
        if (copy_to_user(buffer + done, dev->bounce + skip, take)) {
            up(&dev->file_lock);
            return -EFAULT;
        }
        if (rc < 0) {
            up(&dev->file_lock);
            return -EIO;
        }
        done += take;
        sector += n;
        skip = 0;
    }
    *ppos = pos + (loff_t)done;
    up(&dev->file_lock);
    return (ssize_t)done;
}

static ssize_t sdm_write(struct file* file, const char __user* buffer, size_t count, loff_t* ppos) {
    struct sdm_device* dev = (struct sdm_device*)file->private_data;
    struct sdm_descriptor* d = dev->descriptor;
    u32 p = file_part(file);
    int autoerase = iminor(file->f_inode) >= 128;
    loff_t size;
    loff_t pos = *ppos;
    size_t whole;
    size_t done = 0;
    u32 sector;
    int rc;

    if (!access_ok(VERIFY_READ, buffer, count)) return -EFAULT;
    if (pos % SDM_SECTOR) return -EINVAL;
    if (down_interruptible(&dev->file_lock)) return -ERESTARTSYS;
    size = (loff_t)dev->table[p].sectors * SDM_SECTOR;
    if (pos >= size) {
        up(&dev->file_lock);
        return -ENOSPC;
    }
    if ((loff_t)count > size - pos) count = (size_t)(size - pos);
    sector = dev->table[p].start + (u32)(pos / SDM_SECTOR);
    whole = count / SDM_SECTOR;
    while (done < count) {
        u32 n;
        size_t bytes;

        if (whole) {
            n = chunk_of(sector, (u32)whole);
            bytes = (size_t)n * SDM_SECTOR;
            if (copy_from_user(dev->bounce, buffer + done, bytes)) {
                up(&dev->file_lock);
                return -EFAULT;
            }
        } else {
            n = 1;
            bytes = count - done;
            if (copy_from_user(dev->bounce, buffer + done, bytes)) {
                up(&dev->file_lock);
                return -EFAULT;
            }
            memset(dev->bounce + bytes, 0xFF, SDM_SECTOR - bytes);
        }
        down(&dev->io_lock);
        rc = autoerase ? d->ops.write_sectors_autoerase(d, sector, dev->bounce, n, dev->strategy[p])
                       : d->ops.write_sectors_overwrite(d, sector, dev->bounce, n, dev->strategy[p]);
        up(&dev->io_lock);
        if (rc < 0) {
            up(&dev->file_lock);
            return -EIO;
        }
        done += bytes;
        if (whole) whole -= n;
        sector += n;
    }
    done = (done + SDM_SECTOR - 1) / SDM_SECTOR * SDM_SECTOR;
    *ppos = pos + (loff_t)done;
    up(&dev->file_lock);
    return (ssize_t)done;
}

static int sdm_ioctl(struct inode* inode, struct file* file, unsigned int cmd, unsigned long arg) {
    struct sdm_device* dev = (struct sdm_device*)file->private_data;
    struct sdm_descriptor* d = dev->descriptor;
    u32 p = sdm_part_of(inode) - dev->index * SDM_PARTITIONS;
    u32 __user* user = (u32 __user*)arg;
    u32 value;
    u32 pair[2];
    int rc;

    if (down_interruptible(&dev->file_lock)) return -ERESTARTSYS;
    switch (cmd) {
    case SDM_IOC_ERASE_REUSE:
    case SDM_IOC_GETPBLKID:
    case SDM_IOC_ISDIRTY:
        if (get_user(value, user)) {
            rc = -EFAULT;
            break;
        }
        if (value >= dev->table[p].sectors) {
            rc = -EINVAL;
            break;
        }
        if ((cmd == SDM_IOC_ERASE_REUSE && !d->ops.erase_reuse) || (cmd == SDM_IOC_GETPBLKID && !d->ops.getpblkid) ||
            (cmd == SDM_IOC_ISDIRTY && !d->ops.is_dirty)) {
            rc = -EIO;
            break;
        }
        if (down_interruptible(&dev->io_lock)) {
            rc = -ERESTARTSYS;
            break;
        }
        value += dev->table[p].start;
        if (cmd == SDM_IOC_ERASE_REUSE) rc = d->ops.erase_reuse(d, value);
        else if (cmd == SDM_IOC_GETPBLKID) rc = d->ops.getpblkid(d, value);
        else rc = d->ops.is_dirty(d, value);
        up(&dev->io_lock);
        rc = put_user((u32)rc, user);
        break;
    case SDM_IOC_SWAPBLK:
        if (copy_from_user(pair, user, sizeof pair)) {
            rc = -EFAULT;
            break;
        }
        if (pair[0] >= dev->table[p].sectors || pair[1] >= dev->table[p].sectors) {
            rc = -EINVAL;
            break;
        }
        if (!d->ops.swapblk) {
            rc = -EIO;
            break;
        }
        if (down_interruptible(&dev->io_lock)) {
            rc = -ERESTARTSYS;
            break;
        }
        rc = d->ops.swapblk(d, pair[0] + dev->table[p].start, pair[1] + dev->table[p].start);
        up(&dev->io_lock);
        rc = put_user((u32)rc, user);
        break;
    case SDM_IOC_GETSTRATEGY:
        rc = put_user((u32)dev->strategy[p], user);
        break;
    case SDM_IOC_SETSTRATEGY:
        if (get_user(value, user)) {
            rc = -EFAULT;
            break;
        }
        dev->strategy[p] = (s32)value;
        rc = 0;
        break;
    default:
        rc = d->ops.do_ioctl ? d->ops.do_ioctl(d, dev, cmd, arg, 0) : -ENOTTY;
        break;
    }
    up(&dev->file_lock);
    return rc;
}

static const struct file_operations sdm_fops = {
    THIS_MODULE, sdm_lseek, sdm_read, sdm_write, NULL, sdm_ioctl, NULL, sdm_open, sdm_close,
};

static int sdm_cdev_register(struct sdm_device* dev) {
    dev_t first = MKDEV(SDM_MAJOR, dev->index * SDM_PARTITIONS);
    dev_t second = MKDEV(SDM_MAJOR, 128 + dev->index * SDM_PARTITIONS);
    int rc;

    cdev_init(&dev->cdev[0], &sdm_fops);
    cdev_init(&dev->cdev[1], &sdm_fops);
    rc = cdev_add(&dev->cdev[0], first, SDM_PARTITIONS);
    if (!rc) {
        rc = cdev_add(&dev->cdev[1], second, SDM_PARTITIONS);
        if (rc) cdev_del(&dev->cdev[0]);
    }
    if (rc) {
        nand_dbg(NAND_DBG_ERROR, "<3>%s: cdev_add() failed.\n", SDM_NAME);
        return rc;
    }
    dev->cdev_added = 1;
    return 0;
}

static void sdm_cdev_unregister(struct sdm_device* dev) {
    if (!dev->cdev_added) return;
    cdev_del(&dev->cdev[1]);
    cdev_del(&dev->cdev[0]);
    dev->cdev_added = 0;
    dev->partitions = 0;
    memset(dev->table, 0, sizeof dev->table);
}

// ---- block device ---------------------------------------------------------------------------------------

static int sdmblk_open(struct inode* inode, struct file* file) {
    (void)inode;
    (void)file;
    down(&sdm_devices_sem);
    sdm_dev.open_count++;
    up(&sdm_devices_sem);
    return 0;
}

static int sdmblk_release(struct inode* inode, struct file* file) {
    (void)inode;
    (void)file;
    down(&sdm_devices_sem);
    if (sdm_dev.open_count) sdm_dev.open_count--;
    up(&sdm_devices_sem);
    return 0;
}

static int sdmblk_getgeo(struct block_device* bdev, struct hd_geometry* geo) {
    struct sdm_descriptor* d = sdm_dev.descriptor;

    geo->cylinders = (u16)d->logical_blocks;
    geo->heads = (u8)d->heads;
    geo->sectors = (u8)d->sectors_per_track;
    geo->start = (u32)bdev->bd_start;
    return 0;
}

static int sdm_media_changed(struct gendisk* disk) {
    struct sdm_device* dev = (struct sdm_device*)disk->private_data;
    struct sdm_descriptor* d = dev->descriptor;

    return d->ops.media_changed ? d->ops.media_changed(d) : 0;
}

static int sdm_revalidate(struct gendisk* disk) {
    struct sdm_device* dev = (struct sdm_device*)disk->private_data;

    sdm_setup_partition(dev);
    set_capacity(disk, dev->descriptor->sectors);
    return 0;
}

static int sdmblk_ioctl(struct inode* inode, struct file* file, unsigned int cmd, unsigned long arg) {
    struct sdm_device* dev = &sdm_dev;
    struct sdm_descriptor* d = dev->descriptor;
    u32 p = iminor(inode) - dev->index * SDM_PARTITIONS;
    u32 __user* user = (u32 __user*)arg;
    u32 value;
    int rc;

    (void)file;
    if (down_interruptible(&dev->file_lock)) return -ERESTARTSYS;
    switch (cmd) {
    case SDM_IOC_ERASE:
        if (get_user(value, user)) {
            rc = -EFAULT;
            break;
        }
        if (!d->ops.erase_block) {
            rc = -EIO;
            break;
        }
        if (down_interruptible(&dev->io_lock)) {
            rc = -ERESTARTSYS;
            break;
        }
        rc = d->ops.erase_block(d, value & 0xFFFF);
        up(&dev->io_lock);
        rc = put_user((u32)rc, user);
        break;
    case SDM_IOC_GETACCLAMP:
        rc = put_user((u32)sdm_acclamp_stat(dev, p), user);
        break;
    case SDM_IOC_SETACCLAMP:
        rc = arg ? sdm_acclamp_add(dev, p) : sdm_acclamp_del(dev, p);
        break;
    default:
        rc = d->ops.do_ioctl ? d->ops.do_ioctl(d, dev, cmd, arg, 1) : -ENOTTY;
        if (rc == 1) {
            up(&dev->file_lock);
            check_disk_change(inode->i_bdev);
            return 0;
        }
        break;
    }
    up(&dev->file_lock);
    return rc;
}

static const struct block_device_operations sdmblk_fops = {
    sdmblk_open, sdmblk_release, sdmblk_ioctl, sdm_media_changed, sdm_revalidate, sdmblk_getgeo, THIS_MODULE,
};

static void sdmblk_complete(struct request* rq, int uptodate, unsigned long sectors) {
    if (!end_that_request_first(rq, uptodate, (int)sectors)) {
        blkdev_dequeue_request(rq);
        end_that_request_last(rq, uptodate);
    }
}

// Runs with the queue lock held; drops it around each call into the translation layer.
static void sdmblk_request(struct request_queue* q) {
    struct sdm_device* dev = (struct sdm_device*)q->queuedata;
    struct sdm_descriptor* d = dev->descriptor;
    struct request* rq;

    if (dev->in_request) return;
    dev->in_request = 1;
    while ((rq = elv_next_request(q)) != NULL) {
        unsigned int count = 0;
        int rc;

        if (!blk_fs_request(rq)) {
            sdmblk_complete(rq, 0, rq->nr_sectors);
            continue;
        }
        spin_unlock_irq(q->queue_lock);
        down(&dev->io_lock);
        sdm_acclamp(dev, (u32)rq->sector);
        rc = d->ops.xfer_request(d, rq, &count);
        up(&dev->io_lock);
        spin_lock_irq(q->queue_lock);
        if (count) sdmblk_complete(rq, 1, count);
        if (rc < 0 && elv_next_request(q) == rq) sdmblk_complete(rq, 0, rq->nr_sectors);
    }
    dev->in_request = 0;
    sdm_acclamp_off(dev);
}

static int sdmblk_flush(struct request_queue* q, struct gendisk* disk, sector_t* error_sector) {
    (void)q;
    (void)disk;
    (void)error_sector;
    return 0;
}

static int sdmblk_register(struct sdm_device* dev) {
    struct sdm_descriptor* d = dev->descriptor;
    struct gendisk* disk = alloc_disk(SDM_PARTITIONS);

    if (!disk) {
        nand_dbg(NAND_DBG_ERROR, "<3>%s: alloc_disk() failed\n", "sdmblk_register");
        return -ENOMEM;
    }
    spin_lock_init(&dev->queue_lock);
    dev->in_request = 0;
    dev->queue = blk_init_queue(sdmblk_request, &dev->queue_lock);
    if (!dev->queue) {
        put_disk(disk);
        return -ENOMEM;
    }
    dev->queue->queuedata = dev;
    blk_queue_hardsect_size(dev->queue, SDM_SECTOR);
    blk_queue_max_sectors(dev->queue, 2 * (d->erase_block_size / SDM_SECTOR));
    blk_queue_max_phys_segments(dev->queue, ONENAND_MAX_SG);
    blk_queue_max_hw_segments(dev->queue, ONENAND_MAX_SG);
    blk_queue_issue_flush_fn(dev->queue, sdmblk_flush);
    disk->major = SDM_MAJOR;
    disk->first_minor = (int)(dev->index * SDM_PARTITIONS);
    disk->fops = &sdmblk_fops;
    disk->queue = dev->queue;
    disk->private_data = dev;
    snprintf(disk->disk_name, sizeof disk->disk_name, SDM_NAME "%d", (int)dev->index);
    set_capacity(disk, d->sectors);
    dev->disk = disk;
    add_disk(disk);
    return 0;
}

static void sdmblk_unregister(struct sdm_device* dev) {
    if (!dev->disk) return;
    del_gendisk(dev->disk);
    blk_cleanup_queue(dev->queue);
    put_disk(dev->disk);
    dev->disk = NULL;
    dev->queue = NULL;
}

// ---- registration --------------------------------------------------------------------------------------

int sdm_init(void) {
    int rc;

    sema_init(&sdm_devices_sem, 1);
    sdm_dev.index = 0;
    rc = register_blkdev(SDM_MAJOR, SDM_NAME);
    if (rc) {
        nand_dbg(NAND_DBG_ERROR, "<3>%s: register_blkdev() failed.\n", SDM_NAME);
        return rc;
    }
    sdm_initialised = 1;
    return 0;
}

void sdm_cleanup(void) {
    unregister_blkdev(SDM_MAJOR, SDM_NAME);
    down(&sdm_devices_sem);
    if (sdm_dev.magic == SDM_MAGIC) {
        sdm_cdev_unregister(&sdm_dev);
        sdmblk_unregister(&sdm_dev);
        if (sdm_dev.descriptor) sdm_dev.descriptor->device = NULL;
    }
    up(&sdm_devices_sem);
    sdm_initialised = 0;
}

int sdm_register_device(struct sdm_descriptor* descriptor) {
    struct sdm_device* dev = &sdm_dev;
    int rc;

    if (!sdm_initialised) {
        nand_dbg(NAND_DBG_ERROR, "<3>SDM wasn't initialized successfully\n");
        return -ENODEV;
    }
    down(&sdm_devices_sem);
    if (dev->magic == SDM_MAGIC) {
        up(&sdm_devices_sem);
        nand_dbg(NAND_DBG_ERROR, "<3>sdm: number of devices exceed\n");
        return -ENODEV;
    }
    dev->magic = SDM_MAGIC;
    up(&sdm_devices_sem);
    sema_init(&dev->io_lock, 1);
    sema_init(&dev->file_lock, 1);
    dev->descriptor = descriptor;
    dev->owner = descriptor->module;
    dev->open_count = 0;
    dev->bounce = (u8*)kmalloc(SDM_BOUNCE, GFP_KERNEL | GFP_DMA);
    if (!dev->bounce) {
        dev->magic = 0;
        return -ENOMEM;
    }
    sdm_setup_partition(dev);
    rc = sdm_cdev_register(dev);
    if (!rc) {
        rc = sdmblk_register(dev);
        if (rc) sdm_cdev_unregister(dev);
    }
    if (rc) {
        kfree(dev->bounce);
        dev->bounce = NULL;
        dev->magic = 0;
        return rc;
    }
    descriptor->device = dev;
    return 0;
}

int sdm_unregister_device(struct sdm_descriptor* descriptor) {
    struct sdm_device* dev = &sdm_dev;

    down(&sdm_devices_sem);
    if (dev->magic == SDM_MAGIC && dev->descriptor == descriptor) {
        kfree(dev->bounce);
        dev->bounce = NULL;
        sdm_cdev_unregister(dev);
        sdmblk_unregister(dev);
        dev->magic = 0;
    }
    up(&sdm_devices_sem);
    return 0;
}

int sdm_suspend_device(struct sdm_device* dev, int flag) {
    down(&dev->io_lock);
    if (dev->descriptor->ops.suspend) dev->descriptor->ops.suspend(dev->descriptor, flag);
    return 0;
}
EXPORT_SYMBOL(sdm_suspend_device);

int sdm_resume_device(struct sdm_device* dev) {
    struct sdm_descriptor* d = dev->descriptor;

    if (d->ops.set_poll) d->ops.set_poll(d, 0);
    if (d->ops.resume) d->ops.resume(d);
    up(&dev->io_lock);
    return 0;
}
EXPORT_SYMBOL(sdm_resume_device);
