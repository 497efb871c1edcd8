// Measure task (task 16, mailbox 12): the measurement operating modes (the CIPA battery-life
// shooting cycle, the UL test sequences, the autofocus timing), the 64 persistent usage
// counters and the module activity monitor that counts outstanding requests between modules.
#pragma once

#include <cstdint>

#include "app/evnt/measure/measure_monitor.h"

constexpr int32_t MEASURE_MBF = 12;
constexpr uint16_t MEASURE_SRC = 0x0D03;
constexpr int32_t MEASURE_MSG_SIZE = 32;
constexpr int32_t MEASURE_EVENT_SIZE = 28;  // {u16 source, u16 event code, 24 parameter bytes}

// Task message: {u16 source 0x0D03, u16 command, the 24 parameter bytes of its event}.
struct MeasureMsg {
    uint16_t source;
    uint16_t command;
    uint8_t params[24];
    uint8_t unused[4];
};
static_assert(sizeof(MeasureMsg) == MEASURE_MSG_SIZE, "the measure message is 32 bytes");

void tsk_measure();

// Notification entry of the event manager: maps an event to a task command by operating mode
// and posts it. 2 for a null event or a failed post, else 0.
int32_t MEASURE_SendEventNotifyCb(const uint8_t* event);
// Posts the CIPA step (command 1); 1 when posting failed.
int32_t MEASURE_ReqCipaStep();
// The wake-up after a shut-off or a standby has dropped every timer: the measure timer's
// number is no longer the task's and may already name another owner's timer, so it is
// forgotten without being stopped (the next wait starts a timer of its own).
void MEASURE_ForgetTimer();
// The Varsel command row (section 0, page 0x26, 0x80D0-0x80DF): data 0x7F starts the
// autofocus timing measurement.
int32_t MEASURE_VarselCommandCB(uint8_t sect, uint8_t page, uint16_t addr, uint32_t size, uint8_t data,
                                uint8_t* memory);

// Services of capture control and the application the task drives; installed by the program
// start, a null member is skipped (a press or a command then counts as not sent).
struct MeasurePeers {
    int32_t (*capture_info)(uint8_t* record);  // the capture-control status record; byte 0 the state
    int32_t (*send_cam_cmd)(uint32_t command, const uint8_t data[4]);  // 0 sent
    int32_t (*app_notify)(const uint8_t* event);  // the application's notification entry
};
void MEASURE_SetPeers(const MeasurePeers& peers);

// ---- usage counters ----------------------------------------------------------------------------

constexpr int32_t MEASURE_USAGE_ROWS = 64;
void MEASURE_InitUsageArea();  // the two format marks
void MEASURE_CountUpUsage(uint32_t feature);
// One shot, counted into the counters the current settings choose.
void MEASURE_CountUpShotUsage();
// The counter with that index; 0 when there is none.
int32_t MEASURE_GetUsage(int32_t index);
