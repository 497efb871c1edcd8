// The USB function common layer: the function object every USB function of the camera
// keeps (probe information from user space, the gadget driver record, the endpoints the
// gadget core grants at start) and the registration of a function's control node.
#pragma once

#include "drivers/usbg/usbg_probe.h"
#include "platform/klib/fs.h"
#include "platform/klib/miscdevice.h"
#include "platform/klib/usb_gadget.h"

struct usbg_function {
    struct usbg_probe_info probe;
    struct usb_gadgetcore_driver driver;
    u8 start_param;
    struct usb_ep** eps;  // granted at start, null while stopped
    u8 ep_count;
    void* priv;           // the function's own
};

int usbg_cmn_reg(struct qirumisc_dev* record);
void usbg_cmn_dereg(struct qirumisc_dev* record);
// 0 or -ENOBUFS; the object becomes the file's private data.
int usbg_cmn_new(struct inode* inode, struct file* file);
void usbg_cmn_delete(struct usbg_function* fn);
// 0 or -ENOBUFS. An empty 16-bit array is refused: the identification bytes come from it.
int usbg_cmn_copy_probe_info(struct usbg_function* fn, const void __user* user);
void usbg_cmn_clear_probe_info(struct usbg_function* fn);
int usbg_cmn_make_ep_list(struct usbg_function* fn, u8 param, u8 count, struct usb_ep** eps);
void usbg_cmn_clear_ep_list(struct usbg_function* fn);
// Posts notification `number` with the code of that entry of the notification table.
void usbg_cmn_notify(struct usbg_function* fn, u32 number, u32 length, const void* data);
