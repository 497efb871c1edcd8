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

// The receiver's whole record (184 bytes, little-endian): 0 valid, 4 holdValid, 8 utc_valid,
// 12 rcv_sts (0 none, 1 GPS, 2 DGPS), 16 latitude and 20 longitude (degrees x 10^7), 24
// altitude (cm), 28 measurement mode (0 2-D, 1 3-D), 32 hdop, 36 speed unit, 40 speed, 44
// track reference, 48 track (numerator and denominator, 16 bits each), 174 year, 176 month,
// day, hour, minute, 180 thousandths of the second. Without a fix every field is 0 (valid
// 0). GPS_OK, or GPS_E_PARAM for a null buffer.
constexpr uint32_t GPS_RCV_ALL_SIZE = 184;
int32_t gps_get_rcv_all(void* record);

// ---- host side (the simulated machine and tests) ---------------------------------------------
void gps_host_power(bool on);
// A fix as the receiver computed it; powers the receiver on.
void gps_host_fix(const GpsFix& fix);
// Back to the start: off, no fix, no handler, no finalisation under way.
void gps_host_reset();
