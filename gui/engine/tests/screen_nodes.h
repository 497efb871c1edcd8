// Render nodes that draw what the movie player's display list draws for a screen, through
// the port's copy engine: solid cells, copied bitmaps and blended text images. Each is a
// custom node that reports its rectangle as its dirty region while it is changed. The tests
// and the benchmark build a recording-screen-like scene of them in a render context.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gui/engine/qv_internal.h"
#include "gui/port/port.h"
#include "gui/text/qv_text.h"
#include "platform/bytes/byte_order.h"

namespace screennodes {

struct Patch {
    QvRenderNode node;  // first: the node is the patch
    QvRenderContext* context = nullptr;
    int32_t x = 0, y = 0, w = 0, h = 0;
    uint8_t colour[4] = {0, 0, 0, 15};  // a fill when there is no image
    const uint16_t* image = nullptr;     // rows of w pixels, `stride` bytes apart
    int32_t stride = 0;
    bool blend = false;  // per-pixel opacity (text images) or a copy (bitmaps)
    int draws = 0;
};

inline int32_t patch_region(QvRenderNode* n, QvRegion* region, int32_t) {
    auto* p = reinterpret_cast<Patch*>(n);
    if ((n->changeMark & 1) != 0) QvRegion_addRect(region, p->x, p->y, p->w, p->h);
    return 0;
}

// Draws the part of the patch inside the pass's current rectangle.
inline int32_t patch_draw(void* user, void*, QvRenderNode*, const uint32_t*) {
    auto* p = static_cast<Patch*>(user);
    ++p->draws;
    const QvRect* r = QvRenderContext_currentRect(p->context);
    QvSurface* s = QvRenderContext_getSurface(p->context);
    auto* pixels = static_cast<uint16_t*>(s->cls->getPixels(s));
    if (r == nullptr || pixels == nullptr) return 0;
    int32_t l = std::max(r->left, p->x), t = std::max(r->top, p->y);
    int32_t rr = std::min(r->right, p->x + p->w), b = std::min(r->bottom, p->y + p->h);
    if (rr <= l || b <= t) return 0;
    uint16_t* target = pixels + t * s->width + l;
    uint32_t pitch = static_cast<uint32_t>(s->width) * 2;
    if (p->image == nullptr) return PORT_FillSurface(pitch, target, rr - l, b - t, p->colour);
    const uint16_t* source = p->image + (t - p->y) * (p->stride / 2) + (l - p->x);
    if (p->blend) return PORT_BlendSurface(pitch, target, static_cast<uint32_t>(p->stride), source, rr - l, b - t, 255, 1);
    return PORT_CopySurface(pitch, target, static_cast<uint32_t>(p->stride), source, rr - l, b - t, 1);
}

inline const QvNodeClass* patch_class() {
    static const QvNodeClass c{QV_NODE_CUSTOM_TAG, [](QvRenderNode*) { return 0; }, [](QvRenderNode*) { return 0; }, nullptr,
                               patch_region};
    return &c;
}

inline bool make_patch(Patch* p, QvRenderContext* context, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (QvRenderNode_init(&p->node, 60, patch_class()) != 0) return false;
    p->context = context;
    p->x = x, p->y = y, p->w = w, p->h = h;
    return QvRenderNode_addListener(&p->node, QV_NOTE_DRAW, patch_draw, p, nullptr) == 0;
}

inline void set_colour(Patch* p, uint16_t rgba) {
    p->colour[0] = rgba >> 12 & 0xF, p->colour[1] = rgba >> 8 & 0xF, p->colour[2] = rgba >> 4 & 0xF;
    p->colour[3] = rgba & 0xF;
}

// 40 cells of 32 x 32 in four rows, 10 text images of 120 x 40 at 32 pixels in two columns
// and 5 bitmaps of the scenario (its kind-1 image objects, up to five) in the middle, all
// in a drawn layer of the context; the nodes and the text pixels live in `screen`.
struct RecordingScreen {
    std::vector<std::unique_ptr<Patch>> patches;
    std::vector<std::vector<uint16_t>> texts;
    uint16_t layer = 0;
    QvRenderContext* context = nullptr;

    Patch* cell(size_t i) { return patches[i].get(); }
    ~RecordingScreen() {
        for (auto& p : patches) {
            QvRenderContext_detachFromLayer(context, &p->node, layer);
            QvRenderNode_term(&p->node);
        }
    }
};

inline const char* const kTexts[10] = {"ISO 400", "1/250", "F5.6", "+0.3", "[ 999]", "AWB", "4:3", "12M", "STD", "REC"};

inline bool build_recording_screen(QvEngine* engine, QvScenario* scenario, uint16_t layer, RecordingScreen* screen) {
    QvRenderContext* c = engine->renderContext;
    screen->context = c;
    screen->layer = layer;
    if (c == nullptr || QvRenderContext_addLayer(c, layer, 1) != 0) return false;
    auto add = [&](int32_t x, int32_t y, int32_t w, int32_t h) -> Patch* {
        screen->patches.push_back(std::make_unique<Patch>());
        Patch* p = screen->patches.back().get();
        if (!make_patch(p, c, x, y, w, h) || QvRenderContext_attachToLayer(c, &p->node, layer) != 0) return nullptr;
        return p;
    };
    static const uint16_t kColours[8] = {0xF00F, 0x0F0F, 0x00FF, 0xFF0F, 0x0FFF, 0xF0FF, 0x888F, 0xFFFF};
    const int32_t rows[4] = {16, 56, 392, 432};
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 10; ++i) {
            Patch* p = add(16 + 62 * i, rows[row], 32, 32);
            if (p == nullptr) return false;
            set_colour(p, kColours[(row * 10 + i) % 8]);
        }
    for (int i = 0; i < 10; ++i) {
        screen->texts.emplace_back(120 * 40, 0);
        std::vector<uint16_t>& pixels = screen->texts.back();
        QvTextRequest r{};
        r.text = kTexts[i];
        r.length = static_cast<int16_t>(std::string(kTexts[i]).size());
        r.boxWidth = r.imageWidth = 120;
        r.boxHeight = r.imageHeight = 40;
        r.textColor = 0xFFFFFFFF;
        r.edgeColor = 0xFF000000;
        r.effect = 1;
        r.fontSize = 32;
        r.valign = 1;
        r.weight = 0x10000;
        r.pixels = pixels.data();
        if (qvText_render(&r) != 0) return false;
        Patch* p = add(i < 5 ? 20 : 500, 110 + 54 * (i % 5), 120, 40);
        if (p == nullptr) return false;
        p->image = pixels.data();
        p->stride = 240;
        p->blend = true;
    }
    int placed = 0;
    for (uint16_t i = 0; scenario != nullptr && i < scenario->chunks->count && placed < 5; ++i) {
        const QvChunkEntry& e = scenario->chunks->entry[i];
        if (ByteOrder_ReadLE16(e.record) != 1 || e.object == nullptr) continue;
        auto* t = static_cast<QvTextureSurface*>(e.object);
        if (t->format != QV_FORMAT_RGBA4444 || t == c->background) continue;
        int32_t stride = 0;
        const uint16_t* rowsOf = QvTextureSurface_rows(t, &stride);
        Patch* p = add(150 + 70 * placed, 216, static_cast<int32_t>(t->width), static_cast<int32_t>(t->height));
        if (p == nullptr) return false;
        p->image = rowsOf;
        p->stride = stride;
        ++placed;
    }
    QvRenderContext_markChanged(c);
    return true;
}

// The recording screen's scene description: a background texture over a clear colour and
// the five bitmaps.
inline std::string recording_scene_text() {
    std::string text = "scenario rec.qvf\nclear 16 16 24 255\nbackground frame 0x444F 8 compressed\nroot frames 1\n";
    for (int i = 0; i < 5; ++i) text += "  bitmap icon" + std::to_string(i) + " 64 48 compressed\n";
    return text + "end\n";
}

}  // namespace screennodes
