// Object numbers: their layout, the current object, play folder and recording folder with
// their backup, the kept numbers of the other object kinds, new numbers and their
// cancellation, the object-list requests, the folder assignments, the initial play folder
// and the folder and object queries.
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "app/sys/sys_rtc.h"
#include "fs/dfm/dfm.h"
#include "fs/file_ctrl/file_ctrl_local.h"

namespace {

constexpr uint16_t kFolderMin = 100;
constexpr uint16_t kFolderMax = 999;
constexpr uint16_t kFileMax = 9999;
constexpr uint16_t kListSize = 25;

uint32_t s_current;       // "gFileIMG_CurrentObjNo"
uint32_t s_play_folder;   // object >> 14
uint32_t s_rec_folder;
uint32_t s_backup_current;
uint32_t s_backup_play;
uint32_t s_backup_rec;

uint32_t s_kept[3];        // kinds 2, 4, 8
uint8_t s_kept_status[3];  // kinds 2 and 8 use theirs
uint8_t s_content_without_medium;

DfmObjectEntry s_list[kListSize];
bool s_list_busy;

// Assign play folder waits for its internal request 28.
uint32_t s_play_folder_req;  // request 13's id
uint32_t s_play_folder_init; // the id of the request 28 it posted

struct ObjectLock {
    ObjectLock() { CMN_WaiSem(FILE_CTRL_SEM_OBJECT); }
    ~ObjectLock() { CMN_SigSem(FILE_CTRL_SEM_OBJECT); }
    ObjectLock(const ObjectLock&) = delete;
    ObjectLock& operator=(const ObjectLock&) = delete;
};

int kept_index(uint8_t kind) { return kind == 2 ? 0 : kind == 4 ? 1 : kind == 8 ? 2 : -1; }

uint32_t drive_bits(uint8_t code) {
    return code == 0 ? FILE_CTRL_OBJ_DRIVE0 : code == 1 ? FILE_CTRL_OBJ_DRIVE1 : code == 16 ? FILE_CTRL_OBJ_MEDIUM16 : 0;
}


bool folder_exists(uint8_t drive, uint16_t folder) {
    DfmFolderId f{folder, drive};
    uint16_t status = 0;
    uint32_t irregular = 0;
    return DFM_DirGetDirStatus(&f, &status) == DFM_ERR_OK && status != 0 &&
           DFM_DirGetDirRegular(&f, &irregular) == DFM_ERR_OK && irregular == 0;
}

uint16_t folder_objects(uint8_t drive, uint16_t folder) {
    DfmFolderId f{folder, drive};
    uint16_t count = 0;
    if (DFM_DirGetObjectCount(&f, &count) != DFM_ERR_OK) return 0;
    return count;
}

// The first folder with objects from `start` on (included or not), upwards or downwards.
uint16_t find_folder(uint8_t drive, uint16_t start, bool up, bool include_start) {
    int step = up ? 1 : -1;
    int f = include_start ? start : start + step;
    for (; f >= kFolderMin && f <= kFolderMax; f += step) {
        if (folder_exists(drive, uint16_t(f)) && folder_objects(drive, uint16_t(f)) > 0) return uint16_t(f);
    }
    return 0;
}

// The next existing folder after `from` in a direction; 0 when none.
uint16_t next_existing(uint8_t drive, uint16_t from, bool up) {
    int step = up ? 1 : -1;
    for (int f = from + step; f >= kFolderMin && f <= kFolderMax; f += step)
        if (folder_exists(drive, uint16_t(f))) return uint16_t(f);
    return 0;
}

// The folder `step` folders away from a folder object, as the DCF file manager counts.
uint32_t folder_away(uint32_t base, int32_t step, uint16_t* folder) {
    uint8_t code = file_img_ObjectDriveCode(base);
    if (code > 1) return FILE_CTRL_ERR_PARAM;
    DfmDirInfoParam p{file_img_ObjectFolder(base), code, int16_t(step), 1};
    DfmFolderId out{};
    uint16_t delivered = 0;
    uint32_t r = file_ctrl_ConvResult(DFM_DirGetDirInfo(&p, &out, &delivered), 16);
    if (r != FILE_CTRL_OK) return r;
    if (delivered == 0) return FILE_CTRL_ERR_UNSUPPORTED;
    *folder = out.folder;
    return FILE_CTRL_OK;
}

void dfm_list_cb(uint16_t response, void* result) {
    const auto* r = static_cast<const DfmObjInfoResult*>(result);
    uint32_t data[2] = {r->count, r->result};
    file_log_TraceDfmDone(0x8F00000A, r->result);
    file_ctrl_SendComplete(response, data, sizeof data, r->operationId);
}
void object_list_cb(void* result) { dfm_list_cb(FILE_RES_OBJECT_LIST, result); }
void play_object_cb(void* result) { dfm_list_cb(FILE_RES_PLAY_OBJECT, result); }

void folder_init_cb(uint16_t response, void* result) {
    const auto* r = static_cast<const DfmDirInitResult*>(result);
    file_log_TraceDfmDone(0x8F00000A, r->result);
    uint32_t data[1] = {r->result};
    file_ctrl_SendComplete(response, data, sizeof data, r->operationId);
}
void rec_folder_init_cb(void* result) { folder_init_cb(FILE_RES_REC_FOLDER_INIT, result); }
void play_folder_init_cb(void* result) { folder_init_cb(FILE_RES_PLAY_FOLDER_RANGE, result); }

// The response of a list or folder step: its node and the mapped result.
FileCtrlNode* obj_node_of(const FileCtrlMsg* msg) {
    FileCtrlNode* node = nullptr;
    if (file_ctrl_FindReq(FILE_KEY_HANDLE, msg->id, &node) != FILE_CTRL_OK) return nullptr;
    return node;
}

void answer_play_folder(const FileImgInitPlayFolderReq& req, uint32_t id, uint32_t result) {
    FileImgPlayFolderDone done{req.driveCode, id, result};
    if (req.callback != nullptr) req.callback(&done);
}

// Request 13's end: request 28 for its folder has answered.
void play_folder_assigned(const void* completion) {
    const auto* done = static_cast<const FileImgPlayFolderDone*>(completion);
    if (done->id != s_play_folder_init) return;
    FileCtrlNode* node = nullptr;
    if (file_ctrl_FindReq(FILE_KEY_ID, s_play_folder_req, &node) != FILE_CTRL_OK) return;
    auto rec = file_ctrl_RecordOf<FileCtrlStepReq>(node->record);
    uint32_t id = node->id;
    s_play_folder_req = s_play_folder_init = 0;
    file_ctrl_FinishReq(node);
    file_ctrl_AnswerObject(rec.callback, done->result == FILE_CTRL_OK ? file_img_GetCurrentObjectRaw() : 0, id,
                           done->result);
}

}  // namespace

// ---- numbers ---------------------------------------------------------------------------------------

uint32_t file_img_MakeObjectNo(uint8_t drive_code, uint16_t folder, uint16_t file) {
    return drive_bits(drive_code) | (uint32_t(folder & FILE_CTRL_OBJ_FOLDER_MASK) << FILE_CTRL_OBJ_FOLDER_SHIFT) |
           (file & FILE_CTRL_OBJ_FILE_MASK);
}

bool file_img_SplitObjectNo(uint32_t object, uint8_t* drive_code, uint16_t* folder, uint16_t* file) {
    uint32_t m = object & FILE_CTRL_OBJ_MEDIUM_MASK;
    uint8_t code = m == 0 ? FILE_DRV_CODE_NONE
                   : m == FILE_CTRL_OBJ_DRIVE0 ? 0
                   : m == FILE_CTRL_OBJ_DRIVE1 ? 1
                   : m == FILE_CTRL_OBJ_MEDIUM16 ? FILE_DRV_CODE_MEDIUM16
                                                 : 0xFE;
    if (drive_code != nullptr) *drive_code = code;
    if (folder != nullptr) *folder = file_img_ObjectFolder(object);
    if (file != nullptr) *file = file_img_ObjectFile(object);
    return code != 0xFE;
}

uint8_t file_img_DriveIndex(uint32_t object) {
    uint8_t code = 0;
    if (!file_img_SplitObjectNo(object, &code, nullptr, nullptr)) return 255;
    return code == 0 ? 0 : code == 1 ? 1 : code == FILE_DRV_CODE_MEDIUM16 ? 3 : 4;
}

DfmObjectId file_img_DfmObject(uint32_t object) {
    uint8_t code = file_img_ObjectDriveCode(object);
    return DfmObjectId{file_img_ObjectFolder(object), file_img_ObjectFile(object), uint8_t(code <= 1 ? code : 2)};
}

// ---- current values ---------------------------------------------------------------------------------

void file_img_SetCurrentObject(uint8_t drive_code, uint16_t folder, uint16_t file) {
    ObjectLock lock;
    s_current = file_img_MakeObjectNo(drive_code, folder, file);
}

uint32_t file_img_GetCurrentObjectRaw() {
    ObjectLock lock;
    return s_current;
}

void file_img_SetPlayFolder(uint8_t drive_code, uint16_t folder) {
    ObjectLock lock;
    s_play_folder = file_img_MakeObjectNo(drive_code, folder, 0) >> FILE_CTRL_OBJ_FOLDER_SHIFT;
}

uint32_t file_img_GetPlayFolder() {
    ObjectLock lock;
    return s_play_folder;
}

void file_img_SetRecFolder(uint8_t drive_code, uint16_t folder) { s_rec_folder = file_img_MakeObjectNo(drive_code, folder, 0); }
uint32_t file_img_GetRecFolder() { return s_rec_folder; }
uint8_t file_img_RecDfmDrive() {
    const uint8_t code = file_img_ObjectDriveCode(s_rec_folder);
    return file_ctrl_ToDfmDrive(code <= 1 ? code : 0);
}
void file_img_ClearRecFolder() { s_rec_folder = 0; }

uint32_t file_img_GetRecFolderObject(uint32_t* object) {
    if (object == nullptr) return FILE_CTRL_ERR_PARAM;
    uint32_t rec = s_rec_folder;
    if (file_img_ObjectFolder(rec) != 0) {
        *object = rec;
        return FILE_CTRL_OK;
    }
    uint8_t code = file_img_ObjectDriveCode(rec);
    uint16_t low = 0, high = 0;
    if (code > 1 || DFM_GetFolderMinMaxNumber(code, &low, &high) != DFM_ERR_OK || low == 0) {
        return FILE_CTRL_ERR_UNSUPPORTED;
    }
    *object = file_img_MakeObjectNo(code, low, 0);
    return FILE_CTRL_OK;
}

void file_img_BackupCurrent() {
    ObjectLock lock;
    s_backup_current = s_current;
    s_backup_play = s_play_folder;
    s_backup_rec = s_rec_folder;
}

void file_img_RestoreCurrent() {
    ObjectLock lock;
    s_current = s_backup_current;
    s_play_folder = s_backup_play;
    s_rec_folder = s_backup_rec;
    s_backup_current = s_backup_play = s_backup_rec = 0;
}

void file_img_ClearCurrent() {
    ObjectLock lock;
    s_current = s_play_folder = s_rec_folder = 0;
    s_backup_current = s_backup_play = s_backup_rec = 0;
}

void file_img_DumpCurrent() {
    struct Row {
        const char* name;
        uint32_t value;
        bool folder;
    };
    const Row rows[] = {
        {"gFileIMG_CurrentObjNo", s_current, false},       {"gFileIMG_CurrentPlayFolder", s_play_folder, true},
        {"gFileIMG_CurrentRecFolder", s_rec_folder, false}, {"gFileIMG_BackupObjNo", s_backup_current, false},
        {"gFileIMG_BackupPlayFolder", s_backup_play, true}, {"gFileIMG_BackupRecFolder", s_backup_rec, false},
    };
    for (const Row& r : rows) {
        uint32_t v = r.folder ? r.value << FILE_CTRL_OBJ_FOLDER_SHIFT : r.value;
        std::printf("- %-30s: 0x%08x ( %04d-%04d )\n", r.name, unsigned(v), int(file_img_ObjectFolder(v)),
                    int(file_img_ObjectFile(v)));
    }
}

void file_img_TakeStartResult(const DfmStartResult* result) {
    uint8_t rec_code = result->rec.drive <= 1 ? result->rec.drive : FILE_DRV_CODE_NONE;
    uint8_t play_code = result->play.drive <= 1 ? result->play.drive : FILE_DRV_CODE_NONE;
    file_img_SetRecFolder(rec_code, result->rec.folder);
    file_img_SetPlayFolder(play_code, result->play.folder);
    file_img_SetCurrentObject(play_code, result->play.folder, result->play.object);
}

// ---- kept numbers --------------------------------------------------------------------------------

void file_img_InitObjectNumbers() {
    file_img_ClearCurrent();
    s_kept[0] = file_img_MakeObjectNo(FILE_DRV_CODE_NONE, 3, kFileMax);
    s_kept[1] = file_img_MakeObjectNo(FILE_DRV_CODE_MEDIUM16, 2, kFileMax);
    s_kept[2] = file_img_MakeObjectNo(FILE_DRV_CODE_NONE, 1, kFileMax);
    s_kept_status[0] = s_kept_status[2] = 1;
    s_kept_status[1] = 0;
    s_content_without_medium = 0;
    s_list_busy = false;
    s_play_folder_req = s_play_folder_init = 0;
    file_ctrl_SetRelLock(FILE_RL_DCFNO_FULL, 0);
}

uint32_t file_img_GetKeptObjectNo(uint8_t kind) {
    int i = kept_index(kind);
    return i < 0 ? 0 : s_kept[i];
}

void file_img_SetKeptStatus(uint32_t object, uint8_t status) {
    if (object == s_kept[2]) {
        s_kept_status[2] = status;
        if (status == 2) s_content_without_medium = 1;
    } else if (object == s_kept[0]) {
        s_kept_status[0] = status;
    }
}

uint8_t file_img_GetKeptStatus(uint32_t object) {
    if (object == s_kept[2]) return s_kept_status[2];
    if (object == s_kept[0]) return s_kept_status[0];
    return 1;
}

uint8_t file_img_GetContentWithoutMedium() { return s_content_without_medium; }
void file_img_SetContentWithoutMedium(uint8_t flag) { s_content_without_medium = flag; }

void file_img_RecheckRemain() {
    uint32_t rec = s_rec_folder;
    uint8_t code = file_img_ObjectDriveCode(rec);
    if (code > 1) return;
    DfmFolderId f{file_img_ObjectFolder(rec), code};
    DfmDate today{};
    SysRtcDateTime now{};
    if (SYS_RTC_GetDateTime(&now) == 0) today = DfmDate{now.year, now.month, now.day};
    uint32_t count = 0;
    if (DFM_MediaGetRecordableCount(&f, &today, &count) == DFM_ERR_OK && count != 0) {
        file_ctrl_SetRelLock(FILE_RL_DCFNO_FULL, 0);
    }
}

// ---- new numbers (the callers' tasks) ----------------------------------------------------------

uint32_t file_img_GetNewObjectNo(uint8_t kind, FileCtrlDateTime* date, uint32_t* out) {
    if (date != nullptr) {
        *date = FileCtrlDateTime{};
        SysRtcDateTime now{};
        if (SYS_RTC_GetDateTime(&now) == 0) {
            *date = FileCtrlDateTime{now.year, now.month, now.day, now.hour, now.minute, now.second};
        }
    }
    int i = kept_index(kind);
    if (i >= 0) {
        uint32_t kept = s_kept[i];
        s_kept[i] = file_img_ObjectFile(kept) >= kFileMax ? (kept & ~FILE_CTRL_OBJ_FILE_MASK) | 1 : kept + 1;
        if (kind != 4) s_kept_status[i] = 1;
        *out = s_kept[i];
        return FILE_CTRL_OK;
    }
    if (kind != 1) return FILE_CTRL_ERR_PARAM;
    uint32_t rec = s_rec_folder;
    uint8_t code = file_img_ObjectDriveCode(rec);
    DfmFolderId f{file_img_ObjectFolder(rec), uint8_t(code <= 1 ? code : 2)};
    DfmDate d = date != nullptr ? DfmDate{date->year, date->month, date->day} : DfmDate{};
    DfmObjectId o{};
    uint32_t r = file_ctrl_ConvResult(DFM_ObjGetObjectNext(&f, &d, &o), 12);
    if (r == FILE_CTRL_ERR_NUMBER_FULL) file_ctrl_SetRelLock(FILE_RL_DCFNO_FULL, 1);
    if (r != FILE_CTRL_OK) return r;
    file_img_BackupCurrent();
    file_img_SetRecFolder(o.drive, o.folder);
    file_img_SetPlayFolder(o.drive, o.folder);
    file_img_SetCurrentObject(o.drive, o.folder, o.object);
    *out = file_img_MakeObjectNo(o.drive, o.folder, o.object);
    return FILE_CTRL_OK;
}

uint32_t file_img_CancelNewObjectNo(uint8_t kind, uint32_t object) {
    if (kept_index(kind) >= 0) return FILE_CTRL_OK;
    if (kind != 1) return FILE_CTRL_ERR_PARAM;
    DfmObjectId o = file_img_DfmObject(object);
    uint32_t r = file_ctrl_ConvResult(DFM_ObjCancelLastObject(&o), 240);
    if (r != FILE_CTRL_OK) return r;
    // A burst hands out several numbers before any is written. Only the newest one's
    // cancellation goes back to the values before it; an earlier one leaves the current
    // object (a later number of the burst) as it is.
    if (file_img_GetCurrentObjectRaw() == object) {
        bool kept = false;
        {
            ObjectLock lock;
            kept = s_backup_current != 0 || s_backup_rec != 0;
        }
        if (kept) file_img_RestoreCurrent();
        else file_img_SetCurrentObject(o.drive, o.folder, 0);
    }
    file_img_RecheckRemain();
    return FILE_CTRL_OK;
}

// ---- the object-list requests ---------------------------------------------------------------------

void file_img_GetObjectNoReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlGetObjectNoReq>(msg);
    auto answer = [&](uint32_t count, uint32_t result) {
        FileCtrlListDone done{rec.out, count, msg->id, result};
        if (rec.callback != nullptr) rec.callback(&done);
    };
    if (s_list_busy) return answer(0, FILE_CTRL_ERR_NG);
    FileCtrlNode* node = nullptr;
    if (file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) return answer(0, FILE_CTRL_ERR_NG);
    uint8_t code = file_img_ObjectDriveCode(rec.start);
    uint32_t objects = 0;
    uint32_t r = code <= 1 ? file_ctrl_ConvResult(DFM_GetObjCount(code, &objects), 21) : FILE_CTRL_ERR_PARAM;
    uint32_t count = rec.count < objects ? rec.count : objects;
    if (r == FILE_CTRL_OK && (count == 0 || rec.out == nullptr)) r = FILE_CTRL_ERR_PARAM;
    if (r == FILE_CTRL_OK) {
        node->value = count;
        s_list_busy = true;
        uint16_t batch = uint16_t(count < kListSize ? count : kListSize);
        r = file_ctrl_GetObjectList(rec.start, rec.offset, batch, s_list, object_list_cb, msg->id);
        if (r == FILE_CTRL_OK) return;
        s_list_busy = false;
    }
    file_ctrl_FinishReq(node);
    answer(0, r);
}

void file_img_GetObjectNoRes(const FileCtrlMsg* msg) {
    FileCtrlNode* node = obj_node_of(msg);
    if (node == nullptr) return;
    uint32_t data[2];
    std::memcpy(data, msg->record, sizeof data);
    uint32_t result = file_ctrl_ConvResult(data[1], 20);
    auto rec = file_ctrl_RecordOf<FileCtrlGetObjectNoReq>(node->record);
    uint32_t written = 0;
    uint32_t delivered = data[0] < kListSize ? data[0] : kListSize;
    // The entries are written only when they all fit the count asked for.
    if (result == FILE_CTRL_OK && delivered <= node->value) {
        for (uint32_t i = 0; i < delivered; ++i) {
            rec.out[i] = file_img_MakeObjectNo(s_list[i].drive, s_list[i].folder, s_list[i].object);
        }
        written = delivered;
    }
    s_list_busy = false;
    uint32_t id = node->id;
    file_ctrl_FinishReq(node);
    FileCtrlListDone done{rec.out, written, id, result};
    if (rec.callback != nullptr) rec.callback(&done);
}

void file_img_AssignPlayObjectReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlStepReq>(msg);
    if (s_list_busy) return file_ctrl_AnswerObject(rec.callback, 0, msg->id, FILE_CTRL_ERR_NG);
    FileCtrlNode* node = nullptr;
    if (file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) {
        return file_ctrl_AnswerObject(rec.callback, 0, msg->id, FILE_CTRL_ERR_NG);
    }
    s_list_busy = true;
    uint32_t r = file_ctrl_GetObjectList(file_img_GetCurrentObjectRaw(), int16_t(rec.step), 1, s_list, play_object_cb,
                                         msg->id);
    if (r == FILE_CTRL_OK) return;
    s_list_busy = false;
    file_ctrl_FinishReq(node);
    file_ctrl_AnswerObject(rec.callback, 0, msg->id, r);
}

void file_img_AssignPlayObjectMedia(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlStepReq>(msg);
    file_ctrl_AnswerObject(rec.callback, 0, msg->id, FILE_CTRL_ERR_UNSUPPORTED);
}

void file_img_PlayObjectRes(const FileCtrlMsg* msg) {
    FileCtrlNode* node = obj_node_of(msg);
    if (node == nullptr) return;
    uint32_t data[2];
    std::memcpy(data, msg->record, sizeof data);
    uint32_t result = file_ctrl_ConvResult(data[1], 22);
    auto rec = file_ctrl_RecordOf<FileCtrlStepReq>(node->record);
    uint32_t object = 0;
    if (result == FILE_CTRL_OK && data[0] >= 1) {
        const DfmObjectEntry& e = s_list[0];
        file_img_SetCurrentObject(e.drive, e.folder, e.object);
        file_img_SetPlayFolder(e.drive, e.folder);
        object = file_img_MakeObjectNo(e.drive, e.folder, e.object);
    } else if (result == FILE_CTRL_OK) {
        result = FILE_CTRL_ERR_UNSUPPORTED;
    }
    s_list_busy = false;
    uint32_t id = node->id;
    file_ctrl_FinishReq(node);
    file_ctrl_AnswerObject(rec.callback, object, id, result);
}

// ---- folder assignments ------------------------------------------------------------------------

namespace {

void rec_folder_config_done(const void* completion) {
    const auto* done = static_cast<const FileCtrlConfigDone*>(completion);
    FileCtrlNode* node = nullptr;
    if (file_ctrl_FindReq(FILE_KEY_ID, done->id, &node) != FILE_CTRL_OK) return;
    auto rec = file_ctrl_RecordOf<FileCtrlStepReq>(node->record);
    uint32_t object = done->result == FILE_CTRL_OK ? file_img_GetRecFolder() : 0;
    uint32_t result = done->result;
    if (result == FILE_CTRL_OK && file_img_ObjectFolder(object) == 0) result = FILE_CTRL_ERR_UNSUPPORTED;
    uint32_t id = node->id;
    file_ctrl_FinishReq(node);
    file_ctrl_AnswerObject(rec.callback, object, id, result);
}

}  // namespace

void file_img_AssignRecFolderReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlStepReq>(msg);
    FileCtrlNode* node = nullptr;
    if (file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) {
        return file_ctrl_AnswerObject(rec.callback, 0, msg->id, FILE_CTRL_ERR_NG);
    }
    uint32_t base = 0;
    uint16_t folder = 0;
    uint32_t r = file_img_GetRecFolderObject(&base);
    if (r == FILE_CTRL_OK) r = folder_away(base, rec.step, &folder);
    if (r == FILE_CTRL_OK) {
        uint8_t code = file_img_ObjectDriveCode(base);
        file_img_SetRecFolder(code, folder);
        r = file_ctrl_SendForlderInitReq(code, folder, DFM_LOCK_KIND_REC, rec_folder_init_cb, msg->id);
        if (r == FILE_CTRL_OK) return;
    }
    file_ctrl_FinishReq(node);
    file_ctrl_AnswerObject(rec.callback, 0, msg->id, r);
}

void file_img_RecFolderInitRes(const FileCtrlMsg* msg) {
    FileCtrlNode* node = obj_node_of(msg);
    if (node == nullptr) return;
    uint32_t lower = 0;
    std::memcpy(&lower, msg->record, 4);
    uint32_t r = file_ctrl_ConvResult(lower, 23);
    uint32_t rec_folder = file_img_GetRecFolder();
    if (r == FILE_CTRL_OK) {
        r = file_ctrl_WriteConfig(file_img_ObjectDriveCode(rec_folder), file_img_ObjectFolder(rec_folder), node->id,
                                  rec_folder_config_done);
        return;  // the write's callback answers, also an immediate failure
    }
    auto rec = file_ctrl_RecordOf<FileCtrlStepReq>(node->record);
    uint32_t id = node->id;
    file_ctrl_FinishReq(node);
    file_ctrl_AnswerObject(rec.callback, 0, id, r);
}

void file_img_AssignPlayFolderReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlStepReq>(msg);
    FileCtrlNode* node = nullptr;
    if (s_play_folder_req != 0 || file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) {
        return file_ctrl_AnswerObject(rec.callback, 0, msg->id, FILE_CTRL_ERR_NG);
    }
    uint32_t base = file_img_GetPlayFolder() << FILE_CTRL_OBJ_FOLDER_SHIFT;
    uint16_t folder = 0;
    uint32_t r = folder_away(base, rec.step, &folder);
    if (r == FILE_CTRL_OK) {
        FileImgInitPlayFolderReq init{0, folder, file_img_ObjectDriveCode(base), 1, play_folder_assigned};
        uint32_t init_id = 0;
        s_play_folder_req = msg->id;
        r = file_img_SendInitPlayFolder(&init, &init_id);
        if (r == FILE_CTRL_OK) {
            s_play_folder_init = init_id;
            return;
        }
        s_play_folder_req = 0;
    }
    file_ctrl_FinishReq(node);
    file_ctrl_AnswerObject(rec.callback, 0, msg->id, r);
}

uint32_t file_img_SendInitPlayFolder(const FileImgInitPlayFolderReq* req, uint32_t* id) {
    if (req == nullptr || id == nullptr) return FILE_CTRL_ERR_PARAM;
    *id = file_ctrl_NextRequestId();
    return uint32_t(file_ctrl_SendRequest(FILE_REQ_INIT_PLAY_FOLDER, req, sizeof *req, *id));
}

void file_img_InitPlayFolderReq(const FileCtrlMsg* msg) {
    auto req = file_ctrl_RecordOf<FileImgInitPlayFolderReq>(msg);
    uint8_t drive = req.driveCode;
    if (drive > 1) return answer_play_folder(req, msg->id, FILE_CTRL_ERR_PARAM);
    uint32_t objects = 0;
    if (DFM_GetObjCount(drive, &objects) != DFM_ERR_OK || objects == 0) {
        file_img_SetCurrentObject(drive, req.folder, 0);
        return answer_play_folder(req, msg->id, FILE_CTRL_OK);
    }
    uint16_t found = 0;
    bool last = false;
    uint16_t low = 0, high = 0;
    DFM_GetFolderMinMaxNumber(drive, &low, &high);
    switch (req.mode) {
    case 0:
        found = high != 0 ? find_folder(drive, high, false, true) : 0;
        last = true;
        break;
    case 1: {
        uint16_t start = req.folder;
        // A folder that holds images is the one; otherwise the search starts at the next
        // folder towards the highest (from below it) or the lowest.
        if (folder_objects(drive, req.folder) == 0 && folder_exists(drive, req.folder)) {
            uint16_t next = req.folder < high ? next_existing(drive, req.folder, true)
                                              : next_existing(drive, req.folder, false);
            if (next != 0) start = next;
        }
        if (start >= kFolderMin && start <= kFolderMax) {
            found = find_folder(drive, start, true, true);
            if (found == 0) found = find_folder(drive, start, false, true);
        }
        break;
    }
    case 2: {
        DfmObjectId here{req.folder, req.file, drive};
        DfmObjectId near{};
        bool has = folder_objects(drive, req.folder) > 0;
        if (has && DFM_ObjGetObjectCurrentNext(&here, 1, &near) == DFM_ERR_OK && near.object != 0) {
            file_img_SetCurrentObject(drive, req.folder, near.object);
            return answer_play_folder(req, msg->id, FILE_CTRL_OK);
        }
        found = find_folder(drive, req.folder, true, false);
        if (found == 0) {
            if (has && DFM_ObjGetObjectCurrentNext(&here, 0, &near) == DFM_ERR_OK && near.object != 0) {
                file_img_SetCurrentObject(drive, req.folder, near.object);
                return answer_play_folder(req, msg->id, FILE_CTRL_OK);
            }
            found = find_folder(drive, req.folder, false, false);
            last = true;
        }
        break;
    }
    default:
        return answer_play_folder(req, msg->id, FILE_CTRL_ERR_PARAM);
    }
    if (found == 0) return answer_play_folder(req, msg->id, FILE_CTRL_ERR_NG);
    FileCtrlNode* node = nullptr;
    if (file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) return answer_play_folder(req, msg->id, FILE_CTRL_ERR_NG);
    node->value = found;
    node->bytes[0] = last ? 1 : 0;
    uint32_t r = file_ctrl_SendForlderInitReq(drive, found, DFM_LOCK_KIND_PLAY, play_folder_init_cb, msg->id);
    if (r == FILE_CTRL_OK) return;
    file_ctrl_FinishReq(node);
    answer_play_folder(req, msg->id, r);
}

void file_img_PlayFolderRangeRes(const FileCtrlMsg* msg) {
    FileCtrlNode* node = obj_node_of(msg);
    if (node == nullptr) return;
    uint32_t lower = 0;
    std::memcpy(&lower, msg->record, 4);
    uint32_t r = file_ctrl_ConvResult(lower, 35);
    auto req = file_ctrl_RecordOf<FileImgInitPlayFolderReq>(node->record);
    uint16_t folder = uint16_t(node->value);
    if (r == FILE_CTRL_OK) {
        DfmFolderId f{folder, req.driveCode};
        uint16_t first = 0, last = 0;
        r = file_ctrl_ConvResult(DFM_DirGetObjectMinMaxNumber(&f, &first, &last), 43);
        if (r == FILE_CTRL_OK) {
            file_img_SetCurrentObject(req.driveCode, folder, node->bytes[0] == 1 ? last : first);
            file_img_SetPlayFolder(req.driveCode, folder);
        }
    }
    uint32_t id = node->id;
    file_ctrl_FinishReq(node);
    answer_play_folder(req, id, r);
}

// ---- queries (the callers' tasks) --------------------------------------------------------------------

uint32_t file_img_GetFolderInfo(uint8_t source, int16_t step, FileCtrlFolderInfo* info) {
    if (info == nullptr || source > 1) return FILE_CTRL_ERR_PARAM;
    *info = FileCtrlFolderInfo{};
    uint32_t base = 0;
    if (source == 1) {
        base = file_img_GetCurrentObjectRaw() & ~FILE_CTRL_OBJ_FILE_MASK;
        if (file_img_ObjectFolder(base) == 0) return FILE_CTRL_ERR_UNSUPPORTED;
    } else {
        uint32_t r = file_img_GetRecFolderObject(&base);
        if (r != FILE_CTRL_OK) return r;
    }
    uint16_t folder = 0;
    uint32_t r = folder_away(base, step, &folder);
    if (r != FILE_CTRL_OK) return r;
    DfmFolderId f{folder, file_img_ObjectDriveCode(base)};
    DfmDateTime date{};
    info->folderNo = folder;
    r = file_ctrl_ConvResult(DFM_DirCreationDate(&f, &date), 39);
    if (r == FILE_CTRL_OK) {
        info->date = FileCtrlDateTime{date.year, date.month, date.day, date.hour, date.minute, date.second};
        r = file_ctrl_ConvResult(DFM_DirGetObjectCount(&f, &info->objCount), 42);
    }
    if (r == FILE_CTRL_OK) r = file_ctrl_ConvResult(DFM_GetFolderIndex(&f, &info->position), 43);
    if (r == FILE_CTRL_OK) r = file_ctrl_ConvResult(DFM_DirGetDirName(&f, info->name), 41);
    return r;
}

uint32_t file_img_GetObjectInfo(uint32_t object, FileCtrlObjectInfo* info) {
    if (info == nullptr) return FILE_CTRL_ERR_PARAM;
    *info = FileCtrlObjectInfo{};
    DfmObjectId o = file_img_DfmObject(object);
    if (o.drive > 1) return FILE_CTRL_ERR_PARAM;
    info->fileNo = o.object;
    info->folderNo = o.folder;
    DfmFolderId f{o.folder, o.drive};
    uint32_t r = file_ctrl_ConvResult(DFM_DirGetObjectCount(&f, &info->folderObjCount), 42);
    if (r == FILE_CTRL_OK) r = file_ctrl_ConvResult(DFM_GetObjectIndex(&o, &info->position), 44);
    if (r == FILE_CTRL_OK) r = file_ctrl_ConvResult(DFM_ObjGetObjectType(&o, &info->kinds), 45);
    if (r != FILE_CTRL_OK) return r;
    // The size read failing ends the query without an error: the rest stays 0.
    if (DFM_ObjGetFileSize(&o, &info->size) != DFM_ERR_OK) return FILE_CTRL_OK;
    r = file_ctrl_ConvResult(DFM_ObjGetObjectProtect(&o, &info->attr), 46);
    if (r == FILE_CTRL_OK) r = file_ctrl_ConvResult(DFM_ObjGetObjectIndex(&o, &info->index), 47);
    return r;
}
