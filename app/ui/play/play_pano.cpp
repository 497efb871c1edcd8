// The panorama scroll's rules that its states share: what to do once the scroll has ended
// (the end kind, with its precedence), the scroll picture's size and the run's start offset
// from the image's decode sizes and shooting direction, the position mark's place and the
// change of screen an end kind asks for.
#include "app/core/cmn.h"
#include "app/ui/play/play_local.h"

namespace {

uint32_t s_PanoEndKind = 0;
uint32_t s_3DScrollFlag = 0;

// The panorama sizes this body makes (kinds 1-4): width and height items of each.
constexpr uint32_t kPanoSizeItems[4][2] = {
    {0x110e800, 0x110ea00}, {0x110ec00, 0x110ee00}, {0x110f000, 0x110f200}, {0x110f400, 0x110f600}};

// The current image's scroll record: its length and the window's place.
struct ScrollPos {
    uint32_t object;
    uint16_t length, x, y;
};
ScrollPos s_scroll_pos{};

uint32_t up_to(uint32_t v, uint32_t m) { return (v + m - 1) / m * m; }

}  // namespace

void play_pano_SetEndKind(uint32_t kind) {
    // Power off stands once set; a USB connection gives way only to power off; the repair
    // only to those two; setting 0 always clears it.
    if (kind != 0) {
        if (s_PanoEndKind == PLAY_PANO_END_POWER_OFF) return;
        if (s_PanoEndKind == PLAY_PANO_END_USB && kind != PLAY_PANO_END_POWER_OFF) return;
        if (s_PanoEndKind == PLAY_PANO_END_REPAIR && kind != PLAY_PANO_END_POWER_OFF && kind != PLAY_PANO_END_USB)
            return;
    }
    s_PanoEndKind = kind;
}

uint32_t play_pano_GetEndKind() { return s_PanoEndKind; }

int32_t play_pano_ScrollSize(uint32_t direction, uint32_t size_class, uint32_t a, uint32_t b, uint32_t decode_kind,
                             PlayPanoSize exif, PlayPanoSize* out) {
    if (out == nullptr || direction > 3) return 1;
    *out = PlayPanoSize{};
    // Class 2 shot left or right cannot be scrolled, nor a size of 0 (a damaged record, which
    // would divide by zero): the screen shows its scroll-end dialog for them.
    if (size_class == 2 && direction <= 1) return 1;
    uint32_t w = exif.width, h = exif.height;  // a picture of no size class keeps its Exif size
    if (size_class >= 1 && size_class <= 4) {
        if (a == 0 || b == 0 || a > 0xFFFF || b > 0xFFFF) return 1;
    }
    if (size_class < 1 || size_class > 4) {
        if (w == 0 || h == 0) return 1;
    } else if (direction <= 1) {
        w = a * 1080u / b;
        h = 1080;
    } else {
        w = 1920;
        h = a * 1920u / b;
    }
    if (decode_kind == 0 || decode_kind == 1 || decode_kind == 3) w = up_to(w, 4);
    if (decode_kind == 6 || decode_kind == 8) {
        w = up_to(w, 16);
        h = up_to(h, 16);
    }
    if (w > 0xFFFF || h > 0xFFFF) return 1;  // beyond the request's 16-bit sizes
    out->width = static_cast<uint16_t>(w);
    out->height = static_cast<uint16_t>(h);
    return 0;
}

uint32_t play_pano_StartPositions(uint32_t direction, const PlayPanoSize& size, PlayPanoPos pos[2]) {
    pos[0] = pos[1] = PlayPanoPos{};
    const uint32_t dx = size.width > 1920 ? size.width - 1920u : 0;
    const uint32_t dy = size.height > 1080 ? size.height - 1080u : 0;
    switch (direction) {
        case 0: pos[1].x = static_cast<uint16_t>(dx); return dx;
        case 1: pos[0].x = static_cast<uint16_t>(dx); return dx;
        case 2: pos[0].y = static_cast<uint16_t>(dy); return dy;
        case 3: pos[1].y = static_cast<uint16_t>(dy); return dy;
        default: return 0;
    }
}

uint32_t view_PanoPercent(uint32_t position, uint32_t length) {
    if (length == 0) return 0;
    const uint64_t p = uint64_t{position} * 100u / length;
    return p > 100 ? 100u : static_cast<uint32_t>(p);
}

int32_t view_PanoMarkPlace(uint32_t percent, int32_t track, int32_t mark, int32_t origin) {
    if (percent > 100) percent = 100;
    const int32_t room = track > mark ? track - mark : 0;
    return static_cast<int32_t>(percent) * room / 100 + origin;
}

uint32_t play_pano_ChangeCode(uint32_t end_kind) {
    switch (end_kind) {
        case 1: return 16;
        case 2: return 15;
        case 3: return 17;
        case 4: return 19;
        case 5: return 12;
        case 6: return 1;
        case 7: return 6;
        case 8: return 38;
        case 9: return 25;
        case 10: return 21;
        case 12: return 23;
        case 13: return 10;
        case 14: return 0;  // back to the 3D view, by its own scene event
        default: return 14;
    }
}

void play_Set3DScrollFlag(uint32_t flag) { s_3DScrollFlag = flag != 0 ? 1 : 0; }
uint32_t play_Get3DScrollFlag() { return s_3DScrollFlag; }

uint32_t play_PanoSizeKind(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return 0;
    for (uint32_t kind = 0; kind < 4; ++kind) {
        // Read at each call: the sizes are the body's factory data.
        int32_t w = CMN_BkupRead(kPanoSizeItems[kind][0]), h = CMN_BkupRead(kPanoSizeItems[kind][1]);
        if (w > 0 && h > 0 && static_cast<uint32_t>(w) == width && static_cast<uint32_t>(h) == height) return kind + 1;
    }
    return 0;
}

int32_t play_IsPanoramaSizeByBackup(const PlayExifInfo* exif) {
    if (exif == nullptr) return 2;
    return play_PanoSizeKind(exif->width, exif->height) != 0 ? 1 : 0;
}

namespace {
const PlayExifInfo* current_exif() {
    const PlayExifInfo* exif = play_GetImageExifInfo(play_GetCurObject());
    return exif != nullptr && exif->valid == 2 ? exif : nullptr;
}
}  // namespace

uint32_t play_GetPanoramaSizeClass() {
    const PlayExifInfo* exif = current_exif();
    return exif != nullptr ? play_PanoSizeKind(exif->width, exif->height) : 0;
}

// No fitted panorama sizes are kept: every image is of none.
uint32_t play_GetPanoramaFitClass() { return 4; }

uint32_t play_GetScrollDirection(uint32_t object) {
    const PlayExifInfo* exif = play_GetImageExifInfo(object);
    if (exif == nullptr || exif->valid != 2) return 0;
    return exif->width >= exif->height ? 0 : 3;
}

int32_t play_GetDecodeInfo(uint32_t object, PlayDecodeInfo* out) {
    if (out == nullptr) return 1;
    *out = PlayDecodeInfo{};
    const PlayExifInfo* exif = play_GetImageExifInfo(object);
    if (exif == nullptr || exif->valid != 2 || exif->width == 0 || exif->height == 0) return 1;
    // The long side first: a shot along the width gives width and height, one along the height
    // height and width.
    out->kind = 0;
    out->a = exif->width >= exif->height ? exif->width : exif->height;
    out->b = exif->width >= exif->height ? exif->height : exif->width;
    return 0;
}

void play_SetScrollPos(uint32_t item, uint32_t value) {
    uint32_t object = play_GetCurObject();
    if (s_scroll_pos.object != object) s_scroll_pos = ScrollPos{object, 0, 0, 0};
    uint16_t v = static_cast<uint16_t>(value > 0xFFFF ? 0xFFFF : value);
    switch (item) {
        case 1: s_scroll_pos.length = v; break;
        case 2: s_scroll_pos.x = v; break;
        case 3: s_scroll_pos.y = v; break;
        default: play_log_err(19, item); break;
    }
}

uint32_t play_GetScrollPos(uint32_t item) {
    if (s_scroll_pos.object != play_GetCurObject()) return 0;
    switch (item) {
        case 1: return s_scroll_pos.length;
        case 2: return s_scroll_pos.x;
        case 3: return s_scroll_pos.y;
        default: return 0;
    }
}
