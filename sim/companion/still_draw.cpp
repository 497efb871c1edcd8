#include "sim/companion/still_draw.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "app/core/cmn_conf_map.h"
#include "app/extif/extif_defs.h"
#include "fs/file_ctrl/file_img_cache.h"
#include "platform/hw/hw.h"
#include "sim/boot/boot.h"
#include "sim/companion/capture.h"
#include "sim/display/display.h"
#include "sim/scene/scene.h"
#include "sim/stillenc/stillenc.h"

namespace sim::still_draw {

namespace {

constexpr uint32_t kPhysFlag = 0x80000000u;

// Playback memory inside the shared area, behind the captures' spool (its first 16 MiB):
// the information block, small blocks of 4 KiB for cache headers, then 1 MiB blocks.
constexpr uint32_t kPlayMemoryOffset = 16u << 20;
constexpr uint32_t kInfoBytes = 0x10000;
constexpr uint32_t kSmallBlockBytes = 0x1000;
constexpr uint32_t kSmallBlocks = 32;
constexpr uint32_t kMemoryInfoMark = 0x2000;
static_assert(sizeof(CacheHeader) <= kSmallBlockBytes, "a small block holds one cache header");
static_assert(kInfoBytes + (kSmallBlocks + 1) * kSmallBlockBytes <= FILE_IMG_BLOCK_SIZE,
              "the small blocks and the kept picture's header fit one block");

// The bytes of one picture, gathered from its blocks: each block a flagged physical RAM
// address of one 1 MiB block, the picture starting `offset` into the first.
std::string gather(const uint32_t* blocks, uint32_t slots, uint32_t offset, uint32_t size, std::vector<uint8_t>* out) {
    if (size == 0) return "the picture is empty";
    if (offset >= FILE_IMG_BLOCK_SIZE) return "the picture starts beyond its first block";
    out->clear();
    uint32_t left = size;
    for (uint32_t i = 0; i < slots && left > 0; ++i) {
        uint32_t word = blocks[i];
        if (word == 0) break;
        if ((word & kPhysFlag) == 0) return "a block address lacks the physical-address flag";
        const auto* block = static_cast<const uint8_t*>(hw::ram_ptr(word & ~kPhysFlag, FILE_IMG_BLOCK_SIZE));
        if (block == nullptr) return "a block is not in RAM";
        uint32_t from = i == 0 ? offset : 0;
        uint32_t take = FILE_IMG_BLOCK_SIZE - from < left ? FILE_IMG_BLOCK_SIZE - from : left;
        out->insert(out->end(), block + from, block + from + take);
        left -= take;
    }
    return left == 0 ? std::string() : "the picture is longer than its blocks";
}

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

void on_error(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, manager->text);
    std::longjmp(manager->jump, 1);
}
void on_message(j_common_ptr) {}

struct Picture {
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0, denom = 1;
};

// Decodes at the smallest libjpeg scale that still covers `need_w` x `need_h` of the crop.
std::string decode(const std::vector<uint8_t>& jpeg, uint32_t crop_w, uint32_t crop_h, uint32_t need_w,
                   uint32_t need_h, Picture* out) {
    jpeg_decompress_struct info{};
    ErrorManager manager{};
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = on_error;
    manager.base.output_message = on_message;
    if (setjmp(manager.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return std::string("decode failed: ") + manager.text;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    uint32_t denom = 8;
    while (denom > 1 && (crop_w / denom < need_w || crop_h / denom < need_h)) denom /= 2;
    info.scale_num = 1;
    info.scale_denom = denom;
    jpeg_start_decompress(&info);
    out->width = info.output_width;
    out->height = info.output_height;
    out->denom = denom;
    out->rgb.assign(size_t(out->width) * out->height * 3, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->rgb.data() + size_t(info.output_scanline) * out->width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return std::string();
}

// The source point (in 0..1 of the crop) that display point (u, v) shows, by rotation.
void turn(uint8_t rotation, double u, double v, double* x, double* y) {
    switch (rotation) {
    case DEC_ROT_90: *x = v; *y = 1 - u; return;
    case DEC_ROT_180: *x = 1 - u; *y = 1 - v; return;
    case DEC_ROT_270: *x = 1 - v; *y = u; return;
    default: *x = u; *y = v; return;
    }
}

// A plane the companion draws into: the panel's image plane or the external output's.
struct Plane {
    uint32_t* pixels;
    uint32_t width, height;
};
Plane panel_plane() { return Plane{display_image_plane(), kPanelWidth, kPanelHeight}; }
// What the companion draws into the external output takes the live view off it.
Plane external_plane() {
    display_set_external_painter(nullptr);
    return Plane{display_external_plane(), kExternalWidth, kExternalHeight};
}

// Box-filters the crop of the picture into the destination rectangle of the plane.
void draw(const Picture& pic, const uint16_t crop[4], uint8_t rotation, const uint16_t dst[4], const Plane& to) {
    uint32_t* plane = to.pixels;
    double cx = double(crop[0]) / pic.denom, cy = double(crop[1]) / pic.denom;
    double cw = double(crop[2]) / pic.denom, ch = double(crop[3]) / pic.denom;
    // Each of the source's coordinates follows one of the display's (a quarter turn swaps
    // them): the boxes are worked out once for each display column and row, as each pixel
    // worked them out (the other coordinate given to turn() changes nothing of them).
    const bool swapped = rotation == DEC_ROT_90 || rotation == DEC_ROT_270;
    struct Range {
        int64_t from, to;
    };
    auto range = [](double a, double b, double origin, double size) {
        auto from = static_cast<int64_t>(origin + std::min(a, b) * size);
        auto to = static_cast<int64_t>(origin + std::max(a, b) * size + 0.999);
        return Range{from, std::max(to, from + 1)};
    };
    std::vector<Range> byColumn(dst[2]), byRow(dst[3]);
    for (uint32_t dx = 0; dx < dst[2]; ++dx) {
        double x0, y0, x1, y1;
        turn(rotation, double(dx) / dst[2], 0.0, &x0, &y0);
        turn(rotation, double(dx + 1) / dst[2], 0.0, &x1, &y1);
        byColumn[dx] = swapped ? range(y0, y1, cy, ch) : range(x0, x1, cx, cw);
    }
    for (uint32_t dy = 0; dy < dst[3]; ++dy) {
        double x0, y0, x1, y1;
        turn(rotation, 0.0, double(dy) / dst[3], &x0, &y0);
        turn(rotation, 0.0, double(dy + 1) / dst[3], &x1, &y1);
        byRow[dy] = swapped ? range(x0, x1, cx, cw) : range(y0, y1, cy, ch);
    }
    for (uint32_t dy = 0; dy < dst[3]; ++dy) {
        uint32_t py = dst[1] + dy;
        if (py >= to.height) break;
        for (uint32_t dx = 0; dx < dst[2]; ++dx) {
            uint32_t px = dst[0] + dx;
            if (px >= to.width) break;
            const Range& across = swapped ? byRow[dy] : byColumn[dx];
            const Range& down = swapped ? byColumn[dx] : byRow[dy];
            const int64_t sx0 = across.from, sx1 = across.to, sy0 = down.from, sy1 = down.to;
            uint64_t sum[3] = {0, 0, 0}, n = 0;
            const int64_t yEnd = std::min(sy1, int64_t(pic.height)), xEnd = std::min(sx1, int64_t(pic.width));
            for (int64_t sy = sy0; sy < yEnd && sx0 < xEnd; ++sy) {
                const uint8_t* s = pic.rgb.data() + (size_t(sy) * pic.width + size_t(sx0)) * 3;
                for (int64_t sx = sx0; sx < xEnd; ++sx, s += 3) {
                    sum[0] += s[0];
                    sum[1] += s[1];
                    sum[2] += s[2];
                }
                n += uint64_t(xEnd - sx0);
            }
            if (n == 0) continue;
            plane[size_t(py) * to.width + px] = uint32_t((sum[0] + n / 2) / n) << 16 |
                                                   uint32_t((sum[1] + n / 2) / n) << 8 | uint32_t((sum[2] + n / 2) / n);
        }
    }
}

// The custom white-balance measurement of a decoded picture, from the mean colour of its
// central quarter: the temperature code (hundreds of kelvin) rises with blue over red from
// 5500 K for a grey, the filter code follows green over magenta, the gains bring red and blue
// to green (256 = 1.0). A picture too dark, or one whose temperature lies outside
// 2500-9900 K, is out of range (status 1).
CwbMeasurement measure(const Picture& pic) {
    uint64_t sum[3] = {0, 0, 0}, n = 0;
    const uint32_t x0 = pic.width / 4, x1 = pic.width - pic.width / 4;
    for (uint32_t y = pic.height / 4; y < pic.height - pic.height / 4 && x0 < x1; ++y) {
        const uint8_t* p = pic.rgb.data() + (size_t(y) * pic.width + x0) * 3;
        const uint8_t* end = p + size_t(x1 - x0) * 3;
        for (; p != end; p += 3) {
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
        }
        n += x1 - x0;
    }
    CwbMeasurement m{};
    if (n == 0) n = 1;
    double r = double(sum[0]) / double(n), g = double(sum[1]) / double(n), b = double(sum[2]) / double(n);
    double kelvin = 5500.0 + 4000.0 * (b - r) / (r + b + 1.0);
    long code = std::lround(kelvin / 100.0);
    long filter = std::lround(18.0 * (g - (r + b) / 2.0) / (r + g + b + 1.0));
    m.status = (code < 25 || code > 99 || r + g + b < 48.0) ? 1 : 0;
    m.temperature = static_cast<uint8_t>(std::clamp(code, 25L, 99L));
    m.filter = static_cast<int8_t>(std::clamp(filter, -9L, 9L));
    const double gains[3] = {r > 0.0 ? g / r : 1.0, 1.0, b > 0.0 ? g / b : 1.0};
    for (int c = 0; c < 3; ++c) {
        auto gain = static_cast<uint16_t>(std::clamp(std::lround(gains[c] * 256.0), 0L, 0xFFFFL));
        m.gain[c * 2] = static_cast<uint8_t>(gain >> 8);
        m.gain[c * 2 + 1] = static_cast<uint8_t>(gain);
    }
    return m;
}

// The last picture decoded, and its measurement once made: playback asks for the picture it
// shows again at each key and each change of its information, and the same bytes at the same
// scale decode to the same pixels. A failed decode keeps nothing.
struct LastDecode {
    bool valid = false;
    std::vector<uint8_t> jpeg;
    uint32_t crop_w = 0, crop_h = 0, need_w = 0, need_h = 0;
    Picture picture;
    bool measured = false;
    CwbMeasurement measurement{};
};
LastDecode s_last;

// decode() of the picture, or the picture kept from the same call before.
std::string decode_kept(const std::vector<uint8_t>& jpeg, uint32_t crop_w, uint32_t crop_h, uint32_t need_w,
                        uint32_t need_h, const Picture** out) {
    LastDecode& l = s_last;
    if (!(l.valid && l.crop_w == crop_w && l.crop_h == crop_h && l.need_w == need_w && l.need_h == need_h &&
          l.jpeg == jpeg)) {
        l.valid = false;
        l.measured = false;
        std::string problem = decode(jpeg, crop_w, crop_h, need_w, need_h, &l.picture);
        if (!problem.empty()) return problem;
        l.jpeg = jpeg;
        l.crop_w = crop_w;
        l.crop_h = crop_h;
        l.need_w = need_w;
        l.need_h = need_h;
        l.valid = true;
    }
    *out = &l.picture;
    return std::string();
}

// measure() of the kept picture, made once.
CwbMeasurement measure_kept(const Picture& pic) {
    if (&pic != &s_last.picture) return measure(pic);
    if (!s_last.measured) {
        s_last.measurement = measure(pic);
        s_last.measured = true;
    }
    return s_last.measurement;
}

// The histogram of the last picture drawn on the panel, by the header that drew it: what
// EXTIF_CMD_ID_GET_HISTOGRAM_DATA hands over for that header.
struct HeldHistogram {
    uint32_t header = 0;  // 0 none
    uint32_t object = 0;
    uint16_t bins[4][CACHE_HISTOGRAM_BINS] = {};
};
HeldHistogram s_histogram;

// Every decode keeps one (the zoom decodes at each step), so it counts a grid of at most
// about 16,384 of the picture's pixels.
void keep_histogram(const Picture& pic, uint32_t header_phys, uint32_t object) {
    uint64_t counts[4][CACHE_HISTOGRAM_BINS] = {};
    uint32_t stride = 1;
    while (uint64_t(pic.width / stride) * (pic.height / stride) > 16384) ++stride;
    size_t pixels = 0;
    const uint8_t* rgb = pic.rgb.data();
    for (uint32_t py = 0; py < pic.height; py += stride) {
        for (uint32_t px = 0; px < pic.width; px += stride, ++pixels) {
            const uint8_t* p = rgb + (size_t(py) * pic.width + px) * 3;
            uint32_t y = (77u * p[0] + 150u * p[1] + 29u * p[2]) >> 8;
            ++counts[0][y >> 1];
            for (int c = 0; c < 3; ++c) ++counts[c + 1][p[c] >> 1];
        }
    }
    s_histogram.header = header_phys;
    s_histogram.object = object;
    for (int c = 0; c < 4; ++c) {
        for (uint32_t b = 0; b < CACHE_HISTOGRAM_BINS; ++b) {
            uint64_t v = pixels == 0 ? 0 : counts[c][b] * 8192u / pixels;
            s_histogram.bins[c][b] = static_cast<uint16_t>(std::min<uint64_t>(v, 0xFFFF));
        }
    }
}

// The extent of the JPEG that starts at `at` (its SOI) through its EOI, walking the segments
// by their lengths and the scan to its end; 0 when no whole JPEG starts there. The size of
// its first frame goes to *width and *height.
size_t jpeg_extent(const std::vector<uint8_t>& f, size_t at, uint16_t* width, uint16_t* height) {
    *width = *height = 0;
    if (at + 4 > f.size() || f[at] != 0xFF || f[at + 1] != 0xD8) return 0;
    size_t p = at + 2;
    while (p + 2 <= f.size()) {
        if (f[p] != 0xFF) return 0;
        uint8_t marker = f[p + 1];
        if (marker == 0xD9) return p + 2 - at;
        if (p + 4 > f.size()) return 0;
        size_t length = size_t(f[p + 2]) << 8 | f[p + 3];
        if (length < 2 || p + 2 + length > f.size()) return 0;
        if ((marker == 0xC0 || marker == 0xC1 || marker == 0xC2) && length >= 7 && *width == 0) {
            *height = static_cast<uint16_t>(f[p + 5] << 8 | f[p + 6]);
            *width = static_cast<uint16_t>(f[p + 7] << 8 | f[p + 8]);
        }
        p += 2 + length;
        if (marker == 0xDA) {
            // The entropy-coded data: up to a marker that is neither a stuffed byte nor a restart.
            while (p + 1 < f.size() && !(f[p] == 0xFF && f[p + 1] != 0 && (f[p + 1] < 0xD0 || f[p + 1] > 0xD7))) ++p;
        }
    }
    return 0;
}

// The pictures of a file in its parse record: the primary is the whole file; the thumbnail
// and the screennail are the two JPEGs inside its APP1 segment, told apart by their size.
bool parse_pictures(const std::vector<uint8_t>& f, STL_ParseData* pd) {
    uint16_t w = 0, h = 0;
    if (jpeg_extent(f, 0, &w, &h) == 0 || w == 0) return false;
    pd->pri_img = STL_ImgInfo{0, static_cast<uint32_t>(f.size()), w, h, 0, 1, 0};
    if (f.size() < 6 || f[2] != 0xFF || f[3] != 0xE1) return true;
    size_t end = std::min(f.size(), 4 + (size_t(f[4]) << 8 | f[5]));
    for (size_t at = 6; at + 3 < end; ++at) {
        if (f[at] != 0xFF || f[at + 1] != 0xD8 || f[at + 2] != 0xFF) continue;
        size_t size = jpeg_extent(f, at, &w, &h);
        if (size == 0 || at + size > end) continue;
        STL_ImgInfo img{static_cast<uint32_t>(at), static_cast<uint32_t>(size), w, h, 0, 1, 0};
        if (w == stillenc::kThumbWidth && h == stillenc::kThumbHeight) pd->thm_img = img;
        else pd->scn_img = img;
        at += size - 1;
    }
    return true;
}

// The kept picture as one of the companion's own caches: its bytes into the data blocks
// from `data_phys` on, and a cache header at `header_phys` that holds all three pictures.
bool cache_kept(const capture::KeptPicture& kept, uint32_t header_phys, uint32_t data_phys) {
    auto* h = static_cast<CacheHeader*>(hw::ram_ptr(header_phys, EXTIF_CACHE_HEADER_SIZE));
    auto* data = static_cast<uint8_t*>(hw::ram_ptr(data_phys, static_cast<uint32_t>(kept.file.size())));
    if (h == nullptr || data == nullptr) return false;
    std::memset(h, 0, EXTIF_CACHE_HEADER_SIZE);
    if (!parse_pictures(kept.file, &h->parse_data)) return false;
    std::memcpy(data, kept.file.data(), kept.file.size());
    const uint32_t size = static_cast<uint32_t>(kept.file.size());
    const uint32_t blocks = (size + FILE_IMG_BLOCK_SIZE - 1) / FILE_IMG_BLOCK_SIZE;
    auto block = [&](uint32_t i) { return (data_phys + i * FILE_IMG_BLOCK_SIZE) | kPhysFlag; };
    h->sblk_type = FILE_IMG_SBLK_IN_USE;
    h->dcf_obj_no = kept.object;
    h->cache_type = FILE_IMG_PRI | FILE_IMG_SCN | FILE_IMG_THM;
    h->header = CacheHeaderBlock{0, block(0), 0, std::min(size, FILE_IMG_BLOCK_SIZE)};
    h->primary.mem_type = FILE_IMG_MEM_BLOCK;
    h->primary.img_fmt = FILE_IMG_FMT_JPEG;
    h->primary.size = size;
    for (uint32_t i = 0; i < blocks && i + 1 < FILE_IMG_PRIMARY_SLOTS; ++i) h->primary.blk_list[i] = block(i);
    const STL_ImgInfo& scn = h->parse_data.scn_img;
    h->screen.mem_type = FILE_IMG_MEM_BLOCK;
    h->screen.img_fmt = FILE_IMG_FMT_JPEG;
    h->screen.offset = scn.offset % FILE_IMG_BLOCK_SIZE;
    h->screen.size = scn.size;
    for (uint32_t i = 0; i + 1 < FILE_IMG_SCREEN_SLOTS && scn.offset / FILE_IMG_BLOCK_SIZE + i < blocks; ++i)
        h->screen.blk_list[i] = block(scn.offset / FILE_IMG_BLOCK_SIZE + i);
    return true;
}

}  // namespace

namespace {

// The JPEG of the picture `select` names, gathered from the header's block lists.
std::string picture_jpeg(const CacheHeader* h, uint8_t select, std::vector<uint8_t>* jpeg) {
    switch (select) {
    case DEC_SELECT_PRIMARY:
        return gather(h->primary.blk_list, FILE_IMG_PRIMARY_SLOTS, h->primary.offset, h->primary.size, jpeg);
    case DEC_SELECT_PREVIEW:
        return gather(h->screen.blk_list, FILE_IMG_SCREEN_SLOTS, h->screen.offset, h->screen.size, jpeg);
    // The second picture of a two-picture file (the right one of a 3D still).
    case DEC_SELECT_R_PRIMARY:
        return gather(h->primary_r.blk_list, FILE_IMG_PRIMARY_SLOTS, h->primary_r.offset, h->primary_r.size, jpeg);
    case DEC_SELECT_R_PREVIEW:
        return gather(h->screen_r.blk_list, FILE_IMG_SCREEN_SLOTS, h->screen_r.offset, h->screen_r.size, jpeg);
    case DEC_SELECT_THUMBNAIL: {
        const STL_ImgInfo& t = h->parse_data.thm_img;
        if (uint64_t(t.offset) + t.size > h->header.size) return "the thumbnail lies outside the header block";
        uint32_t block = h->header.addr;
        return gather(&block, 1, h->header.offset + t.offset, t.size, jpeg);
    }
    default: return "unknown picture";
    }
}

}  // namespace

std::string decode_and_draw(uint32_t header_phys) {
    const auto* h = static_cast<const CacheHeader*>(hw::ram_ptr(header_phys, sizeof(CacheHeader)));
    if (h == nullptr) return "the draw-cache header is not in RAM";
    const DecParamArea& p = h->dec_param;
    // The external output (the HDMI plane) has its own crop, rotation and destination.
    const bool external = p.dest == DEC_DEST_EXTERNAL;
    if (!external && p.dest != DEC_DEST_PANEL) return "no destination";
    std::vector<uint8_t> jpeg;
    std::string problem = picture_jpeg(h, p.select, &jpeg);
    if (!problem.empty()) return problem;
    const uint16_t* crop = external ? p.ext_crop : p.panel_crop;
    const uint16_t* dst = external ? p.ext_dst : p.panel_dst;
    const uint8_t rotation = external ? p.ext_rotation : p.panel_rotation;
    if (crop[2] == 0 || crop[3] == 0 || dst[2] == 0 || dst[3] == 0) return "an empty rectangle";
    bool quarter = rotation == DEC_ROT_90 || rotation == DEC_ROT_270;
    const Picture* kept = nullptr;
    problem = decode_kept(jpeg, crop[2], crop[3], quarter ? dst[3] : dst[2], quarter ? dst[2] : dst[3], &kept);
    if (!problem.empty()) return problem;
    const Picture& pic = *kept;
    if (uint64_t(crop[0]) + crop[2] > uint64_t(pic.width) * pic.denom + pic.denom ||
        uint64_t(crop[1]) + crop[3] > uint64_t(pic.height) * pic.denom + pic.denom) {
        return "the crop lies outside the picture";
    }
    if (auto* block = static_cast<uint8_t*>(hw::ram_ptr(header_phys, CACHE_CWB_MEASURE_OFFSET + sizeof(CwbMeasurement)))) {
        CwbMeasurement m = measure_kept(pic);
        std::memcpy(block + CACHE_CWB_MEASURE_OFFSET, &m, sizeof m);
    }
    keep_histogram(pic, header_phys, h->dcf_obj_no);
    if (external) {
        draw(pic, crop, rotation, dst, external_plane());
        return std::string();
    }
    draw(pic, crop, rotation, dst, panel_plane());
    display_show_image_plane(true);
    return std::string();
}

std::string histogram_data(uint32_t header_phys) {
    const AreaLayout* area = area_layout(CNF_HISTOGRAM_BUFFER);
    if (area == nullptr || area->size < CACHE_HISTOGRAM_AREA_OFFSET + sizeof(CacheHistogram)) return "no histogram area";
    auto* out = static_cast<CacheHistogram*>(hw::ram_ptr(area->start + CACHE_HISTOGRAM_AREA_OFFSET, sizeof(CacheHistogram)));
    if (out == nullptr) return "the histogram area is not in RAM";
    // Only the picture this header drew has a histogram.
    if (s_histogram.header == 0 || s_histogram.header != header_phys) return "the header drew no picture";
    out->valid = 1;
    out->object = s_histogram.object;
    std::memcpy(out->bins, s_histogram.bins, sizeof out->bins);
    return std::string();
}

std::string paint_yuv(uint32_t header_phys) {
    const auto* h = static_cast<const uint8_t*>(hw::ram_ptr(header_phys, sizeof(CacheHeader)));
    if (h == nullptr) return "the draw-cache header is not in RAM";
    // The fill record: the plane code at byte 737 (8 the panel's image plane, 9 the external
    // output's), the destination {full width, full height, x, y, width, height} at 776 and
    // the packed colour Y, Cb, Cr at 805.
    uint8_t plane_code = h[737];
    if (plane_code != 8 && plane_code != 9) return "no image plane";
    const Plane to = plane_code == 9 ? external_plane() : panel_plane();
    uint16_t d[6];
    std::memcpy(d, h + 776, sizeof d);
    if (d[0] == 0 || d[1] == 0) return "an empty plane";
    auto scale = [](uint32_t v, uint32_t from, uint32_t to) { return uint32_t(uint64_t(v) * to / from); };
    uint32_t x0 = scale(d[2], d[0], to.width), y0 = scale(d[3], d[1], to.height);
    uint32_t x1 = scale(uint32_t(d[2]) + d[4], d[0], to.width), y1 = scale(uint32_t(d[3]) + d[5], d[1], to.height);
    if (x1 > to.width) x1 = to.width;
    if (y1 > to.height) y1 = to.height;
    double y = h[805], cb = double(h[806]) - 128, cr = double(h[807]) - 128;
    auto clamp = [](double v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); };
    uint32_t rgb = clamp(y + 1.402 * cr) << 16 | clamp(y - 0.344136 * cb - 0.714136 * cr) << 8 | clamp(y + 1.772 * cb);
    for (uint32_t py = y0; py < y1; ++py) {
        for (uint32_t px = x0; px < x1; ++px) to.pixels[size_t(py) * to.width + px] = rgb;
    }
    if (plane_code == 8) display_show_image_plane(true);
    return std::string();
}

namespace {
// A fade of the panel's image plane under way: its kind and the beats it has run.
struct Fade {
    uint8_t kind = 0;  // 0 none, kFadeIn, kFadeOut
    uint32_t beats = 0;
};
Fade s_fade;
constexpr uint8_t kFadeRequest = 3;  // payload byte 1 of a fade
constexpr uint8_t kFadeIn = 1, kFadeOut = 2;
constexpr uint8_t kFadeNoPicture = 0x80;

bool is_fade(const uint8_t* request) { return request[1] == kFadeRequest; }
void show_image_plane(bool shown);  // with the live picture while the live view runs
}  // namespace

void disp_yuv(const uint8_t* request) {
    // A fade's answer comes when the fade has run (fade_step): it leaves the plane as the fade did.
    if (is_fade(request)) return;
    s_fade = Fade{};
    display_set_image_level(kImageLevelFull);
    show_image_plane(request[4] != 0);
}

bool fade_start(const uint8_t* request) {
    if (!is_fade(request)) return false;
    uint8_t kind = request[2] & static_cast<uint8_t>(~kFadeNoPicture);
    bool no_picture = (request[2] & kFadeNoPicture) != 0;
    s_fade = Fade{};
    if (kind != kFadeIn && kind != kFadeOut) return false;  // answered at once, nothing changes
    if (no_picture) {
        // Nothing to fade: the plane is at once as the fade would leave it.
        display_set_image_level(kind == kFadeIn ? kImageLevelFull : 0);
        show_image_plane(true);
        return false;
    }
    s_fade.kind = kind;
    if (kind == kFadeIn) display_set_image_level(0);
    show_image_plane(true);
    return true;
}

bool fade_step() {
    if (s_fade.kind == 0) return false;
    ++s_fade.beats;
    uint32_t done = s_fade.beats >= kFadeBeats ? kFadeBeats : s_fade.beats;
    uint32_t rising = kImageLevelFull * done / kFadeBeats;
    display_set_image_level(s_fade.kind == kFadeIn ? rising : kImageLevelFull - rising);
    if (done < kFadeBeats) return false;
    // Faded out, the plane stays black (what is drawn into it meanwhile too) until a fade in or
    // a display request shows it again.
    s_fade = Fade{};
    return true;
}

bool fade_running() { return s_fade.kind != 0; }

namespace {
// The live-view kind last set (0 off): the companion's video output runs on under playback
// and shows again when the camera leaves it.
uint8_t s_live_view_kind = 0;
bool s_in_playback = false;

// The companion's own live picture (the scene "card"): a sky over a field, a dark tree to
// the left and a chart of six grey steps in the middle.
void draw_test_picture(uint32_t* plane) {
    auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; };
    const uint32_t horizon = kPanelHeight * 3 / 5;
    for (uint32_t y = 0; y < kPanelHeight; ++y) {
        for (uint32_t x = 0; x < kPanelWidth; ++x) {
            uint32_t v;
            if (y < horizon) {
                // The sky: deeper blue at the top.
                uint32_t t = y * 96 / horizon;
                v = rgb(40 + t / 2, 80 + t / 2, 150 + t / 3);
            } else {
                // The field: green, darker towards the camera.
                uint32_t t = (y - horizon) * 60 / (kPanelHeight - horizon);
                v = rgb(50 - t / 3, 110 - t, 40 - t / 3);
            }
            // A dark tree on the left: a trunk and a round crown.
            int32_t dx = int32_t(x) - 140, dy = int32_t(y) - 200;
            if (dx * dx + dy * dy < 60 * 60) v = rgb(24, 70, 30);
            if (x >= 132 && x < 148 && y >= 240 && y < horizon + 20) v = rgb(70, 50, 30);
            // A chart of six grey steps in the middle.
            if (x >= 380 && x < 560 && y >= 180 && y < 240) {
                uint32_t g = 40 + (x - 380) / 30 * 32;
                v = rgb(g, g, g);
            }
            plane[size_t(y) * kPanelWidth + x] = v;
        }
    }
}

// The live picture is painted when it is looked at (a snapshot, the front panel), from the
// scene at that moment: a movie before the sensor moves in it. The painters run on the
// threads that take the pictures, one at a time.
std::mutex s_live_mutex;
SceneReader& live_scene() {
    static auto* reader = new SceneReader();  // a picture may be taken at the process's end
    return *reader;
}
SceneReader& tv_scene() {
    static auto* reader = new SceneReader();
    return *reader;
}
// The whole sensor frame now into a plane of words, black beside it; false where the scene
// is the companion's own test pictures. The caller holds s_live_mutex.
bool take_whole(SceneReader& reader, uint32_t* plane, uint32_t width, uint32_t height) {
    SceneView view;
    view.width = width;
    view.height = height;
    view.whole = true;
    ScenePlanes to;
    to.data[0] = reinterpret_cast<uint8_t*>(plane);
    to.stride[0] = static_cast<int>(width * 4);
    return reader.take(sys::monotonic_ns(), view, ScenePixels::Words, to);
}
// The whole sensor frame on the panel, black above and below it.
void paint_live(uint32_t* plane) {
    std::lock_guard<std::mutex> lock(s_live_mutex);
    if (!take_whole(live_scene(), plane, kPanelWidth, kPanelHeight)) draw_test_picture(plane);
}
// The same on the HDMI output, black beside it; the companion's own live picture is the
// panel's alone (the TV keeps what it showed).
void paint_tv(uint32_t* plane) {
    std::lock_guard<std::mutex> lock(s_live_mutex);
    take_whole(tv_scene(), plane, kExternalWidth, kExternalHeight);
}

bool live_view_running() { return s_live_view_kind != 0 && !s_in_playback; }

// The panel's image plane shown or hidden: shown while the live view runs, it is the live
// picture again.
void show_image_plane(bool shown) {
    display_show_image_plane(shown);
    if (shown && live_view_running()) display_set_image_painter(&paint_live);
}
}  // namespace

void live_view(uint8_t kind) {
    s_live_view_kind = kind;
    s_fade = Fade{};
    display_set_image_level(kImageLevelFull);
    if (kind == 0) {
        display_show_image_plane(false);
        display_clear_external_painter(&paint_tv);
        return;
    }
    display_set_image_painter(&paint_live);
    display_set_external_painter(&paint_tv);
}

bool lends_play_memory(uint8_t mode_kind) { return mode_kind == 2 || mode_kind == 18 || mode_kind == 19; }

namespace {
// The lent memory is the camera's until the companion switches to another mode.
bool s_memory_lent = false;
uint8_t s_mode_kind = 0;
}

void switch_mode(uint8_t mode_kind) {
    if (mode_kind == 17) return;  // cancels a pending switch: the mode stays
    bool playback = mode_kind == 2 || mode_kind == 9 || mode_kind == 18 || mode_kind == 19;
    bool leaving = s_in_playback && !playback;
    s_in_playback = playback;
    // A mode's picture is shown at its full brightness, whatever a fade left.
    if (mode_kind != s_mode_kind) {
        s_fade = Fade{};
        display_set_image_level(kImageLevelFull);
        s_memory_lent = false;
    }
    s_mode_kind = mode_kind;
    // Leaving playback takes its picture off the panel; a live view still set shows again.
    if (leaving) live_view(s_live_view_kind);
}

uint32_t lend_play_memory() {
    // Lent already in this mode, the memory stays the camera's, with one exception: while the
    // companion keeps a shot of its own (content no medium holds), the camera restarts its
    // image cache at a card's change and forgets the memory, and the switch to the same
    // playback that the card's mount asks for is how it gets the memory again.
    if (s_memory_lent && capture::kept_picture().object == 0) return 0;
    const AreaLayout* area = area_layout(CNF_AV_DATAFLOW);
    if (area == nullptr || area->size < kPlayMemoryOffset + 2 * FILE_IMG_BLOCK_SIZE) return 0;
    uint32_t start = area->start + kPlayMemoryOffset;
    auto* words = static_cast<uint32_t*>(hw::ram_ptr(start, EXTIF_MEMINFO_WORDS * 4));
    if (words == nullptr) return 0;
    std::memset(words, 0, EXTIF_MEMINFO_WORDS * 4);
    words[0] = kMemoryInfoMark;
    for (uint32_t i = 0; i < kSmallBlocks && i < EXTIF_MEMINFO_ENTRIES; ++i)
        words[EXTIF_MEMINFO_ARRAY_START[1] + i] = (start + kInfoBytes + i * kSmallBlockBytes) | kPhysFlag;
    uint32_t blocks = (area->size - kPlayMemoryOffset) / FILE_IMG_BLOCK_SIZE - 1;
    // The companion's own cache (the first list): the kept shot, its header in the small block
    // after the lent ones and its bytes in the last data blocks, which are not lent.
    capture::KeptPicture kept = capture::kept_picture();
    uint32_t kept_blocks = static_cast<uint32_t>((kept.file.size() + FILE_IMG_BLOCK_SIZE - 1) / FILE_IMG_BLOCK_SIZE);
    if (kept.object != 0 && kept_blocks != 0 && kept_blocks < blocks && kept_blocks + 1 < FILE_IMG_PRIMARY_SLOTS) {
        uint32_t header = start + kInfoBytes + kSmallBlocks * kSmallBlockBytes;
        uint32_t data = start + (blocks + 1 - kept_blocks) * FILE_IMG_BLOCK_SIZE;
        if (cache_kept(kept, header, data)) {
            words[EXTIF_MEMINFO_ARRAY_START[0]] = header | kPhysFlag;
            blocks -= kept_blocks;
        }
    }
    for (uint32_t i = 0; i < blocks && i < EXTIF_MEMINFO_ENTRIES; ++i)
        words[EXTIF_MEMINFO_ARRAY_START[2] + i] = (start + (i + 1) * FILE_IMG_BLOCK_SIZE) | kPhysFlag;
    s_memory_lent = true;
    return start | kPhysFlag;
}


// ---- the panorama scroll -------------------------------------------------------------------------

namespace {

// The scroll records in the draw-cache header: the open record at 3128 (six 16-bit fields,
// the shown width the sixth, then five 32-bit fields at 3140, the shown height the first),
// the display record at 3244: its start mode (0 stop, 2 resume from where the run stopped,
// another value a start from the first position), the output at 3254 (2 the external
// output, else the panel), the first position {x, y} at 3256, the second at 3264 and the
// window's size at 3268.
constexpr uint32_t kOpenWidthAt = 3138;
constexpr uint32_t kOpenHeightAt = 3140;
constexpr uint32_t kDisplayAt = 3244;
constexpr uint32_t kOutputAt = kDisplayAt + 10;
constexpr uint32_t kFirstAt = kDisplayAt + 12;
constexpr uint32_t kSecondAt = kDisplayAt + 20;
constexpr uint32_t kWindowAt = kDisplayAt + 24;
// A scroll picture of at most this many pixels (a 16-bit side each way).
constexpr uint64_t kScrollPixels = 64u << 20;

struct Scroll {
    uint32_t header = 0;  // the open scroll's header (0 none)
    std::vector<uint32_t> picture;  // the scroll buffer, 0xRRGGBB
    uint32_t width = 0, height = 0;
    bool decoded = false;
    bool running = false;
    bool external = false;
    uint8_t run_id = 255;  // the run the notices carry
    int32_t x = 0, y = 0;  // the window's place
    int32_t to_x = 0, to_y = 0;
    uint32_t window_w = 1920, window_h = 1080;
};
Scroll s_scroll;
std::vector<ScrollNotice> s_notices;  // for the companion to send

uint16_t header16(const uint8_t* h, uint32_t at) { return uint16_t(h[at] | h[at + 1] << 8); }

// The window of the scroll picture at the run's place: on the external output as it is, on
// the panel fitted into its width, with black above and below.
void paint_window() {
    const Plane to = s_scroll.external ? external_plane() : panel_plane();
    uint32_t out_w = to.width, out_h = uint32_t(uint64_t(to.width) * s_scroll.window_h / s_scroll.window_w);
    if (out_h > to.height) {
        out_h = to.height;
        out_w = uint32_t(uint64_t(to.height) * s_scroll.window_w / s_scroll.window_h);
    }
    const uint32_t left = (to.width - out_w) / 2, top = (to.height - out_h) / 2;
    for (uint32_t py = 0; py < to.height; ++py) {
        for (uint32_t px = 0; px < to.width; ++px) {
            uint32_t v = 0;
            if (px >= left && px < left + out_w && py >= top && py < top + out_h) {
                // The centre of the output pixel's share of the window.
                uint64_t sx = s_scroll.x + (uint64_t(px - left) * 2 + 1) * s_scroll.window_w / (2 * out_w);
                uint64_t sy = s_scroll.y + (uint64_t(py - top) * 2 + 1) * s_scroll.window_h / (2 * out_h);
                if (sx < s_scroll.width && sy < s_scroll.height) v = s_scroll.picture[sy * s_scroll.width + sx];
            }
            to.pixels[size_t(py) * to.width + px] = v;
        }
    }
    if (!s_scroll.external) display_show_image_plane(true);
}

// One step of `step` pixels towards the run's end.
void advance(int32_t step) {
    auto toward = [step](int32_t from, int32_t to) {
        return from < to ? std::min(from + step, to) : std::max(from - step, to);
    };
    s_scroll.x = toward(s_scroll.x, s_scroll.to_x);
    s_scroll.y = toward(s_scroll.y, s_scroll.to_y);
}

}  // namespace

bool is_scroll_header(uint32_t header_phys) { return header_phys != 0 && header_phys == s_scroll.header; }

std::string scroll_open(uint32_t header_phys) {
    const auto* h = static_cast<const uint8_t*>(hw::ram_ptr(header_phys, EXTIF_CACHE_HEADER_SIZE));
    if (h == nullptr) return "the draw-cache header is not in RAM";
    uint32_t width = header16(h, kOpenWidthAt), height = 0;
    std::memcpy(&height, h + kOpenHeightAt, sizeof height);
    s_scroll = Scroll{};
    if (width == 0 || height == 0 || height > 0xFFFF || uint64_t(width) * height > kScrollPixels) {
        return "a scroll picture of no size or beyond the scroll buffer";
    }
    s_scroll.header = header_phys;
    s_scroll.width = width;
    s_scroll.height = height;
    s_scroll.picture.assign(size_t(width) * height, 0);
    return std::string();
}

std::string scroll_decode(uint32_t header_phys) {
    const auto* h = static_cast<const CacheHeader*>(hw::ram_ptr(header_phys, sizeof(CacheHeader)));
    if (h == nullptr) return "the draw-cache header is not in RAM";
    if (!is_scroll_header(header_phys)) return "no scroll is open on the header";
    // The picture goes into the scroll buffer: the external crop of the source, the external
    // destination rectangle inside the buffer, whatever the output the run later shows.
    const DecParamArea& p = h->dec_param;
    std::vector<uint8_t> jpeg;
    std::string problem = picture_jpeg(h, p.select, &jpeg);
    if (!problem.empty()) return problem;
    const uint16_t* crop = p.ext_crop;
    const uint16_t* dst = p.ext_dst;
    if (crop[2] == 0 || crop[3] == 0 || dst[2] == 0 || dst[3] == 0) return "an empty rectangle";
    // What reaches beyond the buffer is cut off.
    if (dst[0] >= s_scroll.width || dst[1] >= s_scroll.height) return "the destination lies outside the scroll picture";
    const Picture* kept = nullptr;
    problem = decode_kept(jpeg, crop[2], crop[3], dst[2], dst[3], &kept);
    if (!problem.empty()) return problem;
    const Picture& pic = *kept;
    if (uint64_t(crop[0]) + crop[2] > uint64_t(pic.width) * pic.denom + pic.denom ||
        uint64_t(crop[1]) + crop[3] > uint64_t(pic.height) * pic.denom + pic.denom) {
        return "the crop lies outside the picture";
    }
    draw(pic, crop, DEC_ROT_NONE, dst, Plane{s_scroll.picture.data(), s_scroll.width, s_scroll.height});
    s_scroll.decoded = true;
    return std::string();
}

std::string scroll_display(uint32_t header_phys, uint8_t* run_id) {
    const auto* h = static_cast<const uint8_t*>(hw::ram_ptr(header_phys, EXTIF_CACHE_HEADER_SIZE));
    if (h == nullptr) return "the draw-cache header is not in RAM";
    if (!is_scroll_header(header_phys)) return "no scroll is open on the header";
    const uint16_t mode = header16(h, kDisplayAt);
    *run_id = s_scroll.run_id;
    if (mode == 0) {
        // A stop: answered with the run stopped; the notice of the stop carries the next run.
        s_scroll.running = false;
        s_scroll.run_id = uint8_t((s_scroll.run_id + 1u) % 255u);
        s_notices.push_back(ScrollNotice{1, s_scroll.run_id, uint16_t(s_scroll.x), uint16_t(s_scroll.y)});
        return std::string();
    }
    if (!s_scroll.decoded) return "the scroll picture was not decoded";
    const uint32_t window_w = header16(h, kWindowAt), window_h = header16(h, kWindowAt + 2);
    if (window_w == 0 || window_h == 0) return "an empty window";
    auto inside = [&](uint32_t x, uint32_t y) {
        return uint64_t(x) + window_w <= s_scroll.width && uint64_t(y) + window_h <= s_scroll.height;
    };
    const uint16_t x0 = header16(h, kFirstAt), y0 = header16(h, kFirstAt + 2);
    const uint16_t x1 = header16(h, kSecondAt), y1 = header16(h, kSecondAt + 2);
    if (!inside(x0, y0) || !inside(x1, y1)) return "a position outside the scroll picture";
    s_scroll.window_w = window_w;
    s_scroll.window_h = window_h;
    s_scroll.external = header16(h, kOutputAt) == 2;
    s_scroll.to_x = x1;
    s_scroll.to_y = y1;
    // A resume goes on from where the run stopped.
    if (mode != 2) {
        s_scroll.x = x0;
        s_scroll.y = y0;
    }
    s_scroll.run_id = uint8_t((s_scroll.run_id + 1u) % 255u);
    s_scroll.running = true;
    *run_id = s_scroll.run_id;
    paint_window();
    return std::string();
}

void scroll_step() {
    if (!s_scroll.running) return;
    advance(kScrollStep);
    paint_window();
    s_notices.push_back(ScrollNotice{0, s_scroll.run_id, uint16_t(s_scroll.x), uint16_t(s_scroll.y)});
    if (s_scroll.x == s_scroll.to_x && s_scroll.y == s_scroll.to_y) {
        s_scroll.running = false;
        s_notices.push_back(ScrollNotice{1, s_scroll.run_id, uint16_t(s_scroll.x), uint16_t(s_scroll.y)});
    }
}

std::vector<ScrollNotice> scroll_take_notices() {
    std::vector<ScrollNotice> taken;
    taken.swap(s_notices);
    return taken;
}

void scroll_close() {
    const uint8_t run_id = s_scroll.run_id;
    s_scroll = Scroll{};
    s_scroll.run_id = run_id;
}

void power_on() {
    s_histogram = HeldHistogram{};
    s_fade = Fade{};
    s_live_view_kind = 0;
    s_in_playback = false;
    s_memory_lent = false;
    s_mode_kind = 0;
    s_scroll = Scroll{};
    s_notices.clear();
}

}  // namespace sim::still_draw
