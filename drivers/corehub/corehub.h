// The corehub_drv kernel module: its entry points for a loader.
#pragma once

#include "platform/klib/module.h"

KLIB_DECLARE_MODULE(corehub_drv);

// The power-management device /dev/pmd (load and unload of its row).
int init_pmd(void);
void exit_pmd(void);
