// DCF file manager: its task.
#pragma once

void tsk_file_dfm();
