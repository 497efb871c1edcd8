// The on-screen display layer between the screens and the scene engine.
#pragma once

// Prints the registered scene paths and labels.
void DRAW_OSD_PrintRegistered();
