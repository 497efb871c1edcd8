// The mass-storage class's event operation: on the set-up event a fresh message queue for
// the mass-storage function and the start record handed to the USB control task; the
// class's answers to the event broadcast and to medium changes; other events traced.
#include <sys/ipc.h>
#include <sys/msg.h>

#include <cerrno>
#include <cstring>

#include "connect/usbctrl/usb_ctrl_local.h"
#include "platform/posix/sysv_queue.h"

UsbCtrlMscInfo usb_ctrl_mscInfo;

namespace {

constexpr uint8_t kModule = 61;
constexpr uint8_t kLevel = 1;
constexpr uint8_t kKindError = 1;
constexpr uint8_t kKindTrace = 2;
// The queue is the mass-storage function's own: no other user of the machine reads it.
constexpr int kQueueMode = 0600;

void trace(uint16_t code, uint32_t value) { usb_ctrl_Log(kModule, kLevel, kKindTrace, code, value); }
void error(uint16_t code, uint32_t value) { usb_ctrl_Log(kModule, kLevel, kKindError, code, value); }

void set_msc_event(UsbCtrlEventOp op) { (void)op; }

// The host may hand out queue id 0, which the record reads as "none yet": whether a queue
// was made is kept here too, so that it is never left behind.
bool s_queue_made = false;

}  // namespace

UsbCtrlClassOps usb_ctrl_mscOps3 = {usb_ctrl_MscEvent, set_msc_event};

void usb_ctrl_MscPrepare(const uint8_t* data, uint32_t) {
    UsbCtrlMscInfo& info = usb_ctrl_mscInfo;
    if (info.queueId != 0 || s_queue_made) {
        trace(3, uint32_t(info.queueId));
        if (posix::msgctl(info.queueId, IPC_RMID, nullptr) < 0) {
            int e = errno;
            error(337, uint32_t(-1));
            error(338, uint32_t(e));
        }
    }
    info = UsbCtrlMscInfo{};
    int id = posix::msgget(IPC_PRIVATE, IPC_CREAT | kQueueMode);
    if (id < 0) error(305, uint32_t(errno));
    s_queue_made = id >= 0;
    trace(2, uint32_t(id));
    info.devicePath = usb_ctrl_devicePath;
    info.queueId = id;
    uint8_t index = usb_ctrl_GetMscMediumIndex();
    if (index > 1) index = 0;
    info.mediumState = data != nullptr ? data[index] : 0;
    uint8_t block[12] = {};
    // {record pointer (32 bits), 0, the record's length (16 bits), 0}. The record is the
    // module's one start record, which the task also knows by name; the word carries its
    // address as far as 32 bits hold it.
    uint32_t pointer = uint32_t(reinterpret_cast<uintptr_t>(&info));
    uint16_t size = sizeof info;
    std::memcpy(block, &pointer, 4);
    std::memcpy(block + 8, &size, 2);
    int32_t r = usb_ctrl_SendClassInfoReq(USB_CTRL_MSC_CLASS, block);
    if (r != 0) error(202, uint32_t(r));
}

void usb_ctrl_MscEvent(uint32_t type, const uint8_t* data, uint32_t length) {
    trace(1, type);
    switch (type) {
    case 0: usb_ctrl_MscPrepare(data, length); return;
    case 1: {
        int32_t r = usb_ctrl_SendEventDoneReq(USB_CTRL_MSC_CLASS);
        if (r != 0) error(237, uint32_t(r));
        return;
    }
    case 2: {
        int32_t r = usb_ctrl_SendClassValueReq(USB_CTRL_MSC_CLASS, 0, 0);
        if (r != 0) error(277, uint32_t(r));
        return;
    }
    case 3:
    case 4: return;
    default: error(119, type); return;
    }
}
