// Read-ahead: after a client's successful get-image the file server fills the cache with
// the objects around the current one, nearest first, one internal get-image at a time in
// the AHEAD sub status. Any other request arriving meanwhile is parked and cancels the
// running read; the parked requests run once read-ahead has ended.
#include <cstring>

#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/file_img.h"
#include "fs/file_ctrl/file_img_engine.h"

namespace {

constexpr uint32_t kAheadMax = 12;

struct ReadAhead {
    uint8_t enabled = 0;           // runs only while exactly 1
    uint8_t type = FILE_IMG_SCN;   // the part it reads
    uint32_t id = 0;               // the running read-ahead's request id
    uint32_t fetched[kAheadMax] = {};
    uint32_t order[kAheadMax] = {};
    uint32_t count = 0;
    uint32_t index = 0;
};
ReadAhead s_ahead;

void list_done(const void* completion);
void step_done(const void* completion);

// The next object's read under the read-ahead's id; false when none was sent.
bool issue_next() {
    // A client request waiting behind read-ahead ends it now rather than after the list.
    if (s_ahead.index >= s_ahead.count || file_ctrl_ParkedCount() != 0) return false;
    FileCtrlGetImageReq req{s_ahead.order[s_ahead.index], s_ahead.type, step_done};
    return file_ctrl_SendRequest(FILE_REQ_AHEAD_RUN, &req, sizeof req, s_ahead.id) == FILE_CTRL_OK;
}

void list_done(const void* completion) {
    const auto* done = static_cast<const FileCtrlListDone*>(completion);
    if (done != nullptr && done->result == FILE_CTRL_OK && done->count > 0) {
        uint32_t n = done->count < kAheadMax ? done->count : kAheadMax;
        s_ahead.count = file_img_OrderByDistance(s_ahead.fetched, s_ahead.order, n);
        s_ahead.index = 0;
        if (issue_next()) return;
    }
    file_img_EndReadAhead();
}

void step_done(const void* completion) {
    const auto* done = static_cast<const FileCtrlImageDone*>(completion);
    uint32_t result = done != nullptr ? done->result : FILE_CTRL_ERR_NG;
    ++s_ahead.index;
    // No memory or a cancel ends read-ahead; any other failure skips to the next object.
    if (result == FILE_IMG_RES_NO_MEMORY || result == FILE_CTRL_ERR_CANCEL || !issue_next()) file_img_EndReadAhead();
}

}  // namespace

void file_img_SetReadAheadEnabled(uint8_t value) { s_ahead.enabled = value; }
void file_img_SetReadAheadType(uint8_t value) { s_ahead.type = value; }
uint32_t file_img_ReadAheadId() { return s_ahead.id; }

void file_img_InitReadAhead() { s_ahead = ReadAhead{}; }

void file_img_ClearReadAhead() {
    s_ahead.id = 0;
    std::memset(s_ahead.fetched, 0, sizeof s_ahead.fetched);
    std::memset(s_ahead.order, 0, sizeof s_ahead.order);
    s_ahead.count = 0;
    s_ahead.index = 0;
}

void file_img_StartReadAhead() {
    if (s_ahead.enabled != 1) return;
    file_img_ClearReadAhead();
    uint32_t current = file_img_GetCurrentObjectRaw();
    uint32_t position = 0, total = 0;
    if (current == 0 || file_img_ObjectPosition(current, &position, &total) != FILE_CTRL_OK || total == 0) return;
    uint32_t n = total < kAheadMax ? total : kAheadMax;
    FileCtrlGetObjectNoReq req{current, uint16_t(n), int16_t(-int32_t(n / 2)), s_ahead.fetched, list_done};
    uint32_t id = file_ctrl_NextRequestId();
    s_ahead.id = file_ctrl_SendRequest(FILE_REQ_AHEAD_LIST, &req, sizeof req, id) == FILE_CTRL_OK ? id : 0;
}

void file_img_EndReadAhead() {
    uint32_t none = 0;
    file_ctrl_SendRequest(FILE_REQ_AHEAD_END, &none, sizeof none, s_ahead.id);
}

// ---- requests 17, 18, 29 and 38 --------------------------------------------------------------------

void file_img_SetCacheAheadReq(const FileCtrlMsg* msg) {
    auto req = file_ctrl_RecordOf<FileCtrlCacheAheadReq>(msg);
    s_ahead.enabled = uint8_t(req.value);
    file_ctrl_AnswerDone(req.callback, msg->id, FILE_CTRL_OK);
}

void file_img_SetCacheAheadTypeReq(const FileCtrlMsg* msg) {
    auto req = file_ctrl_RecordOf<FileCtrlCacheAheadReq>(msg);
    uint32_t r = FILE_CTRL_ERR_PARAM;
    if (req.value == FILE_IMG_PRI || req.value == FILE_IMG_SCN || req.value == FILE_IMG_THM) {
        s_ahead.type = uint8_t(req.value);
        r = FILE_CTRL_OK;
    }
    file_ctrl_AnswerDone(req.callback, msg->id, r);
}

void file_img_CacheAhead_Error(const FileCtrlMsg* msg) {
    file_ctrl_AnswerDone(file_ctrl_RecordOf<FileCtrlCacheAheadReq>(msg).callback, msg->id, FILE_CTRL_ERR_STATE);
}

void file_img_AheadListReq(const FileCtrlMsg* msg) {
    // Read-ahead gives way: switched off meanwhile, or another request is in progress.
    if (s_ahead.enabled != 1 || file_ctrl_UsedCount() != 0 || msg->id != s_ahead.id) {
        if (msg->id == s_ahead.id) file_img_ClearReadAhead();
        return;
    }
    file_ctrl_SetSubStatus(FILE_SUB_AHEAD);
    file_img_GetObjectNoReq(msg);
}

void file_img_AheadList_Error(const FileCtrlMsg* msg) {
    // Refused (the media are being processed): no read-ahead runs under its id.
    if (msg->id == s_ahead.id) file_img_ClearReadAhead();
    file_log_ErrHook(FILE_CTRL_ERR_STATE, msg->number, 0, 100);
}

void file_img_AheadEndReq(const FileCtrlMsg*) {
    file_ctrl_SetSubStatus(FILE_SUB_IDLE);
    file_img_ClearReadAhead();
    file_ctrl_ReplayParked();
}
