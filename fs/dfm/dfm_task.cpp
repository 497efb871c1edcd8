// tsk_file_dfm: the request loop of mailbox 1, the operation ids, the dispatch tables,
// the completion slot, cancellation, the asynchronous entry points, and the handlers of
// the start, folder-init, object-id run and folder-form requests.
#include "fs/dfm/dfm_task.h"

#include <atomic>
#include <cstring>

#include "app/core/cmn.h"
#include "fs/dfm/dfm_card.h"
#include "fs/dfm/dfm_dpof.h"
#include "fs/dfm/dfm_table.h"

// Turns posted requests into handler calls that run one at a time in tsk_file_dfm. A client's
// entry point takes an operation id and copies its parameters into a mailbox message; the task
// finds the handler by group and id, runs the pre-step if the request has one, then the handler,
// and last the completion the handler left behind. Each handler reports through one of the static
// result records here, so a later request of the same kind overwrites what a callback was given.
// Handlers share the folder table, the object pool and the two folder locks without locking,
// relying on that single task.
DfmStartResult dfm_start_result;
DfmDirInitResult dfm_dirInitResult;
DfmObjInfoResult Objinforesult;
DfmFolderFormResult dfm_setFolderFormResult;

namespace {

// Ids run from 0x1d0001 to 0x1dffff, 65,535 of them, so an id comes round again only after that
// many have been taken. 0x1d0000 is never handed out.
constexpr uint32_t kOperationFirst = 0x1d0001;
constexpr uint32_t kOperationLast = 0x1dffff;

// The last id handed out; callers advance it in their own tasks. Set before any task
// runs, as the task's initialisation would: 0x1d0001 advanced once.
std::atomic<uint32_t> s_operationId{kOperationFirst + 1};

// The pending completion: set by a handler, called by the task after the handler.
DfmCompletion s_completion;


// The id is drawn before the message is sent, because the message carries it. When sending fails
// the id is simply used up and *operation_id is left untouched, so a caller must look at the
// result before using it.
template <typename P>
uint32_t post(uint16_t id, const P* param, uint32_t* operation_id) {
    if (param == nullptr || operation_id == nullptr) return DFM_ERR_ARGUMENT;
    uint32_t id_now = dfm_NextOperationId();
    uint32_t r = dfm_PostRequest(id, id_now, param, sizeof *param);
    if (r == DFM_ERR_OK) *operation_id = id_now;
    return r;
}

// A kind other than these two leaves both locks as they were, so a request can read without moving
// a lock.
void lock_by_kind(uint8_t kind, uint16_t folder) {
    if (kind == DFM_LOCK_KIND_PLAY) dfm_lockFolderNo[DFM_LOCK_PLAY] = folder;
    if (kind == DFM_LOCK_KIND_REC) dfm_lockFolderNo[DFM_LOCK_REC] = folder;
}

// The locks hold folder numbers and are not kept per drive: clearing them after a failed start on
// one drive drops them for the other as well.
void clear_locks() { dfm_lockFolderNo[DFM_LOCK_PLAY] = dfm_lockFolderNo[DFM_LOCK_REC] = 0; }

// The handler tables carry no length. The search in dfm_ServeMessage stops at the DFM_REQ_END row,
// so that row must stay last when a request is added.
const DfmHandlerRow s_group100[] = {{DFM_REQ_START, dfm_ReqStart}, {DFM_REQ_END, nullptr}};
const DfmHandlerRow s_group200[] = {{DFM_REQ_DIR_INIT, dfm_ReqDirInit}, {DFM_REQ_END, nullptr}};
const DfmHandlerRow s_group300[] = {{DFM_REQ_OBJ_INFO, dfm_ReqObjInfo}, {DFM_REQ_END, nullptr}};
const DfmHandlerRow s_group400[] = {{DFM_REQ_DPOF_LIST, dfm_ReqDpofList},
                                    {DFM_REQ_DPOF_WRITE, dfm_ReqDpofWrite},
                                    {DFM_REQ_DPOF_WRITE_DONE, dfm_ReqDpofWriteDone},
                                    {DFM_REQ_DPOF_RELEASE, dfm_ReqDpofRelease},
                                    {DFM_REQ_END, nullptr}};
const DfmHandlerRow s_group500[] = {{DFM_REQ_FOLDER_FORM, dfm_ReqFolderForm}, {DFM_REQ_END, nullptr}};

// ---- the object-id run -----------------------------------------------------------------------------

// Where a walk over the drive's objects stands: a folder and a node of its list.
struct Cursor {
    uint16_t folder;
    uint16_t node;
};

// Takes the result of dfm_DirEntry directly: a null entry (number outside 100..999 or a bad drive)
// counts as unusable, as do empty slots and irregular folders.
bool usable_folder(const DfmDirInfo* d) {
    return d != nullptr && d->status != DFM_DIRSTATE_NONE && (d->status & DFM_DIRSTATE_IRREGULAR) == 0;
}

// The next (or previous) folder that holds objects, each one entered scanned first;
// folder numbers wrap between 999 and 100, and at most 900 folders are tried.
// `wrap` false stops at 999 (forward only). DFM_ERR_NOT_OBJNO when none holds objects.
uint32_t neighbour_folder(uint8_t drive, uint16_t from, bool forward, bool wrap, Cursor* out) {
    uint16_t f = from;
    // With wrapping, the 900th try is `from` itself. Starting at 100 and going forward, the tries
    // are 101 to 999 and then 100, so on a drive where just one folder holds objects the walk
    // comes back to that folder's other end.
    for (uint16_t tried = 0; tried < DFM_FOLDER_COUNT; ++tried) {
        if (forward) {
            if (f == DFM_FOLDER_MAX && !wrap) return DFM_ERR_NOT_OBJNO;
            f = f == DFM_FOLDER_MAX ? DFM_FOLDER_MIN : static_cast<uint16_t>(f + 1);
        } else {
            f = f == DFM_FOLDER_MIN ? DFM_FOLDER_MAX : static_cast<uint16_t>(f - 1);
        }
        DfmDirInfo* d = dfm_DirEntry(drive, f);
        if (!usable_folder(d)) continue;
        // The list has to be made before the count is read: a folder still marked
        // DFM_DIRSTATE_NO_INIT has no list yet, and testing its count first could skip a folder
        // that does hold objects. A failed scan ends the walk with its error rather than passing
        // over the folder.
        uint32_t r = dfm_MakeDirList(drive, f);
        if (r != DFM_ERR_OK) return r;
        if (d->totalObjCnt == 0 || d->objListHead == DFM_LIST_INITDATA) continue;
        *out = {f, forward ? d->objListHead : d->objListTail};
        return DFM_ERR_OK;
    }
    return DFM_ERR_NOT_OBJNO;
}

// One object forwards or backwards, into the neighbouring folders as needed.
uint32_t step_once(uint8_t drive, Cursor* c, bool forward, bool wrap) {
    const DfmDirInfo* d = dfm_DirEntry(drive, c->folder);
    const DfmListNode* nodes = dfm_ObjNodes();
    if (forward && c->node != d->objListTail) {
        c->node = nodes[c->node].next;
        return DFM_ERR_OK;
    }
    if (!forward && c->node != d->objListHead) {
        c->node = nodes[c->node].prev;
        return DFM_ERR_OK;
    }
    return neighbour_folder(drive, c->folder, forward, wrap, c);
}

}  // namespace

// The group is the request id with its low byte masked off, so a new request must be numbered
// within the group whose table holds its handler.
const DfmEventGroupRow dfm_EventGroupTbl[6] = {
    {0x100, s_group100}, {0x200, s_group200}, {0x300, s_group300},
    {0x400, s_group400}, {0x500, s_group500}, {DFM_REQ_END, nullptr},
};

// The offset locates the drive inside the raw parameter bytes, and dfm_ServeMessage reads a single
// byte there. The start has no pre-step because it reads the card itself, and the write-done
// message has none because the task makes it with zeroed parameters that name no drive.
const DfmMakeEntryRow dfm_makeEntryTbl[9] = {
    {DFM_REQ_START, nullptr, 0},
    {DFM_REQ_DIR_INIT, dfm_MakeCurrentEntry, offsetof(DfmDirAtParam, drive)},
    {DFM_REQ_OBJ_INFO, dfm_MakeCurrentEntry, offsetof(DfmObjInfoParam, drive)},
    {DFM_REQ_DPOF_LIST, dfm_MakeCurrentEntry, offsetof(DfmDpofListParam, drive)},
    {DFM_REQ_DPOF_WRITE, dfm_MakeCurrentEntry, offsetof(DfmDpofWriteParam, drive)},
    {DFM_REQ_DPOF_WRITE_DONE, nullptr, 0},
    {DFM_REQ_DPOF_RELEASE, dfm_MakeCurrentEntry, offsetof(DfmDpofReleaseParam, drive)},
    {DFM_REQ_FOLDER_FORM, dfm_MakeCurrentEntry, offsetof(DfmFolderFormParam, drive)},
    {DFM_REQ_END, nullptr, 0},
};

uint32_t dfm_SetCompletion(const DfmCompletion* completion) {
    if (completion == nullptr) return DFM_ERR_ARGUMENT;
    s_completion = *completion;
    return DFM_ERR_OK;
}

// Lock-free, as callers draw ids in their own tasks. When another task gets in first, the failed
// exchange reloads `was` and the next value is worked out again, so two callers cannot receive the
// same step. After 0x1dffff comes 0x1d0001.
uint32_t dfm_NextOperationId() {
    uint32_t was = s_operationId.load();
    uint32_t next;
    do {
        next = was < kOperationLast ? was + 1 : kOperationFirst;
    } while (!s_operationId.compare_exchange_weak(was, next));
    return next;
}

// The parameters are copied byte for byte, so the caller's structure may go out of scope once this
// returns, though buffers it points to must live on until the completion. Bytes past `size` stay
// zero.
uint32_t dfm_PostRequest(uint16_t id, uint32_t operation_id, const void* params, size_t size) {
    if (size > DFM_PARAM_SIZE) return DFM_ERR_SYSTEM;
    DfmMessage m{};
    m.id = id;
    m.operationId = operation_id;
    if (params != nullptr) std::memcpy(m.params, params, size);
    return CMN_SndMbf(DFM_MBF, &m, sizeof m) == 0 ? DFM_ERR_OK : DFM_ERR_SYSTEM;
}

// Compares and clears in one atomic step, so a cancel is consumed once and a mark meant for
// another operation stays in place. There is one mark only: a second DFM_CancelOperate before the
// first is taken replaces it.
bool dfm_TakeCancel(uint32_t operation_id) {
    uint32_t wanted = operation_id;
    return dfm_cancelOperationID.compare_exchange_strong(wanted, DFM_ERR_OK);
}

// Leaves 0x1d0002 as the last id, the same value the static initialiser gives, so the next caller
// receives 0x1d0003.
void dfm_ResetOperationIds() {
    s_operationId = kOperationFirst;
    dfm_NextOperationId();
}

void dfm_InitTask() {
    // The operation ids and the cancel mark are set before any task runs: a client may
    // post (and cancel) before this task has started.
    dfm_InitTables();
    s_completion = DfmCompletion{};
}

void dfm_ServeMessage(const DfmMessage* m) {
    const DfmHandlerRow* rows = nullptr;
    for (const DfmEventGroupRow& g : dfm_EventGroupTbl) {
        if (g.group == DFM_REQ_END) break;
        if (g.group == (m->id & 0xff00)) {
            rows = g.handlers;
            break;
        }
    }
    DfmHandler handler = nullptr;
    for (const DfmHandlerRow* r = rows; r != nullptr && r->id != DFM_REQ_END; ++r) {
        if (r->id == m->id) {
            handler = r->handler;
            break;
        }
    }
    if (handler == nullptr) return;  // an unknown request is dropped
    for (const DfmMakeEntryRow& e : dfm_makeEntryTbl) {
        if (e.id == DFM_REQ_END) break;
        if (e.id == m->id) {
            // Runs before the handler so that the handler finds the current folders' lists made
            // after a fast start. Its outcome is not passed on; the handler makes its own checks.
            if (e.preStep != nullptr) e.preStep(m->params[e.driveOffset], m->operationId);
            break;
        }
    }
    handler(m);
    // The slot is emptied before the callback runs. Otherwise a handler that sets no completion,
    // such as a cancelled start, would fire the previous request's callback again.
    DfmCompletion c = s_completion;
    s_completion = DfmCompletion{};
    if (c.callback != nullptr) c.callback(c.argument);
}

void tsk_file_dfm() {
    CMN_SchedClockMark("tsk_file_dfm");
    dfm_InitTask();
    for (;;) {
        DfmMessage m{};
        if (CMN_RcvMbf(DFM_MBF, &m) >= 0) dfm_ServeMessage(&m);
        // Checked after every return from the receive, even a failed one, so a finished DPOF write
        // is served without a mailbox message of its own.
        if (dfm_DpofDonePending()) {
            DfmMessage done{};
            done.id = DFM_REQ_DPOF_WRITE_DONE;
            dfm_ServeMessage(&done);
        }
    }
}

// ---- asynchronous entry points ---------------------------------------------------------------------

uint32_t DFM_Start(const DfmStartParam* param, uint32_t* operation_id) {
    return post(DFM_REQ_START, param, operation_id);
}
uint32_t DFM_DirGetDirAt(const DfmDirAtParam* param, uint32_t* operation_id) {
    return post(DFM_REQ_DIR_INIT, param, operation_id);
}
uint32_t DFM_ObjGetObjectInfo(const DfmObjInfoParam* param, uint32_t* operation_id) {
    return post(DFM_REQ_OBJ_INFO, param, operation_id);
}
uint32_t DFM_DpofGetList(const DfmDpofListParam* param, uint32_t* operation_id) {
    return post(DFM_REQ_DPOF_LIST, param, operation_id);
}
uint32_t DFM_DpofWrite(const DfmDpofWriteParam* param, uint32_t* operation_id) {
    return post(DFM_REQ_DPOF_WRITE, param, operation_id);
}
uint32_t DFM_DpofRelease(const DfmDpofReleaseParam* param, uint32_t* operation_id) {
    return post(DFM_REQ_DPOF_RELEASE, param, operation_id);
}
uint32_t DFM_SetFolderForm(const DfmFolderFormParam* param, uint32_t* operation_id) {
    return post(DFM_REQ_FOLDER_FORM, param, operation_id);
}

uint32_t DFM_CancelOperate(uint32_t operation_id) {
    dfm_cancelOperationID = operation_id;
    return operation_id;
}

// ---- handlers --------------------------------------------------------------------------------------

void dfm_ReqStart(const DfmMessage* m) {
    DfmStartParam p = dfm_ParamsOf<DfmStartParam>(m);
    DfmStartResult& res = dfm_start_result;
    res = DfmStartResult{};
    res.play = {0, 0, p.drive};
    res.rec = {0, p.drive};
    res.operationId = m->operationId;
    if (!dfm_CheckDrive(p.drive) || !dfm_CheckFolderNo(p.folder, 1)) {
        res.result = DFM_ERR_ARGUMENT;
        dfm_Complete(p.callback, &res);
        return;
    }
    // Taken before the tables are cleared and read again; with mode 1, a different job count after
    // the still part marks the DPOF data dirty.
    uint16_t jobs_before = dfm_dpofHeader[p.drive].used;
    // From here the card's state is what this start reads: an older snapshot must not
    // serve a later power-on.
    dfm_ForgetSnapshot();
    dfm_currentEntryInfo = 1;
    DFM_ClearEntryList(p.drive);
    dfm_MovStartReset(p.drive);
    uint32_t dpof_error = DFM_ERR_OK;
    uint32_t r = dfm_StartStill(p.drive, p.folder, m->operationId, &res, &dpof_error);
    if (r == DFM_ERR_CANCELED) return;  // no completion
    if (r != DFM_ERR_OK) {
        clear_locks();
        res.result = r;
        dfm_Complete(p.callback, &res);
        return;
    }
    if (p.mode == 1 && dfm_dpofHeader[p.drive].used != jobs_before) {
        dfm_mediaInfo[p.drive].dpofStatus |= DFM_DPOF_DIRTY;
    }
    // A DPOF error is reported as the result but does not stop the start: the movie part still
    // runs.
    res.result = dpof_error;
    // This only stores the callback, which runs after the handler returns and receives a pointer
    // to `res`. A movie error written to res.result below therefore still reaches the client.
    dfm_Complete(p.callback, &res);
    r = dfm_StartMovie(p.drive, p.folder, m->operationId);
    if (r == DFM_ERR_CANCELED) return;  // completes with the still part's result
    if (r != DFM_ERR_OK) {
        clear_locks();
        res.result = r;
    }
    dfm_MovPrintInfo(p.drive, false);
}

void dfm_ReqDirInit(const DfmMessage* m) {
    DfmDirAtParam p = dfm_ParamsOf<DfmDirAtParam>(m);
    DfmDirInitResult& res = dfm_dirInitResult;
    res = {m->operationId, DFM_ERR_OK};
    // Set first so that every return below, including the argument errors, completes with whatever
    // res.result holds by then.
    dfm_Complete(p.callback, &res);
    if (!dfm_CheckDrive(p.drive) || !dfm_CheckFolderNo(p.folder, 0)) {
        res.result = DFM_ERR_ARGUMENT;
        return;
    }
    if (p.lockKind == DFM_LOCK_KIND_REC) {
        uint32_t r = DFM_MovSetCurrentDir(p.drive, DFM_MOV_KIND_REC, p.folder);
        // DFM_ERR_NOT_DIR is let through, so a missing movie folder does not keep the still folder
        // from being prepared and locked for recording.
        if (r != DFM_ERR_OK && r != DFM_ERR_NOT_DIR) {
            res.result = r;
            return;
        }
    }
    res.result = dfm_MakeDirList(p.drive, p.folder);
    // The lock moves only once the list is made; on an error the earlier locked folder stays.
    if (res.result == DFM_ERR_OK) lock_by_kind(p.lockKind, p.folder);
}

void dfm_ReqObjInfo(const DfmMessage* m) {
    DfmObjInfoParam p = dfm_ParamsOf<DfmObjInfoParam>(m);
    DfmObjInfoResult& res = Objinforesult;
    res = {p.out, 0, m->operationId, DFM_ERR_OK};
    dfm_Complete(p.callback, &res);
    if (!dfm_CheckDrive(p.drive) || !dfm_CheckFolderNo(p.folder, 0) || !dfm_CheckObjNo(p.object, 0) ||
        (p.count > 0 && p.out == nullptr)) {
        res.result = DFM_ERR_ARGUMENT;
        return;
    }
    uint8_t drive = p.drive;
    // An empty drive is a success, not an error: the first entry is zeroed apart from its drive,
    // and the count stays 0.
    if (dfm_mediaInfo[drive].totalObjNum == 0) {
        if (p.count > 0) p.out[0] = DfmObjectEntry{0, 0, drive, {}};
        return;
    }
    res.result = dfm_DpofLoadIfPending(drive);
    if (res.result != DFM_ERR_OK) return;
    res.result = dfm_MakeDirList(drive, p.folder);
    if (res.result != DFM_ERR_OK) return;
    DfmDirInfo* start = dfm_DirEntry(drive, p.folder);
    uint16_t node = DFM_LIST_INITDATA;
    void* data = nullptr;
    if (dfm_KeyListFind(&dfm_objHeader, dfm_MakeObjectId(p.folder, p.object), start->totalObjCnt, start->objListHead,
                        start->objListTail, &node, &data) != DFM_ERR_OK) {
        res.result = DFM_ERR_NOT_OBJNO;
        return;
    }
    Cursor c{p.folder, node};
    bool forward = p.step >= 0;
    uint32_t moves = forward ? uint32_t(p.step) : uint32_t(-int32_t(p.step));
    // Moving to the start position wraps around the card. A step of -1 from the first object of
    // the lowest folder with objects lands on the last object of the highest one.
    for (uint32_t i = 0; i < moves; ++i) {
        res.result = step_once(drive, &c, forward, true);
        if (res.result != DFM_ERR_OK) return;
    }
    const DfmListNode* nodes = dfm_ObjNodes();
    // Filling always runs forward, whatever the sign of the step, and stops after folder 999 so
    // that no object is listed twice. Asked for 5 entries with 3 objects left, it returns
    // DFM_ERR_OK with a count of 3, so clients must go by the count.
    while (res.count < p.count) {
        uint32_t key = nodes[c.node].key;
        p.out[res.count++] = DfmObjectEntry{dfm_GetFolderNo(key), dfm_GetObjNo(key), drive, {}};
        // Leaving before the step avoids scanning a further folder just to move past the last
        // entry wanted.
        if (res.count == p.count) break;
        uint32_t r = step_once(drive, &c, true, false);
        if (r == DFM_ERR_NOT_OBJNO) return;  // no further folder holds objects
        if (r != DFM_ERR_OK) {
            res.result = r;
            return;
        }
    }
    if (p.count > 0) lock_by_kind(p.lockKind, p.out[p.count - 1].folder);
}

void dfm_ReqFolderForm(const DfmMessage* m) {
    DfmFolderFormParam p = dfm_ParamsOf<DfmFolderFormParam>(m);
    DfmFolderFormResult& res = dfm_setFolderFormResult;
    res = {0, p.drive, m->operationId, DFM_ERR_OK};
    dfm_Complete(p.callback, &res);
    // The form belongs to the manager, not to a drive, so it takes effect even when the drive or
    // card check below fails. Any value other than 1 selects the date form.
    dfm_CtrlInfo.folderForm = p.form == 1 ? DFM_FOLDER_FORM_STD : DFM_FOLDER_FORM_DATE;
    if (!dfm_CheckDrive(p.drive)) {
        res.result = DFM_ERR_ARGUMENT;
        return;
    }
    DfmMediaInfo& mi = dfm_mediaInfo[p.drive];
    char path[16];
    dfm_MakeDcimPath(p.drive, path);
    DfmStat st{};
    uint32_t r = dfm_CardStat(path, &st);
    if (r != DFM_ERR_OK) {
        res.result = r;
        return;
    }
    // A missing DCIM, or a plain file of that name, still completes with DFM_ERR_OK; folder 0 in
    // the result tells the client that no folder was chosen.
    if (!st.exists || (st.attr & DFM_ENTRY_ATTR_DIR) == 0) {
        mi.dcimStatus = 0;
        return;
    }
    mi.dcimStatus = 2;
    if (mi.totalDirNum == 0) return;
    DfmDirInfo* d = dfm_DirEntry(p.drive, mi.maxFolderNo);
    DfmDate today = dfm_Today();
    // The highest folder is taken for recording only when it is regular and its suffix matches
    // what a folder made today would get. Otherwise the request succeeds with folder 0 and the
    // recording lock unchanged.
    if (!usable_folder(d) || !dfm_SuffixFitsToday(d, &today)) return;
    res.result = dfm_MakeDirList(p.drive, mi.maxFolderNo);
    dfm_lockFolderNo[DFM_LOCK_REC] = mi.maxFolderNo;
    res.folder = mi.maxFolderNo;
}
