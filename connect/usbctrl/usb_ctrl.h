// USB connection control: its task.
#pragma once

void tsk_usb_ctrl();
