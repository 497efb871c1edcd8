// The file server's public entry points: the asynchronous requests (trace, argument checks,
// a request id, the api_post to tsk_file) and the synchronous calls, in the callers' tasks.
#include <cstring>

#include "app/sys/sys_rtc.h"
#include "fs/dfm/dfm.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img_engine.h"
#include "fs/file_ctrl/file_img.h"
#include "platform/sys/sys.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

uint32_t word_of(const void* p) { return sys::address_word(p); }

// The common end of an asynchronous request: the id (consumed even when the api_post fails)
// and the api_post.
int32_t api_post(uint16_t number, const void* record, size_t size, uint32_t* id) {
    uint32_t new_id = file_ctrl_NextRequestId();
    if (id != nullptr) *id = new_id;
    return file_ctrl_SendRequest(number, record, uint32_t(size), new_id);
}

}  // namespace

int32_t file_ctrl_PostTraced(uint16_t trace, uint32_t word1, uint32_t word2, uint16_t number, const void* record,
                             uint32_t size, uint32_t* id) {
    file_log_TraceReq(trace, word1, word2);
    return api_post(number, record, size, id);
}

namespace {

template <typename R>
int32_t request(uint16_t trace, uint16_t number, const R* req, uint32_t* id, uint32_t w1, uint32_t w2) {
    if (req == nullptr) {
        file_log_TraceReq(trace, kNone, kNone);
        return FILE_CTRL_ERR_PARAM;
    }
    file_log_TraceReq(trace, w1, w2);
    return api_post(number, req, sizeof *req, id);
}

bool drive_ok(uint32_t drive) { return drive < 2; }

DfmDate today() {
    SysRtcDateTime now{};
    if (SYS_RTC_GetDateTime(&now) != 0) return DfmDate{};
    return DfmDate{now.year, now.month, now.day};
}

template <typename F>
int32_t traced(uint16_t nn, uint32_t w1, uint32_t w2, F body, const uint32_t* out = nullptr) {
    file_log_TraceIn(uint16_t(0x1000 | nn), w1, w2);
    int32_t r = body();
    file_log_TraceOut(uint16_t(0x3000 | nn), uint32_t(r), out != nullptr ? *out : 0);
    return r;
}

}  // namespace

// ---- asynchronous requests --------------------------------------------------------------------------

int32_t FILE_CTRL_NotifyMedia(const FileCtrlNotifyMediaReq* req, uint32_t* id) {
    return request(0x8020, FILE_REQ_NOTIFY_MEDIA, req, id, req ? req->present[0] : 0, req ? req->present[1] : 0);
}

int32_t FILE_CTRL_DetectMedia(const FileCtrlDetectMediaReq* req, uint32_t* id) {
    if (req == nullptr) return request(0x8001, FILE_REQ_DETECT_MEDIA, req, id, 0, 0);
    file_log_TraceReq(0x8001, req->drive, req->detect);
    if (!drive_ok(req->drive)) return FILE_CTRL_ERR_PARAM;
    return api_post(FILE_REQ_DETECT_MEDIA, req, sizeof *req, id);
}

int32_t FILE_CTRL_FormatMedia(const FileCtrlDriveReq* req, uint32_t* id) {
    return request(0x8002, FILE_REQ_FORMAT, req, id, req ? req->drive & 0xFF : 0, 0);
}

int32_t FILE_CTRL_MassStorageMedia(const FileCtrlMassStorageReq* req, uint32_t* id) {
    if (req == nullptr) return request(0x801C, FILE_REQ_MSC_START, req, id, 0, 0);
    file_log_TraceReq(0x801C, req->mode, 0);
    if (req->mode > 1) return FILE_CTRL_ERR_PARAM;
    return api_post(req->mode == 1 ? FILE_REQ_MSC_START : FILE_REQ_MSC_END, req, sizeof *req, id);
}

int32_t FILE_CTRL_NotifyMSCMedia(uint8_t drive) {
    file_log_TraceReq(0x8022, drive, 0);
    if (!drive_ok(drive)) return FILE_CTRL_ERR_PARAM;
    return api_post(FILE_REQ_NOTIFY_MSC, &drive, 1, nullptr);
}

int32_t FILE_CTRL_UnmountMedia(uint8_t drive) {
    file_log_TraceReq(0x8021, drive, 0);
    if (!drive_ok(drive)) return FILE_CTRL_ERR_PARAM;
    return api_post(FILE_REQ_UNMOUNT, &drive, 1, nullptr);
}

int32_t FILE_CTRL_WriteImage(const FileCtrlWriteImageReq* req, uint32_t* id) {
    if (req == nullptr) return request(0x800C, FILE_REQ_WRITE_IMAGE, req, id, 0, 0);
    file_log_TraceReq(0x800C, req->object, word_of(req->record));
    if (req->record == nullptr) return FILE_CTRL_ERR_PARAM;
    return api_post(FILE_REQ_WRITE_IMAGE, req, sizeof *req, id);
}

int32_t FILE_CTRL_GetImage(const FileCtrlGetImageReq* req, uint32_t* id) {
    if (req == nullptr) return request(0x800A, FILE_REQ_GET_IMAGE, req, id, 0, 0);
    file_log_TraceReq(0x800A, req->object, req->parts);
    if ((req->parts & FILE_IMG_ALL) == 0) return FILE_CTRL_ERR_PARAM;
    return api_post(FILE_REQ_GET_IMAGE, req, sizeof *req, id);
}

int32_t FILE_CTRL_GetMp4ThmImage(const FileCtrlGetImageReq* req, uint32_t* id) {
    if (req == nullptr) return request(0x802C, FILE_REQ_GET_MP4_THM, req, id, 0, 0);
    file_log_TraceReq(0x802C, req->object, 1);
    if ((req->parts & FILE_IMG_ALL) == 0 || (req->object & FILE_CTRL_OBJ_MOVIE) == 0) return FILE_CTRL_ERR_PARAM;
    return api_post(FILE_REQ_GET_MP4_THM, req, sizeof *req, id);
}

int32_t FILE_CTRL_GetAvcHdThmImage(const FileCtrlAvcHdThmReq* req, uint32_t* id) {
    return request(0x802D, FILE_REQ_GET_AVCHD_THM, req, id, req ? req->object : 0, req ? req->handle : 0);
}

int32_t FILE_CTRL_FreeImageMemory(const FileCtrlFreeImageReq* req, uint32_t* id) {
    return request(0x800B, FILE_REQ_FREE_IMAGE, req, id, req ? req->object : 0, 0);
}

int32_t FILE_CTRL_FreeImageMemoryMulti(const FileCtrlFreeImageMultiReq* req, uint32_t* id) {
    if (req == nullptr) return request(0x8037, FILE_REQ_FREE_IMAGE_MULTI, req, id, 0, 0);
    file_log_TraceReq(0x8037, req->object, req->count);
    if (req->count == 0) return FILE_CTRL_ERR_PARAM;
    return api_post(FILE_REQ_FREE_IMAGE_MULTI, req, sizeof *req, id);
}

int32_t FILE_CTRL_SetCacheAhead(const FileCtrlCacheAheadReq* req, uint32_t* id) {
    return request(0x8011, FILE_REQ_SET_CACHE_AHEAD, req, id, req ? req->value & 0xFF : 0, 0);
}

int32_t FILE_CTRL_SetCacheAheadType(const FileCtrlCacheAheadReq* req, uint32_t* id) {
    return request(0x8012, FILE_REQ_SET_CACHE_AHEAD_TYPE, req, id, req ? req->value : 0, 0);
}

int32_t FILE_CTRL_GetObjectNo(const FileCtrlGetObjectNoReq* req, uint32_t* id) {
    return request(0x8013, FILE_REQ_GET_OBJECT_NO, req, id, req ? req->start : 0,
                   req ? uint32_t(req->count) << 16 | uint16_t(req->offset) : 0);
}

int32_t FILE_CTRL_AssignPlayObject(const FileCtrlStepReq* req, uint32_t* id) {
    return request(0x8016, FILE_REQ_ASSIGN_PLAY_OBJECT, req, id, req ? uint32_t(req->step) & 0xFFFF : 0, 0);
}

int32_t FILE_CTRL_AssignRecFolder(const FileCtrlStepReq* req, uint32_t* id) {
    return request(0x8014, FILE_REQ_ASSIGN_REC_FOLDER, req, id, req ? uint32_t(req->step) : 0, 0);
}

int32_t FILE_CTRL_AssignPlayFolder(const FileCtrlStepReq* req, uint32_t* id) {
    return request(0x8015, FILE_REQ_ASSIGN_PLAY_FOLDER, req, id, req ? uint32_t(req->step) : 0, 0);
}

int32_t FILE_CTRL_MakeImageFolder(const FileCtrlDriveReq* req, uint32_t* id) {
    return request(0x8003, FILE_REQ_MAKE_IMAGE_FOLDER, req, id, req ? req->drive & 0xFF : 0, 0);
}

int32_t FILE_CTRL_MakeFolders(const FileCtrlDriveReq* req, uint32_t* id) {
    return request(0x802B, FILE_REQ_MAKE_FOLDERS, req, id, req ? req->drive & 0xFF : 0, 0);
}

int32_t FILE_CTRL_CancelOperate(uint32_t id) {
    file_log_TraceReq(0x801D, id, 0);
    if (api_post(FILE_REQ_CANCEL, &id, sizeof id, nullptr) == FILE_CTRL_OK) return 0;
    file_log_ErrHook(FILE_CTRL_ERR_NG, 0, 0, 90);
    return 1;
}

int32_t FILE_CTRL_Off(FileCtrlModeCallback callback) {
    file_log_TraceReq(0x8023, word_of(reinterpret_cast<const void*>(callback)), 0);
    return api_post(FILE_REQ_OFF, &callback, sizeof callback, nullptr);
}

int32_t FILE_CTRL_SetFolderForm(const FileCtrlFolderFormReq* req, uint32_t* id) {
    return request(0x801E, FILE_REQ_SET_FOLDER_FORM, req, id, req ? req->form : 0, 0);
}

int32_t FILE_CTRL_SetMedia(const FileCtrlDriveReq* req, uint32_t* id) {
    return request(0x801F, FILE_REQ_SET_MEDIA, req, id, req ? req->drive & 0xFF : 0, 0);
}

int32_t FILE_CTRL_GetUUDVersion(const FileCtrlUudVersionReq* req, uint32_t* id) {
    return request(0x8025, FILE_REQ_UUD_VERSION, req, id, req ? word_of(req->out) : 0, 0);
}

int32_t FILE_CTRL_ConfirmUUDFile(const FileCtrlCallbackReq* req, uint32_t* id) {
    return request(0x8026, FILE_REQ_UUD_CONFIRM, req, id, 0, 0);
}

int32_t FILE_CTRL_NotifyRemainLockOff() {
    file_log_TraceReq(0x8027, 0, 0);
    uint8_t zero[FILE_CTRL_RECORD_SIZE] = {};
    return api_post(FILE_REQ_REMAIN_LOCK_OFF, zero, sizeof zero, nullptr);
}

int32_t FILE_CTRL_BCLock(FileCtrlModeCallback callback) {
    file_log_TraceReq(0x8028, word_of(reinterpret_cast<const void*>(callback)), 0);
    return api_post(FILE_REQ_BC_LOCK, &callback, sizeof callback, nullptr);
}

int32_t FILE_CTRL_NotifyBCLock() {
    file_log_TraceReq(0x8029, 0, 0);
    uint8_t zero[FILE_CTRL_RECORD_SIZE] = {};
    return api_post(FILE_REQ_NOTIFY_BC_LOCK, zero, sizeof zero, nullptr);
}

int32_t FILE_CTRL_ReqResume(FileCtrlModeCallback callback) {
    file_log_TraceReq(0x8034, word_of(reinterpret_cast<const void*>(callback)), 0);
    if (callback == nullptr) return FILE_CTRL_ERR_PARAM;
    return api_post(FILE_REQ_RESUME, &callback, sizeof callback, nullptr);
}

int32_t FILE_CTRL_StartCache(const FileCtrlCallbackReq* req, uint32_t* id) {
    return request(0x800E, FILE_REQ_START_CACHE, req, id, req ? word_of(reinterpret_cast<const void*>(req->callback)) : 0, 0);
}

int32_t FILE_CTRL_EndCache(const FileCtrlCallbackReq* req, uint32_t* id) {
    return request(0x800F, FILE_REQ_END_CACHE, req, id, req ? word_of(reinterpret_cast<const void*>(req->callback)) : 0, 0);
}

int32_t FILE_CTRL_AddCacheMemory(const FileCtrlCacheMemoryReq* req, uint32_t* id) {
    return request(0x8010, FILE_REQ_ADD_CACHE_MEMORY, req, id, req ? word_of(req->list) : 0,
                   req ? uint32_t(req->count) | uint32_t(req->kind) << 8 : 0);
}

void FILE_CTRL_PrepareUsb() { file_media_SetExtLock(1); }
void FILE_CTRL_ReleaseUsb() { file_media_SetExtLock(0); }

int32_t FILE_CTRL_PrepareGetCapacity(const FileCtrlDriveReq* req, uint32_t* id) {
    return request(0x8035, FILE_REQ_PREPARE_CAPACITY, req, id, req ? req->drive & 0xFF : 0, 0);
}

int32_t FILE_CTRLGetCapacityForMovie(const FileCtrlDriveReq* req, uint32_t* id) {
    if (req == nullptr) return FILE_CTRL_ERR_PARAM;
    return api_post(FILE_REQ_CAPACITY_MOVIE, req, sizeof *req, id);
}

// ---- power-off steps of the mode control ---------------------------------------------------------------

void file_ctrl_PowerOffNotify(FileCtrlModeCallback notify) {
    if (notify != nullptr) notify(FILE_CTRL_MODULE_NO);
}

void file_ctrl_PowerOffNotify2(FileCtrlModeCallback notify) {
    if (notify != nullptr) notify(FILE_CTRL_MODULE_NO);
}

void file_ctrl_PowerOffReq(FileCtrlModeCallback notify) { file_ctrl_ReportResult(uint32_t(FILE_CTRL_Off(notify)), 91); }

// ---- synchronous calls ---------------------------------------------------------------------------------

int32_t FILE_CTRL_MediaCap(uint32_t* out) {
    return traced(0x01, word_of(out), 0, [] { return int32_t(FILE_CTRL_ERR_NG); });
}

int32_t FILE_CTRL_GetDriveInfo(uint8_t drive, FileCtrlDriveInfo* info) {
    return traced(0x02, drive, word_of(info), [&]() -> int32_t {
        if (info == nullptr || !drive_ok(drive)) return FILE_CTRL_ERR_PARAM;
        info->totalFileNum = 0;
        info->totalFolderNum = 0;
        info->mount = file_img_IsMounted(drive) ? 1 : 0;
        if (info->mount == 0) return FILE_CTRL_OK;
        file_ctrl_GetMediaInfo(drive, &info->status, &info->type, &info->transferRate, &info->supportJet);
        uint16_t folders = 0;
        uint32_t r = file_ctrl_ConvResult(DFM_GetDirCount(drive, &folders), 36);
        if (r != FILE_CTRL_OK) return int32_t(r);
        info->totalFolderNum = folders;
        uint32_t objects = 0;
        r = file_ctrl_ConvResult(DFM_GetObjCount(drive, &objects), 37);
        if (r == FILE_CTRL_OK) info->totalFileNum = objects;
        return int32_t(r);
    });
}

int32_t FILE_CTRL_GetDriveInfoForResume(uint8_t drive, FileCtrlDriveInfo* info) {
    return traced(0x21, drive, word_of(info), [&]() -> int32_t {
        if (info == nullptr || !drive_ok(drive)) return FILE_CTRL_ERR_PARAM;
        info->totalFileNum = 0;
        info->totalFolderNum = 0;
        info->mount = file_img_IsMounted(drive) ? 1 : 0;
        file_ctrl_GetMediaInfo(drive, &info->status, &info->type, &info->transferRate, &info->supportJet);
        return FILE_CTRL_OK;
    });
}

uint32_t FILE_CTRL_GetMountErrorInfo(uint8_t drive) {
    uint16_t flags = 1;
    traced(0x22, drive, 0, [&]() -> int32_t {
        const FileMediaDrive* d = file_media_GetDriveInfo(drive);
        if (d == nullptr) return 1;
        file_ctrl_ConvDriveStatus(d->result, &flags);
        return flags;
    });
    return flags;
}

int32_t FILE_CTRL_GetCurrentDriveInfo(uint8_t drive, FmgrFreeSpace* out) {
    if (out == nullptr || !drive_ok(drive)) return FILE_CTRL_ERR_PARAM;
    return int32_t(file_ctrl_GetFreeInfo(out));
}

int32_t FILE_CTRL_GetImageFolderInfo(uint8_t which, int16_t value, FileCtrlFolderInfo* info) {
    return traced(0x04, which, uint32_t(uint16_t(value)), [&]() -> int32_t {
        if (info == nullptr || which > 1) return FILE_CTRL_ERR_PARAM;
        return int32_t(file_img_GetFolderInfo(which, value, info));
    });
}

int32_t FILE_CTRL_GetImageObjectInfo(uint32_t object, FileCtrlObjectInfo* info) {
    return traced(0x05, object, word_of(info), [&]() -> int32_t { return int32_t(file_img_GetObjectInfo(object, info)); });
}

int32_t FILE_CTRL_GetObjectStatus(uint32_t object, uint8_t* status) {
    uint32_t shown = 0;
    int32_t r = traced(0x06, object, word_of(status), [&]() -> int32_t {
        if (status == nullptr) return FILE_CTRL_ERR_PARAM;
        uint8_t drive = file_img_DriveIndex(object);
        if (drive <= 1) {
            DfmObjectId o = file_img_DfmObject(object);
            uint8_t s = 0;
            uint32_t r2 = file_ctrl_ConvResult(DFM_ObjGetObjectStatus(&o, &s), 11);
            *status = r2 == FILE_CTRL_OK && (s == 1 || s == 2) ? s : 0;
        } else if (drive == 3) {
            *status = 1;
        } else if (drive == 4) {
            *status = file_img_GetKeptStatus(object);
        } else {
            *status = 0;
            return FILE_CTRL_ERR_PARAM;
        }
        shown = *status;
        return FILE_CTRL_OK;
    }, &shown);
    return r;
}

int32_t FILE_CTRL_GetNewObjectID(uint8_t kind, FileCtrlDateTime* date, uint32_t* id) {
    uint32_t shown = 0;
    return traced(0x07, kind, word_of(date), [&]() -> int32_t {
        if (id == nullptr) return FILE_CTRL_ERR_PARAM;
        int32_t r = int32_t(file_img_GetNewObjectNo(kind, date, id));
        shown = *id;
        return r;
    }, &shown);
}

int32_t FILE_CTRL_CancelLastObjectID(uint8_t kind, uint32_t object) {
    return traced(0x1E, kind, object, [&]() -> int32_t { return int32_t(file_img_CancelNewObjectNo(kind, object)); });
}

int32_t FILE_CTRL_GetCurrentObjectID(uint8_t kind, uint32_t* id) {
    uint32_t shown = 0;
    return traced(0x20, kind, word_of(id), [&]() -> int32_t {
        if (id == nullptr) return FILE_CTRL_ERR_PARAM;
        shown = *id;
        if (kind == 1) {
            uint32_t current = file_img_GetCurrentObjectRaw();
            if ((current & FILE_CTRL_OBJ_FILE_MASK) == 0) return FILE_CTRL_ERR_UNSUPPORTED;
            *id = shown = current;
            return FILE_CTRL_OK;
        }
        if (kind == 2 || kind == 4 || kind == 8) {
            *id = shown = file_img_GetKeptObjectNo(kind);
            return FILE_CTRL_OK;
        }
        return FILE_CTRL_ERR_UNSUPPORTED;
    }, &shown);
}

int32_t FILE_CTRL_GetRecFolderState() {
    return traced(0x08, 0, 0, []() -> int32_t {
        return ((file_img_GetRecFolder() >> FILE_CTRL_OBJ_FOLDER_SHIFT) & FILE_CTRL_OBJ_FOLDER_MASK) != 0 ? 1 : 0;
    });
}

// The recording folder of a mounted drive: false when the drive is not mounted or the
// recording folder is on the other one.
static bool mounted_rec_folder(uint8_t drive, DfmFolderId* folder) {
    uint32_t rec = file_img_GetRecFolder();
    uint8_t code = FILE_DRV_CODE_NONE;
    file_img_SplitObjectNo(rec, &code, nullptr, nullptr);
    if (!file_img_IsMounted(drive) || code != drive) return false;
    *folder = DfmFolderId{uint16_t((rec >> FILE_CTRL_OBJ_FOLDER_SHIFT) & FILE_CTRL_OBJ_FOLDER_MASK), drive};
    return true;
}

int32_t FILE_CTRL_GetRemain(uint8_t drive, uint32_t* remain) {
    uint32_t shown = 0;
    return traced(0x09, drive, word_of(remain), [&]() -> int32_t {
        if (remain == nullptr || !drive_ok(drive)) return FILE_CTRL_ERR_PARAM;
        DfmFolderId f{};
        if (!mounted_rec_folder(drive, &f)) return FILE_CTRL_ERR_NG;
        DfmDate d = today();
        uint32_t count = 0;
        uint32_t r = file_ctrl_ConvResult(DFM_MediaGetRecordableCount(&f, &d, &count), 24);
        if (r != FILE_CTRL_OK) return int32_t(r);
        *remain = shown = count;
        if (count != 0 && (file_ctrl_GetRelLock() & FILE_RL_DCFNO_FULL) != 0) file_ctrl_SetRelLock(FILE_RL_DCFNO_FULL, 0);
        return FILE_CTRL_OK;
    }, &shown);
}

int32_t FILE_CTRL_GetNextStillFolders(uint8_t drive, uint32_t* folders) {
    if (folders == nullptr || !drive_ok(drive)) return FILE_CTRL_ERR_PARAM;
    *folders = 0;
    DfmFolderId f{};
    if (!mounted_rec_folder(drive, &f)) return FILE_CTRL_ERR_NG;
    DfmDate d = today();
    return int32_t(file_ctrl_ConvResult(dfm_GetStillFoldersToMake(&f, &d, folders), 24));
}

void FILE_CTRL_SetFileNoMode(uint32_t mode) {
    traced(0x13, mode, 0, [&]() -> int32_t { return int32_t(DFM_SetFileNoMode(mode == 1 ? 1 : 0)) & 0; });
}

void FILE_CTRL_ResetFileNo() {
    traced(0x14, 0, 0, []() -> int32_t { return int32_t(DFM_ResetFileNo()) & 0; });
}

void FILE_CTRL_SetRgbMode(uint32_t mode) {
    // Colour space 1 (sRGB) names files "DSC0", the other "_DSC".
    traced(0x15, mode, 0, [&]() -> int32_t { return int32_t(DFM_SetObjectForm(mode == 1 ? 1 : 0)) & 0; });
}

int32_t FILE_CTRL_GetMovieRemain(uint8_t drive, uint32_t* remain) {
    if (remain != nullptr) *remain = 0;
    if (remain == nullptr || !drive_ok(drive)) return FILE_CTRL_ERR_PARAM;
    DfmDate d = today();
    return int32_t(file_ctrl_ConvResult(DFM_MovGetRecordableCount(drive, &d, remain), 225));
}

// The movie numbers are the recording folder's drive's (file_img_RecDfmDrive): the media
// server names drive 0 whatever the slot, and an SD card's recording numbered from the Vexa
// Card's tables, and held its number there, so a still shot while it recorded took the same
// number.
int32_t FILE_CTRL_GetFolderNoInfo(uint8_t drive, uint32_t* valid, uint32_t* folder, uint32_t* file) {
    for (uint32_t* out : {valid, folder, file}) {
        if (out != nullptr) *out = 0;
    }
    if (valid == nullptr || folder == nullptr || file == nullptr || !drive_ok(drive)) return FILE_CTRL_ERR_PARAM;
    // From the recording folder, as the MP4 folders request chooses the folder to make.
    const uint32_t rec = file_img_GetRecFolder();
    const DfmFolderId from{uint16_t((rec >> FILE_CTRL_OBJ_FOLDER_SHIFT) & FILE_CTRL_OBJ_FOLDER_MASK),
                           file_img_RecDfmDrive()};
    const DfmDate d = today();
    DfmObjectId next{};
    uint32_t r = file_ctrl_ConvResult(dfm_GetFolderNoInfo(&from, &d, &next), 226);
    if (r != FILE_CTRL_OK) return int32_t(r);
    *valid = 1;
    *folder = next.folder;
    *file = next.object;
    return FILE_CTRL_OK;
}

int32_t FILE_CTRL_TakeRecNumbers(uint8_t drive, uint32_t folder, uint32_t file) {
    if (!drive_ok(drive) || folder > 0xFFFF || file > 0xFFFF) return FILE_CTRL_ERR_PARAM;
    return int32_t(file_ctrl_ConvResult(
        dfm_TakeRecNumbers(file_img_RecDfmDrive(), uint16_t(folder), uint16_t(file)), 254));
}

int32_t FILE_CTRL_SetRecNumbers(uint8_t drive, uint32_t folder, uint32_t file) {
    return traced(0x1A, folder, file, [&]() -> int32_t {
        if (!drive_ok(drive)) return FILE_CTRL_ERR_PARAM;
        return int32_t(file_ctrl_ConvResult(
            dfm_SetRecNumbers(file_img_RecDfmDrive(), uint16_t(folder & 0xFFFF), uint16_t(file & 0xFFFF)), 227));
    });
}

int32_t FILE_CTRL_SetMp4FormatType(uint32_t format) {
    return traced(0x1B, format, 0, [&]() -> int32_t {
        DFM_SetMovRecType((format & 0xFF) != 0 ? 1 : 0);  // 1 AVC, 0 MPEG-4
        return FILE_CTRL_OK;
    });
}

void FILE_CTRL_SetRecDefinition(uint8_t drive, uint32_t definition) {
    traced(0x1C, drive, definition, [&]() -> int32_t {
        DFM_SetMovRecFormat((definition & 0xFF) != 0 ? 1 : 0);
        return FILE_CTRL_OK;
    });
}

void FILE_CTRL_RequestNotifyMountEvent() {
    traced(0x1D, 0, 0, []() -> int32_t {
        file_media_NotifyDriveStatus();
        return FILE_CTRL_OK;
    });
}

uint32_t FILE_CTRL_ReadDat(void* data, int32_t* out, uint32_t capacity) {
    return uint32_t(traced(0x16, word_of(data), word_of(out), [&]() -> int32_t {
        if (data == nullptr || out == nullptr) return int32_t(FILE_CTRL_ERR_PARAM);
        return int32_t(file_media_ReadDat(data, capacity, out));
    }));
}

uint32_t FILE_CTRL_RestartCache() {
    return uint32_t(traced(0x23, 0, 0, []() -> int32_t { return int32_t(file_img_RestartEngine(1)); }));
}

uint8_t FILE_CTRL_IsExistContentForNoMedia() {
    return uint8_t(traced(0x1F, 0, 0, []() -> int32_t { return file_img_GetContentWithoutMedium(); }));
}
