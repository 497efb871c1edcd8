// corehub_drv: module load and unload walk the table of its drivers.
#include "drivers/corehub/corehub.h"
#include "drivers/corehub/em.h"
#include "drivers/corehub/i2c_qiru.h"
#include "drivers/corehub/ipcm.h"
#include "drivers/corehub/kbp2610_dma.h"
#include "drivers/corehub/kbp2620fb.h"
#include "drivers/corehub/smap.h"
#include "drivers/usbg/usb_extcmd.h"
#include "drivers/usbg/usbg_sen.h"
#include "drivers/usbg/usbg_still.h"
#include "drivers/usbg/usbdisk_gadget.h"

// In load order; the exception monitor first, so that a fault in any later row's init is
// reported, then the power-management device, then the messaging core comes before the mailbox driver that registers on its
// queues, and both before the device that user space opens.
static const struct module_driver corehub_drvs[] = {
    {init_module_exception, cleanup_module_exception},
    {init_pmd, exit_pmd},
    {ipcm_init, ipcm_exit},
    {pl320_init, pl320_exit},
    {ipcmdev_init, ipcmdev_exit},
    // The DMA controller (kernel misc device "DMAC driver").
    {kbp2610_dmac_init, kbp2610_dmac_exit},
    // The I2C controller, whose transfers avlink_drv imports.
    {i2c_qiru_init, i2c_qiru_exit},
    // The copy and shift engines' completion device, then the memory-map device.
    {init_kbp2620fb, exit_kbp2620fb},
    {mmap_init, mmap_exit},
    // The USB extension-command device before the mass-storage function that opens it.
    {init_usb_extcmd, exit_usb_extcmd},
    {init_usbdisk_gadget, exit_usbdisk_gadget},
    // The still-image function's core, data and event devices.
    {init_usbg_stillimage, exit_usbg_stillimage},
    // The vendor function's two control nodes.
    {init_usbg_sen, exit_usbg_sen},
};

static int corehub_init(void) { return module_drivers_init(corehub_drvs, (int)ARRAY_SIZE(corehub_drvs)); }

static void corehub_exit(void) { module_drivers_exit(corehub_drvs, (int)ARRAY_SIZE(corehub_drvs)); }

module_init(corehub_init);
module_exit(corehub_exit);
MODULE_LICENSE("Proprietary");
