#include "fs/file_ctrl/file_ctrl.h"

#include <cstring>

#include "app/core/cmn.h"
#include "fs/fmgr/fmgr.h"

namespace {

constexpr int32_t kFileMbf = 2;
constexpr uint32_t kMountDoneTag = 0x4D4E5444;  // the mount completion on the task's own mailbox

// In tsk_file_mgr: hands the mount's result to tsk_file, which waits for it.
void mount_done(const FmgrResult* result) {
    const int32_t message[2] = {static_cast<int32_t>(kMountDoneTag), result != nullptr ? result->result : FMGR_ERR_INTERNAL};
    CMN_SndMbfNoWait(kFileMbf, message, sizeof message);
}

// The media start of the server, until it is built: a card in the Vexa Card slot is mounted
// through the file manager before the task serves its mailbox, so the card's files are there
// for the start-up's readers. No card: the mount fails and nothing is mounted.
void mount_vx_card() {
    FmgrMountParam param{1, FMGR_DRIVE_VX, mount_done};
    uint32_t id = 0;
    if (Fmgr_Mount(&param, &id) != FMGR_OK) return;
    uint8_t buffer[CMN_RELAY_MSG_SIZE];
    for (;;) {
        if (CMN_RcvMbf(kFileMbf, buffer) < static_cast<int32_t>(sizeof(int32_t))) continue;
        uint32_t tag = 0;
        std::memcpy(&tag, buffer, sizeof tag);
        if (tag == kMountDoneTag) return;
    }
}

}  // namespace

// The service itself comes later; until then the task marks its start, mounts the card and
// serves its mailbox, so senders never block on it.
void tsk_file() {
    CMN_SchedClockMark("tsk_file");
    // The file manager first: it brings up the file system and the media detection.
    int32_t drive_flags[2] = {0, 0};
    Fmgr_Init(&drive_flags[0], &drive_flags[1]);
    mount_vx_card();
    CMN_TaskServeIdle(kFileMbf);
}

// The menu's commands come with the service.
int32_t FILE_CTRL_DbgMenu(int32_t argc, const char* const*) { return argc; }

// The menu's commands come with the service.
int32_t EFSrv_DbgMenu(int32_t argc, const char* const*) { return argc; }
