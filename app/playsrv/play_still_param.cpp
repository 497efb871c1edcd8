// The decode parameter area as the draw pipeline fills it: which picture of the block the
// companion decodes, and the rectangle it is fitted into, centred, on the chosen output.
#include <cstring>

#include "app/playsrv/play_still.h"
#include "app/playsrv/play_still_local.h"
#include "platform/bkup/bkup.h"

// Both upper limits start at 0, so play_still_InLimits refuses every picture for as long as they
// stay there. The lower limits are 16 x 8, the same steps play_still_SetSource rounds a source up
// to.
uint32_t play_still_ImageXMAX = 0;
uint32_t play_still_ImageYMAX = 0;
uint32_t play_still_ImageXMIN = 16;
uint32_t play_still_ImageYMIN = 8;

namespace {

// Item 0x1100c00 reads 2 when the panel's pixels are not square (4:3 picture in a 16:9 panel).
constexpr uint32_t kBkupPanelAspect = 0x1100c00;
constexpr uint32_t kFullHdWidth = 1920;
constexpr uint8_t kTone[10] = {128, 128, 0, 0, 128, 128, 0, 255, 128, 128};

// A quarter turn swaps the picture's sides, so callers use this to exchange width and height
// before fitting and to choose the plane's alignment.
bool quarter_turn(uint8_t rotation) { return rotation == DEC_ROT_90 || rotation == DEC_ROT_270; }

// The Exif thumbnail's own frame size, from the first frame header (SOF0-SOF2) of its
// JPEG data in the header block: the parse record gives every thumbnail as 160 x 120, and
// another camera's thumbnail of another size is then decoded whole and fitted, not cut to
// its top-left 160 x 120. The walk reads no byte past the thumbnail; without a readable
// frame header the record's size stands. (The parser's size probe takes each table marker
// once only, as this camera writes them; other encoders write one marker per table.)
void thumbnail_frame(const CacheHeader* block, uint32_t* width, uint32_t* height) {
    const STL_ImgInfo& t = block->parse_data.thm_img;
    const CacheHeaderBlock& hb = block->header;
    const uint8_t* base = file_img_HostPtr(hb.addr_host);
    // The order matters: hb.offset is tested against hb.size first, so the subtraction after it
    // cannot wrap, and offset plus size is summed in 64 bits for the same reason. On any early
    // return the caller's width and height stay untouched.
    if (base == nullptr || t.size < 4 || hb.size > FILE_IMG_BLOCK_SIZE || hb.offset > hb.size ||
        uint64_t(t.offset) + t.size > uint64_t(hb.size) - hb.offset)
        return;
    const uint8_t* j = base + hb.offset + t.offset;
    if (j[0] != 0xFF || j[1] != 0xD8) return;
    // Each round needs four bytes: the two of the marker and the two of its length.
    for (uint32_t pos = 2; pos + 4 <= t.size;) {
        if (j[pos] != 0xFF) return;
        uint8_t marker = j[pos + 1];
        if (marker == 0xFF) {   // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return;   // no frame header before the scan
        // The length counts its own two bytes but not the marker's, so the next marker lies 2 +
        // length further on. A segment at 2 with length 16 leads to 20; a length below 2 cannot be
        // true and ends the walk.
        uint32_t length = uint32_t(j[pos + 2]) << 8 | j[pos + 3];
        if (length < 2) return;
        if (marker >= 0xC0 && marker <= 0xC2) {
            // The height lies at pos + 5 and the width at pos + 7, so nine bytes from the marker
            // must be inside the thumbnail. A zero side keeps the record's size.
            if (length < 8 || pos + 9 > t.size) return;
            uint32_t h = uint32_t(j[pos + 5]) << 8 | j[pos + 6];
            uint32_t w = uint32_t(j[pos + 7]) << 8 | j[pos + 8];
            if (w != 0 && h != 0) {
                *width = w;
                *height = h;
            }
            return;
        }
        pos += 2 + length;
    }
}

}  // namespace

bool play_still_IsAvchd(uint32_t object) { return (object & PLAY_MOVIE_AVCHD) != 0 && (object & PLAY_MOVIE_MP4) == 0; }

bool play_still_PanelAspect() { return Bkup_read(kBkupPanelAspect) == 2; }

// Only the three pure rotations turn the picture. Mirrored orientations (2, 4, 5, 7), unknown
// values and a flag other than 1 all give no rotation.
uint8_t play_still_Rotation(uint32_t rotate_flag, uint16_t orientation) {
    if (rotate_flag != 1) return DEC_ROT_NONE;
    switch (orientation) {
    case 3: return DEC_ROT_180;
    case 6: return DEC_ROT_90;
    case 8: return DEC_ROT_270;
    default: return DEC_ROT_NONE;
    }
}

// A turned plane needs both sides on multiples of 16, an upright one only its width on a multiple
// of 4. So 1920 x 1080 stays as it is upright and becomes 1920 x 1088 for a quarter turn.
void play_still_PlaneSize(uint16_t width, uint16_t height, uint8_t rotation, uint16_t* out_w, uint16_t* out_h) {
    bool quarter = quarter_turn(rotation);
    *out_w = static_cast<uint16_t>(play_still_RoundUp(width, quarter ? 16 : 4));
    *out_h = quarter ? static_cast<uint16_t>(play_still_RoundUp(height, 16)) : height;
}

// The side that runs out first sets the scale. 1440 x 1080 in a 1920 x 1080 rectangle is taller in
// shape, so the height decides and it stays 1440 x 1080; 1920 x 1080 in 640 x 480 is decided by
// the width and gives 640 x 360. fit_w is the width to fit against, and scaled_factor corrects the
// resulting width alone, for pixels that are not square.
PlayFit play_still_Fit(const uint16_t rect[4], float fit_w, float scaled_factor, uint32_t shown_w, uint32_t shown_h) {
    PlayFit f{};
    if (shown_w == 0 || shown_h == 0) return f;
    float rect_h = rect[3];
    float scale = (fit_w > 0 && rect_h / fit_w < static_cast<float>(shown_h) / static_cast<float>(shown_w))
                      ? rect_h / static_cast<float>(shown_h)
                      : fit_w / static_cast<float>(shown_w);
    // Adding 0.999 before the cast rounds a fraction up, so the result can pass the rectangle; the
    // two limits below bring it back inside.
    auto scaled_w = static_cast<uint32_t>(static_cast<float>(shown_w) * scale * scaled_factor + 0.999f);
    auto scaled_h = static_cast<uint32_t>(static_cast<float>(shown_h) * scale + 0.999f);
    f.w = scaled_w < rect[2] ? scaled_w : rect[2];
    f.h = scaled_h < rect[3] ? scaled_h : rect[3];
    return f;
}

void play_still_PutRect(uint16_t out[4], uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    out[0] = static_cast<uint16_t>(x);
    out[1] = static_cast<uint16_t>(y);
    out[2] = static_cast<uint16_t>(w);
    out[3] = static_cast<uint16_t>(h);
}

void play_still_Tone(DecParamArea* p) { std::memcpy(p->tone, kTone, sizeof kTone); }

// The source size is rounded up to 16 x 8 while the crop keeps the true size, so the padding is
// not shown: 1620 x 1080 is given as 1632 x 1080 with a crop of 1620 x 1080. Both outputs get the
// rotation, whichever is drawn.
void play_still_SetSource(DecParamArea* p, uint8_t rotation, uint8_t select, uint32_t width, uint32_t height) {
    p->panel_rotation = rotation;
    p->ext_rotation = rotation;
    p->mode = 0;
    p->select = select;
    p->src_width = static_cast<uint16_t>(play_still_RoundUp(width, 16));
    p->src_height = static_cast<uint16_t>(play_still_RoundUp(height, 8));
    play_still_PutRect(p->src_crop, 0, 0, width, height);
}

// Below a plane width of 1920 the rectangle is taken as 640 x 480 coordinates and stretched to the
// plane, each axis by itself. On a 720 x 576 plane x 100 becomes 112 and a height of 480 becomes
// 576. Multiplying before dividing keeps the fraction until the last step.
void play_still_ScaleBelowFullHd(uint32_t plane_w, uint32_t plane_h, uint32_t* x, uint32_t* y, uint32_t* w, uint32_t* h) {
    if (plane_w >= kFullHdWidth) return;
    if (plane_w != 640) {
        *x = play_still_DownEven(*x * plane_w / 640);
        *w = play_still_DownEven(*w * plane_w / 640);
    }
    if (plane_h != 480) {
        *y = play_still_DownEven(*y * plane_h / 480);
        *h = play_still_DownEven(*h * plane_h / 480);
    }
}

bool play_still_InLimits(uint32_t width, uint32_t height) {
    return width >= play_still_ImageXMIN && width <= play_still_ImageXMAX && height >= play_still_ImageYMIN &&
           height <= play_still_ImageYMAX;
}

// Returns 0 when the area is ready and 1 when the picture is refused. The work bytes are cleared
// before the source is checked, so a refused call may already have changed the block.
int32_t play_still_BuildDecParam(const PlayDrawImagesReq* req, uint32_t index, uint8_t source, CacheHeader* block) {
    if (req == nullptr || block == nullptr || req->images == nullptr || index >= req->count) return 1;
    DecParamArea& p = block->dec_param;
    std::memset(p.work, 0, sizeof p.work);

    const STL_ParseData& pd = block->parse_data;
    const STL_ImgInfo* picture = nullptr;
    uint8_t select = 0;
    switch (source) {
    case PLAY_SRC_THUMBNAIL: picture = &pd.thm_img; select = DEC_SELECT_THUMBNAIL; break;
    case PLAY_SRC_PRIMARY: picture = &pd.pri_img; select = DEC_SELECT_PRIMARY; break;
    case PLAY_SRC_PREVIEW: picture = &pd.scn_img; select = DEC_SELECT_PREVIEW; break;
    default: return 1;
    }
    uint32_t width = picture->width, height = picture->height;
    if (source == PLAY_SRC_THUMBNAIL) thumbnail_frame(block, &width, &height);
    if (!play_still_InLimits(width, height)) return 1;

    // The primary picture's orientation turns the thumbnail and the preview too.
    uint8_t rotation = play_still_Rotation(req->rotate, pd.pri_img.orien);
    play_still_SetSource(&p, rotation, select, width, height);
    uint32_t shown_w = quarter_turn(rotation) ? height : width;
    uint32_t shown_h = quarter_turn(rotation) ? width : height;

    const PlayImageRect& entry = req->images[index];
    bool avchd = play_still_IsAvchd(entry.object);
    if (req->output == PLAY_OUTPUT_EXTERNAL) {
        play_still_PutRect(p.ext_crop, 0, 0, width, height);
        play_still_PlaneSize(req->ext_plane_width, req->ext_plane_height, rotation, &p.ext_plane_width, &p.ext_plane_height);
        const uint16_t* rect = entry.ext;
        float fit_w = avchd ? rect[2] * PLAY_PANEL_NARROW : rect[2];
        PlayFit f = play_still_Fit(rect, fit_w, avchd ? PLAY_PANEL_WIDE : 1.0f, shown_w, shown_h);
        uint32_t w = play_still_UpEven(f.w);
        uint32_t h = quarter_turn(rotation) ? play_still_UpEven(f.h) : f.h;
        // Centred in the rectangle: a width of 1440 in 1920 starts 240 to the right. Rounding up
        // to even can make w one larger than an odd rectangle, and the unsigned difference would
        // then wrap, hence the test.
        uint32_t x = play_still_DownEven(rect[0] + (rect[2] > w ? (rect[2] - w) / 2 : 0));
        uint32_t y = rect[1] + (rect[3] > h ? (rect[3] - h) / 2 : 0);
        // This comes after the centring because the rectangle and the fitted size must still be in
        // the same coordinates there.
        play_still_ScaleBelowFullHd(req->ext_plane_width, req->ext_plane_height, &x, &y, &w, &h);
        play_still_PutRect(p.ext_dst, x, y, w, h);
        p.dest = DEC_DEST_EXTERNAL;
    } else {
        play_still_PutRect(p.panel_crop, 0, 0, width, height);
        play_still_PlaneSize(req->panel_plane_width, req->panel_plane_height, rotation, &p.panel_plane_width,
                   &p.panel_plane_height);
        const uint16_t* rect = entry.panel;
        // The panel corrects pictures other than AVCHD, and only when its pixels are not square;
        // the external output corrects AVCHD alone, with the two factors the other way round.
        bool aspect = play_still_PanelAspect() && !avchd;
        float fit_w = aspect ? rect[2] * PLAY_PANEL_WIDE : rect[2];
        PlayFit f = play_still_Fit(rect, fit_w, aspect ? PLAY_PANEL_NARROW : 1.0f, shown_w, shown_h);
        uint32_t w = play_still_UpEven(f.w), h = play_still_UpEven(f.h);
        uint32_t x = play_still_DownEven(rect[0] + (rect[2] > w ? (rect[2] - w) / 2 : 0));
        uint32_t y = play_still_DownEven(rect[1] + (rect[3] > h ? (rect[3] - h) / 2 : 0));
        play_still_PutRect(p.panel_dst, x, y, w, h);
        p.dest = DEC_DEST_PANEL;
    }
    p.flag40 = req->word12 == 1 ? 1 : 0;
    p.byte108 = 0;
    p.byte109 = req->draw_kind == PLAY_DRAW_THUMB_FIRST_B109 ? 3 : 0;
    play_still_Tone(&p);
    return 0;
}
