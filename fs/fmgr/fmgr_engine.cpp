// The file manager's task and request engine: the four request lists (synchronous common
// requests, asynchronous common requests, read-file and write-file requests) with five
// nodes each, the path slots of the asynchronous requests, the completion mask of the
// synchronous callers, the scheduler that runs one request at a time in a fixed order of
// precedence, and the read-file and write-file runs with their cancel marks.
//
// Posting, waiting and cancel marks run in the callers' tasks; queuing, scheduling, the
// handlers and every callback run in tsk_file_mgr. Semaphore 14 guards the lists and the
// file states, semaphore 15 the path slots, the id counters and the drive records; no step
// holds both. The completion mask has its own mutex and condition.
#include <cstring>

#include "app/core/cmn.h"
#include "fs/fmgr/fmgr_internal.h"
#include "fs/mediamount/mediamount.h"
#include "platform/bytes/byte_order.h"
#include "platform/sys/sys.h"

namespace {

struct Chain {
    FmgrNode* first;
    FmgrNode* last;
    uint8_t count;
};

struct List {
    Chain free;
    Chain queued;
    FmgrNode nodes[FMGR_LIST_NODES];
};

struct PathSlot {
    uint32_t id;
    char path[FMGR_PATH];
    uint8_t extra[FMGR_EXTRA];
};

enum ListIndex { kSync = 0, kAsync = 1, kReadFile = 2, kWriteFile = 3 };

List s_lists[FMGR_LISTS];
FmgrFileState s_file_states[FMGR_FILE_STATES];
PathSlot s_paths[FMGR_PATH_SLOTS];
uint32_t s_sync_id = 0;
uint32_t s_async_id = 0x1E0000;

sys::Mutex s_mask_mutex;
sys::CondVar s_mask_cond;
uint32_t s_mask = 0;

// ---- chains (semaphore 14 held) ---------------------------------------------------------------------

void chain_append(Chain* c, FmgrNode* n) {
    n->next = nullptr;
    n->prev = c->last;
    if (c->last) c->last->next = n;
    else c->first = n;
    c->last = n;
    ++c->count;
}

void chain_remove(Chain* c, FmgrNode* n) {
    if (n->prev) n->prev->next = n->next;
    else c->first = n->next;
    if (n->next) n->next->prev = n->prev;
    else c->last = n->prev;
    n->next = n->prev = nullptr;
    --c->count;
}

void node_clear(FmgrNode* n) {
    std::memset(static_cast<void*>(n), 0, sizeof *n);
    n->kind = FMGR_K_NONE;
}

void list_init(List* l) {
    l->free = Chain{nullptr, nullptr, 0};
    l->queued = Chain{nullptr, nullptr, 0};
    for (FmgrNode& n : l->nodes) {
        node_clear(&n);
        chain_append(&l->free, &n);
    }
}

// Gives the node back to its list's free chain (semaphore 14 taken here).
void release(List* l, FmgrNode* n) {
    if (!fmgr_LockLists()) return;
    chain_remove(&l->queued, n);
    if (n->file) n->file->slot = 255;
    node_clear(n);
    chain_append(&l->free, n);
    fmgr_UnlockLists();
}

PathSlot* slot_of(uint32_t id) {
    for (PathSlot& s : s_paths)
        if (s.id == id) return &s;
    return nullptr;
}

bool any_queued() {
    for (const List& l : s_lists)
        if (l.queued.count) return true;
    return false;
}

bool mask_set(uint32_t bit) {
    s_mask_mutex.lock();
    s_mask |= bit;
    s_mask_cond.broadcast();
    s_mask_mutex.unlock();
    return true;
}

// ---- completion of requests that cannot be queued -------------------------------------------------

void refuse(const FmgrRequest& r) {
    if (r.kind == FMGR_K_READ_FILE || r.kind == FMGR_K_WRITE_FILE) {
        FmgrFileReq req;
        std::memcpy(&req, r.params, sizeof req);
        fmgr_FreePathSlot(r.id);
        FmgrFileResult out{r.id, FMGR_ERR_INTERNAL, 0, 0, nullptr};
        if (req.callback) req.callback(&out);
    } else if (r.callback) {
        fmgr_FreePathSlot(r.id);
        FmgrResult out{r.id, FMGR_ERR_INTERNAL, 0, 0, 0, 0};
        r.callback(&out);
    } else {
        if (r.result) {
            *r.result = FmgrResult{r.id, FMGR_ERR_INTERNAL, 0, 0, 0, 0};
        }
        mask_set(r.id);
    }
}

void enqueue(const FmgrRequest& r) {
    int index = r.kind == FMGR_K_READ_FILE ? kReadFile : r.kind == FMGR_K_WRITE_FILE ? kWriteFile : r.callback ? kAsync : kSync;
    List* l = &s_lists[index];
    if (!fmgr_LockLists()) {
        refuse(r);
        return;
    }
    FmgrNode* n = l->free.first;
    FmgrFileState* fs = nullptr;
    if (n != nullptr && index >= kReadFile) {
        for (FmgrFileState& f : s_file_states)
            if (f.slot == 255) {
                fs = &f;
                break;
            }
        if (fs == nullptr) n = nullptr;
    }
    if (n == nullptr) {
        fmgr_UnlockLists();
        // A full list answers the request as failed rather than lose it.
        fmgr_LogPlace(uint16_t(0x0100 | index));
        refuse(r);
        return;
    }
    chain_remove(&l->free, n);
    n->in_use = true;
    chain_append(&l->queued, n);
    n->kind = r.kind;
    std::memcpy(n->params, r.params, sizeof n->params);
    n->id = r.id;
    if (index == kAsync) n->callback = r.callback;
    if (index == kSync) n->result = r.result;
    if (fs) {
        FmgrFileReq req;
        std::memcpy(&req, r.params, sizeof req);
        *fs = FmgrFileState{0, 0, 0, req.block_count, req.handle, uint8_t(fs - s_file_states), 0, 0};
        n->file = fs;
    }
    fmgr_UnlockLists();
    if (index == kSync) return;
    // Path bindings: semaphore 15 only after 14 was given back.
    if (!fmgr_LockDrives()) return;
    PathSlot* s = slot_of(r.id);
    uint16_t k = r.kind;
    bool wants_path = !(k == FMGR_K_MOUNT || k == FMGR_K_UNMOUNT || k == FMGR_K_EJECT || k == FMGR_K_FREE_SPACE ||
                        k == FMGR_K_CLOSE || k == FMGR_K_READ || k == FMGR_K_WRITE || k == FMGR_K_SEEK || k == FMGR_K_FORMAT);
    if (wants_path) {
        if (s == nullptr) {
            fmgr_LogPlace(0x0200);
        } else {
            n->path = s->path;
            if (k == FMGR_K_RENAME) n->new_name = reinterpret_cast<char*>(s->extra);
            if (k == FMGR_K_WRITE_FILE || k == FMGR_K_OPEN || k == FMGR_K_MKDIR)
                n->datetime = reinterpret_cast<FmgrDateTime*>(s->extra);
        }
    }
    fmgr_UnlockDrives();
}

const FmgrCmnEvt* find_cmn(uint16_t kind) {
    for (const FmgrCmnEvt& e : fmgr_cmnEvtTbl)
        if (e.kind == kind) return &e;
    return nullptr;
}

const FmgrFileEvt* find_file(uint16_t kind) {
    for (const FmgrFileEvt& e : fmgr_fileEvtTbl)
        if (e.kind == kind) return &e;
    return nullptr;
}

// Completes and releases the first cancelled node of a file list; false when none is left.
bool cancel_one(List* l, bool write) {
    if (!fmgr_LockLists()) return false;
    FmgrNode* n = l->queued.first;
    while (n && !(n->file && n->file->cancel)) n = n->next;
    fmgr_UnlockLists();
    if (n == nullptr) return false;
    FmgrFileReq req;
    std::memcpy(&req, n->params, sizeof req);
    if (n->file->handle != 0) {
        if (write) fmgr_CancelledWrite(n->path, n->file->handle);
        else Fsys_Close(n->file->handle);
    }
    FmgrFileResult out{n->id, FMGR_ERR_CANCELLED, 0, 0, nullptr};
    uint32_t id = n->id;
    if (req.callback) req.callback(&out);
    release(l, n);
    fmgr_FreePathSlot(id);
    return true;
}

void run_file(List* l, FmgrNode* n) {
    FmgrFileReq req;
    std::memcpy(&req, n->params, sizeof req);
    FmgrFileState* st = n->file;
    const FmgrFileEvt* evt = find_file(n->kind);
    int32_t result = FMGR_OK;
    while (evt && st->index < st->count) {
        bool last = st->index + 1 == st->count && req.close == 1;
        if (st->handle != 0) {
            st->steps = uint8_t(FMGR_STEP_TRANSFER | (last ? FMGR_STEP_CLOSE : 0));
        } else if (n->path && n->path[0] != '\0') {
            st->steps = uint8_t(FMGR_STEP_OPEN | FMGR_STEP_TRANSFER | (last ? FMGR_STEP_CLOSE : 0));
        } else {
            fmgr_LogPlace(0x0300);
            result = FMGR_ERR_PARAM;
            break;
        }
        uint32_t bytes = 0;
        int32_t r = evt->handler(n, &bytes);
        st->done += bytes;
        ++st->index;
        if (r != FMGR_OK) {
            result = r;
            break;
        }
    }
    if (result != FMGR_OK) {
        fmgr_LogError(n->kind == FMGR_K_READ_FILE ? FMGR_LOG_READ_FILE : FMGR_LOG_WRITE_FILE, result);
        result = fmgr_WithDrive(result, fmgr_DriveOfPath(n->path));
    }
    FmgrFileResult out{n->id, result, st->done, st->handle, n->kind == FMGR_K_READ_FILE ? req.blocks : nullptr};
    uint32_t id = n->id;
    if (req.callback) req.callback(&out);
    release(l, n);
    fmgr_FreePathSlot(id);
}

// One step of the scheduler.
void step() {
    List* sync = &s_lists[kSync];
    List* async = &s_lists[kAsync];
    List* reads = &s_lists[kReadFile];
    List* writes = &s_lists[kWriteFile];
    if (!fmgr_LockLists()) return;
    FmgrNode* head = sync->queued.first;
    FmgrNode* ahead = async->queued.first;
    bool files = reads->queued.count || writes->queued.count;
    fmgr_UnlockLists();
    if (head) {
        const FmgrCmnEvt* evt = find_cmn(head->kind);
        FmgrResult* out = head->result;
        if (evt == nullptr) {
            fmgr_LogPlace(0x0400);
            if (out) *out = FmgrResult{head->id, FMGR_ERR_PARAM, 0, 0, 0, 0};
        } else if (out) {
            evt->handler(head, out);
        } else {
            FmgrResult local{};
            evt->handler(head, &local);
        }
        if (!mask_set(head->id)) return;
        release(sync, head);
        return;
    }
    if (ahead && (ahead->kind != FMGR_K_EJECT || !files)) {
        const FmgrCmnEvt* evt = find_cmn(ahead->kind);
        FmgrResult local{ahead->id, FMGR_ERR_PARAM, 0, 0, 0, 0};
        if (evt) evt->handler(ahead, &local);
        else fmgr_LogPlace(0x0500);
        uint32_t id = ahead->id;
        if (ahead->callback) ahead->callback(&local);
        release(async, ahead);
        fmgr_FreePathSlot(id);
        return;
    }
    while (cancel_one(reads, false)) {
    }
    if (!fmgr_LockLists()) return;
    FmgrNode* r = reads->queued.first;
    fmgr_UnlockLists();
    if (r) {
        run_file(reads, r);
        return;
    }
    while (cancel_one(writes, true)) {
    }
    if (!fmgr_LockLists()) return;
    FmgrNode* w = writes->queued.first;
    fmgr_UnlockLists();
    if (w) run_file(writes, w);
}

struct EngineSetup {
    EngineSetup() { fmgr_EngineInit(); }
};
EngineSetup s_engine_setup;

}  // namespace

// ---- logs ---------------------------------------------------------------------------------------------

void fmgr_LogEntry(uint8_t number) { MediaMountLog_Put(MML_AREA_FMGR, &number, 1); }

void fmgr_LogExit(uint8_t number, int32_t result) {
    uint8_t rec[8];
    ByteOrder_WriteLE32(rec, number);
    ByteOrder_WriteLE32(rec + 4, uint32_t(result));
    MediaMountLog_Put(MML_AREA_FMGR, rec, sizeof rec);
    if (result != FMGR_OK) MediaMountLog_Put(MML_AREA_FMGRERR, rec, sizeof rec);
}

void fmgr_LogError(uint32_t code, int32_t value) {
    uint8_t rec[8];
    ByteOrder_WriteLE32(rec, code);
    ByteOrder_WriteLE32(rec + 4, uint32_t(value));
    MediaMountLog_Put(MML_AREA_FMGRERR, rec, sizeof rec);
}

void fmgr_LogPlace(uint16_t place) {
    uint8_t rec[4];
    ByteOrder_WriteLE32(rec, uint32_t(place) << 8 | 0xFF);
    MediaMountLog_Put(MML_AREA_FMGRERR, rec, sizeof rec);
}

void fmgr_LogDetect(const uint8_t* record, int32_t length) { MediaMountLog_Put(MML_AREA_FMGR, record, length); }

// ---- locks and ids ----------------------------------------------------------------------------------------

bool fmgr_LockDrives() {
    if (CMN_WaiSem(FMGR_SEM_DRIVES) == 0) return true;
    fmgr_LogError(FMGR_LOG_SEM15_WAIT, -1);
    return false;
}
void fmgr_UnlockDrives() {
    if (CMN_SigSem(FMGR_SEM_DRIVES) != 0) fmgr_LogError(FMGR_LOG_SEM15_SIG, -1);
}
bool fmgr_LockLists() {
    if (CMN_WaiSem(FMGR_SEM_LISTS) == 0) return true;
    fmgr_LogError(FMGR_LOG_SEM14_WAIT, -1);
    return false;
}
void fmgr_UnlockLists() {
    if (CMN_SigSem(FMGR_SEM_LISTS) != 0) fmgr_LogError(FMGR_LOG_SEM14_SIG, -1);
}

uint32_t fmgr_NextSyncId() {
    if (!fmgr_LockDrives()) return 0;
    s_sync_id = (s_sync_id == 0 || s_sync_id == 0x80000000u) ? 1 : s_sync_id << 1;
    uint32_t id = s_sync_id;
    fmgr_UnlockDrives();
    return id;
}

uint32_t fmgr_NextAsyncId() {
    if (!fmgr_LockDrives()) return 0;
    s_async_id = s_async_id >= 0x1EFFFF ? 0x1E0001 : s_async_id + 1;
    uint32_t id = s_async_id;
    fmgr_UnlockDrives();
    return id;
}

// ---- posting ------------------------------------------------------------------------------------------

int32_t fmgr_Post(const FmgrRequest* request) {
    uint8_t message[FMGR_MESSAGE_SIZE] = {};
    std::memcpy(message, request, sizeof *request);
    int32_t r = CMN_SndMbf(FMGR_MBF, message, FMGR_MESSAGE_SIZE);
    if (r != 0) {
        fmgr_LogError(FMGR_LOG_SEND, r);
        return FMGR_ERR_INTERNAL;
    }
    return FMGR_OK;
}

int32_t fmgr_WaitSync(uint32_t bit) {
    // Waits on the condition of the completion mask; the meaning is that of the 100 us poll.
    s_mask_mutex.lock();
    while (!(s_mask & bit)) s_mask_cond.wait(s_mask_mutex);
    s_mask &= ~bit;
    s_mask_mutex.unlock();
    return FMGR_OK;
}

int32_t fmgr_BindPath(uint32_t id, const char* path, const void* extra, uint32_t extra_size) {
    if (path != nullptr && (path[0] == '\0' || std::strlen(path) >= size_t(FMGR_PATH))) return FMGR_ERR_PARAM;
    char letter = fmgr_CurrentLetter();
    if (!fmgr_LockDrives()) return FMGR_ERR_INTERNAL;
    PathSlot* s = slot_of(FMGR_FREE_SLOT);
    if (s == nullptr) {
        fmgr_UnlockDrives();
        fmgr_LogPlace(0x0600);
        return FMGR_ERR_INTERNAL;
    }
    s->id = id;
    std::memset(s->path, 0, sizeof s->path);
    if (path != nullptr) {
        std::strncpy(s->path, path, FMGR_PATH - 1);
        s->path[0] = letter;
    }
    std::memset(s->extra, 0, sizeof s->extra);
    if (extra) std::memcpy(s->extra, extra, extra_size < uint32_t(FMGR_EXTRA) ? extra_size : uint32_t(FMGR_EXTRA - 1));
    fmgr_UnlockDrives();
    return FMGR_OK;
}

void fmgr_FreePathSlot(uint32_t id) {
    if (id == FMGR_FREE_SLOT || !fmgr_LockDrives()) return;
    if (PathSlot* s = slot_of(id)) s->id = FMGR_FREE_SLOT;
    fmgr_UnlockDrives();
}

void fmgr_CancelMark(uint32_t id) {
    if (!fmgr_LockLists()) return;
    for (int index : {kReadFile, kWriteFile}) {
        for (FmgrNode* n = s_lists[index].queued.first; n; n = n->next)
            if (n->id == id && n->file) {
                n->file->cancel = 1;
                fmgr_UnlockLists();
                return;
            }
    }
    fmgr_UnlockLists();
}

void fmgr_CancelAll() {
    if (!fmgr_LockLists()) return;
    for (int index : {kReadFile, kWriteFile})
        for (FmgrNode* n = s_lists[index].queued.first; n; n = n->next)
            if (n->file) n->file->cancel = 1;
    fmgr_UnlockLists();
}

int32_t fmgr_QueuedKind(uint32_t id, uint16_t* kind) {
    if (!fmgr_LockLists()) return -1;
    int32_t found = -1;
    for (FmgrNode* n = s_lists[kAsync].queued.first; n; n = n->next)
        if (n->id == id) {
            found = n->kind == FMGR_K_FORMAT ? 1 : 0;
            if (kind) *kind = n->kind;
            break;
        }
    fmgr_UnlockLists();
    return found;
}

void fmgr_EngineInit() {
    for (List& l : s_lists) list_init(&l);
    for (FmgrFileState& f : s_file_states) f = FmgrFileState{0, 0, 0, 0, 0, 255, 0, 0};
    for (PathSlot& s : s_paths) s.id = FMGR_FREE_SLOT;
    s_sync_id = 0;
    s_async_id = 0x1E0000;
}

// ---- the task ------------------------------------------------------------------------------------------

void tsk_file_mgr() {
    CMN_SchedClockMark("tsk_file_mgr");
    uint8_t message[FMGR_MESSAGE_SIZE];
    for (;;) {
        CmnMbfStatus status{};
        if (CMN_RefMbf(FMGR_MBF, &status) != 0) {
            fmgr_LogError(FMGR_LOG_MBF_STATUS, -1);
            CMN_DlyTsk(10);
            continue;
        }
        if (status.msg_count == 0 && any_queued()) {
            step();
            continue;
        }
        int32_t length = status.msg_count > 0 ? CMN_RcvMbfTmo(FMGR_MBF, message, 0) : CMN_RcvMbf(FMGR_MBF, message);
        if (length < 0) continue;
        if (length != FMGR_MESSAGE_SIZE) {
            fmgr_LogError(FMGR_LOG_LENGTH, length);
            continue;
        }
        FmgrRequest request;
        std::memcpy(&request, message, sizeof request);
        enqueue(request);
    }
}
