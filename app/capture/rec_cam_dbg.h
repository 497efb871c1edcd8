// Capture control's serial debug menu, the "Rec Cam Menu Table".
#pragma once

#include <cstdint>

#include "app/sys/sys_dbg.h"

constexpr int32_t REC_CAM_DBG_ROWS = 18;
constexpr int32_t REC_CAM_DBG_HELP_ROWS = 17;
extern const SysDbgMenuRow rec_cam_CamMenuTable[REC_CAM_DBG_ROWS];

// Runs the row named by argv[0] (the first match) with the same arguments; an unknown
// command does nothing and gives 0.
int32_t REC_CAM_DbgMenu(int32_t argc, const char* const* argv);
// Hands the table to the monitor and to the Rec table's "cam" (capture control's start).
void rec_cam_DbgInit();
