#include "gui/ugl/module/gl/gl.h"

#include <algorithm>
#include <cstring>

#include "gui/base/qv_arena.h"
#include "gui/base/qv_diag.h"
#include "gui/port/port.h"

UglContext g_uglContext;

namespace {

struct State {
    int32_t surfaceWidth = UGL_DEFAULT_SURFACE_SIZE;
    int32_t surfaceHeight = UGL_DEFAULT_SURFACE_SIZE;
    uint32_t surfaceMode = UGL_SURFACE_MODE;
    uint32_t origin = 0;  // ms, for query 700
    void* workBuffer = nullptr;
    uint32_t workSize = 0;
    uint16_t* onScreen = nullptr;
};
State s_ugl;

constexpr uint32_t kRowTableBytes = 12;

void recompute_clip() {
    UglContext& c = g_uglContext;
    int32_t h = c.targetHeight;
    int32_t l = c.viewport[0], r = c.viewport[0] + c.viewport[2];
    int32_t b = h - c.viewport[1], t = b - c.viewport[3];
    l = std::max(l, c.bounds[0]);
    t = std::max(t, c.bounds[1]);
    r = std::min(r, c.bounds[2]);
    b = std::min(b, c.bounds[3]);
    if (c.scissorEnabled) {
        l = std::max(l, c.scissorRows[0]);
        t = std::max(t, c.scissorRows[1]);
        r = std::min(r, c.scissorRows[2]);
        b = std::min(b, c.scissorRows[3]);
    }
    int32_t clip[4] = {l, t, std::max(r, l), std::max(b, t)};
    if (std::memcmp(clip, c.clip, sizeof clip) != 0) {
        std::memcpy(c.clip, clip, sizeof clip);
        c.clipChanged = 1;
    }
}

void convert_scissor() {
    UglContext& c = g_uglContext;
    c.scissorRows[0] = c.scissor[0];
    c.scissorRows[2] = c.scissor[0] + c.scissor[2];
    c.scissorRows[3] = c.targetHeight - c.scissor[1];
    c.scissorRows[1] = c.scissorRows[3] - c.scissor[3];
}

uint8_t to_byte(GLclampx v) { return v <= 0 ? 0 : v >= 0x10000 ? 255 : static_cast<uint8_t>(v >> 8); }
uint8_t to_nibble(GLclampx v) { return v <= 0 ? 0 : v >= 0x10000 ? 15 : static_cast<uint8_t>(v >> 12); }

void fill(int32_t l, int32_t t, int32_t r, int32_t b) {
    UglContext& c = g_uglContext;
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, c.targetWidth);
    b = std::min(b, c.targetHeight);
    if (c.pixels == nullptr || r <= l || b <= t) return;
    uint8_t colour[4] = {static_cast<uint8_t>(c.clearColor >> 12 & 0xF), static_cast<uint8_t>(c.clearColor >> 8 & 0xF),
                         static_cast<uint8_t>(c.clearColor >> 4 & 0xF), static_cast<uint8_t>(c.clearColor & 0xF)};
    PORT_FillSurface(static_cast<uint32_t>(c.targetWidth) * 2, c.pixels + static_cast<ptrdiff_t>(t) * c.targetWidth + l,
                     r - l, b - t, colour);
}

void copy_rect(int32_t x, int32_t y, int32_t w, int32_t h) {
    UglContext& c = g_uglContext;
    int32_t l = std::max(x, 0), t = std::max(y, 0);
    int32_t r = std::min(x + w, c.targetWidth), b = std::min(y + h, c.targetHeight);
    if (r <= l || b <= t) return;
    ptrdiff_t at = static_cast<ptrdiff_t>(t) * c.targetWidth + l;
    uint32_t pitch = static_cast<uint32_t>(c.targetWidth) * 2;
    PORT_CopySurface(pitch, s_ugl.onScreen + at, pitch, c.pixels + at, r - l, b - t, 0);
}

}  // namespace

void uglSetError(GLenum code) {
    if (g_uglContext.error == GL_NO_ERROR) g_uglContext.error = code;
}

GLenum glGetError() {
    GLenum e = g_uglContext.error;
    g_uglContext.error = GL_NO_ERROR;
    return e;
}

const GLubyte* glGetString(GLenum name) {
    const char* s = nullptr;
    switch (name) {
    case GL_VENDOR: s = "Qiru Corporation"; break;
    case GL_RENDERER: s = "PetitGL"; break;
    case GL_VERSION: s = "2.3"; break;
    case GL_EXTENSIONS: s = ""; break;
    default: uglSetError(GL_INVALID_ENUM); return nullptr;
    }
    return reinterpret_cast<const GLubyte*>(s);
}

void glEnable(GLenum cap) {
    if (cap != GL_SCISSOR_TEST || g_uglContext.scissorEnabled) return;
    g_uglContext.scissorEnabled = 1;
    recompute_clip();
}

void glDisable(GLenum cap) {
    if (cap != GL_SCISSOR_TEST || !g_uglContext.scissorEnabled) return;
    g_uglContext.scissorEnabled = 0;
    recompute_clip();
}

GLboolean glIsEnabled(GLenum) { return 1; }

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (width < 0 || height < 0) {
        uglSetError(GL_INVALID_VALUE);
        return;
    }
    int32_t* v = g_uglContext.viewport;
    v[0] = x, v[1] = y, v[2] = width, v[3] = height, v[4] = width / 2, v[5] = height / 2;
    recompute_clip();
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (width < 0 || height < 0) {
        uglSetError(GL_INVALID_VALUE);
        return;
    }
    int32_t* s = g_uglContext.scissor;
    s[0] = x, s[1] = y, s[2] = width, s[3] = height;
    convert_scissor();
    recompute_clip();
}

void glClearColorx(GLclampx red, GLclampx green, GLclampx blue, GLclampx alpha) {
    g_uglContext.clearColor = static_cast<uint16_t>((to_byte(red) >> 4) << 12 | (to_byte(green) >> 4) << 8 |
                                                    (to_byte(blue) >> 4) << 4 | to_nibble(alpha));
    g_uglContext.dirty = 1;
}

void glClear(GLbitfield mask) {
    UglContext& c = g_uglContext;
    if ((mask & GL_COLOR_BUFFER_BIT) != 0) {
        if (c.scissorEnabled) fill(c.scissorRows[0], c.scissorRows[1], c.scissorRows[2], c.scissorRows[3]);
        else if (c.targetHeight != 0) fill(0, 0, c.targetWidth, c.targetHeight);
    }
    // There is no depth buffer: GL_DEPTH_BUFFER_BIT alone does nothing.
    if ((mask & ~(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)) != 0) uglSetError(GL_INVALID_VALUE);
}

GLbitfield glQueryMatrixxOES(GLfixed mantissa[16], GLint exponent[16]) {
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    if (mode == GL_MODELVIEW) glGetFixedv(GL_MODELVIEW_MATRIX, mantissa);
    else if (mode == GL_PROJECTION) glGetFixedv(GL_PROJECTION_MATRIX, mantissa);
    for (int i = 0; i < 16; ++i) exponent[i] = 1;
    return 0;
}

void glMatrixMode(GLenum) {}
void glPushMatrix() {}
void glPopMatrix() {}
void glLoadIdentity() {}
void glLoadMatrixx(const GLfixed*) {}
void glMultMatrixx(const GLfixed*) {}
void glTranslatex(GLfixed, GLfixed, GLfixed) {}
void glRotatex(GLfixed, GLfixed, GLfixed, GLfixed) {}
void glScalex(GLfixed, GLfixed, GLfixed) {}
void glCullFace(GLenum) {}
void glGenTextures(GLsizei, GLuint*) {}
void glDeleteTextures(GLsizei, const GLuint*) {}
void glBindTexture(GLenum, GLuint) {}
void glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) {}
void glTexSubImage2D(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) {}
void glTexEnvx(GLenum, GLenum, GLfixed) {}
void glEnableClientState(GLenum) {}
void glDisableClientState(GLenum) {}
void glVertexPointer(GLint, GLenum, GLsizei, const void*) {}
void glTexCoordPointer(GLint, GLenum, GLsizei, const void*) {}
void glDrawArrays(GLenum, GLint, GLsizei) {}
void glGetBooleanv(GLenum, GLboolean*) {}
void glGetIntegerv(GLenum, GLint*) {}
void glGetFixedv(GLenum, GLfixed*) {}

// ---- services ---------------------------------------------------------------------------------------

void uglReset() {
    s_ugl.surfaceWidth = s_ugl.surfaceHeight = UGL_DEFAULT_SURFACE_SIZE;
    s_ugl.surfaceMode = UGL_SURFACE_MODE;
    s_ugl.origin = qvMonotonicMs();
    g_uglContext.dirtyList = nullptr;
}

void uglSetSurfaceSize(int32_t width, int32_t height) {
    s_ugl.surfaceWidth = width;
    s_ugl.surfaceHeight = height;
}

void uglSetSurfaceMode(uint32_t mode) {
    s_ugl.surfaceMode = mode;
    if ((mode & 0x2) == 0) uglSetError(UGL_ERROR_SURFACE_MODE);
}

int32_t uglGetInteger(int32_t name) {
    switch (name) {
    case 102: return s_ugl.surfaceWidth;
    case 103: return s_ugl.surfaceHeight;
    case 700: return static_cast<int32_t>(qvMonotonicMs() - s_ugl.origin);
    default: uglSetError(GL_INVALID_ENUM); return 0;
    }
}

UglContext* uglAcquireContext() {
    if (g_uglContext.references++ == 0) {
        uglBuildTarget(uglGetInteger(102), uglGetInteger(103));
        g_uglContext.valid = 1;
    }
    return &g_uglContext;
}

void uglReleaseContext() {
    if (g_uglContext.references <= 0) return;
    if (--g_uglContext.references == 0) {
        uglFreeTarget();
        g_uglContext.valid = 0;
    }
}

void uglFreeTarget() {
    UglContext& c = g_uglContext;
    qvFree(c.rowTables[0]);
    qvFree(c.rowTables[1]);
    qvFree(s_ugl.workBuffer);
    c.rowTables[0] = c.rowTables[1] = nullptr;
    s_ugl.workBuffer = nullptr;
    s_ugl.workSize = 0;
    c.pixels = nullptr;
    s_ugl.onScreen = nullptr;
}

void uglBuildTarget(int32_t width, int32_t height) {
    UglContext& c = g_uglContext;
    width = std::clamp(width, 1, UGL_MAX_SIZE);
    height = std::clamp(height, 1, UGL_MAX_SIZE);
    uglFreeTarget();
    // The target lives in the off-screen buffer and is presented into the on-screen buffer
    // in front of it: it must fit one screen buffer.
    bool fits = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 2 <= MEM_OFFSCREEN_OFFSET;
    uint16_t* off = nullptr;
    if (MEM_IsMapped() && fits && MEM_FrameBufferSize() >= 2 * MEM_OFFSCREEN_OFFSET) {
        off = MEM_OffScrAddr();
        s_ugl.onScreen = MEM_OnScrAddr();
    } else {
        uglSetError(GL_OUT_OF_MEMORY);
    }
    uint32_t work = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 2 + 16;
    s_ugl.workBuffer = qvMalloc(work);
    if (s_ugl.workBuffer == nullptr) uglSetError(GL_OUT_OF_MEMORY);
    s_ugl.workSize = s_ugl.workBuffer != nullptr ? work - 16 : 0;
    c.rowTables[0] = static_cast<uint8_t*>(qvCalloc(static_cast<size_t>(height), kRowTableBytes));
    c.rowTables[1] = static_cast<uint8_t*>(qvCalloc(static_cast<size_t>(height), kRowTableBytes));
    c.targetWidth = width;
    c.targetHeight = height;
    c.pixels = off;
    c.bounds[0] = 0, c.bounds[1] = 0, c.bounds[2] = width, c.bounds[3] = height;
    std::memset(c.clip, 0, sizeof c.clip);
    c.viewport[0] = c.viewport[1] = 0;
    c.viewport[2] = width, c.viewport[3] = height, c.viewport[4] = width / 2, c.viewport[5] = height / 2;
    convert_scissor();
    recompute_clip();
}

void uglSetDirtyRegion(QvRegion* region) { g_uglContext.dirtyList = region; }

void uglPresent() {
    UglContext& c = g_uglContext;
    if (c.pixels == nullptr || s_ugl.onScreen == nullptr) {
        c.dirtyList = nullptr;
        return;
    }
    if (c.dirtyList != nullptr) {
        for (QvRect* r = QvRegion_head(c.dirtyList); r != nullptr; r = r->next) {
            int32_t w = r->right - r->left, h = r->bottom - r->top;
            if (w > 0 && h > 0) copy_rect(r->left, r->top, w, h);
        }
        c.dirtyList = nullptr;
        return;
    }
    if (c.targetWidth != 0 && c.targetHeight != 0) copy_rect(0, 0, c.targetWidth, c.targetHeight);
}

void* uglGetWorkBuffer() {
    auto a = reinterpret_cast<uintptr_t>(s_ugl.workBuffer);
    return a != 0 ? reinterpret_cast<void*>((a + 7) & ~uintptr_t(7)) : nullptr;
}

uint32_t uglGetWorkBufferSize() { return s_ugl.workSize; }
