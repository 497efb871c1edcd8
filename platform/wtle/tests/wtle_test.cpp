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

}  // namespace
