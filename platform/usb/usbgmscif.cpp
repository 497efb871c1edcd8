/*
 * Keeps one table of mass-storage units for both ends: the camera side names them and sets their
 * read-only switches and media status, and the host side reads names and statuses back, arms
 * faults and reports readiness. usbgmscif_init comes first, since it sets the unit count the other
 * camera calls go by. Callbacks run on the calling thread after the mutex is released, so they may
 * call back in.
 */
#include "platform/usb/usbgmscif.h"

#include <cstring>
#include <string>

#include "platform/sys/sys.h"

namespace {

constexpr uint32_t kFailure = 0x10000;

struct MscLib {
    sys::Mutex mutex;
    usbgmscif_init_callback_t init_callback = nullptr;
    uint32_t units = 0;
    std::string names[USBGMSCIF_UNITS];
    uint8_t read_only[USBGMSCIF_UNITS] = {};
    uint32_t status[USBGMSCIF_UNITS] = {};
    uint32_t faults = 0;
    bool refuse = false;
    uint32_t fault_result = 0;
};

MscLib& lib() {
    static auto* l = new MscLib();
    return *l;
}

}  // namespace

uint32_t usbgmscif_init(uint32_t highest_unit, const char* const* device_names, usbgmscif_init_callback_t callback) {
    if (highest_unit >= USBGMSCIF_UNITS || device_names == nullptr) return kFailure;
    MscLib& l = lib();
    l.mutex.lock();
    // The argument is the last unit's index, not a count: 0 gives one unit, 7 gives eight.
    l.units = highest_unit + 1;
    for (uint32_t i = 0; i < l.units; ++i) l.names[i] = device_names[i] != nullptr ? device_names[i] : "";
    l.init_callback = callback;
    l.mutex.unlock();
    return 0;
}

uint32_t usbgmscif_setReadOnly(const uint8_t* read_only) {
    if (read_only == nullptr) return kFailure;
    MscLib& l = lib();
    l.mutex.lock();
    // Before usbgmscif_init the count is 0 and nothing is copied.
    std::memcpy(l.read_only, read_only, l.units);
    l.mutex.unlock();
    return 0;
}

uint32_t usbgmscif_setMediaStatus(uint32_t unit, uint32_t status, usbgmscif_status_callback_t callback) {
    MscLib& l = lib();
    l.mutex.lock();
    if (unit >= l.units || (status != USBGMSCIF_MEDIA_PRESENT && status != USBGMSCIF_MEDIA_ABSENT)) {
        l.mutex.unlock();
        return kFailure;
    }
    uint32_t result = USBGMSCIF_DONE;
    // Only a change that passed the checks above uses up a fault. After usbgmscif_host_fault(2,
    // false, 5) the next two return 0 and complete with 5, and the stored status stays as it was;
    // a refused one runs no callback.
    if (l.faults > 0) {
        --l.faults;
        if (l.refuse) {
            l.mutex.unlock();
            return kFailure;
        }
        result = l.fault_result;
    } else {
        l.status[unit] = status;
    }
    l.mutex.unlock();
    usbgmscif_completion_t done{result, unit};
    if (callback != nullptr) callback(&done);
    return 0;
}

const char* usbgmscif_host_device(uint32_t unit) {
    return unit < USBGMSCIF_UNITS ? lib().names[unit].c_str() : "";
}
uint32_t usbgmscif_host_media_status(uint32_t unit) { return unit < USBGMSCIF_UNITS ? lib().status[unit] : 0; }

void usbgmscif_host_fault(uint32_t count, bool refuse, uint32_t result) {
    MscLib& l = lib();
    l.mutex.lock();
    l.faults = count;
    l.refuse = refuse;
    l.fault_result = result;
    l.mutex.unlock();
}

void usbgmscif_host_ready(uint32_t code) {
    MscLib& l = lib();
    l.mutex.lock();
    usbgmscif_init_callback_t callback = l.init_callback;
    // The reset comes before the callback, so a status set from inside it is kept.
    if (code == 2)
        for (uint32_t& s : l.status) s = 0;
    l.mutex.unlock();
    if (callback != nullptr) callback(&code);
}
