// The simulated GPS receiver's feed: the scenario verb that powers it and gives it fixes.
//   gps fix LATITUDE LONGITUDE [ALTITUDE]   a fix (degrees, north and east positive; metres);
//                                           the receiver is on from then
//   gps off                                 the receiver is off
#pragma once

#include <string>
#include <vector>

namespace sim {

// The verb's handler: an empty string, or why the line failed.
std::string gps_verb(const std::vector<std::string>& args);
void gps_register_verb();

}  // namespace sim
