// The media side of the file server: the two drive records, the medium check every image
// operation makes first, the media requests (one current at a time, one deferred) and the
// sequence that mounts and unmounts the drives with their DCF start, power-off, format,
// the battery-cover lock and its timer, resume, the choice of the current drive, the
// folder form and the capacity requests.
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "app/extif/extif_ops.h"
#include "app/stg/stg.h"
#include "app/sys/sys_timer.h"
#include "fs/file_ctrl/file_backup.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img_engine.h"

// Drives a small state machine for two card drives. A handler copies its message into the current
// request, start_sequence judges one pending action for each drive, and media_next_step starts
// these actions until one has to wait for a completion. Completion callbacks only post messages;
// the matching Done handler compares the message id with the handle of the current request, stores
// the outcome and goes on with the steps. end_sequence then answers the request, sets the release
// locks and starts the deferred request, if there is one. Format and folder form run beside this
// through request nodes found by handle. The variable below holds one presence bit for each drive.
uint8_t asuc_FileMediaDetect;

namespace {

// This is the bare code without a drive number. Stored results may carry the drive (see
// fmgr_code), so they pass through media_base_of before they are compared with it.
constexpr uint32_t kNoMedia = uint32_t(FMGR_ERR_NO_MEDIA);
constexpr uint8_t kNoTimer = 255;

struct MediaReq {
    uint16_t number;  // FILE_CTRL_NO_REQ when none
    uint32_t id;
    // The Done handlers drop a completion whose id differs from this value. It changes within one
    // request: first the mount's handle, then that of the DCF start.
    uint32_t handle;  // the running file-manager or DCF operation
    uint8_t record[FILE_CTRL_RECORD_SIZE];
};

// What the deferred request starts from.
struct Snapshot {
    // Becomes the current drive when the deferred request starts, so the running request keeps its
    // own choice until it has ended.
    uint8_t drive;
    uint8_t mscLock;
    uint8_t present[2];
    uint8_t edge[2];
};

// In each record, detect is 1 for a card present, operation is the action still to do and result
// is the last file-manager result. Only crtstate is read and written under the drive semaphore.
FileMediaDrive s_drive[2];
MediaReq s_cur;
MediaReq s_next;
Snapshot s_snap;
// Counts entries, so that the mount-pending lock is taken by the first busy_in and released by the
// last busy_out.
uint8_t s_busy;
uint8_t s_timer = kNoTimer;
// While this is 1, file_media_JudgeMount refuses a mount on both drives, and a mounted drive is
// therefore judged for unmounting or marking.
uint8_t s_ext_lock;
// Only byte 0 is used here: the number of the current drive.
uint8_t file_setting[8];
// The media state a drive had when its action cleared it: an unmount saves the DCF state
// of a drive that had one.
uint8_t s_had_dcf[2];
// Filled when the configuration read starts, and given back by config_read or at the latest by
// end_sequence. Whoever gives it back sets it to null, so the block is not returned twice.
FileCtrlBlock* s_config_block;
// The drive a set-media request chose was mounted already (its card came while the other
// drive was chosen, and the application let that mount pass; the change of drive also made
// it forget its medium): the end of the request tells that mount again.
uint8_t s_tell_mounted = 2;

// Holds the drive semaphore for a scope. Copying is ruled out because each copy would signal the
// semaphore once more on destruction.
struct DriveLock {
    DriveLock() { CMN_WaiSem(FILE_CTRL_SEM_DRIVE); }
    ~DriveLock() { CMN_SigSem(FILE_CTRL_SEM_DRIVE); }
    DriveLock(const DriveLock&) = delete;
    DriveLock& operator=(const DriveLock&) = delete;
};

uint32_t media_base_of(uint32_t result) { return uint32_t(FMGR_BASE_CODE(int32_t(result))); }
uint32_t drive_bit(uint8_t drive) { return drive == 0 ? FILE_CTRL_RES_DRIVE0 : drive == 1 ? FILE_CTRL_RES_DRIVE1 : 0; }
// Puts the file manager's drive number above the low 12 bits of the code, the form in which
// failures made up here are stored in a drive's result.
uint32_t fmgr_code(uint32_t code, uint8_t drive) { return code | uint32_t(file_ctrl_ToFmgrDrive(drive)) << 12; }

void set_state(uint8_t drive, uint8_t state) { file_media_SetMediaState(&s_drive[drive], state); }
uint16_t s_dat_counter = 0;   // the numbered data file read last (file task start: 0)

uint8_t media_state_of(uint8_t drive) { return file_media_GetMediaState(&s_drive[drive]); }

// ---- the file manager's completions, one per drive (its task) ----------------------------------

void relay(uint16_t response, uint8_t drive, const FmgrResult* r, uint32_t trace) {
    // Only a message is posted from here; the drive records change later, in the Done handler. The
    // operation id travels as the message id, which is what that handler compares with
    // s_cur.handle.
    if (r == nullptr) return;
    file_log_TraceFmgrDone(trace, uint32_t(r->result));
    uint32_t data[2] = {uint32_t(r->result), drive};
    file_ctrl_SendComplete(response, data, sizeof data, r->id);
}
// The drive is fixed by the choice of callback: mount_drive and unmount_drive register the one
// that belongs to the drive they work on.
void mount_cb0(const FmgrResult* r) { relay(FILE_RES_MOUNT_DONE, 0, r, 0x8F00001A); }
void mount_cb1(const FmgrResult* r) { relay(FILE_RES_MOUNT_DONE, 1, r, 0x8F00001A); }
void unmount_cb0(const FmgrResult* r) { relay(FILE_RES_UNMOUNT_DONE, 0, r, 0x8F00001B); }
void unmount_cb1(const FmgrResult* r) { relay(FILE_RES_UNMOUNT_DONE, 1, r, 0x8F00001B); }
void eject_cb0(const FmgrResult* r) { relay(FILE_RES_EJECT_DONE, 0, r, 0x8F00001C); }
void eject_cb1(const FmgrResult* r) { relay(FILE_RES_EJECT_DONE, 1, r, 0x8F00001C); }

// Passes the whole start result on. The response number separates a start after a mount, handled
// as part of the media request, from a restart, which belongs to a request node.
void dfm_start_cb(uint16_t response, uint32_t trace, void* result) {
    const auto* r = static_cast<const DfmStartResult*>(result);
    file_log_TraceDfmDone(trace, r->result);
    file_ctrl_SendComplete(response, r, sizeof *r, r->operationId);
}
void init_dfm_cb(void* result) { dfm_start_cb(FILE_RES_DFM_START, 0x8F00000C, result); }
void restart_dfm_cb(void* result) { dfm_start_cb(FILE_RES_RESTART_DFM, 0x8F000009, result); }

void media_format_cb(const FmgrResult* r) {
    file_log_TraceFmgrDone(0x8F000019, uint32_t(r->result));
    // No drive is sent along; file_media_FormatDone takes it from the request node, where the
    // format request stored it.
    uint32_t data[1] = {uint32_t(r->result)};
    file_ctrl_SendComplete(FILE_RES_FORMAT_DONE, data, sizeof data, r->id);
}

void media_folder_form_cb(void* result) {
    const auto* r = static_cast<const DfmFolderFormResult*>(result);
    file_log_TraceDfmDone(0x8F00000B, r->result);
    // file_setting_SetFolderFormRes reads these words by position: folder, drive, result.
    uint32_t data[3] = {r->folder, r->drive, r->result};
    file_ctrl_SendComplete(FILE_RES_FOLDER_FORM, data, sizeof data, r->operationId);
}

// ---- the media request ------------------------------------------------------------------------------

bool is_deferrable_keeper(uint16_t n) {
    // These are the six requests answer_request has an answer for. Once one of them is deferred it
    // keeps the slot, while a deferred card event gives way to a newer request.
    return n == FILE_REQ_MSC_START || n == FILE_REQ_MSC_END || n == FILE_REQ_OFF || n == FILE_REQ_SET_MEDIA ||
           n == FILE_REQ_BC_LOCK || n == FILE_REQ_OFF_IN_MEDIA;
}

// The record is copied, so the request does not depend on the message while it waits for
// completions. The handle starts at 0 until an operation is sent.
void take_current(const FileCtrlMsg* msg) {
    s_cur.number = msg->number;
    s_cur.id = msg->id;
    s_cur.handle = 0;
    std::memcpy(s_cur.record, msg->record, FILE_CTRL_RECORD_SIZE);
}

void clear_req(MediaReq& r) {
    r = MediaReq{};
    // Needed after the value-initialisation, which leaves 0 in the number instead of the marker
    // for an empty request.
    r.number = FILE_CTRL_NO_REQ;
}

uint8_t detect_drive_of(const uint8_t* record) { return file_ctrl_RecordOf<FileCtrlDetectMediaReq>(record).drive; }

// The saved values follow the newer request whether it was kept or not.
void snapshot_follow(const FileCtrlMsg* msg) {
    switch (msg->number) {
    case FILE_REQ_SET_MEDIA: {
        uint8_t drive = uint8_t(file_ctrl_RecordOf<FileCtrlDriveReq>(msg).drive);
        // A drive number above 1 is ignored and the saved choice stays.
        if (drive <= 1) s_snap.drive = drive;
        break;
    }
    case FILE_REQ_DETECT_MEDIA: {
        auto r = file_ctrl_RecordOf<FileCtrlDetectMediaReq>(msg);
        if (r.drive <= 1) {
            s_snap.present[r.drive] = r.detect;
            // The edge makes start_sequence see a fresh card event on this drive when the deferred
            // request starts.
            s_snap.edge[r.drive] = 1;
        }
        break;
    }
    case FILE_REQ_OFF:
    case FILE_REQ_BC_LOCK:
    case FILE_REQ_OFF_IN_MEDIA:
        // After these requests both drives count as empty, whatever was detected before.
        s_snap.present[0] = s_snap.present[1] = 0;
        break;
    default:
        break;
    }
}

// Keeps one request and merges the values of the others into the snapshot. Example: a detection
// "drive 1, absent" is deferred, then a set-media for drive 0 arrives. The set-media replaces the
// detection, but present[1] = 0 and edge[1] = 1 stay and drive becomes 0, so one sequence both
// unmounts drive 1 and selects drive 0.
void defer(const FileCtrlMsg* msg) {
    if (s_next.number == FILE_CTRL_NO_REQ) {
        // Taken only when the slot is empty; later requests change this snapshot and do not take a
        // new one.
        s_snap = Snapshot{file_setting[0], s_ext_lock, {s_drive[0].detect, s_drive[1].detect}, {0, 0}};
        s_next.number = msg->number;
        s_next.id = msg->id;
        std::memcpy(s_next.record, msg->record, FILE_CTRL_RECORD_SIZE);
    } else if (!is_deferrable_keeper(s_next.number)) {
        s_next.number = msg->number;
        s_next.id = msg->id;
        std::memcpy(s_next.record, msg->record, FILE_CTRL_RECORD_SIZE);
    }
    snapshot_follow(msg);
}

// The media request's own answer: set-media and mass storage get 0 through their callback,
// off and lock requests call the mode control's function with 11.
void answer_request(const MediaReq& r) {
    // Card events and the unmount request have no answer and fall to the default.
    switch (r.number) {
    case FILE_REQ_MSC_START:
    case FILE_REQ_MSC_END:
    case FILE_REQ_SET_MEDIA: {
        auto rec = file_ctrl_RecordOf<FileCtrlDriveReq>(r.record);
        file_ctrl_AnswerDone(rec.callback, r.id, FILE_CTRL_OK);
        break;
    }
    case FILE_REQ_OFF:
    case FILE_REQ_BC_LOCK:
    case FILE_REQ_OFF_IN_MEDIA: {
        FileCtrlModeCallback callback = nullptr;
        // The callback pointer lies at the start of a byte array, so it is copied out and not read
        // through a cast. A null pointer means that nobody wants the answer.
        std::memcpy(&callback, r.record, sizeof callback);
        if (callback != nullptr) callback(FILE_CTRL_MODULE_NO);
        break;
    }
    default:
        break;
    }
}

// Marks media work as running. Each call needs one busy_out, which end_sequence(true) or run_off
// makes.
void busy_in() {
    if (s_busy == 0) {
        file_ctrl_SetRelLock(FILE_RL_MOUNT_PENDING, 1);
        file_ctrl_SetSubStatus(FILE_SUB_MEDIA);
    }
    ++s_busy;
}

void busy_out() {
    // A surplus call is ignored; otherwise the unsigned count would wrap from 0 to 255 and the
    // lock would never be released.
    if (s_busy == 0) return;
    if (--s_busy == 0) {
        file_ctrl_SetRelLock(FILE_RL_MOUNT_PENDING, 0);
        file_ctrl_SetSubStatus(FILE_SUB_IDLE);
    }
}

void notify_states() {
    FileCtrlMountRecord rec{{s_drive[0].result, s_drive[1].result}, {media_state_of(0), media_state_of(1)}};
    file_ctrl_SendNotifyMount(&rec);
}

// Called just before a mount or unmount request goes to the file manager, so that nothing read
// from the old medium outlives the change.
void media_change() {
    // The cached pictures were the old medium's: they go at the next get-image.
    file_img_SetRestartPending();
    file_log_TraceMediaChange(0x8F100007);
    EXTIF_FILE_CacheObjectFlush();
    file_img_RestartEngine(0);   // only while content without a medium existed
    // Cleared only after the engine restart above, which depends on this very condition.
    file_img_SetContentWithoutMedium(0);
}

void start_sequence();
void end_sequence(bool notify);
bool media_next_step();

// Every Done handler and config_read come back here when their step is over. It starts the next
// action, or ends the request when no drive has one left.
void continue_steps() {
    if (!media_next_step()) end_sequence(true);
}

// The file manager serves one drive at a time, the one whose medium came last: another
// drive holds nothing it could mount now.
bool served(uint8_t drive) { return file_ctrl_ToFmgrDrive(drive) == Fmgr_GetCurrentDrive(); }

// Returns true when a completion will follow and s_cur.handle names it. False means the drive is
// finished: its failure is stored and reported, its action is cleared, and the caller goes on with
// the next step. Mode 1 is used for an ordinary mount and 3 for mass storage.
bool mount_drive(uint8_t drive, uint8_t mode) {
    if (!served(drive)) {
        // The result must be stored before the notice below, which reports the stored value.
        s_drive[drive].result = fmgr_code(kNoMedia, drive);
        s_drive[drive].operation = FILE_ACT_NONE;
        file_media_NotifyCompleteMount(drive);
        return false;
    }
    media_change();
    FmgrCallback cb = drive == 0 ? mount_cb0 : mount_cb1;
    uint32_t r = file_ctrl_SendMountReq(drive, mode, cb, &s_cur.handle);
    if (r != FILE_CTRL_OK) {
        // No completion will come: the step ends here with its failure.
        s_drive[drive].result = fmgr_code(uint32_t(FMGR_ERR_INTERNAL), drive);
        s_drive[drive].operation = FILE_ACT_NONE;
        file_media_NotifyCompleteMount(drive);
        return false;
    }
    file_ctrl_SendStartMount();
    return true;
}

// Derives the way of unmounting from the current request. Modes 1 to 3 let unmount_drive save the
// DCF state first, 4 makes it eject, and 0 does neither.
uint8_t unmount_mode() {
    switch (s_cur.number) {
    case FILE_REQ_OFF: return 2;
    case FILE_REQ_DETECT_MEDIA: return 1;
    case FILE_REQ_SET_MEDIA: return 3;
    case FILE_REQ_BC_LOCK:
    case FILE_REQ_OFF_IN_MEDIA: return 4;
    default: return 0;
    }
}

void save_dcf_state(uint8_t drive, uint8_t mode) {
    uint32_t current = file_img_GetCurrentObjectRaw();
    uint8_t code = 0;
    file_img_SplitObjectNo(current, &code, nullptr, nullptr);
    // The current picture may lie on the other drive. Then the state is saved with folder 0 and
    // object 0 of this drive, so that no foreign object number gets into it.
    if (code != drive) current = file_img_MakeObjectNo(drive, 0, 0);
    DfmObjectId play = file_img_DfmObject(current);
    uint32_t rec = file_img_GetRecFolder();
    DfmBackUpParam p{};
    p.drive = drive;
    p.mode = mode;
    p.play = play;
    // The recording folder comes packed in an object number; shift and mask take out the folder
    // part alone.
    p.recFolder = uint16_t((rec >> FILE_CTRL_OBJ_FOLDER_SHIFT) & FILE_CTRL_OBJ_FOLDER_MASK);
    uint32_t r = file_ctrl_ConvResult(DFM_SetBackUpData(&p), 59);
    if (r != FILE_CTRL_OK) std::printf("[FileSrv] file_media: drive %d state not saved (%u)\r\n", int(drive), unsigned(r));
}

// Returns true when an unmount or eject completion will follow. On false nothing is pending, and
// the drive's action has either been cleared or been turned into the mount half of a remount.
bool unmount_drive(uint8_t drive) {
    uint8_t mode = unmount_mode();
    // A set-media request finds a drive whose card is no longer present: it is treated like a
    // removed card (1) and not like a change of drive (3).
    if (mode == 3 && s_drive[drive].detect != 1) mode = 1;
    // The DCF file manager keeps (or, for a medium that went, forgets) the drive's state;
    // a failed save does not keep the drive mounted.
    if (s_had_dcf[drive] != 0 && mode >= 1 && mode <= 3) {
        save_dcf_state(drive, mode);
        // Must follow the save, which reads the current object to find the picture to keep.
        file_img_SetCurrentObject(FILE_DRV_CODE_NONE, 0, 0);
    }
    // Cleared in every case, so that a second unmount within the same request does not save again.
    s_had_dcf[drive] = 0;
    if (!served(drive)) {
        // Not the file manager's drive: nothing of it is mounted there; a remount goes on
        // with its mount.
        uint8_t& op = s_drive[drive].operation;
        // A remount becomes a plain mount here, and media_next_step picks it up on its next pass;
        // a plain unmount is simply done.
        op = op == FILE_ACT_REMOUNT ? FILE_ACT_MOUNT : op == FILE_ACT_REMOUNT_MSC ? FILE_ACT_MOUNT_MSC : FILE_ACT_NONE;
        return false;
    }
    media_change();
    // Mode 4 completes through file_media_EjectDone, the others through file_media_UnmountDone,
    // which can go on with a remount.
    uint32_t r = mode == 4 ? file_ctrl_SendForceUnmountReq(drive, drive == 0 ? eject_cb0 : eject_cb1, &s_cur.handle)
                           : file_ctrl_SendUnmountReq(drive, mode, drive == 0 ? unmount_cb0 : unmount_cb1, &s_cur.handle);
    if (r != FILE_CTRL_OK) {
        // The request was refused, so no completion will clear the action; it has to be cleared
        // here or the step would be tried again.
        s_drive[drive].operation = FILE_ACT_NONE;
        return false;
    }
    return true;
}

void mark_drive(uint8_t drive) {
    // The drive is announced as unmounted but nothing is sent to the file manager yet. The flag
    // lets file_media_UnmountReq do the real unmount later; without it that request is ignored.
    s_drive[drive].waitflag = 1;
    file_ctrl_SendNotifyUnmount(drive);
    s_drive[drive].operation = FILE_ACT_NONE;
}

// The notice goes out before the unmount starts, and also when unmount_drive then finds nothing to
// unmount.
bool notify_and_unmount(uint8_t drive) {
    file_ctrl_SendNotifyUnmount(drive);
    return unmount_drive(drive);
}

void config_read(const void* completion);

// The fast way: the DCF state kept over the power-off, without scanning the card.
bool mount_current(uint8_t drive) {
    // Returns true when a completion is awaited, either of the ordinary mount or of the
    // configuration read. False means the drive was settled here.
    DfmObjectId play{};
    DfmFolderId rec{};
    uint8_t restored = 0;
    uint32_t r = DFM_FastStart(drive, &play, &rec, &restored);
    if (r != DFM_ERR_OK || restored != 1) {
        // No state could be restored, so the drive takes the ordinary way. The action is changed
        // first because file_media_MountDone decides by it whether to read the configuration and
        // start the DCF.
        s_drive[drive].operation = FILE_ACT_MOUNT;
        return mount_drive(drive, 1);
    }
    FmgrDriveState st{};
    // The result is there on return. No callback is registered, so the function goes on at once
    // and does not wait for a mount response.
    Fmgr_MountCurrent(0, &st);
    s_drive[drive].result = uint32_t(st.result);
    uint32_t mapped = file_ctrl_ConvResult(uint32_t(st.result), 73) & 0xFFFF;
    // A write-protected card counts as mounted: it can be played back, though not written.
    bool usable = mapped == FILE_CTRL_OK || mapped == FILE_CTRL_ERR_PROTECT;
    uint8_t same = 0;
    // Only a check that succeeds and reports a different card leads to a new reading. If the check
    // itself fails, the kept state is used.
    if (usable && DFM_FastStartCheckMedia(drive, &same) == DFM_ERR_OK && same != 1) {
        // Another card, or this one changed while the camera was off: the kept state
        // would number over its files. The card is read as after a mount.
        std::printf("[FileSrv] file_media: drive %d changed since the kept state; reading it\r\n", int(drive));
        s_drive[drive].operation = FILE_ACT_MOUNT;
        file_media_SetRemainLock(1);
        file_ctrl_ReadConfig(drive, config_read, &s_config_block);
        return true;
    }
    file_media_NotifyCompleteMount(drive);
    if (usable) {
        file_media_SetRemainLock(1);
        set_state(drive, FILE_MEDIA_NML);
        // The folders and the picture come from the kept state, so the camera returns to the
        // picture it showed last.
        file_img_SetRecFolder(rec.drive, rec.folder);
        file_img_SetPlayFolder(play.drive, play.folder);
        file_img_SetCurrentObject(play.drive, play.folder, play.object);
    } else if (mapped == FILE_CTRL_ERR_NO_MEDIA) {
        file_ctrl_SendNotifyUnmount(drive);
        file_ctrl_SendCompleteFMGRUnmount();
    }
    s_drive[drive].operation = FILE_ACT_NONE;
    return false;
}

// Runs the drives' pending actions (drive 1 first) until one waits for a completion;
// false when none is left.
bool media_next_step() {
    // Each pass handles one action, and most clear it or change it. The bound of 16 ends the loop
    // even if an action kept coming back.
    for (int guard = 0; guard < 16; ++guard) {
        uint8_t a1 = s_drive[1].operation;
        uint8_t a0 = s_drive[0].operation;
        bool started = false;
        if (a1 == FILE_ACT_MOUNT_CURRENT) {
            started = mount_current(1);
        } else if (a1 == FILE_ACT_UNMOUNT) {
            started = notify_and_unmount(1);
        } else if (a1 == FILE_ACT_MARK) {
            mark_drive(1);
        } else if (a1 != FILE_ACT_NONE) {
            // Drive 1 wants a mount or remount, but an unmount or mark of drive 0 goes first.
            // Example: with drive 1 to mount and drive 0 to unmount, the first call starts the
            // unmount of drive 0 and returns true; after its completion the next call mounts drive
            // 1.
            if (a0 == FILE_ACT_UNMOUNT) started = notify_and_unmount(0);
            else if (a0 == FILE_ACT_MARK) mark_drive(0);
            else if (a1 == FILE_ACT_MOUNT) started = mount_drive(1, 1);
            else if (a1 == FILE_ACT_MOUNT_MSC) started = mount_drive(1, 3);
            else started = notify_and_unmount(1);
        } else if (a0 == FILE_ACT_MOUNT) {
            started = mount_drive(0, 1);
        } else if (a0 == FILE_ACT_MOUNT_MSC) {
            started = mount_drive(0, 3);
        } else if (a0 == FILE_ACT_MOUNT_CURRENT) {
            started = mount_current(0);
        } else if (a0 >= FILE_ACT_REMOUNT && a0 <= FILE_ACT_UNMOUNT) {
            started = notify_and_unmount(0);
        } else if (a0 == FILE_ACT_MARK) {
            mark_drive(0);
        } else {
            return false;
        }
        // One operation at a time: s_cur.handle can name only a single completion.
        if (started) return true;
    }
    return false;
}

// The main status changes only in end_sequence, so during a mass-storage start or end the coming
// mode is taken from the request itself.
uint8_t mode_for_req() {
    if (s_cur.number == FILE_REQ_MSC_START) return 1;
    if (s_cur.number == FILE_REQ_MSC_END) return 2;
    return file_ctrl_GetMainStatus();
}

// Settles the current drive, judges both drives and starts the first action. The actions are fixed
// before anything runs, so both drives are judged by the same detection values.
void start_sequence() {
    uint16_t n = s_cur.number;
    if (n == FILE_REQ_NOTIFY_MEDIA || n == FILE_REQ_DETECT_MEDIA) {
        // Card events follow the file manager's default drive (the drive byte of the
        // detection event does not name the slot).
        file_setting_SetCurDrive(Fmgr_GetCurrentDrive() == FMGR_DRIVE_SD ? 1 : 0);
    }
    uint8_t cur = file_setting_GetCurDrive();
    uint8_t other = file_setting_GetOtherDrive();
    // Edges count for one sequence only, so both are consumed here; that of the current drive is
    // kept in a local first.
    s_drive[other].edge = 0;
    uint8_t edge = s_drive[cur].edge;
    s_drive[cur].edge = 0;
    // A detection that names the other drive, with no fresh event on the current one, changes
    // nothing. The sequence ends without notices, and with false because busy_in has not been
    // called yet.
    if (n == FILE_REQ_DETECT_MEDIA && detect_drive_of(s_cur.record) != cur && edge == 0) {
        file_img_UpdateInvalidLock(0);
        end_sequence(false);
        return;
    }
    busy_in();
    for (uint8_t d = 0; d < 2; ++d) {
        uint8_t kind = 0, action = 0;
        // The judging comes before the state is cleared further down, since file_media_JudgeResult
        // chooses by that state: a mounted drive yields an unmount, an unmounted one a mount.
        file_media_JudgeMount(&kind, d);
        file_media_JudgeResult(kind, &action, d);
        s_drive[d].operation = action;
        if (action != FILE_ACT_NONE) {
            uint8_t had = media_state_of(d);
            s_had_dcf[d] = had == FILE_MEDIA_NML || had == FILE_MEDIA_FAST ? 1 : 0;
            // A drive with an action counts as unmounted from now on, and gets its state back only
            // when a step completes well. What it was stays in s_had_dcf for the save in
            // unmount_drive.
            set_state(d, FILE_MEDIA_NONE);
        }
    }
    s_tell_mounted = n == FILE_REQ_SET_MEDIA && s_drive[cur].operation == FILE_ACT_NONE && media_state_of(cur) == FILE_MEDIA_NML ? cur : 2;
    continue_steps();
}

void run_off();

// The power-off requests skip the judging: they save and write back but leave the drives mounted.
void start_current() {
    if (s_cur.number == FILE_REQ_OFF || s_cur.number == FILE_REQ_OFF_IN_MEDIA) return run_off();
    start_sequence();
}

// With true the request is answered and the locks, sub status and main status follow its outcome.
// With false, used for an ignored detection, only the clean-up and the start of the deferred
// request take place.
void end_sequence(bool notify) {
    if (notify) {
        answer_request(s_cur);
        if (s_cur.number == FILE_REQ_NOTIFY_MEDIA || s_cur.number == FILE_REQ_MSC_START) notify_states();
        if (s_tell_mounted < 2 && media_state_of(s_tell_mounted) == FILE_MEDIA_NML) {
            file_media_NotifyCompleteMount(s_tell_mounted);
        }
        uint8_t cur = file_setting_GetCurDrive();
        // The upper half of the check carries the drive bit, so only the lower half can be
        // compared with an error code.
        uint32_t check = file_img_CheckMedium(cur) & 0xFFFF;
        if (check != FILE_CTRL_ERR_PROTECT) {
            file_ctrl_SetRelLock(FILE_RL_MEDIA_PROTECT, 0);
            // The changed-medium lock is only set here and not cleared for a good card;
            // file_media_SetDriveReady clears it after a format.
            if (check == FILE_CTRL_ERR_FORMAT || check == FILE_CTRL_ERR_MEDIA) file_ctrl_SetRelLock(FILE_RL_MEDIA_CHANGED, 1);
        } else {
            file_ctrl_SetRelLock(FILE_RL_MEDIA_PROTECT, 1);
            file_ctrl_SetRelLock(FILE_RL_MEDIA_CHANGED, 0);
        }
        file_ctrl_SetRelLock(FILE_RL_DCFNO_FULL, 0);
        file_img_UpdateInvalidLock(0);
        busy_out();
        file_ctrl_SetMainStatusByReq(s_cur.number);
    }
    if (s_config_block != nullptr) {
        file_ctrl_GiveBlock(s_config_block);
        s_config_block = nullptr;
    }
    s_tell_mounted = 2;
    // Kept for the trace, because clear_req wipes the number.
    uint16_t number = s_cur.number;
    clear_req(s_cur);
    file_log_TraceQueue(0x9001, 0, number, file_ctrl_UsedCount(), file_ctrl_ParkedCount());
    if (s_next.number != FILE_CTRL_NO_REQ) {
        s_cur = s_next;
        // The slot must be empty before start_current. That call can finish at once and re-enter
        // end_sequence, which would otherwise start the same request a second time.
        clear_req(s_next);
        file_log_TraceQueue(0x9002, 0, s_cur.number, file_ctrl_UsedCount(), file_ctrl_ParkedCount());
        // The saved values replace the present ones before the start, because the judging reads
        // the drive, the lock and the presence.
        file_setting[0] = s_snap.drive;
        file_media_SetExtLock(s_snap.mscLock);
        for (uint8_t d = 0; d < 2; ++d) file_img_SetPresence(d, s_snap.present[d], s_snap.edge[d]);
        start_current();
    }
    // Requests parked while the media were being processed (a write) run once now.
    if (s_cur.number == FILE_CTRL_NO_REQ && file_ctrl_GetSubStatus() == FILE_SUB_IDLE) file_ctrl_ReplayParked();
}

void run_off() {
    busy_in();
    for (uint8_t d = 0; d < 2; ++d) {
        // Only a drive in normal use has a DCF state worth keeping; one lent to mass storage or
        // not mounted is passed over.
        if (media_state_of(d) == FILE_MEDIA_NML) save_dcf_state(d, 2);
    }
    // The drives stay mounted over the power-off, but a card may leave the slot while the
    // camera is off: its volume is left as a clean unmount leaves it.
    uint32_t synced = file_ctrl_SyncDrives();
    if (synced != FILE_CTRL_OK) std::printf("[FileSrv] file_media: drives not written back (%u)\r\n", unsigned(synced));
    busy_out();
    file_ctrl_SetMainStatusByReq(s_cur.number);
    // The mode control hears of the end only after the states are saved and the drives written
    // back. A failure of either is logged but does not hold up the power-off.
    answer_request(s_cur);
    clear_req(s_cur);
    clear_req(s_next);
    file_log_TraceQueue(0x9001, 0, FILE_REQ_OFF, file_ctrl_UsedCount(), file_ctrl_ParkedCount());
}

int32_t media_timer_cb(uint8_t number) {
    // A call from a timer that was stopped or replaced meanwhile has another number than s_timer
    // and is ignored.
    if (number != s_timer) return 0;
    uint8_t zero[FILE_CTRL_DATA_SIZE] = {};
    // The expiry takes effect as an ordinary battery-cover lock request. Its zeroed record reads
    // as a null callback, so answer_request calls nobody.
    file_ctrl_SendComplete(FILE_REQ_BC_LOCK, zero, sizeof zero, 1);
    return 0;
}

// The single exit of an accepted format. Callback and id are copied before the node is finished,
// the sub status is idle before the caller hears the result, and parked requests run last.
void answer_format(FileCtrlNode* node, uint32_t result) {
    auto rec = file_ctrl_RecordOf<FileCtrlDriveReq>(node->record);
    uint32_t id = node->id;
    file_ctrl_FinishReq(node);
    file_ctrl_SetSubStatus(FILE_SUB_IDLE);
    file_ctrl_AnswerDone(rec.callback, id, result);
    file_ctrl_ReplayParked();
}

FileCtrlNode* media_node_by_handle(const FileCtrlMsg* msg) {
    FileCtrlNode* node = nullptr;
    // A completion that matches no accepted request yields null, and the handlers then ignore it.
    if (file_ctrl_FindReq(FILE_KEY_HANDLE, msg->id, &node) != FILE_CTRL_OK) return nullptr;
    return node;
}

// The configuration file has been read after a mount: the DCF file manager starts on the
// drive with the folder it names.
void config_read(const void* completion) {
    const auto* done = static_cast<const FileCtrlConfigDone*>(completion);
    if (s_config_block != nullptr) {
        file_ctrl_GiveBlock(s_config_block);
        s_config_block = nullptr;
    }
    uint8_t drive = done->drive;
    uint32_t result = done->result;
    uint16_t folder = done->value;
    // A damaged file, or one naming no DCF folder, counts as absent: the card stays usable
    // and the file is written anew with the next recording folder.
    if ((result & 0xFFFF) == FILE_CTRL_ERR_PARAM || (result == FILE_CTRL_OK && folder != 0 && (folder < 100 || folder > 999))) {
        std::printf("[FileSrv] file_media: ROVAROZ.CFG of drive %d is damaged; taken as absent\r\n", int(drive));
        // A folder of 42 or 1000 ends up here and is replaced by 0. A folder of 0 read without
        // error needs no correction, and 100 to 999 are used as they are.
        result = FILE_CTRL_OK;
        folder = 0;
    }
    if (result == FILE_CTRL_OK) {
        // The handle of the DCF start overwrites that of the mount, so file_media_InitDfmDone
        // accepts this completion and a late one of the mount no longer fits.
        result = file_ctrl_DFMStart(drive, folder, init_dfm_cb, &s_cur.handle);
        if (result == FILE_CTRL_OK) return;
    }
    bool no_media = (result & 0xFFFF) == FILE_CTRL_ERR_NO_MEDIA;
    // A missing medium keeps its own code; any other failure is reported as a media error.
    s_drive[drive].result = fmgr_code(no_media ? kNoMedia : uint32_t(FMGR_ERR_MEDIA), drive);
    file_media_NotifyCompleteMount(drive);
    if (no_media) {
        // With the card gone the drive is unmounted as well. If that sends a request, its
        // completion goes on with the steps; otherwise the drive is closed below.
        if (notify_and_unmount(drive)) return;
    }
    s_drive[drive].operation = FILE_ACT_NONE;
    continue_steps();
}

}  // namespace

// ---- records -------------------------------------------------------------------------------------

void file_media_Init(const int32_t* drive_values) {
    for (uint8_t d = 0; d < 2; ++d) {
        s_drive[d] = FileMediaDrive{};
        s_drive[d].result = kNoMedia;
        // Neither 0 nor 1: nothing has been detected yet. Judging asks for exactly 1, so the drive
        // is treated as empty until an event sets it.
        s_drive[d].detect = 255;
        // The saved value decides about the fast mount: file_media_JudgeMount allows it only when
        // this is 1.
        if (drive_values != nullptr) s_drive[d].bkflag = uint32_t(drive_values[d]);
        s_had_dcf[d] = 0;
    }
    asuc_FileMediaDetect = 0;
    clear_req(s_cur);
    clear_req(s_next);
    s_snap = Snapshot{};
    s_busy = 0;
    s_timer = kNoTimer;
    s_ext_lock = 0;
    s_config_block = nullptr;
    s_tell_mounted = 2;
    s_dat_counter = 0;
    file_ctrl_SetRelLock(FILE_RL_MSC_LOCK | FILE_RL_MOUNTED | FILE_RL_INVALID_MEDIA, 0);
}

// ---- the numbered data files ----------------------------------------------------------------------

uint32_t file_media_ReadDat(void* buffer, uint32_t capacity, int32_t* size_out) {
    // 2 stands for no drive found. Drive 0 is preferred when both are mounted.
    uint8_t drive = 2;
    for (uint8_t d = 0; d < 2 && drive == 2; ++d)
        if (file_img_IsMounted(d)) drive = d;
    if (drive == 2) return FILE_CTRL_ERR_UNSUPPORTED;
    uint32_t last_error = FILE_CTRL_ERR_UNSUPPORTED;
    // c + 1 first (the next file), then back down to 1.
    for (uint32_t n = uint32_t(s_dat_counter) + 1; n >= 1; --n) {
        char path[24];
        // Example: with a counter of 3 on drive 0 the first path is A:/DSC00004.DAT, then 00003
        // and so on down to 00001.
        std::snprintf(path, sizeof path, "%c:/DSC0%04u.DAT", drive == 0 ? 'A' : 'B', unsigned(n));
        FmgrStatus st{};
        FmgrStatParam stat{path, &st, nullptr};
        // A missing or empty file is passed over without changing last_error, so a search that
        // finds nothing at all returns "unsupported".
        if (Fmgr_Stat(&stat, nullptr) != FMGR_OK || st.size == 0) continue;
        if (st.size > capacity) {
            // Larger than the caller's buffer: refused, the buffer untouched.
            last_error = FILE_CTRL_ERR_NG;
            continue;
        }
        FmgrOpenParam open{path, 1, nullptr, nullptr};
        uint32_t handle = 0;
        int32_t r = Fmgr_Open(&open, &handle, nullptr);
        if (r != FMGR_OK) {
            last_error = file_ctrl_ConvResult(uint32_t(r), 252);
            continue;
        }
        uint32_t got = 0;
        FmgrReadParam read{st.size, handle, buffer, nullptr};
        r = Fmgr_Read(&read, &got, nullptr);
        FmgrCloseParam close{handle, nullptr};
        // Closed before the read result is looked at, so the handle is released on a failed read
        // too.
        Fmgr_Close(&close, nullptr);
        if (r != FMGR_OK) {
            last_error = file_ctrl_ConvResult(uint32_t(r), 253);
            continue;
        }
        *size_out = int32_t(got);
        // Only reading the next file moves the counter. Example with a counter of 3: file 4 read
        // makes it 4, but if file 4 is missing and file 3 is read it stays 3. It stops at 9999.
        if (n == uint32_t(s_dat_counter) + 1 && s_dat_counter < 9999) ++s_dat_counter;
        return FILE_CTRL_OK;
    }
    return last_error;
}

// Hands out the live record, not a copy. A caller that wants the media state should use
// file_media_GetMediaState, which takes the semaphore.
FileMediaDrive* file_media_GetDriveInfo(uint8_t drive) { return drive < 2 ? &s_drive[drive] : nullptr; }

uint8_t file_media_GetMediaState(const FileMediaDrive* record) {
    if (record == nullptr) return FILE_MEDIA_NONE;
    DriveLock lock;
    return record->crtstate;
}

void file_media_SetMediaState(FileMediaDrive* record, uint8_t state) {
    if (record == nullptr) return;
    DriveLock lock;
    record->crtstate = state;
}

bool file_media_IsIdle() { return s_cur.number == FILE_CTRL_NO_REQ; }

// Looks at the current and the deferred request. The number is tested first because a cleared
// request still has an id, namely 0.
bool file_media_IsPendingReq(uint32_t id) {
    return (s_cur.number != FILE_CTRL_NO_REQ && s_cur.id == id) || (s_next.number != FILE_CTRL_NO_REQ && s_next.id == id);
}

// A drive the format left ready: its result OK and its medium in use, the medium no longer
// a changed one.
void file_media_SetDriveReady(uint8_t drive) {
    if (drive > 1) return;
    s_drive[drive].result = uint32_t(FMGR_OK);
    set_state(drive, FILE_MEDIA_NML);
    if (file_ctrl_GetRelLock() & FILE_RL_MEDIA_CHANGED) file_ctrl_SetRelLock(FILE_RL_MEDIA_CHANGED, 0);
}

// The drive's stored result reported as a completed mount; 3 for a drive that is none.
int32_t file_media_NotifyCompleteMount(uint8_t drive) {
    if (drive > 1) return 3;
    return file_ctrl_SendCompleteMount(drive, s_drive[drive].result);
}

// The release lock's mounted factor: a mounted medium's lock stays until the mode control
// lets it go (the remain-lock-off request).
void file_media_SetRemainLock(uint8_t flag) { file_ctrl_SetRelLock(FILE_RL_MOUNTED, flag == 1 ? 1 : 0); }

// The value is kept for the judging and mirrored in the release lock; only exactly 1 counts as
// locked in both places.
void file_media_SetExtLock(uint8_t flag) {
    s_ext_lock = flag;
    file_ctrl_SetRelLock(FILE_RL_MSC_LOCK, flag == 1 ? 1 : 0);
}

// ---- checks and decisions ----------------------------------------------------------------------

uint32_t file_img_CheckMedium(uint8_t drive) {
    uint32_t result = FILE_CTRL_OK;
    // The file manager serves one drive at a time: another drive holds no usable medium.
    uint8_t serving = Fmgr_GetCurrentDrive() == FMGR_DRIVE_SD ? 1 : 0;
    uint32_t bits = 0;
    if (drive <= 1 && drive != serving) {
        result = FILE_CTRL_ERR_NO_MEDIA;
    } else {
        file_ctrl_GetMediaInfo(drive, &bits, nullptr, nullptr, nullptr);
        // The order of the tests sets the priority: no medium, then a media error, then an
        // unformatted card, then protection. Example: bits of 0x024 contain both 0x020 and 0x004
        // and give the format error.
        if (bits & 0x001) result = FILE_CTRL_ERR_NO_MEDIA;
        else if (bits & 0x3C0) result = FILE_CTRL_ERR_MEDIA;
        else if (bits & 0x020) result = FILE_CTRL_ERR_FORMAT;
        else if (bits & 0x01C) result = FILE_CTRL_ERR_PROTECT;
    }
    // The drive bit is added even to an OK result, so callers must mask with 0xFFFF before they
    // compare.
    return result | drive_bit(drive);
}

bool file_img_IsMounted(uint8_t drive) { return drive < 2 && media_state_of(drive) == FILE_MEDIA_NML; }

// Sets the record and the shared bit mask together. Example: with both cards present the mask is
// 3; drive 0 reported absent makes it 2. Any value other than 1 counts as absent in the mask.
void file_img_SetPresence(uint8_t drive, uint8_t present, uint8_t edge) {
    if (drive > 1) return;
    s_drive[drive].detect = present;
    s_drive[drive].edge = edge;
    if (present == 1) asuc_FileMediaDetect = uint8_t(asuc_FileMediaDetect | (1u << drive));
    else asuc_FileMediaDetect = uint8_t(asuc_FileMediaDetect & ~(1u << drive));
}

uint8_t file_img_UpdateInvalidLock(uint8_t keep) {
    uint8_t cur = file_setting_GetCurDrive();
    uint8_t other = file_setting_GetOtherDrive();
    // The current slot is empty but the other one holds a card; in this case the lock is kept.
    bool swapped = s_drive[cur].detect != 1 && s_drive[other].detect == 1;
    // The lock is released, and the release announced, only if it is set, mass storage is not
    // active, the caller does not ask to keep it and the cards are not swapped.
    if (!(file_ctrl_GetMainStatus() == FILE_MAIN_MSC || keep == 1 ||
          (file_ctrl_GetRelLock() & FILE_RL_INVALID_MEDIA) == 0 || swapped)) {
        file_ctrl_SetRelLock(FILE_RL_INVALID_MEDIA, 0);
        file_ctrl_SendInvalidMedia(0);
    }
    return s_drive[cur].detect;
}

// Asked for a drive with no media state that is not to be mounted. After a real mount error the
// current drive still needs an unmount; a good, absent, protected or merely doubtful medium needs
// none.
uint8_t file_img_MountErrorClass(uint8_t drive) {
    if (drive != file_setting_GetCurDrive()) return 0;
    uint32_t base = media_base_of(s_drive[drive].result);
    bool fine = base == uint32_t(FMGR_OK) || base == kNoMedia || base == uint32_t(FMGR_ERR_WRITE_PROTECT) ||
                base == uint32_t(FMGR_ERR_READ_ONLY) || base == uint32_t(FMGR_ERR_FAKE) ||
                base == uint32_t(FMGR_ERR_BAD_BLOCKS);
    return fine ? 0 : FILE_ACT_UNMOUNT;
}

// Chooses the kind of mount in *out: 0 none, 1 ordinary, 2 fast, 3 mass storage. start_sequence
// uses only this value, not the returned one.
uint8_t file_media_JudgeMount(uint8_t* out, uint8_t drive) {
    *out = 0;
    if (drive > 1 || s_drive[drive].detect != 1 || s_ext_lock == 1) return 0;
    uint8_t mode = mode_for_req();
    uint8_t cur = file_setting_GetCurDrive();
    switch (mode) {
    case 0:
        if (drive != cur) return 1;
        if (s_cur.number != FILE_REQ_NOTIFY_MEDIA) {
            *out = 1;
            return uint8_t(s_cur.number);
        }
        // The fast mount is open to the media notification alone, and only if it is switched on,
        // the card was not removed during sleep and the drive's saved flag is 1. Otherwise the
        // card is read in the ordinary way.
        if (file_backup_IsFastMountOn() != 0 && file_ctrl_IsDriveRemovedInSleep(drive) == 0 && s_drive[drive].bkflag == 1) {
            *out = 2;
            return 2;
        }
        *out = 1;
        return 0;
    case 1:
        // The current drive is lent to the host in any case, the other one only if the setting
        // asks for it.
        if (drive != cur && file_setting_GetMassStorageCard() != 1) return 0;
        *out = 3;
        return 3;
    case 2:
        if (drive == cur) *out = 1;
        return 1;
    default:
        return 1;
    }
}

// Combines the wanted kind of mount with the present media state into an action. 0 means that the
// drive already is as it should be, for example kind 1 with state 1 or 2.
uint8_t file_media_JudgeResult(uint8_t kind, uint8_t* out, uint8_t drive) {
    *out = 0;
    if (drive > 1) return 0;
    uint8_t mode = mode_for_req();
    if (mode > 4) return 0;
    uint8_t s = media_state_of(drive);
    uint8_t a = 0;
    if (mode == 1) {
        // In mass-storage mode a drive that has to go is only marked; the real unmount waits for
        // the USB side's request.
        if (kind == 0) a = s == 0 ? file_img_MountErrorClass(drive) : s <= 4 ? FILE_ACT_MARK : 0;
        else if (kind == 3) a = s == 0 ? FILE_ACT_MOUNT_MSC : (s == 1 || s == 2) ? FILE_ACT_REMOUNT_MSC : 0;
    } else {
        // Outside mass storage the unmount runs at once. A drive in state 3 or 4 that is wanted
        // for ordinary use is remounted, so that it is unmounted first and then read afresh.
        if (kind == 0) a = s == 0 ? file_img_MountErrorClass(drive) : s <= 4 ? FILE_ACT_UNMOUNT : 0;
        else if (kind == 1) a = s == 0 ? FILE_ACT_MOUNT : (s == 3 || s == 4) ? FILE_ACT_REMOUNT : 0;
        else if (kind == 2) a = s == 0 ? FILE_ACT_MOUNT_CURRENT : 0;
    }
    *out = a;
    return a;
}

// ---- settings ------------------------------------------------------------------------------------

void file_setting_Init() {
    file_setting[0] = 0;
    // Gives 0 only for a setting that could be read and is 2; a failed read counts as 1.
    auto not_two = [](int32_t id) {
        uint8_t v = 0;
        return STG_GetValue(0, id, &v) != 0 || v != 2 ? 1u : 0u;
    };
    DfmInitParam p{not_two(STG_PARAM_ID_FOLDER_NAME), not_two(STG_PARAM_ID_COLOR_SPACE), not_two(STG_PARAM_ID_FILE_NUMBER)};
    DFM_Initialize(&p);
}

// Drive 0 or 1 whatever the stored byte says: it indexes the drive records.
uint8_t file_setting_GetCurDrive() { return file_setting[0] <= 1 ? file_setting[0] : 0; }
uint8_t file_setting_GetOtherDrive() { return file_setting[0] < 2 ? uint8_t(1 - file_setting[0]) : 0; }
// A number above 1 is ignored and the current drive stays.
void file_setting_SetCurDrive(uint8_t drive) {
    if (drive <= 1) file_setting[0] = drive;
}
uint8_t file_setting_GetQuickFormat() { return file_backup_IsFormatTypeZero(); }
uint8_t file_setting_GetMassStorageCard() {
    uint8_t v = 0;
    return STG_GetValue(0, STG_PARAM_ID_MASS_STRG_CARD, &v) == 0 && v == 1 ? 1 : 0;
}
// Needs an imprint setting of 16; then the date format is translated: 1 gives 8, 2 gives 2, 3
// gives 4. Any other value or a failed read gives 0, no imprint.
uint8_t file_setting_GetDateImprint() {
    uint8_t imprint = 0, form = 0;
    if (STG_GetValue(0, STG_PARAM_ID_DPOF_DATE_IMPRINT, &imprint) != 0 || imprint != 16) return 0;
    if (STG_GetValue(0, STG_PARAM_ID_DATETIME_FORMAT, &form) != 0) return 0;
    return form == 1 ? 8 : form == 2 ? 2 : form == 3 ? 4 : 0;
}

// ---- request handlers ------------------------------------------------------------------------------

void file_media_NotifyMediaReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlNotifyMediaReq>(msg);
    // Any nonzero presence becomes 1, the only value the judging accepts as a card.
    for (uint8_t d = 0; d < 2; ++d) file_img_SetPresence(d, rec.present[d] != 0 ? 1 : 0, 1);
    if (!file_media_IsIdle()) return defer(msg);
    take_current(msg);
    start_sequence();
}

void file_media_DetectMediaReq(const FileCtrlMsg* msg) {
    // While another request runs, the drive records stay untouched and the detection goes into the
    // snapshot, so the running sequence does not see its inputs change.
    if (!file_media_IsIdle()) return defer(msg);
    auto rec = file_ctrl_RecordOf<FileCtrlDetectMediaReq>(msg);
    file_img_SetPresence(rec.drive, rec.detect, 1);
    take_current(msg);
    start_sequence();
}

// The end of a USB connection ends the USB state its preparation took, whether the card was
// lent (the end is served) or not (refused in the normal state).
static void end_usb_state(const FileCtrlMsg* msg) {
    if (msg->number == FILE_REQ_MSC_END) file_media_SetExtLock(0);
}

void file_media_MscReq(const FileCtrlMsg* msg) {
    // Comes before the judging, since no drive could be mounted again while the lock is still 1.
    end_usb_state(msg);
    if (!file_media_IsIdle()) return defer(msg);
    take_current(msg);
    start_sequence();
}

void file_media_MscReq_Error(const FileCtrlMsg* msg) {
    end_usb_state(msg);
    file_ctrl_AnswerDone(file_ctrl_RecordOf<FileCtrlMassStorageReq>(msg).callback, msg->id, FILE_CTRL_ERR_STATE);
}

void file_media_NotifyMscReq(const FileCtrlMsg* msg) {
    if (file_ctrl_GetMainStatus() != FILE_MAIN_MSC) return;
    uint8_t drive = msg->record[0];
    if (drive > 1) return;
    uint8_t s = media_state_of(drive);
    if (s == FILE_MEDIA_NML || s == FILE_MEDIA_MSC) set_state(drive, FILE_MEDIA_MSCW);
}

void file_media_UnmountReq(const FileCtrlMsg* msg) {
    uint8_t drive = msg->record[0];
    // Only a drive that mark_drive has announced is unmounted here. The flag is cleared below, so
    // a repeated request does nothing.
    if (drive > 1 || s_drive[drive].waitflag != 1) return;
    // The USB side answers the mark of a card pulled while lent (0x7050) once the detection
    // that marked it has ended: with no media request current the unmount runs as one of
    // its own. Left undone, the file manager kept the lent card's media information and
    // every later reader (the media server after the next power-on) took the card for
    // present and waited for its unmount.
    if (file_media_IsIdle()) {
        take_current(msg);
        busy_in();
    }
    s_drive[drive].waitflag = 0;
    s_drive[drive].operation = FILE_ACT_UNMOUNT;
    // When nothing is sent there is no completion to wait for, and the steps go on directly, which
    // also ends the request taken above.
    if (!unmount_drive(drive)) continue_steps();
}

void file_media_OffReq(const FileCtrlMsg* msg) {
    file_img_SetContentWithoutMedium(0);
    // Stopped even if the power-off has to wait, so the timer cannot post a lock request in the
    // meantime.
    file_media_StopMediaTimer();
    if (!file_media_IsIdle()) return defer(msg);
    take_current(msg);
    run_off();
}

void file_media_OffReqWhileMedia(const FileCtrlMsg* msg) {
    file_media_StopMediaTimer();
    if (file_media_IsIdle()) {
        take_current(msg);
        run_off();
        return;
    }
    if (s_next.number != FILE_CTRL_NO_REQ) {
        // The waiting request is answered without being run and makes room. If it were left there
        // and were one that keeps its slot, defer would not store the power-off.
        answer_request(s_next);
        clear_req(s_next);
    }
    defer(msg);
}

void file_media_OffReq_Error(const FileCtrlMsg*) { std::printf("[FileSrv]ERROR!! / file_media_OffReq_Error() called.\r\n"); }

void file_media_SetMediaReq(const FileCtrlMsg* msg) {
    if (!file_media_IsIdle()) return defer(msg);
    auto rec = file_ctrl_RecordOf<FileCtrlDriveReq>(msg);
    file_setting_SetCurDrive(uint8_t(rec.drive));
    // Follows the change of drive, because it looks at the cards from the new current drive's
    // side.
    file_img_UpdateInvalidLock(0);
    take_current(msg);
    start_sequence();
}

void file_media_SetMediaReq_Error(const FileCtrlMsg* msg) {
    file_ctrl_AnswerDone(file_ctrl_RecordOf<FileCtrlDriveReq>(msg).callback, msg->id, FILE_CTRL_ERR_STATE);
}

void file_media_RemainLockOffReq(const FileCtrlMsg*) { file_media_SetRemainLock(0); }

void file_media_BCLockReq(const FileCtrlMsg* msg) {
    file_media_StopMediaTimer();
    if (!file_media_IsIdle()) return defer(msg);
    // Both drives count as empty although the cards may still be in. The judging then unmounts
    // them, and unmount_mode makes that an eject.
    for (uint8_t d = 0; d < 2; ++d) file_img_SetPresence(d, 0, 0);
    take_current(msg);
    start_sequence();
}

void file_media_NotifyBCLockReq(const FileCtrlMsg*) {
    // A repeated notice starts the time anew and does not leave two timers running.
    file_media_StopMediaTimer();
    // Example: a stored value of 3 gives a timer setting of 30000.
    SysTimerSetting setting{0, uint32_t(file_backup_GetBcLockTimer()) * 10000u};
    uint8_t number = kNoTimer;
    // If the timer cannot be started the number is reset, so that a later stop has nothing to do.
    if (SYS_TIMER_Start(&setting, media_timer_cb, &number) != 0) number = kNoTimer;
    s_timer = number;
}

void file_media_StopMediaTimer() {
    if (s_timer == kNoTimer) return;
    SYS_TIMER_Stop(s_timer);
    s_timer = kNoTimer;
}

void file_media_ResumeReq(const FileCtrlMsg* msg) {
    // The cards are detected again before the earlier main status returns and the mode control is
    // told.
    Fmgr_Redetect();
    file_ctrl_SetMainStatus(file_ctrl_GetPrevMainStatus());
    file_ctrl_SetSubStatus(FILE_SUB_IDLE);
    FileCtrlModeCallback callback = nullptr;
    std::memcpy(&callback, msg->record, sizeof callback);
    if (callback != nullptr) callback(FILE_CTRL_MODULE_NO);
}

void file_media_ResumeReq_Error(const FileCtrlMsg*) {
    std::printf("[FileSrv]ERROR!! / file_media_ResumeReq_Error() called.\r\n");
}

void file_media_CapacityReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlDriveReq>(msg);
    uint8_t drive = uint8_t(rec.drive);
    FmgrFreeSpace free{};
    uint32_t r = drive <= 1 ? file_ctrl_GetFreeInfoUpdated(drive, &free) : FILE_CTRL_ERR_PARAM;
    // The caller gets the result code only; the free-space figures read above are not passed on
    // with it.
    file_ctrl_AnswerDone(rec.callback, msg->id, r);
}

void file_media_CapacityReq_Error(const FileCtrlMsg* msg) {
    file_ctrl_AnswerDone(file_ctrl_RecordOf<FileCtrlDriveReq>(msg).callback, msg->id, FILE_CTRL_ERR_NG);
}

void file_media_FormatReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlDriveReq>(msg);
    uint8_t drive = uint8_t(rec.drive);
    // A format runs alone: while any other request is in use it is refused and not queued.
    if (file_ctrl_UsedCount() > 0) return file_ctrl_AnswerDone(rec.callback, msg->id, FILE_CTRL_ERR_STATE);
    file_ctrl_SetSubStatus(FILE_SUB_FORMAT);
    FileCtrlNode* node = nullptr;
    if (file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) {
        file_ctrl_SetSubStatus(FILE_SUB_IDLE);
        return file_ctrl_AnswerDone(rec.callback, msg->id, FILE_CTRL_ERR_NG);
    }
    uint32_t r = drive <= 1 ? file_img_CheckMedium(drive) : FILE_CTRL_ERR_PARAM;
    uint32_t low = r & 0xFFFF;
    // An unformatted card is accepted along with a good one, since formatting is what it needs. A
    // missing, faulty or protected card is refused through answer_format.
    if (low == FILE_CTRL_OK || low == FILE_CTRL_ERR_FORMAT) {
        // The format empties the card under the cached pictures, and the DCF file manager
        // numbers from the start again: they go now (a held one once it is given back).
        file_img_SetRestartPending();
        file_img_FlushCachesOfOldMedium();
        node->value = drive;
        r = file_ctrl_SendFormatReq(drive, file_setting_GetQuickFormat(), media_format_cb, msg->id);
        if (r == FILE_CTRL_OK) return;
    }
    answer_format(node, r);
}

void file_media_FormatReq_Error(const FileCtrlMsg* msg) {
    file_ctrl_AnswerDone(file_ctrl_RecordOf<FileCtrlDriveReq>(msg).callback, msg->id, FILE_CTRL_ERR_STATE);
}

// ---- responses -------------------------------------------------------------------------------------

void file_media_MountDone(const FileCtrlMsg* msg) {
    // Drops a completion that belongs to no current request or to an operation the request has
    // already left behind.
    if (s_cur.number == FILE_CTRL_NO_REQ || msg->id != s_cur.handle) return;
    uint32_t data[2];
    std::memcpy(data, msg->record, sizeof data);
    uint8_t drive = uint8_t(data[1]);
    if (drive > 1) return;
    FileMediaDrive& d = s_drive[drive];
    // Stored first, because the mount notice further down reports this field.
    d.result = data[0];
    uint32_t mapped = file_ctrl_ConvResult(data[0], 78) & 0xFFFF;
    uint8_t act = d.operation;
    bool usable = mapped == FILE_CTRL_OK || mapped == FILE_CTRL_ERR_PROTECT;
    // An ordinary mount is only half done here: the configuration read leads to config_read, that
    // starts the DCF, and file_media_InitDfmDone sets the state. The action therefore stays set
    // and no notice goes out yet.
    if ((act == FILE_ACT_MOUNT || act == FILE_ACT_REMOUNT) && usable) {
        file_media_SetRemainLock(1);
        file_ctrl_ReadConfig(drive, config_read, &s_config_block);
        return;
    }
    // Lending needs a fully good mount; a protected card, accepted for ordinary use, does not get
    // the mass-storage state.
    if ((act == FILE_ACT_MOUNT_MSC || act == FILE_ACT_REMOUNT_MSC) && mapped == FILE_CTRL_OK) {
        set_state(drive, FILE_MEDIA_MSC);
    }
    d.operation = FILE_ACT_NONE;
    file_media_NotifyCompleteMount(drive);
    if (media_base_of(d.result) == kNoMedia) {
        file_ctrl_SendNotifyUnmount(drive);
        file_ctrl_SendCompleteFMGRUnmount();
    }
    continue_steps();
}

// Last step of an ordinary mount. Only here does the drive get its normal state and is the mount
// reported, so whoever hears of it finds the DCF data ready.
void file_media_InitDfmDone(const FileCtrlMsg* msg) {
    if (s_cur.number == FILE_CTRL_NO_REQ || msg->id != s_cur.handle) return;
    DfmStartResult res{};
    std::memcpy(&res, msg->record, sizeof res);
    uint8_t drive = res.play.drive;
    if (drive > 1) return;
    FileMediaDrive& d = s_drive[drive];
    if (res.result != DFM_ERR_OK) {
        file_ctrl_ConvResult(res.result, 34);
        bool no_media = res.result == DFM_ERR_MEDIA;
        d.result = fmgr_code(no_media ? kNoMedia : uint32_t(FMGR_ERR_MEDIA), drive);
        file_media_NotifyCompleteMount(drive);
        // The card went during the start. If the unmount was sent, its completion goes on with the
        // steps; otherwise the drive is closed here.
        if (no_media && notify_and_unmount(drive)) return;
        d.operation = FILE_ACT_NONE;
        return continue_steps();
    }
    d.operation = FILE_ACT_NONE;
    // The folders and the current picture are taken over before the state says the drive is
    // mounted.
    file_img_TakeStartResult(&res);
    set_state(drive, FILE_MEDIA_NML);
    file_media_NotifyCompleteMount(drive);
    continue_steps();
}

void file_media_UnmountDone(const FileCtrlMsg* msg) {
    if (s_cur.number == FILE_CTRL_NO_REQ || msg->id != s_cur.handle) return;
    uint32_t data[2];
    std::memcpy(data, msg->record, sizeof data);
    uint8_t drive = uint8_t(data[1]);
    if (drive > 1) return;
    // The unmount result in data[0] is not looked at: the drive counts as unmounted either way.
    file_ctrl_SendCompleteFMGRUnmount();
    file_img_ClearRecFolder();
    FileMediaDrive& d = s_drive[drive];
    // First half of a remount done, now the mount follows. If mount_drive returns false it has
    // already stored the failure and cleared the action, and the steps go on.
    if (d.operation == FILE_ACT_REMOUNT) {
        if (mount_drive(drive, 1)) return;
    } else if (d.operation == FILE_ACT_REMOUNT_MSC) {
        if (mount_drive(drive, 3)) return;
    } else {
        d.operation = FILE_ACT_NONE;
    }
    continue_steps();
}

void file_media_EjectDone(const FileCtrlMsg* msg) {
    if (s_cur.number == FILE_CTRL_NO_REQ || msg->id != s_cur.handle) return;
    uint32_t data[2];
    std::memcpy(data, msg->record, sizeof data);
    uint8_t drive = uint8_t(data[1]);
    if (drive > 1) return;
    // An eject has no second half, so whatever action was pending ends here.
    s_drive[drive].operation = FILE_ACT_NONE;
    file_img_ClearRecFolder();
    continue_steps();
}

// A good format does not answer yet: the DCF is started on the empty card first, and
// file_media_RestartDfmDone gives the answer.
void file_media_FormatDone(const FileCtrlMsg* msg) {
    FileCtrlNode* node = media_node_by_handle(msg);
    if (node == nullptr) return;
    uint32_t lower = 0;
    std::memcpy(&lower, msg->record, 4);
    uint32_t r = file_ctrl_ConvResult(lower, 79);
    if (r != FILE_CTRL_OK) return answer_format(node, r);
    uint8_t drive = uint8_t(node->value);
    file_media_SetDriveReady(drive);
    uint32_t handle = 0;
    r = file_ctrl_DFMStart(drive, 0, restart_dfm_cb, &handle);
    if (r != FILE_CTRL_OK) return answer_format(node, r);
    // The node was found by the format's handle; it is now filed under that of the DCF start, or
    // the next completion would not find it.
    file_ctrl_SetReqHandle(FILE_KEY_ID, node->id, handle);
}

void file_media_RestartDfmDone(const FileCtrlMsg* msg) {
    FileCtrlNode* node = media_node_by_handle(msg);
    if (node == nullptr) return;
    DfmStartResult res{};
    std::memcpy(&res, msg->record, sizeof res);
    // A deletion uses the same restart response, so its result goes back to the image side and not
    // through answer_format.
    if (node->number == FILE_REQ_DELETE) return file_img_DeleteRestartDone(&res);
    uint32_t r = file_ctrl_ConvResult(res.result, 35);
    if (r == FILE_CTRL_OK) file_img_TakeStartResult(&res);
    answer_format(node, r);
}

void file_setting_SetFolderFormReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlFolderFormReq>(msg);
    FileCtrlNode* node = nullptr;
    if (file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) {
        return file_ctrl_AnswerDone(rec.callback, msg->id, FILE_CTRL_ERR_NG);
    }
    // The target follows the medium of the current picture: drive 0 or 1, 3 for the MEDIUM16
    // value, 4 when no medium is set. Any other value is refused.
    uint32_t bits = file_img_GetCurrentObjectRaw() & FILE_CTRL_OBJ_MEDIUM_MASK;
    uint8_t drive = 0;
    uint32_t r = FILE_CTRL_OK;
    if (bits == FILE_CTRL_OBJ_DRIVE0 || bits == FILE_CTRL_OBJ_DRIVE1) {
        drive = bits == FILE_CTRL_OBJ_DRIVE0 ? 0 : 1;
        uint32_t check = file_img_CheckMedium(drive);
        // A protected card passes this check; every other failure is returned with its drive bit.
        if ((check & 0xFFFF) != FILE_CTRL_OK && (check & 0xFFFF) != FILE_CTRL_ERR_PROTECT) r = check;
    } else if (bits == FILE_CTRL_OBJ_MEDIUM16) {
        drive = 3;
    } else if (bits == 0) {
        drive = 4;
    } else {
        r = FILE_CTRL_ERR_NG;
    }
    if (r == FILE_CTRL_OK) {
        node->value = drive;
        r = file_ctrl_SetFolderType(drive, rec.form, media_folder_form_cb, msg->id);
        if (r == FILE_CTRL_OK) return;
    }
    file_ctrl_FinishReq(node);
    file_ctrl_AnswerDone(rec.callback, msg->id, r);
}

void file_setting_SetFolderFormReq_Error(const FileCtrlMsg* msg) {
    file_ctrl_AnswerDone(file_ctrl_RecordOf<FileCtrlFolderFormReq>(msg).callback, msg->id, FILE_CTRL_ERR_STATE);
}

void file_setting_SetFolderFormRes(const FileCtrlMsg* msg) {
    FileCtrlNode* node = media_node_by_handle(msg);
    if (node == nullptr) return;
    uint32_t data[3];
    std::memcpy(data, msg->record, sizeof data);
    uint32_t r = file_ctrl_ConvResult(data[2], 149);
    // Only real drives have a recording folder to update; the targets 3 and 4 leave it as it is.
    if (r == FILE_CTRL_OK && data[1] <= 1) file_img_SetRecFolder(uint8_t(data[1]), uint16_t(data[0]));
    auto rec = file_ctrl_RecordOf<FileCtrlFolderFormReq>(node->record);
    uint32_t id = node->id;
    file_ctrl_FinishReq(node);
    file_ctrl_AnswerDone(rec.callback, id, r);
}

// Unlike notify_states, this asks for the medium anew: a drive without one is reported as empty
// even if its stored result still says something else. The stored result itself is not changed.
void file_media_NotifyDriveStatus() {
    FileCtrlMountRecord rec{{s_drive[0].result, s_drive[1].result}, {media_state_of(0), media_state_of(1)}};
    for (uint8_t d = 0; d < 2; ++d) {
        // The check carries the drive's bit: its low half is what names "no medium".
        if ((file_img_CheckMedium(d) & 0xFFFF) == FILE_CTRL_ERR_NO_MEDIA) rec.result[d] = kNoMedia;
    }
    file_ctrl_SendNotifyMount(&rec);
}
