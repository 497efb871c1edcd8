// tsk_file: the request loop of mailbox 2, the request ids, the request nodes and their
// three queues, the transfer blocks, the main and sub status, the request tables chosen by
// the status, parking and replay, cancellation, and the request stop watch.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "fs/dfm/dfm_dma.h"
#include "fs/file_ctrl/file_backup.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img_engine.h"

uint32_t g_file_ctrl_statusPrint = 0;

namespace {

FileCtrlNode s_nodes[FILE_CTRL_NODE_NUM];
FileCtrlQueue s_free;
FileCtrlQueue s_used;
FileCtrlQueue s_parked;
FileCtrlBlock s_blocks[FILE_CTRL_BLOCK_NUM];
FileCtrlBlock* s_block_head;
FileCtrlBlock* s_block_tail;

uint8_t s_main = FILE_MAIN_INIT;
uint8_t s_sub = FILE_SUB_IDLE;
uint8_t s_prev_main = FILE_MAIN_INIT;
uint8_t s_prev_sub = FILE_SUB_IDLE;
std::atomic<uint16_t> s_serial{0};

constexpr int32_t kSendAttempts = 3;
constexpr int32_t kSendTimeout = 10000;

// ---- the queues, under semaphore 11 ----------------------------------------------------------------

struct QueueLock {
    QueueLock() { CMN_WaiSem(FILE_CTRL_SEM_QUEUE); }
    ~QueueLock() { CMN_SigSem(FILE_CTRL_SEM_QUEUE); }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;
};

bool append(FileCtrlQueue& q, FileCtrlNode* n) {
    if (q.count >= FILE_CTRL_NODE_NUM) return false;
    n->next = nullptr;
    n->prev = q.tail;
    if (q.tail != nullptr) q.tail->next = n;
    else q.head = n;
    q.tail = n;
    ++q.count;
    return true;
}

bool unlink(FileCtrlQueue& q, FileCtrlNode* n) {
    if (q.count == 0 || q.count > FILE_CTRL_NODE_NUM) return false;
    if (n->prev != nullptr) n->prev->next = n->next;
    else q.head = n->next;
    if (n->next != nullptr) n->next->prev = n->prev;
    else q.tail = n->prev;
    n->prev = n->next = nullptr;
    --q.count;
    return true;
}

void clear_node(FileCtrlNode* n) {
    *n = FileCtrlNode{};
    n->number = FILE_CTRL_NO_REQ;
}

uint32_t take_node(FileCtrlQueue& into, const FileCtrlMsg* msg, FileCtrlNode** out) {
    QueueLock lock;
    FileCtrlNode* n = s_free.head;
    if (n == nullptr || !unlink(s_free, n)) return FILE_CTRL_ERR_NG;
    clear_node(n);
    n->id = msg->id;
    n->number = msg->number;
    std::memcpy(n->record, msg->record, FILE_CTRL_RECORD_SIZE);
    append(into, n);
    if (out != nullptr) *out = n;
    return FILE_CTRL_OK;
}

FileCtrlNode* find_in(const FileCtrlQueue& q, uint8_t key_type, uint32_t key) {
    if (key_type != FILE_KEY_ID && key_type != FILE_KEY_HANDLE) return nullptr;
    for (FileCtrlNode* n = q.head; n != nullptr; n = n->next) {
        if (key_type == FILE_KEY_ID ? n->id == key : n->handle == key) return n;
    }
    return nullptr;
}

template <typename F>
void with_used(uint8_t key_type, uint32_t key, F change) {
    QueueLock lock;
    if (FileCtrlNode* n = find_in(s_used, key_type, key)) change(*n);
}

bool timing_on() { return file_backup_GetStopWatch() == 1; }

// ---- the state tables ---------------------------------------------------------------------------

// The twelve states that have a request table, in the order of their marks below.
constexpr uint8_t kStateSlots[12] = {0, 1, 6, 7, 12, 13, 14, 15, 16, 17, 18, 24};

void defer_req(const FileCtrlMsg* msg);
void park_behind_ahead(const FileCtrlMsg* msg);
void cancel_req(const FileCtrlMsg* msg);
void report_refusal(const FileCtrlMsg* msg) { file_log_ErrHook(FILE_CTRL_ERR_STATE, msg->number, 0, 100); }
void refuse_object(const FileCtrlMsg* msg) {
    auto r = file_ctrl_RecordOf<FileCtrlStepReq>(msg);
    file_ctrl_AnswerObject(r.callback, 0, msg->id, FILE_CTRL_ERR_STATE);
}
void refuse_list(const FileCtrlMsg* msg) {
    auto r = file_ctrl_RecordOf<FileCtrlGetObjectNoReq>(msg);
    FileCtrlListDone done{r.out, 0, msg->id, FILE_CTRL_ERR_STATE};
    if (r.callback != nullptr) r.callback(&done);
}
template <typename R>
void cache_refused(const FileCtrlMsg* msg) {
    file_ctrl_AnswerDone(file_ctrl_RecordOf<R>(msg).callback, msg->id, FILE_CTRL_ERR_STATE);
}
void refuse_play_folder(const FileCtrlMsg* msg) {
    auto r = file_ctrl_RecordOf<FileImgInitPlayFolderReq>(msg);
    FileImgPlayFolderDone done{r.driveCode, msg->id, FILE_CTRL_ERR_STATE};
    if (r.callback != nullptr) r.callback(&done);
}

// One row per request that has handlers: its handlers and, per state, which runs:
// x the handler, M its media variant, D parked, S parked behind the read-ahead, - refused.
struct RequestRow {
    uint16_t number;
    FileCtrlHandler handler;
    FileCtrlHandler media;
    FileCtrlHandler refusal;
    FileCtrlHandler cancel;
    const char* marks;  // INIT/IDLE INIT/MEDIA MSC/IDLE MSC/MEDIA NML/IDLE..AHEAD BC/IDLE OFF/IDLE
};

const RequestRow kRequests[] = {
    {FILE_REQ_NOTIFY_MEDIA, file_media_NotifyMediaReq, nullptr, report_refusal, nullptr, "x-----------"},
    {FILE_REQ_DETECT_MEDIA, file_media_DetectMediaReq, nullptr, report_refusal, nullptr, "-xxxxxDDDS--"},
    {FILE_REQ_FORMAT, file_media_FormatReq, nullptr, file_media_FormatReq_Error, nullptr, "----x----S--"},
    {FILE_REQ_MSC_START, file_media_MscReq, nullptr, file_media_MscReq_Error, nullptr, "-x--xx---S--"},
    {FILE_REQ_MSC_END, file_media_MscReq, nullptr, file_media_MscReq_Error, nullptr, "--xx--------"},
    {FILE_REQ_NOTIFY_MSC, file_media_NotifyMscReq, nullptr, report_refusal, nullptr, "--xx--------"},
    {FILE_REQ_UNMOUNT, file_media_UnmountReq, nullptr, nullptr, nullptr, "--xx-x------"},
    {FILE_REQ_WRITE_IMAGE, file_img_WriteImageReq, file_img_WriteImageMedia, file_img_WriteImage_Error, nullptr,
     "----xM---S--"},
    {FILE_REQ_GET_IMAGE, file_img_GetImageReq, file_img_GetImageMedia, file_img_GetImage_Error,
     file_img_GetImage_Cancel, "----xM---S--"},
    {FILE_REQ_GET_MP4_THM, file_img_GetMp4ThmReq, file_img_GetImageMedia, file_img_GetImage_Error,
     file_img_GetImage_Cancel, "----xM---S--"},
    {FILE_REQ_GET_AVCHD_THM, file_img_GetAvcHdThmReq, file_img_GetAvcHdThmMedia, file_img_GetAvcHdThm_Error,
     file_img_GetAvcHdThm_Cancel, "----xM---S--"},
    {FILE_REQ_FREE_IMAGE, file_img_FreeImageReq, nullptr, file_img_FreeImage_Error, nullptr, "----xxxxxx--"},
    {FILE_REQ_FREE_IMAGE_MULTI, file_img_FreeImageMultiReq, nullptr, file_img_FreeImage_Error, nullptr,
     "----xxxxxx--"},
    {FILE_REQ_SET_CACHE_AHEAD, file_img_SetCacheAheadReq, nullptr, file_img_CacheAhead_Error, nullptr,
     "----xx---S--"},
    {FILE_REQ_SET_CACHE_AHEAD_TYPE, file_img_SetCacheAheadTypeReq, nullptr, file_img_CacheAhead_Error, nullptr,
     "----xxxxxS--"},
    {FILE_REQ_AHEAD_LIST, file_img_AheadListReq, nullptr, file_img_AheadList_Error, nullptr, "----x-------"},
    {FILE_REQ_AHEAD_RUN, file_img_GetImageAheadReq, nullptr, file_img_GetImage_Error, nullptr, "---------x--"},
    {FILE_REQ_AHEAD_END, file_img_AheadEndReq, nullptr, report_refusal, nullptr, "---------x--"},
    {FILE_REQ_GET_OBJECT_NO, file_img_GetObjectNoReq, nullptr, refuse_list, nullptr, "----x----S--"},
    {FILE_REQ_START_CACHE, file_img_StartCacheReq, nullptr, cache_refused<FileCtrlCallbackReq>, nullptr,
     "xxxxxxxxxxxx"},
    {FILE_REQ_END_CACHE, file_img_EndCacheReq, nullptr, cache_refused<FileCtrlCallbackReq>, nullptr,
     "xxxxxxxxxSxx"},
    {FILE_REQ_ADD_CACHE_MEMORY, file_img_AddCacheMemoryReq, nullptr, cache_refused<FileCtrlCacheMemoryReq>,
     nullptr, "xxxxxxxxxD--"},
    {FILE_REQ_ASSIGN_PLAY_OBJECT, file_img_AssignPlayObjectReq, file_img_AssignPlayObjectMedia, refuse_object,
     nullptr, "----xM---S--"},
    {FILE_REQ_DELETE, file_img_DeleteReq, nullptr, file_img_DeleteRefusal, nullptr, "----x----S--"},
    {FILE_REQ_SET_ATTR, file_img_SetAttrReq, nullptr, file_img_SetAttrRefusal, nullptr, "----x----S--"},
    {FILE_REQ_DELETE_FOLDER_MULTI, file_img_MovieNothing, nullptr, file_img_MovieNothing, nullptr, "----x----S--"},
    {FILE_REQ_DELETE_ONE_MOVIE, file_img_MovieNothing, nullptr, file_img_MovieNothing, nullptr, "----x----S--"},
    {FILE_REQ_DELETE_MOVIE, file_img_DeleteMovieReq, nullptr, file_img_MovieRefusal, nullptr, "----x----S--"},
    {FILE_REQ_SET_ATTR_MOVIE, file_img_SetAttrMovieReq, nullptr, file_img_MovieRefusal, nullptr, "----x----S--"},
    {FILE_REQ_REC_MP4_THM, file_img_WriteMp4ThmReq, file_img_WriteMp4ThmMedia, file_img_WriteMp4ThmRefusal, nullptr,
     "----xM---S--"},
    {FILE_REQ_MOVIE_BITMAP, file_img_MovieBitmapReq, nullptr, file_img_MovieBitmapRefusal, nullptr, "----x-------"},
    {FILE_REQ_GET_FILE_DETAIL, file_img_GetFileDetailReq, nullptr, file_img_GetFileDetailRefusal, nullptr,
     "----x----S--"},
    {FILE_REQ_ROTATE, file_img_RotateReq, nullptr, file_img_RotateRefusal, nullptr, "----x----S--"},
    {FILE_REQ_GET_DPOF, file_img_GetDpofReq, nullptr, file_img_GetDpofRefusal, nullptr, "----x----S--"},
    {FILE_REQ_UPDATE_DPOF, file_img_UpdateDpofReq, nullptr, file_img_UpdateDpofRefusal, nullptr, "----x----S--"},
    {FILE_REQ_RELEASE_DPOF, file_img_ReleaseDpofReq, nullptr, file_img_ReleaseDpofRefusal, nullptr, "----x----S--"},
    {FILE_REQ_ASSIGN_REC_FOLDER, file_img_AssignRecFolderReq, nullptr, refuse_object, nullptr, "----x----S--"},
    {FILE_REQ_ASSIGN_PLAY_FOLDER, file_img_AssignPlayFolderReq, nullptr, refuse_object, nullptr, "----x----S--"},
    {FILE_REQ_MAKE_IMAGE_FOLDER, file_img_MakeImageFolderReq, nullptr, file_img_MakeImageFolder_Error, nullptr,
     "----x----S--"},
    {FILE_REQ_CANCEL, cancel_req, nullptr, report_refusal, nullptr, "----xxxxxS--"},
    {FILE_REQ_OFF, file_media_OffReq, nullptr, file_media_OffReq_Error, nullptr, "x---x----Sx-"},
    {FILE_REQ_INIT_PLAY_FOLDER, file_img_InitPlayFolderReq, nullptr, refuse_play_folder, nullptr, "----xxxxxS--"},
    {FILE_REQ_SET_FOLDER_FORM, file_setting_SetFolderFormReq, nullptr, file_setting_SetFolderFormReq_Error, nullptr,
     "----x----S--"},
    {FILE_REQ_SET_MEDIA, file_media_SetMediaReq, nullptr, file_media_SetMediaReq_Error, nullptr, "-xxxxxDDDS--"},
    {FILE_REQ_UUD_VERSION, file_ctrl_UudVersionReq, nullptr, file_ctrl_UudVersionRefuse, nullptr, "----x-------"},
    {FILE_REQ_UUD_CONFIRM, file_ctrl_UudConfirmReq, nullptr, file_ctrl_UudConfirmRefuse, nullptr, "----x-------"},
    {FILE_REQ_REMAIN_LOCK_OFF, file_media_RemainLockOffReq, nullptr, nullptr, nullptr, "-xxxxx---xxx"},
    {FILE_REQ_BC_LOCK, file_media_BCLockReq, nullptr, nullptr, nullptr, "-x--xxxxxS--"},
    {FILE_REQ_NOTIFY_BC_LOCK, file_media_NotifyBCLockReq, nullptr, nullptr, nullptr, "-x--xxxxxx--"},
    {FILE_REQ_OFF_IN_MEDIA, file_media_OffReqWhileMedia, nullptr, file_media_OffReq_Error, nullptr, "-x---x------"},
    {FILE_REQ_MAKE_FOLDERS, file_img_MkFoldersReq, nullptr, file_img_MkFolders_Error, nullptr, "----x----S--"},
    {FILE_REQ_RESUME, file_media_ResumeReq, nullptr, file_media_ResumeReq_Error, nullptr, "----x------x"},
    {FILE_REQ_PREPARE_CAPACITY, file_media_CapacityReq, nullptr, file_media_CapacityReq_Error, nullptr,
     "----x-------"},
    {FILE_REQ_CAPACITY_MOVIE, file_media_CapacityReq, nullptr, file_media_CapacityReq_Error, nullptr,
     "----x-------"},
};

struct ResponseRow {
    uint16_t number;
    FileCtrlHandler handler;
};

const ResponseRow kResponses[] = {
    {FILE_RES_MOUNT_DONE, file_media_MountDone},
    {FILE_RES_UNMOUNT_DONE, file_media_UnmountDone},
    {FILE_RES_HEADER_READ, file_img_HeaderReadDone},
    {FILE_RES_SCN_READ, file_img_ScnReadDone},
    {FILE_RES_PRI_READ, file_img_PriReadDone},
    {FILE_RES_GENERAL_READ, file_img_GeneralSeqStepDone},
    {FILE_RES_WRITE_DONE, file_img_WriteDone},
    {FILE_RES_DFM_START, file_media_InitDfmDone},
    {FILE_RES_OBJECT_LIST, file_img_GetObjectNoRes},
    {FILE_RES_PLAY_OBJECT, file_img_PlayObjectRes},
    {FILE_RES_FORMAT_DONE, file_media_FormatDone},
    {FILE_RES_MK_DCIM, file_img_MkDcimRes},
    {FILE_RES_MK_DCF, file_img_MkDcfRes},
    {FILE_RES_MK_MISC, file_img_MkMiscRes},
    {FILE_RES_REC_FOLDER_INIT, file_img_RecFolderInitRes},
    {FILE_RES_READ_CONFIG, file_ctrl_ReadConfigRes},
    {FILE_RES_PLAY_FOLDER_RANGE, file_img_PlayFolderRangeRes},
    {FILE_RES_RESTART_DFM, file_media_RestartDfmDone},
    {FILE_RES_REMOVE_CONFIG, file_ctrl_RemoveConfigRes},
    {FILE_RES_WRITE_CONFIG, file_ctrl_WriteConfigRes},
    {FILE_RES_FOLDER_FORM, file_setting_SetFolderFormRes},
    {FILE_RES_MK_PRIVATE, file_ctrl_MkPrivateRes},
    {FILE_RES_MK_QIRU, file_ctrl_MkQiruRes},
    {FILE_RES_EJECT_DONE, file_media_EjectDone},
    {FILE_RES_MK_MP_ROOT, file_img_MkMpRootRes},
    {FILE_RES_MK_MOVIE, file_img_MkMovieRes},
    {FILE_RES_DELETE_DONE, file_img_DeleteDone},
    {FILE_RES_RM_FOLDER, file_img_RmFolderDone},
    {FILE_RES_ATTR_DONE, file_img_SetAttrDone},
    {FILE_RES_DELETE_MOVIE, file_img_DeleteMovieDone},
    {FILE_RES_ATTR_MOVIE, file_img_SetAttrMovieDone},
    {FILE_RES_MP4_THM_WRITTEN, file_img_CmpMp4ThmWrite},
    {FILE_RES_GET_DPOF, file_img_GetDpofDone},
    {FILE_RES_DPOF_HEADER, file_img_DpofHeaderDone},
    {FILE_RES_RELEASE_DPOF, file_img_ReleaseDpofDone},
    {FILE_RES_ROTATE_MODE, file_img_RotateModeDone},
    {FILE_RES_ROTATE_WRITTEN, file_img_RotateWritten},
    {FILE_RES_QRW_HEADER, file_img_RotateQrwHeader},
    {FILE_RES_DPOF_UPDATE, file_img_UpdateDpofDone},
    {FILE_RES_DELETE_FOLDER_INIT, file_img_DeleteFolderInitDone},
};

FileCtrlHandlerRow s_state_rows[12][FILE_CTRL_REQ_NUM];

void build_tables() {
    for (auto& slot : FILE_CTRL_ReqTbl) slot = nullptr;
    for (int s = 0; s < 12; ++s) {
        for (uint16_t n = 0; n < FILE_CTRL_REQ_NUM; ++n) s_state_rows[s][n] = {n, nullptr};
        FILE_CTRL_ReqTbl[kStateSlots[s]] = s_state_rows[s];
    }
    for (uint16_t n = 0; n < FILE_CTRL_REQ_NUM; ++n) {
        FILE_CTRL_ReqErrTbl[n] = {n, nullptr};
        FILE_CTRL_ReqCancelTbl[n] = {n, nullptr};
    }
    for (const RequestRow& row : kRequests) {
        FILE_CTRL_ReqErrTbl[row.number].handler = row.refusal;
        FILE_CTRL_ReqCancelTbl[row.number].handler = row.cancel;
        for (int s = 0; s < 12; ++s) {
            FileCtrlHandler h = nullptr;
            switch (row.marks[s]) {
            case 'x': h = row.handler; break;
            case 'M': h = row.media; break;
            case 'D': h = defer_req; break;
            case 'S': h = park_behind_ahead; break;
            default: break;
            }
            s_state_rows[s][row.number].handler = h;
        }
    }
    for (uint16_t n = 0; n < FILE_CTRL_RES_NUM; ++n) FILE_CTRL_ResTbl[n] = {uint32_t(FILE_CTRL_RES_FIRST + n), nullptr};
    for (const ResponseRow& row : kResponses) FILE_CTRL_ResTbl[row.number - FILE_CTRL_RES_FIRST].handler = row.handler;
}

// ---- parking, read-ahead and cancellation -------------------------------------------------------

void defer_req(const FileCtrlMsg* msg) {
    // A request that finds no free node is lost, as the design accepts.
    file_ctrl_ParkReq(msg, nullptr);
}

void cancel_running(FileCtrlNode* n) {
    n->cancel = 1;
    uint32_t handle = n->handle;
    Fmgr_CancelFileReq(handle);
    DFM_CancelOperate(handle);
}

// Read-ahead runs one step after the other, with moments between them where none of its
// requests is in progress: a request is parked for its end in every case (read-ahead
// ends at its next step when a request waits), and the running step is cancelled.
void park_behind_ahead(const FileCtrlMsg* msg) {
    if (file_ctrl_ParkReq(msg, nullptr) != FILE_CTRL_OK) return;
    uint32_t id = file_img_ReadAheadId();
    FileCtrlNode* ahead = nullptr;
    if (id != 0 && file_ctrl_FindReq(FILE_KEY_ID, id, &ahead) == FILE_CTRL_OK) cancel_running(ahead);
}

void cancel_req(const FileCtrlMsg* msg) {
    uint32_t target = 0;
    std::memcpy(&target, msg->record, sizeof target);
    {
        QueueLock lock;
        if (FileCtrlNode* n = find_in(s_used, FILE_KEY_ID, target)) {
            cancel_running(n);
            return;
        }
    }
    FileCtrlNode* parked = nullptr;
    if (file_ctrl_FindParked(target, &parked) != FILE_CTRL_OK) return;
    FileCtrlMsg copy{};
    copy.id = parked->id;
    copy.number = parked->number;
    std::memcpy(copy.record, parked->record, FILE_CTRL_RECORD_SIZE);
    file_ctrl_DropParked(parked);
    if (copy.number < FILE_CTRL_REQ_NUM && FILE_CTRL_ReqCancelTbl[copy.number].handler != nullptr) {
        FILE_CTRL_ReqCancelTbl[copy.number].handler(&copy);
    }
}

int32_t task_post(const FileCtrlMsg& msg, bool wait) {
    for (int32_t attempt = 0; attempt < kSendAttempts; ++attempt) {
        int32_t r = wait ? CMN_SndMbfTmo(FILE_CTRL_MBF, &msg, sizeof msg, kSendTimeout)
                         : CMN_SndMbfNoWait(FILE_CTRL_MBF, &msg, sizeof msg);
        if (r == 0) return 0;
    }
    return -1;
}

}  // namespace

const FileCtrlHandlerRow* FILE_CTRL_ReqTbl[30];
FileCtrlHandlerRow FILE_CTRL_ReqErrTbl[FILE_CTRL_REQ_NUM];
FileCtrlHandlerRow FILE_CTRL_ReqCancelTbl[FILE_CTRL_REQ_NUM];
FileCtrlHandlerRow FILE_CTRL_ResTbl[FILE_CTRL_RES_NUM];

// ---- ids, posting ----------------------------------------------------------------------------------

uint32_t file_ctrl_NextRequestId() {
    uint16_t was = s_serial.load();
    uint16_t next;
    do {
        next = was == 0xFFFF ? 1 : static_cast<uint16_t>(was + 1);
    } while (!s_serial.compare_exchange_weak(was, next));
    return FILE_CTRL_ID_BASE | next;
}

void file_ctrl_ResetRequestId(uint16_t serial) { s_serial = serial; }

int32_t file_ctrl_SendRequest(uint16_t number, const void* record, uint32_t size, uint32_t id) {
    if (record == nullptr && size > 0) return FILE_CTRL_ERR_PARAM;
    FileCtrlMsg msg{};
    msg.id = id;
    msg.number = number;
    if (record != nullptr) std::memcpy(msg.record, record, size < FILE_CTRL_RECORD_SIZE ? size : FILE_CTRL_RECORD_SIZE);
    if (task_post(msg, true) == 0) return FILE_CTRL_OK;
    std::printf("[FileSrv]ERROR!! / file_ctrl_SendRequest() / mailbox %d refused request %u\r\n", FILE_CTRL_MBF,
                unsigned(number));
    CMN_ErrReportHook(0, __FILE__, __LINE__);
    return FILE_CTRL_ERR_NG;
}

int32_t file_ctrl_SendComplete(uint16_t number, const void* data, uint32_t size, uint32_t handle) {
    if (data == nullptr) return FILE_CTRL_ERR_PARAM;
    FileCtrlMsg msg{};
    msg.id = handle;
    msg.number = number;
    std::memcpy(msg.record, data, size < FILE_CTRL_DATA_SIZE ? size : FILE_CTRL_DATA_SIZE);
    // The media timer's request comes from the timer task, which must never wait here.
    bool wait = number >= FILE_CTRL_RES_FIRST;
    if (task_post(msg, wait) == 0) return FILE_CTRL_OK;
    std::printf("[FileSrv]ERROR!! / file_ctrl_SendComplete() / mailbox %d refused 0x%04x\r\n", FILE_CTRL_MBF,
                unsigned(number));
    CMN_ErrReportHook(0, __FILE__, __LINE__);
    return FILE_CTRL_ERR_NG;
}

// ---- nodes -----------------------------------------------------------------------------------------

uint32_t file_ctrl_AcceptReq(const FileCtrlMsg* msg, FileCtrlNode** node) {
    FileCtrlNode* n = nullptr;
    uint32_t r = take_node(s_used, msg, &n);
    if (r == FILE_CTRL_OK && timing_on()) file_sw_Start(&n->watch);
    if (node != nullptr) *node = r == FILE_CTRL_OK ? n : nullptr;
    return r;
}

uint32_t file_ctrl_ParkReq(const FileCtrlMsg* msg, FileCtrlNode** node) {
    FileCtrlNode* n = nullptr;
    uint32_t r = take_node(s_parked, msg, &n);
    if (node != nullptr) *node = r == FILE_CTRL_OK ? n : nullptr;
    return r;
}

void file_ctrl_FinishReq(FileCtrlNode* node) {
    if (node == nullptr) return;
    if (timing_on()) {
        file_sw_Stop(&node->watch);
        const char* time = file_sw_TimeText("time =", &node->watch);
        bool counts = node->block != nullptr && (node->number == FILE_REQ_WRITE_IMAGE || node->number == 8 ||
                                                 node->number == FILE_REQ_AHEAD_RUN);
        if (counts) {
            uint64_t bytes = 0;
            for (const FmgrBlock& d : node->block->desc) bytes += d.size;
            std::printf("@ StopWatch / ID = 0x%08x, %s, %s\r\n", unsigned(node->number), time,
                        file_sw_SpeedText("speed =", bytes, &node->watch));
        } else {
            std::printf("@ StopWatch / ID = 0x%08x, %s\r\n", unsigned(node->number), time);
        }
    }
    uint32_t status = node->status;
    uint16_t number = node->number;
    uint16_t used = 0, parked = 0;
    {
        QueueLock lock;
        if (!unlink(s_used, node)) return;
        if (node->block != nullptr) file_ctrl_GiveBlock(node->block);
        clear_node(node);
        append(s_free, node);
        used = s_used.count;
        parked = s_parked.count;
    }
    file_log_TraceQueue(0x9003, status, number, used, parked);
}

void file_ctrl_DropParked(FileCtrlNode* node) {
    if (node == nullptr) return;
    uint32_t status = node->status;
    uint16_t number = node->number;
    uint16_t used = 0, parked = 0;
    {
        QueueLock lock;
        if (!unlink(s_parked, node)) return;
        if (node->block != nullptr) file_ctrl_GiveBlock(node->block);
        clear_node(node);
        append(s_free, node);
        used = s_used.count;
        parked = s_parked.count;
    }
    file_log_TraceQueue(0x9004, status, number, used, parked);
}

uint32_t file_ctrl_FindReq(uint8_t key_type, uint32_t key, FileCtrlNode** node) {
    QueueLock lock;
    FileCtrlNode* n = find_in(s_used, key_type, key);
    if (node != nullptr) *node = n;
    return n != nullptr ? FILE_CTRL_OK : FILE_CTRL_ERR_NG;
}

uint32_t file_ctrl_FindParked(uint32_t id, FileCtrlNode** node) {
    QueueLock lock;
    FileCtrlNode* n = find_in(s_parked, FILE_KEY_ID, id);
    if (node != nullptr) *node = n;
    return n != nullptr ? FILE_CTRL_OK : FILE_CTRL_ERR_NG;
}

FileCtrlNode* file_ctrl_FindRunning(uint16_t number) {
    QueueLock lock;
    for (FileCtrlNode* n = s_used.head; n != nullptr; n = n->next)
        if (n->number == number) return n;
    return nullptr;
}

void file_ctrl_SetReqBlock(uint8_t t, uint32_t k, FileCtrlBlock* b) {
    with_used(t, k, [&](FileCtrlNode& n) { n.block = b; });
}
void file_ctrl_SetReqHandle(uint8_t t, uint32_t k, uint32_t h) {
    with_used(t, k, [&](FileCtrlNode& n) { n.handle = h; });
}
void file_ctrl_SetReqValue(uint8_t t, uint32_t k, uint32_t v) {
    with_used(t, k, [&](FileCtrlNode& n) { n.value = v; });
}
void file_ctrl_SetReqCancel(uint8_t t, uint32_t k) {
    with_used(t, k, [&](FileCtrlNode& n) { n.cancel = 1; });
}
void file_ctrl_SetReqCont(uint8_t t, uint32_t k, FileCtrlCont c) {
    with_used(t, k, [&](FileCtrlNode& n) { n.cont = c; });
}
void file_ctrl_SetReqData(uint8_t t, uint32_t k, void* d) {
    with_used(t, k, [&](FileCtrlNode& n) { n.data = d; });
}

uint32_t file_ctrl_TakeBlock(FileCtrlBlock** block) {
    if (block == nullptr || s_block_head == nullptr) return FILE_CTRL_ERR_NG;
    FileCtrlBlock* b = s_block_head;
    s_block_head = b->next;
    if (s_block_head == nullptr) s_block_tail = nullptr;
    b->next = nullptr;
    std::memset(b->desc, 0, sizeof b->desc);
    *block = b;
    return FILE_CTRL_OK;
}

void file_ctrl_GiveBlock(FileCtrlBlock* block) {
    if (block == nullptr) return;
    std::memset(block->path, 0, sizeof block->path);
    block->next = nullptr;
    if (s_block_tail != nullptr) s_block_tail->next = block;
    else s_block_head = block;
    s_block_tail = block;
}

void file_ctrl_ReplayParked() {
    uint16_t count = file_ctrl_ParkedCount();
    for (uint16_t i = 0; i < count; ++i) {
        FileCtrlMsg msg{};
        {
            QueueLock lock;
            FileCtrlNode* n = s_parked.head;
            if (n == nullptr) return;
            msg.id = n->id;
            msg.number = n->number;
            std::memcpy(msg.record, n->record, FILE_CTRL_RECORD_SIZE);
        }
        FileCtrlNode* head = nullptr;
        if (file_ctrl_FindParked(msg.id, &head) == FILE_CTRL_OK) file_ctrl_DropParked(head);
        file_ctrl_Dispatch(&msg);
    }
}

uint16_t file_ctrl_UsedCount() {
    QueueLock lock;
    return s_used.count;
}

uint16_t file_ctrl_ParkedCount() {
    QueueLock lock;
    return s_parked.count;
}

// ---- status -----------------------------------------------------------------------------------------

const char* file_ctrl_MainStatusName(uint8_t status) {
    static const char* const kNames[] = {"INIT", "MSC ", "NML ", "BC  ", "OFF ", "MAX ", "ERR "};
    return status < 7 ? kNames[status] : "unknown";
}

const char* file_ctrl_SubStatusName(uint8_t status) {
    static const char* const kNames[] = {"IDLE  ", "MEDIA ", "FORMAT", "DELETE", "ATTRIB", "AHEAD "};
    return status < 6 ? kNames[status] : "unknown";
}

uint8_t file_ctrl_GetMainStatus() { return s_main; }
uint8_t file_ctrl_GetSubStatus() { return s_sub; }
uint8_t file_ctrl_GetPrevMainStatus() { return s_prev_main; }
uint8_t file_ctrl_GetPrevSubStatus() { return s_prev_sub; }

void file_ctrl_SetMainStatus(uint8_t status) {
    if (status > FILE_MAIN_OFF) return;
    uint8_t old = s_main;
    // Only a change keeps the old value as the previous one: a set to the status the server
    // already has (a power-off's status set again when its deferred request runs) would
    // otherwise make the status itself the previous one, and the resume, which returns to the
    // previous status, would leave the server off.
    if (old == status) return;
    s_prev_main = old;
    s_main = status;
    file_log_TraceMainStatus(old, status);
    if (g_file_ctrl_statusPrint == 1) {
        std::printf("%s @ Main Status : %s --> %s\r\n", "[FileSrv_resource]", file_ctrl_MainStatusName(old),
                    file_ctrl_MainStatusName(status));
    }
}

void file_ctrl_SetSubStatus(uint8_t status) {
    if (status > FILE_SUB_AHEAD) return;
    uint8_t old = s_sub;
    if (old == status) return;
    s_prev_sub = old;
    s_sub = status;
    file_log_TraceSubStatus(old, status);
    if (g_file_ctrl_statusPrint == 1) {
        std::printf("%s @ Sub  Status : %s --> %s\r\n", "[FileSrv_resource]", file_ctrl_SubStatusName(old),
                    file_ctrl_SubStatusName(status));
    }
}

void file_ctrl_SetMainStatusByReq(uint16_t number) {
    uint8_t status = FILE_MAIN_ERR;  // ignored by the setter
    if (number == FILE_REQ_NOTIFY_MEDIA || number == FILE_REQ_MSC_END) status = FILE_MAIN_NML;
    else if (number == FILE_REQ_MSC_START) status = FILE_MAIN_MSC;
    // An off that waited for the media processing (the off while mounting) ends the same
    // mode change: without OFF here the server stayed normal through the suspend, and the
    // resume, which returns to the previous status, turned it off for good.
    else if (number == FILE_REQ_OFF || number == FILE_REQ_OFF_IN_MEDIA) status = FILE_MAIN_OFF;
    else if (number == FILE_REQ_BC_LOCK) status = FILE_MAIN_BC;
    file_ctrl_SetMainStatus(status);
}

void file_ctrl_AnswerDone(FileCtrlCallback callback, uint32_t id, uint32_t result) {
    if (callback == nullptr) return;
    FileCtrlDone done{id, result};
    callback(&done);
}

void file_ctrl_AnswerObject(FileCtrlCallback callback, uint32_t object, uint32_t id, uint32_t result) {
    if (callback == nullptr) return;
    FileCtrlObjectDone done{object, id, result};
    callback(&done);
}

// ---- the task -------------------------------------------------------------------------------------

void file_ctrl_InitTask() {
    file_log_SetTraceMode(file_backup_GetLogControl());
    s_main = s_prev_main = FILE_MAIN_INIT;
    s_sub = s_prev_sub = FILE_SUB_IDLE;
    s_serial = 0;
    s_free = s_used = s_parked = FileCtrlQueue{nullptr, nullptr, 0, uint16_t(sizeof(FileCtrlNode))};
    for (FileCtrlNode& n : s_nodes) {
        clear_node(&n);
        append(s_free, &n);
    }
    s_block_head = s_block_tail = nullptr;
    for (FileCtrlBlock& b : s_blocks) {
        b = FileCtrlBlock{};
        file_ctrl_GiveBlock(&b);
    }
    build_tables();
}

void file_ctrl_Dispatch(const FileCtrlMsg* msg) {
    if (msg == nullptr) return;
    FileCtrlMsg m = *msg;
    uint8_t main = s_main;
    uint8_t sub = s_sub;
    FileCtrlStopWatch watch{};
    bool timing = timing_on();
    if (timing) file_sw_Start(&watch);
    if (m.number == FILE_REQ_OFF && sub == FILE_SUB_MEDIA) m.number = FILE_REQ_OFF_IN_MEDIA;

    uint32_t failure = 0;
    FileCtrlHandler handler = nullptr;
    if (main > FILE_MAIN_OFF || sub > FILE_SUB_AHEAD) {
        failure = FILE_CTRL_ERR_STATE;
    } else if (m.number < FILE_CTRL_REQ_NUM) {
        const FileCtrlHandlerRow* rows = FILE_CTRL_ReqTbl[main * 6 + sub];
        if (rows != nullptr) handler = rows[m.number].handler;
        if (handler == nullptr) handler = FILE_CTRL_ReqErrTbl[m.number].handler;
    } else if (m.number >= FILE_CTRL_RES_FIRST && m.number < uint32_t(FILE_CTRL_RES_FIRST) + FILE_CTRL_RES_NUM) {
        handler = FILE_CTRL_ResTbl[m.number - FILE_CTRL_RES_FIRST].handler;
    } else {
        failure = FILE_CTRL_ERR_PARAM;
    }
    if (handler != nullptr) handler(&m);

    uint16_t used = file_ctrl_UsedCount();
    uint16_t parked = file_ctrl_ParkedCount();
    if (failure != 0) {
        file_log_TraceQueue(0x9007, failure, m.number, used, parked);
    } else if (handler == nullptr) {
        file_log_TraceQueue(0x9006, 0, m.number, used, parked);
    } else if (m.number < FILE_CTRL_REQ_NUM && m.number != FILE_REQ_CAPACITY_MOVIE) {
        bool running = file_ctrl_FindReq(FILE_KEY_ID, m.id, nullptr) == FILE_CTRL_OK ||
                       file_ctrl_FindParked(m.id, nullptr) == FILE_CTRL_OK || file_media_IsPendingReq(m.id);
        if (!running) {
            if (timing) {
                file_sw_Stop(&watch);
                std::printf("@ StopWatch / ID = 0x%08x, %s\r\n", unsigned(m.number), file_sw_TimeText("time =", &watch));
            }
            file_log_TraceQueue(0x9005, 0, m.number, used, parked);
        }
    }
}

void file_ctrl_ServeOne() {
    FileCtrlMsg msg{};
    if (CMN_RcvMbf(FILE_CTRL_MBF, &msg) < 0) return;
    file_ctrl_Dispatch(&msg);
}

void tsk_file() {
    CMN_SchedClockMark("tsk_file");
    file_ctrl_InitTask();
    file_img_InitObjectNumbers();
    file_img_InitEngine();
    file_img_InitReadAhead();
    file_setting_Init();
    dfm_DmaMapAreas();
    // The file manager first: it brings up the file system and the media detection.
    int32_t values[2] = {0, 0};
    bool ok = Fmgr_Init(&values[0], &values[1]) == FMGR_OK;
    file_media_Init(ok ? values : nullptr);
    for (;;) file_ctrl_ServeOne();
}
