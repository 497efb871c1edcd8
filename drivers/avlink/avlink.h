// The avlink_drv kernel module (HDMI output, CEC and hot plug): its entry points for a loader.
#pragma once

#include "platform/klib/module.h"

KLIB_DECLARE_MODULE(avlink_drv);
