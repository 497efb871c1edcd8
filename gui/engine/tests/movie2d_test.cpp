// Movie2D objects of generated scenes: their SWF content on the panel, the entity's gotos,
// the FSCommand bridge from a movie's actions, the graphics variant and the node's load.
#include <cstring>

#include "gui/engine/qv_movie2d.h"
#include "gui/engine/tests/engine_fixture.h"
#include "gui/engine/tests/golden.h"
#include "gui/play2d/flash.h"
#include "tools/scenegen/swfgen.h"

namespace enginetest {
namespace {

using scenegen::SwfBuilder;

class Movie2D : public Engine {
protected:
    void load(const scenegen::Scene& scene) {
        std::string error;
        image_ = scenegen::write_qvf(scene, &error);
        ASSERT_FALSE(image_.empty()) << error;
        ASSERT_EQ(QvEngine_loadTopScenarioData(&engine_, image_.data(), static_cast<uint32_t>(image_.size())), 0);
        frames(2);
        ASSERT_NE(engine_.renderContext, nullptr);
    }

    void load_text(const std::string& text) {
        scenegen::Scene scene;
        std::string error;
        ASSERT_TRUE(scenegen::parse_scene(text, &scene, &error)) << error;
        load(scene);
    }

    // A scene whose root holds one movie named "m" of the given bytes.
    void load_movie(const std::vector<uint8_t>& swf, const std::string& options = "") {
        scenegen::Scene scene;
        std::string error;
        ASSERT_TRUE(scenegen::parse_scene("scenario m.qvf\nclear 0 0 0 255\nroot frames 1\n  movie m frames 1 " + options +
                                              "\nend\n",
                                          &scene, &error))
            << error;
        scene.root.children[0].swf = swf;
        load(scene);
    }

    QvEngineObject* find(const char* path) { return QvEngineMovie_findObject(engine_.scenarios != nullptr ? engine_.scenarios->root : nullptr, path); }
    static uint16_t panel(int32_t x, int32_t y) { return MEM_OnScrAddr()[y * 640 + x]; }

    std::vector<uint8_t> image_;
};

TEST_F(Movie2D, AMovieOfAScenarioShowsItsRectangleWhereItIsPlaced) {
    load_text("scenario m.qvf\nclear 0 0 0 255\nroot frames 1\n"
              "  movie red frames 1 stage 80 40 rect 0xFF0000FF at 100 60\n"
              "  movie blue frames 1 stage 32 32 rect 0x0000FFFF at 300 200\n"
              "end\n");
    QvEngineObject* red = find("red");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(red->entity, nullptr);
    EXPECT_EQ(red->entity->kind, QV_KIND_MOVIE2D);
    EXPECT_EQ(red->entity->renderNode->kind, QV_NODE_MOVIE2D);
    EXPECT_EQ(panel(100, 60), 0xF00F);
    EXPECT_EQ(panel(179, 99), 0xF00F);
    EXPECT_EQ(panel(99, 60), 0x000F);
    EXPECT_EQ(panel(180, 99), 0x000F);
    EXPECT_EQ(panel(100, 100), 0x000F);
    EXPECT_EQ(panel(315, 215), 0x00FF);
    expect_golden("movie");
}

TEST_F(Movie2D, MovingAMovieRedrawsWhereItWasAndWhereItIs) {
    load_text("scenario m.qvf\nclear 0 0 0 255\nroot frames 1\n  movie box frames 1 stage 20 20 rect 0x00FF00FF at 10 10\nend\n");
    ASSERT_EQ(panel(15, 15), 0x0F0F);
    QvEngineObject* box = find("box");
    ASSERT_EQ(QvEngineObjectEntity_setPosition(box, 200 << 16, 100 << 16), 0);
    frames(2);
    EXPECT_EQ(panel(15, 15), 0x000F);
    EXPECT_EQ(panel(205, 105), 0x0F0F);
    ASSERT_EQ(QvEngineObjectEntity_hide(box), 0);
    frames(2);
    EXPECT_EQ(panel(205, 105), 0x000F);
}

TEST_F(Movie2D, AMovieBehindThePassRectangleIsDrawnOnlyInsideIt) {
    // A translucent movie over a cell that changes: only the changed rectangle is redrawn,
    // so the movie's blend is not laid twice over the rest of its stage.
    load_text("scenario m.qvf\nclear 0 0 0 255\nroot frames 1\n  movie veil frames 1 stage 100 100 rect 0xFFFFFF80 at 0 0\nend\n");
    uint16_t before = panel(50, 50);
    EXPECT_NE(before, 0x000F);
    QvEngineObject* veil = find("veil");
    QvMovie2DNode* node = QvMovie2DEntity_node(veil->entity);
    ASSERT_NE(node, nullptr);
    QvRenderContext_setRegion(engine_.renderContext, 0, 0, 640, 480, QV_REGION_MODE_TRACKING);
    QvRegion_addRect(engine_.renderContext->regionA, 40, 40, 10, 10);
    engine_.renderContext->node.changeMark |= 1;
    QvEngine_render();
    QvEngine_afterRender();
    EXPECT_EQ(panel(45, 45), before);
    EXPECT_EQ(panel(80, 80), before);
}

std::vector<uint8_t> three_frames(const SwfBuilder::Bytes& firstActions) {
    SwfBuilder b;
    b.rect_shape(1, 0, 0, 8, 8, 0xFFFFFFFF);
    b.place(1, 1);
    b.label("one");
    if (!firstActions.empty()) b.actions(firstActions);
    b.show_frame();
    b.label("two");
    b.show_frame();
    b.label("three");
    b.show_frame();
    return b.finish(8, 8, 3, 0x0C00, 5);
}

TEST_F(Movie2D, FsCommandsOfTheMovieReachItsObjectOrTheListener) {
    struct Case {
        const char* command;
        uint32_t frame;       // where the movie is after its first frame's action
        bool heard;           // reached the listener
    };
    const Case cases[] = {
        {"FSCommand:tavrin:goto(3)", 3, false},
        {"tavrin:goto(3)", 3, false},
        {"TAVRIN:goto(3)", 3, false},
        {"fscommand:tavrin:goto(3)", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        SwfBuilder::Bytes stop = SwfBuilder::simple(0x07);
        SwfBuilder::Bytes url = SwfBuilder::get_url(c.command, "");
        url.insert(url.end(), stop.begin(), stop.end());
        heard_.records.clear();
        heard_.strings.clear();
        load_movie(three_frames(url));
        QvEngineObject* m = find("m");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(QvEngineObjectEntity_currentFrame(m), c.frame);
        bool found = false;
        for (const auto& s : heard_.strings)
            if (!s.empty() && s[0] == c.command) found = true;
        EXPECT_EQ(found, c.heard);
        QvEngine_reset(&engine_);
    }
}

TEST_F(Movie2D, AnFsCommandThatIsNoTextCommandArrivesAsTwoStrings) {
    load_movie(three_frames(SwfBuilder::get_url("quit", "1")));
    bool found = false;
    for (const auto& s : heard_.strings)
        if (s.size() == 2 && s[0] == "quit" && s[1] == "1") found = true;
    EXPECT_TRUE(found);
}

TEST_F(Movie2D, RecordedGotosWaitForTheEntityAndTheLastKindWins) {
    // The movie is placed from the root's second frame; the root stops on its first.
    const std::string scene =
        "scenario m.qvf\nroot frames 2\n  movie m frames 3 labels one,two,three place 2 3\n  on frame 1\n    stop\n  end\nend\n";
    load_text(scene);
    QvEngineObject* m = find("m");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->entity, nullptr);
    ASSERT_EQ(QvEngineObjectEntity_gotoLabel(m, "two"), 0);
    ASSERT_EQ(QvEngineObjectEntity_gotoFrame(m, 3), 0);
    ASSERT_EQ(QvEngineObjectEntity_gotoFrame(engine_.scenarios->root, 2), 0);
    ASSERT_NE(m->entity, nullptr);
    frames(2);
    EXPECT_EQ(QvEngineObjectEntity_currentFrame(m), 3u);

    QvEngine_reset(&engine_);
    load_text(scene);
    m = find("m");
    ASSERT_EQ(QvEngineObjectEntity_gotoFrame(m, 3), 0);
    ASSERT_EQ(QvEngineObjectEntity_gotoLabel(m, "two"), 0);
    ASSERT_EQ(QvEngineObjectEntity_gotoFrame(engine_.scenarios->root, 2), 0);
    frames(2);
    EXPECT_EQ(QvEngineObjectEntity_currentFrame(m), 2u);
    EXPECT_STREQ(QvEngineObjectEntity_currentLabel(m), "two");
}

TEST_F(Movie2D, AGraphicsMovieShowsTheFrameOfTheTimeSinceItWasPlaced) {
    load_text("scenario m.qvf\nroot frames 1\n  clip host frames 20\n    movie g frames 20 graphics place 10 21\n"
              "    on frame 15\n      stop\n    end\n  end\nend\n");
    frames(20);
    QvEngineObject* host = find("host");
    QvEngineObject* g = find("host.g");
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(QvEngineObjectEntity_currentFrame(host), 15u);
    ASSERT_NE(g->entity, nullptr);
    EXPECT_EQ(QvEngineObjectEntity_currentFrame(g), 6u);
    // The graphics variant cannot be sent anywhere.
    EXPECT_EQ(QvEngineObjectEntity_gotoFrame(g, 2), static_cast<int32_t>(QV_ERR_NOT_SUPPORTED));
}

TEST_F(Movie2D, AnObjectMarkedDeletedAndRestoredKeepsItsEntity) {
    load_text("scenario m.qvf\nroot frames 1\n  movie m frames 2\nend\n");
    QvEngineObject* m = find("m");
    ASSERT_NE(m, nullptr);
    QvEngineObjectEntity* e = m->entity;
    ASSERT_NE(e, nullptr);
    QvEngineObjectEntity_flashObjectMarkDeleted(e);
    EXPECT_EQ(m->entity, nullptr);
    EXPECT_EQ(e->object, m);
    QvEngineObjectEntity_flashObjectClearDeleted(e);
    EXPECT_EQ(m->entity, e);
}

TEST_F(Movie2D, TheMovieSlotsAnswerZeroBeforeTheContentIsLoaded) {
    load_text("scenario m.qvf\nroot frames 1\n  movie m frames 4 place 0 0\nend\n");
    QvEngineObject* m = find("m");
    ASSERT_NE(m, nullptr);
    QvScenario* previous = QvScenario_select(engine_.scenarios);
    engine_.currentScenario = engine_.scenarios;
    QvEngineObjectEntity* e = QvEngine_createEntity(&engine_, 0, m->chunk);
    ASSERT_NE(e, nullptr);
    auto* head = reinterpret_cast<QvMovieEntity*>(e);
    EXPECT_EQ(head->movieVtable->totalFrames(e), 0u);
    EXPECT_EQ(head->movieVtable->currentFrame(e), 0u);
    EXPECT_EQ(head->movieVtable->isPlaying(e), 0);
    EXPECT_EQ(head->movieVtable->play(e), 0);
    EXPECT_EQ(head->movieVtable->isDone(e), 1);
    EXPECT_EQ(head->movieVtable->currentLabel(e), nullptr);
    QvEngineObjectEntity_destroy(e);
    QvScenario_select(previous);
}

TEST_F(Movie2D, ASpriteOutsideThePlacementTableMakesNoEntity) {
    load_movie(three_frames({}));
    QvEngineObject* m = find("m");
    ASSERT_NE(m, nullptr);
    FlashMovie* root = QvMovie2DEntity_movie(m->entity);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->children, nullptr);
    QvEngine_takeLastError(&engine_);
    QvEngineMovie2DEntity_childCreated(m->entity, root->children, 1);
    EXPECT_EQ(m->entity->firstChild, nullptr);
    EXPECT_EQ(QvEngine_takeLastError(&engine_), static_cast<int32_t>(QV_ERR_ARGUMENT));
}

TEST_F(Movie2D, TheLoadScaleOfScreenMode2FollowsTheSizesAndSurvivesAZeroScenarioSize) {
    std::vector<uint8_t> swf = three_frames({});
    QvMovieHolder holder{static_cast<uint32_t>(swf.size()), swf.data(), 0, nullptr, 0};
    struct Case {
        int32_t scenarioWidth, scenarioHeight;
        int32_t x, y;
    };
    const Case cases[] = {{320, 240, 0x20000, 0x20000}, {640, 480, 0x10000, 0x10000}, {0, 0, 0x10000, 0x10000}};
    for (const Case& c : cases) {
        QvEngine engine{};
        engine.screenMode = 2;
        engine.screenWidth = 640;
        engine.screenHeight = 480;
        engine.scenarioWidth = c.scenarioWidth;
        engine.scenarioHeight = c.scenarioHeight;
        QvMovie2DNode node{};
        ASSERT_EQ(QvMovie2DNode_init(&node, 0, nullptr, &engine), 0);
        EXPECT_EQ(node.surfaceWidth, 0);  // no surface size before it is attached
        ASSERT_EQ(QvMovie2DNode_load(&node, &holder, &engine), 0);
        EXPECT_EQ(node.player->loadScaleX, c.x);
        EXPECT_EQ(node.player->loadScaleY, c.y);
        QvMovie2DNode_destroy(&node);
    }
}

TEST_F(Movie2D, TheScreenScaleFollowsTheSizesInAnyScreenModeAndTheReattachSetsTheMirrorBase) {
    load_text("scenario m.qvf\nclear 0 0 0 255\nroot frames 1\nend\n");
    std::vector<uint8_t> swf = three_frames({});
    QvMovieHolder holder{static_cast<uint32_t>(swf.size()), swf.data(), 0, nullptr, 0};
    QvEngine engine{};
    engine.screenMode = 0;
    engine.screenWidth = 640;
    engine.screenHeight = 480;
    engine.scenarioWidth = 320;
    engine.scenarioHeight = 480;
    QvMovie2DNode node{};
    ASSERT_EQ(QvMovie2DNode_init(&node, 0, nullptr, &engine), 0);
    ASSERT_EQ(QvMovie2DNode_load(&node, &holder, &engine), 0);
    EXPECT_EQ(node.player->loadScaleX, 0x10000);  // the load scales only in screen mode 2
    ASSERT_EQ(QvMovie2DNode_setScreenScale(&node), 0);
    EXPECT_EQ(node.player->loadScaleX, 0x20000);
    EXPECT_EQ(node.player->loadScaleY, 0x10000);
    ASSERT_EQ(QvMovie2DNode_reattach(&node, engine_.renderContext), 0);
    EXPECT_EQ(node.surfaceHeight, engine_.renderContext->surface.height);
    EXPECT_EQ(node.player->mirrorBase, node.surfaceHeight - node.player->displayList->stageHeight);
    QvMovie2DNode_destroy(&node);
}

TEST_F(Movie2D, ATurnOfTheScreenRedrawsTheWholeSurfaceAndTheSameTurnAgainChangesNothing) {
    load_text("scenario m.qvf\nclear 0 0 0 255\nroot frames 1\n  movie box frames 1 stage 80 40 rect 0x00FF00FF at 0 0\nend\n");
    QvEngineObject* box = find("box");
    ASSERT_NE(box, nullptr);
    QvMovie2DNode* node = QvMovie2DEntity_node(box->entity);
    ASSERT_NE(node, nullptr);
    QvRenderContext* c = engine_.renderContext;
    int32_t changed = -1;
    ASSERT_EQ(QvMovie2DNode_rotate(node, 3, &changed), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Play2D_GetRotation(node->player), 3);
    EXPECT_EQ(c->regionMode, 2u);
    QvRenderContext_clearRegion(c);
    uint32_t mode = c->regionMode;
    ASSERT_EQ(QvMovie2DNode_rotate(node, 3, &changed), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(c->regionMode, mode);  // an unchanged turn leaves the region alone
    EXPECT_NE(QvMovie2DNode_rotate(node, 4, &changed), 0);
    EXPECT_EQ(changed, 0);
    // Pointer input reaches the player without a hit (the display list finds no object).
    const uint32_t press[] = {QV_NOTE_POINTER_BUTTON, 0, 0, 0};
    EXPECT_EQ(QvMovie2DNode_pointer(node, press), 0);
}

TEST_F(Movie2D, ADirectModeNodeLoadsWithoutStartingAndStartsWhenAskedForItsMovie) {
    std::vector<uint8_t> swf = three_frames({});
    QvMovieHolder holder{static_cast<uint32_t>(swf.size()), swf.data(), 0, nullptr, 0};
    QvMovie2DNode node{};
    ASSERT_EQ(QvMovie2DNode_init(&node, QV_MOVIE2D_DIRECT, nullptr, &engine_), 0);
    ASSERT_EQ(QvMovie2DNode_load(&node, &holder, &engine_), 0);
    EXPECT_EQ(Play2D_GetRootMovie(node.player), nullptr);
    EXPECT_NE(QvMovie2DNode_rootMovie(&node), nullptr);
    QvMovie2DNode_destroy(&node);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

TEST_F(Movie2D, TextsAndBitmapsSetThroughTheObjectApiReachThePanel) {
    load_text("scenario m.qvf\nclear 0 0 64 255\nroot frames 1\n"
              "  movie title frames 1 text stage 300 40 at 20 20\n"
              "  movie bars frames 1 bitmap stage 64 32 at 20 100\n"
              "end\n");
    QvEngineObject* title = find("title");
    QvEngineObject* bars = find("bars");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(bars, nullptr);
    const uintptr_t text[] = {200, reinterpret_cast<uintptr_t>("Cancel OK"), 202, 3, 201, 0xFFFFFF00u, 211, 32, 1, 0};
    ASSERT_GE(QvEngineObjectEntity_setTextProperties(title, nullptr, text), 0);
    std::vector<uint16_t> pixels(64 * 32, 0);
    for (int32_t x = 0; x < 64; ++x)
        for (int32_t y = 32 - x / 2; y < 32; ++y) pixels[static_cast<size_t>(y) * 64 + x] = 0xFFFF;
    ASSERT_EQ(QvEngineObjectEntity_setBitmapPixels(bars, nullptr, pixels.data(), 64, 32, 13, 2), 0);
    frames(3);
    int32_t lit = 0;
    for (int32_t y = 20; y < 60; ++y)
        for (int32_t x = 20; x < 320; ++x) lit += panel(x, y) == 0xFF0F ? 1 : 0;
    EXPECT_GT(lit, 50);                   // yellow text
    EXPECT_EQ(panel(83, 131), 0xFFFF);    // the last bar, 31 rows high
    EXPECT_EQ(panel(20, 131), 0x004F);    // the first is empty: the clear colour shows
    expect_golden("movie_text");
}

// A text box whose font is lower than its stage holds lines of that font: both lines of a
// two-line text show inside it, and the box answers its font and its height.
TEST_F(Movie2D, ATextBoxWithALowerFontHoldsTwoLines) {
    load_text("scenario m.qvf\nclear 0 0 64 255\nroot frames 1\n"
              "  movie message frames 1 text stage 300 100 font 32 at 20 20\n"
              "end\n");
    QvEngineObject* message = find("message");
    ASSERT_NE(message, nullptr);
    uint32_t query[] = {211, 0, 204, 0, 1, 0};
    ASSERT_EQ(QvEngineObjectEntity_getTextProperties(message, nullptr, query), 0);
    EXPECT_EQ(query[1], 32u);
    EXPECT_EQ(query[3], 100u);
    const uintptr_t text[] = {200, reinterpret_cast<uintptr_t>("Format?\nAll data goes"), 202, 3, 201, 0xFFFFFF00u, 211, 32, 213, 1, 1, 0};
    ASSERT_GE(QvEngineObjectEntity_setTextProperties(message, nullptr, text), 0);
    frames(3);
    auto lit = [&](int32_t y0, int32_t y1) {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = 20; x < 320; ++x) n += panel(x, y) == 0xFF0F ? 1 : 0;
        return n;
    };
    EXPECT_GT(lit(20, 70), 50);   // the first line
    EXPECT_GT(lit(70, 120), 50);  // the second line
}

// Lent pixels on the heap, freed by their release callback: a read after it is a fault
// that the address sanitizer reports.
struct LentPixels {
    static std::vector<uintptr_t>& released() {
        static std::vector<uintptr_t> r;
        return r;
    }
    static void release(uintptr_t pixels, uintptr_t tag) {
        released().push_back(tag);
        delete[] reinterpret_cast<uint16_t*>(pixels);
    }
    // 64 x 32 texels of `texel`; the list hands the buffer itself as the callback's first
    // argument and `tag` as its second.
    static std::vector<uintptr_t> list(uint16_t texel, uintptr_t tag, uint16_t** out) {
        auto* px = new uint16_t[64 * 32];
        for (int i = 0; i < 64 * 32; ++i) px[i] = texel;
        *out = px;
        auto p = reinterpret_cast<uintptr_t>(px);
        return {100, p, 101, 64, 102, 32, 103, 13, 110, 2, 111, reinterpret_cast<uintptr_t>(&release), 112, p, 113, tag, 1, 0};
    }
};

TEST_F(Movie2D, LentPixelsGoBackWhenTheStoredSettingNoLongerNamesThem) {
    LentPixels::released().clear();
    // The movie is on the root's first frame only: leaving it and coming back makes its
    // entity again, which applies the stored setting again.
    load_text("scenario m.qvf\nclear 0 0 64 255\nroot frames 2\n"
              "  movie bars frames 1 bitmap stage 64 32 at 20 100 place 1 2\n  on frame 1\n    stop\n  end\nend\n");
    QvEngineObject* bars = find("bars");
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(bars->entity, nullptr);
    uint16_t* first = nullptr;
    std::vector<uintptr_t> a = LentPixels::list(0xF00F, 1, &first);
    ASSERT_GE(QvEngineObjectEntity_setBitmapProperties(bars, nullptr, a.data()), 0);
    frames(2);
    EXPECT_EQ(panel(40, 110), 0xF00F);
    EXPECT_TRUE(LentPixels::released().empty());  // the player took a copy, the setting keeps them

    ASSERT_EQ(QvEngineObjectEntity_gotoFrame(engine_.scenarios->root, 2), 0);
    frames(2);
    ASSERT_EQ(bars->entity, nullptr);
    ASSERT_EQ(QvEngineObjectEntity_gotoFrame(engine_.scenarios->root, 1), 0);
    frames(2);
    ASSERT_NE(bars->entity, nullptr);
    EXPECT_EQ(panel(40, 110), 0xF00F);  // shown again from the same buffer
    EXPECT_TRUE(LentPixels::released().empty());

    // The same buffer named again stays lent; other pixels give the first back.
    a[15] = 2;
    ASSERT_GE(QvEngineObjectEntity_setBitmapProperties(bars, nullptr, a.data()), 0);
    EXPECT_TRUE(LentPixels::released().empty());
    uint16_t* second = nullptr;
    std::vector<uintptr_t> b = LentPixels::list(0x0F0F, 3, &second);
    ASSERT_GE(QvEngineObjectEntity_setBitmapProperties(bars, nullptr, b.data()), 0);
    ASSERT_EQ(LentPixels::released(), (std::vector<uintptr_t>{2}));
    frames(2);
    EXPECT_EQ(panel(40, 110), 0x0F0F);

    // A setting without pixels gives the second back; its copy stays on the panel.
    const uintptr_t smooth[] = {108, 1, 1, 0};
    ASSERT_GE(QvEngineObjectEntity_setBitmapProperties(bars, nullptr, smooth), 0);
    EXPECT_EQ(LentPixels::released(), (std::vector<uintptr_t>{2, 3}));
    frames(2);
    EXPECT_EQ(panel(40, 110), 0x0F0F);
}

TEST_F(Movie2D, LentPixelsGoBackWithTheObject) {
    LentPixels::released().clear();
    load_text("scenario m.qvf\nroot frames 1\n  movie bars frames 1 bitmap stage 64 32\nend\n");
    QvEngineObject* bars = find("bars");
    ASSERT_NE(bars, nullptr);
    uint16_t* px = nullptr;
    std::vector<uintptr_t> a = LentPixels::list(0xFFFF, 5, &px);
    ASSERT_GE(QvEngineObjectEntity_setBitmapProperties(bars, nullptr, a.data()), 0);
    frames(1);
    EXPECT_TRUE(LentPixels::released().empty());
    QvEngine_reset(&engine_);
    EXPECT_EQ(LentPixels::released(), (std::vector<uintptr_t>{5}));
}

TEST_F(Movie2D, ABitmapOfAnotherSizeThanTheContentIsRefused) {
    load_text("scenario m.qvf\nroot frames 1\n  movie bars frames 1 bitmap stage 64 32\nend\n");
    QvEngineObject* bars = find("bars");
    std::vector<uint16_t> pixels(32 * 32, 0xFFFF);
    EXPECT_EQ(QvEngineObjectEntity_setBitmapPixels(bars, nullptr, pixels.data(), 32, 32, 13, 2), QV_ERR_ARGUMENT);
    int32_t w = 0, h = 0;
    ASSERT_EQ(bars->entity->objectVtable->getContentSize(bars->entity, nullptr, &w, &h), 0);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

TEST_F(Movie2D, ADigitCellShowsTheGlyphOfItsLabelAndStaysOnIt) {
    load_text("scenario m.qvf\nclear 0 0 0 255\nroot frames 1\n  movie cell frames 1 glyphs stage 18 28 at 100 100\nend\n");
    QvEngineObject* cell = find("cell");
    ASSERT_NE(cell, nullptr);
    auto lit = [&]() {
        int32_t n = 0;
        for (int32_t y = 100; y < 128; ++y)
            for (int32_t x = 100; x < 118; ++x) n += panel(x, y) == 0xFFFF ? 1 : 0;
        return n;
    };
    EXPECT_EQ(lit(), 0);  // blank until sent to a glyph
    ASSERT_EQ(QvEngineObjectEntity_gotoLabel(cell, "_7"), 0);
    frames(3);
    EXPECT_STREQ(QvEngineObjectEntity_currentLabel(cell), "num7");
    EXPECT_GT(lit(), 10);
    uint32_t frame = QvEngineObjectEntity_currentFrame(cell);
    frames(3);
    EXPECT_EQ(QvEngineObjectEntity_currentFrame(cell), frame);
}

}  // namespace
}  // namespace enginetest
