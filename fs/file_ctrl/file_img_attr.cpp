// Request 20, protecting and unprotecting still images: the read-only attribute of every
// file of each listed object, or of every image file of a drive, folder by folder. Each
// step is one change-attributes-of-all request of the file manager, whose per-file
// decision keeps directories, volumes and names outside the DCF numbering as they are.
// The request runs in the sub status ATTRIB; requests arriving meanwhile are parked.
#include <cstring>

#include "fs/dfm/dfm_name.h"
#include "fs/file_ctrl/file_ctrl_local.h"

namespace {

constexpr uint8_t kModeList = 2;
constexpr uint8_t kModeAll = 4;

// The internal record of request 20.
struct AttrRecord {
    uint8_t kind;       // 2 list, 4 drive
    uint8_t drive;      // kind 4
    uint8_t attribute;  // kind 4: 1 protect, 0 unprotect
    uint8_t spare;
    DfmListHeader* list;  // kind 2: keys are object numbers, data the attribute byte
    FileCtrlCallback callback;  // FileCtrlDone
};

struct AttrState {
    AttrRecord record;
    uint32_t id;
    uint8_t attribute;  // of the step; read by the decision in the file manager's task
    uint8_t drive;
    uint16_t folder;
    uint16_t file;
    uint32_t steps;
    uint32_t done;
    uint16_t folders[FILE_IMG_FOLDER_MAX];
};
AttrState s_attr;
char s_attr_path[FILE_CTRL_PATH_SIZE];

bool attr_busy() { return s_attr.record.kind != 0; }

void attr_end(uint32_t result) {
    uint32_t id = s_attr.id;
    FileCtrlCallback callback = s_attr.record.callback;
    FileCtrlNode* node = nullptr;
    if (file_ctrl_FindReq(FILE_KEY_ID, id, &node) == FILE_CTRL_OK && node != nullptr) file_ctrl_FinishReq(node);
    file_ctrl_SetSubStatus(FILE_SUB_IDLE);
    s_attr = AttrState{};
    file_ctrl_AnswerDone(callback, id, result);
    file_ctrl_ReplayParked();
}

void raise_done() {
    uint32_t done = 0, total = 0;
    file_ctrl_GetProgressCounts(&done, &total);
    file_ctrl_SetProgress(done + 1, total);
}

// The per-file decision (file manager's task): the file's new attribute byte.
int32_t image_decision(const char* name, uint8_t attr, void*) {
    if (s_attr.record.kind == kModeAll) raise_done();
    if ((attr & (0x08 | 0x10)) != 0 || !file_img_IsDcfImageName(name)) return attr;
    return s_attr.attribute == 1 ? (attr | 0x01) : (attr & ~0x01);
}

void attr_chmod_cb(const FmgrResult* r) {
    uint32_t data[1] = {uint32_t(r->result)};
    file_ctrl_SendComplete(FILE_RES_ATTR_DONE, data, sizeof data, r->id);
}

uint32_t send_change(const char* path, uint8_t attribute) {
    // The change-attributes request takes only the read-only bit to set or clear.
    if (attribute > 1) return FILE_CTRL_ERR_PARAM;
    s_attr.attribute = attribute;
    FmgrChmodAllParam p{path, image_decision, nullptr, attr_chmod_cb};
    uint32_t count = 0, handle = 0;
    int32_t lower = Fmgr_ChmodAll(&p, &count, &handle);
    if (lower != FMGR_OK) return file_ctrl_ConvResult(uint32_t(lower), 66);
    file_ctrl_SetReqHandle(FILE_KEY_ID, s_attr.id, handle);
    return FILE_CTRL_OK;
}

// The object at the list position: its attribute byte and all its files.
uint32_t change_object(uint32_t position) {
    uint32_t object = 0;
    if (!file_img_ListObjectAt(s_attr.record.list, position, &object)) return FILE_CTRL_ERR_PARAM;
    uint8_t code = FILE_DRV_CODE_NONE;
    if (!file_img_SplitObjectNo(object, &code, &s_attr.folder, &s_attr.file) || code > 1) return FILE_CTRL_ERR_PARAM;
    s_attr.drive = code;
    void* data = nullptr;
    if (DFM_ListGetDataInfo(s_attr.record.list, object, &data) != DFM_ERR_OK || data == nullptr) {
        return FILE_CTRL_ERR_PARAM;
    }
    uint8_t attribute = *static_cast<const uint8_t*>(data);
    file_ctrl_SetReqValue(FILE_KEY_ID, s_attr.id, object);
    DfmObjectId o = file_img_DfmObject(object);
    std::memset(s_attr_path, 0, sizeof s_attr_path);
    uint32_t r = file_ctrl_ConvResult(DFM_ObjGetObjectPath(&o, DFM_FILE_TYPE_OBJ_ALL, s_attr_path), 44);
    return r != FILE_CTRL_OK ? r : send_change(s_attr_path, attribute);
}

uint32_t change_folder(uint32_t index) {
    s_attr.folder = s_attr.folders[index];
    file_ctrl_SetReqValue(FILE_KEY_ID, s_attr.id, file_img_MakeObjectNo(s_attr.drive, s_attr.folder, 0));
    uint32_t r = file_img_FolderPattern(s_attr.drive, s_attr.folder, s_attr_path);
    return r != FILE_CTRL_OK ? r : send_change(s_attr_path, s_attr.record.attribute);
}

}  // namespace

void file_img_SetAttrReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<AttrRecord>(msg);
    if (attr_busy()) return file_ctrl_AnswerDone(rec.callback, msg->id, FILE_CTRL_ERR_STATE);
    s_attr = AttrState{};
    s_attr.record = rec;
    s_attr.id = msg->id;
    file_ctrl_SetSubStatus(FILE_SUB_ATTRIB);
    FileCtrlNode* node = nullptr;
    if (file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) return attr_end(FILE_CTRL_ERR_NG);
    uint32_t r = FILE_CTRL_OK;
    if (rec.kind == kModeList) {
        uint16_t capacity = 0, used = 0;
        if (rec.list == nullptr || DFM_ListGetListCnt(rec.list, &capacity, &used) != DFM_ERR_OK || capacity == 0 ||
            used == 0) {
            return attr_end(FILE_CTRL_ERR_PARAM);
        }
        file_ctrl_SetProgressOwner(msg->id);
        file_ctrl_SetProgress(0, used);
        s_attr.steps = used;
        r = change_object(0);
    } else if (rec.kind == kModeAll) {
        if (rec.drive > 1) return attr_end(FILE_CTRL_ERR_PARAM);
        uint32_t check = file_img_CheckMedium(rec.drive);
        if ((check & 0xFFFF) != FILE_CTRL_OK) return attr_end(check);
        s_attr.drive = rec.drive;
        uint16_t folders = 0;
        uint32_t objects = 0;
        r = file_img_ListDriveFolders(rec.drive, s_attr.folders, &folders);
        if (r == FILE_CTRL_OK) r = file_ctrl_ConvResult(DFM_GetObjCount(rec.drive, &objects), 39);
        if (r != FILE_CTRL_OK) return attr_end(r);
        if (folders == 0) return attr_end(FILE_CTRL_OK);
        file_ctrl_SetProgressOwner(msg->id);
        file_ctrl_SetProgress(0, objects);
        s_attr.steps = folders;
        r = change_folder(0);
    } else {
        r = FILE_CTRL_ERR_PARAM;
    }
    if (r != FILE_CTRL_OK) attr_end(r);
}

void file_img_SetAttrRefusal(const FileCtrlMsg* msg) {
    file_ctrl_AnswerDone(file_ctrl_RecordOf<AttrRecord>(msg).callback, msg->id, FILE_CTRL_ERR_STATE);
}

// Response 0x8017: one object or folder changed.
void file_img_SetAttrDone(const FileCtrlMsg* msg) {
    FileCtrlNode* node = nullptr;
    if (!attr_busy() || file_ctrl_FindReq(FILE_KEY_HANDLE, msg->id, &node) != FILE_CTRL_OK || node == nullptr) return;
    uint32_t lower = 0;
    std::memcpy(&lower, msg->record, sizeof lower);
    uint32_t r = file_ctrl_ConvResult(lower, 140);
    bool list = s_attr.record.kind == kModeList;
    if (list) raise_done();
    if (r == FILE_CTRL_OK) {
        // The DCF file manager's protect flags follow the card. A failure here ends the
        // request with it: the card and the flags would disagree for the objects to come.
        DfmProtectParam p{s_attr.folder, s_attr.file, s_attr.drive, uint8_t(list ? 0 : 1), s_attr.attribute};
        r = file_ctrl_ConvResult(DFM_ObjSetObjectProtect(&p), 46);
    }
    // A cancel cannot stop a change the file manager has begun: the flags follow what it
    // changed, then the request ends with the cancel.
    if (r == FILE_CTRL_OK && node->cancel != 0) r = FILE_CTRL_ERR_CANCEL;
    ++s_attr.done;
    if (r != FILE_CTRL_OK) return attr_end(r);
    if (s_attr.done >= s_attr.steps) return attr_end(FILE_CTRL_OK);
    r = list ? change_object(s_attr.done) : change_folder(s_attr.done);
    if (r != FILE_CTRL_OK) attr_end(r);
}

int32_t FILE_CTRL_SetAttrMultiImage(const FileCtrlSetAttrMultiReq* req, uint32_t* id) {
    if (req == nullptr || req->callback == nullptr || req->list == nullptr) return FILE_CTRL_ERR_PARAM;
    AttrRecord rec{kModeList, 0, 0, 0, req->list, req->callback};
    return file_ctrl_PostTraced(0x8008, kModeList, 0, FILE_REQ_SET_ATTR, &rec, sizeof rec, id);
}

int32_t FILE_CTRL_SetAttrAllImage(const FileCtrlSetAttrAllReq* req, uint32_t* id) {
    if (req == nullptr || req->callback == nullptr || req->drive > 1 || req->attribute > 1) {
        return FILE_CTRL_ERR_PARAM;
    }
    AttrRecord rec{kModeAll, req->drive, req->attribute, 0, nullptr, req->callback};
    return file_ctrl_PostTraced(0x8009, req->drive, req->attribute, FILE_REQ_SET_ATTR, &rec, sizeof rec, id);
}
