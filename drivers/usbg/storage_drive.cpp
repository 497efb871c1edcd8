// Drive commands of the mass-storage units: ATA power and cache commands, the platform
// disk driver's own commands, and the ATAPI DVD drive's packet-command path.
#include <algorithm>

#include "drivers/usbg/storage.h"
#include "platform/bytes/byte_order.h"

int storage_file_ioctl(struct file* file, unsigned int cmd, void* arg) {
    if (file == nullptr || IS_ERR(file) || file->f_op == nullptr || file->f_op->ioctl == nullptr) return 0;
    mm_segment_t old = get_fs();
    set_fs(KERNEL_DS);
    int rc = file->f_op->ioctl(file->f_inode, file, cmd, reinterpret_cast<unsigned long>(arg));
    set_fs(old);
    return rc;
}

// ---- ATA -------------------------------------------------------------------------------------------

static int storage_ata_cmd(struct storage_unit* unit, u8 command) {
    u8 args[4] = {command, 0, 0, 0};
    int rc = storage_file_ioctl(unit->filp, HDIO_DRIVE_CMD, args);
    if (rc != 0) STORAGE_FAIL(STF_DRVCNT);
    return rc;
}

static int storage_hard_simple(struct storage_unit* unit, unsigned int cmd) {
    int rc;
    if (cmd == HARD_IOC_FLUSH) {
        u32 result = 0;
        storage_hard_result arg{&result, HARD_TIMEOUT};
        rc = storage_file_ioctl(unit->filp, cmd, &arg);
    } else {
        rc = storage_file_ioctl(unit->filp, cmd, reinterpret_cast<void*>(uintptr_t(HARD_TIMEOUT)));
    }
    if (rc != 0) STORAGE_FAIL(STF_HARD);
    return rc;
}

static int storage_ata_by_kind(struct storage_unit* unit, u8 ata, unsigned int hard) {
    switch (unit->desc.kind) {
    case STORAGE_KIND_BLOCK:
    case STORAGE_KIND_SD: return 0;
    case STORAGE_KIND_HARD: return storage_hard_simple(unit, hard);
    default: return storage_ata_cmd(unit, ata);
    }
}

int flushCache_ata_cmn(struct storage_unit* unit) {
    return storage_ata_by_kind(unit, ATA_CMD_FLUSH_CACHE, HARD_IOC_FLUSH);
}
int idleImmediate_ata_cmn(struct storage_unit* unit) {
    return storage_ata_by_kind(unit, ATA_CMD_IDLE_IMMEDIATE, HARD_IOC_IDLE);
}
int standbyImmediate_ata_cmn(struct storage_unit* unit) {
    return storage_ata_by_kind(unit, ATA_CMD_STANDBY_IMMEDIATE, HARD_IOC_STANDBY);
}

// ---- platform disk -----------------------------------------------------------------------------------

static int storage_hard_xfer(struct file* file, void* buffer, u32 bytes, u64 offset, unsigned int cmd) {
    if (bytes == 0) return -1;
    u64 sector = offset / 512;
    struct storage_hard_xfer rec{};
    rec.sector_low = u32(sector);
    rec.sector_high = u32(sector >> 32);
    rec.buffer = buffer;
    rec.sectors = (bytes + 511) / 512;
    rec.timeout = HARD_TIMEOUT;
    int rc = storage_file_ioctl(file, cmd, &rec);
    if (rc != 0) {
        STORAGE_FAIL(STF_HARD);
        return static_cast<int>(~bytes);
    }
    return static_cast<int>(bytes);
}

int storage_read_hard(struct file* file, void* buffer, u32 bytes, u64 offset) {
    return storage_hard_xfer(file, buffer, bytes, offset, HARD_IOC_READ);
}
int storage_write_hard(struct file* file, const void* buffer, u32 bytes, u64 offset) {
    return storage_hard_xfer(file, const_cast<void*>(buffer), bytes, offset, HARD_IOC_WRITE);
}
int storage_hard_open_check(struct file* file) { return storage_file_ioctl(file, HARD_IOC_OPEN_CHECK, nullptr); }
int storage_hard_capacity(struct file* file, u32* last) {
    storage_hard_result arg{last, HARD_TIMEOUT};
    return storage_file_ioctl(file, HARD_IOC_CAPACITY, &arg);
}

int storage_read_cmn(struct storage_unit* unit, struct file* file, void* buffer, u32 bytes, u64 offset) {
    storage_drvcnt_setMediaAccess(unit);
    if (unit->desc.kind == STORAGE_KIND_HARD) return storage_read_hard(file, buffer, bytes, offset);
    return bdio_read(file, buffer, bytes, offset);
}

int storage_write_cmn(struct storage_unit* unit, struct file* file, const void* buffer, u32 bytes, u64 offset) {
    storage_drvcnt_setMediaAccess(unit);
    if (unit->desc.kind == STORAGE_KIND_HARD) return storage_write_hard(file, buffer, bytes, offset);
    return bdio_write(file, buffer, bytes, offset);
}

// ---- DVD drive ------------------------------------------------------------------------------------------

static void dvd_sense_clear(struct storage_unit* unit) {
    std::memset(unit->dvd_sense, 0, sizeof unit->dvd_sense);
    unit->dvd_sense[0] = 0x70;
    unit->dvd_sense[7] = 10;
}

static void dvd_sense_set(struct storage_unit* unit, u8 key, u8 code, u8 qualifier) {
    dvd_sense_clear(unit);
    unit->dvd_sense[2] = key;
    unit->dvd_sense[12] = code;
    unit->dvd_sense[13] = qualifier;
}

static int dvd_packet(struct storage_unit* unit, const u8* cdb12, u8* buffer, u32 length, u8 direction, int timeout,
                      int* packet_status, u32* residual) {
    cdrom_generic_command cgc{};
    std::memcpy(cgc.cmd, cdb12, 12);
    cgc.buffer = buffer;
    cgc.buflen = length;
    cgc.sense = unit->dvd_sense;
    cgc.data_direction = direction;
    cgc.timeout = timeout;
    if (unit->filp == nullptr) return -ENODEV;
    int rc = storage_file_ioctl(unit->filp, CDROM_SEND_PACKET, &cgc);
    *packet_status = cgc.stat;
    *residual = cgc.buflen;
    return rc;
}

static int dvd_simple(struct storage_unit* unit, const u8* cdb12) {
    int stat = 0;
    u32 residual = 0;
    int rc = dvd_packet(unit, cdb12, nullptr, 0, CGC_DATA_NONE, 240000, &stat, &residual);
    if (rc != 0 || stat != 0) STORAGE_FAIL(STF_DVD);
    return rc != 0 ? rc : stat;
}

int atapi_dvd_reset(struct storage_unit* unit) {
    u8 arg[4] = {};
    int rc = storage_file_ioctl(unit->filp, HDIO_DRIVE_RESET, arg);
    if (rc != 0) STORAGE_FAIL(STF_DVD);
    return rc;
}

int atapi_dvd_set_dma(struct storage_unit* unit) {
    int rc = storage_file_ioctl(unit->filp, HDIO_SET_DMA, reinterpret_cast<void*>(uintptr_t(1)));
    if (rc != 0) STORAGE_FAIL(STF_DVD);
    return rc;
}

int atapi_dvd_set_write_protect(struct storage_unit* unit, int flag) {
    u8 cdb[12] = {0xDB, 0x13, u8(flag & 1)};
    return dvd_simple(unit, cdb);
}

int atapi_dvd_synchronize_cache(struct storage_unit* unit) {
    u8 cdb[12] = {0x35};
    return dvd_simple(unit, cdb);
}

// One packet command for the host's command; its status.
static u8 atapi_dvd_cmn(struct storage_cmd* cmd, const u8* cdb, u8* buffer, u32 length) {
    struct storage_unit* unit = cmd->unit;
    unit->sense_from_current = 0;
    dvd_sense_clear(unit);
    u32 passed = std::min<u32>(length, STORAGE_CHUNK);
    u8 direction = cmd->dir == DIR_IN ? CGC_DATA_READ : cmd->dir == DIR_OUT ? CGC_DATA_WRITE : CGC_DATA_NONE;
    u8 op = cdb[0];
    int timeout = (op == 0x28 || op == 0x2A || op == 0xA8 || op == 0xAA) ? 20000 : 240000;
    int stat = 0;
    u32 residual = 0;
    if (unit->filp == nullptr) return ST_FAILED;
    int rc = dvd_packet(unit, cdb, buffer, passed, direction, timeout, &stat, &residual);
    cmd->data = buffer;
    if (rc == 0) {
        cmd->moved += passed - std::min(residual, passed);
        return stat == 0 ? ST_PASSED : ST_FAILED;
    }
    if (rc == -EINVAL || rc == -EBUSY) {
        dvd_sense_clear(unit);
        return ST_PHASE;
    }
    if (rc == -EIO) {
        if (stat == 0) dvd_sense_clear(unit);
        return ST_FAILED;
    }
    dvd_sense_clear(unit);
    return ST_FAILED;
}

static void atapi_dvd_std(struct storage_cmd* cmd) {
    struct storage_unit* unit = cmd->unit;
    u8* buffer = cmd->dir == DIR_IN ? unit->send_buf : cmd->dir == DIR_OUT ? unit->recv_buf : nullptr;
    if (cmd->dir != DIR_NONE && cmd->host_length > STORAGE_CHUNK) {
        cmd->status = ST_FAILED;
        dvd_sense_set(unit, 5, 0x20, 0);
        return;
    }
    cmd->status = atapi_dvd_cmn(cmd, cmd->cdb, buffer, cmd->host_length);
}

static int atapi_dvd_read_write_continue(struct storage_cmd* cmd) {
    struct storage_unit* unit = cmd->unit;
    u8 cdb[16];
    std::memcpy(cdb, unit->dvd_cdb, sizeof cdb);
    u8 op = cdb[0];
    u32 blocks = std::min<u32>(unit->dvd_blocks, 32);
    if (op == 0x28 || op == 0x2A) {
        ByteOrder_WriteBE32(cdb + 2, u32(unit->pos / 2048));
        cdb[7] = u8(blocks >> 8);
        cdb[8] = u8(blocks);
    } else if (op == 0xA8 || op == 0xAA) {
        ByteOrder_WriteBE32(cdb + 2, u32(unit->pos / 2048));
        ByteOrder_WriteBE32(cdb + 6, blocks);
    } else {
        u32 n = std::min<u32>(unit->dvd_blocks, STORAGE_CHUNK);
        cdb[3] = u8(unit->pos >> 16);
        cdb[4] = u8(unit->pos >> 8);
        cdb[5] = u8(unit->pos);
        cdb[6] = u8(n >> 16);
        cdb[7] = u8(n >> 8);
        cdb[8] = u8(n);
        blocks = n;
    }
    u8* buffer = cmd->dir == DIR_IN ? unit->read_buf1 : unit->recv_buf;
    u32 before = cmd->moved;
    cmd->status = atapi_dvd_cmn(cmd, cdb, buffer, unit->remaining);
    if (cmd->status != ST_PASSED) return 0;
    u32 chunk = std::min<u32>(unit->remaining, STORAGE_CHUNK);
    unit->remaining -= chunk;
    unit->dvd_blocks -= std::min(unit->dvd_blocks, blocks);
    unit->pos += (op == 0x3B || op == 0x3C) ? blocks : u64(blocks) * 2048;
    unit->moved += cmd->moved - before;
    if (unit->remaining != 0 && unit->dvd_blocks != 0) cmd->status = ST_MORE;
    return 0;
}

static void atapi_dvd_read_write(struct storage_cmd* cmd) {
    struct storage_unit* unit = cmd->unit;
    const u8* c = cmd->cdb;
    u8 op = c[0];
    bool in = op == 0x28 || op == 0xA8 || op == 0x3C;
    // The drive moves data as the command says: against the CBW's direction a write would
    // put the receive buffer's old bytes on the disc, and a read would answer nothing.
    if ((in && cmd->dir == DIR_OUT) || (!in && cmd->dir == DIR_IN)) {
        cmd->status = ST_PHASE;
        unit->sense_from_current = 0;  // REQUEST SENSE answers from this
        dvd_sense_set(unit, 5, 0x20, 0);
        return;
    }
    if (cmd->host_length <= STORAGE_CHUNK) {
        cmd->status = atapi_dvd_cmn(cmd, c, in ? unit->read_buf1 : unit->recv_buf, cmd->host_length);
        return;
    }
    u64 position;
    u64 count;
    u64 needed;
    // The whole 32-bit block address: each chunk writes it back into bytes 2-5, so a
    // position cut to 24 bits would move every chunk of a far transfer to another place.
    if (op == 0x28 || op == 0x2A) {
        position = u64(ByteOrder_ReadBE32(c + 2)) * 2048;
        count = ByteOrder_ReadBE16(c + 7);
        needed = count * 2048;
    } else if (op == 0xA8 || op == 0xAA) {
        position = u64(ByteOrder_ReadBE32(c + 2)) * 2048;
        count = ByteOrder_ReadBE32(c + 6);
        if (count >= (1u << 21)) {
            cmd->status = ST_PHASE;
            dvd_sense_clear(unit);
            return;
        }
        needed = count * 2048;
    } else {
        position = (u32(c[3]) << 16) | (u32(c[4]) << 8) | c[5];
        count = (u32(c[6]) << 16) | (u32(c[7]) << 8) | c[8];
        needed = count;
    }
    if (cmd->host_length < needed) {
        cmd->status = ST_PHASE;
        dvd_sense_clear(unit);
        return;
    }
    std::memset(unit->dvd_cdb, 0, sizeof unit->dvd_cdb);
    std::memcpy(unit->dvd_cdb, c, std::min<u32>(cmd->cdb_length, 16));
    unit->pos = position;
    unit->remaining = cmd->host_length;
    unit->dvd_blocks = u32(count);
    unit->moved = 0;
    unit->cont = atapi_dvd_read_write_continue;
    (void)atapi_dvd_read_write_continue(cmd);
}

static void requestSense_dvd(struct storage_cmd* cmd) {
    struct storage_unit* unit = cmd->unit;
    u8* reply = unit->send_buf;
    std::memset(reply, 0, 64);
    cmd->data = reply;
    if (cmd->dir == DIR_OUT) {
        cmd->status = ST_PHASE;
        dvd_sense_set(unit, 5, 0x20, 0);
        return;
    }
    u32 allocation = cmd->cdb[4];
    u32 stored = unit->dvd_sense[7];
    std::memcpy(reply, unit->dvd_sense, 7);
    reply[7] = u8(allocation >= 8 ? std::min<u32>(stored, allocation - 8) : 0);
    std::memcpy(reply + 8, unit->dvd_sense + 8, std::min<u32>(stored, 56));
    u32 length = std::min<u32>(8 + stored, allocation);
    if (length > cmd->host_length) {
        cmd->status = ST_PHASE;
        return;
    }
    cmd->moved = length;
    cmd->status = ST_PASSED;
    dvd_sense_clear(unit);
}

void extCmd_ata(struct storage_cmd* cmd);

void execPacketCmd_dvd(struct storage_cmd* cmd) {
    struct storage_unit* unit = cmd->unit;
    switch (cmd->cdb[0]) {
    case 0x03:
        if (unit->sense_from_current)
            requestSense_std(cmd);
        else
            requestSense_dvd(cmd);
        break;
    case 0x28:
    case 0x2A:
    case 0xA8:
    case 0xAA:
    case 0x3B:
    case 0x3C:
        storage_drvcnt_setMediaAccess(unit);
        atapi_dvd_read_write(cmd);
        break;
    default:
        extCmd_ata(cmd);
        break;
    }
}

// Used by the extension-command path when user space declines a DVD unit's command.
void storage_dvd_passthrough(struct storage_cmd* cmd) { atapi_dvd_std(cmd); }
