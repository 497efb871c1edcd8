// The platform's decompression framework: a driver registers an engine for one data
// format; kernel users decompress through whichever engine serves the format.
#pragma once

#include "platform/klib/list.h"

// Returns the decompressed length or a negative errno.
typedef int (*decompress_fn)(void* dst, int dstlen, void* src, int srclen, void* context);

struct decompress_driver {
    int type;  // data format served
    decompress_fn decompress;
    void* context;
    struct list_head list;  // the framework's
};

int decompress_driver_register(struct decompress_driver* driver);  // -EBUSY: format served
void decompress_driver_unregister(struct decompress_driver* driver);
// -ENODEV when no engine serves `type`.
int decompress(int type, void* dst, int dstlen, void* src, int srclen);
