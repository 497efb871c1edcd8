// The still-image function's module start and stop: its three nodes and its instance.
#include "drivers/usbg/usbg_still_priv.h"

namespace {

struct qirumisc_dev sicd_core_dev = {QIRUMISC_CHAR, USBG_STILL_CORE_MINOR, "usbg_stillimage", &sicd_core_fops, nullptr};
struct qirumisc_dev sicd_data_dev = {QIRUMISC_CHAR, USBG_STILL_DATA_MINOR, "usbg_stillimage", &sicd_data_fops, nullptr};
struct qirumisc_dev sicd_evt_dev = {QIRUMISC_CHAR, USBG_STILL_EVENT_MINOR, "usbg_stillimage", &sicd_evt_fops, nullptr};

}  // namespace

int init_usbg_stillimage(void) {
    int rc = usbg_cmn_reg(&sicd_core_dev);
    if (rc != 0) {
        SICD_ERR("register core driver %d\n", rc);
        return rc;
    }
    rc = usbg_cmn_reg(&sicd_data_dev);
    if (rc != 0) {
        SICD_ERR("register data driver %d\n", rc);
        usbg_cmn_dereg(&sicd_core_dev);
        return rc;
    }
    rc = usbg_cmn_reg(&sicd_evt_dev);
    if (rc != 0) {
        SICD_ERR("register event driver %d\n", rc);
        usbg_cmn_dereg(&sicd_data_dev);
        usbg_cmn_dereg(&sicd_core_dev);
        return rc;
    }
    rc = sicd_create_instance();
    if (rc != 0) {
        usbg_cmn_dereg(&sicd_evt_dev);
        usbg_cmn_dereg(&sicd_data_dev);
        usbg_cmn_dereg(&sicd_core_dev);
    }
    return rc;
}

void exit_usbg_stillimage(void) {
    if (sicd_fn != nullptr) usb_gadgetcore_unregister_driver(&sicd_fn->driver);
    sicd_free_instance();
    usbg_cmn_dereg(&sicd_core_dev);
    usbg_cmn_dereg(&sicd_data_dev);
    usbg_cmn_dereg(&sicd_evt_dev);
}
