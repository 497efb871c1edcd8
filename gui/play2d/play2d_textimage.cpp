// Text images: a text's request composed by the text layer into a fresh RGBA4444 image, and
// the later delivery of an image (by the handler of the player's message slot, which the
// engine fills), checked against the text's pending request.
#include <cstring>

#include "gui/base/qv_arena.h"
#include "gui/play2d/flash.h"
#include "gui/text/qv_text.h"

namespace {

constexpr int32_t kErrGeneric = static_cast<int32_t>(0x80000000u);
constexpr uint32_t kImageFormat = 13;  // the renderer's RGBA4444

uint32_t argb(const uint8_t rgba[4]) {
    return static_cast<uint32_t>(rgba[3]) << 24 | static_cast<uint32_t>(rgba[0]) << 16 |
           static_cast<uint32_t>(rgba[1]) << 8 | rgba[2];
}

int8_t alignment(int16_t v) { return static_cast<int8_t>(v == 1 || v == 2 ? v : 0); }

}  // namespace

int32_t Play2D_RenderText(const Play2DTextRequest* q, Play2DTextImage* image) {
    if (q == nullptr || image == nullptr) return kErrGeneric;
    if (q->encoding != 3 && q->encoding != 1000) return kErrGeneric;
    if (q->bufferWidth == 0 || q->bufferHeight == 0) return kErrGeneric;
    auto* pixels = static_cast<uint16_t*>(qvImageBuffer_alloc(q->bufferWidth, q->bufferHeight, 2));
    if (pixels == nullptr) return kErrGeneric;
    std::memset(pixels, 0, static_cast<size_t>(q->bufferWidth) * q->bufferHeight * 2);
    QvTextRequest r{};
    r.fontSelector = q->paramD == 1 ? 1 : 0;
    // The length counts the characters of the text only: the ending zero would be laid out
    // as a glyph of its own.
    if (q->encoding == 3) {
        r.encoding = 0;
        r.length = static_cast<int16_t>(q->textLength > 0x7FFF ? 0x7FFF : q->textLength);
    } else {
        r.encoding = 2;
        r.length = static_cast<int16_t>(q->textLength / 2 > 0x7FFF ? 0x7FFF : q->textLength / 2);
    }
    r.text = q->text;
    r.boxWidth = q->width;
    r.boxHeight = q->height;
    r.imageWidth = q->bufferWidth;
    r.imageHeight = q->bufferHeight;
    r.pixels = pixels;
    r.textColor = argb(q->colour);
    r.edgeColor = q->paramF == 4 || q->paramF == 5 || q->paramF == 7 ? argb(q->secondColour) : 0;
    r.align = alignment(q->hAlign);
    r.valign = alignment(q->vAlign);
    r.direction = static_cast<int8_t>(q->paramC == 1 ? 0 : q->paramC == 2 ? 1 : 2);
    r.style = static_cast<uint8_t>(q->paramE == 1 || q->paramE == 2 || q->paramE == 6 ? q->paramE : 0);
    r.fontSize = static_cast<int16_t>(q->fontHeight);
    r.weight = static_cast<uint32_t>(q->paramB);
    r.effect = static_cast<uint8_t>(q->paramF >= 1 && q->paramF <= 7 ? q->paramF : 0);
    r.option = static_cast<int8_t>(q->fontStyle >= 1 && q->fontStyle <= 3 ? q->fontStyle : 0);
    r.bold = q->paramBlock != nullptr && q->paramBlock[0] != 0 ? 1 : 0;
    r.iconLarge = q->paramBlock != nullptr && q->paramBlock[1] != 0 ? 1 : 0;
    r.spare[0] = q->colour[3];
    if (qvText_render(&r) != 0) {
        qvImageBuffer_free(pixels);
        return kErrGeneric;
    }
    image->format = kImageFormat;
    image->pixels = pixels;
    return 0;
}

int32_t Play2D_CancelTextRequest(int32_t characterId) { return characterId; }

int32_t Play2D_GetGlyphAdvance(const void*, uint32_t) { return static_cast<int32_t>(0x80f00003u); }

int32_t Play2D_DeliverTextImage(Play2DPlayer* p, uint16_t id, uint16_t serial, uint32_t format, void* image) {
    if (p == nullptr || !Play2D_IsLive(p)) return kErrGeneric;
    FlashCharacterAsset* c = p->dictionary->Find(id);
    if (c == nullptr || c->characterKind != FLASH_KIND_TEXT) return kErrGeneric;
    auto* t = static_cast<FlashTextAsset*>(c);
    if (t->decoded != 2 || t->requestSerial != serial) return kErrGeneric;
    return t->SetImage(static_cast<uint8_t>(format), static_cast<uint16_t*>(image), true);
}
