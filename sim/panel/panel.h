// The front panel: the simulated camera's back in a browser on this machine, live. Like the
// scenario runner it is a driver of the scenario verbs: each thing a person does on the page
// is one scenario line, checked by its verb's own check and run by its handler, and what was
// done since the start comes back as a scenario that replays it.
//
// It listens on 127.0.0.1 only, on real time, behind a key made at each start: a request that
// reads carries it as `?key=KEY`, as the cookie the page's address sets, or as the header
// `X-Panel-Key`; a request that changes the camera comes from the panel's own origin (its
// Origin, or its Sec-Fetch-Site) and carries the key in the header. Anything else is answered
// 403 and changes nothing. Its paths:
//   GET  /               the page (one HTML file with its script, built into the program, the
//                        key in it for the page's own actions)
//   GET  /state          what the page shows beside the picture, as JSON (`?console=N`: the
//                        camera's output from byte N on; `?page=P`: the page that asks)
//   POST /action         one scenario line in the body: 200 "ok", or 400 with the reason
//                        (header X-Panel-Page: the page that acts, whose keys the panel keeps)
//   GET  /frame.png      the panel now, as the `snapshot` verb writes it (dark while the
//                        machine sleeps, as is the live picture)
//   GET  /frame.mjpeg    the live picture (multipart/x-mixed-replace, a JPEG a part), a new
//                        part only when the picture changes, at most 25 a second
//   GET  /events         server-sent events: the shutter's moments and the speaker's sounds
//   GET  /card, /card/file   the card view: a slot's pictures and movies, one of them
//   GET  /tv.jpg         the HDMI TV's picture while a TV is plugged and on
//   POST /scene?name=N   a picture or a movie from the person's disk, the file itself as the
//                        body (at most 512 MiB): kept as $CAMERA_ROOT/media/scenes/N (another
//                        file of that name kept, as N with a number), then before the sensor
//                        as the line `scene media/scenes/N` of the session: 200 "ok" and the
//                        line, or 400 with the reason (a file that does not decode is not kept)
//   GET  /session        the lines done since the start as a scenario (`?download=1`: as a
//                        file to save)
// The keys a page holds are let go when its stream, its events and its state poll have all
// ended. A request line, a header or a body over 4 KiB (but a scene's) is answered 413,
// another path 404.
#pragma once

#include <string>

namespace sim {

// CAMERA_PANEL: unset, empty or "off": no panel (false, no reason); a port from 1 to 65535,
// or 0 for one the system picks. False with the reason for anything else.
bool panel_setting(const char* value, int* port, std::string* error);

// Takes the port and makes the key, before the machine is made (a taken port stops the
// start there): says "camera_main: front panel at http://127.0.0.1:PORT/?key=KEY" on
// standard error and writes that address to $CAMERA_ROOT/sim/panel.url (owner-only). False
// with the reason.
bool panel_open(int port, std::string* error);
// Serves on the port from now on (requests that came meanwhile wait for it). From then on a
// suspend does not end the run: the camera sleeps until the panel's power button wakes it.
bool panel_start(std::string* error);

}  // namespace sim
