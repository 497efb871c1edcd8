// The 26 tasks of the camera application and the program's entry point: the one place that
// names every task, above all the modules (the composition root).
#pragma once

#include <cstdint>

#include "app/core/cmn.h"
#include "platform/sys/sys.h"

constexpr uint32_t CMN_BKUP_READY_ITEM = 0x1100000;  // reads 0 once the backup store runs

// The task table itself (CMN_TASK_NUM rows), and the runtime's calls into the modules above
// it, which CMN_Main installs before task 0 runs.
const CmnTaskRow* CMN_TaskTable();
void CMN_InstallUpcalls();
// Creates the thread of one table row; 0 or the error number of the failing thread call.
int32_t CMN_CreateTask(sys::ThreadHandle* out, sys::ThreadAttr* attr, int32_t index);
int32_t CMN_ClampPriority(int32_t priority);

// The program's entry: task 0 alone, the backup-store wait, then tasks 1 to 25.
int32_t CMN_Main();

void tsk_sys_initial();
