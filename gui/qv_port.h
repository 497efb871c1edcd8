// The scene engine's platform port: the frame-buffer and user-space memory areas and the
// display port (copy engine) that presents the engine's frames on a 640 x 480 screen.
//
// Called once by the application task while it sets the engine up; the areas stay mapped
// for the life of the process.
#pragma once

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

constexpr uint32_t QV_PORT_WIDTH = 640;
constexpr uint32_t QV_PORT_HEIGHT = 480;
// One screen of 8-bit pixels; the frame buffer holds two of them (on-screen, off-screen).
constexpr uint32_t QV_PORT_SCREEN_BYTES = QV_PORT_WIDTH * QV_PORT_HEIGHT;

// A drawing callback of the port; `user` is the engine's argument, passed through.
using QvPortCallback = int32_t (*)(void* user);

// Starts the copy engine on the mapped frame buffer. 1 with the console line
// "CPY0001E: failed to initialize copyengine" when the frame buffer is not mapped or is
// smaller than two screens, else 0.
int32_t QvPort_Init();
// The port's two drawing callbacks: present the whole off-screen buffer, and present its
// changed part.
QvPortCallback QvPort_GetFirstCallback();
QvPortCallback QvPort_GetSecondCallback();
