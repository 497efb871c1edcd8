// The companion's still draw: EXTIF_CMD_ID_DECDRAW_YUV decodes the picture that a
// draw-cache header's decode parameters select (primary, screennail or thumbnail, found
// through the header's block lists) and scales it into the panel's image plane. Private to
// the companion.
#pragma once

#include <cstdint>
#include <string>

namespace sim::still_draw {

// Decodes and draws for the header at `header_phys`; empty on success, else why not. A
// draw to the external output is accepted and shows nothing (no external screen here).
std::string decode_and_draw(uint32_t header_phys);

}  // namespace sim::still_draw
