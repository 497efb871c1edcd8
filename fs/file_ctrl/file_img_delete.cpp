// Request 19, deleting still images, for one object and for the images of one folder: the
// object's files (or the folder's image files) go with one remove-all of the file manager
// under a filter that spares read-only files and directories; the DCF file manager then
// forgets the object, and the play position is set again around the deleted object.
#include <cstring>

#include "fs/dfm/dfm_name.h"
#include "fs/file_ctrl/file_ctrl_local.h"

namespace {

constexpr uint8_t kKindOne = 1;
constexpr uint8_t kKindFolder = 3;
constexpr uint32_t kResultProtected = 13;
constexpr uint32_t kResultNothingLeft = 24;

// The internal record of request 19.
struct DeleteRecord {
    uint32_t object;   // kind 1
    uint8_t drive;     // kind 3
    uint8_t kind;
    uint16_t folder;   // kind 3
    FileCtrlCallback callback;  // FileCtrlDone {request id, result}
};

// The running deletion (one at a time, file server task).
struct Deletion {
    DeleteRecord record;
    uint32_t id;
    uint8_t drive_code;
    uint16_t folder;
    uint16_t file;
    uint32_t removed;
};
Deletion s_del;
char s_path[FILE_CTRL_PATH_SIZE];

// Image files of the DCF numbering: not read-only, not a directory or volume, digits at the
// name's characters 5 to 8. Counts every entry it sees for a folder's progress.
int32_t image_filter(const char* name, uint8_t attr, void*) {
    if (s_del.record.kind == kKindFolder) {
        uint32_t done = 0, total = 0;
        file_ctrl_GetProgressCounts(&done, &total);
        file_ctrl_SetProgress(done + 1, total);
    }
    if ((attr & (0x01 | 0x08 | 0x10)) != 0 || name == nullptr || std::strlen(name) < 8) return 0;
    for (int i = 4; i < 8; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
    }
    return 1;
}

// The file manager's completion (its task): only the response is posted.
void delete_cb(const FmgrResult* r) {
    uint32_t data[2] = {uint32_t(r->result), uint32_t(r->value1)};
    file_ctrl_SendComplete(FILE_RES_DELETE_DONE, data, sizeof data, r->id);
}

void complete(FileCtrlNode* node, uint32_t result) {
    uint32_t id = s_del.id;
    FileCtrlCallback callback = s_del.record.callback;
    if (node != nullptr) file_ctrl_FinishReq(node);
    s_del = Deletion{};
    file_ctrl_AnswerDone(callback, id, result);
}

// The play position after the deletion (internal request 28): its answer completes the
// deletion that was already finished in the queue.
struct Reposition {
    FileCtrlCallback callback;
    uint32_t id;
    uint32_t result;
};
Reposition s_repos;
void repositioned(const void* completion) {
    const auto* done = static_cast<const FileImgPlayFolderDone*>(completion);
    Reposition r = s_repos;
    s_repos = Reposition{};
    uint32_t result = r.result != FILE_CTRL_OK ? r.result : done != nullptr ? done->result : FILE_CTRL_OK;
    file_ctrl_AnswerDone(r.callback, r.id, result);
}

uint32_t start_remove(FileCtrlNode* node, uint32_t id) {
    FmgrRemoveAllParam p{s_path, image_filter, delete_cb};
    uint32_t count = 0;
    uint32_t handle = 0;
    int32_t lower = Fmgr_RemoveAll(&p, &count, &handle);
    if (lower != FMGR_OK) return file_ctrl_ConvResult(uint32_t(lower), 96);
    file_ctrl_SetReqHandle(FILE_KEY_ID, id, handle);
    (void)node;
    return FILE_CTRL_OK;
}

}  // namespace

void file_img_DeleteReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<DeleteRecord>(msg);
    FileCtrlNode* node = nullptr;
    if (s_del.record.kind != 0 || file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) {
        return file_ctrl_AnswerDone(rec.callback, msg->id, FILE_CTRL_ERR_STATE);
    }
    s_del = Deletion{};
    s_del.record = rec;
    s_del.id = msg->id;
    std::memset(s_path, 0, sizeof s_path);
    uint32_t r = FILE_CTRL_OK;
    if (rec.kind == kKindOne) {
        uint8_t code = FILE_DRV_CODE_NONE;
        if (!file_img_SplitObjectNo(rec.object, &code, &s_del.folder, &s_del.file) || code > 1) {
            return complete(node, FILE_CTRL_ERR_PARAM);
        }
        s_del.drive_code = code;
        DfmObjectId o = file_img_DfmObject(rec.object);
        uint8_t protect = 0;
        r = file_ctrl_ConvResult(DFM_ObjGetObjectProtect(&o, &protect), 45);
        if (r != FILE_CTRL_OK) return complete(node, r);
        if (protect != 0) return complete(node, kResultProtected);
        r = file_ctrl_ConvResult(DFM_ObjGetObjectPath(&o, DFM_FILE_TYPE_OBJ_ALL, s_path), 44);
        if (r != FILE_CTRL_OK) return complete(node, r);
        file_ctrl_SetProgressOwner(msg->id);
        file_ctrl_SetProgress(0, 1);
    } else if (rec.kind == kKindFolder) {
        if (rec.drive > 1) return complete(node, FILE_CTRL_ERR_PARAM);
        s_del.drive_code = rec.drive;
        s_del.folder = rec.folder;
        DfmFolderId f{rec.folder, rec.drive};
        uint16_t count = 0;
        r = file_ctrl_ConvResult(DFM_DirGetObjectCount(&f, &count), 42);
        if (r == FILE_CTRL_OK) r = file_ctrl_ConvResult(DFM_DirGetDirPath(&f, s_path), 41);
        if (r != FILE_CTRL_OK) return complete(node, r);
        size_t n = std::strlen(s_path);
        const char* pattern = n > 0 && s_path[n - 1] == '/' ? "????????.*" : "/????????.*";
        if (n + std::strlen(pattern) + 1 > sizeof s_path) return complete(node, FILE_CTRL_ERR_PARAM);
        std::strcat(s_path, pattern);
        file_ctrl_SetProgressOwner(msg->id);
        file_ctrl_SetProgress(0, count);
    } else {
        return complete(node, FILE_CTRL_ERR_PARAM);
    }
    r = start_remove(node, msg->id);
    if (r != FILE_CTRL_OK) complete(node, r);
}

void file_img_DeleteRefusal(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<DeleteRecord>(msg);
    file_ctrl_AnswerDone(rec.callback, msg->id, FILE_CTRL_ERR_STATE);
}

void file_img_DeleteDone(const FileCtrlMsg* msg) {
    FileCtrlNode* node = nullptr;
    if (file_ctrl_FindReq(FILE_KEY_HANDLE, msg->id, &node) != FILE_CTRL_OK || node == nullptr) return;
    uint32_t data[2];
    std::memcpy(data, msg->record, sizeof data);
    uint32_t result = file_ctrl_ConvResult(data[0], 96);
    if (result != FILE_CTRL_OK && result != kResultNothingLeft) return complete(node, result);
    uint8_t drive = s_del.drive_code;
    if (s_del.record.kind == kKindOne) {
        DfmObjectId o{s_del.folder, s_del.file, drive};
        if (DFM_ObjDeleteObject(&o) != DFM_ERR_OK) file_log_ErrHook(FILE_CTRL_ERR_NG, FILE_REQ_DELETE, 0, 45);
        file_ctrl_SetProgress(1, 1);
    } else {
        // The folder's objects: the DCF file manager forgets each one that is gone.
        DfmFolderId f{s_del.folder, drive};
        uint16_t low = 0, high = 0;
        if (DFM_DirGetObjectMinMaxNumber(&f, &low, &high) == DFM_ERR_OK) {
            for (uint32_t file = low; file != 0 && file <= high; ++file) {
                DfmObjectId o{s_del.folder, uint16_t(file), drive};
                uint8_t protect = 0;
                if (DFM_ObjGetObjectProtect(&o, &protect) == DFM_ERR_OK && protect == 0) DFM_ObjDeleteObject(&o);
            }
        }
    }
    // The play position is set again around the deleted object (or in the next folder with
    // images); its answer completes the request.
    s_repos = Reposition{s_del.record.callback, s_del.id, FILE_CTRL_OK};
    FileImgInitPlayFolderReq req{s_del.file, s_del.folder, drive, uint8_t(s_del.record.kind == kKindOne ? 2 : 1),
                                 repositioned};
    file_ctrl_FinishReq(node);
    s_del = Deletion{};
    uint32_t id = 0;
    if (file_img_SendInitPlayFolder(&req, &id) != FILE_CTRL_OK) {
        Reposition r = s_repos;
        s_repos = Reposition{};
        file_ctrl_AnswerDone(r.callback, r.id, FILE_CTRL_OK);
    }
}

int32_t FILE_CTRL_DeleteOneImage(const FileCtrlDeleteOneReq* req, uint32_t* id) {
    if (req == nullptr || req->callback == nullptr) return FILE_CTRL_ERR_PARAM;
    DeleteRecord rec{req->object, 0, kKindOne, 0, req->callback};
    static_assert(sizeof(DeleteRecord) <= FILE_CTRL_RECORD_SIZE, "the delete record fits the message");
    uint32_t new_id = file_ctrl_NextRequestId();
    if (id != nullptr) *id = new_id;
    file_log_TraceReq(0x8004, req->object, kKindOne);
    return file_ctrl_SendRequest(FILE_REQ_DELETE, &rec, sizeof rec, new_id);
}

int32_t FILE_CTRL_DeleteFolderImage(const FileCtrlDeleteFolderReq* req, uint32_t* id) {
    if (req == nullptr || req->callback == nullptr || req->drive > 1) return FILE_CTRL_ERR_PARAM;
    DeleteRecord rec{0, req->drive, kKindFolder, req->folder, req->callback};
    uint32_t new_id = file_ctrl_NextRequestId();
    if (id != nullptr) *id = new_id;
    file_log_TraceReq(0x8006, req->drive, req->folder);
    return file_ctrl_SendRequest(FILE_REQ_DELETE, &rec, sizeof rec, new_id);
}
