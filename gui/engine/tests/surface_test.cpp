// Surfaces, textures, the camera and the pixel utilities.
#include "gui/engine/tests/engine_fixture.h"

namespace enginetest {
namespace {

using Surface = Engine;

// Pins the result codes of the surface size check and the default pixel format. In the codes
// listed here, 0x80f11xxx refuses a width and 0x80f12xxx a height, with a last digit of 0 for a
// zero side and 1 for a side that is not a multiple the format accepts. Format 6 is stricter about
// width than evenness: 642 is refused and 644 passes.
TEST_F(Surface, SurfaceSizesAreCheckedForZeroAndOddSides) {
    struct Case {
        int32_t w, h, format, expected;
    };
    const Case cases[] = {
        {640, 480, 13, 0},
        {642, 480, 6, static_cast<int32_t>(0x80f11001u)},
        {0, 480, 13, static_cast<int32_t>(0x80f11000u)},
        {641, 480, 13, static_cast<int32_t>(0x80f11001u)},
        {640, 0, 13, static_cast<int32_t>(0x80f12000u)},
        {640, 479, 13, static_cast<int32_t>(0x80f12001u)},
        {644, 480, 6, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(QvEngine_checkSurfaceSize(c.w, c.h, c.format), c.expected) << c.w << "x" << c.h;
    EXPECT_EQ(QvEngine_defaultPixelFormat(), 13);
}

// A refused context stays usable: `second` is turned down twice while `first` holds the surface,
// then opens at 320 x 240 once `first` is destroyed.
TEST_F(Surface, OnlyOneSurfaceExistsAtATime) {
    QvRenderContext first{}, second{};
    ASSERT_EQ(QvRenderContext_createWindow(&first, 640, 480, nullptr, nullptr), 0);
    EXPECT_EQ(QvRenderContext_createWindow(&second, 640, 480, nullptr, nullptr), QV_ERR_FAILED);
    // The size is checked before the one-surface rule, so an odd width reports a bad argument even
    // though a surface already exists.
    EXPECT_EQ(QvRenderContext_createWindow(&second, 641, 480, nullptr, nullptr), QV_ERR_ARGUMENT);
    QvRenderContext_destroy(&first);
    ASSERT_EQ(QvRenderContext_createWindow(&second, 320, 240, nullptr, nullptr), 0);
    int32_t w = 0, h = 0;
    QvRenderContext_getSize(&second, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    QvRenderContext_destroy(&second);
}

// A pixmap surface takes the window surface's size checks and one-surface rule; the display
// layer has no surfaces over caller memory, so a good request still fails, leaving nothing
// behind.
TEST_F(Surface, APixmapSurfaceIsCheckedLikeAWindowAndFailsWithoutADisplayForIt) {
    std::vector<uint16_t> buffer(640 * 480);
    struct Case {
        int32_t mode, w, h;
        bool buffer;
        int32_t expected;
    };
    // Modes 0 and 1 need a buffer and a good size, and report an argument error otherwise. Mode 2
    // fails before either is looked at: its last case has zero width and no buffer, yet gets the
    // plain failure code.
    const Case cases[] = {
        {0, 640, 480, false, QV_ERR_ARGUMENT}, {0, 0, 480, true, QV_ERR_ARGUMENT},  {0, 641, 480, true, QV_ERR_ARGUMENT},
        {0, 640, 0, true, QV_ERR_ARGUMENT},    {0, 640, 480, true, QV_ERR_FAILED},  {1, 640, 480, false, QV_ERR_ARGUMENT},
        {1, 640, 480, true, QV_ERR_FAILED},    {2, 640, 480, true, QV_ERR_FAILED},  {2, 0, 480, false, QV_ERR_FAILED},
    };
    for (const Case& c : cases) {
        QvRenderContext pixmap{};
        EXPECT_EQ(QvRenderContext_createPixmap(&pixmap, c.w, c.h, nullptr, nullptr, c.mode, c.buffer ? buffer.data() : nullptr),
                  c.expected)
            << "mode " << c.mode << " " << c.w << "x" << c.h;
        // Checked after each case, because a surface left behind by one failure would make the
        // later ones fail for the wrong reason.
        EXPECT_EQ(QvSurface_count(), 0);
    }
    QvRenderContext window{}, pixmap{};
    ASSERT_EQ(QvRenderContext_createWindow(&window, 640, 480, nullptr, nullptr), 0);
    // With a window open the good request gets the same code as without one, so the count below is
    // what shows that the live window's surface was left alone.
    EXPECT_EQ(QvRenderContext_createPixmap(&pixmap, 640, 480, nullptr, nullptr, 0, buffer.data()), QV_ERR_FAILED);
    EXPECT_EQ(QvSurface_count(), 1);
    QvRenderContext_destroy(&window);
}

// Walks one camera through its argument checks, its default view and its begin and end states.
// Angles and distances are 16.16 fixed point: 0xB40000 is 180 degrees, 0x200000 is 32, the default
// field of view 0x21C000 is 33.75, and 0x7D00000 is 2000.
TEST_F(Surface, TheCameraRefusesAStraightAngleAndALookAtItsOwnEye) {
    QvRenderContext c{};
    ASSERT_EQ(QvRenderContext_createWindow(&c, 640, 480, nullptr, nullptr), 0);
    QvCamera& camera = c.camera;
    EXPECT_EQ(camera.fov, 0x21C000);
    EXPECT_EQ(QvCamera_setPerspective(&camera, 0xB40000, 0, 6553, 0x7D00000), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvCamera_setPerspective(&camera, 0x200000, -1, 6553, 0x7D00000), QV_ERR_ARGUMENT);
    // Equal near and far distances leave no depth range to project into.
    EXPECT_EQ(QvCamera_setPerspective(&camera, 0x200000, 0, 10, 10), QV_ERR_ARGUMENT);
    QvVec3 eye = camera.eye;
    // The centre is a copy of the camera's own eye, and the null eye passed next stands for that
    // same eye, so there is no direction to look in.
    QvVec3 centre{eye.x, eye.y, eye.z};
    EXPECT_EQ(QvCamera_lookAt(&camera, nullptr, &centre, nullptr), QV_ERR_ARGUMENT);
    // The refused call must not have stored its centre.
    EXPECT_EQ(camera.centre.z, 0);
    QvVec3 zero{0, 0, 0};
    EXPECT_EQ(QvCamera_lookAt(&camera, nullptr, nullptr, &zero), QV_ERR_ARGUMENT);
    // The default view puts the origin at the surface's centre; a node placed by screen
    // coordinates projects back to them.
    QvRenderNode n{};
    ASSERT_EQ(QvRenderNode_initEntity(&n), 0);
    int32_t x = 0, y = 0, depth = 0;
    ASSERT_EQ(QvRenderNode_projectOrigin(&n, &camera, &x, &y, &depth), 0);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    // Placement takes 16.16 screen coordinates, hence the shifts, while projection returns whole
    // pixels.
    ASSERT_EQ(QvRenderContext_placeNode(&c, &n, 100 << 16, 380 << 16), 0);
    ASSERT_EQ(QvRenderNode_projectOrigin(&n, &camera, &x, &y, &depth), 0);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 380);
    // A second camera cannot begin while one is active.
    ASSERT_EQ(QvCamera_begin(&camera), 0);
    // The copy is made after the begin, so it carries the active camera's field values and must
    // still be refused.
    QvCamera other = camera;
    EXPECT_EQ(QvCamera_begin(&other), QV_ERR_CAMERA_ACTIVE);
    // An active camera cannot be unbound; it has to be ended first. Drawing a background has the
    // opposite need and is refused once the camera has ended.
    EXPECT_EQ(QvCamera_unbind(&camera), QV_ERR_FAILED);
    EXPECT_EQ(QvCamera_end(&camera), 0);
    EXPECT_EQ(QvCamera_drawBackground(&camera, nullptr, 0), QV_ERR_CAMERA_INACTIVE);
    QvRenderNode_termEntity(&n);
    QvRenderContext_destroy(&c);
}

// Covers storage sizes, texture coordinates and the lock that pixel writes need. A width of 100 is
// stored as 128, so the image covers 100 / 128 = 0.78125 of it, which is 0xC800 in 16.16; the
// height of 60 is kept, giving a full 0x10000.
TEST_F(Surface, TextureStorageIsAPowerOfTwoWide) {
    QvTextureSurface t{};
    ASSERT_EQ(QvTextureSurface_create(&t, 100, 60, QV_FORMAT_RGBA4444), 0);
    EXPECT_EQ(t.image->storageWidth, 128u);
    EXPECT_EQ(t.image->storageHeight, 60u);  // PetitGL keeps heights
    int32_t origin[2], extent[2];
    ASSERT_EQ(QvTextureSurface_getTexCoords(&t, origin, extent), 0);
    EXPECT_EQ(extent[0], 0xC800);
    EXPECT_EQ(extent[1], 0x10000);
    EXPECT_EQ(QvTextureSurface_create(&t, 0, 60, 13), QV_ERR_ARGUMENT);
    QvTextureSurface u{};
    ASSERT_EQ(QvTextureSurface_create(&u, 4, 2, QV_FORMAT_RGBA4444), 0);
    const uint16_t rows[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // The source stride of 8 is in bytes, four 16-bit pixels, and the width and height are in
    // sixteenths of a pixel, hence the shifts by 4.
    EXPECT_EQ(QvTextureSurface_writePixels(&u, 0, 0, 8, 13, rows, 4 << 4, 2 << 4), QV_ERR_NOT_LOCKED);
    ASSERT_EQ(QvSurface_lockBits(&u.base), 0);
    // The lock does not nest: a second one is refused rather than counted.
    EXPECT_EQ(QvSurface_lockBits(&u.base), QV_ERR_SURFACE_BUSY);
    EXPECT_EQ(QvTextureSurface_writePixels(&u, 0, 0, 8, 9, rows, 4 << 4, 2 << 4), QV_ERR_FORMAT);
    // Written past its right edge: the write is clipped.
    ASSERT_EQ(QvTextureSurface_writePixels(&u, 2, 0, 8, 13, rows, 4 << 4, 2 << 4), 0);
    QvSurface_unlockBits(&u.base);
    int32_t stride = 0;
    const uint16_t* p = QvTextureSurface_rows(&u, &stride);
    EXPECT_EQ(stride, 8);
    // Writing at x = 2 into a width of 4 leaves room for two pixels of each source row, 1 and 2,
    // then 5 and 6. The stride of 8 bytes puts the second row at p[4].
    EXPECT_EQ(p[2], 1);
    EXPECT_EQ(p[3], 2);
    EXPECT_EQ(p[4 + 2], 5);
    QvTextureSurface_release(&u);
    QvTextureSurface_release(&t);
}

// A texture can be deleted only while its owner's window is open. Releasing it under another
// owner's window queues the request, and opening the right window runs the callback; the number
// passed to the release comes back as result[1].
TEST_F(Surface, ATextureOfAContextThatIsNotCurrentIsDeletedWhenItsWindowOpens) {
    struct Seen {
        int calls = 0;
        int32_t value = 0;
    } seen;
    int owner_a = 0, owner_b = 0;
    uint32_t name = 5;
    // The lambda captures nothing so that it can convert to a plain callback, and it reaches the
    // counters through `user`. `seen` must outlive the queued request, since the call comes later,
    // from opening the window of owner_b.
    QvTextureCallback callback = [](const int32_t result[2], void* user, void*, void*) {
        auto* s = static_cast<Seen*>(user);
        ++s->calls;
        s->value = result[1];
    };
    ASSERT_EQ(QvEngine_openTextureWindow(&owner_a), 0);
    ASSERT_EQ(QvEngine_releaseTexture(&name, 42, &owner_b, callback, &seen, nullptr), 0);
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(QvEngine_pendingTextureCount(), 1);
    ASSERT_EQ(QvEngine_closeTextureWindow(), 0);
    EXPECT_EQ(QvEngine_closeTextureWindow(), QV_ERR_STATE);
    ASSERT_EQ(QvEngine_openTextureWindow(&owner_b), 0);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.value, 42);
    EXPECT_EQ(QvEngine_pendingTextureCount(), 0);
    // Its own context's texture goes at once.
    ASSERT_EQ(QvEngine_releaseTexture(&name, 7, &owner_b, callback, &seen, nullptr), 0);
    EXPECT_EQ(seen.calls, 2);
    QvEngine_closeTextureWindow();
    // With no window open and no owner given, the request cannot be queued for anyone and fails;
    // an upload without a window is a state error.
    EXPECT_EQ(QvEngine_releaseTexture(&name, 7, nullptr, callback, &seen, nullptr), QV_ERR_FAILED);
    EXPECT_EQ(QvEngine_uploadTexture(&name, 4, 4, 13, nullptr, nullptr), QV_ERR_STATE);
}

TEST_F(Surface, ColoursConvert) {
    EXPECT_EQ(QvEngine_rgbToYcc(0xFFFFFF), (235u << 16) | (128u << 8) | 128u);
    EXPECT_EQ(QvEngine_rgbToYcc(0x000000), (16u << 16) | (128u << 8) | 128u);
    // Red 0xFF keeps five bits as 0xF800 and green 0x80 keeps six as 32 << 5 = 0x400, which add up
    // to 0xFC00.
    EXPECT_EQ(QvEngine_rgbTo565(0xFF8000), 0xFC00);
    const uint8_t bytes[4] = {255, 0, 128, 1};
    int32_t c[4];
    QvEngine_bytesToColor(bytes, c);
    // Byte 255 maps to exactly 1.0 in 16.16, not 255 / 256, and the way back must restore each
    // byte, small ones such as 1 included.
    EXPECT_EQ(c[0], 0x10000);
    EXPECT_EQ(c[1], 0);
    uint8_t back[4];
    QvEngine_colorToBytes(c, back);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(bytes, bytes + 4));
    EXPECT_EQ(QvEngine_colorToArgb(bytes), 0x01FF0080u);
    QvRectXYWH a{0, 0, 0, 0}, b{10, 20, 30, 40}, empty{1, 1, 0, 5};
    QvEngine_unionRect(&a, &b);
    // An empty rectangle adds nothing to a union. Had `a` counted as a point at 0, 0, the width
    // would be 40 instead of 30.
    EXPECT_EQ(a.width, 30);
    QvRectXYWH d{0, 0, 5, 5};
    QvEngine_unionRect(&a, &d);
    EXPECT_EQ(a.x, 0);
    // The union with `d` runs from 0 to the bottom of `b`, 20 + 40 = 60.
    EXPECT_EQ(a.height, 60);
    QvEngine_unionRect(&a, &empty);
    EXPECT_EQ(a.width, 40);
    // There are 16 units to a pixel and the division goes toward 0; an arithmetic shift would turn
    // -17 into -2.
    EXPECT_EQ(qvPixelsFromUnits(-17), -1);
    EXPECT_EQ(qvUnitsFromPixels(3), 48);
    const uint16_t opaque[3] = {0x123F, 0xFFFF, 0x000F};
    // The opacity of a 4444 pixel is its lowest four bits, so 0x000F is opaque black and 0x1230
    // below is clear.
    EXPECT_EQ(qvHasTransparency(opaque, 3, 1, 13), 0);
    const uint16_t clear[2] = {0x123F, 0x1230};
    EXPECT_EQ(qvHasTransparency(clear, 2, 1, 13), 1);
    EXPECT_EQ(QvEngine_propertyRecordSize(0x01 | 0x02 | 0x04), 12u + 16 + 12);
    // The low three bits are the same as in the line above, but adding 0x08 shrinks the record
    // from 40 bytes to 20, so the size is not a plain sum over the flags.
    EXPECT_EQ(QvEngine_propertyRecordSize(0x08 | 0x01 | 0x06), 8u + 12);
    EXPECT_EQ(QvEngine_propertyRecordSize(0x10 | 0x400000 | 0x80000), 4u + 64 + 36);
}

TEST_F(Surface, PixelFormatsMapToTheRenderersEnumerants) {
    struct Case {
        int32_t format, internal, pixelFormat, pixelType, opaque;
    };
    const Case cases[] = {{1, 0x8058, 0x80E1, 0x8367, 1}, {7, 0x8058, 0x80E1, 0x8367, 0}, {6, 0x80C6, 0x1900, 0x8033, 0},
                          {13, 0x8056, 0x1908, 0x1403, 1}, {12, -1, -1, -1, -1}, {99, -1, -1, -1, -1}};
    for (const Case& c : cases) {
        // The outputs start at 0 so that the unknown formats 12 and 99 show that -1 is really
        // written to all four.
        int32_t i = 0, f = 0, t = 0, o = 0;
        QvEngine_getPixelFormat(c.format, &i, &f, &t, &o);
        EXPECT_EQ(i, c.internal) << c.format;
        EXPECT_EQ(f, c.pixelFormat) << c.format;
        EXPECT_EQ(t, c.pixelType) << c.format;
        EXPECT_EQ(o, c.opaque) << c.format;
    }
    EXPECT_EQ(qvBitmapFormat(144), 13);
    EXPECT_EQ(qvBitmapFormat(10), 6);
    EXPECT_EQ(qvTextImageFormat(2), 13);
    EXPECT_EQ(QvEngine_isPetitGL(), 1);
}

// The camera of a surface as wide as a screen record can ask for (up to 65534 pixels) has
// the aspect width / height without overflowing on the way.
TEST_F(Surface, TheCameraOfAVeryWideSurfaceHasItsAspect) {
    // Both wide cases overflow 32 bits if the width is shifted first: 40000 << 16 is 2621440000.
    // The quotient still fits, as 65534 / 2 = 32767 is 0x7FFF0000.
    for (auto [w, h] : {std::pair{40000, 480}, std::pair{65534, 2}, std::pair{640, 480}}) {
        QvRenderContext c{};
        ASSERT_EQ(QvRenderContext_createWindow(&c, w, h, nullptr, nullptr), 0) << w << " x " << h;
        EXPECT_EQ(c.camera.aspect, static_cast<int32_t>((static_cast<int64_t>(w) << 16) / h)) << w << " x " << h;
        EXPECT_EQ(QvCamera_setPerspective(&c.camera, 0x21C000, 0, 6553, 0x7D00000), 0);
        QvRenderContext_destroy(&c);
    }
}

// A node placed on a pixel projects back to it wherever the pixel lies, off the surface's
// left and bottom edges too (rounding to the nearest pixel does not go toward 0).
TEST_F(Surface, ANodePlacedOffTheSurfaceProjectsBackToItsPixel) {
    QvRenderContext c{};
    ASSERT_EQ(QvRenderContext_createWindow(&c, 640, 480, nullptr, nullptr), 0);
    QvRenderNode n{};
    ASSERT_EQ(QvRenderNode_initEntity(&n), 0);
    const int32_t points[][2] = {{-1, -1}, {-3, 240}, {320, -2}, {0, 0}, {639, 479}, {641, 481}, {-40, -30}};
    for (const auto& p : points) {
        // Multiplies instead of shifting because some coordinates are negative. The node is
        // reused, so each placement must fully replace the last. For -1, adding a half and cutting
        // toward 0 would give 0.
        ASSERT_EQ(QvRenderContext_placeNode(&c, &n, p[0] * 65536, p[1] * 65536), 0);
        int32_t x = 0, y = 0, depth = 0;
        ASSERT_EQ(QvRenderNode_projectOrigin(&n, &c.camera, &x, &y, &depth), 0);
        EXPECT_EQ(x, p[0]) << p[0] << ", " << p[1];
        EXPECT_EQ(y, p[1]) << p[0] << ", " << p[1];
        // Projection also leaves its result in the node, and it must agree with the returned
        // pixel.
        EXPECT_EQ(n.projectedX, p[0]);
        EXPECT_EQ(n.projectedY, p[1]);
    }
    QvRenderNode_termEntity(&n);
    QvRenderContext_destroy(&c);
}

// A texture surface over the caller's bottom-up rows (negative stride): the image's last row
// is the buffer's first, so a write that reaches it repeats its last column but has no row
// after it to repeat the last row into, and nothing is written before the buffer.
TEST_F(Surface, AWriteOverCallerBottomUpRowsStaysInsideTheCallersBuffer) {
    // Four rows of storage for an image of three: the spare row at the end shows whether a write
    // strays past the image.
    std::vector<uint16_t> storage(4 * 4, 0);
    QvTextureSurface t{};
    ASSERT_EQ(QvTextureSurface_createOver(&t, storage.data(), -8, 4, 4, 3, 3, QV_FORMAT_RGBA4444), 0);
    ASSERT_EQ(QvSurface_lockBits(&t.base), 0);
    // The fourth column of the source is 0, so the doubled 9, 6 and 3 expected below can come only
    // from repeating the last column.
    const uint16_t rows[3][4] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
    ASSERT_EQ(QvTextureSurface_writePixels(&t, 0, 0, 8, QV_FORMAT_RGBA4444, rows, 3 << 4, 3 << 4), 0);
    QvSurface_unlockBits(&t.base);
    using Rows = std::vector<uint16_t>;
    EXPECT_EQ(Rows(storage.begin(), storage.begin() + 12), (Rows{7, 8, 9, 9, 4, 5, 6, 6, 1, 2, 3, 3}));
    EXPECT_EQ(Rows(storage.begin() + 12, storage.end()), (Rows{0, 0, 0, 0}));
    QvTextureSurface_release(&t);
}

}  // namespace
}  // namespace enginetest
