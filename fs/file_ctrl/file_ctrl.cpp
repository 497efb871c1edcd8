#include "fs/file_ctrl/file_ctrl.h"

#include <fcntl.h>

#include <atomic>
#include <cstring>

#include "app/core/cmn.h"
#include "fs/fsys/fsys.h"
#include "platform/posix/posix.h"

namespace {

constexpr int32_t kFileModule = 11;
constexpr int32_t kBadArgument = 3;
constexpr int32_t kNoInformation = 1;
// The Vexa Card driver's mount request on its character node, and the size of its record
// (a 32-bit status first).
constexpr unsigned long kVxMountRequest = 0x80047602;
constexpr size_t kVxMountRecordSize = 72;

std::atomic<uint32_t> s_request_id{0};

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

// The media start of the server, until it is built: a card in the Vexa Card slot is handed
// to the card driver and mounted.
void mount_card() {
    if (Fsys_Init() != 0) return;
    int fd = posix::open("/dev/vx-char", O_RDWR);
    if (fd < 0) return;
    uint8_t record[kVxMountRecordSize] = {};
    int rc = posix::ioctl(fd, kVxMountRequest, record);
    posix::close(fd);
    int32_t status = -1;
    std::memcpy(&status, record, sizeof status);
    if (rc != 0 || status != 0) return;
    char letter = 0;
    Fsys_Mount("/dev/vx", 0, &letter, nullptr);
}

}  // namespace

void tsk_file() {
    CMN_SchedClockMark("tsk_file");
    mount_card();
    CMN_TaskServeIdle(2);
}

// The menu's commands come with the service.
int32_t FILE_CTRL_DbgMenu(int32_t argc, const char* const*) { return argc; }

// The menu's commands come with the service.
int32_t EFSrv_DbgMenu(int32_t argc, const char* const*) { return argc; }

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
