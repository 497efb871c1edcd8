// sdhost_drv: module load and unload, the slots' mount and unmount, the trace area, the
// block disks with their request path, virtual drives and ioctls, and the control nodes.
#include "drivers/corehub2/led.h"
#include "platform/klib/delay.h"
#include "drivers/sdhost/mmc_local.h"
#include "platform/klib/amba.h"
#include "platform/klib/dma.h"
#include "platform/klib/io.h"
#include "platform/klib/miscdevice.h"
#include "platform/klib/module.h"
#include "platform/klib/sched.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

#include <string.h>

#define MMCD_SG_ENTRIES 512
#define MMCD_VDRV 4

struct mmcd_slot;

struct mmcd_vdrv {
    struct mmcd_slot* slot;
    u32 start;  // 0xFFFFFFFF: not defined
    u32 size;
    struct gendisk* disk;
    struct qirumisc_dev entry;
};

// The settings of one of a slot's cards saved at suspend (in bus order): its kind then,
// and its layer's saved state with the function that gives it back.
struct mmc_state_item {
    int type;
    void* state;
    void (*free_state)(void* state);
};

struct mmcd_slot {
    int id;
    struct request_queue* queue;
    struct gendisk* disk;
    struct scatterlist* sg;
    struct mmc_hw* hw;       // the mounted host controller, null when nothing is mounted
    struct mmc_cards cards;
    int card_present;        // the card record names a card (cleared after a reject)
    u32 open_flags;
    struct semaphore lock;
    spinlock_t queue_lock;
    // A caller runs the request loop (under queue_lock): a request queued meanwhile is left
    // to that loop, which holds the head request and the scatter list until it ends it.
    int in_request;
    // Suspend and resume own the slot while `busy` (the front ends wait on `waitq`).
    int busy;
    wait_queue_head_t waitq;
    int saved;               // the mounted cards' settings were saved at suspend
    struct mmc_state_item items[MMC_MMC_CARDS];
    int count;               // of `items`
    struct mmcd_vdrv vdrv[MMCD_VDRV];
    struct qirumisc_dev disk_entry;
    struct qirumisc_dev char_entry;
};

static struct mmcd_slot mmcd_slots[MMC_SLOTS];
static void do_mmc_suspend(void);
static void do_mmc_resume(void);
static void mmc_store_state(struct mmcd_slot* s);
static int mmc_recover_state(struct mmcd_slot* s);
static void mmc_release_state(struct mmcd_slot* s);
static struct amba_device* mmc_amba_dev;
static int mmc_led_handle = -1;
static const char* const mmcd_disk_name[MMC_SLOTS] = {"mmca", "mmcb"};
static const int mmcd_disk_minor[MMC_SLOTS] = {151, 156};
static const char* const mmcd_char_name[MMC_SLOTS] = {"mmca-char", "mmcb-char"};
static const int mmcd_char_minor[MMC_SLOTS] = {205, 211};
static const char* const vdrv_name[MMC_SLOTS][MMCD_VDRV] = {{"mmcaa", "mmcab", "mmcac", "mmcad"},
                                                            {"mmcba", "mmcbb", "mmcbc", "mmcbd"}};
static const int vdrv_first_minor[MMC_SLOTS][MMCD_VDRV] = {{171, 173, 175, 177}, {179, 181, 183, 185}};

// ---- mount and unmount -----------------------------------------------------------------------------

static void mmc_led(int on) {
    if (on) mmc_os_led_on(mmc_led_handle);
    else mmc_os_led_off(mmc_led_handle);
}

static int mmc_standard_mount(struct mmcd_slot* s, u8 api_no) {
    struct mmc_hw* hw = mmc_hw_open(s->id);
    if (hw == NULL) return MMC_ERR_RESOURCE;
    hw->trc = mmc_trc_open(s->id);
    if (hw->trc == NULL) {
        mmc_hw_release(hw);
        return MMC_ERR_RESOURCE;
    }
    mmc_trc_set_api_no(hw->trc, api_no);
    int r = mmc_card_open(hw, &s->cards, &s->open_flags);
    if (r) {
        mmc_trc_release(hw->trc);
        mmc_hw_release(hw);
        return r;
    }
    s->hw = hw;
    s->card_present = 1;
    return 0;
}

static void mmc_standard_unmount(struct mmcd_slot* s) {
    mmc_card_release(s->hw, &s->cards);
    if (s->hw) mmc_hw_release(s->hw);
    s->hw = NULL;
    s->card_present = 0;
    s->open_flags = 0;
}

// The slot's record of a slot number (null past the two slots), and the number of a record.
static struct mmcd_slot* mmc_get_host_from_id(int slot) {
    return slot >= 0 && slot < MMC_SLOTS ? &mmcd_slots[slot] : NULL;
}
static int mmc_get_id_from_host(const struct mmcd_slot* s) { return s->id; }

static int mmcd_is_mounted(const struct mmcd_slot* s) { return s->hw != NULL && s->card_present; }
static void mmc_slot_idle(struct mmcd_slot* s);

static u32 mmcd_node_capacity(const struct mmc_card_node* node) {
    u32 sectors = 0;
    return node->storage_ops && node->storage_ops->get_capacity(node->io, &sectors) == 0 ? sectors : 0;
}

// The slot's sectors: its cards' one after the other.
static u32 mmcd_capacity(const struct mmcd_slot* s) {
    u64 total = 0;
    for (int n = 0; n < mmc_card_count(&s->cards); ++n) total += mmcd_node_capacity(&s->cards.node[n]);
    return total > 0xFFFFFFFFull ? 0xFFFFFFFFu : (u32)total;
}

// The slot's erase unit: the largest of its cards' units.
static u32 mmcd_erase_unit(const struct mmcd_slot* s) {
    u32 unit = 0;
    for (int n = 0; n < mmc_card_count(&s->cards); ++n) {
        const struct mmc_card_node* node = &s->cards.node[n];
        u32 u = 0;
        if (node->storage_ops && node->storage_ops->get_erase_unit(node->io, &u) == 0 && u > unit) unit = u;
    }
    return unit;
}

// The segments after the first `bytes` of `in`.
static void mmcd_segments_after(const struct mmc_segments* in, u32 bytes, struct mmc_segments* out) {
    *out = *in;
    out->bytes = in->bytes - bytes;
    while (out->count > 0) {
        u32 len = sg_dma_len(&out->sg[0]) - out->first_offset;
        if (bytes < len) {
            out->first_offset += bytes;
            return;
        }
        bytes -= len;
        ++out->sg;
        --out->count;
        out->first_offset = 0;
    }
}

// A transfer over the slot's cards in bus order, one that crosses a card's end split at it
// (`erase` for erasing, segs unused). Sectors past the last card's end: -1.
static int mmcd_card_transfer(struct mmcd_slot* s, int write, u32 sector, u32 count, const struct mmc_segments* segs,
                              int erase) {
    struct mmc_segments rest = segs ? *segs : (struct mmc_segments){NULL, 0, 0, 0};
    for (int n = 0; n < mmc_card_count(&s->cards) && count > 0; ++n) {
        const struct mmc_card_node* node = &s->cards.node[n];
        u32 capacity = mmcd_node_capacity(node);
        if (sector >= capacity) {
            sector -= capacity;
            continue;
        }
        u32 part = count < capacity - sector ? count : capacity - sector;
        struct mmc_segments piece = rest;
        piece.bytes = part * 512;
        const struct mmc_storage_ops* ops = node->storage_ops;
        int r = erase ? ops->erase(node->io, sector, part)
                      : write ? ops->write(node->io, sector, part, &piece) : ops->read(node->io, sector, part, &piece);
        if (r) return r;
        if (!erase) mmcd_segments_after(&rest, part * 512, &rest);
        count -= part;
        sector = 0;
    }
    return count == 0 ? 0 : MMC_ERR_FAIL;
}

// ---- block path ---------------------------------------------------------------------------------------

static void mmcd_fail_request(struct request* rq) {
    blkdev_dequeue_request(rq);
    while (end_that_request_first(rq, 0, (int)rq->nr_sectors)) {
    }
    end_that_request_last(rq, 0);
}

// The window of the disk a request came through: the whole card, or a virtual drive.
static int mmcd_window(struct mmcd_slot* s, struct gendisk* disk, u32* start, u32* size) {
    if (disk == s->disk) {
        *start = 0;
        *size = mmcd_capacity(s);
        return 0;
    }
    for (int i = 0; i < MMCD_VDRV; ++i)
        if (s->vdrv[i].disk == disk && s->vdrv[i].start != 0xFFFFFFFFu) {
            *start = s->vdrv[i].start;
            *size = s->vdrv[i].size;
            return 0;
        }
    return -1;
}

// After an MMC card's transfer error: the slot's cards unmounted, the power cycled with
// the MMC waits, the cards mounted again and, when they are the same cards, the transfer
// tried once more. Any failure leaves the slot unmounted (status -1).
static int mmcd_mmc_recover(struct mmcd_slot* s, int write, u32 sector, u32 count, const struct mmc_segments* segs) {
    u32 cids[MMC_MMC_CARDS][4];
    int cards = s->cards.count, r;
    for (int n = 0; n < cards; ++n) memcpy(cids[n], s->cards.mmc[n].cid, sizeof cids[n]);
    s->busy = 1;
    mmc_store_state(s);  // the settings user space gave the cards, for the remount
    mmc_standard_unmount(s);
    (void)mmc_hwconf_mmc_power_off(s->id);
    mmc_mem_waitPower(0);
    (void)mmc_hwconf_mmc_power_on(s->id);
    mmc_mem_waitPower(1);
    r = mmc_standard_mount(s, MMC_API_REMOUNT);
    if (r == 0 && (s->cards.type != MMC_CARD_MMC || s->cards.count != cards)) r = MMC_ERR_CHANGED;
    for (int n = 0; r == 0 && n < cards; ++n)
        if (memcmp(cids[n], s->cards.mmc[n].cid, sizeof cids[n]) != 0) r = MMC_ERR_CHANGED;
    if (r == 0) r = mmc_recover_state(s);
    mmc_release_state(s);
    if (r == 0) {
        mmc_trc_set_api_no(s->hw->trc, write ? MMC_API_WRITE : MMC_API_READ);
        r = mmcd_card_transfer(s, write, sector, count, segs, 0);
    } else {
        printk("[MMC] mmcd_request: remount after the transfer error failed (%d)\n", r);
        if (s->hw) mmc_standard_unmount(s);
        r = MMC_ERR_FAIL;
    }
    mmc_slot_idle(s);
    return r;
}

static void mmcd_request(struct request_queue* q) {
    struct mmcd_slot* s = (struct mmcd_slot*)q->queuedata;
    struct request* rq;
    if (s->in_request) return;
    s->in_request = 1;
    while ((rq = elv_next_request(q)) != NULL) {
        if (!blk_fs_request(rq)) {
            mmcd_fail_request(rq);
            continue;
        }
        int write = rq_data_dir(rq) ? 1 : 0;
        int count = blk_rq_map_sg(q, rq, s->sg);
        u32 sector = (u32)rq->sector, sectors = (u32)rq->nr_sectors;
        struct gendisk* disk = rq->rq_disk;
        spin_unlock_irq(q->queue_lock);
        wait_event(s->waitq, !s->busy);
        down(&s->lock);
        int status;
        u32 start = 0, size = 0;
        if (!mmcd_is_mounted(s) || mmcd_window(s, disk, &start, &size) != 0) {
            status = MMCD_ST_NOT_MOUNTED;
        } else if (count <= 0 || dma_map_sg(NULL, s->sg, count, write ? DMA_TO_DEVICE : DMA_FROM_DEVICE) != count ||
                   (u64)sector + sectors > size) {
            status = MMCD_ST_FAIL;
        } else {
            struct mmc_segments segs = {s->sg, count, 0, sectors * 512};
            mmc_led(1);
            mmc_trc_set_api_no(s->hw->trc, write ? MMC_API_WRITE : MMC_API_READ);
            int r = mmcd_card_transfer(s, write, start + sector, sectors, &segs, 0);
            mmc_led(0);
            if (r != 0) {
                int rejected = 0;
                (void)mmc_hw_chk_reject(s->id, &rejected);
                // A pulled card is forgotten; an SD memory card's transfer error is not
                // retried; an MMC bus is power-cycled and mounted again, and the transfer
                // tried once more.
                if (rejected) s->card_present = 0;
                else if (s->cards.type == MMC_CARD_MMC) r = mmcd_mmc_recover(s, write, start + sector, sectors, &segs);
            }
            status = mmc_translate_status(r);
        }
        up(&s->lock);
        spin_lock_irq(q->queue_lock);
        if (status == 0) {
            if (!end_that_request_first(rq, 1, (int)sectors)) {
                blkdev_dequeue_request(rq);
                end_that_request_last(rq, 1);
            }
        } else {
            mmcd_fail_request(rq);
        }
    }
    s->in_request = 0;
}

static int mmcd_blk_open(struct inode* inode, struct file* filp) {
    (void)inode;
    (void)filp;
    return 0;
}

static int mmcd_blk_release(struct inode* inode, struct file* filp) {
    (void)inode;
    (void)filp;
    return 0;
}

static void mmcd_vdrv_remove_all(struct mmcd_slot* s) {
    for (int i = 0; i < MMCD_VDRV; ++i) {
        struct mmcd_vdrv* v = &s->vdrv[i];
        if (v->disk) {
            qirumisc_deregister(&v->entry);
            put_disk(v->disk);
        }
        v->disk = NULL;
        v->start = 0xFFFFFFFFu;
        v->size = 0;
    }
}

static int mmcd_blk_ioctl(struct inode* inode, struct file* filp, unsigned int cmd, unsigned long arg);
static const struct block_device_operations mmcd_blk_ops = {mmcd_blk_open, mmcd_blk_release, mmcd_blk_ioctl,
                                                            NULL,          NULL,             NULL,
                                                            NULL};

// Virtual drives: windows of the card. The range checks are made without 32-bit wrap.
static int mmcd_vdrv_define(struct mmcd_slot* s, const struct mmcd_vdrv_rec* rec) {
    u64 total = mmcd_capacity(s);
    for (int i = 0; i < MMCD_VDRV; ++i) {
        u64 a = rec->drive[i].start, n = rec->drive[i].size;
        if (rec->drive[i].start == 0xFFFFFFFFu) continue;
        if (n == 0 || a + n > total) return MMCD_ST_PARAM;
        for (int j = 0; j < MMCD_VDRV; ++j) {
            if (j == i || rec->drive[j].start == 0xFFFFFFFFu) continue;
            u64 b = rec->drive[j].start, m = rec->drive[j].size;
            if (a >= b && a < b + m) return MMCD_ST_PARAM;
        }
    }
    down(&s->lock);
    mmcd_vdrv_remove_all(s);
    up(&s->lock);
    for (int i = 0; i < MMCD_VDRV; ++i) {
        struct mmcd_vdrv* v = &s->vdrv[i];
        if (rec->drive[i].start == 0xFFFFFFFFu) continue;
        struct gendisk* disk = alloc_disk(2);
        if (disk == NULL) {
            mmcd_vdrv_remove_all(s);
            return MMCD_ST_FAIL;
        }
        v->slot = s;
        v->start = rec->drive[i].start;
        v->size = rec->drive[i].size;
        disk->first_minor = vdrv_first_minor[s->id][i];
        strncpy(disk->disk_name, vdrv_name[s->id][i], sizeof disk->disk_name - 1);
        disk->fops = &mmcd_blk_ops;
        disk->queue = s->queue;
        disk->private_data = v;
        set_capacity(disk, v->size);
        v->disk = disk;
        v->entry = (struct qirumisc_dev){QIRUMISC_BLOCK, disk->first_minor, vdrv_name[s->id][i], NULL, disk};
        if (qirumisc_register(&v->entry) != 0) {
            put_disk(disk);
            v->disk = NULL;
            mmcd_vdrv_remove_all(s);
            return MMCD_ST_FAIL;
        }
    }
    return 0;
}

// The block ioctls: {command, record size, offset of the status word}.
static const struct {
    unsigned int cmd;
    unsigned int size;
    unsigned int status_offset;
} mmcd_ioctl_lookup[] = {{0x101, 12, 0}, {0x102, 8, 0},  {0x103, 8, 0},  {0x104, 64, 0},  {0x105, 12, 0},
                         {0x106, 12, 0}, {0x107, 8, 0},  {0x108, 36, 0}, {0x109, 4, 0},   {0x10A, 4, 0},
                         {0x10B, 4, 0},  {0x10C, 12, 0}, {0x10D, 12, 0}, {0x10E, 112, 0}};

// The card information record (64 bytes).
static void mmcd_card_info(struct mmcd_slot* s, u8* rec, u32 start, u32 size, int window) {
    int mmc = s->cards.type == MMC_CARD_MMC;
    const struct mmc_mem_card* first = &s->cards.mmc[0];
    struct mmc_cid_info id;
    u8 protect[4] = {0, 0, 0, 0};
    if (mmc) {
        mmc_mem_get_cid(first, &id);
        (void)mmc_mem_get_protect_info(first, protect);
    } else {
        mmc_mmcp_get_cid(&s->cards.sd, &id);
        // The slot's switch answers for the card in either slot here.
        (void)mmc_mmcp_get_protect_info(&s->cards.sd, protect);
        int pin = 0;
        (void)mmc_hw_get_protect_state(s->hw, &pin);
        protect[3] = (u8)pin;
    }
    rec[8] = id.mid;
    memcpy(rec + 10, &id.oid, 2);
    for (int i = 0; i < (mmc ? 6 : 5); ++i) rec[12 + i] = (u8)id.name[i];
    rec[18] = id.prv;
    memcpy(rec + 20, &id.psn, 4);
    if (mmc) {
        u32 spec = mmc_mem_get_spec_version(first);
        u8 perf[6];
        rec[24] = (u8)id.mdt;
        if (spec >= 4 && mmc_mem_get_card_type(first, &rec[25]) == 0 && mmc_mem_get_perf_info(first, perf) == 0)
            for (int i = 0; i < 6; ++i) rec[26 + i] = perf[5 - i];
        rec[32] = (u8)spec;
    }
    u32 sectors = window ? size : mmcd_capacity(s);
    (void)start;
    u32 last = sectors - 1;
    u64 bytes = (u64)sectors * 512;
    u32 lo = (u32)bytes, hi = (u32)(bytes >> 32);
    memcpy(rec + 36, &last, 4);
    memcpy(rec + 40, &lo, 4);
    memcpy(rec + 44, &hi, 4);
    u32 unit = mmcd_erase_unit(s);
    memcpy(rec + 48, &unit, 4);
    u32 clock = mmc_hw_get_clk_freq(s->hw);
    memcpy(rec + 52, &clock, 4);
    rec[56] = (u8)mmc_hw_get_trans_width(s->hw);
    rec[57] = protect[0];
    rec[58] = protect[1];
    rec[59] = mmc ? protect[2] : protect[3];
    if (mmc) {
        rec[60] = mmc_mem_get_spec_version(first) >= 4 ? 0 : 4;
        return;
    }
    rec[60] = 3;
    rec[61] = protect[2];
    memcpy(rec + 62, &id.mdt, 2);
}

static int mmcd_is_mmc(const struct mmcd_slot* s) { return s->cards.type == MMC_CARD_MMC; }

// One card's request: card `n` of the slot's bus (the SD card is card 0). `rc` takes a
// framework error (a user buffer that cannot be written).
static int32_t real_card_ioctl(struct mmcd_slot* s, int n, unsigned int cmd, u8* rec, int* rc) {
    struct mmc_mem_card* mmc = mmcd_is_mmc(s) ? &s->cards.mmc[n] : NULL;
    struct mmc_sd_card* sd = s->cards.type == MMC_CARD_SD ? &s->cards.sd : NULL;
    const struct mmc_card_node* node = n < mmc_card_count(&s->cards) ? &s->cards.node[n] : NULL;
    int storage = node && node->storage_ops;  // a memory card's node
    u32 a = 0, b = 0;  // the record's words at 4 and 8, where it has them
    if (cmd != MMCD_IOCTL_SLEEP && cmd != MMCD_IOCTL_STANDBY) memcpy(&a, rec + 4, 4);
    if (cmd == MMCD_IOCTL_SET_BASEFREQ || cmd == MMCD_IOCTL_READ_CSD || cmd == MMCD_IOCTL_READ_CID ||
        cmd == MMCD_IOCTL_READ_EXT_CSD)
        memcpy(&b, rec + 8, 4);
    switch (cmd) {
    case MMCD_IOCTL_SET_FREQ:
        return storage ? mmc_translate_status(node->ops->set_freq(node->io, a)) : MMCD_ST_UNSUPPORTED;
    case MMCD_IOCTL_SET_WIDTH:
        return storage ? mmc_translate_status(node->ops->set_buswidth(node->io, rec[4])) : MMCD_ST_UNSUPPORTED;
    case MMCD_IOCTL_SET_BASEFREQ:
        return storage ? mmc_translate_status(node->ops->set_basefreq(node->io, a, b)) : MMCD_ST_UNSUPPORTED;
    case MMCD_IOCTL_HC_ERASE:
        return mmc ? mmc_translate_status(mmc_mem_set_highcapa_mode(mmc, rec[4] == 1)) : MMCD_ST_UNSUPPORTED;
    case MMCD_IOCTL_SLEEP: return mmc ? mmc_translate_status(mmc_mem_goto_sleep(mmc)) : MMCD_ST_UNSUPPORTED;
    case MMCD_IOCTL_STANDBY: return mmc ? mmc_translate_status(mmc_mem_goto_standby(mmc)) : MMCD_ST_UNSUPPORTED;
    case MMCD_IOCTL_SD_INFO:
        return sd ? mmc_translate_status(mmc_mmcp_get_mmcpinfo(sd, rec + 4)) : MMCD_ST_UNSUPPORTED;
    case MMCD_IOCTL_READ_CSD:
    case MMCD_IOCTL_READ_CID: {
        u8 raw[16];
        if (mmc) {
            if (cmd == MMCD_IOCTL_READ_CSD) mmc_mem_get_csd(mmc, raw);
            else mmc_mem_get_real_cid(mmc, raw);
        } else {
            memcpy(raw, cmd == MMCD_IOCTL_READ_CSD ? s->cards.sd.csd : s->cards.sd.cid, 16);
            raw[15] = 0;  // register bits 127-8 only
        }
        // The record's 32-bit buffer word names a buffer below 4 GiB.
        if (copy_to_user((void __user*)(uintptr_t)b, raw, 16)) *rc = -EFAULT;
        return 0;
    }
    case MMCD_IOCTL_READ_EXT_CSD: {
        if (!mmc) return MMCD_ST_UNSUPPORTED;
        u8* ext = (u8*)kmalloc(512, GFP_KERNEL);
        int r = ext ? mmc_mem_get_ext_csd(mmc, ext) : MMC_ERR_BUSY;
        if (r == 0 && copy_to_user((void __user*)(uintptr_t)b, ext, 512)) *rc = -EFAULT;
        kfree(ext);
        return mmc_translate_status(r);
    }
    default: return MMCD_ST_UNSUPPORTED;
    }
}

// A request of the slot disk over the cards of its bus, one after the other.
static int32_t serialized_ioctl(struct mmcd_slot* s, unsigned int cmd, u8* rec, int* rc) {
    int cards = mmc_card_count(&s->cards);
    switch (cmd) {
    case MMCD_IOCTL_ERASE: {
        u32 first, count, unit = mmcd_erase_unit(s);
        memcpy(&first, rec + 4, 4);
        memcpy(&count, rec + 8, 4);
        // A range past the slot's end is refused whole (no erase of a part of it).
        if ((u64)first + count > mmcd_capacity(s)) return MMCD_ST_PARAM;
        if (unit == 0) return MMCD_ST_FAIL;
        if (count == 0 || count % unit != 0) return MMCD_ST_PARAM;
        mmc_trc_set_api_no(s->hw->trc, MMC_API_ERASE);
        mmc_led(1);  // the card is busy with the erase
        int32_t status = mmc_translate_status(mmcd_card_transfer(s, 1, first, count, NULL, 1));
        mmc_led(0);
        return status;
    }
    case MMCD_IOCTL_CARD_INFO:
        mmcd_card_info(s, rec, 0, mmcd_capacity(s), 0);
        return 0;
    case MMCD_IOCTL_READ_EXT_CSD:
        if (!mmcd_is_mmc(s)) return MMCD_ST_UNSUPPORTED;
        /* fall through */
    case MMCD_IOCTL_READ_CSD:
    case MMCD_IOCTL_READ_CID:
        if (rec[4] < 1 || rec[4] > cards) return MMCD_ST_PARAM;
        return real_card_ioctl(s, rec[4] - 1, cmd, rec, rc);
    case MMCD_IOCTL_SET_FREQ:
    case MMCD_IOCTL_SET_WIDTH:
    case MMCD_IOCTL_HC_ERASE:
    case MMCD_IOCTL_SLEEP:
    case MMCD_IOCTL_STANDBY:
    case MMCD_IOCTL_SET_BASEFREQ:
    case MMCD_IOCTL_SD_INFO: {
        static const struct {
            unsigned int cmd;
            u8 api;
        } apis[] = {{MMCD_IOCTL_SET_FREQ, MMC_API_SET_FREQ}, {MMCD_IOCTL_SET_WIDTH, MMC_API_SET_WIDTH},
                    {MMCD_IOCTL_HC_ERASE, 134}, {MMCD_IOCTL_SLEEP, 135}, {MMCD_IOCTL_STANDBY, 136},
                    {MMCD_IOCTL_SET_BASEFREQ, 137}};
        for (unsigned int i = 0; i < ARRAY_SIZE(apis); ++i)
            if (apis[i].cmd == cmd) mmc_trc_set_api_no(s->hw->trc, apis[i].api);
        int32_t status = 0;
        for (int n = 0; n < cards && status == 0; ++n) status = real_card_ioctl(s, n, cmd, rec, rc);
        return status;
    }
    default: *rc = -ENOTTY; return 0;
    }
}

// A request of a virtual drive: a window [start, start + size) of the slot disk with the
// erase, clock, width and information requests only.
static int32_t multi_lun_ioctl(struct mmcd_slot* s, u32 start, u32 size, unsigned int cmd, u8* rec, int* rc) {
    switch (cmd) {
    case MMCD_IOCTL_ERASE: {
        u32 first, count;
        memcpy(&first, rec + 4, 4);
        memcpy(&count, rec + 8, 4);
        if (first >= size || (u64)first + count > size) return MMCD_ST_PARAM;
        u32 moved = first + start;
        memcpy(rec + 4, &moved, 4);
        int32_t status = serialized_ioctl(s, cmd, rec, rc);
        memcpy(rec + 4, &first, 4);
        return status;
    }
    case MMCD_IOCTL_SET_FREQ:
    case MMCD_IOCTL_SET_WIDTH: return serialized_ioctl(s, cmd, rec, rc);
    case MMCD_IOCTL_CARD_INFO:
        mmcd_card_info(s, rec, start, size, 1);
        return 0;
    default: *rc = -ENOTTY; return 0;
    }
}

// The block ioctls of the slot disk and of its virtual drives: the record copied in whole,
// its status word set, copied back whole.
static int mmcd_blk_ioctl(struct inode* inode, struct file* filp, unsigned int cmd, unsigned long arg) {
    unsigned int size = 0;
    for (unsigned int i = 0; i < ARRAY_SIZE(mmcd_ioctl_lookup); ++i)
        if (mmcd_ioctl_lookup[i].cmd == cmd) size = mmcd_ioctl_lookup[i].size;
    if (size == 0) return -ENOTTY;
    // The disk of the node: its private data is the slot's card or a virtual drive.
    struct block_device* bdev = inode ? inode->i_bdev : NULL;
    struct gendisk* disk = bdev ? bdev->bd_disk : NULL;
    struct mmcd_slot* s = NULL;
    for (int i = 0; i < MMC_SLOTS && s == NULL; ++i) {
        if (mmcd_slots[i].disk == disk) s = &mmcd_slots[i];
        for (int j = 0; j < MMCD_VDRV && s == NULL; ++j)
            if (mmcd_slots[i].vdrv[j].disk == disk && disk != NULL) s = &mmcd_slots[i];
    }
    (void)filp;
    if (s == NULL) return -ENODEV;
    int window = disk != s->disk;
    // The virtual drives' own requests (their others are answered by multi_lun_ioctl).
    if (window && (cmd == MMCD_IOCTL_VDRV_DEFINE || cmd == MMCD_IOCTL_VDRV_REMOVE)) return -ENOTTY;
    u8* rec = (u8*)kzalloc(size, GFP_KERNEL);
    if (rec == NULL) return -ENOMEM;
    if (copy_from_user(rec, (void __user*)arg, size)) {
        kfree(rec);
        return -EFAULT;
    }
    int rc = 0;
    int32_t status = 0;
    u32 start = 0, span = 0;
    if (cmd == MMCD_IOCTL_VDRV_DEFINE) {
        // Runs without the slot lock: registering a drive reads its partition table
        // through the request function, which takes it.
        struct mmcd_vdrv_rec v;
        memcpy(&v, rec, sizeof v);
        status = mmcd_is_mounted(s) ? mmcd_vdrv_define(s, &v) : MMCD_ST_NOT_MOUNTED;
    } else {
        wait_event(s->waitq, !s->busy);
        down(&s->lock);
        if (!mmcd_is_mounted(s) || mmcd_window(s, disk, &start, &span) != 0) status = MMCD_ST_NOT_MOUNTED;
        else if (cmd == MMCD_IOCTL_VDRV_REMOVE) mmcd_vdrv_remove_all(s);
        else if (window) status = multi_lun_ioctl(s, start, span, cmd, rec, &rc);
        else status = serialized_ioctl(s, cmd, rec, &rc);
        up(&s->lock);
    }
    memcpy(rec, &status, 4);
    if (rc == 0 && copy_to_user((void __user*)arg, rec, size)) rc = -EFAULT;
    kfree(rec);
    return rc;
}

// The SDIO side: the slot mounted for its SDIO card; null (and the slot left as it was)
// when it is mounted already or its first card is no SDIO card.
struct mmc_io_card* mmcd_sdio_mount(int slot) {
    struct mmcd_slot* s = mmc_get_host_from_id(slot);
    if (s == NULL || s->hw || s->disk) return NULL;
    if (mmc_standard_mount(s, MMC_API_SDIO_MOUNT) != 0) return NULL;
    if (s->cards.type != MMC_CARD_SDIO) {
        mmc_standard_unmount(s);
        return NULL;
    }
    return &s->cards.io;
}

int mmcd_sdio_present(int slot) {
    const struct mmcd_slot* s = mmc_get_host_from_id(slot);
    return s && mmcd_is_mounted(s) && s->cards.type == MMC_CARD_SDIO && s->cards.io.hw == s->hw;
}

void mmcd_sdio_unmount(int slot) {
    struct mmcd_slot* s = mmc_get_host_from_id(slot);
    if (s == NULL || s->disk) return;
    mmc_release_state(s);
    mmc_standard_unmount(s);
}

static int mmcd_blk_mount(struct mmcd_slot* s, int32_t* status) {
    // A slot the SDIO calls hold is busy too: a mount would open its card over theirs.
    if (s->disk || s->hw) {
        *status = MMCD_ST_FAIL;
        return -EBUSY;
    }
    int r = mmc_standard_mount(s, MMC_API_BLOCK_MOUNT);
    if (r) {
        *status = mmc_translate_status(r);
        return -EINVAL;
    }
    if (s->cards.type == MMC_CARD_SDIO) {  // no block device: the mmcio calls serve it
        mmc_standard_unmount(s);
        *status = MMCD_ST_FAIL;
        return -EINVAL;
    }
    spin_lock_init(&s->queue_lock);
    s->in_request = 0;
    s->queue = blk_init_queue(mmcd_request, &s->queue_lock);
    struct gendisk* disk = s->queue ? alloc_disk(5) : NULL;
    if (disk == NULL) goto fail;
    blk_queue_hardsect_size(s->queue, 512);
    blk_queue_max_sectors(s->queue, 2048);
    blk_queue_max_hw_segments(s->queue, MMCD_SG_ENTRIES);
    blk_queue_max_phys_segments(s->queue, MMCD_SG_ENTRIES);
    s->queue->queuedata = s;
    disk->first_minor = mmcd_disk_minor[s->id];
    strncpy(disk->disk_name, mmcd_disk_name[s->id], sizeof disk->disk_name - 1);
    disk->fops = &mmcd_blk_ops;
    disk->queue = s->queue;
    disk->private_data = s;
    set_capacity(disk, mmcd_capacity(s));
    s->disk = disk;
    s->disk_entry = (struct qirumisc_dev){QIRUMISC_BLOCK, mmcd_disk_minor[s->id], mmcd_disk_name[s->id], NULL, disk};
    if (qirumisc_register(&s->disk_entry) != 0) {
        put_disk(disk);
        s->disk = NULL;
        goto fail;
    }
    *status = 0;
    return 0;
fail:
    if (s->queue) blk_cleanup_queue(s->queue);
    s->queue = NULL;
    mmc_standard_unmount(s);
    *status = MMCD_ST_FAIL;
    return -EINVAL;
}

static int mmcd_blk_exit(struct mmcd_slot* s, int32_t* status) {
    if (s->disk == NULL) {
        *status = MMCD_ST_FAIL;
        return -EINVAL;
    }
    *status = 0;
    mmcd_vdrv_remove_all(s);
    down(&s->lock);
    mmc_release_state(s);  // a resume that failed left them
    mmc_standard_unmount(s);
    up(&s->lock);
    qirumisc_deregister(&s->disk_entry);
    put_disk(s->disk);
    s->disk = NULL;
    blk_cleanup_queue(s->queue);
    s->queue = NULL;
    return 0;
}

// ---- control nodes ----------------------------------------------------------------------------------

static int minor_to_hwid(unsigned int minor) {
    if ((minor >= 156 && minor <= 160) || (minor >= 179 && minor <= 186) || minor == 211) return 1;
    return 0;
}

static int mmcd_char_open(struct inode* inode, struct file* filp) {
    (void)inode;
    (void)filp;
    return 0;
}

static int mmcd_char_release(struct inode* inode, struct file* filp) {
    (void)inode;
    (void)filp;
    return 0;
}

static int mmcd_char_ioctl(struct inode* inode, struct file* filp, unsigned int cmd, unsigned long arg) {
    (void)filp;
    struct mmcd_slot* s = &mmcd_slots[inode ? minor_to_hwid(MINOR(inode->i_rdev)) : 0];
    void __user* user = (void __user*)arg;
    int32_t status = 0;
    int rc = 0;
    switch (cmd) {
    case MMCD_IOCTL_MOUNT:
        rc = mmcd_blk_mount(s, &status);
        if (copy_to_user(user, &status, 4)) rc = -EFAULT;
        return rc;
    case MMCD_IOCTL_REJECT: {
        int r = mmc_hw_reject(s->id);
        status = mmc_translate_status(r);
        return copy_to_user(user, &status, 4) ? -EFAULT : 0;
    }
    default: break;
    }
    wait_event(s->waitq, !s->busy);
    down(&s->lock);
    switch (cmd) {
    case MMCD_IOCTL_UNMOUNT:
        up(&s->lock);  // the unmount takes the slot lock itself
        rc = mmcd_blk_exit(s, &status);
        if (copy_to_user(user, &status, 4)) rc = -EFAULT;
        return rc;
    case MMCD_IOCTL_GET_ERRORLOG: {
        u32 rec[2];
        if (copy_from_user(rec, user, 8)) {
            rc = -EFAULT;
            break;
        }
        u32 size = 0;
        const u8* area = mmc_trc_area(s->id, &size);
        status = 0;
        if (area == NULL) status = MMCD_ST_FAIL;
        else if (copy_to_user((void __user*)(uintptr_t)rec[1], area, size)) rc = -EFAULT;
        if (rc == 0 && copy_to_user(user, &status, 4)) rc = -EFAULT;
        break;
    }
    case MMCD_IOCTL_SET_ERRORLOG_AREA: {
        struct mmcd_errlog_area_rec rec;
        if (copy_from_user(&rec, user, sizeof rec)) {
            rc = -EFAULT;
            break;
        }
        int r = mmc_trc_set_area(s->id, rec.phys, rec.size);
        status = r == MMC_ERR_STATE ? MMCD_ST_PARAM : mmc_translate_status(r);
        rc = copy_to_user(user, &status, 4) ? -EFAULT : 0;
        break;
    }
    case MMCD_IOCTL_GET_MEDIATYPE: {
        u8 kind = 4;
        if (mmcd_is_mounted(s))
            kind = s->cards.type == MMC_CARD_MMC ? 0 : s->cards.type == MMC_CARD_SD ? 3 : s->cards.type == MMC_CARD_SDIO ? 2 : 4;
        rc = copy_to_user(user, &kind, 1) ? -EFAULT : 0;
        break;
    }
    case MMCD_IOCTL_GET_MOUNTINFO: {
        u8 rec[12] = {0};
        rec[4] = mmcd_is_mounted(s) ? (u8)s->cards.count : 0;
        memcpy(rec + 5, &s->open_flags, 4);
        rc = copy_to_user(user, rec, sizeof rec) ? -EFAULT : 0;
        break;
    }
    case MMCD_IOCTL_SUSPEND:
    case MMCD_IOCTL_RESUME:
        up(&s->lock);  // both slots, as at system suspend and resume
        if (cmd == MMCD_IOCTL_SUSPEND) do_mmc_suspend();
        else do_mmc_resume();
        return 0;
    case MMCD_IOCTL_CHECK_PORT:
        mmc_hw_check_port();
        for (int slot = 0; slot < MMC_SLOTS; ++slot) printk("Slot%d chkePower = %d\n", slot, mmc_misc_checkPower(slot));
        break;
    case MMCD_IOCTL_POWER: {
        u32 mode;
        if (copy_from_user(&mode, user, 4)) rc = -EFAULT;
        else if (mode == 1) (void)mmc_hwconf_mmc_power_on(s->id);
        else (void)mmc_hwconf_mmc_power_off(s->id);
        break;
    }
    case MMCD_IOCTL_SETPARAM: {
        u8 rec[MMCD_SETPARAM_SIZE];
        if (copy_from_user(rec, user, sizeof rec)) {
            rc = -EFAULT;
            break;
        }
        (void)mmc_hwconf_save_iodrv(s->id, rec + 4);
        u32 limits[2];  // {base clock MHz, maximum card clock kHz}
        unsigned int waits[2];  // {power-on, power-off} ms
        memcpy(limits, rec + 12, 8);
        memcpy(waits, rec + 20, 8);
        mmc_card_setFreqParam(s->id, limits);
        if (mmc_hwconf_get_rmvblflg(s->id)) mmc_mmcp_setWaitTime(waits[0], waits[1]);
        else mmc_mem_setWaitTime(waits[0], waits[1]);
        mmc_setwaittime(s->id, waits);
        if (s->id == 0) (void)mmc_mmcp_setHiSpeedFlg(rec[28]);
        memset(rec, 0, 4);
        rc = copy_to_user(user, rec, sizeof rec) ? -EFAULT : 0;
        break;
    }
    case MMCD_IOCTL_SET_IODRV: {
        u8 rec[MMCD_SET_IODRV_SIZE];
        if (copy_from_user(rec, user, sizeof rec)) {
            rc = -EFAULT;
            break;
        }
        int32_t result = mmc_hwconf_set_iodrv(s->id, rec[4], rec[8], rec[9], rec[10], rec[11], rec[12], rec[13]);
        memcpy(rec, &result, 4);
        rc = copy_to_user(user, rec, sizeof rec) ? -EFAULT : 0;
        break;
    }
    default: rc = -ENOTTY; break;
    }
    up(&s->lock);
    return rc;
}

static const struct file_operations mmcd_fops = {
    THIS_MODULE, NULL, NULL, NULL, NULL, mmcd_char_ioctl, NULL, mmcd_char_open, mmcd_char_release,
};

// ---- suspend and resume ------------------------------------------------------------------------------

static void mmc_slot_idle(struct mmcd_slot* s) {
    s->busy = 0;
    wake_up_all(&s->waitq);
}

static void do_mmc_suspend(void) {
    for (int i = 0; i < MMC_SLOTS; ++i) {
        struct mmcd_slot* s = &mmcd_slots[i];
        wait_event(s->waitq, !s->busy);
        down(&s->lock);
        s->busy = 1;
        // A slot without a disk has the SDIO client's hooks, called outside the lock.
        int client = s->disk == NULL;
        up(&s->lock);
        if (client) mmcio_slot_suspend(i);
        down(&s->lock);
        if (mmcd_is_mounted(s) || (s->hw && s->cards.type == MMC_CARD_SDIO)) {
            mmc_store_state(s);
            s->saved = 1;
        }
        // The cards and the controller go; the disk stays for the resume, and its slot's
        // power is switched off (the waits of the card kind the slot takes).
        if (s->hw) {
            mmc_hw_supply_bus_power(s->hw, 0);
            mmc_hw_release(s->hw);
            s->hw = NULL;
        }
        s->card_present = 0;
        if (s->disk && mmc_hwconf_get_rmvblflg(s->id)) {
            mmc_mmcp_media_poweroff_suspend(s->id);
        } else if (s->disk) {
            (void)mmc_hwconf_mmc_power_off(s->id);
            mmc_mem_waitPower(0);
        }
        up(&s->lock);
        if (client) mmcio_slot_suspend_pwrctrl(i);
    }
}

// Each card's settings from its layer (the states saved before are given back first).
static void mmc_store_state(struct mmcd_slot* s) {
    mmc_release_state(s);
    s->count = mmc_card_count(&s->cards);
    for (int n = 0; n < s->count; ++n) {
        struct mmc_card_node* node = &s->cards.node[n];
        s->items[n].type = node->type;
        s->items[n].state = node->ops->get_state(node->io, &s->items[n].free_state);
    }
}

static void mmc_release_state(struct mmcd_slot* s) {
    for (int n = 0; n < s->count; ++n) {
        if (s->items[n].state) s->items[n].free_state(s->items[n].state);
        s->items[n].state = NULL;
        s->items[n].free_state = NULL;
    }
}

// The same kinds of card, as many as before.
static int mmc_same_cards_type(const struct mmcd_slot* s) {
    if (mmc_card_count(&s->cards) != s->count) return MMC_ERR_OTHER_CARDS;
    for (int n = 0; n < s->count; ++n)
        if (s->cards.node[n].type != s->items[n].type) return MMC_ERR_OTHER_CARDS;
    return 0;
}

// The saved settings put back on the cards the resume opened, each by its layer (an SD card
// must be the one saved: -1033).
static int mmc_recover_state(struct mmcd_slot* s) {
    if (s->count == 0) return MMC_ERR_NO_STATE;
    for (int n = 0; n < s->count; ++n) {
        if (s->items[n].state == NULL) return MMC_ERR_NO_STATE;
        struct mmc_card_node* node = &s->cards.node[n];
        int r = node->ops->set_state(node->io, s->items[n].state);
        if (r) return r;
    }
    return 0;
}

// The card of a resumed slot opened again and checked to be the one saved; three attempts.
static int resume_mount(struct mmcd_slot* s) {
    int code = MMC_ERR_RESOURCE, first = 1;
    for (int remain = 3; remain > 0;) {
        struct mmc_hw* hw = mmc_hw_open(s->id);
        if (hw == NULL) {
            printk("[MMC][res] resume_mount(%d):do_mmc_hw_open err = %d\n", s->id, code);
            break;
        }
        hw->trc = mmc_trc_open(s->id);
        if (hw->trc == NULL) {
            code = MMC_ERR_RESOURCE;
            printk("[MMC][res] resume_mount(%d):mmc_trc_open err = %d\n", s->id, code);
            mmc_hw_release(hw);
            break;
        }
        // The first attempt waits for the power the resume switched on; later ones cycle it.
        code = first ? mmc_hw_wait_media_power_on(hw) : mmc_hw_media_power_on(hw);
        if (code) {
            printk(first ? "[MMC][res] resume_mount(%d):mmc_hw_wait_media_power_on err = %d\n"
                         : "[MMC][res] resume_mount(%d):mmc_hw_media_power_on err = %d\n",
                   s->id, code);
            first = 0;
            (void)mmc_hw_media_power_off(hw);
            mmc_hw_release(hw);
            if (code == MMC_ERR_REJECTED) break;
            --remain;
            printk("[MMC][res] resume_mount(%d):remain remain_try = %d\n", s->id, remain);
            continue;
        }
        first = 0;
        mmc_trc_set_api_no(hw->trc, MMC_API_REMOUNT);
        code = mmc_card_open(hw, &s->cards, &s->open_flags);
        if (code == 0) {
            code = mmc_same_cards_type(s);
            if (code) printk("[MMC][res] resume_mount(%d):mmc_same_cards_type err = %d\n", s->id, code);
        } else {
            printk("[MMC][res] resume_mount(%d):mmc_card_open err = %d\n", s->id, code);
        }
        if (code == 0) {
            code = mmc_recover_state(s);
            if (code) printk("[MMC][res] resume_mount(%d):mmc_recover_state err = %d\n", s->id, code);
        }
        if (code == 0) {
            mmc_release_state(s);
            s->hw = hw;
            s->card_present = 1;
            return 0;
        }
        mmc_card_release(hw, &s->cards);
        (void)mmc_hw_media_power_off(hw);
        mmc_hw_release(hw);
        if (code == MMC_ERR_REJECTED || code == MMC_ERR_CHANGED || code == MMC_ERR_OTHER_CARDS) break;
        --remain;
        printk("[MMC][res] resume_mount(%d):remain remain_try = %d\n", s->id, remain);
    }
    memset(&s->cards, 0, sizeof s->cards);
    return code;
}

static int mmc_deferred_resume(void* arg) {
    struct mmcd_slot* s = (struct mmcd_slot*)arg;
    daemonize("mmc_deferred_resume");
    down(&s->lock);
    int r = resume_mount(s);
    s->saved = 0;
    int client = s->disk == NULL;
    up(&s->lock);
    if (client) mmcio_slot_resume(mmc_get_id_from_host(s), r ? MMC_ERR_RESOURCE : 0);
    mmc_slot_idle(s);
    return 0;
}

static void do_mmc_resume(void) {
    for (int i = 0; i < MMC_SLOTS; ++i) {
        struct mmcd_slot* s = &mmcd_slots[i];
        // The removable slot resumes only where the board lets its power be switched;
        // refused, the disk stays but the slot counts as not mounted until unmounted.
        if (s->disk && i == 0 && mmc_misc_checkPower(0) != 1) {
            s->saved = 0;
            mmc_slot_idle(s);
            continue;
        }
        if (s->disk == NULL) mmcio_slot_resume_pwrctrl(i);
        int sdio = s->saved && s->count > 0 && s->items[0].type == MMC_CARD_SDIO;
        if (s->disk || sdio) (void)mmc_hwconf_mmc_power_on(i);
        if (s->saved && (s->disk || sdio)) {
            if (kernel_thread(mmc_deferred_resume, s, 0xE00) < 0) (void)mmc_deferred_resume(s);
            continue;
        }
        s->saved = 0;
        if (s->disk == NULL) mmcio_slot_resume(i, MMC_ERR_RESOURCE);  // nothing to bring back
        mmc_slot_idle(s);
    }
}

static int mmc_suspend(struct amba_device* dev, pm_message_t state) {
    (void)dev;
    (void)state;
    do_mmc_suspend();
    return 0;
}

static int mmc_resume(struct amba_device* dev) {
    (void)dev;
    do_mmc_resume();
    return 0;
}

// ---- module ----------------------------------------------------------------------------------------

static struct amba_id mmc_ids[] = {{SDHC_SLOT0_PHYS, 0xFFFFFFFF, NULL}, {0, 0, NULL}};
static struct amba_driver mmc_driver = {
    {"sdhost_drv", THIS_MODULE}, NULL, NULL, NULL, mmc_suspend, mmc_resume, mmc_ids,
};

static void mmcd_exit(void) {
    for (int i = 0; i < MMC_SLOTS; ++i) {
        struct mmcd_slot* s = &mmcd_slots[i];
        int32_t status;
        if (s->disk) (void)mmcd_blk_exit(s, &status);
        else if (s->hw) mmc_standard_unmount(s);  // an SDIO card its client left mounted
        mmc_release_state(s);
        mmcio_slot_forget(i);
        qirumisc_deregister(&s->char_entry);
        kfree(s->sg);
        s->sg = NULL;
    }
}

static int mmcd_init(void) {
    for (int i = 0; i < MMC_SLOTS; ++i) {
        struct mmcd_slot* s = &mmcd_slots[i];
        s->id = i;
        s->queue = NULL;
        s->disk = NULL;
        s->hw = NULL;
        memset(&s->cards, 0, sizeof s->cards);
        s->card_present = 0;
        s->open_flags = 0;
        for (int j = 0; j < MMCD_VDRV; ++j) s->vdrv[j].disk = NULL;
        s->busy = 0;
        s->saved = 0;
        s->count = 0;
        memset(s->items, 0, sizeof s->items);
        init_waitqueue_head(&s->waitq);
        sema_init(&s->lock, 1);
        for (int j = 0; j < MMCD_VDRV; ++j) s->vdrv[j].start = 0xFFFFFFFFu;
        s->sg = (struct scatterlist*)kzalloc(sizeof(struct scatterlist) * MMCD_SG_ENTRIES, GFP_KERNEL);
        s->char_entry = (struct qirumisc_dev){QIRUMISC_CHAR, mmcd_char_minor[i], mmcd_char_name[i], &mmcd_fops, NULL};
        int rc = s->sg ? qirumisc_register(&s->char_entry) : -ENOMEM;
        if (rc) {
            kfree(s->sg);
            s->sg = NULL;
            for (int j = 0; j < i; ++j) {
                qirumisc_deregister(&mmcd_slots[j].char_entry);
                kfree(mmcd_slots[j].sg);
                mmcd_slots[j].sg = NULL;
            }
            return rc;
        }
    }
    return 0;
}

static int mmc_init(void) {
    int rc;
    mmc_amba_dev = (struct amba_device*)kzalloc(sizeof *mmc_amba_dev, GFP_KERNEL);
    if (mmc_amba_dev == NULL) return -ENOMEM;
    strncpy(mmc_amba_dev->dev.bus_id, "mb:mmc", sizeof mmc_amba_dev->dev.bus_id - 1);
    mmc_amba_dev->res.start = SDHC_SLOT0_PHYS;
    mmc_amba_dev->res.end = SDHC_SLOT1_PHYS + SDHC_WINDOW - 1;
    mmc_amba_dev->res.flags = IORESOURCE_MEM;
    mmc_amba_dev->periphid = SDHC_SLOT0_PHYS;
    rc = amba_device_register(mmc_amba_dev, &iomem_resource);
    if (rc) goto no_device;
    if (amba_driver_register(&mmc_driver) != 0) {
        rc = 1;
        goto no_driver;
    }
    mmc_hw_init();
    mmc_mem_init();
    mmc_mmcp_init();
    mmc_io_init();
    mmc_trc_init();
    mmc_mmcp_hs_permitted = 0;
    mmc_card_init();
    mmc_led_handle = mmc_os_led_open(0);
    rc = mmcd_init();
    if (rc) goto no_front;
    return 0;
no_front:
    mmc_os_led_release(mmc_led_handle);
    mmc_led_handle = -1;
    amba_driver_unregister(&mmc_driver);
no_driver:
    amba_device_unregister(mmc_amba_dev);
no_device:
    kfree(mmc_amba_dev);
    mmc_amba_dev = NULL;
    return rc;
}

static void mmc_exit(void) {
    mmcd_exit();
    mmc_trc_exit();
    mmc_os_led_release(mmc_led_handle);
    mmc_led_handle = -1;
    amba_driver_unregister(&mmc_driver);
    amba_device_unregister(mmc_amba_dev);
    kfree(mmc_amba_dev);
    mmc_amba_dev = NULL;
}

module_init(mmc_init);
module_exit(mmc_exit);
MODULE_LICENSE("Proprietary");
