// The file server's edges that are not requests: the notification entry of the media
// server's relay, the settings-change entry, the notifications sent to the media server,
// the mapping of lower results to file-server results and drive-status flags, progress,
// and the release lock.
#include <atomic>
#include <cstring>

#include "app/stg/stg.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_rl.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/fmgr/fmgr.h"

namespace {

// Translates between the file server and its neighbours. Incoming media server events are checked,
// traced and turned into file server calls, while outgoing notifications are packed into one
// 28-byte record and passed to the installed relay. Lower-layer results go through constant tables
// that give file server results, drive flags or media state bits. The relay pointer and the
// progress counters are atomics, because they are shared without a lock.
constexpr uint16_t kEventSource = 0x0801;

// The DCF file manager's rows come after the file manager's.
constexpr FileCtrlResultRow row(uint32_t lower, uint32_t result) { return {lower, result}; }

// Until FILE_CTRL_SetEventRelay installs a relay, every outgoing notification returns
// kRelayRefused.
std::atomic<FileCtrlEventRelay> s_event_relay{nullptr};
constexpr int32_t kRelayRefused = 2;

// Only the request with this id is given a percentage from the two counters; a format is the
// exception and asks the file manager.
std::atomic<uint32_t> s_progress_owner{0};
std::atomic<uint32_t> s_progress_done{0};
std::atomic<uint32_t> s_progress_total{0};

uint8_t as_flag(uint8_t byte) { return byte == 1 ? 1 : 0; }

// The event record sent to the media server: {0x0801, code, data}.
int32_t send_event(uint32_t trace, uint16_t code, const void* data, uint32_t size) {
    file_log_TraceNotify(trace);
    uint8_t event[28] = {};
    std::memcpy(event, &kEventSource, 2);
    std::memcpy(event + 2, &code, 2);
    if (data != nullptr && size > 0) std::memcpy(event + 4, data, size < 24 ? size : 24);
    FileCtrlEventRelay relay = s_event_relay.load();
    return relay != nullptr ? relay(event) : kRelayRefused;
}

// The site number (200 to 205) tells in the error log which event's call failed. The event is
// still acknowledged with 0.
void post_or_report(int32_t r, uint32_t site) {
    if (r != 0) file_log_ErrHook(uint32_t(r), 0, 0, site);
}

// The drive a card event names: the file manager's default drive, the one whose medium
// changed last. The media server's relay clears the drive byte of 0x7001, so it cannot be
// taken from the event. A removal can only concern a drive the file server holds present.
uint8_t event_drive(uint8_t detect) {
    uint8_t drive = Fmgr_GetCurrentDrive() == FMGR_DRIVE_SD ? 1 : 0;
    if (detect == 0) {
        const FileMediaDrive* mine = file_media_GetDriveInfo(drive);
        const FileMediaDrive* other = file_media_GetDriveInfo(uint8_t(1 - drive));
        if (mine != nullptr && other != nullptr && mine->detect != 1 && other->detect == 1) drive = uint8_t(1 - drive);
    }
    return drive;
}

}  // namespace

void FILE_CTRL_SetEventRelay(FileCtrlEventRelay relay) { s_event_relay.store(relay); }

// Some results carry a high bit beside the code: 0x1000000A is code 10 with bit 28 set. The size
// is fixed at 50, so if a row is removed the size must change too; a zero-filled row would turn
// lower code 0 into result 0, success.
const FileCtrlResultRow file_ctrl_errTbl[50] = {
    row(0x1E0000, 0),          row(0x1E0001, 3),          row(0x1E0002, 1),          row(0x1E0003, 10),
    row(0x1E1003, 0x1000000A), row(0x1E2003, 0x2000000A), row(0x1E0004, 5),          row(0x1E1004, 0x10000005),
    row(0x1E2004, 0x20000005), row(0x1E0005, 12),         row(0x1E0006, 7),          row(0x1E1006, 0x10000007),
    row(0x1E2006, 0x20000007), row(0x1E0007, 8),          row(0x1E1007, 0x10000008), row(0x1E2007, 0x20000008),
    row(0x1E0008, 8),          row(0x1E1008, 0x10000008), row(0x1E2008, 0x20000008), row(0x1E0009, 24),
    row(0x1E000A, 6),          row(0x1E100A, 0x10000006), row(0x1E200A, 0x20000006), row(0x1E000B, 3),
    row(0x1E000C, 3),          row(0x1E000D, 2),          row(0x1E000E, 11),         row(0x1E000F, 0),
    row(0x1E0010, 9),          row(0x1E0011, 6),          row(0x1E0012, 8),          row(0x1E0013, 13),
    row(0x1E0014, 3),          row(0x1E0015, 2),          row(0x1D0000, 0),          row(0x1D0001, 1),
    row(0x1D0002, 2),          row(0x1D0003, 3),          row(0x1D0004, 3),          row(0x1D0005, 5),
    row(0x1D0006, 10),         row(0x1D00FF, 2),          row(0x1D0101, 3),          row(0x1D0102, 15),
    row(0x1D0103, 3),          row(0x1D0201, 14),         row(0x1D0202, 15),         row(0x1D0401, 19),
    row(0x1D0402, 18),         row(0x1D0403, 17),
};

// Values are flag bits, with 0 for a good mount. The 0x1D codes have no rows and get the default
// of file_ctrl_ConvDriveStatus.
const FileCtrlResultRow file_ctrl_drvstsTbl[26] = {
    row(0x1E0000, 0x0000), row(0x1E0001, 0x0001), row(0x1E0002, 0x0001), row(0x1E0003, 0x0001),
    row(0x1E1003, 0x0001), row(0x1E2003, 0x0001), row(0x1E0015, 0x0001), row(0x1E0004, 0x8000),
    row(0x1E1004, 0x8000), row(0x1E2004, 0x8000), row(0x1E0006, 0x0040), row(0x1E1006, 0x0040),
    row(0x1E2006, 0x0040), row(0x1E0007, 0x0008), row(0x1E1007, 0x0008), row(0x1E2007, 0x0008),
    row(0x1E0008, 0x0200), row(0x1E1008, 0x0200), row(0x1E2008, 0x0200), row(0x1E000A, 0x0020),
    row(0x1E100A, 0x0020), row(0x1E200A, 0x0020), row(0x1E000F, 0x0002), row(0x1E0010, 0x0010),
    row(0x1E0011, 0x0080), row(0x1E0012, 0x0004),
};

// Here lower holds a single bit to test, not a code to equal. Bits from 0x010 to 0x100 move up one
// place, and 0x200 takes the freed 0x010.
const FileCtrlResultRow file_ctrl_stsTbl[10] = {
    row(0x001, 0x001), row(0x002, 0x002), row(0x004, 0x004), row(0x008, 0x008), row(0x010, 0x020),
    row(0x020, 0x040), row(0x040, 0x080), row(0x080, 0x100), row(0x100, 0x200), row(0x200, 0x010),
};

// The log gets the low 16 bits as the code and the drive as a separate flag: 0x20000005 is logged
// as 5. The flag is 1 only when the drive 1 bit stands alone; with both bits or neither it is 0.
void file_ctrl_ReportResult(uint32_t result, uint32_t site) {
    if (result == 0 || result == 1 || result == 19 || result == 24) return;
    uint32_t drive1 = (result & FILE_CTRL_RES_DRIVE1) != 0 && (result & FILE_CTRL_RES_DRIVE0) == 0 ? 1 : 0;
    file_log_ErrHook(result & 0xFFFF, result & 0xFFFF, drive1, site);
}

// A code without a row becomes FILE_CTRL_ERR_NG, so an unknown lower result is never taken for
// success. The site names the calling step in the error log and does not affect the result.
uint32_t file_ctrl_ConvResult(uint32_t lower, uint32_t site) {
    uint32_t result = FILE_CTRL_ERR_NG;
    for (const FileCtrlResultRow& r : file_ctrl_errTbl) {
        if (r.lower == lower) {
            result = r.result;
            break;
        }
    }
    file_ctrl_ReportResult(result, site);
    return result;
}

void file_ctrl_ConvDriveStatus(uint32_t fmgr_result, uint16_t* flags) {
    if (flags == nullptr) return;
    *flags = 1;
    for (const FileCtrlResultRow& r : file_ctrl_drvstsTbl) {
        if (r.lower == fmgr_result) {
            *flags = uint16_t(r.result);
            return;
        }
    }
}

// Several bits can be set at once, so the matches are combined: 0x210 gives 0x020 from 0x010 and
// 0x010 from 0x200, together 0x030. Bits above 0x200 are dropped.
void file_ctrl_ConvMediaState(uint32_t fmgr_state, uint32_t* bits) {
    if (bits == nullptr) return;
    uint32_t out = 0;
    for (const FileCtrlResultRow& r : file_ctrl_stsTbl)
        if ((fmgr_state & r.lower) != 0) out |= r.result;
    *bits = out;
}

// ---- the notification entry (the media server's thread) ----------------------------------------

int32_t FILE_CTRL_SendEventNotifyCb(const uint8_t* event) {
    if (event == nullptr) return 2;
    // The code sits low byte first at bytes 2 and 3, after the source number, and the data starts
    // at byte 4.
    uint16_t code = uint16_t(event[2] | event[3] << 8);
    const uint8_t* data = event + 4;
    switch (code) {
    case 0x0003: {
        file_log_TraceEvent(0x7007, 0);
        post_or_report(FILE_CTRL_NotifyBCLock(), 200);
        return 0;
    }
    case 0x7001: {
        file_log_TraceEvent(0x7001, uint32_t(data[0] | data[1] << 8));
        if (data[0] > 1 || data[1] > 1) return 1;
        uint8_t detect = as_flag(data[1]);
        // The drive byte of the event is only range-checked; the drive used in the request comes
        // from event_drive.
        uint8_t drive = event_drive(detect);
        file_log_TraceNotifyStep(0x8F00003A, uint32_t(drive) << 8 | detect);
        FileCtrlDetectMediaReq req{drive, detect, 0};
        post_or_report(FILE_CTRL_DetectMedia(&req, nullptr), 201);
        return 0;
    }
    case 0x7002:
        file_log_TraceEvent(0x7002, 0);
        return 0;
    case 0x7003: {
        file_log_TraceEvent(0x7003, uint32_t(data[0] | data[1] << 8));
        if (data[0] > 1 || data[1] > 1) return 1;
        file_log_TraceNotifyStep(0x8F00003B, uint32_t(data[0]) << 8 | data[1]);
        FileCtrlNotifyMediaReq req{{uint8_t(data[0] != 0 ? 1 : 0), uint8_t(data[1] != 0 ? 1 : 0)}};
        post_or_report(FILE_CTRL_NotifyMedia(&req, nullptr), 202);
        return 0;
    }
    // The trace number differs from the event code here: 0x7008 is logged as 0x7005, 0x703E as
    // 0x7006 and 0x7050 as 0x7004. Search the log by the trace number.
    case 0x7008: {
        file_log_TraceEvent(0x7005, data[0]);
        if (data[0] > 1) return 1;
        file_log_TraceNotifyStep(0x8F00003D, data[0]);
        post_or_report(FILE_CTRL_NotifyMSCMedia(data[0]), 203);
        return 0;
    }
    case 0x703E:
        file_log_TraceEvent(0x7006, 0);
        file_log_TraceNotifyStep(0x8F00003E, 0);
        post_or_report(FILE_CTRL_NotifyRemainLockOff(), 204);
        return 0;
    case 0x7050: {
        file_log_TraceEvent(0x7004, data[0]);
        if (data[0] > 1) return 1;
        file_log_TraceNotifyStep(0x8F00003C, data[0]);
        post_or_report(FILE_CTRL_UnmountMedia(data[0]), 205);
        return 0;
    }
    default:
        file_log_TraceEvent(0x7008, code);
        return 2;
    }
}

// ---- outgoing notifications ---------------------------------------------------------------------------

int32_t file_ctrl_SendNotifyMount(const FileCtrlMountRecord* record) {
    if (record == nullptr) return FILE_CTRL_ERR_PARAM;
    uint8_t data[6] = {};
    for (int d = 0; d < 2; ++d) {
        uint8_t s = record->state[d];
        // A state the notification has no value for (2 fast, 5 invalid) is sent as is.
        data[d] = s == 0 ? 0 : s == 1 ? 1 : (s == 3 || s == 4) ? 2 : s;
        uint16_t flags = 0;
        file_ctrl_ConvDriveStatus(record->result[d], &flags);
        std::memcpy(data + 2 + 2 * d, &flags, 2);
    }
    return send_event(0x8F100001, 0x7006, data, sizeof data);
}

int32_t file_ctrl_SendNotifyUnmount(uint8_t drive) {
    if (drive >= 2) return FILE_CTRL_ERR_PARAM;
    return send_event(0x8F100002, 0x7005, &drive, 1);
}

int32_t file_ctrl_SendCompleteMount(uint8_t drive, uint32_t result) {
    if (drive >= 2) return FILE_CTRL_ERR_PARAM;
    // Byte 1 stays 0 so that the flags start at the even offset 2.
    uint8_t data[4] = {drive, 0, 0, 0};
    uint16_t flags = 0;
    file_ctrl_ConvDriveStatus(result, &flags);
    std::memcpy(data + 2, &flags, 2);
    return send_event(0x8F100003, 0x7004, data, sizeof data);
}

int32_t file_ctrl_SendStartMount() { return send_event(0x8F100004, 0x703C, nullptr, 0); }

int32_t file_ctrl_SendInvalidMedia(uint8_t flag) {
    uint8_t value = flag == 1 ? 1 : 0;
    return send_event(0x8F100005, 0x703D, &value, 1);
}

int32_t file_ctrl_SendCompleteFMGRUnmount() { return send_event(0x8F100009, 0x7061, nullptr, 0); }

// ---- settings, release lock, progress -----------------------------------------------------------------

int32_t file_ctrl_OnSettingChange(const uint8_t* record) {
    if (record == nullptr) return 11;
    uint32_t id = 0;
    std::memcpy(&id, record + 4, 4);
    uint8_t value = record[12];
    if (id == STG_PARAM_ID_COLOR_SPACE) {
        if (value == 1) FILE_CTRL_SetRgbMode(1);
        if (value == 2) FILE_CTRL_SetRgbMode(0);
    } else if (id == STG_PARAM_ID_FILE_NUMBER) {
        if (value == 1) FILE_CTRL_SetFileNoMode(1);
        if (value == 2) FILE_CTRL_SetFileNoMode(0);
    }
    return 11;
}

// Exactly 1 sets the factors; any other value clears them.
void file_ctrl_SetRelLock(uint32_t factors, uint8_t on) { SYS_RL_Set(factors, on == 1 ? SYS_RL_MODE_SET : SYS_RL_MODE_CLEAR); }

uint32_t file_ctrl_GetRelLock() { return SYS_RL_GetSharedStatus(); }

void file_ctrl_SetProgressOwner(uint32_t id) { s_progress_owner = id; }

// The two stores are separate, so a reader in between can see a new count with an old total. The
// limit of 100 in FILE_CTRL_GetProgress covers a ratio that comes out too high.
void file_ctrl_SetProgress(uint32_t done, uint32_t total) {
    s_progress_done = done;
    s_progress_total = total;
}

void file_ctrl_GetProgressCounts(uint32_t* done, uint32_t* total) {
    if (done != nullptr) *done = s_progress_done;
    if (total != nullptr) *total = s_progress_total;
}

// The percentage is 0 when no request node has this id, so 0 can also mean that the request has
// ended; callers learn of completion elsewhere.
void FILE_CTRL_GetProgress(uint32_t id, uint8_t* percent) {
    if (percent == nullptr) return;
    *percent = 0;
    FileCtrlNode* node = nullptr;
    if (file_ctrl_FindReq(FILE_KEY_ID, id, &node) != FILE_CTRL_OK || node == nullptr) return;
    // A format is measured by the file manager under the node's lower handle, so it needs no
    // progress owner.
    if (node->number == FILE_REQ_FORMAT) {
        FmgrFormatProgress p{};
        Fmgr_GetFormatProgress(node->handle, &p);
        *percent = uint8_t(p.progress > 100 ? 100 : p.progress);
        return;
    }
    if (id != s_progress_owner) return;
    uint32_t done = s_progress_done, total = s_progress_total;
    // Without this check the added 1 below would show progress before anything is done: 0 of 9
    // would give 10 percent.
    if (done == 0 || total == 0) return;
    // With 49 of 99 done this is 50 * 100 / 100 = 50, and equal counts give 100. The 64-bit
    // arithmetic keeps the product from wrapping, which 32 bits would do from about 43 million
    // units.
    uint64_t value = (uint64_t(done) + 1) * 100 / (uint64_t(total) + 1);
    *percent = uint8_t(value > 100 ? 100 : value);
}

// A drive number other than 0 or 1 is reported as removed.
uint8_t file_ctrl_IsDriveRemovedInSleep(uint8_t drive) {
    if (drive == 0) return SYS_WakeCheckVxRemoved() == 1 ? 1 : 0;
    if (drive == 1) return SYS_WakeCheckCfRemoved() == 1 ? 1 : 0;
    return 1;
}
