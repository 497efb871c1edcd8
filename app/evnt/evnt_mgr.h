// Event manager and measure task: their tasks.
#pragma once

void tsk_evnt_mgr();
void tsk_measure();
