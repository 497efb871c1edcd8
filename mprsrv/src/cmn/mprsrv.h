// Media play/record server: its task.
#pragma once

void tsk_mprsrv();
