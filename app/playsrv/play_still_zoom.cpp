// The zoom draw: a magnified window of one still (image 0) and, optionally, the whole still
// small with a box that marks the window (image 1, the navigator). The client moves the
// view by new requests; the server keeps the window inside the picture, reports the edges it
// reached and the box. It runs on the draw pipeline's words and slots; this file holds its
// geometry and its decode parameters.
#include <cstring>
#include <utility>

#include "app/playsrv/play_still_local.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/file_ctrl/file_img.h"
#include "platform/bkup/bkup.h"

// State shared by the two images of a zoom draw. Building image 0 leaves its window, band, width,
// rotation and edges here, and the navigator's box is worked out from them.
PlayZoom play_still_zoom;

// Each entry pairs the figure given to the client with the real magnification. The figure is
// roughly ten times the magnification: 1.086 goes with 11, 34.489 with 350. Magnifications must
// rise from entry to entry, because first_step_reaching returns the first one that is large
// enough.
const PlayZoomMag magTableEY_WIDE[PLAY_ZOOM_STEPS] = {
    {11, 1.086f},   {12, 1.195f},   {14, 1.315f},   {15, 1.446f},   {16, 1.590f},   {18, 1.750f},
    {20, 1.924f},   {22, 2.118f},   {24, 2.330f},   {26, 2.563f},   {29, 2.816f},   {31, 3.098f},
    {35, 3.406f},   {38, 3.750f},   {42, 4.124f},   {46, 4.539f},   {50, 4.994f},   {55, 5.494f},
    {61, 6.043f},   {67, 6.648f},   {74, 7.309f},   {81, 8.041f},   {89, 8.847f},   {98, 9.724f},
    {108, 10.702f}, {118, 11.772f}, {130, 12.946f}, {143, 14.241f}, {157, 15.655f}, {173, 17.244f},
    {190, 18.969f}, {230, 22.418f}, {250, 24.142f}, {260, 25.867f}, {300, 29.316f}, {320, 31.041f},
    {350, 34.489f},
};

namespace {

PlayZoom& Z = play_still_zoom;

constexpr uint32_t kBkupWideWidth = 0x110d400;
constexpr uint32_t kBkupWideBand = 0x110d600;
// The smallest picture worth magnifying.
constexpr uint32_t kZoomMinWidth = 1920;
// Compared with the band, not with the stored height, so bars above and below a wide picture don't
// count.
constexpr uint32_t kZoomMinHeight = 1080;
// A thumbnail wider than 1.75:1 marks a wide picture.
constexpr uint32_t PLAY_PANEL_WIDERatio100 = 175;
// As a float this equals 1920 / 1080, so an exact 16:9 picture still counts as no wider than 16:9.
constexpr float kSixteenNine = 1.7777778f;
// Object information kinds (FileCtrlObjectInfo::kinds).
constexpr uint16_t kInfoJpeg = 0x01;
constexpr uint16_t kInfoMovieThumb = 0x02;
constexpr uint16_t kInfoRaw = 0x04;

int32_t imax(int32_t a, int32_t b) { return a > b ? a : b; }
uint32_t umin(uint32_t a, uint32_t b) { return a < b ? a : b; }
// A quarter turn swaps the picture's width and height on the screen.
bool quarter(uint8_t r) { return r == DEC_ROT_90 || r == DEC_ROT_270; }

uint32_t clamp_step(uint32_t step) { return step >= PLAY_ZOOM_STEPS ? PLAY_ZOOM_STEPS - 1 : step; }

// The first step whose magnification reaches `m`, else the last.
uint32_t first_step_reaching(float m) {
    // With m = 3.0 the loop passes 2.816 and stops at 3.098, which is step 11.
    for (uint32_t i = 0; i < PLAY_ZOOM_STEPS; ++i) {
        if (magTableEY_WIDE[i].mag >= m) return i;
    }
    return PLAY_ZOOM_STEPS - 1;
}

bool camera_size(uint32_t w, uint32_t h) {
    // The sizes are four width and height pairs stored one after the other.
    for (uint32_t i = 0; i < 4; ++i) {
        if (play_still_pipe.sizes[2 * i] == w && play_still_pipe.sizes[2 * i + 1] == h) return true;
    }
    return false;
}
// Not one of the camera's own sizes, and no wider than 16:9: fitted by its height on a
// full-HD output.
bool fit_by_height(uint32_t w, uint32_t h) {
    return h != 0 && !camera_size(w, h) && static_cast<float>(w) / static_cast<float>(h) <= kSixteenNine;
}

const uint16_t* target_rect(uint32_t index) {
    const PlayImageRect& e = Z.req.images[index];
    return Z.req.output == PLAY_OUTPUT_EXTERNAL ? e.ext : e.panel;
}
bool full_hd_target(uint32_t w) { return w == 1920 || w == 1620; }

// Picture edges reached, as screen edges of the picture turned by `rotation`.
uint32_t screen_edges(bool top, bool bottom, bool left, bool right, uint8_t rotation) {
    // Rows are indexed by the rotation value, columns by picture edge. With a 90 degree turn the
    // picture's top lies at the right of the screen, so reaching the top is reported as the right
    // edge.
    static const uint32_t kMap[4][4] = {
        // picture top, bottom, left, right
        {PLAY_ZOOM_EDGE_TOP, PLAY_ZOOM_EDGE_BOTTOM, PLAY_ZOOM_EDGE_LEFT, PLAY_ZOOM_EDGE_RIGHT},
        {PLAY_ZOOM_EDGE_RIGHT, PLAY_ZOOM_EDGE_LEFT, PLAY_ZOOM_EDGE_TOP, PLAY_ZOOM_EDGE_BOTTOM},   // 90
        {PLAY_ZOOM_EDGE_BOTTOM, PLAY_ZOOM_EDGE_TOP, PLAY_ZOOM_EDGE_RIGHT, PLAY_ZOOM_EDGE_LEFT},   // 180
        {PLAY_ZOOM_EDGE_LEFT, PLAY_ZOOM_EDGE_RIGHT, PLAY_ZOOM_EDGE_BOTTOM, PLAY_ZOOM_EDGE_TOP},   // 270
    };
    const uint32_t* m = kMap[rotation <= DEC_ROT_270 ? rotation : 0];
    return (top ? m[0] : 0) | (bottom ? m[1] : 0) | (left ? m[2] : 0) | (right ? m[3] : 0);
}

void common_bytes(DecParamArea& p, bool navigator) {
    p.flag40 = Z.req.word16 == 1 ? 1 : 0;
    p.dest = Z.req.output == PLAY_OUTPUT_EXTERNAL ? DEC_DEST_EXTERNAL : DEC_DEST_PANEL;
    p.byte108 = 0;
    p.byte109 = 0;
    play_still_Tone(&p);
    // Written after play_still_Tone, which is handed the whole area, so that the navigator marks
    // are the last word on these two bytes.
    p.tone[2] = navigator ? 1 : 0;  // byte 112
    p.tone[6] = navigator ? 1 : 0;  // byte 116
}

void plane(DecParamArea& p, uint8_t rotation) {
    // Only the plane of the output in use is set; the other output's fields are left as they are.
    if (Z.req.output == PLAY_OUTPUT_EXTERNAL) {
        play_still_PlaneSize(Z.req.ext_plane_width, Z.req.ext_plane_height, rotation, &p.ext_plane_width,
                             &p.ext_plane_height);
    } else {
        play_still_PlaneSize(Z.req.panel_plane_width, Z.req.panel_plane_height, rotation, &p.panel_plane_width,
                             &p.panel_plane_height);
    }
}

// Geometry of the magnified window of image 0; false when the picture is not zoomed.
struct Picture {
    uint32_t width, height;  // the record's size
    // The band is the part of the stored height that holds the picture, and band_offset is the
    // number of lines above it. Window coordinates count from the top of the band.
    uint32_t band, band_offset;
};

// Finds the size and band of the chosen source. The result is false when the picture is too small
// or too large to zoom.
bool picture_of(const CacheHeader* block, uint8_t source, Picture* pic) {
    const STL_ParseData& pd = block->parse_data;
    const STL_ImgInfo& img = source == PLAY_SRC_THUMBNAIL ? pd.thm_img : pd.pri_img;
    pic->width = img.width;
    pic->height = img.height;
    pic->band = img.height;
    pic->band_offset = 0;
    // The scene is wide but the stored picture is not, so it has bars. For example, a 5472 x 3648
    // picture (ratio 150) with a 160 x 90 thumbnail gets a band of 90 * 5472 / 160 = 3078 lines,
    // starting at line (3648 - 3078) / 2 = 285. A band from the backup data goes first if the
    // width matches.
    if (Z.aspect == PLAY_ASPECT_WIDE && pic->height != 0 && pic->width * 100 / pic->height < 176) {
        if (pic->width == Z.wide_width && Z.wide_band != 0) pic->band = Z.wide_band;
        else if (Z.thumb_width != 0) pic->band = Z.thumb_height * pic->width / Z.thumb_width;
        // A band that is empty or taller than the picture is unusable, so the whole height is
        // taken.
        if (pic->band == 0 || pic->band > pic->height) pic->band = pic->height;
        pic->band_offset = (pic->height - pic->band) / 2;
    }
    return pic->width >= kZoomMinWidth && pic->band >= kZoomMinHeight && pic->width <= play_still_ImageXMAX &&
           pic->height <= play_still_ImageYMAX;
}

// The step that first shows the picture 1:1 on the target.
uint32_t initial_step(const Picture& pic) {
    float factor;
    if (Z.req.output == PLAY_OUTPUT_EXTERNAL && Z.req.ext_plane_width == 1920) {
        factor = fit_by_height(pic.width, pic.band) ? static_cast<float>(pic.band) / 1080.0f
                                                    : static_cast<float>(pic.width) / 1620.0f;
    } else if (Z.req.output != PLAY_OUTPUT_EXTERNAL && play_still_PanelAspect()) {
        factor = static_cast<float>(pic.width) / 720.0f;
    } else {
        // For example, a picture 5472 wide gives 8.55, and the first step that reaches it is
        // 8.847, shown as 89.
        factor = static_cast<float>(pic.width) / 640.0f;
    }
    return first_step_reaching(factor);
}

// The magnified window in picture coordinates and the result record; false when nothing
// can be shown.
bool main_window(const Picture& pic, uint8_t rotation, const uint16_t* rect, uint32_t window[4]) {
    uint32_t tw = rect[2], th = rect[3];
    if (tw == 0 || th == 0 || pic.width == 0 || pic.band == 0) return false;
    uint32_t step = clamp_step(Z.pos.step);
    uint32_t cx = Z.pos.x, cy = Z.pos.y;
    // In these modes the client's position is ignored: the view starts at the middle of the
    // reference space, at the 1:1 step.
    if (Z.req.pos_mode < PLAY_ZOOM_POS_CLIENT) {
        cx = play_still_ImageXMAX / 2;
        cy = play_still_ImageYMAX / 2;
        step = initial_step(pic);
    }
    float m = magTableEY_WIDE[step].mag;
    bool by_height = full_hd_target(tw) && fit_by_height(pic.width, pic.band);
    // Limits the enlargement to about two screen pixels for one picture pixel. A 5472 wide picture
    // in a 640 wide rectangle has a cap of 17.1, so higher steps fall back to 17.244. The step
    // chosen is the first to reach the cap and may lie slightly above it.
    float cap = by_height ? 2.0f * static_cast<float>(pic.band) / static_cast<float>(th)
                          : 2.0f * static_cast<float>(pic.width) / static_cast<float>(tw);
    if (m > cap) {
        step = first_step_reaching(cap);
        m = magTableEY_WIDE[step].mag;
    }

    // The window in reference coordinates (turned with the picture).
    bool turned = quarter(rotation);
    int64_t W = play_still_ImageXMAX, H = play_still_ImageYMAX;
    if (W == 0 || H == 0) return false;
    int64_t x = cx, y = cy;
    if (turned) {
        // The client's coordinates span ImageXMAX by ImageYMAX even for a turned picture. With the
        // sides swapped, each coordinate is rescaled to its new range. In a 6000 x 4000 space, x =
        // 3000 becomes 2000, still the middle.
        std::swap(W, H);
        x = int64_t(cx) * play_still_ImageYMAX / play_still_ImageXMAX;
        y = int64_t(cy) * play_still_ImageXMAX / play_still_ImageYMAX;
    }
    int64_t pw = pic.width, ph = pic.band;
    int64_t w, h;
    if (by_height || turned) {
        h = static_cast<int64_t>(static_cast<float>(H) / m);
        // The ratio is the picture's width once its height is scaled to H. It corrects for a
        // picture whose proportions differ from those of the reference space. If it comes out as
        // 0, the view takes the whole side.
        int64_t ratio = by_height ? H * pw / ph : ph * H / pw;
        w = ratio != 0 ? ((h * tw / th) * W) / ratio : W;
    } else {
        w = static_cast<int64_t>(static_cast<float>(W) / m);
        // For example, with W x H = 6000 x 4000, m = 2, a 5472 x 3078 band and a 640 x 480
        // rectangle, w is 3000, the ratio is 3375 and h is 2250 * 4000 / 3375 = 2666.
        int64_t ratio = W * ph / pw;
        h = ratio != 0 ? ((w * th / tw) * H) / ratio : H;
    }
    // Keeps the view inside the reference space, then takes the centre anew from the corrected
    // origin. With H = 4000, a view 1000 high and y = 3900, the origin 3400 would overrun, so it
    // becomes 3000 and the centre 3500. A view that ends within a unit or two of the far side is
    // moved right onto it.
    int64_t c = h < H ? h : H;
    int64_t y0 = imax(0, int32_t(y - c / 2));
    if (c + y0 + 1 + (turned ? 1 : 0) >= H) y0 = H - c;
    int64_t f = w < W ? w : W;
    int64_t x0 = imax(0, int32_t(x - f / 2));
    if (f + x0 + 1 >= W) x0 = W - f;
    x = x0 + f / 2;
    y = y0 + c / 2;
    // The centre in picture coordinates.
    int64_t px, py;
    // Undoes the rotation. At 90 degrees, moving down the screen moves along the picture's width,
    // and moving right goes back towards its top.
    switch (rotation) {
    case DEC_ROT_180: px = pw * (W - x) / W; py = ph * (H - y) / H; break;
    case DEC_ROT_90: px = pw * y / H; py = ph * (W - x) / W; break;
    case DEC_ROT_270: px = pw * (H - y) / H; py = ph * x / W; break;
    default: px = x * pw / W; py = y * ph / H; break;
    }

    // The window on the picture.
    uint32_t ww = play_still_RoundUp(static_cast<uint32_t>(static_cast<float>(pw) / m), 16);
    // Window sizes are rounded up to multiples of 16 across and 8 down. A 5472 wide picture at
    // 2.118 gives 2583, rounded to 2592, and a 640 x 480 rectangle then makes the height 1944. In
    // a quarter turn the picture's height lies along the rectangle's width, so the proportion is
    // inverted.
    uint32_t wh = play_still_RoundUp(turned ? ww * tw / th : ww * th / tw, 8);
    if (full_hd_target(tw) && rotation == DEC_ROT_NONE) {
        if (fit_by_height(pic.width, pic.band)) {
            wh = play_still_RoundUp(static_cast<uint32_t>(static_cast<float>(ph) / m), 8);
            ww = play_still_RoundUp(wh * tw / th, 16);
        }
        // If one side matches the target exactly, both are set to the target, so that rounding
        // can't spoil a 1:1 view. For a 1620 x 1080 target the rounded width of 1632 goes back to
        // 1620.
        if (ww == tw || wh == th) {
            ww = tw;
            wh = th;
        }
    }
    // From here on the window is no larger than the picture, so the corrections below can't
    // produce a negative origin.
    ww = umin(ww, pic.width);
    wh = umin(wh, pic.band);
    int64_t wx = px - ww / 2, wy = py - wh / 2;
    bool right = false, left = false, bottom = false, top = false;
    // A window that ends within 2 pixels of the right side is moved onto it and counts as having
    // reached it. Because the left side is tested afterwards, a window as wide as the picture sets
    // both edges.
    if (wx + ww + 2 >= pw) {
        right = true;
        wx = pw - ww;
    }
    if (rotation == DEC_ROT_90 ? wx <= 1 : wx < 1) {
        left = true;
        wx = 0;
    }
    if (wy + wh + 2 + (rotation == DEC_ROT_270 ? 1 : 0) >= ph) {
        bottom = true;
        wy = ph - wh;
    }
    if (rotation == DEC_ROT_90 ? wy <= 2 : wy < 1) {
        top = true;
        wy = 0;
    }
    window[0] = static_cast<uint32_t>(wx);
    window[1] = static_cast<uint32_t>(wy);
    window[2] = ww;
    window[3] = wh;

    // The centre back in the client's coordinates, so that it can be sent again as it is.
    if (turned) {
        // Reverses the scaling done for a turned picture before the window was placed.
        x = x * play_still_ImageXMAX / play_still_ImageYMAX;
        y = y * play_still_ImageYMAX / play_still_ImageXMAX;
    }
    Z.result.step = step;
    Z.result.shown = step < PLAY_ZOOM_STEPS ? int32_t(magTableEY_WIDE[step].shown) : -1;
    Z.result.edges = screen_edges(top, bottom, left, right, rotation);
    Z.result.x = play_still_UpEven(static_cast<uint32_t>(x));
    Z.result.y = play_still_UpEven(static_cast<uint32_t>(y));
    return true;
}

// The window (or the whole picture) fitted into a rectangle, as the draw pipeline fits.
struct Dest {
    uint32_t x, y, w, h;
};
Dest fit_dest(const uint16_t* rect, uint32_t shown_w, uint32_t shown_h, bool aspect) {
    float fit_w = aspect ? rect[2] * PLAY_PANEL_WIDE : rect[2];
    // With aspect set, the rectangle is fitted with its width scaled by PLAY_PANEL_WIDE, and
    // PLAY_PANEL_NARROW is passed along as the matching factor.
    PlayFit f = play_still_Fit(rect, fit_w, aspect ? PLAY_PANEL_NARROW : 1.0f, shown_w, shown_h);
    Dest d{};
    d.w = play_still_UpEven(f.w);
    d.h = play_still_UpEven(f.h);
    // Rounding up can make the destination a pixel larger than the rectangle. The comparison then
    // gives an offset of 0, where the unsigned subtraction would wrap.
    d.x = play_still_DownEven(rect[0] + (rect[2] > d.w ? (rect[2] - d.w) / 2 : 0));
    d.y = play_still_DownEven(rect[1] + (rect[3] > d.h ? (rect[3] - d.h) / 2 : 0));
    // Below full HD the external output's rectangles are given in a 640 x 480 space.
    uint32_t plane_w = Z.req.ext_plane_width, plane_h = Z.req.ext_plane_height;
    if (Z.req.output == PLAY_OUTPUT_EXTERNAL && plane_w < 1920) {
        if (plane_w != 640) {
            // For example, on a 720 wide plane x = 40 becomes 45, rounded down to 44.
            d.x = play_still_DownEven(d.x * plane_w / 640);
            d.w = play_still_DownEven(d.w * plane_w / 640);
        }
        if (plane_h != 480) {
            d.y = play_still_DownEven(d.y * plane_h / 480);
            d.h = play_still_DownEven(d.h * plane_h / 480);
        }
    }
    return d;
}

// Returns 1 when the picture can't be zoomed, before any of the shared state or the decode
// parameters is changed.
int32_t build_main(CacheHeader* block, uint8_t source, DecParamArea& p) {
    Picture pic{};
    if (!picture_of(block, source, &pic)) return 1;
    uint8_t rotation = play_still_Rotation(Z.req.rotate, block->parse_data.pri_img.orien);
    const uint16_t* rect = target_rect(0);
    uint32_t window[4];
    if (!main_window(pic, rotation, rect, window)) return 1;
    // Kept for navigator_box, so image 0 must be built before image 1 of the same request.
    std::memcpy(Z.window, window, sizeof window);
    Z.band = pic.band;
    Z.pic_width = pic.width;
    Z.rotation = rotation;

    p.mode = 1;
    uint16_t* crop = Z.req.output == PLAY_OUTPUT_EXTERNAL ? p.ext_crop : p.panel_crop;
    // The window counts from the top of the band and the decoder from the top of the stored
    // picture, so the band's offset is added.
    play_still_PutRect(crop, window[0], window[1] + pic.band_offset, window[2], window[3]);
    uint32_t shown_w = quarter(rotation) ? window[3] : window[2];
    uint32_t shown_h = quarter(rotation) ? window[2] : window[3];
    // On the panel the window is always fitted for its non-square pixels.
    bool aspect = Z.req.output != PLAY_OUTPUT_EXTERNAL;
    Dest d = fit_dest(rect, shown_w, shown_h, aspect);
    // A window inside the picture fills the rectangle on the side that does not fit.
    if (d.w != rect[2] && window[2] < pic.width) {
        d.x = rect[0];
        d.w = rect[2];
    }
    if (d.h != rect[3] && window[3] < pic.band) {
        d.y = rect[1];
        d.h = rect[3];
    }
    uint16_t* dst = Z.req.output == PLAY_OUTPUT_EXTERNAL ? p.ext_dst : p.panel_dst;
    play_still_PutRect(dst, d.x, d.y, d.w, d.h);
    return 0;
}

// The navigator's box over the window, in its destination's coordinates, snapped to the
// reached edges.
void navigator_box(const Dest& d) {
    uint32_t pw = Z.pic_width, band = Z.band;
    // With no main picture built there is nothing to mark, and the box is left as it was.
    if (pw == 0 || band == 0) return;
    const uint32_t* win = Z.window;
    int64_t wx = win[0], wy = win[1], ww = win[2], wh = win[3];
    int64_t bx, by, bw, bh;
    switch (Z.rotation) {
    case DEC_ROT_90:
        // At 90 degrees the picture's height runs from right to left on the screen, so the box
        // starts at the distance from the window's end to the bottom of the band.
        bx = d.w * (band - wy - wh) / band;
        by = d.h * wx / pw;
        bw = d.w * wh / band;
        bh = d.h * ww / pw;
        break;
    case DEC_ROT_180:
        bx = d.w * (pw - wx - ww) / pw;
        by = d.h * (band - wy - wh) / band;
        bw = d.w * ww / pw;
        bh = d.h * wh / band;
        break;
    case DEC_ROT_270:
        bx = d.w * wy / band;
        by = d.h * (pw - wx - ww) / pw;
        bw = d.w * wh / band;
        bh = d.h * ww / pw;
        break;
    default:
        // For example, with a navigator 160 wide and a picture 5472 wide, a window at 1368 that is
        // 2736 wide gives a box at 40 that is 80 wide.
        bx = d.w * wx / pw;
        by = d.h * wy / band;
        bw = d.w * ww / pw;
        bh = d.h * wh / band;
        break;
    }
    uint32_t e = Z.result.edges;
    // The divisions round down, so a box could stop a pixel short of an edge the window has
    // reached. Both edges make it span the side, the left one extends it to 0 with its right end
    // kept, and the right one shifts it without changing its width.
    if ((e & PLAY_ZOOM_EDGE_LEFT) && (e & PLAY_ZOOM_EDGE_RIGHT)) {
        bx = 0;
        bw = d.w;
    } else if (e & PLAY_ZOOM_EDGE_LEFT) {
        bw += bx;
        bx = 0;
    } else if (e & PLAY_ZOOM_EDGE_RIGHT) {
        bx = int64_t(d.w) - bw;
    }
    if ((e & PLAY_ZOOM_EDGE_TOP) && (e & PLAY_ZOOM_EDGE_BOTTOM)) {
        by = 0;
        bh = d.h;
    } else if (e & PLAY_ZOOM_EDGE_TOP) {
        bh += by;
        by = 0;
    } else if (e & PLAY_ZOOM_EDGE_BOTTOM) {
        by = int64_t(d.h) - bh;
    }
    // Up to here the box is relative to the destination; now it takes on the destination's origin.
    Z.result.box[0] = static_cast<uint32_t>(bx + d.x);
    Z.result.box[1] = static_cast<uint32_t>(by + d.y);
    Z.result.box[2] = static_cast<uint32_t>(bw);
    Z.result.box[3] = static_cast<uint32_t>(bh);
}

int32_t build_navigator(CacheHeader* block, uint8_t source, DecParamArea& p) {
    Picture pic{};
    if (!picture_of(block, source, &pic)) return 1;
    uint8_t rotation = play_still_Rotation(Z.req.rotate, block->parse_data.pri_img.orien);
    p.mode = 0;
    bool external = Z.req.output == PLAY_OUTPUT_EXTERNAL;
    // The navigator shows the whole band, without the bars, whatever the window of image 0 is.
    play_still_PutRect(external ? p.ext_crop : p.panel_crop, 0, pic.band_offset, play_still_DownEven(pic.width),
                       play_still_DownEven(pic.band));
    const uint16_t* rect = target_rect(1);
    uint32_t shown_w = quarter(rotation) ? pic.band : pic.width;
    uint32_t shown_h = quarter(rotation) ? pic.width : pic.band;
    Dest d{};
    if (!external && play_still_pipe.half_grid != 0) {
        // Laid out on a grid of two pixels: halved, placed, doubled.
        uint16_t half[4] = {uint16_t(rect[0] / 2), uint16_t(rect[1] / 2), uint16_t(rect[2] / 2),
                            uint16_t(rect[3] / 2)};
        bool aspect = play_still_PanelAspect();
        PlayFit f = play_still_Fit(half, aspect ? half[2] * PLAY_PANEL_WIDE : half[2], aspect ? PLAY_PANEL_NARROW : 1.0f, shown_w, shown_h);
        d.w = f.w;
        d.h = f.h;
        d.x = half[0] + (half[2] > d.w ? (half[2] - d.w) / 2 : 0);
        d.y = half[1] + (half[3] > d.h ? (half[3] - d.h) / 2 : 0);
        // Worked out on the halved destination and doubled afterwards, so the box lies on the same
        // grid as the picture.
        navigator_box(d);
        d = Dest{d.x * 2, d.y * 2, d.w * 2, d.h * 2};
        for (uint32_t& v : Z.result.box) v *= 2;
    } else if (external && Z.req.ext_plane_width >= 1920) {
        // The rectangle is in full-HD coordinates; fitted at 4/9 and scaled back, the box
        // returned in the 640 x 480 screen's coordinates.
        uint16_t small[4] = {uint16_t(rect[0] * 4 / 9), uint16_t(rect[1] * 4 / 9), uint16_t(rect[2] * 4 / 9),
                             uint16_t(rect[3] * 4 / 9)};
        PlayFit f = play_still_Fit(small, small[2], 1.0f, shown_w, shown_h);
        Dest s{};
        // Multiples of 8 scale back by 9/4 to even whole numbers: 80 becomes 180 and 200 becomes
        // 450. The destination therefore agrees with the box worked out at the small size.
        s.w = f.w / 8 * 8;
        s.h = f.h / 8 * 8;
        s.x = play_still_RoundUp(small[0] + (small[2] > s.w ? (small[2] - s.w) / 2 : 0), 8);
        s.y = play_still_RoundUp(small[1] + (small[3] > s.h ? (small[3] - s.h) / 2 : 0), 8);
        navigator_box(s);
        // At 4/9 a 1920 x 1080 screen is 853 x 480. The height already fits the 480 lines, so only
        // the x position and the width are reduced by 3/4.
        Z.result.box[0] = play_still_DownEven(Z.result.box[0] * 3 / 4);
        Z.result.box[2] = play_still_DownEven(Z.result.box[2] * 3 / 4);
        d = Dest{play_still_DownEven(s.x * 9 / 4), play_still_DownEven(s.y * 9 / 4), play_still_DownEven(s.w * 9 / 4),
                 play_still_DownEven(s.h * 9 / 4)};
    } else {
        bool aspect = !external && play_still_PanelAspect();
        d = fit_dest(rect, shown_w, shown_h, aspect);
        navigator_box(d);
        if (external) {
            // The external output draws in columns of 8 pixels.
            uint32_t e = Z.result.edges;
            // For example, with the picture at 42 the box starts at 41.
            if ((e & PLAY_ZOOM_EDGE_LEFT) && d.x % 8 == 2) Z.result.box[0] = d.x - 1;
            uint32_t end = Z.result.box[0] + Z.result.box[2];
            // When the box ends 2 pixels into a column, as at 130, it is drawn back by one: made
            // narrower if it spans the whole width, moved left if it touches just the right edge.
            if (end % 8 == 2) {
                if ((e & PLAY_ZOOM_EDGE_LEFT) && (e & PLAY_ZOOM_EDGE_RIGHT)) --Z.result.box[2];
                else if (e & PLAY_ZOOM_EDGE_RIGHT) --Z.result.box[0];
            }
        }
    }
    bool full_hd = external && Z.req.ext_plane_width >= 1920;
    // Margins of the two frames around the picture. At full HD a picture at 100, 60 of 160 x 120
    // gets an outer frame at 92, 52 of 176 x 136. The subtraction is unsigned, so the rectangle
    // must leave room for the frame at the left and the top.
    uint32_t o = full_hd ? 8 : 4, i = full_hd ? 4 : 2;
    if (external) {
        play_still_PutRect(p.ext_dst, d.x, d.y, d.w, d.h);
        play_still_PutRect(p.ext_frame_outer, d.x - o, d.y - o, d.w + 2 * o, d.h + 2 * o);
        play_still_PutRect(p.ext_frame_inner, d.x - i, d.y - i, d.w + 2 * i, d.h + 2 * i);
    } else {
        play_still_PutRect(p.panel_dst, d.x, d.y, d.w, d.h);
        play_still_PutRect(p.panel_frame_outer, d.x - o, d.y - o, d.w + 2 * o, d.h + 2 * o);
        play_still_PutRect(p.panel_frame_inner, d.x - i, d.y - i, d.w + 2 * i, d.h + 2 * i);
    }
    return 0;
}

}  // namespace

void play_still_ZoomInit() {
    Z = PlayZoom{};
    Z.wide_width = static_cast<uint32_t>(Bkup_read(kBkupWideWidth));
    Z.wide_band = static_cast<uint32_t>(Bkup_read(kBkupWideBand));
}

// Forgets what was learned about the last picture. The thumbnail size, the result and the backup
// values stay.
void play_still_ZoomClear() {
    Z.mode = PLAY_ZOOM_ANY;
    Z.aspect = PLAY_ASPECT_UNKNOWN;
    Z.size_read = 0;
}

// Decides from the object's kind whether it may be zoomed and whether its proportions must be
// looked up first. True means that a thumbnail read is under way and play_still_ZoomSizeDone will
// resume the reading; false means that the picture itself can be read now.
bool play_still_ZoomBeforeRead(uint32_t r) {
    FileCtrlObjectInfo info{};
    uint32_t object = play_still_pipe.req.images[r].object;
    bool size_first = false;
    if (FILE_CTRL_GetImageObjectInfo(object, &info) != 0) {
        size_first = Z.aspect == PLAY_ASPECT_UNKNOWN;
    } else if (info.kinds & kInfoJpeg) {
        Z.aspect = PLAY_ASPECT_NORMAL;
    } else if (info.kinds & kInfoRaw) {
        // Whether a raw picture may be zoomed can't be told yet. play_still_BuildZoomParam asks
        // play_still_OwnCamera once the block is there.
        Z.mode = PLAY_ZOOM_OWN_ONLY;
        size_first = Z.aspect == PLAY_ASPECT_UNKNOWN;
    } else {
        Z.mode = (info.kinds & kInfoMovieThumb) ? PLAY_ZOOM_NONE : PLAY_ZOOM_ANY;
        Z.aspect = PLAY_ASPECT_NORMAL;
    }
    if (!size_first) return false;
    FileCtrlGetImageReq req{object, FILE_IMG_THM, play_still_FileReadCb};
    uint32_t id = 0;
    // Both states are set before the request goes out and taken back below if it is refused.
    Z.size_read = 1;
    play_still_pipe.read_state = 2;
    if (FILE_CTRL_GetImage(&req, &id) == 0) {
        play_still_pipe.pending_id[r] = id;
        return true;
    }
    // Without the thumbnail's size the picture counts as normal.
    Z.size_read = 0;
    play_still_pipe.read_state = 1;
    Z.aspect = PLAY_ASPECT_NORMAL;
    return false;
}

void play_still_ZoomSizeDone(const uint8_t* payload) {
    PlayFileReadMsg msg{};
    std::memcpy(&msg, payload, sizeof msg);
    Z.size_read = 0;
    // Set even if the read failed: with the aspect still unknown, play_still_ZoomBeforeRead would
    // ask for the thumbnail again.
    Z.aspect = PLAY_ASPECT_NORMAL;
    if (play_still_MapFileResult(msg.result) == PLAY_OK && msg.block != nullptr) {
        const STL_ImgInfo& t = msg.block->parse_data.thm_img;
        Z.thumb_width = t.width;
        Z.thumb_height = t.height;
        // A 160 x 120 thumbnail gives 133 and is normal; 160 x 90 gives 177 and is wide.
        if (t.width != 0 && t.height != 0 && t.width * 100 / t.height > PLAY_PANEL_WIDERatio100) Z.aspect = PLAY_ASPECT_WIDE;
        // The block served just for its two sizes, which are copied by now. It is given back
        // before the next read starts.
        play_still_FreeBlock(play_still_pipe.req.images[play_still_pipe.read_index].object);
    }
    play_still_pipe.pending_id[play_still_pipe.read_index] = 0;
    play_still_pipe.read_state = 1;
    play_still_ReadStep();
}

// Finds the proportions from a block that is already loaded, without an extra read. False means
// that a size was missing; the aspect is then normal and the thumbnail size from before stays.
bool play_still_ZoomAspectFromBlock(const CacheHeader* block) {
    Z.aspect = PLAY_ASPECT_NORMAL;
    if (block == nullptr) return false;
    const STL_ImgInfo& pri = block->parse_data.pri_img;
    const STL_ImgInfo& thm = block->parse_data.thm_img;
    if (pri.width == 0 || pri.height == 0 || thm.width == 0 || thm.height == 0) return false;
    Z.thumb_width = thm.width;
    Z.thumb_height = thm.height;
    if (pri.width * 100u / pri.height > PLAY_PANEL_WIDERatio100 || thm.width * 100u / thm.height > PLAY_PANEL_WIDERatio100)
        Z.aspect = PLAY_ASPECT_WIDE;
    return true;
}

// Fills the block's decode parameters for one image, 0 for the magnified view and 1 for the
// navigator. Returns 0 when they are ready and nonzero when this picture can't be shown zoomed.
// The checks up to the clearing of the work area leave the block unchanged.
int32_t play_still_BuildZoomParam(uint32_t index, uint8_t source, CacheHeader* block) {
    if (block == nullptr || Z.req.images == nullptr || index >= Z.req.count || index > 1) return 1;
    // The magnified view decodes the primary, the navigator may use the thumbnail.
    if (source != PLAY_SRC_PRIMARY && source != PLAY_SRC_THUMBNAIL) return 1;
    if (Z.mode == PLAY_ZOOM_NONE) return 1;
    if (Z.mode == PLAY_ZOOM_OWN_ONLY && play_still_OwnCamera(block) == 0) return 1;
    DecParamArea& p = block->dec_param;
    std::memset(p.work, 0, sizeof p.work);
    const STL_ImgInfo& img = source == PLAY_SRC_THUMBNAIL ? block->parse_data.thm_img : block->parse_data.pri_img;
    // The orientation is taken from the primary picture even when the thumbnail is decoded.
    uint8_t rotation = play_still_Rotation(Z.req.rotate, block->parse_data.pri_img.orien);
    p.select = source == PLAY_SRC_THUMBNAIL ? DEC_SELECT_THUMBNAIL : DEC_SELECT_PRIMARY;
    // The source size is rounded up to 16 across and 8 down, so a width of 1620 is given as 1632.
    // The source crop keeps the real size, which leaves the padding out.
    p.src_width = static_cast<uint16_t>(play_still_RoundUp(img.width, 16));
    p.src_height = static_cast<uint16_t>(play_still_RoundUp(img.height, 8));
    play_still_PutRect(p.src_crop, 0, 0, img.width, img.height);
    p.panel_rotation = rotation;
    p.ext_rotation = rotation;
    plane(p, rotation);
    int32_t built = index == 0 ? build_main(block, source, p) : build_navigator(block, source, p);
    if (built != 0) return built;
    common_bytes(p, index == 1);
    return 0;
}
