// The camera's panel: the picture it shows, which is the scene engine's on-screen buffer at
// the start of the frame-buffer region, 640 x 480 RGBA4444. (The copy engine's completion
// device "/dev/fb0" is corehub_drv's, character major 29.)
//
// The scenario verb `snapshot FILE.png` writes that picture as an 8-bit RGB PNG (each
// channel nibble x 17, opacity dropped); FILE is taken below $CAMERA_ROOT unless it is
// absolute. `snapshot FILE.png external` writes the external output's picture instead (the
// 1920 x 1080 image plane the companion draws for the HDMI output; black until drawn).
// Under virtual time the verb takes the picture at the end of its instant, once every task
// woken at that time has done its work (sys::wait_instant_end).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

constexpr uint32_t kPanelWidth = 640;
constexpr uint32_t kPanelHeight = 480;

// Registers the `snapshot` verb.
void display_register_verbs();

// The machine's start (sim::machine_install): the panel's and the external output's image
// planes black and hidden, at full brightness, without a painter.
void display_install();

// The on-screen buffer as the memory map of the boot stage places it; null before the boot
// stage has filled the memory map.
const uint16_t* display_panel_pixels();
// The panel's image plane under the OSD: kPanelWidth x kPanelHeight words 0xRRGGBB, where
// the companion draws the stills it decodes. Until something is drawn into it the
// snapshot is the OSD alone; once shown, the OSD is laid over it by its opacity.
uint32_t* display_image_plane();
void display_show_image_plane(bool shown);
bool display_image_plane_shown();
// The brightness the image plane is shown at, 0 (black) to kImageLevelFull, as the
// companion's fade sets it; what is drawn into the plane meanwhile is kept as drawn.
constexpr uint32_t kImageLevelFull = 256;
void display_set_image_level(uint32_t level);
uint32_t display_image_level();
// A producer that paints the image plane only when the panel's picture is taken: the movie
// decoder, whose every shown picture converted to the panel would cost more than decoding
// it. While one is set the plane is shown; it is called with the plane on the thread that
// takes the picture. Showing or hiding the plane (a still drawn) drops the painter; a
// painter drops only itself (`display_clear_image_painter`).
typedef void (*ImagePainter)(uint32_t* plane);
void display_set_image_painter(ImagePainter painter);
void display_clear_image_painter(ImagePainter painter);

// The external output's image plane: kExternalWidth x kExternalHeight words 0xRRGGBB (the
// HDMI output carries no OSD of the panel's here).
constexpr uint32_t kExternalWidth = 1920;
constexpr uint32_t kExternalHeight = 1080;
uint32_t* display_external_plane();
bool display_external_snapshot(const std::string& host_path, std::string* error);
// A producer that paints the external plane when its picture is taken (the live view on the
// HDMI output), called with the plane on the thread that takes the picture; null: none. A
// painter drops only itself (`display_clear_external_painter`).
void display_set_external_painter(ImagePainter painter);
void display_clear_external_painter(ImagePainter painter);
// The external plane as it is shown now (its painter has painted it): for the HDMI output's
// watchers, the external snapshot and the front panel's TV.
const uint32_t* display_external_picture();

// Writes the panel's picture; false with the reason.
bool display_snapshot(const std::string& host_path, std::string* error);
// The same picture as the bytes of that PNG file.
bool display_snapshot_bytes(std::string* png, std::string* error);
// Rows of 0xRRGGBB words as the bytes of an RGB PNG file of the snapshots' kind.
bool display_rgb_png_bytes(const uint32_t* rgb, uint32_t width, uint32_t height, std::string* png, std::string* error);

// What the panel's picture is made of now, for a watcher that shows it live: comparing
// them with the panel tells a change without composing a picture (the OSD is 600 KB, the
// plane 1.2 MB). Taking and comparing them call the image painter, as a snapshot does.
struct PanelSources {
    std::vector<uint16_t> osd;    // kPanelWidth x kPanelHeight RGBA4444
    std::vector<uint32_t> plane;  // the image plane's 0xRRGGBB words; empty while it is hidden
    uint32_t level = 0;           // the plane's brightness while shown
    bool shown = false;
};
// False before the boot stage has placed the frame buffer. `out`'s storage is reused.
bool display_panel_sources(PanelSources* out);
// Whether the panel now is what `sources` holds (false before the frame buffer is placed).
bool display_sources_current(const PanelSources& sources);
// The picture they make, as the snapshot writes it: 0xRRGGBB words, a panel of them.
void display_compose(const PanelSources& sources, std::vector<uint32_t>* rgb);
// Writes `height` rows of `width` RGBA4444 pixels (`stride` pixels a row) as an RGB PNG.
bool display_write_png(const std::string& host_path, const uint16_t* pixels, uint32_t width, uint32_t height,
                       uint32_t stride, std::string* error);
// Reads an 8-bit RGB or RGBA PNG into rows of 0xRRGGBB words; false with the reason.
bool display_read_png(const std::string& host_path, std::vector<uint32_t>* rgb, uint32_t* width, uint32_t* height,
                      std::string* error);
// The peak signal-to-noise ratio in dB of the `width` x `height` rectangle at (`x`, `y`) of two
// pictures of 0xRRGGBB words, `stride` words a row: the squared differences of the three
// channels summed exactly, 99 for equal rectangles. For the tests that compare what the
// panel shows with a reference: here it is compiled with the simulation's optimisation, where
// a test's own loop over the pixels is not.
double display_psnr(const uint32_t* a, const uint32_t* b, uint32_t stride, uint32_t x, uint32_t y, uint32_t width,
                    uint32_t height);

}  // namespace sim
