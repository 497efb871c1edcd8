// Where the single image stands on each output and the histogram page's graph: the image
// rectangle of the information pages and the smaller one of the histogram page, scaled for
// the 1080-line outputs, and the four bar graphs (luminance, red, green, blue) drawn on one
// common scale, the highest red, green or blue bin and at most 1024.
#include <cstdio>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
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
    uint32_t channel;  // PlayHistogram::bins index
};
constexpr HistGraph kGraphs[] = {
    {PLAY_HIST_GRAPH_Y, 0xFFFF, 0},
    {PLAY_HIST_GRAPH_R, 0xF00F, 1},
    {PLAY_HIST_GRAPH_G, 0x0F0F, 2},
    {PLAY_HIST_GRAPH_B, 0x00FF, 3},
};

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

const uint16_t* view_DispLayoutRect(bool histogram) { return histogram ? kHistImageRect : kImageRect; }
int32_t view_GetDispLayout(uint16_t out[4]) { return out == nullptr ? 1 : layout(kImageRect, out); }
int32_t view_GetDispLayout_Hist(uint16_t out[4]) { return out == nullptr ? 1 : layout(kHistImageRect, out); }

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
    DrawOsdHistReq req{root, g->object, g->colour, h != nullptr ? h->bins[g->channel] : nullptr, 0x80, scale};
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

// ---- the information on stage -----------------------------------------------------------------

namespace {

constexpr const char* kOneLayout = "_qvroot.playmode.play_layouts.layoutone";

struct OneLayoutOsd {
    uint32_t number, protect, total, select;  // registered once
};
OneLayoutOsd s_one_osd;

QvEngineObject* stage_root() { return QvEngineContext_GetRoot(APP_GetCurrentContext()); }

int32_t show_layout(QvEngineObject* root, bool shown) { return play_ShowStageObject(root, kOneLayout, shown); }

int32_t put_text(QvEngineObject* root, uint32_t id, const char* text) { return play_PutStageText(root, id, text); }

uint32_t register_child(const char* child) { return play_RegisterStagePath(kOneLayout, child); }

}  // namespace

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

void view_HideOSD_OneFrame() {
    if (show_layout(stage_root(), false) != 0) play_log_err(5, 0);
}

int32_t view_SetOSD_OneFrame(uint32_t disp_type) {
    QvEngineObject* root = stage_root();
    uint32_t object = play_GetCurObject();
    const FileCtrlObjectInfo* info = play_GetObjectInfo(object);
    // The page without information, and a medium without pictures, show none.
    if (disp_type == 1 || info == nullptr || play_GetDriveInfo()->totalFileNum == 0) {
        view_HideOSD_OneFrame();
        return 0;
    }
    if (s_one_osd.number == 0) {
        s_one_osd.number = register_child("FileNum");
        s_one_osd.protect = register_child("Protect");
        s_one_osd.total = register_child("Total");
        s_one_osd.select = register_child("Select");
    }
    char number[16];
    std::snprintf(number, sizeof number, "%03u-%04u", static_cast<unsigned>(info->folderNo % 1000u),
                  static_cast<unsigned>(info->fileNo % 10000u));
    char place[24] = " ";
    uint32_t total = 0, ordinal = 0;
    if (view_SetOSD_ScrollBarValue(object, &total, &ordinal) == 0 && total > 0) {
        std::snprintf(place, sizeof place, "%u/%u", static_cast<unsigned>(ordinal + 1), static_cast<unsigned>(total));
    }
    // While selecting: the mark of the picture; the protection as the selection would set it.
    uint32_t protect = (info->attr & 1u) != 0 ? 1 : 0, current = 0, marked = 0;
    if (evth_play_select_GetMode() == PLAY_SEL_PROTECT && evth_play_select_GetProtectState(&current, &marked, object) == 0) {
        protect = marked;
    }
    char select[24] = " ";
    if (evth_play_select_GetMode() != PLAY_SEL_PROTECT) view_SelectMarkText(object, select, sizeof select);
    int32_t result = put_text(root, s_one_osd.number, number);
    result |= put_text(root, s_one_osd.protect, protect != 0 ? "Protected" : " ");
    result |= put_text(root, s_one_osd.select, select);
    result |= put_text(root, s_one_osd.total, place);
    result |= show_layout(root, true);
    if (result != 0) play_log_err(5, disp_type);
    return result != 0 ? 1 : 0;
}
