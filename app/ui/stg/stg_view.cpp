// The settings module's view: the dispatcher of its view requests (kind 0 draws the current
// state's screen, kind 12 refreshes the frame's three objects) and the drawing of the
// white-balance screen into the settings scene's texts.
#include <cstdio>
#include <initializer_list>

#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/stg/stg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"
#include "app/ui/stg/stg_wb.h"

namespace {

constexpr uint32_t kViewDraw = 0, kViewUpdate = 12;
constexpr uint32_t kRequestKinds[] = {kViewDraw, kViewUpdate};
constexpr uint32_t kWhite = 1, kYellow = 6, kGrey = 7;
constexpr uint16_t kStrTitle = 812, kStrFirstMode = 2250, kStrShift = 2260, kStrTempFocused = 2261,
                   kStrFilterFocused = 2262, kStrTempFilter = 2263, kStrKeys = 2264;
constexpr int32_t kRowsShown = 5;

struct DrawRow {
    uint32_t state;
    int32_t (*draw)();
};
constexpr DrawRow kDrawTable[] = {{3331, view_wb_Layer1},   {3591, view_wb_Layer2},   {3602, view_exposuremode_Layer1},
                                  {3334, view_single_Layer1}, {3343, view_single_Layer1}, {3346, view_single_Layer1},
                                  {3375, view_grin_Layer1},   {3378, view_bright_Draw},   {3379, view_bright_Draw},
                                  {3381, view_bright_Draw},   {3384, view_date_Draw},     {3386, view_date_Draw},
                                  {3702, view_area_Layer1},   {3703, view_area_Layer1},
                                  {3572, view_viewchange_Layer1}, {3573, view_viewchange_Layer1},
                                  {3401, view_recfunc_Draw},  {3402, view_recfunc_Draw},
                                  {3501, view_del_Layer1},    {3502, view_del_Layer1},
                                  {3511, view_del_Layer1},    {3512, view_del_Layer1},
                                  {3541, view_index_Layer1},  {3542, view_index_Layer1},
                                  {3531, view_index_Layer1},  {3532, view_index_Layer1},
                                  {3340, view_single_Layer1}, {3337, view_single_Layer1},
                                  {3372, view_single_Layer1}, {3349, view_single_Layer1},
                                  {3352, view_single_Layer1}, {3358, view_drive_Layer1},
                                  {3361, view_drive_Layer1},  {3364, view_mood_Draw},
                                  {3365, view_mood_Draw},     {3521, view_dpof_Draw},
                                  {3522, view_dpof_Draw},     {3523, view_dpof_Draw},
                                  {3551, view_slideshow_Draw}, {3552, view_slideshow_Draw},
                                  {3553, view_slideshow_Draw}};
// The states that draw on the panel.
bool on_panel(uint32_t state) {
    return state == 3331 || state == 3591 || state == 3334 || state == 3343 || state == 3346 || state == 3375 ||
           state == 3378 || state == 3379 || state == 3381 || state == 3384 || state == 3386 ||
           state == 3702 || state == 3703 || state == 3572 || state == 3573 || state == 3401 || state == 3402 ||
           (state >= 3501 && state <= 3507) || (state >= 3511 && state <= 3517) || state == 3541 || state == 3542 ||
           state == 3531 || state == 3532 || state == 3340 || state == 3337 || state == 3372 || state == 3349 ||
           state == 3352 || state == 3358 || state == 3361 || state == 3364 || state == 3365 ||
           (state >= 3521 && state <= 3529) || (state >= 3551 && state <= 3556);
}

struct WbIds {
    uint32_t title, rows[kRowsShown], value, keys;
};
const WbIds& wb_ids() {
    static const WbIds ids = {
        DRAW_OSD_RegisterPath("_qvroot.wb.Title"),
        {DRAW_OSD_RegisterPath("_qvroot.wb.Row1"), DRAW_OSD_RegisterPath("_qvroot.wb.Row2"),
         DRAW_OSD_RegisterPath("_qvroot.wb.Row3"), DRAW_OSD_RegisterPath("_qvroot.wb.Row4"),
         DRAW_OSD_RegisterPath("_qvroot.wb.Row5")},
        DRAW_OSD_RegisterPath("_qvroot.wb.Value"),
        DRAW_OSD_RegisterPath("_qvroot.wb.Keys"),
    };
    return ids;
}

QvEngineObject* s_root = nullptr;  // the settings scenario while a view draws

int32_t put_text(uint32_t id, const uint16_t* text, uint32_t colour) {
    static const uint16_t kEmpty[] = {' ', 0};
    DrawOsdTextReq request{};
    request.root = s_root;
    request.object_id = id;
    request.text = text != nullptr ? text : kEmpty;
    request.colour = colour;
    request.horizontal = 1;
    return DRAW_OSD_SetText(&request);
}
int32_t put_format(uint32_t id, uint16_t format, const char* a, const char* b, uint32_t colour) {
    if (format == 0) return put_text(id, nullptr, colour);
    uint16_t text[96] = {};
    if (DRAW_OSD_FormatStringAscii(format, a, b, "", sizeof text, text) != 0) return 1;
    return put_text(id, text, colour);
}

void signed_text(char* out, size_t size, int8_t value) { std::snprintf(out, size, "%+d", value); }

// The mode column: five rows around the cursor, the list wrapping round.
int32_t draw_wb(bool adjusting_temperature) {
    StgScreenSts sts{};
    appStg_WbMdl_GetstScreenSts(&sts);
    const StgItem* items = appStg_WbMdl_GetstItemData();
    int32_t count = mdl_stgcmn_ItemCount(items);
    int32_t rc = view_stg_PanelTitle(kStrTitle);
    for (int32_t slot = 0; slot < kRowsShown; ++slot) {
        int32_t row = ((sts.cursor1 + slot - 2) % count + count) % count;
        rc |= view_stg_PanelRow(slot, static_cast<uint16_t>(kStrFirstMode + row), slot == 2, false);
    }
    char a[16] = "", b[16] = "";
    switch (appStg_WbMdl_ItemKind()) {
        case 2: {
            const StgItem* list = mdl_stgcmn_Level2List(items, &sts);
            signed_text(a, sizeof a, static_cast<int8_t>(list[sts.cursor2].value & 0xff));
            rc |= view_stg_PanelValue(kStrShift, a, "", sts.mode == 2);
            break;
        }
        case 3: {
            std::snprintf(a, sizeof a, "%uK", stg_setting(STG_PARAM_ID_WB_COLOR_TEMP) * 100u);
            signed_text(b, sizeof b, static_cast<int8_t>(stg_setting(STG_PARAM_ID_WB_COLOR_FILTER)));
            uint16_t format = !adjusting_temperature ? kStrTempFilter : sts.cursor2 == 0 ? kStrTempFocused : kStrFilterFocused;
            rc |= view_stg_PanelValue(format, a, b, adjusting_temperature);
            break;
        }
        default: rc |= view_stg_PanelValue(0, nullptr, nullptr, false); break;
    }
    rc |= view_stg_PanelKeys(kStrKeys);
    return rc != 0 ? 1 : 0;
}

}  // namespace

QvEngineObject* view_stg_Root() { return s_root; }

QvEngineObject* view_stg_PushPanel() {
    s_root = view_PushScenario(static_cast<int32_t>(STG_VIEW_KIND));
    if (s_root != nullptr) {
        if (QvEngineObject* panel = QvEngineMovie_findObject(s_root, "_qvroot.wb")) QvEngineObjectEntity_show(panel);
    }
    return s_root;
}
void view_stg_PopPanel() {
    view_PopScenario();
    s_root = nullptr;
}

int32_t view_stg_PanelTitle(uint16_t string) { return put_text(wb_ids().title, DRAW_OSD_GetString(string, 1), kWhite); }
int32_t view_stg_PanelRow(int32_t slot, uint16_t string, bool focused, bool grey) {
    if (slot < 0 || slot >= kRowsShown) return 1;
    const uint16_t* text = string != 0 ? DRAW_OSD_GetString(string, 1) : nullptr;
    return put_text(wb_ids().rows[slot], text, focused ? kYellow : grey ? kGrey : kWhite);
}
void view_stg_StringAscii(uint16_t string, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    const uint16_t* s = DRAW_OSD_GetString(string, 1);
    size_t i = 0;
    for (; s != nullptr && s[i] != 0 && i + 1 < size; ++i) out[i] = s[i] < 0x80 ? static_cast<char>(s[i]) : '?';
    out[i] = 0;
}
namespace {
int32_t put_ascii(uint32_t id, const char* text, uint32_t colour) {
    uint16_t wide[64] = {};
    for (size_t i = 0; text[i] != 0 && i + 1 < sizeof wide / sizeof wide[0]; ++i)
        wide[i] = static_cast<uint8_t>(text[i]);
    return put_text(id, wide[0] != 0 ? wide : nullptr, colour);
}
}  // namespace
int32_t view_stg_PanelRowText(int32_t slot, const char* text, bool focused, bool grey) {
    if (slot < 0 || slot >= kRowsShown || text == nullptr) return 1;
    return put_ascii(wb_ids().rows[slot], text, focused ? kYellow : grey ? kGrey : kWhite);
}
int32_t view_stg_PanelValueText(const char* text, bool focused) {
    return put_ascii(wb_ids().value, text != nullptr ? text : "", focused ? kYellow : kWhite);
}
int32_t view_stg_PanelValue(uint16_t format, const char* a, const char* b, bool focused) {
    return put_format(wb_ids().value, format, a != nullptr ? a : "", b != nullptr ? b : "", focused ? kYellow : kWhite);
}
int32_t view_stg_PanelKeys(uint16_t string) { return put_text(wb_ids().keys, DRAW_OSD_GetString(string, 1), kWhite); }

int32_t view_wb_Layer1() { return draw_wb(false); }
int32_t view_wb_Layer2() { return draw_wb(true); }

int32_t view_stg_SendRequest(uint32_t kind) {
    const uint32_t* data = kind == kViewUpdate ? &kRequestKinds[1] : &kRequestKinds[0];
    ViewRequest request{0, STG_VIEW_KIND, nullptr, const_cast<uint32_t*>(data)};
    return view_SendRequest(&request) == 1 ? 1 : 0;
}

int32_t view_stg_OsdClear() {
    QvEngineObject* root = view_PushScenario(static_cast<int32_t>(STG_VIEW_KIND));
    QvEngineObject* wb = root != nullptr ? QvEngineMovie_findObject(root, "_qvroot.wb") : nullptr;
    int32_t rc = wb != nullptr && QvEngineObjectEntity_hide(wb) == 0 ? 0 : 1;
    view_PopScenario();
    view_ResumeDraw(false);
    return rc;
}

int32_t view_Stg(void* data) {
    uint32_t kind = data != nullptr ? *static_cast<const uint32_t*>(data) : kViewDraw;
    if (kind != kViewDraw && kind != kViewUpdate) return 2;
    s_root = view_PushScenario(static_cast<int32_t>(STG_VIEW_KIND));
    int32_t result = 0;
    if (kind == kViewUpdate && s_root != nullptr) {
        // The recording information, the settings scene and the playback menu's objects.
        for (uint32_t object : {12918u, 18053u, 17973u}) {
            DrawOsdObjectReq request{s_root, object};
            DRAW_OSD_UpdateObject(&request);
        }
    } else if (kind == kViewDraw && s_root != nullptr) {
        // The panel shows only while the list screens draw on it.
        uint32_t now = static_cast<uint32_t>(evth_GetNowState(APP_TYPE_STG));
        if (QvEngineObject* wb = QvEngineMovie_findObject(s_root, "_qvroot.wb")) {
            if (on_panel(now)) {
                QvEngineObjectEntity_show(wb);
            } else {
                QvEngineObjectEntity_hide(wb);
            }
        }
        for (const DrawRow& row : kDrawTable)
            if (row.state == now && row.draw() == 1) result = 1;
    }
    view_PopScenario();
    s_root = nullptr;
    view_ResumeDraw(false);
    return result;
}
