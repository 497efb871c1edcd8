/*
 * Turns the words of one scenario line into a receiver state. "off" cuts the power; "fix" parses
 * the numbers, scales them to the integers of a GpsFix and hands it over. Nothing reaches the
 * receiver until every number has been accepted, so a bad line leaves it as it was.
 */
#include "sim/gps/gps_feed.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/gps/gps.h"
#include "platform/sys/sys.h"
#include "sim/scenario/scenario.h"

namespace sim {

namespace {

constexpr uint8_t kSatellites = 8;

bool parse_degrees(const std::string& text, double limit, double* out) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // strtod also accepts "nan", which no comparison with the limit would stop, and for "10x" it
    // halts at the x, short of the terminator.
    if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(v) || std::fabs(v) > limit) return false;
    *out = v;
    return true;
}

}  // namespace

std::string gps_verb(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "off") {
        gps_host_power(false);
        return std::string();
    }
    if (args.empty() || args[0] != "fix" || args.size() < 3 || args.size() > 4) {
        return "gps takes fix LATITUDE LONGITUDE [ALTITUDE] or off";
    }
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    if (!parse_degrees(args[1], 90, &latitude)) return "latitude " + args[1] + " is not a number from -90 to 90";
    if (!parse_degrees(args[2], 180, &longitude)) return "longitude " + args[2] + " is not a number from -180 to 180";
    if (args.size() == 4 && !parse_degrees(args[3], 100000, &altitude)) return "altitude " + args[3] + " is not metres";
    GpsFix fix{};
    // Rounded, since a product may fall just below the whole number. The largest, 180 degrees,
    // gives 1800000000 and fits 32 bits.
    fix.latitude_e7 = static_cast<int32_t>(std::lround(latitude * 1e7));
    fix.longitude_e7 = static_cast<int32_t>(std::lround(longitude * 1e7));
    fix.altitude_cm = static_cast<int32_t>(std::lround(altitude * 100));
    fix.utc_seconds = sys::realtime_ns() / sys::kNsPerSec;
    fix.satellites = kSatellites;
    gps_host_fix(fix);
    return std::string();
}

void gps_register_verb() { scenario_register_verb("gps", gps_verb); }

}  // namespace sim
