// Print connection control: its task.
#pragma once

#include <cstdint>

void tsk_prt_ctrl();

// ---- what the mode task asks of it -------------------------------------------------------------
// Until the service is built its requests answer at once with module id 14.

using PrtCtrlDoneCallback = int32_t (*)(int32_t module);
int32_t PRT_CTRL_ReqPreOff(PrtCtrlDoneCallback completion);
int32_t PRT_CTRL_ReqPreOffCancel(PrtCtrlDoneCallback completion);
int32_t PRT_CTRL_ReqOff(PrtCtrlDoneCallback completion);
