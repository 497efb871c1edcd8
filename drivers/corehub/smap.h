// The memory-map device "smap" ("/dev/mmap"): direct mappings of physical memory for user
// space, and the distance between a mapping's start and the physical address it maps.
#pragma once

#include "platform/klib/dma.h"
#include "platform/klib/fs.h"

#define SMAP_MINOR 25
#define SMAP_IOC_OFFSET 0xC0047801  // u32 out: |virtual start - physical address| of the last mapping

int mmap_mmap(struct file* file, struct vm_area_struct* area);

// Module row.
int mmap_init(void);
void mmap_exit(void);
