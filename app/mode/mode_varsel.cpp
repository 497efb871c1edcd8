// The Varsel service wrappers and the status callback object; the USB service link and the
// status registration of the sequences.
#include "app/mode/mode_local.h"
#include "app/mode/mode_seq.h"
#include "connect/usbctrl/usb_ctrl.h"
#include "platform/varsel/varsel.h"

namespace {

// The one status callback object of the run: it hands the service's status to the stored
// function, 0 for status 1 and 1 for any other.
class StatusCallback : public Varsel::StatusCallback {
public:
    void Status(int status) override {
        if (function_ != nullptr) function_(status != 1 ? 1 : 0);
    }
    void set(void (*function)(int32_t)) { function_ = function; }

private:
    void (*function_)(int32_t) = nullptr;
};

StatusCallback s_status_callback;
uint8_t s_ready_requested = 0;

// Runs in the service's context: only posts the status to the mode task.
void post_status(int32_t status) {
    const auto byte = static_cast<uint8_t>(status);
    mode_ctrl_Post(MODE_MSG_CLASS_MODE, MODE_OP_SERVICE_STATUS, &byte, 1);
}

}  // namespace

int32_t mode_ctrl_VarselReady(void (*function)(int32_t status)) {
    s_status_callback.set(function);
    return Varsel::Ready(&s_status_callback) == 0 ? 0 : 1;
}

int32_t mode_ctrl_VarselOn() { return Varsel::On() == 0 ? 0 : 1; }
int32_t mode_ctrl_VarselOff() { return Varsel::Off() == 0 ? 0 : 1; }
int32_t mode_ctrl_VarselGetSMode() { return Varsel::GetSMode() != 0 ? 1 : 0; }
int32_t mode_ctrl_VarselGetStatus() { return Varsel::GetStatus() != 1 ? 1 : 0; }
uint8_t mode_ctrl_IsVarselReadyReq() { return s_ready_requested; }
void mode_ctrl_SetVarselReadyReq(uint8_t value) { s_ready_requested = value; }

void mode_ctrl_RegistVarselStatus() { mode_ctrl_VarselReady(post_status); }

void mode_ctrl_UsbServiceStart() {
    USB_CTRL_LinkStart();
    mode_ctrl_UsbServiceFlag = 1;
}

void mode_ctrl_UsbServiceStop() {
    USB_CTRL_LinkStop();
    mode_ctrl_UsbServiceFlag = 0;
}
