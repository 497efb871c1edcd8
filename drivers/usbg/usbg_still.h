// The still-image function's module entry points; its nodes, requests and records, which
// user space uses too, are in usbg_still_ioc.h.
#pragma once

#include "drivers/usbg/usbg_cmn.h"
#include "drivers/usbg/usbg_still_ioc.h"

int init_usbg_stillimage(void);
void exit_usbg_stillimage(void);
