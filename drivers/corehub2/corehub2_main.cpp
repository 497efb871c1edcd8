// corehub2_drv: module load and unload walk the table of its six drivers; the internal
// flash stack binds to the platform bus as the AMBA device "emc:0" and driver "nand".
#include "drivers/corehub2/corehub2.h"
#include "drivers/corehub2/ldec.h"
#include "drivers/corehub2/led.h"
#include "drivers/corehub2/mms.h"
#include "platform/klib/amba.h"

unsigned int debug_flag = 0xFFFFFFFF;
// Mode 0400 makes the value readable by root and not writable after the load, so it has to be set
// as a module argument. The default has all bits set.
module_param(debug_flag, uint, 0400);
MODULE_PARM_DESC(debug_flag, "message classes of the flash stack");

#define NAND_PERIPH_ID 0x101

static struct amba_device nand_device = {
    {"emc:0", NULL, NULL, NULL, NULL, &emc_platform_data},
    {0x00000000, 0x0001FFFF, NULL, IORESOURCE_MEM},
    0,
    NAND_PERIPH_ID,
    {54, NO_IRQ},
};

// Builds the stack from the bottom up, the OneNAND device first and the mms layer on it, and
// undoes the first if the second fails. The sdm device is stored as driver data, and the other
// callbacks start from there.
static int nand_probe(struct amba_device* dev, struct amba_id* id) {
    struct onenand_device* onenand;
    struct mms_device* mms;

    // Just the low 16 bits identify the part, so an id such as 0x00040101 is accepted too.
    if (!id || (id->id & 0xFFFF) != NAND_PERIPH_ID) return -ENODEV;
    onenand = onenand_register((struct nand_platform_data*)dev->dev.platform_data);
    if (!onenand) return -EBUSY;
    onenand->owner = THIS_MODULE;
    mms = mms_register_nand_device(onenand);
    if (!mms) {
        nand_dbg(NAND_DBG_ERROR, "<3>%s: mms_register_nand_device failed.\n", "nand_probe");
        onenand_unregister(onenand);
        return -EBUSY;
    }
    amba_set_drvdata(dev, mms->descriptor.device);
    return 0;
}

static int nand_remove(struct amba_device* dev) {
    struct sdm_device* sdm = (struct sdm_device*)amba_get_drvdata(dev);
    struct mms_device* mms;
    struct onenand_device* onenand;

    amba_set_drvdata(dev, NULL);
    // Nothing was registered, or it is already gone, so there is nothing to take down.
    if (!sdm || !sdm->descriptor) return 0;
    mms = (struct mms_device*)sdm->descriptor->owner;
    // Fetched before the mms device is unregistered, because the pointer is read from that device.
    // The teardown then runs in the reverse order of nand_probe.
    onenand = mms->onenand;
    mms_unregister_nand_device(mms);
    onenand_unregister(onenand);
    return 0;
}

static int nand_suspend(struct amba_device* dev, pm_message_t state) {
    (void)state;
    sdm_suspend_device((struct sdm_device*)amba_get_drvdata(dev), 0);
    return 0;
}

// Takes the same path as nand_suspend but passes 1 instead of 0, which tells the sdm layer that
// this is a shutdown.
static void nand_shutdown(struct amba_device* dev) { sdm_suspend_device((struct sdm_device*)amba_get_drvdata(dev), 1); }

static int nand_resume(struct amba_device* dev) {
    // Repeats the register write from init_nand, before the resumed device can start new
    // transfers.
    writel(0, IO_ADDRESS(EMC_DMA_LLI_PHYS));
    sdm_resume_device((struct sdm_device*)amba_get_drvdata(dev));
    return 0;
}

static struct amba_id nand_ids[] = {
    {NAND_PERIPH_ID, 0xFFFFFFFF, NULL},
    {0, 0, NULL},
};

static struct amba_driver nand_driver = {
    {"nand", THIS_MODULE}, nand_probe, nand_remove, nand_shutdown, nand_suspend, nand_resume, nand_ids,
};

// Setting the handle to -1 turns later acclamp calls into no-ops, and clearing the lit flag keeps
// it in step with the closed lamp. Calling this without an open handle does no harm.
static void nand_led_close(void) {
    if (nand_led_handle >= 0) pLedCore->ops->Vclose(nand_led_handle);
    nand_led_handle = -1;
    nand_lamp_lit = 0;
}

static int init_nand(void) {
    int rc = sdm_init();

    if (rc) return rc;
    nand_dbg(NAND_DBG_INFO, "<6>OneNAND initialize (V%s%s%s)\n", "3.11", "", "");
    nand_dbg(NAND_DBG_INFO, "<6>OneNAND:PHYS_OFFSET: 0x%08lx\n", 0x10900000UL);
    writel(0, IO_ADDRESS(EMC_DMA_LLI_PHYS));
    // The lamp is optional: without the LED core, or if Vopen fails, the handle becomes -1 and the
    // flash works without a lamp.
    if (pLedCore) {
        nand_led_handle = pLedCore->ops->Vopen(0);
        if (nand_led_handle < 0) nand_led_handle = -1;
    } else {
        nand_dbg(NAND_DBG_INFO, "<6>OneNAND:LED driver not found.\n");
        nand_led_handle = -1;
    }
    nand_lamp_lit = 0;
    (void)amba_device_register(&nand_device, &iomem_resource);
    // Registering the driver can run nand_probe at once, so the sdm layer, the DMA link register
    // and the lamp are set up before this point.
    rc = amba_driver_register(&nand_driver);
    if (rc) {
        // Nothing of the flash stack may stay behind: the next load registers it all again.
        amba_device_unregister(&nand_device);
        nand_led_close();
        sdm_cleanup();
    }
    return rc;
}

static void exit_nand(void) {
    // The driver goes first, so nand_remove still finds the device and the sdm layer. The lamp
    // closes last, because flash work during the removal may still switch it.
    amba_driver_unregister(&nand_driver);
    amba_device_unregister(&nand_device);
    sdm_cleanup();
    nand_led_close();
}

// The order matters: init_nand looks at pLedCore once, so the LED entries must come before it or
// the flash would run without its lamp.
static const struct module_driver corehub_drvs[] = {
    {led_core_init, led_core_exit},
    {led_gpio_init, led_gpio_exit},
    {led_config_kbp2620_init, led_config_kbp2620_exit},
    {led_dev_init, led_dev_exit},
    {init_nand, exit_nand},
    {ldec_init, ldec_exit},
};

static int corehub2_init(void) { return module_drivers_init(corehub_drvs, (int)ARRAY_SIZE(corehub_drvs)); }

static void corehub2_exit(void) { module_drivers_exit(corehub_drvs, (int)ARRAY_SIZE(corehub_drvs)); }

module_init(corehub2_init);
module_exit(corehub2_exit);
MODULE_LICENSE("Proprietary");
