#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cmake/test_main.h"
#include "gui/text/qv_text.h"

namespace {

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        if (!TsResource_fontImage("Utah", &data, &size))
            GTEST_SKIP() << "no DejaVu fonts (Debian package fonts-dejavu-core; scripts/setup.sh installs it)";
        qvText_startup();
    }
    void TearDown() override { qvText_shutdown(); }

    // A request for an 8-bit text in a box of the whole image.
    QvTextRequest request(const std::string& text, uint32_t width, uint32_t height) {
        text_ = text;
        pixels_.assign(static_cast<size_t>(width) * height, 0xDEAD);
        QvTextRequest r{};
        r.encoding = 0;
        r.text = text_.data();
        r.length = static_cast<int16_t>(text_.size());
        r.boxWidth = r.imageWidth = width;
        r.boxHeight = r.imageHeight = height;
        r.textColor = 0xFFFFFFFF;
        r.fontSize = 32;
        r.pixels = pixels_.data();
        r.weight = 0x10000;
        return r;
    }

    // A request for a 16-bit text in a box of the whole image.
    QvTextRequest request16(const std::u16string& text, uint32_t width, uint32_t height) {
        text16_ = text;
        pixels_.assign(static_cast<size_t>(width) * height, 0);
        QvTextRequest r{};
        r.encoding = 2;
        r.text = text16_.data();
        r.length = static_cast<int16_t>(text16_.size());
        r.boxWidth = r.imageWidth = width;
        r.boxHeight = r.imageHeight = height;
        r.textColor = 0xFFFFFFFF;
        r.fontSize = 32;
        r.pixels = pixels_.data();
        return r;
    }

    size_t covered(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t stride) const {
        size_t n = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) n += (pixels_[y * stride + x] & 0xF) != 0;
        return n;
    }

    std::string text_;
    std::u16string text16_;
    std::vector<uint16_t> pixels_;
};

// The engine's start of a machine after one that never shut its text down (a host program
// holds one machine after another) or a start again: the managers held go first.
TEST_F(Text, AStartOverAHeldStartLosesNothingAndStillRenders) {
    qvText_startup();
    EXPECT_FALSE(camera_test_leaks());
    QvTextRequest r = request("Ag", 64, 48);
    EXPECT_EQ(qvText_render(&r), 0);
    EXPECT_NE(std::count_if(pixels_.begin(), pixels_.end(), [](uint32_t p) { return p != 0xDEAD; }), 0);
}

TEST_F(Text, ARenderPutsCoverageOnlyInsideItsBox) {
    QvTextRequest r = request("Remaining 999 shots", 320, 64);
    r.boxWidth = 200;  // narrower and lower than the pixel area
    r.boxHeight = 40;
    r.valign = 1;
    ASSERT_EQ(qvText_render(&r), 0);
    EXPECT_GT(covered(0, 0, 200, 40, 320), 100u);
    EXPECT_EQ(covered(200, 0, 320, 64, 320), 0u);
    EXPECT_EQ(covered(0, 40, 320, 64, 320), 0u);
    // The whole area was cleared first; glyph pixels carry the text colour.
    for (uint16_t p : pixels_) {
        EXPECT_NE(p, 0xDEAD);
        if ((p & 0xF) == 0xF) {
            EXPECT_EQ(p, 0xFFFF);
        }
    }
}

TEST_F(Text, RequestsOutsideTheirRangesAreRefused) {
    struct Case {
        const char* what;
        void (*change)(QvTextRequest&);
    };
    const Case cases[] = {
        {"size 30", [](QvTextRequest& r) { r.fontSize = 30; }},
        {"encoding 1 cannot be composed", [](QvTextRequest& r) { r.encoding = 1; }},
        {"encoding 4", [](QvTextRequest& r) { r.encoding = 4; }},
        {"style 7", [](QvTextRequest& r) { r.style = 7; }},
        {"effect 8", [](QvTextRequest& r) { r.effect = 8; }},
        {"option 4", [](QvTextRequest& r) { r.option = 4; }},
        {"a box wider than the pixels", [](QvTextRequest& r) { r.boxWidth = r.imageWidth + 1; }},
        {"no pixels", [](QvTextRequest& r) { r.pixels = nullptr; }},
    };
    for (const Case& c : cases) {
        QvTextRequest r = request("Auto", 128, 48);
        c.change(r);
        EXPECT_EQ(qvText_render(&r), 1) << c.what;
    }
    EXPECT_EQ(qvText_render(nullptr), 1);
    // The OSD layer's large class is a size too.
    for (int16_t size : {28, 32, 36, 60}) {
        QvTextRequest r = request("A", 128, 96);
        r.fontSize = size;
        EXPECT_EQ(qvText_render(&r), 0) << size;
    }
}

TEST_F(Text, SixteenBitTextIsComposedAndAlignedToTheRight) {
    QvTextRequest r = request16(u"ISO 400", 300, 48);
    r.textColor = 0xFF00FF00;
    r.fontSize = 28;
    r.align = 2;
    ASSERT_EQ(qvText_render(&r), 0);
    EXPECT_EQ(covered(0, 0, 150, 48, 300), 0u);
    EXPECT_GT(covered(150, 0, 300, 48, 300), 50u);
}

TEST_F(Text, TooWideATextBecomesTheWidthMarkWithTheOverflowCheck) {
    QvTextRequest r = request("a text much too wide for its box", 96, 400);  // wrapped it fits in height
    r.textColor = 0xFF00FF00;
    ASSERT_EQ(qvText_compose(&r, false, true), 0);
    // "WIDTH!" is drawn in 0xFFFF0000.
    bool red = false;
    for (uint16_t p : pixels_)
        if (p == 0xF00F) red = true;
    EXPECT_TRUE(red);
    QvTextRequest fits = request("ok", 96, 48);
    fits.textColor = 0xFF00FF00;
    ASSERT_EQ(qvText_compose(&fits, false, true), 0);
    for (uint16_t p : pixels_) EXPECT_NE(p, 0xF00F);
}

TEST_F(Text, TheColourTablesScaleOpacityOrFollowAGradient) {
    TextImage_setColors(0xFFF08040, 0x80102030, false);
    EXPECT_EQ(TextImage_textEntry(15), 0xF84F);
    EXPECT_EQ(TextImage_textEntry(0), 0xF840);  // opacity 15 - 15 x 15 / 15
    EXPECT_EQ(TextImage_edgeEntry(0), 0x1230);  // edge table 0: opacity 0
    EXPECT_EQ(TextImage_edgeEntry(15), 0x123F);
    TextImage_setColors(0xFFF00000, 0xFF00F000, true);
    EXPECT_EQ(TextImage_textEntry(0), 0x0F0F);   // the edge colour at 0
    EXPECT_EQ(TextImage_textEntry(15), 0xF00F);  // the text colour at 15
}

TEST_F(Text, TheDoubleSizeContextPaintsTwoByTwoBlocks) {
    std::vector<uint16_t> pixels(8 * 8, 0x1111);
    TextImageBuffer buffer{};
    ASSERT_EQ(TextImageBuffer_init(&buffer, pixels.data(), 8, 8), 0);
    TsDC* dc = nullptr;
    ASSERT_EQ(TsImageBufferDC2x_create(&buffer, &dc), 0);
    TextImage_setColors(0xFFFFFFFF, 0xFF000000, false);
    ASSERT_EQ(dc->ops->setPixel(dc, 0, 0, 0x00F00000), 0);
    for (int i : {0, 1, 8, 9}) EXPECT_EQ(pixels[i], 0xFFFF) << i;
    EXPECT_EQ(pixels[2], 0);
    dc->ops->setPixel(dc, 4, 0, 0x00F00000);  // outside the logical 4 x 4
    EXPECT_EQ(pixels[7], 0);
    TsRect clip{};
    int32_t have = 0;
    ASSERT_EQ(dc->ops->getDeviceClip(dc, &clip, &have), 0);
    EXPECT_EQ(clip.x1, 4);
    EXPECT_EQ(clip.y1, 4);
    EXPECT_EQ(have, 1);
    // A coverage colour without body and edge bits writes edge table 0.
    dc->ops->setPixel(dc, 1, 1, 0x00000000);
    EXPECT_EQ(pixels[2 * 8 + 2], TextImage_edgeEntry(0));
    uint32_t colour = 0;
    dc->ops->getPixel(dc, 9, 9, &colour);
    EXPECT_EQ(colour, 0x7FFFFFFFu);
    EXPECT_EQ(dc->ops->getPixel(nullptr, 0, 0, &colour), TS_ERR_ARGUMENT);
    TsImageBufferDC_destroy(dc);
    TextImageBuffer_release(&buffer);
    EXPECT_EQ(TextImageBuffer_init(nullptr, pixels.data(), 8, 8), 2);
    EXPECT_EQ(TextImageBuffer_init(&buffer, nullptr, 8, 8), 201);
}

TEST_F(Text, SignedStepsAndAutoReadLeftToRightInARightToLeftRequest) {
    // Right to left, a text that is forced left to right starts at the box's left edge.
    auto left_edge = [&](const std::u16string& text) {
        QvTextRequest r = request16(text, 200, 48);
        r.direction = 1;
        EXPECT_EQ(qvText_render(&r), 0);
        return covered(0, 0, 60, 48, 200) > 0;
    };
    for (const std::u16string& t : {std::u16string(u"+3"), std::u16string(u"-15"), std::u16string(u"+20"),
                                    std::u16string(u"\u00B10"), std::u16string(u"Auto+")})
        EXPECT_TRUE(left_edge(t)) << std::string(t.begin(), t.end());
    for (const std::u16string& t : {std::u16string(u"+21"), std::u16string(u"+3.0")})
        EXPECT_FALSE(left_edge(t)) << std::string(t.begin(), t.end());
}

TEST_F(Text, SecondaryFontsLoadByType) {
    EXPECT_EQ(qvText_getFontType(), 4);
    EXPECT_EQ(qvText_selectFont(2), 0);
    EXPECT_EQ(qvText_getFontType(), 2);
    EXPECT_EQ(qvText_selectFont(9), 1);
    EXPECT_EQ(qvText_getFontType(), 2);
    QvTextRequest r = request("Mono", 128, 48);
    r.fontSelector = 1;
    EXPECT_EQ(qvText_render(&r), 0);
}

}  // namespace

// A text too long for its box keeps its start, whatever its alignment: the box shows the
// first line as that line alone draws it ("No card" in 72 pixels showed only "card": wrapped,
// the lower line was moved up into the box).
TEST_F(Text, ATextTooLongForItsBoxKeepsItsStart) {
    for (int32_t align : {0, 1, 2}) {
        SCOPED_TRACE(align);
        QvTextRequest alone = request("No", 72, 36);
        alone.fontSize = 28;
        alone.align = align;
        ASSERT_EQ(qvText_render(&alone), 0);
        std::vector<uint16_t> start = pixels_;
        QvTextRequest r = request("No card", 72, 36);
        r.fontSize = 28;
        r.align = align;
        ASSERT_EQ(qvText_render(&r), 0);
        size_t same = 0, inked = 0;
        for (size_t i = 0; i < start.size(); ++i) {
            bool a = (start[i] & 0xF) != 0, b = (pixels_[i] & 0xF) != 0;
            inked += a;
            same += a && b;
        }
        EXPECT_GT(inked, 60u);
        EXPECT_GE(same * 10, inked * 9) << same << " of " << inked;
    }
}
