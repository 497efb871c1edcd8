// The scene engine's platform port as the application starts it: the frame-buffer and
// user memory areas and the display port that presents the engine's frames.
//
// Called once by the application task while it sets the engine up; the areas stay mapped
// for the life of the process.
#pragma once

#include <cstdint>

#include "gui/port/port.h"

// A drawing callback of the port; `user` is the engine's argument, passed through.
using QvPortCallback = int32_t (*)(void* user);

// Starts the copy engine on the mapped frame buffer and lays the engine heap over the
// user area. 1 with the console line "CPY0001E: failed to initialize copyengine" when the
// frame buffer is not mapped or is smaller than two screens, else 0.
int32_t QvPort_Init();
// The port's two drawing callbacks: present the whole off-screen buffer, and present its
// changed part.
QvPortCallback QvPort_GetFirstCallback();
QvPortCallback QvPort_GetSecondCallback();
