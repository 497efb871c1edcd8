// The service tool's end of the service channel: the scenario verbs "usb plug service
// PORT" (the cable in, the host's service function selected, its bulk pipes bridged to a
// TCP stream on 127.0.0.1:PORT, one byte stream each way) and "usb unplug". A closed
// connection is the host closing the channel; the next connection opens it again. "usb
// plug update PORT" is the update host's cable (sim/updater/usb_update.h).
#pragma once

#include <string>
#include <vector>

namespace sim {

void varselhost_register_verbs();
std::string varselhost_usb_verb(const std::vector<std::string>& args);

}  // namespace sim
