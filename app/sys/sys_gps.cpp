// GPS control: the task that forwards the receiver library's finalisation.
#include "app/sys/sys_gps.h"

#include <atomic>
#include <cstring>

#include "app/core/cmn.h"
#include "app/sys/sys_tasks.h"
#include "platform/gps/gps.h"

namespace {

constexpr int32_t kMaxMessage = 32;

// Written and read by tsk_gps only.
GpsDoneCallback s_callback = nullptr;

int32_t report_gps_done(GpsDoneCallback callback) { return callback != nullptr ? callback(GPS_MODULE) : 0; }

// The library reports from its own thread; its events become messages of the task.
void on_library_event(uint32_t, uint32_t state) {
    GpsCtrlMsg msg{};
    msg.command = GPS_CMD_LIB_EVENT;
    msg.word4 = state;
    CMN_SndMbf(GPS_CTRL_MBF, &msg, sizeof msg);
}

}  // namespace

int32_t GPS_ReqPreOff(GpsDoneCallback callback) { return report_gps_done(callback); }
int32_t GPS_ReqPreOffCancel(GpsDoneCallback callback) { return report_gps_done(callback); }
int32_t GPS_ReqOff(GpsDoneCallback callback) { return report_gps_done(callback); }
int32_t GPS_ReqResume(GpsDoneCallback callback) { return report_gps_done(callback); }
int32_t GPS_StartStep(int32_t value) { return value; }

int32_t GPS_ReqFinalize(GpsDoneCallback callback) {
    GpsCtrlMsg msg{};
    msg.command = GPS_CMD_FINALIZE;
    msg.word4 = reinterpret_cast<uintptr_t>(callback);
    return CMN_SndMbf(GPS_CTRL_MBF, &msg, sizeof msg) == 0 ? 0 : 1;
}

void gps_ctrl_Finalize(const GpsCtrlMsg* message) {
    s_callback = reinterpret_cast<GpsDoneCallback>(message->word4);
    if (gps_finalize(reinterpret_cast<void*>(message->word4)) != GPS_OK && s_callback != nullptr) s_callback(GPS_MODULE);
}

void gps_ctrl_OnLibEvent(const GpsCtrlMsg* message) {
    if (message->word4 == GPS_STATE_FINALIZED && s_callback != nullptr) s_callback(GPS_MODULE);
}

void tsk_gps() {
    CMN_SchedClockMark("tsk_gps");
    gps_set_event_handler(on_library_event);
    for (;;) {
        uint8_t buffer[kMaxMessage] = {};
        int32_t n = CMN_RcvMbf(GPS_CTRL_MBF, buffer);
        if (n < 0) {
            // A receive that fails returns at once: without a pause the task would take its
            // turn again straight away and no task below it would ever run.
            CMN_DlyTsk(10);
            continue;
        }
        GpsCtrlMsg msg{};
        std::memcpy(&msg, buffer, sizeof msg);
        int32_t command = n > kMaxMessage ? -1 : msg.command;
        switch (command) {
            case GPS_CMD_CALL:
                if (n >= static_cast<int32_t>(sizeof msg) && msg.word8 != 0) {
                    reinterpret_cast<void (*)()>(msg.word8)();
                }
                break;
            case GPS_CMD_FINALIZE: gps_ctrl_Finalize(&msg); break;
            case GPS_CMD_LIB_EVENT: gps_ctrl_OnLibEvent(&msg); break;
            default: break;  // 1, 0x1001 and unknown commands
        }
    }
}
