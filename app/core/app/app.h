// The application task.
#pragma once

void tsk_app();
