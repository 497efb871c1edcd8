// Request 19, deleting still images: one object, a list of objects, the images of one
// folder or of a whole drive. Each step is one remove-all of the file manager under a
// filter that spares read-only files, directories and names outside the DCF numbering;
// the DCF file manager then forgets what is gone, the print-order file is written again
// and the play position is set around the deleted objects. One deletion runs at a time,
// in the sub status DELETE; requests arriving meanwhile are parked or refused.
#include <cstring>

#include "fs/dfm/dfm_name.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img_engine.h"

namespace {

constexpr uint8_t kKindOne = 1;
constexpr uint8_t kKindMulti = 2;
constexpr uint8_t kKindFolder = 3;
constexpr uint8_t kKindAll = 4;
constexpr uint32_t kResultProtected = 13;
constexpr uint32_t kResultNothingLeft = 24;

// The internal record of request 19.
struct DeleteRecord {
    uint32_t object;      // kind 1
    DfmListHeader* list;  // kind 2: keys are object numbers
    uint8_t drive;        // kinds 3 and 4
    uint8_t kind;
    uint16_t folder;      // kind 3
    FileCtrlCallback callback;  // FileCtrlDone {request id, result}
};

// The running deletion (one at a time, file server task).
struct Deletion {
    DeleteRecord record;
    uint32_t id;
    uint8_t drive;        // drive code of the objects or folders deleted
    uint16_t folder;      // the folder of the step
    uint16_t file;        // the object of the step (kinds 1 and 2)
    uint32_t steps;
    uint32_t total;
    uint32_t last;        // the last step's result
    uint32_t current;     // the current object when the request began
    uint16_t folderCount; // kind 4: the drive's folders, in their order
    uint16_t folders[FILE_IMG_FOLDER_MAX];
};
Deletion s_del;
char s_path[FILE_CTRL_PATH_SIZE];

// The play position after the deletion (internal request 28): its answer completes it.
uint32_t s_repos_id;

bool img_delete_busy() { return s_del.record.kind != 0; }

FileCtrlNode* delete_node() {
    FileCtrlNode* node = nullptr;
    if (file_ctrl_FindReq(FILE_KEY_ID, s_del.id, &node) != FILE_CTRL_OK) return nullptr;
    return node;
}

void complete(uint32_t result) {
    uint32_t id = s_del.id;
    FileCtrlCallback callback = s_del.record.callback;
    if (FileCtrlNode* node = delete_node()) file_ctrl_FinishReq(node);
    file_ctrl_SetSubStatus(FILE_SUB_IDLE);
    s_del = Deletion{};
    s_repos_id = 0;
    file_ctrl_AnswerDone(callback, id, result);
    file_ctrl_ReplayParked();
}

void advance_progress() {
    uint32_t done = 0, total = 0;
    file_ctrl_GetProgressCounts(&done, &total);
    file_ctrl_SetProgress(done + 1, total);
}

// Image files of the DCF numbering: not read-only, not a directory or volume, digits at the
// name's characters 5 to 8. Every entry seen counts for the progress (kind 2 counts objects).
// Runs in the file manager's task while the file server waits for the step's answer.
int32_t image_filter(const char* name, uint8_t attr, void*) {
    if (s_del.record.kind != kKindMulti) advance_progress();
    return (attr & (0x01 | 0x08 | 0x10)) == 0 && file_img_IsDcfImageName(name) ? 1 : 0;
}

// The lower layers' completions (their tasks): only the responses are posted.
void img_delete_cb(const FmgrResult* r) {
    uint32_t data[2] = {uint32_t(r->result), uint32_t(r->value1)};
    file_ctrl_SendComplete(FILE_RES_DELETE_DONE, data, sizeof data, r->id);
}
void rmdir_cb(const FmgrResult* r) {
    uint32_t data[1] = {uint32_t(r->result)};
    file_ctrl_SendComplete(FILE_RES_RM_FOLDER, data, sizeof data, r->id);
}
void folder_prepared_cb(void* result) {
    const auto* r = static_cast<const DfmDirInitResult*>(result);
    uint32_t data[1] = {r->result};
    file_ctrl_SendComplete(FILE_RES_DELETE_FOLDER_INIT, data, sizeof data, r->operationId);
}

uint32_t start_remove() {
    FmgrRemoveAllParam p{s_path, image_filter, img_delete_cb};
    uint32_t count = 0;
    uint32_t handle = 0;
    int32_t lower = Fmgr_RemoveAll(&p, &count, &handle);
    if (lower != FMGR_OK) return file_ctrl_ConvResult(uint32_t(lower), 96);
    file_ctrl_SetReqHandle(FILE_KEY_ID, s_del.id, handle);
    return FILE_CTRL_OK;
}

// All files of one object.
uint32_t delete_object(uint32_t object) {
    uint8_t code = FILE_DRV_CODE_NONE;
    if (!file_img_SplitObjectNo(object, &code, &s_del.folder, &s_del.file) || code > 1) return FILE_CTRL_ERR_PARAM;
    s_del.drive = code;
    file_ctrl_SetReqValue(FILE_KEY_ID, s_del.id, object);
    DfmObjectId o = file_img_DfmObject(object);
    std::memset(s_path, 0, sizeof s_path);
    uint32_t r = file_ctrl_ConvResult(DFM_ObjGetObjectPath(&o, DFM_FILE_TYPE_OBJ_ALL, s_path), 44);
    return r != FILE_CTRL_OK ? r : start_remove();
}

// The image files of one folder ("/????????.*" under it).
uint32_t delete_folder(uint16_t folder) {
    s_del.folder = folder;
    file_ctrl_SetReqValue(FILE_KEY_ID, s_del.id, file_img_MakeObjectNo(s_del.drive, folder, 0));
    uint32_t r = file_img_FolderPattern(s_del.drive, folder, s_path);
    return r != FILE_CTRL_OK ? r : start_remove();
}

// The DCF file manager and the card's AV index forget the folder's objects that are gone
// from the card (the protected ones stay).
void forget_folder_objects(uint16_t folder) {
    DfmFolderId f{folder, s_del.drive};
    uint16_t low = 0, high = 0;
    if (DFM_DirGetObjectMinMaxNumber(&f, &low, &high) != DFM_ERR_OK) return;
    for (uint32_t file = low; file != 0 && file <= high; ++file) {
        DfmObjectId o{folder, uint16_t(file), s_del.drive};
        uint8_t protect = 0;
        if (DFM_ObjGetObjectProtect(&o, &protect) == DFM_ERR_OK && protect == 0) {
            DFM_ObjDeleteObject(&o);
            file_img_RemoveStill(folder, uint16_t(file));
            file_img_FreeCacheOfObject(file_img_MakeObjectNo(s_del.drive, folder, uint16_t(file)));
        }
    }
}

bool list_object(uint32_t position, uint32_t* object) {
    return file_img_ListObjectAt(s_del.record.list, position, object);
}

void final_phase();

// One step ended: the next object or folder, or the final phase.
void img_delete_next_step(uint32_t result) {
    ++s_del.steps;
    s_del.last = result;
    if (result != FILE_CTRL_OK && result != kResultNothingLeft) return complete(result);
    if (s_del.steps >= s_del.total) return final_phase();
    uint32_t r = FILE_CTRL_ERR_PARAM;
    if (s_del.record.kind == kKindMulti) {
        uint32_t object = 0;
        r = list_object(s_del.steps, &object) ? delete_object(object) : FILE_CTRL_ERR_PARAM;
    } else if (s_del.record.kind == kKindAll) {
        r = delete_folder(s_del.folders[s_del.steps]);
    }
    if (r != FILE_CTRL_OK) complete(r);
}

// The restart's answer goes to the response the format's restart uses; its handler hands
// a deletion's answer back here.
void restart_cb(void* result) {
    const auto* r = static_cast<const DfmStartResult*>(result);
    file_log_TraceDfmDone(0x8F000009, r->result);
    file_ctrl_SendComplete(FILE_RES_RESTART_DFM, r, sizeof *r, r->operationId);
}

void dpof_written_cb(void* result) {
    const auto* r = static_cast<const DfmDpofDoneResult*>(result);
    uint32_t data[1] = {r->result};
    file_ctrl_SendComplete(FILE_RES_DPOF_UPDATE, data, sizeof data, r->operationId);
}

// The print-order file follows the deletion: the DCF file manager dropped the jobs of the
// deleted objects and writes the file again.
void update_print_order(FileCtrlCont after) {
    file_ctrl_SetReqCont(FILE_KEY_ID, s_del.id, after);
    DfmDpofWriteParam p{file_ctrl_ToDfmDrive(s_del.drive), file_ctrl_ToDpofDateForm(file_setting_GetDateImprint()),
                        dpof_written_cb};
    uint32_t handle = 0;
    uint32_t r = file_ctrl_ConvResult(DFM_DpofWrite(&p, &handle), 52);
    if (r != FILE_CTRL_OK) return complete(r);
    file_ctrl_SetReqHandle(FILE_KEY_ID, s_del.id, handle);
}

void repositioned(const void* completion) {
    const auto* done = static_cast<const FileImgPlayFolderDone*>(completion);
    if (done == nullptr || !img_delete_busy() || done->id != s_repos_id) return;
    // The deletion itself succeeded; a folder left without images is no failure of it.
    complete(FILE_CTRL_OK);
}

void reposition(uint8_t mode) {
    FileImgInitPlayFolderReq req{s_del.file, s_del.folder, s_del.drive, mode, repositioned};
    if (file_img_SendInitPlayFolder(&req, &s_repos_id) != FILE_CTRL_OK) complete(FILE_CTRL_OK);
}

// After the print-order file (site 95).
void after_print_order(uint32_t result, uint32_t) {
    if (result != FILE_CTRL_OK) return complete(result);
    uint32_t current = s_del.current;
    bool same_drive = file_img_ObjectDriveCode(current) == s_del.drive;
    switch (s_del.record.kind) {
    case kKindOne:
        if (same_drive && file_img_ObjectFolder(current) == s_del.folder && file_img_ObjectFile(current) == s_del.file) {
            return reposition(2);
        }
        return complete(FILE_CTRL_OK);
    case kKindMulti:
        if (current == 0) return complete(FILE_CTRL_OK);
        s_del.folder = file_img_ObjectFolder(current);
        s_del.file = file_img_ObjectFile(current);
        s_del.drive = file_img_ObjectDriveCode(current);
        return reposition(2);
    case kKindFolder:
        if (same_drive && file_img_ObjectFolder(current) == s_del.folder) {
            s_del.file = 0;
            return reposition(1);
        }
        return complete(FILE_CTRL_OK);
    default:
        return complete(FILE_CTRL_OK);
    }
}

void final_phase() {
    switch (s_del.record.kind) {
    case kKindFolder:
        if (s_del.last == kResultNothingLeft) return complete(FILE_CTRL_ERR_PARAM);
        return update_print_order(after_print_order);
    case kKindAll: {
        // The DCF file manager starts again on the drive: recording and play folders anew.
        uint32_t handle = 0;
        uint32_t r = file_ctrl_DFMStart(s_del.drive, 0, restart_cb, &handle);
        if (r != FILE_CTRL_OK) return update_print_order(after_print_order);
        file_ctrl_SetReqHandle(FILE_KEY_ID, s_del.id, handle);
        return;
    }
    default:
        return update_print_order(after_print_order);
    }
}

uint32_t medium_ready(uint8_t drive) {
    uint32_t check = file_img_CheckMedium(drive);
    return (check & 0xFFFF) == FILE_CTRL_OK ? FILE_CTRL_OK : check;
}

// The deletion proper, once the play folder is prepared.
void start_kind() {
    const DeleteRecord& rec = s_del.record;
    uint32_t r = FILE_CTRL_OK;
    switch (rec.kind) {
    case kKindOne: {
        uint8_t code = file_img_ObjectDriveCode(rec.object);
        if (code > 1) return complete(FILE_CTRL_ERR_PARAM);
        if ((r = medium_ready(code)) != FILE_CTRL_OK) return complete(r);
        DfmObjectId o = file_img_DfmObject(rec.object);
        uint8_t protect = 0;
        r = file_ctrl_ConvResult(DFM_ObjGetObjectProtect(&o, &protect), 45);
        if (r != FILE_CTRL_OK) return complete(r);
        if (protect != 0) return complete(kResultProtected);
        file_ctrl_SetProgress(0, 1);
        s_del.total = 1;
        r = delete_object(rec.object);
        break;
    }
    case kKindMulti: {
        uint16_t capacity = 0, used = 0;
        uint32_t first = 0;
        if (rec.list == nullptr || DFM_ListGetListCnt(rec.list, &capacity, &used) != DFM_ERR_OK || capacity == 0 ||
            used == 0 || !list_object(0, &first)) {
            return complete(FILE_CTRL_ERR_PARAM);
        }
        file_ctrl_SetProgress(0, used);
        s_del.total = used;
        r = delete_object(first);
        break;
    }
    case kKindFolder: {
        if (rec.drive > 1) return complete(FILE_CTRL_ERR_PARAM);
        if ((r = medium_ready(rec.drive)) != FILE_CTRL_OK) return complete(r);
        s_del.drive = rec.drive;
        DfmFolderId f{rec.folder, rec.drive};
        uint16_t count = 0;
        r = file_ctrl_ConvResult(DFM_DirGetObjectCount(&f, &count), 42);
        if (r != FILE_CTRL_OK) return complete(r);
        file_ctrl_SetProgress(0, count);
        s_del.total = 1;
        r = delete_folder(rec.folder);
        break;
    }
    default: {
        if (rec.drive > 1) return complete(FILE_CTRL_ERR_PARAM);
        if ((r = medium_ready(rec.drive)) != FILE_CTRL_OK) return complete(r);
        s_del.drive = rec.drive;
        uint16_t folders = 0;
        r = file_ctrl_ConvResult(DFM_GetDirCount(rec.drive, &folders), 40);
        if (r != FILE_CTRL_OK) return complete(r);
        if (folders == 0) return complete(FILE_CTRL_OK);
        uint32_t files = 0;
        uint16_t delivered = 0;
        r = file_ctrl_ConvResult(DFM_GetObjCount(rec.drive, &files), 39);
        if (r == FILE_CTRL_OK) r = file_img_ListDriveFolders(rec.drive, s_del.folders, &delivered);
        if (r != FILE_CTRL_OK) return complete(r);
        if (delivered == 0) return complete(FILE_CTRL_OK);
        s_del.folderCount = delivered;
        file_ctrl_SetProgress(0, files);
        s_del.total = delivered;
        r = delete_folder(s_del.folders[0]);
        break;
    }
    }
    if (r != FILE_CTRL_OK) complete(r);
}

}  // namespace

bool file_img_IsDcfImageName(const char* name) {
    if (name == nullptr || std::strlen(name) < 8) return false;
    for (int i = 4; i < 8; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
}

uint32_t file_img_FolderPattern(uint8_t drive, uint16_t folder, char* path) {
    DfmFolderId f{folder, drive};
    std::memset(path, 0, FILE_CTRL_PATH_SIZE);
    uint32_t r = file_ctrl_ConvResult(DFM_DirGetDirPath(&f, path), 41);
    if (r != FILE_CTRL_OK) return r;
    size_t n = std::strlen(path);
    const char* pattern = n > 0 && path[n - 1] == '/' ? "????????.*" : "/????????.*";
    if (n + std::strlen(pattern) + 1 > FILE_CTRL_PATH_SIZE) return FILE_CTRL_ERR_PARAM;
    std::strcat(path, pattern);
    return FILE_CTRL_OK;
}

uint32_t file_img_ListDriveFolders(uint8_t drive, uint16_t* folders, uint16_t* count) {
    *count = 0;
    uint16_t total = 0, low = 0, high = 0;
    uint32_t r = file_ctrl_ConvResult(DFM_GetDirCount(drive, &total), 40);
    if (r != FILE_CTRL_OK || total == 0) return r;
    r = file_ctrl_ConvResult(DFM_GetFolderMinMaxNumber(drive, &low, &high), 38);
    if (r != FILE_CTRL_OK) return r;
    DfmDirInfoParam p{low, drive, 0, total > FILE_IMG_FOLDER_MAX ? FILE_IMG_FOLDER_MAX : total};
    DfmFolderId found[FILE_IMG_FOLDER_MAX];
    uint16_t delivered = 0;
    r = file_ctrl_ConvResult(DFM_DirGetDirInfo(&p, found, &delivered), 37);
    if (r != FILE_CTRL_OK) return r;
    for (uint16_t i = 0; i < delivered && i < FILE_IMG_FOLDER_MAX; ++i) folders[i] = found[i].folder;
    *count = delivered < FILE_IMG_FOLDER_MAX ? delivered : FILE_IMG_FOLDER_MAX;
    return FILE_CTRL_OK;
}

bool file_img_ListObjectAt(DfmListHeader* list, uint32_t position, uint32_t* object) {
    uint32_t first = 0, last = 0;
    if (list == nullptr || position > 0x7FFF) return false;
    if (DFM_ListGetMinMaxNumber(list, &first, &last) != DFM_ERR_OK) return false;
    uint16_t got = 0;
    return DFM_ListGetKeyWordInfo(list, first, int16_t(position), 1, object, &got) == DFM_ERR_OK && got == 1;
}

void file_img_DeleteReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<DeleteRecord>(msg);
    if (img_delete_busy()) return file_ctrl_AnswerDone(rec.callback, msg->id, FILE_CTRL_ERR_STATE);
    FileCtrlNode* node = nullptr;
    s_del = Deletion{};
    s_del.record = rec;
    s_del.id = msg->id;
    file_ctrl_SetSubStatus(FILE_SUB_DELETE);
    if (file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) return complete(FILE_CTRL_ERR_NG);
    if (rec.kind < kKindOne || rec.kind > kKindAll) return complete(FILE_CTRL_ERR_PARAM);
    file_ctrl_SetProgressOwner(msg->id);
    file_ctrl_SetProgress(0, 0);
    // The current object's folder is made ready for play first (its object lists are what
    // the list and protect checks read); without a current object the deletion goes on.
    s_del.current = file_img_GetCurrentObjectRaw();
    uint8_t code = FILE_DRV_CODE_NONE;
    uint16_t folder = 0;
    if (s_del.current != 0 && file_img_SplitObjectNo(s_del.current, &code, &folder, nullptr) && code <= 1 &&
        folder != 0) {
        uint32_t r = file_ctrl_SendForlderInitReq(code, folder, DFM_LOCK_KIND_PLAY, folder_prepared_cb, msg->id);
        if (r == FILE_CTRL_OK) return;
        return complete(r);
    }
    s_del.current = 0;
    start_kind();
}

void file_img_DeleteRefusal(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<DeleteRecord>(msg);
    file_ctrl_AnswerDone(rec.callback, msg->id, FILE_CTRL_ERR_STATE);
}

// Response 0x8023 (site 99).
void file_img_DeleteFolderInitDone(const FileCtrlMsg* msg) {
    FileCtrlNode* node = nullptr;
    if (!img_delete_busy() || file_ctrl_FindReq(FILE_KEY_HANDLE, msg->id, &node) != FILE_CTRL_OK || node == nullptr) return;
    uint32_t lower = 0;
    std::memcpy(&lower, msg->record, sizeof lower);
    uint32_t r = file_ctrl_ConvResult(lower, 99);
    if (r != FILE_CTRL_OK) return complete(r);
    start_kind();
}

// Response 0x800A (site 96): one remove-all is over.
void file_img_DeleteDone(const FileCtrlMsg* msg) {
    FileCtrlNode* node = nullptr;
    if (!img_delete_busy() || file_ctrl_FindReq(FILE_KEY_HANDLE, msg->id, &node) != FILE_CTRL_OK || node == nullptr) return;
    uint32_t data[2];
    std::memcpy(data, msg->record, sizeof data);
    uint32_t result = file_ctrl_ConvResult(data[0], 96);
    if (result != FILE_CTRL_OK && result != kResultNothingLeft) return complete(result);
    // A cancel cannot stop a removal the file manager has begun: what it removed is
    // forgotten first, then the deletion ends with the cancel.
    uint32_t next = node->cancel != 0 ? FILE_CTRL_ERR_CANCEL : result;
    switch (s_del.record.kind) {
    case kKindMulti:
        advance_progress();
        [[fallthrough]];
    case kKindOne: {
        // The object is forgotten unless some of its files were spared (read-only).
        DfmObjectId o{s_del.folder, s_del.file, s_del.drive};
        uint8_t protect = 0;
        bool gone = DFM_ObjGetObjectProtect(&o, &protect) == DFM_ERR_OK && protect == 0;
        if (gone && DFM_ObjDeleteObject(&o) != DFM_ERR_OK) {
            file_log_ErrHook(FILE_CTRL_ERR_NG, FILE_REQ_DELETE, 0, 45);
        }
        if (gone) file_img_RemoveStill(s_del.folder, s_del.file);
        file_img_FreeCacheOfObject(file_img_MakeObjectNo(s_del.drive, s_del.folder, s_del.file));
        if (s_del.record.kind == kKindOne) file_ctrl_SetProgress(1, 1);
        return img_delete_next_step(next);
    }
    case kKindFolder:
        forget_folder_objects(s_del.folder);
        return img_delete_next_step(next);
    default: {
        forget_folder_objects(s_del.folder);
        if (next == FILE_CTRL_ERR_CANCEL) return complete(next);  // the folder stays, as the card has it
        DfmFolderId f{s_del.folder, s_del.drive};
        std::memset(s_path, 0, sizeof s_path);
        uint32_t r = file_ctrl_ConvResult(DFM_DirGetDirPath(&f, s_path), 41);
        if (r != FILE_CTRL_OK) return complete(r);
        size_t n = std::strlen(s_path);
        if (n > 1 && s_path[n - 1] == '/') s_path[n - 1] = '\0';
        FmgrPathParam p{s_path, rmdir_cb};
        uint32_t handle = 0;
        r = file_ctrl_ConvResult(uint32_t(Fmgr_Rmdir(&p, &handle)), 97);
        if (r != FILE_CTRL_OK) return complete(r);
        file_ctrl_SetReqHandle(FILE_KEY_ID, s_del.id, handle);
        return;
    }
    }
}

// Response 0x8012 (site 97): a folder of a drive-wide deletion was removed, or kept files
// it must keep (read-only or outside the numbering): counted done either way.
void file_img_RmFolderDone(const FileCtrlMsg* msg) {
    FileCtrlNode* node = nullptr;
    if (!img_delete_busy() || file_ctrl_FindReq(FILE_KEY_HANDLE, msg->id, &node) != FILE_CTRL_OK || node == nullptr) return;
    uint32_t lower = 0;
    std::memcpy(&lower, msg->record, sizeof lower);
    if (lower == uint32_t(FMGR_OK)) {
        DfmFolderId f{s_del.folder, s_del.drive};
        DFM_DirDeleteDir(&f);
    } else {
        file_log_ErrHook(kResultProtected, FILE_REQ_DELETE, 0, 97);
    }
    img_delete_next_step(node->cancel != 0 ? FILE_CTRL_ERR_CANCEL : FILE_CTRL_OK);
}

// Response 0x8013: the print-order file is written; the node's continuation goes on.
void file_img_UpdateDpofDone(const FileCtrlMsg* msg) {
    FileCtrlNode* node = nullptr;
    if (file_ctrl_FindReq(FILE_KEY_HANDLE, msg->id, &node) != FILE_CTRL_OK || node == nullptr) return;
    uint32_t lower = 0;
    std::memcpy(&lower, msg->record, sizeof lower);
    uint32_t r = file_ctrl_ConvResult(lower, 95);
    FileCtrlCont cont = node->cont;
    if (cont != nullptr) cont(r, node->id);
}

// The DCF file manager's restart after a drive-wide deletion (response 0x8015, site 35).
void file_img_DeleteRestartDone(const DfmStartResult* res) {
    if (!img_delete_busy()) return;
    if (file_ctrl_ConvResult(res->result, 35) == FILE_CTRL_OK) file_img_TakeStartResult(res);
    update_print_order(after_print_order);
}


namespace {
int32_t post_delete(const DeleteRecord& rec, uint32_t* id, uint16_t trace, uint32_t word1, uint32_t word2) {
    static_assert(sizeof(DeleteRecord) <= FILE_CTRL_RECORD_SIZE, "the delete record fits the message");
    return file_ctrl_PostTraced(trace, word1, word2, FILE_REQ_DELETE, &rec, sizeof rec, id);
}
}  // namespace

int32_t FILE_CTRL_DeleteOneImage(const FileCtrlDeleteOneReq* req, uint32_t* id) {
    if (req == nullptr || req->callback == nullptr) return FILE_CTRL_ERR_PARAM;
    return post_delete(DeleteRecord{req->object, nullptr, 0, kKindOne, 0, req->callback}, id, 0x8004, req->object,
                       kKindOne);
}

int32_t FILE_CTRL_DeleteMultiImage(const FileCtrlDeleteMultiReq* req, uint32_t* id) {
    if (req == nullptr || req->callback == nullptr || req->list == nullptr) return FILE_CTRL_ERR_PARAM;
    return post_delete(DeleteRecord{0, req->list, 0, kKindMulti, 0, req->callback}, id, 0x8005, 0, kKindMulti);
}

int32_t FILE_CTRL_DeleteFolderImage(const FileCtrlDeleteFolderReq* req, uint32_t* id) {
    if (req == nullptr || req->callback == nullptr || req->drive > 1) return FILE_CTRL_ERR_PARAM;
    return post_delete(DeleteRecord{0, nullptr, req->drive, kKindFolder, req->folder, req->callback}, id, 0x8006,
                       req->drive, req->folder);
}

int32_t FILE_CTRL_DeleteAllImage(const FileCtrlDeleteAllReq* req, uint32_t* id) {
    if (req == nullptr || req->callback == nullptr || req->drive > 1) return FILE_CTRL_ERR_PARAM;
    return post_delete(DeleteRecord{0, nullptr, req->drive, kKindAll, 0, req->callback}, id, 0x8007, req->drive,
                       kKindAll);
}
