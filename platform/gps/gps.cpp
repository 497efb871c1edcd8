/*
 * Simulates a GPS receiver as one process-wide state behind a mutex, which the gps_host functions
 * change and the camera-side functions read. Finalisation is asynchronous: gps_finalize marks it
 * as under way and starts a thread, which sleeps, switches the receiver off and then reports to
 * the handler. A handler and a running receiver must therefore be in place before gps_finalize is
 * called.
 */
#include "platform/gps/gps.h"

#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/bytes/byte_order.h"
#include "platform/sys/sys.h"

namespace {

struct Receiver {
    sys::Mutex mutex;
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
    // The generation travels inside the pointer argument itself, so there is no allocation to
    // free.
    auto generation = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(arg));
    sys::sleep_ns(GPS_FINALIZE_NS);
    GpsEventHandler handler = nullptr;
    {
        Receiver& r = receiver();
        std::lock_guard<sys::Mutex> guard(r.mutex);
        // A reset during the sleep makes this worker stale. If it started at generation 0 and the
        // reset moved the count to 1, it leaves without touching the new state or reporting an
        // event.
        if (r.generation != generation || !r.finalizing) return nullptr;
        r.finalizing = false;
        r.on = false;
        r.have_fix = false;
        handler = r.handler;
    }
    // Runs with the lock released and the state already updated, so a handler that asks
    // gps_running gets false.
    if (handler != nullptr) handler(GPS_EVENT_STATE, GPS_STATE_FINALIZED);
    return nullptr;
}

}  // namespace

void gps_set_event_handler(GpsEventHandler handler) {
    Receiver& r = receiver();
    std::lock_guard<sys::Mutex> guard(r.mutex);
    r.handler = handler;
}

int32_t gps_finalize(void*) {
    uint32_t generation;
    {
        Receiver& r = receiver();
        std::lock_guard<sys::Mutex> guard(r.mutex);
        if (!r.on || r.handler == nullptr) return GPS_E_NOT_RUNNING;
        if (r.finalizing) return GPS_E_BUSY;
        // Set before the thread exists, so a second call gets GPS_E_BUSY even if the worker has
        // not begun to run.
        r.finalizing = true;
        generation = r.generation;
    }
    sys::ThreadAttr attr;
    attr.name = "gps_finalize";
    sys::ThreadHandle thread = nullptr;
    if (sys::thread_create(&thread, attr, finalize_worker, reinterpret_cast<void*>(uintptr_t{generation})) != 0) {
        Receiver& r = receiver();
        std::lock_guard<sys::Mutex> guard(r.mutex);
        // No worker will clear the mark, so it is taken back here; otherwise later calls would
        // keep getting GPS_E_BUSY.
        r.finalizing = false;
        return GPS_E_NOT_RUNNING;
    }
    return GPS_OK;
}

int32_t gps_get_fix(GpsFix* out) {
    if (out == nullptr) return GPS_E_PARAM;
    Receiver& r = receiver();
    std::lock_guard<sys::Mutex> guard(r.mutex);
    if (!r.on || !r.have_fix) return GPS_E_NO_FIX;
    *out = r.fix;
    return GPS_OK;
}

bool gps_running() {
    Receiver& r = receiver();
    std::lock_guard<sys::Mutex> guard(r.mutex);
    return r.on;
}

namespace {
}  // namespace

// Three satellites give a two-dimensional fix, four or more a three-dimensional one; fewer
// than three leave the last position held.
int32_t gps_get_rcv_all(void* record) {
    if (record == nullptr) return GPS_E_PARAM;
    auto* out = static_cast<uint8_t*>(record);
    // Clearing first is what makes the early return below a valid "no fix" record, and it supplies
    // the zeros for the fields not written further down.
    std::memset(out, 0, GPS_RCV_ALL_SIZE);
    GpsFix fix{};
    if (gps_get_fix(&fix) != GPS_OK) return GPS_OK;
    ByteOrder_WriteLE32(out + 0, 1);
    ByteOrder_WriteLE32(out + 4, 1);
    // Only the status depends on the count here; the position is written either way. With 2
    // satellites this is 0, with 3 it is 1 and the mode at 28 is still 0, and with 4 both are 1.
    ByteOrder_WriteLE32(out + 12, fix.satellites >= 3 ? 1 : 0);
    ByteOrder_WriteLE32(out + 16, fix.latitude_e7);
    ByteOrder_WriteLE32(out + 20, fix.longitude_e7);
    ByteOrder_WriteLE32(out + 24, fix.altitude_cm);
    ByteOrder_WriteLE32(out + 28, fix.satellites >= 4 ? 1 : 0);
    // Hdop becomes 1/1. Speed and track get only their denominators, at 42 and 50, so they read as
    // 0/1.
    ByteOrder_WriteLE16(out + 32, 1);
    ByteOrder_WriteLE16(out + 34, 1);
    ByteOrder_WriteLE16(out + 42, 1);
    ByteOrder_WriteLE16(out + 50, 1);
    // Zero seconds means the time is unknown: utc_valid and the date stay 0.
    if (fix.utc_seconds > 0) {
        time_t t = static_cast<time_t>(fix.utc_seconds);
        struct tm tm {};
        gmtime_r(&t, &tm);
        ByteOrder_WriteLE32(out + 8, 1);
        // struct tm counts years from 1900 and months from 0, so 126 and 11 become 2026 and 12.
        ByteOrder_WriteLE16(out + 174, static_cast<uint16_t>(tm.tm_year + 1900));
        out[176] = static_cast<uint8_t>(tm.tm_mon + 1);
        out[177] = static_cast<uint8_t>(tm.tm_mday);
        out[178] = static_cast<uint8_t>(tm.tm_hour);
        out[179] = static_cast<uint8_t>(tm.tm_min);
        // Whole seconds scaled to thousandths: 9 becomes 9000, and even a leap second's 60000 fits
        // in 16 bits.
        ByteOrder_WriteLE16(out + 180, static_cast<uint16_t>(tm.tm_sec * 1000));
    }
    return GPS_OK;
}

void gps_host_power(bool on) {
    Receiver& r = receiver();
    std::lock_guard<sys::Mutex> guard(r.mutex);
    r.on = on;
    // Powering on again does not bring back the old position; a new gps_host_fix is needed.
    if (!on) r.have_fix = false;
}

void gps_host_fix(const GpsFix& fix) {
    Receiver& r = receiver();
    std::lock_guard<sys::Mutex> guard(r.mutex);
    r.on = true;
    r.have_fix = true;
    r.fix = fix;
}

void gps_host_reset() {
    Receiver& r = receiver();
    std::lock_guard<sys::Mutex> guard(r.mutex);
    r.on = false;
    r.have_fix = false;
    r.finalizing = false;
    r.handler = nullptr;
    // Clearing the finalizing mark alone would not be enough: a new finalisation could set it
    // again while an old worker still sleeps.
    r.generation++;
}
