#include "gui/qv_port.h"

#include "gui/base/qv_arena.h"

namespace {

// No frame is drawn by the engine yet, so there is nothing to present.
int32_t present_whole(void*) { return 0; }
int32_t present_changed(void*) { return 0; }

}  // namespace

int32_t QvPort_Init() {
    int32_t rc = PORT_CopyEngineInit();
    // The heap takes the region only before it starts; a started arena keeps its own.
    if (!QvArena_started() && PORT_GetUserAddr() != nullptr) qvHeap_setRegion(PORT_GetUserAddr(), PORT_GetUserSize());
    return rc;
}

QvPortCallback QvPort_GetFirstCallback() { return present_whole; }
QvPortCallback QvPort_GetSecondCallback() { return present_changed; }
