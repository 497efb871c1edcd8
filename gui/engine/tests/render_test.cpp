// The render pass: generated screens on the panel, dirty regions and their present, layers.
#include <algorithm>
#include <cstring>

#include "gui/engine/tests/engine_fixture.h"
#include "gui/engine/tests/golden.h"
#include "gui/engine/tests/screen_nodes.h"
#include "gui/ugl/module/gl/gl.h"

namespace enginetest {
namespace {

using screennodes::Patch;

// A cell: a patch that fills its rectangle with one colour.
void make_cell(Patch* c, QvRenderContext* context, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
    ASSERT_TRUE(screennodes::make_patch(c, context, x, y, w, h));
    screennodes::set_colour(c, colour);
}

class Render : public Engine {
protected:
    void load_scene(const std::string& text) {
        static std::vector<uint8_t> image;
        image = scene_bytes(text);
        ASSERT_EQ(QvEngine_loadTopScenarioData(&engine_, image.data(), static_cast<uint32_t>(image.size())), 0);
        frames(2);
        ASSERT_NE(engine_.renderContext, nullptr);
    }

    static uint16_t panel(int32_t x, int32_t y) { return MEM_OnScrAddr()[y * 640 + x]; }

    // A cell in a drawn layer of its own in the instance's render context.
    void add_cell(Patch* cell, uint16_t layer, int32_t x, int32_t y, int32_t size, uint16_t colour) {
        QvRenderContext* c = engine_.renderContext;
        ASSERT_EQ(QvRenderContext_addLayer(c, layer, 1), 0);
        make_cell(cell, c, x, y, size, size, colour);
        ASSERT_EQ(QvRenderContext_attachToLayer(c, &cell->node, layer), 0);
    }
};

// The clear colour's bytes as PetitGL packs them (16.16 from the bytes, top nibbles).
uint16_t clear_pixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto nib = [](uint8_t c) { return static_cast<uint32_t>(((c * 0x808080810000ull) >> 39) >> 12) & 0xF; };
    uint32_t an = a == 255 ? 15 : nib(a);
    return static_cast<uint16_t>(nib(r) << 12 | nib(g) << 8 | nib(b) << 4 | an);
}

TEST_F(Render, TheBootScreenShowsTheClearColourInsideTheBackgroundFrame) {
    ASSERT_EQ(QvEngine_loadTopScenario(&engine_, "/usr/data/scenarios/app_top_snr.qvf"), 0);
    frames(3);
    ASSERT_NE(engine_.renderContext, nullptr);
    EXPECT_EQ(panel(0, 0), 0xF80F);
    EXPECT_EQ(panel(11, 240), 0xF80F);
    EXPECT_EQ(panel(639, 479), 0xF80F);
    // The clear colour is transparent: a picture on the image plane shows through it.
    EXPECT_EQ(panel(12, 12), clear_pixel(32, 48, 64, 0));
    EXPECT_EQ(panel(320, 240), clear_pixel(32, 48, 64, 0));
    expect_golden("boot");
}

TEST_F(Render, ColourBarsFillTheScreen) {
    load_scene("scenario bars.qvf\nbackground bars\nroot frames 1\nend\n");
    EXPECT_EQ(panel(0, 0), 0xFFFF);
    EXPECT_EQ(panel(639, 0), 0x000F);
    EXPECT_EQ(panel(80 * 5 + 1, 300), 0xF00F);
    expect_golden("bars");
}

TEST_F(Render, ACheckerWithTransparentSquaresShowsTheClearColour) {
    load_scene("scenario checker.qvf\nclear 0 96 160 255\nbackground checker 0xFFFF 0x0000 40 compressed\n"
               "root frames 1\nend\n");
    EXPECT_EQ(panel(0, 0), 0xFFFF);
    EXPECT_EQ(panel(40, 0), clear_pixel(0, 96, 160, 255));
    expect_golden("checker");
}

TEST_F(Render, ARecordingScreenOfCellsTextsAndBitmapsIsComposedInItsLayer) {
    load_scene(screennodes::recording_scene_text());
    screennodes::RecordingScreen screen;
    ASSERT_TRUE(screennodes::build_recording_screen(&engine_, engine_.scenarios, 0x7F05, &screen));
    ASSERT_EQ(screen.patches.size(), 55u);
    frames(1);
    EXPECT_EQ(panel(16, 16), 0xF00F);                  // the first cell
    EXPECT_EQ(panel(4, 240), 0x444F);                  // the frame
    EXPECT_EQ(panel(320, 160), clear_pixel(16, 16, 24, 255));
    expect_golden("recording");
}

TEST_F(Render, OneChangedCellIsRedrawnAndPresentedAlone) {
    load_scene("scenario cells.qvf\nclear 0 0 0 255\nroot frames 1\nend\n");
    QvRenderContext* c = engine_.renderContext;
    Patch cell;
    add_cell(&cell, 0x7F05, 64, 96, 32, 0xF00F);
    QvRenderContext_markChanged(c);
    frames(1);
    EXPECT_EQ(panel(64, 96), 0xF00F);
    // Nothing changed since: a sentinel on the panel outside the cell stays.
    MEM_OnScrAddr()[300 * 640 + 300] = 0x1234;
    MEM_OffScrAddr()[300 * 640 + 300] = 0x4321;
    cell.colour[1] = 15;  // yellow
    cell.node.changeMark |= 1;
    int before = cell.draws;
    frames(1);
    EXPECT_EQ(cell.draws, before + 1);
    EXPECT_EQ(panel(64, 96), 0xFF0F);
    EXPECT_EQ(panel(95, 127), 0xFF0F);
    EXPECT_EQ(panel(300, 300), 0x1234) << "the swap copied only the cell";
    EXPECT_EQ(MEM_OffScrAddr()[300 * 640 + 300], 0x4321) << "only the cell was drawn";
    int32_t x = 0, y = 0, w = 0, h = 0;
    QvEngine_getUpdateRect(&engine_, &x, &y, &w, &h);
    EXPECT_EQ(x, 64);
    EXPECT_EQ(y, 96);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    // An unchanged context draws nothing and presents nothing.
    before = cell.draws;
    MEM_OffScrAddr()[96 * 640 + 64] = 0x0F0F;
    QvRenderContext_render(c, 0);
    EXPECT_EQ(cell.draws, before);
    EXPECT_EQ(panel(64, 96), 0xFF0F);
    QvRenderContext_detachFromLayer(c, &cell.node, 0x7F05);
    QvRenderNode_term(&cell.node);
}

TEST_F(Render, AForcedPassDrawsAndPresentsEverything) {
    load_scene("scenario forced.qvf\nclear 255 255 255 255\nroot frames 1\nend\n");
    std::fill(MEM_OnScrAddr(), MEM_OnScrAddr() + 640 * 480, 0);
    ASSERT_EQ(QvEngine_renderAll(), 0);
    EXPECT_EQ(panel(0, 0), 0xFFFF);
    EXPECT_EQ(panel(639, 479), 0xFFFF);
    std::vector<uint8_t> rgba(640 * 480 * 4);
    EXPECT_EQ(QvEngine_readPixels(&engine_, rgba.data(), static_cast<uint32_t>(rgba.size() - 1)), QV_ERR_ARGUMENT);
    ASSERT_EQ(QvEngine_readPixels(&engine_, rgba.data(), static_cast<uint32_t>(rgba.size())), 0);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[3], 255);
}

// A screen wider than the renderer's largest target (2048 pixels) reads the columns the
// target has and zeros beyond them, and nothing past the drawing buffer.
TEST_F(Render, PixelsOfAScreenWiderThanTheTargetAreReadInsideTheTarget) {
    load_scene("scenario wide.qvf\nclear 255 255 255 255\nroot frames 1\nend\n");
    ASSERT_EQ(QvEngine_setScreenMode(&engine_, 1, 2050, 150, 0), 0);
    int32_t w = 0, h = 0;
    ASSERT_EQ(QvEngine_getSize(&engine_, &w, &h), 0);
    ASSERT_EQ(w, 2050);
    ASSERT_EQ(g_uglContext.targetWidth, 2048);
    std::vector<uint8_t> rgba(2050 * 150 * 4, 0x55);
    ASSERT_EQ(QvEngine_readPixels(&engine_, rgba.data(), static_cast<uint32_t>(rgba.size())), 0);
    auto at = [&](int32_t x, int32_t y) { return rgba.data() + (static_cast<size_t>(y) * 2050 + x) * 4; };
    for (auto [x, y] : {std::pair{0, 0}, {2047, 0}, {2047, 149}, {0, 149}}) {
        EXPECT_EQ(at(x, y)[0], 255) << x << ", " << y;
        EXPECT_EQ(at(x, y)[3], 255) << x << ", " << y;
    }
    for (auto [x, y] : {std::pair{2048, 0}, {2049, 0}, {2049, 149}}) {
        EXPECT_EQ(at(x, y)[0], 0) << x << ", " << y;
        EXPECT_EQ(at(x, y)[3], 0) << x << ", " << y;
    }
}

// On a screen taller than the renderer's target the pass clears the rectangle it redraws,
// counted from the top like the target's rows, and no other rows.
TEST_F(Render, APassOnAScreenTallerThanTheTargetClearsTheRectangleItRedraws) {
    load_scene("scenario tall.qvf\nclear 0 0 0 255\nroot frames 1\nend\n");
    ASSERT_EQ(QvEngine_setScreenMode(&engine_, 1, 150, 3000, 0), 0);
    ASSERT_EQ(g_uglContext.targetHeight, 2048);
    Patch cell;
    add_cell(&cell, 0x7F05, 0, 1100, 8, 0xF00F);
    frames(1);
    uint16_t* off = MEM_OffScrAddr();
    ASSERT_EQ(off[1100 * 150], 0xF00F);
    off[150 * 150] = 0x1234;  // a row the pass has no business with
    QvRenderNode_hide(&cell.node);
    QvRenderContext_markChanged(engine_.renderContext);
    frames(1);
    EXPECT_EQ(off[1100 * 150], 0x000F) << "the hidden cell's rectangle is cleared";
    EXPECT_EQ(off[150 * 150], 0x1234);
    QvRenderContext_detachFromLayer(engine_.renderContext, &cell.node, 0x7F05);
    QvRenderNode_term(&cell.node);
}

TEST_F(Render, LayersAreKeptHighestPriorityFirst) {
    load_scene("scenario layers.qvf\nroot frames 1\nend\n");
    QvRenderContext* c = engine_.renderContext;
    while (c->layers != nullptr) QvRenderContext_removeLayer(c, c->layers->id);
    ASSERT_EQ(QvRenderContext_addLayer(c, 0x0501, 1), 0);
    ASSERT_EQ(QvRenderContext_addLayer(c, 0x0701, 1), 0);
    ASSERT_EQ(QvRenderContext_addLayer(c, 0x0502, 1), 0);
    auto order = [&] {
        std::vector<uint16_t> ids;
        for (QvLayer* l = c->layers; l != nullptr; l = l->next) ids.push_back(l->id);
        return ids;
    };
    EXPECT_EQ(order(), (std::vector<uint16_t>{0x0701, 0x0501, 0x0502}));
    ASSERT_EQ(QvRenderContext_addLayer(c, 0x0702, 1), 0);
    EXPECT_EQ(order(), (std::vector<uint16_t>{0x0702, 0x0701, 0x0501, 0x0502}));
    EXPECT_EQ(QvRenderContext_addLayer(c, 0x0702, 1), QV_ERR_FAILED);
    EXPECT_EQ(QvRenderContext_addLayer(c, 0x0703, 255), QV_ERR_ARGUMENT);
    // Removing the layers of a level without any changes nothing.
    frames(1);
    QvRect before = *QvRegion_head(c->regionB);
    EXPECT_EQ(QvRenderContext_removeLevelLayers(c, 9), QV_ERR_FAILED);
    EXPECT_EQ(QvRegion_head(c->regionA), nullptr);
    EXPECT_EQ(QvRegion_head(c->regionB)->right, before.right);
    EXPECT_EQ(QvRenderContext_removeLevelLayers(c, 5), 0);
    EXPECT_EQ(order(), (std::vector<uint16_t>{0x0702, 0x0701}));
    ASSERT_NE(QvRegion_head(c->regionA), nullptr);
    EXPECT_EQ(QvRegion_head(c->regionA)->right, 640);
}

TEST_F(Render, TheContextUnderThePointerLeavesOutItsRightAndBottomEdges) {
    load_scene("scenario find.qvf\nroot frames 1\nend\n");
    QvRenderContext* found = nullptr;
    int32_t lx = -1, ly = -1;
    EXPECT_EQ(QvEngine_findRenderContextAt(639, 479, &found, &lx, &ly), 0);
    EXPECT_EQ(found, engine_.renderContext);
    EXPECT_EQ(lx, 639);
    EXPECT_NE(QvEngine_findRenderContextAt(640, 10, &found, nullptr, nullptr), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_NE(QvEngine_findRenderContextAt(10, 480, &found, nullptr, nullptr), 0);
}

TEST_F(Render, ABackgroundOfAnotherSizeOrFormatIsRefusedAndThePreviousKept) {
    load_scene("scenario bg.qvf\nbackground bars\nroot frames 1\nend\n");
    QvRenderContext* c = engine_.renderContext;
    QvTextureSurface* kept = c->background;
    ASSERT_NE(kept, nullptr);
    QvTextureSurface small{}, wrong{};
    ASSERT_EQ(QvTextureSurface_create(&small, 320, 240, QV_FORMAT_RGBA4444), 0);
    ASSERT_EQ(QvTextureSurface_create(&wrong, 640, 480, 9), 0);
    EXPECT_EQ(QvRenderContext_setBackgroundTexture(c, &small), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvRenderContext_setBackgroundTexture(c, &wrong), QV_ERR_FORMAT);
    EXPECT_EQ(c->background, kept);
    QvTextureSurface_release(&small);
    QvTextureSurface_release(&wrong);
}

// A background image arrives bottom row first; one of another size is refused and the
// image before it stays the background, on the context and on the panel.
TEST_F(Render, ABackgroundImageOfAnotherSizeLeavesThePreviousOneOnTheScreen) {
    load_scene("scenario bgimage.qvf\nroot frames 1\nend\n");
    QvRenderContext* c = engine_.renderContext;
    std::vector<uint16_t> image(640 * 480, 0x00FF);         // blue
    std::fill(image.end() - 640, image.end(), 0xF00F);       // the last row given is the top row: red
    ASSERT_EQ(QvEngine_setBackgroundImage(&engine_, QV_FORMAT_RGBA4444, 480, 640, image.data()), 0);
    QvTextureSurface* kept = c->background;
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(QvEngine_renderAll(), 0);
    EXPECT_EQ(panel(0, 0), 0xF00F);
    EXPECT_EQ(panel(639, 1), 0x00FF);
    std::vector<uint16_t> small(320 * 240, 0x0F0F);
    EXPECT_EQ(QvEngine_setBackgroundImage(&engine_, QV_FORMAT_RGBA4444, 240, 320, small.data()), QV_ERR_ARGUMENT);
    EXPECT_EQ(c->background, kept);
    EXPECT_EQ(engine_.backgroundImage, kept);
    ASSERT_EQ(QvEngine_renderAll(), 0);
    EXPECT_EQ(panel(0, 0), 0xF00F);
    EXPECT_EQ(panel(320, 240), 0x00FF);
}

// A resize to a size no surface can have is refused and the screen goes on as it was.
TEST_F(Render, AResizeToAnOddSizeKeepsTheSurfaceThereIs) {
    load_scene("scenario oddsize.qvf\nclear 255 255 255 255\nroot frames 1\nend\n");
    QvRenderContext* c = engine_.renderContext;
    for (auto [w, h] : {std::pair{641, 480}, std::pair{640, 0}, std::pair{-2, 480}})
        EXPECT_EQ(QvRenderContext_resizeWindow(c, w, h), QV_ERR_ARGUMENT) << w << " x " << h;
    int32_t w = 0, h = 0;
    ASSERT_EQ(QvRenderContext_getSize(c, &w, &h), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    std::fill(MEM_OnScrAddr(), MEM_OnScrAddr() + 640 * 480, 0);
    ASSERT_EQ(QvEngine_renderAll(), 0);
    EXPECT_EQ(panel(0, 0), 0xFFFF);
    EXPECT_EQ(panel(639, 479), 0xFFFF);
}

// The screen made anew at another size takes the bitmaps' textures into its new renderer:
// the background's texture is uploaded again, under the current screen's renderer context.
TEST_F(Render, AResizedScreenUploadsItsBitmapsTexturesAgain) {
    load_scene("scenario bg.qvf\nbackground bars\nroot frames 1\nend\n");
    QvRenderContext* c = engine_.renderContext;
    ASSERT_NE(c->background, nullptr);
    QvTextureImage* image = c->background->image;
    int32_t before = image->textureName;
    ASSERT_NE(before, -1);  // drawn once, so uploaded
    ASSERT_EQ(QvEngine_setScreenMode(&engine_, 1, 320, 240, 0), 0);
    EXPECT_NE(image->textureName, -1);
    EXPECT_NE(image->textureName, before);
    EXPECT_EQ(image->owner, c->surface.rendererContext);
    EXPECT_EQ(QvEngine_pendingTextureCount(), 0);  // the old name is not queued for deletion
    EXPECT_EQ(QvCamera_getActive(), nullptr);
}

// ---- render nodes ------------------------------------------------------------------------------

TEST_F(Render, TheTreeRefusesCyclesSecondParentsAndOrphans) {
    QvRenderNode a{}, b{}, c{};
    ASSERT_EQ(QvRenderNode_initDefault(&a), 0);
    ASSERT_EQ(QvRenderNode_initDefault(&b), 0);
    ASSERT_EQ(QvRenderNode_initDefault(&c), 0);
    ASSERT_EQ(QvRenderNode_attach(&a, &b), 0);
    ASSERT_EQ(QvRenderNode_attach(&b, &c), 0);
    EXPECT_EQ(QvRenderNode_attach(&c, &a), static_cast<int32_t>(0x80f80000u));
    EXPECT_EQ(QvRenderNode_attach(&a, &c), static_cast<int32_t>(0x80f80001u));
    EXPECT_EQ(QvRenderNode_detach(&a), static_cast<int32_t>(0x80f80002u));
    QvRenderNode context{};
    context.nodeFlags = 0;  // render contexts cannot be children
    EXPECT_EQ(QvRenderNode_attach(&a, &context), static_cast<int32_t>(0x80f80003u));
    const QvNodeClass broken{QV_NODE_TRANSFORM_TAG, [](QvRenderNode*) { return 0; }, [](QvRenderNode*) { return 0; },
                             nullptr, nullptr};
    QvRenderNode d{};
    EXPECT_EQ(QvRenderNode_init(&d, 10, &broken), QV_ERR_FAILED);
    QvRenderNode_term(&c);
    QvRenderNode_term(&b);
    QvRenderNode_term(&a);
}

TEST_F(Render, IdentityComponentsLeaveTheChain) {
    QvRenderNode n{};
    ASSERT_EQ(QvRenderNode_initDefault(&n), 0);
    QvRenderNode_setRotation(&n, 0x100, 0x200, 0x300, 0x10000);
    EXPECT_EQ(n.components & 2, 0);
    QvRenderNode_setScale(&n, 0x20000, 0x10000, 0x10000);
    EXPECT_EQ(n.components & 4, 4);
    QvRenderNode_setScale(&n, 0x10000, 0x10000, 0x10000);
    EXPECT_EQ(n.components & 4, 0);
    QvRenderNode_setTranslation(&n, 0x10000, 0, 0);
    QvRenderNode_setScale(&n, 0x20000, 0x20000, 0x10000);
    // Translation is applied before scale: the origin moves by the unscaled translation.
    QvMat4 m;
    QvRenderNode_applyChain(std::vector<QvRenderNode*>{&n}.data(), 1, &m);
    EXPECT_EQ(m.m[12], 0x10000);
    EXPECT_EQ(m.m[0], 0x20000);
    QvRenderNode_term(&n);
}

TEST_F(Render, AHiddenNodeGetsNoDrawNotification) {
    load_scene("scenario hidden.qvf\nroot frames 1\nend\n");
    QvRenderContext* c = engine_.renderContext;
    Patch cell;
    add_cell(&cell, 0x7F06, 0, 0, 8, 0xFFFF);
    QvRenderNode_hide(&cell.node);
    EXPECT_EQ(cell.node.changeMark & 1, 1);
    ASSERT_EQ(QvEngine_renderAll(), 0);
    EXPECT_EQ(cell.draws, 0);
    QvRenderNode_show(&cell.node);
    ASSERT_EQ(QvEngine_renderAll(), 0);
    EXPECT_EQ(cell.draws, 1);
    QvRenderContext_detachFromLayer(c, &cell.node, 0x7F06);
    QvRenderNode_term(&cell.node);
}

TEST_F(Render, AWalkThatCannotReachTheBottomOfATreeSaysSo) {
    std::vector<QvRenderNode> chain(40);
    for (QvRenderNode& n : chain) ASSERT_EQ(QvRenderNode_initDefault(&n), 0);
    // A chain 35 levels deep: the stack of 30 levels leaves out the node below the 30th.
    for (size_t i = 1; i <= 35; ++i) ASSERT_EQ(QvRenderNode_attach(&chain[i - 1], &chain[i]), 0);
    for (QvRenderNode& n : chain) n.changeMark = 0;
    chain[35].changeMark = 1;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(QvRenderNode_updateSubtree(&chain[0]), 0);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("render tree deeper than 30 nodes, 1 not visited"), std::string::npos) << out;
    for (size_t i = 35; i >= 1; --i) QvRenderNode_detach(&chain[i]);
    for (QvRenderNode& n : chain) QvRenderNode_term(&n);
}

// The count of too-deep walks starts again with the engine: after a start-up (here the end of
// the machine and a new one, as a power cycle) the first too-deep walk is said, the next
// ones of the hundred are not.
TEST_F(Render, TheFirstWalkTooDeepAfterEachStartIsSaid) {
    auto deep_walk_said = [] {
        std::vector<QvRenderNode> chain(32);
        for (QvRenderNode& n : chain) EXPECT_EQ(QvRenderNode_initDefault(&n), 0);
        for (size_t i = 1; i < chain.size(); ++i) EXPECT_EQ(QvRenderNode_attach(&chain[i - 1], &chain[i]), 0);
        for (QvRenderNode& n : chain) n.changeMark = 0;
        chain.back().changeMark = 1;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(QvRenderNode_updateSubtree(&chain[0]), 0);
        std::string out = ::testing::internal::GetCapturedStdout();
        for (size_t i = chain.size() - 1; i >= 1; --i) QvRenderNode_detach(&chain[i]);
        for (QvRenderNode& n : chain) QvRenderNode_term(&n);
        return out.find("render tree deeper than 30 nodes, 1 not visited") != std::string::npos;
    };
    for (int start = 0; start < 2; ++start) {
        TearDown();
        ASSERT_NO_FATAL_FAILURE(SetUp());
        EXPECT_TRUE(deep_walk_said()) << "start " << start;
        EXPECT_FALSE(deep_walk_said()) << "start " << start;
    }
}

TEST_F(Render, AWideTreeIsWalkedWholeWhateverItsWidth) {
    // A root with 35 children, the last with two of its own: every node is visited.
    std::vector<QvRenderNode> nodes(38);
    for (QvRenderNode& n : nodes) ASSERT_EQ(QvRenderNode_initDefault(&n), 0);
    for (size_t i = 35; i >= 1; --i) ASSERT_EQ(QvRenderNode_attach(&nodes[0], &nodes[i]), 0);
    ASSERT_EQ(QvRenderNode_attach(&nodes[35], &nodes[36]), 0);
    ASSERT_EQ(QvRenderNode_attach(&nodes[35], &nodes[37]), 0);
    QvRenderNode_clearSubtreeMarks(&nodes[0]);
    EXPECT_EQ(QvRenderNode_needsRedraw(&nodes[0]), 0);
    for (size_t changed : {34, 36, 37}) {
        nodes[changed].changeMark = 1;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(QvRenderNode_updateSubtree(&nodes[0]), 1) << changed;
        EXPECT_EQ(QvRenderNode_needsRedraw(&nodes[0]), 1) << changed;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << changed;
        QvRenderNode_clearSubtreeMarks(&nodes[0]);
        EXPECT_EQ(nodes[changed].changeMark, 0) << changed;
    }
    ASSERT_EQ(QvRenderNode_detach(&nodes[36]), 0);
    ASSERT_EQ(QvRenderNode_detach(&nodes[37]), 0);
    for (size_t i = 1; i <= 35; ++i) QvRenderNode_detach(&nodes[i]);
    for (QvRenderNode& n : nodes) QvRenderNode_term(&n);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

TEST_F(Engine, AnObjectWalkThatOutgrowsItsStackSaysWhereItStopped) {
    // 60 nested clips, each with a sibling after it: every level leaves its sibling on the stack.
    uint8_t name[] = {4, 'd', 'e', 'e', 'p'};
    QvEngineObject* root = QvEngineObject_create(QV_KIND_CLIP, nullptr);
    QvEngineObject* parent = root;
    for (int i = 0; i < 60; ++i) {
        QvEngineObject* child = QvEngineObject_create(QV_KIND_CLIP, name);
        QvEngineObject_appendChild(parent, child);
        QvEngineObject_appendChild(parent, QvEngineObject_create(QV_KIND_CLIP, name));
        parent = child;
    }
    ::testing::internal::CaptureStdout();
    int32_t rc = QvEngine_walk(&engine_, root, [](QvEngineObject*, void*) { return 0; }, nullptr);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, QV_ERR_FAILED);
    EXPECT_NE(out.find("walk stack full (50)"), std::string::npos) << out;
    QvEngineObject_delete(root);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// Listeners that note their calls; the first takes the second one off the node.
struct Hooks {
    QvRenderNode* node = nullptr;
    std::vector<int> calls;
};

int32_t first_hook(void* user, void*, QvRenderNode*, const uint32_t*);
int32_t second_hook(void* user, void*, QvRenderNode*, const uint32_t*) {
    static_cast<Hooks*>(user)->calls.push_back(2);
    return 0;
}
int32_t third_hook(void* user, void*, QvRenderNode*, const uint32_t*) {
    static_cast<Hooks*>(user)->calls.push_back(3);
    return 0;
}
int32_t first_hook(void* user, void*, QvRenderNode*, const uint32_t*) {
    auto* h = static_cast<Hooks*>(user);
    h->calls.push_back(1);
    EXPECT_EQ(QvRenderNode_removeListener(h->node, QV_NOTE_OBJECT_EVENT, second_hook, h), 0);
    return 0;
}

TEST_F(Render, AListenerTakenOffByTheOneBeforeItIsNotCalledAndTheRestAre) {
    QvRenderNode n{};
    ASSERT_EQ(QvRenderNode_initDefault(&n), 0);
    Hooks h;
    h.node = &n;
    ASSERT_EQ(QvRenderNode_addListener(&n, QV_NOTE_OBJECT_EVENT, first_hook, &h, nullptr), 0);
    ASSERT_EQ(QvRenderNode_addListener(&n, QV_NOTE_OBJECT_EVENT, second_hook, &h, nullptr), 0);
    ASSERT_EQ(QvRenderNode_addListener(&n, QV_NOTE_OBJECT_EVENT, third_hook, &h, nullptr), 0);
    QvObjectEventNote note{QV_NOTE_OBJECT_EVENT, 7};
    ASSERT_EQ(QvRenderNode_notify(&n, reinterpret_cast<const uint32_t*>(&note)), 0);
    EXPECT_EQ(h.calls, (std::vector<int>{1, 3}));
    EXPECT_NE(QvRenderNode_removeListener(&n, QV_NOTE_OBJECT_EVENT, second_hook, &h), 0);
    QvRenderNode_term(&n);
}

int32_t fourth_hook(void* user, void*, QvRenderNode*, const uint32_t*) {
    static_cast<Hooks*>(user)->calls.push_back(4);
    return 0;
}

// Listeners added and taken off in turn: each notification reaches the listeners of its type
// on the node then, and no other, also for two types that share a bit of the node's types.
TEST_F(Render, ANotificationReachesTheListenersOfItsTypeThatAreOnTheNodeThen) {
    const uint32_t a = QV_NOTE_OBJECT_EVENT, b = QV_NOTE_OBJECT_EVENT + 64;
    struct Step {
        char what;  // '+' add, '-' take off, 'n' notify (then the calls expected)
        uint32_t type;
        int hook;
        std::vector<int> calls;
    };
    const Step steps[] = {
        {'+', a, 2, {}}, {'+', b, 3, {}}, {'+', a, 4, {}},
        {'n', a, 0, {2, 4}}, {'n', b, 0, {3}},
        {'-', a, 2, {}}, {'n', a, 0, {4}}, {'n', b, 0, {3}},
        {'-', a, 4, {}}, {'n', a, 0, {}}, {'n', b, 0, {3}}, {'n', a, 0, {}},
        {'+', a, 2, {}}, {'n', a, 0, {2}}, {'n', b, 0, {3}},
        {'-', b, 3, {}}, {'n', b, 0, {}}, {'n', a, 0, {2}}, {'n', b, 0, {}},
        {'+', b, 4, {}}, {'n', b, 0, {4}}, {'n', a, 0, {2}},
    };
    QvRenderNode n{};
    ASSERT_EQ(QvRenderNode_initDefault(&n), 0);
    Hooks h;
    h.node = &n;
    const QvRenderNotifyFn hooks[] = {nullptr, nullptr, second_hook, third_hook, fourth_hook};
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        if (step.what == '+') {
            ASSERT_EQ(QvRenderNode_addListener(&n, step.type, hooks[step.hook], &h, nullptr), 0);
        } else if (step.what == '-') {
            ASSERT_EQ(QvRenderNode_removeListener(&n, step.type, hooks[step.hook], &h), 0);
        } else {
            h.calls.clear();
            const uint32_t note[2] = {step.type, 0};
            ASSERT_EQ(QvRenderNode_notify(&n, note), 0);
            EXPECT_EQ(h.calls, step.calls);
        }
    }
    QvRenderNode_term(&n);
}

// A listener that ends its node (the node freed, as a context of a scenario unloaded by an
// action): the notification calls no listener after it and touches the node no more.
struct Ending {
    QvRenderNode* node = nullptr;
    int after = 0;
};
int32_t end_node(void* user, void*, QvRenderNode*, const uint32_t*) {
    auto* e = static_cast<Ending*>(user);
    QvRenderNode_term(e->node);
    delete e->node;
    e->node = nullptr;
    return 0;
}
int32_t count_after(void* user, void*, QvRenderNode*, const uint32_t*) {
    ++static_cast<Ending*>(user)->after;
    return 0;
}

TEST_F(Render, AListenerThatEndsItsNodeIsTheLastOneTheNotificationCalls) {
    for (bool more : {false, true}) {
        Ending e;
        e.node = new QvRenderNode{};
        ASSERT_EQ(QvRenderNode_initDefault(e.node), 0);
        ASSERT_EQ(QvRenderNode_addListener(e.node, QV_NOTE_KEY, end_node, &e, nullptr), 0);
        if (more) { ASSERT_EQ(QvRenderNode_addListener(e.node, QV_NOTE_KEY, count_after, &e, nullptr), 0); }
        QvKeyNote note{QV_NOTE_KEY, 3};
        QvRenderNode* node = e.node;
        ASSERT_EQ(QvRenderNode_notify(node, reinterpret_cast<const uint32_t*>(&note)), 0);
        EXPECT_EQ(e.node, nullptr);
        EXPECT_EQ(e.after, 0) << more;
    }
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// What a cell's draw notification takes out of the render context.
struct Leaver {
    QvRenderContext* context = nullptr;
    QvRenderNode* node = nullptr;  // out of its layer, or the whole layer when null
    uint16_t layer = 0;
    bool done = false;
};
int32_t leave_on_draw(void* user, void*, QvRenderNode*, const uint32_t*) {
    auto* l = static_cast<Leaver*>(user);
    if (l->done) return 0;
    l->done = true;
    if (l->node != nullptr) EXPECT_EQ(QvRenderContext_detachFromLayer(l->context, l->node, l->layer), 0);
    else EXPECT_EQ(QvRenderContext_removeLayer(l->context, l->layer), 0);
    return 0;
}

// Cells drawn in a layer's order (the last attached first): the first takes a cell or the
// layer out while it is drawn. The pass goes on with what is left and reads nothing freed;
// the next frame draws the whole surface with only what is still there.
TEST_F(Render, ACellThatTakesNodesOutOfTheLayerWhileItIsDrawnLeavesThePassWhole) {
    struct Case {
        const char* what;
        int leaving;  // the cell taken out (0 itself, 1 the one after it), -1 the layer
        std::vector<int> first, second;  // draws of cells 0, 1, 2 after the pass and the next frame
        std::vector<bool> left;          // which cells are still in the layer (a layer taken
                                         // out leaves what it showed, as outside a pass)
    };
    const Case cases[] = {
        {"itself", 0, {1, 1, 1}, {1, 2, 2}, {false, true, true}},
        {"the next cell", 1, {1, 0, 1}, {2, 0, 2}, {true, false, true}},
        {"its layer", -1, {1, 0, 0}, {1, 0, 0}, {}},
    };
    load_scene("scenario leave.qvf\nclear 0 0 0 255\nroot frames 1\nend\n");
    QvRenderContext* c = engine_.renderContext;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        screennodes::Patch cells[3];
        ASSERT_EQ(QvRenderContext_addLayer(c, 0x7F05, 1), 0);
        for (int i = 2; i >= 0; --i) {
            make_cell(&cells[i], c, 16 * i, 0, 8, 8, 0xF00F);
            ASSERT_EQ(QvRenderContext_attachToLayer(c, &cells[i].node, 0x7F05), 0);
        }
        Leaver leaver{c, k.leaving >= 0 ? &cells[k.leaving].node : nullptr, 0x7F05};
        ASSERT_EQ(QvRenderNode_addListener(&cells[0].node, QV_NOTE_DRAW, leave_on_draw, &leaver, nullptr), 0);
        ASSERT_EQ(QvEngine_renderAll(), 0);
        EXPECT_EQ((std::vector<int>{cells[0].draws, cells[1].draws, cells[2].draws}), k.first);
        // The next frame draws the whole surface again: what left is gone from the panel.
        frames(1);
        EXPECT_EQ((std::vector<int>{cells[0].draws, cells[1].draws, cells[2].draws}), k.second);
        for (size_t i = 0; i < k.left.size(); ++i) EXPECT_EQ(panel(16 * static_cast<int32_t>(i), 0), k.left[i] ? 0xF00F : 0x000F) << i;
        QvRenderContext_removeLayer(c, 0x7F05);
        EXPECT_EQ(QvRenderContext_findLayer(c, 0x7F05), nullptr);
        for (screennodes::Patch& cell : cells) QvRenderNode_term(&cell.node);
    }
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// A listener that ends everything the engine shows (the top scenario, and with it the render
// context it made) from inside a pass or an update of that context.
struct Ender {
    QvEngine* engine = nullptr;
    int calls = 0;
};
int32_t end_all(void* user, void*, QvRenderNode*, const uint32_t*) {
    auto* e = static_cast<Ender*>(user);
    if (e->calls++ == 0) { EXPECT_EQ(QvEngine_reset(e->engine), 0); }
    return 0;
}

// The scenario that owns the render context goes while the context walks its layers or
// notifies its listeners in a pass or an update: the walk ends there, the context goes (to
// the application's destroy callback) when it is over, and nothing freed is read. Another
// scenario is then shown as usual.
TEST_F(Render, AContextEndedFromInsideItsOwnPassGoesWhenThePassIsOver) {
    struct Case {
        const char* what;
        uint32_t note;
        bool onCell;   // the listener sits on a cell of the context, else on the context
        int how;       // 0 render, 1 render everything, 2 update
    };
    const Case cases[] = {
        {"a cell's draw", QV_NOTE_DRAW, true, 0},
        {"a cell's draw in a forced pass", QV_NOTE_DRAW, true, 1},
        {"the rectangle's start", QV_NOTE_RECT, false, 0},
        {"the pass's end", QV_NOTE_PASS_END, false, 0},
        {"the forced pass's end", QV_NOTE_FORCED_END, false, 1},
        {"a cell's update", QV_NOTE_UPDATE_BEGIN, true, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        load_scene("scenario end.qvf\nclear 0 0 0 255\nroot frames 1\nend\n");
        QvRenderContext* c = engine_.renderContext;
        int destroyed = recorder_.destroyed;
        Patch cells[2];
        add_cell(&cells[0], 0x7F05, 0, 0, 8, 0xF00F);
        make_cell(&cells[1], c, 16, 0, 8, 8, 0x0F0F);
        ASSERT_EQ(QvRenderContext_attachToLayer(c, &cells[1].node, 0x7F05), 0);
        Ender ender{&engine_, 0};
        QvRenderNode* at = k.onCell ? &cells[1].node : &c->node;
        ASSERT_EQ(QvRenderNode_addListener(at, k.note, end_all, &ender, nullptr), 0);
        switch (k.how) {
        case 0:
            QvRenderContext_markChanged(c);
            c->dirty = 1;
            EXPECT_EQ(QvEngine_render(), 0);
            break;
        case 1: EXPECT_EQ(QvEngine_renderAll(), 0); break;
        case 2:
            cells[1].node.changeMark |= 1;
            run(1);
            break;
        }
        EXPECT_EQ(ender.calls, 1);
        EXPECT_EQ(recorder_.destroyed, destroyed + 1);
        EXPECT_EQ(engine_.renderContext, nullptr);
        for (Patch& cell : cells) QvRenderNode_term(&cell.node);
    }
    load_scene("scenario after.qvf\nclear 0 0 255 255\nroot frames 1\nend\n");
    EXPECT_EQ(panel(20, 20), 0x00FF);
}

}  // namespace
}  // namespace enginetest
