// The USB mass-storage function's module: its entry points; the control node's requests and
// records, which user space uses too, are in usbdisk_ioc.h.
#pragma once

#include "drivers/usbg/usbdisk_ioc.h"
#include "drivers/usbg/usbg_cmn.h"
#include "platform/klib/module.h"

KLIB_DECLARE_MODULE(usbdisk_gadget);

// Module rows (also corehub_drv row 10).
int init_usbdisk_gadget(void);
void exit_usbdisk_gadget(void);
