#include "app/ui/draw_osd.h"

#include <cstdio>

// No scene is loaded yet, so nothing is registered.
void DRAW_OSD_PrintRegistered() {
    std::printf("Registered Path = %d:\n", 0);
    std::printf("Registered Label = %d:\n", 0);
}
