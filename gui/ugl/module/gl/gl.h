// PetitGL's GL layer: the OpenGL ES 1.x common-lite entry points the engine calls (fixed
// point, the standard enumerant values) over one drawing target, the off-screen RGBA4444
// buffer of the frame-buffer region. Only the clear and the scissor touch pixels: the
// engine draws its pixels itself, so the matrix, vertex and texture calls are accepted and
// have no effect. Also the services of the display layer (egl.h): the target, the dirty
// rectangles of the next swap and the present, the integer query and the work buffer.
//
// Application task only; no locks.
#pragma once

#include <cstdint>

#include "gui/base/qv_container.h"

using GLenum = uint32_t;
using GLboolean = uint8_t;
using GLbitfield = uint32_t;
using GLint = int32_t;
using GLuint = uint32_t;
using GLsizei = int32_t;
using GLfixed = int32_t;
using GLclampx = int32_t;
using GLubyte = uint8_t;

constexpr GLenum GL_NO_ERROR = 0;
constexpr GLenum GL_INVALID_ENUM = 0x500;
constexpr GLenum GL_INVALID_VALUE = 0x501;
constexpr GLenum GL_OUT_OF_MEMORY = 0x505;
constexpr GLenum UGL_ERROR_SURFACE_MODE = 0x5F0;  // a surface mode word without bit 1

constexpr GLenum GL_VENDOR = 0x1F00;
constexpr GLenum GL_RENDERER = 0x1F01;
constexpr GLenum GL_VERSION = 0x1F02;
constexpr GLenum GL_EXTENSIONS = 0x1F03;
constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
constexpr GLenum GL_DEPTH_TEST = 0x0B71;
constexpr GLenum GL_CULL_FACE = 0x0B44;
constexpr GLenum GL_BLEND = 0x0BE2;
constexpr GLenum GL_BACK = 0x0405;
constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x4000;
constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x0100;
constexpr GLenum GL_MATRIX_MODE = 0x0BA0;
constexpr GLenum GL_MODELVIEW = 0x1700;
constexpr GLenum GL_PROJECTION = 0x1701;
constexpr GLenum GL_MODELVIEW_MATRIX = 0x0BA6;
constexpr GLenum GL_PROJECTION_MATRIX = 0x0BA7;
constexpr GLenum GL_TEXTURE_ENV = 0x2300;
constexpr GLenum GL_TEXTURE_ENV_MODE = 0x2200;
constexpr GLenum GL_REPLACE = 0x1E01;
constexpr GLenum GL_MODULATE = 0x2101;
constexpr GLenum GL_VERTEX_ARRAY = 0x8074;
constexpr GLenum GL_TEXTURE_COORD_ARRAY = 0x8078;
constexpr GLenum GL_FIXED = 0x140A;
constexpr GLenum GL_TRIANGLE_FAN = 6;
constexpr GLenum GL_QUADS = 7;  // the engine draws its background quad with it

// ---- GL entry points ---------------------------------------------------------------------------------

GLenum glGetError();
// "Qiru Corporation", "PetitGL", "2.3", ""; another name records GL_INVALID_ENUM, null.
const GLubyte* glGetString(GLenum name);
void glEnable(GLenum cap);
void glDisable(GLenum cap);
GLboolean glIsEnabled(GLenum cap);
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void glScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void glClearColorx(GLclampx red, GLclampx green, GLclampx blue, GLclampx alpha);
void glClear(GLbitfield mask);
GLbitfield glQueryMatrixxOES(GLfixed mantissa[16], GLint exponent[16]);
// Accepted without effect (no argument is read, no error recorded).
void glMatrixMode(GLenum mode);
void glPushMatrix();
void glPopMatrix();
void glLoadIdentity();
void glLoadMatrixx(const GLfixed* m);
void glMultMatrixx(const GLfixed* m);
void glTranslatex(GLfixed x, GLfixed y, GLfixed z);
void glRotatex(GLfixed angle, GLfixed x, GLfixed y, GLfixed z);
void glScalex(GLfixed x, GLfixed y, GLfixed z);
void glCullFace(GLenum mode);
void glGenTextures(GLsizei n, GLuint* textures);
void glDeleteTextures(GLsizei n, const GLuint* textures);
void glBindTexture(GLenum target, GLuint texture);
void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border, GLenum format,
                  GLenum type, const void* pixels);
void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                     GLenum type, const void* pixels);
void glTexEnvx(GLenum target, GLenum name, GLfixed value);
void glEnableClientState(GLenum array);
void glDisableClientState(GLenum array);
void glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void glDrawArrays(GLenum mode, GLint first, GLsizei count);
void glGetBooleanv(GLenum name, GLboolean* out);
void glGetIntegerv(GLenum name, GLint* out);
void glGetFixedv(GLenum name, GLfixed* out);

// ---- PetitGL services ----------------------------------------------------------------------------------

// Records `code` unless an error is already waiting (the first error stays until read).
void uglSetError(GLenum code);

constexpr int32_t UGL_MAX_SIZE = 2048;
constexpr int32_t UGL_DEFAULT_SURFACE_SIZE = 320;
constexpr uint32_t UGL_SURFACE_MODE = 0x12;

// The GL context: one instance, reference-counted.
struct UglContext {
    GLenum error;
    uint8_t* rowTables[2];  // 12 bytes a row each; made and freed with the target
    int32_t targetWidth, targetHeight;
    uint16_t* pixels;  // the off-screen buffer, rows of targetWidth pixels
    int32_t bounds[4];  // left, top, right, bottom
    int32_t clip[4];
    uint8_t clipChanged;
    uint8_t dirty;  // the clear colour changed
    int32_t viewport[6];  // x, y, width, height, width / 2, height / 2
    int32_t scissor[4];   // x, y, width, height (GL coordinates: y from the bottom)
    uint8_t scissorEnabled;
    int32_t scissorRows[4];  // left, top, right, bottom in target rows and columns
    uint16_t clearColor;
    uint8_t valid;
    QvRegion* dirtyList;  // the rectangles of the next swap, null for the whole target
    int32_t references;
};
extern UglContext g_uglContext;

// Resets PetitGL for a display's start: default surface size, surface mode word, no dirty
// list, the time origin of query 700.
void uglReset();
// The surface size a context is built for; the mode word (0x5F0 without bit 1).
void uglSetSurfaceSize(int32_t width, int32_t height);
void uglSetSurfaceMode(uint32_t mode);
// 102 surface width, 103 height, 700 milliseconds since the reset; else GL_INVALID_ENUM, 0.
int32_t uglGetInteger(int32_t name);
// Acquires the context (the first acquisition builds it for the surface size) / releases
// it (the last release frees the target's buffers).
UglContext* uglAcquireContext();
void uglReleaseContext();
// Builds the target for a surface of that size (clamped to 1..2048): the off-screen buffer,
// the work buffer, the row tables; viewport = the whole surface, clip reset. A target that
// does not fit one screen buffer, or no frame buffer, records GL_OUT_OF_MEMORY and leaves
// the pixels null.
void uglBuildTarget(int32_t width, int32_t height);
void uglFreeTarget();
// The rectangles to present at the next swap (null: the whole target); kept, not copied.
void uglSetDirtyRegion(QvRegion* region);
// The swap: copies the dirty rectangles (or the whole target) from the off-screen to the
// on-screen buffer, then forgets the list.
void uglPresent();
// Scratch memory for the movie code: 8-byte aligned, width x height x 2 bytes.
void* uglGetWorkBuffer();
uint32_t uglGetWorkBufferSize();
