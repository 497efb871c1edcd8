// Print connection control: its task.
#pragma once

void tsk_prt_ctrl();
