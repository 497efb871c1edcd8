#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/wtle/wtle.h"

namespace {

// A device context that records what the layout paints.
struct Painted {
    int images = 0;
    int32_t left = 1 << 30, right = -(1 << 30);
    std::vector<uint32_t> colours;
};
TsResult record_image(TsDC* dc, int32_t, const TsImage* image, int32_t x, int32_t) {
    auto* p = static_cast<Painted*>(dc->user);
    ++p->images;
    p->left = std::min(p->left, x);
    p->right = std::max(p->right, x + image->width);
    p->colours.push_back(image->color);
    return TS_OK;
}
const TsDCOps kOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, record_image};

// A device context that folds every painted image (its place, size, colour and coverage
// bytes) into one FNV-1a sum.
void fold(uint32_t* sum, const void* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) *sum = (*sum ^ static_cast<const uint8_t*>(bytes)[i]) * 16777619u;
}
TsResult sum_image(TsDC* dc, int32_t kind, const TsImage* image, int32_t x, int32_t y) {
    auto* sum = static_cast<uint32_t*>(dc->user);
    const int32_t place[] = {kind, x, y, image->width, image->height, image->rowBytes};
    fold(sum, place, sizeof place);
    fold(sum, &image->color, sizeof image->color);
    fold(sum, image->data, static_cast<size_t>(image->rowBytes) * image->height);
    return TS_OK;
}
const TsDCOps kSumOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, sum_image};

class Wtle : public ::testing::Test {
protected:
    void SetUp() override {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        if (!TsResource_fontImage("Utah", &data, &size))
            GTEST_SKIP() << "no DejaVu fonts (Debian package fonts-dejavu-core; scripts/setup.sh installs it)";
        engines_ = TsFontEngineMgr_newDefault();
        fonts_ = TsFontMgr_new(engines_);
        styles_ = TsFontStyleMgr_new(fonts_);
        font_ = TsFontMgr_addFont(fonts_, data, size);
        ASSERT_NE(font_, nullptr);
    }
    void TearDown() override {
        if (style_ != nullptr) TsFontStyleMgr_releaseStyle(styles_, style_);
        TsFontStyleMgr_delete(styles_);
        TsFontMgr_delete(fonts_);
        TsFontEngineMgr_delete(engines_);
    }

    TsLayoutMetrics compose(const std::string& s, int32_t width, uint8_t effect = 0) {
        TsFontParam param;
        TsFontParam_default(&param);
        param.size = 24 << 16;
        param.effect = effect;
        if (style_ != nullptr) TsFontStyleMgr_releaseStyle(styles_, style_);
        style_ = TsFontStyleMgr_createStyle(styles_, font_, &param);
        text_ = TsText_new(0x07FF0000, 0x0700FF00);
        TsText_insert(text_, 0, s.data(), static_cast<int32_t>(s.size()), TS_ENCODING_8BIT);
        TsText_setFontStyle(text_, TS_TEXT_START, TS_TEXT_END, style_);
        layout_ = TsLayout_new(text_, nullptr);
        EXPECT_EQ(TsLayout_compose(layout_, width), TS_OK);
        TsLayoutMetrics m{};
        EXPECT_EQ(TsLayout_getMetrics(layout_, &m), TS_OK);
        return m;
    }
    void release() {
        TsLayout_delete(layout_);
        TsText_delete(text_);
        layout_ = nullptr;
        text_ = nullptr;
    }

    TsFontEngineMgr* engines_ = nullptr;
    TsFontMgr* fonts_ = nullptr;
    TsFontStyleMgr* styles_ = nullptr;
    TsFont* font_ = nullptr;
    TsFontStyle* style_ = nullptr;
    TsText* text_ = nullptr;
    TsLayout* layout_ = nullptr;
};

TEST_F(Wtle, LinesBreakAtBlanksLineFeedsAndTheWidth) {
    TsLayoutMetrics one = compose("one two three", 1000);
    release();
    TsLayoutMetrics wrapped = compose("one two three", one.width / 2);
    release();
    EXPECT_GT(wrapped.height, one.height);
    EXPECT_LE(wrapped.width, one.width / 2);
    TsLayoutMetrics feeds = compose("one\ntwo\n", 1000);
    release();
    EXPECT_EQ(feeds.height, 3 * one.height);  // a text ending in a line feed has an empty last line
    TsLayoutMetrics empty = compose("", 100);
    release();
    EXPECT_EQ(empty.height, 0);
    // A word longer than the width is broken between its characters.
    TsLayoutMetrics word = compose("abcdefghij", 20);
    release();
    EXPECT_GT(word.height, one.height);
}

TEST_F(Wtle, GlyphsArrivePaintedAsCoverageImagesEdgesFirst) {
    compose("Ab", 200, 1);
    Painted painted;
    TsDC dc{};
    ASSERT_EQ(TsDC_init(&dc, &kOps, &painted), TS_OK);
    ASSERT_EQ(TsLayout_display(layout_, &dc, 10, 0), TS_OK);
    ASSERT_EQ(painted.images, 4);
    EXPECT_EQ(painted.colours[0], 0x0700FF00u);  // the edge
    EXPECT_EQ(painted.colours[1], 0x07FF0000u);  // the body
    EXPECT_GE(painted.left, 8);
    release();
    TsDC none{};
    EXPECT_EQ(TsDC_init(&none, nullptr, nullptr), TS_ERR_ARGUMENT);
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_FALSE(TsResource_fontImage("Nope", &data, &size));
}

// The glyphs' coverage is the same bytes on a 32-bit and a 64-bit processor: every printable
// Latin-1 character and a row of symbols, in each face, at sizes and styles the screens use,
// summed as painted. The sums are the 64-bit build's; the 32-bit build must give them too.
TEST_F(Wtle, GlyphCoverageIsTheSameOnEveryProcessor) {
    std::vector<uint16_t> chars;
    for (uint16_t c = 0x21; c <= 0x7E; ++c) chars.push_back(c);
    for (uint16_t c = 0xA1; c <= 0xFF; ++c) chars.push_back(c);
    for (uint16_t c : {0x2190, 0x2191, 0x2192, 0x2193, 0x25B2, 0x25BC, 0x25CF, 0x2600, 0x2601, 0x26A1})
        chars.push_back(c);
    struct Row {
        const char* face;
        int32_t pixels;
        uint32_t style;
        uint8_t effect;
        uint32_t sum;
    };
    const Row rows[] = {
        {"Utah", 12, 0, 0, 0xe9873441u},
        {"Utah", 20, TS_STYLE_BOLD, 0, 0xb1f8585bu},
        {"Utah", 31, TS_STYLE_OBLIQUE, 1, 0x9ca970d1u},
        {"NewHei", 16, 0, 1, 0xb81f4349u},
        {"Sans", 24, 0, 0, 0x33573039u},
        {"NewSans", 40, TS_STYLE_BOLD | TS_STYLE_OBLIQUE, 0, 0x03121190u},
    };
    for (const Row& row : rows) {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(TsResource_fontImage(row.face, &data, &size)) << row.face;
        TsFont* font = row.face == std::string("Utah") ? font_ : TsFontMgr_addFont(fonts_, data, size);
        ASSERT_NE(font, nullptr) << row.face;
        TsFontParam param;
        TsFontParam_default(&param);
        param.size = row.pixels << 16;
        param.style = row.style;
        param.effect = row.effect;
        TsFontStyle* style = TsFontStyleMgr_createStyle(styles_, font, &param);
        ASSERT_NE(style, nullptr);
        TsText* text = TsText_new(0x07FF0000, 0x0700FF00);
        ASSERT_EQ(TsText_insert(text, 0, chars.data(), static_cast<int32_t>(chars.size()), TS_ENCODING_16BIT), TS_OK);
        ASSERT_EQ(TsText_setFontStyle(text, TS_TEXT_START, TS_TEXT_END, style), TS_OK);
        TsLayout* layout = TsLayout_new(text, nullptr);
        uint32_t sum = 2166136261u;
        TsDC dc{};
        EXPECT_EQ(TsLayout_compose(layout, 640), TS_OK);
        EXPECT_EQ(TsDC_init(&dc, &kSumOps, &sum), TS_OK);
        EXPECT_EQ(TsLayout_display(layout, &dc, 3, 5), TS_OK);
        EXPECT_EQ(sum, row.sum) << row.face << " at " << row.pixels << " pixels, style " << row.style << ", effect "
                                << int{row.effect} << std::hex << ": 0x" << sum;
        TsLayout_delete(layout);
        TsText_delete(text);
        TsFontStyleMgr_releaseStyle(styles_, style);
        if (font != font_) TsFontMgr_removeFont(fonts_, font);
    }
}

}  // namespace
