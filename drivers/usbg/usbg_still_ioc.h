// The still-image function: the USB still-image capture device whose picture-transfer
// responder lives in user space. The kernel part owns bulk-out, bulk-in and interrupt-in,
// answers the class's own control requests and tells user space everything through the
// gadget core's notifications. Three nodes: the core (register, status, halts), the data
// device (a mapped uncached buffer; a read or write only names a region of it) and the
// event device.
#pragma once

#include "drivers/usbg/usbg_probe.h"

#define USBG_STILL_CORE_MINOR 155
#define USBG_STILL_DATA_MINOR 156
#define USBG_STILL_EVENT_MINOR 157
#define USBG_STILL_CORE_NODE "/dev/usb/stillimage_core"
#define USBG_STILL_DATA_NODE "/dev/usb/stillimage_data"
#define USBG_STILL_EVENT_NODE "/dev/usb/stillimage_event"

#define USBG_STILL_IOC_REGISTER 0x4034E000u
#define USBG_STILL_IOC_UNREGISTER 0xE001u
#define USBG_STILL_IOC_STATUS 0x4004E500u
#define USBG_STILL_IOC_STATUS_HALT 0x4004E501u
#define USBG_STILL_HALT_BULK_IN 0x1u
#define USBG_STILL_HALT_BULK_OUT 0x2u

// PTP response codes the function itself uses.
#define USBG_STILL_STATUS_OK 0x2001u
#define USBG_STILL_STATUS_BUSY 0x2019u

// The reserved buffer: the first USBG_STILL_BUFFER_SIZE bytes are what user space maps.
#define USBG_STILL_BUFFER_PHYS 0x1FF78000u
#define USBG_STILL_BUFFER_SPAN 0x88000u
#define USBG_STILL_BUFFER_SIZE 65536u

// Notification numbers (callback types) and the numbers of type 6 and 7.
enum usbg_still_notify {
    USBG_STILL_CB_START = 0,
    USBG_STILL_CB_STOP = 1,
    USBG_STILL_CB_SET_HALT = 2,
    USBG_STILL_CB_CLEAR_HALT = 3,
    USBG_STILL_CB_CLASS = 6,
    USBG_STILL_CB_DATA = 7,
};
#define USBG_STILL_CLASS_CANCEL 0u
#define USBG_STILL_CLASS_RESET 1u
#define USBG_STILL_DATA_RECV 2u
#define USBG_STILL_DATA_SEND 3u
#define USBG_STILL_DATA_RECV_AFTER_RESET 4u

// Status records of the core's 0xE5 requests.
struct usbg_still_status {
    u16 status;
    u16 halt;  // USBG_STILL_HALT_*; 0 halts both
};
