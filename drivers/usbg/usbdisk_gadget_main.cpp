// usbdisk_gadget: the USB mass-storage function as a module of its own.
#include "drivers/usbg/usbdisk_gadget.h"

module_init(init_usbdisk_gadget);
module_exit(exit_usbdisk_gadget);
MODULE_LICENSE("Proprietary");
