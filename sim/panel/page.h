// The front panel's page: one HTML file with its script (sim/panel/page.html), built into
// the program so that it needs no file and no network.
#pragma once

namespace sim {

extern const char kPanelPage[];

}  // namespace sim
