// Extension commands: a command the function has no handler for is first offered to a
// user-space server through the extension-command device.
#include <algorithm>
#include <cstring>

#include "drivers/usbg/storage.h"

namespace {

// The disconnect ioctl's argument (the device takes none; 36 zero bytes are passed).
u8 s_extcmd_zero[36];

bool ext_sense_zero(const extcmd_sense& s) { return s.key == 0 && s.code == 0; }

void ext_fail_sense(struct storage_cmd* cmd, const extcmd_sense& s) {
    cmd->status = ST_FAILED;
    SENSE(cmd->unit, s.key, u8(s.code >> 8), u8(s.code));
}

int ext_step(struct storage_cmd* cmd, bool host_read) {
    struct storage_unit* unit = cmd->unit;
    struct storage_drvcnt_cb* cb = storage_drvcnt;
    extcmd_sense sense{};
    extcmd_xfer x{};
    x.cdb_length = 16;
    x.cdb = cmd->cdb;
    x.total = cmd->host_length;
    x.chunk = std::min<u32>(unit->remaining, STORAGE_CHUNK);
    x.buffer = host_read ? unit->send_buf : unit->recv_buf;
    x.timeout_ms = 0;
    x.sense = &sense;
    int rc = cb->extcmd != nullptr ? storage_file_ioctl(cb->extcmd, host_read ? EXTCMD_IOC_HOST_READ : EXTCMD_IOC_HOST_WRITE, &x)
                                   : -ENODEV;
    cmd->data = x.buffer;
    if (rc == 0 && ext_sense_zero(sense) && x.moved == x.chunk) {
        unit->remaining -= x.chunk;
        unit->moved += x.chunk;
        cmd->moved += x.chunk;
        if (unit->remaining != 0) {
            cmd->status = ST_MORE;
        } else {
            cmd->status = ST_PASSED;
            SENSE(unit, 0, 0, 0);
        }
        return 0;
    }
    if (rc == 0 && !ext_sense_zero(sense)) {
        ext_fail_sense(cmd, sense);
    } else {
        cmd->status = ST_FAILED;
        SENSE(unit, 4, 0, 0);
    }
    return 0;
}

int extCmd_read_std_continue(struct storage_cmd* cmd) { return ext_step(cmd, true); }
int extCmd_write_std_continue(struct storage_cmd* cmd) { return ext_step(cmd, false); }

// true when the server took the command (the status is set then).
bool extCmd_exec(struct storage_cmd* cmd) {
    struct storage_drvcnt_cb* cb = storage_drvcnt;
    struct storage_unit* unit = cmd->unit;
    if (cmd->dir == DIR_NONE || cb->extcmd == nullptr) return false;
    extcmd_sense sense{};
    extcmd_check chk{16, cmd->cdb, u16(cmd->dir), 0, &sense};
    if (storage_file_ioctl(cb->extcmd, EXTCMD_IOC_CHECK, &chk) != 0) {
        cmd->status = ST_FAILED;
        SENSE(unit, 4, 0, 0);
        return true;
    }
    if (sense.key == 5 && sense.code == 0x2000) return false;
    if (!ext_sense_zero(sense)) {
        ext_fail_sense(cmd, sense);
        return true;
    }
    if (cmd->host_length == 0) {
        cmd->status = ST_PASSED;
        SENSE(unit, 0, 0, 0);
        return true;
    }
    unit->extcmd_busy = 1;
    unit->remaining = cmd->host_length;
    unit->pos = 0;
    unit->moved = 0;
    if (cmd->dir == DIR_IN) {
        unit->cont = extCmd_read_std_continue;
        unit->window_start = unit->window_end = 0;  // the read-ahead's data is not this
    } else {
        unit->cont = extCmd_write_std_continue;
    }
    (void)unit->cont(cmd);
    return true;
}

}  // namespace

void storage_drvcnt_extcmdOpen(void) {
    struct storage_drvcnt_cb* cb = storage_drvcnt;
    if (cb == nullptr || cb->extcmd != nullptr) return;
    struct file* f = filp_open("/dev/usb/usb_extcmd", O_RDWR, 0);
    if (IS_ERR(f)) {
        STORAGE_FAIL(STF_DRVCNT);
        return;
    }
    cb->extcmd = f;
}

void storage_drvcnt_extcmdClose(void) {
    struct storage_drvcnt_cb* cb = storage_drvcnt;
    if (cb == nullptr || cb->extcmd == nullptr) {
        STORAGE_STEP(STF_DRVCNT);
        return;
    }
    (void)filp_close(cb->extcmd, nullptr);
    cb->extcmd = nullptr;
}

void storage_drvcnt_extcmdCancel(void) {
    struct storage_drvcnt_cb* cb = storage_drvcnt;
    if (cb == nullptr || cb->extcmd == nullptr) return;
    if (storage_file_ioctl(cb->extcmd, EXTCMD_IOC_DISCONNECT, s_extcmd_zero) < 0) STORAGE_FAIL(STF_DRVCNT);
}

// A command without data phase whose operation code is the one registered at init is the
// host's signal to user space: notification 4 with its logical unit and first 12 CDB bytes,
// and the command passes. It is taken before the extension server (which serves commands
// with a data phase) and before the unit's own fallback.
bool storage_detect_ExtCommand(struct storage_cmd* cmd) {
    struct storage_drvcnt_cb* cb = storage_drvcnt;
    if (cb == nullptr || cb->ext_count != 1 || cmd->dir != DIR_NONE || cmd->host_length != 0 || cmd->cdb[0] != cb->ext_opcode)
        return false;
    u8 data[16] = {};
    const u32 lun = cmd->cbw != nullptr ? u32(cmd->cbw[13] & 0x0F) : 0;
    std::memcpy(data, &lun, sizeof lun);
    std::memcpy(data + 4, cmd->cdb, 12);
    storage_notify(STORAGE_NOTIFY_EXTCMD, sizeof data, data);
    cmd->status = ST_PASSED;
    SENSE(cmd->unit, 0, 0, 0);
    return true;
}

void extCmd_std(struct storage_cmd* cmd) {
    if (storage_detect_ExtCommand(cmd) || extCmd_exec(cmd)) return;
    cmd->status = ST_FAILED;
    SENSE(cmd->unit, 5, 0x20, 0);
}

void extCmd_ata(struct storage_cmd* cmd) {
    if (storage_detect_ExtCommand(cmd)) return;
    if (!extCmd_exec(cmd)) {
        storage_dvd_passthrough(cmd);
        return;
    }
    cmd->unit->sense_from_current = 1;
}
