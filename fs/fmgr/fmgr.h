// File manager: its task.
#pragma once

void tsk_file_mgr();
