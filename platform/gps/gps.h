// The GPS receiver library, a platform interface of the camera: the receiver's power, its
// latest position fix and the finalisation the camera asks for before it powers off. On the
// host the receiver is simulated: the simulated machine powers it and feeds it fixes (the
// scenario's "gps" verb).
#pragma once

#include <cstdint>

constexpr int32_t GPS_OK = 0;
constexpr int32_t GPS_E_NOT_RUNNING = 1;  // no receiver runs: nothing to finalise
constexpr int32_t GPS_E_BUSY = 2;         // a finalisation is already under way
constexpr int32_t GPS_E_NO_FIX = 3;
constexpr int32_t GPS_E_PARAM = 4;

// Events of the library to its user, from the library's own thread.
constexpr uint32_t GPS_EVENT_STATE = 1;
constexpr uint32_t GPS_STATE_FINALIZED = 3;

// The time the receiver takes to store its almanac and power down.
constexpr int64_t GPS_FINALIZE_NS = 200 * 1000 * 1000;

struct GpsFix {
    int32_t latitude_e7;   // degrees x 10^7, north positive
    int32_t longitude_e7;  // degrees x 10^7, east positive
    int32_t altitude_cm;
    int64_t utc_seconds;   // since 1970
    uint8_t satellites;
};

using GpsEventHandler = void (*)(uint32_t event, uint32_t state);

// The user's event handler; null removes it.
void gps_set_event_handler(GpsEventHandler handler);
// Ends the receiver's work: GPS_OK when it has started, and its end comes as the event
// {GPS_EVENT_STATE, GPS_STATE_FINALIZED}; an error when there is nothing to finalise or no
// handler to report to. `user` is kept for the caller's diagnosis only.
int32_t gps_finalize(void* user);
// The latest fix; GPS_E_NO_FIX before the first or while the receiver is off.
int32_t gps_get_fix(GpsFix* out);
bool gps_running();

// ---- host side (the simulated machine and tests) ---------------------------------------------
void gps_host_power(bool on);
// A fix as the receiver computed it; powers the receiver on.
void gps_host_fix(const GpsFix& fix);
// Back to the start: off, no fix, no handler, no finalisation under way.
void gps_host_reset();
