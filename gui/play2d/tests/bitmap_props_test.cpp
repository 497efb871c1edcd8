// Per-object bitmap properties: new pixels, dropped pixels and reverts on one placed shape
// that shows a bitmap, while the other objects keep showing the shared bitmap.
#include <vector>

#include "gui/play2d/tests/player_fixture.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace bitmap_props_test {

namespace {

using playertest::Player;
using scenegen::SwfBuilder;

constexpr int32_t kW = 32, kH = 16;
constexpr uint16_t kRed = 0xF00F, kGreen = 0x0F0F;

struct Lent {
    int32_t calls = 0;
    void* last = nullptr;
    static void release(void* user, void* pixels) {
        auto* l = static_cast<Lent*>(user);
        ++l->calls;
        l->last = pixels;
    }
};

class BitmapProps : public Player {
protected:
    // A black stage; an 8 x 8 red bitmap shown by shape 3 at (0, 0) as "a" and at (16, 0)
    // as "b"; a plain rectangle "box" and the sprite "spr" holding one more of the shape.
    void SetUp() override {
        Player::SetUp();
        SwfBuilder inner;
        inner.place(1, 3, SwfBuilder::Matrix{0x10000, 0, 0, 0x10000, 0, 8}, "inner");
        inner.show_frame();
        SwfBuilder b;
        b.background(0, 0, 0);
        b.bitmap(2, 8, 8, std::vector<uint16_t>(64, kRed), 0);
        b.bitmap_shape(3, 2, 8, 8, {});
        b.rect_shape(4, 0, 0, 2, 2, 0x0000FFFFu);
        b.sprite(5, 1, inner);
        b.place(1, 3, {}, "a");
        b.place(2, 3, SwfBuilder::Matrix{0x10000, 0, 0, 0x10000, 16, 0}, "b");
        b.place(3, 4, SwfBuilder::Matrix{0x10000, 0, 0, 0x10000, 28, 12}, "box");
        b.place(4, 5, {}, "spr");
        b.show_frame();
        ASSERT_EQ(start(b.finish(kW, kH, 1)), 0);
    }
    FlashDisplayListObj* obj(const char* path) { return Play2D_FindObject(player_, path); }
    // Every pixel of the 8 x 8 square at (x, y) is `v`.
    bool square_is(const std::vector<uint16_t>& frame, int32_t x, int32_t y, uint16_t v) {
        for (int32_t row = y; row < y + 8; ++row)
            for (int32_t col = x; col < x + 8; ++col)
                if (frame[static_cast<size_t>(row) * kW + col] != v) return false;
        return true;
    }
    Play2DBitmapProperties pixels(std::vector<uint16_t>* image, uint8_t wrap, Lent* lent) {
        Play2DBitmapProperties p{};
        p.flags = PLAY2D_BITMAP_PIXELS;
        p.format = 13;
        p.pixels = image->data();
        p.width = 8;
        p.height = 8;
        p.wrap = wrap;
        p.release = &Lent::release;
        p.releaseUser = lent;
        return p;
    }
};

TEST_F(BitmapProps, NewPixelsShowOnlyOnThatObjectUntilReverted) {
    FlashCharacterAsset* shared = obj("b")->asset;
    std::vector<uint16_t> green(64, kGreen);
    Lent lent;
    Play2DBitmapProperties p = pixels(&green, 0, &lent);
    ASSERT_EQ(Play2D_SetBitmapPropertiesByPath(player_, "b", &p), 0);
    EXPECT_EQ(lent.calls, 1) << "a copied image is handed back at once";
    EXPECT_NE(obj("b")->asset, shared);
    EXPECT_EQ(obj("a")->asset, shared);
    auto* copy = static_cast<FlashShapeAsset*>(obj("b")->asset);
    ASSERT_NE(copy->bitmapCopy, nullptr);
    uint16_t shapeId = copy->characterId, bitmapId = copy->bitmapCopy->characterId;
    EXPECT_TRUE(player_->dictionary->Contains(shapeId));
    EXPECT_TRUE(player_->dictionary->Contains(bitmapId));
    std::vector<uint16_t> frame = render(kW, kH);
    EXPECT_TRUE(square_is(frame, 0, 0, kRed));
    EXPECT_TRUE(square_is(frame, 16, 0, kGreen));
    EXPECT_TRUE(square_is(frame, 0, 8, kRed)) << "the sprite's placement keeps the shared bitmap";

    // Dropping the copy's pixels decodes the movie's again.
    Play2DBitmapProperties drop{};
    drop.flags = PLAY2D_BITMAP_DROP;
    ASSERT_EQ(Play2D_ObjSetBitmapProperties(obj("b"), &drop), 0);
    EXPECT_TRUE(square_is(render(kW, kH), 16, 0, kRed));
    ASSERT_EQ(Play2D_ObjSetBitmapProperties(obj("b"), &p), 0);
    EXPECT_TRUE(square_is(render(kW, kH), 16, 0, kGreen));

    Play2DBitmapProperties back{};
    back.flags = PLAY2D_BITMAP_REVERT;
    ASSERT_EQ(Play2D_ObjSetBitmapProperties(obj("b"), &back), 0);
    EXPECT_EQ(obj("b")->asset, shared);
    EXPECT_FALSE(player_->dictionary->Contains(shapeId));
    EXPECT_FALSE(player_->dictionary->Contains(bitmapId));
    EXPECT_TRUE(square_is(render(kW, kH), 16, 0, kRed));
    // Reverting a shared shape changes nothing.
    ASSERT_EQ(Play2D_ObjSetBitmapProperties(obj("a"), &back), 0);
    EXPECT_EQ(obj("a")->asset, shared);
}

TEST_F(BitmapProps, PixelsLentInPlaceGoBackWhenLetGo) {
    std::vector<uint16_t> green(64, kGreen), more(64, 0x00FF);
    Lent first, second;
    Play2DBitmapProperties p = pixels(&green, 1, &first);
    ASSERT_EQ(Play2D_ObjSetBitmapProperties(obj("a"), &p), 0);
    EXPECT_EQ(first.calls, 0);
    EXPECT_TRUE(square_is(render(kW, kH), 0, 0, kGreen));
    // The same buffer again is only written back; another one lets the first go.
    ASSERT_EQ(Play2D_ObjSetBitmapProperties(obj("a"), &p), 0);
    EXPECT_EQ(first.calls, 0);
    Play2DBitmapProperties q = pixels(&more, 1, &second);
    ASSERT_EQ(Play2D_ObjSetBitmapProperties(obj("a"), &q), 0);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.last, green.data());
    EXPECT_TRUE(square_is(render(kW, kH), 0, 0, 0x00FF));
    // Unloading lets the second go.
    Play2D_Unload(player_);
    EXPECT_EQ(second.calls, 1);
}

TEST_F(BitmapProps, ListsThatDoNotFitAreRefusedAndChangeNothing) {
    std::vector<uint16_t> green(64, kGreen);
    Lent lent;
    FlashCharacterAsset* shared = obj("a")->asset;
    struct Case {
        const char* what;
        const char* path;
        Play2DBitmapProperties list;
        int32_t rc;
    };
    Play2DBitmapProperties narrow = pixels(&green, 0, &lent);
    narrow.width = 7;  // does not end at the stored width
    narrow.height = 9;
    Play2DBitmapProperties reserved = pixels(&green, 0, &lent);
    reserved.reserved = 1;
    Play2DBitmapProperties wrongFormat = pixels(&green, 0, &lent);
    wrongFormat.format = 16;
    Play2DBitmapProperties upsideDownInPlace = pixels(&green, 1, &lent);
    upsideDownInPlace.bottomUp = 1;
    const Case cases[] = {
        {"reserved word", "a", reserved, static_cast<int32_t>(0x80f00003u)},
        {"a plain rectangle", "box", pixels(&green, 0, &lent), PLAY2D_ERR_TARGET},
        {"no such object", "nobody", pixels(&green, 0, &lent), PLAY2D_ERR_TARGET},
        {"pixels not RGBA4444", "a", wrongFormat, QV_ERR_ARGUMENT},
    };
    for (const Case& k : cases) EXPECT_EQ(Play2D_SetBitmapPropertiesByPath(player_, k.path, &k.list), k.rc) << k.what;
    EXPECT_EQ(obj("a")->asset, shared);
    // These two fail after the copy was made: the copy stays, its pixels are those it had.
    EXPECT_EQ(Play2D_ObjSetBitmapProperties(obj("a"), &narrow), static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(Play2D_ObjSetBitmapProperties(obj("a"), &upsideDownInPlace), static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(lent.calls, 0);
    std::vector<uint16_t> frame = render(kW, kH);
    EXPECT_TRUE(square_is(frame, 0, 0, kRed));
    EXPECT_TRUE(square_is(frame, 16, 0, kRed));
}

TEST_F(BitmapProps, AnUpsideDownCopyIsStoredTopRowFirst) {
    std::vector<uint16_t> rows(64, kRed);
    for (int32_t i = 0; i < 8; ++i) rows[static_cast<size_t>(i)] = kGreen;  // the first row given: the bottom one
    Lent lent;
    Play2DBitmapProperties p = pixels(&rows, 0, &lent);
    p.bottomUp = 1;
    ASSERT_EQ(Play2D_ObjSetBitmapProperties(obj("a"), &p), 0);
    std::vector<uint16_t> frame = render(kW, kH);
    EXPECT_EQ(frame[7 * kW + 3], kGreen);
    EXPECT_EQ(frame[0 * kW + 3], kRed);
}

TEST_F(BitmapProps, BitmapInfoOfAShapeAndOfAMoviesFirstChild) {
    uint32_t w = 0, h = 0;
    int32_t format = -1;
    ASSERT_EQ(Play2D_ObjGetBitmapInfo(obj("a"), &w, &h, &format), 0);
    EXPECT_EQ(w, 8u);
    EXPECT_EQ(h, 8u);
    EXPECT_EQ(format, 8);  // RGBA4444
    w = h = 0;
    ASSERT_EQ(Play2D_ObjGetBitmapInfo(obj("spr"), &w, &h, &format), 0);
    EXPECT_EQ(w, 8u);
    EXPECT_EQ(Play2D_ObjGetBitmapInfo(obj("box"), &w, &h, &format), static_cast<int32_t>(0x80000000u));
    // Smoothing and the opaque copy are kept on the object's own bitmap.
    Play2DBitmapProperties p{};
    p.flags = PLAY2D_BITMAP_SMOOTHING | PLAY2D_BITMAP_OPAQUE;
    p.smoothing = 1;
    p.opaque = 1;
    ASSERT_EQ(Play2D_ObjSetBitmapProperties(obj("spr"), &p), 0);
    auto* copy = static_cast<FlashShapeAsset*>(obj("spr.inner")->asset);
    ASSERT_NE(copy->bitmapCopy, nullptr);
    EXPECT_EQ(copy->bitmapCopy->smoothing, 1);
    EXPECT_EQ(copy->bitmapCopy->opaqueCopy, 1);
    EXPECT_TRUE(square_is(render(kW, kH), 0, 8, kRed));
}

TEST_F(BitmapProps, HidingTheMainMovieDrawsNothingAndLetsItsImagesGo) {
    render(kW, kH);
    auto* bitmap = static_cast<FlashBitmapAsset*>(player_->dictionary->Find(2));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bitmap->surface, nullptr);
    FlashDisplayListObj* root = Play2D_GetRootMovie(player_);
    ASSERT_EQ(Play2D_ObjShow(root, 0), 0);
    std::vector<uint16_t> untouched(static_cast<size_t>(kW) * kH, 0x1234);
    ASSERT_EQ(Play2D_RenderFull(player_, untouched.data(), kW * 2), 0);
    EXPECT_EQ(untouched[0], 0x1234) << "not even the background";
    EXPECT_EQ(bitmap->surface, nullptr);
    ASSERT_EQ(Play2D_ObjShow(root, 1), 0);
    EXPECT_TRUE(square_is(render(kW, kH), 16, 0, kRed));
    EXPECT_NE(bitmap->surface, nullptr);
}

// An object hidden during a frame and still hidden at the frame's clean-up lets its decoded
// bitmaps go (a hidden clip those of everything in it); they are decoded again when drawn.
// Shown again before the clean-up, it keeps them; pixels given at run time always stay.
TEST_F(BitmapProps, ObjectsHiddenDuringAFrameLetTheirImagesGoAtItsCleanUp) {
    render(kW, kH);
    auto* bitmap = static_cast<FlashBitmapAsset*>(player_->dictionary->Find(2));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bitmap->surface, nullptr);
    ASSERT_EQ(Play2D_CleanUpFrame(player_), 0);
    EXPECT_NE(bitmap->surface, nullptr) << "nothing was hidden";

    // Hidden and shown again within the frame: kept.
    ASSERT_EQ(Play2D_ObjShow(obj("a"), 0), 0);
    ASSERT_EQ(Play2D_ObjShow(obj("a"), 1), 0);
    ASSERT_EQ(Play2D_CleanUpFrame(player_), 0);
    EXPECT_NE(bitmap->surface, nullptr);

    struct Case {
        const char* path;
        int32_t x, y;  // where it shows the bitmap
    } cases[] = {{"a", 0, 0}, {"spr", 0, 8}};
    for (const Case& k : cases) {
        ASSERT_EQ(Play2D_ObjShow(obj(k.path), 0), 0);
        ASSERT_EQ(Play2D_CleanUpFrame(player_), 0);
        EXPECT_EQ(bitmap->surface, nullptr) << k.path;
        std::vector<uint16_t> frame = render(kW, kH);
        EXPECT_TRUE(square_is(frame, 16, 0, kRed)) << k.path << ": the shown object decodes it again";
        EXPECT_TRUE(square_is(frame, k.x, k.y, 0x000F)) << k.path;
        ASSERT_EQ(Play2D_ObjShow(obj(k.path), 1), 0);
        EXPECT_TRUE(square_is(render(kW, kH), k.x, k.y, kRed)) << k.path;
    }

    // Pixels given at run time cannot be decoded again: they stay.
    std::vector<uint16_t> green(64, kGreen);
    Lent lent;
    Play2DBitmapProperties p = pixels(&green, 0, &lent);
    ASSERT_EQ(Play2D_ObjSetBitmapProperties(obj("b"), &p), 0);
    FlashBitmapAsset* own = static_cast<FlashShapeAsset*>(obj("b")->asset)->bitmapCopy;
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(Play2D_ObjShow(obj("b"), 0), 0);
    ASSERT_EQ(Play2D_CleanUpFrame(player_), 0);
    EXPECT_NE(own->surface, nullptr);
    ASSERT_EQ(Play2D_ObjShow(obj("b"), 1), 0);
    EXPECT_TRUE(square_is(render(kW, kH), 16, 0, kGreen));

    // An owner that keeps the decoded images keeps them.
    ASSERT_EQ(Play2D_SetKeepDecodedImages(player_, 1), 0);
    ASSERT_EQ(Play2D_ObjShow(obj("a"), 0), 0);
    ASSERT_EQ(Play2D_CleanUpFrame(player_), 0);
    EXPECT_NE(bitmap->surface, nullptr);
}

TEST_F(BitmapProps, ATintedBitmapIsCopiedFromOneTintedCopy) {
    render(kW, kH);
    uint32_t softwareBefore = Play2D_GetRenderCounts(player_).rasterised;
    auto* bitmap = static_cast<FlashBitmapAsset*>(player_->dictionary->Find(2));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(Play2D_SetTintByPath(player_, "a", 0x00FF00u), 0);
    std::vector<uint16_t> frame = render(kW, kH);
    EXPECT_TRUE(square_is(frame, 0, 0, kGreen));
    EXPECT_TRUE(square_is(frame, 16, 0, kRed)) << "the other object keeps the plain pixels";
    EXPECT_EQ(Play2D_GetRenderCounts(player_).rasterised, softwareBefore) << "still the copy engine";
    EXPECT_EQ(bitmap->tintPasses, 1u);
    ASSERT_EQ(Play2D_MarkAllDirty(player_), 0);
    ASSERT_EQ(Play2D_InvalidateAll(player_), 0);
    EXPECT_TRUE(square_is(render(kW, kH), 0, 0, kGreen));
    EXPECT_EQ(bitmap->tintPasses, 1u) << "the same tint again reuses the copy";
    ASSERT_EQ(Play2D_SetTintByPath(player_, "a", 0x0000FFu), 0);
    EXPECT_TRUE(square_is(render(kW, kH), 0, 0, 0x00FF));
    EXPECT_EQ(bitmap->tintPasses, 2u);
    // The bitmap's own pixels were never touched.
    ASSERT_EQ(Play2D_ObjRestoreColor(obj("a")), 0);
    EXPECT_TRUE(square_is(render(kW, kH), 0, 0, kRed));
    EXPECT_EQ(bitmap->surface[0], kRed);
}

TEST_F(BitmapProps, ATurnedBitmapIsTintedFromItsTurnedCopy) {
    // "a" turned a quarter and moved to columns 24-31 (the shared bitmap is red throughout).
    render(kW, kH);
    FlashDisplayListObj* a = obj("a");
    ASSERT_EQ(Play2D_ObjSetRotation(a, 90 << 16), 0);
    ASSERT_EQ(Play2D_ObjSetPosition(a, 32 << 16, 0), 0);
    ASSERT_EQ(Play2D_SetTintByPath(player_, "a", 0x00FF00u), 0);
    uint32_t softwareBefore = Play2D_GetRenderCounts(player_).rasterised;
    std::vector<uint16_t> frame = render(kW, kH);
    EXPECT_TRUE(square_is(frame, 24, 0, kGreen));
    EXPECT_TRUE(square_is(frame, 16, 0, kRed));
    EXPECT_TRUE(square_is(frame, 0, 0, 0x000F)) << "the black stage where it was";
    EXPECT_LE(Play2D_GetRenderCounts(player_).rasterised, softwareBefore) << "drawn by the copy engine";
    auto* bitmap = static_cast<FlashBitmapAsset*>(player_->dictionary->Find(2));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NE(bitmap->rotated, nullptr);
    EXPECT_EQ(bitmap->tintSource, bitmap->rotated);
}

}  // namespace

}  // namespace bitmap_props_test
