// The scene engine's platform port as the application starts it: the copy engine over the
// mapped frame buffer, the engine heap over the user region, and the display port that
// presents the engine's frames.
//
// Called once by the application task while it sets the engine up; the regions stay
// mapped for the life of the process.
#pragma once

#include <cstdint>

#include "gui/port/port.h"

// A drawing callback of the port; `user` is the engine's argument, passed through.
using QvPortCallback = int32_t (*)(void* user);

// Starts the copy engine (1 with "CPY0001E: failed to initialize copyengine" in the engine
// log when its register block cannot be opened: drawing then goes the software path) and
// lays the engine heap over the user region. Needs MEM_Initialize first.
int32_t QvPort_Init();
// The port's two drawing callbacks: present the whole off-screen buffer, and present the
// rectangles of the last render pass.
QvPortCallback QvPort_GetFirstCallback();
QvPortCallback QvPort_GetSecondCallback();
