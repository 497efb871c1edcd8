// cardslot_drv: module load and unload, the bus device and its probe, the character node
// and the block disk with their ioctls, and the block request path with its DMA lists.
#include "drivers/cardslot/vx_local.h"
#include "drivers/cardslot/vx_wl.h"
#include "platform/klib/amba.h"
#include "platform/klib/dma.h"
#include "platform/klib/gpio.h"
#include "platform/klib/interrupt.h"
#include "platform/klib/io.h"
#include "platform/klib/miscdevice.h"
#include "platform/klib/module.h"
#include "platform/klib/sched.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

#include <string.h>

// Room for 3072 / 12 = 256 descriptors of three 32-bit words, the same number as VX_SG_ENTRIES, so
// a request that uses up the scatter table still fits the list.
#define VX_LL_AREA_SIZE 3072
#define VX_SG_ENTRIES 256
// Largest request the queue hands over: 2048 sectors of 512 bytes, or 1 MiB.
#define VX_MAX_SECTORS 2048

// State of the one bus device, allocated by vx_probe and freed by vx_remove. The descriptor,
// scatter and page lists are scratch space shared by the block, ioctl and wireless paths, so a
// path must hold vxd_cmd_sem from building a list until its transfer has ended.
struct VxdlDevice {
    struct request_queue* queue;
    struct gendisk* disk;
    // Interrupt flags saved by vxdl_extractflg_check between its save and restore.
    unsigned long irq_state;
    const struct block_device_operations* fops;
    struct amba_device* bus_dev;
    struct vx_handle* handle_area;
    u32* ll_area;
    struct scatterlist* sg_area;
    int sg_count;
    // Opens of the current disk; vxdl_disk_release sets it back to 0.
    int open_count;
    // Points at the probe's buffer or at the area user space gave; the two static pointers below
    // own the memory, not this field.
    u8* errlog_adrs;
    u32 errlog_size;
    vx_wl_callback* callbacks;  // the wireless-transfer callbacks: suspend, resume, reject
    // Allocated by vx_init after the probe and freed by vx_exit, not by vx_free_areas.
    struct page** page_list;
    int page_count;       // pages pinned for the caller's buffer of the current transfer
    int page_direction;   // its direction: 0 read from the card (the pages are written)
};

// Set once vx_probe has succeeded and cleared by vx_remove. Entry points read it afresh, and most
// of them treat NULL as no device.
static struct VxdlDevice* vxdl_device;
static u8* vxd_intr_errlog_adrs;  // the probe's log buffer, until user space gives an area
static u8* vxd_user_errlog_map;    // the mapped area user space gave
static struct amba_device* vxd_amba_dev;
// Where more than one is taken the order is vxd_mnt_sem, vxd_wl_sem, vxd_cmd_sem, released in
// reverse. New code must keep this order or it can deadlock against the request function and the
// ioctls.
static struct semaphore vxd_cmd_sem, vxd_mnt_sem, vxd_wl_sem;
// Also the request queue's own lock, so the block layer enters vx_request with it held.
static spinlock_t vx_queue_lock;
static struct qirumisc_dev vx_disk_entry;
// Callers inside the request function and the ioctls (under vx_queue_lock). Once the
// unload has begun they leave without the card, and it frees nothing before they are gone.
static int vx_unloading, vx_callers;
// vx_exit sleeps here until vx_callers drops to 0.
static wait_queue_head_t vx_callers_wq;

// Counts the caller in, or returns -ENODEV once the unload has begun. Flag and count are handled
// under one lock: a caller is either counted before vx_exit sets the flag, and waited for, or it
// sees the flag. A successful call must be paired with vx_leave.
static int vx_enter(void) {
    unsigned long flags;
    spin_lock_irqsave(&vx_queue_lock, flags);
    int going = vx_unloading;
    if (!going) ++vx_callers;
    spin_unlock_irqrestore(&vx_queue_lock, flags);
    return going ? -ENODEV : 0;
}

// Must come after the caller's last use of the device record and the semaphores, since vx_exit may
// free the record as soon as the count is 0.
static void vx_leave(void) {
    unsigned long flags;
    spin_lock_irqsave(&vx_queue_lock, flags);
    if (--vx_callers == 0) wake_up_all(&vx_callers_wq);
    spin_unlock_irqrestore(&vx_queue_lock, flags);
}

// ---- block disk ------------------------------------------------------------------------------

static int vx_open(struct inode* inode, struct file* filp) {
    (void)inode;
    filp->private_data = vxdl_device;
    if (vxdl_device) vxdl_device->open_count++;
    return 0;
}

// The opens count for the disk of the mount: a file of a disk an unmount let go is not
// counted against the next one.
static int vx_release(struct inode* inode, struct file* filp) {
    (void)filp;
    struct VxdlDevice* dev = vxdl_device;
    // A count of 0 here means the opens were already wiped by vxdl_disk_release; going on would
    // make it negative.
    if (dev == NULL || dev->open_count <= 0) return 0;
    if (inode && inode->i_bdev && inode->i_bdev->bd_disk != dev->disk) return 0;
    dev->open_count--;
    return 0;
}

static int vx_ioctl(struct inode* inode, struct file* filp, unsigned int cmd, unsigned long arg);

static const struct block_device_operations vx_fops = {vx_open, vx_release, vx_ioctl, NULL, NULL, NULL, NULL};

// Returns 1 when the media state is 0. vx_request calls this with interrupts already off, and the
// save and restore pair leaves them off afterwards.
static int vxdl_extractflg_check(struct VxdlDevice* dev) {
    local_irq_save(dev->irq_state);
    int gone = vxd_media_state == 0;
    local_irq_restore(dev->irq_state);
    return gone;
}

// One descriptor per scatter entry; the list lives in the device record's list area.
static void vxdl_make_ll(struct VxdlDevice* dev, struct scatterlist* sg, int count, u32* list) {
    for (int i = 0; i < count; ++i) {
        u32* d = list + 3 * i;
        d[0] = sg_dma_address(&sg[i]);
        // The link is the bus address of the following descriptor, because the controller follows
        // it and not the CPU.
        d[1] = virt_to_bus(list + 3 * (i + 1));
        // The length is counted in 32-bit words: a 4096-byte segment gives 1024. Burst code 7 is
        // what vxdl_burst_code picks for multiples of 64 bytes, which whole sectors are.
        d[2] = VX_LL_VALID | VX_LL_CHAIN | (7u << VX_LL_BURST_SHIFT) | ((sg_dma_len(&sg[i]) / 4) & VX_LL_WORDS_MASK);
    }
    // The loop chained the last entry to one that was not filled in, so its link and chain bit are
    // cleared here. Without the count test an empty list would index in front of the array.
    if (count > 0) {
        list[3 * (count - 1) + 1] = 0;
        list[3 * (count - 1) + 2] &= ~VX_LL_CHAIN;
    }
    (void)dev;
}

// Builds the list from the scatter entries vx_request has just mapped and passes its bus address
// on. A direction other than 0 writes to the card. The caller holds vxd_cmd_sem, as the list area
// is shared.
static int vxdl_transfer(struct VxdlDevice* dev, u32 sector, u32 count, int direction) {
    vxdl_make_ll(dev, dev->sg_area, dev->sg_count, dev->ll_area);
    u32 list = virt_to_bus(dev->ll_area);
    return direction ? vxd_write_lba(sector, count, list) : vxd_read_lba(sector, count, list);
}

// Ends a whole request with an error. Needs the queue lock. The request is dequeued first, then
// completed in a loop because end_that_request_first returns nonzero while parts of it remain.
static void vx_fail_request(struct request* rq) {
    blkdev_dequeue_request(rq);
    while (end_that_request_first(rq, 0, (int)rq->nr_sectors)) {
    }
    end_that_request_last(rq, 0);
}

// Drains the queue, one transfer per request. It is entered and left with the queue lock held, but
// gives the lock up while it waits for the semaphores and while the card works, as both can sleep.
static void vx_request(struct request_queue* q) {
    struct VxdlDevice* dev = (struct VxdlDevice*)q->queuedata;
    struct request* rq;
    // With the flag set the requests are failed at once, without being counted as a caller and
    // without touching the semaphores vx_exit may hold.
    if (vx_unloading) {
        while ((rq = elv_next_request(q)) != NULL) vx_fail_request(rq);
        return;
    }
    // Counted by hand: the queue lock is already held here, and vx_enter would try to take it
    // again.
    ++vx_callers;
    spin_unlock_irq(q->queue_lock);
    down(&vxd_wl_sem);
    down(&vxd_cmd_sem);
    spin_lock_irq(q->queue_lock);
    // elv_next_request leaves the request on the queue. It stays there until dequeued below, so
    // one that is only partly completed comes up again on the next pass.
    while ((rq = elv_next_request(q)) != NULL) {
        // The unload flag is tested again for each request because it may have been set while this
        // function slept on a semaphore or a transfer.
        if (!blk_fs_request(rq) || vx_unloading || vxdl_extractflg_check(dev)) {
            vx_fail_request(rq);
            continue;
        }
        int write = rq_data_dir(rq) ? 1 : 0;
        dev->sg_count = blk_rq_map_sg(q, rq, dev->sg_area);
        // The descriptors are built from sg_count entries, so a mapping that returns any other
        // number, 0 included, cannot be used and fails the request.
        if (dev->sg_count <= 0 || dma_map_sg(&dev->bus_dev->dev, dev->sg_area, dev->sg_count,
                                             write ? DMA_TO_DEVICE : DMA_FROM_DEVICE) != dev->sg_count) {
            vx_fail_request(rq);
            continue;
        }
        // Read while the lock is still held; the transfer below runs without it.
        u32 sector = (u32)rq->sector, count = (u32)rq->nr_sectors;
        spin_unlock_irq(q->queue_lock);
        int r = vxdl_transfer(dev, sector, count, write);
        spin_lock_irq(q->queue_lock);
        if (r != 0) {
            // The file system sees I/O errors from here on: this request and every one queued.
            while ((rq = elv_next_request(q)) != NULL) vx_fail_request(rq);
            break;
        }
        // A return of 0 means nothing of the request is left, and only then may it be dequeued and
        // finished.
        if (!end_that_request_first(rq, 1, (int)count)) {
            blkdev_dequeue_request(rq);
            end_that_request_last(rq, 1);
        }
    }
    spin_unlock_irq(q->queue_lock);
    up(&vxd_cmd_sem);
    up(&vxd_wl_sem);
    // The block layer expects its lock back on return, and the count is changed under the same
    // lock. The semaphores are already released, so vx_exit finds them free when the count reaches
    // 0.
    spin_lock_irq(q->queue_lock);
    if (--vx_callers == 0) wake_up_all(&vx_callers_wq);
}

// ---- descriptor lists of a caller's buffer ----------------------------------------------------

#define VX_PAGE_LIST_SIZE 1024
// With 8-byte pointers 1024 / 8 = 128 pages, which is 512 KiB of 4 KiB pages when the buffer
// starts on a page boundary.
#define VX_PAGE_LIST_MAX ((int)(VX_PAGE_LIST_SIZE / sizeof(struct page*)))
#define VX_LL_MAX (VX_LL_AREA_SIZE / 12)

// Picks the largest burst that divides the length evenly: 512 gives 7, 96 gives 5, 48 gives 3, and
// 20 falls through to 0.
static u32 vxdl_burst_code(u32 length) {
    return length % 64 == 0 ? 7u : length % 32 == 0 ? 5u : length % 16 == 0 ? 3u : 0u;
}

// Control word of one descriptor. The length goes in as 32-bit words, so 4096 bytes become 1024; a
// length that is not a multiple of 4 loses its remainder here. `chained` must be 0 for the last
// descriptor.
static u32 vxdl_control(u32 length, int chained) {
    return VX_LL_VALID | (chained ? VX_LL_CHAIN : 0) | vxdl_burst_code(length) << VX_LL_BURST_SHIFT |
           ((length / 4) & VX_LL_WORDS_MASK);
}

// The card's data unit: 2 KiB on a card of 2 KiB units, else a sector.
static u32 vxdl_round_length(u32 length) {
    // Without a mounted card the unit falls back to a sector. A length of 513 becomes 1024 with
    // 512-byte units and 2048 with 2 KiB units; 0 stays 0 and is left to the callers to reject.
    struct vx_handle* h = vxproal_handle();
    u32 unit = h != NULL && (h->media_flags & VX_MT_2K) ? 2048 : 512;
    return (length + unit - 1) / unit * unit;
}

// Pins the pages of a user buffer, writable when the card is read into it. -EINVAL for a
// range that wraps around or needs more pages than the page list holds, -EFAULT when not
// every page could be pinned (those that were are let go).
int vxdl_get_user_pages(struct page** list, int* count, int direction, unsigned long address, u32 length) {
    int need, got;
    struct mm_struct* mm = klib_current_mm();
    *count = 0;
    // Has to come before the page count below, which means nothing for a range that wraps.
    if (address + length < address) return -EINVAL;
    // The offset into the first page counts too: with 4 KiB pages, 200 bytes starting at offset
    // 4000 give (200 + 4000 + 4095) / 4096 = 2 pages.
    need = (int)((length + (address % PAGE_SIZE) + PAGE_SIZE - 1) / PAGE_SIZE);
    if (need > VX_PAGE_LIST_MAX) return -EINVAL;
    // get_user_pages needs the address space held at least for reading while it walks it.
    down_read(&mm->mmap_sem);
    got = get_user_pages(get_current(), mm, address & PAGE_MASK, need, direction == 0, 0, list, NULL);
    up_read(&mm->mmap_sem);
    // `got` can also be a negative error; the release loop then does not run at all. The count is
    // still 0 in either case, so a later vxdl_put_user_pages does nothing.
    if (got != need) {
        for (int i = 0; i < got; ++i) page_cache_release(list[i]);
        return -EFAULT;
    }
    *count = need;
    return 0;
}

// Lets the pinned pages go after the transfer; a page the card wrote is marked dirty first.
static void vxdl_put_user_pages(struct VxdlDevice* dev) {
    // With a page count of 0 this does nothing, which lets callers run it after a kernel buffer as
    // well as after a user buffer. It must wait until the card is done, since the pin is what
    // keeps the pages in place.
    for (int i = 0; i < dev->page_count; ++i) {
        if (dev->page_direction == 0) set_page_dirty_lock(dev->page_list[i]);
        page_cache_release(dev->page_list[i]);
    }
    // Keeps a second call from releasing the same pages twice.
    dev->page_count = 0;
}

static u32 vxdl_page_bus(struct page* page) { return virt_to_bus(page_address(page)); }

// A user buffer in place, page by page: pages that follow one another in the bus's view
// share a descriptor of at most 256 KiB.
int vxdl_make_ll_of_user_area(struct VxdlDevice* dev, int direction, unsigned long address, u32 length, int round) {
    // Result is the finished list in the list area, with the pages left pinned. On success the
    // caller must run vxdl_put_user_pages after the transfer; on an error nothing stays pinned.
    u32* list = dev->ll_area;
    u32 offset = (u32)(address % PAGE_SIZE), left, cur_len;
    int n = 0, r;
    // Rounding happens before the pinning so that the pages also cover the tail added to fill the
    // last unit.
    if (round) length = vxdl_round_length(length);
    if (length == 0) return -EINVAL;
    r = vxdl_get_user_pages(dev->page_list, &dev->page_count, direction, address, length);
    if (r) return r;
    dev->page_direction = direction;
    // The first page gives only what lies behind the offset. With 4 KiB pages, 5000 bytes at
    // offset 1000 start with a piece of 3096, leaving 1904 for the second page.
    cur_len = PAGE_SIZE - offset < length ? (u32)PAGE_SIZE - offset : length;
    list[0] = vxdl_page_bus(dev->page_list[0]) + offset;
    left = length - cur_len;
    for (int p = 1; p < dev->page_count; ++p) {
        u32 bus = vxdl_page_bus(dev->page_list[p]);
        // Closes the current descriptor when another full page could take it past the maximum, or
        // when the page does not begin where the piece so far ends. The bound assumes a full page
        // even if the last one is used in part.
        if (cur_len + PAGE_SIZE > VX_LL_MAX_BYTES || bus != list[3 * n] + cur_len) {
            list[3 * n + 1] = virt_to_bus(list + 3 * (n + 1));
            list[3 * n + 2] = vxdl_control(cur_len, 1);
            ++n;
            list[3 * n] = bus;
            cur_len = 0;
        }
        // Pages after the first are filled from their start, and the last takes what is left. At
        // worst each page has its own descriptor, so 128 pages stay well inside the 256 the list
        // area holds.
        u32 take = left < PAGE_SIZE ? left : (u32)PAGE_SIZE;
        cur_len += take;
        left -= take;
    }
    // The last descriptor is written after the loop, as only now is it known to have no successor.
    list[3 * n + 1] = 0;
    list[3 * n + 2] = vxdl_control(cur_len, 0);
    for (int p = 0; p < dev->page_count; ++p) {
        void* page = page_address(dev->page_list[p]);
        if (direction) vxd_os_flush_cache(page, PAGE_SIZE);
        else vxd_os_invalidate_cache(page, PAGE_SIZE);
    }
    // The controller reads the list from memory, so the n + 1 descriptors of 12 bytes must have
    // left the cache before the transfer starts.
    vxd_os_flush_cache(list, (u32)(n + 1) * 12);
    return 0;
}

// A contiguous kernel buffer: pieces of 256 KiB (length field 0), the rest in the last.
int vxdl_make_ll_of_kernel_area(struct VxdlDevice* dev, int direction, const void* address, u32 length, int round) {
    u32* list = dev->ll_area;
    u32 bus = virt_to_bus(address), at = 0;
    int n = 0;
    if (round) length = vxdl_round_length(length);
    // Rejects an address without a bus view, an empty buffer, and one that needs more than the 256
    // descriptors of the area, which is 64 MiB.
    if (bus == 0 || length == 0 || (length + VX_LL_MAX_BYTES - 1) / VX_LL_MAX_BYTES > VX_LL_MAX) return -EINVAL;
    for (;;) {
        u32 piece = length - at < VX_LL_MAX_BYTES ? length - at : VX_LL_MAX_BYTES;
        u32* d = list + 3 * n;
        d[0] = bus + at;
        at += piece;
        // Tested after adding the piece, so exactly 256 KiB ends here as one unchained descriptor
        // and no empty one follows.
        if (at >= length) {
            d[1] = 0;
            d[2] = vxdl_control(piece, 0);
            break;
        }
        d[1] = virt_to_bus(list + 3 * (n + 1));
        // A chained piece has the full 256 KiB size, so its control word is a constant with the
        // length field at 0.
        d[2] = 0xC0070000u;
        ++n;
    }
    // Write data is pushed out to memory for the controller to fetch; for a read the cached copy
    // is dropped so that the CPU sees what the card delivered.
    if (direction) vxd_os_flush_cache(address, length);
    else vxd_os_invalidate_cache(address, length);
    vxd_os_flush_cache(list, (u32)(n + 1) * 12);
    return 0;
}

// The caller's buffer as the list of the list area (the caller holds vxd_cmd_sem). Kernel
// memory is the simulated RAM the controller reaches; any other address is a user
// buffer, transferred through its pinned pages.
static int vxdl_linklist(struct VxdlDevice* dev, int direction, const void* address, u32 length, int round) {
    if (virt_to_bus(address) != 0) return vxdl_make_ll_of_kernel_area(dev, direction, address, length, round);
    return vxdl_make_ll_of_user_area(dev, direction, (unsigned long)(uintptr_t)address, length, round);
}

// For transfers in whole card units: the length is rounded up, so the list can cover more than the
// caller asked for.
int vxdl_get_linklist(struct VxdlDevice* dev, int direction, const void* address, u32 length) {
    return vxdl_linklist(dev, direction, address, length, 1);
}

// For transfers whose size is already exact, the attribute reads and the small wireless read; the
// length is used as given.
int vxdl_get_linklist_no_ru(struct VxdlDevice* dev, int direction, const void* address, u32 length) {
    return vxdl_linklist(dev, direction, address, length, 0);
}

// Attribute sectors into the caller's buffer, in place.
static int vxdl_read_to_user(struct VxdlDevice* dev, u32 first, u32 count, void __user* buffer, int* status) {
    // Two results are kept apart: the return value is a failure of the call itself, while `status`
    // is the driver's verdict that goes into the caller's record. 256 sectors are 128 KiB, at most
    // 33 pages of 4 KiB when the buffer is not aligned.
    size_t bytes = (size_t)count * 512;
    if (count == 0 || count > 256 || !access_ok(VERIFY_WRITE, buffer, bytes)) {
        *status = VX_ERR_PARAM;  // over 256 sectors the page and descriptor lists would overrun
        return 0;
    }
    int r = vxdl_get_linklist_no_ru(dev, 0, (const void*)buffer, (u32)bytes);
    // A range the page list cannot take is reported in the record as a bad parameter, while
    // -EFAULT is passed on as the result of the ioctl.
    if (r == -EINVAL) {
        *status = VX_ERR_PARAM;
        return 0;
    }
    if (r) return r;
    *status = vxd_read_atrb_info(first, count, virt_to_bus(dev->ll_area));
    // Runs whatever the read returned, or the pages would stay pinned.
    vxdl_put_user_pages(dev);
    return 0;
}

// Stores the card's status in the first four bytes at `arg`. The ioctl itself succeeds even with a
// negative status; only a failed copy turns into -EFAULT.
static int vx_copy_status(unsigned long arg, int32_t status) {
    return copy_to_user((void __user*)arg, &status, 4) ? -EFAULT : 0;
}

// Block ioctls. Commands in the range are counted in, take both semaphores and leave through the
// common exit, so a new case must use break and not return.
static int vx_ioctl(struct inode* inode, struct file* filp, unsigned int cmd, unsigned long arg) {
    (void)inode;
    (void)filp;
    struct VxdlDevice* dev = vxdl_device;
    unsigned int nr = cmd & 0xFF;
    int rc = 0;
    // Decided on the number and type byte alone, before the driver is entered, so these calls run
    // without the semaphores and uncounted.
    if (nr < 5 || nr > 17 || ((cmd >> 8) & 0xFF) != 'v') return cnl_tester_ioctl(cmd, arg);
    if (!access_ok(VERIFY_WRITE, (void __user*)arg, 4)) return -ENOTTY;
    // The NULL test comes first so that a call without a device is not counted; it would otherwise
    // return without vx_leave.
    if (dev == NULL || vx_enter() != 0) return -ENODEV;
    down(&vxd_wl_sem);
    down(&vxd_cmd_sem);
    // The unload may have begun while this call slept on a semaphore. Switching on 0 then leads to
    // -ENODEV and still through the releases below.
    switch (vx_unloading ? 0u : cmd) {
    case 0: rc = -ENODEV; break;  // the driver is being unloaded
    case VX_IOC_SLEEP: rc = vx_copy_status(arg, vxd_sleep()); break;
    case VX_IOC_WAKE: rc = vx_copy_status(arg, vxd_wakeup()); break;
    case VX_IOC_WRITE_STATUS: rc = vx_copy_status(arg, vxd_check_write_status()); break;
    case VX_IOC_FORMAT:
    case VX_IOC_POWER_CLASS:
    case VX_IOC_IFMODE: {
        struct vx_value_rec rec;
        if (copy_from_user(&rec, (void __user*)arg, sizeof rec)) {
            rc = -EFAULT;
            break;
        }
        rec.status = cmd == VX_IOC_FORMAT ? vxd_format(rec.value)
                     : cmd == VX_IOC_POWER_CLASS ? vxd_control_power_class(rec.value)
                                                 : vxd_control_ifmode(rec.value);
        rc = vx_copy_status(arg, rec.status);
        break;
    }
    case VX_IOC_GET_IFMODE: {
        struct vx_value_rec rec = {0, 0};
        rec.status = vxd_get_ifmode(&rec.value);
        rc = copy_to_user((void __user*)arg, &rec, sizeof rec) ? -EFAULT : 0;
        break;
    }
    case VX_IOC_INFO: {
        u8 rec[VX_INFO_RECORD_SIZE] = {0};
        // The information starts behind the status word, which can be filled in only after the
        // call has returned.
        int32_t status = vxd_get_info(rec + 4);
        memcpy(rec, &status, 4);
        rc = copy_to_user((void __user*)arg, rec, sizeof rec) ? -EFAULT : 0;
        break;
    }
    case VX_IOC_MODEL_NAME: {
        // Four bytes of status and 48 of name.
        u8 rec[52] = {0};
        int32_t status = vxd_get_model_name(rec + 4);
        memcpy(rec, &status, 4);
        rc = copy_to_user((void __user*)arg, rec, sizeof rec) ? -EFAULT : 0;
        break;
    }
    case VX_IOC_ATRB_READ: {
        struct vx_atrb_rec rec;
        int32_t status = 0;
        if (copy_from_user(&rec, (void __user*)arg, sizeof rec)) {
            rc = -EFAULT;
            break;
        }
        // The record's 32-bit buffer word is widened here: the caller passes the low word
        // of an address below 4 GiB (the machine's RAM and the test heaps both are).
        rc = vxdl_read_to_user(dev, rec.first, rec.count, (void __user*)(uintptr_t)rec.buffer, &status);
        // The status is copied only when the call itself went through; with -EFAULT the record is
        // left as it was.
        if (rc == 0) rc = vx_copy_status(arg, status);
        break;
    }
    default: rc = -ENOTTY; break;
    }
    up(&vxd_cmd_sem);
    up(&vxd_wl_sem);
    // Last, after both semaphores are free, because vx_exit may go on to free the device record
    // from here.
    vx_leave();
    return rc;
}

// ---- character node ------------------------------------------------------------------------

static int vx_char_open(struct inode* inode, struct file* filp) {
    (void)inode;
    filp->private_data = vxdl_device;
    return 0;
}

static int vx_char_release(struct inode* inode, struct file* filp) {
    (void)inode;
    (void)filp;
    return 0;
}

// Does nothing without a disk, so it can be called twice. The entry is deregistered while the disk
// still exists, then the reference is dropped.
static void vxdl_disk_release(struct VxdlDevice* dev) {
    if (dev->disk == NULL) return;
    qirumisc_deregister(&vx_disk_entry);
    put_disk(dev->disk);
    dev->disk = NULL;
    dev->open_count = 0;  // the files still open name the disk gone
}

// Mounts the card and registers its disk. The record holds the status at 0, the first information
// word at 4 and the wireless connection record from 8. A card error is reported in the record with
// a return of 0; system failures come back as an errno. Failures after vxd_mount undo the mount.
static int vxdl_ioctl_mount(unsigned long arg, struct VxdlDevice* dev) {
    u8 rec[VX_MOUNT_RECORD_SIZE] = {0};
    u8 info[116];
    int32_t status;
    if (vxd_mnt_state) {
        // A mount whose card has been removed still answers -EBUSY, but the record tells the
        // caller that the card is gone and an unmount is due.
        if (vxd_media_state == 0) {
            status = VX_ERR_GONE;
            memcpy(rec, &status, 4);
            if (copy_to_user((void __user*)arg, rec, sizeof rec)) return -EFAULT;
        }
        return -EBUSY;
    }
    status = vxd_mount(dev->handle_area);
    // 0, 1 and a missing partition count as mounted; any other status undoes the mount.
    if (status != 0 && status != 1 && status != VX_ERR_NO_PARTITION) {
        memcpy(rec, &status, 4);
        (void)vxd_unmount();
        return copy_to_user((void __user*)arg, rec, sizeof rec) ? -EFAULT : 0;
    }
    int32_t r = vxd_get_info(info);
    if (r) {
        memcpy(rec, &r, 4);
        (void)vxd_unmount();
        return copy_to_user((void __user*)arg, rec, sizeof rec) ? -EFAULT : 0;
    }
    memcpy(rec, &status, 4);
    memcpy(rec + 4, info, 4);
    if (copy_to_user((void __user*)arg, rec, sizeof rec)) {
        (void)vxd_unmount();
        return -EFAULT;
    }
    struct gendisk* disk = alloc_disk(VX_DISK_MINORS);
    if (disk == NULL) {
        (void)vxd_unmount();
        return -ENOMEM;
    }
    u32 capacity;
    // The second information word is the capacity that becomes the disk's size.
    memcpy(&capacity, info + 4, 4);
    disk->first_minor = VX_DISK_MINOR;
    strncpy(disk->disk_name, "vx-driver", sizeof disk->disk_name - 1);
    disk->fops = dev->fops;
    disk->queue = dev->queue;
    disk->private_data = dev;
    set_capacity(disk, capacity);
    // Set before the registration, since the disk can be opened as soon as it is registered and
    // vx_release compares against this field.
    dev->disk = disk;
    vx_disk_entry.kind = QIRUMISC_BLOCK;
    vx_disk_entry.minor = VX_DISK_MINOR;
    vx_disk_entry.name = "vx-driver";
    vx_disk_entry.fops = NULL;
    vx_disk_entry.disk = disk;
    // On failure the disk is put by hand: vxdl_disk_release would deregister an entry that was not
    // registered.
    if (qirumisc_register(&vx_disk_entry) != 0) {
        put_disk(disk);
        dev->disk = NULL;
        (void)vxd_unmount();
        return -EINVAL;
    }
    // A storage card that also carries the wireless-transfer function: its connection record.
    u32 flags = 0;
    memcpy(&flags, info, 4);
    // Both bits must be set. A failed wireless mount does not fail the whole: the storage side
    // stays mounted and the caller keeps the record copied earlier, with zeros from byte 8.
    if ((flags & (VX_MT_WIRELESS | VX_MT_NEWER)) == (VX_MT_WIRELESS | VX_MT_NEWER) && vxd_wl_mount(rec + 8) == 0) {
        if (copy_to_user((void __user*)arg, rec, sizeof rec)) {
            vxdl_disk_release(dev);
            (void)vxd_unmount();
            return -EFAULT;
        }
    }
    return 0;
}

// Unmounts the card and removes its disk even when the unmount reports an error or files are still
// open; those cases are only returned or logged. The caller holds all three semaphores.
static int vxdl_ioctl_unmount(unsigned long arg, struct VxdlDevice* dev) {
    int rc = 0;
    if (!vxd_mnt_state) return -EINVAL;
    int32_t status = vxd_unmount();
    if (copy_to_user((void __user*)arg, &status, 4)) {
        // The disk goes whatever the copy did: kept, it could never be unmounted again.
        rc = status != 0 ? status : -EFAULT;
        printk("Unmount OK! But can't return err code\n");
    }
    if (dev->open_count != 0) {
        printk("**** [VX Driver]Open count isn't 0! ");
        printk(">> count:%ld: pid:%d:%s\n", (long)dev->open_count, get_current()->pid, get_current()->comm);
    }
    // After the message above, as this sets the open count to 0.
    vxdl_disk_release(dev);
    return rc;
}

// Moves the error log to a physical area user space gives (at least the 1024 bytes the
// log copy reads; a smaller one would be read past).
static int vxdl_ioctl_errlog_area(unsigned long arg, struct VxdlDevice* dev) {
    struct vx_errlog_area_rec rec;
    u32 capacity = 0;
    if (copy_from_user(&rec, (void __user*)arg, sizeof rec)) return -EFAULT;
    // The log can be moved only while no card is mounted.
    if (vxd_mnt_state) return vx_copy_status(arg, VX_ERR_TIMEOUT);
    if (vxproal_log_capacity(rec.size, &capacity) != 0) return vx_copy_status(arg, VX_ERR_PARAM);
    u8* area = (u8*)ioremap(rec.phys, rec.size);
    // Both ends of the range must lie in the RAM that phys_to_virt knows, and the range must not
    // wrap. The mapping is made first, so it has to be undone when one of these tests fails.
    if (area == NULL || phys_to_virt(rec.phys) == NULL || phys_to_virt(rec.phys + rec.size - 1) == NULL ||
        rec.phys + rec.size < rec.phys) {
        if (area) iounmap(area);
        return vx_copy_status(arg, VX_ERR_PARAM);
    }
    if (vxd_user_errlog_map) iounmap(vxd_user_errlog_map);
    vxd_user_errlog_map = area;
    dev->errlog_adrs = area;
    dev->errlog_size = rec.size;
    int32_t status = vxproal_init(area, rec.size);
    // The probe's buffer goes only after vxproal_init has been handed the new area. Clearing the
    // pointer keeps vx_free_areas from freeing it again.
    if (vxd_intr_errlog_adrs) {
        kfree(vxd_intr_errlog_adrs);
        vxd_intr_errlog_adrs = NULL;
    }
    return vx_copy_status(arg, status);
}

// Three stages of locking: reject and format progress take no semaphore, mount takes vxd_mnt_sem,
// and the rest take all three. The caller, vx_char_ioctl, has already counted the call.
static int vxdl_char_ioctl(struct inode* inode, struct file* filp, unsigned int cmd, unsigned long arg) {
    (void)inode;
    (void)filp;
    // The loaded driver's record: a file opened before a reload names the one gone.
    struct VxdlDevice* dev = vxdl_device;
    int rc;
    if (dev == NULL) return -ENODEV;
    if (!access_ok(VERIFY_WRITE, (void __user*)arg, 4)) return -ENOTTY;
    // Handled ahead of the semaphores so that it does not wait behind a transfer that holds them.
    // The callback runs even when copying the status failed.
    if (cmd == VX_IOC_REJECT) {
        vxd_reject();
        int rc0 = vx_copy_status(arg, 0);
        if (dev->callbacks && dev->callbacks[2]) dev->callbacks[2](0);
        return rc0;
    }
    // A format holds vxd_cmd_sem for its whole run in vx_ioctl, so a progress query that took the
    // semaphores would be answered only after the format had ended.
    if (cmd == VX_IOC_FORMAT_PROGRESS) {
        int percent = 0;
        int r = vxd_get_format_progress(&percent);
        struct vx_format_progress_rec rec = {0, 100, (u32)percent};
        // An error of -1 is reported as status 0 with the values 0 and 1; other errors keep their
        // code beside the same two values.
        if (r != 0) rec = (struct vx_format_progress_rec){r == -1 ? 0 : r, 0, 1};
        return copy_to_user((void __user*)arg, &rec, sizeof rec) ? -EFAULT : 0;
    }
    down(&vxd_mnt_sem);
    // Tested again because the unload may have begun while this call waited for the semaphore.
    if (vx_unloading) {
        up(&vxd_mnt_sem);
        return -ENODEV;
    }
    // Mount leaves the other two semaphores free. vx_request and the block ioctls need them, so
    // holding them here would stall any access to the new disk until the mount returned.
    if (cmd == VX_IOC_MOUNT) {
        rc = vxdl_ioctl_mount(arg, dev);
        up(&vxd_mnt_sem);
        return rc;
    }
    down(&vxd_wl_sem);
    down(&vxd_cmd_sem);
    switch (cmd) {
    case VX_IOC_UNMOUNT: rc = vxdl_ioctl_unmount(arg, dev); break;
    case VX_IOC_ERRLOG:
        // Copies a fixed size whatever the area's own size is, which is why a replacement area has
        // a minimum.
        rc = copy_to_user((void __user*)arg, dev->errlog_adrs, VX_ERRLOG_SIZE) ? -EFAULT : 0;
        break;
    case VX_IOC_RETRY_LOG: {
        u32 log[5];
        vxd_get_retry_log(log);
        struct vx_retry_log_rec rec = {0, log[0], log[1], log[2], log[3], 0, log[4]};
        rc = copy_to_user((void __user*)arg, &rec, sizeof rec) ? -EFAULT : 0;
        break;
    }
    case VX_IOC_CLOCK_DELAY: {
        u8 rec[8];
        if (copy_from_user(rec, (void __user*)arg, sizeof rec)) {
            rc = -EFAULT;
            break;
        }
        // The delay is the byte right behind the record's status word.
        rc = vx_copy_status(arg, vxd_set_msclk_delay(rec[4]));
        break;
    }
    case VX_IOC_ERRLOG_AREA: rc = vxdl_ioctl_errlog_area(arg, dev); break;
    default: rc = -ENOTTY; break;
    }
    up(&vxd_cmd_sem);
    up(&vxd_wl_sem);
    up(&vxd_mnt_sem);
    return rc;
}

// Counts the call around the whole handler, so the early returns inside it need no vx_leave of
// their own.
static int vx_char_ioctl(struct inode* inode, struct file* filp, unsigned int cmd, unsigned long arg) {
    if (vx_enter() != 0) return -ENODEV;
    int rc = vxdl_char_ioctl(inode, filp, cmd, arg);
    vx_leave();
    return rc;
}

static const struct file_operations vx_char_fops = {
    THIS_MODULE, NULL, NULL, NULL, NULL, vx_char_ioctl, NULL, vx_char_open, vx_char_release,
};

static struct qirumisc_dev vx_char_entry = {QIRUMISC_CHAR, VX_CHAR_MINOR, "vx-char", &vx_char_fops, NULL};

// ---- bus device ------------------------------------------------------------------------------

static void vx_free_areas(struct VxdlDevice* dev) {
    kfree(dev->handle_area);
    kfree(dev->ll_area);
    kfree(dev->sg_area);
    kfree(dev->callbacks);
    if (vxd_intr_errlog_adrs) kfree(vxd_intr_errlog_adrs);
    vxd_intr_errlog_adrs = NULL;
}

// Allocates the device record, its areas and the request queue, and frees whatever it got when a
// step fails. The areas the controller or the card layers work on come from DMA memory and start
// zeroed.
static int vx_probe(struct amba_device* bus, struct amba_id* id) {
    (void)id;
    struct VxdlDevice* dev = (struct VxdlDevice*)kzalloc(sizeof *dev, GFP_KERNEL);
    if (dev == NULL) return -ENOMEM;
    amba_set_drvdata(bus, dev);
    dev->handle_area = (struct vx_handle*)kzalloc(VX_HANDLE_AREA_SIZE, GFP_KERNEL | GFP_DMA);
    dev->ll_area = (u32*)kzalloc(VX_LL_AREA_SIZE, GFP_KERNEL | GFP_DMA);
    dev->sg_area = (struct scatterlist*)kzalloc(sizeof(struct scatterlist) * VX_SG_ENTRIES, GFP_KERNEL | GFP_DMA);
    dev->callbacks = (vx_wl_callback*)kzalloc(3 * sizeof(vx_wl_callback), GFP_KERNEL);
    vxd_intr_errlog_adrs = (u8*)kzalloc(VX_ERRLOG_SIZE, GFP_KERNEL);
    if (!dev->handle_area || !dev->ll_area || !dev->sg_area || !dev->callbacks || !vxd_intr_errlog_adrs) {
        vx_free_areas(dev);
        amba_set_drvdata(bus, NULL);
        kfree(dev);
        return -ENOMEM;
    }
    // vx_queue_lock must be initialised by now; vx_init does that before it registers the driver.
    dev->queue = blk_init_queue(vx_request, &vx_queue_lock);
    if (dev->queue == NULL) {
        vx_free_areas(dev);
        amba_set_drvdata(bus, NULL);
        kfree(dev);
        return -ENOMEM;
    }
    blk_queue_max_sectors(dev->queue, VX_MAX_SECTORS);
    blk_queue_hardsect_size(dev->queue, 512);
    // Limits the block layer to what the scatter table holds, so blk_rq_map_sg cannot write past
    // it.
    blk_queue_max_hw_segments(dev->queue, VX_SG_ENTRIES);
    blk_queue_max_phys_segments(dev->queue, VX_SG_ENTRIES);
    dev->queue->queuedata = dev;
    dev->fops = &vx_fops;
    // Comes last, so a NULL pointer after registration tells vx_init that the probe failed.
    vxdl_device = dev;
    return 0;
}

static int vx_remove(struct amba_device* bus) {
    struct VxdlDevice* dev = (struct VxdlDevice*)amba_get_drvdata(bus);
    if (dev == NULL) return 0;
    vx_free_areas(dev);
    blk_cleanup_queue(dev->queue);
    amba_set_drvdata(bus, NULL);
    if (vxdl_device == dev) vxdl_device = NULL;
    kfree(dev);
    return 0;
}

// ---- board check, suspend and resume ----------------------------------------------------------

#define VX_BOARD_WINDOW_PHYS 0x10000028u
#define VX_BOARD_KIND_OFFSET 0x310

// Pins as port and bit, three to a row. A port of -1 marks a row without pins.
static const struct {
    int port;
    u8 bit;
} gpioInfoTbl[2][3] = {{{3, 22}, {3, 20}, {3, 21}}, {{-1, 0}, {-1, 0}, {-1, 0}}};
// Three pin levels and the code they stand for, ended by a row of -1. The power check looks for
// code 2, which only the levels 1, 1, 0 have.
static const int portTbl[][4] = {{0, 0, 0, 4}, {0, 0, 1, 0}, {0, 1, 0, 4}, {0, 1, 1, 1}, {1, 0, 0, 4},
                                 {1, 0, 1, 4}, {1, 1, 0, 2}, {1, 1, 1, 3}, {-1, -1, -1, 4}};

// The board type: a byte of the board's backup area, found through the window at
// 0x10000028; -1 when a mapping fails (nothing is cached then).
static int vx_board_type(void) {
    // Kept after the first success, so the mappings are made once. A byte is 0 to 255, hence -1
    // can mean not known yet.
    static int type = -1;
    if (type >= 0) return type;
    u8* window = (u8*)ioremap(VX_BOARD_WINDOW_PHYS, 4096);
    if (window == NULL) return -1;
    u32 address = readl(window + 0x48), size = readl(window + 0x4C);
    iounmap(window);
    // The area must reach past offset 0x310, so a size of 784 or less is refused before the byte
    // is read.
    if (address == 0 || size <= VX_BOARD_KIND_OFFSET) return -1;
    u8* area = (u8*)ioremap(address, size);
    if (area == NULL) return -1;
    type = readb(area + VX_BOARD_KIND_OFFSET);
    iounmap(area);
    return type;
}

// Reads three pins, claiming and releasing them one at a time, then lets the board type decide how
// the levels count. A positive GPIO error is returned as 0, meaning the switch may not be used.
int vx_misc_checkPower(int row) {
    u8 level[3] = {0, 0, 0};
    int result = 0;
    if (row < 0 || row > 1 || gpioInfoTbl[row][0].port < 0) return -1;
    for (int i = 0; i < 3; ++i) {
        int port = gpioInfoTbl[row][i].port;
        u8 bit = gpioInfoTbl[row][i].bit;
        int r = gpio_register_bit(port, bit);
        if (r) {
            // Not claimed: the pin may be another's, so it is not given back.
            printk("gpio_register_bit( %d, %d) Err = %d\n", port, bit, r);
            return r < 0 ? r : 0;
        }
        r = gpio_get_data_bit(port, bit, &level[i]);
        if (r) {
            printk("gpio_register_bit( %d, %d) Err = %d\n", port, bit, r);
            (void)gpio_unregister_bit(port, bit);
            return r < 0 ? r : 0;
        }
        r = gpio_unregister_bit(port, bit);
        if (r) {
            printk("gpio_unregister_bit( %d, %d) Err = %d\n", port, bit, r);
            // A failed release of the first two pins is only logged; for the last one it also
            // decides the result.
            if (i == 2) result = r < 0 ? r : 0;
        }
    }
    if (result < 0) return result;
    int type = vx_board_type();
    // Without a board type the third pin alone decides: low means the switch may be used.
    if (type < 0) return level[2] == 0 ? 1 : 0;
    if (type == 2) return 0;
    // On this type the three levels are looked up together: 1, 1, 0 gives code 2 and a result of
    // 1, while 1, 1, 1 gives code 3 and a result of 0.
    if (type == 3) {
        for (int i = 0; portTbl[i][0] >= 0; ++i)
            if (portTbl[i][0] == level[0] && portTbl[i][1] == level[1] && portTbl[i][2] == level[2])
                return portTbl[i][3] == 2 ? 1 : 0;
        return 0;
    }
    return level[2] == 0 ? 1 : 0;
}

// Time in jiffies at which vx_resume switched the card's power on.
static unsigned long vx_res_start;
static int vx_power_switchable;

// Brings a mounted card back after its power was cut: wait, start the clocks, identify the card,
// then recover it. It returns at once when no card is mounted or the power was not switched. The
// caller releases vxd_cmd_sem on every outcome.
static int vxdl_res_kthread(void) {
    struct vx_handle* h = vxdl_device ? vxdl_device->handle_area : NULL;
    if (!vxd_mnt_state || vx_power_switchable != 1 || h == NULL) return 0;
    daemonize("vxdl_res_kthread");
    unsigned long since = jiffies_to_msecs(jiffies - vx_res_start);
    // At least 100 ms must pass from power-on. If 30 ms have gone by, it sleeps the other 70 plus
    // one tick to make up for rounding.
    if (since < 100) msleep(100 - since + jiffies_to_msecs(1));
    vxd_sys_ctrl_msclk(1);
    vxd_sys_ctrl_hclk(1);
    vxd_resume();
    // Saved because vxproal_start identifies the card anew in the same handle; the mount's own
    // values are put back afterwards.
    u32 state_flags = h->state_flags, media_flags = h->media_flags;
    int ifmode = h->ifmode, power_class = h->power_class, write_enable = h->write_enable;
    int r = vxproal_start(h);
    if (r) {
        h->state_flags = state_flags;
        h->ifmode = ifmode;
        h->power_class = power_class;
        h->media_flags = media_flags;
        h->write_enable = write_enable;
        return r;
    }
    // The same card: the generation bits agree (the extended variant answers as newer).
    int same = (media_flags & VX_MT_EXTENDED) ? (h->media_flags & VX_MT_NEWER) != 0
                                              : (media_flags & 0xF0u) == (h->media_flags & 0xF0u);
    if (!same) return 0;
    h->state_flags = state_flags;
    h->ifmode = ifmode;  // the recovery brings the card from serial back to it
    h->power_class = power_class;
    h->media_flags = media_flags;
    h->write_enable = write_enable;
    // The state is cleared for the recovery and remembered, so that a card that slept before the
    // suspend is put to sleep again at the end.
    int was_asleep = vxd_sleep_state;
    vxd_sleep_state = 0;
    r = vxd_recovery();
    if (r == 0) r = vxd_wl_recovery();
    if (r) return r;
    // Runs only after both recoveries succeeded. vxd_cmd_sem is still held at this point, so a
    // resume callback must not take it or it would wait for itself.
    if (vxdl_device->callbacks[1]) vxdl_device->callbacks[1](0);
    return was_asleep ? vxd_sleep() : 0;
}

// Runs as a kernel thread or as a plain call. Whatever the recovery returns, the semaphore is
// released here, or card access would stay blocked after the resume.
static int vx_res_kthread(void* arg) {
    (void)arg;
    (void)vxdl_res_kthread();
    up(&vxd_cmd_sem);  // taken by the suspend
    return 0;
}

static int vx_suspend(struct amba_device* bus, pm_message_t state) {
    (void)bus;
    (void)state;
    // Waits for a running transfer to end and then holds off new ones across the whole suspend.
    down(&vxd_cmd_sem);  // released when the resume has recovered the card
    // Called while the clocks still run. As vxd_cmd_sem is held, a suspend callback must not take
    // it.
    if (vxd_mnt_state && vxdl_device->callbacks[0]) vxdl_device->callbacks[0](0);
    // Both clocks stop whatever the power-save setting keeps running while the card sleeps.
    vxd_sys_ctrl_hclk(0);
    vxd_sys_ctrl_msclk(0);
    if (vxd_mnt_state) {
        vxd_sys_ctrl_mspower(0);
        msleep(500);
    }
    free_irq(VX_HOST_IRQ, vxdl_device);
    return 0;
}

static irqreturn_t vx_handler(int irq, void* cookie) {
    (void)irq;
    (void)cookie;
    vxd_check_int();
    return IRQ_HANDLED;
}

// Paths through here must end in vx_res_kthread exactly once, as that is what releases the
// semaphore taken by vx_suspend. A failed request_irq is returned but does not stop the resume.
static int vx_resume(struct amba_device* bus) {
    (void)bus;
    int rc = request_irq(VX_HOST_IRQ, vx_handler, IRQF_DISABLED, "vx_handler", vxdl_device);
    vxd_sys_ctrl_icon_clk(1);  // the card's clocks start only for a mounted card
    // Nothing to recover, so this call just releases the semaphore.
    if (!vxd_mnt_state) {
        (void)vx_res_kthread(NULL);
        return rc;
    }
    vx_power_switchable = vx_misc_checkPower(0);
    if (vx_power_switchable == 1) {
        vxd_sys_ctrl_mspower(1);
        vx_res_start = jiffies;
        // When no thread can be created the recovery runs right here, so the semaphore is released
        // in that case too.
        if (kernel_thread(vx_res_kthread, NULL, 0xE00) < 0) (void)vx_res_kthread(NULL);
    } else {
        // The card kept its power: its clocks and the clock-delay register again.
        vxd_sys_ctrl_msclk(1);
        vxd_sys_ctrl_hclk(1);
        vxd_resume();
        (void)vx_res_kthread(NULL);
    }
    return rc;
}

static struct amba_id vx_ids[] = {{VX_HOST_PHYS, 0xFFFFFFFF, NULL}, {0, 0, NULL}};
static struct amba_driver vx_driver = {
    {"vx-driver", THIS_MODULE}, vx_probe, vx_remove, NULL, vx_suspend, vx_resume, vx_ids,
};

// Sets up the locks, the character node, the driver and then the device. A failure jumps to the
// label that undoes the steps done so far, in reverse order.
static int vx_init(void) {
    int rc;
    sema_init(&vxd_cmd_sem, 1);
    sema_init(&vxd_mnt_sem, 1);
    sema_init(&vxd_wl_sem, 1);
    init_waitqueue_head(&vx_callers_wq);
    spin_lock_init(&vx_queue_lock);
    vx_unloading = 0;
    vx_callers = 0;
    rc = qirumisc_register(&vx_char_entry);
    if (rc) return rc;
    // The driver goes first so that registering the device below finds it and runs vx_probe.
    rc = amba_driver_register(&vx_driver);
    if (rc) goto no_driver;
    vxd_amba_dev = (struct amba_device*)kzalloc(sizeof(struct amba_device), GFP_KERNEL);
    if (vxd_amba_dev == NULL) {
        rc = -ENOMEM;
        goto no_device;
    }
    strncpy(vxd_amba_dev->dev.bus_id, "mb:vx", sizeof vxd_amba_dev->dev.bus_id - 1);
    vxd_amba_dev->res.start = VX_HOST_PHYS;
    vxd_amba_dev->res.end = VX_HOST_PHYS + VX_HOST_SIZE - 1;
    vxd_amba_dev->res.flags = IORESOURCE_MEM;
    vxd_amba_dev->periphid = VX_HOST_PHYS;
    vxd_amba_dev->irq[0] = VX_HOST_IRQ;
    vxd_amba_dev->irq[1] = (unsigned int)-1;
    rc = amba_device_register(vxd_amba_dev, &iomem_resource);
    // Registration can succeed although the probe failed, so the pointer set by vx_probe is tested
    // as well.
    if (rc || vxdl_device == NULL) {
        if (rc == 0) {
            amba_device_unregister(vxd_amba_dev);
            rc = -ENODEV;
        }
        goto no_bus;
    }
    vxdl_device->bus_dev = vxd_amba_dev;
    vxdl_device->errlog_adrs = vxd_intr_errlog_adrs;
    vxdl_device->errlog_size = VX_ERRLOG_SIZE;
    rc = request_irq(VX_HOST_IRQ, vx_handler, IRQF_DISABLED, "vx_handler", vxdl_device);
    if (rc) goto no_irq;
    (void)vxd_init(vxdl_device->errlog_adrs, vxdl_device->errlog_size);
    // The same 1024 bytes as VX_PAGE_LIST_SIZE, from which VX_PAGE_LIST_MAX is derived; the two
    // must stay equal.
    vxdl_device->page_list = (struct page**)kzalloc(1024, GFP_KERNEL);
    if (vxdl_device->page_list == NULL) {
        vxd_exit();
        free_irq(VX_HOST_IRQ, vxdl_device);
        rc = -ENOMEM;
        goto no_irq;
    }
    return 0;
// The labels fall through from here: each one undoes its own step and then those of the labels
// below it.
no_irq:
    amba_device_unregister(vxd_amba_dev);
no_bus:
    kfree(vxd_amba_dev);
    vxd_amba_dev = NULL;
no_device:
    amba_driver_unregister(&vx_driver);
no_driver:
    qirumisc_deregister(&vx_char_entry);
    return rc;
}

// Unloads in stages: set the flag, wait for work in progress, shut the card down, let the waiting
// callers out, then free. Moving a free ahead of the wait would pull memory from under a caller.
static void vx_exit(void) {
    struct VxdlDevice* dev = vxdl_device;
    if (dev) {
        // A request or ioctl on the card ends first; those waiting behind it then leave
        // without the card, and only once every caller is out does anything go.
        unsigned long flags;
        spin_lock_irqsave(&vx_queue_lock, flags);
        vx_unloading = 1;
        spin_unlock_irqrestore(&vx_queue_lock, flags);
        // Taking all three in the usual order means that no transfer, ioctl or mount is running
        // when the card is shut down.
        down(&vxd_mnt_sem);
        down(&vxd_wl_sem);
        down(&vxd_cmd_sem);
        if (dev->disk) {
            (void)vxd_unmount();  // while the controller's registers are still mapped
            vxdl_disk_release(dev);
        }
        free_irq(VX_HOST_IRQ, dev);
        vxd_exit();
        // Callers asleep on a semaphore wake up now, find vx_unloading set and leave without the
        // card; the wait below depends on these releases.
        up(&vxd_cmd_sem);
        up(&vxd_wl_sem);
        up(&vxd_mnt_sem);
        wait_event(vx_callers_wq, vx_callers == 0);
        kfree(dev->page_list);
        dev->page_list = NULL;
    }
    if (vxd_user_errlog_map) iounmap(vxd_user_errlog_map);
    vxd_user_errlog_map = NULL;
    // Unregistering the device leads to vx_remove, which frees the record, so `dev` must not be
    // used after this.
    amba_device_unregister(vxd_amba_dev);
    kfree(vxd_amba_dev);
    vxd_amba_dev = NULL;
    amba_driver_unregister(&vx_driver);
    qirumisc_deregister(&vx_char_entry);
}

module_init(vx_init);
module_exit(vx_exit);
MODULE_LICENSE("Proprietary");

// ---- the wireless-transfer function's entry and device layer ---------------------------------

static int vxdl_wl_write(struct VxdlDevice* dev, void* buffer, u32 length, u8 v1, u8 v2, u32* sent) {
    u32 list = 0;
    *sent = 0;
    if (!vxd_mnt_state) return VX_ERR_NO_HANDLE;
    if (length == 0) return 0;
    if (vxdl_get_linklist(dev, 1, buffer, length) != 0) return VX_ERR_PARAM;
    list = virt_to_bus(dev->ll_area);
    // Gets the caller's length, while the list behind it covers the length rounded up to the
    // card's unit.
    int r = vxd_wl_write(length, list, v1, v2, sent);
    vxdl_put_user_pages(dev);
    return r;
}

// The counterpart for reading. Since the list is rounded up to the card's unit, the memory behind
// the buffer must be there up to that bound.
static int vxdl_wl_read(struct VxdlDevice* dev, void* buffer, u32 length, u8* o1, u8* o2, u32* received) {
    u32 list = 0;
    *received = 0;
    if (!vxd_mnt_state) return VX_ERR_NO_HANDLE;
    if (length == 0) return 0;
    if (vxdl_get_linklist(dev, 0, buffer, length) != 0) return VX_ERR_PARAM;
    list = virt_to_bus(dev->ll_area);
    int r = vxd_wl_read(length, list, o1, o2, received);
    vxdl_put_user_pages(dev);
    return r;
}

// A fixed 512 bytes without rounding, so the buffer must hold a full sector even when less is
// received.
static int vxdl_wl_read_small(struct VxdlDevice* dev, void* buffer, u8* o1, u32* received) {
    u32 list = 0;
    *received = 0;
    if (!vxd_mnt_state) return VX_ERR_NO_HANDLE;
    if (vxdl_get_linklist_no_ru(dev, 0, buffer, 512) != 0) return VX_ERR_PARAM;
    list = virt_to_bus(dev->ll_area);
    int r = vxd_wl_read_small(list, o1, received);
    vxdl_put_user_pages(dev);
    return r;
}

// Slot 0 is suspend, 1 resume and 2 reject. A NULL function empties the slot; the places that call
// one test it first. The slots are freed with the device, so a registration does not outlive it.
static int vxdl_wl_set_callback(int which, vx_wl_callback fn) {
    if (vxdl_device == NULL || vxdl_device->callbacks == NULL) return VX_ERR_NO_HANDLE;
    vxdl_device->callbacks[which] = fn;
    return 0;
}

int vx_wl_mount(u8* out13) {
    int r = vxd_wl_mount(out13);
    return r;
}
int vx_wl_connect_req(const u8* record20) { return vxd_wl_connect_req(record20); }
int vx_wl_connect_confirm(void) { return vxd_wl_connect_confirm(); }
int vx_wl_accept_req(int a, int b, int third) { return vxd_wl_accept_req(a, b, third); }
int vx_wl_accept_connect(const u8* record20) { return vxd_wl_accept_connect(record20); }
int vx_wl_disconnect(const u8* record20) { return vxd_wl_disconnect(record20); }
int vx_wl_sleep(int a, int b, int c) { return vxd_wl_sleep(a, b, c); }
int vx_wl_wakeup(void) { return vxd_wl_wakeup(); }
int vx_wl_write_lba(u32 address, u32 count, u8 value1, u8 value2) {
    return vxd_wl_write_lba(address, count, value1, value2);
}
int vx_wl_write_scsi(u32 address, u32 count, const u8* bytes16, const u8* bytes8, u8 value) {
    if (bytes16 == NULL || bytes8 == NULL) return VX_ERR_PARAM;
    return vxd_wl_write_scsi(address, count, bytes16, bytes8, value);
}
int vx_wl_select(int a, int b, int c, int d, int enable) { return vxd_wl_select(a, b, c, d, enable); }
// The entries that use the list area check for a device here, because the functions they call use
// the record without a test.
int vx_wl_write(void* buffer, u32 length, u8 value1, u8 value2, u32* sent) {
    if (vxdl_device == NULL || sent == NULL) return VX_ERR_PARAM;
    return vxdl_wl_write(vxdl_device, buffer, length, value1, value2, sent);
}
int vx_wl_read(void* buffer, u32 length, u8* out1, u8* out2, u32* received) {
    if (vxdl_device == NULL || received == NULL) return VX_ERR_PARAM;
    return vxdl_wl_read(vxdl_device, buffer, length, out1, out2, received);
}
int vx_wl_read_small(void* buffer, u8* out1, u32* received) {
    if (vxdl_device == NULL || received == NULL) return VX_ERR_PARAM;
    return vxdl_wl_read_small(vxdl_device, buffer, out1, received);
}
int vx_wl_connect_info(u8* out512) { return out512 ? vxd_wl_connect_info(out512) : VX_ERR_PARAM; }
int vx_wl_get_progress(u32* out) { return vxd_wl_get_progress(out); }
int vx_wl_get_profid(u8* out) { return vxd_wl_get_profid(out); }
int vx_wl_get_csdu_size(u32* out) { return vxd_wl_get_csdu_size(out); }
int vx_wl_get_int_type(u32* out) { return vxd_wl_get_int_type(out); }
int vx_wl_int_mask(int mask) { return vxd_wl_int_mask(mask); }
int vx_wl_check_int(int ms) { return vxd_wl_check_int(ms); }
int vx_wl_lba_break(void) { return vxd_wl_lba_break(); }
int vx_wl_control_power_class(int power_class) { return vxd_wl_control_power_class(power_class); }
int vx_wl_read_atrb(u8* out64) { return vxd_wl_read_atrb(out64, 64); }
// The same attribute read as above with a size of 20 instead of 64.
int vx_wl_get_power_info(u8* out20) { return vxd_wl_read_atrb(out20, 20); }
int vx_wl_register_isr(struct vx_wl_isr* record) { return vxd_wl_register_isr(record); }
int vx_wl_unregister_isr(void) { return vxd_wl_unregister_isr(); }
int vx_wl_register_sus_callback(vx_wl_callback fn) { return vxdl_wl_set_callback(0, fn); }
int vx_wl_unregister_sus_callback(void) { return vxdl_wl_set_callback(0, NULL); }
int vx_wl_register_res_callback(vx_wl_callback fn) { return vxdl_wl_set_callback(1, fn); }
int vx_wl_unregister_res_callback(void) { return vxdl_wl_set_callback(1, NULL); }
int vx_wl_register_reject_callback(vx_wl_callback fn) { return vxdl_wl_set_callback(2, fn); }
int vx_wl_unregister_reject_callback(void) { return vxdl_wl_set_callback(2, NULL); }
int vx_wl_check_sleep_storage(u8* out) {
    *out = vxd_sleep_state;
    return 0;
}
// Any value other than 0 counts as on.
int vx_wl_ctrl_led(int on) {
    vxd_sys_ctrl_led(on ? 1 : 0);
    return 0;
}
// These two take no semaphore themselves, unlike the block ioctls that make the same calls;
// locking is left to the caller.
int vx_wl_wakeup_storage(void) { return vxd_wakeup(); }
int vx_wl_sleep_storage(void) { return vxd_sleep(); }
int vx_wl_ctrl_ps(int mode) {
    vxd_wl_ctrl_ps(mode);
    return 0;
}
// Gives the transport layer the locks the block path uses. 1 takes both and any other value
// releases both. They do not nest: taking them twice in one thread blocks for good.
void vx_wl_semaphore(int take) {
    if (take == 1) {
        down(&vxd_wl_sem);
        down(&vxd_cmd_sem);
    } else {
        up(&vxd_cmd_sem);
        up(&vxd_wl_sem);
    }
}
// Together with vx_wl_semaphore_2nd this takes the pair in two steps. The first must be taken
// before the second, as in vx_request, or the two sides can deadlock.
void vx_wl_semaphore_1st(int take) {
    if (take == 1) down(&vxd_wl_sem);
    else up(&vxd_wl_sem);
}
void vx_wl_semaphore_2nd(int take) {
    if (take == 1) down(&vxd_cmd_sem);
    else up(&vxd_cmd_sem);
}
