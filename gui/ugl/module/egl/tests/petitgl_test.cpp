#include <gtest/gtest.h>

#include <cstring>

#include "gui/port/port.h"
#include "gui/ugl/module/egl/egl.h"
#include "gui/ugl/module/gl/gl.h"
#include "sim/testkit/testkit.h"

namespace {

class PetitGL : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("petitgl-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        MemParams regions{0x10400000, 0x00800000, 0x11000000, 0x01000000};
        ASSERT_EQ(MEM_Initialize(&regions), 0);
        display_ = ueglGetDisplay(UEGL_DEFAULT_DISPLAY);
        ASSERT_NE(display_, nullptr);
        ASSERT_EQ(ueglInitialize(display_, nullptr, nullptr), UEGL_TRUE);
        glGetError();
    }
    void TearDown() override {
        // The one GL context keeps its switches for the next one made in the process: the
        // scissor goes off again, as a case finds it in a process of its own.
        if (context_ != nullptr) glDisable(GL_SCISSOR_TEST);
        if (surface_ != nullptr) ueglDestroySurface(display_, surface_);
        if (context_ != nullptr) ueglDestroyContext(display_, context_);
        ueglTerminate(display_);
        if (MEM_IsMapped()) MEM_Terminate();
    }

    // A context and a window surface of that size.
    void open(int32_t width, int32_t height) {
        UEGLConfig config = nullptr;
        UEGLint count = 0;
        ASSERT_EQ(ueglGetConfigs(display_, &config, 1, &count), UEGL_TRUE);
        context_ = ueglCreateContext(display_, config, nullptr, nullptr);
        ASSERT_NE(context_, nullptr);
        const UEGLint attributes[] = {UEGL_WIDTH, width, UEGL_HEIGHT, height, UEGL_NONE};
        surface_ = ueglCreateWindowSurface(display_, config, nullptr, attributes);
        ASSERT_NE(surface_, nullptr);
        ASSERT_EQ(ueglMakeCurrent(display_, surface_, surface_, context_), UEGL_TRUE);
    }

    UEGLDisplay display_ = nullptr;
    UEGLContext context_ = nullptr;
    UEGLSurface surface_ = nullptr;
};

TEST_F(PetitGL, TheRendererNamesItselfAndAnUnknownNameIsAnEnumError) {
    EXPECT_STREQ(reinterpret_cast<const char*>(glGetString(GL_RENDERER)), "PetitGL");
    EXPECT_STREQ(reinterpret_cast<const char*>(glGetString(GL_VENDOR)), "Qiru Corporation");
    EXPECT_STREQ(reinterpret_cast<const char*>(glGetString(GL_VERSION)), "2.3");
    EXPECT_STREQ(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), "");
    EXPECT_EQ(glGetString(0), nullptr);
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    // Two errors in a row: the first is kept.
    glViewport(0, 0, -1, 1);
    glGetString(7);
    EXPECT_EQ(glGetError(), GL_INVALID_VALUE);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    EXPECT_STREQ(ueglQueryString(display_, UEGL_VENDOR), "qiru vgx");
    EXPECT_EQ(ueglQueryString(display_, 0x403), nullptr);
    EXPECT_EQ(ueglGetError(), UEGL_BAD_PARAMETER);
    EXPECT_EQ(ueglGetError(), UEGL_SUCCESS);
}

TEST_F(PetitGL, TheClearColourPacksToRgba4444AndFillsTheScissorBox) {
    open(640, 480);
    glClearColorx(0x10000, 0x8000, 0, 0x10000);
    EXPECT_EQ(g_uglContext.clearColor, 0xF80F);
    uint16_t* off = MEM_OffScrAddr();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(off[0], 0xF80F);
    EXPECT_EQ(off[640 * 480 - 1], 0xF80F);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    // The scissor box counts rows from the bottom: (10, 20) of 4 x 2 is rows 458-459.
    glClearColorx(0, 0, 0x10000, 0x10000);
    glScissor(10, 20, 4, 2);
    glEnable(GL_SCISSOR_TEST);
    glClear(0x4001);
    EXPECT_EQ(glGetError(), GL_INVALID_VALUE);
    EXPECT_EQ(off[458 * 640 + 10], 0x00FF);
    EXPECT_EQ(off[459 * 640 + 13], 0x00FF);
    EXPECT_EQ(off[457 * 640 + 10], 0xF80F);
    EXPECT_EQ(off[458 * 640 + 14], 0xF80F);
    glClear(GL_DEPTH_BUFFER_BIT);  // no depth buffer: nothing
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(PetitGL, TheSwapPresentsTheDirtyRectanglesOrTheWholeTarget) {
    open(640, 480);
    uint16_t* on = MEM_OnScrAddr();
    uint16_t* off = MEM_OffScrAddr();
    std::fill(off, off + 640 * 480, 0x1234);
    std::fill(on, on + 640 * 480, 0);
    QvRectPool_reset();
    QvRegion* region = QvRegion_create();
    QvRegion_setBounds(region, 640, 480);
    QvRegion_addRect(region, 32, 64, 32, 32);
    uglSetDirtyRegion(region);
    ASSERT_EQ(ueglSwapBuffers(display_, surface_), UEGL_TRUE);
    EXPECT_EQ(on[64 * 640 + 32], 0x1234);
    EXPECT_EQ(on[95 * 640 + 63], 0x1234);
    EXPECT_EQ(on[96 * 640 + 32], 0);
    EXPECT_EQ(on[64 * 640 + 64], 0);
    EXPECT_EQ(on[0], 0);
    // The list is forgotten: the next swap presents everything.
    ASSERT_EQ(ueglSwapBuffers(display_, surface_), UEGL_TRUE);
    EXPECT_EQ(on[0], 0x1234);
    QvRegion_destroy(region);
    EXPECT_EQ(ueglSwapBuffers(display_, nullptr), UEGL_FALSE);
    EXPECT_EQ(ueglGetError(), UEGL_BAD_SURFACE);
}

TEST_F(PetitGL, OneSurfaceAndOneContextAtATime) {
    open(4000, 10);
    UEGLint width = 0, height = 0;
    ASSERT_EQ(ueglQuerySurface(display_, surface_, UEGL_WIDTH, &width), UEGL_TRUE);
    ASSERT_EQ(ueglQuerySurface(display_, surface_, UEGL_HEIGHT, &height), UEGL_TRUE);
    EXPECT_EQ(width, 2048);
    EXPECT_EQ(height, 10);
    UEGLConfig config = nullptr;
    UEGLint count = 0;
    ueglGetConfigs(display_, &config, 1, &count);
    // The second surface is refused before the display is looked at.
    EXPECT_EQ(ueglCreateWindowSurface(reinterpret_cast<UEGLDisplay>(0x1), config, nullptr, nullptr), nullptr);
    EXPECT_EQ(ueglGetError(), UEGL_NOT_SUPPORTED);
    EXPECT_EQ(ueglCreateContext(display_, config, nullptr, nullptr), nullptr);
    EXPECT_EQ(ueglGetError(), UEGL_NOT_SUPPORTED);
    EXPECT_EQ(ueglCreatePbufferSurface(display_, config, nullptr), nullptr);
    EXPECT_EQ(ueglGetError(), UEGL_NOT_SUPPORTED);
    void* pixels = nullptr;
    ASSERT_EQ(ueglQuerySurfacePointer(nullptr, nullptr, UEGL_SURFACE_PIXELS, &pixels), UEGL_TRUE);
    EXPECT_EQ(pixels, MEM_OffScrAddr());
    ASSERT_EQ(ueglQuerySurfacePointer(nullptr, nullptr, UEGL_SURFACE_ROW_STEP, &pixels), UEGL_TRUE);
    EXPECT_EQ(reinterpret_cast<intptr_t>(pixels), -4096);
}

TEST_F(PetitGL, ATargetLargerThanAScreenBufferHasNoPixels) {
    open(2048, 2048);  // 8 MiB: it would run over the on-screen buffer's neighbour
    EXPECT_EQ(glGetError(), GL_OUT_OF_MEMORY);
    void* pixels = nullptr;
    EXPECT_EQ(ueglQuerySurfacePointer(nullptr, nullptr, UEGL_SURFACE_PIXELS, &pixels), UEGL_FALSE);
    MEM_OnScrAddr()[0] = 0x5555;
    glClear(GL_COLOR_BUFFER_BIT);  // draws nothing
    ueglSwapBuffers(display_, surface_);
    EXPECT_EQ(MEM_OnScrAddr()[0], 0x5555);
}

TEST_F(PetitGL, ConfigurationsAreChosenByTheirAttributes) {
    struct Case {
        std::vector<UEGLint> attributes;
        UEGLBoolean result;
        UEGLint count;
        UEGLint error;
    };
    const Case cases[] = {
        {{0x500, 32, UEGL_NONE}, UEGL_TRUE, 0, UEGL_SUCCESS},
        {{0x500, 16, 0x501, 4, 0x506, 405, 0x513, 1, UEGL_NONE}, UEGL_TRUE, 1, UEGL_SUCCESS},
        {{0x506, 404, UEGL_NONE}, UEGL_TRUE, 0, UEGL_SUCCESS},
        {{0x505, 0, UEGL_NONE}, UEGL_FALSE, -1, UEGL_NOT_SUPPORTED},
        {{0x518, 0, UEGL_NONE}, UEGL_FALSE, -1, UEGL_BAD_ATTRIBUTE},
    };
    for (const Case& c : cases) {
        UEGLConfig config = nullptr;
        UEGLint count = -1;
        EXPECT_EQ(ueglChooseConfig(display_, c.attributes.data(), &config, 1, &count), c.result);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(ueglGetError(), c.error);
    }
    EXPECT_EQ(ueglChooseConfig(display_, nullptr, nullptr, 1, nullptr), UEGL_FALSE);
    EXPECT_EQ(ueglGetError(), UEGL_BAD_PARAMETER);
    EXPECT_EQ(ueglInitialize(nullptr, nullptr, nullptr), UEGL_FALSE);
    EXPECT_EQ(ueglGetError(), UEGL_BAD_DISPLAY);
}

}  // namespace
