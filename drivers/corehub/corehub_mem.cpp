// corehub_mem: corehub_drv's rows of the DMA controller and the memory-map device, in the
// same order.
#include "drivers/corehub/corehub_mem.h"

#include "drivers/corehub/kbp2610_dma.h"
#include "drivers/corehub/smap.h"

static const struct module_driver corehub_mem_drvs[] = {
    {kbp2610_dmac_init, kbp2610_dmac_exit},
    {mmap_init, mmap_exit},
};

static int corehub_mem_init(void) { return module_drivers_init(corehub_mem_drvs, (int)ARRAY_SIZE(corehub_mem_drvs)); }

static void corehub_mem_exit(void) { module_drivers_exit(corehub_mem_drvs, (int)ARRAY_SIZE(corehub_mem_drvs)); }

module_init(corehub_mem_init);
module_exit(corehub_mem_exit);
MODULE_LICENSE("Proprietary");
