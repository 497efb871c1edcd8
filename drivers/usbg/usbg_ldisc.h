// The vendor function's serial line: with four endpoints, endpoints 2 (device to host) and
// 3 (host to device) carry a byte stream that a tty switched to line discipline 17
// ("usbgter") reads and writes, and into which the console "usbgcon" writes the kernel log
// while the discipline is attached.
#pragma once

#include "drivers/usbg/usbg_cmn.h"

#define N_USBGTER 17

// Module load and unload: the line's buffers and the discipline's registration.
int usbg_ldisc_init(void);
void usbg_ldisc_exit(void);
// The vendor function started with four endpoints (0 or -ENOBUFS) / stopped (0).
int usbg_ldisc_start(struct usbg_function* fn);
int usbg_ldisc_stop(struct usbg_function* fn);

// What the line uses of the vendor function's endpoint records (endpoints 2 and 3).
struct usb_request* usbg_sen_line_request(int index);
void** usbg_sen_line_slot(int index);
bool usbg_sen_line_active(int index);
void usbg_sen_line_set_active(int index);
struct usb_ep* usbg_sen_line_ep(struct usbg_function* fn, int index);
