// GPS control (task 24 tsk_gps, mailbox 19): forwards the finalisation of the GPS receiver
// library and reports its end; answers its steps of the mode sequences at once.
#pragma once

#include <cstdint>

constexpr int32_t GPS_MODULE = 42;  // the module number its completions report
constexpr int32_t GPS_CTRL_MBF = 19;

constexpr uint16_t GPS_CMD_NOTHING = 1;
constexpr uint16_t GPS_CMD_CALL = 2;      // call the function of the message
constexpr uint16_t GPS_CMD_FINALIZE = 3;  // finalise the receiver, then call back
constexpr uint16_t GPS_CMD_LIB_EVENT = 0x1000;
constexpr uint16_t GPS_CMD_LIB_NOTHING = 0x1001;

using GpsDoneCallback = int32_t (*)(int32_t module);

// Message of mailbox 19: the command and two parameter words (host width: a callback or a
// state value, and a function to call).
struct GpsCtrlMsg {
    uint16_t command;
    uint8_t pad[6];
    uintptr_t word4;
    uintptr_t word8;
};
static_assert(sizeof(GpsCtrlMsg) <= 32, "the GPS message fits its slot");

int32_t GPS_ReqPreOff(GpsDoneCallback callback);
int32_t GPS_ReqPreOffCancel(GpsDoneCallback callback);
int32_t GPS_ReqOff(GpsDoneCallback callback);
int32_t GPS_ReqResume(GpsDoneCallback callback);
// The start-up sequence passes the file server's start result through it.
int32_t GPS_StartStep(int32_t value);
// Posts a finalisation request (command 3) with its completion; 0 posted.
int32_t GPS_ReqFinalize(GpsDoneCallback callback);

void gps_ctrl_Finalize(const GpsCtrlMsg* message);
void gps_ctrl_OnLibEvent(const GpsCtrlMsg* message);
