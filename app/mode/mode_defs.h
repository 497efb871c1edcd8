// The ids the tasks below the mode task tell it their start with (MODE_CTRL_NotifyTaskStart,
// in mode_ctrl.h): capture storage hands its id to the notice the program start installs,
// without a link to the mode task.
#pragma once

#include <cstdint>

// Task start ids of MODE_CTRL_NotifyTaskStart (module ids of the services).
constexpr uint32_t MODE_TASK_START_REC_STRG = 24;  // capture storage task
constexpr uint32_t MODE_TASK_START_PLAY = 25;      // still play task
constexpr uint32_t MODE_TASK_START_APP = 26;       // application task
