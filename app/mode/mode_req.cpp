// Service requests of the mode sequences and their completions.
#include "app/mode/mode_req.h"

#include "app/core/cmn.h"
#include "app/extif/extif_ops.h"
#include "app/mode/mode_ctrl.h"
#include "app/mode/mode_seq.h"
#include "platform/bkup/bkup.h"

namespace {

// Touched by task 0 (MODE_CTRL_ReqBackupStart) before the mode task starts, then only by
// the mode task.
bool s_backup_initialised = false;
bool s_backup_started = false;

// Posts {class 1, operation, byte} without waiting; 0, or 10 when the post failed.
int32_t post(uint16_t operation, const uint8_t* byte4) {
    ModeMsg msg{};
    msg.msg_class = MODE_MSG_CLASS_MODE;
    msg.operation = operation;
    if (byte4 != nullptr) msg.payload[0] = *byte4;
    return MODE_CTRL_SendMsg(&msg, 0) == 0 ? 0 : 10;
}

int32_t accepted(int32_t extif_result) { return extif_result == 0 ? 0 : 1; }

}  // namespace

int32_t mode_ctrl_ReqIpcmOpen() {
    CMN_SchedClockMark("IPCM Open Req.");
    // EXTIF builds the message before the call returns: the record may live here.
    ExtifReqHead request{0, mode_ctrl_CbIpcmOpenComp};
    return accepted(EXTIF_MODE_CheckIpcmTraffic(&request));
}

int32_t mode_ctrl_CbIpcmOpenComp(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr) return 1;
    uint8_t flag = *static_cast<const uint8_t*>(data);
    if (flag > 1) return 1;  // neither open nor closed: not a link-check answer
    EXTIF_MODE_NotifyIpcmTraffic(flag);
    return post(MODE_OP_IPCM_OPEN_COMP, &flag);
}

int32_t mode_ctrl_ReqHaifOpen() {
    CMN_SchedClockMark("HAIF Open Req.");
    uint32_t value = 0;
    return accepted(EXTIF_MODE_HaifStart(&value));
}

int32_t mode_ctrl_ReqBootKey() {
    CMN_SchedClockMark("BootKey Req.");
    ExtifReqHead request{0, mode_ctrl_CbBootKeyComp};
    return accepted(EXTIF_MODE_BootKeyStatus(&request));
}

int32_t mode_ctrl_CbBootKeyComp(void*, uint32_t, ExtifCmdDesc*) { return post(MODE_OP_BOOT_KEY_COMP, nullptr); }

int32_t mode_ctrl_ReqMediaCheckStart(uint8_t parameter) {
    ExtifCb8Req request{};
    request.data[0] = parameter;
    request.callback = mode_ctrl_CbMediaCheckStartComp;
    return accepted(EXTIF_MODE_MediaCheckStart(&request));
}

int32_t mode_ctrl_CbMediaCheckStartComp(void*, uint32_t, ExtifCmdDesc*) {
    return post(MODE_OP_MEDIA_CHECK_START_COMP, nullptr);
}

int32_t mode_ctrl_BkupInit() {
    if (s_backup_initialised) return 0;
    s_backup_initialised = true;
    return Bkup_init() != 0 ? 1 : 0;
}

int32_t mode_ctrl_BkupStart() {
    if (s_backup_started) return 0;
    s_backup_started = true;
    return Bkup_start() != 0 ? 1 : 0;
}
