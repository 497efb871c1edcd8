// Request 24, rotating a still image: the Exif orientation values of the primary image and
// of the thumbnail are rewritten in place, two bytes each at the offsets the header parse
// recorded, in the JPEG file and then in the object's QRW file. Nothing else of a file is
// written. A protected file loses its read-only attribute for the write and gets it back
// afterwards, also when the write fails.
#include <cstring>

#include "fs/dfm/dfm_name.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img_engine.h"
#include "fs/file_ctrl/file_img_parse.h"

namespace {

constexpr uint8_t kTypeJpeg = 0x01;
constexpr uint8_t kTypeQrw = 0x04;
constexpr uint32_t kQrwHeaderBytes = 0x50000;

struct RotateRecord {
    uint32_t object;
    uint32_t rotation;  // its low byte
    FileCtrlCallback callback;  // FileCtrlDone
};

// The running rotation (one at a time in the file server task).
struct Rotation {
    uint32_t id;
    uint32_t object;
    uint16_t types;       // the object's file-type bits
    uint8_t current;      // the file being rotated: kTypeJpeg or kTypeQrw
    uint8_t protect;      // 1: the object's files are read-only
    uint32_t failure;     // a write failure kept while the attribute is set again
    CacheHeader* qrw;     // the QRW header read for the write (object with both files)
    uint16_t orientation;  // the new Exif orientation value
};
Rotation s_rot;
// The new orientation in the byte order of the file being written; written from here by
// the file manager's task while the request waits.
uint8_t s_orientation[2];

void fill_orientation(const CacheHeader* header) {
    bool big_endian = header->parse_data.byte_order == 'M';
    uint16_t v = s_rot.orientation;
    s_orientation[0] = uint8_t(big_endian ? v >> 8 : v & 0xFF);
    s_orientation[1] = uint8_t(big_endian ? v & 0xFF : v >> 8);
}

uint16_t orientation_of(uint8_t rotation) {
    switch (rotation) {
    case 2: return 6;
    case 4: return 3;
    case 8: return 8;
    default: return 1;
    }
}

FileCtrlNode* rotate_node() {
    FileCtrlNode* node = nullptr;
    return file_ctrl_FindReq(FILE_KEY_ID, s_rot.id, &node) == FILE_CTRL_OK ? node : nullptr;
}

void drop_qrw_header() {
    if (s_rot.qrw == nullptr) return;
    file_img_DiscardHeader(s_rot.qrw);
    s_rot.qrw = nullptr;
    file_ctrl_SetReqData(FILE_KEY_ID, s_rot.id, nullptr);
}

void finish_rotation(uint32_t result) {
    drop_qrw_header();
    FileCtrlNode* node = rotate_node();
    if (node == nullptr) return;
    auto rec = file_ctrl_RecordOf<RotateRecord>(node->record);
    uint32_t id = node->id;
    file_ctrl_FinishReq(node);
    s_rot = Rotation{};
    file_ctrl_AnswerDone(rec.callback, id, result);
}

void rotate_mode_cb(const FmgrResult* r) {
    // {result, file type, on flag}: the type and flag ride in the request's node.
    uint32_t data[1] = {uint32_t(r->result)};
    file_ctrl_SendComplete(FILE_RES_ROTATE_MODE, data, sizeof data, r->id);
}
void rotate_write_cb(const FmgrFileResult* r) {
    uint32_t data[2] = {uint32_t(r->result), r->total};
    file_ctrl_SendComplete(FILE_RES_ROTATE_WRITTEN, data, sizeof data, r->id);
}
void qrw_read_cb(const FmgrFileResult* r) {
    uint32_t data[2] = {uint32_t(r->result), r->total};
    file_ctrl_SendComplete(FILE_RES_QRW_HEADER, data, sizeof data, r->id);
}

// The path of the current file into the node's transfer block.
uint32_t file_path(FileCtrlNode* node) {
    DfmObjectId o = file_img_DfmObject(s_rot.object);
    std::memset(node->block->path, 0, sizeof node->block->path);
    return file_ctrl_ConvResult(DFM_ObjGetObjectPath(&o, s_rot.current, node->block->path), 13);
}

uint32_t send_mode(FileCtrlNode* node, uint8_t on) {
    node->bytes[0] = on;
    FmgrChmodParam p{node->block->path, on, 0x01, rotate_mode_cb};
    uint32_t handle = 0;
    int32_t lower = Fmgr_Chmod(&p, &handle);
    if (lower != FMGR_OK) return file_ctrl_ConvResult(uint32_t(lower), 67);
    file_ctrl_SetReqHandle(FILE_KEY_ID, s_rot.id, handle);
    return FILE_CTRL_OK;
}

uint32_t after_file(FileCtrlNode* node);

// Writes the orientation tags the header names into the current file.
uint32_t write_orientation(FileCtrlNode* node) {
    CacheHeader* header = s_rot.current == kTypeQrw && s_rot.qrw != nullptr ? s_rot.qrw
                                                                             : file_img_RefCacheHeader(s_rot.object);
    if (header == nullptr) return FILE_CTRL_ERR_NG;
    uint32_t offsets[2] = {header->parse_data.pri_img.orien_offset, header->parse_data.thm_img.orien_offset};
    // Each file in its own byte order: a raw file's may differ from its JPEG's.
    fill_orientation(header);
    if (header != s_rot.qrw) file_img_UnrefCacheHeader(s_rot.object);
    uint32_t count = 0;
    for (uint32_t offset : offsets) {
        if (offset != 0) node->block->desc[count++] = FmgrBlock{s_orientation, 2, offset};
    }
    if (count == 0) {
        drop_qrw_header();
        return after_file(node);
    }
    // The write starts at the file's start, so each tag's offset is its place in the file.
    FmgrFileReq req{node->block->path, node->block->desc, count, 1, 0, nullptr, 2 | FMGR_MODE_STAMPS, rotate_write_cb};
    uint32_t r = file_ctrl_SendWriteReq(&req, s_rot.id);
    drop_qrw_header();
    return r;
}

uint32_t rotate_file(FileCtrlNode* node, uint8_t type) {
    s_rot.current = type;
    uint32_t r = file_path(node);
    if (r != FILE_CTRL_OK) return r;
    return s_rot.protect != 0 ? send_mode(node, 0) : write_orientation(node);
}

// The QRW file of an object that also has a JPEG file: its own header is read first.
uint32_t read_qrw_header(FileCtrlNode* node) {
    s_rot.current = kTypeQrw;
    uint32_t r = file_path(node);
    if (r != FILE_CTRL_OK) return r;
    CacheHeader* h = nullptr;
    if (file_img_NewCacheHeader(&h, s_rot.object, false) != FILE_IMG_RES_OK || h == nullptr) return FILE_CTRL_ERR_NG;
    if (file_img_TakeBlocksForRead(s_rot.object, &h->header.addr_host, 1, false) != FILE_IMG_RES_OK) {
        file_img_DiscardHeader(h);
        return FILE_CTRL_ERR_NG;
    }
    s_rot.qrw = h;
    file_ctrl_SetReqData(FILE_KEY_ID, s_rot.id, h);
    std::memset(node->block->desc, 0, sizeof node->block->desc);
    node->block->desc[0] = FmgrBlock{file_img_HostPtr(h->header.addr_host), kQrwHeaderBytes, 0};
    FmgrFileReq req{node->block->path, node->block->desc, 1, 1, 0, nullptr, 1, qrw_read_cb};
    r = file_ctrl_SendReadReq(&req, s_rot.id);
    if (r != FILE_CTRL_OK) {
        drop_qrw_header();
        return FILE_CTRL_ERR_NG;
    }
    return FILE_CTRL_OK;
}

// After one file: the QRW file when the object has one and the JPEG was first, else done.
uint32_t after_file(FileCtrlNode* node) {
    if (s_rot.current == kTypeJpeg && (s_rot.types & kTypeQrw) != 0) {
        uint32_t r = read_qrw_header(node);
        if (r != FILE_CTRL_OK) finish_rotation(r);
        return FILE_CTRL_OK;
    }
    finish_rotation(FILE_CTRL_OK);
    return FILE_CTRL_OK;
}

FileCtrlNode* node_of_response(const FileCtrlMsg* msg, uint32_t* lower) {
    FileCtrlNode* node = nullptr;
    if (file_ctrl_FindReq(FILE_KEY_HANDLE, msg->id, &node) != FILE_CTRL_OK || node == nullptr) return nullptr;
    if (node->number != FILE_REQ_ROTATE || node->id != s_rot.id) return nullptr;
    std::memcpy(lower, msg->record, sizeof *lower);
    return node;
}

}  // namespace

void file_img_RotateReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<RotateRecord>(msg);
    FileCtrlNode* node = nullptr;
    if (s_rot.id != 0 || file_ctrl_AcceptReq(msg, &node) != FILE_CTRL_OK) {
        return file_ctrl_AnswerDone(rec.callback, msg->id, FILE_CTRL_ERR_STATE);
    }
    s_rot = Rotation{};
    s_rot.id = msg->id;
    s_rot.object = rec.object;
    auto fail = [&](uint32_t result) { finish_rotation(result); };
    uint8_t code = file_img_ObjectDriveCode(rec.object);
    if (code > 1) return fail(FILE_CTRL_ERR_PARAM);
    uint32_t check = file_img_CheckMedium(code);
    if ((check & 0xFFFF) != FILE_CTRL_OK) return fail(check);
    FileCtrlBlock* block = nullptr;
    if (file_ctrl_TakeBlock(&block) != FILE_CTRL_OK) return fail(FILE_CTRL_ERR_NG);
    file_ctrl_SetReqBlock(FILE_KEY_ID, msg->id, block);
    node->value = rec.object;

    uint16_t orientation = orientation_of(uint8_t(rec.rotation));
    s_rot.orientation = orientation;
    CacheHeader* header = file_img_RefCacheHeader(rec.object);
    if (header == nullptr) return fail(FILE_CTRL_ERR_UNSUPPORTED);
    fill_orientation(header);
    if (header->parse_data.pri_img.orien_offset != 0) header->parse_data.pri_img.orien = orientation;
    if (header->parse_data.thm_img.orien_offset != 0) header->parse_data.thm_img.orien = orientation;
    file_img_UnrefCacheHeader(rec.object);

    DfmObjectId o = file_img_DfmObject(rec.object);
    uint32_t r = file_ctrl_ConvResult(DFM_ObjGetObjectType(&o, &s_rot.types), 12);
    if (r == FILE_CTRL_OK && (s_rot.types & (kTypeJpeg | kTypeQrw)) == 0) r = FILE_CTRL_ERR_PARAM;
    if (r == FILE_CTRL_OK) r = file_ctrl_ConvResult(DFM_ObjGetObjectProtect(&o, &s_rot.protect), 46);
    if (r != FILE_CTRL_OK) return fail(r);
    r = rotate_file(node, (s_rot.types & kTypeJpeg) != 0 ? kTypeJpeg : kTypeQrw);
    if (r != FILE_CTRL_OK) fail(r);
}

void file_img_RotateRefusal(const FileCtrlMsg* msg) {
    file_ctrl_AnswerDone(file_ctrl_RecordOf<RotateRecord>(msg).callback, msg->id, FILE_CTRL_ERR_STATE);
}

// Response 0x8018 (site 140): the read-only attribute was cleared or set again.
void file_img_RotateModeDone(const FileCtrlMsg* msg) {
    uint32_t lower = 0;
    FileCtrlNode* node = node_of_response(msg, &lower);
    if (node == nullptr) return;
    uint32_t r = file_ctrl_ConvResult(lower, 140);
    if (r != FILE_CTRL_OK) return finish_rotation(r);
    if (node->bytes[0] == 0) {
        r = write_orientation(node);
        if (r != FILE_CTRL_OK) {
            // Nothing was written: the file is made read-only again before the answer.
            s_rot.failure = r;
            if (send_mode(node, 1) != FILE_CTRL_OK) finish_rotation(r);
        }
        return;
    }
    if (s_rot.failure != FILE_CTRL_OK) return finish_rotation(s_rot.failure);
    after_file(node);
}

// Response 0x8019 (site 141): the orientation was written.
void file_img_RotateWritten(const FileCtrlMsg* msg) {
    uint32_t lower = 0;
    FileCtrlNode* node = node_of_response(msg, &lower);
    if (node == nullptr) return;
    uint32_t r = file_ctrl_ConvResult(lower, 141);
    if (s_rot.protect != 0) {
        // Read-only again, whether the write succeeded or not.
        s_rot.failure = r;
        uint32_t m = send_mode(node, 1);
        if (m != FILE_CTRL_OK) finish_rotation(r != FILE_CTRL_OK ? r : m);
        return;
    }
    if (r != FILE_CTRL_OK) return finish_rotation(r);
    after_file(node);
}

// Response 0x801A (site 142): the QRW header was read.
void file_img_RotateQrwHeader(const FileCtrlMsg* msg) {
    uint32_t lower = 0;
    FileCtrlNode* node = node_of_response(msg, &lower);
    if (node == nullptr) return;
    uint32_t data[2];
    std::memcpy(data, msg->record, sizeof data);
    uint32_t r = file_ctrl_ConvResult(lower, 142);
    if (r != FILE_CTRL_OK || s_rot.qrw == nullptr) return finish_rotation(r != FILE_CTRL_OK ? r : FILE_CTRL_ERR_NG);
    file_img_SetHeaderSize(s_rot.qrw, data[1] < kQrwHeaderBytes ? data[1] : kQrwHeaderBytes);
    if (file_img_RAWHeaderParse(s_rot.qrw) != FILE_IMG_OK) return finish_rotation(FILE_CTRL_ERR_NG);
    r = rotate_file(node, kTypeQrw);
    if (r != FILE_CTRL_OK) finish_rotation(r);
}

int32_t FILE_CTRL_UpdateImageRotation(const FileCtrlRotationReq* req, uint32_t* id) {
    if (req == nullptr || req->callback == nullptr) return FILE_CTRL_ERR_PARAM;
    RotateRecord rec{req->object, req->rotation, req->callback};
    return file_ctrl_PostTraced(0x800D, req->object, req->rotation, FILE_REQ_ROTATE, &rec, sizeof rec, id);
}
