// File server: its task.
#pragma once

void tsk_file();
