// The optical-finder information screen as the recording scene shows it: the shots left,
// the battery, the shooting mode with its name, quality, image size, flash, focus and drive,
// and a warning line when no usable medium would take the picture. Each text is a string of
// the recording scene's table, with the values put in.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "app/capture/rec_expo.h"
#include "app/capture/rec_shoot.h"
#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif_haif.h"
#include "app/mode/mode_ctrl.h"
#include "app/stg/stg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/rec/rec.h"
#include "app/ui/rec/rec_local.h"
#include "app/ui/rec/rec_movie_ind.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "recsrv/src/recstrg/rec_strg.h"

namespace {

// The recording screen's scenarios (the finder's 0, the live view's 1: one scene) and the
// view type that only updates their objects.
constexpr int32_t kRecViewKind = 0, kRecViewKindLive = 1;
constexpr uint32_t kViewTypeUpdateObjects = 12;
// The scenes' top objects: the finder's information scene, its two graphic scenes, the
// mode-dial guide and the live view's scene.
constexpr uint32_t kObjectFinderInfo = 11511, kObjectGraphicH = 9895, kObjectGraphicV = 10702,
                   kObjectModeGuide = 9731, kObjectLiveView = 12918;
constexpr uint32_t kWhite = 1, kYellow = 6, kRed = 12;

// The recording scene's strings (gui/scenes/app_rec_snr.scene).
constexpr uint16_t kStrRemain = 1400, kStrBattery = 1401, kStrQuality = 1402, kStrSize = 1403, kStrFlash = 1404,
                   kStrFocus = 1405, kStrDrive = 1406, kStrBatteryNone = 1407;
constexpr uint16_t kStrNoCard = 1410, kStrCardUnusable = 1411, kStrCardFull = rec_view_kWarningCardFull;
// The shots-left marks: the full card (no shot left) and the wait of a card-drive change.
constexpr uint16_t kStrRemainFull = 1427, kStrRemainWait = 1428;
// One shot left where an HDR shot needs two pictures.
constexpr uint16_t kStrRemainHdrFull = 1429;
// The mode-dial guide's hint with the menu item that turns the guide off.
constexpr uint16_t kStrGuideHint = 1719, kStrGuideItem = 394;
// The recognised scenes of setting 197 (2-9) by name.
constexpr uint16_t kStrSceneFirst = 1730, kStrDefocusOn = 1808;
// The AF area line: the area's name, or the local area with its AF point.
// The areas the menu offers are named with the menu's own value texts, so that the screen and
// the menu call an area alike: the contrast method's multi point and centre, the phase
// method's wide area and spot.
constexpr uint16_t kStrAfArea = 1740, kStrAfAreaMulti = 516, kStrAfAreaCenter = 517, kStrAfAreaWide = 519,
                   kStrAfAreaSpot = 520, kStrAfAreaFlexSpot = 518, kStrAfAreaLocal = 1744;
// The application status bit that tells the drive change's wait mark is shown.
constexpr uint32_t kAppStatusSandGrass = 0x2000;
constexpr uint16_t kStrUnknown = 1419;
// The mount kind of a medium that is not ready yet.
constexpr uint8_t kMountKindWait = 3;
// The temperature warning the movie screen shows too (its scene's string).
constexpr uint16_t kStrThermal = 2185;
// The medium, the mount mark, the stabiliser, the flash and the manual mode's metering.
constexpr uint16_t kStrMediaVx = 1750, kStrMediaSd = 1751, kStrMediaUnusable = 1752, kStrMediaNone = 1745,
                   kStrRemainMount = 1754;
constexpr uint16_t kStrStabiliserOn = 1755, kStrStabiliserOff = 1756, kStrStabiliserShake = 1757,
                   kStrStabiliserScale = 1758;
constexpr uint16_t kStrFlashMeter = 1774;
constexpr uint16_t kStrFlashCharged = 1759, kStrFlashCharging = 1760, kStrFlashComp = 1761, kStrFlashFar = 1762,
                   kStrFlashNear = 1767;
constexpr uint16_t kStrMetered = 1763, kStrMeteredNone = 1764, kStrMeteredUnder = 1765, kStrMeteredOver = 1766;
constexpr uint16_t kStrMetering = 1408, kStrToneLifter = 1409, kStrAutoHdr = 1413, kStrEv = 1414, kStrAeLock = 1415,
                   kStrLevel = 1416, kStrEvStep = 1417;
// The names the settings scene gives metering (multi, centre, spot) and off / auto.
constexpr uint16_t kStrMeteringMulti = 965, kStrOff = 968;
constexpr uint16_t kStrExpComp = 1480, kStrAfPoint = 1481, kStrFlexSpot = 1482, kStrMagnified = 1720, kStrExpScale = 1721;
constexpr uint16_t kStrShutterAperture = 1418, kStrAperture = 1426;
constexpr uint16_t kStrMovieRec = 1700, kStrMovieName = 1701;
constexpr uint16_t kStrWb = 1705, kStrWbTemp = 1707, kStrWbShift = 1708;
// The white-balance names of the settings scene: auto, the six presets, custom.
constexpr uint16_t kStrWbAuto = 2266, kStrWbDaylight = 2251, kStrWbCustom = 2258;
// ISO: automatic and 200 .. 12800 in steps of 8 of setting 24 from 56, strings 952 onwards.
constexpr uint16_t kStrIsoAuto = 952;

struct ValueName {
    uint8_t value;
    uint16_t string;
};
// The shooting modes of setting 180: the large letter, the name and what the mode-dial guide
// says of the mode; a value without a row is one of the scene selection's.
struct ModeName {
    uint8_t value;
    uint16_t letter;
    uint16_t name;
    uint16_t description;
};
constexpr ModeName kModes[] = {{1, 1420, 1430, 1710},  {2, 1421, 1431, 1711},  {3, 1422, 1432, 1712},
                               {4, 1423, 1433, 1713},  {16, 1424, 1434, 1714}, {17, 1424, 1435, 1715},
                               {64, 1424, 1436, 1716}, {80, 1813, 1814, 1815}, {57, 1816, 1817, 1815}};
constexpr ModeName kModeScene = {0, 1425, 1437, 1717};
const ModeName& mode_names(uint8_t mode) {
    for (const ModeName& m : kModes)
        if (m.value == mode) return m;
    return kModeScene;
}
constexpr ValueName kQualities[] = {{2, 1440}, {4, 1441}, {6, 1442}, {7, 1443}};
constexpr ValueName kSizes[] = {{21, 1444}, {22, 1445}, {23, 1446}, {25, 1447}, {26, 1448}, {27, 1449}};
constexpr ValueName kFlashes[] = {{1, 1450}, {16, 1451}, {17, 1452}, {18, 1453}, {19, 1454}};
constexpr ValueName kAfModes[] = {{17, 1455}, {18, 1456}};
// The picture styles of setting 57 (MOOD_STYLE) by their menu names.
constexpr ValueName kMoodStyles[] = {{16, 522}, {32, 523}, {64, 524}, {80, 525}, {160, 526}, {96, 527}};
constexpr uint16_t kStrMoodStyle = 1746;
constexpr uint16_t kStrManualFocus = 1457;
constexpr ValueName kDrives[] = {{16, 1460}, {32, 1461}, {48, 1462}, {80, 1463}, {96, 1464}, {112, 1465}, {192, 1466}};

template <size_t N>
uint16_t name_of(const ValueName (&rows)[N], uint8_t value) {
    for (const ValueName& r : rows)
        if (r.value == value) return r.string;
    return kStrUnknown;
}

uint8_t stg(int32_t id) {
    uint8_t value = 0;
    if (STG_GetValue(0, static_cast<uint32_t>(id), &value) != STG_OK) return 0;
    return value;
}

// The direct live view's magnified level (0 off, 1-3).
uint8_t zoom_level() {
    uint8_t level = 0;
    app_Rec_GetZoomPos(nullptr, nullptr, &level);
    return level;
}

// The shutter speeds and apertures of the display codes: code B and code A count the rows of
// the exposure step's table (third or half steps) from 30 s and from F1.0; rows past the
// lists have no value to show.
constexpr const char* kShutterThirds[] = {
    "30\"", "25\"", "20\"", "15\"", "13\"", "10\"", "8\"", "6\"", "5\"", "4\"", "3.2\"", "2.5\"", "2\"", "1.6\"",
    "1.3\"", "1\"", "0.8\"", "0.6\"", "0.5\"", "0.4\"", "0.3\"", "1/4", "1/5", "1/6", "1/8", "1/10", "1/13", "1/15",
    "1/20", "1/25", "1/30", "1/40", "1/50", "1/60", "1/80", "1/100", "1/125", "1/160", "1/200", "1/250", "1/320",
    "1/400", "1/500", "1/640", "1/800", "1/1000", "1/1250", "1/1600", "1/2000", "1/2500", "1/3200", "1/4000",
    "1/5000", "1/6400", "1/8000"};
constexpr const char* kShutterHalves[] = {
    "30\"", "20\"", "15\"", "10\"", "8\"", "6\"", "4\"", "3\"", "2\"", "1.5\"", "1\"", "0.7\"", "0.5\"", "0.3\"",
    "1/4", "1/6", "1/8", "1/10", "1/15", "1/20", "1/30", "1/45", "1/60", "1/90", "1/125", "1/180", "1/250",
    "1/350", "1/500", "1/750", "1/1000", "1/1500", "1/2000", "1/3000", "1/4000", "1/6000", "1/8000"};
constexpr const char* kApertureThirds[] = {"1.0", "1.1", "1.2", "1.4", "1.6", "1.8", "2.0", "2.2", "2.5", "2.8", "3.2",
                                           "3.5", "4.0", "4.5", "5.0", "5.6", "6.3", "7.1", "8.0", "9.0", "10", "11",
                                           "13",  "14",  "16",  "18",  "20",  "22",  "25",  "29",  "32"};
constexpr const char* kApertureHalves[] = {"1.0", "1.2", "1.4", "1.7", "2.0", "2.4", "2.8", "3.5", "4.0", "4.5", "5.6",
                                           "6.7", "8.0", "9.5", "11",  "13",  "16",  "19",  "22",  "27",  "32"};
static_assert(sizeof kShutterThirds / sizeof kShutterThirds[0] == 55 && sizeof kShutterHalves / sizeof kShutterHalves[0] == 37,
              "30 s to 1/8000 s in thirds and halves");
static_assert(sizeof kApertureThirds / sizeof kApertureThirds[0] == 31 &&
                  sizeof kApertureHalves / sizeof kApertureHalves[0] == 21,
              "F1.0 to F32 in thirds and halves");

template <size_t N>
const char* exposure_value(const char* const (&values)[N], uint16_t code, uint16_t first) {
    if (code < first || static_cast<size_t>(code - first) >= N) return nullptr;
    return values[code - first];
}

// The path ids of the information screen's texts, registered once.
struct InfoIds {
    uint32_t remain, battery, mode, mode_name, quality, size, flash, focus, drive, warning, adjust, wb, iso, metering,
        tone, ev, ael, exposure, guide_title, guide, guide_hint, af_area, media, stabiliser, flash_comp, flash_state, shutter_scale, aperture_scale,
        lv_adjust, lv_af_area, movie_counter, style;
};
const InfoIds& info_ids() {
    static const InfoIds ids = {
        DRAW_OSD_RegisterPath("_qvroot.recinfon.Remain"),   DRAW_OSD_RegisterPath("_qvroot.recinfon.Battery"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.Mode"),     DRAW_OSD_RegisterPath("_qvroot.recinfon.ModeName"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.Quality"),  DRAW_OSD_RegisterPath("_qvroot.recinfon.Size"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.Flash"),    DRAW_OSD_RegisterPath("_qvroot.recinfon.Focus"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.Drive"),    DRAW_OSD_RegisterPath("_qvroot.recinfon.Warning"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.Adjust"),   DRAW_OSD_RegisterPath("_qvroot.recinfon.Wb"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.Iso"),      DRAW_OSD_RegisterPath("_qvroot.recinfon.Metering"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.Tone"),     DRAW_OSD_RegisterPath("_qvroot.recinfon.Ev"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.Ael"),      DRAW_OSD_RegisterPath("_qvroot.recinfon.Exposure"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.GuideTitle"), DRAW_OSD_RegisterPath("_qvroot.recinfon.Guide"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.GuideHint"), DRAW_OSD_RegisterPath("_qvroot.recinfon.AfArea"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.Media"),    DRAW_OSD_RegisterPath("_qvroot.recinfon.Stabiliser"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.FlashComp"), DRAW_OSD_RegisterPath("_qvroot.recinfon.FlashState"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.ShutterScale"), DRAW_OSD_RegisterPath("_qvroot.recinfon.ApertureScale"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.LvAdjust"), DRAW_OSD_RegisterPath("_qvroot.recinfon.LvAfArea"),
        DRAW_OSD_RegisterPath("_qvroot.recinfon.MovieCounter"), DRAW_OSD_RegisterPath("_qvroot.recinfon.Style"),
    };
    return ids;
}

// The live view's soft-key guide at its foot: the bar, each key's cap, text and the dial's.
struct KeyGuideIds {
    uint32_t guide, caps[3], cap_texts[3], texts[3], dial;
};
const KeyGuideIds& key_guide_ids() {
    static const KeyGuideIds ids = {
        DRAW_OSD_RegisterPath("_qvroot.reclvn.KeyGuide"),
        {DRAW_OSD_RegisterPath("_qvroot.reclvn.KeyGuide.MenuCap"), DRAW_OSD_RegisterPath("_qvroot.reclvn.KeyGuide.DelCap"),
         DRAW_OSD_RegisterPath("_qvroot.reclvn.KeyGuide.SetCap")},
        {DRAW_OSD_RegisterPath("_qvroot.reclvn.KeyGuide.MenuCapText"),
         DRAW_OSD_RegisterPath("_qvroot.reclvn.KeyGuide.DelCapText"),
         DRAW_OSD_RegisterPath("_qvroot.reclvn.KeyGuide.SetCapText")},
        {DRAW_OSD_RegisterPath("_qvroot.reclvn.KeyGuide.MenuText"), DRAW_OSD_RegisterPath("_qvroot.reclvn.KeyGuide.DelText"),
         DRAW_OSD_RegisterPath("_qvroot.reclvn.KeyGuide.SetText")},
        DRAW_OSD_RegisterPath("_qvroot.reclvn.DialGuide"),
    };
    return ids;
}

// What a draw puts on the panel, folded into one word (FNV-1a over the objects' texts,
// colours and alignments and the histogram's bins). The idle states' tick draws "dry" (the
// same code, nothing reaching the scene) and compares the word with the last real draw's, so
// that a screen where nothing moved is neither drawn again nor re-enters its draw state.
struct ViewDigest {
    uint64_t value = 1469598103934665603ull;
    void add(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    }
    void add_word(uint32_t word) { add(&word, sizeof word); }
};
ViewDigest* s_digest = nullptr;  // the draw under way, folded as it goes
bool s_dry = false;              // a probe: nothing is drawn, no side effect is kept
uint64_t s_drawn_digest = 0;     // the panel's last real draw
bool s_drawn_known = false;      // false after a clear or another screen's draw on the panel
// The finder's and the live view's scenes as the last update of the scenario objects left
// them (hidden) until a layout of theirs is drawn.
bool s_finder_scene_hidden = false, s_live_scene_hidden = false;

int32_t put_text(QvEngineObject* root, uint32_t id, const uint16_t* text, uint32_t colour, uint32_t align = 1) {
    static const uint16_t kEmpty[] = {' ', 0};
    if (s_digest != nullptr) {
        s_digest->add_word(id);
        for (const uint16_t* c = text != nullptr ? text : kEmpty; *c != 0; ++c) s_digest->add(c, sizeof *c);
        s_digest->add_word(colour);
        s_digest->add_word(align);
    }
    if (s_dry) return 0;
    DrawOsdTextReq request{};
    request.root = root;
    request.object_id = id;
    request.text = text != nullptr ? text : kEmpty;
    request.colour = colour;
    request.horizontal = align;
    return DRAW_OSD_SetText(&request);
}

// A string with its value put in: the value's own string, or a number.
int32_t put_format(QvEngineObject* root, uint32_t id, uint16_t format, const char* value, uint32_t colour,
                   uint32_t align = 1) {
    uint16_t text[96] = {};
    if (DRAW_OSD_FormatStringAscii(format, value, "", "", sizeof text, text) != 0) return 1;
    return put_text(root, id, text, colour, align);
}
int32_t put_named(QvEngineObject* root, uint32_t id, uint16_t format, uint16_t value_string) {
    const uint16_t* value = DRAW_OSD_GetString(value_string, 1);
    char ascii[48] = {};
    for (size_t i = 0; value != nullptr && value[i] != 0 && i + 1 < sizeof ascii; ++i) {
        ascii[i] = value[i] < 0x80 ? static_cast<char>(value[i]) : '?';
    }
    return put_format(root, id, format, ascii, kWhite);
}

// The shots left as the screen shows them: the capture storage's display count, 9999 at most.
uint32_t shots_left() {
    uint32_t remain = REC_STRG_GetRemainDisp();
    return remain > 9999 ? 9999 : remain;
}

// Exposure compensation as the screen shows it: thirds of a stop from code 0x80, "+1.3", "-0.7".
void exp_comp_text(uint8_t code, char* out, size_t size) {
    int32_t thirds = (static_cast<int32_t>(code) - 0x80) / 8;
    int32_t magnitude = thirds < 0 ? -thirds : thirds;
    static const char* const kFractions[3] = {"0", "3", "7"};
    std::snprintf(out, size, "%s%d.%s", thirds > 0 ? "+" : thirds < 0 ? "-" : "", magnitude / 3, kFractions[magnitude % 3]);
}

// The exposure scale of the graphic displays: thirds of a stop from -2 to +2 (13 places, the
// whole stops by their numbers), the compensation's place in brackets: "-2..-1..0.[.]+1..+2".
// The places are marked by the bits of `marked` (bit i the i-th of the 13); `under` and `over`
// put the end marks "<" and ">" before and after the scale.
void exposure_scale_marks(uint32_t marked, bool under, bool over, char* out, size_t size) {
    static const char* const kPlaces[13] = {"-2", ".", ".", "-1", ".", ".", "0", ".", ".", "+1", ".", ".", "+2"};
    size_t n = 0;
    out[0] = 0;
    auto add = [&](const char* format, const char* text) {
        int written = std::snprintf(out + n, size - n, format, text);
        if (written < 0 || static_cast<size_t>(written) >= size - n) return false;
        n += static_cast<size_t>(written);
        return true;
    };
    if (under && !add("%s", "<")) return;
    for (uint32_t i = 0; i < 13; ++i)
        if (!add((marked >> i & 1) != 0 ? "[%s]" : "%s", kPlaces[i])) return;
    if (over) add("%s", ">");
}
void exposure_scale_text(uint8_t code, char* out, size_t size) {
    const bool on_scale = code >= 0x50 && code <= 0xB0 && (code - 0x50) % 8 == 0;
    exposure_scale_marks(on_scale ? 1u << ((code - 0x50) / 8) : 0u, false, false, out, size);
}

// The white balance of setting 29 as the screen shows it: the mode from the high nibble and,
// for the six presets, the fine-tune step from the low nibble: 13 marks for nibbles 3-15
// (step nibble - 9); a nibble below 3 has no mark. 240 and above show the colour temperature
// (setting 48 in hundreds of kelvin), 160 and 208 the custom balance.
void wb_text(uint8_t value, char* out, size_t size) {
    const uint16_t* name = nullptr;
    uint8_t mode = value & 0xF0;
    if (value >= 240) {
        char kelvin[16];
        std::snprintf(kelvin, sizeof kelvin, "%u", stg(48) * 100u);
        uint16_t text[48] = {};
        if (DRAW_OSD_FormatStringAscii(kStrWbTemp, kelvin, "", "", sizeof text, text) == 0) name = text;
        size_t i = 0;
        for (; name != nullptr && name[i] != 0 && i + 1 < size; ++i) out[i] = static_cast<char>(name[i] < 0x80 ? name[i] : '?');
        out[i] = 0;
        return;
    }
    uint16_t string = mode == 16                     ? kStrWbAuto
                      : mode >= 32 && mode <= 112    ? static_cast<uint16_t>(kStrWbDaylight + (mode - 32) / 16)
                      : mode == 160 || mode == 208   ? kStrWbCustom
                                                     : kStrUnknown;
    name = DRAW_OSD_GetString(string, 1);
    size_t i = 0;
    for (; name != nullptr && name[i] != 0 && i + 1 < size; ++i) out[i] = static_cast<char>(name[i] < 0x80 ? name[i] : '?');
    out[i] = 0;
    uint8_t nibble = value & 0x0F;
    if (mode < 32 || mode > 112 || nibble < 3) return;
    int32_t step = static_cast<int32_t>(nibble) - 9;
    if (step == 0) return;
    char shift[8];
    std::snprintf(shift, sizeof shift, "%+d", step);
    uint16_t text[48] = {};
    if (DRAW_OSD_FormatStringAscii(kStrWbShift, out, shift, "", sizeof text, text) != 0) return;
    for (i = 0; text[i] != 0 && i + 1 < size; ++i) out[i] = static_cast<char>(text[i] < 0x80 ? text[i] : '?');
    out[i] = 0;
}

uint16_t iso_string(uint8_t value) {
    if (value == 0) return kStrIsoAuto;
    if (value < 56 || value > 104 || (value - 56) % 8 != 0) return kStrUnknown;
    return static_cast<uint16_t>(kStrIsoAuto + 1 + (value - 56) / 8);
}

// The metering mode of setting 25: 1 multi segment, 2 centre weighted, 3 spot.
uint16_t metering_string(uint8_t value) {
    return value >= 1 && value <= 3 ? static_cast<uint16_t>(kStrMeteringMulti + value - 1) : kStrUnknown;
}

// The Tone Lifter line of settings 50-52: off; the lifter with its level (setting 51: 16 auto,
// 1-5 the levels); auto HDR with its exposure difference (setting 52: 32 auto, 33 onwards the
// steps of 1.0 to 6.0 EV).
int32_t put_tone_lifter(QvEngineObject* root, uint32_t id) {
    char value[24] = {};
    uint8_t mode = stg(STG_PARAM_ID_T_LIFT);
    if (mode == 16 || mode == 32) {
        uint8_t level = stg(mode == 16 ? STG_PARAM_ID_D_RANGE_TLR : STG_PARAM_ID_T_LIFT_HDR);
        static const struct {
            uint8_t value;
            const char* ev;
        } kHdrSteps[] = {{33, "1.0"}, {35, "2.0"}, {37, "3.0"}, {39, "4.0"}, {40, "5.0"}, {41, "6.0"}};
        const uint16_t* name = nullptr;
        uint16_t text[24] = {};
        if ((mode == 16 && level == 16) || (mode == 32 && level == 32)) {
            name = DRAW_OSD_GetString(kStrWbAuto, 1);
        } else if (mode == 16 && level >= 1 && level <= 5) {
            char digit[4];
            std::snprintf(digit, sizeof digit, "%u", level);
            if (DRAW_OSD_FormatStringAscii(kStrLevel, digit, "", "", sizeof text, text) == 0) name = text;
        } else if (mode == 32) {
            for (const auto& step : kHdrSteps)
                if (step.value == level && DRAW_OSD_FormatStringAscii(kStrEvStep, step.ev, "", "", sizeof text, text) == 0)
                    name = text;
        }
        if (name == nullptr) name = DRAW_OSD_GetString(kStrUnknown, 1);
        for (size_t i = 0; name != nullptr && name[i] != 0 && i + 1 < sizeof value; ++i) {
            value[i] = name[i] < 0x80 ? static_cast<char>(name[i]) : '?';
        }
        return put_format(root, id, mode == 16 ? kStrToneLifter : kStrAutoHdr, value, kWhite);
    }
    return put_named(root, id, kStrToneLifter, kStrOff);
}

// The AE lock mark: capture control's display record holds the lock (byte 188) and the
// manual-focus check mode (byte 153); the check's mode 2 shows it too, and outside the direct
// live view the lock itself.
bool ae_locked() {
    uint8_t record[224] = {};
    if (REC_CAM_GetDispCtrlInfo(record) != 0) return false;
    return record[153] == 2 || (stg(186) != 33 && record[188] == 1);
}

// The shutter speed and aperture capture control's display record holds (code B at byte 164,
// code A at byte 176, 16 bits each); a code with no value draws nothing of its part.
// `aperture_only`: the aperture alone, as the movie screen shows it.
int32_t draw_exposure(QvEngineObject* root, uint32_t id, bool aperture_only = false) {
    uint8_t record[REC_CAM_DISP_INFO_SIZE] = {};
    const char* shutter = nullptr;
    const char* aperture = nullptr;
    if (REC_CAM_GetDispCtrlInfo(record) == 0) {
        bool halves = stg(STG_PARAM_ID_EXPOSUER_STEP) == 1;
        uint16_t code_b = static_cast<uint16_t>(record[164] | record[165] << 8);
        uint16_t code_a = static_cast<uint16_t>(record[176] | record[177] << 8);
        if (!aperture_only) {
            shutter = halves ? exposure_value(kShutterHalves, code_b, REC_EXPO_CODE_B_FIRST)
                             : exposure_value(kShutterThirds, code_b, REC_EXPO_CODE_B_FIRST);
        }
        aperture = halves ? exposure_value(kApertureHalves, code_a, REC_EXPO_CODE_A_FIRST)
                          : exposure_value(kApertureThirds, code_a, REC_EXPO_CODE_A_FIRST);
    }
    if (shutter != nullptr && aperture != nullptr) {
        uint16_t text[48] = {};
        if (DRAW_OSD_FormatStringAscii(kStrShutterAperture, shutter, aperture, "", sizeof text, text) != 0) return 1;
        return put_text(root, id, text, kWhite, 4);
    }
    if (aperture != nullptr) return put_format(root, id, kStrAperture, aperture, kWhite, 4);
    if (shutter != nullptr) {
        uint16_t text[16] = {};
        if (DRAW_OSD_WidenText(shutter, text) != 0) return 1;
        return put_text(root, id, text, kWhite, 4);
    }
    return put_text(root, id, nullptr, kWhite, 4);
}

// ---- the indicators of the information lines ---------------------------------------------------

bool rec_mode_pasm() { return app_Rec_IsPASM(app_Rec_GetRecMode()) != 0; }

RecIndicator indicator(uint16_t string, uint32_t colour = kWhite, uint8_t blink = 0, const char* value = "") {
    RecIndicator r{};
    r.string = string;
    std::snprintf(r.value, sizeof r.value, "%s", value);
    r.colour = colour;
    r.blink = blink;
    return r;
}

// The ASCII form of a string of the table (its value names are plain English).
void ascii_of(uint16_t string, char* out, size_t size) {
    const uint16_t* text = DRAW_OSD_GetString(string, 1);
    size_t i = 0;
    for (; text != nullptr && text[i] != 0 && i + 1 < size; ++i) out[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    out[i] = 0;
}

int32_t put_indicator(QvEngineObject* root, uint32_t id, const RecIndicator& r, uint32_t align = 1) {
    if (r.string == 0 || (r.blink != 0 && !app_Rec_BlinkPhaseOn())) return put_text(root, id, nullptr, kWhite, align);
    if (r.value[0] == 0) return put_text(root, id, DRAW_OSD_GetString(r.string, 1), r.colour, align);
    return put_format(root, id, r.string, r.value, r.colour, align);
}

// The shutter speed capture control's display record holds, or none when the companion
// reports no exposure (the code past the step's table, or the "none" code after a reset).
const char* shutter_of(const uint8_t* record) {
    uint16_t code_b = static_cast<uint16_t>(record[164] | record[165] << 8);
    return stg(STG_PARAM_ID_EXPOSUER_STEP) == 1 ? exposure_value(kShutterHalves, code_b, REC_EXPO_CODE_B_FIRST)
                                                 : exposure_value(kShutterThirds, code_b, REC_EXPO_CODE_B_FIRST);
}

// The drive the camera records on: the SD slot's when its card is the mounted medium.
uint8_t medium_drive() { return APP_IsMountType2() ? 1 : 0; }

// The medium's drive information as one drawing of the information sees it: asked of the file
// server once for the drawing (each ask is a request with its two trace records, and the
// check at every tick draws the information dry), so that the warning, the count and the
// medium's mark of one drawing read the same state. Outside a drawing each ask goes to the
// file server.
struct DriveView {
    bool taken = false;
    int32_t result = 0;
    FileCtrlDriveInfo info{};
};
DriveView* s_drive_view = nullptr;

int32_t medium_drive_info(FileCtrlDriveInfo* out) {
    if (s_drive_view == nullptr) return FILE_CTRL_GetDriveInfo(medium_drive(), out);
    if (!s_drive_view->taken) {
        s_drive_view->result = FILE_CTRL_GetDriveInfo(medium_drive(), &s_drive_view->info);
        s_drive_view->taken = true;
    }
    *out = s_drive_view->info;
    return s_drive_view->result;
}

// A drawing's one reading of the display language, for as long as the drawing runs.
class LanguageHold {
public:
    LanguageHold() { DRAW_OSD_HoldLanguage(); }
    ~LanguageHold() { DRAW_OSD_ReleaseLanguage(); }
    LanguageHold(const LanguageHold&) = delete;
    LanguageHold& operator=(const LanguageHold&) = delete;
};

// A drawing's one view of the drive, for as long as the drawing runs.
class DriveViewScope {
public:
    DriveViewScope() : outer_(s_drive_view) {
        if (outer_ == nullptr) s_drive_view = &view_;
    }
    ~DriveViewScope() {
        if (outer_ == nullptr) s_drive_view = nullptr;
    }
    DriveViewScope(const DriveViewScope&) = delete;
    DriveViewScope& operator=(const DriveViewScope&) = delete;

private:
    DriveView* outer_;
    DriveView view_;
};

// A drive change or a mount under way: the card is coming, not missing, and the count's place
// says so ("[Mount]", the wait) while the medium's own place and the warning stay empty.
bool medium_pending() {
    const RecModel& m = rec_model();
    return m.drive_change == 1 || m.mounting == 1 || APP_GetMountType() == kMountKindWait;
}

RecIndicator media_indicator() {
    FileCtrlDriveInfo drive{};
    if (medium_drive_info(&drive) != 0 || drive.mount == 0) {
        return medium_pending() ? indicator(0) : indicator(kStrMediaNone, kRed);
    }
    if (drive.mount != 1) return indicator(kStrMediaUnusable, kRed);
    return indicator(APP_IsMountType2() ? kStrMediaSd : kStrMediaVx);
}

RecIndicator remain_indicator() {
    const RecModel& m = rec_model();
    // The wait of a drive change and of a mount stand before every count; a medium of mount
    // kind 3 (being made ready) shows the wait too.
    if (m.drive_change == 1 || APP_GetMountType() == kMountKindWait) return indicator(kStrRemainWait);
    if (m.mounting == 1) return indicator(kStrRemainMount);
    const uint16_t warning = rec_view_MediumWarning();
    if (warning == kStrNoCard) return indicator(0);
    if (warning == kStrCardFull) return indicator(kStrRemainFull);
    if (warning != 0) return indicator(kStrRemain, kWhite, 0, "----");
    // One shot left is not enough for an HDR shot at P, A, S or M (the lifter's HDR takes two).
    const uint8_t rec_mode = app_Rec_GetRecMode();
    if (shots_left() == 1 && rec_mode >= 1 && rec_mode <= 4 && stg(STG_PARAM_ID_T_LIFT) == 32)
        return indicator(kStrRemainHdrFull);
    char number[16];
    std::snprintf(number, sizeof number, "%u", shots_left());
    return indicator(kStrRemain, kWhite, 0, number);
}

RecIndicator stabiliser_indicator() {
    uint8_t record[REC_CAM_DISP_INFO_SIZE] = {};
    if (REC_CAM_GetDispCtrlInfo(record) != 0) return indicator(kStrStabiliserOff);
    const uint8_t scale = record[216], warning = record[217];
    const bool off = stg(STG_PARAM_ID_SUPER_CALMFRAME) == 1 || shutter_of(record) == nullptr;
    if (warning == 2) return indicator(kStrStabiliserShake, kRed, 1);
    if (off) return indicator(kStrStabiliserOff);
    // The shake scale: one bar a step, all five blinking at the stabiliser's limit.
    if (scale == 7) return indicator(kStrStabiliserScale, kYellow, 1, "|||||");
    if (scale >= 1 && scale <= 5) {
        char bars[8] = {};
        for (uint8_t i = 0; i < scale; ++i) bars[i] = '|';
        return indicator(kStrStabiliserScale, kWhite, 0, bars);
    }
    return indicator(kStrStabiliserOn);
}

// The flash has no place while Grin Trigger is on and at the positions without a flash.
bool flash_hidden() {
    const uint8_t mode = app_Rec_GetRecMode();
    return stg(STG_PARAM_ID_GRIN_TRIGGER) == 16 || mode == 56 || mode == 96;
}

RecIndicator flash_indicator() {
    if (flash_hidden()) return indicator(0);
    char name[32];
    ascii_of(name_of(kFlashes, stg(STG_PARAM_ID_FLASH_MODE)), name, sizeof name);
    return indicator(kStrFlash, kWhite, 0, name);
}

RecIndicator flash_state_indicator() {
    uint8_t record[REC_CAM_DISP_INFO_SIZE] = {};
    if (flash_hidden() || stg(STG_PARAM_ID_FLASH_MODE) == 1 || REC_CAM_GetDispCtrlInfo(record) != 0) return indicator(0);
    // The flash metering beyond the flash's range: a byte below 72 at the far end, above 184
    // (255 none metered) at the near end.
    for (uint32_t i = 200; i < 208; ++i) {
        if (record[i] != 0 && record[i] < 72) return indicator(kStrFlashFar, kYellow);
    }
    for (uint32_t i = 200; i < 208; ++i) {
        if (record[i] > 184) return indicator(kStrFlashNear, kYellow);
    }
    const uint8_t charge = record[209];
    return indicator(charge == 1 ? kStrFlashCharged : charge == 2 ? kStrFlashCharging : 0);
}

RecIndicator flash_comp_indicator() {
    if (flash_hidden() || stg(STG_PARAM_ID_FLASH_MODE) == 1) return indicator(0);
    char value[16];
    exp_comp_text(stg(STG_PARAM_ID_FLASH_COMPENS), value, sizeof value);
    return indicator(kStrFlashComp, kWhite, 0, value);
}

// The flash metering on the graphic display's scale: a mark for each flash indicator byte that
// holds one (bytes 200-207; 72 and 184 the scale's ends), blinking at 0 for 255 (none
// metered), the end mark of its side blinking beyond the ends; empty with the flash off or
// hidden, or no byte set.
RecIndicator flash_marks_indicator() {
    uint8_t record[REC_CAM_DISP_INFO_SIZE] = {};
    if (flash_hidden() || stg(STG_PARAM_ID_FLASH_MODE) == 1 || REC_CAM_GetDispCtrlInfo(record) != 0) return indicator(0);
    uint32_t marked = 0, blinking = 0;
    bool under = false, over = false, any = false;
    for (uint32_t i = 200; i < 208; ++i) {
        const uint8_t v = record[i];
        if (v == 0) continue;
        any = true;
        if (v == 255) {
            blinking |= 1u << 6;
        } else if (v < 72) {
            under = true;
        } else if (v > 184) {
            over = true;
        } else {
            // 72 to 184 over the 13 places: the ends exactly at 72 and 184.
            marked |= 1u << ((static_cast<uint32_t>(v) - 72) * 12 + 56) / 112;
        }
    }
    if (!any) return indicator(0);
    const bool phase = app_Rec_BlinkPhaseOn();
    char text[48];
    exposure_scale_marks(marked | (phase ? blinking : 0), under && phase, over && phase, text, sizeof text);
    return indicator(kStrFlashMeter, under || over ? kYellow : kWhite, 0, text);
}

// The first normal indicator byte: the metering against the exposure set at M.
uint8_t metered_value() {
    uint8_t record[REC_CAM_DISP_INFO_SIZE] = {};
    return REC_CAM_GetDispCtrlInfo(record) == 0 ? record[192] : 0;
}
// The graphic display's scale at M: up to three marks, one for each of the first three normal
// indicator bytes that holds a metered value (0 none), at its nearest third; a value beyond
// the scale (below 73, 184 and above) blinks the end mark of its side instead.
RecIndicator metered_scale_indicator() {
    uint8_t record[REC_CAM_DISP_INFO_SIZE] = {};
    if (REC_CAM_GetDispCtrlInfo(record) != 0 || record[192] == 0) return indicator(kStrMeteredNone);
    uint32_t marked = 0;
    bool under = false, over = false;
    for (uint32_t i = 192; i < 195; ++i) {
        const uint8_t v = record[i];
        if (v == 0) continue;
        if (v < 73) {
            under = true;
        } else if (v >= 184) {
            over = true;
        } else {
            marked |= 1u << std::min(12, std::max(0, (static_cast<int32_t>(v) - 0x50 + 4) / 8));
        }
    }
    const bool ends_shown = app_Rec_BlinkPhaseOn();
    char text[48];
    exposure_scale_marks(marked, under && ends_shown, over && ends_shown, text, sizeof text);
    return indicator(kStrExpScale, under || over ? kRed : kWhite, 0, text);
}
RecIndicator metered_indicator(bool graphic) {
    if (graphic) return metered_scale_indicator();
    const uint8_t v = metered_value();
    if (v == 0) return indicator(kStrMeteredNone);
    if (v < 73) return indicator(kStrMeteredUnder, kRed, 1);
    if (v >= 184) return indicator(kStrMeteredOver, kRed, 1);
    char text[48];
    exp_comp_text(v, text, sizeof text);
    return indicator(kStrMetered, kWhite, 0, text);
}

// The graphic display's shutter-speed and aperture scales: the value's place among nine on
// the step's range, between the range's ends ("30\" ----|---- 8000", "F1.0 --|------ F32");
// yellow while the control dial's guide names it. No value reported: nothing.
template <size_t N>
RecIndicator scale_indicator(const char* const (&)[N], uint16_t code, uint16_t first, const char* low,
                             const char* high, bool guided) {
    if (code < first || static_cast<size_t>(code - first) >= N) return indicator(0);
    constexpr size_t kPlaces = 9;
    const size_t at = (static_cast<size_t>(code - first) * (kPlaces - 1) + (N - 1) / 2) / (N - 1);
    char text[24];
    int n = std::snprintf(text, sizeof text, "%s ", low);
    for (size_t i = 0; i < kPlaces && n > 0 && static_cast<size_t>(n) + 1 < sizeof text; ++i) text[n++] = i == at ? '|' : '-';
    std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " %s", high);
    return indicator(kStrExpScale, guided ? kYellow : kWhite, 0, text);
}
// The value the control-dial guide names (1 the shutter speed, 2 the aperture; 0 none): its
// timer's end resets the guide, whoever looks first (the idle's probe too, which then sees the
// panel changed).
uint8_t dial_guided() {
    RecModel& m = rec_model();
    if (m.dial_guide != 0 && app_Rec_DialGuideBlinkExpired()) m.dial_guide = 0;
    return m.dial_guide;
}
RecIndicator shutter_scale_indicator() {
    uint8_t record[REC_CAM_DISP_INFO_SIZE] = {};
    if (REC_CAM_GetDispCtrlInfo(record) != 0) return indicator(0);
    const uint16_t code = static_cast<uint16_t>(record[164] | record[165] << 8);
    const bool guided = dial_guided() == 1;
    return stg(STG_PARAM_ID_EXPOSUER_STEP) == 1
               ? scale_indicator(kShutterHalves, code, REC_EXPO_CODE_B_FIRST, "30\"", "8000", guided)
               : scale_indicator(kShutterThirds, code, REC_EXPO_CODE_B_FIRST, "30\"", "8000", guided);
}
RecIndicator aperture_scale_indicator() {
    uint8_t record[REC_CAM_DISP_INFO_SIZE] = {};
    if (REC_CAM_GetDispCtrlInfo(record) != 0) return indicator(0);
    const uint16_t code = static_cast<uint16_t>(record[176] | record[177] << 8);
    const bool guided = dial_guided() == 2;
    return stg(STG_PARAM_ID_EXPOSUER_STEP) == 1
               ? scale_indicator(kApertureHalves, code, REC_EXPO_CODE_A_FIRST, "F1.0", "F32", guided)
               : scale_indicator(kApertureThirds, code, REC_EXPO_CODE_A_FIRST, "F1.0", "F32", guided);
}

// The expanded display's magnification (setting 188: the whole times in the high nibble, the
// tenths in the low one, 1.1 to 10.0), empty while the display is not expanded.
RecIndicator lv_zoom_indicator() {
    if (rec_model().lv_zoom == 0) return indicator(0);
    const uint8_t zoom = stg(188);
    char value[8];
    std::snprintf(value, sizeof value, "%u.%u", static_cast<unsigned>(zoom >> 4), static_cast<unsigned>(zoom & 0x0F));
    return indicator(kStrMagnified, kYellow, 0, value);
}

// The line of the adjustment under way: the exposure update shows the compensation, the AF
// point adjustment the point or the spot's column and row, the direct live view's magnified
// display its magnification (levels 1-3: 1.0, 7.0 and 14.0 times); empty otherwise.
int32_t draw_adjust(QvEngineObject* root, uint32_t id, bool magnifier) {
    char value[24] = {};
    if (magnifier) {
        static const char* const kMagnification[4] = {nullptr, "1.0", "7.0", "14.0"};
        uint8_t level = zoom_level();
        if (level >= 1 && level <= 3) return put_format(root, id, kStrMagnified, kMagnification[level], kYellow);
    }
    switch (rec_model().disp_mode) {
        case 1:
            exp_comp_text(stg(2), value, sizeof value);
            return put_format(root, id, kStrExpComp, value, kYellow);
        case 2:
            if (stg(245) == 1) {
                std::snprintf(value, sizeof value, "%u", stg(27));
                return put_format(root, id, kStrAfPoint, value, kYellow);
            } else {
                uint8_t index = stg(219);
                if (index < 1 || index > 187) index = 94;
                std::snprintf(value, sizeof value, "%u, %u", (index - 1) % 17 + 1, (index - 1) / 17 + 1);
                return put_format(root, id, kStrFlexSpot, value, kYellow);
            }
        default: return put_text(root, id, nullptr, kWhite);
    }
}

// ---- which elements the live view draws ---------------------------------------------------------------

// The live view draws an element when its mask holds the bit of the display type: 1 the
// information display, 2 the one without information, 4 the graphic display; mask 0 never
// draws. The tables name every element of the live-view screens in walk order; this screen's
// lines stand for: 1 mode, 4 quality, 5 image size, 6 the medium (its mark and the warning
// line), 7 shots left, 8 battery, 10 the magnifier (its frame and level), 12 drive, 13 flash,
// 14 AF/MF, 15 AF area, 18 ISO, 19 metering, 20 flash compensation, 21 white balance, 22 Tone
// Lifter, 24 the AE lock, 25 and 26 shutter speed and aperture, 27 the exposure mark (the
// information display's compensation; at M the metered difference), 33 the flexible spot's
// frame, 34 the frame of the area the AF looks in, 36 the graphic display's exposure scale, 37
// its shutter-speed and aperture scales, 47 the AF illuminator's mark, 49 the recognised
// scene, 50 the stabiliser, 51 the sweep panorama's direction, 52 its guide while it is
// taken, 53 the exposure update's value, 54 the flexible spot's arrows and column and row, 55
// and 56 the aspect frame and its guide.
struct ElementRow {
    uint8_t element, mask;
};
// P, A, S and M.
constexpr ElementRow kPasmElements[] = {
    {0, 0},  {55, 7}, {56, 7}, {1, 7},  {4, 5},  {5, 5},  {7, 5},  {41, 5}, {42, 5}, {40, 0}, {6, 7},
    {8, 7},  {11, 1}, {12, 1}, {13, 1}, {14, 1}, {20, 1}, {19, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1},
    {21, 1}, {23, 1}, {22, 1}, {35, 7}, {24, 7}, {25, 7}, {26, 7}, {27, 7}, {36, 4}, {37, 4}, {3, 7},
    {45, 7}, {46, 7}, {47, 7}, {50, 5}, {29, 7}, {48, 5}, {39, 7}, {49, 0}, {44, 0}, {9, 0},  {2, 0},
    {10, 0}, {43, 7}, {33, 7}, {34, 7}, {32, 7}, {28, 0}, {30, 0}, {31, 0}, {38, 0}};
// The intelligent auto: no exposure settings of the user's (flash compensation, metering, AF
// area, ISO, white balance, style, Tone Lifter, the exposure mark and scales), the recognised
// scene and the scale numbers instead.
constexpr ElementRow kSmartAutoElements[] = {
    {0, 0},  {55, 7}, {56, 7}, {1, 7},  {4, 5},  {5, 5},  {7, 5},  {41, 5}, {42, 5}, {40, 0}, {6, 7},
    {8, 7},  {11, 1}, {12, 1}, {13, 1}, {14, 1}, {20, 0}, {19, 0}, {15, 0}, {16, 1}, {17, 1}, {18, 0},
    {21, 0}, {23, 0}, {22, 0}, {35, 7}, {24, 7}, {25, 7}, {26, 7}, {27, 0}, {36, 0}, {37, 0}, {3, 7},
    {45, 7}, {46, 7}, {47, 7}, {50, 5}, {29, 7}, {48, 5}, {39, 7}, {49, 7}, {44, 7}, {9, 0},  {2, 0},
    {10, 0}, {43, 7}, {33, 7}, {34, 7}, {32, 7}, {28, 0}, {30, 0}, {31, 0}, {38, 0}};
// The scene selection: no Grin Trigger, no flash compensation, metering, AF area, ISO, style or
// Tone Lifter.
constexpr ElementRow kSceneElements[] = {
    {0, 0},  {55, 7}, {56, 7}, {1, 7},  {4, 5},  {5, 5},  {7, 5},  {41, 5}, {42, 5}, {40, 0}, {6, 7},
    {8, 7},  {11, 1}, {12, 1}, {13, 1}, {14, 1}, {20, 0}, {19, 0}, {15, 0}, {16, 1}, {18, 0}, {21, 1},
    {23, 0}, {22, 0}, {35, 7}, {24, 7}, {25, 7}, {26, 7}, {27, 7}, {36, 4}, {37, 4}, {3, 7},  {45, 7},
    {46, 7}, {47, 7}, {50, 5}, {29, 7}, {48, 5}, {39, 7}, {49, 0}, {44, 0}, {9, 0},  {2, 0},  {10, 0},
    {43, 7}, {33, 7}, {34, 7}, {32, 7}, {28, 0}, {30, 0}, {31, 0}, {38, 0}};
// The other positions (auto, auto without flash, ...): no flash compensation, AF area, ISO or
// Tone Lifter.
constexpr ElementRow kDefaultElements[] = {
    {0, 0},  {55, 7}, {56, 7}, {1, 7},  {4, 5},  {5, 5},  {7, 5},  {41, 5}, {42, 5}, {40, 0}, {6, 7},
    {8, 7},  {11, 1}, {12, 1}, {13, 1}, {14, 1}, {20, 0}, {19, 1}, {15, 0}, {16, 1}, {17, 1}, {18, 0},
    {21, 1}, {23, 1}, {22, 0}, {35, 7}, {24, 7}, {25, 7}, {26, 7}, {27, 7}, {36, 4}, {37, 4}, {3, 7},
    {45, 7}, {46, 7}, {47, 7}, {50, 5}, {29, 7}, {48, 5}, {39, 7}, {49, 0}, {44, 0}, {9, 0},  {2, 0},
    {10, 0}, {43, 7}, {33, 7}, {34, 7}, {32, 7}, {28, 0}, {30, 0}, {31, 0}, {38, 0}};
// The panoramas: the panorama's size in the image size's place, no quality, drive, flash,
// flash compensation, AF area, ISO, Tone Lifter or scales.
constexpr ElementRow kPanoramaElements[] = {
    {55, 7}, {56, 7}, {1, 7},  {5, 5},  {7, 5},  {41, 5}, {42, 5}, {40, 0}, {6, 7},  {8, 7},
    {11, 1}, {14, 1}, {19, 1}, {21, 1}, {23, 1}, {24, 7}, {25, 7}, {26, 7}, {27, 7}, {3, 7},
    {45, 7}, {47, 7}, {50, 5}, {29, 7}, {48, 5}, {39, 7}, {43, 7}, {33, 7}, {32, 7}, {51, 7}};
// The sweep panorama while it is taken (state 394): its guide with the sweep's progress.
constexpr ElementRow kPanoramaCaptureElements[] = {{55, 7}, {24, 7}, {27, 7}, {3, 7}, {45, 7}, {52, 7}};
constexpr int32_t kStatePanoramaCapture = 394;
constexpr ElementRow kExposureElements[] = {{0, 0},  {55, 7}, {56, 7}, {25, 7}, {26, 7},
                                            {36, 4}, {37, 4}, {27, 7}, {53, 7}, {43, 7}};
constexpr ElementRow kAfPointElements[] = {{0, 0},  {55, 7}, {56, 7}, {8, 7},  {33, 7}, {24, 7},
                                           {25, 7}, {26, 7}, {27, 7}, {43, 7}, {54, 7}};
// The direct live view's magnified and exposure-adjustment layout: the battery and the
// magnifier (element 10, its frame and level).
constexpr ElementRow kLayout21Elements[] = {{0, 0}, {55, 7}, {8, 7}, {43, 7}, {2, 7}, {10, 7}};
constexpr uint8_t kElementMagnifier = 10;
constexpr uint8_t kElementMode = 1, kElementQuality = 4, kElementSize = 5, kElementMedium = 6, kElementRemain = 7,
                  kElementBattery = 8, kElementIso = 18, kElementDrive = 12, kElementWb = 21, kElementFlash = 13,
                  kElementFocus = 14, kElementExposure = 53, kElementFlexSpot = 54, kElementMetering = 19,
                  kElementToneLifter = 22, kElementAeLock = 24, kElementExpMark = 27, kElementExpScale = 36,
                  kElementShutter = 25, kElementAperture = 26, kElementAfArea = 15, kElementFlashComp = 20,
                  kElementStabiliser = 50, kElementScales = 37, kElementFocusFrames = 33, kElementAspect = 55,
                  kElementAspectGuide = 56, kElementThermal = 3, kElementScene = 49, kElementSpotCircle = 32,
                  kElementKeyGuide = 43, kElementMovieType = 41, kElementMovieSize = 42, kElementSound = 46,
                  kElementGrinGauge = 35, kElementPanoramaGuide = 51, kElementFocusArea = 34,
                  kElementPanoramaProgress = 52, kElementAfLamp = 47, kElementStyle = 23;

// The element's own rule beside its mask: metering and the picture style at P, A, S, M, the
// panoramas and the position 96; white balance there and in the scene selection; the drive while setting 3 can
// be chosen; the AF area and the focus frames unless the focus is manual (setting 19 = 32);
// the scales not in the panoramas.
bool element_rule(uint8_t element, uint8_t mode) {
    const bool pasm = mode >= 1 && mode <= 4;
    const bool panorama = mode == 57 || mode == 80;
    switch (element) {
        case kElementMetering:
        case kElementStyle: return pasm || panorama || mode == 96;
        case kElementWb: return pasm || panorama || mode == 96 || (mode >= 128 && mode <= 138);
        case kElementDrive: return STG_IsEnabled(STG_PARAM_ID_DRIVE_MODE) == 1;
        case kElementAfArea:
        case kElementFocusArea:
        case kElementFocusFrames: return rec_cmn_Setting(STG_PARAM_ID_AF_MF_DISP, 17) != 32;
        case kElementExpScale:
        case kElementScales: return !panorama;
        default: return true;
    }
}

// The finder's layouts draw by their group: 0 the information display at P, A, S and M (every
// line), 1 the information display at the other positions (no metering, AF area, white
// balance, Tone Lifter, ISO, exposure scales), 2 the graphic display (the scales, Tone Lifter
// and ISO again, no metering, AF area or white balance), 3 the display without information
// (the medium only). Rows {element of the live view's tables, the finder's own element}; an
// element with no row (the AE lock, the adjustment line) is drawn in every group.
struct FinderRow {
    uint8_t element, finder;
};
constexpr FinderRow kFinderElements[] = {{1, 1},   {4, 2},   {5, 3},   {6, 4},   {7, 5},   {8, 6},   {19, 7},
                                         {12, 8},  {14, 9},  {15, 10}, {21, 11}, {22, 12}, {18, 14}, {13, 15},
                                         {25, 18}, {26, 19}, {27, 20}, {36, 20}, {50, 22}, {37, 23}};
bool finder_group_draws(uint8_t group, uint8_t id) {
    const bool other = id <= 6 || id == 8 || id == 9 || id == 15 || (id >= 18 && id <= 22);
    switch (group) {
        case 0: return id != 23;  // the scales are the graphic display's
        case 1: return other;
        case 2: return other || id == 12 || id == 14 || id == 16 || id == 17 || (id >= 23 && id <= 25);
        default: return id == 4;
    }
}

// The elements a movie recording draws (the listener in one of the movie states): the aspect
// frame, the movie's size, time left and format, the medium, the battery, white balance,
// picture style, the AE lock, the temperature warning, the media database and the sound.
constexpr uint8_t kMovieElements[] = {55, 42, 40, 41, 6, 8, 21, 23, 24, 3, 45, 46};
constexpr int32_t kMovieStateFirst = 461, kMovieStateLast = 478;
bool movie_state() {
    const int32_t state = evth_GetNowState(APP_TYPE_REC);
    return state >= kMovieStateFirst && state <= kMovieStateLast;
}
bool movie_element(uint8_t element) {
    return std::find(std::begin(kMovieElements), std::end(kMovieElements), element) != std::end(kMovieElements);
}

struct ElementFilter {
    bool live;  // false: the finder's information screen, drawn by its group
    bool movie;  // a movie state: only the movie's elements
    uint8_t bit;
    const ElementRow* rows;
    size_t count;
    uint8_t finder_group;
    uint8_t mode;  // the mode dial the table was chosen by
    template <size_t N>
    void use(const ElementRow (&table)[N]) {
        rows = table;
        count = N;
    }
    bool draws(uint8_t element) const {
        if (!live) {
            for (const FinderRow& r : kFinderElements)
                if (r.element == element) return finder_group_draws(finder_group, r.finder);
            return true;
        }
        if (movie && !movie_element(element)) return false;
        for (size_t i = 0; i < count; ++i)
            if (rows[i].element == element) return (rows[i].mask & bit) != 0 && element_rule(element, mode);
        return false;
    }
};

// The layouts of the view: 0-8 the optical finder's, 9-24 the live view's (9 information, 11
// graphic, 13 no information, 14 the teleconverter's, 21 the direct view's exposure
// adjustment); above 24 none.
constexpr uint8_t kLastFinderLayout = 8, kLastLayout = 24, kLayoutNoInfo = 13, kLayoutExposure = 21;

// The screen kind and display type the view draws: those the display-type store was given
// last, not the listener's state of the moment (a view drawn while a family is left or chosen
// is the screen set up last). A direct or exposure kind left behind while setting 186 already
// names another family is drawn as that family: the finder's kind, or the exposure kind's
// layout in the live view.
struct DrawnKind {
    uint8_t kind, type;
};
DrawnKind drawn_kind() {
    DrawnKind d{};
    app_Rec_GetCurDispType(&d.kind, &d.type);
    if (d.kind >= REC_KIND_DIRECT && d.kind <= REC_KIND_EXPOSURE + 1) {
        uint8_t family = stg(186);
        if (family == 16) d.kind = REC_KIND_FINDER, d.type = app_Rec_GetDispType(REC_KIND_FINDER);
        if (family == 34) d.kind = REC_KIND_EXPOSURE, d.type = app_Rec_GetDispType(REC_KIND_EXPOSURE);
    }
    return d;
}

// The finder's layouts by their group: 0 and 1 the information display at P, A, S and M (1
// with the camera held upright), 2 and 3 at the other positions, 4-7 the graphic display, 8 the
// display without information.
uint8_t finder_group_of(uint8_t layout) {
    if (layout == 8) return 3;
    if (layout >= 4) return 2;
    return layout <= 1 ? 0 : 1;
}

ElementFilter element_filter(uint8_t dial = 0) {
    const DrawnKind d = drawn_kind();
    const uint8_t layout = view_rec_GetLayout();
    bool live = layout > kLastFinderLayout;
    ElementFilter f{live, live && movie_state(), 1, kPasmElements, sizeof kPasmElements / sizeof kPasmElements[0], 0, 0};
    if (!live) {
        f.finder_group = finder_group_of(layout);
        return f;
    }
    // The histogram display is the information display with the histogram added (its type
    // selects no bit of its own, which would leave the screen empty). Layout 13, the display
    // without information, and the direct live view's AF check draw as type 1 does.
    f.bit = layout == kLayoutNoInfo || d.type == 1 ? 2 : d.type == 17 ? 4 : 1;
    if (rec_model().af_check != 0) f.bit = 2;
    f.mode = dial != 0 ? dial : app_Rec_GetRecMode();
    // The first that holds: the adjustments' tables, the direct live view's magnified and
    // exposure-adjustment layout, then by the mode dial.
    const uint8_t mode = f.mode;
    if (rec_model().disp_mode == 1) {
        f.use(kExposureElements);
    } else if (rec_model().disp_mode == 2) {
        f.use(kAfPointElements);
    } else if (layout == kLayoutExposure || (d.kind == REC_KIND_DIRECT && zoom_level() != 0)) {
        f.use(kLayout21Elements);
    } else if (mode >= 1 && mode <= 4) {
        f.use(kPasmElements);
    } else if (mode == 64) {
        f.use(kSmartAutoElements);
    } else if (mode == 57 || mode == 80) {
        if (evth_GetNowState(APP_TYPE_REC) == kStatePanoramaCapture) {
            f.use(kPanoramaCaptureElements);
        } else {
            f.use(kPanoramaElements);
        }
    } else if (mode >= 128 && mode <= 138) {
        f.use(kSceneElements);
    } else {
        f.use(kDefaultElements);
    }
    return f;
}

// The histogram display's bars: the 128 bins of the live view's histogram area that mode
// control names (16-bit counts); an empty object otherwise.
constexpr uint8_t kDispHistogram = 3;
constexpr uint32_t kHistogramObject = 17429, kHistogramBins = 128;
constexpr uint16_t kHistogramColour = 0xFFFF;
// Whether the bars stand on the panel: an empty histogram is cleared once, not at every view
// update (a cleared bitmap is drawn again each time).
bool s_histogram_drawn = false;
int32_t draw_histogram(QvEngineObject* root, bool shown) {
    if (!shown && !s_histogram_drawn) return 0;
    uint16_t bins[kHistogramBins] = {};
    const uint16_t* values = nullptr;
    // Mode control keeps the area's address as this process maps it (the companion's report
    // was converted on its way in); it is checked against the area before it is read.
    uint32_t address = 0;
    if (shown && MODE_CTRL_GetHistogramAddr(&address) == 0 && address != 0) {
        uintptr_t logical = address;
        if (CMN_ConfRangeValid(CNF_HISTOGRAM_BUFFER, logical, sizeof bins)) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(logical);
            for (uint32_t i = 0; i < kHistogramBins; ++i) bins[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
            values = bins;
        }
    }
    if (s_digest != nullptr) {
        s_digest->add_word(values != nullptr ? kHistogramObject : 0);
        if (values != nullptr) s_digest->add(bins, sizeof bins);
    }
    if (s_dry) return 0;
    DrawOsdHistReq request{root, kHistogramObject, kHistogramColour, values, 0x80, 0, 0};
    if (DRAW_OSD_DrawHistogram(&request) != 0) return 1;
    s_histogram_drawn = values != nullptr;
    return 0;
}

// The drive change's wait mark: the application status bit follows the shown state, set on
// its change to shown and cleared on its change back (a dry draw changes nothing).
bool s_sand_glass_shown = false;
void draw_sand_glass(bool shown) {
    if (s_dry || shown == s_sand_glass_shown) return;
    s_sand_glass_shown = shown;
    EVNT_STAT_SetAppStatus(kAppStatusSandGrass, shown ? 1 : 0, "view_rec_cmn_SetSandGrass", __LINE__);
}

// The mode-dial guide of the finder screen: while the guide flag is set, the new mode's name,
// what it does and how the guide is turned off stand where the setting lines are. A first
// draw of a guide tells the application (message 28747 with 3), the draw that takes it away
// again tells 0.
int32_t draw_mode_guide(QvEngineObject* root, bool guide, uint16_t mode_name, uint8_t mode) {
    const InfoIds& ids = info_ids();
    RecModel& m = rec_model();
    if (!guide) {
        if (!s_dry && m.guide_shown != 0) {
            const uint8_t off = 0;
            app_Rec_SendModeGuideState(off);
            m.guide_shown = 0;
            m.guide_flag = 0;
        }
        int32_t rc = put_text(root, ids.guide_title, nullptr, kWhite);
        rc |= put_text(root, ids.guide, nullptr, kWhite);
        return rc | put_text(root, ids.guide_hint, nullptr, kWhite);
    }
    const uint16_t description = mode_names(mode).description;
    int32_t rc = put_text(root, ids.guide_title, DRAW_OSD_GetString(mode_name, 1), kYellow);
    rc |= put_text(root, ids.guide, DRAW_OSD_GetString(description, 1), kWhite);
    rc |= put_named(root, ids.guide_hint, kStrGuideHint, kStrGuideItem);
    if (!s_dry && m.guide_flag == 1) {
        if (m.guide_shown == 0) {
            const uint8_t on = 3;
            app_Rec_SendModeGuideState(on);
        }
        m.guide_dial = mode;
        m.guide_flag = 2;
        m.guide_shown = 1;
    }
    return rc;
}

// The recognised scene of the intelligent auto (setting 197, 2-9; 1 none): its name stands in
// the mode's place for the hold after each change (blink types 2 and 3 start at the change).
uint16_t scene_name(uint8_t mode) {
    RecModel& m = rec_model();
    uint8_t scene = mode == 64 ? stg(197) : 0;
    bool known = scene >= 2 && scene <= 9;
    if (!s_dry && scene != m.last_scene) {
        m.last_scene = scene;
        if (known) {
            app_Rec_BlinkStart(2, 1);
            app_Rec_BlinkStart(3, 1);
        } else {
            app_Rec_BlinkStart(2, 0);
            app_Rec_BlinkStart(3, 0);
        }
    }
    if (!known || scene != m.last_scene) return 0;
    if (app_Rec_BlinkHolds(3)) return static_cast<uint16_t>(kStrSceneFirst + scene - 2);
    if (!s_dry && app_Rec_BlinkExpired(3)) app_Rec_BlinkStart(3, 0);
    return 0;
}

// The mode's name, or the recognised scene in its place: the scene's name in yellow for the
// hold after each change; in the intelligent auto's live view (its recognised-scene element)
// the scene stays named after the hold, in white, blinking in the first second of a change.
RecIndicator mode_name_indicator(bool scene_element, uint8_t mode, uint16_t name) {
    // The background defocus of the intelligent auto names itself while it is on.
    if (mode == 64 && REC_CAM_GetBokeMode() != 0) return indicator(kStrDefocusOn, kYellow);
    const uint16_t held = scene_name(mode);
    if (held != 0) return indicator(held, kYellow, app_Rec_BlinkHolds(2) && scene_element ? 1 : 0);
    const uint8_t scene = mode == 64 ? stg(197) : 0;
    if (scene_element && scene >= 2 && scene <= 9) return indicator(static_cast<uint16_t>(kStrSceneFirst + scene - 2));
    return indicator(name);
}

// The AF area: with the phase-detection method (setting 245 = 1) its area of setting 283 (1
// wide, 2 centre, 3 local), else setting 20 (1 wide, 2 centre, 3 local, 4 flexible spot); the
// local area names its AF point (setting 27, 1-15). A value with no name draws the unknown mark.
uint16_t af_area_string(uint8_t* point) {
    const bool phase = stg(245) == 1;
    const uint8_t area = phase ? stg(STG_PARAM_ID_PHASE_AF_AREA) : stg(STG_PARAM_ID_AF_AREA);
    *point = area == 3 ? stg(27) : 0;
    if (area == 1) return phase ? kStrAfAreaWide : kStrAfAreaMulti;
    if (area == 2) return phase ? kStrAfAreaSpot : kStrAfAreaCenter;
    return area == 3 ? kStrAfAreaLocal : area == 4 && !phase ? kStrAfAreaFlexSpot : kStrUnknown;
}
int32_t put_af_area(QvEngineObject* root, uint32_t id) {
    uint8_t point = 0;
    const uint16_t name = af_area_string(&point);
    if (name == kStrAfAreaLocal) {
        char number[8];
        std::snprintf(number, sizeof number, "%u", point);
        return put_format(root, id, kStrAfAreaLocal, number, kWhite);
    }
    return put_named(root, id, kStrAfArea, name);
}

// ---- the frames over the live picture ------------------------------------------------------------

// The live picture inside the panel's border.
constexpr DrawOsdRect kPicture = {12, 12, 616, 456};
constexpr uint16_t kFlexSpotSize = 32;
// The magnified display's map of the whole picture (levels 2 and 3), bottom right above the
// soft-key guide.
constexpr DrawOsdRect kZoomMap = {500, 320, 96, 72};
constexpr uint8_t kZoomWindowXMax = 32, kZoomWindowYMax = 20;
constexpr uint16_t kStrAspect169 = 1769, kStrArrowUp = 1770, kStrArrowDown = 1771,
                   kStrArrowLeft = 1772, kStrArrowRight = 1773;

constexpr uint32_t kAfFrames = 25;
struct FrameIds {
    uint32_t aspect, aspect_guide, spot, window, map, spot_metering;
    uint32_t spot_arrows[4], zoom_arrows[4];  // up, down, left, right
    uint32_t af_frames[kAfFrames], focus_mark, grin_gauge, sweep_arrow, focus_area, sweep_guide, af_lamp;
};
const FrameIds& frame_ids() {
    static const FrameIds ids = [] {
        FrameIds f = {
            DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.AspectFrame"),
            DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.AspectGuide"),
            DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.FlexSpotFrame"),
            DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.ZoomWindow"),
            DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.ZoomMap"),
            DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.SpotCircle"),
            {DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.FlexSpotArrows.Up"),
             DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.FlexSpotArrows.Down"),
             DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.FlexSpotArrows.Left"),
             DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.FlexSpotArrows.Right")},
            {DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.ZoomArrows.Up"),
             DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.ZoomArrows.Down"),
             DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.ZoomArrows.Left"),
             DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.ZoomArrows.Right")},
            {},
            DRAW_OSD_RegisterPath("_qvroot.reclvn.FocusMark"),
            DRAW_OSD_RegisterPath("_qvroot.reclvn.GrinGauge"),
            DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.SweepArrow"),
            DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.FocusArea"),
            DRAW_OSD_RegisterPath("_qvroot.reclvn.Frames.SweepGuide"),
            DRAW_OSD_RegisterPath("_qvroot.reclvn.AfLamp"),
        };
        char path[48];
        for (uint32_t i = 0; i < kAfFrames; ++i) {
            std::snprintf(path, sizeof path, "_qvroot.reclvn.Frames.AfFrames.F%u", static_cast<unsigned>(i + 1));
            f.af_frames[i] = DRAW_OSD_RegisterPath(path);
        }
        return f;
    }();
    return ids;
}

// A frame group's four edges around the rectangle, or the group hidden (null).
int32_t put_frame(QvEngineObject* root, uint32_t id, const DrawOsdRect* rect) {
    if (s_digest != nullptr) {
        s_digest->add_word(id);
        if (rect != nullptr) s_digest->add(rect, sizeof *rect);
    }
    if (s_dry) return 0;
    if (rect == nullptr) {
        QvEngineObject* group = DRAW_OSD_FindObject(root, id);
        return group != nullptr && QvEngineObjectEntity_hideTree(group) >= 0 ? 0 : 1;
    }
    DrawOsdFrameReq request{root, id, rect};
    return DRAW_OSD_DrawFrame(&request);
}

// A text placed at (x, y) of the panel.
int32_t put_text_at(QvEngineObject* root, uint32_t id, uint16_t string, int32_t x, int32_t y, uint32_t colour) {
    if (s_digest != nullptr) {
        s_digest->add_word(static_cast<uint32_t>(x));
        s_digest->add_word(static_cast<uint32_t>(y));
    }
    int32_t rc = put_text(root, id, string != 0 ? DRAW_OSD_GetString(string, 1) : nullptr, colour);
    if (s_dry || string == 0) return rc;
    QvEngineObject* object = DRAW_OSD_FindObject(root, id);
    if (object == nullptr || QvEngineObjectEntity_setPosition(object, x * 65536, y * 65536) < 0) return 1;
    return rc;
}

// Four arrows around the rectangle, each unless its edge is reached (bits: 1 left, 2 right, 4
// top, 8 bottom, as the magnified view's edge flags); all hidden without a rectangle.
int32_t put_arrows(QvEngineObject* root, const uint32_t (&ids)[4], const DrawOsdRect* r, uint8_t edges) {
    if (r == nullptr) {
        int32_t rc = 0;
        for (uint32_t id : ids) rc |= put_text(root, id, nullptr, kWhite);
        return rc;
    }
    const int32_t cx = r->x + r->width / 2, cy = r->y + r->height / 2;
    int32_t rc = put_text_at(root, ids[0], (edges & REC_ZOOM_EDGE_TOP) ? 0 : kStrArrowUp, cx - 6, r->y - 28, kYellow);
    rc |= put_text_at(root, ids[1], (edges & REC_ZOOM_EDGE_BOTTOM) ? 0 : kStrArrowDown, cx - 6, r->y + r->height, kYellow);
    rc |= put_text_at(root, ids[2], (edges & REC_ZOOM_EDGE_LEFT) ? 0 : kStrArrowLeft, r->x - 20, cy - 14, kYellow);
    rc |= put_text_at(root, ids[3], (edges & REC_ZOOM_EDGE_RIGHT) ? 0 : kStrArrowRight, r->x + r->width + 4, cy - 14,
                      kYellow);
    return rc;
}

// The area a 16:9 picture (setting 107 = 8) records: a band across the live picture, with its
// ratio in the corner; none while setting 144 (the grid) is on. A 3:2 picture records the
// live picture as the panel shows it: no band.
// A movie records by its size: the band for every size but VGA.
bool aspect_frame(DrawOsdRect* r, uint16_t* guide) {
    const bool wide = movie_state() ? view_rec_MovieWide() : stg(STG_PARAM_ID_ASPECT_RATIO) == 8;
    if (!wide || stg(STG_PARAM_ID_LV_GRID) == 16) return false;
    const uint16_t height = kPicture.width * 9 / 16;
    *r = {kPicture.x, static_cast<uint16_t>(kPicture.y + (kPicture.height - height) / 2), kPicture.width, height};
    *guide = kStrAspect169;
    return true;
}

// The flexible spot's frame (setting 219 on the 17 x 11 grid): the grid spans the picture's
// width with a 16:9 wide picture (setting 216 on), else 540/640 of it, centred; rows span
// the height. `edges` says which grid edges the spot stands on.
bool flex_spot_frame(DrawOsdRect* r, uint8_t* edges) {
    uint8_t index = stg(STG_PARAM_ID_FLEXIBLE_SPOT);
    if (index < 1 || index > 187) index = 94;
    const int32_t column = (index - 1) % 17, row = (index - 1) / 17;
    const bool wide = stg(STG_PARAM_ID_ASPECT_RATIO) == 8 && stg(STG_PARAM_ID_WIDEIMAGE) == 16;
    const int32_t width = wide ? kPicture.width : kPicture.width * 540 / 640;
    const int32_t left = kPicture.x + (kPicture.width - width) / 2;
    const int32_t x = left + width * (column * 60 + 120) / 1200 - kFlexSpotSize / 2;
    const int32_t y = kPicture.y + (row * 57 + 115) * kPicture.height / 800 - kFlexSpotSize / 2;
    *r = {static_cast<uint16_t>(x), static_cast<uint16_t>(y), kFlexSpotSize, kFlexSpotSize};
    *edges = static_cast<uint8_t>((column == 0 ? REC_ZOOM_EDGE_LEFT : 0) | (column == 16 ? REC_ZOOM_EDGE_RIGHT : 0) |
                                  (row == 0 ? REC_ZOOM_EDGE_TOP : 0) | (row == 10 ? REC_ZOOM_EDGE_BOTTOM : 0));
    return true;
}

// The magnified display's window: at level 1 the part of the picture a magnification shows
// (a seventh of it), over the picture; at levels 2 and 3 the window (a seventh, a fourteenth)
// in the map of the whole picture. Position {x 0-32, y 0-20} from the left and top.
DrawOsdRect zoom_window(uint8_t level, const DrawOsdRect& area) {
    uint8_t x = 16, y = 10;
    app_Rec_GetZoomPos(&x, &y, nullptr);
    x = std::min(x, kZoomWindowXMax);
    y = std::min(y, kZoomWindowYMax);
    const uint16_t divisor = level == 3 ? 14 : 7;
    const uint16_t w = std::max<uint16_t>(4, area.width / divisor), h = std::max<uint16_t>(4, area.height / divisor);
    return {static_cast<uint16_t>(area.x + x * (area.width - w) / kZoomWindowXMax),
            static_cast<uint16_t>(area.y + y * (area.height - h) / kZoomWindowYMax), w, h};
}

// The spot metering's area (setting 25 = 3) in the picture's middle: a 48-pixel square, on
// the layouts that are not magnified.
constexpr uint16_t kSpotMeteringSize = 48;
bool spot_metering_frame(const ElementFilter& shown, DrawOsdRect* r) {
    if (!shown.live || !shown.draws(kElementSpotCircle) || stg(STG_PARAM_ID_METERING_MODE) != 3 || zoom_level() != 0)
        return false;
    *r = {static_cast<uint16_t>(kPicture.x + (kPicture.width - kSpotMeteringSize) / 2),
          static_cast<uint16_t>(kPicture.y + (kPicture.height - kSpotMeteringSize) / 2), kSpotMeteringSize,
          kSpotMeteringSize};
    return true;
}

// The flexible spot's frame stands where it is the AF area (the contrast AF's area 4), unless
// the focus is manual or the picture magnified.
bool spot_shown() {
    const ElementFilter shown = element_filter();
    return shown.live && shown.draws(kElementFocusFrames) && stg(245) != 1 && stg(STG_PARAM_ID_AF_AREA) == 4 &&
           rec_cmn_Setting(STG_PARAM_ID_AF_MF_DISP, 17) != 32 && zoom_level() == 0;
}

// ---- the focus: the AF points and the focus mark -------------------------------------------------

// What capture control reports of the focus: the AF display type (1 in focus, 2 not found, 4
// focusing continuously, 5 in focus continuously, 0 none) and the points in focus.
struct FocusReport {
    uint8_t type;
    uint32_t points;
};
FocusReport focus_report() {
    uint8_t record[REC_CAM_DISP_INFO_SIZE] = {};
    if (REC_CAM_GetDispCtrlInfo(record) != 0) return {};
    return {record[0], uint32_t{record[4]} | uint32_t{record[5]} << 8 | uint32_t{record[6]} << 16 |
                           uint32_t{record[7]} << 24};
}
bool in_focus(uint8_t type) { return type == 1 || type == 5; }

// The phase-detection sensor's 15 AF points (1 the centre, 2 and 3 the top and the bottom, 7
// and 11 the right and the left ends) in steps of 32 pixels from the picture's centre; the
// contrast AF's 25 frames on a 5 x 5 grid over the picture, the 13th in the middle.
constexpr int8_t kPhasePoints[15][2] = {{0, 0},  {0, -4}, {0, 4},  {4, 0},  {3, -2}, {3, 2},  {6, 0},  {-4, 0},
                                        {-3, -2}, {-3, 2}, {-6, 0}, {0, -2}, {0, 2},  {2, 0},  {-2, 0}};
constexpr uint32_t kPhaseCount = 15, kContrastColumns = 5, kContrastCentre = 12;
constexpr uint16_t kStrAfFrame = 1799, kStrFocused = 1800, kStrFocusing = 1801;
constexpr uint32_t kGreen = 11;
// A frame's mark (its glyph is 28 pixels wide) centred on the point.
constexpr int32_t kFrameHalf = 14, kFrameTop = 20;

struct FocusFrames {
    uint32_t area;      // the AF area's points, shown until the focus is found
    uint32_t in_focus;  // the points the focus was found at
    bool phase;
};
// The focus mode (setting 19) that shows the AF area's points before the focus is found: 18,
// or 48 with the AF mode (setting 17) at 18; the others show the points in focus only.
bool area_points_shown() {
    const uint8_t focus = rec_cmn_Setting(STG_PARAM_ID_AF_MF_DISP, 17);
    return focus == 18 || (focus == 48 && stg(STG_PARAM_ID_AF_MODE) == 18);
}

// The points the AF area covers (setting 283 with the phase-detection method, setting 245 =
// 1, else setting 20: 1 wide, 2 centre, 3 local at the AF point of setting 27): on the 15
// points all of them, the centre or the local point; on the contrast AF's 25 frames the
// centre frame for the centre area (the camera chooses among all for the others, and the
// flexible spot has its own frame). The layout is the one the body reports its results in.
FocusFrames focus_frames(const ElementFilter& shown, const FocusReport& report) {
    FocusFrames f{0, 0, extif_haif_PhaseAfReports()};
    if (!shown.live || !shown.draws(kElementFocusFrames) || zoom_level() != 0) return f;
    if (in_focus(report.type)) f.in_focus = report.points & (f.phase ? (1u << kPhaseCount) - 1 : (1u << kAfFrames) - 1);
    if (!area_points_shown()) return f;
    const uint8_t area = stg(245) == 1 ? stg(STG_PARAM_ID_PHASE_AF_AREA) : stg(STG_PARAM_ID_AF_AREA);
    if (f.phase) {
        const uint8_t point = stg(27);
        f.area = area == 1 ? (1u << kPhaseCount) - 1 : area == 2 ? 1u : area == 3 && point >= 1 && point <= 15 ? 1u << (point - 1) : 0;
    } else if (area == 2) {
        f.area = 1u << kContrastCentre;
    }
    return f;
}

// The AF points over the live picture: the area's in white until the focus is found, then
// the points in focus in green; the focus mark beside the soft-key guide (green in focus,
// red where none was found, in brackets while the continuous AF follows), not with manual
// focus.
int32_t draw_focus(QvEngineObject* root, const ElementFilter& shown, bool guide) {
    const FrameIds& ids = frame_ids();
    const bool live = shown.live && !guide;
    const FocusReport report = live ? focus_report() : FocusReport{};
    const FocusFrames f = live ? focus_frames(shown, report) : FocusFrames{};
    const bool found = f.in_focus != 0;
    const uint32_t drawn = found ? f.in_focus : f.area;
    int32_t rc = 0;
    for (uint32_t i = 0; i < kAfFrames; ++i) {
        int32_t x = 0, y = 0;
        if (f.phase && i < kPhaseCount) {
            x = kPicture.x + kPicture.width / 2 + 32 * kPhasePoints[i][0];
            y = kPicture.y + kPicture.height / 2 + 32 * kPhasePoints[i][1];
        } else {
            x = kPicture.x + kPicture.width * static_cast<int32_t>(i % kContrastColumns + 1) / 6;
            y = kPicture.y + kPicture.height * static_cast<int32_t>(i / kContrastColumns + 1) / 6;
        }
        const bool on = (drawn >> i & 1) != 0 && (!f.phase || i < kPhaseCount);
        rc |= put_text_at(root, ids.af_frames[i], on ? kStrAfFrame : 0, x - kFrameHalf, y - kFrameTop, found ? kGreen : kWhite);
    }
    const bool manual = rec_cmn_Setting(STG_PARAM_ID_AF_MF_DISP, 17) == 32;
    uint16_t mark = 0;
    uint32_t colour = kWhite;
    if (live && shown.draws(kElementAeLock) && !manual) {
        if (in_focus(report.type)) mark = report.type == 5 ? kStrFocusing : kStrFocused, colour = kGreen;
        if (report.type == 2) mark = kStrFocused, colour = kRed;
        if (report.type == 4) mark = kStrFocusing;
    }
    return rc | put_text(root, ids.focus_mark, mark != 0 ? DRAW_OSD_GetString(mark, 1) : nullptr, colour);
}

// ---- the focus area ------------------------------------------------------------------------------

// The frame of the area the AF looks in (setting 20, or 283 with the phase-detection method,
// setting 245 = 1): the wide area round all the AF points, across the width where face
// detection (setting 21 on) looks for faces; the centre area round the centre point; the local area
// round the AF point of setting 27. The flexible spot has a frame of its own; manual focus, a
// magnified picture and the tables without the element draw none. A 16:9 picture (setting 107
// = 8) keeps the frame inside the band it records, and with the wide image (setting 216 on)
// the AF area spans the picture's width, else 540/640 of it, as the flexible spot's grid does.
constexpr int32_t kFocusAreaPoint = 64;  // the frame round one AF point
constexpr int32_t kFocusAreaMargin = 16;  // round the outer AF points
constexpr int32_t kFaceAreaInset = 32;    // faces: all the width but a 32nd at each side
bool focus_area_frame(const ElementFilter& shown, DrawOsdRect* r) {
    if (!shown.live || !shown.draws(kElementFocusArea) || zoom_level() != 0) return false;
    const bool phase = stg(245) == 1;
    const uint8_t area = phase ? stg(STG_PARAM_ID_PHASE_AF_AREA) : stg(STG_PARAM_ID_AF_AREA);
    const bool band = stg(STG_PARAM_ID_ASPECT_RATIO) == 8;
    int32_t top = kPicture.y, height = kPicture.height;
    if (band) {
        height = kPicture.width * 9 / 16;
        top = kPicture.y + (kPicture.height - height) / 2;
    }
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (area == 2 || area == 3) {
        int32_t x = kPicture.x + kPicture.width / 2, y = kPicture.y + kPicture.height / 2;
        if (area == 3) {
            const uint8_t point = stg(STG_PARAM_ID_FOCUS_FRAME);
            if (point < 1 || point > 15) return false;
            x += 32 * kPhasePoints[point - 1][0];
            y += 32 * kPhasePoints[point - 1][1];
        }
        x0 = x - kFocusAreaPoint / 2, x1 = x + kFocusAreaPoint / 2;
        y0 = y - kFocusAreaPoint / 2, y1 = y + kFocusAreaPoint / 2;
    } else if (area == 1) {
        // The AF grid's columns span 1/10 to 9/10 of its width, its rows 115/800 to 685/800 of
        // the height; faces are looked for across nearly the whole width.
        const bool wide_image = band && stg(STG_PARAM_ID_WIDEIMAGE) == 16;
        const int32_t width = wide_image ? kPicture.width : kPicture.width * 540 / 640;
        const int32_t left = kPicture.x + (kPicture.width - width) / 2;
        if (stg(STG_PARAM_ID_FACE_MODE) >= 16) {
            x0 = left + width / kFaceAreaInset, x1 = left + width - width / kFaceAreaInset;
        } else {
            x0 = left + width / 10 - kFocusAreaMargin, x1 = left + width * 9 / 10 + kFocusAreaMargin;
        }
        y0 = top + height * 115 / 800 - kFocusAreaMargin, y1 = top + height * 685 / 800 + kFocusAreaMargin;
    } else {
        return false;  // the flexible spot, or an area without a frame
    }
    y0 = std::max(y0, top), y1 = std::min(y1, top + height);
    *r = {static_cast<uint16_t>(x0), static_cast<uint16_t>(y0), static_cast<uint16_t>(x1 - x0),
          static_cast<uint16_t>(y1 - y0)};
    return true;
}

// An object of the scene shown or hidden (a dry draw only folds it into the digest).
int32_t show_object(QvEngineObject* root, uint32_t id, bool shown) {
    if (s_digest != nullptr) s_digest->add_word(shown ? id : ~id);
    if (s_dry) return 0;
    QvEngineObject* object = DRAW_OSD_FindObject(root, id);
    if (object == nullptr) return 1;
    if (shown) {
        QvEngineObjectEntity_show(object);
    } else {
        QvEngineObjectEntity_hide(object);
    }
    return 0;
}

// The soft-key guide at the live view's foot (`shown` false hides it): MENU, DEL and SET each
// with its cap while it has a text, the bar only while any of them is shown (it waits below
// the panel else); the control dial's at the right of the line above.
constexpr int32_t kKeyGuideTop = 440, kPanelHeight = 480;
int32_t draw_key_guide(QvEngineObject* root, bool shown) {
    static const uint16_t kCaps[3][5] = {{'M', 'E', 'N', 'U', 0}, {'D', 'E', 'L', 0}, {'S', 'E', 'T', 0}};
    const KeyGuideIds& ids = key_guide_ids();
    const RecKeyGuide guide = shown ? rec_view_KeyGuide() : RecKeyGuide{};
    const uint16_t texts[3] = {guide.menu, guide.del, guide.centre};
    int32_t rc = 0;
    bool any = false;
    for (uint32_t i = 0; i < 3; ++i) {
        const uint16_t* text = texts[i] != 0 ? DRAW_OSD_GetString(texts[i], 1) : nullptr;
        any = any || text != nullptr;
        rc |= put_text(root, ids.texts[i], text, kWhite);
        rc |= put_text(root, ids.cap_texts[i], text != nullptr ? kCaps[i] : nullptr, kWhite, 2);
        rc |= show_object(root, ids.caps[i], text != nullptr);
    }
    rc |= put_text(root, ids.dial, guide.dial != 0 ? DRAW_OSD_GetString(guide.dial, 1) : nullptr, kWhite, 4);
    // The bar stands at the panel's foot while it has a key to show, below the panel else.
    if (s_digest != nullptr) s_digest->add_word(any ? 1 : 0);
    if (s_dry) return rc;
    QvEngineObject* bar = DRAW_OSD_FindObject(root, ids.guide);
    const int32_t y = any ? kKeyGuideTop : kPanelHeight;
    return bar != nullptr && QvEngineObjectEntity_setPosition(bar, 0, y * 65536) >= 0 ? rc : 1;
}

// ---- the Grin Trigger's gauge and the panorama's direction -------------------------------------

// The sweep panoramas (mode dial 80, and 57 the 3D one): the size's menu name in the image
// size's place (settings 198 and 260: standard and wide; the 3D one 16:9 first), 0 at other
// positions; the direction to sweep (settings 199 and 261: right, left, up, down; the 3D one
// right and left).
constexpr uint16_t kStrPanoramaSize = 1803, kStrPanoramaSizeFirst = 339, kStrS3SizeFirst = 476;
constexpr uint16_t kStrSweepRight = 1809, kStrSweepLeft = 1810, kStrSweepUp = 1811, kStrSweepDown = 1812;
constexpr uint8_t kDialPanorama = 80, kDialS3Panorama = 57;
uint16_t panorama_size(uint8_t mode) {
    const uint8_t size = mode == kDialPanorama ? stg(198) : mode == kDialS3Panorama ? stg(260) : 0;
    if (mode == kDialPanorama && size >= 1 && size <= 2) return static_cast<uint16_t>(kStrPanoramaSizeFirst + size - 1);
    if (mode == kDialS3Panorama && size >= 1 && size <= 3) return static_cast<uint16_t>(kStrS3SizeFirst + size - 1);
    return 0;
}

// The sweep's progress in per cent: the frames capture control counted of all it takes (0
// before the first report, at most 100).
uint32_t sweep_percent() {
    RecCamProgress progress{};
    if (REC_CAM_GetProgressMain(&progress) != 0 || progress.total == 0 || progress.total == 0xFFFFFFFFu) return 0;
    RecModel& m = rec_model();
    if (!s_dry) m.arc_progress[0][0] = progress.done, m.arc_progress[0][1] = progress.total;
    return static_cast<uint32_t>(std::min<uint64_t>(100, uint64_t{progress.done} * 100 / progress.total));
}

// The direction's arrow at the side of the picture the sweep starts from; while the sweep is
// taken (`percent` 0-100, -1 before it) the arrow moves on towards the far side with it, and
// the guide line says where to sweep.
constexpr uint16_t kStrSweepGuideFirst = 1818;  // right, left, up, down
int32_t draw_sweep_arrow(QvEngineObject* root, uint32_t id, uint32_t guide_id, bool shown, uint8_t mode,
                         int32_t percent) {
    const uint8_t direction = !shown ? 0 : mode == kDialPanorama ? stg(199) : mode == kDialS3Panorama ? stg(261) : 0;
    const int32_t cx = kPicture.x + kPicture.width / 2, cy = kPicture.y + kPicture.height / 2;
    struct Arrow {
        uint16_t string;
        int32_t x, y, to_x, to_y;  // where it starts, where the sweep ends
    };
    const int32_t left = kPicture.x + 16, right = kPicture.x + kPicture.width - 80;
    const int32_t top = kPicture.y + 40, bottom = kPicture.y + kPicture.height - 120;
    const Arrow arrows[] = {{0, 0, 0, 0, 0},
                            {kStrSweepRight, left, cy - 36, right, cy - 36},
                            {kStrSweepLeft, right, cy - 36, left, cy - 36},
                            {kStrSweepUp, cx - 24, bottom, cx - 24, top},
                            {kStrSweepDown, cx - 24, top, cx - 24, bottom}};
    const bool known = direction >= 1 && direction <= (mode == kDialS3Panorama ? 2 : 4);
    const Arrow& a = arrows[known ? direction : 0];
    const int32_t done = std::clamp(percent, 0, 100);
    const int32_t x = a.x + (a.to_x - a.x) * done / 100, y = a.y + (a.to_y - a.y) * done / 100;
    int32_t rc = put_text_at(root, id, a.string, x, y, kWhite);
    const uint16_t guide = known && percent >= 0 ? static_cast<uint16_t>(kStrSweepGuideFirst + direction - 1) : 0;
    return rc | put_text(root, guide_id, guide != 0 ? DRAW_OSD_GetString(guide, 1) : nullptr, kYellow);
}

// The Grin Trigger's gauge while it waits for a smile (setting 22 at 16): how far the best
// face's score (display record bytes 148-151, -32768 without a face) has come, ten steps of
// 1024 from -6144, and the mark the sensitivity (setting 23: high, normal, low) releases at.
constexpr uint16_t kStrGrinGauge = 1802;
constexpr int32_t kGrinSteps = 10, kGrinFirst = -6144, kGrinStep = 1024;
void grin_gauge_text(int32_t score, uint8_t sensitivity, char* out, size_t size) {
    const int32_t level = std::clamp((score - kGrinFirst) / kGrinStep, 0, kGrinSteps);
    const int32_t mark = sensitivity == 17 ? 3 : sensitivity == 19 ? 7 : 5;
    size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < size) out[n++] = c;
    };
    put('[');
    for (int32_t i = 0; i < kGrinSteps; ++i) {
        if (i == mark) put('|');
        put(i < level ? '#' : '.');
    }
    put(']');
    out[n] = 0;
}
int32_t draw_grin_gauge(QvEngineObject* root, uint32_t id, bool shown) {
    if (!shown || stg(STG_PARAM_ID_GRIN_TRIGGER) != 16) return put_text(root, id, nullptr, kWhite, 4);
    uint8_t record[REC_CAM_DISP_INFO_SIZE] = {};
    int32_t score = -32768;
    if (REC_CAM_GetDispCtrlInfo(record) == 0)
        score = static_cast<int32_t>(uint32_t{record[148]} | uint32_t{record[149]} << 8 | uint32_t{record[150]} << 16 |
                                     uint32_t{record[151]} << 24);
    char gauge[32] = {};
    grin_gauge_text(score, stg(23), gauge, sizeof gauge);
    return put_format(root, id, kStrGrinGauge, gauge, kWhite, 4);
}

// The AF illuminator's mark while capture control's display record says the lamp is on (its
// AF illuminator byte, 221, at 1, as the companion reports it).
constexpr uint16_t kStrAfLamp = 1822;
constexpr size_t kRecordAfIlluminator = 221;
int32_t draw_af_lamp(QvEngineObject* root, uint32_t id, bool shown) {
    uint8_t record[REC_CAM_DISP_INFO_SIZE] = {};
    const bool on = shown && REC_CAM_GetDispCtrlInfo(record) == 0 && record[kRecordAfIlluminator] == 1;
    return put_text(root, id, on ? DRAW_OSD_GetString(kStrAfLamp, 1) : nullptr, kYellow);
}

int32_t draw_frames(QvEngineObject* root, const ElementFilter& shown, bool guide) {
    const FrameIds& ids = frame_ids();
    const bool live = shown.live && !guide;
    int32_t rc = 0;
    DrawOsdRect aspect{};
    uint16_t ratio = 0;
    const uint8_t level = zoom_level();
    // A magnified picture (levels 2 and 3) has no band to show.
    const bool aspect_on = live && shown.draws(kElementAspect) && level < 2 && aspect_frame(&aspect, &ratio);
    rc |= put_frame(root, ids.aspect, aspect_on ? &aspect : nullptr);
    const bool ratio_on = aspect_on && shown.draws(kElementAspectGuide);
    rc |= put_text_at(root, ids.aspect_guide, ratio_on ? ratio : 0, aspect.x + aspect.width - 80,
                      aspect.y + aspect.height - 30, kWhite);
    // The flexible spot, its arrows while it is being moved.
    DrawOsdRect spot{};
    uint8_t spot_edges = 0;
    const bool spot_on = live && spot_shown() && flex_spot_frame(&spot, &spot_edges);
    rc |= put_frame(root, ids.spot, spot_on ? &spot : nullptr);
    rc |= put_arrows(root, ids.spot_arrows, spot_on && shown.draws(kElementFlexSpot) ? &spot : nullptr, spot_edges);
    // The magnified display's window and, while magnified, its map.
    const bool zoom_on = live && shown.draws(kElementMagnifier) && level >= 1 && level <= 3;
    DrawOsdRect window{};
    if (zoom_on) window = zoom_window(level, level == 1 ? kPicture : kZoomMap);
    rc |= put_frame(root, ids.window, zoom_on ? &window : nullptr);
    rc |= put_frame(root, ids.map, zoom_on && level >= 2 ? &kZoomMap : nullptr);
    rc |= put_arrows(root, ids.zoom_arrows, zoom_on ? (level == 1 ? &window : &kZoomMap) : nullptr,
                     app_Rec_ZoomEdgeFlags());
    DrawOsdRect metering{};
    rc |= put_frame(root, ids.spot_metering, !guide && spot_metering_frame(shown, &metering) ? &metering : nullptr);
    DrawOsdRect focus_area{};
    rc |= put_frame(root, ids.focus_area, !guide && focus_area_frame(shown, &focus_area) ? &focus_area : nullptr);
    rc |= draw_focus(root, shown, guide);
    rc |= draw_grin_gauge(root, ids.grin_gauge, live && shown.draws(kElementGrinGauge));
    rc |= draw_af_lamp(root, ids.af_lamp, live && shown.draws(kElementAfLamp));
    const bool sweeping = live && shown.draws(kElementPanoramaProgress);
    return rc | draw_sweep_arrow(root, ids.sweep_arrow, ids.sweep_guide, sweeping || (live && shown.draws(kElementPanoramaGuide)),
                                 shown.mode, sweeping ? static_cast<int32_t>(sweep_percent()) : -1);
}

// The battery's level at the top right (red when low), or that none is inserted.
int32_t put_battery(QvEngineObject* root, uint32_t id, bool shown) {
    const AppBatteryInfo* battery = APP_GetBatteryInfo(0);
    if (!shown) return put_text(root, id, nullptr, kWhite, 4);
    if (battery == nullptr || battery->presence != 1) return put_text(root, id, DRAW_OSD_GetString(kStrBatteryNone, 1), kWhite, 4);
    char number[16];
    std::snprintf(number, sizeof number, "%u", battery->level > 100 ? 100u : battery->level);
    return put_format(root, id, kStrBattery, number, battery->level_class >= 3 ? kRed : kWhite, 4);
}

int32_t draw_info(QvEngineObject* root) {
    DriveViewScope drive_view;
    LanguageHold language;
    const InfoIds& ids = info_ids();
    const ElementFilter shown = element_filter();
    const bool guide = !shown.live && rec_model().guide_flag != 0;
    int32_t rc = 0;
    dial_guided();
    uint16_t warning = rec_view_MediumWarning();
    if (warning == kStrNoCard && medium_pending()) warning = 0;
    draw_sand_glass(rec_model().drive_change == 1);
    rc |= put_indicator(root, ids.remain, shown.draws(kElementRemain) ? remain_indicator() : indicator(0));
    rc |= put_indicator(root, ids.media, shown.draws(kElementMedium) ? media_indicator() : indicator(0));
    rc |= put_battery(root, ids.battery, shown.draws(kElementBattery));
    uint8_t mode = app_Rec_GetRecMode();
    const uint16_t letter = mode_names(mode).letter, name = mode_names(mode).name;
    bool mode_shown = shown.draws(kElementMode);
    const RecIndicator mode_name = mode_name_indicator(shown.live && shown.draws(kElementScene), mode, name);
    rc |= put_text(root, ids.mode, mode_shown ? DRAW_OSD_GetString(letter, 1) : nullptr, kYellow);
    rc |= put_indicator(root, ids.mode_name, mode_shown ? mode_name : indicator(0));
    rc |= draw_mode_guide(root, guide, name, mode);
    uint16_t focus = APP_GetSwitchState(APP_SW_AF_MF) == 2 ? kStrManualFocus : name_of(kAfModes, stg(STG_PARAM_ID_AF_MODE));
    struct Line {
        uint8_t element;
        uint32_t id;
        uint16_t format, value;
    } lines[] = {
        {kElementQuality, ids.quality, kStrQuality, name_of(kQualities, stg(STG_PARAM_ID_IMAGE_QUALITY))},
        {kElementSize, ids.size, panorama_size(mode) != 0 ? kStrPanoramaSize : kStrSize,
         panorama_size(mode) != 0 ? panorama_size(mode) : name_of(kSizes, stg(STG_PARAM_ID_IMAGE_SIZE))},
        {kElementFocus, ids.focus, kStrFocus, focus},
        {kElementDrive, ids.drive, kStrDrive, name_of(kDrives, stg(STG_PARAM_ID_DRIVE_MODE))},
    };
    // The image size blinks while the expanded display's hold runs with a size of its own.
    uint8_t size_slot1 = 0;
    const bool size_blinks = app_Rec_BlinkHolds(1) &&
                             STG_GetValue(1, STG_PARAM_ID_IMAGE_SIZE, &size_slot1) == STG_OK &&
                             size_slot1 != stg(STG_PARAM_ID_IMAGE_SIZE);
    if (!s_dry && !app_Rec_BlinkHolds(1) && app_Rec_BlinkExpired(1)) app_Rec_BlinkStart(1, 0);
    for (const Line& line : lines) {
        if (line.element == kElementSize && size_blinks && !app_Rec_BlinkPhaseOn()) {
            rc |= put_text(root, line.id, nullptr, kWhite);
        } else if (!guide && shown.draws(line.element)) {
            rc |= put_named(root, line.id, line.format, line.value);
        } else {
            rc |= put_text(root, line.id, nullptr, kWhite);
        }
    }
    rc |= put_indicator(root, ids.flash, !guide && shown.draws(kElementFlash) ? flash_indicator() : indicator(0));
    rc |= put_indicator(root, ids.flash_state, shown.draws(kElementFlash) ? flash_state_indicator() : indicator(0));
    // The information display's flash compensation; the graphic display's flash metering on
    // its scale in the same place.
    const bool flash_marks = !guide && shown.live && shown.bit == 4 && shown.draws(kElementExpScale);
    rc |= put_indicator(root, ids.flash_comp,
                        flash_marks ? flash_marks_indicator()
                        : !guide && shown.live && shown.draws(kElementFlashComp) && drawn_kind().type != kDispHistogram
                            ? flash_comp_indicator()
                            : indicator(0));
    rc |= put_indicator(root, ids.stabiliser,
                        !guide && shown.draws(kElementStabiliser) ? stabiliser_indicator() : indicator(0));
    // The graphic displays' scales stand where the white balance and the metering do in the
    // information display (neither is drawn there) at P, A, S and M.
    const bool scales = !guide && shown.draws(kElementScales) && rec_mode_pasm();
    rc |= put_indicator(root, ids.shutter_scale, scales ? shutter_scale_indicator() : indicator(0));
    rc |= put_indicator(root, ids.aperture_scale, scales ? aperture_scale_indicator() : indicator(0));
    // The scales are drawn whole at every view: the mode guide's request for them is met.
    if (!s_dry) app_Rec_ModeGuideDone(0xFF);
    char wb[48] = {};
    wb_text(stg(29), wb, sizeof wb);
    rc |= (!guide && shown.draws(kElementWb)) ? put_format(root, ids.wb, kStrWb, wb, kWhite) : put_text(root, ids.wb, nullptr, kWhite);
    rc |= put_text(root, ids.iso, (!guide && shown.draws(kElementIso)) ? DRAW_OSD_GetString(iso_string(stg(24)), 1) : nullptr, kWhite);
    // Metering and the exposure compensation where the mode lets them be chosen (the P, A, S
    // and M positions of the dial; manual exposure has no compensation).
    // The histogram display puts its graph where the right column's lower lines stand.
    const bool histogram = shown.live && drawn_kind().type == kDispHistogram;
    bool pasm = mode >= 1 && mode <= 4 && !histogram;
    // The live view's tables and rules choose the metering's positions; the finder shows it at
    // P, A, S and M.
    const bool metering = !histogram && (shown.live || pasm) && !guide && shown.draws(kElementMetering);
    rc |= metering ? put_named(root, ids.metering, kStrMetering, metering_string(stg(25)))
                   : put_text(root, ids.metering, nullptr, kWhite);
    rc |= !histogram && (!guide && shown.draws(kElementToneLifter)) ? put_tone_lifter(root, ids.tone) : put_text(root, ids.tone, nullptr, kWhite);
    // The graphic displays (the finder's and the live view's type 17) show the compensation on
    // the exposure scale, the information display as a number.
    char ev[48] = {};
    const bool graphic = shown.live ? shown.bit == 4 : app_Rec_GetDispType(REC_KIND_FINDER) == 17;
    if (graphic) {
        exposure_scale_text(stg(2), ev, sizeof ev);
    } else {
        exp_comp_text(stg(2), ev, sizeof ev);
    }
    // Manual exposure shows the metering against the exposure set instead.
    const bool ev_shown = pasm && !guide && shown.draws(graphic ? kElementExpScale : kElementExpMark);
    if (ev_shown && mode == 4) {
        rc |= put_indicator(root, ids.ev, metered_indicator(graphic));
    } else {
        rc |= ev_shown ? put_format(root, ids.ev, graphic ? kStrExpScale : kStrEv, ev, kWhite)
                       : put_text(root, ids.ev, nullptr, kWhite);
    }
    rc |= put_text(root, ids.ael, shown.draws(kElementAeLock) && ae_locked() ? DRAW_OSD_GetString(kStrAeLock, 1) : nullptr,
                   kYellow);
    rc |= shown.draws(kElementShutter) || shown.draws(kElementAperture) ? draw_exposure(root, ids.exposure)
                                                                        : put_text(root, ids.exposure, nullptr, kWhite, 4);
    rc |= draw_histogram(root, histogram);
    bool warn = warning != 0 && shown.draws(kElementMedium);
    // The live view's temperature warning where no medium warning stands.
    if (!warn && shown.live && shown.draws(kElementThermal) && view_rec_ThermalMark()) warning = kStrThermal, warn = true;
    rc |= put_text(root, ids.warning, warn ? DRAW_OSD_GetString(warning, 1) : nullptr, kRed);
    // The live view's picture style below the right column, where no warning stands.
    const bool style = shown.live && !guide && !histogram && !warn && shown.draws(kElementStyle);
    rc |= style ? put_named(root, ids.style, kStrMoodStyle, name_of(kMoodStyles, stg(57))) : put_text(root, ids.style, nullptr, kWhite);
    const bool magnifier = shown.live && shown.draws(kElementMagnifier);
    bool adjust = !shown.live || shown.draws(kElementExposure) || shown.draws(kElementFlexSpot) || magnifier;
    // The expanded display's magnification stands there while no adjustment runs.
    const bool lv_zoom = shown.live && rec_model().lv_zoom != 0 && rec_model().disp_mode == 0 && zoom_level() == 0;
    // The live view's lines stand above its soft-key guide; the finder's at the foot.
    const uint32_t adjust_id = shown.live ? ids.lv_adjust : ids.adjust, af_area_id = shown.live ? ids.lv_af_area : ids.af_area;
    rc |= put_text(root, shown.live ? ids.adjust : ids.lv_adjust, nullptr, kWhite);
    rc |= put_text(root, shown.live ? ids.af_area : ids.lv_af_area, nullptr, kWhite);
    rc |= lv_zoom  ? put_indicator(root, adjust_id, lv_zoom_indicator())
          : adjust ? draw_adjust(root, adjust_id, magnifier)
                   : put_text(root, adjust_id, nullptr, kWhite);
    // The AF area stands on the adjustment's line while no adjustment is shown there.
    const bool af_area = !guide && shown.draws(kElementAfArea) && rec_model().disp_mode == 0 && !magnifier && !lv_zoom;
    rc |= af_area ? put_af_area(root, af_area_id) : put_text(root, af_area_id, nullptr, kWhite);
    rc |= draw_frames(root, shown, guide);
    rc |= draw_key_guide(root, shown.live && shown.draws(kElementKeyGuide));
    rc |= put_text(root, ids.movie_counter, nullptr, kWhite);
    return rc != 0 ? 1 : 0;
}

// The movie recording screen, on the information scene's objects: the recording mark (red,
// in the recording states) with the counter, and the movie elements of the live view's table
// for its display type: the medium, the battery, the format, the size, the time left (not in
// the display without information), the sound switched off, the white balance, the AE lock,
// the temperature warning and the band of a 16:9 movie. At A (and in the intelligent auto
// with a recognised scene) the aperture, the mode's letter or the scene's name beside the
// movie's; the exposure compensation where it can be set. During the exposure adjustment
// the compensation's line stands above the soft-key guide.
int32_t draw_movie(QvEngineObject* root, uint32_t seconds, bool recording) {
    const InfoIds& ids = info_ids();
    const ElementFilter shown = element_filter();
    const bool adjusting = rec_model().disp_mode == 1;
    int32_t rc = put_text(root, ids.remain, recording ? DRAW_OSD_GetString(kStrMovieRec, 1) : nullptr, kRed);
    char counter[16];
    std::snprintf(counter, sizeof counter, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    uint16_t text[16] = {};
    rc |= DRAW_OSD_WidenText(counter, text) != 0 ? 1 : put_text(root, ids.movie_counter, text, kWhite);
    rc |= put_indicator(root, ids.media, shown.draws(kElementMedium) ? media_indicator() : indicator(0));
    rc |= put_battery(root, ids.battery, shown.draws(kElementBattery));
    const uint8_t mode = app_Rec_GetRecMode();
    const uint8_t scene = mode == 64 ? stg(197) : 0;
    const bool recognised = scene >= 2 && scene <= 9;
    rc |= put_text(root, ids.mode, mode == 2 && !adjusting ? DRAW_OSD_GetString(mode_names(mode).letter, 1) : nullptr,
                   kYellow);
    const uint16_t name = !adjusting && recognised ? static_cast<uint16_t>(kStrSceneFirst + scene - 2) : kStrMovieName;
    rc |= put_text(root, ids.mode_name, DRAW_OSD_GetString(name, 1), kWhite);
    rc |= adjusting || mode == 2 || recognised ? draw_exposure(root, ids.exposure, true)
                                               : put_text(root, ids.exposure, nullptr, kWhite, 4);
    rc |= shown.draws(kElementMovieType) ? view_rec_SetMovieType(root, 0) : put_text(root, ids.quality, nullptr, kWhite);
    rc |= shown.draws(kElementMovieSize) ? view_rec_SetMovieSize(root, 0) : put_text(root, ids.size, nullptr, kWhite);
    // The time left: not in the display without information (its layout of the movie
    // screen) nor during the adjustment.
    const bool remain = !adjusting && shown.bit != 2;
    rc |= remain ? view_rec_SetMovieRemain(root, 0) : put_text(root, ids.flash, nullptr, kWhite);
    rc |= shown.draws(kElementSound) ? view_rec_SetMovieSound(root, 0) : put_text(root, ids.focus, nullptr, kWhite);
    rc |= shown.draws(kElementThermal) ? view_rec_SetThermal(root, 0) : put_text(root, ids.warning, nullptr, kRed);
    char wb[48] = {};
    wb_text(stg(29), wb, sizeof wb);
    // The white balance and the exposure compensation follow in the left column (a movie's
    // lines are too long for the right one), the compensation where the mode lets it be set
    // (in the display without information only while it is not 0; the adjustment has a line
    // of its own).
    rc |= shown.draws(kElementWb) ? put_format(root, ids.drive, kStrWb, wb, kWhite) : put_text(root, ids.drive, nullptr, kWhite);
    constexpr uint8_t kExpCompZero = 0x80;
    const uint8_t comp = stg(STG_PARAM_ID_EXPOSURE_COMP);
    char ev[48] = {};
    exp_comp_text(comp, ev, sizeof ev);
    const bool ev_shown = !adjusting && STG_IsEnabled(STG_PARAM_ID_EXPOSURE_COMP) == 1 && (shown.bit != 2 || comp != kExpCompZero);
    rc |= ev_shown ? put_format(root, ids.stabiliser, kStrEv, ev, kWhite) : put_text(root, ids.stabiliser, nullptr, kWhite);
    rc |= put_text(root, ids.ael, shown.draws(kElementAeLock) && ae_locked() ? DRAW_OSD_GetString(kStrAeLock, 1) : nullptr,
                   kYellow);
    for (uint32_t id : {ids.wb, ids.iso, ids.metering, ids.tone, ids.ev, ids.guide_title, ids.guide, ids.guide_hint,
                        ids.af_area, ids.flash_comp, ids.flash_state, ids.shutter_scale,
                        ids.aperture_scale, ids.lv_af_area, ids.adjust, ids.style}) {
        rc |= put_text(root, id, nullptr, kWhite);
    }
    rc |= adjusting ? draw_adjust(root, ids.lv_adjust, false) : put_text(root, ids.lv_adjust, nullptr, kWhite);
    rc |= draw_histogram(root, false);
    rc |= draw_frames(root, shown, false);
    rc |= draw_key_guide(root, adjusting);
    return rc != 0 ? 1 : 0;
}

}  // namespace

RecIndicator rec_view_Media() { return media_indicator(); }
RecIndicator rec_view_Remain() { return remain_indicator(); }
RecIndicator rec_view_Stabiliser() { return stabiliser_indicator(); }
RecIndicator rec_view_Flash() { return flash_indicator(); }
RecIndicator rec_view_FlashState() { return flash_state_indicator(); }
RecIndicator rec_view_ShutterScale() { return shutter_scale_indicator(); }
RecIndicator rec_view_ApertureScale() { return aperture_scale_indicator(); }
RecIndicator rec_view_FlashComp() { return flash_comp_indicator(); }
RecIndicator rec_view_FlashMarks() { return flash_marks_indicator(); }
RecIndicator rec_view_MeteredDifference() { return metered_indicator(false); }
RecIndicator rec_view_MeteredScale() { return metered_indicator(true); }

RecIndicator rec_view_LvZoom() { return lv_zoom_indicator(); }
RecIndicator rec_view_ModeName(uint8_t mode_dial, uint16_t name) {
    const ElementFilter shown = element_filter(mode_dial);
    return mode_name_indicator(shown.live && shown.draws(kElementScene), mode_dial, name);
}

bool rec_view_ElementDrawn(uint8_t element, uint8_t mode_dial) { return element_filter(mode_dial).draws(element); }

RecFrame rec_view_AspectFrame() {
    DrawOsdRect r{};
    uint16_t ratio = 0;
    const bool on = rec_view_ElementDrawn(kElementAspect) && zoom_level() < 2 && aspect_frame(&r, &ratio);
    return {static_cast<uint8_t>(on ? 1 : 0), r.x, r.y, r.width, r.height};
}

RecFrame rec_view_FlexSpotFrame() {
    DrawOsdRect r{};
    uint8_t edges = 0;
    const bool on = spot_shown() && flex_spot_frame(&r, &edges);
    return {static_cast<uint8_t>(on ? 1 : 0), r.x, r.y, r.width, r.height};
}

RecFrame rec_view_FocusAreaFrame() {
    DrawOsdRect r{};
    const bool on = focus_area_frame(element_filter(), &r);
    return {static_cast<uint8_t>(on ? 1 : 0), r.x, r.y, r.width, r.height};
}

RecFrame rec_view_SpotMeteringFrame() {
    DrawOsdRect r{};
    const bool on = spot_metering_frame(element_filter(), &r);
    return {static_cast<uint8_t>(on ? 1 : 0), r.x, r.y, r.width, r.height};
}

RecFrame rec_view_ZoomWindow() {
    const uint8_t level = zoom_level();
    if (!element_filter().live || !rec_view_ElementDrawn(kElementMagnifier) || level < 1 || level > 3) return {};
    const DrawOsdRect r = zoom_window(level, level == 1 ? kPicture : kZoomMap);
    return {1, r.x, r.y, r.width, r.height};
}

uint16_t rec_view_AfAreaString(uint8_t* point) {
    uint8_t local = 0;
    uint16_t name = af_area_string(&local);
    if (point != nullptr) *point = local;
    return name;
}

void rec_view_WbText(uint8_t value, char* out, size_t size) {
    if (out != nullptr && size > 0) wb_text(value, out, size);
}

void rec_view_GrinGaugeText(int32_t score, uint8_t sensitivity, char* out, size_t size) {
    if (out != nullptr && size > 0) grin_gauge_text(score, sensitivity, out, size);
}
uint16_t rec_view_PanoramaSize(uint8_t mode_dial) { return panorama_size(mode_dial); }

int32_t rec_view_MovieView(uint32_t seconds, uint8_t recording) {
    QvEngineObject* root = view_PushScenario(kRecViewKind);
    int32_t rc = 1;
    if (root != nullptr) {
        QvEngineObjectEntity_gotoFrame(root, 2);
        rc = draw_movie(root, seconds, recording != 0);
    }
    view_PopScenario();
    // The movie screen writes the same objects: the information screen's next draw is new.
    s_drawn_known = false;
    APP_SetBusyOn();
    return rc;
}

uint16_t rec_view_MediumWarning() {
    FileCtrlDriveInfo drive{};
    if (medium_drive_info(&drive) != 0 || drive.mount != 1) {
        // A drive without a mounted volume is the missing card.
        return drive.mount == 0 ? kStrNoCard : kStrCardUnusable;
    }
    if (REC_STRG_GetRemainDisp() == 0) return kStrCardFull;
    return 0;
}

uint8_t view_rec_GetLayout() {
    DrawnKind d = drawn_kind();
    if (d.kind == REC_KIND_EXPOSURE) return kLayoutExposure;
    if (d.kind == REC_KIND_LV_EXPANDED) return 14;
    if (d.kind != REC_KIND_FINDER) return d.type == 1 ? kLayoutNoInfo : d.type == 17 ? 11 : 9;
    // The information-display state picks the second layout of a pair (states 1 and 2); an
    // external output draws the first.
    const uint8_t state = APP_GetOutputSignalType() != 0 ? 0 : APP_GetVhState();
    const uint8_t second = state == 1 || state == 2 ? 1 : 0;
    const bool pasm = app_Rec_IsPASM(app_Rec_GetRecMode()) != 0;
    switch (d.type) {
        case 1: return kLastFinderLayout;
        case 16: return static_cast<uint8_t>((pasm ? 0 : 2) + second);
        case 17: return static_cast<uint8_t>((pasm ? 4 : 6) + second);
        default: return 0;
    }
}

int32_t view_rec_UpdateScenarioObjects() {
    auto update = [](QvEngineObject* root, uint32_t object) {
        DrawOsdObjectReq request{root, object};
        return root != nullptr && DRAW_OSD_UpdateObject(&request) == 0 ? 0 : 1;
    };
    int32_t failed = 0;
    QvEngineObject* root = view_PushScenario(kRecViewKind);
    // The finder's information scene, or else its two graphic scenes; the mode-dial guide.
    if (update(root, kObjectFinderInfo) != 0) failed |= update(root, kObjectGraphicH) | update(root, kObjectGraphicV);
    failed |= update(root, kObjectModeGuide);
    view_PopScenario();
    root = view_PushScenario(kRecViewKindLive);
    if (update(root, kObjectLiveView) != 0) failed |= update(root, kObjectModeGuide);
    view_PopScenario();
    // Whatever stands on the panel now, the next view draws anew, its scene shown again first.
    s_drawn_known = false;
    s_finder_scene_hidden = s_live_scene_hidden = true;
    return failed;
}

int32_t view_rec_Dispatch(uint32_t view_type) {
    if (view_type == kViewTypeUpdateObjects) return view_rec_UpdateScenarioObjects();
    const uint8_t layout = view_rec_GetLayout();
    if (layout > kLastLayout) return 1;
    // Both drawers draw on the information scene; the layout chooses the elements
    // (element_filter).
    QvEngineObject* root = view_PushScenario(layout <= kLastFinderLayout ? kRecViewKind : kRecViewKindLive);
    int32_t rc = 1;
    bool& hidden = layout <= kLastFinderLayout ? s_finder_scene_hidden : s_live_scene_hidden;
    if (root != nullptr && hidden) {
        // The scene of the layout, hidden by the last update, stands again before it is drawn.
        // The live view's texts stand on the information scene too.
        for (uint32_t scene : {kObjectFinderInfo, layout <= kLastFinderLayout ? 0u : kObjectLiveView}) {
            if (QvEngineObject* top = scene != 0 ? DRAW_OSD_FindObject(root, scene) : nullptr)
                QvEngineObjectEntity_prepareTree(top);
        }
        hidden = false;
    }
    if (root != nullptr) {
        // The display scenes stand on the root's second frame.
        QvEngineObjectEntity_gotoFrame(root, 2);
        ViewDigest digest;
        s_digest = &digest;
        rc = draw_info(root);
        s_digest = nullptr;
        s_drawn_digest = digest.value;
        s_drawn_known = rc == 0;
    }
    view_PopScenario();
    return rc;
}

int32_t view_rec_cmn_SetView() {
    const int32_t rc = view_rec_Dispatch(0);
    // A screen left for shooting (playback, a review) suspends the drawing: the set panel is
    // what the screen shows now.
    view_ResumeDraw(false);
    APP_SetBusyOn();
    return rc;
}

int32_t view_rec_cmn_ViewRequest(uint32_t view_id) {
    // Both views of the recording screen (0 the finder's, 1 the live view's) are the same
    // drawing: the request updates the scenario objects for the next draw.
    return view_id <= 1 ? view_rec_Dispatch(kViewTypeUpdateObjects) : 1;
}

bool rec_view_Changed() {
    if (!s_drawn_known) return true;
    ViewDigest digest;
    s_digest = &digest;
    s_dry = true;
    int32_t rc = draw_info(nullptr);
    s_dry = false;
    s_digest = nullptr;
    return rc != 0 || digest.value != s_drawn_digest;
}

int32_t rec_view_TickUpdate(const EvthContext* ctx, int32_t (*update)(const EvthContext*)) {
    if (rec_view_Changed()) return update(ctx);
    APP_SetBusyOn();
    return 0;
}

// The view cleared before a screen is left; the display is asked for again (screen-state bit 31)
// whether the clear worked or not, under every screen code but 2.
int32_t view_rec_cmn_OsdClear() {
    s_drawn_known = false;
    QvEngineObject* root = view_PushScenario(kRecViewKind);
    int32_t rc = root != nullptr && QvEngineObjectEntity_gotoFrame(root, 1) == 0 ? 0 : 1;
    view_PopScenario();
    rc |= view_rec_Dispatch(kViewTypeUpdateObjects);
    if (APP_GetScreenCode() != 2) APP_SetScreenStateBit(kScreenBit31, 1);
    return rc;
}
