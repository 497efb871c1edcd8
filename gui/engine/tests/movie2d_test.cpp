// Movie2D objects of generated scenes: their SWF content on the panel, the entity's gotos,
// the FSCommand bridge from a movie's actions, the graphics variant and the node's load.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "gui/engine/qv_movie2d.h"
#include "gui/engine/qv_surface.h"
#include "gui/engine/tests/engine_fixture.h"
#include "gui/engine/tests/golden.h"
#include "gui/play2d/flash.h"
#include "platform/bytes/byte_order.h"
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

    // How many of `updates` engine updates, 40 ms apart, drew the screen.
    static int draws(int updates) {
        int n = 0;
        for (int i = 0; i < updates; ++i) {
            sys::sleep_ns(40 * 1000000);
            if (QvEngine_update() == QV_UPDATE_RENDER) {
                ++n;
                QvEngine_render();
            }
        }
        return n;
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

// A screen that sets its texts and places its movies again at every tick draws only what
// changed: a text, a position, a scale or a rotation set to what it is, a movie of several
// frames resting on its frame and a hidden movie that changes leave the screen as it is,
// update after update.
TEST_F(Movie2D, WhatChangesNothingOnScreenDrawsNothing) {
    load_text("scenario m.qvf\nclear 0 0 64 255\nroot frames 1\n"
              "  movie title frames 1 text stage 300 40 at 20 20\n"
              "  movie box frames 1 stage 20 20 rect 0x00FF00FF at 10 400\n"
              "  movie states frames 2 labels a,b stage 40 40 rect 0xFF0000FF at 400 300\n"
              "end\n");
    QvEngineObject* title = find("title");
    QvEngineObject* box = find("box");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(box, nullptr);
    const uintptr_t ready[] = {200, reinterpret_cast<uintptr_t>("Ready"), 202, 3, 201, 0xFFFFFF00u, 211, 32, 1, 0};
    const uintptr_t busy[] = {200, reinterpret_cast<uintptr_t>("Busy"), 202, 3, 201, 0xFFFFFF00u, 211, 32, 1, 0};
    ASSERT_GE(QvEngineObjectEntity_setTextProperties(title, nullptr, ready), 0);
    ASSERT_EQ(QvEngineObjectEntity_setPosition(box, 30 << 16, 400 << 16), 0);
    frames(3);
    EXPECT_EQ(draws(5), 0) << "the movie of two frames rests on its first";

    ASSERT_GE(QvEngineObjectEntity_setTextProperties(title, nullptr, ready), 0);
    ASSERT_EQ(QvEngineObjectEntity_setPosition(box, 30 << 16, 400 << 16), 0);
    EXPECT_EQ(draws(3), 0) << "the same text and the same place";
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(QvEngineObjectEntity_setScale(box, 1 << 16, 1 << 16), 0);
        ASSERT_EQ(QvEngineObjectEntity_setRotation(box, 0), 0);
        EXPECT_EQ(draws(1), 0) << "the same scale and the same rotation, update " << i;
    }

    ASSERT_EQ(QvEngineObjectEntity_hide(title), 0);
    frames(2);
    ASSERT_GE(QvEngineObjectEntity_setTextProperties(title, nullptr, busy), 0);
    frames(1);
    EXPECT_EQ(draws(5), 0) << "a hidden movie that changed";

    // What does change is drawn.
    ASSERT_EQ(QvEngineObjectEntity_setPosition(box, 60 << 16, 400 << 16), 0);
    EXPECT_EQ(draws(1), 1);
    EXPECT_EQ(panel(65, 405), 0x0F0F);
    ASSERT_EQ(QvEngineObjectEntity_show(title), 0);
    EXPECT_GE(draws(2), 1);
    EXPECT_EQ(draws(3), 0);
    EXPECT_EQ(panel(75, 405), 0x0F0F);
    ASSERT_EQ(QvEngineObjectEntity_setScale(box, 1 << 15, 1 << 16), 0);
    EXPECT_EQ(draws(1), 1) << "a new scale";
    EXPECT_EQ(panel(65, 405), 0x0F0F);
    EXPECT_EQ(panel(75, 405), 0x004F);
    ASSERT_EQ(QvEngineObjectEntity_setScale(box, 1 << 15, 1 << 16), 0);
    EXPECT_EQ(draws(3), 0);
    ASSERT_EQ(QvEngineObjectEntity_setRotation(box, 90 << 16), 0);
    EXPECT_EQ(draws(1), 1) << "a new rotation";
    ASSERT_EQ(QvEngineObjectEntity_setRotation(box, 90 << 16), 0);
    EXPECT_EQ(draws(3), 0);
}

// A movie's recorded properties (its texts, its place, its show or hide) are applied again at
// an update only when something changed since their last application: the list, the object's
// marks or anything its player shows. An idle screen applies none; what it shows stays.
TEST_F(Movie2D, AnUnchangedMovieIsNotGivenItsRecordedPropertiesAgainAtEachUpdate) {
    load_text("scenario m.qvf\nclear 0 0 64 255\nroot frames 1\n"
              "  movie title frames 1 text stage 300 40 at 20 20\n"
              "  movie box frames 1 stage 20 20 rect 0x00FF00FF at 10 400\n"
              "  movie spare frames 1 stage 20 20 rect 0xFF0000FF at 200 400\n"
              "end\n");
    QvEngineObject* title = find("title");
    QvEngineObject* box = find("box");
    QvEngineObject* spare = find("spare");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(spare, nullptr);
    const uintptr_t ready[] = {200, reinterpret_cast<uintptr_t>("Ready"), 202, 3, 201, 0xFFFFFF00u, 211, 32, 1, 0};
    const uintptr_t busy[] = {200, reinterpret_cast<uintptr_t>("Busy"), 202, 3, 201, 0xFFFFFF00u, 211, 32, 1, 0};
    ASSERT_GE(QvEngineObjectEntity_setTextProperties(title, nullptr, ready), 0);
    ASSERT_EQ(QvEngineObjectEntity_setPosition(box, 30 << 16, 400 << 16), 0);
    ASSERT_EQ(QvEngineObjectEntity_hide(spare), 0);
    frames(3);
    const std::vector<uint16_t> settled(MEM_OnScrAddr(), MEM_OnScrAddr() + 640 * 480);
    EXPECT_EQ(panel(35, 405), 0x0F0F);
    EXPECT_EQ(panel(205, 405), 0x004F) << "the hidden movie";

    struct Step {
        const char* what;
        std::function<void()> change;  // none: idle updates
        bool applies;                  // the next updates apply the recorded properties again
        int drawn;                     // of the 5 updates after the change
    };
    const Step steps[] = {
        {"idle updates", nullptr, false, 0},
        {"the same text set again", [&] { QvEngineObjectEntity_setTextProperties(title, nullptr, ready); }, true, 0},
        {"idle again", nullptr, false, 0},
        {"the hidden movie hidden again", [&] { QvEngineObjectEntity_hide(spare); }, true, 0},
        {"a new place", [&] { QvEngineObjectEntity_setPosition(box, 60 << 16, 400 << 16); }, true, 1},
        {"idle after the move", nullptr, false, 0},
        {"a new text", [&] { QvEngineObjectEntity_setTextProperties(title, nullptr, busy); }, true, 1},
        {"the old place and text again", [&] {
             QvEngineObjectEntity_setPosition(box, 30 << 16, 400 << 16);
             QvEngineObjectEntity_setTextProperties(title, nullptr, ready);
         }, true, 1},
        {"idle at the end", nullptr, false, 0},
    };
    for (const Step& step : steps) {
        if (step.change) step.change();
        const uint32_t before = engine_.propertyApplications;
        EXPECT_EQ(draws(5), step.drawn) << step.what;
        if (step.applies) EXPECT_GT(engine_.propertyApplications, before) << step.what;
        else EXPECT_EQ(engine_.propertyApplications, before) << step.what;
    }
    EXPECT_TRUE(std::equal(settled.begin(), settled.end(), MEM_OnScrAddr())) << "the panel is the settled one again";
}

// A movie that waits below the panel (a guide the view places when it is wanted) is never
// drawn there; it kept the engine drawing every frame while it waited, its player never
// settled. Once placed on the panel it shows what was set while it waited.
TEST_F(Movie2D, AMovieWaitingOffThePanelDrawsNothingUntilItIsPlaced) {
    load_text("scenario m.qvf\nclear 0 0 64 255\nroot frames 1\n"
              "  movie guide frames 1 text stage 640 40 at 0 480\n"
              "  movie bar frames 1 stage 20 20 rect 0x00FF00FF at 700 10\n"
              "end\n");
    QvEngineObject* guide = find("guide");
    QvEngineObject* bar = find("bar");
    ASSERT_NE(guide, nullptr);
    ASSERT_NE(bar, nullptr);
    frames(2);
    EXPECT_EQ(draws(5), 0) << "movies wholly off the panel";
    const uintptr_t text[] = {200, reinterpret_cast<uintptr_t>("Menu"), 202, 3, 201, 0xFFFFFF00u, 211, 32, 1, 0};
    ASSERT_GE(QvEngineObjectEntity_setTextProperties(guide, nullptr, text), 0);
    EXPECT_LE(draws(2), 1) << "a text set while the movie waits";
    EXPECT_EQ(draws(5), 0) << "a text set while the movie waits";

    ASSERT_EQ(QvEngineObjectEntity_setPosition(bar, 10 << 16, 10 << 16), 0);
    EXPECT_EQ(draws(1), 1);
    EXPECT_EQ(panel(15, 15), 0x0F0F);
    EXPECT_EQ(draws(3), 0);
    ASSERT_EQ(QvEngineObjectEntity_setPosition(guide, 0, 440 << 16), 0);
    EXPECT_GE(draws(2), 1);
    bool lit = false;
    for (int x = 0; x < 200 && !lit; ++x)
        for (int y = 440; y < 480 && !lit; ++y) lit = panel(x, y) != 0x004F && panel(x, y) != 0x000F;
    EXPECT_TRUE(lit) << "the text shows once the movie stands on the panel";
    EXPECT_EQ(draws(3), 0);
}

// A movie that waits beside the panel (below its foot, where the live view's soft-key guide
// waits while it has no key to show) shows nothing, so its content, never drawn, is no reason
// to draw the screen at every frame; moved onto the panel it is drawn, and then rests.
TEST_F(Movie2D, AMovieWaitingBesideThePanelDrawsNothingUntilItComesOnIt) {
    load_text("scenario m.qvf\nclear 0 0 64 255\nroot frames 1\n"
              "  movie bar frames 1 stage 40 20 rect 0x00FF00FF at 0 480\n"
              "  movie note frames 1 text stage 300 40 at 700 20\n"
              "end\n");
    QvEngineObject* bar = find("bar");
    QvEngineObject* note = find("note");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(note, nullptr);
    frames(2);
    EXPECT_EQ(draws(5), 0) << "movies that were never on the panel";
    ASSERT_EQ(QvEngineObjectEntity_setPosition(bar, 0, 440 << 16), 0);
    EXPECT_EQ(draws(1), 1);
    EXPECT_EQ(panel(10, 450), 0x0F0F);
    EXPECT_EQ(draws(3), 0);
    ASSERT_EQ(QvEngineObjectEntity_setPosition(bar, 0, 480 << 16), 0);
    EXPECT_EQ(draws(1), 1) << "where it stood is drawn again";
    EXPECT_EQ(panel(10, 450), 0x004F);
    EXPECT_EQ(draws(3), 0);
}

// A movie under a hidden clip (a panel the screen keeps loaded for later) is not drawn: a
// text set on it is no reason to draw the screen again at every frame, though its player,
// never drawn, never settles (a mark laid on the panel in its place stays). Once the
// clip is shown the text is drawn, and the screen rests.
TEST_F(Movie2D, AMovieUnderAHiddenClipDrawsNothingUntilTheClipIsShown) {
    load_text("scenario m.qvf\nclear 0 0 64 255\nroot frames 1\n"
              "  clip panel frames 1\n"
              "    clip holder frames 1\n"
              "      movie note frames 1 text stage 300 40 at 20 20\n"
              "    end\n"
              "  end\n"
              "end\n");
    QvEngineObject* holder = find("panel.holder");
    QvEngineObject* note = find("panel.holder.note");
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(note, nullptr);
    frames(2);
    ASSERT_EQ(QvEngineObjectEntity_hide(holder), 0);
    frames(3);
    const uintptr_t text[] = {200, reinterpret_cast<uintptr_t>("Menu"), 202, 3, 201, 0xFFFFFF00u, 211, 32, 1, 0};
    ASSERT_GE(QvEngineObjectEntity_setTextProperties(note, nullptr, text), 0);
    frames(2);
    auto lit = [] {
        for (int x = 20; x < 320; ++x)
            for (int y = 20; y < 60; ++y)
                if (panel(x, y) != 0x004F) return true;
        return false;
    };
    EXPECT_FALSE(lit());
    MEM_OnScrAddr()[55 * 640 + 310] = 0x1234;
    draws(5);
    EXPECT_EQ(panel(310, 55), 0x1234) << "the movie's place was drawn again, the movie under the hidden clip";
    MEM_OnScrAddr()[55 * 640 + 310] = 0x004F;
    ASSERT_EQ(QvEngineObjectEntity_show(holder), 0);
    EXPECT_GE(draws(2), 1);
    EXPECT_TRUE(lit()) << "the text shows with its clip";
    EXPECT_EQ(draws(3), 0);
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

namespace enginetest {
namespace {

// The stored bitmap setting of an object (its first, unnamed one).
const QvBitmapRecord* stored_bitmap(QvEngineObject* o) {
    const QvPropertyEntry* e = o->properties != nullptr ? QvPropertyList_find(o->properties, false, QV_PROP_BITMAPS) : nullptr;
    auto* head = e != nullptr ? reinterpret_cast<QvPropertyHead*>(e->value) : nullptr;
    return head != nullptr && head->first != nullptr ? static_cast<const QvBitmapRecord*>(head->first->setting) : nullptr;
}

struct Released {
    static std::vector<uintptr_t>& tags() {
        static std::vector<uintptr_t> t;
        return t;
    }
    static void release(uintptr_t, uintptr_t tag) { tags().push_back(tag); }
};

const char* const kBitmapScene =
    "scenario m.qvf\nclear 0 0 64 255\nroot frames 1\n"
    "  movie title frames 1 text stage 300 40 at 20 20\n"
    "  movie bars frames 1 bitmap stage 64 32 at 20 100\n"
    "end\n";

TEST_F(Movie2D, TheBitmapEntriesFillTheirListsAndAResetShowsTheContentsOwnBitmap) {
    Released::tags().clear();
    load_text(kBitmapScene);
    QvEngineObject* bars = find("bars");
    QvEngineObject* title = find("title");
    ASSERT_NE(bars, nullptr);
    std::vector<uint16_t> red(64 * 32, 0xF00F), green(64 * 32, 0x0F0F);
    const auto release = reinterpret_cast<uintptr_t>(&Released::release);

    // The size of the content's bitmap, by the object or by its path from the root.
    int32_t w = 0, h = 0;
    EXPECT_EQ(QvEngineObjectEntity_getContentSize(bars, nullptr, &w, &h), 0);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    w = h = 0;
    EXPECT_EQ(QvEngineObjectEntity_getContentSize(engine_.scenarios->root, "bars", &w, &h), 0);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(QvEngineObjectEntity_getContentSize(engine_.scenarios->root, "nothing", &w, &h), QV_ERR_FAILED);
    EXPECT_EQ(QvEngineObjectEntity_getContentSize(title, nullptr, &w, &h), QV_ERR_FAILED);  // a text movie
    EXPECT_EQ(QvEngineObjectEntity_getContentSize(bars, nullptr, nullptr, &h), QV_ERR_ARGUMENT);

    // Bad pixels and formats, and option codes the optioned entry does not take.
    EXPECT_EQ(QvEngineObjectEntity_setBitmapRegion(bars, nullptr, nullptr, 64, 32, 13, 0, 0, 0), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineObjectEntity_setBitmapRegion(bars, nullptr, red.data(), 64, 32, 0, 0, 0, 0), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineObjectEntity_setBitmapPixelsEx(bars, nullptr, red.data(), 64, 32, 16, 2, nullptr), QV_ERR_ARGUMENT);
    const uintptr_t option104[] = {104, 1, 1, 0};
    EXPECT_EQ(QvEngineObjectEntity_setBitmapPixelsEx(bars, nullptr, red.data(), 64, 32, 13, 2, option104), QV_ERR_FAILED);
    EXPECT_EQ(stored_bitmap(bars), nullptr);  // nothing was stored

    // Pixels with their release callback: shown, and handed back once the setting goes.
    ASSERT_EQ(QvEngineObjectEntity_setBitmapRegion(bars, nullptr, red.data(), 64, 32, 13, release, 0, 11), 0);
    const QvBitmapRecord* r = stored_bitmap(bars);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->release, release);
    EXPECT_EQ(r->arg2, 11u);
    frames(2);
    EXPECT_EQ(panel(40, 110), 0xF00F);
    EXPECT_EQ(QvEngineObjectEntity_resetBitmap(title, nullptr), QV_ERR_FAILED);  // takes no bitmaps
    EXPECT_EQ(QvEngineObjectEntity_resetBitmap(engine_.scenarios->root, "nothing"), QV_ERR_FAILED);
    ASSERT_EQ(QvEngineObjectEntity_resetBitmap(engine_.scenarios->root, "bars"), 0);
    EXPECT_EQ(stored_bitmap(bars), nullptr);
    EXPECT_EQ(Released::tags(), (std::vector<uintptr_t>{11}));
    frames(2);
    EXPECT_EQ(panel(40, 110), 0x004F);  // the content's clear bitmap over the clear colour

    // The optioned entry: 105 is off unless given as 1; its callback is kept like the other's.
    ASSERT_EQ(QvEngineObjectEntity_setBitmapPixelsEx(bars, nullptr, green.data(), 64, 32, 13, 2, nullptr), 0);
    EXPECT_EQ(stored_bitmap(bars)->on, 0);
    const uintptr_t options[] = {105, 1, 111, release, 113, 12, 1, 0};
    ASSERT_GE(QvEngineObjectEntity_setBitmapPixelsEx(bars, nullptr, green.data(), 64, 32, 13, 2, options), 0);
    EXPECT_EQ(stored_bitmap(bars)->on, 1);
    EXPECT_EQ(stored_bitmap(bars)->arg2, 12u);
    frames(2);
    EXPECT_EQ(panel(40, 110), 0x0F0F);

    // A resource number drops the pixels: the content's own are decoded again.
    ASSERT_GE(QvEngineObjectEntity_setBitmapResource(bars, nullptr, 7), 0);
    EXPECT_NE(stored_bitmap(bars)->presence & QV_BITMAP_RESOURCE, 0u);
    EXPECT_EQ(stored_bitmap(bars)->presence & QV_BITMAP_PIXELS, 0u);
    EXPECT_EQ(stored_bitmap(bars)->resource, 7u);
    EXPECT_EQ(Released::tags(), (std::vector<uintptr_t>{11, 12}));  // no longer named
    frames(2);
    EXPECT_EQ(panel(40, 110), 0x004F);
}

TEST_F(Movie2D, ASizedTextStringSetsTheBoxWithTheText) {
    load_text(kBitmapScene);
    QvEngineObject* title = find("title");
    ASSERT_NE(title, nullptr);
    ASSERT_GE(QvEngineObjectEntity_setTextStringSized(title, nullptr, "Sized", 3, 200, 24), 0);
    const QvPropertyEntry* e = QvPropertyList_find(title->properties, false, QV_PROP_TEXTS);
    ASSERT_NE(e, nullptr);
    const auto* r = static_cast<const QvTextRecord*>(reinterpret_cast<QvPropertyHead*>(e->value)->first->setting);
    EXPECT_EQ(r->presence & 0x1E, 0x1Eu);  // text, character set, width and height
    EXPECT_STREQ(static_cast<const char*>(r->text), "Sized");
    EXPECT_EQ(r->width, 200);
    EXPECT_EQ(r->height, 24);
    uint32_t query[] = {203, 0, 204, 0, 1, 0};
    ASSERT_EQ(QvEngineObjectEntity_getTextProperties(title, nullptr, query), 0);
    EXPECT_EQ(query[1], 200u);
    EXPECT_EQ(query[3], 24u);
    // The bitmap movie takes no texts.
    EXPECT_EQ(QvEngineObjectEntity_setTextStringSized(find("bars"), nullptr, "x", 3, 10, 10), QV_ERR_NO_PROPERTIES);
}

TEST_F(Movie2D, ColourResetsReachTheMovie2DObjectsOfTheRootAndNotThoseInsideClips) {
    load_text("scenario m.qvf\nclear 0 0 0 255\nroot frames 2\n"
              "  movie a frames 1 stage 20 20 rect 0xFFFFFFFF at 0 0\n"
              "  movie later frames 1 stage 20 20 rect 0xFFFFFFFF at 40 0 place 2 3\n"
              "  clip host frames 1\n    movie b frames 1 stage 20 20 rect 0xFFFFFFFF at 100 0\n  end\n"
              "  on frame 1\n    stop\n  end\nend\n");
    QvEngineObject* a = find("a");
    QvEngineObject* b = find("host.b");
    QvEngineObject* later = find("later");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(later->entity, nullptr);
    ASSERT_EQ(QvEngineObjectEntity_setColor(a, 0xFF0000), 0);
    ASSERT_EQ(QvEngineObjectEntity_setColor(b, 0x00FF00), 0);
    ASSERT_EQ(QvEngineObjectEntity_setColor(later, 0x0000FF), 0);
    frames(2);
    EXPECT_EQ(panel(5, 5), 0xF00F);
    EXPECT_EQ(panel(105, 5), 0x0F0F);
    EXPECT_EQ(QvEngineObjectEntity_resetColorTransforms(nullptr), QV_ERR_ARGUMENT);
    ASSERT_EQ(QvEngineObjectEntity_resetColorTransforms(engine_.scenarios->root), 0);
    EXPECT_EQ(QvPropertyList_find(a->properties, false, QV_PROP_COLOR), nullptr);
    EXPECT_EQ(QvPropertyList_find(later->properties, false, QV_PROP_COLOR), nullptr);
    EXPECT_NE(QvPropertyList_find(b->properties, false, QV_PROP_COLOR), nullptr);
    frames(2);
    EXPECT_EQ(panel(5, 5), 0xFFFF);
    EXPECT_EQ(panel(105, 5), 0x0F0F);  // inside a clip: not reached
    // The movie placed afterwards shows its own colours: nothing recorded is replayed.
    ASSERT_EQ(QvEngineObjectEntity_gotoFrame(engine_.scenarios->root, 2), 0);
    frames(2);
    ASSERT_NE(later->entity, nullptr);
    EXPECT_EQ(panel(45, 5), 0xFFFF);
    // Started from the clip, the walk reaches the clip's movie.
    ASSERT_EQ(QvEngineObjectEntity_resetColorTransforms(find("host")), 0);
    frames(2);
    EXPECT_EQ(panel(105, 5), 0xFFFF);
}

TEST_F(Movie2D, TurnsAndKeptImagesActOnAMovieThatPlaysItsOwnContentUnderAClip) {
    load_text(kBitmapScene);
    QvEngineObject* bars = find("bars");
    QvEngineObject* root = engine_.scenarios->root;
    QvMovie2DNode* node = QvMovie2DEntity_node(bars->entity);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(QvEngineObjectEntity_setScreenRotation(bars, 4), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineObjectEntity_setScreenRotation(root, 1), QV_ERR_FAILED);
    EXPECT_EQ(QvEngineObjectEntity_setKeepDecodedImages(bars, 2), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineObjectEntity_setKeepDecodedImages(root, 1), QV_ERR_FAILED);
    frames(1);
    node->node.changeMark = 0;
    engine_.renderContext->node.changeMark = 0;
    ASSERT_EQ(QvEngineObjectEntity_setScreenRotation(bars, 3), 0);
    EXPECT_EQ(Play2D_GetRotation(node->player), 3);
    EXPECT_NE(node->node.changeMark & 1, 0);
    EXPECT_EQ(QvEngine_isChanged(&engine_), 1);

    ASSERT_EQ(QvEngineObjectEntity_setKeepDecodedImages(bars, 1), 0);
    EXPECT_EQ(node->player->keepDecodedImages, 1);
    ASSERT_EQ(QvEngineObjectEntity_setKeepDecodedImages(bars, 0), 0);
    EXPECT_EQ(node->player->keepDecodedImages, 0);
}

// Turns by the scenario's own action code: the generator writes no turn instruction, so a
// post (to one movie, or to all) is rewritten into one in the file image.
TEST_F(Movie2D, ScenarioActionsTurnOneMovieOrEveryMovie) {
    scenegen::Scene scene;
    std::string error;
    ASSERT_TRUE(scenegen::parse_scene("scenario m.qvf\nclear 0 0 64 255\nroot frames 1\n"
                                      "  movie title frames 1 text stage 300 40 at 20 20\n"
                                      "  movie bars frames 1 bitmap stage 64 32 at 20 100\n"
                                      " on event 700\n  postall 12345\n end\n"
                                      " on event 701\n  postall 23456\n end\n"
                                      " on event 702\n  post 3021 bars\n end\n"
                                      "end\n",
                                      &scene, &error))
        << error;
    image_ = scenegen::write_qvf(scene, &error);
    ASSERT_FALSE(image_.empty()) << error;
    // The instruction word's opcode becomes 42; its operand half-word (the rotation) follows.
    auto rewrite = [&](uint16_t op, uint16_t operand, uint16_t rotation) {
        for (size_t at = 0; at + 8 <= image_.size(); at += 4)
            if (ByteOrder_ReadLE16(&image_[at]) == op && ByteOrder_ReadLE16(&image_[at + 4]) == operand && ByteOrder_ReadLE16(&image_[at + 6]) == 0) {
                ByteOrder_WriteLE16(&image_[at], 42);
                ByteOrder_WriteLE16(&image_[at + 4], rotation);
                return true;
            }
        return false;
    };
    ASSERT_TRUE(rewrite(14, 12345, 3));  // every movie, a half turn
    ASSERT_TRUE(rewrite(14, 23456, 4));  // every movie, a turn that does not exist
    ASSERT_TRUE(rewrite(5, 3021, 1));    // bars, a quarter turn
    ASSERT_EQ(QvEngine_loadTopScenarioData(&engine_, image_.data(), static_cast<uint32_t>(image_.size())), 0);
    frames(2);
    QvMovie2DNode* bars = QvMovie2DEntity_node(find("bars")->entity);
    QvMovie2DNode* title = QvMovie2DEntity_node(find("title")->entity);
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(Play2D_GetRotation(bars->player), 0);
    QvEngine_postEvent(&engine_, 700);
    frames(1);
    EXPECT_EQ(Play2D_GetRotation(bars->player), 3);
    EXPECT_EQ(Play2D_GetRotation(title->player), 3);
    QvEngine_postEvent(&engine_, 701);
    frames(1);
    EXPECT_EQ(Play2D_GetRotation(bars->player), 3);
    QvEngine_postEvent(&engine_, 702);
    frames(1);
    EXPECT_EQ(Play2D_GetRotation(bars->player), 1);
    EXPECT_EQ(Play2D_GetRotation(title->player), 3);
    EXPECT_EQ(QvEngine_rotateMovies(&engine_, 4), QV_ERR_ARGUMENT);
}

TEST_F(Movie2D, AResizedScreenRebindsEveryMovieToTheNewSurface) {
    load_text(kBitmapScene);
    QvMovie2DNode* bars = QvMovie2DEntity_node(find("bars")->entity);
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->surfaceHeight, 480);
    ASSERT_EQ(QvEngine_setScreenMode(&engine_, 1, 320, 240, 0), 0);
    EXPECT_EQ(engine_.renderContext->surface.height, 240);
    EXPECT_EQ(bars->surfaceHeight, 240);
    EXPECT_EQ(bars->surfaceWidth, 320);
    EXPECT_EQ(bars->player->mirrorBase, 240 - bars->player->displayList->stageHeight);
    frames(2);
    // Back to the full screen in mode 2: the movies also take the screen's scale.
    ASSERT_EQ(QvEngine_setScreenMode(&engine_, 2, 640, 480, 0), 0);
    EXPECT_EQ(bars->surfaceHeight, 480);
    ASSERT_NE(engine_.scenarioWidth, 0u);
    EXPECT_EQ(static_cast<uint32_t>(bars->player->loadScaleX), (640u << 16) / engine_.scenarioWidth);
    frames(2);
}

TEST_F(Movie2D, AWatchedObjectThatReportsAChangeHasItsMovieDrawnAgain) {
    load_text(kBitmapScene);
    QvMovie2DNode* bars = QvMovie2DEntity_node(find("bars")->entity);
    ASSERT_NE(bars, nullptr);
    draws(3);
    ASSERT_EQ(draws(2), 0);  // nothing moves
    static int32_t answer;
    answer = 0;
    Play2DPollEntry entry{Play2D_MovieObject(Play2D_GetRootMovie(bars->player)), [](Play2DPollEntry*) { return answer; },
                          nullptr};
    ASSERT_NE(entry.object, nullptr);
    ASSERT_EQ(Play2D_AddPollEntry(bars->player, &entry), 0);
    EXPECT_EQ(draws(2), 0);
    answer = 1;
    EXPECT_EQ(draws(2), 2);
    answer = 0;
    draws(1);
    EXPECT_EQ(draws(2), 0);
    ASSERT_EQ(Play2D_RemovePollEntry(bars->player, &entry), 0);
}

// The content's shared bitmap of a bitmap movie, and whether it holds decoded pixels.
bool shared_pixels_held(QvMovie2DNode* node) {
    bool held = false;
    node->player->dictionary->ForEachRealized([&](FlashCharacterAsset* c) {
        if (c->characterKind == FLASH_KIND_BITMAP && (c->assetFlags & FLASH_ASSET_RUNTIME) == 0)
            held = static_cast<FlashBitmapAsset*>(c)->surface != nullptr;
    });
    return held;
}

TEST_F(Movie2D, TheMovieValueIsEveryPlayersKeepDecodedImagesAndTheirsFromTheStart) {
    EXPECT_EQ(QvEngine_setMovieValue(nullptr, 1), QV_ERR_ARGUMENT);
    load_text("scenario m.qvf\nclear 0 0 64 255\nroot frames 2\n"
              "  movie bars frames 1 bitmap stage 64 32 at 20 100\n"
              "  movie title frames 1 text stage 300 40 at 20 20\n"
              "  movie later frames 1 bitmap stage 64 32 at 200 100 place 2 3\n"
              "  on frame 1\n    stop\n  end\nend\n");
    QvEngineObject* bars = find("bars");
    QvEngineObject* later = find("later");
    QvMovie2DNode* barsNode = QvMovie2DEntity_node(bars->entity);
    QvMovie2DNode* titleNode = QvMovie2DEntity_node(find("title")->entity);
    EXPECT_EQ(barsNode->player->keepDecodedImages, 0);
    ASSERT_EQ(QvEngine_setMovieValue(&engine_, 1), 0);
    EXPECT_EQ(engine_.movieValue, 1u);
    EXPECT_EQ(barsNode->player->keepDecodedImages, 1);
    EXPECT_EQ(titleNode->player->keepDecodedImages, 1);
    ASSERT_EQ(QvEngineObjectEntity_gotoFrame(engine_.scenarios->root, 2), 0);
    frames(2);
    ASSERT_NE(later->entity, nullptr);
    EXPECT_EQ(QvMovie2DEntity_node(later->entity)->player->keepDecodedImages, 1);

    // An object's own bitmap lets the shared one's decoded pixels go unless they are kept.
    const uintptr_t smooth[] = {108, 1, 1, 0};
    ASSERT_TRUE(shared_pixels_held(barsNode));
    ASSERT_GE(QvEngineObjectEntity_setBitmapProperties(bars, nullptr, smooth), 0);
    EXPECT_TRUE(shared_pixels_held(barsNode));
    QvMovie2DNode* laterNode = QvMovie2DEntity_node(later->entity);
    ASSERT_EQ(QvEngineObjectEntity_setKeepDecodedImages(later, 0), 0);
    ASSERT_TRUE(shared_pixels_held(laterNode));
    ASSERT_GE(QvEngineObjectEntity_setBitmapProperties(later, nullptr, smooth), 0);
    EXPECT_FALSE(shared_pixels_held(laterNode));
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// Two movies made of their children (sprites), side by side under the root.
const char* const kNestedScene =
    "scenario m.qvf\nclear 0 0 0 255\nroot frames 1\n"
    "  clip panel movie stage 200 100 rect 0x0000FFFF at 100 100\n"
    "    movie badge frames 1 stage 40 40 rect 0xFF0000FF at 120 50\n"
    "  end\n"
    "  clip other movie stage 100 50 rect 0x00FF00FF at 400 300\n"
    "    movie spot frames 1 stage 20 20 rect 0xFFFFFFFF at 10 10\n"
    "  end\n"
    "end\n";

TEST_F(Movie2D, DiscardedContentIsUnloadedWithItsObjectsAndMadeAgainWhenNextRealised) {
    load_text(kNestedScene);
    QvEngineObject* panel_object = find("panel");
    ASSERT_NE(panel_object, nullptr);
    QvEngineObject* badge = find("panel.badge");
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(badge->entity, nullptr);
    frames(2);
    EXPECT_EQ(panel(100 + 130, 100 + 60), 0xF00F);  // the badge over the panel's blue
    EXPECT_EQ(panel(105, 105), 0x00FF);

    // Objects that hold no realised content are left alone.
    EXPECT_EQ(QvEngineObjectEntity_discardContent(nullptr), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineObjectEntity_discardContent(engine_.scenarios->root), 0);
    EXPECT_NE(engine_.scenarios->root->firstChild, nullptr);
    EXPECT_EQ(QvEngineObjectEntity_discardContent(badge), 0);  // its parent is a movie

    ASSERT_EQ(QvEngineObjectEntity_discardContent(panel_object), 0);
    EXPECT_EQ(QvEngineObjectEntity_firstChild(panel_object), nullptr);
    ASSERT_NE(panel_object->entity, nullptr);  // the entity stays, without its movie
    EXPECT_EQ(QvMovie2DEntity_movie(panel_object->entity), nullptr);
    EXPECT_EQ(panel_object->entity->firstChild, nullptr);
    for (uint16_t i = 0; i < engine_.scenarios->touchedCount; ++i) EXPECT_NE(engine_.scenarios->touched[i], badge);
    EXPECT_NE(QvMovie2DEntity_movie(find("other")->entity), nullptr);  // the other movie keeps its own

    // The next update realises it again: a new badge object with an entity, drawn again.
    frames(2);
    QvEngineObject* again = find("panel.badge");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->entity, nullptr);
    EXPECT_NE(QvMovie2DEntity_movie(panel_object->entity), nullptr);
    EXPECT_EQ(panel(100 + 130, 100 + 60), 0xF00F);
}

TEST_F(Movie2D, ACharacterListWhosePlacementsRunPastItsRecordPlacesNoSprite) {
    scenegen::Scene scene;
    std::string error;
    ASSERT_TRUE(scenegen::parse_scene(kNestedScene, &scene, &error)) << error;
    image_ = scenegen::write_qvf(scene, &error);
    ASSERT_FALSE(image_.empty()) << error;
    // The first movie's character list ({u16 items, u16 placements} 12 bytes into its
    // parameter chunk) claims every placement there can be.
    bool patched = false;
    for (size_t offset = 28; offset + 8 <= image_.size() && !patched;) {
        uint32_t length = static_cast<uint32_t>(image_[offset + 4] | image_[offset + 5] << 8 | image_[offset + 6] << 16) |
                          static_cast<uint32_t>(image_[offset + 7]) << 24;
        ASSERT_GE(length, 8u);
        if ((image_[offset] | image_[offset + 1] << 8) == 19) {
            image_[offset + 14] = image_[offset + 15] = 0xFF;
            patched = true;
        }
        offset += length;
    }
    ASSERT_TRUE(patched);
    ASSERT_EQ(QvEngine_loadTopScenarioData(&engine_, image_.data(), static_cast<uint32_t>(image_.size())), 0);
    QvEngine_takeLastError(&engine_);
    frames(2);
    QvEngineObject* panel_object = find("panel");
    ASSERT_NE(panel_object, nullptr);
    ASSERT_NE(panel_object->entity, nullptr);
    EXPECT_NE(QvMovie2DEntity_movie(panel_object->entity), nullptr);
    EXPECT_EQ(reinterpret_cast<QvMovie2DEntity*>(panel_object->entity)->rangeTable, nullptr);
    QvEngineObject* badge = find("panel.badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->entity, nullptr);
    EXPECT_EQ(QvEngine_takeLastError(&engine_), static_cast<int32_t>(QV_ERR_ARGUMENT));
    // The other movie's list is whole.
    QvEngineObject* spot = find("other.spot");
    ASSERT_NE(spot, nullptr);
    EXPECT_NE(spot->entity, nullptr);
}

TEST_F(Movie2D, RebindingAnObjectVariableHidesTheOldMovieAndDiscardsItsContent) {
    load_text(kNestedScene);
    QvEngineObject* root = engine_.scenarios->root;
    QvEngineObject* first = find("panel");
    QvEngineObject* second = find("other");
    ASSERT_NE(find("panel.badge"), nullptr);
    ASSERT_NE(find("other.spot"), nullptr);
    EXPECT_EQ(QvEngineObjectEntity_bindObject(root, nullptr, first), QV_ERR_ARGUMENT);
    ASSERT_EQ(QvEngineObjectEntity_bindObject(root, "shown", first), 0);
    ASSERT_EQ(QvEngineObjectEntity_bindObject(root, "shown", first), 0);  // the same target: nothing changes
    EXPECT_NE(QvEngineObjectEntity_firstChild(first), nullptr);
    EXPECT_EQ(first->flags & QV_OBJ_HIDDEN, 0);
    ASSERT_EQ(QvEngineObjectEntity_bindObject(root, "shown", second), 0);
    QvEngineObject* bound = nullptr;
    ASSERT_EQ(QvEngineObjectEntity_getVariableObject(root, "shown", &bound), 0);
    EXPECT_EQ(bound, second);
    EXPECT_NE(first->flags & QV_OBJ_HIDDEN, 0);
    EXPECT_EQ(QvEngineObjectEntity_firstChild(first), nullptr);
    EXPECT_EQ(QvMovie2DEntity_movie(first->entity), nullptr);
    EXPECT_NE(QvEngineObjectEntity_firstChild(second), nullptr);
    frames(2);
    EXPECT_EQ(panel(105, 105), 0x000F);  // the hidden movie is not drawn (nor loaded again)
    EXPECT_EQ(QvMovie2DEntity_movie(first->entity), nullptr);
    EXPECT_EQ(panel(400 + 15, 300 + 15), 0xFFFF);
    // Shown again, it plays its content again.
    ASSERT_EQ(QvEngineObjectEntity_show(first), 0);
    frames(2);
    EXPECT_NE(QvMovie2DEntity_movie(first->entity), nullptr);
    EXPECT_EQ(panel(105, 105), 0x00FF);
    EXPECT_EQ(panel(100 + 130, 100 + 60), 0xF00F);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// A screen taller than the renderer's largest target (2048 rows): a movie placed on rows
// the target lacks draws nothing there, and nothing after the drawing buffer.
TEST_F(Movie2D, AMovieBelowTheLastRowOfTheTargetDrawsNothingPastTheBuffer) {
    load_text("scenario m.qvf\nclear 0 0 0 255\nroot frames 1\n  movie red frames 1 stage 40 40 rect 0xFF0000FF at 10 10\nend\n");
    ASSERT_EQ(QvEngine_setScreenMode(&engine_, 1, 150, 3000, 0), 0);
    frames(2);
    uint16_t* after = MEM_OffScrAddr() + MEM_OFFSCREEN_OFFSET / 2;  // the first pixel past the buffer
    const size_t kWatched = 150 * 1000;
    std::fill(after, after + kWatched, 0x1234);
    QvEngineObject* red = find("red");
    ASSERT_NE(red, nullptr);
    ASSERT_EQ(QvEngineObjectEntity_setPosition(red, 10 << 16, 2500 << 16), 0);
    frames(2);
    EXPECT_EQ(std::count(after, after + kWatched, 0x1234), static_cast<ptrdiff_t>(kWatched));
    ASSERT_EQ(QvEngineObjectEntity_setPosition(red, 10 << 16, 2030 << 16), 0);
    frames(2);
    EXPECT_EQ(std::count(after, after + kWatched, 0x1234), static_cast<ptrdiff_t>(kWatched));
    EXPECT_EQ(MEM_OffScrAddr()[2047 * 150 + 20], 0xF00F);  // the rows of it the target has
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// `swf` with an action block of `records` in frame `frame` (from 1) of its root timeline.
std::vector<uint8_t> with_actions(std::vector<uint8_t> swf, uint32_t frame, const SwfBuilder::Bytes& records) {
    size_t at = 8 + (5 + 4 * (swf[8] >> 3) + 7) / 8 + 4;  // past the stage, the rate and the frame count
    for (uint32_t shown = 0; at + 2 <= swf.size();) {
        uint32_t head = swf[at] | swf[at + 1] << 8, length = head & 0x3F, size = 2;
        if (length == 0x3F) {
            length = swf[at + 2] | swf[at + 3] << 8 | swf[at + 4] << 16 | static_cast<uint32_t>(swf[at + 5]) << 24;
            size = 6;
        }
        if (head >> 6 == 1 && ++shown == frame) break;
        at += size + length;
    }
    SwfBuilder::Bytes tag{static_cast<uint8_t>(12 << 6 | 0x3F), static_cast<uint8_t>(12 >> 2)};
    uint32_t n = static_cast<uint32_t>(records.size() + 1);
    for (int i = 0; i < 4; ++i) tag.push_back(static_cast<uint8_t>(n >> (8 * i)));
    tag.insert(tag.end(), records.begin(), records.end());
    tag.push_back(0);
    swf.insert(swf.begin() + static_cast<ptrdiff_t>(at), tag.begin(), tag.end());
    for (int i = 0; i < 4; ++i) swf[4 + i] = static_cast<uint8_t>(swf.size() >> (8 * i));
    return swf;
}

// What the application does when it hears a movie's "drop".
enum class Drop { None, ClipGoto, Discard, Rebind };
struct Dropper {
    Drop drop = Drop::None;
    QvEngineObject* root = nullptr;
    QvEngineObject* panel = nullptr;
    QvEngineObject* other = nullptr;
    int heard = 0;
};
Dropper s_dropper;

int32_t drop_listener(void*, QvEngineContext*, const char* command, const char*, void*) {
    if (std::strcmp(command, "drop") != 0) return 0;
    ++s_dropper.heard;
    switch (s_dropper.drop) {
    case Drop::ClipGoto: QvEngineObjectEntity_gotoFrame(s_dropper.root, 2); break;
    case Drop::Discard: QvEngineObjectEntity_discardContent(s_dropper.panel); break;
    case Drop::Rebind: QvEngineObjectEntity_bindObject(s_dropper.root, "shown", s_dropper.other); break;
    case Drop::None: break;
    }
    return 0;
}

// A movie whose own command (its second frame's, reached by a step or by a goto) ends it:
// its clip goes to a frame without it (the application's goto or the movie's text command),
// its content is discarded, or the object variable that showed it is bound to another. The
// player stops the movie's actions there, the entity that went is not read again, and the
// scenario plays on.
TEST_F(Movie2D, AMovieWhoseOwnCommandEndsItStopsThereAndTheScenarioPlaysOn) {
    struct Case {
        const char* name;
        const char* command;
        Drop drop;
        bool entityGoes;  // else it stays without its content
    };
    const Case cases[] = {
        {"the clip goes to a frame without it", "drop", Drop::ClipGoto, true},
        {"its own text command sends the clip there", "tavrin:_parent.goto(2)", Drop::None, true},
        {"its content is discarded", "drop", Drop::Discard, false},
        {"the variable that showed it is bound to another", "drop", Drop::Rebind, false},
    };
    const char* const scene_text =
        "scenario m.qvf\nclear 0 0 0 255\nroot frames 2\n"
        "  clip panel movie frames 3 stage 40 40 rect 0x0000FFFF at 10 10 place 1 2\n"
        "    movie badge frames 1 stage 8 8 rect 0xFF0000FF at 4 4\n"
        "  end\n"
        "  clip other movie stage 20 20 rect 0x00FF00FF at 100 100\n"
        "    movie spot frames 1 stage 4 4 rect 0xFFFFFFFF at 2 2\n"
        "  end\n"
        "  on frame 1\n    stop\n  end\n"
        "end\n";
    for (const Case& c : cases) {
        for (bool by_goto : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (by_goto ? ", reached by a goto" : ", reached by a step"));
            scenegen::Scene scene;
            std::string error;
            ASSERT_TRUE(scenegen::parse_scene(scene_text, &scene, &error)) << error;
            scenegen::Item& item = scene.root.children[0];
            std::vector<uint8_t> swf, list;
            ASSERT_TRUE(scenegen::nested_movie(item, scene.rate, &swf, &list, &error)) << error;
            SwfBuilder::Bytes command = SwfBuilder::get_url(c.command, "");
            SwfBuilder::Bytes stop = SwfBuilder::simple(0x07);
            command.insert(command.end(), stop.begin(), stop.end());
            item.swf = with_actions(with_actions(swf, 1, stop), 2, command);
            ASSERT_EQ(QvEngine_setStringListener(&engine_, drop_listener, nullptr, &engine_), 0);
            load(scene);
            QvEngineObject* panel_object = find("panel");
            ASSERT_NE(panel_object, nullptr);
            ASSERT_NE(panel_object->entity, nullptr);
            ASSERT_NE(find("panel.badge"), nullptr);
            ASSERT_EQ(QvEngineObjectEntity_currentFrame(panel_object), 1u);
            s_dropper = Dropper{c.drop, engine_.scenarios->root, panel_object, find("other"), 0};
            ASSERT_EQ(QvEngineObjectEntity_bindObject(s_dropper.root, "shown", panel_object), 0);

            if (by_goto) {
                QvEngineObjectEntity_gotoFrame(panel_object, 2);
            } else {
                // The steps until the movie's player reads its next frame.
                ASSERT_EQ(QvEngineObjectEntity_play(panel_object), 0);
                for (int i = 0; i < 5 && s_dropper.heard == 0 && panel_object->entity != nullptr; ++i) run(1);
            }
            EXPECT_EQ(s_dropper.heard, c.drop == Drop::None ? 0 : 1);
            EXPECT_EQ(engine_.heldCount, 0u);
            if (c.entityGoes) {
                EXPECT_EQ(panel_object->entity, nullptr);
                EXPECT_EQ(QvEngineObjectEntity_currentFrame(engine_.scenarios->root), 2u);
            } else {
                ASSERT_NE(panel_object->entity, nullptr);
                EXPECT_EQ(QvMovie2DEntity_movie(panel_object->entity), nullptr);
                EXPECT_EQ(QvEngineObjectEntity_firstChild(panel_object), nullptr);
            }
            frames(3);
            EXPECT_EQ(panel(115, 115), 0x0F0F);  // the other movie is drawn on
            QvEngine_reset(&engine_);
        }
    }
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// What the application does when a movie's "drop" reaches its event-record listener: once
// armed, it sends the clip of the layer's movie to its second frame.
struct Unloader {
    QvEngine* engine = nullptr;
    bool armed = false;
    int heard = 0;
};
Unloader s_unloader;

int32_t unload_listener(void*, QvEngineContext*, int32_t count, const QvEvent* event, void*) {
    char text[64] = "";
    if (count < 1 || QvEvent_getString(event, 0, text, sizeof text) != 0 || std::strcmp(text, "drop") != 0) return 0;
    ++s_unloader.heard;
    if (s_unloader.armed) { EXPECT_EQ(QvEngineObjectEntity_gotoFrame(QvEngine_getLevelRoot(s_unloader.engine, 1), 2), 0); }
    return 0;
}

// A movie whose content was discarded is made again when the application prepares it; its
// first frame's command has the application send the movie's clip to a frame without it.
// The player stops there and the entity that went is not read: the preparation fails and
// the rest plays on.
TEST_F(Movie2D, AMovieWhoseFirstFrameEndsItWhileItIsPreparedEndsCleanly) {
    s_unloader = Unloader{&engine_, false, 0};
    ASSERT_EQ(QvEngine_setListener(&engine_, unload_listener, nullptr, &engine_), 0);
    load_text("scenario top.qvf\nclear 0 0 0 255\nroot frames 1\n  movie box frames 1 stage 20 20 rect 0x00FF00FF at 100 100\nend\n");
    scenegen::Scene scene;
    std::string error;
    ASSERT_TRUE(scenegen::parse_scene("scenario layer.qvf\nroot frames 2\n"
                                      "  clip panel movie frames 3 stage 40 40 rect 0x0000FFFF at 10 10 place 1 2\n"
                                      "    movie badge frames 1 stage 8 8 rect 0xFF0000FF at 4 4\n"
                                      "  end\n  on frame 1\n    stop\n  end\nend\n",
                                      &scene, &error))
        << error;
    scenegen::Item& item = scene.root.children[0];
    std::vector<uint8_t> swf, list;
    ASSERT_TRUE(scenegen::nested_movie(item, scene.rate, &swf, &list, &error)) << error;
    SwfBuilder::Bytes command = SwfBuilder::get_url("drop", "");
    SwfBuilder::Bytes stop = SwfBuilder::simple(0x07);
    command.insert(command.end(), stop.begin(), stop.end());
    item.swf = with_actions(swf, 1, command);
    std::vector<uint8_t> layer = scenegen::write_qvf(scene, &error);
    ASSERT_FALSE(layer.empty()) << error;
    ASSERT_EQ(QvEngine_loadNamedScenarioData(&engine_, layer.data(), static_cast<uint32_t>(layer.size()), 1, "layer",
                                             nullptr, 0),
              0);
    frames(2);
    QvEngineObject* panel_object = QvEngineMovie_findObject(QvEngine_getLevelRoot(&engine_, 1), "panel");
    ASSERT_NE(panel_object, nullptr);
    ASSERT_EQ(s_unloader.heard, 1);  // its first frame, when the scenario was loaded
    ASSERT_EQ(QvEngineObjectEntity_discardContent(panel_object), 0);
    ASSERT_EQ(QvEngineObjectEntity_firstChild(panel_object), nullptr);

    s_unloader.armed = true;
    EXPECT_EQ(QvEngineObjectEntity_prepare(panel_object), QV_ERR_FAILED);
    EXPECT_EQ(s_unloader.heard, 2);
    EXPECT_EQ(panel_object->entity, nullptr);
    EXPECT_EQ(QvEngineObjectEntity_currentFrame(QvEngine_getLevelRoot(&engine_, 1)), 2u);
    EXPECT_EQ(engine_.heldCount, 0u);
    frames(2);
    EXPECT_EQ(panel(105, 105), 0x0F0F);
    EXPECT_EQ(QvEngine_unloadNamed(&engine_, "layer"), 0);  // its image is this case's
}
// A screen that does not change is not walked at each frame: once every entity of its tree
// rests, the frame entries pass the tree by. What acts on an object has it and the entities
// above it visited again until they rest; a playing movie is visited at every frame it plays.
// The picture is the one a walk of the whole tree draws.
TEST_F(Movie2D, ARestingTreeIsNotWalkedAndWhatActsOnItIsVisitedAgain) {
    const char* const scene_text =
        "scenario m.qvf\nclear 0 0 64 255\nroot frames 1\n"
        "  movie box frames 1 stage 20 20 rect 0x00FF00FF at 10 400\n"
        "  movie spare frames 1 stage 20 20 rect 0xFF0000FF at 200 400\n"
        "  clip panel movie frames 3 stage 40 40 rect 0x0000FFFF at 10 10 place 1 2\n"
        "    movie badge frames 1 stage 8 8 rect 0xFF0000FF at 4 4\n"
        "  end\n"
        "end\n";
    scenegen::Scene scene;
    std::string error;
    ASSERT_TRUE(scenegen::parse_scene(scene_text, &scene, &error)) << error;
    scenegen::Item& item = scene.root.children[2];
    std::vector<uint8_t> swf, list;
    ASSERT_TRUE(scenegen::nested_movie(item, scene.rate, &swf, &list, &error)) << error;
    item.swf = with_actions(swf, 1, SwfBuilder::simple(0x07));  // the panel rests on its first frame
    load(scene);
    QvEngineObject* box = find("box");
    QvEngineObject* spare = find("spare");
    QvEngineObject* panel_object = find("panel");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(spare, nullptr);
    ASSERT_NE(panel_object, nullptr);
    ASSERT_NE(find("panel.badge"), nullptr);
    frames(4);

    struct Step {
        const char* what;
        std::function<void()> change;  // none: idle updates
        bool visited;                  // the 10 updates after the change run frame entries
        std::pair<int32_t, int32_t> at;  // a pixel of the panel after them, and its colour
        uint16_t colour;
    };
    const Step steps[] = {
        {"idle updates", nullptr, false, {15, 405}, 0x0F0F},
        {"a new place", [&] { QvEngineObjectEntity_setPosition(box, 60 << 16, 400 << 16); }, true, {65, 405}, 0x0F0F},
        {"idle after the move", nullptr, false, {15, 405}, 0x004F},
        {"the same place again", [&] { QvEngineObjectEntity_setPosition(box, 60 << 16, 400 << 16); }, true, {65, 405}, 0x0F0F},
        {"a movie hidden", [&] { QvEngineObjectEntity_hide(spare); }, true, {205, 405}, 0x004F},
        {"idle with the movie hidden", nullptr, false, {205, 405}, 0x004F},
        {"the nested movie plays", [&] { QvEngineObjectEntity_play(panel_object); }, true, {45, 45}, 0x00FF},
        {"it stops", [&] { QvEngineObjectEntity_stop(panel_object); }, true, {45, 45}, 0x00FF},
        {"idle at the end", nullptr, false, {45, 45}, 0x00FF},
        {"the hidden movie shown", [&] { QvEngineObjectEntity_show(spare); }, true, {205, 405}, 0xF00F},
        {"idle once shown", nullptr, false, {205, 405}, 0xF00F},
    };
    for (const Step& step : steps) {
        if (step.change) step.change();
        const uint32_t before = engine_.frameEntryVisits;
        draws(10);
        if (step.visited) EXPECT_GT(engine_.frameEntryVisits, before) << step.what;
        else EXPECT_EQ(engine_.frameEntryVisits, before) << step.what;
        EXPECT_EQ(panel(step.at.first, step.at.second), step.colour) << step.what;
    }
    const uint32_t rested = engine_.frameEntryVisits;
    EXPECT_EQ(draws(50), 0);
    EXPECT_EQ(engine_.frameEntryVisits, rested) << "fifty idle updates";
}

// The screen's tick event reaches every movie clip of the tree, most of which have no handler
// for it: a dispatch that runs no handler leaves a resting tree resting, update after update.
// A handler that runs, for an event, a key or a timer's blink, has its clip visited again and
// its change drawn.
TEST_F(Movie2D, AnEventNoClipHandlesLeavesARestingTreeUnwalked) {
    load_text("scenario m.qvf\nclear 0 0 64 255\nroot frames 1\n"
              "  clip left frames 1\n"
              "    movie box frames 1 stage 20 20 rect 0x00FF00FF at 10 400\n"
              "    clip inner frames 1\n"
              "      movie dot frames 1 stage 20 20 rect 0x0000FFFF at 100 400\n"
              "    end\n"
              "  end\n"
              "  clip lights frames 1\n"
              "    movie lamp frames 1 stage 20 20 rect 0xFF0000FF at 200 400\n"
              "    movie blink frames 1 stage 20 20 rect 0x00FF00FF at 300 400\n"
              "    on event 9\n      hide lamp\n    end\n"
              "    on key 13\n      show lamp\n    end\n"
              "    on event 20\n      hide blink\n      timer 21 1\n    end\n"
              "    on event 21\n      show blink\n      timer 20 1\n    end\n"
              "  end\n"
              "end\n");
    ASSERT_NE(find("lights.lamp"), nullptr);
    ASSERT_NE(find("left.inner.dot"), nullptr);
    frames(4);
    draws(10);
    // Ten updates, each after a post of `id` (0: none): whether they ran frame entries and drew.
    auto ticks = [&](uint16_t id) {
        const uint32_t before = engine_.frameEntryVisits;
        int drawn = 0;
        for (int i = 0; i < 10; ++i) {
            if (id != 0) {
                EXPECT_EQ(QvEngine_postEvent(&engine_, id), 0);
            }
            drawn += draws(1);
        }
        return std::make_pair(engine_.frameEntryVisits != before, drawn);
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        uint16_t tick;      // the event posted at every update after the change
        bool visited;       // the updates after the change ran frame entries
        uint16_t lamp, box;  // the lamp's and the box's pixels after them
    };
    const Step steps[] = {
        {"an event nobody handles", nullptr, 30, false, 0xF00F, 0x0F0F},
        {"the lamp's event", [&] { QvEngine_postEvent(&engine_, 9); }, 30, true, 0x004F, 0x0F0F},
        {"nobody's event after it", nullptr, 30, false, 0x004F, 0x0F0F},
        {"the lamp's key", [&] { QvEngine_keyPress(13); }, 30, true, 0xF00F, 0x0F0F},
        {"idle after the key", nullptr, 0, false, 0xF00F, 0x0F0F},
    };
    for (const Step& step : steps) {
        if (step.change) step.change();
        const auto [visited, drawn] = ticks(step.tick);
        EXPECT_EQ(visited, step.visited) << step.what;
        if (!step.visited) {
            EXPECT_EQ(drawn, 0) << step.what;
        }
        EXPECT_EQ(panel(205, 405), step.lamp) << step.what;
        EXPECT_EQ(panel(15, 405), step.box) << step.what;
        EXPECT_EQ(panel(105, 405), 0x00FF) << step.what;
    }
    // The blink: each timer's event hides or shows the movie and arms the other, a second on;
    // every turn is drawn at the update that delivers it, and the screen's tick goes on.
    ASSERT_EQ(QvEngine_postEvent(&engine_, 20), 0);
    uint16_t last = panel(305, 405);
    EXPECT_EQ(last, 0x0F0F);
    int turns = 0;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(QvEngine_postEvent(&engine_, 30), 0);
        const int drawn = draws(1);
        const uint16_t now = panel(305, 405);
        if (now == last) continue;
        ++turns;
        EXPECT_EQ(drawn, 1) << "update " << i;
        EXPECT_EQ(now, last == 0x0F0F ? 0x004F : 0x0F0F) << "update " << i;
        last = now;
    }
    EXPECT_GE(turns, 4);
    EXPECT_EQ(panel(205, 405), 0xF00F);
}

// A text's image may come after the drawing that asked for it, through the engine's message
// slot: the movie that shows it rests by then, and the image's arrival has the screen drawn
// again (the walk looks at the movie, whose player now has something to draw).
TEST_F(Movie2D, ATextImageThatComesLaterIsDrawnOnAMovieAtRest) {
    load_text("scenario m.qvf\nclear 0 0 64 255\nroot frames 1\n"
              "  movie title frames 1 text stage 300 40 at 20 20\n"
              "end\n");
    QvEngineObject* title = find("title");
    ASSERT_NE(title, nullptr);
    const uintptr_t ready[] = {200, reinterpret_cast<uintptr_t>("Ready"), 202, 3, 201, 0xFFFFFF00u, 211, 32, 1, 0};
    ASSERT_GE(QvEngineObjectEntity_setTextProperties(title, nullptr, ready), 0);
    frames(4);
    draws(10);
    QvMovie2DNode* node = QvMovie2DEntity_node(title->entity);
    ASSERT_NE(node, nullptr);
    static FlashTextAsset* s_text;
    s_text = nullptr;
    node->player->dictionary->ForEachRealized([](FlashCharacterAsset* c) {
        if (c->characterKind == FLASH_KIND_TEXT && s_text == nullptr) s_text = static_cast<FlashTextAsset*>(c);
    });
    FlashTextAsset* t = s_text;
    ASSERT_NE(t, nullptr);
    ASSERT_GE(Play2D_GetTextImageSlot(), 0);
    // The drawing left the text's request open, as a text layer that answers later does.
    t->ReleasePixels();
    t->decoded = 2;
    t->requestSerial = 7;
    const uint32_t rested = engine_.frameEntryVisits;
    EXPECT_EQ(draws(5), 0);
    EXPECT_EQ(engine_.frameEntryVisits, rested);

    auto* pixels = static_cast<uint16_t*>(qvImageBuffer_alloc(t->storedWidth, t->storedHeight, 2));
    for (size_t i = 0; i < static_cast<size_t>(t->storedWidth) * t->storedHeight; ++i) pixels[i] = 0xF0FF;
    QvTextImageResult result{{0, 0}, 13, pixels};
    QvTextImageRequest request{};
    request.characterId = t->characterId;
    request.player = node->player;
    request.slot = Play2D_GetTextImageSlot();
    request.serial = 7;
    ASSERT_EQ(qvTextRequest_post(&request, qvTextResult_copy(&result)), 0);  // the message owns the pixels
    EXPECT_GE(draws(5), 1) << "the image's arrival";
    EXPECT_EQ(t->decoded, 1);
    EXPECT_EQ(draws(5), 0);
}

// Pointer input reaches each movie's player straight from the render context, past the object
// calls: a press may run a button's actions there, so the movies it reached are visited again.
TEST_F(Movie2D, PointerInputHasTheMoviesOfARestingTreeVisitedAgain) {
    load_text("scenario m.qvf\nclear 0 0 64 255\nroot frames 1\n"
              "  movie box frames 1 stage 20 20 rect 0x00FF00FF at 10 400\n"
              "  movie spare frames 1 stage 20 20 rect 0xFF0000FF at 200 400\n"
              "end\n");
    frames(4);
    draws(10);
    struct Step {
        const char* what;
        std::function<void()> input;
    };
    const Step steps[] = {
        {"a press", [] { QvEngine_pointerButton(0, 1, 15, 405); }},
        {"its release", [] { QvEngine_pointerButton(0, 0, 15, 405); }},
        {"a press beside the movies", [] { QvEngine_pointerButton(0, 1, 400, 100); }},
    };
    for (const Step& step : steps) {
        const uint32_t rested = engine_.frameEntryVisits;
        draws(10);
        EXPECT_EQ(engine_.frameEntryVisits, rested) << "idle before " << step.what;
        step.input();
        const uint32_t before = engine_.frameEntryVisits;
        draws(10);
        EXPECT_GT(engine_.frameEntryVisits, before) << step.what;
        EXPECT_EQ(panel(15, 405), 0x0F0F) << step.what;
    }
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// Command handlers of a movie: the first sends the movie's clip to a frame without the movie
// and passes the command on; the second counts what reaches it.
QvEngine* s_handler_engine = nullptr;
int s_counted = 0;
int32_t send_clip_away(void*, QvEngineContext*, int32_t, const QvEvent*, void*) {
    QvEngineObjectEntity_gotoFrame(QvEngine_getLevelRoot(s_handler_engine, 0), 2);
    return 1;
}
int32_t unload_own_scenario(void*, QvEngineContext*, int32_t, const QvEvent*, void*) {
    EXPECT_EQ(QvEngine_unloadNamed(s_handler_engine, "layer"), 0);
    return 1;
}
int32_t count_command(void*, QvEngineContext*, int32_t, const QvEvent*, void*) {
    ++s_counted;
    return 1;
}

// A command handler of a movie that ends the movie's entity (and with it its handlers) while
// the listener chain asks them: the chain goes on with the movie's parents and the listener,
// without reading the handlers that went.
TEST_F(Movie2D, AHandlerThatEndsItsMovieEndsThatMoviesHandlersInTheListenerChain) {
    for (bool own_frame : {false, true}) {
        SCOPED_TRACE(own_frame ? "the movie's own command" : "a command of the movie");
        s_handler_engine = &engine_;
        s_counted = 0;
        heard_.strings.clear();
        scenegen::Scene scene;
        std::string error;
        ASSERT_TRUE(scenegen::parse_scene("scenario m.qvf\nclear 0 0 0 255\nroot frames 2\n  movie m frames 3 place 1 2\n"
                                          "  on frame 1\n    stop\n  end\nend\n",
                                          &scene, &error))
            << error;
        SwfBuilder b;
        b.rect_shape(1, 0, 0, 8, 8, 0xFFFFFFFF);
        b.place(1, 1);
        b.actions(SwfBuilder::simple(0x07));
        b.show_frame();
        SwfBuilder::Bytes command = SwfBuilder::get_url("drop", "");
        SwfBuilder::Bytes stop = SwfBuilder::simple(0x07);
        command.insert(command.end(), stop.begin(), stop.end());
        b.actions(command);
        b.show_frame();
        b.show_frame();
        scene.root.children[0].swf = b.finish(8, 8, 3, 0x0C00, 5);
        load(scene);
        QvEngineObject* m = find("m");
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->entity, nullptr);
        ASSERT_EQ(QvEntity_pushHandler(m->entity, count_command), 0);
        ASSERT_EQ(QvEntity_pushHandler(m->entity, send_clip_away), 0);
        if (own_frame) QvEngineObjectEntity_gotoFrame(m, 2);
        else QvEngine_fsCommand(m, "drop", "");
        EXPECT_EQ(m->entity, nullptr);
        EXPECT_EQ(s_counted, 0);  // it went with the movie
        ASSERT_EQ(heard_.strings.size(), 1u);  // the listener, after the movie's parents
        EXPECT_EQ(heard_.strings[0], (std::vector<std::string>{"drop", ""}));
        EXPECT_EQ(engine_.heldCount, 0u);
        frames(2);
        QvEngine_reset(&engine_);
    }
}

// A command handler of a movie that unloads the movie's scenario while the listener chain asks
// it (the application's command, outside a step): the scenario goes when the chain is over,
// the chain asks the rest of the movie's handlers and the listener, and reads nothing freed.
TEST_F(Movie2D, AHandlerThatUnloadsItsMoviesScenarioLetsTheChainEndFirst) {
    s_handler_engine = &engine_;
    s_counted = 0;
    load_text("scenario top.qvf\nroot frames 1\nend\n");
    std::vector<uint8_t> layer = scene_bytes("scenario layer.qvf\nroot frames 1\n  movie m frames 1\nend\n");
    ASSERT_EQ(QvEngine_loadNamedScenarioData(&engine_, layer.data(), static_cast<uint32_t>(layer.size()), 1, "layer",
                                             nullptr, 0),
              0);
    frames(2);
    QvEngineObject* m = QvEngineMovie_findObject(QvEngine_getLevelRoot(&engine_, 1), "m");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->entity, nullptr);
    ASSERT_EQ(QvEntity_pushHandler(m->entity, count_command), 0);
    ASSERT_EQ(QvEntity_pushHandler(m->entity, unload_own_scenario), 0);
    heard_.strings.clear();
    QvEngine_fsCommand(m, "drop", "");
    EXPECT_EQ(s_counted, 1);
    ASSERT_EQ(heard_.strings.size(), 1u);
    EXPECT_EQ(heard_.strings[0], (std::vector<std::string>{"drop", ""}));
    EXPECT_EQ(QvEngine_getLevelRoot(&engine_, 1), nullptr);
    frames(2);
    EXPECT_EQ(engine_.unloadList, nullptr);
}

}  // namespace
// A sprite's marks are short labels, one a frame (a dialog's icon naming a setting's value):
// its first label is drawn as one text across its stage; a blank label, a label starting or
// ending with a space or one longer than sixteen characters is refused.
TEST_F(Movie2D, ASpriteOfMarksDrawsItsLabelAndRefusesBlankOrLongLabels) {
    const std::string head = "scenario m.qvf\nclear 0 0 64 255\nroot frames 1\n  clip icon movie frames 1 stage 200 40 at 20 20\n";
    scenegen::Scene scene;
    std::string error;
    ASSERT_TRUE(scenegen::parse_scene(head + "    movie label frames 2 labels a,b stage 180 28 marks \"L 16:9,FINE\"\n  end\nend\n",
                                      &scene, &error))
        << error;
    ASSERT_EQ(scene.root.children.size(), 1u);
    ASSERT_EQ(scene.root.children[0].children.size(), 1u);
    EXPECT_EQ(scene.root.children[0].children[0].frameMarks, (std::vector<std::string>{"L 16:9", "FINE"}));
    load(scene);
    frames(3);
    int32_t left = 640, right = -1;
    for (int32_t y = 20; y < 60; ++y)
        for (int32_t x = 20; x < 220; ++x)
            if (panel(x, y) != 0x004F) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "the label is drawn";
    EXPECT_GT(right - left, 50) << "six characters, not one";
    for (const char* marks : {"\"A,,B\"", "\" A,B\"", "\"A ,B\"", "ABCDEFGHIJKLMNOPQ"}) {
        SCOPED_TRACE(marks);
        scenegen::Scene refused;
        EXPECT_FALSE(scenegen::parse_scene(head + "    movie label frames 2 stage 180 28 marks " + marks + "\n  end\nend\n",
                                           &refused, &error));
    }
}

}  // namespace enginetest
