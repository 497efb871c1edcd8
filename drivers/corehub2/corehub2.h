// The corehub2_drv kernel module: its entry points for a loader.
#pragma once

#include "platform/klib/module.h"

KLIB_DECLARE_MODULE(corehub2_drv);
