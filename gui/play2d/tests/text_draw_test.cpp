// Texts drawn into the frame: the image the text layer composes for a text's request, laid
// on the stage where the text is placed, rendered again after a change, and images that
// arrive later through the engine's message registry.
#include <algorithm>
#include <cstring>
#include <string>

#include "gui/engine/qv_surface.h"
#include "gui/play2d/tests/player_fixture.h"
#include "gui/text/qv_text.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace text_draw_test {

namespace {

using playertest::Player;
using scenegen::SwfBuilder;
using Line = SwfBuilder::TextLine;

constexpr int32_t kW = 160, kH = 80;
constexpr uint16_t kBackground = 0x00FF;  // blue, opaque

std::vector<uint16_t> codes_of(const std::string& s) { return std::vector<uint16_t>(s.begin(), s.end()); }

std::vector<uint16_t> glyphs(const std::string& s) {
    std::vector<uint16_t> g;
    for (char ch : s) g.push_back(static_cast<uint16_t>(ch - 'A'));
    return g;
}

class TextDraw : public Player {
protected:
    // A blue stage with the text "ABCD" (28 pixels, red) as text 2, placed at `at` under
    // the names given.
    void start_text(const std::vector<std::pair<int32_t, int32_t>>& at, uint32_t rgba = 0xFF0000FFu) {
        SwfBuilder b;
        b.background(0, 0, 255);
        b.font_info(1, "Sans", codes_of("ABCDEFGH"), false);
        b.text(2, 1, 28, rgba, {Line{glyphs("ABCD"), 0, false}});
        for (size_t i = 0; i < at.size(); ++i)
            b.place(static_cast<uint16_t>(i + 1), 2, SwfBuilder::Matrix{0x10000, 0, 0, 0x10000, at[i].first, at[i].second},
                    "t" + std::to_string(i));
        b.show_frame();
        ASSERT_EQ(start(b.finish(kW, kH, 1)), 0);
    }
    FlashTextAsset* text_of(const char* name) {
        FlashDisplayListObj* o = Play2D_GetRootMovie(player_)->FindChild(name);
        return o != nullptr && o->asset != nullptr && o->asset->characterKind == FLASH_KIND_TEXT
                   ? static_cast<FlashTextAsset*>(o->asset)
                   : nullptr;
    }
    // The frame shows the text's image at (x, y): opaque texels as they are, clear ones as
    // the background, and the background everywhere else from (fromX, fromY) on. The number
    // of opaque texels.
    int32_t expect_image_at(const std::vector<uint16_t>& frame, const FlashTextAsset* t, int32_t x, int32_t y,
                            int32_t fromX = 0, int32_t fromY = 0) {
        int32_t opaque = 0, mismatches = 0;
        for (int32_t row = fromY; row < kH; ++row)
            for (int32_t col = fromX; col < kW; ++col) {
                uint16_t got = frame[static_cast<size_t>(row) * kW + col];
                int32_t u = col - x, v = row - y;
                uint16_t want = kBackground;
                bool inside = u >= 0 && v >= 0 && u < t->imageWidth && v < t->imageHeight;
                if (inside) {
                    uint16_t texel = t->surface[static_cast<size_t>(v) * t->storedWidth + u];
                    if ((texel & 0xF) == 0xF) {
                        want = texel;
                        ++opaque;
                    } else if ((texel & 0xF) != 0) {
                        continue;  // a blended edge texel
                    }
                }
                if (got != want && ++mismatches <= 5) ADD_FAILURE() << "pixel " << col << "," << row << ": " << got;
            }
        return opaque;
    }
};

TEST_F(TextDraw, ThePlacedTextShowsTheComposedImage) {
    start_text({{20, 30}});
    std::vector<uint16_t> frame = render(kW, kH);
    FlashTextAsset* t = text_of("t0");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->decoded, 1);
    ASSERT_NE(t->surface, nullptr);
    EXPECT_EQ(t->decodedFormat, 16);
    EXPECT_GT(expect_image_at(frame, t, 20, 30), 20);

    // The image is what the text layer composes for the text's box, size and colour.
    std::vector<uint16_t> want(static_cast<size_t>(t->storedWidth) * t->storedHeight, 0);
    QvTextRequest r{};
    r.encoding = 0;
    r.text = "ABCD";
    r.length = 4;
    r.boxWidth = 40;
    r.boxHeight = 28;
    r.imageWidth = t->storedWidth;
    r.imageHeight = t->storedHeight;
    r.textColor = 0xFFFF0000u;
    r.direction = 2;
    r.fontSize = 28;
    r.spare[0] = 0xFF;
    r.pixels = want.data();
    ASSERT_EQ(qvText_render(&r), 0);
    EXPECT_EQ(std::memcmp(want.data(), t->surface, want.size() * 2), 0);
}

TEST_F(TextDraw, UnderALoadScaleTheImageIsComposedAtTheScaledSizeAndDrawnPixelForPixel) {
    SwfBuilder b;
    b.background(0, 0, 255);
    b.font_info(1, "Sans", codes_of("ABCD"), false);
    b.text(2, 1, 14, 0xFF0000FFu, {Line{glyphs("ABCD"), 0, false}});  // 14 pixels: 28 at scale 2
    b.place(1, 2, SwfBuilder::Matrix{0x10000, 0, 0, 0x10000, 10, 5}, "t0");
    b.show_frame();
    movie_ = b.finish(kW / 2, kH / 2, 1);
    ASSERT_EQ(Play2D_Load(player_, movie_.data(), static_cast<uint32_t>(movie_.size()), 0x20000, 0x20000), 0);
    Play2D_StartRootMovie(player_, 0x20000, 0x20000);
    std::vector<uint16_t> frame = render(kW, kH);
    FlashTextAsset* t = text_of("t0");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->decoded, 1);
    EXPECT_EQ(t->imageWidth, 80);
    EXPECT_EQ(t->fontHeight, 28);
    EXPECT_GT(expect_image_at(frame, t, 20, 10), 20);
}

TEST_F(TextDraw, TwoPlacementsOfOneTextBothShowIt) {
    start_text({{0, 0}, {100, 40}});
    std::vector<uint16_t> frame = render(kW, kH);
    FlashTextAsset* t = text_of("t0");
    ASSERT_NE(t, nullptr);
    // Opaque texels at both places; between them the background.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{100, 40}})
        for (int32_t v = 0; v < t->imageHeight; ++v)
            for (int32_t u = 0; u < t->imageWidth; ++u) {
                uint16_t texel = t->surface[static_cast<size_t>(v) * t->storedWidth + u];
                uint16_t got = frame[static_cast<size_t>(y + v) * kW + x + u];
                if ((texel & 0xF) == 0xF) {
                    ASSERT_EQ(got, texel);
                } else if ((texel & 0xF) == 0) {
                    ASSERT_EQ(got, kBackground);
                }
            }
    EXPECT_EQ(frame[static_cast<size_t>(35) * kW + 70], kBackground);
}

// A text hidden during a frame lets its image go at the frame's clean-up; shown again, it is
// composed anew and looks as before.
TEST_F(TextDraw, AHiddenTextLetsItsImageGoAndIsComposedAgainWhenShown) {
    start_text({{20, 30}});
    render(kW, kH);
    FlashTextAsset* t = text_of("t0");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->decoded, 1);
    std::vector<uint16_t> before(t->surface, t->surface + static_cast<size_t>(t->storedWidth) * t->storedHeight);
    FlashDisplayListObj* o = Play2D_FindObject(player_, "t0");
    int32_t shown[4] = {}, hiddenBounds[4] = {};
    ASSERT_EQ(Play2D_ObjGetBounds(o, &shown[0], &shown[1], &shown[2], &shown[3]), 0);
    EXPECT_GT(shown[2], 0);
    ASSERT_EQ(Play2D_ObjShow(o, 0), 0);
    ASSERT_EQ(Play2D_CleanUpFrame(player_), 0);
    EXPECT_EQ(t->surface, nullptr);
    EXPECT_EQ(t->decoded, 0);
    ASSERT_EQ(Play2D_ObjGetBounds(o, &hiddenBounds[0], &hiddenBounds[1], &hiddenBounds[2], &hiddenBounds[3]), 0);
    EXPECT_EQ(std::memcmp(shown, hiddenBounds, sizeof shown), 0) << "its place stays while hidden";
    std::vector<uint16_t> hidden = render(kW, kH);
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), kBackground), kW * kH);
    ASSERT_EQ(Play2D_ObjShow(o, 1), 0);
    std::vector<uint16_t> frame = render(kW, kH);
    ASSERT_EQ(t->decoded, 1);
    EXPECT_EQ(std::memcmp(before.data(), t->surface, before.size() * 2), 0);
    EXPECT_GT(expect_image_at(frame, t, 20, 30), 20);
}

TEST_F(TextDraw, SetTextStringRedrawsOnlyThatObject) {
    start_text({{0, 0}, {80, 40}});
    std::vector<uint16_t> before = render(kW, kH);
    FlashDisplayListObj* second = Play2D_GetRootMovie(player_)->FindChild("t1");
    ASSERT_NE(second, nullptr);
    Play2DTextProperties p{};
    p.flags = PLAY2D_TEXT_STRING | PLAY2D_TEXT_COLOUR;
    p.text = "HH";
    p.colour = 0xFF00FF00u;  // green
    ASSERT_EQ(Play2D_ObjSetTextProperties(second, &p), 0);
    int32_t redraw = 0;
    ASSERT_EQ(Play2D_NeedsRedraw(player_, &redraw), 0);
    EXPECT_EQ(redraw, 1);
    std::vector<uint16_t> after = render(kW, kH);
    FlashTextAsset* copy = text_of("t1");
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->decoded, 1);
    // The first object is drawn as before; the second now shows its own green image.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 80; ++x) ASSERT_EQ(after[y * kW + x], before[y * kW + x]) << x << "," << y;
    int32_t green = 0, red = 0;
    for (int32_t y = 40; y < kH; ++y)
        for (int32_t x = 80; x < kW; ++x) {
            uint16_t px = after[y * kW + x];
            if (px == 0x0F0F) ++green;
            if (px == 0xF00F) ++red;
        }
    EXPECT_GT(green, 10);
    EXPECT_EQ(red, 0);
    EXPECT_GT(expect_image_at(after, copy, 80, 40, 80, 40), 10) << "the copy's image at its place";
}

TEST_F(TextDraw, TextsThatCannotBeComposedDrawNothing) {
    struct Case {
        const char* what;
        uint8_t fontFlags;
        bool wide;
        uint16_t height;
        bool drawn;
    } cases[] = {
        {"16-bit codes", 0x20, true, 28, true},
        {"Shift-JIS codes", 0x10, false, 28, false},
        {"a size the text layer has no font for", 0x00, false, 13, false},
    };
    for (const Case& k : cases) {
        SwfBuilder b;
        b.background(0, 0, 255);
        b.font_info(1, "Sans", codes_of("ABCD"), k.wide, k.fontFlags);
        b.text(2, 1, k.height, 0xFF0000FFu, {Line{glyphs("ABCD"), 0, false}});
        b.place(1, 2, {}, "t0");
        b.show_frame();
        ASSERT_EQ(start(b.finish(kW, kH, 1)), 0) << k.what;
        std::vector<uint16_t> frame = render(kW, kH);
        int32_t changed = 0;
        for (uint16_t px : frame) changed += px != kBackground ? 1 : 0;
        FlashTextAsset* t = text_of("t0");
        ASSERT_NE(t, nullptr) << k.what;
        EXPECT_EQ(t->decoded, k.drawn ? 1 : 3) << k.what;
        EXPECT_EQ(changed > 0, k.drawn) << k.what;
        // A failed text stays failed until it changes, and is not composed on every frame.
        render(kW, kH);
        EXPECT_EQ(t->requestSerial, 1) << k.what;
        Play2D_Unload(player_);
    }
}

// ---- later images --------------------------------------------------------------------------------------

class TextDelivery : public TextDraw {
protected:
    // The text's request stands open (as with a renderer that answers later) under `serial`.
    void pend(FlashTextAsset* t, uint16_t serial) {
        t->ReleasePixels();
        t->decoded = 2;
        t->requestSerial = serial;
        player_->displayList->MarkInvalid();
    }
    // An image of the text's stored size, every texel `texel`, posted as the text layer
    // would post it.
    int32_t post(Play2DPlayer* player, const FlashTextAsset* t, uint16_t serial, uint16_t texel, uint32_t format = 13) {
        auto* pixels = static_cast<uint16_t*>(qvImageBuffer_alloc(t->storedWidth, t->storedHeight, 2));
        for (size_t i = 0; i < static_cast<size_t>(t->storedWidth) * t->storedHeight; ++i) pixels[i] = texel;
        QvTextImageResult result{{0, 0}, format, pixels};
        QvTextImageRequest request{};
        request.characterId = t->characterId;
        request.player = player;
        request.slot = Play2D_GetTextImageSlot();
        request.serial = serial;
        return qvTextRequest_post(&request, qvTextResult_copy(&result));
    }
    int32_t count(const std::vector<uint16_t>& frame, uint16_t v) {
        int32_t n = 0;
        for (uint16_t px : frame) n += px == v ? 1 : 0;
        return n;
    }
};

TEST_F(TextDelivery, APendingTextShowsTheDefaultColourUntilItsImageArrives) {
    start_text({{10, 10}});
    FlashTextAsset* t = text_of("t0");
    ASSERT_NE(t, nullptr);
    ASSERT_GE(Play2D_GetTextImageSlot(), 0);
    ASSERT_EQ(Play2D_SetDefaultColour(player_, 255, 255, 255, 0), 0);  // opaque yellow
    pend(t, 7);
    std::vector<uint16_t> frame = render(kW, kH);
    EXPECT_EQ(count(frame, 0xFF0F), 40 * 28);

    // An image for an older request is dropped; the one for the pending request is shown.
    ASSERT_EQ(post(player_, t, 6, 0x0F0F), 0);
    ASSERT_EQ(post(player_, t, 7, 0xF0FF), 0);
    QvMessage_dispatchAll();
    EXPECT_EQ(t->decoded, 1);
    int32_t redraw = 0;
    ASSERT_EQ(Play2D_NeedsRedraw(player_, &redraw), 0);
    EXPECT_EQ(redraw, 1);
    frame = render(kW, kH);
    EXPECT_EQ(count(frame, 0xF0FF), 40 * 28);
    EXPECT_EQ(count(frame, 0x0F0F), 0);
    EXPECT_EQ(count(frame, 0xFF0F), 0);
}

TEST_F(TextDelivery, DeliveriesThatDoNotFitAreRefusedAndFreed) {
    start_text({{10, 10}});
    FlashTextAsset* t = text_of("t0");
    ASSERT_NE(t, nullptr);
    pend(t, 3);
    QvBufferStats before = qvImageBuffer_stats();
    // Not a text, a player that does not exist, a format other than 16-bit RGBA4444.
    auto* fake = reinterpret_cast<Play2DPlayer*>(uintptr_t{0x1000});
    EXPECT_EQ(Play2D_DeliverTextImage(player_, 1, 3, 16, nullptr), static_cast<int32_t>(0x80000000u));
    ASSERT_EQ(post(fake, t, 3, 0xF0FF), 0);
    ASSERT_EQ(post(player_, t, 3, 0xF0FF, 1), 0);
    QvMessage_dispatchAll();
    EXPECT_EQ(t->decoded, 2);
    EXPECT_EQ(qvImageBuffer_stats().blocks, before.blocks);
    // A message without a result answers a failure.
    QvMessage m{};
    EXPECT_EQ(qvPlay2DTextImageHandler(Play2D_GetTextImageSlot(), &m), static_cast<int32_t>(0x80000000u));
}

TEST_F(TextDelivery, DestroyingOnePlayerKeepsTheSharedSlot) {
    start_text({{10, 10}});
    FlashTextAsset* t = text_of("t0");
    ASSERT_NE(t, nullptr);
    int32_t slot = Play2D_GetTextImageSlot();
    Play2DPlayer* other = nullptr;
    ASSERT_EQ(Play2D_Create(&other), 0);
    EXPECT_EQ(other->textImageSlot, slot);
    ASSERT_EQ(Play2D_Destroy(other), 0);
    pend(t, 9);
    ASSERT_EQ(post(player_, t, 9, 0xF0FF), 0);
    QvMessage_dispatchAll();
    EXPECT_EQ(t->decoded, 1);
    EXPECT_EQ(count(render(kW, kH), 0xF0FF), 40 * 28);
}

}  // namespace

}  // namespace text_draw_test
