// The setting-screen drawers beyond titles, soft keys, lists, exposure modes and areas
// (draw_osd_screens.cpp): the white-balance preview and colour frame, the custom white
// balance, option icons, step values, list focus, the date page, the brightness screen and
// the soft-key guides.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/stg/stg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/draw_osd_internal.h"

namespace {

constexpr int32_t kExposureStep = 2;  // settings holding step codes 80-176
constexpr int32_t kFlashStep = 26;
// Setting numbers for STG_GetValue, in two pairs. DRAW_OSD_DrawWhiteBalanceScreen reads 37 and 38
// when its values field is 1, and 40 and 41 when it is 2; the custom white balance result reads
// the second pair.
constexpr int32_t kKelvin = 37, kFilter = 38, kCustomKelvin = 40, kCustomFilter = 41;
constexpr uint16_t kCancel = 712, kOk = 1016, kColourTemp = 820, kColourFilter = 821, kCwbTitle = 1897,
                   kCwbError = 999, kSummerText = 1888, kFormatText = 1889, kDateGuide = 1891, kSoftKeyGuide = 2135;

// Callers OR the returned codes together, so a failed item marks the whole screen as failed
// without stopping the items after it.
int32_t show(QvEngineObject* root, const std::string& path, const char* label = nullptr) {
    return osd::show_named(osd::at(root, path.c_str()), label, 0);
}

int32_t hide(QvEngineObject* root, const std::string& path) { return osd::hide(osd::at(root, path.c_str())); }

int32_t text(QvEngineObject* root, const std::string& path, uint16_t string_id, uint32_t horizontal) {
    return osd::stg_text(root, path.c_str(), DRAW_OSD_GetString(string_id, 1), horizontal, false);
}

// Characters of vocabulary D into cells "figure<n>" of an item, the first character in the
// highest cell; a character outside the vocabulary draws nothing.
int32_t cells_d(QvEngineObject* root, const std::string& item, const char* chars) {
    // The whole string is checked before anything is shown, so a bad character returns 1 and
    // leaves the item as it was instead of half drawn.
    size_t n = std::strlen(chars);
    for (size_t i = 0; i < n; ++i)
        if (osd::vocabulary_d(chars[i]) == nullptr) return 1;
    int32_t rc = show(root, item);
    // Cells are numbered from the right: "5600" puts '5' in figure4 and the last '0' in figure1.
    // With a suffix, "5600k" starts at figure5 and 'k' takes figure1.
    for (size_t i = 0; i < n; ++i) rc |= show(root, item + ".figure" + std::to_string(n - i), osd::vocabulary_d(chars[i]));
    return rc;
}

// A kelvin setting's text: the value x 100 in four digits, optionally with a suffix.
bool kelvin_text(int32_t setting, char* out, size_t size, const char* suffix) {
    uint8_t v = 0;
    // Zero and values above 99 are refused, which keeps the product within four digits: 56 gives
    // "5600", 5 gives "0500", and 100 would need a fifth digit. On false the output buffer is
    // untouched.
    if (STG_GetValue(0, setting, &v) != 0 || v == 0 || v > 99) return false;
    std::snprintf(out, size, "%04u%s", v * 100u, suffix);
    return true;
}

// The stored byte is reinterpreted as signed, so 255 is passed on as -1. The text writer gets no
// buffer size: its output must fit the smallest caller buffer, four bytes with the terminator.
bool filter_text(int32_t setting, char* out) {
    uint8_t v = 0;
    return STG_GetValue(0, setting, &v) == 0 && DRAW_OSD_DrawColourFilterText(static_cast<int8_t>(v), out) == 0;
}

// Any non-zero value selects the Wblv tree, zero the Wbovf tree. Both are addressed with the same
// child names, so callers append one suffix for either.
std::string preview(uint32_t live) { return live != 0 ? "_qvroot.stg.Wblv.Preview" : "_qvroot.stg.Wbovf.Preview"; }

// One of two variants is shown, the other hidden.
int32_t pick(QvEngineObject* root, const std::string& shown, const std::string& hidden) {
    // The result of hiding is dropped; the return code reflects the shown variant alone.
    hide(root, hidden);
    return show(root, shown);
}

// Hides the subtrees of one soft key's text and icon on the position's screen.
int32_t hide_soft_key(QvEngineObject* root, uint32_t position, const char* text, const char* icon) {
    // An unknown position or an absent object is skipped quietly, and the function still returns
    // 0, so callers cannot tell from the result whether something was hidden.
    if (const char* screen = osd::screen_name(position); screen != nullptr && position < 32)
        for (const char* part : {text, icon}) {
            char path[96];
            osd::screen_path(path, sizeof path, screen, part);
            if (QvEngineObject* o = osd::at(root, path)) QvEngineObjectEntity_hideTree(o);
        }
    return 0;
}

}  // namespace

int32_t DRAW_OSD_HideSoftKey1(QvEngineObject* root, uint32_t position) {
    return hide_soft_key(root, position, "SK1Text", "SK1Icon");
}

int32_t DRAW_OSD_HideSoftKey2(QvEngineObject* root, uint32_t position) {
    return hide_soft_key(root, position, "SK2Text", "SK2Icon");
}

// ---- white balance -------------------------------------------------------------------------------

int32_t DRAW_OSD_DrawWbKelvin(QvEngineObject* root, uint32_t live, int32_t setting, uint32_t focused) {
    char t[8];
    // The setting is read before any item changes, so a wrong setting number or an unusable value
    // returns 1 and leaves both variants as they were.
    if (root == nullptr || (setting != kKelvin && setting != kCustomKelvin) || !kelvin_text(setting, t, sizeof t, "")) return 1;
    const std::string base = preview(live);
    // Exactly 1 selects the focused variant "_f"; other values select "_n". The twin is hidden
    // first, so the old focus state does not stay on top of the new one.
    pick(root, base + (focused == 1 ? ".KelvinVal_f" : ".KelvinVal_n"), base + (focused == 1 ? ".KelvinVal_n" : ".KelvinVal_f"));
    return cells_d(root, base + (focused == 1 ? ".KelvinVal_f" : ".KelvinVal_n"), t);
}

int32_t DRAW_OSD_DrawWbColourFilter(QvEngineObject* root, uint32_t live, int32_t setting, uint32_t focused) {
    char t[4];
    // Same order as for the kelvin value: setting number and text are settled first, and a failure
    // returns 1 with the screen unchanged.
    if (root == nullptr || (setting != kFilter && setting != kCustomFilter) || !filter_text(setting, t)) return 1;
    const std::string base = preview(live);
    pick(root, base + (focused == 1 ? ".CfilterVal_f" : ".CfilterVal_n"), base + (focused == 1 ? ".CfilterVal_n" : ".CfilterVal_f"));
    return cells_d(root, base + (focused == 1 ? ".CfilterVal_f" : ".CfilterVal_n"), t);
}

// State 0 hides the item, 1 selects label "custom1" and 2 "customset". A higher state returns 1
// without touching the item.
int32_t DRAW_OSD_DrawWbCustomState(QvEngineObject* root, uint32_t live, uint32_t state) {
    const std::string custom = preview(live) + ".Cstm";
    if (state == 0) return hide(root, custom);
    if (state > 2) return 1;
    return show(root, custom, state == 1 ? "custom1" : "customset");
}

int32_t DRAW_OSD_DrawWbAdjustArrows(QvEngineObject* root, uint32_t item_id, uint32_t position) {
    // Both arrows are switched off first, since the lines below only switch on. Position 0 lights
    // the right arrow, 1 the left, 2 both, and any other value leaves both off.
    int32_t rc = osd::draw_named_path(root, item_id, "ArrowLeft", "off") | osd::draw_named_path(root, item_id, "ArrowRight", "off");
    if (position == 0 || position == 2) rc |= osd::draw_named_path(root, item_id, "ArrowRight", "on");
    if (position == 1 || position == 2) rc |= osd::draw_named_path(root, item_id, "ArrowLeft", "on");
    return rc;
}

int32_t DRAW_OSD_DrawWhiteBalanceScreen(const DrawOsdWbScreen* s) {
    // The values field selects the numbers to draw: 0 for none, 1 for the settings 37 and 38, 2
    // for the custom settings 40 and 41. Larger values are refused before the first draw.
    if (s == nullptr || s->root == nullptr || s->values > 2) return 1;
    const std::string base = preview(s->live);
    int32_t rc = show(s->root, base);
    // A string id of 0 means no title is drawn here; the title item is left as it is, not hidden.
    // The filter title follows the same rule.
    if (s->title != 0) rc |= text(s->root, base + ".PreviewTitle", s->title, 64);
    if (s->filter_title != 0) rc |= text(s->root, base + ".CfilterTitle", s->filter_title, 64);
    // A custom state above 2 makes the final result 1, but the rest of the screen is still drawn.
    rc |= DRAW_OSD_DrawWbCustomState(s->root, s->live, s->custom);
    if (s->values == 2) rc |= show(s->root, base + ".CstmGetVal");
    else hide(s->root, base + ".CstmGetVal");
    // With values at 0 the kelvin and filter items are neither drawn nor hidden by this function.
    if (s->values != 0) {
        rc |= DRAW_OSD_DrawWbKelvin(s->root, s->live, s->values == 1 ? kKelvin : kCustomKelvin, s->focused);
        rc |= DRAW_OSD_DrawWbColourFilter(s->root, s->live, s->values == 1 ? kFilter : kCustomFilter, s->focused);
    }
    // Here the arrows are a bit mask: 1 is left, 2 is right, 3 is both. This differs from the
    // position code of DRAW_OSD_DrawWbAdjustArrows, where 0 means right and 1 means left, so the
    // two must not be interchanged.
    rc |= show(s->root, base + ".ArrowLeft", (s->arrows & 1) != 0 ? "on" : "off");
    rc |= show(s->root, base + ".ArrowRight", (s->arrows & 2) != 0 ? "on" : "off");
    return rc != 0 ? 1 : 0;
}

int32_t DRAW_OSD_DrawColourModifyFrame(QvEngineObject* root, uint32_t mode, uint32_t temperature, uint32_t filter,
                                       uint32_t flags) {
    // Filter values G9 .. G1, 0, M1 .. M9.
    static const char* const kFilters[] = {"g9", "g8", "g7", "g6", "g5", "g4", "g3", "g2", "g1", "zero",
                                           "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9"};
    // The limits match the labels built below: temperature 0 to 74 covers k2500 to k9900 in steps
    // of 100, and filter 0 to 18 indexes the 19 entries of kFilters, with "zero" at 9.
    if (root == nullptr || mode > 1 || temperature > 74 || filter > 18) return 1;
    const std::string base = "_qvroot.stg.Wblv.ColorModifyFrame";
    char kelvin[8];
    // Temperature is a step index, not a kelvin value: 31 gives 2500 + 3100, hence label "k5600".
    std::snprintf(kelvin, sizeof kelvin, "k%u", 2500 + 100 * temperature);
    int32_t rc = show(root, base);
    // Mode 0 puts the focus on the temperature and mode 1 on the filter; the other one is set back
    // to "normal" in the same pass.
    rc |= show(root, base + ".Temperature", mode == 0 ? "focused" : "normal");
    rc |= show(root, base + ".Filter", mode == 1 ? "focused" : "normal");
    rc |= show(root, base + ".ArrowUp", (flags & 1) != 0 ? "on" : "off");
    rc |= show(root, base + ".ArrowDn", (flags & 2) != 0 ? "on" : "off");
    rc |= show(root, base + ".TemperatureValue", kelvin);
    rc |= show(root, base + ".FilterValue", kFilters[filter]);
    rc |= text(root, base + ".TemperatureText", kColourTemp, 64);
    rc |= text(root, base + ".FilterText", kColourFilter, 64);
    return rc != 0 ? 1 : 0;
}

// ---- custom white balance ------------------------------------------------------------------------

int32_t DRAW_OSD_CwbStart(QvEngineObject* root) {
    // Stage 0 of the custom white balance; the live view passes 1 and the result screen 2 to the
    // same prepare call. The codes are returned ORed together, not reduced to 0 or 1 as in those
    // two.
    int32_t rc = DRAW_OSD_CwbPrepare(0, root);
    return rc | DRAW_OSD_CwbGuide(0, root);
}

int32_t DRAW_OSD_CwbDrawLive(QvEngineObject* root, const DrawOsdShutterReq* shutter, const DrawOsdApertureReq* aperture,
                             const DrawOsdItemReq* icon1, const DrawOsdItemReq* icon2) {
    // These statics outlive the call. Each is handed to osd::cached_id with one fixed path, so a
    // slot must not be shared between two paths.
    static uint32_t s_tv, s_tv_cell, s_av, s_av_cell, s_title;
    if (root == nullptr) return 1;
    int32_t rc = DRAW_OSD_CwbPrepare(1, root) | DRAW_OSD_CwbGuide(1, root);
    rc |= text(root, "_qvroot.stg.Cwb.SK1Text", kCancel, 128);
    rc |= show(root, "_qvroot.stg.Cwb.SK1Icon");
    // A null request, or 0xFFFF in either half, means there is no shutter value to draw; the block
    // is skipped and that does not count as an error.
    if (shutter != nullptr && shutter->a != 0xFFFF && shutter->b != 0xFFFF) {
        // The request is const and belongs to the caller, so root and the default first cell are
        // filled in on a copy.
        DrawOsdShutterReq cells = *shutter;
        cells.root = root;
        // A first cell of 0 asks for the default cell on this screen; a caller's own cell id is
        // kept.
        if (cells.first_cell == 0) cells.first_cell = osd::cached_id(&s_tv_cell, "_qvroot.stg.Cwb.SA_info.Text1.tv.Normal.figure6");
        uint32_t group = osd::cached_id(&s_tv, "_qvroot.stg.Cwb.SA_info.Text1.tv");
        // The layout is derived from the same two values as the cells drawn next, so both calls
        // must go on using the same copy.
        rc |= DRAW_OSD_SetShutterLayout(group, DRAW_OSD_ShutterLayoutOf(cells.a, cells.b), &cells);
        rc |= DRAW_OSD_DrawShutterCells(root, cells.first_cell, cells.a, cells.b, cells.colour);
    }
    // A dash value of 255 forces drawing even when tenths is 0xFFFF; without it, 0xFFFF means
    // there is no aperture to draw.
    if (aperture != nullptr && (aperture->tenths != 0xFFFF || aperture->dash == 255)) {
        DrawOsdApertureReq cells = *aperture;
        cells.root = root;
        // The request marks a dash with 255, but the layout and cell calls below are given 1 or 0.
        uint32_t dash = cells.dash == 255 ? 1 : 0;
        if (cells.first_cell == 0) cells.first_cell = osd::cached_id(&s_av_cell, "_qvroot.stg.Cwb.SA_info.Text2.av.Normal.figure4");
        uint32_t group = osd::cached_id(&s_av, "_qvroot.stg.Cwb.SA_info.Text2.av");
        rc |= DRAW_OSD_SetApertureLayout(group, DRAW_OSD_ApertureLayoutOf(cells.tenths, dash), &cells);
        rc |= DRAW_OSD_DrawApertureCells(root, cells.first_cell, cells.tenths, dash, cells.colour);
    }
    if (icon1 != nullptr) rc |= DRAW_OSD_DrawObject(icon1);
    // A second icon that addresses the Title_text object is left out on purpose and not reported
    // as a failure. The first icon has no such test.
    if (icon2 != nullptr && icon2->object_id != osd::cached_id(&s_title, "_qvroot.stg.Cwb.Title_text")) rc |= DRAW_OSD_DrawObject(icon2);
    return rc != 0 ? 1 : 0;
}

int32_t DRAW_OSD_CwbDrawResult(const DrawOsdCwbResult* state) {
    if (state == nullptr || state->root == nullptr) return 1;
    QvEngineObject* root = state->root;
    const std::string base = "_qvroot.stg.Cwb";
    int32_t rc = DRAW_OSD_CwbPrepare(2, root);
    rc |= text(root, base + ".Title_text", kCwbTitle, 64);
    rc |= text(root, base + ".SKCenterText", kOk, 128);
    rc |= show(root, base + ".SKCenterIcon");
    if (state->error != 0) {
        rc |= show(root, base + ".ErrGuide");
        rc |= text(root, base + ".ErrGuide.Text", kCwbError, 64);
    }
    // An error selects the "Err" form of the values and hides the "Normal" one, and the reverse
    // without an error. The numbers are drawn in both cases.
    const char* variant = state->error != 0 ? "Err" : "Normal";
    const char* other = state->error != 0 ? "Normal" : "Err";
    // Variant 9 leaves out the colour filter altogether: the label becomes "getkelvinonly" and
    // setting 41 is not read.
    const bool kelvin_only = state->variant == 9;
    rc |= show(root, base + ".CstmGetVal", kelvin_only ? "getkelvinonly" : "getboth");
    char t[8];
    const std::string kelvin = base + ".CstmGetVal.KelvinVal.";
    pick(root, kelvin + variant, kelvin + other);
    // The suffix makes five characters, so 5600 fills figure5 to figure1 with 'k' in the lowest
    // cell. If the setting cannot be read the result becomes 1, yet the remaining items are still
    // drawn.
    rc |= kelvin_text(kCustomKelvin, t, sizeof t, "k") ? cells_d(root, kelvin + variant, t) : 1;
    if (!kelvin_only) {
        const std::string filter = base + ".CstmGetVal.ColorFilterVal.";
        pick(root, filter + variant, filter + other);
        rc |= filter_text(kCustomFilter, t) ? cells_d(root, filter + variant, t) : 1;
    }
    return rc != 0 ? 1 : 0;
}

// ---- option icons, steps, list focus -------------------------------------------------------------

namespace {

// Maps a setting value to the child item that pictures it. Tables are scanned up to the entry with
// value 255, so 255 cannot be used as a real option value and each new table must end with it.
struct OptionChild {
    uint8_t value;
    const char* child;
};
constexpr uint8_t kOptionEnd = 255;
// A child may be a dotted path: value 17 leads to rensyaHi inside Rensya, and the state label is
// then applied to that inner item.
constexpr OptionChild kDriveChildren[] = {{16, "Tansya"},          {17, "Rensya.rensyaHi"}, {18, "Rensya.rensyaLo"},
                                          {19, "Self10"},          {20, "Self2"},           {21, "SelfCont"},
                                          {22, "Bracket"},         {23, "Remote"},          {kOptionEnd, nullptr}};
// The values have a gap: 32 to 37 are TLR items and 48 to 54 HDR items. Something like 40 finds no
// entry, and the draw call returns 1.
constexpr OptionChild kRangeChildren[] = {{32, "TLR_off"},      {33, "TLR_on.DRlv1"}, {34, "TLR_on.DRlv2"}, {35, "TLR_on.DRlv3"},
                                          {36, "TLR_on.DRlv4"}, {37, "TLR_on.DRlv5"}, {48, "HDR_on.HDR10"}, {49, "HDR_on.HDR15"},
                                          {50, "HDR_on.HDR20"}, {51, "HDR_on.HDR30"}, {52, "HDR_on.HDR40"}, {53, "HDR_on.HDR50"},
                                          {54, "HDR_on.HDR60"}, {kOptionEnd, nullptr}};
// Values start at 0 here, which is why the end marker cannot be 0.
constexpr OptionChild kIsoChildren[] = {{0, "isoauto"}, {1, "iso100"},  {2, "iso200"},  {3, "iso400"},
                                        {4, "iso800"},  {5, "iso1600"}, {6, "iso3200"}, {kOptionEnd, nullptr}};
constexpr OptionChild kFlashChildren[] = {{16, "Force"}, {17, "Auto"}, {18, "Slow"},
                                          {19, "Rear"},  {20, "Off"},  {kOptionEnd, nullptr}};
constexpr OptionChild kWbChildren[] = {{16, "AWB"},         {17, "Daylight"},  {18, "Shade"},
                                       {19, "Cloudy"},      {20, "Incandescent"}, {21, "Fluorescent"},
                                       {22, "Flash"},       {23, "ColorTemp"}, {24, "Custom"},
                                       {kOptionEnd, nullptr}};
struct OptionList {
    uint32_t list;
    const char* screen;
    const OptionChild* children;
};
// List numbers are sparse, so the table is searched by number, not indexed. Screens come in pairs
// that share one child table; a change to a table therefore affects both screens.
constexpr OptionList kOptionLists[] = {
    {2, "Driveovf", kDriveChildren}, {3, "Drivelv", kDriveChildren}, {10, "Tlrovf", kRangeChildren},
    {11, "Tlrlv", kRangeChildren},   {15, "Isoovf", kIsoChildren},   {16, "Isolv", kIsoChildren},
    {17, "Flashovf", kFlashChildren}, {18, "Flashlv", kFlashChildren}, {19, "Wbovf", kWbChildren},
    {20, "Wblv", kWbChildren},
};

// Indexes count from 0 but item names from 1, so index 0 on "Isolv" gives
// "_qvroot.stg.Isolv.Option.Item1".
std::string option_item(const char* screen, uint32_t index) {
    return std::string("_qvroot.stg.") + screen + ".Option.Item" + std::to_string(index + 1);
}

}  // namespace

int32_t DRAW_OSD_DrawOptionIcon(const DrawOsdOptionItem* item) {
    // Indexed by the item's state, 0 to 2. The strings are passed on as labels at run time, so
    // their spelling is part of the interface to the scene.
    static const char* const kStates[] = {"normal", "diseible", "focus"};
    if (item == nullptr || item->root == nullptr || item->index > 7 || item->state > 2) return 1;
    for (const OptionList& l : kOptionLists) {
        if (l.list != item->list) continue;
        for (const OptionChild* c = l.children; c->value != kOptionEnd; ++c)
            if (c->value == item->value) return show(item->root, option_item(l.screen, item->index) + "." + c->child, kStates[item->state]);
        // List numbers are unique in the table, so once the list is found without the value there
        // is nothing further to search.
        return 1;
    }
    return 1;
}

int32_t DRAW_OSD_DrawStepText(uint32_t item_id, const char* t, QvEngineObject* root) {
    // The item takes exactly four glyphs, so shorter or longer text is refused rather than padded
    // or cut.
    if (t == nullptr || std::strlen(t) != 4) return 1;
    return DRAW_OSD_DrawGlyphs(root, t, 4, item_id);
}

int32_t DRAW_OSD_DrawExposureSetting(uint32_t item_id, QvEngineObject* root) {
    uint8_t code = 0;
    // A failed read and a code without a step text both end as null, which returns 1 and leaves
    // the old text on screen.
    const char* t = STG_GetValue(0, kExposureStep, &code) == 0 ? osd::step_text(code, nullptr) : nullptr;
    return t != nullptr ? DRAW_OSD_DrawStepText(item_id, t, root) : 1;
}

int32_t DRAW_OSD_DrawFlashSetting(uint32_t item_id, QvEngineObject* root) {
    uint8_t code = 0;
    const char* t = STG_GetValue(0, kFlashStep, &code) == 0 ? osd::step_text(code, nullptr) : nullptr;
    return t != nullptr ? DRAW_OSD_DrawStepText(item_id, t, root) : 1;
}

int32_t DRAW_OSD_DrawFocusInList(uint32_t list, uint32_t index, QvEngineObject* root) {
    static const char* const kLists[] = {"Stylelv", "Focusarealv", "Face"};
    if (list > 2 || root == nullptr) return 1;
    int32_t rc = 0;
    // Eight items are reset before the new focus is set, so the caller need not know which one had
    // it. An index of 7 or more returns 1 after this reset, leaving the list with no focused item.
    for (uint32_t i = 0; i < 8; ++i) rc |= show(root, option_item(kLists[list], i), "normal");
    if (index >= 7) return 1;
    return rc | show(root, option_item(kLists[list], index), "focus");
}

int32_t DRAW_OSD_DrawSuffixedLabels(QvEngineObject* root, const char* t, uint32_t length, uint32_t item_id,
                                    uint16_t label_id) {
    const char* full = DRAW_OSD_GetPath(item_id);
    if (root == nullptr || t == nullptr || full == nullptr || *full == 0 || length > 16) return 1;
    const std::string item = full;
    // The last path component is repeated in the child names. For an item "a.Val" and text "56"
    // the children are "a.Val.Val1_5" and "a.Val.Val2_6". Without a dot, rfind yields npos, and
    // adding 1 wraps to 0, so the whole path is the name.
    const std::string name = item.substr(item.rfind('.') + 1);
    int32_t rc = 0;
    // Drawing stops at the length or at a terminator, whichever comes first, so the text needs no
    // terminator if the length is exact.
    for (uint32_t i = 0; i < length && t[i] != 0; ++i) {
        std::string child = item + "." + name + std::to_string(i + 1) + "_" + t[i];
        rc |= DRAW_OSD_DrawObjectByPath(root, child.c_str(), label_id, 0);
    }
    return rc != 0 ? 1 : 0;
}

int32_t DRAW_OSD_ShowTriple(QvEngineObject* root, uint32_t index, uint32_t first, uint32_t second, uint32_t third) {
    static const char* const kTriples[][3] = {
        {"_qvroot.stg.Area.SK1Text", "_qvroot.stg.Area.SK2Text", "_qvroot.stg.Area.SKCenterText"},
        {"_qvroot.stg.ExposureMode.SK1Text", "_qvroot.stg.ExposureMode.SK2Text", "_qvroot.stg.ExposureMode.SKCenterText"},
        {"_qvroot.stg.ExposureMode.SceneSK1Text", "_qvroot.stg.ExposureMode.SceneSK2Text",
         "_qvroot.stg.ExposureMode.SceneSKCenterText"},
    };
    if (root == nullptr || index > 2) return 1;
    int32_t rc = 0;
    // All three are hidden before the flagged ones are shown, so a zero flag means hidden and not
    // unchanged. Unlike in pick, a failed hide counts towards the result here.
    for (const char* path : kTriples[index]) rc |= hide(root, path);
    const uint32_t flags[3] = {first, second, third};
    for (int i = 0; i < 3; ++i)
        if (flags[i] != 0) rc |= show(root, kTriples[index][i]);
    return rc != 0 ? 1 : 0;
}

// ---- date page -----------------------------------------------------------------------------------

int32_t DRAW_OSD_DrawDateOrder(uint32_t order, QvEngineObject* root) {
    static const char* const kOrders[] = {"ymd", "mdy", "dmy"};
    if (order > 2) return 1;
    // The order is applied as a label on the page itself, while DRAW_OSD_DrawDateScreen fills the
    // fields belonging to that order.
    return show(root, "_qvroot.stg.Date", kOrders[order]);
}

namespace {

// A two- or four-digit field into the cells t1 (leftmost) .. tN; a leading zero hidden
// when asked.
int32_t date_field(QvEngineObject* root, const std::string& field, uint32_t value, uint32_t digits, bool skip_zero) {
    char t[8];
    // The value must fit the digit count, because the loop reads just the first digits of the
    // text: 123 in two digits would show 12. The range checks in DRAW_OSD_DrawDateScreen ensure
    // this.
    std::snprintf(t, sizeof t, "%0*u", static_cast<int>(digits), value);
    int32_t rc = show(root, field);
    for (uint32_t i = 0; i < digits; ++i) {
        std::string cell = field + ".t" + std::to_string(i + 1);
        // Just the leftmost cell can be hidden. 7 in two digits is "07" and shows 7 alone, but
        // year 45 is "0045" and still shows the second zero.
        if (i == 0 && skip_zero && t[0] == '0') {
            hide(root, cell);
            continue;
        }
        // Relies on the label ids of the digits 0 to 9 being consecutive from kGlyphDigits.
        rc |= show(root, cell, DRAW_OSD_GetLabel(static_cast<uint16_t>(osd::kGlyphDigits + (t[i] - '0'))));
    }
    return rc;
}

}  // namespace

int32_t DRAW_OSD_DrawDateScreen(QvEngineObject* root, const DrawOsdDateEdit* d) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    // Everything is checked before the first draw. The month range also protects the index into
    // kMonths, and the year limit keeps the field to four digits. The day is tested against 31
    // whatever the month.
    if (root == nullptr || d == nullptr || d->order > 2 || d->hour >= 24 || d->minute >= 60 || d->month < 1 ||
        d->month > 12 || d->day < 1 || d->day > 31 || d->year > 9999)
        return 1;
    const std::string base = "_qvroot.stg.Date.";
    int32_t rc = DRAW_OSD_DrawDateOrder(d->order, root);
    switch (d->order) {
    case 0:
        rc |= date_field(root, base + "YmdTxt_year", d->year, 4, true);
        rc |= date_field(root, base + "YmdTxt_mon", d->month, 2, false);
        rc |= date_field(root, base + "YmdTxt_day", d->day, 2, false);
        break;
    case 1:
        // This order shows the month as a name in a single cell, not as digits: month 3 selects
        // "mar".
        rc |= show(root, base + "MdyTxt_mon.t1_english", kMonths[d->month - 1]);
        rc |= date_field(root, base + "MdyTxt_day", d->day, 2, false);
        rc |= date_field(root, base + "MdyTxt_year", d->year, 4, false);
        break;
    default:
        rc |= date_field(root, base + "DmyTxt_day", d->day, 2, true);
        rc |= date_field(root, base + "DmyTxt_mon", d->month, 2, false);
        rc |= date_field(root, base + "DmyTxt_year", d->year, 4, false);
        break;
    }
    uint32_t hour = d->hour;
    // Order 2 uses the 24-hour clock and hides the AM/PM item; the other two orders use the
    // 12-hour clock.
    if (d->order == 2) {
        hide(root, base + "AmPm");
    } else {
        rc |= show(root, base + "AmPm");
        // Must come before the conversion below, which overwrites the hour and loses the half of
        // the day.
        rc |= show(root, base + "AmPm.t2", hour < 12 ? "am" : "pm");
        // Hour 0 becomes 12 am, 12 stays 12 pm, and 15 becomes 3 pm.
        hour = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
    }
    // A leading zero is hidden for hours but kept for minutes, so 9:05 is drawn as 9 and 05.
    // Midnight in the 24-hour form shows a single 0.
    rc |= date_field(root, base + "Hour", hour, 2, true);
    rc |= date_field(root, base + "Min", d->minute, 2, false);
    rc |= show(root, base + "SummerTime", d->summer == 1 ? "on" : "off");
    rc |= text(root, base + "SummerTimeText", kSummerText, 64);
    rc |= text(root, base + "DispTypeText", kFormatText, 64);
    rc |= text(root, base + "FutterGuide", kDateGuide, 64);
    return rc != 0 ? 1 : 0;
}

// ---- brightness screen, soft-key guides, screen frames ----------------------------------------------

int32_t DRAW_OSD_DrawLightSoftKey(QvEngineObject* root) { return text(root, "_qvroot.stg.Light.SK1Text", kCancel, 128); }

int32_t DRAW_OSD_DrawGuideText(uint32_t index, QvEngineObject* root) {
    if (index > 31 || root == nullptr) return 1;
    char guide[96], body[96];
    osd::screen_path(guide, sizeof guide, osd::screen_name(index), "Guide");
    osd::screen_path(body, sizeof body, osd::screen_name(index), "Guide.Text");
    // The guide frame is shown first and its text filled in after; the text is attempted even if
    // showing the frame failed.
    int32_t rc = show(root, guide);
    return rc | text(root, body, kSoftKeyGuide, 64);
}

int32_t DRAW_OSD_SetIndexedLabel(uint32_t index, QvEngineObject* root) {
    // The play menu's screens (positions 25-32) are frames of its scene.
    static const char* const kPlayMenu[] = {"delete", "protect", "dpof", "slideshow", "index", "single", "select", "select"};
    if (index > 32 || root == nullptr) return 1;
    const char* screen = osd::screen_name(index);
    // Positions without a screen name use the play menu, where 25 is the first entry: 27 gives
    // "dpof", and 31 and 32 both give "select". This depends on osd::screen_name returning null
    // for no position below 25, as the unsigned subtraction would wrap.
    if (screen == nullptr) return show(root, "_qvroot.app_playmenu", kPlayMenu[index - 25]);
    std::string label = screen;
    // The frame label is the screen name in lower case, so "Wblv" selects "wblv". The cast to
    // unsigned char is needed because tolower is undefined for negative values other than EOF.
    for (char& c : label) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return show(root, "_qvroot.stg", label.c_str());
}
