/*
 * Keeps the drawing surface, the cameras that draw on it and the GL textures, and converts pixels,
 * colours and text-image requests for the code around them. A surface is free, locked, bound or
 * current, and its class table decides which moves between these states are allowed.
 * QvCamera_begin makes the camera's surface current, which opens the texture window of that
 * renderer context and runs the deletions queued for it; QvCamera_end reverses this. A texture
 * surface keeps its texels in memory, is uploaded at its first bind and loses the renderer's copy
 * when it is unlocked after a change. The surface state and the deletion list are plain globals
 * without a lock.
 */
#include "gui/engine/qv_surface.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "gui/base/qv_arena.h"
#include "gui/base/qv_diag.h"
#include "gui/port/port.h"
#include "gui/text/qv_text.h"
#include "gui/ugl/module/gl/gl.h"

namespace {

// These codes have the top bit set and so are negative as int32_t, which QvCamera_bind relies on
// when it tests a result with < 0.
constexpr int32_t kSurfaceFailed = static_cast<int32_t>(0x80000000u);
constexpr int32_t kSurfaceArgument = static_cast<int32_t>(0x80f00001u);
constexpr int32_t kMemory = static_cast<int32_t>(0x80f00002u);
constexpr int32_t kSurfaceState = static_cast<int32_t>(0x80f00004u);

// Engine-wide surface state: the application task only.
struct SurfaceState {
    int32_t surfaces = 0;          // created and not destroyed (at most one)
    // Set once window_make_current has enabled the GL defaults, and cleared with the context,
    // because a new context starts again from GL's own settings.
    bool defaultStateApplied = false;
    QvSurfaceSizeHook sizeHook = nullptr;
    // Non-null between QvCamera_begin and QvCamera_end; meanwhile a second begin is refused and
    // this camera cannot be unbound.
    QvCamera* activeCamera = nullptr;
    void* textureWindow = nullptr;  // the renderer context whose deletions may run now
    // Kept apart from textureWindow because QvEngine_openTextureWindow accepts a null context, so
    // the pointer alone cannot tell open from closed.
    bool textureWindowOpen = false;
    // Seeds the variable handed to glGenTextures; the name used afterwards is whatever that
    // variable holds after the call.
    int32_t nextTextureName = 1;
    // -1 until the renderer has been asked, then 0 or 1 for good.
    int32_t isPetitGL = -1;
    // Entries are packed with alpha in the top byte, then red, green and blue.
    uint32_t colorTable[256] = {};
};
SurfaceState s_surface;

// ---- window surface class -------------------------------------------------------------------------

int32_t window_is_free(QvSurface* s) { return s->state == QV_SURFACE_FREE ? 1 : 0; }

// lockedFrom records where the lock started, so that QvSurface_unlockBits_DEFAULT can go back
// there; QvSurface_beginDrawing uses the same field for a lock taken while current.
int32_t window_lock(QvSurface* s) {
    if (s->state != QV_SURFACE_FREE) return QV_ERR_SURFACE_BUSY;
    s->lockedFrom = QV_SURFACE_FREE;
    s->state = QV_SURFACE_LOCKED;
    return 0;
}

// Fixed answers for class-table slots that a kind of surface does not implement. The slots cannot
// be left null, because surface_class_ok would refuse the table.
int32_t always_one(QvSurface*) { return 1; }
int32_t zero(QvSurface*) { return 0; }
int32_t failure(QvSurface*) { return kSurfaceFailed; }

// The state changes only after the renderer has accepted the surface, so a failed call leaves it
// free.
int32_t window_make_current(QvSurface* s) {
    if (s->state != QV_SURFACE_FREE) return QV_ERR_SURFACE_BUSY;
    if (ueglMakeCurrent(s->rendererDisplay, s->rendererSurface, s->rendererSurface, s->rendererContext) == UEGL_FALSE)
        return kSurfaceFailed;
    // GL state belongs to a context, so the defaults are set after ueglMakeCurrent and once per
    // context rather than once per frame.
    if (!s_surface.defaultStateApplied) {
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glEnable(GL_BLEND);
        s_surface.defaultStateApplied = true;
    }
    // Must follow ueglMakeCurrent: opening the window calls glDeleteTextures for queued textures,
    // which acts on the current context.
    QvEngine_openTextureWindow(s->rendererContext);
    // Arms QvSurface_endFrame, which swaps buffers only while this flag is set.
    s->flags |= QV_SURFACE_FRAME_OPEN;
    s->state = QV_SURFACE_CURRENT;
    return 0;
}

// The texture window closes before the context is given up, so a texture released from then on is
// queued instead of reaching GL with no context. A surface locked by QvSurface_beginDrawing is
// refused here until QvSurface_endDrawing.
int32_t window_release_current(QvSurface* s) {
    if (s->state != QV_SURFACE_CURRENT) return kSurfaceFailed;
    QvEngine_closeTextureWindow();
    ueglMakeCurrent(s->rendererDisplay, nullptr, nullptr, nullptr);
    s->state = QV_SURFACE_FREE;
    return 0;
}

const QvSurfaceClass s_window_class = {
    QV_SURFACE_TAG, window_is_free, window_lock, QvSurface_unlockBits_DEFAULT, always_one, window_make_current,
    window_release_current, zero, zero, failure, QvSurface_getPixels_DEFAULT, QvSurface_getOrigin_DEFAULT,
    QvSurface_getBytesPerRow_DEFAULT, QvSurface_getGapSize_DEFAULT,
};

// The wrappers below check that a surface has a class but not that its slots are filled, so a null
// slot has to be stopped here, when the table is bound.
bool surface_class_ok(const QvSurfaceClass* c) {
    return c != nullptr && c->tag == QV_SURFACE_TAG && c->isFree != nullptr && c->lock != nullptr && c->unlock != nullptr &&
           c->query != nullptr && c->makeCurrent != nullptr && c->releaseCurrent != nullptr && c->spare != nullptr &&
           c->bind != nullptr && c->unbind != nullptr;
}

// A failed query gives null, which the callers pass on as "no pixels" or as a row step of 0.
void* query_pointer(QvSurface* s, UEGLint what) {
    void* value = nullptr;
    if (ueglQuerySurfacePointer(s->rendererDisplay, s->rendererSurface, what, &value) == UEGL_FALSE) return nullptr;
    return value;
}

}  // namespace

// ---- surface base ---------------------------------------------------------------------------------

int32_t QvSurface_bindOps(QvSurface* s, const QvSurfaceClass* cls, UEGLDisplay display, UEGLSurface renderer) {
    // A refused call leaves the record untouched. Display and renderer may be null, which is how
    // texture surfaces are bound.
    if (s == nullptr || !surface_class_ok(cls)) return kSurfaceFailed;
    s->cls = cls;
    s->rendererDisplay = display;
    s->rendererSurface = renderer;
    s->state = QV_SURFACE_FREE;
    return 0;
}

// Stores a plain pointer and takes no ownership, so the surface must outlive the target. Null
// arguments and a surface without a class give the same code as a busy one.
int32_t QvSurface_attach(QvSurface** target, QvSurface* s) {
    if (target == nullptr || s == nullptr || s->cls == nullptr || s->cls->isFree(s) != 1) return QV_ERR_SURFACE_NOT_FREE;
    *target = s;
    return 0;
}

void QvSurface_detach(QvSurface** target) {
    if (target != nullptr) *target = nullptr;
}

int32_t QvSurface_lockBits(QvSurface* s) {
    // QvSurface_destroy zeroes the record, so a destroyed surface has no class and ends up here
    // instead of in a stale table.
    if (s == nullptr || s->cls == nullptr) return kSurfaceArgument;
    return s->cls->lock(s);
}

int32_t QvSurface_unlockBits(QvSurface* s) {
    if (s == nullptr || s->cls == nullptr) return kSurfaceArgument;
    return s->cls->unlock(s);
}

// Returns to free after window_lock and to current after QvSurface_beginDrawing.
int32_t QvSurface_unlockBits_DEFAULT(QvSurface* s) {
    if (s->state != QV_SURFACE_LOCKED) return kSurfaceFailed;
    s->state = s->lockedFrom;
    return 0;
}

void* QvSurface_getPixels_DEFAULT(QvSurface* s) {
    return s->state == QV_SURFACE_LOCKED ? query_pointer(s, UEGL_SURFACE_PIXELS) : nullptr;
}

void* QvSurface_getOrigin_DEFAULT(QvSurface* s) {
    return s->state == QV_SURFACE_LOCKED ? query_pointer(s, UEGL_SURFACE_ORIGIN) : nullptr;
}

int32_t QvSurface_getBytesPerRow_DEFAULT(QvSurface* s) {
    // 0 stands both for a surface that is not locked and for a failed query.
    if (s->state != QV_SURFACE_LOCKED) return 0;
    // The row step arrives in the bits of the pointer and is not an address. Going through
    // intptr_t keeps its sign, so a negative step survives.
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(query_pointer(s, UEGL_SURFACE_ROW_STEP)));
}

int32_t QvSurface_getGapSize_DEFAULT(QvSurface*) { return 0; }

int32_t QvSurface_destroyRenderer(QvSurface* s) {
    if (s == nullptr) return kSurfaceFailed;
    // Released before the renderer's surface is destroyed, so that the texture window closes along
    // with it.
    if (s->state == QV_SURFACE_CURRENT && s->cls != nullptr) s->cls->releaseCurrent(s);
    // A texture surface, or one whose renderer surface is already gone, has nothing to destroy,
    // and that counts as success.
    if (s->rendererSurface == nullptr) return 0;
    UEGLBoolean ok = ueglDestroySurface(s->rendererDisplay, s->rendererSurface);
    // Cleared even when the destruction failed, so a second call does not pass the same handle
    // again.
    s->rendererSurface = nullptr;
    return ok == UEGL_TRUE ? 0 : kSurfaceFailed;
}

// Replaces the handle without destroying the previous one, which stays the caller's concern.
int32_t QvSurface_setRendererSurface(QvSurface* s, UEGLSurface handle) {
    if (s == nullptr || handle == nullptr) return kSurfaceFailed;
    s->rendererSurface = handle;
    return 0;
}

// The hook runs in both recreate functions before the old surface is destroyed; null turns it off.
void QvSurface_setSizeHook(QvSurfaceSizeHook hook) { s_surface.sizeHook = hook; }
int32_t QvSurface_count() { return s_surface.surfaces; }

// Resets what belongs to one run. The surface count, the size hook, the colour table, the renderer
// answer and the queued deletions are left as they are.
void QvSurface_startup() {
    s_surface.defaultStateApplied = false;
    s_surface.activeCamera = nullptr;
    s_surface.textureWindow = nullptr;
    s_surface.textureWindowOpen = false;
}

namespace {

// The configuration's surface kinds asked for when choosing it.
constexpr UEGLint kWindowKind = 1;
constexpr UEGLint kPixmapKind = 2;

// Carries what open_renderer obtained to bind_renderer, which either stores it in the surface or
// destroys it.
struct RendererObjects {
    UEGLDisplay display = nullptr;
    UEGLConfig config = nullptr;
    UEGLContext context = nullptr;
};

// The size checks and the one-surface rule of every surface the engine creates, then the
// renderer's display, a configuration of the kind and a context.
int32_t open_renderer(QvSurface* s, int32_t width, int32_t height, UEGLint kind, RendererObjects* r) {
    // QvEngine_checkSurfaceSize refuses odd sides, so 320 x 240 passes and 321 x 240 does not. It
    // does not look for negative sides, hence the separate tests.
    if (s == nullptr || width <= 0 || height <= 0 || QvEngine_checkSurfaceSize(width, height, QV_FORMAT_RGBA4444) != 0)
        return kSurfaceArgument;
    // Tested before the record is cleared, so a create call refused because a surface exists
    // cannot wipe that live surface.
    if (s_surface.surfaces > 0) return kSurfaceFailed;
    // Whatever the record held is forgotten without being released; a used record has to go
    // through QvSurface_destroy first.
    std::memset(s, 0, sizeof *s);
    r->display = ueglGetDisplay(UEGL_DEFAULT_DISPLAY);
    if (r->display == nullptr || ueglInitialize(r->display, nullptr, nullptr) == UEGL_FALSE) return kSurfaceFailed;
    // Attribute and value pairs closed by UEGL_NONE; kind decides whether the configuration must
    // support windows or pixmaps.
    const UEGLint wanted[] = {UEGL_BUFFER_SIZE, 16, 0x501, 4, 0x502, 4, 0x503, 4, 0x504, 4, UEGL_SURFACE_TYPE, kind, UEGL_NONE};
    UEGLint count = 0;
    // Exactly one configuration is asked for, so any other count means there was no match. The
    // display is already initialised here and has to be terminated on failure.
    if (ueglChooseConfig(r->display, wanted, &r->config, 1, &count) == UEGL_FALSE || count != 1 ||
        (r->context = ueglCreateContext(r->display, r->config, nullptr, nullptr)) == nullptr) {
        ueglTerminate(r->display);
        return kSurfaceFailed;
    }
    return 0;
}

// Binds the renderer's surface to the record, or (none made) gives the renderer back.
int32_t bind_renderer(QvSurface* s, const RendererObjects& r, UEGLSurface renderer, int32_t width, int32_t height,
                      void* window, void* display) {
    // The context goes before the display it belongs to. The surface count has not been raised
    // yet, so there is nothing to take back.
    if (renderer == nullptr) {
        ueglDestroyContext(r.display, r.context);
        ueglTerminate(r.display);
        return kSurfaceFailed;
    }
    // The result needs no check: open_renderer has refused a null record, and the slots of
    // s_window_class are filled.
    QvSurface_bindOps(s, &s_window_class, r.display, renderer);
    s->format = QV_FORMAT_RGBA4444;
    s->width = width;
    s->height = height;
    s->rendererContext = r.context;
    s->rendererConfig = r.config;
    s->window = window;
    s->display = display;
    // Counted last, for a complete surface; QvSurface_destroy takes it back and uses it to decide
    // when the context goes.
    ++s_surface.surfaces;
    return 0;
}

}  // namespace

int32_t QvSurface_createWindow(QvSurface* s, int32_t width, int32_t height, void* window, void* display) {
    RendererObjects r;
    int32_t rc = open_renderer(s, width, height, kWindowKind, &r);
    // Nothing to undo here, since open_renderer has already terminated the display if it had
    // initialised it.
    if (rc != 0) return rc;
    const UEGLint size[] = {UEGL_WIDTH, width, UEGL_HEIGHT, height, UEGL_NONE};
    // A target without pixels (no frame buffer mapped, or a size that does not fit a screen
    // buffer) is recorded as GL's error and leaves a surface that draws nothing.
    rc = bind_renderer(s, r, ueglCreateWindowSurface(r.display, r.config, nullptr, size), width, height, window, display);
    if (rc == 0) s->flags = QV_SURFACE_FRAME_OPEN | QV_SURFACE_PRESENT | QV_SURFACE_WINDOW_DISPLAY;
    return rc;
}

int32_t QvSurface_createPixmap(QvSurface* s, int32_t width, int32_t height, void* window, void* display, int32_t mode,
                               void* buffer) {
    // Mode and buffer are judged before the renderer is opened, so a refusal here leaves the
    // record as it was. Only mode 0 goes on to create a surface.
    if (s == nullptr) return kSurfaceArgument;
    if (mode == 1) return buffer == nullptr ? kSurfaceArgument : kSurfaceFailed;  // no display for it
    if (mode != 0) return kSurfaceFailed;
    if (buffer == nullptr) return kSurfaceArgument;
    RendererObjects r;
    int32_t rc = open_renderer(s, width, height, kPixmapKind, &r);
    if (rc != 0) return rc;
    // A surface over the caller's buffer; PetitGL draws only into its own off-screen buffer
    // and refuses it, which gives the renderer back and fails.
    const UEGLint size[] = {UEGL_WIDTH, width, UEGL_HEIGHT, height, UEGL_NONE};
    rc = bind_renderer(s, r, ueglCreatePixmapSurface(r.display, r.config, buffer, size), width, height, window, display);
    if (rc == 0) s->flags = QV_SURFACE_FRAME_OPEN | QV_SURFACE_PRESENT;
    return rc;
}

// Tears down from the inside out: renderer surface, context, display, then the record. The record
// comes last because the earlier steps read their handles from it.
void QvSurface_destroy(QvSurface* s) {
    if (s == nullptr || s->cls == nullptr) return;
    if ((s->flags & QV_SURFACE_FRAME_OPEN) != 0) s->flags &= static_cast<uint8_t>(~QV_SURFACE_FRAME_OPEN);
    QvSurface_destroyRenderer(s);
    // The test for a positive count keeps it from dropping below zero, and the context and display
    // go when the last surface does.
    if (s_surface.surfaces > 0 && --s_surface.surfaces == 0) {
        ueglDestroyContext(s->rendererDisplay, s->rendererContext);
        ueglTerminate(s->rendererDisplay);
        // The next context has to receive the GL defaults again.
        s_surface.defaultStateApplied = false;
    }
    // Released with std::free, so the buffer must come from the C heap or be null.
    std::free(s->nativeBuffer);
    std::memset(s, 0, sizeof *s);
}

int32_t QvSurface_recreateWindow(QvSurface* s, int32_t width, int32_t height) {
    if (s == nullptr) return kSurfaceArgument;
    // A size no surface can have leaves the one there is.
    if (width <= 0 || height <= 0 || QvEngine_checkSurfaceSize(width, height, QV_FORMAT_RGBA4444) != 0)
        return kSurfaceArgument;
    if (s_surface.sizeHook != nullptr) s_surface.sizeHook(width, height);
    // Copied out first because QvSurface_destroy zeroes the record that holds them.
    void* window = s->window;
    void* display = s->display;
    int32_t x = s->x, y = s->y;
    QvSurface_destroy(s);
    int32_t rc = QvSurface_createWindow(s, width, height, window, display);
    // The position is put back even when creation failed. The old surface is gone by then, so a
    // failure leaves a record without a class, which the calls through the class table refuse.
    s->x = x;
    s->y = y;
    return rc;
}

int32_t QvSurface_recreatePixmap(QvSurface* s, int32_t width, int32_t height, int32_t mode, void* buffer) {
    if (s == nullptr) return kSurfaceArgument;
    // A size no surface can have leaves the one there is.
    if (width <= 0 || height <= 0 || QvEngine_checkSurfaceSize(width, height, QV_FORMAT_RGBA4444) != 0)
        return kSurfaceArgument;
    if (s_surface.sizeHook != nullptr) s_surface.sizeHook(width, height);
    void* window = s->window;
    void* display = s->display;
    // From here the old surface is gone. Mode and buffer are judged afterwards by
    // QvSurface_createPixmap, so an error there leaves an empty record. The position is not
    // carried over as it is in QvSurface_recreateWindow.
    QvSurface_destroy(s);
    return QvSurface_createPixmap(s, width, height, window, display, mode, buffer);
}

int32_t QvSurface_makeCurrent(QvSurface* s) {
    if (s == nullptr || s->cls == nullptr) return kSurfaceArgument;
    return s->cls->makeCurrent(s);
}

int32_t QvSurface_releaseCurrent(QvSurface* s) {
    if (s == nullptr || s->cls == nullptr) return kSurfaceArgument;
    return s->cls->releaseCurrent(s);
}

// Buffers are swapped only when the frame is open and presenting is on. The frame is closed even
// if the swap fails, so a second call without a new frame swaps nothing and returns 0.
int32_t QvSurface_endFrame(QvSurface* s) {
    if (s == nullptr) return kSurfaceArgument;
    int32_t rc = 0;
    if ((s->flags & QV_SURFACE_FRAME_OPEN) != 0 && (s->flags & QV_SURFACE_PRESENT) != 0 &&
        ueglSwapBuffers(s->rendererDisplay, s->rendererSurface) == UEGL_FALSE)
        rc = kSurfaceFailed;
    s->flags &= static_cast<uint8_t>(~QV_SURFACE_FRAME_OPEN);
    return rc;
}

// Turning presentation on also opens a frame, so the next QvSurface_endFrame swaps. Turning it off
// leaves an open frame open, and ending that frame then just clears the flag.
int32_t QvSurface_setPresent(QvSurface* s, int32_t on) {
    if (s == nullptr) return kSurfaceArgument;
    if (s->state != QV_SURFACE_FREE) return QV_ERR_SURFACE_BUSY;
    if (on != 0) s->flags |= QV_SURFACE_PRESENT | QV_SURFACE_FRAME_OPEN;
    else s->flags &= static_cast<uint8_t>(~QV_SURFACE_PRESENT);
    return 0;
}

// Stores the two handles without touching the renderer's surface; QvSurface_recreateWindow and
// QvSurface_recreatePixmap pass them on to the new one.
int32_t QvSurface_setWindow(QvSurface* s, void* window, void* display) {
    if (s == nullptr) return kSurfaceArgument;
    s->window = window;
    s->display = display;
    s->flags |= QV_SURFACE_PRESENT | QV_SURFACE_FRAME_OPEN;
    return 0;
}

int32_t QvSurface_getWindow(QvSurface* s, void** window, void** display) {
    if (s == nullptr || window == nullptr || display == nullptr) return kSurfaceArgument;
    *window = s->window;
    *display = s->display;
    return 0;
}

// Moves a current surface to locked, which makes the pixel getters answer during a frame. Until
// QvSurface_endDrawing the surface cannot be released, so QvCamera_end fails in between.
int32_t QvSurface_beginDrawing(QvSurface* s) {
    if (s == nullptr || s->state != QV_SURFACE_CURRENT) return QV_ERR_SURFACE_BUSY;
    s->lockedFrom = QV_SURFACE_CURRENT;
    s->state = QV_SURFACE_LOCKED;
    return 0;
}

int32_t QvSurface_endDrawing(QvSurface* s) {
    // Testing lockedFrom keeps this call from ending a lock that QvSurface_lockBits took on a free
    // surface.
    if (s == nullptr || s->state != QV_SURFACE_LOCKED || s->lockedFrom != QV_SURFACE_CURRENT) return kSurfaceFailed;
    s->state = QV_SURFACE_CURRENT;
    return 0;
}

// ---- deferred texture deletion -------------------------------------------------------------------------

namespace {

// One texture to delete, used both as a temporary for an immediate deletion and as a list node for
// a deferred one.
struct Deletion {
    const void* cls;
    void* reserved;
    Deletion* next;
    uint32_t name;
    // Handed back to the callback as the second word of its result.
    int32_t value;
    // The renderer context that holds the texture; it is compared by address and not dereferenced.
    void* owner;
    QvTextureCallback callback;
    void* user;
    void* argument;
};
// Singly linked with the newest first. The list owns its nodes, which come from qvMalloc.
Deletion* s_deletions = nullptr;

// Needs the texture's context to be current. It does not free the node, which may be on the
// caller's stack.
void run_deletion(Deletion* d) {
    GLuint name = d->name;
    glDeleteTextures(1, &name);
    if (d->callback != nullptr) {
        // Lives on the stack, so the callback may read the pair only until it returns.
        const int32_t result[2] = {0, d->value};
        d->callback(result, d->user, d->argument, d->argument);
    }
}

}  // namespace

int32_t QvEngine_uploadTexture(uint32_t* name, int32_t width, int32_t height, uint8_t format, const void* data,
                               void** owner) {
    // An open window means a context is current, which the GL calls below need.
    if (!s_surface.textureWindowOpen) return kSurfaceState;
    if (name == nullptr) return kSurfaceArgument;
    int32_t internal = 0, pixelFormat = 0, pixelType = 0, opaque = 0;
    // Looked up before a name is generated, so an unknown format leaves no texture behind.
    if (QvEngine_getPixelFormat(format, &internal, &pixelFormat, &pixelType, &opaque) != 0) return QV_ERR_FORMAT;
    GLuint generated = static_cast<GLuint>(s_surface.nextTextureName++);
    glGenTextures(1, &generated);
    glBindTexture(GL_TEXTURE_2D, generated);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, static_cast<GLenum>(pixelFormat),
                 static_cast<GLenum>(pixelType), data);
    *name = generated;
    // The caller keeps this context and passes it to QvEngine_releaseTexture, which uses it to
    // choose between deleting now and later.
    if (owner != nullptr) *owner = s_surface.textureWindow;
    return 0;
}

int32_t QvEngine_updateTexture(uint32_t* name, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t format,
                               const void* data, void** owner) {
    if (!s_surface.textureWindowOpen) return kSurfaceState;
    if (name == nullptr) return kSurfaceArgument;
    int32_t internal = 0, pixelFormat = 0, pixelType = 0, opaque = 0;
    if (QvEngine_getPixelFormat(format, &internal, &pixelFormat, &pixelType, &opaque) != 0) return QV_ERR_FORMAT;
    glBindTexture(GL_TEXTURE_2D, *name);
    // Replaces a region of storage that already exists, so *name must come from an earlier upload
    // and the region must lie inside that texture.
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, static_cast<GLenum>(pixelFormat), static_cast<GLenum>(pixelType),
                    data);
    if (owner != nullptr) *owner = s_surface.textureWindow;
    return 0;
}

int32_t QvEngine_releaseTexture(uint32_t* name, int32_t value, void* owner, QvTextureCallback callback, void* user,
                                void* argument) {
    // Without an owner there would be no context to match, so the deletion could not be assigned
    // to a window.
    if (owner == nullptr || name == nullptr) return kSurfaceFailed;
    Deletion d{nullptr, nullptr, nullptr, *name, value, owner, callback, user, argument};
    // The texture's own context is current, so it is deleted at once and the callback runs before
    // this function returns.
    if (s_surface.textureWindowOpen && owner == s_surface.textureWindow) {
        run_deletion(&d);
        return 0;
    }
    auto* node = static_cast<Deletion*>(qvMalloc(sizeof(Deletion)));
    // Nothing has been queued: the texture still exists and the callback will not run for this
    // call.
    if (node == nullptr) return kMemory;
    *node = d;
    // Pushed at the head, so deferred deletions run newest first.
    node->next = s_deletions;
    s_deletions = node;
    return 0;
}

int32_t QvEngine_openTextureWindow(void* context) {
    // Windows do not nest; the open one has to be closed first.
    if (s_surface.textureWindowOpen) return kSurfaceState;
    // Set before the loop, so a callback that releases another texture of this context has it
    // deleted at once rather than queued.
    s_surface.textureWindowOpen = true;
    s_surface.textureWindow = context;
    // link addresses the pointer that leads to the current node, so the head and a middle node are
    // removed the same way. With nodes owned by A, B, A and context A, the two A nodes run and B
    // stays as the head.
    for (Deletion** link = &s_deletions; *link != nullptr;) {
        Deletion* d = *link;
        if (d->owner != context) {
            link = &d->next;
            continue;
        }
        *link = d->next;
        // The node is already unlinked, so a callback that queues another deletion works on an
        // intact list.
        run_deletion(d);
        qvFree(d);
    }
    return 0;
}

int32_t QvEngine_closeTextureWindow() {
    if (!s_surface.textureWindowOpen) return kSurfaceState;
    s_surface.textureWindowOpen = false;
    s_surface.textureWindow = nullptr;
    return 0;
}

// Frees the nodes without calling GL or the callbacks, so anything a callback would have released
// is left to the caller.
void QvEngine_dropPendingTextures() {
    while (s_deletions != nullptr) {
        Deletion* d = s_deletions;
        s_deletions = d->next;
        qvFree(d);
    }
}

int32_t QvEngine_pendingTextureCount() {
    int32_t n = 0;
    for (Deletion* d = s_deletions; d != nullptr; d = d->next) ++n;
    return n;
}

// ---- texture surfaces ------------------------------------------------------------------------------

namespace {

// The smallest power of two of at least 2 that is not below n.
uint32_t storage_size(uint32_t n) {
    // 1 gives 2, 100 gives 128 and 128 stays 128. The caller limits n to 0x8000, which keeps the
    // shift from overflowing.
    uint32_t p = 2;
    while (p < n) p <<= 1;
    return p;
}

// The renderer keeps heights as they are (PetitGL draws texels itself); other renderers
// want both sides in powers of two.
bool accepts_other_heights() { return QvEngine_isPetitGL() != 0; }

// Valid only for a surface that is the base of a QvTextureSurface, and only while base stays that
// type's first member.
QvTextureSurface* as_texture(QvSurface* s) { return reinterpret_cast<QvTextureSurface*>(s); }

// The lock is kept on the image as well as on the surface, so two surfaces over one image cannot
// both hold its pixels.
int32_t image_lock(QvTextureSurface* t) {
    QvTextureImage* image = t->image;
    if (image == nullptr || image->pixelLocked) return kSurfaceFailed;
    if (image->format != t->format) return QV_ERR_FORMAT;
    // A surface may show less than the storage holds but not more, which also keeps the extents
    // worked out next at or below 1.0.
    if (t->width > image->storageWidth || t->height > image->storageHeight) return kSurfaceFailed;
    QvTextureSurface_getTexCoords(t, t->origin, t->extent);
    t->rowBytes = image->stride;
    t->pixels = image->pixels;
    image->pixelLocked = 1;
    return 0;
}

int32_t texture_is_free(QvSurface* s) { return s->state == 0 ? 1 : 0; }
int32_t texture_lock(QvSurface* s) {
    if (s->state != QV_SURFACE_FREE) return QV_ERR_SURFACE_BUSY;
    // The image is locked before the surface changes state, so a refusal leaves the surface free.
    int32_t rc = image_lock(as_texture(s));
    if (rc != 0) return rc;
    s->lockedFrom = QV_SURFACE_FREE;
    s->state = QV_SURFACE_LOCKED;
    return 0;
}
// Goes straight to free without reading lockedFrom, because texture_lock starts from free alone.
// The next bind then uploads the changed texels.
int32_t texture_unlock(QvSurface* s) {
    if (s->state != QV_SURFACE_LOCKED) return kSurfaceFailed;
    QvTextureSurface* t = as_texture(s);
    // What the renderer holds is stale now.
    if (t->image->textureName != -1) QvTexture_discard(t->image);
    t->image->pixelLocked = 0;
    t->pixels = nullptr;
    s->state = QV_SURFACE_FREE;
    return 0;
}
// The bound state blocks texture_lock, so the texels cannot change through this surface until
// texture_unbind.
int32_t texture_bind(QvSurface* s) {
    if (s->state != QV_SURFACE_FREE) return QV_ERR_SURFACE_BUSY;
    if (QvTexture_upload(as_texture(s)->image) != 0) return kSurfaceFailed;
    s->state = QV_SURFACE_BOUND;
    return 0;
}
// Unbinding a surface that is not bound does nothing and still succeeds.
int32_t texture_unbind(QvSurface* s) {
    if (s->state == QV_SURFACE_BOUND) s->state = QV_SURFACE_FREE;
    return 0;
}
void* texture_pixels(QvSurface* s) { return s->state == QV_SURFACE_LOCKED ? as_texture(s)->pixels : nullptr; }
// Pixels and origin are the same address: for bottom-up memory QvTextureSurface_createOver has
// already moved the start to the first row.
void* texture_origin(QvSurface* s) { return texture_pixels(s); }
int32_t texture_row_bytes(QvSurface* s) { return s->state == QV_SURFACE_LOCKED ? as_texture(s)->rowBytes : 0; }

// The slots for making current and releasing fail, so a camera bound to a texture surface is
// refused by QvCamera_begin.
const QvSurfaceClass s_texture_class = {
    QV_SURFACE_TAG, texture_is_free, texture_lock, texture_unlock, zero, failure, failure, always_one,
    texture_bind, texture_unbind, texture_pixels, texture_origin, texture_row_bytes, QvSurface_getGapSize_DEFAULT,
};

}  // namespace

int32_t QvTextureSurface_create(QvTextureSurface* t, uint32_t width, uint32_t height, uint8_t format) {
    // The upper limit keeps storage_size within 32768 and the byte count below well inside 64
    // bits.
    if (t == nullptr || width == 0 || height == 0 || width > 0x8000 || height > 0x8000) return kSurfaceArgument;
    uint32_t bits = qvBitsPerPixel(format);
    if (bits == 0) return QV_ERR_FORMAT;
    std::memset(t, 0, sizeof *t);
    uint32_t sw = storage_size(width);
    // PetitGL keeps the height as given, while other renderers get the next power of two; the
    // width is rounded up for both.
    uint32_t sh = accepts_other_heights() ? height : storage_size(height);
    // Computed in 64 bits because the largest sides at 32 bits per pixel need 2^35 bits. A 100 x
    // 60 surface at 16 bits under PetitGL takes 128 * 60 * 16 / 8 = 15360 bytes.
    uint64_t bytes = static_cast<uint64_t>(sw) * sh * bits / 8;
    if (bytes > QV_ARENA_MAX_REQUEST) return kMemory;
    // Header and texels share one block, with the texels right behind the header, so a single
    // qvFree releases both. The texels start as zero.
    auto* image = static_cast<QvTextureImage*>(qvCalloc(1, sizeof(QvTextureImage) + static_cast<size_t>(bytes)));
    if (image == nullptr) return kMemory;
    *image = QvTextureImage{reinterpret_cast<uint8_t*>(image + 1), width, sw, height, sh, format, 1, -1, nullptr,
                            static_cast<int32_t>(sw * bits / 8), 0, 1};
    QvSurface_bindOps(&t->base, &s_texture_class, nullptr, nullptr);
    t->base.format = format;
    t->base.width = static_cast<int32_t>(width);
    t->base.height = static_cast<int32_t>(height);
    t->format = format;
    t->width = width;
    t->height = height;
    t->image = image;
    t->textureName = -1;
    return 0;
}

int32_t QvTextureSurface_createOver(QvTextureSurface* t, void* pixels, int32_t stride, uint32_t storageWidth,
                                    uint32_t storageHeight, uint32_t width, int32_t height, uint8_t format) {
    // The caller keeps ownership of the pixels and must keep them alive while the surface is in
    // use; releasing the surface frees the image header alone.
    if (t == nullptr || pixels == nullptr) return kSurfaceArgument;
    // The storage sides are taken as given and not rounded up, so they must already be powers of
    // two, and at least 2.
    if (storageWidth < 2 || storageHeight < 2 || !qvIsPowerOfTwo(storageWidth) || !qvIsPowerOfTwo(storageHeight))
        return kSurfaceArgument;
    if (height < 0) return kSurfaceFailed;
    if (qvBitsPerPixel(format) == 0) return QV_ERR_FORMAT;
    std::memset(t, 0, sizeof *t);
    auto* image = static_cast<QvTextureImage*>(qvCalloc(1, sizeof(QvTextureImage)));
    if (image == nullptr) return kMemory;
    // pixels is the lowest address whatever the direction. With a stride of -8 and 4 rows the base
    // moves on by 24 bytes to the last row in memory, and the later rows step back from there.
    auto* base = static_cast<uint8_t*>(pixels);
    // Bottom-up rows: the image's first row is the last in memory.
    if (stride < 0) base += static_cast<ptrdiff_t>(-stride) * (height > 0 ? height - 1 : 0);
    *image = QvTextureImage{base, width, storageWidth, static_cast<uint32_t>(height), storageHeight, format, 1, -1,
                            nullptr, stride, 0, 0};
    QvSurface_bindOps(&t->base, &s_texture_class, nullptr, nullptr);
    t->base.format = format;
    t->base.width = static_cast<int32_t>(width);
    t->base.height = height;
    t->format = format;
    t->width = width;
    t->height = static_cast<uint32_t>(height);
    t->image = image;
    t->textureName = -1;
    return 0;
}

void QvTextureSurface_release(QvTextureSurface* t) {
    if (t == nullptr || t->image == nullptr) return;
    if (t->image->lockCount > 0) --t->image->lockCount;
    // The image goes when its count reaches zero. The renderer's texture is discarded first,
    // because its name and owner are stored in the image being freed.
    if (t->image->lockCount == 0) {
        if (t->image->textureName != -1) QvTexture_discard(t->image);
        qvFree(t->image);
    }
    // Cleared even if the image lives on, so releasing the same surface twice takes back just one
    // count.
    t->image = nullptr;
    t->pixels = nullptr;
}

int32_t QvTextureSurface_getTexCoords(const QvTextureSurface* t, int32_t origin[2], int32_t extent[2]) {
    if (t == nullptr || t->image == nullptr) return kSurfaceArgument;
    if (origin != nullptr) origin[0] = origin[1] = 0;
    if (extent != nullptr) {
        // The used part of the storage as a 16.16 fraction: width 100 in storage 128 gives 100 *
        // 65536 / 128 = 51200, about 0.78.
        extent[0] = static_cast<int32_t>(static_cast<uint64_t>(t->width) * 65536 / t->image->storageWidth);
        extent[1] = static_cast<int32_t>(static_cast<uint64_t>(t->height) * 65536 / t->image->storageHeight);
    }
    return 0;
}

int32_t QvTextureSurface_writePixels(QvTextureSurface* t, int32_t x, int32_t y, int32_t srcStride, uint8_t format,
                                     const void* src, int32_t width, int32_t height) {
    if (t == nullptr || src == nullptr) return kSurfaceArgument;
    // Writing needs a lock because unlocking is what discards the renderer's old copy; x and y are
    // whole pixels, unlike the sizes.
    if (t->base.state != QV_SURFACE_LOCKED) return QV_ERR_NOT_LOCKED;
    if (format != t->format) return QV_ERR_FORMAT;
    // This format packs two pixels into a byte, so the starting column has to fall on a byte
    // boundary for the byte offsets below to be exact.
    if (format == 6 && ((x % 4) != 0 || (srcStride % 2) != 0)) return kSurfaceFailed;
    width >>= 4;  // 28.4 to pixels
    height >>= 4;
    // Clips to the surface. With x = -4 and a width of 160, which is 10 pixels, columns 0 to 5 are
    // written.
    int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    int32_t x1 = std::min(x + width, static_cast<int32_t>(t->width)), y1 = std::min(y + height, static_cast<int32_t>(t->height));
    // A rectangle wholly outside the surface is not an error; nothing is written.
    if (x0 >= x1 || y0 >= y1) return 0;
    uint32_t bits = qvBitsPerPixel(format);
    QvTextureImage* image = t->image;
    auto byte_of = [&](int32_t column) { return static_cast<size_t>(column) * bits / 8; };
    for (int32_t row = y0; row < y1; ++row) {
        // The source offset counts from the caller's own x and y, so the clipped part is skipped:
        // with x = -4 reading starts at source column 4. Signed arithmetic lets srcStride be
        // negative.
        const auto* from = static_cast<const uint8_t*>(src) + static_cast<ptrdiff_t>(row - y) * srcStride + byte_of(x0 - x);
        uint8_t* to = image->pixels + static_cast<ptrdiff_t>(row) * image->stride + byte_of(x0);
        std::memcpy(to, from, byte_of(x1) - byte_of(x0));
    }
    // Filtering at an edge that is not the storage's samples the repeated last column / row.
    uint32_t bpp = qvBytesPerPixel(format);
    // Needed only when the write reached the surface's last column and the storage goes on beyond
    // it. A format of less than a byte per pixel has bpp 0 and is left out.
    if (bpp != 0 && x1 == static_cast<int32_t>(t->width) && t->width < image->storageWidth)
        for (int32_t row = y0; row < y1; ++row) {
            uint8_t* p = image->pixels + static_cast<ptrdiff_t>(row) * image->stride;
            // With width 100 in storage 128, column 100 receives a copy of column 99.
            std::memcpy(p + t->width * bpp, p + (t->width - 1) * bpp, bpp);
        }
    // Bottom-up caller rows (negative stride) end with the image's last row: nothing follows it.
    if (y1 == static_cast<int32_t>(t->height) && t->height < image->storageHeight && image->stride > 0)
        std::memcpy(image->pixels + static_cast<ptrdiff_t>(t->height) * image->stride,
                    image->pixels + static_cast<ptrdiff_t>(t->height - 1) * image->stride, static_cast<size_t>(std::abs(image->stride)));
    return 0;
}

// The stride is in bytes although the pointer is to 16-bit texels, so callers halve it before
// indexing, as QvCamera_drawBackground does. No lock is asked for.
const uint16_t* QvTextureSurface_rows(const QvTextureSurface* t, int32_t* stride) {
    if (t == nullptr || t->image == nullptr) return nullptr;
    if (stride != nullptr) *stride = t->image->stride;
    return reinterpret_cast<const uint16_t*>(t->image->pixels);
}

int32_t QvTexture_upload(QvTextureImage* image) {
    if (image == nullptr) return kSurfaceFailed;
    // Already uploaded, so binding is enough. Changed texels still get through because
    // texture_unlock resets the name to -1.
    if (image->textureName != -1) {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(image->textureName));
        return 0;
    }
    int32_t internal = 0, pixelFormat = 0, pixelType = 0, opaque = 0;
    if (QvEngine_getPixelFormat(image->format, &internal, &pixelFormat, &pixelType, &opaque) != 0) return kSurfaceFailed;
    GLuint name = static_cast<GLuint>(s_surface.nextTextureName++);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The whole storage is uploaded, not just the used part, which is why the extents from
    // QvTextureSurface_getTexCoords are fractions of the storage.
    glTexImage2D(GL_TEXTURE_2D, 0, internal, static_cast<GLsizei>(image->storageWidth),
                 static_cast<GLsizei>(image->storageHeight), 0, static_cast<GLenum>(pixelFormat),
                 static_cast<GLenum>(pixelType), image->pixels);
    image->textureName = static_cast<int32_t>(name);
    // Null when no window is open; QvTexture_discard then just forgets the name, having no context
    // to delete it in.
    image->owner = s_surface.textureWindow;
    return 0;
}

int32_t QvTextureSurface_restore(QvTextureSurface* t) {
    if (t == nullptr || t->image == nullptr) return kSurfaceFailed;
    QvTextureImage* image = t->image;
    if (image->textureName == -1) return 0;  // uploaded at its first bind
    // The old name is forgotten without a deletion, so this suits a texture whose context no
    // longer exists. The texels in memory are the source of the new upload.
    image->textureName = -1;
    image->owner = nullptr;
    return QvTexture_upload(image);
}

void QvTexture_discard(QvTextureImage* image) {
    if (image == nullptr || image->textureName == -1) return;
    uint32_t name = static_cast<uint32_t>(image->textureName);
    // The deletion receives a copy of the name, so the image may be freed straight after this call
    // even if the deletion is deferred.
    if (image->owner != nullptr) QvEngine_releaseTexture(&name, 0, image->owner, nullptr, nullptr, nullptr);
    image->textureName = -1;
    image->owner = nullptr;
}

// ---- camera ---------------------------------------------------------------------------------------

namespace {

// Width / height in 16.16: the sides shifted into 16.16 would not fit from 32768 pixels on.
int32_t surface_aspect(int32_t width, int32_t height) {
    // 0 also serves as "not set": QvCamera_computeMatrices reads it as a request to take the ratio
    // from the surface.
    if (height <= 0) return 0;
    // 480 x 320 gives 98304, which is 1.5.
    int64_t aspect = (static_cast<int64_t>(width) << 16) / height;
    return static_cast<int32_t>(std::clamp<int64_t>(aspect, 0, INT32_MAX));
}

}  // namespace

// Sets values but builds no matrices; QvCamera_bind calls QvCamera_computeMatrices right after it.
// Without a surface the size counts as 1 x 1.
void QvCamera_setDefaults(QvCamera* c) {
    c->fov = 0x21C000;
    int32_t w = c->surface != nullptr ? c->surface->width : 1, h = c->surface != nullptr ? c->surface->height : 1;
    c->aspect = surface_aspect(w, h);
    c->nearZ = 6553;
    c->farZ = 0x7D00000;
    c->centre = QvVec3{0, 0, 0};
    c->up = QvVec3{0, UGL_ONE, 0};
    int32_t half = c->fov / 2;
    // The eye's distance is h / 32 times the cosine over the sine of half the angle. h * 2048 is h
    // / 32 in 16.16, so a height of 320 contributes 10.0.
    c->eye = QvVec3{0, 0, divx(mulx(h * 2048, cosx(half)), sinx(half))};
    c->frameFlags &= static_cast<uint8_t>(~QV_CAMERA_RECOMPUTE);
}

int32_t QvCamera_computeMatrices(QvCamera* c) {
    int32_t aspect = c->aspect;
    // The fallback stays in the local variable and c->aspect keeps its 0, so the ratio follows the
    // surface's size at the next computation.
    if (aspect == 0 && c->surface != nullptr && c->surface->height != 0)
        aspect = surface_aspect(c->surface->width, c->surface->height);
    if (qvMat4Perspective(&c->projection, c->fov, aspect, c->nearZ, c->farZ) == nullptr) return kSurfaceFailed;
    if (qvMat4LookAt(&c->view, &c->eye, &c->centre, &c->up) == nullptr) return kSurfaceFailed;
    // Projection and view are combined into one matrix, which QvCamera_begin loads as GL's
    // projection. It is written last, so a failure above leaves the previous product in place.
    qvMat4Multiply(&c->matrix, &c->projection, &c->view);
    c->frameFlags &= static_cast<uint8_t>(~QV_CAMERA_RECOMPUTE);
    return 0;
}

int32_t QvCamera_bind(QvCamera* c, QvSurface* s) {
    if (c == nullptr || s == nullptr) return kSurfaceArgument;
    if (s->state != QV_SURFACE_FREE) return QV_ERR_SURFACE_NOT_FREE;
    // Binding wipes the camera, including its external flag, its table and any matrix set before,
    // so settings have to follow this call.
    std::memset(c, 0, sizeof *c);
    c->surface = s;
    QvCamera_setDefaults(c);
    return QvCamera_computeMatrices(c) < 0 ? kSurfaceFailed : 0;
}

int32_t QvCamera_unbind(QvCamera* c) {
    // The active camera's surface is still current and QvCamera_end needs it, so it cannot be
    // taken away now.
    if (c == nullptr || c == s_surface.activeCamera) return kSurfaceFailed;
    c->surface = nullptr;
    return 0;
}

int32_t QvCamera_begin(QvCamera* c) {
    if (c == nullptr) return kSurfaceArgument;
    if (s_surface.activeCamera != nullptr) return QV_ERR_CAMERA_ACTIVE;
    if (c->surface == nullptr || QvSurface_makeCurrent(c->surface) != 0) return kSurfaceFailed;
    // An external camera keeps the matrix given to QvCamera_setMatrix; for the others it is
    // rebuilt here and a matrix set by hand is overwritten.
    if (!c->external) QvCamera_computeMatrices(c);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixx(c->matrix.m);
    // Left selected so that matrix calls made while drawing do not change the camera's projection.
    glMatrixMode(GL_MODELVIEW);
    // Set last, so a failed begin leaves no camera active.
    s_surface.activeCamera = c;
    return 0;
}

int32_t QvCamera_end(QvCamera* c) {
    // When the surface cannot be released, for instance while it is locked for drawing, the camera
    // stays active and the call can be repeated.
    if (c == nullptr || c != s_surface.activeCamera || QvSurface_releaseCurrent(c->surface) != 0) return kSurfaceFailed;
    s_surface.activeCamera = nullptr;
    return 0;
}

int32_t QvCamera_setPerspective(QvCamera* c, int32_t fov, int32_t aspect, int32_t nearZ, int32_t farZ) {
    // An aspect of 0 is allowed and means the surface's own ratio.
    if (c == nullptr || fov > 0xB3FFFF || aspect < 0 || nearZ >= farZ) return kSurfaceArgument;
    // For an external camera the flag stays set, because QvCamera_computeMatrices, which clears
    // it, is not called.
    if (fov != c->fov || aspect != c->aspect) c->frameFlags |= QV_CAMERA_RECOMPUTE;
    c->fov = fov;
    c->aspect = aspect;
    c->nearZ = nearZ;
    c->farZ = farZ;
    return c->external ? 0 : QvCamera_computeMatrices(c);
}

int32_t QvCamera_lookAt(QvCamera* c, const QvVec3* eye, const QvVec3* centre, const QvVec3* up) {
    if (c == nullptr) return kSurfaceArgument;
    // A null argument keeps the camera's present value. The checks run on copies, so a refused
    // call changes nothing.
    QvVec3 e = eye != nullptr ? *eye : c->eye, ct = centre != nullptr ? *centre : c->centre, u = up != nullptr ? *up : c->up;
    // An eye on the centre gives no direction to look in, and a zero up vector gives no
    // orientation.
    if ((e.x == ct.x && e.y == ct.y && e.z == ct.z) || (u.x == 0 && u.y == 0 && u.z == 0)) return kSurfaceArgument;
    if (std::memcmp(&e, &c->eye, sizeof e) != 0 || std::memcmp(&ct, &c->centre, sizeof ct) != 0 ||
        std::memcmp(&u, &c->up, sizeof u) != 0)
        c->frameFlags |= QV_CAMERA_RECOMPUTE;
    c->eye = e;
    c->centre = ct;
    c->up = u;
    return c->external ? 0 : QvCamera_computeMatrices(c);
}

int32_t QvCamera_setDepthRange(QvCamera* c, int32_t nearZ, int32_t farZ) {
    if (c == nullptr || nearZ >= farZ) return kSurfaceArgument;
    c->nearZ = nearZ;
    c->farZ = farZ;
    c->frameFlags |= QV_CAMERA_RECOMPUTE;
    return c->external ? 0 : QvCamera_computeMatrices(c);
}

const QvMat4* QvCamera_getMatrix(const QvCamera* c) { return c != nullptr ? &c->matrix : nullptr; }
QvCamera* QvCamera_getActive() { return s_surface.activeCamera; }

// Replaces GL's modelview matrix with the view alone and leaves the combined matrix as it was.
int32_t QvCamera_loadViewMatrix(QvCamera* c) {
    if (c == nullptr) return kSurfaceArgument;
    if (qvMat4LookAt(&c->view, &c->eye, &c->centre, &c->up) == nullptr) return kSurfaceFailed;
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixx(c->view.m);
    return 0;
}

int32_t QvCamera_setMatrix(QvCamera* c, const int32_t m[16]) {
    if (c == nullptr || m == nullptr) return kSurfaceArgument;
    std::memcpy(c->matrix.m, m, sizeof c->matrix.m);
    c->frameFlags |= QV_CAMERA_MATRIX;
    return 0;
}

int32_t QvCamera_setTable(QvCamera* c, const void* table) {
    if (c == nullptr) return kSurfaceArgument;
    // A table is recognised by its first 16-bit word, so at least two readable, aligned bytes are
    // needed. The pointer is kept, not the contents, and null removes the table.
    if (table != nullptr && *static_cast<const uint16_t*>(table) != 12) return kSurfaceFailed;
    c->table = table;
    c->frameFlags &= static_cast<uint8_t>(~(QV_CAMERA_TABLE | QV_CAMERA_MATRIX));
    return 0;
}

int32_t QvCamera_drawBackground(QvCamera* c, QvTextureSurface* texture, uint32_t) {
    // Needs the active camera, since the bind below may upload the texture and that takes a
    // current context.
    if (c == nullptr || c != s_surface.activeCamera) return QV_ERR_CAMERA_INACTIVE;
    if (texture == nullptr || texture->base.cls == nullptr || texture->base.cls->bind(&texture->base) != 0) return kSurfaceFailed;
    // The quad the fixed-function pipeline draws over the surface.
    static const GLfixed kQuad[12] = {-UGL_ONE, -UGL_ONE, 0, UGL_ONE, -UGL_ONE, 0, UGL_ONE, UGL_ONE, 0, -UGL_ONE, UGL_ONE, 0};
    static const GLfixed kCoords[8] = {0, 0, UGL_ONE, 0, UGL_ONE, UGL_ONE, 0, UGL_ONE};
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The strides are in bytes: three 4-byte fixed-point values for a vertex and two for a texture
    // coordinate.
    glVertexPointer(3, GL_FIXED, 12, kQuad);
    glTexCoordPointer(2, GL_FIXED, 8, kCoords);
    glDrawArrays(GL_QUADS, 0, 4);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    if (QvEngine_isPetitGL() != 0) {
        // PetitGL draws no primitives: the texels go into the target through the copy
        // engine, inside the clip of a clear (the scissor box, else the whole target).
        UglContext& g = g_uglContext;
        int32_t l = 0, t = 0, r = g.targetWidth, b = g.targetHeight;
        if (g.scissorEnabled) {
            l = std::max(l, g.scissorRows[0]), t = std::max(t, g.scissorRows[1]);
            r = std::min(r, g.scissorRows[2]), b = std::min(b, g.scissorRows[3]);
        }
        // The copy does not scale, so it is also limited to the texture's size; texel (l, t) lands
        // on target pixel (l, t).
        r = std::min(r, static_cast<int32_t>(texture->width));
        b = std::min(b, static_cast<int32_t>(texture->height));
        int32_t stride = 0;
        const uint16_t* rows = QvTextureSurface_rows(texture, &stride);
        // An empty clip, a missing target or another texture format copies nothing, and the
        // function still returns 0.
        if (g.pixels != nullptr && rows != nullptr && r > l && b > t && texture->format == QV_FORMAT_RGBA4444) {
            // Bytes per target row at two bytes a pixel: a target 240 wide has a pitch of 480.
            uint32_t pitch = static_cast<uint32_t>(g.targetWidth) * 2;
            PORT_BlendSurface(pitch, g.pixels + static_cast<ptrdiff_t>(t) * g.targetWidth + l, static_cast<uint32_t>(stride),
                              rows + static_cast<ptrdiff_t>(t) * (stride / 2) + l, r - l, b - t, 255, 1);
        }
    }
    // Lets the texture be locked again; the paths after a successful bind all come through here.
    texture->base.cls->unbind(&texture->base);
    return 0;
}

// ---- pixel formats and utilities ----------------------------------------------------------------------

int32_t QvEngine_getPixelFormat(int32_t format, int32_t* internal, int32_t* pixelFormat, int32_t* pixelType,
                                int32_t* opaque) {
    struct Row {
        int32_t internal, pixelFormat, pixelType, opaque;
    };
    // Unknown formats keep these -1 values, which are also written to the outputs before the error
    // is returned. Null outputs are skipped.
    Row row{-1, -1, -1, -1};
    switch (format) {
    case 1: row = {0x8058, 0x80E1, 0x8367, 1}; break;
    case 2: case 7: row = {0x8058, 0x80E1, 0x8367, 0}; break;
    case 3: row = {0x8057, 0x80E1, 0x8366, 1}; break;
    case 4: row = {0x80C0, 0x1907, 0x8363, 0}; break;
    case 5: row = {0x1900, 0x1900, 0x1401, 0}; break;
    case 6: row = {0x80C6, 0x1900, 0x8033, 0}; break;
    case 8: row = {0x8057, 0x80E1, 0x8366, 0}; break;
    case 9: row = {0x1908, 0x1908, 0x1401, 1}; break;
    case 10: row = {0x80E0, 0x80E0, 0x8363, 1}; break;
    case 11: row = {0x1908, 0x1908, 0x8366, 0}; break;
    case 13: row = {0x8056, 0x1908, 0x1403, 1}; break;
    default: break;
    }
    if (internal != nullptr) *internal = row.internal;
    if (pixelFormat != nullptr) *pixelFormat = row.pixelFormat;
    if (pixelType != nullptr) *pixelType = row.pixelType;
    if (opaque != nullptr) *opaque = row.opaque;
    return row.internal == -1 ? QV_ERR_FORMAT : 0;
}

int32_t QvEngine_isPetitGL() {
    // Asked once and kept, and QvSurface_startup does not reset it. A null renderer name counts as
    // another renderer and is kept too.
    if (s_surface.isPetitGL < 0) {
        const GLubyte* name = glGetString(GL_RENDERER);
        s_surface.isPetitGL = name != nullptr && std::strcmp(reinterpret_cast<const char*>(name), "PetitGL") == 0 ? 1 : 0;
    }
    return s_surface.isPetitGL;
}

int32_t QvEngine_isOtherRenderer() { return QvEngine_isPetitGL() != 0 ? 0 : 1; }

// Width is judged before height, and each cause has its own code. Format 6 needs widths in
// multiples of four, so 6 is refused there but accepted for the others.
int32_t QvEngine_checkSurfaceSize(int32_t width, int32_t height, int32_t format) {
    if (width == 0) return QV_ERR_WIDTH_ZERO;
    if ((width & 1) != 0 || (format == 6 && (width % 4) != 0)) return QV_ERR_WIDTH_ODD;
    if (height == 0) return QV_ERR_HEIGHT_ZERO;
    if ((height & 1) != 0) return QV_ERR_HEIGHT_ODD;
    return 0;
}

int32_t QvEngine_defaultPixelFormat() { return QV_FORMAT_RGBA4444; }

void QvEngine_colorToBytes(const int32_t c[4], uint8_t bytes[4]) {
    for (int i = 0; i < 4; ++i) {
        int32_t v = c[i];
        // Maps 16.16 values from 0 to 1.0 onto 0 to 255 with rounding and clamps the rest: 0x8000
        // gives (32768 * 255 + 32768) >> 16 = 128.
        bytes[i] = v > 0xFFFF ? 255 : v <= 0 ? 0 : static_cast<uint8_t>((static_cast<int64_t>(v) * 255 + 0x8000) >> 16);
    }
}

void QvEngine_bytesToColor(const uint8_t bytes[4], int32_t c[4]) {
    // The multiplication and shift divide by 255: 255 gives 0x10000, exactly 1.0, and 128 gives
    // 0x8080, which QvEngine_colorToBytes turns back into 128.
    for (int i = 0; i < 4; ++i) c[i] = static_cast<int32_t>((static_cast<uint64_t>(bytes[i]) * 0x808080810000ull) >> 39);
}

// The input bytes are in the order red, green, blue, alpha, so {0x11, 0x22, 0x33, 0xFF} becomes
// 0xFF112233.
uint32_t QvEngine_colorToArgb(const uint8_t rgba[4]) {
    return static_cast<uint32_t>(rgba[3]) << 24 | static_cast<uint32_t>(rgba[0]) << 16 | static_cast<uint32_t>(rgba[1]) << 8 |
           rgba[2];
}

// Works in thousandths with the offsets already multiplied in, so the sums stay positive. Black
// gives 16, 128, 128 and white gives 235, 128, 128.
uint32_t QvEngine_rgbToYcc(uint32_t rgb) {
    int32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    int32_t y = (257 * r + 504 * g + 98 * b + 16000) / 1000;
    int32_t cb = (439 * b - 291 * g - 148 * r + 128000) / 1000;
    int32_t cr = (439 * r - 368 * g - 71 * b + 128000) / 1000;
    return static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(cb) << 8 | static_cast<uint32_t>(cr);
}

// The low bits are cut off without rounding: 0x123456 gives 2, 13 and 10, packed as 0x11AA.
uint16_t QvEngine_rgbTo565(uint32_t rgb) {
    uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return static_cast<uint16_t>((r / 8) << 11 | (g / 4) << 5 | b >> 3);
}

void QvEngine_setColorEntry(uint32_t index, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // An index past the table is ignored here and reads back as 0 in QvEngine_getColorEntry.
    if (index < 256) s_surface.colorTable[index] = static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
                                                   static_cast<uint32_t>(g) << 8 | b;
}

uint32_t QvEngine_getColorEntry(uint32_t index) { return index < 256 ? s_surface.colorTable[index] : 0; }
const uint32_t* QvEngine_getColorTable() { return s_surface.colorTable; }

void QvEngine_unionRect(QvRectXYWH* a, const QvRectXYWH* b) {
    // An empty b adds nothing, so a stays as it is.
    if (a == nullptr || b == nullptr || b->width == 0 || b->height == 0) return;
    // An all-zero rectangle means nothing has been collected yet and takes b as it is; otherwise
    // the origin would be drawn into the result.
    if (a->x == 0 && a->y == 0 && a->width == 0 && a->height == 0) {
        *a = *b;
        return;
    }
    // Compares edges, then turns them back into a size: {0, 0, 10, 10} with {5, 5, 10, 10} gives
    // {0, 0, 15, 15}.
    int32_t l = std::min(a->x, b->x), t = std::min(a->y, b->y);
    int32_t r = std::max(a->x + a->width, b->x + b->width), bottom = std::max(a->y + a->height, b->y + b->height);
    *a = QvRectXYWH{l, t, r - l, bottom - t};
}

// Adds up the bytes of the parts whose flags are set. Bit 0x08 selects a smaller layout for the
// low bits: 0x13 gives 4 + 12 + 16 = 32, while 0x1B gives 4 + 8 + 4 = 16.
uint32_t QvEngine_propertyRecordSize(uint32_t f) {
    uint32_t size = (f & 0x10) != 0 ? 4 : 0;
    if ((f & 0x08) != 0) size += 8 * (f & 0x01) + 4 * ((f >> 1) & 3);
    else size += 12 * (f & 0x01) + 16 * ((f >> 1) & 1) + ((f & 0x04) != 0 ? 12 : 0);
    for (uint32_t bit : {0x200u, 0x80u, 0x100u, 0x8000u, 0x10000u, 0x20000u})
        if ((f & bit) != 0) size += 4;
    if ((f & 0x40000) != 0) size += 8;
    if ((f & 0x80000) != 0) size += 36;
    if ((f & 0x100000) != 0) size += 8;
    if ((f & 0x400000) != 0) size += 64;
    return size;
}

// 0 means that no whole number of bytes fits or that the format is not listed; qvBitsPerPixel
// tells format 6 apart.
uint32_t qvBytesPerPixel(uint8_t f) {
    switch (f) {
    case 1: case 2: case 9: return 4;
    case 3: case 4: case 10: case 11: case 13: return 2;
    case 5: return 1;
    default: return 0;
    }
}

uint32_t qvBitsPerPixel(uint8_t f) {
    if (f == 6) return 4;
    return qvBytesPerPixel(f) * 8;
}

uint32_t qvRowBytes(uint8_t f, uint32_t width) { return qvBitsPerPixel(f) * width / 8; }
bool qvIsDefaultFormat(uint8_t f) { return f == QV_FORMAT_RGBA4444; }

// Stops at the first pixel that is not fully opaque. Rows are read as one packed run, so an image
// with padded rows does not fit, and formats outside the cases report no transparency.
int32_t qvHasTransparency(const void* pixels, uint32_t width, uint32_t height, uint8_t f) {
    if (pixels == nullptr) return 0;
    size_t n = static_cast<size_t>(width) * height;
    const auto* p8 = static_cast<const uint8_t*>(pixels);
    for (size_t i = 0; i < n; ++i) {
        switch (f) {
        case 1: case 9: {
            uint32_t v;
            // Copied byte by byte, so the pixels need no alignment.
            std::memcpy(&v, p8 + 4 * i, 4);
            if ((v >> 24) < 0xFF) return 1;
            break;
        }
        case 3: case 11: {
            uint16_t v;
            std::memcpy(&v, p8 + 2 * i, 2);
            if ((v & 0x8000) == 0) return 1;
            break;
        }
        case 13: {
            uint16_t v;
            std::memcpy(&v, p8 + 2 * i, 2);
            if ((v & 0xF) != 0xF) return 1;
            break;
        }
        case 12: {
            uint16_t v;
            std::memcpy(&v, p8 + 2 * i, 2);
            // Below 0xF000 exactly when the top four bits are not all set.
            if (v < 0xF000) return 1;
            break;
        }
        default: return 0;
        }
    }
    return 0;
}

uint8_t qvBitmapFormat(uint32_t m) {
    switch (m) {
    case 10: return 6;
    case 11: case 146: return 5;
    case 12: case 140: return 4;
    case 13: case 141: return 1;
    case 14: case 142: case 143: return 9;
    case 16: case 144: return 13;
    case 19: case 147: return 3;
    case 21: return 14;
    default: return 0;
    }
}

uint8_t qvTextImageFormat(uint32_t f) {
    if (f == 1 || f == 2) return 13;
    if (f == 13) return 16;
    return 0;
}

int32_t qvUnitsFromPixels(int32_t p) { return p * 16; }
// Division truncates towards zero, so -8 units give 0 pixels, whereas the shift in
// QvTextureSurface_writePixels would give -1.
int32_t qvPixelsFromUnits(int32_t u) { return u / 16; }

int32_t qvConvertBitmap(const uint8_t* pixels, const QvBitmapDescriptor* d, void** buffer, uint8_t* format) {
    if (pixels == nullptr || d == nullptr || buffer == nullptr) return kSurfaceArgument;
    size_t count = static_cast<size_t>(d->width) * d->height;
    // Chooses between two outputs: a 1024-byte palette followed by one index byte per pixel, or
    // 16-bit pixels.
    bool palette_copy = d->paletteFlag != 0 && d->type != 146;
    // A null *buffer is allocated here and passes to the caller; a buffer supplied by the caller
    // must be large enough. For 16 x 16 that is 1280 bytes with a palette and 512 without.
    if (*buffer == nullptr) {
        size_t bytes = palette_copy ? 1024 + count : count * 2;
        *buffer = palette_copy ? qvMalloc(bytes) : qvImageBuffer_alloc(d->width, d->height, 2);
        if (*buffer == nullptr) return kMemory;
    }
    auto* out = static_cast<uint8_t*>(*buffer);
    if (palette_copy) {
        // Entries beyond paletteCount stay zero, so the palette block has the same size whatever
        // the count.
        std::memset(out, 0, 1024);
        for (uint32_t i = 0; i < d->paletteCount && i < 256 && d->palette != nullptr; ++i) {
            const uint8_t* e = d->palette + 4 * i;  // A, R, G, B
            uint8_t* o = out + 4 * i;
            // Alpha stays first while red and blue change places, giving A, B, G, R.
            o[0] = e[0], o[1] = e[3], o[2] = e[2], o[3] = e[1];
        }
        // The source steps by rowBytes, which may include padding; the output rows are packed.
        for (uint32_t y = 0; y < d->height; ++y) std::memcpy(out + 1024 + y * d->width, pixels + y * d->rowBytes, d->width);
    } else {
        auto* dst = reinterpret_cast<uint16_t*>(out);
        for (uint32_t y = 0; y < d->height; ++y) {
            const uint8_t* row = pixels + static_cast<size_t>(y) * d->rowBytes;
            for (uint32_t x = 0; x < d->width; ++x) {
                // Stays 0 for an index outside the palette and for types not handled below.
                uint16_t v = 0;
                if (d->type == 3 && d->palette != nullptr && row[x] < d->paletteCount) {
                    const uint8_t* e = d->palette + 4 * row[x];
                    // Keeps the top four bits of each channel and moves alpha to the end: A, R, G,
                    // B bytes FF 80 40 20 become 0x842F.
                    v = static_cast<uint16_t>((e[1] >> 4) << 12 | (e[2] >> 4) << 8 | (e[3] & 0xF0) | e[0] >> 4);
                } else if (d->type == 4) {
                    // Put together from two bytes, low byte first, so the row needs no alignment.
                    uint16_t p = static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
                    v = static_cast<uint16_t>(((p >> 11) & 0xF) << 12 | ((p >> 6) & 0xF) << 8 | ((p >> 1) & 0xF) << 4 | 0xF);
                } else if (d->type == 5) {
                    const uint8_t* e = row + 4 * x;
                    v = static_cast<uint16_t>((e[1] >> 4) << 12 | (e[2] >> 4) << 8 | (e[3] & 0xF0) | e[0] >> 4);
                }
                dst[static_cast<size_t>(y) * d->width + x] = v;
            }
        }
    }
    if (format != nullptr) *format = QV_FORMAT_RGBA4444;
    return 0;
}

namespace {

// Kind 0 swaps the first and third colour bytes; kinds 1 and 2 pack to 16 bits, with red taken
// from bits 16 to 23 or from the low byte. 0xFF804020 gives 0xFF204080, 0x842F and 0x248F in turn.
// *buffer is overwritten with a new allocation, unlike in qvConvertBitmap.
int32_t convert_words(const uint32_t* pixels, uint32_t width, uint32_t height, void** buffer, int kind) {
    if (pixels == nullptr || buffer == nullptr) return kSurfaceArgument;
    size_t n = static_cast<size_t>(width) * height;
    *buffer = qvImageBuffer_alloc(width, height, kind == 0 ? 4 : 2);
    if (*buffer == nullptr) return kMemory;
    for (size_t i = 0; i < n; ++i) {
        uint32_t p = pixels[i];
        uint32_t a = p >> 24, x = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, y = p & 0xFF;
        if (kind == 0) {
            static_cast<uint32_t*>(*buffer)[i] = a << 24 | y << 16 | g << 8 | x;
        } else {
            uint32_t r = kind == 1 ? x : y, b = kind == 1 ? y : x;
            static_cast<uint16_t*>(*buffer)[i] = static_cast<uint16_t>((r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | a >> 4);
        }
    }
    return 0;
}

}  // namespace

int32_t qvConvertArgbToAbgr(const uint32_t* pixels, uint32_t width, uint32_t height, void** buffer) {
    return convert_words(pixels, width, height, buffer, 0);
}
int32_t qvConvertArgbTo4444(const uint32_t* pixels, uint32_t width, uint32_t height, void** buffer) {
    return convert_words(pixels, width, height, buffer, 1);
}
int32_t qvConvertAbgrTo4444(const uint32_t* pixels, uint32_t width, uint32_t height, void** buffer) {
    return convert_words(pixels, width, height, buffer, 2);
}

int32_t qvCopyRowsPadded(const uint8_t* src, uint32_t srcRows, uint32_t srcRowBytes, uint8_t* dst, uint32_t dstRows,
                         uint32_t dstRowBytes) {
    // The destination may be larger but not smaller, which keeps the subtractions below from
    // wrapping around. The blocks must not overlap, because memcpy is used.
    if (src == nullptr || dst == nullptr || dstRows < srcRows || dstRowBytes < srcRowBytes) return kSurfaceArgument;
    for (uint32_t r = 0; r < srcRows; ++r) {
        std::memcpy(dst + static_cast<size_t>(r) * dstRowBytes, src + static_cast<size_t>(r) * srcRowBytes, srcRowBytes);
        // Pads to the right and then below: 2 rows of 6 bytes copied into 4 rows of 8 get 2 zero
        // bytes each, followed by 16 zero bytes.
        std::memset(dst + static_cast<size_t>(r) * dstRowBytes + srcRowBytes, 0, dstRowBytes - srcRowBytes);
    }
    std::memset(dst + static_cast<size_t>(srcRows) * dstRowBytes, 0, static_cast<size_t>(dstRows - srcRows) * dstRowBytes);
    return 0;
}

int32_t QvEngine_renderText(const QvTextRequest* request) { return qvText_render(request) == 0 ? 0 : kSurfaceFailed; }
int32_t QvEngine_renderTextUnsupported(const QvTextRequest*) { return kSurfaceFailed; }

// ---- text-image requests ----------------------------------------------------------------------------

void qvTextRequest_clear(QvTextImageRequest* r) {
    // Overwrites the pointers without freeing them, so a request that owns strings goes through
    // qvTextRequest_freeStrings first.
    if (r != nullptr) *r = QvTextImageRequest{0, nullptr, 0, nullptr, 0, nullptr, 0, 0};
}

QvTextImageRequest* qvTextRequest_copy(const QvTextImageRequest* r) {
    if (r == nullptr) return nullptr;
    auto* copy = static_cast<QvTextImageRequest*>(qvMalloc(sizeof(QvTextImageRequest)));
    if (copy == nullptr) return nullptr;
    *copy = *r;
    // Cleared before allocating, so the copy does not share strings with the original. The other
    // fields, the player pointer among them, are copied as they are.
    copy->text = nullptr;
    copy->fontName = nullptr;
    // textLength counts characters, and encoding 1000 uses two bytes for each.
    size_t unit = r->encoding == 1000 ? 2 : 1;
    if (r->text != nullptr) {
        // One extra unit holds the terminator: 5 characters in encoding 1000 take 12 bytes, the
        // last two zero. The source text itself need not be terminated.
        copy->text = qvMalloc(unit * (r->textLength + 1));
        if (copy->text == nullptr) {
            qvFree(copy);
            return nullptr;
        }
        std::memcpy(copy->text, r->text, unit * r->textLength);
        std::memset(static_cast<uint8_t*>(copy->text) + unit * r->textLength, 0, unit);
    }
    if (r->fontName != nullptr) {
        copy->fontName = qvStrDup(r->fontName);
        // What was allocated so far is given back, so the caller receives a complete copy or null.
        if (copy->fontName == nullptr) {
            qvFree(copy->text);
            qvFree(copy);
            return nullptr;
        }
    }
    return copy;
}

// The record itself stays, with null pointers, so the strings are not freed twice by a second
// call.
void qvTextRequest_freeStrings(QvTextImageRequest* r) {
    if (r == nullptr) return;
    qvFree(r->text);
    qvFree(r->fontName);
    r->text = nullptr;
    r->fontName = nullptr;
}

// For records that came from qvTextRequest_copy; one that is not on the heap takes
// qvTextRequest_freeStrings alone.
void qvTextRequest_free(QvTextImageRequest* r) {
    qvTextRequest_freeStrings(r);
    qvFree(r);
}

bool qvTextRequest_hasSlot(const QvTextImageRequest* r) { return r != nullptr && r->slot != -1; }

int32_t qvTextRequest_post(const QvTextImageRequest* r, QvTextImageResult* result) {
    // A null request and a slot of -1 are both refused before a message is built.
    if (!qvTextRequest_hasSlot(r)) return kSurfaceFailed;
    QvMessage m{};
    m.target = static_cast<uint32_t>(r->slot);
    m.type = 2;
    m.param[0] = reinterpret_cast<uintptr_t>(r->player);
    // Two numbers share one word: id 5 with serial 2 gives 0x20005. They can be told apart only
    // while characterId fits in 16 bits.
    m.param[1] = static_cast<uintptr_t>(r->characterId) | static_cast<uintptr_t>(r->serial) << 16;
    // Sent as a pointer and not copied here, so the result must stay alive until the receiver is
    // done with it.
    m.param[2] = reinterpret_cast<uintptr_t>(result);
    return QvMessage_post(r->slot, &m);
}

QvTextImageResult* qvTextResult_copy(const QvTextImageResult* result) {
    if (result == nullptr) return nullptr;
    auto* copy = static_cast<QvTextImageResult*>(qvMalloc(sizeof(QvTextImageResult)));
    // A member-wise copy, so pointers held in the result would be shared with the original.
    if (copy != nullptr) *copy = *result;
    return copy;
}

void qvTextResult_free(QvTextImageResult* result) { qvFree(result); }
