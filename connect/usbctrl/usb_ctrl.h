// USB connection control: its task.
#pragma once

#include <cstdint>

void tsk_usb_ctrl();

// ---- what the mode task asks of it -------------------------------------------------------------
// Until the service is built its requests answer at once, in the caller's thread.

// The completion gets a result word (0 success).
using UsbCtrlCompletion = int32_t (*)(uint32_t result);
// Requests 1 (start) and 18 (stop); 1 for a null completion.
int32_t USB_CTRL_ReqStart(UsbCtrlCompletion completion);
int32_t USB_CTRL_ReqStop(UsbCtrlCompletion completion);
// The USB service link of the service host communication: starts and stops the outside
// service process; 0 on success.
int32_t USB_CTRL_LinkStart();
int32_t USB_CTRL_LinkStop();
