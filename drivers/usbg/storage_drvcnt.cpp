// The drive controller: the thread that owns the logical units, carries out media status
// changes and runs one command step at a time for the main controller.
#include <algorithm>

#include "drivers/usbg/storage.h"
#include "platform/bytes/byte_order.h"
#include "platform/klib/completion.h"
#include "platform/klib/sched.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

struct storage_drvcnt_cb* storage_drvcnt = nullptr;

namespace {

enum DrvEvent { DRV_STOP_THREAD = 1, DRV_START = 2, DRV_STOP = 3, DRV_MEDIA = 4, DRV_CMD = 5, DRV_CONTINUE = 6 };

struct DrvMsg {
    u32 event;
    u32 arg;          // media status
    void* callback;
    uintptr_t extra;  // logical unit, or the command record
};
static_assert(sizeof(DrvMsg) <= STORAGE_MBF_SLOT - 4, "a drive-controller message fits its slot");

storage_thread* s_drv_thread = nullptr;

int drv_post(const DrvMsg& msg) {
    if (s_drv_thread == nullptr || snd_mbf(s_drv_thread->mbf, &msg, sizeof msg) != 0) {
        STORAGE_FAIL(STF_DRVCNT);
        return -1;
    }
    return 0;
}

void drv_close(struct storage_unit* u) {
    if (u->filp != nullptr) (void)filp_close(u->filp, nullptr);
    u->filp = nullptr;
}

bool unit_not_ready_flag() {
    struct storage_drvcnt_cb* cb = storage_drvcnt;
    for (u32 i = 0; i <= cb->highest_lun; ++i)
        if (cb->units[i]->media_state == MEDIA_NONE) return true;
    return false;
}

// Reads geometry and protection of a just opened medium; 0 or 1.
int drv_read_geometry(struct storage_unit* u) {
    switch (u->desc.kind) {
    case STORAGE_KIND_CARD:
    case STORAGE_KIND_CARD_NOTYPE: {
        u8 info[CARD_INFO_SIZE] = {};
        if (storage_file_ioctl(u->filp, CARD_IOC_INFO, info) != 0) return 1;
        u32 word[6];
        std::memcpy(word, info, sizeof word);
        if (word[0] != 0 || word[2] == 0) return 1;
        u->block_count = word[2];
        u->write_protected = word[5];
        if (u->attr_page != nullptr) std::memcpy(u->attr_page, info + 24, STORAGE_ATTR_PAGE);
        u32 flags = word[1];
        u32 type = 0;
        if (u->desc.kind == STORAGE_KIND_CARD) {
            u16 version;
            std::memcpy(&version, info + 24 + 40, 2);
            if (flags & 0x100) type = 0x40;
            else if (flags & 0x20) type = 0x20;
            else if ((flags & 0x10) == 0) type = 0;
            else if (flags & 0x40) type = 0x04;
            else if (flags & 0x04) type = 0x12;
            else type = version == 0x110 ? 0x11 : 0x10;
        }
        u->medium_type = type;
        break;
    }
    case STORAGE_KIND_HARD: {
        u32 last = 0;
        if (storage_hard_open_check(u->filp) != 0 || storage_hard_capacity(u->filp, &last) != 0) return 1;
        if (last == 0xFFFFFFFFu) return 1;
        u->block_count = last + 1;
        u->medium_type = 0;
        u->write_protected = 0;
        break;
    }
    default: {
        loff_t bytes = i_size_read(u->filp->f_inode);
        if (bytes < 512 || bytes / 512 > 0xFFFFFFFFLL) return 1;
        u->block_count = u32(bytes / 512);
        u->medium_type = 0;
        u->write_protected = 0;
        if (u->desc.kind == STORAGE_KIND_SD) {
            u8 info[SD_CARD_INFO_SIZE] = {};
            u32 status;
            if (storage_file_ioctl(u->filp, SD_IOC_CARD_INFO, info) != 0) return 1;
            std::memcpy(&status, info, 4);
            if (status != 0) return 1;
            if (info[57] || info[58] || info[59] || info[61]) u->write_protected = 1;
        }
        break;
    }
    }
    u->block_size = 512;
    u->last_lba = u->block_count - 1;
    return 0;
}

int drv_media_status(struct storage_unit* u, u32 status) {
    u32 kind = u->desc.kind;
    switch (status) {
    case STORAGE_MEDIA_NONE:
        if (kind == STORAGE_KIND_ATA || kind == STORAGE_KIND_ATA2 || kind == STORAGE_KIND_HARD) {
            (void)flushCache_ata_cmn(u);
            (void)standbyImmediate_ata_cmn(u);
        } else if (kind == STORAGE_KIND_DVD) {
            (void)atapi_dvd_synchronize_cache(u);
        }
        drv_close(u);
        u->media_state = MEDIA_NONE;
        return 0;
    case STORAGE_MEDIA_INSERTED: {
        if (u->filp == nullptr) {
            int flags = O_RDWR | (kind == STORAGE_KIND_DVD ? O_NONBLOCK : 0);
            struct file* f = filp_open(u->desc.path, flags, 0);
            u->filp = IS_ERR(f) ? nullptr : f;
        }
        if (kind == STORAGE_KIND_DVD) {
            (void)atapi_dvd_reset(u);
            (void)atapi_dvd_set_dma(u);
            if (u->desc.read_only) (void)atapi_dvd_set_write_protect(u, 1);
            u->media_state = MEDIA_OPEN;
            return 0;
        }
        if (u->filp == nullptr || drv_read_geometry(u) != 0) {
            STORAGE_FAIL(STF_DRVCNT);
            drv_close(u);
            if (u->eject_state != EJECT_EJECTED && u->media_state == MEDIA_OPEN) u->medium_changed = 1;
            u->media_state = MEDIA_UNUSABLE;
            u->eject_state = EJECT_RUNNING;
            return 1;
        }
        ByteOrder_WriteBE32(u->capacity, u->last_lba);
        ByteOrder_WriteBE32(u->capacity + 4, 512);
        if ((u->eject_state == EJECT_EJECTED && u->media_state != MEDIA_NONE) ||
            (u->eject_state != EJECT_EJECTED && (u->media_state == MEDIA_REMOVED || u->media_state == MEDIA_UNUSABLE)))
            u->medium_changed = 1;
        u->media_state = MEDIA_OPEN;
        u->eject_state = EJECT_RUNNING;
        u->cur_read_buf = u->read_buf1;
        u->window_start = u->window_end = 0;
        u->pos = 0;
        u->cont = nullptr;
        u->remaining = u->dvd_blocks = 0;
        u->accessed = 0;
        return 0;
    }
    case STORAGE_MEDIA_REMOVED:
    case STORAGE_MEDIA_UNUSABLE:
        if (kind == STORAGE_KIND_ATA || kind == STORAGE_KIND_ATA2 || kind == STORAGE_KIND_HARD)
            (void)standbyImmediate_ata_cmn(u);
        drv_close(u);
        if (u->eject_state != EJECT_EJECTED && u->media_state == MEDIA_OPEN) u->medium_changed = 1;
        u->media_state = status;
        return 0;
    default:
        return 0;
    }
}

void drv_run_step(storage_step_cb cb, bool first) {
    struct storage_cmd* cmd = storage_drvcnt->cmd;
    struct storage_unit* u = cmd->unit;
    if (!first) {
        if ((u->media_state == MEDIA_OPEN || u->extcmd_busy) && u->cont != nullptr) {
            (void)u->cont(cmd);
        } else {
            cmd->status = ST_FAILED;
            if (u->medium_changed)
                SENSE(u, 6, 0x28, 0);
            else if (u->media_state == MEDIA_REMOVED)
                SENSE(u, 2, 0x3A, 0);
            else
                SENSE(u, 0, 0, 0);
            cmd->read_ahead = nullptr;
        }
    }
    u32 residue = cmd->host_length > cmd->moved ? cmd->host_length - cmd->moved : 0;
    if (cb != nullptr) cb(0, residue, cmd->status, cmd->data);
    if (cmd->read_ahead != nullptr) cmd->read_ahead(cmd->read_ahead_arg);
}

void drv_command(storage_step_cb cb, const struct storage_cmd_record* rec) {
    struct storage_drvcnt_cb* d = storage_drvcnt;
    struct storage_cmd* cmd = d->cmd;
    struct storage_unit* u = d->units[std::min<u32>(rec->lun, d->highest_lun)];
    cmd->unit = u;
    cmd->cbw = rec->cbw;
    cmd->cdb = rec->cdb;
    cmd->cdb_length = rec->cdb_length;
    cmd->dir = rec->dir;
    cmd->host_length = rec->host_length;
    cmd->data = u->send_buf;
    cmd->status = ST_FAILED;
    cmd->moved = 0;
    cmd->read_ahead = nullptr;
    cmd->read_ahead_arg = nullptr;
    u->extcmd_busy = 0;
    u->cont = nullptr;
    switch (u->desc.kind) {
    case STORAGE_KIND_CARD: storage_exec_card(cmd); break;
    case STORAGE_KIND_DVD: execPacketCmd_dvd(cmd); break;
    default: storage_exec_disk(cmd); break;
    }
    drv_run_step(cb, true);
}

int drvcnt_threadFunc(void* arg) {
    (void)arg;
    daemonize("drvcnt_threadFunc");
    storage_thread* t = s_drv_thread;
    int state = 0;
    u8 raw[STORAGE_MBF_SLOT];
    for (;;) {
        int length = rcv_mbf(t->mbf, raw);
        if (length < 0) break;
        if (length < int(sizeof(u32))) continue;
        DrvMsg msg{};
        std::memcpy(&msg, raw, std::min<size_t>(size_t(length), sizeof msg));
        struct storage_drvcnt_cb* d = storage_drvcnt;
        switch (msg.event) {
        case DRV_STOP_THREAD:
            if (state == 0) t->exit_flag = 1;
            break;
        case DRV_START:
            if (state == 0 && d != nullptr) {
                int result = 0;
                for (u32 i = 0; i <= d->highest_lun; ++i) {
                    struct storage_unit* u = d->units[i];
                    result = drv_media_status(u, u->desc.kind == STORAGE_KIND_DVD ? STORAGE_MEDIA_INSERTED : STORAGE_MEDIA_NONE);
                    SENSE(u, 0, 0, 0);
                    if (result != 0) break;
                }
                state = 1;
                reinterpret_cast<storage_result_cb>(msg.callback)(result, unit_not_ready_flag() ? 1 : 0);
            }
            break;
        case DRV_STOP:
            if (d != nullptr) {  // also when a start never came: the stopper waits for the callback
                int result = 0;
                for (u32 i = 0; i <= d->highest_lun; ++i) result = drv_media_status(d->units[i], STORAGE_MEDIA_NONE);
                state = 0;
                reinterpret_cast<storage_stop_cb>(msg.callback)(result);
            }
            break;
        case DRV_MEDIA:
            if (d != nullptr) {
                int result = 0;
                u32 lun = u32(msg.extra);
                if (lun <= d->highest_lun && d->units[lun]->desc.kind != STORAGE_KIND_DVD)
                    result = drv_media_status(d->units[lun], msg.arg);
                reinterpret_cast<storage_result_cb>(msg.callback)(result, unit_not_ready_flag() ? 1 : 0);
            }
            break;
        case DRV_CMD:
            if (state == 1)
                drv_command(reinterpret_cast<storage_step_cb>(msg.callback),
                            reinterpret_cast<const storage_cmd_record*>(msg.extra));
            break;
        case DRV_CONTINUE:
            if (state == 1) drv_run_step(reinterpret_cast<storage_step_cb>(msg.callback), false);
            break;
        default:
            break;
        }
        if (t->exit_flag) {
            reinterpret_cast<storage_stop_cb>(msg.callback)(0);
            break;
        }
    }
    complete_and_exit(t->exited, 0);
}

void free_unit(struct storage_unit* u) {
    if (u == nullptr) return;
    drv_close(u);
    kfree(u->attr_page);
    kfree(u->desc.inquiry);
    kfree(u->desc.path);
    kfree(u);
}

}  // namespace

int storage_drvcnt_setInitInfo(u32 highest, const struct storage_buffer_area* area,
                               const struct storage_unit_buffers* units) {
    if (highest >= STORAGE_MAX_UNITS || area->ext_count >= 2) return 1;
    auto* d = static_cast<storage_drvcnt_cb*>(kzalloc(sizeof(storage_drvcnt_cb), GFP_KERNEL));
    if (d == nullptr) return 1;
    d->highest_lun = highest;
    d->ext_count = area->ext_count;
    d->ext_opcode = area->ext_opcode;
    d->cmd = static_cast<storage_cmd*>(kzalloc(sizeof(storage_cmd), GFP_KERNEL));
    bool ok = d->cmd != nullptr;
    for (u32 i = 0; ok && i <= highest; ++i) {
        const storage_unit_record* rec = units[i].record;
        auto* u = static_cast<storage_unit*>(kzalloc(sizeof(storage_unit), GFP_KERNEL));
        d->units[i] = u;
        if (u == nullptr) {
            ok = false;
            break;
        }
        u->cb = d;
        u32 skew = rec->kind == STORAGE_KIND_DVD ? 4 : 0;
        u->send_buf = area->send_buf + skew;
        u->recv_buf = area->recv_buf + skew;
        u->read_buf1 = units[i].read_buf1;
        u->read_buf2 = units[i].read_buf2;
        u->cur_read_buf = u->read_buf1;
        size_t path_length = std::strlen(rec->path);
        u->desc.path = static_cast<char*>(kmalloc(path_length + 1, GFP_KERNEL));
        u->desc.inquiry = static_cast<u8*>(kmalloc(rec->inquiry_length != 0 ? rec->inquiry_length : 1, GFP_KERNEL));
        if (rec->kind == STORAGE_KIND_CARD || rec->kind == STORAGE_KIND_CARD_NOTYPE)
            u->attr_page = static_cast<u8*>(kzalloc(STORAGE_ATTR_PAGE, GFP_KERNEL));
        if (u->desc.path == nullptr || u->desc.inquiry == nullptr ||
            ((rec->kind == STORAGE_KIND_CARD || rec->kind == STORAGE_KIND_CARD_NOTYPE) && u->attr_page == nullptr)) {
            ok = false;
            break;
        }
        std::memcpy(u->desc.path, rec->path, path_length + 1);
        if (rec->inquiry_length != 0) std::memcpy(u->desc.inquiry, rec->inquiry, rec->inquiry_length);
        u->desc.kind = rec->kind;
        u->desc.inquiry_length = rec->inquiry_length;
        u->desc.eject_blocks = rec->eject_blocks;
        std::memcpy(u->desc.block_length, rec->block_length, 3);
        u->desc.read_only = rec->read_only;
        u->desc.removal_kind = rec->removal_kind;
        u->desc.cache_flush = rec->cache_flush;
        u->desc.prevent_allowed = rec->prevent_allowed;
        std::memcpy(u->desc.serial, rec->serial, 12);
        u->block_size = 512;
        u->dvd_sense[0] = 0x70;
        u->dvd_sense[7] = 10;
    }
    if (!ok) {
        for (struct storage_unit* u : d->units) free_unit(u);
        kfree(d->cmd);
        kfree(d);
        return 1;
    }
    storage_drvcnt = d;
    return 0;
}

void storage_drvcnt_clearInitInfo(void) {
    struct storage_drvcnt_cb* d = storage_drvcnt;
    if (d == nullptr) return;
    storage_drvcnt = nullptr;
    if (d->extcmd != nullptr) (void)filp_close(d->extcmd, nullptr);
    kfree(d->cmd);
    for (struct storage_unit* u : d->units) free_unit(u);
    kfree(d);
}

int storage_drvcnt_allocThread(void) { return storage_thread_create(drvcnt_threadFunc, &s_drv_thread) != nullptr ? 0 : 1; }

void storage_drvcnt_freeThread(void) { storage_thread_free(&s_drv_thread); }

u8* storage_drvcnt_getReceiveBufP(u32 lun) {
    struct storage_drvcnt_cb* d = storage_drvcnt;
    if (d == nullptr || lun > d->highest_lun) return nullptr;
    return d->units[lun]->recv_buf;
}

void storage_drvcnt_setMediaAccess(struct storage_unit* unit) {
    unsigned long flags;
    local_irq_save(flags);
    unit->accessed = 1;
    local_irq_restore(flags);
}

void storage_drvcnt_checkMediaAccess(u8* out) {
    struct storage_drvcnt_cb* d = storage_drvcnt;
    u8 bits = 0;
    unsigned long flags;
    local_irq_save(flags);
    if (d != nullptr) {
        for (u32 i = 0; i <= d->highest_lun; ++i) {
            if (d->units[i]->accessed) bits |= u8(1u << i);
            d->units[i]->accessed = 0;
        }
    }
    local_irq_restore(flags);
    *out = bits;
}

void storage_drvcnt_reqStopThread(storage_stop_cb cb) { (void)drv_post(DrvMsg{DRV_STOP_THREAD, 0, reinterpret_cast<void*>(cb), 0}); }
void storage_drvcnt_startDrvCnt(storage_result_cb cb) { (void)drv_post(DrvMsg{DRV_START, 0, reinterpret_cast<void*>(cb), 0}); }
void storage_drvcnt_stopDrvCnt(storage_stop_cb cb) { (void)drv_post(DrvMsg{DRV_STOP, 0, reinterpret_cast<void*>(cb), 0}); }
void storage_drvcnt_reqSetMediaStatus(storage_result_cb cb, u32 lun, u32 status) {
    (void)drv_post(DrvMsg{DRV_MEDIA, status, reinterpret_cast<void*>(cb), lun});
}
int storage_drvcnt_sndCmdPacket(storage_step_cb cb, const struct storage_cmd_record* record) {
    return drv_post(DrvMsg{DRV_CMD, 0, reinterpret_cast<void*>(cb), reinterpret_cast<uintptr_t>(record)});
}
int storage_drvcnt_sndCmdContinue(storage_step_cb cb) { return drv_post(DrvMsg{DRV_CONTINUE, 0, reinterpret_cast<void*>(cb), 0}); }
