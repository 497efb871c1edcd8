// The scene engine's platform port: the frame-buffer and user memory regions ("/dev/mmap"),
// the engine binary log "/dev/blog_tavrin", the 2D copy engine (its register block from
// "/dev/mem", completion and cache maintenance on "/dev/fb0") with the software path that
// computes the same pixels, the port's drawing functions, the screen dump and the hardware
// decompressor "/dev/ldec".
//
// Threads: the application task draws and maps; any thread may log (the log serialises
// whole messages with its semaphore).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- memory map ------------------------------------------------------------------------------------

// The two regions as the platform's memory-area table gives them, in bytes.
struct MemParams {
    uint32_t fbPhysical;
    uint32_t fbSize;
    uint32_t userPhysical;
    uint32_t userSize;
};

struct MemRegion {
    uint32_t physical;
    uint32_t length;
    uint8_t* logical;
};

constexpr uint32_t MEM_SCREEN_WIDTH = 640;
constexpr uint32_t MEM_SCREEN_HEIGHT = 480;
// The off-screen buffer's offset in the frame-buffer region: one 640 x 480 RGBA4444 screen.
constexpr uint32_t MEM_OFFSCREEN_OFFSET = MEM_SCREEN_WIDTH * MEM_SCREEN_HEIGHT * 2;

// Opens the engine log, maps the frame-buffer region uncached and the user region cached
// through "/dev/mmap" and logs both ("MEM0001I: framebuffer", "MEM0002I: userspace" with
// their addresses). 0, or 1 when a region could not be mapped (the one that did stays
// mapped). A null block, or regions mapped already, stop the program (assertion).
int MEM_Initialize(const MemParams* params);
// Unmaps both regions, closes "/dev/mmap" and the log; 0. After an initialisation that
// mapped one region only, it unmaps that one; with no region mapped it stops the program.
int MEM_Terminate();
// Whether both regions are mapped (the accessors below stop the program when not).
bool MEM_IsMapped();
uint16_t* MEM_OnScrAddr();
uint16_t* MEM_OffScrAddr();
void* MEM_UserAddr();
uint32_t MEM_UserSize();
// The frame-buffer region's length in bytes.
uint32_t MEM_FrameBufferSize();
// Address conversion within a region (its end converts too); 0 / null with MEM0004E /
// MEM0005E when the address lies in neither.
uint32_t MEM_Log2Phy(const void* logical);
void* MEM_Phy2Log(uint32_t physical);

// ---- engine binary log -------------------------------------------------------------------------------

// One record: byte 0 the continuation flag (0 first, 1 following), bytes 1-27 text,
// zero-filled behind the text.
constexpr size_t BLOG_RECORD_SIZE = 28;
constexpr size_t BLOG_TEXT_PER_RECORD = 27;

void BLOG_Open();
// Opens `path` write-only and synchronous and makes the private semaphore that serialises
// messages; failures are printed and otherwise ignored. Returns -1 in every case.
int BLOG_OpenDevice(const char* path, int* fd, int* semid);
int BLOG_Close();
// Formats into 256 bytes (longer text is cut to 255 characters) and writes the records:
// the message length, or -1 (formatting error, semaphore failure: "semphore error").
int BLOG_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int BLOG_WriteText(int fd, int semid, const char* format, ...) __attribute__((format(printf, 3, 4)));

// ---- copy engine ----------------------------------------------------------------------------------

// RGBA4444: red in bits 12-15, green 8-11, blue 4-7, opacity 0-3 (15 opaque).
struct CpySurface {
    uint16_t* pixels;  // pixel (0, 0)
    uint16_t stride;   // pixels a row
    uint16_t width;    // the image's size: what an operation may touch
    uint16_t height;
};

struct CpyFillDesc {
    CpySurface target;
    int32_t x, y;
    int32_t width, height;
    uint8_t color[4];  // red, green, blue, opacity; 0-15 each
};

constexpr uint8_t CPY_KIND_COPY = 1;   // whole pixels, or a constant-opacity blend
constexpr uint8_t CPY_KIND_BLEND = 2;  // per-pixel opacity blend
struct CpyBlitDesc {
    CpySurface dst;
    int32_t dstX, dstY;
    uint32_t unused[2];
    CpySurface src;
    int32_t srcX, srcY;
    int32_t width, height;
    uint8_t kind;         // other values act as 1 and are written back as 1
    uint8_t opacity;      // 255 opaque, else a constant opacity 0-254
    uint8_t flushSource;  // write the source rows back from the data cache first
};

// The register block and its addressing.
constexpr uint32_t CPY_REGISTER_PHYS = 0x7AC00000;
constexpr uint32_t CPY_REGISTER_SIZE = 0x10000;
constexpr uint32_t CPY_BUS_OFFSET = 0x10000000;  // bus address = physical - this
// "/dev/fb0": wait for the engine's completion interrupt; write back or invalidate a
// data-cache range.
constexpr unsigned long FB_IOC_WAIT_DONE = 0x4401;
constexpr unsigned long FB_IOC_CACHE = 0x4402;
// The 0x4402 record; the address widened from the target's 32-bit word (the record stays
// in the process).
struct FbCacheRequest {
    uintptr_t address;
    uint32_t length;
    uint32_t direction;  // 0 write back, 1 invalidate
};

int cpygl_Initialize();
int cpygl_Open(uint32_t length, uint32_t physical);
int cpygl_Close();
int cpygl_Terminate();
// Whether the last initialisation opened the engine (else the port draws in software).
bool cpygl_IsOpen();
// Cache maintenance on "/dev/fb0"; nothing while the device is closed.
int fbMemFlush(const void* address, uint32_t length);
int fbMemInval(const void* address, uint32_t length);
// 0 on success, -1 for a null descriptor or a negative size. Rectangles are clipped to
// their surfaces (a blit's source and destination by the same amount).
int cpygl_FillRect(CpyFillDesc* desc);
int cpygl_Blit(CpyBlitDesc* desc);
int cpygl_SwFillRect(CpyFillDesc* desc);
int cpygl_SwBlit(CpyBlitDesc* desc);
// YCbCr to RGB conversion, addresses as bus addresses; standard 1 BT.601, 2 BT.709.
int cpygl_ConvertYcc(uint32_t srcPitch, uint32_t srcBus, uint32_t dstPitch, uint32_t dstBus, uint32_t width,
                     uint32_t height, uint32_t p, int standard);
int cpygl_ConvertYcc601(uint32_t srcPitch, uint32_t srcBus, uint32_t dstPitch, uint32_t dstBus, uint32_t width,
                        uint32_t height, uint32_t p);
int cpygl_ConvertYcc709(uint32_t srcPitch, uint32_t srcBus, uint32_t dstPitch, uint32_t dstBus, uint32_t width,
                        uint32_t height, uint32_t p);

// ---- port drawing interface --------------------------------------------------------------------------

// 1 when the copy engine could not be opened (drawing then goes the software path), else 0.
int PORT_CopyEngineInit();
int PORT_CopyEngineTerm();
uint16_t* PORT_GetOnScreenAddr();
uint16_t* PORT_GetOffScreenAddr();
void* PORT_GetUserAddr();
uint32_t PORT_GetUserSize();
int PORT_FlushCache(const void* address, size_t length);
// Whole surfaces from (0, 0), pitch in bytes; 0, or 1 on failure.
int PORT_FillSurface(uint32_t pitch, uint16_t* pixels, int32_t width, int32_t height, const uint8_t color[4]);
int PORT_CopySurface(uint32_t dstPitch, uint16_t* dst, uint32_t srcPitch, const uint16_t* src, int32_t width,
                     int32_t height, uint8_t flushSource);
int PORT_BlendSurface(uint32_t dstPitch, uint16_t* dst, uint32_t srcPitch, const uint16_t* src, int32_t width,
                      int32_t height, uint8_t opacity, uint8_t flushSource);
// Writes [address, address + length) back from the data cache before a device reads it.
int PORT_FlushRange(const void* address, size_t length);
int PORT_PlayerStart();
int PORT_PlayerStop(int value);

// Screen dump: "console" prints the buffer as hexadecimal values, any other text names a
// file (a product path, in the sandbox) that receives a binary PPM of 640 x 480 (each
// channel nibble x 16).
void PORT_DumpOnScreen(const char* path);
void PORT_DumpOffScreen(const char* path);

// ---- hardware decompressor ------------------------------------------------------------------------

// The request of ioctl LDEC_IOC_DECOMPRESS on "/dev/ldec": raw deflate data (zlib's
// format without header, window bits -15) at `source` unpacked into `destination`, which
// it must fill exactly. The addresses are this process's pointers (widened from the
// target's 32-bit words; the order of the fields is kept).
struct LdecRequest {
    const void* source;
    int32_t source_length;
    void* destination;
    int32_t destination_capacity;
};
constexpr unsigned long LDEC_IOC_DECOMPRESS = 0x80046C01ul;

// 0 on success; -5 when the device cannot be opened; -1 (EINVAL), -2 (EFAULT),
// -3 (ENOMEM), -4 (EIO) or -6 (another error) when the request fails.
int32_t LDEC_Decompress(const void* source, int32_t source_length, void* destination, int32_t capacity);
// 0 on success, -1 on any failure.
int32_t PORT_Decompress(const void* source, int32_t source_length, void* destination, int32_t capacity);

// Stops the program after printing "<module>: assertion failed: <expression>" (the port's
// checks of its own state).
[[noreturn]] void PORT_AssertFail(const char* module, const char* expression);
