// The file manager's entry points: argument checks, the call log, the current drive put
// into every drive argument and path, and the posting of the queued requests with the
// synchronous wait or the asynchronous id. They run in the callers' tasks.
#include <cstring>

#include "fs/fmgr/fmgr_internal.h"
#include "fs/mediamount/mediamount.h"

namespace {

// A queued request, synchronous (no callback) or asynchronous. `path` is the path of the
// request when the kind has one (asynchronous: copied into a path slot with `extra`).
struct Submit {
    uint8_t number;
    uint16_t kind;
    const void* params;
    size_t size;
    FmgrCallback callback;
    // Set for asynchronous requests only. A synchronous record already points at the rewritten
    // path in the caller's stack frame, so this stays null and the extra data goes unused.
    const char* path;
    const void* extra;
    uint32_t extra_size;
};

// Runs one request through the mailbox in either mode. With a callback it needs an id output and
// returns as soon as the post succeeds. Without one it blocks until the task has filled the
// result, and then the id output is not touched and may be null.
int32_t submit(const Submit& s, uint32_t* id, FmgrResult* out) {
    FmgrRequest r{};
    r.kind = s.kind;
    // The record is copied bytewise, so every parameter record must fit into r.params. Pointers
    // inside it are copied as pointers: buffers and output records stay the caller's and must live
    // until the request completes.
    std::memcpy(r.params, s.params, s.size);
    if (s.callback != nullptr) {
        if (id == nullptr) return FMGR_ERR_PARAM;
        uint32_t nid = fmgr_NextAsyncId();
        if (nid == 0) return FMGR_ERR_INTERNAL;
        // The path and extra data are bound to the id before the post, because the task may take
        // up the request at once and the caller's strings may be gone once this call returns.
        if (s.path != nullptr) {
            int32_t b = fmgr_BindPath(nid, s.path, s.extra, s.extra_size);
            if (b != FMGR_OK) return b;
        }
        r.id = nid;
        r.callback = s.callback;
        int32_t p = fmgr_Post(&r);
        // A request that was not posted never reaches the task, so its path slot is given back
        // here. The caller's id is written only after a successful post and keeps its old value on
        // failure.
        if (p != FMGR_OK) {
            fmgr_FreePathSlot(nid);
            return p;
        }
        *id = nid;
        return FMGR_OK;
    }
    uint32_t bit = fmgr_NextSyncId();
    if (bit == 0) return FMGR_ERR_INTERNAL;
    // The result lives on this stack frame and the task writes to it through r.result, so this
    // function must not return between a successful post and the end of the wait. It starts as an
    // internal error, so a result that was never filled in does not read as success.
    FmgrResult result{bit, FMGR_ERR_INTERNAL, 0, 0, 0, 0};
    r.id = bit;
    r.result = &result;
    int32_t p = fmgr_Post(&r);
    if (p != FMGR_OK) return p;
    fmgr_WaitSync(bit);
    if (out) *out = result;
    return result.result;
}

// The caller's path rewritten to the current drive's letter, for a synchronous request.
bool local_path(const char* path, char out[FMGR_PATH]) {
    // The length check comes before the copy and leaves room for the terminator. The first
    // character is then replaced whatever it was: with drive letter B in use, "A:/DCIM" would
    // become "B:/DCIM".
    if (path == nullptr || path[0] == '\0' || std::strlen(path) >= size_t(FMGR_PATH)) return false;
    std::strcpy(out, path);
    out[0] = fmgr_CurrentLetter();
    return true;
}

// Pairs the exit record with the entry record and passes the result through, so each return path
// can log in one expression. The number must be the one given to fmgr_LogEntry.
int32_t done(uint8_t number, int32_t result) {
    fmgr_LogExit(number, result);
    return result;
}

// A request with a path and no value for a synchronous caller.
template <typename P>
int32_t path_request(uint8_t number, uint16_t kind, const P* param, uint32_t* id, const void* extra = nullptr,
                     uint32_t extra_size = 0, FmgrResult* out = nullptr, const char* P::*field = &P::path) {
    // The entry is logged here, unlike in plain_request, whose callers log it themselves. Callers
    // that refuse an argument before coming here must therefore log their own entry, and must not
    // log one otherwise.
    fmgr_LogEntry(number);
    if (param == nullptr) return done(number, FMGR_ERR_PARAM);
    // The caller's record is const, so the path is replaced in a copy. The field argument names
    // the path member; its default is used only for records with a member called path, which is
    // why the find record passes its pattern instead.
    P copy = *param;
    const char* path = param->*field;
    char local[FMGR_PATH];
    // A synchronous request may point at the local buffer, because submit does not return before
    // the task is done with it. An asynchronous one is only checked here, and its path goes as
    // written into the path slot.
    if (copy.callback == nullptr) {
        if (!local_path(path, local)) return done(number, FMGR_ERR_PARAM);
        copy.*field = local;
    } else if (path == nullptr || path[0] == '\0' || std::strlen(path) >= size_t(FMGR_PATH)) {
        return done(number, FMGR_ERR_PARAM);
    }
    Submit s{number, kind, &copy, sizeof copy, copy.callback, copy.callback ? path : nullptr, extra, extra_size};
    return done(number, submit(s, id, out));
}

// A request without a path.
template <typename P>
int32_t plain_request(uint8_t number, uint16_t kind, const P& copy, uint32_t* id, FmgrResult* out = nullptr) {
    Submit s{number, kind, &copy, sizeof copy, copy.callback, nullptr, nullptr, 0};
    return done(number, submit(s, id, out));
}

}  // namespace

int32_t Fmgr_Init(int32_t* drive1_flag, int32_t* drive2_flag) {
    fmgr_LogEntry(0);
    // The flags are cleared first, so a caller that gets an error still reads 0 for both drives.
    // Either pointer may be null.
    if (drive1_flag) *drive1_flag = 0;
    if (drive2_flag) *drive2_flag = 0;
    int32_t r = Fsys_Init();
    // A file system that is already initialised is accepted, so a repeated call goes on to reset
    // the engine and the drive records and to detect the media again. The result of the detection
    // is not passed on: from here the answer is FMGR_OK.
    if (r != 0 && r != FSYS_ERR_ALREADY_INIT) return done(0, fmgr_MapTable(r));
    fmgr_EngineInit();
    fmgr_DrivesReset();
    fmgr_StartupDetect(drive1_flag, drive2_flag, true);
    return done(0, FMGR_OK);
}

int32_t Fmgr_StopDetect() {
    fmgr_LogEntry(1);
    MediaDetect_StopInOutDetect(fmgr_DriveByNumber(1)->device);
    MediaDetect_StopInOutDetect(fmgr_DriveByNumber(2)->device);
    return done(1, FMGR_OK);
}

int32_t Fmgr_Redetect() {
    fmgr_LogEntry(2);
    return done(2, fmgr_StartupDetect(nullptr, nullptr, false));
}

int32_t Fmgr_Mount(const FmgrMountParam* param, uint32_t* id) {
    fmgr_LogEntry(3);
    if (param == nullptr || param->callback == nullptr) return done(3, FMGR_ERR_PARAM);
    FmgrMountParam copy = *param;
    // The drive in the caller's record is ignored in favour of the drive in use: a request for
    // drive 2 while drive 1 is current mounts drive 1. Unmount, eject, free space and format do
    // the same.
    copy.drive = fmgr_CurrentDrive();
    return plain_request(3, FMGR_K_MOUNT, copy, id);
}

void Fmgr_MountCurrent(uint32_t, FmgrDriveState* out) {
    fmgr_LogEntry(4);
    FmgrMountParam copy{4, fmgr_CurrentDrive(), nullptr};
    Submit s{4, FMGR_K_MOUNT, &copy, sizeof copy, nullptr, nullptr, nullptr, 0};
    // With no output record nothing is mounted, and the call only logs the parameter error.
    // Otherwise the null callback makes submit wait, so the state read below is the one after the
    // mount.
    int32_t r = out == nullptr ? FMGR_ERR_PARAM : submit(s, nullptr, nullptr);
    if (out) {
        fmgr_FillDriveState(out);
        // A failure reported by the drive state itself is kept. Only when that state is good does
        // the mount result take its place, with the letter shown as "A", the one callers write in
        // their paths.
        if (out->result == FMGR_OK) {
            out->result = r;
            out->letter = 'A';
        }
    }
    fmgr_LogExit(4, r);
}

int32_t Fmgr_Unmount(const FmgrUnmountParam* param, uint32_t* id) {
    fmgr_LogEntry(5);
    if (param == nullptr || param->callback == nullptr) return done(5, FMGR_ERR_PARAM);
    FmgrUnmountParam copy = *param;
    copy.drive = fmgr_CurrentDrive();
    return plain_request(5, FMGR_K_UNMOUNT, copy, id);
}

int32_t Fmgr_Eject(const FmgrEjectParam* param, uint32_t* id) {
    fmgr_LogEntry(6);
    if (param == nullptr) return done(6, FMGR_ERR_PARAM);
    // Queued file requests end (cancelled) before the eject runs.
    fmgr_CancelAll();
    if (param->callback == nullptr) return done(6, FMGR_ERR_PARAM);
    FmgrEjectParam copy = *param;
    copy.drive = fmgr_CurrentDrive();
    return plain_request(6, FMGR_K_EJECT, copy, id);
}

int32_t Fmgr_UpdateFreeSpace(const FmgrFreeSpaceParam* param, uint32_t* id) {
    fmgr_LogEntry(10);
    if (param == nullptr || param->callback == nullptr) return done(10, FMGR_ERR_PARAM);
    FmgrFreeSpaceParam copy = *param;
    copy.drive = fmgr_CurrentDrive();
    return plain_request(10, FMGR_K_FREE_SPACE, copy, id);
}

int32_t Fmgr_Open(const FmgrOpenParam* param, uint32_t* handle, uint32_t* id) {
    if (param != nullptr && param->callback == nullptr && handle == nullptr) {
        fmgr_LogEntry(13);
        return done(13, FMGR_ERR_PARAM);
    }
    FmgrDateTime when{};
    // The time is copied so that an asynchronous request can carry it in its path slot. A null
    // pointer leaves the record zeroed, and year 0 means no time given.
    if (param && param->datetime) when = *param->datetime;
    FmgrResult out{};
    int32_t r = path_request(13, FMGR_K_OPEN, param, id, &when, sizeof when, &out);
    // On failure a synchronous caller gets handle 0, which file requests read as no open handle.
    // With a callback the handle output is left alone.
    if (param && param->callback == nullptr && handle) *handle = r == FMGR_OK ? uint32_t(out.value1) : 0;
    return r;
}

int32_t Fmgr_Close(const FmgrCloseParam* param, uint32_t* id) {
    fmgr_LogEntry(14);
    if (param == nullptr) return done(14, FMGR_ERR_PARAM);
    return plain_request(14, FMGR_K_CLOSE, *param, id);
}

int32_t Fmgr_Read(const FmgrReadParam* param, uint32_t* bytes, uint32_t* id) {
    fmgr_LogEntry(15);
    if (param == nullptr || (param->callback == nullptr && bytes == nullptr)) return done(15, FMGR_ERR_PARAM);
    FmgrResult out{};
    int32_t r = plain_request(15, FMGR_K_READ, *param, id, &out);
    // The count is forced to 0 on any error, so bytes moved before a failure are not reported.
    // Fmgr_Write does the same.
    if (param->callback == nullptr) *bytes = r == FMGR_OK ? uint32_t(out.value1) : 0;
    return r;
}

int32_t Fmgr_Write(const FmgrWriteParam* param, uint32_t* bytes, uint32_t* id) {
    fmgr_LogEntry(16);
    if (param == nullptr || (param->callback == nullptr && bytes == nullptr)) return done(16, FMGR_ERR_PARAM);
    FmgrResult out{};
    int32_t r = plain_request(16, FMGR_K_WRITE, *param, id, &out);
    if (param->callback == nullptr) *bytes = r == FMGR_OK ? uint32_t(out.value1) : 0;
    return r;
}

int32_t Fmgr_Seek(const FmgrSeekParam* param, int64_t* position, uint32_t* id) {
    fmgr_LogEntry(17);
    if (param == nullptr || (param->callback == nullptr && position == nullptr)) return done(17, FMGR_ERR_PARAM);
    FmgrResult out{};
    int32_t r = plain_request(17, FMGR_K_SEEK, *param, id, &out);
    // The position comes back as two 32-bit halves: value1 = 5 and value2 = 1 give 0x100000005.
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // On failure the output keeps its old value.
    if (param->callback == nullptr && r == FMGR_OK)
        *position = int64_t(uint64_t(uint32_t(out.value1)) | uint64_t(uint32_t(out.value2)) << 32);
    return r;
}

namespace {

int32_t file_request(uint8_t number, uint16_t kind, const FmgrFileReq* req, uint32_t* id) {
    fmgr_LogEntry(number);
    if (req == nullptr || req->callback == nullptr || id == nullptr || req->blocks == nullptr || req->block_count == 0 ||
        req->block_count > FMGR_MAX_BLOCKS)
        return done(number, FMGR_ERR_PARAM);
    // A non-zero handle continues on an open file, and then the path is neither checked nor bound
    // and may be null.
    bool has_path = req->handle == 0;
    if (has_path && (req->path == nullptr || req->path[0] == '\0' || std::strlen(req->path) >= size_t(FMGR_PATH)))
        return done(number, FMGR_ERR_PARAM);
    uint32_t nid = fmgr_NextAsyncId();
    if (nid == 0) return done(number, FMGR_ERR_INTERNAL);
    FmgrDateTime when{};
    if (req->datetime) when = *req->datetime;
    // Every file request has a path slot: it carries the path to open or to remove.
    int32_t b = fmgr_BindPath(nid, has_path ? req->path : nullptr, &when, kind == FMGR_K_WRITE_FILE ? sizeof when : 0);
    if (b != FMGR_OK) return done(number, b);
    FmgrRequest r{};
    r.id = nid;
    r.kind = kind;
    // Only the request record is copied, not the block array or the buffers it points to. The
    // caller must keep both until the callback.
    std::memcpy(r.params, req, sizeof *req);
    if (fmgr_Post(&r) != FMGR_OK) {
        fmgr_FreePathSlot(nid);
        return done(number, FMGR_ERR_INTERNAL);
    }
    *id = nid;
    return done(number, FMGR_OK);
}

}  // namespace

int32_t Fmgr_ReadFileReq(const FmgrFileReq* req, uint32_t* id) { return file_request(18, FMGR_K_READ_FILE, req, id); }
int32_t Fmgr_WriteFileReq(const FmgrFileReq* req, uint32_t* id) { return file_request(19, FMGR_K_WRITE_FILE, req, id); }

int32_t Fmgr_Remove(const FmgrPathParam* param, uint32_t* id) { return path_request(20, FMGR_K_REMOVE, param, id); }

int32_t Fmgr_RemoveAll(const FmgrRemoveAllParam* param, uint32_t* count, uint32_t* id) {
    if (param != nullptr && param->callback == nullptr && count == nullptr) {
        fmgr_LogEntry(21);
        return done(21, FMGR_ERR_PARAM);
    }
    FmgrResult out{};
    int32_t r = path_request(21, FMGR_K_REMOVE_ALL, param, id, nullptr, 0, &out);
    // The count is stored even when the request fails, unlike in read and write, so it holds
    // whatever the task reported, or 0 if the request never reached the task. Fmgr_ChmodAll does
    // the same.
    if (param && param->callback == nullptr && count) *count = uint32_t(out.value1);
    return r;
}

int32_t Fmgr_Rename(const FmgrRenameParam* param, uint32_t* id) {
    if (param != nullptr && (param->new_name == nullptr || std::strlen(param->new_name) >= size_t(FMGR_EXTRA))) {
        fmgr_LogEntry(22);
        return done(22, FMGR_ERR_PARAM);
    }
    // The size includes the terminator, so "NEW.JPG" is bound as 8 bytes. A null record passes
    // through to path_request, which logs and refuses it.
    return path_request(22, FMGR_K_RENAME, param, id, param ? param->new_name : nullptr,
                        param && param->new_name ? uint32_t(std::strlen(param->new_name) + 1) : 0);
}

int32_t Fmgr_FindEntries(const FmgrFindParam* param, FmgrFindOut* out, uint32_t* id) {
    if (param != nullptr && param->callback == nullptr && out == nullptr) {
        fmgr_LogEntry(23);
        return done(23, FMGR_ERR_PARAM);
    }
    // A null entry array is accepted only with max 0, in both modes.
    if (param != nullptr && param->entries == nullptr && param->max > 0) {
        fmgr_LogEntry(23);
        return done(23, FMGR_ERR_PARAM);
    }
    FmgrResult result{};
    int32_t r = path_request(23, FMGR_K_FIND, param, id, nullptr, 0, &result, &FmgrFindParam::pattern);
    if (param && param->callback == nullptr && out) {
        out->entries = reinterpret_cast<FmgrFindEntry*>(result.value1);
        out->end = uint8_t(result.value2);
        out->count = result.count;
        out->sequence = result.sequence;
    }
    return r;
}

int32_t Fmgr_Mkdir(const FmgrMkdirParam* param, uint32_t* id) {
    FmgrDateTime when{};
    if (param && param->datetime) when = *param->datetime;
    return path_request(24, FMGR_K_MKDIR, param, id, &when, sizeof when);
}

int32_t Fmgr_Rmdir(const FmgrPathParam* param, uint32_t* id) { return path_request(25, FMGR_K_RMDIR, param, id); }
int32_t Fmgr_Chmod(const FmgrChmodParam* param, uint32_t* id) { return path_request(26, FMGR_K_CHMOD, param, id); }

int32_t Fmgr_ChmodAll(const FmgrChmodAllParam* param, uint32_t* count, uint32_t* id) {
    if (param != nullptr && param->callback == nullptr && count == nullptr) {
        fmgr_LogEntry(27);
        return done(27, FMGR_ERR_PARAM);
    }
    FmgrResult out{};
    int32_t r = path_request(27, FMGR_K_CHMOD_ALL, param, id, nullptr, 0, &out);
    if (param && param->callback == nullptr && count) *count = uint32_t(out.value1);
    return r;
}

int32_t Fmgr_Stat(const FmgrStatParam* param, uint32_t* id) {
    if (param != nullptr && param->callback == nullptr && param->out == nullptr) {
        fmgr_LogEntry(28);
        return done(28, FMGR_ERR_PARAM);
    }
    return path_request(28, FMGR_K_STAT, param, id);
}

int32_t Fmgr_Format(const FmgrFormatParam* param, uint32_t* id) {
    fmgr_LogEntry(29);
    if (param == nullptr) return done(29, FMGR_ERR_PARAM);
    FmgrFormatParam copy = *param;
    copy.drive = fmgr_CurrentDrive();
    // Cleared before the post, so that a poll made before the format starts does not show the
    // percentage of an earlier run.
    g_fmgr_format_progress = 0;
    return plain_request(29, FMGR_K_FORMAT, copy, id);
}

void Fmgr_CancelFileReq(uint32_t id) {
    fmgr_LogEntry(31);
    fmgr_CancelMark(id);
    fmgr_LogExit(31, int32_t(id));
}

void Fmgr_GetFormatProgress(uint32_t id, FmgrFormatProgress* out) {
    if (out == nullptr) return;
    // The percentage is one global value, so it is given out only when the lookup for this id
    // answers 1. In the other cases both fields are 0, and since 0 is not a valid request id the
    // caller can tell the two apart.
    int32_t found = fmgr_QueuedKind(id, nullptr);
    if (found < 0) fmgr_LogPlace(0x0800);
    *out = found == 1 ? FmgrFormatProgress{id, uint32_t(g_fmgr_format_progress)} : FmgrFormatProgress{0, 0};
}

int32_t Fmgr_NoOperation() { return FMGR_OK; }

void Fmgr_SetStreamArea(void* address, uint32_t size) { Fsys_SetStreamArea(address, size); }

namespace {
// Indexed directly by drive number, so element 0 is unused. All fields read 0 until the first
// Fmgr_SetDriveInfo.
FmgrDcfInfo s_dcf[3];  // drives 1 and 2; under the drive-record lock
}  // namespace

int32_t Fmgr_SetDriveInfo(uint8_t drive, const FmgrDcfInfo* info) {
    if (info == nullptr || (drive != FMGR_DRIVE_VX && drive != FMGR_DRIVE_SD)) return FMGR_ERR_PARAM;
    if (!fmgr_LockDrives()) return FMGR_ERR_INTERNAL;
    FmgrDcfInfo& d = s_dcf[drive];
    // Updates are partial: flags 0x05 take dcim and dpof_size and leave misc as it was. The flags
    // themselves are not stored.
    if (info->flags & FMGR_DCF_DCIM) d.dcim = info->dcim;
    if (info->flags & FMGR_DCF_MISC) d.misc = info->misc;
    if (info->flags & FMGR_DCF_DPOF_SIZE) d.dpof_size = info->dpof_size;
    fmgr_UnlockDrives();
    return FMGR_OK;
}

int32_t Fmgr_GetDcfInfo(uint8_t drive, FmgrDcfInfo* out) {
    if (out == nullptr || (drive != FMGR_DRIVE_VX && drive != FMGR_DRIVE_SD)) return FMGR_ERR_PARAM;
    if (!fmgr_LockDrives()) return FMGR_ERR_INTERNAL;
    *out = s_dcf[drive];
    // The stored record has no flags of its own, so all three are set in the answer. The copy is
    // made under the lock, so the fields cannot come from two different updates.
    out->flags = FMGR_DCF_DCIM | FMGR_DCF_MISC | FMGR_DCF_DPOF_SIZE;
    fmgr_UnlockDrives();
    return FMGR_OK;
}
