// corehub_mem: the DMA controller driver ("/dev/dma") and the memory-map device
// ("/dev/mmap") of corehub_drv as a built-in module of their own. The simulated machine
// loads it as a part of corehub_drv (klib::insmod_part), so that the user space of a test or
// tool that never loads corehub_drv still has both devices; loading corehub_drv takes its
// place.
#pragma once

#include "platform/klib/module.h"

KLIB_DECLARE_MODULE(corehub_mem);
