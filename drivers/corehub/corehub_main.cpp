// corehub_drv: module load and unload walk the table of its drivers.
#include "drivers/corehub/corehub.h"
#include "drivers/corehub/ipcm.h"

struct corehub_drv_row {
    int (*init)(void);
    void (*exit)(void);
};

// In load order; the messaging core comes before the mailbox driver that registers on its
// queues, and both before the device that user space opens.
static const struct corehub_drv_row corehub_drvs[] = {
    {ipcm_init, ipcm_exit},
    {pl320_init, pl320_exit},
    {ipcmdev_init, ipcmdev_exit},
};

static int corehub_init(void) {
    int i;

    for (i = 0; i < (int)ARRAY_SIZE(corehub_drvs); i++) {
        int rc = corehub_drvs[i].init();
        if (rc) {
            while (--i >= 0) corehub_drvs[i].exit();
            return rc;
        }
    }
    return 0;
}

static void corehub_exit(void) {
    int i;

    for (i = (int)ARRAY_SIZE(corehub_drvs) - 1; i >= 0; i--) corehub_drvs[i].exit();
}

module_init(corehub_init);
module_exit(corehub_exit);
MODULE_LICENSE("Proprietary");
