#include "connect/usbctrl/usb_ctrl.h"

#include <fcntl.h>

#include <cstring>

#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "connect/usbctrl/usb_ctrl_local.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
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

// ---- what the classes use of the module ----------------------------------------------------------

namespace {

constexpr uint8_t kLogThreshold = 1;
constexpr uint8_t kModuleMediumIndex = 60;

int s_blog_fd = -1;
bool s_blog_tried = false;
sys::Mutex s_blog_mutex;

int32_t post(uint16_t number, uint8_t class_no, const void* payload, uint8_t length) {
    UsbCtrlMsg msg{number, length, class_no, {}};
    if (payload != nullptr && length > 0) std::memcpy(msg.payload, payload, length < 12 ? length : 12);
    int32_t r = CMN_SndMbfNoWait(USB_CTRL_MBF, &msg, sizeof msg);
    if (r != 0) usb_ctrl_Log(kModuleMediumIndex, 1, 1, number, uint32_t(r));
    return 0;
}

}  // namespace

char usb_ctrl_devicePath[64];

extern UsbCtrlClassOps usb_ctrl_mscOps3;
namespace {
UsbCtrlClassRec s_msc_class = {USB_CTRL_MSC_CLASS, 2, 0, nullptr, nullptr, &usb_ctrl_mscOps3};
}  // namespace
UsbCtrlClassRec* const usb_ctrl_ClassList[] = {&s_msc_class, nullptr};

void usb_ctrl_Log(uint8_t module, uint8_t level, uint8_t kind, uint16_t code, uint32_t value) {
    if (level > kLogThreshold) return;
    uint8_t rec[8] = {module, kind, uint8_t(code), uint8_t(code >> 8),
                      uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    s_blog_mutex.lock();
    if (!s_blog_tried) {
        s_blog_tried = true;
        s_blog_fd = posix::open("/dev/blog_usb", O_WRONLY);
    }
    if (s_blog_fd >= 0) posix::write(s_blog_fd, rec, sizeof rec);
    s_blog_mutex.unlock();
}

int32_t usb_ctrl_SendClassInfoReq(uint8_t class_no, const void* block) {
    if (block == nullptr) {
        usb_ctrl_Log(kModuleMediumIndex, 1, 1, USB_CTRL_REQ_CLASS_INFO, 0);
        return 1;
    }
    return post(USB_CTRL_REQ_CLASS_INFO, class_no, block, 12);
}

int32_t usb_ctrl_SendEventDoneReq(uint8_t class_no) { return post(USB_CTRL_REQ_EVENT_DONE, class_no, nullptr, 0); }

int32_t usb_ctrl_SendClassValueReq(uint8_t class_no, uint32_t value, uint32_t) {
    return post(USB_CTRL_REQ_CLASS_VALUE, class_no, &value, sizeof value);
}

uint8_t usb_ctrl_GetMscMediumIndex() {
    uint8_t v = 0;
    int32_t r = STG_GetValue(0, STG_PARAM_ID_MEMORY_CARD, &v);
    if (r == 0 && v == 1) return 0;
    if (r == 0 && v == 2) return 1;
    usb_ctrl_Log(kModuleMediumIndex, 1, 1, 1, uint32_t(r));
    usb_ctrl_Log(kModuleMediumIndex, 1, 1, 2, v);
    return 0;
}
