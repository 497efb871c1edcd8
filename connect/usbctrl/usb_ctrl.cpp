#include "connect/usbctrl/usb_ctrl.h"

#include "app/core/cmn.h"
#include "platform/varsel/service_process.h"

// The service itself comes later; until then the task marks its start and serves its
// mailbox, so senders never block on it.
void tsk_usb_ctrl() {
    CMN_SchedClockMark("tsk_usb_ctrl");
    CMN_TaskServeIdle(15);
}

// ---- the mode task's requests -------------------------------------------------------------------

int32_t USB_CTRL_ReqStart(UsbCtrlCompletion completion) {
    if (completion == nullptr) return 1;
    completion(0);
    return 0;
}

int32_t USB_CTRL_ReqStop(UsbCtrlCompletion completion) { return USB_CTRL_ReqStart(completion); }
// The service link: the outside service process with libhostlink, which follows the USB
// connection and the host's service channel itself.
int32_t USB_CTRL_LinkStart() { return varsel_service_process_start() == 0 ? 0 : 1; }
int32_t USB_CTRL_LinkStop() {
    varsel_service_process_stop();
    return 0;
}
