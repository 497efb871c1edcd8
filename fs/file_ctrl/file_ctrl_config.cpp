// The card's configuration file "ROVAROZ.CFG" (16 bytes: the folder recording continues
// in), its read, write and removal, and the update-file requests.
#include <cstdio>
#include <cstring>

#include "fs/file_ctrl/file_ctrl_local.h"
#include "platform/bytes/byte_order.h"

namespace {

// Keeps one folder number on the card in a 16-byte record, and reads, writes or removes that
// record in asynchronous steps. Each start function fills a static state and sends a file manager
// request; the completion callback posts a response message, and the matching Res handler turns
// the lower result into an answer for the caller. A write on the private path makes PRIVATE, then
// QIRU, then the file, one response at a time. Write and remove need a live request node for their
// id, since their responses are matched through it, while a read is matched by its own stored
// handle.
const uint8_t kSignature[4] = {0xA0, 0xCF, 0x00, 0x00};
const uint8_t kEndMark[4] = {0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint16_t kOrderMark = 0x0101;
constexpr uint16_t kVersion = 0x0101;
constexpr uint16_t kKind = 2;

// One operation of each kind at a time: its caller, drive and record.
struct ConfigReadState {
    FileCtrlCallback callback;
    uint8_t drive;
    uint32_t handle;
    uint8_t record[FILE_CONFIG_SIZE];
};
// The path is kept here because the file may be written only after two folder responses, when
// send_write copies it into the transfer block.
struct WriteState {
    FileCtrlCallback callback;
    uint8_t drive;
    uint16_t value;
    uint32_t id;
    uint8_t record[FILE_CONFIG_SIZE];
    char path[FILE_CTRL_PATH_SIZE];
};
struct RemoveState {
    FileCtrlCallback callback;
    uint8_t drive;
    uint32_t id;
};
ConfigReadState s_read;
WriteState s_write;
RemoveState s_remove;
uint16_t swap16(uint16_t v) { return uint16_t(v << 8 | v >> 8); }

// The done record lives in this stack frame, so the callback must copy what it wants to keep. A
// null callback drops the answer.
void answer(FileCtrlCallback callback, uint8_t drive, uint16_t value, uint32_t id, uint32_t result) {
    if (callback == nullptr) return;
    FileCtrlConfigDone done{drive, value, id, result};
    callback(&done);
}

// "X:/ROVAROZ.CFG", or in "X:/PRIVATE/QIRU" when the SD/MMC slot is the mounted drive.
bool on_private_path() { return file_ctrl_MountedDriveIsSd(); }

// The prefix follows drive, but the folder follows the mounted drive. The longest result,
// "A:/PRIVATE/QIRU/ROVAROZ.CFG", takes 28 bytes with its terminator and fits the 36 of
// FILE_CTRL_PATH_SIZE; strcat checks no bound, so a longer name has to be counted again.
void config_path(uint8_t drive, char* out) {
    file_ctrl_DrivePrefix(drive, out);
    if (on_private_path()) std::strcat(out, "PRIVATE/QIRU/");
    std::strcat(out, "ROVAROZ.CFG");
}

void private_path(uint8_t drive, bool qiru, char* out) {
    file_ctrl_DrivePrefix(drive, out);
    std::strcat(out, qiru ? "PRIVATE/QIRU" : "PRIVATE");
}

// The handlers compare this reduced code, but hand the full one to file_ctrl_ConvResult, whose
// table has separate rows for codes such as 0x1E1004 and 0x1E2004.
uint32_t config_base_of(int32_t result) { return uint32_t(FMGR_BASE_CODE(result)); }

// Completions in the file manager's task: only the response is posted.
void read_cb(const FmgrFileResult* r) {
    file_log_TraceFmgrDone(0x8F00001D, uint32_t(r->result));
    uint32_t data[2] = {r->total, uint32_t(r->result)};
    file_ctrl_SendComplete(FILE_RES_READ_CONFIG, data, sizeof data, r->id);
}
void config_write_cb(const FmgrFileResult* r) {
    file_log_TraceFmgrDone(0x8F000023, uint32_t(r->result));
    uint32_t data[2] = {r->total, uint32_t(r->result)};
    file_ctrl_SendComplete(FILE_RES_WRITE_CONFIG, data, sizeof data, r->id);
}
// Only the result is posted, so the handlers of these responses copy 4 bytes and not 8.
void common_cb(uint16_t response, uint32_t trace, const FmgrResult* r) {
    file_log_TraceFmgrDone(trace, uint32_t(r->result));
    uint32_t data[1] = {uint32_t(r->result)};
    file_ctrl_SendComplete(response, data, sizeof data, r->id);
}
void remove_cb(const FmgrResult* r) { common_cb(FILE_RES_REMOVE_CONFIG, 0x8F00002B, r); }
void mk_private_cb(const FmgrResult* r) { common_cb(FILE_RES_MK_PRIVATE, 0x8F00002C, r); }
void mk_qiru_cb(const FmgrResult* r) { common_cb(FILE_RES_MK_QIRU, 0x8F00002D, r); }

// Sends one folder step for the write in s_write. The flag picks both the path and the callback,
// and with the callback the response that continues the chain.
uint32_t make_private(bool qiru) {
    char path[FILE_CTRL_PATH_SIZE] = {};
    private_path(s_write.drive, qiru, path);
    return file_ctrl_SendMkForlderReq(path, nullptr, qiru ? mk_qiru_cb : mk_private_cb, s_write.id);
}

// Last step of a write, reached directly or after both folders. It returns an error instead of
// answering, so that its callers report a failure once through write_failed.
uint32_t send_write() {
    FmgrFreeSpace free{};
    uint32_t r = file_ctrl_GetFreeInfo(&free);
    if (r != FILE_CTRL_OK) return r;
    if (free.free_clusters == 0) return FILE_CTRL_ERR_FULL;
    FileCtrlNode* node = nullptr;
    if (file_ctrl_FindReq(FILE_KEY_ID, s_write.id, &node) != FILE_CTRL_OK) return FILE_CTRL_ERR_NG;
    // A block already attached to the request is used again; otherwise a new one is taken and
    // attached to the node.
    FileCtrlBlock* block = node->block;
    if (block == nullptr) {
        if (file_ctrl_TakeBlock(&block) != FILE_CTRL_OK) return FILE_CTRL_ERR_NG;
        file_ctrl_SetReqBlock(FILE_KEY_ID, s_write.id, block);
    }
    std::memcpy(block->path, s_write.path, sizeof block->path);
    block->desc[0] = FmgrBlock{s_write.record, FILE_CONFIG_SIZE, 0};
    FmgrFileReq req{block->path, block->desc, 1, 1, 0, nullptr, 30, config_write_cb};
    return file_ctrl_SendWriteReq(&req, s_write.id);
}

// A step of the write that failed ends it through the callback.
void write_failed(uint32_t result) { answer(s_write.callback, s_write.drive, 0, s_write.id, result); }

// The send functions store the lower handle in the request's node, so finding a node by that
// handle shows that the request still exists. The null argument asks for the check alone.
bool response_for_node(const FileCtrlMsg* msg) {
    return file_ctrl_FindReq(FILE_KEY_HANDLE, msg->id, nullptr) == FILE_CTRL_OK;
}

}  // namespace

// Layout: signature at 0, order mark at 4, version at 6, kind at 8, value at 10, end mark at 12.
// Folder 101 (0x0065) puts 65 00 at bytes 10 and 11.
void file_ctrl_BuildConfig(uint16_t value, uint8_t* out) {
    std::memcpy(out, kSignature, 4);
    ByteOrder_WriteLE16(out + 4, kOrderMark);
    ByteOrder_WriteLE16(out + 6, kVersion);
    ByteOrder_WriteLE16(out + 8, kKind);
    ByteOrder_WriteLE16(out + 10, value);
    std::memcpy(out + 12, kEndMark, 4);
}

// The value is 0 unless every check passes. With mark 0 the fields are swapped after reading:
// folder 100 stored as 00 64 reads as 0x6400 and becomes 0x0064.
uint32_t file_ctrl_ParseConfig(const uint8_t* record, uint16_t* value) {
    *value = 0;
    if (std::memcmp(record, kSignature, 4) != 0) return FILE_CTRL_ERR_PARAM;
    uint16_t mark = ByteOrder_ReadLE16(record + 4);
    if (mark != kOrderMark && mark != 0) return FILE_CTRL_ERR_PARAM;
    // Mark 0: written by a processor of the other byte order.
    auto field = [&](int at) { return mark == 0 ? swap16(ByteOrder_ReadLE16(record + at)) : ByteOrder_ReadLE16(record + at); };
    if (field(6) != kVersion || field(8) != kKind) return FILE_CTRL_ERR_PARAM;
    *value = field(10);
    return FILE_CTRL_OK;
}

// A null holder returns without an answer, and a holder that already has a block is refused. Once
// taken, the block stays in the holder even when the request fails, so the owner gives it back in
// either case.
void file_ctrl_ReadConfig(uint8_t drive, FileCtrlCallback callback, FileCtrlBlock** holder) {
    if (holder == nullptr) return;
    if (*holder != nullptr) return answer(callback, drive, 0, 0, FILE_CTRL_ERR_PARAM);
    FileCtrlBlock* block = nullptr;
    if (file_ctrl_TakeBlock(&block) != FILE_CTRL_OK) return answer(callback, drive, 0, 0, FILE_CTRL_ERR_NG);
    *holder = block;
    // Handle 0 is set before the request goes out, so if sending fails no response can match this
    // read.
    s_read = ConfigReadState{callback, drive, 0, {}};
    config_path(drive, block->path);
    block->desc[0] = FmgrBlock{s_read.record, FILE_CONFIG_SIZE, 0};
    FmgrFileReq req{block->path, block->desc, 1, 1, 0, nullptr, 1, read_cb};
    file_log_TraceFmgrStep(0x8F000011, 1);
    FmgrFileReq copy = req;
    uint32_t handle = 0;
    int32_t lower = Fmgr_ReadFileReq(&copy, &handle);
    if (lower != FMGR_OK) return answer(callback, drive, 0, 0, file_ctrl_ConvResult(uint32_t(lower), 61));
    // The response is handled as a later message of this same task, so the handle is in place
    // before file_ctrl_ReadConfigRes compares it.
    s_read.handle = handle;
}

void file_ctrl_ReadConfigRes(const FileCtrlMsg* msg) {
    if (msg->id != s_read.handle || s_read.handle == 0) return;
    uint32_t data[2];
    std::memcpy(data, msg->record, sizeof data);
    uint32_t bytes = data[0];
    uint32_t base = config_base_of(int32_t(data[1]));
    uint16_t value = 0;
    uint32_t result = FILE_CTRL_OK;
    // A missing file (FMGR_ERR_PATH) is no error: it answers OK with value 0, which tells the
    // caller that no folder is recorded.
    if (base == uint32_t(FMGR_OK)) {
        if (bytes == FILE_CONFIG_SIZE) result = file_ctrl_ParseConfig(s_read.record, &value);
    } else if (base != uint32_t(FMGR_ERR_PATH)) {
        result = file_ctrl_ConvResult(data[1], 147);
    }
    // Cleared before the answer, so that a callback which starts a new read does not have its
    // handle wiped afterwards.
    s_read.handle = 0;
    answer(s_read.callback, s_read.drive, value, 0, result);
}

// A failure here reaches the caller twice, through the callback before the return and as the
// return value. OK means only that the first step was sent; the outcome comes later through the
// callback.
uint32_t file_ctrl_WriteConfig(uint8_t drive, uint16_t value, uint32_t id, FileCtrlCallback callback) {
    s_write = WriteState{callback, drive, value, id, {}, {}};
    file_ctrl_BuildConfig(value, s_write.record);
    config_path(drive, s_write.path);
    uint32_t r = FILE_CTRL_OK;
    if (on_private_path()) {
        FmgrFreeSpace free{};
        r = file_ctrl_GetDriveFree(drive, &free);
        // Two free clusters are asked for before the first folder; the later steps look again and
        // need at least one.
        if (r == FILE_CTRL_OK && free.free_clusters < 2) r = FILE_CTRL_ERR_FULL;
        if (r == FILE_CTRL_OK) r = make_private(false);
    } else {
        r = send_write();
    }
    if (r != FILE_CTRL_OK) write_failed(r);
    return r;
}

// Second step of a private-path write. Lower codes that the result table maps to 0, such as
// 0x1E0000 and 0x1E000F, let the chain go on to QIRU; others end it through write_failed.
void file_ctrl_MkPrivateRes(const FileCtrlMsg* msg) {
    if (!response_for_node(msg)) return;
    uint32_t lower = 0;
    std::memcpy(&lower, msg->record, 4);
    uint32_t r = file_ctrl_ConvResult(lower, 6);
    if (r == FILE_CTRL_OK) {
        FmgrFreeSpace free{};
        r = file_ctrl_GetDriveFree(s_write.drive, &free);
        if (r == FILE_CTRL_OK && free.free_clusters == 0) r = FILE_CTRL_ERR_FULL;
        if (r == FILE_CTRL_OK) r = make_private(true);
    }
    if (r != FILE_CTRL_OK) write_failed(r);
}

void file_ctrl_MkQiruRes(const FileCtrlMsg* msg) {
    if (!response_for_node(msg)) return;
    uint32_t lower = 0;
    std::memcpy(&lower, msg->record, 4);
    uint32_t r = file_ctrl_ConvResult(lower, 7);
    // Both folders are there now, so the file itself can be written.
    if (r == FILE_CTRL_OK) r = send_write();
    if (r != FILE_CTRL_OK) write_failed(r);
}

void file_ctrl_WriteConfigRes(const FileCtrlMsg* msg) {
    if (!response_for_node(msg)) return;  // the request is gone (cancelled): ignored
    uint32_t data[2];
    std::memcpy(data, msg->record, sizeof data);
    uint32_t base = config_base_of(int32_t(data[1]));
    uint32_t result;
    if (base == uint32_t(FMGR_OK)) {
        // A write that succeeded but moved fewer than 16 bytes is answered as a failure.
        result = data[0] == FILE_CONFIG_SIZE ? FILE_CTRL_OK : FILE_CTRL_ERR_NG;
    } else if (base == uint32_t(FMGR_ERR_STATUS_263) || base == uint32_t(FMGR_ERR_WRITE_PROTECT) ||
               base == uint32_t(FMGR_ERR_READ_ONLY) || base == uint32_t(FMGR_ERR_DENIED)) {
        result = FILE_CTRL_OK;  // a protected card keeps what it has
    } else {
        result = file_ctrl_ConvResult(data[1], 5);
    }
    answer(s_write.callback, s_write.drive, s_write.value, s_write.id, result);
}

// Like the write, a request that cannot be sent is both answered through the callback and
// returned.
uint32_t file_ctrl_RemoveConfig(uint8_t drive, uint32_t id, FileCtrlCallback callback) {
    s_remove = RemoveState{callback, drive, id};
    char path[FILE_CTRL_PATH_SIZE] = {};
    config_path(drive, path);
    uint32_t r = file_ctrl_SendRemoveOneReq(path, remove_cb, id);
    if (r != FILE_CTRL_OK) answer(callback, drive, 0, id, r);
    return r;
}

void file_ctrl_RemoveConfigRes(const FileCtrlMsg* msg) {
    if (!response_for_node(msg)) return;
    uint32_t lower = 0;
    std::memcpy(&lower, msg->record, 4);
    uint32_t base = config_base_of(int32_t(lower));
    // A missing file counts as removed, and so do the protection and denial codes, so a card that
    // cannot be changed does not fail the caller's request.
    bool gone = base == uint32_t(FMGR_OK) || base == uint32_t(FMGR_ERR_PARAM) || base == uint32_t(FMGR_ERR_STATUS_263) ||
                base == uint32_t(FMGR_ERR_WRITE_PROTECT) || base == uint32_t(FMGR_ERR_READ_ONLY) ||
                base == uint32_t(FMGR_ERR_PATH) || base == uint32_t(FMGR_ERR_DENIED);
    uint32_t result = gone ? FILE_CTRL_OK : file_ctrl_ConvResult(lower, 4);
    answer(s_remove.callback, s_remove.drive, 0, s_remove.id, result);
}

// ---- update files -------------------------------------------------------------------------------
// No update-file name is fitted: both requests look in the mounted drive's root, find no
// update file and answer 0, as the design expects without a name.

void file_ctrl_UudVersionReq(const FileCtrlMsg* msg) {
    // The caller's out pointer is handed back with the answer, and nothing is written through it
    // here.
    auto rec = file_ctrl_RecordOf<FileCtrlUudVersionReq>(msg);
    FileCtrlPointerDone done{rec.out, msg->id, FILE_CTRL_OK};
    if (rec.callback != nullptr) rec.callback(&done);
}

void file_ctrl_UudConfirmReq(const FileCtrlMsg* msg) {
    auto rec = file_ctrl_RecordOf<FileCtrlCallbackReq>(msg);
    file_ctrl_AnswerDone(rec.callback, msg->id, FILE_CTRL_OK);
}

// The refusing entries give the normal answer, so the caller gets its callback in states that
// refuse the request too.
void file_ctrl_UudVersionRefuse(const FileCtrlMsg* msg) { file_ctrl_UudVersionReq(msg); }
void file_ctrl_UudConfirmRefuse(const FileCtrlMsg* msg) { file_ctrl_UudConfirmReq(msg); }
