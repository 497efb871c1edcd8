// Short delays. In process context with interrupts enabled the machine's time passes (a
// device model may finish meanwhile); in atomic context a delay cannot pass time here and
// returns at once, so a loop polling a device there relies on the model answering
// synchronously.
#pragma once

#include "platform/klib/kernel.h"

void udelay(unsigned long usecs);
void ndelay(unsigned long nsecs);
void mdelay(unsigned long msecs);
// A busy-wait loop's pause: lets a microsecond of machine time pass where that is allowed.
void cpu_relax(void);
