// The 26 tasks of the camera application and the program's entry point.
#pragma once

#include <cstdint>

#include "platform/sys/sys.h"

using CmnTaskEntry = void (*)();

struct CmnTaskRow {
    CmnTaskEntry entry;
    int32_t priority;  // SCHED_FIFO priority before clamping to 1..99
    int32_t mbfid;     // 0: no mailbox of its own in this table
};

constexpr int32_t CMN_TASK_NUM = 26;
constexpr uint32_t CMN_BKUP_READY_ITEM = 0x1100000;  // reads 0 once the backup store runs

const CmnTaskRow* CMN_TaskRow(int32_t index);
// Creates the thread of one table row; 0 or the error number of the failing thread call.
int32_t CMN_CreateTask(sys::ThreadHandle* out, sys::ThreadAttr* attr, int32_t index);
int32_t CMN_ClampPriority(int32_t priority);

// The program's entry: task 0 alone, the backup-store wait, then tasks 1 to 25.
int32_t CMN_Main();

void tsk_sys_initial();
