#include "gui/qv_port.h"

#include "gui/base/qv_arena.h"
#include "gui/ugl/module/gl/gl.h"

namespace {

int32_t present_whole(void*) {
    if (!MEM_IsMapped()) return 1;
    constexpr uint32_t kPitch = MEM_SCREEN_WIDTH * 2;
    return PORT_CopySurface(kPitch, MEM_OnScrAddr(), kPitch, MEM_OffScrAddr(), MEM_SCREEN_WIDTH, MEM_SCREEN_HEIGHT, 0);
}

int32_t present_changed(void*) {
    uglPresent();
    return 0;
}

}  // namespace

int32_t QvPort_Init() {
    int32_t rc = PORT_CopyEngineInit();
    // The heap takes the region only before it starts; a started arena keeps its own.
    if (MEM_IsMapped() && !QvArena_started()) qvHeap_setRegion(PORT_GetUserAddr(), PORT_GetUserSize());
    return rc;
}

QvPortCallback QvPort_GetFirstCallback() { return present_whole; }
QvPortCallback QvPort_GetSecondCallback() { return present_changed; }
