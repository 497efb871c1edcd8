// The hardware decompression engine: raw deflate data in, the inflated bytes out, for
// kernel callers through the platform's decompression framework (format 2) and for user
// space through "/dev/ldec".
#pragma once

#include <cstdint>

#define LDEC_IOC_DECOMPRESS 0x80046C01
#define LDEC_DECOMPRESS_TYPE 2

// The /dev/ldec request: source (compressed) and destination buffers of the caller. The
// two addresses are the host's pointers (the record never leaves the process); the order
// and the lengths are as defined.
struct ldec_arg {
    const void* src;
    int32_t srclen;
    void* dst;
    int32_t dstlen;
};

int ldec_init(void);
void ldec_exit(void);
