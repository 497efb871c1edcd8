/*
 * Turns the simulated screen into pictures: it reads the 16-bit OSD from the frame buffer in
 * simulated RAM, blends it over a 32-bit image plane when that plane is shown, and writes the
 * result as PNG to a file or to memory. A painter, if one is set, refreshes the plane just before
 * it is looked at. A second plane with its own painter serves the external output. PanelSources
 * lets a caller copy the inputs first and blend later, or ask whether they have changed. The
 * remaining functions read PNGs back and measure how far two pictures differ.
 */
#include "sim/display/display.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/hw/hw.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/scenario/scenario.h"

namespace sim {

namespace {

// The memory-map word that holds the frame-buffer region's start (the boot stage fills it).
constexpr uint32_t kFrameBufferStartWord = 0x100000E0;
// Two bytes for each 16-bit OSD pixel; display_panel_pixels asks for the whole range at once.
constexpr uint32_t kPanelBytes = kPanelWidth * kPanelHeight * 2;
// A name with a leading slash is taken as a host path as it stands; another one is resolved
// through sys::host_path.
std::string snapshot_path(const std::string& file) {
    if (!file.empty() && file[0] == '/') return file;
    return sys::host_path("/" + file, true);
}

// Returns an empty string when the arguments are acceptable, else the message. The length test
// comes before the compare, so size() - 4 cannot wrap, and it asks for a character before the
// ending: "a.png" passes, ".png" does not.
std::string check_snapshot(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2 || args[0].size() < 5 || args[0].compare(args[0].size() - 4, 4, ".png") != 0 ||
        (args.size() == 2 && args[1] != "external"))
        return "snapshot takes FILE.png [external]";
    if (args[0][0] != '/' && sys::host_path("/" + args[0]).empty()) return "snapshot: a path with \"..\"";
    return "";
}

std::string run_snapshot(const std::vector<std::string>& args) {
    std::string why = check_snapshot(args);
    if (!why.empty()) return why;
    // The picture at the end of the instant: a task woken at the same time as the scenario
    // (the companion's heartbeat stepping a fade, a picture being drawn into the plane) has
    // done its work, so what a snapshot at a time shows does not depend on the host's
    // scheduling.
    sys::wait_instant_end();
    std::string error;
    // The check above lets a second argument through only if it is "external", so the count alone
    // decides which picture is written.
    bool written = args.size() == 2 ? display_external_snapshot(snapshot_path(args[0]), &error)
                                    : display_snapshot(snapshot_path(args[0]), &error);
    if (!written) return "snapshot: " + error;
    return "";
}

// The result of fclose is dropped here, which is why write_png flushes and reports errors before
// the file gets this far.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f != nullptr) std::fclose(f);
    }
};

// Made on first use: a program that never shows a picture does not fill 1.2 MB at its start.
std::atomic<bool> s_image_made{false}, s_external_made{false};
// Pixels are 0xRRGGBB. The vector is never resized, so pointers into it handed out by
// display_image_plane stay valid.
std::vector<uint32_t>& image_plane() {
    static std::vector<uint32_t> plane = [] {
        // Lets display_install know that there is a plane to clear without creating one by asking.
        s_image_made = true;
        return std::vector<uint32_t>(size_t(kPanelWidth) * kPanelHeight, 0);
    }();
    return plane;
}
std::vector<uint32_t>& external_plane() {
    static std::vector<uint32_t> plane = [] {
        s_external_made = true;
        return std::vector<uint32_t>(size_t(kExternalWidth) * kExternalHeight, 0);
    }();
    return plane;
}
std::atomic<bool> s_image_shown{false};
std::atomic<uint32_t> s_image_level{kImageLevelFull};
// Null means that no painter is set and the plane holds whatever was last drawn into it.
std::atomic<ImagePainter> s_painter{nullptr};
std::atomic<ImagePainter> s_external_painter{nullptr};

// The OSD over the image plane shown at `level`: each channel blended by the OSD pixel's
// 4-bit opacity, a whole panel of pixels into `out`.
void blend(const uint16_t* osd, const uint32_t* plane, uint32_t level, uint32_t* out) {
    for (size_t i = 0; i < size_t(kPanelWidth) * kPanelHeight; ++i) {
        uint32_t a = osd[i] & 0xF;
        uint32_t rgb = plane[i];
        uint32_t pixel = 0;
        for (int c = 0; c < 3; ++c) {
            // Multiplying by 17 spreads 0 to 15 over 0 to 255 exactly. The shift picks red, green,
            // then blue as c goes up.
            uint32_t over = (osd[i] >> (12 - 4 * c) & 0xF) * 17;
            uint32_t under = (rgb >> (16 - 8 * c) & 0xFF) * level / kImageLevelFull;
            // The added 7 rounds the division by 15 to the nearest value. The sum cannot leave 8
            // bits as long as level is at most kImageLevelFull, which display_set_image_level sees
            // to.
            pixel |= ((over * a + under * (15 - a) + 7) / 15) << (16 - 8 * c);
        }
        out[i] = pixel;
    }
}

// Uses the plane as it is now and does not run the painter; the caller has to do that first.
std::vector<uint32_t> compose(const uint16_t* osd) {
    std::vector<uint32_t> out(size_t(kPanelWidth) * kPanelHeight);
    blend(osd, image_plane().data(), s_image_level.load(), out.data());
    return out;
}

using RowFill = void (*)(const void* pixels, uint32_t y, uint32_t width, uint32_t stride, uint8_t* row);

// The stride counts pixels, not bytes. The low 4 bits, the opacity, are left out, so a pixel gives
// its full colour however transparent it is.
void fill_rgba4444(const void* pixels, uint32_t y, uint32_t width, uint32_t stride, uint8_t* row) {
    const uint16_t* p = static_cast<const uint16_t*>(pixels) + static_cast<size_t>(y) * stride;
    for (uint32_t x = 0; x < width; ++x) {
        row[3 * x] = static_cast<uint8_t>(((p[x] >> 12) & 0xF) * 17);
        row[3 * x + 1] = static_cast<uint8_t>(((p[x] >> 8) & 0xF) * 17);
        row[3 * x + 2] = static_cast<uint8_t>(((p[x] >> 4) & 0xF) * 17);
    }
}

// The casts keep the low 8 bits of each shifted value, so whatever is in the top byte of a pixel
// is ignored.
void fill_rgb(const void* pixels, uint32_t y, uint32_t width, uint32_t stride, uint8_t* row) {
    const uint32_t* p = static_cast<const uint32_t*>(pixels) + static_cast<size_t>(y) * stride;
    for (uint32_t x = 0; x < width; ++x) {
        row[3 * x] = static_cast<uint8_t>(p[x] >> 16);
        row[3 * x + 1] = static_cast<uint8_t>(p[x] >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(p[x]);
    }
}

// Declared ahead because the snapshot functions call both overloads before their bodies appear.
bool write_png(const std::string& host_path, const void* pixels, RowFill fill, uint32_t width, uint32_t height,
               uint32_t stride, std::string* error);
bool write_png(FILE* file, const std::string& name, const void* pixels, RowFill fill, uint32_t width, uint32_t height,
               uint32_t stride, std::string* error);

}  // namespace

void display_install() {
    s_painter = nullptr;
    s_external_painter = nullptr;
    s_image_shown = false;
    s_image_level = kImageLevelFull;
    // The flag is tested first because image_plane() would otherwise allocate the plane only to
    // zero it.
    if (s_image_made) std::fill(image_plane().begin(), image_plane().end(), 0u);
    if (s_external_made) std::fill(external_plane().begin(), external_plane().end(), 0u);
}

uint32_t* display_image_plane() { return image_plane().data(); }
uint32_t* display_external_plane() { return external_plane().data(); }
bool display_external_snapshot(const std::string& host_path, std::string* error) {
    return write_png(host_path, display_external_picture(), fill_rgb, kExternalWidth, kExternalHeight, kExternalWidth, error);
}
void display_set_external_painter(ImagePainter painter) { s_external_painter = painter; }
// Clears the painter only if it is still the one given, in one atomic step, so an owner that lets
// go late does not remove its successor.
void display_clear_external_painter(ImagePainter painter) {
    ImagePainter expected = painter;
    s_external_painter.compare_exchange_strong(expected, nullptr);
}
// The painter runs anew at each call and draws into the shared plane, so a pointer returned
// earlier shows the newer picture too.
const uint32_t* display_external_picture() {
    uint32_t* plane = external_plane().data();
    if (ImagePainter painter = s_external_painter.load()) painter(plane);
    return plane;
}
// Also drops the painter, so from here on the plane shows what is drawn into it directly.
void display_show_image_plane(bool shown) {
    s_painter = nullptr;
    s_image_shown = shown;
}
// A null painter hides the plane as well as removing the old painter.
void display_set_image_painter(ImagePainter painter) {
    s_painter = painter;
    s_image_shown = painter != nullptr;
}
void display_clear_image_painter(ImagePainter painter) {
    ImagePainter expected = painter;
    // The plane is hidden only if this painter was really the current one; otherwise another
    // user's picture would vanish.
    if (s_painter.compare_exchange_strong(expected, nullptr)) s_image_shown = false;
}
bool display_image_plane_shown() { return s_image_shown; }
// Capped at full, since a higher level would push a channel in blend past 255 and into its
// neighbour.
void display_set_image_level(uint32_t level) { s_image_level = level < kImageLevelFull ? level : kImageLevelFull; }
uint32_t display_image_level() { return s_image_level; }

void display_register_verbs() { scenario_register_verb("snapshot", run_snapshot, check_snapshot); }

// Looks the start address up at each call, so a frame buffer that the machine has moved is
// followed. Gives null before RAM is ready, and callers test for null in any case.
const uint16_t* display_panel_pixels() {
    if (!hw::ram_ready()) return nullptr;
    uint32_t start = hw::phys_rd32(kFrameBufferStartWord);
    return static_cast<const uint16_t*>(hw::ram_ptr(start, kPanelBytes));
}

namespace {

// The panel's picture as a PNG into `file` (named `name` in an error).
bool snapshot_to(FILE* file, const std::string& name, std::string* error) {
    const uint16_t* pixels = display_panel_pixels();
    if (pixels == nullptr) {
        *error = "no frame buffer";
        return false;
    }
    if (ImagePainter painter = s_painter.load()) painter(image_plane().data());
    // With the plane hidden, the OSD goes out straight from simulated RAM, with no blending and no
    // copy of the panel.
    if (!s_image_shown) return write_png(file, name, pixels, fill_rgba4444, kPanelWidth, kPanelHeight, kPanelWidth, error);
    std::vector<uint32_t> composed = compose(pixels);
    return write_png(file, name, composed.data(), fill_rgb, kPanelWidth, kPanelHeight, kPanelWidth, error);
}

}  // namespace

bool display_snapshot(const std::string& host_path, std::string* error) {
    std::unique_ptr<FILE, FileCloser> file(sys::create_file(host_path));
    if (!file) {
        *error = host_path + ": " + std::strerror(errno);
        return false;
    }
    return snapshot_to(file.get(), host_path, error);
}

namespace {

// What `write` writes into a FILE, as bytes in memory.
template <typename Write>
bool png_in_memory(std::string* png, std::string* error, Write write) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    if (memory == nullptr) {
        *error = std::string("no memory for the picture: ") + std::strerror(errno);
        return false;
    }
    bool written = write(memory);
    std::fclose(memory);  // sets buffer and size
    if (written) png->assign(buffer, size);
    std::free(buffer);
    return written;
}

}  // namespace

bool display_snapshot_bytes(std::string* png, std::string* error) {
    return png_in_memory(png, error, [error](FILE* file) { return snapshot_to(file, "the panel's picture", error); });
}

bool display_rgb_png_bytes(const uint32_t* rgb, uint32_t width, uint32_t height, std::string* png, std::string* error) {
    return png_in_memory(png, error, [&](FILE* file) {
        return write_png(file, "the picture", rgb, fill_rgb, width, height, width, error);
    });
}

// Copies what a picture is made of, so that display_compose can blend it later without touching
// live state. With the plane hidden, level is 0 and the plane's copy is emptied.
bool display_panel_sources(PanelSources* out) {
    const uint16_t* pixels = display_panel_pixels();
    if (pixels == nullptr) return false;
    const size_t count = size_t(kPanelWidth) * kPanelHeight;
    out->osd.assign(pixels, pixels + count);
    if (ImagePainter painter = s_painter.load()) painter(image_plane().data());
    out->shown = s_image_shown;
    out->level = out->shown ? s_image_level.load() : 0;
    if (out->shown) out->plane.assign(image_plane().begin(), image_plane().end());
    else out->plane.clear();
    return true;
}

// Tells whether a picture made from these sources would still be the same. The painter runs first,
// so a change it would draw counts too. The cheap tests come before the memory compares, and a
// missing frame buffer counts as changed.
bool display_sources_current(const PanelSources& sources) {
    const uint16_t* pixels = display_panel_pixels();
    if (pixels == nullptr) return false;
    const size_t count = size_t(kPanelWidth) * kPanelHeight;
    if (ImagePainter painter = s_painter.load()) painter(image_plane().data());
    const bool shown = s_image_shown;
    if (shown != sources.shown || sources.osd.size() != count) return false;
    // Level and plane matter only while the plane is shown; a change made behind a hidden plane is
    // no difference.
    if (shown && (sources.level != s_image_level.load() || sources.plane.size() != count)) return false;
    // Compared where they lie, nothing copied: a look costs a read of each.
    if (std::memcmp(pixels, sources.osd.data(), count * sizeof(uint16_t)) != 0) return false;
    return !shown || std::memcmp(image_plane().data(), sources.plane.data(), count * sizeof(uint32_t)) == 0;
}

void display_compose(const PanelSources& sources, std::vector<uint32_t>* rgb) {
    const size_t count = size_t(kPanelWidth) * kPanelHeight;
    rgb->resize(count);
    // If the OSD copy is not one full panel, the output gets its size but no pixels are written to
    // it.
    if (sources.osd.size() != count) return;
    if (!sources.shown || sources.plane.size() != count) {
        for (size_t i = 0; i < count; ++i) {
            // Same colours as fill_rgba4444, with the opacity ignored: 0xF80A becomes 0xFF8800.
            const uint32_t p = sources.osd[i];
            (*rgb)[i] = ((p >> 12) & 0xF) * 17 << 16 | ((p >> 8) & 0xF) * 17 << 8 | ((p >> 4) & 0xF) * 17;
        }
        return;
    }
    blend(sources.osd.data(), sources.plane.data(), sources.level, rgb->data());
}

bool display_write_png(const std::string& host_path, const uint16_t* pixels, uint32_t width, uint32_t height,
                       uint32_t stride, std::string* error) {
    return write_png(host_path, pixels, fill_rgba4444, width, height, stride, error);
}

namespace {

bool write_png(const std::string& host_path, const void* pixels, RowFill fill, uint32_t width, uint32_t height,
               uint32_t stride, std::string* error) {
    std::unique_ptr<FILE, FileCloser> file(sys::create_file(host_path));
    if (!file) {
        *error = host_path + ": " + std::strerror(errno);
        return false;
    }
    return write_png(file.get(), host_path, pixels, fill, width, height, stride, error);
}

bool write_png(FILE* file, const std::string& host_path, const void* pixels, RowFill fill, uint32_t width,
               uint32_t height, uint32_t stride, std::string* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // Tried only if the first allocation worked. The branch below then frees whichever of the two
    // exists, as libpng's destroy call accepts null for the missing one.
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        *error = "no memory for the PNG writer";
        return false;
    }
    // Built before setjmp: libpng reports errors by jumping back there, and a jump over an object
    // with a destructor would be undefined behaviour.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    // An error in the libpng calls below lands here with a nonzero value. It has to come before
    // the first of them, since without a handler set libpng would abort the program.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        *error = host_path + ": PNG write failed";
        return false;
    }
    png_init_io(png, file);
    // The fastest compression: a snapshot is looked at and compared, not kept (zlib's
    // default level was about a twentieth of a playback case's processor time).
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are converted one at a time into the same buffer, so only 3 * width bytes are
        // needed whatever the height.
        fill(pixels, y, width, stride, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A full disk may show only when the buffered bytes go out, so the flush is part of the
    // success test.
    if (std::fflush(file) != 0) {
        *error = host_path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool display_read_png(const std::string& host_path, std::vector<uint32_t>* rgb, uint32_t* width, uint32_t* height,
                      std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, host_path.c_str()) == 0) {
        *error = host_path + ": " + image.message;
        return false;
    }
    // Set between the two read steps: libpng then converts whatever the file holds to 8-bit RGB,
    // and PNG_IMAGE_SIZE on the next line depends on it.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        *error = host_path + ": " + image.message;
        // Releases what the begin step allocated. The outputs are untouched on both failures, as
        // they are set only after this point.
        png_image_free(&image);
        return false;
    }
    *width = image.width;
    *height = image.height;
    rgb->resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < rgb->size(); ++i)
        (*rgb)[i] = static_cast<uint32_t>(bytes[3 * i]) << 16 | static_cast<uint32_t>(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return true;
}

// Peak signal-to-noise ratio in decibels over one rectangle of two pictures with the same stride,
// counted in pixels. The rectangle must not be empty, because the sum is divided by its area.
double display_psnr(const uint32_t* a, const uint32_t* b, uint32_t stride, uint32_t x, uint32_t y, uint32_t width,
                    uint32_t height) {
    uint64_t sum = 0;
    for (uint32_t row = y; row < y + height; ++row) {
        const uint32_t* pa = a + size_t(row) * stride + x;
        const uint32_t* pb = b + size_t(row) * stride + x;
        for (const uint32_t* end = pa + width; pa != end; ++pa, ++pb) {
            const int32_t d0 = int32_t(*pa & 0xff) - int32_t(*pb & 0xff);
            const int32_t d1 = int32_t(*pa >> 8 & 0xff) - int32_t(*pb >> 8 & 0xff);
            const int32_t d2 = int32_t(*pa >> 16 & 0xff) - int32_t(*pb >> 16 & 0xff);
            // One pixel adds at most 3 * 255 * 255 = 195075, which fits an int; the total is kept
            // in 64 bits so that large pictures do not overflow it.
            sum += uint64_t(d0 * d0 + d1 * d1 + d2 * d2);
        }
    }
    const double err = double(sum) / (double(width) * height * 3);
    // Equal pictures would divide by zero, so they get a fixed 99. If each channel is off by 1,
    // err is 1 and the result is about 48.1.
    return err == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / err);
}

}  // namespace sim
