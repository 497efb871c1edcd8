// The companion's still draw: EXTIF_CMD_ID_DECDRAW_YUV decodes the picture that a
// draw-cache header's decode parameters select (primary, screennail or thumbnail, found
// through the header's block lists) and scales it into the panel's image plane. Private to
// the companion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim::still_draw {

// Decodes and draws for the header at `header_phys`; empty on success, else why not. A
// draw to the external output goes into the external plane (sim/display), its crop,
// rotation and destination rectangle its own; the second picture of a two-picture file (a
// 3D still's right one) is drawn from its own areas of the header.
std::string decode_and_draw(uint32_t header_phys);

// EXTIF_CMD_ID_GET_HISTOGRAM_DATA: the histogram of the picture the header at `header_phys`
// drew last (CacheHistogram in the histogram area); empty on success, else why not.
std::string histogram_data(uint32_t header_phys);

// Fills the rectangle that EXTIF_CMD_ID_PAINT_YUV's header names with its colour, in the
// panel's image plane (which it shows) or the external plane; empty on success, else why not.
std::string paint_yuv(uint32_t header_phys);

// EXTIF_CMD_ID_DISP_YUV: shows the panel's image plane when the request's on flag (payload
// byte 4) is set, hides it otherwise, at full brightness (a fade under way ends). A fade
// request (payload byte 1 at 3) changes nothing here: fade_start runs it.
void disp_yuv(const uint8_t* request);

// The fade of the panel's image plane that a display request with payload byte 1 at 3 asks
// for: byte 2 the kind, 1 fade in, 2 fade out, with bit 7 set when the camera has no picture
// in the plane. A fade in shows the plane from black up to its full brightness, a fade out
// takes it down to black, in kFadeBeats heartbeats; the plane stays black after a fade out
// (a picture drawn into it too) until a fade in, a plain display request, a mode change or
// the live view. fade_start answers true when the fade takes time (its answer
// waits for the beat on which fade_step answers true), false when the request ends at once
// (no picture: the plane is at once as the fade leaves it; another kind: nothing changes).
constexpr uint32_t kFadeBeats = 5;
bool fade_start(const uint8_t* request);
bool fade_step();
bool fade_running();

// EXTIF_CMD_ID_SET_LIVEVIEW_MODE: the live view (kinds 1 and 2) shows the sensor's picture in
// the panel's image plane, here a test picture (a sky over a field, a grey chart in the
// middle, a dark tree to the left); kind 0, the optical finder, hides the plane.
void live_view(uint8_t kind);

// The memory the companion lends the camera for playback, behind the captures' spool in
// the shared area: a memory-information block (EXTIF_CMD_ID_MEMORY_INFO's payload) naming
// small blocks for image cache headers and 1 MiB blocks for image data, written afresh.
// Its flagged physical address, or 0 when the shared area has no room for it or the memory
// is lent already: it stays the camera's (the block itself among its small blocks) until a
// switch to another mode, so a second switch to the playback it is in lends nothing.
uint32_t lend_play_memory();
// Switch-mode kinds after which the memory is lent: playback, the panorama scroll and the
// shot's review.
bool lends_play_memory(uint8_t mode_kind);

// The companion's power-on (Companion::start): no mode yet and nothing lent, no live view,
// fade or scroll, no histogram held. The planes are the display's (sim/display).
void power_on();

// EXTIF_CMD_ID_SWITCH_MODE: leaving the playback modes (still and movie playback, the
// review, the panorama) for another takes their picture off the panel; the next mode's own
// picture (the live view) comes with its own command.
void switch_mode(uint8_t mode_kind);


// The panorama scroll. EXTIF_CMD_ID_SCROLL_OPEN on a header makes the scroll buffer of the
// open record's size; EXTIF_CMD_ID_DECDRAW_YUV on that header decodes into the buffer (not
// the panel); EXTIF_CMD_ID_SCROLL_DISPLAY starts (or resumes) a run between the display
// record's two positions, showing a window of the buffer on the panel or the external
// output, or stops it; the heartbeat steps the run. Each step is told by a notice of kind 0
// with the window's place, the run's end by one of kind 1; a stop is answered with the
// stopped run and told by a notice of kind 1 that carries the next run (the run's id rises
// by one, modulo 255, with each start and each stop). Empty on success, else why not. The
// companion's mutex guards all of it.
struct ScrollNotice {
    uint8_t kind;
    uint8_t run_id;
    uint16_t x, y;
};
constexpr int32_t kScrollStep = 64;  // pixels per heartbeat
bool is_scroll_header(uint32_t header_phys);
std::string scroll_open(uint32_t header_phys);
std::string scroll_decode(uint32_t header_phys);
// The run's id for the answer in *run_id.
std::string scroll_display(uint32_t header_phys, uint8_t* run_id);
void scroll_step();
void scroll_close();
// The notices made since the last call, oldest first, for the companion to send.
std::vector<ScrollNotice> scroll_take_notices();

}  // namespace sim::still_draw
