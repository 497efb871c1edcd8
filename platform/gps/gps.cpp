#include "platform/gps/gps.h"

#include <mutex>

#include "platform/sys/sys.h"

namespace {

struct Receiver {
    std::mutex mutex;
    bool on = false;
    bool have_fix = false;
    bool finalizing = false;
    GpsFix fix{};
    GpsEventHandler handler = nullptr;
    uint32_t generation = 0;  // a reset invalidates a finalisation under way
};

Receiver& receiver() {
    static auto* r = new Receiver();  // lives for the whole process: the worker may outlast a test
    return *r;
}

void* finalize_worker(void* arg) {
    auto generation = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arg));
    sys::sleep_ns(GPS_FINALIZE_NS);
    GpsEventHandler handler = nullptr;
    {
        Receiver& r = receiver();
        std::lock_guard<std::mutex> guard(r.mutex);
        if (r.generation != generation || !r.finalizing) return nullptr;
        r.finalizing = false;
        r.on = false;
        r.have_fix = false;
        handler = r.handler;
    }
    if (handler != nullptr) handler(GPS_EVENT_STATE, GPS_STATE_FINALIZED);
    return nullptr;
}

}  // namespace

void gps_set_event_handler(GpsEventHandler handler) {
    Receiver& r = receiver();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.handler = handler;
}

int32_t gps_finalize(void*) {
    uint32_t generation;
    {
        Receiver& r = receiver();
        std::lock_guard<std::mutex> guard(r.mutex);
        if (!r.on || r.handler == nullptr) return GPS_E_NOT_RUNNING;
        if (r.finalizing) return GPS_E_BUSY;
        r.finalizing = true;
        generation = r.generation;
    }
    sys::ThreadAttr attr;
    attr.name = "gps_finalize";
    sys::ThreadHandle thread = nullptr;
    if (sys::thread_create(&thread, attr, finalize_worker, reinterpret_cast<void*>(uintptr_t{generation})) != 0) {
        Receiver& r = receiver();
        std::lock_guard<std::mutex> guard(r.mutex);
        r.finalizing = false;
        return GPS_E_NOT_RUNNING;
    }
    return GPS_OK;
}

int32_t gps_get_fix(GpsFix* out) {
    if (out == nullptr) return GPS_E_PARAM;
    Receiver& r = receiver();
    std::lock_guard<std::mutex> guard(r.mutex);
    if (!r.on || !r.have_fix) return GPS_E_NO_FIX;
    *out = r.fix;
    return GPS_OK;
}

bool gps_running() {
    Receiver& r = receiver();
    std::lock_guard<std::mutex> guard(r.mutex);
    return r.on;
}

void gps_host_power(bool on) {
    Receiver& r = receiver();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.on = on;
    if (!on) r.have_fix = false;
}

void gps_host_fix(const GpsFix& fix) {
    Receiver& r = receiver();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.on = true;
    r.have_fix = true;
    r.fix = fix;
}

void gps_host_reset() {
    Receiver& r = receiver();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.on = false;
    r.have_fix = false;
    r.finalizing = false;
    r.handler = nullptr;
    r.generation++;
}
