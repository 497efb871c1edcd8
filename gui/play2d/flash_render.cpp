// The display list's drawing: the placed shapes become edges once per change; each render
// fills the background, then draws the edges batch by batch, a solid axis-aligned
// rectangle or a unit-scale bitmap by the copy engine in one operation, everything else by
// the scanline rasteriser into the RGBA4444 target.
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "gui/base/qv_diag.h"
#include "gui/base/qv_arena.h"
#include "gui/play2d/flash.h"
#include "gui/port/port.h"
#include "gui/ugl/module/math/uglFixed.h"

namespace {

// Turns a 16.16 coordinate into the nearest whole pixel, halves going up: 0x18000 (1.5) becomes 2
// and -0x8000 (-0.5) becomes 0. The sum is made in 64 bits so that adding the half cannot
// overflow; INT32_MAX rounds to 32768 and is held to 32767 to fit the edge's 16-bit fields.
int16_t to_pixel(int32_t v) {
    int64_t p = (int64_t{v} + 0x8000) >> 16;
    return static_cast<int16_t>(p < -32768 ? -32768 : p > 32767 ? 32767 : p);
}

// A 64-bit value held to the 32-bit range.
int32_t fit32(int64_t v) { return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

uint8_t clamp8(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<uint8_t>(v); }

// The fill colour under a colour transform: bytes red, green, blue, opacity.
void transformed(uint32_t colour, const SwfColorTransform* t, uint8_t out[4]) {
    // The colour word keeps opacity in its low byte, then red, green and blue going up, so
    // 0x336699FF is red 0x99, green 0x66, blue 0x33 at full opacity.
    int32_t a = colour & 0xFF, r = (colour >> 8) & 0xFF, g = (colour >> 16) & 0xFF, b = (colour >> 24) & 0xFF;
    if (t == nullptr) {
        out[0] = static_cast<uint8_t>(r);
        out[1] = static_cast<uint8_t>(g);
        out[2] = static_cast<uint8_t>(b);
        out[3] = static_cast<uint8_t>(a);
        return;
    }
    if (t->mulR == 0 && t->mulG == 0 && t->mulB == 0) {
        out[0] = clamp8(t->addR);
        out[1] = clamp8(t->addG);
        out[2] = clamp8(t->addB);
    } else {
        // Multipliers are 8.8 fixed point with 256 as one: red 200 with mulR 128 and addR 10 gives
        // 10 + 100 = 110. Added terms may be negative or push past 255, hence the clamp on each
        // channel.
        out[0] = clamp8(t->addR + ((r * t->mulR) >> 8));
        out[1] = clamp8(t->addG + ((g * t->mulG) >> 8));
        out[2] = clamp8(t->addB + ((b * t->mulB) >> 8));
    }
    out[3] = clamp8(t->addA + ((a * t->mulA) >> 8));
}

// A colour transform that replaces the colour and keeps the opacity: the copy engine draws
// it from a tinted copy of the bitmap.
bool is_tint(const SwfColorTransform* t) {
    return t != nullptr && t->mulR == 0 && t->mulG == 0 && t->mulB == 0 && t->mulA == 256 && t->addA == 0;
}

// Packs the added colour as 0xRRGGBB; addR 255, addG 128, addB 0 give 0xFF8000. The multipliers
// are ignored, so this fits only a transform that is_tint() has accepted, which also rules out
// null.
uint32_t tint_rgb(const SwfColorTransform* t) {
    return static_cast<uint32_t>(clamp8(t->addR)) << 16 | static_cast<uint32_t>(clamp8(t->addG)) << 8 | clamp8(t->addB);
}

// With both opacity terms zero the result is zero whatever the fill's own opacity, so a span can
// be skipped before its bitmap is sampled. No transform at all counts as visible.
bool invisible(const SwfColorTransform* t) { return t != nullptr && t->mulA == 0 && t->addA == 0; }

// Compares the rounded pixel columns, not the 16.16 ends, so an edge that leans by less than a
// pixel still passes when both its ends round to one column. Two such edges over the same rows
// bound a whole-pixel rectangle.
bool vertical_pair(const FlashEdge* a, const FlashEdge* b) {
    return a->px0 == a->px1 && b->px0 == b->px1 && a->py0 == b->py0 && a->py1 == b->py1;
}

// 65536 is one in 16.16; these three tests allow about one per cent either side. CanBlit() and
// BlitBitmap() must go on using the same tests, since the second relies on the first having
// admitted only upright or quarter-turned matrices.
bool is_one(int32_t v) { return v >= 64880 && v <= 66191; }
bool is_minus_one(int32_t v) { return v >= -66191 && v <= -64880; }
bool near_zero(int32_t v) { return v >= -655 && v <= 655; }

// Screen to texel: the inverse of the object's world matrix after the fill's bitmap matrix.
bool fill_matrix(const FlashEdge* e, const ShapeFillStyle* f, SwfMatrix* out) {
    SwfMatrix m;
    SwfMultiply(&m, e->owner->worldMatrix, &f->bitmapMatrix);
    // An object scaled flat in one direction has no inverse; its bitmap fill is then left undrawn
    // by the caller.
    if (SwfDeterminant(&m) == 0) return false;
    SwfMatrix* inv = nullptr;
    if (InvertMatrix(&m, &inv) != 0) return false;
    *out = *inv;
    // The inverse is handed over in a matrix slot, so it is copied to the caller before the slot
    // is given back.
    FreeMatrixSlot(&inv);
    return true;
}

// For the two-edge pairs that NextBatch() forms this is always fill1, because a pair requires
// fill0 to be null and fill1 to be set on both edges.
ShapeFillStyle* fill_of(const FlashEdge* e) { return e->fill1 != nullptr ? e->fill1 : e->fill0; }

FlashBitmapAsset* bitmap_of(Play2DPlayer* p, const ShapeFillStyle* f) {
    // The id may name any kind of character, so the kind is checked before the cast.
    FlashCharacterAsset* c = p->dictionary->Find(f->bitmapId);
    // A text's image is its bitmap surface.
    if (c == nullptr || (c->characterKind != FLASH_KIND_BITMAP && c->characterKind != FLASH_KIND_TEXT)) return nullptr;
    return static_cast<FlashBitmapAsset*>(c);
}

// Notes the render type a group of `e`'s owner took in render `pass`. The fall-back to the
// rasteriser is logged once when the owner takes it anew (it took none in the render that
// drew it before), not on every draw of a scene that stays as it is.
void note_render_type(const FlashEdge* e, int32_t groupClass, uint32_t pass) {
    FlashDisplayListObj* o = e->owner;
    // The first note in a new pass moves the types of the last render that drew this object into
    // renderTypesBefore. An object rasterised in passes 7 and 8 has bit 2 there in pass 8 and logs
    // nothing; one that was blitted in pass 7 (bit 4) logs when it falls back in pass 8.
    if (o->renderPass != pass) {
        o->renderTypesBefore = o->renderTypes;
        o->renderTypes = 0;
        o->renderPass = pass;
    }
    uint8_t bit = static_cast<uint8_t>(1u << groupClass);
    if (groupClass == 1 && ((o->renderTypes | o->renderTypesBefore) & bit) == 0 && Play2D_GetSoftwareReport() == 1)
        qvDebugLog("Copy engine selected render type Software Rasterize. [%s]\n", o->name);
    o->renderTypes |= bit;
}

}  // namespace

FlashDisplayList::~FlashDisplayList() {
    qvFree(drawn_);
    qvFree(clipBoxes_);
    // Puts the pending edges on the free list, so it has to run before the loop that empties that
    // list; otherwise the edges of the last build would leak.
    FreeEdges();
    while (freeEdges_ != nullptr) {
        FlashEdge* n = freeEdges_->next;
        qvFree(freeEdges_);
        freeEdges_ = n;
    }
}

// Only drops the valid flag; the edges stay as they are until Update() or Render() calls
// Rebuild(). Any change to what is shown must come through here, or the next render draws the old
// edges again.
void FlashDisplayList::MarkInvalid() {
    valid_ = false;
    Play2D_NoteChange(player_);
}

void FlashDisplayList::SetStageSize(int32_t width, int32_t height) {
    stageWidth = width;
    stageHeight = height;
    MarkInvalid();
    // The region gets its new bounds before it is made full, so that the whole of the new stage is
    // repainted.
    QvRegion_setBounds(&player_->dirty, width, height);
    QvRegion_setFull(&player_->dirty);
}

void FlashDisplayList::SetUpdateRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Setting the same rectangle again must not cost a rebuild, so callers may repeat it for each
    // render.
    if (x == updateX && y == updateY && width == updateW && height == updateH) return;
    updateX = x;
    updateY = y;
    updateW = width;
    updateH = height;
    MarkInvalid();
}

void FlashDisplayList::ResetUpdateRect() {
    // Width and height both at -1 mean that there is no update rectangle; ClipToUpdateRect() tests
    // for the same pair. A zero size is different: it means that nothing is drawn.
    if (updateW == -1 && updateH == -1) return;
    updateX = updateY = 0;
    updateW = updateH = -1;
    MarkInvalid();
}

// The clip cut to the update rectangle (target pixels, moved to the stage by the origin);
// false when nothing is left to draw.
bool FlashDisplayList::ClipToUpdateRect() {
    // Works on clip_ in place, so clip_ and the origin must be set first, as RenderFull() and
    // RenderAt() do.
    if (updateW == -1 && updateH == -1) return clip_.x0 < clip_.x1 && clip_.y0 < clip_.y1;
    if (updateW <= 0 || updateH <= 0) return false;
    // The rectangle is given in target pixels and the clip in stage pixels: with the stage placed
    // at x = 30, an update rectangle starting at 100 starts at stage column 70.
    int32_t x0 = updateX - originX_, y0 = updateY - originY_;
    int32_t x1 = x0 + updateW, y1 = y0 + updateH;
    if (x0 > clip_.x0) clip_.x0 = x0;
    if (y0 > clip_.y0) clip_.y0 = y0;
    if (x1 < clip_.x1) clip_.x1 = x1;
    if (y1 < clip_.y1) clip_.y1 = y1;
    return clip_.x0 < clip_.x1 && clip_.y0 < clip_.y1;
}

namespace {

// One FNV-1a step taken on a whole 32-bit word instead of a byte; the unsigned product wraps by
// design.
uint32_t mix(uint32_t h, uint32_t v) { return (h ^ v) * 16777619u; }
uint32_t mix_pointer(uint32_t h, const void* p) {
    auto v = reinterpret_cast<uintptr_t>(p);
    // Both halves of the address count. The value is widened before the shift because shifting a
    // 32-bit uintptr_t by 32 would be undefined.
    return mix(mix(h, static_cast<uint32_t>(v)), static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
}

// How an object was drawn: what it shows, where, in which colours, at which change.
uint32_t draw_digest(const FlashEdge* e, const FlashBox* clip) {
    const FlashDisplayListObj* o = e->owner;
    uint32_t h = 2166136261u;
    // The mask's rectangle is part of the digest: a layer that moves changes what shows of an
    // object that itself stays still.
    if (clip != nullptr) {
        const int32_t sides[4] = {clip->x0, clip->y0, clip->x1, clip->y1};
        for (int32_t v : sides) h = mix(h, static_cast<uint32_t>(v));
    }
    h = mix_pointer(h, o->asset);
    h = mix(h, o->revision);
    if (const SwfMatrix* m = o->worldMatrix) {
        const int32_t terms[6] = {m->a, m->b, m->c, m->d, m->tx, m->ty};
        for (int32_t t : terms) h = mix(h, static_cast<uint32_t>(t));
    }
    if (const SwfColorTransform* c = o->worldColor) {
        const int16_t terms[8] = {c->addR, c->addG, c->addB, c->addA, c->mulR, c->mulG, c->mulB, c->mulA};
        for (int16_t t : terms) h = mix(h, static_cast<uint16_t>(t));
    }
    if (o->asset != nullptr && o->asset->characterKind == FLASH_KIND_TEXT) {
        const auto* t = static_cast<const FlashTextAsset*>(o->asset);
        // A text can get a new image while its place, colour and revision stay the same; the
        // serial, the decoded state and the surface pointer make that count as a change.
        h = mix(h, static_cast<uint32_t>(t->requestSerial) << 8 | t->decoded);
        h = mix_pointer(h, t->surface);
    }
    return h;
}

}  // namespace

// Compares what each object drew with the last build: the areas of objects that appeared,
// went, moved or changed join the player's dirty region.
void FlashDisplayList::RecordDrawn() {
    uint32_t n = 0;
    for (FlashEdge* e = pending_; e != nullptr; e = e->next) ++n;  // at most one record an edge
    // With no edges there are no records and no failure; the full repaint below therefore asks for
    // n != 0 beside the null pointer.
    auto* records = n != 0 ? static_cast<FlashDrawRecord*>(qvCalloc(n, sizeof(FlashDrawRecord))) : nullptr;
    uint32_t count = 0;
    QvRegion& dirty = player_->dirty;
    // The whole stage is repainted when there is nothing to compare with: on the first build,
    // after a change of background, or when the records could not be allocated.
    bool full = !everDrawn_ || drawnBackground_ != player_->backgroundColour || (n != 0 && records == nullptr);
    if (records != nullptr) {
        for (FlashEdge* e = pending_; e != nullptr; e = e->next) {
            // AddEdge() orders an edge's ends by y only, so an edge leaning left has px0 greater
            // than px1, while py0 and py1 are already in order.
            int32_t x0 = e->px0 < e->px1 ? e->px0 : e->px1, x1 = e->px0 < e->px1 ? e->px1 : e->px0;
            FlashDrawRecord* r = count > 0 ? &records[count - 1] : nullptr;
            // Edges of one object that follow each other share a record: owners A A B A make three
            // records. The digest comes from the first edge of the run, and the later ones only
            // widen the box.
            if (r == nullptr || r->object != e->owner) {
                r = &records[count++];
                *r = FlashDrawRecord{e->owner, FlashBox{x0, e->py0, x1, e->py1}, draw_digest(e, e->clip != kNoClip ? &clipBoxes_[e->clip] : nullptr)};
                continue;
            }
            if (x0 < r->box.x0) r->box.x0 = x0;
            if (x1 > r->box.x1) r->box.x1 = x1;
            if (e->py0 < r->box.y0) r->box.y0 = e->py0;
            if (e->py1 > r->box.y1) r->box.y1 = e->py1;
        }
    }
    // One pixel around each area: edges are rounded to whole pixels on both sides.
    auto add = [&](const FlashBox& b) {
        // A box covering columns 10 to 20 is added as x = 9 with width 12, which reaches 21.
        QvRegion_addRectClipped(&dirty, b.x0 - 1, b.y0 - 1, b.x1 - b.x0 + 2, b.y1 - b.y0 + 2);
    };
    if (full) {
        QvRegion_setBounds(&dirty, stageWidth, stageHeight);
        QvRegion_setFull(&dirty);
    } else {
        // Marks the old records that a new one has found; those still unmarked at the end belong
        // to objects that went. If the marks cannot be allocated, every old box is added, which
        // repaints more than needed but misses nothing.
        auto* matched = drawnCount_ != 0 ? static_cast<uint8_t*>(qvCalloc(drawnCount_, 1)) : nullptr;
        for (uint32_t i = 0; i < count; ++i) {
            const FlashDrawRecord& r = records[i];
            // Mostly the same objects in the same order: look at the same place first.
            uint32_t found = drawnCount_;
            if (i < drawnCount_ && drawn_[i].object == r.object) found = i;
            // Runs only while nothing is found, drawnCount_ standing for "none". Marked records
            // are passed over, so that an object with several records does not keep matching its
            // first one.
            for (uint32_t j = 0; j < drawnCount_ && found == drawnCount_; ++j)
                if (drawn_[j].object == r.object && (matched == nullptr || matched[j] == 0)) found = j;
            if (found == drawnCount_) {
                add(r.box);
                continue;
            }
            if (matched != nullptr) matched[found] = 1;
            const FlashDrawRecord& old = drawn_[found];
            if (old.digest != r.digest || std::memcmp(&old.box, &r.box, sizeof r.box) != 0) {
                // Both places are needed: the old one to bring back what lay behind the object,
                // the new one to show it. For an object that changed in place the two boxes are
                // the same.
                add(old.box);
                add(r.box);
            }
        }
        for (uint32_t j = 0; j < drawnCount_; ++j)
            if (matched == nullptr || matched[j] == 0) add(drawn_[j].box);
        qvFree(matched);
    }
    // The old records can go only now, as the comparison above reads them; the new ones pass to
    // the display list, which frees them at the next build or in its destructor.
    qvFree(drawn_);
    drawn_ = records;
    drawnCount_ = records != nullptr ? count : 0;
    drawnBackground_ = player_->backgroundColour;
    everDrawn_ = true;
}

// Adds the last drawn areas by hand, with the margin RecordDrawn() uses. Marking the list invalid
// would not be enough: the rebuild would find the same digests and boxes and add nothing.
void FlashDisplayList::InvalidateAll() {
    for (uint32_t i = 0; i < drawnCount_; ++i) {
        const FlashBox& b = drawn_[i].box;
        QvRegion_addRectClipped(&player_->dirty, b.x0 - 1, b.y0 - 1, b.x1 - b.x0 + 2, b.y1 - b.y0 + 2);
    }
    MarkInvalid();
}

// Builds without drawing, which brings the player's dirty region up to date before, or instead of,
// a render.
int32_t FlashDisplayList::Update() {
    if (valid_) return 0;
    return Rebuild();
}

// Edges are recycled, not freed: they move one by one to the front of the free list, where
// AddEdge() takes them for the next build.
void FlashDisplayList::FreeEdges() {
    while (pending_ != nullptr) {
        FlashEdge* n = pending_->next;
        pending_->next = freeEdges_;
        freeEdges_ = pending_;
        pending_ = n;
    }
    // AddEdge() appends through tail_, so a pointer left here would link new edges behind a
    // recycled one.
    tail_ = nullptr;
}

int32_t FlashDisplayList::AddEdge(FlashDisplayListObj* owner, int32_t order, SwfPoint p0, SwfPoint p1,
                                  ShapeFillStyle* fill0, ShapeFillStyle* fill1) {
    // A horizontal edge never crosses a row's centre and would also have no slope. Because such
    // sides are dropped, a rectangle arrives as exactly two edges, which the pair and mask tests
    // rely on.
    if (p0.y == p1.y) return 0;
    FlashEdge* e = freeEdges_;
    if (e != nullptr) freeEdges_ = e->next;
    else e = static_cast<FlashEdge*>(qvMalloc(sizeof(FlashEdge)));
    if (e == nullptr) {
        FailBuild(QV_ERR_MEMORY);
        return QV_ERR_MEMORY;
    }
    // A recycled edge still holds its last use, next pointer included.
    std::memset(e, 0, sizeof *e);
    e->owner = owner;
    e->order = order;
    e->fill0 = fill0;
    e->fill1 = fill1;
    // The direction is noted before the swap below loses it; Rasterise() needs it to tell which
    // fill to handle first. An edge from y = 9 to y = 2 is stored as 2 to 9 with downward 0.
    e->downward = p0.y < p1.y ? 1 : 0;
    if (p0.y > p1.y) std::swap(p0, p1);
    e->x0 = p0.x;
    e->y0 = p0.y;
    e->x1 = p1.x;
    e->y1 = p1.y;
    e->px0 = to_pixel(p0.x);
    e->py0 = to_pixel(p0.y);
    e->px1 = to_pixel(p1.x);
    e->py1 = to_pixel(p1.y);
    // While a clip layer is being collected, its edges go to a list of their own and take neither
    // clip nor sequence, so they never reach the drawing.
    if (masking_) {
        e->next = maskEdges_;
        maskEdges_ = e;
        return 0;
    }
    // The clip in force is fixed per edge at the time it is emitted. The rising sequence decides
    // which of two spans of one object is drawn later, and appending at the tail keeps each
    // object's edges together for NextBatch().
    e->clip = currentClip_;
    e->sequence = edgeSequence_++;
    if (tail_ == nullptr) pending_ = e;
    else tail_->next = e;
    tail_ = e;
    return 0;
}

// Emits the layer's shapes with masking_ set, turns the result into a rectangle in the clip table
// and returns its index. masking_ has to be cleared before any other object emits, or its edges
// would be taken for part of the mask.
uint8_t FlashDisplayList::AddClipLayer(FlashDisplayListObj* layer, uint8_t outer) {
    masking_ = true;
    maskEdges_ = nullptr;
    int32_t order = 0;  // a layer is not drawn: its edges take no drawing order
    layer->EmitEdges(this, &order);
    masking_ = false;
    FlashEdge* a = maskEdges_;
    FlashEdge* b = a != nullptr ? a->next : nullptr;
    // Two vertical edges over the same rows; at the same column they make an empty rectangle.
    bool rect = b != nullptr && b->next == nullptr && a->px0 == a->px1 && b->px0 == b->px1 && a->py0 == b->py0 &&
                a->py1 == b->py1;
    FlashBox box{};
    if (rect) {
        box = FlashBox{a->px0 < b->px0 ? a->px0 : b->px0, a->py0, a->px0 < b->px0 ? b->px0 : a->px0, a->py1};
        // A nested layer is cut to the one around it, so one index is enough per edge: 0 to 100
        // inside 40 to 200 becomes 40 to 100. Layers that do not meet leave an empty box, which
        // ClipToLayer() reports as nothing to draw.
        if (outer != kNoClip) {
            const FlashBox& o = clipBoxes_[outer];
            box = FlashBox{box.x0 > o.x0 ? box.x0 : o.x0, box.y0 > o.y0 ? box.y0 : o.y0, box.x1 < o.x1 ? box.x1 : o.x1,
                           box.y1 < o.y1 ? box.y1 : o.y1};
        }
    } else if (maskEdges_ != nullptr) {
        qvDebugLog("Not supported Flash mask rect. [%s]\n", layer->name);
    }
    // The mask's edges go back to the free list once their box is taken; from here on `a` serves
    // only to tell whether the layer had any.
    while (maskEdges_ != nullptr) {
        FlashEdge* n = maskEdges_->next;
        maskEdges_->next = freeEdges_;
        freeEdges_ = maskEdges_;
        maskEdges_ = n;
    }
    // A layer that draws nothing shows nothing of what it masks; one that is no rectangle
    // leaves it unclipped.
    if (a == nullptr) box = FlashBox{0, 0, 0, 0};
    else if (!rect) return outer;
    // Every rectangle layer of a build takes an index; the table holds 255.
    int32_t failure = clipCount_ >= kNoClip ? QV_ERR_FAILED : 0;
    // The table is allocated once at its full size and kept between builds; Rebuild() only resets
    // the count. kNoClip itself means "unclipped", so valid indices stop below it.
    if (failure == 0 && clipBoxes_ == nullptr) clipBoxes_ = static_cast<FlashBox*>(qvCalloc(kNoClip, sizeof(FlashBox)));
    if (failure == 0 && clipBoxes_ == nullptr) failure = QV_ERR_MEMORY;
    if (failure != 0) {
        // On failure the layer is passed over and its content keeps the outer clip.
        FailBuild(failure);
        return outer;
    }
    clipBoxes_[clipCount_] = box;
    return clipCount_++;
}

// Narrows the box in place and returns false when nothing is left; an unclipped edge leaves the
// box as the caller made it. Callers cut to clip_ first, so a true result means there is something
// to draw.
bool FlashDisplayList::ClipToLayer(const FlashEdge* e, FlashBox* box) const {
    if (e->clip == kNoClip) return true;
    const FlashBox& c = clipBoxes_[e->clip];
    if (c.x0 > box->x0) box->x0 = c.x0;
    if (c.y0 > box->y0) box->y0 = c.y0;
    if (c.x1 < box->x1) box->x1 = c.x1;
    if (c.y1 < box->y1) box->y1 = c.y1;
    return box->x0 < box->x1 && box->y0 < box->y1;
}

// The old edges are recycled first, so that the new build can use them. RecordDrawn() has to
// follow the emission, as it compares the new pending edges with the last build; without a root
// movie the list is empty and all that was drawn before counts as gone.
int32_t FlashDisplayList::Rebuild() {
    FreeEdges();
    edgeSequence_ = 0;
    clipCount_ = 0;
    currentClip_ = kNoClip;
    buildFailure_ = 0;
    if (player_->rootMovie != nullptr) {
        int32_t order = 0;
        player_->rootMovie->EmitEdges(this, &order);
    }
    RecordDrawn();
    // A build that failed part way leaves the list invalid, so the next Update() or Render() tries
    // again.
    valid_ = buildFailure_ == 0;
    return buildFailure_;
}

int32_t FlashDisplayList::RenderFull(uint16_t* target, int32_t pitch) {
    target_ = target;
    pitch_ = pitch;
    originX_ = originY_ = 0;
    clip_ = FlashBox{0, 0, stageWidth, stageHeight};
    // With nothing to draw the edges are still brought up to date, so that changed areas enter the
    // dirty region even though no pixel is written.
    if (!ClipToUpdateRect()) return Update();
    return Render();
}

int32_t FlashDisplayList::RenderAt(uint16_t* target, int32_t pitch, int32_t height, int32_t x, int32_t y) {
    target_ = target;
    pitch_ = pitch;
    originX_ = x;
    originY_ = y;
    int32_t columns = pitch / 2;
    // The pitch is in bytes, two a pixel. The clip is the part of the stage that lands on the
    // target: pitch 640, x = -10 and a stage 400 wide give stage columns 10 to 330, which are
    // target columns 0 to 320.
    clip_ = FlashBox{x < 0 ? -x : 0, y < 0 ? -y : 0, columns - x < stageWidth ? columns - x : stageWidth,
                     height - y < stageHeight ? height - y : stageHeight};
    if (clip_.x0 >= clip_.x1 || clip_.y0 >= clip_.y1 || !ClipToUpdateRect()) return Update();
    return Render();
}

void FlashDisplayList::Background() {
    if (player_->clearBackground == 0) return;
    uint32_t c = player_->backgroundColour;
    // Takes the high four bits of red, green and blue: 0x336699FF gives 9, 6, 3 and, with full
    // opacity, the pixel 0x963F.
    uint8_t nibbles[4] = {static_cast<uint8_t>((c >> 12) & 0xF), static_cast<uint8_t>((c >> 20) & 0xF),
                          static_cast<uint8_t>((c >> 28) & 0xF), 15};
    // The clip is in stage pixels and the origin brings it onto the target, where it is not
    // negative: clip column 10 at origin -10 is column 0. The callers have made sure that the clip
    // is not empty.
    uint16_t* at = target_ + (clip_.y0 + originY_) * (pitch_ / 2) + clip_.x0 + originX_;
    int32_t w = clip_.x1 - clip_.x0, h = clip_.y1 - clip_.y0;
    if (Play2D_GetCopyEngineDisabled() != 0) {
        uint16_t v = static_cast<uint16_t>(nibbles[0] << 12 | nibbles[1] << 8 | nibbles[2] << 4 | 15);
        for (int32_t row = 0; row < h; ++row)
            for (int32_t col = 0; col < w; ++col) at[row * (pitch_ / 2) + col] = v;
        return;
    }
    PORT_FillSurface(static_cast<uint32_t>(pitch_), at, w, h, nibbles);
}

void FlashDisplayList::ReleaseImages() {
    player_->dictionary->ForEachRealized([](FlashCharacterAsset* c) {
        if (c->characterKind == FLASH_KIND_BITMAP || c->characterKind == FLASH_KIND_TEXT)
            static_cast<FlashBitmapAsset*>(c)->ReleasePixels();
    });
}

namespace {

// The decoded images of an object and of everything in it go.
void release_images(FlashDisplayListObj* o) {
    // Descends through movies, so hiding a parent releases the images of all its children. A shape
    // does not own its bitmaps but reaches them through its fills.
    FlashCharacterAsset* c = o->asset;
    if (c == nullptr) return;
    if (c->characterKind == FLASH_KIND_SHAPE) {
        // A bitmap made at run time holds pixels that cannot be decoded again.
        static_cast<FlashShapeAsset*>(c)->ForEachBitmapFill(
            [](FlashBitmapAsset* b, void*, void*) {
                if ((b->assetFlags & FLASH_ASSET_RUNTIME) == 0) b->ReleasePixelsUnlessKept();
            },
            nullptr, nullptr);
    } else if (c->characterKind == FLASH_KIND_TEXT) {
        static_cast<FlashTextAsset*>(c)->ReleasePixelsUnlessKept();
    } else if (c->characterKind == FLASH_KIND_MOVIE) {
        for (FlashDisplayListObj* child = static_cast<FlashMovie*>(o)->children; child != nullptr;
             child = child->nextSibling)
            release_images(child);
    }
}

void drop_pending(FlashDisplayListObj* o) {
    // Only an object that is still hidden loses its images; one that was shown again in the
    // meantime keeps them. The flag is read before it is cleared, and children are visited in
    // either case because each has a flag of its own.
    if (o->areaPending != 0 && o->visible == 0) release_images(o);
    o->areaPending = 0;
    if (o->asset != nullptr && o->asset->characterKind == FLASH_KIND_MOVIE)
        for (FlashDisplayListObj* child = static_cast<FlashMovie*>(o)->children; child != nullptr;
             child = child->nextSibling)
            drop_pending(child);
}

}  // namespace

void FlashDisplayList::DropPendingAreas() {
    // The count saves walking the whole tree when nothing was marked.
    if (player_->pendingAreaCount == 0) return;
    player_->pendingAreaCount = 0;
    if (player_->rootMovie != nullptr) drop_pending(player_->rootMovie);
}

void FlashDisplayList::HideMainMovie() {
    mainHidden_ = true;
    // If nothing was ever rendered there are no images to release. Otherwise the next Render()
    // releases them once and then only returns.
    imagesReleased_ = !everRendered_;
    MarkInvalid();
}

void FlashDisplayList::ShowMainMovie() {
    mainHidden_ = false;
    // Cancels a release that has not happened yet: a movie hidden and shown again between two
    // renders keeps its images.
    imagesReleased_ = true;
    MarkInvalid();
}

int32_t FlashDisplayList::Render() {
    counts = Play2DRenderCounts{};
    // While hidden the list is not rebuilt and the dirty region is not cleared, so the changes are
    // still waiting when the movie is shown.
    if (mainHidden_) {
        if (!imagesReleased_) {
            ReleaseImages();
            imagesReleased_ = true;
        }
        return 0;
    }
    everRendered_ = true;
    int32_t rc = 0;
    // A failed build does not stop the render: the edges that were collected are drawn and the
    // error is returned at the end.
    if (!valid_) rc = Rebuild();
    Background();
    // Raised before the first batch, because note_render_type() recognises a new render by this
    // number.
    ++renderPass_;
    FlashEdge* at = pending_;
    while (at != nullptr) {
        FlashEdge* end = nullptr;
        FlashBox box{};
        // A batch always holds at least its first group, so `end` moves on each time and the loop
        // finishes. Batches are drawn in list order, which keeps later objects on top.
        int32_t cls = NextBatch(at, &end, &box);
        if (cls == 3) FillRect(at, box);
        else if (cls == 2) BlitBitmap(at, box);
        else Rasterise(at, end, box);
        at = end;
    }
    QvRegion_clear(&player_->dirty);
    return rc;
}

bool FlashDisplayList::CanBlit(FlashEdge* a, FlashEdge* b, FlashBitmapAsset** out) {
    ShapeFillStyle* f = fill_of(a);
    if (Play2D_GetCopyEngineDisabled() != 0 || !vertical_pair(a, b)) return false;
    FlashBitmapAsset* bm = bitmap_of(player_, f);
    // The row length in texels has to be a multiple of four: 24 bytes (12 texels) pass, 20 bytes
    // (10 texels) go to the rasteriser.
    if (bm == nullptr || bm->GetSurface() == nullptr || !bm->Is16Bit() || (bm->rowBytes / 2) % 4 != 0) return false;
    const SwfColorTransform* t = a->owner->worldColor;
    // The copy engine can scale opacity but not single channels. Accepted are transforms that
    // leave the colours alone and the tints that BlitBitmap() draws from a recoloured copy; a mulR
    // of 128, for example, is refused.
    if (t != nullptr && !(t->addR == 0 && t->addG == 0 && t->addB == 0 && t->mulR == 256 && t->mulG == 256 &&
                          t->mulB == 256) && !is_tint(t))
        return false;
    SwfMatrix m;
    SwfMultiply(&m, a->owner->worldMatrix, &f->bitmapMatrix);
    // Accepts the upright image, or a quarter turn, in which b and c have opposite signs. Equal
    // signs would mirror the image, and a half turn has a and d at minus one; both go to the
    // rasteriser.
    bool ok = near_zero(m.b) && near_zero(m.c) ? is_one(m.a) && is_one(m.d)
                                                : near_zero(m.a) && near_zero(m.d) &&
                                                      ((is_one(m.b) && is_minus_one(m.c)) || (is_minus_one(m.b) && is_one(m.c)));
    if (!ok) return false;
    *out = bm;
    return true;
}

// Returns the class of the next batch: 1 for the rasteriser, 2 for a bitmap copy, 3 for a solid
// rectangle. Neighbouring groups of class 1 are joined into one batch; a group of class 2 or 3
// always stands alone.
int32_t FlashDisplayList::NextBatch(FlashEdge* first, FlashEdge** end, FlashBox* box) {
    int32_t cls = 0;
    FlashEdge* at = first;
    while (at != nullptr) {
        // The group: consecutive edges of one owner, or the pair of a plain two-edge fill.
        FlashEdge* g = at;
        FlashEdge* after = g->next;
        int32_t count = 1;
        bool pair = false;
        FlashEdge* second = g->next;
        // Two edges with the same fill on the same side make a pair when no third edge of that
        // object shares the fill, or when the two are already a complete upright rectangle. So a
        // shape of several rectangles in one fill can go to the copy engine pair by pair.
        if (second != nullptr && second->owner == g->owner && g->fill0 == nullptr && second->fill0 == nullptr &&
            g->fill1 != nullptr && g->fill1 == second->fill1) {
            FlashEdge* third = second->next;
            if (third == nullptr || third->owner != g->owner || third->fill0 != g->fill0 || third->fill1 != g->fill1 ||
                vertical_pair(g, second))
                pair = true;
        }
        if (pair) {
            after = second->next;
            count = 2;
        } else {
            // Without a pair, the run of edges of this owner is taken whole, since the rasteriser
            // needs all of them to match span starts with span ends.
            while (after != nullptr && after->owner == g->owner) {
                after = after->next;
                ++count;
            }
        }
        int32_t groupClass = 1;
        if (pair) {
            ShapeFillStyle* f = fill_of(g);
            FlashBitmapAsset* bm = nullptr;
            if (f->type == FILL_SOLID && Play2D_GetCopyEngineDisabled() == 0 && vertical_pair(g, second)) groupClass = 3;
            else if ((f->type == FILL_BITMAP_REPEAT || f->type == FILL_BITMAP_CLIP) && CanBlit(g, second, &bm))
                groupClass = 2;
        }
        // A group that ends the batch below is noted here and again as the first group of the next
        // call; the bit is only set twice in the same pass, so nothing is logged a second time.
        note_render_type(g, groupClass, renderPass_);
        // The group that does not fit is left for the next call, as `at` still points to its first
        // edge.
        if (cls != 0 && (groupClass != cls || cls != 1)) break;
        cls = groupClass;
        for (FlashEdge* e = g; e != after; e = e->next) {
            int32_t x0 = e->px0 < e->px1 ? e->px0 : e->px1, x1 = e->px0 < e->px1 ? e->px1 : e->px0;
            // The box starts from the first edge itself; growing it from an all-zero box would
            // stretch every batch to the stage's corner.
            if (e == first) *box = FlashBox{x0, e->py0, x1, e->py1};
            if (x0 < box->x0) box->x0 = x0;
            if (x1 > box->x1) box->x1 = x1;
            if (e->py0 < box->y0) box->y0 = e->py0;
            if (e->py1 > box->y1) box->y1 = e->py1;
        }
        at = after;
        (void)count;
        if (cls != 1) break;
    }
    *end = at;
    return cls;
}

namespace {

bool clip_box(const FlashBox& box, const FlashBox& clip, FlashBox* out) {
    *out = FlashBox{box.x0 > clip.x0 ? box.x0 : clip.x0, box.y0 > clip.y0 ? box.y0 : clip.y0,
                    box.x1 < clip.x1 ? box.x1 : clip.x1, box.y1 < clip.y1 ? box.y1 : clip.y1};
    return out->x0 < out->x1 && out->y0 < out->y1;
}

}  // namespace

void FlashDisplayList::FillRect(FlashEdge* batch, const FlashBox& box) {
    FlashBox b;
    if (!clip_box(box, clip_, &b) || !ClipToLayer(batch, &b)) return;
    uint8_t c[4];
    transformed(fill_of(batch)->colour, batch->owner->worldColor, c);
    if (c[3] == 0 || (fill_of(batch)->fillFlags & FILL_INVISIBLE) != 0) return;
    // The target has four bits a channel, so each byte keeps its high half; opacity 128 becomes 8.
    uint8_t nibbles[4] = {static_cast<uint8_t>(c[0] >> 4), static_cast<uint8_t>(c[1] >> 4), static_cast<uint8_t>(c[2] >> 4),
                          static_cast<uint8_t>(c[3] >> 4)};
    int32_t w = b.x1 - b.x0, h = b.y1 - b.y0;
    uint16_t* at = target_ + (b.y0 + originY_) * (pitch_ / 2) + b.x0 + originX_;
    if (c[3] == 255) {
        PORT_FillSurface(static_cast<uint32_t>(pitch_), at, w, h, nibbles);
        ++counts.fills;
        return;
    }
    // A translucent colour: filled into a work area, then blended by its per-pixel opacity.
    int32_t stride = (w + 3) & ~3;
    auto* work = static_cast<uint16_t*>(qvMalloc(static_cast<size_t>(stride) * h * 2));
    // Without memory for the work area the rectangle is left out of this render.
    if (work == nullptr) return;
    PORT_FillSurface(static_cast<uint32_t>(stride * 2), work, w, h, nibbles);
    PORT_FlushRange(work, static_cast<size_t>(stride) * h * 2);
    // The opacity is already in each pixel's low four bits, so the overall opacity stays at 255.
    // The work area is flushed between the fill that writes it and this blend that reads it.
    PORT_BlendSurface(static_cast<uint32_t>(pitch_), at, static_cast<uint32_t>(stride * 2), work, w, h, 255, 1);
    qvFree(work);
    ++counts.blends;
}

void FlashDisplayList::BlitBitmap(FlashEdge* batch, const FlashBox& box) {
    FlashBox b;
    if (!clip_box(box, clip_, &b) || !ClipToLayer(batch, &b)) return;
    ShapeFillStyle* f = fill_of(batch);
    FlashBitmapAsset* bm = bitmap_of(player_, f);
    if (bm == nullptr) return;
    SwfMatrix m;
    SwfMultiply(&m, batch->owner->worldMatrix, &f->bitmapMatrix);
    const uint16_t* src = bm->GetSurface();
    int32_t stride = bm->storedWidth;
    int32_t w = bm->imageWidth, h = bm->imageHeight;
    // CanBlit() let only upright images and quarter turns through, so anything not upright is a
    // quarter turn whose direction is the sign of b.
    if (!(near_zero(m.b) && near_zero(m.c))) {
        src = bm->Rotated(is_one(m.b) ? 1 : -1);
        // The turned copy has rows as long as the image is high, rounded up to four texels: height
        // 30 gives a stride of 32. From here on w and h are the size as seen on the stage.
        stride = (bm->imageHeight + 3) & ~3;
        std::swap(w, h);
    }
    if (src == nullptr) return;
    const SwfColorTransform* tint = batch->owner->worldColor;
    if (is_tint(tint)) {
        // Has to be found out before src is replaced by the tinted copy. The turned image and the
        // stored one hold different numbers of texels, and the count passed on must match the one
        // being tinted.
        bool turned = src != bm->GetSurface();
        size_t count = turned ? static_cast<size_t>(stride) * h : static_cast<size_t>(bm->storedWidth) * bm->storedHeight;
        src = bm->Tinted(src, count, tint_rgb(tint));
        if (src == nullptr) return;
    }
    // The image's top left corner on the stage.
    SwfRect image{0, 0, bm->imageWidth << 16, bm->imageHeight << 16};
    SwfRect placed;
    TransformedBounds(&image, &m, &placed, 0);
    // The corner comes from the bounds of the transformed image, because under a quarter turn the
    // image's own origin lands on a different corner.
    int32_t left = to_pixel(placed.xmin), top = to_pixel(placed.ymin);
    // The shape may be larger than its image. Cutting to both keeps the copy from reading outside
    // the texels: a box of 0 to 100 with the image 64 wide at 10 copies 10 to 74.
    if (b.x0 < left) b.x0 = left;
    if (b.y0 < top) b.y0 = top;
    if (b.x1 > left + w) b.x1 = left + w;
    if (b.y1 > top + h) b.y1 = top + h;
    if (b.x0 >= b.x1 || b.y0 >= b.y1) return;
    const uint16_t* from = src + (b.y0 - top) * stride + (b.x0 - left);
    uint16_t* to = target_ + (b.y0 + originY_) * (pitch_ / 2) + b.x0 + originX_;
    const SwfColorTransform* t = batch->owner->worldColor;
    // Plain copying overwrites opacity and all, so it is used only without a transform and when
    // either the fill asks for no blending or the bitmap is marked as opaque. Tinted images always
    // take the blend.
    if (t == nullptr && ((f->fillFlags & FILL_BLEND) == 0 || bm->opaqueCopy != 0)) {
        PORT_CopySurface(static_cast<uint32_t>(pitch_), to, static_cast<uint32_t>(stride * 2), from, b.x1 - b.x0,
                         b.y1 - b.y0, 1);
        ++counts.copies;
    } else {
        // Brings the multiplier from 256 as one to the engine's 0 to 255: 256 gives 255 and 128
        // gives 127.
        int32_t opacity = t != nullptr ? t->addA + ((t->mulA * 255) >> 8) : 255;
        PORT_BlendSurface(static_cast<uint32_t>(pitch_), to, static_cast<uint32_t>(stride * 2), from, b.x1 - b.x0,
                          b.y1 - b.y0, clamp8(opacity), 1);
        ++counts.blends;
    }
}

// ---- the scanline rasteriser ----------------------------------------------------------------------

namespace {

// A run on one row, from startX up to but not including endX, which is -1 until a closing edge is
// found. The opening edge supplies the object, its colours, its clip and the drawing order.
struct Span {
    int32_t startX, endX;
    const FlashEdge* opening;
    ShapeFillStyle* fill;
};

void solid_run(uint16_t* row, int32_t x0, int32_t x1, const ShapeFillStyle* f, const SwfColorTransform* t) {
    if (x0 >= x1 || invisible(t)) return;
    // The fill's own opacity is not looked at here: the pixels are overwritten and get full
    // opacity.
    if (t == nullptr && ((f->fillFlags & FILL_BLEND) == 0 || (f->fillFlags & FILL_OPAQUE) != 0)) {
        uint32_t c = f->colour;
        auto v = static_cast<uint16_t>(((c >> 12) & 0xF) << 12 | ((c >> 20) & 0xF) << 8 | ((c >> 28) & 0xF) << 4 | 0xF);
        for (int32_t x = x0; x < x1; ++x) row[x] = v;
        return;
    }
    if ((f->fillFlags & FILL_INVISIBLE) != 0) return;
    uint8_t c[4];
    transformed(f->colour, t, c);
    int32_t a = c[3];
    // The colour is cut to four bits before blending, in steps of 16, the same precision as the
    // target's channels.
    int32_t s[3] = {(c[0] >> 4) * 16, (c[1] >> 4) * 16, (c[2] >> 4) * 16};
    for (int32_t x = x0; x < x1; ++x) {
        uint16_t d = row[x];
        int32_t out = 0xF;
        for (int32_t ch = 0; ch < 3; ++ch) {
            int32_t shift = 12 - 4 * ch;
            int32_t v = ((d >> shift) & 0xF) * 16;
            // 2048 is half a four-bit step (8) after the shift, so the result rounds to the
            // nearest step: 240 over 0 at opacity 128 gives (30720 + 2048) >> 8 = 128, stored as
            // 8.
            v += ((s[ch] - v) * a + 2048) >> 8;
            out |= ((v >> 4) & 0xF) << shift;
        }
        row[x] = static_cast<uint16_t>(out);
    }
}

uint16_t blend_texel(uint16_t d, uint16_t s, const SwfColorTransform* t) {
    // An opaque texel without a transform replaces the pixel: the blend's >> 8 would take
    // one step off each of its channels.
    if (t == nullptr && (s & 0xF) == 0xF) return s;
    int32_t sc[3] = {((s >> 12) & 0xF) * 16, ((s >> 8) & 0xF) * 16, ((s >> 4) & 0xF) * 16};
    // Times 17 spreads four bits over the whole byte: 15 becomes 255 and 8 becomes 136.
    int32_t opacity = (s & 0xF) * 17;
    if (t != nullptr) {
        opacity = clamp8(t->addA + ((t->mulA * opacity) >> 8));
        const int16_t mul[3] = {t->mulR, t->mulG, t->mulB}, add[3] = {t->addR, t->addG, t->addB};
        bool addOnly = mul[0] == 0 && mul[1] == 0 && mul[2] == 0;
        for (int32_t ch = 0; ch < 3; ++ch) sc[ch] = clamp8(addOnly ? add[ch] : add[ch] + ((sc[ch] * mul[ch]) >> 8));
    }
    if (opacity == 0) return d;
    int32_t out = 0;
    for (int32_t ch = 0; ch < 3; ++ch) {
        int32_t shift = 12 - 4 * ch;
        int32_t v = ((d >> shift) & 0xF) * 16;
        // No rounding here, unlike solid_run(): a channel of 240 over 0 at opacity 136 gives 127,
        // stored as 7.
        v += ((sc[ch] - v) * opacity) >> 8;
        out |= ((v >> 4) & 0xF) << shift;
    }
    // The target's opacity grows towards full by what the texel covers: opacity 136 over a clear
    // pixel gives 135, stored as 8. An opaque target stays opaque.
    int32_t da = (d & 0xF) * 17;
    da += (opacity * (255 - da)) >> 8;
    return static_cast<uint16_t>(out | ((da >> 4) & 0xF));
}

// Texels held one channel a byte (0x0R0G0B0A), so that the four channels move together.
inline uint32_t spread(uint16_t p) {
    uint32_t x = p;
    // Moves the halves apart, then the nibbles: 0xABCD becomes 0x00AB00CD, then 0x0A0B0C0D.
    x = (x | x << 8) & 0x00FF00FFu;
    return (x | x << 4) & 0x0F0F0F0Fu;
}

// Undoes spread(): 0x0A0B0C0D becomes 0x00AB00CD, then 0xABCD. The high half of each byte must be
// zero, or it would run into the neighbouring channel.
inline uint16_t pack(uint32_t x) {
    x = (x | x >> 4) & 0x00FF00FFu;
    return static_cast<uint16_t>(x | x >> 8);
}

// Each channel p of a spread texel (or of two side by side) moved towards q by the fraction
// f (sixteenths, 0-15): p + floor(f * (|q - p| + 1) / 16) in the direction of q. No byte
// carries into the next: |q - p| + 1 is at most 16 and its product with f at most 240.
template <typename Word>
inline Word lerp_spread(Word p, Word q, uint32_t f) {
    // For p = 4, q = 12, f = 8: e = 24, down = 0, m = 9, step = 72 >> 4 = 4, giving 8. For p = 12,
    // q = 4: e = 8, down = 1, m = (8 ^ 15) + 2 = 9, step = 4 is subtracted, again giving 8. A
    // fraction of 0 returns p and one of 15 returns q exactly.
    constexpr Word ones = static_cast<Word>(0x0101010101010101ull);
    Word e = (q + ones * 0x10) - p;                                  // q - p + 16: 1-31
    Word down = (~e >> 4) & ones;                                    // 1 where q < p
    Word m = ((e & ones * 0x0F) ^ (down * 0x0F)) + ones + down;      // |q - p| + 1
    Word step = ((m * f) >> 4) & ones * 0x0F;
    // Holds the step in the bytes that go down and zero in the others, so the return line adds in
    // some bytes and subtracts in others without a branch.
    Word less = step & (down * 0xFF);
    return p + (step ^ less) - less;
}

// Two texels side by side (the first in the low half) spread into one word each.
inline uint64_t spread_pair(uint32_t pair) {
    uint64_t x = (pair & 0xFFFFu) | static_cast<uint64_t>(pair >> 16) << 32;
    x = (x | x << 8) & 0x00FF00FF00FF00FFull;
    return (x | x << 4) & 0x0F0F0F0F0F0F0F0Full;
}

// Four spread texels at once (GCC's and Clang's generic vectors: SSE2 on the host, NEON on
// the target): 32-bit lanes a texel, and the same texels as 16-bit lanes, two channels a
// lane, for the one product that needs 16 bits.
using SpreadLanes = uint32_t __attribute__((vector_size(16)));
using ChannelLanes = uint16_t __attribute__((vector_size(16)));

inline SpreadLanes spread4(SpreadLanes x) {
    x = (x | x << 8) & 0x00FF00FFu;
    return (x | x << 4) & 0x0F0F0F0Fu;
}

// pack() of each lane, in its low 16 bits.
inline SpreadLanes pack4(SpreadLanes x) {
    x = (x | x >> 4) & 0x00FF00FFu;
    return x | x >> 8;
}

// lerp_spread() of four texels with a fraction each; f holds a lane's fraction in both of
// its 16-bit halves. The same arithmetic a byte: no byte carries into the next, and the
// product of |q - p| + 1 (at most 16) with f (at most 15) fits its byte.
inline SpreadLanes lerp_spread4(SpreadLanes p32, SpreadLanes q32, SpreadLanes f32) {
    const ChannelLanes ones = ChannelLanes{} + static_cast<uint16_t>(0x0101);
    const ChannelLanes low = ones * static_cast<uint16_t>(0x0F);
    auto p = std::bit_cast<ChannelLanes>(p32);
    auto q = std::bit_cast<ChannelLanes>(q32);
    auto f = std::bit_cast<ChannelLanes>(f32);
    ChannelLanes e = (q + (ones << 4)) - p;
    ChannelLanes down = (~e >> 4) & ones;
    ChannelLanes m = ((e & low) ^ (down * static_cast<uint16_t>(0x0F))) + ones + down;
    ChannelLanes step = ((m * f) >> 4) & low;
    ChannelLanes less = step & (down * static_cast<uint16_t>(0xFF));
    ChannelLanes r = p + (step ^ less) - less;
    return std::bit_cast<SpreadLanes>(r);
}

// Without a transform an opaque texel replaces the pixel and a clear one leaves it, as
// blend_texel() has them, without its call.
inline void put_texel(uint16_t* at, uint16_t s, const SwfColorTransform* t) {
    if (t == nullptr && (s & 0xF) == 0xF) *at = s;
    else if (t != nullptr || (s & 0xF) != 0) *at = blend_texel(*at, s, t);
}

// Steps a coordinate with unsigned arithmetic, as signed overflow would be undefined on long or
// steep runs; the value wraps instead.
inline int32_t advance(int32_t a, int32_t d) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(d)); }

}  // namespace

// Draws one run of a smoothed bitmap by bilinear sampling. u and v are the 16.16 texel position of
// the first pixel with half a texel already taken off, du and dv the step a pixel, stride is in
// texels, and row points at the first pixel. Each path blends vertically first and then
// horizontally: the blend rounds down, so another order could give other texels at the seams
// between the paths.
void FlashSmoothedRun(uint16_t* row, int32_t count, const uint16_t* px, int32_t w, int32_t h, int32_t stride, int32_t u,
                      int32_t v, int32_t du, int32_t dv, const SwfColorTransform* t) {
    if (dv == 0) {
        // Along one row of the bitmap: the same two texel rows and vertical fraction for the
        // whole run, so each column's vertical blend is made once and reused while the
        // samples stay between it and the next.
        int32_t tv = v >> 16;
        // The top four bits of the fraction: v = 0x28000 is row 2 with fraction 8, halfway to row
        // 3.
        uint32_t fv = static_cast<uint32_t>(v >> 12) & 0xF;
        // A null row stands for transparent texels. With tv = -1 only the lower row exists, and
        // the image's top edge fades in instead of ending hard.
        const uint16_t* r0 = tv >= 0 && tv < h ? px + static_cast<ptrdiff_t>(tv) * stride : nullptr;
        const uint16_t* r1 = tv + 1 >= 0 && tv + 1 < h ? px + static_cast<ptrdiff_t>(tv + 1) * stride : nullptr;
        auto column = [&](int32_t c) -> uint32_t {
            if (c < 0 || c >= w) return 0;
            return lerp_spread(r0 != nullptr ? spread(r0[c]) : 0, r1 != nullptr ? spread(r1[c]) : 0, fv);
        };
        // A magnified run (at most a texel a pixel) takes its columns in blocks: a block of
        // n pixels reads at most n + 1 columns.
        constexpr int32_t kBlock = 256;
        // Worked out in 64 bits: the fast path is taken only if the last sample still fits 32
        // bits, so no coordinate inside the run wraps and every column index stays within its
        // block.
        int64_t end = static_cast<int64_t>(u) + static_cast<int64_t>(count - 1) * du;
        if (du >= -0x10000 && du <= 0x10000 && end >= INT32_MIN && end <= INT32_MAX) {
            // 256 pixels read at most 257 columns, offsets 0 to 256. The four-wide store below may
            // begin at offset 256 and write up to 259, which is why there are four spare places
            // and not one.
            uint32_t columns[kBlock + 4];
            const SpreadLanes fvLanes = SpreadLanes{} + fv * 0x10001u;
            for (int32_t done = 0; done < count; done += kBlock) {
                int32_t n = count - done < kBlock ? count - done : kBlock;
                int32_t first = u >> 16, last = (u + (n - 1) * du) >> 16;
                // With a negative du the run goes leftwards and `last` is the smaller. The extra
                // column at the right is the neighbour that the rightmost sample blends with.
                int32_t c0 = first < last ? first : last, c1 = (first < last ? last : first) + 1;
                // Inside the bitmap four columns are blended down at once.
                for (int32_t c = c0; c <= c1;) {
                    if (r0 != nullptr && r1 != nullptr && c >= 0 && c + 4 <= w) {
                        SpreadLanes a = {r0[c], r0[c + 1], r0[c + 2], r0[c + 3]};
                        SpreadLanes b = {r1[c], r1[c + 1], r1[c + 2], r1[c + 3]};
                        SpreadLanes blended = lerp_spread4(spread4(a), spread4(b), fvLanes);
                        std::memcpy(columns + (c - c0), &blended, sizeof blended);
                        c += 4;
                    } else {
                        columns[c - c0] = column(c);
                        ++c;
                    }
                }
                uint16_t* at = row + done;
                int32_t i = 0;
                for (; i + 4 <= n; i += 4) {
                    int32_t u1 = advance(u, du), u2 = advance(u1, du), u3 = advance(u2, du);
                    const uint32_t* p0 = columns + ((u >> 16) - c0);
                    const uint32_t* p1 = columns + ((u1 >> 16) - c0);
                    const uint32_t* p2 = columns + ((u2 >> 16) - c0);
                    const uint32_t* p3 = columns + ((u3 >> 16) - c0);
                    // Each sample takes its own column and the one to its right, both already
                    // blended vertically; only the horizontal blend remains.
                    SpreadLanes left = {p0[0], p1[0], p2[0], p3[0]};
                    SpreadLanes right = {p0[1], p1[1], p2[1], p3[1]};
                    SpreadLanes f = {static_cast<uint32_t>(u >> 12) & 0xF, static_cast<uint32_t>(u1 >> 12) & 0xF,
                                     static_cast<uint32_t>(u2 >> 12) & 0xF, static_cast<uint32_t>(u3 >> 12) & 0xF};
                    SpreadLanes out = pack4(lerp_spread4(left, right, f * 0x10001u));
                    u = advance(u3, du);
                    // Four opaque texels without a transform are stored straight away; one that is
                    // not opaque sends all four through put_texel().
                    if (t == nullptr && (out[0] & out[1] & out[2] & out[3] & 0xF) == 0xF) {
                        at[i] = static_cast<uint16_t>(out[0]);
                        at[i + 1] = static_cast<uint16_t>(out[1]);
                        at[i + 2] = static_cast<uint16_t>(out[2]);
                        at[i + 3] = static_cast<uint16_t>(out[3]);
                    } else {
                        for (int32_t k = 0; k < 4; ++k) put_texel(at + i + k, static_cast<uint16_t>(out[k]), t);
                    }
                }
                // The last one to three pixels. As 256 divides by four, only a final, shorter
                // block gets here.
                for (; i < n; ++i, u = advance(u, du)) {
                    const uint32_t* pair = columns + ((u >> 16) - c0);
                    put_texel(at + i, pack(lerp_spread(pair[0], pair[1], static_cast<uint32_t>(u >> 12) & 0xF)), t);
                }
            }
            return;
        }
        bool held = false;
        int32_t at = 0;  // the column of `left`
        uint32_t left = 0, right = 0;
        for (int32_t i = 0; i < count; ++i, u = advance(u, du)) {
            int32_t tu = u >> 16;
            if (!held || tu != at) {
                // Stepping one column to the right turns the old right column into the new left
                // one, and stepping left does the reverse, so only one column is blended anew. A
                // jump of more than one column needs both.
                if (held && tu == at + 1) {
                    left = right;
                    right = column(tu + 1);
                } else if (held && tu == at - 1) {
                    right = left;
                    left = column(tu);
                } else {
                    left = column(tu);
                    right = column(tu + 1);
                }
                at = tu;
                held = true;
            }
            put_texel(row + i, pack(lerp_spread(left, right, static_cast<uint32_t>(u >> 12) & 0xF)), t);
        }
        return;
    }
    // Across the bitmap rows. One sample: inside, both columns blended down at once; at the
    // edges, texels beyond the bitmap are transparent.
    auto sample = [&](int32_t su, int32_t sv) -> uint16_t {
        int32_t tu = su >> 16, tv = sv >> 16;
        uint32_t fu = static_cast<uint32_t>(su >> 12) & 0xF, fv = static_cast<uint32_t>(sv >> 12) & 0xF;
        if (tu >= 0 && tv >= 0 && tu + 1 < w && tv + 1 < h) {
            const uint16_t* at = px + static_cast<ptrdiff_t>(tv) * stride + tu;
            // The left column travels in the low half of the word and the right one in the high
            // half, so a single call makes both vertical blends; the two halves are then blended
            // with each other.
            uint64_t both = lerp_spread(spread_pair(at[0] | static_cast<uint32_t>(at[1]) << 16),
                                        spread_pair(at[stride] | static_cast<uint32_t>(at[stride + 1]) << 16), fv);
            return pack(lerp_spread(static_cast<uint32_t>(both), static_cast<uint32_t>(both >> 32), fu));
        }
        auto at = [&](int32_t x, int32_t y) -> uint32_t {
            return x < 0 || y < 0 || x >= w || y >= h ? 0 : spread(px[static_cast<ptrdiff_t>(y) * stride + x]);
        };
        uint32_t left = lerp_spread(at(tu, tv), at(tu, tv + 1), fv);
        uint32_t right = lerp_spread(at(tu + 1, tv), at(tu + 1, tv + 1), fv);
        return pack(lerp_spread(left, right, fu));
    };
    // Four samples at once where all four lie inside.
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        int32_t us[4], vs[4];
        bool inside = true;
        // The four positions are kept while u and v move on, so the group can still be sampled
        // singly if one of them touches the bitmap's border.
        for (int32_t k = 0; k < 4; ++k) {
            us[k] = u;
            vs[k] = v;
            int32_t tu = u >> 16, tv = v >> 16;
            inside = inside && tu >= 0 && tv >= 0 && tu + 1 < w && tv + 1 < h;
            u = advance(u, du);
            v = advance(v, dv);
        }
        if (!inside) {
            for (int32_t k = 0; k < 4; ++k) put_texel(row + i + k, sample(us[k], vs[k]), t);
            continue;
        }
        const uint16_t* at[4];
        // All four lie inside with their right and lower neighbours, so offsets 1, stride and
        // stride + 1 can be read without further checks.
        for (int32_t k = 0; k < 4; ++k) at[k] = px + static_cast<ptrdiff_t>(vs[k] >> 16) * stride + (us[k] >> 16);
        SpreadLanes tl = {at[0][0], at[1][0], at[2][0], at[3][0]};
        SpreadLanes tr = {at[0][1], at[1][1], at[2][1], at[3][1]};
        SpreadLanes bl = {at[0][stride], at[1][stride], at[2][stride], at[3][stride]};
        SpreadLanes br = {at[0][stride + 1], at[1][stride + 1], at[2][stride + 1], at[3][stride + 1]};
        SpreadLanes fu = {static_cast<uint32_t>(us[0] >> 12) & 0xF, static_cast<uint32_t>(us[1] >> 12) & 0xF,
                          static_cast<uint32_t>(us[2] >> 12) & 0xF, static_cast<uint32_t>(us[3] >> 12) & 0xF};
        SpreadLanes fv = {static_cast<uint32_t>(vs[0] >> 12) & 0xF, static_cast<uint32_t>(vs[1] >> 12) & 0xF,
                          static_cast<uint32_t>(vs[2] >> 12) & 0xF, static_cast<uint32_t>(vs[3] >> 12) & 0xF};
        SpreadLanes left = lerp_spread4(spread4(tl), spread4(bl), fv * 0x10001u);
        SpreadLanes right = lerp_spread4(spread4(tr), spread4(br), fv * 0x10001u);
        SpreadLanes out = pack4(lerp_spread4(left, right, fu * 0x10001u));
        for (int32_t k = 0; k < 4; ++k) put_texel(row + i + k, static_cast<uint16_t>(out[k]), t);
    }
    for (; i < count; ++i, u = advance(u, du), v = advance(v, dv)) put_texel(row + i, sample(u, v), t);
}

// Goes row by row: finds the edges crossing the row, sorts them by x, pairs them into spans by
// fill and object, sorts the spans into drawing order and paints each one cut to the box and to
// its clip layer.
void FlashDisplayList::Rasterise(FlashEdge* first, FlashEdge* end, const FlashBox& box) {
    FlashBox b;
    ++counts.rasterised;
    if (!clip_box(box, clip_, &b)) return;
    int32_t n = 0;
    for (FlashEdge* e = first; e != end; e = e->next) ++n;
    // One block for two lists: the first half holds the edges sorted by top row, the second those
    // crossing the current row. Each edge opens at most one span, so n spans are enough.
    auto** edges = static_cast<FlashEdge**>(qvMalloc(sizeof(FlashEdge*) * static_cast<size_t>(n) * 2));
    auto* spans = static_cast<Span*>(qvMalloc(sizeof(Span) * static_cast<size_t>(n)));
    if (edges == nullptr || spans == nullptr) {
        qvFree(edges);
        qvFree(spans);
        return;
    }
    FlashEdge** active = edges + n;
    n = 0;
    for (FlashEdge* e = first; e != end; e = e->next) {
        if (e->py0 >= e->py1) continue;  // less than a pixel tall
        // Edges that cover no row were skipped, so the height cannot be zero. The differences are
        // made in 64 bits because two far-apart 32-bit ends would overflow.
        e->slope = divx(fit32(int64_t{e->x1} - e->x0), fit32(int64_t{e->y1} - e->y0));
        edges[n++] = e;
    }
    // By top row (insertion: the batches are short and mostly in order already).
    for (int32_t i = 1; i < n; ++i)
        for (int32_t j = i; j > 0 && edges[j - 1]->py0 > edges[j]->py0; --j) std::swap(edges[j - 1], edges[j]);
    // Edges before `next` have started. It only moves forward, which works because the rows go
    // down and the edges are sorted by top row.
    int32_t next = 0;
    int32_t activeCount = 0;
    int32_t columns = pitch_ / 2;
    for (int32_t y = b.y0; y < b.y1; ++y) {
        // Edges crossing the row's centre, sorted by x there.
        while (next < n && edges[next]->py0 <= y) ++next;
        activeCount = 0;
        int32_t yc = (y << 16) + 0x8000;
        for (int32_t i = 0; i < next; ++i) {
            FlashEdge* e = edges[i];
            // Rounding the ends makes an edge cover just the rows whose centres it crosses: from
            // 2.4 to 5.4 it has py0 = 2 and py1 = 5, so rows 2 to 4 with centres 2.5 to 4.5.
            if (y >= e->py1) continue;
            // Worked out from the edge's top each time instead of adding the slope row by row, so
            // no rounding error builds up along a tall edge.
            e->curX = fit32(e->x0 + int64_t{mulx(e->slope, fit32(int64_t{yc} - e->y0))});
            active[activeCount++] = e;
        }
        if (activeCount == 0) continue;
        for (int32_t i = 1; i < activeCount; ++i)
            for (int32_t j = i; j > 0 && active[j - 1]->curX > active[j]->curX; --j) std::swap(active[j - 1], active[j]);
        // Spans between the edges of one fill and one object, in the order they close.
        int32_t spanCount = 0;
        int32_t openCount = 0;
        for (int32_t i = 0; i < activeCount; ++i) {
            FlashEdge* e = active[i];
            auto x = static_cast<int32_t>((int64_t{e->curX} + 0x8000) >> 16);
            ShapeFillStyle* firstFill = e->downward != 0 ? e->fill1 : e->fill0;
            ShapeFillStyle* secondFill = e->downward != 0 ? e->fill0 : e->fill1;
            auto close = [&](ShapeFillStyle* f) {
                // Fill alone does not identify a span: two objects in one batch may use the same
                // fill, so the object's order has to match as well.
                for (int32_t s = 0; s < spanCount; ++s)
                    if (spans[s].endX == -1 && spans[s].fill == f && spans[s].opening->order == e->order) {
                        spans[s].endX = x;
                        --openCount;
                        return true;
                    }
                return false;
            };
            bool closed = false;
            if (firstFill != nullptr) closed = close(firstFill);
            // An edge with one fill either ends a span or starts one. With fill F at x = 10 and x
            // = 20, both downward, the first edge finds nothing to close and opens a span; the
            // second closes it, giving 10 to 20. Without the test of `closed`, the second edge
            // would open another.
            if (secondFill == nullptr && !closed) secondFill = firstFill;
            if (secondFill != nullptr && !close(secondFill)) {
                // Edges are sorted by x, so past the right border no later one can start anything
                // visible. The loop has to go on while a span is open, as its end is still to
                // come.
                if (x >= b.x1 && openCount == 0) break;
                if (spanCount < n) {
                    spans[spanCount++] = Span{x, -1, e, secondFill};
                    ++openCount;
                }
            }
        }
        // Drawing order: by the object's order, then the opening edge's sequence.
        for (int32_t i = 1; i < spanCount; ++i)
            for (int32_t j = i; j > 0; --j) {
                const Span& p = spans[j - 1];
                const Span& q = spans[j];
                if (p.opening->order < q.opening->order ||
                    (p.opening->order == q.opening->order && p.opening->sequence <= q.opening->sequence))
                    break;
                std::swap(spans[j - 1], spans[j]);
            }
        uint16_t* row = target_ + (y + originY_) * columns + originX_;
        for (int32_t s = 0; s < spanCount; ++s) {
            Span& sp = spans[s];
            // A span that found no closing edge has no right end and is not painted.
            if (sp.endX == -1) continue;
            int32_t x0 = sp.startX < b.x0 ? b.x0 : sp.startX, x1 = sp.endX > b.x1 ? b.x1 : sp.endX;
            // Checked per span and not per batch: a batch may join objects that lie under
            // different clip layers.
            if (sp.opening->clip != kNoClip) {
                const FlashBox& c = clipBoxes_[sp.opening->clip];
                if (y < c.y0 || y >= c.y1) continue;
                if (x0 < c.x0) x0 = c.x0;
                if (x1 > c.x1) x1 = c.x1;
            }
            if (x0 >= x1) continue;
            const SwfColorTransform* t = sp.opening->owner->worldColor;
            if (sp.fill->type == FILL_SOLID) {
                solid_run(row, x0, x1, sp.fill, t);
            } else if (sp.fill->type == FILL_BITMAP_REPEAT || sp.fill->type == FILL_BITMAP_CLIP) {
                FlashBitmapAsset* bm = bitmap_of(player_, sp.fill);
                SwfMatrix fm;
                if (bm == nullptr || invisible(t) || !fill_matrix(sp.opening, sp.fill, &fm)) continue;
                const uint16_t* px = bm->GetSurface();
                if (px == nullptr || !bm->Is16Bit()) continue;
                int32_t w = bm->imageWidth, h = bm->imageHeight, stride = bm->storedWidth;
                if (w == 0 || h == 0) continue;
                bool blend = !(t == nullptr && ((sp.fill->fillFlags & FILL_BLEND) == 0 || bm->opaqueCopy != 0));
                SwfPoint c{(x0 << 16) + 0x8000, yc};
                SwfPoint uv;
                TransformPoint(&uv, &fm, &c);
                // The pixel's centre is mapped, then half a texel is taken off, as texel centres
                // lie at a half too. At unit scale pixel 10 gives 10.5 - 0.5 = 10.0, texel 10 with
                // fraction 0, so the smoothed image stays sharp. The unsmoothed paths add the half
                // again to find the texel they stand in.
                int32_t u = advance(uv.x, -0x8000), v = advance(uv.y, -0x8000);
                if (sp.fill->type == FILL_BITMAP_CLIP && bm->smoothing == 1) {
                    FlashSmoothedRun(row + x0, x1 - x0, px, w, h, stride, u, v, fm.a, fm.b, t);
                    continue;
                }
                if (sp.fill->type == FILL_BITMAP_CLIP && fm.a == 0x10000 && fm.b == 0) {
                    // At the bitmap's own scale and unturned, the column goes up by one a
                    // pixel and the row stays: the same texels, read along one row.
                    auto tv = static_cast<int32_t>((int64_t{v} + 0x8000) >> 16);
                    tv = tv < 0 ? 0 : tv >= h ? h - 1 : tv;
                    const uint16_t* texels = px + tv * stride;
                    int32_t x = x0;
                    auto tu = static_cast<int32_t>((int64_t{u} + 0x8000) >> 16);
                    // Pixels left of the bitmap repeat its first texel. With tu = -3, a bitmap 8
                    // wide and a run of 20, this takes 3 pixels, the middle part 8 and the last
                    // loop the remaining 9.
                    for (; x < x1 && tu < 0; ++x, ++tu) row[x] = blend ? blend_texel(row[x], texels[0], t) : texels[0];
                    // The inner max covers a run that starts right of the bitmap: nothing is
                    // inside then, and the last texel fills all of it.
                    const int32_t inside = std::min(x1 - x, std::max(w - tu, 0));
                    if (blend) {
                        for (int32_t k = 0; k < inside; ++k) put_texel(row + x + k, texels[tu + k], t);
                    } else if (inside > 0) {
                        std::memcpy(row + x, texels + tu, sizeof(uint16_t) * static_cast<size_t>(inside));
                    }
                    for (x += inside; x < x1; ++x) row[x] = blend ? blend_texel(row[x], texels[w - 1], t) : texels[w - 1];
                    continue;
                }
                for (int32_t x = x0; x < x1; ++x, u = advance(u, fm.a), v = advance(v, fm.b)) {
                    auto tu = static_cast<int32_t>((int64_t{u} + 0x8000) >> 16);
                    auto tv = static_cast<int32_t>((int64_t{v} + 0x8000) >> 16);
                    if (sp.fill->type == FILL_BITMAP_REPEAT) {
                        // The remainder takes the sign of the dividend, so -1 % 8 is -1 and needs
                        // the width added to become 7.
                        tu %= w;
                        tv %= h;
                        if (tu < 0) tu += w;
                        if (tv < 0) tv += h;
                    } else {
                        tu = tu < 0 ? 0 : tu >= w ? w - 1 : tu;
                        tv = tv < 0 ? 0 : tv >= h ? h - 1 : tv;
                    }
                    uint16_t texel = px[tv * stride + tu];
                    if (blend) put_texel(row + x, texel, t);
                    else row[x] = texel;
                }
            }
            // Gradient fills are not drawn.
        }
    }
    qvFree(edges);
    qvFree(spans);
}
