// Where the single image stands on each output and the histogram page's graph: the image
// rectangle of the information pages and the smaller one of the histogram page, scaled for
// the 1080-line outputs, and the four bar graphs (luminance, red, green, blue) drawn on one
// common scale, the highest red, green or blue bin and at most 1024.
#include <cstdio>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/cmn.h"
#include "app/ui/draw_osd.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_idx.h"
#include "app/ui/play/play_local.h"
#include "app/ui/play/play_sel.h"

namespace {

// The layouts of the 640 x 480 screen: the information pages' picture and the histogram
// page's, beside which its graphs stand.
constexpr uint16_t kImageRect[4] = {0, 0, 640, 480};
constexpr uint16_t kHistImageRect[4] = {16, 48, 384, 288};
constexpr uint32_t kOutputKinds = 5;
constexpr uint32_t kFullScale = 1024;

// The graphs in drawing order with their colours (RGBA 4-4-4-4) and channels.
struct HistGraph {
    uint32_t object;
    uint16_t colour;
    uint32_t channel;   // PlayHistogram::bins index
    const char* stage;  // the bitmap of the histogram page's layout that shows it
};
constexpr HistGraph kGraphs[] = {
    {PLAY_HIST_GRAPH_Y, 0xFFFF, 0, "GraphY"},
    {PLAY_HIST_GRAPH_R, 0xF00F, 1, "GraphR"},
    {PLAY_HIST_GRAPH_G, 0x0F0F, 2, "GraphG"},
    {PLAY_HIST_GRAPH_B, 0x00FF, 3, "GraphB"},
};
constexpr const char* kHistLayout = "_qvroot.playmode.play_layouts.layouthist";
uint32_t s_graph_ids[4];  // the stage bitmaps' registered ids, in kGraphs' order

// The picture's shooting data, as its Exif header gave it.
PlayExifInfo s_exif;

// The histogram of the current object, as the histogram decode left it.
struct HeldHistogram {
    uint32_t object;  // 0 none
    PlayHistogram data;
};
HeldHistogram s_hist;

const HistGraph* graph_of(uint32_t object) {
    for (const HistGraph& g : kGraphs) {
        if (g.object == object) return &g;
    }
    return nullptr;
}

int32_t layout(const uint16_t in[4], uint16_t out[4]) {
    uint32_t kind = APP_GetOutputSignalType();
    if (kind >= kOutputKinds) {
        play_log_err(19, kind);
        return 1;
    }
    play_ScaleLayoutRect(in, kind, out);
    return 0;
}

}  // namespace

namespace {
// The histogram page's picture where its layout places it, else where it has always stood.
uint16_t s_histImageRect[4];
const uint16_t* hist_image_rect() {
    play_OsdRectOr(play_GetOsdHistRects()[0], kHistImageRect, s_histImageRect);
    return s_histImageRect;
}
}  // namespace

const uint16_t* view_DispLayoutRect(bool histogram) { return histogram ? hist_image_rect() : kImageRect; }
int32_t view_GetDispLayout(uint16_t out[4]) { return out == nullptr ? 1 : layout(kImageRect, out); }
int32_t view_GetDispLayout_Hist(uint16_t out[4]) { return out == nullptr ? 1 : layout(hist_image_rect(), out); }

void play_SetHistogram(uint32_t object, const PlayHistogram* histogram) {
    if (histogram == nullptr || object == 0) {
        s_hist = HeldHistogram{};
        return;
    }
    s_hist.object = object;
    s_hist.data = *histogram;
}

const PlayHistogram* play_GetHistogram(uint32_t object) {
    if (object == 0 || s_hist.object != object || s_hist.data.valid == 0) return nullptr;
    return &s_hist.data;
}

void play_TakeHistogram(uint32_t object) {
    CmnCnfData area{};
    CMN_GetConfData(CNF_HISTOGRAM_BUFFER, &area);
    auto at = reinterpret_cast<uintptr_t>(area.logical) + CACHE_HISTOGRAM_AREA_OFFSET;
    // The area is the companion's: checked before it is read, and copied whole.
    if (area.logical == nullptr || !CMN_ConfRangeValid(CNF_HISTOGRAM_BUFFER, at, sizeof(CacheHistogram))) {
        play_log_err(2, object);
        play_SetHistogram(0, nullptr);
        return;
    }
    CacheHistogram held{};
    std::memcpy(&held, reinterpret_cast<const void*>(at), sizeof held);
    if (held.valid != 1 || held.object != object || object == 0) {
        play_SetHistogram(0, nullptr);
        return;
    }
    PlayHistogram h{};
    h.valid = 1;
    static_assert(sizeof h.bins == sizeof held.bins, "four channels of 128 bins");
    std::memcpy(h.bins, held.bins, sizeof h.bins);
    play_SetHistogram(object, &h);
}

void play_SetImageExifInfo(uint32_t object, const STL_ParseData* parse) { play_ReadImageExifInfo(object, parse, &s_exif); }

void play_ReadImageExifInfo(uint32_t object, const STL_ParseData* parse, PlayExifInfo* out) {
    if (out == nullptr) return;
    *out = PlayExifInfo{};
    if (parse == nullptr || object == 0 || (parse->ok_flg & STL_OK_EXIF) == 0) return;
    out->valid = 2;
    out->object = object;
    out->exposure_time = parse->exposure_time;
    out->f_number = parse->f_number;
    out->exposure_bias = parse->exposure_bias_value;
    out->focal_length = parse->focal_length;
    out->iso = parse->iso_speed;
    out->exposure_program = parse->exposure_program;
    out->metering = parse->metering_mode;
    out->flash = parse->flash;
    out->white_balance = parse->white_balance;
    // The primary picture's size, else the Exif pixel dimensions; a size either one lacks (0 or
    // the parser's all-ones fill) is none.
    auto dimension = [](uint16_t primary, uint32_t exif) -> uint16_t {
        if (primary != 0 && primary != 0xFFFF) return primary;
        return exif != 0 && exif <= 0xFFFE ? static_cast<uint16_t>(exif) : 0;
    };
    out->width = dimension(parse->pri_img.width, parse->pixel_x_dimension);
    out->height = dimension(parse->pri_img.height, parse->pixel_y_dimension);
    if (out->width == 0 || out->height == 0) out->width = out->height = 0;
    // The multi-picture index's views, as the header's parse found them (the parser's
    // all-ones fill is none).
    out->mp_count = parse->mp_view_count != 0xFFFFFFFFu ? parse->mp_view_count : 0;
    out->picture_style = parse->mn_0102;
    out->tlr_mode = parse->mn_b025;
    out->tlr_level = parse->mn_b027;
    const uint8_t* date = parse->date_time_original[0] != 0 ? parse->date_time_original : parse->date_time;
    for (size_t i = 0; i + 1 < sizeof out->date && date[i] != 0 && i < sizeof parse->date_time_original; ++i) {
        out->date[i] = static_cast<char>(date[i]);
    }
}

const PlayExifInfo* play_GetImageExifInfo(uint32_t object) {
    if (object == 0 || s_exif.valid != 2 || s_exif.object != object) return nullptr;
    return &s_exif;
}

bool view_CompTenths(STL_SRational value, int32_t* tenths) {
    *tenths = 0;
    if (value.den == 0 || (value.num == -1 && value.den == -1)) return false;
    int64_t v = int64_t{value.num} * 10 / value.den;
    if (v < -99 || v > 99) return false;
    *tenths = static_cast<int32_t>(v);
    return true;
}

namespace {

// "+2.0", "-0.3", "0.0".
void tenths_text(int32_t tenths, char* out, size_t size) {
    int32_t a = tenths < 0 ? -tenths : tenths;
    std::snprintf(out, size, "%s%d.%d", tenths > 0 ? "+" : tenths < 0 ? "-" : "", a / 10, a % 10);
}

// The shooting date "YYYY:MM:DD HH:MM:SS" in the camera's date form; false when it does not
// read as a date.
bool date_text(const char* exif, char* out, size_t size) {
    static const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // Eight date digits and six time digits in their places, and a year the clock can hold.
    static const char kForm[] = "dddd:dd:dd dd:dd:dd";
    for (size_t i = 0; i + 1 < sizeof kForm; ++i) {
        bool digit = exif[i] >= '0' && exif[i] <= '9';
        if (kForm[i] == 'd' ? !digit : exif[i] != kForm[i]) return false;
    }
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0;
    if (std::sscanf(exif, "%4u:%2u:%2u %2u:%2u", &year, &month, &day, &hour, &minute) != 5) return false;
    if (year < 1975 || year > 3000) return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59) return false;
    uint8_t form = 1;
    if (evth_Stg_GetValue(163, &form) != 0) form = 1;  // DATETIME_FORMAT
    switch (form) {
        case 2: std::snprintf(out, size, "%s-%02u-%04u %02u:%02u", kMonths[month - 1], day, year, hour, minute); break;
        case 3: std::snprintf(out, size, "%02u-%02u-%04u %02u:%02u", day, month, year, hour, minute); break;
        default: std::snprintf(out, size, "%04u-%02u-%02u %02u:%02u", year, month, day, hour, minute); break;
    }
    return true;
}

}  // namespace

namespace {
// A tag the header does not carry reads as all ones (the parser's fill); a value of 0 is no
// value either: neither is drawn.
constexpr uint16_t kAbsent16 = 0xFFFF;
bool given(const STL_Rational& r) { return r.num != 0 && r.den != 0 && r.num != 0xFFFFFFFFu && r.den != 0xFFFFFFFFu; }
bool given(uint16_t v) { return v != 0 && v != kAbsent16; }

// The maker note's picture style (0..8 where it is carried).
void picture_style_text(uint32_t code, char* out, size_t size) {
    if (code > 8) return;
    const char* name = "Other";
    switch (code) {
        case 0: name = "Standard"; break;
        case 1: name = "Vivid"; break;
        case 2: name = "Portrait"; break;
        case 3: name = "Landscape"; break;
        case 4: name = "Sunset"; break;
        case 6: name = "B&W"; break;
        default: break;
    }
    std::snprintf(out, size, "%s", name);
}

// Tone Lifter by its mode: off (3), the manual levels 1-5 (16-20), or the automatic mode (0),
// whose level word gives in its low half the level code (1 none, 16-26 the levels 10 to 60)
// and in its high half how the level was found (1 measured, 2 and 3 a scene's own); any
// other mode draws nothing.
void tlr_text(uint32_t mode, uint32_t level_word, char* out, size_t size) {
    if (mode == 3) {
        std::snprintf(out, size, "TL Off");
    } else if (mode >= 16 && mode <= 20) {
        std::snprintf(out, size, "TL Lv%u", static_cast<unsigned>(mode - 15));
    } else if (mode == 0) {
        struct Level {
            uint16_t code, level;
        };
        static constexpr Level kLevels[] = {{1, 0},   {16, 10}, {17, 15}, {18, 20}, {19, 25}, {20, 30},
                                            {21, 35}, {22, 40}, {23, 45}, {24, 50}, {25, 55}, {26, 60}};
        unsigned level = 0;
        for (const Level& l : kLevels) {
            if (l.code == (level_word & 0xFFFFu)) level = l.level;
        }
        uint32_t how = level_word >> 16;
        if (how == 1 && level != 0) std::snprintf(out, size, "TL Auto+%u", level);
        else if (how == 1) std::snprintf(out, size, "TL Auto");
        else if (how == 2 || how == 3) std::snprintf(out, size, "TL Scene");
        else std::snprintf(out, size, "TL Lv0");
    }
}
}  // namespace

void view_ExifItemText(const PlayExifInfo* info, uint32_t item, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    out[0] = 0;
    if (info == nullptr || info->valid != 2) return;
    int32_t tenths = 0;
    switch (item) {
        case PLAY_EXIF_SHUTTER: {
            const STL_Rational& t = info->exposure_time;
            if (!given(t)) return;
            if (t.num >= t.den) {
                // Whole seconds, or tenths below ten: 2", 1.5".
                uint64_t tenth = uint64_t{t.num} * 10 / t.den;
                if (tenth >= 100 || tenth % 10 == 0) std::snprintf(out, size, "%llu\"", static_cast<unsigned long long>(tenth / 10));
                else std::snprintf(out, size, "%llu.%llu\"", static_cast<unsigned long long>(tenth / 10), static_cast<unsigned long long>(tenth % 10));
            } else {
                std::snprintf(out, size, "1/%u", static_cast<unsigned>((t.den + t.num / 2) / t.num));
            }
            return;
        }
        case PLAY_EXIF_APERTURE: {
            const STL_Rational& f = info->f_number;
            if (!given(f)) return;
            uint64_t tenth = (uint64_t{f.num} * 10 + f.den / 2) / f.den;
            if (tenth >= 1000) return;
            if (tenth >= 100) std::snprintf(out, size, "F%llu", static_cast<unsigned long long>(tenth / 10));
            else std::snprintf(out, size, "F%llu.%llu", static_cast<unsigned long long>(tenth / 10), static_cast<unsigned long long>(tenth % 10));
            return;
        }
        case PLAY_EXIF_ISO:
            if (given(info->iso)) std::snprintf(out, size, "ISO %u", static_cast<unsigned>(info->iso));
            return;
        case PLAY_EXIF_EXPCOMP:
            if (view_CompTenths(info->exposure_bias, &tenths)) tenths_text(tenths, out, size);
            return;
        case PLAY_EXIF_FLASHCOMP:
            // Only for a flash that fired, and the standard tags carry no compensation of it:
            // nothing to draw.
            return;
        case PLAY_EXIF_METERING:
            if (info->metering == kAbsent16) return;
            switch (info->metering) {
                case 2: std::snprintf(out, size, "Center-weighted"); break;
                case 3: std::snprintf(out, size, "Spot"); break;
                case 5: std::snprintf(out, size, "Multi-segment"); break;
                default: std::snprintf(out, size, "Average"); break;
            }
            return;
        case PLAY_EXIF_FOCAL: {
            const STL_Rational& f = info->focal_length;
            if (!given(f)) return;
            uint32_t mm = f.num / f.den;
            if (mm >= 1 && mm <= 9999) std::snprintf(out, size, "%umm", static_cast<unsigned>(mm));
            return;
        }
        case PLAY_EXIF_WB:
            if (info->white_balance != kAbsent16) std::snprintf(out, size, info->white_balance == 0 ? "AWB" : "WB Manual");
            return;
        case PLAY_EXIF_AEMODE:
            if (info->exposure_program == kAbsent16) return;
            switch (info->exposure_program) {
                case 1: std::snprintf(out, size, "M"); break;
                case 2: std::snprintf(out, size, "P"); break;
                case 3: std::snprintf(out, size, "A"); break;
                case 4: std::snprintf(out, size, "S"); break;
                default: std::snprintf(out, size, "AUTO"); break;
            }
            return;
        case PLAY_EXIF_DATE:
            if (!date_text(info->date, out, size)) out[0] = 0;
            return;
        case PLAY_EXIF_SIZE:
            if (info->width != 0 && info->height != 0) std::snprintf(out, size, "%ux%u", unsigned{info->width}, unsigned{info->height});
            return;
        case PLAY_EXIF_PICSTYLE: picture_style_text(info->picture_style, out, size); return;
        case PLAY_EXIF_TLR: tlr_text(info->tlr_mode, info->tlr_level, out, size); return;
        default: return;
    }
}

uint32_t view_ChkOSD_Hist_Graph(uint32_t object, uint32_t graph, uint32_t scale) {
    if (scale >= kFullScale) return scale;
    const HistGraph* g = graph_of(graph);
    if (g == nullptr) {
        play_log_err(19, graph);
        return scale;
    }
    if (g->object == PLAY_HIST_GRAPH_Y) return scale;  // the luminance graph keeps its own scale
    const PlayHistogram* h = play_GetHistogram(object);
    if (h == nullptr) return kFullScale;
    for (uint16_t bin : h->bins[g->channel]) {
        if (bin >= kFullScale) return kFullScale;
        if (bin > scale) scale = bin;
    }
    return scale;
}

int32_t view_SetOSD_Hist_Graph(uint32_t object, uint32_t graph, QvEngineObject* root, uint32_t scale) {
    const HistGraph* g = graph_of(graph);
    if (g == nullptr || root == nullptr) {
        play_log_err(g == nullptr ? 19 : 2, graph);
        return 1;
    }
    const PlayHistogram* h = play_GetHistogram(object);
    uint32_t& stage = s_graph_ids[g - kGraphs];
    if (stage == 0) stage = play_RegisterStagePath(kHistLayout, g->stage);
    DrawOsdHistReq req{root, g->object, g->colour, h != nullptr ? h->bins[g->channel] : nullptr, 0x80, scale, stage};
    if (DRAW_OSD_DrawHistogram(&req) != 0) {
        play_log_err(5, graph);
        return 1;
    }
    return 0;
}

uint32_t view_HistGraphScale(uint32_t object) {
    uint32_t scale = 0;
    for (const HistGraph& g : kGraphs) scale = view_ChkOSD_Hist_Graph(object, g.object, scale);
    return scale;
}

int32_t view_SetOSD_Hist_Graphs(uint32_t object, QvEngineObject* root) {
    uint32_t scale = view_HistGraphScale(object);
    int32_t result = 0;
    for (const HistGraph& g : kGraphs) result |= view_SetOSD_Hist_Graph(object, g.object, root, scale);
    return result;
}

// ---- the item lists ------------------------------------------------------------------------------

char view_OneFrameItemList(bool media_info, bool content, int32_t play_result) {
    if (!media_info) return play_result == 0 ? 'D' : 'E';
    if (!content) return 'C';
    return play_result == 0 ? 'A' : 'B';
}

uint32_t view_OneFrameItems(char list, bool histogram) {
    constexpr uint32_t kPlace = PLAY_ITEM_NUMBER | PLAY_ITEM_PROTECT | PLAY_ITEM_TOTAL | PLAY_ITEM_SELECT;
    constexpr uint32_t kShot = PLAY_ITEM_SHOOTING | PLAY_ITEM_DATE | PLAY_ITEM_SIZE;
    constexpr uint32_t kGuide = PLAY_ITEM_BATTERY | PLAY_ITEM_KEYGUIDE | PLAY_ITEM_STATE;
    constexpr uint32_t kCard = PLAY_ITEM_MEDIA | PLAY_ITEM_VIEW;
    uint32_t graph = histogram ? static_cast<uint32_t>(PLAY_ITEM_GRAPH) : 0u;
    uint32_t hdr = histogram ? 0u : static_cast<uint32_t>(PLAY_ITEM_HDR);  // the information page's
    switch (list) {
        case 'A': return kCard | kPlace | kShot | PLAY_ITEM_QUALITY | PLAY_ITEM_GRID | kGuide | graph | hdr;
        case 'B': return kCard | kPlace | kGuide | hdr;
        case 'C': return kCard | kGuide;
        case 'D': return kShot | PLAY_ITEM_QUALITY | PLAY_ITEM_GRID | kGuide | PLAY_ITEM_NOCARD | graph | hdr;
        case 'E': return kGuide | PLAY_ITEM_NOCARD;
        default: play_log_err(19, static_cast<uint32_t>(list)); return 0;
    }
}

uint32_t view_OneFrameItemsOff(char list) {
    switch (list) {
        case 'A': return PLAY_ITEM_SELECT | PLAY_ITEM_GRID | PLAY_ITEM_KEYGUIDE | PLAY_ITEM_STATE;
        case 'B': return PLAY_ITEM_SELECT | PLAY_ITEM_KEYGUIDE | PLAY_ITEM_STATE;
        case 'C': return PLAY_ITEM_KEYGUIDE | PLAY_ITEM_STATE;
        case 'D': return PLAY_ITEM_NOCARD | PLAY_ITEM_GRID | PLAY_ITEM_KEYGUIDE | PLAY_ITEM_STATE;
        case 'E': return PLAY_ITEM_NOCARD | PLAY_ITEM_KEYGUIDE | PLAY_ITEM_STATE;
        default: play_log_err(19, static_cast<uint32_t>(list)); return 0;
    }
}

namespace {

constexpr uint16_t kStrGuideMode = 684, kStrGuideDelete = 710, kStrGuideMagnify = 707;
constexpr uint16_t kStrGuideCancel = 712, kStrGuideEnter = 975;
constexpr uint16_t kStrGuideUnmark = 1597, kStrGuideMark = 1836, kStrGuideCopies = 1834;

}  // namespace

void view_GetKeyGuideTexts(uint16_t out[3]) {
    if (out == nullptr) return;
    out[0] = out[1] = out[2] = PLAY_KEYGUIDE_NONE;
    uint32_t mcr = app_PlayMng_GetMcrState();
    if (mcr != PLAY_MCR_ONE && mcr != PLAY_MCR_AREV) return;
    bool medium = APP_IsNoMediaInfo() != 0;  // 1 while the playback's copy says a medium is in
    if (medium && play_GetDriveInfo()->totalFileNum == 0) {
        out[0] = kStrGuideMode;
        return;
    }
    uint32_t mode = evth_play_select_GetMode();
    uint32_t object = play_GetCurObject();
    uint32_t current = 0, marked = 0;
    out[0] = mode != PLAY_SEL_NONE ? kStrGuideCancel : kStrGuideMode;
    out[1] = mode != PLAY_SEL_NONE ? kStrGuideEnter : kStrGuideDelete;
    switch (mode) {
        case PLAY_SEL_NONE: out[2] = kStrGuideMagnify; break;
        case PLAY_SEL_DELETE:
            out[2] = evth_play_select_IsDeleteMarked(&marked, object) == 0 && marked != 0 ? kStrGuideUnmark : kStrGuideMark;
            break;
        case PLAY_SEL_PROTECT:
            // Marked: the picture is to be protected; a failed check gives no third text.
            if (evth_play_select_GetProtectState(&current, &marked, object) == 0) out[2] = marked != 0 ? kStrGuideUnmark : kStrGuideMark;
            break;
        case PLAY_SEL_DPOF: out[2] = kStrGuideCopies; break;
        default: break;
    }
    // Without a card to delete from, the delete key has nothing to offer.
    if (mode == PLAY_SEL_NONE && play_IsNoMedium()) out[1] = PLAY_KEYGUIDE_NONE;
}

const char* view_MediaText() {
    // Only with the card's information held (a card is in).
    if (APP_IsNoMediaInfo() == 0) return "";
    switch (APP_GetMountType()) {
        case 1: return "VX";
        case 2: return "SD";
        default: return "";
    }
}

bool view_IsThermalIconShown() {
    constexpr uint8_t kThermalWarning = 5;  // the camera warns; shooting still goes on
    if (evth_play_select_GetMode() != PLAY_SEL_NONE || APP_GetThermalErrState() != kThermalWarning) return false;
    // The panorama view shows it only while its picture scrolls.
    constexpr uint32_t kPanoramaScrolling = 8206;
    return app_PlayMng_GetMcrState() != PLAY_MCR_PANORAMA || app_PlayMng_GetCurState() == kPanoramaScrolling;
}

const char* view_StateMarkText() { return view_IsThermalIconShown() ? "High temp" : ""; }

void view_InhWarningText(char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    const uint16_t* text = DRAW_OSD_GetString(PLAY_STR_INH_WARNING, 1);
    size_t n = 0;
    // The English table's texts are ASCII; any other code stands as a blank.
    for (; text != nullptr && text[n] != 0 && n + 1 < size; ++n) out[n] = text[n] < 0x80 ? static_cast<char>(text[n]) : ' ';
    if (n == 0 && size > 1) out[n++] = ' ';
    out[n] = 0;
}

int32_t view_SetOsd_InhWarning(QvEngineObject* root, uint32_t object, uint32_t horizontal) {
    if (root == nullptr) {
        play_log_err(2, object);
        return 1;
    }
    static const uint16_t kBlank[] = {' ', 0};
    const uint16_t* text = DRAW_OSD_GetString(PLAY_STR_INH_WARNING, 1);
    DrawOsdTextReq req{};
    req.root = root;
    req.object_id = object;
    req.text = text != nullptr ? text : kBlank;
    req.colour = 1;  // white
    req.horizontal = horizontal;
    int32_t result = DRAW_OSD_SetText(&req);
    if (result != 0) play_log_err(8, static_cast<uint32_t>(result));
    return result != 0 ? 1 : 0;
}

int32_t view_SetOsd_AvindexWarning(QvEngineObject* root, uint32_t object, uint32_t horizontal) {
    return view_SetOsd_InhWarning(root, object, horizontal);
}

int32_t view_SetOsd_Undiplay(QvEngineObject* root, uint32_t object) {
    if (root == nullptr) {
        play_log_err(2, object);
        return 1;
    }
    return play_PutStageText(root, object, "This file cannot be played.") != 0 ? 1 : 0;
}

const char* view_QualityText(uint16_t kinds) {
    if ((kinds & 0x80u) != 0) return "";  // a 3D picture's two views
    bool raw = (kinds & 0x04u) != 0, jpeg = (kinds & 0x01u) != 0;
    if (raw && jpeg) return "RAW+JPEG";
    if (raw) return "RAW";
    return jpeg ? "JPEG" : "";
}

// ---- the information on stage -----------------------------------------------------------------

namespace {

constexpr const char* kOneLayout = "_qvroot.playmode.play_layouts.layoutone";

struct OneLayoutOsd {
    uint32_t number, protect, total, select, exposure, date, size, nocard;  // registered once
    uint32_t media, view, state, hdr;
    uint32_t lines[4];                                        // the histogram page's
    uint32_t battery;
    uint32_t caps[3], guides[3];  // the key guide's key caps and texts
    uint32_t select_off;          // the selection's mark above the key guide
};
OneLayoutOsd s_one_osd;

QvEngineObject* stage_root() { return QvEngineContext_GetRoot(APP_GetCurrentContext()); }

int32_t show_layout(QvEngineObject* root, bool shown) { return play_ShowStageObject(root, kOneLayout, shown); }

uint32_t register_child(const char* child) { return play_RegisterStagePath(kOneLayout, child); }

constexpr uint32_t kWhiteText = 1, kRedText = 12;

// The items present, joined by two spaces.
struct ItemLine {
    uint32_t count;
    uint32_t items[4];
};
void join_items(const PlayExifInfo* info, const ItemLine& items, char* out, size_t size) {
    size_t at = 0;
    out[0] = 0;
    for (uint32_t i = 0; i < items.count && i < 4; ++i) {
        uint32_t item = items.items[i];
        char text[32];
        view_ExifItemText(info, item, text, sizeof text);
        if (text[0] == 0) continue;
        int n = std::snprintf(out + at, size - at, "%s%s", at == 0 ? "" : "  ", text);
        if (n < 0 || static_cast<size_t>(n) >= size - at) break;
        at += static_cast<size_t>(n);
    }
    if (at == 0) std::snprintf(out, size, " ");
}

}  // namespace

int32_t view_SetOsd_HdrWarn(const PlayExifInfo* info, QvEngineObject* root, uint32_t object) {
    if (root == nullptr) {
        play_log_err(2, object);
        return 1;
    }
    bool hdr = info != nullptr && info->tlr_level != 0xFFFFFFFFu && info->tlr_level >= 0x20000 && info->tlr_level <= 0x3FFFF;
    return play_PutStageText(root, object, hdr ? "HDR" : " ") != 0 ? 1 : 0;
}

int32_t view_SetOSD_Hist_RecInfoFrame(const PlayExifInfo* info, QvEngineObject* root) {
    if (root == nullptr) {
        play_log_err(2, 766);
        return 1;
    }
    char path[80];
    std::snprintf(path, sizeof path, "%s.RecInfoFrame", kHistLayout);
    return play_ShowStageObject(root, path, info != nullptr);
}

namespace {

// The shooting data: on the information page one line and the date, on the histogram page
// four lines below the picture; a picture without Exif information shows none.
int32_t put_shooting_data(QvEngineObject* root, uint32_t disp_type, uint32_t object, uint32_t items, const char* quality) {
    const PlayExifInfo* info = (items & PLAY_ITEM_SHOOTING) != 0 ? play_GetImageExifInfo(object) : nullptr;
    char line[96];
    int32_t result = 0;
    bool hist = disp_type == 17;
    // The quality before the size: "JPEG  4912x3264".
    static constexpr ItemLine kSizeLine{1, {PLAY_EXIF_SIZE}};
    char size_text[32];
    join_items(hist ? nullptr : info, kSizeLine, size_text, sizeof size_text);
    bool sized = size_text[0] != ' ';
    if (!hist && quality[0] != 0) std::snprintf(line, sizeof line, "%.16s%s%.31s", quality, sized ? "  " : "", sized ? size_text : "");
    else std::snprintf(line, sizeof line, "%.31s", size_text);
    DrawOsdTextReq size{};
    size.root = root;
    size.object_id = s_one_osd.size;
    size.text = line;
    size.colour = kWhiteText;
    size.horizontal = 4;  // from the right
    result |= DRAW_OSD_SetTextBytes(&size);
    static constexpr ItemLine kInfoLine{3, {PLAY_EXIF_SHUTTER, PLAY_EXIF_APERTURE, PLAY_EXIF_ISO}};
    static constexpr ItemLine kDateLine{1, {PLAY_EXIF_DATE}};
    join_items(hist ? nullptr : info, kInfoLine, line, sizeof line);
    result |= play_PutStageText(root, s_one_osd.exposure, line);
    join_items(hist ? nullptr : info, kDateLine, line, sizeof line);
    result |= play_PutStageText(root, s_one_osd.date, line);
    if (!hist) return result | play_ShowStageObject(root, kHistLayout, false);
    static constexpr ItemLine kHistLines[4] = {
        {4, {PLAY_EXIF_AEMODE, PLAY_EXIF_SHUTTER, PLAY_EXIF_APERTURE, PLAY_EXIF_ISO}},
        {4, {PLAY_EXIF_EXPCOMP, PLAY_EXIF_FLASHCOMP, PLAY_EXIF_METERING, PLAY_EXIF_FOCAL}},
        {3, {PLAY_EXIF_WB, PLAY_EXIF_PICSTYLE, PLAY_EXIF_TLR}},
        {1, {PLAY_EXIF_DATE}},
    };
    for (uint32_t i = 0; i < 4; ++i) {
        join_items(info, kHistLines[i], line, sizeof line);
        result |= play_PutStageText(root, s_one_osd.lines[i], line);
    }
    result |= view_SetOSD_Hist_RecInfoFrame(info, root);
    return result | play_ShowStageObject(root, kHistLayout, true);
}

// The body battery's level, "Battery 80%" (red from the lowest classes up), or "No battery"
// for a report without one.
constexpr uint16_t kStrBattery = 1401, kStrBatteryNone = 1407;
int32_t put_battery(QvEngineObject* root, uint32_t id) {
    static const uint16_t kEmpty[] = {' ', 0};
    uint16_t text[48] = {};
    const uint16_t* shown = kEmpty;
    uint32_t colour = kWhiteText;
    const AppBatteryInfo* battery = APP_GetBatteryInfo(0);
    if (battery == nullptr) {
        shown = kEmpty;
    } else if (battery->presence == 1) {
        char level[8];
        std::snprintf(level, sizeof level, "%u", battery->level > 100 ? 100u : static_cast<unsigned>(battery->level));
        if (DRAW_OSD_FormatStringAscii(kStrBattery, level, "", "", sizeof text, text) == 0) shown = text;
        if (battery->level_class >= 3) colour = kRedText;
    } else if (const uint16_t* none = DRAW_OSD_GetString(kStrBatteryNone, 1)) {
        shown = none;
    }
    DrawOsdTextReq req{};
    req.root = root;
    req.object_id = id;
    req.text = shown;
    req.colour = colour;
    req.horizontal = 1;
    return DRAW_OSD_SetText(&req);
}

constexpr const char* kKeyGuide = "_qvroot.playmode.play_layouts.layoutone.KeyGuide";
constexpr const char* kGrid = "_qvroot.playmode.play_layouts.layoutone.Grid";

// The key guide at the foot of the page without information, by the single image's keys.
int32_t put_key_guide(QvEngineObject* root, bool shown) {
    static const char* const kCaps[3] = {"MENU", "DEL", "SET"};
    uint16_t ids[3];
    view_GetKeyGuideTexts(ids);
    const PlayKeyGuideOsd guide{kKeyGuide, 3, s_one_osd.caps, s_one_osd.guides};
    return view_PutKeyGuide(root, guide, kCaps, ids, shown);
}

int32_t put_grid(QvEngineObject* root, bool allowed) {
    return play_ShowStageObject(root, kGrid, allowed && view_IsGridShown());
}

void register_one_osd() {
    if (s_one_osd.number != 0) return;
    s_one_osd.number = register_child("FileNum");
    s_one_osd.protect = register_child("Protect");
    s_one_osd.total = register_child("Total");
    s_one_osd.select = register_child("Select");
    s_one_osd.exposure = register_child("Exposure");
    s_one_osd.date = register_child("Date");
    s_one_osd.size = register_child("Size");
    s_one_osd.nocard = register_child("NoCard");
    s_one_osd.media = register_child("Media");
    s_one_osd.view = register_child("View");
    s_one_osd.state = register_child("State");
    s_one_osd.hdr = register_child("Hdr");
    static const char* const kLineNames[4] = {"Line1", "Line2", "Line3", "Line4"};
    for (uint32_t i = 0; i < 4; ++i) s_one_osd.lines[i] = play_RegisterStagePath(kHistLayout, kLineNames[i]);
    s_one_osd.battery = register_child("Battery");
    s_one_osd.select_off = register_child("SelectOff");
    view_RegisterKeyGuide(kOneLayout, 3, s_one_osd.caps, s_one_osd.guides);
}

// ---- the selection's marks -------------------------------------------------------------------

constexpr const char* kCenterIcon = "_qvroot.playmode.play_layouts.layoutone.CenterIcon";
constexpr const char* kBigArrow = "_qvroot.playmode.play_layouts.layoutone.BigArrow";
constexpr const char* kGuide = "_qvroot.playmode.play_layouts.layoutone.Guide";
constexpr uint32_t kGreenText = 11, kGreyText = 5;

// The colours of a mark ("white", "gray", "green"); "none" hides them all.
int32_t put_mark(QvEngineObject* root, const char* mark, const char* colour) {
    char path[128];
    std::snprintf(path, sizeof path, "%s.%s", kCenterIcon, mark);
    bool any = false;
    int32_t result = 0;
    for (const char* each : {"white", "gray", "green"}) {
        char part[160];
        std::snprintf(part, sizeof part, "%s.%s", path, each);
        QvEngineObject* object = QvEngineMovie_findObject(root, part);
        if (object == nullptr) continue;  // a mark without that colour
        bool shown = std::strcmp(each, colour) == 0;
        any = any || shown;
        result |= play_ShowStageObject(root, part, shown);
    }
    return result | play_ShowStageObject(root, path, any);
}

int32_t put_number(QvEngineObject* root, uint32_t id, uint32_t value, uint32_t colour) {
    char text[12];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    DrawOsdTextReq req{};
    req.root = root;
    req.object_id = id;
    req.text = text;
    req.colour = colour;
    req.horizontal = 1;
    return DRAW_OSD_SetTextBytes(&req);
}

struct SelectOsd {
    uint32_t dpof_num, del_num, dpof_guide_num;
};
SelectOsd s_select_osd;

void register_select_osd() {
    if (s_select_osd.dpof_num != 0) return;
    s_select_osd.dpof_num = register_child("CenterIcon.Dpof.Num");
    s_select_osd.del_num = register_child("Guide.del.DelNum");
    s_select_osd.dpof_guide_num = register_child("Guide.dpof.DpofNum");
}

}  // namespace

// The delete mark: a marked picture's bin in green; nothing for the others.
int32_t view_SetOsd_CenterIconDelete(QvEngineObject* root, uint32_t object) {
    play_log_in(120, "view_SetOsd_CenterIconDelete");
    uint32_t marked = 0;
    if (evth_play_select_IsDeleteMarked(&marked, object) != 0) marked = 0;
    return put_mark(root, "Del", marked != 0 ? "green" : "none");
}

// The protection now (c) and as the selection will set it (m): 0/0 none, 0/1 green, 1/1 white,
// 1/0 gray; a picture whose query fails gets no mark.
int32_t view_SetOsd_CenterIconProtect(QvEngineObject* root, uint32_t object) {
    play_log_in(121, "view_SetOsd_CenterIconProtect");
    uint32_t current = 0, marked = 0;
    if (evth_play_select_GetProtectState(&current, &marked, object) != 0) return put_mark(root, "Protect", "none");
    const char* colour = current == 0 ? (marked == 0 ? "none" : "green") : (marked != 0 ? "white" : "gray");
    return put_mark(root, "Protect", colour);
}

// The print order's copies (m) against those the card holds (c): none when both are 0; green
// for a new or changed order, white for one unchanged, grey with 0 for one removed.
int32_t view_SetOsd_CenterIconDpof(QvEngineObject* root, uint32_t object) {
    play_log_in(122, "view_SetOsd_CenterIconDpof");
    register_select_osd();
    uint32_t current = 0, marked = 0;
    char path[128];
    std::snprintf(path, sizeof path, "%s.Dpof", kCenterIcon);
    if (evth_play_select_GetDpofState(&current, &marked, object) != 0 || (current == 0 && marked == 0)) {
        return play_ShowStageObject(root, path, false);
    }
    uint32_t colour = current == 0 ? kGreenText : current == marked ? kWhiteText : marked != 0 ? kGreenText : kGreyText;
    int32_t result = put_number(root, s_select_osd.dpof_num, marked > 9 ? 9 : marked, colour);
    return result | play_ShowStageObject(root, path, true);
}

// The single views have no print marks: their group stays hidden in a print selection.
int32_t view_SetOsd_CenterIconPictBridge(QvEngineObject* root, uint32_t) {
    play_log_in(123, "view_SetOsd_CenterIconPictBridge");
    return play_ShowStageObject(root, kCenterIcon, false);
}

int32_t view_SetOsd_CenterIcon(QvEngineObject* root, uint32_t object) {
    if (root == nullptr) return 1;
    uint32_t mode = evth_play_select_GetMode();
    int32_t result = put_mark(root, "Del", "none") | put_mark(root, "Protect", "none");
    char dpof[128];
    std::snprintf(dpof, sizeof dpof, "%s.Dpof", kCenterIcon);
    result |= play_ShowStageObject(root, dpof, false);
    result |= play_ShowStageObject(root, kCenterIcon, mode != PLAY_SEL_NONE);
    switch (mode) {
        case PLAY_SEL_DELETE: return result | view_SetOsd_CenterIconDelete(root, object);
        case PLAY_SEL_PROTECT: return result | view_SetOsd_CenterIconProtect(root, object);
        case PLAY_SEL_DPOF: return result | view_SetOsd_CenterIconDpof(root, object);
        case PLAY_SEL_PRINT: return result | view_SetOsd_CenterIconPictBridge(root, object);
        default: return result;
    }
}

// The marked count into the guide of the mode (delete 1, print order 3); 1 for another mode.
int32_t view_SetOsd_GuideNum(QvEngineObject* root, uint32_t mode) {
    play_log_in(124, "view_SetOsd_GuideNum");
    register_select_osd();
    if (mode != PLAY_SEL_DELETE && mode != PLAY_SEL_DPOF) return 1;
    return put_number(root, mode == PLAY_SEL_DELETE ? s_select_osd.del_num : s_select_osd.dpof_guide_num,
                      evth_play_select_GetSelectedCount(), kWhiteText);
}

int32_t view_SetOsd_SelectGuide(QvEngineObject* root) {
    play_log_in(125, "view_SetOsd_SelectGuide");
    if (root == nullptr) return 1;
    uint32_t mode = evth_play_select_GetMode();
    if (mode == PLAY_SEL_NONE) return play_ShowStageObject(root, kGuide, false);
    int32_t result = 0;
    if ((mode == PLAY_SEL_DELETE || mode == PLAY_SEL_DPOF) && view_SetOsd_GuideNum(root, mode) != 0) {
        play_log_err(5, mode);
        result = 1;
    }
    char path[96];
    std::snprintf(path, sizeof path, "%s.del", kGuide);
    result |= play_ShowStageObject(root, path, mode == PLAY_SEL_DELETE);
    std::snprintf(path, sizeof path, "%s.dpof", kGuide);
    result |= play_ShowStageObject(root, path, mode == PLAY_SEL_DPOF);
    return result | play_ShowStageObject(root, kGuide, true);
}

int32_t view_SetOsd_BigArrow(QvEngineObject* root) {
    if (root == nullptr) return 1;
    if (evth_play_select_GetMode() == PLAY_SEL_NONE) return play_ShowStageObject(root, kBigArrow, false);
    char path[96];
    int32_t result = 0;
    for (const char* arrow : {"RightArrow", "LeftArrow"}) {
        std::snprintf(path, sizeof path, "%s.%s", kBigArrow, arrow);
        result |= play_ShowStageObject(root, path, true);
    }
    return result | play_ShowStageObject(root, kBigArrow, true);
}

void view_SelectMarkText(uint32_t object, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    std::snprintf(out, size, " ");
    uint32_t current = 0, marked = 0;
    switch (evth_play_select_GetMode()) {
        case PLAY_SEL_DELETE:
            if (evth_play_select_IsDeleteMarked(&marked, object) == 0 && marked != 0) std::snprintf(out, size, "Erase");
            break;
        case PLAY_SEL_PROTECT:
            if (evth_play_select_GetProtectState(&current, &marked, object) == 0 && marked != 0) std::snprintf(out, size, "Protect");
            break;
        case PLAY_SEL_DPOF:
            if (evth_play_select_GetDpofState(&current, &marked, object) == 0 && marked != 0) {
                std::snprintf(out, size, "Print x%u", static_cast<unsigned>(marked));
            }
            break;
        case PLAY_SEL_PRINT:
            if (evth_play_select_IsPrintMarked(&marked, object) == 0 && marked != 0) std::snprintf(out, size, "Print");
            break;
        default: break;
    }
}

void view_OneFrameNumberTexts(uint32_t object, char* number, size_t number_size, char* place, size_t place_size) {
    std::snprintf(number, number_size, " ");
    std::snprintf(place, place_size, " ");
    const FileCtrlObjectInfo* info = play_GetObjectInfo(object);
    if (info == nullptr) return;
    std::snprintf(number, number_size, "%03u-%04u", static_cast<unsigned>(info->folderNo % 1000u),
                  static_cast<unsigned>(info->fileNo % 10000u));
    uint32_t total = 0, ordinal = 0;
    if (view_SetOSD_ScrollBarValue(object, &total, &ordinal) == 0 && total > 0) {
        std::snprintf(place, place_size, "%u/%u", static_cast<unsigned>(ordinal + 1), static_cast<unsigned>(total));
    }
}

int32_t view_PutBatteryText(QvEngineObject* root, uint32_t id) { return put_battery(root, id); }

// Each key with a text gets its cap and the text; the others stand empty. The bar is hidden
// when no key has a text.
int32_t view_PutKeyGuide(QvEngineObject* root, const PlayKeyGuideOsd& guide, const char* const caps[],
                         const uint16_t ids[], bool shown) {
    static const uint16_t kEmpty[] = {' ', 0};
    bool any = false;
    int32_t result = 0;
    for (uint32_t i = 0; i < guide.count; ++i) {
        const uint16_t* text = shown && ids[i] != PLAY_KEYGUIDE_NONE ? DRAW_OSD_GetString(ids[i], 1) : nullptr;
        if (ids[i] != PLAY_KEYGUIDE_NONE && text == nullptr && shown) play_log_err(19, ids[i]);
        any = any || text != nullptr;
        DrawOsdTextReq req{};
        req.root = root;
        req.object_id = guide.texts[i];
        req.text = text != nullptr ? text : kEmpty;
        req.colour = kWhiteText;
        req.horizontal = 1;
        result |= DRAW_OSD_SetText(&req);
        DrawOsdTextReq cap{};
        cap.root = root;
        cap.object_id = guide.caps[i];
        cap.text = text != nullptr ? caps[i] : " ";
        cap.colour = kWhiteText;
        cap.horizontal = 2;
        result |= DRAW_OSD_SetTextBytes(&cap);
        char path[112];
        std::snprintf(path, sizeof path, "%s.Cap%u", guide.path, static_cast<unsigned>(i + 1));
        result |= play_ShowStageObject(root, path, text != nullptr);
    }
    return result | play_ShowStageObject(root, guide.path, any);
}

void view_RegisterKeyGuide(const char* layout, uint32_t count, uint32_t caps[], uint32_t texts[]) {
    for (uint32_t i = 0; i < count; ++i) {
        char child[40];
        std::snprintf(child, sizeof child, "KeyGuide.Cap%uText", static_cast<unsigned>(i + 1));
        caps[i] = play_RegisterStagePath(layout, child);
        std::snprintf(child, sizeof child, "KeyGuide.Text%u", static_cast<unsigned>(i + 1));
        texts[i] = play_RegisterStagePath(layout, child);
    }
}

void view_HideOSD_OneFrame() {
    QvEngineObject* root = stage_root();
    if (show_layout(root, false) != 0 || play_ShowStageObject(root, kHistLayout, false) != 0) play_log_err(5, 0);
    // The rotation's and the zoom's information stand over the same plane.
    view_HideOSD_Roll();
    view_HideOSD_Zoom();
}

int32_t view_SetOSD_OneFrame(uint32_t disp_type) { return view_SetOSD_OneFrameResult(disp_type, 0); }

int32_t view_ResetPictBridgePrintBefore_Off(QvEngineObject* root) {
    // The selection's guide, its arrows and the picture's mark leave the single image before
    // the print screen takes the panel.
    static const char* const kMarks[] = {kGuide, kBigArrow, kCenterIcon};
    play_log_inf("view_ResetPictBridgePrintBefore_Off max = ", sizeof kMarks / sizeof kMarks[0]);
    if (root == nullptr) root = stage_root();
    int32_t result = 0;
    for (const char* path : kMarks) {
        if (play_ShowStageObject(root, path, false) != 0) {
            play_log_err(5, 0);
            result = 1;
        }
    }
    return result;
}

namespace {
int32_t select_marks(QvEngineObject* root, uint32_t object, bool allowed) {
    if (!allowed) {
        return play_ShowStageObject(root, kCenterIcon, false) | play_ShowStageObject(root, kBigArrow, false) |
               play_ShowStageObject(root, kGuide, false);
    }
    return view_SetOsd_CenterIcon(root, object) | view_SetOsd_BigArrow(root) | view_SetOsd_SelectGuide(root);
}
}  // namespace

int32_t view_SetOSD_OneFrameResult(uint32_t disp_type, int32_t play_result) {
    QvEngineObject* root = stage_root();
    uint32_t object = play_GetCurObject();
    const FileCtrlObjectInfo* info = play_GetObjectInfo(object);
    // The card's information: the picture's own in the cache, else the playback's copy of the
    // medium's state (APP_IsNoMediaInfo answers 1 while that copy says a medium is in).
    bool media_info = info != nullptr || APP_IsNoMediaInfo();
    bool content = play_GetDriveInfo()->totalFileNum != 0;
    // A medium without pictures leaves its message to the playback dialog screen.
    if (media_info && (info == nullptr || !content)) {
        view_HideOSD_OneFrame();
        return 0;
    }
    char list = view_OneFrameItemList(media_info, content, play_result);
    uint32_t items = disp_type == 1 ? view_OneFrameItemsOff(list) : view_OneFrameItems(list, disp_type == 17);
    if (info == nullptr) items &= ~(PLAY_ITEM_NUMBER | PLAY_ITEM_PROTECT | PLAY_ITEM_TOTAL | PLAY_ITEM_SELECT);
    register_one_osd();
    char number[16] = " ";
    char place[24] = " ";
    char select[24] = " ";
    uint32_t protect = 0;
    if (info != nullptr) {
        view_OneFrameNumberTexts(object, number, sizeof number, place, sizeof place);
        // While selecting: the mark of the picture; the protection as the selection would set it.
        uint32_t current = 0, marked = 0;
        protect = (info->attr & 1u) != 0 ? 1 : 0;
        if (evth_play_select_GetMode() == PLAY_SEL_PROTECT && evth_play_select_GetProtectState(&current, &marked, object) == 0) {
            protect = marked;
        }
        if (evth_play_select_GetMode() != PLAY_SEL_PROTECT) view_SelectMarkText(object, select, sizeof select);
    }
    auto shown = [items](uint32_t item, const char* text) { return (items & item) != 0 ? text : " "; };
    int32_t result = play_PutStageText(root, s_one_osd.number, shown(PLAY_ITEM_NUMBER, number));
    result |= play_PutStageText(root, s_one_osd.protect, shown(PLAY_ITEM_PROTECT, protect != 0 ? "Protected" : " "));
    result |= play_PutStageText(root, s_one_osd.select, disp_type != 1 ? shown(PLAY_ITEM_SELECT, select) : " ");
    result |= play_PutStageText(root, s_one_osd.select_off, disp_type == 1 ? shown(PLAY_ITEM_SELECT, select) : " ");
    result |= play_PutStageText(root, s_one_osd.total, shown(PLAY_ITEM_TOTAL, place));
    result |= play_PutStageText(root, s_one_osd.nocard, shown(PLAY_ITEM_NOCARD, "No card"));
    const char* media = view_MediaText();
    result |= play_PutStageText(root, s_one_osd.media, shown(PLAY_ITEM_MEDIA, media[0] != 0 ? media : " "));
    result |= play_PutStageText(root, s_one_osd.view, shown(PLAY_ITEM_VIEW, media[0] != 0 ? "PLAY" : " "));
    const char* state = view_StateMarkText();
    result |= play_PutStageText(root, s_one_osd.state, shown(PLAY_ITEM_STATE, state[0] != 0 ? state : " "));
    result |= view_SetOsd_HdrWarn((items & PLAY_ITEM_HDR) != 0 ? play_GetImageExifInfo(object) : nullptr, root, s_one_osd.hdr);
    result |= (items & PLAY_ITEM_BATTERY) != 0 ? put_battery(root, s_one_osd.battery)
                                               : play_PutStageText(root, s_one_osd.battery, " ");
    const char* quality = info != nullptr && (items & PLAY_ITEM_QUALITY) != 0 ? view_QualityText(info->kinds) : "";
    result |= put_shooting_data(root, disp_type, object, items, quality);
    // The key guide stands at the foot of the page without information (the information
    // page's foot holds the shooting data, the histogram page's its lines); the grid over the
    // pictures of both information pages.
    result |= put_key_guide(root, disp_type == 1 && (items & PLAY_ITEM_KEYGUIDE) != 0);
    result |= put_grid(root, disp_type != 17 && (items & PLAY_ITEM_GRID) != 0);
    // A picture that could not be drawn has no graphs: they stand empty.
    if (disp_type == 17) result |= view_SetOSD_Hist_Graphs((items & PLAY_ITEM_GRAPH) != 0 ? object : 0, root);
    // While selecting: the picture's mark in the middle, the big arrows and the guide's count.
    result |= select_marks(root, object, info != nullptr && (items & PLAY_ITEM_SELECT) != 0);
    result |= show_layout(root, true);
    if (result != 0) play_log_err(5, disp_type);
    return result != 0 ? 1 : 0;
}

// The grid over the picture: only in the review, with LV_GRID not off (1), and never over a
// panorama or a 3D picture, whose picture the grid's thirds do not fit.
bool view_IsGridShown() {
    uint8_t grid = 1;
    if (evth_Stg_GetValue(144, &grid) != 0) grid = 1;
    if (grid == 1 || app_PlayMng_GetMcrState() != PLAY_MCR_AREV) return false;
    if (play_GetPanoramaSizeClass() != 0) return false;
    uint32_t kind = 0;
    return play_Get3DKind(&kind) != 0 || kind == 0;
}
