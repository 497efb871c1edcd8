// Kernel memory allocation.
#pragma once

#include "platform/klib/kernel.h"

#define GFP_ATOMIC 0x20u
#define GFP_KERNEL 0xD0u

// GFP_KERNEL may sleep: reported when used from atomic context.
void* kmalloc(size_t size, gfp_t flags);
void* kzalloc(size_t size, gfp_t flags);
static inline void* kcalloc(size_t n, size_t size, gfp_t flags) {
    if (size != 0 && n > SIZE_MAX / size) return nullptr;
    return kzalloc(n * size, flags);
}
void kfree(const void* object);
