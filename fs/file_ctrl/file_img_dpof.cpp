// Print orders: the drive's print-order list handed to a client (request 36), the client's
// list written back as "/MISC/AUTPRINT.MRK" (request 22; with date imprint the capture date
// of every job that lacks one is read from its picture's Exif header first), the release
// of the file (request 23), and the synchronous list and print-order calls. The lists
// themselves belong to the DCF file manager.
#include <cstring>

#include "fs/dfm/dfm_name.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/stl_parse.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr uint32_t kResultReadOnly = 13;
constexpr uint32_t kHeaderBytes = 0x50000;

struct GetDpofRecord {
    FileCtrlDpofList* list;
    FileCtrlCallback callback;  // FileCtrlDpofListDone
    uint32_t drive;             // its low byte
};
struct UpdateDpofRecord {
    FileCtrlDpofList* list;
    uint8_t drive;
    FileCtrlCallback callback;  // FileCtrlDone
};
struct ReleaseDpofRecord {
    uint8_t drive;
    FileCtrlCallback callback;  // FileCtrlDone
};

// The header read of a dated update: the picture's first bytes and their parse. One update
// at a time runs (the node of request 22 owns these while it waits for the read).
uint8_t s_dpof_header[kHeaderBytes];
STL_ParseData s_dpof_parse;
struct DatedUpdate {
    uint32_t id;
    uint32_t position;  // of the list entry being dated
    uint32_t key;
};
DatedUpdate s_dated;

FileCtrlNode* node_by_handle(const FileCtrlMsg* msg) {
    FileCtrlNode* node = nullptr;
    return file_ctrl_FindReq(FILE_KEY_HANDLE, msg->id, &node) == FILE_CTRL_OK ? node : nullptr;
}

uint32_t first_word(const FileCtrlMsg* msg) { return ByteOrder_ReadLE32(msg->record); }

void answer_done(FileCtrlNode* node, uint32_t result) {
    auto rec = file_ctrl_RecordOf<UpdateDpofRecord>(node->record);
    uint32_t id = node->id;
    FileCtrlCallback callback = node->number == FILE_REQ_RELEASE_DPOF
                                    ? file_ctrl_RecordOf<ReleaseDpofRecord>(node->record).callback
                                    : rec.callback;
    if (node->number == FILE_REQ_UPDATE_DPOF) s_dated = DatedUpdate{};
    file_ctrl_FinishReq(node);
    file_ctrl_AnswerDone(callback, id, result);
}

// The medium ready and its print-order file not read-only.
uint32_t writable_order(uint8_t drive) {
    uint32_t check = file_img_CheckMedium(drive);
    if ((check & 0xFFFF) != FILE_CTRL_OK) return check;
    uint8_t protect = 0;
    uint32_t r = file_ctrl_ConvResult(DFM_DpofFileProtectInfo(file_ctrl_ToDfmDrive(drive), &protect), 57);
    if (r != FILE_CTRL_OK) return r;
    return protect != 0 ? kResultReadOnly : FILE_CTRL_OK;
}

void dpof_list_cb(void* result) {
    const auto* r = static_cast<const DfmDpofListResult*>(result);
    // The filled header stays in the DCF file manager's result until the response copies it.
    uint32_t data[1] = {r->result};
    file_ctrl_SendComplete(FILE_RES_GET_DPOF, data, sizeof data, r->operationId);
}
void dpof_write_cb(void* result) {
    const auto* r = static_cast<const DfmDpofDoneResult*>(result);
    uint32_t data[1] = {r->result};
    file_ctrl_SendComplete(FILE_RES_DPOF_UPDATE, data, sizeof data, r->operationId);
}
void dpof_release_cb(void* result) {
    const auto* r = static_cast<const DfmDpofDoneResult*>(result);
    uint32_t data[1] = {r->result};
    file_ctrl_SendComplete(FILE_RES_RELEASE_DPOF, data, sizeof data, r->operationId);
}
void dpof_header_cb(const FmgrFileResult* r) {
    uint32_t data[2] = {uint32_t(r->result), r->total};
    file_ctrl_SendComplete(FILE_RES_DPOF_HEADER, data, sizeof data, r->id);
}

// Site 100: the write of the print-order file answered.
void generic_done(uint32_t result, uint32_t id) {
    FileCtrlNode* node = nullptr;
    if (file_ctrl_FindReq(FILE_KEY_ID, id, &node) != FILE_CTRL_OK || node == nullptr) return;
    answer_done(node, result);
}

// The list becomes the drive's print orders and the file is written.
void write_orders(FileCtrlNode* node) {
    auto rec = file_ctrl_RecordOf<UpdateDpofRecord>(node->record);
    uint8_t drive = file_ctrl_ToDfmDrive(rec.drive);
    uint32_t r = file_ctrl_ConvResult(DFM_DpofUpdate(drive, &rec.list->header), 51);
    if (r != FILE_CTRL_OK) return answer_done(node, r);
    file_ctrl_SetReqCont(FILE_KEY_ID, node->id, generic_done);
    DfmDpofWriteParam p{drive, file_ctrl_ToDpofDateForm(file_setting_GetDateImprint()), dpof_write_cb};
    uint32_t handle = 0;
    r = file_ctrl_ConvResult(DFM_DpofWrite(&p, &handle), 52);
    if (r != FILE_CTRL_OK) return answer_done(node, r);
    file_ctrl_SetReqHandle(FILE_KEY_ID, node->id, handle);
}

DfmDpofClientJob* job_at(DfmListHeader* list, uint32_t position, uint32_t* key) {
    if (!file_img_ListObjectAt(list, position, key)) return nullptr;
    void* data = nullptr;
    if (DFM_ListGetDataInfo(list, *key, &data) != DFM_ERR_OK) return nullptr;
    return static_cast<DfmDpofClientJob*>(data);
}

// Reads the header of the first job from `position` on that has no date; false when every
// job has one. A failure to start the read ends the request.
bool read_next_undated(FileCtrlNode* node, uint32_t position) {
    auto rec = file_ctrl_RecordOf<UpdateDpofRecord>(node->record);
    uint16_t capacity = 0, used = 0;
    if (DFM_ListGetListCnt(&rec.list->header, &capacity, &used) != DFM_ERR_OK) return false;
    for (uint32_t at = position; at < used; ++at) {
        uint32_t key = 0;
        DfmDpofClientJob* job = job_at(&rec.list->header, at, &key);
        if (job == nullptr || job->day != 0) continue;
        uint16_t folder = 0, file = 0;
        DFM_SplitKeyWord(key, &folder, &file);
        // The request's drive names the picture (drive 0's bits alone would name another).
        uint32_t object = file_img_MakeObjectNo(rec.drive, folder, file);
        node->value = object;
        s_dated = DatedUpdate{node->id, at, key};
        DfmObjectId o = file_img_DfmObject(object);
        uint16_t types = 0;
        uint32_t r = file_ctrl_ConvResult(DFM_ObjGetObjectType(&o, &types), 12);
        if (r == FILE_CTRL_OK && (types & DFM_FILE_TYPE_JPG) == 0) r = FILE_CTRL_ERR_NG;
        if (r == FILE_CTRL_OK) {
            std::memset(node->block->path, 0, sizeof node->block->path);
            r = file_ctrl_ConvResult(DFM_ObjGetObjectPath(&o, DFM_FILE_TYPE_JPG, node->block->path), 13);
        }
        if (r == FILE_CTRL_OK) {
            node->block->desc[0] = FmgrBlock{s_dpof_header, kHeaderBytes, 0};
            FmgrFileReq req{node->block->path, node->block->desc, 1, 1, 0, nullptr, 1, dpof_header_cb};
            r = file_ctrl_SendReadReq(&req, node->id);
        }
        if (r != FILE_CTRL_OK) answer_done(node, r);
        return true;
    }
    return false;
}

}  // namespace

uint16_t file_img_ParseDecimal(const char* text, uint32_t n) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + uint32_t(text[i] - '0');
        if (value > 0xFFFF) break;
    }
    return uint16_t(value);
}

void file_img_GetDpofReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<GetDpofRecord>(msg);
    FileCtrlNode* node = nullptr;
    auto answer = [&](uint32_t result) {
        if (node != nullptr) file_ctrl_FinishReq(node);
        FileCtrlDpofListDone done{rec.list, msg->id, result};
        if (rec.callback != nullptr) rec.callback(&done);
    };
    if (file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) return answer(FILE_CTRL_ERR_NG);
    uint8_t drive = uint8_t(rec.drive);
    uint32_t check = file_img_CheckMedium(drive);
    if ((check & 0xFFFF) != FILE_CTRL_OK) return answer(check);
    DfmDpofListParam p{};
    p.pool = rec.list->nodes;
    p.records = rec.list->jobs;
    p.capacity = FILE_CTRL_DPOF_JOBS;
    p.drive = file_ctrl_ToDfmDrive(drive);
    p.callback = dpof_list_cb;
    uint32_t handle = 0;
    uint32_t r = file_ctrl_ConvResult(DFM_DpofGetList(&p, &handle), 101);
    if (r != FILE_CTRL_OK) return answer(r);
    file_ctrl_SetReqHandle(FILE_KEY_ID, msg->id, handle);
}

void file_img_GetDpofRefusal(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<GetDpofRecord>(msg);
    FileCtrlDpofListDone done{rec.list, msg->id, FILE_CTRL_ERR_STATE};
    if (rec.callback != nullptr) rec.callback(&done);
}

// Response 0x8021 (site 101).
void file_img_GetDpofDone(const FileCtrlMsg* msg) {
    FileCtrlNode* node = node_by_handle(msg);
    if (node == nullptr) return;
    auto rec = file_ctrl_RecordOf<GetDpofRecord>(node->record);
    uint32_t r = file_ctrl_ConvResult(first_word(msg), 101);
    if (r == FILE_CTRL_OK) {
        rec.list->header = dfm_DpofListResult.header;
        rec.list->count = dfm_DpofListResult.total;
    }
    uint32_t id = node->id;
    file_ctrl_FinishReq(node);
    FileCtrlDpofListDone done{rec.list, id, r};
    if (rec.callback != nullptr) rec.callback(&done);
}

void file_img_UpdateDpofReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<UpdateDpofRecord>(msg);
    FileCtrlNode* node = nullptr;
    if (s_dated.id != 0 || file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) {
        return file_ctrl_AnswerDone(rec.callback, msg->id, FILE_CTRL_ERR_STATE);
    }
    uint32_t r = rec.drive <= 1 && rec.list != nullptr ? writable_order(rec.drive) : FILE_CTRL_ERR_PARAM;
    if (r != FILE_CTRL_OK) return answer_done(node, r);
    FmgrFreeSpace free{};
    r = file_ctrl_GetFreeInfo(&free);
    if (r != FILE_CTRL_OK) return answer_done(node, r);
    uint16_t capacity = 0, used = 0;
    bool entries = DFM_ListGetListCnt(&rec.list->header, &capacity, &used) == DFM_ERR_OK && used != 0;
    if (free.free_clusters == 0 && entries) return answer_done(node, FILE_CTRL_ERR_FULL);
    if (file_setting_GetDateImprint() == 0 || !entries) return write_orders(node);
    FileCtrlBlock* block = nullptr;
    if (file_ctrl_TakeBlock(&block) != FILE_CTRL_OK) return answer_done(node, FILE_CTRL_ERR_NG);
    file_ctrl_SetReqBlock(FILE_KEY_ID, msg->id, block);
    if (!read_next_undated(node, 0)) write_orders(node);
}

void file_img_UpdateDpofRefusal(const FileCtrlMsg* msg) {
    file_ctrl_AnswerDone(file_ctrl_RecordOf<UpdateDpofRecord>(msg).callback, msg->id, FILE_CTRL_ERR_STATE);
}

// Response 0x801E (site 102): a dated job's picture header was read.
void file_img_DpofHeaderDone(const FileCtrlMsg* msg) {
    FileCtrlNode* node = node_by_handle(msg);
    if (node == nullptr || node->id != s_dated.id) return;
    uint32_t data[2];
    std::memcpy(data, msg->record, sizeof data);
    uint32_t r = file_ctrl_ConvResult(data[0], 102);
    if (r != FILE_CTRL_OK) return answer_done(node, r);
    s_dpof_parse = STL_ParseData{};
    STL_HeaderBlock header{0, 0, s_dpof_header, data[1] < kHeaderBytes ? data[1] : kHeaderBytes};
    if (STL_IFDParser(&header, &s_dpof_parse, EXIF_PARSE_NORMAL) != STL_PARSE_OK) {
        return answer_done(node, FILE_CTRL_ERR_NG);
    }
    const auto* text = reinterpret_cast<const char*>(s_dpof_parse.date_time_original[0] != 0
                                                         ? s_dpof_parse.date_time_original
                                                         : s_dpof_parse.date_time);
    auto rec = file_ctrl_RecordOf<UpdateDpofRecord>(node->record);
    void* job_data = nullptr;
    if (DFM_ListGetDataInfo(&rec.list->header, s_dated.key, &job_data) != DFM_ERR_OK || job_data == nullptr) {
        return answer_done(node, FILE_CTRL_ERR_NG);
    }
    auto* job = static_cast<DfmDpofClientJob*>(job_data);
    job->year = file_img_ParseDecimal(text, 4);
    job->month = uint8_t(file_img_ParseDecimal(text + 5, 2));
    job->day = uint8_t(file_img_ParseDecimal(text + 8, 2));
    // A picture without a readable date keeps going undated: the next job is looked at.
    if (!read_next_undated(node, s_dated.position + 1)) write_orders(node);
}

void file_img_ReleaseDpofReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<ReleaseDpofRecord>(msg);
    FileCtrlNode* node = nullptr;
    if (file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) {
        return file_ctrl_AnswerDone(rec.callback, msg->id, FILE_CTRL_ERR_NG);
    }
    uint32_t r = rec.drive <= 1 ? writable_order(rec.drive) : FILE_CTRL_ERR_PARAM;
    if (r != FILE_CTRL_OK) return answer_done(node, r);
    DfmDpofReleaseParam p{file_ctrl_ToDfmDrive(rec.drive), dpof_release_cb};
    uint32_t handle = 0;
    r = file_ctrl_ConvResult(DFM_DpofRelease(&p, &handle), 103);
    if (r != FILE_CTRL_OK) return answer_done(node, r);
    file_ctrl_SetReqHandle(FILE_KEY_ID, msg->id, handle);
}

void file_img_ReleaseDpofRefusal(const FileCtrlMsg* msg) {
    file_ctrl_AnswerDone(file_ctrl_RecordOf<ReleaseDpofRecord>(msg).callback, msg->id, FILE_CTRL_ERR_STATE);
}

// Response 0x8014 (site 103).
void file_img_ReleaseDpofDone(const FileCtrlMsg* msg) {
    FileCtrlNode* node = node_by_handle(msg);
    if (node == nullptr) return;
    answer_done(node, file_ctrl_ConvResult(first_word(msg), 103));
}

// ---- the entries ----------------------------------------------------------------------------------

int32_t FILE_CTRL_GetDpofList(const FileCtrlGetDpofReq* req, uint32_t* id) {
    if (req == nullptr || req->callback == nullptr || req->list == nullptr || req->drive > 1) {
        return FILE_CTRL_ERR_PARAM;
    }
    GetDpofRecord rec{req->list, req->callback, req->drive};
    return file_ctrl_PostTraced(0x8018, 0, req->drive, FILE_REQ_GET_DPOF, &rec, sizeof rec, id);
}

int32_t FILE_CTRL_UpdateDpofFile(const FileCtrlUpdateDpofReq* req, uint32_t* id) {
    if (req == nullptr || req->callback == nullptr || req->list == nullptr || req->drive > 1) {
        return FILE_CTRL_ERR_PARAM;
    }
    UpdateDpofRecord rec{req->list, req->drive, req->callback};
    return file_ctrl_PostTraced(0x8019, 0, req->drive, FILE_REQ_UPDATE_DPOF, &rec, sizeof rec, id);
}

int32_t FILE_CTRL_ReleaseDpofFile(const FileCtrlReleaseDpofReq* req, uint32_t* id) {
    if (req == nullptr || req->callback == nullptr || req->drive > 1) return FILE_CTRL_ERR_PARAM;
    ReleaseDpofRecord rec{req->drive, req->callback};
    return file_ctrl_PostTraced(0x801A, req->drive, 0, FILE_REQ_RELEASE_DPOF, &rec, sizeof rec, id);
}

int32_t FILE_CTRL_OperateDpofList(uint8_t kind, DfmListHeader* list, uint32_t object, DfmDpofClientJob* data) {
    if (list == nullptr || kind < DFM_DPOF_OP_ADD || kind > DFM_DPOF_OP_GET) return FILE_CTRL_ERR_PARAM;
    DfmDpofClientJob job{};
    if (data != nullptr) job = *data;
    DfmDpofListOp op{kind, file_img_ObjectFolder(object), file_img_ObjectFile(object),
                     file_ctrl_ToDfmDrive(file_img_ObjectDriveCode(object)), list, &job};
    uint32_t r = file_ctrl_ConvResult(DFM_DpofListOperation(&op), 50);
    if (r == FILE_CTRL_OK && kind == DFM_DPOF_OP_GET && data != nullptr && op.job != nullptr) *data = *op.job;
    return int32_t(r);
}

int32_t FILE_CTRL_GetDpofProtect(uint8_t drive, uint8_t* protect) {
    file_log_TraceReq(0x801B, drive, 0);
    if (protect == nullptr || drive > 1) return FILE_CTRL_ERR_PARAM;
    return int32_t(file_ctrl_ConvResult(DFM_DpofFileProtectInfo(drive, protect), 57));
}

int32_t FILE_CTRL_CompareDPOFList(uint8_t drive, DfmListHeader* list, int32_t* same) {
    if (list == nullptr || same == nullptr || drive > 1) return FILE_CTRL_ERR_PARAM;
    uint32_t equal = 0;
    uint32_t r = file_ctrl_ConvResult(DFM_DpofListCmp(drive, list, &equal), 58);
    *same = r == FILE_CTRL_OK && equal != 0 ? 1 : 0;
    return int32_t(r);
}

int32_t FILE_CTRL_GetListCnt(const DfmListHeader* list, uint16_t* count, uint16_t* total) {
    if (list == nullptr || count == nullptr || total == nullptr) return FILE_CTRL_ERR_PARAM;
    uint16_t capacity = 0, used = 0;
    uint32_t r = file_ctrl_ConvResult(DFM_ListGetListCnt(list, &capacity, &used), 20);
    *count = used;
    *total = capacity;
    return int32_t(r);
}

uint32_t FILE_CTRL_ListRecordSize(uint16_t kind) {
    switch (kind) {
        case FILE_CTRL_LIST_DELETE: return 4;
        case FILE_CTRL_LIST_PROTECT: return 1;
        case FILE_CTRL_LIST_PRINT: return 26;
        default: return 0;
    }
}

int32_t FILE_CTRL_InitList(const FileCtrlInitListReq* req) {
    constexpr uint16_t kMaxEntries = 1000;
    if (req == nullptr || req->list == nullptr || req->nodes == nullptr || req->records == nullptr || req->max == 0 ||
        req->max > kMaxEntries) {
        return FILE_CTRL_ERR_PARAM;
    }
    uint32_t size = FILE_CTRL_ListRecordSize(req->kind);
    if (size == 0) return FILE_CTRL_ERR_PARAM;
    *req->list = DfmListHeader{};
    DfmListParam param{req->list, req->nodes, req->max, static_cast<uint16_t>(size), req->records};
    return int32_t(file_ctrl_ConvResult(DFM_ListCreate(&param), 23));
}

int32_t FILE_CTRL_OperateList(uint8_t operation, uint32_t object, DfmListHeader* list, void* record) {
    if (list == nullptr || list->capacity == 0) return FILE_CTRL_ERR_PARAM;
    switch (operation) {
        case 1:
            if (record == nullptr) return FILE_CTRL_ERR_PARAM;
            return int32_t(file_ctrl_ConvResult(DFM_ListAdd(list, object, record), 24));
        case 2: return int32_t(file_ctrl_ConvResult(DFM_ListDel(list, object), 25));
        case 3:
            if (record == nullptr) return FILE_CTRL_ERR_PARAM;
            return int32_t(file_ctrl_ConvResult(DFM_ListMod(list, object, record), 26));
        case 4: {
            void* data = nullptr;
            uint32_t r = file_ctrl_ConvResult(DFM_ListGetDataInfo(list, object, &data), 27);
            if (r == FILE_CTRL_OK && record != nullptr && data != nullptr) std::memcpy(record, data, list->dataSize);
            return int32_t(r);
        }
        default: return FILE_CTRL_ERR_PARAM;
    }
}

int32_t FILE_CTRL_GetMinMaxListNum(const DfmListHeader* list, uint32_t* min, uint32_t* max) {
    if (list == nullptr || min == nullptr || max == nullptr) return FILE_CTRL_ERR_PARAM;
    return int32_t(file_ctrl_ConvResult(DFM_ListGetMinMaxNumber(list, min, max), 22));
}

int32_t FILE_CTRL_GetListNum(DfmListHeader* list, uint32_t object, int16_t offset, uint16_t wanted, uint32_t* out,
                             uint16_t* got) {
    if (list == nullptr || out == nullptr || got == nullptr || wanted == 0) return FILE_CTRL_ERR_PARAM;
    *got = 0;
    return int32_t(file_ctrl_ConvResult(DFM_ListGetKeyWordInfo(list, object, offset, wanted, out, got), 21));
}
