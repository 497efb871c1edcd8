// The scene engine's platform port: the frame-buffer and user memory areas, the copy
// engine's start and data-cache write-back, and the hardware decompressor "/dev/ldec".
#pragma once

#include <cstddef>
#include <cstdint>

// The two areas as the platform's memory-area table gives them.
struct MemAreaRecord {
    uint32_t framebuffer_phys;  // physical start
    uint32_t framebuffer_size;  // bytes
    uint32_t userspace_phys;
    uint32_t userspace_size;
};

// Maps both areas and prints one console line each ("MEM0001I: framebuffer ...",
// "MEM0002I: userspace ...", or the "MEM0001E"/"MEM0002E" failure lines). An area maps
// when it is non-empty and wholly in the simulated RAM. 0 when both mapped, else 1 (also
// for a null record).
int32_t MEM_Initialize(const MemAreaRecord* record);

// The mapped areas; null and 0 while not mapped.
uint8_t* MEM_GetFramebufferAddr();
uint32_t MEM_GetFramebufferSize();
uint8_t* MEM_GetUserAddr();
uint32_t MEM_GetUserSize();
void* PORT_GetUserAddr();
uint32_t PORT_GetUserSize();

constexpr uint32_t QV_PORT_WIDTH = 640;
constexpr uint32_t QV_PORT_HEIGHT = 480;
// One screen of 8-bit pixels; the frame buffer holds two of them (on-screen, off-screen).
constexpr uint32_t QV_PORT_SCREEN_BYTES = QV_PORT_WIDTH * QV_PORT_HEIGHT;

// Starts the copy engine on the mapped frame buffer. 1 with the console line
// "CPY0001E: failed to initialize copyengine" when the frame buffer is not mapped or is
// smaller than two screens, else 0.
int32_t PORT_CopyEngineInit();
// Writes [address, address + length) back from the data cache before a device reads it
// (nothing to do on this host: its caches are coherent).
void PORT_FlushRange(const void* address, size_t length);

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
