// The file server's answers to the mode task's sequence steps, until the server is built:
// each request answers at once, in the caller's thread, with a new request id (or the
// server's module id). The server's own request handling replaces this file whole.
#include <atomic>

#include "fs/file_ctrl/file_ctrl.h"

namespace {

constexpr int32_t kFileModule = 11;
constexpr int32_t kBadArgument = 3;
constexpr int32_t kNoInformation = 1;

std::atomic<uint32_t> s_request_id{0};

// Ids count from 1; 0 is never handed out.
uint32_t next_id() {
    uint32_t id = s_request_id.fetch_add(1) + 1;
    return id == 0 ? s_request_id.fetch_add(1) + 1 : id;
}

int32_t answer(FileCtrlCompletion completion, uint32_t* out_id) {
    uint32_t id = next_id();
    if (out_id != nullptr) *out_id = id;
    FileCtrlResult result{id, 0};
    if (completion != nullptr) completion(&result);
    return 0;
}

int32_t module_done(FileCtrlModuleCallback completion) {
    if (completion != nullptr) completion(kFileModule);
    return 0;
}

}  // namespace

int32_t FILE_CTRL_ReqPreOff(FileCtrlModuleCallback completion) { return module_done(completion); }
int32_t FILE_CTRL_ReqPreOffCancel(FileCtrlModuleCallback completion) { return module_done(completion); }
int32_t FILE_CTRL_ReqOff(FileCtrlModuleCallback completion) { return module_done(completion); }
int32_t FILE_CTRL_ReqResume(FileCtrlModuleCallback completion) { return module_done(completion); }

int32_t FILE_CTRL_ReqCacheStart(FileCtrlCompletion completion, uint32_t* out_id) {
    if (completion == nullptr || out_id == nullptr) return kBadArgument;
    return answer(completion, out_id);
}

int32_t FILE_CTRL_ReqCacheStop(FileCtrlCompletion completion, uint32_t* out_id) {
    if (completion == nullptr || out_id == nullptr) return kBadArgument;
    return answer(completion, out_id);
}

int32_t FILE_CTRL_ReqList(const FileCtrlListReq* record, uint32_t* out_id) {
    if (record == nullptr) return kBadArgument;
    return answer(record->completion, out_id);
}

int32_t FILE_CTRL_ReqMedia(const FileCtrlMediaReq* record, uint32_t* out_id) {
    if (record == nullptr || record->mode > 1) return kBadArgument;
    return answer(record->completion, out_id);
}

int32_t FILE_CTRL_ReqChangeSlot(const FileCtrlSlotReq* record, uint32_t* out_id) {
    if (record == nullptr) return kBadArgument;
    return answer(record->completion, out_id);
}

void FILE_CTRL_PrepareUsb() {}

int32_t FILE_CTRL_GetDriveInfoForResume(int32_t drive, FileCtrlDriveInfo* out) {
    if (drive < 0 || out == nullptr) return kBadArgument;
    return kNoInformation;
}
