// The still-image class: the device part runs the PTP camera functions and reports card
// changes as StoreAdded and StoreRemoved; the function part is the print function, which
// starts and stops the DPS client for direct printing with print control's start record.
#include "connect/usbctrl/usb_ctrl_sic.h"

#include "connect/dps/dps_client.h"
#include "connect/dps/dps_platform.h"
#include "connect/prtctrl/prt_ctrl.h"
#include "connect/ptp/pfw_alloc.h"
#include "connect/ptp/ptp_dsc.h"
#include "connect/usbctrl/usb_ctrl_local.h"
#include "fs/file_ctrl/file_ctrl.h"

namespace {

constexpr uint8_t kSicLevel = 1;
constexpr uint8_t kStillImage = 1;
constexpr int32_t kStartFailure = 255;
constexpr uint16_t kDefaultFolder = 100;
constexpr uint16_t kStoreAdded = 0x4004, kStoreRemoved = 0x4005;

void fail(uint32_t site, uint32_t error) {
    usb_blog_put(USB_CTRL_MODULE, kSicLevel, USB_BLOG_FAIL, 7, site);
    usb_blog_put(USB_CTRL_MODULE, kSicLevel, USB_BLOG_DETAIL, uint16_t(error), error);
}
void note(uint32_t site, uint32_t value) { usb_blog_put(USB_CTRL_MODULE, kSicLevel, USB_BLOG_INFO, uint16_t(site), value); }

struct SicState {
    bool deviceStarted = false;
    uint32_t storage = 0;  // of the last StoreAdded
    bool functionStarted = false;
    PrtCtrlServiceReadyFn serviceReady = nullptr;
    DpsStartRec record{};
    int context = 0;
};
SicState s;

UsbAppRequest s_request = nullptr;

// The folder of the current image, or 100.
void set_top_folder() {
    uint32_t id = 0;
    FileCtrlObjectInfo info{};
    int32_t r = FILE_CTRL_GetCurrentObjectID(1, &id);
    if (r == 0) r = FILE_CTRL_GetImageObjectInfo(id, &info);
    if (r != 0) fail(1, uint32_t(r));
    ptp_dsc_SetTopFolder(r == 0 ? info.folderNo : kDefaultFolder);
}

int32_t device_apply(uint32_t, uint32_t, const uint8_t* card_state) {
    if (card_state == nullptr) return 2;
    const uint8_t slot = usb_ctrl_CardSlot();
    if (card_state[slot] == USB_CARD_READY) {
        set_top_folder();
        ptp_dsc_SelectDrive(slot);
        s.storage = usb_ctrl_MediaType();
        int32_t r = PTP_SendEvent(kStoreAdded, 1, &s.storage);
        if (r != 0) fail(2, uint32_t(r));
    } else {
        int32_t r = PTP_SendEvent(kStoreRemoved, 1, &s.storage);
        if (r != 0) fail(3, uint32_t(r));
    }
    usb_ctrl_send(USB_EV_MEDIA_APPLIED, kStillImage, nullptr, 0);
    return 0;
}

int32_t device_start(uint32_t class_index, const void*, uint32_t, const uint8_t* card_state) {
    if (s.deviceStarted) return 0;
    set_top_folder();
    int32_t r = 0;
    if (class_index == 1) {
        int32_t started = ptp_dsc_Start(&s.context);
        if (started != 0) {
            fail(4, uint32_t(started));
            r = kStartFailure;
        } else {
            // The responder tells the host of card changes (StoreRemoved, StoreAdded): the
            // file server's USB hold ends, so that a card put back is mounted and offered.
            FILE_CTRL_ReleaseUsb();
        }
    }
    if (r == 0 && card_state != nullptr) {
        ptp_dsc_ClearStorages();
        device_apply(0, 0, card_state);
    }
    usb_ctrl_send(r != 0 ? USB_EV_START_FAILED : USB_EV_DEVICE_STARTED, r != 0 ? USB_CTRL_NO_VALUE : kStillImage,
                  nullptr, 0);
    s.deviceStarted = true;
    return r;
}

int32_t device_stop() {
    ptp_dsc_Stop();
    usb_ctrl_send(USB_EV_DEVICE_STOPPED, kStillImage, nullptr, 0);
    s.deviceStarted = false;
    return 0;
}

int32_t device_timeout() {
    usb_ctrl_Notice(USB_NOTICE_STATE, 8);
    return 0;
}
int32_t device_flush() { return 0; }

const UsbDeviceOps kDeviceOps = {device_start, device_stop, device_apply, device_timeout, device_flush};

// ---- the print function ----------------------------------------------------------------------------

void on_settings_taken(void*) { usb_ctrl_send(USB_EV_PRINT_TAKEN, kStillImage, nullptr, 0); }

int32_t on_service_ready(const DpsCapabilitySummary* summary) {
    int32_t posted = usb_ctrl_send(USB_EV_PRINT_READY, kStillImage, nullptr, 0);
    PrtCtrlServiceReadyFn ready = s.serviceReady;
    if (ready == nullptr) return posted;
    s.serviceReady = nullptr;  // called once per start
    ready(summary, on_settings_taken);
    return 0;
}

int32_t function_start(const void* record, uint32_t) {
    if (s.functionStarted) return 0;
    const auto* start = static_cast<const PrtCtrlStartRecord*>(record);
    s.serviceReady = start != nullptr ? start->serviceReady : nullptr;
    dps_os_Init();
    if (pfw_alloc_default_init() == nullptr) fail(5, 0);
    pb_dbg_init();
    int32_t r = DPSC_Init();
    if (r == 3) {
        note(6, 3);
    } else if (r != 0) {
        fail(7, uint32_t(r));
    } else if (start != nullptr) {
        // The client keeps print control's callbacks; the service ready passes through here.
        s.record = start->record;
        s.record.serviceReady = on_service_ready;
        r = DPSC_Start(&s.record);
        if (r != 0) fail(8, uint32_t(r));
    }
    usb_ctrl_send(USB_EV_FUNCTION_STARTED, kStillImage, nullptr, 0);
    s.functionStarted = true;
    return 0;
}

int32_t function_stop() {
    DPSC_Stop();
    DPSC_Term();
    usb_ctrl_send(USB_EV_FUNCTION_STOPPED, kStillImage, nullptr, 0);
    s.functionStarted = false;
    return 0;
}

const UsbFunctionOps kFunctionOps = {function_start, function_stop};

// ---- application operations -----------------------------------------------------------------------

// Print control's connection entry. A changed card state means nothing more to print
// control than a lost connection, yet the class has to apply it (StoreAdded or StoreRemoved):
// the class's side asks for it as the mass-storage side does.
int32_t print_connection(uint32_t type, const uint8_t* data, uint32_t length) {
    int32_t r = PRT_CTRL_ConnectionEntry(type, data, length);
    if (type == USB_APP_CARD_CHANGED) {
        int32_t asked = USB_CTRL_ClassMediaReq(kStillImage, 0);
        if (asked != 0) fail(9, uint32_t(asked));
    }
    return r;
}
int32_t app_request(uint32_t type, const uint8_t* data, uint32_t length) {
    return (s_request != nullptr ? s_request : print_connection)(type, data, length);
}
int32_t app_replace(UsbAppRequest handler) {
    s_request = handler;
    return 0;
}
// The application hears the class come up (kind 1), the printer's print service ready
// (kind 2: its USB screen shows the printer's picture) and print control holding the printer's
// capabilities (kind 3: the USB screen hands over to playback, where the user chooses what to
// print).
int32_t app_class_notice(uint32_t n) {
    if (n <= 2) usb_ctrl_Notice(USB_NOTICE_STATE, uint8_t(n + 1));
    return 0;
}

const UsbAppOps kAppOps = {app_request, app_replace, app_class_notice, nullptr};

const UsbDeviceOps* device_ops() { return &kDeviceOps; }
const UsbFunctionOps* function_ops() { return &kFunctionOps; }
const UsbAppOps* app_ops() { return &kAppOps; }

}  // namespace

void usb_sic_Register() { usb_ctrl_SetProviders(1, UsbClassProviders{device_ops, function_ops, app_ops}); }

void usb_sic_Reset() {
    s = SicState{};
    s_request = nullptr;
}
