// Fonts and static texts of generated movies: the code tables, the strings the texts turn
// back into, their boxes, and the per-object text properties.
#include <cstring>
#include <string>

#include "gui/play2d/tests/player_fixture.h"

namespace {

using playertest::Player;
using scenegen::SwfBuilder;
using Line = SwfBuilder::TextLine;

std::vector<uint16_t> codes_of(const std::string& s) { return std::vector<uint16_t>(s.begin(), s.end()); }

// Glyph indices into a font of the letters "ABCDEFGH".
std::vector<uint16_t> glyphs(const std::string& s) {
    std::vector<uint16_t> g;
    for (char ch : s) g.push_back(static_cast<uint16_t>(ch - 'A'));
    return g;
}

std::string text_of(FlashDisplayListObj* o) {
    uint32_t n = 0;
    const uint8_t* t = Play2D_ObjGetText(o, &n);
    return t != nullptr ? std::string(reinterpret_cast<const char*>(t), n) : std::string("<none>");
}

class Text : public Player {
protected:
    FlashFontAsset* font(uint16_t id) {
        FlashCharacterAsset* c = player_->dictionary->Find(id);
        return c != nullptr && c->characterKind == FLASH_KIND_FONT ? static_cast<FlashFontAsset*>(c) : nullptr;
    }
    FlashTextAsset* text(uint16_t id) {
        FlashCharacterAsset* c = player_->dictionary->Find(id);
        return c != nullptr && c->characterKind == FLASH_KIND_TEXT ? static_cast<FlashTextAsset*>(c) : nullptr;
    }
    FlashDisplayListObj* child(const char* name) { return Play2D_GetRootMovie(player_)->FindChild(name); }
};

TEST_F(Text, FontInfoCodeTablesAndEncodings) {
    struct Case {
        uint8_t flags;  // DefineFontInfo flags byte without the wide-code bit
        bool wide;
        uint16_t encoding;
        uint8_t fontFlags;
    } cases[] = {
        {0x20, true, 1000, 0x24},  // small text with wide codes
        {0x20, false, 1001, 0x20},
        {0x10, false, 17, 0x40},  // Shift-JIS
        {0x06, false, 3, 0x03},   // italic and bold only
        {0x08, true, 17, 0x14},   // ANSI with wide codes
    };
    for (const Case& k : cases) {
        SwfBuilder b;
        b.font_info(1, "Sans", {0x41, 0x142, 0x43}, k.wide, k.flags);
        b.show_frame();
        ASSERT_EQ(start(b.finish(100, 100, 1)), 0);
        FlashFontAsset* f = font(1);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->encoding, k.encoding) << int(k.flags);
        EXPECT_EQ(f->fontFlags, k.fontFlags) << int(k.flags);
        EXPECT_STREQ(f->name, "Sans");
        ASSERT_EQ(f->glyphCount, 3);
        EXPECT_EQ(f->codeTable[1], k.wide ? 0x142 : 0x42);
        Play2D_Unload(player_);
    }
}

TEST_F(Text, WideFontInfoWithAnOddByteDropsIt) {
    SwfBuilder b;
    SwfBuilder::Bytes body{1, 0, 1, 'F', 0x01, 0x41, 0, 0x42, 0, 0x43};  // 5 code bytes
    b.raw_tag(13, body);
    b.show_frame();
    ASSERT_EQ(start(b.finish(100, 100, 1)), 0);
    ASSERT_NE(font(1), nullptr);
    EXPECT_EQ(font(1)->glyphCount, 2);
}

TEST_F(Text, Font2GivesTheSameCodesFromSwfAndQws) {
    std::vector<uint16_t> codes = codes_of("XYZ");
    for (bool qws : {false, true}) {
        SwfBuilder b;
        b.font2(3, "Mono", codes, qws);
        b.show_frame();
        ASSERT_EQ(start(b.finish(100, 100, 1, 0x0C00, qws ? 1 : 5, qws)), 0);
        FlashFontAsset* f = font(3);
        ASSERT_NE(f, nullptr) << qws;
        ASSERT_EQ(f->glyphCount, 3);
        EXPECT_EQ(std::vector<uint16_t>(f->codeTable, f->codeTable + 3), codes) << qws;
        EXPECT_EQ(f->encoding, 17);
        Play2D_Unload(player_);
    }
}

TEST_F(Text, Font2WithACodeTableOffsetPastTheTagIsRefused) {
    SwfBuilder b;
    // flags: wide codes; one glyph; the code-table offset points far beyond the tag.
    SwfBuilder::Bytes body{4, 0, 0x04, 0, 1, 'F', 1, 0, 4, 0, 0xF0, 0x7F, 0x41, 0};
    b.raw_tag(48, body);
    b.show_frame();
    ASSERT_EQ(start(b.finish(100, 100, 1)), 0);
    FlashCharacterAsset* c = player_->dictionary->Find(4);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(static_cast<FlashFontAsset*>(c)->glyphCount, 0);
    EXPECT_EQ(c->Realize(player_, c->dataLength), SWF_ERR_TRUNCATED);
}

TEST_F(Text, RecordsOnTwoLinesMakeOneLineFeed) {
    SwfBuilder b;
    b.font_info(1, "Sans", codes_of("ABCDEFGH"), false);
    b.text(2, 1, 12, 0x11223344, {Line{glyphs("AB"), 0, true}, Line{glyphs("CDE"), 20, true}, Line{glyphs("F"), 0, false}});
    b.text(3, 1, 12, 0x11223344, {Line{glyphs("AB"), 0, false}, Line{glyphs("C"), 0, true}});
    b.text(4, 1, 12, 0x11223344, {Line{{0, 200}, 0, false}});
    b.place(1, 2, {}, "two");
    b.place(2, 3, {}, "one");
    b.place(3, 4, {}, "far");
    b.show_frame();
    ASSERT_EQ(start(b.finish(200, 100, 1)), 0);
    ASSERT_EQ(Play2D_Step(player_), 0);
    EXPECT_EQ(text_of(child("two")), "AB\nCDEF");
    EXPECT_EQ(text_of(child("one")), "ABC");
    EXPECT_EQ(text_of(child("far")), std::string("A\0", 2));  // an index past the table is code 0
    FlashTextAsset* t = text(2);
    ASSERT_NE(t, nullptr);
    // Widest line 4 glyphs of 10 px; two lines 20 px apart at a 12 px text height.
    EXPECT_EQ(t->bounds.xmax, 40 << 16);
    EXPECT_EQ(t->bounds.ymax, 32 << 16);
    EXPECT_EQ(t->storedWidth, 40);
    // One line of three glyphs: 30 pixels stored as 32.
    ASSERT_NE(text(3), nullptr);
    EXPECT_EQ(text(3)->imageWidth, 30);
    EXPECT_EQ(text(3)->padColumns, 2);
    EXPECT_EQ(text(3)->storedWidth, 32);
    EXPECT_EQ(text(3)->rowBytes, 64u);
    EXPECT_EQ(t->lineSpacing, 8 << 16);
    EXPECT_EQ(t->fontHeight, 12);
    EXPECT_EQ(t->colour[0], 0x44);
    EXPECT_EQ(t->colour[1], 0x11);
}

TEST_F(Text, WideEncodingStoresLittleEndianUnitsEndedByTwoZeros) {
    SwfBuilder b;
    b.font_info(1, "Sans", {0x3042, 0x41}, true, 0x20);
    b.text(2, 1, 10, 0xFF, {Line{{0, 1}, 0, false}});
    b.place(1, 2, {}, "t");
    b.show_frame();
    ASSERT_EQ(start(b.finish(100, 100, 1)), 0);
    FlashTextAsset* t = text(2);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->textLength, 4);
    const uint8_t want[] = {0x42, 0x30, 0x41, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(t->text, want, sizeof want), 0);
}

TEST_F(Text, ARecordWithoutAFontIsRefused) {
    SwfBuilder b;
    b.font_info(1, "Sans", codes_of("AB"), false);
    // No HasFont on the first record; and a text naming a shape as its font.
    b.raw_tag(33, SwfBuilder::Bytes{2, 0, 0, 0, 8, 8, 0x80, 1, 0, 0, 0});
    b.rect_shape(5, 0, 0, 4, 4, 0xFF);
    b.raw_tag(33, SwfBuilder::Bytes{3, 0, 0, 0, 8, 8, 0x88, 5, 0, 200, 0, 0, 0});
    b.show_frame();
    ASSERT_EQ(start(b.finish(100, 100, 1)), 0);
    for (uint16_t id : {2, 3}) {
        FlashCharacterAsset* c = player_->dictionary->Find(id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Realize(player_, c->dataLength), PLAY2D_ERR_HEADER) << id;
    }
}

TEST_F(Text, LoadScaleDoublesTheBoxAndTheFontHeight) {
    SwfBuilder b;
    b.font_info(1, "Sans", codes_of("ABCD"), false);
    b.text(2, 1, 12, 0xFF, {Line{glyphs("ABCD"), 0, false}});
    b.show_frame();
    movie_ = b.finish(100, 100, 1);
    ASSERT_EQ(Play2D_Load(player_, movie_.data(), static_cast<uint32_t>(movie_.size()), 0x20000, 0x20000), 0);
    Play2D_StartRootMovie(player_, 0x20000, 0x20000);
    FlashTextAsset* t = text(2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->bounds.xmax, 80 << 16);
    EXPECT_EQ(t->fontHeight, 24);
    EXPECT_EQ(t->definedFontHeight, 12);
}

TEST_F(Text, SetTextStringChangesOnlyThatObjectsCopy) {
    SwfBuilder b;
    b.font_info(1, "Sans", codes_of("ABCD"), false);
    b.text(2, 1, 12, 0xFF, {Line{glyphs("ABC"), 0, false}});
    b.place(1, 2, {}, "left");
    b.place(2, 2, {}, "right");
    b.show_frame();
    ASSERT_EQ(start(b.finish(100, 100, 1)), 0);
    ASSERT_EQ(Play2D_Step(player_), 0);
    FlashDisplayListObj* left = child("left");
    FlashDisplayListObj* right = child("right");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    FlashCharacterAsset* shared = left->asset;
    EXPECT_EQ(shared->useCount, 2);

    // The change reaches the object and the siblings after it, never those before it.
    Play2DTextProperties p{};
    p.flags = PLAY2D_TEXT_STRING;
    p.text = "Hello";
    ASSERT_EQ(Play2D_ObjSetTextProperties(right, &p), 0);
    EXPECT_EQ(text_of(right), "Hello");
    EXPECT_EQ(text_of(left), "ABC");
    EXPECT_NE(right->asset, shared);
    EXPECT_NE(right->asset->assetFlags & FLASH_ASSET_RUNTIME, 0);
    EXPECT_EQ(shared->useCount, 1);
    FlashCharacterAsset* copy = right->asset;

    // A second change keeps the same copy.
    p.text = "Bye";
    ASSERT_EQ(Play2D_ObjSetTextProperties(right, &p), 0);
    EXPECT_EQ(right->asset, copy);
    EXPECT_EQ(text_of(right), "Bye");

    // Revert gives the shared text back and frees the copy; reverting the shared one is a no-op.
    Play2DTextProperties r{};
    r.flags = PLAY2D_TEXT_REVERT;
    ASSERT_EQ(Play2D_ObjSetTextProperties(right, &r), 0);
    EXPECT_EQ(right->asset, shared);
    EXPECT_EQ(text_of(right), "ABC");
    EXPECT_EQ(shared->useCount, 2);
    ASSERT_EQ(Play2D_ObjSetTextProperties(left, &r), 0);
    EXPECT_EQ(left->asset, shared);
}

TEST_F(Text, SizeAndFontHeightAreReadBack) {
    SwfBuilder b;
    b.font_info(1, "Sans", codes_of("AB"), false);
    b.text(2, 1, 12, 0xFF, {Line{glyphs("AB"), 0, false}});
    b.rect_shape(3, 0, 0, 4, 4, 0xFF);
    b.place(1, 2, {}, "t");
    b.place(2, 3, {}, "box");
    b.show_frame();
    ASSERT_EQ(start(b.finish(100, 100, 1)), 0);
    ASSERT_EQ(Play2D_Step(player_), 0);
    Play2DTextProperties p{};
    p.flags = PLAY2D_TEXT_WIDTH | PLAY2D_TEXT_HEIGHT | PLAY2D_TEXT_FONT_HEIGHT;
    p.width = 50;
    p.height = 30;
    p.fontHeight = 20;
    // The shape after the text ends the chain, so the result is its refusal.
    EXPECT_EQ(Play2D_ObjSetTextProperties(child("t"), &p), PLAY2D_ERR_TARGET);
    Play2DTextProperties q{};
    q.flags = PLAY2D_TEXT_WIDTH | PLAY2D_TEXT_HEIGHT | PLAY2D_TEXT_FONT_HEIGHT;
    ASSERT_EQ(Play2D_ObjGetTextProperties(child("t"), &q), 0);
    EXPECT_EQ(q.width, 50);
    EXPECT_EQ(q.height, 30);
    EXPECT_EQ(q.fontHeight, 12);  // the height the text was defined with
    EXPECT_EQ(static_cast<FlashTextAsset*>(child("t")->asset)->fontHeight, 20);
    EXPECT_EQ(Play2D_ObjGetTextProperties(child("box"), &q), PLAY2D_ERR_TARGET);
}

// A sprite that holds one text (the scenes' text movies) answers for its text, as it takes
// the text's properties: the drawing layer sizes its font from the answer.
TEST_F(Text, ASpriteOfOneTextAnswersItsTextsFontHeight) {
    SwfBuilder inner;
    inner.place(1, 2, {}, "");
    inner.show_frame();
    SwfBuilder b;
    b.font_info(1, "Sans", codes_of("AB"), false);
    b.text(2, 1, 28, 0xFF, {Line{glyphs("AB"), 0, false}});
    b.sprite(3, 1, inner);
    b.place(1, 3, {}, "label");
    b.show_frame();
    ASSERT_EQ(start(b.finish(100, 100, 1)), 0);
    ASSERT_EQ(Play2D_Step(player_), 0);
    ASSERT_NE(child("label"), nullptr);
    Play2DTextProperties q{};
    q.flags = PLAY2D_TEXT_FONT_HEIGHT;
    ASSERT_EQ(Play2D_ObjGetTextProperties(child("label"), &q), 0);
    EXPECT_EQ(q.fontHeight, 28);
}

TEST_F(Text, GeneratedTextMoviesAreReadByAnIndependentSwfReader) {
    if (!std::filesystem::exists("/usr/bin/swfparser")) GTEST_SKIP() << "swfparser (python3-yaswfp) is not installed";
    SwfBuilder b;
    b.font_info(1, "Sans", codes_of("AB"), false);
    b.font2(2, "Mono", codes_of("AB"), false);
    b.text(3, 1, 12, 0xFF, {Line{glyphs("AB"), 0, false}, Line{glyphs("B"), 20, true}});
    b.place(1, 3);
    b.show_frame();
    auto movie = b.finish(100, 100, 1);
    std::string out;
    EXPECT_EQ(playertest::swfparser(movie, &out), 0) << out;
    EXPECT_EQ(out.find("Traceback"), std::string::npos) << out;
    for (const char* tag : {"DefineFontInfo", "DefineFont2", "DefineText2"})
        EXPECT_NE(out.find(tag), std::string::npos) << tag << "\n" << out;
    ASSERT_EQ(start(movie), 0);
}

// A text whose own box (kept by the text option of an extended movie) spans the whole 16.16
// range is measured and drawn without a fault.
TEST_F(Text, ATextBoxSpanningTheFixedPointRangeIsDrawnWithoutAFault) {
    SwfBuilder::Bytes tag{2, 0, 0x80};  // id, then the option byte: the box is the tag's own
    uint64_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            bits = bits << 1 | ((v >> i) & 1u);
            if (++count == 8) {
                tag.push_back(static_cast<uint8_t>(bits));
                bits = 0;
                count = 0;
            }
        }
    };
    put(21, 5);
    for (int32_t v : {-655340, 655340, 0, 200}) put(static_cast<uint32_t>(v), 21);  // x -32767..32767 px
    while (count != 0) put(0, 1);
    // No matrix terms; one record: font 1, opaque black, 10 px high, glyph 0 advancing 10 px.
    SwfBuilder::Bytes rest{0x00, 8, 12, 0x8C, 1, 0, 0, 0, 0, 0xFF, 200, 0, 1, 0x00, 0x0C, 0x80, 0};
    tag.insert(tag.end(), rest.begin(), rest.end());
    SwfBuilder b;
    b.font_info(1, "Sans", codes_of("AB"), false);
    b.raw_tag(33, tag);
    b.place(1, 2, {}, "wide");
    b.show_frame();
    ASSERT_EQ(start(b.finish(100, 100, 1, 0x0C00, 2, true, 1)), 0);
    FlashTextAsset* t = text(2);
    ASSERT_NE(t, nullptr);
    std::vector<uint16_t> px(100 * 100, 0);
    Play2D_RenderFull(player_, px.data(), 200);
    int32_t x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(Play2D_ObjGetBounds(child("wide"), &x, &y, &w, &h), 0);
}

// The ids of run-time copies that went are taken again: an object whose text is changed and
// given back more often than there are run-time ids keeps getting its own copy.
TEST_F(Text, RunTimeIdsOfCopiesThatWentAreTakenAgain) {
    SwfBuilder b;
    b.font_info(1, "Sans", codes_of("AB"), false);
    b.text(2, 1, 12, 0xFF, {Line{glyphs("AB"), 0, false}});
    b.place(1, 2, {}, "t");
    b.show_frame();
    ASSERT_EQ(start(b.finish(100, 100, 1)), 0);
    FlashDisplayListObj* t = child("t");
    ASSERT_NE(t, nullptr);
    FlashCharacterAsset* shared = t->asset;
    Play2DTextProperties set{};
    set.flags = PLAY2D_TEXT_STRING;
    set.text = "BA";
    Play2DTextProperties back{};
    back.flags = PLAY2D_TEXT_REVERT;
    for (int i = 0; i < 5200; ++i) {
        ASSERT_EQ(Play2D_ObjSetTextProperties(t, &set), 0) << i;
        ASSERT_NE(t->asset, shared) << i;
        ASSERT_EQ(text_of(t), "BA") << i;
        ASSERT_EQ(Play2D_ObjSetTextProperties(t, &back), 0) << i;
        ASSERT_EQ(t->asset, shared) << i;
    }
}

}  // namespace
