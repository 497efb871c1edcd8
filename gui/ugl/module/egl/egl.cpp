#include "gui/ugl/module/egl/egl.h"

#include <algorithm>
#include <cstring>

#include "gui/base/qv_arena.h"
#include "gui/ugl/module/gl/gl.h"

namespace {

struct Display {
    uint32_t word;  // bit 0 initialised
};
Display g_display{0};

struct EglState {
    UEGLint error;
    UEGLDisplay display;
    UEGLSurface read;
    UEGLSurface draw;
    UEGLContext context;
};
EglState g_eglState{UEGL_SUCCESS, nullptr, nullptr, nullptr, nullptr};

struct Config {
    UEGLint bufferSize, red, green, blue, alpha, id, surfaceType;
};
Config g_config{16, 4, 4, 4, 4, UEGL_CONFIG_IDENTIFIER, 3};

struct WindowSurface {
    uint32_t state;
    int32_t width, height;
    const void* operations;
    uint8_t current;
    int32_t x, y;
};
WindowSurface g_surface{};
bool g_surfaceExists = false;
bool g_contextOut = false;

// The surface operations the display layer keeps for its one surface; this build draws no
// surface of its own, so the table only marks the surface as PetitGL's.
const char g_surfaceOperations[] = "uEGL";

template <typename T>
T fail(UEGLint code, T value) {
    g_eglState.error = code;
    return value;
}

// The display checks of every entry point: false (error recorded) when it fails.
bool display_ok(UEGLDisplay display, bool initialised = true) {
    if (display != &g_display) return fail(UEGL_BAD_DISPLAY, false);
    if (initialised && (g_display.word & 1) == 0) return fail(UEGL_NOT_INITIALIZED, false);
    return true;
}

bool unsupported_attribute(UEGLint a) {
    return a == 0x505 || (a >= 0x507 && a <= 0x50E) || (a >= 0x510 && a <= 0x512) || (a >= 0x514 && a <= 0x517);
}

bool config_value(UEGLint attribute, UEGLint* value) {
    switch (attribute) {
    case UEGL_BUFFER_SIZE: *value = g_config.bufferSize; return true;
    case 0x501: *value = g_config.red; return true;
    case 0x502: *value = g_config.green; return true;
    case 0x503: *value = g_config.blue; return true;
    case 0x504: *value = g_config.alpha; return true;
    case UEGL_CONFIG_ID: *value = g_config.id; return true;
    case UEGL_SURFACE_TYPE: *value = g_config.surfaceType; return true;
    default: return false;
    }
}

}  // namespace

UEGLDisplay ueglGetDisplay(UEGLint id) { return id == UEGL_DEFAULT_DISPLAY ? &g_display : nullptr; }

UEGLint ueglGetError() {
    UEGLint e = g_eglState.error;
    g_eglState.error = UEGL_SUCCESS;
    return e;
}

UEGLBoolean ueglInitialize(UEGLDisplay display, UEGLint* major, UEGLint* minor) {
    if (!display_ok(display, false)) return UEGL_FALSE;
    QvArena_startup();
    uglReset();
    g_config = Config{16, 4, 4, 4, 4, UEGL_CONFIG_IDENTIFIER, 3};
    g_surface.operations = g_surfaceOperations;
    g_eglState = EglState{UEGL_SUCCESS, nullptr, nullptr, nullptr, nullptr};
    g_display.word |= 1;
    if (major != nullptr) *major = 1;
    if (minor != nullptr) *minor = 0;
    return UEGL_TRUE;
}

UEGLBoolean ueglTerminate(UEGLDisplay display) {
    if (!display_ok(display, false)) return UEGL_FALSE;
    if ((g_display.word & 1) == 0) return fail(UEGL_NOT_INITIALIZED, UEGL_TRUE);
    g_eglState = EglState{UEGL_SUCCESS, nullptr, nullptr, nullptr, nullptr};
    g_surface.current = 0;
    if (g_contextOut) {
        uglReleaseContext();
        g_contextOut = false;
    }
    QvArena_shutdown();
    g_display.word &= ~1u;
    return UEGL_TRUE;
}

const char* ueglQueryString(UEGLDisplay display, UEGLint name) {
    if (!display_ok(display)) return nullptr;
    switch (name) {
    case UEGL_VENDOR: return "qiru vgx";
    case UEGL_VERSION: return "1.0 reference";
    case UEGL_EXTENSIONS: return "glQueryMatrixxOES";
    default: return fail<const char*>(UEGL_BAD_PARAMETER, nullptr);
    }
}

UEGLBoolean ueglGetConfigs(UEGLDisplay display, UEGLConfig* configs, UEGLint size, UEGLint* count) {
    if (!display_ok(display)) return UEGL_FALSE;
    if (count == nullptr) return fail(UEGL_BAD_PARAMETER, UEGL_FALSE);
    *count = 0;
    if (size > 0) {
        if (configs != nullptr) configs[0] = &g_config;
        *count = 1;
    }
    return UEGL_TRUE;
}

UEGLBoolean ueglChooseConfig(UEGLDisplay display, const UEGLint* attributes, UEGLConfig* configs, UEGLint size,
                             UEGLint* count) {
    if (!display_ok(display)) return UEGL_FALSE;
    if (count == nullptr) return fail(UEGL_BAD_PARAMETER, UEGL_FALSE);
    bool match = true;
    for (const UEGLint* a = attributes; a != nullptr && a[0] != UEGL_NONE; a += 2) {
        UEGLint name = a[0], wanted = a[1];
        if (name == UEGL_BUFFER_SIZE) match = match && wanted <= 16;
        else if (name >= 0x501 && name <= 0x504) match = match && wanted <= 4;
        else if (name == UEGL_CONFIG_ID) match = match && wanted == UEGL_CONFIG_IDENTIFIER;
        else if (name == UEGL_SURFACE_TYPE) match = match && (wanted & 3) != 0;
        else if (unsupported_attribute(name)) return fail(UEGL_NOT_SUPPORTED, UEGL_FALSE);
        else return fail(UEGL_BAD_ATTRIBUTE, UEGL_FALSE);
    }
    *count = 0;
    if (match && size > 0) {
        if (configs != nullptr) configs[0] = &g_config;
        *count = 1;
    }
    return UEGL_TRUE;
}

UEGLBoolean ueglGetConfigAttrib(UEGLDisplay display, UEGLConfig config, UEGLint attribute, UEGLint* value) {
    if (!display_ok(display)) return UEGL_FALSE;
    if (value == nullptr) return fail(UEGL_BAD_PARAMETER, UEGL_FALSE);
    if (config != &g_config) return fail(UEGL_BAD_CONFIG, UEGL_FALSE);
    if (config_value(attribute, value)) return UEGL_TRUE;
    return fail(unsupported_attribute(attribute) ? UEGL_NOT_SUPPORTED : UEGL_BAD_ATTRIBUTE, UEGL_FALSE);
}

UEGLContext ueglCreateContext(UEGLDisplay display, UEGLConfig config, UEGLContext share, const UEGLint*) {
    if (!display_ok(display)) return nullptr;
    if (g_contextOut) return fail<UEGLContext>(UEGL_NOT_SUPPORTED, nullptr);
    if (config != &g_config) return fail<UEGLContext>(UEGL_BAD_CONFIG, nullptr);
    if (share != nullptr) return fail<UEGLContext>(UEGL_BAD_CONTEXT, nullptr);
    g_contextOut = true;
    return uglAcquireContext();
}

UEGLBoolean ueglDestroyContext(UEGLDisplay display, UEGLContext context) {
    if (!display_ok(display)) return UEGL_FALSE;
    if (!g_contextOut || context != &g_uglContext) return fail(UEGL_BAD_CONTEXT, UEGL_FALSE);
    if (g_eglState.context == context) g_eglState.context = nullptr;
    g_contextOut = false;
    uglReleaseContext();
    return UEGL_TRUE;
}

UEGLBoolean ueglQueryContext(UEGLDisplay display, UEGLContext context, UEGLint attribute, UEGLint* value) {
    if (!display_ok(display)) return UEGL_FALSE;
    if (!g_contextOut || context != &g_uglContext) return fail(UEGL_BAD_CONTEXT, UEGL_FALSE);
    if (attribute != UEGL_CONFIG_ID) return fail(UEGL_BAD_ATTRIBUTE, UEGL_FALSE);
    if (value == nullptr) return fail(UEGL_BAD_PARAMETER, UEGL_FALSE);
    *value = UEGL_CONFIG_IDENTIFIER;
    return UEGL_TRUE;
}

UEGLSurface ueglCreateWindowSurface(UEGLDisplay display, UEGLConfig config, UEGLNativeWindow window,
                                    const UEGLint* attributes) {
    if (g_surfaceExists) return fail<UEGLSurface>(UEGL_NOT_SUPPORTED, nullptr);
    if (!display_ok(display)) return nullptr;
    if (config != &g_config) return fail<UEGLSurface>(UEGL_BAD_CONFIG, nullptr);
    if (window != nullptr) return fail<UEGLSurface>(UEGL_NOT_SUPPORTED, nullptr);
    int32_t width = UGL_DEFAULT_SURFACE_SIZE, height = UGL_DEFAULT_SURFACE_SIZE, x = 0, y = 0;
    for (const UEGLint* a = attributes; a != nullptr && a[0] != UEGL_NONE; a += 2) {
        switch (a[0]) {
        case UEGL_WIDTH: width = a[1]; break;
        case UEGL_HEIGHT: height = a[1]; break;
        case UEGL_X: x = a[1]; break;
        case UEGL_Y: y = a[1]; break;
        default: return fail<UEGLSurface>(UEGL_BAD_ATTRIBUTE, nullptr);
        }
    }
    width = std::clamp(width, 1, UGL_MAX_SIZE);
    height = std::clamp(height, 1, UGL_MAX_SIZE);
    g_surface = WindowSurface{0, width, height, g_surfaceOperations, 1, x, y};
    g_surfaceExists = true;
    uglSetSurfaceMode(UGL_SURFACE_MODE);
    uglSetSurfaceSize(width, height);
    uglBuildTarget(width, height);
    return &g_surface;
}

UEGLSurface ueglCreatePbufferSurface(UEGLDisplay display, UEGLConfig, const UEGLint*) {
    if (!display_ok(display)) return nullptr;
    return fail<UEGLSurface>(UEGL_NOT_SUPPORTED, nullptr);
}

UEGLSurface ueglCreatePixmapSurface(UEGLDisplay display, UEGLConfig, void*, const UEGLint*) {
    if (!display_ok(display)) return nullptr;
    return fail<UEGLSurface>(UEGL_NOT_SUPPORTED, nullptr);
}

UEGLBoolean ueglDestroySurface(UEGLDisplay display, UEGLSurface surface) {
    if (!display_ok(display)) return UEGL_FALSE;
    if (!g_surfaceExists || surface != &g_surface) return fail(UEGL_BAD_SURFACE, UEGL_FALSE);
    if (g_eglState.draw == surface) g_eglState.draw = nullptr;
    if (g_eglState.read == surface) g_eglState.read = nullptr;
    g_surface.current = 0;
    g_surfaceExists = false;
    return UEGL_TRUE;
}

UEGLBoolean ueglQuerySurface(UEGLDisplay display, UEGLSurface surface, UEGLint attribute, UEGLint* value) {
    if (!display_ok(display)) return UEGL_FALSE;
    if (!g_surfaceExists || surface != &g_surface) return fail(UEGL_BAD_SURFACE, UEGL_FALSE);
    if (value == nullptr) return fail(UEGL_BAD_PARAMETER, UEGL_FALSE);
    switch (attribute) {
    case UEGL_CONFIG_ID: *value = UEGL_CONFIG_IDENTIFIER; return UEGL_TRUE;
    case UEGL_WIDTH: *value = g_surface.width; return UEGL_TRUE;
    case UEGL_HEIGHT: *value = g_surface.height; return UEGL_TRUE;
    case UEGL_X: *value = g_surface.x; return UEGL_TRUE;
    case UEGL_Y: *value = g_surface.y; return UEGL_TRUE;
    case UEGL_LARGEST:
    case UEGL_ORIGIN: return UEGL_TRUE;
    default: return fail(UEGL_BAD_ATTRIBUTE, UEGL_FALSE);
    }
}

UEGLBoolean ueglQuerySurfacePointer(UEGLDisplay, UEGLSurface, UEGLint attribute, void** value) {
    const UglContext& c = g_uglContext;
    if (attribute != UEGL_SURFACE_PIXELS && attribute != UEGL_SURFACE_ORIGIN && attribute != UEGL_SURFACE_ROW_STEP)
        return fail(UEGL_BAD_ATTRIBUTE, UEGL_FALSE);
    if (c.pixels == nullptr || value == nullptr) return fail(UEGL_BAD_SURFACE, UEGL_FALSE);
    if (attribute == UEGL_SURFACE_PIXELS) *value = c.pixels;
    else if (attribute == UEGL_SURFACE_ORIGIN) *value = c.pixels + static_cast<ptrdiff_t>(c.targetWidth) * (c.targetHeight - 1);
    else *value = reinterpret_cast<void*>(static_cast<intptr_t>(-2 * c.targetWidth));
    return UEGL_TRUE;
}

UEGLBoolean ueglMakeCurrent(UEGLDisplay display, UEGLSurface draw, UEGLSurface read, UEGLContext context) {
    if (!display_ok(display)) return UEGL_FALSE;
    if (draw == nullptr && read == nullptr && context == nullptr) {
        g_eglState.display = nullptr;
        g_eglState.draw = g_eglState.read = nullptr;
        g_eglState.context = nullptr;
        return UEGL_TRUE;
    }
    if (draw == nullptr || read == nullptr || context == nullptr) return fail(UEGL_BAD_MATCH, UEGL_FALSE);
    g_eglState.display = display;
    g_eglState.draw = draw;
    g_eglState.read = read;
    g_eglState.context = context;
    return UEGL_TRUE;
}

UEGLSurface ueglGetCurrentSurface(UEGLint which) {
    if (which == UEGL_READ) return g_eglState.read;
    if (which == UEGL_DRAW) return g_eglState.draw;
    return fail<UEGLSurface>(UEGL_BAD_PARAMETER, nullptr);
}

UEGLDisplay ueglGetCurrentDisplay() { return g_eglState.display; }

UEGLBoolean ueglSwapBuffers(UEGLDisplay display, UEGLSurface surface) {
    if (!display_ok(display)) return UEGL_FALSE;
    if (!g_surfaceExists || surface != &g_surface) return fail(UEGL_BAD_SURFACE, UEGL_FALSE);
    uglPresent();
    return UEGL_TRUE;
}

UEGLProc ueglGetProcAddress(const char* name) {
    if (name != nullptr && std::strcmp(name, "glQueryMatrixxOES") == 0)
        return reinterpret_cast<UEGLProc>(&glQueryMatrixxOES);
    return nullptr;
}

UEGLBoolean ueglSurfaceAttrib(UEGLDisplay, UEGLSurface, UEGLint, UEGLint) { return fail(UEGL_NOT_SUPPORTED, UEGL_FALSE); }
UEGLBoolean ueglBindTexImage(UEGLDisplay, UEGLSurface, UEGLint) { return fail(UEGL_NOT_SUPPORTED, UEGL_FALSE); }
UEGLBoolean ueglReleaseTexImage(UEGLDisplay, UEGLSurface, UEGLint) { return fail(UEGL_NOT_SUPPORTED, UEGL_FALSE); }
UEGLBoolean ueglWaitGL() { return UEGL_TRUE; }
