// The file server as the mode task's tests see it: its requests answer at once, in the
// caller's thread, with a new request id (the off and resume steps with the server's
// number), and no drive has information. The real server's requests go to its task, which
// these tests do not run.
#include <atomic>

#include "fs/file_ctrl/file_ctrl.h"

namespace {

std::atomic<uint32_t> s_request_id{0};

int32_t answer(FileCtrlCallback callback, uint32_t* id) {
    uint32_t new_id = 0x000B0000u | ((s_request_id.fetch_add(1) % 0xFFFFu) + 1);
    if (id != nullptr) *id = new_id;
    FileCtrlDone done{new_id, FILE_CTRL_OK};
    if (callback != nullptr) callback(&done);
    return 0;
}

int32_t module_done(FileCtrlModeCallback callback) {
    if (callback == nullptr) return 3;
    callback(FILE_CTRL_MODULE_NO);
    return 0;
}

}  // namespace

extern "C" {

int32_t __wrap__Z26FILE_CTRL_MassStorageMediaPK22FileCtrlMassStorageReqPj(const FileCtrlMassStorageReq* r, uint32_t* id) {
    if (r == nullptr || r->mode > 1) return 3;
    return answer(r->callback, id);
}
int32_t __wrap__Z20FILE_CTRL_StartCachePK19FileCtrlCallbackReqPj(const FileCtrlCallbackReq* r, uint32_t* id) {
    return r == nullptr ? 3 : answer(r->callback, id);
}
int32_t __wrap__Z18FILE_CTRL_EndCachePK19FileCtrlCallbackReqPj(const FileCtrlCallbackReq* r, uint32_t* id) {
    return r == nullptr ? 3 : answer(r->callback, id);
}
int32_t __wrap__Z24FILE_CTRL_AddCacheMemoryPK22FileCtrlCacheMemoryReqPj(const FileCtrlCacheMemoryReq* r, uint32_t* id) {
    return r == nullptr ? 3 : answer(r->callback, id);
}
int32_t __wrap__Z18FILE_CTRL_SetMediaPK16FileCtrlDriveReqPj(const FileCtrlDriveReq* r, uint32_t* id) {
    return r == nullptr ? 3 : answer(r->callback, id);
}
int32_t __wrap__Z13FILE_CTRL_OffPFiiE(FileCtrlModeCallback callback) { return module_done(callback); }
int32_t __wrap__Z19FILE_CTRL_ReqResumePFiiE(FileCtrlModeCallback callback) { return module_done(callback); }
int32_t __wrap__Z31FILE_CTRL_GetDriveInfoForResumehP17FileCtrlDriveInfo(uint8_t drive, FileCtrlDriveInfo* info) {
    return drive > 1 || info == nullptr ? 3 : 1;
}

}  // extern "C"
