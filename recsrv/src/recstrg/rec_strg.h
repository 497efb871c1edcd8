// Capture storage server: its task.
#pragma once

void tsk_rec_strg();
