// Surfaces, textures and the camera of the engine's render contexts: the surface class over
// PetitGL's display layer (a window surface, one at a time), texture surfaces (images in
// arena memory that stand for renderer textures), the deferred deletion of textures of a
// context that is not current, the camera with its projection and view matrices, the pixel
// formats and their conversions, colour utilities and the text-image requests that the
// movie player hands to the message registry.
//
// Application task only.
#pragma once

#include <cstdint>

#include "gui/base/qv_math.h"
#include "gui/ugl/module/egl/egl.h"

// ---- result codes ------------------------------------------------------------------------------------

constexpr int32_t QV_ERR_WIDTH_ZERO = static_cast<int32_t>(0x80f11000u);
constexpr int32_t QV_ERR_WIDTH_ODD = static_cast<int32_t>(0x80f11001u);
constexpr int32_t QV_ERR_HEIGHT_ZERO = static_cast<int32_t>(0x80f12000u);
constexpr int32_t QV_ERR_HEIGHT_ODD = static_cast<int32_t>(0x80f12001u);
constexpr int32_t QV_ERR_FORMAT = static_cast<int32_t>(0x80f90000u);
constexpr int32_t QV_ERR_NOT_LOCKED = static_cast<int32_t>(0x80f90100u);
constexpr int32_t QV_ERR_SURFACE_BUSY = static_cast<int32_t>(0x80f90200u);
constexpr int32_t QV_ERR_SURFACE_NOT_FREE = static_cast<int32_t>(0x80f90201u);
constexpr int32_t QV_ERR_CAMERA_ACTIVE = static_cast<int32_t>(0x80fa0000u);
constexpr int32_t QV_ERR_CAMERA_INACTIVE = static_cast<int32_t>(0x80fa0001u);

// ---- surfaces ----------------------------------------------------------------------------------------

struct QvSurface;
constexpr uint32_t QV_SURFACE_TAG = 0x51560001;

// The nine operations of a surface class, then its pixel access.
struct QvSurfaceClass {
    uint32_t tag;
    int32_t (*isFree)(QvSurface* surface);
    int32_t (*lock)(QvSurface* surface);
    int32_t (*unlock)(QvSurface* surface);
    int32_t (*query)(QvSurface* surface);
    int32_t (*makeCurrent)(QvSurface* surface);
    int32_t (*releaseCurrent)(QvSurface* surface);
    int32_t (*spare)(QvSurface* surface);
    int32_t (*bind)(QvSurface* surface);
    int32_t (*unbind)(QvSurface* surface);
    void* (*getPixels)(QvSurface* surface);
    void* (*getOrigin)(QvSurface* surface);
    int32_t (*getBytesPerRow)(QvSurface* surface);
    int32_t (*getGapSize)(QvSurface* surface);
};

constexpr uint8_t QV_SURFACE_NATIVE_WINDOW = 0x02;
constexpr uint8_t QV_SURFACE_WINDOW_DISPLAY = 0x04;
constexpr uint8_t QV_SURFACE_FRAME_OPEN = 0x08;
constexpr uint8_t QV_SURFACE_PRESENT = 0x10;

constexpr uint8_t QV_SURFACE_FREE = 0;
constexpr uint8_t QV_SURFACE_LOCKED = 1;
constexpr uint8_t QV_SURFACE_CURRENT = 2;
constexpr uint8_t QV_SURFACE_BOUND = 3;

struct QvSurface {
    const QvSurfaceClass* cls;
    uint8_t flags;
    uint8_t format;
    int32_t width, height;
    int32_t x, y;  // screen position
    uint8_t state;
    uint8_t lockedFrom;  // the state a lock came from (free, or current while a pass draws)
    UEGLSurface rendererSurface;
    UEGLDisplay rendererDisplay;
    UEGLContext rendererContext;
    UEGLConfig rendererConfig;
    void* window;
    void* display;
    void* nativeBuffer;
};

int32_t QvSurface_bindOps(QvSurface* surface, const QvSurfaceClass* cls, UEGLDisplay display, UEGLSurface renderer);
int32_t QvSurface_attach(QvSurface** target, QvSurface* surface);
void QvSurface_detach(QvSurface** target);
int32_t QvSurface_lockBits(QvSurface* surface);
int32_t QvSurface_unlockBits(QvSurface* surface);
int32_t QvSurface_unlockBits_DEFAULT(QvSurface* surface);
void* QvSurface_getPixels_DEFAULT(QvSurface* surface);
void* QvSurface_getOrigin_DEFAULT(QvSurface* surface);
int32_t QvSurface_getBytesPerRow_DEFAULT(QvSurface* surface);
int32_t QvSurface_getGapSize_DEFAULT(QvSurface* surface);
int32_t QvSurface_destroyRenderer(QvSurface* surface);
int32_t QvSurface_setRendererSurface(QvSurface* surface, UEGLSurface handle);

// The window surface of a render context (one surface exists at a time).
int32_t QvSurface_createWindow(QvSurface* surface, int32_t width, int32_t height, void* window, void* display);
int32_t QvSurface_createPixmap(QvSurface* surface, int32_t width, int32_t height, void* window, void* display,
                               int32_t mode, void* buffer);
void QvSurface_destroy(QvSurface* surface);
int32_t QvSurface_recreateWindow(QvSurface* surface, int32_t width, int32_t height);
int32_t QvSurface_recreatePixmap(QvSurface* surface, int32_t width, int32_t height, int32_t mode, void* buffer);
int32_t QvSurface_makeCurrent(QvSurface* surface);
int32_t QvSurface_releaseCurrent(QvSurface* surface);
int32_t QvSurface_endFrame(QvSurface* surface);
int32_t QvSurface_setPresent(QvSurface* surface, int32_t on);
int32_t QvSurface_setWindow(QvSurface* surface, void* window, void* display);
int32_t QvSurface_getWindow(QvSurface* surface, void** window, void** display);
// The render pass's drawing of a layer: the current surface is locked for pixel access
// (nodes find it locked and draw into its pixels) and current again afterwards.
int32_t QvSurface_beginDrawing(QvSurface* surface);
int32_t QvSurface_endDrawing(QvSurface* surface);
// The hook of the engine that is called with the new size before a surface is re-created.
using QvSurfaceSizeHook = void (*)(int32_t width, int32_t height);
void QvSurface_setSizeHook(QvSurfaceSizeHook hook);
// The class table is filled when the engine starts.
void QvSurface_startup();
int32_t QvSurface_count();

// ---- textures -----------------------------------------------------------------------------------------

// A texture image: its 36-byte header in the target's layout, the pixels behind it when the
// image owns them.
struct QvTextureImage {
    uint8_t* pixels;
    uint32_t width, storageWidth;
    uint32_t height, storageHeight;
    uint8_t format;
    uint32_t lockCount;  // holders of the image; the last release frees it
    int32_t textureName;  // -1: not uploaded
    void* owner;          // the renderer context that holds the texture
    int32_t stride;       // bytes a row; negative for bottom-up caller rows
    uint8_t pixelLocked;
    uint8_t ownsPixels;
};

struct QvTextureSurface {
    QvSurface base;
    uint8_t format;
    uint32_t width, height;
    QvTextureImage* image;
    int32_t origin[2];  // texture coordinates, 16.16
    int32_t extent[2];
    int32_t rowBytes;
    uint8_t* pixels;
    int32_t textureName;
};

int32_t QvTextureSurface_create(QvTextureSurface* surface, uint32_t width, uint32_t height, uint8_t format);
int32_t QvTextureSurface_createOver(QvTextureSurface* surface, void* pixels, int32_t stride, uint32_t storageWidth,
                                    uint32_t storageHeight, uint32_t width, int32_t height, uint8_t format);
void QvTextureSurface_release(QvTextureSurface* surface);
int32_t QvTextureSurface_getTexCoords(const QvTextureSurface* surface, int32_t origin[2], int32_t extent[2]);
// Width and height in 28.4 units (the fraction is ignored); x and y pixels.
int32_t QvTextureSurface_writePixels(QvTextureSurface* surface, int32_t x, int32_t y, int32_t srcStride, uint8_t format,
                                     const void* src, int32_t width, int32_t height);
// The texture surface's pixel rows for drawing (stride in bytes), null when it has none.
const uint16_t* QvTextureSurface_rows(const QvTextureSurface* surface, int32_t* stride);
// The texture of an image whose renderer context is gone (the renderer was made anew): the
// old name is forgotten, not deleted, and the pixels are uploaded again when they had been;
// 0, or 0x80000000 when the upload fails.
int32_t QvTextureSurface_restore(QvTextureSurface* surface);
int32_t QvTexture_upload(QvTextureImage* image);
void QvTexture_discard(QvTextureImage* image);

using QvTextureCallback = void (*)(const int32_t result[2], void* user, void* argument, void* argument2);
int32_t QvEngine_uploadTexture(uint32_t* name, int32_t width, int32_t height, uint8_t format, const void* data,
                               void** owner);
int32_t QvEngine_updateTexture(uint32_t* name, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t format,
                               const void* data, void** owner);
int32_t QvEngine_releaseTexture(uint32_t* name, int32_t value, void* owner, QvTextureCallback callback, void* user,
                                void* argument);
int32_t QvEngine_openTextureWindow(void* context);
int32_t QvEngine_closeTextureWindow();
void QvEngine_dropPendingTextures();
int32_t QvEngine_pendingTextureCount();

// ---- camera -----------------------------------------------------------------------------------------

constexpr uint8_t QV_CAMERA_RECOMPUTE = 0x01;
constexpr uint8_t QV_CAMERA_TABLE = 0x04;
constexpr uint8_t QV_CAMERA_MATRIX = 0x08;

struct QvCamera {
    QvSurface* surface;
    uint8_t frameFlags;
    int32_t fov;     // 16.16 degrees, below 180
    int32_t aspect;  // 16.16; 0 = the surface's width / height
    int32_t nearZ, farZ;
    uint8_t external;  // the matrix is set from outside and not recomputed
    QvVec3 eye, centre, up;
    QvMat4 matrix;  // projection x view
    QvMat4 projection, view;
    const void* table;
};

int32_t QvCamera_bind(QvCamera* camera, QvSurface* surface);
int32_t QvCamera_unbind(QvCamera* camera);
int32_t QvCamera_begin(QvCamera* camera);
int32_t QvCamera_end(QvCamera* camera);
int32_t QvCamera_setPerspective(QvCamera* camera, int32_t fov, int32_t aspect, int32_t nearZ, int32_t farZ);
int32_t QvCamera_lookAt(QvCamera* camera, const QvVec3* eye, const QvVec3* centre, const QvVec3* up);
int32_t QvCamera_setDepthRange(QvCamera* camera, int32_t nearZ, int32_t farZ);
const QvMat4* QvCamera_getMatrix(const QvCamera* camera);
QvCamera* QvCamera_getActive();
int32_t QvCamera_loadViewMatrix(QvCamera* camera);
// Draws the texture over the whole surface (with PetitGL: its texels into the current
// rectangle of the off-screen buffer, blended over what is there).
int32_t QvCamera_drawBackground(QvCamera* camera, QvTextureSurface* texture, uint32_t options);
void QvCamera_setDefaults(QvCamera* camera);
int32_t QvCamera_computeMatrices(QvCamera* camera);
int32_t QvCamera_setMatrix(QvCamera* camera, const int32_t m[16]);
int32_t QvCamera_setTable(QvCamera* camera, const void* table);
// The drawing rectangle (surface pixels, top-down) the background is limited to.
void QvCamera_setDrawRect(int32_t x, int32_t y, int32_t width, int32_t height);

// ---- pixel formats and utilities ----------------------------------------------------------------------

constexpr uint8_t QV_FORMAT_RGBA4444 = 13;

int32_t QvEngine_getPixelFormat(int32_t format, int32_t* internal, int32_t* pixelFormat, int32_t* pixelType,
                                int32_t* opaque);
int32_t QvEngine_isPetitGL();
int32_t QvEngine_isOtherRenderer();
int32_t QvEngine_checkSurfaceSize(int32_t width, int32_t height, int32_t format);
int32_t QvEngine_defaultPixelFormat();
void QvEngine_colorToBytes(const int32_t colour[4], uint8_t bytes[4]);
void QvEngine_bytesToColor(const uint8_t bytes[4], int32_t colour[4]);
uint32_t QvEngine_colorToArgb(const uint8_t rgba[4]);
uint32_t QvEngine_rgbToYcc(uint32_t rgb);  // 0xRRGGBB -> Y << 16 | Cb << 8 | Cr
uint16_t QvEngine_rgbTo565(uint32_t rgb);
void QvEngine_setColorEntry(uint32_t index, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
uint32_t QvEngine_getColorEntry(uint32_t index);
const uint32_t* QvEngine_getColorTable();
struct QvRectXYWH {
    int32_t x, y, width, height;
};
void QvEngine_unionRect(QvRectXYWH* a, const QvRectXYWH* b);
uint32_t QvEngine_propertyRecordSize(uint32_t flags);

uint32_t qvBytesPerPixel(uint8_t format);
uint32_t qvBitsPerPixel(uint8_t format);
uint32_t qvRowBytes(uint8_t format, uint32_t width);
bool qvIsDefaultFormat(uint8_t format);
int32_t qvHasTransparency(const void* pixels, uint32_t width, uint32_t height, uint8_t format);
uint8_t qvBitmapFormat(uint32_t movieFormat);
uint8_t qvTextImageFormat(uint32_t format);
int32_t qvUnitsFromPixels(int32_t p);
int32_t qvPixelsFromUnits(int32_t u);

struct QvBitmapDescriptor {
    uint32_t type;
    uint32_t width, height;
    uint32_t rowBytes;  // of the source
    const uint8_t* palette;
    uint32_t paletteCount;
    uint8_t paletteFlag;
};
int32_t qvConvertBitmap(const uint8_t* pixels, const QvBitmapDescriptor* descriptor, void** buffer, uint8_t* format);
int32_t qvConvertArgbToAbgr(const uint32_t* pixels, uint32_t width, uint32_t height, void** buffer);
int32_t qvConvertArgbTo4444(const uint32_t* pixels, uint32_t width, uint32_t height, void** buffer);
int32_t qvConvertAbgrTo4444(const uint32_t* pixels, uint32_t width, uint32_t height, void** buffer);
int32_t qvCopyRowsPadded(const uint8_t* src, uint32_t srcRows, uint32_t srcRowBytes, uint8_t* dst, uint32_t dstRows,
                         uint32_t dstRowBytes);

// Text images through the text composition (0, else 0x80000000), and its stand-in where
// text cannot be rendered.
struct QvTextRequest;
int32_t QvEngine_renderText(const QvTextRequest* request);
int32_t QvEngine_renderTextUnsupported(const QvTextRequest* request);

// ---- text-image requests ----------------------------------------------------------------------------

struct QvTextImageRequest {
    uint32_t encoding;  // 1000: the text is 16-bit characters
    void* text;         // arena copies in a copied request
    uint32_t textLength;  // characters
    char* fontName;
    uint16_t characterId;
    void* player;
    int32_t slot;  // -1: none
    uint16_t serial;
};
struct QvTextImageResult {
    uint32_t words[2];
    uint32_t format;
    void* image;
};
void qvTextRequest_clear(QvTextImageRequest* request);
QvTextImageRequest* qvTextRequest_copy(const QvTextImageRequest* request);
void qvTextRequest_freeStrings(QvTextImageRequest* request);
void qvTextRequest_free(QvTextImageRequest* request);
bool qvTextRequest_hasSlot(const QvTextImageRequest* request);
int32_t qvTextRequest_post(const QvTextImageRequest* request, QvTextImageResult* result);
QvTextImageResult* qvTextResult_copy(const QvTextImageResult* result);
void qvTextResult_free(QvTextImageResult* result);
struct QvMessage;
// The handler of the players' text-image message slot (type 2: {player, id | serial << 16,
// result}): delivers the image to the player, freeing it when the player refuses it, and
// frees the result record.
int32_t qvPlay2DTextImageHandler(int32_t slot, QvMessage* message);
