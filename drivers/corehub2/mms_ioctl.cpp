// The translation layer's ioctls, reached from both node kinds of the storage manager.
#include "drivers/corehub2/mms.h"

static int put_u16s(unsigned long arg, const u16* table, u32 count) {
    return copy_to_user((void __user*)arg, table, count * sizeof(u16)) ? -EFAULT : 0;
}

// Physical erase: result -1 for a block outside the device.
static int mms_ioc_perase(struct mms_device* m, struct sdm_device* sdm, unsigned long arg) {
    struct onenand_device* o = m->onenand;
    u32 __user* user = (u32 __user*)arg;
    u32 value;
    unsigned int block;
    unsigned int logical;
    int mapped = 0;
    s32 result;

    if (get_user(value, user)) return -EFAULT;
    block = value & 0xFFFF;
    if (block == MMS_NO_BLOCK || block >= o->nblocks) return put_user((u32)-1, user);
    if (down_interruptible(&sdm->io_lock)) return put_user((u32)-ERESTARTSYS, user);
    for (logical = 0; logical < o->nblocks; logical++) {
        if (m->t.lpt[logical] == block) {
            m->t.lpt[logical] = MMS_NO_BLOCK;
            mapped = 1;
        }
    }
    if (o->ops->erase_block(o, block)) {
        o->mms_ops->mark_badblock(o, block);
        mms_table_bad(m, block);
        result = -1;
    } else {
        if (mapped) mms_table_free(m, block);
        result = 0;
    }
    up(&sdm->io_lock);
    return put_user((u32)result, user);
}

// One sector's spare (data 0) or data with that spare (data 1), the block unlocked
// around it, under the I/O lock: the result for the record.
static s32 program_unlocked(struct mms_device* m, struct sdm_device* sdm, unsigned int block, unsigned int sector,
                            int data) {
    struct onenand_device* o = m->onenand;
    s32 result;

    if (down_interruptible(&sdm->io_lock)) return -ERESTARTSYS;
    if (o->ops->lock1(o, block, 0)) {
        result = -1;
    } else if (data) {
        o->attached_spare = m->extra;
        result = o->ops->write_sectors(o, block, sector, m->sector_buffer, 1);
        o->attached_spare = NULL;
        o->ops->lock1(o, block, 1);
    } else {
        result = o->ops->write_extra(o, block, sector, m->extra, 1);
        o->ops->lock1(o, block, 1);
    }
    up(&sdm->io_lock);
    return result;
}

static int mms_ioc_prw(struct mms_device* m, struct sdm_device* sdm, unsigned long arg, int write) {
    struct onenand_device* o = m->onenand;
    struct mms_phys_record r;
    unsigned int block;
    unsigned int sector;
    unsigned int done = 0;

    if (copy_from_user(&r, (void __user*)arg, sizeof r)) return -EFAULT;
    block = r.address >> o->block_shift;
    sector = r.address & o->sector_mask;
    if (block >= o->nblocks) return -EINVAL;
    if ((write || r.area != 0) && r.extra_length > 16) return -EINVAL;
    if (r.area == 0 && r.data_length > 512) return -EINVAL;
    if (!write) {
        if (r.area != 0) {
            if (r.extra_length) {
                if (down_interruptible(&sdm->io_lock)) {
                    r.result = -ERESTARTSYS;
                } else {
                    r.result = o->ops->read_extra(o, block, sector, m->extra, 1);
                    up(&sdm->io_lock);
                    if (r.result != -1 && copy_to_user(r.extra, m->extra, r.extra_length)) return -EFAULT;
                }
            }
        } else if (r.data_length) {
            if (down_interruptible(&sdm->io_lock)) {
                r.result = -ERESTARTSYS;
            } else {
                r.result = o->ops->read_sectors(o, block, sector, m->sector_buffer, 1, &done);
                up(&sdm->io_lock);
                if (copy_to_user(r.data, m->sector_buffer, r.data_length)) return -EFAULT;
            }
        }
    } else {
        memset(m->extra, 0xFF, sizeof m->extra);
        if (r.extra_length && copy_from_user(m->extra, r.extra, r.extra_length)) return -EFAULT;
        r.result = 0;
        if (r.area != 0) {
            if (r.extra_length) {
                r.result = program_unlocked(m, sdm, block, sector, 0);
            }
        } else if (r.data_length) {
            memset(m->sector_buffer, 0xFF, 512);
            if (copy_from_user(m->sector_buffer, r.data, r.data_length)) return -EFAULT;
            r.result = program_unlocked(m, sdm, block, sector, 1);
        }
    }
    if (copy_to_user((void __user*)arg, &r, sizeof r)) return -EFAULT;
    return 0;
}

static int mms_ioc_setuserarea(struct mms_device* m, struct sdm_device* sdm, unsigned long arg) {
    struct onenand_device* o = m->onenand;
    s32 value;

    if (get_user(value, (s32 __user*)arg)) return -EFAULT;
    if (value < 0 || (u32)value >= o->nblocks - 10) return -EINVAL;
    if (down_interruptible(&sdm->io_lock)) return -ERESTARTSYS;
    m->media_changed = 1;
    o->user_area = (u16)value;
    mms_load_tables(m);
    if (o->user_area != (u16)value) {
        nand_dbg(NAND_DBG_USERAREA, "<6>MMS:setuserarea: arg=%d, offset=%d\n", value, o->user_area);
    }
    m->logical_blocks = o->nblocks - o->user_area;
    m->size = m->logical_blocks * o->block_size;
    nand_dbg(NAND_DBG_INFO, "<6>    logical device size: 0x%lx\n", (unsigned long)m->size);
    m->descriptor.sectors = m->size / 512;
    m->descriptor.logical_blocks = m->logical_blocks;
    up(&sdm->io_lock);
    return 1;
}

int mms_sdmblk_do_ioctl(struct sdm_descriptor* d, struct sdm_device* sdm, unsigned int cmd, unsigned long arg,
                        int block_node) {
    struct mms_device* m = (struct mms_device*)d->owner;
    struct onenand_device* o = m->onenand;
    u32 __user* user = (u32 __user*)arg;
    u32 value;
    int rc;

    (void)block_node;
    switch (cmd) {
    case MMS_IOC_GETBLOCKSIZE: return put_user((u32)o->block_size, user);
    case MMS_IOC_GETPAGESIZE: return put_user((u32)o->page_size, user);
    case MMS_IOC_GETNUMPBLOCKS: return put_user((u32)o->nblocks, user);
    case MMS_IOC_GETSTRATEGY: return put_user(m->strategy, user);
    case MMS_IOC_SETSTRATEGY:
        if (get_user(value, user)) return -EFAULT;
        m->strategy = value;
        return 0;
    case MMS_IOC_GETNUMBLOCK: return put_user(m->logical_blocks, user);
    case MMS_IOC_GETLPTABLE:
        if (down_interruptible(&sdm->io_lock)) return -ERESTARTSYS;
        rc = put_u16s(arg, m->t.lpt, m->logical_blocks);
        up(&sdm->io_lock);
        return rc;
    case MMS_IOC_GETUSERAREA: return put_user((u16)o->user_area, (u16 __user*)arg);
    case MMS_IOC_SETUSERAREA: return mms_ioc_setuserarea(m, sdm, arg);
    case MMS_IOC_GETNUMFREEBLOCKS: return put_user((u16)m->t.free_count, (u16 __user*)arg);
    case MMS_IOC_GETNUMBADBLOCKS: return put_user((u16)m->t.bad_count, (u16 __user*)arg);
    case MMS_IOC_GETFREETABLE:
        if (down_interruptible(&sdm->io_lock)) return -ERESTARTSYS;
        rc = put_u16s(arg, m->t.free_table, m->t.free_count);
        up(&sdm->io_lock);
        return rc;
    case MMS_IOC_GETBADTABLE:
        if (down_interruptible(&sdm->io_lock)) return -ERESTARTSYS;
        rc = put_u16s(arg, m->t.bad_table, m->t.bad_count);
        up(&sdm->io_lock);
        return rc;
    case MMS_IOC_PERASE: return mms_ioc_perase(m, sdm, arg);
    case MMS_IOC_PREAD: return mms_ioc_prw(m, sdm, arg, 0);
    case MMS_IOC_PWRITE: return mms_ioc_prw(m, sdm, arg, 1);
    case MMS_IOC_RESET:
        if (!o->ops->reset) return -EIO;
        if (down_interruptible(&sdm->io_lock)) return -ERESTARTSYS;
        rc = o->ops->reset(o);
        up(&sdm->io_lock);
        return put_user((s32)rc, (s32 __user*)arg);
    case MMS_IOC_POLLING:
        if (get_user(value, user)) return -EFAULT;
        if (down_interruptible(&sdm->io_lock)) return -ERESTARTSYS;
        o->ops->set_poll(o, (int)value);
        up(&sdm->io_lock);
        return 0;
    default:
        return -ENOTTY;
    }
}
