// Entry points of the system tasks of the task table that come with the companion-processor
// link: release lock (sys_rl), error log (sys_error), companion notification (sys_haif),
// level gauge (sys_level) and GPS control (sys_gps).
#pragma once

void tsk_sys_rl();
void tsk_sys_error();
void tsk_sys_haif();
void tsk_level();
void tsk_gps();
