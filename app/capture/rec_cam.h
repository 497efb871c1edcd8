// Capture control and the still-play server: their tasks.
#pragma once

void tsk_rec_cam();
void tsk_play();
