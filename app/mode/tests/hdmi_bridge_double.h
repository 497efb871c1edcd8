// The display cases' HDMI bridge (hdmi_bridge_double.cpp) and what a case asks of it.
#pragma once

#include "connect/hdmibrg/hdmi_brg.h"

namespace hdmi_bridge_double {

// Unmute requests (value 2) are taken and their completion kept, never called; off again
// forgets a kept one. The bridge's stop forgets it too.
void HoldUnmutes(bool on);
// An unmute's completion is kept.
bool HoldsAnUnmute();

}  // namespace hdmi_bridge_double
