// Capture control and the still-play server: their tasks.
#pragma once

#include <cstdint>

void tsk_rec_cam();
void tsk_play();

// The still-play server's debug menu on the test FIFO: (argument count, arguments).
int32_t PLAY_DbgMenu(int32_t argc, const char* const* argv);
