// PetitGL's display layer uEGL: one display, one configuration (16-bit RGBA4444), one GL
// context and one window surface over the off-screen buffer; the swap presents it to the
// on-screen buffer through the copy engine, whole or by the dirty rectangles the engine
// registered (gl.h). Every entry point that takes a display checks it first (0x207) and,
// except the initialisation, that it is initialised (0x200); an error is recorded and the
// entry point answers false or null.
//
// Application task only; no locks.
#pragma once

#include <cstdint>

using UEGLBoolean = uint32_t;
using UEGLint = int32_t;
using UEGLDisplay = void*;
using UEGLConfig = void*;
using UEGLContext = void*;
using UEGLSurface = void*;
using UEGLNativeWindow = void*;

constexpr UEGLBoolean UEGL_FALSE = 0;
constexpr UEGLBoolean UEGL_TRUE = 1;
constexpr UEGLint UEGL_DEFAULT_DISPLAY = 0x300;

constexpr UEGLint UEGL_SUCCESS = 0x100;
constexpr UEGLint UEGL_NOT_INITIALIZED = 0x200;
constexpr UEGLint UEGL_BAD_ATTRIBUTE = 0x203;
constexpr UEGLint UEGL_BAD_CONTEXT = 0x204;
constexpr UEGLint UEGL_BAD_CONFIG = 0x205;
constexpr UEGLint UEGL_BAD_DISPLAY = 0x207;
constexpr UEGLint UEGL_BAD_SURFACE = 0x208;
constexpr UEGLint UEGL_BAD_MATCH = 0x209;
constexpr UEGLint UEGL_BAD_PARAMETER = 0x20A;
constexpr UEGLint UEGL_NOT_SUPPORTED = 0x20D;

// Configuration attributes.
constexpr UEGLint UEGL_BUFFER_SIZE = 0x500;
constexpr UEGLint UEGL_RED_SIZE = 0x501;  // to 0x504: red, green, blue, alpha
constexpr UEGLint UEGL_CONFIG_ID = 0x506;
constexpr UEGLint UEGL_SURFACE_TYPE = 0x513;
constexpr UEGLint UEGL_NONE = 0x600;
constexpr UEGLint UEGL_CONFIG_IDENTIFIER = 405;
// Surface attributes.
constexpr UEGLint UEGL_WIDTH = 0xA01;
constexpr UEGLint UEGL_HEIGHT = 0xA02;
constexpr UEGLint UEGL_LARGEST = 0xA03;
constexpr UEGLint UEGL_X = 0xAA0;
constexpr UEGLint UEGL_Y = 0xAA2;
constexpr UEGLint UEGL_ORIGIN = 0xAA3;
// Pixel access to the drawing target.
constexpr UEGLint UEGL_SURFACE_PIXELS = 0x7051;
constexpr UEGLint UEGL_SURFACE_ORIGIN = 0x7052;
constexpr UEGLint UEGL_SURFACE_ROW_STEP = 0x7053;
// Strings and current surfaces.
constexpr UEGLint UEGL_VENDOR = 0x400;
constexpr UEGLint UEGL_VERSION = 0x401;
constexpr UEGLint UEGL_EXTENSIONS = 0x402;
constexpr UEGLint UEGL_READ = 0x900;
constexpr UEGLint UEGL_DRAW = 0x901;

UEGLDisplay ueglGetDisplay(UEGLint id);
UEGLint ueglGetError();
UEGLBoolean ueglInitialize(UEGLDisplay display, UEGLint* major, UEGLint* minor);
UEGLBoolean ueglTerminate(UEGLDisplay display);
const char* ueglQueryString(UEGLDisplay display, UEGLint name);
UEGLBoolean ueglGetConfigs(UEGLDisplay display, UEGLConfig* configs, UEGLint size, UEGLint* count);
UEGLBoolean ueglChooseConfig(UEGLDisplay display, const UEGLint* attributes, UEGLConfig* configs, UEGLint size,
                             UEGLint* count);
UEGLBoolean ueglGetConfigAttrib(UEGLDisplay display, UEGLConfig config, UEGLint attribute, UEGLint* value);
UEGLContext ueglCreateContext(UEGLDisplay display, UEGLConfig config, UEGLContext share, const UEGLint* attributes);
UEGLBoolean ueglDestroyContext(UEGLDisplay display, UEGLContext context);
UEGLBoolean ueglQueryContext(UEGLDisplay display, UEGLContext context, UEGLint attribute, UEGLint* value);
UEGLSurface ueglCreateWindowSurface(UEGLDisplay display, UEGLConfig config, UEGLNativeWindow window,
                                    const UEGLint* attributes);
UEGLSurface ueglCreatePbufferSurface(UEGLDisplay display, UEGLConfig config, const UEGLint* attributes);
UEGLSurface ueglCreatePixmapSurface(UEGLDisplay display, UEGLConfig config, void* pixmap, const UEGLint* attributes);
UEGLBoolean ueglDestroySurface(UEGLDisplay display, UEGLSurface surface);
UEGLBoolean ueglQuerySurface(UEGLDisplay display, UEGLSurface surface, UEGLint attribute, UEGLint* value);
// Pixel access for the engine's surface operations: the off-screen buffer (0x7051), its
// last row (0x7052), the row step in bytes, negative (0x7053). Display and surface are not
// examined.
UEGLBoolean ueglQuerySurfacePointer(UEGLDisplay display, UEGLSurface surface, UEGLint attribute, void** value);
UEGLBoolean ueglMakeCurrent(UEGLDisplay display, UEGLSurface draw, UEGLSurface read, UEGLContext context);
UEGLSurface ueglGetCurrentSurface(UEGLint which);
UEGLDisplay ueglGetCurrentDisplay();
UEGLBoolean ueglSwapBuffers(UEGLDisplay display, UEGLSurface surface);
using UEGLProc = void (*)();
UEGLProc ueglGetProcAddress(const char* name);
// Not used by the engine: three that are not supported and one that does nothing.
UEGLBoolean ueglSurfaceAttrib(UEGLDisplay display, UEGLSurface surface, UEGLint attribute, UEGLint value);
UEGLBoolean ueglBindTexImage(UEGLDisplay display, UEGLSurface surface, UEGLint buffer);
UEGLBoolean ueglReleaseTexImage(UEGLDisplay display, UEGLSurface surface, UEGLint buffer);
UEGLBoolean ueglWaitGL();
