// Private to the USB control module: its binary log, the requests the classes post to its
// task, the mass-storage medium choice, and the class records with their operation tables.
#pragma once

#include <cstdint>

constexpr int32_t USB_CTRL_MBF = 15;
constexpr uint8_t USB_CTRL_MSC_CLASS = 0;

// The 16-byte message of mailbox 15.
struct UsbCtrlMsg {
    uint16_t number;
    uint8_t length;     // payload bytes
    uint8_t classNo;
    uint8_t payload[12];
};
static_assert(sizeof(UsbCtrlMsg) == 16, "the message fills mailbox 15's slot");

enum : uint16_t { USB_CTRL_REQ_CLASS_INFO = 2, USB_CTRL_REQ_CLASS_VALUE = 10, USB_CTRL_REQ_EVENT_DONE = 19 };

// One binary record {module, kind, code, value} to "/dev/blog_usb" (level 1 and below).
void usb_ctrl_Log(uint8_t module, uint8_t level, uint8_t kind, uint16_t code, uint32_t value);
int32_t usb_ctrl_SendClassInfoReq(uint8_t class_no, const void* block);
int32_t usb_ctrl_SendEventDoneReq(uint8_t class_no);
int32_t usb_ctrl_SendClassValueReq(uint8_t class_no, uint32_t value, uint32_t unused);
// Setting 169: 1 the first medium (0), 2 the second (1); other values log and give 0.
uint8_t usb_ctrl_GetMscMediumIndex();

// A class's event operation: (type, data, length).
using UsbCtrlEventOp = void (*)(uint32_t type, const uint8_t* data, uint32_t length);
struct UsbCtrlClassOps {
    UsbCtrlEventOp event;
    void (*setEvent)(UsbCtrlEventOp op);
};
struct UsbCtrlClassRec {
    uint32_t classNo;
    uint32_t kind;        // 2 mass storage
    uint32_t value;
    const void* ops1;
    const void* ops2;
    UsbCtrlClassOps* ops3;
};
// The registered classes, ending with a null entry.
extern UsbCtrlClassRec* const usb_ctrl_ClassList[];
// The module's device-path slot, which the mass-storage start fills with the exported path.
extern char usb_ctrl_devicePath[64];

// The mass-storage class (usb_ctrl_msc.cpp).
struct UsbCtrlMscInfo {
    int32_t queueId;      // 0 none yet; negative: the failed creation's result
    char* devicePath;
    uint8_t mediumState;
    uint8_t reserved[19];
};
extern UsbCtrlMscInfo usb_ctrl_mscInfo;
void usb_ctrl_MscEvent(uint32_t type, const uint8_t* data, uint32_t length);
void usb_ctrl_MscPrepare(const uint8_t* data, uint32_t length);
