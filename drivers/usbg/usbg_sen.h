// The vendor function: vendor-specific bulk endpoints for the service host software. Two
// control nodes with one behaviour ("USB SE", "USB TE"); blocking send (device to host) and
// receive (host to device) ioctls; a vendor request matching one of two registered setup
// packets takes the USB over from the active function.
#pragma once

#include "drivers/usbg/usbg_cmn.h"

#define USBG_SEN_SE_MINOR 158
#define USBG_SEN_TE_MINOR 159
#define USBG_SEN_SE_NODE "/dev/usb/usb_se"
#define USBG_SEN_TE_NODE "/dev/usb/usb_te"

#define USBG_SEN_IOC_REGISTER 0x4034E000u
#define USBG_SEN_IOC_UNREGISTER 0xE001u
#define USBG_SEN_IOC_SEND 0x400CE800u
#define USBG_SEN_IOC_RECEIVE 0x800CE801u

#define USBG_SEN_BOUNCE_SIZE 32768u
#define USBG_SEN_FLAG_DMA 0x1u       // give the controller a bus address
#define USBG_SEN_FLAG_PHYSICAL 0x2u  // `data` is a physical address

// The transfer record (the data address is host-size here; the field order is kept).
struct usbg_sen_xfer {
    void* data;
    s32 length;  // in: bytes; out: bytes moved or a negative errno
    u32 flags;
};

// Notification numbers.
#define USBG_SEN_NOTIFY_START 0u
#define USBG_SEN_NOTIFY_STOP 1u
#define USBG_SEN_NOTIFY_VENDOR 7u

int init_usbg_sen(void);
void exit_usbg_sen(void);
