// The copy and shift engines' completion device (character major 29, /dev/fb0): waits
// for the copy engine or a shift channel to finish, and cache maintenance over a user
// buffer the engines read or write.
#pragma once

#include "platform/klib/kernel.h"

#define KBP2620FB_MAJOR 29
#define KBP2620FB_IOC_WAIT_COPY 0x4401
#define KBP2620FB_IOC_CACHE_SYNC 0x4402
#define KBP2620FB_IOC_WAIT_SHIFT 0x40044620

#define KBP2620FB_SYNC_TO_ENGINE 0    // the engine will read the buffer: write the cache back
#define KBP2620FB_SYNC_FROM_ENGINE 1  // the engine has written it: discard the cached copy

struct kbp2620fb_cache_sync {
    u32 address;  // user virtual address
    u32 length;
    u32 direction;
};

// Module row.
int init_kbp2620fb(void);
void exit_kbp2620fb(void);
