// The mode task, its messages and its request interface.
#include "app/mode/mode_ctrl.h"

#include <cstring>

#include "app/core/cmn.h"
#include "app/mode/mode_req.h"
#include "app/mode/mode_seq.h"
#include "app/sys/sys_rl.h"

namespace {

constexpr uint32_t kBlogTaskStart = 0x86000002;
constexpr uint32_t kBlogBackupStart = 0x8600000c;
// Set by the display control block while a live-view change to the MFC kind is under way.
constexpr uint32_t kRlFactorMfcChange = 0x8000;

void blog_word(uint32_t code, uint32_t value) {
    const uint8_t data[7] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                             static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24), 0, 0, 0};
    CMN_BlogEventDataArgs(MODE_CTRL_BLOG_ID, code, data);
}

void handle(const ModeMsg* message) {
    switch (message->msg_class) {
        case MODE_MSG_CLASS_MODE: mode_ctrl_SeqMsg(message); break;
        // The power, list, display, media and thermal blocks come with their services; until
        // then their messages are dropped like those of an unknown class.
        default: break;
    }
}

}  // namespace

int32_t MODE_CTRL_SendMsg(const ModeMsg* message, int32_t wait) {
    if (message == nullptr) return 1;
    int32_t tmo = wait == 1 ? -1 : wait == 2 ? -2 : 0;
    return CMN_SndMbfTmo(MODE_CTRL_MBF, message, MODE_MSG_SIZE, tmo) < 0 ? 1 : 0;
}

int32_t MODE_CTRL_NotifyTaskStart(uint32_t id) {
    blog_word(kBlogTaskStart, id);
    ModeMsg msg{};
    msg.msg_class = MODE_MSG_CLASS_MODE;
    msg.operation = MODE_OP_TASK_START;
    std::memcpy(msg.payload, &id, sizeof id);
    return MODE_CTRL_SendMsg(&msg, 0) == 0 ? 0 : 2;
}

int32_t MODE_CTRL_ReqBackupStart() {
    const uint8_t none[7] = {};
    CMN_BlogEventParamArgs(MODE_CTRL_BLOG_ID, kBlogBackupStart, 0, none);
    if (mode_ctrl_BkupInit() != 0) return 2;
    if (mode_ctrl_BkupStart() != 0) return 2;
    return 0;
}

void tsk_mode() {
    CMN_SchedClockMark("tsk_mode");
    mode_ctrl_InitState();
    mode_ctrl_InitStartUp();
    // The display, power, media and thermal blocks are reset here once they exist.
    SYS_RL_Set(kRlFactorMfcChange, SYS_RL_MODE_CLEAR);

    ModeMsg start{};
    start.msg_class = MODE_MSG_CLASS_MODE;
    start.operation = MODE_OP_START;
    mode_ctrl_SeqMsg(&start);

    for (;;) {
        alignas(ModeMsg) uint8_t buffer[MODE_MSG_SIZE] = {};
        int32_t length = CMN_RcvMbfTmo(MODE_CTRL_MBF, buffer, -1);
        if (length != MODE_MSG_SIZE) continue;  // a failed receive (-50, -1) or a stray length
        ModeMsg message;
        std::memcpy(&message, buffer, sizeof message);
        handle(&message);
    }
}

// The menu's commands come with the service.
int32_t MODE_DbgMenu(int32_t argc, const char* const*) { return argc; }
