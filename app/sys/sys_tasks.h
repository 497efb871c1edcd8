// System tasks whose services come with the companion-processor link: release lock, error
// log, companion notification, level gauge and GPS control.
#pragma once

void tsk_sys_rl();
void tsk_sys_error();
void tsk_sys_haif();
void tsk_level();
void tsk_gps();
