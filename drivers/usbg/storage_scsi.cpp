// SCSI commands of the card, disk and platform-disk units: checks, replies, sense data and
// the chunked read and write engine with its read-ahead.
#include <algorithm>

#include "drivers/usbg/storage.h"
#include "platform/bytes/byte_order.h"

namespace {

// The IEEE company identifier of the unit identifiers (INQUIRY page 0x83).
constexpr u32 kStorageIeeeCompanyId = 0x00D0A4;

void set_status(struct storage_cmd* cmd, u8 status, u8 key, u8 code, u8 qualifier) {
    cmd->status = status;
    SENSE(cmd->unit, key, code, qualifier);
}

bool scsi_usable(const struct storage_unit* u) { return u->media_state == MEDIA_OPEN && u->eject_state == EJECT_RUNNING; }

// The drive-reset and medium-changed checks; false (status set) when one fails.
bool scsi_attention(struct storage_cmd* cmd) {
    struct storage_unit* u = cmd->unit;
    if (u->drive_reset) {
        set_status(cmd, ST_FAILED, 6, 0x29, 0);
        return false;
    }
    if (u->medium_changed) {
        set_status(cmd, ST_FAILED, 6, 0x28, 0);
        return false;
    }
    return true;
}

bool scsi_ready(struct storage_cmd* cmd) {
    struct storage_unit* u = cmd->unit;
    if (!scsi_attention(cmd)) return false;
    if (u->eject_state == EJECT_EJECTED) {
        set_status(cmd, ST_FAILED, 2, 0x3A, 0);
        return false;
    }
    if (u->media_state == MEDIA_NONE) {
        set_status(cmd, ST_FAILED, 2, 0x04, 0x01);
        return false;
    }
    return true;
}

void scsi_common_error(struct storage_cmd* cmd) {
    struct storage_unit* u = cmd->unit;
    if (u->media_state == MEDIA_OPEN && u->eject_state == EJECT_STOPPED)
        set_status(cmd, ST_FAILED, 2, 0x04, 0x01);
    else if (u->media_state == MEDIA_REMOVED)
        set_status(cmd, ST_FAILED, 2, 0x3A, 0);
    else
        set_status(cmd, ST_FAILED, 0, 0, 0);
}

bool scsi_usable_or_error(struct storage_cmd* cmd) {
    if (scsi_usable(cmd->unit)) return true;
    scsi_common_error(cmd);
    return false;
}

bool scsi_dir_in_or_none(struct storage_cmd* cmd) {
    if (cmd->dir != DIR_OUT) return true;
    set_status(cmd, ST_PHASE, 5, 0x20, 0);
    return false;
}

bool scsi_control(struct storage_cmd* cmd, unsigned index) {
    if ((cmd->cdb[index] & 0x05) == 0) return true;
    set_status(cmd, ST_FAILED, 5, 0x24, 0);
    return false;
}

void scsi_invalid_field(struct storage_cmd* cmd) { set_status(cmd, ST_FAILED, 5, 0x24, 0); }
void scsi_out_of_range(struct storage_cmd* cmd) { set_status(cmd, ST_FAILED, 5, 0x21, 0); }

// A reply of `length` bytes in the send buffer.
void scsi_reply(struct storage_cmd* cmd, u32 length) {
    if (length > cmd->host_length) {
        cmd->status = ST_PHASE;
        return;
    }
    cmd->moved = length;
    set_status(cmd, ST_PASSED, 0, 0, 0);
}

bool unit_protected(const struct storage_unit* u) { return u->write_protected != 0 || u->desc.read_only != 0; }

// ---- simple commands -----------------------------------------------------------------------------

void testUnit_std(struct storage_cmd* cmd) {
    if (!scsi_ready(cmd) || !scsi_control(cmd, 5)) return;
    if (!scsi_usable_or_error(cmd)) return;
    set_status(cmd, ST_PASSED, 0, 0, 0);
}

void inquiry_std(struct storage_cmd* cmd) {
    struct storage_unit* u = cmd->unit;
    const u8* c = cmd->cdb;
    if (!scsi_dir_in_or_none(cmd)) return;
    bool evpd = (c[1] & 1) != 0;
    if ((!evpd && c[2] != 0) || (c[5] & 0x05) != 0) return scsi_invalid_field(cmd);
    u32 allocation = ByteOrder_ReadBE16(c + 3);
    u8* r = u->send_buf;
    u32 length;
    if (evpd) {
        std::memset(r, 0, 16);
        switch (c[2]) {
        case 0x00: {
            const u8 page[7] = {0, 0x00, 0, 3, 0x00, 0x80, 0x83};
            std::memcpy(r, page, sizeof page);
            length = sizeof page;
            break;
        }
        case 0x80:
            r[1] = 0x80;
            r[3] = 12;
            std::memcpy(r + 4, u->desc.serial, 12);
            length = 16;
            break;
        case 0x83:
            r[1] = 0x83;
            r[3] = 12;
            r[4] = 0xF1;
            r[5] = 0x03;
            r[7] = 8;
            r[8] = 0x20;  // NAA 2, vendor-specific part A 0
            r[10] = u8(kStorageIeeeCompanyId >> 16);
            r[11] = u8(kStorageIeeeCompanyId >> 8);
            r[12] = u8(kStorageIeeeCompanyId);
            length = 16;
            break;
        default: return scsi_invalid_field(cmd);
        }
    } else {
        length = u->desc.inquiry_length;
        if (length > 0) std::memcpy(r, u->desc.inquiry, std::min<u32>(length, STORAGE_CHUNK));
    }
    scsi_reply(cmd, std::min(allocation, length));
}

// Medium type for MODE SENSE of the card kind.
u8 card_medium_type(u32 type) {
    switch (type) {
    case 0x10: case 0x11: case 0x12: case 0x20: case 0x40: return u8(type);
    case 0x19: return 0x11;
    default: return 0;
    }
}

void modeSense(struct storage_cmd* cmd, bool ten, bool card) {
    struct storage_unit* u = cmd->unit;
    const u8* c = cmd->cdb;
    if (!scsi_dir_in_or_none(cmd)) return;
    u8 pc = c[2] >> 6;
    u8 page = c[2] & 0x3F;
    if (pc == 1) return scsi_invalid_field(cmd);
    if (pc == 3) return set_status(cmd, ST_FAILED, 5, 0x39, 0);
    bool page_ok = page == 0x3F || (card && (page == 0x00 || page == 0x20));
    if (!page_ok || (c[3] != 0 && c[3] != 0xFF)) return scsi_invalid_field(cmd);
    if (!scsi_control(cmd, ten ? 9 : 5)) return;
    u8 type = 0;
    u8 specific = 0;
    if (scsi_usable(u)) {
        type = card ? card_medium_type(u->medium_type) : u8(u->medium_type);
        if (unit_protected(u)) specific = 0x80;
    }
    u32 header = ten ? 8 : 4;
    bool with_page = card && (page == 0x20 || page == 0x3F);
    u32 length = header + (with_page ? 100 : 0);
    u8* r = u->send_buf;
    std::memset(r, 0, length);
    if (ten) {
        r[0] = u8((length - 2) >> 8);
        r[1] = u8(length - 2);
        r[2] = type;
        r[3] = specific;
    } else {
        r[0] = u8(length - 1);
        r[1] = type;
        r[2] = specific;
    }
    if (with_page && type != 0 && u->attr_page != nullptr) {
        r[header] = 0x20;
        r[header + 1] = 0x62;
        std::memcpy(r + header + 4, u->attr_page, STORAGE_ATTR_PAGE);
    }
    u32 allocation = ten ? ByteOrder_ReadBE16(c + 7) : c[4];
    scsi_reply(cmd, std::min(length, allocation));
}

void modeSense6_vx(struct storage_cmd* cmd) { modeSense(cmd, false, true); }
void modeSense10_vx(struct storage_cmd* cmd) { modeSense(cmd, true, true); }
void modeSense6_ata(struct storage_cmd* cmd) { modeSense(cmd, false, false); }
void modeSense10_ata(struct storage_cmd* cmd) { modeSense(cmd, true, false); }

bool is_disk_kind(const struct storage_unit* u) {
    return u->desc.kind != STORAGE_KIND_CARD && u->desc.kind != STORAGE_KIND_CARD_NOTYPE;
}

void startStop_std(struct storage_cmd* cmd) {
    struct storage_unit* u = cmd->unit;
    const u8* c = cmd->cdb;
    if (!scsi_attention(cmd)) return;
    if (u->removal_prevented) return set_status(cmd, ST_FAILED, 5, 0x53, 0x02);
    if (!scsi_control(cmd, 5)) return;
    if (c[4] >= 16) return set_status(cmd, ST_PASSED, 0, 0, 0);
    bool start = (c[4] & 1) != 0;
    bool loej = (c[4] & 2) != 0;
    int drive_rc = 0;
    if (is_disk_kind(u)) {
        if (u->desc.cache_flush && scsi_usable(u)) drive_rc |= flushCache_ata_cmn(u);
        drive_rc |= start ? idleImmediate_ata_cmn(u) : standbyImmediate_ata_cmn(u);
    }
    if (start) {
        if (u->eject_state == EJECT_STOPPED && u->media_state == MEDIA_OPEN) u->eject_state = EJECT_RUNNING;
    } else if (loej) {
        if (u->eject_state != EJECT_EJECTED) {
            u->eject_state = EJECT_EJECTED;
            if (u->media_state == MEDIA_OPEN) u->medium_changed = 1;
        }
        return set_status(cmd, ST_PASSED, 0, 0, 0);
    } else if (u->eject_state == EJECT_RUNNING && u->media_state == MEDIA_OPEN) {
        u->eject_state = EJECT_STOPPED;
    }
    if (u->eject_state == EJECT_EJECTED) return set_status(cmd, ST_FAILED, 2, 0x3A, 0);
    switch (u->media_state) {
    case MEDIA_NONE: return set_status(cmd, ST_FAILED, 2, 0x04, 0x01);
    case MEDIA_OPEN: return set_status(cmd, drive_rc != 0 ? ST_FAILED : ST_PASSED, 0, 0, 0);
    case MEDIA_REMOVED: return set_status(cmd, ST_FAILED, 2, 0x3A, 0);
    default: return set_status(cmd, ST_FAILED, 0, 0, 0);
    }
}

void preventAllow_std(struct storage_cmd* cmd) {
    struct storage_unit* u = cmd->unit;
    const u8* c = cmd->cdb;
    if (!scsi_attention(cmd)) return;
    if ((c[4] & 2) != 0 || (c[5] & 0x05) != 0) return scsi_invalid_field(cmd);
    bool honoured = u->desc.removal_kind == 1 || u->desc.removal_kind == 2;
    if ((c[4] & 1) == 0) {
        if (is_disk_kind(u) && u->desc.cache_flush && scsi_usable(u) && flushCache_ata_cmn(u) != 0)
            return set_status(cmd, ST_FAILED, 0, 0, 0);
        if (honoured) u->removal_prevented = 0;
        return set_status(cmd, ST_PASSED, 0, 0, 0);
    }
    if (!u->desc.prevent_allowed) return scsi_invalid_field(cmd);
    if (honoured) u->removal_prevented = 1;
    set_status(cmd, ST_PASSED, 0, 0, 0);
}

void format_capacities(struct storage_cmd* cmd, bool card) {
    struct storage_unit* u = cmd->unit;
    const u8* c = cmd->cdb;
    if (!scsi_attention(cmd) || !scsi_dir_in_or_none(cmd) || !scsi_control(cmd, 9)) return;
    u32 allocation = std::min<u32>(ByteOrder_ReadBE16(c + 7), 20);
    if (allocation > cmd->host_length) {
        cmd->status = ST_PHASE;
        return;
    }
    u32 blocks;
    u8 type;
    if (scsi_usable(u)) {
        blocks = u->block_count;
        type = 2;
    } else if (card && (u->media_state == MEDIA_REMOVED || u->eject_state == EJECT_EJECTED)) {
        blocks = u->desc.eject_blocks;
        type = 3;
    } else {
        if (u->media_state == MEDIA_REMOVED || u->eject_state == EJECT_EJECTED)
            return set_status(cmd, ST_FAILED, 2, 0x3A, 0);
        if (u->media_state == MEDIA_NONE || (u->media_state == MEDIA_OPEN && u->eject_state == EJECT_STOPPED))
            return set_status(cmd, ST_FAILED, 2, 0x04, 0x01);
        return set_status(cmd, ST_FAILED, 0, 0, 0);
    }
    u8* r = u->send_buf;
    std::memset(r, 0, 20);
    r[3] = 16;
    ByteOrder_WriteBE32(r + 4, blocks);
    r[8] = type;
    std::memcpy(r + 9, u->desc.block_length, 3);
    ByteOrder_WriteBE32(r + 12, blocks);
    r[16] = 0;
    std::memcpy(r + 17, u->desc.block_length, 3);
    scsi_reply(cmd, allocation);
}

void readFormatCapa_vx(struct storage_cmd* cmd) { format_capacities(cmd, true); }
void readFormatCapa_std(struct storage_cmd* cmd) { format_capacities(cmd, false); }

void readCapa_std(struct storage_cmd* cmd) {
    struct storage_unit* u = cmd->unit;
    const u8* c = cmd->cdb;
    if (!scsi_ready(cmd) || !scsi_dir_in_or_none(cmd)) return;
    u32 lba = ByteOrder_ReadBE32(c + 2);
    if ((lba != 0 && (c[8] & 1) == 0) || (c[9] & 0x05) != 0) return scsi_invalid_field(cmd);
    if (lba > u->last_lba) return scsi_out_of_range(cmd);
    if (!scsi_usable_or_error(cmd)) return;
    if (cmd->host_length < 8) {
        cmd->status = ST_PHASE;
        return;
    }
    std::memcpy(u->send_buf, u->capacity, 8);
    scsi_reply(cmd, 8);
}

bool in_range(const struct storage_unit* u, u64 lba, u64 count) { return lba + count <= u64(u->block_count); }

void verify_std(struct storage_cmd* cmd) {
    const u8* c = cmd->cdb;
    if (!scsi_ready(cmd) || !scsi_usable_or_error(cmd)) return;
    if ((c[1] & 0x12) != 0 || (c[9] & 0x05) != 0) return scsi_invalid_field(cmd);
    if (!in_range(cmd->unit, ByteOrder_ReadBE32(c + 2), ByteOrder_ReadBE16(c + 7))) return scsi_out_of_range(cmd);
    set_status(cmd, ST_PASSED, 0, 0, 0);
}

void synchronize_cache_std(struct storage_cmd* cmd) {
    struct storage_unit* u = cmd->unit;
    const u8* c = cmd->cdb;
    if (!scsi_ready(cmd) || !scsi_control(cmd, 9) || !scsi_usable_or_error(cmd)) return;
    if (!in_range(u, ByteOrder_ReadBE32(c + 2), ByteOrder_ReadBE16(c + 7))) return scsi_out_of_range(cmd);
    if (unit_protected(u)) return set_status(cmd, ST_FAILED, 7, 0x27, 0);
    u32 kind = u->desc.kind;
    if (u->desc.cache_flush && (kind == STORAGE_KIND_ATA || kind == STORAGE_KIND_ATA2 || kind == STORAGE_KIND_HARD) &&
        flushCache_ata_cmn(u) != 0)
        return set_status(cmd, ST_FAILED, 0, 0, 0);
    set_status(cmd, ST_PASSED, 0, 0, 0);
}

// ---- reads and writes ------------------------------------------------------------------------------

u8* other_read_buf(const struct storage_unit* u) { return u->cur_read_buf == u->read_buf1 ? u->read_buf2 : u->read_buf1; }

int read_continue(struct storage_cmd* cmd) {
    struct storage_unit* u = cmd->unit;
    u32 chunk = std::min<u32>(u->remaining, STORAGE_CHUNK);
    if (u->pos >= u->window_start && u->pos + chunk <= u->window_end && u->window_end > u->window_start) {
        cmd->data = u->cur_read_buf + (u->pos - u->window_start);
    } else {
        u8* buf = other_read_buf(u);
        int got = storage_read_cmn(u, u->filp, buf, chunk, u->pos);
        if (got != int(chunk)) {
            u->window_start = u->window_end = 0;
            set_status(cmd, ST_FAILED, 3, 0x11, 0);
            cmd->read_ahead = nullptr;
            return 0;
        }
        u->cur_read_buf = buf;
        u->window_start = u->pos;
        u->window_end = u->pos + chunk;
        cmd->data = buf;
    }
    u->moved += chunk;
    u->pos += chunk;
    u->remaining -= chunk;
    cmd->moved += chunk;
    set_status(cmd, u->remaining != 0 ? ST_MORE : ST_PASSED, 0, 0, 0);
    return 0;
}

void storage_read_ahead(struct storage_unit* u) {
    if (u->media_state != MEDIA_OPEN || u->window_end <= u->window_start) return;
    u64 end = u64(u->block_count) * u->block_size;
    if (u->window_end >= end) return;
    u32 n = u32(std::min<u64>(STORAGE_CHUNK, end - u->window_end));
    u8* buf = other_read_buf(u);
    if (storage_read_cmn(u, u->filp, buf, n, u->window_end) != int(n)) return;
    u->cur_read_buf = buf;
    u->window_start = u->window_end;
    u->window_end += n;
}

void read_std(struct storage_cmd* cmd) {
    struct storage_unit* u = cmd->unit;
    const u8* c = cmd->cdb;
    if (!scsi_ready(cmd) || !scsi_dir_in_or_none(cmd)) return;
    u64 lba;
    u64 count;
    if (c[0] == 0x08) {
        if (!scsi_control(cmd, 5)) return;
        lba = (u32(c[1] & 0x1F) << 16) | (u32(c[2]) << 8) | c[3];
        count = c[4] != 0 ? c[4] : 256;
    } else if (c[0] == 0x28) {
        if ((c[1] & 0x1A) != 0 || (c[9] & 0x05) != 0) return scsi_invalid_field(cmd);
        lba = ByteOrder_ReadBE32(c + 2);
        count = ByteOrder_ReadBE16(c + 7);
    } else {
        if ((c[1] & 0x1A) != 0 || (c[11] & 0x05) != 0) return scsi_invalid_field(cmd);
        lba = ByteOrder_ReadBE32(c + 2);
        count = ByteOrder_ReadBE32(c + 6);
    }
    u64 wanted = count * u->block_size;
    if (wanted > cmd->host_length) {
        cmd->status = ST_PHASE;
        return;
    }
    if (!scsi_usable_or_error(cmd)) return;
    if (count == 0) return set_status(cmd, ST_PASSED, 0, 0, 0);
    if (!in_range(u, lba, count)) return scsi_out_of_range(cmd);
    u->pos = lba * u->block_size;
    u->remaining = u32(wanted);
    u->moved = 0;
    u->cont = read_continue;
    if (wanted > 65535) {
        cmd->read_ahead = storage_read_ahead;
        cmd->read_ahead_arg = u;
    }
    (void)read_continue(cmd);
}

int write_continue(struct storage_cmd* cmd) {
    struct storage_unit* u = cmd->unit;
    u32 chunk = std::min<u32>(u->remaining, STORAGE_CHUNK);
    cmd->data = u->recv_buf;
    if (storage_write_cmn(u, u->filp, u->recv_buf, chunk, u->pos) != int(chunk)) {
        set_status(cmd, ST_FAILED, 3, 0x03, 0);
        return 0;
    }
    u->moved += chunk;
    u->pos += chunk;
    u->remaining -= chunk;
    cmd->moved += chunk;
    set_status(cmd, u->remaining != 0 ? ST_MORE : ST_PASSED, 0, 0, 0);
    return 0;
}

void write_std(struct storage_cmd* cmd) {
    struct storage_unit* u = cmd->unit;
    const u8* c = cmd->cdb;
    if (!scsi_ready(cmd)) return;
    if (cmd->dir == DIR_IN) return set_status(cmd, ST_PHASE, 5, 0x20, 0);
    bool twelve = c[0] == 0xAA;
    if ((c[1] & 0x1A) != 0 || (c[twelve ? 11 : 9] & 0x05) != 0) return scsi_invalid_field(cmd);
    u64 lba = ByteOrder_ReadBE32(c + 2);
    u64 count = twelve ? ByteOrder_ReadBE32(c + 6) : ByteOrder_ReadBE16(c + 7);
    u64 wanted = count * u->block_size;
    if (wanted > cmd->host_length) {
        cmd->status = ST_PHASE;
        return;
    }
    if (!scsi_usable_or_error(cmd)) return;
    if (count == 0 || cmd->dir == DIR_NONE) return set_status(cmd, ST_PASSED, 0, 0, 0);
    if (!in_range(u, lba, count)) return scsi_out_of_range(cmd);
    if (unit_protected(u)) return set_status(cmd, ST_FAILED, 7, 0x27, 0);
    u->pos = lba * u->block_size;
    u->remaining = u32(wanted);
    u->moved = 0;
    u->cont = write_continue;
    u->cur_read_buf = u->read_buf1;
    u->window_start = u->window_end = 0;
    (void)write_continue(cmd);
}

struct ScsiRow {
    u8 opcode;
    void (*card)(struct storage_cmd*);
    void (*disk)(struct storage_cmd*);
};

const ScsiRow kScsiTable[] = {
    {0x00, testUnit_std, testUnit_std},
    {0x03, requestSense_std, requestSense_std},
    {0x08, read_std, read_std},
    {0x28, read_std, read_std},
    {0xA8, read_std, read_std},
    {0x12, inquiry_std, inquiry_std},
    {0x1A, modeSense6_vx, modeSense6_ata},
    {0x1B, startStop_std, startStop_std},
    {0x1E, preventAllow_std, preventAllow_std},
    {0x23, readFormatCapa_vx, readFormatCapa_std},
    {0x25, readCapa_std, readCapa_std},
    {0x2A, write_std, write_std},
    {0xAA, write_std, write_std},
    {0x2F, verify_std, verify_std},
    {0x35, synchronize_cache_std, synchronize_cache_std},
    {0x5A, modeSense10_vx, modeSense10_ata},
};

void storage_exec_table(struct storage_cmd* cmd, bool card) {
    for (const ScsiRow& row : kScsiTable) {
        if (row.opcode == cmd->cdb[0]) return (card ? row.card : row.disk)(cmd);
    }
    extCmd_std(cmd);
}

}  // namespace

void storage_set_sense(struct storage_unit* unit, u8 key, u8 code, u8 qualifier) {
    unit->sense[0] = key;
    unit->sense[1] = code;
    unit->sense[2] = qualifier;
}

void requestSense_std(struct storage_cmd* cmd) {
    struct storage_unit* u = cmd->unit;
    if (!scsi_dir_in_or_none(cmd)) return;
    if (u->desc.kind != STORAGE_KIND_DVD && (cmd->cdb[5] & 0x05) != 0) return scsi_invalid_field(cmd);
    u32 length = std::min<u32>(cmd->cdb[4], 18);
    if (length > cmd->host_length) {
        cmd->status = ST_PHASE;
        return;
    }
    u8* r = u->send_buf;
    std::memset(r, 0, 18);
    r[0] = 0x70;
    r[2] = u->sense[0];
    r[7] = 10;
    r[12] = u->sense[1];
    r[13] = u->sense[2];
    if (u->sense[0] == 6 && u->sense[1] == 0x29) u->drive_reset = 0;
    if (u->sense[0] == 6 && u->sense[1] == 0x28) u->medium_changed = 0;
    cmd->moved = length;
    set_status(cmd, ST_PASSED, 0, 0, 0);
}

void storage_exec_card(struct storage_cmd* cmd) { storage_exec_table(cmd, true); }
void storage_exec_disk(struct storage_cmd* cmd) { storage_exec_table(cmd, false); }
