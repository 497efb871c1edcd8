#include <cstdio>
#include <filesystem>
#include <fstream>

#include "gui/play2d/tests/player_fixture.h"

namespace {

using playertest::messages;
using playertest::Player;
using scenegen::SwfBuilder;
using Bytes = std::vector<uint8_t>;

// The first 8 bytes of a header, then a RECT of a 64 x 32 stage, the rate and frame count.
Bytes header_bytes(const char* sig, uint8_t version, uint16_t rate = 0x0C00) {
    SwfBuilder b;
    b.show_frame();
    Bytes m = b.finish(64, 32, 1, rate, version, sig[0] == 'Q');
    m[0] = static_cast<uint8_t>(sig[0]);
    return m;
}

TEST_F(Player, HeadersAreCheckedFieldByField) {
    Bytes fws = header_bytes("FWS", 5);
    EXPECT_EQ(Play2D_Load(player_, fws.data(), 15, 0x10000, 0x10000), PLAY2D_ERR_HEADER);
    EXPECT_EQ(player_->loadState, 0);

    struct Case {
        const char* sig;
        uint8_t version;
        int32_t result;
        const char* message;
    };
    const Case cases[] = {
        {"FWS", 5, 0, nullptr},
        {"FWS", 1, 0, nullptr},
        {"FWS", 6, PLAY2D_ERR_HEADER, "Unsupported SWF Version : Please export as version 3.0\n"},
        {"FWS", 0, PLAY2D_ERR_HEADER, "Unsupported SWF Version : Please export as version 3.0\n"},
        {"CWS", 5, PLAY2D_ERR_HEADER, "Unsupported SWF File : File may be compressed\n"},
        {"QWS", 1, 0, nullptr},
        {"QWS", 2, 0, nullptr},
        {"QWS", 3, PLAY2D_ERR_HEADER, "Unsupported Tavrin Extended SWF Version.\n"},
    };
    for (const Case& c : cases) {
        Play2D_Unload(player_);
        messages().clear();
        Bytes m = header_bytes(c.sig, c.version);
        EXPECT_EQ(Play2D_Load(player_, m.data(), static_cast<uint32_t>(m.size()), 0x10000, 0x10000), c.result)
            << c.sig << int(c.version);
        if (c.message != nullptr) EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.sig;
        else EXPECT_TRUE(messages().empty()) << c.sig;
        EXPECT_EQ(player_->movieState, c.result == 0 ? 1 : 3);
    }

    // A file length one byte longer than the data.
    Play2D_Unload(player_);
    fws[4] = static_cast<uint8_t>(fws[4] + 1);
    EXPECT_EQ(Play2D_Load(player_, fws.data(), static_cast<uint32_t>(fws.size()), 0x10000, 0x10000), PLAY2D_ERR_HEADER);
    EXPECT_EQ(player_->movieState, 3);
    Play2D_StartRootMovie(player_, 0x10000, 0x10000);  // a failed load starts nothing
    EXPECT_EQ(Play2D_GetRootMovie(player_), nullptr);
}

TEST_F(Player, FrameRatesGiveTheirIntervalsAndZeroDoesNotDivide) {
    struct Case {
        uint16_t rate;
        int32_t interval;
    };
    for (Case c : {Case{0x0C00, 83}, Case{0x0080, 2000}, Case{0x1E00, 33}, Case{0, 1000}}) {
        Play2D_Unload(player_);
        Bytes m = header_bytes("FWS", 5, c.rate);
        ASSERT_EQ(Play2D_Load(player_, m.data(), static_cast<uint32_t>(m.size()), 0x10000, 0x10000), 0);
        EXPECT_EQ(Play2D_GetFrameInterval(player_), c.interval) << c.rate;
    }
}

TEST_F(Player, TheTextOptionOfAnExtendedMovieDoesNotOutliveItsUnload) {
    SwfBuilder b;
    b.show_frame();
    Bytes q = b.finish(64, 32, 1, 0x0C00, 2, true, 1, 0x80000000u);
    ASSERT_EQ(Play2D_Load(player_, q.data(), static_cast<uint32_t>(q.size()), 0x10000, 0x10000), 0);
    EXPECT_EQ(player_->headerFlags, 0x05);
    EXPECT_EQ(player_->optionWord, 0x80000000u);
    EXPECT_EQ(Play2D_Load(player_, q.data(), static_cast<uint32_t>(q.size()), 0x10000, 0x10000), 0);  // already
    Play2D_Unload(player_);
    Bytes f = header_bytes("FWS", 5);
    ASSERT_EQ(Play2D_Load(player_, f.data(), static_cast<uint32_t>(f.size()), 0x10000, 0x10000), 0);
    EXPECT_EQ(player_->headerFlags, 0);
}

TEST_F(Player, LoadScaleHalvesTheDisplayListStage) {
    SwfBuilder b;
    b.show_frame();
    Bytes m = b.finish(640, 480, 1);
    ASSERT_EQ(Play2D_Load(player_, m.data(), static_cast<uint32_t>(m.size()), 0x8000, 0x8000), 0);
    EXPECT_EQ(player_->displayList->stageWidth, 320);
    EXPECT_EQ(player_->displayList->stageHeight, 240);
}

// Rectangles: style 1 alone goes to the copy engine in one fill; style 0 is rasterised to
// the same pixels and says so.
TEST_F(Player, ARectangleOfFillStyleOneIsOneFillAndOfStyleZeroIsRasterisedAlike) {
    auto movie = [](bool fill0) {
        SwfBuilder b;
        b.background(0, 0, 0);
        b.rect_shape(1, 4, 3, 10, 6, 0xFF8000FFu, fill0);
        b.place(1, 1, {}, "box");
        b.show_frame();
        return b.finish(20, 12, 1);
    };
    ASSERT_EQ(start(movie(false)), 0);
    std::vector<uint16_t> fast = render(20, 12);
    Play2DRenderCounts counts = Play2D_GetRenderCounts(player_);
    EXPECT_EQ(counts.fills, 1u);
    EXPECT_EQ(counts.rasterised, 0u);
    EXPECT_EQ(fast[5 * 20 + 4], 0xF80F);
    EXPECT_EQ(fast[5 * 20 + 13], 0xF80F);
    EXPECT_EQ(fast[5 * 20 + 14], 0x000F);  // the background
    EXPECT_EQ(fast[2 * 20 + 5], 0x000F);
    EXPECT_EQ(fast[8 * 20 + 5], 0xF80F);
    EXPECT_EQ(fast[9 * 20 + 5], 0x000F);

    Play2D_Unload(player_);
    testing::internal::CaptureStdout();
    ASSERT_EQ(start(movie(true)), 0);
    std::vector<uint16_t> slow = render(20, 12);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Play2D_GetRenderCounts(player_).fills, 0u);
    EXPECT_EQ(Play2D_GetRenderCounts(player_).rasterised, 1u);
    EXPECT_EQ(slow, fast);
    EXPECT_NE(out.find("Copy engine selected render type Software Rasterize. [box]\n"), std::string::npos) << out;
}

// The fall-back to the rasteriser is reported when an object takes it anew, not on every
// draw that keeps it: a scene redrawn a thousand times says it once.
TEST_F(Player, TheSoftwareFallbackIsReportedOncePerChangeOfRenderType) {
    SwfBuilder b;
    b.background(0, 0, 0);
    b.rect_shape(1, 4, 3, 10, 6, 0xFF8000FFu);
    b.place(1, 1, {}, "box");
    b.show_frame();
    ASSERT_EQ(start(b.finish(20, 12, 1)), 0);
    const std::string line = "Copy engine selected render type Software Rasterize. [box]\n";
    auto reports = [&](int32_t copyEngineDisabled, int renders) {
        Play2D_SetCopyEngineDisabled(copyEngineDisabled);
        testing::internal::CaptureStdout();
        for (int i = 0; i < renders; ++i) render(20, 12);
        std::string out = testing::internal::GetCapturedStdout();
        size_t n = 0;
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
        return n;
    };
    struct {
        int32_t copyEngineDisabled;
        int renders;
        size_t reports;
    } steps[] = {
        {0, 3, 0},  // one fill by the copy engine
        {1, 5, 1},  // rasterised from now on: said once
        {1, 5, 0},
        {0, 2, 0},  // the copy engine again
        {1, 2, 1},  // and the fall-back once more
    };
    for (const auto& step : steps)
        EXPECT_EQ(reports(step.copyEngineDisabled, step.renders), step.reports)
            << "disabled " << step.copyEngineDisabled << ", " << step.renders << " renders";
    Play2D_SetCopyEngineDisabled(0);
}

TEST_F(Player, TranslucentFillsBlendWithRoundingAndTheUpperOpaqueOneWins) {
    SwfBuilder b;
    b.background(0, 0, 0);
    b.rect_shape(1, 0, 0, 8, 8, 0x0000FFFFu);             // opaque blue
    b.rect_shape(2, 4, 0, 8, 8, 0xFF000080u);             // half-transparent red over it
    b.polygon_shape(3, {{0, 10}, {6, 10}, {6, 14}, {0, 14}}, 0x00FF00FFu);
    b.polygon_shape(4, {{3, 10}, {9, 10}, {9, 14}, {3, 14}}, 0xFFFFFFFFu);  // opaque above
    b.place(1, 1);
    b.place(2, 2);
    b.place(3, 3);
    b.place(4, 4);
    b.show_frame();
    Play2D_SetCopyEngineDisabled(1);  // every group through the rasteriser
    ASSERT_EQ(start(b.finish(16, 16, 1)), 0);
    std::vector<uint16_t> px = render(16, 16);
    EXPECT_EQ(px[2 * 16 + 1], 0x00FF);  // blue alone
    // Red 0xF0 over blue at opacity 128: red 0 + (240 * 128 + 2048) >> 8 = 128 -> 8;
    // blue 240 + (-240 * 128 + 2048) >> 8 = 128 -> 8.
    EXPECT_EQ(px[2 * 16 + 5], 0x808F);
    EXPECT_EQ(px[2 * 16 + 10], 0x800F);  // red over the black background
    EXPECT_EQ(px[12 * 16 + 1], 0x0F0F);
    EXPECT_EQ(px[12 * 16 + 4], 0xFFFF);  // the upper opaque one where they overlap
    EXPECT_EQ(px[12 * 16 + 8], 0xFFFF);
}

std::vector<uint16_t> test_pattern(uint16_t w, uint16_t h) {
    std::vector<uint16_t> p(static_cast<size_t>(w) * h);
    for (uint16_t y = 0; y < h; ++y)
        for (uint16_t x = 0; x < w; ++x) p[y * w + x] = static_cast<uint16_t>((x & 0xF) << 12 | (y & 0xF) << 8 | 0x5F);
    return p;
}

TEST_F(Player, BitmapsDecodeRawAndCompressedAndBlitOrRasterise) {
    const uint16_t w = 8, h = 4;
    std::vector<uint16_t> pattern = test_pattern(w, h);
    for (uint8_t compression : {0, 2}) {
        SwfBuilder b;
        b.bitmap(1, w, h, pattern, compression);
        b.bitmap_shape(2, 1, w, h, {});
        b.place(1, 2, SwfBuilder::Matrix{0x10000, 0, 0, 0x10000, 2, 1}, "pic");
        b.show_frame();
        Play2D_Unload(player_);
        ASSERT_EQ(start(b.finish(16, 8, 1)), 0);
        std::vector<uint16_t> px = render(16, 8);
        // Per-pixel opacity (a DefineBitsLossless2 bitmap): one copy-engine blend.
        EXPECT_EQ(Play2D_GetRenderCounts(player_).blends, 1u) << int(compression);
        EXPECT_EQ(Play2D_GetRenderCounts(player_).rasterised, 0u);
        for (uint16_t y = 0; y < h; ++y)
            for (uint16_t x = 0; x < w; ++x)
                ASSERT_EQ(px[(y + 1) * 16 + x + 2], pattern[y * w + x]) << int(compression) << " " << x << "," << y;
    }

    // A quarter turn at unit scale: the turned copy goes to the copy engine and matches
    // the rasteriser's sampling of the same matrix.
    SwfBuilder turned;
    turned.bitmap(1, w, h, pattern, 0);
    turned.bitmap_shape(2, 1, w, h, {});
    turned.place(1, 2, SwfBuilder::Matrix{0, 0x10000, -0x10000, 0, 6, 0}, "turned");
    turned.show_frame();
    Bytes turnedMovie = turned.finish(16, 10, 1);
    Play2D_Unload(player_);
    ASSERT_EQ(start(turnedMovie), 0);
    std::vector<uint16_t> blit = render(16, 10);
    EXPECT_EQ(Play2D_GetRenderCounts(player_).blends, 1u);
    EXPECT_EQ(Play2D_GetRenderCounts(player_).rasterised, 0u);
    // With b = +1, c = -1 texel (x, y) lands at screen (6 - 1 - y, x).
    EXPECT_EQ(blit[0 * 16 + 5], pattern[0 * w + 0]);
    EXPECT_EQ(blit[7 * 16 + 2], pattern[3 * w + 7]);
    Play2D_Unload(player_);
    Play2D_SetCopyEngineDisabled(1);
    ASSERT_EQ(start(turnedMovie), 0);
    EXPECT_EQ(render(16, 10), blit);
    Play2D_SetCopyEngineDisabled(0);

    // Scale 1.5 is rasterised and reported.
    SwfBuilder scaled;
    scaled.bitmap(1, w, h, pattern, 2);
    scaled.bitmap_shape(2, 1, 12, 6, SwfBuilder::Matrix{0x18000, 0, 0, 0x18000, 0, 0});
    scaled.place(1, 2, {}, "big");
    scaled.show_frame();
    Play2D_Unload(player_);
    testing::internal::CaptureStdout();
    ASSERT_EQ(start(scaled.finish(16, 8, 1)), 0);
    std::vector<uint16_t> big = render(16, 8);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Play2D_GetRenderCounts(player_).rasterised, 1u);
    EXPECT_EQ(Play2D_GetRenderCounts(player_).blends, 0u);
    EXPECT_NE(out.find("Software Rasterize. [big]"), std::string::npos);
    EXPECT_EQ(big[0], pattern[0]);
    EXPECT_EQ(big[5 * 16 + 11], pattern[3 * w + 7]);
}

TEST_F(Player, RawPixelsShorterThanTheImageAreRefused) {
    std::vector<uint16_t> pattern = test_pattern(8, 4);
    pattern.resize(20);  // 32 pixels claimed, 20 given
    SwfBuilder b;
    b.bitmap(1, 8, 4, pattern, 0);
    b.bitmap_shape(2, 1, 8, 4, {});
    b.place(1, 2);
    b.show_frame();
    ASSERT_EQ(start(b.finish(16, 8, 1)), 0);
    render(16, 8);
    auto* bm = static_cast<FlashBitmapAsset*>(player_->dictionary->Find(1));
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bm->GetSurface(), nullptr);
    EXPECT_EQ(bm->Decode(), PLAY2D_ERR_TRUNCATED);
}

struct Url {
    std::vector<std::pair<std::string, std::string>> heard;
};

TEST_F(Player, TheTimelineGoesToFramesAndLabelsAndRunsItsActions) {
    SwfBuilder sprite;
    sprite.show_frame();
    sprite.actions(SwfBuilder::get_url("FSCommand:tavrin:goto(3)", "in sprite"));
    sprite.show_frame();
    SwfBuilder b;
    b.rect_shape(1, 0, 0, 4, 4, 0xFFFFFFFFu);
    b.sprite(2, 2, sprite);
    b.place(1, 2, {}, "clip");
    b.actions(SwfBuilder::simple(0x07));
    b.show_frame();
    b.place(2, 1);
    b.label("two");
    b.show_frame();
    b.remove(2);
    b.label("three");
    b.actions(SwfBuilder::get_url("quit", "1"));
    b.show_frame();
    b.actions(SwfBuilder::goto_frame(1, true));  // to frame 2, and play
    b.show_frame();
    Url url;
    Play2D_SetUrlCallback(player_, &url, [](void* user, void*, const char* u, const char* t) {
        static_cast<Url*>(user)->heard.emplace_back(u, t);
    });
    ASSERT_EQ(start(b.finish(8, 8, 4)), 0);
    FlashMovie* root = Play2D_GetRootMovie(player_);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->currentFrame, 0);
    EXPECT_EQ(root->playing, 0);  // its first frame stopped it
    FlashMovie* clip = Play2D_FindMovie(player_, "clip");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(Play2D_FindMovie(player_, "clip._parent"), root);
    EXPECT_EQ(Play2D_FindMovie(player_, "nothing"), nullptr);

    Play2D_Step(player_);
    EXPECT_EQ(root->currentFrame, 0);  // stopped
    ASSERT_EQ(url.heard.size(), 1u);   // the sprite plays on
    EXPECT_EQ(url.heard[0].first, "FSCommand:tavrin:goto(3)");
    EXPECT_EQ(url.heard[0].second, "in sprite");

    EXPECT_EQ(Play2D_ObjGotoLabel(root, "THREE"), 0);
    EXPECT_EQ(root->currentFrame, 2);
    EXPECT_EQ(url.heard.back(), (std::pair<std::string, std::string>{"quit", "1"}));
    EXPECT_EQ(root->FindChild("clip"), clip);
    EXPECT_EQ(Play2D_ObjGotoFrame(root, 5), PLAY2D_ERR_UNREACHABLE);
    EXPECT_EQ(Play2D_ObjGotoFrame(root, 4), 0);  // its action goes to frame 2 and plays
    EXPECT_EQ(root->currentFrame, 1);
    EXPECT_EQ(root->playing, 1);
    uint32_t frame = 0;
    EXPECT_EQ(Play2D_GetCurrentFrame(player_, &frame), 0);
    EXPECT_EQ(frame, 2u);
    EXPECT_EQ(Play2D_ObjGotoLabel(root, "nowhere"), PLAY2D_ERR_UNREACHABLE);
}

TEST_F(Player, SetTargetPathsConvertAndARemovedRunningSpriteIsKeptUntilTheStepEnds) {
    SwfBuilder inner;
    // Sends its parent back to frame 1, which removes this sprite while its actions run.
    Bytes acts = SwfBuilder::set_target("..");
    Bytes back = SwfBuilder::goto_frame(0, false);
    acts.insert(acts.end(), back.begin(), back.end());
    Bytes pop = SwfBuilder::set_target("");
    acts.insert(acts.end(), pop.begin(), pop.end());
    inner.show_frame();
    inner.actions(acts);
    inner.show_frame();
    SwfBuilder b;
    b.sprite(1, 2, inner);
    b.show_frame();
    b.place(1, 1, {}, "kid");
    b.show_frame();
    ASSERT_EQ(start(b.finish(8, 8, 2)), 0);
    FlashMovie* root = Play2D_GetRootMovie(player_);
    Play2D_ObjStop(root);
    EXPECT_EQ(Play2D_ObjGotoFrame(root, 2), 0);
    EXPECT_EQ(root->currentFrame, 1);
    ASSERT_NE(root->children, nullptr);
    EXPECT_EQ(Play2D_Step(player_), 0);
    EXPECT_EQ(root->currentFrame, 0);  // the sprite's second frame sent it back
    EXPECT_EQ(root->children, nullptr);
    EXPECT_EQ(player_->released, nullptr);
    EXPECT_EQ(player_->targetCount, 0);

    EXPECT_EQ(SetTarget(root, "a.b"), QV_ERR_FAILED);
    EXPECT_EQ(SetTarget(root, "nobody"), PLAY2D_ERR_TARGET);
}

// What a movie's "end" command did to its own player, and what was heard after it.
struct Ending {
    Play2DPlayer* player = nullptr;
    bool destroy = false;
    std::vector<std::string> heard;
    int ownersTold = 0;
    int32_t loadMeanwhile = 0;
    FlashMovie* rootMeanwhile = nullptr;
    std::vector<uint8_t> movie;
};

// A movie whose own command unloads or destroys its player (from a step or from a goto of
// the API): its actions stop there, the owner of its sprite hears that the sprite went, a
// load meanwhile is refused, and what the player held goes when the call returns (an unloaded
// player takes a movie again).
TEST_F(Player, AMovieWhoseCommandUnloadsOrDestroysItsPlayerStopsThere) {
    SwfBuilder sprite;
    sprite.show_frame();
    SwfBuilder b;
    b.rect_shape(1, 0, 0, 4, 4, 0xFFFFFFFFu);
    b.sprite(2, 1, sprite);
    b.place(1, 2, {}, "clip");
    b.place(2, 1);
    b.actions(SwfBuilder::simple(0x07));
    b.show_frame();
    Bytes acts = SwfBuilder::get_url("end", "");
    Bytes after = SwfBuilder::get_url("after", "");
    acts.insert(acts.end(), after.begin(), after.end());
    b.actions(acts);
    b.show_frame();
    b.show_frame();
    const std::vector<uint8_t> movie = b.finish(8, 8, 3);
    for (bool destroy : {false, true}) {
        for (bool by_goto : {false, true}) {
            SCOPED_TRACE(std::string(destroy ? "destroyed" : "unloaded") + (by_goto ? " from a goto" : " from a step"));
            if (player_ == nullptr) { ASSERT_EQ(Play2D_Create(&player_), 0); }
            static Ending ending;
            ending = Ending{player_, destroy, {}, 0, 0, nullptr, movie};
            Play2DOwnerCallbacks callbacks{};
            callbacks.destroyed = [](void*, FlashDisplayListObj*) { ++ending.ownersTold; };
            ASSERT_EQ(Play2D_SetOwnerCallbacks(player_, &callbacks), 0);
            Play2D_SetUrlCallback(player_, &ending, [](void* user, void*, const char* url, const char*) {
                auto* e = static_cast<Ending*>(user);
                e->heard.emplace_back(url);
                if (std::string(url) != "end") return;
                if (e->destroy) {
                    Play2D_Destroy(e->player);
                    return;
                }
                Play2D_Unload(e->player);
                e->loadMeanwhile = Play2D_Load(e->player, e->movie.data(), static_cast<uint32_t>(e->movie.size()), 0x10000, 0x10000);
                e->rootMeanwhile = Play2D_GetRootMovie(e->player);
            });
            ASSERT_EQ(start(movie), 0);
            FlashMovie* root = Play2D_GetRootMovie(player_);
            ASSERT_NE(root, nullptr);
            FlashMovie* clip = Play2D_FindMovie(player_, "clip");
            ASSERT_NE(clip, nullptr);
            Play2D_ObjSetOwnerData(clip, &ending);
            if (by_goto) {
                EXPECT_EQ(Play2D_ObjGotoFrame(root, 2), 0);
            } else {
                Play2D_ObjPlay(root);
                EXPECT_EQ(Play2D_Step(player_), 0);
            }
            EXPECT_EQ(ending.heard, std::vector<std::string>{"end"});
            EXPECT_EQ(ending.ownersTold, 1);
            if (destroy) {
                player_ = nullptr;
                continue;
            }
            EXPECT_EQ(ending.loadMeanwhile, QV_ERR_STATE);
            EXPECT_EQ(ending.rootMeanwhile, nullptr);
            EXPECT_EQ(Play2D_GetRootMovie(player_), nullptr);
            EXPECT_EQ(player_->calls, 0u);
            EXPECT_EQ(player_->halted, 0);
            // Unloaded: it plays a movie again.
            Play2D_SetUrlCallback(player_, nullptr, nullptr);
            ASSERT_EQ(start(movie), 0);
            ASSERT_NE(Play2D_GetRootMovie(player_), nullptr);
            EXPECT_NE(Play2D_FindMovie(player_, "clip"), nullptr);
            Play2D_Unload(player_);
        }
    }
}

TEST_F(Player, HostileMoviesGetCodesNotCrashes) {
    auto load = [&](Bytes body, uint16_t frames) {
        SwfBuilder b;
        Bytes m = b.finish(8, 8, frames);
        m.resize(m.size() - 2);  // no End
        m.insert(m.end(), body.begin(), body.end());
        uint32_t n = static_cast<uint32_t>(m.size());
        for (int i = 0; i < 4; ++i) m[4 + i] = static_cast<uint8_t>(n >> (8 * i));
        Play2D_Unload(player_);
        return start(m);
    };
    // A tag whose length runs past the data.
    EXPECT_EQ(load(Bytes{0x3F, 0x06, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2}, 1), 0);
    EXPECT_EQ(Play2D_Step(player_), PLAY2D_ERR_TRUNCATED);
    // A place reference outside the body, and one that points at itself.
    EXPECT_EQ(load(Bytes{0xC4, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x40, 0x00}, 1), 0);
    EXPECT_EQ(Play2D_GetRootMovie(player_)->currentFrame, -1);
    EXPECT_EQ(load(Bytes{0xC4, 0xFF, 0, 0, 0, 0, 0x40, 0x00, 0, 0}, 1), 0);
    EXPECT_EQ(Play2D_GetRootMovie(player_)->currentFrame, -1);
    // A shape with a huge fill count and a sprite that places itself.
    SwfBuilder s;
    s.raw_tag(32, Bytes{1, 0, 0x08, 0, 0xFF, 0xFF, 0xFF});
    s.place(1, 1);
    SwfBuilder self;
    self.place(1, 2);
    self.show_frame();
    s.sprite(2, 1, self);
    s.place(2, 2);
    s.show_frame();
    Bytes tags = s.tags();
    tags.push_back(0);
    tags.push_back(0);
    EXPECT_EQ(load(tags, 1), 0);
    std::vector<uint16_t> px(64);
    EXPECT_EQ(Play2D_RenderFull(player_, px.data(), 16), 0);
    // A character with the id 0xFFFF, which names none.
    SwfBuilder odd;
    odd.rect_shape(0xFFFF, 0, 0, 4, 4, 0xFFFFFFFFu);
    odd.place(1, 0xFFFF);
    odd.show_frame();
    Bytes oddTags = odd.tags();
    oddTags.push_back(0);
    oddTags.push_back(0);
    EXPECT_EQ(load(oddTags, 1), 0);
    EXPECT_FALSE(player_->dictionary->Contains(0xFFFF));
    Play2D_Unload(player_);
    // A DoAction without its end code, running to the end of the data.
    EXPECT_EQ(load(Bytes{0x03, 0x03, 0x81, 0x02, 0x00}, 1), 0);
    // Cut-off movies of every length load or fail cleanly.
    Bytes whole = s.finish(8, 8, 1);
    for (size_t n = 16; n < whole.size(); ++n) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n));
        for (int i = 0; i < 4; ++i) cut[4 + i] = static_cast<uint8_t>(n >> (8 * i));
        Play2D_Unload(player_);
        start(cut);
        Play2D_Step(player_);
        Play2D_RenderFull(player_, px.data(), 16);
    }
}

TEST_F(Player, GeneratedMoviesAreReadByAnIndependentSwfReader) {
    if (!std::filesystem::exists("/usr/bin/swfparser")) GTEST_SKIP() << "swfparser (python3-yaswfp) is not installed";
    SwfBuilder sprite;
    sprite.show_frame();
    SwfBuilder b;
    b.background(10, 20, 30);
    b.rect_shape(1, 1, 1, 10, 10, 0xFF0000FFu);
    b.circle_shape(2, 20, 20, 8, 0x00FF0080u);
    b.polygon_shape(3, {{0, 0}, {5, 2}, {3, 7}}, 0x0000FFFFu);
    b.bitmap(4, 8, 4, test_pattern(8, 4), 2);
    b.bitmap_shape(5, 4, 8, 4, {});
    b.sprite(6, 1, sprite);
    b.place(1, 1, {}, "one");
    b.place(2, 2, SwfBuilder::Matrix{0x18000, 0, 0, 0x18000, 3, 4});
    b.label("start");
    b.actions(SwfBuilder::get_url("FSCommand:quit", "1"));
    b.show_frame();
    b.remove(1);
    b.place(3, 6, {}, "spr");
    b.show_frame();
    Bytes movie = b.finish(40, 40, 2);
    std::string out;
    int status = playertest::swfparser(movie, &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("Traceback"), std::string::npos) << out;
    for (const char* tag : {"DefineShape3", "DefineBitsLossless2", "DefineSprite", "PlaceObject2", "DoAction", "ShowFrame"})
        EXPECT_NE(out.find(tag), std::string::npos) << tag << "\n" << out;
    ASSERT_EQ(start(movie), 0);
}

// The movie reads as SWF to an independent reader, where one is installed.
void expect_parsed(const Bytes& movie) {
    if (!std::filesystem::exists("/usr/bin/swfparser")) return;
    std::string parsed;
    EXPECT_EQ(playertest::swfparser(movie, &parsed), 0) << parsed;
}

// A shape whose edges walk far off the stage (each step short, their sum beyond the 16.16
// range) is drawn as far as it lies on the stage and its far end is held at the range's
// edge; the part on the stage keeps its place and colour.
TEST_F(Player, AShapeWhoseEdgesAddUpBeyondTheFixedPointRangeDrawsWhatLiesOnTheStage) {
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t x = 0; x <= 36000; x += 3000) points.emplace_back(x, 4);
    for (int32_t x = 36000; x >= 0; x -= 3000) points.emplace_back(x, 10);
    SwfBuilder b;
    b.background(0, 0, 0);
    b.polygon_shape(1, points, 0xFF8000FFu);
    b.place(1, 1, {}, "far");
    b.show_frame();
    Bytes movie = b.finish(64, 32, 1);
    expect_parsed(movie);
    ASSERT_EQ(start(movie), 0);
    std::vector<uint16_t> px = render(64, 32);
    EXPECT_EQ(px[6 * 64 + 10], 0xF80F);
    EXPECT_EQ(px[6 * 64 + 63], 0xF80F);
    EXPECT_EQ(px[2 * 64 + 10], 0x000F);
    EXPECT_EQ(px[12 * 64 + 10], 0x000F);
}

// A sprite's transform and its child's, each within what a MATRIX record can hold, may
// multiply out beyond the 16.16 range: the world transform wraps as its products do, and
// the frame is built and drawn without a fault.
TEST_F(Player, NestedTransformsBeyondTheFixedPointRangeAreDrawnWithoutAFault) {
    SwfBuilder::Matrix big;
    big.a = big.b = big.c = big.d = 0x3FFFFFFF;
    SwfBuilder inner;
    inner.place(1, 1, big, "child");
    inner.show_frame();
    SwfBuilder::Matrix tilt;
    tilt.a = tilt.c = tilt.d = 0x18000;
    SwfBuilder b;
    b.background(0, 0, 0);
    b.rect_shape(1, 0, 0, 10, 10, 0xFF8000FFu);
    b.sprite(2, 1, inner);
    b.place(1, 2, tilt, "outer");
    b.show_frame();
    Bytes movie = b.finish(64, 32, 1);
    expect_parsed(movie);
    ASSERT_EQ(start(movie), 0);
    ASSERT_EQ(Play2D_Step(player_), 0);
    render(64, 32);
}

// A bitmap fill under a transform whose determinant lies beyond the 16.16 range is drawn
// without a fault.
TEST_F(Player, ABitmapFillWhoseDeterminantIsBeyondTheFixedPointRangeIsDrawnWithoutAFault) {
    SwfBuilder::Matrix wide;
    wide.a = wide.b = wide.d = 0xB50000;  // 181.0
    wide.c = -0xB50000;
    SwfBuilder b;
    b.background(0, 0, 0);
    b.bitmap(2, 8, 8, std::vector<uint16_t>(64, 0xF00F), 0);
    b.bitmap_shape(3, 2, 8, 8, {});
    b.place(1, 3, wide, "wide");
    b.show_frame();
    Bytes movie = b.finish(64, 32, 1);
    expect_parsed(movie);
    ASSERT_EQ(start(movie), 0);
    render(64, 32);
}

// Edges scaled out to the edges of the 16.16 range, a solid and a bitmap fill, are
// rasterised without a fault.
TEST_F(Player, EdgesScaledToTheEdgesOfTheFixedPointRangeAreRasterisedWithoutAFault) {
    SwfBuilder::Matrix huge;
    huge.a = 0x3FFF0000;  // 16383.0
    SwfBuilder b;
    b.background(0, 0, 0);
    b.polygon_shape(1, {{-3, 0}, {3, 20}, {-3, 20}}, 0xFF8000FFu);
    b.bitmap(2, 8, 8, std::vector<uint16_t>(64, 0xF00F), 0);
    b.bitmap_shape(3, 2, 8, 8, {});
    b.place(1, 1, huge, "solid");
    SwfBuilder::Matrix turned = huge;
    turned.c = 0x3FFF0000;
    b.place(2, 3, turned, "bitmap");
    b.show_frame();
    Bytes movie = b.finish(64, 32, 1);
    expect_parsed(movie);
    ASSERT_EQ(start(movie), 0);
    render(64, 32);
}

// A bitmap whose padding takes its stored width or height beyond 16 bits has no stored
// size its image fits in: it gets no surface, and a shape showing it draws nothing, instead
// of reading its texels beyond the data.
TEST_F(Player, ABitmapWhosePaddedSizeWrapsIsNotDecoded) {
    struct Case {
        uint16_t width, height, padColumns, padRows;
    };
    for (const Case& c : {Case{0xFFF0, 16, 0x20, 0}, Case{16, 0xFFF0, 0, 0x20}}) {
        SCOPED_TRACE(c.width);
        Bytes tag;
        auto put16 = [&](uint16_t v) {
            tag.push_back(static_cast<uint8_t>(v));
            tag.push_back(static_cast<uint8_t>(v >> 8));
        };
        put16(2);
        tag.push_back(16 | 0x40);
        put16(c.width);
        put16(c.height);
        tag.push_back(0x02 | 0x04 | 0x08);  // pad columns, pad rows and a compression byte follow
        put16(c.padColumns);
        put16(c.padRows);
        tag.push_back(0);
        // The pixels of the wrapped stored size, 16 x 16.
        for (int i = 0; i < 16 * 16; ++i) put16(0xF00F);
        SwfBuilder b;
        b.background(0, 0, 0);
        b.raw_tag(36, tag);
        b.bitmap_shape(3, 2, 64, 32, {});
        b.place(1, 3, {}, "wrapped");
        b.show_frame();
        Bytes movie = b.finish(64, 32, 1);
        expect_parsed(movie);
        ASSERT_EQ(start(movie), 0);
        std::vector<uint16_t> px = render(64, 32);
        EXPECT_EQ(px[5 * 64 + 5], 0x000F);
        EXPECT_EQ(px[30 * 64 + 60], 0x000F);
        Play2D_Unload(player_);
    }
}

// A world transform whose terms wrapped to the most negative value, over a shape whose pen is
// held at the most negative corner of the range, is drawn without a fault.
TEST_F(Player, AWrappedWorldTransformOverAShapeAtTheRangesCornerIsDrawnWithoutAFault) {
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t v = 0; v >= -36000; v -= 3000) points.emplace_back(v, v);
    points.emplace_back(-36000, -35990);
    for (int32_t v = -36000; v <= 0; v += 3000) points.emplace_back(v + 10, v + 10);
    SwfBuilder::Matrix child;  // under the sprite's, a and c come to 2^31: the most negative
    child.a = child.c = 0x3FFF0000;
    child.b = child.d = 0x20000;
    SwfBuilder inner;
    inner.place(1, 1, child, "corner");
    inner.show_frame();
    SwfBuilder::Matrix outer;
    outer.a = 0x20000;
    outer.c = 0x10000;
    SwfBuilder b;
    b.background(0, 0, 0);
    b.polygon_shape(1, points, 0xFF8000FFu);
    b.sprite(2, 1, inner);
    b.place(1, 2, outer, "outer");
    b.show_frame();
    Bytes movie = b.finish(64, 32, 1);
    expect_parsed(movie);
    ASSERT_EQ(start(movie), 0);
    ASSERT_EQ(Play2D_Step(player_), 0);
    render(64, 32);
}

// A clip mirrored about a stage column while its world transform has wrapped to the most
// negative terms is drawn without a fault.
TEST_F(Player, AMirroredClipWithAWrappedWorldTransformIsDrawnWithoutAFault) {
    SwfBuilder::Matrix wrapping;  // under the outer clip's, a and c come to 2^31
    wrapping.a = wrapping.c = 0x3FFF0000;
    wrapping.b = wrapping.d = 0x20000;
    SwfBuilder deepest;
    deepest.place(1, 1, {}, "box");
    deepest.show_frame();
    SwfBuilder inner;
    inner.place(1, 2, wrapping, "inner");
    inner.show_frame();
    SwfBuilder::Matrix outer;
    outer.a = 0x20000;
    outer.c = 0x10000;
    SwfBuilder b;
    b.background(0, 0, 0);
    b.rect_shape(1, 0, 0, 4, 4, 0xFF8000FFu);
    b.sprite(2, 1, deepest);
    b.sprite(3, 1, inner);
    b.place(1, 3, outer, "outer");
    b.show_frame();
    Bytes movie = b.finish(64, 32, 1);
    expect_parsed(movie);
    ASSERT_EQ(start(movie), 0);
    ASSERT_EQ(Play2D_Step(player_), 0);
    FlashDisplayListObj* o = Play2D_GetRootMovie(player_)->FindChild("outer");
    ASSERT_NE(o, nullptr);
    FlashDisplayListObj* clip = static_cast<FlashMovie*>(o)->FindChild("inner");
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(Play2D_ObjSetMirror(clip, 16, 0), 0);
    render(64, 32);
}

// A stage wider than 32767 pixels, its clip's place mirrored: the stage's 16.16 extent does
// not fit 32 bits and is clamped, the content still drawn where it lies.
TEST_F(Player, APositionMirrorOnAStageBeyondTheFixedPointRangeIsComputedWithoutAFault) {
    SwfBuilder inner;
    inner.place(1, 1, {}, "box");
    inner.show_frame();
    SwfBuilder b;
    b.background(0, 0, 0);
    b.rect_shape(1, 0, 0, 4, 4, 0xFF8000FFu);
    b.sprite(2, 1, inner);
    b.place(1, 2, {}, "clip");
    b.show_frame();
    Bytes movie = b.finish(40000, 40000, 1);
    ASSERT_EQ(start(movie), 0);
    FlashDisplayListObj* clip = Play2D_FindObject(player_, "clip");
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(Play2D_ObjSetMirror(clip, 16, PLAY2D_MIRROR_POSITION), 0);
    std::vector<uint16_t> target(64 * 32);
    EXPECT_EQ(Play2D_RenderAt(player_, target.data(), 64 * 2, 32, 0, 0), 0);
    // The box's mirror image about column 16: columns 28 to 31.
    EXPECT_EQ(target[29], target[30]);
    EXPECT_NE(target[29], target[2]);
}

// A sprite that places itself twice in its frame would make 2 + 4 + ... sprites, down to the
// nesting limit, at every step (two to the sixteenth: most of a minute): the player makes
// at most its bound of display objects and each step stays short.
TEST_F(Player, ASpriteThatPlacesItselfMakesNoMoreObjectsThanTheBound) {
    SwfBuilder self;
    self.place(1, 2, SwfBuilder::Matrix{0x8000, 0, 0, 0x8000, 0, 0});
    self.place(2, 2, SwfBuilder::Matrix{0x8000, 0, 0, 0x8000, 80, 0});
    self.place(3, 1);
    self.show_frame();
    SwfBuilder b;
    b.background(0, 0, 0);
    b.rect_shape(1, 0, 0, 4, 4, 0xFF8000FFu);
    b.sprite(2, 1, self);
    b.place(1, 2, {}, "self");
    b.show_frame();
    Bytes movie = b.finish(64, 32, 1);
    ASSERT_EQ(start(movie), 0);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Play2D_Step(player_), 0);
        render(64, 32);
    }
    EXPECT_LE(player_->liveObjects, kPlay2DMaxDisplayObjects);
    EXPECT_GT(player_->liveObjects, 64u) << "the bound is far above what a screen needs";
}

}  // namespace
