// avlink_drv: module load walks the table of its parts; a failing step unwinds the steps
// before it, nearest first.
#include "drivers/avlink/avlink.h"
#include "drivers/avlink/cec.h"
#include "drivers/avlink/hdmi_core_status.h"
#include "drivers/avlink/hdmi_host.h"
#include "drivers/avlink/hdmi_tx.h"
#include "drivers/avlink/hpd.h"

// The register-access layer first: every core runs its register jobs on it.
static const struct module_driver avlink_drvs[] = {
    {hdmi_host_init_module, hdmi_host_exit_module},
    {hdmi_tx_init_module, hdmi_tx_exit_module},
    {hdmi_core_init_module, hdmi_core_exit_module},
    {hdmi_dev_init, hdmi_dev_exit},
    {cec_core_init_module, cec_core_exit_module},
    {cec_dev_init, cec_dev_exit},
    {hpd_core_init_module, hpd_core_exit_module},
    {hpd_dev_init, hpd_dev_exit},
};

static int avlink_init(void) { return module_drivers_init(avlink_drvs, (int)ARRAY_SIZE(avlink_drvs)); }

// Unload takes the HDMI device and core down before the CEC ones.
static void avlink_exit(void) {
    hpd_dev_exit();
    hpd_core_exit_module();
    hdmi_dev_exit();
    hdmi_core_exit_module();
    cec_dev_exit();
    cec_core_exit_module();
    hdmi_tx_exit_module();
    hdmi_host_exit_module();
}

module_init(avlink_init);
module_exit(avlink_exit);
MODULE_LICENSE("Proprietary");
MODULE_DESCRIPTION("HDMI output, CEC and hot-plug driver");
