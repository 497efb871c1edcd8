// Private to USB connection control: its mailbox message and events, the class records with
// their operation tables, and the helpers the classes share with the task.
#pragma once

#include <cstdint>

#include "connect/usbctrl/usb_blog.h"
#include "connect/usbctrl/usb_ctrl.h"

constexpr int32_t USB_CTRL_MBF = 15;
constexpr uint8_t USB_CTRL_MODULE = 60;
constexpr uint8_t USB_CTRL_FMGR_MODULE = 61;
constexpr uint8_t USB_CTRL_NO_VALUE = 255;

// The 16-byte message of mailbox 15.
struct UsbCtrlMsg {
    uint16_t event;
    uint8_t length;  // data bytes used, 0-12
    uint8_t value;   // class index or class id where the event names one, else 255
    uint8_t data[12];
};
static_assert(sizeof(UsbCtrlMsg) == 16, "the message fills mailbox 15's slot");

enum UsbCtrlEvent : uint16_t {
    USB_EV_CONNECT = 1,
    USB_EV_CLASS_READY = 2,
    USB_EV_FUNCTION_STARTED = 3,
    USB_EV_DEVICE_STARTED = 4,
    USB_EV_ALL_STARTED = 5,
    USB_EV_USB_STARTED = 6,
    USB_EV_FIRST_CARD_STATE = 7,
    USB_EV_CARD_MOUNTED = 8,
    USB_EV_CARD_UNMOUNTED = 9,
    USB_EV_MEDIA_REQ = 10,
    USB_EV_MEDIA_APPLIED = 11,
    USB_EV_MEDIA_SETTLED = 12,
    USB_EV_CONFIGURED = 13,
    USB_EV_CONNECT_DONE = 14,
    USB_EV_PRINT_READY = 15,
    USB_EV_PRINT_TAKEN = 16,
    USB_EV_DISCONNECT = 18,
    USB_EV_CLASS_STOPPED = 19,
    USB_EV_ALL_STOP_ANSWERED = 20,
    USB_EV_USB_STOPPED = 21,
    USB_EV_DEVICE_STOPPED = 22,
    USB_EV_FUNCTION_STOPPED = 23,
    USB_EV_ALL_STOPPED = 24,
    USB_EV_START_FAILED = 26,
    USB_EV_STOP_FAILED = 27,
    USB_EV_MEDIA_FAILED = 28,
    USB_EV_CONNECT_TIMEOUT = 29,
    USB_EV_CARD_STATE = 32,
    USB_EV_BUS_CONNECTED = 33,
    USB_EV_BUS_DISCONNECTED = 34,
    USB_EV_CLOSED = 36,
};

// Posts one message to mailbox 15 without waiting (the task posts to itself too); data
// longer than 12 bytes is refused (1). A message that finds the mailbox full is kept in
// order for the task behind it (only a full overflow of 32 loses one, logged).
int32_t usb_ctrl_send(uint16_t event, uint8_t value, const void* data, uint8_t length);

// Card-state codes, one byte per slot.
enum : uint8_t { USB_CARD_NONE = 0, USB_CARD_READY = 1, USB_CARD_ERROR = 2, USB_CARD_PRESENT_2 = 4, USB_CARD_SAME = 5 };

// Notices to the event manager (sender 12, one data byte).
constexpr uint16_t USB_NOTICE_MSC_SLOT = 0x7008;
constexpr uint16_t USB_NOTICE_STATE = 0x700A;
constexpr uint16_t USB_NOTICE_UNMOUNTED = 0x7050;
void usb_ctrl_Notice(uint16_t code, uint8_t value);

// The mounted medium's slot by the media server's state (0x80xx slot 0, 0x84xx slot 1); with
// no drive known, "MEMORY_CARD": 1 slot 0, 2 slot 1, others logged and slot 0 (the media
// type: usb_ctrl.h).
uint8_t usb_ctrl_CardSlot();
// The class start record last handed over for a class (what event 2 takes).
struct UsbCtrlClassStart;
UsbCtrlClassStart usb_ctrl_ClassStartOf(uint8_t class_index);

// ---- class records ----------------------------------------------------------------------------------

struct UsbDeviceOps {
    int32_t (*start)(uint32_t class_index, const void* record, uint32_t length, const uint8_t* card_state);
    int32_t (*stop)();
    int32_t (*apply)(uint32_t word, uint32_t length, const uint8_t* card_state);
    int32_t (*timeout)();
    int32_t (*flush)();
};
struct UsbFunctionOps {
    int32_t (*start)(const void* record, uint32_t length);
    int32_t (*stop)();
};
using UsbAppRequest = int32_t (*)(uint32_t type, const uint8_t* data, uint32_t length);
struct UsbAppOps {
    UsbAppRequest request;
    int32_t (*replace)(UsbAppRequest handler);
    int32_t (*classNotice)(uint32_t argument);
    int32_t (*cardNotice)(uint32_t argument);
};
// Application request types.
enum : uint32_t {
    USB_APP_START = 0,
    USB_APP_STOP = 1,
    USB_APP_CARD_CHANGED = 2,
    USB_APP_ACTIVATED = 3,
    USB_APP_DEACTIVATED = 4,
    USB_APP_MEDIA_FAILED = 5,
    USB_APP_PRINT_TAKEN = 6,
};

struct usb_class_desc {
    uint32_t classId;  // 0 mass storage, 1 still image
    uint32_t kind;     // 2 mass storage, 0 still image with print function
    uint32_t index;    // position in the registry
    const UsbDeviceOps* device;
    const UsbFunctionOps* function;
    const UsbAppOps* app;
};
constexpr uint32_t USB_CLASS_KIND_MSC = 2;

// The providers of a class's tables (a null provider leaves the field empty).
struct UsbClassProviders {
    const UsbDeviceOps* (*device)();
    const UsbFunctionOps* (*function)();
    const UsbAppOps* (*app)();
};
constexpr uint32_t USB_CLASS_COUNT = 2;
// The registry: index 0 mass storage, 1 still image; tables filled at the task's start and
// at every reset.
extern usb_class_desc usb_ctrl_classes[USB_CLASS_COUNT];
void usb_ctrl_FillClasses();
// Gives a class its tables' providers (the still-image class's library does, at the start).
void usb_ctrl_SetProviders(uint32_t class_index, const UsbClassProviders& providers);

// ---- the mass-storage class (usb_ctrl_msc.cpp) ------------------------------------------------------

const UsbDeviceOps* usb_msc_DeviceOps();
const UsbAppOps* usb_msc_AppOps();

// The file-manager side's start record: the queue the pending media-status requests wait
// in, the device-name table that follows it, the card state of the "MEMORY_CARD" slot.
struct UsbCtrlMscInfo {
    int32_t queueId;  // -1 none
    const char** deviceNames;
    uint8_t spare;
    uint8_t cardState;
    uint8_t reserved[10];
};
struct UsbCtrlMscStart {
    UsbCtrlMscInfo info;
    const char* names[1];  // the device-name table, one entry per logical unit
};
extern UsbCtrlMscStart usb_ctrl_mscStart;
// The file manager's request entry (`Fmgr_UsbRequest`): 0 prepare, 1 stop ack, 2 media
// request, 3 and 4 nothing, others logged.
int32_t usb_ctrl_MscEvent(uint32_t type, const uint8_t* data, uint32_t length);
void usb_ctrl_MscPrepare(const uint8_t* data);
// The class's unit state, for tests.
struct UsbMscUnitState {
    uint8_t busy;
    uint8_t inFlight;  // 1, 2, or 4 nothing in flight
};
UsbMscUnitState usb_msc_Unit(uint32_t unit);
bool usb_msc_Initialised();
void usb_msc_Reset();

// ---- the task's state, for tests --------------------------------------------------------------------
uint8_t usb_ctrl_State();
// Dispatches every message waiting in mailbox 15 on the caller's thread, as the task would
// (tests drive the table this way); the count dispatched.
int32_t usb_ctrl_RunPending();
void usb_ctrl_ResetForTest();
