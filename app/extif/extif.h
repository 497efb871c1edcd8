// EXTIF: the command interface to the companion processor, and the IPCM receive task.
#pragma once

#include <cstdint>

// Initialises the EXTIF layer at the end of task 0; returns its result code.
int32_t EXTIF_Init();
void tsk_sys_ipcm();
